// The docking bars of the real simulator on a copy of the fixture project
// whose start definition declares bars on two sides: each runs its form in
// an X control at its side with its size; a drag on a bar's sizing edge
// with the real mouse sizes it; the close button hides a bar and its menu
// command shows it again; the form asks the bar's geometry and information
// by name; a bar the application adds while it runs appears.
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

#include <qz/QzRuntimeControl.h>

#include "QzMenuBuild.h"
#include "simulator_run_util.h"

namespace fs = std::filesystem;

namespace {

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"SimulatorDockBarTests") {}
};
CTestApp theApp;

std::wstring TestFolder() { return vqtest::TestProgramFolder(); }

const UINT kDockLeft = 0xE81C, kDockRight = 0xE81D, kDockBottom = 0xE81E;

// The Tools bar at the left (edges 4, a close button) running the popup
// form, the Log bar at the bottom running the orders form; both may be
// sized but not dragged.
const char kDockBars[] =
    "<DockBars Fixed=\"NewDocking\">"
    "<DockBar Id=\"tools\" InitURL=\"Main::popup\" Text=\"Tools\" Align=\"Left\" Width=\"180\" Height=\"300\" "
    "XButton=\"1\" LEdge=\"4\" TEdge=\"4\" REdge=\"4\" BEdge=\"4\"/>"
    "<DockBar Id=\"log\" InitURL=\"Main::orders\" Text=\"Log\" Align=\"Bottom\" Width=\"400\" Height=\"120\" "
    "TEdge=\"4\"/>"
    "</DockBars>";

// A copy of the fixture project with the dock bars above in place of the
// fixture's; without an MDIInfo of its own it runs its start form alone.
std::wstring DockBarProject(const char* dockBars = kDockBars, const char* mdiInfo = "",
                            const std::vector<std::pair<std::wstring, std::string>>& forms = {}) {
  const std::wstring start = simtest::CopyFixtureProject(L"simulator_dockbars_", [&](std::string& s) {
    return simtest::ReplaceElement(s, "MDIInfo", mdiInfo) && simtest::ReplaceElement(s, "DockBars", dockBars);
  });
  if (!start.empty()) simtest::WriteForms(start, forms);
  return start;
}

std::wstring Log() { return simtest::TempFile(L"simulator_dockbar_calls.log"); }
std::string LogText() { return simtest::FileText(Log()); }

// With the controls' call log and test channel.
class Simulator : public simtest::SimulatorProcess {
 public:
  explicit Simulator(const std::wstring& commandLine) : SimulatorProcess(commandLine, Log()) {}
  bool Fire(const std::wstring& command) { return QzRuntimeSendCommand(pi.dwProcessId, command.c_str()) == 1; }
};

using simtest::BarAt;
RECT InFrame(HWND frame, HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  MapWindowPoints(nullptr, frame, (POINT*)&r, 2);
  return r;
}
// A descendant window of parent of the class.
HWND DescendantOfClass(HWND parent, const std::wstring& cls) {
  struct Q {
    std::wstring cls;
    HWND hwnd;
  } q{cls, nullptr};
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM lp) -> BOOL {
        Q* q = (Q*)lp;
        if (vqtest::ClassOf(w) != q->cls) return TRUE;
        q->hwnd = w;
        return FALSE;
      },
      (LPARAM)&q);
  return q.hwnd;
}

using simtest::Drag;
using simtest::Height;
using simtest::Mouse;
using simtest::Tree;
using simtest::Width;

class SimulatorDockBars : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring start = DockBarProject();
    ASSERT_FALSE(start.empty());
    sim.reset(new Simulator(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700"));
    ASSERT_TRUE(sim->started);
    ASSERT_TRUE(vqtest::PumpUntil(
        [&] { return (frame = vqtest::TopWindowOf(sim->pi.dwProcessId, L"Fixture")) != nullptr; }, 20000));
    ASSERT_TRUE(vqtest::PumpUntil([&] {
      tools = BarAt(frame, kDockLeft, 10000);
      log = BarAt(frame, kDockBottom, 10001);
      return tools && log && vqtest::ChildByText(tools, L"Close") && DescendantOfClass(log, L"SysTabControl32");
    }, 20000)) << "the bars with their forms did not come:\n" << (frame ? Tree(frame) : std::string("no frame"));
    vqtest::PumpFor(300);
  }
  void TearDown() override {
    if (!sim || !sim->started) return;
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(sim->Ended());
  }
  std::unique_ptr<Simulator> sim;
  HWND frame = nullptr, tools = nullptr, log = nullptr;
};

}  // namespace

// Both bars stand at their sides with their sizes and run their forms; the
// start form takes what is left between them.
TEST_F(SimulatorDockBars, TheStartDefinitionsBarsStandAtTheirSidesWithTheirForms) {
  EXPECT_EQ(L"Tools", vqtest::WindowText(tools));
  EXPECT_EQ(L"Log", vqtest::WindowText(log));
  const RECT t = InFrame(frame, tools), l = InFrame(frame, log);
  RECT client;
  GetClientRect(frame, &client);
  // Tools: 180 wide with its edges and border (4 + 4 + 2); Log: 120 high
  // with its top edge and border (4 + 2); each the whole length of its side.
  EXPECT_EQ(190, Width(t));
  EXPECT_EQ(126, Height(l));
  EXPECT_GE(Width(l), client.right) << "the bottom bar spans the frame";
  EXPECT_LE(t.bottom, l.top + 2) << "the left bar stands above the bottom one";
  EXPECT_GT(Height(t), 300) << "the left bar takes its side's whole length";
  // The form of each bar fills the bar's client area.
  HWND toolsForm = GetDlgItem(tools, 1000), logForm = GetDlgItem(log, 1000);
  ASSERT_NE(nullptr, toolsForm);
  ASSERT_NE(nullptr, logForm);
  EXPECT_TRUE(IsWindowVisible(toolsForm));
  RECT inside, form;
  GetClientRect(tools, &inside);
  GetClientRect(toolsForm, &form);
  EXPECT_EQ((std::vector<LONG>{inside.right, inside.bottom}), (std::vector<LONG>{form.right, form.bottom}));
  EXPECT_EQ(178, inside.right) << "the client lies 6 inside each side edge";
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_dockbars.png"));
}

