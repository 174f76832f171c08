// Scripts of a form running in the real simulator, driven by the real mouse
// and keyboard: a transaction through the HTTP protocol module against the
// business-service test server fills the form's dataset; a server that does
// not answer gives the adaptor's OnError within its time-out; a runaway
// handler keeps the user's input (with the Shift and Ctrl it came with) and
// stops when the user answers Esc's question, long before the time limit;
// so does a transaction that waits for its server; the application hears
// each communication's begin and end.
#include <winsock2.h>

#include <gtest/gtest.h>
#include <mfclayer.h>
#include <VqTestFiles.h>
#include <VqTestProcessWindows.h>
#include <VqTestSilentServer.h>
#include <VqTestSupport.h>

#include <BizSvcTestPeer.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SimulatorStartup.h"
#include "simulator_run_util.h"

namespace {

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"SimulatorScriptRunTests") {}
};
CTestApp theApp;

std::vector<std::wstring>& g_traces = simtest::TraceTexts();

bool Traced(const std::wstring& part) {
  return std::any_of(g_traces.begin(), g_traces.end(), [&](const std::wstring& t) { return t.find(part) != std::wstring::npos; });
}
std::string AllTraces() {
  std::string out;
  for (const std::wstring& t : g_traces) out += std::string(t.begin(), t.end()) + "\n";
  return out;
}

const char kRunnerMdi[] =
    "<MDIInfo><Forms><Form Id=\"runner\" InitURL=\"Main::runner\" AutoStart=\"true\" Left=\"10\" Top=\"10\" "
    "Width=\"460\" Height=\"200\"/></Forms></MDIInfo>";

