// The data-object and web-service-object pages.
#include "NxdObjectPage.h"

#include <commdlg.h>

#include <algorithm>

#include "NxdClipboardText.h"
#include "NxdDatasetTexts.h"

namespace {

const int kButtonHeight = 22;

struct ButtonDef {
  UINT id;
  const wchar_t* text;
};
const ButtonDef kButtons[] = {{kObjImport, L"Import"}, {kObjExport, L"Export"}, {kObjAdd, L"Add"},
                              {kObjDelete, L"Delete"}, {kObjViewSource, L"Source"}};

// Every failure gives an empty text, which Paste takes as nothing to do. The text is taken out
// between lock and unlock, since the handle stays the clipboard's own.
Qz_WString GetText(HWND owner, const wchar_t* format) {
  Qz_WString text;
  const UINT id = ::RegisterClipboardFormatW(format);
  if (!id || !::IsClipboardFormatAvailable(id) || !::OpenClipboard(owner)) return text;
  if (HGLOBAL mem = ::GetClipboardData(id)) {
    if (const wchar_t* p = (const wchar_t*)::GlobalLock(mem)) {
      text = NxdBlockText(p, ::GlobalSize(mem));
      ::GlobalUnlock(mem);
    }
  }
  ::CloseClipboard();
  return text;
}

// SortItems passes the rows' item data, so this works only while each row holds a live entry
// pointer as ShowList sets it.
int CALLBACK CompareByText(LPARAM a, LPARAM b, LPARAM) {
  auto* x = (Qz_NxdCompItem*)a;
  auto* y = (Qz_NxdCompItem*)b;
  return x->Name.Compare(y->Name);
}

}  // namespace

BEGIN_MESSAGE_MAP(CNxdObjectPage, CWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

CNxdObjectPage::CNxdObjectPage() {}
CNxdObjectPage::~CNxdObjectPage() {}

// The model comes last, because its list is shown in controls that must exist by then. Messages
// can arrive while the windows are being made, which is why the handlers test m_list.m_hWnd or
// m_model first. The owner is passed on as a plain pointer and must outlive the page's use of it.
BOOL CNxdObjectPage::CreatePage(CWnd* parent, INxdObjectOwner* owner, int kind) {
  LPCWSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
  if (!CreateEx(WS_EX_CONTROLPARENT, cls, L"", WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 400, 300), parent, 0))
    return FALSE;
  m_list.CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_ICON | LVS_AUTOARRANGE | LVS_SHOWSELALWAYS |
                      LVS_EDITLABELS | LVS_SHAREIMAGELISTS,
                  CRect(0, 0, 10, 10), this, kObjList);
  for (const ButtonDef& def : kButtons) {
    // Code that walks the buttons must accept a null GetDlgItem, since these two are absent on the
    // service page.
    if (kind == kPageServiceObjects && (def.id == kObjImport || def.id == kObjExport)) continue;
    std::unique_ptr<CWnd> b(new CWnd);
    b->CreateEx(0, L"Button", def.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, CRect(0, 0, 10, 10), this,
                def.id);
    b->SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
    m_buttons.push_back(std::move(b));
  }
  m_model.reset(new NxdObjectPageModel(owner, kind));
  m_model->ReloadList();
  ShowList();
  return TRUE;
}

void CNxdObjectPage::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Layout(cx, cy);
}

void CNxdObjectPage::Layout(int cx, int cy) {
  if (!m_list.m_hWnd) return;
  // With cy 300 the list is 274 high and the buttons start at 278, leaving a gap of 4. The clamp
  // keeps a very low window from giving a negative height.
  m_list.MoveWindow(0, 0, cx, std::max(0, cy - kButtonHeight - 4));
  // Import and Export at the bottom left, Add, Delete and Source at the bottom right.
  int left = 0, right = cx;
  for (const ButtonDef& def : kButtons) {
    CWnd* b = GetDlgItem(def.id);
    if (!b) continue;
    if (def.id == kObjImport || def.id == kObjExport) {
      b->MoveWindow(left, cy - kButtonHeight, 64, kButtonHeight);
      left += 66;
    }
  }
  // Placed from the right edge inwards, so the order here is the reverse of the visible one: with
  // cx 400, Source lands at 334, Delete at 268 and Add at 202.
  for (UINT id : {kObjViewSource, kObjDelete, kObjAdd})
    if (CWnd* b = GetDlgItem(id)) {
      right -= 66;
      b->MoveWindow(right, cy - kButtonHeight, 64, kButtonHeight);
    }
}

