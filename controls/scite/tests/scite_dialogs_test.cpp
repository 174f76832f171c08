// The find, find-and-replace and go-to dialogs driven by messages to their
// controls.
#include "scite_host.h"
#include <mossglen/SciDialogs.h>
#include <VqTestSupport.h>

using namespace scitetest;

namespace {

// Gives the editor the find and replace lists of the fixture. The editor adds to them during a
// test, and they outlive its window because TearDown runs before the members are destroyed.
class SciDialogsTest : public SciTETest {
 protected:
  void SetUp() override {
    SciTETest::SetUp();
    sci.SetFindList(&finds);
    sci.SetReplaceList(&replaces);
  }
  static HWND Item(CDialog* d, int id) { return ::GetDlgItem(d->GetSafeHwnd(), id); }
  static void SetCombo(CDialog* d, int id, LPCWSTR text) { ::SetWindowTextW(Item(d, id), text); }
  static std::wstring Text(CDialog* d, int id) { return vqtest::WindowText(Item(d, id)); }
  static void Click(CDialog* d, int id) {
    ::SendMessageW(Item(d, id), BM_CLICK, 0, 0);
    // The click itself is handled before SendMessageW returns; pumping lets messages posted by the
    // handler arrive too.
    vqtest::PumpFor(20);
  }
  // Sets the mark only. CheckDlgButton sends no BN_CLICKED, so the dialog's click handler does not
  // run.
  static void Check(CDialog* d, int id, bool on) {
    ::CheckDlgButton(d->GetSafeHwnd(), id, on ? BST_CHECKED : BST_UNCHECKED);
  }

