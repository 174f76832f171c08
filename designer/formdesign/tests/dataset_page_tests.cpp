// The Dataset page of a form window in the designer's real main frame (in
// the test's own process), driven by its buttons, the grids' in-place
// editors and the main frame's Edit commands: columns added, inserted,
// renamed and retyped, each edit one undo step; the save writes only the
// edited dataset; a column id with a digit first stops the save; datasets
// exported to a ".dts" file and imported into another form; the clipboard
// between two forms; a screenshot of a dataset of ten columns and twenty rows.
#include <gtest/gtest.h>

#include <dlgs.h>

#include <VqTestSupport.h>
#include <qz/QzXml.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarProperty.h"
#include "NxdBarPropertyRes.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdDatasetFormDlg.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "resource.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;
using fwtest::FindChild;
using shelltest::ReadBytes;

const UINT kSaveCommand = 32069;

class DatasetPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = fwtest::NewFixtureCopy(L"nxd_datasetpage");
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"DatasetFixture", &record);
  }
  static void TearDownTestSuite() { fwtest::CloseFixtureCopy(folder); }
  void TearDown() override { fwtest::CloseWindowsUnsaved(); }

  static CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  static fs::path FormFile(const wchar_t* name) {
    return folder->path() / L"project" / L"forms" / (std::wstring(name) + L".xml");
  }
  // Opens a form of the Main group and shows its Dataset page.
  CDatasetFormDlg* Open(const wchar_t* form) {
    HTREEITEM group = FindChild(Tree(), TVI_ROOT, L"Main");
    // A form that does not open tells so in a box (answered, the test fails).
    vqtest::MessageBoxAnswerer boxes(IDOK);
    view = fwtest::OpenFormItem(Tree(), group ? FindChild(Tree(), group, form) : nullptr);
    if (!view) return nullptr;
    view->SetPage(kFormPageDataset);
    vqtest::PumpFor(100);
    page = &view->GetDatasetPage();
    return page->m_hWnd && ::IsWindowVisible(page->m_hWnd) ? page : nullptr;
  }
  std::vector<std::wstring> ListTexts() {
    std::vector<std::wstring> out;
    for (int i = 0; i < page->GetList().GetItemCount(); ++i) out.push_back((LPCWSTR)page->GetList().GetItemText(i, 0));
    return out;
  }
  // A click on a list item (a selection of only it, as the list makes it).
  void SelectItem(int i) {
    CListCtrl& list = page->GetList();
    list.SetItemState(-1, 0, LVIS_SELECTED);
    list.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    vqtest::PumpFor(50);
  }
  void Button(UINT id) {
    HWND b = ::GetDlgItem(page->m_hWnd, id);
    ASSERT_TRUE(b && ::IsWindowEnabled(b)) << id;
    ::SendMessageW(b, BM_CLICK, 0, 0);
    vqtest::PumpFor(100);
  }
  // Types text into a cell's in-place editor and ends it with Enter.
  void Type(QzGridWnd& grid, int row, int col, const std::wstring& text) {
    grid.SetFocus();
    ASSERT_TRUE(grid.EditCell(row, col)) << row << "," << col;
    CWnd* edit = grid.GetEditWnd();
    ASSERT_NE(nullptr, edit);
    ::SendMessageW(edit->m_hWnd, EM_SETSEL, 0, -1);
    vqtest::PostChars(edit->m_hWnd, text);
    vqtest::PostKey(edit->m_hWnd, VK_RETURN);
    vqtest::PumpFor(150);
  }
  std::vector<std::wstring> Column(QzGridWnd& grid, int col) {
    std::vector<std::wstring> out;
    for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount(); ++r) out.push_back((LPCWSTR)grid.GetCellText(r, col));
    return out;
  }
  std::vector<std::wstring> Headers(QzGridWnd& grid) {
    std::vector<std::wstring> out;
    for (int c = 0; c < grid.GetColumnCount(); ++c) out.push_back((LPCWSTR)grid.GetHeaderText(c));
    return out;
  }
  // A main frame command with the focus in a window of the page.
  void Command(UINT id, HWND focus) {
    ::SetFocus(focus);
    vqtest::PumpFor(20);
    g_pMainFrame->SendMessage(WM_COMMAND, id);
    vqtest::PumpFor(100);
  }
  static HWND Cells(QzGridWnd& grid) { return grid.GetCellWnd() ? grid.GetCellWnd()->m_hWnd : grid.m_hWnd; }
  // A key-down through the windows' pre-translation, as the message loop
  // hands it (the tests' pump dispatches without it), with or without Ctrl:
  // TRUE when a window took it there.
  static BOOL KeyDown(HWND target, UINT vk, bool ctrl) {
    BYTE state[256];
    ::GetKeyboardState(state);
    const BYTE kept = state[VK_CONTROL];
    state[VK_CONTROL] = ctrl ? 0x80 : 0;
    ::SetKeyboardState(state);
    MSG msg{target, WM_KEYDOWN, vk, 0};
    const BOOL taken = CWnd::WalkPreTranslateTree(g_pMainFrame->m_hWnd, &msg);
    if (!taken) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    state[VK_CONTROL] = kept;
    ::SetKeyboardState(state);
    vqtest::PumpFor(100);
    return taken;
  }
  static CBarProperty& Bar() { return g_pMainFrame->GetPropertyBar(); }
  // A row of the property bar given a value, as the grid tells the bar
  // once its in-place editor has ended: the bar's answer, -1 without the row.
  static int ApplyInBar(const wchar_t* caption, const wchar_t* text) {
    CXTPPropertyGridItem* item = Bar().FindItemByCaption(caption);
    if (!item) return -1;
    item->SetValue(text);
    const int done = Bar().OnValueChanged(XTP_PGN_ITEMVALUE_CHANGED, item);
    vqtest::PumpFor(100);
    return done;
  }
  static std::wstring BarValue(const wchar_t* caption) {
    CXTPPropertyGridItem* item = Bar().FindItemByCaption(caption);
    return item ? std::wstring((LPCWSTR)item->GetValue()) : L"(no row)";
  }
  static std::wstring BarObject() {
    Qz_NxdCompItem* shown = Bar().GetCurrentObject();
    return shown ? std::wstring(shown->Name.GetString()) : L"(none)";
  }
  // The explorer's items of the open form's datasets, and one's columns.
  static HTREEITEM FormItem(const wchar_t* form) {
    HTREEITEM group = FindChild(Tree(), TVI_ROOT, L"Main");
    return group ? FindChild(Tree(), group, form) : nullptr;
  }
  static std::vector<std::wstring> TreeDatasets(const wchar_t* form) {
    std::vector<std::wstring> out;
    HTREEITEM folder = FormItem(form) ? FindChild(Tree(), FormItem(form), L"Datasets") : nullptr;
    for (HTREEITEM c = folder ? Tree()->GetChildItem(folder) : nullptr; c; c = Tree()->GetSiblingItem(c, FALSE))
      if (Tree()->GetItemKind(c) == 4) out.push_back((LPCWSTR)Tree()->GetItemText(c));
    return out;
  }
  static std::vector<std::wstring> TreeColumns(const wchar_t* form, const wchar_t* dataset) {
    std::vector<std::wstring> out;
    HTREEITEM folder = FormItem(form) ? FindChild(Tree(), FormItem(form), L"Datasets") : nullptr;
    HTREEITEM item = folder ? FindChild(Tree(), folder, dataset) : nullptr;
    for (HTREEITEM c = item ? Tree()->GetChildItem(item) : nullptr; c; c = Tree()->GetSiblingItem(c, FALSE))
      if (Tree()->GetItemKind(c) == 20) out.push_back((LPCWSTR)Tree()->GetItemText(c));
    return out;
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
  CChildView* view = nullptr;
  CDatasetFormDlg* page = nullptr;
};
shelltest::TempFolder* DatasetPage::folder = nullptr;
ProjectRecord* DatasetPage::record = nullptr;

