// The link static: colours, underline, hand cursor; a click opens its URL
// through the shell.
#include <tk/controls.h>
#include <shellapi.h>

IMPLEMENT_DYNAMIC(CXTHyperLink, CStatic)

BEGIN_MESSAGE_MAP(CXTHyperLink, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
  ON_CONTROL_REFLECT(STN_CLICKED, &CXTHyperLink::OnClicked)
  ON_WM_SETCURSOR()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSELEAVE, &CXTHyperLink::OnMouseLeave)
  ON_WM_ENABLE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CXTHyperLink::CXTHyperLink() = default;

CXTHyperLink::~CXTHyperLink() {
  if (m_hFont) ::DeleteObject(m_hFont);
}

void CXTHyperLink::PreSubclassWindow() {
  CStatic::PreSubclassWindow();
  ModifyStyle(0, SS_NOTIFY);  // clicks reach the link
  MakeFont();
}

void CXTHyperLink::MakeFont() {
  if (!m_hWnd) return;
  HFONT current = (HFONT)SendMessage(WM_GETFONT);
  if (!current || current == m_hFont) current = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
  LOGFONTW lf{};
  ::GetObjectW(current, sizeof(lf), &lf);
  lf.lfUnderline = (BYTE)(m_bUnderline ? TRUE : FALSE);
  HFONT made = ::CreateFontIndirectW(&lf);
  if (!made) return;
  SendMessage(WM_SETFONT, (WPARAM)made, TRUE);
  if (m_hFont) ::DeleteObject(m_hFont);
  m_hFont = made;
}

void CXTHyperLink::SetURL(LPCWSTR url) { m_strURL = url ? url : L""; }

CString CXTHyperLink::GetURL() const {
  if (!m_strURL.IsEmpty()) return m_strURL;
  CString text;
  if (m_hWnd) GetWindowText(text);
  return text;
}

void CXTHyperLink::SetColors(COLORREF link, COLORREF visited, COLORREF hover) {
  m_crLink = link;
  m_crVisited = visited;
  m_crHover = hover;
  if (m_hWnd) Invalidate();
}

void CXTHyperLink::SetUnderline(BOOL underline) {
  if (m_bUnderline == underline) return;
  m_bUnderline = underline;
  MakeFont();
}

void CXTHyperLink::SetVisited(BOOL visited) {
  m_bVisited = visited;
  if (m_hWnd) Invalidate();
}

COLORREF CXTHyperLink::GetTextColor() const {
  if (m_hWnd && !IsWindowEnabled()) return ::GetSysColor(COLOR_GRAYTEXT);
  if (m_bHot) return m_crHover;
  return m_bVisited ? m_crVisited : m_crLink;
}

HBRUSH CXTHyperLink::CtlColor(CDC* dc, UINT) {
  // The background is the parent's for its statics; asking it comes back here
  // by reflection, where the parent is left to answer.
  if (m_bAskingParent) return nullptr;
  HBRUSH brush = nullptr;
  if (CWnd* parent = GetParent()) {
    m_bAskingParent = TRUE;
    brush = (HBRUSH)parent->SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc->m_hDC, (LPARAM)m_hWnd);
    m_bAskingParent = FALSE;
  }
  dc->SetTextColor(GetTextColor());
  dc->SetBkMode(TRANSPARENT);
  return brush ? brush : ::GetSysColorBrush(COLOR_BTNFACE);
}

namespace {

// Only web and mail addresses are opened. Any other text (a file, a program,
// a scheme whose handler starts one) could run what the user never meant to,
// and a link may come from outside; blanks, quotes and control characters
// would reach the handler's command line, so they refuse the link too.
bool IsOpenableLink(const CString& url) {
  for (int i = 0; i < url.GetLength(); i++) {
    wchar_t c = url[i];
    if (c <= L' ' || c == L'"' || c == 0x7F) return false;
  }
  for (const wchar_t* scheme : {L"http://", L"https://", L"mailto:"}) {
    int n = (int)wcslen(scheme);
    if (url.GetLength() > n && _wcsnicmp(url, scheme, n) == 0) return true;
  }
  return false;
}

}  // namespace

BOOL CXTHyperLink::OpenURL() {
  CString url = GetURL();
  if (!IsOpenableLink(url)) return FALSE;
  CWnd* parent = GetParent();
  HINSTANCE result = ::ShellExecuteW(parent ? parent->m_hWnd : nullptr, L"open", url, nullptr, nullptr, SW_SHOWNORMAL);
  return (INT_PTR)result > 32;
}

void CXTHyperLink::OnClicked() {
  if (!IsWindowEnabled()) return;
  if (OpenURL()) SetVisited(TRUE);
  else ::MessageBeep(MB_ICONEXCLAMATION);  // refused, or the shell could not open it
}

BOOL CXTHyperLink::OnSetCursor(CWnd*, UINT, UINT) {
  if (!IsWindowEnabled()) return (BOOL)Default();
  ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
  return TRUE;
}

void CXTHyperLink::OnMouseMove(UINT, CPoint) {
  Default();
  if (m_bHot || !IsWindowEnabled()) return;
  m_bHot = TRUE;
  TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, m_hWnd, 0};
  ::TrackMouseEvent(&tme);
  Invalidate();
}

LRESULT CXTHyperLink::OnMouseLeave(WPARAM, LPARAM) {
  Default();
  m_bHot = FALSE;
  Invalidate();
  return 0;
}

void CXTHyperLink::OnEnable(BOOL) {
  Default();
  m_bHot = FALSE;
  Invalidate();
}

void CXTHyperLink::OnDestroy() {
  if (m_hFont && (HFONT)SendMessage(WM_GETFONT) == m_hFont) SendMessage(WM_SETFONT, 0, FALSE);
  Default();
}
