// The module-reading daemon without windows: its command line, the worker
// over a folder of test frame modules, and the reading dialog's state driven
// through a recording host.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "NxdModuleDaemon.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

// A fresh copy of the test frame modules.
struct ModuleFolder : shelltest::TempFolder {
  // The base makes the temporary folder before this body runs, so path() is usable here. Each test
  // works on its own copy, which lets it add a module without touching frame_modules beside the
  // test program.
  ModuleFolder() : shelltest::TempFolder(L"nxd_modules") {
    for (const auto& entry : fs::directory_iterator(shelltest::TestProgramFolder() / L"frame_modules"))
      fs::copy_file(entry.path(), path() / entry.path().filename());
  }
};

// Keeps the records in the order they were reported, progress apart from found. finished is a
// count and not a flag, so a second Finished call would show up as 2.
struct Recorder : INxdModuleReport {
  std::vector<DaemonModuleRecord> progress, found;
  int finished = 0;
  void Progress(const DaemonModuleRecord& r) override { progress.push_back(r); }
  void Component(const DaemonModuleRecord& r) override { found.push_back(r); }
  void Finished() override { ++finished; }
  // A set, because the tests compare which modules were found and not their order; a name reported
  // twice counts once here.
  std::set<std::wstring> FoundNames() const {
    std::set<std::wstring> names;
    for (const auto& r : found) names.insert(r.name);
    return names;
  }
};

}  // namespace

// Runs a table of lines through the parser, then makes a line and parses it back. The window
// handle is held as a number so that a row can state it plainly.
TEST(ModuleDaemon, CommandLine) {
  struct Case {
    const wchar_t* line;
    bool daemon, component;
    UINT_PTR dialog;
  } cases[] = {
      {L"", false, false, 0},
      {L"-daemon", true, false, 0},
      {L" -daemon -component", true, true, 0},
      {L"-component -daemon", true, false, 0},  // "-component" counts only after the first character
      {L"project.xml", false, false, 0},
      {L"-daemon -dialog 4242", true, false, 4242},
      {L"-daemon -dialog 42x", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.line << '"');
    NxdDaemonCommandLine parsed = ParseDaemonCommandLine(c.line);
    EXPECT_EQ(c.daemon, parsed.daemon);
    EXPECT_EQ(c.component, parsed.component);
    // A dialog value must be a number to its end: "4242" gives 4242, while "42x" gives 0 and not
    // 42.
    EXPECT_EQ(c.dialog, reinterpret_cast<UINT_PTR>(parsed.dialog));
  }
  // The word counts when it stands on its own. Inside a quoted path it does not, even with a space
  // before it, and a null line holds no words.
  EXPECT_TRUE(HasCommandLineWord(L"project.xml -faulttest", L"-faulttest"));
  EXPECT_FALSE(HasCommandLineWord(L"\"C:\\x -faulttest\\a.xml\"", L"-faulttest"));
  EXPECT_FALSE(HasCommandLineWord(nullptr, L"-faulttest"));
  // 0x1234567 is 19088743 in decimal, the form in which the made line carries the handle.
  HWND dialog = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234567));
  std::wstring made = MakeDaemonCommandLine(L"C:\\Program Files\\Nxd\\Nxd320U.exe", true, dialog);
  // The quotes keep the space in "Program Files" from splitting the path. "-component" comes after
  // "-daemon" and so is not at the start of the line, where the parser would not count it.
  EXPECT_EQ(L"\"C:\\Program Files\\Nxd\\Nxd320U.exe\" -daemon -component -dialog 19088743", made);
  NxdDaemonCommandLine parsed = ParseDaemonCommandLine(made.c_str());
  EXPECT_TRUE(parsed.daemon && parsed.component);
  EXPECT_EQ(dialog, parsed.dialog);
}

