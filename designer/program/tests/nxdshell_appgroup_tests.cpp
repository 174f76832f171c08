// The application and data group editors in the running designer on a copy
// of the fixture project, opened by the explorer's Edit: a group added with
// a new base folder, its folder changed with a file moved along, the group
// renamed; a data group added; a group's variables edited through the
// Variables item's button. Each change is in the explorer's trees and
// in the Start XML file. A save that the Start XML's holds refuse keeps the
// dialog open and the file as it was; OK after the other hold is gone
// writes. Screenshot: appgroup_editor.png in build/screens (the dialog with
// its new group).
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <prsht.h>
#include <tk/propgrid.h>

#include <filesystem>

#include "CDlgEditAppGrp.h"
#include "CDlgNewGlobalVar.h"
#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdGroupEditors.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include <qz/QzProject.h>
#include "NxdProjectTrees.h"
#include "NxdProjectWizardRes.h"
#include "file_new_test_util.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

// The notification goes straight to the dialog, so it arrives whether or not the button is
// enabled; tests that care about the state read IsWindowEnabled themselves. SendMessage returns
// only after the handler is done, and that includes a modal dialog the handler runs, so a driver
// for such a dialog has to exist before this call.
void Click(HWND dialog, int id) {
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, id));
  // Gives posted messages, such as those that follow from the command, a chance to run before the
  // caller looks at the result.
  vqtest::PumpFor(30);
}

// Changes a grid item by calling its value handler with the new text, so no in-place editor is
// opened. The item is found by category and caption: Set(editor, NxdAppGroupEdit::kBasic,
// L"Title", L"Extra forms") changes Title under the basic category.
void Set(CDlgGroupEditBase* editor, int category, LPCWSTR caption, LPCWSTR value) {
  CXTPPropertyGridItem* item = editor->GridItem(category, caption);
  // A fatal assertion returns from this helper alone. The calling step goes on with its next line,
  // and the test is still marked as failed.
  ASSERT_NE(nullptr, item) << caption;
  item->OnValueChanged(value);
  vqtest::PumpFor(30);
}

// Joins the texts of one tree level with commas, in the order of the tree: the root items for a
// null parent, otherwise the direct children of parent. Three groups at the root give
// "appgrp0,Main,Web". An empty level gives an empty string.
std::wstring RootTexts(CNxdTreeView* tree, HTREEITEM parent) {
  std::wstring texts;
  HTREEITEM first = parent ? tree->GetChildItem(parent) : tree->GetRootItem();
  for (HTREEITEM i = first; i; i = tree->GetSiblingItem(i, FALSE))
    texts += (texts.empty() ? L"" : L",") + std::wstring(tree->GetItemText(i));
  return texts;
}

// The pixels of an icon drawn at 16 x 16 on white; empty without one.
std::vector<COLORREF> IconPixels(HICON icon) {
  std::vector<COLORREF> pixels;
  if (!icon) return pixels;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // The bitmap is made from the screen DC, not from the memory DC: a fresh memory DC holds a
  // monochrome bitmap, and one compatible with it would lose the colours that the comparison is
  // about.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 16, 16);
  // The previous bitmap is kept so that it can be selected back before the cleanup; a bitmap
  // cannot be deleted while a DC still has it selected.
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT all = {0, 0, 16, 16};
  ::FillRect(dc, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  // The result is 256 values, row by row from the top, or none when the drawing fails. Comparing
  // two icons is therefore not enough on its own, since two empty results are equal; the tests
  // also check that the pixels are not empty.
  if (::DrawIconEx(dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL))
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) pixels.push_back(::GetPixel(dc, x, y));
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return pixels;
}

// The tree image of the designer at index, as pixels.
std::vector<COLORREF> TreeImagePixels(int index) {
  HIMAGELIST images = theApp.m_treeImages.GetSafeHandle();
  // ImageList_GetIcon makes a new icon that the caller owns, so its handle says nothing about
  // which image it came from. That is why images are compared by pixels, and why the icon is
  // destroyed once they are read.
  HICON icon = images ? ImageList_GetIcon(images, index, ILD_NORMAL) : nullptr;
  std::vector<COLORREF> pixels = IconPixels(icon);
  if (icon) ::DestroyIcon(icon);
  return pixels;
}

// A cell of a variable grid edited as the user does: F2 on the focused
// cell, the text typed over what it holds, Enter.
void TypeIntoCell(QzGridWnd& grid, int row, int col, const wchar_t* text) {
  grid.SetFocus();
  grid.FocusSet(row, col);
  // Moving the focus may already have opened an editor on the cell. F2 is posted only if it has
  // not, and the wait is needed because the key is handled only when the message loop runs.
  if (!grid.IsEditing()) {
    vqtest::PostKey(grid.GetCellWnd()->m_hWnd, VK_F2);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return grid.IsEditing() != FALSE; }, 3000)) << "no editor on " << row;
  }
  HWND edit = grid.GetEditWnd() ? grid.GetEditWnd()->m_hWnd : nullptr;
  // The edit window is looked up after editing has begun. Its whole text is then selected with a
  // sent message, which takes effect before the posted characters arrive, so the first of them
  // replaces the old text.
  ASSERT_NE(nullptr, edit);
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  // The characters and Enter are both posted, so they are handled in this order and Enter ends the
  // edit with the full text in place.
  vqtest::PostChars(edit, text);
  vqtest::PostKey(edit, VK_RETURN);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !grid.IsEditing(); }, 3000)) << "the editor stays open on " << row;
}

// The grid's rows as "id=value,...".
std::wstring VariableRows(QzGridWnd& grid) {
  std::wstring rows;
  // Begins after the fixed rows, which are the headings. Column 0 is the ID and column 1 the
  // value, so two variables read as "gMainTitle=Orders,gMainLimit=100".
  for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row)
    rows += (rows.empty() ? L"" : L",") + std::wstring(grid.GetCellText(row, 0)) + L"=" +
            std::wstring(grid.GetCellText(row, 1));
  return rows;
}

// Writes a variable list in the same "id=value,..." form as VariableRows, so that the grid, the
// editor's model and the runtime group can be checked against the same expected text.
std::wstring ListText(const Qz_VariableList& vars) {
  std::wstring text;
  for (int i = 0; i < vars.GetCount(); ++i)
    text += (i ? L"," : L"") + std::wstring(vars.Id(i).GetString()) + L"=" +
            std::wstring(vars.GetSafeItem(i).ToString().GetString());
  return text;
}

}  // namespace

