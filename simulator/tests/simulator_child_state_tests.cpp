// The child form window in the real simulator on copies of the fixture
// project: its frame when it is maximised (no caption, no sizing frame, its
// form over the whole view), restored and minimised (the frame its form
// asks for, a form that may not be sized never getting a sizing frame), a
// maximised child giving way to another; and its own form menu on the
// frame's menu bar while it is the active child, the frame's own menu back
// for a child without one and after the last child closed.
#include <gtest/gtest.h>
#include <mfclayer.h>
#include <VqTestFiles.h>
#include <VqTestProcessWindows.h>
#include <VqTestSupport.h>

#include <memory>
#include <algorithm>
#include <string>
#include <vector>

#include <qz/QzRuntimeControl.h>

#include "QzMenuBuild.h"
#include "simulator_run_util.h"

namespace {

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"SimulatorChildStateTests") {}
};
CTestApp theApp;

std::wstring TestFolder() { return vqtest::TestProgramFolder(); }

// A copy of the fixture project with the MDI element given and without its
// docking bars (the forms' controls are then X#1000, X#1001, ... in the
// order the forms open).
std::wstring ProjectWith(const std::string& mdiInfo, const std::string& menu = "") {
  return simtest::CopyFixtureProject(L"simulator_child_state_", [&](std::string& s) {
    if (!simtest::ReplaceElement(s, "MDIInfo", mdiInfo)) return false;
    if (!menu.empty() && !simtest::ReplaceElement(s, "Menu", menu)) return false;
    simtest::DropDockBars(s);
    return true;
  });
}

std::wstring Log() { return simtest::TempFile(L"simulator_child_state_calls.log"); }

class Simulator : public simtest::SimulatorProcess {
 public:
  explicit Simulator(const std::wstring& start)
      : SimulatorProcess(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700", Log()) {}
  bool Fire(const std::wstring& command) { return QzRuntimeSendCommand(pi.dwProcessId, command.c_str()) == 1; }
  // The frame: the visible top-level window that holds the client view.
  HWND Frame() { return simtest::FrameOf(pi.dwProcessId); }
};

using simtest::WaitForChild;

// A form window's X control: its child that is not the status bar.
HWND ControlOf(HWND window) {
  for (HWND w = GetWindow(window, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (vqtest::ClassOf(w) != L"msctls_statusbar32") return w;
  return nullptr;
}

using simtest::ScreenClient;
RECT ScreenWindow(HWND w) { return simtest::ScreenRect(w); }
std::string Text(const RECT& r) { return simtest::RectText(r); }

void SysCommand(HWND w, UINT command) {
  SendMessageTimeoutW(w, WM_SYSCOMMAND, command, 0, SMTO_NORMAL, 10000, nullptr);
  vqtest::PumpFor(200);
}
DWORD StyleOf(HWND w) { return (DWORD)GetWindowLongW(w, GWL_STYLE); }
// The frame bits the window states change: caption (with its border) and
// sizing frame.
DWORD FrameBits(HWND w) { return StyleOf(w) & (WS_CAPTION | WS_THICKFRAME); }

// The menu the frame's menu bar shows now.
HMENU BarMenuOf(HWND frame) {
  DWORD_PTR menu = 0;
  SendMessageTimeoutW(frame, RegisterWindowMessageW(L"CMenuBar::WM_GETMENU"), 0, 0, SMTO_NORMAL, 5000, &menu);
  return (HMENU)menu;
}

// A click with the real mouse on the window's caption, near its left end.
void ClickCaption(HWND w) {
  const RECT r = ScreenWindow(w);
  SetForegroundWindow(GetAncestor(w, GA_ROOT));
  vqtest::PumpFor(200);
  vqtest::SendClick(POINT{r.left + 60, r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2});
  vqtest::PumpFor(400);
}

const char kTwoForms[] =
    "<MDIInfo><Forms>"
    "<Form Id=\"main\" InitURL=\"Main::main\" AutoStart=\"true\" Left=\"10\" Top=\"10\" Width=\"300\" Height=\"180\"/>"
    "<Form Id=\"orders\" InitURL=\"Main::orders\" AutoStart=\"true\" Left=\"660\" Top=\"10\" Width=\"300\" "
    "Height=\"180\"/>"
    "</Forms></MDIInfo>";

// The simulator on the two-form project, both children open and the Orders
// form's control shown.
struct TwoChildren {
  std::unique_ptr<Simulator> sim;
  HWND frame = nullptr, view = nullptr, sales = nullptr, orders = nullptr;
  void Open() {
    const std::wstring start = ProjectWith(kTwoForms);
    ASSERT_FALSE(start.empty());
    sim = std::make_unique<Simulator>(start);
    ASSERT_TRUE(sim->started);
    frame = sim->Frame();
    ASSERT_NE(nullptr, frame);
    view = simtest::ViewOf(frame);
    sales = WaitForChild(view, L"Sales");
    orders = WaitForChild(view, L"Orders");
    ASSERT_NE(nullptr, sales);
    ASSERT_NE(nullptr, orders);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return IsWindowVisible(ControlOf(orders)) != FALSE; }, 10000));
  }
};

}  // namespace

