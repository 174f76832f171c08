// The docking bars of the real simulator in a right-to-left application
// (the frame object's Language "ar"): mirrored sides and rows, grippers
// and close buttons at the mirrored places, sized and closed by the real
// mouse; and a row whose bars do not fit their side even at their smallest,
// broken into two rows.
#include <gtest/gtest.h>
#include <mfclayer.h>
#include <VqTestFiles.h>
#include <VqTestProcessWindows.h>
#include <VqTestSupport.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <qz/QzRuntimeControl.h>

#include "simulator_run_util.h"

namespace fs = std::filesystem;

namespace {

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"SimulatorDockBarSidesTests") {}
};
CTestApp theApp;

std::wstring TestFolder() { return vqtest::TestProgramFolder(); }

const UINT kDockTop = 0xE81B, kDockLeft = 0xE81C, kDockBottom = 0xE81E;

std::wstring Log() { return simtest::TempFile(L"simulator_dockbar_sides_calls.log"); }
std::string LogText() { return simtest::FileText(Log()); }

class Simulator : public simtest::SimulatorProcess {
 public:
  explicit Simulator(const std::wstring& commandLine) : SimulatorProcess(commandLine, Log()) {}
  bool Fire(const std::wstring& command) { return QzRuntimeSendCommand(pi.dwProcessId, command.c_str()) == 1; }
};

// A copy of the fixture project running its start form alone with the bars
// given; rightToLeft gives the frame object the language "ar".
std::wstring Project(const char* dockBars, bool rightToLeft) {
  return simtest::CopyFixtureProject(L"simulator_dockbar_sides_", [&](std::string& s) {
    if (rightToLeft) {
      const size_t at = s.find("Language=\"ko\"");  // the frame object's, the first
      if (at == std::string::npos) return false;
      s.replace(at, 13, "Language=\"ar\"");
    }
    return simtest::ReplaceElement(s, "MDIInfo", "") && simtest::ReplaceElement(s, "DockBars", dockBars);
  });
}

using simtest::BarAt;
using simtest::Height;
using simtest::ScreenRect;
using simtest::Width;

// The frame's client area on the screen (a mirrored window's comes back
// turned over).
RECT ClientOnScreen(HWND w) {
  RECT r;
  GetClientRect(w, &r);
  MapWindowPoints(w, nullptr, (POINT*)&r, 2);
  if (r.left > r.right) std::swap(r.left, r.right);
  return r;
}
int HitAt(HWND w, POINT p) { return (int)SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)); }

std::string Tree(HWND w) { return simtest::Tree(w, 4); }

using simtest::DarkPixels;
using simtest::Drag;
using simtest::Mouse;

// Tools at the left with a close button and edges of 4; a top row of One
// and Two with close buttons and side edges of 4. All may be sized, none dragged.
const char kMirroredBars[] =
    "<DockBars Fixed=\"NewDocking\">"
    "<DockBar Id=\"tools\" InitURL=\"Main::popup\" Text=\"Tools\" Align=\"Left\" Width=\"180\" Height=\"300\" "
    "XButton=\"1\" LEdge=\"4\" TEdge=\"4\" REdge=\"4\" BEdge=\"4\"/>"
    "<DockBar Id=\"one\" InitURL=\"Main::popup\" Text=\"One\" Align=\"Top\" Index=\"0\" SubIndex=\"0\" Width=\"300\" "
    "Height=\"80\" XButton=\"1\" LEdge=\"4\" REdge=\"4\"/>"
    "<DockBar Id=\"two\" InitURL=\"Main::popup\" Text=\"Two\" Align=\"Top\" Index=\"0\" SubIndex=\"1\" Width=\"300\" "
    "Height=\"80\" XButton=\"1\" LEdge=\"4\" REdge=\"4\"/>"
    "</DockBars>";

}  // namespace

