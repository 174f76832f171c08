// Reader and writer of "nxd_options.xml".
#include "NxdOptions.h"
#include "NxdNames.h"

#include <qz/QzBaseLib.h>
#include <qz/QzFile.h>
#include <qz/QzValue.h>
#include <qz/QzXml.h>
#include <shlobj.h>


namespace {

// The designer's options travel between an XML file and an NxdOptions: LoadOptionsFile reads the
// file, or creates it from the built-in text, and SaveOptionsFile writes it back. Callers start
// from NxdOptions::Presets, because a missing section leaves the fields as they were, while a
// missing attribute in a present section mostly gets its default. GetEditorSettings turns one font
// row, kept as strings, into a usable font, colors and tab settings. These ids are both the
// element tags under font_info and the lookup keys, in the order of the kStyle row numbers.
const wchar_t* const kRowIds[kStyleRowCount] = {
    L"General", L"Message", L"Script", L"Keyword", L"Comment", L"Number",
    L"String", L"Xml", L"XmlTag", L"XmlComment", L"XmlAttribute", L"XmlValue"};
// Indexed by the kCol numbers, which the loops walk as ranges: name to backcolor for every row,
// tabsize to autoinentation for rows with tabs. The spellings are the attribute names in saved
// files, so changing one makes existing values unreadable.
const wchar_t* const kColumnNames[kStyleColumnCount] = {
    L"id", L"name", L"size", L"Script", L"bold", L"italic", L"underline", L"strikeout",
    L"forecolor", L"backcolor", L"tabsize", L"indentsize", L"usetab", L"viewindentationguide",
    L"autoinentation"};

// Removes one backslash at most, so that "C:\Nxd\" and "C:\Nxd" compare equal.
std::wstring WithoutTrailingBackslash(std::wstring s) {
  if (!s.empty() && s.back() == L'\\') s.pop_back();
  return s;
}

// Removes each ending in turn when the name ends with it after its first character.
std::wstring StripEndings(std::wstring module, const wchar_t* const* endings, size_t count) {
  // Goes on after a match, and the order matters: a longer ending must stand before a shorter one
  // it contains. With "u.dll" tried first, "Foo320u.dll" would end as "Foo320" instead of "Foo". A
  // name that consists only of an ending is left alone.
  for (size_t i = 0; i < count; ++i) {
    const std::wstring end = endings[i];
    if (module.size() > end.size() &&
        NameEqualsNoCase(module.substr(module.size() - end.size()), end))
      module.erase(module.size() - end.size());
  }
  return module;
}

std::wstring Str(const Qz_WString& s) { return std::wstring(s.GetString()); }

// Takes the children whatever their tag and appends to out without clearing it, so a caller that
// wants a fresh list empties it first.
void ReadNameModuleList(const Qz_DOMElement* list, NxdNameModuleList& out,
                        std::wstring (*strip)(const std::wstring&)) {
  for (int i = 0, n = list->GetChildElementCount(); i < n; ++i) {
    const Qz_DOMElement* e = list->GetChildElement(i);
    std::wstring name, module;
    ReadStringAttribute(e, L"Name", name, L"");
    ReadStringAttribute(e, L"Module", module, L"");
    out.emplace_back(name, strip(module));
  }
}

// Searches all levels below root and returns the first match, or null when root has no children or
// no such tag; callers treat null as a missing section.
const Qz_DOMElement* Find(const Qz_DOMElement* root, const wchar_t* tag) {
  return root->GetChildList() ? root->GetChildList()->FindTagRecurs(tag) : nullptr;
}

void ReadGeneral(const Qz_DOMElement* e, const NxdOptionsPlace& place, NxdOptions& o) {
  ReadIntAttribute(e, L"autoopen", o.autoopen, 0);
  ReadIntAttribute(e, L"makebak", o.makebak, 0);
  // The null default means that a missing attribute keeps the value already held, here and for
  // lastappgroup.
  ReadStringAttribute(e, L"lastproject", o.lastproject, nullptr);
  ReadStringAttribute(e, L"lastappgroup", o.lastappgroup, nullptr);
  ReadIntAttribute(e, L"showpropinfo", o.showpropinfo, 0);
  ReadStringAttribute(e, L"defcharset", o.defcharset, qz_findcharset(place.localeCodePage));
  std::wstring deffolder;
  ReadStringAttribute(e, L"deffolder", deffolder, place.programFolder.c_str());
  // A folder equal to the program folder, also by default, is not taken over, so the work folder
  // from the presets stays. With the program in "C:\Nxd", deffolder="c:\nxd\" changes nothing,
  // while "D:\Work" replaces it.
  if (!NameEqualsNoCase(WithoutTrailingBackslash(deffolder), WithoutTrailingBackslash(place.programFolder)))
    o.workFolder = deffolder;
  // The default is worked out before the field is assigned: a path already held, else the
  // simulator in the program folder. An attribute that is present but empty stores an empty
  // string, and SimulatorPath then fills in the path on use.
  ReadStringAttribute(e, L"simulator", o.simulator, o.SimulatorPath(place).c_str());
  ReadIntAttribute(e, L"showtabtitle", o.showtabtitle, 0);
  ReadIntAttribute(e, L"showtreetitle", o.showtreetitle, 0);
  ReadIntAttribute(e, L"showtitlelist", o.showtitlelist, 0);
  ReadIntAttribute(e, L"sortdsorder", o.sortdsorder, 1);
  ReadIntAttribute(e, L"viewdsbig", o.viewdsbig, 1);
  ReadStringAttribute(e, L"eventprefix", o.eventprefix, L"");
  ReadIntAttribute(e, L"focustrace", o.focustrace, 1);
}

void ReadDesign(const Qz_DOMElement* e, NxdOptions& o) {
  ReadIntAttribute(e, L"dots", o.dots, 0);
  ReadIntAttribute(e, L"fitto", o.fitto, 1);
  ReadIntAttribute(e, L"chkvent", o.chkvent, 0);
  ReadIntAttribute(e, L"gridsize", o.gridsize, 8);
  ReadIntAttribute(e, L"undomax", o.undomax, 1024);
  ReadIntAttribute(e, L"viewlinked", o.viewlinked, 0);
  ReadIntAttribute(e, L"usetoolbox", o.usetoolbox, 0);
  ReadIntAttribute(e, L"showforminfo", o.showforminfo, 0);
}

void ReadUpdate(const Qz_DOMElement* e, NxdOptions& o) {
  ReadIntAttribute(e, L"updatechk", o.updatechk, 0);
  ReadIntAttribute(e, L"updateask", o.updateask, 0);
  ReadStringAttribute(e, L"updateurl", o.updateurl, L"");
  // Present but empty and missing are different cases: empty means no page, missing means the
  // standard help page with showing switched on.
  if (const_cast<Qz_DOMElement*>(e)->GetAttrItem(L"whatsnew")) {
    ReadStringAttribute(e, L"whatsnew", o.whatsnew, L"");
    ReadIntAttribute(e, L"show_whatsnew", o.show_whatsnew, 1);
  } else {
    o.whatsnew = L"Help\\What's New.xml";
    o.show_whatsnew = 1;
  }
}

void ReadPrint(const Qz_DOMElement* e, NxdOptions& o) {
  ReadStringAttribute(e, L"header", o.printHeader, L"");
  ReadStringAttribute(e, L"headerstyle", o.printHeaderStyle, L"");
  ReadStringAttribute(e, L"footer", o.printFooter, L"");
  // Without a margin element the four margins keep their earlier values; 25 applies only to a side
  // missing from an existing element.
  if (const Qz_DOMElement* m = Find(e, L"margin")) {
    ReadIntAttribute(m, L"Left", o.marginLeft, 25);
    ReadIntAttribute(m, L"Right", o.marginRight, 25);
    ReadIntAttribute(m, L"Top", o.marginTop, 25);
    ReadIntAttribute(m, L"Bottom", o.marginBottom, 25);
  }
}

void ReadScm(const Qz_DOMElement* e, NxdOptions& o) {
  ReadIntAttribute(e, L"UseSCM", o.useScm, 0);
  ReadStringAttribute(e, L"Type", o.scmType, L"");
  ReadIntAttribute(e, L"UseCQ", o.useCq, 0);
  ReadIntAttribute(e, L"OnlyUser", o.onlyUser, 1);
  // Keeps the switch as the file has it before an empty Type turns it off. UseSCM="1" with an
  // empty Type gives useScm 0, yet the four actions below still default to 1.
  const int asRead = o.useScm;
  if (o.scmType.empty()) o.useScm = 0;
  ReadIntAttribute(e, L"GetFileOpen", o.getFileOpen, asRead);
  ReadIntAttribute(e, L"CheckOutEdit", o.checkOutEdit, asRead);
  ReadIntAttribute(e, L"CheckInClose", o.checkInClose, asRead);
  ReadIntAttribute(e, L"AddFileInsert", o.addFileInsert, asRead);
  ReadStringAttribute(e, L"RunEXE", o.runExe, L"");
  ReadIntAttribute(e, L"CheckStatus", o.checkStatus, 1);
  ReadIntAttribute(e, L"CheckExpand", o.checkExpand, 1);
}

void ReadFonts(const Qz_DOMElement* fonts, NxdOptions& o) {
  for (int r = 0; r < kStyleRowCount; ++r) {
    std::wstring* row = o.fontRows[r];
    const Qz_DOMElement* e = fonts ? Find(fonts, kRowIds[r]) : nullptr;
    // Rows are emptied even when font_info or the row's element is missing, so that nothing from
    // an earlier read remains; only the id is always set.
    for (int c = 0; c < kStyleColumnCount; ++c) row[c].clear();
    row[kColId] = kRowIds[r];
    if (!e) continue;
    for (int c = kColName; c <= kColBackColor; ++c) ReadStringAttribute(e, kColumnNames[c], row[c], L"");
    if (!NxdStyleRowHasTabs(r)) continue;
    // In column order: tabsize 4, indentsize 0, usetab 1, no default for viewindentationguide,
    // autoinentation 1. They also replace attributes that are present but empty.
    static const wchar_t* const kEmptyDefaults[] = {L"4", L"0", L"1", nullptr, L"1"};
    for (int c = kColTabSize; c <= kColAutoIndent; ++c) {
      ReadStringAttribute(e, kColumnNames[c], row[c], L"");
      const wchar_t* def = kEmptyDefaults[c - kColTabSize];
      if (row[c].empty() && def) row[c] = def;
    }
  }
}

void ReadOptionsRoot(const Qz_DOMElement* root, const NxdOptionsPlace& place, NxdOptions& o) {
  if (const Qz_DOMElement* e = Find(root, L"general_info")) ReadGeneral(e, place, o);
  if (const Qz_DOMElement* e = Find(root, L"toolbar_info")) ReadIntAttribute(e, L"toolbarstatus", o.toolbarstatus, 3);
  if (const Qz_DOMElement* e = Find(root, L"design_info")) ReadDesign(e, o);
  // Stands outside the design section, so that a grid of 1 or less has no dots even when the file
  // lacks that section. WriteOptionsXml applies the same rule.
  if (o.gridsize <= 1) o.dots = 0;
  if (const Qz_DOMElement* e = Find(root, L"update_info")) ReadUpdate(e, o);
  // Runs after ReadUpdate and overrules it: the page is shown only with ANSI code page 949 and a
  // page to show.
  if (place.ansiCodePage != 949 || o.whatsnew.empty()) o.show_whatsnew = 0;
  if (const Qz_DOMElement* e = Find(root, L"proptree_info")) {
    ReadIntAttribute(e, L"sort_col", o.sortCol, -1);
    ReadIntAttribute(e, L"kind_col", o.kindCol, -1);
    ReadIntAttribute(e, L"event_col", o.eventCol, -1);
  }
  if (const Qz_DOMElement* e = Find(root, L"print_info")) ReadPrint(e, o);
  if (const Qz_DOMElement* e = Find(root, L"SCMAdaptors")) ReadNameModuleList(e, o.scmAdaptors, StripScmAdaptorModule);
  // Covers both a missing SCMAdaptors element and one without children. The modules are given in
  // the form that StripScmAdaptorModule leaves, without an ending.
  if (o.scmAdaptors.empty())
    o.scmAdaptors = {{L"ClearCase", L"NxdSCMAdpCC"}, {L"SourceSafe", L"NxdSCMAdpVSS"}, {L"CVS", L"NxdSCMAdpCVS"}};
  if (const Qz_DOMElement* e = Find(root, L"SCM")) ReadScm(e, o);
  ReadFonts(Find(root, L"font_info"), o);
  // Unlike the SCM adaptors this list has no fallback: a file without Adaptors gives an empty
  // list.
  o.adaptors.clear();
  if (const Qz_DOMElement* e = Find(root, L"Adaptors")) ReadNameModuleList(e, o.adaptors, StripAdaptorModule);
}

// --- writer ---

class Writer {
 public:
  // Borrows the parent element, which belongs to the document, so a Writer must not outlive it.
  explicit Writer(Qz_DOMElement* parent) : m_parent(parent) {}
  // An element of attributes only, written "<tag .../>".
  Qz_DOMElement* Add(const wchar_t* tag) { return m_parent->AddChildElement(QZ_NODE_EMPTY, tag); }
  // For elements that get children, such as font_info, Adaptors and print_info.
  Qz_DOMElement* AddParent(const wchar_t* tag) { return m_parent->AddChildElement(QZ_NODE_ELEMENT, tag); }
  Qz_DOMElement* parent() const { return m_parent; }
 private:
  Qz_DOMElement* m_parent;
};

void Put(Qz_DOMElement* e, const wchar_t* name, const std::wstring& value) { e->AddAttrStr(name, value.c_str()); }
void Put(Qz_DOMElement* e, const wchar_t* name, int value) { Put(e, name, std::to_wstring(value)); }

}  // namespace