// One main frame and one copy of the project serve the whole suite, and the tests build on what
// earlier ones left. The first ends with a group "Extra" over apps/moved; the refused-save test
// takes its form from there to apps/again, and the code page test after it goes on to apps/third.
// The sorting test needs "Extra" as well. A new test must keep these names and folders, and the
// order of the tests matters.
class GroupEditorsDesigner : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    // A fatal failure inside StartMainFrame does not stop this function, so it has to be asked
    // for. On return here folder and record are still null, and the tests stop at their own check
    // of record.
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_groups");
    modeltest::CopyFixture(folder->path() / L"project");
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"GroupFixture", &record);
    // the description file goes into this suite's folder
    if (record) record->m_strFolder = Project().wstring().c_str();
  }
  static void TearDownTestSuite() {
    // The project is closed before its folder is deleted. The test for the frame covers a start
    // that failed, and deleting a null folder does nothing.
    if (g_pMainFrame) g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  static fs::path Project() { return folder->path() / L"project"; }
  // Reads the file from disk at each call, so a check on it sees what was really written and not
  // what the open project holds in memory. A text kept from an earlier call does not change with
  // the file.
  static std::string StartXml() { return shelltest::ReadBytes(Project() / L"start.xml"); }
  static CNxdTreeView* Apps() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  static CNxdTreeView* Data() { return g_pMainFrame->GetProjectBar().GetDataTree(); }

  // The explorer's Edit on the item of kind and text of a tree, the dialog
  // of caption driven by step.
  template <class Dialog>
  static bool Edit(int treeType, int kind, LPCWSTR text, LPCWSTR caption,
                   const std::function<void(HWND, Dialog*)>& step) {
    CBarProject& bar = g_pMainFrame->GetProjectBar();
    // The tab is switched to the tree that holds the item before the item is selected, because the
    // edit command that follows works on the selected item. The tree type doubles as the tab
    // index.
    bar.TabControl().SetCurSel(treeType);
    CNxdTreeView* tree = treeType == kTreeData ? Data() : Apps();
    HTREEITEM item = tree->FindItem(TVI_ROOT, kind, text, FALSE);
    // A fatal assertion needs a function that returns void, so the missing item is recorded here
    // and the function leaves with false. Callers wrap the call in ASSERT_TRUE and stop there.
    EXPECT_NE(nullptr, item) << text;
    if (!item) return false;
    tree->GetTreeCtrl().SelectItem(item);
    // The step runs while the dialog is open, and this call comes back after it.
    // FromHandlePermanent gives null for a window without a permanent MFC object, so the steps
    // check the editor pointer first. The cast itself is unchecked: Dialog must be the class that
    // belongs to the caption.
    return fwtest::EditSelectedItem(fwtest::DialogBoxQuery(caption), [&](HWND dialog) {
      step(dialog, static_cast<Dialog*>(CWnd::FromHandlePermanent(dialog)));
    }, 60000);
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
};
shelltest::TempFolder* GroupEditorsDesigner::folder = nullptr;
ProjectRecord* GroupEditorsDesigner::record = nullptr;

TEST_F(GroupEditorsDesigner, AddMoveAndRenameAnApplicationGroup) {
  ASSERT_NE(nullptr, record);
  // Compared again once the dialog is closed. The step's own lock and unlock cancel out, so a
  // higher count at the end would mean a hold that the editor did not give back.
  const int holdsBefore = record->GetHoldCount();
  std::wstring selected, rows;
  // Each flag starts with the opposite of the value expected later, so a step that does not run
  // makes the checks fail instead of passing on initial values.
  BOOL applyAtStart = TRUE, applyAfterAdd = FALSE, openAfterRefusedSave = FALSE;
  std::string afterRefusedSave;
  const std::string before = StartXml();
  {
  // The inner block ends this answerer before the one that answers Yes is created further down, so
  // the two are not at work on the same message boxes.
  vqtest::MessageBoxAnswerer ok(IDOK);
  // 1. a new group with a folder of its own; the first OK meets another hold and is refused
  ASSERT_TRUE(Edit<CDlgEditAppGrp>(kTreeApplications, kExpGroup, L"Web", L"Application Groups",
                                   [&](HWND dialog, CDlgEditAppGrp* editor) {
    ASSERT_NE(nullptr, editor);
    selected = editor->Model().Row(editor->GetSelectedRow())->group->GetName().GetString();
    applyAtStart = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_GROUP_APPLY));
    Click(dialog, IDC_GROUP_ADD);
    // Adding a group is a pending change in itself, so Apply is expected to turn on here, before a
    // property of the group is edited.
    applyAfterAdd = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_GROUP_APPLY));
    Set(editor, NxdAppGroupEdit::kScript, L"Base URL", L"apps/extra/");
    // The script folder lies below the base folder and neither exists yet. The save is expected to
    // create the whole path, which the is_directory check on apps/extra/js confirms.
    Set(editor, NxdAppGroupEdit::kScript, L"Script URL", L"apps/extra/js/");
    Set(editor, NxdAppGroupEdit::kBasic, L"Title", L"Extra forms");
    for (int i = 0; i < editor->Model().Count(); ++i)
      rows += (i ? L"," : L"") + std::wstring(editor->Model().Row(i)->group->GetName().GetString());
    vqtest::PumpFor(200);
    fs::create_directories(fs::current_path().parent_path() / L"screens");
    vqtest::CaptureWindowPng(dialog, (fs::current_path().parent_path() / L"screens" / L"appgroup_editor.png").wstring());
    record->LockStartXml();  // another editor holds the Start XML: the save is refused
    // The count is taken before OK, so the wait that follows is for the box this click raises and
    // not for an earlier one.
    int answered = ok.Count();
    Click(dialog, IDOK);
    ok.WaitForCount(answered + 1);
    vqtest::PumpFor(50);
    // IsWindow comes first because a dialog that had closed would leave a dead handle. The file is
    // read right after, while the other hold still stands, so the text is what the refused save
    // left behind.
    openAfterRefusedSave = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
    afterRefusedSave = StartXml();
    // The hold must be gone before the second OK, or that save would be refused as well and the
    // dialog would stay open.
    record->UnlockStartXml();
    Click(dialog, IDOK);
  }));
  EXPECT_EQ(L"Web", selected) << "the item's group is selected";
  EXPECT_FALSE(applyAtStart);
  EXPECT_TRUE(applyAfterAdd);
  // The new group gets the name appgrp0 and stands before Main and Web in the editor's list. The
  // explorer's tree is checked for the same order after the save.
  EXPECT_EQ(L"appgrp0,Main,Web", rows);
  EXPECT_TRUE(openAfterRefusedSave);
  EXPECT_EQ(before, afterRefusedSave) << "the refused save leaves the file as it was";
  ASSERT_GE(ok.Count(), 1);
  EXPECT_NE(std::wstring::npos, ok.LastText().find(L"The Start XML cannot be saved")) << ok.LastText();
  }
  std::string saved = StartXml();
  EXPECT_NE(std::string::npos, saved.find("<AppGroup Prefix=\"appgrp0\" Title=\"Extra forms\" Type=\"form\" Version=\"1000\"")) << saved;
  EXPECT_NE(std::string::npos, saved.find("<Script Baseurl=\"apps/extra/\" ScriptUrl=\"apps/extra/js/\"/>")) << saved;
  EXPECT_TRUE(fs::is_directory(Project() / L"apps" / L"extra" / L"js"));
  EXPECT_EQ(L"appgrp0,Main,Web", RootTexts(Apps(), nullptr));
  // The runtime group list is checked besides the file and the tree: the open project has to know
  // the new group without being loaded again.
  EXPECT_NE(nullptr, record->m_pGlobal->GetAppGroupList()->GetItem(L"appgrp0"));
  EXPECT_EQ(holdsBefore, record->GetHoldCount());

  // 2. its base folder changed: the form in it moves along
  fs::copy_file(Project() / L"forms" / L"popup.xml", Project() / L"apps" / L"extra" / L"extra.xml");
  vqtest::MessageBoxAnswerer yes(IDYES);
  ASSERT_TRUE(Edit<CDlgEditAppGrp>(kTreeApplications, kExpGroup, L"appgrp0", L"Application Groups",
                                   [&](HWND dialog, CDlgEditAppGrp* editor) {
    ASSERT_NE(nullptr, editor);
    Set(editor, NxdAppGroupEdit::kScript, L"Base URL", L"apps/moved/");
    Click(dialog, IDOK);
  }));
  ASSERT_GE(yes.Count(), 1);
  // The first box answered must be the question about the changed folder; Yes to it is what lets
  // the form move.
  EXPECT_NE(std::wstring::npos, yes.Answered()[0].text.find(L"Base URL of \"appgrp0\" has been changed."));
  EXPECT_TRUE(fs::exists(Project() / L"apps" / L"moved" / L"extra.xml"));
  EXPECT_FALSE(fs::exists(Project() / L"apps" / L"extra" / L"extra.xml"));
  saved = StartXml();
  // Only the base folder follows the change. The script folder was set on its own and keeps its
  // path under apps/extra.
  EXPECT_NE(std::string::npos, saved.find("<Script Baseurl=\"apps/moved/\" ScriptUrl=\"apps/extra/js/\"/>")) << saved;
  // The group is looked up again after the edit instead of keeping an item handle from before,
  // since the edit may have rebuilt the tree. The moved form has to be listed under it.
  HTREEITEM group = Apps()->FindItem(TVI_ROOT, kExpGroup, L"appgrp0", FALSE);
  ASSERT_NE(nullptr, group);
  EXPECT_NE(std::wstring::npos, RootTexts(Apps(), group).find(L"extra")) << RootTexts(Apps(), group);

  // 3. renamed
  ASSERT_TRUE(Edit<CDlgEditAppGrp>(kTreeApplications, kExpGroup, L"appgrp0", L"Application Groups",
                                   [&](HWND dialog, CDlgEditAppGrp* editor) {
    ASSERT_NE(nullptr, editor);
    Set(editor, NxdAppGroupEdit::kBasic, L"Prefix", L"Extra");
    Click(dialog, IDOK);
  }));
  saved = StartXml();
  EXPECT_NE(std::string::npos, saved.find("<AppGroup Prefix=\"Extra\" Title=\"Extra forms\"")) << saved;
  // The old prefix must be gone from the whole file, not just from the group's own element.
  EXPECT_EQ(std::string::npos, saved.find("appgrp0"));
  EXPECT_EQ(L"Extra,Main,Web", RootTexts(Apps(), nullptr));
  EXPECT_NE(nullptr, record->m_pGlobal->GetAppGroupList()->GetItem(L"Extra"));
  EXPECT_TRUE(fs::exists(Project() / L"apps" / L"moved" / L"extra.xml")) << "a rename moves no file";
}

