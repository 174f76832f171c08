// The new-project wizard's rules and the making of the project (see
// NxdNewProject.h).
#include "NxdNewProject.h"

#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include "NxdProject.h"

// Turns the wizard's answers into a project on disk. The step 1 to 4 helpers are free functions
// over strings and numbers, with no state kept between calls; apart from the folder check, they do
// not touch the disk. NxdCreateNewProject and NxdCopyExistingProject take the filled plan, change
// the record's Start XML document in memory, make the folders, write the document through
// SaveDocument and finish in Register. Registration comes last, so the list gains an entry only
// once the Start XML exists. The data-group helpers at the end work on a Start XML document and
// leave saving it to the caller.
const wchar_t kNxdProjectNameSpecialText[] =
    L"You can't use a special character as a part of Project Name\r\n\r\n ex) \\t\\n\\r' !\\#$%&'()*+,-./:;<=>?@[\\]^`{|}~ ";

namespace {

bool EndsWithSlash(const CString& s) { return !s.IsEmpty() && (s.Right(1) == L"\\" || s.Right(1) == L"/"); }

// The fallback serves only a missing attribute. One that is present but not a number goes through
// _wtoi and gives 0, so caption="" means height 0, not the system's height.
int IntAttr(const Qz_DOMElement* e, LPCWSTR name, int fallback) {
  const Qz_NamedStr& a = e->GetSafeAttrItem(name);
  if (a.GetName().GetLength() == 0) return fallback;
  return _wtoi(a.GetValue());
}

Qz_DOMElement* FirstConnectGroup(Qz_XmlDOM* doc) {
  return doc ? doc->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
}

// Removes the attribute, then appends it: the value lands at the end.
void AppendAttr(Qz_DOMElement* e, LPCWSTR name, LPCWSTR value) {
  e->RemoveAttr(name);
  e->AddAttrItem(name, value, 0);
}

CString SystemText(DWORD error) { return CString(QzSysErrorStr(error).GetString()); }

// Writes text bytes to a file that must not exist yet; FALSE with the reason.
BOOL WriteNewFile(LPCWSTR path, const Qz_Buffer& bytes, CString& reason) {
  // The test is on the path, not on the kind of entry: a folder of that name refuses the write
  // too.
  if (::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) {
    reason = L"the file already exists";
    return FALSE;
  }
  if (Qz_File::WriteFile(path, bytes) < 0) {
    // The error code has to be fetched before any other call can replace it.
    reason = SystemText(::GetLastError());
    return FALSE;
  }
  return TRUE;
}

// The document is first turned into bytes in memory, so one that cannot be serialized leaves no
// file behind.
BOOL SaveDocument(Qz_XmlDOM* doc, UINT cp, LPCWSTR path, CString& reason) {
  Qz_Buffer bytes;
  if (!doc || doc->SaveXML(bytes, 1, cp) <= 0) {
    reason = L"the project file could not be made";
    return FALSE;
  }
  return WriteNewFile(path, bytes, reason);
}

// Keeps the final backslash: "C:\P\start.xml" gives "C:\P\". A path without a backslash gives an
// empty text.
CString FolderOfPath(LPCWSTR path) {
  CString p = path;
  int slash = p.ReverseFind(L'\\');
  return slash >= 0 ? p.Left(slash + 1) : CString();
}

// Registers the written project: the record's time, a copy in the list,
// the list saved. The index, or -1 when the list could not be saved (the
// entry is then taken back).
int Register(ProjectRecord& record, QzProjectList& list, LPCWSTR listPath, CString& message) {
  // The time can only be taken after the Start XML is written, so both callers save the document
  // before they come here.
  record.UpdateStartXmlTime();
  int index = list.AddCopy(record);
  if (index < 0) return -1;
  if (!list.Save(listPath)) {
    list.RemoveAt(index);
    message = L"Fail to save the project list.";
    return -1;
  }
  list.GetAt(index)->UpdateStartXmlTime();
  return index;
}

}  // namespace

// --- step 1 ---

CString NxdFolderWithBackslash(LPCWSTR folder) {
  // A null or empty folder comes out as "\" alone. A final "/" counts as a slash already there and
  // is kept.
  CString f = folder ? folder : L"";
  if (!EndsWithSlash(f)) f += L"\\";
  return f;
}

