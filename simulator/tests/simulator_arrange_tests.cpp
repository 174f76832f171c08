// The frame's window management on the real simulator: Cascade and Tile of
// the client view's children (the frame's commands and the application's
// request), and the application's exit while one of its modal dialog forms
// runs; the arrangement's rules as tables.
#include <gtest/gtest.h>
#include <mfclayer.h>
#include <VqTestFiles.h>
#include <VqTestProcessWindows.h>
#include <VqTestSupport.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QzChildWindowRules.h"
#include "simulator_run_util.h"

#include <qz/QzRuntimeControl.h>

namespace fs = std::filesystem;

namespace {

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"SimulatorArrangeTests") {}
};
CTestApp theApp;

std::vector<std::wstring>& g_traces = simtest::TraceTexts();

bool TracedStartingWith(const std::wstring& start) {
  return std::any_of(g_traces.begin(), g_traces.end(), [&](const std::wstring& t) { return t.rfind(start, 0) == 0; });
}

std::wstring Handle(HWND w) { return std::to_wstring((int)(INT_PTR)w); }

std::wstring Log() {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  return std::wstring(tmp) + L"simulator_arrange_calls.log";
}

// A copy of the fixture project whose MDIInfo element is mdiInfo, with the
// extra form files given.
std::wstring Project(const std::string& mdiInfo, const std::vector<std::pair<std::wstring, std::string>>& forms = {}) {
  const std::wstring start = simtest::CopyFixtureProject(L"simulator_arrange_", [&](std::string& s) {
    const size_t a = s.find("<MDIInfo>"), b = s.find("</MDIInfo>");
    if (a == std::string::npos || b == std::string::npos) return false;
    s.replace(a, b + 10 - a, mdiInfo);
    simtest::DropDockBars(s);  // the children's controls follow the start form's
    return true;
  });
  if (start.empty()) return L"";
  const fs::path folder = fs::path(start).parent_path() / L"forms";
  for (const auto& f : forms) std::ofstream(folder / f.first, std::ios::binary | std::ios::trunc) << f.second;
  return start;
}

HWND ViewOf(HWND frame) { return FindWindowExW(frame, nullptr, L"SysListView32", nullptr); }

HWND ChildTitled(HWND view, const std::wstring& title) {
  for (HWND w = GetWindow(view, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (vqtest::ClassOf(w) != L"SysHeader32" && vqtest::WindowText(w) == title) return w;
  return nullptr;
}

RECT InView(HWND view, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, view, (POINT*)&r, 2);
  return r;
}

HWND TopOf(DWORD pid, const std::wstring& caption) {
  HWND w = nullptr;
  vqtest::PumpUntil([&] { return (w = vqtest::TopWindowOf(pid, caption)) != nullptr; }, 15000);
  return w;
}

bool Fire(DWORD pid, const std::wstring& command) {
  bool ok = false;
  vqtest::PumpUntil([&] { return ok = QzRuntimeSendCommand(pid, command.c_str()) == 1; }, 5000);
  return ok;
}

using Simulator = simtest::SimulatorProcess;

std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

class SimulatorArrange : public ::testing::Test {
 protected:
  void SetUp() override {
    g_traces.clear();
    m_sink = simtest::MakeTraceSink();
    ASSERT_NE(nullptr, m_sink);
    SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", Log().c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
    DestroyWindow(m_sink);
  }
  std::wstring Line(const std::wstring& start) {
    return L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700 -Q " + Handle(m_sink);
  }
  HWND m_sink = nullptr;
};

}  // namespace

