// A static splitter of one row and two columns whose right pane is a nested
// splitter of three rows: pane ids, the layout by ideal and minimum sizes,
// and bars dragged with synthetic mouse input.
#include <gtest/gtest.h>
#include "frame_test_util.h"

using namespace frametest;

namespace {

// Builds a real frame window around a static splitter and checks its pane ids, its layout and the
// dragging of its bars. The fixture creates the frame, whose client hook makes the outer splitter,
// the left view and the nested splitter with its three views, then pumps messages so that the
// window settles. Drags go through the system's input queue, so the frame must be visible and in
// the foreground. Expected sizes follow from the ideal sizes given at creation, with the last
// column or row taking what is left.
class CPaneView : public CView {
  DECLARE_DYNCREATE(CPaneView)
};
IMPLEMENT_DYNCREATE(CPaneView, CView)

class CSplitFrame : public CFrameWnd {
 public:
  CSplitterWnd m_split;
  CSplitterWnd m_nested;

 protected:
  // The outer splitter must exist first, because both the left view and the nested splitter are
  // created as its children. Any failure returns FALSE.
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* context) override {
    if (!m_split.CreateStatic(this, 1, 2)) return FALSE;
    if (!m_split.CreateView(0, 0, RUNTIME_CLASS(CPaneView), CSize(150, 100), context)) return FALSE;
    // The nested splitter takes the child id of cell (0, 1), which makes it that cell's pane
    // without a CreateView call.
    if (!m_nested.CreateStatic(&m_split, 3, 1, WS_CHILD | WS_VISIBLE, m_split.IdFromRowCol(0, 1))) return FALSE;
    for (int row = 0; row < 3; row++)
      if (!m_nested.CreateView(row, 0, RUNTIME_CLASS(CPaneView), CSize(100, 60), context)) return FALSE;
    return TRUE;
  }
};

void Button(bool down) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  ::SendInput(1, &in, sizeof in);
}

// Drags with real input from one point of wnd to another (client points).
void Drag(CWnd* wnd, CPoint from, CPoint to, bool escapeBeforeRelease = false) {
  // The cursor has to rest on the bar before the press, or the button would go down wherever the
  // mouse was.
  vqtest::SendMouseMove(vqtest::ClientToScreenPt(wnd->m_hWnd, from));
  vqtest::PumpFor(30);
  Button(true);
  vqtest::PumpFor(30);
  for (int i = 1; i <= 6; i++) {
    // Multiplying before dividing makes the last step land exactly on the target: a drag of 80
    // passes offsets 13, 26, 40, 53, 66 and 80.
    CPoint p(from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6);
    vqtest::SendMouseMove(vqtest::ClientToScreenPt(wnd->m_hWnd, p));
    vqtest::PumpFor(20);
  }
  if (escapeBeforeRelease) {
    // The button is still down here, so the key arrives in the middle of the drag and the later
    // release must change nothing.
    vqtest::SendKey(VK_ESCAPE);
    vqtest::PumpFor(50);
  }
  Button(false);
  vqtest::PumpFor(80);
}

int Width(CWnd* wnd) {
  CRect r;
  wnd->GetWindowRect(&r);
  return r.Width();
}
int Height(CWnd* wnd) {
  CRect r;
  wnd->GetWindowRect(&r);
  return r.Height();
}

class Splitter : public ::testing::Test {
 protected:
  CSplitFrame* frame = nullptr;
  HWND hFrame = nullptr;
  void SetUp() override {
    CCreateContext context;
    frame = new CSplitFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"Splitter Test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(60, 60, 700, 520),
                              nullptr, nullptr, 0, &context));
    hFrame = frame->m_hWnd;
    frame->InitialUpdateFrame(nullptr, TRUE);
    ::SetForegroundWindow(hFrame);
    vqtest::PumpFor(100);
  }
  void TearDown() override {
    if (::IsWindow(hFrame)) ::DestroyWindow(hFrame);
    AfxDeleteTempMaps();
  }
};

