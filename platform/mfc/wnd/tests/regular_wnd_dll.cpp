// A test regular DLL with its own application object and a window of its own.
#include <mfclayer.h>
#include <mfclayer/wnd.h>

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

}  // namespace

extern "C" __declspec(dllexport) HWND CreateDllWindow() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  auto* wnd = new CDllWnd;
  if (!wnd->CreateEx(0, nullptr, L"dll window", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr)) return nullptr;
  return wnd->m_hWnd;
}

extern "C" __declspec(dllexport) CWinApp* DllApp() { return &theApp; }
