// Services made through the wrapper and the provider, from the test modules.
#include <gtest/gtest.h>

#include "qz/QzFrameLib.h"

namespace {

// GetModuleHandleW only looks the module up and takes no reference, so asking does not keep the
// DLL loaded. The full path limits the answer to the copy in the program folder.
int ModuleMapped(const wchar_t* file)
{
  Qz_WString path = Qz_Module::GetProgramFolder() + file;
  return GetModuleHandleW(path) != nullptr;
}

// Opens the wrapper's handler slots to the tests.
class OpenWrapper : public Qz_SvcWrapper {
 public:
  using Qz_SvcWrapper::GetDebugLogger;
  using Qz_SvcWrapper::GetErrorLogger;
  using Qz_SvcWrapper::GetServiceLogger;
  using Qz_SvcWrapper::IsDebugTraceMode;
  using Qz_SvcWrapper::IsSystemLogMode;
  using Qz_SvcWrapper::OnDebugTrace;
  using Qz_SvcWrapper::OnRunTimeError;
  using Qz_SvcWrapper::OnSystemError;
};

// Keeps what reaches a handler in two parallel lists: item i of both comes from the same OnError
// call.
class RecordingHandler : public Qz_ErrorHandler {
 public:
  void OnError(const Qz_Result& result, int kind) override
  {
    // The code is held in the pointer itself, not in memory it points to. Reading it back takes
    // the same casts in reverse, through UINT_PTR here and INT_PTR for the kind.
    codes.Add((void*)(UINT_PTR)result.GetCode());
    kinds.Add((void*)(INT_PTR)kind);
  }
  Qz_PtrList codes, kinds;
};

struct CreateCase {
  const wchar_t* file;
  const wchar_t* service;
  int version;
  const wchar_t* init;  // TEST_INIT
  // 0 marks a row that must succeed; for other values both CreateSvc's return and the wrapper's
  // last result must carry the code.
  UINT expected;
};

// Each row makes one service and then checks that nothing of it is left. The rows separate three
// failures: a module that is absent or does not suit (version 999 where 1000 works), an object the
// module does not give, and a service whose start fails. The row with testservice shows that the
// service name is matched without regard to case.
TEST(FrameService, CreateSvcCodesUndoEverything)
{
  const CreateCase cases[] = {
      {L"FrameTestProto320U", L"TestService", 1000, L"", 0},
      {L"FrameTestProto320U", L"testservice", 1000, L"", 0},
      {L"FrameTestMissing320U", L"TestService", 1000, L"", QZ_FRAME_ERR_NOT_LOADED},
      {L"FrameTestNoExport320U", L"TestService", 1000, L"", QZ_FRAME_ERR_NOT_LOADED},
      {L"FrameTestProto320U", L"TestService", 999, L"", QZ_FRAME_ERR_NOT_LOADED},
      {L"FrameTestProto320U", L"NoSuchService", 1000, L"", QZ_FRAME_ERR_NO_OBJECT},
      {L"FrameTestCrash320U", L"PLATFORMCOMPONENT", 1000, L"", QZ_FRAME_ERR_NO_OBJECT},
      {L"FrameTestCrash320U", L"Throwing", 1000, L"", QZ_FRAME_ERR_NO_OBJECT},
      {L"FrameTestProto320U", L"TestService", 1000, L"fail", QZ_FRAME_ERR_INIT},
      {L"FrameTestProto320U", L"TestService", 1000, L"crash", QZ_FRAME_ERR_INIT},
  };
  for (const CreateCase& c : cases) {
    // Made anew for each row and destroyed in reverse order, so the wrapper goes before the
    // provider and the provider before its environment.
    Qz_EnvProvider env;
    env.SetEnvStr(L"TEST_INIT", c.init);
    Qz_Provider provider(&env);
    Qz_SvcWrapper w;
    // The file name is passed twice; the second one is the id that GetId answers below.
    int rc = w.CreateSvc(&provider, L"", c.file, c.file, c.service, c.version, L"svc01", 0);
    EXPECT_EQ(c.expected, (UINT)rc) << c.file << " " << c.service << " " << c.init;
    EXPECT_EQ(c.expected, w.GetLastResult().GetCode());
    if (c.expected == 0) {
      ASSERT_NE(nullptr, w.GetService());
      EXPECT_EQ(&provider, w.GetService()->GetProvider());
      EXPECT_EQ(&provider, w.GetProvider());
      EXPECT_STREQ(L"svc01", w.GetService()->GetName());
      EXPECT_STREQ(c.file, w.GetService()->GetId());
      EXPECT_STREQ(L"svc01", env.GetEnv(L"TEST_STARTED"));
      w.FreeService();
      EXPECT_STREQ(L"svc01", env.GetEnv(L"TEST_STOPPED"));
    } else {
      // Exactly one message: a failure must not be reported again on its way up.
      EXPECT_EQ(1, w.GetLastResult().GetCount());
      EXPECT_EQ(nullptr, w.GetService());
      EXPECT_EQ(nullptr, w.GetProvider());
    }
    // Asked while the wrapper still exists, so the unloading must come from FreeService or from
    // the failed CreateSvc, not from the wrapper's destructor.
    EXPECT_FALSE(ModuleMapped(L"FrameTestProto320U.dll")) << c.file;
    EXPECT_FALSE(ModuleMapped(L"FrameTestCrash320U.dll")) << c.file;
  }
}

// Repeats creation to show that no reference or object builds up: first with a new wrapper each
// time, whose deletion must unload the module, then with one wrapper that keeps it. The ASSERT
// checks stop at the first bad round.
TEST(FrameService, CreatedAndFreedRepeatedly)
{
  Qz_EnvProvider env;
  Qz_Provider provider(&env);
  for (int i = 0; i < 200; ++i) {
    Qz_SvcWrapper* w = nullptr;
    Qz_Result r = provider.CreateFrameService(L"", L"FrameTestProto320U", L"adaptor", L"TestService",
                                              1000, L"Test adaptor", w, 1);
    ASSERT_EQ(0u, r.GetCode()) << i;
    ASSERT_NE(nullptr, w);
    ASSERT_NE(nullptr, w->GetService());
    EXPECT_EQ(2, w->GetFuncCount());
    delete w;  // frees the service and unloads the module
    ASSERT_FALSE(ModuleMapped(L"FrameTestProto320U.dll")) << i;
  }
  // The same wrapper used again and again, keeping its module loaded.
  Qz_SvcWrapper w;
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(0, w.CreateSvc(&provider, L"", L"FrameTestProto320U", L"FrameTestProto320U",
                             L"TestService", 1000, L"svc", QZ_SVC_KEEP_MODULE));
    w.FreeService();
    ASSERT_TRUE(ModuleMapped(L"FrameTestProto320U.dll"));
    // The module stays mapped here, so the object count is what proves that the service itself was
    // freed.
    EXPECT_EQ(0, w.GetModule()->GetObjectCount());
  }
}

