// The frame's start on fixture projects whose frame object asks for it: a
// hidden frame whose start forms still open, the client view's background
// colour, the single form's border, the session URL run when no AutoStart
// form opened (a script, a call, a session dialog form), and the start dialog with its
// start image while the runtime's start has not finished.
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
  CTestApp() : CWinApp(L"SimulatorStartTests") {}
};
CTestApp theApp;

std::wstring TestFolder() { return vqtest::TestProgramFolder(); }
std::wstring Handle(HWND w) { return std::to_wstring((int)(INT_PTR)w); }

// The trace texts that came to the stand-in designer window, in order.
std::vector<std::wstring>& g_traces = simtest::TraceTexts();
HWND MakeSink() { return simtest::MakeTraceSink(); }
int TraceIndex(const std::wstring& text) {
  for (size_t i = 0; i < g_traces.size(); ++i)
    if (g_traces[i] == text) return (int)i;
  return -1;
}

// The start form: it says when it has loaded.
const char kFirst[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
    "\t<Form Id=\"first\" Title=\"First\" Width=\"300\" Height=\"200\" OnLoad=\"first_OnLoad\">\n"
    "\t\t<Static Id=\"Static0\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"16\" Text=\"First\"/>\n"
    "\t</Form>\n"
    "\t<Script><![CDATA[\nfunction first_OnLoad(obj) {\n\ttrace(\"form loaded\");\n}\n]]></Script>\n</Window>\n";

// The session dialog's form: Enter closes it with a value, Cancel ends the application.
const char kLogin[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
    "\t<Form Id=\"login\" Title=\"Login\" Width=\"300\" Height=\"150\">\n"
    "\t\t<Button Id=\"Enter\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"24\" Text=\"Enter\" OnClick=\"Enter_OnClick\"/>\n"
    "\t\t<Button Id=\"Cancel\" Left=\"120\" Top=\"8\" Width=\"100\" Height=\"24\" Text=\"Cancel\" OnClick=\"Cancel_OnClick\"/>\n"
    "\t</Form>\n"
    "\t<Script><![CDATA[\nfunction Enter_OnClick(obj, nX, nY) {\n\ttrace(\"signed in\");\n\tClose(\"ok\");\n}\n"
    "function Cancel_OnClick(obj, nX, nY) {\n\tExit();\n}\n]]></Script>\n</Window>\n";

const char kMdiInfo[] =
    "<MDIInfo>\n"
    "\t\t<Shortcuts ImageID=\"logo\">\n"
    "\t\t\t<Shortcut Form=\"orders\" Text=\"Orders\" Left=\"300\" Top=\"200\"/>\n"
    "\t\t</Shortcuts>\n"
    "\t\t<Forms>\n"
    "\t\t\t<Form Id=\"first\" InitURL=\"Main::first\" AutoStart=\"true\" Left=\"20\" Top=\"20\" Width=\"300\" "
    "Height=\"200\"/>\n"
    "\t\t\t<Form Id=\"orders\" InitURL=\"Main::orders\" Left=\"60\" Top=\"40\" Width=\"480\" Height=\"320\"/>\n"
    "\t\t</Forms>\n"
    "\t</MDIInfo>";

// The same forms and shortcut, none of them AutoStart.
const char kMdiInfoNoAutoStart[] =
    "<MDIInfo>\n"
    "\t\t<Shortcuts ImageID=\"logo\">\n"
    "\t\t\t<Shortcut Form=\"orders\" Text=\"Orders\" Left=\"300\" Top=\"200\"/>\n"
    "\t\t</Shortcuts>\n"
    "\t\t<Forms>\n"
    "\t\t\t<Form Id=\"first\" InitURL=\"Main::first\" Left=\"20\" Top=\"20\" Width=\"300\" Height=\"200\"/>\n"
    "\t\t\t<Form Id=\"orders\" InitURL=\"Main::orders\" Left=\"60\" Top=\"40\" Width=\"480\" Height=\"320\"/>\n"
    "\t\t</Forms>\n"
    "\t</MDIInfo>";

// A copy of the fixture project with frameAttributes added to its frame
// object, its MDIInfo replaced by mdiInfo (removed when empty), and the
// start and session forms beside its own.
std::wstring Project(const std::string& frameAttributes, const char* mdiInfo = kMdiInfo) {
  const std::wstring start = simtest::CopyFixtureProject(L"simulator_start_", [&](std::string& s) {
    if (s.find("<ConnectGroup ") == std::string::npos || !simtest::ReplaceElement(s, "MDIInfo", mdiInfo)) return false;
    s.insert(s.find("<ConnectGroup ") + 14, frameAttributes + " ");
    return true;
  });
  if (!start.empty()) simtest::WriteForms(start, {{L"first.xml", kFirst}, {L"login.xml", kLogin}});
  return start;
}

std::wstring Log() { return simtest::TempFile(L"simulator_start_calls.log"); }

class Simulator : public simtest::SimulatorProcess {
 public:
  // later: the runtime answers its start as not finished (the start dialog runs).
  explicit Simulator(const std::wstring& commandLine, bool channel = false, bool later = false)
      : SimulatorProcess(commandLine, channel || later ? Log() : L"",
                         later ? std::vector<std::pair<std::wstring, std::wstring>>{{L"QZ_RUNTIME_START_LATER", L"1"}}
                               : std::vector<std::pair<std::wstring, std::wstring>>{}) {}
};

// A top-level window of the process by its caption, shown or not.
HWND AnyTopOf(DWORD pid, const std::wstring& caption) {
  struct Found {
    DWORD pid;
    std::wstring caption;
    HWND hwnd = nullptr;
  } f{pid, caption};
  EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        Found* f = (Found*)lp;
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != f->pid || vqtest::WindowText(w) != f->caption) return TRUE;
        f->hwnd = w;
        return FALSE;
      },
      (LPARAM)&f);
  return f.hwnd;
}
HWND WaitAnyTop(DWORD pid, const std::wstring& caption, DWORD ms = 20000) {
  HWND w = nullptr;
  vqtest::PumpUntil([&] { return (w = AnyTopOf(pid, caption)) != nullptr; }, ms);
  return w;
}
HWND WaitTop(DWORD pid, const std::wstring& caption, DWORD ms = 20000) {
  HWND w = nullptr;
  vqtest::PumpUntil([&] { return (w = vqtest::TopWindowOf(pid, caption)) != nullptr; }, ms);
  return w;
}

