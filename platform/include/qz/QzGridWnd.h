// Ashcrell320U: the grid control. CGridCtrl is the grid window: a header
// table of columns, rows of typed cells (text, number, password, check box,
// button, image, choice list), in-place editing, a selection of cell ranges,
// the notifications below, OLE drag and drop and a virtual mode in which the
// parent supplies every text. QzGridWnd adds the platform's table-driven
// operations (InitHeader, RowAdd, RowRemove, FocusSet).
//
// Rows and columns are counted from 0 and include the fixed (header) rows
// and columns: with one fixed row, row 0 is the header and the first data
// row is 1. The text of a cell of row 0 is its column's title.
//
// The grid window ("Ashcrell.GridWnd") holds one child, the cell window
// (QZGRID_CELLWNDCLASS), which paints the grid, owns the scroll bars and
// takes the keyboard focus. Its mouse, keyboard and scroll messages are
// handed to the grid window (same client coordinates), so a derived class
// handles them in its own message map. The in-place editors are children of
// the cell window.
//
// The data operations work without a window, so a grid can be filled before
// it is created.
#pragma once

#include <mfclayer.h>
#include <ole2.h>

#if defined(ASHCRELL_BUILD)
#define QZGRID_API __declspec(dllexport)
#else
#define QZGRID_API __declspec(dllimport)
#endif

class COleDataObject;
typedef DWORD DROPEFFECT;

// ---------------------------------------------------------------------------
// Window classes and messages
// ---------------------------------------------------------------------------

#define QZGRID_WNDCLASS L"Ashcrell.GridWnd"
#define QZGRID_CELLWNDCLASS L"ProfUIS-ScrollItemWindow"

// Notification codes: WM_NOTIFY to the parent with an NM_GRIDVIEW (or a
// record that begins with one), the answer as given.
enum : int {
  QZGN_SELCHANGING = -100,   // the user moves the focus or the selection: non-zero refuses
  QZGN_SELCHANGED = -101,    // ... and it moved (row and column: the new focus cell)
  QZGN_CHECKCHANGED = -102,  // a check box was toggled by the user
  QZGN_BUTTONCLICK = -103,   // a button cell was pressed
  QZGN_GETDISPINFO = -150,   // virtual mode: NM_GRIDDISPINFO, the parent fills the text
  QZGN_CACHEHINT = -151,     // virtual mode: NM_GRIDCACHEHINT before a paint, then one of -1s after
  QZGN_BEGINEDIT = -175,     // an in-place editor is about to open: non-zero refuses
  QZGN_ENDEDIT = -176,       // NM_GRIDDISPINFO with the new text, already in the cell: -1 restores the old text
};
// NM_GRIDVIEW flags: the edit was ended by a key press (Enter or Tab).
enum : DWORD { QZGN_FLAG_BYKEY = 0x2 };

// Sent to the parent after every committed change of a cell by the user:
// wParam MAKELONG(row, column), lParam the grid window.
#define QZGM_CELLCHANGED (WM_USER + 65)
// Posted to the grid itself by the default OnBeginDrag: wParam
// MAKELONG(first column, first row), lParam MAKELONG(last column, last row).
#define QZGM_BEGINDRAG (WM_USER + 16)

struct NM_GRIDVIEW {
  NMHDR hdr;
  int iRow;
  int iColumn;
  DWORD flags;
};

// QZGN_GETDISPINFO: pszText points at the grid's empty buffer of cchTextMax
// characters; the parent copies the text into it, or points pszText at text
// of its own that stays valid until it returns. QZGN_ENDEDIT: pszText is the
// committed text.
struct NM_GRIDDISPINFO {
  NM_GRIDVIEW gv;
  wchar_t* pszText;
  int cchTextMax;
};

struct NM_GRIDCACHEHINT {
  NM_GRIDVIEW gv;
  int nFirstRow;
  int nFirstColumn;
  int nLastRow;
  int nLastColumn;
};

// ---------------------------------------------------------------------------
// Cells
// ---------------------------------------------------------------------------

