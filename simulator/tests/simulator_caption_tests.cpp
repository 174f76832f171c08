// The real simulator on copies of the fixture project: a maximised child's
// caption buttons on the menu bar and in the frame's own caption (drawn
// greyed and refused as its form's CloseFlag and Resize say), the
// application's "OnSize" event, the source view's colours from an options
// file of the test's, and the about box's logo.
#include <gtest/gtest.h>
#include <mfclayer.h>
#include <VqTestFiles.h>
#include <VqTestProcessWindows.h>
#include <VqTestSupport.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "QzFrameCaption.h"
#include "simulator_run_util.h"

namespace fs = std::filesystem;

namespace {

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"SimulatorCaptionTests") {}
};
CTestApp theApp;

std::wstring TestFolder() { return vqtest::TestProgramFolder(); }
std::wstring Handle(HWND w) { return std::to_wstring((int)(INT_PTR)w); }
std::wstring TempFolder() {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  return tmp;
}

// The application's trace, as the stand-in designer window gets it.
std::vector<std::wstring>& g_traces = simtest::TraceTexts();

// Sales opens at the start; Orders may not be closed, Details not sized.
const char kMdiInfo[] =
    "<MDIInfo>\n"
    "\t\t<Shortcuts ImageID=\"logo\" Align=\"0\">\n"
    "\t\t\t<Shortcut Form=\"orders\" Text=\"Orders\"/>\n"
    "\t\t\t<Shortcut Form=\"popup\" Text=\"Details\"/>\n"
    "\t\t\t<Shortcut Form=\"main\" Text=\"Sales\"/>\n"
    "\t\t</Shortcuts>\n"
    "\t\t<Forms>\n"
    "\t\t\t<Form Id=\"main\" InitURL=\"Main::main\" AutoStart=\"true\" Left=\"200\" Top=\"120\" Width=\"640\" "
    "Height=\"400\"/>\n"
    "\t\t\t<Form Id=\"orders\" InitURL=\"Main::orders\" OpenStyle=\"closeflag=false\" Left=\"60\" Top=\"40\" "
    "Width=\"480\" Height=\"320\"/>\n"
    "\t\t\t<Form Id=\"popup\" InitURL=\"Main::popup\" OpenStyle=\"resize=FALSE\" Left=\"80\" Top=\"60\" "
    "Width=\"320\" Height=\"200\"/>\n"
    "\t\t</Forms>\n"
    "\t</MDIInfo>";

bool Replace(std::string& s, const std::string& find, const std::string& with) {
  const size_t at = s.find(find);
  if (at == std::string::npos) return false;
  s.replace(at, find.size(), with);
  return true;
}

// A copy of the fixture project with the MDIInfo above, its start
// definition then changed by edit; "" when an edit did not apply.
std::wstring Project(const std::function<bool(std::string&)>& edit) {
  return simtest::CopyFixtureProject(L"simulator_caption_", [&](std::string& s) {
    return simtest::ReplaceElement(s, "MDIInfo", kMdiInfo) && edit(s);
  });
}
// Without the application's Menu: no menu offers the child's buttons.
bool WithoutMenu(std::string& s) { return simtest::ReplaceElement(s, "Menu", ""); }

using Simulator = simtest::SimulatorProcess;

using simtest::ViewOf;
using simtest::ChildTitled;

