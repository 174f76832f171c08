// The plug-in's runtime locator.
#include "VqpConfiguration.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <cwctype>

namespace {

// Chooses one runtime from a fixed product table by platform kind and version, then works out its
// folders from the user's registry, the machine's folders and built-in defaults. The constructor
// fills the rows and reads no registry settings; each setter picks the row, reads that row's
// settings and then the application's, which build on them. The folder getters prefer the
// application's value to the row's and expand a leading placeholder. Expansion is mutually
// recursive: ResolvePath asks FolderOf, which may call the getters again. All of it works on the
// current row, so set kind and version before asking for folders.
struct ProductRow {
  const wchar_t *kind, *version, *product, *program, *install, *registry;
};

// The initialiser must supply exactly kRowCount rows: a missing one would leave null pointers,
// which the constructor assigns to strings. The order matters too, since the constructor starts at
// row 2 by index.
const ProductRow kProducts[Qz_VqpConfiguration::kRowCount] = {
    {L"CE", L"3.0", L"Velquin3", L"Velquin3.exe", L"%INSTALL%", L"Velquin3"},
    {L"CE", L"3.1", L"Velquin310", L"Velquin310.exe", L"%INSTALL%", L"Velquin310"},
    {L"CE", L"3.2", L"Velquin320", L"Velquin320.exe", L"%INSTALL%", L"Velquin320"},
    {L"WIN32", L"3.0", L"Velquin3", L"Velquin3.exe", L"%SYSTEM%", L"Velquin3"},
    {L"WIN32U", L"3.0", L"Velquin3U", L"Velquin3U.exe", L"%SYSTEM%", L"Velquin3U"},
    {L"SIM", L"3.0", L"Velquin3", L"VqSimulator3.exe", L"%INSTALL%", L"Velquin3"},
    {L"SIMU", L"3.0", L"Velquin3U", L"VqSimulator3U.exe", L"%INSTALL%", L"Velquin3U"},
    {L"WIN32", L"3.1", L"Velquin310", L"Velquin310.exe", L"%WINDOW%", L"Velquin310"},
    {L"WIN32U", L"3.1", L"Velquin310U", L"Velquin310U.exe", L"%WINDOW%", L"Velquin310U"},
    {L"SIM", L"3.1", L"Velquin310", L"VqSimulator310.exe", L"%WINDOW%", L"Velquin310"},
    {L"SIMU", L"3.1", L"Velquin310U", L"VqSimulator310U.exe", L"%WINDOW%", L"Velquin310U"},
    {L"WIN32", L"3.1L", L"Velquin310L", L"Velquin310L.exe", L"%WINDOW%", L"Velquin310L"},
    {L"WIN32U", L"3.1L", L"Velquin310LU", L"Velquin310LU.exe", L"%WINDOW%", L"Velquin310LU"},
    {L"SIM", L"3.1L", L"Velquin310L", L"VqSimulator310L.exe", L"%WINDOW%", L"Velquin310L"},
    {L"SIMU", L"3.1L", L"Velquin310LU", L"VqSimulator310LU.exe", L"%WINDOW%", L"Velquin310LU"},
    {L"WIN32", L"3.1P", L"Velquin310p", L"Velquin310p.exe", L"%WINDOW%", L"Velquin310P"},
    {L"WIN32U", L"3.1P", L"Velquin310pU", L"Velquin310pU.exe", L"%WINDOW%", L"Velquin310PU"},
    {L"WIN32", L"3.11", L"Velquin311", L"Velquin311.exe", L"%WINDOW%", L"Velquin311"},
    {L"WIN32U", L"3.11", L"Velquin311U", L"Velquin311U.exe", L"%WINDOW%", L"Velquin311U"},
    {L"SIM", L"3.11", L"Velquin311", L"VqSimulator311.exe", L"%WINDOW%", L"Velquin311"},
    {L"SIMU", L"3.11", L"Velquin311U", L"VqSimulator311U.exe", L"%WINDOW%", L"Velquin311U"},
    {L"WIN32", L"3.2", L"Velquin320", L"Velquin320.exe", L"%INSTALL%", L"Velquin320"},
    {L"WIN32U", L"3.2", L"Velquin320U", L"Velquin320U.exe", L"%INSTALL%", L"Velquin320U"},
    {L"SIM", L"3.2", L"Velquin320", L"VqSimulator320.exe", L"%INSTALL%", L"Velquin320"},
    {L"SIMU", L"3.2", L"Velquin320U", L"VqSimulator320U.exe", L"%INSTALL%", L"Velquin320U"},
    {L"CE", L"", L"Velquin", L"Velquin.exe", L"%INSTALL%", L"Velquin"},
    {L"WIN32", L"", L"Velquin", L"Velquin.exe", L"%INSTALL%", L"Velquin"},
};

const wchar_t* const kKinds[] = {L"CE", L"WIN32", L"SIM", L"WIN32U", L"SIMU"};
const wchar_t* const kVersions[] = {L"3.0", L"3.1", L"3.1P", L"3.1L", L"3.11", L"3.2"};
using qzpath::kComponentLength;
using qzpath::KnownFolder;
using qzpath::ShellFolder;
using qzpath::Slashed;
using qzpath::Upper;

// Ignores case, so a kind given as "win32" is accepted and m_kind keeps the caller's spelling.
bool Same(const std::wstring& a, const wchar_t* b) { return _wcsicmp(a.c_str(), b) == 0; }

template <size_t N>
bool OneOf(const std::wstring& s, const wchar_t* const (&list)[N]) {
  for (const wchar_t* item : list)
    if (Same(s, item)) return true;
  return false;
}

// A text value of HKEY_CURRENT_USER\key, empty when it is missing; false
// when the key cannot be opened.
bool ReadText(const std::wstring& key, const wchar_t* name, std::wstring& out) {
  HKEY k;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  out.clear();
  DWORD type = 0, size = 0;
  // Only text types are accepted. A REG_EXPAND_SZ value comes back with its environment variables
  // unexpanded.
  if (RegQueryValueExW(k, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size) {
    // The size is in bytes, and stored text need not end in a null. The extra zero character
    // guarantees an end: 10 bytes give a buffer of 6 characters. Assigning through c_str then cuts
    // the text at its first null.
    std::wstring buf(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(&buf[0]), &size) == ERROR_SUCCESS)
      out = buf.c_str();
  }
  RegCloseKey(k);
  return true;
}

bool IsNewerWindows() {
  OSVERSIONINFOW v = {};
  v.dwOSVersionInfoSize = sizeof(v);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // If the version can't be read, the system counts as newer. Major version 6 is Windows Vista,
  // where profiles moved to C:\Users.
  if (!GetVersionExW(&v)) return true;
#pragma GCC diagnostic pop
  return v.dwMajorVersion >= 6;
}

}  // namespace

