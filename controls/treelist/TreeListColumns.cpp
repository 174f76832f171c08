// The tree list's columns, their display order and the sort list.
#include "mossglen/TreeListCtrl.h"
#include "TreeListHeader.h"

// A maximum width of 0 means no upper limit. InsertColumn overwrites the format, image and widths,
// while the modify kind stays MODIFY_STATIC until SetColumnModify changes it.
CTreeListColumnInfo::CTreeListColumnInfo()
    : m_dwFormat(COLFMT_DEFAULT), m_dwModify(MODIFY_STATIC), m_nMinWidth(0), m_nMaxWidth(0), m_nWidth(30),
      m_nImage(-1), m_nTrackWidth(0), m_nTrackPos(0) {}

CTreeListColumnInfo::~CTreeListColumnInfo() {}

// Turns the column's format bits into DrawText flags. The first match wins, in the order left,
// right, center, and without any of them the text goes left. Only left-aligned text gets an
// ellipsis. DT_SINGLELINE is in every result because DrawText honours DT_VCENTER and DT_BOTTOM
// only for single lines.
UINT CTreeListColumnInfo::GetTextFormat() const {
  UINT f;
  if (m_dwFormat & COLFMT_TEXTLEFT) f = DT_SINGLELINE | DT_WORD_ELLIPSIS;
  else if (m_dwFormat & COLFMT_TEXTRIGHT) f = DT_SINGLELINE | DT_RIGHT;
  else if (m_dwFormat & COLFMT_TEXTCENTER) f = DT_SINGLELINE | DT_CENTER;
  else f = DT_SINGLELINE | DT_WORD_ELLIPSIS;
  // Nothing to add for the top, as DT_TOP is 0.
  if (m_dwFormat & COLFMT_TEXTTOP) {
  } else if (m_dwFormat & COLFMT_TEXTBOTTOM) f |= DT_BOTTOM;
  else f |= DT_VCENTER;
  return f;
}

// Works like GetTextFormat, but a caption with no horizontal bit is centered instead of
// left-aligned.
UINT CTreeListColumnInfo::GetCaptionFormat() const {
  UINT f;
  if (m_dwFormat & COLFMT_CAPTIONLEFT) f = DT_SINGLELINE | DT_WORD_ELLIPSIS;
  else if (m_dwFormat & COLFMT_CAPTIONRIGHT) f = DT_SINGLELINE | DT_RIGHT;
  else f = DT_SINGLELINE | DT_CENTER;
  if (m_dwFormat & COLFMT_CAPTIONTOP) {
  } else if (m_dwFormat & COLFMT_CAPTIONBOTTOM) f |= DT_BOTTOM;
  else f |= DT_VCENTER;
  return f;
}

// The index check shared by the column getters and setters. MFC's AfxThrowInvalidArgException does
// not return, so a bad index reaches callers as an exception; their null checks matter only if
// that call came back.
CTreeListColumnInfo* CTreeListCtrl::Column(int col) const {
  if (col < 0 || col >= m_arColumns.GetSize()) {
    AfxThrowInvalidArgException();
    return nullptr;
  }
  return m_arColumns[col];
}

// The display list decides here, not the column's COLFMT_HIDDEN bit.
BOOL CTreeListCtrl::IsDisplayed(int col) const {
  for (INT_PTR i = 0; i < m_arShows.GetSize(); i++)
    if (m_arShows[i] == col) return TRUE;
  return FALSE;
}

// Appends the column, so indexes already held in m_arShows and m_arSorts stay valid. The info
// object belongs to m_arColumns until DeleteColumn frees it.
BOOL CTreeListCtrl::InsertColumn(LPCWSTR caption, DWORD format, int width, int image, int minWidth, int maxWidth) {
  CTreeListColumnInfo* info = new CTreeListColumnInfo;
  info->m_strCaption = caption ? caption : L"";
  info->m_dwFormat = format;
  info->m_nWidth = width;
  info->m_nImage = image;
  info->m_nMinWidth = minWidth;
  info->m_nMaxWidth = maxWidth;
  int index = (int)m_arColumns.Add(info);
  if (!(format & COLFMT_HIDDEN)) m_arShows.Add(index);
  // A sortable column joins the sort list only if it also comes with a direction.
  if ((format & COLFMT_SORTABLE) && (format & (COLFMT_SORTASC | COLFMT_SORTDESC))) m_arSorts.Add(index);
  Layout();
  RepaintAll();
  return TRUE;
}

