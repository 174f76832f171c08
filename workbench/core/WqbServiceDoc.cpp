/*
 * Moves one service between its storage, its ServiceModel and the editor. Opening fetches the
 * stored text, checks that it holds a model and parks it in the model's source text;
 * LoadServiceModel then turns that text into model contents and editor code and empties it. A new
 * service goes through FillNewServiceModel first, because LoadNewServiceModel takes the template's
 * file name from the header field filled there. Saving rescans the editor's code, builds the text
 * and writes a local file or calls the server, and the new and modified flags fall only after
 * success.
 */
#include "WqbServiceDoc.h"

#include <qz/QzFile.h>
#include <qz/QzNet.h>
#include <qz/QzXml.h>
#include <qzwqinfo/WQFile.h>

#include "ServiceSource.h"
#include "ServiceXml.h"
#include "WqbBatch.h"
#include "WqbHelpers.h"
#include "WqbMessages.h"
#include "WqbServiceList.h"

namespace {

void PrintHeader(const wchar_t* what, const wchar_t* name) {
  Qz_WString line;
  line.Format(L"------------------ %s - %s ------------------", what, name);
  PrintMessage(line);
}

// The route the workbench takes for a service's own text: the web gateway
// in the application's stream type, an application server always in "BIN".
int CallForServiceText(SERVER_INFO* entry, int codePage, const wchar_t* id, Qz_VariableList* vars,
                       Qz_DatasetList* dss, Qz_WString* streamType) {
  if (IsGatewayType(entry)) return CallGatewayService(entry, codePage, id, vars, dss, streamType);
  Qz_WString bin(L"BIN");
  return CallServerService(entry, codePage, id, vars, dss, &bin);
}

// The answer's "output" value as text. The stored text travels as UTF-8
// (as the save sends it), so it is decoded as such on both routes.
int TextOfLoadAnswer(const SERVER_INFO* entry, Qz_DatasetList& dss, Qz_WString& text) {
  text.Empty();
  const Qz_Dataset* out = dss.GetSafeItem(L"output");
  // An answer without the dataset or without rows counts as an empty text, while rows without a
  // "value" column are a failure.
  if (!out || out->GetRowCount() == 0) return 0;
  if (out->GetColIndex(L"value") < 0) return -1;
  Qz_Variant value;
  if (out->GetColumn(0, L"value", value) != 0) return -1;
  if (value.GetType() == QZ_VT_BINARY) {
    const Qz_Buffer& bytes = value.ToBuffer();
    text.Set(bytes.GetData(), bytes.GetLength(), CP_UTF8);
  } else if (IsGatewayType(entry) && value.GetType() == QZ_VT_STRING) {
    text = value.ToString();
  }
  return 0;
}

bool DecodeFile(const wchar_t* path, Qz_WString& text, int codePage) {
  Qz_Buffer bytes;
  if (!ReadFileToBuffer(path, bytes)) return false;
  text.Set(bytes.GetData(), bytes.GetLength(), (UINT)codePage);
  return true;
}

// "C:\svc\a.xml" gives "C:\svc". A path with no backslash, or with its only one in front, gives an
// empty string, which ends the climb in EnsureFolder.
Qz_WString FolderOf(const Qz_WString& path) {
  int at = path.ReverseFind(L'\\');
  return at > 0 ? path.Left(at) : Qz_WString();
}

// Answers 0 when the folder exists or could be made, and -1 for an empty path or when a plain file
// has that name.
int EnsureFolder(const Qz_WString& folder) {
  if (folder.IsEmpty()) return -1;
  DWORD a = ::GetFileAttributesW(folder);
  if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) ? 0 : -1;
  Qz_WString parent = FolderOf(folder);
  // CreateDirectoryW makes only the last level of a path, so missing parents are made first, from
  // the top down. The result of this call is not needed: if a parent is still missing, the
  // creation below fails and gives the -1.
  if (!parent.IsEmpty() && parent.GetLength() < folder.GetLength()) EnsureFolder(parent);
  // ERROR_ALREADY_EXISTS counts as success because another process may create the folder after the
  // attributes were read.
  return ::CreateDirectoryW(folder, nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS ? 0 : -1;
}

// The XML is built before the disk is touched, so a model that cannot be written out ends with -1
// and no folder or file is made.
int SaveLocal(SERVER_INFO* entry, ServiceModel& model, const Qz_WString& editorText, int codePage) {
  Qz_WString xml;
  if (WriteServiceXml(model, editorText, entry, codePage, xml) < 0) return -1;
  PrintHeader(L"Save service", model.serviceName);
  Qz_WString path = LocalServicePath(*entry, model.serviceName);
  // The file is written beside itself and then replaces the old one, so a
  // failed write leaves the stored service as it was.
  if (EnsureFolder(FolderOf(path)) < 0 || WriteTextFile(path, xml) < 0) {
    PrintMessage(Qz_WString(L"Fail to write file - ") + path);
    return -1;
  }
  PrintMessage(L"ResultCode: 0\nResultMsg: SUCCESS");
  model.isNew = 0;
  model.modified = 0;
  return 0;
}

// Two different failures end in -1 here: a call that did not go through, and a call that went
// through but whose answer carries a negative error code. The variables are printed before either
// is judged, so the server's reason shows in both cases.
int SaveRemote(SERVER_INFO* entry, ServiceModel& model, const Qz_WString& editorText, int codePage,
               Qz_WString* streamType) {
  Qz_WString stored;
  if (BuildStoredText(model, editorText, entry, codePage, stored) < 0) return -1;
  PrintHeader(L"Save service", model.serviceName);
  Qz_VariableList vars;
  Qz_DatasetList dss;
  BuildNameValueRequest(entry, model.serviceName, stored, &dss);
  int answer = CallForServiceText(entry, codePage, L"dbm_svc_save_svc", &vars, &dss, streamType);
  PrintVariables(vars);
  if (answer != 0) return -1;
  int code = 0;
  Qz_WString message;
  GetErrorInfo(&vars, code, message);
  // A server that refused the text did not store it: the window keeps it.
  if (code < 0) return -1;
  model.isNew = 0;
  model.modified = 0;
  return 0;
}

// Accepts the whole range of node types from QZ_NODE_ELEMENT to QZ_NODE_CDATAONLY, so it depends
// on the order of those constants. The null test lets callers pass a child or root without
// checking it.
bool IsElement(const Qz_DOMElement* e) { return e && e->GetType() >= QZ_NODE_ELEMENT && e->GetType() <= QZ_NODE_CDATAONLY; }

// Searches depth first and starts with the element itself, so the first match in document order
// wins, at whatever depth it stands.
Qz_DOMElement* FindElement(Qz_DOMElement* e, const wchar_t* tag) {
  if (!IsElement(e)) return nullptr;
  if (e->GetTag() == tag) return e;
  for (int i = 0; i < e->GetChildElementCount(); ++i)
    if (Qz_DOMElement* found = FindElement(e->GetChildElement(i), tag)) return found;
  return nullptr;
}

Qz_DOMElement* FindInDocument(Qz_XmlDOM& dom, const wchar_t* tag) {
  const Qz_DOMElemList& roots = dom.GetRootList();
  for (int i = 0; i < roots.Count(); ++i)
    if (Qz_DOMElement* found = FindElement(roots.GetItem(i), tag)) return found;
  return nullptr;
}

// Local entries and remote "Script" entries share one section. A remote type that is none of the
// three names tested, such as "C++", gets "server".
const wchar_t* TemplateSection(const SERVER_INFO& entry) {
  if (!entry.remote || entry.PrgmType == L"Script") return L"local";
  if (entry.PrgmType == L"ASP") return L"Asp";
  if (entry.PrgmType == L"JSP") return L"Jsp";
  return L"server";
}

bool IsSapDatabase(const SERVER_INFO& entry) {
  return entry.DbType.CompareNoCase(L"SAP-BW") == 0 || entry.DbType.CompareNoCase(L"SAP-R3") == 0;
}

}  // namespace

