// The tab control of pages given by window, drawn in its paint manager's look.
#include <tk/tabs.h>
#include <algorithm>

// Runs a tab control whose pages are existing windows passed in by handle, painted either by the
// system or in a flat look. Pages live in the base class's list; a page without a lasting CWnd
// object is also wrapped in a CPageHolder, kept in m_holders until its tab is deleted, its window
// ends or the control is destroyed. The mouse handlers keep the hot tab in m_nHot, and deleting
// tabs here resets it to -1 because the indexes shift. Painting and erasing ask the paint manager
// first and fall back to Default() without the flat look.
IMPLEMENT_DYNAMIC(CXTPTabControl, CXTTabCtrl)

BEGIN_MESSAGE_MAP(CXTPTabControl, CXTTabCtrl)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSELEAVE, &CXTPTabControl::OnMouseLeave)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

// Holds a page window that has no object of ours: subclassed, so that the
// window's end reaches the tab control.
class CXTPTabControl::CPageHolder : public CWnd {
 public:
  explicit CPageHolder(CXTPTabControl* owner) : m_owner(owner) {}
  CXTPTabControl* m_owner;

 protected:
  void PostNcDestroy() override {
    // PageDestroyed deletes this object, so no member may be touched after the call.
    if (m_owner) m_owner->PageDestroyed(this);
    else delete this;
  }
};

CXTPTabControl::CXTPTabControl() = default;

// A holder outliving the control would call back into a dead owner when its page window ends.
CXTPTabControl::~CXTPTabControl() { ReleaseHolders(); }

int CXTPTabControl::InsertItem(int index, LPCWSTR caption, HWND page, int image) {
  if (!m_hWnd || !::IsWindow(page)) return -1;
  // FromHandlePermanent finds only lasting objects. A temporary one from FromHandle would be
  // deleted by MFC later and leave a dangling page pointer.
  CWnd* wnd = CWnd::FromHandlePermanent(page);
  CPageHolder* holder = nullptr;
  if (!wnd) {  // a window without an object of ours: held for as long as its tab
    holder = new CPageHolder(this);
    if (!holder->SubclassWindow(page)) {
      delete holder;
      return -1;
    }
    m_holders.Add(holder);
    wnd = holder;
  }
  int count = GetItemCount();
  // With three tabs, -1 and 7 both become 3, an append. It is settled here as well as in
  // AddControl because the final index is the return value.
  if (index < 0 || index > count) index = count;
  if (!AddControl(caption, wnd, index, image)) {
    if (holder) ReleaseHolder(holder);
    return -1;
  }
  return index;
}

// Accepts any page: one that is not in m_holders has its own object and is left alone. The cast is
// valid only because the list match comes first.
void CXTPTabControl::ReleaseHolder(CWnd* page) {
  for (INT_PTR i = 0; i < m_holders.GetSize(); i++) {
    if (m_holders[i] != page) continue;
    auto* holder = static_cast<CPageHolder*>(page);
    m_holders.RemoveAt(i);
    holder->m_owner = nullptr;
    // Gives the window its former procedure back and detaches it. Otherwise the CWnd destructor
    // would destroy the page window along with the holder.
    holder->UnsubclassWindow();
    delete holder;
    return;
  }
}

void CXTPTabControl::ReleaseHolders() {
  while (m_holders.GetSize() > 0) ReleaseHolder(m_holders[m_holders.GetSize() - 1]);
}

// Reached from the holder's PostNcDestroy, when the window is already gone. The tab goes first,
// then the list entry, and the holder last, since DeleteView still reads it.
void CXTPTabControl::PageDestroyed(CWnd* holder) {
  for (int i = 0; i < GetPageCount(); i++) {
    if (GetView(i) != holder) continue;
    if (m_hWnd) DeleteView(i);
    break;
  }
  for (INT_PTR i = 0; i < m_holders.GetSize(); i++)
    if (m_holders[i] == holder) m_holders.RemoveAt(i--);
  m_nHot = -1;
  delete holder;
}

BOOL CXTPTabControl::DeleteItem(int index) {
  CWnd* page = GetView(index);
  if (!m_hWnd || !page) return FALSE;
  DeleteView(index);
  // Has to follow DeleteView, which hides the page through this same object.
  ReleaseHolder(page);
  m_nHot = -1;
  if (m_hWnd) Invalidate();
  return TRUE;
}

BOOL CXTPTabControl::DeleteAllItems() {
  if (!m_hWnd) return FALSE;
  while (GetPageCount() > 0) DeleteView(GetPageCount() - 1);
  // Clears tabs that have no entry in the page list, which the loop above may leave.
  CTabCtrl::DeleteAllItems();
  ReleaseHolders();
  m_nHot = -1;
  return TRUE;
}

void CXTPTabControl::OnDestroy() {
  // A parent gets WM_DESTROY before its children are destroyed, so pages that are children of the
  // control are let go before their windows end.
  ReleaseHolders();
  CXTTabCtrl::OnDestroy();
}

BOOL CXTPTabControl::OnEraseBkgnd(CDC* dc) {
  if (!m_paintManager.IsFlatLook()) return (BOOL)Default();
  return TRUE;  // the flat look paints everything itself
}