// The form text with the element of one dataset taken out.
std::string WithoutDataset(std::string text, const char* id) {
  const std::string open = std::string("<Dataset Id=\"") + id + "\"";
  const size_t at = text.find(open);
  if (at == std::string::npos) return text;
  const size_t selfEnd = text.find("/>", at), end = text.find("</Dataset>", at);
  const size_t tagEnd = text.find('>', at);
  const size_t stop = (selfEnd != std::string::npos && selfEnd < tagEnd) ? selfEnd + 2 : end + 10;
  return text.erase(at, stop - at);
}

TEST_F(DatasetPage, ColumnsEditedUndoneSavedAndReopened) {
  const std::string original = ReadBytes(FormFile(L"main"));
  ASSERT_NE(nullptr, Open(L"main"));
  EXPECT_EQ((std::vector<std::wstring>{L"dsOrders", L"dsPivot"}), ListTexts());
  SelectItem(0);
  QzGridWnd& columns = page->GetColumnGrid();
  QzGridWnd& rows = page->GetRowGrid();
  ASSERT_EQ((std::vector<std::wstring>{L"ID", L"ITEM", L"PRICE"}), Column(columns, kColCellId));
  EXPECT_EQ((std::vector<std::wstring>{L"INT", L"STRING", L"DECIMAL"}), Column(columns, kColCellType));
  EXPECT_EQ((std::vector<std::wstring>{L"ID", L"ITEM", L"PRICE"}), Headers(rows));
  EXPECT_EQ((std::vector<std::wstring>{L"Pen", L"Ink"}), Column(rows, 1));
  EXPECT_FALSE(view->IsModified());

  // Add: "column0" of the new-column type, size 256, also a row-grid column.
  Button(kDsColumnAdd);
  EXPECT_EQ((std::vector<std::wstring>{L"ID", L"ITEM", L"PRICE", L"column0"}), Column(columns, kColCellId));
  EXPECT_EQ(L"256", Column(columns, kColCellSize)[3]);
  EXPECT_EQ(L"column0", Headers(rows).at(3));
  EXPECT_TRUE(view->IsModified());

  // Rename by typing; a taken id (other case) is refused and comes back.
  Type(columns, 4, kColCellId, L"QTY");
  EXPECT_EQ(L"QTY", Column(columns, kColCellId)[3]);
  EXPECT_EQ(L"QTY", Headers(rows).at(3));
  Type(columns, 4, kColCellId, L"item");
  EXPECT_EQ(L"QTY", Column(columns, kColCellId)[3]);
  // Retype in the Size cell and the Type choice.
  Type(columns, 4, kColCellSize, L"12");
  EXPECT_EQ(L"12", Column(columns, kColCellSize)[3]);
  page->GetModel()->EditColumnCell(3, kColCellType, L"INT");
  page->ShowAll();
  EXPECT_EQ(L"INT", Column(columns, kColCellType)[3]);

  // Insert at the focused row 1 (ITEM): the new column lands there in both grids.
  columns.SetFocusCell(2, 0);
  Button(kDsColumnInsert);
  EXPECT_EQ((std::vector<std::wstring>{L"ID", L"column0", L"ITEM", L"PRICE", L"QTY"}), Column(columns, kColCellId));
  EXPECT_EQ(L"column0", Headers(rows).at(1));
  EXPECT_EQ(L"Pen", Column(rows, 2)[0]);

  // Undo from the Edit menu (focus in the column grid) steps back one edit
  // at a time and restores both grids; Redo goes forward again.
  Command(ID_EDIT_UNDO, Cells(columns));
  EXPECT_EQ((std::vector<std::wstring>{L"ID", L"ITEM", L"PRICE", L"QTY"}), Column(columns, kColCellId));
  EXPECT_EQ((std::vector<std::wstring>{L"ID", L"ITEM", L"PRICE", L"QTY"}), Headers(rows));
  Command(ID_EDIT_UNDO, Cells(columns));
  EXPECT_EQ(L"STRING", Column(columns, kColCellType)[3]);
  Command(ID_EDIT_REDO, Cells(columns));
  EXPECT_EQ(L"INT", Column(columns, kColCellType)[3]);

  // The Contents is the rebuilt "Contents" with a colinfo per column.
  Qz_PtrList* list = view->GetLiveForm() ? static_cast<Qz_Form*>(view->GetLiveForm())->GetDatasetList() : nullptr;
  ASSERT_TRUE(list && list->Count() == 2);
  Qz_Variant contents;
  ((Qz_DatasetComp*)list->GetItem(0))->get_Contents(nullptr, contents);
  EXPECT_EQ(0, contents.ToString().Find(L"<Contents>"));
  EXPECT_GE(contents.ToString().Find(L"<colinfo id=\"QTY\" size=\"12\" type=\"INT\""), 0) << contents.ToString().GetString();

  // Save: only the dsOrders element differs from the file as it was.
  g_pMainFrame->SendMessage(WM_COMMAND, kSaveCommand);
  vqtest::PumpFor(200);
  EXPECT_FALSE(view->IsModified());
  const std::string saved = ReadBytes(FormFile(L"main"));
  EXPECT_NE(original, saved);
  EXPECT_EQ(WithoutDataset(original, "dsOrders"), WithoutDataset(saved, "dsOrders"));
  EXPECT_NE(std::string::npos, saved.find("<colinfo id=\"QTY\" size=\"12\" type=\"INT\"/>")) << saved;

  // Closed and opened again: everything is there.
  fwtest::CloseFormWindow(view);
  ASSERT_NE(nullptr, Open(L"main"));
  SelectItem(0);
  EXPECT_EQ((std::vector<std::wstring>{L"ID", L"ITEM", L"PRICE", L"QTY"}), Column(page->GetColumnGrid(), kColCellId));
  EXPECT_EQ((std::vector<std::wstring>{L"Pen", L"Ink"}), Column(page->GetRowGrid(), 1));
  EXPECT_FALSE(view->IsModified());
}

