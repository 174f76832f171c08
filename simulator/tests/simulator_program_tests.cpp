// VqSimulator320U.exe as the designer and the debugger start it: the test's
// window stands for the designer's main frame (the started message and the
// trace records come to it), the fixture project is run in the frame, and
// text sent to the frame comes back through the application's trace.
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

#include "QzStartDefinition.h"
#include "SimulatorOptionsFonts.h"
#include "SimulatorTrace.h"
#include "simulator_run_util.h"
#include "simulator_test_util.h"

#include <QzDebugLib.h>
#include <QzDebugProto.h>
#include <qz/QzDataset.h>
#include <qz/QzRuntimeControl.h>
#include <qz/QzRuntimeDispids.h>
#include <qz/QzRuntimeIds.h>
#include <qz/QzVariant.h>

namespace fs = std::filesystem;

namespace {

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"SimulatorProgramTests") {}
};
CTestApp theApp;

std::wstring TestFolder() { return vqtest::TestProgramFolder(); }
std::wstring ProgramFolder() { return vqtest::FolderAboveTestProgram(); }

// What came to the stand-in designer window, in order.
struct Received {
  enum Kind { kStarted, kTrace } kind;
  ULONG_PTR code = 0;
  HWND sender = nullptr;
  std::vector<BYTE> bytes;
  DWORD tick = 0;
};
std::vector<Received> g_received;

LRESULT CALLBACK SinkProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER + 3) {
    Received r;
    r.kind = Received::kStarted;
    r.code = wp;
    r.tick = GetTickCount();
    g_received.push_back(r);
    return 0;
  }
  if (msg == WM_COPYDATA) {
    const COPYDATASTRUCT* cds = (const COPYDATASTRUCT*)lp;
    Received r;
    r.kind = Received::kTrace;
    r.code = cds->dwData;
    r.sender = (HWND)wp;
    r.bytes.assign((const BYTE*)cds->lpData, (const BYTE*)cds->lpData + cds->cbData);
    r.tick = GetTickCount();
    g_received.push_back(r);
    return TRUE;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

HWND MakeSink() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = SinkProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"SimulatorTestSink";
  RegisterClassW(&wc);
  return CreateWindowW(L"SimulatorTestSink", L"sink", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                       wc.hInstance, nullptr);
}

std::wstring TextOf(const Received& r) {
  std::wstring s;
  for (size_t n = 0; n < 2048; ++n) {
    wchar_t c;
    memcpy(&c, &r.bytes[532 + 2 * n], 2);
    if (!c) break;
    s += c;
  }
  return s;
}
DWORD DwordOf(const Received& r, size_t at) {
  DWORD v;
  memcpy(&v, &r.bytes[at], 4);
  return v;
}

// The texts the trace records carried, parts joined.
std::vector<std::wstring> TraceTexts() {
  std::vector<std::wstring> texts;
  std::wstring pending;
  for (const Received& r : g_received) {
    if (r.kind != Received::kTrace || r.bytes.size() != 4628) continue;
    pending += TextOf(r);
    if (r.code == TraceCopyDataEnd) texts.push_back(pending), pending.clear();
  }
  return texts;
}

using vqtest::ChildByText;
using vqtest::TopWindowOf;
HWND WaitTop(DWORD pid, const std::wstring& caption, const std::wstring& cls = L"", DWORD ms = 20000) {
  return simtest::WaitForTopWindow(pid, caption, cls, ms);
}
std::wstring AllText(HWND box) {
  std::wstring text;
  EnumChildWindows(
      box,
      [](HWND w, LPARAM lp) -> BOOL {
        *(std::wstring*)lp += vqtest::WindowText(w) + L"\n";
        return TRUE;
      },
      (LPARAM)&text);
  return text;
}

using Simulator = simtest::SimulatorProcess;

std::wstring Handle(HWND w) { return std::to_wstring((int)(INT_PTR)w); }

// A copy of the fixture project whose application traces what it is sent;
// replace, when given, is put in place of the first occurrence of find.
// Unless keepMdi, the application runs its start form alone: the MDIInfo
// (forms and shortcuts of a multi-window application) and the docking bar
// are left out.
std::wstring TracingProject(const std::string& find = "", const std::string& replace = "", bool keepMdi = false) {
  return simtest::CopyFixtureProject(L"simulator_project_", [&](std::string& s) {
    const size_t at = s.find("function App_OnClosing");
    if (at == std::string::npos) return false;
    s.insert(at, "function App_OnCopyData(obj, strText, nLen) {\n\ttrace(strText);\n}\n");
    if (!find.empty()) {
      const size_t f = s.find(find);
      if (f == std::string::npos) return false;
      s.replace(f, find.size(), replace);
    }
    if (keepMdi) return true;
    if (!simtest::ReplaceElement(s, "MDIInfo", "")) return false;
    // And its docking bar: the start form alone.
    simtest::DropDockBars(s);
    return true;
  });
}

class SimulatorProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    g_received.clear();
    m_sink = MakeSink();
    ASSERT_NE(m_sink, nullptr);
  }
  void TearDown() override { DestroyWindow(m_sink); }
  HWND m_sink = nullptr;
};

}  // namespace

// The designer's line (lower-case switches, -Q its window): the start form
// runs with its components, the started message and the trace come to the
// launching window, and closing the frame ends the simulator.
TEST_F(SimulatorProgram, RunsTheFixtureProjectAndSendsItsTrace) {
  std::wstring start = TracingProject();
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture;" + Handle(m_sink) + L" -x \"" + start + L"\" -Wd 800 -Ht 600  -Q " + Handle(m_sink));
  ASSERT_TRUE(sim.started);
  HWND frame = WaitTop(sim.pi.dwProcessId, L"Fixture");
  ASSERT_NE(frame, nullptr) << "no frame titled with the application's Title";
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildByText(frame, L"loaded") != nullptr; }, 15000))
      << "the start form's OnLoad handler did not run";
  EXPECT_NE(ChildByText(frame, L"OK"), nullptr);
  ASSERT_FALSE(g_received.empty());
  EXPECT_EQ(Received::kStarted, g_received[0].kind);
  EXPECT_EQ(1u, g_received[0].code);
  EXPECT_EQ(1, std::count_if(g_received.begin(), g_received.end(),
                             [](const Received& r) { return r.kind == Received::kStarted; }));

  // Texts sent to the frame come back as the application's trace, split
  // into parts of 2048 characters.
  g_received.clear();
  const size_t lengths[] = {1, 2048, 2049, 4096};
  for (size_t length : lengths) {
    std::wstring text;
    for (size_t n = 0; n < length; ++n) text += (wchar_t)(L'A' + n % 26);
    COPYDATASTRUCT cds = {7, (DWORD)(text.size() * sizeof(wchar_t)), (void*)text.c_str()};
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutW(frame, WM_COPYDATA, (WPARAM)m_sink, (LPARAM)&cds, SMTO_ABORTIFHUNG, 10000,
                                    &answer));
    vqtest::PumpFor(100);
  }
  ASSERT_TRUE(vqtest::PumpUntil([] { return TraceTexts().size() >= 4; }, 10000)) << TraceTexts().size();
  std::vector<ULONG_PTR> codes;
  std::vector<DWORD> counts;
  for (const Received& r : g_received) {
    ASSERT_EQ(Received::kTrace, r.kind);
    ASSERT_EQ(4628u, r.bytes.size());
    codes.push_back(r.code);
    counts.push_back(DwordOf(r, 528));
    EXPECT_EQ(sim.pi.dwProcessId, DwordOf(r, 0));
    EXPECT_EQ(2u * 7 + 2, DwordOf(r, 4));  // "Fixture"
    // The frame names itself as the sender: the designer takes trace only
    // from windows of the processes it started.
    DWORD owner = 0;
    GetWindowThreadProcessId(r.sender, &owner);
    EXPECT_EQ(sim.pi.dwProcessId, owner);
  }
  EXPECT_EQ((std::vector<ULONG_PTR>{102, 102, 103, 102, 103, 103, 102}), codes);
  EXPECT_EQ((std::vector<DWORD>{4, 4098, 4096, 4, 4096, 4096, 2}), counts);
  std::vector<std::wstring> texts = TraceTexts();
  ASSERT_EQ(4u, texts.size());
  for (size_t n = 0; n < 4; ++n) EXPECT_EQ(lengths[n], texts[n].size());

  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_fixture.png"));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  EXPECT_EQ(0u, sim.ExitCode());
}

