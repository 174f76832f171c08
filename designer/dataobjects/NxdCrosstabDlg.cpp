/*
 * Runs the modal dialog that edits a pivot or group dataset: key columns are dragged between a
 * column list, a group grid and a pivot grid, and a preview shows the outcome. The model holds the
 * keys; the grids only display them and are filled again from the model after a change. Edits and
 * drops go to the model first, then through AfterChange, which posts one message that ends in
 * ShowAll. The three split positions are shared by Layout, which clamps them, and OnSplitterMoved,
 * which sets them. LoadDefinition has to run before DoModal for the dialog to open with an
 * existing definition.
 */
#include "NxdCrosstabDlg.h"

#include "NxdDialogTemplate.h"

#include <algorithm>

namespace {

// A dialog template may name a system window class by a single atom word instead of a string;
// these are the atoms used here.
enum : WORD { kButtonClass = 0x0080, kEditClass = 0x0081, kStaticClass = 0x0082, kComboClass = 0x0085 };
// Posted by AfterChange and OnLayoutEndEdit to put off the refill of the grids; m_bShowPending
// keeps a second one from being queued while the first is waiting.
const UINT kShowLaterMessage = WM_APP + 0x61;

// The template items of the dialogs built in memory.
using nxddlg::AddItem;

// The dialog's layout in dialog units; the four grids are made over the
// places that OnInitDialog gives them.
std::vector<WORD> BuildTemplate() {
  std::vector<WORD> t;
  // Has to equal the number of AddItem calls below, because the dialog manager reads exactly as
  // many items as the template header announces. Adding or removing a control means changing this
  // too.
  const WORD count = 17;
  nxddlg::Begin(t, nxddlg::kResizableStyle, 499, 449, L"Edit Pivot Dataset", count);
  const DWORD radio = WS_TABSTOP | BS_AUTORADIOBUTTON;
  AddItem(t, SS_LEFT, 7, 9, 58, 10, 0xFFFF, kStaticClass, L"Source Dataset :");
  AddItem(t, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 68, 7, 120, 120, kCtSource, kComboClass, L"");
  AddItem(t, SS_LEFT, 198, 9, 86, 10, 0xFFFF, kStaticClass, L"Target (Pivot) Dataset :");
  AddItem(t, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 286, 7, 120, 13, kCtTarget, kEditClass, L"");
  AddItem(t, radio, 412, 2, 80, 9, kCtShowAll, kButtonClass, L"Show All");
  AddItem(t, radio, 412, 11, 80, 9, kCtGroupOnly, kButtonClass, L"Groupkeys Only");
  AddItem(t, radio, 412, 20, 80, 9, kCtPivotOnly, kButtonClass, L"Pivotkeys Only");
  AddItem(t, BS_GROUPBOX, 7, 140, 485, 264, kCtPreviewBox, kButtonClass, L"Preview");
  AddItem(t, SS_LEFT, 14, 154, 120, 30, kCtPivotHint, kStaticClass,
          L"Drag from Source Column List\nto right Grid make pivot keys\n\x25B6");
  AddItem(t, SS_LEFT, 14, 188, 120, 26, kCtGroupHint, kStaticClass,
          L"Drag from Source Column List\nto below Grid to make group keys\n\x25BC");
  AddItem(t, SS_LEFT, 7, 414, 44, 10, kCtGroupKeyLabel, kStaticClass, L"Group key : ");
  AddItem(t, WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 52, 412, 150, 13, kCtGroupKeyEdit, kEditClass, L"");
  AddItem(t, SS_LEFT, 208, 414, 40, 10, kCtPivotKeyLabel, kStaticClass, L"Pivot key : ");
  AddItem(t, WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 249, 412, 126, 13, kCtPivotKeyEdit, kEditClass, L"");
  AddItem(t, WS_TABSTOP | BS_DEFPUSHBUTTON, 385, 428, 50, 14, kCtOk, kButtonClass, L"&OK");
  AddItem(t, WS_TABSTOP | BS_PUSHBUTTON, 441, 428, 50, 14, IDCANCEL, kButtonClass, L"&Close");
  AddItem(t, SS_LEFT, 7, 430, 300, 10, 0xFFFF, kStaticClass, L"");
  return t;
}

// Converts a place in dialog units to pixels with this dialog's font, so the dialog window must
// exist. Callers that need only a distance pass 0, 0 as the origin and read Width or Height;
// callers that need a position pass a zero size and read left or top.
CRect DialogUnits(CWnd& dialog, int x, int y, int cx, int cy) {
  CRect r(x, y, x + cx, y + cy);
  ::MapDialogRect(dialog.m_hWnd, &r);
  return r;
}

// The column order must match the enum below, whose values serve as cell indices, and the row
// count is passed to InitHeader as a plain 5.
const grid_header_info_ kLayoutHeader[] = {
    {L"ID", QZGC_TEXT, QZGS_PLAIN, 200},        {L"Type", QZGC_TEXT, QZGS_PLAIN, 100},
    {L"Key Type", QZGC_CHOICE, QZGS_PLAIN, 100}, {L"Sub-Sum", QZGC_CHOICE, QZGS_PLAIN, 100},
    {L"Priority", QZGC_NUMBER, QZGS_PLAIN, 30},
};
enum : int { kLayoutId = 0, kLayoutType, kLayoutKeyType, kLayoutSubSum, kLayoutPriority };

// Splits at each newline and keeps empty pieces: "A\tx\nB" gives "A\tx" and "B", a trailing
// newline adds one empty line, and empty text gives a single empty line. The loop runs while start
// equals the length as well, which is what yields that last piece.
std::vector<Qz_WString> Lines(const CString& text) {
  std::vector<Qz_WString> lines;
  int start = 0;
  while (start <= text.GetLength()) {
    int at = text.Find(L'\n', start);
    if (at < 0) at = text.GetLength();
    lines.push_back(Qz_WString((LPCWSTR)text.Mid(start, at - start)));
    start = at + 1;
  }
  return lines;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgEditCrosstab, CDialog)
ON_MESSAGE(kShowLaterMessage, &CDlgEditCrosstab::OnShowLater)
ON_MESSAGE(WM_SPLITTER_MOVED, &CDlgEditCrosstab::OnSplitterMoved)
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CDlgEditCrosstab::CDlgEditCrosstab(CWnd* parent, int mode) : CDialog(), m_model(mode) { m_pParentWnd = parent; }

// A null name means there is no definition to edit, so both key lists go to the model as empty
// text instead of being read from m_vars.
void CDlgEditCrosstab::LoadDefinition(const wchar_t* editedName) {
  m_model.LoadDefinition(m_vars, editedName, editedName ? m_vars.GetSafeItem(L"GroupKey").ToString().GetString() : L"",
                         editedName ? m_vars.GetSafeItem(L"PivotKey").ToString().GetString() : L"");
}

INT_PTR CDlgEditCrosstab::DoModal() {
  // Kept in a member because InitModalIndirect stores only the pointer; the buffer has to stay
  // alive and unchanged until the dialog has been created.
  m_template = BuildTemplate();
  InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(m_template.data()), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CDlgEditCrosstab::CreateGrids() {
  struct {
    CCrossGridCtrl* grid;
    UINT id;
    CRect place;
  } grids[] = {
      {&m_layoutGrid, kCtLayoutGrid, DialogUnits(*this, 7, 26, 485, 110)},
      {&m_pivotGrid, kCtPivotGrid, DialogUnits(*this, 140, 152, 345, 60)},
      {&m_groupGrid, kCtGroupGrid, DialogUnits(*this, 14, 216, 124, 182)},
      {&m_previewGrid, kCtPreviewGrid, DialogUnits(*this, 140, 216, 345, 182)},
  };
  // A grid that cannot be created stops the setup, and OnInitDialog then closes the dialog.
  // SetOwner makes the grids report their drags and drops to OnKeyDragOver and OnKeyDrop here.
  for (auto& g : grids) {
    if (!g.grid->Create(g.place, this, g.id)) return FALSE;
    g.grid->SetOwner(this);
  }
  m_layoutGrid.EnableDragAndDrop(1);
  m_layoutGrid.SetRowHeaderSelect(TRUE);
  m_layoutGrid.InitHeader(kLayoutHeader, 5);
  // The group grid holds its keys as columns, so whole columns are picked by the header row; the
  // pivot grid below holds its keys as rows, picked by the fixed first column. DraggedNames and
  // ShowPreview rely on this arrangement.
  m_groupGrid.EnableDragAndDrop(1);
  m_groupGrid.SetEditable(FALSE);
  m_groupGrid.SetColumnHeaderSelect(TRUE);
  m_groupGrid.SetFixedRowCount(1);
  m_groupGrid.SetFixedColumnCount(0);
  m_pivotGrid.EnableDragAndDrop(1);
  m_pivotGrid.SetEditable(FALSE);
  m_pivotGrid.SetRowHeaderSelect(TRUE);
  m_pivotGrid.SetFixedRowCount(0);
  m_pivotGrid.SetFixedColumnCount(1);
  m_previewGrid.EnableDragAndDrop(0);
  m_previewGrid.SetEditable(FALSE);
  m_previewGrid.SetFixedRowCount(1);
  return TRUE;
}

// The bars, each between the panes it divides; the panes follow them.
BOOL CDlgEditCrosstab::CreateSplitters() {
  struct {
    CSplitterBar* bar;
    UINT id;
    BOOL horizontal;
  } bars[] = {{&m_mainSplitter, kCtMainSplitter, TRUE},
              {&m_pivotSplitter, kCtPivotSplitter, TRUE},
              {&m_groupSplitter, kCtGroupSplitter, FALSE}};
  for (auto& b : bars)
    if (!b.bar->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 3, 3), this, b.id, b.horizontal)) return FALSE;
  // The starting splits fall in the gaps of the template. The main bar at 138 lies between the
  // layout grid's end at 136 and the box at 140. The pivot split is an offset from the box's top:
  // 140 + 74 = 214, between the pivot grid's end at 212 and the preview at 216.
  const CRect main = DialogUnits(*this, 0, 138, 0, 0), pivot = DialogUnits(*this, 139, 74, 0, 0);
  m_splitMain = main.top;
  m_splitPivot = pivot.top;
  m_splitGroup = pivot.left;
  return TRUE;
}

