/*
 * Builds, writes and reads component update lists, and draws the values for their rows from module
 * files, cabinets, controls and installer packages. Build turns the header and the rows into the
 * dataset document and Write hands that document on to be saved; Read goes the other way and fills
 * header and rows from a file. A system version travels as text with "System::" before it: Build
 * puts the prefix on, Read takes it off and sets the flag. The other functions need no list
 * object; they answer from the file given or from the fixed tables below.
 */
#include "NxdComponentList.h"

#include <NxdLaunchFiles.h>
#include <NxdShellUtil.h>
#include <qz/QzConfig.h>
#include <qz/QzDataset.h>
#include <qz/QzFile.h>
#include <qz/QzPlatformUtil.h>
#include <qz/QzRuntimeIds.h>
#include <qz/QzXml.h>

#include <msi.h>
#include <msiquery.h>

#include "NxdUpdateConfig.h"

namespace {

struct ModuleType {
  LPCWSTR type, module;
};
// Searched from the top by module name, so the first entry wins where a module stands twice:
// "QzSplit" gives "Split".
const ModuleType kModules[] = {{L"Grid", L"QzGrid"},
                               {L"Calendar", L"QzCalendarEx"},
                               {L"Sign", L"QzSign"},
                               {L"Split", L"QzSplit"},
                               {L"SplitJoin", L"QzSplit"},
                               {L"Treeview", L"QzTreeView"},
                               {L"QzColorDialog", L"QzColorDialog"},
                               {L"QzMultiLineTab", L"QzMultiLineTab"},
                               {L"QzFtpEx", L"QzFtpEx"}};

// The platform's own class ids: the updater control the update page hosts is
// the installer control; the runtime's X control. The MX control has no
// class id of its own in this platform yet; it keeps one of its own here.
const wchar_t kUpdaterClassId[] = L"" QZ_CLSID_TEXT_INSTALLER;
// Compared with the start of a cabinet's title only, so a name with more text after the prefix
// matches too.
const struct { LPCWSTR prefix, clsid; } kCabinetPrefixes[] = {{L"Velquin_Updater320", kUpdaterClassId},
                                                              {L"DiVirized320", kUpdaterClassId}};
// Compared with the whole title, unlike the prefixes above: "VelquinX320U.ocx" matches, a longer
// title does not.
const struct { LPCWSTR title, clsid; } kControls[] = {{L"VelquinX320U", L"" QZ_CLSID_TEXT_VELQUIN_X},
                                                      {L"VelquinMX320U", L"{8E4A6F13-7C3D-4B5A-A1E9-2D6C0F4B7A31}"}};

CString FileTitle(LPCWSTR path) {
  CString name = path;
  // Without a backslash ReverseFind gives -1, so Mid(0) keeps the whole name.
  name = name.Mid(name.ReverseFind(L'\\') + 1);
  int dot = name.ReverseFind(L'.');
  // A dot in first place starts no extension: ".cab" stays whole, while "QzSign.cab" gives
  // "QzSign".
  return dot > 0 ? name.Left(dot) : name;
}

// A record child, left out when the value is empty.
void AddField(Qz_DOMElement* record, LPCWSTR tag, const CString& value) {
  if (!value.IsEmpty()) NxdAddTextElement(record, tag, value);
}

// An empty version stays empty even when marked, so that AddField drops the field instead of
// writing a bare "System::".
CString WithSystem(const CString& version, BOOL system) {
  return system && !version.IsEmpty() ? L"System::" + version : version;
}

}  // namespace

const std::vector<CString>& NxdComponentActions() {
  // Made once, at the first call, and unchanged after that, so callers may keep the reference.
  static const std::vector<CString> actions = {L"DOWN",   L"DOWNREG",   L"DOWNRUN", L"DOWNLAUNCH", L"CECAB",
                                               L"DELETE", L"DELETEREG", L"MSI",     L"MSI_"};
  return actions;
}

CString NxdModuleBaseName(LPCWSTR fileName) {
  CString name = fileName, lower = fileName;
  lower.MakeLower();
  // The longer endings must come first: with "u.dll" ahead of them "QzGrid320U.dll" would be cut
  // to "QzGrid320", which kModules does not have.
  for (LPCWSTR ending : {L"330u.dll", L"320u.dll", L"u.dll", L".dll"}) {
    // Starting at the second character keeps the base name from being empty. The position found in
    // the lowered copy is used on the name as given, whose case is kept.
    int at = lower.GetLength() > 1 ? lower.Find(ending, 1) : -1;
    if (at > 0) return name.Left(at);
  }
  return name;
}

