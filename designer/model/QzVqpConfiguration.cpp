// The runtime locator.
#include "QzVqpConfiguration.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <cwctype>
#include <memory>

#include "QzRegistry.h"

namespace {

struct RuntimeRow {
  const wchar_t *kind, *version;
  int device;
  const wchar_t *folder, *program, *install, *registry;
};

// The order matters. The constructor starts at index 3, which has to stay WIN32 3.0 to agree with
// m_currentKind and m_currentVersion, and Runtime takes the first row that fits, so WIN32 3.1 at
// index 7 wins over SIM 3.1 at index 9. There must be kRuntimeCount rows: a missing one would
// leave null pointers for the constructor to turn into strings.
const RuntimeRow kRuntimeRows[Qz_VqpConfiguration::kRuntimeCount] = {
    {L"CE", L"3.0", 1, L"Velquin3", L"Velquin3.exe", L"%INSTALL%", L"Velquin3"},
    {L"CE", L"3.1", 1, L"Velquin310", L"Velquin310.exe", L"%INSTALL%", L"Velquin310"},
    {L"CE", L"3.2", 1, L"Velquin320", L"Velquin320.exe", L"%INSTALL%", L"Velquin320"},
    {L"WIN32", L"3.0", 0, L"Velquin3", L"Velquin3.exe", L"%SYSTEM%", L"Velquin3"},
    {L"WIN32U", L"3.0", 0, L"Velquin3U", L"Velquin3U.exe", L"%SYSTEM%", L"Velquin3U"},
    {L"SIM", L"3.0", 0, L"Velquin3", L"VqSimulator3.exe", L"%INSTALL%", L"Velquin3"},
    {L"SIMU", L"3.0", 0, L"Velquin3U", L"VqSimulator3U.exe", L"%INSTALL%", L"Velquin3U"},
    {L"WIN32", L"3.1", 0, L"Velquin310", L"Velquin310.exe", L"%WINDOW%", L"Velquin310"},
    {L"WIN32U", L"3.1", 0, L"Velquin310U", L"Velquin310U.exe", L"%WINDOW%", L"Velquin310U"},
    {L"SIM", L"3.1", 0, L"Velquin310", L"VqSimulator310.exe", L"%WINDOW%", L"Velquin310"},
    {L"SIMU", L"3.1", 0, L"Velquin310U", L"VqSimulator310U.exe", L"%WINDOW%", L"Velquin310U"},
    {L"WIN32", L"3.1L", 0, L"Velquin310L", L"Velquin310L.exe", L"%WINDOW%", L"Velquin310L"},
    {L"WIN32U", L"3.1L", 0, L"Velquin310LU", L"Velquin310LU.exe", L"%WINDOW%", L"Velquin310LU"},
    {L"SIM", L"3.1L", 0, L"Velquin310L", L"VqSimulator310L.exe", L"%WINDOW%", L"Velquin310L"},
    {L"SIMU", L"3.1L", 0, L"Velquin310LU", L"VqSimulator310LU.exe", L"%WINDOW%", L"Velquin310LU"},
    {L"WIN32", L"3.1P", 0, L"Velquin310p", L"Velquin310p.exe", L"%WINDOW%", L"Velquin310P"},
    {L"WIN32U", L"3.1P", 0, L"Velquin310pU", L"Velquin310pU.exe", L"%WINDOW%", L"Velquin310PU"},
    {L"WIN32", L"3.11", 0, L"Velquin311", L"Velquin311.exe", L"%WINDOW%", L"Velquin311"},
    {L"WIN32U", L"3.11", 0, L"Velquin311U", L"Velquin311U.exe", L"%WINDOW%", L"Velquin311U"},
    {L"SIM", L"3.11", 0, L"Velquin311", L"VqSimulator311.exe", L"%WINDOW%", L"Velquin311"},
    {L"SIMU", L"3.11", 0, L"Velquin311U", L"VqSimulator311U.exe", L"%WINDOW%", L"Velquin311U"},
    {L"WIN32", L"3.2", 0, L"Velquin320", L"Velquin320.exe", L"%INSTALL%", L"Velquin320"},
    {L"WIN32U", L"3.2", 0, L"Velquin320U", L"Velquin320U.exe", L"%INSTALL%", L"Velquin320U"},
    {L"SIM", L"3.2", 0, L"Velquin320", L"VqSimulator320.exe", L"%INSTALL%", L"Velquin320"},
    {L"SIMU", L"3.2", 0, L"Velquin320U", L"VqSimulator320U.exe", L"%INSTALL%", L"Velquin320U"},
    {L"WIN32", L"3.3", 0, L"Velquin330", L"Velquin330.exe", L"%INSTALL%", L"Velquin330"},
    {L"WIN32U", L"3.3", 0, L"Velquin330U", L"Velquin330U.exe", L"%INSTALL%", L"Velquin330U"},
    {L"SIM", L"3.3", 0, L"Velquin330", L"VqSimulator330.exe", L"%INSTALL%", L"Velquin330"},
    {L"SIMU", L"3.3", 0, L"Velquin330U", L"VqSimulator330U.exe", L"%INSTALL%", L"Velquin330U"},
    {L"CE", L"", 1, L"Velquin", L"Velquin.exe", L"%INSTALL%", L"Velquin"},
    {L"WIN32", L"", 0, L"Velquin", L"Velquin.exe", L"%INSTALL%", L"Velquin"},
};

using qzpath::KnownFolder;
using qzpath::ShellFolder;
using qzpath::Slashed;
using qzpath::Upper;

// Used both to compare and to cut, so it has to be the 11 characters of "%COMPONENT%"; with
// another length StartsWithComponent could not match.
const size_t kPlaceholderComponent = qzpath::kComponentLength;

bool StartsWithComponent(const std::wstring& s) {
  return s.size() >= kPlaceholderComponent && Upper(s.substr(0, kPlaceholderComponent)) == L"%COMPONENT%";
}

// Answers an empty string when the key or the value cannot be read, or when the value is empty, so
// that ScanLocalFolders can fall back to the shell's own answer.
std::wstring ShellFoldersValue(const wchar_t* name) {
  Qz_RegistryWin32 key;
  if (!key.OpenKey(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                   KEY_READ))
    return L"";
  wchar_t value[1024];
  if (!key.QueryText(name, value, 1024) || !value[0]) return L"";
  return Slashed(value);
}

// Changes the first match only, with case respected; a text without a match comes back as it was.
std::wstring ReplaceOnce(std::wstring s, const wchar_t* from, const wchar_t* to) {
  size_t at = s.find(from);
  if (at != std::wstring::npos) s.replace(at, wcslen(from), to);
  return s;
}

}  // namespace

