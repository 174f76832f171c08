// A day's work in one form window of the designer's real main frame (in
// the test's own process), through its commands and synthetic input: two
// buttons placed with the Component Toolbox's tool, one dragged, both
// aligned, copied and pasted, a text edited in the property bar, the form
// saved, closed and opened again. Also the screenshots of a form window
// with a selection and the property bar in each of its three modes.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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

// Rectangles compared and shown by the checks.
inline bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }
inline std::ostream& operator<<(std::ostream& o, const RECT& r) {
  return o << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

namespace fs = std::filesystem;

const UINT kAlignLefts = 32036;
const UINT kSaveCommand = 32069;

using shelltest::ReadBytes;
using fwtest::FindChild;

// A component element of the saved form: its attributes by name.
struct SavedComponent {
  bool found = false;
  std::wstring left, top, text;
};

SavedComponent SavedAt(const std::string& bytes, LPCWSTR id) {
  SavedComponent out;
  Qz_XmlDOM doc;
  if (!doc.LoadXML(Qz_Buffer(bytes.data(), (int)bytes.size()))) return out;
  Qz_DOMElement* form = doc.FindTagRecurs(L"Form");
  for (int i = 0; form && i < form->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = form->GetChildElement(i);
    if (!e || std::wstring(e->GetAttrItemNN(L"Id").GetString()) != id) continue;
    out.found = true;
    out.left = e->GetAttrItemNN(L"Left").GetString();
    out.top = e->GetAttrItemNN(L"Top").GetString();
    out.text = e->GetAttrItemNN(L"Text").GetString();
  }
  return out;
}

class FormWindowScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = fwtest::NewFixtureCopy(L"nxd_formscenario");
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"ScenarioFixture", &record);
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

  // Opens the main form through the explorer's Open command.
  CChildView* OpenMain() {
    CChildView* opened = fwtest::OpenFormItem(Tree(), MainNode());
    if (opened) view = opened;
    return opened;
  }

  HWND Canvas() { return view->GetDesignPage_().GetTrackerCanvas().m_hWnd; }
  static POINT C(int x, int y) { return {x + NXD_CANVAS_MARGIN, y + NXD_CANVAS_MARGIN}; }
  void PointerAt(POINT canvasPt) {
    POINT s = vqtest::ClientToScreenPt(Canvas(), canvasPt);
    ::SetCursorPos(s.x, s.y);
    vqtest::PumpFor(20);
  }
  // The click window of the in-place edit is closed after every gesture.
  void NoClickWindow() {
    Qz_TrackerCanvas& canvas = view->GetDesignPage_().GetTrackerCanvas();
    ::KillTimer(canvas.m_hWnd, NXD_TIMER_CLICK);
    canvas.m_nClickTicks = 0;
  }
  // A press, two moves and a release through the canvas's queue (design
  // coordinates; keys MK_SHIFT or MK_CONTROL).
  void Drag(POINT from, POINT to, WPARAM keys = 0) {
    NoClickWindow();
    PointerAt(C(from.x, from.y));
    vqtest::PostMouse(Canvas(), WM_LBUTTONDOWN, C(from.x, from.y), MK_LBUTTON | keys);
    vqtest::PostMouse(Canvas(), WM_MOUSEMOVE, C((from.x + to.x) / 2, (from.y + to.y) / 2), MK_LBUTTON | keys);
    vqtest::PostMouse(Canvas(), WM_MOUSEMOVE, C(to.x, to.y), MK_LBUTTON | keys);
    vqtest::PostMouse(Canvas(), WM_LBUTTONUP, C(to.x, to.y), keys);
    vqtest::PumpFor(150);
    NoClickWindow();
  }
  void Click(POINT at, WPARAM keys = 0) { Drag(at, at, keys); }
  // The Component Toolbox's tool of a registry entry, through the main frame.
  void ChooseTool(LPCWSTR regId) {
    Qz_RegCompList& registry = g_pMainFrame->GetComponentRegistry();
    Qz_RegComp* entry = registry.FindById(regId);
    ASSERT_NE(nullptr, entry) << regId;
    const UINT tool = NXD_COMPONENT_CMD_FIRST + registry.Find(entry);
    g_pMainFrame->SendMessage(WM_COMMAND, tool);
    ASSERT_EQ(tool, g_pMainFrame->GetToolboxCommand());
  }
  RECT Rect(LPCWSTR path) {
    Qz_NxdCompItem* e = view->GetObjectList()->FindByPath(path);
    return e ? e->GetDesignRect() : RECT{-1, -1, -1, -1};
  }
  std::vector<std::wstring> Selected() {
    std::vector<std::wstring> out;
    Qz_NxdFormDlg& page = view->GetDesignPage_();
    for (int i = 0; i < page.GetSelectedCount(); i++) {
      Qz_NxdCompItem* e = view->GetObjectList()->FindByObject(page.GetSelected(i));
      out.push_back(e ? e->GetPath().GetString() : L"?");
    }
    return out;
  }
  // A menu command of the main frame, with the design surface focused as
  // the user's click leaves it.
  void Command(UINT id) {
    ::SetFocus(Canvas());
    vqtest::PumpFor(20);
    g_pMainFrame->SendMessage(WM_COMMAND, id);
    vqtest::PumpFor(100);
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
  CChildView* view = nullptr;
};
shelltest::TempFolder* FormWindowScenario::folder = nullptr;
ProjectRecord* FormWindowScenario::record = nullptr;

