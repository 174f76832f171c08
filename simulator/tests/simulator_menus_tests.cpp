// The form windows' menus in the real simulator on a copy of the fixture
// project without an application menu: the simulator's own menu on the
// frame's bar (Help by Alt+H, Reload by Ctrl+F5), the Device popup that a
// right click on a child form window or on a dialog form window opens, its
// commands (SourceView, Reload, Alway on Top, Disabled warning message,
// About) and their check marks, and a caption-less dialog form dragged by
// its form with the real mouse.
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

#include "simulator_run_util.h"

namespace fs = std::filesystem;

namespace {

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"SimulatorMenusTests") {}
};
CTestApp theApp;

std::wstring TestFolder() { return vqtest::TestProgramFolder(); }

const char kPlainMdi[] =
    "<MDIInfo><Forms><Form Id=\"plain\" InitURL=\"Main::plain\" AutoStart=\"true\" Left=\"20\" Top=\"20\" "
    "Width=\"400\" Height=\"250\"/></Forms></MDIInfo>";

// Forms without components where the tests click.
const char kPlain[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
    "\t<Form Id=\"plain\" Title=\"Plain\" Width=\"400\" Height=\"250\" OnLoad=\"plain_OnLoad\">\n"
    "\t\t<Static Id=\"Label\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"16\" Text=\"plain\"/>\n"
    "\t</Form>\n"
    "\t<Script><![CDATA[\nfunction plain_OnLoad(obj) {\n\ttrace(\"plain loaded\");\n}\n]]></Script>\n</Window>\n";
const char kNote[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
    "\t<Form Id=\"note\" Title=\"Note\" Width=\"300\" Height=\"200\">\n"
    "\t\t<Static Id=\"Label\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"16\" Text=\"note\"/>\n"
    "\t</Form>\n</Window>\n";
// A dialog form whose form refuses to close.
const char kKeep[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
    "\t<Form Id=\"keep\" Title=\"Keep\" Width=\"300\" Height=\"200\" OnClosing=\"keep_OnClosing\">\n"
    "\t\t<Static Id=\"Label\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"16\" Text=\"keep\"/>\n"
    "\t</Form>\n"
    "\t<Script><![CDATA[\nfunction keep_OnClosing(obj) {\n\ttrace(\"keep asked\");\n\treturn -1;\n}\n]]></Script>\n"
    "</Window>\n";

// A copy of the fixture project with the MDI element above, the forms
// plain and note, and the menu text given in place of its Menu element
// (none: the simulator's own menu stays).
std::wstring PlainProject(const std::string& menu = "") {
  const std::wstring start = simtest::CopyFixtureProject(L"simulator_menus_", [&](std::string& s) {
    if (!simtest::ReplaceElement(s, "MDIInfo", kPlainMdi) || !simtest::ReplaceElement(s, "Menu", menu)) return false;
    simtest::DropDockBars(s);  // the dialog forms' controls follow the start form's
    return true;
  });
  if (!start.empty()) simtest::WriteForms(start, {{L"plain.xml", kPlain}, {L"note.xml", kNote}, {L"keep.xml", kKeep}});
  return start;
}

std::wstring Log() { return simtest::TempFile(L"simulator_menus_calls.log"); }
std::string LogText() {
  std::ifstream in(fs::path(Log()), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// With the controls' call log and test channel.
class Simulator : public simtest::SimulatorProcess {
 public:
  explicit Simulator(const std::wstring& commandLine) : SimulatorProcess(commandLine, Log()) {}
  bool Fire(const std::wstring& command) { return QzRuntimeSendCommand(pi.dwProcessId, command.c_str()) == 1; }
};

HWND TopOf(DWORD pid, const std::wstring& caption, const std::wstring& cls = L"") {
  return simtest::WaitForTopWindow(pid, caption, cls);
}
using simtest::ViewOf;
using simtest::ChildTitled;
// A form window's X control: its child that is not the status bar.
HWND ControlOf(HWND window) {
  for (HWND w = GetWindow(window, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (vqtest::ClassOf(w) != L"msctls_statusbar32") return w;
  return nullptr;
}
HWND OpenPopup(DWORD pid) { return vqtest::TopWindowOf(pid, L"", L"#32768"); }
bool PopupClosed(DWORD pid) {
  return vqtest::PumpUntil([&] { HWND p = OpenPopup(pid); return !p || !IsWindowVisible(p); }, 5000);
}

// The visible top-level windows of pid that hold the script editor.
int SourceViewCount(DWORD pid) { return (int)simtest::SourceViewCount(pid); }
HWND SourceViewShowing(DWORD pid, const std::wstring& part) {
  struct Q {
    DWORD pid;
    std::wstring part;
    HWND found;
  } q{pid, part, nullptr};
  EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        Q* q = (Q*)lp;
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        HWND editor = owner == q->pid ? FindWindowExW(w, nullptr, L"Scintilla320", nullptr) : nullptr;
        if (editor && IsWindowVisible(w) && vqtest::WindowText(editor).find(q->part) != std::wstring::npos)
          q->found = w;
        return TRUE;
      },
      (LPARAM)&q);
  return q.found;
}

// The Device popup opened by a right click with the real mouse at a point
// of the form window's X control; null when none opened.
HWND RightClick(DWORD pid, HWND window, POINT at) {
  SetForegroundWindow(GetAncestor(window, GA_ROOT));
  vqtest::PumpFor(200);
  vqtest::SendClick(vqtest::ClientToScreenPt(ControlOf(window), at), true);
  HWND popup = nullptr;
  vqtest::PumpUntil([&] { return (popup = OpenPopup(pid)) != nullptr && IsWindowVisible(popup); }, 5000);
  vqtest::PumpFor(200);
  return popup;
}
void Key(HWND popup, UINT vk) {
  PostMessageW(popup, WM_KEYDOWN, vk, 0);
  PostMessageW(popup, WM_KEYUP, vk, 0xC0000001);
  vqtest::PumpFor(80);
}
void Char(HWND popup, wchar_t ch) {
  PostMessageW(popup, WM_CHAR, ch, 0);
  vqtest::PumpFor(80);
}

// Rows of the popup's check column that hold menu-text pixels: one range
// per check mark or dot, top to bottom (screen rows).
std::vector<int> CheckRows(HWND popup) {
  RECT r;
  GetWindowRect(popup, &r);
  r.right = r.left + 24;
  const vqtest::ScreenImage image = vqtest::GrabScreen(r);
  const COLORREF ink = GetSysColor(COLOR_MENUTEXT);
  const unsigned want = (GetRValue(ink) << 16) | (GetGValue(ink) << 8) | GetBValue(ink);
  std::vector<int> rows;
  for (int y = 4; y < image.height - 4; ++y) {
    bool any = false;
    for (int x = 4; x < image.width; ++x) any = any || image.At(x, y) == want;
    if (any && (rows.empty() || rows.back() < y - 1)) rows.push_back(y);
    else if (any) rows.back() = y;  // the range's last row, kept as its end
  }
  return rows;
}

// Six entries (five lines and a separator), not the nine of File.
bool LooksLikeTheDevicePopup(HWND popup) {
  RECT r;
  GetClientRect(popup, &r);
  const int line = std::max(GetSystemMetrics(SM_CYMENU), 19);
  const int expected = 5 * line + GetSystemMetrics(SM_CYMENU) / 2;
  return r.bottom >= expected && r.bottom <= expected + 12;
}

DWORD StoredDisableWarning(bool* present) {
  DWORD value = 0, size = sizeof(value);
  *present = RegGetValueW(HKEY_CURRENT_USER, L"SOFTWARE\\AppDataLow\\SoftWare\\Orvantek\\velquin320U\\Settings",
                          L"DisableWarning", RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS;
  return value;
}

class SimulatorMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER,
                                             L"SOFTWARE\\AppDataLow\\SoftWare\\Orvantek\\velquin320U\\Settings", 0,
                                             nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    const DWORD off = 0;
    RegSetValueExW(key, L"DisableWarning", 0, REG_DWORD, (const BYTE*)&off, sizeof off);
    RegCloseKey(key);
  }
  // The simulator on the plain project, with its child loaded.
  bool Start(Simulator& sim, HWND& frame, HWND& child) {
    if (!sim.started) return false;
    frame = TopOf(sim.pi.dwProcessId, L"Fixture - Plain");
    if (!frame) return false;
    vqtest::PumpUntil([&] { return (child = ChildTitled(ViewOf(frame), L"Plain")) != nullptr; }, 10000);
    return child && vqtest::PumpUntil([&] { return IsWindowVisible(ControlOf(child)) != FALSE; }, 10000);
  }
  std::wstring m_start = PlainProject();
};

}  // namespace

// A right click on a child form window opens the Device popup at the
// pointer; its commands act: Alway on Top (mnemonic T) puts the frame on
// top and takes it off again, each time with its check mark; Disabled
// warning message stores the runtime's setting; SourceView shows the
// child's form; Reload loads the form again; About shows the about box.
TEST_F(SimulatorMenus, ARightClickOnAChildOpensTheDevicePopupWhoseCommandsAct) {
  ASSERT_FALSE(m_start.empty());
  Simulator sim(L"-k Fixture -x \"" + m_start + L"\" -Wd 900 -Ht 600");
  HWND frame = nullptr, child = nullptr;
  ASSERT_TRUE(Start(sim, frame, child));
  const DWORD pid = sim.pi.dwProcessId;
  const POINT at = {300, 180};

  HWND popup = RightClick(pid, child, at);
  ASSERT_NE(nullptr, popup) << "no popup after the right click";
  EXPECT_TRUE(LooksLikeTheDevicePopup(popup));
  RECT pr;
  GetWindowRect(popup, &pr);
  const POINT screen = vqtest::ClientToScreenPt(ControlOf(child), at);
  EXPECT_NEAR(screen.x, pr.left, 2) << "the popup is not at the pointer";
  EXPECT_NEAR(screen.y, pr.top, 2);
  EXPECT_TRUE(CheckRows(popup).empty()) << "a check mark while both flags are off";
  Char(popup, L't');
  ASSERT_TRUE(PopupClosed(pid));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return (GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }, 3000))
      << "Alway on Top did not put the frame on top";

  // Checked now: one mark, in the third line.
  popup = RightClick(pid, child, at);
  ASSERT_NE(nullptr, popup);
  const std::vector<int> topmostRows = CheckRows(popup);
  ASSERT_EQ(1u, topmostRows.size()) << "Alway on Top shows no check mark";
  EXPECT_TRUE(vqtest::CaptureWindowPng(popup, TestFolder() + L"simulator_device_popup.png"));
  // Disabled warning message: the fourth line.
  for (int i = 0; i < 4; ++i) Key(popup, VK_DOWN);
  Key(popup, VK_RETURN);
  ASSERT_TRUE(PopupClosed(pid));
  bool present = false;
  EXPECT_TRUE(vqtest::PumpUntil([&] { return StoredDisableWarning(&present) == 1; }, 3000))
      << "the runtime's DisableWarning was not stored";

  popup = RightClick(pid, child, at);
  ASSERT_NE(nullptr, popup);
  const std::vector<int> bothRows = CheckRows(popup);
  ASSERT_EQ(2u, bothRows.size()) << "two check marks expected";
  EXPECT_NEAR(topmostRows[0], bothRows[0], 1);
  EXPECT_GT(bothRows[1], bothRows[0] + 10) << "the warning's mark is not below the other";
  Char(popup, L't');  // off again
  ASSERT_TRUE(PopupClosed(pid));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return (GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_TOPMOST) == 0; }, 3000));

  // SourceView, the first line: the child's form in a source view.
  popup = RightClick(pid, child, at);
  ASSERT_NE(nullptr, popup);
  Key(popup, VK_DOWN);
  Key(popup, VK_RETURN);
  ASSERT_TRUE(PopupClosed(pid));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return SourceViewShowing(pid, L"Id=\"plain\"") != nullptr; }, 10000))
      << "no source view of the child's form";

  // Reload, the second line: the form is built again where the window stands.
  SetWindowPos(child, nullptr, 60, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT before;
  GetWindowRect(child, &before);
  popup = RightClick(pid, child, at);
  ASSERT_NE(nullptr, popup);
  Key(popup, VK_DOWN);
  Key(popup, VK_DOWN);
  Key(popup, VK_RETURN);
  ASSERT_TRUE(PopupClosed(pid));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return LogText().find("M37(") != std::string::npos; }, 5000))
      << "the form was not reloaded";
  // The form's next size request keeps the window where it stood.
  ASSERT_TRUE(sim.Fire(L"fire X#1000 1 o:form i:400 i:250"));
  vqtest::PumpFor(300);
  RECT after;
  GetWindowRect(child, &after);
  EXPECT_EQ((std::vector<LONG>{before.left, before.top}), (std::vector<LONG>{after.left, after.top}));

  // About (mnemonic A).
  popup = RightClick(pid, child, at);
  ASSERT_NE(nullptr, popup);
  Char(popup, L'a');
  HWND about = TopOf(pid, L"About Velquin");
  ASSERT_NE(nullptr, about) << "About did not show the about box";
  PostMessageW(about, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(about); }, 5000));

  // Escape leaves the popup without a command.
  const int views = SourceViewCount(pid);
  popup = RightClick(pid, child, at);
  ASSERT_NE(nullptr, popup);
  Key(popup, VK_ESCAPE);
  ASSERT_TRUE(PopupClosed(pid));
  vqtest::PumpFor(300);
  EXPECT_EQ(views, SourceViewCount(pid));
  EXPECT_EQ(nullptr, vqtest::TopWindowOf(pid, L"About Velquin"));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// A dialog form's right click opens the same popup, whose commands act on