const wchar_t kNxdCvsSettingKey[] = L"Software\\AppDataLow\\Software\\Orvantek\\Nxd320U\\CVS\\Setting";

// An index out of range gives an empty string rather than null, so callers can use the result as
// text directly.
const wchar_t* NxdStyleRowId(int row) { return row >= 0 && row < kStyleRowCount ? kRowIds[row] : L""; }
const wchar_t* NxdStyleColumnName(int c) { return c >= 0 && c < kStyleColumnCount ? kColumnNames[c] : L""; }
// Reader, writer and GetEditorSettings all ask here, so a row added to this test gains the tab
// columns in all three.
bool NxdStyleRowHasTabs(int row) { return row == kStyleMessage || row == kStyleScript || row == kStyleXml; }

NxdOptionsPlace NxdOptionsPlace::Current() {
  NxdOptionsPlace p;
  wchar_t path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring exe(path, n);
  size_t sep = exe.find_last_of(L'\\');
  // The folder has no trailing backslash, which OptionsPath and SimulatorPath count on when they
  // append one. If the program's path cannot be had, the folder is ".".
  p.programFolder = sep == std::wstring::npos ? L"." : exe.substr(0, sep);
  wchar_t docs[MAX_PATH] = {};
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, docs))) p.documentsFolder = docs;
  p.ansiCodePage = GetACP();
  p.localeCodePage = QzGetLocaleCP();
  return p;
}

