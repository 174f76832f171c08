// The report list's header: owner-drawn titles and a sort arrow on the sort
// column, which the view sets before it sorts.
#pragma once
#include <mfclayer.h>

class CHeaderCtrlEx : public CHeaderCtrl {
 public:
  BOOL m_sortAscending = TRUE;
  int m_sortColumn = -1;  // -1: no arrow
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
};

// The about box's link line: blue, underlined, a hand over its text; a
// click on the text opens the link target.
class CHyperlinkStatic : public CStatic {
 public:
  CHyperlinkStatic();
  ~CHyperlinkStatic() override;
  void SetLink(LPCWSTR target) { m_link = target ? target : L""; }
  const CString& Link() const { return m_link; }
  // Whether the caption's text lies under the point (false before the
  // extent was ever measured).
  BOOL HitsText(CPoint point) const;

 protected:
  void PreSubclassWindow() override;
  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void MeasureExtent();
  CString m_caption, m_link;
  CFont m_font;
  CSize m_extent;
  BOOL m_fontMade = FALSE, m_measured = FALSE, m_tracking = FALSE;
  HCURSOR m_hand, m_arrow, m_current;
};
