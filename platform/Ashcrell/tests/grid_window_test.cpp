// The grid in a window, driven by messages: editing with its refusals and
// notifications, check boxes, choice lists, the drag start with the selected
// range, header selection, the window classes, virtual mode.
#include "grid_test_host.h"

#include <gtest/gtest.h>

using namespace gridtest;

namespace {

// MFC keeps its module state in one CWinApp object, which registers itself when constructed. At
// namespace scope it exists before a test body asks MFC to register a window class.
class CGridTestApp : public CWinApp {
 public:
  CGridTestApp() : CWinApp(L"GridTests") {}
};
CGridTestApp theApp;

// Column indices in the order of kColumns; the two lists must be changed together. kAct is the
// last column, which the End key test counts on.
enum { kName, kKind, kNote, kUse, kAct };

// Title, cell type, style and width of each column. The widths add up to 420, which fits the 522
// pixels the grid is given, so the tests can click any column without scrolling sideways.
const grid_header_info_ kColumns[] = {
    {L"Name", QZGC_TEXT, QZGS_PLAIN, 110}, {L"Kind", QZGC_CHOICE, QZGS_SORTED, 90},
    {L"Note", QZGC_TEXT, QZGS_PLAIN, 110}, {L"Use", QZGC_TEXT, QZGS_CHECK, 50},
    {L"Act", QZGC_TEXT, QZGS_BUTTON, 60},
};

// Each test starts from a header in row 0 and data rows 1 to 6, with "Alpha" chosen as the kind,
// an empty note and an empty log. The mouse and key helpers post real messages and pump them, so
// an action has been handled by the time the next check reads the grid.
class Grid : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // A fatal failure here makes gtest skip the test body, so no test runs on a half-built grid;
    // TearDown still runs.
    ASSERT_TRUE(owner.Open());
    ASSERT_TRUE(grid.Create(CRect(8, 8, 530, 370), &owner, 100));
    ASSERT_TRUE(grid.InitHeader(kColumns, 5));
    for (int i = 1; i <= 6; ++i) {
      int row = grid.RowAdd();
      // The header takes row 0, so the first added row must be 1. The tests use these numbers
      // directly.
      ASSERT_EQ(i, row);
      grid.SetCellText(row, kName, (L"name" + std::to_wstring(i)).c_str());
      for (const wchar_t* e : {L"gamma", L"Alpha", L"beta"}) grid.AddComboString(row, kKind, e);
      grid.SelectComboString(row, kKind, L"alpha");
      grid.SetCellText(row, kAct, L"...");
    }
    ::SetForegroundWindow(owner.m_hWnd);
    // Key and Type post to whatever window has the focus, so it must lie in the grid before a test
    // begins.
    grid.SetFocus();
    // Pending activation, focus and paint messages are handled before the log is cleared;
    // otherwise their notifications could end up in a test's expected log.
    vqtest::PumpFor(50);
    owner.log.clear();
  }
  void TearDown() override
  {
    // Destroying the owner window destroys its child grid too, while both C++ objects still exist.
    owner.DestroyWindow();
    // Frees the temporary CWnd wrappers MFC makes for foreign handles, which its idle processing
    // would normally do.
    AfxDeleteTempMaps();
  }

  HWND CellWnd() { return grid.GetCellWnd()->GetSafeHwnd(); }
  CPoint Centre(int row, int col)
  {
    CRect r;
    EXPECT_TRUE(grid.GetCellRect(row, col, &r));
    return r.CenterPoint();
  }
  // Sends one mouse message to the middle of a cell, shifted by offset pixels; the drag test uses
  // the offset to stay within the drag distance or go past it.
  void Mouse(UINT msg, int row, int col, WPARAM keys = 0, CPoint offset = CPoint(0, 0))
  {
    CPoint p = Centre(row, col) + offset;
    vqtest::PostMouse(CellWnd(), msg, p, keys);
    vqtest::PumpFor(20);
  }
  void Click(int row, int col, WPARAM keys = 0)
  {
    // As in real input, the button flag is set on the press and absent on the release; keys adds
    // MK_SHIFT or MK_CONTROL to both.
    Mouse(WM_LBUTTONDOWN, row, col, MK_LBUTTON | keys);
    Mouse(WM_LBUTTONUP, row, col, keys);
  }
  void Key(UINT vk)
  {
    // The focus is looked up at each call, so the same helper reaches the cell window before an
    // edit and the in-place editor during one.
    vqtest::PostKey(::GetFocus(), vk);
    vqtest::PumpFor(30);
  }
  void Type(const std::wstring& text)
  {
    // Characters go one at a time with the focus read anew, because the first may open an editor
    // and the rest must reach that editor.
    for (wchar_t c : text) {
      vqtest::PostChars(::GetFocus(), std::wstring(1, c));
      vqtest::PumpFor(15);
    }
  }
  // Builds the expected log. Event's comparison looks at code, row and column only, so the flags
  // and text written in these lists are not checked; tests that care read them from the log entry.
  std::vector<Event> Log(std::initializer_list<Event> events) { return std::vector<Event>(events); }

  Owner owner;
  TestGrid grid;
};