std::wstring NxdOptionsPlace::OptionsPath() const { return programFolder + L"\\nxd_options.xml"; }

NxdOptions NxdOptions::Presets(const NxdOptionsPlace& place) {
  NxdOptions o;
  o.defcharset = qz_findcharset(place.localeCodePage);
  // When the documents folder is unknown, work goes to the program folder. The backslash is
  // trimmed first because a root such as "D:\" already ends with one.
  o.workFolder = place.documentsFolder.empty()
                     ? place.programFolder
                     : WithoutTrailingBackslash(place.documentsFolder) + L"\\ORVANTEK\\Velquin320U";
  for (int r = 0; r < kStyleRowCount; ++r) o.fontRows[r][kColId] = kRowIds[r];
  return o;
}

std::wstring NxdOptions::SimulatorPath(const NxdOptionsPlace& place) const {
  if (!simulator.empty()) return simulator;
  return place.programFolder + L"\\VqSimulator320U.EXE";
}

// A null element counts as a missing attribute, so the value is always set.
void ReadIntAttribute(const Qz_DOMElement* element, const wchar_t* name, int& value, int def) {
  Qz_DOMElement* e = const_cast<Qz_DOMElement*>(element);
  const Qz_NamedStr* a = e ? e->GetAttrItem(name) : nullptr;
  value = a ? a->GetValue().ToInteger() : def;
}

