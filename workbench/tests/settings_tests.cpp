// Settings of the workbench: the options file with its defaults, the editor
// styles, the start files, the command line and the last service group.
#include <gtest/gtest.h>

#include <qz/QzValue.h>

#include "WqbSettings.h"
#include "WqbTestUtil.h"

using namespace wqbtest;

namespace {

const char kAdaptors[] =
    "<adaptors><item adaptor=\"TCP\" moudle=\"QzLinkwire\" name=\"tcp\" id=\"1\" type=\"TCP\" ver=\"1\"/></adaptors>";
// "Twin" stands under both server and local, so a lookup must respect the kind. "Prod" carries a
// stored password, which the command line can ask for with "*".
const char kServerEnv[] =
    "<environments>"
    "<server><s name=\"Prod\" grpname=\"PG\" ip=\"10.1.1.1\" port=\"7001\" adaptor=\"TCP\" DBUser=\"su\" DBPass=\"stored\"/>"
    "<s name=\"Twin\" grpname=\"TG\" ip=\"10.1.1.2\" port=\"7002\" adaptor=\"TCP\"/></server>"
    "<local><l name=\"Desk\" connection_str=\"DSN=x\" svc_forder=\"C:\\svc\" DBUser=\"lu\"/>"
    "<l name=\"Twin\" connection_str=\"DSN=y\" svc_forder=\"C:\\svc2\"/></local>"
    "<AspJsp><g name=\"Web\" baseurl=\"http://127.0.0.1/\" PrgmType=\"JSP\" DbType=\"SAP-BW\"/></AspJsp>"
    "</environments>";

// A program folder with both start files.
struct ProgramFolder {
  ScratchFolder dir{L"wqb_settings"};
  // LoadSettings refuses to start without the first two files. The options file is left out on
  // purpose, so a test begins with the defaults unless it writes one.
  ProgramFolder()
  {
    dir.Write(L"template\\orvan_template.xml", "<templates/>");
    dir.Write(L"wqb_adaptor.xml", kAdaptors);
    dir.Write(L"wqb_serverenv.xml", kServerEnv);
  }
  // Only the path is made up; no such file exists. LoadSettings needs it to find the folder it
  // lies in.
  std::wstring Exe() const { return dir.File(L"WQB320U.exe"); }
};

std::wstring Style(const WqbSettings& s, int row, int col)
{
  Qz_Variant v;
  s.styles.GetColumn(row, col, v);
  return W(v.ToString());
}

}  // namespace

// A first start has no options file, which is a normal case: result 0, the defaults and no message
// box.
TEST(WqbOptions, MissingFileGivesDefaultsAndNoMessage)
{
  RecordingSink sink;
  ProgramFolder pf;
  WqbSettings s;
  // Changed before loading, to show that the defaults replace what is in the table and do not just
  // fill empty cells.
  s.styles.SetColumn(3, kStyleName, L"Changed");
  ASSERT_EQ(0, s.LoadSettings(pf.Exe().c_str()));
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_EQ(pf.dir.Path(), W(s.programFolder));
  EXPECT_EQ(L"BIN", W(s.streamType));
  EXPECT_EQ(65001, s.codePage);
  EXPECT_EQ(1, s.adaptors.Count());
  ASSERT_EQ(WQB_STYLE_ROWS, s.styles.GetRowCount());
  // A sample of rows. Among them only Message, Source and Sql have an auto-indent setting; the
  // token rows leave it empty.
  struct Row { int row; const wchar_t* id; const wchar_t* fore; const wchar_t* indent; };
  const Row rows[] = {{0, L"General", L"gray", L""},      {1, L"Message", L"black", L"1"},
                      {2, L"Source", L"gray", L"1"},      {3, L"Keyword", L"blue", L""},
                      {4, L"Comment", L"darkolivegreen", L""}, {6, L"String", L"darkmagenta", L""},
                      {8, L"Sql", L"gray", L"1"},         {11, L"SqlNumber", L"darkred", L""},
                      {13, L"SqlOperator", L"black", L""}};
  for (const Row& r : rows) {
    EXPECT_EQ(r.id, Style(s, r.row, kStyleId));
    EXPECT_EQ(L"Fixedsys", Style(s, r.row, kStyleName)) << r.id;
    EXPECT_EQ(L"12", Style(s, r.row, kStyleSize)) << r.id;
    EXPECT_EQ(L"0", Style(s, r.row, kStyleBold)) << r.id;
    EXPECT_EQ(r.fore, Style(s, r.row, kStyleForecolor)) << r.id;
    EXPECT_EQ(L"WINDOW", Style(s, r.row, kStyleBackcolor)) << r.id;
    EXPECT_EQ(r.indent, Style(s, r.row, kStyleAutoIndent)) << r.id;
  }
}

