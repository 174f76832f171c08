// The task panel as a toolbox: headers of every group, the items of the one
// expanded group below its header, a vertical scroll bar when they do not fit.
#include <tk/taskpanel.h>
#include "../commandbars/cbint.h"
#include <algorithm>
#include <windowsx.h>

// ---------------------------------------------------------------------------
// Items and groups

CTkTaskPanelItem::CTkTaskPanelItem(CTkTaskPanelGroup* group, UINT id, int image)
    : m_pGroup(group), m_nID(id), m_nImage(image) {
  m_strCaption = tkcb::TitleText(id);
}

CTkTaskPanelItem::~CTkTaskPanelItem() = default;

void CTkTaskPanelItem::SetCaption(LPCWSTR caption) {
  m_strCaption = caption ? caption : L"";
  m_pGroup->GetTaskPanel()->Changed();
}

void CTkTaskPanelItem::Select() {
  CXTPTaskPanel* panel = m_pGroup->GetTaskPanel();
  // Expanding comes first: it drops the focus of another group's item, and only items of the
  // expanded group have a row that Focus can scroll to. FALSE keeps the owner from being notified
  // of a change made by code.
  panel->Expand(m_pGroup, FALSE);
  panel->Focus(this, FALSE);
}

CTkTaskPanelGroup::CTkTaskPanelGroup(CXTPTaskPanel* panel, UINT id) : m_pPanel(panel), m_nID(id) {
  m_strCaption = tkcb::TitleText(id);
}

CTkTaskPanelGroup::~CTkTaskPanelGroup() {
  // The group owns its items, so pointers to them end with the group.
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) delete m_items[i];
}

void CTkTaskPanelGroup::SetCaption(LPCWSTR caption) {
  m_strCaption = caption ? caption : L"";
  m_pPanel->Changed();
}

CTkTaskPanelItem* CTkTaskPanelGroup::AddLinkItem(UINT id, int image) {
  auto* item = new CTkTaskPanelItem(this, id, image);
  m_items.Add(item);
  m_pPanel->Changed();
  return item;
}

CTkTaskPanelItem* CTkTaskPanelGroup::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? m_items[index] : nullptr;
}

int CTkTaskPanelGroup::IndexOf(const CTkTaskPanelItem* item) const {
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    if (m_items[i] == item) return (int)i;
  return -1;
}

// Collapsing acts only if this group is the expanded one; otherwise it would close a different
// group. Expand(nullptr) leaves just the headers.
void CTkTaskPanelGroup::SetExpanded(BOOL expanded) {
  if (expanded) m_pPanel->Expand(this, FALSE);
  else if (IsExpanded()) m_pPanel->Expand(nullptr, FALSE);
}

// Derived from the panel's single active pointer, so two groups can never be expanded at once.
BOOL CTkTaskPanelGroup::IsExpanded() const { return m_pPanel->GetActiveGroup() == this; }

// ---------------------------------------------------------------------------
// The panel

IMPLEMENT_DYNAMIC(CXTPTaskPanel, CWnd)

CXTPTaskPanel::CXTPTaskPanel() = default;

CXTPTaskPanel::~CXTPTaskPanel() {
  for (INT_PTR i = 0; i < m_groups.GetSize(); ++i) delete m_groups[i];
  m_groups.RemoveAll();
  if (m_hWnd) DestroyWindow();
}

BOOL CXTPTaskPanel::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  LPCWSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
  return CWnd::CreateEx(0, cls, nullptr, style | WS_CHILD | WS_VSCROLL | WS_TABSTOP, rect, parent, id);
}

void CXTPTaskPanel::SetImageList(HIMAGELIST list) {
  m_images.RemoveAll();
  if (list) m_images.SetImageList(list, 0);
  if (m_hWnd) Invalidate();
}

CTkTaskPanelGroup* CXTPTaskPanel::AddGroup(UINT id) {
  auto* group = new CTkTaskPanelGroup(this, id);
  m_groups.Add(group);
  // Also applies after a collapse: with m_pActive null, the next group added becomes the expanded
  // one.
  if (!m_pActive) m_pActive = group;  // one group is always expanded
  Changed();
  return group;
}