void ReadStringAttribute(const Qz_DOMElement* element, const wchar_t* name, std::wstring& value,
                         const wchar_t* def) {
  Qz_DOMElement* e = const_cast<Qz_DOMElement*>(element);
  const Qz_NamedStr* a = e ? e->GetAttrItem(name) : nullptr;
  // An attribute that is present wins even when blank, giving an empty string and not the default.
  // Blanks around the text are trimmed.
  if (a) {
    Qz_WString text = a->GetValue();
    value = Str(text.Trim());
  } else if (def) {
    value = def;
  }
}

std::wstring StripAdaptorModule(const std::wstring& module) {
  // Longest first, because StripEndings tries them in this order: "Foo311u.dll" and "Foo.dll" both
  // come out as "Foo".
  static const wchar_t* const kEndings[] = {L"311u.dll", L"311.dll", L"320u.dll", L"320.dll",
                                            L"Lu.dll",   L"L.dll",   L"u.dll",    L".dll"};
  return StripEndings(module, kEndings, sizeof kEndings / sizeof kEndings[0]);
}

std::wstring StripScmAdaptorModule(const std::wstring& module) {
  static const wchar_t* const kEndings[] = {L"u.dll", L".dll"};
  return StripEndings(module, kEndings, 2);
}

// 0 means only that the text does not parse, and opt is then untouched. Well-formed XML without an
// options element gives 1 and leaves opt unchanged too.
int ReadOptionsXml(const char* bytes, int len, const NxdOptionsPlace& place, NxdOptions& opt,
                   std::wstring* parseError) {
  Qz_XmlDOM dom(65001);
  if (!dom.LoadXML(bytes, len)) {
    if (parseError) *parseError = Str(dom.GetErrorText());
    return 0;
  }
  const Qz_DOMElement* root = dom.GetRootList().FindTagRecurs(L"options");
  if (root) ReadOptionsRoot(root, place, opt);
  return 1;
}