// Right to left the frame is mirrored: the bar docked "Left" stands at the
// right side, the top row starts at the right, a top bar's gripper and
// close button stand at its right end and its form left of them, a left
// bar's close button at its top left; the real mouse sizes the bar by the
// edge that faces the frame's inside and closes it by its button.
TEST(SimulatorRightToLeftBars, TheBarsSidesRowsGrippersAndButtonsAreMirrored) {
  const std::wstring start = Project(kMirroredBars, true);
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
  ASSERT_TRUE(sim.started);
  HWND frame = nullptr, tools = nullptr, one = nullptr, two = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture");
    tools = frame ? BarAt(frame, kDockLeft, 10000) : nullptr;
    one = frame ? BarAt(frame, kDockTop, 10001) : nullptr;
    two = frame ? BarAt(frame, kDockTop, 10002) : nullptr;
    return tools && one && two && vqtest::ChildByText(tools, L"Close") && vqtest::ChildByText(two, L"Close");
  }, 20000)) << (frame ? Tree(frame) : std::string("no frame"));
  SetForegroundWindow(frame);
  vqtest::PumpFor(500);
  EXPECT_TRUE(GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) << "the frame is not right to left";
  EXPECT_TRUE(GetWindowLongW(tools, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) << "the bar is not right to left";
  const RECT client = ClientOnScreen(frame);
  const RECT t = ScreenRect(tools), o = ScreenRect(one), w = ScreenRect(two);
  EXPECT_GE(t.right, client.right - 1) << "the left bar is not at the right side:\n" << Tree(frame);
  EXPECT_GT(t.left, (client.left + client.right) / 2);
  EXPECT_GE(o.right, client.right) << "the row does not start at the right";
  EXPECT_EQ(o.left + 2, w.right) << "the second bar does not follow to the left of the first";
  EXPECT_EQ(o.top, w.top);

  // One: its gripper (12) and close button at its right end, the form
  // between its left edge (4 + 2) and them (4 + 2 + 12).
  HWND oneForm = GetDlgItem(one, 1000);
  ASSERT_NE(nullptr, oneForm);
  const RECT f = ScreenRect(oneForm);
  EXPECT_EQ(o.left + 6, f.left) << "the form does not start after the left edge";
  EXPECT_EQ(o.right - 18, f.right) << "the form does not leave the gripper at the right";
  EXPECT_EQ(HTCLOSE, HitAt(one, POINT{o.right - 11, o.top + 7}));
  EXPECT_NE(HTCLOSE, HitAt(one, POINT{o.left + 10, o.top + 7})) << "the button is still at the left";

  // Tools: its close button at the top left, drawn there.
  const POINT button = {t.left + 12, t.top + 10};
  EXPECT_EQ(HTCLOSE, HitAt(tools, button));
  EXPECT_NE(HTCLOSE, HitAt(tools, POINT{t.right - 13, t.top + 10}));
  EXPECT_GT(DarkPixels(RECT{t.left + 7, t.top + 5, t.left + 18, t.top + 16}), 3) << "no close glyph at the top left";
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_dockbars_rtl.png"));
  // Its form asks its width and left: in the frame's client coordinates,
  // which run from the frame's right edge.
  ASSERT_TRUE(sim.Fire(L"fire X#1001 34 s:width"));
  ASSERT_TRUE(sim.Fire(L"fire X#1001 34 s:left"));
  vqtest::PumpFor(200);
  const std::string asked = LogText();
  EXPECT_NE(std::string::npos, asked.find("X#1001 E34(s:width,out) => i:190")) << asked;
  EXPECT_NE(std::string::npos, asked.find("X#1001 E34(s:left,out) => i:" + std::to_string(client.right - t.right)));

  // The edge facing the frame's inside is the bar's left one: dragged 60
  // pixels further left the bar is 60 wider and still at the right side.
  const POINT edge = {t.left + 3, (t.top + t.bottom) / 2};
  ASSERT_NE(HTCLIENT, HitAt(tools, edge)) << "no sizing edge at the left";
  Drag(edge, POINT{edge.x - 60, edge.y});
  const RECT t2 = ScreenRect(tools);
  EXPECT_EQ(Width(t) + 60, Width(t2)) << "the bar did not follow its edge";
  EXPECT_EQ(t.right, t2.right);

  const POINT button2 = {t2.left + 12, t2.top + 10};
  ASSERT_EQ(HTCLOSE, HitAt(tools, button2));
  SetCursorPos(button2.x, button2.y);
  vqtest::PumpFor(150);
  Mouse(MOUSEEVENTF_LEFTDOWN);
  vqtest::PumpFor(100);
  Mouse(MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(tools); }, 3000)) << "the close button did not hide it";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