TEST_F(DatasetPage, AColumnIdWithADigitFirstStopsTheSave) {
  std::string text = ReadBytes(FormFile(L"popup"));
  const size_t form = text.find("<Form ");
  ASSERT_NE(std::string::npos, form);
  const size_t close = text.find('>', form);
  text.insert(close + 1, "<Datasets><Dataset Id=\"ds\"><Contents><colinfo id=\"ok\" size=\"4\" type=\"STRING\"/>"
                         "<colinfo id=\"1col\" size=\"4\" type=\"STRING\"/></Contents></Dataset></Datasets>");
  shelltest::WriteBytes(FormFile(L"popup"), text);
  ASSERT_NE(nullptr, Open(L"popup"));
  ASSERT_EQ((std::vector<std::wstring>{L"ds"}), ListTexts());
  SelectItem(0);
  Button(kDsConstAdd);  // an edit, so that there is something to save
  ASSERT_TRUE(view->IsModified());
  {
    vqtest::MessageBoxAnswerer boxes(IDOK);
    g_pMainFrame->SendMessage(WM_COMMAND, kSaveCommand);
    ASSERT_TRUE(boxes.WaitForCount(1));
    EXPECT_EQ(L"Invalid Column name [ds :: 1col] - no numeric characters are allowed as the first character of "
              L"Column ID",
              boxes.LastText());
    EXPECT_EQ(::LoadIconW(nullptr, IDI_ERROR), boxes.Answered().back().icon) << "the error icon";
  }
  EXPECT_EQ(text, ReadBytes(FormFile(L"popup")));
  EXPECT_TRUE(view->IsModified());
  EXPECT_EQ(kFormPageDataset, view->GetCurrentPage());
  // Renamed, it saves.
  Type(page->GetColumnGrid(), 2, kColCellId, L"col1");
  g_pMainFrame->SendMessage(WM_COMMAND, kSaveCommand);
  vqtest::PumpFor(200);
  EXPECT_FALSE(view->IsModified());
  EXPECT_NE(std::string::npos, ReadBytes(FormFile(L"popup")).find("id=\"col1\""));
}

TEST_F(DatasetPage, ExportedDatasetsComeBackInAnotherFormAndTheClipboardCarriesRows) {
  ASSERT_NE(nullptr, Open(L"main"));
  page->GetModel()->SelectAll(1);
  page->ShowAll();
  const fs::path dts = folder->path() / L"two.dts";
  ASSERT_EQ(1, page->ExportTo(dts.wstring().c_str()));
  SelectItem(0);
  // Rows copied from the row grid through the clipboard.
  page->GetRowGrid().SetSelectedRange(1, 0, 2, 2);
  Command(ID_EDIT_COPY, Cells(page->GetRowGrid()));
  fwtest::CloseFormWindow(view);

  ASSERT_NE(nullptr, Open(L"popup"));
  std::vector<std::wstring> names = ListTexts();
  const int first = (int)names.size();
  ASSERT_EQ(1, page->ImportFrom(dts.wstring().c_str()));
  for (const wchar_t* n : {L"dsOrders", L"dsPivot"}) names.push_back(n);
  EXPECT_EQ(names, ListTexts());
  // A second import never overwrites: the copies get "_0".
  ASSERT_EQ(1, page->ImportFrom(dts.wstring().c_str()));
  for (const wchar_t* n : {L"dsOrders_0", L"dsPivot_0"}) names.push_back(n);
  EXPECT_EQ(names, ListTexts());
  SelectItem(first);
  // The columns as the first test saved them.
  EXPECT_EQ((std::vector<std::wstring>{L"ID", L"ITEM", L"PRICE", L"QTY"}), Column(page->GetColumnGrid(), kColCellId));
  EXPECT_EQ((std::vector<std::wstring>{L"Pen", L"Ink"}), Column(page->GetRowGrid(), 1));
  Qz_PtrList* list = static_cast<Qz_Form*>(view->GetLiveForm())->GetDatasetList();
  Qz_Variant kind, source;
  ((Qz_DatasetComp*)list->GetItem(first + 1))->get_DatasetType(nullptr, kind);
  ((Qz_DatasetComp*)list->GetItem(first + 1))->get_DataObject(nullptr, source);
  EXPECT_STREQ(L"Pivot", kind.ToString().GetString());
  EXPECT_STREQ(L"do1", source.ToString().GetString());

  // The copied rows pasted with the focus in this form's row grid (Copy and
  // Paste of the Edit menu, through the system clipboard).
  const size_t before = Column(page->GetRowGrid(), 1).size();
  Command(ID_EDIT_PASTE, Cells(page->GetRowGrid()));
  EXPECT_EQ(before + 2, Column(page->GetRowGrid(), 1).size());
  EXPECT_EQ(L"Ink", Column(page->GetRowGrid(), 1).back());
  // One undo removes the pasted rows.
  Command(ID_EDIT_UNDO, Cells(page->GetRowGrid()));
  EXPECT_EQ(before, Column(page->GetRowGrid(), 1).size());
}

TEST_F(DatasetPage, ScreenshotOfTenColumnsAndTwentyRows) {
  RECT kept;
  g_pMainFrame->GetWindowRect(&kept);
  g_pMainFrame->MoveWindow(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  vqtest::PumpFor(100);
  ASSERT_NE(nullptr, Open(L"main"));
  Button(kDsAdd);
  ASSERT_EQ(L"Dataset0", ListTexts().back());
  for (int c = 0; c < 10; ++c) Button(kDsColumnAdd);
  for (int r = 0; r < 20; ++r) Button(kDsRowAdd);
  NxdDatasetModel* model = page->GetModel();
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 10; ++c) {
      wchar_t cell[32];
      swprintf(cell, 32, L"r%dc%d", r + 1, c);
      model->EditRowCell(r, c, cell);
    }
  Button(kDsConstAdd);
  page->ShowAll();
  vqtest::PumpFor(200);
  EXPECT_EQ(10u, Column(page->GetColumnGrid(), 0).size());
  EXPECT_EQ(20u, Column(page->GetRowGrid(), 0).size());
  EXPECT_EQ(L"r20c9", Column(page->GetRowGrid(), 9).back());
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (fs::current_path() / L"dataset_page.png").wstring()));
  g_pMainFrame->MoveWindow(&kept);
}

