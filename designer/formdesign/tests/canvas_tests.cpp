// The selection canvas on a design page in a host window, driven by queued
// mouse and key messages: creating by click and by drag, selecting, the
// rubber band, moving with the grid, resizing from the handles, Escape,
// group drags and the container clamp; in-place editing, the double click's
// handler and undo. Then the plain rules: grid snapping and the in-place
// type table.
#include "NxdFormDlg.h"

#include "../demo/NxdPageHost.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "QzRegCompList.h"
#include "formdesign_test_support.h"

#include <VqTestSupport.h>
#include <qz/QzFile.h>
#include <qz/QzProject.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Rectangles compared and shown by the checks.
inline bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }
inline std::ostream& operator<<(std::ostream& o, const RECT& r)
{
  return o << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

using fdtest::Fixture;
using fdtest::FixtureGlobal;

// The page host with the canvas's own questions: a script kept as text,
// the flags, and what the property bar was asked.
class CanvasHost : public NxdPageHost, public INxdCanvasHost {
 public:
  std::wstring script;
  int appends = 0, scriptShown = 0, lockControls = 0, viewReadOnly = 0;
  std::wstring shownEvent, shownHandler;
  std::wstring panes[3];

  int IsViewReadOnly() override { return viewReadOnly; }
  int IsLockControls() override { return lockControls; }
  void SetStatusPane(int pane, const wchar_t* text) override
  {
    if (pane >= 1 && pane <= 2) panes[pane] = text;
  }
  int SetObjectEvent(int, const wchar_t* eventName, const wchar_t* handler, const wchar_t*) override
  {
    if (!page) return 0;
    Qz_WString fn(handler);
    page->SetComponentEvent(eventName, fn, 0, 0, 1);
    // Bound when the selected component now names the handler.
    Qz_NxdCompItem* e = page->GetSelectedCount() == 1 ? objects.FindByObject(page->GetSelected(0)) : nullptr;
    return e && e->GetEventFunction(eventName) == handler;
  }
  int GotoFunction(const wchar_t* name) override
  {
    return script.find(std::wstring(L"function ") + name + L"(") != std::wstring::npos;
  }
  void AppendHandler(const wchar_t* function) override
  {
    ++appends;
    script += std::wstring(L"function ") + function + L"\n{\n}\n";
  }
  void ShowScriptPage() override { ++scriptShown; }
  void ShowEventHandler(Qz_NxdCompItem*, const wchar_t* eventName, const wchar_t* handler) override
  {
    shownEvent = eventName;
    shownHandler = handler;
  }
};

class Canvas : public ::testing::Test {
 protected:
  void SetUp() override
  {
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    GetPlatformGlobalMng()->Init((std::wstring(cwd) + L"\\tests\\testcomp").c_str());
    project.m_pGlobal = &global;
    group.m_pProject = &project;
    item.m_strName = L"main";
    item.m_pDoc = new Qz_XmlDOM(65001);
    Qz_Buffer bytes;
    ASSERT_LT(0, Qz_File::ReadFile(Fixture(L"forms\\main.xml").c_str(), bytes));
    ASSERT_TRUE(item.m_pDoc->LoadXML(bytes));
    registry.LoadFromStartXml(global.doc, Fixture(L"start.xml").c_str());
    host.project = &project;
    host.registry = &registry;
    host.propertyBarAttached = 1;
    window = fdtest::MakeHostWindow(L"Design page", 820, 620);
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    page.reset(new Qz_NxdFormDlg);
    ASSERT_TRUE(host.OpenPage(*page, &item, window));
    page->LoadDesign(1);
    vqtest::PumpFor(80);
    canvas = &page->GetTrackerCanvas();
    ASSERT_TRUE(canvas->GetSafeHwnd());
    PointerAt({700, 560});
  }
  void TearDown() override
  {
    if (page->GetSafeHwnd()) page->DestroyWindow();
    page.reset();
    host.objects.RemoveAll();
    DestroyWindow(window);
  }

  // Design coordinates to the canvas's.
  static POINT C(int x, int y) { return {x + NXD_CANVAS_MARGIN, y + NXD_CANVAS_MARGIN}; }
  HWND Hwnd() { return canvas->GetSafeHwnd(); }
  // The real pointer inside the page, so that the drag loop sees it there.
  void PointerAt(POINT canvasPt)
  {
    POINT s = vqtest::ClientToScreenPt(Hwnd(), canvasPt);
    SetCursorPos(s.x, s.y);
    vqtest::PumpFor(20);
  }
  // A press at from, moves to to, and a release there (keys: MK_SHIFT or
  // MK_CONTROL), all through the canvas's queue.
  void Drag(POINT from, POINT to, WPARAM keys = 0, bool escape = false)
  {
    NoClickWindow();
    PointerAt(from);
    vqtest::PostMouse(Hwnd(), WM_LBUTTONDOWN, from, MK_LBUTTON | keys);
    POINT mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
    vqtest::PostMouse(Hwnd(), WM_MOUSEMOVE, mid, MK_LBUTTON | keys);
    vqtest::PostMouse(Hwnd(), WM_MOUSEMOVE, to, MK_LBUTTON | keys);
    if (escape) vqtest::PostKey(Hwnd(), VK_ESCAPE);
    vqtest::PostMouse(Hwnd(), WM_LBUTTONUP, to, keys);
    vqtest::PumpFor(120);
  }
  // A drag never opens the in-place edit: the click window is closed.
  void NoClickWindow()
  {
    KillTimer(Hwnd(), NXD_TIMER_CLICK);
    canvas->m_nClickTicks = 0;
  }
  void Click(POINT at, WPARAM keys = 0)
  {
    PointerAt(at);
    vqtest::PostMouse(Hwnd(), WM_LBUTTONDOWN, at, MK_LBUTTON | keys);
    vqtest::PostMouse(Hwnd(), WM_LBUTTONUP, at, keys);
    vqtest::PumpFor(80);
  }
  Qz_NxdCompItem* Entry(const wchar_t* path) { return host.objects.FindByPath(path); }
  RECT Rect(const wchar_t* path)
  {
    Qz_NxdCompItem* e = Entry(path);
    return e ? e->GetDesignRect() : RECT{-1, -1, -1, -1};
  }
  Qz_WString Text(const wchar_t* path, const wchar_t* prop)
  {
    Qz_Variant v;
    Qz_NxdCompItem* e = Entry(path);
    if (!e || e->GetProperty(prop, nullptr, v, 0) != 0) return Qz_WString(L"<none>");
    return v.ToString();
  }
  std::vector<std::wstring> Selected()
  {
    std::vector<std::wstring> out;
    for (int i = 0; i < page->GetSelectedCount(); i++) {
      Qz_NxdCompItem* e = host.objects.FindByObject(page->GetSelected(i));
      out.push_back(e ? e->GetPath().GetString() : L"?");
    }
    return out;
  }
  int CommandOf(const wchar_t* regId)
  {
    for (int i = 0; i < registry.Count(); i++) {
      if (registry.GetEntry(i)->id.CompareNoCase(regId) == 0) return NXD_TOOL_POINTER + 1 + i;
    }
    return 0;
  }

  FixtureGlobal global;
  ProjectRecord project;
  ProjectGroupItem group;
  ProjectFormItem item{&group};
  Qz_RegCompList registry;
  CanvasHost host;
  HWND window = nullptr;
  std::unique_ptr<Qz_NxdFormDlg> page;
  Qz_TrackerCanvas* canvas = nullptr;
};


TEST_F(Canvas, ClickCreatesAtTheRegistrySizeAndDragAtTheDraggedSize)
{
  int before = host.objects.Count();
  host.toolboxCommand = CommandOf(L"Button");
  ASSERT_NE(0, host.toolboxCommand);
  Drag(C(40, 300), C(43, 303));  // under 7 pixels both ways: a click
  ASSERT_EQ(before + 1, host.objects.Count());
  Qz_NxdCompItem* made = canvas->GetPrimaryTracker()->m_pEntry;
  ASSERT_NE(nullptr, made);
  RECT r = made->GetDesignRect();
  EXPECT_EQ((RECT{40, 300, 144, 321}), r);  // 104 x 21 from the registry
  EXPECT_EQ(NXD_TOOL_POINTER, host.toolboxCommand);  // back to the pointer

  host.toolboxCommand = CommandOf(L"Static");
  Drag(C(200, 300), C(260, 340));
  ASSERT_EQ(before + 2, host.objects.Count());
  made = canvas->GetPrimaryTracker()->m_pEntry;
  ASSERT_NE(nullptr, made);
  EXPECT_EQ((RECT{200, 300, 260, 340}), made->GetDesignRect());
  EXPECT_TRUE(page->IsModified());

  // Escape during the band creates nothing.
  host.toolboxCommand = CommandOf(L"Static");
  Drag(C(400, 300), C(460, 340), 0, true);
  EXPECT_EQ(before + 2, host.objects.Count());
  EXPECT_EQ(NXD_TOOL_POINTER, host.toolboxCommand);

  // Undo takes both back and the page is saved again.
  EXPECT_TRUE(page->Undo());
  EXPECT_TRUE(page->Undo());
  EXPECT_EQ(before, host.objects.Count());
  EXPECT_FALSE(page->IsModified());
  EXPECT_TRUE(page->Redo());
  EXPECT_EQ(before + 1, host.objects.Count());
  EXPECT_TRUE(page->IsModified());
}

TEST_F(Canvas, ClicksModifiersAndTheRubberBandSelect)
{
  Click(C(50, 20));  // Button0
  EXPECT_EQ(std::vector<std::wstring>{L"Button0"}, Selected());
  EXPECT_EQ(Entry(L"Button0"), canvas->GetPrimaryTracker()->m_pEntry);
  EXPECT_EQ(CRectTracker::resizeOutside, canvas->GetPrimaryTracker()->m_nStyle);

  Click(C(200, 20), MK_SHIFT);  // Static0 joins
  EXPECT_EQ((std::vector<std::wstring>{L"Button0", L"Static0"}), Selected());
  EXPECT_EQ(2, canvas->GetTrackerCount());
  Click(C(200, 20), MK_CONTROL);  // and leaves again
  EXPECT_EQ(std::vector<std::wstring>{L"Button0"}, Selected());
  Click(C(50, 20), MK_CONTROL);  // the last one: the form is selected
  EXPECT_TRUE(Selected().empty());
  ASSERT_NE(nullptr, canvas->GetPrimaryTracker()->m_pEntry);
  EXPECT_EQ(NXD_OBJ_FORM, canvas->GetPrimaryTracker()->m_pEntry->Kind);

  // A band over Static0 and Edit0 from the empty area; Edit0 ends at
  // (450, 30): a band ending 16 pixels short still takes it (enlarged by 8
  // on every side).
  Drag(C(116, 4), C(434, 40));
  EXPECT_EQ((std::vector<std::wstring>{L"Static0", L"Edit0"}), Selected());
  EXPECT_EQ(2, canvas->GetTrackerCount());
  Drag(C(116, 4), C(433, 40));
  EXPECT_EQ(std::vector<std::wstring>{L"Static0"}, Selected());

  // A click on an empty area selects the form.
  Click(C(400, 330));
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(host.objects.FindForm(), host.shown);
  EXPECT_EQ(host.objects.FindForm(), canvas->GetPrimaryTracker()->m_pEntry);

  // Select all: one tracker per selected component, in the selection's
  // order, at its component; the last one primary, the others dotted.
  page->SelectAll();
  const std::vector<std::wstring> all = Selected();
  ASSERT_GE(all.size(), 3u);
  ASSERT_EQ((int)all.size(), canvas->GetTrackerCount());
  for (int i = 0; i < canvas->GetTrackerCount(); i++) {
    CTracker* t = canvas->GetTracker(i);
    ASSERT_NE(nullptr, t->m_pEntry);
    EXPECT_EQ(all[i], t->m_pEntry->GetPath().GetString());
    CTracker fresh;
    fresh.Attach(t->m_pEntry);
    fresh.TakeEntryRect();
    EXPECT_TRUE(fresh.m_rect == t->m_rect) << i;
    EXPECT_EQ(t == canvas->GetPrimaryTracker() ? CRectTracker::resizeOutside : CRectTracker::dottedLine,
              t->m_nStyle) << i;
  }
  EXPECT_EQ(canvas->GetTracker(canvas->GetTrackerCount() - 1), canvas->GetPrimaryTracker());
  // A click on the empty area then leaves the form's tracker alone.
  Click(C(400, 330));
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(1, canvas->GetTrackerCount());
  EXPECT_EQ(host.objects.FindForm(), canvas->GetPrimaryTracker()->m_pEntry);
}

TEST_F(Canvas, MovesSnapToTheGridAndEscapeLeavesNoChange)
{
  Click(C(50, 20));
  ASSERT_EQ(std::vector<std::wstring>{L"Button0"}, Selected());
  // The right handle: the right edge dragged to 21 snaps to 24, to 19 to 16.
  RECT b = Rect(L"Button0");
  POINT handle = C(b.right + 2, (b.top + b.bottom) / 2);
  Drag(handle, C(21 + 2, (b.top + b.bottom) / 2));
  EXPECT_EQ((RECT{8, 8, 24, 32}), Rect(L"Button0"));
  b = Rect(L"Button0");
  handle = C(b.right + 2, (b.top + b.bottom) / 2);
  Drag(handle, C(19 + 2, (b.top + b.bottom) / 2));
  EXPECT_EQ((RECT{8, 8, 16, 32}), Rect(L"Button0"));
  EXPECT_EQ(L"8", std::wstring(Text(L"Button0", L"Width")));
  EXPECT_TRUE(page->IsModified());

  // Moving by the middle: 8 + 37 = 45 snaps to 48, 8 + 293 to 304.
  Drag(C(12, 20), C(12 + 37, 20 + 293));
  EXPECT_EQ((RECT{48, 304, 56, 328}), Rect(L"Button0"));
  EXPECT_EQ(L"48", std::wstring(Text(L"Button0", L"Left")));

  // Escape and the right button leave everything as it was.
  Qz_Buffer saved;
  int undoable = page->CanUndo();
  Drag(C(52, 316), C(150, 360), 0, true);
  EXPECT_EQ((RECT{48, 304, 56, 328}), Rect(L"Button0"));
  PointerAt(C(52, 316));
  vqtest::PostMouse(Hwnd(), WM_LBUTTONDOWN, C(52, 316), MK_LBUTTON);
  vqtest::PostMouse(Hwnd(), WM_MOUSEMOVE, C(150, 360), MK_LBUTTON);
  vqtest::PostMouse(Hwnd(), WM_RBUTTONDOWN, C(150, 360), MK_LBUTTON | MK_RBUTTON);
  vqtest::PostMouse(Hwnd(), WM_LBUTTONUP, C(150, 360));
  vqtest::PumpFor(120);
  EXPECT_EQ((RECT{48, 304, 56, 328}), Rect(L"Button0"));
  EXPECT_EQ(undoable, page->CanUndo());

  // Three steps back to the loaded form, which then counts as saved.
  EXPECT_TRUE(page->Undo());
  EXPECT_EQ((RECT{8, 8, 16, 32}), Rect(L"Button0"));
  EXPECT_TRUE(page->Undo());
  EXPECT_TRUE(page->Undo());
  EXPECT_EQ((RECT{8, 8, 112, 32}), Rect(L"Button0"));
  EXPECT_FALSE(page->IsModified());
  EXPECT_TRUE(page->Redo());
  EXPECT_EQ((RECT{8, 8, 24, 32}), Rect(L"Button0"));
  EXPECT_TRUE(page->IsModified());
}

TEST_F(Canvas, ManySelectedMoveTogetherInOneUndoStepAndTheSurfacePaintsAgain)
{
  // Enough components that the surface paints whole rather than around each.
  host.toolboxCommand = CommandOf(L"Button");
  for (int i = 0; i < 40; i++) {
    const int x = 8 + (i % 20) * 24, y = 360 + (i / 20) * 16;
    host.toolboxCommand = CommandOf(L"Button");
    ASSERT_NE(nullptr, page->CreateComponentAt(x, y, x + 20, y + 12, nullptr)) << i;
  }
  vqtest::PumpFor(80);
  page->SelectAll();
  const int count = page->GetSelectedCount();
  ASSERT_GT(count, 40);
  ASSERT_EQ(count, canvas->GetTrackerCount());
  std::vector<RECT> before;
  for (int i = 0; i < count; i++) before.push_back(host.objects.FindByObject(page->GetSelected(i))->GetDesignRect());
  HWND surface = ::GetParent(canvas->m_hWnd);
  ::ValidateRect(surface, nullptr);
  CTracker* primary = canvas->GetPrimaryTracker();
  primary->m_rect.OffsetRect(8, 0);
  const int undoable = page->CanUndo();
  canvas->MoveSelection(primary);
  for (int i = 0; i < count; i++) {
    RECT now = host.objects.FindByObject(page->GetSelected(i))->GetDesignRect();
    EXPECT_EQ(before[i].left + 8, now.left) << i;
    EXPECT_EQ(before[i].top, now.top) << i;
  }
  RECT dirty{}, client{};
  EXPECT_TRUE(::GetUpdateRect(surface, &dirty, FALSE));
  ::GetClientRect(surface, &client);
  EXPECT_TRUE(::EqualRect(&dirty, &client));
  vqtest::PumpFor(80);
  // One step takes every component back.
  EXPECT_TRUE(page->Undo());
  for (int i = 0; i < count; i++) {
    RECT now = host.objects.FindByObject(page->GetSelected(i))->GetDesignRect();
    EXPECT_TRUE(::EqualRect(&before[i], &now)) << i;
  }
  EXPECT_EQ(undoable, page->CanUndo());
  // The selection stays, with a tracker for each component at its place.
  ASSERT_EQ(count, page->GetSelectedCount());
  ASSERT_EQ(count, canvas->GetTrackerCount());
  for (int i = 0; i < count; i++) {
    CTracker* t = canvas->GetTracker(i);
    CTracker fresh;
    fresh.Attach(t->m_pEntry);
    fresh.TakeEntryRect();
    EXPECT_TRUE(fresh.m_rect == t->m_rect) << i;
  }
  EXPECT_EQ(canvas->GetTracker(count - 1), canvas->GetPrimaryTracker());
}

// A move of many components, its undo and its redo: the live form's window
// draws nothing only while the components move; after each step it is shown
// again, the components stand where the step puts them, and the whole
// surface waits to be painted.
TEST_F(Canvas, ManyMovesLeaveTheFormShownAndTheWholeSurfaceToPaint)
{
  for (int i = 0; i < 40; i++) {
    const int x = 8 + (i % 20) * 24, y = 360 + (i / 20) * 16;
    host.toolboxCommand = CommandOf(L"Button");
    ASSERT_NE(nullptr, page->CreateComponentAt(x, y, x + 20, y + 12, nullptr)) << i;
  }
  vqtest::PumpFor(80);
  page->SelectAll();
  const int count = page->GetSelectedCount();
  ASSERT_GT(count, 40);
  HWND form = page->GetMainForm().GetHandle();
  HWND surface = ::GetParent(canvas->m_hWnd);
  ASSERT_TRUE(::IsWindowVisible(form));
  Qz_NxdCompItem* last = host.objects.FindByObject(page->GetSelected(count - 1));
  const int start = last->GetDesignRect().left;
  struct Step {
    const char* name;
    int shift;  // where the last component stands after it, from its start
  } steps[] = {{"move", 8}, {"undo", 0}, {"redo", 8}};
  for (const Step& step : steps) {
    ::ValidateRect(surface, nullptr);
    if (step.name[0] == 'm') {
      CTracker* primary = canvas->GetPrimaryTracker();
      primary->m_rect.OffsetRect(8, 0);
      canvas->MoveSelection(primary);
    } else {
      ASSERT_TRUE(step.name[0] == 'u' ? page->Undo() : page->Redo()) << step.name;
    }
    EXPECT_TRUE(::IsWindowVisible(form)) << step.name;
    EXPECT_EQ(start + step.shift, last->GetDesignRect().left) << step.name;
    RECT dirty{}, client{};
    EXPECT_TRUE(::GetUpdateRect(surface, &dirty, FALSE)) << step.name;
    ::GetClientRect(surface, &client);
    EXPECT_TRUE(::EqualRect(&dirty, &client)) << step.name;
    vqtest::PumpFor(80);
  }
}

// What the user sees after a move of many components, its undo and its redo
// is what a complete repaint of the design surface shows: no component left
// at its old place, none missing at its new one, the handles where they are.
TEST_F(Canvas, ManyMovesShowTheSurfaceAsAWholeRepaintDoes)
{
  for (int i = 0; i < 40; i++) {
    const int x = 8 + (i % 20) * 24, y = 360 + (i / 20) * 16;
    host.toolboxCommand = CommandOf(L"Button");
    ASSERT_NE(nullptr, page->CreateComponentAt(x, y, x + 20, y + 12, nullptr)) << i;
  }
  vqtest::PumpFor(80);
  page->SelectAll();
  ASSERT_GT(page->GetSelectedCount(), 40);
  HWND surface = ::GetParent(canvas->m_hWnd);
  auto grab = [&] {
    RECT client{};
    ::GetClientRect(surface, &client);
    const POINT at = vqtest::ClientToScreenPt(surface, {0, 0});
    const int cx = std::min<int>(client.right, ::GetSystemMetrics(SM_CXSCREEN) - at.x);
    const int cy = std::min<int>(client.bottom, ::GetSystemMetrics(SM_CYSCREEN) - at.y);
    return vqtest::GrabScreen(RECT{at.x, at.y, at.x + cx, at.y + cy});
  };
  vqtest::PumpFor(200);
  EXPECT_TRUE(vqtest::CaptureWindowPng(window, L"..\\canvas_many_selected.png"));
  for (const char* step : {"move", "undo", "redo"}) {
    if (step[0] == 'm') {
      CTracker* primary = canvas->GetPrimaryTracker();
      primary->m_rect.OffsetRect(8, 0);
      canvas->MoveSelection(primary);
    } else {
      ASSERT_TRUE(step[0] == 'u' ? page->Undo() : page->Redo()) << step;
    }
    vqtest::PumpFor(200);
    const vqtest::ScreenImage shown = grab();
    ::RedrawWindow(surface, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    vqtest::PumpFor(200);
    const vqtest::ScreenImage whole = grab();
    ASSERT_GT(shown.width, 100) << step;
    ASSERT_EQ(whole.pixels.size(), shown.pixels.size()) << step;
    int differing = 0;
    for (size_t i = 0; i < shown.pixels.size(); ++i) differing += shown.pixels[i] != whole.pixels[i];
    EXPECT_EQ(0, differing) << step << ": pixels that a whole repaint changed";
    // For a person to look at.
    EXPECT_TRUE(vqtest::CaptureWindowPng(window, std::wstring(L"..\\canvas_many_") +
                                                     (step[0] == 'm' ? L"moved" : step[0] == 'u' ? L"undone" : L"redone") +
                                                     L".png"));
  }
}

TEST_F(Canvas, ResizingFromTheCornerHandlesAndTheFormOnlyFromItsThree)
{
  Click(C(50, 20));
  RECT b = Rect(L"Button0");
  // Bottom-right corner handle to (150, 60): both edges snap (152, 64).
  Drag(C(b.right + 2, b.bottom + 2), C(150 + 2, 60 + 2));
  EXPECT_EQ((RECT{8, 8, 152, 64}), Rect(L"Button0"));
  // Top-left handle: the left and top edges move, the others stay.
  Drag(C(b.left - 3, b.top - 3), C(27 - 3, 19 - 3));
  EXPECT_EQ((RECT{24, 16, 152, 64}), Rect(L"Button0"));

  // The form: its right handle resizes it, its left one does nothing.
  Click(C(400, 330));
  ASSERT_EQ(host.objects.FindForm(), canvas->GetPrimaryTracker()->m_pEntry);
  RECT f = host.objects.FindForm()->GetDesignRect();
  int width = f.right - f.left;
  Drag(C(f.left - 3, (f.top + f.bottom) / 2), C(f.left + 40, (f.top + f.bottom) / 2));
  EXPECT_EQ(width, host.objects.FindForm()->GetDesignRect().right - host.objects.FindForm()->GetDesignRect().left);
  Drag(C(f.right + 2, (f.top + f.bottom) / 2), C(f.right - 40 + 2, (f.top + f.bottom) / 2));
  f = host.objects.FindForm()->GetDesignRect();
  EXPECT_EQ(width - 40, f.right - f.left);
  EXPECT_TRUE(page->Undo());
  f = host.objects.FindForm()->GetDesignRect();
  EXPECT_EQ(width, f.right - f.left);
}

TEST_F(Canvas, AGroupDragMovesTheContainerOnlyAndTheClampKeepsAChildNearIt)
{
  // Div0 and its Static1 selected: the drag moves Div0, Static1 follows
  // inside it with no step of its own.
  Click(C(250, 250));  // Div0's own area
  Click(C(30, 70), MK_SHIFT);  // Div0::Static1
  ASSERT_EQ((std::vector<std::wstring>{L"Div0", L"Div0::Static1"}), Selected());
  RECT div = Rect(L"Div0"), st = Rect(L"Div0::Static1");
  Drag(C(250, 250), C(250 + 16, 250 + 40));
  EXPECT_EQ((RECT{div.left + 16, div.top + 40, div.right + 16, div.bottom + 40}), Rect(L"Div0"));
  EXPECT_EQ((RECT{st.left + 16, st.top + 40, st.right + 16, st.bottom + 40}), Rect(L"Div0::Static1"));
  EXPECT_EQ(L"8", std::wstring(Text(L"Div0::Static1", L"Left")));
  EXPECT_TRUE(page->Undo());
  EXPECT_EQ(div, Rect(L"Div0"));
  EXPECT_EQ(st, Rect(L"Div0::Static1"));
  EXPECT_FALSE(page->IsModified());

  // A drag that keeps some overlap with Div0's client area (shrunk by 5)
  // is not corrected.
  Click(C(400, 330));
  Click(C(30, 70));
  ASSERT_EQ(std::vector<std::wstring>{L"Div0::Static1"}, Selected());
  RECT client = Entry(L"Div0::Static1")->GetContainerClientRect();
  Drag(C(30, 70), C(30 - 24, 70));
  RECT now = Rect(L"Div0::Static1");
  EXPECT_LT(now.left, client.left + 5) << now;
  EXPECT_GT(now.right, client.left + 5) << now;
  // Wholly left of it: it stops with its right edge on that area's edge.
  Drag(C(now.left + 60, 70), C(now.left + 60 - 200, 70));
  RECT clamped = Rect(L"Div0::Static1");
  EXPECT_EQ(client.left + 5, clamped.right) << clamped;
  EXPECT_EQ(now.right - now.left, clamped.right - clamped.left);
}

TEST_F(Canvas, F2EditsTheTextInPlaceAndEscapeRestoresIt)
{
  Click(C(200, 20));  // Static0
  ASSERT_EQ(std::vector<std::wstring>{L"Static0"}, Selected());
  vqtest::PostKey(Hwnd(), VK_F2);
  vqtest::PumpFor(60);
  ASSERT_TRUE(canvas->IsEditing());
  CComEdit* edit = canvas->GetInPlaceEdit();
  ASSERT_NE(nullptr, edit);
  EXPECT_EQ(L"Customer orders", vqtest::WindowText(edit->GetSafeHwnd()));
  RECT er;
  GetWindowRect(edit->GetSafeHwnd(), &er);
  MapWindowPoints(nullptr, Hwnd(), (POINT*)&er, 2);
  EXPECT_EQ(C(120, 12).x, er.left);
  vqtest::PostChars(edit->GetSafeHwnd(), L"Totals\r");
  vqtest::PumpFor(100);
  EXPECT_FALSE(canvas->IsEditing());
  EXPECT_EQ(L"Totals", std::wstring(Text(L"Static0", L"Text")));
  EXPECT_TRUE(page->IsModified());

  // Escape puts the starting text back: nothing changes.
  vqtest::PostKey(Hwnd(), VK_F2);
  vqtest::PumpFor(60);
  ASSERT_TRUE(canvas->IsEditing());
  vqtest::PostChars(edit->GetSafeHwnd(), L"Wrong");
  vqtest::PostChars(edit->GetSafeHwnd(), L"\x1b");
  vqtest::PumpFor(100);
  EXPECT_FALSE(canvas->IsEditing());
  EXPECT_EQ(L"Totals", std::wstring(Text(L"Static0", L"Text")));

  EXPECT_TRUE(page->Undo());
  EXPECT_EQ(L"Customer orders", std::wstring(Text(L"Static0", L"Text")));
  EXPECT_FALSE(page->IsModified());

  // A second plain click on the selected component opens it too.
  Click(C(200, 20));
  EXPECT_FALSE(canvas->IsEditing());
  Click(C(200, 20));
  vqtest::PumpFor(50);
  EXPECT_TRUE(canvas->IsEditing());
  Click(C(400, 330));
  EXPECT_FALSE(canvas->IsEditing());

  // Nothing for a Div, nor with two selected.
  Click(C(250, 250));
  vqtest::PostKey(Hwnd(), VK_F2);
  vqtest::PumpFor(50);
  EXPECT_FALSE(canvas->IsEditing());
  Click(C(50, 20));
  Click(C(200, 20), MK_SHIFT);
  vqtest::PostKey(Hwnd(), VK_F2);
  vqtest::PumpFor(50);
  EXPECT_FALSE(canvas->IsEditing());
}

TEST_F(Canvas, TheTypedTextGoesToMaskOrValueByType)
{
  // The table's columns, through the canvas's commit of an edited text.
  struct Row {
    const wchar_t* type;
    const wchar_t* property;
  } rows[] = {{L"MaskEdit", L"Mask"}, {L"Calendar", L"Value"}, {L"Edit", L"Text"}, {L"Image", L"Text"}};
  for (auto& row : rows) EXPECT_STREQ(row.property, NxdInPlaceProperty(NxdInPlaceCode(row.type))) << row.type;
  // Edit0 edited in place: into its Text.
  Click(C(300, 18));
  ASSERT_EQ(std::vector<std::wstring>{L"Edit0"}, Selected());
  vqtest::PostKey(Hwnd(), VK_F2);
  vqtest::PumpFor(60);
  ASSERT_TRUE(canvas->IsEditing());
  vqtest::PostChars(canvas->GetInPlaceEdit()->GetSafeHwnd(), L"7\t");
  vqtest::PumpFor(100);
  EXPECT_EQ(L"7", std::wstring(Text(L"Edit0", L"Text")));
  // Calendar0 (made through the component template) edited in place: into
  // its Value.
  Click(C(580, 18));
  ASSERT_EQ(std::vector<std::wstring>{L"Calendar0"}, Selected());
  vqtest::PostKey(Hwnd(), VK_F2);
  vqtest::PumpFor(60);
  ASSERT_TRUE(canvas->IsEditing());
  vqtest::PostChars(canvas->GetInPlaceEdit()->GetSafeHwnd(), L"20261224\t");
  vqtest::PumpFor(100);
  EXPECT_EQ(L"20261224", std::wstring(Text(L"Calendar0", L"Value")));
}

TEST_F(Canvas, ADoubleClickBindsTheHandlerAndAppendsItsSkeletonOnce)
{
  host.toolboxCommand = CommandOf(L"Button");
  Drag(C(40, 300), C(41, 301));
  Qz_NxdCompItem* made = canvas->GetPrimaryTracker()->m_pEntry;
  ASSERT_NE(nullptr, made);
  std::wstring name = made->GetPath().GetString();
  POINT in = C(60, 310);
  for (int i = 0; i < 2; i++) {
    vqtest::PumpFor(1000);  // past the click window
    PointerAt(in);
    vqtest::PostMouse(Hwnd(), WM_LBUTTONDOWN, in, MK_LBUTTON);
    vqtest::PostMouse(Hwnd(), WM_LBUTTONUP, in);
    vqtest::PostMouse(Hwnd(), WM_LBUTTONDBLCLK, in, MK_LBUTTON);
    vqtest::PostMouse(Hwnd(), WM_LBUTTONUP, in);
    vqtest::PumpFor(100);
  }
  EXPECT_EQ(1, host.appends);
  EXPECT_EQ(2, host.scriptShown);
  EXPECT_EQ(name + L"_OnClick", host.shownHandler);
  EXPECT_EQ(L"OnClick", host.shownEvent);
  EXPECT_EQ(name + L"_OnClick", std::wstring(made->GetEventFunction(L"OnClick")));
  EXPECT_NE(std::wstring::npos, host.script.find(L"function " + name + L"_OnClick("));
  // Button0 has its handler already: the double click only goes there.
  vqtest::PumpFor(1000);
  Click(C(50, 20));
  vqtest::PostMouse(Hwnd(), WM_LBUTTONDBLCLK, C(50, 20), MK_LBUTTON);
  vqtest::PumpFor(100);
  EXPECT_EQ(L"Button0_OnClick", host.shownHandler);
  EXPECT_EQ(2, host.appends);  // the host's script does not hold it yet
}

TEST_F(Canvas, LockControlsKeepsEverythingInPlace)
{
  Click(C(50, 20));
  host.lockControls = 1;
  Drag(C(50, 20), C(150, 120));
  RECT b = Rect(L"Button0");
  Drag(C(b.right + 2, b.bottom + 2), C(200, 200));
  EXPECT_EQ((RECT{8, 8, 112, 32}), Rect(L"Button0"));
  EXPECT_FALSE(page->CanUndo());
}

TEST_F(Canvas, TabOrderClicksNumberTheFormsComponentsInClickOrder)
{
  page->m_bTabOrderMode = TRUE;
  page->GetDrawCanvas().m_pTabOrderContainer = nullptr;  // the form
  page->GetDrawCanvas().m_nTabOrderPage = -1;
  page->m_nTabOrderNext = 1;
  // The form's components numbered 1, 2, 3 ... in list order first.
  int n = 1;
  for (int i = 0; i < host.objects.Count(); i++) {
    Qz_NxdCompItem* e = host.objects.GetAt(i);
    if (e->Kind == NXD_OBJ_COMPONENT && !e->Parent && e->GetWrapper()) e->GetWrapper()->SetTabIndex(n++);
  }
  ASSERT_EQ(1, Entry(L"Button0")->GetWrapper()->GetTabIndex());
  Click(C(300, 18));  // Edit0
  Click(C(200, 20));  // Static0
  EXPECT_EQ(1, Entry(L"Edit0")->GetWrapper()->GetTabIndex());
  EXPECT_EQ(2, Entry(L"Static0")->GetWrapper()->GetTabIndex());
  EXPECT_EQ(3, Entry(L"Button0")->GetWrapper()->GetTabIndex());
  EXPECT_EQ(3, page->m_nTabOrderNext);
  EXPECT_TRUE(Selected().empty());
  // Each changed index waits in the pending record for the mode's end.
  EXPECT_LE(1, page->GetPendingUndo().GetCount());
  // Ctrl+click continues after a component: Static0 keeps 2, the next is 3.
  Click(C(200, 20), MK_CONTROL);
  EXPECT_EQ(2, Entry(L"Static0")->GetWrapper()->GetTabIndex());
  EXPECT_EQ(3, page->m_nTabOrderNext);
  // A component of another container is not numbered.
  int inner = Entry(L"Div0::Static1")->GetWrapper()->GetTabIndex();
  Click(C(30, 70));
  EXPECT_EQ(inner, Entry(L"Div0::Static1")->GetWrapper()->GetTabIndex());
  page->m_bTabOrderMode = FALSE;
  page->GetPendingUndo().Clear();
}

TEST_F(Canvas, ARightPressSelectsTheComponentUnderItUnlessSelected)
{
  Click(C(50, 20));
  Click(C(300, 18), MK_SHIFT);
  ASSERT_EQ(2, page->GetSelectedCount());
  vqtest::PostMouse(Hwnd(), WM_RBUTTONDOWN, C(300, 18), MK_RBUTTON);  // selected: kept
  vqtest::PumpFor(50);
  EXPECT_EQ(2, page->GetSelectedCount());
  vqtest::PostMouse(Hwnd(), WM_RBUTTONDOWN, C(200, 20), MK_RBUTTON);
  vqtest::PumpFor(50);
  EXPECT_EQ(std::vector<std::wstring>{L"Static0"}, Selected());
  EXPECT_EQ(1, canvas->GetTrackerCount());
}

TEST_F(Canvas, InteractionModeCutsTheComponentOutOfTheCanvas)
{
  Click(C(50, 20));
  Qz_NxdCompItem* e = Entry(L"Button0");
  canvas->SetInteractionComponent(e->GetWrapper(), e);
  EXPECT_EQ(e->GetWrapper(), canvas->m_pInteraction);
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  ASSERT_EQ(COMPLEXREGION, GetWindowRgn(Hwnd(), rgn));
  POINT in = C(50, 20), out = C(200, 20);
  EXPECT_FALSE(PtInRegion(rgn, in.x, in.y));  // the hole: the mouse reaches the component
  EXPECT_TRUE(PtInRegion(rgn, out.x, out.y));
  EXPECT_EQ(CRectTracker::hatchedBorder, canvas->GetPrimaryTracker()->m_nStyle);
  // A press on the canvas ends it; persist data unchanged: no step.
  Click(C(200, 20));
  EXPECT_EQ(nullptr, canvas->m_pInteraction);
  EXPECT_EQ(ERROR, GetWindowRgn(Hwnd(), rgn));
  EXPECT_FALSE(page->CanUndo());
  DeleteObject(rgn);
}

TEST_F(Canvas, ScreenshotsOfASelectionAndOfTheRubberBand)
{
  Click(C(50, 20));
  Click(C(300, 18), MK_SHIFT);
  vqtest::PumpFor(200);
  EXPECT_TRUE(vqtest::CaptureWindowPng(window, L"..\\canvas_selection.png"));
  // The band half way, while the drag loop runs.
  Click(C(400, 330));
  POINT from = C(100, 270), to = C(420, 380);
  PointerAt(from);
  bool shot = false;
  int dark = 0;
  vqtest::PostMouse(Hwnd(), WM_LBUTTONDOWN, from, MK_LBUTTON);
  vqtest::PostMouse(Hwnd(), WM_MOUSEMOVE, to, MK_LBUTTON);
  // The band's top edge is on the screen: a dotted line (looked for from
  // the loop's turn until a busy machine has drawn it).
  vqtest::CallWhen(
      [&] {
        POINT a = vqtest::ClientToScreenPt(Hwnd(), {from.x + 10, from.y});
        vqtest::ScreenImage row = vqtest::GrabScreen(RECT{a.x, a.y, a.x + 200, a.y + 1});
        dark = 0;
        for (int x = 0; x < row.width; x++) dark += (row.At(x, 0) & 0xFF) < 0x80;
        return dark > 60;
      },
      [&] {
        shot = vqtest::CaptureWindowPng(window, L"..\\canvas_rubberband.png");
        vqtest::PostMouse(Hwnd(), WM_LBUTTONUP, to);
      },
      "the band's dotted top edge on the screen", 5000);
  vqtest::PumpUntil([&] { return shot; }, 8000);
  vqtest::PumpFor(100);
  EXPECT_TRUE(shot);
  EXPECT_LT(60, dark);
  EXPECT_EQ(nullptr, GetCapture());
}

// Three overlapping Divs of their own colours in the form's free area.
class PaintOrder : public Canvas {
 protected:
  void SetUp() override
  {
    Canvas::SetUp();
    if (HasFatalFailure()) return;
    Qz_XmlDOM doc(65001);
    const wchar_t* xml =
        L"<Form>"
        L"<Div Id=\"A\" Left=\"340\" Top=\"264\" Width=\"120\" Height=\"80\" BKColor=\"#FF0000\"/>"
        L"<Div Id=\"B\" Left=\"380\" Top=\"288\" Width=\"120\" Height=\"80\" BKColor=\"#00FF00\"/>"
        L"<Div Id=\"C\" Left=\"420\" Top=\"312\" Width=\"120\" Height=\"80\" BKColor=\"#0000FF\"/>"
        L"</Form>";
    ASSERT_TRUE(doc.LoadXML(xml, (int)wcslen(xml)));
    Qz_DOMElement* form = doc.GetRootList().FindTagRecurs(L"Form");
    ASSERT_NE(nullptr, form);
    for (int i = 0; i < form->GetChildElementCount(); ++i)
      ASSERT_NE(nullptr, page->CreateComponentFromXml(form->GetChildElement(i), L"Div"));
    vqtest::PumpFor(150);
  }
  void Select(std::initializer_list<const wchar_t*> paths)
  {
    page->ClearSelection();
    canvas->RemoveAllTrackers(TRUE);
    for (const wchar_t* p : paths) {
      page->SetComponentSelected(Entry(p), TRUE);
      canvas->AddTracker(Entry(p));
    }
    canvas->Invalidate();
  }
  // A copy of B pasted on the form one grid step off (a selected Div would
  // take it in), renamed B1 and coloured yellow.
  void PasteCopyOfB()
  {
    Select({L"B"});
    ASSERT_EQ(1, page->CopySelection());
    Select({});
    ASSERT_EQ(1, page->PasteComponents(0));
    ASSERT_EQ(1, page->GetSelectedCount());
    Qz_WString id(L"B1");
    ASSERT_EQ(1, host.SetObjectProperty(L"Id", id, 0, NXD_OBJ_COMPONENT, 1));
    Qz_WString yellow(L"#FFFF00");
    ASSERT_EQ(1, host.SetObjectProperty(L"BKColor", yellow, 0, NXD_OBJ_COMPONENT, 1));
  }
  // The Id of the component hit testing finds at a design point.
  std::wstring HitAt(POINT pt)
  {
    Qz_ComponentWrapper* w = page->GetMainForm().HitTestComponent(pt);
    return w ? w->GetID().GetString() : L"";
  }
  // The component whose colour the screen shows at a design point.
  std::wstring PaintedAt(POINT pt)
  {
    POINT s = vqtest::ClientToScreenPt(Hwnd(), C(pt.x, pt.y));
    vqtest::ScreenImage img = vqtest::GrabScreen(RECT{s.x, s.y, s.x + 1, s.y + 1});
    if (img.width != 1) return L"<no screen>";
    return ColourName(img.At(0, 0));
  }
  static std::wstring ColourName(unsigned px)
  {
    const struct {
      unsigned rgb;
      const wchar_t* id;
    } colours[] = {{0xFF0000, L"A"}, {0x00FF00, L"B"}, {0x0000FF, L"C"}, {0xFFFF00, L"B1"}};
    for (auto& c : colours) {
      int d = 0;
      for (int shift = 0; shift < 24; shift += 8) d += std::abs((int)((px >> shift) & 0xFF) - (int)((c.rgb >> shift) & 0xFF));
      if (d < 60) return c.id;
    }
    wchar_t t[16];
    swprintf(t, 16, L"#%06X", px);
    return t;
  }
  // The pixels of the page that differ between what is on the screen once
  // the messages have run and what a repaint of the whole page draws
  // (-1: no screen); a screenshot is kept when any do.
  int DifferingFromWholeRepaint(const char* stage)
  {
    RECT pr;
    GetClientRect(page->GetSafeHwnd(), &pr);
    MapWindowPoints(page->GetSafeHwnd(), nullptr, (POINT*)&pr, 2);
    vqtest::PumpFor(300);
    vqtest::ScreenImage left = vqtest::GrabScreen(pr);
    RedrawWindow(page->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    vqtest::PumpFor(300);
    vqtest::ScreenImage whole = vqtest::GrabScreen(pr);
    if (left.width == 0 || left.width != whole.width || left.height != whole.height) return -1;
    int n = 0;
    // A shade or two of a themed button's face may differ between paints.
    auto apart = [](unsigned a, unsigned b) {
      for (int shift = 0; shift < 24; shift += 8)
        if (std::abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)) > 24) return true;
      return false;
    };
    for (size_t i = 0; i < left.pixels.size(); ++i) n += apart(left.pixels[i], whole.pixels[i]);
    if (n) vqtest::CaptureWindowPng(window, (L"..\\canvas_creation_" + std::wstring(stage, stage + strlen(stage)) + L".png").c_str());
    return n;
  }
  std::vector<int> TabOrders(std::initializer_list<const wchar_t*> paths)
  {
    std::vector<int> out;
    for (const wchar_t* p : paths) out.push_back(Entry(p) && Entry(p)->GetWrapper() ? Entry(p)->GetWrapper()->GetTabIndex() : -99);
    return out;
  }
  std::vector<std::wstring> ListOrder()
  {
    std::vector<std::wstring> out;
    Qz_ComponentWrapperList* list = page->GetMainForm().GetWrapperList();
    for (int i = 0; i < list->Count(); ++i) out.push_back(list->GetAt(i)->GetID().GetString());
    return out;
  }
};

TEST_F(PaintOrder, WhatIsDrawnOnTopIsWhatIsClicked)
{
  enum Stage { Made, AToFront, CToBack, Pasted, DeleteUndone };
  const struct {
    Stage stage;
    POINT at;
    const wchar_t* top;
  } rows[] = {
      {Made, {350, 274}, L"A"},         {Made, {400, 300}, L"B"},         {Made, {440, 330}, L"C"},
      {Made, {480, 360}, L"C"},         {Made, {530, 385}, L"C"},         {AToFront, {400, 300}, L"A"},
      {AToFront, {440, 330}, L"A"},     {AToFront, {480, 360}, L"C"},     {CToBack, {480, 360}, L"B"},
      {CToBack, {440, 330}, L"A"},      {CToBack, {530, 385}, L"C"},      {Pasted, {400, 310}, L"B1"},
      {Pasted, {480, 360}, L"B1"},      {Pasted, {350, 274}, L"A"},       {Pasted, {530, 385}, L"C"},
      {DeleteUndone, {400, 310}, L"B1"}, {DeleteUndone, {480, 360}, L"B1"}, {DeleteUndone, {350, 274}, L"A"},
      {DeleteUndone, {530, 385}, L"C"},  {DeleteUndone, {440, 330}, L"B1"},
  };
  std::vector<int> tabsBeforeDelete;
  std::vector<std::wstring> orderBeforeDelete;
  for (Stage stage : {Made, AToFront, CToBack, Pasted, DeleteUndone}) {
    switch (stage) {
    case Made: break;
    case AToFront:
      Select({L"A"});
      page->BringToFront();
      break;
    case CToBack:
      Select({L"C"});
      page->SendToBack();
      break;
    case Pasted: {
      Select({L"B"});
      PasteCopyOfB();
      ASSERT_NE(nullptr, Entry(L"B1"));
      EXPECT_EQ((RECT{388, 296, 508, 376}), Rect(L"B1"));
      break;
    }
    case DeleteUndone:
      tabsBeforeDelete = TabOrders({L"A", L"B", L"C", L"B1"});
      orderBeforeDelete = ListOrder();
      // Selected out of their order: the undo must not follow the selection.
      Select({L"B", L"A", L"B1", L"C"});
      ASSERT_EQ(1, page->DeleteSelection());
      ASSERT_EQ(nullptr, Entry(L"A"));
      ASSERT_EQ(1, page->Undo());
      EXPECT_EQ(orderBeforeDelete, ListOrder());
      EXPECT_EQ(tabsBeforeDelete, TabOrders({L"A", L"B", L"C", L"B1"}));
      break;
    }
    Select({});
    vqtest::PumpFor(150);
    for (auto& r : rows) {
      if (r.stage != stage) continue;
      const std::string where = std::to_string(stage) + " at " + std::to_string(r.at.x) + "," + std::to_string(r.at.y);
      EXPECT_EQ(r.top, HitAt(r.at)) << where;
      EXPECT_EQ(r.top, PaintedAt(r.at)) << where;
      // A click there selects it.
      Click(C(r.at.x, r.at.y));
      ASSERT_EQ(1, page->GetSelectedCount()) << where;
      EXPECT_EQ(r.top, std::wstring(page->GetSelected(0)->GetID().GetString())) << where;
      NoClickWindow();
    }
  }
}

// The handles of the lowest component show over the components above it.
TEST_F(PaintOrder, SelectionHandlesAreDrawnAboveEveryComponent)
{
  Select({L"C"});
  page->SendToBack();
  Select({L"C"});
  vqtest::PumpFor(200);
  CTracker* t = canvas->GetPrimaryTracker();
  ASSERT_NE(nullptr, t);
  // The top-left handle lies on A and B (C's corner is inside both).
  const int size = t->GetHandleSize();
  ASSERT_LT(2, size);
  const CRect r = t->m_rect;
  POINT s = vqtest::ClientToScreenPt(Hwnd(), {r.left - size, r.top - size});
  vqtest::ScreenImage img = vqtest::GrabScreen(RECT{s.x, s.y, s.x + size, s.y + size});
  ASSERT_EQ(size, img.width);
  int covered = 0;
  for (int y = 1; y < size - 1; ++y)
    for (int x = 1; x < size - 1; ++x) covered += ColourName(img.At(x, y)).size() < 3;
  EXPECT_EQ(0, covered) << "handle pixels showing a component's colour";
  // And after a component above repaints on its own.
  HWND b = Entry(L"B")->GetComponent()->GetHandle();
  ASSERT_TRUE(IsWindow(b));
  RedrawWindow(b, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  vqtest::PumpFor(200);
  img = vqtest::GrabScreen(RECT{s.x, s.y, s.x + size, s.y + size});
  covered = 0;
  for (int y = 1; y < size - 1; ++y)
    for (int x = 1; x < size - 1; ++x) covered += ColourName(img.At(x, y)).size() < 3;
  EXPECT_EQ(0, covered) << "after a repaint of B";
}

// For a person to look at: a pasted copy over its original.
TEST_F(PaintOrder, ScreenshotOfAPastedCopyOnTop)
{
  PasteCopyOfB();
  ASSERT_NE(nullptr, Entry(L"B1"));
  vqtest::PumpFor(300);
  EXPECT_EQ(L"B1", PaintedAt({400, 310}));
  EXPECT_TRUE(vqtest::CaptureWindowPng(window, L"..\\canvas_pasted_on_top.png"));
}

// ---------------------------------------------------------------------------
// The plain rules
// ---------------------------------------------------------------------------

TEST(CanvasRules, SnapToGridMovesTheEdgesOfTheHandle)
{
  Qz_ComponentWrapper wrapper;
  CTracker t;
  t.m_pComponent = &wrapper;  // only trackers of components snap
  struct Row {
    int handle;
    RECT in, out;
  } rows[] = {
      // Right edge at design 21 and 19 (canvas 29, 27).
      {CRectTracker::hitRight, {16, 16, 29, 40}, {16, 16, 32, 40}},
      {CRectTracker::hitRight, {16, 16, 27, 40}, {16, 16, 24, 40}},
      // Edges on a grid line stay, whichever handle drags them.
      {CRectTracker::hitBottomRight, {16, 16, 32, 40}, {16, 16, 32, 40}},
      {CRectTracker::hitTopLeft, {16, 16, 29, 41}, {16, 16, 29, 41}},
      // The handle's own edges only.
      {CRectTracker::hitTopLeft, {13, 19, 29, 41}, {16, 16, 29, 41}},
      {CRectTracker::hitBottom, {13, 19, 29, 45}, {13, 19, 29, 48}},
      {CRectTracker::hitLeft, {11, 19, 29, 45}, {8, 19, 29, 45}},
      // The middle moves the whole rectangle by its corner's offset.
      {CRectTracker::hitMiddle, {19, 21, 39, 41}, {16, 24, 36, 44}},
      // Left of the margin: the remainder keeps its sign.
      {CRectTracker::hitLeft, {5, 19, 29, 45}, {8, 19, 29, 45}},
  };
  for (auto& row : rows) {
    RECT r = row.in;
    t.SnapToGrid(row.handle, &r);
    EXPECT_EQ(row.out, r) << "handle " << row.handle << " from " << row.in;
  }
  // No snapping for the empty tracker (the rubber band) or a grid of 1.
  CTracker band;
  RECT r{16, 16, 29, 40};
  band.SnapToGrid(CRectTracker::hitRight, &r);
  EXPECT_EQ((RECT{16, 16, 29, 40}), r);
  t.m_nGridStep = 1;
  t.SnapToGrid(CRectTracker::hitRight, &r);
  EXPECT_EQ((RECT{16, 16, 29, 40}), r);
}

TEST(CanvasRules, TheInPlaceTypeTable)
{
  struct Row {
    const wchar_t* type;
    int code;
    const wchar_t* event;
  } rows[] = {
      {L"Button", 0, L"OnClick"},     {L"static", 0, nullptr},       {L"MaskEdit", 1, L"OnChanged"},
      {L"Calendar", 3, L"OnChanged"}, {L"Spin", 0, L"OnClieckUpDown"}, {L"Grid", -1, nullptr},
      {L"TreeView ", -1, L"OnClick"}, {L"TreeView", -2, nullptr},    {L"Radio", -1, L"OnChanged"},
      {L"Unknown", -2, nullptr},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(testing::Message() << std::string(row.type, row.type + wcslen(row.type)));
    EXPECT_EQ(row.code, NxdInPlaceCode(row.type));
    const wchar_t* e = NxdDefaultEvent(row.type, nullptr);
    if (row.event) {
      EXPECT_STREQ(row.event, e);
    } else {
      EXPECT_EQ(nullptr, e);
    }
  }
  EXPECT_EQ(nullptr, NxdInPlaceProperty(-1));
}

// What a creation leaves on the screen (a drop over and inside other
// components, a paste of several, an undone deletion) is what a repaint of
// the whole page draws: nothing is left half drawn or drawn over.
TEST_F(PaintOrder, WhatACreationLeavesOnScreenIsWhatAWholeRepaintDraws)
{
  auto differing = [&](const char* stage) { return DifferingFromWholeRepaint(stage); };
  host.toolboxCommand = CommandOf(L"Button");
  ASSERT_NE(0, host.toolboxCommand);
  ASSERT_EQ(0, differing("start"));
  // A button drawn across A, B and C, selected with its handles.
  Drag(C(330, 300), C(520, 330));
  ASSERT_EQ(L"Button1", std::wstring(canvas->GetPrimaryTracker()->m_pEntry->GetPath()));
  EXPECT_EQ(0, differing("over"));
  // A static drawn inside A.
  host.toolboxCommand = CommandOf(L"Static");
  Drag(C(346, 270), C(420, 290));
  ASSERT_EQ(L"A::Static0", std::wstring(canvas->GetPrimaryTracker()->m_pEntry->GetPath()));
  EXPECT_EQ(0, differing("inside"));
  // Copies of A and B pasted.
  Select({L"A", L"B"});
  ASSERT_EQ(1, page->CopySelection());
  Select({});
  ASSERT_EQ(1, page->PasteComponents(0));
  EXPECT_EQ(0, differing("pasted"));
  // B deleted and the deletion undone.
  Select({L"B"});
  ASSERT_EQ(1, page->DeleteSelection());
  vqtest::PumpFor(150);
  ASSERT_EQ(1, page->Undo());
  EXPECT_EQ(0, differing("undone"));
}

// Components made one after another with no message between them (as a run
// of a script's or a test's calls makes them): once the messages run, each
// is painted, and what waited to be painted before them is painted too.
TEST_F(PaintOrder, CreationsInARowPaintThemAndWhatWaitedBefore)
{
  ASSERT_EQ(0, DifferingFromWholeRepaint("row_start"));
  // A stale drawing over A that only A's own repaint puts right; A waits to
  // be painted.
  HWND a = Entry(L"A")->GetComponent()->GetHandle();
  ASSERT_TRUE(IsWindow(a));
  RECT all;
  GetClientRect(a, &all);
  HDC dc = GetDC(a);
  FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
  ReleaseDC(a, dc);
  InvalidateRect(a, nullptr, TRUE);
  const struct {
    const wchar_t* type;
    RECT at;
    const wchar_t* container;
    const wchar_t* path;
  } rows[] = {
      {L"Button", {20, 300, 100, 322}, nullptr, L"Button1"},     // on the free form
      {L"Button", {350, 280, 450, 300}, nullptr, L"Button2"},    // over A and B
      {L"Static", {430, 330, 500, 350}, L"C", L"C::Static0"},   // inside C
      {L"Shape", {200, 300, 260, 340}, nullptr, L"Shape1"},      // drawn by the form
  };
  for (const auto& r : rows) {
    host.toolboxCommand = CommandOf(r.type);
    ASSERT_NE(0, host.toolboxCommand);
    Qz_NxdCompItem* made = page->CreateComponentAt(r.at.left, r.at.top, r.at.right, r.at.bottom,
                                                   r.container ? Entry(r.container) : nullptr);
    ASSERT_NE(nullptr, made) << r.path;
    EXPECT_STREQ(r.path, made->GetPath());
  }
  EXPECT_TRUE(GetWindowLongPtrW(page->GetMainForm().GetHandle(), GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(0, DifferingFromWholeRepaint("row"));
  EXPECT_EQ(L"A", PaintedAt({345, 268}));
}

}  // namespace