namespace {

// Skips a control that does not exist and never passes a size below 1 pixel, so a cramped window
// cannot produce a negative width or height.
void Place(CWnd* w, int left, int top, int right, int bottom) {
  if (w && w->m_hWnd) w->MoveWindow(left, top, std::max(1, right - left), std::max(1, bottom - top));
}

}  // namespace

// Computes every place from the client size and the three splits, from the outside in: the main
// split fixes the box, the box fixes the limits of the other two splits, and those fix the inner
// panes. The clamped splits are written back to the members, so a window made smaller also moves
// the stored positions.
void CDlgEditCrosstab::Layout() {
  if (!m_layoutGrid.m_hWnd || !m_mainSplitter.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const CRect unit = DialogUnits(*this, 0, 0, 7, 8);  // a margin: 7 by 8 dialog units
  // These are pixels, not dialog units: gap is the space on either side of a split line, least the
  // smallest extent left to a pane.
  const int mx = unit.Width(), my = unit.Height(), gap = 3, least = 24;
  const CRect bottom = DialogUnits(*this, 0, 0, 114, 37);  // OK's distance from the right, the key line's from the bottom
  const int keyTop = client.bottom - bottom.Height(), buttonTop = client.bottom - DialogUnits(*this, 0, 0, 0, 21).Height();
  const int boxBottom = keyTop - my / 2;
  const int layoutTop = DialogUnits(*this, 0, 26, 0, 0).top;
  // The maximum is taken last, so when the window is too low for both limits the layout grid keeps
  // its 24 pixels. Otherwise at least 144 pixels stay between the split and the bottom of the box.
  m_splitMain = std::max(layoutTop + least, std::min(m_splitMain, boxBottom - 6 * least));
  Place(&m_layoutGrid, mx, layoutTop, client.right - mx, m_splitMain - gap);
  CRect box(mx, m_splitMain + gap, client.right - mx, boxBottom);
  Place(GetDlgItem(kCtPreviewBox), box.left, box.top, box.right, box.bottom);
  const int inL = box.left + mx, inR = box.right - mx, inT = box.top + 2 * my, inB = box.bottom - my;
  const int boxTop = box.top;
  m_splitGroup = std::max(inL + least, std::min(m_splitGroup, inR - 2 * least));
  // Measured from the top of the box, not of the window, so moving the main bar shifts the pivot
  // grid without changing the height set for it.
  m_splitPivot = std::max(inT - boxTop + least, std::min(m_splitPivot, inB - boxTop - 2 * least));
  const int splitY = boxTop + m_splitPivot;
  // The box must be placed before this, since PlaceForGroupMode reads its rectangle back from the
  // window.
  if (m_model.IsGroupMode()) {
    PlaceForGroupMode();
  } else {
    const int hintMid = inT + (splitY - inT) / 2;
    Place(GetDlgItem(kCtPivotHint), inL, inT, m_splitGroup - gap, hintMid);
    Place(GetDlgItem(kCtGroupHint), inL, hintMid, m_splitGroup - gap, splitY - gap);
    Place(&m_pivotGrid, m_splitGroup + gap, inT, inR, splitY - gap);
    Place(&m_groupGrid, inL, splitY + gap, m_splitGroup - gap, inB);
    Place(&m_previewGrid, m_splitGroup + gap, splitY + gap, inR, inB);
    m_pivotSplitter.SetPanes(&m_pivotGrid, &m_previewGrid);
    m_groupSplitter.SetPanes(&m_groupGrid, &m_previewGrid);
  }
  m_mainSplitter.SetPanes(&m_layoutGrid, GetDlgItem(kCtPreviewBox));
  const CRect labels = DialogUnits(*this, 7, 0, 45, 10), edits = DialogUnits(*this, 52, 0, 150, 13);
  const int okLeft = client.right - bottom.Width(), closeLeft = client.right - DialogUnits(*this, 0, 0, 58, 0).Width();
  const int buttonW = DialogUnits(*this, 0, 0, 50, 14).Width(), buttonH = DialogUnits(*this, 0, 0, 50, 14).Height();
  // Shares the key line between the two labelled edits. With edits.left 100, okLeft 720, mx 20 and
  // labels 80 wide, half is 300: the group edit spans 100 to 300, the pivot label 320 to 400 and
  // the pivot edit 400 to 700.
  const int editH = edits.Height(), half = (okLeft - edits.left - mx) / 2;
  Place(GetDlgItem(kCtGroupKeyLabel), labels.left, keyTop + 2, edits.left - 2, keyTop + editH);
  Place(GetDlgItem(kCtGroupKeyEdit), edits.left, keyTop, edits.left + half - labels.Width() - mx, keyTop + editH);
  Place(GetDlgItem(kCtPivotKeyLabel), edits.left + half - labels.Width(), keyTop + 2, edits.left + half, keyTop + editH);
  Place(GetDlgItem(kCtPivotKeyEdit), edits.left + half, keyTop, okLeft - mx, keyTop + editH);
  Place(GetDlgItem(kCtOk), okLeft, buttonTop, okLeft + buttonW, buttonTop + buttonH);
  Place(GetDlgItem(IDCANCEL), closeLeft, buttonTop, closeLeft + buttonW, buttonTop + buttonH);
  Invalidate();
}

void CDlgEditCrosstab::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  // Sizes can arrive before OnInitDialog has made the grids, hence the flag. A minimized window is
  // skipped because Layout would clamp the splits to an empty client area and lose where the user
  // had put them.
  if (m_bLaidOut && type != SIZE_MINIMIZED) Layout();
}

