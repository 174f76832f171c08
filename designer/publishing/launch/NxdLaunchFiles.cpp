/*
 * Turns one set of launch settings into the forms a Velquin program can start from: a dataset XML,
 * a registry script, a command line and a Windows shortcut. Two settings types do this:
 * NxdUpdaterLaunch has a fixed list of values, while NxdMakeShortcutLaunch walks the table
 * kOptions, whose flags say which output takes which row. Builders only fill a document or a
 * string; NxdWriteLaunchXml, NxdWriteRegScript and NxdCreateShortcut then touch the disk. A step
 * that fails returns FALSE with a message for the user. NxdCheckMakeShortcut does not run by
 * itself, so a caller wanting complete settings has to call it before building.
 */
#include "NxdLaunchFiles.h"

#include <NxdDebugControl.h>
#include <QzWholeFile.h>
#include <QzVqpConfiguration.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

namespace {

// Description and pattern alternate, split by bars. File rows carry these in the same field where
// choice rows carry a comma list, so the row's kind decides how to read it.
const wchar_t kFilterXml[] = L"xml Files (*.xml)|*.xml|All Files (*.*)|*.*|";
const wchar_t kFilterImage[] = L"JPEG (*.jpg)|*.jpg|GIF (*.gif)|*.gif|Bmp (*.bmp)|*.bmp|All Files (*.*)|*.*|";
const wchar_t kFilterRes[] = L"res Files (*.res)|*.res|All Files (*.*)|*.*|";

// Short names that keep the table readable. The first three each admit a row to one output; CE and
// NR only narrow the command line and have no effect on the XML or the registry script.
const int C = kLaunchOnCommandLine, M = kLaunchInMpl2, R = kLaunchInReg, CE = kLaunchCeOnly,
          NR = kLaunchNotForRuntime;

// The position of a row is its identity: the kLaunch... row constants and the values array use the
// same index, so Key must stay at 2 and Version at 6. Moving a row means changing the constants
// with it, and it also changes the order of the written options.
const NxdLaunchOption kOptions[kLaunchOptionCount] = {
    {L"DeviceType", L"Dataset", L"-D", kLaunchChoice, L"Win32U,SimU,Ce", C},
    {L"ReInstall", L"ReInstall", L"-R", kLaunchBool, L"false", C | M},
    {L"Key", L"Key", L"-K", kLaunchChoice, L"", C | M | R},
    {L"Launch", L"Launch", L"-L", kLaunchBool, L"true", C | M},
    {L"StartXML", L"StartXML", L"-X", kLaunchFile, kFilterXml, C | M | R},
    {L"UpdateURL", L"UpdateURL", L"-U", kLaunchFile, kFilterXml, C | M | R},
    {L"Version", L"Version", L"-V", kLaunchChoice, L"3.1,3.1L,3.11,3.2,3.3", C | M},
    {L"ComponentPath", L"ComponentPath", L"-C", kLaunchFolder, L"", C | M | R},
    {L"Left", L"Left", L"-Lf", kLaunchNumber, L"0", C | M | R},
    {L"Top", L"Top", L"-Tp", kLaunchNumber, L"0", C | M | R},
    {L"Width", L"Width", L"-Wd", kLaunchNumber, L"0", C | M | R},
    {L"Height", L"Height", L"-Ht", kLaunchNumber, L"0", C | M | R},
    {L"StartImage", L"StartImage", L"-G", kLaunchFile, kFilterImage, C | M | R},
    {L"ExecPath", L"ExecPath", L"-EP", kLaunchFolder, L"", C | M | R},
    {L"Scroll", L"Scroll", L"-SC", kLaunchBool, L"", C | M | R},
    {L"SiteKey", L"SiteKey", L"-SK", kLaunchText, L"", C | M},
    {L"UBKImage", L"UBKImage", L"-BI", kLaunchFile, kFilterImage, C | M | R},
    {L"NotLaunchForErr", L"NotLaunchForErr", L"-NLE", kLaunchBool, L"", C | M},
    {L"Resource", L"Resource", L"-RES", kLaunchFile, kFilterRes, C | M | R},
    {L"UResource", L"UResource", L"-URES", kLaunchFile, kFilterRes, C | M | R},
    {L"ExeName", L"ExeName", L"-E", kLaunchText, L"", C | M},
    {L"PreVersionCompare", L"PreVersionCompare", L"-P", kLaunchBool, L"", C | M},
    {L"ReqMemSize", L"ReqMemSize", L"-MS", kLaunchNumber, L"0", C | R | CE},
    {L"ErrMsg", L"ErrMsg", L"-MG", kLaunchText, L"", C | R | CE},
    {L"KillVelquin", L"KillVelquin", L"-KM", kLaunchBool, L"", C | CE},
    {L"ConfirmMsgBox", L"ConfirmMsgBox", L"-CM", kLaunchBool, L"", C | CE},
    {L"ReCheckAfterUpdate", L"ReCheckAfterUpdate", L"-RC", kLaunchBool, L"", C | CE},
    {L"GlobalVal", L"GlobalVal", L"-GV", kLaunchText, L"", C | NR | M | R},
    {L"OnlyOne", L"OnlyOne", L"-OO", kLaunchBool, L"", C | NR | M | R},
    {L"Retry", L"Retry", L"-Rt", kLaunchNumber, L"0", C | NR | M | R},
    {L"TimeOut", L"TimeOut", L"-TO", kLaunchNumber, L"0", C | NR | M | R},
    {L"UpdateKillVqp", L"UpdateKillVqp", L"-UKM", kLaunchChoice, L"Kill,NoKill,Comfirm", C | NR | M},
};

// An empty folder stays empty; adding a slash would turn "no folder" into the root of the current
// drive.
CString WithSlash(CString folder) {
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != L'\\') folder += L'\\';
  return folder;
}

