// The runtime locator: the ResolvePath table over the default folders, the
// runtime settings read from the registry, and this machine's folder scan.
#include <gtest/gtest.h>

#include <string>

#include "QzVqpConfiguration.h"

namespace {

const wchar_t kRuntimeKey[] = L"Software\\ORVANTEK\\Velquin3";

// Deletes the whole runtime key of the current user before and after a test, so values left by an
// earlier run cannot change the results. Declare it ahead of the configuration object: it then
// clears the key before that object exists and again after it is gone.
struct RuntimeKeyGuard {
  RuntimeKeyGuard() { RegDeleteTreeW(HKEY_CURRENT_USER, kRuntimeKey); }
  ~RuntimeKeyGuard() { RegDeleteTreeW(HKEY_CURRENT_USER, kRuntimeKey); }
  void Set(const wchar_t* subKey, const wchar_t* name, const std::wstring& value) {
    // A null subKey writes to the runtime key itself, otherwise the value goes one level below it.
    std::wstring key = std::wstring(kRuntimeKey) + (subKey ? std::wstring(L"\\") + subKey : L"");
    // The registry wants the size in bytes with the terminator counted: "D:\Run" is 6 characters,
    // so (6 + 1) * 2 = 14 bytes.
    RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
};

// The temporary folder differs by user and machine, so the expected %SETUP% folder is put together
// at run time. The backslash is added only if the path lacks one, since a doubled one would fail
// the exact comparison.
std::wstring TempSetup() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring t = temp;
  if (t.back() != L'\\') t += L'\\';
  return t + L"Setup\\WIN32_3.0\\";
}

}  // namespace

TEST(RuntimeLocator, ResolvePathTable) {
  RuntimeKeyGuard guard;
  // With false the object keeps its built-in folders instead of scanning the machine, which is why
  // the rows can name fixed paths such as C:\Windows.
  Qz_VqpConfiguration config(false);
  const std::wstring install = L"C:\\Program Files\\ORVANTEK\\Velquin3\\";
  const std::wstring user = config.UserName();
  // An empty name would turn the expected %USER% result into a lone backslash, and the row would
  // prove nothing.
  ASSERT_FALSE(user.empty());
  // Each row checks the returned id together with the output. An unknown name such as %Nothing%
  // falls back to the install folder with its id, while a name without its closing percent sign is
  // copied as it stands and gives 0xFFFF.
  struct Row {
    const wchar_t* source;
    // 99 and 0 both resolve to the desktop folders, 1 to the device's.
    int platform;
    int id;
    std::wstring expected;  // "=" : the output is left as it was
  } rows[] = {
      {L"", 99, 0, L""},
      {L"{%WINDOW%}", 99, 0, L"="},
      {L"abc%WINDOW%", 99, 0, L"abc%WINDOW%"},
      {L"%WINDOW", 99, 0xFFFF, L"%WINDOW"},
      {L"%WINDOW%x.exe", 99, 2, L"C:\\Windows\\x.exe"},
      {L"%window%", 0, 2, L"C:\\Windows\\"},
      {L"%WINDOWS%a", 99, 12298, install + L"a"},
      {L"%Nothing%", 99, 12298, install},
      {L"%USER%", 99, 32792, user + L"\\"},
      {L"%ROOT%", 99, 1, L"C:\\"},
      {L"%SYSTEM%", 99, 3, L"C:\\Windows\\System32\\"},
      {L"%PROGRAM FILES%x", 99, 4, L"C:\\Program Files\\x"},
      {L"%PROGRAMFILES%", 99, 4, L"C:\\Program Files\\"},
      {L"%ORVAN%", 99, 4101, L"C:\\Program Files\\ORVANTEK\\"},
      {L"%VELQUIN%", 99, 4102, install},
      {L"%INSTALL%", 99, 12295, install},
      {L"%TOOL%", 99, 4114, install},
      {L"%COMPONENT%a.dll", 99, 12296, install + L"Component\\a.dll"},
      {L"%EXECPATH%", 99, 12304, L"C:\\Windows\\System32\\"},
      {L"%ENGINE%", 99, 4113, L"C:\\Windows\\System32\\"},
      {L"%SETUP%", 99, 4105, TempSetup()},
      {L"%APPDATAROM%", 99, 32779, L"C:\\Users\\%User%\\AppData\\Roaming\\"},
      {L"%APPDATA%", 99, 32780, L"C:\\Users\\%User%\\AppData\\Local\\"},
      {L"%APPDATALOW%", 99, 32781, L"C:\\Users\\%User%\\AppData\\LocalLow\\"},
      {L"%USERAPP%", 99, 12307, L"C:\\Users\\%User%\\AppData\\LocalLow\\"},
      {L"%USERAPP_ORVAN%x", 99, 32800, L"="},
      {L"%USERAPP_VQP%", 99, 49185, L"="},
      // The device: its defaults (no device library here).
      {L"%WINDOW%", 1, 2, L"\\Windows\\"},
      {L"%INSTALL%", 1, 12295, L"\\Program Files\\ORVANTEK\\Velquin3\\"},
      {L"%ENGINE%", 1, 4113, L"\\Windows\\"},
      {L"%SETUP%", 1, 4105, L"\\Program Files\\ORVANTEK\\Setup\\WIN32_3.0\\"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::wstring(row.source) + L" on " + std::to_wstring(row.platform));
    // Filled anew for each row, so an output that was left alone can be told from one that was
    // cleared, as the empty source does.
    std::wstring out = L"unchanged";
    EXPECT_EQ(row.id, config.ResolvePath(row.source, out, row.platform));
    EXPECT_EQ(row.expected == L"=" ? std::wstring(L"unchanged") : row.expected, out);
  }
}