const char kRunner[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
    "\t<Form Id=\"runner\" Title=\"Runner\" Width=\"460\" Height=\"200\">\n"
    "\t\t<Datasets><Dataset Id=\"dsOut\"><Contents><colinfo id=\"id\" size=\"20\" type=\"STRING\"/>"
    "<colinfo id=\"name\" size=\"255\" type=\"STRING\"/></Contents></Dataset>"
    "<Dataset Id=\"dsIn\"><Contents><colinfo id=\"word\" size=\"40\" type=\"STRING\"/>"
    "<record><word>\xED\x95\x9C\xEA\xB8\x80 &amp; more</word></record></Contents></Dataset>"
    "<Dataset Id=\"dsEcho\"/></Datasets>\n"
    "\t\t<Button Id=\"Fetch\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"24\" Text=\"Fetch\" OnClick=\"Fetch_OnClick\"/>\n"
    "\t\t<Button Id=\"Dead\" Left=\"120\" Top=\"8\" Width=\"100\" Height=\"24\" Text=\"Dead\" OnClick=\"Dead_OnClick\"/>\n"
    "\t\t<Button Id=\"Loop\" Left=\"232\" Top=\"8\" Width=\"100\" Height=\"24\" Text=\"Loop\" OnClick=\"Loop_OnClick\"/>\n"
    "\t\t<Button Id=\"Type\" Left=\"344\" Top=\"8\" Width=\"100\" Height=\"24\" Text=\"Type\" OnClick=\"Type_OnClick\"/>\n"
    "\t\t<Edit Id=\"Typed\" Left=\"8\" Top=\"48\" Width=\"200\" Height=\"24\" Text=\"\" OnKeyDown=\"Typed_OnKeyDown\"/>\n"
    "\t</Form>\n"
    "\t<Script><![CDATA[\n"
    "function Fetch_OnClick(obj, nX, nY) {\n"
    "\tvar rc = Transaction(\"Biz::order_list\", \"\", \"dsOut=OUTPUT\", \"min_id=2\", \"Fetched\");\n"
    "\ttrace(\"fetch rc=\" + rc + \" rows=\" + dsOut.GetRowCount() + \" first=\" + dsOut.GetColumn(0, \"id\") + \":\" + dsOut.GetColumn(0, \"name\"));\n"
    "\tEcho();\n"
    "}\n"
    "function Echo() {\n"
    "\tvar rc = Transaction(\"Biz::echo\", \"input=dsIn\", \"dsEcho=input\", \"\", \"\");\n"
    "\ttrace(\"echo rc=\" + rc + \" rows=\" + dsEcho.GetRowCount() + \" word=\" + dsEcho.GetColumn(0, \"word\"));\n"
    "}\n"
    "function Fetched(svc, code, msg) {\n\ttrace(\"callback \" + svc + \" \" + code);\n}\n"
    "function Dead_OnClick(obj, nX, nY) {\n"
    "\tvar rc = Transaction(\"Dead::order_list\", \"\", \"dsOut=OUTPUT\", \"\", \"\");\n"
    "\ttrace(\"dead rc=\" + rc);\n}\n"
    // Few statements, each slow: the time limit (30 s) is what would end it.
    "function Loop_OnClick(obj, nX, nY) {\n\tvar s = \"x\";\n\tfor (var i = 0; i < 20; i += 1) s += s;\n"
    "\ttrace(\"looping\");\n\tdo { var t = s + s; } while (1);\n}\n"
    // The keys typed while the loop runs go to the edit.
    "function Type_OnClick(obj, nX, nY) {\n\tTyped.SetFocus();\n\tLoop_OnClick(obj, nX, nY);\n}\n"
    "function Typed_OnKeyDown(obj, nChar, bShift, bControl, bAlt, nLL, nHL) {\n"
    "\tif (nChar == 65 || nChar == 66) trace(\"key \" + nChar + \" shift \" + bShift + \" ctrl \" + bControl);\n}\n"
    "]]></Script>\n</Window>\n";

// A copy of the fixture project that starts the runner form alone, with
// the data groups Biz (the test server's platform face) and Dead (a server
// that never answers), and its HTTP protocol entry with a time-out of
// timeout seconds; the application traces each communication's begin and end.
std::wstring RunnerProject(int bizPort, int deadPort, int timeout = 3) {
  const std::wstring start = simtest::CopyFixtureProject(L"simulator_script_run_", [&](std::string& s) {
    if (!simtest::ReplaceElement(s, "MDIInfo", kRunnerMdi)) return false;
    if (!simtest::SetRootAttribute(s, "OnCommunication", "App_OnCommunication")) return false;
    if (!simtest::SetRootAttribute(s, "OnDetectLaunchingBrowser", "App_OnDetectLaunchingBrowser")) return false;
    simtest::DropDockBars(s);
    const std::string groups = "</AppGroups>";
    const size_t at = s.find(groups);
    if (at == std::string::npos) return false;
    s.insert(at, "<DataGroup Prefix=\"Biz\" Baseurl=\"http://127.0.0.1:" + std::to_string(bizPort) +
                     "/vq/Biz/\" Ext=\"\" Type=\"VqServer\" TrMethod=\"post\"/>"
                     "<DataGroup Prefix=\"Dead\" Baseurl=\"http://127.0.0.1:" + std::to_string(deadPort) +
                     "/vq/Dead/\" Ext=\"\" Type=\"VqServer\" TrMethod=\"post\"/>");
    const std::string protocol =
        "<Protocol Id=\"http\" Name=\"QzHttpAdp320U\" Version=\"1000\" Timeout=\"30\" Retry=\"2\" OnError=\"Http_OnError\"/>";
    const size_t p = s.find(protocol);
    if (p == std::string::npos) return false;
    // The module by its name, as new projects write it.
    s.replace(p, protocol.size(),
              "<Protocol Id=\"http\" Name=\"QzHttpAdp\" Version=\"1000\" Timeout=\"" + std::to_string(timeout) +
                  "\" Retry=\"0\" OnError=\"Http_OnError\"/>");
    // The Global script includes the group's common script and uses it, and
    // holds the protocol's error handler.
    const std::string global = "<Script><![CDATA[// The Global script.\n";
    const size_t g = s.find(global);
    if (g == std::string::npos) return false;
    s.insert(g + global.size(),
             "#include \"Main::common\"\ntrace(\"global include \" + FormatAmount(2.5));\n"
             "function Http_OnError(code, msg) {\n\ttrace(\"onerror \" + code + \" \" + msg);\n}\n"
             "function App_OnCommunication(obj, status) {\n\ttrace(\"communication \" + status);\n}\n"
             "function App_OnDetectLaunchingBrowser(obj) {\n\ttrace(\"launch detected by \" + obj.ID);\n}\n");
    return true;
  });
  if (!start.empty()) simtest::WriteForms(start, {{L"runner.xml", kRunner}});
  return start;
}

std::wstring Handle(HWND w) { return std::to_wstring((int)(INT_PTR)w); }

class SimulatorScriptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    g_traces.clear();
    m_sink = simtest::MakeTraceSink();
    ASSERT_NE(nullptr, m_sink);
    ASSERT_GT(bizsvc::Port(), 0) << "the test server is not running";
    ASSERT_GT(m_silent.Port(), 0);
    m_start = RunnerProject(bizsvc::Port(), m_silent.Port());
    ASSERT_FALSE(m_start.empty());
  }
  void TearDown() override {
    simtest::TraceArrived() = nullptr;
    DestroyWindow(m_sink);
  }
  std::wstring Line() const { return L"-k Fixture -x \"" + m_start + L"\" -Wd 1000 -Ht 700 -Q " + Handle(m_sink); }
  // The runner's button of that text, waited for.
  HWND Button(HWND frame, const std::wstring& text) {
    HWND runner = simtest::WaitForChild(simtest::ViewOf(frame), L"Runner");
    HWND b = nullptr;
    if (runner) vqtest::PumpUntil([&] { return (b = vqtest::ChildByText(runner, text)) != nullptr && IsWindowVisible(b); }, 10000);
    return b;
  }
  void Click(HWND w) {
    vqtest::SendClick(simtest::Middle(simtest::ScreenRect(w)));
    vqtest::PumpFor(100);
  }
  HWND m_sink = nullptr;
  vqtest::SilentServer m_silent;
  std::wstring m_start;
};

}  // namespace

