// The rectangle tracker: hit tests over both handle placements and inverted
// rectangles, and the tracking loop driven by queued mouse messages.
#include <gtest/gtest.h>
#include "dlg_test_util.h"
#include <vector>

namespace {

// Checks the rectangle tracker against fixed expected values: a table of hits, pixels read from a
// memory bitmap, and whole drags. Track blocks until its loop ends, so a drag test queues its
// moves, and usually the message that ends them, before calling it and comparing the final
// rectangle. TrackerWindow supplies the window that takes the capture, and its PointerAt comes
// before the messages are posted. CTestTracker logs the hooks the loop calls, and CHiddenTracker
// adds a switch for the outline.
struct HitRow {
  RECT rect;
  UINT style;
  POINT point;
  int hit;         // HitTest
  int normalized;  // NormalizeHit(hit)
};

const UINT kOut = CRectTracker::resizeOutside | CRectTracker::solidLine;
const UINT kIn = CRectTracker::resizeInside | CRectTracker::solidLine;

// The points follow from a handle size of 8. Outside (100,100)-(200,160) the top-left handle
// covers 92 to 99 on both axes, so (95,95) gives 0; placed inside it covers 100 to 107, so
// (102,102) does. The side from 100 to 120 is 20 wide, under 3 * 8, so (110,102) falls through to
// the middle.
const HitRow kHits[] = {
    // Handles outside (size 8) around (100,100)-(200,160).
    {{100, 100, 200, 160}, kOut, {95, 95}, 0, 0},
    {{100, 100, 200, 160}, kOut, {203, 95}, 1, 1},
    {{100, 100, 200, 160}, kOut, {203, 163}, 2, 2},
    {{100, 100, 200, 160}, kOut, {95, 163}, 3, 3},
    {{100, 100, 200, 160}, kOut, {150, 95}, 4, 4},
    {{100, 100, 200, 160}, kOut, {203, 130}, 5, 5},
    {{100, 100, 200, 160}, kOut, {150, 163}, 6, 6},
    {{100, 100, 200, 160}, kOut, {95, 130}, 7, 7},
    {{100, 100, 200, 160}, kOut, {150, 130}, 8, 8},
    {{100, 100, 200, 160}, kOut, {300, 300}, -1, -1},
    // Handles inside.
    {{100, 100, 200, 160}, kIn, {102, 102}, 0, 0},
    {{100, 100, 200, 160}, kIn, {197, 102}, 1, 1},
    {{100, 100, 200, 160}, kIn, {197, 157}, 2, 2},
    {{100, 100, 200, 160}, kIn, {102, 157}, 3, 3},
    {{100, 100, 200, 160}, kIn, {150, 102}, 4, 4},
    {{100, 100, 200, 160}, kIn, {197, 130}, 5, 5},
    {{100, 100, 200, 160}, kIn, {150, 157}, 6, 6},
    {{100, 100, 200, 160}, kIn, {102, 130}, 7, 7},
    {{100, 100, 200, 160}, kIn, {150, 130}, 8, 8},
    {{100, 100, 200, 160}, kIn, {90, 130}, -1, -1},
    // A side shorter than three handles has no side handles: the middle instead.
    {{100, 100, 120, 200}, kIn, {110, 102}, 8, 8},
    {{100, 100, 120, 200}, kIn, {102, 150}, 7, 7},
    // Inverted both ways: codes as seen, mirrored onto the stored corners.
    {{200, 160, 100, 100}, kIn, {102, 102}, 0, 2},
    {{200, 160, 100, 100}, kIn, {197, 102}, 1, 3},
    {{200, 160, 100, 100}, kIn, {150, 102}, 4, 6},
    {{200, 160, 100, 100}, kIn, {197, 130}, 5, 7},
    {{200, 160, 100, 100}, kIn, {150, 130}, 8, 8},
    // Inverted horizontally only.
    {{200, 100, 100, 160}, kIn, {102, 102}, 0, 1},
    {{200, 100, 100, 160}, kIn, {102, 157}, 3, 2},
};

TEST(RectTracker, HitTestTable) {
  for (const HitRow& row : kHits) {
    SCOPED_TRACE(testing::Message() << "point " << row.point.x << "," << row.point.y << " style " << row.style
                                    << " rect " << row.rect.left << "," << row.rect.top);
    CRectTracker t(&row.rect, row.style);
    t.m_nHandleSize = 8;
    int hit = t.HitTest(row.point);
    EXPECT_EQ(row.hit, hit);
    EXPECT_EQ(row.normalized, t.NormalizeHit(hit));
  }
}

// The growth is the larger of handle size and line width, not their sum: 10 - 6 = 4 and 50 + 6 =
// 56, with nothing more for the line.
TEST(RectTracker, TrueRectGrowsByWhatIsDrawnOutside) {
  CRect r(10, 10, 50, 40), got;
  CRectTracker inside(&r, CRectTracker::resizeInside);
  inside.m_nHandleSize = 6;
  inside.GetTrueRect(&got);
  EXPECT_EQ(CRect(10, 10, 50, 40), got);
  CRectTracker outside(&r, CRectTracker::resizeOutside | CRectTracker::solidLine);
  outside.m_nHandleSize = 6;
  outside.GetTrueRect(&got);
  EXPECT_EQ(CRect(4, 4, 56, 46), got);
}

// Drawing on a memory bitmap: handles are filled squares, a dotted or solid
// line is the border, the middle stays untouched.
TEST(RectTracker, DrawPutsHandlesAndBorderWhereHitTestFindsThem) {
  HDC screen = ::GetDC(nullptr);
  CDC dc;
  dc.Attach(::CreateCompatibleDC(screen));
  // Made from the screen DC, because a bitmap compatible with a fresh memory DC would be
  // monochrome.
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, 300, 200);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc.m_hDC, bmp);
  CRect all(0, 0, 300, 200);
  dc.FillSolidRect(&all, RGB(255, 255, 255));
  CRect r(100, 60, 200, 140);
  CRectTracker t(&r, CRectTracker::resizeOutside | CRectTracker::solidLine);
  t.m_nHandleSize = 8;
  t.Draw(&dc);
  // The mask drops the high byte. A failed GetPixel gives CLR_INVALID, which masks to white and so
  // does not pass for black.
  auto black = [&](int x, int y) { return (::GetPixel(dc.m_hDC, x, y) & 0xFFFFFF) == 0; };
  EXPECT_TRUE(black(95, 55));    // top-left handle, outside
  EXPECT_TRUE(black(203, 143));  // bottom-right handle
  EXPECT_TRUE(black(150, 55));   // top side handle
  // x = 130 lies between the corner handle, which ends at 99, and the top handle, which starts at
  // 146, so only the line can blacken it.
  EXPECT_TRUE(black(130, 60));   // the border line
  EXPECT_FALSE(black(150, 100)); // the middle
  EXPECT_FALSE(black(90, 100));  // outside everything
  ::SelectObject(dc.m_hDC, old);
  ::DeleteObject(bmp);
  ::DeleteDC(dc.Detach());
}

