// The pivot and group dataset editor opened from a form window's Dataset
// page by the main frame's commands, driven with the real pointer: layout
// rows dragged onto the key grids make group and pivot keys, a group key
// dragged onto the pivot-key grid moves there, the preview shows the
// subtotal rows with repeats blanked, Create refuses a name the form uses
// and then makes the pivot dataset as one undo step; Edit Pivot Dataset on
// it changes nothing when nothing was changed. Screenshot: nxd_pivot_editor.png
// in the program folder (the editor with the group key DEPT and the pivot keys
// YEAR and TEAM). Help > What's New ? pages through a three-page file.
// Contents Editor edits the dataset's Contents in the Contents Edit dialog as
// one undo step; the column pane's Edit XPath button opens the map editor.
#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <mossglen/SciTE.h>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdChildView.h"
#include "NxdCrosstabDlg.h"
#include "NxdDatasetFormDlg.h"
#include "NxdXPathMapDlg.h"
#include "NxdProject.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "resource.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;
using fwtest::FindChild;

// The column order matters: the pivot test addresses the layout rows by number (1 DEPT, 2 TEAM, 3
// YEAR). East has records in both years and Admin none in 2024, so the 2024 AMOUNT total is 100 +
// 200 = 300.
const wchar_t kSales[] =
    L"<Contents><colinfo id=\"DEPT\" size=\"20\" type=\"STRING\"/><colinfo id=\"TEAM\" size=\"20\" type=\"STRING\"/>"
    L"<colinfo id=\"YEAR\" size=\"4\" type=\"INT\"/><colinfo id=\"AMOUNT\" size=\"8\" type=\"INT\"/>"
    L"<colinfo id=\"NOTE\" size=\"20\" type=\"STRING\"/>"
    L"<record><DEPT>Sales</DEPT><TEAM>East</TEAM><YEAR>2024</YEAR><AMOUNT>100</AMOUNT><NOTE>a</NOTE></record>"
    L"<record><DEPT>Sales</DEPT><TEAM>West</TEAM><YEAR>2024</YEAR><AMOUNT>200</AMOUNT><NOTE>b</NOTE></record>"
    L"<record><DEPT>Sales</DEPT><TEAM>East</TEAM><YEAR>2025</YEAR><AMOUNT>50</AMOUNT><NOTE>c</NOTE></record>"
    L"<record><DEPT>Admin</DEPT><TEAM>Core</TEAM><YEAR>2025</YEAR><AMOUNT>70</AMOUNT><NOTE>d</NOTE></record>"
    L"</Contents>";

std::wstring Text(CGridCtrl& g, int row, int col) { return (LPCWSTR)g.GetCellText(row, col); }
// The buffer holds 255 characters and a terminator, so a longer text comes back cut. A control
// that doesn't exist reads as an empty string, not as an error.
std::wstring Item(HWND dialog, UINT id) {
  wchar_t text[256] = L"";
  ::GetDlgItemTextW(dialog, id, text, 256);
  return text;
}
// Starts below the fixed header rows, so the expected lists in the tests hold data rows only; Text
// with row 0 still reaches the header.
std::vector<std::wstring> Column(CGridCtrl& g, int col) {
  std::vector<std::wstring> out;
  for (int r = g.GetFixedRowCount(); r < g.GetRowCount(); ++r) out.push_back(Text(g, r, col));
  return out;
}
std::vector<std::wstring> Headers(CGridCtrl& g) {
  std::vector<std::wstring> out;
  for (int c = 0; c < g.GetColumnCount(); ++c) out.push_back((LPCWSTR)g.GetHeaderText(c));
  return out;
}

// Cell rectangles are relative to the grid's inner cell window, so that window, not the grid
// control, is the base for the screen point. A failed lookup marks the test failed but a point is
// still returned.
POINT CellCentre(CGridCtrl& grid, int row, int col) {
  CRect r;
  EXPECT_TRUE(grid.GetCellRect(row, col, &r)) << row << "," << col;
  return vqtest::ClientToScreenPt(grid.GetCellWnd()->m_hWnd, r.CenterPoint());
}
POINT GridPoint(CGridCtrl& grid, POINT client) { return vqtest::ClientToScreenPt(grid.GetCellWnd()->m_hWnd, client); }

// A press at start, moves to end and a release there, the moves and the
// release from timers while the drag loop runs.
void Drag(POINT start, POINT end) {
  // The pointer has to be over the start cell, and the move handled, before the button goes down.
  vqtest::SendMouseMove(start);
  vqtest::PumpFor(30);
  vqtest::SendMouseButton(start, true);
  // These are queued before the drag begins because a drag may run its own message loop inside the
  // pump below, where straight-line code can't go on. The moves fall due at 290, 330 and so on up
  // to 570 ms, the release at 700 ms.
  for (int i = 1; i <= 8; ++i)
    vqtest::CallLater(250 + 40 * i, [=] {
      // Eighths of the way in whole pixels: for a distance of 80 the steps are 10, 20 up to 80.
      // Multiplying before dividing makes step 8 land exactly on end.
      vqtest::SendMouseMove({start.x + (end.x - start.x) * i / 8, start.y + (end.y - start.y) * i / 8});
    });
  vqtest::CallLater(700, [=] { vqtest::SendMouseButton(end, false); });
  vqtest::PumpFor(30);
  // Twelve pixels is more than the usual drag threshold of 4, so this move turns the press into a
  // drag before the timed moves arrive.
  vqtest::SendMouseMove({start.x + 12, start.y + 2});
  // Must outlast the release at 700 ms; returning sooner would leave the button down and late
  // moves running into the caller's checks.
  vqtest::PumpFor(1300);
}