TEST(RuntimeLocator, RuntimeSettingsFromTheRegistry) {
  RuntimeKeyGuard guard;
  // Stored without a closing backslash on purpose: the resolved path must have one between the
  // folder and VqSim.exe.
  guard.Set(nullptr, L"EXECPATH", L"D:\\Run");
  // The stored value itself holds a placeholder, in lower case. It stands for the default
  // component folder, so the result is that folder followed by Extra\.
  guard.Set(L"Settings", L"ComponentPath", L"%component%Extra\\");
  guard.Set(L"Settings", L"CacheDir", L"D:\\Cache\\");
  Qz_VqpConfiguration config(false);
  std::wstring out;
  EXPECT_EQ(12304, config.ResolvePath(L"%EXECPATH%VqSim.exe", out));
  EXPECT_EQ(L"D:\\Run\\VqSim.exe", out);
  const std::wstring component = L"C:\\Program Files\\ORVANTEK\\Velquin3\\Component\\Extra\\";
  EXPECT_EQ(12296, config.ResolvePath(L"%COMPONENT%", out));
  EXPECT_EQ(component, out);
  EXPECT_EQ(L"D:\\Cache\\", config.Runtime(99).cacheFolder);
  // The placeholder in the stored component folder was replaced there too.
  wchar_t stored[MAX_PATH] = {};
  // RegGetValueW takes the buffer's size in bytes, not in characters.
  DWORD size = sizeof stored;
  ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, L"Software\\ORVANTEK\\Velquin3\\Settings",
                                        L"ComponentPath", RRF_RT_REG_SZ, nullptr, stored, &size));
  EXPECT_EQ(component, stored);
}

TEST(RuntimeLocator, AValueNamingItselfEnds) {
  RuntimeKeyGuard guard;
  // Replacing the name by its own value would go on without end, adding one x each time. The test
  // passes only if the call returns, and the name still present in the output shows that the
  // replacing was broken off.
  guard.Set(nullptr, L"EXECPATH", L"%EXECPATH%x");
  Qz_VqpConfiguration config(false);
  std::wstring out;
  EXPECT_EQ(12304, config.ResolvePath(L"%EXECPATH%", out));
  EXPECT_NE(std::wstring::npos, out.find(L"%EXECPATH%"));
}

TEST(RuntimeLocator, ScansThisMachine) {
  // Built without the false of the other tests, so the folders come from this machine and are
  // compared with what Windows reports.
  Qz_VqpConfiguration config;
  wchar_t path[MAX_PATH];
  GetWindowsDirectoryW(path, MAX_PATH);
  // Windows reports the folder without a closing backslash while the configuration keeps one, so
  // it is added first. Case is ignored because the two sources may spell the path differently.
  EXPECT_EQ(0, _wcsicmp((std::wstring(path) + L"\\").c_str(), config.Folders(0).windows.c_str()));
  GetSystemDirectoryW(path, MAX_PATH);
  EXPECT_EQ(0, _wcsicmp((std::wstring(path) + L"\\").c_str(), config.Folders(0).system.c_str()));
  // The root is the first three characters of the Windows folder, "C:\" for "C:\Windows\".
  EXPECT_EQ(config.Folders(0).windows.substr(0, 3), config.Folders(0).root);
  // The built-in folders keep %User% as literal text, as the table above shows; after a scan the
  // real profile path must stand there.
  EXPECT_EQ(std::wstring::npos, config.Folders(0).localData.find(L"%User%"));
  EXPECT_NE(std::wstring::npos, config.Folders(0).lowData.find(L"LocalLow"));
  std::wstring out;
  EXPECT_EQ(2, config.ResolvePath(L"%WINDOW%notepad.exe", out));
  EXPECT_EQ(config.Folders(0).windows + L"notepad.exe", out);
}
