// The frame's flat menu bar in the real simulator on a copy of the fixture
// project with six popups: the application's menu font (P event 7) sizing
// the bar and its popups, the bar wrapped in a narrow frame, dragged off
// the top to float and docked again, the inactive frame's hover look, and
// a maximised child's icon opening the child's system menu.
#include <gtest/gtest.h>
#include <mfclayer.h>
#include <VqTestFiles.h>
#include <VqTestProcessWindows.h>
#include <VqTestSupport.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "simulator_run_util.h"

#include <qz/QzRuntimeControl.h>

namespace fs = std::filesystem;

namespace {

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"SimulatorMenuBarDockTests") {}
};
CTestApp theApp;

std::wstring TestFolder() { return vqtest::TestProgramFolder(); }

const char kMdiInfo[] =
    "<MDIInfo>\n"
    "\t\t<Shortcuts ImageID=\"logo\" Align=\"0\">\n"
    "\t\t\t<Shortcut Form=\"orders\" Text=\"Orders\" Left=\"300\" Top=\"200\"/>\n"
    "\t\t</Shortcuts>\n"
    "\t\t<Forms>\n"
    "\t\t\t<Form Id=\"main\" InitURL=\"Main::main\" AutoStart=\"true\" Left=\"20\" Top=\"20\" Width=\"300\" "
    "Height=\"200\"/>\n"
    "\t\t\t<Form Id=\"orders\" InitURL=\"Main::orders\" Left=\"60\" Top=\"40\" Width=\"300\" Height=\"200\"/>\n"
    "\t\t</Forms>\n"
    "\t</MDIInfo>";

const char kMenu[] =
    "<Menu>\n"
    "\t\t<Item Id=\"Run\" Text=\"&amp;Run\">\n"
    "\t\t\t<Item Id=\"Trace\" Text=\"&amp;Trace\" url=\"script:trace('trace ran')\"/>\n"
    "\t\t</Item>\n"
    "\t\t<Item Id=\"Tools\" Text=\"&amp;Tools\"><Item Id=\"T1\" Text=\"One\" url=\"script:trace('one')\"/></Item>\n"
    "\t\t<Item Id=\"Edit\" Text=\"&amp;Edit\"><Item Id=\"E1\" Text=\"Two\" url=\"script:trace('two')\"/></Item>\n"
    "\t\t<Item Id=\"View\" Text=\"&amp;View\"><Item Id=\"V1\" Text=\"Three\" url=\"script:trace('three')\"/></Item>\n"
    "\t\t<Item Id=\"Options\" Text=\"&amp;Options\"><Item Id=\"O1\" Text=\"Four\" url=\"script:trace('four')\"/></Item>\n"
    "\t\t<Item Id=\"Help\" Text=\"&amp;Help\"><Item Id=\"H1\" Text=\"Five\" url=\"script:trace('five')\"/></Item>\n"
    "\t</Menu>";

// The trace texts that came to the stand-in designer window.
std::vector<std::wstring>& g_traces = simtest::TraceTexts();
HWND MakeSink() { return simtest::MakeTraceSink(); }
bool Traced(const std::wstring& text) {
  for (const std::wstring& t : g_traces)
    if (t == text) return true;
  return false;
}

// A copy of the fixture project with the shortcuts, forms and menu above.
std::wstring BarProject() {
  return simtest::CopyFixtureProject(L"simulator_menubar_", [](std::string& s) {
    return simtest::ReplaceElement(s, "MDIInfo", kMdiInfo) && simtest::ReplaceElement(s, "Menu", kMenu);
  });
}

using Simulator = simtest::SimulatorProcess;
using simtest::MenuBarWindow;

RECT RectOf(HWND w) {
  RECT r = {0, 0, 0, 0};
  GetWindowRect(w, &r);
  return r;
}
int HeightOf(HWND w) {
  const RECT r = RectOf(w);
  return r.bottom - r.top;
}
using simtest::ViewOf;
using simtest::ChildTitled;
// An open popup menu of the process.
HWND OpenPopup(DWORD pid, DWORD ms = 3000) {
  HWND found = nullptr;
  vqtest::PumpUntil([&] { return (found = vqtest::TopWindowOf(pid, L"", L"#32768")) != nullptr && IsWindowVisible(found); },
                    ms);
  return found && IsWindowVisible(found) ? found : nullptr;
}
void ClosePopups(DWORD pid) {
  for (int i = 0; i < 3 && OpenPopup(pid, 200); ++i) vqtest::SendKey(VK_ESCAPE);
  vqtest::PumpFor(300);
}
// The first button of a docked bar: right of the gripper.
POINT FirstButton(HWND bar) {
  const RECT r = RectOf(bar);
  return POINT{r.left + 16, r.top + (r.bottom - r.top) / 2};
}
// How many black (text) pixels the screen shows in r.
int BlackPixels(const RECT& r) {
  const vqtest::ScreenImage image = vqtest::GrabScreen(r);
  int n = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const unsigned c = image.At(x, y);
      n += ((c >> 16) & 0xFF) < 48 && ((c >> 8) & 0xFF) < 48 && (c & 0xFF) < 48;
    }
  return n;
}
std::wstring Log() {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  return std::wstring(tmp) + L"simulator_menubar_calls.log";
}

