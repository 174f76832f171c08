// The application's web-service list, user-icon file and update check: the
// plain classes with the application's messages and boxes.
#include "NxdApp.h"
#include "NxdUpdateCheck.h"

namespace {

HWND MainWindowOrNone() { return theApp.m_pMainWnd ? theApp.m_pMainWnd->GetSafeHwnd() : nullptr; }

// The check and the updater start with the Message pane and a box owned by
// the main window when there is one.
class AppUpdateCheck : public NxdUpdateCheck {
 public:
  using NxdUpdateCheck::NxdUpdateCheck;

 protected:
  void ReportStartFailure(const std::wstring& error) override {
    theApp.PrintMessage(L"Execute Nxd Updater: Fail - %s.", error.c_str());
    ::MessageBoxW(MainWindowOrNone(), error.c_str(), theApp.ProductText(), MB_OK);
  }
};

class AppStartupUpdate : public NxdStartupUpdate {
 protected:
  BOOL AskInstall(LPCWSTR question) override {
    return ::MessageBoxW(MainWindowOrNone(), question, theApp.ProductText(), MB_YESNO | MB_ICONQUESTION) == IDYES;
  }
  void ShowProgress(LPCWSTR text) override { theApp.ShowSplashText(text); }
};

}  // namespace

void NxdAppWebServiceList::Report(const std::wstring& text) {
  ::MessageBoxW(MainWindowOrNone(), text.c_str(), theApp.ProductText(), MB_OK | MB_ICONWARNING);
}

std::wstring CNxd320App::WebServiceListPath() const { return m_programFolder + L"\\nxd_web_svc.xml"; }

BOOL CNxd320App::LoadWebServiceList() { return m_webServices.Load(WebServiceListPath()); }

BOOL CNxd320App::SaveWebServiceList() { return m_webServices.Save(WebServiceListPath()); }

BOOL CNxd320App::ResetWebServiceList() { return m_webServices.Reset(); }

BOOL CNxd320App::ConvertWebServiceSchema(Qz_DOMElement* entry, const NxdWsdlDescription& description) {
  return m_webServices.ConvertSchema(entry, description, WebServiceListPath());
}

const Qz_DOMElement* CNxd320App::AddWebService(LPCWSTR name, LPCWSTR url) {
  std::wstring error;
  BOOL saved = FALSE;
  const BOOL known = m_webServices.FindName(name ? name : L"") >= 0;
  Qz_DOMElement* entry =
      m_webServices.LoadAndAddService(name ? name : L"", url ? url : L"", WebServiceListPath(), error, &saved);
  if (!entry) {
    PrintMessage(L"Fail to load web service: %s\n%s", name ? name : L"", error.c_str());
    return nullptr;
  }
  if (saved) return entry;
  const DWORD reason = ::GetLastError();
  PrintMessage(L"File save error : %s, %s", WebServiceListPath().c_str(), QzSysErrorStr(reason).GetString());
  // A new service that the list file does not hold is not registered: it
  // would be gone at the next start. A registered one keeps its fresh schema.
  if (known) return entry;
  m_webServices.RemoveEntry(entry);
  return nullptr;
}

BOOL CNxd320App::CreateUserIconFile(LPCWSTR path) {
  return ::CreateUserIconFile(path ? path : L"", m_userIconCodePage, m_userIconDocument);
}

BOOL CNxd320App::CheckForUpdate() { return AppUpdateCheck(m_programFolder, m_options.updateurl).CheckForUpdate(); }

BOOL CNxd320App::StartUpdater() { return AppUpdateCheck(m_programFolder, m_options.updateurl).StartUpdater(); }

BOOL CNxd320App::RunStartupUpdateCheck() {
  AppUpdateCheck check(m_programFolder, m_options.updateurl);
  AppStartupUpdate startup;
  return startup.Run(m_options, check);
}
