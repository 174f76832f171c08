// Form windows in the designer's real main frame, in the test's own
// process: a copy of the fixture project opens in the explorer, its main
// form opens from the explorer into an MDI child with its six pages, a
// property change marks it modified, Save writes it (and a failed save
// keeps it modified), the XML source page applies a valid edit and never
// loses an invalid one silently, the script page is saved with the form,
// closing asks whether to save, and the property bar follows the active
// form window's selection.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>
#include <qz/QzProject.h>

#include <filesystem>
#include <fstream>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarProperty.h"
#include "NxdBarPropertyRes.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdTrackerCanvas.h"
#include "NxdTreeView.h"
#include "QzRegCompList.h"
#include "model_test_util.h"
#include "resource.h"
#include "formwindow_test_support.h"
#include "shell_test_util.h"

namespace {

HTREEITEM FindChild(CNxdTreeView* tree, HTREEITEM parent, LPCWSTR text) {
  for (HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetSiblingItem(c, FALSE))
    if (tree->GetItemText(c) == text) return c;
  return nullptr;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

CString WindowTextOf(CWnd* w) {
  CString text;
  w->GetWindowText(text);
  return text;
}

CString PaneText(CSciTE& pane) {
  CString text;
  pane.GetText(text);
  return text;
}

class FormViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_formview");
    modeltest::CopyFixture(folder->path() / L"project");
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"FormViewFixture", &record);
  }
  static void TearDownTestSuite() {
    g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  static CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  static HTREEITEM FormNode(LPCWSTR name) {
    HTREEITEM group = FindChild(Tree(), TVI_ROOT, L"Main");
    return group ? FindChild(Tree(), group, name) : nullptr;
  }
  static HTREEITEM MainFormItem() { return FormNode(L"main"); }
  static ProjectFormItem* FormRecord(LPCWSTR name) {
    HTREEITEM item = FormNode(name);
    return item ? static_cast<ProjectFormItem*>(Tree()->GetItemObject(item)) : nullptr;
  }
  static ProjectFormItem* MainRecord() { return FormRecord(L"main"); }
  static std::filesystem::path FormFile() { return folder->path() / L"project" / L"forms" / L"main.xml"; }

  // Opens a form the way the explorer's Open command does: its node
  // selected, the command through the main frame.
  static CChildFrame* OpenForm(LPCWSTR name) {
    HTREEITEM item = FormNode(name);
    if (!item) return nullptr;
    Tree()->GetTreeCtrl().SelectItem(item);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_NXD_OPEN_ITEM);
    vqtest::PumpFor(200);
    ProjectFormItem* form = FormRecord(name);
    if (!form || !form->m_hOpenFrame) return nullptr;
    return DYNAMIC_DOWNCAST(CChildFrame, CWnd::FromHandlePermanent(form->m_hOpenFrame));
  }
  static CChildFrame* OpenMain() { return OpenForm(L"main"); }
  // Closes the frame; the save question gets answer.
  static void Close(CChildFrame* frame, int answer) {
    vqtest::MessageBoxAnswerer boxes(answer);
    HWND hwnd = frame->m_hWnd;
    frame->SendMessage(WM_CLOSE);
    vqtest::PumpUntil([&] { return !::IsWindow(hwnd); }, 3000);
  }
  static CString FormTitle(CChildView* view) {
    Qz_NxdCompItem* form = view->GetObjectList()->FindForm();
    Qz_Variant v;
    if (!form || form->GetProperty(L"Title", nullptr, v, 0) != 0) return CString();
    return CString(v.ToString().GetString());
  }
  static int SetFormTitle(CChildView* view, LPCWSTR title) {
    view->GetDesignPage_().ShowCurrentSelection();
    Qz_WString value(title);
    return view->SetObjectProperty(L"Title", value, 0, NXD_OBJ_FORM, 1);
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
};
shelltest::TempFolder* FormViewTest::folder = nullptr;
ProjectRecord* FormViewTest::record = nullptr;

