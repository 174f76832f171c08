// The variable dialog in list mode (the application group editor's list of
// names and values), run modally and driven from inside its loop: new rows
// start empty, a refused or taken ID is put back, Enter on the grid edits
// instead of closing, and OK hands back the rows with an ID.
#include <VqTestSupport.h>
#include <gtest/gtest.h>

#include "CDlgNewGlobalVar.h"

namespace {

vqtest::WindowQuery VariableDialog() {
  vqtest::WindowQuery q;
  q.caption = L"Edit Variable";
  return q;
}

void Click(HWND dialog, int id) {
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, id));
}

// Types text into the cell's editor and commits it as Enter would.
void TypeInto(QzGridWnd& grid, int row, int col, const wchar_t* text) {
  grid.SetFocus();
  grid.FocusSet(row, col);
  ASSERT_TRUE(grid.EditCell(row, col));
  CWnd* edit = grid.GetEditWnd();
  ASSERT_NE(nullptr, edit);
  ::SetWindowTextW(edit->m_hWnd, text);
  grid.EndEditing(TRUE);
}

TEST(GlobalVarDialog, ListModeEditsTheCallersList) {
  CDlgNewGlobalVar dialog(nullptr, nullptr);
  dialog.m_bListMode = 1;
  dialog.m_varList.AddStr(L"first", L"1");
  dialog.m_varList.AddStr(L"second", L"2");
  CString added, refused, taken;
  int columns = 0;
  bool editsOnEnter = false, openAfterEnter = false;
  vqtest::DialogDriver driver(VariableDialog(), [&](HWND w) {
    QzGridWnd& grid = dialog.m_grid;
    const int first = grid.GetFixedRowCount();
    columns = grid.GetColumnCount();
    Click(w, IDC_GLOBALVAR_ADD);
    grid.EndEditing(TRUE);
    const int row = grid.GetRowCount() - 1;
    added = grid.GetCellText(row, 0);
    TypeInto(grid, first, 0, L"1bad");
    refused = grid.GetCellText(first, 0);
    TypeInto(grid, first, 0, L"SECOND");
    taken = grid.GetCellText(first, 0);
    TypeInto(grid, row, 0, L"third");
    TypeInto(grid, row, 1, L"3");
    // a row left without an ID is not handed back
    Click(w, IDC_GLOBALVAR_ADD);
    grid.EndEditing(TRUE);
    grid.SetFocus();
    grid.FocusSet(first, 1);
    ::PostMessageW(grid.GetCellWnd()->m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    // the dialog's own loop takes the key
    vqtest::CallLater(300, [&, w] {
      editsOnEnter = dialog.m_grid.IsEditing() != FALSE;
      openAfterEnter = ::IsWindowVisible(w) != FALSE;
      dialog.m_grid.EndEditing(FALSE);
      ::PostMessageW(w, WM_COMMAND, IDOK, 0);
    });
  });
  ASSERT_EQ(IDOK, dialog.DoModal());
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_EQ(2, columns);
  EXPECT_EQ(CString(), added) << "a new row of a list starts empty";
  EXPECT_EQ(CString(L"first"), refused);
  EXPECT_EQ(CString(L"first"), taken);
  EXPECT_TRUE(editsOnEnter);
  EXPECT_TRUE(openAfterEnter);
  ASSERT_EQ(3, dialog.m_varList.GetCount());
  EXPECT_STREQ(L"first", dialog.m_varList.Id(0).GetString());
  EXPECT_STREQ(L"second", dialog.m_varList.Id(1).GetString());
  EXPECT_STREQ(L"third", dialog.m_varList.Id(2).GetString());
  EXPECT_STREQ(L"3", dialog.m_varList.GetSafeItem(2).ToString().GetString());
}

}  // namespace