Qz_VqpConfiguration::Qz_VqpConfiguration(bool scan)
    : m_currentKind(L"WIN32"), m_currentVersion(L"3.0"), m_appKey(L"Demo"), m_currentPlatform(0), m_sExecPath(0),
      m_currentRuntime(3), m_depth(0) {
  Qz_PlatformFolders& local = m_folders[kLocal];
  local.name = L"WIN32";
  local.root = L"C:\\";
  local.windows = L"C:\\Windows\\";
  // A 64-bit program: its runtime's system files are in System32.
  local.system = L"C:\\Windows\\System32\\";
  local.programFiles = L"C:\\Program Files\\";
  local.roamingData = L"C:\\Users\\%User%\\AppData\\Roaming\\";
  local.localData = L"C:\\Users\\%User%\\AppData\\Local\\";
  local.lowData = L"C:\\Users\\%User%\\AppData\\LocalLow\\";
  Qz_PlatformFolders& device = m_folders[kDevice];
  device.name = L"CE";
  device.root = L"\\";
  device.windows = L"\\Windows\\";
  device.system = L"\\Windows\\";
  device.programFiles = L"\\Program Files\\";
  device.roamingData = L"\\Application Data\\";
  device.localData = L"\\Local Settings\\Application Data\\";
  device.lowData = L"\\LocalLow";
  for (int i = 0; i < kRuntimeCount; ++i) {
    const RuntimeRow& row = kRuntimeRows[i];
    // The values go by position and have to follow the member order of Qz_RuntimeRecord. The 0 is
    // loaded, so the registry is read on first use; cacheFolder and scriptFolder start empty.
    m_runtime[i] = Qz_RuntimeRecord{row.kind,    row.version, 0,           row.device,
                                    row.folder,  row.program, row.install, row.registry,
                                    L"%INSTALL%Component\\"};
  }
  wchar_t user[261] = {};
  DWORD n = 261;
  if (GetUserNameW(user, &n)) m_userName = user;
  // Has to come after the user name is set: the scan builds its fallback for the local data folder
  // from m_userName.
  if (scan) ScanLocalFolders();
}

