// The grid window's inner state: the data, the view (scroll position,
// geometry), the cell window, the in-place editors and the drop target.
#pragma once

#include "GridStore.h"

namespace ashcrell {

HINSTANCE ModuleInstance();

class CellWnd;
class InPlaceEdit;
class InPlaceCombo;
class GridDropTarget;

// Private messages of the cell window.
enum : UINT {
  kMsgLayout = WM_APP + 0x61,  // recompute the scroll bars after data changes
  kMsgCommitChoice,            // a choice was picked in the dropped list
};

}  // namespace ashcrell

struct CGridCtrl::Impl {
  explicit Impl(CGridCtrl* owner);
  ~Impl();

  CGridCtrl* grid;
  ashcrell::GridStore store;
  ashcrell::CellWnd* cellWnd = nullptr;

  // Settings
  int defRowHeight = 20;
  BOOL readOnly = FALSE;
  BOOL editable = TRUE;
  int dragDrop = 0;
  BOOL rowHeaderSelect = FALSE;
  BOOL colHeaderSelect = FALSE;
  BOOL clientEdge = FALSE;
  CImageList* images = nullptr;
  HFONT font = nullptr;
  int redrawOff = 0;

  // View
  int topRow = 0;   // the first scrollable row shown (>= the fixed rows)
  int scrollX = 0;  // pixels of the scrollable columns scrolled out on the left
  bool layoutDirty = false;
  bool layoutPosted = false;
  bool inLayout = false;
  QzCellPos anchor{-1, -1};

  // Mouse
  CPoint downPoint;
  QzCellPos downCell{-1, -1};
  int sizeColumn = -1;
  int sizeStartX = 0;
  int sizeStartWidth = 0;
  QzCellPos pressedButton{-1, -1};

  // Editing
  bool editing = false;
  QzCellPos editCell{-1, -1};
  CString editOldText;
  ashcrell::InPlaceEdit* edit = nullptr;
  ashcrell::InPlaceCombo* combo = nullptr;
  ashcrell::InPlaceCombo* editableCombo = nullptr;
  CWnd* activeEditor = nullptr;

  ashcrell::GridDropTarget* dropTarget = nullptr;

  // Virtual mode's text buffer for QZGN_GETDISPINFO.
  enum { kDispChars = 1024 };
  wchar_t dispText[kDispChars];

  bool HasWindow() const;
  // The cell window's client rectangle (empty without a window).
  CRect Client() const;
  int FixedWidth() const;
  int FixedHeight() const;
  int RowHeight(int row) const { return store.RowHeight(row, defRowHeight); }
  int ScrollableWidth() const;
  // The top row that shows the last row at the bottom.
  int MaxTopRow() const;
  // The last scrollable row that is wholly or partly shown.
  int LastVisibleRow() const;
  // Column and row edges in client coordinates; false when hidden or out of view.
  bool ColumnSpan(int col, int& left, int& right) const;
  bool RowSpan(int row, int& top, int& bottom) const;
  bool CellRect(int row, int col, CRect& rect) const;
  QzCellPos HitTest(CPoint pt) const;
  // The column whose right edge is within a few pixels of x in a fixed row.
  int ColumnBorderAt(CPoint pt) const;

  // Data changed: redraw and recompute the scroll bars when next needed.
  void Changed();
  void EnsureLayout();
  void UpdateScrollBars();
  void ClampScroll();
  void SetTopRow(int row);
  void SetScrollX(int x);
  void EnsureVisible(int row, int col);
  void InvalidateCell(int row, int col);
  void Invalidate();

  // The text shown in a cell (asked of the parent in virtual mode).
  CString CellText(int row, int col);
  bool HasFocus() const;

  LRESULT Notify(int code, int row, int col, DWORD flags = 0);
  LRESULT NotifyRecord(NMHDR* hdr, int code);
  void SendCellChanged(int row, int col);
  // Whether a drop of data at the point (client coordinates) is taken, and
  // on which cell.
  bool TakesDropAt(COleDataObject* data, CPoint point, QzCellPos* cell) const;
  // Dropped text into the cells from at on; true when a cell changed.
  bool PasteText(QzCellPos at, const CString& text);

  // User actions (with the notifications).
  // Moves the focus to the cell and sets the selection: to the cell, from
  // the anchor (extend) or adding the cell (add). false when refused.
  bool MoveFocus(QzCellPos to, bool extend, bool add);
  bool SelectLine(QzCellPos header, bool wholeRow);
  void ToggleCheck(int row, int col);
  void ClickButton(int row, int col);
  QzCellPos NextVisible(QzCellPos from, int dRow, int dCol) const;
  QzCellPos PageTarget(QzCellPos from, bool down) const;

  // Editing
  bool BeginEdit(int row, int col, UINT firstChar);
  // keepFocus: the cell window takes the focus back (not when the focus
  // went to another window).
  void EndEdit(bool commit, bool byKey, bool keepFocus);
  void EditorTab(bool backwards);
  // Notifications of the editors to the cell window.
  void OnEditorCommand(UINT code, HWND from);
  // The text the open editor holds.
  CString EditorText() const;

  // Painting
  struct PaintStyle;
  void Paint(CDC* dc);
  void PaintCell(CDC* dc, int row, int col, const CRect& rect, const PaintStyle& style);
};

// The focus window: paints the grid, owns the scroll bars, hands input to the grid.
namespace ashcrell {

class CellWnd : public CWnd {
 public:
  CellWnd(CGridCtrl* grid, CGridCtrl::Impl* impl) : m_grid(grid), m_p(impl) {}
  BOOL CreateIn(CGridCtrl* grid);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override {}

 private:
  void OnPaintCells();
  CGridCtrl* m_grid;
  CGridCtrl::Impl* m_p;
};

}  // namespace ashcrell
