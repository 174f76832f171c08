// The Component Toolbox and the "Components" toolbar in the running main
// frame: groups and ids from a project's components and templates, the
// enable and check rule, the design state and the panel's notifications
// from real clicks.
#include <gtest/gtest.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include <VqTestSupport.h>
#include <cstring>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdProject.h"
#include "NxdStartXml.h"
#include "doc_fakes.h"
#include "resource.h"

using namespace docfakes;

namespace {

// Three components in registry order. With 55000 taken by the pointer they get 55001 (Button),
// 55002 (Edit) and 55003 (Chart), and template items go on from 55004. Chart names no image, which
// the first test uses to check the image given in that case.
const char kStartXml[] =
    "<ConnectGroup><container version=\"1000\">"
    "<component id=\"Button\" name=\"qzButton\" image=\"2\" title=\"Button\"/>"
    "<component id=\"Edit\" name=\"qzEdit\" image=\"3\" title=\"Edit\"/>"
    "</container><ActiveX Version=\"1000\">"
    "<Component Id=\"Chart\" Progid=\"Acme.Chart.1\" Title=\"Chart\"/>"
    "</ActiveX></ConnectGroup>";

struct CommandState {
  BOOL enabled = FALSE;
  int checked = 0;
};

// Asks the frame for a command's state the way a menu or toolbar would, but with a probe that has
// no control behind it and only records what the update handler sets.
CommandState StateOf(UINT id) {
  struct Probe : CCmdUI {
    CommandState state;
    void Enable(BOOL on) override {
      state.enabled = on;
      // DoUpdate looks at this flag after the handler has run. Left FALSE, it would call Enable
      // again according to whether a command handler exists, and that would overwrite the recorded
      // state.
      m_bEnableChanged = TRUE;
    }
    void SetCheck(int check) override { state.checked = check; }
    // Overridden to do nothing, since the probe has no menu or window whose text could be set.
    void SetText(LPCWSTR) override {}
  } probe;
  probe.m_nID = id;
  probe.DoUpdate(g_pMainFrame, TRUE);
  return probe.state;
}

// A document window of the frame whose bookkeeping side is a stand-in form.
struct FormWindow {
  // Not deleted here: an MFC frame window deletes itself once its window is destroyed, so
  // DestroyWindow in the destructor is enough.
  CMDIChildWnd* child = nullptr;
  // Declared before frame because members are built in this order and frame is given this view's
  // address.
  FakeView view{kDocForm, nullptr, L"C:\\p\\Form1.xml"};
  FakeDocFrame frame;
  explicit FormWindow(FakeShell* shell) : frame(shell, &view) {
    child = new CMDIChildWnd;
    child->Create(nullptr, L"Form1", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                  g_pMainFrame);
    view.hwnd = child->m_hWnd;
    // The frame is registered before the window is activated, so the bookkeeping already knows the
    // form when the activation arrives.
    g_pMainFrame->GetEditing().Windows().AddChildFrame(&frame);
    g_pMainFrame->MDIActivate(child);
  }
  ~FormWindow() {
    // Taken out of the bookkeeping first, because frame and view end with this object and must not
    // stay listed.
    g_pMainFrame->GetEditing().Windows().RemoveChildFrame(&frame);
    child->DestroyWindow();
  }
};

class ToolboxFrameTest : public ::testing::Test {
 protected:
  // The main frame is shared by the tests of the whole program. It is started only when no earlier
  // suite has done so, and therefore keeps its state from one test to the next.
  static void SetUpTestSuite() {
    if (!g_pMainFrame) {
      ASSERT_TRUE(theApp.InitInstance());
    }
    ASSERT_NE(g_pMainFrame, nullptr);
  }
  void SetUp() override {
    ASSERT_TRUE(doc.LoadXML(kStartXml, (int)strlen(kStartXml)));
    Qz_NxdCompTemplateList& templates = g_pMainFrame->GetComponentTemplates();
    // The list belongs to the shared frame, so the templates of an earlier test are removed before
    // these are added.
    templates.RemoveAll();
    wchar_t system[MAX_PATH] = {};
    ::GetSystemDirectoryW(system, MAX_PATH);
    CString shell32 = CString(system) + L"\\shell32.dll";
    NxdPropertyList none;
    templates.AddTemplate(L"Forms", L"Blue Button", L"Button", L"", L"-1", none, nullptr);
    templates.AddTemplate(L"Forms", L"Wide Edit", L"Edit", shell32, L"4", none, nullptr);
    // a file without icons: reported and left out
    templates.AddTemplate(L"Forms", L"Broken", L"Edit", CString(system) + L"\\no_such_icons.dll", L"0", none, nullptr);
    g_pMainFrame->GetPaneManager()->ShowPane(ID_PANE_TOOLBOX);
    // Emptied before the reload, so that the messages a test finds come from this reload.
    g_pMainFrame->GetOutputBar()->ClearPane(g_pMainFrame->GetOutputBar()->GetPane(kPaneMessage));
    // Comes after the templates are added, since the toolbox groups are built from them as well as
    // from the document.
    g_pMainFrame->ReloadProjectComponents(&doc, L"C:\\p\\start.xml");
    g_pMainFrame->SetDesignActive(FALSE);
    vqtest::PumpFor(100);
  }
  void TearDown() override {
    // Later tests use the same frame, so Design and the debug state are put back even when a test
    // stops early.
    g_pMainFrame->SetDesignActive(FALSE);
    g_pMainFrame->SetDebugRunState(0);
  }
  static CXTPTaskPanel* Panel() { return g_pMainFrame->GetComponentToolbox(); }
  static void Click(const CRect& r) {
    g_pMainFrame->SetForegroundWindow();
    vqtest::PumpFor(50);
    // Item and group rectangles are in the panel's client coordinates, while the click needs a
    // screen position.
    vqtest::SendClick(vqtest::ClientToScreenPt(Panel()->m_hWnd, r.CenterPoint()));
    vqtest::PumpFor(150);
  }
  Qz_XmlDOM doc;
  FakeShell shell;
};

TEST_F(ToolboxFrameTest, GroupsAndIdsFollowTheRegistryAndTheTemplates) {
  // Both groups begin with "Select" under the same id 55000, so an id alone does not tell which
  // group an item is in. The template "Broken" has no row because its icon file does not exist.
  struct Group {
    UINT id;
    const wchar_t* caption;
    std::vector<UINT> items;
    std::vector<const wchar_t*> captions;
  } expected[] = {
      {2000, L"Basic", {55000, 55001, 55002, 55003}, {L"Select", L"Button", L"Edit", L"Chart"}},
      {2001, L"Forms", {55000, 55004, 55005}, {L"Select", L"Blue Button", L"Wide Edit"}},
  };
  CXTPTaskPanel* panel = Panel();
  ASSERT_TRUE(panel->m_hWnd && panel->IsWindowVisible());
  ASSERT_EQ(panel->GetGroupCount(), 2);
  for (int g = 0; g < 2; ++g) {
    CTkTaskPanelGroup* group = panel->GetGroup(g);
    EXPECT_EQ(group->GetID(), expected[g].id);
    EXPECT_STREQ(group->GetCaption(), expected[g].caption);
    ASSERT_EQ(group->GetItemCount(), (int)expected[g].items.size());
    for (int i = 0; i < group->GetItemCount(); ++i) {
      EXPECT_EQ(group->GetItem(i)->GetID(), expected[g].items[i]);
      EXPECT_STREQ(group->GetItem(i)->GetCaption(), expected[g].captions[i]);
      EXPECT_STREQ(group->GetItem(i)->GetTooltip(), expected[g].captions[i]);
    }
  }
  // images: the registry's numbers; 23 for the template without one; the
  // extracted icon after the standard images
  CTkTaskPanelGroup* basic = panel->GetGroup(0);
  EXPECT_EQ(basic->GetItem(1)->GetImage(), 2);
  // Chart, which names no image in the start XML, gets 14.
  EXPECT_EQ(basic->GetItem(3)->GetImage(), 14);
  EXPECT_EQ(panel->GetGroup(1)->GetItem(1)->GetImage(), 23);
  int extracted = panel->GetGroup(1)->GetItem(2)->GetImage();
  EXPECT_GE(extracted, g_pMainFrame->GetComponentRegistry().GetStandardImageCount());
  EXPECT_TRUE(panel->GetImageManager()->HasIcon(extracted));
  EXPECT_EQ(panel->GetFocusedItem(), basic->GetItem(0)) << "the pointer of the first group";

  CString messages;
  g_pMainFrame->GetOutputBar()->GetPane(kPaneMessage)->GetText(messages);
  // The message names the component the template is made from, "Edit", and not the template's own
  // title "Broken".
  EXPECT_GE(messages.Find(L"Cannot extract the specified icon for the component Template \"Edit\": "), 0);
  EXPECT_GE(messages.Find(L"no_such_icons.dll(0)"), 0);

  CTkToolBar* bar = g_pMainFrame->GetToolBar(IDR_TOOLBAR_COMPONENTS);
  ASSERT_NE(bar, nullptr);
  // The pointer and the three components, 1 + 3 = 4; template items appear in the panel but not on
  // this toolbar.
  ASSERT_EQ(bar->GetControls()->GetCount(), 4);
  EXPECT_STREQ(bar->GetControls()->GetAt(3)->GetCaption(), L"Chart");

  bar->SetVisible(TRUE);
  g_pMainFrame->RecalcLayout();
  vqtest::PumpFor(200);
  vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, L"tests\\nxd_component_toolbox.png");
  bar->SetVisible(FALSE);

