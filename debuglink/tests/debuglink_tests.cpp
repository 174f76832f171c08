// The debugger link against the debuggee stand-in: a real second process,
// real messages, every wait bounded; and against the debuggee that runs a
// script under the interpreter.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <utility>
#include <vector>
#include "QzDebugLib.h"
#include "VqTestSupport.h"

namespace {

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  p = p.substr(0, p.find_last_of(L'\\'));  // tests
  return p.substr(0, p.find_last_of(L'\\'));
}

std::wstring DebuggeePath() { return ProgramFolder() + L"\\QzLineDebuggee320U.exe"; }

// Writes a script into the temporary folder; answers its full path.
std::wstring WriteScript(const std::wstring& name, const std::string& text) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  wchar_t full[MAX_PATH];
  GetFullPathNameW((std::wstring(temp) + L"vqdbg_" + name).c_str(), MAX_PATH, full, nullptr);
  HANDLE f = CreateFileW(full, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD done = 0;
  WriteFile(f, text.data(), (DWORD)text.size(), &done, nullptr);
  CloseHandle(f);
  return full;
}

class TestLink : public Qz_DebugControl {
 public:
  explicit TestLink(DWORD queryTimeout = 5000, DWORD startTimeout = 20000) {
    m_nQueryTimeout = queryTimeout;
    m_nStartTimeout = startTimeout;
  }
  int OnDebugStart() override {
    ++starts;
    for (auto& b : breaks) AddDebugBreak(b.first.c_str(), b.second);
    return startResult;
  }
  void OnDebugOutput(const Qz_WString& text) override { outputs.push_back(text.GetString()); }
  void OnDebugStop(const Qz_WString& source, int line) override {
    stops.push_back({source.GetString(), line});
  }
  void OnDebugEnd() override { ++ends; }

  bool Start(const std::wstring& script, const std::wstring& extra = L"") {
    return InitControl(L"Nxd_DebugCtrl", L"second") &&
           CreateDebugProcess(program.c_str(), (L"\"" + script + L"\"" + extra).c_str());
  }
  std::wstring program = DebuggeePath();
  bool WaitStops(size_t n) { return vqtest::PumpUntil([&] { return stops.size() >= n || ends; }, 10000) && stops.size() >= n; }
  bool WaitEnd() { return vqtest::PumpUntil([&] { return ends > 0; }, 10000); }
  void LimitSource(int chars) { m_nMaxSourceChars = chars; }
  std::pair<std::wstring, int> LastStop() const { return stops.back(); }

  int startResult = 0;
  int starts = 0;
  int ends = 0;
  std::vector<std::pair<std::wstring, int>> breaks;  // set in OnDebugStart
  std::vector<std::wstring> outputs;
  std::vector<std::pair<std::wstring, int>> stops;
};

TEST(DebugLink, RunsUnderDebugAndReportsStartOutputAndEnd) {
  std::wstring script = WriteScript(L"plain.js", "trace hello\nstep\n\ntrace world\n");
  TestLink link;
  ASSERT_TRUE(link.Start(script, L" -k x"));
  // "-D <event>:<window> <arguments>"; the event carries this object and process.
  wchar_t want[200];
  swprintf(want, 200, L"QzEvt%llx_%d", (unsigned long long)(UINT_PTR)&link,
           (int)GetCurrentProcessId());
  EXPECT_EQ(std::wstring(link.GetEventName()), want);
  EXPECT_EQ(std::wstring(link.GetStartParams()),
            L"-D " + std::wstring(want) + L":" + std::to_wstring((int)(INT_PTR)link.GetMsgWindow()) +
                L" \"" + script + L"\" -k x");
  EXPECT_EQ(link.CreateDebugProcess(DebuggeePath().c_str(), L"x"), 0) << "one debuggee at a time";

  ASSERT_TRUE(link.WaitEnd());
  EXPECT_EQ(link.starts, 1);
  EXPECT_EQ(link.outputs, (std::vector<std::wstring>{L"hello", L"world"}));
  EXPECT_TRUE(link.stops.empty());
  EXPECT_EQ(link.GetDebugState(), QZDEBUG_STATE_IDLE);
  EXPECT_FALSE(link.IsInit());
  // After the end every query fails.
  Qz_WString s;
  int line = 0;
  EXPECT_EQ(link.GetCallFuncCount(), 0);
  EXPECT_EQ(link.AddDebugBreak(script.c_str(), 1), 0);
  EXPECT_EQ(link.DeleteDebugBreak(script.c_str(), 1), -1);
  EXPECT_EQ(link.GetCurrentPosition(s, line), 0);
  EXPECT_EQ(link.GetExprValue(L"a", s), -1);
  EXPECT_EQ(link.GetSourceStr(script.c_str(), s), 0);
  EXPECT_EQ(link.CloseControl(), 0);
  EXPECT_EQ(link.GetMsgWindow(), nullptr);
}

