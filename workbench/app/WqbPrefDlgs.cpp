// The preferences dialog and its environment pages.
#include "WqbPrefDlgs.h"

#include <qzwqinfo/WQConfig.h>

#include "WqbApp.h"
#include "WqbHelpers.h"
#include "WqbMessages.h"
#include "WqbResource.h"
#include "WqbSettings.h"

namespace {

std::vector<Qz_WString> SplitCaptions(const Qz_WString& text)
{
  std::vector<Qz_WString> out;
  int start = 0;
  for (int at; (at = text.Find(L',', start)) >= 0; start = at + 1) out.push_back(text.Mid(start, at - start));
  if (start < text.GetLength()) out.push_back(text.Mid(start));
  return out;
}

bool ReadEntriesOf(int kind, Qz_PtrList& list)
{
  switch (kind) {
    case kEnvServer: return qz_ReadServerList(list);
    case kEnvLocal: return qz_ReadLocalList(list);
    case kEnvAspJsp: return qz_ReadAspJspList(list);
  }
  return false;
}

const int kKindRowCounts[kEnvKindCount] = {10, 7, 4};

}  // namespace

// ---------------------------------------------------------------------------
// CWqbEnvironment

BEGIN_MESSAGE_MAP(CWqbEnvironment, CXTResizeDialog)
END_MESSAGE_MAP()

CWqbEnvironment::CWqbEnvironment(CDlgPreference* owner, int kind)
    : CXTResizeDialog(IDD_ENVIRONMENT), m_owner(owner), m_kind(kind) {}

CWqbEnvironment::~CWqbEnvironment() { FreeServerList(m_entries); }

BOOL CWqbEnvironment::OnInitDialog()
{
  CXTResizeDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_ENV_LIST, this);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  CRect place;
  GetDlgItem(IDC_ENV_GRIDPLACE)->GetWindowRect(&place);
  ScreenToClient(&place);
  GetDlgItem(IDC_ENV_GRIDPLACE)->ShowWindow(SW_HIDE);
  m_grid.Create(place, this, IDC_ENV_GRID);
  m_grid.SetDefRowHeight(20);
  grid_header_info_ columns[] = {{L"ID", QZGC_TEXT, QZGS_PLAIN, 130}, {L"VALUE", QZGC_TEXT, QZGS_PLAIN, 30}};
  m_grid.InitHeader(columns, 2);
  m_grid.SetFixedColumnCount(1);
  SetResize(IDC_ENV_LIST, TkAnchor::TopLeft, TkAnchor(1, 0.5));
  SetResize(IDC_ENV_LABEL, TkAnchor(0, 0.5), TkAnchor(0, 0.5));
  SetResize(IDC_ENV_GRID, TkAnchor(0, 0.5), TkAnchor::BottomRight);
  return TRUE;
}

int CWqbEnvironment::InitEnvironment(const EnvironmentEntry& environment)
{
  if (m_adaptor.Load(environment.module) < 0) return -1;
  Qz_WString display, captions;
  m_adaptor.GetDisplayInfo(display);
  int c = 0;
  for (const Qz_WString& title : SplitCaptions(display)) m_list.InsertColumn(c++, title, LVCFMT_LEFT, 100);
  m_adaptor.GetAdaptorInfo(captions);
  m_adaptor.Unload();
  m_loaded = 1;
  ReadEntries();
  if (!IsWholeEntryList(theApp.m_settings.programFolder, m_kind, m_entries.Count())) {
    // A write from what was read would drop the entries the reader refused:
    // the page only shows them, and the file keeps its section.
    m_loaded = 0;
    Qz_WString text;
    text.Format(L"The %s entries of \"%s\" could not all be read; they are shown but not changed.",
                environment.name.GetString(), ServerEnvironmentsPath(theApp.m_settings.programFolder).GetString());
    ShowPlainMessage(text);
  }
  m_rows = SplitCaptions(captions);
  bool choices = (int)m_rows.size() == kKindRowCounts[m_kind];
  const auto& names = EntryRowNames(m_kind);
  for (size_t r = 0; r < m_rows.size(); ++r) {
    int row = m_grid.RowAdd();
    m_grid.SetCellText(row, 0, m_rows[r]);
    if (!choices || r >= names.size()) continue;
    const wchar_t* field = names[r];
    std::vector<const wchar_t*> values = EntryRowChoices(m_kind, field);
    if (m_kind == kEnvLocal && lstrcmpW(field, L"adaptor") == 0) {
      Qz_PtrList adaptors;
      qz_ReadAdapterInformation(adaptors);
      m_grid.SetCellType(row, 1, QZGC_CHOICE);
      for (int i = 0; i < adaptors.Count(); ++i) {
        auto* a = (ADAPTER_INFO*)adaptors.GetItem(i);
        if (a->type.CompareNoCase(L"Kestrune") == 0) m_grid.AddComboString(row, 1, a->adaptor);
      }
      qz_ClearAdapterInfoList(adaptors);
    } else if (!values.empty()) {
      m_grid.SetCellType(row, 1, QZGC_CHOICE);
      for (const wchar_t* v : values) m_grid.AddComboString(row, 1, v);
    } else if (lstrcmpW(field, L"DBPass") == 0) {
      m_grid.SetCellType(row, 1, QZGC_PASSWORD);
    }
  }
  m_grid.FitColumnsToWidth();
  if (m_entries.Count() > 0) {
    ShowEntry(Entry(0));
    SelectRow(0);
  }
  UpdateGridState();
  return 0;
}