namespace {
// Two bars in one row at the left, and a bottom bar.
const char kLeftRow[] =
    "<DockBars Fixed=\"NewDocking\">"
    "<DockBar Id=\"a\" InitURL=\"Main::popup\" Text=\"A\" Align=\"Left\" Index=\"0\" SubIndex=\"0\" Width=\"150\" "
    "Height=\"200\" TEdge=\"4\" BEdge=\"4\"/>"
    "<DockBar Id=\"b\" InitURL=\"Main::popup\" Text=\"B\" Align=\"Left\" Index=\"0\" SubIndex=\"1\" Width=\"150\" "
    "Height=\"200\" TEdge=\"4\" BEdge=\"4\"/>"
    "<DockBar Id=\"log\" InitURL=\"Main::orders\" Text=\"Log\" Align=\"Bottom\" Width=\"400\" Height=\"120\" "
    "TEdge=\"4\"/>"
    "</DockBars>";
}  // namespace

// The frame made so low that the left side is shorter than its two bars at
// their smallest (2 + 6 + 6 pixels): the second bar moves to a row of its
// own (its form hears Index 1, SubIndex 0); grown again, each row has its
// bar at the side's whole length, side by side.
TEST(SimulatorDockBarRowBreak, ARowThatDoesNotFitAtItsSmallestBreaksInTwo) {
  const std::wstring start = Project(kLeftRow, false);
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 800 -Ht 600");
  ASSERT_TRUE(sim.started);
  HWND frame = nullptr, a = nullptr, b = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture");
    a = frame ? BarAt(frame, kDockLeft, 10000) : nullptr;
    b = frame ? BarAt(frame, kDockLeft, 10001) : nullptr;
    return a && b && frame && BarAt(frame, kDockBottom, 10002) && vqtest::ChildByText(b, L"Close");
  }, 20000)) << (frame ? Tree(frame) : std::string("no frame"));
  vqtest::PumpFor(400);
  RECT ra = ScreenRect(a), rb = ScreenRect(b);
  ASSERT_EQ(ra.left, rb.left) << "not one row at the start:\n" << Tree(frame);
  ASSERT_GE(rb.top, ra.bottom - 2) << "the second bar is not below the first";
  ASSERT_TRUE(sim.Fire(L"fire X#1002 37 s:Index s:"));
  ASSERT_TRUE(sim.Fire(L"fire X#1002 37 s:SubIndex s:"));
  vqtest::PumpFor(200);
  EXPECT_NE(std::string::npos, LogText().find("X#1002 E37(s:SubIndex,s:,out) => s:1")) << LogText();

  // The left side 11 pixels long: each bar alone fits (2 + 6), both do not.
  const RECT whole = ScreenRect(frame);
  const LONG side = Height(ScreenRect(GetDlgItem(frame, kDockLeft)));
  SetWindowPos(frame, nullptr, 0, 0, Width(whole), Height(whole) - (side - 11), SWP_NOMOVE | SWP_NOZORDER);
  vqtest::PumpFor(600);
  ASSERT_TRUE(sim.Fire(L"fire X#1002 37 s:Index s:"));
  ASSERT_TRUE(sim.Fire(L"fire X#1002 37 s:SubIndex s:"));
  ASSERT_TRUE(sim.Fire(L"fire X#1001 37 s:Index s:"));
  vqtest::PumpFor(200);
  const std::string calls = LogText();
  EXPECT_NE(std::string::npos, calls.find("X#1002 E37(s:Index,s:,out) => s:1")) << "not in a row of its own:\n"
                                                                                << Tree(frame);
  EXPECT_NE(std::string::npos, calls.find("X#1002 E37(s:SubIndex,s:,out) => s:0"));
  EXPECT_NE(std::string::npos, calls.find("X#1001 E37(s:Index,s:,out) => s:0"));

  SetWindowPos(frame, nullptr, 0, 0, Width(whole), Height(whole), SWP_NOMOVE | SWP_NOZORDER);
  vqtest::PumpFor(600);
  ra = ScreenRect(a), rb = ScreenRect(b);
  const LONG sideAgain = Height(ScreenRect(GetDlgItem(frame, kDockLeft)));
  EXPECT_LE(std::abs(ra.top - rb.top), 2) << "the rows are one again:\n" << Tree(frame);
  EXPECT_EQ(ra.right, rb.left) << "the second row does not stand beside the first";
  EXPECT_GE(Height(ra), sideAgain - 2) << "the first bar does not take its side's length";
  EXPECT_GE(Height(rb), sideAgain - 2) << "the second bar does not take its side's length";
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_dockbar_row_broken.png"));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