// A dataset item of the explorer, opened for the open form, shows the
// Dataset page with that dataset as the one selected.
TEST_F(DatasetPage, AnExplorerDatasetItemOpensItsDataset) {
  ASSERT_NE(nullptr, Open(L"main"));
  view->SetPage(kFormPageDesign);
  HTREEITEM group = FindChild(Tree(), TVI_ROOT, L"Main");
  HTREEITEM form = group ? FindChild(Tree(), group, L"main") : nullptr;
  HTREEITEM item = form ? Tree()->FindItem(form, 4, L"dsPivot", TRUE) : nullptr;
  ASSERT_NE(nullptr, item);
  // Edit on the item, as its double click runs it.
  Tree()->GetTreeCtrl().SelectItem(item);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_NXD_EDIT_ITEM);
  vqtest::PumpFor(200);
  EXPECT_EQ(kFormPageDataset, view->GetCurrentPage());
  ASSERT_EQ(2, page->GetList().GetItemCount());
  EXPECT_EQ(0u, page->GetList().GetItemState(0, LVIS_SELECTED));
  EXPECT_EQ((UINT)LVIS_SELECTED, page->GetList().GetItemState(1, LVIS_SELECTED));
  ASSERT_TRUE(page->GetModel()->GetCurrentEntry());
  EXPECT_STREQ(L"dsPivot", page->GetModel()->GetCurrentEntry()->Name.GetString());
  // A pivot dataset's rows are computed: its grids take no edits.
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, kDsColumnAdd)));
}

// Ctrl+Page Down in a grid of the page goes to the next page of the form
// window, Ctrl+Page Up back; Enter and Escape close nothing. The keys go
// through the windows' pre-translation as the message loop hands them
// (the tests' pump dispatches without it).
TEST_F(DatasetPage, CtrlPageKeysSwitchTheFormPages) {
  ASSERT_NE(nullptr, Open(L"main"));
  SelectItem(0);
  HWND cells = Cells(page->GetColumnGrid());
  auto key = [&](UINT vk, bool ctrl) { return KeyDown(cells, vk, ctrl); };
  EXPECT_TRUE(key(VK_ESCAPE, false));
  EXPECT_TRUE(key(VK_RETURN, false));
  EXPECT_EQ(kFormPageDataset, view->GetCurrentPage());
  EXPECT_TRUE(key(VK_NEXT, true));
  EXPECT_EQ(kFormPageSource, view->GetCurrentPage());
  view->SetPage(kFormPageDataset);
  vqtest::PumpFor(50);
  EXPECT_TRUE(key(VK_PRIOR, true));
  EXPECT_EQ(kFormPageDesign, view->GetCurrentPage());
}

// Rows copied in this designer are pasted by a second designer process
// (this test program again, running only the paste side below) through
// the system clipboard.
TEST_F(DatasetPage, RowsCopiedHerePasteInASecondDesignerProcess) {
  if (_wgetenv(L"NXD_DS_PASTE_OUT")) GTEST_SKIP() << "the paste side runs alone";
  ASSERT_NE(nullptr, Open(L"main"));
  SelectItem(0);
  page->GetRowGrid().SetSelectedRange(1, 0, 2, 2);
  Command(ID_EDIT_COPY, Cells(page->GetRowGrid()));
  ASSERT_TRUE(::IsClipboardFormatAvailable(::RegisterClipboardFormatW(NXD_CLIP_ROW)));

  const fs::path out = folder->path() / L"pasted.txt";
  wchar_t exe[MAX_PATH];
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring cmd = L"\"" + std::wstring(exe) + L"\" --gtest_filter=DatasetPage.PasteSideOfTheSecondProcess";
  ::SetEnvironmentVariableW(L"NXD_DS_PASTE_OUT", out.wstring().c_str());
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  const BOOL started = ::CreateProcessW(exe, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  ::SetEnvironmentVariableW(L"NXD_DS_PASTE_OUT", nullptr);
  ASSERT_TRUE(started);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 150000));
  DWORD code = 1;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(pi.hThread);
  EXPECT_EQ(0u, code);
  // The second designer's dsOrders got the two rows after its own two.
  EXPECT_EQ("rows=4 last=Ink price=7.25", ReadBytes(out));
}

TEST_F(DatasetPage, PasteSideOfTheSecondProcess) {
  const wchar_t* outPath = _wgetenv(L"NXD_DS_PASTE_OUT");
  if (!outPath) GTEST_SKIP() << "run by the copy side";
  ASSERT_NE(nullptr, Open(L"main"));
  SelectItem(0);
  ASSERT_EQ(2u, Column(page->GetRowGrid(), 1).size());
  Command(ID_EDIT_PASTE, Cells(page->GetRowGrid()));
  const std::vector<std::wstring> items = Column(page->GetRowGrid(), 1);
  const std::vector<std::wstring> prices = Column(page->GetRowGrid(), 2);
  char text[128];
  snprintf(text, sizeof text, "rows=%d last=%ls price=%ls", (int)items.size(), items.empty() ? L"" : items.back().c_str(),
           prices.empty() ? L"" : prices.back().c_str());
  shelltest::WriteBytes(outPath, text);
}

// A clipboard block of another program that ends without a zero character
// (allocated to the exact size of its text) is pasted as exactly its text.
TEST_F(DatasetPage, APastedBlockWithoutItsZeroIsReadToItsEnd) {
  ASSERT_NE(nullptr, Open(L"main"));
  SelectItem(0);
  const std::vector<std::wstring> headers = Headers(page->GetRowGrid());
  ASSERT_GE(headers.size(), 2u);
  const std::wstring text =
      L"<_Nxd_DS_COPYROWS_><record " + headers[1] + L"=\"Nib\"/></_Nxd_DS_COPYROWS_>";
  HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, text.size() * sizeof(wchar_t));
  ASSERT_NE(nullptr, mem);
  ASSERT_EQ(text.size() * sizeof(wchar_t), ::GlobalSize(mem));
  memcpy(::GlobalLock(mem), text.data(), text.size() * sizeof(wchar_t));
  ::GlobalUnlock(mem);
  ASSERT_TRUE(::OpenClipboard(g_pMainFrame->m_hWnd));
  ::EmptyClipboard();
  ASSERT_NE(nullptr, ::SetClipboardData(::RegisterClipboardFormatW(NXD_CLIP_ROW), mem));
  ::CloseClipboard();
  const size_t before = Column(page->GetRowGrid(), 1).size();
  Command(ID_EDIT_PASTE, Cells(page->GetRowGrid()));
  ASSERT_EQ(before + 1, Column(page->GetRowGrid(), 1).size());
  EXPECT_EQ(L"Nib", Column(page->GetRowGrid(), 1).back());
}

