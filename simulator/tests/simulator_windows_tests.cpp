// The simulator's application windows on a fixture project whose start
// definition has shortcuts and forms: the AutoStart form opens as a child
// form window of the client view, the shortcuts are laid out by their
// Align, a double click opens a child, minimised children become icons
// along the bottom, Ctrl+Tab steps through the children, and the
// application's NewWindow requests open (or bring back) child windows.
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

#include "SimulatorTrace.h"
#include "simulator_run_util.h"

#include <qz/QzRuntimeControl.h>

namespace fs = std::filesystem;

namespace {

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"SimulatorWindowsTests") {}
};
CTestApp theApp;

std::wstring TestFolder() { return vqtest::TestProgramFolder(); }
// The shortcuts' image, the project's "logo", is 24 pixels square.
const int kIcon = 24;

std::wstring Handle(HWND w) { return std::to_wstring((int)(INT_PTR)w); }

// The trace texts that came to the stand-in designer window.
std::vector<std::wstring>& g_traces = simtest::TraceTexts();

const char kMdiInfo[] =
    "<MDIInfo>\n"
    "\t\t<Shortcuts ImageID=\"logo\" ALIGN>\n"
    "\t\t\t<Shortcut Form=\"orders\" Text=\"Orders\" Left=\"300\" Top=\"200\"/>\n"
    "\t\t\t<Shortcut Form=\"popup\" Text=\"Details\" Instance=\"Multi\" Left=\"400\" Top=\"60\"/>\n"
    "\t\t\t<Shortcut Form=\"main\" Text=\"Sales\"/>\n"
    "\t\t</Shortcuts>\n"
    "\t\t<Forms>\n"
    "\t\t\t<Form Id=\"main\" InitURL=\"Main::main\" AutoStart=\"true\" Left=\"200\" Top=\"120\" Width=\"640\" "
    "Height=\"400\"/>\n"
    "\t\t\t<Form Id=\"orders\" InitURL=\"Main::orders\" Left=\"60\" Top=\"40\" Width=\"480\" Height=\"320\"/>\n"
    "\t\t\t<Form Id=\"popup\" InitURL=\"Main::popup\" Left=\"-1\" Top=\"-1\" Width=\"320\" Height=\"200\"/>\n"
    "\t\t</Forms>\n"
    "\t</MDIInfo>";

// A copy of the fixture project whose start definition has the shortcuts
// and forms above, with align as the Shortcuts element's attributes (or the
// MDIInfo text given as mdiInfo), and the extra form files given.
std::wstring MdiProject(const std::string& align, const char* mdiInfo = kMdiInfo,
                        const std::vector<std::pair<std::wstring, std::string>>& forms = {},
                        const std::string& globalScript = "") {
  std::string mdi = mdiInfo;
  if (mdi.find("ALIGN") != std::string::npos) mdi.replace(mdi.find("ALIGN"), 5, align);
  const std::wstring start = simtest::CopyFixtureProject(L"simulator_mdi_", [&](std::string& s) {
    if (!simtest::ReplaceElement(s, "MDIInfo", mdi)) return false;
    // The fixture's docking bar is left out: these windows are the forms'.
    simtest::DropDockBars(s);
    if (globalScript.empty()) return true;
    const size_t at = s.find("function App_OnClosing");
    if (at == std::string::npos) return false;
    s.insert(at, globalScript);
    return true;
  });
  if (!start.empty()) simtest::WriteForms(start, forms);
  return start;
}

using Simulator = simtest::SimulatorProcess;

using simtest::ViewOf;
// The menu the frame's own menu bar shows, as the frame answers for it.
HMENU BarMenuOf(HWND frame) {
  DWORD_PTR menu = 0;
  SendMessageTimeoutW(frame, RegisterWindowMessageW(L"CMenuBar::WM_GETMENU"), 0, 0, SMTO_NORMAL, 5000, &menu);
  return (HMENU)menu;
}

// The child form windows of the view, top of the z-order first.
std::vector<HWND> Children(HWND view) { return simtest::ViewChildren(view); }
using simtest::ChildTitled;
int CountTitled(HWND view, const std::wstring& title) {
  int n = 0;
  for (HWND w : Children(view)) n += vqtest::WindowText(w) == title;
  return n;
}

// A list-view item of another process: its text and position.
struct Item {
  std::wstring text;
  POINT at;
  RECT bounds;
};
std::vector<Item> Items(HWND view) {
  std::vector<Item> items;
  DWORD pid = 0;
  GetWindowThreadProcessId(view, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return items;
  const SIZE_T size = sizeof(LVITEMW) + sizeof(POINT) + 1024;
  BYTE* remote = (BYTE*)VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
  const int count = (int)SendMessageW(view, LVM_GETITEMCOUNT, 0, 0);
  for (int i = 0; remote && i < count; ++i) {
    LVITEMW lv = {};
    lv.mask = LVIF_TEXT;
    lv.iItem = i;
    lv.pszText = (LPWSTR)(remote + sizeof(LVITEMW) + sizeof(POINT));
    lv.cchTextMax = 255;
    WriteProcessMemory(process, remote, &lv, sizeof lv, nullptr);
    SendMessageW(view, LVM_GETITEMW, 0, (LPARAM)remote);
    SendMessageW(view, LVM_GETITEMPOSITION, i, (LPARAM)(remote + sizeof(LVITEMW)));
    Item item;
    RECT bounds = {LVIR_BOUNDS, 0, 0, 0};
    WriteProcessMemory(process, remote + 32 + sizeof(LVITEMW) + sizeof(POINT) + 256, &bounds, sizeof bounds, nullptr);
    SendMessageW(view, LVM_GETITEMRECT, i, (LPARAM)(remote + 32 + sizeof(LVITEMW) + sizeof(POINT) + 256));
    ReadProcessMemory(process, remote + 32 + sizeof(LVITEMW) + sizeof(POINT) + 256, &item.bounds, sizeof bounds, nullptr);
    wchar_t text[256] = {};
    ReadProcessMemory(process, remote + sizeof(LVITEMW) + sizeof(POINT), text, sizeof text - 2, nullptr);
    ReadProcessMemory(process, remote + sizeof(LVITEMW), &item.at, sizeof item.at, nullptr);
    item.text = text;
    items.push_back(item);
  }
  if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return items;
}
const Item* ItemTexted(const std::vector<Item>& items, const std::wstring& text) {
  for (const Item& i : items)
    if (i.text == text) return &i;
  return nullptr;
}

// A child's rectangle in the view's client coordinates.
RECT InView(HWND view, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, view, (POINT*)&r, 2);
  return r;
}

class SimulatorWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    g_traces.clear();
    m_sink = simtest::MakeTraceSink();
    ASSERT_NE(nullptr, m_sink);
  }
  void TearDown() override { DestroyWindow(m_sink); }
  // Starts the simulator on the project and waits for its start form.
  HWND StartOn(Simulator& sim, HWND& view) {
    HWND frame = nullptr;
    vqtest::PumpUntil([&] { return (frame = vqtest::TopWindowOf(sim.pi.dwProcessId, L"Fixture - Sales")) != nullptr; },
                      20000);
    if (!frame) {
      EnumWindows([](HWND w, LPARAM lp) -> BOOL {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == (DWORD)lp) {
          std::wstring line = vqtest::ClassOf(w) + L" '" + vqtest::WindowText(w) + L"'";
          for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            line += L" [" + vqtest::ClassOf(c) + L" '" + vqtest::WindowText(c) + L"'";
            for (HWND g = GetWindow(c, GW_CHILD); g; g = GetWindow(g, GW_HWNDNEXT))
              line += L" {" + vqtest::ClassOf(g) + L" '" + vqtest::WindowText(g) + L"'}";
            line += L"]";
          }
          ADD_FAILURE() << std::string(line.begin(), line.end());
        }
        return TRUE;
      }, (LPARAM)sim.pi.dwProcessId);
    }
    view = frame ? ViewOf(frame) : nullptr;
    return frame;
  }
  HWND m_sink = nullptr;
};

std::wstring Log() {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  return std::wstring(tmp) + L"simulator_windows_calls.log";
}

}  // namespace

// The AutoStart form opens as a child at its form's place and size, the
// frame's caption names it, and the shortcuts stand where their Align puts
// them (the opened form's shortcut leaves the surface while it is open).
TEST_F(SimulatorWindows, TheStartFormOpensAsAChildAndTheShortcutsFollowTheirAlign) {
  struct Case {
    std::string align;
    POINT orders, details;
  } cases[] = {
      {"Align=\"Row\"", {300, 200}, {377, 200}},
      {"Align=\"Vertical\"", {300, 200}, {300, 275 + 0}},  // y: 200 + 30 + icon + line height, fixed below
      {"Align=\"Custom\"", {300, 200}, {400, 60}},
  };
  for (Case& c : cases) {
    std::wstring start = MdiProject(c.align);
    ASSERT_FALSE(start.empty());
    Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
    ASSERT_TRUE(sim.started) << "the start was refused, error " << sim.startError;
    HWND view = nullptr;
    HWND frame = StartOn(sim, view);
    ASSERT_NE(nullptr, frame) << c.align << ": no frame with the start form's child in its caption";
    ASSERT_NE(nullptr, view);
    HWND sales = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil([&] { return (sales = ChildTitled(view, L"Sales")) != nullptr; }, 10000));
    EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::ChildByText(sales, L"loaded") != nullptr; }, 10000))
        << "the start form's OnLoad handler did not run in the child";
    const RECT r = InView(view, sales);
    EXPECT_EQ(200, r.left);
    EXPECT_EQ(120, r.top);
    RECT client;
    GetClientRect(vqtest::ChildByText(sales, L"OK") ? GetParent(vqtest::ChildByText(sales, L"OK")) : sales, &client);
    const std::vector<Item> items = Items(view);
    EXPECT_EQ(2u, items.size()) << c.align;
    EXPECT_EQ(nullptr, ItemTexted(items, L"Sales")) << "the open form's shortcut stays on the surface";
    const Item* orders = ItemTexted(items, L"Orders");
    const Item* details = ItemTexted(items, L"Details");
    ASSERT_NE(nullptr, orders);
    ASSERT_NE(nullptr, details);
    if (c.align == "Align=\"Vertical\"") {
      HDC dc = CreateCompatibleDC(nullptr);
      SIZE zero;
      GetTextExtentPoint32W(dc, L"0", 1, &zero);
      DeleteDC(dc);
      c.details.y = 200 + 30 + kIcon + zero.cy;
    }
    if (c.align == "Align=\"Row\"") c.details.x = 300 + 45 + kIcon;
    EXPECT_EQ(std::make_pair(c.orders.x, c.orders.y), std::make_pair(orders->at.x, orders->at.y)) << c.align;
    EXPECT_EQ(std::make_pair(c.details.x, c.details.y), std::make_pair(details->at.x, details->at.y)) << c.align;
    if (c.align == "Align=\"Row\"") {
      // The child minimised, so that the picture shows the shortcuts.
      SendMessageTimeoutW(sales, WM_SYSCOMMAND, SC_MINIMIZE, 0, SMTO_NORMAL, 10000, nullptr);
      vqtest::PumpFor(300);
      EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_mdi_start.png"));
    }
    PostMessageW(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(sim.Ended()) << c.align;
    EXPECT_EQ(0u, sim.ExitCode());
  }
}

