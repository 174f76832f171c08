// The updater program's start-up and end.
#include "NxdUpdaterApp.h"

#include "../common/NxdUpdateIds.h"
#include "NxdUpdaterDlg.h"
#include "resource.h"

// Claims a named mutex, fills the inherited switch store from the command line or else the options
// file, and lends that store to a modal dialog. InitInstance returns FALSE on each path, so MFC
// goes straight to ExitInstance with no main message loop. ExitInstance therefore also cleans up
// after a refused start and tests each handle first.
CNxdUpdaterApp theApp;

CNxdUpdaterApp::CNxdUpdaterApp() : CWinApp(NXD_UPDATER_APP_NAME), m_searchMessage(0) {
  updater::SetLauncherDefaults(*this);
}

void CNxdUpdaterApp::Refuse(const CString& text) { AfxMessageBox(text, MB_OK | MB_ICONINFORMATION); }

BOOL CNxdUpdaterApp::InitInstance() {
  // The registered messages exist once the static objects are made.
  m_searchMessage = UWM_NXDUPDATER;
  m_instanceMutex = ::CreateMutexW(nullptr, FALSE, NXD_UPDATER_MUTEX_NAME);
  // Read at once, since a later call may overwrite it; CreateMutexW returns a handle even for an
  // existing mutex.
  DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) {
    // Another updater runs: bring it forward and end.
    if (HWND running = updater::FindAnsweringWindow(m_searchMessage)) {
      ::SetForegroundWindow(running);
      if (::IsIconic(running)) ::ShowWindow(running, SW_RESTORE);
    }
    return FALSE;
  }
  if (!AfxSocketInit()) {
    CString text;
    text.LoadString(IDS_SOCKETS_FAILED);
    Refuse(text);
    return FALSE;
  }
  AfxEnableControlContainer();
  m_folder = updater::ProgramFolder();
  // Stored before the parse so that an -EP switch can replace it.
  Set(EP, m_folder);
  if (Qz_RunnerHelper::ParseCommandLine(m_lpCmdLine) == 0) {
    CString failure;
    if (!updater::ReadUpdateUrl(m_folder, *this, &failure)) {
      Refuse(failure);
      return FALSE;
    }
  }
  updater::EnsureMakerFolder();
  m_resourceLibrary = updater::LoadResourceLibrary(m_resourceName);
  if (m_resourceLibrary) {
    AfxSetResourceHandle(m_resourceLibrary);
    m_resModule.Attach(m_resourceLibrary);
    if (m_resModule.HasFunction(L"Load")) m_resModule.CallFunction(L"Load");
  }
  CNxdUpdaterDlg dialog(*this, m_folder);
  m_pMainWnd = &dialog;
  dialog.DoModal();
  // Cleared because the dialog is a local object about to go out of scope.
  m_pMainWnd = nullptr;
  return FALSE;
}

int CNxdUpdaterApp::ExitInstance() {
  if (m_resourceLibrary) {
    // Restored first, so no resource lookup reaches the unloaded library.
    AfxSetResourceHandle(AfxGetInstanceHandle());
    ::FreeLibrary(m_resourceLibrary);
    m_resourceLibrary = nullptr;
  }
  if (m_instanceMutex) ::CloseHandle(m_instanceMutex);
  m_instanceMutex = nullptr;
  return CWinApp::ExitInstance();
}
