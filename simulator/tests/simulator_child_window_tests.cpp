// The child form window under real input, in the simulator on a copy of
// the fixture project: which keys typed in a form reach the form and which
// the view and the frame; the non-client area of a window whose form has no
// title bar and of a maximised one that cannot be sized; the client view's
// tooltip over a shortcut and the link overlay of a shortcut that stays.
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

#include <algorithm>

#include "simulator_run_util.h"

namespace fs = std::filesystem;

namespace {

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"SimulatorChildWindowTests") {}
};
CTestApp theApp;

std::wstring TestFolder() { return vqtest::TestProgramFolder(); }

// A copy of the fixture project whose MDIInfo element is mdiInfo, with the
// form files given, and the start definition's texts replaced as given.
std::wstring ProjectWith(const std::string& mdiInfo,
                         const std::vector<std::pair<std::wstring, std::string>>& forms = {},
                         const std::vector<std::pair<std::string, std::string>>& replaced = {}) {
  const std::wstring start = simtest::CopyFixtureProject(L"simulator_child_", [&](std::string& s) {
    if (!simtest::ReplaceElement(s, "MDIInfo", mdiInfo)) return false;
    for (const auto& r : replaced) {
      const size_t at = s.find(r.first);
      if (at == std::string::npos) return false;
      s.replace(at, r.first.size(), r.second);
    }
    return true;
  });
  if (!start.empty()) simtest::WriteForms(start, forms);
  return start;
}

std::wstring Log() { return simtest::TempFile(L"simulator_child_calls.log"); }

// With the controls' test channel on.
class Simulator : public simtest::SimulatorProcess {
 public:
  explicit Simulator(const std::wstring& start, HWND traceTo = nullptr)
      : SimulatorProcess(L"-k Fixture -x \"" + start + L"\" -Wd 1000 -Ht 700" +
                             (traceTo ? L" -Q " + std::to_wstring((int)(INT_PTR)traceTo) : std::wstring()),
                         Log()) {}
  // The frame: the visible top-level window that holds the client view.
  HWND Frame() { return simtest::FrameOf(pi.dwProcessId); }
};

// The trace texts that came to the stand-in designer window.
std::vector<std::wstring>& g_traces = simtest::TraceTexts();
HWND MakeSink() { return simtest::MakeTraceSink(); }
int TraceAt(const std::wstring& text) {
  for (size_t i = 0; i < g_traces.size(); ++i)
    if (g_traces[i] == text) return (int)i;
  return -1;
}

using simtest::ViewOf;

std::vector<HWND> Children(HWND view) { return simtest::ViewChildren(view); }
using simtest::ChildTitled;
using simtest::WaitForChild;

// The window that has the keyboard focus in the simulator's thread.
HWND FocusOf(HWND anyWindow) {
  GUITHREADINFO info = {sizeof info};
  GetGUIThreadInfo(GetWindowThreadProcessId(anyWindow, nullptr), &info);
  return info.hwndFocus;
}

// Real key input: the keys pressed in order, released the other way round.
void Press(std::initializer_list<WORD> keys) {
  std::vector<INPUT> in;
  for (WORD k : keys) {
    INPUT i = {};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = k;
    in.push_back(i);
  }
  for (auto k = keys.end(); k != keys.begin();) {
    INPUT i = {};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = *--k;
    i.ki.dwFlags = KEYEVENTF_KEYUP;
    in.push_back(i);
  }
  SendInput((UINT)in.size(), in.data(), sizeof(INPUT));
}

using simtest::SourceViewCount;

// The child's non-client sizes: its window less its client, per side.
struct Insets {
  LONG left, top, right, bottom;
};
Insets InsetsOf(HWND w) {
  RECT window, client;
  GetWindowRect(w, &window);
  GetClientRect(w, &client);
  POINT origin = {0, 0};
  ClientToScreen(w, &origin);
  return {origin.x - window.left, origin.y - window.top, window.right - (origin.x + client.right),
          window.bottom - (origin.y + client.bottom)};
}
std::string Text(const Insets& i) {
  return std::to_string(i.left) + "," + std::to_string(i.top) + "," + std::to_string(i.right) + "," +
         std::to_string(i.bottom);
}

}  // namespace