// The main frame and the project copy are shared by the whole suite, while view and page belong to
// one test. A test calls Open, then usually AddSales, installs a hook and a dialog driver, and
// only then sends the command that brings the dialog up.
class PivotEditor : public ::testing::Test {
 protected:
  // An ASSERT that fails inside StartMainFrame only leaves that function, so the fatal failure is
  // checked here before a project is opened in a frame that may not exist.
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = fwtest::NewFixtureCopy(L"nxd_pivoteditor");
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"DatasetFixture", &record);
  }
  static void TearDownTestSuite() { fwtest::CloseFixtureCopy(folder); }
  // Closing without saving drops the datasets a test added, so the next test opens the form
  // without them and can make its own SALES.
  void TearDown() override { fwtest::CloseWindowsUnsaved(); }

  static CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  // Returns null when the form can't be opened or its Dataset page isn't visible. Tests assert on
  // the result first, because AddSales, Command and Property use page without checking it.
  CDatasetFormDlg* Open(const wchar_t* form) {
    HTREEITEM group = FindChild(Tree(), TVI_ROOT, L"Main");
    // Answers message boxes with OK while the form opens, so that none of them holds up the test.
    vqtest::MessageBoxAnswerer boxes(IDOK);
    view = fwtest::OpenFormItem(Tree(), group ? FindChild(Tree(), group, form) : nullptr);
    if (!view) return nullptr;
    // The page has to be switched to before its window is tested for visibility below.
    view->SetPage(kFormPageDataset);
    vqtest::PumpFor(100);
    page = &view->GetDatasetPage();
    return page->m_hWnd && ::IsWindowVisible(page->m_hWnd) ? page : nullptr;
  }
  // A SALES dataset of four rows, made on the page and selected.
  void AddSales() {
    // The property calls work on the selected dataset, so they rely on AddNewDataset leaving the
    // new one selected. A failed ASSERT here ends only this helper; the calling test goes on.
    NxdDatasetModel* model = page->GetModel();
    ASSERT_EQ(1, model->AddNewDataset());
    Qz_WString id(L"SALES"), contents(kSales);
    ASSERT_EQ(1, model->SetSelectedProperty(L"Id", id, 1, 0, 0));
    ASSERT_EQ(1, model->SetSelectedProperty(L"Contents", contents, 0, 1, 0));
    // Selects by the Id set above, so it has to follow the rename.
    page->SelectDataset(L"SALES");
    page->ShowAll();
    vqtest::PumpFor(100);
  }
  // SendMessage comes back only when the command's handler has finished, which for a modal dialog
  // is after it closes. A driver or hook for that dialog must therefore be in place before this
  // call.
  void Command(UINT id) {
    ::SetFocus(page->GetList().m_hWnd);
    vqtest::PumpFor(20);
    g_pMainFrame->SendMessage(WM_COMMAND, id);
    vqtest::PumpFor(100);
  }
  // Gives "(none)" for an unknown dataset or a failed read, which keeps those apart from a
  // property that exists and is empty. The XPath test relies on this after its undo.
  std::wstring Property(const wchar_t* dataset, const wchar_t* name) {
    Qz_NxdCompItem* entry = page->GetModel()->FindEntry(dataset);
    Qz_Variant v;
    if (!entry || entry->GetProperty(name, nullptr, v, 0) != 0) return L"(none)";
    return v.ToString().GetString();
  }

  static shelltest::TempFolder* folder;
  // Filled by OpenProject for the suite; the global dataset test reaches the project's global
  // object through it.
  static ProjectRecord* record;
  // Googletest makes a new fixture object for each test, so both pointers start as null and are
  // set by Open.
  CChildView* view = nullptr;
  CDatasetFormDlg* page = nullptr;
};
shelltest::TempFolder* PivotEditor::folder = nullptr;
ProjectRecord* PivotEditor::record = nullptr;

}  // namespace

