// The component update list dialog (32027) driven by messages: the basic
// list from a component folder of real module files (ticked by the
// registry), only ticked rows written; the extended list read from a file,
// a cabinet's class ids offered as one row's Target choices and its
// version taken with the choice, the Sys boxes; OK's checks in order; and
// the configuration dialog's row button opening it in the row's mode.
#include "NxdUpdateCompoDlg.h"

#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <qz/QzFile.h>

#include <filesystem>
#include <string>

#include "NxdUpdateXmlDlg.h"
#include "cab_test_util.h"
#include "shell_test_util.h"

namespace {

// Runs the component list dialog without a user: TestCompo answers its pickers, questions and
// messages from preset fields and records most of them, and FakeComponents stands in for the
// component folder and the registry. The tests set mode, folder and paths first, create the dialog
// modeless, send it the commands a user would cause, then read back its cells and the file that OK
// wrote. TestConfig does the same one level up, filling in and closing the list dialog that a
// configuration row opens. Whether the window is still visible after IDOK tells a refused OK from
// an accepted one, so the dialogs must be shown first.
class CUpdateCompoApp : public CWinApp {
 public:
  CUpdateCompoApp() : CWinApp(L"NxdUpdateCompoDialogTests") {}
};
// MFC needs one global application object; its constructor makes it the one AfxGetApp returns,
// before any test body runs.
CUpdateCompoApp theApp;

// The folder of the running test program, without a trailing backslash: C:\t\x.exe gives C:\t, so
// callers add the separator themselves.
std::wstring TestFolder() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder = self;
  return folder.substr(0, folder.find_last_of(L'\\'));
}

// A failed read and an empty file both give an empty string; the length is passed on, so zero
// bytes inside the file survive.
std::string ReadBytes(const std::wstring& path) {
  Qz_Buffer b;
  if (Qz_File::ReadFile(path.c_str(), b) < 0) return std::string();
  return std::string(b.GetData(), b.GetLength());
}

// A component folder of copies of the fixture module under component
// module names; the registry knows the types of registered.
class FakeComponents : public INxdComponentFolder {
 public:
  std::wstring folder;
  // The two lists hold different things: modules are file names such as QzGrid320U.dll, registered
  // are bare component types such as grid.
  std::vector<CString> modules, registered;
  CString GetFolder() override { return folder.c_str(); }
  // Replaces whatever the caller had in names, and succeeds even when modules is empty.
  BOOL ListComponentModules(std::vector<CString>& names) override {
    names = modules;
    return TRUE;
  }
  // Case does not matter, so the entry "grid" also answers for "Grid".
  BOOL IsRegistered(LPCWSTR type) override {
    for (const CString& r : registered)
      if (r.CompareNoCase(type) == 0) return TRUE;
    return FALSE;
  }
};

// Overrides the points where the dialog would wait for a user, so that a SendMessage of a command
// returns and its outcome can be checked on the next line.
class TestCompo : public CDlgUpdateCompo {
 public:
  TestCompo() : CDlgUpdateCompo(65001) {}
  // An empty chosen plays the user cancelling: path is emptied and FALSE returned. Title and
  // filter are recorded either way, so a test can count how often a path was asked for.
  BOOL ChoosePath(LPCWSTR title, LPCWSTR filter, BOOL, CString& path) override {
    pickers.push_back(CString(title) + L"|" + filter);
    path = chosen;
    return !chosen.IsEmpty();
  }
  BOOL ChooseFolder(LPCWSTR, CString& folder) override {
    folder = chosenFolder;
    return !chosenFolder.IsEmpty();
  }
  int Ask(LPCWSTR question, UINT) override {
    asked.push_back(question);
    return answer;
  }
  void Tell(LPCWSTR text) override { told.push_back(text); }
  void Set(UINT id, LPCWSTR text) { SetDlgItemText(id, text); }
  // These stay in force for every later picker call until a test changes them.
  CString chosen, chosenFolder;
  // A question the test did not prepare for is declined.
  int answer = IDNO;
  std::vector<CString> pickers, asked, told;
};