CString NxdModuleComponentType(LPCWSTR baseName) {
  for (const ModuleType& m : kModules)
    if (_wcsicmp(m.module, baseName) == 0) return m.type;
  return CString();
}

CString NxdFileVersionText(LPCWSTR path) { return GetWinFileVersion(path).GetString(); }

std::vector<CString> NxdCabinetClassIds(LPCWSTR cabinetPath) {
  std::vector<CString> ids;
  Qz_Config settings = ReadCabInfFile(cabinetPath);
  for (int i = 0; i < settings.GetSectionCount(); ++i) {
    CString id = settings.GetValue(i, L"clsid").GetString();
    if (!id.IsEmpty()) ids.push_back(id);
  }
  // The name of the cabinet counts only when its setup information gives no class id at all.
  if (!ids.empty()) return ids;
  const CString title = FileTitle(cabinetPath);
  for (const auto& p : kCabinetPrefixes)
    if (_wcsnicmp(title, p.prefix, wcslen(p.prefix)) == 0) ids.push_back(p.clsid);
  return ids;
}

std::vector<CString> NxdControlClassIds(LPCWSTR controlPath) {
  std::vector<CString> ids;
  const CString title = FileTitle(controlPath);
  for (const auto& c : kControls)
    if (title.CompareNoCase(c.title) == 0) ids.push_back(c.clsid);
  return ids;
}

CString NxdCabinetVersionFor(LPCWSTR cabinetPath, LPCWSTR clsid) {
  Qz_Config settings = ReadCabInfFile(cabinetPath);
  // The first section with this class id decides, even when its "FileVersion" is empty.
  for (int i = 0; i < settings.GetSectionCount(); ++i)
    if (_wcsicmp(settings.GetValue(i, L"clsid").GetString(), clsid) == 0)
      return settings.GetValue(i, L"FileVersion").GetString();
  return CString();
}

namespace {

// A property of an open package, the buffer grown when the answer is longer.
CString PackageProperty(MSIHANDLE package, LPCWSTR name) {
  std::vector<wchar_t> buffer(40);
  DWORD size = (DWORD)buffer.size();
  UINT r = MsiGetPropertyW(package, name, buffer.data(), &size);
  // The size then holds the length without the closing null, so an answer of 60 characters needs a
  // buffer of 61.
  if (r == ERROR_MORE_DATA) {
    buffer.resize(size + 1);
    size = (DWORD)buffer.size();
    r = MsiGetPropertyW(package, name, buffer.data(), &size);
  }
  return r == ERROR_SUCCESS ? CString(buffer.data()) : CString();
}

}  // namespace

BOOL NxdReadPackageInfo(LPCWSTR path, CString& version, CString& productCode) {
  version.Empty();
  productCode.Empty();
  MSIHANDLE package = 0;
  // No user interface: the package is only read.
  INSTALLUILEVEL before = MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
  UINT r = MsiOpenPackageExW(path, MSIOPENPACKAGEFLAGS_IGNOREMACHINESTATE, &package);
  // The level belongs to the whole process; it is set back before the result is tested so that a
  // failed open restores it too.
  MsiSetInternalUI(before, nullptr);
  if (r != ERROR_SUCCESS) return FALSE;
  version = PackageProperty(package, L"ProductVersion");
  productCode = PackageProperty(package, L"ProductCode");
  MsiCloseHandle(package);
  // TRUE says only that the package opened; a property that could not be read is left empty.
  return TRUE;
}

