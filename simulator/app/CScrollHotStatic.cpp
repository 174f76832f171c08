/*
 * Draws lines of text that can scroll by themselves, and opens a line's link when it is clicked.
 * With scrolling on, OnPaint starts a 30 ms timer, DrawLines draws into a bitmap, and the memory
 * context's destructor copies a shifted band of it to the screen. The first mouse move over
 * running text only stops it; later moves mark the link under the cursor as hot, and a click acts
 * on the marked line. When the mouse leaves, the marks go and the scrolling starts again.
 */
#include "CScrollHotStatic.h"

namespace {
const UINT_PTR kScrollTimer = 1000;
const UINT kScrollMs = 30;
}  // namespace

CScrollMemDC::CScrollMemDC(CDC* screen, CWnd* window, QzScrollState& state) : m_screen(screen), m_state(state) {
  window->GetClientRect(&m_client);
  // When printing, or when the bitmap or the context cannot be made, m_memory stays FALSE, and the
  // state's Begin and End are both skipped.
  m_memory = !screen->IsPrinting() && m_bitmap.CreateCompatibleBitmap(screen, m_client.Width(), m_client.Height()) &&
             CreateCompatibleDC(screen);
  if (!m_memory) {
    m_hDC = m_hAttribDC = screen->m_hDC;  // drawn straight to the screen, not owned
    return;
  }
  m_old = SelectObject(&m_bitmap);
  SetWindowOrg(m_client.left, m_client.top);
  FillSolidRect(m_client, ::GetSysColor(COLOR_MENU));
  m_state.Begin(m_client.Height());
}

CScrollMemDC::~CScrollMemDC() {
  if (!m_memory) {
    // The handle belongs to the screen context; clearing it keeps the CDC destructor from deleting
    // it.
    m_hDC = m_hAttribDC = nullptr;
    return;
  }
  const QzScrollState::Copy c = m_state.End(m_client.top, m_client.Height());
  if (c.height > 0)
    m_screen->BitBlt(m_client.left, c.destTop, m_client.Width(), c.height, this, m_client.left, c.sourceTop, SRCCOPY);
  // The old bitmap must go back before the members are destroyed, as GDI does not delete a bitmap
  // that is still selected.
  SelectObject(m_old);
}

BEGIN_MESSAGE_MAP(CScrollHotStatic, CStatic)
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSELEAVE, &CScrollHotStatic::OnMouseLeave)
  ON_CONTROL_REFLECT(STN_CLICKED, &CScrollHotStatic::OnClicked)
  ON_WM_ERASEBKGND()
  ON_WM_SETCURSOR()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CScrollHotStatic::CScrollHotStatic()
    : m_hand(::LoadCursor(nullptr, IDC_HAND)), m_arrow(::LoadCursor(nullptr, IDC_ARROW)) {}

CScrollHotStatic::~CScrollHotStatic() = default;

void CScrollHotStatic::AddLine(LPCWSTR text, LPCWSTR link, LPCWSTR indent) {
  m_lines.push_back(QzMakeScrollLine(text ? text : L"", link ? link : L"", indent ? indent : L""));
}

void CScrollHotStatic::OnPaint() {
  CPaintDC paint(this);
  if (m_firstPaint) {
    ::SetClassLongPtrW(m_hWnd, GCLP_HCURSOR, 0);  // the control chooses its cursor itself
    m_firstPaint = FALSE;
  }
  if (!m_noScroll) {
    if (!m_timer) m_timer = SetTimer(kScrollTimer, kScrollMs, nullptr);
    // Declared after paint, so it is destroyed first, while paint can still receive the copy.
    CScrollMemDC dc(&paint, this, m_state);
    DrawLines(dc);
  } else {
    DrawLines(paint);
  }
}

void CScrollHotStatic::DrawLines(CDC& dc) {
  // The fonts are made on the first draw and then kept; both copy the control's font, the link
  // font with an underline added.
  if (!m_textFont.m_hObject) {
    LOGFONTW lf = {};
    CFont* font = GetFont();
    ::GetObjectW(font ? font->m_hObject : ::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    m_textFont.CreateFontIndirect(&lf);
    lf.lfUnderline = TRUE;
    m_linkFont.CreateFontIndirect(&lf);
  }
  if (m_lineHeight < 0) m_lineHeight = dc.GetTextExtent(CString(L"A")).cy;
  CRect client;
  GetClientRect(&client);
  dc.SetBkMode(TRANSPARENT);
  int y = client.top;
  for (const QzScrollLine& line : m_lines) {
    CFont* old = dc.SelectObject(line.link.empty() ? &m_textFont : &m_linkFont);
    dc.SetTextColor(QzScrollLineColour(line, m_colours));
    // The rectangle is one line high, so text that wraps is cut after its first row.
    CRect r(client.left + line.indent, y, client.right, y + m_lineHeight);
    ::DrawTextW(dc.m_hDC, line.text.c_str(), (int)line.text.size(), &r, DT_WORDBREAK);
    dc.SelectObject(old);
    y += m_lineHeight;
  }
}

void CScrollHotStatic::OnTimer(UINT_PTR id) {
  if (id == kScrollTimer) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CScrollHotStatic::ClearHot() {
  for (QzScrollLine& line : m_lines) line.flags &= ~kLineHot;
}

void CScrollHotStatic::OnMouseMove(UINT, CPoint point) {
  // A leave request serves only once, so it is made again each time running text is stopped.
  if (m_state.running) {
    if (m_timer) KillTimer(m_timer);
    m_timer = 0;
    TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&tme);
    m_state.running = 0;
    return;
  }
  ClearHot();
  const int at = m_state.LineAt(point.y, m_lineHeight);
  BOOL hot = FALSE;
  if (at >= 0 && at < (int)m_lines.size() && !m_lines[at].link.empty()) {
    m_lines[at].flags |= kLineHot;
    hot = TRUE;
  }
  ::SetCursor(hot ? m_hand : m_arrow);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

LRESULT CScrollHotStatic::OnMouseLeave(WPARAM, LPARAM) {
  // Set even with scrolling off, so that the next move takes the stopping branch and asks for the
  // leave message again.
  m_state.running = 1;
  if (!m_noScroll && !m_timer) m_timer = SetTimer(kScrollTimer, kScrollMs, nullptr);
  ::SetCursor(m_arrow);
  ClearHot();
  return 0;
}

// The link comes from the running application: only a web or mail address
// is handed to the shell; anything else beeps like a link that fails.
void CScrollHotStatic::OnClicked() {
  for (QzScrollLine& line : m_lines) {
    if (!(line.flags & kLineHot)) continue;
    const BOOL opened = QzIsOpenableLink(line.link) &&
                        (INT_PTR)::ShellExecuteW(nullptr, L"open", line.link.c_str(), nullptr, nullptr, SW_SHOWNORMAL) > 32;
    if (!opened) {
      ::MessageBeep((UINT)-1);
      return;
    }
    line.flags |= kLineVisited;
    m_clicked = TRUE;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return;
  }
}

BOOL CScrollHotStatic::OnEraseBkgnd(CDC*) { return TRUE; }
// TRUE ends the cursor handling here, so the cursor chosen in OnMouseMove stays.
BOOL CScrollHotStatic::OnSetCursor(CWnd*, UINT, UINT) { return TRUE; }

void CScrollHotStatic::OnDestroy() {
  if (m_timer) KillTimer(m_timer);
  m_timer = 0;
  CStatic::OnDestroy();
}