// Each step may lean on an earlier one: root is cut from windows, the fallbacks for programFiles
// and localData start at root, and the one for lowData is made from localData.
void Qz_VqpConfiguration::ScanLocalFolders() {
  Qz_PlatformFolders& f = m_folders[kLocal];
  wchar_t path[MAX_PATH] = {};
  // The system-wide folder is asked first because GetWindowsDirectoryW can give a private folder
  // per user on a terminal server. If both calls fail, the constructor's default stays.
  if (GetSystemWindowsDirectoryW(path, MAX_PATH) || GetWindowsDirectoryW(path, MAX_PATH)) f.windows = Slashed(path);
  // Keeps the drive letter and colon: "D:\Windows\" gives "D:" and then "D:\".
  f.root = f.windows.substr(0, 2) + L"\\";
  if (GetSystemDirectoryW(path, MAX_PATH)) f.system = Slashed(path);
  else f.system = f.windows + L"System32\\";
  std::wstring s = ShellFolder(CSIDL_PROGRAM_FILES);
  f.programFiles = s.empty() ? f.root + L"Program Files\\" : s;
  s = ShellFolder(CSIDL_APPDATA | CSIDL_FLAG_CREATE);
  if (!s.empty()) f.roamingData = s;
  s = ShellFolder(CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE);
  f.localData = s.empty() ? f.root + L"Users\\" + m_userName + L"\\AppData\\Local\\" : s;
  s = KnownFolder(FOLDERID_LocalAppDataLow);
  // The backslashes on both sides keep the match to a whole folder name: "...\AppData\Local\"
  // becomes "...\AppData\LocalLow\".
  f.lowData = s.empty() ? ReplaceOnce(f.localData, L"\\Local\\", L"\\LocalLow\\") : s;
  f.desktop = KnownFolder(FOLDERID_Desktop);
  s = ShellFoldersValue(L"Start Menu");
  f.startMenu = s.empty() ? ShellFolder(CSIDL_STARTMENU) : s;
  s = ShellFoldersValue(L"Programs");
  f.programs = s.empty() ? ShellFolder(CSIDL_PROGRAMS) : s;
  s = ShellFoldersValue(L"Personal");
  f.personal = s.empty() ? ShellFolder(CSIDL_PERSONAL) : s;
}

Qz_PlatformFolders& Qz_VqpConfiguration::Folders(int platform) { return m_folders[Platform(platform)]; }

// The current platform gets the current record. Another platform gets its first record of the
// current version, then its 3.0 record, and the current record if neither exists. With 3.3 current
// and the device asked for, no CE row has 3.3, so CE 3.0 at index 0 is used. The reference points
// into m_runtime, so changes by the caller stay.
Qz_RuntimeRecord& Qz_VqpConfiguration::Runtime(int platform) {
  int index = m_currentRuntime;
  if (platform != kCurrentPlatform && platform != m_currentPlatform) {
    int device = Platform(platform), found = -1;
    for (int i = 0; i < kRuntimeCount && found < 0; ++i)
      if (m_runtime[i].device == device && m_runtime[i].version == m_currentVersion) found = i;
    for (int i = 0; i < kRuntimeCount && found < 0; ++i)
      if (m_runtime[i].device == device && m_runtime[i].version == L"3.0") found = i;
    if (found >= 0) index = found;
  }
  Qz_RuntimeRecord& r = m_runtime[index];
  if (!r.loaded) ReadRegistry(r);
  return r;
}