TEST_F(FormViewTest, OpensFromTheExplorerIntoAnMdiChildWithItsPages) {
  CChildFrame* frame = OpenMain();
  ASSERT_NE(nullptr, frame);
  CChildView* view = frame->FindFormView();
  ASSERT_NE(nullptr, view);
  // An MDI child of the main frame, captioned with the form's name.
  EXPECT_EQ(::GetParent(::GetParent(frame->m_hWnd)), g_pMainFrame->m_hWnd);
  EXPECT_EQ(CString(L"main"), WindowTextOf(frame));
  EXPECT_TRUE(Tree()->GetItemBold(MainFormItem()));
  // The six pages, in tab order.
  CNxdPageTabs& tabs = view->GetPageTabs();
  ASSERT_EQ(6, tabs.GetItemCount());
  const wchar_t* captions[] = {L"Design", L"Dataset", L"Design Source", L"Script", L"ServiceObject", L"DataObject"};
  for (int i = 0; i < 6; ++i) {
    wchar_t text[64] = {0};
    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = text;
    tab.cchTextMax = 64;
    ASSERT_TRUE(tabs.GetItem(i, &tab));
    EXPECT_STREQ(captions[i], text);
  }
  EXPECT_EQ(kFormPageDesign, view->GetCurrentPage());
  // The design page holds the live form with the form file's components.
  EXPECT_NE(nullptr, view->GetObjectList()->FindForm());
  EXPECT_EQ(CString(L"Sales"), FormTitle(view));
  EXPECT_TRUE(::IsWindowVisible(view->GetDesignPage_().m_hWnd));
  EXPECT_FALSE(view->IsModified());
  // The shell's active form view is this one: the Design commands and the
  // toolbox work on it.
  NxdEditTargets& targets = g_pMainFrame->GetEditing().Targets();
  EXPECT_EQ(static_cast<INxdDocView*>(view), targets.m_formView);
  EXPECT_EQ(NxdFormDesignViewOf(targets.m_formView), static_cast<INxdFormDesignView*>(view));
  EXPECT_TRUE(g_pMainFrame->IsDesignActive());
  // The Design menu's Lock Controls reaches this view.
  g_pMainFrame->SendMessage(WM_COMMAND, 32156);
  EXPECT_TRUE(view->IsLockControls());
  g_pMainFrame->SendMessage(WM_COMMAND, 32156);
  EXPECT_FALSE(view->IsLockControls());
  // Opening again brings the same window.
  EXPECT_EQ(frame, OpenMain());
  EXPECT_EQ(1u, g_pMainFrame->GetEditing().Windows().OpenFrames().size());

  vqtest::PumpFor(300);
  std::wstring shot = (std::filesystem::current_path() / L"formview_window.png").wstring();
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, shot));
  Close(frame, IDNO);
}

TEST_F(FormViewTest, PropertyChangeMarksModifiedAndSaveWritesTheForm) {
  CChildFrame* frame = OpenMain();
  ASSERT_NE(nullptr, frame);
  CChildView* view = frame->FindFormView();
  ASSERT_EQ(1, SetFormTitle(view, L"Orders"));
  EXPECT_TRUE(view->IsModified());
  EXPECT_EQ(CString(L"main *"), WindowTextOf(frame));

  // Save through the main frame: written, not modified any more.
  EXPECT_EQ(CString(FormFile().wstring().c_str()).MakeLower(), g_pMainFrame->GetEditing().Windows().Save().MakeLower());
  EXPECT_FALSE(view->IsModified());
  EXPECT_EQ(CString(L"main"), WindowTextOf(frame));
  Qz_XmlDOM saved;
  ASSERT_TRUE(saved.LoadXML(Qz_Buffer(ReadBytes(FormFile()).data(), (int)ReadBytes(FormFile()).size())));
  ASSERT_NE(nullptr, saved.FindTagRecurs(L"Form"));
  EXPECT_EQ(CString(L"Orders"), CString(saved.FindTagRecurs(L"Form")->GetAttrItemNN(L"Title")));
  // The form's place on the design surface is not its position.
  for (LPCWSTR edge : {L"Left", L"Top"}) {
    CString value(saved.FindTagRecurs(L"Form")->GetAttrItemNN(edge));
    EXPECT_TRUE(value.IsEmpty() || value == L"0") << CStringA(edge).GetString() << "=" << CStringA(value).GetString();
  }
  EXPECT_NE(nullptr, saved.FindTagRecurs(L"Button")) << "the components are written with the form";
  // The script stays in the form file.
  EXPECT_TRUE(Qz_WString(saved.FindTagRecurs(L"Window")->GetAttrItemNN(L"tml")).IsEmpty());
  ASSERT_NE(nullptr, saved.FindTagRecurs(L"Script"));
  EXPECT_NE(std::wstring::npos, std::wstring(saved.FindTagRecurs(L"Script")->GetText().GetString()).find(L"main_OnLoad"));

  // The file read again gives the same form: its source text is unchanged.
  view->SetPage(kFormPageSource);
  CString before = PaneText(view->GetSourcePane());
  Close(frame, IDCANCEL);
  ASSERT_FALSE(::IsWindow(frame->m_hWnd)) << "nothing unsaved: no question";
  ProjectFormItem* form = MainRecord();
  ASSERT_EQ(1, g_pMainFrame->GetProjectBar().UpdateFormItem(form->m_pOwner, MainFormItem(), form, TRUE));
  frame = OpenMain();
  ASSERT_NE(nullptr, frame);
  view = frame->FindFormView();
  EXPECT_EQ(CString(L"Orders"), FormTitle(view));
  view->SetPage(kFormPageSource);
  EXPECT_EQ(std::wstring(before), std::wstring(PaneText(view->GetSourcePane())));
  view->SetPage(kFormPageDesign);

  // A save that cannot write keeps the form modified, and closing with Yes
  // keeps the window open.
  ASSERT_EQ(1, SetFormTitle(view, L"Unwritable"));
  std::filesystem::path file = FormFile();
  std::string kept = ReadBytes(file);
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);  // a folder where the file was
  EXPECT_EQ(0, view->SaveForm());
  EXPECT_TRUE(view->IsModified());
  EXPECT_EQ(CString(L"main *"), WindowTextOf(frame));
  Close(frame, IDYES);
  EXPECT_TRUE(::IsWindow(frame->m_hWnd)) << "the failed save keeps the window";
  std::filesystem::remove(file);
  std::ofstream(file, std::ios::binary) << kept;
  EXPECT_EQ(1, view->SaveForm());
  EXPECT_FALSE(view->IsModified());
  Close(frame, IDNO);
  EXPECT_FALSE(::IsWindow(frame->m_hWnd));
}