// Rows of these kinds hold paths, which BuildArguments quotes in every case and not just when
// needed.
BOOL IsFileOrFolder(int row) {
  int kind = kOptions[row].kind;
  return kind == kLaunchFile || kind == kLaunchFolder;
}

Qz_DOMElement* AddValue(Qz_DOMElement* parent, LPCWSTR tag, LPCWSTR attr, LPCWSTR name, LPCWSTR value) {
  Qz_DOMElement* e = parent->AddChildElement(QZ_NODE_ELEMENT, tag);
  e->AddAttrStr(attr, name);
  e->SetText(value);
  return e;
}

// Drops whatever the document held, so one document can be reused. The returned element belongs to
// doc and is where the caller hangs its columns; it is of no use after doc is cleared or gone.
Qz_DOMElement* NewDataset(Qz_XmlDOM& doc, UINT codePage, LPCWSTR root, LPCWSTR dataset, LPCWSTR attr,
                          LPCWSTR id) {
  doc.Clear();
  doc.AddDeclaration(L"1.0");
  doc.SetCharSet(codePage);
  Qz_DOMElement* top = doc.GetRootList().AddElement(QZ_NODE_ELEMENT, root);
  Qz_DOMElement* set = top->AddChildElement(QZ_NODE_ELEMENT, dataset);
  set->AddAttrStr(attr, id);
  return set;
}

// One "name"="value" line; FALSE with the reason for a value with a line break.
BOOL AppendRegLine(CString& text, LPCWSTR name, LPCWSTR value, CString& error) {
  // Escaping comes before anything is appended, so a refused value adds no half line to the text.
  CString escaped;
  if (!NxdRegEscape(value, escaped)) {
    error.Format(L"The value of %s holds a line break; no registry script was written.", name);
    return FALSE;
  }
  CString line;
  line.Format(L"\"%s\"=\"%s\"\r\n", name, escaped.GetString());
  text += line;
  return TRUE;
}

// REGEDIT4 marks the ANSI format of registry scripts, which is why NxdWriteRegScript converts the
// text to the system's code page. The blank line after it and the bracketed key are part of that
// format.
CString RegHeader(LPCWSTR root, LPCWSTR key) {
  CString text;
  text.Format(L"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\%s\\Velquin320U\\%s]\r\n", root, key);
  return text;
}

// Brackets and line breaks are refused too, since they would end the "[...]" header line early. A
// null or empty key fails as well.
BOOL CheckKey(LPCWSTR key, CString& error) {
  // The key names a registry key: a backslash would make another one.
  if (!key || !*key || wcspbrk(key, L"\\[]\r\n")) {
    error.Format(L"The key \"%s\" cannot name a registry key; no registry script was written.", key ? key : L"");
    return FALSE;
  }
  return TRUE;
}