// A double click on a shortcut opens its form as a child; minimised
// children become icons along the bottom from x = 20; a double click on
// such an icon brings its child back.
TEST_F(SimulatorWindows, ShortcutsOpenChildrenAndMinimisedChildrenBecomeBottomIcons) {
  std::wstring start = MdiProject("Align=\"Row\"");
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = StartOn(sim, view);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildTitled(view, L"Sales") != nullptr; }, 10000));
  auto doubleClick = [&](const std::wstring& text) {
    const Item* item = ItemTexted(Items(view), text);
    if (!item) return false;
    const LPARAM at = MAKELPARAM((item->bounds.left + item->bounds.right) / 2, (item->bounds.top + item->bounds.bottom) / 2);
    PostMessageW(view, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(view, WM_LBUTTONUP, 0, at);
    return true;
  };
  ASSERT_TRUE(doubleClick(L"Orders"));
  HWND orders = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (orders = ChildTitled(view, L"Orders")) != nullptr; }, 10000));
  EXPECT_EQ(nullptr, ItemTexted(Items(view), L"Orders")) << "a single shortcut leaves while its form is open";
  const RECT r = InView(view, orders);
  EXPECT_EQ(60, r.left);
  EXPECT_EQ(40, r.top);
  // A shortcut of Instance Multi stays and opens a window each time, centred.
  ASSERT_TRUE(doubleClick(L"Details"));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return CountTitled(view, L"Details") == 1; }, 10000));
  ASSERT_TRUE(doubleClick(L"Details"));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return CountTitled(view, L"Details") == 2; }, 10000));
  EXPECT_NE(nullptr, ItemTexted(Items(view), L"Details"));
  HWND details = ChildTitled(view, L"Details");
  RECT d, v;
  GetWindowRect(details, &d);
  GetWindowRect(view, &v);
  EXPECT_NEAR((v.left + v.right) / 2, (d.left + d.right) / 2, 1) << "Left -1 centres the child";

  // Minimising: each child's icon takes the next slot along the bottom.
  RECT client;
  GetClientRect(view, &client);
  HDC dc = CreateCompatibleDC(nullptr);
  SIZE zero;
  GetTextExtentPoint32W(dc, L"0", 1, &zero);
  DeleteDC(dc);
  const int iconX = kIcon, iconY = kIcon;
  const LONG bottomRow = client.bottom - (2 * zero.cy + 10) - iconY;
  HWND sales = ChildTitled(view, L"Sales");
  for (HWND child : {sales, orders}) SendMessageTimeoutW(child, WM_SYSCOMMAND, SC_MINIMIZE, 0, SMTO_NORMAL, 10000, nullptr);
  vqtest::PumpFor(300);
  EXPECT_FALSE(IsWindowVisible(sales));
  EXPECT_FALSE(IsWindowVisible(orders));
  std::vector<Item> items = Items(view);
  const Item* salesIcon = ItemTexted(items, L"Sales");
  const Item* ordersIcon = ItemTexted(items, L"Orders");
  ASSERT_NE(nullptr, salesIcon);
  ASSERT_NE(nullptr, ordersIcon);
  EXPECT_EQ(std::make_pair(20L, bottomRow), std::make_pair(salesIcon->at.x, salesIcon->at.y));
  EXPECT_EQ(std::make_pair(20L + 45 + iconX, bottomRow), std::make_pair(ordersIcon->at.x, ordersIcon->at.y));
  vqtest::PumpFor(200);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_mdi_minimised.png"));

  // The icon's double click brings its child back; the icon goes.
  ASSERT_TRUE(doubleClick(L"Sales"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return IsWindowVisible(sales) && !IsIconic(sales); }, 10000));
  EXPECT_EQ(nullptr, ItemTexted(Items(view), L"Sales"));

  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  EXPECT_EQ(0u, sim.ExitCode());
}

// With children X (active), A and B in z-order, Ctrl+Tab, Tab (Ctrl held)
// activates A and then B.
TEST_F(SimulatorWindows, CtrlTabStepsDownTheChildren) {
  std::wstring start = MdiProject("Align=\"Row\"");
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", Log().c_str());  // the controls' test channel
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = StartOn(sim, view);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildTitled(view, L"Sales") != nullptr; }, 10000));
  ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire P 12 o:form s:orders s:Main::orders s: s: i:10 i:10 i:300 i:200"));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildTitled(view, L"Orders") != nullptr; }, 10000));
  ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire P 12 o:form s:popup s:Main::popup s: s: i:40 i:40 i:300 i:200"));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildTitled(view, L"Details") != nullptr; }, 10000));
  vqtest::PumpFor(300);
  std::vector<HWND> order = Children(view);
  ASSERT_EQ(3u, order.size());
  const std::wstring x = vqtest::WindowText(order[0]), a = vqtest::WindowText(order[1]), b = vqtest::WindowText(order[2]);
  EXPECT_EQ(L"Details", x) << "the last opened is on top";
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  INPUT in[6] = {};
  for (INPUT& i : in) i.type = INPUT_KEYBOARD;
  in[0].ki.wVk = VK_CONTROL;
  in[1].ki.wVk = VK_TAB;
  in[2].ki.wVk = VK_TAB, in[2].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(3, in, sizeof(INPUT));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(Children(view)[0]) == a; }, 5000))
      << "first step: " << vqtest::WindowText(Children(view)[0]);
  in[3].ki.wVk = VK_TAB;
  in[4].ki.wVk = VK_TAB, in[4].ki.dwFlags = KEYEVENTF_KEYUP;
  in[5].ki.wVk = VK_CONTROL, in[5].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, in + 3, sizeof(INPUT));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(Children(view)[0]) == b; }, 5000))
      << "second step: " << vqtest::WindowText(Children(view)[0]);
  SendInput(1, in + 5, sizeof(INPUT));
  vqtest::PumpFor(200);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_mdi_ctrltab.png"));
  // Ctrl released: the next Ctrl+Tab steps one window again (B, A, X: A).
  SendInput(3, in, sizeof(INPUT));
  SendInput(1, in + 5, sizeof(INPUT));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(Children(view)[0]) == a; }, 5000))
      << "after Ctrl was released: " << vqtest::WindowText(Children(view)[0]);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
}

// NewWindow: a child at the asked place with the asked client size; a form
// of single instance comes back instead of opening twice; in single-form
// mode the request is refused with an error trace.
TEST_F(SimulatorWindows, NewWindowOpensChildrenAndASingleInstanceComesBack) {
  std::wstring start = MdiProject("Align=\"Row\"");
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", Log().c_str());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = StartOn(sim, view);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildTitled(view, L"Sales") != nullptr; }, 10000));
  const wchar_t single[] = L"fire P 12 o:form s:orders s:Main::orders s: s:instance=Single i:30 i:50 i:300 i:200";
  ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId, single));
  HWND orders = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (orders = ChildTitled(view, L"Orders")) != nullptr; }, 10000));
  const RECT r = InView(view, orders);
  EXPECT_EQ(30, r.left);
  EXPECT_EQ(50, r.top);
  HWND control = GetWindow(orders, GW_CHILD);
  ASSERT_NE(nullptr, control);
  RECT c;
  GetClientRect(orders, &c);
  EXPECT_EQ(300, c.right) << "the asked width is the client's";
  EXPECT_EQ(200, c.bottom);
  // The Sales child on top, then the same single-instance request: Orders
  // comes to the top and no second Orders opens.
  SetWindowPos(ChildTitled(view, L"Sales"), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId, single));
  vqtest::PumpFor(800);
  EXPECT_EQ(1, CountTitled(view, L"Orders"));
  EXPECT_EQ(orders, Children(view)[0]);
  // The form moves and sizes its window (the view's client coordinates).
  ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire X#1001 36 i:15 i:25 i:350 i:260"));
  vqtest::PumpFor(300);
  RECT moved = InView(view, orders);
  EXPECT_EQ((std::vector<LONG>{15, 25, 365, 285}), (std::vector<LONG>{moved.left, moved.top, moved.right, moved.bottom}));
  ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire X#1001 35 s:Left i:40"));
  ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire X#1001 35 s:height i:200"));
  vqtest::PumpFor(300);
  moved = InView(view, orders);
  EXPECT_EQ((std::vector<LONG>{40, 25, 390, 225}), (std::vector<LONG>{moved.left, moved.top, moved.right, moved.bottom}));

  // Without the single-instance option a second window opens.
  ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire P 12 o:form s:orders s:Main::orders s: s: i:0 i:0 i:0 i:0"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return CountTitled(view, L"Orders") == 2; }, 10000));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());

  // The fixture's own start definition has no forms and no shortcuts of
  // its own kind: one form alone, and NewWindow is refused.
  Simulator one(L"-k Fixture -x \"" + (fs::path(TestFolder()) / L"fixture" / L"project" / L"start.xml").wstring() +
                L"\" -I Main::main -Q " + Handle(m_sink));
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
  ASSERT_TRUE(one.started);
  HWND lone = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (lone = vqtest::TopWindowOf(one.pi.dwProcessId, L"Fixture")) != nullptr; }, 20000));
  EXPECT_EQ(nullptr, ViewOf(lone));
  ASSERT_EQ(1, QzRuntimeSendCommand(one.pi.dwProcessId, single));
  EXPECT_TRUE(vqtest::PumpUntil([] {
    return std::find(g_traces.begin(), g_traces.end(), L"NewWindow() Api is not supported to MDI.") != g_traces.end();
  }, 10000));
  PostMessageW(lone, WM_CLOSE, 0, 0);
  EXPECT_TRUE(one.Ended());
  DeleteFileW(Log().c_str());
}

