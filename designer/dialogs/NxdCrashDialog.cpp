// The crash report's dialog and receiver.
#include "NxdCrashDialog.h"

#include "CrashReport.h"
#include "NxdDaemonDialogs.h"
#include "NxdShellDialogsRes.h"

namespace {

// The button's caption is also the dialog's state: OnCancel compares it with this text to learn
// whether the detail is hidden.
const wchar_t kShowDetail[] = L"Detail>>";
const wchar_t kHideDetail[] = L">>Hide";

// The volatile pointer keeps the read from being optimized away though its value is unused.
__attribute__((noinline)) int ForceAccessViolation(volatile int* where) { return *where; }

}  // namespace

Qz_ExceptionDialog::Qz_ExceptionDialog(const std::wstring& fullText, const std::wstring& logPath, CWnd* parent)
    : CDialog(IDD_EXCEPTION_DIALOG, parent), m_fullText(fullText), m_logPath(logPath) {}

BOOL Qz_ExceptionDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_detail.clear();
  SetDlgItemText(IDC_EXCEPTION_DETAIL, m_detail.c_str());
  // The caption must start as this text, or the first press would shrink the dialog.
  SetDlgItemText(IDCANCEL, kShowDetail);
  return TRUE;
}

void Qz_ExceptionDialog::OnOK() { EndDialog(IDOK); }

void Qz_ExceptionDialog::OnCancel() {
  CString label;
  GetDlgItemText(IDCANCEL, label);
  const bool show = label == kShowDetail;
  m_detail = show ? m_fullText : std::wstring();
  SetDlgItemText(IDC_EXCEPTION_DETAIL, m_detail.c_str());
  SetDlgItemText(IDCANCEL, show ? kHideDetail : kShowDetail);
  // Added to the heights of both window and detail box: +158 on showing, -158 on hiding, so two
  // presses restore the size.
  const int growth = show ? kExceptionDetailGrowth : -kExceptionDetailGrowth;
  CRect window;
  GetWindowRect(&window);
  SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + growth, SWP_NOMOVE | SWP_NOZORDER);
  // The detail box grows with the window.
  HWND box = ::GetDlgItem(m_hWnd, IDC_EXCEPTION_DETAIL);
  RECT r;
  ::GetWindowRect(box, &r);
  ::SetWindowPos(box, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + growth, SWP_NOMOVE | SWP_NOZORDER);
}

// The log is written first, so the record does not depend on a dialog. If the dialog cannot be
// created, DoModal returns -1 and a plain message box shows the report.
void NxdReportCrash(const std::wstring& report) {
  std::wstring path;
  WriteCrashLog(report, path);
  if (IsDaemonProcess()) return;
  Qz_ExceptionDialog dialog(CrashDialogText(path, report), path);
  if (dialog.DoModal() == -1) MessageBoxW(nullptr, report.c_str(), L"Detect unhandled exception", MB_OK | MB_ICONERROR);
}

void RunFaultTestIfAsked(const wchar_t* commandLine) {
  if (HasCommandLineWord(commandLine, L"-faulttest")) ForceAccessViolation(nullptr);
}