// After a save the source page shows what a rebuild from the live form
// shows, for a form with its script inside and for one with a script file of
// its own (the page names no script file); the caption loses its mark.
TEST_F(FormViewTest, ASavedFormsSourcePageShowsWhatARebuildShows) {
  for (LPCWSTR name : {L"main", L"popup"}) {
    SCOPED_TRACE(CStringA(name).GetString());
    CChildFrame* frame = OpenForm(name);
    ASSERT_NE(nullptr, frame);
    CChildView* view = frame->FindFormView();
    const CString title = FormTitle(view);
    ASSERT_EQ(1, SetFormTitle(view, L"Saved title"));
    ASSERT_EQ(1, view->SaveForm());
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(CString(name), WindowTextOf(frame));
    const std::wstring shown(PaneText(view->GetSourcePane()));
    EXPECT_NE(std::wstring::npos, shown.find(L"Title=\"Saved title\""));
    EXPECT_EQ(std::wstring::npos, shown.find(L"<Script"));
    view->RefreshXmlSource(TRUE);
    EXPECT_EQ(shown, std::wstring(PaneText(view->GetSourcePane())));
    ASSERT_EQ(1, SetFormTitle(view, title));
    ASSERT_EQ(1, view->SaveForm());
    Close(frame, IDNO);
  }
}

// In the designer's frame, with real saves: modified means changed since
// the save (e an edit, s Save through the main frame, u Undo, r Redo); a
// modified window asks when it closes.
TEST_F(FormViewTest, ModifiedMeansChangedSinceTheSave) {
  const struct {
    const char* steps;
    bool modified;
  } cases[] = {{"esue", true}, {"esur", false}, {"eseu", false}, {"eesuu", true}};
  int edits = 0;
  for (auto& c : cases) {
    CChildFrame* frame = OpenMain();
    ASSERT_NE(nullptr, frame) << c.steps;
    CChildView* view = frame->FindFormView();
    for (const char* p = c.steps; *p; ++p) {
      switch (*p) {
      case 'e': ASSERT_EQ(1, SetFormTitle(view, (L"Title " + std::to_wstring(++edits)).c_str())) << c.steps; break;
      case 's': ASSERT_FALSE(g_pMainFrame->GetEditing().Windows().Save().IsEmpty()) << c.steps; break;
      case 'u': ASSERT_TRUE(view->GetDesignPage_().Undo()) << c.steps; break;
      case 'r': ASSERT_TRUE(view->GetDesignPage_().Redo()) << c.steps; break;
      }
    }
    EXPECT_EQ(c.modified, view->IsModified() != FALSE) << c.steps;
    EXPECT_EQ(CString(c.modified ? L"main *" : L"main"), WindowTextOf(frame)) << c.steps;
    if (c.modified) {
      Close(frame, IDCANCEL);
      EXPECT_TRUE(::IsWindow(frame->m_hWnd)) << c.steps << ": the close asks";
    }
    Close(frame, IDNO);
    ASSERT_FALSE(::IsWindow(frame->m_hWnd)) << c.steps;
  }
}

// After a save the source page is at its save point: typing there makes the
// form unsaved again and its close asks; looking at it changes nothing. (d a
// design edit, s Save, p the source page shown, t typing on it.)
TEST_F(FormViewTest, TypingOnTheSourcePageAfterASaveIsAskedForAtTheClose) {
  const struct {
    const char* steps;
    bool modified;
  } cases[] = {{"dsp", false}, {"dspt", true}, {"pdsp", false}, {"pdspt", true}, {"pts", false}, {"ptst", true}};
  int edits = 0;
  for (auto& c : cases) {
    CChildFrame* frame = OpenMain();
    ASSERT_NE(nullptr, frame) << c.steps;
    CChildView* view = frame->FindFormView();
    for (const char* p = c.steps; *p; ++p) {
      switch (*p) {
      case 'd':
        view->SetPage(kFormPageDesign);
        ASSERT_EQ(1, SetFormTitle(view, (L"Typed " + std::to_wstring(++edits)).c_str())) << c.steps;
        break;
      case 's': ASSERT_EQ(1, view->SaveForm()) << c.steps; break;
      case 'p': view->SetPage(kFormPageSource); break;
      case 't':
        ASSERT_EQ(kFormPageSource, view->GetCurrentPage()) << c.steps;
        view->GetSourcePane().SetFocus();
        view->GetSourcePane().SendMessage(2318 /*SCI_DOCUMENTEND*/);
        vqtest::PostChars(view->GetSourcePane().m_hWnd, L" ");
        vqtest::PumpFor(200);
        break;
      }
      vqtest::PumpFor(50);
    }
    EXPECT_EQ(c.modified, view->IsModified() != FALSE) << c.steps;
    EXPECT_EQ(CString(c.modified ? L"main *" : L"main"), WindowTextOf(frame)) << c.steps;
    Close(frame, IDCANCEL);
    EXPECT_EQ(c.modified, ::IsWindow(frame->m_hWnd) != FALSE) << c.steps << ": whether the close asks";
    if (::IsWindow(frame->m_hWnd)) Close(frame, IDNO);
    ASSERT_FALSE(::IsWindow(frame->m_hWnd)) << c.steps;
  }
}

