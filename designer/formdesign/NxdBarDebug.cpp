/*
 * Shows the state of a stopped program in two dockable dialog bars: one lists the call stack with
 * the variables of the chosen frame, the other evaluates watch expressions typed or dropped by the
 * user. Both keep a pointer to the debug control they are handed and read names and values from it
 * into a two-column grid. Choosing a frame moves the control to it, refills the grid and asks the
 * host to show the script line. Watch changes go into the grid first; the project's list is then
 * rebuilt from the grid rows and saved. Keys not used by a bar are offered to the host's
 * accelerators.
 */
#include "NxdBarDebug.h"

#include <QzDebugLib.h>

#include "NxdDebugControl.h"
#include "NxdProject.h"

namespace {

const int kNameColumn = 0;
const int kValueColumn = 1;
// An ended edit of a watch name is taken up after the grid has finished it.
const UINT kWmWatchEdited = WM_APP + 0x51;

BOOL IsStopped(const Qz_DebugControl* control) {
  return control && control->GetDebugState() == QZDEBUG_STATE_STOPPED;
}

// The Unicode text of a drop, or FALSE when it carries none.
BOOL DroppedText(COleDataObject* data, CString& text) {
  // The returned handle belongs to the caller, which is why it is freed below on the path where
  // locking fails as well.
  if (!data || !data->IsDataAvailable(CF_UNICODETEXT)) return FALSE;
  HGLOBAL global = data->GetGlobalData(CF_UNICODETEXT);
  if (!global) return FALSE;
  SIZE_T bytes = ::GlobalSize(global);
  if (const wchar_t* p = (const wchar_t*)::GlobalLock(global)) {
    // The block need not end in a null, so the scan is bounded by its size: a 10-byte block is
    // read for at most 5 characters.
    size_t n = 0;
    while (n < bytes / sizeof(wchar_t) && p[n]) ++n;
    text = CString(p, (int)n);
    ::GlobalUnlock(global);
  }
  ::GlobalFree(global);
  return TRUE;
}

// Keys for the main frame's accelerators: handled (1) when one matched.
BOOL TranslateForFrame(HWND frame, HACCEL accel, MSG* msg) {
  return frame && accel && ::TranslateAcceleratorW(frame, accel, msg);
}

BOOL IsEnterOrEscape(const MSG* msg) {
  return msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
}

}  // namespace

// Puts the grid where the dialog template has a placeholder control and takes over its id, so
// notifications and resize rules can use that id. Without a placeholder the grid gets a 100 by 100
// square at the origin.
BOOL CNxdGridWnd::CreateAt(CWnd* parent, UINT placeholderId) {
  CRect place(0, 0, 100, 100);
  if (CWnd* holder = parent->GetDlgItem(placeholderId)) {
    holder->GetWindowRect(place);
    parent->ScreenToClient(place);
    // The rectangle must be read before this, and the id must be free before the grid is created
    // with it.
    holder->DestroyWindow();
  }
  return Create(place, parent, placeholderId);
}

void CNxdGridWnd::InitNameValueColumns() {
  static const grid_header_info_ kColumns[] = {{L"Name", QZGC_TEXT, QZGS_PLAIN, 80},
                                               {L"Value", QZGC_TEXT, QZGS_PLAIN, 150}};
  InitHeader(kColumns, 2);
  SetFixedColumnCount(0);
}

// ---------------------------------------------------------------------------
// The variables bar

BEGIN_MESSAGE_MAP(CBarDebugVar, CXTResizeDialog)
  ON_CBN_SELCHANGE(IDC_DEBUG_CALLSTACK, &CBarDebugVar::OnCallStackChanged)
END_MESSAGE_MAP()

CBarDebugVar::CBarDebugVar() : CXTResizeDialog(IDD_BAR_DEBUGVAR) {}

BOOL CBarDebugVar::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  m_callStack.SubclassDlgItem(IDC_DEBUG_CALLSTACK, this);
  m_grid.CreateAt(this, IDC_DEBUG_VARIABLES);
  m_grid.InitNameValueColumns();
  m_grid.SetReadOnly(TRUE);
  SetResize(IDC_DEBUG_CALLSTACK, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_DEBUG_VARIABLES, TkAnchor::TopLeft, TkAnchor::BottomRight);
  m_hAccel = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(128));
  return TRUE;
}

void CBarDebugVar::ClearVariables() {
  if (m_grid.m_hWnd) m_grid.DeleteAllRows();
}

