// The menu editor in the real designer on a copy of the fixture project,
// opened by the explorer's Edit on the Global tree's Menu item: items and
// separators added, a refused Id, the section saved into the Start XML and
// read back; Cancel writes nothing.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <commctrl.h>
#include <qz/QzXml.h>

#include <filesystem>

#include "file_new_test_util.h"
#include "CDlgNewMenu.h"
#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdNewFormWizardRes.h"
#include "NxdProject.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

// SendMessage returns only after the dialog has handled the click, so the next line of a step sees
// its result. It does not toggle a check box; the state has to be set first.
void Click(HWND dialog, int id) {
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, id));
}

// An Id without a control gives an empty string, since the buffer starts zeroed; text beyond 259
// characters is cut.
std::wstring Text(HWND w, int id) {
  wchar_t text[260] = {};
  ::GetDlgItemTextW(w, id, text, 260);
  return text;
}

// The tests share one main frame and one project copy, so what one test saves is there for the
// next. Expectations must hold for the state an earlier test leaves behind.
class MenuEditorDesigner : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    // A fatal assertion in StartMainFrame returns only from that function, so the failure has to
    // be asked for here before a project is opened in the frame.
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_menu");
    modeltest::CopyFixture(folder->path() / L"project");
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"MenuFixture", &record);
  }
  static void TearDownTestSuite() {
    if (g_pMainFrame) g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  static fs::path StartXml() { return folder->path() / L"project" / L"start.xml"; }

  // Returns false when the Menu item is missing or the dialog was not driven. EXPECT is used
  // inside because gtest's ASSERT macros need a function returning void.
  static bool EditMenu(const std::function<void(HWND)>& step) {
    CBarProject& bar = g_pMainFrame->GetProjectBar();
    bar.TabControl().SetCurSel(kTreeGlobal);
    CNxdTreeView* global = bar.GetGlobalTree();
    HTREEITEM menu = fwtest::FindChild(global, global->GetChildItem(TVI_ROOT), L"Menu");
    EXPECT_NE(nullptr, menu);
    if (!menu) return false;
    global->GetTreeCtrl().SelectItem(menu);
    return fwtest::EditSelectedItem(fwtest::DialogBoxQuery(L"New Menu Item"), step, 30000);
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
};
shelltest::TempFolder* MenuEditorDesigner::folder = nullptr;
ProjectRecord* MenuEditorDesigner::record = nullptr;

TEST_F(MenuEditorDesigner, CancelWritesNothing) {
  const std::string before = shelltest::ReadBytes(StartXml());
  // Without this check the comparison below would also pass if the editor had never opened.
  ASSERT_TRUE(EditMenu([](HWND dialog) {
    Click(dialog, IDC_MENU_ADD);
    Click(dialog, IDCANCEL);
  }));
  EXPECT_EQ(before, shelltest::ReadBytes(StartXml()));
}

TEST_F(MenuEditorDesigner, ItemsAndSeparatorsAreSavedAndReadBack) {
  // Set up before the editor opens: the refusal's message box is modal and would otherwise hold up
  // the step that caused it.
  vqtest::MessageBoxAnswerer answerer(IDOK);
  std::wstring fileId, openId;
  int topLevel = 0;
  ASSERT_TRUE(EditMenu([&](HWND dialog) {
    HWND tree = ::GetDlgItem(dialog, IDC_MENU_TREE);
    topLevel = 0;
    // Siblings of the root only, so the items under File are not counted; this is the number
    // before anything is added.
    for (HTREEITEM c = TreeView_GetRoot(tree); c; c = TreeView_GetNextSibling(tree, c)) ++topLevel;
    HTREEITEM file = fwtest::TreeViewChild(tree, TVI_ROOT, L"&File");
    TreeView_SelectItem(tree, file);
    fileId = Text(dialog, IDC_MENU_ID);
    // a sub-item of File, made a separator
    ::CheckDlgButton(dialog, IDC_MENU_CHILD, BST_CHECKED);
    Click(dialog, IDC_MENU_ADD);
    ::CheckDlgButton(dialog, IDC_MENU_SEPARATOR, BST_CHECKED);
    // CheckDlgButton changes the box without notifying the dialog, so the click message is what
    // makes the editor act on the new state.
    Click(dialog, IDC_MENU_SEPARATOR);
    // a refused Id keeps the old one
    TreeView_SelectItem(tree, fwtest::TreeViewChild(tree, file, L"&Open"));
    ::SetDlgItemTextW(dialog, IDC_MENU_ID, L"bad id");
    // Leaving the item makes the editor check the typed Id. Coming back fills the field from the
    // item again, so openId is the kept Id and not the leftover text.
    TreeView_SelectItem(tree, fwtest::TreeViewChild(tree, TVI_ROOT, L"&Help"));
    TreeView_SelectItem(tree, fwtest::TreeViewChild(tree, file, L"&Open"));
    openId = Text(dialog, IDC_MENU_ID);
    // a top-level item after Help with a text and an Id of its own
    TreeView_SelectItem(tree, fwtest::TreeViewChild(tree, TVI_ROOT, L"&Help"));
    ::CheckDlgButton(dialog, IDC_MENU_CHILD, BST_UNCHECKED);
    // With the child box cleared, the new item goes beside Help instead of under it, which makes
    // it the third top-level item.
    Click(dialog, IDC_MENU_ADD);
    ::SetDlgItemTextW(dialog, IDC_MENU_ID, L"1Tools");
    ::SetDlgItemTextW(dialog, IDC_MENU_TEXT, L"&Tools");
    ::SetDlgItemTextW(dialog, IDC_MENU_URL, L"Main::tools");
    // From here to the capture the steps only prepare the screenshot; no expectation depends on
    // them.
    TreeView_Expand(tree, file, TVE_EXPAND);
    ::SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ::SetForegroundWindow(dialog);
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
    vqtest::PumpFor(300);
    fs::create_directories(fs::current_path().parent_path() / L"screens");
    vqtest::CaptureWindowPng(dialog, (fs::current_path().parent_path() / L"screens" / L"menu_editor.png").wstring());
    // The selection has not moved since the Tools fields were typed, so OK itself must take them
    // over before saving.
    Click(dialog, IDOK);
  }));
  EXPECT_EQ(2, topLevel);
  EXPECT_EQ(L"File", fileId);
  EXPECT_EQ(L"Open", openId);
  // Exactly one message: "bad id" was refused, while "1Tools", which starts with a digit, was
  // accepted and the save was silent.
  ASSERT_EQ(1, answerer.Count());
  EXPECT_NE(std::wstring::npos, answerer.LastText().find(L"part of Id"));

  std::string bytes = shelltest::ReadBytes(StartXml());
  Qz_XmlDOM doc(65001);
  ASSERT_TRUE(doc.LoadXML(Qz_Buffer(bytes.data(), (int)bytes.size())));
  Qz_DOMElement* menu = doc.FindTagRecurs(L"Menu");
  ASSERT_NE(nullptr, menu);
  // File, Help and the new Tools, at indexes 0, 1 and 2. The counts are asserted because the lines
  // below fetch children by index.
  ASSERT_EQ(3, menu->GetChildElementCount());
  Qz_DOMElement* file = menu->GetChildElement(0);
  ASSERT_EQ(4, file->GetChildElementCount());
  Qz_DOMElement* separator = file->GetChildElement(3);
  // Text and Separator are the whole element: a new separator is saved without the Id or Enable an
  // ordinary item gets.
  ASSERT_EQ(2, separator->GetAttrCount());
  EXPECT_STREQ(L"-", separator->GetAttrStr(L"Text").GetString());
  EXPECT_STREQ(L"true", separator->GetAttrStr(L"Separator").GetString());
  EXPECT_STREQ(L"Open", file->GetChildElement(0)->GetAttrStr(L"Id").GetString());
  EXPECT_STREQ(L"Main::orders", file->GetChildElement(0)->GetAttrStr(L"url").GetString());
  EXPECT_STREQ(L"Sep1", file->GetChildElement(1)->GetAttrStr(L"Id").GetString()) << "an item never shown stays";
  // Two attributes in all, the Id and one more (2 - 1 = 1), so saving added none to the old
  // separator.
  EXPECT_EQ(1, file->GetChildElement(1)->GetAttrCount() - 1);
  Qz_DOMElement* tools = menu->GetChildElement(2);
  EXPECT_STREQ(L"1Tools", tools->GetAttrStr(L"Id").GetString());
  EXPECT_STREQ(L"&Tools", tools->GetAttrStr(L"Text").GetString());
  EXPECT_STREQ(L"Main::tools", tools->GetAttrStr(L"url").GetString());
  // The test never sets Enable; a new ordinary item is saved with it on.
  EXPECT_STREQ(L"true", tools->GetAttrStr(L"Enable").GetString());
  // Help keeps its place and its url although an item was added after it.
  EXPECT_STREQ(L"Web::help", menu->GetChildElement(1)->GetAttrStr(L"url").GetString());

  // opened again, the dialog shows what was saved
  int again = 0;
  ASSERT_TRUE(EditMenu([&](HWND dialog) {
    HWND tree = ::GetDlgItem(dialog, IDC_MENU_TREE);
    for (HTREEITEM c = TreeView_GetRoot(tree); c; c = TreeView_GetNextSibling(tree, c)) ++again;
    Click(dialog, IDCANCEL);
  }));
  // The two items counted at first plus Tools; the new separator lies under File and does not
  // count.
  EXPECT_EQ(3, again);
}

// File > New, "Menu item" on the Global page, opens the same editor.
TEST_F(MenuEditorDesigner, FileNewOpensTheEditor) {
  vqtest::WindowQuery chooserQuery;
  chooserQuery.className = L"#32770";
  chooserQuery.caption = L"Make New ...";
  // Both drivers must exist before the command is sent, because SendMessage does not return until
  // the modal dialogs it opens are closed.
  vqtest::DialogDriver chooser(chooserQuery, [](HWND dialog) { shelltest::ChooseNewEntry(dialog, 2, L"Menu item"); }, 20000);
  vqtest::WindowQuery q;
  q.className = L"#32770";
  q.caption = L"New Menu Item";
  int rows = 0;
  vqtest::DialogDriver editor(q, [&](HWND dialog) {
    HWND tree = ::GetDlgItem(dialog, IDC_MENU_TREE);
    for (HTREEITEM c = TreeView_GetRoot(tree); c; c = TreeView_GetNextSibling(tree, c)) ++rows;
    Click(dialog, IDCANCEL);
  }, 20000);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_NEW);
  vqtest::PumpFor(100);
  EXPECT_TRUE(chooser.Driven());
  EXPECT_TRUE(editor.Driven());
  EXPECT_FALSE(editor.TimedOut());
  // A lower bound, since the count is 2 or 3 depending on whether the saving test ran before.
  EXPECT_GE(rows, 2);
}