// The left bar's right edge dragged 60 pixels right with the real mouse:
// the bar is 60 wider and the start form 60 narrower; dragged far left, it
// stops at the smallest size.
TEST_F(SimulatorDockBars, ADragOnTheSizingEdgeResizesTheBar) {
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  HWND start = GetDlgItem(frame, 1000);
  ASSERT_NE(nullptr, start) << "the start form's control";
  const RECT before = InFrame(frame, tools), formBefore = InFrame(frame, start);
  RECT screen;
  GetWindowRect(tools, &screen);
  // The right edge's strip: 4 pixels inside the bar's 1-pixel rim.
  const POINT at = {screen.right - 3, (screen.top + screen.bottom) / 2};
  EXPECT_EQ(HTRIGHT, (int)SendMessageW(tools, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)));
  Drag(at, POINT{at.x + 60, at.y + 5});
  const RECT after = InFrame(frame, tools), formAfter = InFrame(frame, start);
  EXPECT_EQ(Width(before) + 60, Width(after)) << "the bar did not follow the edge";
  EXPECT_EQ(formBefore.left + 60, formAfter.left) << "the start form did not give way";
  EXPECT_EQ(Height(before), Height(after));
  GetWindowRect(tools, &screen);
  const POINT edge = {screen.right - 3, (screen.top + screen.bottom) / 2};
  Drag(edge, POINT{edge.x - 600, edge.y});
  EXPECT_EQ(8, Width(InFrame(frame, tools))) << "the bar went below its smallest size";
}

// The close button hides the bar; its menu entry's command shows it again
// and then hides it, and the form hears of both (OnUiStateChanged).
TEST_F(SimulatorDockBars, TheCloseButtonHidesTheBarAndItsCommandShowsItAgain) {
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  HWND start = GetDlgItem(frame, 1000);
  const RECT formBefore = InFrame(frame, start);
  RECT screen;
  GetWindowRect(tools, &screen);
  // The button: 11 pixels square at the top right of the vertical gripper.
  const POINT button = {screen.right - 6 - 12 + 5, screen.top + 6 - 1 + 5};
  ASSERT_EQ(HTCLOSE, (int)SendMessageW(tools, WM_NCHITTEST, 0, MAKELPARAM(button.x, button.y)));
  SetCursorPos(button.x, button.y);
  vqtest::PumpFor(150);
  Mouse(MOUSEEVENTF_LEFTDOWN);
  vqtest::PumpFor(100);
  Mouse(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(tools); }, 3000)) << "the bar stayed";
  vqtest::PumpFor(300);
  EXPECT_LT(InFrame(frame, start).left, formBefore.left) << "the start form did not take the bar's room";
  PostMessageW(frame, WM_COMMAND, kDockBarFirstCommand, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return IsWindowVisible(tools) != FALSE; }, 3000)) << "the command did not show it";
  vqtest::PumpFor(300);
  EXPECT_EQ(formBefore.left, InFrame(frame, start).left);
  PostMessageW(frame, WM_COMMAND, kDockBarFirstCommand, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(tools); }, 3000)) << "the command did not hide it";
  vqtest::PumpFor(300);
  const std::string calls = LogText();
  const std::string hidden = "X#1001 M58(s:OnUiStateChanged,a:[s:visible,i:0])",
                    shown = "X#1001 M58(s:OnUiStateChanged,a:[s:visible,i:1])";
  const size_t first = calls.find(shown);
  ASSERT_NE(std::string::npos, first) << calls;
  const size_t again = calls.find(shown, first + 1);
  EXPECT_NE(std::string::npos, again) << "shown once, at the load, only";
  EXPECT_NE(std::string::npos, calls.find(hidden, again == std::string::npos ? first : again));
  PostMessageW(frame, WM_COMMAND, kDockBarFirstCommand + 1, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(log); }, 3000)) << "the command did not hide the log bar";
}

// A menu of more than 255 commands keeps its commands: none of their ids
// is taken for a docking bar's.
TEST(SimulatorDockBarCommands, AMenuOfThreeHundredCommandsKeepsItsOwnCommands) {
  std::string menu = "<Menu><Item Id=\"Many\" Text=\"&amp;Many\">";
  for (int n = 1; n <= 300; ++n)
    menu += "<Item Text=\"Command " + std::to_string(n) + "\" url=\"script:trace('command " + std::to_string(n) +
            "')\"/>";
  menu += "</Item></Menu>";
  const std::wstring start = simtest::CopyFixtureProject(L"simulator_dockbars_menu_", [&](std::string& s) {
    return simtest::ReplaceElement(s, "MDIInfo", "") && simtest::ReplaceElement(s, "DockBars", kDockBars) &&
           simtest::ReplaceElement(s, "Menu", menu);
  });
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
  ASSERT_TRUE(sim.started);
  HWND frame = nullptr, tools = nullptr, log = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture");
    tools = frame ? BarAt(frame, kDockLeft, 10000) : nullptr;
    log = frame ? BarAt(frame, kDockBottom, 10001) : nullptr;
    return tools && log && IsWindowVisible(tools) && IsWindowVisible(log);
  }, 20000));
  vqtest::PumpFor(300);
  // The 256th and 257th commands have the ids the first bars once had.
  for (int n : {256, 257, 300}) {
    PostMessageW(frame, WM_COMMAND, kMenuFirstCommand + n, 0);
    const std::string script = "trace('command " + std::to_string(n) + "')";
    EXPECT_TRUE(vqtest::PumpUntil([&] { return LogText().find(script) != std::string::npos; }, 5000))
        << "command " << n << " did not run its script";
  }
  vqtest::PumpFor(300);
  EXPECT_TRUE(IsWindowVisible(tools)) << "a menu command hid a bar";
  EXPECT_TRUE(IsWindowVisible(log)) << "a menu command hid a bar";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// The form asks its bar's place and size, its information by name, and
