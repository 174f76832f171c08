/*
 * Shows one container level's components in a checkbox list and turns the row order back into tab
 * indexes. ListComponents gathers and sorts the rows, FillList puts them into the list control
 * with the entry pointer as item data, and from then on the control alone holds the order and the
 * checks. The page, list, container and page number members must be set before the dialog opens.
 * Moves change nothing but the list; OnOK rebuilds the rows from it and ApplyRows writes the
 * differences.
 */
#include "NxdTabOrderDlg.h"

namespace {

// A component takes part in the tab order when its property table has a TabOrder row that is not
// of a hidden type. A null entry or an unreadable table counts as not taking part.
bool HasTabOrderRow(Qz_NxdCompItem* e)
{
  _EXPR_OBJPROP_INFO* rows = nullptr;
  int count = 0;
  if (!e || !e->GetPropertyTable(&rows, &count)) return false;
  for (int i = 0; i < count; ++i)
    if (Qz_WString(rows[i].name).CompareNoCase(L"TabOrder") == 0 && rows[i].type != QZ_VT_HIDDEN &&
        rows[i].type != QZ_VT_HIDDENCONTENTS)
      return true;
  return false;
}

BOOL TabStopOf(Qz_NxdCompItem* e)
{
  Qz_Variant v;
  // GetProperty answers 0 on success, so a TabStop that cannot be read counts as on.
  if (!e || e->GetProperty(L"TabStop", nullptr, v, 0) != 0) return TRUE;
  const Qz_WString t(v.ToString());
  return t.CompareNoCase(L"true") == 0 || t == L"1";
}

Qz_WString Lower(const Qz_WString& s)
{
  Qz_WString r(s);
  r.MakeLower();
  return r;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgEditTabOrder, CXTResizeDialog)
  ON_BN_CLICKED(IDC_TABORDER_UP, OnUp)
  ON_BN_CLICKED(IDC_TABORDER_DOWN, OnDown)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_TABORDER_LIST, OnItemChanged)
END_MESSAGE_MAP()

CDlgEditTabOrder::CDlgEditTabOrder(CWnd* parent)
    : CXTResizeDialog(IDD, parent),
      m_pPage(nullptr),
      m_pList(nullptr),
      m_pContainer(nullptr),
      m_nPage(-1),
      m_pView(nullptr),
      m_bReady(FALSE),
      m_nLastRow(-1)
{
}

std::vector<NxdTabOrderRow> CDlgEditTabOrder::ListComponents(Qz_NxdCompList* list, Qz_NxdCompItem* container,
                                                             int page)
{
  std::vector<NxdTabOrderRow> rows;
  for (int i = 0; list && i < list->Count(); ++i) {
    Qz_NxdCompItem* e = list->GetAt(i);
    Qz_ComponentWrapper* w = e->GetWrapper();
    if (e->Kind != NXD_OBJ_COMPONENT || e->StyleTwo || e->Parent != container || e->PageIndex != page || !w ||
        !HasTabOrderRow(e))
      continue;
    // Insertion sort: the new row goes before the first one with a greater index, else at the end.
    // The strict comparison keeps ties in list order: A(2), B(1), C(2) become B, A, C.
    size_t at = rows.size();
    for (size_t j = 0; j < rows.size(); ++j) {
      if (rows[j].entry->GetWrapper()->GetTabIndex() > w->GetTabIndex()) {
        at = j;
        break;
      }
    }
    rows.insert(rows.begin() + (long)at, NxdTabOrderRow{e, TabStopOf(e)});
  }
  return rows;
}

int CDlgEditTabOrder::ApplyRows(Qz_NxdFormDlg* page, const std::vector<NxdTabOrderRow>& rows)
{
  if (!page) return 0;
  nxdUndoItem& pending = page->GetPendingUndo();
  int changes = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    Qz_NxdCompItem* e = rows[i].entry;
    Qz_ComponentWrapper* w = e ? e->GetWrapper() : nullptr;
    if (!w || !w->GetComponent()) continue;
    const Qz_WString path(e->GetPath());
    // Rows count from 0, tab indexes from 1. Components whose index already fits are skipped and
    // leave no undo entry.
    const int index = (int)i + 1;
    if (w->GetTabIndex() != index) {
      Qz_Variable var;
      var.name = L"TabOrder";
      // The undo entry holds the old value, so it has to be built before SetTabIndex.
      var.value = Qz_Variant(w->GetTabIndex());
      pending.AddPropertyChange(NXD_AREA_DESIGN, NXD_UNDO_PROPERTY, path, var);
      w->SetTabIndex(index);
      ++changes;
    }
    const BOOL stop = TabStopOf(e);
    // A BOOL may hold a non-zero value other than 1, so both sides are reduced to true or false
    // before they are compared.
    if ((rows[i].tabStop != FALSE) != (stop != FALSE)) {
      Qz_Variable var;
      var.name = L"TabStop";
      var.value = Qz_Variant(stop ? L"true" : L"false");
      pending.AddPropertyChange(NXD_AREA_DESIGN, NXD_UNDO_PROPERTY, path, var);
      w->GetComponent()->SetProperty(L"TabStop", nullptr, Qz_Variant(rows[i].tabStop ? L"true" : L"false"));
      ++changes;
    }
  }
  if (pending.GetCount() > 0) page->CommitUndoStep();
  return changes;
}

