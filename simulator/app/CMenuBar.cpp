/*
 * Shows a menu as a dockable MFC control bar whose buttons open the menu's popups. RebuildItems
 * turns the attached menu into a row of items, CalcLayout gives them their places, and painting
 * and hit testing read those places. Mouse clicks and the keys given to FilterFrameKey end in
 * RunPopupLoop, where a message hook watches input while a popup is open and can move on to
 * another button. Tracking state lives in m_keys and changes mainly through SetHotState.
 * CMainFrameHook sees the owner's messages and passes on activation, setting and menu changes, so
 * the bar must be created before it can follow the frame.
 */
#include "CMenuBar.h"

#include <algorithm>

#include "QzWindowList.h"

namespace {
// One popup loop at a time: the bar whose popup is open and its filter hook.
CMenuBar* g_popupBar = nullptr;
HHOOK g_filterHook = nullptr;

const UINT kHoverTimer = 1;
const DWORD kFlatStyle = 0x01000000;
const int kGripperRoom = 7;

struct FlatSide {
  DWORD align;
  UINT id;
  DWORD style;
};
// Each row ties the alignment bit asked for to the frame's dock bar id and to the style of the
// site, whose border lies on the edge facing the middle of the frame.
const FlatSide kFlatSides[] = {
    {CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM},
    {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP},
    {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT},
    {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT},
};

// cbSize must be filled in before the call. If the call fails the structure stays zeroed, so the
// font has height 0 and MakeFonts measures the height instead.
LOGFONTW SystemMenuFont() {
  NONCLIENTMETRICSW ncm = {};
  ncm.cbSize = sizeof ncm;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  return ncm.lfMenuFont;
}

// A font counts as set when QzMenuFontChanged finds it different from an all-zero LOGFONTW.
bool IsMenuFontSet(const LOGFONTW& font) {
  static const LOGFONTW zero = {};
  return QzMenuFontChanged(zero, font);
}

// Both ends belong to the range; the upper one is the entry for more windows.
bool IsWindowListId(UINT id) { return id >= kWindowListFirstId && id <= kWindowListMoreId; }
}  // namespace

namespace {
// These numbers are handed out at run time, so they cannot be case labels; that is why
// CMainFrameHook compares the first one in its default branch. The message map keeps the address
// of the second and reads it at dispatch.
const UINT g_getMenuMessage = ::RegisterWindowMessageW(L"CMenuBar::WM_GETMENU");
const UINT g_setMenuNullMessage = ::RegisterWindowMessageW(L"CMenuBar::MB_SET_MENU_NULL");
}  // namespace

BEGIN_MESSAGE_MAP(QzFlatDockBar, CDockBar)
  ON_MESSAGE(WM_SIZEPARENT, &QzFlatDockBar::OnFlatSizeParent)
END_MESSAGE_MAP()

UINT CMenuBar::GetMenuMessage() { return g_getMenuMessage; }
UINT CMenuBar::SetMenuNullMessage() { return g_setMenuNullMessage; }

BEGIN_MESSAGE_MAP(CMenuBar, CControlBar)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_WM_NCHITTEST()
  ON_WM_NCCALCSIZE()
  ON_WM_NCPAINT()
  ON_WM_ERASEBKGND()
  ON_REGISTERED_MESSAGE(g_setMenuNullMessage, &CMenuBar::OnSetMenuNull)
END_MESSAGE_MAP()

CMenuBar::CMenuBar() : m_hook(this) {}

// The fonts outlive the window: OnDestroy leaves them alone, and OnCreate makes new ones only when
// there are none.
CMenuBar::~CMenuBar() {
  if (m_font) ::DeleteObject(m_font);
  if (m_vertFont) ::DeleteObject(m_vertFont);
}

BOOL CMenuBar::CreateBar(CWnd* parent, DWORD style, const CRect& borders, UINT id) {
  SetBorders(borders);
  // The control bar bits are kept here and taken out of the window style below, because some share
  // values with window styles: CBRS_GRIPPER, for one, has the value of WS_DLGFRAME.
  m_dwStyle = style & CBRS_ALL;
  LPCWSTR cls = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                    ::GetSysColorBrush(COLOR_BTNFACE));
  // The flat-border bit is the bar's own, not the window's.
  const DWORD windowStyle = style & ~(CBRS_ALL | kFlatStyle);
  // The window starts with no size at all; the frame's layout gives it one later.
  return CWnd::Create(cls, L"MenuBar", windowStyle, CRect(0, 0, 0, 0), parent, id);
}

int CMenuBar::OnCreate(LPCREATESTRUCT cs) {
  if (CControlBar::OnCreate(cs) == -1) return -1;
  CWnd* owner = GetOwner();
  if (!owner) owner = GetParent();
  // From here on the owner's messages pass through CMainFrameHook::HandleMessage, until OnDestroy
  // detaches the hook.
  if (owner) m_hook.AttachTo(owner->m_hWnd);
  // A font set by ApplyMenuFont before the window existed is kept.
  if (!m_font) MakeFonts(nullptr);
  if (CWnd* main = AfxGetMainWnd())
    if (main->GetExStyle() & WS_EX_LAYOUTRTL) ModifyStyleEx(WS_EX_NOINHERITLAYOUT, WS_EX_LAYOUTRTL);
  return 0;
}

void CMenuBar::OnDestroy() {
  if (m_timer) KillTimer(m_timer);
  // Zero marks the timer as stopped, which lets OnMouseMove start it again in a later window.
  m_timer = 0;
  m_hook.AttachTo(nullptr);
  m_items.clear();
  CControlBar::OnDestroy();
}

// The horizontal and the vertical font (running top to bottom) from source,
// or from the system's menu font; the height of a line is the menu's or a
// small icon's, whichever is larger.
void CMenuBar::MakeFonts(const LOGFONTW* source) {
  if (m_font) ::DeleteObject(m_font);
  if (m_vertFont) ::DeleteObject(m_vertFont);
  LOGFONTW font = source ? *source : SystemMenuFont();
  m_font = ::CreateFontIndirectW(&font);
  LOGFONTW vertical = font;
  // Angles are in tenths of a degree, so -900 turns the line a quarter clockwise. Both fields get
  // the same value, as the compatible graphics mode requires.
  vertical.lfEscapement = vertical.lfOrientation = -900;
  m_vertFont = ::CreateFontIndirectW(&vertical);
  // lfHeight is negative when it gives the character height and positive for the cell height;
  // either way its size is what counts here.
  m_fontHeight = std::abs(font.lfHeight);
  if (!m_fontHeight) {  // the face's own height: as the font draws it
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, m_font);
    TEXTMETRICW tm = {};
    ::GetTextMetricsW(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    m_fontHeight = tm.tmHeight;
  }
  m_menuHeight = std::max(::GetSystemMetrics(SM_CYMENU), ::GetSystemMetrics(SM_CYSMICON));
  // With a menu height of 20 and a font height of 12 the margin is 4, and RebuildItems gets 12 + 2
  // * 4 = 20 back. A font higher than the menu gives a negative margin, which RebuildItems
  // ignores.
  m_margin = (m_menuHeight - m_fontHeight) / 2;
}

