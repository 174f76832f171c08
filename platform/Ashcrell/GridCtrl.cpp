// CGridCtrl: creation, window classes, settings and the data operations.
#include "GridImpl.h"
#include "GridEditors.h"
#include "GridDrop.h"

#include <algorithm>

using namespace ashcrell;

// Puts the grid on screen and turns its public calls into changes on m_p and the store inside it.
// The grid window holds a CellWnd child that covers its client area, paints through OnDraw into a
// memory bitmap and sends mouse, key and scroll messages back to the grid's message map. Calls
// that change data share one order: close an edit the change would leave stale, alter the store,
// correct the anchor or top row, then ask for a repaint. Most settings work before the window
// exists, and OnCreate picks them up.
IMPLEMENT_DYNCREATE(CGridCtrl, CWnd)

namespace {

// Returns TRUE at once when the class is already registered for this module, so it can be called
// before each window creation.
BOOL RegisterOne(const wchar_t* name, UINT style)
{
  WNDCLASSW wc{};
  if (::GetClassInfoW(ModuleInstance(), name, &wc)) return TRUE;
  // MFC creates windows with the application's instance handle, not this DLL's. Without
  // CS_GLOBALCLASS the lookup would not find a class registered under the DLL's handle.
  wc.style = style | CS_GLOBALCLASS;
  // The class procedure can be the system default because MFC subclasses the window while creating
  // it and routes messages to the CWnd object.
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ModuleInstance();
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  return AfxRegisterClass(&wc);
}

BOOL RegisterGridClasses()
{
  return RegisterOne(QZGRID_WNDCLASS, CS_DBLCLKS) && RegisterOne(QZGRID_CELLWNDCLASS, CS_DBLCLKS);
}

}  // namespace

// ---------------------------------------------------------------- the cell window

BOOL CellWnd::CreateIn(CGridCtrl* grid)
{
  // The grid must already have its window, since the child takes its starting size from the grid's
  // client area. It sits at 0,0 there, so client coordinates are the same in both windows; the
  // message forwarding in WindowProc relies on this.
  CRect r;
  grid->GetClientRect(&r);
  return CreateEx(0, QZGRID_CELLWNDCLASS, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL,
                  r, grid, 1);
}

LRESULT CellWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  CGridCtrl::Impl* p = m_p;
  switch (message) {
    case WM_PAINT:
      OnPaintCells();
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased. OnPaintCells covers the whole client area, so a separate
      // erase would only add flicker.
      return 1;
    case WM_SIZE:
      p->layoutDirty = true;
      p->EnsureLayout();
      Invalidate(FALSE);
      return 0;
    case kMsgLayout:
      p->layoutPosted = false;
      p->EnsureLayout();
      return 0;
    case kMsgCommitChoice:
      // wParam names the editor that asked for the commit. If that editor is no longer the active
      // one, the message is stale and must not end a newer edit.
      if (p->editing && (HWND)wParam == p->activeEditor->GetSafeHwnd()) p->EndEdit(true, true, true);
      return 0;
    case WM_COMMAND:
      p->OnEditorCommand(HIWORD(wParam), (HWND)lParam);
      return 0;
    case WM_SETFOCUS:
      p->Invalidate();
      m_grid->OnSetFocusGrid();
      return 0;
    case WM_KILLFOCUS:
      p->Invalidate();
      m_grid->OnKillFocusGrid(CWnd::FromHandle((HWND)wParam));
      return 0;
    case WM_SETCURSOR:
      // The grid gets the first say on the cursor. Only when it answers zero does the default
      // handling run.
      if (::SendMessageW(m_grid->m_hWnd, message, wParam, lParam)) return TRUE;
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_GETDLGCODE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CAPTURECHANGED:
      // The cell window normally has the focus and the scroll bars, but the handlers live in the
      // grid's message map. The grid's result goes back unchanged, which matters for WM_GETDLGCODE
      // because the dialog manager reads it.
      return ::SendMessageW(m_grid->m_hWnd, message, wParam, lParam);
    default:
      break;
  }
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) return ::SendMessageW(m_grid->m_hWnd, message, wParam, lParam);
  return CWnd::WindowProc(message, wParam, lParam);
}