CTkTaskPanelGroup* CXTPTaskPanel::GetGroup(int index) const {
  return index >= 0 && index < GetGroupCount() ? m_groups[index] : nullptr;
}

void CXTPTaskPanel::RemoveGroup(int index) {
  CTkTaskPanelGroup* group = GetGroup(index);
  if (!group) return;
  // Focus and hot pointers into the group are cleared before its items are deleted.
  if (m_pFocused && m_pFocused->GetGroup() == group) m_pFocused = nullptr;
  if (m_pHot && m_pHot->GetGroup() == group) m_pHot = nullptr;
  m_groups.RemoveAt(index);
  // The first remaining group takes over: of A, B and C with B expanded, removing B expands A.
  if (m_pActive == group) m_pActive = m_groups.GetSize() ? m_groups[0] : nullptr;
  delete group;
  // The rows still point at the deleted group until this rebuilds them.
  Changed();
}

void CXTPTaskPanel::RemoveAllGroups() {
  while (GetGroupCount()) RemoveGroup(GetGroupCount() - 1);
}

// SendMessage returns only after the owner's handler has run, so that handler may change the panel
// before the caller continues.
void CXTPTaskPanel::Notify(WPARAM code, LPARAM lParam) {
  CWnd* owner = GetOwner();
  if (owner && owner->m_hWnd) owner->SendMessage(TKWM_TASKPANEL_NOTIFY, code, lParam);
}

void CXTPTaskPanel::Expand(CTkTaskPanelGroup* group, BOOL notify) {
  if (group == m_pActive) return;
  m_pActive = group;
  // A collapsed group has no rows, so its item cannot keep the focus. A null group clears any
  // focus.
  if (m_pFocused && m_pFocused->GetGroup() != group) m_pFocused = nullptr;
  m_nScroll = 0;
  Changed();
  // Sent last, when the new layout is already in place.
  if (notify && group) Notify(TKTPN_GROUPEXPANDED, (LPARAM)group);
}

void CXTPTaskPanel::Focus(CTkTaskPanelItem* item, BOOL notify) {
  if (item == m_pFocused) {
    if (notify && item) Notify(TKTPN_ITEMFOCUSED, (LPARAM)item);  // a pick of the focused item
    return;
  }
  m_pFocused = item;
  if (m_hWnd) {
    // Empty for a null item or one in a collapsed group, and then nothing is scrolled.
    CRect r = GetItemRect(item);
    CRect client;
    GetClientRect(&client);
    // Scroll it into view.
    if (!r.IsRectEmpty() && (r.top < 0 || r.bottom > client.bottom)) {
      // Rows are in client coordinates, so the overhang is the distance to scroll. In a client
      // area 200 high at scroll 40, an item at 210 to 230 gives 70, and one whose top is at -15
      // gives 25.
      m_nScroll = std::max(0, m_nScroll + (r.top < 0 ? (int)r.top : (int)(r.bottom - client.bottom)));
      Layout();
    }
    Invalidate();
  }
  if (notify && item) Notify(TKTPN_ITEMFOCUSED, (LPARAM)item);
}

void CXTPTaskPanel::Changed() {
  if (!m_hWnd) return;
  Layout();
  Invalidate();
}

int CXTPTaskPanel::RowHeight(BOOL header) {
  // A font 13 high gives headers of 23 and items of 20, where the lower limit applies.
  return header ? std::max(22, tkcb::GuiFontHeight(m_hWnd) + 10) : std::max(20, tkcb::GuiFontHeight(m_hWnd) + 6);
}

// Rebuilds m_rows from top to bottom, already shifted by the scroll position, so painting and hit
// testing use the same rectangles. Pointers returned by RowAt are invalid after this.
void CXTPTaskPanel::Layout() {
  m_rows.RemoveAll();
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  int header = RowHeight(TRUE), row = RowHeight(FALSE);
  int y = -m_nScroll;
  for (INT_PTR g = 0; g < m_groups.GetSize(); ++g) {
    CTkTaskPanelGroup* group = m_groups[g];
    m_rows.Add(Row{group, nullptr, CRect(0, y, client.right, y + header)});
    y += header;
    if (group != m_pActive) continue;
    for (int i = 0; i < group->GetItemCount(); ++i) {
      m_rows.Add(Row{group, group->GetItem(i), CRect(0, y, client.right, y + row)});
      y += row;
    }
  }
  // Adding the scroll back gives the full height whatever the position: three headers of 23 and
  // five items of 20 make 169; scrolled by 30, y ends at 139 and the sum is 169 again.
  m_nContent = y + m_nScroll;
  UpdateScroll();
}