  // a project without components: the pointer alone
  g_pMainFrame->ReloadProjectComponents(nullptr, L"");
  EXPECT_EQ(bar->GetControls()->GetCount(), 1);
  EXPECT_EQ(panel->GetGroup(0)->GetItemCount(), 1);
  // Goes further than the reload without a document, which kept a first group with the pointer:
  // here the registry is empty and no group is left.
  g_pMainFrame->ClearProjectComponents();
  EXPECT_EQ(g_pMainFrame->GetComponentRegistry().GetCount(), 0);
  EXPECT_EQ(panel->GetGroupCount(), 0);
}

TEST_F(ToolboxFrameTest, EnableAndCheckRuleAndLeavingDesignResetsThePointer) {
  EXPECT_FALSE(StateOf(55001).enabled) << "outside Design";
  g_pMainFrame->GetEditing().SetDesignActive(TRUE);  // as the form views tell it
  EXPECT_TRUE(g_pMainFrame->IsDesignActive());
  g_pMainFrame->SendMessage(WM_COMMAND, 55002);
  EXPECT_EQ(g_pMainFrame->GetToolboxCommand(), 55002u);
  // 55002 is the chosen command, so it stays checked even while a debug state disables it. 55999
  // belongs to no item and is still enabled, so the rule does not ask whether an item exists. Both
  // nonzero debug states, 1 and 500, disable.
  struct Row {
    UINT id;
    int debug;
    BOOL enabled;
    int checked;
  } rows[] = {{55002, 0, TRUE, 1}, {55000, 0, TRUE, 0}, {55999, 0, TRUE, 0}, {55002, 1, FALSE, 1}, {55001, 500, FALSE, 0}};
  for (const Row& r : rows) {
    g_pMainFrame->SetDebugRunState(r.debug);
    CommandState s = StateOf(r.id);
    EXPECT_EQ(s.enabled, r.enabled) << r.id << " debug " << r.debug;
    EXPECT_EQ(s.checked, r.checked) << r.id << " debug " << r.debug;
  }
  g_pMainFrame->SetDebugRunState(0);
  g_pMainFrame->SetDesignActive(TRUE);
  EXPECT_EQ(g_pMainFrame->GetToolboxCommand(), 55002u) << "entering Design keeps the command";
  // Makes the second group the active one, so that the check below can tell its first item from
  // the first group's.
  Panel()->GetGroup(1)->GetItem(1)->Select();
  g_pMainFrame->GetEditing().SetDesignActive(FALSE);
  EXPECT_EQ(g_pMainFrame->GetToolboxCommand(), 55000u);
  EXPECT_EQ(Panel()->GetFocusedItem(), Panel()->GetGroup(1)->GetItem(0)) << "the active group's first item";
  // an edit-target setter names a target: the pointer again
  g_pMainFrame->SetDesignActive(TRUE);
  g_pMainFrame->SendMessage(WM_COMMAND, 55003);
  g_pMainFrame->GetEditing().ResetToolboxPointer();
  EXPECT_EQ(g_pMainFrame->GetToolboxCommand(), 55000u);
}

