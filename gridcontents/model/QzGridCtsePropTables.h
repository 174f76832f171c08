// The property tables of the property panes: which column, cell and sub-cell
// properties are shown, in which order, with which item type, whether they
// take an expression value, and with which description. The editor dialog
// and the sub-cells dialog read them; nothing writes them.
#pragma once

// One row of a table; a row whose fields are all zero ends the table.
struct CellPropertyRow {
  const wchar_t* name;
  int type;  // PropertyValueType: the item type of the property grid
  int fixed;  // 2 in every row
  int expr;  // 1 when the property takes "expr:" + expression
  const wchar_t* description;
};
typedef CellPropertyRow CellPropertyTable;

// The item types that the tables use.
enum PropertyValueType {
  PVT_NUMBER = 0, PVT_TEXT = 1, PVT_BOOL = 2, PVT_IMAGE = 3, PVT_POSITION = 4, PVT_FONT = 6,
  PVT_COLOR = 7, PVT_BUTTON = 10, PVT_DATASET_COLUMN = 12, PVT_DATASET = 13, PVT_COMBO_COLUMN = 14,
  PVT_CHOICE = 15, PVT_EXPRESSION = 20, PVT_DOMAIN = 23
};

enum GridPropTableKind {
  GPT_COLUMN, GPT_HEAD, GPT_BODY, GPT_SUMMARY, GPT_SUBCELL_BODY, GPT_SUBCELL_HEAD_SUMMARY, GPT_COUNT
};

// The table of a kind, ended by its all-zero row.
const CellPropertyTable* GetCellPropertyTable(int kind);
// The number of rows before the all-zero row.
int CellPropertyTableRows(const CellPropertyTable* table);
// The row of that name (letter case ignored), or null.
const CellPropertyRow* FindCellPropertyRow(const CellPropertyTable* table, const wchar_t* name);

// The table and category caption of the editor's property pane for the band
// of the selection (0 columns, 1 head, 2 body, 3 summary; multiBand when the
// selection reaches into more than one band); null for any other band.
const CellPropertyTable* PanePropertyTable(int band, int multiBand, const wchar_t** caption);
// The same for the sub-cells dialog: band 0 its columns, 2 the sub cells of a
// body cell, 1 and 3 those of a head or summary cell.
const CellPropertyTable* SubCellPropertyTable(int band, const wchar_t** caption);
