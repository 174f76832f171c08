/*
 * Keeps the workbench's options in memory, moves them to and from the XML options file, and sets
 * up the start server entry. LoadSettings comes first: it sets programFolder, from which the start
 * file, options and help paths are formed, then checks the start files, loads the options and
 * reads the adaptors. Loading and saving use the same name tables, so an attribute is written
 * under the name it is read by. optionsFileKept_ ties the two together: it is raised while a file
 * is there but not taken in, and stops the save at exit. The start server is a single owned entry,
 * replaced through ClearStartServer whether it comes from the command line or the last service
 * group.
 */
#include "WqbSettings.h"

#include <qz/QzFile.h>
#include <qz/QzValue.h>
#include <qz/QzXml.h>

#include <cmath>
#include <initializer_list>
#include <new>

#include "WqbMessages.h"

namespace {

// The id serves twice: as the key in the style table's first column and as the element name below
// "font_info" in the options file.
struct StyleRow {
  const wchar_t* id;
  const wchar_t* caption;
  const wchar_t* forecolor;
};

// The order counts, because EditorStyleHasIndent goes by position: rows 1, 2 and 8 are Message,
// Source and Sql. A row put in before them would move the indentation columns to other styles.
const StyleRow kStyleRows[WQB_STYLE_ROWS] = {
    {L"General", L"General", L"gray"},          {L"Message", L"Message", L"black"},
    {L"Source", L"Source", L"gray"},            {L"Keyword", L"    Keyword", L"blue"},
    {L"Comment", L"    Comment", L"darkolivegreen"}, {L"Number", L"    Number", L"darkred"},
    {L"String", L"    String", L"darkmagenta"}, {L"Operator", L"    Operator", L"black"},
    {L"Sql", L"SQL", L"gray"},                  {L"SqlKeyword", L"    Keyword", L"blue"},
    {L"SqlComment", L"    Comment", L"darkolivegreen"}, {L"SqlNumber", L"    Number", L"darkred"},
    {L"SqlString", L"    String", L"darkmagenta"}, {L"SqlOperator", L"    Operator", L"black"},
};

// Indexed by EditorStyleColumn, so both must keep the same order. From "name" on, the texts are
// also the attribute names in the options file; with a changed spelling, values already saved are
// no longer found.
const wchar_t* const kStyleColumns[kStyleColumnCount] = {
    L"id", L"name", L"size", L"script", L"bold", L"italic", L"underline", L"strikeout",
    L"forecolor", L"backcolor", L"viewindentationguide", L"autoinentation"};

// The order must match fields[] in ReadOptionElements and values[] in SaveOptions, which pair with
// these names by index.
const wchar_t* const kAppInfoInts[] = {L"autoopen", L"access", L"error", L"general",
                                       L"sendpacket", L"recvpacket", L"servicelog"};

Qz_WString Cell(const Qz_Dataset& ds, int row, int col)
{
  Qz_Variant v;
  ds.GetColumn(row, col, v);
  return v.ToString();
}

// An integer attribute: 0 when missing; false when it is not a number.
bool ReadIntAttr(Qz_DOMElement* e, const wchar_t* name, int& out)
{
  Qz_NamedStr* a = e->GetAttrItem(name);
  // Set before the first return, so a missing or blank attribute gives 0 with a true answer.
  out = 0;
  if (!a) return true;
  Qz_WString text = a->value;
  text.Trim();
  if (text.IsEmpty()) return true;
  if (!text.IsNumber()) return false;
  out = text.ToInteger();
  return true;
}

bool FileOpens(const Qz_WString& path)
{
  // OPEN_EXISTING keeps the test from creating the file, and the share flags let it succeed while
  // another program has the file open for reading or writing, as long as that program shares
  // reading.
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

// The command line's parts, split at blanks.
void SplitBlanks(const wchar_t* text, Qz_WString* parts, int maxParts, int& count)
{
  count = 0;
  const wchar_t* p = text ? text : L"";
  while (*p) {
    while (*p == L' ' || *p == L'\t') ++p;
    if (!*p) break;
    const wchar_t* start = p;
    while (*p && *p != L' ' && *p != L'\t') ++p;
    // Parts beyond maxParts are counted but not stored. Seven parts with room for six give a count
    // of 7, which ReadStartServer then takes for neither of its two forms. Quotes have no meaning
    // here: a quoted part with a blank in it becomes two.
    if (count < maxParts) parts[count].Set(start, int(p - start));
    ++count;
  }
}

void FreeEntries(Qz_PtrList& list) { qz_ClearServerInformation(list); }

// Both the name and the remote flag must match. The answer still belongs to the list, so callers
// copy it before they free the entries.
SERVER_INFO* FindEntry(Qz_PtrList& list, const Qz_WString& name, int remote)
{
  for (int i = 0; i < list.Count(); ++i) {
    SERVER_INFO* e = (SERVER_INFO*)list.GetItem(i);
    if (e && e->name == name && e->remote == remote) return e;
  }
  return nullptr;
}

}  // namespace

const wchar_t* EditorStyleId(int row) { return row >= 0 && row < WQB_STYLE_ROWS ? kStyleRows[row].id : L""; }

const wchar_t* EditorStyleCaption(int row)
{
  return row >= 0 && row < WQB_STYLE_ROWS ? kStyleRows[row].caption : L"";
}

int EditorStyleHasIndent(int row) { return row == 1 || row == 2 || row == 8; }

Qz_WString CompleteModulePath(const Qz_WString& moduleName)
{
  Qz_WString path = moduleName;
  // A dot anywhere is enough, in a folder part too. "Foo" becomes "FooU.DLL", "Foo.ocx" stays as
  // it is and an empty name becomes ".DLL".
  if (path.Find(L'.') >= 0) return path;
  if (!path.IsEmpty()) path += L"U";
  path += L".DLL";
  return path;
}

Qz_WString HelpFileName(int country)
{
  if (country == 82) return L"Velquin_Manual.chm";
  if (country == 81) return L"Velquin_Manual_JPN.chm";
  return L"Velquin_Manual_ENG.chm";
}

Qz_WString WqbSettings::HelpFilePath(int country) const
{
  Qz_WString path;
  path.Format(L"%s\\Help\\%s", programFolder.GetString(), HelpFileName(country).GetString());
  return path;
}

// Copies field by field, so a field added to SERVER_INFO has to be added here as well. The module
// path goes along because it sits in reserved. The caller owns the copy, which is null when memory
// runs out.
SERVER_INFO* CopyServerEntry(const SERVER_INFO& e)
{
  SERVER_INFO* c = new (std::nothrow) SERVER_INFO;
  if (!c) return nullptr;
  c->name = e.name;
  c->grpname = e.grpname;
  c->ip = e.ip;
  c->port = e.port;
  c->DBUser = e.DBUser;
  c->DBPass = e.DBPass;
  c->connection_str = e.connection_str;
  c->svc_forder = e.svc_forder;
  c->adaptor = e.adaptor;
  c->bindmethod = e.bindmethod;
  c->number = e.number;
  c->remote = e.remote;
  c->PrgmType = e.PrgmType;
  c->TimeOut = e.TimeOut;
  c->baseurl = e.baseurl;
  c->DbType = e.DbType;
  c->reserved = e.reserved;
  return c;
}

// Adds the rows in the order of kStyleRows, since a row number is used for both tables from then
// on. The styles are usable at once, before any options file is read.
WqbSettings::WqbSettings() : styles(65001)
{
  styles.SetId(L"EditorStyleTable");
  for (int c = 0; c < kStyleColumnCount; ++c) styles.AddColumn(kStyleColumns[c], 1, 255);
  for (int r = 0; r < WQB_STYLE_ROWS; ++r) {
    styles.AppendRow();
    styles.SetColumn(r, kStyleId, kStyleRows[r].id);
    SetStyleDefaults(r);
  }
}

WqbSettings::~WqbSettings()
{
  ClearStartServer();
  qz_ClearAdapterInfoList(adaptors);
}

// Resets each column of the row except the id. The row indexes kStyleRows without a check, so it
// must lie between 0 and WQB_STYLE_ROWS - 1. The colours are stored as names and become numbers
// only in GetEditorStyle.
void WqbSettings::SetStyleDefaults(int row)
{
  styles.SetColumn(row, kStyleName, L"Fixedsys");
  styles.SetColumn(row, kStyleSize, L"12");
  for (int c = kStyleScript; c <= kStyleStrikeout; ++c) styles.SetColumn(row, c, L"0");
  styles.SetColumn(row, kStyleForecolor, kStyleRows[row].forecolor);
  styles.SetColumn(row, kStyleBackcolor, L"WINDOW");
  const wchar_t* indent = EditorStyleHasIndent(row) ? L"1" : L"";
  styles.SetColumn(row, kStyleIndentGuide, indent);
  styles.SetColumn(row, kStyleAutoIndent, indent);
}

int WqbSettings::LoadSettings(const wchar_t* programFile)
{
  // One unit longer than the size given to GetModuleFileNameW and zeroed beforehand, so even a
  // path that was cut ends in a NUL.
  wchar_t path[1025] = {0};
  if (programFile)
    lstrcpynW(path, programFile, 1025);
  else
    GetModuleFileNameW(nullptr, path, 1024);
  streamType = L"BIN";
  Qz_WString folder = path;
  int cut = folder.ReverseFind(L'\\');
  // "C:\wqb\wqb.exe" gives "C:\wqb", without the last backslash, because the path builders put in
  // their own. A name without a backslash is used whole.
  if (cut > 0) folder = folder.Left(cut);
  programFolder = folder;
  qz_SetWorkingDir(programFolder);
  if (!CheckStartFiles()) return -1;
  // Must be set before LoadOptions, which parses the file with this code page. The code page and
  // the font are not part of the options file, so each load puts them back to these values.
  codePage = 65001;
  fontSize = 9;
  fontName = L"Fixedsys";
  if (LoadOptions() < 0) return -1;
  return qz_ReadAdapterInformation(adaptors);
}

bool WqbSettings::CheckStartFiles()
{
  Qz_WString templates, adaptorFile;
  templates.Format(L"%s\\template%s", programFolder.GetString(), L"\\orvan_template.xml");
  adaptorFile.Format(L"%s%s", programFolder.GetString(), L"\\wqb_adaptor.xml");
  // The loop stops at the first file that does not open, so when both are missing only the
  // template is named.
  for (const Qz_WString* p : {&templates, &adaptorFile}) {
    if (!FileOpens(*p)) {
      ShowMessageBox(531, *p);
      return false;
    }
  }
  return true;
}

int WqbSettings::LoadOptions()
{
  // Lowered first, so that with no file on disk the save at exit is free to create one.
  optionsFileKept_ = 0;
  Qz_WString path = OptionsPath();
  // There, though perhaps held open by another program without sharing.
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
    for (int r = 0; r < WQB_STYLE_ROWS; ++r) SetStyleDefaults(r);
    return 0;
  }
  // From here on the file is the user's: one that is not taken in whole is
  // kept until the user saves the options.
  optionsFileKept_ = 1;
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(path, bytes) < 0) {
    // The run goes on with default styles while the flag stays raised. The answer is 0, so the
    // start is not stopped, yet the exit does not write the defaults over the user's file.
    for (int r = 0; r < WQB_STYLE_ROWS; ++r) SetStyleDefaults(r);
    ShowMessageBox(542, path);
    return 0;
  }
  Qz_XmlDOM dom(codePage);
  if (!dom.LoadXML(bytes.GetData(), bytes.GetLength())) {
    ShowMessageBox(534, nullptr);
    // Unlike an unreadable file, one that does not parse makes LoadSettings fail as well.
    return -1;
  }
  Qz_DOMElement* options = dom.FindTagRecurs(L"options");
  if (!options || ReadOptionElements(options) < 0) {
    ShowMessageBox(532, path);
    return -1;
  }
  optionsFileKept_ = 0;
  return 0;
}

