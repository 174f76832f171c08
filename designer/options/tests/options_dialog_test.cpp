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

#include <VqTestSupport.h>
#include <commctrl.h>

#include "NxdDlgOptions.h"
#include "NxdDlgOptionsRules.h"

namespace {

// An unset variable gives an empty text; a std::wstring must not be built from a null pointer.
std::wstring Env(const wchar_t* name) {
  const wchar_t* v = _wgetenv(name);
  return v ? v : L"";
}

// Deletes what an earlier run left behind, so that a test does not find old files. Tests that use
// the same name share one folder and must not run side by side.
std::filesystem::path FreshFolder(const wchar_t* name) {
  std::filesystem::path p = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

// Binary mode keeps the line ends as they are in the file, so two reads can be compared byte for
// byte.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The count is fixed on purpose: a name added to or taken from the table has to be changed here as
// well. Looking up each name must give its own index, which fails for the second of two equal
// names.
TEST(OptionsRules, CharsetTableHasEveryNameInOrderAndFindsWithoutCase) {
  int n = 0;
  const NxdCharsetEntry* t = NxdCharsetTable(&n);
  ASSERT_EQ(161, n);
  EXPECT_EQ(std::wstring(L"ansi_x3.4-1986"), t[0].name);
  EXPECT_EQ(std::wstring(L"x0212"), t[n - 1].name);
  for (int i = 0; i < n; ++i) EXPECT_EQ(i, NxdFindCharset(t[i].name)) << t[i].name;  // no name twice
  // "EUC-KR" stands in the table in small letters, so this case also covers the comparison without
  // case.
  struct { const wchar_t* name; UINT cp; } cases[] = {
      {L"ansi_x3.4-1986", 1252}, {L"EUC-KR", 949}, {L"iso-8859-8-i", 38598}, {L"utf8", 65001}, {L"x0212", 932}};
  for (auto& c : cases) {
    int i = NxdFindCharset(c.name);
    ASSERT_GE(i, 0) << c.name;
    EXPECT_EQ(c.cp, t[i].codePage) << c.name;
  }
  EXPECT_EQ(-1, NxdFindCharset(L"klingon"));
}

// Each row sets the chosen entry, the typed text, the grid and the dots box, then states what the
// options hold after NxdApplyGeneral. The rows cover a chosen name, a typed one, code page 1200,
// an unknown name and no name at all.
TEST(OptionsRules, GeneralApplyTakesTheBoxesTheNumbersAndOnlyUsableCharsets) {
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
    // New options for each row, so that a refused character set can be told from one stored by the
    // row before.
    NxdOptions o;
    o.defcharset = L"euc-kr";
    NxdGeneralValues v = NxdGeneralFromOptions(o, 949);
    v.charsetSelected = c.selected, v.charsetTyped = c.typed, v.gridText = c.grid, v.dots = c.dotsBox;
    // Values that differ from the row's own fields; they must be stored even when the character
    // set is refused.
    v.undoText = L"77", v.autoopen = 1, v.viewlinked = 1;
    std::wstring messages;
    NxdApplyGeneral(v, o, messages);
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(_wtoi(c.grid), o.gridsize);
    EXPECT_EQ(c.dots, o.dots);
    EXPECT_EQ(77, o.undomax);
    EXPECT_EQ(1, o.autoopen);
    EXPECT_EQ(1, o.viewlinked);
    // Whether code page 38598 is there depends on the machine. Either the name is stored without a
    // message, or "euc-kr" stays and a message is given; a mix of the two fails.
    if (!c.charset) {
      bool installed = IsValidCodePage(38598) != FALSE;
      EXPECT_EQ(installed ? L"iso-8859-8-i" : L"euc-kr", o.defcharset);
      EXPECT_EQ(installed, messages.empty()) << messages;
      continue;
    }
    EXPECT_EQ(c.charset, o.defcharset);
    // An empty expectation means that no message at all may appear, not that any text will do.
    if (*c.message)
      EXPECT_NE(std::wstring::npos, messages.find(c.message)) << messages;
    else
      EXPECT_EQ(L"", messages);
  }
}

// The pairs stand on both sides of each limit: undo 1048576 and 1048577, grid 0 and 1, grid 128
// and 129. An empty grid text reads as 0 and so still allows dots, although the range check would
// refuse it.
TEST(OptionsRules, GridAndUndoRanges) {
  EXPECT_FALSE(NxdGridAllowsDots(L"1"));
  EXPECT_TRUE(NxdGridAllowsDots(L"12"));
  EXPECT_TRUE(NxdGridAllowsDots(L""));
  struct { const wchar_t* undo; const wchar_t* grid; int result; } cases[] = {
      {L"0", L"1", kGeneralFieldsOk}, {L"1048576", L"128", kGeneralFieldsOk}, {L"1048577", L"8", kGeneralUndo},
      {L"", L"8", kGeneralUndo}, {L"10", L"0", kGeneralGrid}, {L"10", L"129", kGeneralGrid}};
  for (auto& c : cases) {
    NxdGeneralValues v;
    v.undoText = c.undo, v.gridText = c.grid;
    EXPECT_EQ(c.result, NxdCheckGeneralRanges(v)) << c.undo << L" " << c.grid;
  }
}

// The table starts with empty texts, so an empty cell afterwards shows that the store did not
// touch it.
TEST(OptionsRules, StyleRowsPassTheirFontOnToTheSubStyles) {
  NxdStyleTable t;
  NxdStyleControls c;
  c.face = L"Courier New", c.size = L"10", c.script = L"129", c.bold = 1, c.foreColor = L"red";
  // Not a number on purpose: storing a row does not check the tab size.
  c.tabSize = L"x", c.keepTabs = 1;
  NxdStoreStyleRow(t, kStyleScript, c);
  for (int r = kStyleKeyword; r <= kStyleString; ++r) EXPECT_EQ(L"Courier New", t[r][kColName]) << r;
  EXPECT_EQ(L"", t[kStyleKeyword][kColBold]);     // the sub-styles keep their own look
  EXPECT_EQ(L"x", t[kStyleScript][kColTabSize]);  // as typed
  EXPECT_EQ(L"1", t[kStyleScript][kColUseTab]);
  EXPECT_EQ(L"", t[kStyleXmlTag][kColName]);
  // A sub-style row takes its face from its source whatever the controls show.
  c.face = L"Arial", c.italic = 1;
  // The controls now say "Arial", but Keyword must keep the "Courier New" it got from Script,
  // while italic is taken from the controls.
  NxdStoreStyleRow(t, kStyleKeyword, c);
  EXPECT_EQ(L"Courier New", t[kStyleKeyword][kColName]);
  EXPECT_EQ(L"1", t[kStyleKeyword][kColItalic]);
  // Keyword has no tab settings, so the "x" in the controls must not reach its row.
  EXPECT_EQ(L"", t[kStyleKeyword][kColTabSize]);
  EXPECT_EQ(kStyleXml, NxdStyleFontSource(kStyleXmlValue));
  EXPECT_EQ(kStyleMessage, NxdStyleFontSource(kStyleMessage));
  EXPECT_EQ(std::wstring(L"    Keyword"), NxdStyleDisplayName(kStyleKeyword));
  EXPECT_EQ(std::wstring(L"Source"), NxdStyleDisplayName(kStyleXml));
  // Set General: the General row's font and colours everywhere.
  NxdStoreStyleRow(t, kStyleGeneral, c);
  // The General row was just stored from the same controls, so "Arial" and "red" have to arrive in
  // all rows, the sub-styles included.
  NxdSetGeneralStyle(t);
  for (int r = 0; r < kStyleRowCount; ++r) {
    EXPECT_EQ(L"Arial", t[r][kColName]) << r;
    EXPECT_EQ(L"red", t[r][kColForeColor]) << r;
  }
  // The tab size stored for Script at the start must outlast Set General.
  EXPECT_EQ(L"x", t[kStyleScript][kColTabSize]);
}

TEST(OptionsRules, ScmModuleNames) {
  // One entry replaces a built-in name and has a dot, so it is used as it stands. The other adds a
  // type without a dot and gets "U.dll" appended.
  NxdNameModuleList list = {{L"SVN", L"MySvnAdaptor.dll"}, {L"Harvest", L"NxdSCMAdpHarvest"}};
  struct { const wchar_t* type; const wchar_t* module; } cases[] = {
      {L"clearcase", L"NxdSCMAdpCCU.dll"}, {L"SourceSafe", L"NxdSCMAdpVSSU.dll"}, {L"CVS", L"NxdSCMAdpCVSU.dll"},
      {L"svn", L"MySvnAdaptor.dll"}, {L"Harvest", L"NxdSCMAdpHarvestU.dll"}, {L"Other", L""}};
  for (auto& c : cases) EXPECT_EQ(c.module, NxdScmModuleName(c.type, list)) << c.type;
  // The first call adds the entry, the second finds it. The added name already ends in ".dll", so
  // the lookup below must not lengthen it again.
  EXPECT_EQ(1, NxdAddCvsAdaptor(list));
  EXPECT_EQ(0, NxdAddCvsAdaptor(list));
  EXPECT_EQ(L"NxdSCMAdpCVSU.dll", NxdScmModuleName(L"CVS", list));
}

// The options start with ClearCase and the box is always checked. Another spelling of the same
// type keeps useCq and reports no change; another type clears useCq and reports one.
TEST(OptionsRules, ScmApplyClearsChangeRequestsOutsideClearCaseAndReportsANewType) {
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
    // The module is handed back in the unchanged cases as well.
    EXPECT_EQ(NxdScmModuleName(c.type, o.scmAdaptors), module);
  }
}