// Can be called before the window exists. Resetting the last index to -1 makes the next selection
// count as a change, even if it is the same position as before.
void CBarDebugVar::Clear() {
  ClearVariables();
  if (m_callStack.m_hWnd) m_callStack.ResetContent();
  m_nLastIndex = -1;
}

void CBarDebugVar::EnableCallStack(BOOL enable) {
  if (m_callStack.m_hWnd) m_callStack.EnableWindow(enable);
}

// Refills the list from the control and selects the last entry, so with 3 functions index 2 is
// chosen. A null control leaves both the list and the grid empty.
void CBarDebugVar::ShowCallStack(Qz_DebugControl* control) {
  if (!m_hWnd) return;
  // While this is set, OnCallStackChanged loads the variables but does not ask the host to show a
  // line.
  m_bUpdating = TRUE;
  m_pControl = control;
  m_callStack.ResetContent();
  ClearVariables();
  m_grid.SetReadOnly(FALSE);
  m_nLastIndex = -1;
  int count = 0;
  if (control) {
    count = control->GetCallFuncCount();
    for (int i = 0; i < count; ++i) {
      Qz_WString info;
      control->GetCallFuncInfo(i, info);
      NxdCallStackEntry entry = NxdSplitCallStackText(CString(info.GetString()));
      int at = m_callStack.AddString(entry.text);
      // The line number travels as item data. Casting through INT_PTR both ways keeps the sign, so
      // -1 would come back as -1.
      if (at >= 0) m_callStack.SetItemData(at, (DWORD_PTR)(INT_PTR)entry.line);
    }
  }
  if (m_callStack.GetCount() > 0) {
    m_callStack.SetCurSel(m_callStack.GetCount() - 1);
    // SetCurSel sends no selection-change notification, so the handler is called directly.
    OnCallStackChanged();
  }
  if (control) m_grid.SetReadOnly(TRUE);
  m_bUpdating = FALSE;
}

// The list position doubles as the control's frame index, so entries must stay in the order
// ShowCallStack added them. Selecting the same frame again does nothing.
void CBarDebugVar::OnCallStackChanged() {
  int index = m_callStack.GetCurSel();
  if (index == m_nLastIndex) return;
  m_nLastIndex = index;
  ClearVariables();
  // The control has to be moved to the frame first, because the variables read below are those of
  // its current context. If the move fails, the grid stays empty.
  if (!m_pControl || index < 0 || !m_pControl->MoveCallFuncPoint(index)) return;
  int count = m_pControl->GetContextVarCount();
  for (int i = 0; i < count; ++i) {
    Qz_WString name, value;
    m_pControl->GetContextVarValue(i, name, value);
    int row = m_grid.RowAdd();
    m_grid.SetCellText(row, kNameColumn, name.GetString());
    m_grid.SetCellText(row, kValueColumn, value.GetString());
  }
  m_grid.AutoSizeColumns();
  m_grid.FitColumnsToWidth();
  if (m_bUpdating || !m_pHost) return;
  CString text;
  m_callStack.GetLBText(index, text);
  int line = (int)(INT_PTR)m_callStack.GetItemData(index);
  m_pHost->ShowDebugLine(m_pHost->GetDebugProject(), NxdCallStackScript(text), line);
}

BOOL CBarDebugVar::PreTranslateMessage(MSG* msg) {
  // Enter and Escape are swallowed, as the dialog would otherwise treat them as OK and Cancel.
  if (IsEnterOrEscape(msg)) return TRUE;
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_pHost &&
      TranslateForFrame(m_pHost->GetAcceleratorWindow(), m_hAccel, msg))
    return TRUE;
  return CXTResizeDialog::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------------------
// The watch bar

BEGIN_MESSAGE_MAP(CBarDebugWatch, CXTResizeDialog)
  ON_WM_DESTROY()
  ON_MESSAGE(kWmWatchEdited, &CBarDebugWatch::OnWatchEdited)
END_MESSAGE_MAP()

CBarDebugWatch::CBarDebugWatch() : CXTResizeDialog(IDD_BAR_DEBUGWATCH) { m_grid.m_pBar = this; }

BOOL CBarDebugWatch::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  m_grid.CreateAt(this, IDC_DEBUG_WATCHES);
  m_grid.InitNameValueColumns();
  m_grid.EnableDragAndDrop(1);
  SetResize(IDC_DEBUG_WATCHES, TkAnchor::TopLeft, TkAnchor::BottomRight);
  AddNameRow(L"");
  m_hAccel = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(128));
  return TRUE;
}