TEST_F(Grid, WindowClassesAndFocusWindow)
{
  EXPECT_EQ(L"Ashcrell.GridWnd", vqtest::ClassOf(grid.m_hWnd));
  EXPECT_EQ(grid.m_hWnd, ::GetParent(CellWnd()));
  EXPECT_EQ(CellWnd(), ::GetFocus());
  EXPECT_EQ(L"ProfUIS-ScrollItemWindow", vqtest::ClassOf(::GetFocus()));
  // Focus given to the grid window goes on to the cell window.
  owner.SetFocus();
  // The focus was first moved to the owner, so the next check cannot pass on the focus left by
  // SetUp.
  grid.SetFocus();
  EXPECT_EQ(CellWnd(), ::GetFocus());
  // The header row holds the titles.
  EXPECT_EQ(1, grid.GetFixedRowCount());
  EXPECT_EQ(CString(L"Kind"), grid.GetCellText(0, kKind));
  EXPECT_EQ(CString(L"Kind"), grid.GetHeaderText(kKind));
}

TEST_F(Grid, BeginEditRefused)
{
  grid.FocusSet(2, kName);
  // A nonzero answer to QZGN_BEGINEDIT refuses the edit. F2, a typed letter and a double click
  // must each ask, hence at least three log entries.
  owner.answer = [](int code, NM_GRIDVIEW*) -> LRESULT { return code == QZGN_BEGINEDIT ? 1 : 0; };
  Key(VK_F2);
  Type(L"z");
  Mouse(WM_LBUTTONDBLCLK, 2, kName);
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(CellWnd(), ::GetFocus());
  EXPECT_EQ(CString(L"name2"), grid.GetCellText(2, kName));
  ASSERT_GE(owner.log.size(), 3u);
  EXPECT_EQ((Event{QZGN_BEGINEDIT, 2, kName, 0, L""}), owner.log[0]);

  owner.answer = nullptr;
  owner.log.clear();
  Key(VK_F2);
  ASSERT_TRUE(grid.IsEditing());
  EXPECT_EQ(L"Edit", vqtest::ClassOf(::GetFocus()));
  EXPECT_TRUE(::IsChild(CellWnd(), ::GetFocus()));
  EXPECT_EQ(L"name2", vqtest::WindowText(::GetFocus()));
  EXPECT_EQ(Log({{QZGN_BEGINEDIT, 2, kName, 0, L""}}), owner.log);
  // Escape cancels: no end notification, the text stays.
  Type(L"zz");
  Key(VK_ESCAPE);
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(CellWnd(), ::GetFocus());
  EXPECT_EQ(CString(L"name2"), grid.GetCellText(2, kName));
  // Still the single entry from opening the editor, so Escape sent neither an end notification nor
  // a cell change.
  EXPECT_EQ(1u, owner.log.size());
}

