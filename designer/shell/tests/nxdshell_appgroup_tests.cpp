// The application and data group editors in the running designer on a copy
// of the fixture project, opened by the explorer's Edit: a group added with
// a new base folder, its folder changed with a file moved along, the group
// renamed; a data group added. Each change is in the explorer's trees and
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

// The message goes straight to the dialog, so its handler runs before SendMessageW returns, and it
// would run for a disabled button too. Tests that care about the enabled state therefore ask
// IsWindowEnabled separately. The short pump then lets messages the handler has posted do their
// work before the next step looks at the dialog.
void Click(HWND dialog, int id) {
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, id));
  vqtest::PumpFor(30);
}

// The value goes in through OnValueChanged, without typing into the grid's in-place edit. When the
// caption is not found, the ASSERT leaves this helper and not the step that called it: the failure
// is recorded and the step goes on with the value unset.
void Set(CDlgGroupEditBase* editor, int category, LPCWSTR caption, LPCWSTR value) {
  CXTPPropertyGridItem* item = editor->GridItem(category, caption);
  ASSERT_NE(nullptr, item) << caption;
  item->OnValueChanged(value);
  vqtest::PumpFor(30);
}

// Lists one level of the tree, not the items below it: the root items for a null parent, else the
// direct children of parent. The texts are joined in tree order with commas and no blanks, as in
// "appgrp0,Main,Web"; a parent without children gives an empty string.
std::wstring RootTexts(CNxdTreeView* tree, HTREEITEM parent) {
  std::wstring texts;
  HTREEITEM first = parent ? tree->GetChildItem(parent) : tree->GetRootItem();
  for (HTREEITEM i = first; i; i = tree->GetSiblingItem(i, FALSE))
    texts += (texts.empty() ? L"" : L",") + std::wstring(tree->GetItemText(i));
  return texts;
}

}  // namespace

// One project copy and one record serve the whole suite, and the tests build on each other in the
// order they stand here. The first test leaves the group "Extra" with extra.xml in apps/moved;
// later tests take the file on to apps/again and then to apps/third. A test of that chain run by
// itself stops at its precondition.
class GroupEditorsDesigner : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    // A fatal failure inside StartMainFrame returns from that function alone, so it is asked for
    // here. Leaving early keeps record null, which the tests that use it check first.
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_groups");
    modeltest::CopyFixture(folder->path() / L"project");
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"GroupFixture", &record);
    // the description file goes into this suite's folder
    if (record) record->m_strFolder = Project().wstring().c_str();
  }
  // The project is closed while its folder object still exists, and the folder goes after it. With
  // a setup that stopped early both pointers are null, and deleting a null folder does nothing.
  static void TearDownTestSuite() {
    if (g_pMainFrame) g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  static fs::path Project() { return folder->path() / L"project"; }
  // Reads the file from disk at each call, so a comparison sees what was really written and not
  // the text the record keeps in memory.
  static std::string StartXml() { return shelltest::ReadBytes(Project() / L"start.xml"); }
  static CNxdTreeView* Apps() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  static CNxdTreeView* Data() { return g_pMainFrame->GetProjectBar().GetDataTree(); }

  // The explorer's Edit on the item of kind and text of a tree, the dialog
  // of caption driven by step.
  template <class Dialog>
  static bool Edit(int treeType, int kind, LPCWSTR text, LPCWSTR caption,
                   const std::function<void(HWND, Dialog*)>& step) {
    // The tab of the wanted tree is brought to the front before the item is selected, because the
    // Edit command sent to the frame names neither tree nor item. The tree constants double as tab
    // indexes.
    CBarProject& bar = g_pMainFrame->GetProjectBar();
    bar.TabControl().SetCurSel(treeType);
    CNxdTreeView* tree = treeType == kTreeData ? Data() : Apps();
    // A null text looks the item up by its kind alone; the data groups folder is found that way.
    HTREEITEM item = tree->FindItem(TVI_ROOT, kind, text, FALSE);
    EXPECT_NE(nullptr, item) << text;
    // EXPECT_NE records the failure but goes on, so this return is what keeps a null item from
    // being selected. The caller's ASSERT_TRUE then ends the test.
    if (!item) return false;
    tree->GetTreeCtrl().SelectItem(item);
    // The driver has to be waiting before the command is sent: the editor is modal, so SendMessage
    // does not come back until the dialog is closed. Step runs meanwhile, from inside that call,
    // and has to end the dialog itself with OK or Cancel; the driver's limit is 60000 ms.
    vqtest::WindowQuery q;
    q.className = L"#32770";
    q.caption = caption;
    vqtest::DialogDriver driver(q, [&](HWND dialog) {
      // FromHandlePermanent gives null when no MFC object is attached to the window, which is why
      // the steps check their editor first. The cast is unchecked, so Dialog has to be the class
      // that really stands behind the caption.
      step(dialog, static_cast<Dialog*>(CWnd::FromHandlePermanent(dialog)));
    }, 60000);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_NXD_EDIT_ITEM);
    vqtest::PumpFor(100);
    // The applications tab is put back whichever tree was edited, so each use of this helper that
    // reaches the dialog leaves the explorer on the same tab.
    bar.TabControl().SetCurSel(kTreeApplications);
    return driver.Driven() && !driver.TimedOut();
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
};
shelltest::TempFolder* GroupEditorsDesigner::folder = nullptr;
ProjectRecord* GroupEditorsDesigner::record = nullptr;