TEST(UpdateCompoDialog, TheBasicListTicksRegisteredComponentsAndWritesOnlyThose) {
  shelltest::TempFolder dir(L"update_compo_basic");
  const std::wstring fixture = TestFolder() + L"\\compo_fixture\\nxd_compo_fixture.dll";
  FakeComponents components;
  components.folder = dir.str();
  // All three files are the same module under different names, so the versions must agree and only
  // the name can make the rows differ in type.
  for (const wchar_t* name : {L"QzGrid320U.dll", L"QzSign320U.dll", L"QzOther320U.dll"}) {
    ASSERT_TRUE(::CopyFileW(fixture.c_str(), (dir.str() + L"\\" + name).c_str(), FALSE));
    components.modules.push_back(name);
  }
  components.registered = {L"grid"};
  // Taken from the fixture itself, so a rebuilt fixture needs no change here; the check that it is
  // not empty keeps the later comparisons from passing on two empty strings.
  const CString version = NxdFileVersionText(fixture.c_str());
  ASSERT_FALSE(version.IsEmpty());

  TestCompo dialog;
  dialog.SetBasic(TRUE);
  // The dialog gets only a pointer, so components is declared before it and outlives it. It is set
  // before CreateModeless because the rows are expected right after creation.
  dialog.SetComponentFolder(&components);
  ASSERT_TRUE(dialog.CreateModeless(nullptr));
  // Without this the later check that OK hid the window would pass for a window that was never
  // visible.
  dialog.ShowWindow(SW_SHOW);
  CString caption;
  dialog.GetWindowText(caption);
  EXPECT_STREQ(L"Update Xml - Basic component", caption);
  ASSERT_EQ(3, dialog.RowCount());
  // A copy of the state before any cell is touched; the Sys box turned further down does not alter
  // it.
  const NxdComponentList shown = dialog.List();
  EXPECT_TRUE(shown.rows[0].written) << "Grid is registered";
  EXPECT_FALSE(shown.rows[1].written) << "Sign is not";
  EXPECT_FALSE(shown.rows[2].written) << "no component type";
  for (const NxdComponentUpdateRow& r : shown.rows) {
    EXPECT_STREQ(version, r.version);
    EXPECT_TRUE(r.system);
  }
  EXPECT_STREQ(L"QzGrid320U.dll", dialog.CellText(0, CDlgUpdateCompo::kBasicFileName));
  // A Sys box turns on a double click.
  dialog.ActivateCell(1, CDlgUpdateCompo::kBasicSys);
  // List() is asked again because shown is an old copy. Row 1 is not ticked for writing, yet its
  // Sys box still turns.
  EXPECT_FALSE(dialog.List().rows[1].system);
  // Lets pending paint messages run, so the picture shows the finished window.
  vqtest::PumpFor(200);
  vqtest::CaptureWindowPng(dialog.m_hWnd, TestFolder() + L"\\nxd_update_compo_basic.png");

  const std::wstring out = dir.str() + L"\\basic.xml";
  dialog.Set(CDlgUpdateCompo::kIdPath, out.c_str());
  dialog.Set(CDlgUpdateCompo::kIdSource, L"http://127.0.0.1/compo/");
  // The Target box offers the component folder under the name the updater knows.
  HWND targets = ::GetDlgItem(dialog.m_hWnd, CDlgUpdateCompo::kIdTarget);
  // Start index -1 searches the whole list, and the exact search wants the full text, not just a
  // beginning.
  EXPECT_NE(CB_ERR, ::SendMessageW(targets, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)L"%COMPONENT%"));
  EXPECT_EQ(CB_ERR, ::SendMessageW(targets, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)L"%COMPOENT%"));
  dialog.Set(CDlgUpdateCompo::kIdTarget, L"%COMPONENT%");
  // SendMessage returns only after the handler has run, so the file and the window state can be
  // checked at once.
  dialog.SendMessage(WM_COMMAND, IDOK);
  EXPECT_TRUE(dialog.told.empty()) << (dialog.told.empty() ? "" : (LPCSTR)CStringA(dialog.told[0]));
  EXPECT_FALSE(::IsWindowVisible(dialog.m_hWnd)) << "OK ended it";
  // No list path was set before creation, so saving to basic.xml counts as a change.
  EXPECT_TRUE(dialog.IsPathChanged());
  NxdComponentList written;
  CString error;
  ASSERT_TRUE(written.Read(out.c_str(), error)) << (LPCSTR)CStringA(error);
  // Three rows were shown and only Grid was ticked, so one is left in the file; the file's text is
  // printed if the count is off.
  ASSERT_EQ(1u, written.rows.size()) << ReadBytes(out);
  EXPECT_STREQ(L"QzGrid320U.dll", written.rows[0].fileName);
  EXPECT_TRUE(written.rows[0].system);
  EXPECT_STREQ(L"%COMPONENT%", written.header.target);

  // Opened on that file: its header comes back, the rows are the folder's again.
  TestCompo again;
  again.SetBasic(TRUE);
  again.SetComponentFolder(&components);
  // Only the folder part matters here: update.xml does not exist, but it makes the relative
  // basic.xml resolve to the file written above.
  again.SetBasePath((dir.str() + L"\\update.xml").c_str());
  again.SetListPath(L"basic.xml");
  ASSERT_TRUE(again.CreateModeless(nullptr));
  again.GetWindowText(caption);
  EXPECT_STREQ(L"basic.xml", caption);
  EXPECT_STREQ(L"http://127.0.0.1/compo/", again.List().header.source);
  // The file holds one row; three proves that the rows were listed from the folder and not taken
  // from the file.
  EXPECT_EQ(3, again.RowCount());
}