// Without -X and without a StartXML value under the key, the error box
// comes after the started message; OK ends the simulator.
TEST_F(SimulatorProgram, WithoutAStartXmlTheErrorFollowsTheStartedMessage) {
  Simulator sim(L"-K NoSuchApplication;" + Handle(m_sink) + L" -Q " + Handle(m_sink));
  ASSERT_TRUE(sim.started);
  HWND box = WaitTop(sim.pi.dwProcessId, L"ERROR", L"#32770");
  ASSERT_NE(box, nullptr);
  EXPECT_NE(std::wstring::npos, AllText(box).find(L"Failed to find StartXML Information!"));
  ASSERT_EQ(1u, g_received.size()) << "the started message comes before the box";
  EXPECT_EQ(Received::kStarted, g_received[0].kind);
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(box, TestFolder() + L"simulator_no_startxml.png"));
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(sim.Ended());
  EXPECT_EQ((DWORD)-1, sim.ExitCode()) << "a start that ran nothing ended as a normal run";
  EXPECT_EQ(0u, TraceTexts().size());
}

// Numbers that name no window get nothing, and the simulator runs on.
TEST_F(SimulatorProgram, WindowNumbersThatAreNoWindowsAreLeftAlone) {
  std::wstring start = TracingProject();
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-K Fixture;2147483000 -X \"" + start + L"\" -Q 2147483001");
  ASSERT_TRUE(sim.started);
  HWND frame = WaitTop(sim.pi.dwProcessId, L"Fixture");
  ASSERT_NE(frame, nullptr);
  std::wstring text = L"to nobody";
  COPYDATASTRUCT cds = {0, (DWORD)(text.size() * 2), (void*)text.c_str()};
  DWORD_PTR answer = 0;
  EXPECT_TRUE(SendMessageTimeoutW(frame, WM_COPYDATA, 0, (LPARAM)&cds, SMTO_ABORTIFHUNG, 10000, &answer));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  EXPECT_EQ(0u, sim.ExitCode());
  EXPECT_TRUE(g_received.empty());
}

// A line longer than the simulator reads is refused with a message.
TEST_F(SimulatorProgram, ALineTooLongIsRefused) {
  Simulator sim(L"-K Fixture -X \"" + std::wstring(600, L'a') + L".xml\"");
  ASSERT_TRUE(sim.started);
  HWND box = WaitTop(sim.pi.dwProcessId, L"ERROR", L"#32770");
  ASSERT_NE(box, nullptr);
  EXPECT_NE(std::wstring::npos, AllText(box).find(L"longer than 519"));
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(sim.Ended());
  EXPECT_EQ((DWORD)-1, sim.ExitCode());
}

// A Start XML the application cannot be started from: the box, then the
// program ends with -1, not as a run that ended normally.
TEST_F(SimulatorProgram, AnApplicationThatDoesNotStartEndsTheProgramWithMinusOne) {
  Simulator sim(L"-K Fixture -X \"" + TestFolder() + L"no_such_start.xml\"");
  ASSERT_TRUE(sim.started);
  HWND box = WaitTop(sim.pi.dwProcessId, L"ERROR", L"#32770");
  ASSERT_NE(box, nullptr);
  EXPECT_NE(std::wstring::npos, AllText(box).find(L"could not be started")) << AllText(box);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(sim.Ended());
  EXPECT_EQ((DWORD)-1, sim.ExitCode());
}

namespace {

// The designer's side of a debug run: the link that starts the simulator
// with "-D" and hears its start, its output and its end.
class DebugLink : public Qz_DebugControl {
 public:
  int OnDebugStart() override { return ++starts, 0; }
  void OnDebugOutput(const Qz_WString& text) override { outputs.push_back(text.GetString()); }
  void OnDebugStop(const Qz_WString&, int) override {}
  void OnDebugEnd() override { ++ends; }
  int starts = 0, ends = 0;
  std::vector<std::wstring> outputs;
};

}  // namespace

// A debug run: the debugger link starts the simulator with "-D" first; the
// application's trace goes to the link, not to the -Q window, and closing
// the frame ends the run.
TEST_F(SimulatorProgram, UnderTheDebuggerTheTraceGoesToTheLink) {
  std::wstring start = TracingProject();
  ASSERT_FALSE(start.empty());
  DebugLink link;
  ASSERT_TRUE(link.InitControl(L"Nxd_DebugCtrl", L""));
  ASSERT_TRUE(link.CreateDebugProcess((ProgramFolder() + L"VqSimulator320U.exe").c_str(),
                                      (L"-k Fixture -x \"" + start + L"\" -Q " + Handle(m_sink)).c_str()));
  EXPECT_EQ(0, std::wstring(link.GetStartParams()).find(L"-D "));
  HWND frame = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
          DWORD owner = 0;
          GetWindowThreadProcessId(w, &owner);
          if (owner == GetCurrentProcessId() || !IsWindowVisible(w) || vqtest::WindowText(w) != L"Fixture") return TRUE;
          *(HWND*)lp = w;
          return FALSE;
        },
        (LPARAM)&frame);
    return frame != nullptr;
  }, 20000));
  EXPECT_EQ(1, link.starts);
  std::wstring text = L"to the debugger";
  COPYDATASTRUCT cds = {0, (DWORD)(text.size() * 2), (void*)text.c_str()};
  DWORD_PTR answer = 0;
  EXPECT_TRUE(SendMessageTimeoutW(frame, WM_COPYDATA, 0, (LPARAM)&cds, SMTO_ABORTIFHUNG, 10000, &answer));
  EXPECT_TRUE(vqtest::PumpUntil([&] {
    return std::find(link.outputs.begin(), link.outputs.end(), text) != link.outputs.end();
  }, 10000));
  EXPECT_EQ(0u, TraceTexts().size()) << "nothing goes to the -Q window while the debugger has the run";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return link.ends > 0; }, 15000));
}

