// The grid component's column and cell records: the least of the grid cell
// library that the grid contents editor uses. A column is its fixed side,
// width and x position; a cell is its position and spans, its content kind,
// one value slot per property (Qz_GridPropId) and its sub cells.
#pragma once

#include <winsock2.h>

#include <qz/QzBaseLib.h>

#include <memory>
#include <utility>
#include <vector>

// The decimal text of a number, as the contents XML, the undo record and
// the property rows write it.
inline Qz_WString QzGridNumberText(int n)
{
    Qz_WString s;
    s.Format(L"%d", n);
    return s;
}

enum Qz_GridFix { QZ_GRIDFIX_NONE = 0, QZ_GRIDFIX_LEFT = 1, QZ_GRIDFIX_RIGHT = 2 };

// What a cell shows (0: nothing chosen yet; 17: a sub cell with sub cells).
enum Qz_GridContentKind {
  QZ_GRIDCONTENT_NONE = 0,
  QZ_GRIDCONTENT_TEXT = 1,
  QZ_GRIDCONTENT_EXPR = 2,
  QZ_GRIDCONTENT_COLUMN = 3,
  QZ_GRIDCONTENT_SUBCELLS = 17
};

// Markers of a value held as an expression.
enum : DWORD { QZ_GRID_EXPR_CODE = 255, QZ_GRID_EXPR_COLOR = 0xFF000000 };

// The property slots of a cell.
enum Qz_GridPropId {
  QZ_GP_BKCOLOR, QZ_GP_BKCOLOR2, QZ_GP_COLOR, QZ_GP_TEXT, QZ_GP_EXPR, QZ_GP_COLID,
  QZ_GP_ALIGN, QZ_GP_VALIGN, QZ_GP_SUPPRESSALIGN, QZ_GP_WORDWRAP, QZ_GP_CELLTYPE,
  QZ_GP_SCROLLBAR, QZ_GP_CURSOR, QZ_GP_DISPLAY, QZ_GP_EDIT, QZ_GP_EXPDEC, QZ_GP_DOMAINID,
  QZ_GP_LIMIT, QZ_GP_LIMITDEC, QZ_GP_FONT, QZ_GP_EDITFONT, QZ_GP_MASK, QZ_GP_IMEMODE,
  QZ_GP_COMBODATASET, QZ_GP_COMBOCOL, QZ_GP_COMBOTEXT, QZ_GP_COMBOFILTER, QZ_GP_COMBOSELTEXT,
  QZ_GP_COMBOROWS, QZ_GP_MULTILINE, QZ_GP_CHECKLENGTH, QZ_GP_COMBONLTEXT, QZ_GP_INPUTZEROTIME,
  QZ_GP_USEIME, QZ_GP_SUPPRESS, QZ_GP_SUBSUMTEXT, QZ_GP_SUBSUMEXPR, QZ_GP_BKIMAGEID,
  QZ_GP_BUTTON3D, QZ_GP_BKIMAGEALIGN, QZ_GP_CLIPMODE, QZ_GP_TRIMTYPE, QZ_GP_LAYOUTRTL,
  QZ_GP_AUTOSIZING, QZ_GP_EXPANDCHAR, QZ_GP_EXPANDIMAGE, QZ_GP_EXPANDSHOW, QZ_GP_EXPANDFONT,
  QZ_GP_EXPANDCOLOR, QZ_GP_EXPANDSIZE, QZ_GP_DISPLAYMASKCHAR, QZ_GP_REGEXPRFILTER,
  QZ_GP_COUNT
};

// Input-method mode: -1 none, else the flags below (0 english).
enum { QZ_IME_NATIVE = 1, QZ_IME_KATAKANA = 2, QZ_IME_FULL = 8, QZ_IME_KEEP = 0x100 };

// One property value: a number (code, integer, flag, colour, character), a
// text (plain text, font text) and, for a value held as an expression, the
// expression flag with the expression in the text.
struct Qz_GridValue {
  int num = 0;
  int isExpr = 0;
  Qz_WString text;
};

// The attributes of the element that a column or cell was read from, in
// their order and with their texts: the contents writer keeps those whose
// value has not changed, so that contents come back as they were read.
typedef std::vector<std::pair<Qz_WString, Qz_WString>> Qz_GridAttrList;

class Qz_GridUnit {
 public:
  int fix = QZ_GRIDFIX_NONE;
  int width = 80;
  int x = 0;
  std::shared_ptr<const Qz_GridAttrList> source;
};

class Qz_GridUnitList {
 public:
  // Appends a copy at the end (index < 0 or beyond the end) or inserts it
  // at index; answers its index.
  int Add(const Qz_GridUnit& unit, int index = -1);
  Qz_GridUnit* GetItem(int i);
  const Qz_GridUnit* GetItem(int i) const;
  Qz_GridUnit* GetSafeItem(int i) { return GetItem(i); }
  // Answers 1, or 0 outside the list.
  int Delete(int i);
  void ClearAll() { m_units.clear(); }
  int Count() const { return (int)m_units.size(); }

 private:
  std::vector<Qz_GridUnit> m_units;
};

class Qz_GridCell;

class Qz_GridCellList {
 public:
  Qz_GridCellList();
  Qz_GridCellList(const Qz_GridCellList& other);
  Qz_GridCellList& operator=(const Qz_GridCellList& other);
  ~Qz_GridCellList();

  // Appends a copy and answers its index.
  int Add(const Qz_GridCell& cell);
  // Inserts a copy at i (at or beyond the end: appends); -1 for i < 0.
  int Insert(int i, const Qz_GridCell& cell);
  Qz_GridCell* GetItem(int i);
  const Qz_GridCell* GetItem(int i) const;
  Qz_GridCell* GetSafeItem(int i) { return GetItem(i); }
  int Delete(int i);
  void Clear();
  int Count() const;

 private:
  std::vector<Qz_GridCell>* m_cells;
};

class Qz_GridCell {
 public:
  Qz_GridCell() { SetDefault(); }

  // Every property back to the value that the contents XML leaves out;
  // position 0, spans 1, no content kind, no sub cells.
  void SetDefault();
  // Copies the properties and sub cells of another cell.
  void Set(const Qz_GridCell& other) { *this = other; }

  Qz_GridValue& Value(int id) { return m_values[id]; }
  const Qz_GridValue& Value(int id) const { return m_values[id]; }

  int col = 0, colspan = 1, row = 0, rowspan = 1;
  int kind = QZ_GRIDCONTENT_NONE;
  Qz_GridCellList subCells;
  // What the cell was read from; none for a new cell.
  std::shared_ptr<const Qz_GridAttrList> source;

 private:
  Qz_GridValue m_values[QZ_GP_COUNT];
};