// the dialog's form: SourceView shows the dialog's form, About the about box.
TEST_F(SimulatorMenus, ARightClickOnADialogFormOpensTheDevicePopupForItsForm) {
  ASSERT_FALSE(m_start.empty());
  Simulator sim(L"-k Fixture -x \"" + m_start + L"\" -Wd 900 -Ht 600");
  HWND frame = nullptr, child = nullptr;
  ASSERT_TRUE(Start(sim, frame, child));
  const DWORD pid = sim.pi.dwProcessId;
  ASSERT_TRUE(sim.Fire(L"fire X#1000 6 o:form s:Main::note s:arg s:width=300,height=200 i:200 i:150 i:0 i:0"));
  HWND note = TopOf(pid, L"Note");
  ASSERT_NE(nullptr, note);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return IsWindowVisible(note) != FALSE; }, 5000));
  HWND popup = RightClick(pid, note, POINT{200, 150});
  ASSERT_NE(nullptr, popup) << "no popup after the right click on the dialog form";
  EXPECT_TRUE(LooksLikeTheDevicePopup(popup));
  Key(popup, VK_DOWN);
  Key(popup, VK_RETURN);
  ASSERT_TRUE(PopupClosed(pid));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return SourceViewShowing(pid, L"Id=\"note\"") != nullptr; }, 10000))
      << "no source view of the dialog's form";
  EXPECT_EQ(nullptr, SourceViewShowing(pid, L"Id=\"plain\"")) << "the child's form was shown instead";

  popup = RightClick(pid, note, POINT{200, 150});
  ASSERT_NE(nullptr, popup);
  Char(popup, L'a');
  HWND about = TopOf(pid, L"About Velquin");
  ASSERT_NE(nullptr, about);
  PostMessageW(about, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(about); }, 5000));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// WM_CLOSE (from another program or the task bar) closes a modeless dialog