TEST_F(GroupEditorsDesigner, AddMoveAndRenameAnApplicationGroup) {
  ASSERT_NE(nullptr, record);
  // The hold count is compared again after the saves. The editor and the test's own lock each have
  // to give back what they took, or the Start XML would stay held for the tests that follow.
  const int holdsBefore = record->GetHoldCount();
  std::wstring selected, rows;
  // The start values are the opposite of what is expected later, so a step that did not run cannot
  // pass the checks.
  BOOL applyAtStart = TRUE, applyAfterAdd = FALSE, openAfterRefusedSave = FALSE;
  std::string afterRefusedSave;
  const std::string before = StartXml();
  {
  // The surrounding block ends this answerer before the one that says Yes is made below, so a
  // message box meets one answerer at a time.
  vqtest::MessageBoxAnswerer ok(IDOK);
  // 1. a new group with a folder of its own; the first OK meets another hold and is refused
  ASSERT_TRUE(Edit<CDlgEditAppGrp>(kTreeApplications, kExpGroup, L"Web", L"Application Groups",
                                   [&](HWND dialog, CDlgEditAppGrp* editor) {
    ASSERT_NE(nullptr, editor);
    // Read before Add is clicked, since it is the group chosen by the explorer's item that is
    // wanted here and not the new one.
    selected = editor->Model().Row(editor->GetSelectedRow())->group->GetName().GetString();
    applyAtStart = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_GROUP_APPLY));
    Click(dialog, IDC_GROUP_ADD);
    applyAfterAdd = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_GROUP_APPLY));
    // The values go to whatever row is selected. That they turn up later in the new group's XML
    // shows that Add also selects the row it makes.
    Set(editor, NxdAppGroupEdit::kScript, L"Base URL", L"apps/extra/");
    Set(editor, NxdAppGroupEdit::kScript, L"Script URL", L"apps/extra/js/");
    Set(editor, NxdAppGroupEdit::kBasic, L"Title", L"Extra forms");
    // Rows are read in the order of the model. The expected text has the new group before Main and
    // Web, whereas the data group editor further down puts its new row last.
    for (int i = 0; i < editor->Model().Count(); ++i)
      rows += (i ? L"," : L"") + std::wstring(editor->Model().Row(i)->group->GetName().GetString());
    vqtest::PumpFor(200);
    // The pictures go beside the working directory, in its parent's "screens" folder. An existing
    // folder is no error here, and the data group test writes its picture there without creating
    // the folder again.
    fs::create_directories(fs::current_path().parent_path() / L"screens");
    vqtest::CaptureWindowPng(dialog, (fs::current_path().parent_path() / L"screens" / L"appgroup_editor.png").wstring());
    record->LockStartXml();  // another editor holds the Start XML: the save is refused
    // The count is taken before the click, so the wait below is for the box of this very save:
    // with 0 boxes answered so far it waits for the first.
    int answered = ok.Count();
    Click(dialog, IDOK);
    ok.WaitForCount(answered + 1);
    vqtest::PumpFor(50);
    // IsWindow comes first because a dialog that had closed would leave a dead handle. Both this
    // and the file are looked at while the other hold is still in place.
    openAfterRefusedSave = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
    afterRefusedSave = StartXml();
    // With the hold gone, a second OK saves the same edits without their being entered again. This
    // also shows that the refusal did not throw the dialog's changes away.
    record->UnlockStartXml();
    Click(dialog, IDOK);
  }));
  EXPECT_EQ(L"Web", selected) << "the item's group is selected";
  EXPECT_FALSE(applyAtStart);
  EXPECT_TRUE(applyAfterAdd);
  EXPECT_EQ(L"appgrp0,Main,Web", rows);
  EXPECT_TRUE(openAfterRefusedSave);
  EXPECT_EQ(before, afterRefusedSave) << "the refused save leaves the file as it was";
  // Fatal on purpose: without an answered box there is no last text to look into.
  ASSERT_GE(ok.Count(), 1);
  EXPECT_NE(std::wstring::npos, ok.LastText().find(L"The Start XML cannot be saved")) << ok.LastText();
  }
  std::string saved = StartXml();
  // The test set the title and the two URLs and nothing else, so the prefix, Type "form" and
  // Version "1000" are the values Add gives to a new group.
  EXPECT_NE(std::string::npos, saved.find("<AppGroup Prefix=\"appgrp0\" Title=\"Extra forms\" Type=\"form\" Version=\"1000\"")) << saved;
  EXPECT_NE(std::string::npos, saved.find("<Script Baseurl=\"apps/extra/\" ScriptUrl=\"apps/extra/js/\"/>")) << saved;
  // No line of the test creates this folder, so it comes from the editor. The nested path shows
  // that missing parents, here apps/extra, are created along with it.
  EXPECT_TRUE(fs::is_directory(Project() / L"apps" / L"extra" / L"js"));
  EXPECT_EQ(L"appgrp0,Main,Web", RootTexts(Apps(), nullptr));
  // The group has to be in three places that are kept separately: the file, the explorer's tree
  // and the group list of the open project in memory.
  EXPECT_NE(nullptr, record->m_pGlobal->GetAppGroupList()->GetItem(L"appgrp0"));
  EXPECT_EQ(holdsBefore, record->GetHoldCount());

  // 2. its base folder changed: the form in it moves along
  fs::copy_file(Project() / L"forms" / L"popup.xml", Project() / L"apps" / L"extra" / L"extra.xml");
  // Stays alive to the end of the test, so it also covers the rename in step 3. Its Yes agrees to
  // moving the files.
  vqtest::MessageBoxAnswerer yes(IDYES);
  ASSERT_TRUE(Edit<CDlgEditAppGrp>(kTreeApplications, kExpGroup, L"appgrp0", L"Application Groups",
                                   [&](HWND dialog, CDlgEditAppGrp* editor) {
    ASSERT_NE(nullptr, editor);
    Set(editor, NxdAppGroupEdit::kScript, L"Base URL", L"apps/moved/");
    Click(dialog, IDOK);
  }));
  ASSERT_GE(yes.Count(), 1);
  // The first box answered has to be the question about the folder, since extra.xml may move after
  // a Yes to it. Checking both the new and the old place tells a move from a copy.
  EXPECT_NE(std::wstring::npos, yes.Answered()[0].text.find(L"Base URL of \"appgrp0\" has been changed."));
  EXPECT_TRUE(fs::exists(Project() / L"apps" / L"moved" / L"extra.xml"));
  EXPECT_FALSE(fs::exists(Project() / L"apps" / L"extra" / L"extra.xml"));
  saved = StartXml();
  // A new base folder leaves the script folder alone: Baseurl becomes apps/moved/ while ScriptUrl
  // still names apps/extra/js/.
  EXPECT_NE(std::string::npos, saved.find("<Script Baseurl=\"apps/moved/\" ScriptUrl=\"apps/extra/js/\"/>")) << saved;
  // Looked up again after the save instead of keeping an item handle from before, because the
  // editor's changes may have rebuilt the tree.
  HTREEITEM group = Apps()->FindItem(TVI_ROOT, kExpGroup, L"appgrp0", FALSE);
  ASSERT_NE(nullptr, group);
  EXPECT_NE(std::wstring::npos, RootTexts(Apps(), group).find(L"extra")) << RootTexts(Apps(), group);

  // 3. renamed
  ASSERT_TRUE(Edit<CDlgEditAppGrp>(kTreeApplications, kExpGroup, L"appgrp0", L"Application Groups",
                                   [&](HWND dialog, CDlgEditAppGrp* editor) {
    ASSERT_NE(nullptr, editor);
    // The prefix is the name by which the tree and the group list find a group, so both are asked
    // for "Extra" afterwards.
    Set(editor, NxdAppGroupEdit::kBasic, L"Prefix", L"Extra");
    Click(dialog, IDOK);
  }));
  saved = StartXml();
  EXPECT_NE(std::string::npos, saved.find("<AppGroup Prefix=\"Extra\" Title=\"Extra forms\"")) << saved;
  // The old prefix may not occur anywhere in the file, not just in the group's own element. The
  // name is free again after this, and the wizard test relies on getting appgrp0 for its new
  // group.
  EXPECT_EQ(std::string::npos, saved.find("appgrp0"));
  EXPECT_EQ(L"Extra,Main,Web", RootTexts(Apps(), nullptr));
  EXPECT_NE(nullptr, record->m_pGlobal->GetAppGroupList()->GetItem(L"Extra"));
  EXPECT_TRUE(fs::exists(Project() / L"apps" / L"moved" / L"extra.xml")) << "a rename moves no file";
}