TEST_F(FormWindowScenario, PlaceMoveAlignPasteEditSaveAndReopen) {
  ASSERT_NE(nullptr, OpenMain());
  Qz_NxdCompList* list = view->GetObjectList();
  const int before = list->Count();

  // Two buttons from the toolbox, each by a click in the free strip under
  // the containers: the registry's size, the tool back to the pointer.
  ChooseTool(L"Button");
  Click({16, 280});
  EXPECT_EQ((UINT)NXD_TOOL_POINTER, g_pMainFrame->GetToolboxCommand());
  ChooseTool(L"Button");
  Click({200, 320});
  ASSERT_EQ(before + 2, list->Count());
  EXPECT_EQ((RECT{16, 280, 120, 301}), Rect(L"Button1"));
  EXPECT_EQ((RECT{200, 320, 304, 341}), Rect(L"Button2"));
  EXPECT_TRUE(view->IsModified());

  // Button2 dragged by (40, 16): the grid keeps it on 8-pixel steps.
  Drag({250, 330}, {290, 346});
  EXPECT_EQ((RECT{240, 336, 344, 357}), Rect(L"Button2"));

  // Both selected (Shift adds Button1 as the primary one), then Align
  // Lefts from the Design menu: Button2 goes to Button1's left edge.
  Click({250, 346});
  Click({60, 290}, MK_SHIFT);
  ASSERT_EQ((std::vector<std::wstring>{L"Button2", L"Button1"}), Selected());
  Command(kAlignLefts);
  EXPECT_EQ((RECT{16, 336, 120, 357}), Rect(L"Button2"));
  EXPECT_EQ((RECT{16, 280, 120, 301}), Rect(L"Button1"));

  // Copy and Paste from the Edit menu: the copies lie one grid step off,
  // in the copied order, and become the selection.
  Command(ID_EDIT_COPY);
  Command(ID_EDIT_PASTE);
  ASSERT_EQ(before + 4, list->Count());
  EXPECT_EQ((RECT{24, 344, 128, 365}), Rect(L"Button3"));
  EXPECT_EQ((RECT{24, 288, 128, 309}), Rect(L"Button4"));
  EXPECT_EQ((std::vector<std::wstring>{L"Button3", L"Button4"}), Selected());

  // Button4 alone (a click on the free surface, then one on it), its Text
  // edited in the property bar.
  Click({500, 380});
  Click({100, 305});
  ASSERT_EQ((std::vector<std::wstring>{L"Button4"}), Selected());
  CBarProperty& bar = g_pMainFrame->GetPropertyBar();
  ASSERT_EQ(list->FindByPath(L"Button4"), bar.GetCurrentObject());
  CXTPPropertyGridItem* text = bar.FindItemByCaption(L"Text");
  ASSERT_NE(nullptr, text);
  text->SetValue(L"Pasted\\ncopy");
  bar.SendMessage(XTPWM_PROPERTYGRID_NOTIFY, XTP_PGN_ITEMVALUE_CHANGED, (LPARAM)text);

  // Save from the File menu: written, not modified any more.
  g_pMainFrame->SendMessage(WM_COMMAND, kSaveCommand);
  EXPECT_FALSE(view->IsModified());
  const std::string saved = ReadBytes(FormFile());
  struct Expect {
    LPCWSTR id, left, top, text;
  } const expected[] = {{L"Button1", L"16", L"280", L"Button1"},
                        {L"Button2", L"16", L"336", L"Button2"},
                        {L"Button3", L"24", L"344", L"Button2"},
                        {L"Button4", L"24", L"288", L"Pasted\ncopy"}};
  for (const Expect& e : expected) {
    SavedComponent c = SavedAt(saved, e.id);
    ASSERT_TRUE(c.found) << CStringA(e.id).GetString();
    EXPECT_EQ(e.left, c.left) << CStringA(e.id).GetString();
    EXPECT_EQ(e.top, c.top) << CStringA(e.id).GetString();
    EXPECT_EQ(e.text, c.text) << CStringA(e.id).GetString();
  }

  // Closed (nothing to ask), the item read again from its file, opened
  // again: the file is untouched, the window unmodified and holding the
  // edits, and saving it again writes the same bytes.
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
  EXPECT_EQ(saved, ReadBytes(FormFile()));
  EXPECT_FALSE(view->IsModified());
  EXPECT_EQ((RECT{16, 336, 120, 357}), Rect(L"Button2"));
  EXPECT_EQ((RECT{24, 288, 128, 309}), Rect(L"Button4"));
  EXPECT_EQ(1, view->SaveForm());
  EXPECT_EQ(saved, ReadBytes(FormFile()));
}