// form as its close box does: when its form agrees, and not otherwise.
TEST_F(SimulatorMenus, WMCloseClosesAModelessDialogFormWhenItsFormAgrees) {
  ASSERT_FALSE(m_start.empty());
  Simulator sim(L"-k Fixture -x \"" + m_start + L"\" -Wd 900 -Ht 600");
  HWND frame = nullptr, child = nullptr;
  ASSERT_TRUE(Start(sim, frame, child));
  const DWORD pid = sim.pi.dwProcessId;
  struct Case {
    const wchar_t* form;
    const wchar_t* caption;
    bool closes;
  } cases[] = {{L"note", L"Note", true}, {L"keep", L"Keep", false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(sim.Fire(std::wstring(L"fire X#1000 6 o:form s:Main::") + c.form +
                         L" s:arg s:width=300,height=200 i:150 i:120 i:0 i:0"));
    HWND dialog = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil([&] {
      dialog = vqtest::TopWindowOf(pid, c.caption);
      return dialog && IsWindowVisible(dialog);
    }, 5000)) << c.form;
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    if (c.closes) {
      EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(dialog); }, 5000)) << c.form << " stayed open";
    } else {
      vqtest::PumpFor(1000);
      EXPECT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog)) << c.form << " closed although its form refused";
    }
  }
  EXPECT_TRUE(IsWindow(child)) << "the opener closed with its dialog";
  // The dialog that refuses keeps the frame open too; the run is ended
  // from outside.
}