namespace {

const char kAskerMdi[] =
    "<MDIInfo><Forms><Form Id=\"asker\" InitURL=\"Main::asker\" AutoStart=\"true\" Left=\"10\" Top=\"10\" "
    "Width=\"400\" Height=\"150\"/></Forms></MDIInfo>";

const char kAsker[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
    "\t<Form Id=\"asker\" Title=\"Asker\" Width=\"400\" Height=\"150\">\n"
    "\t\t<Button Id=\"Ask\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"24\" Text=\"Ask\" OnClick=\"Ask_OnClick\"/>\n"
    "\t\t<Button Id=\"Quit\" Left=\"120\" Top=\"8\" Width=\"100\" Height=\"24\" Text=\"Ask to quit\" "
    "OnClick=\"Quit_OnClick\"/>\n"
    "\t</Form>\n"
    "\t<Script><![CDATA[\n"
    "function Ask_OnClick(obj, nX, nY) {\n"
    "\tvar r = Dialog(\"Main::answer\", \"arg\", \"width=300,height=200,resize=FALSE\", -1, -1, 0, 0);\n"
    "\ttrace(\"answer \" + r);\n}\n"
    "function Quit_OnClick(obj, nX, nY) {\n"
    "\tDialog(\"Main::quitter\", \"\", \"\", -1, -1, 0, 0);\n"
    "\ttrace(\"after the quitter\");\n}\n"
    "]]></Script>\n</Window>\n";

const char kAnswer[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
    "\t<Form Id=\"answer\" Title=\"Answer\" Width=\"300\" Height=\"200\">\n"
    "\t\t<Button Id=\"Done\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"24\" Text=\"Done\" OnClick=\"Done_OnClick\"/>\n"
    "\t</Form>\n"
    "\t<Script><![CDATA[\nfunction Done_OnClick(obj, nX, nY) {\n\tClose(\"forty-two\");\n}\n]]></Script>\n</Window>\n";

const char kQuitter[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
    "\t<Form Id=\"quitter\" Title=\"Quitter\" Width=\"200\" Height=\"100\">\n"
    "\t\t<Button Id=\"End\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"24\" Text=\"End all\" OnClick=\"End_OnClick\"/>\n"
    "\t</Form>\n"
    "\t<Script><![CDATA[\nfunction End_OnClick(obj, nX, nY) {\n\tExit();\n}\n]]></Script>\n</Window>\n";

HWND TopOf(DWORD pid, const std::wstring& caption) { return simtest::WaitForTopWindow(pid, caption); }

}  // namespace

// A form's Dialog(): a modal dialog form window of the asked client size
// that cannot be sized, centred on its opener, whose Close value comes back
// to the script; one asked for with the size 0, 0 has its form's own size;
// a dialog form whose script ends the application (-2) ends the simulator.
// Every button is pressed with the real mouse where the window shows it.
TEST_F(SimulatorWindows, AModalDialogFormReturnsItsValueAndMinusTwoEndsTheApplication) {
  std::wstring start = MdiProject("", kAskerMdi,
                                  {{L"asker.xml", kAsker}, {L"answer.xml", kAnswer}, {L"quitter.xml", kQuitter}});
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 900 -Ht 600 -Q " + Handle(m_sink));
  ASSERT_TRUE(sim.started);
  HWND frame = TopOf(sim.pi.dwProcessId, L"Fixture - Asker");
  ASSERT_NE(nullptr, frame);
  HWND view = ViewOf(frame);
  HWND asker = ChildTitled(view, L"Asker");
  ASSERT_NE(nullptr, asker);
  HWND ask = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (ask = vqtest::ChildByText(asker, L"Ask")) != nullptr; }, 10000));
  vqtest::PumpFor(200);
  ASSERT_TRUE(simtest::ClickButton(ask));
  HWND answer = TopOf(sim.pi.dwProcessId, L"Answer");
  ASSERT_NE(nullptr, answer) << "no modal dialog form titled with its form's title";
  RECT client;
  GetClientRect(answer, &client);
  EXPECT_EQ(300, client.right);
  EXPECT_EQ(200, client.bottom);
  EXPECT_EQ(0, GetWindowLongW(answer, GWL_STYLE) & WS_THICKFRAME) << "resize=FALSE";
  EXPECT_FALSE(IsWindowEnabled(frame)) << "the dialog is modal";
  RECT d, o;
  GetWindowRect(answer, &d);
  GetWindowRect(asker, &o);
  EXPECT_NEAR((o.left + o.right) / 2, (d.left + d.right) / 2, 1) << "centred on its opener";
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_dialog_frame.png"));
  EXPECT_TRUE(vqtest::CaptureWindowPng(answer, TestFolder() + L"simulator_dialog_form.png"));
  HWND done = vqtest::ChildByText(answer, L"Done");
  ASSERT_NE(nullptr, done);
  ASSERT_TRUE(simtest::ClickButton(done));
  EXPECT_TRUE(vqtest::PumpUntil([] {
    return std::find(g_traces.begin(), g_traces.end(), L"answer forty-two") != g_traces.end();
  }, 10000)) << "the dialog's Close value did not come back to the script";
  EXPECT_FALSE(IsWindow(answer));
  EXPECT_TRUE(IsWindowEnabled(frame));

  // Asked for with the size 0, 0: the quitter form's own 200 by 100, centred
  // on its opener, and its script ends the application.
  HWND quit = vqtest::ChildByText(asker, L"Ask to quit");
  ASSERT_NE(nullptr, quit);
  vqtest::PumpFor(200);
  ASSERT_TRUE(simtest::ClickButton(quit));
  HWND quitter = TopOf(sim.pi.dwProcessId, L"Quitter");
  ASSERT_NE(nullptr, quitter);
  HWND end = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (end = vqtest::ChildByText(quitter, L"End all")) != nullptr; }, 10000));
  GetClientRect(quitter, &client);
  EXPECT_EQ(200, client.right) << "not the form's own width";
  EXPECT_EQ(100, client.bottom) << "not the form's own height";
  GetWindowRect(quitter, &d);
  GetWindowRect(asker, &o);
  EXPECT_NEAR((o.left + o.right) / 2, (d.left + d.right) / 2, 1) << "centred on its opener";
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(quitter, TestFolder() + L"simulator_dialog_form_own_size.png"));
  ASSERT_TRUE(simtest::ClickButton(end)) << "the form's button cannot be reached in its window";
  ASSERT_TRUE(sim.Ended()) << "-2 from a modal dialog form did not end the application";
  EXPECT_EQ(0u, sim.ExitCode());
}

namespace {

const char kGuardMdi[] =
    "<MDIInfo><Forms><Form Id=\"guard\" InitURL=\"Main::guard\" AutoStart=\"true\" Left=\"20\" Top=\"20\" "
    "Width=\"300\" Height=\"100\"/></Forms></MDIInfo>";

const char kGuard[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
    "\t<Form Id=\"guard\" Title=\"Guard\" Width=\"300\" Height=\"100\" OnSysCommand=\"guard_OnSysCommand\" "
    "OnClosing=\"guard_OnClosing\">\n"
    "\t\t<Button Id=\"Allow\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"24\" Text=\"Allow\" OnClick=\"Allow_OnClick\"/>\n"
    "\t</Form>\n"
    "\t<Script><![CDATA[\n"
    "var allowed = 0;\n"
    "function Allow_OnClick(obj, nX, nY) {\n\tallowed = 1;\n\ttrace(\"allowed\");\n}\n"
    "function guard_OnSysCommand(command) {\n\ttrace(\"command \" + command);\n"
    "\tif (allowed == 0) { return -1; }\n\treturn 0;\n}\n"
    "function guard_OnClosing(obj) {\n\ttrace(\"closing asked\");\n\tif (allowed == 0) { return -1; }\n"
    "\treturn true;\n}\n"
    "]]></Script>\n</Window>\n";

bool Traced(const std::wstring& text) { return std::find(g_traces.begin(), g_traces.end(), text) != g_traces.end(); }

}  // namespace

// The form's "OnSysCommand" handler keeps its window from minimising with
// -1, and its "OnClosing" handler keeps the application open; once they
// agree, the window minimises and the application closes.
TEST_F(SimulatorWindows, AFormCanRefuseToMinimiseAndToClose) {
  std::wstring start = MdiProject("", kGuardMdi, {{L"guard.xml", kGuard}});
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 800 -Ht 500 -Q " + Handle(m_sink));
  ASSERT_TRUE(sim.started);
  HWND frame = TopOf(sim.pi.dwProcessId, L"Fixture - Guard");
  ASSERT_NE(nullptr, frame);
  HWND guard = ChildTitled(ViewOf(frame), L"Guard");
  ASSERT_NE(nullptr, guard);
  HWND allow = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (allow = vqtest::ChildByText(guard, L"Allow")) != nullptr; }, 10000));

  SendMessageTimeoutW(guard, WM_SYSCOMMAND, SC_MINIMIZE, 0, SMTO_NORMAL, 10000, nullptr);
  EXPECT_TRUE(vqtest::PumpUntil([] { return Traced(L"command Minimize"); }, 10000)) << "OnSysCommand was not asked";
  EXPECT_TRUE(IsWindowVisible(guard));
  EXPECT_FALSE(IsIconic(guard)) << "-1 from OnSysCommand did not keep the window from minimising";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(vqtest::PumpUntil([] { return Traced(L"closing asked"); }, 10000)) << "the form was not asked";
  EXPECT_FALSE(sim.Ended(1500)) << "the form refused, yet the application closed: " << sim.ExitCode();

  ASSERT_TRUE(simtest::ClickButton(allow)) << "the button is not where its window shows it";
  ASSERT_TRUE(vqtest::PumpUntil([] { return Traced(L"allowed"); }, 10000));
  SendMessageTimeoutW(guard, WM_SYSCOMMAND, SC_MINIMIZE, 0, SMTO_NORMAL, 10000, nullptr);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(guard); }, 5000)) << "the window did not minimise";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  EXPECT_EQ(0u, sim.ExitCode());
}

// A modeless dialog form with "taskbar=1" is a window of its own (no owner)
// and leaves the frame usable.
TEST_F(SimulatorWindows, AModelessDialogFormWithTaskbarHasNoOwner) {
  std::wstring start = MdiProject("", kAskerMdi, {{L"asker.xml", kAsker}, {L"answer.xml", kAnswer}});
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", Log().c_str());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 900 -Ht 600");
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
  ASSERT_TRUE(sim.started);
  HWND frame = TopOf(sim.pi.dwProcessId, L"Fixture - Asker");
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildTitled(ViewOf(frame), L"Asker") != nullptr; }, 10000));
  ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId,
                                    L"fire X#1000 6 o:form s:Main::answer s:arg s:taskbar=1,width=250,height=120 "
                                    L"i:100 i:80 i:0 i:0"));
  HWND answer = TopOf(sim.pi.dwProcessId, L"Answer");
  ASSERT_NE(nullptr, answer);
  EXPECT_EQ(nullptr, GetWindow(answer, GW_OWNER));
  EXPECT_TRUE(IsWindowEnabled(frame)) << "a modeless dialog leaves the frame usable";
  RECT client, r;
  GetClientRect(answer, &client);
  GetWindowRect(answer, &r);
  EXPECT_EQ(250, client.right);
  EXPECT_EQ(120, client.bottom);
  EXPECT_EQ(100, r.left);
  EXPECT_EQ(80, r.top);
  HWND done = vqtest::ChildByText(answer, L"Done");
  ASSERT_NE(nullptr, done);
  ASSERT_TRUE(simtest::ClickButton(done)) << "the button is not where its window shows it";
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(answer); }, 10000)) << "Close did not end the modeless dialog";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  DeleteFileW(Log().c_str());
}