void CWqbEnvironment::ReadEntries()
{
  FreeServerList(m_entries);
  m_list.DeleteAllItems();
  Qz_PtrList read;
  ReadEntriesOf(m_kind, read);
  for (int i = 0; i < read.Count(); ++i) {
    SERVER_INFO* e = (SERVER_INFO*)read.GetItem(i);
    m_entries.Add(e);
    SetEntryRowTexts(m_list.InsertItem(m_list.GetItemCount(), e->name), *e);
  }
}

void CWqbEnvironment::SetEntryRowTexts(int row, const SERVER_INFO& entry)
{
  m_list.SetItemText(row, 0, entry.name);
  int c = 1;
  for (const wchar_t* field : EntryListColumns(m_kind)) m_list.SetItemText(row, c++, *EntryField(entry, field));
}

int CWqbEnvironment::SelectedRow() const { return m_list.m_hWnd ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1; }

void CWqbEnvironment::SelectRow(int row)
{
  if (row < 0 || row >= m_list.GetItemCount()) return;
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.EnsureVisible(row, FALSE);
}

int CWqbEnvironment::RowOf(const SERVER_INFO* entry) const
{
  for (int i = 0; entry && i < m_entries.Count(); ++i)
    if (Entry(i) == entry) return i;
  return -1;
}

void CWqbEnvironment::ShowEntry(const SERVER_INFO* entry)
{
  if (!entry) return;
  m_shown = const_cast<SERVER_INFO*>(entry);
  const auto& names = EntryRowNames(EntryShowKind(*entry));
  int first = m_grid.GetFixedRowCount();
  for (size_t r = 0; r < names.size() && first + (int)r < m_grid.GetRowCount(); ++r)
    m_grid.SetCellText(first + (int)r, 1, *EntryField(*entry, names[r]));
  m_grid.Invalidate();
}

void CWqbEnvironment::StoreEntryFromGrid(int row, SERVER_INFO& entry)
{
  const auto& names = EntryRowNames(m_kind);
  int first = m_grid.GetFixedRowCount();
  for (size_t r = 0; r < names.size() && first + (int)r < m_grid.GetRowCount(); ++r)
    *EntryField(entry, names[r]) = m_grid.GetCellText(first + (int)r, 1).GetString();
  SetEntryRowTexts(row, entry);
  entry.number = 1;
  if (m_kind != kEnvLocal) entry.remote = 1;
}

void CWqbEnvironment::UpdateGridState()
{
  BOOL any = m_list.GetItemCount() > 0;
  if (!any)
    for (int r = m_grid.GetFixedRowCount(); r < m_grid.GetRowCount(); ++r) m_grid.SetCellText(r, 1, L"");
  m_grid.EnableWindow(any && m_loaded);
}

int CWqbEnvironment::CheckEdit(int row, CString& text)
{
  const auto& names = EntryRowNames(m_kind);
  const wchar_t* field = row >= 1 && row <= (int)names.size() ? names[row - 1] : L"";
  if (lstrcmpW(field, L"name") == 0) {
    Qz_WString name = text.GetString();
    name.Remove(L' ');
    text = name.GetString();
    if (name.IsEmpty()) return 0;
    if (m_owner->IsNameTaken(name)) {
      PrintMessage(WqbMessageText(500, name));
      return 0;
    }
  } else if (m_kind == kEnvLocal && lstrcmpW(field, L"svc_forder") == 0) {
    text = Qz_WString(text.GetString()).DecodeUrl().GetString();
  } else if (m_kind == kEnvServer && lstrcmpW(field, L"ip") == 0) {
    Qz_WString trimmed;
    if (!CheckEntryIp(text, trimmed)) {
      PrintMessage(trimmed + L" is not valid IP adress.");
      return 0;
    }
  } else if (m_kind == kEnvServer && lstrcmpW(field, L"port") == 0) {
    if (!CheckEntryPort(text)) {
      PrintMessage(Qz_WString(text.GetString()) + L" is not valid PORT number.");
      return 0;
    }
  }
  return 1;
}

