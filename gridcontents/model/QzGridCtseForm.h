// One format of a grid's contents while the grid contents editor runs: its
// columns, its head, body and summary cells, the band row counts, the view
// state of the layout window and the selection. Every change made for an
// editing command writes its undo elements into the pending undo record.
//
// Grid coordinates: grid row 0 is the column header row, then the head,
// body and summary rows; grid column 0 is the band-label column, then the
// columns 1 to n.
#pragma once

#include "QzGridU.h"
#include "qgcUndo.h"

#include <mfclayer/object.h>

class Qz_Component;

// The bands of a format; 4 is the sub-cell band of the layout window.
enum GridBand { GB_COLUMNS = 0, GB_HEAD = 1, GB_BODY = 2, GB_SUMMARY = 3, GB_SUBCELLS = 4 };

class QzGridCtseForm : public CObject {
 public:
  explicit QzGridCtseForm(Qz_Component* component = nullptr);
  virtual ~QzGridCtseForm();

  void Reset();
  // Appends the other format's columns and cells and copies the rest.
  void CopyFrom(const QzGridCtseForm& other);

  const Qz_WString& GetId() const { return m_id; }
  void SetId(const wchar_t* id) { m_id = id; }
  Qz_Component* GetComponent() const { return m_component; }

  // Columns.
  int GetColumnCount() const { return m_columns.Count(); }
  const Qz_GridUnit* GetColumn(int i) const { return m_columns.GetItem(i); }
  int AddNewColumn(qgcUndoItem* undo, int flag, int noUndo);
  int AddColumn(qgcUndoItem* undo, const Qz_GridUnit& column, int flag, int noUndo);
  int InsertColumn(qgcUndoItem* undo, const Qz_GridUnit& column, int index, int flag);
  int DeleteColumn(qgcUndoItem* undo, int index);
  int SetColumnFix(qgcUndoItem* undo, int index, int side, int noUndo);
  // Gives a column back the fixed side ("None", "Left", "Right") that an
  // undo record holds: the walk of a fix change without its refusals, since
  // the record was written where the opposite change was allowed.
  int RestoreColumnFix(qgcUndoItem* undo, int index, const wchar_t* side);
  int SetColumnWidth(qgcUndoItem* undo, int index, int width, int noUndo);
  int SetColumnProperty(qgcUndoItem* undo, int index, const wchar_t* name, const wchar_t* text, int noUndo);
  int GetColumnProperty(int index, const wchar_t* name, Qz_WString& text) const;
  int AddColumnFromXml(qgcUndoItem* undo, const Qz_DOMElement& col, int flag, int noUndo);
  void SetColumnFromXml(int index, const Qz_DOMElement& col);
  void LayoutColumns(int width);
  int RemoveColumns(qgcUndoItem* undo, const std::vector<int>& columns);
  int RemoveSelectedColumns(qgcUndoItem* undo, int selected, int byColumnFlags);

  // Cells.
  Qz_GridCellList* GetBandCells(int band);
  const Qz_GridCellList* GetBandCells(int band) const;
  const Qz_GridCell* GetCell(int band, int index) const;
  Qz_GridCell* GetCellSafe(int band, int index);
  int AddNewCell(qgcUndoItem* undo, int band, int flag, int noUndo);
  int AddCell(qgcUndoItem* undo, int band, const Qz_GridCell& cell, int flag, int noUndo);
  int InsertCell(qgcUndoItem* undo, const Qz_GridCell& cell, int band, int index, int flag);
  int DeleteCell(qgcUndoItem* undo, int band, int index);
  int ReplaceCell(qgcUndoItem* undo, int band, int index, const Qz_GridCell& cell);
  int ReplaceSubCells(qgcUndoItem* undo, int band, int index, const Qz_GridCellList& cells);
  int GetCellWidth(int band, int index) const;
  int SetCellWidth(qgcUndoItem* undo, int band, int index, int width);
  int GetCellProperty(int band, int index, const wchar_t* name, Qz_WString& text) const;
  int SetCellProperty(qgcUndoItem* undo, int band, int index, const wchar_t* name, const wchar_t* text, int noUndo);
  int AddCellFromXml(qgcUndoItem* undo, const Qz_DOMElement& cell, int band, int flag, int noUndo);
  void SetCellFromXml(qgcUndoItem* undo, int band, int index, const Qz_DOMElement& cell, int noUndo);
  void UpdateRowCounts();
  int GetRowCount(int band) const;
  int RemoveRows(qgcUndoItem* undo, int selected);
  int RemoveBandRows(qgcUndoItem* undo, int selected, int band);

  // Geometry.
  int HitTest(int gridRow, int gridCol, int& band, int& index) const;
  int GetItemPosition(int band, int index, int& gridCol, int& gridRow) const;
  // The first grid row of a band (1 to 3).
  int GetBandFirstRow(int band) const;

