// The SourceSafe adaptor's history and selection dialogs, driven by
// messages under Xvfb against the stand-in server: the options and their
// filters, the version list, details, comparisons of versions, and the check-in
// list's "Differences..". A screenshot of the history list.
#include "vss_test_support.h"
#include "VssResource.h"

#include <mfclayer.h>

using namespace vsstest;

namespace {

// Starting at -1 searches from the first row, and LVFI_STRING without the partial flag wants the
// whole text, so "1" does not find "REL1". Answers -1 when no row matches.
int RowOf(HWND list, LPCWSTR text) {
  LVFINDINFOW find = {};
  find.flags = LVFI_STRING;
  find.psz = text;
  return (int)SendMessageW(list, LVM_FINDITEMW, (WPARAM)-1, (LPARAM)&find);
}

// Replaces the selection: index -1 addresses every row, so the first call clears them all. Each
// text must be in the list, because a -1 from RowOf would select every row here.
void SelectRows(HWND list, std::initializer_list<LPCWSTR> texts) {
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
  for (LPCWSTR text : texts) ListView_SetItemState(list, RowOf(list, text), LVIS_SELECTED, LVIS_SELECTED);
}

// The defaults filter nothing. The test cases fill the members by position, so their order is part
// of how the table reads.
struct HistoryOptions {
  bool includeLabels = true;
  bool labelsOnly = false;
  LPCWSTR from = L"";
  LPCWSTR to = L"";
  LPCWSTR user = L"";
};

// Gives each test a file with four versions whose dates, users and label differ, so every filter
// has something to keep and something to drop. History then drives the options dialog and the
// history dialog in one call.
class VssHistoryTest : public VssTest {
 protected:
  void SetUp() override {
    VssTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // before db is used.
    if (HasFatalFailure()) return;
    // a.xml: 1 created (today), 2 alice's check-in and 3 the label REL1 in
    // January 2024, 4 bob's check-in in February.
    CScmDispatch item;
    ASSERT_HRESULT_SUCCEEDED(db.Fetch(L"VSSItem", CScmVariant(L"$/App/a.xml"), CScmVariant(false), &item));
    SetEnvironmentVariableW(L"QZ_FAKEVSS_DATE", L"2024/01/10");
    CScmVariant local((LPCWSTR)Local(L"App\\a.xml"));
    // Check-out and check-in go straight to the automation object, so no adaptor dialog appears
    // during the setup.
    ASSERT_HRESULT_SUCCEEDED(item.Call(L"CheckOut", CScmVariant(L""), local, CScmVariant(0L)));
    WriteFileText(Local(L"App\\a.xml"), "<a>2</a>\r\n");
    ASSERT_HRESULT_SUCCEEDED(item.Call(L"CheckIn", CScmVariant(L"two"), local, CScmVariant(0L)));
    SetEnvironmentVariableW(L"QZ_FAKEVSS_DATE", L"2024/01/20");
    ASSERT_HRESULT_SUCCEEDED(item.Call(L"Label", CScmVariant(L"REL1"), CScmVariant(L"first release")));
    SetEnvironmentVariableW(L"QZ_FAKEVSS_DATE", L"2024/02/05");
    // A second connection makes version 4 bob's. He works on a file outside the working folder, so
    // alice's a.xml keeps the text of version 2, which the comparison test relies on.
    CScmDispatch bob = OpenDatabase(ini, L"bob", L"bob-pw"), bobs;
    ASSERT_HRESULT_SUCCEEDED(bob.Fetch(L"VSSItem", CScmVariant(L"$/App/a.xml"), CScmVariant(false), &bobs));
    CScmVariant bobLocal((LPCWSTR)(root + L"bob-a.xml"));
    ASSERT_HRESULT_SUCCEEDED(bobs.Call(L"CheckOut", CScmVariant(L""), bobLocal, CScmVariant(0L)));
    WriteFileText(root + L"bob-a.xml", "<a>4</a>\r\n");
    ASSERT_HRESULT_SUCCEEDED(bobs.Call(L"CheckIn", CScmVariant(L"four"), bobLocal, CScmVariant(0L)));
    SetEnvironmentVariableW(L"QZ_FAKEVSS_DATE", nullptr);
    // Drops the calls made by the setup, so the log holds only those of the test.
    DeleteFileW(StandinFolder() + L"\\vss.log");
  }

