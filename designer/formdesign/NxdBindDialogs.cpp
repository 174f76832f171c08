/*
 * Asks the user the binding questions with modal dialogs and hands back plain answers. The chooser
 * creates a dialog on the stack, gives it its input before DoModal, and reads the result from the
 * dialog's members afterwards. Controls are filled in OnInitDialog, and the choice is copied out
 * of them while the window still exists, because the controls are gone once DoModal returns.
 * Results other than the expected button ids, such as a dialog that could not be shown, become
 * IDCANCEL.
 */
#include "NxdBindDialogs.h"

#include "NxdTreeView.h"

namespace {

// Gives an empty string when nothing is selected, which the callers use as "no choice".
CString ComboText(CComboBox& combo)
{
  CString text;
  const int at = combo.GetCurSel();
  if (at >= 0) combo.GetLBText(at, text);
  return text;
}

// Selects the entry equal to chosen without regard to case, else the first one: "ID", "NAME" with
// chosen "name" selects 1, with no match 0. An empty list selects nothing (-1), and among equal
// entries the last one wins.
void FillCombo(CComboBox& combo, const std::vector<CString>& items, LPCWSTR chosen)
{
  combo.ResetContent();
  int select = items.empty() ? -1 : 0;
  for (size_t i = 0; i < items.size(); ++i) {
    // The loop index serves as the combo index later, which holds only while the combo box does
    // not sort its entries.
    combo.AddString(items[i]);
    if (chosen && items[i].CompareNoCase(chosen) == 0) select = (int)i;
  }
  combo.SetCurSel(select);
}

}  // namespace

// Looks at direct children only and keeps the tree's order; a missing tree or dataset gives an
// empty list.
std::vector<CString> NxdDatasetColumns(CNxdTreeView* tree, HTREEITEM dataset)
{
  std::vector<CString> columns;
  if (!tree || !dataset) return columns;
  for (HTREEITEM c = tree->GetChildItem(dataset); c; c = tree->GetSiblingItem(c, FALSE))
    if (tree->GetItemKind(c) == kTreeKindColumn) columns.push_back(tree->GetItemText(c));
  return columns;
}

// ---------------------------------------------------------------------------
// The chooser that shows the dialogs

int NxdBindDialogChooser::ChooseBindColumn(CWnd* owner, CNxdTreeView* tree, HTREEITEM item, CString& column)
{
  CDlgSelectBindCol dlg(owner);
  dlg.SetTree(tree, item);
  if (dlg.DoModal() != IDOK) return IDCANCEL;
  // A dataset without columns still lets OK through, so IDOK can come with an empty column.
  column = dlg.GetColumn();
  return IDOK;
}

int NxdBindDialogChooser::SelectBindDataset(CWnd* owner, const std::vector<CString>& names, CString& chosen)
{
  CDlgSelectBindDs dlg(owner);
  for (const CString& n : names) dlg.AddDataset(n);
  const INT_PTR result = dlg.DoModal();
  // The caller's string is written for OK only; New and Cancel leave it as it was.
  if (result == IDOK) chosen = dlg.GetDataset();
  return result == IDOK || result == NXD_BIND_NEW_DATASET ? (int)result : IDCANCEL;
}

int NxdBindDialogChooser::BindColumnTree(CWnd* owner, const std::vector<CString>& columns, NxdBindPairs& pairs)
{
  CDlgBindColumnTree dlg(owner);
  dlg.SetColumns(columns);
  // The dialog edits a copy, which is why Cancel leaves the caller's pairs untouched.
  dlg.SetPairs(pairs);
  if (dlg.DoModal() != IDOK) return IDCANCEL;
  pairs = dlg.GetPairs();
  return IDOK;
}

int NxdBindDialogChooser::BindColumnGrid(CWnd* owner)
{
  CDlgBindColumnGrid dlg(owner);
  const INT_PTR result = dlg.DoModal();
  return result == IDYES || result == IDNO ? (int)result : IDCANCEL;
}

INxdBindChooser* NxdDefaultBindChooser()
{
  // One shared object for the whole program; callers must not delete the returned pointer.
  static NxdBindDialogChooser chooser;
  return &chooser;
}

// ---------------------------------------------------------------------------
// Choose Bind Column

CDlgSelectBindCol::CDlgSelectBindCol(CWnd* owner) : CDialog(IDD, owner) {}

BOOL CDlgSelectBindCol::OnInitDialog()
{
  CDialog::OnInitDialog();
  HTREEITEM dataset = m_pTree ? m_pTree->FindAncestorOfKind(m_hItem, kTreeKindDataset) : nullptr;
  CString dropped;
  // Only a dropped column node preselects its name. For another kind of node the text stays empty
  // and FillCombo falls back to the first column.
  if (m_pTree && m_hItem && m_pTree->GetItemKind(m_hItem) == kTreeKindColumn) dropped = m_pTree->GetItemText(m_hItem);
  m_combo.SubclassDlgItem(IDC_BIND_COLUMN_COMBO, this);
  FillCombo(m_combo, NxdDatasetColumns(m_pTree, dataset), dropped);
  return TRUE;
}

