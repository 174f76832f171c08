// A new script file: the name and the write rules on real files, and File >
// New's JsScript in the real main frame with script groups in the project
// (the file made in the group's folder, listed under the group and opened;
// an existing file never written over). Also the About dialog and File >
// New without a project.
#include <gtest/gtest.h>
#include <windows.h>
#include <prsht.h>

#include <VqTestSupport.h>
#include <commctrl.h>

#include <filesystem>
#include <fstream>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdDlgNewJsScript.h"
#include "NxdNewFormWizardRes.h"
#include "NxdProject.h"
#include "NxdTemplateDialogsRes.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

using shelltest::ReadBytes;
using shelltest::WriteBytes;

TEST(NewScriptRules, NamesGetTheirExtension) {
  struct Case {
    const wchar_t* typed;
    const wchar_t* file;
    BOOL allowed;
  } const cases[] = {
      {L"main", L"main.js", TRUE},       {L"main.js", L"main.js", TRUE}, {L"lib.jsx", L"lib.jsx", TRUE},
      {L"my lib", L"my lib.js", TRUE},   {L"..\\x", L"..\\x.js", FALSE}, {L"a/b", L"a/b.js", FALSE},
      {L"c:x", L"c:x.js", FALSE},        {L"a|b", L"a|b.js", FALSE},     {L"", L".js", FALSE},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.file, NxdScriptFileName(c.typed));
    EXPECT_EQ(c.allowed, NxdIsScriptNameAllowed(c.typed)) << c.typed;
  }
}

// The file is made with its folder; an existing file keeps its bytes and is
// reported as taken; a folder that cannot be made is an error of its own.
TEST(NewScriptRules, FileIsWrittenOnlyWhereNothingIs) {
  shelltest::TempFolder folder(L"nxd_newscript_write");
  CString scripts = (folder.path().wstring() + L"\\js\\deep\\").c_str();
  BOOL existed = TRUE;
  CString error;
  ASSERT_EQ(1, NxdWriteNewScriptFile(scripts, L"a.js", &existed, &error));
  EXPECT_FALSE(existed);
  EXPECT_EQ("//New Script File", ReadBytes(folder.path() / L"js" / L"deep" / L"a.js"));

  WriteBytes(folder.path() / L"js" / L"deep" / L"b.js", "//mine");
  EXPECT_EQ(0, NxdWriteNewScriptFile(scripts, L"b.js", &existed, &error));
  EXPECT_TRUE(existed);
  EXPECT_STREQ(kNxdSameNameExists, error);
  EXPECT_EQ("//mine", ReadBytes(folder.path() / L"js" / L"deep" / L"b.js"));

  WriteBytes(folder.path() / L"plain", "x");
  CString under = (folder.path().wstring() + L"\\plain\\").c_str();
  EXPECT_EQ(0, NxdWriteNewScriptFile(under, L"c.js", &existed, &error));
  EXPECT_FALSE(existed);
  EXPECT_EQ(0, error.Find(L"File save error : "));
  size_t entries = 0;
  for (auto& e : fs::recursive_directory_iterator(folder.path())) (void)e, ++entries;
  EXPECT_EQ(5u, entries);  // js, deep, a.js, b.js, plain
}

HTREEITEM FindChild(CNxdTreeView* tree, HTREEITEM parent, LPCWSTR text) {
  for (HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetSiblingItem(c, FALSE))
    if (tree->GetItemText(c) == text) return c;
  return nullptr;
}

std::wstring ComboText(HWND dialog, int id) {
  HWND combo = ::GetDlgItem(dialog, id);
  int at = (int)::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  wchar_t text[260] = {};
  if (at >= 0) ::SendMessageW(combo, CB_GETLBTEXT, at, (LPARAM)text);
  return text;
}

class NewScriptFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_newscript");
    fs::path project = folder->path() / L"project";
    modeltest::CopyFixture(project);
    // Two script groups: Lib (its folder made by the first new script) and Tools.
    std::string start = ReadBytes(project / L"start.xml");
    const std::string groups =
        "<AppGroup Prefix=\"Tools\" Title=\"Tools\" Type=\"js\" CacheLevel=\"session\" Ext=\"js\" Version=\"1000\" "
        "CodePage=\"65001\"><Script Baseurl=\"tools/\" CacheLevel=\"session\" Ext=\"js\"/></AppGroup>"
        "<AppGroup Prefix=\"Lib\" Title=\"Library\" Type=\"JS\" CacheLevel=\"session\" Ext=\"js\" Version=\"1000\" "
        "CodePage=\"65001\"><Script Baseurl=\"lib/\" CacheLevel=\"session\" Ext=\"js\"/></AppGroup>";
    size_t at = start.find("<AppGroup Prefix=\"Web\"");
    ASSERT_NE(std::string::npos, at);
    start.insert(at, groups);
    WriteBytes(project / L"start.xml", start);
    WriteBytes(project / L"tools" / L"t1.js", "function t1() {}\r\n");
    fwtest::OpenProject(project / L"start.xml", L"NewScriptFixture", nullptr);
  }
  static void TearDownTestSuite() {
    if (g_pMainFrame) g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  static CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  static fs::path Project() { return folder->path() / L"project"; }

  // The new-script dialog of NewScriptFile driven by step.
  static bool RunNewScript(const std::function<void(HWND)>& step, bool throughFileNew) {
    vqtest::WindowQuery query;
    query.className = L"#32770";
    query.caption = L"New JsScript File";
    vqtest::DialogDriver driver(query, step, 20000);
    vqtest::WindowQuery chooserQuery;
    chooserQuery.className = L"#32770";
    chooserQuery.caption = L"Make New ...";
    vqtest::DialogDriver chooser(chooserQuery, [](HWND dialog) {
      HWND list = ::GetDlgItem(dialog, IDC_NFN_LIST);
      LVFINDINFOW find = {LVFI_STRING};
      find.psz = L"JsScript";
      int row = (int)::SendMessageW(list, LVM_FINDITEMW, (WPARAM)-1, (LPARAM)&find);
      ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }, 20000);
    if (throughFileNew) g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_NEW);
    else theApp.NewScriptFile();
    vqtest::PumpFor(100);
    if (throughFileNew && !chooser.Driven()) return false;
    return driver.Driven() && !driver.TimedOut();
  }
  static void TypeAndOk(HWND dialog, const wchar_t* name) {
    ::SetDlgItemTextW(dialog, IDC_NJS_NAME, name);
    ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    vqtest::PumpFor(50);
  }

  static shelltest::TempFolder* folder;
};
shelltest::TempFolder* NewScriptFile::folder = nullptr;

// File > New, JsScript: the groups of type js are offered (the selected one
// first), the file is made in the group's folder, which is made for it,
// listed under the group and opened in its window.
TEST_F(NewScriptFile, FileNewMakesListsAndOpensTheScript) {
  Tree()->GetTreeCtrl().SelectItem(FindChild(Tree(), TVI_ROOT, L"Lib"));
  std::wstring preselected;
  int groups = 0;
  ASSERT_TRUE(RunNewScript([&](HWND dialog) {
    preselected = ComboText(dialog, IDC_NJS_GROUP);
    groups = (int)::SendDlgItemMessageW(dialog, IDC_NJS_GROUP, CB_GETCOUNT, 0, 0);
    TypeAndOk(dialog, L"util");
  }, true));
  EXPECT_EQ(L"Lib", preselected);
  EXPECT_EQ(2, groups);
  fs::path made = Project() / L"lib" / L"util.js";
  EXPECT_EQ("//New Script File", ReadBytes(made));
  HTREEITEM group = FindChild(Tree(), TVI_ROOT, L"Lib");
  ASSERT_NE(nullptr, group);
  HTREEITEM item = FindChild(Tree(), group, L"util.js");
  ASSERT_NE(nullptr, item);
  EXPECT_EQ(7, Tree()->GetItemKind(item));
  EXPECT_NE(nullptr, g_pMainFrame->GetBarHost().FindOpenDocument(made.wstring().c_str()));
}

