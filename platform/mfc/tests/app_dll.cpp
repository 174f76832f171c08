// A test regular DLL with its own application object.
#include <mfclayer.h>
#include "mfclayer/wnd.h"

namespace {
LONG g_inits, g_exits;

class CTestDllApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    ++g_inits;
    // The test asks for a refused load through the environment.
    return GetEnvironmentVariableW(L"MFL_TEST_REFUSE_LOAD", nullptr, 0) == 0;
  }
  int ExitInstance() override {
    ++g_exits;
    return 0;
  }
};
CTestDllApp theApp;
}  // namespace

extern "C" __declspec(dllexport) CWinApp* AppInScope() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxGetApp();
}

extern "C" __declspec(dllexport) CWinApp* OwnApp() { return &theApp; }

extern "C" __declspec(dllexport) LONG InitCount() { return g_inits; }