// Maximised, a child loses its caption and sizing frame and its form covers
// the whole view; maximising another child brings the first back with its
// frame; restored and after a minimise the frame is back, at its old place,
// the form filling the client area again.
TEST(SimulatorChildState, MaximiseRestoreAndMinimiseChangeTheFrame) {
  TwoChildren two;
  ASSERT_NO_FATAL_FAILURE(two.Open());
  Simulator& sim = *two.sim;
  HWND frame = two.frame, view = two.view, sales = two.sales, orders = two.orders;
  const DWORD framed = WS_CAPTION | WS_THICKFRAME;
  ASSERT_EQ(framed, FrameBits(sales));
  const RECT ordersPlace = ScreenWindow(orders), salesPlace = ScreenWindow(sales);

  SysCommand(sales, SC_MAXIMIZE);
  ASSERT_TRUE(IsZoomed(sales));
  EXPECT_EQ(0u, FrameBits(sales)) << "a maximised child kept its caption or sizing frame";
  EXPECT_EQ(Text(ScreenClient(sales)), Text(ScreenWindow(ControlOf(sales)))) << "the form does not fill the window";
  EXPECT_EQ(Text(ScreenClient(view)), Text(ScreenClient(sales))) << "the form does not lie on the view's client area";
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_child_maximised_frame.png"));

  SysCommand(orders, SC_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(orders));
  EXPECT_EQ(0u, FrameBits(orders));
  EXPECT_FALSE(IsZoomed(sales)) << "two children maximised";
  EXPECT_EQ(framed, FrameBits(sales)) << "the child that gave way did not get its frame back";
  EXPECT_EQ(Text(salesPlace), Text(ScreenWindow(sales))) << "the child that gave way is not back at its place";
  EXPECT_EQ(Text(ScreenClient(sales)), Text(ScreenWindow(ControlOf(sales))));

  SysCommand(orders, SC_RESTORE);
  EXPECT_FALSE(IsZoomed(orders));
  EXPECT_EQ(framed, FrameBits(orders)) << "restored without caption or sizing frame";
  EXPECT_EQ(Text(ordersPlace), Text(ScreenWindow(orders))) << "restored elsewhere";
  EXPECT_EQ(Text(ScreenClient(orders)), Text(ScreenWindow(ControlOf(orders))));

  SysCommand(orders, SC_MINIMIZE);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(orders); }, 5000)) << "minimised, not an icon";
  SysCommand(orders, SC_RESTORE);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return IsWindowVisible(orders) && !IsIconic(orders); }, 5000));
  EXPECT_EQ(framed, FrameBits(orders));
  EXPECT_EQ(Text(ScreenClient(orders)), Text(ScreenWindow(ControlOf(orders))));
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_child_restored_frame.png"));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// Forms of other frames come back from maximised and from minimised with
// the frame they opened with: one that may not be sized without sizing
// frame, one without title bar with its border and no caption, one without
// title bar and border with neither.
TEST(SimulatorChildState, EachFormGetsItsOwnFrameBack) {
  const std::wstring start = ProjectWith(
      "<MDIInfo><Forms>"
      "<Form Id=\"main\" InitURL=\"Main::main\" AutoStart=\"true\" Left=\"10\" Top=\"10\" Width=\"300\" "
      "Height=\"180\" OpenStyle=\"resize=FALSE\"/>"
      "<Form Id=\"orders\" InitURL=\"Main::orders\" AutoStart=\"true\" Left=\"340\" Top=\"10\" Width=\"300\" "
      "Height=\"180\" OpenStyle=\"title=0\"/>"
      "<Form Id=\"popup\" InitURL=\"Main::popup\" AutoStart=\"true\" Left=\"10\" Top=\"300\" Width=\"300\" "
      "Height=\"180\" OpenStyle=\"title=0,border=0\"/>"
      "</Forms></MDIInfo>");
  ASSERT_FALSE(start.empty());
  Simulator sim(start);
  ASSERT_TRUE(sim.started);
  HWND frame = sim.Frame();
  ASSERT_NE(nullptr, frame);
  HWND view = simtest::ViewOf(frame);
  const struct Case {
    const wchar_t* title;
    DWORD frameBits;  // caption bits and sizing frame, as opened
  } cases[] = {
      {L"Sales", WS_CAPTION},
      {L"Orders", WS_BORDER | WS_THICKFRAME},
      {L"Details", WS_THICKFRAME},
  };
  for (const Case& c : cases) {
    HWND child = WaitForChild(view, c.title);
    ASSERT_NE(nullptr, child) << c.title;
    ASSERT_EQ(c.frameBits, FrameBits(child)) << c.title << " opened with another frame";
    SysCommand(child, SC_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(child)) << c.title;
    EXPECT_EQ(0u, FrameBits(child)) << c.title;
    EXPECT_EQ(Text(ScreenClient(view)), Text(ScreenClient(child))) << c.title << " maximised off the view";
    SysCommand(child, SC_RESTORE);
    EXPECT_EQ(c.frameBits, FrameBits(child)) << c.title << " after maximised";
    SysCommand(child, SC_MINIMIZE);
    SysCommand(child, SC_RESTORE);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return IsWindowVisible(child) != FALSE; }, 5000)) << c.title;
    EXPECT_EQ(c.frameBits, FrameBits(child)) << c.title << " after minimised";
  }
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// The active child's own form menu is on the bar: Sales's after its form
// said it has a menu (X event 21) and it became active, the frame's while
// Orders, which has none, is active, Sales's again (the same menu); its
// command runs in Sales. Closed, Sales leaves the bar with the next
// child's; after the application's new menu (P event 7) every child has its
// own; after the last child the frame's own menu is back and opens.
TEST(SimulatorChildState, TheActiveChildsFormMenuIsOnTheBar) {
  TwoChildren two;
  ASSERT_NO_FATAL_FAILURE(two.Open());
  Simulator& sim = *two.sim;
  HWND frame = two.frame, sales = two.sales, orders = two.orders;
  const DWORD pid = sim.pi.dwProcessId;
  const HMENU frameMenu = BarMenuOf(frame);
  ASSERT_NE(nullptr, frameMenu);

  ASSERT_TRUE(sim.Fire(L"fire X#1000 21 o:form"));  // Sales, not the active child
  vqtest::PumpFor(300);
  EXPECT_EQ(frameMenu, BarMenuOf(frame)) << "an inactive child's menu took the bar";
  ClickCaption(sales);
  const HMENU salesMenu = BarMenuOf(frame);
  EXPECT_NE(nullptr, salesMenu);
  EXPECT_NE(frameMenu, salesMenu) << "the active child's own menu is not on the bar";
  ClickCaption(orders);
  EXPECT_EQ(frameMenu, BarMenuOf(frame)) << "a child without a menu of its own left another's on the bar";
  ClickCaption(sales);
  EXPECT_EQ(salesMenu, BarMenuOf(frame));

  // The File popup of the bar, by Alt+F, with the child's window popup at
  // the end of the bar; its Open runs in Sales.
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  simtest::SendAltKey('F');
  HWND popup = nullptr;
  EXPECT_TRUE(vqtest::PumpUntil([&] { return (popup = vqtest::TopWindowOf(pid, L"", L"#32768")) != nullptr; }, 5000))
      << "Alt+F opened no popup";
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_child_form_menu.png"));
  if (popup) {
    vqtest::SendKey('O');
    EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(sales) == L"Orders"; }, 10000))
        << "the bar's command did not open its form in the active child";
  }

  SendMessageTimeoutW(sales, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_NORMAL, 10000, nullptr);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(sales); }, 5000));
  EXPECT_EQ(frameMenu, BarMenuOf(frame)) << "the closed child's menu stayed on the bar";

  ASSERT_TRUE(sim.Fire(L"fire P 7 o:elem:Menu s:Fixture s: s:"));
  vqtest::PumpFor(500);
  const HMENU ordersMenu = BarMenuOf(frame);
  EXPECT_NE(nullptr, ordersMenu);
  SendMessageTimeoutW(orders, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_NORMAL, 10000, nullptr);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(orders); }, 5000));
  const HMENU own = BarMenuOf(frame);
  EXPECT_NE(nullptr, own);
  EXPECT_NE(ordersMenu, own) << "after P 7 the active child showed the frame's menu, or its menu stayed";
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  simtest::SendAltKey('F');
  EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::TopWindowOf(pid, L"", L"#32768") != nullptr; }, 5000))
      << "the frame's own menu does not open";
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_frame_menu_back.png"));
  vqtest::SendKey(VK_ESCAPE);
  vqtest::SendKey(VK_ESCAPE);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// While no child is active the frame's own menu is on the bar: the last