// The first object is gone before the second one loads, so everything compared at the end has come
// from the file.
TEST(WqbOptions, SaveAndLoadRoundTrip)
{
  RecordingSink sink;
  ProgramFolder pf;
  {
    WqbSettings s;
    ASSERT_EQ(0, s.LoadSettings(pf.Exe().c_str()));
    s.autoopen = 1;
    s.access = 1;
    s.servicelog = 1;
    s.recvpacket = 1;
    // "&" and "<" must be escaped in an XML attribute; coming back unchanged shows that writing
    // and reading agree on it.
    s.lastServiceGroup = L"Desk & <Co>";
    s.lastServiceGroupKind = 0;
    s.styles.SetColumn(9, kStyleName, L"Courier New");
    s.styles.SetColumn(9, kStyleBold, L"700");
    s.styles.SetColumn(2, kStyleIndentGuide, L"0");
    ASSERT_EQ(0, s.SaveOptions());
  }
  std::string text = pf.dir.Read(L"wqb_options.xml");
  EXPECT_NE(std::string::npos, text.find("encoding=\"utf-8\"")) << text;
  // Flags that are off are written as "0" rather than left out, and the order of the attributes is
  // fixed. The last group follows because autoopen is on.
  EXPECT_NE(std::string::npos, text.find("autoopen=\"1\" access=\"1\" error=\"0\" general=\"0\" sendpacket=\"0\" "
                                         "recvpacket=\"1\" servicelog=\"1\" lastsvcgroup="))
      << text;
  WqbSettings back;
  ASSERT_EQ(0, back.LoadSettings(pf.Exe().c_str()));
  EXPECT_EQ(1, back.autoopen);
  EXPECT_EQ(1, back.access);
  EXPECT_EQ(0, back.error);
  EXPECT_EQ(1, back.recvpacket);
  EXPECT_EQ(1, back.servicelog);
  EXPECT_EQ(L"Desk & <Co>", W(back.lastServiceGroup));
  EXPECT_EQ(L"Courier New", Style(back, 9, kStyleName));
  EXPECT_EQ(L"700", Style(back, 9, kStyleBold));
  EXPECT_EQ(L"0", Style(back, 2, kStyleIndentGuide));
  // This cell was not changed, so it shows that a row with edits keeps its other defaults.
  EXPECT_EQ(L"blue", Style(back, 9, kStyleForecolor));
  EXPECT_TRUE(sink.boxes.empty());
}

// The last group is only of use for opening it at the start, so it is not written while autoopen
// is off, even though one is set.
TEST(WqbOptions, AutoopenOffWritesNoLastGroup)
{
  ProgramFolder pf;
  WqbSettings s;
  s.programFolder = pf.dir.Path().c_str();
  s.autoopen = 0;
  s.lastServiceGroup = L"Prod";
  s.lastServiceGroupKind = 1;
  ASSERT_EQ(0, s.SaveOptions());
  std::string text = pf.dir.Read(L"wqb_options.xml");
  EXPECT_EQ(std::string::npos, text.find("lastsvcgroup")) << text;
  WqbSettings back;
  back.programFolder = s.programFolder;
  // A value the load cannot produce here: 0 afterwards means that the missing attribute reset the
  // field.
  back.lastServiceGroupKind = 7;
  ASSERT_EQ(0, back.LoadOptions());
  EXPECT_EQ(0, back.lastServiceGroupKind);
}

