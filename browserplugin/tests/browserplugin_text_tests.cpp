// The quoting of a started program's arguments, the page's sub-key, the
// options grammar of the pop-up windows and the runtime locator.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include "PluginText.h"
#include "PopupOptions.h"
#include "VqpConfiguration.h"

namespace {

// What the C run time's argument split reads back from a quoted argument.
std::vector<std::wstring> SplitBack(const std::wstring& line) {
  int n = 0;
  // The returned array and its strings share one block, so each string is copied into out before
  // LocalFree releases it.
  LPWSTR* argv = CommandLineToArgvW(line.c_str(), &n);
  std::vector<std::wstring> out(argv, argv + n);
  LocalFree(argv);
  return out;
}

TEST(PluginText, AnArgumentComesBackAsItWasGiven) {
  // Backslashes matter only in front of a quote: n backslashes and a literal quote must be written
  // as 2n+1 backslashes and the quote, so the two in the eighth case become five. A trailing
  // backslash, as in dir\, must be doubled if the argument is wrapped in quotes, or it would
  // escape the closing one. The empty argument needs a bare pair of quotes to exist at all.
  const wchar_t* cases[] = {L"a b", L"plain", L"", L"say \"hi\"", L"x\" & calc.exe & \"", L"dir\\", L"c:\\a b\\",
                            L"back\\\\\"slash", L"it's"};
  for (const wchar_t* arg : cases) {
    std::wstring line = L"prog.exe " + VqQuoteArgument(arg);
    std::vector<std::wstring> back = SplitBack(line);
    // Fatal, because back[1] is read next; an argument that vanished or fell apart at a space
    // gives a size other than two.
    ASSERT_EQ(2u, back.size()) << line;
    EXPECT_EQ(arg, back[1]) << line;
  }
  // The round trip accepts any equivalent spelling, so this pins the exact text once.
  EXPECT_EQ(L"\"a b\"", VqQuoteArgument(L"a b"));
}

TEST(PluginText, OnlyAProgramDirectlyInTheRuntimeFolderIsStarted) {
  const std::wstring folder = L"C:\\run\\";
  // The path is normalised first and compared afterwards: sub\..\tool.exe collapses into the
  // folder and passes, while ..\Windows\system32\cmd.exe ends up outside it. Case is ignored in
  // the comparison but kept in the result, and forward slashes become backslashes. An empty result
  // means refused, which also covers a stream name after a colon and the folder itself.
  struct Case {
    const wchar_t* program;
    const wchar_t* full;
  } cases[] = {{L"C:\\run\\tool.exe", L"C:\\run\\tool.exe"},
               {L"c:/RUN/tool.exe", L"c:\\RUN\\tool.exe"},
               {L"C:\\run\\sub\\tool.exe", L""},
               {L"C:\\run\\..\\Windows\\system32\\cmd.exe", L""},
               {L"C:\\run\\sub\\..\\tool.exe", L"C:\\run\\tool.exe"},
               {L"C:\\runner\\tool.exe", L""},
               {L"C:\\run\\tool.txt:x.exe", L""},
               {L"\\\\server\\run\\tool.exe", L""},
               {L"C:\\run\\", L""},
               {L"", L""}};
  for (const Case& c : cases) EXPECT_EQ(c.full, VqProgramOfFolder(c.program, folder)) << c.program;
  // With no folder, or a lone backslash as the folder, nothing qualifies, even where the program
  // text begins with it.
  EXPECT_EQ(L"", VqProgramOfFolder(L"C:\\run\\tool.exe", L""));
  EXPECT_EQ(L"", VqProgramOfFolder(L"\\tool.exe", L"\\"));
}

TEST(PluginText, SubKeyIsBase64OfUtf16) {
  // Eight base64 characters carry six bytes, which make three little-endian UTF-16 units.
  // Undecodable text gives the same empty result as empty input.
  EXPECT_EQ(L"abc", VqDecodeSubKey("YQBiAGMA"));
  EXPECT_EQ(L"", VqDecodeSubKey(""));
  EXPECT_EQ(L"", VqDecodeSubKey("!!!"));
}

TEST(PopupOptionsGrammar, Cases) {
  struct Case {
    const wchar_t* text;
    // A member pointer lets one table check different int fields; the string field startXml is
    // checked after the loop.
    int PopupOptions::*field;
    int expected;
  } cases[] = {
      {L"title=no", &PopupOptions::titleBar, 1},
      {L"title=FALSE", &PopupOptions::titleBar, 0},
      {L"titlebar = 0", &PopupOptions::titleBar, 0},
      {L"Closeflag=\"false\"", &PopupOptions::closeFlag, 0},
      {L"winlevel=", &PopupOptions::winLevel, 0},
      {L"winlevel=2", &PopupOptions::winLevel, 2},
      {L"winlevel=-2, border=0", &PopupOptions::border, 0},
      {L"winlevel=-2, border=0", &PopupOptions::winLevel, -2},
      {L"taskbar=yes", &PopupOptions::taskBar, 0},
      {L"taskbar=true", &PopupOptions::taskBar, 1},
      {L"taskbar=1", &PopupOptions::taskBar, 1},
      {L"resize=1,autosize=0", &PopupOptions::autoSize, 0},
      {L"resize=1,autosize=0", &PopupOptions::resize, 1},
      {L"width=300, height=200", &PopupOptions::width, 300},
      {L"width=300, height=200", &PopupOptions::height, 200},
      {L"session=false", &PopupOptions::session, 0},
      {L"session=x", &PopupOptions::session, 1},
      {L"statusbar=1", &PopupOptions::statusBar, 0},
      {L"nomove=1", &PopupOptions::noMove, 1},
      {L"scroll=TRUE", &PopupOptions::scroll, 1},
      // A single item is also read as a variable list.
      {L"width=120 height=90", &PopupOptions::height, 90},
      {L"width=120 height=90", &PopupOptions::width, 120},
      {L"", &PopupOptions::modal, 1},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so no value carries over from the row before and the empty text shows
    // the defaults.
    PopupOptions o;
    ReadPopupOptions(c.text, o);
    EXPECT_EQ(c.expected, o.*(c.field)) << testing::PrintToString(std::wstring(c.text));
  }
  PopupOptions o;
  // The comma inside the quotes must not end the item, and title=0 behind it proves that reading
  // resumes at the right place. The quotes are dropped from the stored value.
  ReadPopupOptions(L"startxml=\"a,b.xml\", title=0", o);
  EXPECT_EQ(L"a,b.xml", o.startXml);
  EXPECT_EQ(0, o.titleBar);
}

struct LocatorStep {
  const wchar_t* kind;  // null: the version alone
  const wchar_t* version;  // null: the kind alone
  // The row expected after this step, which depends on the steps before it as well.
  int row;
};

TEST(PluginLocator, KindAndVersionChooseTheProductRow) {
  struct Case {
    const char* name;
    std::vector<LocatorStep> steps;
  } cases[] = {
      {"the plug-in's own calls", {{L"WIN32", nullptr, 3}, {nullptr, L"3.2", 21}}},
      {"3.3 is no version here", {{L"WIN32", nullptr, 3}, {nullptr, L"3.3", 3}}},
      {"versions compare in any case", {{L"WIN32", nullptr, 3}, {nullptr, L"3.1p", 15}}},
      {"an unknown kind is WIN32", {{L"PALM", nullptr, 3}, {nullptr, L"3.11", 17}}},
      {"simulator kinds", {{nullptr, L"3.1L", 11}, {L"simu", nullptr, 14}}},
      {"no row of the pair keeps the row", {{L"WIN32U", nullptr, 4}, {nullptr, L"3.1P", 16}, {L"SIM", nullptr, 16}}},
      {"an empty kind", {{L"", nullptr, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One locator runs through all steps of a case, since a kind and a version set separately
    // combine into the row.
    Qz_VqpConfiguration locator(false);
    EXPECT_EQ(2, locator.CurrentRow());
    for (const LocatorStep& step : c.steps) {
      if (step.kind) locator.SetPlatformKind(step.kind);
      if (step.version) locator.SetVersion(step.version);
      EXPECT_EQ(step.row, locator.CurrentRow());
    }
  }
  Qz_VqpConfiguration locator(false);
  // A refused version leaves the earlier one in place, whereas an unknown kind is replaced by
  // WIN32; the row numbers alone would not show what is reported.
  locator.SetVersion(L"3.3");
  EXPECT_EQ(L"3.0", locator.Version());
  locator.SetPlatformKind(L"palm");
  EXPECT_EQ(L"WIN32", locator.Kind());
}

TEST(PluginLocator, OnlyTheVersionOfThePluginReadsTheLowIntegrityKey) {
  Qz_VqpConfiguration locator(false);
  EXPECT_EQ(L"Software\\AppDataLow\\SoftWare\\Orvantek\\Velquin320", locator.BaseKey(locator.Row(21)));
  EXPECT_EQ(L"Software\\AppDataLow\\SoftWare\\Orvantek\\Velquin320U", locator.BaseKey(locator.Row(24)));
  EXPECT_EQ(L"Software\\Orvantek\\Velquin310P", locator.BaseKey(locator.Row(15)));
  EXPECT_EQ(L"Software\\Orvantek\\Velquin3", locator.BaseKey(locator.Row(3)));
  // Rows hold their cache folder as an unexpanded placeholder.
  for (int i = 0; i < Qz_VqpConfiguration::kRowCount; ++i) {
    EXPECT_EQ(0, locator.Row(i).device) << i;
    EXPECT_EQ(L"%INSTALL%Cache\\", locator.Row(i).cacheFolder) << i;
  }
}

TEST(PluginLocator, PlaceholdersExpandIntoTheirFolders) {
  // A row at the installation placeholder whose keys no program here
  // writes.
  Qz_VqpConfiguration locator;
  locator.SetPlatformKind(L"SIMU");
  ASSERT_EQ(6, locator.CurrentRow());
  // Given without a trailing backslash; the resolved folders below all carry one.
  locator.SetRuntimeFolder(L"C:\\run");
  const Qz_MachineFolders& f = locator.Folders();
  struct Case {
    const wchar_t* path;
    int code;
    std::wstring out;  // "<as before>": untouched
  } cases[] = {
      {L"", 0, L""},
      {L"{00000000-0000}", 0, L"<as before>"},
      {L"plain\\x", 0, L"plain\\x"},
      {L"%INSTALL", 0xFFFF, L"%INSTALL"},
      {L"%install%bin", 12295, L"C:\\run\\bin\\"},
      {L"%EXECPATH%", 12304, L"C:\\run\\"},
      {L"%Component%x", 12296, L"C:\\run\\Component\\x\\"},
      {L"%NOSUCH%y\\", 12298, L"C:\\run\\y\\"},
      {L"%SYSTEM%", 3, f.system},
      {L"%WINDOW%a", 2, f.windows + L"a\\"},
      {L"%PROGRAM FILES%", 4, f.programFiles},
      {L"%APPDATALOW%", 32781, f.lowData},
      {L"%ORVAN%", 4101, f.programFiles + L"Orvantek\\"},
      {L"%USERAPP_VQP%z", 49185, L"<as before>"},
      {L"%USERAPP_ORVAN%", 32800, L"<as before>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path, c.path + wcslen(c.path)));
    // The marker tells an output that was left alone from one set to empty, as the first case
    // does.
    std::wstring out = L"<as before>";
    EXPECT_EQ(c.code, locator.ResolvePath(c.path, out));
    EXPECT_EQ(c.out, out);
  }
  EXPECT_EQ(L"C:\\run\\", locator.GetInstallFolder());
  // Were this folder empty, the %SYSTEM% case could pass by comparing two empty strings.
  EXPECT_FALSE(f.system.empty());
  EXPECT_EQ(std::wstring::npos, f.localData.find(L"%User%"));
}

// The registry of a version no other program of these machines uses.
class LocatorRegistry : public ::testing::Test {
 protected:
  const std::wstring base = L"Software\\Orvantek\\Velquin310P";
  // Also cleared beforehand, so values left by an aborted run cannot leak in. A missing key only
  // yields an error code, which is ignored.
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, base.c_str()); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, base.c_str()); }
  void Set(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY k;
    // A failed assertion here leaves only this helper, not the calling test.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k,
                                             nullptr));
    // The size is in bytes and includes the terminating null: E:\app has six characters, so 14
    // bytes.
    RegSetValueExW(k, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
  }
  std::wstring Resolve(Qz_VqpConfiguration& locator, const wchar_t* path) {
    std::wstring out;
    locator.ResolvePath(path, out);
    return out;
  }
};

TEST_F(LocatorRegistry, TheRowsSettingsReplaceItsFolders) {
  Qz_VqpConfiguration plain(false);
  plain.SetVersion(L"3.1P");
  EXPECT_EQ(plain.Folders().windows, plain.GetInstallFolder());  // the row's %WINDOW%
  EXPECT_EQ(plain.Folders().windows + L"Component\\", Resolve(plain, L"%COMPONENT%"));

  // Written before the second locator selects its version, because that is when the row's key is
  // read.
  Set(base, L"EXECPATH", L"D:\\vq310p");
  Set(base + L"\\Settings", L"ComponentPath", L"%COMPONENT%mods");
  Set(base + L"\\Settings", L"CacheDir", L"D:\\cache\\");
  Qz_VqpConfiguration locator(false);
  locator.SetVersion(L"3.1P");
  EXPECT_EQ(15, locator.CurrentRow());
  EXPECT_EQ(L"D:\\vq310p\\", locator.GetInstallFolder());
  // The %COMPONENT% inside the setting stands for the default folder below the new EXECPATH, so
  // mods is appended to D:\vq310p\Component\. The closing backslash comes only from ResolvePath.
  EXPECT_EQ(L"D:\\vq310p\\Component\\mods", locator.Row(15).componentFolder);
  EXPECT_EQ(L"D:\\vq310p\\Component\\mods\\", Resolve(locator, L"%COMPONENT%"));
  EXPECT_EQ(L"D:\\cache\\", locator.Row(15).cacheFolder);
}

TEST_F(LocatorRegistry, TheApplicationsSettingsComeFirst) {
  Set(base, L"EXECPATH", L"D:\\vq310p");
  // The same value name exists in the base key, and the one in the Demo subkey must win.
  Set(base + L"\\Demo", L"EXECPATH", L"E:\\app");
  Set(base + L"\\Demo", L"SEXECPATH", L"F:\\sim");
  Set(base + L"\\Demo", L"ComponentPath", L"%COMPONENT%own");
  Qz_VqpConfiguration locator(false);
  locator.SetVersion(L"3.1P");
  EXPECT_EQ(L"E:\\app", locator.AppExecPath());
  EXPECT_EQ(L"E:\\app\\", locator.GetInstallFolder());
  EXPECT_EQ(L"E:\\app\\x\\", Resolve(locator, L"%INSTALL%x"));
  EXPECT_EQ(L"%INSTALL%Component\\own", locator.AppComponentPath());
  EXPECT_EQ(L"E:\\app\\Component\\own\\", Resolve(locator, L"%COMPONENT%"));
  // The version alone is read again, with the key of its row.
  locator.SetVersion(L"3.1L");
  // The application's path must be cleared on the change of version, not carried over from the
  // previous key.
  EXPECT_EQ(L"", locator.AppExecPath());
}

}  // namespace