// sets its height (X events 34, 35, 37).
TEST_F(SimulatorDockBars, TheFormAsksAndSetsItsBarsGeometryByName) {
  ASSERT_TRUE(sim->Fire(L"fire X#1001 34 s:width"));
  ASSERT_TRUE(sim->Fire(L"fire X#1001 37 s:align s:"));
  ASSERT_TRUE(sim->Fire(L"fire X#1001 37 s:Vertcx s:"));
  ASSERT_TRUE(sim->Fire(L"fire X#1002 37 s:Align s:"));
  ASSERT_TRUE(sim->Fire(L"fire X#1002 35 s:height i:200"));
  vqtest::PumpFor(400);
  const std::string calls = LogText();
  EXPECT_NE(std::string::npos, calls.find("X#1001 E34(s:width,out) => i:190")) << calls;
  EXPECT_NE(std::string::npos, calls.find("X#1001 E37(s:align,s:,out) => s:Left"));
  EXPECT_NE(std::string::npos, calls.find("X#1001 E37(s:Vertcx,s:,out) => s:190"));
  EXPECT_NE(std::string::npos, calls.find("X#1002 E37(s:Align,s:,out) => s:Bottom"));
  EXPECT_EQ(200, Height(InFrame(frame, log))) << "the bottom bar did not take the asked height";
}

// The form renames its bar (X events 39 and 38, and the information's
// Text) and hides and shows it (X event 32).
TEST_F(SimulatorDockBars, TheFormRenamesHidesAndShowsItsBar) {
  ASSERT_TRUE(sim->Fire(L"fire X#1001 39 s:Renamed"));
  ASSERT_TRUE(sim->Fire(L"fire X#1001 38"));
  ASSERT_TRUE(sim->Fire(L"fire X#1001 37 s:text s:"));
  EXPECT_EQ(L"Renamed", vqtest::WindowText(tools));
  const std::string calls = LogText();
  EXPECT_NE(std::string::npos, calls.find("X#1001 E38(out) => s:Renamed")) << calls;
  EXPECT_NE(std::string::npos, calls.find("X#1001 E37(s:text,s:,out) => s:Renamed"));
  ASSERT_TRUE(sim->Fire(L"fire X#1001 32 b:0"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(tools); }, 3000));
  ASSERT_TRUE(sim->Fire(L"fire X#1001 32 b:1"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return IsWindowVisible(tools) != FALSE; }, 3000));
}

// The application adds a bar at the right while it runs (P event 30): it
// appears with its form, and the event answers its control's window.
TEST_F(SimulatorDockBars, ABarAddedWhileTheApplicationRunsAppears) {
  ASSERT_TRUE(sim->Fire(L"fire P 30 o:form s:extra s:Main::popup i:0 i:0 i:150 i:200 s:Right i:0 i:0 "
                        L"s:\"text=Extra xbutton=1 redge=3 ledge=3\""));
  HWND extra = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    extra = BarAt(frame, kDockRight, 10002);
    return extra && vqtest::ChildByText(extra, L"Close");
  }, 10000)) << "no bar at the right with its form";
  vqtest::PumpFor(300);
  EXPECT_EQ(L"Extra", vqtest::WindowText(extra));
  EXPECT_EQ(150 + 3 + 3 + 2, Width(InFrame(frame, extra)));
  RECT client;
  GetClientRect(frame, &client);
  EXPECT_EQ(client.right, InFrame(frame, extra).right + 0) << "the bar stands at the right side";
  const std::string calls = LogText();
  const std::string answer = " => b:1 i:" + std::to_string((int)(INT_PTR)GetDlgItem(extra, 1000));
  EXPECT_NE(std::string::npos, calls.find(answer)) << calls;
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_dockbars_added.png"));
}

namespace {
// A free bar at the top (it may be dragged), with a close button.
const char kFreeBar[] =
    "<DockBars Fixed=\"false\">"
    "<DockBar Id=\"free\" InitURL=\"Main::popup\" Text=\"Free\" Align=\"Top\" Width=\"300\" Height=\"90\" "
    "XButton=\"1\" BEdge=\"4\"/>"
    "</DockBars>";

HWND MiniFrameOf(HWND bar) {
  HWND top = GetAncestor(bar, GA_ROOT);
  return top;
}
}  // namespace