TEST_F(PivotEditor, KeysDraggedPreviewedAndCreatedAsOneUndoStep) {
  ASSERT_NE(nullptr, Open(L"main"));
  AddSales();
  // The editor is expected to propose this name, so it must be free beforehand; otherwise the
  // later checks could find an older dataset.
  ASSERT_EQ(0, page->GetModel()->FindDatasetIndex(L"SALESPivot0") >= 0);
  CDlgEditCrosstab* dlg = nullptr;
  // The driver finds the dialog by its title and gets only a window handle. The hook supplies the
  // C++ object, which the grid accessors need.
  page->SetCrosstabHook([&](CDlgEditCrosstab& d) { dlg = &d; });
  // A failed ASSERT inside the lambda leaves only the lambda, so this flag, set just before the
  // last click, tells the test whether the steps before it were reached.
  bool driven = false;
  vqtest::DialogDriver driver(
      vqtest::WindowQuery{L"#32770", L"Edit Pivot Dataset"},
      [&](HWND hwnd) {
        ASSERT_NE(nullptr, dlg);
        ::SetForegroundWindow(hwnd);
        vqtest::PumpFor(200);
        EXPECT_EQ(L"SALESPivot0", Item(hwnd, kCtTarget));
        EXPECT_EQ(L"&Create", Item(hwnd, kCtOk));
        CCrossGridCtrl& layout = dlg->GetLayoutGrid();
        CCrossGridCtrl& groups = dlg->GetGroupGrid();
        CCrossGridCtrl& pivots = dlg->GetPivotGrid();
        // Row 0 is the header, so these five names sit in rows 1 to 5, the row numbers used by the
        // selections and drags below.
        ASSERT_EQ((std::vector<std::wstring>{L"DEPT", L"TEAM", L"YEAR", L"AMOUNT", L"NOTE"}), Column(layout, 0));
        // DEPT and TEAM dragged together onto the group-key grid.
        ASSERT_TRUE(layout.SetSelectedRange(1, 0, 2, 4));
        CRect groupArea;
        groups.GetClientRect(&groupArea);
        // The press is on a cell inside the selected range, and both rows travel with it. The drop
        // point is measured from the grid's right and bottom edges, so it follows the grid's size.
        Drag(CellCentre(layout, 1, 0), GridPoint(groups, {groupArea.right - 20, groupArea.bottom - 20}));
        EXPECT_EQ(L"DEPT,TEAM", Item(hwnd, kCtGroupKeyEdit));
        // YEAR onto the pivot-key grid.
        ASSERT_TRUE(layout.SetSelectedRange(3, 0, 3, 4));
        CRect pivotArea;
        pivots.GetClientRect(&pivotArea);
        Drag(CellCentre(layout, 3, 0), GridPoint(pivots, {pivotArea.right - 20, pivotArea.bottom - 10}));
        EXPECT_EQ(L"YEAR", Item(hwnd, kCtPivotKeyEdit));
        vqtest::PumpFor(100);
        // Column 2 of the layout shows what a column is used as, so the drops must also be
        // reflected back in the source grid.
        EXPECT_EQ(L"Group", Text(layout, 1, 2));
        EXPECT_EQ(L"Pivot", Text(layout, 3, 2));
        // The preview: subtotal rows, a value shown once per run.
        ASSERT_EQ((std::vector<std::wstring>{L"DEPT", L"TEAM"}), Headers(groups));
        // Three key pairs and three subtotals make six rows: Admin/Core, Admin's subtotal,
        // Sales/East, Sales/West, Sales' subtotal, the grand total. DEPT is blank where it repeats
        // the row above, and only the grand total has SubSum in both columns.
        EXPECT_EQ((std::vector<std::wstring>{L"Admin", L"", L"Sales", L"", L"", L"SubSum"}), Column(groups, 0));
        EXPECT_EQ((std::vector<std::wstring>{L"Core", L"SubSum", L"East", L"West", L"SubSum", L"SubSum"}),
                  Column(groups, 1));
        // The pivot grid holds the key's name in column 0 and its distinct values, in rising
        // order, in the columns after it.
        EXPECT_EQ(L"YEAR", Text(pivots, 0, 0));
        EXPECT_EQ(L"2024", Text(pivots, 0, 1));
        EXPECT_EQ(L"2025", Text(pivots, 0, 2));
        // The two columns that aren't keys repeat under each year: 2 years times 2 columns gives 4
        // preview columns.
        EXPECT_EQ((std::vector<std::wstring>{L"AMOUNT", L"NOTE", L"AMOUNT", L"NOTE"}), Headers(dlg->GetPreviewGrid()));
        // Row 6 is the grand total, the sixth row under the header, and column 0 is AMOUNT for
        // 2024: 100 + 200 = 300.
        EXPECT_EQ(L"300", Text(dlg->GetPreviewGrid(), 6, 0));
        // TEAM's header clicked (the whole column selected), then dragged on
        // the lower edge of YEAR's row: a pivot key after YEAR.
        vqtest::SendClick(CellCentre(groups, 0, 1));
        vqtest::PumpFor(200);
        EXPECT_TRUE(groups.IsWholeColumnSelected(1));
        CRect yearCell;
        ASSERT_TRUE(pivots.GetCellRect(0, 0, &yearCell));
        Drag(CellCentre(groups, 0, 1), GridPoint(pivots, {yearCell.CenterPoint().x, yearCell.bottom - 3}));
        // TEAM has to leave the group keys when it joins the pivot keys; a copy would leave
        // DEPT,TEAM here.
        EXPECT_EQ(L"DEPT", Item(hwnd, kCtGroupKeyEdit));
        EXPECT_EQ(L"YEAR,TEAM", Item(hwnd, kCtPivotKeyEdit));
        vqtest::PumpFor(200);
        // Taken while the keys are in their final state and before the target name is changed for
        // the refusal below.
        EXPECT_TRUE(vqtest::CaptureWindowPng(hwnd, (fs::current_path() / L"nxd_pivot_editor.png").wstring()));
        // A name the form uses is refused on Create; the dialog stays.
        ::SetDlgItemTextW(hwnd, kCtTarget, L"sales");
        std::wstring warning;
        {
          // The click on Create doesn't return while the warning is open, so the driver for the
          // warning has to exist before the click.
          vqtest::DialogDriver box(vqtest::WindowQuery{L"#32770", L"Warning"}, [&](HWND b) {
            // 0xFFFF is the control ID of a message box's text, the static ID -1 as a 16-bit
            // value.
            warning = Item(b, 0xFFFF);
            ::PostMessageW(b, WM_COMMAND, IDOK, 0);
          });
          ::SendMessageW(::GetDlgItem(hwnd, kCtOk), BM_CLICK, 0, 0);
          EXPECT_TRUE(box.Driven());
        }
        // The form has SALES, so the refusal of "sales" shows that names are compared without
        // regard to case. The message quotes the name as typed.
        EXPECT_EQ(L"Dataset sales is already Exist.", warning);
        EXPECT_TRUE(::IsWindow(hwnd) && ::IsWindowVisible(hwnd));
        ::SetDlgItemTextW(hwnd, kCtTarget, L"SALESPivot0");
        // Set before the click, since that click closes the dialog.
        driven = true;
        ::SendMessageW(::GetDlgItem(hwnd, kCtOk), BM_CLICK, 0, 0);
      },
      40000);
  Command(ID_ADD_PIVOT_DATASET);
  vqtest::PumpUntil([&] { return driven && !::IsWindow(dlg ? dlg->m_hWnd : nullptr); }, 2000);
  EXPECT_TRUE(driven);
  EXPECT_FALSE(driver.TimedOut());
  ASSERT_GE(page->GetModel()->FindDatasetIndex(L"SALESPivot0"), 0);
  EXPECT_EQ(L"Pivot", Property(L"SALESPivot0", L"DatasetType"));
  EXPECT_EQ(L"SALES", Property(L"SALESPivot0", L"DataObject"));
  EXPECT_EQ(L"DEPT", Property(L"SALESPivot0", L"GroupKey"));
  EXPECT_EQ(L"YEAR,TEAM", Property(L"SALESPivot0", L"PivotKey"));
  // Create also leaves the new dataset selected on the page.
  EXPECT_TRUE(page->GetModel()->IsSelected(page->GetModel()->FindDatasetIndex(L"SALESPivot0")));
  // One undo step takes the new dataset away; SALES stays.
  page->Undo();
  vqtest::PumpFor(100);
  EXPECT_LT(page->GetModel()->FindDatasetIndex(L"SALESPivot0"), 0);
  EXPECT_GE(page->GetModel()->FindDatasetIndex(L"SALES"), 0);
}

