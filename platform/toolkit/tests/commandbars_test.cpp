// Command bars in a real MDI frame: update of toolbar buttons at idle time,
// a button click and a key reaching the handler, the menu hook (a hidden
// item, the window list without the excluded template), hidden commands and
// the expand entry, popup menus chosen by key, and the saved state with
// visibility and changed keys surviving a new frame.
#include <gtest/gtest.h>
#include "tk_frame_common.h"
#include <commctrl.h>
#include <prsht.h>
#include <tk/toolkit_res.h>

using namespace tkframe;

namespace {

HMENU Popup(HWND frame, int index) { return ::GetSubMenu(::GetMenu(frame), index); }

bool Has(HMENU menu, UINT id) { return ::GetMenuState(menu, id, MF_BYCOMMAND) != (UINT)-1; }

std::wstring Text(HMENU menu, UINT id) {
  wchar_t buf[256] = {};
  ::GetMenuStringW(menu, id, buf, 255, MF_BYCOMMAND);
  return buf;
}

// Sends keys to the open popup menu, once it is there.
void KeysToMenu(std::vector<UINT> keys) {
  vqtest::CallLater(150, [keys] {
    HWND menu = vqtest::FindWindowBy({L"#32768"});
    for (UINT k : keys) {
      ::PostMessageW(menu, WM_KEYDOWN, k, 0);
      ::PostMessageW(menu, WM_KEYUP, k, 0xC0000000);
    }
  });
}

class CommandBars : public ::testing::Test {
 protected:
  CTestFrame* frame = nullptr;
  void SetUp() override {
    frame = MakeFrame();
    ASSERT_TRUE(frame);
  }
  void TearDown() override { EndFrame(frame); }
  CTkToolBar* Bar(int i) { return frame->GetCommandBars()->GetAt(i); }
  int Index(CTkToolBar* bar, UINT id) { return (int)bar->SendMessage(TB_COMMANDTOINDEX, id); }
};

TEST_F(CommandBars, IdleUpdateDisablesAndChecksButtonsAndBarsShareTheTopRow) {
  RunIdle();
  CTkToolBar* main = Bar(0);
  CTkToolBar* second = Bar(1);
  EXPECT_FALSE(main->SendMessage(TB_ISBUTTONENABLED, ID_TK_NEW));    // its handler disables it
  EXPECT_TRUE(main->SendMessage(TB_ISBUTTONENABLED, ID_TK_SAVE));
  EXPECT_TRUE(main->SendMessage(TB_ISBUTTONCHECKED, ID_TK_SAVE));
  EXPECT_FALSE(main->SendMessage(TB_ISBUTTONENABLED, ID_TK_PRINT));  // no handler
  EXPECT_TRUE(second->SendMessage(TB_ISBUTTONENABLED, ID_TK_FOURTH));
  EXPECT_FALSE(second->SendMessage(TB_ISBUTTONENABLED, ID_TK_SIXTH));
  // One row: the second bar right of the first; the MDI client below both.
  CRect a, b, client;
  main->GetWindowRect(&a);
  second->GetWindowRect(&b);
  ::GetWindowRect(frame->m_hWndMDIClient, &client);
  EXPECT_EQ(a.top, b.top);
  EXPECT_EQ(a.right, b.left);
  EXPECT_GE(client.top, a.bottom);
  // Hiding the first bar moves the second to the left edge.
  main->SetVisible(FALSE);
  second->GetWindowRect(&b);
  EXPECT_EQ(a.left, b.left);
}

TEST_F(CommandBars, ButtonClickAndShortcutReachTheHandler) {
  RunIdle();
  CTkToolBar* second = Bar(1);
  CRect r;
  ASSERT_TRUE(second->SendMessage(TB_GETITEMRECT, Index(second, ID_TK_FOURTH), (LPARAM)&r));
  vqtest::SendClick(vqtest::ClientToScreenPt(second->m_hWnd, r.CenterPoint()));
  EXPECT_TRUE(PumpUntil([&] { return !frame->commands.empty(); }));
  ASSERT_FALSE(frame->commands.empty());
  EXPECT_EQ(ID_TK_FOURTH, frame->commands[0]);

  frame->commands.clear();
  ::SetFocus(frame->m_hWndMDIClient);
  vqtest::SendKey('S', false, true);
  EXPECT_TRUE(PumpUntil([&] { return !frame->commands.empty(); }));
  ASSERT_FALSE(frame->commands.empty());
  EXPECT_EQ(ID_TK_SAVE, frame->commands[0]);
}

TEST_F(CommandBars, HookHidesAnItemAndTheWindowListLeavesOutTheExcludedTemplate) {
  HMENU help = Popup(frame->m_hWnd, 2);
  EXPECT_FALSE(Has(help, ID_TK_WHATSNEW));
  EXPECT_TRUE(Has(help, ID_TK_ABOUT));

  CMDIChildWnd* one = OpenChild(IDR_TKDOC, L"One");
  CMDIChildWnd* two = OpenChild(IDR_TKDOC, L"Two");
  ASSERT_TRUE(OpenChild(IDR_TKOTHERDOC, L"Excluded"));
  ASSERT_TRUE(one && two);
  frame->MDIActivate(one);
  HMENU window = Popup(frame->m_hWnd, 1);
  for (int round = 0; round < 2; ++round) {  // each opening lists the children anew
    frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)window, 1);
    EXPECT_EQ(5, ::GetMenuItemCount(window));  // Cascade, Tile, separator, two entries
    EXPECT_EQ(L"&1 One", Text(window, TK_ID_WINDOW_FIRST));
    EXPECT_EQ(L"&2 Two", Text(window, TK_ID_WINDOW_FIRST + 1));
    EXPECT_FALSE(Has(window, TK_ID_WINDOW_FIRST + 2));
    EXPECT_TRUE(::GetMenuState(window, TK_ID_WINDOW_FIRST, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(::GetMenuState(window, TK_ID_WINDOW_FIRST + 1, MF_BYCOMMAND) & MF_CHECKED);
  }
  frame->SendMessage(WM_COMMAND, TK_ID_WINDOW_FIRST + 1);
  EXPECT_EQ(two, frame->MDIGetActive());
}

TEST_F(CommandBars, HiddenCommandIsLeftOutUntilTheExpandEntryIsChosen) {
  HMENU file = Popup(frame->m_hWnd, 0);
  frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)file, 0);
  EXPECT_FALSE(Has(file, ID_TK_PRINT));
  EXPECT_TRUE(Has(file, TK_ID_MENU_EXPAND));
  frame->SendMessage(WM_UNINITMENUPOPUP, (WPARAM)file, 0);
  EXPECT_TRUE(Has(file, ID_TK_PRINT));  // back at its place when the popup closed
  EXPECT_EQ(ID_TK_PRINT, ::GetMenuItemID(file, 2));
  EXPECT_FALSE(Has(file, TK_ID_MENU_EXPAND));

  frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)file, 0);
  frame->SendMessage(WM_UNINITMENUPOPUP, (WPARAM)file, 0);
  // The expand entry reopens the popup with every command.
  bool shownInside = false;
  vqtest::CallLater(150, [&] {
    shownInside = Has(file, ID_TK_PRINT) && !Has(file, TK_ID_MENU_EXPAND);
    ::PostMessageW(vqtest::FindWindowBy({L"#32768"}), WM_KEYDOWN, VK_ESCAPE, 0);
  });
  frame->SendMessage(WM_COMMAND, TK_ID_MENU_EXPAND);
  EXPECT_TRUE(shownInside);
  // With full menus on, nothing is left out.
  frame->GetCommandBars()->GetCommandBarsOptions()->bAlwaysShowFullMenus = TRUE;
  frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)file, 0);
  EXPECT_TRUE(Has(file, ID_TK_PRINT));
  frame->SendMessage(WM_UNINITMENUPOPUP, (WPARAM)file, 0);
}