// The arrangement's rules: which command or text is which arrangement, the
// system's flags, and what happens to the active child.
TEST(SimulatorArrangeRules, CommandsAndTextsNameTheArrangements) {
  const struct {
    UINT command;
    const wchar_t* text;
    QzArrangeKind kind;
  } cases[] = {
      {57650, L"Cascade", QzArrangeKind::Cascade},
      {57651, L"htile", QzArrangeKind::TileHorizontal},
      {57652, L"VTILE", QzArrangeKind::TileVertical},
      {57649, L"Align", QzArrangeKind::None},
      {57653, L"Tile", QzArrangeKind::None},
      {0, L"", QzArrangeKind::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(c.kind, QzArrangeKindOfCommand(c.command));
    EXPECT_EQ(c.kind, QzArrangeKindOfText(c.text));
  }
  EXPECT_EQ(QzArrangeKind::None, QzArrangeKindOfText(nullptr));
}

// The places, the top of the z-order first, in a work area at (10, 20) of
// 600 x 400 (cascade steps of 30 x 25).
TEST(SimulatorArrangeRules, ThePlacesOfCascadeAndTile) {
  const RECT work = {10, 20, 610, 420};
  const struct {
    QzArrangeKind kind;
    int count;
    std::vector<std::vector<LONG>> rects;
  } cases[] = {
      {QzArrangeKind::Cascade, 1, {{10, 20, 610, 420}}},
      {QzArrangeKind::Cascade, 3, {{70, 70, 610, 420}, {40, 45, 580, 395}, {10, 20, 550, 370}}},
      {QzArrangeKind::TileHorizontal, 2, {{10, 20, 610, 220}, {10, 220, 610, 420}}},
      {QzArrangeKind::TileVertical, 2, {{10, 20, 310, 420}, {310, 20, 610, 420}}},
      // 3: one row of three columns; horizontally three rows.
      {QzArrangeKind::TileVertical, 3, {{10, 20, 210, 420}, {210, 20, 410, 420}, {410, 20, 610, 420}}},
      {QzArrangeKind::TileHorizontal, 3, {{10, 20, 610, 153}, {10, 153, 610, 286}, {10, 286, 610, 420}}},
      // 5: two rows, two columns, the last column takes three.
      {QzArrangeKind::TileVertical,
       5,
       {{10, 20, 310, 220}, {10, 220, 310, 420}, {310, 20, 610, 153}, {310, 153, 610, 286}, {310, 286, 610, 420}}},
      {QzArrangeKind::TileVertical, 0, {}},
      {QzArrangeKind::None, 2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (int)c.kind << " x " << c.count);
    std::vector<std::vector<LONG>> got;
    for (const RECT& r : QzArrangeRects(c.kind, work, c.count, SIZE{30, 25}))
      got.push_back({r.left, r.top, r.right, r.bottom});
    EXPECT_EQ(c.rects, got);
  }
}

// Many windows: the cascade starts again at the top left once a third of
// the area is used up, so every window keeps its size and stays inside; the
// top of the z-order is still furthest.
TEST(SimulatorArrangeRules, ACascadeOfManyWindowsStaysInside) {
  const RECT work = {10, 20, 610, 420};
  const std::vector<RECT> rects = QzArrangeRects(QzArrangeKind::Cascade, work, 40, SIZE{30, 25});
  ASSERT_EQ(40u, rects.size());
  for (size_t i = 0; i < rects.size(); ++i) {
    SCOPED_TRACE(i);
    const RECT& r = rects[i];
    EXPECT_TRUE(r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom)
        << Text(r);
    EXPECT_EQ(450, r.right - r.left);
    EXPECT_EQ(275, r.bottom - r.top);
  }
  EXPECT_EQ(160, rects[0].left);
  EXPECT_EQ(145, rects[0].top);
  EXPECT_EQ(130, rects[1].left);
  EXPECT_EQ(160, rects[6].left) << "the seventh starts the next round";
}

TEST(SimulatorArrangeRules, TheActiveChildDecidesWhetherAndHow) {
  const struct {
    bool exists;
    int openStyle;
    bool resize, titleBar, visible;
    int state;
    bool arrange, restoreFirst, lendCaptions;
  } cases[] = {
      {false, 2, true, true, true, 2, false, false, false},  // no active child
      {true, 1, false, true, true, 1, false, false, false},  // opens maximised and cannot be sized
      {true, 1, true, true, true, 1, true, true, false},     // maximised, can be sized: restored first
      {true, 2, false, true, true, 2, true, false, false},   // resize off alone does not stop it
      {true, 2, true, true, true, 0, true, true, false},     // minimised: restored first
      {true, 2, true, true, false, 1, true, false, false},   // maximised but hidden: not restored
      {true, 2, true, true, true, 2, true, false, false},    // normal
      {true, 3, true, false, true, 2, true, false, true},    // no title bar: captions lent
  };
  for (const auto& c : cases) {
    QzArrangeActive a;
    a.exists = c.exists, a.openStyle = c.openStyle, a.resize = c.resize, a.titleBar = c.titleBar;
    a.visible = c.visible, a.state = c.state;
    const QzArrangePlan p = QzPlanArrangement(a);
    SCOPED_TRACE(::testing::Message() << "style " << c.openStyle << " state " << c.state << " resize " << c.resize);
    EXPECT_EQ(c.arrange, p.arrange);
    EXPECT_EQ(c.restoreFirst, p.restoreFirst);
    EXPECT_EQ(c.lendCaptions, p.lendCaptions);
  }
}

namespace {

const char kTwoForms[] =
    "<MDIInfo><Forms>"
    "<Form Id=\"main\" InitURL=\"Main::main\" AutoStart=\"true\" Left=\"200\" Top=\"120\" Width=\"400\" "
    "Height=\"260\"/>"
    "<Form Id=\"orders\" InitURL=\"Main::orders\" Left=\"60\" Top=\"40\" Width=\"300\" Height=\"200\"/>"
    "</Forms></MDIInfo>";

}  // namespace

// Tile horizontally and vertically, and Cascade, through the frame's
// commands (enabled, run through the framework's routing) and the
// application's request (P event 18): the shown children share the view's
// client area; a maximised active child is restored first; an unknown text
// moves nothing.
TEST_F(SimulatorArrange, CascadeAndTileArrangeTheViewsChildren) {
  const std::wstring start = Project(kTwoForms);
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start));
  ASSERT_TRUE(sim.started);
  HWND frame = TopOf(sim.pi.dwProcessId, L"Fixture - Sales");
  ASSERT_NE(nullptr, frame);
  HWND view = ViewOf(frame);
  ASSERT_NE(nullptr, view);
  ASSERT_TRUE(Fire(sim.pi.dwProcessId, L"fire P 12 o:form s:orders s:Main::orders s: s: i:60 i:40 i:300 i:200"));
  HWND sales = ChildTitled(view, L"Sales"), orders = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (orders = ChildTitled(view, L"Orders")) != nullptr; }, 10000));
  ASSERT_NE(nullptr, sales);
  vqtest::PumpFor(300);
  RECT client;
  GetClientRect(view, &client);

  // Tile horizontally: one above the other, each the view's width.
  PostMessageW(frame, WM_COMMAND, 57651, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    const RECT a = InView(view, sales), b = InView(view, orders);
    return a.right - a.left == client.right && b.right - b.left == client.right;
  }, 5000)) << "Tile (57651) did not tile the children: " << Text(InView(view, sales)) << " "
             << Text(InView(view, orders)) << " in " << Text(client);
  {
    RECT a = InView(view, sales), b = InView(view, orders), both;
    EXPECT_FALSE(IntersectRect(&both, &a, &b)) << "tiled children overlap";
    EXPECT_EQ(client.bottom, std::max(a.bottom, b.bottom) - std::min(a.top, b.top));
  }
  vqtest::PumpFor(200);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, vqtest::TestProgramFolder() + L"simulator_arrange_tiled.png"));

  // Tile vertically, asked by the application: side by side, each the
  // view's height.
  ASSERT_TRUE(Fire(sim.pi.dwProcessId, L"fire P 18 o:form s:VTile"));
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    const RECT a = InView(view, sales), b = InView(view, orders);
    return a.bottom - a.top == client.bottom && b.bottom - b.top == client.bottom;
  }, 5000)) << "VTile did not tile the children side by side";
  {
    RECT a = InView(view, sales), b = InView(view, orders), both;
    EXPECT_FALSE(IntersectRect(&both, &a, &b));
    EXPECT_EQ(client.right, std::max(a.right, b.right) - std::min(a.left, b.left));
  }

  // A text the frame does not know moves nothing.
  const RECT before = InView(view, sales);
  ASSERT_TRUE(Fire(sim.pi.dwProcessId, L"fire P 18 o:form s:Align"));
  vqtest::PumpFor(500);
  const RECT after = InView(view, sales);
  EXPECT_TRUE(EqualRect(&before, &after));

  // Cascade with the active child maximised: it is restored first, then
  // the children stand one below and right of the other.
  ASSERT_TRUE(Fire(sim.pi.dwProcessId, L"fire X#1001 40 s:MDIStatus s:Max"));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (GetWindowLongW(orders, GWL_STYLE) & WS_MAXIMIZE) != 0; }, 5000));
  PostMessageW(frame, WM_COMMAND, 57650, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    const RECT a = InView(view, sales), b = InView(view, orders);
    return !(GetWindowLongW(orders, GWL_STYLE) & WS_MAXIMIZE) && a.left != b.left && a.top != b.top &&
           a.right - a.left == b.right - b.left;
  }, 5000)) << "Cascade (57650) did not restore and cascade the children";
  {
    const RECT a = InView(view, sales), b = InView(view, orders);
    EXPECT_EQ(b.left - a.left, b.top - a.top) << "a cascade steps as far right as down";
    EXPECT_LE(0, std::min(a.left, b.left));
    EXPECT_LE(0, std::min(a.top, b.top));
  }
  vqtest::PumpFor(200);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, vqtest::TestProgramFolder() + L"simulator_arrange_cascade.png"));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// A child minimised to an icon gives the activation to the other child: it
