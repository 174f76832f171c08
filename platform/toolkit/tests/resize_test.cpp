// Resizable dialogs: anchors at two sizes, rebasing, the minimum size, the
// size grip, and named placements that survive a new dialog (a restart).
#include "tk_test_common.h"
#include <stdio.h>
#include <gtest/gtest.h>
#include <VqTestSupport.h>

using tktest::ChildRect;
using tktest::Client;

namespace {

// The name passed to the base constructor becomes the program part of the profile path, so the
// keys the tests delete by hand must contain the same text.
class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"TkTests") {}
};
CTestApp theApp;

// MFC accepts a registry key only once per application object and asserts on a second call in
// debug builds, while this runs before every fixture test; the static flag lets only the first
// call through.
void UseTestProfile() {
  static bool done = false;
  if (!done) theApp.SetRegistryKey(L"VelquinTests");
  done = true;
}

enum { ID_FILL = 101, ID_CORNER = 102, ID_LEFTBOTTOM = 103, ID_MIDDLE = 104, ID_FIXED = 105 };

// Only the WS_CHILD bit of the argument is looked at: it selects one of two templates whose own
// styles are fixed, and other bits have no effect. Both are static, so the returned reference
// stays valid.
const tktest::Template& AnchorTemplate(DWORD extraStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU) {
  static std::vector<tktest::Item> items = {
      {ID_FILL, L"Edit", L"fill", WS_BORDER, 7, 7, 120, 60},
      {ID_CORNER, L"Button", L"OK", BS_PUSHBUTTON, 140, 80, 50, 14},
      {ID_LEFTBOTTOM, L"Static", L"left bottom", 0, 7, 80, 60, 10},
      {ID_MIDDLE, L"Button", L"middle", BS_GROUPBOX, 60, 7, 60, 20},
      {ID_FIXED, L"Static", L"fixed", 0, 140, 7, 40, 10},
  };
  static tktest::Template popup(L"Anchors", 200, 100, WS_POPUP | WS_CAPTION | WS_SYSMENU, items);
  static tktest::Template child(L"", 200, 100, WS_CHILD, items);
  return extraStyle & WS_CHILD ? child : popup;
}

// The first anchor given to SetResize steers the control's top left corner and the second its
// bottom right. Equal anchors move a control, different ones stretch it. ID_FIXED is left
// unregistered on purpose and must stay put, so four controls are registered.
class CAnchorDialog : public CXTResizeDialog {
 public:
  BOOL OnInitDialog() override {
    CXTResizeDialog::OnInitDialog();
    SetResize(ID_FILL, TkAnchor::TopLeft, TkAnchor::BottomRight);
    SetResize(ID_CORNER, TkAnchor::BottomRight, TkAnchor::BottomRight);
    SetResize(ID_LEFTBOTTOM, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
    // When the width grows by 100, the left edge moves 30 and the right edge 70, so the box gets
    // 40 wider; the zero vertical fractions hold it at its height.
    SetResize(ID_MIDDLE, TkAnchor(0.3, 0), TkAnchor(0.7, 0));
    return TRUE;
  }
};

class Resize : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestProfile();
    ASSERT_TRUE(dlg.CreateIndirect(AnchorTemplate().Get(), nullptr));
    // Kept apart from the dialog object because some tests destroy the window themselves and the
    // object then forgets its handle; TearDown checks this copy.
    hwnd = dlg.GetSafeHwnd();
    vqtest::PumpFor(50);
  }
  void TearDown() override {
    if (::IsWindow(hwnd)) dlg.DestroyWindow();
    // MFC normally frees its temporary window wrappers in idle processing, so they are dropped
    // here after each test.
    AfxDeleteTempMaps();
  }
  // The window grows so that its client area grows by dx, dy.
  void Grow(int dx, int dy) {
    // Starts from the present client size, so successive calls add up and negative amounts shrink
    // the window.
    CSize c = Client(hwnd);
    tktest::SetClientSize(hwnd, c.cx + dx, c.cy + dy);
    vqtest::PumpFor(20);
  }
  CAnchorDialog dlg;
  HWND hwnd = nullptr;
};