// The Global script's #include is read from the group's scripts and run
// before the script itself.
TEST_F(SimulatorScriptRun, TheGlobalScriptsIncludesRunFirst) {
  simtest::SimulatorProcess sim(Line());
  ASSERT_TRUE(sim.started);
  HWND frame = simtest::FrameOf(sim.pi.dwProcessId);
  ASSERT_NE(nullptr, frame);
  EXPECT_TRUE(vqtest::PumpUntil([] { return Traced(L"global include 2.5"); }, 10000)) << AllTraces();
  EXPECT_FALSE(Traced(L"includes are not read")) << AllTraces();
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// A click on Fetch runs Transaction through QzHttpAdp320U against the test
// server's platform face: the answer's dataset OUTPUT fills the form's
// dsOut, and the callback hears the end; then the form's dataset dsIn goes
// to the echo service and comes back into dsEcho.
TEST_F(SimulatorScriptRun, ATransactionThroughTheHttpModuleFillsTheFormsDataset) {
  simtest::SimulatorProcess sim(Line());
  ASSERT_TRUE(sim.started);
  HWND frame = simtest::FrameOf(sim.pi.dwProcessId);
  ASSERT_NE(nullptr, frame);
  HWND fetch = Button(frame, L"Fetch");
  ASSERT_NE(nullptr, fetch) << simtest::Tree(frame);
  EXPECT_FALSE(Traced(L"QzHttpAdp cannot be loaded")) << AllTraces();
  Click(fetch);
  ASSERT_TRUE(vqtest::PumpUntil([] { return Traced(L"fetch rc="); }, 20000)) << AllTraces();
  EXPECT_TRUE(Traced(L"fetch rc=0 rows=1 first=2:second")) << AllTraces();
  EXPECT_TRUE(Traced(L"callback Biz::order_list 0")) << AllTraces();
  // The application heard the communication begin before the answer, and end.
  const auto at = [](const std::wstring& part) {
    return std::find_if(g_traces.begin(), g_traces.end(), [&](const std::wstring& t) { return t.find(part) != std::wstring::npos; }) - g_traces.begin();
  };
  EXPECT_LT(at(L"communication 1"), at(L"communication 0")) << AllTraces();
  EXPECT_LT(at(L"communication 0"), at(L"fetch rc=")) << AllTraces();
  // The form's dataset went to the server and came back, Korean text whole.
  EXPECT_TRUE(vqtest::PumpUntil([] { return Traced(L"echo rc=0 rows=1 word=\uD55C\uAE00 & more"); }, 10000))
      << AllTraces();
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// A server that takes the connection and never answers: the adaptor's
// OnError (bound by the Protocol entry to a function of the Global script)
// runs within its 3 s time-out and the transaction answers a failure.
TEST_F(SimulatorScriptRun, AServerThatDoesNotAnswerGivesOnErrorWithinTheTimeOut) {
  simtest::SimulatorProcess sim(Line());
  ASSERT_TRUE(sim.started);
  HWND frame = simtest::FrameOf(sim.pi.dwProcessId);
  ASSERT_NE(nullptr, frame);
  HWND dead = Button(frame, L"Dead");
  ASSERT_NE(nullptr, dead) << simtest::Tree(frame);
  const DWORD at = GetTickCount();
  Click(dead);
  ASSERT_TRUE(vqtest::PumpUntil([] { return Traced(L"dead rc="); }, 20000)) << AllTraces();
  const DWORD took = GetTickCount() - at;
  EXPECT_TRUE(Traced(L"onerror -")) << AllTraces();
  EXPECT_FALSE(Traced(L"dead rc=0")) << AllTraces();
  EXPECT_LT(took, 9000u) << "the time-out of 3 s was not kept";
  EXPECT_GE(took, 2500u) << "the failure came before the time-out: " << AllTraces();
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// A transaction waiting for a server that never answers, with a time-out of
// 60 s: Esc asks whether to stop the script as it does while a script runs,
// and Yes ends the wait and the handler at once, both for an Esc that comes
// while the request is still being made (pressed while the application's
// OnCommunication tells the begin, before the wait starts: the request is
// then not sent) and for one that comes once the server has the request.
TEST_F(SimulatorScriptRun, EscStopsATransactionThatWaitsForItsServer) {
  m_start = RunnerProject(bizsvc::Port(), m_silent.Port(), 60);
  ASSERT_FALSE(m_start.empty());
  simtest::SimulatorProcess sim(Line());
  ASSERT_TRUE(sim.started);
  HWND frame = simtest::FrameOf(sim.pi.dwProcessId);
  ASSERT_NE(nullptr, frame);
  HWND dead = Button(frame, L"Dead");
  ASSERT_NE(nullptr, dead) << simtest::Tree(frame);
  for (const bool whileMade : {true, false}) {
    SCOPED_TRACE(whileMade ? "Esc while the request is made" : "Esc once the server has the request");
    g_traces.clear();
    if (whileMade)
      simtest::TraceArrived() = [](const std::wstring& t) {
        if (t.find(L"communication 1") != std::wstring::npos) vqtest::SendKey(VK_ESCAPE);
      };
    const size_t connections = m_silent.Connections();
    const DWORD at = GetTickCount();
    Click(dead);
    if (!whileMade) {
      ASSERT_TRUE(vqtest::PumpUntil([&] { return m_silent.Connections() > connections; }, 20000)) << AllTraces();
      vqtest::SendKey(VK_ESCAPE);
    }
    HWND ask = simtest::WaitForTopWindow(sim.pi.dwProcessId, L"Script", L"", 10000);
    simtest::TraceArrived() = nullptr;
    ASSERT_NE(nullptr, ask) << "Esc asked nothing while the transaction waited: " << AllTraces();
    vqtest::PumpFor(200);
    if (!whileMade) {
      EXPECT_TRUE(vqtest::CaptureWindowPng(frame, vqtest::TestProgramFolder() + L"simulator_transaction_stop.png"));
    }
    HWND yes = vqtest::ChildByText(ask, L"&Yes");
    ASSERT_NE(nullptr, yes);
    Click(yes);
    ASSERT_TRUE(vqtest::PumpUntil([] { return Traced(L"stopped by the user"); }, 10000)) << AllTraces();
    EXPECT_LT(GetTickCount() - at, 30000u) << "the wait ended only at its time-out";
    EXPECT_TRUE(vqtest::PumpUntil([] { return Traced(L"communication 0"); }, 10000)) << AllTraces();
    EXPECT_FALSE(Traced(L"dead rc=")) << "the handler went on after the stop: " << AllTraces();
    // A stop asked for before the request went out keeps it from going.
    if (whileMade) {
      EXPECT_EQ(connections, m_silent.Connections()) << "the request went out after the stop";
    }
  }
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// An endless handler: a click on Fetch while it runs is kept; Esc asks
// whether to stop the script, Yes stops it long before the 30 s limit with
// the error said so, and the kept click then runs. Alt+F4 asks the same,
// and the frame closes once the script has stopped.
TEST_F(SimulatorScriptRun, ARunawayHandlerStopsWhenTheUserSaysSoAndKeepsTheInput) {
  simtest::SimulatorProcess sim(Line());
  ASSERT_TRUE(sim.started);
  HWND frame = simtest::FrameOf(sim.pi.dwProcessId);
  ASSERT_NE(nullptr, frame);
  HWND loop = Button(frame, L"Loop"), fetch = Button(frame, L"Fetch");
  ASSERT_NE(nullptr, loop) << simtest::Tree(frame);
  ASSERT_NE(nullptr, fetch);
  const DWORD at = GetTickCount();
  Click(loop);
  ASSERT_TRUE(vqtest::PumpUntil([] { return Traced(L"looping"); }, 10000)) << AllTraces();
  Click(fetch);  // kept while the loop runs
  vqtest::SendKey(VK_ESCAPE);
  HWND ask = simtest::WaitForTopWindow(sim.pi.dwProcessId, L"Script", L"", 10000);
  ASSERT_NE(nullptr, ask) << "Esc asked nothing: " << AllTraces();
  EXPECT_FALSE(Traced(L"fetch rc=")) << "the click ran inside the running handler";
  EXPECT_TRUE(vqtest::CaptureWindowPng(ask, vqtest::TestProgramFolder() + L"simulator_script_stop.png"));
  HWND yes = vqtest::ChildByText(ask, L"&Yes");
  ASSERT_NE(nullptr, yes);
  Click(yes);
  ASSERT_TRUE(vqtest::PumpUntil([] { return Traced(L"stopped by the user"); }, 10000)) << AllTraces();
  EXPECT_LT(GetTickCount() - at, 25000u) << "stopped only at the time limit";
  EXPECT_TRUE(vqtest::PumpUntil([] { return Traced(L"fetch rc=0 rows=1"); }, 20000))
      << "the click made while the script ran was lost: " << AllTraces();

  // Alt+F4 while it runs again: the same question, and once the script is
  // stopped the frame closes as asked.
  g_traces.clear();
  Click(loop);
  ASSERT_TRUE(vqtest::PumpUntil([] { return Traced(L"looping"); }, 10000)) << AllTraces();
  simtest::SendAltKey(VK_F4);
  ask = simtest::WaitForTopWindow(sim.pi.dwProcessId, L"Script", L"", 10000);
  ASSERT_NE(nullptr, ask) << "Alt+F4 asked nothing: " << AllTraces();
  yes = vqtest::ChildByText(ask, L"&Yes");
  ASSERT_NE(nullptr, yes);
  Click(yes);
  EXPECT_TRUE(sim.Ended(20000)) << "the close did not go on after the script stopped: " << AllTraces();
}

// Keys typed into the edit while a handler runs are kept and given back
// after the stop with the Shift and Ctrl held with them: Shift+A types a
// capital A and the edit's OnKeyDown reads Shift down, Ctrl+B reads Ctrl
// down.
TEST_F(SimulatorScriptRun, KeysKeptWhileAScriptRunsKeepTheirShiftAndCtrl) {
  simtest::SimulatorProcess sim(Line());
  ASSERT_TRUE(sim.started);
  HWND frame = simtest::FrameOf(sim.pi.dwProcessId);
  ASSERT_NE(nullptr, frame);
  HWND type = Button(frame, L"Type");
  ASSERT_NE(nullptr, type) << simtest::Tree(frame);
  HWND edit = nullptr;
  EnumChildWindows(GetParent(type), [](HWND w, LPARAM out) -> BOOL {
    if (vqtest::ClassOf(w) == L"Edit") *(HWND*)out = w;
    return *(HWND*)out == nullptr;
  }, (LPARAM)&edit);
  ASSERT_NE(nullptr, edit) << simtest::Tree(frame);
  Click(type);
  ASSERT_TRUE(vqtest::PumpUntil([] { return Traced(L"looping"); }, 10000)) << AllTraces();
  vqtest::SendKey('A', true, false);
  vqtest::SendKey('B', false, true);
  vqtest::SendKey(VK_ESCAPE);
  HWND ask = simtest::WaitForTopWindow(sim.pi.dwProcessId, L"Script", L"", 10000);
  ASSERT_NE(nullptr, ask) << "Esc asked nothing: " << AllTraces();
  EXPECT_FALSE(Traced(L"key 65")) << "the key ran inside the running handler";
  HWND yes = vqtest::ChildByText(ask, L"&Yes");
  ASSERT_NE(nullptr, yes);
  Click(yes);
  ASSERT_TRUE(vqtest::PumpUntil([] { return Traced(L"key 66"); }, 10000)) << AllTraces();
  EXPECT_TRUE(Traced(L"key 65 shift 1 ctrl 0")) << AllTraces();
  EXPECT_TRUE(Traced(L"key 66 shift 0 ctrl 1")) << AllTraces();
  EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(edit) == L"A"; }, 5000))
      << "the edit holds \"" << std::string(vqtest::WindowText(edit).begin(), vqtest::WindowText(edit).end()) << "\"";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// Another program that finds the application running sends the frame the
// registered message: the frame minimised by the user comes back, and the
// application's OnDetectLaunchingBrowser runs.
TEST_F(SimulatorScriptRun, ADetectedLaunchBringsTheFrameBackAndTellsTheApplication) {
  simtest::SimulatorProcess sim(Line());
  ASSERT_TRUE(sim.started);
  HWND frame = simtest::FrameOf(sim.pi.dwProcessId);
  ASSERT_NE(nullptr, frame);
  ASSERT_NE(nullptr, Button(frame, L"Fetch")) << simtest::Tree(frame);
  const POINT min = simtest::NonClientPointOf(frame, HTMINBUTTON);
  ASSERT_NE(-1, min.x) << "no minimise button";
  vqtest::SendClick(min);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return IsIconic(frame) != FALSE; }, 5000));
  EXPECT_FALSE(Traced(L"launch detected"));
  const UINT detect = RegisterWindowMessageW(SIMULATOR_DETECT_LAUNCHING_MESSAGE);
  ASSERT_NE(0u, detect);
  PostMessageW(frame, detect, 0, 0);
  EXPECT_TRUE(vqtest::PumpUntil([] { return Traced(L"launch detected by "); }, 10000)) << AllTraces();
  EXPECT_TRUE(vqtest::PumpUntil([&] { return IsIconic(frame) == FALSE; }, 5000)) << "the frame stayed an icon";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}