// Cell types.
enum : int {
  QZGC_TEXT = 1,
  QZGC_NUMBER = 2,     // digits, one sign and one decimal point; drawn right-aligned
  QZGC_PASSWORD = 3,   // drawn and edited masked
  QZGC_CHECK = 4,      // a check box; toggled by a click or the space bar
  QZGC_BUTTON = 5,     // a push button showing the text
  QZGC_IMAGE = 6,      // the cell's image only
  QZGC_CHOICE = 15,    // a drop-down list of the cell's entries
};
// Styles. The column styles of a header table turn a cell of any type into
// a choice list (1), a check box (2) or a button (3). The flags make a choice
// list sorted or editable (free text besides the entries).
enum : int {
  QZGS_PLAIN = 0,
  QZGS_CHOICE = 1,
  QZGS_CHECK = 2,
  QZGS_BUTTON = 3,
  QZGS_SORTED = 0x100,
  QZGS_EDITABLE = 0x200,
};

// One column of a header table: title, cell type, style, width in pixels.
struct grid_header_info_ {
  const wchar_t* title;
  int cellType;
  int style;
  int width;
};

struct QzCellPos {
  int row;
  int col;
  bool IsValid() const { return row >= 0 && col >= 0; }
  bool operator==(const QzCellPos& o) const { return row == o.row && col == o.col; }
  bool operator!=(const QzCellPos& o) const { return !(*this == o); }
};

struct QzCellRange {
  int minRow;
  int minCol;
  int maxRow;
  int maxCol;
  bool IsValid() const { return minRow >= 0 && minCol >= 0 && maxRow >= minRow && maxCol >= minCol; }
  bool Contains(int row, int col) const {
    return row >= minRow && row <= maxRow && col >= minCol && col <= maxCol;
  }
};

// Mouse modes (CGridCtrl::m_nMouseMode).
enum : int {
  QZGRID_MOUSE_NOTHING = 0,
  QZGRID_MOUSE_SELECT_CELLS = 1,
  QZGRID_MOUSE_SELECT_ROWS = 2,
  QZGRID_MOUSE_SELECT_COLUMNS = 3,
  QZGRID_MOUSE_SIZE_COLUMN = 4,
  QZGRID_MOUSE_PREPARE_DRAG = 11,
  QZGRID_MOUSE_DRAGGING = 12,
};

// ---------------------------------------------------------------------------
// CGridCtrl: the grid window
// ---------------------------------------------------------------------------

class QZGRID_API CGridCtrl : public CWnd {
  DECLARE_DYNCREATE(CGridCtrl)
 public:
  CGridCtrl();
  ~CGridCtrl() override;

