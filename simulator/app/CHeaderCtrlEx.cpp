/*
 * Paints the header's items and runs the about box's link. DrawItem keeps nothing between calls:
 * it fetches an item's text and format, has QzLayoutHeaderItem decide what to draw, and paints
 * that. The link does carry state from message to message: the first paint makes the font, a later
 * mouse move or click measures the caption with it, and that extent decides both the cursor and
 * whether a click opens the target.
 */
#include "CHeaderCtrlEx.h"

#include "QzHeaderLayout.h"

void CHeaderCtrlEx::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* dc = CDC::FromHandle(dis->hDC);
  const int saved = dc->SaveDC();
  const CRect item = dis->rcItem;
  // Keeps long text and the arrow out of the neighbouring items; RestoreDC at the end lifts the
  // clip.
  dc->IntersectClipRect(item);
  dc->FillSolidRect(item, ::GetSysColor(COLOR_BTNFACE));
  wchar_t text[256] = {};
  HDITEMW hd = {};
  hd.mask = HDI_TEXT | HDI_FORMAT;
  hd.pszText = text;
  hd.cchTextMax = 255;
  GetItem((int)dis->itemID, &hd);
  // With m_sortColumn at -1 no item matches, so none is laid out as the sort column.
  const bool sort = (int)dis->itemID == m_sortColumn;
  const QzHeaderItemLayout l =
      QzLayoutHeaderItem(item, (UINT)hd.fmt, (dis->itemState & ODS_SELECTED) != 0, sort, m_sortAscending != 0);
  if (l.drawText) {
    RECT r = l.textRect;
    dc->SetBkMode(TRANSPARENT);
    ::DrawTextW(dc->m_hDC, text, -1, &r, l.textFormat);
  }
  if (l.arrow) {
    CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_3DHILIGHT)), dark(PS_SOLID, 1, ::GetSysColor(COLOR_3DSHADOW));
    CPen* old = dc->SelectObject(&light);
    ::Polyline(dc->m_hDC, l.highlight.data(), (int)l.highlight.size());
    dc->SelectObject(&dark);
    ::Polyline(dc->m_hDC, l.shadow.data(), (int)l.shadow.size());
    // The pens are destroyed at the end of this block, so neither may still be selected then.
    dc->SelectObject(old);
  }
  dc->RestoreDC(saved);
}

BEGIN_MESSAGE_MAP(CHyperlinkStatic, CStatic)
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSELEAVE, &CHyperlinkStatic::OnMouseLeave)
  ON_WM_LBUTTONDOWN()
  ON_WM_SETCURSOR()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CHyperlinkStatic::CHyperlinkStatic()
    : m_extent(0, 0), m_hand(::LoadCursor(nullptr, IDC_HAND)), m_arrow(::LoadCursor(nullptr, IDC_ARROW)),
      m_current(m_arrow) {}

CHyperlinkStatic::~CHyperlinkStatic() = default;

void CHyperlinkStatic::PreSubclassWindow() {
  CStatic::PreSubclassWindow();
  // Without SS_NOTIFY a static control lets mouse messages pass to its parent, and the hover and
  // click handlers would not run.
  ModifyStyle(0, SS_NOTIFY);
  GetWindowText(m_caption);
  m_measured = FALSE;
}

void CHyperlinkStatic::OnPaint() {
  CPaintDC dc(this);
  if (!m_fontMade) {
    LOGFONTW lf = {};
    // WM_GETFONT answers null when the parent uses the system font; the stock GUI font then serves
    // as the base.
    HFONT parentFont = GetParent() ? (HFONT)GetParent()->SendMessage(WM_GETFONT) : nullptr;
    ::GetObjectW(parentFont ? (HGDIOBJ)parentFont : ::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    lf.lfUnderline = TRUE;
    m_fontMade = m_font.CreateFontIndirect(&lf);
  }
  CFont* old = dc.SelectObject(&m_font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 255));
  dc.TextOut(0, 0, m_caption);
  dc.SelectObject(old);
}

void CHyperlinkStatic::MeasureExtent() {
  // Before the first paint there is no font to measure with; m_measured stays FALSE, so a later
  // call tries again.
  if (m_measured || !m_fontMade) return;
  CClientDC dc(this);
  CFont* old = dc.SelectObject(&m_font);
  m_extent = dc.GetTextExtent(m_caption);
  dc.SelectObject(old);
  m_measured = TRUE;
}

BOOL CHyperlinkStatic::HitsText(CPoint p) const {
  // The right and bottom edges are outside: with an extent of 80 by 13, x = 79 hits and x = 80
  // does not.
  return m_measured && p.x >= 0 && p.x < m_extent.cx && p.y >= 0 && p.y < m_extent.cy;
}

void CHyperlinkStatic::OnMouseMove(UINT, CPoint point) {
  if (!m_tracking) {
    // One request yields one WM_MOUSELEAVE. m_tracking stops repeated requests until OnMouseLeave
    // clears it, and the next entry asks again.
    TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&tme);
    m_tracking = TRUE;
    return;
  }
  MeasureExtent();
  m_current = HitsText(point) ? m_hand : m_arrow;
  ::SetCursor(m_current);
}

LRESULT CHyperlinkStatic::OnMouseLeave(WPARAM, LPARAM) {
  m_tracking = FALSE;
  m_current = m_arrow;
  ::SetCursor(m_arrow);
  return 0;
}

BOOL CHyperlinkStatic::OnSetCursor(CWnd*, UINT, UINT) {
  ::SetCursor(m_current);
  // TRUE ends the processing here, so the default handling does not replace the cursor chosen by
  // the last mouse move.
  return TRUE;
}

// The shell's answer is not asked: a target that does not open says nothing.
void CHyperlinkStatic::OnLButtonDown(UINT flags, CPoint point) {
  MeasureExtent();
  if (HitsText(point))
    ::ShellExecuteW(nullptr, L"open", m_link, nullptr, nullptr, SW_SHOWNORMAL);
  CStatic::OnLButtonDown(flags, point);
}

void CHyperlinkStatic::OnDestroy() {
  m_font.DeleteObject();
  m_fontMade = FALSE;
  CStatic::OnDestroy();
}