  // Contents XML of one format.
  int ReadXml(qgcUndoItem* undo, const Qz_DOMElement* format, int layOut);
  int LoadXml(qgcUndoItem* undo, const Qz_DOMElemList& children, int layOut);
  // Whether every position, span and column width in the element's
  // descendants lies within the bounds that the grid component lays out
  // (positions 0 to 1024, spans up to 1024, widths -8192 to 8192); LoadXml
  // refuses a format that holds any other.
  static int NumbersInBounds(const Qz_DOMElement& element);
  int WriteXml(Qz_DOMElement& format) const;
  void WriteColumnXml(Qz_DOMElement& element, const Qz_GridUnit& column) const;
  int WriteCellXml(Qz_DOMElement& element, int band, const Qz_GridCell* cell) const;
  void WriteSubCellsXml(Qz_DOMElement& element, int band, const Qz_GridCell& cell) const;
  // The cell's element with its sub cells, as undo records keep it.
  Qz_DOMElement CellElement(int band, const Qz_GridCell& cell) const;
  // Adds the undo element of a deleted or replaced cell (kinds 8 to 10):
  // the cell's element, and beside it what the cell and its sub cells were
  // read from, so that the cell put back from it is written as before.
  int AddCellUndo(qgcUndoItem* undo, int action, int band, int index, const Qz_GridCell& cell) const;
  // Gives the cell at index, set from the saved element of such an undo
  // element, what it and its sub cells were read from; 0 when the undo
  // element keeps none (the cell then keeps the saved element as read).
  int RestoreReadForm(int band, int index, const Qz_DOMElement& undoElement);
  // The same for a column: what it was read from, as the element beside
  // the saved one in the undo element of its deletion ("read" with the
  // attributes as read, "new" for a column read from nothing), and the
  // column at index, set from that saved element, given it back.
  static Qz_DOMElement ColumnReadFormElement(const Qz_GridUnit& column);
  int RestoreColumnReadForm(int index, const Qz_DOMElement& undoElement);

  // The layout window's view of this format: scroll positions and the
  // page steps (0 horizontal back, 1 vertical back, 2 horizontal forward,
  // 3 vertical forward).
  int GetScrollX() const { return m_scrollX; }
  int GetScrollY() const { return m_scrollY; }
  void SetScrollX(int x) { m_scrollX = x; }
  void SetScrollY(int y) { m_scrollY = y; }
  int GetStep(int i) const { return i >= 0 && i < 4 ? m_steps[i] : 0; }
  void SetStep(int i, int v)
  {
      if (i >= 0 && i < 4) m_steps[i] = v;
  }

  // Selection.
  int IsSelected(int band, int index) const;
  int IsBandSelected(int band) const;
  int CountSelected(int band) const;
  int GetFlagCount(int band) const;
  int GetBandFlags(int band, Qz_IntList& out) const;
  void ClearSelection();
  int SelectItem(int band, int index, int select, int& headerClick, int makeAnchor);
  int SelectColumn(int index);
  int SetRangeEndAt(int gridRow, int gridCol);
  int IsInRange(int band, int index);
  int SelectRange();
  const Qz_GridCell* GetFirstSelectedCell(int band, int* index = nullptr) const;
  int CanDivideSelection() const;
  int GetSelectedCount() const { return m_selCount; }
  int GetMultiBand() const { return m_multiBand; }
  void GetAnchor(int& band, int& index) const { band = m_anchorBand; index = m_anchorIndex; }
  void GetRangeEnd(int& band, int& index) const { band = m_endBand; index = m_endIndex; }
  void SetAnchor(int band, int index) { m_anchorBand = band; m_anchorIndex = index; }
  void SetRangeEndItem(int band, int index) { m_endBand = band; m_endIndex = index; }
  void SetMultiBand(int on) { m_multiBand = on; }
  void SetSelectedCount(int n) { m_selCount = n; }
  // First grid column, first grid row, last grid column, last grid row.
  void GetSelRect(int r[4]) const;
  void SetSelRect(int firstCol, int firstRow, int lastCol, int lastRow);

 private:
  Qz_IntList* Flags(int band);
  const Qz_IntList* Flags(int band) const;
  int LastGridRow() const { return GetRowCount(-2); }
  int Undoing(const qgcUndoItem* undo, int noUndo) const { return undo && !noUndo; }
  int ColumnFixBlocked(int index, int from, int to) const;
  void WalkColumnFix(qgcUndoItem* undo, int index, int from, int to, int noUndo);
  void AdjustCellsForRemovedColumns(qgcUndoItem* undo, int band, const std::vector<int>& columns);
  void EmptyBand(int band);
  void MarkBandRows(int band, int selected, std::vector<int>& marked) const;
  int ItemArea(int band, int index, int r[4]) const;
  void SetRangeEnd(int gridRow, int gridCol);

  Qz_WString m_id;
  Qz_GridUnitList m_columns;
  Qz_GridCellList m_bands[3];
  int m_rows[3];
  int m_scrollX, m_scrollY;
  int m_steps[4];
  int m_anchorIndex, m_anchorBand;
  int m_multiBand;
  int m_endIndex, m_endBand;
  Qz_IntList m_flags[4];
  int m_selCount;
  int m_selRect[4];
  Qz_Component* m_component;
  // Child elements of the format element that the reader does not take,
  // written again after the bands so that a save does not drop them.
  std::vector<Qz_DOMElement> m_unread;
  bool m_readColumns = false;  // read from a format with its columns element
};

// Display and edit type codes and their words.
int ParseDisplayType(const wchar_t* text);
Qz_WString DisplayTypeText(int code, const wchar_t* expr);
int ParseEditType(const wchar_t* text);
Qz_WString EditTypeText(int code, const wchar_t* expr);
// The input-method text and its mode (-1 none).
int ParseImeMode(const wchar_t* text);
Qz_WString ImeModeText(int mode);