namespace {
// A press with the real mouse at a point of the form, the form's drag
// request (X event 42, not waited for: the drag runs inside it), four moves
// and the release; answers how far the window moved.
POINT DragByForm(Simulator& sim, HWND window, const std::wstring& control) {
  RECT before;
  GetWindowRect(window, &before);
  POINT at = {5, 5};
  ClientToScreen(ControlOf(window), &at);
  SetForegroundWindow(window);
  vqtest::PumpFor(200);
  vqtest::SendMouseButton(at, true);
  vqtest::PumpFor(200);
  const std::wstring fire = L"fire " + control + L" 42 o:form i:1 i:5 i:5";
  QzRuntimeSendCommand(sim.pi.dwProcessId, fire.c_str(), 300);
  for (int step = 1; step <= 4; ++step) {
    SetCursorPos(at.x + 10 * step, at.y + 8 * step);
    vqtest::PumpFor(100);
  }
  vqtest::SendMouseButton(POINT{at.x + 40, at.y + 32}, false);
  vqtest::PumpFor(500);
  RECT after;
  GetWindowRect(window, &after);
  return POINT{after.left - before.left, after.top - before.top};
}
}  // namespace

// A dialog form without a caption follows the mouse from its form's drag
// request; one whose options say "nomove", or one with a caption, stays.
TEST_F(SimulatorMenus, ACaptionlessDialogFormIsDraggedByItsForm) {
  ASSERT_FALSE(m_start.empty());
  Simulator sim(L"-k Fixture -x \"" + m_start + L"\" -Wd 900 -Ht 600");
  HWND frame = nullptr, child = nullptr;
  ASSERT_TRUE(Start(sim, frame, child));
  const DWORD pid = sim.pi.dwProcessId;
  struct Case {
    const wchar_t* options;
    bool moves;
  } cases[] = {
      {L"title=0,width=300,height=200", true},
      {L"title=0,nomove=1,width=300,height=200", false},
      {L"width=300,height=200", false},
  };
  int control = 1001;
  for (const Case& c : cases) {
    ASSERT_TRUE(sim.Fire(std::wstring(L"fire X#1000 6 o:form s:Main::note s:arg s:") + c.options +
                         L" i:150 i:120 i:0 i:0"));
    HWND note = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil([&] {
      note = vqtest::TopWindowOf(pid, L"Note");
      return note && IsWindowVisible(note);
    }, 5000)) << c.options;
    const POINT moved = DragByForm(sim, note, L"X#" + std::to_wstring(control++));
    if (c.moves)
      EXPECT_EQ((std::vector<LONG>{40, 32}), (std::vector<LONG>{moved.x, moved.y})) << c.options;
    else
      EXPECT_EQ((std::vector<LONG>{0, 0}), (std::vector<LONG>{moved.x, moved.y})) << c.options;
    PostMessageW(note, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(note); }, 5000));
  }
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

