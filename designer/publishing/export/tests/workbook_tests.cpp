// The workbook export through a recording workbook that keeps what a
// spreadsheet program would hold: sheets in tab order (an added sheet goes
// before the active one), cells with their fonts, column widths. A1
// addresses; sheet order, the first sheet reused, widths and bold rows;
// combined sheets; failures and their codes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "NxdWorkbookExport.h"
#include "export_fixture.h"

namespace {

class CWorkbookTestApp : public CWinApp {
 public:
  CWorkbookTestApp() : CWinApp(L"NxdWorkbookTests") {}
};
CWorkbookTestApp theApp;

struct Cell {
  std::wstring text;
  int bold = 0;
};

struct Sheet {
  std::wstring name;
  std::map<std::pair<int, int>, Cell> cells;
  std::map<int, double> widths;
};

class RecordingWorkbook : public INxdWorkbook {
 public:
  std::vector<Sheet> sheets;
  int active = -1, row = -1, column = -1, started = 0, shown = 0, detached = 0;
  int failStart = 0, failAddAt = -1, adds = 0;
  std::wstring lostIn;  // the program stops answering at the first value put into this sheet
  int lost = 0;
  NxdCellFont font;

  int Start(int open) override {
    if (failStart) return -1;
    started = 1;
    if (open) {
      sheets.push_back({L"Sheet1"});
      active = 0;
    }
    return 0;
  }
  int SetSheetName(const Qz_Dataset& t) override {
    sheets[active].name = t.GetId().GetString();
    return 0;
  }
  int AddSheet(const Qz_Dataset& t) override {
    if (adds++ == failAddAt) return -1;
    sheets.insert(sheets.begin() + active, Sheet{t.GetId().GetString()});
    return 0;  // the new sheet keeps the index: it is the active one
  }
  int SelectCell(int r, int c) override {
    row = r;
    column = c;
    return 0;
  }
  int SetFont(int, const NxdCellFont& f) override {
    font = f;
    return 0;
  }
  int SetValue(const CString& text) override {
    if (lost || (!lostIn.empty() && sheets[active].name == lostIn)) {
      lost = 1;
      return -1;
    }
    sheets[active].cells[{row, column}] = {std::wstring(text), font.bold};
    return 0;
  }
  int SetColumnWidth(double w) override {
    sheets[active].widths[column] = w;
    return 0;
  }
  int Show(int v) override {
    shown = v;
    return 0;
  }
  void Detach() override { detached = 1; }
  int Lost() const override { return lost; }

  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    for (const Sheet& s : sheets) names.push_back(s.name);
    return names;
  }
  const Sheet* Find(const std::wstring& name) const {
    for (const Sheet& s : sheets)
      if (s.name == name) return &s;
    return nullptr;
  }
};

struct WorkbookRun {
  CExportOptionTree tree;
  NxdExportProject project;
  std::unique_ptr<CProjectExport> exporter;
  std::unique_ptr<CWorkbookExport> workbook;
  WorkbookRun() {
    tree.LoadText(kNxdDefaultExportOption, (int)strlen(kNxdDefaultExportOption));
    LoadFixtureProject(project);
    exporter.reset(new CProjectExport(&tree, &project));
    workbook.reset(new CWorkbookExport(*exporter));
    workbook->titleFont.bold = workbook->headerFont.bold = 1;
  }
};

TEST(WorkbookExport, CellAddresses) {
  struct {
    int row, column;
    const wchar_t* address;
  } cases[] = {{0, 0, L"A1"}, {4, 25, L"Z5"}, {0, 26, L"AA1"}, {9, 51, L"AZ10"}, {0, 52, L"BA1"},
               {0, 701, L"ZZ1"}, {0, 702, L"AAA1"}};
  for (const auto& c : cases) EXPECT_EQ(NxdCellAddress(c.row, c.column), c.address) << c.column;
}

TEST(WorkbookExport, OneSheetPerTableInTableOrder) {
  WorkbookRun run;
  RecordingWorkbook book;
  ASSERT_EQ(run.workbook->MakeExcel(book, 0, 0, 0, 0), 1);
  // Empty tables (no data group is used, no function is called) have no sheet.
  EXPECT_EQ(book.Names(),
            (std::vector<std::wstring>{L"General File Information", L"App. Group", L"Start XML Base", L"Protocol",
                                       L"Data Group", L"Resource", L"Component List", L"Global Variable",
                                       L"Start XML DataSet", L"Menu", L"Frame", L"Form Base", L"Form Component",
                                       L"Form Component Event", L"Event List", L"Function List"}));
  EXPECT_TRUE(book.shown && book.detached);
  const Sheet* groups = book.Find(L"App. Group");
  ASSERT_TRUE(groups);
  EXPECT_EQ(groups->cells.at({0, 0}).text, L"Prefix");
  EXPECT_EQ(groups->cells.at({0, 0}).bold, 1);
  EXPECT_EQ(groups->cells.at({1, 0}).text, L"Main");
  EXPECT_EQ(groups->cells.at({1, 0}).bold, 0);
  EXPECT_EQ(groups->widths.at(0), 10);  // "Prefix", "Main", "Web": at least 10
  const Sheet* files = book.Find(L"General File Information");
  double longest = 0;
  for (const auto& cell : files->cells)
    if (cell.first.second == 8) longest = std::max<double>(longest, (double)cell.second.text.size());
  EXPECT_GT(longest, 10);
  EXPECT_EQ(files->widths.at(8), longest);  // "Full Path" grows to its longest text
  for (const Sheet& s : book.sheets)
    for (const auto& w : s.widths) EXPECT_GE(w.second, 10) << s.name;
  // The DataSet sheet is marked: its row kinds are not written, titles are bold.
  const Sheet* ds = book.Find(L"Start XML DataSet");
  ASSERT_TRUE(ds);
  EXPECT_EQ(ds->cells.at({0, 0}).text, L"Start XML DataSet");
  EXPECT_EQ(ds->cells.at({0, 0}).bold, 1);
  EXPECT_EQ(ds->cells.at({2, 0}).text, L"gdsCodes");
  EXPECT_EQ(ds->cells.at({2, 0}).bold, 0);
}

