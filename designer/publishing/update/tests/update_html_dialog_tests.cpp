// The "Update Html" dialog driven by messages: its start values, the checks
// of OK in order with the dialog kept open, and the page and script written
// where the save dialog points.
#include "NxdUpdateHtmlDlg.h"

#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <qz/QzFile.h>
#include <tk/propgrid.h>

#include "shell_test_util.h"

namespace {

// Walks one dialog from its start values to a written page. IDOK is sent again after each field is
// filled, so each press must stop at the next missing one; the steps build on each other and
// cannot be reordered. TestDialog replaces the save dialog with a preset path and collects the
// messages, which pile up until the test clears them.
class CUpdateHtmlApp : public CWinApp {
 public:
  CUpdateHtmlApp() : CWinApp(L"NxdUpdateHtmlDialogTests") {}
};
CUpdateHtmlApp theApp;

class TestDialog : public CDlgUpdateHtml {
 public:
  // Counts the call even when it plays a cancel, which an empty pagePath stands for.
  BOOL ChoosePagePath(CString& path) override {
    ++asked;
    path = pagePath;
    return !pagePath.IsEmpty();
  }
  void Tell(LPCWSTR text) override { told.push_back(text); }
  CString pagePath;
  int asked = 0;
  std::vector<CString> told;
};

// Finds a property's position by exact name. The callers use the result directly as an index, so a
// name missing from the table would give -1 and an invalid access.
int Row(const std::vector<NxdPageProperty>& table, LPCWSTR name) {
  for (size_t i = 0; i < table.size(); ++i)
    if (wcscmp(table[i].name, name) == 0) return (int)i;
  return -1;
}

TEST(UpdateHtmlDialog, ChecksThenWritesThePage) {
  shelltest::TempFolder dir(L"update_html_dialog");
  TestDialog dialog;
  ASSERT_TRUE(dialog.CreateModeless(nullptr));
  // The same positions serve the page's values and the grid items, so one lookup by name works for
  // both.
  const auto& g = NxdPageGeneralProperties();
  const NxdUpdatePage& start = dialog.Page();
  EXPECT_STREQ(L"", start.general[Row(g, L"Device")]);
  EXPECT_STREQ(L"3.2", start.general[Row(g, L"Version")]);
  EXPECT_STREQ(L"800", start.general[Row(g, L"Width")]);
  EXPECT_EQ(0, dialog.Page().detail[Row(NxdPageDetailProperties(), L"ReInstall")].CompareNoCase(L"FALSE"));
  EXPECT_EQ(8, dialog.GeneralItem(Row(g, L"ComponentPath"))->GetConstraints()->GetCount());

  dialog.SendMessage(WM_COMMAND, IDOK);
  ASSERT_EQ(1u, dialog.told.size());
  EXPECT_STREQ(L"Class Id is empty! Please enter Class Id.", dialog.told[0]);
  dialog.SetDlgItemText(CDlgUpdateHtml::kIdClassId, L"11111111-2222-3333-4444-555555555555");
  dialog.SetDlgItemText(CDlgUpdateHtml::kIdCodeBase, L"http://127.0.0.1/cab/up.cab");
  dialog.SetDlgItemText(CDlgUpdateHtml::kIdVersion, L"3,2,0,1");
  dialog.SendMessage(WM_COMMAND, IDOK);
  // told still holds the first message, so the newest is read from its end.
  EXPECT_STREQ(L"Device is empty, Please enter Device", dialog.told.back());
  // Committed through the grid item, as the value belongs to the property grid and not to a dialog
  // control.
  dialog.GeneralItem(Row(g, L"Device"))->CommitText(L"WIN32U");
  dialog.SendMessage(WM_COMMAND, IDOK);
  EXPECT_STREQ(L"Key is empty, Please enter Key", dialog.told.back());
  EXPECT_EQ(0, dialog.asked);  // no save dialog before the fields are there
  dialog.GeneralItem(Row(g, L"Key"))->CommitText(L"Fixture");
  dialog.GeneralItem(Row(g, L"UpdateURL"))->CommitText(L"http://127.0.0.1/update.xml");
  dialog.GeneralItem(Row(g, L"StartXML"))->CommitText(L"http://127.0.0.1/start.xml");
  dialog.told.clear();

  // A folder that is not there: said, and the dialog stays.
  dialog.pagePath = (dir.str() + L"\\none\\update.htm").c_str();
  dialog.SendMessage(WM_COMMAND, IDOK);
  ASSERT_EQ(1u, dialog.told.size());
  // update.htm was chosen but the message names update.html: the extension is changed before the
  // write is tried.
  EXPECT_NE(-1, dialog.told[0].Find(L"none\\update.html"));
  EXPECT_TRUE(::IsWindow(dialog.m_hWnd));

  dialog.told.clear();
  dialog.pagePath = (dir.str() + L"\\update.htm").c_str();
  ::SendMessageW(::GetDlgItem(dialog.m_hWnd, CDlgUpdateHtml::kIdShortcut), BM_CLICK, 0, 0);
  dialog.SendMessage(WM_COMMAND, IDOK);
  EXPECT_TRUE(dialog.told.empty());
  EXPECT_STREQ((dir.str() + L"\\update.html").c_str(), dialog.Written());
  Qz_Buffer page, script;
  ASSERT_GT(Qz_File::ReadFile(dialog.Written(), page), 0);
  // The script is not asked for separately; it must appear in the folder chosen for the page.
  ASSERT_GT(Qz_File::ReadFile((dir.str() + L"\\VqInstaller320.js").c_str(), script), 0);
  std::string text(page.GetData(), page.GetLength());
  // WIN32U and Fixture are the Device and Key committed above; 3.2 is the untouched start value of
  // the Version property, not the 3,2,0,1 typed into the dialog's own version box.
  EXPECT_NE(std::string::npos, text.find("CreateVqInstlr(\"VqInstaller\",\"WIN32U\",\"3.2\",\"Fixture\");"));
  EXPECT_NE(std::string::npos, text.find("function makeShortCut()"));
  dialog.DestroyWindow();
}

}  // namespace