// Turns SALES itself into a pivot dataset through the model, then opens the editor on it and
// cancels.
TEST_F(PivotEditor, AnUnchangedEditChangesNothing) {
  ASSERT_NE(nullptr, Open(L"main"));
  AddSales();
  Qz_WString type(L"Pivot");
  NxdDatasetModel* model = page->GetModel();
  ASSERT_EQ(1, model->SetSelectedProperty(L"DatasetType", type, 0, 0, 0));
  Qz_WString keys(L"DEPT"), pivot(L"YEAR"), source(L"");
  model->SetSelectedProperty(L"GroupKey", keys, 0, 0, 0);
  model->SetSelectedProperty(L"PivotKey", pivot, 0, 1, 0);
  page->ShowAll();
  CDlgEditCrosstab* dlg = nullptr;
  page->SetCrosstabHook([&](CDlgEditCrosstab& d) { dlg = &d; });
  // Read after the setup edits, so that only what the editor does can make a difference.
  const int undoBefore = model->CanUndo();
  std::wstring okText, targetEnabled;
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"Edit Pivot Dataset"}, [&](HWND hwnd) {
    vqtest::PumpFor(100);
    // Kept in a local because the control is gone by the time the test compares it.
    okText = Item(hwnd, kCtOk);
    // With nothing changed there is nothing to confirm, so OK is disabled; the name field is
    // disabled too when an existing dataset is edited.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, kCtOk)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, kCtTarget)));
    ::SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  });
  Command(ID_EDIT_PIVOT_DATASET);
  EXPECT_TRUE(driver.Driven());
  EXPECT_EQ(L"&OK", okText);
  EXPECT_EQ(undoBefore, model->CanUndo());
  EXPECT_EQ(L"DEPT", Property(L"SALES", L"GroupKey"));
}

