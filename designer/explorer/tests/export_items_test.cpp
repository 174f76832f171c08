// The export-item wizard's rules and the export's run through
// an exporter: a recording one, and the stand-in that must never answer
// success.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NxdExportItems.h"

namespace {

// Drives the wizard's page logic and the export run directly, with no window. Stored choices are
// opened into a separate page value, a click is imitated by changing a flag and then calling the
// click handler, and Next writes an accepted page back to the stored choices. The run is then
// checked through this fake exporter, which logs a line of text per call and returns a preset
// answer. Whole logs are compared, so the order and number of calls matter too.
class RecordingExporter : public INxdItemExporter {
 public:
  std::vector<std::wstring> calls;
  int answer = 1;
  int MakeExcel(BOOL s, BOOL f, BOOL fn, BOOL all) override {
    calls.push_back(L"excel " + Flags(s, f, fn, all));
    return answer;
  }
  int MakeXml(LPCWSTR folder, BOOL s, BOOL f, BOOL fn, BOOL all) override {
    // The folder is appended to a std::wstring, so it must not be null.
    calls.push_back(std::wstring(L"xml ") + folder + L" " + Flags(s, f, fn, all));
    return answer;
  }
  int MakeCsv(LPCWSTR folder, BOOL s, BOOL f, BOOL fn, BOOL all) override {
    calls.push_back(std::wstring(L"csv ") + folder + L" " + Flags(s, f, fn, all));
    return answer;
  }
  CString GetErrorText() const override { return L"disk full"; }
  static std::wstring Flags(BOOL s, BOOL f, BOOL fn, BOOL all) {
    // The double negation folds any nonzero BOOL to 1, so TRUE and 2 log the same; flags 1, 0, 1,
    // 1 give "1011".
    return std::to_wstring(!!s) + std::to_wstring(!!f) + std::to_wstring(!!fn) + std::to_wstring(!!all);
  }
};

}  // namespace

TEST(ExportItems, FirstUseChecksExcelAndShowsTheProjectFolderDisabled) {
  NxdExportChoices tree;
  NxdExportChoices page = NxdExportStep1Open(tree, L"C:\\Work\\Abc\\");
  EXPECT_TRUE(page.excel);
  EXPECT_FALSE(page.xml || page.csv);
  EXPECT_TRUE(page.startXml && page.form && page.functions);
  EXPECT_FALSE(page.allInOne);
  EXPECT_EQ(page.folder, L"C:\\Work\\Abc\\");
  EXPECT_FALSE(page.folderEnabled);
}

TEST(ExportItems, OutputBoxesAreAChoiceOfOneAndContentsStandAgainstAllInOne) {
  NxdExportChoices page = NxdExportStep1Open(NxdExportChoices(), L"C:\\P\\");
  page.xml = TRUE;
  // The handler reads the flag as it stands after the click, so the flag has to be set before this
  // call.
  NxdExportBoxClicked(page, kExportXml);
  EXPECT_FALSE(page.excel || page.csv);
  EXPECT_TRUE(page.folderEnabled);
  page.csv = TRUE;
  NxdExportBoxClicked(page, kExportCsv);
  EXPECT_FALSE(page.excel || page.xml);
  EXPECT_TRUE(page.folderEnabled);
  page.excel = TRUE;
  NxdExportBoxClicked(page, kExportExcel);
  EXPECT_FALSE(page.xml || page.csv);
  EXPECT_FALSE(page.folderEnabled);
  // Unchecking only clears.
  page.excel = FALSE;
  NxdExportBoxClicked(page, kExportExcel);
  EXPECT_FALSE(page.excel || page.xml || page.csv);
  EXPECT_FALSE(page.folderEnabled);

  page.allInOne = TRUE;
  NxdExportBoxClicked(page, kExportAllInOne);
  EXPECT_FALSE(page.startXml || page.form || page.functions);
  page.form = TRUE;
  NxdExportBoxClicked(page, kExportForm);
  EXPECT_FALSE(page.allInOne);
  EXPECT_TRUE(page.form);
  page.form = FALSE;
  // Set without its own click call, so the next call meets a checked all-in-one box while the form
  // box is off.
  page.allInOne = TRUE;
  NxdExportBoxClicked(page, kExportForm);  // unchecked: nothing else changes
  EXPECT_TRUE(page.allInOne);
}