void CellWnd::OnPaintCells()
{
  // Layout is settled before CPaintDC validates the update region, so whatever it invalidates
  // falls into this same paint, and the client size read below is the final one.
  m_p->EnsureLayout();
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // An empty client area has nothing to buffer. CPaintDC has already validated the region, so
  // returning here does not cause endless WM_PAINT messages.
  if (client.IsRectEmpty()) return;
  CDC mem;
  CBitmap bitmap;
  // The bitmap is made compatible with the paint DC, not with mem: a new memory DC holds a
  // monochrome bitmap and would yield a monochrome copy. If either object can't be created, the
  // cells are drawn straight to the screen.
  if (!mem.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height())) {
    m_grid->OnDraw(&dc);
    return;
  }
  CBitmap* old = mem.SelectObject(&bitmap);
  m_grid->OnDraw(&mem);
  dc.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  // The bitmap is destroyed before mem, as it was declared later, and GDI can't properly delete a
  // bitmap that is still selected into a DC.
  mem.SelectObject(old);
}

// ---------------------------------------------------------------- construction

CGridCtrl::Impl::Impl(CGridCtrl* owner) : grid(owner) { dispText[0] = 0; }

// Frees the editors, the drop target and the cell window, each of which may still be null. The
// font and the image list are not released here; they belong to whoever supplied them.
CGridCtrl::Impl::~Impl()
{
  delete edit;
  delete combo;
  delete editableCombo;
  delete dropTarget;
  delete cellWnd;
}

bool CGridCtrl::Impl::HasWindow() const { return cellWnd && cellWnd->GetSafeHwnd(); }

// The mouse, key, scroll, capture and cursor entries are reached through CellWnd::WindowProc,
// which relays those messages with SendMessage. There is no paint entry because the cell window
// does the drawing.
BEGIN_MESSAGE_MAP(CGridCtrl, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSEWHEEL()
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_GETDLGCODE()
  ON_WM_CAPTURECHANGED()
  ON_WM_SETCURSOR()
  ON_MESSAGE(WM_SETFONT, &CGridCtrl::OnSetFontMsg)
  ON_MESSAGE(WM_GETFONT, &CGridCtrl::OnGetFontMsg)
  ON_MESSAGE(QZGM_BEGINDRAG, &CGridCtrl::OnBeginDragMsg)
END_MESSAGE_MAP()

CGridCtrl::CGridCtrl() : m_nMouseMode(QZGRID_MOUSE_NOTHING), m_p(new Impl(this)) {}

CGridCtrl::~CGridCtrl()
{
  // The window has to go while this is still a CGridCtrl and m_p is alive, because OnDestroy uses
  // m_p. Left to the CWnd destructor, it would be too late for that handler to run.
  if (GetSafeHwnd()) DestroyWindow();
  delete m_p;
}

BOOL CGridCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
  // Covers creation that does not go through Create below, such as a caller using CWnd::CreateEx
  // directly. A class name chosen by the caller is kept; only a missing one is filled in.
  if (!RegisterGridClasses()) return FALSE;
  if (!cs.lpszClass) cs.lpszClass = QZGRID_WNDCLASS;
  cs.style |= WS_CLIPCHILDREN;
  return CWnd::PreCreateWindow(cs);
}

BOOL CGridCtrl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
  if (!RegisterGridClasses()) return FALSE;
  return CWnd::CreateEx(m_p->clientEdge ? WS_EX_CLIENTEDGE : 0, QZGRID_WNDCLASS, L"", style | WS_CLIPCHILDREN, rect,
                        parent, id);
}