// visible child minimised, or the active child closed with only an icon
// left, leaves no child's form menu there (its commands would go to no
// child). Minimising the active child hands the bar to the next one's.
TEST(SimulatorChildState, WithoutAnActiveChildTheFrameMenuIsOnTheBar) {
  TwoChildren two;
  ASSERT_NO_FATAL_FAILURE(two.Open());
  Simulator& sim = *two.sim;
  HWND frame = two.frame, sales = two.sales, orders = two.orders;
  const HMENU frameMenu = BarMenuOf(frame);
  ASSERT_NE(nullptr, frameMenu);
  ASSERT_TRUE(sim.Fire(L"fire X#1001 21 o:form"));  // Orders, the active child
  ASSERT_TRUE(sim.Fire(L"fire X#1000 21 o:form"));
  vqtest::PumpFor(300);
  const HMENU ordersMenu = BarMenuOf(frame);
  ASSERT_NE(frameMenu, ordersMenu);

  SysCommand(orders, SC_MINIMIZE);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(orders); }, 5000));
  const HMENU salesMenu = BarMenuOf(frame);
  EXPECT_NE(frameMenu, salesMenu) << "the next child's menu did not come with its activation";
  EXPECT_NE(ordersMenu, salesMenu) << "the minimised child's menu stayed on the bar";

  SysCommand(sales, SC_MINIMIZE);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(sales); }, 5000));
  EXPECT_EQ(frameMenu, BarMenuOf(frame)) << "no child is active, yet a child's menu is on the bar";

  SysCommand(sales, SC_RESTORE);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return IsWindowVisible(sales) != FALSE; }, 5000));
  ClickCaption(sales);
  EXPECT_EQ(salesMenu, BarMenuOf(frame));
  SendMessageTimeoutW(sales, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_NORMAL, 10000, nullptr);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(sales); }, 5000));
  EXPECT_EQ(frameMenu, BarMenuOf(frame)) << "only an icon is left, yet its menu is on the bar";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// A form with a title bar but no border opens with the caption's dialog