TEST(UpdateCompoDialog, TheExtendedListOffersACabinetsClassIdsAsTheRowsTargets) {
  shelltest::TempFolder dir(L"update_compo_extended");
  // The cabinet helper is given narrow paths, the rest of the test wide ones; both name the same
  // folder.
  const std::string base = std::filesystem::path(dir.str()).string() + "\\";
  const std::wstring wbase = dir.str() + L"\\";
  // Two sections with different class ids and versions, so that picking the second id can be told
  // from merely taking the first.
  ASSERT_GE(Qz_File::WriteFile((wbase + L"setup.inf").c_str(),
                               L"[Updater]\r\nclsid={0F0E0D0C-1111-2222-3333-444455556666}\r\nFileVersion=3,2,0,9\r\n"
                               L"[Other]\r\nclsid={0F0E0D0C-1111-2222-3333-777777777777}\r\nFileVersion=1,0,0,1\r\n",
                               -1, 1252),
            0);
  ASSERT_TRUE(cab::Make(base, "pkg.cab", {{base + "setup.inf", "setup.inf"}}));
  NxdComponentList stored;
  // The mode is set on the list before writing and, further down, before reading, to match the
  // extended dialog.
  stored.basic = FALSE;
  stored.header.source = L"http://127.0.0.1/ext/";
  stored.header.target = L"%SYSTEM%";
  stored.rows.resize(1);
  stored.rows[0].fileName = L"stored.dll";
  stored.rows[0].version = L"1.0";
  stored.rows[0].system = TRUE;
  CString error;
  ASSERT_TRUE(stored.Write((wbase + L"ext.xml").c_str(), 65001, error));

  TestCompo dialog;
  dialog.SetBasic(FALSE);
  dialog.SetBasePath((wbase + L"update.xml").c_str());
  dialog.SetListPath(L"ext.xml");
  ASSERT_TRUE(dialog.CreateModeless(nullptr));
  // IsWindowVisible on a child is true only when its parents are visible too, so the check on the
  // cell's combo below depends on this.
  dialog.ShowWindow(SW_SHOW);
  ASSERT_EQ(1, dialog.RowCount());
  EXPECT_STREQ(L"stored.dll", dialog.CellText(0, CDlgUpdateCompo::kExtFileName));
  EXPECT_STREQ(L"Yes", dialog.CellText(0, CDlgUpdateCompo::kExtSys));
  EXPECT_STREQ(L"%SYSTEM%", dialog.List().header.target);

  // A cabinet chosen for a new row: its class ids are that row's choices only.
  dialog.SendMessage(WM_COMMAND, CDlgUpdateCompo::kIdAdd);
  // The new row goes to the end: the stored one keeps index 0 and the added one is index 1.
  ASSERT_EQ(2, dialog.RowCount());
  // Must be set before the cell is activated, since activating the File cell asks ChoosePath at
  // once.
  dialog.chosen = (wbase + L"pkg.cab").c_str();
  dialog.ActivateCell(1, CDlgUpdateCompo::kExtFile);
  EXPECT_STREQ(L"pkg.cab", dialog.CellText(1, CDlgUpdateCompo::kExtFileName));
  ASSERT_EQ(2u, dialog.TargetChoices(1).size());
  EXPECT_TRUE(dialog.TargetChoices(0).empty());
  // The second class id chosen in the row's Target list gives its version.
  dialog.ActivateCell(1, CDlgUpdateCompo::kExtTarget);
  // One control id serves the Target and the Action cells; which choices it holds depends on the
  // cell activated last.
  HWND combo = ::GetDlgItem(dialog.m_hWnd, CDlgUpdateCompo::kIdCellCombo);
  ASSERT_TRUE(combo && ::IsWindowVisible(combo));
  EXPECT_EQ(2, ::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  vqtest::PumpFor(200);
  vqtest::CaptureWindowPng(dialog.m_hWnd, TestFolder() + L"\\nxd_update_compo_extended.png");
  ::SendMessageW(combo, CB_SETCURSEL, 1, 0);
  // CB_SETCURSEL from code sends no notification, so the one a user's choice would cause is sent
  // by hand: control id in the low word, CBN_SELENDOK in the high word.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgUpdateCompo::kIdCellCombo, CBN_SELENDOK), (LPARAM)combo);
  EXPECT_STREQ(L"{0F0E0D0C-1111-2222-3333-777777777777}", dialog.CellText(1, CDlgUpdateCompo::kExtTarget));
  // Index 1 is the [Other] section, so 1,0,0,1 is expected and not the 3,2,0,9 of [Updater].
  EXPECT_STREQ(L"1,0,0,1", dialog.CellText(1, CDlgUpdateCompo::kExtVersion));
  // The Action of a row is one of the list's.
  dialog.ActivateCell(1, CDlgUpdateCompo::kExtAction);
  combo = ::GetDlgItem(dialog.m_hWnd, CDlgUpdateCompo::kIdCellCombo);
  // Compared with the table's own size, so a new action does not break the test.
  EXPECT_EQ((LRESULT)NxdComponentActions().size(), ::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  ::SendMessageW(combo, CB_SETCURSEL, ::SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)L"CECAB"), 0);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgUpdateCompo::kIdCellCombo, CBN_SELENDOK), (LPARAM)combo);
  EXPECT_STREQ(L"CECAB", dialog.CellText(1, CDlgUpdateCompo::kExtAction));

  // "System select all" ticks every Version's Sys; the list keeps both rows.
  dialog.SendMessage(WM_COMMAND, CDlgUpdateCompo::kIdSystemAll);
  dialog.SendMessage(WM_COMMAND, IDOK);
  ASSERT_TRUE(dialog.told.empty()) << (LPCSTR)CStringA(dialog.told[0]);
  // ext.xml was both the list path and the save path, the opposite of the basic test, where no
  // path was set at first.
  EXPECT_FALSE(dialog.IsPathChanged()) << "saved where it was read";
  NxdComponentList written;
  written.basic = FALSE;
  ASSERT_TRUE(written.Read((wbase + L"ext.xml").c_str(), error));
  ASSERT_EQ(2u, written.rows.size());
  // Row 1's Sys box was not clicked on its own in this test; "System select all" is what must have
  // ticked it.
  EXPECT_TRUE(written.rows[1].system);
  EXPECT_STREQ(L"CECAB", written.rows[1].action);
  EXPECT_STREQ(L"{0F0E0D0C-1111-2222-3333-777777777777}", written.rows[1].target);
}