TEST_F(GroupEditorsDesigner, AddADataGroup) {
  ASSERT_NE(nullptr, record);
  std::wstring rows;
  // The Data Groups folder is edited here, not one group, so the item is found by its kind with no
  // text given.
  ASSERT_TRUE(Edit<CDlgEditDataGroup>(kTreeData, kExpDataGroups, nullptr, L"Data Groups",
                                      [&](HWND dialog, CDlgEditDataGroup* editor) {
    ASSERT_NE(nullptr, editor);
    Click(dialog, IDC_GROUP_ADD);
    // The grid takes the type by its display name. In the file it is stored as Type="LDB", which
    // the check on the saved text looks for.
    Set(editor, 0, L"Type", L"Local DB");
    Set(editor, 0, L"Base URL", L"lite://Local::");
    for (int i = 0; i < editor->Model().Count(); ++i) rows += (i ? L"," : L"") + std::wstring(editor->Model().Row(i)->name);
    vqtest::PumpFor(100);
    vqtest::CaptureWindowPng(dialog, (fs::current_path().parent_path() / L"screens" / L"datagroup_editor.png").wstring());
    Click(dialog, IDOK);
  }));
  // Unlike the application groups, where the new row came first, a new data group stands after the
  // existing ones. The tree shows the same order.
  EXPECT_EQ(L"Svc,Local,datagrp0", rows);
  std::string saved = StartXml();
  EXPECT_NE(std::string::npos, saved.find("<DataGroup Prefix=\"datagrp0\" Baseurl=\"lite://Local::\" Version=\"1000\"")) << saved;
  EXPECT_NE(std::string::npos, saved.find("Type=\"LDB\" TrMethod=\"normal\" Streamver=\"0\"/>")) << saved;
  HTREEITEM folderItem = Data()->FindItem(TVI_ROOT, kExpDataGroups, nullptr, FALSE);
  ASSERT_NE(nullptr, folderItem);
  EXPECT_EQ(L"Svc,Local,datagrp0", RootTexts(Data(), folderItem));
  EXPECT_NE(nullptr, record->m_pGlobal->GetDataGroupList()->GetItem(L"datagrp0"));
}