void CXTPTaskPanel::UpdateScroll() {
  CRect client;
  GetClientRect(&client);
  int maxScroll = std::max(0, m_nContent - (int)client.Height());
  // Happens when the content shrinks or the window grows. Content height does not depend on the
  // scroll position, so the second Layout finds the value within range and the recursion ends.
  if (m_nScroll > maxScroll) {
    m_nScroll = maxScroll;
    Layout();
    return;
  }
  SCROLLINFO si{sizeof si};
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  // The range is inclusive. With content 169 and page 100, the bar's last position is 168 - 100 +
  // 1 = 69, the same as maxScroll. When the page covers the whole range, Windows hides the bar.
  si.nMax = std::max(0, m_nContent - 1);
  si.nPage = (UINT)client.Height();
  si.nPos = m_nScroll;
  ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

CRect CXTPTaskPanel::GetGroupRect(const CTkTaskPanelGroup* group) {
  // Rows are built on demand, so a caller may ask before the first layout. Without a window there
  // are none, and the result is empty.
  if (m_rows.GetSize() == 0) Layout();
  for (INT_PTR i = 0; i < m_rows.GetSize(); ++i)
    if (m_rows[i].group == group && !m_rows[i].item) return m_rows[i].rect;
  return CRect(0, 0, 0, 0);
}

// Header rows store a null item, so null is ruled out in the loop; otherwise it would match the
// first header.
CRect CXTPTaskPanel::GetItemRect(const CTkTaskPanelItem* item) {
  if (m_rows.GetSize() == 0) Layout();
  for (INT_PTR i = 0; i < m_rows.GetSize(); ++i)
    if (item && m_rows[i].item == item) return m_rows[i].rect;
  return CRect(0, 0, 0, 0);
}

const CXTPTaskPanel::Row* CXTPTaskPanel::RowAt(CPoint pt) {
  for (INT_PTR i = 0; i < m_rows.GetSize(); ++i)
    if (m_rows[i].rect.PtInRect(pt)) return &m_rows[i];
  return nullptr;
}

void CXTPTaskPanel::MoveFocus(int delta) {
  if (!m_pActive || m_pActive->GetItemCount() == 0) return;
  // Without a focused item, the start lies just outside the list: down from -1 reaches item 0, and
  // up from the count reaches the last item.
  int at = m_pFocused ? m_pActive->IndexOf(m_pFocused) : (delta > 0 ? -1 : m_pActive->GetItemCount());
  int next = std::min(std::max(at + delta, 0), m_pActive->GetItemCount() - 1);
  // At either end the clamped index equals the old one, and the owner gets no repeated
  // notification.
  if (next != at) Focus(m_pActive->GetItem(next), TRUE);
}

void CXTPTaskPanel::Paint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
  CFont* old = dc->SelectObject(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  dc->SetBkMode(TRANSPARENT);
  for (INT_PTR i = 0; i < m_rows.GetSize(); ++i) {
    const Row& row = m_rows[i];
    CRect r = row.rect;
    // Rows scrolled out of view stay in the list but need no drawing.
    if (r.bottom < 0 || r.top > client.bottom) continue;
    if (!row.item) {
      dc->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
      CRect line(r.left, r.bottom - 1, r.right, r.bottom);
      dc->FillSolidRect(&line, ::GetSysColor(COLOR_BTNSHADOW));
      dc->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
      CRect t(r.left + 6, r.top, r.right - 20, r.bottom);
      CString caption = (row.group == m_pActive ? L"- " : L"+ ") + row.group->GetCaption();
      dc->DrawText(caption, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
      continue;
    }
    BOOL focused = row.item == m_pFocused;
    if (focused) dc->FillSolidRect(&r, ::GetSysColor(COLOR_HIGHLIGHT));
    // The focused item already has a filled background, so the hot frame is left out there.
    if (row.item == m_pHot && !focused) {
      CRect frame = r;
      frame.DeflateRect(1, 1);
      dc->Draw3dRect(&frame, ::GetSysColor(COLOR_HIGHLIGHT), ::GetSysColor(COLOR_HIGHLIGHT));
    }
    int x = r.left + 8;
    if (row.item->GetImage() >= 0)
      m_images.Draw(dc, (UINT)row.item->GetImage(), CPoint(x, r.top + (r.Height() - 16) / 2));
    // The image column is kept even for items without an image, so all captions line up.
    x += 22;
    dc->SetTextColor(::GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    CRect t(x, r.top, r.right - 4, r.bottom);
    dc->DrawText(row.item->GetCaption(), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  // Restores the DC's own font before the DC goes back to the caller.
  dc->SelectObject(old);
}

LRESULT CXTPTaskPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = ::BeginPaint(m_hWnd, &ps);
      {
        // The inner block ends mem before EndPaint takes back the DC it was built on.
        CTkMemDC mem(CDC::FromHandle(hdc), CRect(ps.rcPaint), ::GetSysColor(COLOR_WINDOW));
        Paint(&mem);
      }
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Paint fills the background itself; erasing first would only flicker.
      return TRUE;
    case WM_SIZE:
      Layout();
      Invalidate();
      break;
    case WM_GETDLGCODE:
      // Inside a dialog, the arrow keys would otherwise move between controls and never reach
      // WM_KEYDOWN here.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: {
      // Changing the focus can run other handlers, so the row is looked up afterwards, when no
      // layout can have made it stale.
      SetFocus();
      const Row* row = RowAt(pt);
      if (!row) return 0;
      // A click on the header that is already expanded changes nothing and sends nothing, as
      // Expand returns early.
      if (!row->item) Expand(row->group, TRUE);
      else Focus(row->item, TRUE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const Row* row = RowAt(pt);
      CTkTaskPanelItem* hot = row ? row->item : nullptr;
      // One request lasts until WM_MOUSELEAVE, which clears the flag so that the next move asks
      // again.
      if (!m_bTracking) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, 0};
        m_bTracking = ::TrackMouseEvent(&tme);
      }
      if (hot != m_pHot) {
        m_pHot = hot;
        Invalidate(FALSE);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      m_bTracking = FALSE;
      if (m_pHot) {
        m_pHot = nullptr;
        Invalidate(FALSE);
      }
      return 0;
    case WM_KEYDOWN:
      // Keys not handled here go on to the base class.
      if (wParam == VK_DOWN) MoveFocus(1);
      else if (wParam == VK_UP) MoveFocus(-1);
      else if (wParam == VK_RETURN && m_pFocused) Focus(m_pFocused, TRUE);
      else break;
      return 0;
    case WM_MOUSEWHEEL: {
      int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      // One notch towards the user is -1 and moves the content by three rows, 60 pixels with rows
      // of 20. Only the top is limited here; UpdateScroll limits the bottom.
      m_nScroll = std::max(0, m_nScroll - notches * 3 * RowHeight(FALSE));
      Layout();
      Invalidate();
      return 0;
    }
    case WM_VSCROLL: {
      SCROLLINFO si{sizeof si};
      // SIF_ALL also fetches nTrackPos, the full 32-bit thumb position; the message itself carries
      // only 16 bits.
      si.fMask = SIF_ALL;
      ::GetScrollInfo(m_hWnd, SB_VERT, &si);
      int pos = m_nScroll, line = RowHeight(FALSE);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: pos -= line; break;
        case SB_LINEDOWN: pos += line; break;
        case SB_PAGEUP: pos -= (int)si.nPage; break;
        case SB_PAGEDOWN: pos += (int)si.nPage; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pos = si.nTrackPos; break;
        default: break;
      }
      m_nScroll = std::max(0, pos);
      Layout();
      Invalidate();
      return 0;
    }
  }
  // WM_SIZE and unused keys arrive here as well, so the base class still sees them.
  return CWnd::WindowProc(message, wParam, lParam);
}