// The order matters: RebuildItems measures the texts with the new m_font, and the frames can be
// laid out only once the new sizes are known. OnSystemChange keeps the same order.
void CMenuBar::ApplyMenuFont(LOGFONTW font) {
  m_menuFont = font;
  MakeFonts(&font);
  CMenuEx::SetBarFont(font);
  RebuildItems();
  RelayoutFrames();
}

BOOL CMenuBar::MeasurePopupItem(UINT, LPMEASUREITEMSTRUCT mis) {
  if (!mis || mis->CtlType != ODT_MENU || !m_menu) return FALSE;
  // Without a font of its own the bar leaves the menu's font as it is.
  if (IsMenuFontSet(m_menuFont)) m_menu->SetMenuFont(m_menuFont);
  return FALSE;  // the menu holding the entry measures it, in the bar's font
}

void CMenuBar::EnableFlatDocking(DWORD style) {
  EnableDocking(style & (CBRS_ALIGN_ANY | CBRS_FLOAT_MULTI));
  // The docking sites need a frame to live in; where OwnerFrame finds none, no site is made.
  if (CFrameWnd* frame = OwnerFrame()) CreateFlatDockSites(frame, style);
}

void CMenuBar::CreateFlatDockSites(CFrameWnd* frame, DWORD style) {
  for (const FlatSide& side : kFlatSides) {
    // A side that was not asked for, or whose id the frame already holds, is passed over, so a
    // second call with the same style adds nothing.
    if (!(style & side.align) || frame->GetControlBar(side.id)) continue;
    auto* site = new QzFlatDockBar;
    if (!site->Create(frame, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | side.style, side.id)) {
      // The site does not yet delete itself at this point, so it must be freed by hand before the
      // exception leaves. Sites made for earlier sides stay.
      delete site;
      AfxThrowResourceException();
      return;
    }
    // From now on the site frees itself together with its window, and nothing here may delete it.
    site->m_bAutoDelete = TRUE;
    // Each new site goes beneath the one before it, so the table's order becomes the z-order. MFC
    // lays out a frame's children in that order, which lets top and bottom take their strips
    // before left and right.
    site->SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void CMenuBar::SetRightToLeft(BOOL rtl) {
  // A call that would not change the direction ends here, which spares a repaint and a new frame
  // calculation.
  if (!m_hWnd || (((GetExStyle() & WS_EX_LAYOUTRTL) != 0) == (rtl != 0))) return;
  if (rtl) ModifyStyleEx(WS_EX_NOINHERITLAYOUT, WS_EX_LAYOUTRTL);
  else ModifyStyleEx(WS_EX_LAYOUTRTL, 0);
  Invalidate();
  // Nothing moves or resizes; SWP_FRAMECHANGED alone makes the system ask for the client area
  // again.
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// The frame the bar serves: its dock site, wherever the bar floats.
CFrameWnd* CMenuBar::OwnerFrame() const {
  if (m_pDockSite) return m_pDockSite;
  // Without a dock site the answer depends on the window, so it can be null before creation or
  // under a parent that is no frame. Callers must test for that.
  CWnd* top = m_hWnd ? GetTopLevelParent() : nullptr;
  return top && top->IsFrameWnd() ? static_cast<CFrameWnd*>(top) : nullptr;
}

// The bar changed its size: the frame, and the small frame it floats in.
void CMenuBar::RelayoutFrames() {
  if (!m_hWnd) return;
  Invalidate();
  // RebuildItems sets sizes but no places. The places come from CalcLayout, which the layout of
  // these frames calls, so changed items need this method before they are drawn or hit.
  if (IsFloating())
    if (CFrameWnd* mini = GetParentFrame()) mini->RecalcLayout();
  if (CFrameWnd* frame = OwnerFrame()) frame->RecalcLayout();
}

// Nothing is freed: the menu attached before goes back to the caller. A null menu empties the bar
// but leaves m_windowMenu and the frames' layout as they were.
CMenuEx* CMenuBar::AttachBarMenu(CMenuEx* menu, CMenuEx* windowMenu) {
  CMenuEx* previous = m_menu;
  CFrameWnd* frame = OwnerFrame();
  // The frame's own menu is taken off through a posted message, so it stays until OnSetMenuNull
  // runs from the message queue and not in the middle of this call.
  if (frame && ::GetMenu(frame->m_hWnd)) PostMessage(SetMenuNullMessage(), (WPARAM)frame->m_hWnd);
  m_menu = menu;
  // The ids in this map belong to the window list of the menu being replaced.
  m_listed.clear();
  RebuildItems();
  if (menu) {
    m_windowMenu = windowMenu;
    RelayoutFrames();
  }
  if (m_hWnd) Invalidate();
  return previous;
}

LRESULT CMenuBar::OnSetMenuNull(WPARAM window, LPARAM) {
  // The frame may have been destroyed between posting and delivery.
  if (::IsWindow((HWND)window)) ::SetMenu((HWND)window, nullptr);
  return 0;
}

// Item 0 stands for the active child's icon and the last item for its
// caption buttons; both stay hidden while no child is maximised.
void CMenuBar::RebuildItems() {
  m_items.clear();
  // The hot index points into the list that is being remade, so it cannot be kept.
  m_keys.hot = -1;
  Item icon;
  icon.style = ItemSelectable;
  icon.state = m_childMaximised ? 0 : ItemHidden;
  icon.size = CSize(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON));
  m_items.push_back(icon);
  // Without a menu the two outer items are still made, so front() and back() stand for the icon
  // and the caption buttons whenever the list is not empty.
  if (m_menu && m_menu->m_hMenu) {
    // Before the window exists the texts are measured on the desktop's device context, with the
    // same font.
    CClientDC dc(m_hWnd ? this : CWnd::GetDesktopWindow());
    HGDIOBJ old = ::SelectObject(dc.m_hDC, m_font);
    const int count = ::GetMenuItemCount(m_menu->m_hMenu);
    for (int i = 0; i < count; ++i) {
      Item item;
      item.style = ItemSelectable | ItemWrappable;
      wchar_t text[256] = {};
      ::GetMenuStringW(m_menu->m_hMenu, i, text, 255, MF_BYPOSITION);
      item.text = text;
      item.popup = ::GetSubMenu(m_menu->m_hMenu, i);
      // Id 0 marks an item that has a popup; OpenItem sends no command for an id of 0.
      item.id = item.popup ? 0 : ::GetMenuItemID(m_menu->m_hMenu, i);
      item.mnemonic = QzMenuMnemonic((LPCWSTR)item.text);
      RECT r = {0, 0, 0, 0};
      ::DrawTextW(dc.m_hDC, text, -1, &r, DT_SINGLELINE | DT_CALCRECT);
      // The ten extra pixels leave five on each side of the centred text: a text 30 wide makes a
      // button 40 wide.
      item.size = CSize(r.right - r.left + 10, m_margin > 0 ? m_fontHeight + 2 * m_margin : m_fontHeight);
      item.state |= ItemHorizontal;
      // Items made while the frame is inactive must start out grey, since OnFrameActivation
      // touches items only when the activation changes.
      if (!m_frameActive) item.state |= ItemInactive;
      m_items.push_back(item);
    }
    ::SelectObject(dc.m_hDC, old);
  }
  Item control;
  control.state = m_childMaximised ? ItemHorizontal : ItemHidden;
  // The zero client size is enough, as only the size of one button is used. A button of 18 by 16
  // gives an item of 3 * 18 + 3 = 57 by 18.
  const SIZE button = QzLayoutCaptionButtons(0, 0, ::GetSystemMetrics(SM_CYMENU), false).button;
  control.size = CSize(3 * button.cx + 3, button.cy + 2);
  m_items.push_back(control);
}

// The result has one entry for each item in the same order, hidden ones included, because the
// indexes that QzNextSelectable and QzFilterBarKey return are used directly on m_items.
std::vector<QzBarItemKeys> CMenuBar::KeyItems() const {
  std::vector<QzBarItemKeys> keys;
  for (const Item& item : m_items) {
    QzBarItemKeys k;
    k.selectable = (item.style & ItemSelectable) != 0;
    k.hidden = (item.state & ItemHidden) != 0;
    k.mnemonic = item.mnemonic;
    keys.push_back(k);
  }
  return keys;
}

// In a dock site, docked or floating, the bar has a border on every side:
// the site lays its bars a border's width over its own edges, and those
// borders, not the items, go under them.
DWORD CMenuBar::BorderStyle() const { return m_pDockBar ? (m_dwStyle | CBRS_BORDER_ANY) : m_dwStyle; }

// The room of the borders on the sides that have them, the bar's own
// borders (turned with a vertical bar) and, docked with a gripper, the
// gripper's on the leading side.
CRect CMenuBar::Insets() const {
  const bool vertical = (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) && !IsFloating();
  const int cx = 2 * ::GetSystemMetrics(SM_CXBORDER), cy = 2 * ::GetSystemMetrics(SM_CYBORDER);
  const DWORD borders = BorderStyle();
  CRect r(0, 0, 0, 0);
  if (borders & CBRS_BORDER_LEFT) r.left += cx;
  if (borders & CBRS_BORDER_TOP) r.top += cy;
  if (borders & CBRS_BORDER_RIGHT) r.right += cx;
  if (borders & CBRS_BORDER_BOTTOM) r.bottom += cy;
  if (vertical) {
    r.left += m_cyTopBorder, r.right += m_cyBottomBorder, r.top += m_cxLeftBorder, r.bottom += m_cxRightBorder;
  } else {
    r.left += m_cxLeftBorder, r.right += m_cxRightBorder, r.top += m_cyTopBorder, r.bottom += m_cyBottomBorder;
  }
  if ((m_dwStyle & CBRS_GRIPPER) && !IsFloating()) {
    if (vertical) r.top += kGripperRoom;
    else r.left += kGripperRoom;
  }
  return r;
}

// Along a top or bottom side the frame's client width, along a left or
// right side the height of the dock site; a bar without dynamic size keeps
// its client's.
int CMenuBar::AvailableLength(BOOL horizontal) const {
  CRect r(0, 0, 0, 0);
  if (!(m_dwStyle & CBRS_SIZE_DYNAMIC)) {
    if (m_hWnd) GetClientRect(&r);
    return horizontal ? r.Width() : r.Height();
  }
  // The dock site's layout rectangle can be empty; the height of the frame's client area then
  // serves instead.
  if (!horizontal && m_pDockBar && m_pDockBar->m_hWnd && !m_pDockBar->m_rectLayout.IsRectEmpty())
    return m_pDockBar->m_rectLayout.Height();
  if (CFrameWnd* frame = OwnerFrame()) frame->GetClientRect(&r);
  return horizontal ? r.Width() : r.Height();
}

// Copies the items into plain layout records, lets QzCalcBarLayout place them and writes the
// places back by index, so neither list may change in between. It also runs for mere size queries,
// and even then updates the rectangles and m_vertical.
CSize CMenuBar::CalcLayout(int length, DWORD mode) {
  std::vector<QzBarLayoutItem> layout;
  for (const Item& item : m_items) {
    QzBarLayoutItem l;
    l.size = item.size;
    l.hidden = (item.state & ItemHidden) != 0;
    l.wrappable = (item.style & ItemWrappable) != 0;
    layout.push_back(l);
  }
  QzBarLayoutRequest request;
  request.length = length;
  request.mode = mode;
  request.dynamic = (m_dwStyle & CBRS_SIZE_DYNAMIC) != 0;
  request.floating = IsFloating();
  request.vertical = (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) && !request.floating;
  // The drag context may not exist, hence the test before it is read.
  request.dragging = m_pDockContext && m_pDockContext->m_bDragging;
  request.available = AvailableLength(!request.vertical);
  request.mruWidth = m_nMRUWidth;
  request.insets = Insets();
  // The base class is named on purpose: the bar's own CalcFixedLayout calls this method, and an
  // unqualified call would recurse without end.
  const CSize fixed = CControlBar::CalcFixedLayout(FALSE, !request.vertical);
  request.minimum = SIZE{fixed.cx, fixed.cy};
  const QzBarLayoutAnswer answer = QzCalcBarLayout(layout, request, m_menuHeight);
  // A negative width means that the remembered one stays.
  if (answer.newMruWidth >= 0) m_nMRUWidth = answer.newMruWidth;
  m_vertical = answer.vertical;
  for (size_t i = 0; i < m_items.size(); ++i) {
    Item& item = m_items[i];
    item.rect = layout[i].rect;
    // Just the two flags that belong to a layout are reset; hot, pressed, hidden and inactive
    // states live through it.
    item.state &= ~(ItemWrap | ItemHorizontal);
    if (layout[i].wrap) item.state |= ItemWrap;
    if (!answer.vertical) item.state |= ItemHorizontal;
  }
  // Floating, the small frame's close command would hide the menus for good.
  if (request.floating)
    if (CFrameWnd* mini = GetParentFrame())
      if (HMENU menu = ::GetSystemMenu(mini->m_hWnd, FALSE)) ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  return CSize(answer.size.cx, answer.size.cy);
}

CSize CMenuBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
  // A length of -1 stands for no proposed length.
  return CalcLayout(-1, (stretch ? LM_STRETCH : 0) | (horz ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK));
}

CSize CMenuBar::CalcDynamicLayout(int length, DWORD mode) { return CalcLayout(length, mode); }

void CMenuBar::OnBarStyleChange(DWORD oldStyle, DWORD newStyle) {
  CControlBar::OnBarStyleChange(oldStyle, newStyle);
  if (m_hWnd)
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CMenuBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params) {
  // The rectangle comes in as the whole window and goes out as the client area.
  const CRect in = Insets();
  RECT& r = params->rgrc[0];
  r.left += in.left, r.top += in.top, r.right -= in.right, r.bottom -= in.bottom;
  // A window smaller than its insets would turn inside out. With a width of 0 and insets of 9 and
  // 2, left becomes 9 and right -2, so right is set to 9 and the client area is empty.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
}

// Flat borders (face and shadow lines, with a 3D border an inner line in
// highlight and face), the background, and the gripper of a docked bar.
void CMenuBar::OnNcPaint() {
  CWindowDC dc(this);
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  ClientToScreen(&client);
  // Both rectangles become relative to the window's corner. The client must be moved first,
  // because the next line sets the window's corner to zero and the distance would be lost.
  client.OffsetRect(-window.left, -window.top);
  window.OffsetRect(-window.left, -window.top);
  // Keeps the background fill below from painting over the buttons.
  dc.ExcludeClipRect(&client);
  ::FillRect(dc.m_hDC, &window, ::GetSysColorBrush(COLOR_BTNFACE));
  auto line = [&](int l, int t, int r, int b, int colour) {
    RECT rc = {l, t, r, b};
    ::FillRect(dc.m_hDC, &rc, ::GetSysColorBrush(colour));
  };
  CRect w = window;
  const DWORD borders = BorderStyle();
  if (borders & CBRS_BORDER_LEFT) line(w.left, w.top, w.left + 1, w.bottom, COLOR_BTNFACE);
  if (borders & CBRS_BORDER_TOP) line(w.left, w.top, w.right, w.top + 1, COLOR_BTNFACE);
  if (borders & CBRS_BORDER_RIGHT) line(w.right - 1, w.top, w.right, w.bottom, COLOR_BTNSHADOW);
  if (borders & CBRS_BORDER_BOTTOM) line(w.left, w.bottom - 1, w.right, w.bottom, COLOR_BTNSHADOW);
  if (borders & CBRS_BORDER_3D) {
    if (borders & CBRS_BORDER_LEFT) line(w.left + 1, w.top, w.left + 2, w.bottom, COLOR_BTNHIGHLIGHT);
    if (borders & CBRS_BORDER_TOP) line(w.left, w.top + 1, w.right, w.top + 2, COLOR_BTNHIGHLIGHT);
    if (borders & CBRS_BORDER_RIGHT) line(w.right - 2, w.top, w.right - 1, w.bottom, COLOR_BTNFACE);
    if (borders & CBRS_BORDER_BOTTOM) line(w.left, w.bottom - 2, w.right, w.bottom - 1, COLOR_BTNFACE);
  }
  if ((m_dwStyle & CBRS_GRIPPER) && !IsFloating()) {
    const bool vertical = (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) != 0;
    // Three pixels wide, from 2 to 5: past the border lines and inside the room that Insets adds
    // for the gripper.
    RECT grip = vertical ? RECT{client.left, w.top + 2, client.right, w.top + 5}
                         : RECT{w.left + 2, client.top, w.left + 5, client.bottom};
    ::DrawEdge(dc.m_hDC, &grip, BDR_RAISEDINNER, BF_RECT);
  }
}

// A button: raised while hot, sunken (the text a pixel further) while its
// popup is open; grey text while the frame is inactive. A vertical button's
// text runs top to bottom with its mnemonic underlined.
void CMenuBar::PaintButton(CDC* dc, const Item& item) {
  CRect r = item.rect;
  if (item.state & ItemHot) ::DrawEdge(dc->m_hDC, &r, BDR_RAISEDINNER, BF_RECT);
  if (item.state & ItemPressed) {
    ::DrawEdge(dc->m_hDC, &r, BDR_SUNKENOUTER, BF_RECT);
    r.OffsetRect(1, 1);
  }
  const COLORREF colour = ::GetSysColor((item.state & ItemInactive) ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
  ::SetTextColor(dc->m_hDC, colour);
  if (item.state & ItemHorizontal) {
    HGDIOBJ old = ::SelectObject(dc->m_hDC, m_font);
    ::DrawTextW(dc->m_hDC, item.text, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    ::SelectObject(dc->m_hDC, old);
    return;
  }
  // TextOutW draws an ampersand as it stands, unlike DrawTextW, so it is removed here. Its old
  // index is then that of the letter to underline: "E&xit" becomes "Exit" with index 1, the x.
  CString plain = item.text;
  const int amp = plain.Find(L'&');
  if (amp >= 0) plain.Delete(amp);
  const int oldMode = ::SetGraphicsMode(dc->m_hDC, GM_ADVANCED);
  HGDIOBJ old = ::SelectObject(dc->m_hDC, m_vertFont);
  // The glyphs' tops face the right edge; the text starts 5 pixels down.
  const int x = r.right - std::max(0, ((int)r.Width() - m_fontHeight) / 2);
  ::TextOutW(dc->m_hDC, x, r.top + 5, plain, plain.GetLength());
  // An ampersand at the very end has no letter after it, so nothing is underlined.
  if (amp >= 0 && amp < plain.GetLength()) {
    // The flat font is used for measuring: its widths are the distances down the turned text.
    HGDIOBJ flat = ::SelectObject(dc->m_hDC, m_font);
    SIZE before = {}, through = {};
    ::GetTextExtentPoint32W(dc->m_hDC, plain, amp, &before);
    ::GetTextExtentPoint32W(dc->m_hDC, plain, amp + 1, &through);
    ::SelectObject(dc->m_hDC, flat);
    // If the letters before the mnemonic are 7 wide and the mnemonic is 6, the line runs from 12
    // to 18 pixels below the button's top. It is one pixel thick and lies left of the glyphs,
    // where their feet are.
    RECT under = {x - m_fontHeight + 1, r.top + 5 + before.cx, x - m_fontHeight + 2, r.top + 5 + through.cx};
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc->m_hDC, &under, brush);
    ::DeleteObject(brush);
  }
  ::SelectObject(dc->m_hDC, old);
  ::SetGraphicsMode(dc->m_hDC, oldMode);
}

void CMenuBar::DoPaint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  ::FillRect(dc->m_hDC, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  ::SetBkMode(dc->m_hDC, TRANSPARENT);
  // The icon and the caption buttons have no text, so this loop passes them by; they are drawn
  // separately below.
  for (const Item& item : m_items)
    if (!(item.state & ItemHidden) && !item.text.IsEmpty()) PaintButton(dc, item);
  if (m_childMaximised && !(m_items.empty() || (m_items.front().state & ItemHidden))) {
    // The child's own small icon comes first, then its class's, then the system's application
    // icon. None of them belongs to the bar, so none is destroyed.
    HICON icon = (HICON)::SendMessageW(m_activeChild, WM_GETICON, ICON_SMALL, 0);
    if (!icon) icon = (HICON)::GetClassLongPtrW(m_activeChild, GCLP_HICONSM);
    if (!icon) icon = ::LoadIconW(nullptr, IDI_APPLICATION);
    const CRect& r = m_items.front().rect;
    ::DrawIconEx(dc->m_hDC, r.left, r.top, icon, r.Width(), r.Height(), 0, nullptr, DI_NORMAL);
  }
  DrawCaptionButtons(dc);
}

// Returns an index into m_items, or -1 where there is no visible and selectable item.
int CMenuBar::HitItem(CPoint point) const {
  for (int i = 0; i < (int)m_items.size(); ++i)
    if (!(m_items[i].state & ItemHidden) && (m_items[i].style & ItemSelectable) && m_items[i].rect.PtInRect(point))
      return i;
  return -1;
}

void CMenuBar::RepaintItem(int index) {
  if (m_hWnd && index >= 0 && index < (int)m_items.size()) InvalidateRect(&m_items[index].rect);
}

// Moves the highlight: the old item loses its flags before the index is overwritten, then the new
// one gets them. TrackNone sets the index to -1 whatever was passed, so a caller that wants
// another index afterwards must store it after this call.
void CMenuBar::SetHotState(QzTrackState state, int index) {
  if (m_keys.state == TrackHot && state != TrackHot) m_keys.ignoreAltUp = false;
  // The range is tested because the index may be stale for the present list.
  if (m_keys.hot >= 0 && m_keys.hot < (int)m_items.size()) {
    m_items[m_keys.hot].state &= ~(ItemHot | ItemPressed);
    RepaintItem(m_keys.hot);
  }
  m_keys.state = state;
  m_keys.hot = state == TrackNone ? -1 : index;
  if (state != TrackNone && index >= 0 && index < (int)m_items.size()) {
    m_items[index].state |= state == TrackPopup ? ItemPressed : ItemHot;
    RepaintItem(index);
  }
  // Each change gives Left and Right back to the bar; OnMenuSelect takes them away again once a
  // submenu entry is selected.
  m_processLeft = m_processRight = true;
  // Paints at once, since the caller may be about to enter a popup's own message loop.
  if (m_hWnd) UpdateWindow();
}

void CMenuBar::OnMouseMove(UINT flags, CPoint point) {
  // While a caption button is held down, the pointer only pushes it in or lets it out; the items
  // do not react.
  if (m_pressedButton >= 0) {
    const BOOL inside = CaptionButtonAt(point) == m_pressedButton;
    if (inside != m_pressedInside) {
      m_pressedInside = inside;
      Invalidate();
    }
    return;
  }
  const int hit = HitItem(point);
  if (hit >= 0 && hit != m_keys.hot) {
    SetHotState(TrackHot, hit);
    // Once the pointer has left the bar no more mouse messages arrive here, so a timer checks
    // every 100 ms whether the highlight must go.
    if (!m_timer) m_timer = SetTimer(kHoverTimer, 100, nullptr);
  } else if (hit < 0 && m_keys.state == TrackHot) {
    SetHotState(TrackNone, -1);
  }
  CControlBar::OnMouseMove(flags, point);
}

void CMenuBar::OnTimer(UINT_PTR id) {
  if (id != kHoverTimer || m_keys.state != TrackHot) return;
  CPoint cursor;
  ::GetCursorPos(&cursor);
  CRect window;
  GetWindowRect(&window);
  // The whole window counts, borders included, so the highlight stays as long as the pointer is
  // over any part of it.
  if (window.PtInRect(cursor)) return;
  SetHotState(TrackNone, -1);
  KillTimer(m_timer);
  m_timer = 0;
}

void CMenuBar::OnLButtonDown(UINT flags, CPoint point) {
  SyncActiveChild();  // the child may have changed since the last idle time
  const int button = CaptionButtonAt(point);
  if (button >= 0) {
    m_pressedButton = button;
    m_pressedInside = TRUE;
    // With the mouse captured, a release outside the bar still reaches OnLButtonUp and clears the
    // pressed button.
    SetCapture();
    Invalidate();
    return;
  }
  const int hit = HitItem(point);
  if (hit >= 0)
    RunPopupLoop(hit);
  else
    CControlBar::OnLButtonDown(flags, point);
}

// A caption button released inside acts on the active child.
void CMenuBar::OnLButtonUp(UINT flags, CPoint point) {
  if (m_pressedButton < 0) {
    CControlBar::OnLButtonUp(flags, point);
    return;
  }
  const int pressed = m_pressedButton;
  m_pressedButton = -1;
  ::ReleaseCapture();
  Invalidate();
  // The release must fall on the same button, and the child must still be there and maximised, as
  // it may have changed during the press.
  if (CaptionButtonAt(point) != pressed || !m_childMaximised || !::IsWindow(m_activeChild)) return;
  // The order is close, restore, minimise, as in CaptionButtonAt, ChildAllows and
  // DrawCaptionButtons; a change in one needs the same change in the others.
  static const UINT commands[] = {SC_CLOSE, SC_RESTORE, SC_MINIMIZE};
  ::PostMessageW(m_activeChild, WM_SYSCOMMAND, commands[pressed], 0);
}

// Borders and gripper count as client area too, so a press there arrives in OnLButtonDown and goes
// on to the base class, which starts the dragging.
LRESULT CMenuBar::OnNcHitTest(CPoint) { return HTCLIENT; }

QzCaptionButtons CMenuBar::CaptionButtons() const {
  CRect client(0, 0, 0, 0);
  if (m_hWnd) GetClientRect(&client);
  return QzLayoutCaptionButtons(client.Width(), client.Height(), ::GetSystemMetrics(SM_CYMENU), false,
                                m_vertical != FALSE);
}

int CMenuBar::CaptionButtonAt(CPoint point) const {
  if (!m_childMaximised) return -1;
  const QzCaptionButtons b = CaptionButtons();
  const RECT* rects[] = {&b.close, &b.restore, &b.minimise};
  for (int i = 0; i < 3; ++i)
    if (::PtInRect(rects[i], point)) return ChildAllows(i) ? i : -1;
  return -1;
}

// Close follows the child's CloseFlag and restore its Resize; the buttons
// it does not allow are greyed and take no click.
BOOL CMenuBar::ChildAllows(int button) const {
  // Without a window source or a living child no button is allowed.
  if (!m_windows || !::IsWindow(m_activeChild)) return FALSE;
  const QzChildButtonRights rights = m_windows->ChildButtonRights(m_activeChild);
  const bool allowed[] = {rights.close, rights.restore, rights.minimise};
  return button >= 0 && button < 3 && allowed[button];
}

void CMenuBar::DrawCaptionButtons(CDC* dc) {
  if (!m_childMaximised) return;
  const QzCaptionButtons b = CaptionButtons();
  const RECT rects[] = {b.close, b.restore, b.minimise};
  const UINT kinds[] = {DFCS_CAPTIONCLOSE, DFCS_CAPTIONRESTORE, DFCS_CAPTIONMIN};
  for (int i = 0; i < 3; ++i) {
    RECT r = rects[i];
    UINT state = kinds[i];
    if (m_pressedButton == i && m_pressedInside) state |= DFCS_PUSHED;
    if (!ChildAllows(i)) state |= DFCS_INACTIVE;
    ::DrawFrameControl(dc->m_hDC, &r, DFC_CAPTION, state);
  }
}

// The icon (item 0) and the caption buttons (the last item) show while the
// active child is maximised.
void CMenuBar::SyncActiveChild() {
  HWND active = m_windows ? m_windows->ActiveChild() : nullptr;
  const BOOL maximised = active && ::IsWindow(active) && (::GetWindowLongW(active, GWL_STYLE) & WS_MAXIMIZE);
  // Ends early when nothing has changed, so frequent calls do not lay the frames out again.
  if (maximised == m_childMaximised && active == m_activeChild) return;
  m_childMaximised = maximised;
  m_activeChild = active;
  // When there are no items yet, RebuildItems sets the flags later from m_childMaximised.
  if (!m_items.empty())
    for (Item* item : {&m_items.front(), &m_items.back()})
      item->state = maximised ? (item->state & ~ItemHidden) : (item->state | ItemHidden);
  RelayoutFrames();
}

// Opens popups one after another until one closes without a successor. If Right is pressed while
// item 2 is open, FilterMenuInput ends that popup, stores 3 as the hot item and sets m_continue,
// so the next turn opens item 3. After Escape m_continue stays false and the loop ends.
void CMenuBar::RunPopupLoop(int index) {
  m_keys.hot = index;
  m_continue = true;
  while (m_continue && m_keys.hot >= 0) {
    UpdateWindow();
    SetHotState(TrackPopup, m_keys.hot);
    g_popupBar = this;
    // Must be cleared before the popup opens, since the filter sets it while OpenItem is still
    // running.
    m_continue = false;
    // An open popup runs its own message loop, and this hook is how the bar sees the input there.
    // It is set for the current thread and removed as soon as the popup closes.
    g_filterHook = ::SetWindowsHookExW(WH_MSGFILTER, &CMenuBar::MenuInputFilter, nullptr, ::GetCurrentThreadId());
    OpenItem(m_keys.hot);
    if (g_filterHook) ::UnhookWindowsHookEx(g_filterHook);
    g_filterHook = nullptr;
    g_popupBar = nullptr;
  }
  SetHotState(TrackNone, -1);
}

// A popup opens under its button, its commands going to the top-level
// frame; a button without one sends its command.
void CMenuBar::OpenItem(int index) {
  // Messages handled while a popup is open can rebuild m_items, so this reference must not be used
  // after tracking has ended.
  const Item& item = m_items.at(index);
  CWnd* target = OwnerFrame();
  if (!target) return;
  CRect r = item.rect;
  ClientToScreen(&r);
  r.NormalizeRect();  // a right-to-left bar's places come back mirrored
  if (index == 0) {
    OpenChildSystemMenu(r);
    return;
  }
  if (!item.popup) {
    if (item.id) target->SendMessage(WM_COMMAND, item.id, (LPARAM)m_hWnd);
    return;
  }
  const BOOL rtl = (GetExStyle() & WS_EX_LAYOUTRTL) != 0;
  TPMPARAMS tpm = {sizeof tpm};
  ::GetWindowRect(::GetDesktopWindow(), &tpm.rcExclude);
  // The excluded area spans the desktop from its top to just below the button, which asks the
  // system not to lay the popup over the bar.
  tpm.rcExclude.bottom = r.bottom + 1;
  m_openPopup = item.popup;
  // Docked on the left or right, the popup opens beside its button instead of under it.
  if (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT) && !IsFloating())
    ::TrackPopupMenuEx(item.popup, 0, r.right + 1, r.top - 1, target->m_hWnd, nullptr);
  else if (rtl)
    ::TrackPopupMenuEx(item.popup, TPM_RIGHTALIGN, r.right + 1, r.bottom, target->m_hWnd, &tpm);
  else
    ::TrackPopupMenuEx(item.popup, 0, r.left - 1, r.bottom, target->m_hWnd, &tpm);
  m_openPopup = nullptr;
}

// The maximised child's icon opens the child's system menu under it; the
// chosen command goes to the child.
void CMenuBar::OpenChildSystemMenu(const CRect& r) {
  HWND child = m_activeChild;
  if (!m_childMaximised || !::IsWindow(child)) return;
  HMENU menu = ::GetSystemMenu(child, FALSE);
  if (!menu) return;
  // Tracked for the child, whose state the system menu's entries follow
  // (a maximised window is restored, not moved or maximised again).
  m_openPopup = menu;
  // TPM_RETURNCMD hands the choice back instead of sending it; 0 means that nothing was chosen.
  const UINT command = (UINT)::TrackPopupMenuEx(menu, TPM_RETURNCMD, r.left - 1, r.bottom, child, nullptr);
  m_openPopup = nullptr;
  if (command && ::IsWindow(child)) ::PostMessageW(child, WM_SYSCOMMAND, command, 0);
}

LRESULT CALLBACK CMenuBar::MenuInputFilter(int code, WPARAM wParam, LPARAM lParam) {
  // Returning TRUE swallows the message, so the menu does not see it.
  if (code == MSGF_MENU && g_popupBar && lParam && g_popupBar->FilterMenuInput((MSG*)lParam)) return TRUE;
  return ::CallNextHookEx(g_filterHook, code, wParam, lParam);
}

// While a popup is open: a click on its own button closes it, the pointer
// or Left and Right move on to another button.
BOOL CMenuBar::FilterMenuInput(MSG* msg) {
  switch (msg->message) {
    case WM_LBUTTONDOWN: {
      CPoint p = msg->pt;
      ScreenToClient(&p);
      if (HitItem(p) == m_keys.hot && m_keys.hot >= 0) {
        ::EndMenu();
        const int hot = m_keys.hot;
        SetHotState(TrackButton, hot);
        m_continue = false;
        return TRUE;
      }
      return FALSE;
    }
    case WM_MOUSEMOVE: {
      CPoint p = msg->pt;
      // A mouse message without movement is ignored; otherwise a resting pointer could take the
      // highlight back after the arrow keys had moved it.
      if (p == m_lastPoint) return FALSE;
      m_lastPoint = p;
      if (::WindowFromPoint(CPoint(p.x, p.y + 1)) != m_hWnd) return FALSE;
      ScreenToClient(&p);
      const int hit = HitItem(p);
      if (hit >= 0 && hit != m_keys.hot) {
        ::EndMenu();
        SetHotState(TrackNone, -1);
        // Stored after SetHotState, which has just set the index to -1; RunPopupLoop opens this
        // item next.
        m_keys.hot = hit;
        m_continue = true;
      }
      return FALSE;
    }
    case WM_KEYDOWN: {
      const bool horizontal = (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
      // On a vertical bar the arrow keys are left to the menu.
      if (!horizontal) return FALSE;
      int direction = 0;
      // The flag is off once an entry with a submenu has been selected, so that Left can close the
      // submenu.
      if (msg->wParam == VK_LEFT && m_processLeft) direction = -1;
      if (msg->wParam == VK_RIGHT && m_processRight) direction = +1;
      if (!direction) return FALSE;
      const int next = QzNextSelectable(KeyItems(), m_keys.hot, direction);
      if (next < 0) return FALSE;
      ::EndMenu();
      SetHotState(TrackNone, -1);
      m_keys.hot = next;
      m_continue = true;
      return TRUE;
    }
    case WM_SYSKEYDOWN:
      // Kept for QzFilterBarKey, which receives m_keys with later keys. It outlasts the popup,
      // because SetHotState clears it just when TrackHot is left.
      m_keys.ignoreAltUp = true;
      return FALSE;
    default:
      return FALSE;
  }
}

void CMenuBar::CarryOut(const QzBarKeyAction& action) {
  if (action.kind == QzBarKeyAction::kSetState) {
    SetHotState(action.state, action.index);
  } else if (action.kind == QzBarKeyAction::kPopupLoop && action.index >= 0) {
    // The state is cleared first; RunPopupLoop then sets the hot index itself.
    SetHotState(TrackNone, -1);
    RunPopupLoop(action.index);
  }
}

// Returns whether the key was used up. An action that opens a popup is carried out within this
// call, so it may return only after the popup has closed.
BOOL CMenuBar::FilterFrameKey(MSG* msg) {
  if (!m_hWnd || !m_menu) return FALSE;
  // The range runs from WM_LBUTTONDOWN to WM_XBUTTONDBLCLK and so takes in the wheel but not plain
  // movement. Such a message outside the bar ends tracking and is never consumed.
  if (msg->message >= WM_LBUTTONDOWN && msg->message <= 0x20D) {
    if (msg->hwnd != m_hWnd && m_keys.state != TrackNone) SetHotState(TrackNone, -1);
    return FALSE;
  }
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN && msg->message != WM_SYSKEYUP) return FALSE;
  // Keys typed in a window of its own (a source view, a modeless form) are
  // that window's, not the bar's.
  CWnd* frame = OwnerFrame();
  HWND root = ::GetAncestor(msg->hwnd, GA_ROOT);
  const BOOL inBar = msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd);  // also while it floats
  if (!frame || (root != frame->m_hWnd && !inBar)) return FALSE;
  // A key offered twice on its way (by a form's dialog, then by the walk
  // up to the frame) counts once.
  if (msg->hwnd == m_lastKey.hwnd && msg->message == m_lastKey.message && msg->wParam == m_lastKey.wParam &&
      msg->lParam == m_lastKey.lParam && msg->time == m_lastKey.time)
    return m_lastKeyConsumed;
  m_lastKey = *msg;
  QzBarKey key;
  key.message = msg->message;
  key.key = (UINT)msg->wParam;
  // Bit 29 of lParam says that Alt was down when the key message was made.
  key.alt = (msg->lParam & 0x20000000) != 0;
  key.shift = ::GetKeyState(VK_SHIFT) < 0;
  key.ctrl = ::GetKeyState(VK_CONTROL) < 0;
  const bool vertical = (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) != 0;
  const QzBarKeyAction action = QzFilterBarKey(m_keys, KeyItems(), key, vertical);
  // Stored before CarryOut, which may stay in a popup loop and let other messages in; a repeat of
  // this key then already finds its answer.
  m_lastKeyConsumed = action.consumed;
  CarryOut(action);
  return action.consumed;
}