TEST_F(GroupEditorsDesigner, AddADataGroup) {
  ASSERT_NE(nullptr, record);
  std::wstring rows;
  ASSERT_TRUE(Edit<CDlgEditDataGroup>(kTreeData, kExpDataGroups, nullptr, L"Data Groups",
                                      [&](HWND dialog, CDlgEditDataGroup* editor) {
    ASSERT_NE(nullptr, editor);
    // As with application groups, Add selects the row it makes, and the two values below go into
    // it. The prefix is left as given, datagrp0.
    Click(dialog, IDC_GROUP_ADD);
    // The grid takes the display name, and the file keeps a short code for it: "Local DB" is saved
    // as Type="LDB".
    Set(editor, 0, L"Type", L"Local DB");
    Set(editor, 0, L"Base URL", L"lite://Local::");
    for (int i = 0; i < editor->Model().Count(); ++i) rows += (i ? L"," : L"") + std::wstring(editor->Model().Row(i)->name);
    vqtest::PumpFor(100);
    vqtest::CaptureWindowPng(dialog, (fs::current_path().parent_path() / L"screens" / L"datagroup_editor.png").wstring());
    Click(dialog, IDOK);
  }));
  // The new row stands last, after the two of the fixture, and the explorer's folder has to show
  // the same order.
  EXPECT_EQ(L"Svc,Local,datagrp0", rows);
  std::string saved = StartXml();
  EXPECT_NE(std::string::npos, saved.find("<DataGroup Prefix=\"datagrp0\" Baseurl=\"lite://Local::\" Version=\"1000\"")) << saved;
  // TrMethod and Streamver were not touched by the step, so these are a new data group's defaults,
  // written out in full.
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
    // An edit of an existing group enables Apply just as an added group does; after the write it
    // has to be disabled again.
    Set(editor, NxdAppGroupEdit::kBasic, L"Title", L"Applied pages");
    applyBefore = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_GROUP_APPLY));
    Click(dialog, IDC_GROUP_APPLY);
    applyAfter = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_GROUP_APPLY));
    // Read while the dialog is still open, so the text can come from Apply alone and not from
    // closing the editor.
    afterApply = StartXml();
    HWND grid = editor->Grid()->GetSafeHwnd();
    // An item is selected and the grid has the focus, so that Enter arrives where a user editing a
    // property would press it. The key is posted and not sent because it is in the message loop
    // that a dialog turns Enter into its default button.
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
  // The same text is looked for after Cancel, which drops pending edits but does not take back
  // what Apply wrote.
  EXPECT_NE(std::string::npos, StartXml().find("<AppGroup Prefix=\"Web\" Title=\"Applied pages\""));
}