using simtest::ViewOf;
using simtest::ChildTitled;

// A picture file of one colour (24 bits, bottom-up).
bool WriteBitmap(const std::wstring& path, int w, int h, COLORREF colour) {
  const int stride = (w * 3 + 3) & ~3;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info, info.biWidth = w, info.biHeight = h, info.biPlanes = 1, info.biBitCount = 24;
  info.biSizeImage = stride * h;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + info.biSizeImage;
  std::vector<BYTE> pixels(info.biSizeImage, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* p = &pixels[y * stride + x * 3];
      p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
    }
  std::ofstream out(fs::path(path), std::ios::binary | std::ios::trunc);
  out.write((const char*)&file, sizeof file);
  out.write((const char*)&info, sizeof info);
  out.write((const char*)pixels.data(), pixels.size());
  return out.good();
}

class SimulatorStart : public ::testing::Test {
 protected:
  void SetUp() override {
    g_traces.clear();
    simtest::TracePending().clear();
    m_sink = MakeSink();
    ASSERT_NE(nullptr, m_sink);
  }
  void TearDown() override { DestroyWindow(m_sink); }
  std::wstring Line(const std::wstring& start, const std::wstring& more = L"") {
    return L"-k Fixture -x \"" + start + L"\" -Wd 900 -Ht 600 -Q " + Handle(m_sink) + more;
  }
  HWND m_sink = nullptr;
};

}  // namespace

