// The component size dialog run modally and driven from inside its loop.
#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include "CDlgCompSize.h"

namespace {

class CAppConfigTestApp : public CWinApp {
 public:
  CAppConfigTestApp() : CWinApp(L"NxdAppConfigTests") {}
};
// MFC expects one application object, constructed before the dialogs that reach their resources
// through it, hence a global.
CAppConfigTestApp theApp;

vqtest::WindowQuery SizeDialog() {
  vqtest::WindowQuery q;
  q.caption = L"Component Size";
  return q;
}

TEST(CompSizeDialog, ReadsOnlyPositiveDigits) {
  // Text that isn't digits throughout gives 0, and so does a number too large for an int such as
  // 99999999999. As 0 is also what the dialog refuses, one result covers all bad input; "007" is
  // read as 7.
  struct Case {
    const wchar_t* text;
    int value;
  } cases[] = {{L"", 0}, {L"0", 0}, {L"30", 30}, {L"007", 7}, {L"-5", 0}, {L"12a", 0}, {L"99999999999", 0}};
  for (const Case& c : cases) EXPECT_EQ(CDlgCompSize::ReadSizeText(c.text), c.value) << (LPCWSTR)c.text;
}

TEST(CompSizeDialog, RefusedFieldKeepsTheDialogOpenWithItsFocus) {
  struct Case {
    const wchar_t *height, *width;
    int focusId;
  } refused[] = {{L"0", L"200", IDC_COMP_HEIGHT}, {L"", L"200", IDC_COMP_HEIGHT}, {L"30", L"", IDC_COMP_WIDTH},
                 {L"30", L"0", IDC_COMP_WIDTH}};
  // One dialog goes through the four refused pairs and then takes 30 by 200, so a refusal must not
  // spoil the next try.
  CDlgCompSize dialog;
  bool startedTicked = false;
  std::vector<int> focus;
  std::vector<bool> stillOpen;
  vqtest::DialogDriver driver(SizeDialog(), [&](HWND w) {
    startedTicked = ::IsDlgButtonChecked(w, IDC_COMP_SAVE_DEFAULT) == BST_CHECKED;
    for (const Case& c : refused) {
      ::SetDlgItemTextW(w, IDC_COMP_HEIGHT, c.height);
      ::SetDlgItemTextW(w, IDC_COMP_WIDTH, c.width);
      ::SendMessageW(w, WM_COMMAND, IDOK, 0);
      // OK was sent, not posted, so window and focus already show its outcome.
      stillOpen.push_back(::IsWindowVisible(w) != FALSE);
      focus.push_back(::GetDlgCtrlID(::GetFocus()));
    }
    ::SetDlgItemTextW(w, IDC_COMP_HEIGHT, L"30");
    ::SetDlgItemTextW(w, IDC_COMP_WIDTH, L"200");
    ::PostMessageW(w, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_TRUE(startedTicked);
  // Guards the indexing below if the callback never ran.
  ASSERT_EQ(focus.size(), sizeof(refused) / sizeof(refused[0]));
  for (size_t i = 0; i < focus.size(); ++i) {
    EXPECT_TRUE(stillOpen[i]) << i;
    EXPECT_EQ(focus[i], refused[i].focusId) << i;
  }
  EXPECT_EQ(dialog.m_nHeight, 30);
  EXPECT_EQ(dialog.m_nWidth, 200);
  EXPECT_TRUE(dialog.m_bSaveDefault);
}

TEST(CompSizeDialog, UntickedBoxAndCancel) {
  // Both rounds type the same values. Cancel must leave the members at their starting values,
  // height 0 and the box ticked.
  for (UINT button : {UINT(IDOK), UINT(IDCANCEL)}) {
    CDlgCompSize dialog;
    vqtest::DialogDriver driver(SizeDialog(), [&](HWND w) {
      ::SetDlgItemTextW(w, IDC_COMP_HEIGHT, L"40");
      ::SetDlgItemTextW(w, IDC_COMP_WIDTH, L"50");
      ::CheckDlgButton(w, IDC_COMP_SAVE_DEFAULT, BST_UNCHECKED);
      ::PostMessageW(w, WM_COMMAND, button, 0);
    });
    EXPECT_EQ(dialog.DoModal(), (INT_PTR)button);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(dialog.m_nHeight, button == IDOK ? 40 : 0);
    EXPECT_EQ(dialog.m_bSaveDefault, button == IDOK ? FALSE : TRUE);
  }
}

}  // namespace