// frame alone (and a sizing frame when it may be sized); maximised and
// restored, or minimised and restored, it has that frame again.
TEST(SimulatorChildState, ATitleBarWithoutBorderComesBackAsOpened) {
  const std::wstring start = ProjectWith(
      "<MDIInfo><Forms>"
      "<Form Id=\"main\" InitURL=\"Main::main\" AutoStart=\"true\" Left=\"10\" Top=\"10\" Width=\"300\" "
      "Height=\"180\" OpenStyle=\"border=0\"/>"
      "<Form Id=\"orders\" InitURL=\"Main::orders\" AutoStart=\"true\" Left=\"340\" Top=\"10\" Width=\"300\" "
      "Height=\"180\" OpenStyle=\"border=0,resize=FALSE\"/>"
      "</Forms></MDIInfo>");
  ASSERT_FALSE(start.empty());
  Simulator sim(start);
  ASSERT_TRUE(sim.started);
  HWND frame = sim.Frame();
  ASSERT_NE(nullptr, frame);
  HWND view = simtest::ViewOf(frame);
  const struct Case {
    const wchar_t* title;
    DWORD frameBits;
  } cases[] = {{L"Sales", WS_DLGFRAME | WS_THICKFRAME}, {L"Orders", WS_DLGFRAME}};
  for (const Case& c : cases) {
    HWND child = WaitForChild(view, c.title);
    ASSERT_NE(nullptr, child) << c.title;
    ASSERT_EQ(c.frameBits, FrameBits(child)) << c.title << " opened with another frame";
    const RECT place = ScreenWindow(child);
    SysCommand(child, SC_MAXIMIZE);
    EXPECT_EQ(0u, FrameBits(child)) << c.title;
    SysCommand(child, SC_RESTORE);
    EXPECT_EQ(c.frameBits, FrameBits(child)) << c.title << " after maximised";
    EXPECT_EQ(Text(place), Text(ScreenWindow(child))) << c.title;
    SysCommand(child, SC_MINIMIZE);
    SysCommand(child, SC_RESTORE);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return IsWindowVisible(child) != FALSE; }, 5000)) << c.title;
    EXPECT_EQ(c.frameBits, FrameBits(child)) << c.title << " after minimised";
  }
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