TEST_F(ToolboxFrameTest, ClicksPickItemsOnlyForAFormAndExpandGroups) {
  CXTPTaskPanel* panel = Panel();
  CTkTaskPanelGroup* basic = panel->GetGroup(0);
  CTkTaskPanelGroup* forms = panel->GetGroup(1);
  g_pMainFrame->SetDesignActive(TRUE);
  Click(panel->GetItemRect(basic->GetItem(2)));
  EXPECT_EQ(g_pMainFrame->GetToolboxCommand(), 55000u) << "no form window is active";
  {
    // The inner block ends the form window before TearDown touches the frame's design state.
    FormWindow form(&shell);
    vqtest::PumpFor(100);
    Click(panel->GetItemRect(basic->GetItem(3)));
    EXPECT_EQ(g_pMainFrame->GetToolboxCommand(), 55003u);
    EXPECT_EQ(::GetFocus(), form.child->m_hWnd) << "the form gets the keyboard";

    // another group: its first item is selected, the command stays
    Click(panel->GetGroupRect(forms));
    EXPECT_EQ(panel->GetActiveGroup(), forms);
    EXPECT_EQ(panel->GetFocusedItem(), forms->GetItem(0));
    // back to "Basic": the item of the toolbox command
    Click(panel->GetGroupRect(basic));
    EXPECT_EQ(panel->GetActiveGroup(), basic);
    EXPECT_EQ(panel->GetFocusedItem(), basic->GetItem(3));
    // a template item of the other group
    Click(panel->GetGroupRect(forms));
    // Each rectangle is asked for right before its click, because expanding a group moves the
    // items. Item 2 of "Forms" is "Wide Edit", 55005.
    Click(panel->GetItemRect(forms->GetItem(2)));
    EXPECT_EQ(g_pMainFrame->GetToolboxCommand(), 55005u);
  }
}