int LoadOptionsFile(const NxdOptionsPlace& place, NxdOptions& opt, std::wstring& warnings,
                    const char* builtIn) {
  if (!builtIn) builtIn = NxdBuiltInOptions();
  const std::wstring path = place.OptionsPath();
  int result = kOptionsRead;
  Qz_Buffer bytes;
  // A missing file is created from the built-in text and then read back by the normal path below,
  // so the result reports it as extracted.
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    SHCreateDirectoryExW(nullptr, place.programFolder.c_str(), nullptr);
    Qz_Buffer copy(builtIn, static_cast<int>(strlen(builtIn)));
    if (Qz_File::WriteFile(path.c_str(), copy) < 0) {
      Qz_WString reason = QzSysErrorStr(GetLastError());
      warnings += L"Fail to read file " + path + L": " + Str(reason) + L"\n";
      // With no file to be had, the built-in text is read straight from memory, so the options
      // still work in a folder that cannot be written.
      return ReadOptionsXml(builtIn, static_cast<int>(strlen(builtIn)), place, opt, nullptr) ? kOptionsBuiltIn
                                                                                          : kOptionsPresets;
    }
    result = kOptionsExtracted;
  }
  if (Qz_File::ReadFile(path.c_str(), bytes) < 0) {
    // After a failed read the buffer's content is shown as the reason, taken as ANSI text. opt
    // keeps what the caller passed in.
    warnings += L"Fail to read file " + path + L": " + Str(Qz_WString(bytes.GetData(), bytes.GetLength(), CP_ACP)) + L"\n";
    return kOptionsPresets;
  }
  std::wstring why;
  if (ReadOptionsXml(bytes.GetData(), bytes.GetLength(), place, opt, &why)) return result;
  warnings += L"[83BF0534] Invalid XML. [" + path + L"]\n";
  if (!why.empty()) warnings += why + L"\n";
  warnings += L"The built-in options are used; the file is replaced when the options are saved.\n";
  // Starts again from the presets, so that the built-in text fills a known state. The broken file
  // stays on disk until SaveOptionsFile writes over it.
  opt = NxdOptions::Presets(place);
  ReadOptionsXml(builtIn, static_cast<int>(strlen(builtIn)), place, opt, nullptr);
  return kOptionsBuiltIn;
}