TEST(WorkbookExport, CombinedSheets) {
  {
    WorkbookRun run;
    RecordingWorkbook book;
    ASSERT_EQ(run.workbook->MakeExcel(book, 1, 1, 1, 0), 1);
    EXPECT_EQ(book.Names(), (std::vector<std::wstring>{L"General File Information", L"App. Group", L"Start XML",
                                                       L"Form && Script", L"Event List", L"Function List"}));
    const Sheet* start = book.Find(L"Start XML");
    EXPECT_EQ(start->cells.at({0, 0}).text, L"Start XML Base");
    EXPECT_EQ(start->cells.at({0, 0}).bold, 1);
    EXPECT_EQ(start->cells.at({1, 0}).text, L"Title");
    EXPECT_EQ(start->cells.at({1, 0}).bold, 1);
    EXPECT_EQ(start->cells.at({2, 0}).text, L"Fixture");
    EXPECT_EQ(start->cells.count({3, 0}), 0u);  // the empty row between tables
    EXPECT_EQ(start->cells.at({4, 0}).text, L"Protocol");
  }
  {
    WorkbookRun run;
    RecordingWorkbook book;
    ASSERT_EQ(run.workbook->MakeExcel(book, 0, 0, 0, 1), 1);
    EXPECT_EQ(book.Names(), (std::vector<std::wstring>{L"Project Information"}));
  }
  {
    // Nothing selected: the workbook keeps its own sheet, and the run completes.
    WorkbookRun run;
    for (ExportCategory& c : run.tree.GetCategory(0)->subCategories) CExportOptionTree::SetAllFlags(&c, 0);
    RecordingWorkbook book;
    ASSERT_EQ(run.workbook->MakeExcel(book, 0, 0, 0, 0), 1);
    EXPECT_EQ(book.Names(), (std::vector<std::wstring>{L"Sheet1"}));
    EXPECT_TRUE(book.shown);
  }
  {
    // Only the Event List: it takes the workbook's first sheet.
    WorkbookRun run;
    for (ExportCategory& c : run.tree.GetCategory(0)->subCategories)
      if (c.name != L"Event List") CExportOptionTree::SetAllFlags(&c, 0);
    RecordingWorkbook book;
    ASSERT_EQ(run.workbook->MakeExcel(book, 0, 0, 0, 0), 1);
    EXPECT_EQ(book.Names(), (std::vector<std::wstring>{L"Event List"}));
    EXPECT_EQ(book.adds, 0);
  }
}

TEST(WorkbookExport, FailuresAndTheirCodes) {
  {
    WorkbookRun run;
    RecordingWorkbook book;
    book.failStart = 1;
    EXPECT_EQ(run.workbook->MakeExcel(book, 0, 0, 0, 0), 0);
    EXPECT_EQ(run.exporter->errorStage, 0);
    EXPECT_EQ(run.exporter->GetErrorText(), kNxdExportNoDescription);
    EXPECT_FALSE(book.shown);
  }
  struct {
    int failAdd;  // the n-th added sheet fails
    int code;
  } cases[] = {{0, 305000}, {1, 304000}, {4, 303000}, {13, 302000}, {14, 301000}};
  for (const auto& c : cases) {
    WorkbookRun run;
    RecordingWorkbook book;
    book.failAddAt = c.failAdd;
    EXPECT_EQ(run.workbook->MakeExcel(book, 0, 0, 0, 0), 0) << c.failAdd;
    EXPECT_EQ(run.exporter->errorStage, c.code) << c.failAdd;
    EXPECT_TRUE(book.detached);
    EXPECT_FALSE(book.shown);
  }
  // The program stops answering while a sheet is written: the sheet fails
  // (its cells are not there), and the run is not reported as done.
  struct {
    const wchar_t* sheet;
    int allInOne;
    int code;
  } lost[] = {{L"Function List", 0, 306000}, {L"Event List", 0, 305000}, {L"Project Information", 1, 300000}};
  for (const auto& c : lost) {
    WorkbookRun run;
    RecordingWorkbook book;
    book.lostIn = c.sheet;
    EXPECT_EQ(run.workbook->MakeExcel(book, 0, 0, 0, c.allInOne), 0) << c.sheet;
    EXPECT_EQ(run.exporter->errorStage, c.code) << c.sheet;
    EXPECT_TRUE(book.detached);
    EXPECT_FALSE(book.shown);
  }
  WorkbookRun run;
  run.project.startXml.Clear();  // no ConnectGroup: App. Group fails
  RecordingWorkbook book;
  EXPECT_EQ(run.workbook->MakeExcel(book, 0, 0, 0, 0), 0);
  EXPECT_EQ(run.exporter->errorStage, 102000);
  EXPECT_FALSE(book.started);
}

}  // namespace