int WqbSettings::ReadOptionElements(Qz_DOMElement* options)
{
  if (Qz_DOMElement* app = options->GetChildElement(L"appinfo")) {
    int* fields[] = {&autoopen, &access, &error, &general, &sendpacket, &recvpacket, &servicelog};
    // The numbers are gathered here first, the last place being for "lastsvcgroupprop". One bad
    // number makes the method fail before any of the fields has changed.
    int values[8];
    for (int i = 0; i < 7; ++i)
      if (!ReadIntAttr(app, kAppInfoInts[i], values[i])) return -1;
    if (!ReadIntAttr(app, L"lastsvcgroupprop", values[7])) return -1;
    for (int i = 0; i < 7; ++i) *fields[i] = values[i];
    lastServiceGroupKind = values[7];
    if (Qz_NamedStr* g = app->GetAttrItem(L"lastsvcgroup")) lastServiceGroup = g->value;
  }
  // Without "font_info", or without the element of a single style, the rows concerned fall back to
  // their defaults, so a file that names only some styles still loads.
  Qz_DOMElement* fonts = options->GetChildElement(L"font_info");
  for (int r = 0; r < WQB_STYLE_ROWS; ++r) {
    Qz_DOMElement* e = fonts ? fonts->GetChildElement(kStyleRows[r].id) : nullptr;
    if (!e) {
      SetStyleDefaults(r);
      continue;
    }
    for (int c = kStyleName; c <= kStyleBackcolor; ++c) styles.SetColumn(r, c, e->GetAttrStr(kStyleColumns[c]));
    if (!EditorStyleHasIndent(r)) continue;
    styles.SetColumn(r, kStyleIndentGuide, e->GetAttrStr(kStyleColumns[kStyleIndentGuide]));
    Qz_WString autoIndent = e->GetAttrStr(kStyleColumns[kStyleAutoIndent]);
    // An empty automatic indentation counts as "1", whereas the indentation guide above is taken
    // as it stands.
    styles.SetColumn(r, kStyleAutoIndent, autoIndent.IsEmpty() ? Qz_WString(L"1") : autoIndent);
  }
  return 0;
}

