// Printing: the print dialog and print set-up over the system dialog, the
// application's printer between dialogs, and the view's print loop.
#include "mfclayer/doc.h"
#include "mfclayer/print.h"

// Wraps the system print dialog and prints a view's pages with its result. The application keeps
// one pair of global handles, the device mode and names, lends them to a dialog and takes back
// what the dialog leaves. A print command builds a CPrintInfo, gets a printer DC through
// OnPreparePrinting and runs PrintPages. The print info owns that DC; the CDC around it is
// detached before the print info goes.
IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)

// ---------------------------------------------------------------------------
// CPrintDialog

CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent) : CCommonDialog(parent) {
  ZeroMemory(&m_pd, sizeof(m_pd));
  m_pd.lStructSize = sizeof(m_pd);
  m_pd.Flags = flags | (printSetupOnly ? PD_PRINTSETUP : 0);
  m_pd.nCopies = 1;
  m_pd.nMinPage = 1;
  // 0xFFFF stands for an unknown length: while it stays, CView::OnPrepareDC lets page 1 print and
  // stops the loop at page 2.
  m_pd.nMaxPage = 0xFFFF;
  m_pd.nFromPage = 1;
  m_pd.nToPage = 0xFFFF;
}

// The device names and mode belong to whoever handed them in (the application).
CPrintDialog::~CPrintDialog() = default;

INT_PTR CPrintDialog::DoModal() {
  m_pd.hwndOwner = PreModalOwner();
  m_pd.hInstance = AfxGetResourceHandle();
  PreModal();
  BOOL ok = ::PrintDlgW(&m_pd);
  PostModal();
  // PrintDlg returns FALSE for a plain Cancel too; only a nonzero extended error tells a failure
  // apart.
  if (!ok && ::CommDlgExtendedError() != 0)
    AfxTrace(L"print dialog: cancelled by the system (error 0x%X)\n", (unsigned)::CommDlgExtendedError());
  return ok ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults() {
  DWORD flags = m_pd.Flags;
  // PD_RETURNDEFAULT reports the default printer without showing a dialog, and the system requires
  // both handles to be null for it. PD_RETURNDC is masked out so that no DC is made that someone
  // would have to delete.
  m_pd.Flags = (flags | PD_RETURNDEFAULT) & ~PD_RETURNDC;
  m_pd.hDevMode = nullptr;  // the system fills both
  m_pd.hDevNames = nullptr;
  BOOL ok = ::PrintDlgW(&m_pd);
  m_pd.Flags = flags;
  return ok;
}

HDC CPrintDialog::GetPrinterDC() const { return m_pd.hDC; }

namespace {
CString DevNamesPart(HGLOBAL names, WORD DEVNAMES::*offset) {
  CString part;
  if (!names) return part;
  auto* dn = (DEVNAMES*)::GlobalLock(names);
  if (dn) {
    // The offsets count characters from the start of the structure, not bytes, hence the cast
    // before the addition. The text is copied while the block is still locked.
    part = (LPCWSTR)dn + dn->*offset;
    ::GlobalUnlock(names);
  }
  return part;
}
}  // namespace

CString CPrintDialog::GetDriverName() const { return DevNamesPart(m_pd.hDevNames, &DEVNAMES::wDriverOffset); }
CString CPrintDialog::GetDeviceName() const { return DevNamesPart(m_pd.hDevNames, &DEVNAMES::wDeviceOffset); }
CString CPrintDialog::GetPortName() const { return DevNamesPart(m_pd.hDevNames, &DEVNAMES::wOutputOffset); }

// A non-null result is locked memory: the caller must call GlobalUnlock on m_pd.hDevMode when done
// with it.
LPDEVMODEW CPrintDialog::GetDevMode() const {
  return m_pd.hDevMode ? (LPDEVMODEW)::GlobalLock(m_pd.hDevMode) : nullptr;
}

int CPrintDialog::GetCopies() const {
  if (m_pd.Flags & PD_USEDEVMODECOPIES) {
    LPDEVMODEW mode = GetDevMode();
    int copies = mode ? mode->dmCopies : 1;
    if (mode) ::GlobalUnlock(m_pd.hDevMode);
    return copies;
  }
  return m_pd.nCopies;
}

// The new DC stays in m_pd.hDC. CPrintInfo deletes it there; the dialog's own destructor does not.
HDC CPrintDialog::CreatePrinterDC() {
  if (!m_pd.hDevNames) return nullptr;
  CString driver = GetDriverName(), device = GetDeviceName(), port = GetPortName();
  LPDEVMODEW mode = GetDevMode();
  m_pd.hDC = ::CreateDCW(driver, device, port.IsEmpty() ? nullptr : (LPCWSTR)port, mode);
  if (mode) ::GlobalUnlock(m_pd.hDevMode);
  return m_pd.hDC;
}

// ---------------------------------------------------------------------------
// The application's printer

INT_PTR CWinApp::DoPrintDialog(CPrintDialog* dialog) {
  if (!dialog) return IDCANCEL;
  dialog->m_pd.hDevMode = m_hDevMode;
  dialog->m_pd.hDevNames = m_hDevNames;
  INT_PTR result = dialog->DoModal();
  // The system may have freed and replaced the handles it was given.
  m_hDevMode = dialog->m_pd.hDevMode;
  m_hDevNames = dialog->m_pd.hDevNames;
  return result;
}

// Asks the system once and keeps the handles for later calls. What pd receives are the
// application's own handles, shared and not copied, so the caller must not free them. A null pd
// just makes sure that a printer is known.
BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLGW* pd) {
  if (!m_hDevNames) {
    CPrintDialog dialog(FALSE);
    if (dialog.GetDefaults()) {
      m_hDevMode = dialog.m_pd.hDevMode;
      m_hDevNames = dialog.m_pd.hDevNames;
    }
  }
  if (!m_hDevNames) return FALSE;  // no printer
  if (pd) {
    pd->hDevMode = m_hDevMode;
    pd->hDevNames = m_hDevNames;
  }
  return TRUE;
}