TEST_F(Resize, AnchoredControlsFollowTheSizeChangeBothWays) {
  struct Case {
    int id;
    // Not a real rectangle but four separate shifts: (30, 0, 70, 0) means left plus 30 and right
    // plus 70.
    CRect delta;  // what grows by (100, 50) adds to each side
  } cases[] = {
      {ID_FILL, CRect(0, 0, 100, 50)},      {ID_CORNER, CRect(100, 50, 100, 50)},
      {ID_LEFTBOTTOM, CRect(0, 50, 0, 50)}, {ID_MIDDLE, CRect(30, 0, 70, 0)},
      {ID_FIXED, CRect(0, 0, 0, 0)},
  };
  std::vector<CRect> before;
  for (const Case& c : cases) before.push_back(ChildRect(hwnd, c.id));
  Grow(100, 50);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const CRect& b = before[i];
    const CRect& d = cases[i].delta;
    CRect expected(b.left + d.left, b.top + d.top, b.right + d.right, b.bottom + d.bottom);
    EXPECT_EQ(expected, ChildRect(hwnd, cases[i].id)) << "control " << cases[i].id;
  }
  // Going back to the first size must give the first rectangles exactly, with no drift left over
  // from the way out.
  Grow(-100, -50);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(before[i], ChildRect(hwnd, cases[i].id)) << cases[i].id;
}

TEST_F(Resize, FractionsRoundToPixels) {
  struct Case {
    double fraction;
    int change;
    // Halves round upwards, also below zero: 0.5 of 7 is 3.5 and gives 4, while 0.5 of -7 is -3.5
    // and gives -3.
    int moved;
  } cases[] = {{0.3, 100, 30}, {0.3, 15, 5}, {0.5, 7, 4}, {0.5, -7, -3}, {0.7, -50, -35}, {0.9, 11, 10}};
  for (const Case& c : cases) {
    // The rectangle starts at 0 and only the width changes, so the resulting left edge is the
    // shift itself.
    CRect r = TkAnchoredRect(CRect(0, 0, 10, 10), CSize(100, 100), CSize(100 + c.change, 100),
                             TkAnchor(c.fraction, 0), TkAnchor(c.fraction, 0));
    EXPECT_EQ(c.moved, r.left) << c.fraction << " of " << c.change;
  }
}

TEST_F(Resize, SetResizeAgainRebasesTheControl) {
  // Makes the client size differ from the one at creation. A base still tied to the old size would
  // shift the control by 50, 25 at the next growth instead of 10, 5.
  Grow(40, 20);
  // Moved by the program, then anchored anew: the new place and size are the base.
  ::MoveWindow(::GetDlgItem(hwnd, ID_CORNER), 20, 30, 60, 25, TRUE);
  dlg.SetResize(ID_CORNER, TkAnchor::BottomRight, TkAnchor::BottomRight);
  // Anchoring the same control twice replaces its entry instead of adding a fifth.
  EXPECT_EQ(4, dlg.GetResizeCount());
  Grow(10, 5);
  // The new base is (20, 30, 80, 55), and both corners move by 10, 5.
  EXPECT_EQ(CRect(30, 35, 90, 60), ChildRect(hwnd, ID_CORNER));
  EXPECT_TRUE(dlg.RemoveResize(ID_CORNER));
  // Once removed, the control keeps its last place: it neither follows the growth nor jumps back.
  Grow(10, 5);
  EXPECT_EQ(CRect(30, 35, 90, 60), ChildRect(hwnd, ID_CORNER));
}

TEST_F(Resize, TopLevelGetsFrameGripAndMinimumSize) {
  // The template does not ask for a sizing frame, so the style must have been added by the dialog.
  EXPECT_TRUE(dlg.GetStyle() & WS_THICKFRAME);
  CRect win;
  dlg.GetWindowRect(&win);
  MINMAXINFO mmi{};
  dlg.SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  // The window has not been resized yet, so its present size is the one it was created with, and
  // that is the minimum.
  EXPECT_EQ(win.Width(), mmi.ptMinTrackSize.x);
  EXPECT_EQ(win.Height(), mmi.ptMinTrackSize.y);
  HWND grip = dlg.GetSizeGrip();
  ASSERT_NE(nullptr, grip);
  EXPECT_TRUE(::GetWindowLongPtrW(grip, GWL_STYLE) & SBS_SIZEGRIP);
  Grow(60, 30);
  // Screen coordinates at first, then mapped to the dialog's client area, where the grip must end
  // exactly in the bottom right corner.
  CRect g;
  ::GetWindowRect(grip, &g);
  ::MapWindowPoints(nullptr, hwnd, (LPPOINT)&g, 2);
  EXPECT_EQ(Client(hwnd).cx, g.right);
  EXPECT_EQ(Client(hwnd).cy, g.bottom);
}

TEST_F(Resize, ChildDialogHasNoFrameNorGripAndFollowsItsClientSize) {
  CAnchorDialog child;
  ASSERT_TRUE(child.CreateIndirect(AnchorTemplate(WS_CHILD).Get(), &dlg));
  EXPECT_FALSE(child.GetStyle() & WS_THICKFRAME);
  EXPECT_EQ(nullptr, child.GetSizeGrip());
  CRect before = ChildRect(child.GetSafeHwnd(), ID_CORNER);
  CSize c = Client(child.GetSafeHwnd());
  // The child template has neither border nor caption, so its client size can be passed as a
  // window size. The size message is sent during this call, so no pumping is needed before the
  // check.
  child.SetWindowPos(nullptr, 0, 0, c.cx + 20, c.cy + 10, SWP_NOMOVE | SWP_NOZORDER);
  before.OffsetRect(20, 10);
  EXPECT_EQ(before, ChildRect(child.GetSafeHwnd(), ID_CORNER));
  child.DestroyWindow();
}

