// CParameterTip: a tool tip that shows a text over a rectangle of its owner
// when the text does not fit there, and hides on the next key or click,
// handing that input on to the window underneath.
#pragma once
#include <mfclayer.h>
#include "qzwqinfo/export.h"

class QZWQINFO_API CParameterTip : public CWnd {
 public:
  CParameterTip();
  virtual ~CParameterTip();

  virtual BOOL Create(CWnd* owner);
  // rect in the owner's client coordinates; maxWidth in average characters
  // (0 or less for none); altRect plays no part; font only for measuring.
  void Show(CRect rect, LPCWSTR text, int offset = 0, int maxWidth = 0, LPRECT altRect = nullptr,
            LOGFONTW* font = nullptr);
  void Hide();
  virtual BOOL PreTranslateMessage(MSG* pMsg) override;

  const CRect& GetTextRect() const { return m_rectText; }
  const CString& GetText() const { return m_strText; }

 protected:
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

  // The owner's font, or null when it has none.
  HFONT OwnerFont() const;

  CWnd* m_pOwner = nullptr;
  CRect m_rectText;
  CString m_strText;
};