// Keys typed in a form's edit: letters, Tab, Esc and Enter are the form's
// (the text changes, the focus moves on inside the form, nothing closes,
// the default button runs);
// Ctrl+Tab steps to the next child window, Ctrl+F4 opens the frame's
// source view, and left Alt+F4 closes the program.
TEST(SimulatorChildWindow, KeysInAFormReachTheFormOrTheFrame) {
  const std::wstring start = ProjectWith(
      "<MDIInfo><Forms>"
      "<Form Id=\"main\" InitURL=\"Main::main\" AutoStart=\"true\" Left=\"20\" Top=\"20\" Width=\"640\" Height=\"400\"/>"
      "<Form Id=\"orders\" InitURL=\"Main::orders\" AutoStart=\"true\" Left=\"300\" Top=\"200\" Width=\"480\" "
      "Height=\"320\"/>"
      "</Forms></MDIInfo>");
  ASSERT_FALSE(start.empty());
  Simulator sim(start);
  ASSERT_TRUE(sim.started);
  HWND frame = sim.Frame();
  ASSERT_NE(nullptr, frame);
  HWND view = ViewOf(frame);
  HWND sales = WaitForChild(view, L"Sales");
  HWND orders = WaitForChild(view, L"Orders");
  ASSERT_NE(nullptr, sales);
  ASSERT_NE(nullptr, orders);
  HWND edit = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (edit = vqtest::ChildByText(sales, L"loaded")) != nullptr; }, 10000));
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  // The user clicks into the Sales form's edit: Sales comes to the front.
  RECT e;
  GetWindowRect(edit, &e);
  vqtest::SendClick({e.right - 4, (e.top + e.bottom) / 2});
  ASSERT_TRUE(vqtest::PumpUntil([&] { return FocusOf(frame) == edit && Children(view)[0] == sales; }, 5000))
      << "the click did not put the focus into the form's edit";

  const struct {
    const char* keys;
    std::initializer_list<WORD> press;
  } rows[] = {
      {"a letter", {'X'}},
      {"Tab", {VK_TAB}},
      {"Esc", {VK_ESCAPE}},
      {"Enter", {VK_RETURN}},
      {"Ctrl+F3 where the user data is no text", {VK_LCONTROL, VK_F3}},
      {"Ctrl+Tab", {VK_LCONTROL, VK_TAB}},
      {"Ctrl+F4", {VK_LCONTROL, VK_F4}},
      {"left Alt+F4", {VK_LMENU, VK_F4}},
  };
  for (const auto& row : rows) {
    const std::string name = row.keys;
    const HWND focusBefore = FocusOf(frame);
    // The window's user data is the form's own: a number that is no text.
    if (name == "Ctrl+F3 where the user data is no text") {
      SetWindowLongPtrW(focusBefore, GWLP_USERDATA, 0x10);
      ASSERT_EQ(0x10, GetWindowLongPtrW(focusBefore, GWLP_USERDATA));
    }
    Press(row.press);
    if (name == "a letter") {
      EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(edit) == L"loadedx"; }, 5000))
          << name << ": the edit holds '" << std::string(vqtest::WindowText(edit).begin(), vqtest::WindowText(edit).end())
          << "'";
    } else if (name == "Tab") {
      EXPECT_TRUE(vqtest::PumpUntil([&] { return FocusOf(frame) != edit && IsChild(sales, FocusOf(frame)); }, 5000))
          << name << ": the focus did not move on inside the form";
    } else if (name == "Esc") {
      vqtest::PumpFor(500);
      EXPECT_TRUE(IsWindow(sales) && IsWindowVisible(sales)) << name << " closed the child";
      EXPECT_EQ(focusBefore, FocusOf(frame)) << name << " moved the focus";
      EXPECT_EQ(sales, Children(view)[0]);
    } else if (name == "Enter") {
      // The form's default button runs its OnClick handler: alert("clicked").
      HWND box = nullptr;
      EXPECT_TRUE(vqtest::PumpUntil(
          [&] {
            box = vqtest::TopWindowOf(sim.pi.dwProcessId, L"", L"#32770");
            return box && vqtest::ChildByText(box, L"clicked");
          },
          5000))
          << name << ": the form's default button did not run";
      if (box) PostMessageW(box, WM_COMMAND, IDOK, 0);
      EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(box); }, 5000));
      SetForegroundWindow(frame);
      vqtest::PumpFor(300);
      GetWindowRect(edit, &e);
      vqtest::SendClick({e.right - 4, (e.top + e.bottom) / 2});
      ASSERT_TRUE(vqtest::PumpUntil([&] { return FocusOf(frame) == edit; }, 5000));
    } else if (name == "Ctrl+F3 where the user data is no text") {
      vqtest::PumpFor(500);
      EXPECT_EQ((DWORD)WAIT_TIMEOUT, WaitForSingleObject(sim.pi.hProcess, 0)) << name << " ended the program";
      EXPECT_EQ(focusBefore, FocusOf(frame)) << name << " moved the focus";
    } else if (name == "Ctrl+Tab") {
      EXPECT_TRUE(vqtest::PumpUntil([&] { return Children(view)[0] == orders; }, 5000))
          << name << ": the next child did not come to the front";
    } else if (name == "Ctrl+F4") {
      EXPECT_TRUE(vqtest::PumpUntil([&] { return SourceViewCount(sim.pi.dwProcessId) == 1; }, 10000))
          << name << ": no source view";
      // Back into the Sales form for the last key.
      SetForegroundWindow(frame);
      vqtest::PumpFor(300);
      GetWindowRect(edit, &e);
      vqtest::SendClick({e.right - 4, (e.top + e.bottom) / 2});
      ASSERT_TRUE(vqtest::PumpUntil([&] { return FocusOf(frame) == edit; }, 5000));
    } else {
      EXPECT_TRUE(sim.Ended()) << name << " did not close the program";
    }
  }
  if (WaitForSingleObject(sim.pi.hProcess, 0) == WAIT_TIMEOUT) PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// A child whose form has no title bar, given a caption: its client area