// The application's resource file (the registry's Resource value under its
// identity) gives the message table: a runtime error whose code has a row
// shows its message, another the runtime's own text.
TEST_F(SimulatorProgram, RuntimeErrorsAreLookedUpInTheApplicationsMessageTable) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring resource = std::wstring(tmp) + L"simulator_messages.xml";
  {
    Qz_Buffer bytes;
    ASSERT_GT(SaveMessageTableStream(bytes, L"0x1f", L"the table's message", L"%COMPONENT%\\none.ico"), 0);
    std::ofstream(fs::path(resource), std::ios::binary).write(bytes.GetData(), bytes.GetLength());
  }
  const wchar_t key[] = L"SOFTWARE\\AppDataLow\\SoftWare\\Orvantek\\velquin320U\\ResFixture";
  HKEY k = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr));
  RegSetValueExW(k, L"Resource", 0, REG_SZ, (const BYTE*)resource.c_str(), (DWORD)(resource.size() + 1) * 2);
  RegCloseKey(k);
  std::wstring log = std::wstring(tmp) + L"simulator_calls.log";
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", log.c_str());  // the controls' test channel
  std::wstring start = TracingProject();
  Simulator sim(L"-K ResFixture -X \"" + start + L"\" -Q " + Handle(m_sink));
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
  ASSERT_TRUE(sim.started);
  HWND frame = WaitTop(sim.pi.dwProcessId, L"Fixture");
  ASSERT_NE(frame, nullptr);
  g_received.clear();
  EXPECT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire P 9 o:form i:31 s:own"));
  EXPECT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire P 9 o:form i:32 s:own"));
  EXPECT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId, L"fire X#1000 25 o:form i:31 s:\\\"form text\\\""));
  // The texts of the fired errors (the run's own errors left aside).
  auto fired = [] {
    std::vector<std::wstring> texts;
    for (const std::wstring& t : TraceTexts())
      if (t == L"own" || t == L"form text" || t == L"the table's message") texts.push_back(t);
    return texts;
  };
  EXPECT_TRUE(vqtest::PumpUntil([&] { return fired().size() >= 3; }, 10000));
  EXPECT_EQ((std::vector<std::wstring>{L"the table's message", L"own", L"the table's message"}), fired());
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
  RegDeleteTreeW(HKEY_CURRENT_USER, key);
  DeleteFileW(resource.c_str());
  DeleteFileW(log.c_str());
}

// The registry's Width "max" under the identity (the -sk text decoded, "_",
// the key), with no -Wd: the frame starts maximised.
TEST_F(SimulatorProgram, ARegistryWidthOfMaxMaximisesTheFrame) {
  const wchar_t key[] = L"SOFTWARE\\AppDataLow\\SoftWare\\Orvantek\\velquin320U\\abc_MaxFixture";
  HKEY k = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr));
  RegSetValueExW(k, L"Width", 0, REG_SZ, (const BYTE*)L"max", 8);
  RegCloseKey(k);
  std::wstring start = TracingProject();
  Simulator sim(L"-K MaxFixture -sk YQBiAGMA -X \"" + start + L"\"");  // "abc" in UTF-16LE
  ASSERT_TRUE(sim.started);
  HWND frame = WaitTop(sim.pi.dwProcessId, L"Fixture");
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(IsZoomed(frame));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
  RegDeleteTreeW(HKEY_CURRENT_USER, key);
}

// An application whose ReSize is false gets a frame that can be neither
// sized nor maximised.
TEST_F(SimulatorProgram, AnApplicationThatMayNotBeSizedGetsAFixedFrame) {
  struct Case {
    const char* resize;
    bool sizable;
  } cases[] = {{"Resize=\"false\"", false}, {"Resize=\"true\"", true}};
  for (const Case& c : cases) {
    std::wstring start = TracingProject("Resize=\"true\"", c.resize);
    ASSERT_FALSE(start.empty());
    Simulator sim(L"-K Fixture -X \"" + start + L"\" -Wd 640 -Ht 480");
    ASSERT_TRUE(sim.started);
    HWND frame = WaitTop(sim.pi.dwProcessId, L"Fixture");
    ASSERT_NE(frame, nullptr);
    const LONG style = GetWindowLongW(frame, GWL_STYLE);
    EXPECT_EQ(c.sizable, (style & WS_THICKFRAME) != 0) << c.resize;
    EXPECT_EQ(c.sizable, (style & WS_MAXIMIZEBOX) != 0) << c.resize;
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(sim.Ended());
  }
}

namespace {

// A window that hosts the runtime's P control and keeps the MDI and
// DockBars elements it hands over while the application starts (events 8
// and 11), as the simulator's frame does.
class CElementHost : public CWnd {
 public:
  ~CElementHost() override {
    if (mdi) mdi->Release();
    if (bars) bars->Release();
  }
  void OnMDI(IDispatch* e) { Keep(mdi, e); }
  void OnDockBars(IDispatch* e) { Keep(bars, e); }
  IDispatch* mdi = nullptr;
  IDispatch* bars = nullptr;
  DECLARE_EVENTSINK_MAP()

 private:
  static void Keep(IDispatch*& slot, IDispatch* e) {
    if (e) e->AddRef();
    if (slot) slot->Release();
    slot = e;
  }
};

BEGIN_EVENTSINK_MAP(CElementHost, CWnd)
  ON_EVENT(CElementHost, 1001, 8, &CElementHost::OnMDI)
  ON_EVENT(CElementHost, 1001, 11, &CElementHost::OnDockBars)
END_EVENTSINK_MAP()

}  // namespace

// The records are read from the elements the runtime's P control hands
// over for the fixture's start definition.
TEST_F(SimulatorProgram, TheStartDefinitionIsReadFromTheRuntimesElements) {
  std::wstring start = TracingProject(
      "<Form Id=\"main\" Url=\"Main::main\"/>",
      "<Form Id=\"main\" InitURL=\"Main::main\" AutoStart=\"true\" Left=\"10\" Top=\"20\" Width=\"300\" Height=\"200\" "
      "OpenStyle=\"normal,title=false\"/><Form Id=\"orders\" InitURL=\"Main::orders\"/>",
      true);
  ASSERT_FALSE(start.empty());
  AfxEnableControlContainer();
  CElementHost host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"Elements", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
  CWnd p;
  ASSERT_TRUE(p.CreateControl(CLSID_QzVelquinP320U, nullptr, WS_CHILD, CRect(0, 0, 0, 0), &host, 1001))
      << "VelquinX320U.ocx is not registered";
  VARIANT r;
  VariantInit(&r);
  ASSERT_EQ(S_OK, p.InvokeHelper(QzRuntime::kPStart, DISPATCH_METHOD, &r, L"Fixture", start.c_str()));
  ASSERT_NE(nullptr, host.mdi) << "no MDI element came while the application started";
  ASSERT_NE(nullptr, host.bars) << "no DockBars element came while the application started";

  QzStartDefinition d;
  QzDispatchElement mdi(host.mdi), bars(host.bars);
  EXPECT_EQ(L"MDIInfo", mdi.Name());
  d.ReadStartForms(&mdi, [](const std::wstring&) { return (DWORD)7; });
  d.ReadStartDockBars(&bars);
  ASSERT_EQ(2, d.forms.GetCount());
  const QzForm& main = *d.forms.GetItem(0);
  EXPECT_EQ(L"main", main.Id);
  EXPECT_EQ(L"Main::main", main.InitURL);
  EXPECT_EQ(1, main.AutoStart);
  EXPECT_EQ((std::vector<int>{10, 20, 310, 220}), (std::vector<int>{main.Left, main.Top, main.Right, main.Bottom}));
  EXPECT_EQ(0, main.TitleBar);
  EXPECT_EQ(L"orders", d.forms.GetItem(1)->Id);
  ASSERT_EQ(1, d.icons.GetCount());
  EXPECT_EQ(1, d.icons.GetItem(0)->Index);
  EXPECT_EQ(7u, d.shortcuts.Color);
  ASSERT_EQ(1, d.bars.GetCount());
  const QzDockBar& left = *d.bars.GetItem(0);
  EXPECT_EQ(L"left", left.Id);
  EXPECT_EQ(kDockLeft, left.Align);
  EXPECT_EQ(200, left.Right);
  p.DestroyWindow();
  host.DestroyWindow();
}