void CDlgEditCrosstab::OnGetMinMaxInfo(MINMAXINFO* info) {
  CDialog::OnGetMinMaxInfo(info);
  // Applies only once OnInitDialog has stored a minimum; until then the system's own limits stand.
  if (m_minSize.cx > 0) {
    info->ptMinTrackSize.x = m_minSize.cx;
    info->ptMinTrackSize.y = m_minSize.cy;
  }
}

// A bar was dragged: its new place is the split, and the panes are laid
// out again around it.
LRESULT CDlgEditCrosstab::OnSplitterMoved(WPARAM bar, LPARAM) {
  // The bar's window already stands at its new place, so its centre line is read back as the
  // split. The box has not moved yet, which makes its current top the right base for the pivot
  // offset. Layout then clamps the value.
  CRect r;
  ::GetWindowRect((HWND)bar, &r);
  ScreenToClient(&r);
  CRect box;
  GetDlgItem(kCtPreviewBox)->GetWindowRect(&box);
  ScreenToClient(&box);
  if ((HWND)bar == m_mainSplitter.m_hWnd) m_splitMain = r.CenterPoint().y;
  else if ((HWND)bar == m_pivotSplitter.m_hWnd) m_splitPivot = r.CenterPoint().y - box.top;
  else if ((HWND)bar == m_groupSplitter.m_hWnd) m_splitGroup = r.CenterPoint().x;
  Layout();
  return 0;
}