// Dropping the control makes CanEditWatches return FALSE from here on.
void CBarDebugWatch::OnDestroy() {
  m_pControl = nullptr;
  CXTResizeDialog::OnDestroy();
}

// Only the name can be typed; the value cell is filled by evaluation. A negative row from the grid
// is passed back with no cell touched.
int CBarDebugWatch::AddNameRow(LPCWSTR name) {
  int row = m_grid.RowAdd();
  if (row < 0) return row;
  m_grid.SetCellText(row, kNameColumn, name);
  m_grid.SetCellReadOnly(row, kValueColumn, TRUE);
  return row;
}

// Returns blank names too, including the entry row at the bottom, so callers have to filter them.
std::vector<CString> CBarDebugWatch::GetRowNames() {
  std::vector<CString> names;
  if (!m_grid.m_hWnd) return names;
  for (int row = m_grid.GetFixedRowCount(); row < m_grid.GetRowCount(); ++row)
    names.push_back(m_grid.GetCellText(row, kNameColumn));
  return names;
}

void CBarDebugWatch::SetEditable(BOOL editable) {
  if (m_grid.m_hWnd) m_grid.SetReadOnly(!editable);
}

BOOL CBarDebugWatch::CanEditWatches() const { return IsStopped(m_pControl); }

// Rebuilds the grid as one row per watch plus a blank entry row: watches a and b give the rows a,
// b and blank. Without a control only the blank row remains and the list is left untouched.
void CBarDebugWatch::SetDebugControl(Qz_DebugControl* control, std::vector<CString>* watches) {
  m_pControl = control;
  if (!m_grid.m_hWnd) return;
  m_grid.DeleteAllRows();
  if (!control) {
    AddNameRow(L"");
    return;
  }
  if (watches)
    for (const CString& name : *watches) AddNameRow(name);
  AddNameRow(L"");
  EvaluateWatches(control, watches);
}

// Takes the names from the grid, not from the list. A given list is emptied and refilled with the
// non-blank names, so rows must be filled from it before this call; pass null to leave it alone.
void CBarDebugWatch::EvaluateWatches(Qz_DebugControl* control, std::vector<CString>* watches) {
  m_pControl = control;
  if (!control || !m_grid.m_hWnd) return;
  if (watches) watches->clear();
  for (int row = m_grid.GetFixedRowCount(); row < m_grid.GetRowCount(); ++row) {
    // The old value is cleared first, so an expression that fails to evaluate shows blank and not
    // a stale result.
    m_grid.SetCellText(row, kValueColumn, L"");
    CString name = m_grid.GetCellText(row, kNameColumn);
    if (!name.IsEmpty()) {
      if (watches) watches->push_back(name);
      Qz_WString value;
      if (control->GetExprValue(name, value) == 0) m_grid.SetCellText(row, kValueColumn, value.GetString());
    }
  }
  m_grid.AutoSizeColumns();
  m_grid.FitColumnsToWidth();
  m_grid.Invalidate();
}

// Without a host or a project nothing is stored; otherwise the grid rows replace the project's
// whole list.
void CBarDebugWatch::SaveWatches() {
  ProjectRecord* project = m_pHost ? m_pHost->GetDebugProject() : nullptr;
  if (!project) return;
  project->m_watches.clear();
  for (const CString& name : GetRowNames())
    if (!name.IsEmpty()) project->m_watches.push_back(name);
  project->SaveSessionInfo();
}

// Writes the name into the blank last row and appends a new blank one, keeping the rule that the
// grid ends with an entry row. Saving is left to DropText, which does it once for the whole drop.
void CBarDebugWatch::AddDroppedWatch(const CString& name) {
  if (name.IsEmpty() || !m_grid.m_hWnd) return;
  int last = m_grid.GetRowCount() - 1;
  if (last < m_grid.GetFixedRowCount()) last = AddNameRow(L"");
  m_grid.SetCellText(last, kNameColumn, name);
  AddNameRow(L"");
  EvaluateWatches(m_pControl, nullptr);
}

void CBarDebugWatch::DropText(const CString& text) {
  if (!CanEditWatches()) return;
  for (const CString& watch : NxdSplitDroppedWatches(text)) AddDroppedWatch(watch);
  SaveWatches();
}