TEST_F(CommandBars, TrackPopupMenuReturnsTheCommandChosenByKey) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_TKPOPUP));
  CMenu* popup = menu.GetSubMenu(0);
  KeysToMenu({VK_DOWN, VK_DOWN, VK_RETURN});
  UINT cmd = CXTPCommandBars::TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, frame);
  EXPECT_EQ((UINT)ID_TK_FOURTH, cmd);
  EXPECT_TRUE(frame->commands.empty());  // returned, not sent
  // Without TPM_RETURNCMD the command goes to the owner.
  KeysToMenu({VK_DOWN, VK_RETURN});
  EXPECT_TRUE(CXTPCommandBars::TrackPopupMenu(popup, 0, 100, 100, frame));
  ASSERT_EQ(1u, frame->commands.size());
  EXPECT_EQ(ID_TK_SAVE, frame->commands[0]);
}

TEST_F(CommandBars, StateKeepsVisibilityAndKeysThroughANewFrame) {
  CXTPCommandBars* bars = frame->GetCommandBars();
  CTkShortcutManager* keys = bars->GetShortcutManager();
  bars->GetAt(1)->SetVisible(FALSE);
  ASSERT_TRUE(keys->Assign(ID_TK_FOURTH, FVIRTKEY | FCONTROL | FSHIFT, 'K'));
  ASSERT_TRUE(keys->Remove(ID_TK_SAVE, FVIRTKEY | FCONTROL, 'S'));
  HMENU file = Popup(frame->m_hWnd, 0);
  frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)file, 0);
  EXPECT_EQ(L"&Fourth\tCtrl+Shift+K", Text(file, ID_TK_FOURTH));  // the menu follows at once
  EXPECT_EQ(L"&Save", Text(file, ID_TK_SAVE));
  frame->SendMessage(WM_UNINITMENUPOPUP, (WPARAM)file, 0);
  ASSERT_TRUE(frame->SaveCommandBars(L"TkFrameTestBars"));
  EndFrame(frame);

  frame = MakeFrame();
  ASSERT_TRUE(frame);
  bars = frame->GetCommandBars();
  EXPECT_TRUE(bars->GetAt(1)->IsVisible());
  ASSERT_TRUE(frame->LoadCommandBars(L"TkFrameTestBars"));
  EXPECT_FALSE(bars->GetAt(1)->IsVisible());
  EXPECT_FALSE(bars->GetAt(1)->IsWindowVisible());
  EXPECT_EQ((UINT)ID_TK_FOURTH, bars->GetShortcutManager()->FindCommand(FVIRTKEY | FCONTROL | FSHIFT, 'K'));
  EXPECT_EQ(0u, bars->GetShortcutManager()->FindCommand(FVIRTKEY | FCONTROL, 'S'));
  file = Popup(frame->m_hWnd, 0);
  frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)file, 0);
  EXPECT_EQ(L"&Fourth\tCtrl+Shift+K", Text(file, ID_TK_FOURTH));
  frame->SendMessage(WM_UNINITMENUPOPUP, (WPARAM)file, 0);
  // The loaded key works, the removed one no longer does.
  ::SetFocus(frame->m_hWndMDIClient);
  vqtest::SendKey('S', false, true);
  vqtest::SendKey('K', true, true);
  EXPECT_TRUE(PumpUntil([&] { return !frame->commands.empty(); }));
  PumpUntil([] { return false; }, 200);
  ASSERT_EQ(1u, frame->commands.size());
  EXPECT_EQ(ID_TK_FOURTH, frame->commands[0]);

  // A state that does not read changes nothing.
  const wchar_t* bad[] = {L"", L"TKCB 2\n", L"TKCB 1\noptions x\nbar 1 Second\n", L"TKCB 1\nkeys 1:zz\n"};
  for (const wchar_t* text : bad) {
    ASSERT_TRUE(CTkStateStore(L"TkFrameTestBadBars").WriteText(L"State", text));
    EXPECT_FALSE(frame->LoadCommandBars(L"TkFrameTestBadBars")) << CStringA(text).GetString();
    EXPECT_FALSE(bars->GetAt(1)->IsVisible());
    EXPECT_EQ((UINT)ID_TK_FOURTH, bars->GetShortcutManager()->FindCommand(FVIRTKEY | FCONTROL | FSHIFT, 'K'));
  }
  // Unknown titles are ignored.
  ASSERT_TRUE(CTkStateStore(L"TkFrameTestBadBars").WriteText(L"State", L"TKCB 1\nbar 0 Nowhere\nbar 1 Second\n"));
  EXPECT_TRUE(frame->LoadCommandBars(L"TkFrameTestBadBars"));
  EXPECT_TRUE(bars->GetAt(1)->IsVisible());
}