BOOL CDlgEditCrosstab::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!CreateGrids() || !CreateSplitters()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // Entries are added in the order of the model's sources and the combo is not given CBS_SORT, so
  // a combo index is also a source index, both for the selection set here and for ChooseSource in
  // OnCommand.
  for (const NxdCrosstabSource& source : m_model.Sources())
    SendDlgItemMessage(kCtSource, CB_ADDSTRING, 0, (LPARAM)source.name.GetString());
  SendDlgItemMessage(kCtSource, CB_SETCURSEL, m_model.GetSourceIndex(), 0);
  SetDlgItemText(kCtTarget, m_model.GetTargetName().GetString());
  GetDlgItem(kCtTarget)->EnableWindow(m_model.IsAdding());
  CheckDlgButton(kCtShowAll, BST_CHECKED);
  for (UINT id : {kCtShowAll, kCtGroupOnly, kCtPivotOnly}) GetDlgItem(id)->ShowWindow(SW_HIDE);
  if (m_model.IsGroupMode()) {
    for (CSplitterBar* bar : {&m_mainSplitter, &m_pivotSplitter, &m_groupSplitter}) bar->ShowWindow(SW_HIDE);
  }
  CRect window;
  GetWindowRect(&window);
  // Two thirds of the opening size is the smallest the window may be dragged to: 900 by 750 gives
  // 600 by 500.
  m_minSize = CSize(window.Width() * 2 / 3, window.Height() * 2 / 3);
  // Set only now that all grids and bars exist; from here on OnSize may call Layout.
  m_bLaidOut = TRUE;
  Layout();
  m_model.OpenSource();
  ShowAll();
  SetDlgItemText(kCtOk, m_model.IsAdding() ? L"&Create" : L"&OK");
  SetDlgItemText(IDCANCEL, m_model.IsAdding() ? L"&Cancel" : L"&Close");
  // A new dataset can be created at once, while an existing one has to be changed first;
  // AfterChange then enables the button.
  GetDlgItem(kCtOk)->EnableWindow(m_model.IsAdding());
  return TRUE;
}

