// The quoting of a started program's arguments, the page's sub-key and
// the options grammar of the pop-up windows.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include "PluginText.h"
#include "PopupOptions.h"

namespace {

// What the C run time's argument split reads back from a quoted argument.
std::vector<std::wstring> SplitBack(const std::wstring& line) {
  int n = 0;
  LPWSTR* argv = CommandLineToArgvW(line.c_str(), &n);
  std::vector<std::wstring> out(argv, argv + n);
  LocalFree(argv);
  return out;
}

TEST(PluginText, AnArgumentComesBackAsItWasGiven) {
  const wchar_t* cases[] = {L"a b", L"plain", L"", L"say \"hi\"", L"x\" & calc.exe & \"", L"dir\\", L"c:\\a b\\",
                            L"back\\\\\"slash", L"it's"};
  for (const wchar_t* arg : cases) {
    std::wstring line = L"prog.exe " + VqQuoteArgument(arg);
    std::vector<std::wstring> back = SplitBack(line);
    ASSERT_EQ(2u, back.size()) << line;
    EXPECT_EQ(arg, back[1]) << line;
  }
  EXPECT_EQ(L"\"a b\"", VqQuoteArgument(L"a b"));
}

TEST(PluginText, OnlyAProgramDirectlyInTheRuntimeFolderIsStarted) {
  const std::wstring folder = L"C:\\run\\";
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
  EXPECT_EQ(L"", VqProgramOfFolder(L"C:\\run\\tool.exe", L""));
  EXPECT_EQ(L"", VqProgramOfFolder(L"\\tool.exe", L"\\"));
}

TEST(PluginText, SubKeyIsBase64OfUtf16) {
  EXPECT_EQ(L"abc", VqDecodeSubKey("YQBiAGMA"));
  EXPECT_EQ(L"", VqDecodeSubKey(""));
  EXPECT_EQ(L"", VqDecodeSubKey("!!!"));
}

TEST(PopupOptionsGrammar, Cases) {
  struct Case {
    const wchar_t* text;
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
    PopupOptions o;
    ReadPopupOptions(c.text, o);
    EXPECT_EQ(c.expected, o.*(c.field)) << testing::PrintToString(std::wstring(c.text));
  }
  PopupOptions o;
  ReadPopupOptions(L"startxml=\"a,b.xml\", title=0", o);
  EXPECT_EQ(L"a,b.xml", o.startXml);
  EXPECT_EQ(0, o.titleBar);
}

}  // namespace