TEST(WqbOptions, ElementCases)
{
  struct Case {
    const char* name;
    std::string xml;
    int result;
    // Only the beginning of the message, as the text after it varies.
    const wchar_t* box;  // the message shown, or null
  };
  const Case cases[] = {
      {"mismatched end tag", "<options><appinfo autoopen=\"1\"/></other>", -1, L"[WQB320-0534] Invalid XML."},
      {"no options root", "<settings/>", -1, L"[WQB320-0532] It is XML form mistake. ["},
      {"integer that is no number", "<options><appinfo access=\"yes\"/></options>", -1,
       L"[WQB320-0532] It is XML form mistake. ["},
      {"options without appinfo", "<options><font_info/></options>", 0, nullptr},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    ProgramFolder pf;
    pf.dir.Write(L"wqb_options.xml", c.xml);
    WqbSettings s;
    s.programFolder = pf.dir.Path().c_str();
    // A marker that no file here contains. Still finding 5 afterwards proves that the load did not
    // touch the field.
    s.access = 5;
    EXPECT_EQ(c.result, s.LoadOptions()) << c.name;
    if (c.box) {
      ASSERT_EQ(1u, sink.boxes.size()) << c.name;
      EXPECT_EQ(0u, sink.boxes[0].find(c.box)) << c.name << ": " << std::string(sink.boxes[0].begin(), sink.boxes[0].end());
    } else {
      EXPECT_TRUE(sink.boxes.empty()) << c.name;
    }
    if (c.result == 0) {
      EXPECT_EQ(5, s.access) << c.name << ": fields keep their values without appinfo";
    }
  }
}

namespace {

// An unreadable file gives a text that none of the expected contents equals, so it cannot be
// mistaken for an empty one.
std::string FileBytes(const std::wstring& path)
{
  Qz_Buffer b;
  if (Qz_File::ReadFile(path.c_str(), b) < 0) return "<unreadable>";
  return std::string(b.GetData(), b.GetLength());
}

}  // namespace

