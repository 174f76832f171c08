// Painting of the tree list: background, rows, tree lines, buttons, boxes,
// images, texts and grid, through an off-screen device context.
#include "mossglen/TreeListCtrl.h"
#include "TreeListHeader.h"
#include "TreeListDC.h"

// Paints the control from the background up. OnPaint() cuts the header out of the clip region and
// sends DrawCtrl() to an off-screen context or straight to the window. DrawItems() then walks the
// visible rows and DrawItem() their shown columns, with column 0 carrying tree lines, button,
// boxes and image. The drag image uses the same row code with m_bDrawDrag set, which changes what
// is filled and which texts appear. Horizontal offsets are computed in more than one method and
// have to stay in step. The slots here must match the order of the control's colour table.
enum {
  CLR_CUSTOMBK, CLR_BK, CLR_ODD, CLR_EVEN, CLR_DIS_CUSTOMBK, CLR_DIS_BK, CLR_DIS_ODD, CLR_DIS_EVEN,
  CLR_OTHERSEL, CLR_SEL, CLR_SELCELL, CLR_UNFOCUSSEL, CLR_OTHERSEL_TEXT, CLR_SEL_TEXT, CLR_SELCELL_TEXT,
  CLR_UNFOCUSSEL_TEXT, CLR_TEXT, CLR_GRID, CLR_TREELINE
};

// ---- CTreeListDC ----

CTreeListDC::CTreeListDC(CDC* target) : m_bPrint(target->IsPrinting()), m_hOldBitmap(nullptr), m_pTarget(target) {
  // When printing, the target's handles are borrowed and drawing goes straight through. Nothing is
  // created, so the destructor has nothing to copy or free.
  if (m_bPrint) {
    m_hDC = target->m_hDC;
    m_hAttribDC = target->m_hAttribDC;
    return;
  }
  ::GetClipBox(target->m_hDC, &m_rcBox);
  m_hDC = ::CreateCompatibleDC(target->m_hDC);
  m_hAttribDC = m_hDC;
  // The bitmap is made from the target, because a new memory context is monochrome until a bitmap
  // is selected. A clip box of (100, 40) to (300, 90) gives 200 by 50 pixels, and the origin set
  // below maps logical (100, 40) to pixel (0, 0), so callers keep using window coordinates.
  m_bitmap.Attach(::CreateCompatibleBitmap(target->m_hDC, m_rcBox.Width() > 0 ? m_rcBox.Width() : 1,
                                           m_rcBox.Height() > 0 ? m_rcBox.Height() : 1));
  m_hOldBitmap = (HBITMAP)::SelectObject(m_hDC, m_bitmap.GetSafeHandle());
  ::SetWindowOrgEx(m_hDC, m_rcBox.left, m_rcBox.top, nullptr);
}

CTreeListDC::~CTreeListDC() {
  if (m_bPrint) {
    // The handles belong to the target. Clearing them keeps the CDC destructor from deleting its
    // context.
    m_hDC = nullptr;
    m_hAttribDC = nullptr;
    return;
  }
  ::BitBlt(m_pTarget->m_hDC, m_rcBox.left, m_rcBox.top, m_rcBox.Width(), m_rcBox.Height(), m_hDC, m_rcBox.left,
           m_rcBox.top, SRCCOPY);
  ::SelectObject(m_hDC, m_hOldBitmap);
  ::DeleteDC(m_hDC);
  // The context is already deleted, so the handle is cleared before the base destructor would
  // delete it again.
  m_hDC = nullptr;
  m_hAttribDC = nullptr;
}

BOOL CTreeListDC::PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
BOOL CTreeListDC::RectVisible(LPCRECT r) const { return ::RectVisible(m_hDC, r); }
BOOL CTreeListDC::TextOut(int x, int y, LPCWSTR text, int count) { return ::TextOutW(m_hDC, x, y, text, count); }
BOOL CTreeListDC::ExtTextOut(int x, int y, UINT options, LPCRECT r, LPCWSTR text, UINT count, LPINT widths) {
  return ::ExtTextOutW(m_hDC, x, y, options, r, text, count, widths);
}
CSize CTreeListDC::TabbedTextOut(int x, int y, LPCWSTR text, int count, int tabs, LPINT tabStops, int origin) {
  LONG r = ::TabbedTextOutW(m_hDC, x, y, text, count, tabs, tabStops, origin);
  // The API packs the size in one value, with the width in the low word and the height in the high
  // word.
  return CSize(LOWORD(r), HIWORD(r));
}
int CTreeListDC::DrawText(LPCWSTR text, int count, LPRECT r, UINT format) {
  return ::DrawTextW(m_hDC, text, count, r, format);
}
int CTreeListDC::DrawTextEx(LPWSTR text, int count, LPRECT r, UINT format, LPDRAWTEXTPARAMS params) {
  return ::DrawTextExW(m_hDC, text, count, r, format, params);
}
BOOL CTreeListDC::GrayString(CBrush* brush, BOOL(CALLBACK* output)(HDC, LPARAM, int), LPARAM data, int count, int x,
                             int y, int w, int h) {
  return ::GrayStringW(m_hDC, brush ? (HBRUSH)brush->GetSafeHandle() : nullptr, output, data, count, x, y, w, h);
}
int CTreeListDC::Escape(int escape, int count, LPCSTR in, LPVOID out) { return ::Escape(m_hDC, escape, count, in, out); }

