// Velquin320U.exe's application object.
#include "VelquinRuntime.h"

#include <shellapi.h>

class CVelquinApp : public CWinApp {
 public:
  CVelquinApp() : CWinApp(L"Velquin320U") {}
  BOOL InitInstance() override {
    AfxEnableControlContainer();
    int n = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &n);
    std::vector<CString> args;
    for (int i = 1; argv && i < n; ++i) args.push_back(argv[i]);
    if (argv) LocalFree(argv);
    m_frame = new CVelquinFrame(VelquinParseLaunch(args));
    // Start can fail before or after the window exists. Destroying the window first lets OnDestroy
    // release the controls and the shared object, and the frame is then deleted here.
    if (!m_frame->Start()) {
      if (m_frame->m_hWnd) m_frame->DestroyWindow();
      delete m_frame;
      m_frame = nullptr;
      m_exitCode = 1;
      return FALSE;
    }
    m_pMainWnd = m_frame;
    return TRUE;
  }
  // Also runs after a failed InitInstance, where m_frame is already null and the exit code is 1.
  int ExitInstance() override {
    m_pMainWnd = nullptr;
    delete m_frame;
    m_frame = nullptr;
    CWinApp::ExitInstance();
    return m_exitCode;
  }

 private:
  CVelquinFrame* m_frame = nullptr;
  int m_exitCode = 0;
};

CVelquinApp theApp;
