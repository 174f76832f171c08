// The Open Project dialog in its modal loop, driven by messages: the rows
// are the project list's in its order, the first one chosen at the start,
// a double click or OK gives the row's index; with no row chosen, or an
// empty list, OK keeps the dialog open.
#include "NxdDlgProjectOpen.h"
#include "NxdShellDialogsRes.h"

#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include <string>

namespace {

// MFC needs one application object; as a global it exists before the tests start.
class CProjectOpenTestApp : public CWinApp {
 public:
  CProjectOpenTestApp() : CWinApp(L"NxdProjectOpenTests") {}
};
CProjectOpenTestApp theApp;

// Keeps the trailing backslash, so a file name can be appended directly: "C:\t\a.exe" gives
// "C:\t\". Without a backslash, npos + 1 wraps to 0 and the result is empty.
std::wstring ExeFolder() {
  wchar_t exe[MAX_PATH];
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring path(exe);
  return path.substr(0, path.rfind(L'\\') + 1);
}

struct Project {
  const wchar_t* name;
  const wchar_t* folder;
  const wchar_t* description;
};
// Deliberately not in alphabetical order, so a list that sorted its rows would fail. The second
// project has an empty description, to check a blank cell.
const Project kProjects[] = {
    {L"Orders", L"C:\\work\\orders", L"order entry"},
    {L"Stock - PDA", L"D:\\stock", L""},
    {L"Alpha", L"C:\\", L"sorted last, shown last"},
};

void Fill(QzProjectList& list) {
  for (const Project& p : kProjects) {
    ProjectRecord* record = new ProjectRecord();
    record->m_strName = p.name;
    record->m_strFolder = p.folder;
    record->m_strDesc = p.description;
    list.Add(record);
  }
}

HWND ListOf(CDialog& dialog) { return ::GetDlgItem(dialog.m_hWnd, IDC_PROJECT_OPEN_LIST); }

// The buffer starts zeroed, so a cell that cannot be read comes back as an empty string; longer
// texts are cut at 259 characters.
std::wstring Cell(HWND list, int row, int column) {
  wchar_t text[260] = {};
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 260;
  ::SendMessageW(list, LVM_GETITEMTEXTW, row, (LPARAM)&item);
  return text;
}

// With -1 the state is cleared on all rows at once; with a row number that row gets selection and
// focus, and the others are not cleared here.
void Select(HWND list, int row) {
  LVITEMW state = {};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = row >= 0 ? LVIS_SELECTED | LVIS_FOCUSED : 0;
  ::SendMessageW(list, LVM_SETITEMSTATE, row, (LPARAM)&state);  // -1: every row
}

// Builds the notification the list would send its parent, so no mouse position is involved.
// SendMessage returns after the handler has run, so the answer has been given by then.
void DoubleClick(CDialog& dialog) {
  NMITEMACTIVATE hit = {};
  hit.hdr = {ListOf(dialog), (UINT_PTR)IDC_PROJECT_OPEN_LIST, (UINT)NM_DBLCLK};
  hit.iItem = (int)::SendMessageW(ListOf(dialog), LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
  dialog.SendMessage(WM_NOTIFY, IDC_PROJECT_OPEN_LIST, (LPARAM)&hit);
}

}  // namespace

// Checks the row building alone, without a window.
TEST(ProjectOpenRows, OneRowPerProjectInTheListsOrder) {
  QzProjectList list;
  Fill(list);
  std::vector<NxdProjectOpenRow> rows = NxdProjectOpenRows(list);
  ASSERT_EQ(3u, rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_STREQ(kProjects[i].name, rows[i].name);
    EXPECT_STREQ(kProjects[i].folder, rows[i].folder);
    EXPECT_STREQ(kProjects[i].description, rows[i].description);
  }
  QzProjectList empty;
  EXPECT_TRUE(NxdProjectOpenRows(empty).empty());
}

TEST(ProjectOpenDialog, ADoubleClickOrOkGivesTheRowsIndex) {
  QzProjectList list;
  Fill(list);
  struct Case {
    int row;           // the row chosen before the answer
    bool doubleClick;  // else OK
  } cases[] = {{2, true}, {1, false}, {0, false}};
  for (const Case& c : cases) {
    CDlgProjectOpen dialog(list, nullptr);
    // Filled while the dialog is up and compared after DoModal, when its window and list are gone.
    std::wstring headers[3], first[3];
    int rows = -1, selectedAtStart = -1;
    // Shared with the delayed callback, which may run after this pass of the loop has ended. It
    // looks at this flag first and leaves the dialog, captured by reference, alone once the flag
    // is false.
    auto running = std::make_shared<bool>(true);
    // Set up before DoModal, which does not return until the dialog ends; the callback then runs
    // inside its message loop.
    vqtest::CallWhenShown([&] { return dialog.m_hWnd; }, [&](HWND) {
      HWND grid = ListOf(dialog);
      rows = (int)::SendMessageW(grid, LVM_GETITEMCOUNT, 0, 0);
      selectedAtStart = (int)::SendMessageW(grid, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
      HWND header = (HWND)::SendMessageW(grid, LVM_GETHEADER, 0, 0);
      for (int column = 0; column < 3; ++column) {
        wchar_t text[64] = {};
        HDITEMW item = {};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        ::SendMessageW(header, HDM_GETITEMW, column, (LPARAM)&item);
        headers[column] = text;
        // Row 1 is the project with the empty description.
        first[column] = Cell(grid, 1, column);
      }
      // One case is enough for the picture, which has a fixed file name.
      if (c.row == 2) vqtest::CaptureWindowPng(dialog.m_hWnd, ExeFolder() + L"project_open_dialog.png");
      // The first row is selected from the start. Clearing it makes sure that the row of this case
      // is the one OnOK finds.
      Select(grid, -1);
      Select(grid, c.row);
      if (c.doubleClick) DoubleClick(dialog);
      else dialog.SendMessage(WM_COMMAND, IDOK, 0);
      // Keeps a failure from hanging the run: if the answer did not close the dialog, it ends with
      // IDABORT after 1500 ms and the IDOK check below fails.
      vqtest::CallLater(1500, [&dialog, running] {
        if (*running && dialog.m_hWnd) dialog.EndDialog(IDABORT);  // the answer was not taken
      });
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    *running = false;
    EXPECT_EQ(c.row, dialog.GetChosen());
    EXPECT_EQ(3, rows);
    EXPECT_EQ(0, selectedAtStart) << "the first project is chosen at the start";
    EXPECT_EQ(L"Name", headers[0]);
    EXPECT_EQ(L"Working Folder", headers[1]);
    EXPECT_EQ(L"Description", headers[2]);
    EXPECT_EQ(L"Stock - PDA", first[0]);
    EXPECT_EQ(L"D:\\stock", first[1]);
    EXPECT_EQ(L"", first[2]);
    vqtest::PumpFor(1300);  // the guard of this case passes
  }
}

// Covers both ways to have no selection: a list with no rows, and three rows with the selection
// taken away.
TEST(ProjectOpenDialog, OkWithoutAChosenRowKeepsTheDialogOpen) {
  for (bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "an empty list" : "no row chosen");
    QzProjectList list;
    if (!empty) Fill(list);
    CDlgProjectOpen dialog(list, nullptr);
    bool open = false;
    int rows = -1;
    auto running = std::make_shared<bool>(true);
    vqtest::CallWhenShown([&] { return dialog.m_hWnd; }, [&](HWND) {
      rows = (int)::SendMessageW(ListOf(dialog), LVM_GETITEMCOUNT, 0, 0);
      // Matters for the filled list, where FillList has selected the first row; without this OK
      // would accept project 0.
      Select(ListOf(dialog), -1);
      dialog.SendMessage(WM_COMMAND, IDOK, 0);
      // A turn of the loop later the dialog is still there.
      vqtest::CallLater(300, [&dialog, &open, running] {
        // A dialog that wrongly closed on OK has already returned from DoModal, so its locals must
        // not be touched; open then stays false and the test fails.
        if (!*running) return;
        open = dialog.m_hWnd && ::IsWindowVisible(dialog.m_hWnd);
        // Cancel ends the modal loop, and the IDCANCEL result shows that the earlier OK was not
        // the answer.
        if (dialog.m_hWnd) dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
      });
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    *running = false;
    EXPECT_TRUE(open);
    EXPECT_EQ(empty ? 0 : 3, rows);
    // A refused OK must leave the index at its starting value.
    EXPECT_EQ(-1, dialog.GetChosen());
  }
}