// OK's checks in order, each keeping the dialog open; a cancelled file
// choice and a failed write keep it open too.
TEST(UpdateCompoDialog, OkChecksInOrder) {
  shelltest::TempFolder dir(L"update_compo_ok");
  // A null device means no selection in the box, and a null told means that a path is asked for
  // instead of a message. In each case a single value is bad, so the reaction can be traced to it.
  struct Case {
    LPCWSTR path, device, target, source, told;
  } cases[] = {
      {L"", L"Win32", L"%SYSTEM%", L"s", nullptr},
      {L"ok.xml", nullptr, L"%SYSTEM%", L"s", L"Device is empty! Please select Device."},
      {L"ok.xml", L"Ce", L"", L"s", L"Target is empty! Please Enter Target."},
      {L"ok.xml", L"Ce", L"%SYSTEM%", L"", L"Source is empty! Please Enter Source."},
      {L"missing\\ok.xml", L"Ce", L"%SYSTEM%", L"s", L"missing"},
  };
  // Each case gets a new dialog, so the recorded messages and pickers start empty and the counts
  // of one are exact.
  for (const Case& c : cases) {
    TestCompo dialog;
    dialog.SetBasic(FALSE);
    ASSERT_TRUE(dialog.CreateModeless(nullptr));
    dialog.ShowWindow(SW_SHOW);
  dialog.ShowWindow(SW_SHOW);
    // An empty case path must stay empty; joined to the folder it would become a path that is
    // filled in.
    dialog.Set(CDlgUpdateCompo::kIdPath, *c.path ? (dir.str() + L"\\" + c.path).c_str() : L"");
    HWND device = ::GetDlgItem(dialog.m_hWnd, CDlgUpdateCompo::kIdDevice);
    ::SendMessageW(device, CB_SETCURSEL,
                   c.device ? ::SendMessageW(device, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)c.device) : (WPARAM)-1, 0);
    dialog.Set(CDlgUpdateCompo::kIdTarget, c.target);
    dialog.Set(CDlgUpdateCompo::kIdSource, c.source);
    dialog.SendMessage(WM_COMMAND, IDOK);
    EXPECT_TRUE(::IsWindowVisible(dialog.m_hWnd)) << (LPCSTR)CStringA(c.path);
    if (!*c.path) {
      // chosen is empty, so the picker reports a cancel; OK must then stop without a message and
      // leave the dialog open.
      EXPECT_EQ(1u, dialog.pickers.size()) << "a path is asked for";
      EXPECT_TRUE(dialog.told.empty());
      continue;
    }
    ASSERT_EQ(1u, dialog.told.size()) << (LPCSTR)CStringA(c.path);
    // A part of the text is enough: the first three messages are given whole, while the failed
    // write only has to name the "missing" folder, which is not created.
    EXPECT_NE(-1, dialog.told[0].Find(c.told)) << (LPCSTR)CStringA(dialog.told[0]);
    EXPECT_FALSE(std::filesystem::exists(dir.str() + L"\\ok.xml"));
  }
}

