// A font-name combo box drawing each entry as a preview, with a glyph for
// TrueType and OpenType fonts; and the two font-file functions it uses.
#pragma once
#include <mfclayer.h>
#include <tk/controls.h>
#include "mossglen/export.h"

enum FontPreviewStyle { NameInOwnFont = 0, NameInDialogFont = 1, NameAndSample = 2, SampleAndName = 3, SampleAlone = 4 };

class MOSSGLEN_API XFontPreviewCombo : public CXTFlatComboBox {
 public:
  XFontPreviewCombo();
  ~XFontPreviewCombo() override;

  void Init();
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
  afx_msg BOOL OnDropdown();
  DECLARE_MESSAGE_MAP()

 public:
  CString m_csSample;
  COLORREF m_clrSample;
  int m_style;
  BYTE m_bFixedOnly;
  int m_iFontHeight;
  CImageList m_img;
  CImageList m_imgOpenType;
  int m_iMaxNameWidth;
  int m_iMaxSampleWidth;

 protected:
  HFONT MakePreviewFont(LPCWSTR face) const;
  static int CALLBACK EnumFont(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM self);
};

// Finds the font's file in the registry's list of installed fonts: the
// first value whose name begins with the font name. 1 when found.
MOSSGLEN_API int GetFontFile(LPCWSTR fontName, LPWSTR displayName, int displaySize, LPWSTR fileName, int fileSize);
// 1 when the file is a TrueType-outline font with a digital-signature table.
MOSSGLEN_API int IsOpenType(LPCWSTR path);
// Where a registry font entry lives: an absolute value as it is, else in
// the Windows font folder.
MOSSGLEN_API CString FontFilePath(LPCWSTR fileName);
