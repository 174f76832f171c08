// The module loader against the test modules of the tests folder.
#include <gtest/gtest.h>

#include "qz/QzFrameLib.h"
#include "frame_test_object.h"

// The test program is a frame module too: it answers "PLATFORMCOMPONENT".
namespace {
// Its mark of 1 lets a test tell that an object came from the running program and was read as a
// component.
class HostObject : public FrameTestObject {
 public:
  HostObject() { m_nComponentMark = 1; }
};
}  // namespace

// Exported by its plain C name, as in the test modules, so the loader can find it in the
// executable too. The null check comes before the comparison, which ignores case.
extern "C" __declspec(dllexport) void* CreateFrameObject(const wchar_t* name)
{
  return name && lstrcmpiW(name, L"PLATFORMCOMPONENT") == 0 ? new HostObject : nullptr;
}
// The cast back is right because HostObject derives from FrameTestObject, whose virtual destructor
// reaches the derived class.
extern "C" __declspec(dllexport) void FreeFrameObject(void* obj)
{
  delete static_cast<FrameTestObject*>(obj);
}
extern "C" __declspec(dllexport) int GetFrameObjectVersion(void) { return 1000; }

namespace {

// The test modules lie beside the test program, so this absolute path and an empty folder lead to
// the same files.
Qz_WString TestFolder() { return Qz_Module::GetProgramFolder(); }

// Asks the module itself how many objects are alive, independently of the loader's own count. A
// module without the export gives -1, which no test expects. The module must still be loaded.
int LiveObjects(const Qz_Module& m)
{
  typedef int (*LiveFn)(void);
  LiveFn fn = reinterpret_cast<LiveFn>(GetProcAddress(m.GetModuleHandle(), "FrameTestLiveObjects"));
  return fn ? fn() : -1;
}

struct LoadCase {
  const wchar_t* folder;  // null: the tests folder by its absolute path
  const wchar_t* file;
  int version;
  // As the rows show: 0 is loaded, 1 is a file not found or a name refused, 2 is a missing export,
  // 3 is another version.
  int expected;
};

TEST(FrameModule, LoadResults)
{
  // The version must match exactly. The module answering 999 is refused for 1000 but accepted for
  // 999, and one answering 1000 is refused for 999, so a newer module does not pass for an older
  // request.
  const LoadCase cases[] = {
      {nullptr, L"FrameTestComp320U.dll", 1000, 0},
      {nullptr, L"FrameTestComp320U", 1000, 0},       // ".dll" added
      {L"", L"frametestproto320u", 1000, 0},          // empty folder: the program's folder
      {L".", L"FrameTestProto320U", 1000, 0},         // relative: from the program's folder
      {L"..\\tests", L"FrameTestProto320U", 1000, 0},
      {L"sub", L"FrameTestProto320U", 1000, 1},
      {nullptr, L"FrameTestMissing320U", 1000, 1},
      {nullptr, L"FrameTestNoExport320U", 1000, 2},
      {nullptr, L"FrameTestNoVersion320U", 1000, 2},
      {nullptr, L"FrameTestV999320U", 1000, 3},
      {nullptr, L"FrameTestV999320U", 999, 0},
      {nullptr, L"FrameTestComp320U", 999, 3},
      {nullptr, L"", 1000, 1},
      // Names from data are plain names: no folder part, no search path.
      {L"", L"kernel32", 1000, 1},
      {L"", L"kernel32.dll", 1000, 1},
      {nullptr, L"..\\tests\\FrameTestComp320U.dll", 1000, 1},
      {nullptr, L"sub/FrameTestComp320U.dll", 1000, 1},
      {L"", L"C:FrameTestComp320U.dll", 1000, 1},
      {nullptr, L"FrameTestComp320U.dll ", 1000, 1},
  };
  Qz_WString folder = TestFolder();
  for (const LoadCase& c : cases) {
    // A new Qz_Module for each row, so that no earlier load can influence the result.
    Qz_Module m;
    const wchar_t* f = c.folder ? c.folder : folder.GetString();
    EXPECT_EQ(c.expected, m.LoadFrameModule(f, c.file, c.version)) << c.file;
    // Only result 0 may leave the module loaded with a path. A file that was opened and then
    // refused, for its version say, must not stay bound.
    EXPECT_EQ(c.expected == 0, m.IsLoaded() != 0) << c.file;
    EXPECT_EQ(c.expected == 0, !m.GetFilePath().IsEmpty()) << c.file;
  }
}

TEST(FrameModule, ObjectNamesAndMarks)
{
  struct NameCase {
    const wchar_t* file;
    const wchar_t* name;
    int made;
    int mark;
  };
  // Case is ignored, but a trailing blank is not. Empty, null and unknown names give no object,
  // and the protocol module's object is made with mark 0.
  const NameCase cases[] = {
      {L"FrameTestComp320U", L"PLATFORMCOMPONENT", 1, 1},
      {L"FrameTestComp320U", L"platformcomponent", 1, 1},
      {L"FrameTestComp320U", L"PlatformComponent", 1, 1},
      {L"FrameTestComp320U", L"PLATFORMCOMPONENT ", 0, 0},
      {L"FrameTestComp320U", L"", 0, 0},
      {L"FrameTestComp320U", nullptr, 0, 0},
      {L"FrameTestComp320U", L"ContentsEditor", 0, 0},
      {L"FrameTestProto320U", L"PLATFORMCOMPONENT", 1, 0},
  };
  for (const NameCase& c : cases) {
    Qz_Module m;
    ASSERT_EQ(0, m.LoadFrameModule(L"", c.file, 1000));
    void* obj = m.CreateFrameObject(c.name, L"module00");
    EXPECT_EQ(c.made, obj != nullptr) << c.file << " " << (c.name ? c.name : L"(null)");
    if (obj) {
      // The module cast the object to FrameTestObject before handing it out as void*, so casting
      // back to that same class is valid.
      EXPECT_EQ(c.mark, static_cast<FrameTestObject*>(obj)->IsComponentObject());
      EXPECT_EQ(1, LiveObjects(m));
      EXPECT_EQ(1, m.FreeFrameObject(L"module00", obj));
    }
    // Holds for both kinds of row: either the object was freed above or none was made.
    EXPECT_EQ(0, LiveObjects(m));
  }
}

TEST(FrameModule, FreeingObjectsAndModule)
{
  Qz_Module m;
  ASSERT_EQ(0, m.LoadFrameModule(TestFolder(), L"FrameTestComp320U", 1000));
  void* a = m.CreateFrameObject(L"PLATFORMCOMPONENT", L"a");
  void* b = m.CreateFrameObject(L"PLATFORMCOMPONENT", L"b");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(2, LiveObjects(m));
  // FreeFrameObject answers 1 only when it really freed something; null gives 0.
  EXPECT_EQ(0, m.FreeFrameObject(L"a", nullptr));
  int foreign = 0;
  // The address of a local variable must not reach the module's export, which would delete it.
  EXPECT_EQ(0, m.FreeFrameObject(L"a", &foreign));  // not made here: left alone
  EXPECT_EQ(1, m.FreeFrameObject(L"a", a));
  EXPECT_EQ(0, m.FreeFrameObject(L"a", a));  // twice: the second does nothing
  // The module's count and the loader's count must agree: a is gone and b is left.
  EXPECT_EQ(1, LiveObjects(m));
  EXPECT_EQ(1, m.GetObjectCount());

  // Unloading frees what is left; the file is no longer mapped.
  Qz_WString path = m.GetFilePath();
  // The path was copied first, because an unloaded module no longer reports one. Object b is still
  // alive here, so unloading has to deal with it.
  m.FreeFrameModule();
  EXPECT_FALSE(m.IsLoaded());
  // Windows finds no module under that path any more, so no load reference was left behind.
  EXPECT_EQ(nullptr, GetModuleHandleW(path));

  // The optional component export.
  ASSERT_EQ(0, m.LoadFrameModule(L"", L"FrameTestComp320U", 1000));
  EXPECT_TRUE(m.HasComponentObject());
  // Class names ignore case too: "QZBUTTON" matches "qzButton". The unknown "qzGrid" gives null
  // and leaves the live count at 1.
  void* button = m.CreateComponentObject(L"QZBUTTON", L"b0");
  ASSERT_NE(nullptr, button);
  EXPECT_EQ(nullptr, m.CreateComponentObject(L"qzGrid", L"g0"));
  EXPECT_EQ(1, LiveObjects(m));
  m.FreeFrameModule();
}

TEST(FrameModule, RunningProgramIsBoundNotLoaded)
{
  // The folder does not matter here: the program is recognised by its name, in any case, with or
  // without the extension.
  for (const wchar_t* name : {L"qzframe_tests", L"QZFRAME_TESTS.EXE"}) {
    Qz_Module m;
    ASSERT_EQ(0, m.LoadFrameModule(L"C:\\nowhere", name, 1000)) << name;
    EXPECT_TRUE(m.IsProcessImage());
    // GetModuleHandleW with null gives the handle of the running executable, so equality shows
    // that no second image was loaded.
    EXPECT_EQ(GetModuleHandleW(nullptr), m.GetModuleHandle());
    void* obj = m.CreateFrameObject(L"platformcomponent", L"module01");
    ASSERT_NE(nullptr, obj);
    EXPECT_TRUE(static_cast<FrameTestObject*>(obj)->IsComponentObject());
    m.FreeFrameModule();  // frees the object, unloads nothing
    EXPECT_FALSE(m.IsLoaded());
  }
  Qz_Module m;
  // The version is checked for the running program as well: it answers 1000, so a request for 999
  // ends with 3.
  EXPECT_EQ(3, m.LoadFrameModule(L"", L"qzframe_tests", 999));
}

TEST(FrameModule, FaultingConstructorGivesNoObject)
{
  struct FaultCase {
    const wchar_t* name;
    // Processor faults are reported by their Windows exception code, a thrown C++ exception by the
    // module's own constant.
    DWORD fault;
  };
  const FaultCase cases[] = {
      {L"PLATFORMCOMPONENT", EXCEPTION_ACCESS_VIOLATION},
      {L"Throwing", Qz_Module::QZ_MODULE_CXX_FAULT},
      {L"Dividing", EXCEPTION_INT_DIVIDE_BY_ZERO},
  };
  Qz_Module m;
  ASSERT_EQ(0, m.LoadFrameModule(L"", L"FrameTestCrash320U", 1000));
  // Several rounds, because one caught fault must not spoil the catching of the next.
  for (int round = 0; round < 3; ++round) {
    for (const FaultCase& c : cases) {
      EXPECT_EQ(nullptr, m.CreateFrameObject(c.name, L"crash")) << c.name;
      EXPECT_EQ(c.fault, m.GetLastFault()) << c.name;
    }
  }
  // A constructor that did not finish leaves nothing to free, so nothing may be counted.
  EXPECT_EQ(0, m.GetObjectCount());
  // The module still answers after its faults.
  void* svc = m.CreateFrameObject(L"TestService", L"svc");
  EXPECT_NE(nullptr, svc);
  // A call that succeeds sets the fault back to 0, so the value describes the latest call and not
  // an earlier one.
  EXPECT_EQ(0u, m.GetLastFault());
  m.FreeFrameModule();
}

// Faults on several threads at once each end their own call only; objects
// made and freed on several threads are all accounted for.
TEST(FrameModule, FaultsOnSeveralThreads)
{
  Qz_Module m;
  ASSERT_EQ(0, m.LoadFrameModule(L"", L"FrameTestCrash320U", 1000));
  struct Run {
    static DWORD WINAPI Thread(void* arg)
    {
      Qz_Module* module = static_cast<Qz_Module*>(arg);
      DWORD wrong = 0;
      for (int i = 0; i < 100; ++i) {
        // Even rounds meet the access violation and odd rounds the division by zero; neither may
        // return an object.
        if (module->CreateFrameObject(i % 2 ? L"Dividing" : L"PLATFORMCOMPONENT", L"t")) ++wrong;
        void* svc = module->CreateFrameObject(L"TestService", L"s");
        if (!svc || module->FreeFrameObject(L"s", svc) != 1) ++wrong;
        // Runs for i = 0, 10, up to 90, so each thread leaves ten services behind and four threads
        // leave 40.
        if (i % 10 == 0) module->CreateFrameObject(L"TestService", L"kept");
      }
      return wrong;
    }
  };
  HANDLE threads[4];
  for (HANDLE& t : threads) t = CreateThread(nullptr, 0, Run::Thread, &m, 0, nullptr);
  // TRUE waits for all four threads. A thread still running after 30 seconds ends the test here,
  // before its exit code is read.
  ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(4, threads, TRUE, 30000));
  for (HANDLE t : threads) {
    // Starts at 1, so a failed GetExitCodeThread shows up as an error and not as a clean run.
    DWORD wrong = 1;
    GetExitCodeThread(t, &wrong);
    EXPECT_EQ(0u, wrong);
    CloseHandle(t);
  }
  EXPECT_EQ(40, m.GetObjectCount());
  EXPECT_EQ(40, LiveObjects(m));
  // The 40 kept services are still alive, so unloading has to free them.
  m.FreeFrameModule();
  EXPECT_EQ(0, m.GetObjectCount());
}

TEST(FrameModule, FunctionTable)
{
  Qz_Module m;
  // The pointer starts as a non-null dummy to show that a module without a function table makes
  // GetFuncMap write null, not leave the variable alone.
  const _EXPR_FUNC_INFO* rows = reinterpret_cast<const _EXPR_FUNC_INFO*>(1);
  ASSERT_EQ(0, m.LoadFrameModule(L"", L"FrameTestComp320U", 1000));
  EXPECT_EQ(0, m.GetFuncMap(&rows));
  EXPECT_EQ(nullptr, rows);
  // Loaded into the same Qz_Module without freeing it first: the new module takes the place of the
  // old one.
  ASSERT_EQ(0, m.LoadFrameModule(L"", L"FrameTestProto320U", 1000));
  EXPECT_EQ(2, m.GetFuncMap(&rows));
  EXPECT_NE(nullptr, rows);
}

}  // namespace