// HideFrame: the frame stays hidden, its start forms still open in it (the
// AutoStart child, or the one form alone), and the application can still
// end the program.
TEST_F(SimulatorStart, AHiddenFrameOpensItsStartFormsAndTheProgramStillEnds) {
  struct Case {
    const char* mdiInfo;
    const wchar_t* caption;
  } cases[] = {{kMdiInfo, L"Fixture - First"}, {"", L"Fixture"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.caption, c.caption + wcslen(c.caption)));
    g_traces.clear();
    const std::wstring start = Project("HideFrame=\"true\"", c.mdiInfo);
    ASSERT_FALSE(start.empty());
    Simulator sim(Line(start), true);
    ASSERT_TRUE(sim.started);
    HWND frame = WaitAnyTop(sim.pi.dwProcessId, c.caption);
    ASSERT_NE(nullptr, frame) << "no frame";
    if (*c.mdiInfo) {
      ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildTitled(ViewOf(frame), L"First") != nullptr; }, 10000));
      ASSERT_TRUE(vqtest::PumpUntil([&] { return TraceIndex(L"form loaded") >= 0; }, 10000));
    } else {
      ASSERT_TRUE(vqtest::PumpUntil([&] { return vqtest::ChildByText(frame, L"Customer orders") != nullptr; }, 10000))
          << "the one form did not open in the hidden frame";
    }
    vqtest::PumpFor(500);
    EXPECT_FALSE(IsWindowVisible(frame)) << "HideFrame: the frame showed itself";
    // The application's Exit (P event 17) still ends the program.
    ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire P 17"));
    ASSERT_TRUE(sim.Ended()) << "the hidden frame's application could not end";
    EXPECT_EQ(0u, sim.ExitCode());
  }
}

// A hidden frame comes out after the application's modal dialog form.
TEST_F(SimulatorStart, AHiddenFrameShowsAfterTheApplicationsModalDialog) {
  const std::wstring start = Project("HideFrame=\"true\"");
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start), true);
  ASSERT_TRUE(sim.started);
  HWND frame = WaitAnyTop(sim.pi.dwProcessId, L"Fixture - First");
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return TraceIndex(L"form loaded") >= 0; }, 10000));
  EXPECT_FALSE(IsWindowVisible(frame));
  // The channel's call waits while the dialog runs: it is let go early.
  QzRuntimeSendCommand(sim.pi.dwProcessId,
                       L"fire P 16 o:elem:ConnectGroup s:Main::login s: s:width=300,height=150 i:-1 i:-1 i:0 i:0", 300);
  HWND login = WaitTop(sim.pi.dwProcessId, L"Login");
  ASSERT_NE(nullptr, login);
  EXPECT_FALSE(IsWindowVisible(frame)) << "the frame showed before the dialog ended";
  HWND enter = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (enter = vqtest::ChildByText(login, L"Enter")) != nullptr; }, 10000));
  ASSERT_TRUE(simtest::ClickButton(enter)) << "the button is not where its window shows it";
  EXPECT_TRUE(vqtest::PumpUntil([&] { return IsWindowVisible(frame) != FALSE; }, 10000))
      << "the hidden frame stayed hidden after the dialog";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  EXPECT_EQ(0u, sim.ExitCode());
}

