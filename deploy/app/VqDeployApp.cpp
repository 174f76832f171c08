// The deployment tool VqDeploy320U: one modal window on the project the
// designer names in the registry.
#include <mfclayer.h>

#include "VqDeployDlg.h"

// Runs the whole tool inside InitInstance: sockets are started, settings gathered from the module
// path and the registry, and the dialog shown modally; the final FALSE makes MFC exit without
// entering its main message loop.
class CVqDeployApp : public CWinApp {
 public:
  CVqDeployApp() : CWinApp(L"VqDeploy") {}
  BOOL InitInstance() override {
    if (!AfxSocketInit()) {
      CString text;
      text.LoadString(103);
      AfxMessageBox(text.IsEmpty() ? CString(L"Windows sockets initialization failed.") : text);
      return FALSE;
    }
    VqDeploySettings settings;
    wchar_t module[1024] = {0};
    ::GetModuleFileNameW(nullptr, module, 1024);
    settings.programFolder = module;
    // Keeps the trailing backslash, so file names can be appended directly.
    settings.programFolder = settings.programFolder.Left(settings.programFolder.ReverseFind(L'\\') + 1);
    settings.ReadRegistry();
    CDlgFtpUpload dialog(settings);
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
  }
};

CVqDeployApp theApp;