  // ShowHistory with the options; inHistory runs in the open history dialog.
  // Answers the operation's result; *rows gets the version column.
  int History(const HistoryOptions& options, std::wstring* rows, std::function<void(HWND)> inHistory = nullptr,
              bool* labelsOnlyAtOpen = nullptr) {
    // The lambdas copy the options and the callback, but rows and labelsOnlyAtOpen are copied as
    // pointers, so their targets must live until ShowHistory returns.
    OnWindow(L"History Options", [=](HWND dialog) {
      // Read before the boxes are set, to catch the state in which the dialog opens.
      if (labelsOnlyAtOpen) *labelsOnlyAtOpen = IsDlgButtonChecked(dialog, IDC_VSS_LABELS_ONLY) == BST_CHECKED;
      CheckDlgButton(dialog, IDC_VSS_INCLUDE_LABELS, options.includeLabels ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, IDC_VSS_LABELS_ONLY, options.labelsOnly ? BST_CHECKED : BST_UNCHECKED);
      SetText(dialog, IDC_VSS_HISTORY_FROM, options.from);
      SetText(dialog, IDC_VSS_HISTORY_TO, options.to);
      SetText(dialog, IDC_VSS_HISTORY_USER, options.user);
      Click(dialog, IDOK);
    });
    // Registered before ShowHistory because that call opens both dialogs, one after the other, and
    // returns only after the second.
    OnWindow(L"History of $/App/a.xml", [=](HWND dialog) {
      *rows = ListRows(GetDlgItem(dialog, IDC_VSS_LIST)) + L" " + Text(dialog, IDC_VSS_COUNT);
      if (inHistory) inHistory(dialog);
      Click(dialog, IDOK);
    });
    CString message;
    return adaptor->ShowHistory(Local(L"App\\a.xml"), &message);
  }
};

}  // namespace

// Runs the same four versions through each filter and compares the version column with the count.
// A label's row shows its name where the others show a number. The date range includes both ends:
// 2024/01/10 keeps version 2 and 2024/01/20 keeps REL1. A start date alone does nothing, or
// 2024/01/11 would drop version 2.
TEST_F(VssHistoryTest, OptionsFilterTheVersionList) {
  Load();
  DialogWatchdog watchdog;
  struct Case {
    LPCWSTR what;
    HistoryOptions options;
    LPCWSTR rows;
  } cases[] = {
      {L"all", {}, L"4|REL1|2|1| History : 4 items"},
      {L"January 2024, both ends", {true, false, L"2024/01/10", L"2024/01/20"}, L"REL1|2| History : 2 items"},
      {L"from only: no date filter", {true, false, L"2024/01/11"}, L"4|REL1|2|1| History : 4 items"},
      {L"bob", {true, false, L"", L"", L"BOB"}, L"4| History : 1 items"},
      {L"without labels", {false, false}, L"4|2|1| History : 3 items"},
      {L"labels only", {true, true}, L"REL1| History : 1 items"},
      {L"labels only without labels", {false, true}, L" History : 0 items"},
  };
  // Starts as true, so the first check also proves that the options handler ran.
  bool labelsOnlyAtOpen = true;
  for (const Case& c : cases) {
    std::wstring rows;
    EXPECT_EQ(1, History(c.options, &rows, nullptr, &labelsOnlyAtOpen)) << c.what;
    EXPECT_EQ(c.rows, rows) << c.what;
    EXPECT_FALSE(labelsOnlyAtOpen) << "\"Lables Only\" opens unchecked: " << c.what;
  }
  // "Include Labels:" keeps its last state.
  bool includeAtOpen = true;
  OnWindow(L"History Options", [&](HWND dialog) {
    includeAtOpen = IsDlgButtonChecked(dialog, IDC_VSS_INCLUDE_LABELS) == BST_CHECKED;
    Click(dialog, IDCANCEL);
  });
  CString message;
  EXPECT_EQ(2, adaptor->ShowHistory(Local(L"App\\a.xml"), &message));
  EXPECT_FALSE(includeAtOpen);
  EXPECT_NE(std::wstring::npos, Log(L"Versions $/App/a.xml").find(L" 0x0\n")) << "a file's versions: flags 0";
  // Not under source control: 1 without a dialog.
  EXPECT_EQ(1, adaptor->ShowHistory(Local(L"App\\none.xml"), &message));
  EXPECT_FALSE(watchdog.Fired());
}