// While the default folder is shown, the name is added below it: "C:\Work\" and "Shop" give
// "C:\Work\Shop". After that the last part is swapped, so a change to "Shop2" gives
// "C:\Work\Shop2" and not a folder inside Shop.
CString NxdFolderFollowingName(LPCWSTR folder, LPCWSTR defFolder, LPCWSTR name) {
  CString f = folder ? folder : L"", d = defFolder ? defFolder : L"", n = name ? name : L"";
  // The comparison ignores case but not a final slash: "C:\Work" and "C:\Work\" count as different
  // folders.
  if (f.CompareNoCase(d) == 0) return NxdFolderWithBackslash(d) + n;
  Qz_Path path(f);
  if (qz_stricmp2W(path.GetFileName(), n) == 0) return f;
  if (!n.IsEmpty()) {
    path.SetFileName(n);
    return CString(path.GetFullPath().GetString());
  }
  // With the name cleared, the last part is dropped and the parent folder is shown.
  path.SetFileName(L"");
  return NxdFolderWithBackslash(CString(path.GetFullPath().GetString()));
}

BOOL NxdHasProjectNameSpecialChar(LPCWSTR name) {
  // The blank is among the refused characters, the hyphen and the underscore are not: "my-app_1"
  // passes, "my app" does not. An empty or null name holds none of them and passes here.
  static const wchar_t kRefused[] = L"\t\n\r \"`~!#$%&'()*+,./:;<=>?@[\\]^{|}";
  for (LPCWSTR p = name; p && *p; ++p)
    if (wcschr(kRefused, *p)) return TRUE;
  return FALSE;
}

CString NxdCodePageCharsetName(UINT codePage) {
  // These names go before the runtime's: 949 is answered here as "euc-kr", while 28591 has no row
  // and is left to qz_findcharset.
  static const struct {
    UINT codePage;
    const wchar_t* name;
  } kOwnNames[] = {
      {874, L"windows-874"},   {932, L"shift_jis"},     {936, L"gb2312"},        {949, L"euc-kr"},
      {950, L"big5"},          {1250, L"windows-1250"}, {1251, L"windows-1251"}, {1252, L"windows-1252"},
      {1253, L"windows-1253"}, {1254, L"windows-1254"}, {1255, L"windows-1255"}, {1256, L"windows-1256"},
      {1257, L"windows-1257"}, {1258, L"windows-1258"}, {20866, L"koi8-r"},      {21866, L"koi8-u"},
      {28592, L"iso-8859-2"},  {28593, L"iso-8859-3"},  {28594, L"iso-8859-4"},  {28595, L"iso-8859-5"},
      {28596, L"iso-8859-6"},  {28597, L"iso-8859-7"},  {28598, L"iso-8859-8"},  {65001, L"utf-8"},
  };
  for (const auto& e : kOwnNames)
    if (e.codePage == codePage) return e.name;
  return qz_findcharset(codePage);
}

int NxdFindCharsetEntry(const std::vector<CString>& names, LPCWSTR typed) {
  CString t = typed ? typed : L"";
  int n = (int)names.size();
  if (t.IsEmpty() || n == 0) return -1;
  // With three entries the order is 1, 2, 0, so the first entry is answered only when no later one
  // begins with the text.
  for (int k = 1; k <= n; ++k) {
    int i = k % n;
    if (names[i].GetLength() >= t.GetLength() && names[i].Left(t.GetLength()).CompareNoCase(t) == 0) return i;
  }
  return -1;
}

BOOL NxdFolderHoldsFiles(LPCWSTR folder) {
  CString pattern = NxdFolderWithBackslash(folder) + L"*";
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW(pattern, &data);
  // A folder that does not exist ends here as well and counts as holding nothing.
  if (find == INVALID_HANDLE_VALUE) return FALSE;
  BOOL holds = FALSE;
  do {
    // The entries "." and ".." stand for the folder itself and its parent, so they do not make it
    // occupied. The first other entry ends the walk.
    if (wcscmp(data.cFileName, L".") && wcscmp(data.cFileName, L"..")) holds = TRUE;
  } while (!holds && ::FindNextFileW(find, &data));
  ::FindClose(find);
  return holds;
}

// --- step 2 ---