void NxdComponentList::Build(Qz_XmlDOM& doc, UINT cp) const {
  Qz_DOMElement* root = NxdBeginDatasetXml(doc, cp);
  Qz_DOMElement* params = root->AddChildElement(QZ_NODE_ELEMENT, L"params");
  NxdAddStringParam(params, L"Id", L"DEVICE", header.device);
  NxdAddStringParam(params, L"Id", L"SOURCE", header.source);
  NxdAddStringParam(params, L"Id", L"TARGET", header.target);
  NxdAddStringParam(params, L"Id", L"FILENAME", header.fileName);
  // Unlike a row's version, the header's gets the prefix even when the version is empty.
  NxdAddStringParam(params, L"Id", L"VERSION", header.system ? L"System::" + header.version : header.version);
  NxdAddStringParam(params, L"Id", L"ACTION", header.action);
  NxdAddStringParam(params, L"Id", L"STATUS", L"0");
  Qz_DOMElement* dataset = root->AddChildElement(QZ_NODE_ELEMENT, L"dataset");
  dataset->AddAttrStr(L"Id", L"win32");
  // All ten columns are described for both kinds of list, although a record leaves out its empty
  // fields and a basic one has at most five.
  const struct { LPCWSTR id, size; } columns[] = {
      {L"DEVICE", L"255"},  {L"ACTION", L"255"},  {L"SOURCE", L"255"},     {L"TARGET", L"255"},
      {L"FILENAME", L"255"}, {L"VERSION", L"255"}, {L"ARGUMENT", L"255"},   {L"STATUS", L"2"},
      {L"OLDVERSION", L"255"}, {L"PATCHFILENAME", L"255"}};
  for (const auto& c : columns) NxdAddColumnInfo(dataset, c.id, c.size);
  for (const NxdComponentUpdateRow& r : rows) {
    // The tick counts in basic lists only; an extended list writes each of its rows.
    if (basic && !r.written) continue;
    Qz_DOMElement* record = dataset->AddChildElement(QZ_NODE_ELEMENT, L"record");
    if (basic) {
      CString version = r.version;
      // "3, 2, 0, 1" is written as "3,2,0,1" in a basic list; an extended list keeps the spaces.
      version.Remove(L' ');
      AddField(record, L"FILENAME", r.fileName);
      AddField(record, L"VERSION", WithSystem(version, r.system));
      AddField(record, L"SOURCE", r.source);
      AddField(record, L"TARGET", r.target);
      AddField(record, L"ACTION", r.action);
    } else {
      AddField(record, L"DEVICE", r.device);
      AddField(record, L"ACTION", r.action);
      AddField(record, L"TARGET", r.target);
      AddField(record, L"FILENAME", r.fileName);
      AddField(record, L"VERSION", WithSystem(r.version, r.system));
      AddField(record, L"SOURCE", r.source);
      AddField(record, L"ARGUMENT", r.argument);
      AddField(record, L"OLDVERSION", WithSystem(r.oldVersion, r.oldSystem));
      AddField(record, L"PATCHFILENAME", r.patchFileName);
    }
  }
}

BOOL NxdComponentList::Write(LPCWSTR path, UINT cp, CString& error) const {
  Qz_XmlDOM doc(cp);
  Build(doc, cp);
  return NxdWriteLaunchXml(path, doc, cp, error);
}

BOOL NxdComponentList::Read(LPCWSTR path, CString& error) {
  Qz_VariableList vars;
  Qz_DatasetList sets;
  if (!NxdReadDatasetXml(path, L"a component update list", vars, sets, error)) return FALSE;
  auto param = [&](LPCWSTR id, CString& out) {
    // A parameter the file lacks leaves the member as it was, for instance "Win32" as the device
    // of a new list.
    if (vars.FindId(id) >= 0) out = vars.GetSafeItem(id).GetStr().GetString();
  };
  param(L"DEVICE", header.device);
  param(L"SOURCE", header.source);
  param(L"TARGET", header.target);
  param(L"FILENAME", header.fileName);
  param(L"ACTION", header.action);
  param(L"VERSION", header.version);
  header.system = NxdStripSystemPrefix(header.version);
  // Only the first dataset is read, whatever its id; a file without one still succeeds with the
  // header alone.
  if (const Qz_Dataset* ds = sets.GetCount() > 0 ? sets.GetItem(0) : nullptr) {
    for (int row = 0; row < ds->GetRowCount(); ++row) {
      NxdComponentUpdateRow r;
      r.device = NxdDatasetCell(*ds, row, L"DEVICE");
      r.action = NxdDatasetCell(*ds, row, L"ACTION");
      r.target = NxdDatasetCell(*ds, row, L"TARGET");
      r.fileName = NxdDatasetCell(*ds, row, L"FILENAME");
      r.version = NxdDatasetCell(*ds, row, L"VERSION");
      r.system = NxdStripSystemPrefix(r.version);
      r.oldVersion = NxdDatasetCell(*ds, row, L"OLDVERSION");
      r.oldSystem = NxdStripSystemPrefix(r.oldVersion);
      r.source = NxdDatasetCell(*ds, row, L"SOURCE");
      r.argument = NxdDatasetCell(*ds, row, L"ARGUMENT");
      r.patchFileName = NxdDatasetCell(*ds, row, L"PATCHFILENAME");
      // Rows are added after those already there, so a caller who wants just the file's rows
      // starts with a new list.
      rows.push_back(r);
    }
  }
  return TRUE;
}