// A name whose file exists is refused in the dialog, which stays open; the
// file keeps its bytes. A name with a folder in it is refused too.
TEST_F(NewScriptFile, ExistingFileIsNeverWrittenOver) {
  WriteBytes(Project() / L"tools" / L"keep.js", "//mine");
  vqtest::MessageBoxAnswerer answerer(IDOK);
  bool stayed = false;
  Tree()->GetTreeCtrl().SelectItem(FindChild(Tree(), TVI_ROOT, L"Tools"));
  ASSERT_TRUE(RunNewScript([&](HWND dialog) {
    TypeAndOk(dialog, L"keep");
    TypeAndOk(dialog, L"..\\lib\\escape");
    stayed = ::IsWindowVisible(dialog) != FALSE;
    ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  }, false));
  EXPECT_TRUE(stayed);
  ASSERT_EQ(2, answerer.Count());
  EXPECT_EQ(std::wstring(kNxdSameNameExists), answerer.Answered()[0].text);
  EXPECT_NE(std::wstring::npos, answerer.Answered()[1].text.find(L"cannot hold"));
  EXPECT_EQ("//mine", ReadBytes(Project() / L"tools" / L"keep.js"));
  EXPECT_FALSE(fs::exists(Project() / L"lib" / L"escape.js"));
}

// With a script item selected, its group is offered first.
TEST_F(NewScriptFile, TheSelectedScriptsGroupIsPreselected) {
  HTREEITEM tools = FindChild(Tree(), TVI_ROOT, L"Tools");
  ASSERT_NE(nullptr, tools);
  HTREEITEM script = FindChild(Tree(), tools, L"t1.js");
  ASSERT_NE(nullptr, script);
  Tree()->GetTreeCtrl().SelectItem(script);
  std::wstring preselected;
  ASSERT_TRUE(RunNewScript([&](HWND dialog) {
    preselected = ComboText(dialog, IDC_NJS_GROUP);
    ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  }, false));
  EXPECT_EQ(L"Tools", preselected);
}

// Help > About shows the product; File > New without a project opens the
// Project Wizard, not the chooser of items to add.
TEST(AppCommands, AboutAndFileNewWithoutProject) {
  fwtest::StartMainFrame();
  ASSERT_FALSE(HasFatalFailure());
  std::wstring product;
  vqtest::WindowQuery about;
  about.className = L"#32770";
  about.caption = L"About Nxd320";
  {
    vqtest::DialogDriver driver(about, [&](HWND dialog) {
      wchar_t text[260] = {};
      ::GetDlgItemTextW(dialog, IDC_ABOUT_PRODUCT, text, 259);
      product = text;
      vqtest::PumpFor(100);
      vqtest::CaptureWindowPng(dialog, (fs::current_path() / L"nxd_about.png").wstring());
      ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    }, 20000);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_APP_ABOUT);
    EXPECT_TRUE(driver.Driven());
    EXPECT_FALSE(driver.TimedOut());
  }
  EXPECT_EQ(std::wstring(theApp.ProductText()), product);

  if (g_pMainFrame->GetProjectBar().GetCurrentProject()) g_pMainFrame->GetProjectBar().CloseProject();
  ASSERT_EQ(nullptr, g_pMainFrame->GetProjectBar().GetCurrentProject());
  vqtest::WindowQuery wizard;
  wizard.caption = L"Nxd - Project Wizard - Step 1";
  vqtest::DialogDriver wizardDriver(wizard, [](HWND sheet) { ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); },
                                    5000);
  vqtest::WindowQuery chooser;
  chooser.className = L"#32770";
  chooser.caption = L"Make New ...";
  vqtest::DialogDriver driver(chooser, [](HWND dialog) { ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0); }, 3000);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_NEW);
  vqtest::PumpFor(300);
  EXPECT_FALSE(driver.Driven());
  EXPECT_TRUE(wizardDriver.Driven());
  EXPECT_FALSE(wizardDriver.TimedOut());
  EXPECT_EQ(nullptr, g_pMainFrame->GetProjectBar().GetCurrentProject());
}

}  // namespace
