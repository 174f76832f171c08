// The splash window under a real display: placement, painting, the close
// message and the message-pump rules.
#include <mfclayer.h>
#include <gtest/gtest.h>
#include <VqTestSupport.h>
#include <qzwqinfo/SplashWnd.h>

#include <chrono>

namespace {

const UINT kSmallBitmap = 101;
const UINT kHugeBitmap = 102;

class CSplashTestApp : public CWinApp {
 public:
  CSplashTestApp() : CWinApp(L"WQInfoGuiTests") {}
  int idleCalls = 0;
  BOOL OnIdle(LONG count) override {
    idleCalls++;
    return count < 2;  // three idle passes, then done
  }
};
CSplashTestApp theApp;

// A splash that counts its paints.
class CountingSplash : public QzSplashWnd {
 public:
  int paints = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) paints++;
    return QzSplashWnd::WindowProc(message, wParam, lParam);
  }
};

// The colour at a client point, read from the screen.
COLORREF PixelAt(HWND w, int x, int y)
{
  HDC dc = GetDC(w);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(w, dc);
  return c;
}

// Grey text pixels in the status band.
int GreyPixelsInBand(HWND w)
{
  RECT r;
  GetClientRect(w, &r);
  HDC dc = GetDC(w);
  int n = 0;
  for (int y = r.bottom - 24; y < r.bottom; ++y)
    for (int x = 16; x < r.right - 16; ++x) {
      COLORREF c = GetPixel(dc, x, y);
      if (GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c) && GetRValue(c) > 60) n++;
    }
  ReleaseDC(w, dc);
  return n;
}

TEST(SplashTest, CentredOnTheWorkAreaAndPaintedAtOnce) {
  CountingSplash splash;
  EXPECT_STREQ(L"Initializing ...", splash.GetStatusText().GetString());
  ASSERT_TRUE(splash.Create(nullptr, kSmallBitmap));
  HWND w = splash.GetSafeHwnd();
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(L"QzToolsSplashWnd", vqtest::ClassOf(w));
  EXPECT_EQ(L"initializing ...", vqtest::WindowText(w));
  EXPECT_EQ((LONG)(WS_POPUP | WS_VISIBLE), GetWindowLongW(w, GWL_STYLE) & (WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_BORDER));
  EXPECT_EQ(CS_VREDRAW | CS_HREDRAW | CS_NOCLOSE | CS_SAVEBITS, (UINT)GetClassLongW(w, GCL_STYLE));

  RECT work, wr, cr;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  GetWindowRect(w, &wr);
  GetClientRect(w, &cr);
  EXPECT_EQ((work.right - work.left - 360) / 2, wr.left);
  EXPECT_EQ((work.bottom - work.top - 200) / 2, wr.top);
  EXPECT_EQ(360, wr.right - wr.left);
  EXPECT_EQ(200, wr.bottom - wr.top);
  EXPECT_EQ(360, cr.right);  // no non-client area
  EXPECT_EQ(HTCLIENT, SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 1, wr.top + 1)));

  // Create pumped the paint already: the bitmap is on the screen.
  EXPECT_GE(splash.paints, 1);
  COLORREF c = PixelAt(w, 5, 5);
  EXPECT_NEAR(20, GetRValue(c), 4);
  EXPECT_NEAR(40, GetGValue(c), 4);
  EXPECT_NEAR(120, GetBValue(c), 4);
  EXPECT_GT(GreyPixelsInBand(w), 20);  // "Initializing ..."

  splash.SetStatusText(L"Loading the component registry ...");
  // Under Wine the screen shows a window's new paint only after the thread
  // looks at its queue again; the window itself is painted already.
  vqtest::PumpFor(50);
  vqtest::CaptureWindowPng(w, L"tests\\splash.png");
  splash.SetStatusText(L"A status text far too long for the band of the splash window, so that it ends in an ellipsis at the right");
  vqtest::PumpFor(50);
  vqtest::CaptureWindowPng(w, L"tests\\splash_ellipsis.png");

  // An empty text paints the bitmap alone.
  splash.SetStatusText(nullptr);
  EXPECT_EQ(0, GreyPixelsInBand(w));

  EXPECT_TRUE(splash.DestroyWindow());
  EXPECT_FALSE(IsWindow(w));
}