// Records each AdjustRect and change, and may end the loop from a timer.
class CTestTracker : public CRectTracker {
 public:
  using CRectTracker::CRectTracker;
  // One entry per mouse move or release the loop handles, whether or not the rectangle changed.
  std::vector<int> adjustHandles;
  // The rectangles as they were before each change; the new one is in m_rect at that time.
  std::vector<CRect> changes;
  int timers = 0;
  // Must be set, with releaseAt, before a loop in which timer 77 fires.
  HWND wnd = nullptr;
  POINT releaseAt{};

  void AdjustRect(int handle, LPRECT r) override {
    adjustHandles.push_back(handle);
    CRectTracker::AdjustRect(handle, r);
  }
  void OnChangedRect(const CRect& old) override { changes.push_back(old); }
  // Returning FALSE hands the message back to the loop for normal dispatch. Only timer 77 is
  // consumed; its first tick posts the release that ends the loop, and later ticks are just
  // counted, so no second release is queued.
  BOOL OnTrackMessage(MSG& msg) override {
    if (msg.message != WM_TIMER || msg.wParam != 77) return FALSE;
    if (++timers == 1) vqtest::PostMouse(wnd, WM_LBUTTONUP, releaseAt);
    return TRUE;
  }
};

class TrackerWindow : public CWnd {
 public:
  CRectTracker* shown = nullptr;
  int keys = 0;
  TrackerWindow() {
    CreateEx(0, nullptr, L"Tracker Test", WS_POPUP | WS_VISIBLE | WS_BORDER, 60, 60, 400, 300, nullptr, nullptr);
    vqtest::PumpFor(50);
  }
  ~TrackerWindow() override { DestroyWindow(); }

  // Puts the real pointer where the press is, so the system's own moves change nothing.
  void PointerAt(POINT client) {
    POINT s = vqtest::ClientToScreenPt(m_hWnd, client);
    ::SetCursorPos(s.x, s.y);
    // Lets the move caused by SetCursorPos be handled now; left in the queue, it could be read by
    // Track as a step of the drag.
    vqtest::PumpFor(30);
  }