// The configuration's row button opens the list in the row's mode against
// the configuration's path; a list saved elsewhere gives the row its new
// Source once the user agrees: its name beside the configuration, else its path.
class TestConfig : public CDlgUpdateXml {
 public:
  TestConfig() : CDlgUpdateXml(65001) {}
  // Agrees to everything and keeps the question, so the row's Source is changed and the wording
  // can be checked afterwards.
  BOOL AskYesNo(LPCWSTR question) override {
    asked.push_back(question);
    return TRUE;
  }
  // Plays the whole visit to the list dialog: notes its mode and the path it opened with, fills in
  // the fields OK demands, presses OK and returns the result a modal run would give.
  INT_PTR RunComponentList(CDlgUpdateCompo& dialog) override {
    modes.push_back(dialog.IsBasic());
    if (!dialog.CreateModeless(this)) return IDCANCEL;
    dialog.ShowWindow(SW_SHOW);
    // An empty entry is added first and then filled in place; this must happen before saveAs
    // overwrites the path box.
    paths.push_back(CString());
    dialog.GetDlgItemText(CDlgUpdateCompo::kIdPath, paths.back());
    dialog.SetDlgItemText(CDlgUpdateCompo::kIdPath, saveAs);
    dialog.SetDlgItemText(CDlgUpdateCompo::kIdSource, L"http://127.0.0.1/compo/");
    dialog.SetDlgItemText(CDlgUpdateCompo::kIdTarget, L"%SYSTEM%");
    dialog.SendMessage(WM_COMMAND, IDOK);
    if (::IsWindowVisible(dialog.m_hWnd)) return IDCANCEL;  // OK refused
    // IDOK also requires the file on disk, so a closed dialog that saved nothing counts as
    // cancelled.
    return std::filesystem::exists((LPCWSTR)saveAs) ? IDOK : IDCANCEL;
  }
  // Must be set before each EditComponentList call, which reads it while it runs.
  CString saveAs;
  std::vector<BOOL> modes;
  std::vector<CString> paths, asked;
};

