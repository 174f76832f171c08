// The splitter bar dragged by mouse messages: what it posts to its host,
// clamping at the limits, the panes meeting it, and limits after growth.
#include <gtest/gtest.h>
#include <mossglen/SplitterBar.h>
#include <VqTestSupport.h>
#include <vector>

namespace {

// Parent of the bar and the panes that records what the bar posts. The tests pump until moves has
// an entry and then read the first one, so one host serves one drag.
class SplitHost : public CWnd {
 public:
  SplitHost() {
    CreateEx(0, nullptr, L"Splitter test", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 30, 30, 440, 360,
             nullptr, nullptr);
  }
  ~SplitHost() override { DestroyWindow(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SPLITTER_MOVED) moves.push_back({(HWND)wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
  struct Move {
    HWND bar;
    LPARAM lParam;
  };
  std::vector<Move> moves;
};

// GetWindowRect gives screen coordinates. Mapping both corners into the parent's client area makes
// the result comparable with the rectangles given to Create and usable for MoveWindow.
CRect InParent(CWnd& w) {
  CRect r;
  w.GetWindowRect(&r);
  ::MapWindowPoints(nullptr, ::GetParent(w.m_hWnd), (POINT*)&r, 2);
  return r;
}

// One drag and the two words of lParam it must give. A vertical bar puts the distance in the low
// word and the direction in the high one, a horizontal bar the reverse. The distance has no sign
// and direction 1 means right or down: -30 on a vertical bar gives 30 and 0, 12 on a horizontal
// one gives 1 and 12.
struct Drag {
  BOOL horizontal;
  int by;  // along the drag axis
  WORD low, high;
};

TEST(SplitterBar, PostsDistanceAndDirectionAfterEachDrag) {
  const Drag drags[] = {{FALSE, -30, 30, 0}, {FALSE, 30, 30, 1}, {TRUE, 12, 1, 12}, {TRUE, -12, 0, 12}};
  for (const Drag& d : drags) {
    // A fresh host for each case starts with no moves, so moves[0] below belongs to this drag.
    SplitHost host;
    CStatic first, second;
    CRect a = d.horizontal ? CRect(0, 0, 400, 150) : CRect(0, 0, 200, 300);
    CRect b = d.horizontal ? CRect(0, 150, 400, 300) : CRect(200, 0, 400, 300);
    first.Create(L"", WS_CHILD | WS_VISIBLE | WS_BORDER, a, &host, 1);
    second.Create(L"", WS_CHILD | WS_VISIBLE | WS_BORDER, b, &host, 2);
    CSplitterBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 4, 4), &host, 3, d.horizontal));
    bar.SetPanes(&first, &second);
    // Read after SetPanes, so that any placing of the bar done there does not count as part of the
    // drag.
    CRect before = InParent(bar);
    int lead = d.horizontal ? before.top : before.left;
    CPoint press(1, 1);
    CPoint release = d.horizontal ? CPoint(1, d.by) : CPoint(d.by, 1);
    vqtest::PostMouse(bar.m_hWnd, WM_LBUTTONDOWN, press, MK_LBUTTON);
    vqtest::PostMouse(bar.m_hWnd, WM_MOUSEMOVE, release, MK_LBUTTON);
    vqtest::PostMouse(bar.m_hWnd, WM_LBUTTONUP, release, 0);
    // Stops the test if nothing arrives, since moves[0] below must not be read from an empty
    // vector.
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !host.moves.empty(); }, 3000));
    EXPECT_EQ(bar.m_hWnd, host.moves[0].bar);
    EXPECT_EQ(d.low, LOWORD(host.moves[0].lParam)) << d.horizontal << " " << d.by;
    EXPECT_EQ(d.high, HIWORD(host.moves[0].lParam)) << d.horizontal << " " << d.by;
    CRect after = InParent(bar);
    // The leading edge lands where the mouse was released.
    EXPECT_EQ(lead + d.by, d.horizontal ? after.top : after.left);
    // The panes meet the bar.
    CRect fa = InParent(first), sb = InParent(second);
    if (d.horizontal) {
      EXPECT_EQ(after.top + ::GetSystemMetrics(SM_CXBORDER) + 1, fa.bottom);
      EXPECT_EQ(after.bottom - ::GetSystemMetrics(SM_CXBORDER) + 1, sb.top);
    } else {
      // With a border of 1 pixel, the first pane ends 2 pixels past the bar's left edge and the
      // second starts 1 pixel after its right edge.
      EXPECT_EQ(after.left + ::GetSystemMetrics(SM_CYBORDER) + 1, fa.right);
      EXPECT_EQ(after.right - ::GetSystemMetrics(SM_CYBORDER) + 2, sb.left);
    }
  }
}

TEST(SplitterBar, ClampsAtTheLimitsAndKeepsTheirDistancesAfterGrowth) {
  SplitHost host;
  CStatic first, second;
  first.Create(L"", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 200, 300), &host, 1);
  second.Create(L"", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(200, 0, 400, 300), &host, 2);
  CSplitterBar bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 4, 4), &host, 3, FALSE));
  bar.SetPanes(&first, &second);
  bar.SetPanesLimit(50, 350);
  CRect before = InParent(bar);
  // Mouse points are relative to the bar, so this is x = 500 in the host, 150 past the limit.
  CPoint beyond(500 - before.left, 1);  // beyond the upper limit
  vqtest::PostMouse(bar.m_hWnd, WM_LBUTTONDOWN, CPoint(1, 1), MK_LBUTTON);
  vqtest::PostMouse(bar.m_hWnd, WM_MOUSEMOVE, beyond, MK_LBUTTON);
  vqtest::PostMouse(bar.m_hWnd, WM_LBUTTONUP, beyond, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !host.moves.empty(); }, 3000));
  EXPECT_EQ(350, InParent(bar).left);
  // The posted distance is the clamped one, not how far the mouse went.
  EXPECT_EQ(350 - before.left, LOWORD(host.moves[0].lParam));
  EXPECT_EQ(1, HIWORD(host.moves[0].lParam));

  CRect s = InParent(second);
  second.MoveWindow(s.left, s.top, s.Width() + 100, s.Height());
  bar.ResetPanesPos();
  EXPECT_EQ(50, bar.GetLowerLimit());
  // The second pane grew by 100, so the upper limit moves from 350 to 450 and the lower one stays.
  EXPECT_EQ(450, bar.GetUpperLimit());
}

}  // namespace