CRect WindowRect(HWND w) {
  CRect r;
  ::GetWindowRect(w, &r);
  return r;
}

// The key is deleted first, because a placement left by an earlier run would make the first
// restore succeed.
TEST_F(Resize, PlacementSurvivesANewDialog) {
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VelquinTests\\TkTests\\TkTestPlacement");
  EXPECT_FALSE(dlg.RestorePlacement(L"TkTestPlacement"));  // nothing saved: nothing changes
  dlg.SetWindowPos(nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Grow(80, 40);
  CRect saved = WindowRect(hwnd);
  CRect fill = ChildRect(hwnd, ID_FILL);
  EXPECT_TRUE(dlg.StorePlacement(L"TkTestPlacement"));
  dlg.DestroyWindow();

  CAnchorDialog again;
  ASSERT_TRUE(again.CreateIndirect(AnchorTemplate().Get(), nullptr));
  CRect fresh = WindowRect(again.GetSafeHwnd());
  // Guards the test itself: if the new dialog already opened at the saved place, the restore below
  // would prove nothing.
  EXPECT_NE(saved, fresh);
  EXPECT_TRUE(again.RestorePlacement(L"TkTestPlacement"));
  EXPECT_EQ(saved, WindowRect(again.GetSafeHwnd()));
  EXPECT_EQ(fill, ChildRect(again.GetSafeHwnd(), ID_FILL));  // the anchors followed
  again.DestroyWindow();
}

TEST_F(Resize, AutoPlacementStoresOnDestroy) {
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VelquinTests\\TkTests\\TkTestAuto");
  // FALSE only says that nothing was saved yet; the call still arranges for the placement to be
  // stored when the window is destroyed.
  EXPECT_FALSE(dlg.AutoPlacement(L"TkTestAuto"));
  Grow(30, 30);
  CRect saved = WindowRect(hwnd);
  dlg.DestroyWindow();
  CAnchorDialog again;
  ASSERT_TRUE(again.CreateIndirect(AnchorTemplate().Get(), nullptr));
  EXPECT_TRUE(again.AutoPlacement(L"TkTestAuto"));
  EXPECT_EQ(saved.Size(), WindowRect(again.GetSafeHwnd()).Size());
  again.DestroyWindow();
}

TEST_F(Resize, PlacementOffEveryMonitorComesBackCentredOnTheOwner) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600,
                             500, nullptr, nullptr));
  CAnchorDialog owned;
  ASSERT_TRUE(owned.CreateIndirect(AnchorTemplate().Get(), &owner));
  // Left, top, right and bottom, so the saved size is 500 by 400. That size must survive although
  // the position is given up.
  int offScreen[4] = {-20000, -20000, -19500, -19600};
  CTkStateStore(L"TkTestFar").WriteInts(L"Placement", offScreen, 4);
  EXPECT_TRUE(owned.RestorePlacement(L"TkTestFar"));
  CRect r = WindowRect(owned.GetSafeHwnd());
  EXPECT_EQ(CSize(500, 400), r.Size());
  CPoint centre = WindowRect(owner.GetSafeHwnd()).CenterPoint();
  // Halving odd sizes in whole pixels can put the centres one pixel apart.
  EXPECT_LE(abs(r.CenterPoint().x - centre.x), 1);
  EXPECT_LE(abs(r.CenterPoint().y - centre.y), 1);
  owned.DestroyWindow();
  owner.DestroyWindow();
}

TEST_F(Resize, ValuesThatDoNotParseReadAsAbsent) {
  CTkStateStore store(L"TkTestStore");
  struct Case {
    const wchar_t* text;
    // A read succeeds only with exactly the requested number of integers; too few, too many or a
    // non-number fails the whole value.
    BOOL ok;
  } cases[] = {{L"1,2,3,4", TRUE}, {L"1,2,3", FALSE}, {L"1,x,3,4", FALSE}, {L"1,2,3,4,5", FALSE}, {L"", FALSE}};
  for (const Case& c : cases) {
    store.WriteText(L"Value", c.text);
    int v[4] = {};
    EXPECT_EQ(c.ok, store.ReadInts(L"Value", v, 4)) << c.text;
  }
  CString text;
  EXPECT_FALSE(store.ReadText(L"NeverWritten", text));
  // Includes 0 and 255 to show that a zero byte does not end the data and that high values come
  // back unchanged.
  BYTE bytes[] = {0, 1, 2, 255};
  EXPECT_TRUE(store.WriteBinary(L"Bytes", bytes, 4));
  CByteArray back;
  ASSERT_TRUE(store.ReadBinary(L"Bytes", back));
  ASSERT_EQ(4, back.GetSize());
  EXPECT_EQ(255, back[3]);
}