int FetchServiceSource(SERVER_INFO* entry, const wchar_t* name, int codePage, Qz_WString* streamType,
                       Qz_WString& text) {
  if (!entry) return -1;
  if (!entry->remote) {
    Qz_Buffer bytes;
    if (!ReadFileToBuffer(LocalServicePath(*entry, name), bytes)) return -1;
    // The check must come before decoding: compressed bytes are not text in the code page. The
    // caller's text stays untouched and the 1 lets OpenServiceSource name the reason.
    if (Qz_Compress::IsCompressBuffer(bytes)) return 1;
    text.Set(bytes.GetData(), bytes.GetLength(), (UINT)codePage);
    return 0;
  }
  Qz_VariableList vars;
  Qz_DatasetList dss;
  BuildNameRequest(entry, name, &dss);
  if (CallForServiceText(entry, codePage, L"dbm_svc_load_svc", &vars, &dss, streamType) != 0) {
    PrintVariables(vars);
    return -1;
  }
  return TextOfLoadAnswer(entry, dss, text);
}

// Text that does not parse and well-formed XML without either element both answer 0. The elements
// may stand at any depth.
int IsServiceModelText(const Qz_WString& text, int codePage) {
  if (text.IsEmpty()) return 0;
  Qz_XmlDOM dom((UINT)codePage);
  if (!dom.LoadXML(text.GetString(), text.GetLength())) return 0;
  return FindInDocument(dom, L"class2") || FindInDocument(dom, L"class") ? 1 : 0;
}