// The texts of the explorer nodes right under the form's components folder.
std::vector<std::wstring> TopComponentNodes(CNxdTreeView* tree, HTREEITEM formNode) {
  std::vector<std::wstring> out;
  for (HTREEITEM f = tree->GetChildItem(formNode); f; f = tree->GetSiblingItem(f, FALSE)) {
    if (tree->GetItemKind(f) != 5) continue;
    for (HTREEITEM c = tree->GetChildItem(f); c; c = tree->GetSiblingItem(c, FALSE))
      out.push_back(std::wstring(tree->GetItemText(c)));
  }
  return out;
}

// A component placed on the form gets its explorer node beside the form's
// other components, also when a component inside a container has its name.
TEST_F(FormWindowScenario, PlacedComponentGetsItsNodeWhenANestedOneHasItsName) {
  ASSERT_NE(nullptr, OpenMain());
  ASSERT_NE(nullptr, view->GetObjectList()->FindByPath(L"Div0::Edit1"));
  const std::vector<std::wstring> before = TopComponentNodes(Tree(), MainNode());
  ASSERT_EQ(before.end(), std::find(before.begin(), before.end(), L"Edit1"));
  ChooseTool(L"Edit");
  Click({400, 300});
  ASSERT_NE(nullptr, view->GetObjectList()->FindByPath(L"Edit1"));
  const std::vector<std::wstring> after = TopComponentNodes(Tree(), MainNode());
  EXPECT_EQ(before.size() + 1, after.size());
  EXPECT_NE(after.end(), std::find(after.begin(), after.end(), L"Edit1"));
}

