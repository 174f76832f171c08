// The property pane of the editor dialog without its window: which rows it
// shows for the selection, their captions, choices and values, and what a
// changed value, the expression editor and the default colour entry set.
// The pane's window (QzGridCtsePaneView.h) shows the rows in the control
// library's property grid.
#pragma once

#include "QzGridCtsePropTables.h"

#include <qz/QzBaseLib.h>

#include <vector>

class Qz_PlatformGlobal;

// The selection that the pane shows and sets: the layout window's.
class QzGridPaneTarget {
 public:
  virtual ~QzGridPaneTarget();
  // The band of the anchor item (0 columns, 1 head, 2 body, 3 summary;
  // -1 or -2 none), and whether the selection reaches into more than one
  // band.
  virtual int GetAnchorBand() const = 0;
  virtual int IsMultiBandSelection() const = 0;
  // The common value of the property over the selected columns (band 0)
  // or cells, as text.
  virtual Qz_WString GetSelectionProperty(int band, const wchar_t* name) const = 0;
  // Sets it on every selected column or cell as one undo step; not 0 when
  // anything changed.
  virtual int SetSelectionProperty(int band, const wchar_t* name, const wchar_t* value) = 0;
  // The colour that a colour row's default entry stands for: for "Color"
  // the component's text colour, for the others the layout window's
  // background of the anchor's band.
  virtual DWORD GetDefaultColor(const wchar_t* name) const = 0;
};

// Where the column-id rows take their choices from: the variables of the
// form, its application group and the project, and the columns of a
// dataset of the form's object list or of the project.
class QzGridColumnSource {
 public:
  virtual ~QzGridColumnSource();
  // Whether the dialog has the form's object list.
  virtual int HasObjectList() const = 0;
  // The dataset that the component binds ("BindDataset"), empty when none.
  virtual Qz_WString GetBindDataset() const = 0;
  // The variable names of the form (0), the group (1) and the project (2).
  virtual std::vector<Qz_WString> GetVariableNames(int scope) const = 0;
  // The column ids of the dataset of that name, in column order; empty
  // when there is no such dataset.
  virtual std::vector<Qz_WString> GetDatasetColumns(const wchar_t* dataset) const = 0;
};

// The fixed choices of a choice property (type 15), joined by "," (by ":"
// for imemode, whose choices hold commas); empty for other properties.
Qz_WString GetChoiceList(const wchar_t* name, int type);
// The property name of an item caption: the caption cut at the first
// " (e)" (letter case ignored, so " (E)" too).
Qz_WString PropertyNameOfCaption(const wchar_t* caption);
// "expr:" at the start (letter case ignored); the notification path also
// asks for text after it.
int StartsWithExpr(const wchar_t* value);
int IsExpressionValue(const wchar_t* value);
// The caption of a row with that value: the name, with " (E)" for an
// expression value or " (e)" otherwise when the row takes expressions.
Qz_WString PaneCaption(const CellPropertyRow& row, const wchar_t* value);

// One item of the pane as the window adds it.
struct QzGridPaneRow {
  const CellPropertyRow* row;
  Qz_WString caption;
  // The value text as the item takes it: a colour as the decimal text of
  // its colour value, an expression value whole with its "expr:".
  Qz_WString value;
  Qz_WString choices;
  int isExpr;
  DWORD color;  // the colour value of a colour row
  DWORD defaultColor;  // what its default entry stands for
};

class QzGridPaneModel {
 public:
  explicit QzGridPaneModel(Qz_PlatformGlobal* global = nullptr) : m_global(global) {}

  // Shows the band of the selection: 1 when the rows were made anew, 0
  // when the band is the one shown and only the values were read again.
  int Show(const QzGridPaneTarget& target, int band);
  void Clear();
  void RefreshValues(const QzGridPaneTarget& target);
  int GetBand() const { return m_band; }
  const wchar_t* GetCategory() const { return m_category; }
  const CellPropertyTable* GetTable() const { return m_table; }
  const std::vector<QzGridPaneRow>& GetRows() const { return m_rows; }
  const QzGridPaneRow* FindRow(const wchar_t* name) const;

  // A value typed or chosen in an item (the item's caption and value text;
  // for colour items the item's colour, -1 for the default entry). 1 when
  // the selection took it; the row's caption then follows the new value.
  // A negative Width is refused: the values are read again.
  int ApplyItemValue(QzGridPaneTarget& target, const wchar_t* caption, const wchar_t* value, DWORD itemColor);
  // The value that the expression editor starts from, and the value that
  // its text gives (prefixed: the property holds "expr:" + expression).
  static Qz_WString ExpressionEditText(const wchar_t* value, int prefixed);
  static Qz_WString ExpressionEditValue(const wchar_t* name, const wchar_t* text, int prefixed);
  // The choices of a column-id row (type 12 the bound dataset's, 14 the
  // combo dataset's, that of the ComboDataset row): the dataset's column
  // ids, or the variable names for "__VARBIND__" or without the object
  // list; each once.
  std::vector<Qz_WString> ColumnChoices(int type, const QzGridColumnSource& source) const;
  // The expression editor confirmed with text: sets the value; 1 when set.
  int ApplyExpression(QzGridPaneTarget& target, const wchar_t* caption, const wchar_t* text, int prefixed);

 private:
  QzGridPaneRow MakeRow(const CellPropertyRow& row, const Qz_WString& value, const QzGridPaneTarget& target) const;

  Qz_PlatformGlobal* m_global;
  int m_band = -1;
  const wchar_t* m_category = nullptr;
  const CellPropertyTable* m_table = nullptr;
  std::vector<QzGridPaneRow> m_rows;
};
