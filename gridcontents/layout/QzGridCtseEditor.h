// The layout's editing logic without a window: the selection tests, the
// editing commands, copy and paste through the clipboard buffer, merging and
// dividing cells, and the undo and redo lists. The layout window owns one
// and forwards its commands to it; tests drive it directly.
#pragma once

#include "QzGridCtseOwner.h"

#include <vector>

// What the clipboard buffer holds.
enum GridClipboardKind { GCK_COLUMNS = 0, GCK_ROWS = 1, GCK_CELLS = 2 };

// The clipboard state written with every clipboard text.
struct GridClipboardState {
  int kind = GCK_COLUMNS;
  int ltIndex = 0, ltBand = 0, rbIndex = 0, rbBand = 0;
};

class QzGridCtseEditor {
 public:
  QzGridCtseEditor(QzGridCtseOwner* owner, QzGridClipboardPort* clipboard);
  ~QzGridCtseEditor();

  void SetForm(QzGridCtseForm* form) { m_form = form; }
  QzGridCtseForm* GetForm() const { return m_form; }
  QzGridCtseForm& Buffer() { return m_buffer; }
  GridClipboardState& ClipState() { return m_clip; }
  qgcUndoItem& Pending() { return m_pending; }
  void SetSubCellMode(int on) { m_subCellMode = on; }
  int IsSubCellMode() const { return m_subCellMode; }
  void SetComponentWidth(int w) { m_componentWidth = w; }
  int GetComponentWidth() const { return m_componentWidth; }

  // Grid positions and items.
  int GridPosToItem(int row, int col, int& band, int& index) const;
  int ItemToGridPos(int band, int index, int& col, int& row) const;

  // Selection tests.
  int IsRowSelected(int band, int index) const;
  int IsSingleFixGroup() const;
  int IsSingleBand() const;
  int IsRectangleSelection() const;
  int CanEditRows() const;
  int CanCut() const;
  int CanAddInsert() const;
  int CanMerge() const;
  // 1 when two or more columns are selected; the same-width value is then
  // the anchor column's width.
  int PrepareSameWidth();
  int GetSameWidth() const { return m_sameWidth; }

  // Commands (the precondition tests are the caller's).
  int AddColumn();
  int AddRow(int band);
  int Delete();
  int DeleteSelectedColumns();
  int DeleteSelectedRows();
  int SameWidth();
  int Copy();
  int Cut();
  int Paste();
  int Add();
  int Insert();

  // Property edits of the selection.
  int GetColumnsProperty(const wchar_t* name, Qz_WString& text) const;
  int GetCellsProperty(const wchar_t* name, Qz_WString& text) const;
  int SetColumnsProperty(const wchar_t* name, const wchar_t* value);
  int SetCellsProperty(const wchar_t* name, const wchar_t* value);

  // Copy and paste.
  int CopyToBuffer(int kind, int blank);
  int CopySelection(int kind);
  int PasteColumnsAfter(int selectNew, int blank);
  int PasteColumnsBefore(int blank);
  int AppendBufferRows(int selectNew, int blank);
  int PasteRowsBefore(int blank);
  int PasteProperties();
  int WriteClipboardDocument();
  int ReadClipboardDocument();
  int HasClipboardData() const;

  // Merge and divide.
  int MergeCells(int band);
  int DivideAll();
  int DivideCell(int band, int index);

  // Undo and redo.
  int CommitUndoStep(int toRedo = 0);
  int CanUndo() const { return !m_undo.empty(); }
  int CanRedo() const { return !m_redo.empty(); }
  int IsModified() const;
  void MarkSaved();
  void ClearUndo();
  int Undo() { return UndoRedo(0); }
  int Redo() { return UndoRedo(1); }
  int ApplyUndoRecord(const qgcUndoItem& record);
  int GetUndoCount() const { return (int)m_undo.size(); }
  int GetRedoCount() const { return (int)m_redo.size(); }
  const qgcUndoItem* GetUndoStep(int i) const;

  // A blank copy of a cell: its position and spans with default values.
  static void MakeBlank(Qz_GridCell& cell);

 private:
  struct Step {
    qgcUndoItem record;
    int serial;
  };
  QzGridCtseEditor(const QzGridCtseEditor&) = delete;
  QzGridCtseEditor& operator=(const QzGridCtseEditor&) = delete;

  int UndoRedo(int redo);
  int ApplyElement(QzGridCtseForm*& form, const Qz_DOMElement& e);
  void RestoreCell(QzGridCtseForm& form, int band, int index, const Qz_DOMElement& element, int kind);
  int BandFixSide(int band, const std::vector<int>& cells, int& side) const;
  int CellFixSide(const Qz_GridCell& cell) const;
  int WholeRowsOrBands() const;
  int ColumnRun(int start, int& last) const;
  void ShiftBandForColumns(int band, int insertAfter, int count, int selectNew, int blank);
  void InsertBandColumns(int band, int column, int count, int blank);
  void InsertPastedCell(int band, Qz_GridCell cell, int blank);
  int InsertBandRows(int band, int row, int count, int blank);
  void CopyCellsToBuffer();
  int RetainedInformation(int band, const std::vector<int>& cells) const;
  int PasteFromBlankCopy(int kind, int before);
  int PasteBlankAtSelection(int command, int before);
  void EmptyClipboardAfterEdit();

  QzGridCtseOwner* m_owner;
  QzGridClipboardPort* m_clipboard;
  QzGridCtseForm* m_form = nullptr;
  QzGridCtseForm m_buffer;
  GridClipboardState m_clip;
  qgcUndoItem m_pending;
  std::vector<Step> m_undo, m_redo;
  int m_nextSerial = 1;
  int m_savedSerial = 0;
  int m_subCellMode = 0;
  int m_componentWidth = 80;
  int m_sameWidth = 0;
  Qz_WString m_recordFormId;
};

// The buffer and state as the clipboard text: the format's content, then
// "clibboarded" with the kind and range.
int WriteClipboardText(const QzGridCtseForm& buffer, const GridClipboardState& state, Qz_WString& text);
// Reads a clipboard text back; 0 when it is not XML, lacks "clibboarded"
// or holds no "columns".
int ReadClipboardText(const wchar_t* text, QzGridCtseForm& buffer, GridClipboardState& state);