// Without HideFrame (and with it false) the frame shows as before.
TEST_F(SimulatorStart, AFrameNotAskedToHideShows) {
  for (const char* attributes : {"", "HideFrame=\"false\""}) {
    SCOPED_TRACE(attributes);
    const std::wstring start = Project(attributes);
    ASSERT_FALSE(start.empty());
    Simulator sim(Line(start));
    ASSERT_TRUE(sim.started);
    HWND frame = WaitTop(sim.pi.dwProcessId, L"Fixture - First");
    ASSERT_NE(nullptr, frame) << "the frame did not show";
    PostMessageW(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(sim.Ended());
    EXPECT_EQ(0u, sim.ExitCode());
  }
}

// BKColor: the client view's background is the frame object's colour, the
// system's application-workspace colour without one.
TEST_F(SimulatorStart, TheClientViewPaintsTheFramesBackgroundColour) {
  struct Case {
    const char* attributes;
    COLORREF expected;
    const wchar_t* screenshot;
  } cases[] = {{"BKColor=\"#C03080\"", RGB(0xC0, 0x30, 0x80), L"simulator_frame_bkcolor.png"},
               {"BKColor=\"HIGHLIGHT\"", GetSysColor(COLOR_HIGHLIGHT), nullptr},
               {"", GetSysColor(COLOR_APPWORKSPACE), nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    const std::wstring start = Project(c.attributes);
    ASSERT_FALSE(start.empty());
    Simulator sim(Line(start));
    ASSERT_TRUE(sim.started);
    HWND frame = WaitTop(sim.pi.dwProcessId, L"Fixture - First");
    ASSERT_NE(nullptr, frame);
    HWND view = ViewOf(frame);
    ASSERT_NE(nullptr, view);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildTitled(view, L"First") != nullptr; }, 10000));
    SetForegroundWindow(frame);
    vqtest::PumpFor(800);
    // Right of the start form (20..~330) and above the shortcut at (300, 200).
    RECT client;
    GetClientRect(view, &client);
    POINT at = vqtest::ClientToScreenPt(view, POINT{client.right - 40, 40});
    RECT probe = {at.x, at.y, at.x + 4, at.y + 4};
    vqtest::ScreenImage image = vqtest::GrabScreen(probe);
    ASSERT_EQ(4, image.width);
    const unsigned rgb = (GetRValue(c.expected) << 16) | (GetGValue(c.expected) << 8) | GetBValue(c.expected);
    EXPECT_EQ(rgb, image.At(1, 1)) << std::hex << image.At(1, 1);
    if (c.screenshot) EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + c.screenshot));
    PostMessageW(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(sim.Ended());
  }
}

