// The ClearCase adaptor's dialogs driven by mouse clicks under Xvfb: the
// check-out dialog's reserve boxes, the check-in dialog's "Differences.."
// and "Sellect All". A screenshot of the check-out dialog.
#include "cc_test_support.h"
#include "CcResource.h"

#include <mfclayer.h>

using namespace cctest;

namespace {

// Plays the user in two modal dialogs and checks how their controls react. Each test names a
// window title and a callback with OnWindow before it calls the adaptor, since that call does not
// return until the dialog closes. The callback clicks, appends what it reads to a steps string and
// ends with Cancel. Back in the test, the string is compared in one go, and the watchdog must not
// have fired.
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

}  // namespace

TEST_F(CcTest, CheckOutDialogReserveBoxes) {
  ASSERT_TRUE(Load());
  DialogWatchdog watchdog;
  std::wstring steps, png = std::wstring(ScmHostProgramFolder() + L"scm_cc_checkout.png");
  OnWindow(L"Check Out", [&](HWND dialog) {
    steps += std::to_wstring(IsDlgButtonChecked(dialog, IDC_CC_RESERVED)) +
             std::to_wstring(Enabled(dialog, IDC_CC_UNRESERVED_IF_RESERVED)) + L"|";
    Click(dialog, IDC_CC_RESERVED);  // off
    steps += std::to_wstring(Enabled(dialog, IDC_CC_UNRESERVED_IF_RESERVED)) + L"|";
    Click(dialog, IDC_CC_RESERVED);  // on again
    steps += std::to_wstring(Enabled(dialog, IDC_CC_UNRESERVED_IF_RESERVED)) + L"|";
    Click(dialog, IDC_CC_UNRESERVED_IF_RESERVED);
    Click(dialog, IDC_CC_RESERVED);  // off unticks it
    steps += std::to_wstring(IsDlgButtonChecked(dialog, IDC_CC_UNRESERVED_IF_RESERVED)) + L"|";
    Click(dialog, IDC_CC_RESERVED);
    SetText(dialog, IDC_CC_COMMENT, L"first line\r\nsecond");
    vqtest::PumpFor(200);
    vqtest::CaptureWindowPng(dialog, png);
    Click(dialog, IDCANCEL);
  });
  // The list below mixes an element already checked out (b.xml), one that is not (a.xml) and a
  // private file (new1.xml), so the expected size of 3 covers all three kinds.
  CheckOutAs(View(L"app dir\\b.xml"));
  CStringArray list;
  list.Add(View(L"app dir\\b.xml"));
  list.Add(View(L"app dir\\a.xml"));
  list.Add(View(L"app dir\\new1.xml"));
  CString message;
  EXPECT_EQ(2, adaptor->CheckOut(&list, &message, 1, 0));
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(L"10|0|1|0|", steps) << "useCQ: starts disabled; Reserved off and on enables it; off unticks it";
  EXPECT_EQ(3, list.GetSize()) << "Cancel keeps the list";
  EXPECT_NE("<missing>", FileBytes(png.c_str()).substr(0, 9));
}

TEST_F(CcTest, CheckInDialogDifferencesNeedsExactlyOneSelectedRow) {
  ASSERT_TRUE(Load());
  DialogWatchdog watchdog;
  CString a = View(L"app dir\\a.xml"), b = View(L"app dir\\b.xml");
  CheckOutAs(a);
  CheckOutAs(b);
  std::wstring steps;
  OnWindow(L"Check In", [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_CC_LIST);
    steps += std::to_wstring(Enabled(dialog, IDC_CC_DIFFERENCES)) + L"|";  // both rows selected
    SelectListRows(list, {1});
    steps += std::to_wstring(Enabled(dialog, IDC_CC_DIFFERENCES)) + L"|";
    Click(dialog, IDC_CC_DIFFERENCES);
    SelectListRows(list, {0, 1});
    steps += std::to_wstring(Enabled(dialog, IDC_CC_DIFFERENCES)) + L"|";
    // Untick both, then "Sellect All" ticks and selects every row.
    ListView_SetCheckState(list, 0, FALSE);
    ListView_SetCheckState(list, 1, FALSE);
    // Index -1 addresses every row. Both rows are still selected from the step before, and without
    // this the count after the click would be 2 even if the button selected nothing.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    Click(dialog, IDC_CC_SELECT_ALL);
    // Two ticked rows add up to 1 + 1 = 2 and the selected count is 2, hence "22".
    steps += std::to_wstring(ListView_GetCheckState(list, 0) + ListView_GetCheckState(list, 1)) +
             std::to_wstring(ListView_GetSelectedCount(list)) + L"|";
    Click(dialog, IDCANCEL);
  });
  CStringArray list;
  // b.xml goes in first, so the log line also proves the sorting: in insertion order, row 1 would
  // be a.xml.
  list.Add(b);
  list.Add(a);
  CString message;
  EXPECT_EQ(2, adaptor->CheckIn(&list, &message, 0, 0));
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(L"0|1|0|22|", steps);
  // The second row in the sorted list is b.xml.
  EXPECT_EQ(L"[diff] [-graphical] [-pre] [" + std::wstring((LPCWSTR)b) + L"]\n", Log(L"cleartool"));
}