TEST_F(Grid, EndEditRefusedRestoresTheOldText)
{
  grid.FocusSet(3, kNote);
  // Setting a text from code is silent: the exact log below holds no QZGM_CELLCHANGED for it.
  grid.SetCellText(3, kNote, L"old");
  // Here -1 refuses the new text. The editor closes all the same, and no cell-changed message
  // follows.
  owner.answer = [](int code, NM_GRIDVIEW*) -> LRESULT { return code == QZGN_ENDEDIT ? -1 : 0; };
  Type(L"new");
  ASSERT_TRUE(grid.IsEditing());
  Key(VK_RETURN);
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(CString(L"old"), grid.GetCellText(3, kNote));
  ASSERT_EQ(Log({{QZGN_BEGINEDIT, 3, kNote, 0, L""}, {QZGN_ENDEDIT, 3, kNote, 0, L""}}), owner.log)
      << Describe(owner.log);
  // The typed text replaced the old one instead of extending it, and the owner saw it even though
  // it was then refused.
  EXPECT_EQ(L"new", owner.log[1].text);
  EXPECT_EQ((DWORD)QZGN_FLAG_BYKEY, owner.log[1].flags & QZGN_FLAG_BYKEY);
}

TEST_F(Grid, TypedChangeSendsEndEditCellChangedThenSelection)
{
  grid.FocusSet(1, kName);
  Type(L"xyz");
  Key(VK_TAB);
  EXPECT_EQ(CString(L"xyz"), grid.GetCellText(1, kName));
  // The owner can still refuse at QZGN_ENDEDIT, so it comes before the cell change; the move to
  // the next column comes last. QZGM_CELLCHANGED is a separate message, but the owner logs it in
  // the same list, which lets the order be compared.
  EXPECT_EQ(Log({{QZGN_BEGINEDIT, 1, kName, 0, L""},
                 {QZGN_ENDEDIT, 1, kName, 0, L""},
                 {kChanged, 1, kName, 0, L""},
                 {QZGN_SELCHANGING, 1, kKind, 0, L""},
                 {QZGN_SELCHANGED, 1, kKind, 0, L""}}),
            owner.log)
      << Describe(owner.log);
  EXPECT_EQ((QzCellPos{1, kKind}), grid.GetFocusCell());

  // Ended by a click on another cell: not by a key; the selection follows.
  owner.log.clear();
  // FocusSet moves the focus without notifying the owner, so the log below starts with the edit.
  grid.FocusSet(4, kNote);
  Type(L"q");
  Click(5, kNote);
  EXPECT_EQ(CString(L"q"), grid.GetCellText(4, kNote));
  ASSERT_EQ(Log({{QZGN_BEGINEDIT, 4, kNote, 0, L""},
                 {QZGN_ENDEDIT, 4, kNote, 0, L""},
                 {kChanged, 4, kNote, 0, L""},
                 {QZGN_SELCHANGING, 5, kNote, 0, L""},
                 {QZGN_SELCHANGED, 5, kNote, 0, L""}}),
            owner.log)
      << Describe(owner.log);
  EXPECT_EQ(0u, owner.log[1].flags & QZGN_FLAG_BYKEY);

  // A commit that changes nothing sends no cell-changed message.
  owner.log.clear();
  // The click left the focus on row 5, whose note is empty. F2 and Return commit that same empty
  // text: the owner is still asked, but nothing else is sent, and Return does not move the focus.
  Key(VK_F2);
  Key(VK_RETURN);
  EXPECT_EQ(Log({{QZGN_BEGINEDIT, 5, kNote, 0, L""}, {QZGN_ENDEDIT, 5, kNote, 0, L""}}), owner.log)
      << Describe(owner.log);
}