namespace {
using simtest::SendAltKey;
}  // namespace

// Without an application menu the bar shows the simulator's own menu:
// Help(&H) by Alt+H opens "Velquin320 Info(&A)...", which shows the about
// box; Ctrl+F5 reloads the active child's form.
TEST_F(SimulatorMenus, TheSimulatorsOwnMenuIsOnTheBarWithoutAnApplicationMenu) {
  ASSERT_FALSE(m_start.empty());
  Simulator sim(L"-k Fixture -x \"" + m_start + L"\" -Wd 900 -Ht 600");
  HWND frame = nullptr, child = nullptr;
  ASSERT_TRUE(Start(sim, frame, child));
  const DWORD pid = sim.pi.dwProcessId;
  HWND bar = simtest::MenuBarWindow(frame);
  ASSERT_NE(nullptr, bar);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_resource_menu.png"));
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  SendAltKey('H');
  HWND popup = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (popup = OpenPopup(pid)) != nullptr && IsWindowVisible(popup); }, 5000))
      << "Alt+H opened no popup";
  vqtest::PumpFor(200);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_resource_menu_help.png"));
  Key(popup, VK_DOWN);  // its one entry
  Key(popup, VK_RETURN);
  HWND about = TopOf(pid, L"About Velquin");
  ASSERT_NE(nullptr, about) << "Help's entry did not show the about box";
  PostMessageW(about, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(about); }, 5000));

  // Ctrl+F5: the frame's key for Reload, carried out by the active child.
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  EXPECT_EQ(std::string::npos, LogText().find("M37("));
  vqtest::SendKey(VK_F5, false, true);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return LogText().find("M37(") != std::string::npos; }, 5000))
      << "Ctrl+F5 did not reload the child's form";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

