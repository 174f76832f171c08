// The update page and its script on real files: the property lines by kind
// and start value, the required rows and the checks in order, the shortcut
// function, values that cannot leave their strings, the "html" extension.
// page_node_check.py runs the program with VQ_PAGE_OUT set and has node
// check the script file and every script of the page.
#include "NxdUpdatePage.h"

#include <gtest/gtest.h>

#include <qz/QzFile.h>

#include <string>

#include "shell_test_util.h"

namespace {

// Fills in one sample update page, varies single values and compares the generated HTML and script
// text with literal expectations. Each test starts from Sample(), which gives a page that passes
// the checks, and then calls Build, Check or Write on it. Row() turns a property name into the
// index that a property table shares with the page's array of values. The last test works on real
// files and reads them back through ReadUtf8().
class CUpdatePageApp : public CWinApp {
 public:
  CUpdatePageApp() : CWinApp(L"NxdUpdatePageTests") {}
};
CUpdatePageApp theApp;

// A file that cannot be read gives an empty string, so the failure shows up in the searches that
// follow. The first conversion call only measures. Because the byte length is passed, the count
// includes no terminator and w gets exactly n characters.
std::wstring ReadUtf8(const std::wstring& path) {
  Qz_Buffer b;
  if (Qz_File::ReadFile(path.c_str(), b) < 0) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, b.GetData(), b.GetLength(), nullptr, 0);
  std::wstring w(n, L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, b.GetData(), b.GetLength(), &w[0], n);
  return w;
}

// Names are compared exactly, including case. Callers use the result directly as an index, so a
// name passed here has to be in the table.
int Row(const std::vector<NxdPageProperty>& table, LPCWSTR name) {
  for (size_t i = 0; i < table.size(); ++i)
    if (wcscmp(table[i].name, name) == 0) return (int)i;
  return -1;
}

NxdUpdatePage Sample() {
  NxdUpdatePage p;
  p.classId = L"{11111111-2222-3333-4444-555555555555}";
  p.codeBase = L"http://127.0.0.1/cab/Velquin_Updater320.cab";
  p.version = L"3,2,0,41";
  // general[i] holds the value of row i in the general property table, and detail pairs with its
  // own table in the same way. Looking rows up by name keeps the tests independent of the row
  // numbers.
  const auto& g = NxdPageGeneralProperties();
  p.general[Row(g, L"Device")] = L"WIN32U";
  p.general[Row(g, L"Key")] = L"Fixture";
  p.general[Row(g, L"UpdateURL")] = L"http://127.0.0.1/update.xml";
  p.general[Row(g, L"StartXML")] = L"http://127.0.0.1/start.xml";
  return p;
}