// Opens the view's shortcut titled text by a double click on its item.
HWND OpenShortcut(HWND view, const std::wstring& text) {
  DWORD pid = 0;
  GetWindowThreadProcessId(view, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return nullptr;
  BYTE* remote = (BYTE*)VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
  int found = -1;
  RECT bounds = {};
  for (int i = 0; remote && found < 0 && i < (int)SendMessageW(view, LVM_GETITEMCOUNT, 0, 0); ++i) {
    LVITEMW lv = {};
    lv.mask = LVIF_TEXT;
    lv.iItem = i;
    lv.pszText = (LPWSTR)(remote + 512);
    lv.cchTextMax = 255;
    WriteProcessMemory(process, remote, &lv, sizeof lv, nullptr);
    SendMessageW(view, LVM_GETITEMW, 0, (LPARAM)remote);
    wchar_t name[256] = {};
    ReadProcessMemory(process, remote + 512, name, sizeof name - 2, nullptr);
    if (text != name) continue;
    RECT r = {LVIR_BOUNDS, 0, 0, 0};
    WriteProcessMemory(process, remote + 2048, &r, sizeof r, nullptr);
    SendMessageW(view, LVM_GETITEMRECT, i, (LPARAM)(remote + 2048));
    ReadProcessMemory(process, remote + 2048, &bounds, sizeof bounds, nullptr);
    found = i;
  }
  if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  if (found < 0) return nullptr;
  const LPARAM at = MAKELPARAM((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
  PostMessageW(view, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(view, WM_LBUTTONUP, 0, at);
  HWND child = nullptr;
  vqtest::PumpUntil([&] { return (child = ChildTitled(view, text)) != nullptr; }, 10000);
  return child;
}

bool Maximise(HWND child) {
  SendMessageTimeoutW(child, WM_SYSCOMMAND, SC_MAXIMIZE, 0, SMTO_NORMAL, 10000, nullptr);
  if (!IsZoomed(child)) ShowWindow(child, SW_MAXIMIZE);  // a form that may not be sized
  const bool zoomed = vqtest::PumpUntil([&] { return IsZoomed(child) != FALSE; }, 5000);
  vqtest::PumpFor(800);  // the bar and the caption follow at idle time
  return zoomed;
}

// How a caption button of kind (DFCS_CAPTIONCLOSE, ...) looks on the screen
// in r: as the system draws it enabled or greyed (into a bitmap of r's size
// here), or neither (not drawn there).
enum Look { kEnabled, kGreyed, kNeither, kPushed };
const char* LookName(Look l) {
  return l == kEnabled ? "enabled" : l == kGreyed ? "greyed" : l == kPushed ? "pushed" : "not drawn";
}
int Differences(const vqtest::ScreenImage& screen, UINT kind, UINT state) {
  const int w = screen.width, h = screen.height;
  BITMAPINFO bi = {};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT r = {0, 0, w, h};
  DrawFrameControl(dc, &r, DFC_CAPTION, kind | state);
  GdiFlush();
  int n = 0;
  for (int i = 0; i < w * h; ++i) n += (((const unsigned*)bits)[i] & 0xFFFFFF) != (screen.pixels[i] & 0xFFFFFF);
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  return n;
}
Look LookOf(const RECT& r, UINT kind) {
  const vqtest::ScreenImage screen = vqtest::GrabScreen(r);
  if (screen.pixels.empty()) return kNeither;
  const int enabled = Differences(screen, kind, 0), greyed = Differences(screen, kind, DFCS_INACTIVE);
  if (std::min(enabled, greyed) > screen.width * screen.height / 4) return kNeither;
  return enabled <= greyed ? kEnabled : kGreyed;
}
// Whether the button of kind in r looks pushed or enabled on the screen.
Look PushedOrNot(const RECT& r, UINT kind) {
  const vqtest::ScreenImage screen = vqtest::GrabScreen(r);
  if (screen.pixels.empty()) return kNeither;
  return Differences(screen, kind, DFCS_PUSHED) < Differences(screen, kind, 0) ? kPushed : kEnabled;
}
const UINT kGlyphs[] = {DFCS_CAPTIONCLOSE, DFCS_CAPTIONRESTORE, DFCS_CAPTIONMIN};

POINT Middle(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The menu bar's caption buttons on the screen: 0 close, 1 restore, 2 minimise.
RECT BarButton(HWND frame, int which) { return simtest::MenuBarCaptionButton(frame, which); }

// The child's buttons in the frame's caption on the screen, in the classic
// places (Wine's frames answer no title-bar information).
QzFrameButtons CaptionButtons(HWND frame) {
  QzCaptionMetrics m;
  m.cxBorder = GetSystemMetrics(SM_CXBORDER), m.cyBorder = GetSystemMetrics(SM_CYBORDER);
  m.cxFrame = GetSystemMetrics(SM_CXFRAME), m.cyFrame = GetSystemMetrics(SM_CYFRAME);
  m.cxSize = GetSystemMetrics(SM_CXSIZE), m.cySize = GetSystemMetrics(SM_CYSIZE);
  RECT w;
  GetWindowRect(frame, &w);
  const LONG style = GetWindowLongW(frame, GWL_STYLE);
  const RECT area = QzClassicButtonArea(m, w.right - w.left, (style & WS_SYSMENU) != 0,
                                        (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0, true, 6);
  QzFrameButtons b = QzClassicButtons(m, area);
  for (RECT* r : {&b.close, &b.restore, &b.minimise}) OffsetRect(r, w.left, w.top);
  return b;
}

class SimulatorCaption : public ::testing::Test {
 protected:
  void SetUp() override {
    g_traces.clear();
    m_sink = simtest::MakeTraceSink();
    ASSERT_NE(nullptr, m_sink);
  }
  void TearDown() override { DestroyWindow(m_sink); }
  HWND Start(Simulator& sim, const std::wstring& start, HWND& view) {
    HWND frame = nullptr;
    vqtest::PumpUntil([&] { return (frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture - Sales")) != nullptr; },
                      20000);
    view = frame ? ViewOf(frame) : nullptr;
    if (frame) SetForegroundWindow(frame);
    vqtest::PumpFor(300);
    return frame;
  }
  std::wstring Line(const std::wstring& start) {
    return L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700 -Q " + Handle(m_sink);
  }
  HWND m_sink = nullptr;
};

}  // namespace

// The bar's buttons of a maximised child: close greyed and refused for a
// form that may not be closed, restore for one that may not be sized;
// minimise always acts.
TEST_F(SimulatorCaption, TheBarsButtonsFollowTheChildsCloseFlagAndResize) {
  const std::wstring start = Project([](std::string&) { return true; });
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start));
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = Start(sim, start, view);
  ASSERT_NE(nullptr, frame);
  const struct {
    const wchar_t* shortcut;
    bool close, restore;
  } rows[] = {{L"Orders", false, true}, {L"Details", true, false}, {L"Sales", true, true}};
  for (const auto& r : rows) {
    HWND child = ChildTitled(view, r.shortcut);
    if (!child) child = OpenShortcut(view, r.shortcut);
    ASSERT_NE(nullptr, child) << r.shortcut;
    ASSERT_TRUE(Maximise(child)) << r.shortcut;
    SetForegroundWindow(frame);
    vqtest::PumpFor(300);
    const bool allowed[] = {r.close, r.restore, true};
    vqtest::SendMouseMove(vqtest::ClientToScreenPt(view, {300, 300}));
    vqtest::PumpFor(300);
    for (int b = 0; b < 3; ++b)
      EXPECT_STREQ(LookName(allowed[b] ? kEnabled : kGreyed), LookName(LookOf(BarButton(frame, b), kGlyphs[b])))
          << r.shortcut << " button " << b;
    if (std::wstring(r.shortcut) == L"Details") {
      EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_bar_buttons_resize.png"));
    }
    vqtest::SendClick(Middle(BarButton(frame, 1)));
    vqtest::PumpFor(800);
    EXPECT_EQ(!r.restore, IsZoomed(child) != FALSE) << r.shortcut << ": restore";
    if (!IsZoomed(child)) {
      ASSERT_TRUE(Maximise(child));
    }
    vqtest::SendClick(Middle(BarButton(frame, 0)));
    vqtest::PumpFor(1200);
    if (!r.close) {
      EXPECT_TRUE(IsWindow(child) && IsZoomed(child)) << r.shortcut << " closed, though its form may not be";
    } else if (std::wstring(r.shortcut) == L"Details") {
      EXPECT_FALSE(IsWindow(child)) << "close did not close " << r.shortcut;
      continue;
    }
    if (!IsWindow(child)) continue;
    if (!IsZoomed(child)) {
      ASSERT_TRUE(Maximise(child));
    }
    vqtest::SendClick(Middle(BarButton(frame, 2)));
    EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(child); }, 5000)) << r.shortcut << ": minimise";
  }
  PostMessageW(frame, WM_COMMAND, 1012, 0);  // E&xit
  EXPECT_TRUE(sim.Ended());
}

// Without a menu the frame's caption shows the maximised child's buttons;
// they act on the child as its form allows; a press on one released on
// another does nothing.
TEST_F(SimulatorCaption, TheFramesCaptionShowsAndActsOnAMaximisedChildsButtons) {
  const std::wstring start = Project(WithoutMenu);
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start));
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = Start(sim, start, view);
  ASSERT_NE(nullptr, frame);
  HWND sales = ChildTitled(view, L"Sales");
  ASSERT_NE(nullptr, sales);
  const POINT away = vqtest::ClientToScreenPt(view, {300, 300});
  vqtest::SendMouseMove(away);
  QzFrameButtons b = CaptionButtons(frame);
  const RECT* rects[] = {&b.close, &b.restore, &b.minimise};
  for (int i = 0; i < 3; ++i)
    EXPECT_STREQ("not drawn", LookName(LookOf(*rects[i], kGlyphs[i]))) << "button " << i << " with no child maximised";

  ASSERT_TRUE(Maximise(sales));
  SetForegroundWindow(frame);
  vqtest::PumpFor(500);
  b = CaptionButtons(frame);
  for (int i = 0; i < 3; ++i)
    EXPECT_STREQ("enabled", LookName(LookOf(*rects[i], kGlyphs[i]))) << "button " << i << " of the maximised child";
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_frame_caption_buttons.png"));

  // While another window is active the buttons are greyed.
  HWND other = CreateWindowW(L"STATIC", L"other", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 120, 80, nullptr, nullptr,
                             nullptr, nullptr);
  SetForegroundWindow(other);
  vqtest::PumpFor(500);
  for (int i = 0; i < 3; ++i)
    EXPECT_STREQ("greyed", LookName(LookOf(*rects[i], kGlyphs[i]))) << "button " << i << " of an inactive frame";
  DestroyWindow(other);
  SetForegroundWindow(frame);
  vqtest::PumpFor(500);
  for (int i = 0; i < 3; ++i)
    EXPECT_STREQ("enabled", LookName(LookOf(*rects[i], kGlyphs[i]))) << "button " << i << " active again";

  // A double click between the child's buttons leaves the frame as it is;
  // one on the rest of the caption maximises it.
  const POINT between = {(b.restore.right + b.close.left) / 2, (b.close.top + b.close.bottom) / 2};
  ASSERT_LT(b.restore.right, b.close.left);
  SendMessageTimeoutW(frame, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(between.x, between.y), SMTO_NORMAL, 5000,
                      nullptr);
  vqtest::PumpFor(500);
  EXPECT_FALSE(IsZoomed(frame)) << "a double click on the child's buttons maximised the frame";
  RECT frameRect;
  GetWindowRect(frame, &frameRect);
  const POINT title = {frameRect.left + 300, between.y};
  SendMessageTimeoutW(frame, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(title.x, title.y), SMTO_NORMAL, 5000, nullptr);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return IsZoomed(frame) != FALSE; }, 3000)) << "the caption's double click";
  SendMessageTimeoutW(frame, WM_SYSCOMMAND, SC_RESTORE, 0, SMTO_NORMAL, 5000, nullptr);
  vqtest::PumpFor(500);
  ASSERT_FALSE(IsZoomed(frame));
  b = CaptionButtons(frame);

  // Pressed on close, released on restore: nothing.
  vqtest::SendMouseButton(Middle(b.close), true);
  vqtest::PumpFor(200);
  vqtest::SendMouseMove(Middle(b.restore));
  vqtest::PumpFor(200);
  vqtest::SendMouseButton(Middle(b.restore), false);
  vqtest::PumpFor(800);
  EXPECT_TRUE(IsWindow(sales) && IsZoomed(sales)) << "a press moved from close to restore acted";

  vqtest::SendClick(Middle(b.restore));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsZoomed(sales); }, 5000)) << "restore did not restore the child";
  vqtest::SendMouseMove(away);
  vqtest::PumpFor(500);
  for (int i = 0; i < 3; ++i)
    EXPECT_STREQ("not drawn", LookName(LookOf(*rects[i], kGlyphs[i]))) << "button " << i << " after the restore";

  ASSERT_TRUE(Maximise(sales));
  vqtest::SendClick(Middle(CaptionButtons(frame).minimise));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(sales); }, 5000)) << "minimise did not act";

  // Orders may not be closed: its close button is greyed and refused.
  HWND orders = OpenShortcut(view, L"Orders");
  ASSERT_NE(nullptr, orders);
  ASSERT_TRUE(Maximise(orders));
  SetForegroundWindow(frame);
  vqtest::SendMouseMove(away);
  vqtest::PumpFor(500);
  b = CaptionButtons(frame);
  EXPECT_STREQ("greyed", LookName(LookOf(b.close, DFCS_CAPTIONCLOSE))) << "the close of a form that may not close";
  EXPECT_STREQ("enabled", LookName(LookOf(b.restore, DFCS_CAPTIONRESTORE)));
  vqtest::SendClick(Middle(b.close));
  vqtest::PumpFor(1500);
  EXPECT_TRUE(IsWindow(orders) && IsZoomed(orders)) << "close acted on a form that may not be closed";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// A press on a child's button whose child leaves its maximised state