// Border: one form alone has the client view's edge unless the frame
// object's Border is false.
TEST_F(SimulatorStart, BorderFalseTakesTheSingleFormsEdgeAway) {
  struct Case {
    const char* attributes;
    bool edge;
  } cases[] = {{"", true}, {"Border=\"false\"", false}, {"Border=\"0\"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    const std::wstring start = Project(c.attributes, "");
    ASSERT_FALSE(start.empty());
    Simulator sim(Line(start));
    ASSERT_TRUE(sim.started);
    HWND frame = WaitTop(sim.pi.dwProcessId, L"Fixture");
    ASSERT_NE(nullptr, frame);
    HWND x = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil([&] {
      for (HWND w = GetWindow(frame, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (GetDlgCtrlID(w) == 1000) x = w;
      return x != nullptr;
    }, 10000));
    EXPECT_EQ(c.edge, (GetWindowLongW(x, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(sim.Ended());
  }
}

// SessionURL as a script or a call runs in the application when no
// AutoStart form opened: in multi-window mode after the start forms were
// looked at, in single-form mode before the one form.
TEST_F(SimulatorStart, ASessionScriptRunsWhenNoStartFormOpened) {
  struct Case {
    const char* mdiInfo;
    const wchar_t* caption;
  } cases[] = {{kMdiInfoNoAutoStart, L"Fixture"}, {"", L"Fixture"}};
  for (const Case& c : cases)
    for (const char* session :
         {"script:trace(&quot;session ran&quot;)", "trace(&quot;session ran&quot;)", "expr:trace(&quot;session ran&quot;)"}) {
      SCOPED_TRACE(std::string(session) + (*c.mdiInfo ? " multi-window" : " single-form"));
      g_traces.clear();
      const std::wstring start = Project(std::string("SessionURL=\"") + session + "\"", c.mdiInfo);
      ASSERT_FALSE(start.empty());
      Simulator sim(Line(start));
      ASSERT_TRUE(sim.started);
      HWND frame = WaitTop(sim.pi.dwProcessId, c.caption);
      ASSERT_NE(nullptr, frame);
      EXPECT_TRUE(vqtest::PumpUntil([&] { return TraceIndex(L"session ran") >= 0; }, 10000))
          << "the session script did not run";
      PostMessageW(frame, WM_CLOSE, 0, 0);
      ASSERT_TRUE(sim.Ended());
      EXPECT_EQ(0u, sim.ExitCode());
    }
}

// An AutoStart form opened: the session URL is not run, and the frame still
// shows with its form (unless it is to stay hidden).
TEST_F(SimulatorStart, AStartedFormSkipsTheSessionAndTheFrameStillShows) {
  struct Case {
    const char* attributes;
    bool visible;
  } cases[] = {
      {"SessionURL=\"Main::login\" SessionOpenStyle=\"width=300,height=150\"", true},
      {"SessionURL=\"script:trace(&quot;session ran&quot;)\"", true},
      {"HideFrame=\"true\" SessionURL=\"Main::login\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    g_traces.clear();
    const std::wstring start = Project(c.attributes);
    ASSERT_FALSE(start.empty());
    Simulator sim(Line(start), true);
    ASSERT_TRUE(sim.started);
    HWND frame = WaitAnyTop(sim.pi.dwProcessId, L"Fixture - First");
    ASSERT_NE(nullptr, frame) << "the start form did not open";
    ASSERT_TRUE(vqtest::PumpUntil([&] { return TraceIndex(L"form loaded") >= 0; }, 10000));
    vqtest::PumpFor(800);
    EXPECT_EQ(nullptr, AnyTopOf(sim.pi.dwProcessId, L"Login")) << "the session dialog ran after a started form";
    EXPECT_EQ(-1, TraceIndex(L"session ran")) << "the session script ran after a started form";
    EXPECT_EQ(c.visible, IsWindowVisible(frame) != FALSE);
    ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire P 17"));
    ASSERT_TRUE(sim.Ended());
    EXPECT_EQ(0u, sim.ExitCode());
  }
}

// SessionURL naming a form, no AutoStart form: the modal session dialog of
// the style the frame object asks for runs over the shown frame; closed
// with a value, the application goes on.
TEST_F(SimulatorStart, ASessionDialogRunsWhenNoStartFormOpened) {
  const std::wstring start =
      Project("SessionURL=\"Main::login\" SessionOpenStyle=\"width=300,height=150\"", kMdiInfoNoAutoStart);
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start));
  ASSERT_TRUE(sim.started);
  HWND login = WaitTop(sim.pi.dwProcessId, L"Login");
  ASSERT_NE(nullptr, login) << "no session dialog";
  RECT client;
  GetClientRect(login, &client);
  EXPECT_EQ(300, client.right);
  EXPECT_EQ(150, client.bottom);
  HWND frame = AnyTopOf(sim.pi.dwProcessId, L"Fixture");
  ASSERT_NE(nullptr, frame);
  EXPECT_TRUE(IsWindowVisible(frame)) << "the frame shows behind its session dialog";
  EXPECT_EQ((HWND)frame, GetWindow(login, GW_OWNER));
  EXPECT_TRUE(vqtest::CaptureWindowPng(login, TestFolder() + L"simulator_session_dialog.png"));
  HWND enter = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (enter = vqtest::ChildByText(login, L"Enter")) != nullptr; }, 10000));
  ASSERT_TRUE(simtest::ClickButton(enter)) << "the button is not where its window shows it";
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(login); }, 10000)) << "the session dialog stayed";
  EXPECT_GE(TraceIndex(L"signed in"), 0);
  EXPECT_TRUE(IsWindow(frame) && IsWindowVisible(frame));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  EXPECT_EQ(0u, sim.ExitCode());
}

