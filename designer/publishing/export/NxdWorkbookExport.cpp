// The documentation tables as a workbook (see NxdWorkbookExport.h).
#include "NxdWorkbookExport.h"

#include "NxdExcelAutomation.h"

CString NxdCellAddress(int row, int column) {
  CString letters;
  // Column letters have no zero digit, hence the n - 1 in both places. Column 701 starts with n =
  // 702: remainder 25 gives Z, n becomes 26 and gives Z again, then 0 ends the loop, so the
  // letters are ZZ. Column 702 gives AAA.
  for (int n = column + 1; n > 0; n = (n - 1) / 26) letters.Insert(0, (wchar_t)(L'A' + (n - 1) % 26));
  CString address;
  address.Format(L"%s%d", (LPCWSTR)letters, row + 1);
  return address;
}

// The driver works on a current cell, so the selection has to come first: font, width and value
// carry no address of their own. Answers 0 at the first call that fails, which leaves the steps
// after it undone; negative positions are refused before the driver is called.
int CWorkbookExport::WriteCell(INxdWorkbook& book, const NxdCellFont& font, const CString& text, int row, int column,
                               int width) {
  if (row < 0 || column < 0) return 0;
  if (book.SelectCell(row, column) < 0 || book.SetFont(0, font) < 0) return 0;
  if (book.SetColumnWidth(width < 10 ? 10 : width) < 0) return 0;
  if (!text.IsEmpty() && book.SetValue(text) < 0) return 0;
  return 1;
}

// Turns the driver's convention (negative is failure) into this class's 1 or 0. With newSheet 0
// the current sheet is renamed instead of a new one being added.
int CWorkbookExport::NameSheet(const Qz_Dataset& table, INxdWorkbook& book, int newSheet) {
  return newSheet ? book.AddSheet(table) >= 0 : book.SetSheetName(table) >= 0;
}

// Column 0 of a marked table holds the kind of its row and is not written itself, so table column
// j lands in sheet column j - 1. Rows keep their numbers, and empty rows stay as gaps.
int CWorkbookExport::WriteMarkedSheet(const Qz_Dataset& table, INxdWorkbook& book, int newSheet) {
  if (!NameSheet(table, book, newSheet)) return 0;
  std::vector<int> widths(table.GetColCount(), 0);
  // Declared outside the row loop: a row with an empty mark keeps the kind of the row above it.
  CString kind;
  for (int i = 0; i < table.GetRowCount(); ++i)
    for (int j = 0; j < table.GetColCount(); ++j) {
      CString text = NxdCellText(table, i, j);
      if (text.IsEmpty()) continue;
      if (j == 0) {
        kind = text;
        continue;
      }
      // The width only grows, and it is set again with each cell written. Texts of 4, 15 and 7
      // characters set 10, 15 and 15, so the last write leaves the column wide enough for its
      // longest text.
      if (text.GetLength() > widths[j]) widths[j] = text.GetLength();
      const NxdCellFont& font =
          kind.CompareNoCase(L"T") == 0 ? titleFont : kind.CompareNoCase(L"H") == 0 ? headerFont : dataFont;
      WriteCell(book, font, text, i, j - 1, widths[j]);
    }
  // A failed cell is passed over, but not a program that stopped answering.
  return !book.Lost();
}

// A plain table has no marks: its column ids become the header in row 0, which moves data row r to
// sheet row r + 1. An id also counts towards the width of its column.
int CWorkbookExport::WritePlainSheet(const Qz_Dataset& table, INxdWorkbook& book, int newSheet) {
  if (!NameSheet(table, book, newSheet)) return 0;
  std::vector<int> widths(table.GetColCount(), 0);
  for (int c = 0; c < table.GetColCount(); ++c) {
    CString id = table.GetColID(c).GetString();
    widths[c] = id.GetLength();
    WriteCell(book, headerFont, id, 0, c, widths[c]);
  }
  for (int r = 0; r < table.GetRowCount(); ++r)
    for (int c = 0; c < table.GetColCount(); ++c) {
      CString text = NxdCellText(table, r, c);
      if (text.IsEmpty()) continue;
      if (text.GetLength() > widths[c]) widths[c] = text.GetLength();
      WriteCell(book, dataFont, text, r + 1, c, widths[c]);
    }
  return !book.Lost();
}

