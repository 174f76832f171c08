// The tab strip of the MDI children (one tab per child in creation order,
// texts asked from the children, presses offered to the frame first) and
// the status bar with settable pane widths.
#include "cbint.h"
#include <algorithm>

namespace {

const UINT kStripId = 0xE7F0;  // outside the control-bar ids: the frame places it itself

}  // namespace

CTkTabClientItem::CTkTabClientItem(CXTPTabClientWnd* owner, HWND child) : m_pOwner(owner), m_hWnd(child) {}
CTkTabClientItem::~CTkTabClientItem() = default;

// FromHandlePermanent finds only windows that already have a CWnd object and makes no temporary
// wrapper. The result is null for a destroyed window or one whose object is not a CMDIChildWnd, so
// callers must test it.
CMDIChildWnd* CTkTabClientItem::GetMDIChild() const {
  return ::IsWindow(m_hWnd) ? DYNAMIC_DOWNCAST(CMDIChildWnd, CWnd::FromHandlePermanent(m_hWnd)) : nullptr;
}

// Nothing is stored about the selection. It is worked out from the frame's active child on each
// call, so it can't drift from the real activation, but a change of activation needs a repaint to
// show.
BOOL CTkTabClientItem::IsSelected() const {
  CXTPMDIFrameWnd* frame = m_pOwner->m_pFrame;
  CMDIChildWnd* active = frame ? frame->MDIGetActive() : nullptr;
  return active && active->m_hWnd == m_hWnd;
}

void CTkTabClientItem::Select() {
  CXTPMDIFrameWnd* frame = m_pOwner->m_pFrame;
  if (frame && ::IsWindow(m_hWnd)) frame->MDIActivate(CWnd::FromHandle(m_hWnd));
}

IMPLEMENT_DYNAMIC(CXTPTabClientWnd, CWnd)

BEGIN_MESSAGE_MAP(CXTPTabClientWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

CXTPTabClientWnd::CXTPTabClientWnd() = default;

// The strip deletes its items itself, and clears the frame's pointer only if it still refers to
// this strip, so that another strip set in the meantime stays in place.
CXTPTabClientWnd::~CXTPTabClientWnd() {
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) delete m_items[i];
  m_items.RemoveAll();
  if (m_pFrame && m_pFrame->GetTabClient() == this) m_pFrame->SetTabClient(nullptr);
  if (m_hWnd) DestroyWindow();
}

void CXTPTabClientWnd::PostNcDestroy() {}  // a member of its frame

// Refuses a frame that isn't a CXTPMDIFrameWnd or has no window yet, and a strip that already has
// a window. Detach must therefore come before a second Attach. The window starts hidden and with
// zero size; PlaceStrip later sizes and shows it.
BOOL CXTPTabClientWnd::Attach(CMDIFrameWnd* frame, BOOL) {
  auto* site = DYNAMIC_DOWNCAST(CXTPMDIFrameWnd, frame);
  if (!site || !site->m_hWnd || m_hWnd) return FALSE;
  // CS_DBLCLKS is needed for OnLButtonDblClk: without it Windows sends no double-click messages to
  // the class.
  LPCWSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
  if (!CreateEx(0, cls, nullptr, WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), site, kStripId)) return FALSE;
  m_pFrame = site;
  Sync();
  site->SetTabClient(this);
  return TRUE;
}

// m_pFrame is cleared first, so that messages arriving while the window is destroyed find no
// frame: Sync returns at once and OfferToFrame sends nothing. The local copy is kept for the last
// step.
void CXTPTabClientWnd::Detach() {
  CXTPMDIFrameWnd* frame = m_pFrame;
  m_pFrame = nullptr;
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) delete m_items[i];
  m_items.RemoveAll();
  if (m_hWnd) DestroyWindow();
  if (frame && frame->GetTabClient() == this) frame->SetTabClient(nullptr);
}

void CXTPTabClientWnd::SetFlags(DWORD flags) {
  m_dwFlags = flags;
  LayoutItems();
  if (m_hWnd) Invalidate();
}

CTkTabClientItem* CXTPTabClientWnd::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? m_items[index] : nullptr;
}

CTkTabClientItem* CXTPTabClientWnd::FindItem(HWND child) const {
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    if (m_items[i]->m_hWnd == child) return m_items[i];
  return nullptr;
}

CTkTabClientItem* CXTPTabClientWnd::GetSelectedItem() const {
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    if (m_items[i]->IsSelected()) return m_items[i];
  return nullptr;
}

// The child may answer TKWM_MDITABTEXT with a pointer to a wide string, which is copied here at
// once. An answer of 0 means it has no special text, and the window title is used.
static CString AskText(HWND child) {
  LRESULT answer = ::SendMessageW(child, TKWM_MDITABTEXT, 0, 0);
  if (answer) return CString((LPCWSTR)answer);
  CString text;
  CWnd::FromHandle(child)->GetWindowText(text);
  return text;
}