const char kTwoFunctions[] =
    "trace start\n"            // 1
    "var g=7\n"                // 2
    "call Outer x=1 y=two\n"   // 3
    "var a=b:c\n"              // 4
    "call Inner z=3\n"         // 5
    "trace in inner\n"         // 6
    "return\n"                 // 7
    "trace back in outer\n"    // 8
    "return\n"                 // 9
    "trace done\n";            // 10

TEST(DebugLink, StopsStepsAndAnswersQueries) {
  std::wstring src = WriteScript(L"twofunc.js", kTwoFunctions);
  TestLink link;
  link.breaks = {{src, 4}};
  ASSERT_TRUE(link.Start(src));
  ASSERT_TRUE(link.WaitStops(1));
  EXPECT_EQ(link.LastStop(), std::make_pair(src, 4));
  EXPECT_EQ(link.GetDebugState(), QZDEBUG_STATE_STOPPED);

  Qz_WString s, name, value;
  int line = 0;
  EXPECT_EQ(link.GetCurrentPosition(s, line), 4);
  EXPECT_EQ(std::wstring(s), src);
  EXPECT_EQ(line, 4);
  EXPECT_EQ(link.GetDebugAppName(s), 1);
  EXPECT_EQ(std::wstring(s), L"vqdbg_twofunc");
  EXPECT_EQ(link.GetCallFuncCount(), 2);
  ASSERT_EQ(link.GetCallFuncInfo(0, s), 1);
  EXPECT_EQ(std::wstring(s), src + L":global,3");
  ASSERT_EQ(link.GetCallFuncInfo(1, s), 1);
  EXPECT_EQ(std::wstring(s), src + L":Outer,4");
  EXPECT_EQ(link.GetContextVarCount(), 2);
  ASSERT_EQ(link.GetContextVarValue(1, name, value), 1);
  EXPECT_EQ(std::wstring(name), L"y");
  EXPECT_EQ(std::wstring(value), L"two");
  EXPECT_EQ(link.GetExprValue(L"g", s), 0) << "a watch falls back to the global frame";
  EXPECT_EQ(std::wstring(s), L"7");
  EXPECT_EQ(link.GetExprValue(L"nope", s), 1);
  EXPECT_EQ(std::wstring(s), L"'nope' is undefined");
  EXPECT_EQ(link.MoveCallFuncPoint(0), 1);
  EXPECT_EQ(link.GetContextVarCount(), 1);
  EXPECT_EQ(link.MoveCallFuncPoint(5), 0);

  struct Step {
    int command;
    int line;
  };
  // Step over stays in Outer, step in enters Inner, step out comes back to Outer.
  const Step steps[] = {{DEBUGCMD_STEPOVER, 5}, {DEBUGCMD_STEPIN, 6}, {DEBUGCMD_STEPOUT, 8},
                        {DEBUGCMD_STEPOVER, 9}};
  for (const Step& st : steps) {
    size_t before = link.stops.size();
    ASSERT_EQ(link.GoDebug(st.command), 1);
    EXPECT_EQ(link.GetDebugState(), QZDEBUG_STATE_RUNNING);
    ASSERT_TRUE(link.WaitStops(before + 1)) << st.command;
    EXPECT_EQ(link.LastStop().second, st.line) << st.command;
    if (st.line == 5) {
      // Line 4 has run: its variable splits at the first colon.
      EXPECT_EQ(link.GetContextVarCount(), 3);
      ASSERT_EQ(link.GetContextVarValue(2, name, value), 1);
      EXPECT_EQ(std::wstring(name), L"a");
      EXPECT_EQ(std::wstring(value), L"b:c");
    }
    if (st.line == 6) {
      EXPECT_EQ(link.GetCallFuncCount(), 3);
    }
  }
  ASSERT_EQ(link.GotoStep(src.c_str(), 10), 1);
  ASSERT_TRUE(link.WaitStops(6));
  EXPECT_EQ(link.LastStop().second, 10);
  EXPECT_EQ(link.DeleteDebugBreak(src.c_str(), 4), 1);
  EXPECT_EQ(link.DeleteDebugBreak(src.c_str(), 4), 0);
  ASSERT_EQ(link.GoDebug(DEBUGCMD_GO), 1);
  ASSERT_TRUE(link.WaitEnd());
  EXPECT_EQ(link.stops.size(), 6u);
  EXPECT_EQ(link.outputs.back(), L"done");
}

