// Shared pieces of the dialog tests: a top-level owner window that is the
// application's main window, and a pump that runs the layer's pre-translation.
#pragma once
#include <mfclayer.h>
#include <VqTestSupport.h>
#include <functional>

namespace dlgtest {

// Pumps through AfxPumpMessage (so PreTranslateMessage runs) until cond holds.
inline bool PumpLayerUntil(const std::function<bool()>& cond, DWORD timeoutMs = 3000) {
  DWORD start = ::GetTickCount();
  MSG msg;
  while (!cond()) {
    if (::GetTickCount() - start > timeoutMs) return false;
    if (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) AfxPumpMessage();
    else ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

// A plain top-level window, shown and made the main window while it lives.
class OwnerWindow : public CWnd {
 public:
  OwnerWindow(int x = 40, int y = 40, int w = 480, int h = 360) {
    CreateEx(0, nullptr, L"Dialog Test Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, w, h, nullptr, nullptr);
    AfxGetApp()->m_pMainWnd = this;
    ::SetForegroundWindow(m_hWnd);
    vqtest::PumpFor(50);
  }
  ~OwnerWindow() override {
    if (AfxGetApp()->m_pMainWnd == this) AfxGetApp()->m_pMainWnd = nullptr;
    DestroyWindow();
  }
  // Messages of other top-level windows offered to this main window.
  int foreignMessages = 0;
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->hwnd && ::GetAncestor(pMsg->hwnd, GA_ROOT) != m_hWnd) foreignMessages++;
    return CWnd::PreTranslateMessage(pMsg);
  }
};

}  // namespace dlgtest