namespace {

const char kCloser[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
    "\t<Form Id=\"closer\" Title=\"Closer\" Width=\"200\" Height=\"100\" OnLoad=\"closer_OnLoad\">\n"
    "\t\t<Button Id=\"Done\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"24\" Text=\"Done\"/>\n"
    "\t</Form>\n"
    "\t<Script><![CDATA[\nfunction closer_OnLoad(obj) {\n\ttrace(\"closing while it loads\");\n\tClose(\"early\");\n}\n"
    "]]></Script>\n</Window>\n";

}  // namespace

// A modeless dialog form whose form closes itself while it loads (in its
// OnLoad) goes, once, after the form's event, and the simulator goes on: a
// further dialog opens and the application ends as asked.
TEST_F(SimulatorWindows, AModelessDialogFormThatClosesWhileItLoadsIsGoneOnce) {
  std::wstring start =
      MdiProject("", kAskerMdi, {{L"asker.xml", kAsker}, {L"answer.xml", kAnswer}, {L"closer.xml", kCloser}});
  ASSERT_FALSE(start.empty());
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", Log().c_str());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 900 -Ht 600 -Q " + Handle(m_sink));
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
  ASSERT_TRUE(sim.started);
  HWND frame = TopOf(sim.pi.dwProcessId, L"Fixture - Asker");
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildTitled(ViewOf(frame), L"Asker") != nullptr; }, 10000));
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId,
                                      L"fire X#1000 6 o:form s:Main::closer s:arg s:resize=FALSE i:-1 i:-1 i:0 i:0"));
    ASSERT_FALSE(sim.Ended(200)) << "the simulator ended after a dialog that closed while it loaded: "
                                 << sim.ExitCode();
  }
  EXPECT_TRUE(vqtest::PumpUntil([] { return Traced(L"closing while it loads"); }, 10000));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !vqtest::TopWindowOf(sim.pi.dwProcessId, L"Closer"); }, 10000))
      << "the dialog that closed itself is still there";
  ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId,
                                    L"fire X#1000 6 o:form s:Main::answer s:arg s:width=250,height=120 "
                                    L"i:100 i:80 i:0 i:0"));
  HWND answer = TopOf(sim.pi.dwProcessId, L"Answer");
  ASSERT_NE(nullptr, answer);
  HWND done = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (done = vqtest::ChildByText(answer, L"Done")) != nullptr; }, 10000));
  vqtest::PumpFor(200);
  ASSERT_TRUE(simtest::ClickButton(done));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(answer); }, 10000)) << "Close did not end the modeless dialog";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  EXPECT_EQ(0u, sim.ExitCode());
  DeleteFileW(Log().c_str());
}

// The application's own modal dialog (P event 16): a dialog form owned by
// the frame, of the asked client size; one asked as a window of its own on
// the task bar is refused with an error trace.
TEST_F(SimulatorWindows, TheApplicationsModalDialogIsOwnedByTheFrame) {
  std::wstring start = MdiProject("", kAskerMdi, {{L"asker.xml", kAsker}, {L"answer.xml", kAnswer}});
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", Log().c_str());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 900 -Ht 600 -Q " + Handle(m_sink));
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
  ASSERT_TRUE(sim.started);
  HWND frame = TopOf(sim.pi.dwProcessId, L"Fixture - Asker");
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildTitled(ViewOf(frame), L"Asker") != nullptr; }, 10000));
  QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire P 16 o:form s:Main::answer s:arg s:taskbar=1 i:-1 i:-1 i:0 i:0");
  EXPECT_TRUE(vqtest::PumpUntil([] { return Traced(L"Dialog() Api is not supported to VelquinP."); }, 10000));
  EXPECT_EQ(nullptr, vqtest::TopWindowOf(sim.pi.dwProcessId, L"Answer"));

  // The channel's call waits while the dialog runs: it is let go early.
  QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire P 16 o:form s:Main::answer s:arg s:width=220,height=90 i:-1 i:-1 i:0 i:0",
                       300);
  HWND answer = TopOf(sim.pi.dwProcessId, L"Answer");
  ASSERT_NE(nullptr, answer);
  EXPECT_EQ(frame, GetWindow(answer, GW_OWNER));
  EXPECT_FALSE(IsWindowEnabled(frame));
  RECT client;
  GetClientRect(answer, &client);
  EXPECT_EQ(220, client.right);
  EXPECT_EQ(90, client.bottom);
  HWND done = vqtest::ChildByText(answer, L"Done");
  ASSERT_NE(nullptr, done);
  ASSERT_TRUE(simtest::ClickButton(done)) << "the button is not where its window shows it";
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(answer) && IsWindowEnabled(frame); }, 10000));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  DeleteFileW(Log().c_str());
}

// Text sent to a dialog form window goes to the application's OnCopyData
// handler (which the application binds) as (text, length): 10 bytes give
// a text of 5 characters.
TEST_F(SimulatorWindows, CopyDataToADialogFormReachesTheApplicationsHandler) {
  std::wstring start = MdiProject("", kAskerMdi, {{L"asker.xml", kAsker}, {L"answer.xml", kAnswer}},
                                  "function App_OnCopyData(obj, strText, nLen) {\n\ttrace(\"copied \" + strText + \" \" + nLen);\n}\n");
  ASSERT_FALSE(start.empty());
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", Log().c_str());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 900 -Ht 600 -Q " + Handle(m_sink));
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
  ASSERT_TRUE(sim.started);
  HWND frame = TopOf(sim.pi.dwProcessId, L"Fixture - Asker");
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildTitled(ViewOf(frame), L"Asker") != nullptr; }, 10000));
  ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId,
                                    L"fire X#1000 6 o:form s:Main::answer s:arg s:width=250,height=120 i:100 i:80 i:0 i:0"));
  HWND answer = TopOf(sim.pi.dwProcessId, L"Answer");
  ASSERT_NE(nullptr, answer);
  const wchar_t text[] = L"Hello there";
  COPYDATASTRUCT cds = {0, 10, (void*)text};
  DWORD_PTR reply = 0;
  ASSERT_TRUE(SendMessageTimeoutW(answer, WM_COPYDATA, (WPARAM)m_sink, (LPARAM)&cds, SMTO_ABORTIFHUNG, 10000, &reply));
  EXPECT_TRUE(vqtest::PumpUntil([] { return Traced(L"copied Hello 5"); }, 10000))
      << (g_traces.empty() ? std::string("no trace") : std::string(g_traces.back().begin(), g_traces.back().end()));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  DeleteFileW(Log().c_str());
}

// The application menu in multi-window mode: a command runs its script,
// "More windows..." lists the view's child form windows with the active one
// selected, choosing a minimised one brings it back as the active child,
// and "E&xit" closes the application.
TEST_F(SimulatorWindows, TheWindowListShowsTheChildrenAndBringsOneBack) {
  std::wstring start = MdiProject("Align=\"Row\"");
  {
    // The fixture's File > Open (command 257) made a script command.
    std::ifstream in(fs::path(start), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::string s = text.str();
    const std::string open = "url=\"Main::orders\"";
    ASSERT_NE(std::string::npos, s.find(open));
    s.replace(s.find(open), open.size(), "url=\"script:trace('menu ran')\"");
    std::ofstream(fs::path(start), std::ios::binary | std::ios::trunc) << s;
  }
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700 -Q " + Handle(m_sink));
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = StartOn(sim, view);
  ASSERT_NE(nullptr, frame);
  HWND sales = nullptr, orders = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (sales = ChildTitled(view, L"Sales")) != nullptr; }, 10000));
  ASSERT_NE(nullptr, BarMenuOf(frame)) << "the multi-window frame shows no application menu";
  PostMessageW(frame, WM_COMMAND, 257, 0);
  EXPECT_TRUE(vqtest::PumpUntil([] { return Traced(L"menu ran"); }, 10000)) << "the menu command did not run";
  const Item* item = ItemTexted(Items(view), L"Orders");
  ASSERT_NE(nullptr, item);
  const LPARAM at = MAKELPARAM((item->bounds.left + item->bounds.right) / 2, (item->bounds.top + item->bounds.bottom) / 2);
  PostMessageW(view, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(view, WM_LBUTTONUP, 0, at);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (orders = ChildTitled(view, L"Orders")) != nullptr; }, 10000));
  SendMessageTimeoutW(sales, WM_SYSCOMMAND, SC_MINIMIZE, 0, SMTO_NORMAL, 10000, nullptr);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(sales); }, 5000));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(frame) == L"Fixture - Orders"; }, 5000));

  PostMessageW(frame, WM_COMMAND, 0xFF09, 0);
  HWND dialog = TopOf(sim.pi.dwProcessId, L"Windows");
  ASSERT_NE(nullptr, dialog) << "no window list";
  HWND list = GetDlgItem(dialog, 1003);
  ASSERT_NE(nullptr, list);
  std::vector<std::wstring> lines;
  for (int i = 0; i < (int)SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
    wchar_t text[64] = {};
    SendMessageW(list, LB_GETTEXT, i, (LPARAM)text);
    lines.push_back(text);
  }
  EXPECT_EQ((std::vector<std::wstring>{L"Sales", L"Orders"}), lines);
  EXPECT_EQ(1, (int)SendMessageW(list, LB_GETCURSEL, 0, 0)) << "the active child is not selected";
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_mdi_window_list.png"));
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return IsWindowVisible(sales) && !IsIconic(sales); }, 10000))
      << "the chosen minimised child did not come back";
  EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(frame) == L"Fixture - Sales"; }, 5000))
      << vqtest::WindowText(frame);
  EXPECT_EQ(nullptr, ItemTexted(Items(view), L"Sales")) << "the minimised icon stayed";

  PostMessageW(frame, WM_COMMAND, 1012, 0);  // E&xit
  ASSERT_TRUE(sim.Ended());
  EXPECT_EQ(0u, sim.ExitCode());
}

// A modeless dialog form whose form refuses to close keeps the application
// open: one of a child's form (X event 6) and one of the application's own
// (P event 15). A child with such a dialog does not close either. Once the
// form agrees, the application closes.
TEST_F(SimulatorWindows, AModelessDialogFormThatRefusesKeepsTheApplicationOpen) {
  const struct {
    const wchar_t* fire;
    bool childsDialog;
  } rows[] = {
      {L"fire X#1000 6 o:form s:Main::guard s:arg s:width=300,height=100 i:-1 i:-1 i:0 i:0", true},
      {L"fire P 15 o:form s:Main::guard s:arg s:width=300,height=100 i:-1 i:-1 i:0 i:0", false},
  };
  for (const auto& r : rows) {
    g_traces.clear();
    std::wstring start = MdiProject("", kAskerMdi, {{L"asker.xml", kAsker}, {L"guard.xml", kGuard}});
    ASSERT_FALSE(start.empty());
    SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", Log().c_str());
    Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 900 -Ht 600 -Q " + Handle(m_sink));
    SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
    ASSERT_TRUE(sim.started);
    HWND frame = TopOf(sim.pi.dwProcessId, L"Fixture - Asker");
    ASSERT_NE(nullptr, frame);
    HWND asker = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil([&] { return (asker = ChildTitled(ViewOf(frame), L"Asker")) != nullptr; }, 10000));
    ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId, r.fire)) << r.fire;
    HWND guard = TopOf(sim.pi.dwProcessId, L"Guard");
    ASSERT_NE(nullptr, guard) << r.fire;
    HWND allow = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil([&] { return (allow = vqtest::ChildByText(guard, L"Allow")) != nullptr; }, 10000));

    if (r.childsDialog) {
      PostMessageW(asker, WM_SYSCOMMAND, SC_CLOSE, 0);
      EXPECT_TRUE(vqtest::PumpUntil([] { return Traced(L"closing asked"); }, 10000)) << "the dialog was not asked";
      vqtest::PumpFor(500);
      EXPECT_TRUE(IsWindow(asker)) << "the child closed while its dialog refused";
      g_traces.clear();
    }
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(vqtest::PumpUntil([] { return Traced(L"closing asked"); }, 10000)) << "the dialog was not asked";
    EXPECT_FALSE(sim.Ended(1500)) << "the dialog refused, yet the application closed: " << r.fire;
    EXPECT_TRUE(IsWindow(guard));

    EXPECT_TRUE(simtest::ClickButton(allow)) << "the button is not where its window shows it";
    ASSERT_TRUE(vqtest::PumpUntil([] { return Traced(L"allowed"); }, 10000));
    PostMessageW(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(sim.Ended()) << r.fire;
    EXPECT_EQ(0u, sim.ExitCode());
  }
  DeleteFileW(Log().c_str());
}

