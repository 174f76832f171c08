// The list-view tree control of the history dialogs.
#include "TreeListCtrl.h"

namespace {

// iIndent counts image widths, so this has to equal the width of the small images. OnClick turns a
// level into pixels with it: the indentation of level 2 ends at x = 32.
constexpr int kIndentPixels = 16;
constexpr COLORREF kTransparent = RGB(255, 0, 0);

}  // namespace

BEGIN_MESSAGE_MAP(CTreeListCtrl, CListCtrl)
  ON_NOTIFY_REFLECT(NM_CLICK, &CTreeListCtrl::OnClick)
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
END_MESSAGE_MAP()

CTreeListCtrl::CTreeListCtrl() {}

CTreeListCtrl::~CTreeListCtrl() {}

void CTreeListCtrl::PreSubclassWindow() {
  CListCtrl::PreSubclassWindow();
  SetExtendedStyle(LVS_EX_FULLROWSELECT);
  // Created once and kept in the member, so subclassing again sets the same images.
  if (!m_stateImages.GetSafeHandle()) m_stateImages.Create(IDB_TREELIST_STATE, 16, 1, kTransparent);
  SetImageList(&m_stateImages, LVSIL_STATE);
}

// Rows keep the index of their record in lParam, so records are only appended and never moved.
// Without a window the record is stored but gets no row.
int CTreeListCtrl::AddRecord(LPCWSTR label, int image, int level, int data) {
  Record record;
  record.level = level;
  record.image = image;
  record.data = data;
  CHeaderCtrl* header = GetSafeHwnd() ? GetHeaderCtrl() : nullptr;
  int columns = header ? (int)::SendMessageW(header->GetSafeHwnd(), HDM_GETITEMCOUNT, 0, 0) : 0;
  record.texts.assign(columns > 0 ? columns : 1, CString());
  record.texts[0] = label ? label : L"";
  // Leaves start collapsed too; expanding one changes its flag and box but adds no row.
  record.collapsed = true;
  m_records.push_back(record);
  int index = (int)m_records.size() - 1;
  // The list view appends an item whose index is past the end. With levels 0, 1, 0 and nothing
  // expanded, the third record asks for row 2 and becomes row 1.
  if (level == 0 && GetSafeHwnd()) InsertRow(index, index);
  return index;
}

void CTreeListCtrl::SetRecordText(int record, int column, LPCWSTR text) {
  if (record < 0 || record >= (int)m_records.size() || column < 0) return;
  std::vector<CString>& texts = m_records[record].texts;
  // Columns between the old end and this one get empty texts.
  if (column >= (int)texts.size()) texts.resize(column + 1);
  texts[column] = text ? text : L"";
  // A record under a collapsed parent has no row; InsertRow shows the stored text once it gets
  // one.
  int row = RowOfRecord(record);
  if (row >= 0) SetItemText(row, column, texts[column]);
}

int CTreeListCtrl::GetRecordData(int row) const {
  int record = RecordOfRow(row);
  return record < 0 ? -1 : m_records[record].data;
}

int CTreeListCtrl::GetRecordLevel(int record) const {
  return record >= 0 && record < (int)m_records.size() ? m_records[record].level : -1;
}

BOOL CTreeListCtrl::IsRecordCollapsed(int record) const {
  return record >= 0 && record < (int)m_records.size() && m_records[record].collapsed;
}

CString CTreeListCtrl::GetRecordText(int record, int column) const {
  if (record < 0 || record >= (int)m_records.size()) return CString();
  const std::vector<CString>& texts = m_records[record].texts;
  return column >= 0 && column < (int)texts.size() ? texts[column] : CString();
}

int CTreeListCtrl::RecordOfRow(int row) const {
  if (row < 0 || !GetSafeHwnd()) return -1;
  LVITEMW item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!GetItem(&item)) return -1;
  int record = (int)item.lParam;
  // Checked against the table, so that callers may index m_records with an answer that is not
  // negative.
  return record >= 0 && record < (int)m_records.size() ? record : -1;
}

int CTreeListCtrl::RowOfRecord(int record) const {
  if (!GetSafeHwnd()) return -1;
  LVFINDINFOW find = {};
  find.flags = LVFI_PARAM;
  find.lParam = record;
  return (int)::SendMessageW(m_hWnd, LVM_FINDITEMW, (WPARAM)-1, (LPARAM)&find);
}

void CTreeListCtrl::InsertRow(int row, int record) {
  const Record& r = m_records[record];
  LVITEMW item = {};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_INDENT | LVIF_STATE | LVIF_PARAM;
  item.iItem = row;
  // The list view copies the text during the call, so the pointer into the record need not outlive
  // it.
  item.pszText = const_cast<LPWSTR>(r.texts[0].GetString());
  item.iImage = r.image;
  item.iIndent = r.level;
  // State images count from 1 and sit in bits 12 to 15: 1 gives 0x1000, 2 gives 0x2000, and 0
  // would show no box.
  item.state = INDEXTOSTATEIMAGEMASK(r.collapsed ? 1 : 2);
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.lParam = record;
  int at = InsertItem(&item);
  for (size_t column = 1; at >= 0 && column < r.texts.size(); ++column) SetItemText(at, (int)column, r.texts[column]);
}

void CTreeListCtrl::SetStateImage(int row, bool collapsed) {
  SetItemState(row, INDEXTOSTATEIMAGEMASK(collapsed ? 1 : 2), LVIS_STATEIMAGEMASK);
}

