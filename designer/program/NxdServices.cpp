// The application's services: output to the panes of the output bar, the
// status bar texts, the insert indicator and the clipboard test.
#include <mossglen/Helpers.h>
#include <mossglen/SciTE.h>
#include <qz/QzBaseLib.h>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdShellServices.h"
#include "NxdShellUtil.h"

namespace {

// Uses up args: the caller starts and ends the list, and must not read from it again after this
// call.
CString FormatArgs(LPCWSTR format, va_list args) {
  CString text;
  text.FormatV(format, args);
  return text;
}

// What the project model says reaches the Message pane and the user.
class NxdAppShellServices : public NxdShellServices {
 public:
  void PrintMessage(LPCWSTR text) override { theApp.PrintMessage(L"%s", text); }
  void SetStatusText(LPCWSTR text) override {
    // The window test covers a frame object whose status bar is not created yet or already
    // destroyed; the text is then dropped.
    if (g_pMainFrame && ::IsWindow(g_pMainFrame->GetStatusBar()->GetSafeHwnd()))
      g_pMainFrame->GetStatusBar()->SetPaneText(0, text ? text : L"");
  }
  void ShowWarning(LPCWSTR text) override {
    // Without a living frame window the box has no owner and is still shown.
    HWND owner = g_pMainFrame && ::IsWindow(g_pMainFrame->m_hWnd) ? g_pMainFrame->m_hWnd : nullptr;
    ::MessageBoxW(owner, text, theApp.ProductText(), MB_OK | MB_ICONWARNING);
  }
};

NxdAppShellServices g_appServices;

}  // namespace

// The installed pointer is to an object with static lifetime, so nothing has to be freed when
// FALSE takes it out again.
void CNxd320App::InstallShellServices(BOOL install) { SetShellServices(install ? &g_appServices : nullptr); }

// The shared end of the print functions, which take "..." and so can only pass their arguments on
// as a va_list. Without a frame window or with an empty format nothing is formatted and the answer
// is 0; otherwise it is what AppendText returns.
int CNxd320App::PrintToPane(int pane, LPCWSTR format, va_list args) {
  if (!g_pMainFrame || !g_pMainFrame->m_hWnd || !format || !*format) return 0;
  CBarMessage* bar = g_pMainFrame->GetOutputBar();
  return bar ? bar->AppendText(pane, FormatArgs(format, args)) : 0;
}

int CNxd320App::PrintMessage(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int lines = PrintToPane(kPaneMessage, format, args);
  va_end(args);
  return lines;
}

int CNxd320App::PrintDebug(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int lines = PrintToPane(kPaneDebug, format, args);
  va_end(args);
  return lines;
}

int CNxd320App::PrintFindResult(BOOL second, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int lines = PrintToPane(second ? kPaneFind2 : kPaneFind1, format, args);
  va_end(args);
  return lines;
}

void CNxd320App::SetStatusText(int pane, LPCWSTR format, ...) {
  // Tested before va_start, so this early return owes no va_end.
  if (!m_pMainWnd || !m_pMainWnd->m_hWnd || !g_pMainFrame || !format) return;
  va_list args;
  va_start(args, format);
  CString text = FormatArgs(format, args);
  va_end(args);
  g_pMainFrame->GetStatusBar()->SetPaneText(pane, text, TRUE);
}

void CNxd320App::UpdateInsertIndicator(HWND window) {
  if (!g_pMainFrame || !g_pMainFrame->m_hWnd) return;
  CXTPStatusBar* status = g_pMainFrame->GetStatusBar();
  if (!window) {
    status->SetPaneText(kStatusInsert, L"");
    return;
  }
  // Looks up only windows that already have a lasting C++ object. FromHandle could return a
  // temporary plain CWnd, on which the cast below would fail even for a script editor. For an
  // unknown window the indicator keeps its last text.
  CWnd* wnd = CWnd::FromHandlePermanent(window);
  if (!wnd) return;
  if (auto* editor = dynamic_cast<CSciTE*>(wnd)) {
    status->SetPaneText(kStatusInsert, editor->GetOverstrike() ? L"OVR" : L"INS");
    return;
  }
  // A plain edit control shows "INS" without being asked for a mode; a window that takes no text
  // clears the pane.
  status->SetPaneText(kStatusInsert, IsEditWnd(wnd) ? L"INS" : L"");
}

BOOL CNxd320App::HasClipboardData(UINT format) {
  if (!m_pMainWnd || !m_pMainWnd->m_hWnd) return FALSE;
  return NxdClipboardHolds(m_pMainWnd->m_hWnd, format);
}