int WqbSettings::SaveOptionsAtExit()
{
  if (optionsFileKept_) return 1;
  return SaveOptions();
}

int WqbSettings::SaveOptions()
{
  Qz_XmlDOM dom(codePage);
  // The declared charset comes from the same code page that SaveXML encodes with below; the two
  // must agree for the file to be read back.
  dom.AddDeclaration(L"1.0", qz_findcharset(codePage));
  Qz_DOMElement* options = dom.GetRootList().AddElement(QZ_NODE_ELEMENT, L"options");
  Qz_DOMElement* app = options->AddChildElement(QZ_NODE_ELEMENT, L"appinfo");
  int values[] = {autoopen, access, error, general, sendpacket, recvpacket, servicelog};
  Qz_WString text;
  for (int i = 0; i < 7; ++i) {
    text.Format(L"%d", values[i]);
    app->AddAttrStr(kAppInfoInts[i], text);
  }
  // The group is written only while autoopen is on, so saving with it off drops the remembered
  // group from the file.
  if (autoopen != 0) {
    app->AddAttrStr(L"lastsvcgroup", lastServiceGroup);
    text.Format(L"%d", lastServiceGroupKind);
    app->AddAttrStr(L"lastsvcgroupprop", text);
  }
  Qz_DOMElement* fonts = options->AddChildElement(QZ_NODE_ELEMENT, L"font_info");
  for (int r = 0; r < WQB_STYLE_ROWS; ++r) {
    Qz_DOMElement* e = fonts->AddChildElement(QZ_NODE_ELEMENT, kStyleRows[r].id);
    // Relies on the two indentation columns being the last of EditorStyleColumn: rows with
    // indentation write through to the end, the others stop at the back colour.
    int last = EditorStyleHasIndent(r) ? kStyleAutoIndent : kStyleBackcolor;
    for (int c = kStyleName; c <= last; ++c) e->AddAttrStr(kStyleColumns[c], Cell(styles, r, c));
  }
  Qz_Buffer bytes;
  // The document is built in memory first, so when SaveXML fails the file on disk has not been
  // touched.
  if (!dom.SaveXML(bytes, 1, codePage) || Qz_File::WriteFile(OptionsPath(), bytes) < 0) {
    ShowMessageBox(539, OptionsPath());
    return -1;
  }
  // Reached only after a complete write. From here the file holds the current options, and the
  // save at exit may write it again.
  optionsFileKept_ = 0;
  return 0;
}