// Works through the buttons of one open history dialog and collects the results in locals, which
// are checked after it has closed. The steps depend on their order: the comparison with the
// working folder must come before Get overwrites that file.
TEST_F(VssHistoryTest, DetailsAndComparisonsOfVersions) {
  Load();
  DialogWatchdog watchdog;
  std::wstring rows, details, identical, png, view, got;
  size_t winmergeBefore = 0;
  int result = History({}, &rows, [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_VSS_LIST);
    png = std::wstring(ScmHostProgramFolder() + L"scm_vss_history.png");
    SelectRows(list, {L"REL1"});
    // Lets pending messages run, so the new selection can be drawn before the picture is taken.
    vqtest::PumpFor(200);
    vqtest::CaptureWindowPng(dialog, png);
    // Registered before the click, because the details dialog opens and closes inside it.
    OnWindow(L"History Details", [&details](HWND detail) {
      details = Text(detail, IDC_VSS_DETAIL_FILE) + L"|" + Text(detail, IDC_VSS_DETAIL_VERSION) + L"|" +
                Text(detail, IDC_VSS_DETAIL_USER) + L"|" + Text(detail, IDC_VSS_DETAIL_LABEL) + L"|" +
                Text(detail, IDC_VSS_DETAIL_LABEL_COMMENT) + L"|" + Text(detail, IDC_VSS_DETAIL_DATE);
      Click(detail, IDOK);
    });
    Click(dialog, IDC_VSS_DETAILS);
    // One row of the version that the working folder holds: identical.
    {
      // The box answerer lives only for this comparison. The working folder holds version 2, so
      // choosing that row finds no difference.
      vqtest::MessageBoxAnswerer boxes;
      SelectRows(list, {L"2"});
      Click(dialog, IDC_VSS_DIFF);
      identical = boxes.LastText();
    }
    // Three rows: nothing.
    SelectRows(list, {L"4", L"2", L"1"});
    Click(dialog, IDC_VSS_DIFF);
    // Still zero if neither the identical comparison nor the one with three rows started the
    // program.
    winmergeBefore = WinMergeLog().size();
    // Two rows: the first as the plain name, the second as "<n>_name".
    SelectRows(list, {L"4", L"1"});
    Click(dialog, IDC_VSS_DIFF);
    // Waits here, with the dialog still open, until the comparison program has logged its start.
    vqtest::PumpUntil([&] { return !WinMergeLog().empty(); }, 10000);
    // View: the version's text; Get: that version into the working folder.
    OnWindow(L"Edit View -  $a.xml_2", [&view](HWND edit) {
      view = Text(edit, IDC_VSS_EDIT);
      Click(edit, IDOK);
    });
    SelectRows(list, {L"2"});
    Click(dialog, IDC_VSS_VIEW);
    OnWindow(L"Get", [&got](HWND get) {
      got = ListRows(GetDlgItem(get, IDC_VSS_LIST));
      Click(get, IDOK);
    });
    // Fetches the oldest version over the local file, which changes from "<a>2</a>" to "<a/>".
    SelectRows(list, {L"1"});
    Click(dialog, IDC_VSS_GET);
  });
  EXPECT_EQ(1, result);
  EXPECT_EQ(L"<a>2</a>\r\n", view);
  EXPECT_EQ(std::wstring(Local(L"App\\a.xml")) + L"|", got);
  EXPECT_EQ("<a/>\r\n", FileBytes(Local(L"App\\a.xml"))) << "version 1 fetched";
  EXPECT_NE(std::wstring::npos, Log(L"Get $/App/a.xml;1 ").find(L" 0x0\n"));
  // The row is found by its label, but the details show the number behind it, 3.
  EXPECT_EQ(L"File:  a.xml|Version:  3|User:  alice|REL1|first release|Date:  2024/01/20 12:00:00", details);
  EXPECT_EQ(L"The files are identical", identical);
  EXPECT_EQ(0u, winmergeBefore);
  CString first = TemplatesFolder() + L"a.xml", second = TemplatesFolder() + L"1_a.xml";
  // The row higher in the list, version 4, is the first file, and version 1 the second, with its
  // number in the name.
  EXPECT_EQ(L"\"" + std::wstring(ProgramFolder() + L"WinMerge320U.exe") + L"\" \"" + std::wstring(first) + L"\" \"" +
                std::wstring(second) + L"\" \n",
            WinMergeLog());
  // The files as they were while the comparison ran.
  EXPECT_EQ("<a>4</a>\r\n", FileBytes(StandinFolder() + L"\\winmerge-1-1.txt"));
  EXPECT_EQ("<a/>\r\n", FileBytes(StandinFolder() + L"\\winmerge-1-2.txt"));
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_TRUE(GetFileAttributesW(png.c_str()) != INVALID_FILE_ATTRIBUTES);
}