NxdWizardDevice NxdReadWizardDevice(const Qz_DOMElement* device, int systemCaption, int systemMenu,
                                    int systemStatus) {
  NxdWizardDevice d;
  // Without a device the struct's defaults are answered: fixed 1 and every height 0. The system
  // heights are not filled in.
  if (!device) return d;
  d.name = device->GetAttrItemNN(L"name").GetString();
  d.os = device->GetAttrItemNN(L"os").GetString();
  d.fixed = IntAttr(device, L"fixed", 1);
  d.width = IntAttr(device, L"width", 0);
  d.height = IntAttr(device, L"height", 0);
  d.caption = IntAttr(device, L"caption", systemCaption);
  d.menu = IntAttr(device, L"menu", systemMenu);
  d.status = IntAttr(device, L"status", systemStatus);
  return d;
}

// A height of 600 with a caption of 26 and a menu of 20 shown, and the status bar off, leaves 554.
// The result is not held at 0 when the bars are taller than the height.
int NxdWorkHeight(int height, BOOL caption, int captionHeight, BOOL menu, int menuHeight, BOOL status,
                  int statusHeight) {
  if (caption) height -= captionHeight;
  if (menu) height -= menuHeight;
  if (status) height -= statusHeight;
  return height;
}

// The word becomes a folder name in the copied project, hence the encoding. A name that begins
// with a blank gives an empty word.
CString NxdDeviceWord(LPCWSTR deviceName) {
  CString name = deviceName ? deviceName : L"";
  int blank = name.Find(L' ');
  if (blank >= 0) name = name.Left(blank);
  return CString(Qz_WString(name).EncodeUrl().GetString());
}

// --- step 3 ---

CString NxdComponentUrlText(LPCWSTR typed) {
  CString url = typed ? typed : L"";
  if (url.IsEmpty() || EndsWithSlash(url)) return url;
  // "scheme://..." is a URL; a drive or a UNC path is a folder.
  int scheme = url.Find(L"://");
  return url + (scheme > 1 ? L"/" : L"\\");
}

// --- step 4 ---

NxdProposedPaths NxdProposePaths(LPCWSTR folder, LPCWSTR name, LPCWSTR prefix, LPCWSTR deviceWord) {
  NxdProposedPaths p;
  CString f = folder ? folder : L"", n = name ? name : L"";
  // The Start XML lies directly in the folder: "C:\Work", "Shop" and "Win32" give
  // "C:\Work\Shop_ci_main_Win32.xml".
  p.startXml = NxdFolderWithBackslash(f) + n + L"_ci_main_" + deviceWord + L".xml";
  CString base = f;
  // The name is added only when the folder does not hold it yet, so "C:\Work" and "C:\Work\Shop"
  // both lead to "C:\Work\Shop\". The search respects case and covers the whole path, not just its
  // last part.
  if (base.Find(n) < 0) base = NxdFolderWithBackslash(base) + n;
  base = NxdFolderWithBackslash(base);
  p.baseUrl = base + prefix + L"\\" + deviceWord + L"\\";
  p.scriptUrl = base + prefix + L"\\Script\\";
  return p;
}

// Any extension counts: "start" becomes "start.xml", while "start.txt" stays as it is.
CString NxdStartXmlWithExtension(LPCWSTR path) {
  Qz_Path p(path);
  CString result = path ? path : L"";
  if (p.GetExt().GetLength() == 0) result += L".xml";
  return result;
}

// --- creating the project ---

int NxdCreateNewProject(NxdNewProjectPlan& plan, QzProjectList& list, LPCWSTR listPath, CString& message) {
  // The plan must carry a record; it is used without a check.
  ProjectRecord& record = *plan.record;
  Qz_DOMElement* root = FirstConnectGroup(record.GetStartXml());
  Qz_DOMElement* groups = root ? root->GetChildElement(L"AppGroups") : nullptr;
  Qz_DOMElement* group = groups ? groups->GetChildElement(L"AppGroup") : nullptr;
  Qz_DOMElement* script = group ? group->GetChildElement(L"Script") : nullptr;
  // The template's structure is checked before any folder is made, so an unsuitable one leaves the
  // disk as it was.
  if (!script) {
    message.Format(L"Fail to create new project: %s, %s", (LPCWSTR)record.m_strStartXml,
                   L"the start xml template has no application group with a script");
    return -1;
  }
  group->RemoveAttr(L"Prefix");
  group->RemoveAttr(L"Type");
  group->AddAttrItem(L"Prefix", plan.prefix, 0);
  group->AddAttrItem(L"Type", L"Form", 0);
  group->AddAttrItem(L"CodePage", record.m_strCharset, 0);
  script->RemoveAttr(L"Baseurl");
  // Removed even when the plan has no script URL; the template's own value must not stay in the
  // new project.
  script->RemoveAttr(L"ScriptUrl");
  script->AddAttrItem(L"Baseurl", plan.baseUrl, 0);
  if (!plan.scriptUrl.IsEmpty()) script->AddAttrItem(L"ScriptUrl", plan.scriptUrl, 0);

  // Parents are made before the folders inside them. The results are not looked at here: a Start
  // XML folder that could not be made shows up as the write error below.
  Qz_Dir::MakeDir(record.m_strFolder);
  Qz_Dir::MakeDir(NxdFolderWithBackslash(record.m_strFolder) + plan.prefix);
  Qz_Dir::MakeDir(plan.baseUrl);
  if (!plan.scriptUrl.IsEmpty()) Qz_Dir::MakeDir(plan.scriptUrl);
  Qz_Dir::MakeDir(FolderOfPath(record.m_strStartXml));

  CString reason;
  if (!SaveDocument(record.GetStartXml(), record.GetCodePage(), record.m_strStartXml, reason)) {
    message.Format(L"Fail to create new project: %s, %s", (LPCWSTR)record.m_strStartXml, (LPCWSTR)reason);
    return -1;
  }
  return Register(record, list, listPath, message);
}