// Help > What's New ? in the same main frame: the option's page file of the
// program folder, paged with Next; closed unchanged, the option stays.
TEST_F(PivotEditor, WhatsNewFromTheHelpMenu) {
  // The option holds a bare file name, which is looked up in the program folder, so the fixture
  // file has to be written there.
  const fs::path file = fs::path(theApp.m_programFolder) / L"nxd_whatsnew_fixture.xml";
  {
    std::ofstream out(file, std::ios::binary);
    out << "<Contents><colinfo id=\"url\" size=\"256\" type=\"STRING\"/><record><url>a.htm</url></record>"
           "<record><url>b.htm</url></record><record><url>c.htm</url></record></Contents>";
  }
  // The options belong to the application object that the other tests use too. The old value goes
  // back, and the file is removed, before the first check.
  const std::wstring kept = theApp.m_options.whatsnew;
  const int show = theApp.m_options.show_whatsnew;
  theApp.m_options.whatsnew = L"nxd_whatsnew_fixture.xml";
  std::vector<std::wstring> counters;
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"What's New ?"}, [&](HWND hwnd) {
    counters.push_back(Item(hwnd, 1026));
    // Three clicks on three pages: 2 of 3, 3 of 3, then round to 1 of 3, which shows that Next
    // wraps at the end.
    for (int i = 0; i < 3; ++i) {
      ::SendMessageW(::GetDlgItem(hwnd, 3), BM_CLICK, 0, 0);
      counters.push_back(Item(hwnd, 1026));
    }
    ::SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  });
  g_pMainFrame->SendMessage(WM_COMMAND, ID_WHATS_NEW);
  theApp.m_options.whatsnew = kept;
  fs::remove(file);
  EXPECT_TRUE(driver.Driven());
  EXPECT_EQ((std::vector<std::wstring>{L"1 of 3", L"2 of 3", L"3 of 3", L"1 of 3"}), counters);
  EXPECT_EQ(show, theApp.m_options.show_whatsnew);
}

// Edit XPath on a new dataset of the page: the map made on a web service's
// output tree is applied (columns, XPath, SchemaInfo) as one undo step.
TEST_F(PivotEditor, EditXPathAppliesTheMapAsOneUndoStep) {
  ASSERT_NE(nullptr, Open(L"main"));
  NxdDatasetModel* model = page->GetModel();
  ASSERT_EQ(1, model->AddNewDataset());
  // The model picks the new dataset's name, so it is read back here for the property checks after
  // the dialog.
  const std::wstring name = model->GetCurrentEntry()->Name.GetString();
  // 65001 is the UTF-8 code page. The document is a local of the test, so the node handed to the
  // dialog stays alive for as long as the dialog runs.
  Qz_XmlDOM services(65001);
  // Types link to the complex entries by name: GetItemsResult is an ItemList, which holds Items,
  // which holds Item, which has Name and a Detail with its own Name. That gives the dotted paths
  // used below.
  ASSERT_EQ(1, services.LoadXML(
                   L"<WebService><WSDL Name=\"ItemService\"><service Name=\"ItemService\"><method Name=\"GetItems\">"
                   L"<output Name=\"GetItemsResult\" Type=\"ItemList\"/></method></service><complexes>"
                   L"<complex Name=\"ItemList\"><param Name=\"Items\" Type=\"Items\" complex=\"1\"/></complex>"
                   L"<complex Name=\"Items\"><param Name=\"Item\" Type=\"Item\" complex=\"1\"/></complex>"
                   L"<complex Name=\"Item\"><param Name=\"Name\" Type=\"s:string\"/><param Name=\"Detail\" Type=\"Detail\" complex=\"1\"/></complex>"
                   L"<complex Name=\"Detail\"><param Name=\"Name\" Type=\"s:string\"/></complex>"
                   L"</complexes></WSDL></WebService>"));
  CDlgEditXPath* dlg = nullptr;
  // Supplies the service tree and the chosen method directly, so no real web service is needed.
  page->SetXPathHook([&](CDlgEditXPath& d) {
    d.SetSources(services.GetRootList().GetItem(0), {});
    d.SetSchema(L"ItemService", L"GetItems", L"", L"");
    dlg = &d;
  });
  bool driven = false;
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"Edit XPathMap"}, [&](HWND hwnd) {
    vqtest::PumpFor(100);
    NxdXPathMap& map = dlg->GetMap();
    // Item is made the root first, as the element that stands for one record; the two leaves added
    // next become columns beneath it.
    dlg->GetTree().SelectItem(dlg->TreeItemOf(map.FindItem(L"GetItemsResult.Items.Item")));
    ::SendMessageW(::GetDlgItem(hwnd, kXmRoot), BM_CLICK, 0, 0);
    for (const wchar_t* path : {L"GetItemsResult.Items.Item.Name", L"GetItemsResult.Items.Item.Detail.Name"}) {
      dlg->GetTree().SelectItem(dlg->TreeItemOf(map.FindItem(path)));
      ::SendMessageW(::GetDlgItem(hwnd, kXmAdd), BM_CLICK, 0, 0);
    }
    driven = true;
    ::SendMessageW(hwnd, WM_COMMAND, IDOK, 0);
  });
  const int before = model->CanUndo();
  Command(ID_EDIT_XPATH);
  EXPECT_TRUE(driven);
  // The root GetItemsResult.Items.Item comes out with its first step as a wildcard.
  EXPECT_EQ(L"//*/Items/Item", Property(name.c_str(), L"XPath"));
  EXPECT_EQ(L"ItemService::GetItems", Property(name.c_str(), L"SchemaInfo"));
  ASSERT_EQ(2u, model->Columns().size());
  // Both leaves are called Name. The second one's column Id is made from its path below the root,
  // Detail.Name, which becomes Detail_Name.
  EXPECT_EQ(Qz_WString(L"Detail_Name"), model->Columns()[1].cells[kColCellId]);
  EXPECT_TRUE(before);
  page->Undo();
  vqtest::PumpFor(100);
  // Empty and not "(none)": the undo takes back the map but leaves the dataset, whose adding was
  // an earlier step.
  EXPECT_EQ(L"", Property(name.c_str(), L"XPath"));
  EXPECT_EQ(0u, model->Columns().size());
}