// Cut deletes only what reached the clipboard: while another window holds
// the clipboard open the rows stay; once it is free they are cut.
TEST_F(DatasetPage, CutKeepsTheRowsWhenTheClipboardCannotBeOpened) {
  ASSERT_NE(nullptr, Open(L"main"));
  SelectItem(0);
  const std::vector<std::wstring> rows = Column(page->GetRowGrid(), 1);
  ASSERT_GE(rows.size(), 2u);

  // A window of another thread holds the clipboard until told to let go.
  HANDLE opened = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  struct Holder {
    HANDLE opened, release;
    BOOL held = FALSE;
  } holder{opened, release};
  HANDLE thread = ::CreateThread(
      nullptr, 0,
      [](void* arg) -> DWORD {
        Holder* h = (Holder*)arg;
        HWND w = ::CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
        h->held = w && ::OpenClipboard(w);
        ::SetEvent(h->opened);
        ::WaitForSingleObject(h->release, 30000);
        if (h->held) ::CloseClipboard();
        if (w) ::DestroyWindow(w);
        return 0;
      },
      &holder, 0, nullptr);
  ASSERT_NE(nullptr, thread);
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(opened, 10000));
  EXPECT_TRUE(holder.held);
  page->GetRowGrid().SetSelectedRange(1, 0, 1, 2);
  Command(ID_EDIT_CUT, Cells(page->GetRowGrid()));
  EXPECT_EQ(rows, Column(page->GetRowGrid(), 1));
  EXPECT_FALSE(view->IsModified());
  ::SetEvent(release);
  ::WaitForSingleObject(thread, 10000);
  ::CloseHandle(thread);
  ::CloseHandle(opened);
  ::CloseHandle(release);

  page->GetRowGrid().SetSelectedRange(1, 0, 1, 2);
  Command(ID_EDIT_CUT, Cells(page->GetRowGrid()));
  EXPECT_EQ(std::vector<std::wstring>(rows.begin() + 1, rows.end()), Column(page->GetRowGrid(), 1));
  EXPECT_TRUE(::IsClipboardFormatAvailable(::RegisterClipboardFormatW(NXD_CLIP_ROW)));
}

// The Export button's dialog offers "<project>_<group>_<form>_ds" and opens
// in the project's folder: a bare name typed there is written beside the
// project.
TEST_F(DatasetPage, ExportOpensInTheProjectFolderWithTheFormsName) {
  ASSERT_NE(nullptr, Open(L"main"));
  SelectItem(0);
  // The process starts its dialogs elsewhere than in the project.
  const fs::path kept = fs::current_path();
  const fs::path project = folder->path() / L"project";
  const CString keptFolder = record->m_strFolder;
  record->m_strFolder = project.wstring().c_str();
  const fs::path elsewhere = folder->path() / L"elsewhere";
  fs::create_directories(elsewhere);
  fs::current_path(elsewhere);
  std::wstring offered;
  vqtest::WindowQuery query;
  query.className = L"#32770";
  query.caption = L"Export Dataset";
  {
    vqtest::DialogDriver files(query, [&](HWND box) {
      HWND name = ::GetDlgItem(box, cmb13);
      if (!name) name = ::GetDlgItem(box, edt1);
      offered = vqtest::WindowText(name);
      ::SetWindowTextW(name, L"exported_here");
      ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(box, IDOK));
    }, 15000);
    HWND button = ::GetDlgItem(page->m_hWnd, kDsExport);
    ASSERT_TRUE(button && ::IsWindowEnabled(button));
    ::SendMessageW(button, BM_CLICK, 0, 0);
    EXPECT_TRUE(files.Driven());
    EXPECT_FALSE(files.TimedOut());
  }
  fs::current_path(kept);
  record->m_strFolder = keptFolder;
  EXPECT_EQ(std::wstring((LPCWSTR)record->m_strName) + L"_Main_main_ds", offered);
  EXPECT_FALSE(fs::exists(elsewhere / L"exported_here.dts"));
  const fs::path written = project / L"exported_here.dts";
  EXPECT_TRUE(fs::exists(written)) << written;
  EXPECT_NE(std::string::npos, ReadBytes(written).find("<Datasets>"));
  fs::remove(written);
}

// A cell still being typed in counts as a change: Save is offered and
// writes the typed text (the edit is ended first), and closing the window
// asks.
TEST_F(DatasetPage, ACellBeingTypedInIsSavedAndItsCloseAsks) {
  ASSERT_NE(nullptr, Open(L"main"));
  SelectItem(0);
  ASSERT_FALSE(view->IsModified());
  auto typeWithoutEnter = [&](int row, const wchar_t* text) {
    QzGridWnd& rows = page->GetRowGrid();
    rows.SetFocus();
    ASSERT_TRUE(rows.EditCell(row, 1));
    CWnd* edit = rows.GetEditWnd();
    ASSERT_NE(nullptr, edit);
    ::SendMessageW(edit->m_hWnd, EM_SETSEL, 0, -1);
    vqtest::PostChars(edit->m_hWnd, text);
    vqtest::PumpFor(150);
    ASSERT_TRUE(rows.IsEditing());
  };
  typeWithoutEnter(2, L"Quill");
  EXPECT_TRUE(view->IsModified());
  g_pMainFrame->SendMessage(WM_COMMAND, kSaveCommand);
  vqtest::PumpFor(200);
  EXPECT_FALSE(page->GetRowGrid().IsEditing());
  EXPECT_NE(std::string::npos, ReadBytes(FormFile(L"main")).find("<ITEM>Quill</ITEM>"));
  EXPECT_FALSE(view->IsModified());
  EXPECT_EQ(L"Quill", Column(page->GetRowGrid(), 1).at(1));

  typeWithoutEnter(1, L"Brush");
  HWND frame = view->GetChildFrame()->m_hWnd;
  {
    vqtest::MessageBoxAnswerer boxes(IDCANCEL);
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(boxes.WaitForCount(1));
    vqtest::PumpFor(100);
  }
  EXPECT_TRUE(::IsWindow(frame));
}