namespace {

// A debug link that sets its breakpoints as soon as the run has started.
class BreakingLink : public DebugLink {
 public:
  int OnDebugStart() override {
    for (auto& b : breaks) AddDebugBreak(b.first.c_str(), b.second);
    return DebugLink::OnDebugStart();
  }
  void OnDebugStop(const Qz_WString& source, int line) override { stops.push_back({source.GetString(), line}); }
  std::vector<std::pair<std::wstring, int>> breaks, stops;
};

HWND VisibleFrameOf(DWORD pid, const wchar_t* caption) {
  struct Find {
    DWORD pid;
    const wchar_t* caption;
    HWND found;
  } f = {pid, caption, nullptr};
  EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        Find* f = (Find*)lp;
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != f->pid || vqtest::WindowText(w) != f->caption) return TRUE;
        f->found = w;
        return FALSE;
      },
      (LPARAM)&f);
  return f.found;
}

// The fixture project with a "Run" menu in front of its own: a script
// command with an accelerator text, a separator, a function call, a command
// the application disables; and the Global function it calls.
std::wstring MenuProject() {
  const std::string menu =
      "<Menu>\n"
      "\t\t<Item Id=\"Run\" Text=\"&amp;Run\">\n"
      "\t\t\t<Item Id=\"Trace\" Text=\"&amp;Trace&#9;Ctrl+T\" url=\"script:trace('menu ran')\"/>\n"
      "\t\t\t<Item Id=\"Sep\" Text=\"-\"/>\n"
      "\t\t\t<Item Id=\"Call\" Text=\"&amp;Call\" url=\"App_MenuCall()\"/>\n"
      "\t\t\t<Item Id=\"Off\" Text=\"Off\" url=\"script:trace('off ran')\" Enable=\"false\"/>\n"
      "\t\t</Item>\n";
  std::wstring start = TracingProject("<Menu>", menu);
  if (start.empty()) return start;
  std::ifstream in(fs::path(start), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string s = text.str();
  const std::string anchor = "function App_OnClosing";
  size_t at = s.find(anchor);
  if (at == std::string::npos) return L"";
  s.insert(at, "function App_MenuCall() {\n\ttrace(\"call ran\");\n}\n");
  std::ofstream out(fs::path(start), std::ios::binary | std::ios::trunc);
  out << s;
  return start;
}

bool HasTrace(const std::wstring& text) {
  for (const std::wstring& t : TraceTexts())
    if (t == text) return true;
  return false;
}

// The frame's menu bar, in its dock site or floating.
using simtest::MenuBarWindow;
// The frame's own menu bar: its first button lies at its left end.
HWND MenuBarOf(HWND frame) { return MenuBarWindow(frame); }
POINT FirstMenuEntry(HWND frame) {
  RECT r = {0, 0, 0, 0};
  GetWindowRect(MenuBarOf(frame), &r);
  return POINT{r.left + 14, (r.top + r.bottom) / 2};
}
// The menu the bar shows, as the frame answers for it.
HMENU BarMenuOf(HWND frame) {
  DWORD_PTR menu = 0;
  SendMessageTimeoutW(frame, RegisterWindowMessageW(L"CMenuBar::WM_GETMENU"), 0, 0, SMTO_NORMAL, 5000, &menu);
  return (HMENU)menu;
}

// The program's window thread runs a menu's loop.
bool InMenuLoop(HWND frame) {
  GUITHREADINFO gui{sizeof gui};
  return GetGUIThreadInfo(GetWindowThreadProcessId(frame, nullptr), &gui) &&
         (gui.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)) != 0;
}

// A click while the last menu's loop still runs is taken by that loop: the
// bar is clicked once that loop has ended, the frame is in front and the
// bar is the window at the point. Null, with the test failed, when one of
// them or the popup did not come.
HWND OpenRunMenu(HWND frame, DWORD pid) {
  if (!vqtest::PumpUntil([&] { return !InMenuLoop(frame) && !TopWindowOf(pid, L"", L"#32768"); }, 10000)) {
    ADD_FAILURE() << "the last menu did not close";
    return nullptr;
  }
  SetForegroundWindow(frame);
  if (!vqtest::PumpUntil([&] { return GetAncestor(GetForegroundWindow(), GA_ROOTOWNER) == frame; }, 10000)) {
    ADD_FAILURE() << "the frame did not come to the front";
    return nullptr;
  }
  // Two clicks on one spot soon after another make a double click, which
  // opens nothing: each click lands a few pixels beside the last one.
  static int side = 0;
  side = 1 - side;
  POINT at = FirstMenuEntry(frame);
  at.x += side ? 0 : 8;
  if (!vqtest::WaitUntilShownWithin(MenuBarOf(frame), at, 10000)) {
    const std::wstring where = vqtest::DescribeWindowAt(at);
    ADD_FAILURE() << "the menu bar is not the window at its first entry: " << std::string(where.begin(), where.end());
    return nullptr;
  }
  vqtest::SendClick(at);
  HWND popup = WaitTop(pid, L"", L"#32768", 10000);
  if (!popup) ADD_FAILURE() << "the click on the menu bar opened no popup";
  // The keys that follow go to the popup's loop once it runs.
  else if (!vqtest::PumpUntil([&] { return InMenuLoop(frame); }, 10000))
    ADD_FAILURE() << "the popup shows, but its menu loop did not start";
  return popup;
}

}  // namespace