// Apply writes at once and stays after Cancel; Enter on the grid does not
// close the dialog.
TEST_F(GroupEditorsDesigner, ApplyStaysAfterCancel) {
  ASSERT_NE(nullptr, record);
  BOOL applyBefore = FALSE, applyAfter = TRUE, openAfterEnter = FALSE;
  std::string afterApply;
  ASSERT_TRUE(Edit<CDlgEditAppGrp>(kTreeApplications, kExpGroup, L"Web", L"Application Groups",
                                   [&](HWND dialog, CDlgEditAppGrp* editor) {
    ASSERT_NE(nullptr, editor);
    Set(editor, NxdAppGroupEdit::kBasic, L"Title", L"Applied pages");
    applyBefore = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_GROUP_APPLY));
    Click(dialog, IDC_GROUP_APPLY);
    applyAfter = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_GROUP_APPLY));
    // Read while the dialog is still open, so the new title can only have come from Apply. The
    // file is read once more after Cancel to see that it is still there.
    afterApply = StartXml();
    HWND grid = editor->Grid()->GetSafeHwnd();
    // The item is selected and the grid has the focus, so Enter arrives as it would from a user
    // who works in the grid. The dialog must still be open afterwards.
    editor->GridItem(NxdAppGroupEdit::kBasic, L"Title")->Select();
    ::SetFocus(grid);
    vqtest::PostKey(grid, VK_RETURN);
    vqtest::PumpFor(100);
    openAfterEnter = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
    Click(dialog, IDCANCEL);
  }));
  EXPECT_TRUE(applyBefore);
  EXPECT_FALSE(applyAfter);
  EXPECT_TRUE(openAfterEnter);
  EXPECT_NE(std::string::npos, afterApply.find("<AppGroup Prefix=\"Web\" Title=\"Applied pages\"")) << afterApply;
  EXPECT_NE(std::string::npos, StartXml().find("<AppGroup Prefix=\"Web\" Title=\"Applied pages\""));
}

// A new code page of a form group: its forms are written in it, their
// declarations naming it.
TEST_F(GroupEditorsDesigner, ACodePageChangeRewritesTheGroupsForms) {
  ASSERT_NE(nullptr, record);
  // Position 0 means that the file begins with this declaration; without it find would give npos.
  // The test needs a form that starts out in another code page, or the rewrite would not show.
  ASSERT_EQ(0u, shelltest::ReadBytes(Project() / L"forms" / L"main.xml").find("<?xml version=\"1.0\" encoding=\"euc-kr\"?>"));
  vqtest::MessageBoxAnswerer yes(IDYES);
  ASSERT_TRUE(Edit<CDlgEditAppGrp>(kTreeApplications, kExpGroup, L"Main", L"Application Groups",
                                   [&](HWND dialog, CDlgEditAppGrp* editor) {
    ASSERT_NE(nullptr, editor);
    Set(editor, NxdAppGroupEdit::kBasic, L"CodePage", L"utf-8");
    Click(dialog, IDOK);
  }));
  std::string form = shelltest::ReadBytes(Project() / L"forms" / L"main.xml");
  EXPECT_EQ(0u, form.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << form.substr(0, 80);
  EXPECT_NE(std::string::npos, form.find("<Form Id=\"main\"")) << "the form is whole";
  EXPECT_NE(std::string::npos, form.find("<Var Id=\"vShared\" Value=\"1\" Type=\"Share\"/>")) << form;
  EXPECT_NE(std::string::npos, form.find("</Window>")) << form;
  // the group's images were read again: its Images item shows the new list
  HTREEITEM main = Apps()->FindItem(TVI_ROOT, kExpGroup, L"Main", FALSE);
  ASSERT_NE(nullptr, main);
  HTREEITEM images = Apps()->FindItem(main, kExpImages, nullptr, FALSE);
  ASSERT_NE(nullptr, images);
  auto* group = static_cast<ProjectGroupItem*>(Apps()->GetItemObject(main));
  ASSERT_NE(nullptr, group->m_pAppGroup->GetImageList());
  // The image list must be the very object that the group holds now. The pointers are compared as
  // void because the tree keeps its item objects under another type.
  EXPECT_EQ((void*)group->m_pAppGroup->GetImageList(), Apps()->GetItemObject(images));
  EXPECT_NE(std::string::npos, StartXml().find("Language=\"1042\" CodePage=\"utf-8\">")) << StartXml();
  // the explorer's loader says so of the fixture's form that does not load (orders.xml)
  for (const auto& box : yes.Answered())
    if (box.text.find(L"orders.xml holds no form") == std::wstring::npos) ADD_FAILURE() << "asked: " << box.text;
}

// File > New, "Application Group" on the Application page, opens the editor
// with no group chosen but the first.
TEST_F(GroupEditorsDesigner, FileNewOpensTheApplicationGroupEditor) {
  vqtest::WindowQuery chooserQuery;
  chooserQuery.className = L"#32770";
  chooserQuery.caption = L"Make New ...";
  // Both drivers are set up before the command is sent, because SendMessage does not return until
  // the chooser and the editor it leads to are closed.
  vqtest::DialogDriver chooser(chooserQuery, [](HWND dialog) { shelltest::ChooseNewEntry(dialog, 0, L"Application Group"); }, 20000);
  vqtest::WindowQuery q;
  q.className = L"#32770";
  q.caption = L"Application Groups";
  // Neither start value can be a real count or the expected row 0, so an editor that was not
  // reached shows up in the checks.
  int rows = -1, selected = -2;
  vqtest::DialogDriver editor(q, [&](HWND dialog) {
    auto* groups = static_cast<CDlgEditAppGrp*>(CWnd::FromHandlePermanent(dialog));
    if (groups) {
      rows = groups->Model().Count();
      selected = groups->GetSelectedRow();
    }
    Click(dialog, IDCANCEL);
  }, 20000);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_NEW);
  vqtest::PumpFor(100);
  EXPECT_TRUE(chooser.Driven());
  EXPECT_TRUE(editor.Driven());
  EXPECT_FALSE(editor.TimedOut());
  // The rows are the fixture's Main and Web and the "Extra" that the first test left in the
  // project.
  EXPECT_GE(rows, 3);
  EXPECT_EQ(0, selected);
}