TEST(FrameService, CreateFrameServiceFailureLeavesNoWrapper)
{
  Qz_EnvProvider env;
  Qz_Provider provider(&env);
  // Starts as a non-null value that must not be followed, so that nullptr afterwards shows the
  // call wrote to it.
  Qz_SvcWrapper* w = reinterpret_cast<Qz_SvcWrapper*>(1);
  Qz_Result r = provider.CreateFrameService(L"", L"FrameTestMissing320U", L"id", L"TestService",
                                            1000, L"name", &w, 1);
  EXPECT_EQ((UINT)QZ_FRAME_ERR_NOT_LOADED, r.GetCode());
  EXPECT_EQ(nullptr, w);
  ASSERT_EQ(1, r.GetCount());
  EXPECT_STREQ(L"FrameTestMissing320U", r.GetArg(0, 0));
  Qz_WString text;
  Qz_MsgView::GetMsgStr(r, text, 0, 0, L",");
  // Find answers a position: 0 means that the text begins with the bracketed code, and more than 0
  // that the file name comes later in it.
  EXPECT_EQ(0, text.Find(L"[81000201],")) << (const wchar_t*)text;
  EXPECT_LT(0, text.Find(L"FrameTestMissing320U")) << (const wchar_t*)text;

  // With create 0 the caller's wrapper is used; without one nothing is made.
  Qz_SvcWrapper mine;
  Qz_SvcWrapper* p = &mine;
  r = provider.CreateFrameService(L"", L"FrameTestProto320U", L"id", L"TestService", 1000, L"n", p, 0);
  EXPECT_EQ(0u, r.GetCode());
  EXPECT_EQ(&mine, p);
  EXPECT_NE(nullptr, mine.GetService());
  p = nullptr;
  r = provider.CreateFrameService(L"", L"FrameTestProto320U", L"id", L"TestService", 1000, L"n", p, 0);
  EXPECT_NE(0u, r.GetCode());
}