TEST(DebugLink, ReadsTheSourceTextInPieces) {
  // 300 characters: three pieces of at most 127. A debuggee that claims
  // longer pieces than a reply holds loses nothing either.
  std::string text = "trace x\n";
  while (text.size() < 299) text += (text.size() % 40 == 39) ? '\n' : 'a';
  text += "\n";
  ASSERT_EQ(text.size(), 300u);
  for (const wchar_t* flag : {L"", L" -longpieces"}) {
    std::wstring src = WriteScript(L"long.js", text);
    TestLink link;
    link.breaks = {{src, 1}};
    ASSERT_TRUE(link.Start(src, flag));
    ASSERT_TRUE(link.WaitStops(1)) << flag;
    Qz_WString got;
    EXPECT_EQ(link.GetSourceStr(src.c_str(), got), 300) << flag;
    EXPECT_EQ(std::wstring(got), std::wstring(text.begin(), text.end())) << flag;
    EXPECT_EQ(link.GetSourceStr(L"C:\\nowhere.js", got), 0);
    EXPECT_TRUE(got.IsEmpty());
    link.GoDebug(DEBUGCMD_GO);
    EXPECT_TRUE(link.WaitEnd());
  }
  // A debuggee that claims an endless source is read up to the limit only;
  // one whose pieces claim characters but carry none ends the reading.
  struct Liar {
    const wchar_t* flag;
    int want;
  } liars[] = {{L" -endlesssource", 1000}, {L" -emptypieces", 0}};
  for (const Liar& l : liars) {
    std::wstring src = WriteScript(L"liar.js", text);
    TestLink link;
    link.LimitSource(1000);
    link.breaks = {{src, 1}};
    ASSERT_TRUE(link.Start(src, l.flag));
    ASSERT_TRUE(link.WaitStops(1)) << l.flag;
    Qz_WString got;
    EXPECT_EQ(link.GetSourceStr(src.c_str(), got), l.want) << l.flag;
    EXPECT_EQ(got.GetLength(), l.want) << l.flag;
    link.GoDebug(DEBUGCMD_GO);
    EXPECT_TRUE(link.WaitEnd());
  }
}