int CGridCtrl::OnCreate(LPCREATESTRUCT cs)
{
  if (CWnd::OnCreate(cs) == -1) return -1;
  // A font set before creation wins. Otherwise the parent's font is borrowed, with the stock GUI
  // font as the last resort.
  if (!m_p->font) {
    CWnd* parent = GetParent();
    HFONT f = parent ? (HFONT)parent->SendMessage(WM_GETFONT) : nullptr;
    m_p->font = f ? f : (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
  }
  // The CellWnd object is made once and reused if the grid window is created again; only its
  // window handle is new each time.
  if (!m_p->cellWnd) m_p->cellWnd = new CellWnd(this, m_p);
  if (!m_p->cellWnd->CreateIn(this)) return -1;
  m_p->topRow = std::max(m_p->topRow, m_p->store.FixedRows());
  m_p->layoutDirty = true;
  // An earlier EnableDragAndDrop call could only store the mode. Now that the cell window exists,
  // the same call performs the registration.
  if (m_p->dragDrop) EnableDragAndDrop(m_p->dragDrop);
  return 0;
}

void CGridCtrl::OnDestroy()
{
  // WM_DESTROY reaches the parent before its children are destroyed, so the editor and cell window
  // still exist here. The open edit is dropped, not committed, and the drop target is revoked
  // while its window is still valid.
  if (m_p->editing) m_p->EndEdit(false, false, false);
  if (m_p->dropTarget) m_p->dropTarget->Revoke();
  CWnd::OnDestroy();
}

void CGridCtrl::OnSize(UINT type, int cx, int cy)
{
  CWnd::OnSize(type, cx, cy);
  // Resizing the child triggers its own WM_SIZE, and that is where the layout is recomputed. The
  // check covers sizes that arrive while there is no cell window.
  if (m_p->HasWindow()) m_p->cellWnd->MoveWindow(0, 0, cx, cy);
}

void CGridCtrl::OnSetFocus(CWnd*)
{
  // The grid window does not keep the focus itself: it hands it to the open editor, or else to the
  // cell window.
  if (m_p->editing && m_p->activeEditor)
    m_p->activeEditor->SetFocus();
  else if (m_p->HasWindow())
    m_p->cellWnd->SetFocus();
}

BOOL CGridCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CGridCtrl::OnSetFontMsg(WPARAM font, LPARAM redraw)
{
  // Only the handle is stored, so the caller must keep the font alive while the grid uses it. A
  // null handle selects the stock GUI font.
  m_p->font = font ? (HFONT)font : (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
  if (m_p->edit && m_p->edit->GetSafeHwnd()) m_p->edit->SendMessage(WM_SETFONT, (WPARAM)m_p->font);
  if (redraw) m_p->Changed();
  return 0;
}

LRESULT CGridCtrl::OnGetFontMsg(WPARAM, LPARAM) { return (LRESULT)m_p->font; }

CWnd* CGridCtrl::GetCellWnd() const { return m_p->HasWindow() ? m_p->cellWnd : nullptr; }

// ---------------------------------------------------------------- settings

void CGridCtrl::SetDefRowHeight(int height)
{
  // Heights below 1 are ignored without any report to the caller.
  if (height < 1) return;
  m_p->defRowHeight = height;
  m_p->Changed();
}

int CGridCtrl::GetDefRowHeight() const { return m_p->defRowHeight; }

BOOL CGridCtrl::SetFixedRowCount(int n)
{
  // The edit is cancelled before the store is asked, so it is gone even when the new count is
  // refused.
  if (m_p->editing) m_p->EndEdit(false, false, false);
  if (!m_p->store.SetFixedRows(n)) return FALSE;
  // The top row is pushed out of the fixed area but never pulled back. With topRow 1, going to 3
  // fixed rows makes it 3; returning to 1 fixed row leaves it at 3.
  m_p->topRow = std::max(m_p->topRow, n);
  m_p->Changed();
  return TRUE;
}

int CGridCtrl::GetFixedRowCount() const { return m_p->store.FixedRows(); }

BOOL CGridCtrl::SetFixedColumnCount(int n)
{
  if (m_p->editing) m_p->EndEdit(false, false, false);
  if (!m_p->store.SetFixedColumns(n)) return FALSE;
  m_p->Changed();
  return TRUE;
}

int CGridCtrl::GetFixedColumnCount() const { return m_p->store.FixedColumns(); }

void CGridCtrl::SetClientEdge(BOOL on)
{
  // Before the window exists the value is only remembered, and Create turns it into the extended
  // style. Afterwards SWP_FRAMECHANGED is needed for the frame to be recalculated.
  m_p->clientEdge = on;
  if (GetSafeHwnd())
    ModifyStyleEx(on ? 0 : WS_EX_CLIENTEDGE, on ? WS_EX_CLIENTEDGE : 0, SWP_FRAMECHANGED);
}

CImageList* CGridCtrl::SetImageList(CImageList* images)
{
  // The previous list is returned, not freed, so the caller can dispose of it.
  CImageList* old = m_p->images;
  m_p->images = images;
  m_p->Changed();
  return old;
}

CImageList* CGridCtrl::GetImageList() const { return m_p->images; }

void CGridCtrl::SetReadOnly(BOOL readOnly)
{
  m_p->readOnly = readOnly;
  // Text typed so far is committed, unlike the structural changes in this file, which discard it.
  if (readOnly && m_p->editing) m_p->EndEdit(true, false, true);
}

BOOL CGridCtrl::IsReadOnly() const { return m_p->readOnly; }

void CGridCtrl::SetEditable(BOOL editable)
{
  m_p->editable = editable;
  if (!editable && m_p->editing) m_p->EndEdit(true, false, true);
}

BOOL CGridCtrl::IsEditable() const { return m_p->editable; }

void CGridCtrl::EnableDragAndDrop(int mode)
{
  // Any nonzero mode is stored as 1. Switching off revokes the target but keeps the object for
  // later use; the Impl destructor deletes it.
  m_p->dragDrop = mode ? 1 : 0;
  if (!GetSafeHwnd()) return;
  if (!m_p->dropTarget) m_p->dropTarget = new GridDropTarget(this);
  if (m_p->dragDrop && m_p->HasWindow())
    m_p->dropTarget->RegisterOn(m_p->cellWnd);
  else
    m_p->dropTarget->Revoke();
}

int CGridCtrl::GetDragAndDrop() const { return m_p->dragDrop; }

void CGridCtrl::SetRowHeaderSelect(BOOL on) { m_p->rowHeaderSelect = on; }

void CGridCtrl::SetColumnHeaderSelect(BOOL on) { m_p->colHeaderSelect = on; }

void CGridCtrl::SetVirtualMode(BOOL on)
{
  if (m_p->editing) m_p->EndEdit(false, false, false);
  m_p->store.SetVirtual(on != FALSE);
  // The scroll position and anchor refer to the previous row set, so both are reset: the view
  // returns to the first row below the fixed ones, and no anchor remains.
  m_p->topRow = m_p->store.FixedRows();
  m_p->anchor = {-1, -1};
  m_p->Changed();
}

BOOL CGridCtrl::GetVirtualMode() const { return m_p->store.IsVirtual(); }

void CGridCtrl::Redraw(BOOL on)
{
  if (!on) {
    // Calls nest. After two Redraw(FALSE) calls the counter is 2; the first Redraw(TRUE) brings it
    // to 1, and only the second reaches 0 and paints at once. A surplus Redraw(TRUE) can't push it
    // below 0.
    ++m_p->redrawOff;
    return;
  }
  if (m_p->redrawOff > 0) --m_p->redrawOff;
  m_p->Changed();
  if (m_p->redrawOff == 0 && m_p->HasWindow()) {
    m_p->EnsureLayout();
    m_p->cellWnd->UpdateWindow();
  }
}

// ---------------------------------------------------------------- columns

int CGridCtrl::InsertColumn(LPCWSTR title, int width, int cellType, int style, int before)
{
  // Inserting a column can shift the index of the edited cell and of the anchor. Neither is
  // adjusted as InsertRow does for rows: the edit is cancelled and the anchor cleared.
  if (m_p->editing) m_p->EndEdit(false, false, false);
  int at = m_p->store.InsertColumn(title, width, cellType, style, before);
  m_p->anchor = {-1, -1};
  m_p->Changed();
  return at;
}

BOOL CGridCtrl::DeleteColumn(int col)
{
  if (m_p->editing) m_p->EndEdit(false, false, false);
  if (!m_p->store.DeleteColumn(col)) return FALSE;
  m_p->anchor = {-1, -1};
  m_p->Changed();
  return TRUE;
}

void CGridCtrl::DeleteAllColumns()
{
  if (m_p->editing) m_p->EndEdit(false, false, false);
  m_p->store.DeleteAllColumns();
  m_p->anchor = {-1, -1};
  // With no columns left there is nothing to be scrolled across.
  m_p->scrollX = 0;
  m_p->Changed();
}

int CGridCtrl::GetColumnCount() const { return m_p->store.ColumnCount(); }

CString CGridCtrl::GetHeaderText(int col) const
{
  const Column* c = m_p->store.GetColumn(col);
  return c ? c->title : CString();
}

BOOL CGridCtrl::SetHeaderText(int col, LPCWSTR title)
{
  Column* c = m_p->store.GetColumn(col);
  if (!c) return FALSE;
  c->title = title ? title : L"";
  m_p->Changed();
  return TRUE;
}

BOOL CGridCtrl::SetColumnType(int col, int cellType, int style)
{
  Column* c = m_p->store.GetColumn(col);
  if (!c) return FALSE;
  // Only the column record changes. Cells that already exist keep their own type and style, and no
  // repaint is requested.
  c->type = cellType;
  c->style = style;
  return TRUE;
}

BOOL CGridCtrl::SetColumnWidth(int col, int width)
{
  Column* c = m_p->store.GetColumn(col);
  // A width of 0 is allowed and hides the column; GetRangeText leaves such columns out.
  if (!c || width < 0) return FALSE;
  c->width = width;
  m_p->Changed();
  return TRUE;
}

int CGridCtrl::GetColumnWidth(int col) const
{
  const Column* c = m_p->store.GetColumn(col);
  return c ? c->width : 0;
}

// ---------------------------------------------------------------- rows

int CGridCtrl::InsertRow(int before)
{
  int at = m_p->store.InsertRow(before);
  // An open edit survives and follows its cell. Editing row 5 while a row goes in at 3 moves the
  // edit to row 6, and the anchor shifts by the same rule.
  if (m_p->editing && m_p->editCell.row >= at) ++m_p->editCell.row;
  if (m_p->anchor.row >= at) ++m_p->anchor.row;
  m_p->Changed();
  return at;
}

BOOL CGridCtrl::DeleteRow(int row)
{
  if (row < 0 || row >= GetRowCount()) return FALSE;
  // Only an edit in the doomed row is closed, and this must happen while the row still exists. An
  // edit further down is renumbered after the delete succeeds: with row 4 removed, an edit in row
  // 6 continues in row 5.
  if (m_p->editing && m_p->editCell.row == row) m_p->EndEdit(false, false, true);
  if (!m_p->store.DeleteRow(row)) return FALSE;
  if (m_p->editing && m_p->editCell.row > row) --m_p->editCell.row;
  if (m_p->anchor.row == row) m_p->anchor = {-1, -1};
  else if (m_p->anchor.row > row) --m_p->anchor.row;
  m_p->Changed();
  return TRUE;
}

void CGridCtrl::DeleteAllRows()
{
  if (m_p->editing) m_p->EndEdit(false, false, false);
  m_p->store.DeleteNonFixedRows();
  m_p->topRow = m_p->store.FixedRows();
  m_p->anchor = {-1, -1};
  m_p->Changed();
}

int CGridCtrl::GetRowCount() const { return m_p->store.RowCount(); }

BOOL CGridCtrl::SetRowCount(int rows)
{
  // Only an edit in a row about to be cut off is cancelled. With rows set to 10, an edit in row 9
  // goes on and one in row 10 ends.
  if (m_p->editing && m_p->editCell.row >= rows) m_p->EndEdit(false, false, false);
  if (!m_p->store.SetRowCount(rows)) return FALSE;
  if (m_p->anchor.row >= rows) m_p->anchor = {-1, -1};
  m_p->Changed();
  return TRUE;
}

BOOL CGridCtrl::SetRowHeight(int row, int height)
{
  if (!m_p->store.SetRowHeight(row, height)) return FALSE;
  m_p->Changed();
  return TRUE;
}

int CGridCtrl::GetRowHeight(int row) const
{
  // Returns 0 for an index out of range, which is also the height of a hidden row, so callers
  // can't tell the two apart by this value.
  return row >= 0 && row < GetRowCount() ? m_p->RowHeight(row) : 0;
}

// ---------------------------------------------------------------- cells

BOOL CGridCtrl::IsValid(int row, int col) const { return m_p->store.IsValid(row, col); }

BOOL CGridCtrl::IsFixed(int row, int col) const { return m_p->store.IsFixed(row, col); }

BOOL CGridCtrl::SetCellText(int row, int col, LPCWSTR text)
{
  if (!m_p->store.SetText(row, col, text)) return FALSE;
  m_p->InvalidateCell(row, col);
  return TRUE;
}

CString CGridCtrl::GetCellText(int row, int col) const { return m_p->CellText(row, col); }

BOOL CGridCtrl::SetCellData(int row, int col, LPARAM data)
{
  // GetCell gives null when there is no stored cell at this position. The setters then return
  // FALSE, and the getters fall back to a neutral value such as 0, -1 or CLR_DEFAULT.
  Cell* c = m_p->store.GetCell(row, col);
  if (!c) return FALSE;
  c->data = data;
  return TRUE;
}

LPARAM CGridCtrl::GetCellData(int row, int col) const
{
  const Cell* c = m_p->store.GetCell(row, col);
  return c ? c->data : 0;
}

BOOL CGridCtrl::SetCellCheck(int row, int col, BOOL checked)
{
  Cell* c = m_p->store.GetCell(row, col);
  if (!c) return FALSE;
  // Only the check bit changes; the read-only bit in the same byte is kept. The cast is needed
  // because the bit operations produce an int.
  c->flags = (uint8_t)(checked ? (c->flags | kCellChecked) : (c->flags & ~kCellChecked));
  m_p->InvalidateCell(row, col);
  return TRUE;
}

BOOL CGridCtrl::GetCellCheck(int row, int col) const
{
  const Cell* c = m_p->store.GetCell(row, col);
  return c && (c->flags & kCellChecked) ? TRUE : FALSE;
}

BOOL CGridCtrl::SetItemImage(int row, int col, int image)
{
  Cell* c = m_p->store.GetCell(row, col);
  if (!c) return FALSE;
  // Every negative index is stored as -1, the value GetItemImage also returns for a cell that is
  // not stored.
  c->image = image < 0 ? -1 : image;
  m_p->InvalidateCell(row, col);
  return TRUE;
}

int CGridCtrl::GetItemImage(int row, int col) const
{
  const Cell* c = m_p->store.GetCell(row, col);
  return c ? c->image : -1;
}

BOOL CGridCtrl::SetCellType(int row, int col, int cellType, int style)
{
  Cell* c = m_p->store.GetCell(row, col);
  if (!c) return FALSE;
  // An editor opened for the old type would no longer fit the cell, so it is closed without
  // committing.
  if (m_p->editing && m_p->editCell == QzCellPos{row, col}) m_p->EndEdit(false, false, true);
  // Type is kept in 8 bits and style in 16, and higher bits are lost: a type of 0x101 would be
  // stored as 1.
  c->type = (uint8_t)cellType;
  c->style = (uint16_t)style;
  m_p->InvalidateCell(row, col);
  return TRUE;
}

int CGridCtrl::GetCellType(int row, int col) const
{
  const Cell* c = m_p->store.GetCell(row, col);
  // Fixed cells report text whatever type they hold, and so do valid positions without a stored
  // cell. An invalid position gives 0. For the rest, EffectiveType derives the answer from type
  // and style together.
  if (!c || m_p->store.IsFixed(row, col)) return IsValid(row, col) ? QZGC_TEXT : 0;
  return EffectiveType(c->type, c->style);
}

int CGridCtrl::GetCellStyle(int row, int col) const
{
  const Cell* c = m_p->store.GetCell(row, col);
  return c ? (int)c->style : (int)QZGS_PLAIN;
}

int CGridCtrl::AddComboString(int row, int col, LPCWSTR text) { return m_p->store.AddChoice(row, col, text); }

BOOL CGridCtrl::ComboResetContents(int row, int col)
{
  Cell* c = m_p->store.GetCell(row, col);
  if (!c) return FALSE;
  // A cell without an extra block has no choices, so there is nothing to clear and the call still
  // succeeds. The cell's current text stays.
  if (c->extra) c->extra->choices.clear();
  return TRUE;
}

int CGridCtrl::GetComboCount(int row, int col) const
{
  const Cell* c = m_p->store.GetCell(row, col);
  return c && c->extra ? (int)c->extra->choices.size() : 0;
}

CString CGridCtrl::GetComboString(int row, int col, int index) const
{
  const Cell* c = m_p->store.GetCell(row, col);
  if (!c || !c->extra || index < 0 || index >= (int)c->extra->choices.size()) return CString();
  return c->extra->choices[index];
}

int CGridCtrl::SelectComboString(int row, int col, LPCWSTR text)
{
  int at = m_p->store.FindChoice(row, col, text);
  // An index of 0 or more means the cell and its choice list exist, which is why the lines below
  // use them without null checks.
  if (at < 0) return -1;
  Cell* c = m_p->store.GetCell(row, col);
  c->text = c->extra->choices[at];
  m_p->InvalidateCell(row, col);
  return at;
}

BOOL CGridCtrl::SetCellReadOnly(int row, int col, BOOL readOnly)
{
  Cell* c = m_p->store.GetCell(row, col);
  if (!c) return FALSE;
  c->flags = (uint8_t)(readOnly ? (c->flags | kCellReadOnly) : (c->flags & ~kCellReadOnly));
  return TRUE;
}

BOOL CGridCtrl::IsCellReadOnly(int row, int col) const
{
  const Cell* c = m_p->store.GetCell(row, col);
  return c && (c->flags & kCellReadOnly) ? TRUE : FALSE;
}

BOOL CGridCtrl::IsCellEditable(int row, int col) const
{
  // Both grid-wide switches must allow editing before the cell's own flag counts. A valid cell
  // that is not stored has no flag and follows the switches alone.
  if (!IsValid(row, col) || IsFixed(row, col) || m_p->readOnly || !m_p->editable) return FALSE;
  return !IsCellReadOnly(row, col);
}

BOOL CGridCtrl::SetCellBkColor(int row, int col, COLORREF color)
{
  Cell* c = m_p->store.GetCell(row, col);
  if (!c) return FALSE;
  // Colors, format and object live in the extra block, which the setters reach through Extra().
  // The getters test the pointer instead and return a default when there is no block.
  c->Extra().bk = color;
  m_p->InvalidateCell(row, col);
  return TRUE;
}

COLORREF CGridCtrl::GetCellBkColor(int row, int col) const
{
  const Cell* c = m_p->store.GetCell(row, col);
  return c && c->extra ? c->extra->bk : CLR_DEFAULT;
}

BOOL CGridCtrl::SetCellTextColor(int row, int col, COLORREF color)
{
  Cell* c = m_p->store.GetCell(row, col);
  if (!c) return FALSE;
  c->Extra().fg = color;
  m_p->InvalidateCell(row, col);
  return TRUE;
}

COLORREF CGridCtrl::GetCellTextColor(int row, int col) const
{
  const Cell* c = m_p->store.GetCell(row, col);
  return c && c->extra ? c->extra->fg : CLR_DEFAULT;
}

BOOL CGridCtrl::SetCellFormat(int row, int col, UINT format)
{
  Cell* c = m_p->store.GetCell(row, col);
  if (!c) return FALSE;
  c->Extra().format = format;
  m_p->InvalidateCell(row, col);
  return TRUE;
}

UINT CGridCtrl::GetCellFormat(int row, int col) const
{
  const Cell* c = m_p->store.GetCell(row, col);
  // The missing value is -1 cast to UINT rather than 0, because 0 can itself be a stored format.
  return c && c->extra ? c->extra->format : (UINT)-1;
}

BOOL CGridCtrl::SetCellObject(int row, int col, void* object)
{
  Cell* c = m_p->store.GetCell(row, col);
  if (!c) return FALSE;
  c->Extra().object = object;
  return TRUE;
}

void* CGridCtrl::GetCellObject(int row, int col) const
{
  const Cell* c = m_p->store.GetCell(row, col);
  return c && c->extra ? c->extra->object : nullptr;
}

// ---------------------------------------------------------------- focus and selection

QzCellPos CGridCtrl::GetFocusCell() const { return m_p->store.Focus(); }

BOOL CGridCtrl::SetFocusCell(int row, int col)
{
  // The pair -1, -1 is the request for no focus cell. With only one of them -1, the position goes
  // on to the validity check.
  if (row == -1 && col == -1) {
    m_p->store.SetFocus({-1, -1});
    m_p->Invalidate();
    return TRUE;
  }
  if (!IsValid(row, col) || IsFixed(row, col)) return FALSE;
  // Moving to another cell commits the open edit; setting the focus to the cell being edited
  // leaves its editor open.
  if (m_p->editing && m_p->editCell != QzCellPos{row, col}) m_p->EndEdit(true, false, true);
  m_p->store.SetFocus({row, col});
  // The anchor follows the focus. The selected ranges are not touched here, nor is the cell
  // scrolled into view; callers use SetSelectedRange and EnsureVisible for that.
  m_p->anchor = {row, col};
  m_p->Invalidate();
  return TRUE;
}

BOOL CGridCtrl::IsCellSelected(int row, int col) const { return m_p->store.IsSelected(row, col); }

BOOL CGridCtrl::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol)
{
  return SetSelectedRange(QzCellRange{minRow, minCol, maxRow, maxCol});
}

BOOL CGridCtrl::SetSelectedRange(const QzCellRange& range)
{
  if (!range.IsValid()) return FALSE;
  m_p->store.SelectOnly(range);
  m_p->Invalidate();
  // A well-formed range can still end up selecting nothing, so the result reports what the store
  // actually kept.
  return !m_p->store.Ranges().empty();
}

void CGridCtrl::ClearSelection()
{
  m_p->store.ClearSelection();
  m_p->Invalidate();
}

int CGridCtrl::GetSelectedCount() const { return m_p->store.SelectedCount(); }

QzCellRange CGridCtrl::GetSelectedRange() const { return m_p->store.Bounds(); }

BOOL CGridCtrl::EnsureVisible(int row, int col)
{
  if (!IsValid(row, col)) return FALSE;
  m_p->EnsureVisible(row, col);
  return TRUE;
}

int CGridCtrl::GetTopRow() const { return m_p->topRow; }

int CGridCtrl::GetScrollX() const { return m_p->scrollX; }

BOOL CGridCtrl::GetCellRect(int row, int col, LPRECT rect) const
{
  if (!rect) return FALSE;
  // Pending changes are laid out first, otherwise the rectangle could describe positions from
  // before the last change. This happens even though the method is const, because the state sits
  // behind m_p.
  m_p->EnsureLayout();
  CRect r;
  if (!m_p->CellRect(row, col, r)) return FALSE;
  *rect = r;
  return TRUE;
}

QzCellPos CGridCtrl::GetCellFromPoint(CPoint point) const
{
  m_p->EnsureLayout();
  return m_p->HitTest(point);
}

// ---------------------------------------------------------------- editing

BOOL CGridCtrl::EditCell(int row, int col, UINT firstChar) { return m_p->BeginEdit(row, col, firstChar) ? TRUE : FALSE; }

// The first argument of EndEdit decides between committing and discarding the typed text.
void CGridCtrl::EndEditing(BOOL commit) { m_p->EndEdit(commit != FALSE, false, true); }

BOOL CGridCtrl::IsEditing() const { return m_p->editing; }

// The editing flag is checked first, so no editor is handed out once the edit has ended.
CWnd* CGridCtrl::GetEditWnd() const { return m_p->editing ? m_p->activeEditor : nullptr; }

// Receives the memory DC from CellWnd::OnPaintCells, or the paint DC if buffering failed. The
// drawing must cover the full client area because erasing is suppressed.
void CGridCtrl::OnDraw(CDC* dc) { m_p->Paint(dc); }

void CGridCtrl::OnSetFocusGrid() {}

void CGridCtrl::OnKillFocusGrid(CWnd*) {}

LRESULT CGridCtrl::SendGridNotify(int code, int row, int col, DWORD flags) { return m_p->Notify(code, row, col, flags); }

void CGridCtrl::SendCacheHint(int firstRow, int firstCol, int lastRow, int lastCol)
{
  // The record starts zeroed, and its cell position repeats the first cell of the range.
  // GetRangeText sends -1 in all four places to mark the end of a read.
  NM_GRIDCACHEHINT hint{};
  hint.gv.iRow = firstRow;
  hint.gv.iColumn = firstCol;
  hint.nFirstRow = firstRow;
  hint.nFirstColumn = firstCol;
  hint.nLastRow = lastRow;
  hint.nLastColumn = lastCol;
  m_p->NotifyRecord(&hint.gv.hdr, QZGN_CACHEHINT);
}

CString CGridCtrl::GetRangeText(const QzCellRange& range) const
{
  CString text;
  if (!range.IsValid()) return text;
  bool virt = m_p->store.IsVirtual();
  // In virtual mode the owner is told the range before its texts are requested one by one. The
  // invalid-range return comes earlier, so this hint is always matched by the closing one below.
  if (virt) const_cast<CGridCtrl*>(this)->SendCacheHint(range.minRow, range.minCol, range.maxRow, range.maxCol);
  bool firstRow = true;
  for (int r = range.minRow; r <= range.maxRow && r < GetRowCount(); ++r) {
    // Hidden rows are skipped before the separator is added, so they leave no blank line, and the
    // text has no trailing line break.
    if (m_p->RowHeight(r) == 0) continue;
    if (!firstRow) text += L"\r\n";
    firstRow = false;
    bool firstCol = true;
    for (int c = range.minCol; c <= range.maxCol && c < GetColumnCount(); ++c) {
      if (GetColumnWidth(c) == 0) continue;
      if (!firstCol) text += L"\t";
      firstCol = false;
      // An unselected cell still takes its tab position, which keeps columns aligned when pasted.
      // For rows a, b and c, d with d unselected, the result is a, tab, b, line break, c, tab.
      if (IsCellSelected(r, c)) text += m_p->CellText(r, c);
    }
  }
  if (virt) const_cast<CGridCtrl*>(this)->SendCacheHint(-1, -1, -1, -1);
  return text;
}