CString NxdResolveSourceGroupFolder(LPCWSTR baseUrl, LPCWSTR sourceStartXml) {
  CString b = baseUrl ? baseUrl : L"";
  Qz_Path source(FolderOfPath(sourceStartXml));
  if (b.Left(7).CompareNoCase(L"file://") == 0) {
    Qz_Path p(b.Mid(7));
    p.SetDrive(source.GetDrive());
    return CString(p.GetNormalPath().GetString());
  }
  // Without a colon the address is relative to the source Start XML's folder, even with a leading
  // slash: "\main\Win32" beside "D:\P\start.xml" gives "D:\P\main\Win32".
  if (b.Find(L':') < 0) {
    if (b.Left(1) == L"\\" || b.Left(1) == L"/") b = b.Mid(1);
    Qz_Path p(CString(source.GetDir().GetString()) + b);
    p.SetDrive(source.GetDrive());
    return CString(p.GetNormalPath().GetString());
  }
  // An address with a drive or another scheme is already complete and is returned unchanged.
  return b;
}

namespace {

// One file of a copied group: resized when asked and it is a form.
BOOL CopyGroupFile(const CString& from, const CString& to, const NxdNewProjectPlan& plan, CString& reason) {
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(from, bytes) < 0) return TRUE;  // unreadable files are skipped
  if (plan.resize) {
    Qz_XmlDOM form(plan.record->GetCodePage());
    // A file that does not parse or has no Form element is copied byte for byte, so scripts and
    // images can lie among the forms.
    Qz_DOMElement* element = form.LoadXML(bytes) ? form.GetRootList().FindTagRecurs(L"Form") : nullptr;
    if (element) {
      CString w, h;
      w.Format(L"%d", plan.record->m_nWorkWidth);
      h.Format(L"%d", plan.record->m_nWorkHeight);
      element->AddAttrStr(L"Width", w);
      element->AddAttrStr(L"Height", h);
      Qz_Buffer resized;
      // When the resized form cannot be serialized, the bytes as read are written instead.
      if (form.SaveXML(resized, 1, 0) > 0) bytes = resized;
    }
  }
  return WriteNewFile(to, bytes, reason);
}

}  // namespace