// Group mode: only the group keys; their grid takes the preview's place.
void CDlgEditCrosstab::PlaceForGroupMode() {
  m_pivotGrid.ShowWindow(SW_HIDE);
  m_previewGrid.ShowWindow(SW_HIDE);
  GetDlgItem(kCtPivotHint)->ShowWindow(SW_HIDE);
  CRect box;
  GetDlgItem(kCtPreviewBox)->GetWindowRect(&box);
  ScreenToClient(&box);
  const CRect unit = DialogUnits(*this, 0, 0, 7, 8), hint = DialogUnits(*this, 0, 0, 200, 26);
  const int left = box.left + unit.Width(), top = box.top + 2 * unit.Height();
  Place(GetDlgItem(kCtGroupHint), left, top, left + hint.Width(), top + hint.Height());
  Place(&m_groupGrid, left, top + hint.Height() + 3, box.right - unit.Width(), box.bottom - unit.Height());
}

void CDlgEditCrosstab::ShowAll() {
  ShowLayout();
  SetDlgItemText(kCtGroupKeyEdit, m_model.GroupKeyText().GetString());
  SetDlgItemText(kCtPivotKeyEdit, m_model.PivotKeyText().GetString());
  ShowPreview();
}

void CDlgEditCrosstab::ShowLayout() {
  // Without a chosen source there are no columns to list, and the grid is left as it is.
  if (m_model.GetSourceIndex() < 0) return;
  m_layoutGrid.Redraw(FALSE);
  m_layoutGrid.InitHeader(kLayoutHeader, 5);
  // Group mode offers only the first two key types, leaving out the third, because its pivot grid
  // is hidden and takes no drops.
  const int keyTypes = m_model.IsGroupMode() ? 2 : 3;
  for (const NxdLayoutRow& row : m_model.Layout()) {
    const int r = m_layoutGrid.RowAdd();
    for (int k = 0; k < keyTypes; ++k) m_layoutGrid.AddComboString(r, kLayoutKeyType, NxdKeyTypeText(k));
    m_layoutGrid.AddComboString(r, kLayoutSubSum, L"false");
    m_layoutGrid.AddComboString(r, kLayoutSubSum, L"true");
    m_layoutGrid.SetCellText(r, kLayoutId, row.id.GetString());
    m_layoutGrid.SetCellText(r, kLayoutType, row.type.GetString());
    m_layoutGrid.SetCellText(r, kLayoutKeyType, NxdKeyTypeText(row.keyType));
    m_layoutGrid.SetCellText(r, kLayoutSubSum, row.subSum.GetString());
    CString priority;
    // A priority of 0 or less means none and is shown as an empty cell.
    if (row.priority > 0) priority.Format(L"%d", row.priority);
    m_layoutGrid.SetCellText(r, kLayoutPriority, priority);
    m_layoutGrid.SetCellReadOnly(r, kLayoutId, TRUE);
    m_layoutGrid.SetCellReadOnly(r, kLayoutType, TRUE);
    m_layoutGrid.SetCellReadOnly(r, kLayoutSubSum, !row.subSumEditable);
    m_layoutGrid.SetCellReadOnly(r, kLayoutPriority, !row.priorityEditable);
  }
  m_layoutGrid.Redraw(TRUE);
  m_layoutGrid.AutoSizeColumns();
  m_layoutGrid.FitColumnsToWidth();
}