// Also takes an HRESULT, as NxdCreateShortcut passes one. The system allocates the text, so it is
// released with LocalFree, and its trailing line break is trimmed to fit inside a message. A code
// without a text gives, for example, "error 1234".
CString SystemError(DWORD code) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  CString out = text ? text : L"";
  if (text) LocalFree(text);
  out.TrimRight();
  if (out.IsEmpty()) out.Format(L"error %lu", code);
  return out;
}

}  // namespace

// The row is not range checked: it must lie between 0 and kLaunchOptionCount - 1.
const NxdLaunchOption& NxdLaunchOptionAt(int row) { return kOptions[row]; }

// Case is ignored, so "startxml" finds StartXML. The result is -1 for an unknown name and must be
// tested before it is used as a row.
int NxdFindLaunchOption(LPCWSTR name) {
  for (int i = 0; i < kLaunchOptionCount; ++i)
    if (_wcsicmp(kOptions[i].name, name) == 0) return i;
  return -1;
}

std::vector<CString> NxdLaunchChoices(int row) {
  std::vector<CString> out;
  if (kOptions[row].kind != kLaunchChoice) return out;
  CString list = kOptions[row].choices;
  int at = 0;
  // Tokenize moves the position past each comma: "Win32U,SimU,Ce" has 14 characters and the
  // position goes 0, 7, 12, 15, where the length test ends the loop. The empty list of Key never
  // enters it, so a choice row can yield no choices.
  while (at >= 0 && at < list.GetLength()) {
    CString item = list.Tokenize(L",", at);
    if (!item.IsEmpty()) out.push_back(item);
  }
  return out;
}

// Any target other than the simulator and the runtime gets the updater's program.
LPCWSTR NxdLaunchProgramName(int target) {
  switch (target) {
    case kTargetSimulator: return L"VqSimulator320U.exe";
    case kTargetRuntime: return L"Velquin320U.exe";
    default: return L"RuVuvoduv321.exe";
  }
}

// Gives the path with a closing backslash, or an empty string when the system names no folder. It
// does not check that the folder exists.
CString NxdRuntimeFolder() {
  wchar_t folder[MAX_PATH] = L"";
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)) || !*folder)
    return CString();
  return WithSlash(folder) + L"ORVANTEK\\Velquin320U\\";
}

CString NxdSystemFolder() {
  wchar_t folder[MAX_PATH] = L"";
  UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  // When the buffer is too small the call returns the size it needs, not 0, so both bounds are
  // tested.
  return n > 0 && n < MAX_PATH ? WithSlash(folder) : CString();
}

// Puts a backslash before each backslash and quote: C:\a becomes C:\\a. A null value counts as
// empty. After FALSE, out holds only the part before the line break and must not be used.
BOOL NxdRegEscape(LPCWSTR value, CString& out) {
  out.Empty();
  for (const wchar_t* p = value; p && *p; ++p) {
    if (*p == L'\r' || *p == L'\n') return FALSE;
    if (*p == L'\\' || *p == L'"') out += L'\\';
    out += *p;
  }
  return TRUE;
}

BOOL NxdWriteRegScript(LPCWSTR path, const CString& text, CString& error) {
  BOOL lost = FALSE;
  // The first call measures and the second converts. Without WC_NO_BEST_FIT_CHARS a character
  // missing from the code page could silently become a lookalike; with it, lost is set. The length
  // is passed explicitly, so no closing zero gets into the file.
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, text.GetLength(), nullptr, 0, nullptr, &lost);
  std::string bytes(n, '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, text.GetLength(), &bytes[0], n, nullptr, &lost);
  // Tested before the write, so a file already at this path is left alone when a value cannot be
  // held.
  if (lost) {
    error.Format(L"Fail to write file %s: a value has characters the system's code page cannot hold.", path);
    return FALSE;
  }
  Qz_Buffer buffer;
  buffer.Append(bytes.data(), (int)bytes.size());
  if (!QzWriteFileWhole(path, buffer, TRUE)) {
    error.Format(L"Fail to write file %s: %s", path, SystemError(GetLastError()).GetString());
    return FALSE;
  }
  return TRUE;
}