// A debug run stops at a breakpoint in the start form's script: the OnLoad
// handler waits there until the link says go.
TEST_F(SimulatorProgram, UnderTheDebuggerAFormsScriptStopsAtABreakpoint) {
  std::wstring start = TracingProject();
  ASSERT_FALSE(start.empty());
  const std::wstring form = (fs::path(start).parent_path() / L"forms" / L"main.xml").wstring();
  BreakingLink link;
  link.breaks = {{form, 3}};  // Edit0.Text = "loaded";
  ASSERT_TRUE(link.InitControl(L"Nxd_DebugCtrl", L""));
  ASSERT_TRUE(link.CreateDebugProcess((ProgramFolder() + L"VqSimulator320U.exe").c_str(),
                                      (L"-k Fixture -x \"" + start + L"\"").c_str()));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !link.stops.empty() || link.ends; }, 20000)) << "no stop";
  ASSERT_EQ(1u, link.stops.size());
  EXPECT_EQ(0, _wcsicmp(form.c_str(), link.stops[0].first.c_str())) << link.stops[0].first;
  EXPECT_EQ(3, link.stops[0].second);
  DWORD pid = 0;
  HWND frame = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
          if (vqtest::WindowText(w) != L"Fixture") return TRUE;
          DWORD owner = 0;
          GetWindowThreadProcessId(w, &owner);
          if (owner == GetCurrentProcessId()) return TRUE;
          *(DWORD*)lp = owner;
          return FALSE;
        },
        (LPARAM)&pid);
    return pid != 0 && (frame = VisibleFrameOf(pid, L"Fixture")) != nullptr;
  }, 10000));
  vqtest::PumpFor(500);
  EXPECT_EQ(nullptr, ChildByText(frame, L"loaded")) << "the handler ran on past its breakpoint";
  ASSERT_EQ(1, link.GoDebug(DEBUGCMD_GO));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ChildByText(frame, L"loaded") != nullptr; }, 10000))
      << "the handler did not go on after go";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return link.ends > 0; }, 15000));
}

// The program carries the designer's default options as resource "XML"
// 140: with no options file it gives the twelve text styles.
TEST_F(SimulatorProgram, TheProgramCarriesTheDefaultOptions) {
  HMODULE program = LoadLibraryExW((ProgramFolder() + L"VqSimulator320U.exe").c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(nullptr, program);
  HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(140), L"XML");
  ASSERT_NE(nullptr, found);
  HGLOBAL loaded = LoadResource(program, found);
  std::string bytes((const char*)LockResource(loaded), SizeofResource(program, found));
  FreeLibrary(program);
  SimulatorFontTable table;
  ASSERT_EQ(1, SimulatorLoadOptionsFonts(TestFolder() + L"no_such_options.xml", bytes, table));
  ASSERT_EQ(12u, table.rows.size());
  struct Row {
    const wchar_t *id, *italic, *forecolor;
  } rows[] = {{L"General", L"0", L"WINDOWTEXT"}, {L"Comment", L"1", L"darkolivegreen"},
              {L"String", L"0", L"darkmagenta"}, {L"XmlAttribute", L"0", L"mediumslateblue"}};
  for (const Row& r : rows) {
    const SimulatorFontRow* row = table.Find(r.id);
    ASSERT_NE(nullptr, row) << r.id;
    EXPECT_EQ(L"Fixedsys", row->name);
    EXPECT_EQ(L"12", row->size);
    EXPECT_EQ(r.italic, row->italic) << r.id;
    EXPECT_EQ(r.forecolor, row->forecolor) << r.id;
    EXPECT_EQ(L"WINDOW", row->backcolor);
  }
}

// The application's Menu element becomes the frame's menu: a command runs
// its script in the application, a mnemonic and a function call work, and a
// command whose Enable is "false" does not run.
TEST_F(SimulatorProgram, TheApplicationMenuRunsItsCommandsAsScripts) {
  std::wstring start = MenuProject();
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture;" + Handle(m_sink) + L" -x \"" + start + L"\" -Wd 800 -Ht 600 -Lf 20 -Tp 20 -Q " +
                Handle(m_sink));
  ASSERT_TRUE(sim.started);
  HWND frame = WaitTop(sim.pi.dwProcessId, L"Fixture");
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildByText(frame, L"loaded") != nullptr; }, 15000));
  ASSERT_NE(BarMenuOf(frame), nullptr) << "the frame shows no menu";
  EXPECT_EQ(GetMenu(frame), nullptr) << "the frame still shows a menu of the system's";

  // Down to the first command and Enter.
  g_received.clear();
  HWND popup = OpenRunMenu(frame, sim.pi.dwProcessId);
  ASSERT_NE(popup, nullptr) << "the Run popup did not open";
  vqtest::SendKey(VK_DOWN);
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_menu_open.png"));
  vqtest::SendKey(VK_RETURN);
  EXPECT_TRUE(vqtest::PumpUntil([] { return HasTrace(L"menu ran"); }, 10000)) << "the script command did not run";

  // The mnemonic of an owner-drawn entry, and a function call run whole.
  popup = OpenRunMenu(frame, sim.pi.dwProcessId);
  ASSERT_NE(popup, nullptr);
  vqtest::SendKey('C');
  EXPECT_TRUE(vqtest::PumpUntil([] { return HasTrace(L"call ran"); }, 10000)) << "&Call did not run by its mnemonic";

  // "Off" (Enable false) is the third command: chosen, nothing runs.
  popup = OpenRunMenu(frame, sim.pi.dwProcessId);
  ASSERT_NE(popup, nullptr);
  for (int i = 0; i < 3; ++i) vqtest::SendKey(VK_DOWN), vqtest::PumpFor(100);
  vqtest::SendKey(VK_RETURN);
  vqtest::PumpFor(1500);
  vqtest::SendKey(VK_ESCAPE);
  vqtest::SendKey(VK_ESCAPE);
  vqtest::PumpFor(300);
  EXPECT_FALSE(HasTrace(L"off ran")) << "a disabled command ran";

  // Posted by id (Trace 257, Call 258, Off 259): the disabled one still
  // does not run, an enabled one does.
  g_received.clear();
  PostMessageW(frame, WM_COMMAND, 259, 0);
  PostMessageW(frame, WM_COMMAND, 257, 0);
  EXPECT_TRUE(vqtest::PumpUntil([] { return HasTrace(L"menu ran"); }, 10000)) << "a posted command did not run";
  vqtest::PumpFor(500);
  EXPECT_FALSE(HasTrace(L"off ran")) << "a posted disabled command ran";

  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// "More windows..." opens the window list with the frame's form, selected;
// OK keeps the frame running.
TEST_F(SimulatorProgram, TheWindowListShowsTheFormWindows) {
  std::wstring start = MenuProject();
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 800 -Ht 600 -Q " + Handle(m_sink));
  ASSERT_TRUE(sim.started);
  HWND frame = WaitTop(sim.pi.dwProcessId, L"Fixture");
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildByText(frame, L"loaded") != nullptr; }, 15000));
  for (int round = 0; round < 2; ++round) {
    PostMessageW(frame, WM_COMMAND, 0xFF09, 0);
    HWND dialog = WaitTop(sim.pi.dwProcessId, L"Windows", L"", 10000);
    ASSERT_NE(dialog, nullptr) << "no window list";
    HWND list = GetDlgItem(dialog, 1003);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(1, (int)SendMessageW(list, LB_GETCOUNT, 0, 0));
    wchar_t caption[64] = {};
    SendMessageW(list, LB_GETTEXT, 0, (LPARAM)caption);
    EXPECT_EQ(std::wstring(L"Fixture"), caption);
    EXPECT_EQ(0, (int)SendMessageW(list, LB_GETCURSEL, 0, 0));
    if (round == 0) {
      EXPECT_TRUE(vqtest::CaptureWindowPng(dialog, TestFolder() + L"simulator_window_list.png"));
      // With no line chosen OK leaves the dialog open.
      SendMessageW(list, LB_SETCURSEL, (WPARAM)-1, 0);
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
      vqtest::PumpFor(500);
      EXPECT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog));
      SendMessageW(list, LB_SETCURSEL, 0, 0);
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    } else {
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
    EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(dialog); }, 5000));
    EXPECT_TRUE(IsWindow(frame));
  }
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