// Contents Editor on the selected dataset: the Contents Edit dialog shows its
// Contents; OK applies the edited text (the grids follow) as one undo step,
// Cancel changes nothing.
TEST_F(PivotEditor, ContentsEditorEditsTheContentsAsOneUndoStep) {
  ASSERT_NE(nullptr, Open(L"main"));
  AddSales();
  const std::wstring before = Property(L"SALES", L"Contents");
  std::wstring shown;
  {
    // This driver lives in its own block so that it is gone before the second one, which waits for
    // the same title. The click is posted, so the lambda can return before the dialog closes.
    vqtest::DialogDriver cancel(vqtest::WindowQuery{L"#32770", L"Contents Edit"}, [&](HWND dlg) {
      ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)::GetDlgItem(dlg, IDCANCEL));
    });
    Command(ID_CONTENTS_EDITOR);
    ASSERT_TRUE(cancel.Driven()) << "the Contents Edit dialog did not appear";
  }
  EXPECT_EQ(before, Property(L"SALES", L"Contents"));
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"Contents Edit"}, [&](HWND dlg) {
    // FromHandlePermanent returns only an object the program itself attached to the window, never
    // a temporary wrapper, so the cast finds the dialog's real editor or gives null.
    auto* editor = dynamic_cast<CSciTE*>(CWnd::FromHandlePermanent(::GetDlgItem(dlg, 1099)));
    ASSERT_TRUE(editor);
    CString text;
    editor->GetText(text);
    shown = (LPCWSTR)text;
    editor->SetText(L"<Contents><colinfo id=\"CODE\" size=\"8\" type=\"STRING\"/>"
                    L"<record><CODE>X1</CODE></record></Contents>");
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(dlg, IDOK));
  });
  Command(ID_CONTENTS_EDITOR);
  ASSERT_TRUE(driver.Driven());
  EXPECT_NE(std::wstring::npos, shown.find(L"id=\"DEPT\"")) << "the dialog shows the dataset's Contents";
  const std::wstring after = Property(L"SALES", L"Contents");
  EXPECT_NE(std::wstring::npos, after.find(L"CODE"));
  // The new text replaces the Contents as a whole; none of the old columns may be merged in.
  EXPECT_EQ(std::wstring::npos, after.find(L"DEPT"));
  NxdDatasetModel* model = page->GetModel();
  // The page's columns come from the Contents: one colinfo gives one column, and the undo below
  // brings the five of SALES back.
  ASSERT_EQ(1u, model->Columns().size());
  page->Undo();
  vqtest::PumpFor(100);
  EXPECT_NE(std::wstring::npos, Property(L"SALES", L"Contents").find(L"DEPT")) << "one undo step takes it back";
  EXPECT_EQ(5u, model->Columns().size());
}

// A read-only form: Contents Editor changes nothing, even when the edit is
// confirmed.
TEST_F(PivotEditor, ContentsEditorLeavesAReadOnlyFormAlone) {
  ASSERT_NE(nullptr, Open(L"main"));
  AddSales();
  const std::wstring before = Property(L"SALES", L"Contents");
  view->SetReadOnly(TRUE);
  // Whether the dialog appears isn't checked: the command may do nothing, or show the dialog and
  // ignore the OK. Either way the Contents must stay the same.
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"Contents Edit"}, [&](HWND dlg) {
    if (auto* editor = dynamic_cast<CSciTE*>(CWnd::FromHandlePermanent(::GetDlgItem(dlg, 1099))))
      editor->SetText(L"<Contents><colinfo id=\"CODE\" size=\"8\" type=\"STRING\"/></Contents>");
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(dlg, IDOK));
  }, 1500);
  Command(ID_CONTENTS_EDITOR);
  vqtest::PumpFor(300);
  view->SetReadOnly(FALSE);
  EXPECT_EQ(before, Property(L"SALES", L"Contents"));
}

// The column pane's Edit XPath button opens the map editor on the current
// dataset.
TEST_F(PivotEditor, TheColumnPanesEditXPathButton) {
  ASSERT_NE(nullptr, Open(L"main"));
  AddSales();
  HWND button = ::GetDlgItem(page->m_hWnd, kDsColumnEditXPath);
  ASSERT_TRUE(button);
  EXPECT_TRUE(::IsWindowEnabled(button));
  std::wstring name;
  std::wstring schema;
  page->SetXPathHook([&](CDlgEditXPath& d) { schema = L"opened on " + d.GetDatasetName(); });
  // SALES has no schema, so the map editor complains on opening. Without this the message box
  // would block the test; the text is checked at the end.
  vqtest::MessageBoxAnswerer boxes(IDOK);
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"Edit XPathMap"}, [&](HWND hwnd) {
    name = L"shown";
    ::PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  });
  ::PostMessageW(button, BM_CLICK, 0, 0);
  // The click is posted and returns at once, so the test has to pump messages itself until the
  // dialog has been handled, for at most 10 seconds.
  vqtest::PumpUntil([&] { return driver.Driven(); }, 10000);
  vqtest::PumpFor(100);
  EXPECT_TRUE(driver.Driven());
  EXPECT_EQ(L"shown", name);
  EXPECT_EQ(L"opened on SALES", schema);
  // SALES has no schema, so its columns' map values name no known path.
  std::vector<std::wstring> said;
  for (const vqtest::AnsweredBox& b : boxes.Answered()) said.push_back(b.text);
  EXPECT_EQ((std::vector<std::wstring>{L"Some MapValue(or XPath) has unknown path.\nPlease modify the red colored MapValue."}), said);
  EXPECT_NE(std::wstring::npos, Property(L"SALES", L"Contents").find(L"DEPT")) << "a cancelled map changes nothing";
}