void CDlgSelectBindCol::OnOK()
{
  m_strColumn = ComboText(m_combo);
  CDialog::OnOK();
}

// ---------------------------------------------------------------------------
// Select Bind Dataset

BEGIN_MESSAGE_MAP(CDlgSelectBindDs, CDialog)
  ON_BN_CLICKED(IDC_BIND_DATASET_NEW, OnNew)
END_MESSAGE_MAP()

CDlgSelectBindDs::CDlgSelectBindDs(CWnd* owner) : CDialog(IDD, owner) {}

BOOL CDlgSelectBindDs::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_combo.SubclassDlgItem(IDC_BIND_DATASET_COMBO, this);
  FillCombo(m_combo, m_names, nullptr);
  return TRUE;
}

void CDlgSelectBindDs::OnOK()
{
  m_strDataset = ComboText(m_combo);
  // Without a dataset to take, OK makes a new one.
  EndDialog(m_strDataset.IsEmpty() ? NXD_BIND_NEW_DATASET : IDOK);
}

void CDlgSelectBindDs::OnNew() { EndDialog(NXD_BIND_NEW_DATASET); }

// ---------------------------------------------------------------------------
// Choose Bind Column, with the column grid

BEGIN_MESSAGE_MAP(CDlgBindColumnTree, CDialog)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_BIND_PAIR_LIST, OnRowChanged)
  ON_CBN_SELCHANGE(IDC_BIND_PAIR_COLUMN, OnColumnChosen)
END_MESSAGE_MAP()

CDlgBindColumnTree::CDlgBindColumnTree(CWnd* owner) : CDialog(IDD, owner) {}

BOOL CDlgBindColumnTree::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_BIND_PAIR_LIST, this);
  m_combo.SubclassDlgItem(IDC_BIND_PAIR_COLUMN, this);
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  m_list.InsertColumn(0, L"Property", LVCFMT_LEFT, 120);
  m_list.InsertColumn(1, L"Column", LVCFMT_LEFT, 140);
  for (size_t i = 0; i < m_pairs.size(); ++i) {
    // Row i shows m_pairs[i]. The handlers below use the row number as the index into m_pairs, so
    // the rows must never be sorted or moved.
    m_list.InsertItem((int)i, m_pairs[i].name);
    m_list.SetItemText((int)i, 1, m_pairs[i].value);
  }
  // The empty first choice lets the user take a column away from a property again.
  std::vector<CString> choices(1, CString());
  choices.insert(choices.end(), m_columns.begin(), m_columns.end());
  // Filled before a row is selected below, because that selection raises LVN_ITEMCHANGED and
  // OnRowChanged then looks for the row's column in this list.
  FillCombo(m_combo, choices, nullptr);
  // The first row names the dataset; the column rows are edited.
  if (m_pairs.size() > 1) m_list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  return TRUE;
}

int CDlgBindColumnTree::SelectedRow() const { return m_list.GetNextItem(-1, LVNI_SELECTED); }

void CDlgBindColumnTree::OnRowChanged(NMHDR*, LRESULT* result)
{
  *result = 0;
  const int row = SelectedRow();
  // Row 0 holds the dataset and -1 means no selection; both switch the column list off.
  const bool editable = row > 0 && row < (int)m_pairs.size();
  m_combo.EnableWindow(editable);
  if (!editable) return;
  const int at = m_combo.FindStringExact(-1, m_pairs[row].value);
  // An empty value selects the blank entry at 0. A column that is not in the list gives -1, which
  // shows no selection and leaves the pair's value alone.
  m_combo.SetCurSel(m_pairs[row].value.IsEmpty() ? 0 : at);
}

void CDlgBindColumnTree::OnColumnChosen()
{
  const int row = SelectedRow();
  if (row <= 0 || row >= (int)m_pairs.size()) return;
  // Each choice goes into the pair at once, so OK has nothing left to collect.
  m_pairs[row].value = ComboText(m_combo);
  m_list.SetItemText(row, 1, m_pairs[row].value);
}

void CDlgBindColumnTree::OnOK() { CDialog::OnOK(); }

// ---------------------------------------------------------------------------
// Grid Dataset Bind

BEGIN_MESSAGE_MAP(CDlgBindColumnGrid, CDialog)
  ON_BN_CLICKED(IDYES, OnYes)
  ON_BN_CLICKED(IDNO, OnNo)
END_MESSAGE_MAP()

CDlgBindColumnGrid::CDlgBindColumnGrid(CWnd* owner) : CDialog(IDD, owner) {}

// CDialog ends by itself only for OK and Cancel, so Yes and No need handlers that end it with
// their own ids.
void CDlgBindColumnGrid::OnYes() { EndDialog(IDYES); }
void CDlgBindColumnGrid::OnNo() { EndDialog(IDNO); }