// takes the caption's room. A maximised child whose form cannot be sized:
// without caption and sizing frame, its client area lies exactly on the
// view's client area (the frame outside it).
TEST(SimulatorChildWindow, TheNonClientAreaFollowsTheFormsFrame) {
  const std::wstring start = ProjectWith(
      "<MDIInfo><Forms>"
      "<Form Id=\"main\" InitURL=\"Main::main\" AutoStart=\"true\" Left=\"20\" Top=\"20\" Width=\"400\" Height=\"250\" "
      "OpenStyle=\"title=0\"/>"
      "</Forms></MDIInfo>");
  ASSERT_FALSE(start.empty());
  {
    Simulator sim(start);
    ASSERT_TRUE(sim.started);
    HWND frame = sim.Frame();
    ASSERT_NE(nullptr, frame);
    HWND sales = WaitForChild(ViewOf(frame), L"Sales");
    ASSERT_NE(nullptr, sales);
    const Insets plain = InsetsOf(sales);
    EXPECT_EQ(plain.left, plain.top) << "no caption: " << Text(plain);
    SetWindowLongW(sales, GWL_STYLE, GetWindowLongW(sales, GWL_STYLE) | WS_CAPTION);
    SetWindowPos(sales, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    const Insets captioned = InsetsOf(sales);
    EXPECT_EQ(captioned.left, captioned.top) << "the caption the form does not want took room: " << Text(captioned);
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    vqtest::PumpFor(300);
    EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_child_unwanted_caption.png"));
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(sim.Ended());
  }
  const std::wstring fixed = ProjectWith(
      "<MDIInfo><Forms>"
      "<Form Id=\"main\" InitURL=\"Main::main\" AutoStart=\"true\" Left=\"20\" Top=\"20\" Width=\"400\" Height=\"250\" "
      "OpenStyle=\"openstyle=Max,resize=FALSE\"/>"
      "</Forms></MDIInfo>");
  ASSERT_FALSE(fixed.empty());
  Simulator sim(fixed);
  ASSERT_TRUE(sim.started);
  HWND frame = sim.Frame();
  ASSERT_NE(nullptr, frame);
  HWND sales = WaitForChild(ViewOf(frame), L"Sales");
  ASSERT_NE(nullptr, sales);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return IsZoomed(sales) != FALSE; }, 5000));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::ChildByText(sales, L"loaded") != nullptr; }, 10000));
  vqtest::PumpFor(300);
  const DWORD style = GetWindowLongW(sales, GWL_STYLE);
  ASSERT_EQ(0u, style & WS_THICKFRAME);
  ASSERT_EQ(0u, style & WS_CAPTION);
  const RECT client = simtest::ScreenClient(sales), viewClient = simtest::ScreenClient(ViewOf(frame));
  EXPECT_EQ(simtest::RectText(viewClient), simtest::RectText(client))
      << "the form's area is not the view's; insets " << Text(InsetsOf(sales));
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_child_fixed_maximised.png"));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// The pointer resting on a shortcut shows its title and description in the
// view's tooltip; the shortcut that stays on the surface (Instance "Multi")
// carries the link overlay, the other does not.
TEST(SimulatorChildWindow, TheViewShowsATooltipAndTheLinkOverlay) {
  const std::wstring start = ProjectWith(
      "<MDIInfo>"
      "<Shortcuts ImageID=\"logo\" Align=\"Custom\">"
      "<Shortcut Form=\"orders\" Text=\"Orders\" Left=\"60\" Top=\"60\"/>"
      "<Shortcut Form=\"popup\" Text=\"Details\" Description=\"Order details\" Instance=\"Multi\" Left=\"200\" "
      "Top=\"60\"/>"
      "</Shortcuts>"
      "<Forms><Form Id=\"orders\" InitURL=\"Main::orders\" Width=\"480\" Height=\"320\"/>"
      "<Form Id=\"popup\" InitURL=\"Main::popup\" Width=\"320\" Height=\"200\"/></Forms>"
      "</MDIInfo>");
  ASSERT_FALSE(start.empty());
  Simulator sim(start);
  ASSERT_TRUE(sim.started);
  HWND frame = sim.Frame();
  ASSERT_NE(nullptr, frame);
  HWND view = ViewOf(frame);
  ASSERT_NE(nullptr, view);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return SendMessageW(view, LVM_GETITEMCOUNT, 0, 0) == 2; }, 10000));
  // The items in list order: Orders, Details.
  EXPECT_EQ(0u, (UINT)SendMessageW(view, LVM_GETITEMSTATE, 0, LVIS_OVERLAYMASK)) << "Orders";
  EXPECT_EQ((UINT)INDEXTOOVERLAYMASK(1), (UINT)SendMessageW(view, LVM_GETITEMSTATE, 1, LVIS_OVERLAYMASK)) << "Details";
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  POINT at = {200 + 12, 60 + 12};  // the middle of the Details icon
  ClientToScreen(view, &at);
  vqtest::SendMouseMove({at.x - 3, at.y - 3});
  vqtest::PumpFor(100);
  vqtest::SendMouseMove(at);
  HWND tip = nullptr;
  EXPECT_TRUE(vqtest::PumpUntil(
      [&] {
        for (HWND w = FindWindowExW(nullptr, nullptr, L"tooltips_class32", nullptr); w;
             w = FindWindowExW(nullptr, w, L"tooltips_class32", nullptr)) {
          DWORD pid = 0;
          GetWindowThreadProcessId(w, &pid);
          if (pid == sim.pi.dwProcessId && IsWindowVisible(w)) return (tip = w) != nullptr;
        }
        return false;
      },
      5000))
      << "no tooltip over the shortcut";
  if (tip) {
    EXPECT_EQ(L"Details\r\nOrder details", vqtest::WindowText(tip));
  }
  vqtest::PumpFor(200);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_view_tooltip.png"));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
  EXPECT_EQ(0u, sim.ExitCode()) << "the program did not end cleanly with its tooltip";
}

