// The "Make Update Config Xml" dialog driven by messages: rows added and
// edited, a file opened into rows there are (No keeps them), OK writing the
// file, a write that fails said with the dialog kept open.
#include "NxdUpdateXmlDlg.h"

#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include "shell_test_util.h"

namespace {

class CUpdateXmlApp : public CWinApp {
 public:
  CUpdateXmlApp() : CWinApp(L"NxdUpdateXmlDialogTests") {}
};
CUpdateXmlApp theApp;

class TestDialog : public CDlgUpdateXml {
 public:
  TestDialog() : CDlgUpdateXml(65001) {}
  BOOL ChoosePath(LPCWSTR title, LPCWSTR filter, CString& path) override {
    dialogs.push_back(CString(title) + L"|" + filter);
    path = chosen;
    return !chosen.IsEmpty();
  }
  BOOL AskYesNo(LPCWSTR question) override {
    asked.push_back(question);
    return answer;
  }
  void Tell(LPCWSTR text) override { told.push_back(text); }
  CString chosen;
  BOOL answer = FALSE;
  std::vector<CString> asked, told, dialogs;  // dialogs: "title|filter"
};

TEST(UpdateXmlDialog, RowsFileAndOk) {
  shelltest::TempFolder dir(L"update_xml_dialog");
  const std::wstring existing = dir.str() + L"\\existing.xml";
  NxdUpdateConfig stored;
  stored.version = L"3.2.0.5";
  stored.system = TRUE;
  stored.rows.resize(1);
  stored.rows[0].source = L"stored.xml";
  CString error;
  ASSERT_TRUE(stored.Write(existing.c_str(), 65001, error));

  TestDialog dialog;
  ASSERT_TRUE(dialog.CreateModeless(nullptr));
  dialog.SendMessage(WM_COMMAND, CDlgUpdateXml::kIdAdd);
  ASSERT_EQ(1, dialog.RowCount());
  EXPECT_STREQ(L"Win32", dialog.CellText(0, CDlgUpdateXml::kColumnDevice));
  dialog.SetCellText(0, CDlgUpdateXml::kColumnSource, L"typed.xml");

  // Opening a file asks first; No appends its rows.
  dialog.chosen = (dir.str() + L"\\existing").c_str();  // ".xml" added
  dialog.SendMessage(WM_COMMAND, CDlgUpdateXml::kIdPathButton);
  ASSERT_EQ(1u, dialog.asked.size());
  EXPECT_STREQ(L"Do you want to delete all?", dialog.asked[0]);
  ASSERT_EQ(1u, dialog.dialogs.size());
  EXPECT_STREQ(L"Update xml|Update (*.xml)|*.xml||", dialog.dialogs[0]);
  ASSERT_EQ(2, dialog.RowCount());
  EXPECT_STREQ(L"stored.xml", dialog.CellText(1, CDlgUpdateXml::kColumnSource));
  NxdUpdateConfig shown = dialog.Config();
  EXPECT_STREQ(L"3.2.0.5", shown.version);
  EXPECT_TRUE(shown.system);
  CString path;
  dialog.GetDlgItemText(CDlgUpdateXml::kIdPath, path);
  EXPECT_STREQ(existing.c_str(), path);

  // A folder that is not there: said, and the dialog stays.
  dialog.SetDlgItemText(CDlgUpdateXml::kIdPath, (dir.str() + L"\\none\\u.xml").c_str());
  dialog.SendMessage(WM_COMMAND, IDOK);
  ASSERT_EQ(1u, dialog.told.size());
  EXPECT_NE(-1, dialog.told[0].Find(L"none\\u.xml"));
  EXPECT_TRUE(::IsWindow(dialog.m_hWnd));

  const std::wstring target = dir.str() + L"\\update.xml";
  dialog.SetDlgItemText(CDlgUpdateXml::kIdPath, target.c_str());
  dialog.SendMessage(WM_COMMAND, IDOK);
  EXPECT_EQ(1u, dialog.told.size());
  NxdUpdateConfig back;
  ASSERT_TRUE(back.Read(target.c_str(), error)) << error.GetString();
  ASSERT_EQ(2u, back.rows.size());
  EXPECT_STREQ(L"typed.xml", back.rows[0].source);
  EXPECT_STREQ(L"stored.xml", back.rows[1].source);
  EXPECT_TRUE(back.system);

  // Remove takes the selected row.
  ListView_SetItemState(::GetDlgItem(dialog.m_hWnd, CDlgUpdateXml::kIdGrid), 0, LVIS_SELECTED, LVIS_SELECTED);
  dialog.SendMessage(WM_COMMAND, CDlgUpdateXml::kIdRemove);
  ASSERT_EQ(1, dialog.RowCount());
  EXPECT_STREQ(L"stored.xml", dialog.CellText(0, CDlgUpdateXml::kColumnSource));

  // OK without a path asks for the configuration's file; cancelled, nothing is written.
  dialog.chosen.Empty();
  dialog.SetDlgItemText(CDlgUpdateXml::kIdPath, L"");
  dialog.SendMessage(WM_COMMAND, IDOK);
  ASSERT_EQ(2u, dialog.dialogs.size());
  EXPECT_STREQ(L"Update Config xml|Update Config (*.xml)|*.xml||", dialog.dialogs[1]);
  dialog.DestroyWindow();
}

}  // namespace