BOOL CWqbEnvironment::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
  auto* nm = (NMHDR*)lParam;
  if (nm->hwndFrom == m_grid.m_hWnd && (int)nm->code == QZGN_ENDEDIT) {
    auto* info = (NM_GRIDDISPINFO*)lParam;
    int row = info->gv.iRow - m_grid.GetFixedRowCount() + 1;
    *result = 0;
    if (info->gv.iColumn != 1 || !m_shown) return TRUE;
    CString before = info->pszText ? info->pszText : L"";
    CString text = before;
    if (!CheckEdit(row, text)) {
      *result = -1;
      return TRUE;
    }
    if (text != before) m_grid.SetCellText(info->gv.iRow, 1, text);
    if (m_owner->ApplyEntryEdit(this) < 0) *result = -1;
    return TRUE;
  }
  if (nm->hwndFrom == m_list.m_hWnd && nm->code == LVN_ITEMCHANGED) {
    auto* lv = (NMLISTVIEW*)lParam;
    if ((lv->uNewState & LVIS_SELECTED) && !(lv->uOldState & LVIS_SELECTED)) {
      if (m_grid.IsEditing()) m_grid.EndEditing(TRUE);
      ShowEntry(Entry(lv->iItem));
    }
    UpdateGridState();
    return TRUE;
  }
  return CXTResizeDialog::OnNotify(wParam, lParam, result);
}