// The editor's splitter bars dragged with the real pointer: the group-key
// grid and the preview share the width, the layout grid and the preview box
// the height; a wider window gives the room to the preview, the group-key
// grid keeps its width.
TEST_F(PivotEditor, SplittersShareTheRoomBetweenThePanes) {
  ASSERT_NE(nullptr, Open(L"main"));
  AddSales();
  CDlgEditCrosstab* dlg = nullptr;
  page->SetCrosstabHook([&](CDlgEditCrosstab& d) { dlg = &d; });
  // Window rectangles are in screen coordinates, so edges of different panes can be compared
  // directly.
  auto rectOf = [](CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    return r;
  };
  CRect group0, preview0, group1, preview1, layout0, layout1, box1, group2, preview2;
  bool driven = false;
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"Edit Pivot Dataset"}, [&](HWND hwnd) {
    ASSERT_NE(nullptr, dlg);
    ::SetForegroundWindow(hwnd);
    vqtest::PumpFor(200);
    group0 = rectOf(dlg->GetGroupGrid());
    preview0 = rectOf(dlg->GetPreviewGrid());
    layout0 = rectOf(dlg->GetLayoutGrid());
    const CRect bar = rectOf(dlg->GetSplitter(kCtGroupSplitter));
    vqtest::SendDrag(bar.CenterPoint(), {bar.CenterPoint().x + 60, bar.CenterPoint().y});
    vqtest::PumpFor(200);
    group1 = rectOf(dlg->GetGroupGrid());
    preview1 = rectOf(dlg->GetPreviewGrid());
    // Read only now, after the first drag has been laid out, so the drag starts from the bar's
    // current position.
    const CRect main = rectOf(dlg->GetSplitter(kCtMainSplitter));
    vqtest::SendDrag(main.CenterPoint(), {main.CenterPoint().x, main.CenterPoint().y + 40});
    vqtest::PumpFor(200);
    layout1 = rectOf(dlg->GetLayoutGrid());
    box1 = rectOf(*CWnd::FromHandle(::GetDlgItem(hwnd, kCtPreviewBox)));
    CRect window;
    ::GetWindowRect(hwnd, &window);
    ::SetWindowPos(hwnd, nullptr, 0, 0, window.Width() + 100, window.Height(), SWP_NOMOVE | SWP_NOZORDER);
    vqtest::PumpFor(200);
    group2 = rectOf(dlg->GetGroupGrid());
    preview2 = rectOf(dlg->GetPreviewGrid());
    driven = true;
    ::SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  }, 30000);
  Command(ID_ADD_PIVOT_DATASET);
  // Without a completed run the rectangles would be empty and the comparisons meaningless.
  ASSERT_TRUE(driven);
  EXPECT_FALSE(driver.TimedOut());
  // The bar moved 60 pixels right, so the group-key grid gains 60 and the preview loses 60 while
  // its right edge stays. The 4 pixels allow for small offsets in the drag.
  EXPECT_NEAR(group0.Width() + 60, group1.Width(), 4) << "the group-key grid got the room";
  EXPECT_NEAR(preview0.Width() - 60, preview1.Width(), 4);
  EXPECT_NEAR(preview0.right, preview1.right, 1);
  EXPECT_NEAR(layout0.Height() + 40, layout1.Height(), 4) << "the layout grid got the height";
  EXPECT_GT(box1.top, layout1.bottom - 1);
  EXPECT_NEAR(group1.Width(), group2.Width(), 1) << "a wider window keeps the group-key grid's width";
  EXPECT_NEAR(preview1.Width() + 100, preview2.Width(), 4);
  EXPECT_LT(page->GetModel()->FindDatasetIndex(L"SALESPivot0"), 0) << "nothing was created";
}

