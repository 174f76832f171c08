// The Design and project commands sent to the real main frame as menu
// commands: they reach a stand-in form window's design page through the
// frame's command route, and their update handlers follow the rules.
#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include <qz/QzXml.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdProject.h"
#include "NxdProjectCommandsRes.h"
#include "NxdProjectItems.h"
#include "model_test_util.h"
#include "design_fakes.h"
#include "frame_command_probe.h"

using namespace designfakes;

namespace {

struct CommandState {
  BOOL enabled = FALSE;
  int checked = 0;
};

CommandState FrameCommandState(UINT id) {
  struct Probe : CCmdUI {
    CommandState state;
    void Enable(BOOL on) override {
      state.enabled = on;
      m_bEnableChanged = TRUE;
    }
    void SetCheck(int check) override { state.checked = check; }
    void SetText(LPCWSTR) override {}
  } probe;
  probe.m_nID = id;
  probe.DoUpdate(g_pMainFrame, TRUE);
  return probe.state;
}

// A form window of the frame: a real MDI child whose view is a stand-in.
struct FormWindow {
  CMDIChildWnd* child = new CMDIChildWnd;
  FormView view{nullptr};
  docfakes::FakeDocFrame frame;
  explicit FormWindow(docfakes::FakeShell* shell) : frame(shell, &view) {
    child->Create(nullptr, L"Form1", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                  g_pMainFrame);
    view.hwnd = child->m_hWnd;
    NxdFrameEditing& editing = g_pMainFrame->GetEditing();
    editing.Windows().AddChildFrame(&frame);
    g_pMainFrame->MDIActivate(child);
    editing.Targets().SetActiveFormFrame(&frame, &view);
  }
  ~FormWindow() {
    g_pMainFrame->GetEditing().Windows().RemoveChildFrame(&frame);
    child->DestroyWindow();
  }
};

class FrameCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!g_pMainFrame) {
      ASSERT_TRUE(theApp.InitInstance());
    }
    ASSERT_NE(g_pMainFrame, nullptr);
  }
  static BOOL Enabled(UINT id) { return FrameCommandEnabled(g_pMainFrame, id); }
  docfakes::FakeShell shell;
};

TEST_F(FrameCommandsTest, DesignCommandsReachTheActiveFormWindow) {
  FormWindow form(&shell);
  g_pMainFrame->SetDesignActive(TRUE);
  int a = 0, b = 0;
  form.view.surface.selection = {&a, &b};
  EXPECT_TRUE(Enabled(32036));
  g_pMainFrame->SendMessage(WM_COMMAND, 32036);
  g_pMainFrame->SendMessage(WM_COMMAND, 32044);
  g_pMainFrame->SendMessage(WM_COMMAND, 32049);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_TAB_ORDER);
  EXPECT_EQ((std::vector<std::string>{"align:0", "space:1", "align:10", "taborder"}), form.view.surface.calls);

  g_pMainFrame->SetDebugRunState(100);
  EXPECT_FALSE(Enabled(32036));
  EXPECT_FALSE(Enabled(ID_TAB_ORDER));
  g_pMainFrame->SetDebugRunState(0);
  form.view.surface.selection = {&a};
  EXPECT_FALSE(Enabled(32036));
  EXPECT_TRUE(Enabled(32047));
  EXPECT_TRUE(Enabled(ID_TAB_ORDER_EDITOR)) << "no rule of its own";

  // Lock Controls: checked with the form view's flag.
  CommandState lock = FrameCommandState(ID_LOCK_CONTROLS);
  EXPECT_TRUE(lock.enabled);
  EXPECT_EQ(0, lock.checked);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_LOCK_CONTROLS);
  EXPECT_TRUE(form.view.locked);
  EXPECT_EQ(1, FrameCommandState(ID_LOCK_CONTROLS).checked);

  // The event functions of the active form window.
  CStringArray list;
  Qz_NxdCompItem* entry = nullptr;
  EXPECT_EQ(1, g_pMainFrame->GetFormEventFunctions(list, entry));
  EXPECT_TRUE(Enabled(ID_ADD_TO_TEMPLATES)) << "a usable form view";
  g_pMainFrame->SetDesignActive(FALSE);
  EXPECT_FALSE(Enabled(32047));
}