// An options file that is there but not taken in whole stays as the user
// left it at exit; the user's own save of the options writes it.
TEST(WqbOptions, FileNotTakenInWholeIsKeptAtExit)
{
  // A file that cannot be read still loads with 0, as the defaults are usable; bad content gives
  // -1. Both count as not taken in.
  struct Case { const char* name; std::string xml; bool locked; int load; const wchar_t* box; };
  const Case cases[] = {
      {"cannot be read", "<options><appinfo access=\"3\"/></options>", true, 0, L"[WQB320-0542]"},
      {"invalid XML", "<options><appinfo/></other>", false, -1, L"[WQB320-0534]"},
      {"no options root", "<settings keep=\"me\"/>", false, -1, L"[WQB320-0532]"},
      {"integer that is no number", "<options><appinfo access=\"yes\"/></options>", false, -1, L"[WQB320-0532]"},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    ProgramFolder pf;
    pf.dir.Write(L"wqb_options.xml", c.xml);
    std::wstring path = pf.dir.File(L"wqb_options.xml");
    // Held open without sharing, as another program may hold it.
    struct Lock {
      HANDLE h = INVALID_HANDLE_VALUE;
      // Resets the handle after closing it, so the destructor can call this again without closing
      // twice.
      void Release() { if (h != INVALID_HANDLE_VALUE) CloseHandle(h); h = INVALID_HANDLE_VALUE; }
      // Closes the file even when an ASSERT leaves the test early. The lock is declared after the
      // program folder and therefore goes before it.
      ~Lock() { Release(); }
    } lock;
    // Share mode 0 makes any further open fail as long as this handle lives.
    if (c.locked) lock.h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (c.locked) ASSERT_NE(INVALID_HANDLE_VALUE, lock.h) << c.name;
    WqbSettings s;
    s.programFolder = pf.dir.Path().c_str();
    EXPECT_EQ(c.load, s.LoadOptions()) << c.name;
    ASSERT_EQ(1u, sink.boxes.size()) << c.name;
    EXPECT_EQ(0u, sink.boxes[0].find(c.box)) << c.name;
    if (c.locked) {
      EXPECT_NE(std::wstring::npos, sink.boxes[0].find(L"wqb_options.xml")) << c.name;
      EXPECT_EQ(L"Fixedsys", Style(s, 2, kStyleName)) << c.name << ": the defaults are used";
      // Released before the exit save, so that the file staying as it was is due to the remembered
      // state and not to the lock.
      lock.Release();
    }
    EXPECT_EQ(1, s.OptionsFileKept()) << c.name;
    EXPECT_EQ(1, s.SaveOptionsAtExit()) << c.name;
    EXPECT_EQ(c.xml, FileBytes(path)) << c.name;
    ASSERT_EQ(0, s.SaveOptions()) << c.name;
    EXPECT_NE(std::string::npos, FileBytes(path).find("<options>")) << c.name;
    EXPECT_EQ(0, s.OptionsFileKept()) << c.name;
    EXPECT_EQ(0, s.SaveOptionsAtExit()) << c.name << ": once saved, the exit writes again";
    // Still the one message from loading: neither the skipped save nor the real one adds another.
    EXPECT_EQ(1u, sink.boxes.size()) << c.name;
  }
  // A file read whole, and a missing one, are written at exit.
  for (bool present : {true, false}) {
    ProgramFolder pf;
    if (present) pf.dir.Write(L"wqb_options.xml", "<options><appinfo access=\"3\"/></options>");
    WqbSettings s;
    s.programFolder = pf.dir.Path().c_str();
    ASSERT_EQ(0, s.LoadOptions());
    // The file holds no such value, so finding it afterwards proves that the exit has written.
    s.error = 7;
    EXPECT_EQ(0, s.SaveOptionsAtExit());
    EXPECT_NE(std::string::npos, FileBytes(pf.dir.File(L"wqb_options.xml")).find("error=\"7\"")) << present;
  }
}

// A row that is in the file is taken as it stands, with missing attributes as empty texts; only a
// row that is absent altogether gets its defaults. An element that names no row is passed over.
TEST(WqbOptions, StyleAttributesMissingOrEmpty)
{
  ProgramFolder pf;
  pf.dir.Write(L"wqb_options.xml",
               "<options><appinfo autoopen=\"0\"/><font_info>"
               "<Source name=\"Lucida\" size=\"10\" autoinentation=\"\"/>"
               "<Sql name=\"Mono\" viewindentationguide=\"1\" autoinentation=\"0\"/>"
               "<SqlString name=\"X\"/><Unknown name=\"Y\"/></font_info></options>");
  WqbSettings s;
  s.programFolder = pf.dir.Path().c_str();
  ASSERT_EQ(0, s.LoadOptions());
  EXPECT_EQ(L"Lucida", Style(s, 2, kStyleName));
  EXPECT_EQ(L"1", Style(s, 2, kStyleAutoIndent)) << "an empty autoinentation reads as 1";
  EXPECT_EQ(L"", Style(s, 2, kStyleIndentGuide));
  EXPECT_EQ(L"", Style(s, 2, kStyleForecolor)) << "a missing attribute is an empty text";
  EXPECT_EQ(L"0", Style(s, 8, kStyleAutoIndent));
  EXPECT_EQ(L"", Style(s, 12, kStyleSize));
  EXPECT_EQ(L"Fixedsys", Style(s, 1, kStyleName)) << "a missing row gets its defaults";
  EXPECT_EQ(L"black", Style(s, 1, kStyleForecolor));
}

