// The sub-cells dialog without its window: the sub-cell format it edits in
// place, what Save keeps, the answer of Close, and the status bar texts.
#pragma once

#include "QzGridCtseForm.h"

#include <array>

class QzGridSubCellsSession {
 public:
  // The format that the editor dialog prepared; not owned.
  explicit QzGridSubCellsSession(QzGridCtseForm* format);

  // Save: the format as it is now is what a result of 1 gives the cell.
  void Save();
  int IsSaved() const { return m_bSaved; }
  // Close with the contents modified or not and, when modified, the answer
  // to "Save changes ?" (IDYES, IDNO, IDCANCEL). -1: the dialog stays open;
  // else its result, 1 when the cell takes sub cells, 2 when it keeps its
  // own. Yes saves first; No keeps what the last Save kept, so changes
  // after it are not given to the cell.
  int Close(int modified, int answer);
  // What a result of 1 gives the cell: the format as the last Save kept it.
  const QzGridCtseForm& Result() const { return m_saved; }

 private:
  QzGridCtseForm* m_format;
  QzGridCtseForm m_saved;
  int m_bSaved = 0;
};

// The working format that the dialog edits for a cell: the columns that the
// cell spans, and in the cell's band its sub cells or, without any, a copy
// of the cell for every unit of its span (one column and one row each, at
// its offset). 0 for no cell or a cell of one column and one row: only
// spanning cells have sub cells.
int PrepareSubCells(const QzGridCtseForm& format, int band, int index, QzGridCtseForm& work);
// A result of 1: the cell's sub cells become the working format's cells of
// the band, recorded in the undo record as the cell was (kind 9).
int ApplySubCells(QzGridCtseForm& format, qgcUndoItem* undo, int band, int index, const QzGridCtseForm& work);

// The six panes of the dialog's status bar for the layout window's
// selection. The anchor is a column when column >= 0 and no cell is given;
// a cell is given when exactly one cell is selected.
struct SubCellsStatus {
  int anchorColumn = -1, columnWidth = 0;
  const Qz_GridCell* cell = nullptr;
  int cellWidth = 0;
  int selected = 0, selectedColumns = 0;
};
std::array<Qz_WString, 6> SubCellsStatusTexts(const SubCellsStatus& s);
// The status of a format's selection: its anchor, the selected count and
// the selected columns.
SubCellsStatus SubCellsStatusOf(const QzGridCtseForm& format);
// While a column is resized: its number, its width and the width under the
// mouse.
std::array<Qz_WString, 6> SubCellsResizingTexts(int column, int width, int mouseWidth);
