// Project > Insert Web Reference in the designer's main frame, against the
// tests' local web server on 127.0.0.1: Find on the shop's WSDL address,
// Insert under the name Calc, which the program folder's "nxd_web_svc.xml"
// and the explorer's Web Service tree then hold (the new item selected, its
// services below it); the same name in another case is refused and changes
// nothing. Without a project the command is off. A list file that cannot
// be written registers nothing and says so on the Message pane.
#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdProject.h"
#include "NxdTreeView.h"
#include "NxdWebRefDlg.h"
#include "formwindow_test_support.h"
#include "resource.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;
using fwtest::FindChild;

// Drives the Insert Web Reference dialog through the real main frame, then compares the list file
// on disk, the list in memory and the explorer tree with their state before. The command opens a
// dialog that holds up its caller, so each test first sets up a driver, whose callback works the
// dialog's controls, and then sends the command. The tests share one main frame and one fixture
// folder, so what the first leaves open or registered is still there for the second.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The port comes from a file in the local server's state folder and is widened character by
// character, which holds for ASCII digits only. The text is used as read, so the file must hold
// the bare number: a line break after it would end up inside the address.
std::wstring ShopAddress() {
  std::string port = ReadAll(std::wstring(VQ_LOCALWEB_STATE) + L"/http.port");
  return L"http://127.0.0.1:" + std::wstring(port.begin(), port.end()) + L"/shop.wsdl";
}

// Collects the direct children only, in tree order, so a test can compare names and order in one
// step.
std::vector<std::wstring> Children(CNxdTreeView* tree, HTREEITEM item) {
  std::vector<std::wstring> out;
  for (HTREEITEM child = tree->GetChildItem(item); child; child = tree->GetSiblingItem(child, FALSE))
    out.push_back((LPCWSTR)tree->GetItemText(child));
  return out;
}

class WebRefFrame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    // A fatal assertion in a helper only leaves that helper, so the failure has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    folder = fwtest::NewFixtureCopy(L"nxd_webref_frame");
  }
  static void TearDownTestSuite() { fwtest::CloseFixtureCopy(folder); }

  static shelltest::TempFolder* folder;
};
shelltest::TempFolder* WebRefFrame::folder = nullptr;

// Sent, not posted: the button's handler has finished when this returns, so the next statement can
// read its result. A message box opened by the handler must be answered meanwhile.
void Click(HWND dialog, UINT id) { ::SendMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

}  // namespace

TEST_F(WebRefFrame, InsertRegistersTheServiceAndShowsItInTheExplorer) {
  {
    bool opened = false;
    // This driver is expected to find nothing. Should the dialog open after all, the callback
    // records it and cancels, so that the command sent below can return.
    vqtest::DialogDriver none(vqtest::WindowQuery{L"#32770", L"Insert Web Reference"}, [&](HWND hwnd) {
      opened = true;
      ::SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
    }, 1500);
    // Must run while no project is open, hence before OpenProject.
    g_pMainFrame->SendMessage(WM_COMMAND, ID_INSERT_WEB_REFERENCE);
    vqtest::PumpFor(300);
    EXPECT_FALSE(opened) << "no project: nothing opens";
  }

  ProjectRecord* record = nullptr;
  fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"DatasetFixture", &record);
  ASSERT_TRUE(record);
  const fs::path list = fs::path(theApp.m_programFolder) / L"nxd_web_svc.xml";
  const std::string before = ReadAll(list);
  // A Calc already in the list would turn the first Insert into a refusal.
  ASSERT_EQ(std::string::npos, before.find("Name=\"Calc\"")) << "the fixture's list has no Calc";
  const int countBefore = theApp.m_webServices.m_names.Count();

  const std::wstring shop = ShopAddress();
  // Must exist before Insert is clicked, because that click does not return until its box is
  // answered.
  vqtest::MessageBoxAnswerer boxes(IDOK);
  std::wstring name;
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"Insert Web Reference"}, [&](HWND hwnd) {
    ::SetDlgItemTextW(hwnd, CDlgInsertWebRef::kIdUrl, shop.c_str());
    Click(hwnd, CDlgInsertWebRef::kIdFind);
    wchar_t text[128] = L"";
    ::GetDlgItemTextW(hwnd, CDlgInsertWebRef::kIdName, text, 128);
    // The test never types this name; it reads what the dialog filled in after Find.
    name = text;
    Click(hwnd, CDlgInsertWebRef::kIdInsert);
    ::SetDlgItemTextW(hwnd, CDlgInsertWebRef::kIdName, L"cALC");
    // The dialog stays open after a successful Insert, so the second try runs in the same window,
    // with only the case of the name changed.
    Click(hwnd, CDlgInsertWebRef::kIdInsert);
    ::SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  }, 30000);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_INSERT_WEB_REFERENCE);
  ASSERT_TRUE(driver.Driven());
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_EQ(L"Calc", name);

  std::vector<vqtest::AnsweredBox> answered = boxes.Answered();
  // One box for each Insert and none for Find. Fatal, because both entries are indexed next.
  ASSERT_EQ(2u, answered.size());
  EXPECT_EQ(L"\"Calc\" Web service item is inserted.", answered[0].text);
  EXPECT_EQ(L"\"cALC\" Web service item is already exist.", answered[1].text);

  // One more, not two: the refused name must leave no entry behind.
  EXPECT_EQ(countBefore + 1, theApp.m_webServices.m_names.Count());
  const std::string after = ReadAll(list);
  const std::string entry = "<WSDL Name=\"Calc\" Url=\"" + std::string(shop.begin(), shop.end()) + "\">";
  EXPECT_NE(std::string::npos, after.find(entry)) << after;
  EXPECT_NE(std::string::npos, after.find("<method Name=\"Split\">")) << after;

  CNxdTreeView* tree = g_pMainFrame->GetProjectBar().GetWebServiceTree();
  ASSERT_TRUE(tree);
  HTREEITEM item = FindChild(tree, TVI_ROOT, L"Calc");
  ASSERT_TRUE(item);
  EXPECT_EQ(item, tree->GetSelectedItem());
  // The first service has the same name as the reference itself, so this Calc is a child of the
  // selected Calc item.
  EXPECT_EQ((std::vector<std::wstring>{L"Calc", L"my-svc.x"}), Children(tree, item));
  g_pMainFrame->GetProjectBar().TabControl().SetCurSel(kTreeWebService);
  // Choosing a tab by code sends no selection-change notice, so the size message is what prompts
  // the bar to lay out the newly chosen tree.
  g_pMainFrame->GetProjectBar().SendMessage(WM_SIZE, 0, 0);
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd,
                                       (fs::current_path() / L"nxd_web_reference_inserted.png").wstring()));
}