// A new code page of a form group: its forms are written in it, their
// declarations naming it.
TEST_F(GroupEditorsDesigner, ACodePageChangeRewritesTheGroupsForms) {
  ASSERT_NE(nullptr, record);
  // Without this start the test would prove nothing: the form has to be in euc-kr before the
  // change. Position 0 means that the declaration is the very first thing in the file.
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
  // Pieces from the start, the middle and the end of the form are checked, because a failed
  // conversion could leave a right declaration over a text that is cut short.
  EXPECT_NE(std::string::npos, form.find("<Form Id=\"main\"")) << "the form is whole";
  EXPECT_NE(std::string::npos, form.find("<Var Id=\"vShared\" Value=\"1\" Type=\"Share\"/>")) << form;
  EXPECT_NE(std::string::npos, form.find("</Window>")) << form;
  // the group's images were read again: its Images item shows the new list
  HTREEITEM main = Apps()->FindItem(TVI_ROOT, kExpGroup, L"Main", FALSE);
  ASSERT_NE(nullptr, main);
  HTREEITEM images = Apps()->FindItem(main, kExpImages, nullptr, FALSE);
  ASSERT_NE(nullptr, images);
  // The cast holds because the item was found by kExpGroup, and the tree keeps a ProjectGroupItem
  // for items of that kind.
  auto* group = static_cast<ProjectGroupItem*>(Apps()->GetItemObject(main));
  ASSERT_NE(nullptr, group->m_pAppGroup->GetImageList());
  // Compares addresses and not contents. The editor replaces the group's image list, so a tree
  // item that kept the earlier pointer would show a list that is no longer the group's.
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
  // Both drivers are set up before the command is sent, since the chooser and the editor open one
  // after the other within that single call. The chooser's step picks the entry on page 0.
  vqtest::DialogDriver chooser(chooserQuery, [](HWND dialog) { shelltest::ChooseNewEntry(dialog, 0, L"Application Group"); }, 20000);
  vqtest::WindowQuery q;
  q.className = L"#32770";
  q.caption = L"Application Groups";
  // Neither start value can be taken for a result: -2 is no row index and also differs from -1,
  // the usual value for no selection.
  int rows = -1, selected = -2;
  vqtest::DialogDriver editor(q, [&](HWND dialog) {
    auto* groups = static_cast<CDlgEditAppGrp*>(CWnd::FromHandlePermanent(dialog));
    // Cancel is clicked even when no editor object is found, so that the modal loop ends. The two
    // numbers then keep their start values and the checks below fail.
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
  // At least Main, Web and the group added by the first test are there. A lower bound is enough,
  // as this test is about the selected row.
  EXPECT_GE(rows, 3);
  EXPECT_EQ(0, selected);
}

// A Start XML another designer holds: the editor opens read only.
TEST_F(GroupEditorsDesigner, AHeldStartXmlOpensReadOnly) {
  ASSERT_NE(nullptr, record);
  // A second record on the same file plays the other designer. It counts its holds separately from
  // the open project's record, which is why its own count can be checked at the end.
  ProjectRecord other;
  other.m_strName = L"Other";
  other.m_strStartXml = record->m_strStartXml;
  other.m_strFolder = record->m_strFolder;
  // the open project keeps its hold while the other record's editor runs
  ASSERT_EQ(0, record->LockStartXml());
  other.SetStartXmlText(L"<ConnectGroup><AppGroups/></ConnectGroup>");
  // The global data is borrowed from the open project for the time of the call, so that the editor
  // has groups to show.
  other.m_pGlobal = record->m_pGlobal;
  std::wstring caption;
  BOOL okEnabled = TRUE, addEnabled = TRUE, prefixReadOnly = FALSE;
  vqtest::WindowQuery q;
  q.className = L"#32770";
  q.caption = L"Application Groups (Read only)";
  vqtest::DialogDriver editor(q, [&](HWND dialog) {
    auto* groups = static_cast<CDlgEditAppGrp*>(CWnd::FromHandlePermanent(dialog));
    caption = vqtest::WindowText(dialog);
    okEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDOK));
    addEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_GROUP_ADD));
    if (groups) prefixReadOnly = groups->GridItem(NxdAppGroupEdit::kBasic, L"Prefix")->GetReadOnly();
    Click(dialog, IDCANCEL);
  }, 20000);
  // Called directly and not through the explorer, whose Edit would work with the open project's
  // record, the one that has the hold. The call returns the answer that closed the dialog.
  int answer = NxdRunAppGroupEditor(g_pMainFrame, &other, L"");
  record->UnlockStartXml();
  // The borrowed pointer is taken out again before the local record goes out of scope, as the data
  // belongs to the project that stays open.
  other.m_pGlobal = nullptr;
  EXPECT_TRUE(editor.Driven());
  EXPECT_EQ(IDCANCEL, answer);
  EXPECT_EQ(L"Application Groups (Read only)", caption);
  EXPECT_FALSE(okEnabled);
  EXPECT_FALSE(addEnabled);
  EXPECT_TRUE(prefixReadOnly);
  // Opening read only takes no hold on the other record, so there is none to give back.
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
  vqtest::DialogDriver sheetDriver(wizard, [&](HWND sheet) {
    // The controls belong to the page, a child dialog of the sheet, and GetDlgItem looks at direct
    // children only. The sheet itself therefore has to be asked for its current page.
    HWND page = (HWND)::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
    ASSERT_NE(nullptr, page);
    // CB_SELECTSTRING changes the selection without telling the parent, so the CBN_SELCHANGE a
    // user's choice would cause is sent by hand. Otherwise the page would not learn of the new
    // type.
    HWND type = ::GetDlgItem(page, IDC_WD1_TYPE);
    ::SendMessageW(type, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)L"Local DB");
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_WD1_TYPE, CBN_SELCHANGE), (LPARAM)type);
    vqtest::WindowQuery q;
    q.className = L"#32770";
    q.caption = L"Application Groups";
    // A driver within a driver's step: the button opens a second modal dialog on top of the
    // wizard, and this one has to be waiting before the click.
    vqtest::DialogDriver editor(q, [&](HWND dialog) {
      holdsInEditor = record->GetHoldCount();
      Click(dialog, IDC_GROUP_ADD);
      // OK follows Add with nothing filled in, so the defaults of a new group have to be enough
      // for a save.
      Click(dialog, IDOK);
    }, 40000);
    Click(page, IDC_WD1_APPGROUPEDITOR);
    EXPECT_TRUE(editor.Driven());
    // Click came back after the editor had closed, so this count is the wizard's own hold, taken
    // again.
    holdsAfterEditor = record->GetHoldCount();
    HWND groups = ::GetDlgItem(page, IDC_WD1_APPGROUP);
    int n = (int)::SendMessageW(groups, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      // CB_GETLBTEXT is given no buffer length, so the array has to have room for the longest list
      // text and its closing null.
      wchar_t entry[128] = {};
      ::SendMessageW(groups, CB_GETLBTEXT, i, (LPARAM)entry);
      listAfter += (i ? L"," : L"") + std::wstring(entry);
    }
    ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  }, 60000);
  theApp.RunDataGroupWizard();
  vqtest::PumpFor(50);
  EXPECT_TRUE(sheetDriver.Driven());
  // If the wizard kept its hold while the editor took one, the count would be holdsBefore + 2.
  // With 0 holds at the start, 1 is expected here and not 2.
  EXPECT_EQ(holdsBefore + 1, holdsInEditor) << "the wizard's hold is given back while the editor runs";
  EXPECT_EQ(holdsBefore + 1, holdsAfterEditor) << "the wizard holds the Start XML again";
  // Commas are put round the list as well as the name, so that the first and last entries match
  // too and a longer name such as appgrp01 does not.
  EXPECT_NE(std::wstring::npos, (L"," + listAfter + L",").find(L",appgrp0,")) << listAfter;
  // The wizard was cancelled, yet the group stays in the file: the editor's save is complete in
  // itself.
  EXPECT_NE(std::string::npos, StartXml().find("<AppGroup Prefix=\"appgrp0\""));
  EXPECT_EQ(holdsBefore, record->GetHoldCount());
}

