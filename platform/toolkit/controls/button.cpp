// Buttons with icons and tool tips.
#include <tk/controls.h>
#include <commctrl.h>

// Draws push buttons itself, with an icon or bitmap beside the text, a hot state and an optional
// tool tip. Subclassing turns the window into an owner-drawn button, so its default state is kept
// in m_bDefault and reported to the dialog manager from there. Mouse and style messages only
// change this state and invalidate; the drawing happens later in DrawItem, which passes the work
// to DrawFace. The button owns copies of its images and its tool tip window.
IMPLEMENT_DYNAMIC(CXTButton, CButton)

BEGIN_MESSAGE_MAP(CXTButton, CButton)
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSELEAVE, &CXTButton::OnMouseLeave)
  ON_MESSAGE(BM_SETSTYLE, &CXTButton::OnSetStyle)
  ON_WM_GETDLGCODE()
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CXTButton::CXTButton() = default;
CXTButton::~CXTButton() { FreeImages(); }

// The handles are set to null as well, because SetIcon and SetBitmap call this before each new
// image and the destructor calls it again.
void CXTButton::FreeImages() {
  if (m_hIcon) ::DestroyIcon(m_hIcon);
  if (m_hIconHot) ::DestroyIcon(m_hIconHot);
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
  m_hIcon = m_hIconHot = nullptr;
  m_hBitmap = nullptr;
}

void CXTButton::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  DWORD style = GetStyle();
  UINT type = style & BS_TYPEMASK;
  // The default state must be read before the style is changed: the button type is one value in
  // the low bits, so BS_OWNERDRAW replaces BS_DEFPUSHBUTTON and can't be combined with it.
  m_bDefault = type == BS_DEFPUSHBUTTON;
  if (type != BS_OWNERDRAW) ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~BS_TYPEMASK) | BS_OWNERDRAW);
}

// Copies the icons at the given size, so the caller keeps its own handles. An earlier bitmap is
// dropped too. The result speaks only for the normal icon; if the hot copy fails, DrawFace uses
// the normal one.
BOOL CXTButton::SetIcon(CSize size, HICON normal, HICON hot) {
  FreeImages();
  m_imageSize = size;
  if (normal) m_hIcon = (HICON)::CopyImage(normal, IMAGE_ICON, size.cx, size.cy, 0);
  if (hot) m_hIconHot = (HICON)::CopyImage(hot, IMAGE_ICON, size.cx, size.cy, 0);
  if (m_hWnd) Invalidate();
  return normal == nullptr || m_hIcon != nullptr;
}

BOOL CXTButton::SetBitmap(CSize size, HBITMAP bitmap) {
  FreeImages();
  m_imageSize = size;
  // The bitmap is copied at its own size. The size argument serves only to place it in DrawFace.
  if (bitmap) m_hBitmap = (HBITMAP)::CopyImage(bitmap, IMAGE_BITMAP, 0, 0, 0);
  if (m_hWnd) Invalidate();
  return bitmap == nullptr || m_hBitmap != nullptr;
}

BOOL CXTButton::EnableToolTips(BOOL enable) {
  m_bWantTips = enable;
  if (!enable && m_hTip) {
    ::DestroyWindow(m_hTip);
    m_hTip = nullptr;
  }
  UpdateTool();
  return TRUE;
}

BOOL CXTButton::SetTooltipText(LPCWSTR text) {
  m_strTip = text ? text : L"";
  // Setting a text turns tips on, but an empty text doesn't turn them off; EnableToolTips does
  // that.
  if (!m_strTip.IsEmpty()) m_bWantTips = TRUE;
  UpdateTool();
  return TRUE;
}

// Makes the tip window on first need and afterwards only replaces its text. The parent and the
// button's handle together identify the tool, so both must be the same in the add and the update
// message.
void CXTButton::UpdateTool() {
  if (!m_hWnd || !m_bWantTips) return;
  TOOLINFOW ti{};
  // The shorter structure size is accepted by older common controls too, which refuse the full
  // one.
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = ::GetParent(m_hWnd);
  ti.uId = (UINT_PTR)m_hWnd;
  ti.lpszText = (LPWSTR)(LPCWSTR)m_strTip;
  if (!m_hTip) {
    m_hTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                               nullptr, nullptr);
    if (!m_hTip) return;
    ::SendMessageW(m_hTip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
  } else {
    ::SendMessageW(m_hTip, TTM_UPDATETIPTEXTW, 0, (LPARAM)&ti);
  }
}

// The tool tip watches the button's mouse messages itself (TTF_SUBCLASS).
BOOL CXTButton::PreTranslateMessage(MSG* pMsg) { return CButton::PreTranslateMessage(pMsg); }

void CXTButton::OnDestroy() {
  if (m_hTip) ::DestroyWindow(m_hTip);
  // Cleared so that a window created later for this object gets a new tip.
  m_hTip = nullptr;
  CButton::OnDestroy();
}

void CXTButton::OnMouseMove(UINT flags, CPoint pt) {
  // TrackMouseEvent reports one leave only, so it is requested again at each entry. Without it the
  // button would stay hot after the mouse has gone.
  if (!m_bHot) {
    m_bHot = TRUE;
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&tme);
    Invalidate(FALSE);
  }
  CButton::OnMouseMove(flags, pt);
}

LRESULT CXTButton::OnMouseLeave(WPARAM, LPARAM) {
  m_bHot = FALSE;
  Invalidate(FALSE);
  return Default();
}