// Drops col from a list of column indexes and lowers the higher ones to match the shortened
// m_arColumns. Removing 1 from {2, 0, 1, 3} gives {1, 0, 2}. It runs backwards so that RemoveAt
// does not shift entries still to be visited.
static void RemoveIndex(CArray<int, int>& list, int col) {
  for (INT_PTR i = list.GetSize() - 1; i >= 0; i--) {
    if (list[i] == col) list.RemoveAt(i);
    else if (list[i] > col) list[i]--;
  }
}

// Every item loses its text of the column, so the later columns keep
// showing their own texts.
static void RemoveColumnText(CTreeListItem* item, int col) {
  for (; item; item = item->m_pNext) {
    // An item may hold fewer texts than there are columns; then it has nothing to remove.
    if (col < item->m_arTexts.GetSize()) item->m_arTexts.RemoveAt(col);
    RemoveColumnText(item->m_pChild, col);
  }
}

// The display list, the sort list and the item texts all go by column index, so each must be
// adjusted before Layout and RepaintAll use them again.
BOOL CTreeListCtrl::DeleteColumn(int col) {
  if (col < 0 || col >= m_arColumns.GetSize()) return FALSE;
  delete m_arColumns[col];
  m_arColumns.RemoveAt(col);
  RemoveIndex(m_arShows, col);
  RemoveIndex(m_arSorts, col);
  RemoveColumnText(m_pRootItem->m_pChild, col);
  // Deleting the last remaining column leaves -1, no column.
  if (m_iSelCol >= GetColumnCount()) m_iSelCol = GetColumnCount() - 1;
  Layout();
  RepaintAll();
  return TRUE;
}

DWORD CTreeListCtrl::SetColumnFormat(int col, DWORD add, DWORD remove) {
  CTreeListColumnInfo* c = Column(col);
  if (!c) return 0;
  DWORD old = c->m_dwFormat;
  // A bit given in both add and remove ends up cleared.
  c->m_dwFormat = (old | add) & ~remove;
  RepaintAll();
  return old;
}

DWORD CTreeListCtrl::GetColumnFormat(int col, DWORD) {
  CTreeListColumnInfo* c = Column(col);
  return c ? c->m_dwFormat : 0;
}

DWORD CTreeListCtrl::SetColumnModify(int col, DWORD kind) {
  CTreeListColumnInfo* c = Column(col);
  if (!c) return 0;
  DWORD old = c->m_dwModify;
  c->m_dwModify = kind;
  return old;
}

DWORD CTreeListCtrl::GetColumnModify(int col) {
  CTreeListColumnInfo* c = Column(col);
  return c ? c->m_dwModify : 0;
}

// The room an item needs in a column.
static int ItemNeed(CTreeListCtrl* ctrl, DWORD style, CTreeListItem* item, int col) {
  int need = ctrl->GetStringWidth(item->GetShownText(col)) + 2;
  // Only column 0 makes room for indentation, buttons, boxes and images. With tree and button
  // styles, a level 3 item with a 40-pixel text needs 40 + 2 + 32 + 16 = 90.
  if (col != 0) return need;
  if (style & TLSTYLE_TREE) need += (item->m_nLevel - 1) * 16;
  if (style & (TLSTYLE_LINES | TLSTYLE_BUTTONS)) need += 16;
  if ((style & TLSTYLE_CHECKBOX) && (item->m_dwState & ITEMSTATE_HASCHECK)) need += 16;
  if ((style & TLSTYLE_LOCKBOX) && (item->m_dwState & ITEMSTATE_HASLOCK)) need += 8;
  if ((style & TLSTYLE_IMAGE) && (item->m_dwState & ITEMSTATE_HASIMAGE)) need += 16;
  if (style & (TLSTYLE_LOCKBOX | TLSTYLE_IMAGE)) need += 2;
  return need;
}