namespace {
const char kOneBar[] =
    "<DockBars Fixed=\"NewDocking\">"
    "<DockBar Id=\"tools\" InitURL=\"Main::popup\" Text=\"Tools\" Align=\"Left\" Width=\"180\" Height=\"300\" "
    "XButton=\"1\" LEdge=\"4\" TEdge=\"4\" REdge=\"4\" BEdge=\"4\"/>"
    "</DockBars>";

// A press with the real mouse on the bar's form, the form's drag request
// (X event 42, not waited for: the move runs inside it), four moves and the
// release; answers how far the frame moved.
POINT DragFrameByBar(Simulator& sim, HWND frame, HWND form) {
  const RECT before = ScreenRect(frame);
  POINT at = {5, 5};
  ClientToScreen(form, &at);
  SetForegroundWindow(frame);
  vqtest::PumpFor(200);
  vqtest::SendMouseButton(at, true);
  vqtest::PumpFor(200);
  QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire X#1001 42 o:form i:1 i:5 i:5", 300);
  for (int step = 1; step <= 4; ++step) {
    SetCursorPos(at.x + 10 * step, at.y + 8 * step);
    vqtest::PumpFor(100);
  }
  vqtest::SendMouseButton(POINT{at.x + 40, at.y + 32}, false);
  vqtest::PumpFor(500);
  const RECT after = ScreenRect(frame);
  return POINT{after.left - before.left, after.top - before.top};
}
}  // namespace