// The dialog manager moves the default state with BM_SETSTYLE; the button
// stays owner-drawn and remembers it.
LRESULT CXTButton::OnSetStyle(WPARAM style, LPARAM redraw) {
  m_bDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  // Only the type bits are replaced: BS_DEFPUSHBUTTON, 1, becomes BS_OWNERDRAW, 11, and the other
  // style bits pass through.
  DWORD keep = (DWORD)(style & ~BS_TYPEMASK) | BS_OWNERDRAW;
  LRESULT result = DefWindowProc(BM_SETSTYLE, keep, redraw);
  if (redraw) Invalidate(FALSE);
  return result;
}

UINT CXTButton::OnGetDlgCode() {
  UINT code = (UINT)Default();
  // The dialog manager finds the default button by these codes. Both are cleared and one is set
  // from m_bDefault, since the owner-drawn type no longer tells.
  code &= ~(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
  return code | DLGC_BUTTON | (m_bDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

BOOL CXTButton::OnEraseBkgnd(CDC*) { return TRUE; }

void CXTButton::DrawFace(CDC* dc, const CRect& r, UINT state) {
  HDC hdc = dc->m_hDC;
  BOOL pushed = (state & ODS_SELECTED) != 0;
  BOOL disabled = (state & ODS_DISABLED) != 0;
  BOOL flat = XTThemeManager().IsFlatLook();
  CRect face = r;
  ::FillRect(hdc, &face, ::GetSysColorBrush(COLOR_BTNFACE));
  // The frame takes one pixel on each side, so all that follows is laid out in the smaller face.
  if (m_bDefault || (state & ODS_FOCUS)) {
    ::FrameRect(hdc, &face, ::GetSysColorBrush(COLOR_WINDOWFRAME));
    face.DeflateRect(1, 1);
  }
  if (flat) {
    if (pushed)
      ::DrawEdge(hdc, &face, BDR_SUNKENOUTER, BF_RECT);
    else if (m_bHot && !disabled)
      ::DrawEdge(hdc, &face, BDR_RAISEDINNER, BF_RECT);
    else
      ::FrameRect(hdc, &face, ::GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    ::DrawFrameControl(hdc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  }

  CString text;
  GetWindowText(text);
  CRect content = face;
  content.DeflateRect(4, 3);
  // Image and text move by one pixel while the button is down, which makes it look pressed.
  if (pushed) content.OffsetRect(1, 1);
  HICON icon = (m_bHot && m_hIconHot) ? m_hIconHot : m_hIcon;
  int imageW = HasImage() ? m_imageSize.cx : 0;
  HFONT font = (HFONT)SendMessage(WM_GETFONT);
  HGDIOBJ oldFont = font ? ::SelectObject(hdc, font) : nullptr;
  SIZE textSize{0, 0};
  if (!text.IsEmpty()) {
    RECT measure{0, 0, 0, 0};
    ::DrawTextW(hdc, text, -1, &measure, DT_CALCRECT | DT_SINGLELINE);
    textSize = SIZE{measure.right, measure.bottom};
  }
  int gap = (imageW && textSize.cx) ? 4 : 0;
  int total = imageW + gap + textSize.cx;
  // Image, gap and text are centred as one block. An image of 16, a gap of 4 and a text of 40 make
  // 60, which in a content width of 92 starts 16 from the left. A block that is too wide starts at
  // the left edge and loses its end.
  int x = content.left + (content.Width() - total) / 2;
  if (x < content.left) x = content.left;
  if (HasImage()) {
    int y = content.top + (content.Height() - m_imageSize.cy) / 2;
    UINT how = (icon ? DST_ICON : DST_BITMAP) | (disabled ? DSS_DISABLED : DSS_NORMAL);
    ::DrawState(hdc, nullptr, nullptr, icon ? (LPARAM)icon : (LPARAM)m_hBitmap, 0, x, y, m_imageSize.cx,
                m_imageSize.cy, how);
  }
  if (!text.IsEmpty()) {
    CRect tr(x + imageW + gap, content.top, content.right, content.bottom);
    ::SetBkMode(hdc, TRANSPARENT);
    if (disabled) {
      // Disabled text is drawn twice, first in the highlight colour one pixel down and right, then
      // in grey over it, for an engraved look.
      CRect shadow = tr;
      shadow.OffsetRect(1, 1);
      ::SetTextColor(hdc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
      ::DrawTextW(hdc, text, -1, &shadow, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
      ::SetTextColor(hdc, ::GetSysColor(COLOR_GRAYTEXT));
    } else {
      ::SetTextColor(hdc, ::GetSysColor(COLOR_BTNTEXT));
    }
    ::DrawTextW(hdc, text, -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
  if (oldFont) ::SelectObject(hdc, oldFont);
  // ODS_NOFOCUSRECT is set while Windows hides the keyboard cues.
  if ((state & ODS_FOCUS) && !(state & ODS_NOFOCUSRECT)) {
    CRect focus = face;
    focus.DeflateRect(3, 3);
    ::DrawFocusRect(hdc, &focus);
  }
}

void CXTButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* dc = CDC::FromHandle(dis->hDC);
  CRect r(dis->rcItem);
  CTkMemDC memory(dc, r);
  // Drawing goes through the memory DC to avoid flicker, or straight to the given DC if the memory
  // one has no handle.
  DrawFace(memory.GetSafeHdc() ? (CDC*)&memory : dc, r, dis->itemState);
}