// The icon size of a loaded state reaches every bar's buttons, both ways,
// and a state of the same size keeps the buttons and their states. Rows with
// a set option first: the option was changed in place (no rebuild), so the
// buttons do not have the size the options say before the load.
TEST_F(CommandBars, AStateGivesTheButtonsItsIconSize) {
  CXTPCommandBars* bars = frame->GetCommandBars();
  auto iconWidth = [&](int bar) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize((HIMAGELIST)Bar(bar)->SendMessage(TB_GETIMAGELIST), &cx, &cy);
    return cx;
  };
  const int small = iconWidth(0);
  ASSERT_GT(small, 0);
  const DWORD largeBit = 1u << (TK_OPTION_LARGEICONS - 1);
  const DWORD plain = bars->GetCommandBarsOptions()->GetMask() & ~largeBit;
  struct Case {
    DWORD mask;
    int width;
    int optionFirst;  // -1: options left as they are; else bLargeIcons set to it
  } cases[] = {{plain | largeBit, 2 * small, -1}, {plain | largeBit, 2 * small, -1}, {plain, small, -1},
               {plain, small, -1},           {plain | largeBit, 2 * small, 1},  {plain, small, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    SCOPED_TRACE(c.optionFirst);
    if (c.optionFirst >= 0) bars->GetCommandBarsOptions()->bLargeIcons = c.optionFirst;
    CString state;
    state.Format(L"TKCB 1\noptions %lu\nbar 1 Main\nbar 1 Second\n", (unsigned long)c.mask);
    ASSERT_TRUE(CTkStateStore(L"TkFrameTestIconBars").WriteText(L"State", state));
    ASSERT_TRUE(frame->LoadCommandBars(L"TkFrameTestIconBars"));
    EXPECT_EQ(c.mask, bars->GetCommandBarsOptions()->GetMask());
    for (int bar : {0, 1}) EXPECT_EQ(c.width, iconWidth(bar)) << bar;
    EXPECT_GE(Index(Bar(0), ID_TK_SAVE), 0);
    EXPECT_GE(Index(Bar(1), ID_TK_FOURTH), 0);
    RunIdle();
    EXPECT_FALSE(Bar(0)->SendMessage(TB_ISBUTTONENABLED, ID_TK_NEW));
    EXPECT_TRUE(Bar(0)->SendMessage(TB_ISBUTTONCHECKED, ID_TK_SAVE));
  }
}