// before the release: the release frees the pointer and acts on nothing,
// for the buttons are gone.
TEST_F(SimulatorCaption, APressWhoseChildIsRestoredMeanwhileEndsWithoutActing) {
  const std::wstring start = Project(WithoutMenu);
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start));
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = Start(sim, start, view);
  ASSERT_NE(nullptr, frame);
  HWND sales = ChildTitled(view, L"Sales");
  ASSERT_NE(nullptr, sales);
  ASSERT_TRUE(Maximise(sales));
  SetForegroundWindow(frame);
  vqtest::PumpFor(500);
  const QzFrameButtons b = CaptionButtons(frame);
  ASSERT_STREQ("enabled", LookName(LookOf(b.close, DFCS_CAPTIONCLOSE)));
  vqtest::SendMouseButton(Middle(b.close), true);
  vqtest::PumpFor(300);
  SendMessageTimeoutW(sales, WM_SYSCOMMAND, SC_RESTORE, 0, SMTO_NORMAL, 10000, nullptr);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsZoomed(sales); }, 5000));
  vqtest::PumpFor(800);  // the caption follows at idle time
  vqtest::SendMouseButton(Middle(b.close), false);
  vqtest::PumpFor(1200);
  EXPECT_TRUE(IsWindow(sales)) << "the release closed the child through a button no longer shown";
  GUITHREADINFO gui = {sizeof gui};
  ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(frame, nullptr), &gui));
  EXPECT_EQ(nullptr, gui.hwndCapture) << "the frame kept the pointer after the release";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// A press on a child's button that loses the pointer (a box coming up