TEST_F(Grid, SelectionChangeRefused)
{
  grid.FocusSet(1, kName);
  owner.answer = [](int code, NM_GRIDVIEW*) -> LRESULT { return code == QZGN_SELCHANGING ? 1 : 0; };
  Click(4, kNote);
  Key(VK_DOWN);
  EXPECT_EQ((QzCellPos{1, kName}), grid.GetFocusCell());
  EXPECT_TRUE(grid.IsCellSelected(1, kName));
  EXPECT_FALSE(grid.IsCellSelected(4, kNote));
  // The Down key asks for row 2, not row 5, which shows that the refused click left the focus on
  // row 1.
  EXPECT_EQ(Log({{QZGN_SELCHANGING, 4, kNote, 0, L""}, {QZGN_SELCHANGING, 2, kName, 0, L""}}), owner.log)
      << Describe(owner.log);
}

TEST_F(Grid, CheckToggledBySpaceAndClick)
{
  grid.FocusSet(2, kUse);
  Key(VK_SPACE);
  EXPECT_TRUE(grid.GetCellCheck(2, kUse));
  EXPECT_EQ(Log({{QZGN_CHECKCHANGED, 2, kUse, 0, L""}, {kChanged, 2, kUse, 0, L""}}), owner.log)
      << Describe(owner.log);
  Key(VK_SPACE);
  EXPECT_FALSE(grid.GetCellCheck(2, kUse));
  // One click both moves the focus and toggles the box, so the F2 and Space below act on row 3.
  Click(3, kUse);
  EXPECT_TRUE(grid.GetCellCheck(3, kUse));
  // No editor opens on a check box; a read-only grid does not toggle.
  Key(VK_F2);
  EXPECT_FALSE(grid.IsEditing());
  grid.SetReadOnly(TRUE);
  owner.log.clear();
  Key(VK_SPACE);
  EXPECT_TRUE(grid.GetCellCheck(3, kUse));
  EXPECT_TRUE(owner.log.empty()) << Describe(owner.log);
}

TEST_F(Grid, ButtonCellReportsItsClick)
{
  Click(4, kAct);
  grid.FocusSet(5, kAct);
  Key(VK_SPACE);
  // Moving the focus by a click logs selection notifications as well, so only the button clicks
  // are picked out for comparison.
  std::vector<Event> clicks;
  for (const Event& e : owner.log)
    if (e.code == QZGN_BUTTONCLICK) clicks.push_back(e);
  EXPECT_EQ(Log({{QZGN_BUTTONCLICK, 4, kAct, 0, L""}, {QZGN_BUTTONCLICK, 5, kAct, 0, L""}}), clicks)
      << Describe(owner.log);
  EXPECT_EQ(CString(L"..."), grid.GetCellText(4, kAct));
}