void CDlgEditCrosstab::ShowPreview() {
  // A copy is kept because OnPreviewSelChanged later needs the value columns that match what the
  // grid is showing, even if the model has changed since.
  m_preview = m_model.Preview();
  const NxdCrosstabPreview& p = m_preview;
  m_groupGrid.Redraw(FALSE);
  m_groupGrid.DeleteAllColumns();
  m_groupGrid.SetFixedRowCount(1);
  m_groupGrid.SetRowCount(1);
  for (const Qz_WString& name : p.groupNames) m_groupGrid.InsertColumn(name.GetString(), 40);
  m_groupGrid.SetRowCount(1 + (int)p.groupRows.size());
  // Data starts at row 1, below the header row that carries the key names.
  for (size_t r = 0; r < p.groupRows.size(); ++r)
    for (size_t i = 0; i < p.groupRows[r].size(); ++i)
      m_groupGrid.SetCellText(1 + (int)r, (int)i, p.groupRows[r][i].GetString());
  m_groupGrid.Redraw(TRUE);
  if (!p.groupNames.empty()) m_groupGrid.AutoSizeColumns();

  m_pivotGrid.Redraw(FALSE);
  m_pivotGrid.DeleteAllColumns();
  m_pivotGrid.SetFixedRowCount(0);
  // The first column holds the pivot key names and must exist before it is made fixed; the pivot
  // values therefore start at column 1.
  m_pivotGrid.InsertColumn(L"", 60);
  m_pivotGrid.SetFixedColumnCount(1);
  for (int c = 0; c < p.pivotColumnCount; ++c) m_pivotGrid.InsertColumn(L"", 40);
  m_pivotGrid.SetRowCount((int)p.pivotNames.size());
  for (size_t q = 0; q < p.pivotNames.size(); ++q) {
    m_pivotGrid.SetCellText((int)q, 0, p.pivotNames[q].GetString());
    for (int c = 0; c < p.pivotColumnCount && c < (int)p.pivotCells[q].size(); ++c)
      m_pivotGrid.SetCellText((int)q, 1 + c, p.pivotCells[q][c].GetString());
  }
  m_pivotGrid.Redraw(TRUE);
  if (!p.pivotNames.empty()) m_pivotGrid.AutoSizeColumns();

  m_previewGrid.Redraw(FALSE);
  m_previewGrid.DeleteAllColumns();
  m_previewGrid.SetFixedRowCount(1);
  m_previewGrid.SetRowCount(1);
  // The value columns are repeated once for each pivot column, so 3 pivot columns and 2 value
  // columns give 6 preview columns. Without pivot columns one block remains, so the values still
  // show.
  const int blocks = p.pivotColumnCount > 0 ? p.pivotColumnCount : 1;
  for (int b = 0; b < blocks; ++b)
    for (const Qz_WString& id : p.valueColumns) m_previewGrid.InsertColumn(id.GetString(), 40);
  m_previewGrid.SetRowCount(1 + (int)p.cells.size());
  for (size_t r = 0; r < p.cells.size(); ++r)
    for (size_t c = 0; c < p.cells[r].size(); ++c)
      m_previewGrid.SetCellText(1 + (int)r, (int)c, p.cells[r][c].GetString());
  m_previewGrid.Redraw(TRUE);
  if (!p.valueColumns.empty()) m_previewGrid.AutoSizeColumns();
}

// After a change: the grids follow once the message in hand (an open
// editor's end, a drop inside the drag loop) is done.
void CDlgEditCrosstab::AfterChange() {
  m_model.SetModified();
  if (!m_model.IsAdding()) GetDlgItem(kCtOk)->EnableWindow(TRUE);
  SetDlgItemText(kCtGroupKeyEdit, m_model.GroupKeyText().GetString());
  SetDlgItemText(kCtPivotKeyEdit, m_model.PivotKeyText().GetString());
  // Several changes before the message is handled share one refill. The key texts above are
  // updated at once, since they touch no grid.
  if (!m_bShowPending) {
    m_bShowPending = TRUE;
    PostMessage(kShowLaterMessage);
  }
}

LRESULT CDlgEditCrosstab::OnShowLater(WPARAM, LPARAM) {
  // Cleared before the refill, so that a change made from then on posts a message of its own.
  m_bShowPending = FALSE;
  ShowAll();
  return 0;
}