// cancels it) does not leave the button drawn pushed.
TEST_F(SimulatorCaption, APressCancelledByTheSystemLeavesNoPushedButton) {
  const std::wstring start = Project(WithoutMenu);
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start));
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = Start(sim, start, view);
  ASSERT_NE(nullptr, frame);
  HWND sales = ChildTitled(view, L"Sales");
  ASSERT_NE(nullptr, sales);
  ASSERT_TRUE(Maximise(sales));
  SetForegroundWindow(frame);
  vqtest::PumpFor(500);
  const QzFrameButtons b = CaptionButtons(frame);
  vqtest::SendMouseButton(Middle(b.restore), true);
  vqtest::PumpFor(300);
  ASSERT_STREQ("pushed", LookName(PushedOrNot(b.restore, DFCS_CAPTIONRESTORE))) << "the press";
  SendMessageTimeoutW(frame, WM_CANCELMODE, 0, 0, SMTO_NORMAL, 5000, nullptr);
  vqtest::PumpFor(300);
  vqtest::SendMouseButton(Middle(b.restore), false);
  vqtest::PumpFor(300);
  vqtest::SendMouseMove(vqtest::ClientToScreenPt(view, {300, 300}));
  vqtest::PumpFor(500);
  EXPECT_STREQ("enabled", LookName(PushedOrNot(b.restore, DFCS_CAPTIONRESTORE))) << "after the cancelled press";
  EXPECT_TRUE(IsZoomed(sales)) << "the cancelled press acted";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// With ShowSubTitleButton false the caption never shows the child's buttons.