void CBarDebugWatch::OnEndEdit(int row) {
  // The row number arrives by posted message, and rows may have gone in the meantime, so it is
  // checked again.
  if (row < m_grid.GetFixedRowCount() || row >= m_grid.GetRowCount()) return;
  BOOL last = row == m_grid.GetRowCount() - 1;
  CString name = m_grid.GetCellText(row, kNameColumn);
  name.Trim();
  m_grid.SetCellText(row, kNameColumn, name);
  if (!name.IsEmpty()) {
    // Naming the entry row uses it up, so a new one is added. Clearing a name removes its row,
    // except for the entry row, which must remain.
    if (last) AddNameRow(L"");
    EvaluateWatches(m_pControl, nullptr);
  } else if (!last) {
    m_grid.RowRemove(row);
  }
  SaveWatches();
}

LRESULT CBarDebugWatch::OnWatchEdited(WPARAM row, LPARAM) {
  OnEndEdit((int)row);
  return 0;
}

void CBarDebugWatch::DeleteSelectedWatches() {
  // Starts at count - 2 to spare the entry row, and runs upwards so a removal does not shift rows
  // still to be visited. With 5 rows, one of them fixed, it visits 3, 2 and 1.
  for (int row = m_grid.GetRowCount() - 2; row >= m_grid.GetFixedRowCount(); --row)
    if (m_grid.IsCellSelected(row, kNameColumn) && !m_grid.GetCellText(row, kNameColumn).IsEmpty())
      m_grid.RowRemove(row);
  SaveWatches();
}

BOOL CBarDebugWatch::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* hdr = (NMHDR*)lParam;
  if (hdr && hdr->idFrom == IDC_DEBUG_WATCHES) {
    auto* gv = (NM_GRIDVIEW*)lParam;
    if (hdr->code == (UINT)QZGN_BEGINEDIT) {
      // Names are edited only while the program is stopped; values never.
      *result = !CanEditWatches() || gv->iColumn != kNameColumn;
      return TRUE;
    }
    if (hdr->code == (UINT)QZGN_ENDEDIT) {
      if (gv->iColumn == kNameColumn) PostMessage(kWmWatchEdited, (WPARAM)gv->iRow, 0);
      *result = 0;
      return TRUE;
    }
  }
  return CXTResizeDialog::OnNotify(wParam, lParam, result);
}

BOOL CBarDebugWatch::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && m_grid.m_hWnd) {
    HWND edit = m_grid.GetEditWnd() ? m_grid.GetEditWnd()->m_hWnd : nullptr;
    BOOL inEdit = edit && (msg->hwnd == edit || ::IsChild(edit, msg->hwnd));
    BOOL inGrid = !inEdit && (msg->hwnd == m_grid.m_hWnd || ::IsChild(m_grid.m_hWnd, msg->hwnd));
    // Keys that end an edit go past the accelerators and the swallowing below, straight to the
    // base class.
    if (inEdit && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return CXTResizeDialog::PreTranslateMessage(msg);
    if (inGrid && msg->wParam == VK_DELETE) {
      DeleteSelectedWatches();
      return TRUE;
    }
    if (inGrid && msg->wParam == VK_RETURN) {
      // The message itself is changed, and FALSE lets it be dispatched, so the grid receives F2 in
      // place of Enter.
      msg->wParam = VK_F2;
      return FALSE;
    }
    if (!inEdit && IsEnterOrEscape(msg)) return TRUE;
  }
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_pHost &&
      TranslateForFrame(m_pHost->GetAcceleratorWindow(), m_hAccel, msg))
    return TRUE;
  return CXTResizeDialog::PreTranslateMessage(msg);
}

DROPEFFECT CBarDebugWatch::CWatchGrid::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) {
  return OnDragOver(data, keyState, point);
}

DROPEFFECT CBarDebugWatch::CWatchGrid::OnDragOver(COleDataObject* data, DWORD, CPoint) {
  if (!m_pBar || !m_pBar->CanEditWatches() || !data || !data->IsDataAvailable(CF_UNICODETEXT))
    return DROPEFFECT_NONE;
  return DROPEFFECT_COPY;
}

BOOL CBarDebugWatch::CWatchGrid::OnDrop(COleDataObject* data, DROPEFFECT, CPoint) {
  CString text;
  // The state is checked again here, since the program may have resumed after the last drag-over.
  if (!m_pBar || !m_pBar->CanEditWatches() || !DroppedText(data, text)) return FALSE;
  m_pBar->DropText(text);
  return TRUE;
}