// On a form the sources are the form's ordinary datasets, then the
// project's ordinary global datasets; a global source gives its columns to
// the layout.
TEST_F(PivotEditor, TheProjectsGlobalDatasetsAreSourcesToo) {
  ASSERT_NE(nullptr, Open(L"main"));
  AddSales();
  Qz_PlatformGlobal* global = record ? record->m_pGlobal : nullptr;
  ASSERT_NE(nullptr, global);
  // The test owns this object. It is taken out of the project's list before it is deleted, so the
  // list never holds a dead pointer, and both happen before the first ASSERT after the dialog,
  // which could otherwise skip them.
  auto* shared = new Qz_DatasetComp;
  shared->InitObject(global);
  shared->set_Id(nullptr, Qz_Variant(L"GCODES"));
  shared->set_Contents(nullptr, Qz_Variant(L"<Contents><colinfo id=\"CODE\" size=\"8\" type=\"STRING\"/>"
                                           L"<colinfo id=\"QTY\" size=\"4\" type=\"INT\"/>"
                                           L"<record><CODE>A</CODE><QTY>1</QTY></record></Contents>"));
  global->GetDatasetList()->Add(shared);
  CDlgEditCrosstab* dlg = nullptr;
  page->SetCrosstabHook([&](CDlgEditCrosstab& d) { dlg = &d; });
  std::vector<std::wstring> sources, layout;
  bool asked = false;
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"Edit Pivot Dataset"}, [&](HWND hwnd) {
    HWND combo = ::GetDlgItem(hwnd, kCtSource);
    for (int i = 0; i < (int)::SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
      wchar_t text[128] = L"";
      ::SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)text);
      sources.push_back(text);
    }
    // Searching from -1 covers the whole list. Setting the selection by message sends no
    // CBN_SELCHANGE, so the notification has to be sent by hand for the dialog to load the new
    // source.
    const int at = (int)::SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)L"GCODES");
    ::SendMessageW(combo, CB_SETCURSEL, at, 0);
    ::SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kCtSource, CBN_SELCHANGE), (LPARAM)combo);
    vqtest::PumpFor(100);
    layout = Column(dlg->GetLayoutGrid(), 0);
    // A changed source: Cancel asks before it drops the change.
    vqtest::DialogDriver close(vqtest::WindowQuery{L"#32770", L"Close"}, [&](HWND box) {
      asked = true;
      ::PostMessageW(box, WM_COMMAND, IDYES, 0);
    });
    ::SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  }, 20000);
  Command(ID_ADD_PIVOT_DATASET);
  global->GetDatasetList()->Delete(global->GetDatasetList()->Find(shared));
  delete shared;
  ASSERT_TRUE(driver.Driven());
  EXPECT_TRUE(asked);
  ASSERT_FALSE(sources.empty());
  EXPECT_NE(sources.end(), std::find(sources.begin(), sources.end(), L"SALES"));
  EXPECT_EQ(L"GCODES", sources.back()) << "the global dataset comes after the form's";
  EXPECT_EQ((std::vector<std::wstring>{L"CODE", L"QTY"}), layout);
}

// Edit Group Dataset: only the group keys, their grid over the preview's
// room; no pivot-key grid, no preview and no splitter bars.
TEST_F(PivotEditor, GroupModeShowsOnlyTheGroupKeys) {
  ASSERT_NE(nullptr, Open(L"main"));
  AddSales();
  NxdDatasetModel* model = page->GetModel();
  ASSERT_EQ(1, model->AddNewDataset());
  Qz_WString id(L"SALESGroup"), type(L"Group"), source(L"SALES"), keys(L"DEPT");
  ASSERT_EQ(1, model->SetSelectedProperty(L"Id", id, 1, 0, 0));
  model->SetSelectedProperty(L"DataObject", source, 0, 0, 0);
  model->SetSelectedProperty(L"GroupKey", keys, 0, 0, 0);
  // The type is set after the source and the key, so the entry already has both when it becomes a
  // group dataset.
  ASSERT_EQ(1, model->SetSelectedProperty(L"DatasetType", type, 0, 1, 0));
  page->SelectDataset(L"SALESGroup");
  page->ShowAll();
  vqtest::PumpFor(100);
  CDlgEditCrosstab* dlg = nullptr;
  page->SetCrosstabHook([&](CDlgEditCrosstab& d) { dlg = &d; });
  // The flags start at the values that fail, so a dialog that was never examined can't pass the
  // checks.
  bool pivotShown = true, previewShown = true, barsShown = true, groupShown = false;
  int groupWidth = 0, dialogWidth = 0;
  std::wstring groupKey;
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"Edit Pivot Dataset"}, [&](HWND hwnd) {
    ASSERT_NE(nullptr, dlg);
    vqtest::PumpFor(100);
    pivotShown = dlg->GetPivotGrid().IsWindowVisible() != FALSE;
    previewShown = dlg->GetPreviewGrid().IsWindowVisible() != FALSE;
    // Cleared only once the dialog is there, then set again if one of the three bars turns out to
    // be visible.
    barsShown = false;
    for (UINT bar : {kCtMainSplitter, kCtPivotSplitter, kCtGroupSplitter})
      barsShown = barsShown || dlg->GetSplitter(bar).IsWindowVisible();
    groupShown = dlg->GetGroupGrid().IsWindowVisible() != FALSE;
    CRect g, w;
    dlg->GetGroupGrid().GetWindowRect(&g);
    ::GetClientRect(hwnd, &w);
    groupWidth = g.Width();
    dialogWidth = w.Width();
    groupKey = Item(hwnd, kCtGroupKeyEdit);
    ::SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  });
  Command(ID_EDIT_GROUP_DATASET);
  ASSERT_TRUE(driver.Driven());
  EXPECT_FALSE(pivotShown);
  EXPECT_FALSE(previewShown);
  EXPECT_FALSE(barsShown);
  EXPECT_TRUE(groupShown);
  // A grid confined to its normal pane would stay well below this; for a dialog 800 pixels wide it
  // must be wider than 600.
  EXPECT_GT(groupWidth, dialogWidth * 3 / 4) << "the group-key grid takes the preview's room";
  EXPECT_EQ(L"DEPT", groupKey);
}