std::string WriteOptionsXml(const NxdOptions& o) {
  // 65001 is UTF-8; it must agree with the declaration below, with the code page given to SaveXML
  // and with the one ReadOptionsXml parses with.
  Qz_XmlDOM dom(65001);
  dom.AddDeclaration(L"1.0", L"utf-8");
  Qz_DOMElement* root = dom.GetRootList().AddElement(QZ_NODE_ELEMENT, L"options");
  Writer w(root);

  Qz_DOMElement* e = w.Add(L"general_info");
  Put(e, L"autoopen", o.autoopen);
  Put(e, L"makebak", o.makebak);
  Put(e, L"showtabtitle", o.showtabtitle);
  Put(e, L"showtreetitle", o.showtreetitle);
  Put(e, L"showtitlelist", o.showtitlelist);
  Put(e, L"lastproject", o.lastproject);
  Put(e, L"lastappgroup", o.lastappgroup);
  Put(e, L"defcharset", o.defcharset);
  Put(e, L"deffolder", o.workFolder);
  Put(e, L"simulator", o.simulator);
  Put(e, L"sortdsorder", o.sortdsorder);
  Put(e, L"viewdsbig", o.viewdsbig);
  Put(e, L"eventprefix", o.eventprefix);
  Put(e, L"focustrace", o.focustrace);

  e = w.Add(L"update_info");
  Put(e, L"updatechk", o.updatechk);
  Put(e, L"updateask", o.updateask);
  Put(e, L"updateurl", o.updateurl);
  if (!o.whatsnew.empty()) {
    Put(e, L"whatsnew", o.whatsnew);
    Put(e, L"show_whatsnew", o.show_whatsnew);
  }

  Put(w.Add(L"toolbar_info"), L"toolbarstatus", o.toolbarstatus);

  // Only positive columns are written, and no element at all when there are none. With sortCol 120
  // and kindCol 0 just sort_col appears, and the reader gives -1 for the others.
  if (o.sortCol > 0 || o.kindCol > 0 || o.eventCol > 0) {
    e = w.Add(L"proptree_info");
    if (o.sortCol > 0) Put(e, L"sort_col", o.sortCol);
    if (o.kindCol > 0) Put(e, L"kind_col", o.kindCol);
    if (o.eventCol > 0) Put(e, L"event_col", o.eventCol);
  }

  e = w.Add(L"design_info");
  // Keeps the file in line with the reader, which also switches the dots off for a grid of 1 or
  // less.
  Put(e, L"dots", o.gridsize <= 1 ? 0 : o.dots);
  Put(e, L"fitto", o.fitto);
  Put(e, L"undomax", o.undomax);
  Put(e, L"chkvent", o.chkvent);
  Put(e, L"gridsize", o.gridsize);
  Put(e, L"viewlinked", o.viewlinked);
  Put(e, L"usetoolbox", o.usetoolbox);
  Put(e, L"showforminfo", o.showforminfo);

  e = w.AddParent(L"font_info");
  for (int r = 0; r < kStyleRowCount; ++r) {
    const std::wstring* row = o.fontRows[r];
    // The tag itself carries the row id, so the id column is not written. A row is written even
    // when its values are empty.
    Qz_DOMElement* f = e->AddChildElement(QZ_NODE_EMPTY, kRowIds[r]);
    for (int c = kColName; c <= kColBackColor; ++c) Put(f, kColumnNames[c], row[c]);
    if (NxdStyleRowHasTabs(r))
      for (int c = kColTabSize; c <= kColAutoIndent; ++c) Put(f, kColumnNames[c], row[c]);
  }

  e = w.AddParent(L"Adaptors");
  // Writes the module names as held; after a read these are already stripped of version and file
  // endings.
  for (const auto& a : o.adaptors) {
    Qz_DOMElement* x = e->AddChildElement(QZ_NODE_EMPTY, L"Adaptor");
    Put(x, L"Name", a.first);
    Put(x, L"Module", a.second);
  }

  e = w.AddParent(L"print_info");
  Put(e, L"header", o.printHeader);
  Put(e, L"headerstyle", o.printHeaderStyle);
  Put(e, L"footer", o.printFooter);
  Qz_DOMElement* m = e->AddChildElement(QZ_NODE_EMPTY, L"margin");
  Put(m, L"Left", o.marginLeft);
  Put(m, L"Right", o.marginRight);
  Put(m, L"Top", o.marginTop);
  Put(m, L"Bottom", o.marginBottom);

  // Written also with source control off, so that its settings survive.
  e = w.Add(L"SCM");
  Put(e, L"UseSCM", o.useScm);
  Put(e, L"Type", o.scmType);
  Put(e, L"UseCQ", o.useCq);
  Put(e, L"OnlyUser", o.onlyUser);
  Put(e, L"GetFileOpen", o.getFileOpen);
  Put(e, L"CheckOutEdit", o.checkOutEdit);
  Put(e, L"CheckInClose", o.checkInClose);
  Put(e, L"AddFileInsert", o.addFileInsert);
  Put(e, L"CheckStatus", o.checkStatus);
  Put(e, L"CheckExpand", o.checkExpand);
  Put(e, L"RunEXE", o.runExe);

  Qz_Buffer out;
  dom.SaveXML(out, 1, 65001);
  return std::string(out.GetData(), out.GetLength());
}