// Rebuilds every row from the model, including the selection. Call it after any model change that
// adds or removes entries, because the rows keep entry pointers as item data and old ones would
// dangle.
void CNxdObjectPage::ShowList() {
  if (!m_list.m_hWnd || !m_model) return;
  // SetItemState sends LVN_ITEMCHANGED at once; the flag stops OnNotify from writing the
  // half-built selection back into the model.
  m_bShowing = TRUE;
  m_list.DeleteAllItems();
  for (int i = 0; i < m_model->GetCount(); ++i) {
    Qz_NxdCompItem* entry = m_model->GetEntry(i);
    int at = m_list.InsertItem(i, entry->Name.GetString());
    // The pointer, not the row number, ties a row to its entry, because sorting by name makes the
    // two orders differ.
    m_list.SetItemData(at, (DWORD_PTR)entry);
    if (m_model->IsSelected(i)) m_list.SetItemState(at, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  if (m_bByName) m_list.SortItems(CompareByText, 0);
  m_bShowing = FALSE;
  EnableButtons();
  Shown();
}

void CNxdObjectPage::Shown() {
  if (m_onShown) m_onShown();
}

// Import and Add depend on the read-only state alone, Delete also needs a selection, and Source
// works on a read-only page too if something is selected.
void CNxdObjectPage::EnableButtons() {
  const BOOL any = m_model && m_model->GetSelectedCount() > 0;
  for (UINT id : {kObjImport, kObjAdd})
    if (CWnd* b = GetDlgItem(id)) b->EnableWindow(!m_bReadOnly);
  if (CWnd* b = GetDlgItem(kObjDelete)) b->EnableWindow(!m_bReadOnly && any);
  if (CWnd* b = GetDlgItem(kObjViewSource)) b->EnableWindow(m_bViewSource && any);
}

void CNxdObjectPage::SelectObjectByName(const wchar_t* name) {
  if (!m_model) return;
  m_model->SelectObject(name);
  ShowList();
}

void CNxdObjectPage::SetPageReadOnly(BOOL readOnly) {
  m_bReadOnly = readOnly;
  if (m_model) m_model->SetReadOnly(readOnly);
  if (m_list.m_hWnd) {
    // Dropping the style keeps the control from starting a label edit; OnNotify refuses one as
    // well.
    DWORD style = m_list.GetStyle();
    ::SetWindowLongPtrW(m_list.m_hWnd, GWL_STYLE, readOnly ? style & ~LVS_EDITLABELS : style | LVS_EDITLABELS);
  }
  EnableButtons();
}

void CNxdObjectPage::EnableViewSource(BOOL enable) {
  m_bViewSource = enable;
  EnableButtons();
}

BOOL CNxdObjectPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED || !m_model) return CWnd::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case kObjAdd:
      // An empty name means nothing was created, so the rows are still right.
      if (!m_model->AddObject().IsEmpty()) ShowList();
      m_list.SetFocus();
      return TRUE;
    case kObjDelete: Delete(); return TRUE;
    case kObjImport: Import(); return TRUE;
    case kObjExport: Export(); return TRUE;
    default: return CWnd::OnCommand(wParam, lParam);
  }
}

BOOL CNxdObjectPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* hdr = (NMHDR*)lParam;
  if (!m_model || hdr->idFrom != kObjList) return CWnd::OnNotify(wParam, lParam, result);
  if (hdr->code == LVN_ITEMCHANGED && !m_bShowing) {
    auto* nm = (NMLISTVIEW*)lParam;
    if (nm->uChanged & LVIF_STATE) {
      // Row numbers follow the sort order, so the entry is found by its pointer: row 0 may be the
      // model's entry 2.
      auto* entry = (Qz_NxdCompItem*)m_list.GetItemData(nm->iItem);
      for (int i = 0; i < m_model->GetCount(); ++i)
        if (m_model->GetEntry(i) == entry) m_model->SetSelected(i, (nm->uNewState & LVIS_SELECTED) != 0);
      EnableButtons();
      Shown();
    }
  } else if (hdr->code == LVN_BEGINLABELEDITW) {
    *result = m_bReadOnly;
    return TRUE;
  } else if (hdr->code == LVN_ENDLABELEDITW) {
    auto* nm = (NMLVDISPINFOW*)lParam;
    *result = FALSE;
    // A null text means the user cancelled the edit.
    if (!nm->item.pszText) return TRUE;
    auto* entry = (Qz_NxdCompItem*)m_list.GetItemData(nm->item.iItem);
    // SetSelectedProperty acts on every selected entry, so the edited one must be the only one, or
    // the others would be offered the same id.
    for (int i = 0; i < m_model->GetCount(); ++i)
      if (m_model->GetEntry(i) == entry) m_model->SelectOnly(i);
    Qz_WString value(nm->item.pszText);
    // The result is not needed: the row is written from entry->Name afterwards, which is the
    // trimmed new id if accepted and the old one if refused. That is also why *result is FALSE, so
    // the control does not keep the typed text itself.
    m_model->SetSelectedProperty(L"Id", value, 1, 1);
    m_bShowing = TRUE;
    m_list.SetItemText(nm->item.iItem, 0, entry->Name.GetString());
    m_bShowing = FALSE;
    Shown();
    return TRUE;
  }
  return CWnd::OnNotify(wParam, lParam, result);
}

