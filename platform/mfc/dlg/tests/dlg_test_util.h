// Shared pieces of the dialog tests: a top-level owner window that is the
// application's main window, and a pump that runs the layer's pre-translation.
#pragma once
#include <mfclayer.h>
#include <VqTestSupport.h>
#include <functional>
#include <memory>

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
// Like a frame it translates its accelerators (F5 gives kAccelCommand).
class OwnerWindow : public CWnd {
 public:
  static const UINT kAccelCommand = 0x7F20;

  OwnerWindow(int x = 40, int y = 40, int w = 480, int h = 360) {
    CreateEx(0, nullptr, L"Dialog Test Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, w, h, nullptr, nullptr);
    AfxGetApp()->m_pMainWnd = this;
    ACCEL accel{FVIRTKEY, VK_F5, (WORD)kAccelCommand};
    m_accel = ::CreateAcceleratorTableW(&accel, 1);
    ::SetForegroundWindow(m_hWnd);
    vqtest::PumpFor(50);
  }
  ~OwnerWindow() override {
    if (AfxGetApp()->m_pMainWnd == this) AfxGetApp()->m_pMainWnd = nullptr;
    DestroyWindow();
    ::DestroyAcceleratorTable(m_accel);
  }
  // Key messages of other top-level windows offered to this main window.
  int foreignKeys = 0;
  // Accelerator commands that reached it.
  int accelCommands = 0;
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
    if (pMsg->hwnd && ::GetAncestor(pMsg->hwnd, GA_ROOT) != m_hWnd) foreignKeys++;
    return ::TranslateAcceleratorW(m_hWnd, m_accel, pMsg);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) != kAccelCommand) return CWnd::OnCommand(wParam, lParam);
    accelCommands++;
    return TRUE;
  }

 private:
  HACCEL m_accel = nullptr;
};

// The visible system or layer dialog of this thread whose owner is owner.
inline HWND OwnedDialog(HWND owner) {
  struct Find {
    HWND owner, found;
  } find{owner, nullptr};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM lp) -> BOOL {
        auto* f = reinterpret_cast<Find*>(lp);
        if (::IsWindowVisible(w) && ::GetWindow(w, GW_OWNER) == f->owner && vqtest::ClassOf(w) == L"#32770") {
          f->found = w;
          return FALSE;
        }
        return TRUE;
      },
      (LPARAM)&find);
  return find.found;
}

// While a modal call runs: once the dialog owned by owner is up, calls
// during(dialog) and cancels the dialog. Should that fail, the dialog is
// cancelled again after a few seconds, so a stuck dialog fails the test
// instead of hanging it; that second try does nothing once this object is gone.
class WhileModal {
 public:
  WhileModal(HWND owner, std::function<void(HWND)> during) : m_done(std::make_shared<bool>(false)) {
    auto done = m_done;
    vqtest::CallLater(250, [owner, during, done] {
      HWND dlg = nullptr;
      vqtest::PumpUntil([&] { return *done || (dlg = OwnedDialog(owner)) != nullptr; }, 3000);
      if (*done || !dlg) return;
      during(dlg);
      Cancel(dlg);
    });
    vqtest::CallLater(5000, [owner, done] {
      if (!*done) Cancel(OwnedDialog(owner));
    });
  }
  ~WhileModal() { *m_done = true; }
  WhileModal(const WhileModal&) = delete;
  WhileModal& operator=(const WhileModal&) = delete;

 private:
  static void Cancel(HWND dlg) {
    if (dlg) ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)::GetDlgItem(dlg, IDCANCEL));
  }
  std::shared_ptr<bool> m_done;
};

}  // namespace dlgtest