TEST_F(Grid, ChoiceSelectedByText)
{
  // Sorted entries whatever the order of adding; selection by text in any case.
  EXPECT_EQ(3, grid.GetComboCount(1, kKind));
  EXPECT_EQ(CString(L"Alpha"), grid.GetComboString(1, kKind, 0));
  EXPECT_EQ(CString(L"gamma"), grid.GetComboString(1, kKind, 2));
  EXPECT_EQ(CString(L"Alpha"), grid.GetCellText(1, kKind));
  // The return value is the index in the sorted list: Alpha 0, beta 1, gamma 2. An unknown text
  // gives -1 and leaves the cell as it was.
  EXPECT_EQ(1, grid.SelectComboString(1, kKind, L"BETA"));
  EXPECT_EQ(CString(L"beta"), grid.GetCellText(1, kKind));
  EXPECT_EQ(-1, grid.SelectComboString(1, kKind, L"delta"));
  EXPECT_EQ(CString(L"beta"), grid.GetCellText(1, kKind));

  // The in-place list shows the entries with the cell's own selected.
  grid.FocusSet(1, kKind);
  Key(VK_F2);
  ASSERT_TRUE(grid.IsEditing());
  HWND list = ::GetFocus();
  ASSERT_EQ(L"ComboBox", vqtest::ClassOf(list));
  EXPECT_EQ(3, (int)::SendMessageW(list, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(1, (int)::SendMessageW(list, CB_GETCURSEL, 0, 0));
  // Down moves the list from beta (1) to gamma (2), and Return commits it.
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(CString(L"gamma"), grid.GetCellText(1, kKind));
  EXPECT_EQ(Log({{QZGN_BEGINEDIT, 1, kKind, 0, L""}, {QZGN_ENDEDIT, 1, kKind, 0, L""}, {kChanged, 1, kKind, 0, L""}}),
            owner.log)
      << Describe(owner.log);

  // A typed letter opens the list on the first entry that begins with it.
  Type(L"a");
  ASSERT_TRUE(grid.IsEditing());
  // The cell holds gamma, yet the letter selects Alpha at index 0; Escape then drops that choice.
  EXPECT_EQ(0, (int)::SendMessageW(::GetFocus(), CB_GETCURSEL, 0, 0));
  Key(VK_ESCAPE);
  EXPECT_EQ(CString(L"gamma"), grid.GetCellText(1, kKind));
}

TEST_F(Grid, DraggingTheSelectionPostsItsRange)
{
  grid.EnableDragAndDrop(1);
  Click(1, kName);
  Click(3, kNote, MK_SHIFT);
  // Rows 1 to 3 by columns 0 to 2 make nine cells.
  EXPECT_EQ(9, grid.GetSelectedCount());
  QzCellRange range = grid.GetSelectedRange();
  EXPECT_EQ(1, range.minRow);
  EXPECT_EQ(3, range.maxRow);
  // Six pixels more than the system's drag width, so the second move is past the threshold
  // whatever the user's setting.
  int dist = ::GetSystemMetrics(SM_CXDRAG) + 6;
  // Within the drag distance nothing starts; past it the range is posted.
  Mouse(WM_LBUTTONDOWN, 2, kKind, MK_LBUTTON);
  // A press inside the selection must not change it yet, since it may be the start of a drag.
  EXPECT_EQ(QZGRID_MOUSE_PREPARE_DRAG, grid.GetMouseMode());
  Mouse(WM_MOUSEMOVE, 2, kKind, MK_LBUTTON, CPoint(1, 0));
  EXPECT_EQ(0, grid.drags);
  Mouse(WM_MOUSEMOVE, 2, kKind, MK_LBUTTON, CPoint(dist, 0));
  // The range arrives as a posted message after the mouse move, so the test waits for it, for at
  // most two seconds.
  vqtest::PumpUntil([&] { return grid.drags > 0; }, 2000);
  ASSERT_EQ(1, grid.drags);
  // The column is in the low word and the row in the high word, the reverse of QZGM_CELLCHANGED.
  // The first corner is column 0, row 1; the last is column 2, row 3.
  EXPECT_EQ(MAKEWPARAM(kName, 1), grid.dragFirst);
  EXPECT_EQ(MAKELPARAM(kNote, 3), grid.dragLast);
  Mouse(WM_LBUTTONUP, 2, kKind);
  // After a drag the release keeps all nine cells, unlike the press and release without a move
  // below.
  EXPECT_EQ(9, grid.GetSelectedCount());

  // A press on a selected cell that does not move selects that cell only.
  Mouse(WM_LBUTTONDOWN, 2, kKind, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, 2, kKind);
  EXPECT_EQ(1, grid.GetSelectedCount());
  EXPECT_EQ(1, grid.drags);
}

TEST_F(Grid, HeaderClicksSelectWholeLines)
{
  grid.SetColumnHeaderSelect(TRUE);
  Click(0, kNote);
  // The six data rows are counted; the header cell is not.
  EXPECT_EQ(6, grid.GetSelectedCount());
  for (int r = 1; r <= 6; ++r) EXPECT_TRUE(grid.IsCellSelected(r, kNote));
  EXPECT_EQ((QzCellPos{1, kNote}), grid.GetFocusCell());
  // Without the setting a header click selects nothing new.
  grid.SetColumnHeaderSelect(FALSE);
  Click(0, kName);
  EXPECT_EQ(6, grid.GetSelectedCount());

  // Ctrl adds a cell to the selection; the count is of distinct cells.
  Click(2, kNote, MK_CONTROL);
  Click(2, kName, MK_CONTROL);
  // The note in row 2 was already selected with its column. Ctrl neither removes it nor counts it
  // twice, so six cells plus the new one make seven.
  EXPECT_EQ(7, grid.GetSelectedCount());

  ASSERT_TRUE(grid.SetFixedColumnCount(1));
  grid.SetRowHeaderSelect(TRUE);
  vqtest::PumpFor(20);
  Click(4, kName);
  // Column 0 is now a fixed row header, so its click replaces the selection with the other four
  // cells of row 4.
  EXPECT_EQ(4, grid.GetSelectedCount());
  EXPECT_FALSE(grid.IsCellSelected(4, kName));
  EXPECT_TRUE(grid.IsCellSelected(4, kAct));
}

TEST_F(Grid, KeysSkipHiddenRowsAndColumns)
{
  // A height or width of 0 hides the line; GetCellRect then returns FALSE and the arrow keys step
  // over it, such as Down from row 1 to row 3.
  ASSERT_TRUE(grid.SetRowHeight(2, 0));
  ASSERT_TRUE(grid.SetColumnWidth(kKind, 0));
  vqtest::PumpFor(20);
  grid.FocusSet(1, kName);
  CRect r;
  EXPECT_FALSE(grid.GetCellRect(2, kName, &r));
  Key(VK_DOWN);
  EXPECT_EQ((QzCellPos{3, kName}), grid.GetFocusCell());
  Key(VK_RIGHT);
  EXPECT_EQ((QzCellPos{3, kNote}), grid.GetFocusCell());
  Key(VK_END);
  EXPECT_EQ((QzCellPos{3, kAct}), grid.GetFocusCell());
  Key(VK_HOME);
  EXPECT_EQ((QzCellPos{3, kName}), grid.GetFocusCell());
  Key(VK_UP);
  EXPECT_EQ((QzCellPos{1, kName}), grid.GetFocusCell());
}

TEST_F(Grid, NumberAndPasswordCells)
{
  grid.SetCellType(2, kNote, QZGC_NUMBER);
  grid.SetCellType(3, kNote, QZGC_PASSWORD);
  grid.FocusSet(2, kNote);
  Type(L"x");
  EXPECT_FALSE(grid.IsEditing());
  // The minus sign opens the editor, the letter is dropped, and so is the second decimal point,
  // which leaves -12.53.
  Type(L"-1a2.5.3");
  Key(VK_RETURN);
  EXPECT_EQ(CString(L"-12.53"), grid.GetCellText(2, kNote));
  grid.FocusSet(3, kNote);
  Type(L"pw");
  ASSERT_TRUE(grid.IsEditing());
  // Only the display is masked; the cell's text stays readable to the program, as the check after
  // the commit shows.
  EXPECT_EQ(L'*', (wchar_t)::SendMessageW(::GetFocus(), EM_GETPASSWORDCHAR, 0, 0));
  Key(VK_RETURN);
  EXPECT_EQ(CString(L"pw"), grid.GetCellText(3, kNote));
}

TEST_F(Grid, Screenshot)
{
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2));
  images.Add(::LoadIconW(nullptr, IDI_INFORMATION));
  images.Add(::LoadIconW(nullptr, IDI_WARNING));
  grid.SetImageList(&images);
  grid.SetItemImage(1, kName, 0);
  grid.SetItemImage(2, kName, 1);
  grid.SetCellCheck(2, kUse, TRUE);
  grid.SetCellType(4, kNote, QZGC_PASSWORD);
  grid.SetCellText(4, kNote, L"secret");
  grid.SetCellType(5, kNote, QZGC_NUMBER);
  grid.SetCellText(5, kNote, L"1234.5");
  grid.SetCellBkColor(6, kNote, RGB(255, 240, 200));
  grid.SetCellText(6, kNote, L"coloured");
  grid.FocusSet(3, kKind);
  grid.SetSelectedRange(3, kKind, 4, kNote);
  vqtest::PumpFor(100);
  EXPECT_TRUE(vqtest::CaptureWindowPng(owner.m_hWnd, L"tests\\grid_cells.png"));
  // The image list is local to this test, while the grid lives until TearDown, so the grid must
  // let go of it first.
  grid.SetImageList(nullptr);
}

