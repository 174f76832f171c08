// The group box that paints its frame and caption only.
#include <tk/resize.h>
#include <algorithm>

IMPLEMENT_DYNAMIC(CXTResizeGroupBox, CButton)

BEGIN_MESSAGE_MAP(CXTResizeGroupBox, CButton)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CXTResizeGroupBox::CXTResizeGroupBox() = default;
CXTResizeGroupBox::~CXTResizeGroupBox() = default;

CRect CXTResizeGroupBox::GetFrameRect(CDC* dc) const {
  CRect r;
  GetClientRect(&r);
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc->m_hDC, &tm);
  r.top += tm.tmHeight / 2;
  return r;
}

BOOL CXTResizeGroupBox::OnEraseBkgnd(CDC*) { return TRUE; }  // the inside is never erased

void CXTResizeGroupBox::OnPaint() {
  CPaintDC dc(this);
  HFONT font = (HFONT)SendMessage(WM_GETFONT);
  HGDIOBJ oldFont = font ? dc.SelectObject((HGDIOBJ)font) : nullptr;
  CRect frame = GetFrameRect(&dc);
  ::DrawEdge(dc.m_hDC, &frame, EDGE_ETCHED, BF_RECT);  // the edges only, never the inside

  CString caption;
  GetWindowText(caption);
  if (!caption.IsEmpty()) {
    CRect text(8, 0, 8, 0);
    dc.DrawText(caption, &text, DT_SINGLELINE | DT_CALCRECT);  // "&" marks the mnemonic
    text.InflateRect(2, 0);
    text.right = std::min(text.right, frame.right - 8);
    // The caption's background as the parent gives it to statics.
    HBRUSH brush = nullptr;
    if (CWnd* parent = GetParent())
      brush = (HBRUSH)parent->SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc.m_hDC, (LPARAM)m_hWnd);
    ::FillRect(dc.m_hDC, &text, brush ? brush : ::GetSysColorBrush(COLOR_BTNFACE));
    dc.SetBkMode(TRANSPARENT);
    if (!IsWindowEnabled()) dc.SetTextColor(::GetSysColor(COLOR_GRAYTEXT));
    text.DeflateRect(2, 0);
    dc.DrawText(caption, &text, DT_SINGLELINE | DT_END_ELLIPSIS);
  }
  if (oldFont) dc.SelectObject(oldFont);
}