// The application hands over another menu element (P event 7): the frame's
// menu is built again from it, and its commands run; an event meant for
// another frame (its name differs and equals the second text) changes
// nothing.
TEST_F(SimulatorProgram, AnotherMenuElementFromTheApplicationReplacesTheMenu) {
  const std::string other =
      "<OtherMenu>\n"
      "\t\t<Item Id=\"Tools\" Text=\"&amp;Tools\">\n"
      "\t\t\t<Item Id=\"One\" Text=\"&amp;One\" url=\"script:trace('tool ran')\"/>\n"
      "\t\t</Item>\n"
      "\t</OtherMenu>\n"
      "\t<Menu>";
  std::wstring start = TracingProject("<Menu>", other);
  ASSERT_FALSE(start.empty());
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring log = std::wstring(tmp) + L"simulator_menu_calls.log";
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", log.c_str());  // the controls' test channel
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 800 -Ht 600 -Lf 20 -Tp 20 -Q " + Handle(m_sink));
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
  ASSERT_TRUE(sim.started);
  HWND frame = WaitTop(sim.pi.dwProcessId, L"Fixture");
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildByText(frame, L"loaded") != nullptr; }, 15000));

  // 257 is first the fixture's File > Open (a form: nothing runs).
  struct {
    const wchar_t* fire;  // nullptr: the menu as the start gave it
    bool runs;
  } const rows[] = {
      {nullptr, false},
      {L"fire P 7 o:elem:OtherMenu s:Elsewhere s:elsewhere s:", false},
      {L"fire P 7 o:elem:OtherMenu s:Elsewhere s:Fixture s:", true},
  };
  for (const auto& r : rows) {
    if (r.fire) EXPECT_EQ(1, QzRuntimeSendCommand(sim.pi.dwProcessId, r.fire)) << r.fire;
    vqtest::PumpFor(500);
    g_received.clear();
    PostMessageW(frame, WM_COMMAND, 257, 0);
    if (r.runs)
      EXPECT_TRUE(vqtest::PumpUntil([] { return HasTrace(L"tool ran"); }, 10000)) << r.fire;
    else
      EXPECT_FALSE(vqtest::PumpUntil([] { return HasTrace(L"tool ran"); }, 1500)) << (r.fire ? r.fire : L"start");
  }
  HWND popup = OpenRunMenu(frame, sim.pi.dwProcessId);
  EXPECT_NE(popup, nullptr) << "the new menu did not open";
  vqtest::SendKey(VK_DOWN);
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_menu_changed.png"));
  vqtest::SendKey(VK_ESCAPE);
  vqtest::SendKey(VK_ESCAPE);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
  DeleteFileW(log.c_str());
}

namespace {

using simtest::SendAltKey;

// Two popups in front of the fixture's own menu: "Run" with Alpha and the
// default entries, "Tools" with Beta.
std::wstring KeyboardMenuProject() {
  const std::string menu =
      "<Menu>\n"
      "\t\t<Item Id=\"Run\" Text=\"&amp;Run\">\n"
      "\t\t\t<Item Id=\"Alpha\" Text=\"&amp;Alpha\" url=\"script:trace('alpha ran')\"/>\n"
      "\t\t</Item>\n"
      "\t\t<Item Id=\"Tools\" Text=\"&amp;Tools\">\n"
      "\t\t\t<Item Id=\"Beta\" Text=\"&amp;Beta\" url=\"script:trace('beta ran')\"/>\n"
      "\t\t</Item>\n";
  return TracingProject("<Menu>", menu);
}

}  // namespace

// The menu bar by keyboard alone: Alt and F10 put the bar's first button
// hot, the arrows walk the buttons and open their popups, Alt+letter opens
// a popup by its mnemonic, Right inside an open popup moves on to the next
// one, and a second Alt leaves the bar.
TEST_F(SimulatorProgram, TheMenuBarAnswersAltF10ArrowsAndMnemonics) {
  std::wstring start = KeyboardMenuProject();
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 800 -Ht 600 -Lf 20 -Tp 20 -Q " + Handle(m_sink));
  ASSERT_TRUE(sim.started);
  HWND frame = WaitTop(sim.pi.dwProcessId, L"Fixture");
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildByText(frame, L"loaded") != nullptr; }, 15000));
  ASSERT_NE(nullptr, MenuBarOf(frame)) << "the frame has no menu bar";
  EXPECT_EQ(nullptr, GetMenu(frame)) << "the frame still shows a menu of the system's";
  const DWORD pid = sim.pi.dwProcessId;
  // The pointer away from the bar: a button under it is hot, and Alt does
  // not enter a bar the pointer is on.
  RECT client;
  GetClientRect(frame, &client);
  POINT centre = {client.right / 2, client.bottom / 2};
  ClientToScreen(frame, &centre);
  vqtest::SendMouseMove(centre);
  vqtest::PumpFor(300);

  struct Row {
    const char* what;
    std::vector<WORD> keys;  // 0: the next key goes with Alt held
    WORD choose;             // the mnemonic typed in the popup
    const wchar_t* trace;
  } const rows[] = {
      {"Alt, Down opens Run", {VK_MENU, VK_DOWN}, 'A', L"alpha ran"},
      {"F10, Right, Down opens Tools", {VK_F10, VK_RIGHT, VK_DOWN}, 'B', L"beta ran"},
      {"Alt, Left, Left, Space opens Tools (the walk comes round)", {VK_MENU, VK_LEFT, VK_LEFT, VK_LEFT, VK_SPACE},
       'B', L"beta ran"},
      {"Alt+T opens Tools", {0, 'T'}, 'B', L"beta ran"},
      {"Alt+R, then Right in the popup moves on to Tools", {0, 'R', VK_RIGHT}, 'B', L"beta ran"},
  };
  for (const Row& r : rows) {
    g_received.clear();
    vqtest::PumpFor(300);
    SetForegroundWindow(frame);
    vqtest::PumpFor(300);
    for (size_t i = 0; i < r.keys.size(); ++i) {
      if (r.keys[i] == 0) {
        SendAltKey(r.keys[++i]);
      } else {
        vqtest::SendKey(r.keys[i]);
      }
      vqtest::PumpFor(250);
    }
    ASSERT_NE(nullptr, WaitTop(pid, L"", L"#32768", 3000)) << r.what << ": no popup opened";
    if (std::string(r.what).rfind("Alt+R", 0) == 0)
      EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_menubar_keys.png"));
    vqtest::SendKey(r.choose);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return HasTrace(r.trace); }, 10000)) << r.what;
    EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::TopWindowOf(pid, L"", L"#32768") == nullptr; }, 3000))
        << r.what << ": the popup stayed open";
  }

  // Alt twice leaves the bar: Down then opens nothing.
  vqtest::SendKey(VK_MENU);
  vqtest::PumpFor(200);
  vqtest::SendKey(VK_MENU);
  vqtest::PumpFor(200);
  vqtest::SendKey(VK_DOWN);
  EXPECT_FALSE(vqtest::PumpUntil([&] { return vqtest::TopWindowOf(pid, L"", L"#32768") != nullptr; }, 1500))
      << "a popup opened after the bar was left";
  vqtest::SendKey(VK_ESCAPE);
  vqtest::PumpFor(300);

  // The frame closing while a popup of the bar is open ends the program
  // cleanly.
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  vqtest::SendKey(VK_MENU);
  vqtest::PumpFor(250);
  vqtest::SendKey(VK_DOWN);
  ASSERT_NE(nullptr, WaitTop(pid, L"", L"#32768", 3000)) << "no popup opened";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
  EXPECT_EQ(0u, sim.ExitCode());
}