// Numbers are reused from the lowest gap, not counted on from the highest.
TEST(DeployProfiles, NamesReuseFreedNumbersAndDeleteWithoutCase) {
  EXPECT_EQ(L"Url2", NxdDeployProfiles::NextName({L"url0", L"URL1", L"Url3"}));
  std::filesystem::path folder = FreshFolder(L"nxd_options_profiles");
  NxdDeployProfiles p;
  p.Load((folder / L"Nxd_Deploy.xml").wstring());  // missing: empty list
  ASSERT_EQ(0, p.Count());
  EXPECT_EQ(0, p.Add());
  EXPECT_EQ(1, p.Add());
  EXPECT_EQ(L"Url0", p.Name(0));
  EXPECT_EQ(L"Url1", p.Name(1));
  // Index 4 is Set_Dir in the order of the profile fields.
  EXPECT_EQ(L"/", p.Values(0)[4]);
  // With "Url0" gone, "Url1" moves to index 0. The next Add therefore lands at index 1 and takes
  // the freed name "Url0".
  EXPECT_EQ(1, p.RemoveNamed(L"URL0"));
  EXPECT_EQ(1, p.Add());
  EXPECT_EQ(L"Url0", p.Name(1));
}

// One password comes from the file in the clear and one goes through Store. Neither may be
// readable in the saved file, and both must come back from it.
TEST(DeployProfiles, PasswordsAreWrittenProtectedAndReadBack) {
  std::filesystem::path folder = FreshFolder(L"nxd_options_profiles2");
  std::filesystem::path file = folder / L"Nxd_Deploy.xml";
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before Load reads it.
  std::ofstream(file) << "<?xml version=\"1.0\"?><Deploy><UrlList>"
                         "<item Profile=\"Old\" Host=\"h\" Password=\"tiger\"/></UrlList></Deploy>";
  NxdDeployProfiles p;
  p.Load(file.wstring());
  ASSERT_EQ(1, p.Count());
  EXPECT_EQ(L"tiger", p.Values(0)[3]);  // a clear password of an older file
  int i = p.Add();
  // The values follow the order of the profile fields: name, host, id, password, directory, port.
  p.Store(i, {L"New", L"127.0.0.1", L"me", L"s3cret-Pw", L"/up", L"2121"});
  std::wstring error;
  ASSERT_EQ(1, p.Save(file.wstring(), &error)) << error;
  std::string text = ReadAll(file);
  EXPECT_EQ(std::string::npos, text.find("tiger")) << text;
  EXPECT_EQ(std::string::npos, text.find("s3cret")) << text;
  // The root element of the file has to survive, since only the list below it is edited.
  EXPECT_NE(std::string::npos, text.find("<Deploy>")) << text;
  NxdDeployProfiles back;
  back.Load(file.wstring());
  ASSERT_EQ(2, back.Count());
  EXPECT_EQ(L"tiger", back.Values(0)[3]);
  std::vector<std::wstring> expected = {L"New", L"127.0.0.1", L"me", L"s3cret-Pw", L"/up", L"2121"};
  EXPECT_EQ(expected, back.Values(1));
  // A file that does not parse is an empty list.
  std::ofstream(file, std::ios::trunc) << "<Deploy><UrlList>";
  // The same object still holds two profiles from the good file, so a count of 0 also shows that
  // Load drops the old content.
  back.Load(file.wstring());
  EXPECT_EQ(0, back.Count());
}

