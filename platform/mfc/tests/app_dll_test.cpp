// A regular DLL's application object belongs to its module.
#include "test_dlls.h"
#include "mfclayer/wnd.h"

namespace {

// Loads a regular DLL and checks that its application object stays confined to the DLL's module
// state, leaving the program's own application in place. The DLL's exports are fetched by name and
// cast to the two function types, so these must match the exported signatures. Other tests cover a
// refused load and a separate program's start-up.
typedef CWinApp* (*AppFn)();
typedef LONG (*CountFn)();
const TestDll kAppDll = {L"mfc_test_app.dll", "regular DLL with an application"};

TEST(RegularDllApplication, StartsInItsScopeAndNeverReplacesTheProgramsApp) {
  CWinApp* programApp = AfxGetApp();
  for (int load = 0; load < 2; ++load) {  // loaded and freed for each call, as adaptors are
    LoadedDll dll(kAppDll);
    ASSERT_NE(dll.module(), nullptr);
    CWinApp* own = dll.Get<AppFn>("OwnApp")();
    // The counter lives in the DLL's own data, so the second pass reads 1 again only after a real
    // unload.
    EXPECT_EQ(dll.Get<CountFn>("InitCount")(), 1) << "InitInstance ran at attach";
    EXPECT_EQ(dll.Get<AppFn>("AppInScope")(), own);
    EXPECT_EQ(AfxGetApp(), programApp);
    EXPECT_EQ(AfxModuleStateFromAddress(own)->m_pCurrentWinApp, own);
    EXPECT_EQ(AfxModuleStateFromInstance(dll.module())->m_hCurrentResourceHandle, dll.module());
  }
}

TEST(RegularDllApplication, InitInstanceFalseRefusesTheLoad) {
  SetEnvironmentVariableW(L"MFL_TEST_REFUSE_LOAD", L"1");
  HMODULE refused = LoadLibraryW(kAppDll.file);
  // Cleared before the checks, since the DLL refuses whenever the variable has a value.
  SetEnvironmentVariableW(L"MFL_TEST_REFUSE_LOAD", nullptr);
  EXPECT_EQ(refused, nullptr);
  if (refused) FreeLibrary(refused);
  LoadedDll dll(kAppDll);
  EXPECT_NE(dll.module(), nullptr) << "a later load starts afresh";
}

TEST(ProgramEntry, WinMainRunsTheApplicationInTheProgramsRecord) {
  CString dir = ProgramFolder();
  CString command = L"\"" + dir + L"mfc_entry_program.exe\"";
  DWORD code = 99;
  ASSERT_NO_FATAL_FAILURE(RunProgram(command, dir, &code));
  // The code is a sum of bits: 10 would mean that 2 and 8 both failed.
  EXPECT_EQ(code, 0u) << "1 app, 2 module record, 4 handles, 8 string, 16 dialog";
}

}  // namespace