// The about command reads the application's frame object: its Version in
// the about box, its AboutString as the scrolling text; a "UserDefine"
// AboutDlgType runs the named form as a modal dialog form window of the
// given width instead.
TEST_F(SimulatorProgram, TheAboutCommandReadsTheFrameObject) {
  struct Row {
    const char* attributes;
    const wchar_t* caption;  // the window that opens
  } const rows[] = {
      {"AboutScroll=\"true\" AboutString=\"Shop about&#10;Site | http://127.0.0.1/\"", L"About Velquin"},
      {"AboutScroll=\"false\" AboutDlgType=\"userdefine\" AboutString=\"Main::popup|300\"", L"Details"},
      {"AboutScroll=\"false\" AboutDlgType=\"UserDefine\" AboutString=\"\"", L"About Velquin"},
  };
  for (const Row& r : rows) {
    std::wstring start = TracingProject("AboutScroll=\"false\"", r.attributes);
    ASSERT_FALSE(start.empty());
    Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 800 -Ht 600 -Q " + Handle(m_sink));
    ASSERT_TRUE(sim.started);
    HWND frame = WaitTop(sim.pi.dwProcessId, L"Fixture");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildByText(frame, L"loaded") != nullptr; }, 15000));
    PostMessageW(frame, WM_COMMAND, 57664, 0);  // ID_APP_ABOUT
    HWND box = WaitTop(sim.pi.dwProcessId, r.caption, L"", 10000);
    ASSERT_NE(nullptr, box) << r.attributes;
    if (std::wstring(r.caption) == L"About Velquin") {
      EXPECT_EQ(L"Ver 1.0.0.1", vqtest::WindowText(GetDlgItem(box, 1013))) << r.attributes;
      if (std::string(r.attributes).find("Shop") != std::string::npos)
        EXPECT_TRUE(vqtest::CaptureWindowPng(box, TestFolder() + L"simulator_about.png"));
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    } else {
      RECT client = {};
      GetClientRect(box, &client);
      EXPECT_EQ(300, client.right) << "the about form's width";
      HWND close = ChildByText(box, L"Close");  // the form's own Close button
      ASSERT_NE(nullptr, close);
      EXPECT_TRUE(simtest::ClickButton(close)) << "the button is not where its window shows it";
    }
    EXPECT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(box); }, 5000)) << r.attributes;
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(sim.Ended());
  }
}

namespace {

using simtest::SourceViews;

// A key with the left Ctrl key held.
void SendLeftCtrlKey(WORD vk) {
  INPUT in[4] = {};
  for (INPUT& i : in) i.type = INPUT_KEYBOARD;
  in[0].ki.wVk = VK_LCONTROL;
  in[1].ki.wVk = vk;
  in[2].ki.wVk = vk;
  in[2].ki.dwFlags = KEYEVENTF_KEYUP;
  in[3].ki.wVk = VK_LCONTROL;
  in[3].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(4, in, sizeof(INPUT));
  Sleep(5);
}

int Utf8Length(const std::wstring& s) {
  return WideCharToMultiByte(CP_UTF8, 0, s.c_str(), (int)s.size(), nullptr, 0, nullptr, nullptr);
}

}  // namespace

// The SourceView command shows the form's text read-only in a window of its
// own; Ctrl+F3 finds the selected text again further on; two views both
// close with the frame.
TEST_F(SimulatorProgram, TheSourceViewShowsTheFormReadOnlyAndFindsInIt) {
  std::wstring start = KeyboardMenuProject();
  ASSERT_FALSE(start.empty());
  Simulator sim(L"-k Fixture -x \"" + start + L"\" -Wd 800 -Ht 600 -Q " + Handle(m_sink));
  ASSERT_TRUE(sim.started);
  HWND frame = WaitTop(sim.pi.dwProcessId, L"Fixture");
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildByText(frame, L"loaded") != nullptr; }, 15000));
  const DWORD pid = sim.pi.dwProcessId;
  PostMessageW(frame, WM_COMMAND, 32782, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return SourceViews(pid).size() == 1; }, 10000)) << "no source view";
  HWND view = SourceViews(pid)[0];
  HWND editor = FindWindowExW(view, nullptr, L"Scintilla320", nullptr);
  const std::wstring text = vqtest::WindowText(editor);
  EXPECT_NE(std::wstring::npos, text.find(L"<Form")) << "the form's text is not shown";
  EXPECT_EQ(1, (int)SendMessageW(editor, 2140 /* SCI_GETREADONLY */, 0, 0));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(view, 1002))) << "Clear is shown";

  // Typing into the text changes nothing. Ctrl+End after the typed keys
  // moves the caret even in a read-only text: once it has moved, the keys
  // before it were taken too.
  SetForegroundWindow(view);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return GetForegroundWindow() == view; }, 3000));
  RECT er = {};
  GetWindowRect(editor, &er);
  vqtest::SendClick({(er.left + er.right) / 2, (er.top + er.bottom) / 2});
  EXPECT_TRUE(vqtest::PumpUntil([&] {
    GUITHREADINFO g = {sizeof g};
    return GetGUIThreadInfo(GetWindowThreadProcessId(view, nullptr), &g) && g.hwndFocus == editor;
  })) << "a click does not put the focus into the text";
  vqtest::SendText(L"zz");
  SendLeftCtrlKey(VK_END);
  EXPECT_TRUE(vqtest::PumpUntil([&] {
    return SendMessageW(editor, 2008 /* SCI_GETCURRENTPOS */, 0, 0) == SendMessageW(editor, 2006 /* SCI_GETLENGTH */, 0, 0);
  })) << "the keys did not reach the text";
  EXPECT_EQ(text, vqtest::WindowText(editor)) << "the source view took typing";

  // The selection, found again further on.
  const std::wstring word = L"Edit";
  const size_t first = text.find(word), second = text.find(word, first + 1);
  ASSERT_NE(std::wstring::npos, second);
  const int from = Utf8Length(text.substr(0, first));
  SendMessageW(editor, 2160 /* SCI_SETSEL */, from, from + Utf8Length(word));
  SendLeftCtrlKey(VK_F3);
  EXPECT_TRUE(vqtest::PumpUntil(
      [&] { return (int)SendMessageW(editor, 2143 /* SCI_GETSELECTIONSTART */, 0, 0) == Utf8Length(text.substr(0, second)); },
      3000))
      << "Ctrl+F3 did not find the selected text again";
  EXPECT_TRUE(vqtest::CaptureWindowPng(view, TestFolder() + L"simulator_source_view.png"));

  // Alt+R and A typed in the source view are its own: the frame's menu
  // bar neither opens Run nor runs Alpha.
  g_received.clear();
  SendAltKey('R');
  vqtest::PumpFor(400);
  vqtest::SendKey('A');
  EXPECT_FALSE(vqtest::PumpUntil([&] { return HasTrace(L"alpha ran"); }, 1500))
      << "keys typed in the source view ran the frame's menu";
  if (vqtest::TopWindowOf(pid, L"", L"#32768")) vqtest::SendKey(VK_ESCAPE);
  vqtest::PumpFor(250);

  // Ctrl+F4 on the frame opens a second source view.
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  SendLeftCtrlKey(VK_F4);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return SourceViews(pid).size() == 2; }, 10000)) << "no second source view";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sim.Ended());
}