// Width, Retry, TimeOut and Launch are never set here, yet their lines are expected with their
// start values. Left is also untouched but must have no line, and ReInstall has none because
// "false" equals its start state apart from case. Numbers appear bare, as in Top=10, and texts in
// quotes.
TEST(UpdatePage, PropertyLinesByKindAndStartValue) {
  NxdUpdatePage p = Sample();
  const auto& d = NxdPageDetailProperties();
  p.detail[Row(d, L"Top")] = L"10";
  p.detail[Row(d, L"ReInstall")] = L"false";  // the start state in another case
  p.detail[Row(d, L"Scroll")] = L"TRUE";
  p.detail[Row(d, L"UpdateKillVelquin")] = L"KILL";
  CString page, script, message;
  int field = 0;
  ASSERT_TRUE(p.Build(page, script, message, field)) << message.GetString();
  struct Case {
    // Entries with tabs and a line end pin a complete line. The shorter absent ones stop before
    // the value, so they catch the property whatever it was set to.
    LPCWSTR line;
    bool present;
  } cases[] = {
      {L"\t\t\tVqInstaller.Width=\"800\";\r\n", true},  {L"\t\t\tVqInstaller.Retry=2;\r\n", true},
      {L"\t\t\tVqInstaller.TimeOut=30;\r\n", true},     {L"\t\t\tVqInstaller.Device=\"WIN32U\";\r\n", true},
      {L"\t\t\tVqInstaller.Version=\"3.2\";\r\n", true}, {L"\t\t\tVqInstaller.Launch=\"TRUE\";\r\n", true},
      {L"\t\t\tVqInstaller.Top=10;\r\n", true},         {L"VqInstaller.Left", false},
      {L"VqInstaller.ReInstall", false},                {L"\t\t\tVqInstaller.Scroll=\"TRUE\";\r\n", true},
      {L"\t\t\tVqInstaller.UpdateKillVelquin=\"KILL\";\r\n", true},
      {L"VqInstaller.UpdateURL=", false},
      {L"VqInstaller.UpdateURL = \"http://127.0.0.1/update.xml\";", true},
      {L"VqInstaller.ComponentPath", false},
      {L"CreateVqInstlr(\"VqInstaller\",\"WIN32U\",\"3.2\",\"Fixture\");", true},
      {L"charset=utf-8", true},
      {L"function makeShortCut", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.present, page.Find(c.line) >= 0) << c.line;
  // Position 0 means that nothing, not even a blank line, comes before the tag.
  EXPECT_EQ(0, page.Find(L"<html>"));
  // Find gives -1 for a missing line, which would satisfy this comparison for Device, but the
  // table above already requires both lines.
  EXPECT_LT(page.Find(L"VqInstaller.Device="), page.Find(L"VqInstaller.Top="));  // general rows first
  // The sample's class id has braces; the script must carry it without them after "clsid:".
  EXPECT_NE(-1, script.Find(L"classid=\"clsid:11111111-2222-3333-4444-555555555555\""));
  EXPECT_NE(-1, script.Find(L"codebase=\"http://127.0.0.1/cab/Velquin_Updater320.cab#VERSION=3,2,0,41\""));
  EXPECT_NE(-1, script.Find(L"function ObjectVqInstlr(strID, Device,Version,Key)"));
  EXPECT_NE(-1, script.Find(L"return \"VISTA\";"));
}

// Each row but the last spoils one field and names the message expected for it. The last row
// passes, which also shows that a class id without braces and a version with dots instead of
// commas are accepted.
TEST(UpdatePage, ChecksInOrder) {
  struct Case {
    LPCWSTR what;
    LPCWSTR classId, codeBase, version, device, key;
    LPCWSTR message;
  } cases[] = {
      {L"class id", L"", L"c.cab", L"3,2,0,1", L"WIN32U", L"K", L"Class Id is empty! Please enter Class Id."},
      {L"not a class id", L"{x}", L"c.cab", L"3,2,0,1", L"WIN32U", L"K",
       L"Class Id is not a class identifier (xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx)."},
      {L"code base", L"11111111-2222-3333-4444-555555555555", L"", L"3,2,0,1", L"WIN32U", L"K",
       L"Code base is empty! Please enter Code base."},
      {L"version", L"11111111-2222-3333-4444-555555555555", L"c.cab", L"", L"WIN32U", L"K",
       L"Version is empty! Please enter Version."},
      {L"not n,n,n,n", L"11111111-2222-3333-4444-555555555555", L"c.cab", L"3,2\");alert(1);//", L"WIN32U", L"K",
       L"Version is not n,n,n,n."},
      {L"device", L"11111111-2222-3333-4444-555555555555", L"c.cab", L"3.2.0.1", L"", L"K",
       L"Device is empty, Please enter Device"},
      {L"key", L"11111111-2222-3333-4444-555555555555", L"c.cab", L"3.2.0.1", L"WIN32U", L"",
       L"Key is empty, Please enter Key"},
      {L"all there", L"11111111-2222-3333-4444-555555555555", L"c.cab", L"3.2.0.1", L"SIMU", L"K", L""},
  };
  for (const Case& c : cases) {
    // A fresh sample for each row keeps one row's bad value out of the next.
    NxdUpdatePage p = Sample();
    p.classId = c.classId;
    p.codeBase = c.codeBase;
    p.version = c.version;
    p.general[Row(NxdPageGeneralProperties(), L"Device")] = c.device;
    p.general[Row(NxdPageGeneralProperties(), L"Key")] = c.key;
    CString message;
    int field = 0;
    // The expected result follows from the message: an empty text means that Check must succeed.
    // Comparing with FALSE turns the BOOL into a bool, so both sides have the same type.
    EXPECT_EQ(*c.message == 0, p.Check(message, field) != FALSE) << c.what;
    EXPECT_STREQ(c.message, message) << c.what;
  }
  // A number property that is not a number is refused.
  NxdUpdatePage p = Sample();
  // Number lines are written without quotes, as in Retry=2;, so whatever followed the semicolon
  // would become a statement of its own.
  p.general[Row(NxdPageGeneralProperties(), L"Retry")] = L"2;alert(1)";
  CString message;
  int field = 0;
  EXPECT_FALSE(p.Check(message, field));
  EXPECT_STREQ(L"Retry is not a number.", message);
}

// The key holds both kinds of quote, a backslash, a closing script tag and a line break. Quotes
// and backslashes get a backslash in front, so a"b becomes a\"b. The angle brackets become \x3C
// and \x3E, because an HTML parser ends a script at its closing tag even inside a string.
TEST(UpdatePage, ValuesStayInsideTheirStrings) {
  NxdUpdatePage p = Sample();
  p.general[Row(NxdPageGeneralProperties(), L"Key")] = L"a\"b'c\\d</script><b>\r\n";
  p.codeBase = L"x.cab\"><script>alert(1)</script>";
  // In the shortcut function the key passes two layers. Quoting for the command line turns a"b
  // into a\"b, and the script string then turns that into a\\\"b.
  p.shortcutFunction = TRUE;
  CString page, script, message;
  int field = 0;
  ASSERT_TRUE(p.Build(page, script, message, field)) << message.GetString();
  EXPECT_EQ(-1, page.Find(L"</script><b>"));
  EXPECT_NE(-1, page.Find(L"VqInstaller.Key=\"a\\\"b\\'c\\\\d\\x3C/script\\x3E\\x3Cb\\x3E\\r\\n\";"));
  EXPECT_EQ(-1, script.Find(L"<script>alert"));
  // The code base sits in an HTML attribute that is itself inside a script string. A quote
  // therefore becomes &quot; first, and then its ampersand becomes \x26.
  EXPECT_NE(-1, script.Find(L"x.cab\\x26quot;\\x26gt;\\x26lt;script"));
  // The shortcut function with the default image.
  // The key is one argument of the shortcut's command line, quoted by the system's rules.
  EXPECT_NE(-1, page.Find(L"var strCommand = '-V 3.2 -D WIN32U -R FALSE -K \\\"a\\\\\\\"b\\'c\\\\d\\x3C/script"));
  // No UBKImage is set here, so the default picture is named; the file test below sets one and
  // finds it in the same place.
  EXPECT_NE(-1, page.Find(L"-BI \\\"%component%next_upd.gif\\\" ';"));
  // The blanks and the text that looks like another option must stay inside the one quoted -K
  // argument, with -L following directly after it.
  p.general[Row(NxdPageGeneralProperties(), L"Key")] = L"My App -X http://elsewhere/start.xml";
  ASSERT_TRUE(p.Build(page, script, message, field)) << message.GetString();
  EXPECT_NE(-1, page.Find(L"-K \\\"My App -X http://elsewhere/start.xml\\\" -L TRUE")) << page.GetString();
  EXPECT_NE(-1, page.Find(L"VqInstaller.MakeShortCut(\"%system%DiVirized320.exe\", strCommand, \"ICON NAME\", "
                          L"\"%Component%icon_next.ico\", \"\");"));
}

TEST(UpdatePage, WritesThePageAndTheScriptBesideIt) {
  shelltest::TempFolder dir(L"update_page");
  wchar_t out[MAX_PATH] = L"";
  // The call returns 0 when the variable is not set, and the files then go to the temporary
  // folder. Otherwise they are written to the named folder, where they remain for node to read.
  const bool forNode = GetEnvironmentVariableW(L"VQ_PAGE_OUT", out, MAX_PATH) > 0;
  const std::wstring folder = forNode ? std::wstring(out) : dir.str();
  NxdUpdatePage p = Sample();
  p.shortcutFunction = TRUE;
  p.detail[Row(NxdPageDetailProperties(), L"UBKImage")] = L"%COMPONENT%bk.gif";
  p.general[Row(NxdPageGeneralProperties(), L"Key")] = L"Quote\" and </script>";
  CString written, error;
  ASSERT_TRUE(p.Write((folder + L"\\update.htm").c_str(), written, error)) << error.GetString();
  // The path passed in ends in .htm; written reports the name that was really used.
  EXPECT_EQ(folder + L"\\update.html", std::wstring(written.GetString()));
  std::wstring page = ReadUtf8(written.GetString());
  // These characters only come back intact if the page was written as UTF-8, since ReadUtf8()
  // decodes it as that.
  EXPECT_NE(std::wstring::npos, page.find(L"confirm(\"\xC804\xC6A9\xBE0C\xB77C\xC6B0\xC800\xB85C"));
  EXPECT_NE(std::wstring::npos, page.find(L"-BI \\\"%COMPONENT%bk.gif\\\" ';"));
  std::wstring script = ReadUtf8(folder + L"\\VqInstaller320.js");
  EXPECT_NE(std::wstring::npos, script.find(L"function CreateVqInstlr(strID, Device,Version,Key)"));
  // The extension is replaced, or added when there is none, and an existing .HTML keeps its case.
  // The dot in the folder name a.b must not be taken for the start of an extension.
  struct Path {
    LPCWSTR in, out;
  } paths[] = {{L"C:\\a\\p.htm", L"C:\\a\\p.html"}, {L"C:\\a\\p.HTML", L"C:\\a\\p.HTML"},
               {L"C:\\a.b\\p", L"C:\\a.b\\p.html"}, {L"C:\\a\\p.txt", L"C:\\a\\p.html"}};
  for (const Path& c : paths) EXPECT_STREQ(c.out, NxdPagePath(c.in)) << c.in;
  // A folder that is not there: the reason.
  EXPECT_FALSE(p.Write((dir.str() + L"\\none\\u.html").c_str(), written, error));
  // The error has to name the path that failed, not just say that writing failed.
  EXPECT_NE(-1, error.Find(L"none\\u.html"));
}

}  // namespace