class SimulatorMenuBarDock : public ::testing::Test {
 protected:
  void SetUp() override {
    g_traces.clear();
    m_sink = MakeSink();
    ASSERT_NE(nullptr, m_sink);
  }
  void TearDown() override { DestroyWindow(m_sink); }
  HWND m_sink = nullptr;
  // Starts the simulator on the project, its controls' test channel open.
  HWND Start(Simulator*& sim, const std::wstring& size) {
    const std::wstring start = BarProject();
    if (start.empty()) return nullptr;
    SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", Log().c_str());
    sim = new Simulator(L"-k Fixture -x \"" + start + L"\" " + size + L" -Q " +
                        std::to_wstring((int)(INT_PTR)m_sink));
    SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
    m_sim.reset(sim);
    HWND frame = nullptr;
    vqtest::PumpUntil([&] { return (frame = vqtest::TopWindowOf(sim->pi.dwProcessId, L"Fixture - Sales")) != nullptr; },
                      20000);
    vqtest::PumpFor(500);
    return frame;
  }
  void End(HWND frame) {
    PostMessageW(frame, WM_COMMAND, 1012, 0);  // E&xit
    EXPECT_TRUE(m_sim->Ended());
  }
  std::unique_ptr<Simulator> m_sim;
};

}  // namespace

// The application's menu font (the font text of P event 7) makes the bar's
// buttons and the popups' entries taller; an event meant for another frame
// leaves the font; the font text's own size counts, not the system's.
TEST_F(SimulatorMenuBarDock, TheApplicationsMenuFontSizesTheBarAndItsPopups) {
  Simulator* sim = nullptr;
  HWND frame = Start(sim, L"-Wd 900 -Ht 600");
  ASSERT_NE(nullptr, frame);
  HWND bar = MenuBarWindow(frame);
  ASSERT_NE(nullptr, bar);
  auto popupHeight = [&] {
    SetForegroundWindow(frame);
    vqtest::PumpFor(200);
    vqtest::SendClick(FirstButton(bar));
    HWND popup = OpenPopup(sim->pi.dwProcessId);
    const int h = popup ? HeightOf(popup) : -1;
    return h;
  };
  const int barBefore = HeightOf(bar);
  const int popupBefore = popupHeight();
  ASSERT_GT(popupBefore, 0) << "the Run popup did not open";
  ClosePopups(sim->pi.dwProcessId);
  const struct {
    const wchar_t* fire;
    bool grows;
  } rows[] = {
      {L"fire P 7 o:elem:Menu s:Elsewhere s:elsewhere s:Arial,24,Bold", false},
      {L"fire P 7 o:elem:Menu s:Fixture s:Fixture s:Arial,24,Bold", true},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(1, QzRuntimeSendCommand(sim->pi.dwProcessId, r.fire)) << r.fire;
    vqtest::PumpFor(800);
    bar = MenuBarWindow(frame);
    if (r.grows) {
      EXPECT_GE(HeightOf(bar), barBefore + 8) << "the bar did not take the 24-point font";
    } else {
      EXPECT_EQ(barBefore, HeightOf(bar)) << "a font meant for another frame was taken";
    }
  }
  // A change of the system's settings makes the fonts again from the
  // application's menu font, not from the system's.
  const int withFont = HeightOf(bar);
  SendMessageTimeoutW(frame, WM_SETTINGCHANGE, 0, 0, SMTO_NORMAL, 5000, nullptr);
  vqtest::PumpFor(500);
  EXPECT_EQ(withFont, HeightOf(MenuBarWindow(frame))) << "a settings change dropped the menu font";
  const int popupAfter = popupHeight();
  EXPECT_GE(popupAfter, popupBefore + 8) << "the popup's entries were not measured in the menu font";
  vqtest::SendKey(VK_DOWN);
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(GetDesktopWindow(), TestFolder() + L"simulator_menubar_font.png"));
  ClosePopups(sim->pi.dwProcessId);
  End(frame);
}