// Expects the record's document to hold the source's groups already. Their files are copied one
// group at a time and each Baseurl is pointed at its copy, in memory, until the Start XML is saved
// at the end. Files copied before a failure stay on disk.
int NxdCopyExistingProject(NxdNewProjectPlan& plan, QzProjectList& list, LPCWSTR listPath, CString& message) {
  ProjectRecord& record = *plan.record;
  CString word = NxdDeviceWord(record.m_strDevice);
  CString folder = NxdFolderWithBackslash(record.m_strFolder);
  Qz_Dir::MakeDir(folder);
  Qz_DOMElement* groups = record.GetStartXml() ? record.GetStartXml()->GetRootList().FindTagRecurs(L"AppGroups") : nullptr;
  CString reason;
  for (int i = 0; groups && groups->GetChildElement(i); ++i) {
    Qz_DOMElement* group = groups->GetChildElement(i);
    Qz_DOMElement* script = group->GetChildElement(L"Script");
    // Groups skipped here, data groups among them, keep their addresses unchanged in the new Start
    // XML.
    if (group->GetTag().CompareNoCase(L"AppGroup") != 0 || !group->GetChildElementCount() || !script ||
        group->GetAttrItemNN(L"Type").CompareNoCase(L"FORM") != 0)
      continue;
    CString prefix = group->GetAttrItemNN(L"Prefix").GetString();
    // Has to be read before Baseurl is overwritten at the end of the round; afterwards the source
    // folder could no longer be found.
    CString source = NxdResolveSourceGroupFolder(script->GetAttrItemNN(L"Baseurl"), plan.sourceStartXml);
    CString target = folder + prefix + L"\\" + word + L"\\";
    Qz_Dir::MakeDir(target);
    Qz_WStrList files;
    Qz_Dir::GetFileList(NxdFolderWithBackslash(source), files, L"*.*");
    for (int f = 0; f < files.GetCount(); ++f) {
      CString name = files.GetItemNN(f).GetString();
      if (!CopyGroupFile(NxdFolderWithBackslash(source) + name, target + name, plan, reason)) {
        message.Format(L"Fail to create new project: %s, %s", (LPCWSTR)(target + name), (LPCWSTR)reason);
        return -1;
      }
    }
    // A group that names its script folder keeps it. Otherwise the address is derived from the
    // source folder, not from the new one.
    if (!script->GetAttrItem(L"ScriptUrl")) {
      Qz_Path sourcePath(source);
      script->AddAttrStr(L"ScriptUrl", CString(sourcePath.GetPurePath().GetString()) + L"\\script");
    }
    script->AddAttrStr(L"Baseurl", target);
  }
  Qz_Dir::MakeDir(FolderOfPath(record.m_strStartXml));
  if (!SaveDocument(record.GetStartXml(), record.GetCodePage(), record.m_strStartXml, reason)) {
    message.Format(L"Fail to create new project: %s, %s", (LPCWSTR)record.m_strStartXml, (LPCWSTR)reason);
    return -1;
  }
  return Register(record, list, listPath, message);
}

// --- the data-group wizard ---

CString NxdDataGroupType(LPCWSTR shown) {
  // Types other than "Local DB" are stored just as shown.
  CString s = shown ? shown : L"";
  return s.CompareNoCase(L"Local DB") == 0 ? CString(L"LDB") : s;
}

CString NxdLocalDbBaseUrl(LPCWSTR protocol, LPCWSTR appGroup) {
  return CString(protocol) + L"://" + appGroup + L"::";
}

std::vector<CString> NxdLocalDbProtocols(Qz_XmlDOM* startXml) {
  std::vector<CString> ids;
  Qz_DOMElement* root = FirstConnectGroup(startXml);
  Qz_DOMElement* protocols = root ? root->GetChildElement(L"Protocols") : nullptr;
  for (int i = 0; protocols && protocols->GetChildElement(i); ++i) {
    Qz_DOMElement* p = protocols->GetChildElement(i);
    // A protocol without an Id could not be named in an address, so it is left out.
    if (!p->GetAttrItem(L"Id")) continue;
    // Only the beginning of the name is compared, so longer names match too. The 11 is the length
    // of the literal; the two must change together.
    if (CString(p->GetAttrItemNN(L"Name").GetString()).Left(11).CompareNoCase(L"VaZadoDUDiz") == 0)
      ids.push_back(CString(p->GetAttrItemNN(L"Id").GetString()));
  }
  return ids;
}

Qz_DOMElement* NxdAppendDataGroup(Qz_XmlDOM* startXml, LPCWSTR prefix, LPCWSTR baseUrl, LPCWSTR type,
                                  LPCWSTR cacheLevel, LPCWSTR ext) {
  // The new element becomes a sibling of the AppGroup elements, which is why code walking
  // AppGroups has to check the tag. The document is changed in memory only.
  Qz_DOMElement* groups = startXml ? startXml->GetRootList().FindTagRecurs(L"AppGroups") : nullptr;
  if (!groups) return nullptr;
  Qz_DOMElement* group = groups->AddChildElement(QZ_NODE_EMPTY, L"DataGroup");
  const wchar_t* attrs[][2] = {{L"Prefix", prefix},          {L"Baseurl", baseUrl}, {L"Type", type},
                               {L"CacheLevel", cacheLevel}, {L"Ext", ext},         {L"Version", L"1000"}};
  // A null value is written as an empty one, so the element carries all six attributes.
  for (auto& a : attrs) group->AddAttrItem(a[0], a[1] ? a[1] : L"", 0);
  return group;
}