TEST(UpdateCompoDialog, TheConfigurationsRowButtonOpensTheListInTheRowsMode) {
  shelltest::TempFolder dir(L"update_compo_config");
  ::CreateDirectoryW((dir.str() + L"\\other").c_str(), nullptr);
  FakeComponents components;
  components.folder = dir.str();
  TestConfig config;
  config.SetComponentFolder(&components);
  ASSERT_TRUE(config.CreateModeless(nullptr));
  // The text alone is enough: update.xml is not created, it only supplies the folder for the rows'
  // relative Sources.
  config.SetDlgItemText(CDlgUpdateXml::kIdPath, (dir.str() + L"\\update.xml").c_str());
  NxdUpdateConfigRow basic, extended;
  basic.basic = TRUE;
  basic.source = L"basic.xml";
  extended.source = L"ext.xml";
  config.AddRow(basic);
  config.AddRow(extended);
  EXPECT_STREQ(L"...", config.CellText(0, CDlgUpdateXml::kColumnButton));

  config.saveAs = (dir.str() + L"\\basic2.xml").c_str();
  // Opens with dir\basic.xml and saves as dir\basic2.xml, so the path differs and the question is
  // asked.
  config.EditComponentList(0);
  config.saveAs = (dir.str() + L"\\other\\ext.xml").c_str();
  config.EditComponentList(1);
  ASSERT_EQ(2u, config.modes.size());
  EXPECT_TRUE(config.modes[0]);
  EXPECT_FALSE(config.modes[1]);
  EXPECT_STREQ((dir.str() + L"\\basic.xml").c_str(), config.paths[0]) << "the row's Source against the configuration";
  // One question for each row, as both lists were saved under a path other than the one they
  // opened with.
  ASSERT_EQ(2u, config.asked.size());
  EXPECT_STREQ(L"Save File path was changed! Do you want to change File Name?", config.asked[0]);
  // basic2.xml lies in the configuration's folder, so the name is enough; other\ext.xml lies below
  // it and keeps its full path.
  EXPECT_STREQ(L"basic2.xml", config.CellText(0, CDlgUpdateXml::kColumnSource));
  EXPECT_STREQ((dir.str() + L"\\other\\ext.xml").c_str(), config.CellText(1, CDlgUpdateXml::kColumnSource));
}

}  // namespace