TEST_F(CommandBars, BarContextMenuTogglesToolbarsAndSendsItsCommands) {
  CXTPCommandBars* bars = frame->GetCommandBars();
  // Entries: Main, Second, separator, the pane command 4000, separator, Customize...
  KeysToMenu({VK_DOWN, VK_DOWN, VK_RETURN});
  bars->ShowContextMenu(CPoint(60, 60));
  EXPECT_TRUE(bars->GetAt(0)->IsVisible());
  EXPECT_FALSE(bars->GetAt(1)->IsVisible());
  KeysToMenu({VK_UP, VK_RETURN});  // the last entry
  bars->ShowContextMenu(CPoint(60, 60));
  EXPECT_FALSE(bars->GetAt(1)->IsVisible());
  ASSERT_EQ(1u, frame->commands.size());
  EXPECT_EQ((UINT)TK_ID_CUSTOMIZE, frame->commands[0]);
}

TEST_F(CommandBars, KeyboardPageAssignsAKeyThatWorksAtOnce) {
  CXTPCommandBars* bars = frame->GetCommandBars();
  CTkCustomizeSheet sheet(bars);
  ASSERT_TRUE(sheet.GetKeyboardPage()->AddCategories(IDR_TKFRAME));
  std::wstring keysShown;
  vqtest::DialogDriver driver({L"#32770", L"Customize"}, [&](HWND h) {
    ::SendMessageW(h, PSM_SETCURSEL, 1, 0);  // the keyboard page
    HWND page = (HWND)::SendMessageW(h, PSM_GETCURRENTPAGEHWND, 0, 0);
    HWND commands = ::GetDlgItem(page, TK_IDC_COMMANDS);
    int at = (int)::SendMessageW(commands, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)L"Fourth");
    ::SendMessageW(commands, LB_SETCURSEL, at, 0);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(TK_IDC_COMMANDS, LBN_SELCHANGE), (LPARAM)commands);
    ::SendDlgItemMessageW(page, TK_IDC_HOTKEY, HKM_SETHOTKEY, MAKEWORD('J', HOTKEYF_CONTROL), 0);
    ::SendMessageW(::GetDlgItem(page, TK_IDC_ASSIGN), BM_CLICK, 0, 0);
    wchar_t buf[64] = {};
    ::SendDlgItemMessageW(page, TK_IDC_KEYS, LB_GETTEXT, 0, (LPARAM)buf);
    keysShown = buf;
    ::SendMessageW(h, PSM_PRESSBUTTON, PSBTN_OK, 0);
  });
  EXPECT_EQ(IDOK, sheet.DoModal());
  EXPECT_TRUE(driver.Driven());
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_EQ(L"Ctrl+J", keysShown);
  EXPECT_EQ((UINT)ID_TK_FOURTH, bars->GetShortcutManager()->FindCommand(FVIRTKEY | FCONTROL, 'J'));
  EXPECT_EQ(L"&Fourth\tCtrl+J", Text(Popup(frame->m_hWnd, 0), ID_TK_FOURTH));
  frame->commands.clear();
  frame->SetForegroundWindow();
  ::SetFocus(frame->m_hWndMDIClient);
  vqtest::SendKey('J', false, true);
  EXPECT_TRUE(PumpUntil([&] { return !frame->commands.empty(); }));
  ASSERT_FALSE(frame->commands.empty());
  EXPECT_EQ(ID_TK_FOURTH, frame->commands[0]);
}

}  // namespace