 protected:
  void Paint(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(255, 255, 255));
    if (shown) shown->Draw(dc);
  }
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    Paint(&dc);
  }
  afx_msg void OnKeyDown(UINT, UINT, UINT) { keys++; }
  // The screenshot asks for the client through WM_PRINTCLIENT.
  afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM) {
    Paint(CDC::FromHandle((HDC)wParam));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TrackerWindow, CWnd)
  ON_WM_PAINT()
  ON_WM_KEYDOWN()
  ON_MESSAGE(WM_PRINTCLIENT, &TrackerWindow::OnPrintClient)
END_MESSAGE_MAP()

TEST(RectTracker, DraggingTheBottomRightHandleResizes) {
  TrackerWindow wnd;
  CRect start(50, 50, 150, 120);
  CTestTracker t(&start, kIn | CRectTracker::hatchedBorder);
  t.m_nHandleSize = 8;
  POINT press{147, 117};  // inside the bottom-right handle, 3 pixels from the corner
  wnd.PointerAt(press);
  // Queued before Track, which returns only after it has read the release.
  vqtest::PostMouse(wnd.m_hWnd, WM_MOUSEMOVE, {200, 170}, MK_LBUTTON);
  vqtest::PostMouse(wnd.m_hWnd, WM_MOUSEMOVE, {220, 190}, MK_LBUTTON);
  vqtest::PostMouse(wnd.m_hWnd, WM_LBUTTONUP, {220, 190});
  EXPECT_TRUE(t.Track(&wnd, press));
  // The press is 3 pixels short of the corner on both axes and that distance is kept: 220 + 3 =
  // 223, 190 + 3 = 193.
  EXPECT_EQ(CRect(50, 50, 223, 193), t.m_rect);
  ASSERT_GE(t.adjustHandles.size(), 3u);  // each move and the release
  for (int h : t.adjustHandles) EXPECT_EQ(CRectTracker::hitBottomRight, h);
  EXPECT_EQ(start, t.changes.front());
  EXPECT_EQ(nullptr, ::GetCapture());

  wnd.shown = &t;
  wnd.Invalidate();
  vqtest::PumpFor(100);
  vqtest::CaptureWindowPng(wnd.m_hWnd, L"..\\mfc_tracker.png");
}

TEST(RectTracker, MiddleMovesKeepingTheSize) {
  TrackerWindow wnd;
  CRect start(50, 50, 150, 120);
  CTestTracker t(&start, kIn);
  POINT press{100, 80};
  wnd.PointerAt(press);
  vqtest::PostMouse(wnd.m_hWnd, WM_MOUSEMOVE, {130, 70}, MK_LBUTTON);
  vqtest::PostKey(wnd.m_hWnd, VK_LEFT);  // keys other than Escape are dropped
  vqtest::PostMouse(wnd.m_hWnd, WM_LBUTTONUP, {130, 70});
  EXPECT_TRUE(t.Track(&wnd, press));
  // Both corners shift by the pointer's travel, +30 and -10: 50 to 80 and 150 to 180 across, 50 to
  // 40 and 120 to 110 down.
  EXPECT_EQ(CRect(80, 40, 180, 110), t.m_rect);
  EXPECT_EQ(0, wnd.keys);
}

TEST(RectTracker, EscapeRestoresTheStartAndAnswersFalse) {
  TrackerWindow wnd;
  CRect start(50, 50, 150, 120);
  CTestTracker t(&start, kIn);
  t.m_nHandleSize = 8;
  POINT press{147, 117};
  wnd.PointerAt(press);
  vqtest::PostMouse(wnd.m_hWnd, WM_MOUSEMOVE, {250, 200}, MK_LBUTTON);
  vqtest::PostKey(wnd.m_hWnd, VK_ESCAPE);
  EXPECT_FALSE(t.Track(&wnd, press));
  EXPECT_EQ(start, t.m_rect);
  EXPECT_EQ(nullptr, ::GetCapture());
  EXPECT_EQ(CRectTracker::trackEscape, t.GetLastTrackEnd());
}