// A type change shows in the list at once and makes the resource read only;
// a click on a column sorts by it, descending first, then reversed.
TEST_F(GroupEditorsDesigner, TypeChangeAndSorting) {
  ASSERT_NE(nullptr, record);
  std::wstring typeShown, byTypeDown, byTypeUp;
  BOOL resourceReadOnly = FALSE, scriptUrlReadOnly = FALSE;
  // Joins the texts of one column from the top row down, so that a change of sorting shows as a
  // different string. The buffer takes up to 63 characters of each text.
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
    // Read straight after the value is set, with no Apply between, so the list has to follow the
    // edited model and not the file.
    typeShown = column(list, 1);
    resourceReadOnly = editor->GridItem(NxdAppGroupEdit::kResource, L"URL")->GetReadOnly();
    scriptUrlReadOnly = editor->GridItem(NxdAppGroupEdit::kScript, L"Script URL")->GetReadOnly();
    // Stands in for a click on the header, which the list reports to its parent. The item is -1,
    // as in a real column click, and the subitem is the column, 1 for the type.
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
  // Descending puts "js" before "form", since j comes after f, so the row just changed has to be
  // on top.
  EXPECT_EQ(0u, byTypeDown.find(L"js")) << byTypeDown;
  // Sorting moves rows without adding or losing any, so both strings have the same length. They
  // can differ because the list holds at least two different types.
  EXPECT_EQ(byTypeUp.size(), byTypeDown.size());
  EXPECT_NE(byTypeUp, byTypeDown);
  EXPECT_EQ(std::string::npos, StartXml().find("Prefix=\"Extra\" Title=\"Extra forms\" Type=\"js\"")) << "Cancel writes nothing";
}