  CStringArray finds, replaces;
  // Handed to the editor by reference: it supplies the seed when the selection cannot, and the
  // tests read the last text searched for from it.
  CString searchText;
};

// Follows one dialog from its seed through searches in both directions, a failed search, closing
// and opening again. In the text "beta" stands at 6 and, after the line end at 10 and 11, at 18.
TEST_F(SciDialogsTest, FindDialogSeedsSearchesAndReports) {
  sci.SetText(L"alpha beta\r\ngamma beta\r\n");
  sci.SetSel(0, 15);  // two lines: not a seed
  searchText = L"gamma";
  sci.SetEditFind(searchText);
  CSciFindDlg* dlg = sci.GetFindDialog();
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(dlg->IsWindowVisible());
  EXPECT_EQ(Text(dlg, IDC_SCI_FINDTEXT), L"gamma");
  EXPECT_TRUE(::IsDlgButtonChecked(dlg->GetSafeHwnd(), IDC_SCI_DOWN));

  SetCombo(dlg, IDC_SCI_FINDTEXT, L"beta");
  sci.GotoPosition(0);
  // Enter in the combo's edit field searches in the checked direction.
  MSG enter{};
  // The key message must name the combo's inner edit window, which is its child, since that is
  // where the focus would be when Enter is pressed.
  enter.hwnd = ::GetWindow(Item(dlg, IDC_SCI_FINDTEXT), GW_CHILD);
  ASSERT_NE(enter.hwnd, nullptr);
  enter.message = WM_KEYDOWN;
  enter.wParam = VK_RETURN;
  EXPECT_TRUE(dlg->PreTranslateMessage(&enter));
  EXPECT_EQ(sci.GetSelectionStart(), 6);
  EXPECT_TRUE(dlg->IsWindowVisible());
  EXPECT_STREQ((LPCWSTR)searchText, L"beta");
  Click(dlg, IDC_SCI_NEXT);
  EXPECT_EQ(sci.GetSelectionStart(), 18);
  Click(dlg, IDC_SCI_PREV);
  EXPECT_EQ(sci.GetSelectionStart(), 6);
  // Three searches for the same text leave one entry.
  ASSERT_EQ(finds.GetSize(), 1);

  // Must exist before the failing search: the message box is modal and would otherwise hold up the
  // click that brings it up.
  vqtest::MessageBoxAnswerer answer(IDOK);
  SetCombo(dlg, IDC_SCI_FINDTEXT, L"delta");
  Click(dlg, IDC_SCI_NEXT);
  ASSERT_TRUE(answer.WaitForCount(1));
  EXPECT_EQ(answer.LastText(), L"Cannot find the string 'delta'.");
  // A failed search leaves the earlier selection in place.
  EXPECT_EQ(sci.GetSelectionStart(), 6);

  Click(dlg, IDCANCEL);
  // Cancel hides the dialog and keeps the object, so its members can still be read and the same
  // pointer comes back later.
  EXPECT_FALSE(dlg->IsWindowVisible());
  EXPECT_STREQ((LPCWSTR)dlg->m_strFind, L"delta");
  // Opened again: the same dialog, seeded with the single-line selection.
  sci.SetSel(0, 5);
  sci.SetEditFind(searchText);
  EXPECT_EQ(sci.GetFindDialog(), dlg);
  EXPECT_EQ(Text(dlg, IDC_SCI_FINDTEXT), L"alpha");
  // One text is in the drop-down although both "beta" and "delta" were searched for.
  EXPECT_EQ(::SendMessageW(Item(dlg, IDC_SCI_FINDTEXT), CB_GETCOUNT, 0, 0), 1);
}

// Replace acts on the selection only if that is a match under the current options; otherwise the
// click just moves to the next match.
TEST_F(SciDialogsTest, ReplaceHonoursMatchCaseAndRegularExpressions) {
  vqtest::MessageBoxAnswerer answer(IDOK);
  sci.SetText(L"ABC abc a12");
  sci.SetSel(0, 3);
  sci.SetEditReplace(searchText);
  CSciReplaceDlg* dlg = sci.GetReplaceDialog();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(Text(dlg, IDC_SCI_FINDTEXT), L"ABC");
  // The selection seeds the replacement field as well as the search field.
  EXPECT_EQ(Text(dlg, IDC_SCI_REPLACETEXT), L"ABC");
  SetCombo(dlg, IDC_SCI_FINDTEXT, L"abc");
  SetCombo(dlg, IDC_SCI_REPLACETEXT, L"x");
  Check(dlg, IDC_SCI_MATCHCASE, true);
  sci.SetSel(0, 3);  // "ABC" is not a match with Match case: only the next one is found
  Click(dlg, IDC_SCI_REPLACE);
  EXPECT_EQ(Utf8Text(), "ABC abc a12");
  // "ABC" at 0 was skipped and the lower-case match at 4 selected, with the text unchanged.
  EXPECT_EQ(sci.GetSelectionStart(), 4);
  Click(dlg, IDC_SCI_REPLACE);  // now the selection is the match
  EXPECT_EQ(Utf8Text(), "ABC x a12");
  ASSERT_TRUE(answer.WaitForCount(1));  // and no other one is left
  EXPECT_EQ(answer.LastText(), L"Finished searching for 'abc'");
  Check(dlg, IDC_SCI_MATCHCASE, false);
  Check(dlg, IDC_SCI_REGEXP, true);
  SetCombo(dlg, IDC_SCI_FINDTEXT, L"a[0-9]+");
  SetCombo(dlg, IDC_SCI_REPLACETEXT, L"n");
  // Replacing "abc" by "x" shortened the text by 2, so "a12" moved from 8..11 to 6..9.
  sci.SetSel(6, 9);  // "a12", a match of the expression
  Click(dlg, IDC_SCI_REPLACE);
  EXPECT_EQ(Utf8Text(), "ABC x n");
  // The count runs on from the first message, hence 2.
  ASSERT_TRUE(answer.WaitForCount(2));
  EXPECT_EQ(answer.LastText(), L"Finished searching for 'a[0-9]+'");
}

// Covers replacing within a selection, the buttons this mode disables, and what closing the dialog
// writes to the lists and to searchText.
TEST_F(SciDialogsTest, ReplaceAllInSelectionAndClosingAppendsTheTexts) {
  // Already in the list before the dialog opens, so that the check after closing can show a
  // repeated text being added.
  finds.Add(L"var");
  sci.SetText(L"var a; var b; var c;");
  sci.GotoPosition(0);
  sci.SetEditReplace(searchText);
  CSciReplaceDlg* dlg = sci.GetReplaceDialog();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(Text(dlg, IDC_SCI_FINDTEXT), L"var");  // the word at the caret
  SetCombo(dlg, IDC_SCI_REPLACETEXT, L"let");
  Check(dlg, IDC_SCI_INSELECTION, true);
  Click(dlg, IDC_SCI_INSELECTION);
  // BM_CLICK may have changed the mark, so it is set again silently and BN_CLICKED is sent by
  // hand: the handler then runs with the box checked.
  Check(dlg, IDC_SCI_INSELECTION, true);
  ::SendMessageW(dlg->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_SCI_INSELECTION, BN_CLICKED),
                 (LPARAM)Item(dlg, IDC_SCI_INSELECTION));
  EXPECT_FALSE(::IsWindowEnabled(Item(dlg, IDC_SCI_REPLACE)));
  EXPECT_FALSE(::IsWindowEnabled(Item(dlg, IDC_SCI_FINDNEXT)));
  // Starts at the second "var" and ends at the end of the text, so the first one must stay. "let"
  // is as long as "var", which is why the selection is still 7..20 afterwards.
  sci.SetSel(7, 20);
  Click(dlg, IDC_SCI_REPLACEALL);
  EXPECT_EQ(Utf8Text(), "var a; let b; let c;");
  EXPECT_EQ(sci.GetSelectionStart(), 7);
  EXPECT_EQ(sci.GetSelectionEnd(), 20);
  vqtest::MessageBoxAnswerer answer(IDOK);
  SetCombo(dlg, IDC_SCI_FINDTEXT, L"none");
  Click(dlg, IDC_SCI_REPLACEALL);
  ASSERT_TRUE(answer.WaitForCount(1));
  EXPECT_EQ(answer.LastText(), L"Finished searching for 'none'");
  SetCombo(dlg, IDC_SCI_FINDTEXT, L"var");
  Click(dlg, IDCANCEL);
  EXPECT_FALSE(dlg->IsWindowVisible());
  // Appended even though they are there already.
  ASSERT_GE(finds.GetSize(), 2);
  EXPECT_STREQ((LPCWSTR)finds[finds.GetSize() - 1], L"var");
  EXPECT_STREQ((LPCWSTR)replaces[replaces.GetSize() - 1], L"let");
  EXPECT_STREQ((LPCWSTR)searchText, L"var");
}