// Runs in phases: build the selected tables, join them into combined ones, start the program,
// write the sheets, show the workbook. The error code tells the phase by its first digit (1 build,
// 2 join, 3 sheet) and the table group by its third, so 204000 is a failed join of the form
// tables.
int CWorkbookExport::MakeExcel(INxdWorkbook& book, int includeStartXml, int includeForms, int includeFunctions,
                               int allInOnePage) {
  CProjectExport& x = m_export;
  auto fail = [&](int code) {
    x.errorStage = code;
    return 0;
  };
  x.SetProgress(L"Make dataset for export information..", 1);
  bool general = x.generalFileTable.HasSelection(), app = x.appGroupTable.HasSelection();
  bool start = x.startXmlTables.HasSelectedSubCategory(), forms = x.formScriptTables.HasSelectedSubCategory();
  bool events = x.eventListTable.HasSelection(), functions = x.functionListTables.HasSelection();
  if (general) {
    x.SetProgress(L"Make General File Information dataset..", 3);
    if (!x.generalFileTable.Build(kExportSheetMode)) return fail(101000);
  }
  if (app) {
    x.SetProgress(L"Make App. Group Information dataset..", 11);
    if (!x.appGroupTable.Build(kExportSheetMode)) return fail(102000);
  }
  if (start) {
    x.SetProgress(L"Make Start XML Information dataset..", 22);
    if (!x.startXmlTables.BuildExcel()) return fail(103000);
  }
  if (forms) {
    x.SetProgress(L"Make Form Information dataset..", 40);
    if (!x.formScriptTables.Build(kExportSheetMode)) return fail(104000);
  }
  if (events) {
    x.SetProgress(L"Make Event Information List dataset..", 50);
    if (!x.eventListTable.Build(kExportSheetMode)) return fail(105000);
  }
  if (functions) {
    x.SetProgress(L"Make Function Information List dataset..", 60);
    if (!x.functionListTables.Build(kExportSheetMode)) return fail(106000);
  }

  // The combined sheets, in marked form (the DataSet table already is).
  auto append = [&](Qz_Dataset& to, Qz_Dataset& table, int marked) {
    return marked ? ExportTable::AppendRows(&to, &table, 0) : ExportTable::AppendBlock(&to, &table, 1);
  };
  Qz_Dataset project, startAll, formAll, functionAll;
  project.SetId(L"Project Information");
  startAll.SetId(L"Start XML");
  formAll.SetId(L"Form && Script");
  functionAll.SetId(L"Function List");
  // The joins follow the reading order from top to bottom, unlike the separate sheets further
  // down, which are written last to first.
  if (allInOnePage) {
    x.SetProgress(L"Make Project Information dataset..", 67);
    if (!append(project, x.generalFileTable.Data(), 0)) return fail(201000);
    if (!append(project, x.appGroupTable.Data(), 0)) return fail(202000);
    for (int i = 0; i < kSxCount; ++i)
      if (!append(project, x.startXmlTables.Table(i), i == kSxDataset)) return fail(203000);
    for (int i = 0; i < kFormCount; ++i)
      if (!append(project, x.formScriptTables.Table(i), 0)) return fail(204000);
    if (!append(project, x.eventListTable.Data(), 0)) return fail(205000);
    if (!append(project, x.functionListTables.Data(), 0) || !append(project, x.functionListTables.Uses(), 0))
      return fail(206000);
  }
  if (includeStartXml) {
    x.SetProgress(L"Make Start XML Information dataset..", 70);
    for (int i = 0; i < kSxCount; ++i)
      if (!append(startAll, x.startXmlTables.Table(i), i == kSxDataset)) return fail(203000);
  }
  if (includeForms) {
    x.SetProgress(L"Make Form Information dataset..", 75);
    for (int i = 0; i < kFormCount; ++i)
      if (!append(formAll, x.formScriptTables.Table(i), 0)) return fail(204000);
  }
  if (includeFunctions) {
    x.SetProgress(L"Make Function Information List dataset..", 80);
    if (!append(functionAll, x.functionListTables.Data(), 0) || !append(functionAll, x.functionListTables.Uses(), 0))
      return fail(206000);
  }

  // The program is started only after all tables are made, so a failure up to here leaves no
  // program behind. A failed start sets no error code, which tells it apart from the other
  // failures.
  if (book.Start(1) < 0) {
    book.Detach();
    return 0;
  }
  x.SetProgress(L"Create Excel..", 88);
  int written = 0;
  // The first sheet written is the workbook's own; every later one is added.
  auto sheet = [&](Qz_Dataset& table, int marked) {
    // A table without rows gets no sheet and is not counted, so the next one with rows still takes
    // the workbook's own sheet instead of leaving that one blank in front or behind.
    if (!table.GetRowCount()) return 1;
    int ok = marked ? WriteMarkedSheet(table, book, written > 0) : WritePlainSheet(table, book, written > 0);
    if (ok) ++written;
    return ok;
  };
  // For failures once the program runs: the driver has to let go of it before the code is
  // returned.
  auto stop = [&](int code) {
    book.Detach();
    return fail(code);
  };
  if (allInOnePage) {
    if (!sheet(project, 1)) return stop(300000);
  } else {
    // Each added sheet goes in front, so the tab that should come last is written first. Without
    // the combined sheet, Uses is written before Data and ends up to the right of it.
    if (includeFunctions ? !sheet(functionAll, 1)
                         : !sheet(x.functionListTables.Uses(), 0) || !sheet(x.functionListTables.Data(), 0))
      return stop(306000);
    x.SetProgress(L"Create Excel..", 90);
    if (!sheet(x.eventListTable.Data(), 0)) return stop(305000);
    x.SetProgress(L"Create Excel..", 92);
    if (includeForms) {
      if (!sheet(formAll, 1)) return stop(304000);
    } else {
      // Counts down for the same reason: table 0 is written last of the group and becomes its
      // leftmost tab.
      for (int i = kFormCount - 1; i >= 0; --i)
        if (!sheet(x.formScriptTables.Table(i), 0)) return stop(304000);
    }
    x.SetProgress(L"Create Excel..", 94);
    if (includeStartXml) {
      if (!sheet(startAll, 1)) return stop(303000);
    } else {
      // The table at kSxDataset already carries row marks, so it alone of this group goes through
      // the marked writer.
      for (int i = kSxCount - 1; i >= 0; --i)
        if (!sheet(x.startXmlTables.Table(i), i == kSxDataset)) return stop(303000);
    }
    x.SetProgress(L"Create Excel..", 96);
    if (!sheet(x.appGroupTable.Data(), 0)) return stop(302000);
    x.SetProgress(L"Create Excel..", 98);
    // Written last, hence the first tab of the finished workbook.
    if (!sheet(x.generalFileTable.Data(), 0)) return stop(301000);
  }
  x.SetProgress(L"Complete", 100);
  book.Show(1);
  book.Detach();
  return 1;
}

CWorkbookExport::CWorkbookExport(CProjectExport& exporter) : m_export(exporter) {
  for (NxdCellFont* f : {&titleFont, &headerFont, &dataFont}) {
    f->face = L"\uad74\ub9bc\uccb4";  // 굴림체
    f->size = 9;
  }
  titleFont.bold = headerFont.bold = 1;
}

int CProjectExport::MakeExcel(int includeStartXml, int includeForms, int includeFunctions, int allInOnePage) {
  CExcelAutomation excel;
  // The window that holds the progress text becomes the driver's owner; a run without progress
  // display has none.
  excel.SetOwner(progressText ? ::GetParent(progressText) : nullptr);
  CWorkbookExport workbook(*this);
  return workbook.MakeExcel(excel, includeStartXml, includeForms, includeFunctions, allInOnePage);
}
