/*
 * Runs a dialog that fetches the columns of a chosen SQL member, lets the user pick among them,
 * and applies the picks to a dataset of the service model. The generator m_gen holds the offered
 * and picked columns; the list boxes only mirror it, row i standing for its index i. Handlers
 * therefore change the generator first and then refill the list. SetModel has to come before the
 * dialog is shown, because OnInitDialog reads what it stores, and OnOK writes the result into the
 * model.
 */
#include "WqbColumnGenDlg.h"

#include "WqbApp.h"
#include "WqbResource.h"

BEGIN_MESSAGE_MAP(CColumnGenDlg, CXTResizeDialog)
  ON_BN_CLICKED(IDC_CG_GETCOLUMNS, &CColumnGenDlg::OnGetColumns)
  ON_BN_CLICKED(IDC_CG_ADD, &CColumnGenDlg::OnAddSelected)
  ON_BN_CLICKED(IDC_CG_ADDALL, &CColumnGenDlg::OnAddAll)
  ON_BN_CLICKED(IDC_CG_REMOVE, &CColumnGenDlg::OnRemoveSelected)
  ON_BN_CLICKED(IDC_CG_REMOVEALL, &CColumnGenDlg::OnRemoveAll)
  ON_LBN_DBLCLK(IDC_CG_OFFERED, &CColumnGenDlg::OnAddSelected)
  ON_LBN_DBLCLK(IDC_CG_PICKED, &CColumnGenDlg::OnRemoveSelected)
  ON_LBN_SELCHANGE(IDC_CG_OFFERED, &CColumnGenDlg::OnOfferedChange)
  ON_LBN_SELCHANGE(IDC_CG_PICKED, &CColumnGenDlg::OnPickedChange)
END_MESSAGE_MAP()

CColumnGenDlg::CColumnGenDlg(CWnd* parent)
    : CXTResizeDialog(IDD_COLUMNGEN, parent), m_gen(theApp.m_settings.codePage, theApp.m_settings.streamType) {}

// Keeps the pointers as they are, so the model and the entry must outlive the dialog's use of
// them. A null current becomes an empty text.
void CColumnGenDlg::SetModel(ServiceModel* model, SERVER_INFO* entry, const wchar_t* current) {
  m_model = model;
  m_entry = entry;
  m_current = current ? current : L"";
}

BOOL CColumnGenDlg::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  m_sql.SubclassDlgItem(IDC_CG_SQL, this);
  m_datasets.SubclassDlgItem(IDC_CG_DATASET, this);
  m_name.SubclassDlgItem(IDC_CG_NAME, this);
  m_type.SubclassDlgItem(IDC_CG_TYPE, this);
  m_size.SubclassDlgItem(IDC_CG_SIZE, this);
  const UINT buttons[] = {IDC_CG_GETCOLUMNS, IDC_CG_ADD, IDC_CG_ADDALL, IDC_CG_REMOVE, IDC_CG_REMOVEALL, IDOK, IDCANCEL};
  for (int i = 0; i < 7; ++i) m_buttons[i].SubclassDlgItem(buttons[i], this);
  // Init comes before the combos are filled, since they are filled from the generator's lists.
  if (m_model) m_gen.Init(*m_model, m_current);
  for (const Qz_WString& name : m_gen.SqlMembers()) m_sql.AddString(name);
  for (const Qz_WString& name : m_gen.Datasets()) m_datasets.AddString(name);
  if (m_gen.SqlMembers().empty()) GetDlgItem(IDC_CG_GETCOLUMNS)->EnableWindow(FALSE);
  else m_sql.SetCurSel(0);
  // ChosenDataset is used as a combo row, which holds only while the combo keeps the order of
  // insertion.
  if (m_gen.Datasets().empty()) GetDlgItem(IDOK)->EnableWindow(FALSE);
  else m_datasets.SetCurSel(m_gen.ChosenDataset());
  SetResize(IDC_CG_SQL, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_CG_DATASET, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_CG_FRAME, TkAnchor::TopLeft, TkAnchor::BottomRight);
  // Both lists meet at the middle anchor, so widening the dialog by 100 pixels gives 50 to each.
  SetResize(IDC_CG_OFFERED, TkAnchor::TopLeft, TkAnchor(0.5, 1));
  SetResize(IDC_CG_PICKED, TkAnchor(0.5, 0), TkAnchor::BottomRight);
  SetResize(IDC_CG_SELECTEDLABEL, TkAnchor(0.5, 0), TkAnchor(0.5, 0));
  SetResize(IDC_CG_ADD, TkAnchor(0.5, 0.5), TkAnchor(0.5, 0.5));
  SetResize(IDC_CG_ADDALL, TkAnchor(0.5, 0.5), TkAnchor(0.5, 0.5));
  SetResize(IDC_CG_GETCOLUMNS, TkAnchor::BottomLeft, TkAnchor(0.5, 1));
  SetResize(IDC_CG_REMOVE, TkAnchor(0.5, 1), TkAnchor(0.5, 1));
  SetResize(IDC_CG_REMOVEALL, TkAnchor(0.5, 1), TkAnchor(0.5, 1));
  for (UINT id : {IDC_CG_INFO, IDC_CG_NAME, IDC_CG_TYPE, IDC_CG_SIZE, IDC_CG_NAMELABEL, IDC_CG_TYPELABEL,
                  IDC_CG_SIZELABEL})
    SetResize(id, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  return TRUE;
}