// Components placed with the toolbox's tool in the real main frame, on the
// free form and inside a Div in a Div, shapes the form draws, some over
// others:
// what the design page then shows is what a repaint of the whole page
// draws. The screenshot is for a person to look at.
TEST_F(FormWindowScenario, PlacedComponentsShowAsAWholeRepaintDrawsThem) {
  RECT kept;
  g_pMainFrame->GetWindowRect(&kept);
  g_pMainFrame->MoveWindow(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  vqtest::PumpFor(100);
  ASSERT_NE(nullptr, OpenMain());
  const struct {
    LPCWSTR tool;
    POINT from, to;
    LPCWSTR path;  // what it is called
  } placed[] = {{L"Button", {16, 280}, {16, 280}, nullptr},  // numbered after the buttons saved before
                {L"Shape", {150, 280}, {210, 330}, L"Shape1"},
                {L"Button", {200, 230}, {290, 250}, L"Div0::Div1::Button1"},
                {L"Edit", {320, 280}, {420, 302}, L"Edit1"},
                // Overlapping: a shape over part of the edit (drawn by the
                // form, under the edit's window), a button over the shape.
                {L"Shape", {400, 290}, {470, 340}, L"Shape2"},
                {L"Button", {180, 310}, {260, 332}, nullptr}};
  Qz_NxdCompList* list = view->GetObjectList();
  for (const auto& p : placed) {
    const int before = list->Count();
    ChooseTool(p.tool);
    Drag(p.from, p.to);
    EXPECT_EQ(before + 1, list->Count()) << CStringA(p.tool).GetString();
    const std::vector<std::wstring> made = Selected();
    ASSERT_EQ(1u, made.size()) << CStringA(p.tool).GetString();
    if (p.path) EXPECT_EQ(p.path, made[0]);
  }
  Click({560, 380});
  HWND page = view->GetDesignPage_().m_hWnd;
  RECT area;
  ::GetClientRect(page, &area);
  ::MapWindowPoints(page, nullptr, (POINT*)&area, 2);
  vqtest::PumpFor(300);
  vqtest::ScreenImage shown = vqtest::GrabScreen(area);
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (fs::current_path() / L"formwindow_placed.png").wstring()));
  ::RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  vqtest::PumpFor(300);
  vqtest::ScreenImage whole = vqtest::GrabScreen(area);
  ASSERT_LT(0, shown.width);
  ASSERT_EQ(shown.width, whole.width);
  ASSERT_EQ(shown.height, whole.height);
  // A shade or two of a themed face may differ between paints.
  auto apart = [](unsigned a, unsigned b) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)) > 24) return true;
    return false;
  };
  int differing = 0;
  for (size_t i = 0; i < shown.pixels.size(); ++i) differing += apart(shown.pixels[i], whole.pixels[i]);
  EXPECT_EQ(0, differing);
  g_pMainFrame->MoveWindow(&kept);
}