TEST_F(FormViewTest, SourcePageAppliesValidEditsAndNeverDropsOneSilently) {
  CChildFrame* frame = OpenMain();
  ASSERT_NE(nullptr, frame);
  CChildView* view = frame->FindFormView();
  const CString title = FormTitle(view);

  // A click on the "Design Source" tab: the source shows the form without
  // its script and images.
  CNxdPageTabs& tabs = view->GetPageTabs();
  RECT tab;
  ASSERT_TRUE(tabs.GetItemRect(kFormPageSource, &tab));
  vqtest::PostClick(tabs.m_hWnd, POINT{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
  ASSERT_TRUE(vqtest::PumpUntil([&] { return view->GetCurrentPage() == kFormPageSource; }, 3000));
  EXPECT_TRUE(::IsWindowVisible(view->GetSourcePane().m_hWnd));
  EXPECT_FALSE(::IsWindowVisible(view->GetDesignPage_().m_hWnd));
  EXPECT_FALSE(g_pMainFrame->IsDesignActive());
  vqtest::PumpFor(200);
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd,
                                       (std::filesystem::current_path() / L"formview_source.png").wstring()));
  CSciTE& pane = view->GetSourcePane();
  CString source = PaneText(pane);
  ASSERT_NE(-1, source.Find(L"Title=\"" + title + L"\"")) << (LPCWSTR)source.Left(600) << "|" << (LPCWSTR)title;
  EXPECT_EQ(-1, source.Find(L"<Script"));
  EXPECT_FALSE(view->IsModified());
  // Leaving without an edit changes nothing.
  view->SetPage(kFormPageDesign);
  EXPECT_EQ(kFormPageDesign, view->GetCurrentPage());
  EXPECT_FALSE(view->IsModified());

  // A valid edit is applied when the page is left, and the form is unsaved
  // even though the pages' histories start again.
  view->SetPage(kFormPageSource);
  CString edited = source;
  edited.Replace(L"Title=\"" + title + L"\"", L"Title=\"FromSource\"");
  pane.SetText(edited);
  view->SetPage(kFormPageDesign);
  EXPECT_EQ(kFormPageDesign, view->GetCurrentPage());
  EXPECT_EQ(CString(L"FromSource"), FormTitle(view));
  EXPECT_TRUE(view->IsModified());
  EXPECT_EQ(CString(L"main *"), WindowTextOf(frame));
  {
    // The rebuilt list is the one the property bar lists.
    CBarProperty& bar = g_pMainFrame->GetPropertyBar();
    EXPECT_EQ(static_cast<INxdPropertyBarHost*>(view), bar.GetBoundView());
    Qz_NxdCompList* list = view->GetObjectList();
    ASSERT_EQ(list->Count(), bar.GetSelector().GetCount());
    for (int i = 0; i < list->Count(); ++i) EXPECT_EQ(list->GetAt(i), bar.GetSelector().GetItemDataPtr(i)) << i;
  }

  // An invalid edit asks; Cancel keeps the page and the edit.
  view->SetPage(kFormPageSource);
  const CString broken = L"<Window><Form Id=\"main\"";
  pane.SetText(broken);
  {
    // Through a click on the "Design" tab.
    vqtest::MessageBoxAnswerer boxes(IDCANCEL);
    ASSERT_TRUE(tabs.GetItemRect(kFormPageDesign, &tab));
    vqtest::PostClick(tabs.m_hWnd, POINT{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
    ASSERT_TRUE(boxes.WaitForCount(1, 3000));
    vqtest::PumpFor(100);
    ASSERT_EQ(1, boxes.Count());
    EXPECT_NE(std::wstring::npos, boxes.LastText().find(L"An error occurred while appling the Design source."));
  }
  EXPECT_EQ(kFormPageSource, view->GetCurrentPage());
  EXPECT_EQ(kFormPageSource, view->GetPageTabs().GetCurSel());
  EXPECT_EQ(broken, PaneText(pane));
  EXPECT_EQ(CString(L"FromSource"), FormTitle(view)) << "the model is untouched";
  // Saving with the invalid edit asks again and writes nothing.
  {
    vqtest::MessageBoxAnswerer boxes(IDCANCEL);
    EXPECT_EQ(0, view->SaveForm());
    EXPECT_EQ(1, boxes.Count());
  }
  EXPECT_EQ(broken, PaneText(pane));
  // OK is the user's choice to drop it: the source shows the form again.
  {
    vqtest::MessageBoxAnswerer boxes(IDOK);
    view->SetPage(kFormPageDesign);
    EXPECT_EQ(1, boxes.Count());
  }
  EXPECT_NE(-1, PaneText(pane).Find(L"Title=\"FromSource\""));
  view->SetPage(kFormPageDesign);
  EXPECT_EQ(kFormPageDesign, view->GetCurrentPage());
  EXPECT_TRUE(view->IsModified()) << "the applied edit is still unsaved";

  // Closing asks; Cancel keeps the window, No closes without writing.
  std::string onDisk = ReadBytes(FormFile());
  {
    vqtest::MessageBoxAnswerer boxes(IDCANCEL);
    frame->SendMessage(WM_CLOSE);
    ASSERT_EQ(1, boxes.Count());
    EXPECT_EQ(L"Save changed contents of the form [main] ?", boxes.LastText());
  }
  ASSERT_TRUE(::IsWindow(frame->m_hWnd));
  Close(frame, IDNO);
  EXPECT_FALSE(::IsWindow(frame->m_hWnd));
  EXPECT_EQ(onDisk, ReadBytes(FormFile()));
}

// A component may not take a name of the form's own properties, events or
// methods; the refused Id stays what it was.
TEST_F(FormViewTest, ComponentIdsThatNameFormMembersAreRefused) {
  CChildFrame* frame = OpenMain();
  ASSERT_NE(nullptr, frame);
  CChildView* view = frame->FindFormView();
  Qz_NxdCompItem* button = view->GetObjectList()->FindByPath(L"Button0");
  ASSERT_NE(nullptr, button);
  view->GetDesignPage_().SetComponentSelected(button, TRUE);
  for (const wchar_t* id : {L"Width", L"title", L"OnLoad"}) {
    vqtest::MessageBoxAnswerer boxes(IDOK);
    Qz_WString value(id);
    EXPECT_EQ(0, view->SetObjectProperty(L"Id", value, 0, NXD_OBJ_COMPONENT, 1)) << id;
    ASSERT_EQ(1, boxes.Count()) << id;
    EXPECT_EQ(L"Invalide poperty value.", boxes.Answered()[0].caption);
    EXPECT_EQ(L"\"" + std::wstring(id) + L"\" is not available as a component ID.\nEnter a different ID.",
              boxes.LastText());
    EXPECT_STREQ(L"Button0", button->GetPath());
  }
  Qz_WString fine(L"ButtonOk");
  EXPECT_EQ(1, view->SetObjectProperty(L"Id", fine, 0, NXD_OBJ_COMPONENT, 1));
  EXPECT_STREQ(L"ButtonOk", button->GetPath());
  EXPECT_TRUE(view->IsModified());
  Close(frame, IDNO);
  EXPECT_FALSE(::IsWindow(frame->m_hWnd));
}

// The explorer's branch of a form across saves in the designer: a save
// that changes nothing the branch shows keeps the folders the user opened
// and the item selected in it; a save after a component's Id changed shows
// the new Id, and another one after the Id went back shows the old one.
TEST_F(FormViewTest, SavesKeepAnUnchangedFormBranchAndShowARenamedComponent) {
  CChildFrame* frame = OpenMain();
  ASSERT_NE(nullptr, frame);
  CChildView* view = frame->FindFormView();
  CNxdTreeView* tree = Tree();
  auto components = [&] { return FindChild(tree, MainFormItem(), L"Components"); };
  auto names = [&] {
    std::wstring out;
    for (HTREEITEM c = tree->GetChildItem(components()); c; c = tree->GetSiblingItem(c, FALSE))
      out += std::wstring(tree->GetItemText(c)) + L" ";
    return out;
  };
  auto top = [&] {
    std::wstring out;
    for (HTREEITEM c = tree->GetChildItem(MainFormItem()); c; c = tree->GetSiblingItem(c, FALSE))
      out += std::wstring(tree->GetItemText(c)) + L" ";
    return out;
  };
  auto expanded = [&](HTREEITEM item) { return (tree->GetItemStateBits(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; };
  ASSERT_NE(nullptr, components());
  tree->ExpandItem(MainFormItem(), TRUE);
  tree->ExpandItem(components(), TRUE);
  HTREEITEM button = FindChild(tree, components(), L"Button0");
  ASSERT_NE(nullptr, button) << names();
  tree->GetTreeCtrl().SelectItem(button);
  const std::wstring before = names();

  // Only the form's title changes: the branch stays as the user left it,
  // its folders all there (the Images folder too).
  const std::wstring folders = top();
  ASSERT_NE(std::wstring::npos, folders.find(L"Images ")) << folders;
  ASSERT_EQ(1, SetFormTitle(view, L"Kept"));
  ASSERT_FALSE(g_pMainFrame->GetEditing().Windows().Save().IsEmpty());
  EXPECT_FALSE(view->IsModified());
  EXPECT_EQ(folders, top());
  EXPECT_EQ(before, names());
  EXPECT_EQ(button, FindChild(tree, components(), L"Button0")) << "the branch was made anew";
  EXPECT_TRUE(expanded(components()));
  EXPECT_EQ(button, tree->GetTreeCtrl().GetSelectedItem());

  // A component's Id changed by its property, then changed back.
  Qz_NxdCompItem* component = view->GetObjectList()->FindByPath(L"Button0");
  ASSERT_NE(nullptr, component);
  struct Step {
    LPCWSTR id, gone;
  } steps[] = {{L"ButtonSaved", L"Button0"}, {L"Button0", L"ButtonSaved"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(CStringA(step.id).GetString());
    view->GetDesignPage_().SetComponentSelected(component, TRUE);
    Qz_WString id(step.id);
    ASSERT_EQ(1, view->SetObjectProperty(L"Id", id, 0, NXD_OBJ_COMPONENT, 1));
    ASSERT_FALSE(g_pMainFrame->GetEditing().Windows().Save().IsEmpty());
    EXPECT_FALSE(view->IsModified());
    EXPECT_NE(nullptr, FindChild(tree, components(), step.id)) << names();
    EXPECT_EQ(nullptr, FindChild(tree, components(), step.gone)) << names();
    if (std::wstring(step.id) == L"ButtonSaved") {
      tree->ExpandItem(MainFormItem(), TRUE);
      tree->ExpandItem(components(), TRUE);
      vqtest::PumpFor(300);
      std::wstring shot = (std::filesystem::current_path() / L"formview_saved_rename.png").wstring();
      EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, shot));
    }
  }
  EXPECT_EQ(before, names());
  EXPECT_EQ(folders, top());
  Close(frame, IDCANCEL);
  EXPECT_FALSE(::IsWindow(frame->m_hWnd)) << "nothing unsaved: no question";
}

// The Component Toolbox's tool reaches the design page, and the shell's
// Close All asks the form window before it goes.
TEST_F(FormViewTest, ToolboxToolCreatesOnTheDesignPageAndCloseAllAsks) {
  CChildFrame* frame = OpenMain();
  ASSERT_NE(nullptr, frame);
  CChildView* view = frame->FindFormView();
  Qz_RegCompList& registry = g_pMainFrame->GetComponentRegistry();
  Qz_RegComp* button = registry.FindById(L"Button");
  ASSERT_NE(nullptr, button);
  const UINT tool = NXD_COMPONENT_CMD_FIRST + registry.Find(button);
  g_pMainFrame->SendMessage(WM_COMMAND, tool);
  EXPECT_EQ(tool, g_pMainFrame->GetToolboxCommand());
  Qz_NxdCompItem* made = view->GetDesignPage_().CreateComponentAt(100, 300, 103, 304, nullptr);
  ASSERT_NE(nullptr, made);
  EXPECT_STREQ(L"Button1", made->GetPath());
  EXPECT_TRUE(view->IsModified());
  // Leaving the Design page puts the toolbox back to the pointer.
  view->SetPage(kFormPageScript);
  EXPECT_EQ((UINT)NXD_TOOL_POINTER, g_pMainFrame->GetToolboxCommand());
  view->SetPage(kFormPageDesign);

  NxdDocumentWindows& windows = g_pMainFrame->GetEditing().Windows();
  CBarProperty& bar = g_pMainFrame->GetPropertyBar();
  {
    vqtest::MessageBoxAnswerer boxes(IDCANCEL);
    EXPECT_EQ(0, windows.CloseAllDocuments());
    EXPECT_EQ(1, boxes.Count());
  }
  ASSERT_TRUE(::IsWindow(frame->m_hWnd));
  // The refusing window keeps the property bar.
  EXPECT_EQ(static_cast<INxdPropertyBarHost*>(view), bar.GetBoundView());
  {
    vqtest::MessageBoxAnswerer boxes(IDNO);
    EXPECT_EQ(1, windows.CloseAllDocuments());
  }
  vqtest::PumpFor(100);
  EXPECT_FALSE(::IsWindow(frame->m_hWnd));
  EXPECT_EQ(nullptr, bar.GetBoundView());
  EXPECT_EQ(0, bar.GetSelector().GetCount());
  EXPECT_TRUE(windows.OpenFrames().empty());
  EXPECT_EQ(nullptr, g_pMainFrame->GetEditing().Targets().m_formView);
  EXPECT_EQ(nullptr, MainRecord()->m_hOpenFrame);
  EXPECT_FALSE(Tree()->GetItemBold(MainFormItem()));
}

// Captions: the file's name without extension; a one-character name is set
// off by blanks.
TEST(FormCaption, NameWithoutExtensionAndShortNamesSetOff) {
  struct Case {
    const wchar_t *path, *caption;
  } cases[] = {{L"C:\\p\\forms\\main.xml", L"main"}, {L"C:\\p\\forms\\a.xml", L" a "},
               {L"C:\\p\\forms\\order.list.sxml", L"order.list"}};
  for (const Case& c : cases) {
    ProjectFormItem item;
    item.m_strPath = c.path;
    CChildFrame frame;
    frame.AttachProjectItem(nullptr, &item, nullptr);
    EXPECT_EQ(CString(c.caption), frame.BuildCaption()) << c.path;
  }
}

TEST_F(FormViewTest, ScriptPageIsSavedWithTheForm) {
  CChildFrame* frame = OpenMain();
  ASSERT_NE(nullptr, frame);
  CChildView* view = frame->FindFormView();
  view->SetPage(kFormPageScript);
  CSciTE& pane = view->GetScriptPane();
  CString script = PaneText(pane);
  EXPECT_NE(-1, script.Find(L"main_OnLoad")) << (LPCWSTR)script;
  EXPECT_FALSE(view->IsModified());
  pane.SetText(script + L"\r\nfunction addedHere()\r\n{\r\n}\r\n");
  EXPECT_TRUE(view->IsModified());
  EXPECT_EQ(CString(L"main *"), WindowTextOf(frame));
  // Closing with Yes saves.
  Close(frame, IDYES);
  EXPECT_FALSE(::IsWindow(frame->m_hWnd));
  EXPECT_NE(std::string::npos, ReadBytes(FormFile()).find("function addedHere()"));
}

// The property bar of the Properties pane.
class FormViewBarTest : public FormViewTest {
 protected:
  static CBarProperty& Bar() { return g_pMainFrame->GetPropertyBar(); }
  static INxdPropertyBarHost* BarHostOf(CChildView* view) { return static_cast<INxdPropertyBarHost*>(view); }
  static std::wstring SelectorText() {
    Qz_PropCombo& sel = Bar().GetSelector();
    CString text;
    if (sel.GetCurSel() >= 0) sel.GetLBText(sel.GetCurSel(), text);
    return std::wstring(text);
  }
  static std::wstring BarValue(LPCWSTR caption) {
    CXTPPropertyGridItem* item = Bar().FindItemByCaption(caption);
    return item ? std::wstring(item->GetValue()) : L"<none>";
  }
  static std::wstring TextOf(Qz_NxdCompItem* entry) {
    Qz_Variant v;
    if (!entry || entry->GetProperty(L"Text", nullptr, v, 0) != 0) return L"<none>";
    return std::wstring(v.ToString().GetString());
  }
  // A plain click on the design surface (design coordinates), through the
  // selection canvas's queue with the pointer there; the click window that
  // would open the in-place edit is closed again.
  static void ClickDesign(CChildView* view, int x, int y) {
    Qz_TrackerCanvas& canvas = view->GetDesignPage_().GetTrackerCanvas();
    POINT at{x + NXD_CANVAS_MARGIN, y + NXD_CANVAS_MARGIN};
    POINT screen = vqtest::ClientToScreenPt(canvas.m_hWnd, at);
    ::SetCursorPos(screen.x, screen.y);
    vqtest::PumpFor(20);
    vqtest::PostMouse(canvas.m_hWnd, WM_LBUTTONDOWN, at, MK_LBUTTON);
    vqtest::PostMouse(canvas.m_hWnd, WM_LBUTTONUP, at, 0);
    vqtest::PumpFor(100);
    ::KillTimer(canvas.m_hWnd, NXD_TIMER_CLICK);
    canvas.m_nClickTicks = 0;
  }
};

TEST_F(FormViewBarTest, BarShowsTheDesignSelectionAndItsEditsGoThroughTheView) {
  CBarProperty& bar = Bar();
  ASSERT_TRUE(::IsWindow(bar.m_hWnd)) << "the Properties pane's bar is made at start-up";
  CChildFrame* frame = OpenMain();
  ASSERT_NE(nullptr, frame);
  CChildView* view = frame->FindFormView();
  Qz_NxdCompList* list = view->GetObjectList();
  Qz_NxdCompItem* button = list->FindByPath(L"Button0");
  ASSERT_NE(nullptr, button);

  // Opening binds the bar to the view: one selector entry per object.
  EXPECT_EQ(BarHostOf(view), bar.GetBoundView());
  EXPECT_TRUE(view->IsPropertyBarAttached());
  EXPECT_EQ(list->Count(), bar.GetSelector().GetCount());
  EXPECT_GE(bar.GetSelector().FindEntry(L"Div0::Div1::Button0 Button"), 0);

  // A click on Button0 on the design page shows it in the bar.
  ClickDesign(view, 8 + 52, 8 + 12);
  ASSERT_EQ(1, view->GetDesignPage_().GetSelectedCount());
  EXPECT_EQ(button, bar.GetCurrentObject());
  EXPECT_EQ(L"Button0 Button", SelectorText());
  EXPECT_EQ(L"OK", BarValue(L"Text"));
  EXPECT_EQ(L"Button0", BarValue(L"Id"));
  EXPECT_EQ(button, view->GetSelectorObject());
  EXPECT_FALSE(view->IsModified()) << "a click without a move changes nothing";
  CXTPPropertyGridItem* text = bar.FindItemByCaption(L"Text");
  ASSERT_NE(nullptr, text);
  bar.GetGrid().GetGridView().EnsureVisible(text);
  vqtest::PumpFor(200);
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd,
                                       (std::filesystem::current_path() / L"formview_propbar.png").wstring()));

  // Text edited in the grid: the component changes through the view, one
  // undo step, the caption marks the form; Undo on the page restores it
  // and the bar shows it again.
  text->SetValue(L"Cancel");
  bar.SendMessage(XTPWM_PROPERTYGRID_NOTIFY, XTP_PGN_ITEMVALUE_CHANGED, (LPARAM)text);
  EXPECT_EQ(L"Cancel", TextOf(button));
  EXPECT_TRUE(view->IsModified());
  EXPECT_EQ(CString(L"main *"), WindowTextOf(frame));
  ASSERT_TRUE(view->GetDesignPage_().CanUndo());
  view->GetDesignPage_().Undo();
  EXPECT_EQ(L"OK", TextOf(button));
  EXPECT_EQ(L"OK", BarValue(L"Text"));
  EXPECT_FALSE(view->IsModified());
  EXPECT_EQ(CString(L"main"), WindowTextOf(frame));

  // The Description row has no store to keep it in this build: it is shown
  // read-only, and text put into it changes nothing.
  CXTPPropertyGridItem* description = bar.FindItemByCaption(L"Description");
  ASSERT_NE(nullptr, description);
  EXPECT_TRUE(description->GetReadOnly());
  description->SetValue(L"typed and lost");
  bar.SendMessage(XTPWM_PROPERTYGRID_NOTIFY, XTP_PGN_ITEMVALUE_CHANGED, (LPARAM)description);
  EXPECT_FALSE(view->IsModified());
  bar.SetReadOnly(0);
  EXPECT_TRUE(bar.FindItemByCaption(L"Description")->GetReadOnly());

  // Choosing an entry in the selector selects it on the design page.
  Qz_NxdCompItem* inner = list->FindByPath(L"Div0::Div1::Button0");
  ASSERT_NE(nullptr, inner);
  Qz_PropCombo& sel = bar.GetSelector();
  sel.SetCurSel(sel.FindEntry(L"Div0::Div1::Button0 Button"));
  bar.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROP_SELECTOR, CBN_SELENDOK), (LPARAM)sel.m_hWnd);
  ASSERT_EQ(1, view->GetDesignPage_().GetSelectedCount());
  EXPECT_EQ(inner->GetWrapper(), view->GetDesignPage_().GetSelected(0));
  EXPECT_EQ(inner, bar.GetCurrentObject());
  EXPECT_EQ(L"Inner", BarValue(L"Text"));

  // Several selected: the rows they share, without Id.
  view->GetDesignPage_().SelectAll();
  ASSERT_GE(view->GetDesignPage_().GetSelectedCount(), 2);
  EXPECT_EQ((size_t)view->GetDesignPage_().GetSelectedCount(), bar.GetSelectedObjects().size());
  EXPECT_EQ(nullptr, bar.FindItemByCaption(L"Id"));
  EXPECT_NE(nullptr, bar.FindItemByCaption(L"Left"));

  // The source page shows nothing in the bar; the design page its
  // selection again.
  view->GetDesignPage_().SetComponentSelected(button, FALSE);
  view->GetDesignPage_().ResetTracker();
  view->GetDesignPage_().SelectObject(button);
  EXPECT_EQ(button, bar.GetCurrentObject());
  view->SetPage(kFormPageSource);
  EXPECT_EQ(nullptr, bar.GetCurrentObject());
  EXPECT_EQ(BarHostOf(view), bar.GetBoundView());
  view->SetPage(kFormPageDesign);
  EXPECT_EQ(button, bar.GetCurrentObject());

  // Renaming through the bar renames the component and its entry.
  CXTPPropertyGridItem* id = bar.FindItemByCaption(L"Id");
  ASSERT_NE(nullptr, id);
  id->SetValue(L"ButtonOk");
  bar.SendMessage(XTPWM_PROPERTYGRID_NOTIFY, XTP_PGN_ITEMVALUE_CHANGED, (LPARAM)id);
  EXPECT_STREQ(L"ButtonOk", button->GetPath());
  EXPECT_EQ(L"ButtonOk Button", SelectorText());
  EXPECT_EQ(-1, sel.FindEntry(L"Button0 Button"));

  // Closed: the bar shows nothing and is bound to nothing.
  Close(frame, IDNO);
  ASSERT_FALSE(::IsWindow(frame->m_hWnd));
  EXPECT_EQ(nullptr, bar.GetBoundView());
  EXPECT_EQ(nullptr, bar.GetCurrentObject());
  EXPECT_EQ(0, sel.GetCount());
  EXPECT_EQ(0, bar.GetGrid().GetCategories()->GetCount());
}