// Widths -1 to -4 ask for a fit to the content: -1 and -3 start from minWidth, -2 and -4 from the
// caption plus 4, and the widest item visited can raise that. With -2, a 50-pixel caption, a
// widest item of 90 and a maximum of 80, the need goes from 54 to 90 and is cut to 80. The limits
// passed replace the stored ones, so 0 for both lifts earlier limits.
int CTreeListCtrl::SetColumnWidth(int col, int width, int minWidth, int maxWidth) {
  CTreeListColumnInfo* c = Column(col);
  if (!c) return 0;
  if (width <= -1 && width >= -4) {
    int need = (width == -1 || width == -3) ? minWidth : GetStringWidth(c->m_strCaption) + 4;
    for (CTreeListItem* item = GetRootItem(); item; item = GetNextVisibleItem(item, TRUE)) {
      int n = ItemNeed(this, m_dwStyle, item, col);
      if (n > need) need = n;
    }
    width = need;
  }
  if (minWidth < 0) minWidth = 0;
  if (maxWidth < 0) maxWidth = 0;
  if (width < minWidth) width = minWidth;
  if (maxWidth != 0) {
    // The minimum wins over a smaller maximum: limits 50 and 30 make the column exactly 50 wide.
    if (maxWidth < minWidth) maxWidth = minWidth;
    if (width > maxWidth) width = maxWidth;
  }
  c->m_nMinWidth = minWidth;
  c->m_nMaxWidth = maxWidth;
  c->m_nWidth = width;
  Layout();
  RepaintAll();
  return 0;
}

int CTreeListCtrl::GetColumnWidth(int col) {
  CTreeListColumnInfo* c = Column(col);
  return c ? c->m_nWidth : 0;
}

int CTreeListCtrl::SetColumnImage(int col, int image) {
  CTreeListColumnInfo* c = Column(col);
  if (!c) return -1;
  int old = c->m_nImage;
  c->m_nImage = image;
  RepaintAll();
  return old;
}

int CTreeListCtrl::GetColumnImage(int col) {
  CTreeListColumnInfo* c = Column(col);
  return c ? c->m_nImage : -1;
}

BOOL CTreeListCtrl::SetColumnText(int col, LPCWSTR text) {
  CTreeListColumnInfo* c = Column(col);
  if (!c) return FALSE;
  c->m_strCaption = text ? text : L"";
  RepaintAll();
  return TRUE;
}

// The pointer leads into the column's own string, so copy the text before changing the caption or
// deleting the column.
LPCWSTR CTreeListCtrl::GetColumnText(int col) {
  CTreeListColumnInfo* c = Column(col);
  return c ? c->m_strCaption.GetString() : nullptr;
}

BOOL CTreeListCtrl::SetColumnDefaultText(int col, LPCWSTR text) {
  CTreeListColumnInfo* c = Column(col);
  if (!c) return FALSE;
  c->m_strDefault = text ? text : L"";
  return TRUE;
}

LPCWSTR CTreeListCtrl::GetColumnDefaultText(int col) {
  CTreeListColumnInfo* c = Column(col);
  return c ? c->m_strDefault.GetString() : nullptr;
}

BOOL CTreeListCtrl::SetColumnOrderArray(int count, const int* order) {
  if (count < 0 || (count > 0 && !order)) return FALSE;
  // The whole array is checked before the old order is cleared, so a refused call changes nothing.
  // Columns left out of the array are no longer displayed, and a count of 0 hides them all.
  for (int i = 0; i < count; i++)
    if (order[i] < 0 || order[i] >= GetColumnCount()) return FALSE;
  m_arShows.RemoveAll();
  for (int i = 0; i < count; i++) m_arShows.Add(order[i]);
  if (m_pHeader && m_pHeader->GetSafeHwnd()) m_pHeader->Invalidate();
  RepaintAll();
  return TRUE;
}

// Returns how many indexes were copied, the smaller of count and the number of displayed columns,
// or 0 when out is null.
int CTreeListCtrl::GetColumnOrderArray(int* out, int count) {
  int n = 0;
  if (out)
    for (; n < count && n < m_arShows.GetSize(); n++) out[n] = m_arShows[n];
  RepaintAll();
  return n;
}