TEST(DebugLink, CommandTextsAreLimitedTo126Characters) {
  std::wstring src = WriteScript(L"limit.js", "step\nstep\n");
  TestLink link;
  link.breaks = {{src, 1}};
  ASSERT_TRUE(link.Start(src));
  ASSERT_TRUE(link.WaitStops(1));
  std::wstring n126(126, L'n'), n127(127, L'n');
  EXPECT_EQ(link.AddDebugBreak(n127.c_str(), 1), 0);
  EXPECT_EQ(link.AddDebugBreak(n126.c_str(), 1), 1);
  Qz_WString s;
  EXPECT_EQ(link.GetExprValue(n127.c_str(), s), -1);
  EXPECT_EQ(link.GotoStep(n127.c_str(), 2), 0);
  EXPECT_EQ(link.GetDebugState(), QZDEBUG_STATE_STOPPED) << "a refused command leaves the state";
  EXPECT_EQ(link.GotoStep(n126.c_str(), 2), 1);
  ASSERT_TRUE(link.WaitEnd()) << "no such source: runs to the end";
  EXPECT_EQ(link.stops.size(), 1u);
}

TEST(DebugLink, StopReportsWithoutAUsableCommaGoOn) {
  std::wstring src = WriteScript(L"report.js", "report Form1.js,12\nreport ,5\nreport nocomma\ntrace after\n");
  TestLink link;
  ASSERT_TRUE(link.Start(src));
  ASSERT_TRUE(link.WaitStops(1));
  EXPECT_EQ(link.LastStop(), std::make_pair(std::wstring(L"Form1.js"), 12));
  link.GoDebug(DEBUGCMD_GO);
  ASSERT_TRUE(link.WaitEnd());
  EXPECT_EQ(link.stops.size(), 1u);
  EXPECT_EQ(link.outputs, std::vector<std::wstring>{L"after"});
}

// Output lines and stop reports arrive whole, Korean included; a debuggee of
// the older version, whose texts are in its ANSI code page, is still read
// so (its Latin text whole, what that code page cannot hold as it sent it).
TEST(DebugLink, ReportTextsAreReadInTheCodePageTheDebuggeesVersionTells) {
  const std::string script = "trace \xED\x95\x9C\xEA\xB8\x80 caf\xC3\xA9\nreport \xED\x8F\xBC.js,3\ntrace end\n";
  std::wstring src = WriteScript(L"korean_trace.js", script);
  auto ansi = [](const std::wstring& w) {
    int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    std::string a((size_t)n, '\0');
    WideCharToMultiByte(CP_ACP, 0, w.c_str(), (int)w.size(), &a[0], n, nullptr, nullptr);
    n = MultiByteToWideChar(CP_ACP, 0, a.data(), (int)a.size(), nullptr, 0);
    std::wstring back((size_t)n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, a.data(), (int)a.size(), &back[0], n);
    return back;
  };
  const struct {
    const wchar_t* flag;
    std::wstring text, source;
  } runs[] = {{L"", L"\uD55C\uAE00 caf\u00E9", L"\uD3FC.js"},
              {L" -ansi", ansi(L"\uD55C\uAE00 caf\u00E9"), ansi(L"\uD3FC.js")}};
  for (const auto& run : runs) {
    TestLink link;
    ASSERT_TRUE(link.Start(src, run.flag));
    ASSERT_TRUE(link.WaitStops(1)) << run.flag;
    EXPECT_EQ(link.LastStop(), std::make_pair(run.source, 3)) << run.flag;
    link.GoDebug(DEBUGCMD_GO);
    ASSERT_TRUE(link.WaitEnd()) << run.flag;
    EXPECT_EQ(link.outputs, (std::vector<std::wstring>{run.text, L"end"})) << run.flag;
  }
  EXPECT_NE(ansi(L"\uD55C\uAE00"), L"\uD55C\uAE00") << "this code page holds Hangul: the older peer's case shows nothing";
}