void WqbSettings::GetEditorStyle(const wchar_t* styleId, LOGFONTW* font, COLORREF* fore, COLORREF* back,
                                 int* indentGuide, int* autoIndent, int scaleToPixels) const
{
  // An empty or unknown id leaves the outputs untouched, so callers have to give them usable
  // values beforehand. Each output pointer may be null.
  if (!styleId || !*styleId) return;
  int row = -1;
  for (int r = 0; r < styles.GetRowCount() && row < 0; ++r)
    if (Cell(styles, r, kStyleId).CompareNoCase(styleId) == 0) row = r;
  if (row < 0) return;
  if (font) {
    ZeroMemory(font, sizeof(*font));
    lstrcpynW(font->lfFaceName, Cell(styles, row, kStyleName), LF_FACESIZE);
    int size = Cell(styles, row, kStyleSize).ToInteger();
    if (scaleToPixels) {
      HDC dc = GetDC(nullptr);
      int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
      if (dc) ReleaseDC(nullptr, dc);
      // Turns points into pixels: size 12 at 96 dpi gives 12 * 96 / 72 = 16. Without scaleToPixels
      // lfHeight receives the plain 12.
      size = (int)std::lround(size * (double)dpi / 72.0);
    }
    font->lfHeight = size;
    font->lfCharSet = (BYTE)Cell(styles, row, kStyleScript).ToInteger();
    // Passed on as a GDI weight, not as a flag like the three lines below: 0 is FW_DONTCARE, 700
    // is FW_BOLD.
    font->lfWeight = Cell(styles, row, kStyleBold).ToInteger();
    font->lfItalic = Cell(styles, row, kStyleItalic).ToInteger() != 0;
    font->lfUnderline = Cell(styles, row, kStyleUnderline).ToInteger() != 0;
    font->lfStrikeOut = Cell(styles, row, kStyleStrikeout).ToInteger() != 0;
  }
  if (fore) *fore = GetColorValue(Cell(styles, row, kStyleForecolor));
  if (back) *back = GetColorValue(Cell(styles, row, kStyleBackcolor));
  if (EditorStyleHasIndent(row)) {
    if (indentGuide) *indentGuide = Cell(styles, row, kStyleIndentGuide).ToInteger();
    if (autoIndent) *autoIndent = Cell(styles, row, kStyleAutoIndent).ToInteger();
  } else if (indentGuide) {
    *indentGuide = 0;
  }
}