// A shortcut whose form cannot be opened stays on the surface and can be
// tried again, no child left behind: its form's file is missing, its form
// key names no form, or (Instance Multi) it names no form.
TEST_F(SimulatorWindows, AShortcutWhoseFormDoesNotOpenStays) {
  const char mdi[] =
      "<MDIInfo><Shortcuts ImageID=\"logo\" Align=\"Row\">"
      "<Shortcut Form=\"ghost\" Text=\"Ghost\"/><Shortcut Form=\"nowhere\" Text=\"Nowhere\"/>"
      "<Shortcut Form=\"nowhere\" Text=\"Many\" Instance=\"Multi\"/><Shortcut Form=\"main\" Text=\"Sales\"/>"
      "</Shortcuts>"
      "<Forms><Form Id=\"main\" InitURL=\"Main::main\" AutoStart=\"true\" Left=\"200\" Top=\"120\" Width=\"640\" "
      "Height=\"400\"/><Form Id=\"ghost\" InitURL=\"Main::ghost\" Left=\"10\" Top=\"10\" Width=\"200\" "
      "Height=\"100\"/></Forms></MDIInfo>";
  std::wstring start = MdiProject("", mdi);
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700 -Q " + Handle(m_sink));
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = StartOn(sim, view);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildTitled(view, L"Sales") != nullptr; }, 10000));
  const size_t items = Items(view).size();
  for (const wchar_t* shortcut : {L"Ghost", L"Nowhere", L"Many"}) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      g_traces.clear();
      const Item* item = ItemTexted(Items(view), shortcut);
      ASSERT_NE(nullptr, item) << "the shortcut left the surface: " << shortcut << ", attempt " << attempt;
      const LPARAM at =
          MAKELPARAM((item->bounds.left + item->bounds.right) / 2, (item->bounds.top + item->bounds.bottom) / 2);
      PostMessageW(view, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
      PostMessageW(view, WM_LBUTTONUP, 0, at);
      if (std::wstring(shortcut) == L"Ghost")
        EXPECT_TRUE(vqtest::PumpUntil([] { return !g_traces.empty(); }, 10000)) << "the failure was not traced";
      vqtest::PumpFor(500);
      EXPECT_EQ(1u, Children(view).size()) << "a child was left behind: " << shortcut;
    }
    EXPECT_NE(nullptr, ItemTexted(Items(view), shortcut)) << shortcut;
  }
  EXPECT_EQ(items, Items(view).size());
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  EXPECT_EQ(0u, sim.ExitCode());
}

// A child's modeless dialog form outlives the child: closed first, the
// child's window is gone when the dialog's form ends the application, which
// then ends as asked.
TEST_F(SimulatorWindows, AModelessDialogFormEndsTheApplicationAfterItsOpenerClosed) {
  std::wstring start = MdiProject("", kAskerMdi, {{L"asker.xml", kAsker}, {L"quitter.xml", kQuitter}});
  ASSERT_FALSE(start.empty());
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", Log().c_str());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 900 -Ht 600");
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
  ASSERT_TRUE(sim.started);
  HWND frame = TopOf(sim.pi.dwProcessId, L"Fixture - Asker");
  ASSERT_NE(nullptr, frame);
  HWND asker = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (asker = ChildTitled(ViewOf(frame), L"Asker")) != nullptr; }, 10000));
  ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId,
                                    L"fire X#1000 6 o:form s:Main::quitter s:arg s:width=200,height=100 "
                                    L"i:-1 i:-1 i:0 i:0"));
  HWND quitter = TopOf(sim.pi.dwProcessId, L"Quitter");
  ASSERT_NE(nullptr, quitter);
  HWND end = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (end = vqtest::ChildByText(quitter, L"End all")) != nullptr; }, 10000));
  PostMessageW(asker, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(asker); }, 10000)) << "the child did not close";
  EXPECT_TRUE(IsWindow(quitter)) << "the dialog went with its opener";
  ASSERT_TRUE(simtest::ClickButton(end)) << "the button is not where its window shows it";
  ASSERT_TRUE(sim.Ended()) << "the dialog's Exit() did not end the application";
  EXPECT_EQ(0u, sim.ExitCode());
  DeleteFileW(Log().c_str());
}

namespace {
const char kStatusMdi[] =
    "<MDIInfo>\n"
    "\t\t<Shortcuts ImageID=\"logo\">\n"
    "\t\t\t<Shortcut Form=\"orders\" Text=\"Orders\" Left=\"300\" Top=\"200\"/>\n"
    "\t\t\t<Shortcut Form=\"main\" Text=\"Sales\"/>\n"
    "\t\t</Shortcuts>\n"
    "\t\t<Forms>\n"
    "\t\t\t<Form Id=\"main\" InitURL=\"Main::main\" AutoStart=\"true\" Left=\"20\" Top=\"20\" Width=\"500\" "
    "Height=\"300\" OpenStyle=\"statusbar=1\"/>\n"
    "\t\t\t<Form Id=\"orders\" InitURL=\"Main::orders\" Left=\"60\" Top=\"40\" Width=\"300\" Height=\"200\" "
    "OpenStyle=\"resize=0\"/>\n"
    "\t\t</Forms>\n"
    "\t</MDIInfo>";

HWND StatusBarOf(HWND w) { return FindWindowExW(w, nullptr, L"msctls_statusbar32", nullptr); }
HWND ProgressOf(HWND bar) { return bar ? FindWindowExW(bar, nullptr, L"msctls_progress32", nullptr) : nullptr; }
// The child's X control: its child that is not the status bar.
HWND ControlOf(HWND child) {
  for (HWND w = GetWindow(child, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (vqtest::ClassOf(w) != L"msctls_statusbar32") return w;
  return nullptr;
}
RECT InClient(HWND parent, HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  MapWindowPoints(nullptr, parent, (POINT*)&r, 2);
  return r;
}
bool Fire(const PROCESS_INFORMATION& pi, const std::wstring& command) {
  return QzRuntimeSendCommand(pi.dwProcessId, command.c_str()) == 1;
}
}  // namespace

// A form asking for a status bar gets one of 19 pixels under its X control;
// the form's status text shows in it, and its busy progress runs in the
// second pane from the first begin to the last end (begins and ends nest).
TEST_F(SimulatorWindows, AFormsStatusBarShowsItsTextAndNestedBusyProgress) {
  std::wstring start = MdiProject("", kStatusMdi);
  ASSERT_FALSE(start.empty());
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", Log().c_str());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 900 -Ht 600");
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = StartOn(sim, view);
  ASSERT_NE(nullptr, frame);
  HWND sales = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (sales = ChildTitled(view, L"Sales")) != nullptr; }, 10000));
  HWND bar = StatusBarOf(sales);
  ASSERT_NE(nullptr, bar) << "the form asked for a status bar";
  EXPECT_TRUE(IsWindowVisible(bar));
  RECT client;
  GetClientRect(sales, &client);
  const RECT b = InClient(sales, bar), x = InClient(sales, ControlOf(sales));
  EXPECT_EQ((std::vector<LONG>{0, client.bottom - 19, client.right, client.bottom}),
            (std::vector<LONG>{b.left, b.top, b.right, b.bottom}));
  EXPECT_EQ((std::vector<LONG>{0, 0, client.right, client.bottom - 19}),
            (std::vector<LONG>{x.left, x.top, x.right, x.bottom}))
      << "the X control stands above the status bar";
  EXPECT_EQ((std::vector<LONG>{500, 300}), (std::vector<LONG>{x.right - x.left, x.bottom - x.top}))
      << "the status bar took its height from the form's asked size";
  // A size request of the form: its X control gets the size, the status bar
  // comes on top of it.
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1000 1 o:form i:420 i:260"));
  const RECT asked = InClient(sales, ControlOf(sales));
  EXPECT_EQ((std::vector<LONG>{420, 260}), (std::vector<LONG>{asked.right - asked.left, asked.bottom - asked.top}));
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1000 1 o:form i:500 i:300"));

  ASSERT_TRUE(Fire(sim.pi, L"fire X#1000 4 o:form s:\"Loading orders\""));
  EXPECT_EQ(L"Loading orders", vqtest::WindowText(bar));

  ASSERT_TRUE(Fire(sim.pi, L"fire X#1000 14 o:form b:1"));
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1000 14 o:form b:1"));
  HWND progress = ProgressOf(bar);
  ASSERT_NE(nullptr, progress);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return SendMessageW(progress, PBM_GETPOS, 0, 0) > 2; }, 3000))
      << "the busy progress does not advance";
  RECT pane = InClient(bar, progress);
  EXPECT_GT(pane.left, b.right / 3) << "the progress stands in the second pane";
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1000 14 o:form b:0"));
  vqtest::PumpFor(400);
  EXPECT_TRUE(IsWindowVisible(progress)) << "one end of two begins ended the progress";
  EXPECT_LT(SendMessageW(progress, PBM_GETPOS, 0, 0), 100);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_child_status.png"));
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1000 14 o:form b:0"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(progress); }, 3000)) << "the last end left it shown";
  EXPECT_EQ(L"Loading orders", vqtest::WindowText(bar)) << "the status text stays";
  // An end too many is not counted: the next begin shows the progress again.
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1000 14 o:form b:0"));
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1000 14 o:form b:1"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return IsWindowVisible(progress) != FALSE; }, 3000));
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1000 14 o:form b:0"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(progress); }, 3000));

  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  DeleteFileW(Log().c_str());
}

// The form sets its window's state: minimised it becomes a bottom icon,
// normal it comes back, maximised it covers the view's client area with
// its frame outside, hidden and shown; a form that cannot be sized obeys
// only "Min". In single-form mode the request is refused with an error.
TEST_F(SimulatorWindows, AFormSetsItsWindowStateThroughItsWindowProperty) {
  std::wstring start = MdiProject("", kStatusMdi);
  ASSERT_FALSE(start.empty());
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", Log().c_str());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 900 -Ht 600");
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = StartOn(sim, view);
  ASSERT_NE(nullptr, frame);
  HWND sales = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (sales = ChildTitled(view, L"Sales")) != nullptr; }, 10000));

  ASSERT_TRUE(Fire(sim.pi, L"fire X#1000 40 s:MDIStatus s:Min"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(sales); }, 3000));
  EXPECT_NE(nullptr, ItemTexted(Items(view), L"Sales")) << "the minimised form has no bottom icon";
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1000 40 s:mdistatus s:NORMAL"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return IsWindowVisible(sales) && !IsIconic(sales); }, 3000));
  EXPECT_EQ(nullptr, ItemTexted(Items(view), L"Sales")) << "the icon stayed after the window came back";

  ASSERT_TRUE(Fire(sim.pi, L"fire X#1000 40 s:ShowWindow s:Maximize"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return IsZoomed(sales) != FALSE; }, 3000));
  RECT viewClient, client;
  GetClientRect(view, &viewClient);
  GetClientRect(sales, &client);
  POINT origin = {0, 0};
  MapWindowPoints(sales, view, &origin, 1);
  EXPECT_EQ((std::vector<LONG>{0, 0, viewClient.right, viewClient.bottom}),
            (std::vector<LONG>{origin.x, origin.y, client.right, client.bottom}))
      << "maximised, the client area is the view's";
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1000 40 s:ShowWindow s:Restore"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsZoomed(sales); }, 3000));
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1000 40 s:ShowWindow s:Hide"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(sales); }, 3000));
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1000 40 s:ShowWindow s:Show"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return IsWindowVisible(sales) != FALSE; }, 3000));

  // Orders cannot be sized: Max and Normal do nothing, Min minimises.
  ASSERT_TRUE(Fire(sim.pi, L"fire P 12 o:form s:orders s:Main::orders s: s: i:30 i:50 i:300 i:200"));
  HWND orders = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (orders = ChildTitled(view, L"Orders")) != nullptr; }, 10000));
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1001 40 s:MDIStatus s:Max"));
  vqtest::PumpFor(400);
  EXPECT_FALSE(IsZoomed(orders)) << "a form that cannot be sized was maximised";
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1001 40 s:MDIStatus s:Min"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(orders); }, 3000));
  EXPECT_NE(nullptr, ItemTexted(Items(view), L"Orders"));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());

  DeleteFileW(Log().c_str());
}