// The screenshots: two components selected on the design page, the bar in
// sorted, categorized and events mode by its tool bar's buttons.
TEST_F(FormWindowScenario, ScreenshotsOfTheBarModesWithASelection) {
  // The whole screen, so that the form and the bar's rows show.
  RECT kept;
  g_pMainFrame->GetWindowRect(&kept);
  g_pMainFrame->MoveWindow(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  vqtest::PumpFor(100);
  ASSERT_NE(nullptr, OpenMain());
  Click({60, 20});
  Click({200, 20}, MK_SHIFT);
  ASSERT_EQ((std::vector<std::wstring>{L"Button0", L"Static0"}), Selected());
  // The explorer's pane hidden meanwhile: the Properties pane takes its
  // column.
  g_pMainFrame->GetPaneManager()->HidePane(ID_PANE_PROJECT);
  g_pMainFrame->RecalcLayout();
  vqtest::PumpFor(100);
  CBarProperty& bar = g_pMainFrame->GetPropertyBar();
  struct Mode {
    UINT command;
    int mode;
    LPCWSTR shown, hidden;  // a row the mode shows, one it leaves out
    LPCWSTR shot;
  } const modes[] = {{ID_PROP_SORTED, NXD_PROPBAR_SORTED, L"Left", L"OnClick", L"formwindow_sorted.png"},
                     {ID_PROP_CATEGORIZED, NXD_PROPBAR_CATEGORIZED, L"Left", L"OnClick", L"formwindow_categorized.png"},
                     {ID_PROP_EVENTS, NXD_PROPBAR_EVENTS, L"OnClick", L"Left", L"formwindow_events.png"}};
  for (const Mode& m : modes) {
    bar.SendMessage(WM_COMMAND, m.command);
    vqtest::PumpFor(200);
    EXPECT_EQ(m.mode, bar.GetMode()) << m.command;
    for (UINT id : {ID_PROP_SORTED, ID_PROP_CATEGORIZED, ID_PROP_EVENTS})
      EXPECT_EQ(id == m.command, bar.GetToolBar().SendMessage(TB_ISBUTTONCHECKED, id) != 0) << m.command << " " << id;
    EXPECT_NE(nullptr, bar.FindItemByCaption(m.shown)) << m.command;
    EXPECT_EQ(nullptr, bar.FindItemByCaption(m.hidden)) << m.command;
    EXPECT_EQ(2u, bar.GetSelectedObjects().size());
    EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (fs::current_path() / m.shot).wstring()));
  }
  bar.SendMessage(WM_COMMAND, ID_PROP_SORTED);
  g_pMainFrame->GetPaneManager()->ShowPane(ID_PANE_PROJECT, FALSE);
  g_pMainFrame->MoveWindow(&kept);
}

}  // namespace

namespace {

// The black pixels of the handles in the band of 6 pixels outside a design
// rectangle, as the design page shows it on the screen.
int HandlePixelsAround(HWND canvas, const RECT& design) {
  RECT r = {design.left + NXD_CANVAS_MARGIN - 6, design.top + NXD_CANVAS_MARGIN - 6,
            design.right + NXD_CANVAS_MARGIN + 6, design.bottom + NXD_CANVAS_MARGIN + 6};
  ::MapWindowPoints(canvas, nullptr, (POINT*)&r, 2);
  vqtest::ScreenImage shot = vqtest::GrabScreen(r);
  int black = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if ((x < 6 || y < 6 || x >= shot.width - 6 || y >= shot.height - 6) && shot.At(x, y) == 0) ++black;
  return black;
}

// Pumps this thread's messages as the program's loop does (each offered to
// the windows' pre-translation, the frame's keys included) until cond holds.
bool PumpAsTheProgram(const std::function<bool()>& cond, DWORD timeoutMs) {
  vqtest::WaitClock clock;
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
    }
    if (cond()) return true;
    if (clock.Tick() >= timeoutMs) return cond();
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

}  // namespace