Qz_VqpConfiguration::Qz_VqpConfiguration(bool scan)
    : m_kind(L"WIN32"), m_version(L"3.0"), m_appKey(L"Demo"), m_row(2), m_device(0), m_simulator(0), m_depth(0) {
  for (int i = 0; i < kRowCount; ++i) {
    const ProductRow& p = kProducts[i];
    Qz_ProductRow& r = m_rows[i];
    r.kind = p.kind;
    r.version = p.version;
    r.productName = p.product;
    r.programFile = p.program;
    r.installFolder = p.install;
    r.registryName = p.registry;
    r.componentFolder = L"%INSTALL%Component\\";
    r.cacheFolder = L"%INSTALL%Cache\\";
  }
  wchar_t user[257] = {};
  DWORD n = 257;
  // The count includes the terminating null. On failure the user name stays empty.
  if (GetUserNameW(user, &n)) m_user = user;
  // The templates of the Windows generation; the NT family of these
  // machines is always the newer one or the one before it.
  m_folders.root = L"C:\\";
  m_folders.windows = L"C:\\Windows\\";
  m_folders.system = L"C:\\Windows\\System32\\";
  m_folders.programFiles = L"C:\\Program Files\\";
  if (IsNewerWindows()) {
    // "%User%" stays literally in these templates. It is seen only when scan is false or the shell
    // lookup in ResolveMachineFolders gives nothing.
    m_folders.roamingData = L"C:\\Users\\%User%\\AppData\\Roaming\\";
    m_folders.localData = L"C:\\Users\\%User%\\AppData\\Local\\";
    m_folders.lowData = L"C:\\Users\\%User%\\AppData\\LocalLow\\";
  } else {
    m_folders.roamingData = L"C:\\Documents and Settings\\%User%\\Application Data\\";
    m_folders.localData = L"C:\\Documents and Settings\\%User%\\Local Settings\\Application Data\\";
    m_folders.lowData = L"C:\\Documents and Settings\\%User%\\LocalLow\\";
  }
  if (scan) ResolveMachineFolders();
}