// A Start XML another designer holds: the editor opens read only.
TEST_F(GroupEditorsDesigner, AHeldStartXmlOpensReadOnly) {
  ASSERT_NE(nullptr, record);
  // A second record on the same file plays the other designer. It has its own hold count, so its
  // attempt to open the Start XML meets the hold that the open project takes below.
  ProjectRecord other;
  other.m_strName = L"Other";
  other.m_strStartXml = record->m_strStartXml;
  other.m_strFolder = record->m_strFolder;
  // the open project keeps its hold while the other record's editor runs
  ASSERT_EQ(0, record->LockStartXml());
  other.SetStartXmlText(L"<ConnectGroup><AppGroups/></ConnectGroup>");
  // The runtime project is only borrowed from the open record. The pointer is cleared again before
  // other goes out of scope, so that the object stays with its owner.
  other.m_pGlobal = record->m_pGlobal;
  std::wstring caption;
  BOOL okEnabled = TRUE, addEnabled = TRUE, prefixReadOnly = FALSE;
  vqtest::WindowQuery q;
  q.className = L"#32770";
  // The driver finds the dialog by this caption, so an editor that opened for writing would not be
  // driven at all.
  q.caption = L"Application Groups (Read only)";
  vqtest::DialogDriver editor(q, [&](HWND dialog) {
    auto* groups = static_cast<CDlgEditAppGrp*>(CWnd::FromHandlePermanent(dialog));
    caption = vqtest::WindowText(dialog);
    okEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDOK));
    addEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_GROUP_ADD));
    if (groups) prefixReadOnly = groups->GridItem(NxdAppGroupEdit::kBasic, L"Prefix")->GetReadOnly();
    Click(dialog, IDCANCEL);
  }, 20000);
  // Returns when the driver has cancelled the dialog. The open project's hold is released right
  // after, before the checks, so later tests find the Start XML free.
  int answer = NxdRunAppGroupEditor(g_pMainFrame, &other, L"");
  record->UnlockStartXml();
  other.m_pGlobal = nullptr;
  EXPECT_TRUE(editor.Driven());
  EXPECT_EQ(IDCANCEL, answer);
  EXPECT_EQ(L"Application Groups (Read only)", caption);
  EXPECT_FALSE(okEnabled);
  EXPECT_FALSE(addEnabled);
  EXPECT_TRUE(prefixReadOnly);
  // A read-only editor must not leave a hold on the record it was opened for.
  EXPECT_EQ(0, other.GetHoldCount());
}

// The Data Group Wizard's application-group button: the editor runs without
// the wizard's hold, and the group it added is in the wizard's list after.
TEST_F(GroupEditorsDesigner, TheDataGroupWizardOpensTheEditorAndListsItsGroup) {
  ASSERT_NE(nullptr, record);
  const int holdsBefore = record->GetHoldCount();
  std::wstring listAfter;
  int holdsInEditor = -1, holdsAfterEditor = -1;
  vqtest::WindowQuery wizard;
  wizard.className = L"#32770";
  wizard.caption = L"Nxd - Data Group - Prefix / Type";
  // Two drivers are nested here: this one works the wizard sheet, and inside its step another one
  // works the group editor that the wizard opens.
  vqtest::DialogDriver sheetDriver(wizard, [&](HWND sheet) {
    // The controls belong to the current page and not to the sheet, so the page is asked for first
    // and the commands go to it.
    HWND page = (HWND)::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
    ASSERT_NE(nullptr, page);
    // CB_SELECTSTRING changes the selection without notifying the parent. The CBN_SELCHANGE is
    // therefore sent by hand, so that the page reacts to the new type.
    HWND type = ::GetDlgItem(page, IDC_WD1_TYPE);
    ::SendMessageW(type, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)L"Local DB");
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_WD1_TYPE, CBN_SELCHANGE), (LPARAM)type);
    vqtest::WindowQuery q;
    q.className = L"#32770";
    q.caption = L"Application Groups";
    // This driver has to exist before the button is clicked, since Click returns only after the
    // editor has closed. The hold count is read inside it, while the editor is open.
    vqtest::DialogDriver editor(q, [&](HWND dialog) {
      holdsInEditor = record->GetHoldCount();
      Click(dialog, IDC_GROUP_ADD);
      Click(dialog, IDOK);
    }, 40000);
    Click(page, IDC_WD1_APPGROUPEDITOR);
    EXPECT_TRUE(editor.Driven());
    holdsAfterEditor = record->GetHoldCount();
    HWND groups = ::GetDlgItem(page, IDC_WD1_APPGROUP);
    int n = (int)::SendMessageW(groups, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      wchar_t entry[128] = {};
      ::SendMessageW(groups, CB_GETLBTEXT, i, (LPARAM)entry);
      listAfter += (i ? L"," : L"") + std::wstring(entry);
    }
    ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  }, 60000);
  // Runs the wizard until the step above presses its Cancel. That press is posted, so the step can
  // finish before the sheet closes.
  theApp.RunDataGroupWizard();
  vqtest::PumpFor(50);
  EXPECT_TRUE(sheetDriver.Driven());
  // The one extra hold belongs to the editor. Had the wizard kept its own at the same time, the
  // count would be holdsBefore + 2.
  EXPECT_EQ(holdsBefore + 1, holdsInEditor) << "the wizard's hold is given back while the editor runs";
  EXPECT_EQ(holdsBefore + 1, holdsAfterEditor) << "the wizard holds the Start XML again";
  // Commas are put around the list so that a whole entry is matched: ",appgrp0," is found in
  // ",appgrp0,Main," but not in ",appgrp01,Main,".
  EXPECT_NE(std::wstring::npos, (L"," + listAfter + L",").find(L",appgrp0,")) << listAfter;
  // The group is in the file although the wizard itself was cancelled, because the editor saved at
  // its own OK.
  EXPECT_NE(std::string::npos, StartXml().find("<AppGroup Prefix=\"appgrp0\""));
  EXPECT_EQ(holdsBefore, record->GetHoldCount());
}

