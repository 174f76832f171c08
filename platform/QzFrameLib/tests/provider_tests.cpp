// Environment, provider, loggers and error reporting.
#include <gtest/gtest.h>

#include <string>

#include "qz/QzFrameLib.h"

namespace {

// A missing file reads as an empty string, which the tests also use to show that nothing was
// logged. Sharing for writing lets the file be read while a logger has it open.
std::string ReadBytes(const wchar_t* path)
{
  std::string out;
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return out;
  char buf[4096];
  // A read that succeeds with 0 bytes marks the end of the file, so the loop below needs both
  // conditions.
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof(buf), &n, nullptr) && n > 0) out.append(buf, n);
  CloseHandle(h);
  return out;
}

// Deletes the file at both ends of its life, so lines left by an earlier run cannot enter a
// comparison.
class TempLog {
 public:
  explicit TempLog(const wchar_t* name)
  {
    wchar_t dir[MAX_PATH];
    // The returned path ends with a backslash, so the file name can be appended directly.
    GetTempPathW(MAX_PATH, dir);
    path = dir;
    path += name;
    DeleteFileW(path);
  }
  ~TempLog() { DeleteFileW(path); }
  Qz_WString path;
};

// "yyyy-mm-dd hh:mm:ss " at the start of a line.
bool HasStamp(const std::string& line)
{
  // Shorter lines are turned away first, because the loop reads 20 characters without checking
  // again.
  if (line.size() < 20) return false;
  const char* shape = "dddd-dd-dd dd:dd:dd ";
  for (int i = 0; i < 20; ++i) {
    // A 'd' stands for a digit and everything else must match exactly. The cast is needed because
    // isdigit must not get a negative value, which a UTF-8 byte in a signed char would be.
    if (shape[i] == 'd' ? !isdigit((unsigned char)line[i]) : line[i] != shape[i]) return false;
  }
  return true;
}

TEST(FrameLogger, AppendsStampedUtf8Lines)
{
  // Declared before the logger and therefore destroyed after it, so the file is deleted once the
  // logger is gone.
  TempLog log(L"qzframe_logger.log");
  Qz_Logger logger;
  EXPECT_EQ(0, logger.Write(1, L"nowhere"));  // no file: nothing written
  logger.SetFile(log.path);
  EXPECT_EQ(1, logger.Write(1, L"first"));
  // U+D55C takes three bytes in UTF-8, ED 95 9C, and U+00E9 takes two, C3 A9; the last check
  // compares these bytes.
  EXPECT_EQ(1, logger.Write(2, L"\xD55C\x00E9"));
  std::string bytes = ReadBytes(log.path);
  size_t cut = bytes.find("\r\n");
  ASSERT_NE(std::string::npos, cut);
  // Skips the two bytes of the line end. The second part keeps its own line end, which shows that
  // nothing follows it.
  std::string first = bytes.substr(0, cut), second = bytes.substr(cut + 2);
  EXPECT_TRUE(HasStamp(first)) << first;
  EXPECT_EQ("first", first.substr(20));
  EXPECT_TRUE(HasStamp(second)) << second;
  EXPECT_EQ("\xED\x95\x9C\xC3\xA9\r\n", second.substr(20));
}

TEST(FrameEnv, NamesWithoutCaseAndLists)
{
  Qz_EnvProvider env;
  env.SetEnvStr(_LISTEN_PORT, L"7001");
  env.SetEnvStr(L"listen_port", L"7002");  // the same item
  Qz_VariableList list;
  list.AddStr(_GROUP_NAME, L"grp");
  list.AddInt(_MONITOR_PORT, 7100);
  // The answer is the number of items taken from the list.
  EXPECT_EQ(2, env.LoadEnvs(list));
  Qz_WString v;
  EXPECT_EQ(1, env.GetEnv(L"Listen_Port", v));
  EXPECT_STREQ(L"7002", v);
  EXPECT_STREQ(L"7100", env.GetEnv(L"MONITOR_PORT"));
  EXPECT_STREQ(L"grp", env.GetEnv(L"GROUP_NAME"));
  // v still holds "7002" from the call above, so the next check shows that a miss empties it.
  EXPECT_EQ(0, env.GetEnv(_CLIENT_IP, v));
  EXPECT_TRUE(v.IsEmpty());
  // Three items and not four, since the second port replaced the first under the same name.
  EXPECT_EQ(3, env.GetEnvList().Count());

  Qz_Provider provider(&env);
  provider.GetSafeVarList().AddStr(L"a", L"1");
  Qz_Dataset ds;
  EXPECT_GE(provider.AddDataset(ds, L"output"), 0);
  // The item added through the provider is found in the environment: with one present, the safe
  // list is the environment's own.
  EXPECT_EQ(1, env.GetVarList().Count());
  ASSERT_NE(nullptr, provider.GetDatasetList());
  EXPECT_NE(nullptr, provider.GetDatasetList()->GetSafeItem(L"output"));
  // Clears the environment behind the provider too, all three lists of it.
  provider.FreeAll();
  EXPECT_EQ(0, env.GetEnvList().Count());
  EXPECT_EQ(0, env.GetVarList().Count());
  EXPECT_EQ(0, env.GetDatasetList().Count());

  // Without an environment every answer is empty, and the safe list is the
  // provider's own.
  Qz_Provider bare;
  bare.SetEnvStr(L"x", L"y");
  EXPECT_TRUE(bare.GetEnv(L"x").IsEmpty());
  EXPECT_EQ(nullptr, bare.GetVarList());
  EXPECT_EQ(nullptr, bare.GetDatasetList());
  EXPECT_EQ(-1, bare.AddDataset(ds, L"output"));
  bare.GetSafeVarList().AddStr(L"a", L"1");
  EXPECT_EQ(1, bare.GetSafeVarList().Count());
  EXPECT_EQ(nullptr, bare.GetErrorLogger());
}