// The application's busy progress runs in the frame's own status bar, also
// while a form window with a status bar of its own is open.
TEST_F(SimulatorWindows, TheApplicationsProgressStaysInTheFramesStatusBesideAFormsOwn) {
  std::wstring start = MdiProject("", kStatusMdi);
  ASSERT_FALSE(start.empty());
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", Log().c_str());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 900 -Ht 600");
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = StartOn(sim, view);
  ASSERT_NE(nullptr, frame);
  HWND sales = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (sales = ChildTitled(view, L"Sales")) != nullptr; }, 10000));
  HWND own = StatusBarOf(sales), bar = StatusBarOf(frame);
  ASSERT_NE(nullptr, own);
  ASSERT_NE(nullptr, bar);
  ASSERT_TRUE(IsWindowVisible(bar));
  ASSERT_TRUE(Fire(sim.pi, L"fire P 4 o:form b:1"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ProgressOf(bar) && IsWindowVisible(ProgressOf(bar)); }, 3000))
      << "the application's progress is not in the frame's status bar";
  EXPECT_EQ(nullptr, ProgressOf(own)) << "the application's progress went into a form's status bar";
  EXPECT_TRUE(vqtest::PumpUntil([&] { return SendMessageW(ProgressOf(bar), PBM_GETPOS, 0, 0) > 2; }, 3000))
      << "the application's progress stands still";
  ASSERT_TRUE(Fire(sim.pi, L"fire P 4 o:form b:0"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !ProgressOf(bar) || !IsWindowVisible(ProgressOf(bar)); }, 3000));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  DeleteFileW(Log().c_str());
}

// One form alone: the frame's status bar (always shown with -I) takes the
// form's status text, the application's busy progress runs in its second
// pane, and a window-state request is refused with an error trace.
TEST_F(SimulatorWindows, TheFramesStatusBarShowsTheFormsTextAndTheApplicationsProgress) {
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", Log().c_str());
  Simulator one(L"-k Fixture -x \"" + (fs::path(TestFolder()) / L"fixture" / L"project" / L"start.xml").wstring() +
                L"\" -I Main::main -Q " + Handle(m_sink));
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
  ASSERT_TRUE(one.started);
  HWND lone = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (lone = vqtest::TopWindowOf(one.pi.dwProcessId, L"Fixture")) != nullptr; }, 20000));
  HWND bar = StatusBarOf(lone);
  ASSERT_NE(nullptr, bar);
  EXPECT_TRUE(IsWindowVisible(bar));
  // The frame's idle prompt comes first, once its message loop runs.
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !vqtest::WindowText(bar).empty(); }, 5000));
  ASSERT_TRUE(Fire(one.pi, L"fire X#1000 4 o:form s:Counting"));
  EXPECT_EQ(L"Counting", vqtest::WindowText(bar));
  ASSERT_TRUE(Fire(one.pi, L"fire P 4 o:form b:1"));
  HWND progress = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (progress = ProgressOf(bar)) != nullptr && IsWindowVisible(progress); }, 3000));
  RECT b, pane;
  GetClientRect(bar, &b);
  pane = InClient(bar, progress);
  EXPECT_GT(pane.left, b.right / 3) << "the progress stands in the second pane";
  ASSERT_TRUE(Fire(one.pi, L"fire P 4 o:form b:0"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(progress); }, 3000));
  EXPECT_EQ(L"Counting", vqtest::WindowText(bar));

  ASSERT_TRUE(Fire(one.pi, L"fire X#1000 40 s:MDIStatus s:Min"));
  EXPECT_TRUE(vqtest::PumpUntil([] {
    return std::find(g_traces.begin(), g_traces.end(), L"MDIStatus Property is not supported to MDI.") != g_traces.end();
  }, 10000));
  EXPECT_FALSE(IsIconic(lone));
  PostMessageW(lone, WM_CLOSE, 0, 0);
  ASSERT_TRUE(one.Ended());
  DeleteFileW(Log().c_str());
}

// A dialog form with the "status" option has a status bar under its X
// control (the asked client size is the control's), shows its form's
// status text and busy progress, and moves where its form asks on the
// screen.
TEST_F(SimulatorWindows, ADialogFormsStatusBarAndPositionRequests) {
  std::wstring start = MdiProject("", kAskerMdi, {{L"asker.xml", kAsker}, {L"answer.xml", kAnswer}});
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", Log().c_str());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 900 -Ht 600");
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
  ASSERT_TRUE(sim.started);
  HWND frame = TopOf(sim.pi.dwProcessId, L"Fixture - Asker");
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildTitled(ViewOf(frame), L"Asker") != nullptr; }, 10000));
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1000 6 o:form s:Main::answer s:arg s:status=1,width=250,height=120 "
                           L"i:100 i:80 i:0 i:0"));
  HWND answer = TopOf(sim.pi.dwProcessId, L"Answer");
  ASSERT_NE(nullptr, answer);
  HWND bar = StatusBarOf(answer);
  ASSERT_NE(nullptr, bar);
  RECT client;
  GetClientRect(answer, &client);
  const RECT b = InClient(answer, bar), x = InClient(answer, ControlOf(answer));
  EXPECT_EQ((std::vector<LONG>{250, 139}), (std::vector<LONG>{client.right, client.bottom}));
  EXPECT_EQ((std::vector<LONG>{0, 120, 250, 139}), (std::vector<LONG>{b.left, b.top, b.right, b.bottom}));
  EXPECT_EQ((std::vector<LONG>{0, 0, 250, 120}), (std::vector<LONG>{x.left, x.top, x.right, x.bottom}));

  ASSERT_TRUE(Fire(sim.pi, L"fire X#1001 4 o:form s:Asking"));
  EXPECT_EQ(L"Asking", vqtest::WindowText(bar));
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1001 14 o:form b:1"));
  HWND progress = ProgressOf(bar);
  ASSERT_NE(nullptr, progress);
  EXPECT_TRUE(IsWindowVisible(progress));
  EXPECT_TRUE(vqtest::CaptureWindowPng(answer, TestFolder() + L"simulator_dialog_status.png"));
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1001 14 o:form b:0"));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(progress); }, 3000));

  RECT was;
  GetWindowRect(answer, &was);
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1001 35 s:left i:150"));
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1001 35 s:Bottom i:" + std::to_wstring(was.bottom + 20)));
  RECT r;
  GetWindowRect(answer, &r);
  EXPECT_EQ((std::vector<LONG>{150, was.top, 150 + was.right - was.left, was.bottom + 20}),
            (std::vector<LONG>{r.left, r.top, r.right, r.bottom}));
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1001 36 i:30 i:40 i:320 i:220"));
  GetWindowRect(answer, &r);
  EXPECT_EQ((std::vector<LONG>{30, 40, 350, 260}), (std::vector<LONG>{r.left, r.top, r.right, r.bottom}));
  GetClientRect(answer, &client);
  EXPECT_EQ(client.bottom - 19, InClient(answer, bar).top) << "the status bar follows the new size";
  // A later size request keeps the place the form moved the window to.
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1001 1 o:form i:260 i:130"));
  GetWindowRect(answer, &r);
  EXPECT_EQ((std::vector<LONG>{30, 40}), (std::vector<LONG>{r.left, r.top})) << "a size request moved it back";
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1001 35 s:Top i:70"));
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1001 1 o:form i:250 i:120"));
  GetWindowRect(answer, &r);
  EXPECT_EQ((std::vector<LONG>{30, 70}), (std::vector<LONG>{r.left, r.top})) << "a size request moved it back";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  DeleteFileW(Log().c_str());
}

// A dialog form opens a dialog form of its own: owned by it, and asked
// first when the user closes it; while that one refuses, the opener stays.
TEST_F(SimulatorWindows, ADialogFormsOwnDialogIsAskedBeforeItCloses) {
  std::wstring start = MdiProject("", kAskerMdi, {{L"asker.xml", kAsker}, {L"answer.xml", kAnswer}, {L"guard.xml", kGuard}});
  ASSERT_FALSE(start.empty());
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", Log().c_str());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 900 -Ht 600 -Q " + Handle(m_sink));
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
  ASSERT_TRUE(sim.started);
  HWND frame = TopOf(sim.pi.dwProcessId, L"Fixture - Asker");
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildTitled(ViewOf(frame), L"Asker") != nullptr; }, 10000));
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1000 6 o:form s:Main::answer s:arg s:width=250,height=120 i:100 i:80 i:0 i:0"));
  HWND answer = TopOf(sim.pi.dwProcessId, L"Answer");
  ASSERT_NE(nullptr, answer);
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1001 6 o:form s:Main::guard s:arg s:width=300,height=100 i:200 i:300 i:0 i:0"));
  HWND guard = TopOf(sim.pi.dwProcessId, L"Guard");
  ASSERT_NE(nullptr, guard) << "the dialog form's own dialog did not open";
  EXPECT_EQ(answer, GetWindow(guard, GW_OWNER));
  HWND allow = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (allow = vqtest::ChildByText(guard, L"Allow")) != nullptr; }, 10000));

  PostMessageW(answer, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(vqtest::PumpUntil([] { return Traced(L"closing asked"); }, 10000)) << "its dialog was not asked";
  vqtest::PumpFor(500);
  EXPECT_TRUE(IsWindow(answer)) << "the dialog closed while its own dialog refused";
  ASSERT_TRUE(simtest::ClickButton(allow)) << "the button is not where its window shows it";
  ASSERT_TRUE(vqtest::PumpUntil([] { return Traced(L"allowed"); }, 10000));
  PostMessageW(answer, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(answer); }, 10000));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  EXPECT_EQ(0u, sim.ExitCode());
  DeleteFileW(Log().c_str());
}