// A session dialog whose option text turns its close command off stays
// open on a close request (the user cannot step past it that way).
TEST_F(SimulatorStart, ASessionDialogWithoutItsCloseCommandIgnoresClose) {
  const std::wstring start =
      Project("SessionURL=\"Main::login\" SessionOpenStyle=\"closeflag=false,width=300,height=150\"",
              kMdiInfoNoAutoStart);
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start));
  ASSERT_TRUE(sim.started);
  HWND login = WaitTop(sim.pi.dwProcessId, L"Login");
  ASSERT_NE(nullptr, login);
  PostMessageW(login, WM_SYSCOMMAND, SC_CLOSE, 0);
  vqtest::PumpFor(800);
  EXPECT_TRUE(IsWindow(login)) << "the session dialog closed without its close command";
  HWND enter = vqtest::ChildByText(login, L"Enter");
  ASSERT_NE(nullptr, enter);
  ASSERT_TRUE(simtest::ClickButton(enter)) << "the button is not where its window shows it";
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(login); }, 10000));
  HWND frame = WaitTop(sim.pi.dwProcessId, L"Fixture");
  ASSERT_NE(nullptr, frame);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
}

// A session dialog whose form ends the application (-2) closes the frame
// (multi-window mode, and single-form mode before its one form opens); the
// program ends normally.
TEST_F(SimulatorStart, ASessionDialogEndingTheApplicationClosesTheFrame) {
  for (const char* mdiInfo : {kMdiInfoNoAutoStart, ""}) {
    SCOPED_TRACE(*mdiInfo ? "multi-window" : "single-form");
    const std::wstring start =
        Project("SessionURL=\"Main::login\" SessionOpenStyle=\"width=300 height=150\"", mdiInfo);
    ASSERT_FALSE(start.empty());
    Simulator sim(Line(start));
    ASSERT_TRUE(sim.started);
    HWND login = WaitTop(sim.pi.dwProcessId, L"Login");
    ASSERT_NE(nullptr, login);
    HWND cancel = nullptr;
    ASSERT_TRUE(
        vqtest::PumpUntil([&] { return (cancel = vqtest::ChildByText(login, L"Cancel")) != nullptr; }, 10000));
    EXPECT_TRUE(simtest::ClickButton(cancel)) << "the button is not where its window shows it";
    ASSERT_TRUE(sim.Ended()) << "the cancelled session left the frame open";
    EXPECT_EQ(0u, sim.ExitCode());
  }
}

// The application's exit while its session dialog runs (P event 17): the
// dialog ends, then the frame, and the program ends normally (no frame
// freed under the session, in either mode).
TEST_F(SimulatorStart, TheApplicationsExitDuringTheSessionDialogEndsTheProgram) {
  for (const char* mdiInfo : {kMdiInfoNoAutoStart, ""}) {
    SCOPED_TRACE(*mdiInfo ? "multi-window" : "single-form");
    const std::wstring start =
        Project("SessionURL=\"Main::login\" SessionOpenStyle=\"width=300,height=150\"", mdiInfo);
    ASSERT_FALSE(start.empty());
    Simulator sim(Line(start), true);
    ASSERT_TRUE(sim.started);
    HWND login = WaitTop(sim.pi.dwProcessId, L"Login");
    ASSERT_NE(nullptr, login);
    ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire P 17"));
    ASSERT_TRUE(sim.Ended()) << "the program stayed after the application's exit";
    EXPECT_EQ(0u, sim.ExitCode());
  }
}

// HideFrame with a session dialog: the frame stays hidden while the dialog
// runs, which stands in the task bar and is centred on the screen; the
// frame shows after the session.
TEST_F(SimulatorStart, AHiddenFramesSessionDialogIsCentredOnTheScreenAndTheFrameShowsAfter) {
  const std::wstring start =
      Project("HideFrame=\"true\" SessionURL=\"Main::login\" SessionOpenStyle=\"width=300,height=150\"",
              kMdiInfoNoAutoStart);
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start));
  ASSERT_TRUE(sim.started);
  HWND login = WaitTop(sim.pi.dwProcessId, L"Login");
  ASSERT_NE(nullptr, login);
  HWND frame = AnyTopOf(sim.pi.dwProcessId, L"Fixture");
  ASSERT_NE(nullptr, frame);
  EXPECT_FALSE(IsWindowVisible(frame));
  EXPECT_NE(0, GetWindowLongW(login, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  RECT r, screen;
  GetWindowRect(login, &r);
  GetWindowRect(GetDesktopWindow(), &screen);
  EXPECT_NEAR((screen.right - (r.right - r.left)) / 2, r.left, 1);
  EXPECT_NEAR((screen.bottom - (r.bottom - r.top)) / 2, r.top, 1);
  HWND enter = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (enter = vqtest::ChildByText(login, L"Enter")) != nullptr; }, 10000));
  ASSERT_TRUE(simtest::ClickButton(enter)) << "the button is not where its window shows it";
  frame = WaitTop(sim.pi.dwProcessId, L"Fixture");
  ASSERT_NE(nullptr, frame) << "the hidden frame did not show after its session";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  EXPECT_EQ(0u, sim.ExitCode());
}