TEST_F(FrameCommandsTest, WithoutAFormWindowOrProject) {
  CStringArray list;
  Qz_NxdCompItem* entry = nullptr;
  EXPECT_EQ(0, g_pMainFrame->GetFormEventFunctions(list, entry));
  EXPECT_FALSE(FrameCommandState(ID_LOCK_CONTROLS).enabled);
  EXPECT_FALSE(Enabled(ID_ADD_TO_TEMPLATES));
  ASSERT_EQ(nullptr, g_pMainFrame->GetProjectBar().GetCurrentProject());
  for (UINT id : {UINT(ID_RELOAD), UINT(ID_MAKE_SHORTCUT), UINT(ID_EDIT_COMPONENT_TEMPLATE),
                  UINT(ID_INSERT_WEB_REFERENCE), UINT(ID_PROJECT_UPLOAD), UINT(ID_UPDATE_PACKAGE)})
    EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(ID_CUSTOM_FORM_TEMPLATES));
  EXPECT_TRUE(Enabled(ID_UPDATE_PACKAGE_MAKE)) << "Make Update Html needs no project";
  // Reload with no project open does nothing and goes on.
  g_pMainFrame->SendMessage(WM_COMMAND, ID_RELOAD);
  EXPECT_EQ(1, g_pMainFrame->ReloadProject());
  EXPECT_EQ(nullptr, g_pMainFrame->GetProjectBar().GetCurrentProject());
}

TEST_F(FrameCommandsTest, AlignToolbarButtonsInOrder) {
  CTkToolBar* bar = g_pMainFrame->GetToolBar(IDR_TOOLBAR_ALIGN);
  ASSERT_NE(nullptr, bar);
  std::vector<UINT> ids, groups;
  for (int i = 0; i < bar->GetControls()->GetCount(); ++i) {
    CTkControl* control = bar->GetControls()->GetAt(i);
    ids.push_back(control->GetID());
    if (control->GetBeginGroup()) groups.push_back(control->GetID());
  }
  EXPECT_EQ((std::vector<UINT>{32036, 32039, 32037, 32035, 32040, 32038, 32041, 32042, 32043, 32044, 32156}), ids);
  EXPECT_EQ((std::vector<UINT>{32035, 32041, 32043, 32156}), groups);
}

