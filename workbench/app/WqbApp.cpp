// The workbench's application object.
#include "WqbApp.h"

#include <commctrl.h>

#include "WqbBars.h"
#include "WqbMainFrm.h"
#include "WqbMessages.h"
#include "WqbResource.h"
#include "WqbServiceView.h"

namespace {

// Boxes go to the user, lines to the message bar.
class ProgramSink : public WqbMessageSink {
 public:
  void ShowBox(const wchar_t* text) override {
    CWnd* main = AfxGetMainWnd();
    ::MessageBoxW(main ? main->m_hWnd : nullptr, text, WQB_PROFILE_NAME, MB_OK);
  }
  void PrintLine(const wchar_t* text) override {
    if (g_pMainFrame) g_pMainFrame->AddMessage(text);
  }
};
ProgramSink g_sink;

// The raw command line after the program's name.
CString CommandLineArguments() {
  LPCWSTR p = ::GetCommandLineW();
  if (*p == L'"') {
    ++p;
    while (*p && *p != L'"') ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t') ++p;
  }
  CString rest(p);
  rest.Trim();
  return rest;
}

CString ProgramFileVersion() {
  wchar_t path[1024];
  ::GetModuleFileNameW(nullptr, path, 1024);
  DWORD ignored = 0, size = ::GetFileVersionInfoSizeW(path, &ignored);
  if (!size) return CString();
  CByteArray block;
  block.SetSize(size);
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!::GetFileVersionInfoW(path, 0, size, block.GetData()) ||
      !::VerQueryValueW(block.GetData(), L"\\", (void**)&info, &length) || !info)
    return CString();
  CString v;
  v.Format(L"%u.%u.%u.%u", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
           HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
  return v;
}

class CAboutDlg : public CDialog {
 public:
  CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CString product;
    product.LoadString(IDR_MAINFRAME);
    SetDlgItemText(IDC_ABOUT_PRODUCT, product + L" Unicode");
    SetDlgItemText(IDC_ABOUT_BUILD, L"Build " + ProgramFileVersion());
    return TRUE;
  }
};

}  // namespace

BEGIN_MESSAGE_MAP(CWQBApp, CWinApp)
  ON_COMMAND(57664, &CWQBApp::OnAppAbout)
  ON_COMMAND(57670, &CWQBApp::OnHelp)
  ON_COMMAND(57665, &CWinApp::OnAppExit)
END_MESSAGE_MAP()

CWQBApp::CWQBApp() : CWinApp(L"WQB320U") {}

BOOL CWQBApp::InitInstance() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  CSciTE::RegisterClasses();
  AfxEnableControlContainer();
  WqbSetMessageSink(&g_sink);
  SetRegistryKey(L"AppDataLow\\Software\\Orvantek");
  free((void*)m_pszProfileName);
  m_pszProfileName = _wcsdup(L"WQB320U");
  LoadStdProfileSettings(4);

  if (m_settings.LoadSettings() < 0) return FALSE;
  m_settingsLoaded = true;
  if (!m_settings.ReadStartServer(CommandLineArguments())) {
    CSplashDlg splash;
    splash.DoModal();
    if (m_settings.autoopen) m_settings.FindLastServiceGroup();
  }

  RegisterServiceTemplate(this);
  auto* frame = new CMainFrame;
  // A frame whose window was made and destroyed again has deleted itself.
  if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) return FALSE;
  m_pMainWnd = frame;
  m_clipboardFormat = ::RegisterClipboardFormatW(L"WQB320");
  if (!m_clipboardFormat) return FALSE;
  frame->ShowWithSavedPlacement();
  frame->CreateBarWindows();
  frame->OpenStartServer();
  frame->UpdateFrameTitle();
  return TRUE;
}

int CWQBApp::ExitInstance() {
  int code = CWinApp::ExitInstance();
  if (m_settingsLoaded) m_settings.SaveOptionsAtExit();
  WqbSetMessageSink(nullptr);
  return code;
}

void CWQBApp::OnAppAbout() {
  CAboutDlg about;
  about.DoModal();
}

void* CWQBApp::HtmlHelpEntry() {
  if (!m_helpModule) {
    wchar_t system[MAX_PATH];
    ::GetSystemDirectoryW(system, MAX_PATH);
    m_helpModule = ::LoadLibraryW((CString(system) + L"\\hhctrl.ocx"));
  }
  return m_helpModule ? (void*)::GetProcAddress(m_helpModule, "HtmlHelpW") : nullptr;
}

void CWQBApp::ShowHelp() {
  if (m_helpWindow && ::IsWindow(m_helpWindow)) {
    ::ShowWindow(m_helpWindow, SW_RESTORE);
    ::SetWindowPos(m_helpWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  wchar_t country[8] = L"";
  ::GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_ICOUNTRY, country, 8);
  Qz_WString path = m_settings.HelpFilePath(_wtoi(country));
  if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
    ShowPlainMessage(Qz_WString(L"The help file is not found. [") + path + L"]");
    return;
  }
  typedef HWND(WINAPI * HtmlHelpFn)(HWND, LPCWSTR, UINT, DWORD_PTR);
  auto help = (HtmlHelpFn)HtmlHelpEntry();
  if (!help) {
    ShowPlainMessage(L"The help viewer is not available.");
    return;
  }
  CString folder(path);
  folder = folder.Left(folder.ReverseFind(L'\\'));
  ::SetCurrentDirectoryW(folder);
  m_helpWindow = help(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, path, 0x0001 /* HH_DISPLAY_TOC */, 0);
}

void CWQBApp::CloseHelpWindows() {
  if (!m_helpWindow || !::IsWindow(m_helpWindow)) return;
  typedef HWND(WINAPI * HtmlHelpFn)(HWND, LPCWSTR, UINT, DWORD_PTR);
  if (auto help = (HtmlHelpFn)HtmlHelpEntry()) help(nullptr, nullptr, 0x0012 /* HH_CLOSE_ALL */, 0);
}