TEST(DebugLink, IgnoresReportsFromOtherProcessesAndForgedContexts) {
  std::wstring src = WriteScript(L"sender.js", "step\nstep\n");
  {
    TestLink link;
    link.breaks = {{src, 1}};
    ASSERT_TRUE(link.Start(src));
    ASSERT_TRUE(link.WaitStops(1));
    // This process is not the debuggee: its reports change nothing.
    HWND own = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    char stop[] = "Form1.js,3";
    COPYDATASTRUCT cds = {DEBUGMSG_STOPPED, sizeof stop, stop};
    SendMessageW(link.GetMsgWindow(), WM_COPYDATA, (WPARAM)own, (LPARAM)&cds);
    COPYDATASTRUCT end = {DEBUGMSG_ENDED, 0, nullptr};
    SendMessageW(link.GetMsgWindow(), WM_COPYDATA, (WPARAM)own, (LPARAM)&end);
    vqtest::PumpFor(200);
    EXPECT_EQ(link.stops.size(), 1u);
    EXPECT_EQ(link.ends, 0);
    EXPECT_TRUE(link.IsInit());
    DestroyWindow(own);
    link.GoDebug(DEBUGCMD_GO);
    EXPECT_TRUE(link.WaitEnd());
  }
  {
    // Another window of the debuggee's own process is not its reporting
    // window: a forger that names it changes nothing either.
    TestLink link;
    link.breaks = {{src, 1}};
    ASSERT_TRUE(link.Start(src, L" -mainwindow"));
    ASSERT_TRUE(link.WaitStops(1));
    HWND other = FindWindowW(L"QzDebuggeeMainCls", nullptr);
    ASSERT_NE(other, nullptr);
    char stop[] = "Form1.js,3";
    COPYDATASTRUCT cds = {DEBUGMSG_STOPPED, sizeof stop, stop};
    SendMessageW(link.GetMsgWindow(), WM_COPYDATA, (WPARAM)other, (LPARAM)&cds);
    COPYDATASTRUCT end = {DEBUGMSG_ENDED, 0, nullptr};
    SendMessageW(link.GetMsgWindow(), WM_COPYDATA, (WPARAM)other, (LPARAM)&end);
    vqtest::PumpFor(200);
    EXPECT_EQ(link.stops.size(), 1u);
    EXPECT_EQ(link.ends, 0);
    EXPECT_TRUE(link.IsInit());
    link.GoDebug(DEBUGCMD_GO);
    EXPECT_TRUE(link.WaitEnd());
  }
  {
    // An address that is not a context block is not used; the debuggee that
    // never announces a valid one is given up after the start time-out.
    TestLink link(5000, 1500);
    ASSERT_TRUE(link.Start(src, L" -badcontext"));
    ASSERT_TRUE(link.WaitEnd());
    EXPECT_EQ(link.starts, 0);
    EXPECT_FALSE(link.IsInit());
  }
}

TEST(DebugLink, ItsOwnMessagesPostedByOthersDoNothing) {
  // The link's private messages can be posted by anyone who knows its
  // window (the debuggee's command line names it): they free nothing, start
  // nothing again and report no stop.
  std::wstring src = WriteScript(L"posted.js", "step\nstep\n");
  TestLink link;
  link.breaks = {{src, 1}};
  ASSERT_TRUE(link.Start(src));
  ASSERT_TRUE(link.WaitStops(1));
  static wchar_t forged[] = L"Forged.js";
  PostMessageW(link.GetMsgWindow(), WM_DEBUG_STOPPED, 7, (LPARAM)forged);
  PostMessageW(link.GetMsgWindow(), WM_DEBUG_INITREMOTE, 0, 0);
  vqtest::PumpFor(300);
  EXPECT_EQ(link.stops.size(), 1u);
  EXPECT_EQ(link.LastStop(), std::make_pair(src, 1));
  EXPECT_EQ(link.starts, 1);
  EXPECT_EQ(link.GetDebugState(), QZDEBUG_STATE_STOPPED);
  EXPECT_EQ(std::wstring(forged), L"Forged.js");
  link.GoDebug(DEBUGCMD_GO);
  ASSERT_TRUE(link.WaitEnd());
  EXPECT_EQ(link.stops.size(), 1u);
}