void Qz_VqpConfiguration::ReadRegistry(Qz_RuntimeRecord& r) {
  const Qz_RuntimeRecord& current = m_runtime[m_currentRuntime];
  // The version tested is that of the current record, while the device flag is that of r. With 3.2
  // current, a local record is looked up under AppDataLow; a device record stays directly under
  // Software.
  std::wstring keyName = (IsNewVersion(current.version) && !r.device) ? L"Software\\AppDataLow\\SoftWare\\"
                                                                      : L"Software\\";
  keyName += L"ORVANTEK\\" + r.registryName;
  // The device's registry for device runtimes (the remote API is loaded only then).
  auto make = [&r]() -> std::unique_ptr<Qz_Registry> {
    if (r.device) return std::unique_ptr<Qz_Registry>(new Qz_RegistryCe());
    return std::unique_ptr<Qz_Registry>(new Qz_RegistryWin32());
  };
  // Two objects, because the runtime's key and its Settings subkey are opened separately. The
  // settings key is closed by its destructor, which also covers the early return.
  std::unique_ptr<Qz_Registry> keyHolder = make(), settingsHolder = make();
  Qz_Registry& key = *keyHolder;
  Qz_Registry& settings = *settingsHolder;
  // Answers true only for a text value; otherwise out is untouched and the caller's default
  // survives. The text is copied, up to 260 characters, before the buffer is released.
  auto readText = [](Qz_Registry& k, const wchar_t* name, std::wstring& out) {
    DWORD type = 0, size = 0;
    BYTE* data = nullptr;
    if (!k.QueryValue(name, &type, &data, &size)) return false;
    bool text = type == REG_SZ || type == REG_EXPAND_SZ;
    if (text) out.assign(reinterpret_cast<wchar_t*>(data), wcsnlen(reinterpret_cast<wchar_t*>(data), 260));
    Qz_Registry::FreeData(data);
    return text;
  };
  if (key.OpenKey(HKEY_CURRENT_USER, keyName.c_str(), KEY_READ)) {
    std::wstring exec;
    if (readText(key, m_sExecPath ? L"SEXECPATH" : L"EXECPATH", exec)) r.installLocation = exec;
    key.CloseKey();
  }
  // Write access is needed for the SetValue below. Without this key the record stays unloaded, so
  // the next Runtime call tries the registry again.
  if (!settings.OpenKey(HKEY_CURRENT_USER, (keyName + L"\\Settings").c_str(), KEY_READ | KEY_SET_VALUE)) return;
  std::wstring component;
  if (readText(settings, L"ComponentPath", component)) {
    r.componentFolder = component;
    // The placeholder is found in the uppercased copy but cut from the original, which keeps the
    // case of the rest. "%component%Extra\" becomes the install folder followed by
    // "Component\Extra\"; text in front of the placeholder is dropped.
    size_t at = Upper(component).find(L"%COMPONENT%");
    if (at != std::wstring::npos) {
      r.loaded = 1;  // the install folder below reads this record again
      r.componentFolder = InstallFolder(r.device) + L"Component\\" + component.substr(at + kPlaceholderComponent);
      // Stores the resolved path back, so a later read finds no placeholder. The size is in bytes
      // and counts the terminator: 10 characters give 22.
      settings.SetValue(L"ComponentPath", REG_SZ, r.componentFolder.c_str(),
                        static_cast<DWORD>((r.componentFolder.size() + 1) * sizeof(wchar_t)));
    }
  }
  readText(settings, L"CacheDir", r.cacheFolder);
  readText(settings, L"ScriptPath", r.scriptFolder);
  r.loaded = 1;
}

// Only the current platform, when it is local and of version 3.2 or 3.3, lives in the user's local
// data. With the device current, the local maker folder is therefore under Program Files whatever
// the version.
std::wstring Qz_VqpConfiguration::MakerFolder(int platform) {
  int p = Platform(platform);
  if (p == m_currentPlatform && p == kLocal && IsNewVersion(m_currentVersion))
    return m_folders[kLocal].localData + L"ORVANTEK\\";
  return m_folders[p].programFiles + L"ORVANTEK\\";
}

std::wstring Qz_VqpConfiguration::InstallFolder(int platform) {
  Qz_RuntimeRecord& r = Runtime(platform);
  // Uses the device flag of the record found, not the platform asked for, so the base folder and
  // the folder name belong to the same record.
  return MakerFolder(r.device) + r.folderName + L"\\";
}

