// The documentation tables as a spreadsheet workbook: one sheet per table,
// or combined sheets, written through a workbook driver (the automation of
// a spreadsheet program). Title and header cells bold, every column at
// least 10 characters wide and as wide as its longest text; every added
// sheet is inserted before the active one, so the sheets are written in
// the reverse of table order.
#pragma once
#include <mfclayer.h>

#include "NxdProjectExport.h"

struct NxdCellFont {
  CString face;
  int size = 9;
  int bold = 0, italic = 0, strikethrough = 0;
};

// What the workbook export asks of the spreadsheet program; results are 0
// on success and negative on failure.
class INxdWorkbook {
 public:
  virtual ~INxdWorkbook() = default;
  // Starts the program with a new workbook of one sheet, the current one.
  virtual int Start(int openWorkbook) = 0;
  virtual int SetSheetName(const Qz_Dataset& table) = 0;
  // Adds a sheet before the active one, makes it current and names it
  // (a rejected name is not a failure).
  virtual int AddSheet(const Qz_Dataset& table) = 0;
  virtual int SelectCell(int row, int column) = 0;
  virtual int SetFont(int color, const NxdCellFont& font) = 0;
  virtual int SetValue(const CString& text) = 0;
  virtual int SetColumnWidth(double width) = 0;
  virtual int Show(int visible) = 0;
  virtual void Detach() = 0;
  // 1 once the program stopped answering (a call was given up): what it
  // holds of the workbook is then not known.
  virtual int Lost() const = 0;
};

// The A1 address of a zero-based cell ("A1", "AA1" for column 26).
CString NxdCellAddress(int row, int column);

class CWorkbookExport {
 public:
  // The fonts: "굴림체" 9, bold for title and header cells.
  explicit CWorkbookExport(CProjectExport& exporter);
  // 1 when the workbook was filled and shown; 0 with errorStage set as the
  // failure says (0 when the program did not start).
  int MakeExcel(INxdWorkbook& book, int includeStartXml, int includeForms, int includeFunctions, int allInOnePage);

  NxdCellFont titleFont, headerFont, dataFont;

 private:
  int WriteMarkedSheet(const Qz_Dataset& table, INxdWorkbook& book, int newSheet);
  int WritePlainSheet(const Qz_Dataset& table, INxdWorkbook& book, int newSheet);
  int NameSheet(const Qz_Dataset& table, INxdWorkbook& book, int newSheet);
  int WriteCell(INxdWorkbook& book, const NxdCellFont& font, const CString& text, int row, int column, int width);
  CProjectExport& m_export;
};