// Asks for the count first to size the buffer for the indexes. A single-selection list answers
// LB_ERR (-1), which gives an empty result just as no selection does.
std::vector<int> CColumnGenDlg::SelectedItems(UINT list) {
  std::vector<int> items;
  CListBox* box = (CListBox*)GetDlgItem(list);
  int n = box ? (int)box->SendMessage(LB_GETSELCOUNT) : 0;
  if (n <= 0) return items;
  items.resize(n);
  box->SendMessage(LB_GETSELITEMS, n, (LPARAM)items.data());
  return items;
}

void CColumnGenDlg::OnGetColumns() {
  int sel = m_sql.GetCurSel();
  if (sel < 0 || !m_model) return;
  CString name;
  m_sql.GetLBText(sel, name);
  int r;
  {
    // The inner block ends the wait cursor before any message box opens.
    CWaitCursor wait;
    r = m_gen.GetColumns(m_entry, *m_model, name);
  }
  // On these results the offered list keeps its old rows; a result of 1 still refills it and then
  // tells the user.
  if (r == 535 || r < 0) return;
  CListBox* offered = (CListBox*)GetDlgItem(IDC_CG_OFFERED);
  offered->ResetContent();
  for (int i = 0; i < m_gen.OfferedCount(); ++i) offered->AddString(m_gen.OfferedName(i));
  if (r == 1) MessageBox(L"No data service binded", L"WQB", MB_OK | MB_ICONINFORMATION);
}

// Rebuilds all rows, because removing one shifts the indexes of those after it.
void CColumnGenDlg::FillPicked() {
  CListBox* picked = (CListBox*)GetDlgItem(IDC_CG_PICKED);
  picked->ResetContent();
  for (int i = 0; i < m_gen.PickedCount(); ++i) picked->AddString(m_gen.PickedName(i));
}

void CColumnGenDlg::OnAddSelected() {
  if (m_gen.Pick(SelectedItems(IDC_CG_OFFERED))) FillPicked();
}

void CColumnGenDlg::OnAddAll() {
  if (m_gen.PickAll()) FillPicked();
}

void CColumnGenDlg::OnRemoveSelected() {
  std::vector<int> items = SelectedItems(IDC_CG_PICKED);
  if (items.empty()) return;
  m_gen.Unpick(items);
  FillPicked();
  // The column described may just have been removed, so its details are blanked.
  ShowInfo(L"", L"", L"");
}

void CColumnGenDlg::OnRemoveAll() {
  m_gen.UnpickAll();
  FillPicked();
  ShowInfo(L"", L"", L"");
}

void CColumnGenDlg::ShowInfo(const Qz_WString& name, const Qz_WString& type, const Qz_WString& size) {
  SetDlgItemText(IDC_CG_NAME, name);
  SetDlgItemText(IDC_CG_TYPE, type);
  SetDlgItemText(IDC_CG_SIZE, size);
}

// Uses the caret row, as several rows can be selected at once; the range check covers an empty
// list.
void CColumnGenDlg::OnOfferedChange() {
  int i = (int)SendDlgItemMessage(IDC_CG_OFFERED, LB_GETCARETINDEX);
  if (i >= 0 && i < m_gen.OfferedCount()) ShowInfo(m_gen.OfferedName(i), m_gen.OfferedType(i), m_gen.OfferedSize(i));
}

void CColumnGenDlg::OnPickedChange() {
  int i = (int)SendDlgItemMessage(IDC_CG_PICKED, LB_GETCARETINDEX);
  if (i >= 0 && i < m_gen.PickedCount()) ShowInfo(m_gen.PickedName(i), m_gen.PickedType(i), m_gen.PickedSize(i));
}

// Without a chosen dataset or a model the dialog stays open. m_target keeps the dataset name after
// closing.
void CColumnGenDlg::OnOK() {
  int sel = m_datasets.GetCurSel();
  if (sel < 0 || !m_model) return;
  m_datasets.GetLBText(sel, m_target);
  m_gen.Apply(*m_model, m_target);
  EndDialog(IDOK);
}