TEST_F(Splitter, PanesTakeTheirIdsAndIdealSizes) {
  CSplitterWnd& split = frame->m_split;
  EXPECT_EQ(AFX_IDW_PANE_FIRST, split.GetDlgCtrlID());
  EXPECT_EQ(&frame->m_nested, split.GetPane(0, 1));
  EXPECT_EQ(AFX_IDW_PANE_FIRST + 1, frame->m_nested.GetDlgCtrlID());
  // Pane ids grow by 16 for each row and by 1 for each column, so row 2, column 0 is the first id
  // plus 32.
  EXPECT_EQ(AFX_IDW_PANE_FIRST + 2 * 16, frame->m_nested.GetPane(2, 0)->GetDlgCtrlID());
  EXPECT_TRUE(split.GetPane(0, 0)->IsKindOf(RUNTIME_CLASS(CPaneView)));
  EXPECT_EQ(split.GetPane(0, 0), frame->GetActiveView());
  EXPECT_EQ(150, Width(split.GetPane(0, 0)));
  CRect client;
  split.GetClientRect(&client);
  EXPECT_EQ(client.Width() - 150 - split.m_cxSplitter, Width(&frame->m_nested));
  EXPECT_EQ(60, Height(frame->m_nested.GetPane(0, 0)));
  EXPECT_EQ(60, Height(frame->m_nested.GetPane(1, 0)));
  CRect nested;
  frame->m_nested.GetClientRect(&nested);
  // 120 is the two upper rows of 60; two bars separate the three rows.
  EXPECT_EQ(nested.Height() - 120 - 2 * frame->m_nested.m_cySplitter, Height(frame->m_nested.GetPane(2, 0)));
}

TEST_F(Splitter, DraggingABarResizesThePanesBesideIt) {
  CSplitterWnd& split = frame->m_split;
  CRect bar = split.GetColumnBarRect(0);
  Drag(&split, bar.CenterPoint(), bar.CenterPoint() + CPoint(80, 0));
  // 150 plus the 80 dragged.
  EXPECT_EQ(230, Width(split.GetPane(0, 0)));
  int current = 0, minimum = 0;
  split.GetColumnInfo(0, current, minimum);
  EXPECT_EQ(230, current);
  // A row bar of the nested splitter: the row below gives the room.
  CSplitterWnd& nested = frame->m_nested;
  CRect rowBar = nested.GetRowBarRect(0);
  Drag(&nested, rowBar.CenterPoint(), rowBar.CenterPoint() + CPoint(0, 30));
  EXPECT_EQ(90, Height(nested.GetPane(0, 0)));
  EXPECT_EQ(30, Height(nested.GetPane(1, 0)));
}

TEST_F(Splitter, EscapeCancelsADragAndAPaneBelowItsMinimumCollapses) {
  CSplitterWnd& split = frame->m_split;
  CRect bar = split.GetColumnBarRect(0);
  Drag(&split, bar.CenterPoint(), bar.CenterPoint() + CPoint(100, 0), true);
  EXPECT_EQ(150, Width(split.GetPane(0, 0)));
  EXPECT_NE(::GetCapture(), split.m_hWnd);
  // The minimum of 100 makes the next drag, to x = 40, fall below it. The bar rectangle read
  // earlier still holds because the cancelled drag left the bar in place.
  split.SetColumnInfo(0, 150, 100);
  Drag(&split, bar.CenterPoint(), CPoint(40, bar.CenterPoint().y));
  EXPECT_EQ(0, Width(split.GetPane(0, 0))) << "below its minimum the column collapses";
  CRect client;
  split.GetClientRect(&client);
  // The collapsed column gives up its whole width, but the bar keeps its own.
  EXPECT_EQ(client.Width() - split.m_cxSplitter, Width(&frame->m_nested));
}

}  // namespace