TEST(DebugLink, ADebuggeeThatDiesOrHangsEndsTheSession) {
  {
    // The init query never answers: the session ends without a start.
    std::wstring src = WriteScript(L"hanginit.js", "step\n");
    TestLink link(1000);
    ASSERT_TRUE(link.Start(src, L" -hanginit"));
    ASSERT_TRUE(link.WaitEnd());
    EXPECT_EQ(link.starts, 0);
    EXPECT_EQ(link.ends, 1);
    EXPECT_FALSE(link.IsInit());
    EXPECT_EQ(link.CreateDebugProcess(DebuggeePath().c_str(), src.c_str()), 1)
        << "the given-up debuggee is forgotten";
    link.Clear();
  }
  {
    std::wstring src = WriteScript(L"dies.js", "trace bye\nexit 5\nstep\n");
    TestLink link;
    ASSERT_TRUE(link.Start(src));
    ASSERT_TRUE(link.WaitEnd());
    EXPECT_EQ(link.outputs, std::vector<std::wstring>{L"bye"});
    EXPECT_EQ(link.GetDebugState(), QZDEBUG_STATE_IDLE);
    EXPECT_EQ(link.GetCallFuncCount(), 0);
  }
  {
    std::wstring src = WriteScript(L"hangs.js", "hangquery\nstep\n");
    TestLink link(1000);
    link.breaks = {{src, 2}};  // answered before the hang
    ASSERT_TRUE(link.Start(src));
    ASSERT_TRUE(link.WaitStops(1));
    DWORD t0 = GetTickCount();
    EXPECT_EQ(link.GetCallFuncCount(), 0);
    EXPECT_LT(GetTickCount() - t0, 4000u);
    ASSERT_TRUE(link.WaitEnd());
    EXPECT_EQ(link.GetDebugState(), QZDEBUG_STATE_IDLE);
  }
  {
    // Hung while running: the next query (a breakpoint set during the run)
    // times out and ends the session.
    std::wstring src = WriteScript(L"hangrun.js", "trace hanging\nhang\nstep\n");
    TestLink link(1000);
    ASSERT_TRUE(link.Start(src));
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !link.outputs.empty(); }, 10000));
    EXPECT_EQ(link.GetDebugState(), QZDEBUG_STATE_RUNNING);
    EXPECT_EQ(link.AddDebugBreak(src.c_str(), 3), 0);
    ASSERT_TRUE(link.WaitEnd());
    EXPECT_TRUE(link.stops.empty());
  }
}

TEST(DebugLink, ClosingTakesTwoCallsWithARunningDebuggee) {
  std::wstring src = WriteScript(L"close.js", "step\nstep\n");
  {
    TestLink link;
    link.breaks = {{src, 1}};
    ASSERT_TRUE(link.Start(src));
    ASSERT_TRUE(link.WaitStops(1));
    EXPECT_EQ(link.CloseControl(), 1);
    EXPECT_TRUE(IsWindow(link.GetMsgWindow()));
    EXPECT_EQ(link.CloseControl(), 0);
    EXPECT_EQ(link.GetMsgWindow(), nullptr);
    vqtest::PumpFor(300);
    EXPECT_EQ(link.ends, 0) << "closing is the designer's own act";
  }
  {
    // A refused start closes the link: the debuggee is terminated.
    TestLink link;
    link.startResult = 1;
    ASSERT_TRUE(link.Start(src));
    ASSERT_TRUE(vqtest::PumpUntil([&] { return link.starts == 1; }, 10000));
    EXPECT_FALSE(link.IsInit());
    EXPECT_TRUE(IsWindow(link.GetMsgWindow()));
    EXPECT_EQ(link.CreateDebugProcess(DebuggeePath().c_str(), src.c_str()), 1)
        << "the terminated debuggee is forgotten";
    link.Clear();
  }
}

}  // namespace