// Left Alt+F4 typed in a form's edit: the edit loses its focus first (its
// OnKillFocus handler runs), then the application is asked and closes.
TEST(SimulatorChildWindow, LeftAltF4TakesTheEditsInputBeforeTheApplicationCloses) {
  const std::wstring start = ProjectWith(
      "<MDIInfo><Forms><Form Id=\"keys\" InitURL=\"Main::keys\" AutoStart=\"true\" Left=\"20\" Top=\"20\" "
      "Width=\"400\" Height=\"200\"/></Forms></MDIInfo>",
      {{L"keys.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
        "<Form Id=\"keys\" Title=\"Keys\" Width=\"400\" Height=\"200\">\n"
        "<Edit Id=\"Edit0\" Left=\"8\" Top=\"8\" Width=\"160\" Height=\"22\" Text=\"typed\" "
        "OnKillFocus=\"Edit0_OnKillFocus\"/>\n"
        "</Form>\n<Script><![CDATA[\nfunction Edit0_OnKillFocus(obj) {\n\ttrace(\"edit left\");\n}\n]]></Script>\n"
        "</Window>\n"}},
      {{"function App_OnClosing(obj) { return 1; }", "function App_OnClosing(obj) { trace(\"closing\"); return 1; }"}});
  ASSERT_FALSE(start.empty());
  g_traces.clear();
  HWND sink = MakeSink();
  ASSERT_NE(nullptr, sink);
  Simulator sim(start, sink);
  ASSERT_TRUE(sim.started);
  HWND frame = sim.Frame();
  ASSERT_NE(nullptr, frame);
  HWND keys = WaitForChild(ViewOf(frame), L"Keys");
  ASSERT_NE(nullptr, keys);
  HWND edit = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (edit = vqtest::ChildByText(keys, L"typed")) != nullptr; }, 10000));
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  RECT e;
  GetWindowRect(edit, &e);
  vqtest::SendClick({e.right - 4, (e.top + e.bottom) / 2});
  ASSERT_TRUE(vqtest::PumpUntil([&] { return FocusOf(frame) == edit; }, 5000));
  vqtest::PumpFor(200);
  g_traces.clear();
  Press({VK_LMENU, VK_F4});
  EXPECT_TRUE(sim.Ended()) << "left Alt+F4 did not close the program";
  EXPECT_EQ(0u, sim.ExitCode());
  vqtest::PumpFor(200);
  std::string seen;
  for (const std::wstring& t : g_traces) seen += std::string(t.begin(), t.end()) + "; ";
  ASSERT_GE(TraceAt(L"edit left"), 0) << seen;
  ASSERT_GE(TraceAt(L"closing"), 0) << seen;
  EXPECT_LT(TraceAt(L"edit left"), TraceAt(L"closing")) << "the application was asked before the edit let go: " << seen;
  DestroyWindow(sink);
}