// In a narrow frame the bar wraps its buttons into rows and is as tall as
// them; wide again, it is one row.
TEST_F(SimulatorMenuBarDock, InANarrowFrameTheBarWrapsIntoRows) {
  Simulator* sim = nullptr;
  HWND frame = Start(sim, L"-Wd 900 -Ht 600 -Lf 10 -Tp 10");
  ASSERT_NE(nullptr, frame);
  HWND bar = MenuBarWindow(frame);
  ASSERT_NE(nullptr, bar);
  const int oneRow = HeightOf(bar);
  SetWindowPos(frame, nullptr, 0, 0, 170, 500, SWP_NOMOVE | SWP_NOZORDER);
  vqtest::PumpFor(800);
  const RECT narrow = RectOf(bar);
  EXPECT_GE(narrow.bottom - narrow.top, 2 * oneRow - 4) << "the bar did not wrap";
  RECT client;
  GetClientRect(frame, &client);
  EXPECT_LE(narrow.right - narrow.left, client.right + 4) << "the bar is wider than the frame";
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_menubar_wrapped.png"));
  // A button of a lower row still opens its popup.
  vqtest::SendClick(POINT{narrow.left + 16, narrow.bottom - oneRow / 2});
  EXPECT_NE(nullptr, OpenPopup(sim->pi.dwProcessId)) << "a button of the last row did not open";
  ClosePopups(sim->pi.dwProcessId);
  SetWindowPos(frame, nullptr, 0, 0, 900, 600, SWP_NOMOVE | SWP_NOZORDER);
  vqtest::PumpFor(800);
  EXPECT_EQ(oneRow, HeightOf(bar)) << "wide again, one row";
  End(frame);
}

// Dragged by its gripper off the top, the bar floats in a small frame of
// its own (it docks at the top only); its popups still open and their
// commands still run; a double click on the small frame's caption docks it
// at the top again.
TEST_F(SimulatorMenuBarDock, DraggedOffTheTopTheBarFloatsAndStillRuns) {
  Simulator* sim = nullptr;
  HWND frame = Start(sim, L"-Wd 700 -Ht 500 -Lf 10 -Tp 10");
  ASSERT_NE(nullptr, frame);
  HWND bar = MenuBarWindow(frame);
  ASSERT_NE(nullptr, bar);
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  const RECT docked = RectOf(bar);
  const POINT gripper = {docked.left + 3, (docked.top + docked.bottom) / 2};
  vqtest::SendDrag(gripper, POINT{gripper.x + 250, gripper.y + 250}, 12);
  HWND root = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    bar = MenuBarWindow(frame);
    root = bar ? GetAncestor(bar, GA_ROOT) : nullptr;
    return root && root != frame;
  }, 5000)) << "the bar did not float";
  EXPECT_TRUE(GetWindowLongW(root, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) << "floats in a small frame";
  EXPECT_EQ(frame, GetWindow(root, GW_OWNER)) << "the small frame belongs to the frame";
  vqtest::PumpFor(500);
  EXPECT_TRUE(vqtest::CaptureWindowPng(GetDesktopWindow(), TestFolder() + L"simulator_menubar_floating.png"));
  // The floating Run popup's command reaches the application.
  vqtest::SendClick(FirstButton(bar));
  ASSERT_NE(nullptr, OpenPopup(sim->pi.dwProcessId)) << "the floating bar's popup did not open";
  g_traces.clear();
  vqtest::SendKey(VK_DOWN);
  vqtest::SendKey(VK_RETURN);
  EXPECT_TRUE(vqtest::PumpUntil([] { return Traced(L"trace ran"); }, 10000))
      << "the floating bar's command did not reach the frame";
  // Floating, the bar still follows a child that is maximised: its icon and
  // caption buttons join the row.
  const int narrowWidth = RectOf(bar).right - RectOf(bar).left;
  HWND sales = ChildTitled(ViewOf(frame), L"Sales");
  ASSERT_NE(nullptr, sales);
  SendMessageTimeoutW(sales, WM_SYSCOMMAND, SC_MAXIMIZE, 0, SMTO_NORMAL, 10000, nullptr);
  EXPECT_TRUE(vqtest::PumpUntil([&] {
    return RectOf(bar).right - RectOf(bar).left >= narrowWidth + GetSystemMetrics(SM_CXSMICON);
  }, 5000)) << "the floating bar did not show the maximised child's icon";
  SendMessageTimeoutW(sales, WM_SYSCOMMAND, SC_RESTORE, 0, SMTO_NORMAL, 10000, nullptr);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return RectOf(bar).right - RectOf(bar).left == narrowWidth; }, 5000));
  root = GetAncestor(bar, GA_ROOT);
  // The small frame's right edge dragged in: the buttons wrap into rows.
  const int oneRow = HeightOf(bar);
  {
    const RECT small = RectOf(root);
    const POINT edge = {small.right - 2, (small.top + small.bottom) / 2 + 4};
    vqtest::SendDrag(edge, POINT{edge.x - 150, edge.y}, 10);
  }
  EXPECT_TRUE(vqtest::PumpUntil([&] { return HeightOf(bar) >= 2 * oneRow - 4; }, 5000))
      << "the floating bar did not wrap when its frame was made narrower";
  vqtest::PumpFor(300);
  EXPECT_GT(BlackPixels(RectOf(bar)), 20) << "the bar's own small frame active, its texts went grey";
  EXPECT_TRUE(vqtest::CaptureWindowPng(root, TestFolder() + L"simulator_menubar_floating_narrow.png"));
  // Docked again at the top by a double click on the small frame's caption.
  RECT caption = RectOf(root);
  const POINT title = {(caption.left + caption.right) / 2, caption.top + GetSystemMetrics(SM_CYSMCAPTION) / 2};
  vqtest::SendClick(title);
  vqtest::SendClick(title);
  EXPECT_TRUE(vqtest::PumpUntil([&] {
    bar = MenuBarWindow(frame);
    return bar && GetAncestor(bar, GA_ROOT) == frame;
  }, 5000)) << "the bar did not dock again";
  const RECT back = RectOf(bar);
  RECT client;
  GetClientRect(frame, &client);
  MapWindowPoints(frame, nullptr, (POINT*)&client, 2);
  EXPECT_LE(std::abs(back.top - client.top), 3) << "docked at the top";
  End(frame);
}