// ---- helpers ----

static void Fill(HDC dc, const RECT& r, COLORREF c) {
  // An empty rectangle is skipped. Otherwise the opaque option of ExtTextOutW paints the area
  // without a brush, which leaves c behind as the context's background colour.
  if (r.right <= r.left || r.bottom <= r.top) return;
  ::SetBkColor(dc, c);
  ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

static void Line(HDC dc, int x1, int y1, int x2, int y2) {
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
}

// Looks at the window's own style bit, so a disabled parent does not count. A null handle is
// treated as disabled.
static bool IsEnabledWnd(HWND w) { return w && !(::GetWindowLongW(w, GWL_STYLE) & WS_DISABLED); }

// ---- messages ----

BOOL CTreeListCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CTreeListCtrl::OnPaint() {
  CPaintDC paint(this);
  HPALETTE oldPal = nullptr;
  if (::GetDeviceCaps(paint.m_hDC, RASTERCAPS) & RC_PALETTE) {
    oldPal = ::SelectPalette(paint.m_hDC, (HPALETTE)m_Palette.GetSafeHandle(), FALSE);
    ::RealizePalette(paint.m_hDC);
  }
  ::ExcludeClipRect(paint.m_hDC, m_rcHeader.left, m_rcHeader.top, m_rcHeader.right, m_rcHeader.bottom);
  if (GetState(CTRLSTATE_BUFFERED)) {
    // The copy to the screen happens in this object's destructor, at the closing brace. It must
    // therefore end before the old palette is selected back and before the paint context closes.
    CTreeListDC dc(&paint);
    DrawCtrl(&dc);
  } else {
    DrawCtrl(&paint);
  }
  if (oldPal) ::SelectPalette(paint.m_hDC, oldPal, FALSE);
}

void CTreeListCtrl::DrawCtrl(CDC* dc) {
  CRect box;
  if (::GetClipBox(dc->m_hDC, &box) == NULLREGION || box.IsRectEmpty()) return;
  DrawBkgnd(dc, box);
  DrawItems(dc, box);
}

void CTreeListCtrl::DrawBkgnd(CDC* dc, CRect box) {
  bool enabled = IsEnabledWnd(m_hWnd);
  CBitmap* bmp = enabled ? &m_bmpBkgnd : &m_bmpBkDisable;
  // If the bitmap for the current state is missing, painting falls through to a solid colour.
  if ((m_dwStyle & TLSTYLE_BKBITMAP) && bmp->GetSafeHandle()) {
    DrawBkgndBmp(dc, box, bmp);
    return;
  }
  COLORREF c;
  if (m_dwStyle & TLSTYLE_BKCOLOR) c = m_crColors[enabled ? CLR_CUSTOMBK : CLR_DIS_CUSTOMBK];
  else c = m_crColors[enabled ? CLR_BK : CLR_DIS_BK];
  Fill(dc->m_hDC, box, c);
}

// Tiles move with horizontal scrolling, not with vertical scrolling.
void CTreeListCtrl::DrawBkgndBmp(CDC* dc, CRect box, CBitmap* bitmap) {
  BITMAP bm{};
  if (!::GetObjectW((HBITMAP)bitmap->GetSafeHandle(), sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
  HDC h = dc->m_hDC;
  int saved = ::SaveDC(h);
  ::IntersectClipRect(h, box.left, box.top, box.right, box.bottom);
  HDC mem = ::CreateCompatibleDC(h);
  HGDIOBJ old = ::SelectObject(mem, bitmap->GetSafeHandle());
  // Starts at or left of the edge so that the tiles follow the scroll position. With scroll
  // position 250 and a 64 pixel tile, the first one is drawn at -58.
  int startX = -(GetScrollPos(SB_HORZ) % bm.bmWidth);
  for (int y = 0; y < m_rcClient.bottom; y += bm.bmHeight)
    for (int x = startX; x < m_rcClient.right; x += bm.bmWidth) ::BitBlt(h, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::RestoreDC(h, saved);
}

COLORREF CTreeListCtrl::RowFill(int row) const {
  bool enabled = IsEnabledWnd(m_hWnd);
  if (m_dwStyle & TLSTYLE_ALTROWS) {
    // The parity is that of the row's index in the list, not of its place on screen, so the
    // stripes move with the items when scrolling.
    if (enabled) return m_crColors[(row & 1) ? CLR_ODD : CLR_EVEN];
    return m_crColors[(row & 1) ? CLR_DIS_ODD : CLR_DIS_EVEN];
  }
  return m_crColors[enabled ? CLR_BK : CLR_DIS_BK];
}

// The grid pen, the control's font and transparent text for row painting.
void CTreeListCtrl::BeginRowPainting(HDC h, HGDIOBJ* oldPen, HGDIOBJ* oldFont) {
  *oldPen = ::SelectObject(h, ::CreatePen(PS_SOLID, 1, m_crColors[CLR_GRID]));
  *oldFont = ::SelectObject(h, m_Font.GetSafeHandle());
  ::SetBkMode(h, TRANSPARENT);
}

// Must follow BeginRowPainting() on the same context. Selecting the old pen returns the grid pen
// made there, which can be deleted once it is no longer selected.
void CTreeListCtrl::EndRowPainting(HDC h, HGDIOBJ oldPen, HGDIOBJ oldFont) {
  ::SelectObject(h, oldFont);
  ::DeleteObject(::SelectObject(h, oldPen));
}

void CTreeListCtrl::DrawItems(CDC* dc, CRect) {
  if (!m_pRootItem->m_pChild) return;
  HDC h = dc->m_hDC;
  HGDIOBJ oldPen, oldFont;
  BeginRowPainting(h, &oldPen, &oldFont);
  int rows = GetVisibleCount();
  int top = GetTopIndex();
  // One row more than fits is included, so a row cut off at the bottom is still painted.
  int last = top + m_rcTreeList.Height() / m_nItemHeight + 1;
  int lastItemRow = last < rows - 1 ? last : rows - 1;
  // The rows are as wide as all columns together and shifted left by the scroll position, so one
  // rectangle moved down serves items and empty rows alike.
  CRect row(m_rcTreeList.left - GetScrollPos(SB_HORZ), m_rcTreeList.top, 0, m_rcTreeList.top + m_nItemHeight);
  row.right = row.left + GetWidth();
  CTreeListItem* item = GetTreeListItem(top);
  for (int i = top; i <= lastItemRow && item; i++) {
    if (!(m_dwStyle & TLSTYLE_BKBITMAP)) Fill(h, row, RowFill(i));
    DrawItem(dc, row, item);
    if ((m_dwStyle & TLSTYLE_HGRIDFULL) && row.right < m_rcClient.right) Line(h, row.right, row.bottom - 1, m_rcClient.right, row.bottom - 1);
    item = GetNextVisibleItem(item, TRUE);
    row.OffsetRect(0, m_nItemHeight);
  }
  // Closes the list with a line under the last item when the empty area has no grid of its own.
  // After the loop row.top is the bottom edge of that item.
  if (rows > 0 && (m_dwStyle & TLSTYLE_HGRID) && !(m_dwStyle & (TLSTYLE_HGRIDEMPTY | TLSTYLE_VGRIDEMPTY)))
    Line(h, row.left, row.top - 1, row.right - 1, row.top - 1);
  // Continues below the last item. The rectangle already stands at the first empty row, and the
  // index keeps counting so that alternating colours go on without a break.
  for (int i = rows; i <= last; i++) {
    if (!(m_dwStyle & TLSTYLE_BKBITMAP)) Fill(h, row, RowFill(i));
    DrawGrid(dc, row);
    if ((m_dwStyle & TLSTYLE_HGRIDEMPTY) && (m_dwStyle & TLSTYLE_HGRIDFULL) && row.right < m_rcClient.right)
      Line(h, row.right, row.bottom - 1, m_rcClient.right, row.bottom - 1);
    row.OffsetRect(0, m_nItemHeight);
  }
  EndRowPainting(h, oldPen, oldFont);
}

// ---- the item drag image ----

// Rows firstRow .. firstRow + count - 1 with the drag image's rules; row 0's
// top at rowZeroTop; rows past the end get the empty-area grid.
void CTreeListCtrl::DrawDragRows(CDC* dc, int firstRow, int count, int rowZeroTop, int left) {
  HDC h = dc->m_hDC;
  HGDIOBJ oldPen, oldFont;
  BeginRowPainting(h, &oldPen, &oldFont);
  // Switches the item methods to the rules of the drag image. It has to be reset below, or normal
  // painting would leave out unselected texts.
  m_bDrawDrag = TRUE;
  int rows = GetVisibleCount();
  CTreeListItem* item = GetTreeListItem(firstRow);
  for (int i = firstRow; i < firstRow + count; i++) {
    CRect row(left, rowZeroTop + i * m_nItemHeight, left + GetWidth(), rowZeroTop + (i + 1) * m_nItemHeight);
    if (i < rows && item) {
      DrawItem(dc, row, item);
      item = GetNextVisibleItem(item, TRUE);
    } else {
      DrawGrid(dc, row);
    }
  }
  m_bDrawDrag = FALSE;
  EndRowPainting(h, oldPen, oldFont);
}

void CTreeListCtrl::DrawDragImage(CDC* dc, CRect picture) {
  int hw = picture.Width() / 2, hh = picture.Height() / 2;
  int header = m_pHeader ? m_pHeader->GetVisibleHeight() : 0;
  // Places row 0 so that the press point falls on the centre of the picture. With a header of 20,
  // top row 0, height 20, a press at y 50 and half height 160, y0 is 130; row 1, which was
  // pressed, spans 150 to 170 and so covers 160.
  int y0 = header - GetTopIndex() * m_nItemHeight - m_ptPress.y + hh;
  // Rows above the picture are skipped. A y0 of -470 with rows of 20 starts at row 23, whose top
  // lies at -10. A positive y0 gives a negative value here, which is raised to 0.
  int first = -(y0 / m_nItemHeight);
  if (first < 0) first = 0;
  int x = hw - GetScrollPos(SB_HORZ) - m_ptPress.x;
  DrawDragRows(dc, first, picture.Height() / m_nItemHeight + 2, y0, x);
}

void CTreeListCtrl::DrawDragRow(CDC* dc, CRect row) {
  int r = GetTreeListItem(GetSelectedItem());
  if (r < 0) return;
  // DrawDragRows() adds r * m_nItemHeight again, so subtracting it here makes row r land exactly
  // on the given rectangle.
  DrawDragRows(dc, r, 1, row.top - r * m_nItemHeight, row.left - GetScrollPos(SB_HORZ));
}

BOOL CTreeListCtrl::HasSelectedAncestor(CTreeListItem* item) const {
  // The walk stops at the hidden root, so the state of the root never counts as a selection.
  for (CTreeListItem* p = item->m_pParent; p && p != m_pRootItem; p = p->m_pParent)
    if (p->m_dwState & ITEMSTATE_SELECTED) return TRUE;
  return FALSE;
}

void CTreeListCtrl::DrawGrid(CDC* dc, CRect row) {
  HDC h = dc->m_hDC;
  int x = row.left;
  for (INT_PTR i = 0; i < m_arShows.GetSize(); i++) {
    int col = m_arShows[i];
    int w = m_arColumns[col]->m_nWidth;
    if (w > 0) {
      CRect cell(x, row.top, x + w, row.bottom);
      if (m_dwStyle & TLSTYLE_HGRIDEMPTY) {
        // Column 0 follows TLSTYLE_TREEGRID, and its line ends one pixel earlier than in the other
        // columns.
        if (col != 0) Line(h, cell.left, cell.bottom - 1, cell.right, cell.bottom - 1);
        else if (m_dwStyle & TLSTYLE_TREEGRID) Line(h, cell.left, cell.bottom - 1, cell.right - 1, cell.bottom - 1);
      }
      if (m_dwStyle & TLSTYLE_VGRIDEMPTY) Line(h, cell.right - 1, cell.bottom - 1, cell.right - 1, cell.top - 1);
    }
    // m_arShows holds column indexes in display order, so x is advanced by shown columns and not
    // by column number.
    x += w;
  }
}

void CTreeListCtrl::DrawItem(CDC* dc, CRect row, CTreeListItem* item) {
  DrawItemBkgnd(dc, row, item);
  int x = row.left;
  for (INT_PTR i = 0; i < m_arShows.GetSize(); i++) {
    int col = m_arShows[i];
    int w = m_arColumns[col]->m_nWidth;
    if (w > 0) {
      CRect cell(x, row.top, x + w, row.bottom);
      if (col == 0) {
        if (m_dwStyle & TLSTYLE_TREE) DrawItemTree(dc, cell, item, col);
        else DrawItemMain(dc, cell, item, col);
      } else {
        DrawItemList(dc, cell, item, col);
      }
    }
    x += w;
  }
  // The focus frame comes last, since the cell fills would cover it, and it stops short of the
  // grid lines.
  if (item == m_pFocusItem) {
    CRect f = row;
    if (m_dwStyle & TLSTYLE_HGRID) f.bottom--;
    if (m_dwStyle & TLSTYLE_VGRID) f.right--;
    bool enabled = IsEnabledWnd(m_hWnd);
    bool custom = (m_dwStyle & (TLSTYLE_BKBITMAP | TLSTYLE_BKCOLOR)) != 0;
    COLORREF bk = enabled ? m_crColors[custom ? CLR_CUSTOMBK : CLR_BK] : m_crColors[custom ? CLR_DIS_CUSTOMBK : CLR_DIS_BK];
    if (m_bDrawDrag) bk = m_crColors[CLR_CUSTOMBK];
    ::SetTextColor(dc->m_hDC, m_crColors[CLR_TEXT]);
    ::SetBkColor(dc->m_hDC, bk);
    ::DrawFocusRect(dc->m_hDC, &f);
  }
}

// Whether the item is drawn as the first of the selection.
static bool IsFirstSelected(const CArray<CTreeListItem*, CTreeListItem*>& sel, CTreeListItem* item) {
  // The first entry of the selection has its own colours and images; the other selected items are
  // drawn differently in multiple selection.
  return sel.GetSize() && sel[0] == item;
}

void CTreeListCtrl::DrawItemBkgnd(CDC* dc, CRect row, CTreeListItem* item) {
  CRect r = row;
  if (m_dwStyle & TLSTYLE_HGRID) r.bottom--;
  if (m_dwStyle & TLSTYLE_VGRID) r.right--;
  COLORREF fill;
  bool doFill = false;
  if (m_bDrawDrag) {
    // The drag image fills selected rows only, around their boxes and image.
    if (!(item->m_dwState & ITEMSTATE_SELECTED)) return;
    // DrawItemExclude() narrows the clip region, so the context is saved here and restored right
    // after the fill. Otherwise the boxes and the image could not be drawn there later.
    int saved = ::SaveDC(dc->m_hDC);
    DrawItemExclude(dc, row, item);
    Fill(dc->m_hDC, r, m_crColors[GetState(CTRLSTATE_FOCUSED) ? CLR_OTHERSEL : CLR_UNFOCUSSEL]);
    ::RestoreDC(dc->m_hDC, saved);
    return;
  }
  // The drop target wins over the selection colours. It is filled whether or not the control has
  // the focus.
  if (item == m_pTargetItem) {
    fill = m_crColors[CLR_SELCELL];
    doFill = true;
  } else if ((item->m_dwState & ITEMSTATE_SELECTED) && (m_dwStyle & TLSTYLE_SELROW)) {
    if (GetState(CTRLSTATE_FOCUSED)) {
      // Without multiple selection a selected item always counts as the first.
      bool first = !(m_dwStyle & TLSTYLE_MULTISELECT) || IsFirstSelected(m_arSelects, item);
      fill = m_crColors[first ? CLR_SEL : CLR_OTHERSEL];
      doFill = true;
    } else if (m_dwStyle & TLSTYLE_SELUNFOCUSED) {
      fill = m_crColors[CLR_UNFOCUSSEL];
      doFill = true;
    }
  }
  if (!doFill) return;
  int saved = ::SaveDC(dc->m_hDC);
  // A selected row leaves its boxes and image on the row's own background. A target that is not
  // selected is filled across its whole width.
  if ((item->m_dwState & ITEMSTATE_SELECTED) && (m_dwStyle & TLSTYLE_SELROW)) DrawItemExclude(dc, row, item);
  Fill(dc->m_hDC, r, fill);
  ::RestoreDC(dc->m_hDC, saved);
}

void CTreeListCtrl::DrawItemExclude(CDC* dc, CRect row, CTreeListItem* item) {
  // Adds up the columns shown before column 0, which need not be the leftmost one.
  int left = row.left;
  for (INT_PTR i = 0; i < m_arShows.GetSize(); i++) {
    int col = m_arShows[i];
    if (col == 0) break;
    left += m_arColumns[col]->m_nWidth;
  }
  if (!IsDisplayed(0)) return;
  // Repeats the offsets of DrawItemTree() and DrawItemBoxes(), and a change there must be made
  // here too. On level 3 with lines, check box and image, the boxes start at 2 + 32 + 16 = 50 and
  // end at 82.
  int x = (m_dwStyle & TLSTYLE_TREE) ? left + 2 + (item->m_nLevel - 1) * 16 : left + 2;
  if ((m_dwStyle & TLSTYLE_TREE) && (m_dwStyle & (TLSTYLE_LINES | TLSTYLE_BUTTONS))) x += 16;
  int start = x;
  if ((m_dwStyle & TLSTYLE_CHECKBOX) && (item->m_dwState & ITEMSTATE_HASCHECK)) x += 16;
  if ((m_dwStyle & TLSTYLE_LOCKBOX) && (item->m_dwState & ITEMSTATE_HASLOCK)) x += 8;
  if ((m_dwStyle & TLSTYLE_IMAGE) && (item->m_dwState & ITEMSTATE_HASIMAGE)) x += 16;
  if (x > start) ::ExcludeClipRect(dc->m_hDC, start, row.top, x, row.bottom);
}

void CTreeListCtrl::DrawItemBoxes(CDC* dc, CRect inner, CTreeListItem* item, int& x) {
  HDC h = dc->m_hDC;
  bool blend = !m_bDrawDrag && (item == m_pTargetItem || item == m_pHoverItem);
  UINT style = ILD_TRANSPARENT | (blend ? ILD_BLEND25 : 0);
  int y16 = inner.top + (inner.Height() - 16) / 2;
  // Draws one image clipped to the cell, then moves x on by its width. The step is taken even when
  // no image can be drawn, so the text does not shift.
  auto draw = [&](CImageList* list, int image, int width) {
    if (list && list->GetSafeHandle() && image >= 0) {
      int saved = ::SaveDC(h);
      CRect clip(x, inner.top, x + width, inner.bottom);
      clip.IntersectRect(clip, inner);
      ::IntersectClipRect(h, clip.left, clip.top, clip.right, clip.bottom);
      ImageList_Draw(list->GetSafeHandle(), image, h, x, y16, style);
      ::RestoreDC(h, saved);
    }
    x += width;
  };
  if ((m_dwStyle & TLSTYLE_CHECKBOX) && (item->m_dwState & ITEMSTATE_HASCHECK)) draw(&m_imgCheck, item->GetCheck(), 16);
  if ((m_dwStyle & TLSTYLE_LOCKBOX) && (item->m_dwState & ITEMSTATE_HASLOCK)) draw(&m_imgLock, item->GetLock(), 8);
  if ((m_dwStyle & TLSTYLE_IMAGE) && (item->m_dwState & ITEMSTATE_HASIMAGE)) {
    bool first = IsFirstSelected(m_arSelects, item);
    bool open = (item->m_dwState & ITEMSTATE_EXPANDED) && item->m_pChild;
    // Image 0 is the normal one, 1 the expanded one, 2 the first selected one and 3 both at once.
    // An expanded item without children counts as closed, and without the tree style 0 and 2 alone
    // are used.
    int image = open ? (first ? item->m_nImage[3] : item->m_nImage[1]) : (first ? item->m_nImage[2] : item->m_nImage[0]);
    if (!(m_dwStyle & TLSTYLE_TREE)) image = first ? item->m_nImage[2] : item->m_nImage[0];
    draw(m_pImageList, image, 16);
  }
  // x is a reference, so the caller starts the text where the boxes ended. This gap depends on the
  // control's style and not on the item, which lines up the texts of items that have no image.
  if (m_dwStyle & (TLSTYLE_LOCKBOX | TLSTYLE_IMAGE)) x += 2;
}

void CTreeListCtrl::DrawItemTree(CDC* dc, CRect cell, CTreeListItem* item, int col) {
  CRect inner(cell.left + 2, cell.top, cell.right - 3, cell.bottom);
  if (inner.IsRectEmpty()) return;
  HDC h = dc->m_hDC;
  int L = cell.left;
  // Lines of the ancestors that have later siblings.
  for (int i = 1; i < item->m_nLevel; i++) {
    CTreeListItem* a = item;
    while (a->m_nLevel > i) a = a->m_pParent;
    // A vertical line passes through this row only where the ancestor on level i has a sibling
    // further down. On level 1 root lines must be switched on as well.
    if (a->m_pNext && (i != 1 || (m_dwStyle & TLSTYLE_ROOTLINES))) {
      CRect box(L + 2 + (i - 1) * 16, cell.top, L + 2 + i * 16, cell.bottom);
      DrawItemTreeLine(dc, cell, box, 9);
    }
  }
  int x = L + 2 + (item->m_nLevel - 1) * 16;
  if (m_dwStyle & (TLSTYLE_LINES | TLSTYLE_BUTTONS)) {
    CRect box(x, cell.top, x + 16, cell.bottom);
    DWORD parts;
    // The parts are bits: 1 up, 2 left, 4 right, 8 down. So 13 joins a previous and a next row, 5
    // ends a branch, 12 starts the first root item and 4 is a lone stub to the right.
    if (item->m_nLevel > 1) parts = item->m_pNext ? 13 : 5;
    else if (!(m_dwStyle & TLSTYLE_ROOTLINES)) parts = 4;
    else if (!item->m_pPrev) parts = item->m_pNext ? 12 : 4;
    else parts = item->m_pNext ? 13 : 5;
    DrawItemTreeLine(dc, cell, box, parts);
    if (m_dwStyle & TLSTYLE_BUTTONS) {
      // An item that was never expanded gets the dimmed plus even without children, as they may
      // come with the first expansion. Afterwards the button shows just for items that do have
      // children: 2 is a minus, 1 a plus.
      if (!(item->m_dwState & ITEMSTATE_EXPANDEDONCE)) DrawItemTreeButton(dc, cell, box, 4);
      else if (item->m_pChild) DrawItemTreeButton(dc, cell, box, (item->m_dwState & ITEMSTATE_EXPANDED) ? 2 : 1);
    }
    x += 16;
  }
  DrawItemBoxes(dc, inner, item, x);
  DrawItemTreeText(dc, CRect(x, cell.top, cell.right, cell.bottom), item, col);
  if (m_dwStyle & TLSTYLE_TREEGRID) Line(h, cell.left, cell.bottom - 1, cell.right - 1, cell.bottom - 1);
  if (m_dwStyle & TLSTYLE_VGRID) Line(h, cell.right - 1, cell.bottom - 1, cell.right - 1, cell.top - 1);
}

void CTreeListCtrl::DrawItemMain(CDC* dc, CRect cell, CTreeListItem* item, int col) {
  CRect inner(cell.left + 2, cell.top, cell.right - 3, cell.bottom);
  HDC h = dc->m_hDC;
  int x = cell.left + 2;
  if (!inner.IsRectEmpty()) DrawItemBoxes(dc, inner, item, x);
  DrawItemTreeText(dc, CRect(x, cell.top, cell.right, cell.bottom), item, col);
  if (m_dwStyle & TLSTYLE_TREEGRID) Line(h, cell.left, cell.bottom - 1, cell.right - 1, cell.bottom - 1);
  if (m_dwStyle & TLSTYLE_VGRID) Line(h, cell.right - 1, cell.bottom - 1, cell.right - 1, cell.top - 1);
}

void CTreeListCtrl::DrawItemList(CDC* dc, CRect cell, CTreeListItem* item, int col) {
  HDC h = dc->m_hDC;
  DrawItemTreeText(dc, cell, item, col);
  if (m_dwStyle & TLSTYLE_HGRID) Line(h, cell.left, cell.bottom - 1, cell.right, cell.bottom - 1);
  if (m_dwStyle & TLSTYLE_VGRID) Line(h, cell.right - 1, cell.bottom - 1, cell.right - 1, cell.top - 1);
}

void CTreeListCtrl::DrawItemTreeText(CDC* dc, CRect cell, CTreeListItem* item, int col) {
  // The bottom pixel row stays free for the grid line.
  CRect fill(cell.left, cell.top, cell.right, cell.bottom - 1);
  CRect text(cell.left + 2, cell.top, cell.right - 3, cell.bottom);
  if (fill.IsRectEmpty()) return;
  HDC h = dc->m_hDC;
  COLORREF textColor = m_crColors[CLR_TEXT];
  bool focused = GetState(CTRLSTATE_FOCUSED) != 0;
  // The drag image shows the texts of the selected items and their subtrees.
  if (m_bDrawDrag && !(item->m_dwState & ITEMSTATE_SELECTED) && !HasSelectedAncestor(item)) return;
  if (item == m_pTargetItem && !m_bDrawDrag) {
    textColor = m_crColors[CLR_SELCELL_TEXT];
  } else if (item->m_dwState & ITEMSTATE_SELECTED) {
    if (focused) {
      int slot;
      // Outside the first selected item no single cell is marked, so the selected column matters
      // for that item alone.
      if ((m_dwStyle & TLSTYLE_MULTISELECT) && !IsFirstSelected(m_arSelects, item)) slot = CLR_OTHERSEL;
      else if (col == m_iSelCol && (m_dwStyle & TLSTYLE_SELCOLUMN)) slot = CLR_SELCELL;
      else slot = CLR_SEL;
      Fill(h, fill, m_crColors[slot]);
      // Each selection fill has its text colour four slots later: CLR_SEL is 9 and CLR_SEL_TEXT is
      // 13.
      textColor = m_crColors[slot + 4];
    } else if (m_dwStyle & TLSTYLE_SELUNFOCUSED) {
      // With full row selection DrawItemBkgnd() has already filled the row in this colour, so just
      // the text colour is set.
      if (!(m_dwStyle & TLSTYLE_SELROW)) Fill(h, fill, m_crColors[CLR_UNFOCUSSEL]);
      textColor = m_crColors[CLR_UNFOCUSSEL_TEXT];
    }
  }
  // Tested after the fill, so a cell of 5 pixels or less still shows the selection although no
  // text fits.
  if (text.IsRectEmpty()) return;
  ::SetTextColor(h, textColor);
  ::SetBkMode(h, TRANSPARENT);
  UINT format = col < m_arColumns.GetSize() ? m_arColumns[col]->GetTextFormat() : DT_SINGLELINE | DT_VCENTER;
  // DT_NOPREFIX shows an ampersand as it stands instead of underlining the next letter.
  dc->DrawText(item->GetShownText(col), -1, &text, format | DT_NOPREFIX);
}

void CTreeListCtrl::DrawItemTreeLine(CDC* dc, CRect cell, CRect box, DWORD parts) {
  if (!(m_dwStyle & TLSTYLE_LINES)) return;
  HDC h = dc->m_hDC;
  CRect clip;
  clip.IntersectRect(cell, box);
  int cx = box.left + box.Width() / 2 - 1;
  int cy = box.top + box.Height() / 2 - 1;
  COLORREF c = m_crColors[CLR_TREELINE];
  // Dots are set pixel by pixel and tested against the cell, so lines in a narrow column do not
  // run into the next one.
  auto dot = [&](int x, int y) {
    if (clip.PtInRect(CPoint(x, y))) ::SetPixelV(h, x, y, c);
  };
  // Each arm starts at the centre and steps by 2. In a row of 20 the centre is 9, the downward
  // dots end at 19 and the next row's upward arm reaches 21, so the line continues evenly across
  // rows of even height.
  if (parts & 1)
    for (int y = cy; y >= box.top; y -= 2) dot(cx, y);
  if (parts & 8)
    for (int y = cy; y < box.bottom; y += 2) dot(cx, y);
  if (parts & 2)
    for (int x = cx; x >= box.left; x -= 2) dot(x, cy);
  if (parts & 4)
    for (int x = cx; x < box.right; x += 2) dot(x, cy);
}

void CTreeListCtrl::DrawItemTreeButton(CDC* dc, CRect cell, CRect box, DWORD kind) {
  HDC h = dc->m_hDC;
  int saved = ::SaveDC(h);
  CRect clip;
  clip.IntersectRect(cell, box);
  ::IntersectClipRect(h, clip.left, clip.top, clip.right, clip.bottom);
  int cx = box.left + box.Width() / 2 - 1;
  int cy = box.top + box.Height() / 2 - 1;
  // A square of 9 by 9 pixels around the same centre as the lines, since the right and bottom
  // edges are exclusive. It is filled first, which hides the dots behind the button.
  CRect sq(cx - 4, cy - 4, cx + 5, cy + 5);
  Fill(h, sq, IsEnabledWnd(m_hWnd) ? RGB(255, 255, 255) : RGB(208, 208, 208));
  HBRUSH frame = ::CreateSolidBrush(m_crColors[CLR_TREELINE]);
  ::FrameRect(h, &sq, frame);
  ::DeleteObject(frame);
  HPEN pen = ::CreatePen(PS_SOLID, 1, kind == 4 ? m_crColors[CLR_TREELINE] : RGB(0, 0, 0));
  HGDIOBJ old = ::SelectObject(h, pen);
  // LineTo() leaves out its end point, so the bar covers the five pixels from cx - 2 to cx + 2.
  // Kinds other than 2 get the upright bar too, which turns the minus into a plus.
  Line(h, cx - 2, cy, cx + 3, cy);
  if (kind != 2) Line(h, cx, cy - 2, cx, cy + 3);
  ::SelectObject(h, old);
  ::DeleteObject(pen);
  ::RestoreDC(h, saved);
}