void WqbSettings::ClearStartServer()
{
  delete startServer;
  startServer = nullptr;
  startedWithServer = 0;
  startService.Empty();
}

void WqbSettings::SetStartServer(SERVER_INFO* entry, const Qz_WString& service)
{
  // Frees the old entry and empties startService before the new values are taken, so neither
  // argument may be the object's own current one. The object owns entry from here on.
  ClearStartServer();
  startServer = entry;
  startService = service;
  startedWithServer = entry ? 1 : 0;
}

int WqbSettings::ReadStartServer(const wchar_t* commandLine)
{
  Qz_WString parts[6];
  int count = 0;
  SplitBlanks(commandLine, parts, 6, count);
  // The six parts are address, port, name, user, password and service. The name also serves as the
  // group name.
  if (count == 6) {
    SERVER_INFO* e = new (std::nothrow) SERVER_INFO;
    if (!e) return 0;
    e->name = parts[2];
    e->grpname = parts[2];
    e->ip = parts[0];
    e->port = parts[1];
    e->DBUser = parts[3];
    e->DBPass = parts[4];
    e->adaptor = L"TCP";
    e->remote = 1;
    e->number = 0;
    SetStartServer(e, parts[5]);
    return 1;
  }
  // The five parts are kind, name, user, password and service. Kind is matched against the entry's
  // remote flag, so "1 GRP * * SVC" looks for a remote entry GRP.
  if (count != 5) return 0;
  Qz_PtrList list;
  qz_ReadServerList(list);
  qz_ReadLocalList(list);
  qz_ReadAspJspList(list);
  int kind = parts[0].ToInteger();
  SERVER_INFO* found = nullptr;
  if (kind == 0 || kind == 1) found = FindEntry(list, parts[1], kind);
  if (found) {
    SERVER_INFO* e = CopyServerEntry(*found);
    if (e) {
      e->DBUser = parts[2];
      // "*" keeps the entry's stored (protected) password instead of one in clear.
      if (parts[3] != L"*") e->DBPass = parts[3];
      SetStartServer(e, parts[4]);
    }
  }
  FreeEntries(list);
  return startServer ? 1 : 0;
}

