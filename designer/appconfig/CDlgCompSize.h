// "Component Size": asks the size of a component placed by a click when its
// registry entry has no usable default size.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include "NxdAppConfigRes.h"

class CDlgCompSize : public CXTResizeDialog {
 public:
  enum { IDD = IDD_COMP_SIZE };
  explicit CDlgCompSize(CWnd* parent = nullptr);

  // The size field's value: the number of a non-empty text of digits
  // above 0, else 0 (refused).
  static int ReadSizeText(LPCWSTR text);

  // Results after IDOK (0 until then); the save flag starts set.
  int m_nHeight;
  int m_nWidth;
  BOOL m_bSaveDefault;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  // Reads one edit; on a refused value the focus goes to it and 0 comes back.
  int ReadField(UINT id);
};