// stays an icon, and the shown child alone takes the whole area.
TEST_F(SimulatorArrange, AMinimisedChildStaysAnIconWhileTheOthersAreTiled) {
  const std::wstring start = Project(kTwoForms);
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start));
  ASSERT_TRUE(sim.started);
  HWND frame = TopOf(sim.pi.dwProcessId, L"Fixture - Sales");
  ASSERT_NE(nullptr, frame);
  HWND view = ViewOf(frame);
  ASSERT_TRUE(Fire(sim.pi.dwProcessId, L"fire P 12 o:form s:orders s:Main::orders s: s: i:60 i:40 i:300 i:200"));
  HWND sales = ChildTitled(view, L"Sales"), orders = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (orders = ChildTitled(view, L"Orders")) != nullptr; }, 10000));
  ASSERT_NE(nullptr, sales);
  vqtest::PumpFor(300);
  ASSERT_TRUE(Fire(sim.pi.dwProcessId, L"fire X#1001 40 s:MDIStatus s:Min"));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(orders); }, 5000)) << "the child was not minimised";
  vqtest::PumpFor(300);
  RECT client;
  GetClientRect(view, &client);
  PostMessageW(frame, WM_COMMAND, 57651, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] {
    const RECT a = InView(view, sales);
    return a.right - a.left == client.right && a.bottom - a.top == client.bottom;
  }, 5000)) << "the shown child did not take the area: " << Text(InView(view, sales));
  vqtest::PumpFor(300);
  EXPECT_FALSE(IsWindowVisible(orders)) << "the icon's window came back";
  EXPECT_TRUE(IsIconic(orders));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

