// Check-out on edit in the designer's real main frame (in the test's own
// process): the fixture project's form under source control through a
// stand-in adaptor that keeps its checked-out files in memory, made read-only
// by Check In, then edited on its Dataset page. An edit that the adaptor
// refuses changes nothing and is told; an accepted one checks the form out,
// shows it checked out in the explorer and goes on.
#include <gtest/gtest.h>

#include <NxdScmAdp.h>
#include <NxdScmAdapter.h>
#include <VqTestSupport.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdDatasetFormDlg.h"
#include "NxdFormDlg.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;
using fwtest::FindChild;

const int kFormImage = 1, kFormCheckedOutImage = 57;

// A source-control system of locked files: a file is writable only while it
// is checked out; a check-out is refused while refuse is set.
class StandInScm : public CNxdScmAdp {
 public:
  std::vector<std::wstring> out;
  std::vector<std::wstring> checkOutCalls;
  bool refuse = false;
  // The check-out brings a newer revision: the file changes on disk.
  bool bringsNewer = false;

  int CheckOut(CStringArray* paths, CString* message, int, int) override {
    for (INT_PTR i = 0; i < paths->GetSize(); ++i) checkOutCalls.push_back((LPCWSTR)(*paths)[i]);
    if (refuse) {
      if (message) *message = L"The file is locked by another user.";
      return SCM_FAILED;
    }
    for (INT_PTR i = 0; i < paths->GetSize(); ++i) {
      out.push_back((LPCWSTR)(*paths)[i]);
      if (bringsNewer) MakeNewer((LPCWSTR)(*paths)[i]);
    }
    if (message) *message = L"Checked out.";
    return SCM_DONE;
  }
  int CheckIn(CStringArray* paths, CString* message, int, int) override {
    for (INT_PTR i = 0; i < paths->GetSize(); ++i) {
      std::wstring p = (LPCWSTR)(*paths)[i];
      out.erase(std::remove_if(out.begin(), out.end(), [&](const std::wstring& o) { return _wcsicmp(o.c_str(), p.c_str()) == 0; }),
                out.end());
    }
    if (message) *message = L"Checked in.";
    return SCM_DONE;
  }
  int IsCheckedOut(CString path, int) override {
    for (const std::wstring& o : out)
      if (_wcsicmp(o.c_str(), path) == 0) return 1;
    return 0;
  }
  int IsInSourceControl(CString, CString*) override { return 1; }

  // Another revision of the file: a line more and a later time.
  static void MakeNewer(const std::wstring& path) {
    shelltest::WriteBytes(path, shelltest::ReadBytes(path) + "<!-- newer -->\r\n");
    HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER later{{now.dwLowDateTime, now.dwHighDateTime}};
    later.QuadPart += 600000000ULL;  // a minute on
    now.dwLowDateTime = later.LowPart;
    now.dwHighDateTime = later.HighPart;
    ::SetFileTime(file, nullptr, nullptr, &now);
    ::CloseHandle(file);
  }
};