// Reads one folder in both modes and from several starting points. The expected records are worked
// out from the list that DaemonModuleList gives, so the checks follow its order.
TEST(ModuleDaemon, WorkerReadsTheFolder) {
  ModuleFolder folder;
  std::vector<std::wstring> names;
  ASSERT_TRUE(ListDllNames(folder.str(), names));
  ASSERT_EQ(5u, names.size());
  const std::vector<std::wstring> list = DaemonModuleList(names);
  // The HTTP adaptor leads the list although the folder has only its five modules. The counts
  // below therefore come from list.size() and not from names.
  ASSERT_EQ(kDaemonHttpAdaptor, list[0]);
  const std::set<std::wstring> protocols = {L"AlphaNet320U.dll", L"EpsilonNet311.dll"};
  std::set<std::wstring> withComponent = protocols;
  withComponent.insert(L"BetaView320U.dll");
  struct Case {
    bool componentMode;
    // Names the last module already dealt with; reading goes on with the one behind it. After
    // list[2] the first index is 3, and after the last name nothing is left.
    const std::wstring* resumeAfter;
    size_t firstIndex;
  } cases[] = {
      {false, nullptr, 0},
      {true, nullptr, 0},
      {true, &list[2], 3},
      {true, &list.back(), list.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "component " << c.componentMode << " first " << c.firstIndex);
    Recorder report;
    NxdModuleReader reader;
    ASSERT_TRUE(reader.Read(folder.str(), c.componentMode, c.resumeAfter, report));
    // Finished comes exactly once in every case, also when resuming after the last name leaves no
    // module to report.
    EXPECT_EQ(1, report.finished);
    // Stops the test on a mismatch, because the loop below uses the position in progress to index
    // list.
    ASSERT_EQ(list.size() - c.firstIndex, report.progress.size());
    for (size_t i = 0; i < report.progress.size(); ++i) {
      // index and count refer to the whole list, also on a resumed run. After list[2] the first
      // record has index 3, so a progress display carries on instead of starting again.
      EXPECT_EQ(c.firstIndex + i, report.progress[i].index);
      EXPECT_EQ(list.size(), report.progress[i].count);
      EXPECT_EQ(0u, report.progress[i].flag);
      EXPECT_EQ(list[c.firstIndex + i], report.progress[i].name);
    }
    // Only modules from firstIndex on can be found, and the view module counts in component mode
    // alone. A module before the resume point must not be reported a second time.
    std::set<std::wstring> expected;
    for (size_t i = c.firstIndex; i < list.size(); ++i)
      if ((c.componentMode ? withComponent : protocols).count(list[i])) expected.insert(list[i]);
    EXPECT_EQ(expected, report.FoundNames());
    for (const auto& r : report.found) EXPECT_EQ(1u, r.flag);
    // The protocol modules stay loaded while the reader lives; the rest not.
    size_t protocolsRead = 0;
    // Counts just the protocol modules among the expected ones, so BetaView320U.dll adds nothing
    // even when it was found.
    for (const auto& name : expected) protocolsRead += protocols.count(name);
    EXPECT_EQ(protocolsRead, reader.KeptCount());
    // GetModuleHandleW does not load anything, so null shows that this copy is out of the process
    // while the reader still lives.
    EXPECT_EQ(nullptr, GetModuleHandleW((folder.path() / L"BetaView320U.dll").c_str()));
  }
  // Each reader ended with its pass of the loop, so the protocol modules it kept must be gone by
  // now.
  EXPECT_EQ(nullptr, GetModuleHandleW((folder.path() / L"AlphaNet320U.dll").c_str()));
}

TEST(ModuleDaemon, WorkerListsAndInsertsTheHttpAdaptor) {
  ModuleFolder folder;
  // Adds a sixth module whose name begins like an HTTP adaptor. With it in the folder the worker
  // must not put kDaemonHttpAdaptor into the list, which would make seven.
  fs::copy_file(folder.path() / L"DeltaPlain.dll", folder.path() / L"QZHTTPADP_Local.dll");
  Recorder report;
  NxdModuleReader reader;
  ASSERT_TRUE(reader.Read(folder.str(), true, nullptr, report));
  ASSERT_EQ(6u, report.progress.size());  // the folder's own names only
  for (const auto& r : report.progress) EXPECT_STRNE(kDaemonHttpAdaptor, r.name);
  // A folder that cannot be listed reports nothing.
  Recorder none;
  // The return value is the only sign of this failure: Finished is not called either, so a caller
  // must not wait for it.
  EXPECT_FALSE(reader.Read(folder.str() + L"\\missing", true, nullptr, none));
  EXPECT_TRUE(none.progress.empty());
  EXPECT_EQ(0, none.finished);
}

// ---------------------------------------------------------------------------
// The reading dialog's state
// ---------------------------------------------------------------------------