  // A child grid over rect. The grid takes the parent's font.
  virtual BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style = WS_CHILD | WS_TABSTOP | WS_VISIBLE);
  // The focus window (QZGRID_CELLWNDCLASS); null before Create.
  CWnd* GetCellWnd() const;

  // Settings
  void SetDefRowHeight(int height);
  int GetDefRowHeight() const;
  BOOL SetFixedRowCount(int n);
  int GetFixedRowCount() const;
  BOOL SetFixedColumnCount(int n);
  int GetFixedColumnCount() const;
  void SetClientEdge(BOOL on);
  // Not owned; images are drawn before the text of cells that name one.
  CImageList* SetImageList(CImageList* images);
  CImageList* GetImageList() const;
  // A read-only grid changes nothing on user input (no editor, no check
  // toggles, no drops); a grid that is not editable opens no editor.
  void SetReadOnly(BOOL readOnly);
  BOOL IsReadOnly() const;
  void SetEditable(BOOL editable);
  BOOL IsEditable() const;
  // 0 off, 1 on: a selected range can be dragged out, and drops are accepted
  // (the OLE drop target is registered on the cell window while it exists).
  void EnableDragAndDrop(int mode);
  int GetDragAndDrop() const;
  // A click on a cell of a fixed column selects its whole row; on a cell of
  // a fixed row, its whole column.
  void SetRowHeaderSelect(BOOL on);
  void SetColumnHeaderSelect(BOOL on);
  // In virtual mode the grid keeps no cells: the row count is set with
  // SetRowCount, every text but the titles comes from QZGN_GETDISPINFO, and
  // the cells are text cells. Switching empties the rows.
  void SetVirtualMode(BOOL on);
  BOOL GetVirtualMode() const;
  // Suspends drawing (FALSE) during bulk changes; TRUE redraws.
  void Redraw(BOOL on = TRUE);

  // Columns
  // Answers the new column's index, or -1.
  int InsertColumn(LPCWSTR title, int width = 80, int cellType = QZGC_TEXT, int style = QZGS_PLAIN, int before = -1);
  BOOL DeleteColumn(int col);
  void DeleteAllColumns();
  int GetColumnCount() const;
  CString GetHeaderText(int col) const;
  BOOL SetHeaderText(int col, LPCWSTR title);
  // The type and style new rows give the column's cells.
  BOOL SetColumnType(int col, int cellType, int style);
  // 0 hides the column.
  BOOL SetColumnWidth(int col, int width);
  int GetColumnWidth(int col) const;
  BOOL AutoSizeColumn(int col);
  void AutoSizeColumns();
  // Widens the last visible column so that the columns fill the client width.
  void FitColumnsToWidth();

  // Rows. InsertRow answers the new row's index, or -1; -1 appends.
  int InsertRow(int before = -1);
  BOOL DeleteRow(int row);
  // Removes every row that is not fixed.
  void DeleteAllRows();
  int GetRowCount() const;
  BOOL SetRowCount(int rows);
  // 0 hides the row.
  BOOL SetRowHeight(int row, int height);
  int GetRowHeight(int row) const;

  // Cells
  BOOL IsValid(int row, int col) const;
  BOOL IsFixed(int row, int col) const;
  BOOL SetCellText(int row, int col, LPCWSTR text);
  CString GetCellText(int row, int col) const;
  BOOL SetCellData(int row, int col, LPARAM data);
  LPARAM GetCellData(int row, int col) const;
  BOOL SetCellCheck(int row, int col, BOOL checked);
  BOOL GetCellCheck(int row, int col) const;
  // -1 draws no image.
  BOOL SetItemImage(int row, int col, int image);
  int GetItemImage(int row, int col) const;
  BOOL SetCellType(int row, int col, int cellType, int style = QZGS_PLAIN);
  // The effective type (a style of 1, 2 or 3 counts as choice, check or button).
  int GetCellType(int row, int col) const;
  int GetCellStyle(int row, int col) const;
  // Entries of a choice cell. AddComboString answers the entry's index (in
  // sorted order for a sorted list), or -1.
  int AddComboString(int row, int col, LPCWSTR text);
  BOOL ComboResetContents(int row, int col);
  int GetComboCount(int row, int col) const;
  CString GetComboString(int row, int col, int index) const;
  // Selects the entry that equals text without regard to case: the cell's
  // text becomes the entry. Answers its index, or -1 (nothing changes).
  int SelectComboString(int row, int col, LPCWSTR text);
  BOOL SetCellReadOnly(int row, int col, BOOL readOnly);
  BOOL IsCellReadOnly(int row, int col) const;
  BOOL IsCellEditable(int row, int col) const;
  // CLR_DEFAULT gives the grid's colours.
  BOOL SetCellBkColor(int row, int col, COLORREF color);
  COLORREF GetCellBkColor(int row, int col) const;
  BOOL SetCellTextColor(int row, int col, COLORREF color);
  COLORREF GetCellTextColor(int row, int col) const;
  // DT_* flags; (UINT)-1 gives the type's own format.
  BOOL SetCellFormat(int row, int col, UINT format);
  UINT GetCellFormat(int row, int col) const;
  // An object kept with the cell for its owner; not owned.
  BOOL SetCellObject(int row, int col, void* object);
  void* GetCellObject(int row, int col) const;

  // Focus and selection
  QzCellPos GetFocusCell() const;
  // Moves the focus cell (no notification); -1, -1 clears it.
  BOOL SetFocusCell(int row, int col);
  BOOL IsCellSelected(int row, int col) const;
  // Replaces the selection by one range of cells that are not fixed.
  BOOL SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol);
  BOOL SetSelectedRange(const QzCellRange& range);
  void ClearSelection();
  int GetSelectedCount() const;
  // The smallest range holding every selected cell; all -1 when none.
  QzCellRange GetSelectedRange() const;
  // Scrolls so that the cell is wholly in view (as far as it fits).
  BOOL EnsureVisible(int row, int col);
  // The first scrollable row and the horizontal offset in pixels.
  int GetTopRow() const;
  int GetScrollX() const;

  // Geometry, in client coordinates of the grid (and of the cell window).
  // FALSE when the cell is hidden or scrolled out of view.
  BOOL GetCellRect(int row, int col, LPRECT rect) const;
  // The cell under the point, fixed cells included; -1, -1 when none.
  QzCellPos GetCellFromPoint(CPoint point) const;

  // Editing. EditCell opens the cell's in-place editor (asking the parent
  // with QZGN_BEGINEDIT); a typed first character replaces the text.
  BOOL EditCell(int row, int col, UINT firstChar = 0);
  // Ends the open editor; commit FALSE restores the text.
  void EndEditing(BOOL commit = TRUE);
  BOOL IsEditing() const;
  // The open editor window, or null.
  CWnd* GetEditWnd() const;

  // Drawing: the whole grid into dc (client coordinates). Derived classes
  // draw over it after calling the base.
  virtual void OnDraw(CDC* dc);
  // The user dragged the selection past the system's drag distance. The
  // default posts QZGM_BEGINDRAG with the selected range to the grid itself,
  // whose own handler drags the range's text (GetRangeText) as CF_UNICODETEXT
  // with the copy effect.
  virtual void OnBeginDrag();
  // The OLE drop target (EnableDragAndDrop(1)); points in client coordinates.
  // The defaults accept CF_UNICODETEXT over an editable cell of a grid with
  // drag and drop on and not in virtual mode (the copy effect) and paste it,
  // tab-separated columns and line-separated rows, from that cell on: each
  // editable cell whose kind takes the text changes, with its
  // QZGM_CELLCHANGED.
  virtual DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point);
  virtual DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point);
  virtual void OnDragLeave();
  virtual BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point);
  // The cell window got or lost the keyboard focus.
  virtual void OnSetFocusGrid();
  virtual void OnKillFocusGrid(CWnd* newFocus);

  // The selected cells of range as text: the cells of each row separated by
  // tabs, rows by CR LF; hidden rows and columns are left out.
  CString GetRangeText(const QzCellRange& range) const;

  int GetMouseMode() const { return m_nMouseMode; }
  void SetMouseMode(int mode) { m_nMouseMode = mode; }

  // Virtual mode: a QZGN_CACHEHINT for the range (all -1 after use).
  void SendCacheHint(int firstRow, int firstCol, int lastRow, int lastCol);

  struct Impl;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  LRESULT SendGridNotify(int code, int row, int col, DWORD flags = 0);

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnCaptureChanged(CWnd* wnd);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg LRESULT OnSetFontMsg(WPARAM font, LPARAM redraw);
  afx_msg LRESULT OnGetFontMsg(WPARAM, LPARAM);
  afx_msg LRESULT OnBeginDragMsg(WPARAM first, LPARAM last);
  DECLARE_MESSAGE_MAP()

  int m_nMouseMode;

 private:
  CGridCtrl(const CGridCtrl&) = delete;
  CGridCtrl& operator=(const CGridCtrl&) = delete;
  friend struct Impl;
  Impl* m_p;
};

// ---------------------------------------------------------------------------
// QzGridWnd: the platform's grid window
// ---------------------------------------------------------------------------

class QZGRID_API QzGridWnd : public CGridCtrl {
  DECLARE_DYNCREATE(QzGridWnd)
 public:
  QzGridWnd();
  ~QzGridWnd() override;

  // Replaces every column and row by the table's columns (titles in the
  // header row; at least one fixed row).
  BOOL InitHeader(const grid_header_info_* columns, int count);
  // Appends a row whose cells take their column's type and style, or those
  // of the table when one is given. Answers the row's index, or -1.
  int RowAdd(const grid_header_info_* types = nullptr, int count = 0);
  BOOL RowRemove(int row);
  // Focus and selection on the cell, scrolled into view.
  BOOL FocusSet(int row, int col);
};