// A component selected with a real click keeps its handles drawn after its
// Width and its Text are typed into the property bar; Ctrl+D twice leaves
// the surface as it was before (no badge of the tab order stays painted).
TEST_F(FormWindowScenario, HandlesStayAfterBarEditsAndTheTabOrderLeavesNothingBehind) {
  RECT kept;
  g_pMainFrame->GetWindowRect(&kept);
  g_pMainFrame->MoveWindow(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  g_pMainFrame->SetForegroundWindow();
  vqtest::PumpFor(100);
  ASSERT_NE(nullptr, OpenMain());
  const RECT button = Rect(L"Button0");
  const int handleArea = 8 * 5 * 5;
  auto clickAt = [&](POINT canvasPt) {
    vqtest::SendClick(vqtest::ClientToScreenPt(Canvas(), canvasPt));
    vqtest::PumpFor(100);
    NoClickWindow();
  };
  clickAt(C(button.left + 20, button.top + 8));
  ASSERT_EQ((std::vector<std::wstring>{L"Button0"}), Selected());
  EXPECT_TRUE(vqtest::PumpUntil([&] { return HandlePixelsAround(Canvas(), button) >= handleArea; }, 3000))
      << "handles after the click: " << HandlePixelsAround(Canvas(), button);

  CBarProperty& bar = g_pMainFrame->GetPropertyBar();
  // A row's value clicked, the new value typed and Enter.
  auto typeInto = [&](LPCWSTR caption, const std::wstring& value) {
    CXTPPropertyGridItem* item = bar.FindItemByCaption(caption);
    ASSERT_NE(nullptr, item) << CStringA(caption).GetString();
    CTkPropertyGridView& rows = bar.GetGrid().GetGridView();
    rows.EnsureVisible(item);
    vqtest::PumpFor(50);
    CRect r = rows.GetItemRect(item);
    ASSERT_FALSE(r.IsRectEmpty()) << CStringA(caption).GetString();
    vqtest::SendClick(vqtest::ClientToScreenPt(rows.m_hWnd, POINT{(rows.GetDividerPos() + r.right) / 2, r.CenterPoint().y}));
    ASSERT_TRUE(vqtest::PumpUntil([&] { return rows.GetActiveEdit() && ::GetFocus() == rows.GetActiveEdit()->m_hWnd; }, 3000))
        << CStringA(caption).GetString();
    vqtest::SendKey(VK_HOME);
    vqtest::SendKey(VK_END, true);
    vqtest::SendText(value);
    vqtest::SendKey(VK_RETURN);
    vqtest::PumpFor(300);
  };
  typeInto(L"Width", L"80");
  const RECT narrower = Rect(L"Button0");
  ASSERT_EQ(button.left + 80, narrower.right);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return HandlePixelsAround(Canvas(), narrower) >= handleArea; }, 3000))
      << "handles after the Width edit: " << HandlePixelsAround(Canvas(), narrower);
  typeInto(L"Text", L"Typed");
  EXPECT_TRUE(vqtest::PumpUntil([&] { return HandlePixelsAround(Canvas(), narrower) >= handleArea; }, 3000))
      << "handles after the Text edit: " << HandlePixelsAround(Canvas(), narrower);
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (fs::current_path() / L"formwindow_bar_edits.png").wstring()));
  // At the form's left edge its tab-order badge lies partly in the margin.
  typeInto(L"Left", L"0");
  const RECT atEdge = Rect(L"Button0");
  ASSERT_EQ(0, atEdge.left);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return HandlePixelsAround(Canvas(), atEdge) >= handleArea; }, 3000))
      << "handles after the Left edit: " << HandlePixelsAround(Canvas(), atEdge);

  // The free surface clicked: nothing selected, the surface as it shows.
  clickAt(C(560, 380));
  ASSERT_TRUE(Selected().empty());
  HWND page = view->GetDesignPage_().m_hWnd;
  RECT area;
  ::GetClientRect(page, &area);
  ::MapWindowPoints(page, nullptr, (POINT*)&area, 2);
  vqtest::PumpFor(300);
  const vqtest::ScreenImage before = vqtest::GrabScreen(area);
  for (int i = 0; i < 2; ++i) {
    const BOOL wasOn = view->GetDesignPage_().m_bTabOrderMode;
    vqtest::SendKey('D', false, true);
    ASSERT_TRUE(PumpAsTheProgram([&] { return view->GetDesignPage_().m_bTabOrderMode != wasOn; }, 3000)) << i;
    vqtest::PumpFor(300);
    if (i == 0)
      EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (fs::current_path() / L"formwindow_taborder.png").wstring()));
  }
  const vqtest::ScreenImage after = vqtest::GrabScreen(area);
  ASSERT_EQ(before.pixels.size(), after.pixels.size());
  int differing = 0;
  for (size_t i = 0; i < before.pixels.size(); ++i) differing += before.pixels[i] != after.pixels[i];
  EXPECT_EQ(0, differing);
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (fs::current_path() / L"formwindow_taborder_off.png").wstring()));
  g_pMainFrame->MoveWindow(&kept);
}