// A dialog created directly on the host has no editor behind it and must bear clicks; the two that
// the editor opened must disappear with its window.
TEST_F(SciDialogsTest, DialogsWorkWithoutAnEditorAndGoWithIt) {
  CSciFindDlg own(&host);
  ASSERT_TRUE(own.Create(IDD_SCI_FIND, &host));
  Click(&own, IDC_SCI_NEXT);  // no editor: nothing happens
  Click(&own, IDC_SCI_PREV);
  own.DestroyWindow();
  sci.SetEditFind(searchText);
  sci.SetEditReplace(searchText);
  // The handles are taken while the editor lives, because after its destruction the dialogs can no
  // longer be asked for them.
  HWND find = sci.GetFindDialog()->GetSafeHwnd(), replace = sci.GetReplaceDialog()->GetSafeHwnd();
  sci.DestroyWindow();
  EXPECT_FALSE(::IsWindow(find));
  EXPECT_FALSE(::IsWindow(replace));
}

TEST_F(SciDialogsTest, GoToLine) {
  // Each dialog is driven once it is up; one that does not come or does not
  // close is ended by the driver's time-out and fails the test.
  const vqtest::WindowQuery gotoLine{L"", L"Goto line"};
  sci.SetText(L"1\r\n2\r\n3\r\n4");
  struct {
    const wchar_t* typed;
    long line;  // caret line afterwards
  } rows[] = {{L"3", 3}, {L"0", 1}, {L"99", 4}};
  for (const auto& r : rows) {
    // The driver has to be in place before SetGotoLine, which does not return until the dialog is
    // closed.
    vqtest::DialogDriver driver(gotoLine, [&](HWND dlg) {
      ::SetDlgItemTextW(dlg, IDC_SCI_LINE, r.typed);
      ::SendMessageW(::GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
    });
    sci.SetGotoLine(2);
    EXPECT_TRUE(driver.Driven() && !driver.TimedOut()) << r.typed;
    EXPECT_EQ(sci.GetCurrentLine(), r.line) << r.typed;
  }
  vqtest::MessageBoxAnswerer answer(IDOK);
  // Filled by the driver's callback while the dialog is up and checked after it has gone.
  std::wstring shownLine;
  bool stayed = false;
  {
    vqtest::DialogDriver driver(gotoLine, [&](HWND dlg) {
      // Read before the field is overwritten, to get the number the dialog opened with.
      shownLine = vqtest::WindowText(::GetDlgItem(dlg, IDC_SCI_LINE));
      ::SetDlgItemTextW(dlg, IDC_SCI_LINE, L"-1");
      // The warning is answered inside OK's handler; the dialog stays up.
      ::SendMessageW(dlg, WM_COMMAND, IDOK, 0);
      // Taken after OK has been handled and before the cancel is posted; later the dialog would be
      // closed in any case.
      stayed = ::IsWindowVisible(dlg) != FALSE;
      ::PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    sci.GotoLine(2);
    sci.SetGotoLine(2);
    EXPECT_TRUE(driver.Driven() && !driver.TimedOut());
  }
  EXPECT_EQ(shownLine, L"2");
  EXPECT_TRUE(stayed);
  ASSERT_EQ(answer.Count(), 1);
  EXPECT_EQ(answer.Answered()[0].caption, L"warning");
  EXPECT_EQ(answer.LastText(), L"Wrong number, please check the line number.");
  EXPECT_EQ(sci.GetCurrentLine(), 2);
}

}  // namespace