// Gives null for an id that is not in the list. The window may have been closed since the list was
// made.
HWND CMenuBar::ListedWindow(UINT id) const {
  auto it = m_listed.find(id);
  return it == m_listed.end() ? nullptr : it->second;
}

void CMenuBar::OnInitMenuPopup(HMENU popup, BOOL systemMenu) {
  if (systemMenu || !m_menu) return;
  m_menu->SyncOwnerDraw();
  // The list is made anew each time the window menu is about to open, so it need not follow
  // windows as they come and go.
  if (m_windowMenu && popup == m_windowMenu->m_hMenu) RebuildWindowList();
}

void CMenuBar::OnMenuSelect(UINT flags, HMENU menu) {
  if (!menu || m_keys.state != TrackPopup) return;
  // Menus that are not permanent CMenuEx objects, such as a child's system menu, leave the arrow
  // keys as they are.
  if (!dynamic_cast<CMenuEx*>(CMenu::FromHandlePermanent(menu))) return;
  const bool opensSubmenu = (flags & MF_POPUP) != 0;
  // On an entry with a submenu, Right must open it rather than move to the next button.
  m_processRight = !opensSubmenu;
  if (opensSubmenu) m_processLeft = false;
}

// Colours or metrics changed: the fonts are made again from the menu font.
void CMenuBar::OnSystemChange() {
  // A font given to ApplyMenuFont survives the change; without one, the system's current menu font
  // is read again.
  const bool set = IsMenuFontSet(m_menuFont);
  MakeFonts(set ? &m_menuFont : nullptr);
  RebuildItems();
  RelayoutFrames();
}

