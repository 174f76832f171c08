// The drag-and-drop list.
#include "mossglen/DragDropListCtrl.h"

static const UINT_PTR kScrollTimer = 1;
static const UINT kScrollPeriod = 100;
static const COLORREF kDragMask = RGB(0, 255, 0);

BEGIN_MESSAGE_MAP(CDragDropListCtrl, CListCtrl)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CDragDropListCtrl::CDragDropListCtrl()
    : m_nDropIndex(-1), m_pDragImage(nullptr), m_nPrevDropIndex(-1), m_uPrevDropState(0), m_dwStyle(0),
      m_ScrollDirection(scrollNull), m_uScrollTimer(0) {}

// The window may already be gone at this point, which is why KillScrollTimer checks the handle
// before it stops the timer.
CDragDropListCtrl::~CDragDropListCtrl() {
  delete m_pDragImage;
  m_pDragImage = nullptr;
  KillScrollTimer();
}

// A text of any length.
static CString ItemText(HWND list, int row, int col) {
  CString s;
  // A result of size - 1 may be a cut-off text, so the buffer doubles until there is room to
  // spare. A text of 300 characters fills the first buffer with 255 and is read whole with 512.
  for (int size = 256;; size *= 2) {
    LVITEMW item{};
    item.iSubItem = col;
    item.cchTextMax = size;
    item.pszText = s.GetBuffer(size);
    int n = (int)::SendMessageW(list, LVM_GETITEMTEXTW, row, (LPARAM)&item);
    s.ReleaseBuffer(n);
    if (n < size - 1) return s;
  }
}

void CDragDropListCtrl::OnBeginDrag(NMHDR* hdr, LRESULT* result) {
  NMLISTVIEW* nm = (NMLISTVIEW*)hdr;
  m_nPrevDropIndex = -1;
  m_uPrevDropState = 0;
  m_anDragIndexes.RemoveAll();
  // The dragged rows are noted now, in ascending order, because selecting drop targets during the
  // drag changes the selection. DropItem works from this array.
  for (int i = -1; (i = ListView_GetNextItem(m_hWnd, i, LVNI_SELECTED)) >= 0;) m_anDragIndexes.Add((DWORD)i);
  DWORD style = (DWORD)::GetWindowLongW(m_hWnd, GWL_STYLE);
  // Under single selection, highlighting a drop row would deselect the dragged one. The style is
  // therefore lifted for the drag, and a nonzero m_dwStyle marks that it has to be put back.
  if (style & LVS_SINGLESEL) {
    m_dwStyle = style;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, (LONG)(style & ~LVS_SINGLESEL));
  }
  if (m_anDragIndexes.GetSize() > 0) {
    delete m_pDragImage;
    CPoint hot;
    m_pDragImage = CreateDragImageEx(&hot);
    if (m_pDragImage) {
      m_pDragImage->BeginDrag(0, hot);
      CPoint p = nm->ptAction;
      ClientToScreen(&p);
      CImageList::DragEnter(CWnd::GetDesktopWindow(), p);
      SetCapture();
    }
  }
  // No drag started: the list keeps its single selection.
  if (!m_pDragImage && m_dwStyle) {
    ::SetWindowLongW(m_hWnd, GWL_STYLE, (LONG)m_dwStyle);
    m_dwStyle = 0;
  }
  *result = 0;
}