namespace {

// Windows of this process stand for the daemon's; StartDaemon answers this
// process's id.
struct FakeHost : INxdReadingHost {
  // The flags at the front are set by a test to steer the answers; watch and startTimer mirror the
  // timers the session has running. result stays 0 until End, as IDOK and IDCANCEL are both
  // nonzero.
  bool startFails = false, alive = true, watch = false, startTimer = false;
  int starts = 0, result = 0;
  std::vector<std::pair<DWORD, std::wstring>> sent;
  std::vector<std::wstring> printed;
  std::vector<unsigned> percents;
  DWORD StartDaemon() override {
    ++starts;
    return startFails ? 0 : GetCurrentProcessId();
  }
  bool DaemonAlive(HWND) override { return alive; }
  // A null text is kept as "-", so it can be told from an empty string.
  void Send(HWND, DWORD code, const std::wstring* text) override { sent.emplace_back(code, text ? *text : L"-"); }
  void ShowProgress(UINT32, UINT32, unsigned percent, const std::wstring*) override { percents.push_back(percent); }
  void SetWatchTimer(bool on) override { watch = on; }
  void SetStartTimer() override { startTimer = true; }
  void KillStartTimer() override { startTimer = false; }
  void PrintMessage(const std::wstring& text) override { printed.push_back(text); }
  void End(int r) override { result = r; }
};

// A real but never shown window, since the session looks at which process a sender belongs to.
struct Window {
  HWND hwnd = CreateWindowW(L"STATIC", L"daemon", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ~Window() { DestroyWindow(hwnd); }
};

// Builds a record that fits the code, with flag 1 for a component and 0 otherwise. The record
// lives only for this call, so the session has to take what it needs before returning.
bool SendRecord(NxdReadingSession& s, HWND from, DWORD code, UINT32 count, UINT32 index, const wchar_t* name) {
  DaemonModuleRecord r = MakeDaemonRecord(count, index, code == DAEMONMSG_COMPONENT ? 1 : 0, name);
  return s.OnCopyData(from, code, &r, sizeof r);
}

}  // namespace

TEST(ReadingSession, ReadsToTheEnd) {
  FakeHost host;
  Window daemon, other;
  NxdReadingSession s(host, L"C:\\components");
  s.Open();
  EXPECT_TRUE(host.startTimer);
  // A window of another process is not listened to.
  EXPECT_FALSE(s.OnCopyData(GetDesktopWindow(), DAEMONMSG_READY, nullptr, 0));
  // The first READY ties the session to this window, turns the watch timer on and is answered with
  // the folder to scan. No resume message goes out, as no module has failed.
  ASSERT_TRUE(s.OnCopyData(daemon.hwnd, DAEMONMSG_READY, nullptr, 0));
  EXPECT_TRUE(host.watch);
  ASSERT_EQ(1u, host.sent.size());
  EXPECT_EQ(std::make_pair(DWORD(DAEMONMSG_SCAN_FOLDER), std::wstring(L"C:\\components")), host.sent[0]);
  // Only the daemon's window speaks for it, with records of the right size.
  EXPECT_FALSE(SendRecord(s, other.hwnd, DAEMONMSG_PROGRESS, 3, 0, L"a.dll"));
  DaemonModuleRecord shortRecord = MakeDaemonRecord(3, 0, 0, L"a.dll");
  // The record itself is good; only the size given is two bytes short.
  EXPECT_FALSE(s.OnCopyData(daemon.hwnd, DAEMONMSG_PROGRESS, &shortRecord, sizeof shortRecord - 2));
  // Window and record are right here, so the code alone causes the refusal.
  EXPECT_FALSE(SendRecord(s, daemon.hwnd, 1005, 3, 0, L"a.dll"));
  EXPECT_TRUE(SendRecord(s, daemon.hwnd, DAEMONMSG_PROGRESS, 3, 0, L"a.dll"));
  EXPECT_EQ(L"a.dll", s.CurrentModule());
  EXPECT_TRUE(SendRecord(s, daemon.hwnd, DAEMONMSG_COMPONENT, 3, 0, L"a.dll"));
  EXPECT_TRUE(SendRecord(s, daemon.hwnd, DAEMONMSG_PROGRESS, 3, 1, L"b.dll"));
  EXPECT_TRUE(SendRecord(s, daemon.hwnd, DAEMONMSG_PROGRESS, 3, 2, L"c.dll"));
  EXPECT_TRUE(SendRecord(s, daemon.hwnd, DAEMONMSG_COMPONENT, 3, 2, L"c.dll"));
  // The percentage is (index + 1) * 100 / count without its fraction: 33, 66 and 100 for three
  // modules. Component records show progress too, hence five values, and the refused messages
  // added none.
  EXPECT_EQ((std::vector<unsigned>{33, 33, 66, 100, 100}), host.percents);
  EXPECT_EQ(0, host.result);
  EXPECT_TRUE(s.OnCopyData(daemon.hwnd, DAEMONMSG_FINISHED, nullptr, 0));
  EXPECT_EQ(IDOK, host.result);
  EXPECT_FALSE(host.watch);
  // The session sends FINISHED back to the daemon as its last message.
  EXPECT_EQ(DWORD(DAEMONMSG_FINISHED), host.sent.back().first);
  EXPECT_TRUE(s.Answered());
  EXPECT_EQ((std::vector<std::wstring>{L"a.dll", L"c.dll"}), s.Found());
  EXPECT_EQ(L"", s.CurrentModule());
  EXPECT_EQ(0, s.Restarts());
}

TEST(ReadingSession, RestartsAfterTheModuleThatKilledTheDaemon) {
  FakeHost host;
  Window first, second;
  NxdReadingSession s(host, L"C:\\components");
  s.Open();
  ASSERT_TRUE(s.OnCopyData(first.hwnd, DAEMONMSG_READY, nullptr, 0));
  ASSERT_TRUE(SendRecord(s, first.hwnd, DAEMONMSG_PROGRESS, 4, 0, L"a.dll"));
  ASSERT_TRUE(SendRecord(s, first.hwnd, DAEMONMSG_COMPONENT, 4, 0, L"a.dll"));
  ASSERT_TRUE(SendRecord(s, first.hwnd, DAEMONMSG_PROGRESS, 4, 1, L"b.dll"));
  s.OnWatchTimer();  // still alive: nothing happens
  EXPECT_EQ(1, host.starts);
  // The daemon is gone while b.dll is in hand, so the next watch tick must blame that module and
  // start another daemon instead of ending the dialog.
  host.alive = false;
  s.OnWatchTimer();
  EXPECT_EQ(2, host.starts);
  EXPECT_EQ(0, host.result);
  EXPECT_EQ(std::vector<std::wstring>{L"Protocol : Fail to load a module : b.dll\n"}, host.printed);
  // The old daemon's window is no longer listened to; the new one resumes.
  host.alive = true;
  // Leaves only what is sent to the second daemon, so the positions below start at 0.
  host.sent.clear();
  EXPECT_FALSE(SendRecord(s, first.hwnd, DAEMONMSG_PROGRESS, 4, 2, L"c.dll"));
  ASSERT_TRUE(s.OnCopyData(second.hwnd, DAEMONMSG_READY, nullptr, 0));
  ASSERT_EQ(2u, host.sent.size());
  // The resume point must go out before the folder. b.dll had index 1, so the new daemon carries
  // on with c.dll at index 2.
  EXPECT_EQ(std::make_pair(DWORD(DAEMONMSG_RESUME_AFTER), std::wstring(L"b.dll")), host.sent[0]);
  EXPECT_EQ(DWORD(DAEMONMSG_SCAN_FOLDER), host.sent[1].first);
  s.OnStartTimer();  // the new daemon answered: nothing happens
  EXPECT_EQ(0, host.result);
  ASSERT_TRUE(SendRecord(s, second.hwnd, DAEMONMSG_PROGRESS, 4, 2, L"c.dll"));
  ASSERT_TRUE(SendRecord(s, second.hwnd, DAEMONMSG_COMPONENT, 4, 2, L"c.dll"));
  ASSERT_TRUE(s.OnCopyData(second.hwnd, DAEMONMSG_FINISHED, nullptr, 0));
  EXPECT_EQ(IDOK, host.result);
  // a.dll came from the first daemon, so what was found must survive the restart.
  EXPECT_EQ((std::vector<std::wstring>{L"a.dll", L"c.dll"}), s.Found());
  EXPECT_EQ(1, s.Restarts());
}

// Each row is a way to lose the daemon. Silence from the first daemon ends with IDOK and Answered
// false, while silence after a restart ends with IDCANCEL.
TEST(ReadingSession, EndsWithoutADaemon) {
  struct Case {
    const char* what;
    bool startFails;
    bool ready;          // the first daemon said 1000
    bool diesIdle;       // then it vanishes without a module in hand
    bool restartSilent;  // it dies in a module and the next never speaks
    int result;
    bool answered;
  } cases[] = {
      {"cannot start", true, false, false, false, IDCANCEL, false},
      {"never answers", false, false, false, false, IDOK, false},
      {"gone between modules", false, true, true, false, IDCANCEL, true},
      {"restarted daemon silent", false, true, false, true, IDCANCEL, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    host.startFails = c.startFails;
    Window daemon;
    NxdReadingSession s(host, L"C:\\components");
    s.Open();
    if (c.ready) {
      ASSERT_TRUE(s.OnCopyData(daemon.hwnd, DAEMONMSG_READY, nullptr, 0));
    }
    if (c.restartSilent) {
      ASSERT_TRUE(SendRecord(s, daemon.hwnd, DAEMONMSG_PROGRESS, 2, 0, L"a.dll"));
    }
    if (c.diesIdle || c.restartSilent) {
      host.alive = false;
      s.OnWatchTimer();
    }
    // Only the two silent rows need the start timer to run out. A failed start has already ended
    // the session in Open, and a daemon gone between modules ended it on the watch tick.
    if (!c.startFails && !c.diesIdle) s.OnStartTimer();
    EXPECT_EQ(c.result, host.result);
    // Answered stays true once a daemon has spoken, even if its successor never does.
    EXPECT_EQ(c.answered, s.Answered());
  }
}