class DatasetCheckOut : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = fwtest::NewFixtureCopy(L"nxd_datasetcheckout");
    theApp.m_options.useScm = 1;
    theApp.m_options.checkOutEdit = 1;
    theApp.m_options.scmType = L"TestSCM";
    g_pMainFrame->GetBarHost().ScmClient().AttachAdaptor(&scm);
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"CheckOutFixture", &record);
  }
  static void TearDownTestSuite() {
    g_pMainFrame->GetProjectBar().CloseProject();
    g_pMainFrame->GetBarHost().ScmClient().AttachAdaptor(nullptr);
    theApp.m_options.useScm = 0;
    delete folder;
    folder = nullptr;
  }
  void TearDown() override { fwtest::CloseWindowsUnsaved(); }
  static CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  static HTREEITEM FormItem() { return fwtest::MainFormNode(Tree()); }
  static int Image(HTREEITEM item) {
    TVITEMW tv{};
    tv.mask = TVIF_IMAGE | TVIF_HANDLE;
    tv.hItem = item;
    ::SendMessageW(Tree()->m_hWnd, TVM_GETITEMW, 0, (LPARAM)&tv);
    return tv.iImage;
  }
  // Opens the form, checks it in (it becomes read-only) and shows its
  // Dataset page with its first dataset.
  void OpenCheckedIn() {
    HTREEITEM item = FormItem();
    ASSERT_NE(item, nullptr);
    auto* form = static_cast<ProjectFormItem*>(Tree()->GetItemObject(item));
    ASSERT_NE(form, nullptr);
    scm.out = {(LPCWSTR)form->m_strPath};
    scm.checkOutCalls.clear();
    scm.refuse = false;
    {
      vqtest::MessageBoxAnswerer boxes(IDOK);
      view = fwtest::OpenFormItem(Tree(), item);
    }
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(SCM_DONE, g_pMainFrame->GetBarHost().RunScmItemCommand(ID_NXD_SCM_CHECKIN, Tree(), item, record));
    vqtest::PumpFor(100);
    ASSERT_TRUE(view->IsReadOnly()) << "checked in, the form is read-only";
    ASSERT_EQ(0, form->m_nScmState);
    ASSERT_EQ(kFormImage, Image(item));
    view->SetPage(kFormPageDataset);
    vqtest::PumpFor(100);
    page = &view->GetDatasetPage();
    ASSERT_GT(page->GetList().GetItemCount(), 0);
    page->GetList().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    vqtest::PumpFor(100);
    path = (LPCWSTR)form->m_strPath;
  }
  int ColumnRows() { return page->GetColumnGrid().GetRowCount() - page->GetColumnGrid().GetFixedRowCount(); }
  void Click(UINT id) {
    HWND b = ::GetDlgItem(page->m_hWnd, id);
    ASSERT_TRUE(b && ::IsWindowEnabled(b)) << "button " << id << " usable on the read-only page";
    ::SendMessageW(b, BM_CLICK, 0, 0);
    vqtest::PumpFor(150);
  }

  static StandInScm scm;
  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
  CChildView* view = nullptr;
  CDatasetFormDlg* page = nullptr;
  std::wstring path;
};
StandInScm DatasetCheckOut::scm;
shelltest::TempFolder* DatasetCheckOut::folder = nullptr;
ProjectRecord* DatasetCheckOut::record = nullptr;

TEST_F(DatasetCheckOut, ARefusedCheckOutChangesNothingAndIsTold) {
  OpenCheckedIn();
  if (HasFatalFailure()) return;
  const int before = ColumnRows();
  const std::string file = shelltest::ReadBytes(path);
  scm.refuse = true;
  vqtest::MessageBoxAnswerer boxes(IDOK);
  Click(kDsColumnAdd);
  ASSERT_TRUE(boxes.WaitForCount(1));
  EXPECT_NE(boxes.LastText().find(L"was not checked out"), std::wstring::npos) << boxes.LastText();
  EXPECT_EQ(scm.checkOutCalls, std::vector<std::wstring>{path});
  EXPECT_EQ(before, ColumnRows()) << "no column added";
  EXPECT_TRUE(view->IsReadOnly());
  EXPECT_FALSE(view->IsModified());
  EXPECT_EQ(kFormImage, Image(FormItem()));
  EXPECT_EQ(file, shelltest::ReadBytes(path));
}

TEST_F(DatasetCheckOut, AnEditChecksTheFormOutAndGoesOn) {
  OpenCheckedIn();
  if (HasFatalFailure()) return;
  const int before = ColumnRows();
  vqtest::MessageBoxAnswerer boxes(IDOK);
  Click(kDsColumnAdd);
  EXPECT_EQ(0, boxes.Count()) << boxes.LastText();
  EXPECT_EQ(scm.checkOutCalls, std::vector<std::wstring>{path});
  EXPECT_EQ(before + 1, ColumnRows()) << "the column is added once the form is checked out";
  EXPECT_FALSE(view->IsReadOnly());
  EXPECT_TRUE(view->IsModified());
  EXPECT_EQ(kFormCheckedOutImage, Image(FormItem()));
  // A second edit needs no check-out.
  Click(kDsColumnAdd);
  EXPECT_EQ(before + 2, ColumnRows());
  EXPECT_EQ(1u, scm.checkOutCalls.size());
}