int WqbSettings::FindLastServiceGroup()
{
  struct Section {
    bool (*read)(Qz_PtrList&);
    const wchar_t* label;
  };
  const Section sections[] = {{qz_ReadServerList, L"Server"}, {qz_ReadLocalList, L"Local"},
                              {qz_ReadAspJspList, L"Asp/Jsp"}};
  SERVER_INFO* found = nullptr;
  const wchar_t* label = nullptr;
  // One list for each section, all alive until the end, because found points into one of them. The
  // search stops at the first hit, which leaves label at that entry's section.
  Qz_PtrList lists[3];
  for (int i = 0; i < 3 && !found; ++i) {
    sections[i].read(lists[i]);
    found = FindEntry(lists[i], lastServiceGroup, lastServiceGroupKind);
    label = sections[i].label;
  }
  if (found) {
    SERVER_INFO* e = CopyServerEntry(*found);
    Qz_PtrList envs;
    qz_ReadEnvironmentList(envs);
    for (int i = 0; e && i < envs.Count(); ++i) {
      EnvironmentEntry* env = (EnvironmentEntry*)envs.GetItem(i);
      // The environment named like the section supplies the adaptor module. When none matches, the
      // copy keeps the module path it came with.
      if (env->name.CompareNoCase(label) == 0) {
        EntryModulePath(*e) = CompleteModulePath(env->module);
        break;
      }
    }
    for (int i = 0; i < envs.Count(); ++i) delete (EnvironmentEntry*)envs.GetItem(i);
    // Leaves startedWithServer at 0, unlike SetStartServer, so a group opened again from the last
    // run can be told from one given on the command line.
    ClearStartServer();
    startServer = e;
  } else {
    Qz_WString line;
    line.Format(L"Faild open the [ %s ]", lastServiceGroup.GetString());
    PrintMessage(line);
  }
  for (Qz_PtrList& l : lists) FreeEntries(l);
  return startServer ? 1 : 0;
}