void CMenuBar::OnFrameActivation(BOOL active) {
  if (active == m_frameActive) return;
  m_frameActive = active;
  for (Item& item : m_items) item.state = active ? (item.state & ~ItemInactive) : (item.state | ItemInactive);
  if (m_hWnd) Invalidate();
}

// The old list goes from its first entry on; the new one lists the shown
// child forms, then the minimised ones.
void CMenuBar::RebuildWindowList() {
  if (!m_windowMenu || !m_windowMenu->m_hMenu) return;
  HMENU menu = m_windowMenu->m_hMenu;
  int first = -1;
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count && first < 0; ++i)
    if (!::GetSubMenu(menu, i) && IsWindowListId(::GetMenuItemID(menu, i))) first = i;
  // Everything from the first list entry to the end is dropped, so entries placed after the list
  // would be lost. With a separator at 4 and the list at 5 to 7, three entries go and the
  // separator stays, which is why one is added only when no old list was found.
  if (first >= 0)
    while (::GetMenuItemCount(menu) > first) m_windowMenu->DropItem((UINT)first);
  m_listed.clear();
  std::vector<QzWindowListWindow> zOrder;
  std::vector<QzWindowListEntry> list;
  HWND active = nullptr;
  if (m_windows) m_windows->Collect(zOrder, list, active);
  const std::vector<QzWindowMenuLine> lines = QzPlanWindowMenu(zOrder, list, active);
  if (!lines.empty() && first < 0) m_windowMenu->AddItem(MF_SEPARATOR, 0, L"", 0x8000);
  for (const QzWindowMenuLine& line : lines) {
    // A line without a window is the one for more windows; it gets no place in m_listed.
    if (!line.window) {
      m_windowMenu->AddItem(MF_STRING, line.id, L"&More windows...");
      continue;
    }
    wchar_t title[256] = {};
    ::GetWindowTextW(line.window, title, 255);
    m_windowMenu->AddItem(MF_STRING, line.id, (line.number + L" " + title).c_str());
    // The entry just added is the last one, hence count - 1.
    if (line.checked) ::CheckMenuItem(menu, ::GetMenuItemCount(menu) - 1, MF_BYPOSITION | MF_CHECKED);
    m_listed[line.id] = line.window;
  }
}