// A password that cannot be protected is refused and the profile stays as
// it was; attributes the page does not know survive a store and a save.
class UnprotectingProfiles : public NxdDeployProfiles {
 protected:
  // Answers 0, the result by which Store learns that the password could not be protected.
  int ProtectPassword(const wchar_t*, Qz_WString&) const override { return 0; }
};

// The first half uses the refusing class, the second the real protection. Passive and Note are
// attributes outside the six fields, one between known ones and one at the end.
TEST(DeployProfiles, StoreKeepsUnknownAttributesAndRefusesAnUnprotectedPassword) {
  std::filesystem::path folder = FreshFolder(L"nxd_options_profiles3");
  std::filesystem::path file = folder / L"Nxd_Deploy.xml";
  std::ofstream(file) << "<?xml version=\"1.0\"?><Deploy><UrlList>"
                         "<item Profile=\"Old\" Passive=\"1\" Host=\"h\" Password=\"tiger\" Note=\"keep\"/>"
                         "</UrlList></Deploy>";
  const std::vector<std::wstring> changed = {L"Old", L"h2", L"me", L"lion", L"/up", L"21"};
  UnprotectingProfiles refusing;
  refusing.Load(file.wstring());
  EXPECT_EQ(0, refusing.Store(0, changed));
  // Host is still "h" and not "h2", so the refusal came before the first attribute was written.
  // The empty entries are attributes the file does not have.
  std::vector<std::wstring> before = {L"Old", L"h", L"", L"tiger", L"", L""};
  EXPECT_EQ(before, refusing.Values(0));
  // Without a password there is nothing to protect.
  std::vector<std::wstring> noPassword = changed;
  // With the password empty the same store has to succeed, even in the class that refuses to
  // protect.
  noPassword[3].clear();
  EXPECT_EQ(1, refusing.Store(0, noPassword));
  EXPECT_EQ(noPassword, refusing.Values(0));

  NxdDeployProfiles p;
  // The refusing object was not saved, so the file still has its first content.
  p.Load(file.wstring());
  ASSERT_EQ(1, p.Store(0, changed));
  std::wstring error;
  ASSERT_EQ(1, p.Save(file.wstring(), &error)) << error;
  std::string text = ReadAll(file);
  // Looks for the attributes in their old order: Passive still stands between Profile and Host, so
  // a store changes values in place.
  EXPECT_NE(std::string::npos, text.find("<item Profile=\"Old\" Passive=\"1\" Host=\"h2\" Password=\"")) << text;
  EXPECT_NE(std::string::npos, text.find("Note=\"keep\"")) << text;
  EXPECT_EQ(std::string::npos, text.find("lion")) << text;
  NxdDeployProfiles back;
  back.Load(file.wstring());
  EXPECT_EQ(changed, back.Values(0));
}