namespace {
// The start dialog: a window of the process at the start image's size.
HWND WaitStartDialog(DWORD pid, int w, int h) {
  HWND found = nullptr;
  vqtest::PumpUntil([&] {
    struct Q {
      DWORD pid;
      int w, h;
      HWND hwnd;
    } q{pid, w, h, nullptr};
    EnumWindows(
        [](HWND win, LPARAM lp) -> BOOL {
          Q* q = (Q*)lp;
          DWORD owner = 0;
          GetWindowThreadProcessId(win, &owner);
          RECT r;
          GetWindowRect(win, &r);
          if (owner == q->pid && IsWindowVisible(win) && r.right - r.left == q->w && r.bottom - r.top == q->h)
            q->hwnd = win;
          return q->hwnd == nullptr;
        },
        (LPARAM)&q);
    return (found = q.hwnd) != nullptr;
  }, 20000);
  return found;
}
}  // namespace

// A start that has not finished at once: the start dialog shows the start
// image (-G) centred on the screen until the runtime reports the
// application loaded; then the frame shows with its start form.
TEST_F(SimulatorStart, TheStartDialogShowsTheStartImageUntilTheApplicationHasLoaded) {
  const std::wstring start = Project("");
  ASSERT_FALSE(start.empty());
  const std::wstring image = fs::path(start).parent_path().wstring() + L"\\splash.bmp";
  ASSERT_TRUE(WriteBitmap(image, 240, 120, RGB(0x20, 0x90, 0x40)));
  Simulator sim(Line(start, L" -G \"" + image + L"\""), true, true);
  ASSERT_TRUE(sim.started);
  HWND dialog = WaitStartDialog(sim.pi.dwProcessId, 240, 120);
  ASSERT_NE(nullptr, dialog) << "no start dialog of the image's size";
  EXPECT_NE(WS_CAPTION, GetWindowLongW(dialog, GWL_STYLE) & WS_CAPTION) << "the start dialog has a title";
  RECT r, screen;
  GetWindowRect(dialog, &r);
  GetWindowRect(GetDesktopWindow(), &screen);
  EXPECT_EQ((screen.right - 240) / 2, r.left);
  EXPECT_EQ((screen.bottom - 120) / 2, r.top);
  vqtest::PumpFor(500);
  RECT middle = {r.left + 110, r.top + 50, r.left + 114, r.top + 54};
  vqtest::ScreenImage pixels = vqtest::GrabScreen(middle);
  EXPECT_EQ(0x209040u, pixels.At(1, 1)) << std::hex << pixels.At(1, 1);
  EXPECT_TRUE(vqtest::CaptureWindowPng(GetDesktopWindow(), TestFolder() + L"simulator_start_dialog.png"));
  HWND frame = AnyTopOf(sim.pi.dwProcessId, L"Fixture - First");
  EXPECT_TRUE(frame == nullptr || !IsWindowVisible(frame)) << "the frame came before the load finished";
  ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire P 14 o:elem:ConnectGroup s:OrvanMain s:Fixture s:x"));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(dialog); }, 10000)) << "the start dialog stayed";
  frame = WaitTop(sim.pi.dwProcessId, L"Fixture - First");
  ASSERT_NE(nullptr, frame) << "no frame after the start dialog";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  EXPECT_EQ(0u, sim.ExitCode());
}