TEST_F(ToolboxFrameTest, ProjectRecordBringsItsStartXmlAndItsTemplates) {
  const wchar_t kName[] = L"ToolboxFrameTestProject";
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  CString startXml = CString(temp) + L"toolbox_frame_test_start.xml";
  ASSERT_TRUE(Qz_File::WriteFile(startXml, CString(kStartXml), -1, 65001) > 0);
  Qz_NxdCompTemplateList saved;
  NxdPropertyList none;
  // Saved under the project's name before the reload. The group count of 2 below shows that "Mine"
  // replaced the "Forms" templates of SetUp instead of joining them.
  saved.AddTemplate(L"Mine", L"Tall Edit", L"Edit", L"", L"3", none, nullptr);
  ASSERT_EQ(saved.SaveProjectTemplates(kName, 65001), 1);

  ProjectRecord record;
  record.m_strName = kName;
  record.m_strStartXml = startXml;
  ASSERT_TRUE(LoadProjectStartXml(&record));
  g_pMainFrame->ReloadProjectComponents(&record);
  CXTPTaskPanel* panel = Panel();
  ASSERT_EQ(panel->GetGroupCount(), 2);
  EXPECT_STREQ(panel->GetGroup(1)->GetCaption(), L"Mine");
  ASSERT_EQ(panel->GetGroup(1)->GetItemCount(), 2);
  EXPECT_EQ(panel->GetGroup(1)->GetItem(1)->GetID(), 55004u);
  EXPECT_EQ(g_pMainFrame->GetComponentRegistry().GetCount(), 3);
  ::DeleteFileW(Qz_NxdCompTemplateList::GetTemplatePath(kName));
  ::DeleteFileW(startXml);
}

}  // namespace
