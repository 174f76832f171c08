// The Options dialog: its rules, OK and Cancel on a real options file, the
// deploy profile file, and the connection test against loopback FTP
// servers that the inet tests' ftp_peer.py starts around this program.
#include <gtest/gtest.h>
#include <mfclayer.h>
#include <qz/QzFile.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "NxdDlgOptionsRules.h"

namespace {

// Checks the rules behind the Options dialog without opening the dialog: values go into plain
// structs, the apply and store functions run on them, and the resulting options, style rows or
// profiles are compared. Most tests walk a table of cases with fresh values for each row. The
// profile tests also save to and load from files in the temporary folder. The connection test
// takes its ports and login from environment variables and is skipped when the port is not set.
std::wstring Env(const wchar_t* name) {
  const wchar_t* v = _wgetenv(name);
  return v ? v : L"";
}

// Whatever an earlier run left is removed first; otherwise the profile test that expects a missing
// file could load an old one.
std::filesystem::path FreshFolder(const wchar_t* name) {
  std::filesystem::path p = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(OptionsRules, CharsetTableHasEveryNameInOrderAndFindsWithoutCase) {
  int n = 0;
  const NxdCharsetEntry* t = NxdCharsetTable(&n);
  ASSERT_EQ(161, n);
  // The first and the last name pin the order of the table together with its count.
  EXPECT_EQ(std::wstring(L"ansi_x3.4-1986"), t[0].name);
  EXPECT_EQ(std::wstring(L"x0212"), t[n - 1].name);
  for (int i = 0; i < n; ++i) EXPECT_EQ(i, NxdFindCharset(t[i].name)) << t[i].name;  // no name twice
  // The names are looked up in whatever case the row has, so the code page is compared and not the
  // spelling.
  struct { const wchar_t* name; UINT cp; } cases[] = {
      {L"ansi_x3.4-1986", 1252}, {L"EUC-KR", 949}, {L"iso-8859-8-i", 38598}, {L"utf8", 65001}, {L"x0212", 932}};
  for (auto& c : cases) {
    int i = NxdFindCharset(c.name);
    ASSERT_GE(i, 0) << c.name;
    EXPECT_EQ(c.cp, t[i].codePage) << c.name;
  }
  // Not found is -1, because 0 is the index of the first entry.
  EXPECT_EQ(-1, NxdFindCharset(L"klingon"));
}

TEST(OptionsRules, GeneralApplyTakesTheBoxesTheNumbersAndOnlyUsableCharsets) {
  // One row is the input of the General page and the state expected after it is applied to options
  // that start with "euc-kr".
  struct Case {
    const wchar_t* selected;
    const wchar_t* typed;
    const wchar_t* grid;
    int dotsBox;
    const wchar_t* charset;  // defcharset afterwards ("euc-kr" before)
    int dots;
    const wchar_t* message;  // part of the Message pane text, or ""
  } cases[] = {
      {L"utf-8", L"utf-8", L"8", 1, L"utf-8", 1, L""},
      {L"", L"ascii", L"1", 1, L"ascii", 0, L""},               // grid 1: no dots whatever the box
      {L"", L"utf-16", L"8", 0, L"euc-kr", 0, L"\"utf-16\" (1200) is not support"},
      {L"", L"klingon", L"16", 1, L"euc-kr", 1, L"\"klingon\" (0) is not installed"},
      {L"iso-8859-8-i", L"", L"8", 1, nullptr, 1, nullptr},      // decided by the system
      {L"", L"", L"8", 1, L"euc-kr", 1, L""},
  };
  for (const Case& c : cases) {
    NxdOptions o;
    o.defcharset = L"euc-kr";
    NxdGeneralValues v = NxdGeneralFromOptions(o, 949);
    // The charset can come from the selected entry or from the typed text: the "ascii" row has
    // only typed text, the "iso-8859-8-i" row only a selection, and both have to be taken.
    v.charsetSelected = c.selected, v.charsetTyped = c.typed, v.gridText = c.grid, v.dots = c.dotsBox;
    v.undoText = L"77", v.autoopen = 1, v.viewlinked = 1;
    std::wstring messages;
    NxdApplyGeneral(v, o, messages);
    SCOPED_TRACE(c.typed);
    // The numbers and boxes are applied even in the rows whose charset is refused, so a bad
    // charset does not hold back the rest.
    EXPECT_EQ(_wtoi(c.grid), o.gridsize);
    EXPECT_EQ(c.dots, o.dots);
    EXPECT_EQ(77, o.undomax);
    EXPECT_EQ(1, o.autoopen);
    EXPECT_EQ(1, o.viewlinked);
    // A null charset marks the row whose result depends on the code pages of the system. With
    // 38598 installed the name is taken without a message, otherwise "euc-kr" stays and a message
    // has to come.
    if (!c.charset) {
      bool installed = IsValidCodePage(38598) != FALSE;
      EXPECT_EQ(installed ? L"iso-8859-8-i" : L"euc-kr", o.defcharset);
      EXPECT_EQ(installed, messages.empty()) << messages;
      continue;
    }
    EXPECT_EQ(c.charset, o.defcharset);
    // An empty message in the table means that no message at all may be written, not that the text
    // is left unchecked.
    if (*c.message)
      EXPECT_NE(std::wstring::npos, messages.find(c.message)) << messages;
    else
      EXPECT_EQ(L"", messages);
  }
}

TEST(OptionsRules, GridAndUndoRanges) {
  EXPECT_FALSE(NxdGridAllowsDots(L"1"));
  EXPECT_TRUE(NxdGridAllowsDots(L"12"));
  // An empty grid text does not block the dots; of these three texts only "1" does.
  EXPECT_TRUE(NxdGridAllowsDots(L""));
  // Both ends of the ranges are covered: undo 0 to 1048576 and grid 1 to 128 pass, one step
  // outside gives the code of the field. An empty undo text is refused too.
  struct { const wchar_t* undo; const wchar_t* grid; int result; } cases[] = {
      {L"0", L"1", kGeneralFieldsOk}, {L"1048576", L"128", kGeneralFieldsOk}, {L"1048577", L"8", kGeneralUndo},
      {L"", L"8", kGeneralUndo}, {L"10", L"0", kGeneralGrid}, {L"10", L"129", kGeneralGrid}};
  for (auto& c : cases) {
    NxdGeneralValues v;
    v.undoText = c.undo, v.gridText = c.grid;
    EXPECT_EQ(c.result, NxdCheckGeneralRanges(v)) << c.undo << L" " << c.grid;
  }
}

TEST(OptionsRules, StyleRowsPassTheirFontOnToTheSubStyles) {
  NxdStyleTable t;
  NxdStyleControls c;
  c.face = L"Courier New", c.size = L"10", c.script = L"129", c.bold = 1, c.foreColor = L"red";
  // The tab size is deliberately no number: it has to come back as typed, so storing a row does
  // not check it.
  c.tabSize = L"x", c.keepTabs = 1;
  NxdStoreStyleRow(t, kStyleScript, c);
  // The loop relies on the sub-style rows from kStyleKeyword to kStyleString following one another
  // in the enumeration.
  for (int r = kStyleKeyword; r <= kStyleString; ++r) EXPECT_EQ(L"Courier New", t[r][kColName]) << r;
  EXPECT_EQ(L"", t[kStyleKeyword][kColBold]);     // the sub-styles keep their own look
  EXPECT_EQ(L"x", t[kStyleScript][kColTabSize]);  // as typed
  EXPECT_EQ(L"1", t[kStyleScript][kColUseTab]);
  // Only the rows below the script row take its font; a row of the XML group stays empty.
  EXPECT_EQ(L"", t[kStyleXmlTag][kColName]);
  // A sub-style row takes its face from its source whatever the controls show.
  c.face = L"Arial", c.italic = 1;
  NxdStoreStyleRow(t, kStyleKeyword, c);
  EXPECT_EQ(L"Courier New", t[kStyleKeyword][kColName]);
  EXPECT_EQ(L"1", t[kStyleKeyword][kColItalic]);
  // The controls still hold "x" as tab size, but a sub-style row does not take it over.
  EXPECT_EQ(L"", t[kStyleKeyword][kColTabSize]);
  // A sub-style names its main row as the source of its font, and a main row names itself.
  EXPECT_EQ(kStyleXml, NxdStyleFontSource(kStyleXmlValue));
  EXPECT_EQ(kStyleMessage, NxdStyleFontSource(kStyleMessage));
  // Sub-styles are shown indented by four spaces below their main row.
  EXPECT_EQ(std::wstring(L"    Keyword"), NxdStyleDisplayName(kStyleKeyword));
  EXPECT_EQ(std::wstring(L"Source"), NxdStyleDisplayName(kStyleXml));
  // Set General: the General row's font and colours everywhere.
  NxdStoreStyleRow(t, kStyleGeneral, c);
  // The controls now hold Arial and red, so these must reach every row, also those that had
  // Courier New.
  NxdSetGeneralStyle(t);
  for (int r = 0; r < kStyleRowCount; ++r) {
    EXPECT_EQ(L"Arial", t[r][kColName]) << r;
    EXPECT_EQ(L"red", t[r][kColForeColor]) << r;
  }
  // Set General leaves the tab size of a row alone.
  EXPECT_EQ(L"x", t[kStyleScript][kColTabSize]);
}

TEST(OptionsRules, ScmModuleNames) {
  // One module is listed with its extension and one without: the first is used as it stands, while
  // "NxdSCMAdpHarvest" becomes "NxdSCMAdpHarvestU.dll".
  NxdNameModuleList list = {{L"SVN", L"MySvnAdaptor.dll"}, {L"Harvest", L"NxdSCMAdpHarvest"}};
  struct { const wchar_t* type; const wchar_t* module; } cases[] = {
      {L"clearcase", L"NxdSCMAdpCCU.dll"}, {L"SourceSafe", L"NxdSCMAdpVSSU.dll"}, {L"CVS", L"NxdSCMAdpCVSU.dll"},
      {L"svn", L"MySvnAdaptor.dll"}, {L"Harvest", L"NxdSCMAdpHarvestU.dll"}, {L"Other", L""}};
  // ClearCase, SourceSafe and CVS get a module though the list has no entry for them. The lookup
  // ignores case, so "svn" finds "SVN", and an unknown type gives an empty name.
  for (auto& c : cases) EXPECT_EQ(c.module, NxdScmModuleName(c.type, list)) << c.type;
  // The result tells whether an entry was added: 1 the first time, 0 when CVS is already there.
  EXPECT_EQ(1, NxdAddCvsAdaptor(list));
  EXPECT_EQ(0, NxdAddCvsAdaptor(list));
  EXPECT_EQ(L"NxdSCMAdpCVSU.dll", NxdScmModuleName(L"CVS", list));
}

TEST(OptionsRules, ScmApplyClearsChangeRequestsOutsideClearCaseAndReportsANewType) {
  // The options start with "ClearCase". The same type in other letters is no change and keeps
  // useCq, while another type reports 1 and clears it.
  struct { const wchar_t* type; int useCq; int changed; } cases[] = {
      {L"ClearCase", 1, 0}, {L"CLEARCASE", 1, 0}, {L"CVS", 0, 1}, {L"SVN", 0, 1}};
  for (auto& c : cases) {
    NxdOptions o;
    o.scmType = L"ClearCase";
    NxdScmValues v = NxdScmFromOptions(o);
    v.type = c.type, v.useCq = 1, v.useScm = 1, v.checkInClose = 1, v.runExe = L"C:\\client.exe";
    std::wstring module;
    EXPECT_EQ(c.changed, NxdApplyScm(v, o, module)) << c.type;
    EXPECT_EQ(c.useCq, o.useCq) << c.type;
    EXPECT_EQ(1, o.checkInClose);
    EXPECT_EQ(L"C:\\client.exe", o.runExe);
    EXPECT_EQ(NxdScmModuleName(c.type, o.scmAdaptors), module);
  }
}

TEST(DeployProfiles, NamesReuseFreedNumbersAndDeleteWithoutCase) {
  // Names are compared without case: 0, 1 and 3 are taken, so the lowest free number is 2.
  EXPECT_EQ(L"Url2", NxdDeployProfiles::NextName({L"url0", L"URL1", L"Url3"}));
  std::filesystem::path folder = FreshFolder(L"nxd_options_profiles");
  NxdDeployProfiles p;
  p.Load((folder / L"Nxd_Deploy.xml").wstring());  // missing: empty list
  ASSERT_EQ(0, p.Count());
  EXPECT_EQ(0, p.Add());
  EXPECT_EQ(1, p.Add());
  EXPECT_EQ(L"Url0", p.Name(0));
  EXPECT_EQ(L"Url1", p.Name(1));
  // Index 4 is the folder on the server; a new profile starts with the root.
  EXPECT_EQ(L"/", p.Values(0)[4]);
  // Removing the first profile moves Url1 to index 0. The next Add therefore returns index 1,
  // while its name takes the freed number 0.
  EXPECT_EQ(1, p.RemoveNamed(L"URL0"));
  EXPECT_EQ(1, p.Add());
  EXPECT_EQ(L"Url0", p.Name(1));
}

TEST(DeployProfiles, PasswordsAreWrittenProtectedAndReadBack) {
  std::filesystem::path folder = FreshFolder(L"nxd_options_profiles2");
  std::filesystem::path file = folder / L"Nxd_Deploy.xml";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // Load reads it.
  std::ofstream(file) << "<?xml version=\"1.0\"?><Deploy><UrlList>"
                         "<item Profile=\"Old\" Host=\"h\" Password=\"tiger\"/></UrlList></Deploy>";
  NxdDeployProfiles p;
  p.Load(file.wstring());
  ASSERT_EQ(1, p.Count());
  EXPECT_EQ(L"tiger", p.Values(0)[3]);  // a clear password of an older file
  int i = p.Add();
  // The six values are in the order name, host, user, password, folder, port, and Values returns
  // them in the same order.
  p.Store(i, {L"New", L"127.0.0.1", L"me", L"s3cret-Pw", L"/up", L"2121"});
  std::wstring error;
  ASSERT_EQ(1, p.Save(file.wstring(), &error)) << error;
  std::string text = ReadAll(file);
  // Saving also protects the password that was read in clear text, so neither of the two may be
  // found in the file.
  EXPECT_EQ(std::string::npos, text.find("tiger")) << text;
  EXPECT_EQ(std::string::npos, text.find("s3cret")) << text;
  EXPECT_NE(std::string::npos, text.find("<Deploy>")) << text;
  NxdDeployProfiles back;
  back.Load(file.wstring());
  ASSERT_EQ(2, back.Count());
  EXPECT_EQ(L"tiger", back.Values(0)[3]);
  std::vector<std::wstring> expected = {L"New", L"127.0.0.1", L"me", L"s3cret-Pw", L"/up", L"2121"};
  EXPECT_EQ(expected, back.Values(1));
  // A file that does not parse is an empty list.
  std::ofstream(file, std::ios::trunc) << "<Deploy><UrlList>";
  // Load replaces what the object held: the two profiles read before are gone, not kept beside the
  // failed file.
  back.Load(file.wstring());
  EXPECT_EQ(0, back.Count());
}

// The connection test against the loopback servers: the good login, a
// refused one and a port where nothing listens.
TEST(FtpConnectionTest, SuccessOnlyForAServerThatTakesTheLogin) {
  if (Env(L"VQ_FTP_PORT").empty()) GTEST_SKIP() << "run by ftp_peer.py";
  // The port column holds the name of an environment variable, which is resolved in the loop. The
  // first row is the only one with both a listening port and the right password.
  struct { const wchar_t* port; std::wstring password; int ok; } cases[] = {
      {L"VQ_FTP_PORT", Env(L"VQ_FTP_PASSWORD"), 1},
      {L"VQ_FTP_PORT", L"wrong", 0},
      {L"VQ_FTP_CLOSED_PORT", Env(L"VQ_FTP_PASSWORD"), 0}};
  for (auto& c : cases) {
    int ok = NxdTestFtpConnection(L"127.0.0.1", Env(L"VQ_FTP_USER"), c.password, Env(c.port), 5000);
    EXPECT_EQ(c.ok, ok) << c.port;
    EXPECT_EQ(std::wstring(c.ok ? L"Connect Success!" : L"Connect Fail!"), NxdFtpTestText(ok));
  }
}

}  // namespace