// Paints the selected rows into one image and returns a list that the caller owns, or null if
// there is nothing to show or no bitmap could be made. The hot spot is the cursor relative to the
// rows' common rectangle: with that rectangle at (0, 40) and the cursor at (30, 47), it is (30,
// 7).
CImageList* CDragDropListCtrl::CreateDragImageEx(LPPOINT hotSpot) {
  CRect all;
  all.SetRectEmpty();
  for (int i = -1; (i = ListView_GetNextItem(m_hWnd, i, LVNI_SELECTED)) >= 0;) {
    CRect r;
    ListView_GetItemRect(m_hWnd, i, &r, LVIR_BOUNDS);
    all.UnionRect(all, r);
  }
  if (all.IsRectEmpty()) return nullptr;
  HDC listDC = ::GetDC(m_hWnd);
  HDC mem = ::CreateCompatibleDC(listDC);
  HBITMAP bmp = mem ? ::CreateCompatibleBitmap(listDC, all.Width(), all.Height()) : nullptr;
  ::ReleaseDC(m_hWnd, listDC);
  if (!mem || !bmp) {
    if (mem) ::DeleteDC(mem);
    return nullptr;
  }
  HGDIOBJ old = ::SelectObject(mem, bmp);
  // The background gets the mask colour, so gaps between rows that are not adjacent turn
  // transparent when the bitmap is added to the image list.
  HBRUSH mask = ::CreateSolidBrush(kDragMask);
  RECT fill{0, 0, all.Width(), all.Height()};
  ::FillRect(mem, &fill, mask);
  ::DeleteObject(mask);
  for (int i = -1; (i = ListView_GetNextItem(m_hWnd, i, LVNI_SELECTED)) >= 0;) {
    CRect r;
    ListView_GetItemRect(m_hWnd, i, &r, LVIR_BOUNDS);
    POINT up;
    HIMAGELIST one = ListView_CreateDragImage(m_hWnd, i, &up);
    if (!one) continue;
    int w = 0, h = 0;
    ImageList_GetIconSize(one, &w, &h);
    ImageList_DrawEx(one, 0, mem, r.left - all.left, r.top - all.top, w, r.Height(), CLR_NONE, CLR_NONE, ILD_NORMAL);
    ImageList_Destroy(one);
  }
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  CImageList* list = new CImageList;
  list->Create(all.Width(), all.Height(), ILC_COLOR24 | ILC_MASK, 1, 0);
  // The image list makes its own copy, so the bitmap can be deleted right after. It had to leave
  // the memory DC first, as a bitmap can be selected into just one DC at a time.
  ImageList_AddMasked(list->m_hImageList, bmp, kDragMask);
  ::DeleteObject(bmp);
  if (hotSpot) {
    CPoint c;
    ::GetCursorPos(&c);
    ScreenToClient(&c);
    hotSpot->x = c.x - all.left;
    hotSpot->y = c.y - all.top;
  }
  return list;
}

void CDragDropListCtrl::RestorePrevDropItemState() {
  if (m_nPrevDropIndex >= 0 && m_nPrevDropIndex < GetItemCount())
    ListView_SetItemState(m_hWnd, m_nPrevDropIndex, m_uPrevDropState, LVIS_SELECTED);
}

void CDragDropListCtrl::UpdateSelection(int row) {
  if (row >= 0 && row < GetItemCount()) {
    // The old row is restored before the new row's state is read. If the same row comes twice, its
    // own state is saved again and not the highlight put on it.
    RestorePrevDropItemState();
    m_nPrevDropIndex = row;
    m_uPrevDropState = ListView_GetItemState(m_hWnd, row, LVIS_SELECTED);
    ListView_SetItemState(m_hWnd, row, LVIS_SELECTED, LVIS_SELECTED);
    m_nDropIndex = row;
    UpdateWindow();
  } else {
    // With no row under the cursor, the drop goes to the end. The last highlighted row stays
    // marked until the next restore.
    m_nDropIndex = GetItemCount();
  }
}

void CDragDropListCtrl::SetScrollTimer(EScrollDirection direction) {
  // Mouse moves outside the rows call this repeatedly. A running timer is kept, so the moves
  // change the direction without restarting the 100 ms period.
  if (!m_uScrollTimer) m_uScrollTimer = SetTimer(kScrollTimer, kScrollPeriod, nullptr);
  m_ScrollDirection = direction;
}

void CDragDropListCtrl::KillScrollTimer() {
  if (!m_uScrollTimer) return;
  if (GetSafeHwnd()) KillTimer(kScrollTimer);
  m_uScrollTimer = 0;
  m_ScrollDirection = scrollNull;
}

void CDragDropListCtrl::OnMouseMove(UINT flags, CPoint pt) {
  if (IsDragging()) {
    CPoint screen = pt;
    ClientToScreen(&screen);
    CImageList::DragMove(screen);
    // The drag image is hidden while rows are repainted and shown again at the end; otherwise the
    // repaint and the image would spoil each other on screen.
    CImageList::DragShowNolock(FALSE);
    CRect wr;
    GetWindowRect(&wr);
    // Both the probe and the hit test use a fixed x near the left edge, so the cursor's height
    // alone picks the row, even when the cursor is beside the list.
    CPoint probe(wr.left + 8, screen.y);
    if (::WindowFromPoint(probe) == m_hWnd) {
      LVHITTESTINFO hit{};
      hit.pt = CPoint(8, pt.y);
      UpdateSelection(ListView_HitTest(m_hWnd, &hit));
    }
    CRect client;
    GetClientRect(&client);
    HWND header = ListView_GetHeader(m_hWnd);
    if (header && ::IsWindowVisible(header)) {
      CRect hr;
      ::GetWindowRect(header, &hr);
      // The header covers the top of the client area, so the zone that scrolls up begins at its
      // lower edge.
      client.top += hr.Height();
    }
    if (pt.y < client.top) SetScrollTimer(scrollUp);
    else if (pt.y > client.bottom) SetScrollTimer(scrollDown);
    else KillScrollTimer();
    CImageList::DragShowNolock(TRUE);
  } else {
    KillScrollTimer();
  }
  CListCtrl::OnMouseMove(flags, pt);
}