// The application takes the frame's caption away (P event 5): the bar's
// form then moves the frame by the mouse; with the caption back it does not.
TEST(SimulatorCaptionlessFrame, ABarsFormDragsTheFrameOnlyWhileItHasNoCaption) {
  const std::wstring start = Project(kOneBar, false);
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 800 -Ht 500 -Lf 60 -Tp 60");
  ASSERT_TRUE(sim.started);
  HWND frame = nullptr, tools = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture");
    tools = frame ? BarAt(frame, kDockLeft, 10000) : nullptr;
    return tools && vqtest::ChildByText(tools, L"Close");
  }, 20000)) << (frame ? Tree(frame) : std::string("no frame"));
  vqtest::PumpFor(300);
  HWND form = GetDlgItem(tools, 1000);
  ASSERT_NE(nullptr, form);
  ASSERT_EQ((LONG)WS_CAPTION, GetWindowLongW(frame, GWL_STYLE) & WS_CAPTION);
  struct Case {
    const wchar_t* fire;
    bool caption;
    std::vector<LONG> moved;
  } cases[] = {
      {L"fire P 5 o:form b:0", false, {40, 32}},
      {L"fire P 5 o:form b:1", true, {0, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(sim.Fire(c.fire));
    ASSERT_TRUE(vqtest::PumpUntil([&] {
      return ((GetWindowLongW(frame, GWL_STYLE) & WS_CAPTION) == WS_CAPTION) == c.caption;
    }, 3000)) << c.fire << ": the caption did not follow";
    if (!c.caption) {
      EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_frame_captionless.png"));
    }
    const POINT moved = DragFrameByBar(sim, frame, form);
    EXPECT_EQ(c.moved, (std::vector<LONG>{moved.x, moved.y})) << c.fire;
  }
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// With one form run alone (-I) the application's caption request is not
// heard: the frame keeps its caption.
TEST(SimulatorCaptionlessFrame, AFormRunAloneKeepsTheFramesCaption) {
  const std::wstring start = Project(kOneBar, false);
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -I Main::main -Wd 800 -Ht 500");
  ASSERT_TRUE(sim.started);
  HWND frame = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture");
    return frame && GetDlgItem(frame, 1000) && vqtest::ChildByText(frame, L"OK");
  }, 20000)) << (frame ? Tree(frame) : std::string("no frame"));
  ASSERT_TRUE(sim.Fire(L"fire P 5 o:form b:0"));
  vqtest::PumpFor(600);
  EXPECT_EQ((LONG)WS_CAPTION, GetWindowLongW(frame, GWL_STYLE) & WS_CAPTION) << "the caption went";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// A drag request from the bar's form that comes while no mouse button is
// down (the button already released) starts no move: the frame stays where
// it is when the mouse moves on, and the next click is the application's.
TEST(SimulatorCaptionlessFrame, ADragRequestWithoutAPressedButtonMovesNothing) {
  const std::wstring start = Project(kOneBar, false);
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 800 -Ht 500 -Lf 60 -Tp 60");
  ASSERT_TRUE(sim.started);
  HWND frame = nullptr, tools = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture");
    tools = frame ? BarAt(frame, kDockLeft, 10000) : nullptr;
    return tools && vqtest::ChildByText(tools, L"Close");
  }, 20000)) << (frame ? Tree(frame) : std::string("no frame"));
  vqtest::PumpFor(300);
  HWND form = GetDlgItem(tools, 1000);
  ASSERT_NE(nullptr, form);
  ASSERT_TRUE(sim.Fire(L"fire P 5 o:form b:0"));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (GetWindowLongW(frame, GWL_STYLE) & WS_CAPTION) == 0; }, 3000));
  SetForegroundWindow(frame);
  POINT at = {5, 5};
  ClientToScreen(form, &at);
  SetCursorPos(at.x, at.y);
  vqtest::PumpFor(200);
  const RECT before = ScreenRect(frame);
  QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire X#1001 42 o:form i:1 i:5 i:5", 300);
  for (int step = 1; step <= 4; ++step) {
    SetCursorPos(at.x + 10 * step, at.y + 8 * step);
    vqtest::PumpFor(100);
  }
  vqtest::PumpFor(300);
  const RECT after = ScreenRect(frame);
  EXPECT_EQ(before.left, after.left) << "the frame followed a mouse without a pressed button";
  EXPECT_EQ(before.top, after.top);
  EXPECT_TRUE(sim.Fire(L"fire X#1001 34 s:width")) << "the simulator no longer answers";
  vqtest::SendMouseButton(POINT{at.x + 40, at.y + 32}, true);  // ends a move that may still run
  vqtest::SendMouseButton(POINT{at.x + 40, at.y + 32}, false);
  vqtest::PumpFor(200);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

namespace {
// A free bar at the left, low enough to drop into the top row, and a top
// bar, both with close buttons.
const char kFreeBars[] =
    "<DockBars>"
    "<DockBar Id=\"tools\" InitURL=\"Main::popup\" Text=\"Tools\" Align=\"Left\" Width=\"180\" Height=\"60\" "
    "XButton=\"1\" LEdge=\"4\" TEdge=\"4\" REdge=\"4\" BEdge=\"4\"/>"
    "<DockBar Id=\"one\" InitURL=\"Main::popup\" Text=\"One\" Align=\"Top\" Width=\"300\" Height=\"80\" "
    "XButton=\"1\" LEdge=\"4\" REdge=\"4\"/>"
    "</DockBars>";
}  // namespace