// ---------------------------------------------------------------- virtual mode

TEST(GridVirtual, TextsComeFromTheOwnerForVisibleCellsOnly)
{
  Owner owner;
  ASSERT_TRUE(owner.Open());
  TestGrid grid;
  ASSERT_TRUE(grid.Create(CRect(8, 8, 530, 370), &owner, 101));
  grid.SetVirtualMode(TRUE);
  for (int c = 0; c < 3; ++c) grid.InsertColumn((L"C" + std::to_wstring(c)).c_str(), 100);
  grid.SetFixedRowCount(1);
  // One header row and 100000 data rows, so the last row has index 100000.
  ASSERT_TRUE(grid.SetRowCount(100001));
  EXPECT_EQ(100001, grid.GetRowCount());
  grid.UpdateWindow();
  vqtest::PumpFor(50);
  // The first paint is already done; clearing the records makes the checks count exactly one
  // forced repaint.
  owner.asked.clear();
  owner.hints.clear();
  grid.GetCellWnd()->Invalidate();
  grid.GetCellWnd()->UpdateWindow();
  ASSERT_FALSE(owner.asked.empty());
  int visible = 0;
  for (auto& a : owner.asked) {
    EXPECT_GE(a.first, 1);
    EXPECT_LT(a.first, 30);
    visible = std::max(visible, a.first);
  }
  // Rows start at 1, so the highest row asked for is also the number of rows shown. With three
  // columns, 15 visible rows would mean 45 requests, one per cell.
  EXPECT_EQ((size_t)(visible * 3), owner.asked.size());
  // One hint of the range before the texts, one of -1s after.
  ASSERT_EQ(2u, owner.hints.size());
  EXPECT_EQ(1, owner.hints[0].nFirstRow);
  EXPECT_EQ(visible, owner.hints[0].nLastRow);
  EXPECT_EQ(0, owner.hints[0].nFirstColumn);
  EXPECT_EQ(2, owner.hints[0].nLastColumn);
  EXPECT_EQ(-1, owner.hints[1].nFirstRow);
  EXPECT_EQ(-1, owner.hints[1].nLastColumn);
  EXPECT_EQ(CString(L"C1"), grid.GetCellText(0, 1));
  // A row out of view is fetched from the owner on demand; the owner makes up "row:col" when it
  // holds no text.
  EXPECT_EQ(CString(L"777:2"), grid.GetCellText(777, 2));

  // The last row scrolled into view; only rows near the end are asked.
  ASSERT_TRUE(grid.EnsureVisible(100000, 0));
  owner.asked.clear();
  grid.GetCellWnd()->UpdateWindow();
  ASSERT_FALSE(owner.asked.empty());
  EXPECT_GT(grid.GetTopRow(), 99950);
  for (auto& a : owner.asked) EXPECT_GE(a.first, grid.GetTopRow());

  // An edit hands the text to the owner.
  owner.keepEdits = true;
  grid.SetFocus();
  grid.FocusSet(100000, 1);
  vqtest::PostChars(::GetFocus(), L"v");
  vqtest::PumpFor(30);
  vqtest::PostKey(::GetFocus(), VK_RETURN);
  vqtest::PumpFor(30);
  // Without the stored edit the owner would answer "100000:1", so this text proves that the edit
  // reached it.
  EXPECT_EQ(CString(L"v"), grid.GetCellText(100000, 1));
  // There is no fixture here, so the test destroys its own window.
  owner.DestroyWindow();
}

}  // namespace

// The header only declares this map, so one source file must define it. The entry routes the
// posted drag start to the recording handler; without it the drag count would stay 0.
BEGIN_MESSAGE_MAP(gridtest::TestGrid, QzGridWnd)
  ON_MESSAGE(QZGM_BEGINDRAG, &gridtest::TestGrid::OnStartDrag)
END_MESSAGE_MAP()
