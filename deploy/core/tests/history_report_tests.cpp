// The history list and its report: the list's order and item total, the
// two datasets built from a history and a profile file, the worksheet
// writer's calls through a recording workbook (widths, skipped empty
// values, header only), and the whole report against the spreadsheet
// stand-in QzFakeExcel.exe registered as "Excel.Application", whose saved
// workbook Debian's openpyxl reads back (excel_workbook_check.py).
#include "VqHistoryReport.h"

#include <gtest/gtest.h>

#include <qz/QzFile.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FakeExcelBook.h"
#include "NxdExcelAutomation.h"
#include "VqTestSupport.h"

namespace fs = std::filesystem;

namespace {

// MFC expects one application object per program, so the tests supply this one; it adds nothing
// but a name.
class CReportTestApp : public CWinApp {
 public:
  CReportTestApp() : CWinApp(L"VqDeployReportTests") {}
};
// Lives at namespace scope, so it is constructed before main and is in place when the first test
// runs.
CReportTestApp theApp;

// Records the calls of a report, as text lines.
class RecordingBook : public INxdWorkbook {
 public:
  // Calls in the order they arrived. The tests compare the list as a whole, so an extra, missing
  // or swapped call shows up.
  std::vector<std::string> calls;
  // Zero-based index of the call that is to fail. The default -1 matches no index, so no call
  // fails.
  int failAt = -1;
  int Start(int) override { return Call("Start"); }
  int SetSheetName(const Qz_Dataset& t) override { return Call("Name " + Narrow(t.GetId().GetString())); }
  int AddSheet(const Qz_Dataset& t) override { return Call("Add " + Narrow(t.GetId().GetString())); }
  int SelectCell(int r, int c) override { return Call("Cell " + std::to_string(r) + "," + std::to_string(c)); }
  // Only the bold flag is recorded; the number passed before it leaves no trace in the expected
  // lists.
  int SetFont(int, const NxdCellFont& f) override { return Call(std::string("Font ") + (f.bold ? "bold" : "plain")); }
  int SetValue(const CString& text) override { return Call("Value " + Narrow(text)); }
  // The cast cuts off a fraction, so the tests see whole widths.
  int SetColumnWidth(double w) override { return Call("Width " + std::to_string((int)w)); }
  int Show(int) override { return Call("Show"); }
  // Goes past Call because it returns nothing: it is recorded but can never be the call that
  // fails.
  void Detach() override { calls.push_back("Detach"); }
  int Lost() const override { return 0; }