// A type change shows in the list at once and makes the resource read only;
// a click on a column sorts by it, descending first, then reversed.
TEST_F(GroupEditorsDesigner, TypeChangeAndSorting) {
  ASSERT_NE(nullptr, record);
  std::wstring typeShown, byTypeDown, byTypeUp;
  BOOL resourceReadOnly = FALSE, scriptUrlReadOnly = FALSE;
  // Joins the texts of one list column from top to bottom. The list is in the test's own process,
  // so the message can write directly into the local buffer.
  auto column = [](HWND list, int c) {
    std::wstring texts;
    for (int i = 0; i < ListView_GetItemCount(list); ++i) {
      wchar_t text[64] = {};
      ListView_GetItemText(list, i, c, text, 64);
      texts += (i ? L"," : L"") + std::wstring(text);
    }
    return texts;
  };
  ASSERT_TRUE(Edit<CDlgEditAppGrp>(kTreeApplications, kExpGroup, L"Extra", L"Application Groups",
                                   [&](HWND dialog, CDlgEditAppGrp* editor) {
    ASSERT_NE(nullptr, editor);
    HWND list = ::GetDlgItem(dialog, IDC_GROUP_LIST);
    Set(editor, NxdAppGroupEdit::kBasic, L"Type", L"js");
    typeShown = column(list, 1);
    resourceReadOnly = editor->GridItem(NxdAppGroupEdit::kResource, L"URL")->GetReadOnly();
    scriptUrlReadOnly = editor->GridItem(NxdAppGroupEdit::kScript, L"Script URL")->GetReadOnly();
    // Builds the notification that a click on the Type heading would send. A column click carries
    // no item, hence -1, and iSubItem names the column. The same structure is sent twice to get
    // both directions.
    NMLISTVIEW click = {};
    click.hdr.hwndFrom = list;
    click.hdr.idFrom = IDC_GROUP_LIST;
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = 1;
    ::SendMessageW(dialog, WM_NOTIFY, IDC_GROUP_LIST, (LPARAM)&click);
    byTypeDown = column(list, 1);
    ::SendMessageW(dialog, WM_NOTIFY, IDC_GROUP_LIST, (LPARAM)&click);
    byTypeUp = column(list, 1);
    Click(dialog, IDCANCEL);
  }));
  EXPECT_NE(std::wstring::npos, typeShown.find(L"js")) << typeShown;
  EXPECT_TRUE(resourceReadOnly);
  EXPECT_TRUE(scriptUrlReadOnly);
  // Position 0 means that the changed group is the first row after the first click.
  EXPECT_EQ(0u, byTypeDown.find(L"js")) << byTypeDown;
  // Sorting only reorders the rows, so the joined texts keep their length and differ in order:
  // "js,form" and "form,js" are both seven characters long.
  EXPECT_EQ(byTypeUp.size(), byTypeDown.size());
  EXPECT_NE(byTypeUp, byTypeDown);
  EXPECT_EQ(std::string::npos, StartXml().find("Prefix=\"Extra\" Title=\"Extra forms\" Type=\"js\"")) << "Cancel writes nothing";
}

// A folder change whose Start XML save is refused: the file moved goes back
// to the folder the file on disk still names, and the tree shows it there;
// the OK after the other hold is gone asks again and moves it.
TEST_F(GroupEditorsDesigner, ARefusedSaveTakesTheMovedFilesBack) {
  ASSERT_NE(nullptr, record);
  // The test starts from the folder that the first test left the form in, and fails here at once
  // if that test did not run before it.
  ASSERT_TRUE(fs::exists(Project() / L"apps" / L"moved" / L"extra.xml"));
  const std::string before = StartXml();
  BOOL openAfterRefusedSave = FALSE, backAfterRefusedSave = FALSE, inTreeAfterRefusedSave = FALSE;
  std::string afterRefusedSave;
  vqtest::MessageBoxAnswerer yes(IDYES);  // the move: Yes; the refused save's box: OK
  ASSERT_TRUE(Edit<CDlgEditAppGrp>(kTreeApplications, kExpGroup, L"Extra", L"Application Groups",
                                   [&](HWND dialog, CDlgEditAppGrp* editor) {
    ASSERT_NE(nullptr, editor);
    Set(editor, NxdAppGroupEdit::kScript, L"Base URL", L"apps/again/");
    record->LockStartXml();  // another editor holds the Start XML
    int answered = yes.Count();
    Click(dialog, IDOK);
    // Two boxes are expected from this OK: the question about the move and the message about the
    // refused save. The state is read only after both are answered.
    yes.WaitForCount(answered + 2);
    vqtest::PumpFor(50);
    openAfterRefusedSave = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
    afterRefusedSave = StartXml();
    // Both folders are checked, since a form that was copied back but also left in the new folder
    // would pass a check on the old one alone.
    backAfterRefusedSave = fs::exists(Project() / L"apps" / L"moved" / L"extra.xml") &&
                           !fs::exists(Project() / L"apps" / L"again" / L"extra.xml");
    HTREEITEM group = Apps()->FindItem(TVI_ROOT, kExpGroup, L"Extra", FALSE);
    inTreeAfterRefusedSave = group && RootTexts(Apps(), group).find(L"extra") != std::wstring::npos;
    record->UnlockStartXml();
    Click(dialog, IDOK);
  }));
  EXPECT_TRUE(openAfterRefusedSave);
  EXPECT_EQ(before, afterRefusedSave);
  EXPECT_TRUE(backAfterRefusedSave) << "the file is where the Start XML on disk says";
  EXPECT_TRUE(inTreeAfterRefusedSave);
  // The third box belongs to the second OK. The first move was taken back, so the folder change is
  // pending again and has to be confirmed again.
  ASSERT_GE(yes.Count(), 3);
  EXPECT_NE(std::wstring::npos, yes.Answered()[0].text.find(L"Base URL of \"Extra\" has been changed."));
  EXPECT_NE(std::wstring::npos, yes.Answered()[1].text.find(L"The Start XML cannot be saved"));
  EXPECT_NE(std::wstring::npos, yes.Answered()[2].text.find(L"Base URL of \"Extra\" has been changed.")) << "asked again";
  EXPECT_TRUE(fs::exists(Project() / L"apps" / L"again" / L"extra.xml"));
  EXPECT_FALSE(fs::exists(Project() / L"apps" / L"moved" / L"extra.xml"));
  EXPECT_NE(std::string::npos, StartXml().find("<Script Baseurl=\"apps/again/\"")) << StartXml();
}