int OpenServiceSource(SERVER_INFO* entry, ServiceModel& model, int codePage, Qz_WString* streamType) {
  Qz_WString text;
  int fetched = FetchServiceSource(entry, model.serviceName, codePage, streamType, text);
  if (fetched < 0) return -1;
  // An application server's "C++" text holds the model in its SERVICE block.
  Qz_WString xml = text, code;
  // Only the XML part can pass the model check, so the SERVICE block is split off first; for other
  // entries the whole text is checked.
  if (entry->remote && entry->PrgmType == L"C++") SplitServiceSource(text, xml, code);
  if (fetched == 1 || !IsServiceModelText(xml, codePage)) {
    PrintHeader(L"Load service", model.serviceName);
    PrintMessage(fetched == 1 ? L"Load Failure : Compressed XML can't be opened in WQB" : L"Load Failure : Not WQB XML");
    return -1;
  }
  // The whole text is kept, not just the XML part, because LoadServiceModel splits it again and
  // needs the code around the block for the editor.
  model.sourceText = text;
  return 0;
}

int LoadServiceModel(SERVER_INFO* entry, ServiceModel& model, int codePage, Qz_WString* streamType,
                     Qz_WString& editorText) {
  if (!entry) return -1;
  Qz_WString text = model.sourceText;
  if (text.IsEmpty()) {
    PrintHeader(L"Load service", model.serviceName);
    if (FetchServiceSource(entry, model.serviceName, codePage, streamType, text) != 0) return -1;
  }
  Qz_WString xml = text, code;
  if (entry->remote && entry->PrgmType == L"C++") SplitServiceSource(text, xml, code);
  // Clearing waits until a text is at hand, so a failed fetch leaves the contents alone. A text
  // that ReadServiceXml refuses is noticed only after this point, when the old contents are gone.
  model.ClearContents();
  Qz_WString source;
  int hasSource = 0;
  if (ReadServiceXml(model, xml, codePage, source, hasSource) < 0) return -1;
  // Source held in the model's XML takes precedence. Otherwise the editor gets the code split from
  // a "C++" text, which is empty for the other kinds of entry.
  editorText = hasSource ? source : code;
  // The text was read once: a later open fetches what is stored then.
  model.sourceText.Empty();
  return 0;
}

int ReadTemplateList(const wchar_t* programFolder, const SERVER_INFO& entry, std::vector<TemplateEntry>& out,
                     Qz_WString& path) {
  out.clear();
  path.Format(L"%s\\template%s", programFolder, L"\\orvan_template.xml");
  Qz_WString text;
  if (!DecodeFile(path, text, CP_UTF8)) return -1;
  Qz_XmlDOM dom(CP_UTF8);
  if (text.IsEmpty() || !dom.LoadXML(text.GetString(), text.GetLength())) return -2;
  Qz_DOMElement* section = FindInDocument(dom, L"templates");
  section = section ? section->GetChildElement(TemplateSection(entry)) : nullptr;
  // A list file without a section for this kind of entry is no error: the answer is 0 with an
  // empty list.
  if (!section) return 0;
  const bool sap = IsSapDatabase(entry);
  for (int i = 0; i < section->GetChildElementCount(); ++i) {
    const Qz_DOMElement* t = section->GetChildElement(i);
    if (!IsElement(t)) continue;
    TemplateEntry item{t->GetAttrStr(L"name"), t->GetText(), t->GetAttrStr(L"filename")};
    bool sapName = item.name.GetLength() >= 3 && _wcsnicmp(item.name, L"Sap", 3) == 0;
    // The filter works both ways. With a "SAP-BW" database a template named "SapQuery" is listed
    // and "Basic" is not; with another database it is the reverse. The prefix is compared without
    // case.
    if (sapName == sap) out.push_back(item);
  }
  return 0;
}