namespace {

const char kFixedMaxForms[] =
    "<MDIInfo><Forms>"
    "<Form Id=\"main\" InitURL=\"Main::main\" AutoStart=\"true\" Left=\"20\" Top=\"20\" Width=\"300\" "
    "Height=\"200\"/>"
    "<Form Id=\"orders\" InitURL=\"Main::orders\" Left=\"60\" Top=\"40\" Width=\"300\" Height=\"200\"/>"
    "</Forms></MDIInfo>";

}  // namespace

// The active child opens maximised and cannot be sized: the arrangement
// leaves every child where it is. A child without a title bar is arranged
// with a caption lent for the arrangement only.
TEST_F(SimulatorArrange, AFixedMaximisedChildStopsTheArrangementAndCaptionsAreOnlyLent) {
  const std::wstring start = Project(kFixedMaxForms);
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start));
  ASSERT_TRUE(sim.started);
  HWND frame = TopOf(sim.pi.dwProcessId, L"Fixture - Sales");
  ASSERT_NE(nullptr, frame);
  HWND view = ViewOf(frame);
  HWND sales = ChildTitled(view, L"Sales");
  ASSERT_NE(nullptr, sales);

  ASSERT_TRUE(Fire(sim.pi.dwProcessId,
                   L"fire P 12 o:form s:orders s:Main::orders s: s:openstyle=Max,resize=FALSE i:60 i:40 i:300 i:200"));
  HWND orders = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (orders = ChildTitled(view, L"Orders")) != nullptr; }, 10000));
  vqtest::PumpFor(500);
  const RECT salesBefore = InView(view, sales), ordersBefore = InView(view, orders);
  PostMessageW(frame, WM_COMMAND, 57651, 0);
  ASSERT_TRUE(Fire(sim.pi.dwProcessId, L"fire P 18 o:form s:Cascade"));
  vqtest::PumpFor(600);
  const RECT salesAfter = InView(view, sales), ordersAfter = InView(view, orders);
  EXPECT_TRUE(EqualRect(&salesBefore, &salesAfter)) << "arranged under a fixed maximised child";
  EXPECT_TRUE(EqualRect(&ordersBefore, &ordersAfter));

  // A form without a title bar as the active child.
  PostMessageW(orders, WM_CLOSE, 0, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(orders); }, 5000));
  ASSERT_TRUE(Fire(sim.pi.dwProcessId, L"fire P 12 o:form s:orders s:Main::orders s: s:title=FALSE i:60 i:40 i:300 i:200"));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (orders = ChildTitled(view, L"Orders")) != nullptr; }, 10000));
  vqtest::PumpFor(300);
  ASSERT_EQ(0, GetWindowLongW(orders, GWL_STYLE) & WS_CAPTION & ~WS_BORDER);
  ASSERT_NE(0, GetWindowLongW(orders, GWL_STYLE) & WS_BORDER) << "the form's border (Border is on)";
  PostMessageW(frame, WM_COMMAND, 57652, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    RECT c;
    GetClientRect(view, &c);
    const RECT a = InView(view, sales), b = InView(view, orders);
    return a.bottom - a.top == c.bottom && b.bottom - b.top == c.bottom;
  }, 5000)) << "the children were not tiled side by side";
  vqtest::PumpFor(300);  // the arrangement ends with the captions taken back
  EXPECT_EQ(0, GetWindowLongW(orders, GWL_STYLE) & WS_DLGFRAME) << "the lent caption stayed after the arrangement";
  EXPECT_NE(0, GetWindowLongW(orders, GWL_STYLE) & WS_BORDER) << "the form lost its border with the lent caption";
  EXPECT_EQ(WS_CAPTION, GetWindowLongW(sales, GWL_STYLE) & WS_CAPTION) << "a form's own caption was taken away";
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, vqtest::TestProgramFolder() + L"simulator_arrange_untitled.png"));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