// A dialog form's own dialogs close with it, also one shown in the task bar
// (a window of its own that the system does not close with its opener).
TEST_F(SimulatorWindows, ADialogFormsOwnDialogsCloseWithIt) {
  std::wstring start =
      MdiProject("", kAskerMdi, {{L"asker.xml", kAsker}, {L"answer.xml", kAnswer}, {L"quitter.xml", kQuitter}});
  ASSERT_FALSE(start.empty());
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", Log().c_str());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 900 -Ht 600");
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
  ASSERT_TRUE(sim.started);
  HWND frame = TopOf(sim.pi.dwProcessId, L"Fixture - Asker");
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildTitled(ViewOf(frame), L"Asker") != nullptr; }, 10000));
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1000 6 o:form s:Main::answer s:arg s:width=250,height=120 i:100 i:80 i:0 i:0"));
  HWND answer = TopOf(sim.pi.dwProcessId, L"Answer");
  ASSERT_NE(nullptr, answer);
  ASSERT_TRUE(Fire(sim.pi, L"fire X#1001 6 o:form s:Main::quitter s:arg s:taskbar=1,width=200,height=100 "
                           L"i:300 i:300 i:0 i:0"));
  HWND quitter = TopOf(sim.pi.dwProcessId, L"Quitter");
  ASSERT_NE(nullptr, quitter);
  EXPECT_EQ(nullptr, GetWindow(quitter, GW_OWNER));
  PostMessageW(answer, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(answer); }, 10000));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(quitter); }, 5000)) << "its own dialog stayed open";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  DeleteFileW(Log().c_str());
}

// A key pressed on the client view reaches the application's "OnKeyDown"
// handler with the key code, the Alt bit and the repeat count.
TEST_F(SimulatorWindows, AKeyOnTheViewReachesTheApplicationsOnKeyDown) {
  std::wstring start = MdiProject("Align=\"Row\"", kMdiInfo, {},
                                  "function App_OnKeyDown(obj, a, nKey, bShift, bCtrl, bAlt, nRepeat, nFlags) {\n"
                                  "\ttrace(\"key \" + a + \" \" + nKey + \" \" + bAlt + \" \" + nRepeat);\n}\n");
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700 -Q " + Handle(m_sink));
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = StartOn(sim, view);
  ASSERT_NE(nullptr, frame);
  const struct {
    UINT message, key;
    LPARAM flags;
    const wchar_t* trace;
  } keys[] = {
      {WM_KEYDOWN, VK_F2, 1, L"key 0 113 0 1"},
      {WM_KEYDOWN, 'A', 3, L"key 0 65 0 3"},
      {WM_SYSKEYDOWN, 'Q', 1 | (1 << 29), L"key 0 81 1 1"},
  };
  for (const auto& k : keys) {
    PostMessageW(view, k.message, k.key, k.flags);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return Traced(k.trace); }, 5000))
        << std::string(k.trace, k.trace + wcslen(k.trace)) << " / "
        << (g_traces.empty() ? std::string("no trace") : std::string(g_traces.back().begin(), g_traces.back().end()));
  }
  // Alt+F4 on the view is heard by the application and still closes the
  // program as the system key does.
  PostMessageW(view, WM_SYSKEYDOWN, VK_F4, 1 | (1 << 29));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return Traced(L"key 0 115 1 1"); }, 5000));
  EXPECT_TRUE(sim.Ended()) << "Alt+F4 on the view did not close the program";
}

namespace {
bool ReplaceInFile(const std::wstring& path, const std::string& from, const std::string& to) {
  std::ifstream in(fs::path(path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string s = text.str();
  const size_t at = s.find(from);
  if (at == std::string::npos) return false;
  s.replace(at, from.size(), to);
  std::ofstream(fs::path(path), std::ios::binary | std::ios::trunc) << s;
  return true;
}
// The colour on the screen at a point of w's client area.
COLORREF ScreenColour(HWND w, int x, int y) {
  POINT p = {x, y};
  ClientToScreen(w, &p);
  HDC dc = GetDC(nullptr);
  const COLORREF c = GetPixel(dc, p.x, p.y);
  ReleaseDC(nullptr, dc);
  return c;
}
}  // namespace

// The application's background image stands behind the shortcuts at the
// size and corner its frame object asks for ("logo", red, 24 pixels square,
// stretched to 100 x 50 in the bottom right corner); the rest keeps the
// background colour.
TEST_F(SimulatorWindows, TheViewPaintsTheApplicationsBackgroundImage) {
  std::wstring start = MdiProject("Align=\"Row\"");
  ASSERT_FALSE(start.empty());
  ASSERT_TRUE(ReplaceInFile(start, "OnKeyDown=\"App_OnKeyDown\"",
                            "OnKeyDown=\"App_OnKeyDown\" BKImage=\"logo\" BKWidth=\"100\" BKHeight=\"50\" "
                            "BKAlign=\"right\" BKValign=\"Bottom\""));
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = StartOn(sim, view);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildTitled(view, L"Sales") != nullptr; }, 10000));
  RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  vqtest::PumpFor(500);
  RECT c;
  GetClientRect(view, &c);
  const struct {
    int x, y;
    bool image;
  } points[] = {
      {c.right - 5, c.bottom - 5, true},     {c.right - 95, c.bottom - 45, true},
      {c.right - 50, c.bottom - 25, true},   {c.right - 110, c.bottom - 25, false},
      {c.right - 50, c.bottom - 60, false},  {c.right - 5, c.bottom - 55, false},
  };
  const COLORREF red = RGB(255, 0, 0), workspace = GetSysColor(COLOR_APPWORKSPACE);
  for (const auto& p : points)
    EXPECT_EQ(p.image ? red : workspace, ScreenColour(view, p.x, p.y)) << p.x << "," << p.y;
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_mdi_background.png"));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
}

// The shortcuts' labels take the Shortcuts element's colours (a yellow
// label background, blue text) and its font.
TEST_F(SimulatorWindows, ShortcutLabelsTakeTheirColoursAndFont) {
  std::wstring start = MdiProject("Align=\"Row\" Font=\"Tahoma,14,Bold\" Color=\"#0000FF\" BKColor=\"#FFFF00\"");
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = StartOn(sim, view);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildTitled(view, L"Sales") != nullptr; }, 10000));
  HWND sales = ChildTitled(view, L"Sales");
  ShowWindow(sales, SW_HIDE);  // nothing in front of the shortcuts
  RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  vqtest::PumpFor(500);
  const Item* orders = nullptr;
  std::vector<Item> items = Items(view);
  ASSERT_NE(nullptr, orders = ItemTexted(items, L"Orders"));
  // The label lies under the icon: count its yellow and blue pixels.
  int yellow = 0, blue = 0;
  HDC dc = GetDC(nullptr);
  for (int y = orders->bounds.top + kIcon; y < orders->bounds.bottom; ++y)
    for (int x = orders->bounds.left; x < orders->bounds.right; ++x) {
      POINT p = {x, y};
      ClientToScreen(view, &p);
      const COLORREF c = GetPixel(dc, p.x, p.y);
      yellow += c == RGB(255, 255, 0);
      blue += c == RGB(0, 0, 255);
    }
  ReleaseDC(nullptr, dc);
  EXPECT_GT(yellow, 20) << "no label background of the Shortcuts BKColor";
  EXPECT_GT(blue, 5) << "no label text of the Shortcuts Color";
  // The label is measured in its font: a 14-point bold label is higher
  // than two lines of the list view's own font would leave it, and wide
  // enough for its text.
  HDC screen = GetDC(nullptr);
  HFONT big = CreateFontW(-MulDiv(14, GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0, 0, FW_BOLD, 0, 0, 0,
                          DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  HGDIOBJ old = SelectObject(screen, big);
  SIZE text = {};
  GetTextExtentPoint32W(screen, L"Orders", 6, &text);
  SelectObject(screen, old);
  DeleteObject(big);
  ReleaseDC(nullptr, screen);
  EXPECT_GE(orders->bounds.bottom - orders->bounds.top - kIcon, text.cy) << "the label is cut off";
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_mdi_labels.png"));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
}

// DisplayType "Report" (any case) shows the shortcuts as rows of three
// columns titled by HeaderTitle; a click on the first column's header sorts
// the rows by title, a second click the other way, a click on the third
// does not sort.
TEST_F(SimulatorWindows, TheReportDisplayShowsRowsSortedByAHeaderClick) {
  std::wstring start = MdiProject("DisplayType=\"report\" HeaderTitle=\"Name:About:State\"");
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = StartOn(sim, view);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildTitled(view, L"Sales") != nullptr; }, 10000));
  EXPECT_EQ((DWORD)LVS_REPORT, (DWORD)GetWindowLongW(view, GWL_STYLE) & LVS_TYPEMASK);
  HWND header = FindWindowExW(view, nullptr, L"SysHeader32", nullptr);
  ASSERT_NE(nullptr, header);
  EXPECT_EQ(3, (int)SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  auto titles = [&] {
    std::vector<std::wstring> out;
    for (const Item& i : Items(view)) out.push_back(i.text);
    return out;
  };
  EXPECT_EQ((std::vector<std::wstring>{L"Orders", L"Details"}), titles());
  auto clickHeader = [&](int x) {
    PostMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 8));
    PostMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(x, 8));
    vqtest::PumpFor(400);
  };
  RECT client;
  GetClientRect(view, &client);
  clickHeader(10);
  EXPECT_EQ((std::vector<std::wstring>{L"Details", L"Orders"}), titles()) << "not sorted by title";
  clickHeader(10);
  EXPECT_EQ((std::vector<std::wstring>{L"Orders", L"Details"}), titles()) << "the second click did not turn it";
  clickHeader(client.right * 2 / 3 + 20);
  EXPECT_EQ((std::vector<std::wstring>{L"Orders", L"Details"}), titles()) << "the third column sorted";
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_mdi_report.png"));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
}

// A form without a caption drags its window itself: the press the form
// reports (X event 42) becomes a press on the window's caption, and the
// window follows the mouse until the button is let go.
TEST_F(SimulatorWindows, ACaptionlessFormDragsItsWindow) {
  const char mdi[] =
      "<MDIInfo><Forms><Form Id=\"main\" InitURL=\"Main::main\" AutoStart=\"true\" Left=\"100\" Top=\"100\" "
      "Width=\"400\" Height=\"250\" OpenStyle=\"title=0\"/></Forms></MDIInfo>";
  std::wstring start = MdiProject("", mdi);
  ASSERT_FALSE(start.empty());
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", Log().c_str());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 900 -Ht 600");
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
  ASSERT_TRUE(sim.started);
  // The frame is found by its caption once it names the start form, as in
  // the other tests: its caption without it stands only for the moment the
  // form takes to open.
  HWND view = nullptr;
  HWND frame = StartOn(sim, view);
  ASSERT_NE(nullptr, frame);
  HWND sales = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (sales = ChildTitled(view, L"Sales")) != nullptr; }, 10000));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return IsWindowVisible(ControlOf(sales)) != FALSE; }, 10000));
  EXPECT_NE((LONG)WS_CAPTION, GetWindowLongW(sales, GWL_STYLE) & WS_CAPTION);
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  const RECT before = InView(view, sales);
  // A point of the form near its top left corner (its X control's client
  // coordinates), pressed with the real mouse.
  POINT at = {5, 5};
  ClientToScreen(ControlOf(sales), &at);
  SetCursorPos(at.x, at.y);
  INPUT press = {};
  press.type = INPUT_MOUSE;
  press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  SendInput(1, &press, sizeof press);
  vqtest::PumpFor(200);
  const std::wstring fire = L"fire X#1000 42 o:form i:1 i:5 i:5";
  COPYDATASTRUCT cd{QZ_RUNTIME_CHANNEL_DATA, (DWORD)(fire.size() * sizeof(wchar_t)), (void*)fire.c_str()};
  wchar_t title[64];
  wsprintfW(title, L"%s%lu", QZ_RUNTIME_CHANNEL_TITLE, sim.pi.dwProcessId);
  HWND channel = FindWindowW(nullptr, title);
  ASSERT_NE(nullptr, channel);
  DWORD_PTR answer = 0;
  // The drag runs inside the request: it is not waited for.
  SendMessageTimeoutW(channel, WM_COPYDATA, 0, (LPARAM)&cd, SMTO_NORMAL, 300, &answer);
  for (int step = 1; step <= 4; ++step) {
    SetCursorPos(at.x + 10 * step, at.y + 8 * step);
    vqtest::PumpFor(100);
  }
  INPUT release = {};
  release.type = INPUT_MOUSE;
  release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &release, sizeof release);
  vqtest::PumpFor(500);
  const RECT after = InView(view, sales);
  EXPECT_EQ((std::vector<LONG>{before.left + 40, before.top + 32}), (std::vector<LONG>{after.left, after.top}))
      << "the window did not follow the mouse";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  DeleteFileW(Log().c_str());
}