// Reload on a copy of the fixture project opened in the frame's explorer:
// the project is closed, its Start XML read again and the project opened
// again by name; a Start XML that cannot be read leaves it open as it was.
TEST_F(FrameCommandsTest, ReloadReopensTheProjectFromItsStartXml) {
  shelltest::TempFolder folder(L"nxd_frame_reload");
  std::filesystem::path startXml = folder.path() / L"project" / L"start.xml";
  modeltest::CopyFixture(folder.path() / L"project");
  auto* record = new ProjectRecord;
  record->m_strName = L"ReloadFixture";
  record->m_strStartXml = startXml.wstring().c_str();
  record->m_strDevice = L"PC";
  QzProjectList* list = g_pMainFrame->GetBarHost().GetProjectList();
  int index = list->Add(record);
  ASSERT_GE(index, 0);
  if (!g_pMainFrame->GetProjectBar().m_hWnd) g_pMainFrame->SendMessage(WM_COMMAND, ID_PANE_PROJECT);
  CBarProject& bar = g_pMainFrame->GetProjectBar();
  auto isOpen = [&] { return bar.GetCurrentProject() == record && bar.GetLoadingProject() == -1; };
  ASSERT_EQ(1, bar.OpenProject(index));
  ASSERT_TRUE(vqtest::PumpUntil(isOpen, 30000));
  EXPECT_TRUE(Enabled(ID_RELOAD));

  // The open project holds its Start XML against writers: the test lets go
  // of it while it changes the file.
  auto rewrite = [&](const std::function<std::string(std::string)>& change) {
    record->UnlockStartXml();
    std::ifstream in(startXml, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    in.close();
    std::ofstream(startXml, std::ios::binary) << change(text);
    record->LockStartXml();
  };
  rewrite([](std::string text) { return text.insert(text.find("<ConnectGroup ") + 14, "Reloaded=\"1\" "); });
  g_pMainFrame->SendMessage(WM_COMMAND, ID_RELOAD);
  ASSERT_TRUE(vqtest::PumpUntil(isOpen, 30000));
  ASSERT_NE(nullptr, record->GetStartXml());
  Qz_DOMElement* connect = record->GetStartXml()->FindTagRecurs(L"ConnectGroup");
  ASSERT_NE(nullptr, connect);
  EXPECT_EQ(CString(L"1"), CString(connect->GetAttrStr(L"Reloaded").GetString()));
  EXPECT_EQ(NxdFileTimeText(record->m_strStartXml), record->m_strStartXmlTime);
  CString caption;
  g_pMainFrame->GetWindowText(caption);
  EXPECT_EQ(0, caption.Find(L"ReloadFixture - "));

  // A Start XML cut short is reported and the project stays open as it was.
  rewrite([](std::string) { return std::string("<ConnectGroup><AppGroups></ConnectGroup>"); });
  {
    // The file that does not read whole is named in a box, with its place.
    vqtest::MessageBoxAnswerer boxes(IDOK);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_RELOAD);
    vqtest::PumpFor(200);
    ASSERT_EQ(1, boxes.Count());
    EXPECT_NE(std::wstring::npos, boxes.LastText().find(startXml.wstring())) << boxes.LastText();
    EXPECT_NE(std::wstring::npos, boxes.LastText().find(L"line 1, column 26")) << boxes.LastText();
  }
  EXPECT_TRUE(isOpen());
  EXPECT_NE(nullptr, record->m_pGlobal);
  ASSERT_NE(nullptr, record->GetStartXml());
  EXPECT_NE(nullptr, record->GetStartXml()->FindTagRecurs(L"ConnectGroup"));
  g_pMainFrame->GetWindowText(caption);
  EXPECT_EQ(0, caption.Find(L"ReloadFixture - "));
  EXPECT_TRUE(Enabled(ID_RELOAD));
  ASSERT_EQ(1, bar.CloseProject());
  EXPECT_FALSE(Enabled(ID_RELOAD));

  // Opened again after the file changed since its time was recorded: the
  // explorer asks, Yes reads the Start XML again through the frame, and the
  // opening goes on.
  {
    std::ifstream in(modeltest::FixtureFolder() / L"start.xml", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(startXml, std::ios::binary) << text;
  }
  ASSERT_TRUE(LoadProjectStartXml(record));
  record->m_strStartXmlTime = L"Thu Jan  1 00:00:00 1970";
  vqtest::MessageBoxAnswerer boxes(IDYES);
  ASSERT_EQ(1, bar.OpenProject(index));
  ASSERT_TRUE(vqtest::PumpUntil(isOpen, 30000));
  ASSERT_EQ(1, boxes.Count());
  EXPECT_EQ(L"Prjoect [ReloadFixture] has been modified!\nLoad it again?", boxes.LastText());
  EXPECT_NE(nullptr, record->GetStartXml());
  EXPECT_NE(nullptr, record->m_pGlobal);
  EXPECT_EQ(NxdFileTimeText(record->m_strStartXml), record->m_strStartXmlTime);
  EXPECT_EQ(1, bar.CloseProject());
}

// Add To Template List in the frame: the form window's save question, the
// "Add to Template" dialog with the form's name, the template written into
// the program folder's template list and the success box.
TEST_F(FrameCommandsTest, AddToTemplateListThroughTheDialog) {
  std::filesystem::path folder(theApp.m_programFolder);
  std::filesystem::path list = folder / L"Nxd_TemplateList.xml", templates = folder / L"template";
  std::filesystem::path file = templates / L"FrameTemplate.xml";
  bool hadList = std::filesystem::exists(list), hadFolder = std::filesystem::exists(templates);
  std::string savedList;
  if (hadList) {
    std::ifstream in(list, std::ios::binary);
    savedList.assign(std::istreambuf_iterator<char>(in), {});
  }
  {
    FormWindow form(&shell);
    ProjectFormItem record;
    record.m_strName = L"Order";
    record.m_strTitle = L"Orders of the day";
    form.view.record = &record;
    std::wstring name, desc;
    vqtest::DialogDriver driver({L"", L"Add to Template"}, [&](HWND w) {
      name = vqtest::WindowText(::GetDlgItem(w, IDC_ADD_TEMPLATE_NAME));
      desc = vqtest::WindowText(::GetDlgItem(w, IDC_ADD_TEMPLATE_DESC));
      ::SetDlgItemTextW(w, IDC_ADD_TEMPLATE_NAME, L"FrameTemplate");
      ::PostMessageW(w, WM_COMMAND, IDOK, 0);
    });
    vqtest::MessageBoxAnswerer boxes(IDOK);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_ADD_TO_TEMPLATES);
    EXPECT_TRUE(driver.Driven());
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(L"Order", name);
    EXPECT_EQ(L"Orders of the day", desc);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(boxes.WaitForCount(1, 2000));
    EXPECT_EQ(L"\"FrameTemplate\" has been added to Template list successfully.", boxes.LastText());
  }
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (!hadFolder) std::filesystem::remove(templates, ec);
  if (hadList) std::ofstream(list, std::ios::binary) << savedList;
  else std::filesystem::remove(list, ec);
}

}  // namespace
