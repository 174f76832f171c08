// Flat edits and combo boxes.
#include <tk/controls.h>

// Replaces the system's 3-D borders of edits and combo boxes with a one-pixel line that takes the
// highlight colour under the pointer or with the focus. The native control paints first and the
// flat border goes over it: the edit does this in its non-client area through FrameWindow, the
// combo box in its client area through DrawFlat. Changes of focus or of m_bHot only request a
// repaint, and the colour is chosen when painting. The edit learns that the pointer left from
// WM_MOUSELEAVE, the combo box from a timer.
static void FrameWindow(HWND hWnd, COLORREF outer, COLORREF inner, int innerWidth) {
  HDC dc = ::GetWindowDC(hWnd);
  RECT r{};
  ::GetWindowRect(hWnd, &r);
  ::OffsetRect(&r, -r.left, -r.top);
  HBRUSH brush = ::CreateSolidBrush(outer);
  ::FrameRect(dc, &r, brush);
  ::DeleteObject(brush);
  brush = ::CreateSolidBrush(inner);
  for (int i = 0; i < innerWidth; ++i) {
    ::InflateRect(&r, -1, -1);
    ::FrameRect(dc, &r, brush);
  }
  ::DeleteObject(brush);
  ::ReleaseDC(hWnd, dc);
}

// ------------------------------------------------------------------ edit

IMPLEMENT_DYNAMIC(CXTFlatEdit, CEdit)

BEGIN_MESSAGE_MAP(CXTFlatEdit, CEdit)
  ON_WM_NCPAINT()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSELEAVE, &CXTFlatEdit::OnMouseLeave)
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CXTFlatEdit::CXTFlatEdit() = default;
CXTFlatEdit::~CXTFlatEdit() = default;

// Asks for the focus at the time of painting, so no separate focus flag has to be kept.
BOOL CXTFlatEdit::IsHighlighted() const { return m_bHot || ::GetFocus() == m_hWnd; }

void CXTFlatEdit::DisableFlatLook(BOOL disable) {
  m_bDisabledFlat = disable;
  RedrawBorder();
}

void CXTFlatEdit::RedrawBorder() {
  // RDW_FRAME takes effect only together with RDW_INVALIDATE; it brings WM_NCPAINT and so
  // OnNcPaint.
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void CXTFlatEdit::OnNcPaint() {
  Default();
  if (m_bDisabledFlat) return;
  // The border the system drew, replaced by one flat line.
  int border = (GetExStyle() & WS_EX_CLIENTEDGE) ? 2 : ((GetStyle() & WS_BORDER) ? 1 : 0);
  // Without a border there is no non-client ring to paint, and a line would cover the text area.
  if (!border) return;
  COLORREF line = ::GetSysColor(IsHighlighted() ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW);
  COLORREF back = ::GetSysColor(IsWindowEnabled() && !(GetStyle() & ES_READONLY) ? COLOR_WINDOW : COLOR_BTNFACE);
  // The line takes one pixel and the background the rest: a client edge of 2 leaves one inner
  // ring, a plain border of 1 leaves none.
  FrameWindow(m_hWnd, line, back, border - 1);
}

void CXTFlatEdit::OnMouseMove(UINT flags, CPoint pt) {
  // A TME_LEAVE request is used up by the one WM_MOUSELEAVE it brings, so it is made once per
  // entry, when m_bHot goes from FALSE to TRUE.
  if (!m_bHot) {
    m_bHot = TRUE;
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&tme);
    RedrawBorder();
  }
  CEdit::OnMouseMove(flags, pt);
}

LRESULT CXTFlatEdit::OnMouseLeave(WPARAM, LPARAM) {
  // Must be cleared here, or the next entry would not ask for WM_MOUSELEAVE again.
  m_bHot = FALSE;
  RedrawBorder();
  return Default();
}

void CXTFlatEdit::OnSetFocus(CWnd* old) {
  CEdit::OnSetFocus(old);
  RedrawBorder();
}

void CXTFlatEdit::OnKillFocus(CWnd* next) {
  CEdit::OnKillFocus(next);
  RedrawBorder();
}

// ------------------------------------------------------------------ combo box

static const UINT_PTR kHotTimer = 0x7E01;

IMPLEMENT_DYNAMIC(CXTFlatComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CXTFlatComboBox, CComboBox)
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_DESTROY()
  ON_CONTROL_REFLECT_EX(CBN_SETFOCUS, &CXTFlatComboBox::OnFocusChange)
  ON_CONTROL_REFLECT_EX(CBN_KILLFOCUS, &CXTFlatComboBox::OnFocusChange)
  ON_CONTROL_REFLECT_EX(CBN_CLOSEUP, &CXTFlatComboBox::OnFocusChange)
END_MESSAGE_MAP()

CXTFlatComboBox::CXTFlatComboBox() = default;
CXTFlatComboBox::~CXTFlatComboBox() = default;