// The connection test against the loopback servers: the good login, a
// refused one and a port where nothing listens.
TEST(FtpConnectionTest, SuccessOnlyForAServerThatTakesTheLogin) {
  // The servers exist only when the script has started them, so a plain run skips the test and
  // does not report a failure.
  if (Env(L"VQ_FTP_PORT").empty()) GTEST_SKIP() << "run by ftp_peer.py";
  // The port column holds the name of an environment variable, which is read at the call. The
  // closed port has to be set as well, because an empty port text would fall back to the standard
  // FTP port.
  struct { const wchar_t* port; std::wstring password; int ok; } cases[] = {
      {L"VQ_FTP_PORT", Env(L"VQ_FTP_PASSWORD"), 1},
      {L"VQ_FTP_PORT", L"wrong", 0},
      {L"VQ_FTP_CLOSED_PORT", Env(L"VQ_FTP_PASSWORD"), 0}};
  for (auto& c : cases) {
    // The time limit keeps a server that does not answer from holding up the run.
    int ok = NxdTestFtpConnection(L"127.0.0.1", Env(L"VQ_FTP_USER"), c.password, Env(c.port), 5000);
    EXPECT_EQ(c.ok, ok) << c.port;
    EXPECT_EQ(std::wstring(c.ok ? L"Connect Success!" : L"Connect Fail!"), NxdFtpTestText(ok));
  }
}