BOOL NxdWriteLaunchXml(LPCWSTR path, const Qz_XmlDOM& doc, UINT codePage, CString& error) {
  Qz_Buffer bytes;
  // An empty result counts as a failure too. This message carries no system reason because no file
  // has been touched yet.
  if (doc.SaveXML(bytes, 1, codePage) <= 0) {
    error.Format(L"Fail to write file %s", path);
    return FALSE;
  }
  if (!QzWriteFileWhole(path, bytes, TRUE)) {
    error.Format(L"Fail to write file %s: %s", path, SystemError(GetLastError()).GetString());
    return FALSE;
  }
  return TRUE;
}

BOOL NxdCreateShortcut(LPCWSTR target, LPCWSTR arguments, LPCWSTR folder, LPCWSTR name, LPCWSTR description,
                       CString& linkPath, CString& error) {
  CString targetText = target;
  // Keeps the closing backslash: C:\bin\a.exe gives C:\bin\. A target without a backslash gives -1
  // + 1 = 0 characters, an empty working folder.
  CString workFolder = targetText.Left(targetText.ReverseFind(L'\\') + 1);
  CString title = name && *name ? CString(name) : CString(PathFindFileNameW(target));
  // Without a name the link is called after the program, so Velquin320U.exe gives Velquin320U.lnk.
  // The extension is cut inside the string's own buffer, and ReleaseBuffer then measures the new
  // length.
  if (!name || !*name) PathRemoveExtensionW(title.GetBuffer()), title.ReleaseBuffer();
  linkPath = WithSlash(folder) + title + L".lnk";

  // This fails when the thread already runs COM in the other threading mode. The work still goes
  // on then, as COM is available.
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* link = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link));
  if (SUCCEEDED(hr)) {
    link->SetPath(target);
    link->SetArguments(arguments);
    link->SetDescription(description ? description : L"");
    link->SetWorkingDirectory(workFolder);
    IPersistFile* file = nullptr;
    hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(hr)) {
      // The path goes as it is (a name the ANSI code page cannot hold stays whole).
      hr = file->Save(linkPath, TRUE);
      file->Release();
    }
    link->Release();
  }
  // Balances only a CoInitializeEx that succeeded, which includes the answer that COM was already
  // initialised; one call too many would close COM under the caller.
  if (SUCCEEDED(init)) CoUninitialize();
  if (FAILED(hr)) {
    error.Format(L"Fail to write the shortcut %s: %s", linkPath.GetString(), SystemError(hr).GetString());
    return FALSE;
  }
  return TRUE;
}

// ----- the shortcut dialog -----

void NxdUpdaterLaunch::BuildMpl(Qz_XmlDOM& doc, UINT codePage) const {
  // The device is the dataset's ID, not a column. Each column is written even when its value is
  // empty, unlike in BuildReg.
  Qz_DOMElement* set = NewDataset(doc, codePage, L"ROOT", L"DATASET", L"ID", device);
  CString w, h;
  w.Format(L"%d", width);
  h.Format(L"%d", height);
  AddValue(set, L"COLUMN", L"ID", L"KEY", key);
  AddValue(set, L"COLUMN", L"ID", L"UPDATEURL", updateUrl);
  AddValue(set, L"COLUMN", L"ID", L"STARTXML", startXml);
  AddValue(set, L"COLUMN", L"ID", L"RESOURCE", L"");
  // An unset position is written as -1 here, whereas the registry script and the command line
  // leave it out.
  AddValue(set, L"COLUMN", L"ID", L"LEFT", left.IsEmpty() ? CString(L"-1") : left);
  AddValue(set, L"COLUMN", L"ID", L"TOP", top.IsEmpty() ? CString(L"-1") : top);
  AddValue(set, L"COLUMN", L"ID", L"WIDTH", w);
  AddValue(set, L"COLUMN", L"ID", L"HEIGHT", h);
  AddValue(set, L"COLUMN", L"ID", L"LAUNCH", launch ? L"TRUE" : L"FALSE");
  AddValue(set, L"COLUMN", L"ID", L"REINSTALL", reinstall ? L"TRUE" : L"FALSE");
  AddValue(set, L"COLUMN", L"ID", L"VERSION", L"3.1");
}