// A free bar dragged by its gripper with the real mouse into the middle of
// the frame floats in a small frame of its own ("OnFloat"); a double click
// on that frame's caption docks it again ("OnDock"); dropped with the
// cursor outside the frame it floats even over a side.
TEST(SimulatorFreeDockBar, AFreeBarFloatsWhenDraggedAndDocksAgainOnACaptionDoubleClick) {
  const std::wstring start = DockBarProject(kFreeBar);
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
  ASSERT_TRUE(sim.started);
  HWND frame = nullptr, free = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture");
    free = frame ? BarAt(frame, 0xE81B, 10000) : nullptr;
    return free && vqtest::ChildByText(free, L"Close");
  }, 20000)) << (frame ? Tree(frame) : std::string("no frame"));
  SetForegroundWindow(frame);
  vqtest::PumpFor(400);
  RECT bar, client;
  GetWindowRect(free, &bar);
  GetWindowRect(frame, &client);
  // The gripper: the strip left of the client area, below the close button.
  const POINT grip = {bar.left + 8, bar.top + 40};
  EXPECT_EQ(HTCLIENT, (int)SendMessageW(free, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)));
  Drag(grip, POINT{(client.left + client.right) / 2, (client.top + client.bottom) / 2});
  HWND mini = MiniFrameOf(free);
  ASSERT_NE(frame, mini) << "the bar did not float:\n" << Tree(frame);
  EXPECT_EQ(L"Free", vqtest::WindowText(mini));
  EXPECT_TRUE(IsWindowVisible(mini));
  std::string calls = LogText();
  EXPECT_NE(std::string::npos, calls.find("X#1001 M58(s:OnFloat,a:[v:empty])")) << calls;
  EXPECT_TRUE(vqtest::CaptureWindowPng(mini, TestFolder() + L"simulator_dockbar_floating.png"));
  // The small frame made wider: the bar's floating size follows it.
  RECT miniRect, clientBefore;
  GetWindowRect(mini, &miniRect);
  GetClientRect(mini, &clientBefore);
  SetWindowPos(mini, nullptr, 0, 0, Width(miniRect) + 60, Height(miniRect), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  vqtest::PumpFor(300);
  RECT miniClient;
  GetClientRect(mini, &miniClient);
  EXPECT_EQ(clientBefore.right + 60, miniClient.right) << "the small frame went back to the bar's old size";
  ASSERT_TRUE(sim.Fire(L"fire X#1001 37 s:Floatcx s:"));
  EXPECT_NE(std::string::npos, LogText().find("E37(s:Floatcx,s:,out) => s:" + std::to_string(miniClient.right + 4)))
      << "client " << miniClient.right << "\n" << LogText();
  // A double click on the small frame's caption docks it again.
  TITLEBARINFO title = {sizeof title};
  GetTitleBarInfo(mini, &title);
  const POINT caption = {(title.rcTitleBar.left + title.rcTitleBar.right) / 2 - 20,
                         (title.rcTitleBar.top + title.rcTitleBar.bottom) / 2};
  SetCursorPos(caption.x, caption.y);
  vqtest::PumpFor(150);
  for (int click = 0; click < 2; ++click) {
    Mouse(MOUSEEVENTF_LEFTDOWN);
    vqtest::PumpFor(30);
    Mouse(MOUSEEVENTF_LEFTUP);
    vqtest::PumpFor(60);
  }
  EXPECT_TRUE(vqtest::PumpUntil([&] { return GetAncestor(free, GA_ROOT) == frame; }, 3000))
      << "the bar did not dock again";
  vqtest::PumpFor(300);
  calls = LogText();
  EXPECT_NE(std::string::npos, calls.find("X#1001 M58(s:OnDock,a:[v:empty])")) << calls;
  // Dropped with the cursor just above the frame, where the bar's outline
  // still covers the top side: outside the frame it can only float.
  GetWindowRect(free, &bar);
  GetWindowRect(frame, &client);
  Drag(POINT{bar.left + 8, bar.top + 40}, POINT{(client.left + client.right) / 2, client.top - 5});
  EXPECT_NE(frame, GetAncestor(free, GA_ROOT)) << "the bar docked with the cursor outside the frame";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// A bar that may not be dragged (NewDocking) stays where it is.
TEST_F(SimulatorDockBars, ABarThatMayNotBeDraggedStaysDocked) {
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  RECT bar, client;
  GetWindowRect(tools, &bar);
  GetWindowRect(frame, &client);
  const RECT before = InFrame(frame, tools);
  // The gripper strip above the client, left of the close button.
  Drag(POINT{bar.left + 40, bar.top + 10}, POINT{(client.left + client.right) / 2, (client.top + client.bottom) / 2});
  EXPECT_EQ(frame, GetAncestor(tools, GA_ROOT)) << "the bar floated";
  const RECT after = InFrame(frame, tools);
  EXPECT_EQ((std::vector<LONG>{before.left, before.top, before.right, before.bottom}),
            (std::vector<LONG>{after.left, after.top, after.right, after.bottom}));
  EXPECT_EQ(std::string::npos, LogText().find("OnFloat"));
}

namespace {
const char kOneForm[] =
    "<MDIInfo><Forms><Form Id=\"main\" InitURL=\"Main::main\" AutoStart=\"true\" Left=\"10\" Top=\"10\" "
    "Width=\"400\" Height=\"250\"/></Forms></MDIInfo>";
const char kLeftBar[] =
    "<DockBars><DockBar Id=\"tools\" InitURL=\"Main::popup\" Text=\"Tools\" Align=\"Left\" Width=\"160\" "
    "Height=\"200\" REdge=\"4\"/>"
    "<DockBar Id=\"hidden\" InitURL=\"Main::popup\" Text=\"Hidden\" Align=\"Right\" Width=\"120\" "
    "Height=\"200\" Visible=\"false\"/></DockBars>";
}  // namespace

// In multi-window mode the client view takes what the bars leave (a bar
// that is not Visible leaves its room until its command shows it); a child
// form asks for another bar (X event 45); the docking-bar popup opened by a
// bar's form (X event 18) lists the bars, and its entry hides the bar.
TEST(SimulatorMultiWindowDockBars, BarsStandBesideTheViewAndTheirMenuHidesThem) {
  const std::wstring start = DockBarProject(kLeftBar, kOneForm);
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
  ASSERT_TRUE(sim.started);
  HWND frame = nullptr, tools = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture - Sales");
    tools = frame ? BarAt(frame, kDockLeft, 10000) : nullptr;
    return tools && vqtest::ChildByText(tools, L"Close");
  }, 20000)) << (frame ? Tree(frame) : std::string("no frame"));
  HWND view = FindWindowExW(frame, nullptr, L"SysListView32", nullptr);
  ASSERT_NE(nullptr, view);
  vqtest::PumpFor(300);
  EXPECT_EQ(InFrame(frame, tools).right, InFrame(frame, view).left) << "the view lies under the bar";
  // A bar that is not Visible is made but hidden; its menu command shows it.
  HWND hidden = BarAt(frame, kDockRight, 10001);
  ASSERT_NE(nullptr, hidden) << Tree(frame);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return vqtest::ChildByText(hidden, L"Close") != nullptr; }, 10000));
  vqtest::PumpFor(300);
  EXPECT_FALSE(IsWindowVisible(hidden));
  RECT client;
  GetClientRect(frame, &client);
  EXPECT_EQ(client.right, InFrame(frame, view).right) << "a hidden bar took room";
  PostMessageW(frame, WM_COMMAND, kDockBarFirstCommand + 1, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return IsWindowVisible(hidden) != FALSE; }, 3000));
  vqtest::PumpFor(300);
  EXPECT_EQ(InFrame(frame, hidden).left, InFrame(frame, view).right);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(hidden, 1000))) << "the shown bar's form stayed hidden";

  // The child's form (the first X control) asks for a bar at the bottom.
  ASSERT_TRUE(sim.Fire(L"fire X#1000 45 o:form s:log s:Main::popup i:0 i:0 i:300 i:80 s:Bottom i:0 i:0 "
                       L"s:\"text=Log tedge=2\""));
  HWND log = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    log = BarAt(frame, kDockBottom, 10002);
    return log && vqtest::ChildByText(log, L"Close");
  }, 10000)) << Tree(frame);
  vqtest::PumpFor(300);
  EXPECT_EQ(InFrame(frame, log).top, InFrame(frame, view).bottom) << "the view lies over the bottom bar";

  // The Tools bar's form opens the docking-bar popup; Enter on its first
  // entry (Tools) hides the bar.
  SetForegroundWindow(frame);
  vqtest::PumpFor(200);
  const std::wstring fire = L"fire X#1001 18 o:form i:2 i:20 i:20";
  COPYDATASTRUCT cd{QZ_RUNTIME_CHANNEL_DATA, (DWORD)(fire.size() * sizeof(wchar_t)), (void*)fire.c_str()};
  wchar_t title[64];
  wsprintfW(title, L"%s%lu", QZ_RUNTIME_CHANNEL_TITLE, sim.pi.dwProcessId);
  HWND channel = FindWindowW(nullptr, title);
  ASSERT_NE(nullptr, channel);
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(channel, WM_COPYDATA, 0, (LPARAM)&cd, SMTO_NORMAL, 300, &answer);  // the popup runs inside
  HWND popup = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (popup = vqtest::TopWindowOf(sim.pi.dwProcessId, L"", L"#32768")); },
                                5000))
      << "no popup";
  vqtest::PumpFor(200);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_dockbar_menu.png"));
  INPUT keys[4] = {};
  for (INPUT& k : keys) k.type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = VK_DOWN;
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  keys[2].ki.wVk = keys[3].ki.wVk = VK_RETURN;
  keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, keys, sizeof(INPUT));
  vqtest::PumpFor(150);
  SendInput(2, keys + 2, sizeof(INPUT));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(tools); }, 3000)) << "the entry did not hide the bar";
  vqtest::PumpFor(300);
  EXPECT_TRUE(IsWindowVisible(log));
  EXPECT_EQ(InFrame(frame, view).left, 0) << "the view did not take the hidden bar's room";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