namespace {
const char kFormsMenu[] =
    "<Menu><Item Text=\"&amp;Forms\"><Item Text=\"&amp;Orders\" url=\"Main::orders\"/>"
    "<Item Text=\"&amp;Details\" url=\"Main::popup\" Enable=\"false\"/></Item></Menu>"
    "<OtherMenu><Item Text=\"&amp;Other\"><Item Text=\"&amp;Details\" url=\"Main::popup\"/></Item></OtherMenu>";
}  // namespace

// A child whose form has a menu (X event 21) takes the frame's commands:
// a form URL, which the frame's own menu cannot open, opens in the active
// child; a disabled command does not, also when its id is posted; after
// the application hands over another menu (P event 7) the child's commands
// are the new menu's.
TEST_F(SimulatorMenus, AChildsFormMenuOpensItsFormURLsInTheChild) {
  const std::wstring start = PlainProject(kFormsMenu);
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 900 -Ht 600");
  HWND frame = nullptr, child = nullptr;
  ASSERT_TRUE(Start(sim, frame, child));
  const UINT orders = 257, details = 258;
  PostMessageW(frame, WM_COMMAND, orders, 0);
  vqtest::PumpFor(1000);
  EXPECT_EQ(L"Plain", vqtest::WindowText(child)) << "the frame's menu opened a form URL";

  ASSERT_TRUE(sim.Fire(L"fire X#1000 21 o:form"));
  PostMessageW(frame, WM_COMMAND, details, 0);
  vqtest::PumpFor(1000);
  EXPECT_EQ(L"Plain", vqtest::WindowText(child)) << "a disabled command ran";
  PostMessageW(frame, WM_COMMAND, orders, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(child) == L"Orders"; }, 10000))
      << "the form URL did not open in the child";
  EXPECT_NE(std::string::npos, LogText().find("PUT3(s:Main::orders)"));

  ASSERT_TRUE(sim.Fire(L"fire P 7 o:elem:OtherMenu s:Fixture s: s:"));
  vqtest::PumpFor(300);
  PostMessageW(frame, WM_COMMAND, orders, 0);  // now the other menu's first command
  EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(child) == L"Details"; }, 10000))
      << "the child kept the old menu's commands";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}