// The key is checked before text is replaced, so a bad key leaves text as it was. A later failure
// leaves it with the header and some lines, so it is to be used only after TRUE.
BOOL NxdUpdaterLaunch::BuildReg(CString& text, CString& error) const {
  if (!CheckKey(key, error)) return FALSE;
  text = RegHeader(L"Software\\Orvantek", key);
  CString w, h;
  w.Format(L"%d", width);
  h.Format(L"%d", height);
  struct Line { LPCWSTR name; CString value; BOOL always; };
  const Line lines[] = {
      {L"STARTXML", startXml, TRUE}, {L"DEVICE", device, TRUE}, {L"WIDTH", w, TRUE}, {L"HEIGHT", h, TRUE},
      {L"LAUNCH", launch ? L"TRUE" : L"FALSE", TRUE}, {L"REINSTALL", reinstall ? L"TRUE" : L"FALSE", TRUE},
      {L"VERSION", L"3.1", TRUE}, {L"UPDATEURL", updateUrl, FALSE}, {L"LEFT", left, FALSE}, {L"TOP", top, FALSE}};
  for (const Line& l : lines) {
    if (!l.always && l.value.IsEmpty()) continue;
    // "(NULL)" in any case asks for an empty value. It matters for the optional lines: an empty
    // left writes no line, while "(NULL)" passes the test above and writes "LEFT"="".
    CString value = l.value.CompareNoCase(L"(NULL)") == 0 ? CString() : l.value;
    if (!AppendRegLine(text, l.name, value, error)) return FALSE;
  }
  return TRUE;
}

// The first six options are always present, with the version fixed at 3.1; address and position
// follow only when set. Only the start XML is quoted unconditionally.
CString NxdUpdaterLaunch::BuildArguments() const {
  CString line;
  line.Format(L"-D %s -R %s -K %s -L %s -X %s -V 3.1", NxdQuoteArgumentIfNeeded(device).GetString(),
              reinstall ? L"TRUE" : L"FALSE", NxdQuoteArgumentIfNeeded(key).GetString(), launch ? L"TRUE" : L"FALSE",
              NxdQuoteArgument(startXml).GetString());
  if (!updateUrl.IsEmpty()) line += L" -U " + NxdQuoteArgumentIfNeeded(updateUrl);
  if (!left.IsEmpty()) line += L" -Lf " + NxdQuoteArgumentIfNeeded(left);
  if (!top.IsEmpty()) line += L" -Tp " + NxdQuoteArgumentIfNeeded(top);
  return line;
}

// ----- the Make Shortcut dialog -----

int NxdMakeShortcutLaunch::Target() const {
  // A simulator device type wins over runtimeTarget, which only chooses between runtime and
  // updater.
  if (deviceType.CompareNoCase(L"Sim") == 0 || deviceType.CompareNoCase(L"SimU") == 0) return kTargetSimulator;
  return runtimeTarget ? kTargetRuntime : kTargetUpdater;
}

// Expands a placeholder only at the start of a value, and gives the value back unchanged when
// there is no locator, no closing percent sign or no folder for it.
CString NxdMakeShortcutLaunch::Resolve(const CString& value) const {
  if (!locator || value.IsEmpty() || value[0] != L'%') return value;
  int end = value.Find(L'%', 1);
  if (end < 0) return value;
  // The placeholder includes both percent signs: in "%App%\a.xml" the second one is at 4, so the
  // first 5 characters are looked up. Replace then changes any later repeat of it as well.
  CString placeholder = value.Left(end + 1);
  std::wstring folder;
  if (locator->ResolvePath(std::wstring(placeholder), folder) == 0 || folder.empty()) return value;
  CString out = value;
  out.Replace(placeholder, folder.c_str());
  return out;
}

void NxdMakeShortcutLaunch::BuildMpl2(Qz_XmlDOM& doc, UINT codePage) const {
  // The device type names the dataset, and its row lacks the kLaunchInMpl2 flag, so it does not
  // come again as a column. Placeholders are written unresolved.
  Qz_DOMElement* set = NewDataset(doc, codePage, L"Root", L"Dataset", L"Id", values[kLaunchDeviceType]);
  for (int i = 0; i < kLaunchOptionCount; ++i)
    if ((kOptions[i].flags & kLaunchInMpl2) && !values[i].IsEmpty())
      AddValue(set, L"Column", L"Id", kOptions[i].label, values[i]);
}