TEST_F(SimulatorCaption, WithoutShowSubTitleButtonTheCaptionShowsNoChildButtons) {
  const std::wstring start = Project([](std::string& s) {
    return WithoutMenu(s) && Replace(s, "AboutScroll=\"false\"", "AboutScroll=\"false\" ShowSubTitleButton=\"false\"");
  });
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start));
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = Start(sim, start, view);
  ASSERT_NE(nullptr, frame);
  HWND sales = ChildTitled(view, L"Sales");
  ASSERT_NE(nullptr, sales);
  ASSERT_TRUE(Maximise(sales));
  SetForegroundWindow(frame);
  vqtest::PumpFor(500);
  vqtest::SendMouseMove(vqtest::ClientToScreenPt(view, {300, 300}));
  vqtest::PumpFor(300);
  const QzFrameButtons b = CaptionButtons(frame);
  const RECT* rects[] = {&b.close, &b.restore, &b.minimise};
  for (int i = 0; i < 3; ++i) EXPECT_STREQ("not drawn", LookName(LookOf(*rects[i], kGlyphs[i]))) << "button " << i;
  vqtest::SendClick(Middle(b.restore));
  vqtest::PumpFor(800);
  EXPECT_TRUE(IsZoomed(sales)) << "a click where the buttons would be acted";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// The frame's size changes reach the application's OnSize handler with the