TEST(WindowPos, SavedRectangleAndShowCommandComeBack) {
  // This test has no fixture, so it must set the registry key itself, in case it runs alone or
  // first.
  UseTestProfile();
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), L"Frame", WS_OVERLAPPEDWINDOW, 30, 40, 500, 300, nullptr,
                             nullptr));
  CXTWindowPos pos;
  ASSERT_TRUE(pos.SaveWindowPos(&frame, L"TkTestWindowPos"));
  frame.MoveWindow(200, 200, 300, 200);
  CXTWindowPos loaded;
  EXPECT_TRUE(loaded.LoadWindowPos(&frame, L"TkTestWindowPos"));
  EXPECT_EQ(CRect(30, 40, 530, 340), WindowRect(frame.GetSafeHwnd()));
  // Loading moves the window but does not show it; the show command is only handed out through
  // GetShowCmd.
  EXPECT_FALSE(frame.IsWindowVisible());
  EXPECT_EQ(SW_SHOWNORMAL, loaded.GetShowCmd());

  frame.ShowWindow(SW_SHOWMAXIMIZED);
  vqtest::PumpFor(50);
  ASSERT_TRUE(pos.SaveWindowPos(&frame, L"TkTestWindowPos"));
  // Without a window, loading just reads the saved values.
  EXPECT_TRUE(loaded.LoadWindowPos(nullptr, L"TkTestWindowPos"));
  EXPECT_EQ(SW_SHOWMAXIMIZED, loaded.GetShowCmd());

  // This layout has a fifth number, the show command, after the four edges.
  int offScreen[5] = {-20000, -20000, -19500, -19600, SW_SHOWNORMAL};
  CTkStateStore(L"TkTestWindowPos").WriteInts(L"Placement", offScreen, 5);
  frame.ShowWindow(SW_RESTORE);
  CRect now = WindowRect(frame.GetSafeHwnd());
  // Unlike the dialogs, which are centred on their owner, an unreachable rectangle is refused here
  // and the window stays where it is.
  EXPECT_FALSE(loaded.LoadWindowPos(&frame, L"TkTestWindowPos"));
  EXPECT_EQ(now, WindowRect(frame.GetSafeHwnd()));
  frame.DestroyWindow();
}

}  // namespace

namespace {

// Runs the demo program (its dialog keeps its placement under "TkDemoDialog")
// and answers the rectangle it reported when it closed.
CRect RunDemo(const std::wstring& extraArgs) {
  wchar_t dir[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, dir);  // the program folder
  // The old report is deleted before the run, so a demo that fails to write one cannot pass off
  // the previous result as its own.
  std::wstring report = std::wstring(dir) + L"\\tests\\tkdemo-report.txt";
  ::DeleteFileW(report.c_str());
  std::wstring cmd = L"\"" + std::wstring(dir) + L"\\tests\\tkdemo.exe\" /key VelquinTests /close 400 /report \"" +
                     report + L"\" " + extraArgs;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // constant.
  if (!::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return CRect();
  DWORD waited = ::WaitForSingleObject(pi.hProcess, 20000);
  // A demo that hangs for 20 seconds is ended, so that it does not outlive the test.
  if (waited != WAIT_OBJECT_0) ::TerminateProcess(pi.hProcess, 1);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  CRect r;
  FILE* f = _wfopen(report.c_str(), L"r");
  if (!f) return CRect();
  // All four numbers must be read; otherwise the result is the empty rectangle, which also stands
  // for a failed start or a missing report.
  if (fscanf(f, "%ld %ld %ld %ld", &r.left, &r.top, &r.right, &r.bottom) != 4) r = CRect();
  fclose(f);
  return r;
}

// The three runs depend on their order: the first starts with no saved placement, the second
// changes only the size, and the third must repeat the second.
TEST(Restart, TheDemoDialogComesBackWhereItWasLeft) {
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VelquinTests\\Velquin toolkit demo\\TkDemoDialog");
  CRect fresh = RunDemo(L"");
  ASSERT_FALSE(fresh.IsRectEmpty());
  CRect resized = RunDemo(L"/size 700x420");
  EXPECT_EQ(CSize(700, 420), resized.Size());
  EXPECT_EQ(fresh.TopLeft(), resized.TopLeft());
  // A new run, nothing asked: the last placement.
  EXPECT_EQ(resized, RunDemo(L""));
}

}  // namespace
