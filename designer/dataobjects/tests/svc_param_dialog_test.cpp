// "Execute Business Service" driven by messages: the layout's input
// variables and input datasets are listed, a variable file saved on the
// Variables tab loads back, the Dataset tab lists the input datasets, and
// Execute hands back the edited request. Screenshot: nxd_execute_service.png
// in the program folder (the Dataset tab before Execute).
#include <gtest/gtest.h>
#include <VqTestSupport.h>

#include <filesystem>
#include <string>

#include "NxdSvcParamDlg.h"

namespace {

namespace fs = std::filesystem;

// The layout mixes what must be shown with what must not: q is left out for its Sql type and out1
// as an output, while in2 counts as input in spite of its capitals. Only in1 has a record, so the
// row grid has something to edit.
const wchar_t kLayout[] =
    L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><class2><member_var><var id=\"target\">orders</var>"
    L"<var id=\"q\" type=\"Sql\">SELECT 1</var><var id=\"mode\">fast</var></member_var>"
    L"<dataset id=\"in1\" io=\"input\"><colinfo id=\"id\" type=\"INT\" size=\"10\"/>"
    L"<record><id>7</id></record></dataset>"
    L"<dataset id=\"out1\" io=\"output\"><colinfo id=\"total\" type=\"DECIMAL\" size=\"18\"/></dataset>"
    L"<dataset id=\"in2\" io=\"INPUT\"><colinfo id=\"name\" type=\"STRING\" size=\"50\"/></dataset></class2>";

std::wstring Cell(QzGridWnd& g, int row, int col) { return (LPCWSTR)g.GetCellText(row, col); }

// BM_CLICK is sent, so the button's handler has returned before the messages it posted are pumped.
// The caller can read the grids right after this.
void Click(HWND dialog, UINT id) {
  ::SendMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
  vqtest::PumpFor(50);
}

TEST(SvcParamDialog, TheRequestIsEditedSavedLoadedAndExecuted) {
  const fs::path folder = fs::temp_directory_path() / L"nxd_svc_param_dialog";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::wstring varFile = (folder / L"request.var").wstring();

  CDlgSvcParam dialog;
  dialog.SetLayout(kLayout, 65001);
  // The chooser stands in for the file dialog, which would otherwise wait for a user. It gives the
  // same path for saving and loading on tab 0 and an empty one on other tabs. It holds varFile by
  // reference, so the path must outlive the dialog.
  dialog.SetFileChooser([&](BOOL, int tab) { return tab == 0 ? CString(varFile.c_str()) : CString(); });
  // A failed ASSERT in the callback leaves only the callback. This flag is set near its end and
  // tells the test that the steps before it were reached.
  bool checked = false;
  // The driver has to exist before DoModal, which does not return until the dialog closes; the
  // steps run while the dialog is open.
  vqtest::DialogDriver driver(
      vqtest::WindowQuery{L"#32770", L"Execute Business Service"},
      [&](HWND hwnd) {
        vqtest::PumpFor(100);
        QzGridWnd& vars = dialog.GetVariableGrid();
        ASSERT_EQ(3, vars.GetRowCount());  // the header and the two input variables
        EXPECT_EQ(L"target", Cell(vars, 1, 0));
        EXPECT_EQ(L"orders", Cell(vars, 1, 1));
        EXPECT_EQ(L"mode", Cell(vars, 2, 0));
        // Saved with an edited value, changed again, loaded back.
        vars.SetCellText(2, 1, L"slow");
        Click(hwnd, kSvcParamSave);
        EXPECT_TRUE(fs::exists(varFile));
        // The cell gets a third value after the save, so that "slow" in it afterwards can only
        // come from the file.
        vars.SetCellText(2, 1, L"other");
        Click(hwnd, kSvcParamLoad);
        EXPECT_EQ(L"slow", Cell(vars, 2, 1));
        // The Dataset tab: the input datasets, the first one shown with its row.
        dialog.SetTab(1);
        vqtest::PumpFor(50);
        HWND combo = ::GetDlgItem(hwnd, kSvcParamDatasets);
        EXPECT_EQ(2, (int)::SendMessageW(combo, CB_GETCOUNT, 0, 0));
        EXPECT_TRUE(::IsWindowEnabled(combo));
        EXPECT_TRUE(::IsWindowVisible(combo));
        EXPECT_FALSE(::IsWindowVisible(dialog.GetVariableGrid().m_hWnd));
        QzGridWnd& rows = dialog.GetRowGrid();
        ASSERT_EQ(2, rows.GetRowCount());
        EXPECT_EQ(L"id", std::wstring((LPCWSTR)rows.GetHeaderText(0)));
        EXPECT_EQ(L"7", Cell(rows, 1, 0));
        // The edit is made in the grid alone. That it reaches the dataset when Execute is clicked
        // is checked after DoModal, where the id must be 8 and no longer 7.
        rows.SetCellText(1, 0, L"8");
        vqtest::PumpFor(200);
        EXPECT_TRUE(vqtest::CaptureWindowPng(hwnd, (fs::current_path() / L"nxd_execute_service.png").wstring()));
        checked = true;
        Click(hwnd, kSvcParamExecute);
      },
      20000);
  ASSERT_EQ(IDOK, dialog.DoModal());
  EXPECT_TRUE(driver.Driven());
  EXPECT_TRUE(checked);
  // The results are read from the dialog object after its window is gone: "slow" is the value
  // loaded from the file, and "orders" went through saving and loading unchanged.
  EXPECT_EQ(std::wstring(L"slow"), dialog.GetVariables().GetSafeItem(L"mode").ToString().GetString());
  EXPECT_EQ(std::wstring(L"orders"), dialog.GetVariables().GetSafeItem(L"target").ToString().GetString());
  Qz_Dataset* in1 = dialog.GetDatasets().GetSafeItem(L"in1");
  ASSERT_NE(nullptr, in1);
  ASSERT_EQ(1, in1->GetRowCount());
  Qz_Variant id;
  in1->GetColumn(0, L"id", id);
  EXPECT_EQ(std::wstring(L"8"), id.ToString().GetString());
  EXPECT_EQ(nullptr, dialog.GetDatasets().GetSafeItem(L"out1"));
  fs::remove_all(folder);
}

TEST(SvcParamDialog, ALayoutThatDoesNotReadStillOpensEmptyAndCancelKeepsNothing) {
  CDlgSvcParam dialog;
  dialog.SetLayout(L"SELECT id FROM t", 65001);
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"Execute Business Service"}, [&](HWND hwnd) {
    vqtest::PumpFor(100);
    // The one row is the header: text that is not a layout gives no variables, and the dataset
    // list has nothing to choose and is disabled.
    EXPECT_EQ(1, dialog.GetVariableGrid().GetRowCount());
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, kSvcParamDatasets)));
    Click(hwnd, IDCANCEL);
  });
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_TRUE(driver.Driven());
  EXPECT_EQ(0, dialog.GetVariables().Count());
}

}  // namespace