// Two form windows: the active one has the bar; closing it hands the bar
// to the window that becomes active, and closing the last empties it.
TEST_F(FormViewBarTest, ActivatingAnotherWindowRebindsTheBarAndClosingDetachesIt) {
  CBarProperty& bar = Bar();
  CChildFrame* mainFrame = OpenMain();
  ASSERT_NE(nullptr, mainFrame);
  CChildView* mainView = mainFrame->FindFormView();
  CChildFrame* popupFrame = OpenForm(L"popup");
  ASSERT_NE(nullptr, popupFrame);
  CChildView* popupView = popupFrame->FindFormView();
  ASSERT_NE(mainView, popupView);
  EXPECT_EQ(BarHostOf(popupView), bar.GetBoundView());
  EXPECT_GE(bar.GetSelector().FindEntry(L"Close Button"), 0);
  EXPECT_EQ(-1, bar.GetSelector().FindEntry(L"Div0 Div"));
  // The popup's form is shown: nothing is selected on its page.
  ASSERT_NE(nullptr, bar.GetCurrentObject());
  EXPECT_EQ(popupView->GetObjectList()->FindForm(), bar.GetCurrentObject());

  mainFrame->Activate();
  vqtest::PumpFor(100);
  EXPECT_EQ(BarHostOf(mainView), bar.GetBoundView());
  EXPECT_GE(bar.GetSelector().FindEntry(L"Div0 Div"), 0);
  EXPECT_EQ(-1, bar.GetSelector().FindEntry(L"Close Button"));
  // A view that is not bound leaves the bar alone.
  popupView->SelectObject(popupView->GetObjectList()->FindByPath(L"Close"), 1);
  EXPECT_EQ(mainView->GetObjectList()->FindForm(), bar.GetCurrentObject());

  Close(mainFrame, IDNO);
  ASSERT_FALSE(::IsWindow(mainFrame->m_hWnd));
  vqtest::PumpFor(100);
  EXPECT_EQ(BarHostOf(popupView), bar.GetBoundView());
  EXPECT_GE(bar.GetSelector().FindEntry(L"Close Button"), 0);
  Close(popupFrame, IDNO);
  ASSERT_FALSE(::IsWindow(popupFrame->m_hWnd));
  EXPECT_EQ(nullptr, bar.GetBoundView());
  EXPECT_EQ(0, bar.GetSelector().GetCount());
}

}  // namespace