// The loop tells how it ended: released, Escape, the right button, or not
// started at all.
TEST(RectTracker, LastTrackEndTellsHowTheLoopEnded) {
  TrackerWindow wnd;
  CRect start(50, 50, 150, 120);
  POINT press{100, 80};
  {
    CTestTracker t(&start, kIn);
    wnd.PointerAt(press);
    vqtest::PostMouse(wnd.m_hWnd, WM_MOUSEMOVE, {120, 90}, MK_LBUTTON);
    vqtest::PostMouse(wnd.m_hWnd, WM_RBUTTONDOWN, {120, 90}, MK_LBUTTON | MK_RBUTTON);
    EXPECT_FALSE(t.Track(&wnd, press));
    EXPECT_EQ(start, t.m_rect);
    EXPECT_EQ(CRectTracker::trackRightButton, t.GetLastTrackEnd());
  }
  {
    CTestTracker t(&start, kIn);
    wnd.PointerAt(press);
    vqtest::PostMouse(wnd.m_hWnd, WM_MOUSEMOVE, {120, 90}, MK_LBUTTON);
    vqtest::PostMouse(wnd.m_hWnd, WM_LBUTTONUP, {120, 90});
    EXPECT_TRUE(t.Track(&wnd, press));
    EXPECT_EQ(CRectTracker::trackReleased, t.GetLastTrackEnd());
    // The point misses the rectangle, now at (70,60)-(170,130), so Track returns before its loop
    // and the earlier trackReleased is overwritten.
    EXPECT_FALSE(t.Track(&wnd, CPoint(300, 250)));  // nothing hit
    EXPECT_EQ(CRectTracker::trackNotStarted, t.GetLastTrackEnd());
  }
}

// A tracker that hides its outline draws nothing on the window, yet the
// rectangle follows the mouse.
class CHiddenTracker : public CTestTracker {
 public:
  using CTestTracker::CTestTracker;
  BOOL hidden = TRUE;
  // Counts erasing as well, since the loop erases by drawing the same outline again.
  int draws = 0;
  BOOL IsTrackingShown() const override { return !hidden; }
  void DrawTrackerRect(LPCRECT r, CWnd* clip, CDC* dc, CWnd* wnd) override {
    draws++;
    CRectTracker::DrawTrackerRect(r, clip, dc, wnd);
  }
};

TEST(RectTracker, AHiddenOutlineIsNeitherDrawnNorErased) {
  TrackerWindow wnd;
  CRect start(50, 50, 150, 120);
  CHiddenTracker t(&start, kIn);
  POINT press{100, 80};
  wnd.PointerAt(press);
  vqtest::PostMouse(wnd.m_hWnd, WM_MOUSEMOVE, {120, 90}, MK_LBUTTON);
  vqtest::PostMouse(wnd.m_hWnd, WM_MOUSEMOVE, {130, 95}, MK_LBUTTON);
  vqtest::PostMouse(wnd.m_hWnd, WM_LBUTTONUP, {130, 95});
  EXPECT_TRUE(t.Track(&wnd, press));
  // The hidden outline does not stop the result from counting: the travel of +30 and +15 is
  // applied.
  EXPECT_EQ(CRect(80, 65, 180, 135), t.m_rect);
  EXPECT_EQ(0, t.draws);
  // Shown again half way: one draw, then its erase when the next step comes.
  CHiddenTracker u(&start, kIn);
  u.hidden = FALSE;
  wnd.PointerAt(press);
  vqtest::PostMouse(wnd.m_hWnd, WM_MOUSEMOVE, {120, 90}, MK_LBUTTON);
  vqtest::PostMouse(wnd.m_hWnd, WM_LBUTTONUP, {120, 90});
  EXPECT_TRUE(u.Track(&wnd, press));
  // The move draws once and the release draws the same outline again to erase it.
  EXPECT_EQ(2, u.draws);
}

TEST(RectTracker, MinimumSizeHoldsUnlessInversionIsAllowed) {
  TrackerWindow wnd;
  CRect start(50, 50, 150, 120);
  POINT press{147, 117};
  {
    CTestTracker t(&start, kIn);
    t.m_nHandleSize = 8;
    t.m_sizeMin = CSize(30, 20);
    wnd.PointerAt(press);
    vqtest::PostMouse(wnd.m_hWnd, WM_MOUSEMOVE, {20, 20}, MK_LBUTTON);
    vqtest::PostMouse(wnd.m_hWnd, WM_LBUTTONUP, {20, 20});
    EXPECT_TRUE(t.Track(&wnd, press, FALSE));
    // The pointer asks for a right edge of 20 + 3 = 23, a width of -27, so the edge is held at 50
    // + 30 = 80; the bottom likewise at 50 + 20 = 70.
    EXPECT_EQ(CRect(50, 50, 80, 70), t.m_rect);
  }
  {
    CTestTracker t(&start, kIn);
    t.m_nHandleSize = 8;
    t.m_sizeMin = CSize(30, 20);
    wnd.PointerAt(press);
    vqtest::PostMouse(wnd.m_hWnd, WM_MOUSEMOVE, {20, 20}, MK_LBUTTON);
    vqtest::PostMouse(wnd.m_hWnd, WM_LBUTTONUP, {20, 20});
    EXPECT_TRUE(t.Track(&wnd, press, TRUE));
    // With inversion allowed the minimum is not applied, so both edges stay at 23, past the fixed
    // corner at 50.
    EXPECT_EQ(CRect(50, 50, 23, 23), t.m_rect);  // inverted
  }
}