namespace {

// A File popup of Open, a separator and Exit, with the Help entry after it.
const char kMenuOwnOpenAndExit[] =
    "<Menu><Item Id=\"File\" Text=\"&amp;File\"><Item Id=\"Open\" Text=\"&amp;Open\" url=\"script:trace('open')\"/>"
    "<Item Id=\"Sep1\" Separator=\"true\"/><Item Id=\"Exit\" Text=\"E&amp;xit\" url=\"script:trace('exit')\"/>"
    "</Item><Item Id=\"Help\" Text=\"&amp;Help\" url=\"Web::help\"/></Menu>";
// A File popup of Open alone.
const char kMenuOwnOpen[] =
    "<Menu><Item Id=\"File\" Text=\"&amp;File\"><Item Id=\"Open\" Text=\"&amp;Open\" url=\"script:trace('open')\"/>"
    "</Item><Item Id=\"Help\" Text=\"&amp;Help\" url=\"Web::help\"/></Menu>";
// A File popup of Open and an Exit that does nothing when chosen (no action).
const char kMenuOwnOpenAndIdleExit[] =
    "<Menu><Item Id=\"File\" Text=\"&amp;File\"><Item Id=\"Open\" Text=\"&amp;Open\" url=\"script:trace('open')\"/>"
    "<Item Id=\"Sep1\" Separator=\"true\"/><Item Id=\"Exit\" Text=\"E&amp;xit\"/></Item>"
    "<Item Id=\"Help\" Text=\"&amp;Help\" url=\"Web::help\"/></Menu>";

struct FilePopupHeights {
  int frame = 0;  // the frame's application menu (Orders has none of its own)
  int form = 0;   // Sales's own form menu
};

// The heights of the File popup the bar opens, with the two forms, menu in
// place of the fixture's and, when given, the application's UseDefaultMenu;
// the form menu's popup captured to png when a name is given.
FilePopupHeights FilePopupHeightsWith(const std::string& menu, const std::string& useDefaultMenu,
                                      const std::wstring& png = L"", UINT closingCommand = 0) {
  FilePopupHeights heights;
  const std::wstring start = simtest::CopyFixtureProject(L"simulator_child_state_", [&](std::string& s) {
    if (!simtest::ReplaceElement(s, "MDIInfo", kTwoForms) || !simtest::ReplaceElement(s, "Menu", menu)) return false;
    simtest::DropDockBars(s);
    return useDefaultMenu.empty() || simtest::SetRootAttribute(s, "UseDefaultMenu", useDefaultMenu);
  });
  EXPECT_FALSE(start.empty());
  if (start.empty()) return heights;
  Simulator sim(start);
  EXPECT_TRUE(sim.started);
  HWND frame = sim.Frame();
  HWND view = frame ? simtest::ViewOf(frame) : nullptr;
  HWND sales = WaitForChild(view, L"Sales"), orders = WaitForChild(view, L"Orders");
  EXPECT_TRUE(sales && orders);
  if (!sales || !orders) return heights;
  vqtest::PumpUntil([&] { return IsWindowVisible(ControlOf(orders)) != FALSE; }, 10000);
  const DWORD pid = sim.pi.dwProcessId;
  heights.frame = simtest::BarPopupHeight(pid, frame, 'F');
  EXPECT_TRUE(sim.Fire(L"fire X#1000 21 o:form"));
  ClickCaption(sales);
  heights.form = simtest::BarPopupHeight(pid, frame, 'F', png);
  if (closingCommand) PostMessageW(frame, WM_COMMAND, closingCommand, 0);
  else PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended()) << (closingCommand ? "the menu's command did not end the application" : "");
  return heights;
}

}  // namespace