namespace {

const char kAskerMdi[] =
    "<MDIInfo><Forms><Form Id=\"asker\" InitURL=\"Main::asker\" AutoStart=\"true\" Left=\"10\" Top=\"10\" "
    "Width=\"400\" Height=\"150\"/></Forms></MDIInfo>";

const char kAsker[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
    "\t<Form Id=\"asker\" Title=\"Asker\" Width=\"400\" Height=\"150\">\n"
    "\t\t<Button Id=\"Ask\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"24\" Text=\"Ask\" OnClick=\"Ask_OnClick\"/>\n"
    "\t</Form>\n"
    "\t<Script><![CDATA[\n"
    "function Ask_OnClick(obj, nX, nY) {\n"
    "\tvar r = Dialog(\"Main::answer\", \"arg\", \"width=300,height=200\", -1, -1, 0, 0);\n"
    "\ttrace(\"answer came back\");\n}\n"
    "]]></Script>\n</Window>\n";

const char kAnswer[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
    "\t<Form Id=\"answer\" Title=\"Answer\" Width=\"300\" Height=\"200\">\n"
    "\t\t<Button Id=\"Done\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"24\" Text=\"Done\"/>\n"
    "\t</Form>\n</Window>\n";

}  // namespace

// The application ends (P event 17) while a child's modal dialog form runs:
// the dialog ends first and its opener's script goes on, then the frame
// closes and the program ends normally.
TEST_F(SimulatorArrange, TheApplicationsExitDuringAChildsModalDialogEndsTheDialogFirst) {
  const std::wstring start = Project(kAskerMdi, {{L"asker.xml", kAsker}, {L"answer.xml", kAnswer}});
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start));
  ASSERT_TRUE(sim.started);
  HWND frame = TopOf(sim.pi.dwProcessId, L"Fixture - Asker");
  ASSERT_NE(nullptr, frame);
  HWND asker = ChildTitled(ViewOf(frame), L"Asker");
  ASSERT_NE(nullptr, asker);
  HWND ask = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (ask = vqtest::ChildByText(asker, L"Ask")) != nullptr; }, 10000));
  ASSERT_TRUE(simtest::ClickButton(ask)) << "the button is not where its window shows it";
  HWND answer = TopOf(sim.pi.dwProcessId, L"Answer");
  ASSERT_NE(nullptr, answer);
  ASSERT_TRUE(Fire(sim.pi.dwProcessId, L"fire P 17"));
  ASSERT_TRUE(sim.Ended()) << "the program stayed after the application's exit";
  EXPECT_EQ(0u, sim.ExitCode()) << "not a normal end (5: a crash)";
  EXPECT_TRUE(TracedStartingWith(L"answer came back")) << "the frame went from under the dialog's opener";
}