void FillNewServiceModel(ServiceModel& model, const SERVER_INFO& group, const wchar_t* name,
                         const wchar_t* description, const TemplateEntry& chosen, const SYSTEMTIME& now) {
  model.groupName = group.grpname;
  model.serverName = group.name;
  model.serviceName = name;
  model.description = description;
  // Class name and header carry the template's list name and file name only for now.
  // LoadNewServiceModel uses the header to find the file and replaces the class name if the
  // template names one.
  model.className = chosen.name;
  model.header = chosen.fileName;
  model.size = L"0";
  model.createDate.Format(L"%d/%02d/%02d", now.wYear, now.wMonth, now.wDay);
  model.createTime.Format(L"%02d/%02d", now.wHour, now.wMinute);
  model.remote = group.remote;
  model.shown = model.modified = model.isNew = 1;
}

int LoadNewServiceModel(const wchar_t* programFolder, SERVER_INFO* entry, ServiceModel& model, int codePage,
                        Qz_WString& editorText) {
  Qz_WString path;
  path.Format(L"%s\\template\\%s", programFolder, model.header.GetString());
  model.header.Empty();
  Qz_WString text;
  // A template file that cannot be read is treated like an empty one: nothing is parsed, the read
  // counts as successful and the source is still generated below.
  if (!DecodeFile(path, text, codePage)) text.Empty();
  // ReadServiceXml fills the same model from the template, so the texts the user gave are copied
  // first and put back afterwards.
  const Qz_WString name = model.serviceName, description = model.description, className = model.className;
  Qz_WString source;
  int hasSource = 0;
  // Emptied so that, after the read, an empty class name can only mean that the template named
  // none.
  model.className.Empty();
  int read = text.IsEmpty() ? 0 : ReadServiceXml(model, text, codePage, source, hasSource);
  model.serviceName = name;
  model.description = description;
  // The service derives from the class its template names: the name the
  // template is listed under is no class. A template naming none keeps it.
  if (model.className.IsEmpty()) model.className = className;
  // The result is judged only after the texts are back in place, so a failed read does not cost
  // the model its name, description or class name.
  if (read < 0) return -1;
  editorText.Empty();
  GenerateNewServiceSource(model, entry, editorText);
  // The generated source has precedence; the template's own source is used only when the generator
  // left the editor text empty.
  if (editorText.IsEmpty() && hasSource) editorText = source;
  return 0;
}

int SaveServiceModel(SERVER_INFO* entry, ServiceModel& model, const Qz_WString& editorText, int codePage,
                     Qz_WString* streamType) {
  if (!entry) return -1;
  // The rescan comes before both routes because each of them builds the stored text from the model
  // together with this editor text.
  RescanSource(model, editorText, entry);
  return entry->remote ? SaveRemote(entry, model, editorText, codePage, streamType)
                       : SaveLocal(entry, model, editorText, codePage);
}

Qz_WString ServiceWindowTitle(const ServiceModel& model) {
  Qz_WString title;
  // Server "dev" with service "ord1" gives "dev - ord1", and "dev - ord1*" while modified.
  title.Format(model.modified ? L"%s - %s*" : L"%s - %s", model.serverName.GetString(), model.serviceName.GetString());
  return title;
}

int RefuseServiceName(const WqbServiceList& list, const wchar_t* name, int invalidMessage) {
  Qz_WString text(name ? name : L"");
  // The list is searched only for a name that passed this check, so an invalid name gets
  // invalidMessage even if the list holds it.
  if (text.IsEmpty() || !qz_ValidationSpecialChar(text, L"", 0, 0, 0)) return invalidMessage;
  return list.Find(text) ? 510 : 0;
}

int SaveServiceCompressed(const SERVER_INFO& entry, const wchar_t* name, const wchar_t* target, int codePage) {
  Qz_WString source = LocalServicePath(entry, name);
  Qz_Buffer bytes;
  // The bytes read here are not passed on, as CompressModelFile takes the path. The read gives an
  // unreadable source its own failure line, ahead of the header.
  if (!ReadFileToBuffer(source, bytes)) {
    PrintMessage(Qz_WString(L"Fail to read file - ") + source);
    return -1;
  }
  PrintHeader(L"Save service to compress", name);
  Qz_WString failure;
  if (CompressModelFile(source, target, codePage, failure) < 0) {
    PrintMessage(failure);
    return -1;
  }
  PrintMessage(L"ResultCode: 0\nResultMsg: SUCCESS");
  return 0;
}
