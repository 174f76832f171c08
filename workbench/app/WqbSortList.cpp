// The sortable report list and its header.
#include "WqbSortList.h"

#include <string.h>

#include <vector>

#include "WqbBatch.h"

// ---------------------------------------------------------------------------
// The arrow and the text room of a header item

SortArrowLines SortArrowGeometry(int right, int bottom, int ascending)
{
  const int R = right, Y = bottom;
  // d is a quarter of the height; the caller passes the item's own bottom.
  const int d = Y / 4;
  SortArrowLines a{};
  // Worked example for a right edge of 100 and a height of 20, so d is 5. Ascending, the highlight
  // runs (90,5), (95,14), (83,14) and the shadow (84,14), (90,4). Descending, the highlight runs
  // (94,5), (89,15) and the shadow (88,15), (84,5), (94,5).
  if (ascending) {
    a.highlight[0] = {R - 2 * d, d};
    a.highlight[1] = {R - d, Y - d - 1};
    a.highlight[2] = {R - 3 * d - 2, Y - d - 1};
    a.highlightCount = 3;
    a.shadow[0] = {R - 3 * d - 1, Y - d - 1};
    a.shadow[1] = {R - 2 * d, d - 1};
    a.shadowCount = 2;
  } else {
    a.highlight[0] = {R - d - 1, d};
    a.highlight[1] = {R - 2 * d - 1, Y - d};
    a.highlightCount = 2;
    a.shadow[0] = {R - 2 * d - 2, Y - d};
    a.shadow[1] = {R - 3 * d - 1, d};
    a.shadow[2] = {R - d - 1, d};
    a.shadowCount = 3;
  }
  return a;
}

RECT SortHeaderTextRect(const RECT& item, int pressed, int sorted)
{
  RECT r = item;
  if (pressed) {
    r.left += 1;
    r.right += 1;
    r.top += 2;
  }
  // An item 100 wide and 20 high gives d = 5: sorted and not pressed, its text runs from 5 to 80.
  // A narrow item can end with right below left, which DrawItem tests before it draws.
  const int d = (item.bottom - item.top) / 4;
  if (sorted) r.right -= 3 * d;
  r.left += d;
  r.right -= d;
  return r;
}

// ---------------------------------------------------------------------------
// CBufferFile

UINT CBufferFile::Read(void* buffer, UINT count)
{
  // m_at grows only by what was copied here, so it never passes the size and the subtraction
  // cannot wrap. A request beyond the end returns the shorter count.
  const size_t left = m_data.size() - m_at;
  const UINT n = count < left ? count : (UINT)left;
  if (n) memcpy(buffer, m_data.data() + m_at, n);
  m_at += n;
  return n;
}

BOOL CBufferFile::Write(const void* buffer, UINT count)
{
  const BYTE* p = (const BYTE*)buffer;
  m_data.insert(m_data.end(), p, p + count);
  return TRUE;
}

// ---------------------------------------------------------------------------
// CSortHeaderCtrl

void CSortHeaderCtrl::SetSortArrow(int column, BOOL ascending)
{
  m_sortColumn = column;
  m_ascending = ascending;
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  if (m_hWnd && GetItem(column, &item)) {
    // The flag makes the header call DrawItem for this column. The other format bits were read
    // first and are written back with it; a column sorted earlier keeps the flag and is then drawn
    // without an arrow.
    item.fmt |= HDF_OWNERDRAW;
    SetItem(column, &item);
  }
  if (m_hWnd) Invalidate();
}

void CSortHeaderCtrl::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    const int count = GetItemCount();
    ar << (int)count;
    for (int i = 0; i < count; ++i) {
      HDITEMW item{};
      item.mask = HDI_WIDTH;
      GetItem(i, &item);
      ar << (int)item.cxy;
    }
    return;
  }
  int count = 0;
  ar >> count;
  // Widths of another column set are refused here, before the count sizes the vector.
  if (ar.IsFailed() || count != GetItemCount()) return;
  std::vector<int> widths((size_t)count);
  for (int& w : widths) ar >> w;
  if (ar.IsFailed()) return;  // a short record changes nothing
  for (int i = 0; i < count; ++i) {
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = widths[(size_t)i];
    SetItem(i, &item);
  }
}

void CSortHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
  HDC dc = dis->hDC;
  // RestoreDC at the end undoes the font, colour, background mode and viewport changes made below.
  const int saved = ::SaveDC(dc);
  RECT item = dis->rcItem;
  ::FillRect(dc, &item, ::GetSysColorBrush(COLOR_3DFACE));

  wchar_t text[256] = {0};
  HDITEMW hd{};
  hd.mask = HDI_TEXT | HDI_FORMAT;
  hd.pszText = text;
  hd.cchTextMax = 255;
  GetItem((int)dis->itemID, &hd);
  UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX | DT_END_ELLIPSIS;
  if (hd.fmt & HDF_CENTER) flags |= DT_CENTER;
  else if (hd.fmt & HDF_RIGHT) flags |= DT_RIGHT;
  else flags |= DT_LEFT;

  const int sorted = (int)dis->itemID == m_sortColumn;
  RECT textRect = SortHeaderTextRect(item, (dis->itemState & ODS_SELECTED) != 0, sorted);
  if (textRect.right > textRect.left) {
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    HFONT font = (HFONT)SendMessage(WM_GETFONT);
    if (font) ::SelectObject(dc, font);
    ::DrawTextW(dc, text, -1, &textRect, flags);
  }
  if (sorted) {
    // The arrow in item coordinates: origin at the item's left and top.
    ::SetViewportOrgEx(dc, item.left, item.top, nullptr);
    const SortArrowLines a = SortArrowGeometry(item.right - item.left, item.bottom - item.top, m_ascending);
    HPEN light = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DHILIGHT));
    HPEN shadow = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DSHADOW));
    HGDIOBJ old = ::SelectObject(dc, light);
    ::Polyline(dc, a.highlight, a.highlightCount);
    ::SelectObject(dc, shadow);
    ::Polyline(dc, a.shadow, a.shadowCount);
    ::SelectObject(dc, old);
    ::DeleteObject(light);
    ::DeleteObject(shadow);
  }
  ::RestoreDC(dc, saved);
}

