// The parameter tip under a real display: when it shows, where it goes, and
// where the key or click that hides it is handed on.
#include <mfclayer.h>
#include <gtest/gtest.h>
#include <VqTestSupport.h>
#include <qzwqinfo/ParameterTip.h>
#include <windowsx.h>
#include <functional>
#include <vector>

namespace {

// Pumps through the layer, so that the tip's PreTranslateMessage runs.
bool PumpLayerUntil(const std::function<bool()>& cond, DWORD timeoutMs = 3000)
{
  DWORD start = GetTickCount();
  MSG msg;
  while (!cond()) {
    // The unsigned subtraction stays correct even when the tick count wraps around to zero between
    // the two readings.
    if (GetTickCount() - start > timeoutMs) return false;
    // The message is only peeked at, because AfxPumpMessage fetches it itself and would block on
    // an empty queue. With nothing queued, the loop waits at most 10 ms before testing the
    // condition and the timeout again.
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
      AfxPumpMessage();
    else
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A top-level window that records the input it is given.
class RecordingWindow : public CWnd {
 public:
  RecordingWindow(int x, int y, int w, int h, const wchar_t* caption) {
    CreateEx(0, nullptr, caption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, w, h, nullptr, nullptr);
  }
  // Destroying the window here, while the object is still a RecordingWindow, lets messages sent
  // during destruction reach this class's WindowProc with input still alive.
  ~RecordingWindow() override { DestroyWindow(); }
  std::vector<Received> input;
  bool Got(UINT message) const {
    for (const Received& r : input)
      if (r.message == message) return true;
    return false;
  }
  // Searches from the newest entry back. The pointer refers into input, so it is valid only until
  // the next recorded message or a clear.
  const Received* Last(UINT message) const {
    for (auto it = input.rbegin(); it != input.rend(); ++it)
      if (it->message == message) return &*it;
    return nullptr;
  }
  // Only key-down and button-down messages are recorded. Got stays false for anything else, such
  // as WM_KEYUP.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_KEYDOWN: case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
      case WM_NCLBUTTONDOWN: case WM_NCRBUTTONDOWN: case WM_NCMBUTTONDOWN:
        input.push_back({message, wParam, lParam});
        return 0;  // no moving or sizing loops in the test
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The owner's text extent of " text " with the system font, as the tip measures it.
SIZE Extent(HWND w, const wchar_t* text)
{
  // The added spaces match the text the tip stores, which the placement test reads back as "
  // Format(fmt, ...) ". Without them every expected width would be too small.
  std::wstring t = std::wstring(L" ") + text + L" ";
  HDC dc = GetDC(w);
  SIZE s = {};
  GetTextExtentPoint32W(dc, t.c_str(), (int)t.size(), &s);
  ReleaseDC(w, dc);
  return s;
}

// Gives the unit in which the last argument of Show limits the width.
int AveCharWidth(HWND w)
{
  HDC dc = GetDC(w);
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  ReleaseDC(w, dc);
  return tm.tmAveCharWidth;
}

class ParameterTipTest : public testing::Test {
 protected:
  void SetUp() override {
    owner = new RecordingWindow(100, 100, 500, 300, L"Tip owner");
    // The owner needs the focus, since Show displays nothing when no window has it.
    SetForegroundWindow(owner->GetSafeHwnd());
    SetFocus(owner->GetSafeHwnd());
    ASSERT_TRUE(tip.Create(owner));
    vqtest::PumpFor(30);
  }
  // Hiding first gives up the mouse capture, and the tip's window is destroyed before the owner it
  // was created with.
  void TearDown() override {
    tip.Hide();
    tip.DestroyWindow();
    delete owner;
  }
  RECT TipRect() {
    RECT r;
    GetWindowRect(tip.GetSafeHwnd(), &r);
    return r;
  }
  bool Visible() { return IsWindowVisible(tip.GetSafeHwnd()) != 0; }

  RecordingWindow* owner = nullptr;
  CParameterTip tip;
};

const wchar_t kLong[] = L"SetValue(LPCWSTR name, LPCWSTR text, int flush): writes the text as a string value";

TEST_F(ParameterTipTest, CreatedHiddenWithItsClass) {
  HWND w = tip.GetSafeHwnd();
  EXPECT_FALSE(Visible());
  EXPECT_EQ(L"ParameterTip", vqtest::ClassOf(w));
  // WS_CAPTION consists of WS_BORDER and WS_DLGFRAME, so including it in the mask also proves that
  // the tip has no dialog frame and thus no title bar.
  EXPECT_EQ((LONG)(WS_POPUP | WS_BORDER), GetWindowLongW(w, GWL_STYLE) & (WS_POPUP | WS_BORDER | WS_CAPTION));
  EXPECT_EQ((LONG)(WS_EX_TOPMOST | WS_EX_TOOLWINDOW), GetWindowLongW(w, GWL_EXSTYLE) & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW));
  // A class brush may be given as a system colour index plus one, so no brush object is involved.
  EXPECT_EQ((ULONG_PTR)(COLOR_INFOBK + 1), (ULONG_PTR)GetClassLongPtrW(w, GCLP_HBRBACKGROUND));
}

TEST_F(ParameterTipTest, ShowsOnlyATextThatDoesNotFit) {
  struct Case { CRect rect; const wchar_t* text; int offset; bool shown; };
  const Case cases[] = {
      {CRect(10, 10, 400, 30), L"x", 4, false},
      {CRect(10, 10, 400, 30), L"", 0, false},
      {CRect(10, 10, 10, 30), L"x", 0, false},       // empty rectangle
      {CRect(10, 10, 60, 30), kLong, 4, true},
  };
  for (const Case& c : cases) {
    // Each case ends with Hide, because a Show on a visible tip is ignored and the next case would
    // see the old state.
    tip.Show(c.rect, c.text, c.offset);
    EXPECT_EQ(c.shown, Visible()) << c.text;
    tip.Hide();
  }
  // Just the width of the text with the offset on both sides fits; one pixel less does not.
  SIZE s = Extent(tip.GetSafeHwnd(), L"abc");
  int offset = 3;
  // With a text extent of 30 and an offset of 3, a rectangle 35 pixels wide still holds the text,
  // and one of 34 brings up the tip.
  tip.Show(CRect(10, 10, 10 + s.cx + 2 * offset - 1, 30), L"abc", offset);
  EXPECT_FALSE(Visible());
  tip.Show(CRect(10, 10, 10 + s.cx + 2 * offset - 2, 30), L"abc", offset);
  EXPECT_TRUE(Visible());
}

TEST_F(ParameterTipTest, PlacedOverTheRectangleWithTheMouseCaptured) {
  CRect rect(20, 40, 80, 60);
  tip.Show(rect, L"Format(fmt, ...)", 4);
  ASSERT_TRUE(Visible());
  POINT origin = {0, 0};
  ClientToScreen(owner->GetSafeHwnd(), &origin);
  SIZE s = Extent(tip.GetSafeHwnd(), L"Format(fmt, ...)");
  RECT r = TipRect();
  // The text starts at the rectangle's left edge plus the offset minus 1, and the window begins 3
  // pixels before that. Here the text is at 20 + 4 - 1 = 23 and the window at 20, both from the
  // owner's client origin.
  EXPECT_EQ(origin.x + 20 + 4 - 1 - 3, r.left);
  EXPECT_EQ(origin.y + 40 + 2 - 1, r.top);
  // The 3 pixels to the left of the text are the only extra width, and the height has no extra at
  // all.
  EXPECT_EQ(s.cx + 3, r.right - r.left);
  EXPECT_EQ(s.cy, r.bottom - r.top);
  // The capture sends mouse input to the tip even when the pointer is outside it, which lets a
  // click elsewhere hide it.
  EXPECT_EQ(tip.GetSafeHwnd(), GetCapture());
  EXPECT_STREQ(L" Format(fmt, ...) ", tip.GetText().GetString());
  vqtest::PumpFor(50);
  vqtest::CaptureWindowPng(tip.GetSafeHwnd(), L"tests\\parametertip.png");

  // A second Show while visible changes nothing.
  tip.Show(CRect(200, 200, 220, 220), L"Other(text) with more words than fit", 0);
  RECT again = TipRect();
  EXPECT_TRUE(EqualRect(&r, &again));
  EXPECT_STREQ(L" Format(fmt, ...) ", tip.GetText().GetString());

  tip.Hide();
  EXPECT_FALSE(Visible());
  EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(ParameterTipTest, NearTheScreenEdgeMovedLeftButNotPastTheOwnerAndWrapped) {
  int screen = GetSystemMetrics(SM_CXSCREEN);
  // Leaves the owner's right edge 20 pixels short of the screen edge, so the long text cannot fit
  // on one line even when moved left.
  owner->SetWindowPos(nullptr, screen - 300, 100, 280, 200, SWP_NOZORDER);
  POINT origin = {0, 0};
  ClientToScreen(owner->GetSafeHwnd(), &origin);
  SIZE line = Extent(tip.GetSafeHwnd(), L"x");
  tip.Show(CRect(200, 10, 220, 30), kLong, 0);
  ASSERT_TRUE(Visible());
  // The text rectangle is in screen coordinates. On a screen 1920 pixels wide its right side is
  // 1912.
  const CRect& t = tip.GetTextRect();
  EXPECT_EQ(origin.x, t.left);             // moved left as far as the owner's client area
  EXPECT_EQ(screen - 8, t.right);          // and cut 8 pixels before the screen edge
  EXPECT_GT(t.Height(), line.cy);          // the rest wrapped onto more lines
  RECT r = TipRect();
  EXPECT_EQ(t.left - 3, r.left);
  EXPECT_EQ(t.Height(), r.bottom - r.top);
  vqtest::PumpFor(50);
  vqtest::CaptureWindowPng(tip.GetSafeHwnd(), L"tests\\parametertip_wrapped.png");
}

TEST_F(ParameterTipTest, MaximumWidthInAverageCharacters) {
  int ave = AveCharWidth(tip.GetSafeHwnd());
  SIZE line = Extent(tip.GetSafeHwnd(), L"x");
  // The last argument limits the text to 10 average characters, so an average width of 7 gives 70
  // pixels. The text is longer than that and must wrap.
  tip.Show(CRect(10, 10, 30, 30), L"alpha beta gamma delta epsilon zeta", 0, 10);
  ASSERT_TRUE(Visible());
  EXPECT_EQ(10 * ave, tip.GetTextRect().Width());
  EXPECT_GT(tip.GetTextRect().Height(), line.cy);
}

TEST_F(ParameterTipTest, WithoutFocusNothingShows) {
  SetFocus(nullptr);
  tip.Show(CRect(10, 10, 20, 30), kLong, 0);
  EXPECT_FALSE(Visible());
}

TEST_F(ParameterTipTest, AKeyHidesTheTipAndGoesToTheOwner) {
  tip.Show(CRect(10, 10, 40, 30), kLong, 0);
  ASSERT_TRUE(Visible());
  // The key is posted to the tip, not to the owner, and the layer's pump lets the tip pass it on.
  // Posting only queues it, hence the wait until the owner has recorded it.
  PostMessageW(tip.GetSafeHwnd(), WM_KEYDOWN, VK_RIGHT, 0);
  ASSERT_TRUE(PumpLayerUntil([&] { return owner->Got(WM_KEYDOWN); }));
  EXPECT_EQ((WPARAM)VK_RIGHT, owner->Last(WM_KEYDOWN)->wParam);
  EXPECT_FALSE(Visible());
  EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(ParameterTipTest, ClicksGoToTheWindowUnderThePoint) {
  // Placed clear of the owner, so each point on it belongs to one window only. Showing it can take
  // the activation, which is why the owner gets the focus back below.
  RecordingWindow other(700, 500, 300, 200, L"Other window");
  vqtest::PumpFor(30);
  SetForegroundWindow(owner->GetSafeHwnd());
  SetFocus(owner->GetSafeHwnd());
  RECT otherRect;
  GetWindowRect(other.GetSafeHwnd(), &otherRect);

  // The point is a function because the tip's rectangle is known only after Show has placed it.
  struct Case { const char* what; std::function<POINT()> screenPoint; UINT button; RecordingWindow* target; UINT expected; };
  const Case cases[] = {
      {"on the tip itself", [&] { RECT r = TipRect(); return POINT{r.left + 5, r.top + 3}; }, WM_LBUTTONDOWN, owner, WM_LBUTTONDOWN},
      {"on another window's title bar", [&] { return POINT{otherRect.left + 100, otherRect.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2}; },
       WM_RBUTTONDOWN, &other, WM_NCRBUTTONDOWN},
      {"in another window's client area", [&] { return POINT{otherRect.left + 150, otherRect.top + 120}; }, WM_MBUTTONDOWN, &other, WM_MBUTTONDOWN},
  };
  for (const Case& c : cases) {
    tip.Show(CRect(10, 10, 40, 30), kLong, 0);
    ASSERT_TRUE(Visible()) << c.what;
    POINT screen = c.screenPoint();
    // Button messages carry coordinates relative to the window that receives them, so a point
    // outside the tip may become negative or exceed its size.
    POINT client = screen;
    ScreenToClient(tip.GetSafeHwnd(), &client);  // the tip holds the capture
    // Cleared so that Got cannot be satisfied by a click from an earlier case.
    c.target->input.clear();
    vqtest::PostMouse(tip.GetSafeHwnd(), c.button, client);
    ASSERT_TRUE(PumpLayerUntil([&] { return c.target->Got(c.expected); })) << c.what;
    EXPECT_FALSE(Visible()) << c.what;
    const Received* r = c.target->Last(c.expected);
    // The signed macros are needed because coordinates may be negative, which LOWORD and HIWORD
    // would turn into large positive values.
    POINT got = {GET_X_LPARAM(r->lParam), GET_Y_LPARAM(r->lParam)};
    // A non-client message carries screen coordinates and the hit-test code in wParam. A client
    // message carries client coordinates, so it is converted back before both kinds are compared
    // with the point clicked.
    if (c.expected == WM_NCRBUTTONDOWN) {
      EXPECT_EQ((WPARAM)HTCAPTION, r->wParam) << c.what;
    } else {
      ClientToScreen(c.target->GetSafeHwnd(), &got);
    }
    EXPECT_EQ(screen.x, got.x) << c.what;
    EXPECT_EQ(screen.y, got.y) << c.what;
  }
}

} // namespace
