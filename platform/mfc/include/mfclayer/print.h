// The print dialog (and print set-up) over the system's dialog, run by the
// system's own modal loop. The application keeps the chosen printer in
// m_hDevMode and m_hDevNames between dialogs.
#pragma once
#include "dlg.h"

class AFX_API CPrintDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CPrintDialog)
 public:
  // printSetupOnly: the set-up dialog (printer and paper) instead of the print dialog.
  explicit CPrintDialog(BOOL printSetupOnly,
                        DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                      PD_NOSELECTION,
                        CWnd* parent = nullptr);
  ~CPrintDialog() override;

  PRINTDLGW m_pd;

  // IDOK or IDCANCEL; with no printer installed the system answers cancel.
  INT_PTR DoModal() override;
  // The default printer without a dialog; FALSE when there is none.
  BOOL GetDefaults();
  // The printer DC of the last dialog (the caller owns it), or null.
  HDC GetPrinterDC() const;
  // A DC made from the device names and mode; null without a printer.
  HDC CreatePrinterDC();

  BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
  BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
  BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
  BOOL PrintCollate() const { return (m_pd.Flags & PD_COLLATE) != 0; }
  int GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }
  int GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }
  int GetCopies() const;
  LPDEVMODEW GetDevMode() const;
  CString GetDriverName() const;
  CString GetDeviceName() const;
  CString GetPortName() const;
};