BOOL NxdMakeShortcutLaunch::BuildReg(CString& text, CString& error) const {
  if (!CheckKey(shortcutName, error)) return FALSE;
  text = RegHeader(L"Software\\AppDataLow\\Software\\Orvantek", shortcutName);
  for (int i = 0; i < kLaunchOptionCount; ++i) {
    // The Key row carries the registry flag but is skipped: the script's key is named by
    // shortcutName instead. Rows for Ce alone, such as ReqMemSize, are written whatever the device
    // is.
    if (!(kOptions[i].flags & kLaunchInReg) || values[i].IsEmpty() || i == kLaunchKey) continue;
    if (!AppendRegLine(text, kOptions[i].label, Resolve(values[i]), error)) return FALSE;
  }
  return TRUE;
}

CString NxdMakeShortcutLaunch::BuildArguments(int target) const {
  // Only deviceType decides whether the Ce rows go; the text after -D comes from the row's own
  // value.
  const BOOL ce = deviceType.CompareNoCase(L"Ce") == 0;
  CString line;
  for (int i = 0; i < kLaunchOptionCount; ++i) {
    const NxdLaunchOption& o = kOptions[i];
    if (!(o.flags & kLaunchOnCommandLine) || values[i].IsEmpty()) continue;
    if ((o.flags & kLaunchCeOnly) && !ce) continue;
    if ((o.flags & kLaunchNotForRuntime) && target == kTargetRuntime) continue;
    // Placeholders are resolved only for the runtime; other targets receive them as entered.
    CString value = target == kTargetRuntime ? Resolve(values[i]) : values[i];
    value = IsFileOrFolder(i) ? NxdQuoteArgument(value) : NxdQuoteArgumentIfNeeded(value);
    // Each option ends with a space, so the finished line has one at its end, and it is empty when
    // no row qualifies.
    line += CString(o.option) + L" " + value + L" ";
  }
  return line;
}

// Stops at the first problem. On FALSE, field is the row to correct, or -1 for the path and -2
// when no output was chosen; on TRUE neither message nor field is set.
BOOL NxdCheckMakeShortcut(const NxdMakeShortcutLaunch& launch, const NxdMakeShortcutChoice& choice, CString& message,
                          int& field) {
  struct Required { int row; LPCWSTR message; };
  if (choice.path.IsEmpty()) {
    message = L"Path is null! Enter Path Please";
    field = -1;
    return FALSE;
  }
  const Required first[] = {{kLaunchStartXml, L"Startxml is null! Enter Startxml Please"},
                            {kLaunchHeight, L"Height is null! Enter Height Please"},
                            {kLaunchWidth, L"Width is null! Enter Width Please"},
                            {kLaunchDeviceType, L"DeviceType is null! Enter DeviceType Please"}};
  for (const Required& r : first) {
    // The device type may come from either place, so it is missing only when both are empty.
    BOOL empty = r.row == kLaunchDeviceType ? launch.deviceType.IsEmpty() && launch.values[r.row].IsEmpty()
                                            : launch.values[r.row].IsEmpty();
    if (empty) {
      message = r.message;
      field = r.row;
      return FALSE;
    }
  }
  CString device = launch.deviceType.IsEmpty() ? launch.values[kLaunchDeviceType] : launch.deviceType;
  BOOL simulator = device.CompareNoCase(L"Sim") == 0 || device.CompareNoCase(L"SimU") == 0;
  // True only for a shortcut that starts the updater, the one case that also needs ReInstall and
  // Version.
  BOOL updater = choice.shortcut && !launch.runtimeTarget && !simulator;
  // The rows in table order: ReInstall (0.. 1), Key (2), Launch (3), Version (6).
  const int rows[] = {kLaunchReInstall, kLaunchKey, kLaunchLaunch, kLaunchVersion};
  for (int row : rows) {
    // Key and Launch are needed for every output, even when only a file is made.
    BOOL needed = row == kLaunchKey || row == kLaunchLaunch || updater;
    if (needed && launch.values[row].IsEmpty()) {
      message.Format(L"%s is null! Enter %s Please", kOptions[row].name, kOptions[row].name);
      field = row;
      return FALSE;
    }
  }
  if (!choice.shortcut && !choice.mpl && !choice.reg) {
    message = L"Choose one or more target object.";
    field = -2;
    return FALSE;
  }
  return TRUE;
}