// File > New on an item without an editor here ("Global Dataset" on the
// Global page) tells the user so.
TEST_F(MenuEditorDesigner, FileNewOnAnItemWithoutEditorSaysSo) {
  vqtest::WindowQuery chooserQuery;
  chooserQuery.className = L"#32770";
  chooserQuery.caption = L"Make New ...";
  vqtest::DialogDriver chooser(chooserQuery, [](HWND dialog) {
    HWND tabs = ::GetDlgItem(dialog, IDC_NFN_TABS);
    TabCtrl_SetCurSel(tabs, 2);
    // TabCtrl_SetCurSel sends no TCN_SELCHANGE, so the notification is sent by hand to let the
    // chooser switch its list to the Global page.
    NMHDR change = {tabs, IDC_NFN_TABS, (UINT)TCN_SELCHANGE};
    ::SendMessageW(dialog, WM_NOTIFY, IDC_NFN_TABS, (LPARAM)&change);
    HWND list = ::GetDlgItem(dialog, IDC_NFN_LIST);
    LVFINDINFOW find = {LVFI_STRING};
    find.psz = L"Global Dataset";
    // A start index of -1 searches from the first row.
    int row = (int)::SendMessageW(list, LVM_FINDITEMW, (WPARAM)-1, (LPARAM)&find);
    // The OK that follows is posted, not sent, so this step ends before the chooser closes and the
    // message box appears.
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }, 20000);
  vqtest::MessageBoxAnswerer answerer(IDOK);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_NEW);
  vqtest::PumpFor(100);
  EXPECT_TRUE(chooser.Driven());
  // Asserted first, because the text below is only meaningful once a box was answered.
  ASSERT_EQ(1, answerer.Count());
  EXPECT_EQ(L"Global Dataset is not available.", answerer.LastText());
}

}  // namespace