// A key move on the Design page of the read-only form asks for the
// check-out too: refused, nothing moves; accepted, the move is made.
TEST_F(DatasetCheckOut, AMoveOnTheDesignPageChecksTheFormOut) {
  OpenCheckedIn();
  if (HasFatalFailure()) return;
  view->SetPage(kFormPageDesign);
  vqtest::PumpFor(100);
  Qz_NxdFormDlg& design = view->GetDesignPage_();
  Qz_NxdCompList* objects = view->GetObjectList();
  for (int i = 0; i < objects->Count() && design.GetSelectedCount() == 0; ++i) {
    Qz_NxdCompItem* e = objects->GetAt(i);
    if (e->Kind == NXD_OBJ_COMPONENT && e->GetWrapper()) design.SetComponentSelected(e, TRUE);
  }
  ASSERT_GT(design.GetSelectedCount(), 0);
  vqtest::PumpFor(50);
  scm.refuse = true;
  {
    vqtest::MessageBoxAnswerer boxes(IDOK);
    EXPECT_EQ(NXD_EDIT_REFUSED, design.MoveSelectionBy(1, 3));
    EXPECT_TRUE(boxes.WaitForCount(1));
  }
  EXPECT_TRUE(view->IsReadOnly());
  EXPECT_FALSE(view->IsModified());
  scm.refuse = false;
  vqtest::MessageBoxAnswerer boxes(IDOK);
  EXPECT_EQ(1, design.MoveSelectionBy(1, 3));
  EXPECT_EQ(0, boxes.Count()) << boxes.LastText();
  EXPECT_FALSE(view->IsReadOnly());
  EXPECT_TRUE(view->IsModified());
  EXPECT_EQ(kFormCheckedOutImage, Image(FormItem()));
  EXPECT_EQ(2u, scm.checkOutCalls.size());
}

// Without check-out on edit the read-only page offers no edits at all.
TEST_F(DatasetCheckOut, WithoutTheOptionTheReadOnlyPageOffersNoEdits) {
  OpenCheckedIn();
  if (HasFatalFailure()) return;
  theApp.m_options.checkOutEdit = 0;
  view->SetReadOnly(TRUE);
  vqtest::PumpFor(100);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, kDsColumnAdd)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, kDsAdd)));
  theApp.m_options.checkOutEdit = 1;
  EXPECT_TRUE(scm.checkOutCalls.empty());
}

}  // namespace

// A check-out that brings another revision of the file: the window that
// asked is not read again under its edit (it stays, read-only, and the user
// is told to open it again); the page then offers no edits, since the form
// is checked out and no check-out can make them.
TEST_F(DatasetCheckOut, ACheckOutThatChangesTheFileKeepsTheWindowAndOffersNoMoreEdits) {
  OpenCheckedIn();
  if (HasFatalFailure()) return;
  const int before = ColumnRows();
  const std::string original = shelltest::ReadBytes(path);
  WIN32_FILE_ATTRIBUTE_DATA times{};
  ASSERT_TRUE(::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &times));
  const HWND window = view->m_hWnd;
  scm.bringsNewer = true;
  {
    vqtest::MessageBoxAnswerer boxes(IDOK);
    Click(kDsColumnAdd);
    scm.bringsNewer = false;
    ASSERT_TRUE(boxes.WaitForCount(1));
    EXPECT_NE(boxes.LastText().find(L"changed when it was checked out"), std::wstring::npos) << boxes.LastText();
  }
  vqtest::PumpFor(150);
  EXPECT_TRUE(::IsWindow(window)) << "the window is not destroyed under its edit";
  EXPECT_EQ(before, ColumnRows()) << "no column added";
  EXPECT_TRUE(view->IsReadOnly());
  EXPECT_FALSE(view->IsModified());
  EXPECT_EQ(kFormCheckedOutImage, Image(FormItem()));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, kDsColumnAdd)))
      << "no edit offered that no check-out can make";
  EXPECT_EQ(1u, scm.checkOutCalls.size());
  // The fixture's form as it was, for the cases after this one.
  shelltest::WriteBytes(path, original);
  HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ::SetFileTime(file, nullptr, nullptr, &times.ftLastWriteTime);
  ::CloseHandle(file);
}
