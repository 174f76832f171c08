// A docking bar's form on the real simulator asks the frame to arrange the
// client view's child form windows (X event 31 of the bar's control).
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

#include "simulator_run_util.h"

#include <qz/QzRuntimeControl.h>

namespace fs = std::filesystem;

namespace {

// MFC code finds its application through the one CWinApp object, which has to exist as a global
// before the tests run.
class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"SimulatorDockBarFormTests") {}
};
CTestApp theApp;

// The test and the simulator it starts share this path. The name is fixed, so a log left by an
// earlier run has to be deleted before the start, or BarControl could read an old name from it.
std::wstring Log() {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  return std::wstring(tmp) + L"simulator_dockbar_form_calls.log";
}
// Reads the whole log afresh on each call, as the simulator may still be adding to it. A log that
// does not exist yet gives an empty string, which lets callers poll.
std::string LogText() {
  std::ifstream in(fs::path(Log()), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Two forms, the main one opened at the start; one bar at the bottom
// running the popup form.
const char kForms[] =
    "<MDIInfo><Forms>"
    "<Form Id=\"main\" InitURL=\"Main::main\" AutoStart=\"true\" Left=\"200\" Top=\"120\" Width=\"400\" "
    "Height=\"260\"/>"
    "<Form Id=\"orders\" InitURL=\"Main::orders\" Left=\"60\" Top=\"40\" Width=\"300\" Height=\"200\"/>"
    "</Forms></MDIInfo>";
const char kBar[] =
    "<DockBars><DockBar Id=\"tools\" InitURL=\"Main::popup\" Text=\"Tools\" Align=\"Bottom\" Width=\"400\" "
    "Height=\"100\"/></DockBars>";

std::wstring Project() {
  // Each replacement covers the closing tag too: 10 and 11 are the lengths of </MDIInfo> and
  // </DockBars>. The second pair of positions is looked up only after the first replacement, which
  // shifts the text behind it.
  return simtest::CopyFixtureProject(L"simulator_dockbar_form_", [](std::string& s) {
    const size_t a = s.find("<MDIInfo>"), b = s.find("</MDIInfo>");
    if (a == std::string::npos || b == std::string::npos) return false;
    s.replace(a, b + 10 - a, kForms);
    const size_t c = s.find("<DockBars>"), d = s.find("</DockBars>");
    if (c == std::string::npos || d == std::string::npos) return false;
    s.replace(c, d + 11 - c, kBar);
    return true;
  });
}

HWND ViewOf(HWND frame) { return FindWindowExW(frame, nullptr, L"SysListView32", nullptr); }

// Looks at the direct children only and passes over the list view's own header control. Returns
// null while no child has the title, so it can be polled until a form opens.
HWND ChildTitled(HWND view, const std::wstring& title) {
  for (HWND w = GetWindow(view, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (vqtest::ClassOf(w) != L"SysHeader32" && vqtest::WindowText(w) == title) return w;
  return nullptr;
}

// Maps both corners from the screen to the view's client area, so the result can be compared
// directly with the view's client rectangle.
RECT InView(HWND view, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, view, (POINT*)&r, 2);
  return r;
}

// Sends the command again until the runtime answers 1 or five seconds are over, pumping messages
// in between.
bool Fire(DWORD pid, const std::wstring& command) {
  bool ok = false;
  vqtest::PumpUntil([&] { return ok = QzRuntimeSendCommand(pid, command.c_str()) == 1; }, 5000);
  return ok;
}

// The name the runtime gives the bar's control ("X#n"): the control that
// was started as a docking bar's form.
std::wstring BarControl() {
  // Finds the docking bar call and searches backwards from it for the nearest X#, then takes the
  // digits after it. The call's own text ends the digits at the latest. Empty until the call has
  // been logged.
  const std::string log = LogText();
  const size_t at = log.find("M61(s:dockbar)");
  if (at == std::string::npos) return L"";
  const size_t name = log.rfind("X#", at);
  if (name == std::string::npos) return L"";
  const size_t end = log.find_first_not_of("0123456789", name + 2);
  return std::wstring(log.begin() + name, log.begin() + end);
}

std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

}  // namespace

// The bar's form names the arrangement in any case; a name the frame does
// not know moves nothing. A maximised active child is restored first.
TEST(SimulatorDockBarForm, TheBarsFormArrangesTheViewsChildren) {
  const std::wstring start = Project();
  ASSERT_FALSE(start.empty());
  // This must come before the process starts, as must setting the variable below: a process gets a
  // copy of its parent's environment when it is created. The variable is cleared right after, so
  // nothing started later writes to the same log.
  DeleteFileW(Log().c_str());
  HWND sink = simtest::MakeTraceSink();
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", Log().c_str());
  simtest::SimulatorProcess sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700 -Q " +
                                std::to_wstring((int)(INT_PTR)sink));
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
  ASSERT_TRUE(sim.started);
  HWND frame = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture - Sales")); },
                                20000));
  HWND view = ViewOf(frame);
  ASSERT_NE(nullptr, view);
  std::wstring bar;
  // The bar's form may start later than the frame appears, and its control name is needed to
  // address the events below.
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !(bar = BarControl()).empty(); }, 15000)) << LogText();
  ASSERT_TRUE(Fire(sim.pi.dwProcessId, L"fire P 12 o:form s:orders s:Main::orders s: s: i:60 i:40 i:300 i:200"));
  HWND sales = ChildTitled(view, L"Sales"), orders = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (orders = ChildTitled(view, L"Orders")) != nullptr; }, 10000));
  ASSERT_NE(nullptr, sales);
  vqtest::PumpFor(300);
  // The client rectangle starts at 0,0, so its right and bottom serve below as the view's width
  // and height.
  RECT client;
  GetClientRect(view, &client);

  enum Expect { Rows, Columns, Cascaded, Unmoved };
  // The cases run in order on the same two windows, so each starts from what the one before left.
  // The unknown name is tried on the rows, the empty one on the columns.
  const struct {
    const wchar_t* name;
    bool maximiseFirst;
    Expect expect;
  } cases[] = {
      {L"htile", false, Rows},
      {L"Align", false, Unmoved},
      {L"VTILE", true, Columns},
      {L"", false, Unmoved},
      {L"Cascade", true, Cascaded},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "\"" << std::string(c.name, c.name + wcslen(c.name)) << "\"");
    if (c.maximiseFirst) {
      PostMessageW(orders, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      ASSERT_TRUE(vqtest::PumpUntil([&] { return IsZoomed(orders) != FALSE; }, 5000));
      vqtest::PumpFor(200);
    }
    // Taken after any maximising and just before the event, so an unmoved case compares only what
    // the event itself did.
    const RECT salesBefore = InView(view, sales), ordersBefore = InView(view, orders);
    ASSERT_TRUE(Fire(sim.pi.dwProcessId, L"fire " + bar + L" 31 o:form s:" + c.name));
    // Polled until the windows have settled. Rows means both at full width without overlap,
    // columns both at full height without overlap. Cascaded means equal widths and the same step
    // across as down, for instance 20 right and 20 down.
    auto arranged = [&] {
      const RECT a = InView(view, sales), b = InView(view, orders);
      RECT both;
      switch (c.expect) {
        case Rows:
          return a.right - a.left == client.right && b.right - b.left == client.right && !IntersectRect(&both, &a, &b);
        case Columns:
          return !IsZoomed(orders) && a.bottom - a.top == client.bottom && b.bottom - b.top == client.bottom &&
                 !IntersectRect(&both, &a, &b);
        case Cascaded:
          return !IsZoomed(orders) && a.left != b.left && b.left - a.left == b.top - a.top &&
                 a.right - a.left == b.right - b.left;
        case Unmoved:
          break;
      }
      return false;
    };
    // Nothing having moved is true from the first moment, so polling would pass at once. The test
    // gives the frame half a second to act and then compares.
    if (c.expect == Unmoved) {
      vqtest::PumpFor(500);
      const RECT salesAfter = InView(view, sales), ordersAfter = InView(view, orders);
      EXPECT_TRUE(EqualRect(&salesBefore, &salesAfter)) << Text(salesBefore) << " became " << Text(salesAfter);
      EXPECT_TRUE(EqualRect(&ordersBefore, &ordersAfter)) << Text(ordersBefore) << " became " << Text(ordersAfter);
    } else {
      EXPECT_TRUE(vqtest::PumpUntil(arranged, 5000))
          << Text(InView(view, sales)) << " " << Text(InView(view, orders)) << " in " << Text(client);
    }
    if (c.expect == Columns) {
      vqtest::PumpFor(200);
      EXPECT_TRUE(vqtest::CaptureWindowPng(frame, vqtest::TestProgramFolder() + L"simulator_dockbar_form_vtile.png"));
    }
  }
  // The simulator is waited for before its sink window and its log are removed, as it may use both
  // until it ends.
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
  DestroyWindow(sink);
  DeleteFileW(Log().c_str());
}