// The result speaks for the XML file alone. The CVS path is stored in the registry whether or not
// the file was written, and a registry failure does not change the result.
int SaveOptionsFile(const NxdOptionsPlace& place, const NxdOptions& opt, std::wstring* error) {
  const std::string xml = WriteOptionsXml(opt);
  const std::wstring path = place.OptionsPath();
  int ok = 1;
  if (xml.empty() || Qz_File::WriteFile(path.c_str(), Qz_Buffer(xml.data(), static_cast<int>(xml.size()))) < 0) {
    Qz_WString reason = QzSysErrorStr(GetLastError());
    if (error) *error = L"File save error : " + path + L", " + Str(reason);
    ok = 0;
  }
  // An empty path leaves the value already in the registry as it is.
  if (!opt.cvsExePath.empty()) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kNxdCvsSettingKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, &key, nullptr) == ERROR_SUCCESS) {
      RegSetValueExW(key, L"ExePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(opt.cvsExePath.c_str()),
                     static_cast<DWORD>((opt.cvsExePath.size() + 1) * sizeof(wchar_t)));
      RegCloseKey(key);
    }
  }
  return ok;
}

// Finds the row by id without regard to case. A null, empty or unknown id gives 0 before out is
// touched.
int GetEditorSettings(const NxdOptions& opt, const wchar_t* id, NxdEditorSettings& out, bool toPixels) {
  if (!id || !*id) return 0;
  const std::wstring* row = nullptr;
  int r = 0;
  for (; r < kStyleRowCount; ++r)
    if (NameEqualsNoCase(kRowIds[r], id)) {
      row = opt.fontRows[r];
      break;
    }
  if (!row) return 0;
  ZeroMemory(&out.font, sizeof out.font);
  // Cuts the name to 31 characters plus the null, the limit of a LOGFONT.
  lstrcpynW(out.font.lfFaceName, row[kColName].c_str(), LF_FACESIZE);
  int size = _wtoi(row[kColSize].c_str());
  if (toPixels) {
    HDC dc = GetDC(nullptr);
    // Turns points into pixels at the screen's resolution: 9 points at 96 dpi give 9 * 96 / 72 =
    // 12. Without toPixels, lfHeight simply holds the number from the row.
    size = MulDiv(size, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(nullptr, dc);
    if (size < 0) size = -size;
  }
  out.font.lfHeight = size;
  out.font.lfCharSet = static_cast<BYTE>(_wtoi(row[kColScript].c_str()));
  // Bold needs exactly "1", while the three styles below accept any number other than 0.
  out.font.lfWeight = row[kColBold] == L"1" ? FW_BOLD : 0;
  out.font.lfItalic = _wtoi(row[kColItalic].c_str()) != 0;
  out.font.lfUnderline = _wtoi(row[kColUnderline].c_str()) != 0;
  out.font.lfStrikeOut = _wtoi(row[kColStrikeout].c_str()) != 0;
  out.foreColor = GetColorValue(row[kColForeColor].c_str(), 1);
  out.backColor = GetColorValue(row[kColBackColor].c_str(), 1);
  if (NxdStyleRowHasTabs(r)) {
    out.tabSize = _wtoi(row[kColTabSize].c_str());
    out.useTabs = _wtoi(row[kColUseTab].c_str());
    out.indentGuides = _wtoi(row[kColViewIndentGuide].c_str());
    out.autoIndent = _wtoi(row[kColAutoIndent].c_str());
  } else {
    // These rows have no tab columns, so their strings are empty and would convert to 0; fixed
    // values are used instead.
    out.tabSize = 4;
    out.useTabs = 1;
    out.indentGuides = 0;
  }
  return 1;
}