// ---------------------------------------------------------------------------
// CSortListCtrl

BEGIN_MESSAGE_MAP(CSortListCtrl, CListCtrl)
  ON_NOTIFY_REFLECT_EX(LVN_COLUMNCLICK, &CSortListCtrl::OnColumnClick)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

void CSortListCtrl::PreSubclassWindow()
{
  CListCtrl::PreSubclassWindow();
  AttachHeader();
}

// Can be called repeatedly: it subclasses the header only when the list has one and m_header holds
// no window yet. The header may not exist when PreSubclassWindow runs, so SetHeadings, Sort and
// LoadColumnWidths call it too.
void CSortListCtrl::AttachHeader()
{
  CHeaderCtrl* header = GetHeaderCtrl();
  if (header && header->m_hWnd && !m_header.m_hWnd) m_header.SubclassWindow(header->m_hWnd);
}

BOOL CSortListCtrl::SetHeadings(const wchar_t* text)
{
  AttachHeader();
  for (const auto& h : ParseListHeadings(text)) {
    // m_columns goes on counting across calls, so a second call adds its columns behind the first.
    // A failed insertion stops here and the columns already made stay.
    if (InsertColumn(m_columns, h.first, LVCFMT_LEFT, h.second) < 0) return FALSE;
    ++m_columns;
  }
  return TRUE;
}

// Each row keeps a copy of its cell texts as its data: the comparison reads
// them, never the list while it sorts.
int CSortListCtrl::AddItem(const wchar_t* text)
{
  int row = InsertItem(GetItemCount(), text);
  // The vector belongs to the row through its item data; OnDestroy deletes it.
  if (row >= 0) SetItemData(row, (DWORD_PTR) new std::vector<Qz_WString>{Qz_WString(text ? text : L"")});
  return row;
}

void CSortListCtrl::Sort(int column, BOOL ascending)
{
  m_sortColumn = column;
  m_ascending = ascending;
  AttachHeader();
  m_header.SetSortArrow(column, ascending);
  // SortItems hands Compare the item data of two rows, not their indexes, and Compare reads the
  // column and direction from this object, so both are set first.
  SortItems(&CSortListCtrl::Compare, (DWORD_PTR)this);
}

int CALLBACK CSortListCtrl::Compare(LPARAM a, LPARAM b, LPARAM self)
{
  auto* list = (CSortListCtrl*)self;
  auto* ta = (const std::vector<Qz_WString>*)a;
  auto* tb = (const std::vector<Qz_WString>*)b;
  size_t c = (size_t)list->m_sortColumn;
  const wchar_t* sa = ta && c < ta->size() ? (*ta)[c].GetString() : L"";
  const wchar_t* sb = tb && c < tb->size() ? (*tb)[c].GetString() : L"";
  return CompareListTexts(sa, sb, list->m_ascending);
}

BOOL CSortListCtrl::OnColumnClick(NMHDR* nm, LRESULT* result)
{
  int column = ((NMLISTVIEW*)nm)->iSubItem;
  // A second click on the sorted column reverses the order; another column starts ascending.
  Sort(column, column == m_sortColumn ? !m_ascending : TRUE);
  *result = 0;
  // TRUE keeps the reflected notification from going on to the parent window.
  return TRUE;
}

namespace {
const wchar_t kWidthsEntry[] = L"ColumnWidths";
}

void CSortListCtrl::SaveColumnWidths(const wchar_t* section)
{
  if (!m_header.m_hWnd || !AfxGetApp()) return;
  CBufferFile file;
  {
    CArchive ar(&file, CArchive::store);
    m_header.Serialize(ar);
    // Close flushes the archive's buffer into the file; the bytes are taken only after that.
    ar.Close();
  }
  AfxGetApp()->WriteProfileBinary(section, kWidthsEntry, (LPBYTE)file.Data().data(), (UINT)file.Data().size());
}

void CSortListCtrl::LoadColumnWidths(const wchar_t* section)
{
  AttachHeader();
  LPBYTE data = nullptr;
  UINT bytes = 0;
  if (!m_header.m_hWnd || !AfxGetApp() || !AfxGetApp()->GetProfileBinary(section, kWidthsEntry, &data, &bytes)) return;
  CBufferFile file(data, bytes);
  // GetProfileBinary allocates the block with new[]; the file has its own copy by now.
  delete[] data;
  CArchive ar(&file, CArchive::load);
  m_header.Serialize(ar);
}

void CSortListCtrl::OnDestroy()
{
  // The rows' texts are freed while the list can still be asked for its item data, that is before
  // the base class handles the message.
  for (int i = 0; i < GetItemCount(); ++i) delete (std::vector<Qz_WString>*)GetItemData(i);
  if (m_header.m_hWnd) m_header.UnsubclassWindow();
  CListCtrl::OnDestroy();
}