TEST(WqbOptions, WriteFailureIsReported)
{
  RecordingSink sink;
  ProgramFolder pf;
  // A folder of that name makes writing the file fail without any change of access rights.
  CreateDirectoryW(pf.dir.File(L"wqb_options.xml").c_str(), nullptr);  // a folder where the file belongs
  WqbSettings s;
  s.programFolder = pf.dir.Path().c_str();
  EXPECT_EQ(-1, s.SaveOptions());
  ASSERT_EQ(1u, sink.boxes.size());
  EXPECT_NE(std::wstring::npos, sink.boxes[0].find(L"wqb_options.xml"));
}

TEST(WqbEditorStyle, RowIntoFontAndColours)
{
  WqbSettings s;
  s.styles.SetColumn(8, kStyleName, L"Consolas");
  s.styles.SetColumn(8, kStyleSize, L"11");
  s.styles.SetColumn(8, kStyleScript, L"129");
  s.styles.SetColumn(8, kStyleBold, L"700");
  // Any number but 0 means italic, and it comes out as 1 in the font.
  s.styles.SetColumn(8, kStyleItalic, L"2");
  s.styles.SetColumn(8, kStyleIndentGuide, L"1");
  s.styles.SetColumn(8, kStyleAutoIndent, L"0");
  LOGFONTW lf;
  // Start values that differ from the expected results, so a value that was not written would
  // show.
  COLORREF fore = 1, back = 1;
  int guide = 9, autoIndent = 9;
  // The row is called "Sql"; the lookup ignores case. With 0 as the last argument the size goes
  // into the height as it is.
  s.GetEditorStyle(L"sql", &lf, &fore, &back, &guide, &autoIndent, 0);
  EXPECT_STREQ(L"Consolas", lf.lfFaceName);
  EXPECT_EQ(11, lf.lfHeight);
  EXPECT_EQ(129, lf.lfCharSet);
  EXPECT_EQ(700, lf.lfWeight);
  EXPECT_EQ(1, lf.lfItalic);
  EXPECT_EQ(0, lf.lfUnderline);
  EXPECT_EQ(GetColorValue(L"gray"), fore);
  EXPECT_EQ(GetColorValue(L"WINDOW"), back);
  EXPECT_EQ(1, guide);
  EXPECT_EQ(0, autoIndent);

  HDC dc = GetDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  s.GetEditorStyle(L"Sql", &lf, nullptr, nullptr, nullptr, nullptr, 1);
  // With 1 as the last argument the size is in points and is turned into pixels, rounded by adding
  // half of 72. At 96 dpi: 11 * 96 + 36 = 1092, divided by 72 gives 15.
  EXPECT_EQ((11 * dpi + 36) / 72, lf.lfHeight);

  guide = 9;
  autoIndent = 9;
  s.GetEditorStyle(L"Keyword", &lf, &fore, &back, &guide, &autoIndent, 0);
  EXPECT_EQ(0, guide) << "token rows have no indentation guide";
  EXPECT_EQ(9, autoIndent) << "and leave the auto-indent flag as it was";
  lf.lfHeight = 77;
  // An unknown row changes nothing, so the height keeps its marker of 77.
  s.GetEditorStyle(L"NoSuchRow", &lf, &fore, &back, &guide, &autoIndent, 0);
  EXPECT_EQ(77, lf.lfHeight);
}