// state and the new client size; a maximised child keeps covering the view.
TEST_F(SimulatorCaption, OnSizeReachesTheApplicationsHandler) {
  const std::wstring start = Project([](std::string& s) {
    return Replace(s, "function App_OnClosing",
                   "function App_OnSize(obj, strState, nWidth, nHeight) {\n"
                   "\ttrace(\"size \" + strState + \" \" + nWidth + \" \" + nHeight);\n}\n"
                   "function App_OnClosing");
  });
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start));
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = Start(sim, start, view);
  ASSERT_NE(nullptr, frame);
  HWND sales = ChildTitled(view, L"Sales");
  ASSERT_NE(nullptr, sales);
  ASSERT_TRUE(Maximise(sales));
  const struct {
    UINT command;
    const wchar_t* state;
  } rows[] = {{SC_MAXIMIZE, L"Maximize"}, {SC_RESTORE, L"Restore"}, {SC_MINIMIZE, L"Minimize"},
              {SC_RESTORE, L"Restore"}};
  for (const auto& r : rows) {
    g_traces.clear();
    SendMessageTimeoutW(frame, WM_SYSCOMMAND, r.command, 0, SMTO_NORMAL, 10000, nullptr);
    vqtest::PumpFor(300);
    RECT c = {};
    GetClientRect(frame, &c);
    // A minimised frame's size is the system's; the state word is the point.
    const std::wstring expected =
        std::wstring(L"size ") + r.state +
        (r.command == SC_MINIMIZE ? L"" : L" " + std::to_wstring(c.right) + L" " + std::to_wstring(c.bottom));
    EXPECT_TRUE(vqtest::PumpUntil(
        [&] {
          for (const std::wstring& t : g_traces)
            if (r.command == SC_MINIMIZE ? t.rfind(expected + L" ", 0) == 0 : t == expected) return true;
          return false;
        },
        5000))
        << std::string(expected.begin(), expected.end()) << " did not come; traces: " << g_traces.size();
    if (r.command == SC_MINIMIZE) continue;
    RECT viewClient, client;
    GetClientRect(view, &viewClient);
    GetClientRect(sales, &client);
    POINT origin = {0, 0};
    MapWindowPoints(sales, view, &origin, 1);
    EXPECT_EQ((std::vector<LONG>{0, 0, viewClient.right, viewClient.bottom}),
              (std::vector<LONG>{origin.x, origin.y, client.right, client.bottom}))
        << "the maximised child does not cover the view after the frame's " << std::string(r.state, r.state + 8);
  }
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// The fixture's OnSize names a function its script does not have: the
// frame's size changes then run nothing, report nothing and raise no box.
TEST_F(SimulatorCaption, AnOnSizeNamingNoFunctionRaisesNothing) {
  const std::wstring start = Project([](std::string& s) { return s.find("OnSize=\"App_OnSize\"") != std::string::npos; });
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start));
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = Start(sim, start, view);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !g_traces.empty(); }, 5000)) << "the application's load trace";
  g_traces.clear();
  for (UINT command : {SC_MAXIMIZE, SC_RESTORE, SC_MINIMIZE, SC_RESTORE}) {
    SendMessageTimeoutW(frame, WM_SYSCOMMAND, command, 0, SMTO_NORMAL, 10000, nullptr);
    vqtest::PumpFor(300);
  }
  vqtest::PumpFor(500);
  const std::wstring first = g_traces.empty() ? L"" : g_traces[0];
  EXPECT_TRUE(g_traces.empty()) << "traced: " << std::string(first.begin(), first.end());
  EXPECT_TRUE(IsWindowEnabled(frame)) << "a box came up over the frame";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