// While the frame is inactive the buttons' texts are grey, under the
// pointer too.
TEST_F(SimulatorMenuBarDock, AnInactiveFramesBarShowsGreyTexts) {
  Simulator* sim = nullptr;
  HWND frame = Start(sim, L"-Wd 700 -Ht 500 -Lf 10 -Tp 10");
  ASSERT_NE(nullptr, frame);
  HWND bar = MenuBarWindow(frame);
  ASSERT_NE(nullptr, bar);
  const RECT r = RectOf(bar);
  const RECT texts = {r.left + 9, r.top + 2, r.left + 200, r.bottom - 2};
  // Black pixels, or pixels of the system's grey text colour.
  const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
  auto count = [&](bool black) {
    const vqtest::ScreenImage image = vqtest::GrabScreen(texts);
    int n = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const unsigned c = image.At(x, y);
        const int red = (c >> 16) & 0xFF, green = (c >> 8) & 0xFF, blue = c & 0xFF;
        n += black ? (red < 48 && green < 48 && blue < 48)
                   : (red == GetRValue(grey) && green == GetGValue(grey) && blue == GetBValue(grey));
      }
    return n;
  };
  SendMessageTimeoutW(frame, WM_NCACTIVATE, TRUE, 0, SMTO_NORMAL, 5000, nullptr);
  vqtest::PumpFor(400);
  EXPECT_GT(count(true), 20) << "an active frame's texts are black";
  SendMessageTimeoutW(frame, WM_NCACTIVATE, FALSE, 0, SMTO_NORMAL, 5000, nullptr);
  vqtest::SendMouseMove(FirstButton(bar));
  vqtest::PumpFor(400);
  EXPECT_EQ(0, count(true)) << "an inactive frame's texts are not black";
  EXPECT_GT(count(false), 20) << "an inactive frame's texts are grey";
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_menubar_inactive.png"));
  SendMessageTimeoutW(frame, WM_NCACTIVATE, TRUE, 0, SMTO_NORMAL, 5000, nullptr);
  End(frame);
}