namespace {
// A bar's form that refuses to close until its button is pressed.
const char kGuardBar[] =
    "<DockBars><DockBar Id=\"guard\" InitURL=\"Main::guard\" Text=\"Guard\" Align=\"Right\" Width=\"160\" "
    "Height=\"200\"/></DockBars>";
const char kGuard[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
    "\t<Form Id=\"guard\" Title=\"Guard\" Width=\"160\" Height=\"100\" OnClosing=\"guard_OnClosing\">\n"
    "\t\t<Button Id=\"Allow\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"24\" Text=\"Allow\" OnClick=\"Allow_OnClick\"/>\n"
    "\t</Form>\n"
    "\t<Script><![CDATA[\n"
    "var allowed = 0;\n"
    "function Allow_OnClick(obj, nX, nY) {\n\tallowed = 1;\n}\n"
    "function guard_OnClosing(obj) {\n\tif (allowed == 0) { return -1; }\n\treturn true;\n}\n"
    "]]></Script>\n</Window>\n";
}  // namespace

// Closing the frame asks every bar's form, in multi-window mode and with
// the start form alone: one that refuses keeps the application open; once
// it agrees the program ends.
TEST(SimulatorMultiWindowDockBars, ABarsFormThatRefusesKeepsTheApplicationOpen) {
  for (const char* mdi : {kOneForm, ""}) {
    SCOPED_TRACE(*mdi ? "multi-window" : "single form");
    const std::wstring start = DockBarProject(kGuardBar, mdi, {{L"guard.xml", kGuard}});
    ASSERT_FALSE(start.empty());
    Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 900 -Ht 600");
    ASSERT_TRUE(sim.started);
    HWND frame = nullptr, guard = nullptr, allow = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil([&] {
      frame = vqtest::TopWindowOf(sim.pi.dwProcessId, *mdi ? L"Fixture - Sales" : L"Fixture");
      guard = frame ? BarAt(frame, kDockRight, 10000) : nullptr;
      return guard && (allow = vqtest::ChildByText(guard, L"Allow")) != nullptr;
    }, 20000)) << (frame ? Tree(frame) : std::string("no frame"));
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_FALSE(sim.Ended(2000)) << "the bar's form was not asked";
    ASSERT_TRUE(IsWindow(frame));
    EXPECT_TRUE(simtest::ClickButton(allow)) << "the button is not where its window shows it";
    vqtest::PumpFor(300);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(sim.Ended());
  }
}