TEST(RectTracker, OnTrackMessageSeesATimer) {
  TrackerWindow wnd;
  CRect start(50, 50, 150, 120);
  CTestTracker t(&start, kIn);
  t.m_nHandleSize = 8;
  t.wnd = wnd.m_hWnd;
  t.releaseAt = {180, 150};
  POINT press{147, 117};
  wnd.PointerAt(press);
  // The move is handled first because WM_TIMER is delivered only when no posted message waits;
  // without a move before it, the release would change nothing.
  vqtest::PostMouse(wnd.m_hWnd, WM_MOUSEMOVE, {180, 150}, MK_LBUTTON);
  wnd.SetTimer(77, 20);
  EXPECT_TRUE(t.Track(&wnd, press));
  wnd.KillTimer(77);
  EXPECT_GE(t.timers, 1);
  EXPECT_EQ(CRect(50, 50, 183, 153), t.m_rect);
}

TEST(RectTracker, RubberBandFromAPoint) {
  TrackerWindow wnd;
  CTestTracker t;
  POINT press{30, 40};
  wnd.PointerAt(press);
  vqtest::PostMouse(wnd.m_hWnd, WM_MOUSEMOVE, {90, 100}, MK_LBUTTON);
  vqtest::PostMouse(wnd.m_hWnd, WM_LBUTTONUP, {90, 100});
  EXPECT_TRUE(t.TrackRubberBand(&wnd, press));
  EXPECT_EQ(CRect(30, 40, 90, 100), t.m_rect);
}

TEST(RectTracker, ReleaseWithoutAnyOutlineShownChangesNothing) {
  TrackerWindow wnd;
  CRect start(50, 50, 150, 120);
  CTestTracker t(&start, kIn);
  POINT press{100, 80};
  wnd.PointerAt(press);
  vqtest::PostMouse(wnd.m_hWnd, WM_LBUTTONUP, {130, 70});
  // The release point differs from the press, but with no move before it the loop puts the start
  // rectangle back.
  EXPECT_FALSE(t.Track(&wnd, press));
  EXPECT_EQ(start, t.m_rect);
}

TEST(RectTracker, SetCursorOverHandlesAndTheMiddleOnly) {
  TrackerWindow wnd;
  CRect r(50, 50, 150, 120);
  CRectTracker t(&r, kIn);
  t.m_nHandleSize = 8;
  // cursor is null where SetCursor has to refuse. The last row is over a handle yet passes
  // HTCAPTION, so a hit outside the client is refused even there.
  struct { POINT at; UINT hit; BOOL set; LPCWSTR cursor; } rows[] = {
      {{53, 53}, HTCLIENT, TRUE, IDC_SIZENWSE},  {{147, 53}, HTCLIENT, TRUE, IDC_SIZENESW},
      {{100, 53}, HTCLIENT, TRUE, IDC_SIZENS},   {{53, 85}, HTCLIENT, TRUE, IDC_SIZEWE},
      {{100, 85}, HTCLIENT, TRUE, IDC_SIZEALL},  {{250, 250}, HTCLIENT, FALSE, nullptr},
      {{53, 53}, HTCAPTION, FALSE, nullptr},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.at.x << "," << row.at.y << " hit " << row.hit);
    // SetCursor reads the real pointer position, so the pointer has to be there. The cursor is
    // cleared next, so that one left by the previous row cannot satisfy the check.
    wnd.PointerAt(row.at);
    ::SetCursor(nullptr);
    EXPECT_EQ(row.set, t.SetCursor(&wnd, row.hit));
    if (row.cursor) {
      // LoadCursorW gives the same shared handle for a system cursor each time, so handles can be
      // compared.
      EXPECT_EQ(::LoadCursorW(nullptr, row.cursor), ::GetCursor());
    }
  }
}

TEST(RectTracker, NoTrackingWhileAnotherWindowHoldsTheCapture) {
  TrackerWindow wnd, other;
  CRect start(50, 50, 150, 120);
  CTestTracker t(&start, kIn);
  ::SetCapture(other.m_hWnd);
  // The point hits the middle, so the refusal comes from the capture held by other.
  EXPECT_FALSE(t.Track(&wnd, CPoint(100, 80)));
  ::ReleaseCapture();
  EXPECT_EQ(start, t.m_rect);
}

}  // namespace