// The default entries go into the first popup only where the application's
// own menu does not have them already: with its own Open and Exit the File
// popup is as high as with the default entries turned off, in the frame's
// menu and in a form's own; with its own Open alone, the separator and Exit
// come after it. An own Exit that does nothing when chosen shows once too
// and, chosen, ends the application as the default Exit would.
TEST(SimulatorChildState, DefaultEntriesTheMenuHasAlreadyAreNotAddedAgain) {
  const FilePopupHeights reference = FilePopupHeightsWith(kMenuOwnOpenAndExit, "false");
  ASSERT_GT(reference.frame, 0) << "the frame's File popup did not open";
  ASSERT_GT(reference.form, 0) << "the form menu's File popup did not open";
  const struct Case {
    const char* menu;
    const wchar_t* png;
    bool asHigh;  // as high as without the default entries
    UINT closingCommand = 0;  // chosen at the end instead of closing the frame
  } cases[] = {
      {kMenuOwnOpenAndExit, L"simulator_form_menu_defaults_once.png", true},
      {kMenuOwnOpen, L"", true},
      {kMenuOwnOpenAndIdleExit, L"simulator_form_menu_idle_exit_once.png", true, kMenuFirstCommand + 2},
  };
  for (const Case& c : cases) {
    const FilePopupHeights heights =
        FilePopupHeightsWith(c.menu, "", *c.png ? TestFolder() + c.png : std::wstring(), c.closingCommand);
    if (c.asHigh) {
      EXPECT_EQ(reference.frame, heights.frame) << "the frame's File popup, menu " << c.menu;
      EXPECT_EQ(reference.form, heights.form) << "the form menu's File popup, menu " << c.menu;
    } else {
      EXPECT_GT(heights.frame, reference.frame) << "the frame's File popup, menu " << c.menu;
      EXPECT_GT(heights.form, reference.form) << "the form menu's File popup, menu " << c.menu;
    }
  }
}

