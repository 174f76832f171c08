// "XPath Tester" driven by messages: Enter tests and keeps the window open,
// two selected elements show one after the other and as two categories,
// Import reads a file and tests at once, Apply hands the XPath back.
#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include <filesystem>
#include <fstream>

#include "NxdXPathTestDlg.h"

namespace fs = std::filesystem;

TEST(XPathTestDialog, TestsImportsAndApplies) {
  const fs::path file = fs::temp_directory_path() / L"nxd_xpath_sample.xml";
  std::ofstream(file, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><Item id=\"9\">Nine</Item></r>";
  CDlgEditXPathTest dialog;
  dialog.SetXPath(L"//Item");
  dialog.SetFileChooser([&] { return file.wstring(); });
  std::vector<NxdXPathPropertyLine> first;
  std::wstring result, afterImport;
  bool stayed = false;
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"XPath Tester"}, [&](HWND hwnd) {
    dialog.SetSource(L"<r><Item id=\"1\">One</Item><Item id=\"2\"><Sub>x</Sub></Item></r>");
    ::SendMessageW(hwnd, WM_COMMAND, IDOK, 0);  // Enter
    stayed = ::IsWindowVisible(hwnd) != FALSE;
    first = dialog.GetProperties();
    result = dialog.GetResultText();
    ::SendMessageW(::GetDlgItem(hwnd, kXtImport), BM_CLICK, 0, 0);
    afterImport = dialog.GetResultText();
    ::SetDlgItemTextW(hwnd, kXtXPath, L"//Item[@id='9']");
    ::SendMessageW(::GetDlgItem(hwnd, kXtApply), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(IDOK, dialog.DoModal());
  fs::remove(file);
  EXPECT_TRUE(stayed);
  int categories = 0;
  for (const NxdXPathPropertyLine& line : first) categories += line.category && line.depth == 0;
  EXPECT_EQ(2, categories);
  ASSERT_GE(first.size(), 3u);
  EXPECT_EQ(L"#Text", first[1].caption);
  EXPECT_EQ(L"One", first[1].value);
  EXPECT_EQ(L"id", first[2].caption);
  EXPECT_LT(result.find(L"One"), result.find(L"Sub")) << result;
  EXPECT_NE(std::wstring::npos, afterImport.find(L"Nine")) << afterImport;
  std::wstring xpath;
  EXPECT_TRUE(dialog.GetXPath(xpath));
  EXPECT_EQ(L"//Item[@id='9']", xpath);
}