// Left Alt+F4 in a form whose "OnClosing" handler refuses: the program
// stays, and the edit that had the focus has it again with its caret, so
// the user types on where the text was.
TEST(SimulatorChildWindow, ARefusedLeftAltF4LeavesTheEditReadyToType) {
  const std::wstring start = ProjectWith(
      "<MDIInfo><Forms><Form Id=\"keys\" InitURL=\"Main::keys\" AutoStart=\"true\" Left=\"20\" Top=\"20\" "
      "Width=\"400\" Height=\"200\"/></Forms></MDIInfo>",
      {{L"keys.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
        "<Form Id=\"keys\" Title=\"Keys\" Width=\"400\" Height=\"200\" OnClosing=\"keys_OnClosing\">\n"
        "<Edit Id=\"Edit0\" Left=\"8\" Top=\"8\" Width=\"160\" Height=\"22\" Text=\"typed\"/>\n"
        "</Form>\n<Script><![CDATA[\nfunction keys_OnClosing(obj) {\n\ttrace(\"refused\");\n\treturn -1;\n}\n]]>"
        "</Script>\n</Window>\n"}});
  ASSERT_FALSE(start.empty());
  g_traces.clear();
  HWND sink = MakeSink();
  ASSERT_NE(nullptr, sink);
  Simulator sim(start, sink);
  ASSERT_TRUE(sim.started);
  HWND frame = sim.Frame();
  ASSERT_NE(nullptr, frame);
  HWND keys = WaitForChild(ViewOf(frame), L"Keys");
  ASSERT_NE(nullptr, keys);
  HWND edit = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (edit = vqtest::ChildByText(keys, L"typed")) != nullptr; }, 10000));
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  RECT e;
  GetWindowRect(edit, &e);
  vqtest::SendClick({e.right - 4, (e.top + e.bottom) / 2});
  ASSERT_TRUE(vqtest::PumpUntil([&] { return FocusOf(frame) == edit; }, 5000));
  Press({VK_END});
  vqtest::PumpFor(200);
  Press({VK_LMENU, VK_F4});
  EXPECT_TRUE(vqtest::PumpUntil([] { return TraceAt(L"refused") >= 0; }, 10000)) << "the form was not asked";
  EXPECT_FALSE(sim.Ended(1000)) << "the form refused, yet the program ended";
  const DWORD thread = GetWindowThreadProcessId(frame, nullptr);
  GUITHREADINFO info = {sizeof info};
  EXPECT_TRUE(vqtest::PumpUntil(
      [&] {
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(thread, &info) && info.hwndFocus == edit && info.hwndCaret == edit;
      },
      5000))
      << "the edit has no caret after the refused close (focus " << info.hwndFocus << ", caret " << info.hwndCaret
      << ")";
  Press({'Z'});
  EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(edit) == L"typedz"; }, 5000));
  TerminateProcess(sim.pi.hProcess, 0);
  DestroyWindow(sink);
}