// Needs only two checked-out files, so it uses the base fixture without the prepared history. The
// first dialog has two entries, the second one.
TEST_F(VssTest, CheckInListComparesOnlyASingleEntry) {
  Load();
  CStringArray list;
  CString message;
  list.Add(Local(L"App\\a.xml"));
  list.Add(Local(L"App\\b.xml"));
  ASSERT_EQ(1, adaptor->CheckOut(&list, &message, 0, 0));
  WriteFileText(Local(L"App\\a.xml"), "changed");
  DialogWatchdog watchdog;
  // Each starts as the opposite of what is expected, so a handler that never ran fails the test.
  BOOL twoEnabled = TRUE, oneEnabled = FALSE;
  OnWindow(L"Check In", [&](HWND dialog) {
    twoEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_VSS_DIFFERENCES));
    // Every entry unchecked: an empty list, and the operation answers 2.
    HWND files = GetDlgItem(dialog, IDC_VSS_LIST);
    // Clears both check marks; OK then has nothing to check in, and both files stay checked out.
    for (int i = 0; i < 2; ++i) ListView_SetCheckState(files, i, FALSE);
    Click(dialog, IDOK);
  });
  EXPECT_EQ(2, adaptor->CheckIn(&list, &message, 0, 0));
  EXPECT_EQ(0, list.GetSize());
  EXPECT_FALSE(twoEnabled);
  OnWindow(L"Check In", [&](HWND dialog) {
    oneEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_VSS_DIFFERENCES));
    // The comparison starts from within the open dialog, and cancelling afterwards must not check
    // anything in.
    Click(dialog, IDC_VSS_DIFFERENCES);
    Click(dialog, IDCANCEL);
  });
  // The first check-in emptied the list, so it is filled again with a single path.
  list.RemoveAll();
  list.Add(Local(L"App\\a.xml"));
  EXPECT_EQ(2, adaptor->CheckIn(&list, &message, 0, 0));
  EXPECT_TRUE(oneEnabled);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !WinMergeLog().empty(); }, 10000));
  EXPECT_NE(std::wstring::npos, WinMergeLog().find(L"\"" + std::wstring(Local(L"App\\a.xml")) + L"\" \"" +
                                                    std::wstring(TemplatesFolder() + L"a.xml") + L"\" "));
  EXPECT_EQ(1, adaptor->IsCheckedOut(Local(L"App\\a.xml"), 0)) << "cancelled: still checked out";
  EXPECT_FALSE(watchdog.Fired());
}
