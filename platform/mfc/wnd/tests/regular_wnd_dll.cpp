// A test regular DLL with its own application object and a window of its own.
#include <mfclayer.h>
#include <mfclayer/wnd.h>
#include <mfclayer/dlg.h>

namespace {

class CDllApp : public CWinApp {
 public:
  CDllApp() : CWinApp(L"DllWindowApp") {}
};
CDllApp theApp;

// Answers the application object of the scope its messages run in.
class CDllWnd : public CWnd {
 protected:
  afx_msg LRESULT OnWhichApp(WPARAM, LPARAM) { return (LRESULT)AfxGetApp(); }
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDllWnd, CWnd)
  ON_MESSAGE(WM_USER + 10, &CDllWnd::OnWhichApp)
END_MESSAGE_MAP()

// A dialog without controls, from a template in memory.
struct EmptyTemplate {
  DLGTEMPLATE head;
  WORD menu = 0, windowClass = 0;
  wchar_t title[24] = L"Dll modal dialog";
};

// Ends itself after a while, so that a test whose own closing failed still ends.
class CDllDialog : public CDialog {
 protected:
  BOOL OnInitDialog() override {
    SetTimer(1, 5000, nullptr);
    return CDialog::OnInitDialog();
  }
  afx_msg void OnTimer(UINT_PTR) { EndDialog(-2); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDllDialog, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

}  // namespace

extern "C" __declspec(dllexport) HWND CreateDllWindow() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  auto* wnd = new CDllWnd;
  if (!wnd->CreateEx(0, nullptr, L"dll window", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr)) return nullptr;
  return wnd->m_hWnd;
}

extern "C" __declspec(dllexport) CWinApp* DllApp() { return &theApp; }

// Runs a modal dialog of the DLL in the DLL's scope; answers its result.
extern "C" __declspec(dllexport) INT_PTR RunDllModalDialog() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  EmptyTemplate t{};
  t.head.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  t.head.cx = 120;
  t.head.cy = 40;
  CDllDialog dlg;
  if (!dlg.InitModalIndirect(&t.head)) return -3;
  return dlg.DoModal();
}

extern "C" __declspec(dllexport) AFX_MODULE_STATE* DllModuleState() { return AfxGetStaticModuleState(); }