BOOL CDlgEditTabOrder::OnInitDialog()
{
  CXTResizeDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_TABORDER_LIST, this);
  SetResize(IDC_TABORDER_HEADER, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_TABORDER_LIST, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDOK, TkAnchor::TopRight, TkAnchor::TopRight);
  SetResize(IDCANCEL, TkAnchor::TopRight, TkAnchor::TopRight);
  SetResize(IDC_TABORDER_UP, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDC_TABORDER_DOWN, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDC_TABORDER_HINT, TkAnchor::BottomLeft, TkAnchor::BottomRight);

  Qz_NxdCompItem* head = m_pContainer ? m_pContainer : (m_pList ? m_pList->FindForm() : nullptr);
  Qz_WString header;
  if (head) header.Format(L"%s    (%s)", head->GetPath().GetString(), Lower(head->TypeName).GetString());
  SetDlgItemText(IDC_TABORDER_HEADER, header.GetString());
  FillList();
  // Set after the filling, so item notifications from FillList do not select components on the
  // page.
  m_bReady = TRUE;
  AutoPlacement(L"EditTabOrder");
  return TRUE;
}

void CDlgEditTabOrder::FillList()
{
  // The checkbox style has to be on before SetCheck below can show a state.
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  m_list.InsertColumn(0, L"Component ID", LVCFMT_LEFT, 120);
  m_list.InsertColumn(1, L"Type", LVCFMT_LEFT, 80);
  const std::vector<NxdTabOrderRow> rows = ListComponents(m_pList, m_pContainer, m_nPage);
  for (size_t i = 0; i < rows.size(); ++i) {
    Qz_NxdCompItem* e = rows[i].entry;
    const int row = m_list.InsertItem((int)i, e->GetName().GetString());
    m_list.SetItemText(row, 1, Lower(e->TypeName).GetString());
    m_list.SetItemData(row, (DWORD_PTR)e);
    m_list.SetCheck(row, rows[i].tabStop);
  }
}

int CDlgEditTabOrder::FirstSelectedRow() const { return m_list.GetNextItem(-1, LVNI_SELECTED); }

void CDlgEditTabOrder::MoveRowUp(int row)
{
  if (row <= 0 || row >= m_list.GetItemCount()) return;
  // The row is deleted and inserted again one place higher, so its texts, entry, selection and
  // check must be read before DeleteItem.
  const CString text = m_list.GetItemText(row, 0), type = m_list.GetItemText(row, 1);
  const DWORD_PTR data = m_list.GetItemData(row);
  const UINT state = m_list.GetItemState(row, LVIS_SELECTED | LVIS_FOCUSED);
  const BOOL check = m_list.GetCheck(row);
  const BOOL ready = m_bReady;
  m_bReady = FALSE;  // the moved row is not a new choice of the user
  m_list.DeleteItem(row);
  const int at = m_list.InsertItem(row - 1, text);
  m_list.SetItemText(at, 1, type);
  m_list.SetItemData(at, data);
  m_list.SetCheck(at, check);
  m_list.SetItemState(at, state, LVIS_SELECTED | LVIS_FOCUSED);
  m_bReady = ready;
  if (m_nLastRow == row) m_nLastRow = at;
}

void CDlgEditTabOrder::OnUp()
{
  const int row = FirstSelectedRow();
  if (row > 0) MoveRowUp(row);
}

void CDlgEditTabOrder::OnDown()
{
  const int row = FirstSelectedRow();
  if (row >= 0 && row < m_list.GetItemCount() - 1) {
    // Moving down lifts the next row over the selected one: with row 2 selected, row 3 becomes row
    // 2 and the selected row, untouched, is now row 3.
    MoveRowUp(row + 1);
    m_nLastRow = row + 1;
  }
}

void CDlgEditTabOrder::OnItemChanged(NMHDR* hdr, LRESULT* result)
{
  *result = 0;
  const NMLISTVIEW* lv = (const NMLISTVIEW*)hdr;
  if (!m_bReady || lv->iItem < 0) return;
  // Acts on the change from unselected to selected alone; check and focus changes pass through
  // here too. The last row is remembered so the page is not told twice about the same row.
  if (!(lv->uNewState & LVIS_SELECTED) || (lv->uOldState & LVIS_SELECTED) || lv->iItem == m_nLastRow) return;
  if (m_pPage && !m_list.IsDragging()) m_pPage->SelectObject((Qz_NxdCompItem*)m_list.GetItemData(lv->iItem));
  m_nLastRow = lv->iItem;
}

void CDlgEditTabOrder::OnOK()
{
  std::vector<NxdTabOrderRow> rows;
  for (int i = 0; i < m_list.GetItemCount(); ++i)
    rows.push_back(NxdTabOrderRow{(Qz_NxdCompItem*)m_list.GetItemData(i), m_list.GetCheck(i)});
  ApplyRows(m_pPage, rows);
  if (m_pView) m_pView->RefreshPropertyBar();
  EndDialog(IDOK);
}