// A maximised child's icon at the bar's left end opens the child's system
// menu; its Restore gives the child back its size.
TEST_F(SimulatorMenuBarDock, AClickOnAMaximisedChildsIconOpensItsSystemMenu) {
  Simulator* sim = nullptr;
  HWND frame = Start(sim, L"-Wd 900 -Ht 600 -Lf 10 -Tp 10");
  ASSERT_NE(nullptr, frame);
  HWND view = ViewOf(frame);
  HWND sales = view ? ChildTitled(view, L"Sales") : nullptr;
  ASSERT_NE(nullptr, sales);
  SendMessageTimeoutW(sales, WM_SYSCOMMAND, SC_MAXIMIZE, 0, SMTO_NORMAL, 10000, nullptr);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (GetWindowLongW(sales, GWL_STYLE) & WS_MAXIMIZE) != 0; }, 5000));
  vqtest::PumpFor(800);  // the bar follows at idle time
  HWND bar = MenuBarWindow(frame);
  ASSERT_NE(nullptr, bar);
  RECT client;
  GetClientRect(bar, &client);
  POINT icon = {GetSystemMetrics(SM_CXSMICON) / 2, GetSystemMetrics(SM_CYSMICON) / 2};
  ClientToScreen(bar, &icon);
  SetForegroundWindow(frame);
  vqtest::PumpFor(200);
  vqtest::SendClick(icon);
  HWND popup = OpenPopup(sim->pi.dwProcessId);
  ASSERT_NE(nullptr, popup) << "the icon opened no menu";
  vqtest::PumpFor(300);  // drawn before the picture is taken
  EXPECT_TRUE(vqtest::CaptureWindowPng(GetDesktopWindow(), TestFolder() + L"simulator_menubar_icon_menu.png"));
  vqtest::SendKey('R');
  EXPECT_TRUE(vqtest::PumpUntil([&] { return (GetWindowLongW(sales, GWL_STYLE) & WS_MAXIMIZE) == 0; }, 5000))
      << "Restore from the icon's menu did not restore the child";
  EXPECT_TRUE(IsWindow(sales));
  End(frame);
}

// By keyboard: Alt goes to the first button, Left on to the maximised
// child's icon, Down opens the child's system menu there; its Restore
// gives the child back its size. The icon lies whole inside the frame.
TEST_F(SimulatorMenuBarDock, AltLeftDownOpensAMaximisedChildsSystemMenu) {
  Simulator* sim = nullptr;
  HWND frame = Start(sim, L"-Wd 900 -Ht 600 -Lf 10 -Tp 10");
  ASSERT_NE(nullptr, frame);
  HWND view = ViewOf(frame);
  HWND sales = view ? ChildTitled(view, L"Sales") : nullptr;
  ASSERT_NE(nullptr, sales);
  SendMessageTimeoutW(sales, WM_SYSCOMMAND, SC_MAXIMIZE, 0, SMTO_NORMAL, 10000, nullptr);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (GetWindowLongW(sales, GWL_STYLE) & WS_MAXIMIZE) != 0; }, 5000));
  vqtest::PumpFor(800);
  HWND bar = MenuBarWindow(frame);
  ASSERT_NE(nullptr, bar);
  POINT items = {0, 0};
  ClientToScreen(bar, &items);
  POINT frameClient = {0, 0};
  ClientToScreen(frame, &frameClient);
  EXPECT_GE(items.y, frameClient.y) << "the icon's top lies under the frame's edge";
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  // The pointer away from the bar: resting on a button it keeps the hot
  // look, and Alt then leaves the bar alone.
  vqtest::SendMouseMove(POINT{frameClient.x + 400, frameClient.y + 300});
  vqtest::PumpFor(400);
  vqtest::SendKey(VK_MENU);
  vqtest::PumpFor(300);
  vqtest::SendKey(VK_LEFT);
  vqtest::PumpFor(300);
  vqtest::SendKey(VK_DOWN);
  HWND popup = OpenPopup(sim->pi.dwProcessId);
  ASSERT_NE(nullptr, popup) << "Down on the icon opened no menu";
  const RECT menu = RectOf(popup);
  EXPECT_LE(std::abs(menu.left - items.x), 4) << "the system menu opens under the icon";
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(GetDesktopWindow(), TestFolder() + L"simulator_menubar_icon_keys.png"));
  vqtest::SendKey('R');
  EXPECT_TRUE(vqtest::PumpUntil([&] { return (GetWindowLongW(sales, GWL_STYLE) & WS_MAXIMIZE) == 0; }, 5000))
      << "Restore from the icon's menu did not restore the child";
  ClosePopups(sim->pi.dwProcessId);
  End(frame);
}