// The folders up to lowData keep their earlier value when a lookup fails, while the last four are
// simply overwritten and may become empty.
void Qz_VqpConfiguration::ResolveMachineFolders() {
  Qz_MachineFolders& f = m_folders;
  wchar_t path[MAX_PATH] = {};
  if (GetWindowsDirectoryW(path, MAX_PATH)) f.windows = Slashed(path);
  // Takes the drive from the Windows folder: "D:\Windows\" gives "D:\".
  f.root = f.windows.substr(0, 2) + L"\\";
  // This module's own system folder: a 64-bit module's is never the
  // 32-bit one.
  if (GetSystemDirectoryW(path, MAX_PATH)) f.system = Slashed(path);
  std::wstring s = ShellFolder(CSIDL_PROGRAM_FILES);
  if (!s.empty()) f.programFiles = s;
  s = ShellFolder(CSIDL_APPDATA);
  if (!s.empty()) f.roamingData = s;
  s = ShellFolder(CSIDL_LOCAL_APPDATA);
  if (!s.empty()) f.localData = s;
  s = KnownFolder(FOLDERID_LocalAppDataLow);
  if (!s.empty()) f.lowData = s;
  f.desktop = ShellFolder(CSIDL_DESKTOPDIRECTORY);
  f.startMenu = ShellFolder(CSIDL_STARTMENU);
  f.programs = ShellFolder(CSIDL_PROGRAMS);
  f.personal = ShellFolder(CSIDL_PERSONAL);
}

// Not every accepted pair has a row, for example "CE" with "3.11". In that case the previous row
// and device stay current, although m_kind and m_version already hold the new values.
void Qz_VqpConfiguration::FindRow() {
  for (int i = 0; i < kRowCount; ++i)
    if (Same(m_rows[i].kind, m_kind.c_str()) && Same(m_rows[i].version, m_version.c_str())) {
      m_row = i;
      m_device = m_rows[i].device;
      return;
    }
}

// An unknown kind falls back to "WIN32". The order of steps counts: m_simulator and the row must
// be set before ReadAppSettings, which uses both, and the row's settings come first because the
// application's component path may be built on them.
void Qz_VqpConfiguration::SetPlatformKind(const std::wstring& kind) {
  m_kind = OneOf(kind, kKinds) ? kind : L"WIN32";
  m_simulator = Same(m_kind, L"SIM") || Same(m_kind, L"SIMU");
  FindRow();
  ResolveMachineFolders();
  ReadRowSettings(m_rows[m_row]);
  ReadAppSettings();
}

void Qz_VqpConfiguration::SetVersion(const std::wstring& version) {
  m_version = OneOf(version, kVersions) ? version : L"3.0";
  FindRow();
  ReadRowSettings(m_rows[m_row]);
  ReadAppSettings();
}

// A 3.2 row with device 0 keeps its settings under AppDataLow, the registry branch that
// low-integrity processes may write to. Other rows use plain Software.
std::wstring Qz_VqpConfiguration::BaseKey(const Qz_ProductRow& row) const {
  std::wstring base = Same(row.version, L"3.2") && !row.device ? L"Software\\AppDataLow\\SoftWare\\" : L"Software\\";
  return base + L"Orvantek\\" + row.registryName;
}

void Qz_VqpConfiguration::ReadRowSettings(Qz_ProductRow& row) {
  // Set before any reading, because RowInstallFolder below calls back into this method while the
  // flag is 0 and would recurse without end. EXECPATH is likewise read before ComponentPath, which
  // may need the installation folder.
  row.settingsRead = 1;
  std::wstring key = BaseKey(row), value;
  if (ReadText(key, L"EXECPATH", value) && !value.empty()) row.installFolder = value;
  std::wstring settings = key + L"\\Settings";
  if (ReadText(settings, L"ComponentPath", value) && !value.empty()) {
    // Resolved now, since the placeholder stands for the very folder being set: "%COMPONENT%Grid"
    // becomes the installation folder plus "Component\Grid". The min keeps substr from throwing on
    // a short value.
    if (Upper(value).find(L"%COMPONENT%") != std::wstring::npos)
      value = RowInstallFolder(row) + L"Component\\" + value.substr(std::min(kComponentLength, value.size()));
    row.componentFolder = value;
  }
  if (ReadText(settings, L"CacheDir", value) && !value.empty()) row.cacheFolder = value;
  if (ReadText(settings, L"ScriptPath", value) && !value.empty()) row.scriptFolder = value;
}

// Clears everything first so that no value of a former row survives. An empty member means the
// application sets nothing, and the getters then fall back to the row. The cache and script paths
// are stored with their placeholders unexpanded.
void Qz_VqpConfiguration::ReadAppSettings() {
  m_appComponent.clear();
  m_appCache.clear();
  m_appScript.clear();
  m_appExec.clear();
  if (m_appKey.empty()) return;
  std::wstring key = BaseKey(m_rows[m_row]) + L"\\" + m_appKey, value;
  if (!ReadText(key, L"ComponentPath", value)) return;
  size_t at = Upper(value).find(L"%COMPONENT%");
  if (at != std::wstring::npos) value.replace(at, kComponentLength, m_rows[m_row].componentFolder);
  m_appComponent = value;
  ReadText(key, L"CacheDir", m_appCache);
  ReadText(key, L"ScriptPath", m_appScript);
  ReadText(key, m_simulator ? L"SEXECPATH" : L"EXECPATH", m_appExec);
}