// An empty result means cancelled, both from the handler set with SetFileChooser and from the
// dialog.
CString CNxdObjectPage::ChooseFile(BOOL save) {
  if (m_choose) return m_choose(save);
  // The dialog reads this buffer as the initial file name, so it must start out terminated.
  wchar_t path[MAX_PATH] = L"";
  OPENFILENAMEW ofn{sizeof ofn};
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFilter = L"DataObject Files (*.dto)\0*.dto\0\0";
  ofn.lpstrFile = path;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrDefExt = L"dto";
  ofn.lpstrTitle = save ? L"Export Data Object" : L"Import Data Object";
  ofn.Flags = save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST;
  BOOL ok = save ? ::GetSaveFileNameW(&ofn) : ::GetOpenFileNameW(&ofn);
  return ok ? CString(path) : CString();
}

void CNxdObjectPage::Import() {
  if (m_bReadOnly || m_model->GetKind() != kPageDataObjects) return;
  CString path = ChooseFile(FALSE);
  if (path.IsEmpty()) return;
  if (!m_model->ImportFrom(path))
    ::MessageBoxW(m_hWnd, L"The file could not be read as data objects.", L"Import Data Object", MB_OK | MB_ICONWARNING);
  // Shown even after a failure, since PasteText may have created some objects before it stopped.
  ShowList();
}

void CNxdObjectPage::Export() {
  // Allowed on a read-only page, because it only writes the selected objects to a file.
  if (m_model->GetKind() != kPageDataObjects) return;
  CString path = ChooseFile(TRUE);
  if (path.IsEmpty()) return;
  if (!m_model->ExportTo(path))
    ::MessageBoxW(m_hWnd, L"The file could not be written.", L"Export Data Object", MB_OK | MB_ICONWARNING);
}

void CNxdObjectPage::Copy() {
  if (m_model) NxdPutClipboardText(m_hWnd, m_model->ClipboardFormat(), m_model->BuildSelectionXml());
}

void CNxdObjectPage::Cut() {
  if (!m_model || m_bReadOnly) return;
  // The objects are deleted only once the clipboard has taken their text, so a failed copy loses
  // nothing.
  if (NxdPutClipboardText(m_hWnd, m_model->ClipboardFormat(), m_model->BuildSelectionXml())) Delete();
}

void CNxdObjectPage::Delete() {
  if (!m_model || m_bReadOnly) return;
  if (m_model->DeleteSelected()) ShowList();
  m_list.SetFocus();
}

void CNxdObjectPage::Paste() {
  if (!m_model || m_bReadOnly) return;
  Qz_WString text = GetText(m_hWnd, m_model->ClipboardFormat());
  if (text.IsEmpty()) return;
  m_model->PasteText(text);
  ShowList();
}

void CNxdObjectPage::SelectAll() {
  if (!m_model) return;
  for (int i = 0; i < m_model->GetCount(); ++i) m_model->SetSelected(i, 1);
  ShowList();
}

void CNxdObjectPage::Undo() {
  // Undoing can remove entries or create them anew, so the rows must be rebuilt with fresh
  // pointers.
  if (m_model && m_model->Undo()) ShowList();
}

void CNxdObjectPage::Redo() {
  if (m_model && m_model->Redo()) ShowList();
}

void CNxdObjectPage::ViewBigIcon() {
  if (m_list.m_hWnd) m_list.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
}

void CNxdObjectPage::ViewSmallIcon() {
  if (m_list.m_hWnd) m_list.ModifyStyle(LVS_TYPEMASK, LVS_SMALLICON);
}

void NxdApplyObjectListOptions(CNxdObjectPage& page, int bigIcons, int byOrder) {
  if (bigIcons) page.ViewBigIcon();
  else page.ViewSmallIcon();
  if (byOrder) page.SortByOrder();
  else page.SortByName();
}

// The control does not remember the insertion order once sorted, so the rows are inserted again
// from the model.
void CNxdObjectPage::SortByOrder() {
  m_bByName = FALSE;
  ShowList();
}

void CNxdObjectPage::SortByName() {
  // Kept while the page shows its list again.
  m_bByName = TRUE;
  if (m_list.m_hWnd) m_list.SortItems(CompareByText, 0);
}