namespace {
const wchar_t kSettingsKey[] = L"SOFTWARE\\AppDataLow\\SoftWare\\Orvantek\\velquin320U";

// An options file whose XML entries the source view shows.
const char kOptions[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<options>\n<font_info>\n"
    "<Xml name=\"Courier New\" size=\"11\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" "
    "forecolor=\"#102030\" backcolor=\"#FFFFF0\"/>\n"
    "<XmlTag name=\"Courier New\" size=\"11\" bold=\"1\" italic=\"0\" underline=\"0\" strikeout=\"0\" "
    "forecolor=\"#C00000\" backcolor=\"#FFFFF0\"/>\n"
    "<XmlComment name=\"Courier New\" size=\"11\" bold=\"0\" italic=\"1\" underline=\"0\" strikeout=\"0\" "
    "forecolor=\"\" backcolor=\"#E0FFE0\"/>\n"
    "<XmlAttribute name=\"Courier New\" size=\"11\" bold=\"0\" italic=\"0\" underline=\"1\" strikeout=\"0\" "
    "forecolor=\"#008000\" backcolor=\"#FFFFF0\"/>\n"
    "<XmlValue name=\"Courier New\" size=\"13\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" "
    "forecolor=\"#0000C0\" backcolor=\"#F0F0FF\"/>\n"
    "</font_info>\n</options>\n";

// The first visible top-level window of pid that holds the script editor.
HWND SourceView(DWORD pid) {
  const std::vector<HWND> views = simtest::SourceViews(pid);
  return views.empty() ? nullptr : views.front();
}
}  // namespace

// The source view's XML styles come from the options file in the folder
// the registry's SExecPath names; a colour left empty keeps the default.
TEST_F(SimulatorCaption, TheSourceViewTakesItsStylesFromTheOptionsFile) {
  const fs::path folder = fs::path(TempFolder()) / (L"simulator_options_" + std::to_wstring(GetCurrentProcessId()));
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::ofstream(folder / L"nxd_options.xml", std::ios::binary | std::ios::trunc) << kOptions;
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                           &key, nullptr));
  const std::wstring path = folder.wstring();
  RegSetValueExW(key, L"SExecPath", 0, REG_SZ, (const BYTE*)path.c_str(), (DWORD)(path.size() + 1) * 2);
  const std::wstring start = Project([](std::string&) { return true; });
  ASSERT_FALSE(start.empty());
  {
    Simulator sim(Line(start));
    ASSERT_TRUE(sim.started);
    HWND view = nullptr;
    HWND frame = Start(sim, start, view);
    ASSERT_NE(nullptr, frame);
    PostMessageW(frame, WM_COMMAND, 32782, 0);  // SourceView
    HWND source = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil([&] { return (source = SourceView(sim.pi.dwProcessId)) != nullptr; }, 10000));
    HWND editor = FindWindowExW(source, nullptr, L"Scintilla320", nullptr);
    const COLORREF xmlFore = RGB(0x10, 0x20, 0x30);
    const struct {
      int style;
      COLORREF fore, back;
      int bold, italic, underline, size;
    } rows[] = {
        {0, xmlFore, RGB(0xFF, 0xFF, 0xF0), 0, 0, 0, 11},
        {17, xmlFore, RGB(0xFF, 0xFF, 0xF0), 0, 0, 0, 11},
        {1, RGB(0xC0, 0, 0), RGB(0xFF, 0xFF, 0xF0), 1, 0, 0, 11},
        {2, RGB(0xC0, 0, 0), RGB(0xFF, 0xFF, 0xF0), 1, 0, 0, 11},
        {9, RGB(0, 0, 0), RGB(0xE0, 0xFF, 0xE0), 0, 1, 0, 11},  // forecolor "": the default style's
        {3, RGB(0, 0x80, 0), RGB(0xFF, 0xFF, 0xF0), 0, 0, 1, 11},
        {6, RGB(0, 0, 0xC0), RGB(0xF0, 0xF0, 0xFF), 0, 0, 0, 13},
        {7, RGB(0, 0, 0xC0), RGB(0xF0, 0xF0, 0xFF), 0, 0, 0, 13},
        {19, RGB(0, 0, 0xC0), RGB(0xF0, 0xF0, 0xFF), 0, 0, 0, 13},
    };
    const COLORREF defaultFore = (COLORREF)SendMessageW(editor, 2481 /* SCI_STYLEGETFORE */, 32, 0);
    EXPECT_EQ(RGB(0xFF, 0xFF, 0xF0), (COLORREF)SendMessageW(editor, 2482 /* SCI_STYLEGETBACK */, 32, 0))
        << "the default style's background is the Xml entry's";
    for (const auto& r : rows) {
      const COLORREF fore = r.style == 9 ? defaultFore : r.fore;
      EXPECT_EQ(fore, (COLORREF)SendMessageW(editor, 2481, r.style, 0)) << "foreground of style " << r.style;
      EXPECT_EQ(r.back, (COLORREF)SendMessageW(editor, 2482, r.style, 0)) << "background of style " << r.style;
      EXPECT_EQ(r.bold, (int)SendMessageW(editor, 2483 /* SCI_STYLEGETBOLD */, r.style, 0)) << r.style;
      EXPECT_EQ(r.italic, (int)SendMessageW(editor, 2484 /* SCI_STYLEGETITALIC */, r.style, 0)) << r.style;
      EXPECT_EQ(r.underline, (int)SendMessageW(editor, 2488 /* SCI_STYLEGETUNDERLINE */, r.style, 0)) << r.style;
      EXPECT_EQ(r.size, (int)SendMessageW(editor, 2485 /* SCI_STYLEGETSIZE */, r.style, 0)) << r.style;
    }
    EXPECT_NE(RGB(255, 255, 255), defaultFore & 0xFFFFFF) << "the empty comment colour turned white";
    EXPECT_TRUE(vqtest::CaptureWindowPng(source, TestFolder() + L"simulator_source_view_styles.png"));
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(sim.Ended());
  }
  RegDeleteValueW(key, L"SExecPath");
  RegCloseKey(key);
}