// A new base folder and a new code page in one OK: the form moves and is
// written in the new code page there; no copy is written in the old folder.
TEST_F(GroupEditorsDesigner, AMovedFormIsRewrittenInItsNewFolder) {
  ASSERT_NE(nullptr, record);
  ASSERT_TRUE(fs::exists(Project() / L"apps" / L"again" / L"extra.xml"));
  vqtest::MessageBoxAnswerer yes(IDYES);
  // the form is read into the explorer, as an expanded or once opened form is
  HTREEITEM group = Apps()->FindItem(TVI_ROOT, kExpGroup, L"Extra", FALSE);
  ASSERT_NE(nullptr, group);
  HTREEITEM item = Apps()->FindItem(group, kExpForm, L"extra", FALSE);
  ASSERT_NE(nullptr, item) << RootTexts(Apps(), group);
  auto* extra = static_cast<ProjectFormItem*>(Apps()->GetItemObject(item));
  ASSERT_NE(nullptr, extra);
  // The form's document has to be in memory for this case, so it is loaded if an earlier test has
  // not done so. A result of 0 counts as a failure to load.
  if (!extra->m_pDoc) ASSERT_NE(0, g_pMainFrame->GetProjectBar().LoadFormItem(extra, item, TRUE));
  ASSERT_NE(nullptr, extra->m_pDoc);
  ASSERT_TRUE(Edit<CDlgEditAppGrp>(kTreeApplications, kExpGroup, L"Extra", L"Application Groups",
                                   [&](HWND dialog, CDlgEditAppGrp* editor) {
    ASSERT_NE(nullptr, editor);
    // Both properties are set before the single OK, so the move and the rewrite happen in the same
    // save and the rewrite has to use the new path.
    Set(editor, NxdAppGroupEdit::kScript, L"Base URL", L"apps/third/");
    Set(editor, NxdAppGroupEdit::kBasic, L"CodePage", L"utf-8");
    Click(dialog, IDOK);
  }));
  std::string form = shelltest::ReadBytes(Project() / L"apps" / L"third" / L"extra.xml");
  EXPECT_EQ(0u, form.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << form.substr(0, 80);
  EXPECT_NE(std::string::npos, form.find("</Window>")) << form;
  EXPECT_FALSE(fs::exists(Project() / L"apps" / L"again" / L"extra.xml")) << "nothing is written in the old folder";
  EXPECT_NE(std::string::npos, StartXml().find("<Script Baseurl=\"apps/third/\"")) << StartXml();
}

// The Variables item's button opens the variable editor on the group's own
// list (ID and Value), owned by the group editor: Cancel there changes
// nothing; a variable added and a value changed reach the group's
// "Variables" in the file and the runtime group at the group editor's OK,
// although Apply stays off.
TEST_F(GroupEditorsDesigner, TheVariablesButtonEditsTheGroupsVariables) {
  ASSERT_NE(nullptr, record);
  const int holdsBefore = record->GetHoldCount();
  std::wstring shownAtStart, shownAfterCancel, shownAfterOk, modelAfterCancel;
  std::wstring rowsAtFirst, rowsAtSecond, rowsBeforeOk, captionOfEditor;
  HWND ownerFirst = nullptr, ownerSecond = nullptr, groupDialog = nullptr;
  int columns = 0, holdsInEditor = -1;
  bool firstShown = false, secondShown = false, addIconShown = false;
  BOOL applyAfterVariables = TRUE, groupEnabledAfter = FALSE;
  // Pixels are kept instead of icon handles, because the dialogs are closed by the time the
  // comparisons run.
  std::vector<COLORREF> editorIcon, groupIconAfter, groupAddIconAfter;
  vqtest::MessageBoxAnswerer answerer(IDOK);
  // the in-place button of the selected Variables item, pressed with the mouse
  auto pressVariables = [](CDlgEditAppGrp* editor, const std::function<void(HWND)>& step, bool* shown) {
    CXTPPropertyGridItem* item = editor->GridItem(NxdAppGroupEdit::kVariables, L"Variables");
    ASSERT_NE(nullptr, item);
    item->Select();
    vqtest::PumpFor(50);
    HWND button = editor->Grid()->GetGridView().GetInplaceButton().GetSafeHwnd();
    ASSERT_TRUE(button && ::IsWindowVisible(button)) << "the Variables item shows no button";
    vqtest::WindowQuery q;
    q.className = L"#32770";
    q.caption = L"Edit Variable";
    // Created before the button is pressed. The mouse messages are posted and not sent, so the
    // modal editor opens inside the PumpUntil that follows, which can then time out instead of
    // blocking.
    vqtest::DialogDriver variables(q, step, 30000);
    ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ::PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    *shown = vqtest::PumpUntil([&] { return variables.Driven() && !vqtest::FindWindowBy(q); }, 30000);
    EXPECT_FALSE(variables.TimedOut());
    vqtest::PumpFor(50);
  };
  ASSERT_TRUE(Edit<CDlgEditAppGrp>(kTreeApplications, kExpGroup, L"Main", L"Application Groups",
                                   [&](HWND dialog, CDlgEditAppGrp* editor) {
    ASSERT_NE(nullptr, editor);
    groupDialog = dialog;
    CXTPPropertyGridItem* item = editor->GridItem(NxdAppGroupEdit::kVariables, L"Variables");
    ASSERT_NE(nullptr, item);
    shownAtStart = item->GetValue();
    // 1. a value changed and a row added, then Cancel
    pressVariables(editor, [&](HWND w) {
      // The cast is checked here, since another dialog could carry the same caption. Such a window
      // is cancelled, so that the group editor does not stay blocked behind it.
      auto* vars = dynamic_cast<CDlgNewGlobalVar*>(CWnd::FromHandlePermanent(w));
      ownerFirst = ::GetWindow(w, GW_OWNER);
      captionOfEditor = vqtest::WindowText(w);
      // Counted while both dialogs are open, so one hold above the start is the group editor's
      // alone.
      holdsInEditor = record->GetHoldCount();
      if (!vars) {
        ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      editorIcon = IconPixels((HICON)::SendMessageW(w, WM_GETICON, ICON_SMALL, 0));
      QzGridWnd& grid = vars->m_grid;
      columns = grid.GetColumnCount();
      rowsAtFirst = VariableRows(grid);
      // The second data row, gMainLimit, is set to 999 and a row is added, so Cancel has both a
      // changed value and a new variable to drop.
      TypeIntoCell(grid, grid.GetFixedRowCount() + 1, 1, L"999");
      Click(w, IDC_GLOBALVAR_ADD);
      TypeIntoCell(grid, grid.GetRowCount() - 1, 0, L"gCancelled");
      Click(w, IDCANCEL);
    }, &firstShown);
    shownAfterCancel = item->GetValue();
    // The editor's own copy of the group is checked besides the text in the grid, because a later
    // OK writes from this model.
    modelAfterCancel = ListText(*editor->Model().Row(editor->GetSelectedRow())->group->GetVariableList());
    // 2. again: the list as it was; a value changed and a variable added, then OK
    pressVariables(editor, [&](HWND w) {
      auto* vars = dynamic_cast<CDlgNewGlobalVar*>(CWnd::FromHandlePermanent(w));
      ownerSecond = ::GetWindow(w, GW_OWNER);
      if (!vars) {
        ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      addIconShown = vars->m_add.HasImage() != FALSE;
      QzGridWnd& grid = vars->m_grid;
      rowsAtSecond = VariableRows(grid);
      TypeIntoCell(grid, grid.GetFixedRowCount() + 1, 1, L"250");
      Click(w, IDC_GLOBALVAR_ADD);
      // Add puts the new row at the end, so its index is taken after the click. The ID and the
      // value are then typed into that same row.
      const int added = grid.GetRowCount() - 1;
      TypeIntoCell(grid, added, 0, L"gMainMode");
      TypeIntoCell(grid, added, 1, L"edit");
      rowsBeforeOk = VariableRows(grid);
      Click(w, IDOK);
    }, &secondShown);
    shownAfterOk = item->GetValue();
    applyAfterVariables = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_GROUP_APPLY));
    // The group dialog is disabled while the variable editor runs, so it must be enabled again
    // before it can be used further.
    groupEnabledAfter = ::IsWindowEnabled(dialog);
    groupIconAfter = IconPixels((HICON)::SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0));
    groupAddIconAfter = IconPixels((HICON)::SendDlgItemMessageW(dialog, IDC_GROUP_ADD, BM_GETIMAGE, IMAGE_ICON, 0));
    Click(dialog, IDOK);
  }));
  EXPECT_EQ(0, answerer.Count()) << answerer.LastText();
  EXPECT_EQ(L"gMainTitle,gMainLimit", shownAtStart);
  ASSERT_TRUE(firstShown) << "the Variables button opened no variable editor";
  EXPECT_TRUE(secondShown);
  EXPECT_EQ(groupDialog, ownerFirst) << "the group editor owns the variable editor";
  EXPECT_EQ(groupDialog, ownerSecond);
  EXPECT_EQ(L"Edit Variable", captionOfEditor);
  EXPECT_EQ(holdsBefore + 1, holdsInEditor) << "the list takes no hold of its own";
  EXPECT_EQ(2, columns) << "ID and Value";
  EXPECT_EQ(L"gMainTitle=Orders,gMainLimit=100", rowsAtFirst);
  EXPECT_FALSE(editorIcon.empty());
  EXPECT_EQ(TreeImagePixels(8), editorIcon) << "the variable editor shows the variables image";
  EXPECT_TRUE(addIconShown);
  // Cancel changed nothing
  EXPECT_EQ(L"gMainTitle,gMainLimit", shownAfterCancel);
  EXPECT_EQ(L"gMainTitle=Orders,gMainLimit=100", modelAfterCancel);
  EXPECT_EQ(L"gMainTitle=Orders,gMainLimit=100", rowsAtSecond);
  EXPECT_EQ(L"gMainTitle=Orders,gMainLimit=250,gMainMode=edit", rowsBeforeOk);
  EXPECT_EQ(L"gMainTitle,gMainLimit,gMainMode", shownAfterOk);
  EXPECT_FALSE(applyAfterVariables) << "variables alone are no pending change";
  EXPECT_TRUE(groupEnabledAfter);
  EXPECT_EQ(TreeImagePixels(kExpGroup), groupIconAfter) << "the group editor keeps its icon";
  EXPECT_EQ(IconPixels(theApp.GetButtonIcon(0)), groupAddIconAfter) << "and its Add button's";
  EXPECT_FALSE(groupAddIconAfter.empty());
  EXPECT_EQ(holdsBefore, record->GetHoldCount());
  // the group's Variables in the file, in list order
  const std::string saved = StartXml();
  const size_t group = saved.find("<AppGroup Prefix=\"Main\"");
  ASSERT_NE(std::string::npos, group) << saved;
  const size_t end = saved.find("</AppGroup>", group);
  ASSERT_NE(std::string::npos, end) << saved;
  // Cuts out the Main group, from its opening tag to its closing one, so that variables of other
  // groups cannot satisfy the checks.
  const std::string main = saved.substr(group, end - group);
  const size_t title = main.find("<Var Id=\"gMainTitle\" Value=\"Orders\"/>");
  const size_t limit = main.find("<Var Id=\"gMainLimit\" Value=\"250\"/>");
  const size_t mode = main.find("<Var Id=\"gMainMode\" Value=\"edit\"/>");
  EXPECT_NE(std::string::npos, title) << main;
  EXPECT_NE(std::string::npos, limit) << main;
  EXPECT_NE(std::string::npos, mode) << main;
  // The order is checked apart from the presence: npos is the largest value, so a missing
  // gMainMode alone would still pass this comparison.
  EXPECT_TRUE(title < limit && limit < mode) << main;
  EXPECT_EQ(std::string::npos, saved.find("gCancelled")) << saved;
  EXPECT_EQ(std::string::npos, main.find("999")) << main;
  // Counts the Variables elements of the group. The save has to replace the existing one, not add
  // a second beside it.
  EXPECT_EQ(1u, [&] {
    size_t n = 0;
    for (size_t at = main.find("<Variables>"); at != std::string::npos; at = main.find("<Variables>", at + 1)) ++n;
    return n;
  }()) << main;
  // the runtime group has them too
  Qz_AppGroup* live = record->m_pGlobal->GetAppGroupList()->GetItem(L"Main");
  ASSERT_NE(nullptr, live);
  // The runtime list must match what the variable grid showed just before its OK, in the same
  // order.
  EXPECT_EQ(L"gMainTitle=Orders,gMainLimit=250,gMainMode=edit", ListText(*live->GetVariableList()));
}