BOOL CDlgEditCrosstab::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kCtSource && code == CBN_SELCHANGE) {
    // Only a choice that the model reports as a change leads to a refresh.
    if (m_model.ChooseSource((int)SendDlgItemMessage(kCtSource, CB_GETCURSEL, 0, 0))) AfterChange();
    return TRUE;
  }
  // The OK button has its own id, so its click is passed to OnOK here; Cancel goes on to CDialog,
  // which calls OnCancel.
  if (id == kCtOk && code == BN_CLICKED) {
    OnOK();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CDlgEditCrosstab::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NM_GRIDVIEW* gv = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
  const UINT id = (UINT)gv->hdr.idFrom;
  if (id == kCtLayoutGrid && gv->hdr.code == (UINT)QZGN_ENDEDIT) {
    const NM_GRIDDISPINFO* info = reinterpret_cast<const NM_GRIDDISPINFO*>(lParam);
    // Grid positions count the fixed rows and the model's do not: with one header row, grid row 3
    // is layout row 2. A null text is taken as empty.
    OnLayoutEndEdit(gv->iRow - m_layoutGrid.GetFixedRowCount(), gv->iColumn - m_layoutGrid.GetFixedColumnCount(),
                    info->pszText ? info->pszText : L"");
    *result = 0;
    return TRUE;
  }
  if (id == kCtPreviewGrid && gv->hdr.code == (UINT)QZGN_SELCHANGED) {
    OnPreviewSelChanged(gv->iRow - m_previewGrid.GetFixedRowCount(), gv->iColumn);
    *result = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

// Passes the edited text to the model call for its column. A result of zero, or an edit in another
// column, leaves the model as it was, and the posted refill writes the model's values over the
// typed text.
void CDlgEditCrosstab::OnLayoutEndEdit(int row, int col, const wchar_t* text) {
  int changed = 0;
  if (col == kLayoutKeyType) changed = m_model.ChangeKeyType(row, text);
  if (col == kLayoutSubSum) changed = m_model.ChangeSubSum(row, text);
  // Text that does not start with a number, including an empty cell, reaches the model as 0.
  if (col == kLayoutPriority) changed = m_model.ChangePriority(row, _wtoi(text));
  if (changed) {
    AfterChange();
  } else if (!m_bShowPending) {
    // A refused number or type is put back.
    m_bShowPending = TRUE;
    PostMessage(kShowLaterMessage);
  }
}

// A preview column selects its pivot column, a preview row its group row.
void CDlgEditCrosstab::OnPreviewSelChanged(int row, int col) {
  const int m = (int)m_preview.valueColumns.size();
  if (m > 0 && col >= 0 && m_pivotGrid.GetRowCount() > 0) {
    // Undoes the block layout of ShowPreview: with 2 value columns, preview column 5 is in block 5
    // / 2 = 2, which is pivot grid column 3 after the name column. The test of m above also
    // prevents a division by zero.
    const int pivotCol = 1 + col / m;
    if (pivotCol < m_pivotGrid.GetColumnCount()) {
      m_pivotGrid.SetSelectedRange(0, pivotCol, m_pivotGrid.GetRowCount() - 1, pivotCol);
      m_pivotGrid.EnsureVisible(0, pivotCol);
    }
  }
  // The row comes without the fixed rows, so a header position is negative and selects nothing,
  // and 1 + row steps over the group grid's header.
  if (row >= 0 && m_groupGrid.GetColumnCount() > 0 && 1 + row < m_groupGrid.GetRowCount()) {
    m_groupGrid.SetSelectedRange(1 + row, 0, 1 + row, m_groupGrid.GetColumnCount() - 1);
    m_groupGrid.EnsureVisible(1 + row, 0);
  }
}

CCrossGridCtrl* CDlgEditCrosstab::GridOf(UINT id) {
  switch (id) {
    case kCtLayoutGrid: return &m_layoutGrid;
    case kCtGroupGrid: return &m_groupGrid;
    case kCtPivotGrid: return &m_pivotGrid;
    case kCtPreviewGrid: return &m_previewGrid;
    default: return nullptr;
  }
}

void CDlgEditCrosstab::OnKeyDragOver(UINT gridId, int x, int y) {
  // Both marks are cleared on each call, so only the grid under the pointer shows one. The call
  // made when a drag leaves carries id 0, matches neither grid and so just removes the marks.
  m_groupGrid.ClearMarks(TRUE);
  m_pivotGrid.ClearMarks(TRUE);
  if (gridId == kCtGroupGrid) m_groupGrid.SetColumnMark(x, y, TRUE);
  if (gridId == kCtPivotGrid) m_pivotGrid.SetRowMark(x, y, TRUE);
}

// Finds the keys being dragged. For the two key grids the dragged cells hold values, not names, so
// the names are read from the headers of the wholly selected lines; this needs the selection still
// in place. For other sources the first tab-separated field of each line is the name:
// "A\tint\nB\tint" gives A and B.
std::vector<Qz_WString> CDlgEditCrosstab::DraggedNames(UINT sourceId, const CString& text) {
  std::vector<Qz_WString> names;
  if (sourceId == kCtGroupGrid) {
    // With no data rows there are no cells whose selection could tell the columns apart, so all
    // group keys are taken. The pivot branch does the same when it has only its name column.
    const bool noRows = m_groupGrid.GetRowCount() <= m_groupGrid.GetFixedRowCount();
    for (int c = 0; c < m_groupGrid.GetColumnCount(); ++c)
      if (noRows || m_groupGrid.IsWholeColumnSelected(c)) names.push_back((LPCWSTR)m_groupGrid.GetHeaderText(c));
  } else if (sourceId == kCtPivotGrid) {
    const bool noColumns = m_pivotGrid.GetColumnCount() <= m_pivotGrid.GetFixedColumnCount();
    for (int r = 0; r < m_pivotGrid.GetRowCount(); ++r)
      if (noColumns || m_pivotGrid.IsWholeRowSelected(r)) names.push_back((LPCWSTR)m_pivotGrid.GetCellText(r, 0));
  } else {
    for (const Qz_WString& line : Lines(text)) {
      const int tab = line.Find(L'\t');
      Qz_WString first = tab >= 0 ? line.Left(tab) : line;
      if (!first.IsEmpty()) names.push_back(first);
    }
  }
  return names;
}

// Turns a drop into model calls; the grids themselves are refilled later. A drop near an edge
// gives an index and inserts there, while one from another grid that hits no edge gives -1 and
// replaces the whole key list. Ignored drops return before AfterChange, so they do not mark the
// dataset as modified.
void CDlgEditCrosstab::OnKeyDrop(UINT sourceId, UINT targetId, const CString& text, int x, int y) {
  const std::vector<Qz_WString> names = DraggedNames(sourceId, text);
  if (names.empty()) return;
  CCrossGridCtrl* target = GridOf(targetId);
  if (!target) return;
  // Must come before GetDropColumn and GetDropRow, which work from the stored point.
  target->SetDropPoint(x, y);
  int index = -1;
  CPoint point(-1, -1);
  if (targetId == kCtGroupGrid) {
    target->GetDropColumn(index, point);
    if (sourceId == kCtGroupGrid) {
      // Keys moved within their own grid are passed to the insert even with index -1; a drop that
      // misses the edges does not take the replace path.
      m_model.InsertGroupKeys(names, index);
    } else {
      // The names leave the pivot keys first, so that a column does not end up as both kinds of
      // key. The pivot branch does the reverse.
      m_model.RemovePivotKeys(names);
      if (index < 0)
        m_model.ReplaceGroupKeys(names);
      else
        m_model.InsertGroupKeys(names, index);
    }
  } else if (targetId == kCtPivotGrid) {
    if (m_model.IsGroupMode()) return;
    target->GetDropRow(index, point);
    if (sourceId == kCtPivotGrid) {
      m_model.InsertPivotKeys(names, index);
    } else {
      m_model.RemoveGroupKeys(names);
      if (index < 0)
        m_model.ReplacePivotKeys(names);
      else
        m_model.InsertPivotKeys(names, index);
    }
  } else if (targetId == kCtLayoutGrid) {
    // Dropping a key back on the column list takes it out of its key grid; a drag from the list
    // onto itself does nothing.
    if (sourceId == kCtGroupGrid) m_model.RemoveGroupKeys(names);
    else if (sourceId == kCtPivotGrid) m_model.RemovePivotKeys(names);
    else return;
  } else {
    return;
  }
  AfterChange();
}

void CDlgEditCrosstab::OnOK() {
  CString target;
  GetDlgItemText(kCtTarget, target);
  // The typed name is needed only for a new dataset, where the edit is enabled, and has to be in
  // the model before CheckTargetName looks at it.
  if (m_model.IsAdding()) m_model.SetTargetName(target);
  if (!m_model.IsAdding()) {
    m_model.WriteResult(m_vars);
    // Closing an unchanged definition with OK returns IDCANCEL, so the caller of DoModal sees IDOK
    // only when something was modified or created.
    EndDialog(m_model.IsModified() ? IDOK : IDCANCEL);
    return;
  }
  Qz_WString message;
  if (!m_model.CheckTargetName(message)) {
    // A name can be refused without a message; the dialog still stays open with the whole name
    // selected for retyping.
    if (!message.IsEmpty()) MessageBox(message.GetString(), L"Warning", MB_OK | MB_ICONWARNING);
    CEdit* edit = (CEdit*)GetDlgItem(kCtTarget);
    edit->SetFocus();
    edit->SetSel(0, -1);
    return;
  }
  m_model.WriteResult(m_vars);
  EndDialog(IDOK);
}

void CDlgEditCrosstab::OnCancel() {
  // Asks only if the model was modified; any answer but Yes keeps the dialog open.
  if (m_model.IsModified() &&
      MessageBox(L"Are you sure to Close without save?", L"Close", MB_YESNO | MB_ICONWARNING) != IDYES)
    return;
  EndDialog(IDCANCEL);
}