// The test loads the module itself and lends it to the wrapper, which may make and free objects in
// it but must not unload it. The object count follows each step: 1 after the first service, 0
// after the failed one, and 0 again once the wrapper is gone.
TEST(FrameService, FromACallersModule)
{
  Qz_Module m;
  ASSERT_EQ(0, m.LoadFrameModule(L"", L"FrameTestProto320U", 1000));
  Qz_Provider provider;
  {
    Qz_SvcWrapper w;
    ASSERT_EQ(0, w.CreateSvc(&provider, &m, L"TestService", L"inst", 0));
    EXPECT_EQ(&m, w.GetModule());
    EXPECT_STREQ(L"FrameTestProto320U.dll", w.GetService()->GetId());
    EXPECT_EQ(1, m.GetObjectCount());
    // A failed call on a wrapper in use still costs it the earlier service: the count drops from 1
    // to 0.
    EXPECT_EQ((int)QZ_FRAME_ERR_NO_OBJECT, w.CreateSvc(&provider, &m, L"Other", L"inst", 0));
    EXPECT_EQ(0, m.GetObjectCount());
    // Left alive on purpose at the end of the scope, so that the wrapper's destructor has to free
    // it.
    ASSERT_EQ(0, w.CreateSvc(&provider, &m, L"TestService", L"inst", 0));
  }
  // The wrapper is gone; the module is still the caller's and loaded.
  EXPECT_TRUE(m.IsLoaded());
  EXPECT_EQ(0, m.GetObjectCount());
  Qz_SvcWrapper w;
  EXPECT_EQ((int)QZ_FRAME_ERR_NOT_LOADED, w.CreateSvc(&provider, nullptr, L"TestService", L"i", 0));
}

TEST(FrameService, WrapperHandlersForwardToTheProvider)
{
  OpenWrapper none;
  Qz_Result r;
  r.AddMsg(0x81000102, L"test", 1, L"Op");
  EXPECT_EQ(0, none.IsSystemLogMode());
  EXPECT_EQ(0, none.IsDebugTraceMode());
  EXPECT_EQ(nullptr, none.GetDebugLogger());
  EXPECT_EQ(nullptr, none.GetErrorLogger());
  EXPECT_EQ(nullptr, none.GetServiceLogger());
  none.OnSystemError(r);  // nothing to reach: no effect
  none.OnDebugTrace(L"x");

  Qz_EnvProvider env;
  env.SetEnvStr(L"system_log_mode", L"1");
  env.SetEnvStr(L"DEBUG_TRACE_MODE", L"0");
  Qz_Provider provider(&env);
  RecordingHandler h;
  provider.AddErrorHandler(&h);
  // Adding the same handler again must have no effect: the two errors sent below give two records,
  // where a double entry would give four.
  provider.AddErrorHandler(&h);
  OpenWrapper w;
  ASSERT_EQ(0, w.CreateSvc(&provider, L"", L"FrameTestProto320U", L"FrameTestProto320U",
                           L"TestService", 1000, L"svc", 0));
  EXPECT_EQ(1, w.IsSystemLogMode());
  EXPECT_EQ(0, w.IsDebugTraceMode());
  EXPECT_EQ(env.GetDebugLogger(), w.GetDebugLogger());
  EXPECT_EQ(env.GetErrorLogger(), w.GetErrorLogger());
  EXPECT_EQ(env.GetServiceLogger(), w.GetServiceLogger());
  w.OnSystemError(r);
  w.OnRunTimeError(r);
  ASSERT_EQ(2, h.codes.Count());
  EXPECT_EQ(0x81000102u, (UINT)(UINT_PTR)h.codes.GetItem(0));
  EXPECT_EQ(QZ_ERROR_SYSTEM, (int)(INT_PTR)h.kinds.GetItem(0));
  EXPECT_EQ(QZ_ERROR_RUNTIME, (int)(INT_PTR)h.kinds.GetItem(1));
}

}  // namespace

namespace {

// A contents editor is made without a provider, with the module's name as
// its folder-less file, service id and instance name.
TEST(FrameService, ContentsEditorWithoutProvider)
{
  for (const wchar_t* name : {L"ContentsEditor", L"contentseditor"}) {
    Qz_SvcWrapper w;
    ASSERT_EQ(0, w.CreateSvc(nullptr, L"", L"FrameTestCtse320U", L"FrameTestCtse320U", name, 1000,
                             L"FrameTestCtse320U", 0))
        << name;
    ASSERT_NE(nullptr, w.GetService());
    EXPECT_EQ(nullptr, w.GetService()->GetProvider());
    EXPECT_EQ(nullptr, w.GetProvider());
    w.FreeService();
    EXPECT_EQ(nullptr, w.GetService());
    EXPECT_FALSE(ModuleMapped(L"FrameTestCtse320U.dll"));
  }
  Qz_SvcWrapper w;
  // The loop above shows that this module loads, so the failure must be NO_OBJECT for the
  // unsuitable name and not NOT_LOADED.
  EXPECT_EQ((int)QZ_FRAME_ERR_NO_OBJECT,
            w.CreateSvc(nullptr, L"", L"FrameTestCtse320U", L"FrameTestCtse320U",
                        L"PLATFORMCOMPONENT", 1000, L"FrameTestCtse320U", 0));
}

}  // namespace