// --- the dialog on a real program folder ---

std::wstring ProgramFolderOfTest() {
  wchar_t exe[MAX_PATH];
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring path(exe);
  // Keeps the last backslash, so callers can append a file name directly.
  return path.substr(0, path.rfind(L'\\') + 1);
}

// Each test gets an emptied folder with a saved options file and two adaptor files, and a context
// whose callbacks only record what the dialog asks for. Run shows the real dialog and gives its
// result; the tests then look at the options, the files and the recorded values. The context
// points at the options member, so what OK stores can be read there directly.
class OptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = FreshFolder(L"nxd_options_dialog");
    place.programFolder = folder.wstring();
    place.localeCodePage = 949;
    options = NxdOptions::Presets(place);
    // A name the charset table has, so the General page shows it and not the one for locale 949.
    options.defcharset = L"utf-8";
    options.scmAdaptors = {{L"ClearCase", L"NxdSCMAdpCC"}, {L"CVS", L"NxdSCMAdpCVS"}};
    // The names are those NxdScmModuleName forms from the entries above: "NxdSCMAdpCC" gives
    // "NxdSCMAdpCCU.dll". The content does not matter here, since the load callback only notes the
    // name.
    for (const wchar_t* module : {L"NxdSCMAdpCCU.dll", L"NxdSCMAdpCVSU.dll"}) std::ofstream(folder / module) << "x";
    std::wstring error;
    ASSERT_EQ(1, SaveOptionsFile(place, options, &error)) << error;
    // The file as first written, for the check that Cancel leaves it alone.
    before = ReadAll(folder / L"nxd_options.xml");
    ctx.options = &options;
    ctx.programFolder = folder.wstring();
    ctx.print = [this](const std::wstring& text) { printed += text; };
    ctx.loadScm = [this](const std::wstring& module) { loaded = module; };
    ctx.showScmBar = [this](bool on) { scmBar = on ? 1 : 0; };
  }
  // Runs the dialog; step drives it once it is shown and ends it.
  INT_PTR Run(const std::function<void(CDlgOptions&, HWND)>& step) {
    CDlgOptions dialog(nullptr, ctx);
    // Has to be set up before DoModal, which returns only when the dialog is closed: the step that
    // drives and ends the dialog must already be waiting for its window.
    vqtest::DialogDriver driver(vqtest::WindowQuery{L"", L"Options"}, [&](HWND w) { step(dialog, w); }, 15000);
    INT_PTR result = dialog.DoModal();
    // Without this check a step that did not run could pass unnoticed.
    EXPECT_TRUE(driver.Driven());
    EXPECT_FALSE(driver.TimedOut());
    return result;
  }
  // A page that does not exist gives a null window.
  static HWND PageWnd(CDlgOptions& d, int i) { return d.Page(i) ? d.Page(i)->GetSafeHwnd() : nullptr; }
  // Setting a combo's selection by message does not notify its parent, so the tests send the
  // notification themselves, as a user's choice would.
  static void Command(HWND page, int id, int code) {
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)::GetDlgItem(page, id));
  }
  std::filesystem::path folder;
  NxdOptionsPlace place;
  NxdOptions options;
  std::string before;
  NxdOptionsContext ctx;
  std::wstring printed, loaded;
  // -1 means that the callback was not called, which differs from 0, the bar switched off.
  int scmBar = -1;
};