// Rebuilds the list in the order the frame reports while keeping the item object of each known
// child, so its caption survives. Captions are asked only for new children. New items have no
// rectangle yet: Refresh and OnChildEvent call LayoutItems afterwards, and after Attach the first
// resize does it.
void CXTPTabClientWnd::Sync() {
  if (!m_pFrame) return;
  CArray<CMDIChildWnd*, CMDIChildWnd*> children;
  m_pFrame->GetMDIChildren(children, 0);
  CArray<CTkTabClientItem*, CTkTabClientItem*> items;
  for (INT_PTR i = 0; i < children.GetSize(); ++i) {
    HWND w = children[i]->m_hWnd;
    CTkTabClientItem* item = FindItem(w);
    if (item) {
      // A reused item is taken out of the old list, so what is left there after the loop belongs
      // to children that are gone and can be deleted.
      for (INT_PTR k = 0; k < m_items.GetSize(); ++k)
        if (m_items[k] == item) m_items.RemoveAt(k--);
    } else {
      item = new CTkTabClientItem(this, w);
      item->m_strCaption = AskText(w);
    }
    items.Add(item);
  }
  for (INT_PTR k = 0; k < m_items.GetSize(); ++k) delete m_items[k];
  m_items.RemoveAll();
  m_items.Append(items);
}

// Sync runs first, so that texts are asked only from children the frame still reports.
void CXTPTabClientWnd::Refresh() {
  Sync();
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) m_items[i]->m_strCaption = AskText(m_items[i]->m_hWnd);
  LayoutItems();
  if (m_hWnd) Invalidate();
}

void CXTPTabClientWnd::OnChildEvent(HWND child, UINT message) {
  int before = GetItemCount();
  // WM_DESTROY is sent while the child's window still exists, so the item is removed by its handle
  // and not by asking the frame for its children.
  if (message == WM_DESTROY) {
    for (INT_PTR k = 0; k < m_items.GetSize(); ++k)
      if (m_items[k]->m_hWnd == child) {
        delete m_items[k];
        m_items.RemoveAt(k--);
      }
  } else {
    Sync();
    if (CTkTabClientItem* item = FindItem(child)) item->m_strCaption = AskText(child);
  }
  // The frame is laid out again only when the strip goes from no tabs to some or back, because
  // PlaceStrip hides an empty strip and gives its space back. Going from 2 tabs to 3 needs just a
  // new tab layout and a repaint.
  if ((before == 0) != (GetItemCount() == 0) && m_pFrame) m_pFrame->RecalcLayout();
  LayoutItems();
  if (m_hWnd) Invalidate();
}

// Leaves 10 pixels around the font but never goes below 22: a font height of 13 gives 23, a height
// of 11 gives 22.
int CXTPTabClientWnd::StripHeight() {
  return std::max(22, tkcb::GuiFontHeight(m_hWnd) + 10);
}