LRESULT CMainFrameHook::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Until the bar has both a window and a menu, the frame's messages pass through untouched.
  if (!m_bar->m_hWnd || !m_bar->Menu() || !m_bar->Menu()->m_hMenu) return CSubclassWnd::HandleMessage(message, wParam, lParam);
  switch (message) {
    case WM_NCACTIVATE:
      // A frame disabled by a modal dialog counts as inactive even when its caption is drawn
      // active.
      m_bar->OnFrameActivation(wParam && ::IsWindowEnabled(Window()));
      break;
    case WM_ACTIVATE:
      // The bar's own small frame taking the activation leaves the frame
      // active for the bar: its texts stay as they were.
      if (LOWORD(wParam) == WA_INACTIVE && lParam && m_bar->IsFloating())
        if (CFrameWnd* mini = m_bar->GetParentFrame())
          if ((HWND)lParam == mini->m_hWnd) m_bar->OnFrameActivation(TRUE);
      break;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
      m_bar->OnSystemChange();
      break;
    case WM_STYLECHANGED:
      // The frame's layout turned right to left (or back): the bar follows.
      if (wParam == (WPARAM)GWL_EXSTYLE && lParam)
        m_bar->SetRightToLeft((((const STYLESTRUCT*)lParam)->styleNew & WS_EX_LAYOUTRTL) != 0);
      break;
    case WM_INITMENUPOPUP:
      m_bar->OnInitMenuPopup((HMENU)wParam, HIWORD(lParam));
      break;
    case WM_MENUSELECT:
      m_bar->OnMenuSelect(HIWORD(wParam), (HMENU)lParam);
      break;
    case WM_MENUCHAR:
      if (CMenu* menu = lParam ? CMenu::FromHandlePermanent((HMENU)lParam) : nullptr)
        if (const LRESULT match = CMenuEx::MatchMnemonic(LOWORD(wParam), HIWORD(wParam), menu)) return match;
      break;
    default:
      // The caller gets the handle of the bar's menu, since the frame itself may no longer have
      // one.
      if (message == CMenuBar::GetMenuMessage()) return (LRESULT)m_bar->Menu()->m_hMenu;
      break;
  }
  return CSubclassWnd::HandleMessage(message, wParam, lParam);
}
