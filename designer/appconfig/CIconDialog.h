// The icon picker: the shell's pick-icon dialog on a file and an icon
// index, handing back the chosen file (environment variables expanded), the
// index, the number of icons in the file and the chosen icon.
#pragma once
#include <mfclayer.h>

class CIconDialog : public CCommonDialog {
 public:
  // The file name (expanded, at most MAX_PATH characters) and the index to
  // start with.
  CIconDialog(LPCWSTR fileName, int iconIndex, CWnd* parent = nullptr);
  ~CIconDialog() override;

  // IDOK when an icon was chosen, IDCANCEL otherwise (also when the
  // shell's dialog is not available); after IDCANCEL the fields keep their
  // values.
  INT_PTR DoModal() override;

  wchar_t m_szFileName[MAX_PATH];
  int m_nIconIndex;
  HICON m_hIcon;  // the chosen icon, owned (null until a choice, or for an index outside the file)
  int m_nIconCount;

 protected:
  // The shell's dialog on the fields: its answer (1 chosen), 0 when it is
  // missing.
  virtual int PickIcon(HWND owner);
};