// Takes the strip's height off the top of the area and returns what remains for the caller to use.
// With a top of 30 and a strip of 23 the rest starts at 53. Without a window or tabs the area
// comes back unchanged.
CRect CXTPTabClientWnd::PlaceStrip(const CRect& area) {
  if (!m_hWnd) return area;
  if (GetItemCount() == 0) {
    ShowWindow(SW_HIDE);
    return area;
  }
  CRect rest = area;
  // The height is limited to the area, so a frame 15 pixels high gets a strip of 15 and an empty
  // rest, and a negative height counts as 0.
  int h = std::min(StripHeight(), std::max(0, area.Height()));
  ::SetWindowPos(m_hWnd, nullptr, area.left, area.top, std::max(0, area.Width()), h,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  rest.top += h;
  return rest;
}

CRect CXTPTabClientWnd::GetCloseButtonRect() const {
  if (!m_hWnd || !(m_dwFlags & TK_TABCLIENT_CLOSEBUTTON)) return CRect(0, 0, 0, 0);
  CRect r;
  GetClientRect(&r);
  // A square with a margin of 4 on the top, right and bottom. A client of 300 by 24 gives a side
  // of 16 and the rectangle 280, 4, 296, 20. At a height of 8 or less the side is 0, and the empty
  // rectangle is neither drawn nor hit.
  int s = std::max(0, (int)r.Height() - 8);
  return CRect(r.right - s - 4, r.top + 4, r.right - 4, r.top + 4 + s);
}

// Stores the rectangles that both HitTest and OnPaint use, so it must run after each change of
// captions, flags, items or size. Tabs are not shrunk to fit: those past the right edge are cut
// off by the window.
void CXTPTabClientWnd::LayoutItems() {
  if (!m_hWnd) return;
  CClientDC dc(this);
  CFont* old = dc.SelectObject(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  CRect client;
  GetClientRect(&client);
  int x = 2;
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
    CSize text = dc.GetTextExtent(m_items[i]->m_strCaption);
    // A text of 50 pixels gives a tab of 66, or 86 with icons. DrawItem leaves 8 pixels before the
    // text and 5 after it, so the text has 3 to spare and isn't shortened. Both methods must
    // change together.
    int w = text.cx + 16 + ((m_dwFlags & TK_TABCLIENT_ICONS) ? 20 : 0);
    m_items[i]->m_rect = CRect(x, 2, x + w, client.bottom);
    x += w;
  }
  dc.SelectObject(old);
}

CTkTabClientItem* CXTPTabClientWnd::HitTest(CPoint point) const {
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    if (m_items[i]->m_rect.PtInRect(point)) return m_items[i];
  return nullptr;
}

CRect CXTPTabClientWnd::GetItemRect(const CTkTabClientItem* item) const {
  return item ? item->m_rect : CRect(0, 0, 0, 0);
}

void CXTPTabClientWnd::DrawItem(CDC* dc, const CTkTabClientItem* item, const CRect& r) {
  BOOL selected = item->IsSelected();
  CRect box = r;
  box.right -= 1;
  if (selected) {
    dc->FillSolidRect(&box, ::GetSysColor(COLOR_WINDOW));
    dc->Draw3dRect(&box, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNSHADOW));
  } else {
    CRect sep(box.right, box.top + 3, box.right + 1, box.bottom - 3);
    dc->FillSolidRect(&sep, ::GetSysColor(COLOR_BTNSHADOW));
  }
  int x = box.left + 8;
  if (m_dwFlags & TK_TABCLIENT_ICONS) {
    // The window's own small icon is tried first, then that of its class. Neither is owned here,
    // so neither is destroyed. The 20 pixels are skipped even without an icon, since LayoutItems
    // has counted them.
    HICON icon = (HICON)::SendMessageW(item->m_hWnd, WM_GETICON, ICON_SMALL, 0);
    if (!icon) icon = (HICON)::GetClassLongPtrW(item->m_hWnd, GCLP_HICONSM);
    if (icon) ::DrawIconEx(dc->m_hDC, x, box.top + (box.Height() - 16) / 2, icon, 16, 16, 0, nullptr, DI_NORMAL);
    x += 20;
  }
  CRect t(x, box.top, box.right - 4, box.bottom);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
  dc->DrawText(item->m_strCaption, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void CXTPTabClientWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  CRect line(client.left, client.bottom - 1, client.right, client.bottom);
  dc.FillSolidRect(&line, ::GetSysColor(COLOR_BTNSHADOW));
  CFont* old = dc.SelectObject(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) DrawItem(&dc, m_items[i], m_items[i]->m_rect);
  dc.SelectObject(old);
  CRect close = GetCloseButtonRect();
  if (!close.IsRectEmpty()) tkcb::DrawCross(&dc, close, ::GetSysColor(COLOR_BTNTEXT));
}

// OnPaint fills the whole client area, so erasing first would only cause flicker.
BOOL CXTPTabClientWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CXTPTabClientWnd::OnSize(UINT, int, int) {
  LayoutItems();
  Invalidate();
}

// TRUE means the press is used up. That is also the answer without a frame, which makes
// OnLButtonDown return before it reaches m_pFrame. The casts to short keep negative coordinates
// intact in the packed point.
BOOL CXTPTabClientWnd::OfferToFrame(UINT message, CPoint pt) {
  if (!m_pFrame) return TRUE;
  LPARAM point = MAKELPARAM((WORD)(short)pt.x, (WORD)(short)pt.y);
  return m_pFrame->SendMessage(TKWM_TABCLIENT_MOUSE, message, point) != 0;
}

void CXTPTabClientWnd::OnLButtonDown(UINT, CPoint pt) {
  if (OfferToFrame(WM_LBUTTONDOWN, pt)) return;
  // The close button is tested before the tabs, so it wins where a long row of tabs runs beneath
  // it. It closes the active child through SC_CLOSE, as its system menu would.
  if (GetCloseButtonRect().PtInRect(pt)) {
    if (CMDIChildWnd* active = m_pFrame->MDIGetActive()) active->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    return;
  }
  if (CTkTabClientItem* item = HitTest(pt)) item->Select();
}

void CXTPTabClientWnd::OnLButtonDblClk(UINT, CPoint pt) { OfferToFrame(WM_LBUTTONDBLCLK, pt); }
void CXTPTabClientWnd::OnRButtonDown(UINT, CPoint pt) { OfferToFrame(WM_RBUTTONDOWN, pt); }
void CXTPTabClientWnd::OnRButtonUp(UINT, CPoint pt) { OfferToFrame(WM_RBUTTONUP, pt); }

// ---------------------------------------------------------------------------
// Status bar

IMPLEMENT_DYNAMIC(CXTPStatusBar, CStatusBar)
CXTPStatusBar::CXTPStatusBar() = default;
CXTPStatusBar::~CXTPStatusBar() = default;

// A missing pane or a negative width is ignored. The width is kept in the pane's cxText, where
// GetPaneWidth reads it back, and UpdateParts then applies it.
void CXTPStatusBar::SetPaneWidth(int index, int width) {
  AFX_STATUSPANE* pane = Pane(index);
  if (!pane || width < 0) return;
  pane->cxText = width;
  UpdateParts();
}

int CXTPStatusBar::GetPaneWidth(int index) const {
  AFX_STATUSPANE* pane = Pane(index);
  return pane ? pane->cxText : 0;
}
