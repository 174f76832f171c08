// The fixture project's test ActiveX control (the Clock entry) in one form
// window of the designer's real main frame (in the test's own process):
// placed with the Component Toolbox's tool, its own properties in the
// property bar, its persist data edited through its property page from the
// bar's PersistData button and given back by Undo, a verb that changes it
// undone the same way, the form saved (only the placed control is new in
// the file), closed and opened again with the control as edited. A
// screenshot shows the control on the form with its properties.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <qz/QzProject.h>

#include <filesystem>
#include <string>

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
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "resource.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;

const UINT kSaveCommand = 32069;
const int kPageCaptionEdit = 101;  // the test control's property page: its Caption box

using fwtest::FindChild;
using shelltest::ReadBytes;

class ActiveXScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = fwtest::NewFixtureCopy(L"nxd_axscenario");
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"AxFixture", &record);
  }
  static void TearDownTestSuite() { fwtest::CloseFixtureCopy(folder); }
  void TearDown() override { fwtest::CloseWindowsUnsaved(); }

  static CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  static HTREEITEM MainNode() { return fwtest::MainFormNode(Tree()); }
  static ProjectFormItem* MainRecord() {
    HTREEITEM node = MainNode();
    return node ? static_cast<ProjectFormItem*>(Tree()->GetItemObject(node)) : nullptr;
  }
  static fs::path FormFile() { return folder->path() / L"project" / L"forms" / L"main.xml"; }

  CChildView* OpenMain() {
    CChildView* opened = fwtest::OpenFormItem(Tree(), MainNode());
    if (opened) view = opened;
    return opened;
  }
  HWND Canvas() { return view->GetDesignPage_().GetTrackerCanvas().m_hWnd; }
  static POINT C(int x, int y) { return {x + NXD_CANVAS_MARGIN, y + NXD_CANVAS_MARGIN}; }
  void Click(POINT at) {
    Qz_TrackerCanvas& canvas = view->GetDesignPage_().GetTrackerCanvas();
    POINT s = vqtest::ClientToScreenPt(Canvas(), C(at.x, at.y));
    ::SetCursorPos(s.x, s.y);
    vqtest::PostMouse(Canvas(), WM_LBUTTONDOWN, C(at.x, at.y), MK_LBUTTON);
    vqtest::PostMouse(Canvas(), WM_LBUTTONUP, C(at.x, at.y), 0);
    vqtest::PumpFor(150);
    ::KillTimer(canvas.m_hWnd, NXD_TIMER_CLICK);
    canvas.m_nClickTicks = 0;
  }
  void ChooseTool(LPCWSTR regId) {
    Qz_RegCompList& registry = g_pMainFrame->GetComponentRegistry();
    Qz_RegComp* entry = registry.FindById(regId);
    ASSERT_NE(nullptr, entry) << regId;
    g_pMainFrame->SendMessage(WM_COMMAND, NXD_COMPONENT_CMD_FIRST + registry.Find(entry));
  }
  void Command(UINT id) {
    ::SetFocus(Canvas());
    vqtest::PumpFor(20);
    g_pMainFrame->SendMessage(WM_COMMAND, id);
    vqtest::PumpFor(100);
  }
  // The placed control's component (the host component of the control's module).
  Qz_Component* Clock() {
    Qz_NxdCompItem* e = view->GetObjectList()->FindByPath(L"Clock0");
    return e && e->GetWrapper() ? e->GetWrapper()->GetComponent() : nullptr;
  }
  std::wstring Caption() {
    Qz_Variant v;
    Qz_Component* c = Clock();
    if (!c || c->GetProperty(L"Caption", nullptr, v) != 0) return L"<none>";
    return v.ToString().GetString();
  }
  // The bar's PersistData button, with the property page typed into and
  // ended by button; whether the page was there to type into.
  bool EditThroughThePage(const wchar_t* caption, UINT button) {
    CBarProperty& bar = g_pMainFrame->GetPropertyBar();
    CXTPPropertyGridItem* item = bar.FindItemByCaption(L"PersistData");
    EXPECT_NE(nullptr, item);
    if (!item) return false;
    bool typed = false;
    vqtest::WindowQuery q;
    q.className = L"#32770";
    vqtest::DialogDriver driver(q, [&](HWND frame) {
      HWND edit = nullptr;
      ::EnumChildWindows(
          frame,
          [](HWND w, LPARAM p) -> BOOL {
            if (::GetDlgCtrlID(w) != kPageCaptionEdit || vqtest::ClassOf(w) != L"Edit") return TRUE;
            *(HWND*)p = w;
            return FALSE;
          },
          (LPARAM)&edit);
      if (edit) {
        ::SetFocus(edit);
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        ::SendMessageW(edit, EM_REPLACESEL, TRUE, (LPARAM)caption);
        typed = true;
      }
      ::PostMessageW(frame, WM_COMMAND, edit ? button : IDCANCEL, 0);
    });
    bar.SendMessage(XTPWM_PROPERTYGRID_NOTIFY, TKPGN_INPLACEBUTTON, (LPARAM)item);
    vqtest::PumpFor(100);
    EXPECT_TRUE(driver.Driven());
    EXPECT_FALSE(driver.TimedOut());
    return typed;
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
  CChildView* view = nullptr;
};
shelltest::TempFolder* ActiveXScenario::folder = nullptr;
ProjectRecord* ActiveXScenario::record = nullptr;