// A row whose installation folder is the installation placeholder itself
// names no place of its own: the owner's runtime folder stands for it.
std::wstring Qz_VqpConfiguration::RowInstallFolder(Qz_ProductRow& row) {
  if (!row.settingsRead) ReadRowSettings(row);
  std::wstring folder = row.installFolder;
  // The bare placeholder is answered here because expanding it would lead through FolderOf and
  // GetInstallFolder back to this method.
  if (Same(folder, L"%INSTALL%"))
    return Slashed(m_runtimeFolder.empty() ? MakerFolder() + row.productName : m_runtimeFolder);
  return Slashed(Expand(folder));
}

std::wstring Qz_VqpConfiguration::GetInstallFolder(int) {
  if (!m_appExec.empty()) return Slashed(Expand(m_appExec));
  return RowInstallFolder(m_rows[m_row]);
}

// The application's folder wins, then the row's, then "Component\" under the installation folder.
// With no registry values and the runtime folder "D:\Run", the default "%INSTALL%Component\"
// expands to "D:\Run\Component\".
std::wstring Qz_VqpConfiguration::GetComponentFolder() {
  Qz_ProductRow& row = m_rows[m_row];
  if (!row.settingsRead) ReadRowSettings(row);
  std::wstring folder = !m_appComponent.empty() ? m_appComponent : row.componentFolder;
  if (folder.empty()) folder = RowInstallFolder(row) + L"Component\\";
  if (folder.size() >= kComponentLength && Upper(folder.substr(0, kComponentLength)) == L"%COMPONENT%")
    folder = RowInstallFolder(row) + L"Component\\" + folder.substr(kComponentLength);
  return Slashed(Expand(folder));
}

// Version 3.2 lives in the user's local data, other versions under Program Files.
std::wstring Qz_VqpConfiguration::MakerFolder() const {
  const std::wstring& base = Same(m_version, L"3.2") ? m_folders.localData : m_folders.programFiles;
  return base + L"Orvantek\\";
}

std::wstring Qz_VqpConfiguration::Expand(const std::wstring& text) {
  // The depth is a member because expansions nest: resolving one placeholder can call Expand again
  // through the folder getters.
  return qzpath::Expand(text, m_depth, [&](const std::wstring& t, std::wstring& out) { ResolvePath(t, out); });
}

std::wstring Qz_VqpConfiguration::FolderOf(int code, bool& produced) {
  produced = true;
  const Qz_MachineFolders& f = m_folders;
  const bool current = Same(m_version, L"3.2");
  // Plain machine folders are answered first; the codes below depend on the version, the row or
  // the user.
  if (const std::wstring* folder = qzpath::MachineFolder(f, code)) return *folder;
  switch (code) {
    case 4101: return MakerFolder();
    case 4105: {
      // Keeps kinds and versions apart: "WIN32" with "3.2" ends in "Setup\WIN32_3.2\". Older
      // versions use the temporary folder, or the maker's folder if Windows reports none.
      std::wstring kindVersion = m_kind + L"_" + m_version + L"\\";
      if (current) return f.lowData + L"Orvantek\\" + m_rows[m_row].productName + L"\\Setup\\" + kindVersion;
      wchar_t temp[MAX_PATH] = {};
      return (GetTempPathW(MAX_PATH, temp) ? Slashed(temp) : MakerFolder()) + L"Setup\\" + kindVersion;
    }
    case 12296: return GetComponentFolder();
    case 12304: return GetInstallFolder();
    case 4113: return current ? GetInstallFolder() : f.system;
    case 32792: return m_user;
    // These codes are recognised but have no folder, so ResolvePath returns the code and leaves
    // out as FindPlaceholder set it.
    case 32800: case 49185: produced = false; return L"";
    default: return GetInstallFolder();  // %INSTALL%, %VELQUIN%, %ALIAS%, %TOOL%
  }
}

int Qz_VqpConfiguration::ResolvePath(const std::wstring& path, std::wstring& out, int) {
  size_t rest = 0;
  const int code = qzpath::FindPlaceholder(path, out, rest);
  if (code == kNoPlaceholder || code == kUnclosed) return code;
  bool produced = false;
  std::wstring folder = FolderOf(code, produced);
  if (!produced) return code;
  out = Slashed(folder + path.substr(rest));
  // An empty folder with nothing after the placeholder, such as an unknown user name, still yields
  // a lone backslash.
  if (out.empty()) out = L"\\";
  return code;
}