// A folder change whose Start XML save is refused: the file moved goes back
// to the folder the file on disk still names, and the tree shows it there;
// the OK after the other hold is gone asks again and moves it.
TEST_F(GroupEditorsDesigner, ARefusedSaveTakesTheMovedFilesBack) {
  ASSERT_NE(nullptr, record);
  // The file is where the first test left it. Without it there would be nothing to move and
  // nothing to bring back.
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
    // Two boxes belong to this OK: the question about moving the files, then the refusal of the
    // save. Waiting for both keeps the checks from running between the move and its undoing.
    int answered = yes.Count();
    Click(dialog, IDOK);
    yes.WaitForCount(answered + 2);
    vqtest::PumpFor(50);
    openAfterRefusedSave = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
    afterRefusedSave = StartXml();
    // Both folders are looked at, so a file left behind as a second copy in apps/again would fail
    // as well.
    backAfterRefusedSave = fs::exists(Project() / L"apps" / L"moved" / L"extra.xml") &&
                           !fs::exists(Project() / L"apps" / L"again" / L"extra.xml");
    HTREEITEM group = Apps()->FindItem(TVI_ROOT, kExpGroup, L"Extra", FALSE);
    inTreeAfterRefusedSave = group && RootTexts(Apps(), group).find(L"extra") != std::wstring::npos;
    record->UnlockStartXml();
    // The edit is still pending in the dialog, so this OK goes through the whole change again,
    // question included.
    Click(dialog, IDOK);
  }));
  EXPECT_TRUE(openAfterRefusedSave);
  EXPECT_EQ(before, afterRefusedSave);
  EXPECT_TRUE(backAfterRefusedSave) << "the file is where the Start XML on disk says";
  EXPECT_TRUE(inTreeAfterRefusedSave);
  // Box 0 is the first question, box 1 the refused save and box 2 the repeated question. The check
  // is fatal because those three are indexed below.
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
  // Loads the form unless an earlier step already has; a result of 0 is a failure. The loaded
  // document was read from apps/again, so a rewrite that kept its old path would put a file back
  // there.
  if (!extra->m_pDoc) ASSERT_NE(0, g_pMainFrame->GetProjectBar().LoadFormItem(extra, item, TRUE));
  ASSERT_NE(nullptr, extra->m_pDoc);
  ASSERT_TRUE(Edit<CDlgEditAppGrp>(kTreeApplications, kExpGroup, L"Extra", L"Application Groups",
                                   [&](HWND dialog, CDlgEditAppGrp* editor) {
    ASSERT_NE(nullptr, editor);
    // Both values are pending when OK is clicked, so the move and the new encoding have to be
    // fitted together in one save. The checks below need the file in apps/third in utf-8 and
    // nothing left in apps/again.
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