namespace {
// Two bars in one row at the top: the second (sub-index 1) beside the first.
const char kRow[] =
    "<DockBars Fixed=\"NewDocking\">"
    "<DockBar Id=\"one\" InitURL=\"Main::popup\" Text=\"One\" Align=\"Top\" Index=\"0\" SubIndex=\"0\" Width=\"300\" "
    "Height=\"80\" LEdge=\"4\" REdge=\"4\"/>"
    "<DockBar Id=\"two\" InitURL=\"Main::popup\" Text=\"Two\" Align=\"Top\" Index=\"0\" SubIndex=\"1\" Width=\"300\" "
    "Height=\"120\" LEdge=\"4\" REdge=\"4\"/>"
    "</DockBars>";
}  // namespace

// The bar of sub-index 1 docks beside the first in the same row; the row's
// bars share its length (each giving up a pixel in turn) and take the
// thicker one's height; the edge between
// them dragged with the real mouse moves length from one to the other.
TEST(SimulatorDockBarRow, BarsOfOneRowShareItsLengthAndTheirCommonEdge) {
  const std::wstring start = DockBarProject(kRow);
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
  ASSERT_TRUE(sim.started);
  HWND frame = nullptr, one = nullptr, two = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture");
    one = frame ? BarAt(frame, 0xE81B, 10000) : nullptr;
    two = frame ? BarAt(frame, 0xE81B, 10001) : nullptr;
    return one && two && vqtest::ChildByText(one, L"Close") && vqtest::ChildByText(two, L"Close");
  }, 20000)) << (frame ? Tree(frame) : std::string("no frame"));
  vqtest::PumpFor(300);
  RECT a = InFrame(frame, one), b = InFrame(frame, two), client;
  GetClientRect(frame, &client);
  EXPECT_EQ(a.top, b.top) << "not one row:\n" << Tree(frame);
  EXPECT_EQ(a.right - 2, b.left) << "the second bar does not follow the first";
  EXPECT_EQ(Height(a), Height(b)) << "the row's bars take one height";
  EXPECT_EQ(122, Height(b));
  EXPECT_GE(b.right, client.right) << "the row does not fill the side";
  // The first bar had the whole row; both gave up length, a pixel in turn.
  EXPECT_EQ(client.right + 2 - (a.left + 2), Width(a) + Width(b) - 4) << "the row's length is not shared";
  EXPECT_LT(Width(b), 310) << "the second bar gave up nothing";
  // The first bar's right edge, the one between them.
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  RECT screen;
  GetWindowRect(one, &screen);
  const POINT edge = {screen.right - 3, (screen.top + screen.bottom) / 2};
  ASSERT_EQ(HTRIGHT, (int)SendMessageW(one, WM_NCHITTEST, 0, MAKELPARAM(edge.x, edge.y)));
  Drag(edge, POINT{edge.x + 50, edge.y});
  const RECT a2 = InFrame(frame, one), b2 = InFrame(frame, two);
  EXPECT_EQ(Width(a) + 50, Width(a2));
  EXPECT_EQ(Width(b) - 50, Width(b2));
  EXPECT_EQ(b.right, b2.right) << "the row's end moved";
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_dockbar_row.png"));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// Without window contents shown while dragging, the bar keeps its size
// while its edge is dragged (a half-tone strip stands for the edge) and
// takes the new size when the button is let go.
TEST(SimulatorDockBarMarker, WithoutContentsWhileDraggingTheBarSizesWhenLetGo) {
  struct Setting {  // the system's setting, put back however the test ends
    BOOL full = TRUE;
    Setting() { SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &full, 0); }
    ~Setting() { SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, full, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE); }
  } setting;
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE));
  const std::wstring start = DockBarProject();
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
  ASSERT_TRUE(sim.started);
  HWND frame = nullptr, tools = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture");
    tools = frame ? BarAt(frame, kDockLeft, 10000) : nullptr;
    return tools && vqtest::ChildByText(tools, L"Close");
  }, 20000));
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  const LONG before = Width(InFrame(frame, tools));
  RECT screen;
  GetWindowRect(tools, &screen);
  const POINT at = {screen.right - 3, (screen.top + screen.bottom) / 2};
  SetCursorPos(at.x, at.y);
  vqtest::PumpFor(100);
  Mouse(MOUSEEVENTF_LEFTDOWN);
  vqtest::PumpFor(150);
  for (int step = 1; step <= 5; ++step) {
    SetCursorPos(at.x + 12 * step, at.y);
    vqtest::PumpFor(80);
  }
  vqtest::PumpFor(200);
  EXPECT_EQ(before, Width(InFrame(frame, tools))) << "the bar followed the edge while it was dragged";
  Mouse(MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return Width(InFrame(frame, tools)) == before + 60; }, 3000))
      << "the bar did not take the size when let go: " << Width(InFrame(frame, tools));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

namespace {
// The last answer the log holds to a question such as
// "X#1001 E37(s:Horzcy,s:,out)"; "" when there is none.
std::string LastAnswer(const std::string& calls, const std::string& question) {
  const size_t at = calls.rfind(question + " => ");
  if (at == std::string::npos) return "";
  const size_t from = at + question.size() + 4;
  return calls.substr(from, calls.find_first_of("\r\n", from) - from);
}
}  // namespace