TEST(SplashTest, SameTextRepaintsOnceAndCloseIsIgnored) {
  CountingSplash splash;
  ASSERT_TRUE(splash.Create(nullptr, kSmallBitmap));
  HWND w = splash.GetSafeHwnd();
  int before = splash.paints;
  splash.SetStatusText(L"Step one");
  EXPECT_EQ(before + 1, splash.paints);  // updated at once, inside the call
  splash.SetStatusText(L"Step one");
  EXPECT_EQ(before + 1, splash.paints);

  SendMessageW(w, WM_CLOSE, 0, 0);
  PostMessageW(w, WM_CLOSE, 0, 0);
  vqtest::PumpFor(50);
  EXPECT_TRUE(IsWindow(w));
  EXPECT_TRUE(IsWindowVisible(w));
  splash.DestroyWindow();
}

double MsSince(std::chrono::steady_clock::time_point t)
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// A step's text stays up for its time whatever the work after it took: the
// next text and the close come no earlier. (This test's clock starts a
// little after the splash's own, hence a millisecond of tolerance.)
TEST(SplashTest, EveryStepTextStaysUpForItsTime) {
  const double least = QzSplashWnd::kStepShownMs - 1.0;
  for (DWORD work : {0u, 40u, 150u}) {
    SCOPED_TRACE(work);
    CountingSplash splash;
    ASSERT_TRUE(splash.Create(nullptr, kSmallBitmap));
    splash.SetStatusText(L"Step one");
    auto shown = std::chrono::steady_clock::now();
    ::Sleep(work);
    const int paints = splash.paints;
    splash.SetStatusText(L"Step two");
    EXPECT_GE(MsSince(shown), least);
    EXPECT_EQ(paints + 1, splash.paints);
    EXPECT_STREQ(L"Step two", splash.GetStatusText().GetString());
    shown = std::chrono::steady_clock::now();
    ::Sleep(work);
    EXPECT_TRUE(splash.DestroyWindow());
    EXPECT_GE(MsSince(shown), least);
  }
}

TEST(SplashTest, ABitmapLargerThanTheScreenStillMakesAWindow) {
  QzSplashWnd splash;
  ASSERT_TRUE(splash.Create(nullptr, kHugeBitmap));
  RECT wr;
  GetWindowRect(splash.GetSafeHwnd(), &wr);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ((work.right - work.left - 1400) / 2, wr.left);
  EXPECT_LT(wr.left, 0);
  EXPECT_LT(wr.top, 0);
  splash.DestroyWindow();
}

TEST(SplashTest, FailuresLeaveNoWindow) {
  QzSplashWnd splash;
  EXPECT_FALSE(splash.Create(nullptr, 999));  // no such bitmap
  EXPECT_EQ(nullptr, splash.GetSafeHwnd());
  EXPECT_TRUE(QzSplashWnd::RegisterSplashWndClass());
}

TEST(SplashTest, PumpRunsIdleWorkAndHandsOnAQuit) {
  QzSplashWnd splash;
  ASSERT_TRUE(splash.Create(nullptr, kSmallBitmap));
  HWND w = splash.GetSafeHwnd();

  theApp.idleCalls = 0;
  splash.PassMsgLoop(TRUE);
  EXPECT_EQ(3, theApp.idleCalls);  // counts 0, 1, 2
  splash.PassMsgLoop(FALSE);
  EXPECT_EQ(3, theApp.idleCalls);

  // A quit that arrives while the splash pumps ends the pumping and is posted again.
  theApp.idleCalls = 0;
  PostQuitMessage(7);
  splash.PassMsgLoop(TRUE);
  EXPECT_EQ(0, theApp.idleCalls);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(7u, msg.wParam);

  splash.DestroyWindow();
  EXPECT_FALSE(IsWindow(w));
}

} // namespace