void CXTFlatComboBox::DisableFlatLook(BOOL disable) {
  m_bDisabledFlat = disable;
  if (m_hWnd) Invalidate();
}

COLORREF CXTFlatComboBox::GetBackColor() { return ::GetSysColor(IsWindowEnabled() ? COLOR_WINDOW : COLOR_BTNFACE); }
COLORREF CXTFlatComboBox::GetTextColor() {
  return ::GetSysColor(IsWindowEnabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
}

void CXTFlatComboBox::OnPaint() {
  Default();  // the native combo paints itself first
  if (m_bDisabledFlat) return;
  // The native painting has already validated the window, so the flat parts are drawn on a fresh
  // client DC.
  HDC hdc = ::GetDC(m_hWnd);
  DrawFlat(CDC::FromHandle(hdc));
  ::ReleaseDC(m_hWnd, hdc);
}

void CXTFlatComboBox::DrawFlat(CDC* dc) {
  HDC hdc = dc->m_hDC;
  CRect client;
  GetClientRect(&client);
  // In a combo box with an edit, the focus lies in that child window, so children count as well.
  BOOL highlight = m_bHot || GetDroppedState() || ::GetFocus() == m_hWnd || ::IsChild(m_hWnd, ::GetFocus());
  COLORREF back = GetBackColor();
  // The 3-D border becomes a flat line with the background inside.
  HBRUSH backBrush = ::CreateSolidBrush(back);
  CRect r = client;
  ::FrameRect(hdc, &r, ::GetSysColorBrush(highlight ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
  r.DeflateRect(1, 1);
  ::FrameRect(hdc, &r, backBrush);
  r.DeflateRect(1, 1);
  ::FrameRect(hdc, &r, backBrush);
  ::DeleteObject(backBrush);
  // The drop button: a flat face with the arrow.
  COMBOBOXINFO info{};
  // GetComboBoxInfo fails unless cbSize is set.
  info.cbSize = sizeof info;
  // The low two style bits hold the combo type; a simple combo has no drop button.
  if ((GetStyle() & 3) != CBS_SIMPLE && ::GetComboBoxInfo(m_hWnd, &info)) {
    CRect button(info.rcButton);
    if (button.IsRectEmpty()) return;
    // Stretches the button over the background rings just drawn, up to the outer line.
    button.right = client.right - 1;
    button.top = client.top + 1;
    button.bottom = client.bottom - 1;
    ::FillRect(hdc, &button, ::GetSysColorBrush(COLOR_BTNFACE));
    if (highlight) ::DrawEdge(hdc, &button, BDR_RAISEDINNER, BF_RECT);
    else {
      RECT line{button.left, button.top, button.left + 1, button.bottom};
      ::FillRect(hdc, &line, ::GetSysColorBrush(COLOR_BTNSHADOW));
    }
    int cx = button.CenterPoint().x, cy = button.CenterPoint().y;
    HBRUSH arrow = ::GetSysColorBrush(IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    for (int i = 0; i < 3; ++i) {
      // Each row is one pixel high and two narrower than the one above, so widths of 7, 5 and 3
      // form the downward arrow.
      RECT row{cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i};
      ::FillRect(hdc, &row, arrow);
    }
  }
}

void CXTFlatComboBox::SetHot(BOOL hot) {
  // Mouse moves arrive in a stream; returning when nothing changes keeps them from restarting the
  // timer and repainting each time.
  if (hot == m_bHot) return;
  m_bHot = hot;
  if (hot) SetTimer(kHotTimer, 100);
  else KillTimer(kHotTimer);
  Invalidate(FALSE);
}

void CXTFlatComboBox::OnMouseMove(UINT flags, CPoint pt) {
  SetHot(TRUE);
  CComboBox::OnMouseMove(flags, pt);
}

// The pointer may leave through the edit child, so hot tracking polls.
void CXTFlatComboBox::OnTimer(UINT_PTR id) {
  if (id != kHotTimer) {
    CComboBox::OnTimer(id);
    return;
  }
  POINT pt;
  ::GetCursorPos(&pt);
  RECT r;
  ::GetWindowRect(m_hWnd, &r);
  // Tests the whole window rectangle, so the box stays hot while the pointer is over the edit
  // child. SetHot(FALSE) also stops this timer.
  if (!::PtInRect(&r, pt)) SetHot(FALSE);
}

void CXTFlatComboBox::OnSetFocus(CWnd* old) {
  CComboBox::OnSetFocus(old);
  Invalidate(FALSE);
}

void CXTFlatComboBox::OnKillFocus(CWnd* next) {
  CComboBox::OnKillFocus(next);
  Invalidate(FALSE);
}

BOOL CXTFlatComboBox::OnFocusChange() {
  // The highlight depends on the focus and on the dropped list, and these notices tell when either
  // changes.
  Invalidate(FALSE);
  return FALSE;  // the parent still gets the notification
}

void CXTFlatComboBox::OnDestroy() {
  KillTimer(kHotTimer);
  CComboBox::OnDestroy();
}
