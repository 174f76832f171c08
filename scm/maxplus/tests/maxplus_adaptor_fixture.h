// The fixture of the MaxPlus plug-in's tests: the stand-in's store laid out
// afresh, the adaptor's settings written (or removed), a working folder of
// the test's own, and the plug-in loaded by the host as the designer loads
// it. Dialogs are driven by messages from inside their modal loops.
#pragma once
#include "MaxPlusAdaptor.h"
#include "MaxPlusResource.h"
#include "ScmHost.h"
#include "ScmPaths.h"
#include "ScmPipeRunner.h"
#include "ScmDialogTests.h"
#include "ScmRegistry.h"
#include "ScmTestWindows.h"
#include "maxplus_test_support.h"

#include <VqTestSupport.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

namespace maxplustest {

struct Settings {
  std::wstring host = L"127.0.0.1";
  int port = 0;  // 0: the stand-in's
  std::wstring login = L"alice";
  std::wstring password = L"alice-pw";
  std::wstring siteName = L"Main";
  std::wstring siteId = L"3";
  bool withWorkDir = true;
};

class MaxPlusPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folders = LayOutStore(store);
    maxpluspeer::ClearLogs();
    RegDeleteTreeW(HKEY_CURRENT_USER, kMaxPlusSettingKey);
    work = ScmWithBackslash(GetTempFilesFolder(1)) + L"work-" +
           CString(::testing::UnitTest::GetInstance()->current_test_info()->name()) + L"\\";
    maxpluspeer::Store::Clear(std::wstring(work.GetString()));
  }
  void TearDown() override {
    host.Unload();
    RegDeleteTreeW(HKEY_CURRENT_USER, kMaxPlusSettingKey);
    maxpluspeer::Store::Clear(std::wstring(work.GetString()));
    RemoveDirectoryW(work);
  }

  void WriteSettings(const Settings& s) {
    CMaxPlusSession session;
    session.Host = s.host.c_str();
    session.Port = s.port ? s.port : maxpluspeer::Port();
    session.LoginId = s.login.c_str();
    session.LoginPassword = s.password.c_str();
    session.SiteName = s.siteName.c_str();
    session.SiteId = s.siteId.c_str();
    ASSERT_EQ(1, session.WriteSettings(s.withWorkDir ? (LPCWSTR)work : L""));
  }

  // The plug-in, created and initialised as the designer does it. Its
  // exchanges after that go without the second's pause before each reply
  // (AnExchangePausesASecondBeforeItReadsTheReply times the pause).
  CNxdScmAdpMaxPlus* Load() {
    EXPECT_TRUE(host.Scan(ProgramFolder(), L"MaxPlus"));
    EXPECT_STREQ(L"NxdSCMAdpMaxPlus320U.dll", host.ConfiguredModule().GetString());
    EXPECT_TRUE(host.Load(L"MaxPlus"));
    CNxdScmAdpMaxPlus* a = static_cast<CNxdScmAdpMaxPlus*>(host.Adaptor());
    if (a) a->PauseMs = 0;
    return a;
  }

  static CString ProgramFolder() {
    wchar_t full[MAX_PATH * 2];
    GetFullPathNameW(ScmHostProgramFolder() + L"..\\", (DWORD)std::size(full), full, nullptr);
    return ScmWithBackslash(full);
  }

  // The working folder's file (a relative path below it).
  CString Local(LPCWSTR relative) const { return work + relative; }
  static std::string Bytes(const CString& path) { return scmtest::ReadBytes(path); }
  static void Write(const CString& path, const std::string& bytes) {
    CreateDirectoryW(ScmFolderPart(path), nullptr);
    scmtest::WriteBytes(path, bytes);
  }
  // The map file of the working folder's sub-folder.
  CString MapFile(LPCWSTR folder) const {
    return ScmWithBackslash(work + folder) + kMaxPlusMapFileName;
  }
  // The store's file of a content.
  static CString StoreFile(const std::wstring& folder, LPCWSTR name) { return CString(folder.c_str()) + L"\\" + name; }

  // How many logged requests hold the text (the log's escaped form).
  static int Logged(const std::string& text) {
    int n = 0;
    for (const std::string& line : maxpluspeer::Requests())
      if (line.find(text) != std::string::npos) ++n;
    return n;
  }

  static vqtest::WindowQuery Caption(const wchar_t* caption) {
    vqtest::WindowQuery q;
    q.caption = caption;
    return q;
  }
  static void Click(HWND dialog, int id) { scmtest::Click(dialog, id); }
  static std::wstring Text(HWND dialog, int id) { return vqtest::WindowText(GetDlgItem(dialog, id)); }
  static void SetText(HWND dialog, int id, const wchar_t* text) { SetDlgItemTextW(dialog, id, text); }
  static std::wstring Rows(HWND list) { return scmtest::ListRows(list); }
  static void Notify(HWND dialog, int id, UINT code, int row) { scmtest::NotifyRow(dialog, id, code, row); }
  static CString Screenshot(LPCWSTR name) { return ScmHostProgramFolder() + name; }

  maxpluspeer::Store store;
  StoreFolders folders;
  CScmHost host;
  CString work;
};

}  // namespace maxplustest