// The property bar follows the page's selection: one dataset with its
// rows, two with their common rows; its edits rename the dataset (refused
// for a taken name), set its DataObject and bind its events, each one undo
// step of the page, and the list, the explorer and the selector follow.
TEST_F(DatasetPage, ThePropertyBarShowsAndEditsThePagesDatasets) {
  ASSERT_NE(nullptr, Open(L"main"));
  SelectItem(0);
  EXPECT_EQ(L"dsOrders", BarObject());
  EXPECT_EQ(L"dsOrders", BarValue(L"Id"));
  EXPECT_GE(Bar().GetSelector().FindEntry(L"dsOrders Dataset"), 0);
  // Two selected: only what they share, no Id.
  page->GetList().SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
  vqtest::PumpFor(100);
  EXPECT_EQ(2u, Bar().GetSelectedObjects().size());
  EXPECT_EQ(L"(no row)", BarValue(L"Id"));
  EXPECT_NE(L"(no row)", BarValue(L"DataObject"));
  // A row edited for both sets it on both, as one undo step.
  auto serviceId = [&](int i) {
    Qz_Variant v;
    page->GetModel()->GetEntry(i)->GetProperty(L"ServiceID", nullptr, v, 0);
    return std::wstring(v.ToString().GetString());
  };
  EXPECT_EQ(1, ApplyInBar(L"ServiceID", L"Svc::orders"));
  EXPECT_EQ(L"Svc::orders", serviceId(0));
  EXPECT_EQ(L"Svc::orders", serviceId(1));
  Command(ID_EDIT_UNDO, page->GetList().m_hWnd);
  EXPECT_EQ(L"", serviceId(0));
  EXPECT_EQ(L"", serviceId(1));
  EXPECT_FALSE(view->IsModified());
  SelectItem(0);
  EXPECT_EQ(L"dsOrders", BarObject());

  // Renamed in the bar: the list, the explorer and the selector follow.
  EXPECT_EQ(1, ApplyInBar(L"Id", L"dsSales"));
  EXPECT_EQ((std::vector<std::wstring>{L"dsSales", L"dsPivot"}), ListTexts());
  EXPECT_EQ((std::vector<std::wstring>{L"dsSales", L"dsPivot"}), TreeDatasets(L"main"));
  EXPECT_GE(Bar().GetSelector().FindEntry(L"dsSales Dataset"), 0);
  EXPECT_LT(Bar().GetSelector().FindEntry(L"dsOrders Dataset"), 0);
  EXPECT_TRUE(view->IsModified());
  // A name another dataset bears is refused; the row shows the name again.
  EXPECT_EQ(0, ApplyInBar(L"Id", L"dsPivot"));
  EXPECT_EQ(L"dsSales", BarValue(L"Id"));
  EXPECT_EQ((std::vector<std::wstring>{L"dsSales", L"dsPivot"}), ListTexts());

  // A DataObject: the dataset's rows are another's, so the page shows none.
  ASSERT_EQ(2u, Column(page->GetRowGrid(), 1).size());
  EXPECT_EQ(1, ApplyInBar(L"DataObject", L"dsPivot"));
  EXPECT_EQ(0u, Column(page->GetRowGrid(), 1).size());
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, kDsRowAdd)));
  // Undone from the Edit menu, one step at a time: rows, then the name.
  Command(ID_EDIT_UNDO, page->GetList().m_hWnd);
  EXPECT_EQ(2u, Column(page->GetRowGrid(), 1).size());
  EXPECT_EQ(L"", BarValue(L"DataObject"));
  Command(ID_EDIT_UNDO, page->GetList().m_hWnd);
  EXPECT_EQ((std::vector<std::wstring>{L"dsOrders", L"dsPivot"}), ListTexts());
  EXPECT_EQ((std::vector<std::wstring>{L"dsOrders", L"dsPivot"}), TreeDatasets(L"main"));
  EXPECT_EQ(L"dsOrders", BarValue(L"Id"));
  EXPECT_FALSE(view->IsModified());

  // An event handler typed in the events mode is bound and its skeleton
  // made in the form's script; the save keeps the binding.
  Bar().SendMessage(WM_COMMAND, ID_PROP_EVENTS);
  vqtest::PumpFor(50);
  ASSERT_EQ(NXD_PROPBAR_EVENTS, Bar().GetMode());
  EXPECT_EQ(1, ApplyInBar(L"OnLoadCompleted", L"ordersLoaded"));
  Qz_NxdCompItem* orders = page->GetModel()->FindEntry(L"dsOrders");
  ASSERT_NE(nullptr, orders);
  EXPECT_STREQ(L"ordersLoaded", orders->GetEventFunction(L"OnLoadCompleted").GetString());
  CString script;
  view->GetScriptEditor()->GetText(script);
  EXPECT_GE(script.Find(L"function ordersLoaded(obj,nErrCode,strErrMsg)"), 0) << (LPCWSTR)script;
  g_pMainFrame->SendMessage(WM_COMMAND, kSaveCommand);
  vqtest::PumpFor(200);
  EXPECT_FALSE(view->IsModified());
  EXPECT_NE(std::string::npos, ReadBytes(FormFile(L"main")).find("OnLoadCompleted=\"ordersLoaded\""));
  Bar().SendMessage(WM_COMMAND, ID_PROP_SORTED);
  vqtest::PumpFor(50);
}

// The explorer's dataset items follow the page's edits at once: added,
// renamed and deleted columns, added and deleted datasets, undo.
TEST_F(DatasetPage, TheExplorersDatasetItemsFollowThePage) {
  ASSERT_NE(nullptr, Open(L"main"));
  SelectItem(0);
  const std::vector<std::wstring> columns = TreeColumns(L"main", L"dsOrders");
  ASSERT_EQ(Column(page->GetColumnGrid(), kColCellId), columns);
  Button(kDsColumnAdd);
  std::vector<std::wstring> grown = columns;
  grown.push_back(L"column0");
  EXPECT_EQ(grown, TreeColumns(L"main", L"dsOrders"));
  Type(page->GetColumnGrid(), (int)grown.size(), kColCellId, L"AMOUNT");
  grown.back() = L"AMOUNT";
  EXPECT_EQ(grown, TreeColumns(L"main", L"dsOrders"));
  page->GetColumnGrid().SetSelectedRange(1, 0, 1, 0);
  Command(ID_DELETE, Cells(page->GetColumnGrid()));
  EXPECT_EQ(std::vector<std::wstring>(grown.begin() + 1, grown.end()), TreeColumns(L"main", L"dsOrders"));

  Button(kDsAdd);
  EXPECT_EQ((std::vector<std::wstring>{L"dsOrders", L"dsPivot", L"Dataset0"}), TreeDatasets(L"main"));
  Button(kDsColumnAdd);
  EXPECT_EQ((std::vector<std::wstring>{L"column0"}), TreeColumns(L"main", L"Dataset0"));
  Button(kDsDelete);
  EXPECT_EQ((std::vector<std::wstring>{L"dsOrders", L"dsPivot"}), TreeDatasets(L"main"));
  Command(ID_EDIT_UNDO, page->GetList().m_hWnd);
  EXPECT_EQ((std::vector<std::wstring>{L"dsOrders", L"dsPivot", L"Dataset0"}), TreeDatasets(L"main"));
  EXPECT_EQ((std::vector<std::wstring>{L"column0"}), TreeColumns(L"main", L"Dataset0"));
  // Undone back to the form as it opened: the explorer too.
  while (page->CanUndo()) Command(ID_EDIT_UNDO, page->GetList().m_hWnd);
  EXPECT_EQ((std::vector<std::wstring>{L"dsOrders", L"dsPivot"}), TreeDatasets(L"main"));
  EXPECT_EQ(columns, TreeColumns(L"main", L"dsOrders"));
}

// The keys of the designer's accelerator table work in the page's grids
// (Ctrl+Z undoes there), and are left to a cell's editor while one is open.
TEST_F(DatasetPage, AcceleratorKeysReachThePage) {
  ASSERT_NE(nullptr, Open(L"main"));
  SelectItem(0);
  QzGridWnd& columns = page->GetColumnGrid();
  const size_t before = Column(columns, kColCellId).size();
  Button(kDsColumnAdd);
  ASSERT_EQ(before + 1, Column(columns, kColCellId).size());
  auto ctrlKey = [&](HWND target, UINT vk) { return KeyDown(target, vk, true); };
  ::SetFocus(Cells(columns));
  vqtest::PumpFor(50);
  EXPECT_TRUE(ctrlKey(Cells(columns), 'Z'));
  EXPECT_EQ(before, Column(columns, kColCellId).size());
  // In an open cell editor the key is the editor's: nothing is undone.
  Button(kDsColumnAdd);
  columns.SetFocus();
  ASSERT_TRUE(columns.EditCell((int)before + 1, kColCellId));
  CWnd* edit = columns.GetEditWnd();
  ASSERT_NE(nullptr, edit);
  ctrlKey(edit->m_hWnd, 'Z');
  EXPECT_EQ(before + 1, Column(columns, kColCellId).size());
  columns.EndEditing(TRUE);
}