// The template list is looked for first, and the first missing file ends the start. With both
// missing there is still just one message, and it names the template list.
TEST(WqbStart, MissingStartFileShows531)
{
  struct Case { bool templates, adaptors; const wchar_t* missing; };
  const Case cases[] = {{false, true, L"\\template\\orvan_template.xml]"},
                        {true, false, L"\\wqb_adaptor.xml]"},
                        {false, false, L"\\template\\orvan_template.xml]"}};
  for (const Case& c : cases) {
    RecordingSink sink;
    ScratchFolder dir(L"wqb_start");
    if (c.templates) dir.Write(L"template\\orvan_template.xml", "<templates/>");
    if (c.adaptors) dir.Write(L"wqb_adaptor.xml", kAdaptors);
    WqbSettings s;
    EXPECT_EQ(-1, s.LoadSettings(dir.File(L"WQB320U.exe").c_str()));
    ASSERT_EQ(1u, sink.boxes.size());
    std::wstring expect = L"[WQB320-0531] Terminate Application!!! Can not find file that need in application. [" +
                          dir.Path() + c.missing;
    EXPECT_EQ(expect, sink.boxes[0]);
  }
}

// The number of parts decides the form. Six are address, port, group, user, password and service
// of a server given in full; five are kind, name, user, password and service of a listed entry. A
// "*" as password takes the stored one.
TEST(WqbStart, CommandLineCases)
{
  ProgramFolder pf;
  WqbSettings s;
  ASSERT_EQ(0, s.LoadSettings(pf.Exe().c_str()));
  struct Case {
    const wchar_t* line;
    int found;
    // Rows that are not found leave these null, which is why the loop moves on before it reads
    // them.
    const wchar_t *name, *grpname, *ip, *adaptor, *user, *pass, *service;
    int remote;
  };
  const Case cases[] = {
      {L"127.0.0.1 7001 G1 scott tiger SvcA", 1, L"G1", L"G1", L"127.0.0.1", L"TCP", L"scott", L"tiger", L"SvcA", 1},
      {L"  127.0.0.1   7001 G1 scott tiger   SvcA ", 1, L"G1", L"G1", L"127.0.0.1", L"TCP", L"scott", L"tiger", L"SvcA", 1},
      {L"1 Prod u2 p2 SvcB", 1, L"Prod", L"PG", L"10.1.1.1", L"TCP", L"u2", L"p2", L"SvcB", 1},
      {L"0 Desk u3 p3 SvcC", 1, L"Desk", L"", L"", L"ADO", L"u3", L"p3", L"SvcC", 0},
      {L"0 Twin u p SvcD", 1, L"Twin", L"", L"", L"ADO", L"u", L"p", L"SvcD", 0},
      {L"1 Twin u p SvcD", 1, L"Twin", L"TG", L"10.1.1.2", L"TCP", L"u", L"p", L"SvcD", 1},
      {L"1 Prod u2 * SvcB", 1, L"Prod", L"PG", L"10.1.1.1", L"TCP", L"u2", L"stored", L"SvcB", 1},
      {L"1 Desk u p SvcE", 0},   // kind 1 looks among remote entries only
      {L"2 Prod u p SvcE", 0},   // no such kind
      {L"1 prod u p SvcE", 0},   // names compare exactly
      {L"1 Prod u p", 0},        // four parts
      {L"a b c d e f g", 0},     // seven parts
      {L"", 0},
  };
  for (const Case& c : cases) {
    // The settings are loaded once for all rows, so the entry found by the row before has to go
    // first.
    s.ClearStartServer();
    EXPECT_EQ(c.found, s.ReadStartServer(c.line)) << std::wstring(c.line).c_str();
    if (!c.found) {
      EXPECT_EQ(nullptr, s.startServer);
      EXPECT_EQ(0, s.startedWithServer);
      continue;
    }
    ASSERT_NE(nullptr, s.startServer);
    const SERVER_INFO& e = *s.startServer;
    EXPECT_EQ(c.name, W(e.name));
    EXPECT_EQ(c.grpname, W(e.grpname));
    EXPECT_EQ(c.ip, W(e.ip));
    EXPECT_EQ(c.adaptor, W(e.adaptor));
    EXPECT_EQ(c.user, W(e.DBUser));
    EXPECT_EQ(c.pass, W(e.DBPass));
    EXPECT_EQ(c.remote, e.remote);
    // The entry comes without services; finding it does not fetch its list.
    EXPECT_EQ(0, e.list.Count());
    EXPECT_EQ(c.service, W(s.startService));
    EXPECT_EQ(1, s.startedWithServer);
  }
}

