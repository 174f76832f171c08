// An owner-drawn combo box of colours: the default colour, the project's
// user colours, the system colours, the named colours and "Custom...", each
// entry carrying an extended colour value and drawn as a swatch with its name.
#pragma once
#include <mfclayer.h>
#include "mossglen/export.h"

class Qz_DOMElement;

class MOSSGLEN_API CColorPickerCombo : public CComboBox {
  DECLARE_DYNCREATE(CColorPickerCombo)
 public:
  CColorPickerCombo();
  ~CColorPickerCombo() override;

  void Initialise();
  int AddColor(LPCWSTR name, DWORD value);
  void AddUserColor(Qz_DOMElement* element);
  int FindColor(DWORD value, int start = 0);
  DWORD GetCurSelColor();
  DWORD GetCurSelColorRGB();
  static DWORD GetColorValue(LPCWSTR text, BOOL resolveSystem = FALSE, BOOL keys = FALSE);
  static CString GetRGBColorString(DWORD value);

  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override;

  afx_msg BOOL OnSelEndOk();
  afx_msg void OnKillFocus(CWnd* next);
  DECLARE_MESSAGE_MAP()

 protected:
  COLORREF SwatchColor(DWORD value) const;

  int m_nLastSel;
  BOOL m_bNotInDialog;
  Qz_DOMElement* m_pUserColors;
};

MOSSGLEN_API void AFXAPI DDX_ColorPickerCB(CDataExchange* dx, int id, DWORD& value);