void CDragDropListCtrl::OnTimer(UINT_PTR id) {
  if (id != kScrollTimer || !IsDragging()) {
    CListCtrl::OnTimer(id);
    return;
  }
  // The target moves one row per tick along with the scrolling, since no mouse move arrives to
  // update it while the cursor is held still.
  int target = m_ScrollDirection == scrollUp ? m_nDropIndex - 1 : m_nDropIndex + 1;
  // Held above the list, the target stops at the first row (no row there
  // would mean a drop at the end).
  if (m_ScrollDirection == scrollUp && target < 0) target = 0;
  CImageList::DragShowNolock(FALSE);
  SendMessage(WM_VSCROLL, m_ScrollDirection == scrollUp ? SB_LINEUP : SB_LINEDOWN, 0);
  UpdateSelection(target);
  CImageList::DragShowNolock(TRUE);
}

void CDragDropListCtrl::OnLButtonUp(UINT flags, CPoint pt) {
  if (IsDragging()) {
    // The drag is wound up completely, image included, before DropItem changes any rows, so the
    // list repaints without the drag image on top.
    KillScrollTimer();
    ::ReleaseCapture();
    CImageList::DragLeave(CWnd::GetDesktopWindow());
    CImageList::EndDrag();
    delete m_pDragImage;
    m_pDragImage = nullptr;
    DropItem();
  }
  CListCtrl::OnLButtonUp(flags, pt);
}

void CDragDropListCtrl::DropItem() {
  // The highlight on the drop row is undone first, or it would be copied as that row's own state
  // if the row is one of those being moved.
  RestorePrevDropItemState();
  int count = GetItemCount();
  // An index equal to the row count means insertion after the last row.
  if (m_nDropIndex < 0 || m_nDropIndex > count - 1) m_nDropIndex = count;
  HWND header = ListView_GetHeader(m_hWnd);
  int columns = header ? Header_GetItemCount(header) : 1;
  if (columns < 1) columns = 1;
  // Each row is moved by inserting a copy and deleting the source, which shifts the rows between
  // them. Moving rows 0 and 1 of A B C D E to index 3 first gives B C A D E; the second index
  // drops from 1 to 0, and the next insertion at 3 gives C A B D E.
  for (INT_PTR k = 0; k < m_anDragIndexes.GetSize(); k++) {
    int j = (int)m_anDragIndexes[k];
    if (j < 0 || j >= GetItemCount()) continue;
    CString text = ItemText(m_hWnd, j, 0);
    LVITEMW item{};
    item.mask = LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    item.iItem = j;
    item.stateMask = LVIS_FOCUSED | LVIS_SELECTED | LVIS_DROPHILITED | LVIS_STATEIMAGEMASK;
    GetItem(&item);
    BOOL checked = GetCheck(j);
    ListView_SetItemState(m_hWnd, j, 0, LVIS_SELECTED);
    // Text is added to the mask after GetItem, which was given no text buffer. The string must
    // stay alive until InsertItem has read it.
    item.mask |= LVIF_TEXT;
    item.pszText = (LPWSTR)text.GetString();
    item.iItem = m_nDropIndex;
    item.iSubItem = 0;
    int copy = InsertItem(&item);
    if (checked) SetCheck(copy, TRUE);
    // A copy inserted at or above the source pushes the source down one row. The other columns and
    // the deletion below must use this new index.
    if (m_nDropIndex <= j) j++;
    for (int c = 1; c < columns; c++) {
      CString sub = ItemText(m_hWnd, j, c);
      ListView_SetItemText(m_hWnd, copy, c, (LPWSTR)sub.GetString());
    }
    ListView_DeleteItem(m_hWnd, j);
    for (INT_PTR n = k + 1; n < m_anDragIndexes.GetSize(); n++) {
      int v = (int)m_anDragIndexes[n];
      if (v > j && v < m_nDropIndex) m_anDragIndexes[n] = (DWORD)(v - 1);
      else if (v > m_nDropIndex && v < j) m_anDragIndexes[n] = (DWORD)(v + 1);
    }
    // After an upward move the next row belongs below the copy just made. After a downward move
    // the deletion has already pulled the copy up, so the same index is right.
    if (m_nDropIndex < j) m_nDropIndex++;
  }
  if (m_dwStyle) {
    ::SetWindowLongW(m_hWnd, GWL_STYLE, (LONG)m_dwStyle);
    m_dwStyle = 0;
  }
}