void CXTPTabControl::OnPaint() {
  if (!m_paintManager.IsFlatLook()) {
    // The control must call BeginPaint itself. A CPaintDC made before this would validate the
    // update region and leave nothing to draw.
    Default();
    return;
  }
  CPaintDC dc(this);
  m_paintManager.DrawFlatTabs(&dc, this, m_paintManager.GetHotTracking() ? m_nHot : -1);
}

void CXTPTabControl::OnMouseMove(UINT, CPoint pt) {
  Default();
  TCHITTESTINFO hit{};
  hit.pt = pt;
  int hot = HitTest(&hit);
  // Moving within one tab ends here, without another repaint.
  if (hot == m_nHot) return;
  m_nHot = hot;
  if (hot >= 0) {
    // Leave tracking is used up by one WM_MOUSELEAVE, so it is requested again when the mouse
    // enters a tab.
    TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&tme);
  }
  if (m_paintManager.IsFlatLook() && m_paintManager.GetHotTracking()) Invalidate(FALSE);
}

LRESULT CXTPTabControl::OnMouseLeave(WPARAM, LPARAM) {
  Default();
  if (m_nHot < 0) return 0;
  m_nHot = -1;
  if (m_paintManager.IsFlatLook() && m_paintManager.GetHotTracking()) Invalidate(FALSE);
  return 0;
}

// ---------------------------------------------------------------------------
// The flat look

void CTkTabPaintManager::DrawFlatTabs(CDC* dc, CTabCtrl* tab, int hotItem) {
  CRect client;
  tab->GetClientRect(&client);
  COLORREF face = ::GetSysColor(COLOR_BTNFACE), window = ::GetSysColor(COLOR_WINDOW),
           shadow = ::GetSysColor(COLOR_BTNSHADOW), text = ::GetSysColor(COLOR_BTNTEXT),
           hot = ::GetSysColor(COLOR_HOTLIGHT), grey = ::GetSysColor(COLOR_GRAYTEXT);
  dc->FillSolidRect(&client, face);
  BOOL bottom = (tab->GetStyle() & TCS_BOTTOM) != 0;
  CRect display = client;
  TabCtrl_AdjustRect(tab->m_hWnd, FALSE, &display);
  // Puts the frame two pixels outside the page area, where the page does not cover it:
  // (4,24)-(296,196) becomes (2,22)-(298,198). Clipping to the client area keeps the edges
  // visible.
  display.InflateRect(2, 2);
  display &= client;
  dc->Draw3dRect(&display, shadow, shadow);

  HFONT font = (HFONT)tab->SendMessage(WM_GETFONT);
  HGDIOBJ oldFont = font ? dc->SelectObject((HGDIOBJ)font) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  HIMAGELIST images = (HIMAGELIST)tab->SendMessage(TCM_GETIMAGELIST);
  int selected = tab->GetCurSel();
  for (int i = 0; i < tab->GetItemCount(); i++) {
    CRect r;
    tab->GetItemRect(i, &r);
    wchar_t label[256] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = label;
    // One less than the buffer, so the zeroed last character still ends a label that was cut.
    item.cchTextMax = 255;
    tab->GetItem(i, &item);
    if (i == selected) {
      // Joined to the display area: no line between them.
      CRect s = r;
      // Widened over its neighbours and lengthened by two pixels towards the page area, so that
      // its fill covers the frame line drawn earlier.
      s.InflateRect(2, 0);
      if (bottom) s.top -= 2;
      else s.bottom += 2;
      dc->FillSolidRect(&s, window);
      dc->FillSolidRect(s.left, s.top, 1, s.Height(), shadow);
      dc->FillSolidRect(s.right - 1, s.top, 1, s.Height(), shadow);
      if (bottom) dc->FillSolidRect(s.left, s.bottom - 1, s.Width(), 1, shadow);
      else dc->FillSolidRect(s.left, s.top, s.Width(), 1, shadow);
    } else if (i + 1 != selected) {
      // The tab just before the selected one gets none, because the selected tab's own edge stands
      // there.
      dc->FillSolidRect(r.right - 1, r.top + 3, 1, r.Height() - 6, shadow);  // separator
    }
    CRect content = r;
    content.DeflateRect(6, 0);
    if (images && item.iImage >= 0) {
      int cx = 0, cy = 0;
      ::ImageList_GetIconSize(images, &cx, &cy);
      ::ImageList_Draw(images, item.iImage, dc->m_hDC, content.left, content.top + (content.Height() - cy) / 2,
                       ILD_TRANSPARENT);
      // Text starts after the image and a gap of three: a 16 pixel image moves it by 19.
      content.left += cx + 3;
    }
    // Grey for a disabled control wins over everything, and the selected tab is never drawn hot.
    COLORREF colour = !tab->IsWindowEnabled() ? grey : (i == hotItem && i != selected) ? hot : text;
    dc->SetTextColor(colour);
    dc->DrawText(label, -1, &content, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  // The font belongs to the tab control and must not stay selected in the caller's DC.
  if (oldFont) dc->SelectObject(oldFont);
}