// The frame's caption follows the active child's state: maximised by the
// button of its caption "Fixture - [Sales]", restored by the bar's button
// "Fixture - Sales" again, minimised by its button the next child's.
TEST(SimulatorChildState, TheFrameCaptionFollowsTheActiveChildsState) {
  TwoChildren two;
  ASSERT_NO_FATAL_FAILURE(two.Open());
  Simulator& sim = *two.sim;
  HWND frame = two.frame, sales = two.sales;
  auto captionBecomes = [&](const std::wstring& caption) {
    return vqtest::PumpUntil([&] { return vqtest::WindowText(frame) == caption; }, 3000);
  };
  ClickCaption(sales);
  ASSERT_TRUE(captionBecomes(L"Fixture - Sales")) << vqtest::WindowText(frame);

  const POINT maximise = simtest::NonClientPointOf(sales, HTMAXBUTTON);
  ASSERT_GE(maximise.x, 0) << "Sales shows no maximise button";
  vqtest::SendClick(maximise);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return IsZoomed(sales) != FALSE; }, 5000)) << "the button did not maximise";
  EXPECT_TRUE(captionBecomes(L"Fixture - [Sales]")) << "maximised: " << vqtest::WindowText(frame);
  // The bar shows the child's own small icon (the program's, as the
  // fixture's application names none) in colour, not an empty box.
  vqtest::PumpFor(300);
  HWND bar = simtest::MenuBarWindow(frame);
  ASSERT_NE(nullptr, bar);
  RECT head = simtest::ScreenClient(bar);
  head.right = head.left + 28;
  const vqtest::ScreenImage image = vqtest::GrabScreen(head);
  int coloured = 0;
  for (unsigned p : image.pixels) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    coloured += std::max({r, g, b}) - std::min({r, g, b}) > 60;
  }
  EXPECT_GT(coloured, 20) << "the maximised child's icon is not drawn on the bar";
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_frame_caption_maximised.png"));

  vqtest::SendClick(simtest::Middle(simtest::MenuBarCaptionButton(frame, 1)));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsZoomed(sales); }, 5000)) << "the bar's button did not restore";
  EXPECT_TRUE(captionBecomes(L"Fixture - Sales")) << "restored: " << vqtest::WindowText(frame);
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_frame_caption_restored.png"));

  const POINT minimise = simtest::NonClientPointOf(sales, HTMINBUTTON);
  ASSERT_GE(minimise.x, 0) << "Sales shows no minimise button";
  vqtest::SendClick(minimise);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(sales); }, 5000)) << "the button did not minimise";
  EXPECT_TRUE(captionBecomes(L"Fixture - Orders")) << "minimised: " << vqtest::WindowText(frame);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// A child minimised by its button stands as an icon at the bottom left of
// the view, also as the first icon of a view that had none; a double click
// on it brings the window back and the icon goes. Restored by its system
// command (as a form or another program asks), the child takes its icon
// away too: the view shows nothing where the icon stood.
TEST(SimulatorChildState, AMinimisedChildsIconStandsAtTheBottomAndGoesWithTheRestore) {
  TwoChildren two;
  ASSERT_NO_FATAL_FAILURE(two.Open());
  Simulator& sim = *two.sim;
  HWND frame = two.frame, view = two.view, orders = two.orders;
  vqtest::PumpFor(300);
  ASSERT_EQ(0, simtest::DarkPixelsOutsideChildren(view)) << "the view shows something before any icon";
  RECT client;
  GetClientRect(view, &client);

  const POINT minimise = simtest::NonClientPointOf(orders, HTMINBUTTON);
  ASSERT_GE(minimise.x, 0) << "Orders shows no minimise button";
  vqtest::SendClick(minimise);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(orders); }, 5000)) << "the button did not minimise";
  vqtest::PumpFor(500);
  std::vector<RECT> items = simtest::ListItemBounds(view);
  ASSERT_EQ(1u, items.size()) << "no icon for the minimised child";
  EXPECT_LT(items[0].left, 60) << "the icon stands at " << Text(items[0]);
  EXPECT_GT(items[0].top, client.bottom / 2) << "the icon stands at " << Text(items[0]);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_child_icon_bottom.png"));

  const POINT icon = vqtest::ClientToScreenPt(view, simtest::Middle(items[0]));
  vqtest::SendClick(icon);
  vqtest::SendClick(icon);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return IsWindowVisible(orders) != FALSE; }, 5000))
      << "the icon's double click did not bring Orders back";
  vqtest::PumpFor(300);
  EXPECT_TRUE(simtest::ListItemBounds(view).empty()) << "the icon stayed after its double click";
  EXPECT_EQ(0, simtest::DarkPixelsOutsideChildren(view)) << "the double click left something behind";

  SysCommand(orders, SC_MINIMIZE);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(orders); }, 5000));
  SysCommand(orders, SC_RESTORE);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return IsWindowVisible(orders) != FALSE; }, 5000));
  vqtest::PumpFor(500);
  EXPECT_TRUE(simtest::ListItemBounds(view).empty()) << "the icon stayed after the restore";
  EXPECT_EQ(0, simtest::DarkPixelsOutsideChildren(view)) << "the view shows something left behind";
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_child_icon_gone.png"));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}