// Request threads write and read their own items while others do the same.
TEST(FrameEnv, SeveralThreads)
{
  Qz_EnvProvider env;
  struct Run {
    static DWORD WINAPI Thread(void* arg)
    {
      Qz_EnvProvider* e = static_cast<Qz_EnvProvider*>(arg);
      wchar_t name[32], value[32];
      // The thread id gives each thread an item of its own, so whatever it writes there it must
      // read back unchanged.
      wsprintfW(name, L"REQUEST_%lu", GetCurrentThreadId());
      DWORD wrong = 0;
      for (int i = 0; i < 2000; ++i) {
        wsprintfW(value, L"%d", i);
        e->SetEnvStr(name, value);
        // Written by all threads for contention only. Its value is not compared, as another thread
        // may replace it at any moment.
        e->SetEnvStr(L"SHARED", value);
        if (e->GetEnv(name).Compare(value) != 0) ++wrong;
      }
      return wrong;
    }
  };
  HANDLE threads[4];
  for (HANDLE& t : threads) t = CreateThread(nullptr, 0, Run::Thread, &env, 0, nullptr);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(4, threads, TRUE, 30000));
  for (HANDLE t : threads) {
    DWORD wrong = 1;
    GetExitCodeThread(t, &wrong);
    EXPECT_EQ(0u, wrong);
    CloseHandle(t);
  }
  // Four items of the threads' own and the shared one.
  EXPECT_EQ(5, env.GetEnvList().Count());
}

TEST(FrameProvider, ModesAndErrorRouting)
{
  struct ModeCase {
    const wchar_t* value;
    int on;
  };
  // Only the exact text "1" turns a mode on; "11" and "yes" do not.
  const ModeCase modes[] = {{L"1", 1}, {L"0", 0}, {L"", 0}, {L"yes", 0}, {L"11", 0}};
  for (const ModeCase& c : modes) {
    Qz_EnvProvider env;
    env.SetEnvStr(L"SYSTEM_LOG_MODE", c.value);
    env.SetEnvStr(L"DEBUG_TRACE_MODE", c.value);
    Qz_Provider p(&env);
    EXPECT_EQ(c.on, p.IsSystemLogMode()) << c.value;
    EXPECT_EQ(c.on, p.IsDebugTraceMode()) << c.value;
  }

  TempLog errors(L"qzframe_errors.log"), traces(L"qzframe_traces.log");
  Qz_EnvProvider env;
  env.GetErrorLogger()->SetFile(errors.path);
  env.GetDebugLogger()->SetFile(traces.path);
  Qz_Provider p(&env);
  Qz_Result r;
  // The message text is built from the code and the argument: "The adaptor" becomes "The adaptor
  // is not loaded." in the log line.
  r.AddMsg(0x8100010D, L"Qz_TestSource", 42, L"The adaptor");
  p.OnSystemError(r);  // no handler: to the error log
  std::string logged = ReadBytes(errors.path);
  EXPECT_NE(std::string::npos, logged.find("[8100010D],The adaptor is not loaded.,Qz_TestSource,42"))
      << logged;

  p.OnDebugTrace(L"hidden");  // not in debug-trace mode
  EXPECT_TRUE(ReadBytes(traces.path).empty());
  // The provider already exists at this point, so the mode must be looked up at each trace and not
  // stored when it is built.
  env.SetEnvStr(L"DEBUG_TRACE_MODE", L"1");
  p.OnDebugTrace(L"shown");
  EXPECT_NE(std::string::npos, ReadBytes(traces.path).find("shown\r\n"));

  // Handlers take over from the log, in the order they were added.
  struct Handler : Qz_ErrorHandler {
    Handler(std::string* t, char c) : trail(t), mark(c) {}
    void OnError(const Qz_Result& res, int kind) override
    {
      // Each call leaves two characters, the handler's mark and the kind as a digit, so the trail
      // shows both order and kind.
      trail->push_back(mark);
      trail->push_back((char)('0' + kind));
    }
    std::string* trail;
    char mark;
  };
  std::string trail;
  Handler a(&trail, 'a'), b(&trail, 'b');
  p.AddErrorHandler(&a);
  p.AddErrorHandler(&b);
  p.OnRunTimeError(r);
  p.OnSystemError(r);
  // Kind 2 is a run-time error and kind 1 a system error. Both handlers see the first error before
  // either sees the second.
  EXPECT_EQ("a2b2a1b1", trail);
  EXPECT_EQ(logged, ReadBytes(errors.path));  // nothing more logged
  p.RemoveErrorHandler(&a);
  EXPECT_EQ(1, p.GetErrorHandlerCount());
}

}  // namespace