// The debuggee that runs the script: a script file of two functions.
const char kScriptFile[] =
    "var g = 7;\n"                       // 1
    "function inner(z) {\n"              // 2
    "  var s = 'a:b:c';\n"               // 3
    "  trace('in inner ' + z);\n"        // 4
    "  return s;\n"                      // 5
    "}\n"                                // 6
    "function outer(x, y) {\n"           // 7
    "  var r = inner(x + 1);\n"          // 8
    "  trace('back ' + r);\n"            // 9
    "  return r;\n"                      // 10
    "}\n"                                // 11
    "outer(1, 'two');\n"                 // 12
    "trace('done');\n"                   // 13
    "// A comment that makes the source longer than two of the link's pieces of 127 characters.\n";

TEST(DebugLink, TheRealDebuggeeRunsTheScriptAndAnswersFromIt) {
  std::wstring src = WriteScript(L"real.js", kScriptFile);
  TestLink link;
  link.program = ProgramFolder() + L"\\QzDebuggee320U.exe";
  link.breaks = {{src, 4}};
  ASSERT_TRUE(link.Start(src));
  ASSERT_TRUE(link.WaitStops(1));
  EXPECT_EQ(link.LastStop(), std::make_pair(src, 4));

  Qz_WString s, name, value;
  EXPECT_EQ(link.GetDebugAppName(s), 1);
  EXPECT_EQ(std::wstring(s), L"vqdbg_real");
  // The whole source, in pieces of at most 127 characters.
  ASSERT_EQ(link.GetSourceStr(src.c_str(), s), (int)strlen(kScriptFile));
  EXPECT_EQ(std::wstring(s), std::wstring(kScriptFile, kScriptFile + strlen(kScriptFile)));
  EXPECT_EQ(link.GetSourceStr(L"C:\\elsewhere.js", s), 0);
  // The calls from the outermost.
  ASSERT_EQ(link.GetCallFuncCount(), 3);
  const wchar_t* frames[] = {L":global,12", L":outer,8", L":inner,4"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(link.GetCallFuncInfo(i, s), 1);
    EXPECT_EQ(std::wstring(s), src + frames[i]);
  }
  EXPECT_EQ(link.GetCallFuncInfo(3, s), 0);
  // The innermost call's argument and local; a value with colons splits at the first.
  EXPECT_EQ(link.GetContextVarCount(), 2);
  ASSERT_EQ(link.GetContextVarValue(1, name, value), 1);
  EXPECT_EQ(std::wstring(name), L"s");
  EXPECT_EQ(std::wstring(value), L"a:b:c");
  EXPECT_EQ(link.GetExprValue(L"z * 10 + g", s), 0);
  EXPECT_EQ(std::wstring(s), L"27");
  EXPECT_EQ(link.GetExprValue(L"z +", s), 1);
  EXPECT_FALSE(std::wstring(s).empty()) << "the error's text";
  // The outer call's variables once it is selected.
  ASSERT_EQ(link.MoveCallFuncPoint(1), 1);
  EXPECT_EQ(link.GetContextVarCount(), 2);
  EXPECT_EQ(link.GetExprValue(L"y", s), 0);
  EXPECT_EQ(std::wstring(s), L"two");

  // Out of inner past its last line, then over to the top level.
  ASSERT_EQ(link.GoDebug(DEBUGCMD_STEPOUT), 1);
  ASSERT_TRUE(link.WaitStops(2));
  EXPECT_EQ(link.LastStop().second, 9);
  ASSERT_EQ(link.GoDebug(DEBUGCMD_STEPOVER), 1);
  ASSERT_TRUE(link.WaitStops(3));
  EXPECT_EQ(link.LastStop().second, 10);
  ASSERT_EQ(link.GoDebug(DEBUGCMD_GO), 1);
  ASSERT_TRUE(link.WaitEnd());
  EXPECT_EQ(link.outputs, (std::vector<std::wstring>{L"in inner 2", L"back a:b:c", L"done"}));
  DeleteFileW(src.c_str());
}