// The user closes a start dialog whose runtime never reports the load
// (Alt+F4, its close command): the start goes on and the frame shows.
TEST_F(SimulatorStart, TheStartDialogClosedByTheUserLetsTheStartGoOn) {
  const std::wstring start = Project("");
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start), true, true);
  ASSERT_TRUE(sim.started);
  HWND dialog = WaitStartDialog(sim.pi.dwProcessId, 320, 200);
  ASSERT_NE(nullptr, dialog);
  PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(dialog); }, 10000)) << "the start dialog cannot be closed";
  HWND frame = WaitTop(sim.pi.dwProcessId, L"Fixture - First");
  ASSERT_NE(nullptr, frame) << "no frame after the start dialog was closed";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  EXPECT_EQ(0u, sim.ExitCode());
}

// With docking bars, an application that asked for a modal dialog while it
// started has had its session: the session URL is not run after it.
TEST_F(SimulatorStart, AModalDialogBeforeTheSessionTakesItsPlaceWithDockingBars) {
  for (bool modal : {true, false}) {
    SCOPED_TRACE(modal ? "modal dialog asked" : "none asked");
    g_traces.clear();
    // The fixture's start definition has one docking bar.
    const std::wstring start = Project("SessionURL=\"script:trace(&quot;session ran&quot;)\"", kMdiInfoNoAutoStart);
    ASSERT_FALSE(start.empty());
    Simulator sim(Line(start), true, true);
    ASSERT_TRUE(sim.started);
    HWND dialog = WaitStartDialog(sim.pi.dwProcessId, 320, 200);
    ASSERT_NE(nullptr, dialog);
    if (modal) {
      QzRuntimeSendCommand(sim.pi.dwProcessId,
                           L"fire P 16 o:elem:ConnectGroup s:Main::login s: s:width=300,height=150 i:-1 i:-1 i:0 i:0",
                           300);
      HWND login = WaitTop(sim.pi.dwProcessId, L"Login");
      ASSERT_NE(nullptr, login);
      HWND enter = nullptr;
      ASSERT_TRUE(
          vqtest::PumpUntil([&] { return (enter = vqtest::ChildByText(login, L"Enter")) != nullptr; }, 10000));
      EXPECT_TRUE(simtest::ClickButton(enter)) << "the button is not where its window shows it";
      ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(login); }, 10000));
    }
    ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire P 14 o:elem:ConnectGroup s:OrvanMain s:Fixture s:x"));
    HWND frame = WaitTop(sim.pi.dwProcessId, L"Fixture");
    ASSERT_NE(nullptr, frame);
    if (!modal) EXPECT_TRUE(vqtest::PumpUntil([&] { return TraceIndex(L"session ran") >= 0; }, 10000));
    vqtest::PumpFor(modal ? 1000 : 0);
    EXPECT_EQ(!modal, TraceIndex(L"session ran") >= 0) << "the session script ran, or did not";
    PostMessageW(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(sim.Ended());
    EXPECT_EQ(0u, sim.ExitCode());
  }
}

// The application ending while the start dialog runs (-2) closes the frame:
// no frame, no start form, and the program ends normally.
TEST_F(SimulatorStart, MinusTwoFromTheStartDialogClosesTheFrame) {
  const std::wstring start = Project("");
  ASSERT_FALSE(start.empty());
  Simulator sim(Line(start), true, true);
  ASSERT_TRUE(sim.started);
  // No -G: the program's own start image, 320 x 200.
  HWND dialog = WaitStartDialog(sim.pi.dwProcessId, 320, 200);
  ASSERT_NE(nullptr, dialog) << "no start dialog with the program's own image";
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(dialog, TestFolder() + L"simulator_start_dialog_default.png"));
  ASSERT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire X#1000 30"));
  ASSERT_TRUE(sim.Ended()) << "-2 from the start dialog did not close the frame";
  EXPECT_EQ(0u, sim.ExitCode());
  EXPECT_EQ(-1, TraceIndex(L"form loaded"));
}
