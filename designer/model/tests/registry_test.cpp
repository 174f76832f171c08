// The local registry key, and the device registry against our stand-in of
// the remote API library placed in the system folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "QzRapi.h"
#include "QzRegistry.h"
#include "shell_test_util.h"

namespace {

const wchar_t kTestKey[] = L"Software\\VelquinTests\\ShellRegistry";

struct LocalKey : ::testing::Test {
  void SetUp() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
    ASSERT_EQ(1, key.CreateKey(HKEY_CURRENT_USER, kTestKey, KEY_ALL_ACCESS));
  }
  void TearDown() override {
    key.CloseKey();
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
  }
  Qz_RegistryWin32 key;
};

}  // namespace

TEST_F(LocalKey, TextOperationsByType) {
  DWORD number = 7;
  ASSERT_EQ(1, key.SetValue(L"n", REG_DWORD, &number, sizeof number));
  ASSERT_EQ(1, key.SetValue(L"x", REG_EXPAND_SZ, L"%TEMP%\\a", 18));
  EXPECT_EQ(0, key.SetValue(L"q", REG_QWORD, &number, 8));  // not a known type
  // A number read as text: nothing.
  wchar_t* text = nullptr;
  EXPECT_EQ(0, key.QueryText(L"n", &text));
  EXPECT_EQ(nullptr, text);
  // Setting text keeps an expandable value so and refuses a number.
  EXPECT_EQ(1, key.SetText(L"x", L"%WINDIR%"));
  DWORD type = 0, size = 0;
  BYTE* data = nullptr;
  ASSERT_EQ(1, key.QueryValue(L"x", &type, &data, &size));
  EXPECT_EQ(static_cast<DWORD>(REG_EXPAND_SZ), type);
  EXPECT_STREQ(L"%WINDIR%", reinterpret_cast<wchar_t*>(data));
  EXPECT_EQ(9 * sizeof(wchar_t), size);
  Qz_Registry::FreeData(data);
  EXPECT_EQ(0, key.SetText(L"n", L"text"));
  // New text is written as REG_SZ with its terminator; a length cuts it.
  EXPECT_EQ(1, key.SetText(L"s", L"abcdef", 3));
  ASSERT_EQ(1, key.QueryValue(L"s", &type, nullptr, &size));
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
  EXPECT_EQ(4 * sizeof(wchar_t), size);
  // Into a caller's buffer, cut to its room.
  wchar_t room[3];
  EXPECT_EQ(1, key.QueryText(L"s", room, 3, &size));
  EXPECT_STREQ(L"ab", room);
  EXPECT_EQ(0, key.QueryText(L"absent", room, 3));
  EXPECT_STREQ(L"", room);
}

TEST_F(LocalKey, TextWithoutTerminatorAndKeysUnder) {
  ASSERT_EQ(1, key.SetValue(L"raw", REG_SZ, L"abcd", 4 * sizeof(wchar_t)));  // no terminator
  wchar_t* text = nullptr;
  ASSERT_EQ(1, key.QueryText(L"raw", &text));
  EXPECT_STREQ(L"abcd", text);
  Qz_Registry::FreeData(text);
  Qz_RegistryWin32 child, again;
  ASSERT_EQ(1, child.CreateKeyUnder(&key, L"Child"));
  EXPECT_EQ(1, child.SetText(L"v", L"1"));
  EXPECT_EQ(1, child.CloseKey());
  EXPECT_EQ(1, child.CloseKey());  // closing a closed key
  ASSERT_EQ(1, again.OpenKeyUnder(&key, L"Child", KEY_READ));
  EXPECT_EQ(1, again.QueryValue(L"v", nullptr, nullptr, nullptr));
  Qz_RegistryWin32 closed;
  EXPECT_EQ(0, again.OpenKeyUnder(&closed, L"Child", KEY_READ));
  EXPECT_EQ(0, again.OpenKey(HKEY_CURRENT_USER, L"Software\\VelquinTests\\NoSuchKey", KEY_READ));
  EXPECT_EQ(nullptr, again.GetKey());
}

namespace {

std::wstring ProgramFile() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

std::wstring SystemRapi() {
  wchar_t folder[MAX_PATH];
  GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder) + L"\\rapi.dll";
}

// Runs this program's device child test with the environment given; its exit code.
DWORD RunChild(const wchar_t* mode) {
  SetEnvironmentVariableW(L"VQ_RAPI_STANDIN", mode);
  std::wstring cmd = L"\"" + ProgramFile() +
                     L"\" --gtest_also_run_disabled_tests --gtest_filter=DeviceChild.DISABLED_NoDeviceGives1167";
  DWORD code = shelltest::RunProgram(cmd);
  SetEnvironmentVariableW(L"VQ_RAPI_STANDIN", nullptr);
  return code;
}

typedef void(WINAPI* StateFn)(int*, int*, int*, int*);

struct DeviceState {
  int inits = 0, uninits = 0, inSession = 0, longestKey = 0;
};

DeviceState State() {
  DeviceState s;
  HMODULE lib = GetModuleHandleW(SystemRapi().c_str());
  StateFn fn = lib ? reinterpret_cast<StateFn>(reinterpret_cast<void*>(GetProcAddress(lib, "StandInRapiState"))) : nullptr;
  if (fn) fn(&s.inits, &s.uninits, &s.inSession, &s.longestKey);
  return s;
}

