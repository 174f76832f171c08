/*
 * Runs a modal size prompt in which OK succeeds only when both fields hold whole numbers from 1 to
 * 32767, and then hands them over with the save flag.
 */
#include "CDlgCompSize.h"

CDlgCompSize::CDlgCompSize(CWnd* parent)
    : CXTResizeDialog(IDD, parent), m_nHeight(0), m_nWidth(0), m_bSaveDefault(TRUE) {}

int CDlgCompSize::ReadSizeText(LPCWSTR text) {
  if (!text || !*text) return 0;
  long long value = 0;
  for (const wchar_t* p = text; *p; ++p) {
    if (*p < L'0' || *p > L'9') return 0;
    // The limit is tested after each digit, so a long text cannot overflow: 32767 passes, 32768
    // gives 0.
    value = value * 10 + (*p - L'0');
    if (value > 0x7FFF) return 0;  // beyond what a window can be
  }
  return (int)value;
}

BOOL CDlgCompSize::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  AutoPlacement(L"CompSize");
  CheckDlgButton(IDC_COMP_SAVE_DEFAULT, m_bSaveDefault ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

int CDlgCompSize::ReadField(UINT id) {
  CString text;
  GetDlgItemText(id, text);
  text.Trim();
  int value = ReadSizeText(text);
  if (value <= 0) {
    if (CWnd* edit = GetDlgItem(id)) GotoDlgCtrl(edit);
  }
  return value;
}

void CDlgCompSize::OnOK() {
  // Cleared first, so a refused field leaves both results at 0.
  m_nHeight = 0;
  m_nWidth = 0;
  int height = ReadField(IDC_COMP_HEIGHT);
  if (height <= 0) return;
  int width = ReadField(IDC_COMP_WIDTH);
  if (width <= 0) return;
  m_nHeight = height;
  m_nWidth = width;
  m_bSaveDefault = IsDlgButtonChecked(IDC_COMP_SAVE_DEFAULT) == BST_CHECKED;
  EndDialog(IDOK);
}
