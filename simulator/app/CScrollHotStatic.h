// The about box's text: lines that rise slowly through the control; a line
// with a link is drawn as hot text and opens when clicked. The mouse over
// the control stops the text.
#pragma once
#include <mfclayer.h>

#include <vector>

#include "QzScrollText.h"

// Drawing of one paint goes to a bitmap of the client's size, copied to the
// screen shifted by the scroll state when the context ends.
class CScrollMemDC : public CDC {
 public:
  CScrollMemDC(CDC* screen, CWnd* window, QzScrollState& state);
  ~CScrollMemDC() override;

 private:
  CDC* m_screen;
  CBitmap m_bitmap;
  CBitmap* m_old = nullptr;
  CRect m_client;
  QzScrollState& m_state;
  BOOL m_memory = FALSE;
};

class CScrollHotStatic : public CStatic {
 public:
  CScrollHotStatic();
  ~CScrollHotStatic() override;
  void AddLine(LPCWSTR text, LPCWSTR link, LPCWSTR indent);
  void SetNoScroll(BOOL noScroll) { m_noScroll = noScroll; }
  QzScrollColours m_colours;

  int LineCount() const { return (int)m_lines.size(); }
  const QzScrollLine& LineAt(int i) const { return m_lines[i]; }
  BOOL Clicked() const { return m_clicked; }
  BOOL TimerRunning() const { return m_timer != 0; }
  const QzScrollState& State() const { return m_state; }

 protected:
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM);
  afx_msg void OnClicked();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void DrawLines(CDC& dc);
  void ClearHot();

  std::vector<QzScrollLine> m_lines;
  BOOL m_noScroll = TRUE, m_clicked = FALSE, m_firstPaint = TRUE;
  CFont m_linkFont, m_textFont;
  int m_lineHeight = -1;
  UINT_PTR m_timer = 0;
  HCURSOR m_hand, m_arrow;
  QzScrollState m_state;
};