// With the start form alone, a bar's form that asks to close (X event 9)
// closes the application as the start form's own request does: every form
// is asked first, and a bar's form that refuses keeps it open.
TEST(SimulatorSingleFormDockBars, ABarsCloseRequestAsksTheFormsBeforeTheApplicationEnds) {
  const std::wstring start = DockBarProject(kGuardBar, "", {{L"guard.xml", kGuard}});
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 900 -Ht 600");
  ASSERT_TRUE(sim.started);
  HWND frame = nullptr, guard = nullptr, allow = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture");
    guard = frame ? BarAt(frame, kDockRight, 10000) : nullptr;
    return guard && (allow = vqtest::ChildByText(guard, L"Allow")) != nullptr;
  }, 20000)) << (frame ? Tree(frame) : std::string("no frame"));
  ASSERT_TRUE(sim.Fire(L"fire X#1001 9 o:form"));
  EXPECT_FALSE(sim.Ended(2000)) << "the application ended without asking its forms";
  EXPECT_NE(std::string::npos, LogText().find("X#1001 M45(")) << LogText();
  ASSERT_TRUE(simtest::ClickButton(allow)) << "the button is not where its window shows it";
  vqtest::PumpFor(300);
  ASSERT_TRUE(sim.Fire(L"fire X#1001 9 o:form"));
  EXPECT_TRUE(sim.Ended());
}

// With the start form alone, the application's own closing check comes
// first: when it refuses, no bar's form is asked.
TEST(SimulatorSingleFormDockBars, TheApplicationsRefusalIsHeardBeforeTheBarsFormsAreAsked) {
  const std::wstring start = DockBarProject(kGuardBar, "", {{L"guard.xml", kGuard}});
  ASSERT_FALSE(start.empty());
  {
    std::ifstream in(fs::path(start), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::string s = text.str();
    const std::string agrees = "function App_OnClosing(obj) { return 1; }";
    const size_t at = s.find(agrees);
    ASSERT_NE(std::string::npos, at);
    s.replace(at, agrees.size(), "function App_OnClosing(obj) { return -1; }");
    std::ofstream(fs::path(start), std::ios::binary | std::ios::trunc) << s;
  }
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 900 -Ht 600");
  ASSERT_TRUE(sim.started);
  HWND frame = nullptr, guard = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture");
    guard = frame ? BarAt(frame, kDockRight, 10000) : nullptr;
    return guard && vqtest::ChildByText(guard, L"Allow") != nullptr;
  }, 20000)) << (frame ? Tree(frame) : std::string("no frame"));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_FALSE(sim.Ended(2000)) << "the application's refusal was not heard";
  const std::string calls = LogText();
  EXPECT_NE(std::string::npos, calls.find("P M15(")) << calls;
  EXPECT_EQ(std::string::npos, calls.find("X#1001 M45(")) << "the bar's form was asked after the application refused";
}

// A floating bar's form sets the bar's rectangle (X event 36): the small
// frame takes it, and the sizes the bar has docked stay as they were.
TEST(SimulatorFreeDockBar, AFloatingBarsNewRectangleLeavesItsDockedSizes) {
  const std::wstring start = DockBarProject(kFreeBar);
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
  ASSERT_TRUE(sim.started);
  HWND frame = nullptr, free = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture");
    free = frame ? BarAt(frame, 0xE81B, 10000) : nullptr;
    return free && vqtest::ChildByText(free, L"Close");
  }, 20000)) << (frame ? Tree(frame) : std::string("no frame"));
  SetForegroundWindow(frame);
  vqtest::PumpFor(400);
  RECT bar, client;
  GetWindowRect(free, &bar);
  GetWindowRect(frame, &client);
  Drag(POINT{bar.left + 8, bar.top + 40}, POINT{(client.left + client.right) / 2, (client.top + client.bottom) / 2});
  HWND mini = GetAncestor(free, GA_ROOT);
  ASSERT_NE(frame, mini) << "the bar did not float:\n" << Tree(frame);
  ASSERT_TRUE(sim.Fire(L"fire X#1001 37 s:Horzcx s:"));
  ASSERT_TRUE(sim.Fire(L"fire X#1001 37 s:Horzcy s:"));
  std::string calls = LogText();
  const std::string cx = LastAnswer(calls, "X#1001 E37(s:Horzcx,s:,out)"),
                    cy = LastAnswer(calls, "X#1001 E37(s:Horzcy,s:,out)");
  ASSERT_FALSE(cx.empty()) << calls;
  ASSERT_FALSE(cy.empty()) << calls;
  ASSERT_TRUE(sim.Fire(L"fire X#1001 36 i:120 i:140 i:420 i:260"));
  vqtest::PumpFor(400);
  RECT r;
  GetWindowRect(mini, &r);
  EXPECT_EQ((std::vector<LONG>{120, 140, 540, 400}), (std::vector<LONG>{r.left, r.top, r.right, r.bottom}));
  ASSERT_TRUE(sim.Fire(L"fire X#1001 37 s:Horzcx s:"));
  ASSERT_TRUE(sim.Fire(L"fire X#1001 37 s:Horzcy s:"));
  calls = LogText();
  EXPECT_EQ(cx, LastAnswer(calls, "X#1001 E37(s:Horzcx,s:,out)")) << "the docked width changed";
  EXPECT_EQ(cy, LastAnswer(calls, "X#1001 E37(s:Horzcy,s:,out)")) << "the docked height changed";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// A bar of a row hidden and shown again by its command comes back with its