void CWinApp::SelectPrinter(HANDLE devNames, HANDLE devMode, BOOL freeOld) {
  if (freeOld) {
    // A handle that is passed in again is kept, or the application would store one it had just
    // freed.
    if (m_hDevNames && m_hDevNames != devNames) ::GlobalFree(m_hDevNames);
    if (m_hDevMode && m_hDevMode != devMode) ::GlobalFree(m_hDevMode);
  }
  m_hDevNames = (HGLOBAL)devNames;
  m_hDevMode = (HGLOBAL)devMode;
}

void CWinApp::OnFilePrintSetup() {
  CPrintDialog dialog(TRUE);
  DoPrintDialog(&dialog);
}

// ---------------------------------------------------------------------------
// CPrintInfo

CPrintInfo::CPrintInfo()
    : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION | PD_RETURNDC)) {}

CPrintInfo::~CPrintInfo() {
  if (m_pPD && m_pPD->m_pd.hDC) ::DeleteDC(m_pPD->m_pd.hDC);
  delete m_pPD;
}

void CPrintInfo::SetMinPage(UINT page) { m_pPD->m_pd.nMinPage = (WORD)page; }
void CPrintInfo::SetMaxPage(UINT page) { m_pPD->m_pd.nMaxPage = (WORD)page; }
UINT CPrintInfo::GetMinPage() const { return m_pPD->m_pd.nMinPage; }
UINT CPrintInfo::GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
// The page fields count only when the user chose a range; otherwise the whole span from minimum to
// maximum prints.
UINT CPrintInfo::GetFromPage() const { return m_pPD->PrintRange() ? m_pPD->m_pd.nFromPage : GetMinPage(); }
UINT CPrintInfo::GetToPage() const { return m_pPD->PrintRange() ? m_pPD->m_pd.nToPage : GetMaxPage(); }