namespace {

const char kDeeperAnswer[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
    "\t<Form Id=\"answer\" Title=\"Answer\" Width=\"300\" Height=\"200\">\n"
    "\t\t<Button Id=\"Deeper\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"24\" Text=\"Deeper\" "
    "OnClick=\"Deeper_OnClick\"/>\n"
    "\t</Form>\n"
    "\t<Script><![CDATA[\n"
    "function Deeper_OnClick(obj, nX, nY) {\n"
    "\tvar r = Dialog(\"Main::inner\", \"arg\", \"width=200,height=120\", -1, -1, 0, 0);\n"
    "\ttrace(\"inner came back\");\n}\n"
    "]]></Script>\n</Window>\n";

const char kInner[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
    "\t<Form Id=\"inner\" Title=\"Inner\" Width=\"200\" Height=\"120\"/>\n</Window>\n";

}  // namespace

// A modal dialog form opened from a modal dialog form: the application's
// exit ends both, each opener's script goes on, and the program ends.
TEST_F(SimulatorArrange, TheApplicationsExitEndsNestedModalDialogs) {
  const std::wstring start = Project(kAskerMdi, {{L"asker.xml", kAsker}, {L"answer.xml", kDeeperAnswer},
                                                 {L"inner.xml", kInner}});
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start));
  ASSERT_TRUE(sim.started);
  HWND frame = TopOf(sim.pi.dwProcessId, L"Fixture - Asker");
  ASSERT_NE(nullptr, frame);
  HWND asker = ChildTitled(ViewOf(frame), L"Asker");
  ASSERT_NE(nullptr, asker);
  HWND ask = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (ask = vqtest::ChildByText(asker, L"Ask")) != nullptr; }, 10000));
  ASSERT_TRUE(simtest::ClickButton(ask)) << "the button is not where its window shows it";
  HWND answer = TopOf(sim.pi.dwProcessId, L"Answer");
  ASSERT_NE(nullptr, answer);
  HWND deeper = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (deeper = vqtest::ChildByText(answer, L"Deeper")) != nullptr; }, 10000));
  ASSERT_TRUE(simtest::ClickButton(deeper)) << "the button is not where its window shows it";
  ASSERT_NE(nullptr, TopOf(sim.pi.dwProcessId, L"Inner"));
  ASSERT_TRUE(Fire(sim.pi.dwProcessId, L"fire P 17"));
  ASSERT_TRUE(sim.Ended()) << "the program stayed after the application's exit";
  EXPECT_EQ(0u, sim.ExitCode()) << "not a normal end (5: a crash)";
  EXPECT_TRUE(TracedStartingWith(L"inner came back"));
  EXPECT_TRUE(TracedStartingWith(L"answer came back"));
}