// View Source shows the form's XML source with the dataset's Id selected;
// the list takes the options' view and order when a form opens.
TEST_F(DatasetPage, ViewSourceAndTheListOptions) {
  ASSERT_NE(nullptr, Open(L"main"));
  EXPECT_EQ((DWORD)LVS_ICON, page->GetList().GetStyle() & LVS_TYPEMASK);
  SelectItem(1);
  Button(kDsViewSource);
  EXPECT_EQ(kFormPageSource, view->GetCurrentPage());
  CSciTE& source = view->GetSourcePane();
  CString text;
  source.GetText(text);
  const long from = source.GetSelectionStart(), to = source.GetSelectionEnd();
  ASSERT_LT(from, to);
  // The selection is in characters of the pane's bytes: the fixture form is ASCII.
  EXPECT_EQ(CString(L"Id=\"dsPivot\""), text.Mid(from, to - from));
  view->SetPage(kFormPageDataset);
  vqtest::PumpFor(50);
  fwtest::CloseFormWindow(view);

  // Small Icon and By Name, kept as the options, apply to the next form.
  const int keptBig = theApp.m_options.viewdsbig, keptOrder = theApp.m_options.sortdsorder;
  theApp.m_options.viewdsbig = 0;
  theApp.m_options.sortdsorder = 0;
  ASSERT_NE(nullptr, Open(L"main"));
  EXPECT_EQ((DWORD)LVS_SMALLICON, page->GetList().GetStyle() & LVS_TYPEMASK);
  Button(kDsAdd);
  Qz_WString id(L"aFirst");
  ASSERT_EQ(1, page->GetModel()->SetSelectedProperty(L"Id", id, 1, 1, 0));
  Button(kDsAdd);
  // By name (with case: capitals first), also after the Add.
  EXPECT_EQ((std::vector<std::wstring>{L"Dataset0", L"aFirst", L"dsOrders", L"dsPivot"}), ListTexts());
  theApp.m_options.viewdsbig = keptBig;
  theApp.m_options.sortdsorder = keptOrder;
}

// A dataset made a group dataset in the property bar (its DataObject, its
// GroupKey, its DatasetType) shows the groups of its source, read-only; a
// bind column chosen from the source's columns takes that column's type.
TEST_F(DatasetPage, AGroupDatasetMadeInTheBarShowsItsGroups) {
  ASSERT_NE(nullptr, Open(L"main"));
  SelectItem(0);
  const std::vector<std::wstring> sourceIds = Column(page->GetColumnGrid(), kColCellId);
  const std::vector<std::wstring> items = Column(page->GetRowGrid(), 1);
  ASSERT_EQ(L"ITEM", sourceIds.at(1));
  Button(kDsAdd);
  Button(kDsColumnAdd);
  Type(page->GetColumnGrid(), 1, kColCellId, L"ITEM");
  Button(kDsColumnAdd);
  Type(page->GetColumnGrid(), 2, kColCellId, L"total");
  ASSERT_EQ(L"Dataset0", BarObject());
  EXPECT_EQ(1, ApplyInBar(L"DataObject", L"dsOrders"));
  EXPECT_EQ(1, ApplyInBar(L"GroupKey", L"ITEM"));
  EXPECT_EQ(1, ApplyInBar(L"DatasetType", L"Group"));
  ASSERT_TRUE(page->GetModel()->IsGroupDataset());
  // One row per ITEM value in order, then the grand total (no key value).
  std::vector<std::wstring> groups(items);
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  groups.push_back(L"");
  EXPECT_EQ(groups, Column(page->GetRowGrid(), 0));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, kDsRowAdd)));
  // The bind column choices are the source's columns; PRICE brings DECIMAL.
  std::vector<std::wstring> choices;
  for (const Qz_WString& id : page->GetModel()->BindColumnChoices()) choices.push_back(id.GetString());
  EXPECT_EQ(sourceIds, choices);
  ASSERT_EQ(1, page->GetModel()->EditColumnCell(1, kColCellBindCol, L"PRICE"));
  page->ShowAll();
  EXPECT_EQ(L"DECIMAL", Column(page->GetColumnGrid(), kColCellType).at(1));
  EXPECT_EQ(L"PRICE", Column(page->GetColumnGrid(), kColCellBindCol).at(1));
  EXPECT_NE(L"", Column(page->GetRowGrid(), 1).back());
  // The bind column is in the explorer's columns' dataset too.
  EXPECT_EQ((std::vector<std::wstring>{L"ITEM", L"total"}), TreeColumns(L"main", L"Dataset0"));
}

}  // namespace

namespace {

// The popup menu open now: its entries by position (id, text; a submenu's
// entries follow as "Sort>By Name"), empty when none is open.
struct OpenMenuEntry {
  UINT id;
  std::wstring text;
  int position, subPosition;  // subPosition -1 for an entry of the menu itself
};
std::vector<OpenMenuEntry> OpenMenuEntries() {
  std::vector<OpenMenuEntry> out;
  HWND window = vqtest::FindWindowBy({L"#32768"});
  HMENU menu = window ? (HMENU)::SendMessageW(window, MN_GETHMENU, 0, 0) : nullptr;
  auto text = [](HMENU m, int i) {
    wchar_t t[128] = {};
    ::GetMenuStringW(m, i, t, 127, MF_BYPOSITION);
    return std::wstring(t);
  };
  for (int i = 0, n = menu ? ::GetMenuItemCount(menu) : 0; i < n; ++i) {
    if (::GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) continue;
    if (HMENU sub = ::GetSubMenu(menu, i)) {
      for (int k = 0; k < ::GetMenuItemCount(sub); ++k)
        out.push_back({::GetMenuItemID(sub, k), text(menu, i) + L">" + text(sub, k), i, k});
    } else {
      out.push_back({::GetMenuItemID(menu, i), text(menu, i), i, -1});
    }
  }
  return out;
}

// Chooses an entry of the open menu with the keys a user presses: Down to
// it (separators are skipped), Right into a submenu and Down within it, Enter.
void ChooseWithKeys(const OpenMenuEntry& entry) {
  HWND window = vqtest::FindWindowBy({L"#32768"});
  HMENU menu = window ? (HMENU)::SendMessageW(window, MN_GETHMENU, 0, 0) : nullptr;
  auto key = [](UINT k) { vqtest::SendKey((WORD)k); };
  int steps = 0;
  for (int i = 0; menu && i <= entry.position; ++i)
    if (!(::GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR)) ++steps;
  for (int i = 0; i < steps; ++i) key(VK_DOWN);
  if (entry.subPosition >= 0) {
    key(VK_RIGHT);
    for (int k = 0; k < entry.subPosition; ++k) key(VK_DOWN);
  }
  key(VK_RETURN);
}

// While it lives, ends every dialog and box this thread shows (Cancel, else
// No, else OK) and keeps their captions.
class DialogsEnded {
 public:
  DialogsEnded() : m_state(std::make_shared<State>()) { Poll(m_state); }
  ~DialogsEnded() { m_state->active = false; }
  std::vector<std::wstring> Captions() const { return m_state->captions; }
  void Clear() { m_state->captions.clear(); }