// ---------------------------------------------------------------------------
// The view's print loop

BOOL CView::DoPreparePrinting(CPrintInfo* info) {
  CWinApp* app = AfxGetApp();
  if (!app || !info) return FALSE;
  PRINTDLGW& pd = info->m_pPD->m_pd;
  if (info->m_bDirect) {
    // The application's printer, else the dialog when there is no default.
    if (!app->GetPrinterDeviceDefaults(&pd) && app->DoPrintDialog(info->m_pPD) != IDOK) return FALSE;
    // The stored defaults bring no DC, so one is made from them here. If the dialog ran instead,
    // PD_RETURNDC has already filled hDC.
    if (!pd.hDC) info->m_pPD->CreatePrinterDC();
  } else if (app->DoPrintDialog(info->m_pPD) != IDOK) {
    return FALSE;
  }
  return pd.hDC != nullptr;
}

BOOL CView::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* dc, CPrintInfo*) { OnDraw(dc); }
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

void CView::OnFilePrintDirect() {
  CPrintInfo info;
  info.m_bDirect = TRUE;
  if (!OnPreparePrinting(&info)) return;
  CDC dc;
  dc.Attach(info.m_pPD->m_pd.hDC);
  PrintPages(&dc, &info);
  dc.Detach();  // the print info deletes the DC
}

void CView::OnFilePrint() {
  // One handler serves both print commands, and the message being handled tells which one was
  // sent.
  const MSG* current = GetCurrentMessage();
  if (current->message == WM_COMMAND && LOWORD(current->wParam) == ID_FILE_PRINT_DIRECT) {
    OnFilePrintDirect();
    return;
  }
  CPrintInfo info;
  if (!OnPreparePrinting(&info)) return;  // cancelled, or no printer
  CDC dc;
  dc.Attach(info.m_pPD->m_pd.hDC);
  PrintPages(&dc, &info);
  dc.Detach();
}

void CView::PrintPages(CDC* dc, CPrintInfo* info) {
  OnBeginPrinting(dc, info);
  CString title = m_pDocument ? m_pDocument->GetTitle() : CString();
  if (title.IsEmpty()) GetWindowText(title);
  DOCINFOW doc{};
  doc.cbSize = sizeof(doc);
  doc.lpszDocName = title;
  BOOL ok = ::StartDocW(dc->m_hDC, &doc) > 0;
  if (!ok) AfxTrace(L"print: the printer refused the document (error %u)\n", (unsigned)::GetLastError());
  for (info->m_nCurPage = info->GetFromPage(); ok && info->m_nCurPage <= info->GetToPage(); info->m_nCurPage++) {
    // Runs before StartPage, so that a view can end the job here without leaving an empty page.
    // With an unknown length the loop could run to page 65535, but page 2 clears the flag.
    OnPrepareDC(dc, info);
    if (!info->m_bContinuePrinting) break;
    if (::StartPage(dc->m_hDC) <= 0) {
      ok = FALSE;
      break;
    }
    // The printable area in device units, turned into logical units by the mapping mode that
    // OnPrepareDC has just set.
    info->m_rectDraw.SetRect(0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
    ::DPtoLP(dc->m_hDC, (LPPOINT)&info->m_rectDraw, 2);
    OnPrint(dc, info);
    if (::EndPage(dc->m_hDC) <= 0) ok = FALSE;
  }
  // Stopping through m_bContinuePrinting leaves ok set, so the pages printed so far are kept. A
  // failed StartDoc, StartPage or EndPage aborts the job. OnEndPrinting follows either way, to
  // match OnBeginPrinting.
  if (ok) ::EndDoc(dc->m_hDC);
  else ::AbortDoc(dc->m_hDC);
  OnEndPrinting(dc, info);
}
