// The small tip window shown over a tree item whose text is cut off: the
// status bar's font, the tool tip's colours, as large as its text plus the
// margins. One serves the whole program.
#pragma once
#include <mfclayer.h>

class CPopupText : public CWnd {
 public:
  enum { kGrowLeft = 1 };  // the right edge stays where it is
  CPopupText();
  ~CPopupText() override;

  // A topmost tool window with a thin border at the point, of no size yet.
  BOOL Create(CPoint at, CWnd* parent, UINT flags = 0, UINT id = 0);
  // Shows after delay ms (at once for 0); a check every 200 ms cancels it
  // when the mouse is over neither it nor its parent.
  void ShowDelayed(UINT delay);
  void Cancel();
  BOOL WasCancelled() const { return m_cancelled; }
  CSize Margins() const { return m_margins; }
  HFONT Font() const { return m_font; }

  // The program's one popup, made on first use over parent.
  static CPopupText& Shared(CWnd* parent);

 protected:
  afx_msg LRESULT OnSetText(WPARAM, LPARAM text);
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg int OnMouseActivate(CWnd* top, UINT hit, UINT message);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnMButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowNow();

  CSize m_margins{4, 4};
  HFONT m_font = nullptr;
  UINT m_flags = 0;
  UINT_PTR m_showTimer = 0, m_checkTimer = 0;
  BOOL m_cancelled = FALSE;
};