TEST(ExportItems, NextRefusesWithoutOutputOrFolderAndStoresTheFolderWithBackslash) {
  NxdExportChoices tree;
  NxdExportChoices page = NxdExportStep1Open(tree, L"");
  page.excel = FALSE;
  int focus = 0;
  EXPECT_EQ(NxdExportStep1Next(page, tree, &focus), 0);
  EXPECT_EQ(focus, kExportExcel);
  // A refused Next leaves the stored choices alone: the page has Excel off, the stored set still
  // has it on.
  EXPECT_TRUE(tree.excel);
  page.xml = TRUE;
  // Reset so that the value from the first refusal cannot pass for the second one's.
  focus = 0;
  EXPECT_EQ(NxdExportStep1Next(page, tree, &focus), 0);
  EXPECT_EQ(focus, kExportFolder);
  page.folder = L"C:\\Out";
  page.functions = FALSE;
  ASSERT_EQ(NxdExportStep1Next(page, tree, &focus), 1);
  EXPECT_EQ(tree.folder, L"C:\\Out\\");
  EXPECT_FALSE(tree.excel);
  EXPECT_TRUE(tree.xml);
  EXPECT_FALSE(tree.functions);
  // The next run shows the stored folder.
  EXPECT_EQ(NxdExportStep1Open(tree, L"C:\\P\\").folder, L"C:\\Out\\");
  // Excel leaves the stored folder alone.
  page.xml = FALSE;
  page.excel = TRUE;
  page.folder = L"D:\\Else";
  ASSERT_EQ(NxdExportStep1Next(page, tree, &focus), 1);
  EXPECT_EQ(tree.folder, L"C:\\Out\\");
}

TEST(ExportItems, TheRunCallsTheChosenOutputsAndReportsAFailure) {
  NxdExportChoices tree;
  tree.xml = TRUE;
  tree.folder = L"C:\\Out\\";
  // Setting the flag directly skips the click handler, so the three content flags keep their
  // initial TRUE and the log shows 1111. Excel is also on from the start, hence two calls.
  tree.allInOne = TRUE;
  RecordingExporter exporter;
  // Old text goes in to show that a successful run empties it.
  CString debug = L"old";
  EXPECT_EQ(NxdRunItemExport(tree, exporter, debug), 1);
  EXPECT_EQ(exporter.calls, (std::vector<std::wstring>{L"excel 1111", L"xml C:\\Out\\ 1111"}));
  EXPECT_TRUE(debug.IsEmpty());
  exporter.calls.clear();
  exporter.answer = 0;
  tree.excel = tree.xml = FALSE;
  tree.csv = TRUE;
  EXPECT_EQ(NxdRunItemExport(tree, exporter, debug), 0);
  EXPECT_EQ(exporter.calls, (std::vector<std::wstring>{L"csv C:\\Out\\ 1111"}));
  EXPECT_EQ(debug, L"Fail to Export Item\r\ndisk full");
}

TEST(ExportItems, TheStandInExporterNeverAnswersSuccess) {
  NxdUnavailableExporter exporter;
  NxdExportChoices tree;
  // One output per pass, so a success from any of the three would be caught.
  for (int kind = 0; kind < 3; ++kind) {
    tree.excel = kind == 0;
    tree.xml = kind == 1;
    tree.csv = kind == 2;
    tree.folder = L"C:\\Out\\";
    CString debug;
    EXPECT_EQ(NxdRunItemExport(tree, exporter, debug), 0);
    EXPECT_EQ(debug, CString(L"Fail to Export Item\r\n") + kNxdExportNotAvailable);
  }
  // The loop compares with the constant itself, so its wording needs this separate check.
  EXPECT_NE(std::wstring(kNxdExportNotAvailable).find(L"not available"), std::wstring::npos);
}