// The same edits, once closed with Cancel and once with OK: Cancel leaves
// the record, the options file and the profile file alone; OK stores the
// pages and the command writes the file.
TEST_F(OptionsDialogTest, CancelWritesNothingAndOkStoresAndWrites) {
  // Cancel has to come first: both rounds share the options and the folder, and the checks after
  // Cancel need them untouched.
  for (int ok : {0, 1}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    bool dotsOffAtOnce = false;
    INT_PTR result = Run([&](CDlgOptions& d, HWND w) {
      HWND gen = PageWnd(d, 0);
      ::CheckDlgButton(gen, IDC_GEN_REOPEN, BST_CHECKED);
      ::SetDlgItemTextW(gen, IDC_GEN_GRID_SIZE, L"1");
      // Read inside the step, because the box has to react while the grid size is being typed and
      // not only at OK.
      dotsOffAtOnce = !::IsWindowEnabled(::GetDlgItem(gen, IDC_GEN_DOTS));
      ::SetDlgItemTextW(PageWnd(d, 2), IDC_DEPLOY_URL, L"http://127.0.0.1/update");
      static_cast<CDlgOptionDeploy*>(d.Page(2))->AddProfile();
      ::PostMessageW(w, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
    });
    EXPECT_EQ(ok ? IDOK : IDCANCEL, result);
    EXPECT_TRUE(dotsOffAtOnce);
    EXPECT_EQ(ok, options.autoopen);
    // 8 and dots 1 are the values from before the dialog; the typed grid of 1 must arrive only
    // with OK and then switches the dots off.
    EXPECT_EQ(ok ? 1 : 8, options.gridsize);
    EXPECT_EQ(ok ? 0 : 1, options.dots);
    EXPECT_EQ(ok ? L"http://127.0.0.1/update" : L"", options.updateurl);
    // The profile file does not exist before the first OK, so finding it after Cancel would mean
    // that the page wrote too early.
    EXPECT_EQ(ok != 0, std::filesystem::exists(folder / L"Nxd_Deploy.xml"));
    if (!ok) {
      EXPECT_EQ(before, ReadAll(folder / L"nxd_options.xml"));
      continue;
    }
    EXPECT_EQ(-1, scmBar) << "the sheet without SCM page leaves the bar alone";
    std::wstring error;
    // The dialog fills the record only; the options file is written by this separate step.
    ASSERT_EQ(1, NxdStoreOptionsAfterOk(place, options, &error)) << error;
    // Starts from the presets, so the expected values can only come from the file just written.
    NxdOptions back = NxdOptions::Presets(place);
    std::wstring warnings;
    ASSERT_EQ(kOptionsRead, LoadOptionsFile(place, back, warnings));
    EXPECT_EQ(1, back.autoopen);
    EXPECT_EQ(1, back.gridsize);
    EXPECT_EQ(0, back.dots);
    EXPECT_EQ(L"http://127.0.0.1/update", back.updateurl);
    EXPECT_NE(std::string::npos, ReadAll(folder / L"Nxd_Deploy.xml").find("Profile=\"Url0\""));
  }
}

// Without adaptors three tabs and the SCM options stay; with them four, and
// a type other than ClearCase clears the change-request option. Each page
// is captured for a person to look at.
TEST_F(OptionsDialogTest, ScmPageOnlyWithAdaptorsAndItsTypeDecidesChangeRequests) {
  options.scmType = L"ClearCase";
  options.useCq = 1;
  options.useScm = 1;
  // The round without adaptors runs first, because the other one changes the type to CVS and
  // clears useCq.
  for (bool found : {false, true}) {
    ctx.scmFound = found;
    int tabs = 0;
    bool cqOff = false;
    INT_PTR result = Run([&](CDlgOptions& d, HWND w) {
      tabs = TabCtrl_GetItemCount(::GetDlgItem(w, IDC_OPTIONS_TAB));
      for (int i = 0; found && i < d.PageCount(); ++i) {
        d.ShowPage(i);
        // Lets the page paint before it is captured.
        vqtest::PumpFor(300);
        vqtest::CaptureWindowPng(w, ProgramFolderOfTest() + L"nxd_options_page" + std::to_wstring(i) + L".png");
      }
      if (found) {
        // The SCM page is the fourth one and is there only in this round.
        HWND scm = PageWnd(d, 3);
        ::SendDlgItemMessageW(scm, IDC_SCM_TYPE, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)L"CVS");
        Command(scm, IDC_SCM_TYPE, CBN_SELCHANGE);
        // The box must be both disabled and unchecked; a disabled box that stayed checked would
        // show an option that is not stored.
        cqOff = !::IsWindowEnabled(::GetDlgItem(scm, IDC_SCM_CQ)) &&
                ::IsDlgButtonChecked(scm, IDC_SCM_CQ) == BST_UNCHECKED;
      }
      ::PostMessageW(w, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(IDOK, result);
    EXPECT_EQ(found ? 4 : 3, tabs);
    EXPECT_EQ(found ? L"CVS" : L"ClearCase", options.scmType);
    EXPECT_EQ(found ? 0 : 1, options.useCq);
    EXPECT_EQ(found, cqOff);
    // Without the page nothing may be loaded. With it, the change from ClearCase to CVS hands over
    // the CVS module.
    EXPECT_EQ(found ? L"NxdSCMAdpCVSU.dll" : L"", loaded);
    EXPECT_EQ(found ? 1 : -1, scmBar);
  }
}

// A sub-style shows its source row's face read-only; a new face of the
// Script row reaches rows Keyword to String, and OK stores the table.
TEST_F(OptionsDialogTest, EditorSubStylesFollowTheirSourceRow) {
  std::wstring chosen, subFace;
  bool faceHidden = false, sizeOff = false;
  INT_PTR result = Run([&](CDlgOptions& d, HWND w) {
    auto* edit = static_cast<CDlgOptionsEdit*>(d.Page(1));
    HWND page = edit->GetSafeHwnd();
    d.ShowPage(1);
    edit->SelectRow(kStyleScript);
    HWND face = ::GetDlgItem(page, IDC_EDIT_FACE);
    int n = (int)::SendMessageW(face, CB_GETCOUNT, 0, 0);
    int cur = (int)::SendMessageW(face, CB_GETCURSEL, 0, 0);
    // Picks a face other than the current one, so that the choice is a real change: 0 becomes 1,
    // anything else becomes 0. With fewer than two faces nothing is picked, and the check for an
    // empty name fails the test.
    int pick = n > 1 ? (cur == 0 ? 1 : 0) : -1;
    if (pick >= 0) {
      wchar_t text[LF_FACESIZE * 2] = {};
      ::SendMessageW(face, CB_GETLBTEXT, pick, (LPARAM)text);
      chosen = text;
      ::SendMessageW(face, CB_SETCURSEL, pick, 0);
      // Tells the page about the new face before the next row is selected.
      Command(page, IDC_EDIT_FACE, CBN_SELCHANGE);
    }
    // The sub-style is looked at in the same session, so the new face has to reach it without an
    // OK in between.
    edit->SelectRow(kStyleKeyword);
    faceHidden = !::IsWindowVisible(face);
    sizeOff = !::IsWindowEnabled(::GetDlgItem(page, IDC_EDIT_SIZE));
    wchar_t sub[LF_FACESIZE * 2] = {};
    ::GetDlgItemTextW(page, IDC_EDIT_SUB_FACE, sub, LF_FACESIZE * 2);
    subFace = sub;
    vqtest::PumpFor(200);
    vqtest::CaptureWindowPng(w, ProgramFolderOfTest() + L"nxd_options_editor_keyword.png");
    ::PostMessageW(w, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(IDOK, result);
  ASSERT_FALSE(chosen.empty()) << "no fonts installed";
  EXPECT_TRUE(faceHidden);
  EXPECT_TRUE(sizeOff);
  // The page shows the source's face with six blanks in front.
  EXPECT_EQ(L"      " + chosen, subFace);
  // Starts at Script itself and covers all its sub-styles; the Xml row below must not have taken
  // the face.
  for (int r = kStyleScript; r <= kStyleString; ++r) EXPECT_EQ(chosen, options.fontRows[r][kColName]) << r;
  EXPECT_NE(chosen, options.fontRows[kStyleXml][kColName]);
}

// The page's Connection Test button on three profiles of a real file: the
// good login, a refused one and a server that is down.
TEST_F(OptionsDialogTest, ConnectionTestAnswersSuccessOrFail) {
  if (Env(L"VQ_FTP_PORT").empty()) GTEST_SKIP() << "run by ftp_peer.py";
  std::wstring user = Env(L"VQ_FTP_USER"), password = Env(L"VQ_FTP_PASSWORD");
  NxdDeployProfiles profiles;
  profiles.Load((folder / L"Nxd_Deploy.xml").wstring());
  // Three profiles that differ only in password and port. Their order fixes the order of the
  // expected texts.
  for (auto& p : {std::make_pair(password, Env(L"VQ_FTP_PORT")), std::make_pair(std::wstring(L"wrong"), Env(L"VQ_FTP_PORT")),
                  std::make_pair(password, Env(L"VQ_FTP_CLOSED_PORT"))})
    profiles.Store(profiles.Add(), {L"p", L"127.0.0.1", user, p.first, L"/", p.second});
  // Saved before the dialog opens, since the Deploy page reads its profiles from this file.
  ASSERT_EQ(1, profiles.Save((folder / L"Nxd_Deploy.xml").wstring(), nullptr));
  std::vector<std::wstring> texts;
  INT_PTR result = Run([&](CDlgOptions& d, HWND w) {
    auto* deploy = static_cast<CDlgOptionDeploy*>(d.Page(2));
    d.ShowPage(2);
    HWND tree = ::GetDlgItem(deploy->GetSafeHwnd(), IDC_DEPLOY_TREE);
    // Has to exist before the first test runs: the message box waits for an answer, and the step
    // could not go on without one.
    vqtest::MessageBoxAnswerer answerer(IDOK);
    int i = 0;
    for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item), ++i) {
      TreeView_SelectItem(tree, item);
      // The tree lists the profiles in the order of the file, so the position of an item is also
      // its profile index.
      EXPECT_EQ(i, deploy->ShownProfile());
      if (i == 0) {
        vqtest::PumpFor(200);
        vqtest::CaptureWindowPng(w, ProgramFolderOfTest() + L"nxd_options_deploy_profile.png");
      }
      deploy->RunConnectionTest();
      // The answerer counts all boxes since it was made, so the box of item i is number i + 1.
      EXPECT_TRUE(answerer.WaitForCount(i + 1, 5000));
      texts.push_back(answerer.LastText());
    }
    ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
  });
  // The step ends with Cancel, as the test needs nothing stored.
  EXPECT_EQ(IDCANCEL, result);
  std::vector<std::wstring> expected = {L"Connect Success!", L"Connect Fail!", L"Connect Fail!"};
  EXPECT_EQ(expected, texts);
}

}  // namespace
