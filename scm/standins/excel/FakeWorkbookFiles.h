// The stand-in spreadsheet's workbook in memory and the files it is saved
// as: an Office Open XML workbook (.xlsx, its parts zipped with deflate),
// and for inspection each sheet as CSV and an ini of the sheet order,
// column widths and bold cells.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fakeexcel {

struct FakeFont {
  std::wstring name = L"Arial";
  double size = 10;
  bool bold = false, italic = false, strikethrough = false;
  long color = 0;  // 0x00BBGGRR, as the automation interface gives it
  bool operator<(const FakeFont& o) const;
};

struct FakeCell {
  std::wstring text;
  FakeFont font;
};

struct FakeSheet {
  std::wstring name;
  std::map<std::pair<int, int>, FakeCell> cells;  // (row, column), zero-based
  std::map<int, double> widths;                    // column, in characters
  int RowCount() const;
  int ColumnCount() const;
};

struct FakeBook {
  std::wstring name;  // "Book1"
  std::vector<std::shared_ptr<FakeSheet>> sheets;  // in tab order
  int active = 0;
  int nextSheetNumber = 2;
};

// A1 address of a zero-based cell, and back (false for a text that is not one).
std::wstring CellAddress(int row, int column);
bool ParseCellAddress(const std::wstring& text, int& row, int& column);

// The whole file in one go: written to a temporary file beside path, then
// put in its place. False when anything failed (path is then unchanged).
bool SaveXlsx(const FakeBook& book, const std::wstring& path);
bool SaveSheetCsv(const FakeSheet& sheet, const std::wstring& path);
bool SaveBookIni(const FakeBook& book, const std::wstring& path);

// UTF-8 of a text.
std::string Utf8(const std::wstring& text);

}  // namespace fakeexcel