class DeviceRegistry : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::filesystem::path standIn = std::filesystem::path(ProgramFile()).parent_path() / L"rapi_standin" / L"rapi.dll";
    std::filesystem::copy_file(standIn, SystemRapi(), std::filesystem::copy_options::overwrite_existing);
  }
  static void TearDownTestSuite() { DeleteFileW(SystemRapi().c_str()); }
};

}  // namespace

TEST_F(DeviceRegistry, TwoKeysShareOneSession) {
  Qz_RegistryCe settings, other;
  ASSERT_EQ(1, settings.CreateKey(HKEY_CURRENT_USER, L"Software\\ORVANTEK\\Velquin320\\Settings", 0));
  ASSERT_EQ(1, other.CreateKey(HKEY_LOCAL_MACHINE, L"Software\\Other", 0));
  DeviceState s = State();
  EXPECT_EQ(1, s.inits);
  EXPECT_EQ(1, s.inSession);
  EXPECT_EQ(2, RapiConnectionCount());
  // The first key closes; the other's handle still works in the same session.
  EXPECT_EQ(1, settings.CloseKey());
  EXPECT_EQ(1, State().inSession);
  DWORD number = 0x01020304;
  ASSERT_EQ(1, other.SetValue(L"Number", REG_DWORD, &number, 4));
  ASSERT_EQ(1, other.SetValue(L"Path", REG_SZ, L"\\Windows\\", 20));
  DWORD type = 0, size = 0;
  BYTE* data = nullptr;
  ASSERT_EQ(1, other.QueryValue(L"Path", &type, &data, &size));
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
  EXPECT_STREQ(L"\\Windows\\", reinterpret_cast<wchar_t*>(data));
  EXPECT_EQ(9u, size);  // characters for text
  Qz_Registry::FreeData(data);
  ASSERT_EQ(1, other.QueryValue(L"Number", &type, &data, &size));
  EXPECT_EQ(4u, size);
  EXPECT_EQ(number, *reinterpret_cast<DWORD*>(data));
  Qz_Registry::FreeData(data);
  EXPECT_EQ(0, other.QueryValue(L"Absent", &type, &data, &size));
  EXPECT_EQ(1, State().inits);
  // The last close ends the session.
  EXPECT_EQ(1, other.CloseKey());
  s = State();
  EXPECT_EQ(1, s.uninits);
  EXPECT_EQ(0, s.inSession);
  EXPECT_EQ(0, RapiConnectionCount());
  // Read again in a new session: the device kept the value.
  ASSERT_EQ(1, other.OpenKey(HKEY_LOCAL_MACHINE, L"Software\\Other", KEY_READ));
  EXPECT_EQ(1, other.QueryValue(L"Number", &type, nullptr, &size));
  EXPECT_EQ(0, other.OpenKey(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234)), L"x", KEY_READ));
  EXPECT_EQ(0, RapiConnectionCount());
}

TEST_F(DeviceRegistry, LongNamesAreCut) {
  Qz_RegistryCe key, under;
  std::wstring longName(300, L'k');
  ASSERT_EQ(1, key.CreateKey(HKEY_LOCAL_MACHINE, longName.c_str(), 0));
  EXPECT_EQ(255, State().longestKey);
  ASSERT_EQ(1, under.CreateKeyUnder(&key, L"Sub"));
  std::wstring longValue(400, L'v');
  ASSERT_EQ(1, under.SetValue(longValue.c_str(), REG_BINARY, "ab", 2));
  // The query cuts the name to 255, the set to 1,023: the same name no longer.
  EXPECT_EQ(0, under.QueryValue(longValue.c_str(), nullptr, nullptr, nullptr));
  ASSERT_EQ(1, under.SetValue(std::wstring(255, L'v').c_str(), REG_BINARY, "ab", 2));
  EXPECT_EQ(1, under.QueryValue(longValue.c_str(), nullptr, nullptr, nullptr));
  EXPECT_EQ(0, under.SetValue(L"q", REG_QWORD, "12345678", 8));
}

TEST_F(DeviceRegistry, NoDeviceAndNoLibraryGive1167) {
  EXPECT_EQ(0u, RunChild(L"nodevice"));
  // Without the library (this process keeps its copy loaded: the child does not see it).
  std::wstring aside = SystemRapi() + L".aside";
  ASSERT_TRUE(MoveFileExW(SystemRapi().c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING));
  DWORD code = RunChild(nullptr);
  MoveFileExW(aside.c_str(), SystemRapi().c_str(), MOVEFILE_REPLACE_EXISTING);
  EXPECT_EQ(0u, code);
}

// Run by NoDeviceAndNoLibraryGive1167 in a child process.
TEST(DeviceChild, DISABLED_NoDeviceGives1167) {
  Qz_RegistryCe key;
  EXPECT_EQ(0, key.OpenKey(HKEY_LOCAL_MACHINE, L"Software", KEY_READ));
  EXPECT_EQ(static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED), key.LastError());
  EXPECT_EQ(0, key.CreateKey(HKEY_LOCAL_MACHINE, L"Software", 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED), RapiLastError());
  wchar_t buffer[MAX_PATH];
  EXPECT_EQ(static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED), RapiGetSpecialFolderPath(0x24, MAX_PATH, buffer));
  EXPECT_EQ(0, RapiConnectionCount());
}