// length; the other bar of the row makes the room.
TEST(SimulatorDockBarRow, ABarShownAgainKeepsItsLengthInItsRow) {
  const std::wstring start = DockBarProject(kRow);
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
  ASSERT_TRUE(sim.started);
  HWND frame = nullptr, one = nullptr, two = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture");
    one = frame ? BarAt(frame, 0xE81B, 10000) : nullptr;
    two = frame ? BarAt(frame, 0xE81B, 10001) : nullptr;
    return one && two && vqtest::ChildByText(one, L"Close") && vqtest::ChildByText(two, L"Close");
  }, 20000)) << (frame ? Tree(frame) : std::string("no frame"));
  vqtest::PumpFor(300);
  const RECT a = InFrame(frame, one), b = InFrame(frame, two);
  PostMessageW(frame, WM_COMMAND, kDockBarFirstCommand + 1, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(two); }, 3000));
  vqtest::PumpFor(300);
  EXPECT_GT(Width(InFrame(frame, one)), Width(a)) << "the first bar did not take the row";
  PostMessageW(frame, WM_COMMAND, kDockBarFirstCommand + 1, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return IsWindowVisible(two) != FALSE; }, 3000));
  vqtest::PumpFor(400);
  const RECT a2 = InFrame(frame, one), b2 = InFrame(frame, two);
  EXPECT_EQ(Width(b), Width(b2)) << "the bar shown again lost length";
  EXPECT_EQ(Width(a), Width(a2));
  EXPECT_EQ(b.right, b2.right);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// A floating bar dragged by its small frame's caption onto the frame's
// left side docks there ("OnDock").
TEST(SimulatorFreeDockBar, AFloatingBarDraggedOntoASideDocksThere) {
  const std::wstring start = DockBarProject(kFreeBar);
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
  ASSERT_TRUE(sim.started);
  HWND frame = nullptr, free = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture");
    free = frame ? BarAt(frame, 0xE81B, 10000) : nullptr;
    return free && vqtest::ChildByText(free, L"Close");
  }, 20000)) << (frame ? Tree(frame) : std::string("no frame"));
  SetForegroundWindow(frame);
  vqtest::PumpFor(400);
  RECT bar, outer;
  GetWindowRect(free, &bar);
  GetWindowRect(frame, &outer);
  Drag(POINT{bar.left + 8, bar.top + 40}, POINT{(outer.left + outer.right) / 2, (outer.top + outer.bottom) / 2});
  HWND mini = GetAncestor(free, GA_ROOT);
  ASSERT_NE(frame, mini) << "the bar did not float:\n" << Tree(frame);
  TITLEBARINFO title = {sizeof title};
  GetTitleBarInfo(mini, &title);
  const POINT caption = {title.rcTitleBar.left + 30, (title.rcTitleBar.top + title.rcTitleBar.bottom) / 2};
  RECT client;
  GetClientRect(frame, &client);
  MapWindowPoints(frame, nullptr, (POINT*)&client, 2);
  Drag(caption, POINT{client.left + 6, (client.top + client.bottom) / 2});
  EXPECT_TRUE(vqtest::PumpUntil([&] { return BarAt(frame, kDockLeft, 10000) != nullptr; }, 3000))
      << "the bar did not dock at the left:\n" << Tree(frame);
  vqtest::PumpFor(300);
  EXPECT_NE(std::string::npos, LogText().find("X#1001 M58(s:OnDock,a:[v:empty])")) << LogText();
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

namespace {
const char kMaxForm[] =
    "<MDIInfo><Forms><Form Id=\"main\" InitURL=\"Main::main\" AutoStart=\"true\" OpenStyle=\"Max\" Left=\"10\" "
    "Top=\"10\" Width=\"400\" Height=\"250\"/></Forms></MDIInfo>";
// The child form window of the view: the top-level child that is not the list's header.
HWND ChildFormOf(HWND view) {
  for (HWND c = GetWindow(view, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (vqtest::ClassOf(c) != L"SysHeader32" && IsWindowVisible(c)) return c;
  return nullptr;
}
}  // namespace

// A maximised child form fills the view that the bars leave, also after a
// bar's edge is dragged.
TEST(SimulatorMultiWindowDockBars, AMaximisedChildFillsWhatTheBarsLeave) {
  const std::wstring start = DockBarProject(kLeftBar, kMaxForm);
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
  ASSERT_TRUE(sim.started);
  HWND frame = nullptr, tools = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    for (const wchar_t* caption : {L"Fixture - [Sales]", L"Fixture - Sales", L"Fixture"})
      if ((frame = vqtest::TopWindowOf(sim.pi.dwProcessId, caption)) != nullptr) break;
    tools = frame ? BarAt(frame, kDockLeft, 10000) : nullptr;
    return tools && vqtest::ChildByText(tools, L"Close");
  }, 20000)) << (frame ? Tree(frame) : std::string("no frame"));
  HWND view = FindWindowExW(frame, nullptr, L"SysListView32", nullptr);
  ASSERT_NE(nullptr, view);
  vqtest::PumpFor(500);
  HWND child = ChildFormOf(view);
  ASSERT_NE(nullptr, child) << Tree(frame);
  // The child's client area (its frame lies outside the view) covers the view's.
  auto fills = [&] {
    RECT inside, form;
    GetClientRect(view, &inside);
    GetClientRect(child, &form);
    MapWindowPoints(child, view, (POINT*)&form, 2);
    return std::vector<LONG>{form.left, form.top, form.right, form.bottom} ==
           std::vector<LONG>{0, 0, inside.right, inside.bottom};
  };
  EXPECT_TRUE(IsZoomed(child));
  EXPECT_TRUE(fills()) << "after the bars were made:\n" << Tree(frame);
  ASSERT_TRUE(sim.Fire(L"fire X#1001 35 s:width i:300"));
  vqtest::PumpFor(500);
  EXPECT_TRUE(fills()) << "after the bar's width was set:\n" << Tree(frame);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}