BOOL CWqbEnvironment::OnCommand(WPARAM wParam, LPARAM lParam)
{
  UINT id = LOWORD(wParam);
  if (id == ID_PREF_NEWENTRY || id == ID_PREF_DELETEENTRY) {
    m_owner->SendMessage(WM_COMMAND, id == ID_PREF_NEWENTRY ? IDC_PREF_NEW : IDC_PREF_DELETE);
    return TRUE;
  }
  return CXTResizeDialog::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------------------
// CDlgPreference

BEGIN_MESSAGE_MAP(CDlgPreference, CXTResizeDialog)
  ON_BN_CLICKED(IDC_PREF_NEW, &CDlgPreference::OnNewService)
  ON_BN_CLICKED(IDC_PREF_DELETE, &CDlgPreference::OnDeleteService)
  ON_BN_CLICKED(IDC_PREF_OK, &CDlgPreference::OnOkButton)
  ON_BN_CLICKED(IDC_PREF_CANCEL, &CDlgPreference::OnCancelButton)
  ON_NOTIFY(TCN_SELCHANGE, IDC_PREF_TABS, &CDlgPreference::OnTabChange)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgPreference::CDlgPreference(CWnd* parent) : CXTResizeDialog(IDD_PREFERENCE, parent) {}

CDlgPreference::~CDlgPreference() {}

BOOL CDlgPreference::OnInitDialog()
{
  CXTResizeDialog::OnInitDialog();
  m_modified = 0;
  m_tabs.SubclassDlgItem(IDC_PREF_TABS, this);
  SetResize(IDC_PREF_TABS, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDC_PREF_NEW, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_PREF_DELETE, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_PREF_OK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDC_PREF_CANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  Qz_PtrList environments;
  qz_ReadEnvironmentList(environments);
  for (int i = 0; i < environments.Count(); ++i) {
    auto* env = (EnvironmentEntry*)environments.GetItem(i);
    m_environments.push_back({env->name, CompleteModulePath(env->module)});
    delete env;
  }
  for (const EnvironmentEntry& env : m_environments) {
    int kind = EnvironmentKindOfName(env.name);
    if (kind < 0 || (int)m_pages.size() >= kEnvKindCount) continue;
    auto page = std::make_unique<CWqbEnvironment>(this, kind);
    if (!page->Create(IDD_ENVIRONMENT, &m_tabs)) continue;
    if (page->InitEnvironment(env) < 0) {
      Qz_WString text;
      text.Format(L"[83BF0525] The File is not found or the path is not valid. [%s]", env.module.GetString());
      ShowPlainMessage(text);
    }
    CString caption;
    caption.Format(L"%s Environment", env.name.GetString());
    m_tabs.AddControl(caption, page.get());
    m_pages.push_back(std::move(page));
  }
  if (!m_pages.empty()) {
    m_tabs.SetActiveView(0);
    m_tabs.PostMessage(WM_SETFOCUS);
  }
  CXTWindowPos placement;
  placement.LoadWindowPos(this, L"CDlgPreference");
  return TRUE;
}

CWqbEnvironment* CDlgPreference::CurrentPage() const
{
  int tab = m_tabs.m_hWnd ? m_tabs.GetCurSel() : -1;
  return tab >= 0 && tab < (int)m_pages.size() ? m_pages[tab].get() : nullptr;
}

int CDlgPreference::IsNameTaken(const wchar_t* name) const
{
  const Qz_PtrList* lists[kEnvKindCount] = {nullptr, nullptr, nullptr};
  for (const auto& p : m_pages) lists[p->Kind()] = &p->Entries();
  return IsEntryNameTaken(name, lists);
}

int CDlgPreference::ApplyEntryEdit(CWqbEnvironment* page)
{
  if (!page || page != CurrentPage() || !page->Loaded()) return -1;
  SERVER_INFO* entry = page->ShownEntry();
  int row = page->RowOf(entry);
  if (!entry || row < 0) return -1;
  QzGridWnd& grid = page->Grid();
  CString name = grid.GetRowCount() > grid.GetFixedRowCount() ? grid.GetCellText(grid.GetFixedRowCount(), 1) : L"";
  if (!IsValidEntryName(name)) {
    ShowMessageBox(502, name);
    return -1;
  }
  page->StoreEntryFromGrid(row, *entry);
  m_modified = 1;
  return 0;
}

int CDlgPreference::WriteServerEnvironments()
{
  const Qz_PtrList* lists[kEnvKindCount] = {nullptr, nullptr, nullptr};
  for (const auto& p : m_pages)
    if (p->Loaded()) lists[p->Kind()] = &p->Entries();
  // An environment without a page (not in the environment list) keeps its
  // stored section as well.
  int result = ::WriteServerEnvironments(theApp.m_settings.programFolder, lists, theApp.m_settings.codePage);
  // What New or Delete could not write is written again by OK.
  if (result < 0) m_modified = 1;
  return result;
}

void CDlgPreference::OnNewService()
{
  CWqbEnvironment* page = CurrentPage();
  if (!page || !page->Loaded()) return;
  int tab = m_tabs.GetCurSel();
  Qz_WString name = NextEntryName(m_environments[tab].name, page->Entries());
  if (!IsValidEntryName(name)) {
    ShowMessageBox(502, name);
    return;
  }
  SERVER_INFO* entry = NewEnvironmentEntry(page->Kind(), name);
  page->Entries().Add(entry);
  int row = page->List().InsertItem(page->List().GetItemCount(), name);
  page->SetEntryRowTexts(row, *entry);
  WriteServerEnvironments();
  page->List().SetFocus();
  page->SelectRow(row);
}

void CDlgPreference::OnDeleteService()
{
  CWqbEnvironment* page = CurrentPage();
  if (page && !page->Loaded()) return;  // its section stays as stored
  int row = page ? page->SelectedRow() : -1;
  SERVER_INFO* entry = page ? page->Entry(row) : nullptr;
  if (!entry) return;
  CString question;
  question.Format(L"Delete [%s] services ?", entry->name.GetString());
  if (MessageBox(question, L"WQB 3.20", MB_OKCANCEL) != IDOK) return;
  page->List().DeleteItem(row);
  page->Entries().Delete(row);
  page->ForgetShown(entry);
  delete entry;
  int count = page->List().GetItemCount();
  if (count > 0) page->SelectRow(row > 0 ? row - 1 : 0);
  if (count > 0) page->List().SetFocus();
  if (count == 0) {
    page->Grid().ClearSelection();
    for (int r = page->Grid().GetFixedRowCount(); r < page->Grid().GetRowCount(); ++r) page->Grid().SetCellText(r, 1, L"");
    page->Grid().EnableWindow(FALSE);
  }
  WriteServerEnvironments();
}

void CDlgPreference::OnTabChange(NMHDR*, LRESULT* result)
{
  CWqbEnvironment* page = CurrentPage();
  GetDlgItem(IDC_PREF_NEW)->EnableWindow(page != nullptr);
  GetDlgItem(IDC_PREF_DELETE)->EnableWindow(page != nullptr);
  if (page) page->Grid().ClearSelection();
  *result = 0;
}

void CDlgPreference::OnOkButton()
{
  if (m_modified && WriteServerEnvironments() < 0) return;  // the edits stay in the dialog
  EndDialog(IDOK);
}

void CDlgPreference::OnDestroy()
{
  CXTWindowPos placement;
  placement.SaveWindowPos(this, L"CDlgPreference");
  while (m_tabs.m_hWnd && m_tabs.GetPageCount() > 0) m_tabs.DeleteView(m_tabs.GetPageCount() - 1);
  for (auto& page : m_pages)
    if (page->m_hWnd) page->DestroyWindow();
  m_pages.clear();
  CXTResizeDialog::OnDestroy();
}

// ---------------------------------------------------------------------------
// The preferences command of the application

void CWQBApp::OnPreferences()
{
  CDlgPreference dlg(AfxGetMainWnd());
  dlg.DoModal();
}