std::wstring Qz_VqpConfiguration::ComponentFolder(int platform) {
  // The first override wins over the second, and both over the record's folder, which comes from
  // the registry or the table default. The plain "Component" folder serves only if that is empty
  // too.
  std::wstring folder = !m_componentOverride[0].empty() ? m_componentOverride[0] : m_componentOverride[1];
  if (folder.empty()) {
    folder = Runtime(platform).componentFolder;
    if (folder.empty()) folder = InstallFolder(platform) + L"Component\\";
  }
  // Replaced here rather than left to Expand, because ValueOf can itself call this method.
  if (StartsWithComponent(folder))
    folder = InstallFolder(platform) + L"Component\\" + folder.substr(kPlaceholderComponent);
  return Expand(folder, platform);
}

std::wstring Qz_VqpConfiguration::ExecutionFolder(int platform) {
  std::wstring folder = !m_execOverride[0].empty() ? m_execOverride[0] : m_execOverride[1];
  // Without an override this is the registry's path or else the table's placeholder, such as
  // "%SYSTEM%", which Expand then resolves.
  if (folder.empty()) folder = Runtime(platform).installLocation;
  return Expand(folder, platform);
}

std::wstring Qz_VqpConfiguration::EngineFolder(int platform) {
  Qz_RuntimeRecord& r = Runtime(platform);
  if (r.device) return m_folders[kDevice].windows;
  return IsNewVersion(r.version) ? InstallFolder(platform) : m_folders[kLocal].system;
}

std::wstring Qz_VqpConfiguration::UserRuntimeFolder(int platform) {
  Qz_RuntimeRecord& r = Runtime(platform);
  return Expand(m_folders[r.device].lowData + L"ORVANTEK\\" + r.folderName + L"\\", platform);
}

std::wstring Qz_VqpConfiguration::SetupFolder(int platform) {
  Qz_RuntimeRecord& r = Runtime(platform);
  std::wstring folder;
  if (IsNewVersion(r.version) && !r.device) {
    folder = UserRuntimeFolder(platform) + L"Setup\\";
  } else if (r.device) {
    folder = MakerFolder(kDevice) + L"Setup\\";
  } else {
    wchar_t temp[MAX_PATH] = {};
    // GetTempPathW answers 0 on failure; the maker folder then takes its place.
    folder = GetTempPathW(MAX_PATH, temp) ? Slashed(temp) + L"Setup\\" : MakerFolder(platform) + L"Setup\\";
  }
  // The last part names the current kind and version, even when another platform was asked for:
  // "WIN32_3.0\" with the constructor's values.
  folder += m_currentKind + L"_" + m_currentVersion + L"\\";
  return Expand(folder, platform);
}

std::wstring Qz_VqpConfiguration::Expand(const std::wstring& text, int platform) {
  // Expansions nest: ResolvePath asks ValueOf, which calls folder methods that expand again. The
  // depth is a member so that they share one count.
  return qzpath::Expand(text, m_depth, [&](const std::wstring& t, std::wstring& out) { ResolvePath(t, out, platform); });
}

// The machine's folders are tried first, then the runtime's. With produced false the id is known
// but has no folder, and ResolvePath leaves its output alone.
std::wstring Qz_VqpConfiguration::ValueOf(int id, int p, bool& produced) {
  produced = true;
  if (const std::wstring* folder = qzpath::MachineFolder(m_folders[Platform(p)], id)) return *folder;
  switch (id) {
    case 4101: return MakerFolder(p);
    case 4105: return SetupFolder(p);
    case 12296: return ComponentFolder(p);
    case 12304: return ExecutionFolder(p);
    case 4113: return EngineFolder(p);
    case 32792: return m_userName;
    case 32800: case 49185: produced = false; return L"";
    // Also catches ids that are not listed: a new placeholder without a case of its own would
    // silently resolve to the install folder.
    default: return InstallFolder(p);  // 4102, 12295, 12298, 4114
  }
}

int Qz_VqpConfiguration::ResolvePath(const std::wstring& source, std::wstring& output, int platform) {
  size_t rest = 0;
  const int id = qzpath::FindPlaceholder(source, output, rest);
  if (id == kNoPlaceholder || id == kUnclosed) return id;
  if (platform == kCurrentPlatform) platform = m_currentPlatform;
  bool produced = false;
  std::wstring value = ValueOf(id, platform, produced);
  if (!produced) return id;
  // The rest of the source is appended directly, so the value has to end in a backslash. The test
  // for empty comes first because back() is undefined on an empty string.
  if (value.empty() || value.back() != L'\\') value += L'\\';
  output = value + source.substr(rest);
  return id;
}