namespace {
COLORREF ClientPixel(HWND w, int x, int y) {
  POINT p = {x, y};
  ClientToScreen(w, &p);
  const vqtest::ScreenImage image = vqtest::GrabScreen({p.x, p.y, p.x + 1, p.y + 1});
  if (image.pixels.empty()) return CLR_INVALID;
  const unsigned v = image.pixels[0];
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}
}  // namespace

// The about box draws the application's AboutImage at its place, else the
// built-in logo at (15, 35); the logo's teal is transparent. An AboutImage
// the application does not have gives no logo.
TEST_F(SimulatorCaption, TheAboutBoxShowsTheLogo) {
  const struct {
    const char* attribute;
    POINT inside, outside;
    COLORREF colour;
    const wchar_t* screenshot;
  } rows[] = {
      {"", {15 + 6, 35 + 24}, {15 + 1, 35 + 1}, RGB(0, 70, 160), L"simulator_about_logo.png"},
      {" AboutImage=\"logo|20|120\"", {20 + 12, 120 + 12}, {18, 120 + 12}, RGB(255, 0, 0), nullptr},
      // An image the application does not have: no logo at all.
      {" AboutImage=\"nosuch|20|120\"", {15 + 6, 35 + 24}, {20 + 12, 120 + 12}, CLR_INVALID, nullptr},
  };
  for (const auto& r : rows) {
    const std::string attribute = r.attribute;
    const std::wstring start = Project([&](std::string& s) {
      return Replace(s, "AboutScroll=\"false\"", "AboutScroll=\"false\"" + attribute);
    });
    ASSERT_FALSE(start.empty());
    Simulator sim(Line(start));
    ASSERT_TRUE(sim.started);
    HWND view = nullptr;
    HWND frame = Start(sim, start, view);
    ASSERT_NE(nullptr, frame);
    PostMessageW(frame, WM_COMMAND, 57664, 0);  // ID_APP_ABOUT
    HWND box = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil(
        [&] { return (box = vqtest::TopWindowOf(sim.pi.dwProcessId, L"About Velquin")) != nullptr; }, 10000));
    SetForegroundWindow(box);
    vqtest::PumpFor(600);
    const COLORREF inside = ClientPixel(box, r.inside.x, r.inside.y), outside = ClientPixel(box, r.outside.x, r.outside.y);
    if (r.colour == CLR_INVALID) {
      // Both places show the box's own background.
      EXPECT_EQ(inside, outside) << r.attribute;
      EXPECT_NE(RGB(0, 70, 160), inside) << "the built-in logo was drawn " << r.attribute;
    } else {
      EXPECT_EQ(r.colour, inside) << r.attribute;
      EXPECT_NE(RGB(0, 128, 128), outside) << "the transparent colour was drawn " << r.attribute;
      EXPECT_NE(r.colour, outside) << r.attribute;
    }
    if (r.screenshot) {
      EXPECT_TRUE(vqtest::CaptureWindowPng(box, TestFolder() + r.screenshot));
    }
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(box); }, 5000));
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(sim.Ended());
  }
}