// Right to left the top row starts at the right: the bar at the right side
// dragged by its gripper with the real mouse to the right end of the top
// row docks first in that row: at the right end, the top bar left of it.
TEST(SimulatorRightToLeftBars, ABarDroppedAtTheRightEndOfTheTopRowComesFirstInIt) {
  const std::wstring start = Project(kFreeBars, true);
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
  ASSERT_TRUE(sim.started);
  HWND frame = nullptr, tools = nullptr, one = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture");
    tools = frame ? BarAt(frame, kDockLeft, 10000) : nullptr;
    one = frame ? BarAt(frame, kDockTop, 10001) : nullptr;
    return tools && one && vqtest::ChildByText(tools, L"Close") && vqtest::ChildByText(one, L"Close");
  }, 20000)) << (frame ? Tree(frame) : std::string("no frame"));
  SetForegroundWindow(frame);
  vqtest::PumpFor(500);
  const RECT t = ScreenRect(tools), o = ScreenRect(one);
  // The gripper strip along the top, right of the close button at the top left.
  Drag(POINT{t.right - 40, t.top + 10}, POINT{o.right - 5, o.top + 15});
  ASSERT_TRUE(vqtest::PumpUntil([&] { return GetParent(tools) == GetDlgItem(frame, kDockTop); }, 3000))
      << "the bar did not dock at the top:\n" << Tree(frame);
  vqtest::PumpFor(400);
  const RECT t2 = ScreenRect(tools), o2 = ScreenRect(one);
  EXPECT_EQ(o.right, t2.right) << "the dropped bar is not at the right end:\n" << Tree(frame);
  EXPECT_EQ(o2.top, t2.top) << "not one row:\n" << Tree(frame);
  EXPECT_EQ(t2.left + 2, o2.right) << "the top bar does not follow left of the dropped one:\n" << Tree(frame);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_dockbars_rtl_dropped.png"));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// A right-to-left frame shows what it shows when drawn again whole, after
// its start (the start form's labels drawn) and after a bar dropped into
// its top row by the real mouse (no stale pieces of the start form where it
// stood before, the bars' forms drawn).
TEST(SimulatorRightToLeftBars, ABarDroppedIntoTheTopRowLeavesNothingStaleOnTheFrame) {
  const std::wstring start = Project(kFreeBars, true);
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
  ASSERT_TRUE(sim.started);
  HWND frame = nullptr, tools = nullptr, one = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture");
    tools = frame ? BarAt(frame, kDockLeft, 10000) : nullptr;
    one = frame ? BarAt(frame, kDockTop, 10001) : nullptr;
    return tools && one && vqtest::ChildByText(tools, L"Close") && vqtest::ChildByText(one, L"Close");
  }, 20000)) << (frame ? Tree(frame) : std::string("no frame"));
  SetForegroundWindow(frame);
  vqtest::PumpFor(500);
  EXPECT_LT(simtest::PixelsChangedByARepaint(frame), 100) << "the frame shows stale pieces after its start";
  const RECT t = ScreenRect(tools), o = ScreenRect(one);
  Drag(POINT{t.right - 40, t.top + 10}, POINT{o.right - 5, o.top + 15});
  ASSERT_TRUE(vqtest::PumpUntil([&] { return GetParent(tools) == GetDlgItem(frame, kDockTop); }, 3000))
      << "the bar did not dock at the top:\n" << Tree(frame);
  vqtest::PumpFor(600);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_dockbars_rtl_dropped_drawn.png"));
  EXPECT_LT(simtest::PixelsChangedByARepaint(frame), 100) << "the frame shows stale pieces after the drop";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}