// A form run of the fixture project's popup form: its separate script
// includes "Main::common", which the debuggee finds in the Main group's
// script folder; the run ends without an error line.
TEST(DebugLink, TheRealDebuggeeReadsIncludesByTheProjectsGroups) {
  TestLink link;
  std::wstring start = ProgramFolder() + L"\\tests\\fixture\\project\\start.xml";
  ASSERT_NE(GetFileAttributesW(start.c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(link.InitControl(L"Nxd_DebugCtrl", L"second"));
  ASSERT_TRUE(link.CreateDebugProcess((ProgramFolder() + L"\\QzDebuggee320U.exe").c_str(),
                                      (L"-K \"Fixture\" -X \"" + start + L"\" -I Main::popup").c_str()));
  ASSERT_TRUE(link.WaitEnd());
  EXPECT_EQ(link.outputs, std::vector<std::wstring>{}) << "an include that is not read gives an error line";
}

// Debug runs of the Korean project (EUC-KR): a form without a prolog is
// read in its group's CodePage, and so is the script file of its own that
// a form names; the Korean text the script traces and alerts reaches the
// debugger whole (its output lines travel as UTF-8).
TEST(DebugLink, TheRealDebuggeeReadsKoreanFormsAndScriptsInTheirGroupsCodePage) {
  const std::wstring folder = ProgramFolder() + L"\\tests\\fixture\\korean\\";
  auto euckr = [](const std::wstring& w) {
    int n = WideCharToMultiByte(949, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    std::string b((size_t)n, '\0');
    WideCharToMultiByte(949, 0, w.c_str(), (int)w.size(), &b[0], n, nullptr, nullptr);
    return b;
  };
  auto write = [](const std::wstring& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done = 0;
    bool ok = f != INVALID_HANDLE_VALUE && WriteFile(f, bytes.data(), (DWORD)bytes.size(), &done, nullptr);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    return ok && done == bytes.size();
  };
  const std::wstring script = L"function dbg_OnLoad(obj) {\r\n\ttrace(\"한글 줄\");\r\n\talert(\"안녕하세요\");\r\n}\r\n";
  const struct {
    const wchar_t* form;
    std::wstring formText;
    const wchar_t* scriptFile;
  } runs[] = {
      {L"dbgform", L"<Window>\r\n\t<Form Id=\"dbg\" Title=\"디버그\" OnLoad=\"dbg_OnLoad\"/>\r\n\t<Script><![CDATA[" +
                       script + L"]]></Script>\r\n</Window>\r\n",
       nullptr},
      {L"dbgtml", L"<Window tml=\"dbgtml.js\">\r\n\t<Form Id=\"dbg\" Title=\"디버그\"/>\r\n</Window>\r\n",
       L"dbgtml.js"},
  };
  CreateDirectoryW((folder + L"scripts").c_str(), nullptr);
  for (const auto& run : runs) {
    const std::wstring form = folder + L"forms\\" + run.form + L".xml";
    const std::wstring js = run.scriptFile ? folder + L"scripts\\" + run.scriptFile : std::wstring();
    ASSERT_TRUE(write(form, euckr(run.formText)));
    if (!js.empty()) ASSERT_TRUE(write(js, euckr(L"trace(\"한글 줄\");\r\nalert(\"안녕하세요\");\r\n")));
    TestLink link;
    ASSERT_TRUE(link.InitControl(L"Nxd_DebugCtrl", L"second"));
    ASSERT_TRUE(link.CreateDebugProcess(
        (ProgramFolder() + L"\\QzDebuggee320U.exe").c_str(),
        (L"-K \"Korean\" -X \"" + folder + L"start.xml\" -I Main::" + run.form).c_str()));
    const bool ended = link.WaitEnd();
    DeleteFileW(form.c_str());
    if (!js.empty()) DeleteFileW(js.c_str());
    ASSERT_TRUE(ended) << run.form;
    EXPECT_EQ(link.outputs, (std::vector<std::wstring>{L"한글 줄", L"alert: 안녕하세요"}))
        << run.form;
  }
  RemoveDirectoryW((folder + L"scripts").c_str());
}