TEST_F(WebRefFrame, AListFileThatCannotBeWrittenRegistersNothing) {
  // Lets the test run alone as well as after one that left the project open.
  if (!g_pMainFrame->GetProjectBar().GetCurrentProject()) {
    ProjectRecord* record = nullptr;
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"DatasetFixture", &record);
    ASSERT_TRUE(record);
  }
  const fs::path list = fs::path(theApp.m_programFolder) / L"nxd_web_svc.xml";
  // The file has to exist before it can be made read-only, so a missing one is written from the
  // list in memory, which is reset first if its document is empty.
  if (!fs::exists(list)) {
    if (theApp.m_webServices.m_document.GetRootList().Count() == 0) theApp.ResetWebServiceList();
    ASSERT_TRUE(theApp.SaveWebServiceList());
  }
  const std::string before = ReadAll(list);
  ASSERT_FALSE(before.empty());
  const DWORD attributes = ::GetFileAttributesW(list.c_str());
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
  ASSERT_TRUE(::SetFileAttributesW(list.c_str(), attributes | FILE_ATTRIBUTE_READONLY));
  // A failed ASSERT returns from the test at once; the destructor still puts the old attributes
  // back, so later runs can write the file again.
  struct Restore {
    const fs::path& path;
    DWORD attributes;
    ~Restore() { ::SetFileAttributesW(path.c_str(), attributes); }
  } restore{list, attributes};
  const int countBefore = theApp.m_webServices.m_names.Count();
  CBarMessage* output = g_pMainFrame->GetOutputBar();
  // Emptied so that a save error found at the end can only come from this test.
  output->ClearPane(output->GetPane(kPaneMessage));

  const std::wstring shop = ShopAddress();
  vqtest::MessageBoxAnswerer boxes(IDOK);
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"Insert Web Reference"}, [&](HWND hwnd) {
    ::SetDlgItemTextW(hwnd, CDlgInsertWebRef::kIdUrl, shop.c_str());
    Click(hwnd, CDlgInsertWebRef::kIdFind);
    ::SetDlgItemTextW(hwnd, CDlgInsertWebRef::kIdName, L"Unsaved");
    // A name of its own is needed: Calc may be registered already and would be refused as a
    // duplicate before any save is tried.
    Click(hwnd, CDlgInsertWebRef::kIdInsert);
    ::SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  }, 30000);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_INSERT_WEB_REFERENCE);
  ASSERT_TRUE(driver.Driven());
  EXPECT_FALSE(driver.TimedOut());

  for (const vqtest::AnsweredBox& box : boxes.Answered())
    EXPECT_EQ(std::wstring::npos, box.text.find(L"is inserted")) << "a registration the file lacks is not told as done";
  EXPECT_EQ(countBefore, theApp.m_webServices.m_names.Count());
  // Memory must agree with the file: an entry kept here after the failed save would be missing at
  // the next start.
  EXPECT_EQ(-1, theApp.m_webServices.FindName(L"Unsaved"));
  EXPECT_EQ(before, ReadAll(list));
  CNxdTreeView* tree = g_pMainFrame->GetProjectBar().GetWebServiceTree();
  ASSERT_TRUE(tree);
  EXPECT_FALSE(FindChild(tree, TVI_ROOT, L"Unsaved"));
  CString pane;
  output->GetPane(kPaneMessage)->GetText(pane);
  EXPECT_NE(std::wstring::npos, std::wstring(pane.GetString()).find(L"File save error")) << pane.GetString();
}