// The saved text without the one line of the placed control.
std::string WithoutLineOf(const std::string& text, const std::string& start) {
  size_t at = text.find(start);
  if (at == std::string::npos) return text;
  size_t from = text.rfind('\n', at);
  size_t to = text.find('\n', at);
  if (from == std::string::npos || to == std::string::npos) return text;
  return text.substr(0, from + 1) + text.substr(to + 1);
}

TEST_F(ActiveXScenario, PlaceEditThroughThePageUndoSaveAndReopen) {
  const std::string original = ReadBytes(FormFile());
  ASSERT_NE(nullptr, OpenMain());
  ChooseTool(L"Clock");
  Click({400, 280});
  Qz_Component* clock = Clock();
  ASSERT_NE(nullptr, clock);
  EXPECT_EQ((int)QZ_OBJ_AXCOMPONENT, clock->GetObjType());
  EXPECT_EQ(L"Clock", Caption());

  // Selected: the bar shows the control's own properties and the button of its persist data.
  CBarProperty& bar = g_pMainFrame->GetPropertyBar();
  ASSERT_EQ(view->GetObjectList()->FindByPath(L"Clock0"), bar.GetCurrentObject());
  for (LPCWSTR row : {L"Caption", L"ShowSeconds", L"FaceColor", L"Hours", L"PersistData", L"Progid"})
    EXPECT_NE(nullptr, bar.FindItemByCaption(row)) << CStringA(row).GetString();
  EXPECT_EQ(nullptr, bar.FindItemByCaption(L"UsePersistdata"));
  CXTPPropertyGridItem* caption = bar.FindItemByCaption(L"Caption");
  ASSERT_NE(nullptr, caption);
  EXPECT_EQ(CString(L"Clock"), caption->GetValue());

  Qz_WString placed;
  ASSERT_EQ(0, clock->GetPersistData(placed));
  view->GetDesignPage_().CommitUndoStep();

  // Cancel on the page: nothing changes.
  EXPECT_TRUE(EditThroughThePage(L"Porch", IDCANCEL));
  EXPECT_EQ(L"Clock", Caption());

  // OK: the control and the bar show the typed caption; one undo step gives it back.
  EXPECT_TRUE(EditThroughThePage(L"Hall", IDOK));
  EXPECT_EQ(L"Hall", Caption());
  caption = bar.FindItemByCaption(L"Caption");
  ASSERT_NE(nullptr, caption);
  EXPECT_EQ(CString(L"Hall"), caption->GetValue());
  EXPECT_TRUE(view->IsModified());
  Command(ID_EDIT_UNDO);
  clock = Clock();
  ASSERT_NE(nullptr, clock);
  EXPECT_EQ(L"Clock", Caption());
  Qz_WString undone;
  clock->GetPersistData(undone);
  EXPECT_EQ(std::wstring(placed), std::wstring(undone));

  // The Reset verb from the view's verb command changes the persist data: one undo step too.
  ASSERT_TRUE(EditThroughThePage(L"Hall", IDOK));
  ASSERT_EQ(L"Hall", Caption());
  Qz_NamedStrList verbs;
  ASSERT_EQ(3, clock->GetCommandList(verbs));
  ASSERT_EQ(std::wstring(L"&Reset"), std::wstring(verbs.GetItem(2)->value));
  ::SetFocus(Canvas());
  view->SendMessage(WM_COMMAND, 56000 + 2);
  vqtest::PumpFor(100);
  EXPECT_EQ(L"Clock", Caption());
  Command(ID_EDIT_UNDO);
  EXPECT_EQ(L"Hall", Caption());

  // Saved: the file is the original with the control's one line added.
  g_pMainFrame->SendMessage(WM_COMMAND, kSaveCommand);
  EXPECT_FALSE(view->IsModified());
  const std::string saved = ReadBytes(FormFile());
  ASSERT_NE(std::string::npos, saved.find("<Clock Id=\"Clock0\""));
  EXPECT_NE(std::string::npos, saved.find("Caption=\"Hall\""));
  EXPECT_NE(std::string::npos, saved.find("PersistData=\""));
  EXPECT_EQ(std::string::npos, saved.find("Progid="));
  EXPECT_EQ(original, WithoutLineOf(saved, "<Clock Id=\"Clock0\""));

  // Closed, read again, opened again: the control as edited, nothing
  // modified, and saving again writes the same bytes.
  {
    vqtest::MessageBoxAnswerer boxes(IDCANCEL);
    HWND frame = view->GetChildFrame()->m_hWnd;
    ::SendMessageW(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(frame); }, 3000));
    EXPECT_EQ(0, boxes.Count());
  }
  ProjectFormItem* form = MainRecord();
  ASSERT_EQ(1, g_pMainFrame->GetProjectBar().UpdateFormItem(form->m_pOwner, MainNode(), form, TRUE));
  ASSERT_NE(nullptr, OpenMain());
  ASSERT_NE(nullptr, Clock());
  EXPECT_EQ(L"Hall", Caption());
  EXPECT_FALSE(view->IsModified());
  EXPECT_EQ(1, view->SaveForm());
  EXPECT_EQ(saved, ReadBytes(FormFile()));
}

// The control selected on the form with its properties in the bar.
TEST_F(ActiveXScenario, ScreenshotOfTheControlWithItsProperties) {
  RECT kept;
  g_pMainFrame->GetWindowRect(&kept);
  g_pMainFrame->MoveWindow(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  vqtest::PumpFor(100);
  ASSERT_NE(nullptr, OpenMain());
  ChooseTool(L"Clock");
  Click({400, 280});
  ASSERT_NE(nullptr, Clock());
  g_pMainFrame->GetPaneManager()->HidePane(ID_PANE_PROJECT);
  g_pMainFrame->RecalcLayout();
  vqtest::PumpFor(300);
  EXPECT_NE(nullptr, g_pMainFrame->GetPropertyBar().FindItemByCaption(L"Caption"));
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (fs::current_path() / L"activex_on_form.png").wstring()));
  g_pMainFrame->GetPaneManager()->ShowPane(ID_PANE_PROJECT, FALSE);
  g_pMainFrame->MoveWindow(&kept);
}

}  // namespace