namespace {
std::string U8(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr);
  std::string s((size_t)n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), &s[0], n, nullptr, nullptr);
  return s;
}

// A descendant of parent whose client area is w x h.
HWND ChildOfClientSize(HWND parent, int w, int h) {
  struct Q {
    int w, h;
    HWND found;
  } q{w, h, nullptr};
  EnumChildWindows(
      parent,
      [](HWND c, LPARAM lp) -> BOOL {
        Q* q = (Q*)lp;
        RECT r;
        GetClientRect(c, &r);
        if (r.right != q->w || r.bottom != q->h || !IsWindowVisible(c)) return TRUE;
        q->found = c;
        return FALSE;
      },
      (LPARAM)&q);
  return q.found;
}

POINT CentreOf(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool HasTraceWith(const std::wstring& text) {
  for (const std::wstring& t : TraceTexts())
    if (t.find(text) != std::wstring::npos) return true;
  return false;
}

// The grid's rows on the screen: the number of its horizontal lines (rows of
// pixels of the line colour across the first column).
int GridLines(HWND grid) {
  RECT r;
  GetWindowRect(grid, &r);
  vqtest::ScreenImage img = vqtest::GrabScreen(r);
  COLORREF c = GetSysColor(COLOR_BTNSHADOW);
  unsigned line = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  int lines = 0;
  for (int y = 0; y < img.height; ++y) {
    int on = 0;
    for (int x = 20; x < 180; ++x) on += img.At(x, y) == line;
    lines += on > 150;
  }
  return lines;
}
}  // namespace

// The Korean fixture project (EUC-KR, CRLF) as the designer launches it:
// the frame, the form's statics, buttons and the text its script writes
// are Korean as written; the application's events run (OnInit and OnLoad
// before the form, OnLoadCompleted after it, OnExit at the end) and trace
// Korean lines to the designer; a button's alert shows the dataset's Korean
// value; a row added by script shows in the grid and the bound Edit; a
// handler that fails shows the error box with its message, source and
// line, traces it to the designer and runs the application's OnError.
TEST_F(SimulatorProgram, RunsTheKoreanProjectWithItsTextsEventsAndErrors) {
  const std::wstring start = TestFolder() + L"fixture\\korean\\start.xml";
  Simulator sim(L"-k Korean;" + Handle(m_sink) + L" -x \"" + start + L"\" -Wd 640 -Ht 420 -Q " + Handle(m_sink));
  ASSERT_TRUE(sim.started);
  HWND frame = WaitTop(sim.pi.dwProcessId, L"한글 주문");
  ASSERT_NE(frame, nullptr) << "no frame titled with the application's Korean Title";
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildByText(frame, L"2건") != nullptr; }, 15000))
      << "the form's OnLoad handler did not write its Korean text";
  for (const wchar_t* text : {L"고객 주문", L"행 추가", L"인사", L"오류 내기"})
    EXPECT_NE(ChildByText(frame, text), nullptr) << "no window reads " << U8(text);
  EXPECT_NE(ChildByText(frame, L"김철수"), nullptr) << "the Edit bound to NAME does not show the first row";
  ASSERT_TRUE(vqtest::PumpUntil([] { return HasTraceWith(L"화면 열림: "); }, 5000));
  std::vector<std::wstring> texts = TraceTexts();
  auto at = [&](const std::wstring& t) {
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i].find(t) != std::wstring::npos) return (int)i;
    return -1;
  };
  EXPECT_GE(at(L"앱 준비"), 0);
  EXPECT_LT(at(L"앱 준비"), at(L"앱 시작: 한글 주문"));
  EXPECT_LT(at(L"앱 시작: 한글 주문"), at(L"화면 열림: "));
  EXPECT_NE(texts[(size_t)at(L"화면 열림: ")].find(L"main.xml"), std::wstring::npos) << "OnLoadCompleted without the url";
  HWND grid = ChildOfClientSize(frame, 400, 220);
  ASSERT_NE(grid, nullptr);
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_korean.png"));

  // The alert of a button, over the frame.
  vqtest::SendClick(CentreOf(ChildByText(frame, L"인사")));
  HWND box = WaitTop(sim.pi.dwProcessId, L"", L"#32770", 10000);
  ASSERT_NE(box, nullptr) << "the handler's alert did not show";
  EXPECT_NE(AllText(box).find(L"안녕하세요, 김철수님"), std::wstring::npos) << U8(AllText(box));
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(box); }, 5000));

  // A row added by script: the grid draws it with the summary under it.
  const int linesBefore = GridLines(grid);
  vqtest::SendClick(CentreOf(ChildByText(frame, L"행 추가")));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildByText(frame, L"3건") != nullptr; }, 5000));
  EXPECT_NE(ChildByText(frame, L"박민수"), nullptr) << "the Edit bound to NAME does not show the new row";
  vqtest::PumpFor(300);
  EXPECT_EQ(GridLines(grid), linesBefore + 1) << "the grid did not follow the added row";
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_korean_added.png"));

  // A handler that fails half-way.
  g_received.clear();
  vqtest::SendClick(CentreOf(ChildByText(frame, L"오류 내기")));
  box = WaitTop(sim.pi.dwProcessId, L"Script Error", L"#32770", 10000);
  ASSERT_NE(box, nullptr) << "no error box";
  const std::wstring shown = AllText(box);
  for (const wchar_t* part : {L"noSuchName", L"Source: ", L"main.xml", L"Line: "})
    EXPECT_NE(shown.find(part), std::wstring::npos) << U8(part) << " not in " << U8(shown);
  vqtest::PumpFor(200);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + L"simulator_korean_error.png"));
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(box); }, 5000));
  ASSERT_TRUE(vqtest::PumpUntil([] { return HasTraceWith(L"앱 오류: "); }, 5000));
  bool appError = false;
  for (const std::wstring& t : TraceTexts())
    appError = appError || (t.rfind(L"앱 오류: ", 0) == 0 && t.find(L"noSuchName") != std::wstring::npos);
  EXPECT_TRUE(appError) << "the application's OnError did not get the error's message";
  EXPECT_TRUE(HasTraceWith(L"오류 전"));
  EXPECT_FALSE(HasTraceWith(L"오류 뒤")) << "the handler went on after its error";
  bool traced = false;
  for (const std::wstring& t : TraceTexts())
    traced = traced || (t.find(L"main.xml(") != std::wstring::npos && t.find(L"noSuchName") != std::wstring::npos);
  EXPECT_TRUE(traced) << "the error with its source and line did not reach the designer";

  PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sim.Ended());
  EXPECT_EQ(0u, sim.ExitCode());
  EXPECT_TRUE(HasTraceWith(L"앱 끝")) << "the application's OnExit did not run";
}