 private:
  // Converts through the ANSI code page, which is enough for the ASCII texts of these tests.
  static std::string Narrow(const CString& s) { return std::string(CStringA(s).GetString()); }
  // Appends first and compares afterwards, so the failing call is itself in the list. With failAt
  // 5 the sixth call is recorded and returns -1, and later calls succeed again.
  int Call(const std::string& what) {
    calls.push_back(what);
    return (int)calls.size() - 1 == failAt ? -1 : 0;
  }
};

// Builds a name and touches no file. The process id keeps test programs running at the same time
// apart.
std::wstring TempPath(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + L"vqreport" + std::to_wstring(::GetCurrentProcessId()) + L"_" + name;
}

// Shop: U1, U2, U3 (U2 without files); Admin: one upload.
void FillHistory(UploadHistoryStore& store) {
  // Uploads are entered oldest first within Shop, the reverse of the order the list must give.
  // Nothing here saves the store, so the records stay in memory.
  Qz_DOMElement* u1 = store.FindOrAddUpload(L"Shop", L"2026-12-01 10:00:00", L"Main", L"first");
  store.AddFile(u1, L"Main.xml", L"C:\\shop\\forms\\", L"/www/forms/");
  store.AddFile(u1, L"util.js", L"C:\\shop\\js\\", L"/www/js/");
  // The element is not kept because it gets no file. This upload must still appear in the list,
  // yet give no row in the dataset.
  store.FindOrAddUpload(L"Shop", L"2026-12-02 10:00:00", L"Main", L"empty");
  Qz_DOMElement* u3 = store.FindOrAddUpload(L"Shop", L"2026-12-03 10:00:00", L"Backup", L"two\r\nlines");
  // The 80 characters are the longest relative path and set the column width checked in the
  // spreadsheet test. The comment's CR LF above serves the line break check of the dataset test.
  store.AddFile(u3, L"start.xml", L"C:\\shop\\", std::wstring(80, L'p').c_str());
  Qz_DOMElement* a = store.FindOrAddUpload(L"Admin", L"2026-12-04 10:00:00", L"Main", L"");
  store.AddFile(a, L"admin.xml", L"C:\\admin\\", L"/admin/");
}

// Writes the file anew on each call, so the tests that use it do not depend on each other. Login
// and password are present so that the dataset can be shown to leave them out; the second profile
// has an empty port.
std::wstring ProfileFile() {
  const std::wstring path = TempPath(L"Nxd_Deploy.xml");
  const std::string text =
      "<?xml version=\"1.0\"?>\r\n<UrlList>\r\n"
      "<item Profile=\"Main\" Host=\"ftp.example\" Port=\"21\" Id=\"deployer\" Password=\"c2VjcmV0\" Set_Dir=\"/www\"/>\r\n"
      "<item Profile=\"Backup\" Host=\"127.0.0.1\" Port=\"\" Id=\"deployer\" Password=\"c2VjcmV0\" Set_Dir=\"/\"/>\r\n"
      "</UrlList>\r\n";
  // The size comes from the string, so no terminating zero gets into the file.
  Qz_File::WriteFile(path.c_str(), Qz_Buffer(text.data(), (int)text.size()));
  return path;
}

TEST(HistoryReport, TheListIsNewestFirstPerProject) {
  UploadHistoryStore store(TempPath(L"list.xml").c_str());
  FillHistory(store);
  std::vector<VqHistoryRow> rows;
  int total = 0;
  VqListHistory(store, rows, total);
  // Stops here on a wrong count, since the lines below index rows 0 to 3.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(total, 4);
  // Dates fall within a project, not across the whole list: Admin's upload is the newest of all
  // and still comes last, after the three of Shop.
  const wchar_t* dates[] = {L"2026-12-03 10:00:00", L"2026-12-02 10:00:00", L"2026-12-01 10:00:00",
                            L"2026-12-04 10:00:00"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(rows[i].date, dates[i]);
  EXPECT_STREQ(rows[3].project, L"Admin");
}

TEST(HistoryReport, TheDatasets) {
  UploadHistoryStore store(TempPath(L"datasets.xml").c_str());
  FillHistory(store);
  std::vector<VqHistoryRow> rows;
  int total = 0;
  VqListHistory(store, rows, total);
  Qz_Dataset history, servers;
  // Takes the rows in list order, so the files come out as start.xml, Main.xml, util.js,
  // admin.xml. The row numbers below rely on that.
  VqBuildHistoryDataset(rows, history);
  VqBuildServerDataset(ProfileFile().c_str(), servers);
  ASSERT_EQ(history.GetRowCount(), 4) << "one row per file; an upload without files has none";
  Qz_Variant v;
  history.GetColumn(0, 6, v);
  // The store was given CR LF; the dataset must hold a bare LF.
  EXPECT_STREQ(v.ToString().GetString(), L"two\nlines");
  history.GetColumn(1, 6, v);
  EXPECT_STREQ(v.ToString().GetString(), L"first");
  // Row 2 is util.js, the second file of the upload whose comment stands in row 1.
  history.GetColumn(2, 6, v);
  EXPECT_STREQ(v.ToString().GetString(), L"") << "the comment on the first file only";
  history.GetColumn(2, 3, v);
  EXPECT_STREQ(v.ToString().GetString(), L"util.js");
  ASSERT_EQ(servers.GetRowCount(), 2);
  ASSERT_EQ(servers.GetColCount(), 4) << "no login, no password";
  EXPECT_STREQ(servers.GetColInfo(3)->GetId().GetString(), L"Set Direcroty");
  // The arguments are row, then column: the host of the first profile.
  servers.GetColumn(0, 1, v);
  EXPECT_STREQ(v.ToString().GetString(), L"ftp.example");
}

TEST(HistoryReport, TheWorksheetWriter) {
  Qz_Dataset data;
  data.SetId(L"Sheet");
  data.AddColumn(L"Port", QZ_COL_STRING, 255);
  data.AddColumn(L"Path", QZ_COL_STRING, 255);
  int row = data.AppendRow();
  data.SetColumn(row, 0, L"21");
  // Wider than the starting width of 10, so the second column has to grow at this row.
  data.SetColumn(row, 1, std::wstring(80, L'p').c_str());
  row = data.AppendRow();
  data.SetColumn(row, 0, L"");  // skipped, does not widen
  data.SetColumn(row, 1, L"x");
  RecordingBook book;
  // FALSE names the sheet that is already there, TRUE further down adds one; the first recorded
  // call tells them apart.
  ASSERT_EQ(VqWriteDataset(data, book, FALSE), 1);
  // Dataset row 0 goes to worksheet row 1, below the header. A width is set before each value and
  // is the widest so far, at least 10: "Path" gives 10, the 80 characters give 80, and "x" keeps
  // 80. The empty port leaves no "Cell 2,0" at all.
  const std::vector<std::string> expected = {
      "Name Sheet",  "Cell 0,0", "Font bold",  "Width 10", "Value Port", "Cell 0,1", "Font bold",
      "Width 10",    "Value Path", "Cell 1,0", "Font plain", "Width 10", "Value 21", "Cell 1,1",
      "Font plain",  "Width 80", "Value " + std::string(80, 'p'), "Cell 2,1", "Font plain", "Width 80",
      "Value x"};
  EXPECT_EQ(book.calls, expected);

  // One column and no rows: the header must be written, and the result is still 1.
  Qz_Dataset empty;
  empty.SetId(L"Empty");
  empty.AddColumn(L"Profile", QZ_COL_STRING, 255);
  RecordingBook header;
  ASSERT_EQ(VqWriteDataset(empty, header, TRUE), 1);
  EXPECT_EQ(header.calls, (std::vector<std::string>{"Add Empty", "Cell 0,0", "Font bold", "Width 10", "Value Profile"}));

  // A failing call stops the report: Excel is not shown, but let go.
  Qz_Dataset servers;
  VqBuildServerDataset(ProfileFile().c_str(), servers);
  Qz_Dataset history;
  // Has neither columns nor rows, so the report consists of the server sheet alone.
  history.SetId(L"Deploy History List");
  RecordingBook failing;
  // Index 1 is the sheet name, followed by cell, font and width, so index 5 is the value of the
  // first header cell: the failure comes in the middle of a sheet.
  failing.failAt = 5;
  EXPECT_EQ(VqWriteHistoryReport(failing, history, servers), 0);
  EXPECT_EQ(failing.calls.back(), "Detach");
  EXPECT_EQ(std::find(failing.calls.begin(), failing.calls.end(), "Show"), failing.calls.end());
  EXPECT_EQ(failing.calls[1], "Name FTP Server List") << "profiles only: the first worksheet";
}

TEST(HistoryReport, TheReportReachesTheSpreadsheetProgram) {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const fs::path folder(QZ_EXCEL_PEER_DIR);
  fs::create_directories(folder);
  // Empties the folder, or files of an earlier run would end the wait below at once. Everything in
  // it is deleted, so the macro must name a folder used for nothing else.
  for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
  ::SetEnvironmentVariableW(L"QZ_STANDIN_DIR", folder.c_str());
  UploadHistoryStore store(TempPath(L"report.xml").c_str());
  FillHistory(store);
  std::vector<VqHistoryRow> rows;
  int total = 0;
  VqListHistory(store, rows, total);
  Qz_Dataset history, servers;
  VqBuildHistoryDataset(rows, history);
  VqBuildServerDataset(ProfileFile().c_str(), servers);
  {
    // Lives in a block of its own, so it is destroyed before the wait for the files and before
    // CoUninitialize.
    CExcelAutomation excel;
    ASSERT_EQ(VqWriteHistoryReport(excel, history, servers), 1);
  }
  const fs::path ini = folder / L"Book1.ini";
  // Waits up to 30 seconds for both files, because the workbook is written by another process.
  ASSERT_TRUE(vqtest::PumpUntil([&] { return fs::exists(ini) && fs::exists(folder / L"Book1.xlsx"); }, 30000));
  // A file can exist before its content is complete, hence the short extra wait before reading.
  vqtest::PumpFor(300);
  auto book = fakeexcel::ReadBookIni(ini.wstring());
  ASSERT_EQ(book.size(), 2u);
  EXPECT_EQ(book[0].name, L"FTP Server List") << "added before the active sheet";
  EXPECT_EQ(book[1].name, L"Deploy History List");
  // One header row and the four file rows.
  EXPECT_EQ(book[1].rows, 5);
  // Widths are keyed from 1 here: 6 is dataset column 5, the relative path, and 3 in the server
  // sheet is the port, dataset column 2.
  EXPECT_EQ(book[1].widths[6], 80) << "the longest relative path";
  EXPECT_EQ(book[0].widths[3], 10) << "short ports";
  // A1 and G1 are the first and last of the seven header cells.
  EXPECT_TRUE(book[1].bold.count(L"A1") && book[1].bold.count(L"G1"));
  ::CoUninitialize();
}

}  // namespace