// A shortcut dragged with the real mouse stays where it was dropped, also
// after the view placed its items again (the frame resized).
TEST_F(SimulatorWindows, AShortcutDraggedWithTheMouseStaysWhereDropped) {
  std::wstring start = MdiProject("Align=\"Row\"");
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700");
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = StartOn(sim, view);
  ASSERT_NE(nullptr, frame);
  HWND sales = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (sales = ChildTitled(view, L"Sales")) != nullptr; }, 10000));
  ShowWindow(sales, SW_HIDE);  // nothing in front of the shortcuts
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  const Item* orders = ItemTexted(Items(view), L"Orders");
  ASSERT_NE(nullptr, orders);
  const POINT was = orders->at;
  POINT at = {orders->bounds.left + kIcon / 2 + 8, orders->bounds.top + kIcon / 2};
  ClientToScreen(view, &at);
  SetCursorPos(at.x, at.y);
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  SendInput(1, &input, sizeof input);
  vqtest::PumpFor(150);
  for (int step = 1; step <= 5; ++step) {
    SetCursorPos(at.x + 20 * step, at.y + 12 * step);
    vqtest::PumpFor(80);
  }
  input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &input, sizeof input);
  vqtest::PumpFor(400);
  orders = ItemTexted(Items(view), L"Orders");
  ASSERT_NE(nullptr, orders);
  EXPECT_EQ((std::vector<LONG>{was.x + 100, was.y + 60}), (std::vector<LONG>{orders->at.x, orders->at.y}));
  SetWindowPos(frame, nullptr, 0, 0, 1000, 650, SWP_NOMOVE | SWP_NOZORDER);
  vqtest::PumpFor(400);
  orders = ItemTexted(Items(view), L"Orders");
  ASSERT_NE(nullptr, orders);
  EXPECT_EQ((std::vector<LONG>{was.x + 100, was.y + 60}), (std::vector<LONG>{orders->at.x, orders->at.y}))
      << "the shortcut went back to its old place";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
}

// Ten child form windows: the window popup, opened from the menu bar by
// keyboard, lists nine of them by number and "More windows...", which
// opens the window list with all ten; its ninth entry brings the ninth
// window of the z-order to the front.
TEST_F(SimulatorWindows, TheWindowPopupListsNineChildrenAndMoreWindows) {
  std::wstring start = MdiProject("Align=\"0\"");
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700 -Q " + Handle(m_sink));
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = StartOn(sim, view);
  ASSERT_NE(nullptr, frame);
  ASSERT_NE(nullptr, BarMenuOf(frame));
  EXPECT_EQ(nullptr, GetMenu(frame));
  // Nine more children from the "Multi" shortcut.
  for (int n = 1; n <= 9; ++n) {
    const Item* item = ItemTexted(Items(view), L"Details");
    ASSERT_NE(nullptr, item);
    const LPARAM at =
        MAKELPARAM((item->bounds.left + item->bounds.right) / 2, (item->bounds.top + item->bounds.bottom) / 2);
    PostMessageW(view, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(view, WM_LBUTTONUP, 0, at);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return CountTitled(view, L"Details") == n; }, 10000)) << n;
  }
  ASSERT_EQ(10u, Children(view).size());
  const DWORD pid = sim.pi.dwProcessId;
  // Alt puts the first button hot; Left comes round to the last, the window
  // popup.
  auto openWindowPopup = [&] {
    SetForegroundWindow(frame);
    vqtest::PumpFor(300);
    vqtest::SendKey(VK_MENU);
    vqtest::PumpFor(250);
    vqtest::SendKey(VK_LEFT);
    vqtest::PumpFor(250);
    vqtest::SendKey(VK_DOWN);
    HWND popup = nullptr;
    vqtest::PumpUntil([&] { return (popup = vqtest::TopWindowOf(pid, L"", L"#32768")) != nullptr; }, 3000);
    return popup;
  };
  ASSERT_NE(nullptr, openWindowPopup()) << "the window popup did not open";
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_menubar_window_list.png"));
  vqtest::SendKey('M');
  HWND dialog = TopOf(pid, L"Windows");
  ASSERT_NE(nullptr, dialog) << "More windows did not open the window list";
  HWND list = GetDlgItem(dialog, 1003);
  EXPECT_EQ(10, (int)SendMessageW(list, LB_GETCOUNT, 0, 0));
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(dialog); }, 5000));

  const HWND ninth = Children(view).at(8);
  ASSERT_NE(nullptr, openWindowPopup());
  vqtest::SendKey('9');
  EXPECT_TRUE(vqtest::PumpUntil([&] { return Children(view).at(0) == ninth; }, 5000))
      << "the ninth entry did not bring the ninth window to the front";
  // The window popup's button has its title and answers its mnemonic.
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  INPUT altW[4] = {};
  for (INPUT& i : altW) i.type = INPUT_KEYBOARD;
  altW[0].ki.wVk = altW[3].ki.wVk = VK_MENU;
  altW[1].ki.wVk = altW[2].ki.wVk = 'W';
  altW[2].ki.dwFlags = altW[3].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(4, altW, sizeof(INPUT));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::TopWindowOf(pid, L"", L"#32768") != nullptr; }, 3000))
      << "Alt+W did not open the window popup";
  vqtest::SendKey(VK_ESCAPE);
  vqtest::PumpFor(300);
  vqtest::SendKey(VK_ESCAPE);
  vqtest::PumpFor(300);

  // The tenth window, beyond the popup's nine, is chosen in the window list.
  const HWND front = Children(view).at(0);
  ASSERT_NE(nullptr, openWindowPopup());
  vqtest::SendKey('M');
  dialog = TopOf(pid, L"Windows");
  ASSERT_NE(nullptr, dialog) << "More windows did not open the window list";
  list = GetDlgItem(dialog, 1003);
  SendMessageW(list, LB_SETCURSEL, 9, 0);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(dialog); }, 5000));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return Children(view).at(0) != front; }, 5000))
      << "the tenth entry of the window list brought no window to the front";
  PostMessageW(frame, WM_COMMAND, 1012, 0);  // E&xit
  EXPECT_TRUE(sim.Ended());
}

namespace {
// The middle of a caption button of the menu bar, on the screen: 0 close,
// 1 restore, 2 minimise.
POINT BarCaptionButton(HWND frame, int which) {
  const RECT r = simtest::MenuBarCaptionButton(frame, which);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
}  // namespace

// A maximised child's caption buttons on the menu bar act on the child:
// restore gives it back its size, minimise makes it an icon; with no child
// maximised the bar has no buttons.
TEST_F(SimulatorWindows, TheMenuBarShowsAMaximisedChildsCaptionButtons) {
  // Orders may not be closed.
  std::string mdi = kMdiInfo;
  mdi.replace(mdi.find("Id=\"orders\""), 11, "Id=\"orders\" OpenStyle=\"closeflag=false\"");
  std::wstring start = MdiProject("Align=\"0\"", mdi.c_str());
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700 -Q " + Handle(m_sink));
  ASSERT_TRUE(sim.started);
  HWND view = nullptr;
  HWND frame = StartOn(sim, view);
  ASSERT_NE(nullptr, frame);
  HWND sales = ChildTitled(view, L"Sales");
  ASSERT_NE(nullptr, sales);
  auto maximise = [&] {
    SendMessageTimeoutW(sales, WM_SYSCOMMAND, SC_MAXIMIZE, 0, SMTO_NORMAL, 10000, nullptr);
    return vqtest::PumpUntil([&] { return (GetWindowLongW(sales, GWL_STYLE) & WS_MAXIMIZE) != 0; }, 5000);
  };
  ASSERT_TRUE(maximise());
  vqtest::PumpFor(800);  // the bar follows at idle time
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_menubar_maximised.png"));
  SetForegroundWindow(frame);
  vqtest::SendClick(BarCaptionButton(frame, 1));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return (GetWindowLongW(sales, GWL_STYLE) & WS_MAXIMIZE) == 0; }, 5000))
      << "restore on the bar did not restore the child";
  vqtest::PumpFor(500);
  ASSERT_TRUE(maximise());
  vqtest::PumpFor(800);
  vqtest::SendClick(BarCaptionButton(frame, 2));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindowVisible(sales); }, 5000))
      << "minimise on the bar did not minimise the child";
  // Close on the bar closes the maximised child, unless its form may not
  // be closed.
  const struct {
    const wchar_t* shortcut;
    bool closes;
  } closeRows[] = {{L"Orders", false}, {L"Details", true}};
  for (const auto& r : closeRows) {
    const Item* item = ItemTexted(Items(view), r.shortcut);
    ASSERT_NE(nullptr, item) << r.shortcut;
    const LPARAM at =
        MAKELPARAM((item->bounds.left + item->bounds.right) / 2, (item->bounds.top + item->bounds.bottom) / 2);
    PostMessageW(view, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(view, WM_LBUTTONUP, 0, at);
    HWND child = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil([&] { return (child = ChildTitled(view, r.shortcut)) != nullptr; }, 10000));
    SendMessageTimeoutW(child, WM_SYSCOMMAND, SC_MAXIMIZE, 0, SMTO_NORMAL, 10000, nullptr);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return (GetWindowLongW(child, GWL_STYLE) & WS_MAXIMIZE) != 0; }, 5000));
    vqtest::PumpFor(800);
    SetForegroundWindow(frame);
    vqtest::SendClick(BarCaptionButton(frame, 0));
    if (r.closes) {
      EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(child); }, 5000))
          << "close on the bar did not close the maximised child " << r.shortcut;
    } else {
      vqtest::PumpFor(1500);
      EXPECT_TRUE(IsWindow(child)) << "close on the bar closed " << r.shortcut << ", which may not be closed";
      SendMessageTimeoutW(child, WM_SYSCOMMAND, SC_RESTORE, 0, SMTO_NORMAL, 10000, nullptr);
      vqtest::PumpFor(500);
    }
  }
  PostMessageW(frame, WM_COMMAND, 1012, 0);  // E&xit
  EXPECT_TRUE(sim.Ended());
}