// The same for the application's own modal dialog (P event 16): it is
// ended, then the frame closes.
TEST_F(SimulatorArrange, TheApplicationsExitDuringItsOwnModalDialogEndsTheDialogFirst) {
  const std::wstring start = Project(kAskerMdi, {{L"asker.xml", kAsker}, {L"answer.xml", kAnswer}});
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start));
  ASSERT_TRUE(sim.started);
  HWND frame = TopOf(sim.pi.dwProcessId, L"Fixture - Asker");
  ASSERT_NE(nullptr, frame);
  // The modal dialog runs inside the channel's message: no answer comes.
  QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire P 16 o:form s:Main::answer s:arg s:width=220,height=90 i:-1 i:-1 i:0 i:0",
                       300);
  HWND answer = TopOf(sim.pi.dwProcessId, L"Answer");
  ASSERT_NE(nullptr, answer);
  EXPECT_FALSE(IsWindowEnabled(frame));
  ASSERT_TRUE(Fire(sim.pi.dwProcessId, L"fire P 17"));
  ASSERT_TRUE(sim.Ended()) << "the program stayed after the application's exit";
  EXPECT_EQ(0u, sim.ExitCode()) << "not a normal end (5: a crash)";
  // The dialog's request was answered "False": it ended the application.
  std::ifstream log{fs::path(Log())};
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, text.find("s:False")) << "P 16's answer is not False";
}

namespace {

// A copy whose Menu element is menu (the MDIInfo of two forms).
std::wstring MenuProject(const std::string& menu) {
  return simtest::CopyFixtureProject(L"simulator_arrange_menu_", [&](std::string& s) {
    const size_t a = s.find("<MDIInfo>"), b = s.find("</MDIInfo>");
    if (a == std::string::npos || b == std::string::npos) return false;
    s.replace(a, b + 10 - a, kTwoForms);
    const size_t m = s.find("<Menu>"), n = s.find("</Menu>");
    if (m == std::string::npos || n == std::string::npos) return false;
    s.replace(m, n + 7 - m, menu);
    simtest::DropDockBars(s);
    return true;
  });
}

bool BarShown(HWND frame) {
  HWND bar = FindWindowExW(frame, nullptr, nullptr, L"MenuBar");
  if (!bar)  // docked in a dock site
    for (HWND site = GetWindow(frame, GW_CHILD); site && !bar; site = GetWindow(site, GW_HWNDNEXT))
      bar = FindWindowExW(site, nullptr, nullptr, L"MenuBar");
  return bar && IsWindowVisible(bar);
}

}  // namespace

// An application menu element without entries gives no application menu:
// the frame has no menu bar; another element handed over with entries
// (P event 7) brings the bar back, and an empty one takes it away again.
TEST_F(SimulatorArrange, TheMenuBarIsHiddenWhileTheApplicationHasNoMenu) {
  const std::wstring start = MenuProject(
      "<Menu></Menu><FullMenu><Item Text=\"&amp;Forms\"><Item Text=\"&amp;Orders\" url=\"Main::orders\"/></Item>"
      "</FullMenu><EmptyMenu></EmptyMenu>");
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start));
  ASSERT_TRUE(sim.started);
  HWND frame = TopOf(sim.pi.dwProcessId, L"Fixture - Sales");
  ASSERT_NE(nullptr, frame);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !BarShown(frame); }, 5000)) << "an empty menu left the bar shown";
  vqtest::PumpFor(200);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, vqtest::TestProgramFolder() + L"simulator_no_app_menu.png"));
  ASSERT_TRUE(Fire(sim.pi.dwProcessId, L"fire P 7 o:elem:FullMenu s:Fixture s: s:"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return BarShown(frame); }, 5000)) << "a menu with entries left the bar hidden";
  ASSERT_TRUE(Fire(sim.pi.dwProcessId, L"fire P 7 o:elem:EmptyMenu s:Fixture s: s:"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !BarShown(frame); }, 5000)) << "an empty menu left the bar shown";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}