// The entry's kind picks a module name from the environment file. "320" is appended, then "U.DLL"
// if the name has no "." in it: "SvrMod" becomes "SvrMod320U.DLL", and an empty name becomes
// "320U.DLL".
TEST(WqbStart, LastServiceGroupWithItsModule)
{
  ProgramFolder pf;
  pf.dir.Write(L"wqb_environment.xml",
               "<adaptors><a name=\"Server\" module=\"SvrMod\"/><a name=\"local\" module=\"LocMod.dll\"/>"
               "<a name=\"Asp/Jsp\" module=\"\"/></adaptors>");
  WqbSettings s;
  ASSERT_EQ(0, s.LoadSettings(pf.Exe().c_str()));
  struct Case { const wchar_t* group; int kind; int found; const wchar_t* module; const wchar_t* ip; };
  const Case cases[] = {
      {L"Prod", 1, 1, L"SvrMod320U.DLL", L"10.1.1.1"},
      {L"Twin", 0, 1, L"LocMod.dll320", L""},  // found among the local entries; its name holds a "."
      {L"Twin", 1, 1, L"SvrMod320U.DLL", L"10.1.1.2"},
      {L"Web", 1, 1, L"320U.DLL", L""},
      {L"Desk", 1, 0, nullptr, nullptr},
      {L"Nobody", 0, 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    s.ClearStartServer();
    s.lastServiceGroup = c.group;
    s.lastServiceGroupKind = c.kind;
    EXPECT_EQ(c.found, s.FindLastServiceGroup()) << c.group;
    // Stays 0 here, which tells a reopened group from a server given on the command line.
    EXPECT_EQ(0, s.startedWithServer);
    if (!c.found) {
      EXPECT_EQ(nullptr, s.startServer);
      // A group that is gone is only logged, with no message box at the start. "Desk" with kind 1
      // fails although a local entry has that name.
      ASSERT_EQ(1u, sink.lines.size());
      EXPECT_EQ(std::wstring(L"Faild open the [ ") + c.group + L" ]", sink.lines[0]);
      continue;
    }
    ASSERT_NE(nullptr, s.startServer);
    EXPECT_EQ(c.module, W(EntryModulePath(*s.startServer))) << c.group;
    EXPECT_EQ(c.ip, W(s.startServer->ip)) << c.group;
  }
}

TEST(WqbStart, ModulePathAndHelpFile)
{
  // A name with a "." is taken as complete, and other names get "U.DLL". The empty name is a case
  // of its own and gets ".DLL" without the "U".
  const std::pair<const wchar_t*, const wchar_t*> modules[] = {
      {L"SvrMod320", L"SvrMod320U.DLL"}, {L"320", L"320U.DLL"}, {L"LocMod320.dll", L"LocMod320.dll"},
      {L"", L".DLL"}};
  for (auto& m : modules) {
    EXPECT_EQ(m.second, W(CompleteModulePath(m.first))) << m.first;
  }
  // 82 and 81 have manuals of their own; the other values tried, 49 and 1, both fall back to the
  // English one.
  const std::pair<int, const wchar_t*> help[] = {
      {82, L"Velquin_Manual.chm"}, {81, L"Velquin_Manual_JPN.chm"}, {49, L"Velquin_Manual_ENG.chm"}, {1, L"Velquin_Manual_ENG.chm"}};
  for (auto& h : help) {
    EXPECT_EQ(h.second, W(HelpFileName(h.first))) << h.first;
  }
  WqbSettings s;
  s.programFolder = L"C:\\Prog";
  // The program folder is stored without a trailing backslash, so the separator is added here
  // along with the "Help" folder.
  EXPECT_EQ(L"C:\\Prog\\Help\\Velquin_Manual_JPN.chm", W(s.HelpFilePath(81)));
}