 private:
  struct State {
    bool active = true;
    std::vector<std::wstring> captions;
  };
  static void Poll(std::shared_ptr<State> s) {
    vqtest::CallLater(100, [s] {
      if (!s->active) return;
      ::EnumThreadWindows(
          ::GetCurrentThreadId(),
          [](HWND w, LPARAM p) -> BOOL {
            if (!::IsWindowVisible(w) || vqtest::ClassOf(w) != L"#32770") return TRUE;
            auto* st = (State*)p;
            if (::GetPropW(w, L"VqEnded")) return TRUE;
            ::SetPropW(w, L"VqEnded", (HANDLE)1);
            st->captions.push_back(vqtest::WindowText(w));
            const int button = ::GetDlgItem(w, IDCANCEL) ? IDCANCEL : ::GetDlgItem(w, IDNO) ? IDNO : IDOK;
            ::PostMessageW(w, WM_COMMAND, button, 0);
            return TRUE;
          },
          (LPARAM)s.get());
      Poll(s);
    });
  }
  std::shared_ptr<State> m_state;
};

}  // namespace

// The list's context menu, opened with a right click on a dataset (and with
// Shift+F10), offers the Edit, Sort and View commands and the command that
// opens another editor by the dataset's kind (ordinary, pivot, group); the
// editor opens. (Each entry run in the designer program: the program test.)
TEST_F(DatasetPage, TheListsContextMenuOffersTheEditorOfTheDatasetsKind) {
  ASSERT_NE(nullptr, Open(L"main"));
  CListCtrl& list = page->GetList();
  ASSERT_GT(list.GetItemCount(), 1);
  DialogsEnded dialogs;
  // Opens the menu on the list's first item (a right click at its place, or
  // Shift+F10 with the focus on the list), reads it and chooses what pick
  // says (nothing: Escape); answers the entries it had.
  auto menuOn = [&](bool keyboard, const std::function<const OpenMenuEntry*(const std::vector<OpenMenuEntry>&)>& pick,
                    const wchar_t* shot = nullptr) {
    std::vector<OpenMenuEntry> entries;
    bool shown = false;
    vqtest::CallLater(400, [&] {
      entries = OpenMenuEntries();
      shown = !entries.empty();
      if (shot) vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (fs::current_path() / shot).wstring());
      const OpenMenuEntry* chosen = pick(entries);
      if (chosen) ChooseWithKeys(*chosen);
      else vqtest::SendKey(VK_ESCAPE);
    });
    CRect item;
    list.GetItemRect(0, &item, LVIR_LABEL);
    if (keyboard) {
      vqtest::SendClick(vqtest::ClientToScreenPt(list.m_hWnd, item.CenterPoint()));
      vqtest::PumpFor(150);
      vqtest::SendKey(VK_F10, true);
    } else {
      vqtest::SendClick(vqtest::ClientToScreenPt(list.m_hWnd, item.CenterPoint()), true);
    }
    vqtest::PumpUntil([&] { return shown && !vqtest::FindWindowBy({L"#32768"}); }, 8000);
    vqtest::PumpFor(400);
    EXPECT_TRUE(shown) << (keyboard ? "Shift+F10" : "right click");
    return entries;
  };
  auto byText = [](const wchar_t* text) {
    return [text](const std::vector<OpenMenuEntry>& entries) -> const OpenMenuEntry* {
      for (const OpenMenuEntry& e : entries)
        if (e.text == text) return &e;
      return nullptr;
    };
  };
  auto texts = [](const std::vector<OpenMenuEntry>& entries) {
    std::vector<std::wstring> out;
    for (const OpenMenuEntry& e : entries) out.push_back(e.text);
    return out;
  };
  const std::vector<std::wstring> common = {
      L"&Undo\tCtrl+Z", L"&Redo\tCtrl+Y",     L"Cut\tCtrl+X",    L"Copy\tCtrl+C",       L"Paste\tCtrl+V",
      L"&Delete\tDel",  L"Select &All\tCtrl+A", L"Sort>By Order", L"Sort>By Name",      L"View>Big Icon",
      L"View>Small Icon", L"Edit XPath",       L"Contents Editor"};
  auto with = [&](const wchar_t* last) {
    std::vector<std::wstring> all = common;
    all.push_back(last);
    return all;
  };
  const std::wstring first = (LPCWSTR)list.GetItemText(0, 0);
  EXPECT_EQ(with(L"Add Pivot Dataset"), texts(menuOn(false, byText(L""), L"dataset_list_menu.png")));
  EXPECT_EQ(with(L"Add Pivot Dataset"), texts(menuOn(true, byText(L""))));

  // A pivot and a group dataset offer their own editors, which open.
  for (const wchar_t* type : {L"Pivot", L"Group"}) {
    Button(kDsAdd);
    EXPECT_EQ(1, ApplyInBar(L"DataObject", first.c_str()));
    EXPECT_EQ(1, ApplyInBar(L"DatasetType", type));
    const int last = list.GetItemCount() - 1;
    list.EnsureVisible(last, FALSE);
    SelectItem(last);
    dialogs.Clear();
    const std::wstring command = std::wstring(L"Edit ") + type + L" Dataset";
    // The menu is opened on the new dataset: it is the list's first item now.
    std::vector<OpenMenuEntry> entries;
    vqtest::CallLater(400, [&] {
      entries = OpenMenuEntries();
      const OpenMenuEntry* chosen = byText(command.c_str())(entries);
      if (chosen) ChooseWithKeys(*chosen);
      else vqtest::SendKey(VK_ESCAPE);
    });
    CRect item;
    list.GetItemRect(last, &item, LVIR_LABEL);
    vqtest::SendClick(vqtest::ClientToScreenPt(list.m_hWnd, item.CenterPoint()), true);
    vqtest::PumpUntil([&] { return !entries.empty() && !vqtest::FindWindowBy({L"#32768"}); }, 8000);
    vqtest::PumpUntil([&] { return !dialogs.Captions().empty(); }, 5000);
    EXPECT_EQ(with(command.c_str()), texts(entries)) << type;
    EXPECT_FALSE(dialogs.Captions().empty()) << command;
    ASSERT_TRUE(::IsWindow(page->m_hWnd));
  }
}