// Walks the table, not the rows. The caller passes the row of the record itself, and the record
// must be collapsed, or its children would be inserted twice. With levels 0, 1, 2, 1, all
// collapsed, expanding record 0 at row 0 inserts record 1 at row 1, skips record 2, inserts record
// 3 at row 2 and ends with row 3 and the answer 4.
int CTreeListCtrl::ExpandRecord(int record, BOOL expandAll, int& row) {
  int count = (int)m_records.size();
  if (record < 0 || record >= count) return count;
  m_records[record].collapsed = false;
  ++row;
  int level = m_records[record].level;
  int i = record + 1;
  while (i < count && m_records[i].level > level) {
    // Cleared before InsertRow, which picks the box image from this flag.
    if (expandAll) m_records[i].collapsed = false;
    InsertRow(row, i);
    if (!expandAll && m_records[i].collapsed) {
      int childLevel = m_records[i].level;
      ++i;
      while (i < count && m_records[i].level > childLevel) ++i;
      ++row;
    } else {
      // The inner call moves row past the child's own row and its subtree, so the loop goes on
      // with the next sibling.
      i = ExpandRecord(i, expandAll, row);
    }
  }
  return i;
}

void CTreeListCtrl::CollapseRecord(int record, int row) {
  if (record < 0 || record >= (int)m_records.size()) return;
  // Only this flag changes. The descendants keep theirs, so the next expansion restores the same
  // shape.
  m_records[record].collapsed = true;
  int level = m_records[record].level;
  SetRedraw(FALSE);
  for (;;) {
    // Each deletion moves the next row up to row + 1, so the index stays the same. A sibling, a
    // higher record or the end of the list (-1) stops the loop.
    int below = RecordOfRow(row + 1);
    if (below < 0 || m_records[below].level <= level) break;
    DeleteItem(row + 1);
  }
  SetRedraw(TRUE);
}

void CTreeListCtrl::ExpandRow(int row, BOOL expandAll) {
  int record = RecordOfRow(row);
  if (record < 0) return;
  SetRedraw(FALSE);
  // ExpandRecord advances its row argument; the copy keeps row pointing at the box that
  // SetStateImage changes.
  int counter = row;
  ExpandRecord(record, expandAll, counter);
  SetStateImage(row, false);
  SetRedraw(TRUE);
}

void CTreeListCtrl::CollapseRow(int row) {
  int record = RecordOfRow(row);
  if (record < 0) return;
  CollapseRecord(record, row);
  SetStateImage(row, true);
}

void CTreeListCtrl::ToggleRow(int row) {
  int record = RecordOfRow(row);
  if (record < 0) return;
  if (m_records[record].collapsed)
    ExpandRow(row, FALSE);
  else
    CollapseRow(row);
}

// The nearest earlier record with a smaller level: with levels 0, 1, 2, 1, record 3 passes records
// 2 and 1 and answers 0. The index must be valid, as it is not checked here.
int CTreeListCtrl::ParentRecord(int record) const {
  int level = m_records[record].level;
  for (int i = record - 1; i >= 0; --i)
    if (m_records[i].level < level) return i;
  return -1;
}

int CTreeListCtrl::FirstSelectedRow() const { return GetNextItem(-1, LVNI_SELECTED); }

void CTreeListCtrl::SelectOnly(int row) {
  for (int other = GetNextItem(-1, LVNI_SELECTED); other >= 0; other = GetNextItem(other, LVNI_SELECTED))
    if (other != row) SetItemState(other, 0, LVIS_SELECTED);
  SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EnsureVisible(row, FALSE);
}

void CTreeListCtrl::OnClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  NMITEMACTIVATE* activate = reinterpret_cast<NMITEMACTIVATE*>(header);
  LVHITTESTINFO hit = {};
  hit.pt = activate->ptAction;
  int row = activate->iItem >= 0 ? activate->iItem : HitTest(&hit);
  int record = RecordOfRow(row);
  if (record < 0) return;
  CRect icon;
  if (!GetItemRect(row, &icon, LVIR_ICON)) return;
  // The box lies between the indentation and the icon.
  int x = activate->ptAction.x;
  if (x < icon.left && x > m_records[record].level * kIndentPixels) ToggleRow(row);
}

void CTreeListCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  int row = FirstSelectedRow();
  int record = RecordOfRow(row);
  // Other keys, and every key while no row is selected, go to the list view. The four handled here
  // do not, so Left and Right do not scroll it as well.
  if (record < 0 || (key != VK_LEFT && key != VK_RIGHT && key != VK_ADD && key != VK_SUBTRACT)) {
    CListCtrl::OnKeyDown(key, repeat, flags);
    return;
  }
  bool collapsed = m_records[record].collapsed;
  switch (key) {
    case VK_LEFT:
      if (!collapsed) {
        CollapseRow(row);
      } else {
        int parent = ParentRecord(record);
        int parentRow = parent < 0 ? -1 : RowOfRecord(parent);
        if (parentRow >= 0) SelectOnly(parentRow);
      }
      break;
    case VK_RIGHT:
      if (collapsed) {
        ExpandRow(row, FALSE);
      } else if (record + 1 < (int)m_records.size() && m_records[record + 1].level > m_records[record].level) {
        // The record is expanded at this point, so its first child stands in the next row.
        SelectOnly(row + 1);
      }
      break;
    case VK_ADD:
      if (collapsed) ExpandRow(row, FALSE);
      break;
    case VK_SUBTRACT:
      if (!collapsed) CollapseRow(row);
      break;
  }
}

void CTreeListCtrl::OnChar(UINT ch, UINT repeat, UINT flags) {
  if (ch == L'*') {
    int row = FirstSelectedRow();
    int record = RecordOfRow(row);
    if (record >= 0 && m_records[record].collapsed) ExpandRow(row, TRUE);
  }
  CListCtrl::OnChar(ch, repeat, flags);
}
