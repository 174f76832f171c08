// The menu bar's keyboard walk and its window list, as tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QzMenuBarRules.h"
#include "QzWindowList.h"

namespace {

// Items written as text: "i" a hidden icon, "I" a shown one, a letter a
// button with that mnemonic, "-" a button without one, "c" the caption
// buttons' item (never selectable).
std::vector<QzBarItemKeys> Items(const char* layout) {
  std::vector<QzBarItemKeys> items;
  for (const char* c = layout; *c; ++c) {
    QzBarItemKeys k;
    k.selectable = *c != 'c';
    // The caption item is marked hidden as well as not selectable, so it stays out of reach
    // whichever of the two flags a walk looks at.
    k.hidden = *c == 'i' || *c == 'c';
    // Only capitals become mnemonics: '-', 'i' and 'c' carry 0. The 'I' of a shown icon lies in
    // the range too and so carries a mnemonic; the layouts given to the key filter below have no
    // 'I'.
    k.mnemonic = (*c >= 'A' && *c <= 'Z') ? (wchar_t)*c : 0;
    items.push_back(k);
  }
  return items;
}

}  // namespace

// The mnemonic comes back in upper case, so E&xit gives X, which is also the virtual-key code of
// that letter. An ampersand at the very end, as in End&, names no key, and in &a&b the second one
// plays no part.
TEST(MenuBarKeys, MnemonicIsTheCharacterAfterTheFirstAmpersand) {
  struct Case {
    const wchar_t* text;
    wchar_t mnemonic;
  } cases[] = {{L"&File", L'F'}, {L"E&xit", L'X'}, {L"Help", 0}, {L"End&", 0}, {L"&a&b", L'A'}, {L"", 0}};
  for (const Case& c : cases) EXPECT_EQ(c.mnemonic, QzMenuMnemonic(c.text)) << c.text;
}

// The search goes once round the items and tries the start itself last. In iFEHc from 3 by +1 it
// passes the caption item at 4 and the hidden icon at 0 and stops at 1. A result of -1 means
// nothing can be selected, so it must be tested before use as an index.
TEST(MenuBarKeys, NextSelectableStepsCyclicallyOverShownItems) {
  struct Case {
    const char* items;
    int start, direction, expected;
  } cases[] = {
      {"iFEHc", 0, +1, 1}, {"iFEHc", 3, +1, 1}, {"iFEHc", 1, -1, 3}, {"iFEHc", 2, -1, 1},
      {"IFEc", 1, -1, 0},  // a shown icon is selectable
      {"ic", 0, +1, -1},   // no top-level items
      {"", 0, +1, -1},     {"iFc", 1, +1, 1},  // the only one comes round to itself
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, QzNextSelectable(Items(c.items), c.start, c.direction))
        << c.items << " from " << c.start << " by " << c.direction;
}

// Each row sends one key message to a bar in a given state. The rows stand alone: every one starts
// from a fresh state, so their order does not matter.
TEST(MenuBarKeys, TheFrameKeyFilterWalksTheBar) {
  // Windows sends the SYSKEY messages for Alt itself, for F10 and for keys pressed while Alt is
  // held, so those rows use SD and SU; plain keys on the bar come as D.
  const UINT D = WM_KEYDOWN, SD = WM_SYSKEYDOWN, SU = WM_SYSKEYUP;
  struct Case {
    const char* what;
    QzTrackState state;
    int hot;
    // Set, it makes the filter swallow the next Alt up. The same message with the flag clear, as
    // in the first row, enters the bar on button 1.
    bool ignoreAltUp;
    UINT message, key;
    // A vertical bar swaps the roles of the arrows: from button 1, Down steps to 2 and Right opens
    // the popup, while on a horizontal bar Right steps and Down opens.
    bool alt, shift, ctrl, vertical;
    QzBarKeyAction::Kind kind;
    // Compared only in kSetState rows; the TrackNone in the other rows is a filler.
    QzTrackState newState;
    // For kSetState this is the button that becomes hot, or -1 on leaving the bar; for kPopupLoop
    // it is the button whose popup opens. Rows of kind kNothing do not compare it.
    int index;
    // Independent of the kind: Alt down causes no action and is still consumed, while F5 takes the
    // bar out of its state and is passed on all the same.
    bool consumed;
  } cases[] = {
      {"Alt up enters the bar on its first button", TrackNone, -1, false, SU, VK_MENU, false, false, false, false,
       QzBarKeyAction::kSetState, TrackButton, 1, true},
      {"Alt down is taken", TrackNone, -1, false, SD, VK_MENU, true, false, false, false, QzBarKeyAction::kNothing,
       TrackNone, -1, true},
      {"F10 down goes on", TrackNone, -1, false, SD, VK_F10, false, false, false, false, QzBarKeyAction::kNothing,
       TrackNone, -1, false},
      {"F10 up enters the bar", TrackNone, -1, false, SU, VK_F10, false, false, false, false,
       QzBarKeyAction::kSetState, TrackButton, 1, true},
      {"Shift+F10 is no menu key", TrackNone, -1, false, SU, VK_F10, false, true, false, false,
       QzBarKeyAction::kNothing, TrackNone, -1, false},
      {"Alt up again leaves the bar", TrackButton, 2, false, SU, VK_MENU, false, false, false, false,
       QzBarKeyAction::kSetState, TrackNone, -1, true},
      {"Alt up after a system key in a popup is swallowed", TrackNone, -1, true, SU, VK_MENU, false, false, false,
       false, QzBarKeyAction::kNothing, TrackNone, -1, true},
      {"Right steps on", TrackButton, 1, false, D, VK_RIGHT, false, false, false, false, QzBarKeyAction::kSetState,
       TrackButton, 2, true},
      {"Right from the last comes round", TrackButton, 3, false, D, VK_RIGHT, false, false, false, false,
       QzBarKeyAction::kSetState, TrackButton, 1, true},
      {"Left from the first comes round", TrackButton, 1, false, D, VK_LEFT, false, false, false, false,
       QzBarKeyAction::kSetState, TrackButton, 3, true},
      {"Down opens the hot popup", TrackButton, 2, false, D, VK_DOWN, false, false, false, false,
       QzBarKeyAction::kPopupLoop, TrackNone, 2, true},
      {"Up opens it too", TrackButton, 2, false, D, VK_UP, false, false, false, false, QzBarKeyAction::kPopupLoop,
       TrackNone, 2, true},
      {"Space opens it", TrackButton, 3, false, D, VK_SPACE, false, false, false, false, QzBarKeyAction::kPopupLoop,
       TrackNone, 3, true},
      {"Down on a vertical bar steps", TrackButton, 1, false, D, VK_DOWN, false, false, false, true,
       QzBarKeyAction::kSetState, TrackButton, 2, true},
      {"Right on a vertical bar opens", TrackButton, 1, false, D, VK_RIGHT, false, false, false, true,
       QzBarKeyAction::kPopupLoop, TrackNone, 1, true},
      {"Esc leaves", TrackButton, 1, false, D, VK_ESCAPE, false, false, false, false, QzBarKeyAction::kSetState,
       TrackNone, -1, true},
      {"a mnemonic on the bar opens its popup", TrackButton, 1, false, D, 'H', false, false, false, false,
       QzBarKeyAction::kPopupLoop, TrackNone, 3, true},
      {"Alt+mnemonic opens it from nowhere", TrackNone, -1, false, SD, 'E', true, false, false, false,
       QzBarKeyAction::kPopupLoop, TrackNone, 2, true},
      {"an unknown letter on the bar is taken", TrackButton, 1, false, D, 'Q', false, false, false, false,
       QzBarKeyAction::kNothing, TrackNone, -1, true},
      {"an unknown Alt+letter goes on", TrackNone, -1, false, SD, 'Q', true, false, false, false,
       QzBarKeyAction::kNothing, TrackNone, -1, false},
      {"a plain letter off the bar goes on", TrackNone, -1, false, D, 'F', false, false, false, false,
       QzBarKeyAction::kNothing, TrackNone, -1, false},
      {"another key leaves the bar and goes on", TrackButton, 1, false, D, VK_F5, false, false, false, false,
       QzBarKeyAction::kSetState, TrackNone, -1, false},
      {"a key up of another key goes on", TrackButton, 1, false, SU, 'F', true, false, false, false,
       QzBarKeyAction::kNothing, TrackNone, -1, false},
      {"Alt up while hovering is taken", TrackHot, 2, false, SU, VK_MENU, false, false, false, false,
       QzBarKeyAction::kNothing, TrackNone, -1, true},
      {"a character message goes on", TrackButton, 1, false, WM_CHAR, 'F', false, false, false, false,
       QzBarKeyAction::kNothing, TrackNone, -1, false},
  };
  // Positions are 0 the hidden icon, 1 F, 2 E, 3 H and 4 the caption item, so Alt+E is expected to
  // give index 2.
  const std::vector<QzBarItemKeys> items = Items("iFEHc");
  for (const Case& c : cases) {
    QzBarKeyState state;
    state.state = c.state;
    state.hot = c.hot;
    state.ignoreAltUp = c.ignoreAltUp;
    QzBarKey key;
    key.message = c.message;
    key.key = c.key;
    key.alt = c.alt, key.shift = c.shift, key.ctrl = c.ctrl;
    const QzBarKeyAction a = QzFilterBarKey(state, items, key, c.vertical);
    EXPECT_EQ(c.kind, a.kind) << c.what;
    EXPECT_EQ(c.consumed, a.consumed) << c.what;
    if (c.kind == QzBarKeyAction::kSetState) EXPECT_EQ(c.newState, a.state) << c.what;
    if (c.kind != QzBarKeyAction::kNothing) EXPECT_EQ(c.index, a.index) << c.what;
    // The filter clears the flag in the state it was handed, so one Alt up is swallowed and the
    // following one works again.
    if (c.ignoreAltUp && c.key == VK_MENU) EXPECT_FALSE(state.ignoreAltUp) << c.what;
  }
}

// Neither item can be selected, so Alt and F10 have no button to enter on. The filter must then
// report no action, or the bar would be in its keyboard state with nothing hot.
TEST(MenuBarKeys, ABarWithoutButtonsLeavesTheStateAlone) {
  const std::vector<QzBarItemKeys> items = Items("ic");
  for (UINT key : {(UINT)VK_MENU, (UINT)VK_F10}) {
    QzBarKeyState state;
    QzBarKey k;
    k.message = WM_SYSKEYUP;
    k.key = key;
    const QzBarKeyAction a = QzFilterBarKey(state, items, k, false);
    EXPECT_EQ(QzBarKeyAction::kNothing, a.kind) << key;
    EXPECT_EQ(TrackNone, state.state);
  }
  QzBarKeyState state;
  state.state = TrackButton;
  // On the bar but without a hot button: the step to the right starts from -1, which is no valid
  // position in the items.
  state.hot = -1;
  QzBarKey right;
  right.message = WM_KEYDOWN;
  right.key = VK_RIGHT;
  EXPECT_EQ(QzBarKeyAction::kNothing, QzFilterBarKey(state, items, right, false).kind);
}

namespace {
// Made-up handles, not real windows. They need only be distinct and not null, because a null
// window marks the line for more windows.
HWND W(int n) { return (HWND)(INT_PTR)(0x100 + n); }
}  // namespace

// Z order: n windows shown; list: the view's child-form list.
TEST(MenuBarWindowList, NineEntriesThenMoreWindows) {
  std::vector<QzWindowListWindow> z;
  std::vector<QzWindowListEntry> list;
  for (int i = 0; i < 12; ++i) {
    // The two flags say that the window is a child form and that it is shown; the flag of the list
    // entry below says minimised.
    z.push_back({W(i), true, true});
    list.push_back({W(i), false});
  }
  const std::vector<QzWindowMenuLine> lines = QzPlanWindowMenu(z, list, W(3));
  // Twelve windows give nine numbered lines and one more for the rest. The check is fatal because
  // the lines are indexed next.
  ASSERT_EQ(10u, lines.size());
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(W(i), lines[i].window);
    EXPECT_EQ(kWindowListFirstId + i, lines[i].id);
    EXPECT_EQ(L"&" + std::to_wstring(i + 1), lines[i].number);
    // W(3) was passed as the active window, so its line alone carries the check mark.
    EXPECT_EQ(i == 3, lines[i].checked) << i;
  }
  // This line stands for no window, so code that handles a choice has to tell it by its id.
  EXPECT_EQ(nullptr, lines[9].window);
  EXPECT_EQ((UINT)kWindowListMoreId, lines[9].id);
}

// Shown children come first in Z order, then minimised ones from the end of the list backwards. In
// the first row the Z order gives W(2) and W(0), and the list read from its end adds W(3) and
// W(1).
TEST(MenuBarWindowList, MinimisedChildrenComeAfterTheShownOnesWithConsecutiveIds) {
  struct Case {
    const char* what;
    std::vector<QzWindowListWindow> z;
    // The number of entries here also limits the walk through the Z order. In the third row two
    // entries allow two steps: hidden W(5) uses one and W(0) the other, so W(6) is not reached.
    // Windows that are no child forms do not count, or W(9) and W(8) would use up both steps of
    // the second row.
    std::vector<QzWindowListEntry> list;
    std::vector<HWND> expected;
  } cases[] = {
      {"the minimised ones from the last list entry back",
       {{W(2), true, true}, {W(1), true, false}, {W(0), true, true}, {W(3), true, false}},
       {{W(0), false}, {W(1), true}, {W(2), false}, {W(3), true}},
       {W(2), W(0), W(3), W(1)}},
      {"windows that are no child forms take no step",
       {{W(9), false, true}, {W(8), false, true}, {W(0), true, true}, {W(1), true, true}},
       {{W(0), false}, {W(1), false}},
       {W(0), W(1)}},
      {"a hidden window takes a step: no more steps than list entries",
       {{W(5), true, false}, {W(0), true, true}, {W(6), true, true}},
       {{W(0), false}, {W(5), false}},
       {W(0)}},
      {"no children, no entries", {}, {}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<QzWindowMenuLine> lines = QzPlanWindowMenu(c.z, c.list, nullptr);
    ASSERT_EQ(c.expected.size(), lines.size()) << c.what;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(c.expected[i], lines[i].window) << c.what << " " << i;
      // The numbering does not restart at the minimised windows, so an id less the first id is the
      // index of its line.
      EXPECT_EQ(kWindowListFirstId + i, lines[i].id) << c.what << " " << i;
      EXPECT_FALSE(lines[i].checked);
    }
  }
}

#include "QzAboutText.h"

// Blanks around a bar are trimmed, and parts after the third are dropped, as the d of a|b|c|d. A
// blank line between two others is kept as a line of its own, so one\n\nthree gives three.
TEST(AboutTexts, LinesSplitIntoTextLinkAndThirdItem) {
  struct Case {
    const wchar_t* text;
    std::vector<QzAboutLine> lines;
  } cases[] = {
      {L"Shop 1.0", {{L"Shop 1.0", L"", L""}}},
      {L"Shop 1.0\nSite | http://127.0.0.1/", {{L"Shop 1.0", L"", L""}, {L"Site", L"http://127.0.0.1/", L""}}},
      {L"a|b|c|d", {{L"a", L"b", L"c"}}},
      {L"one\n\nthree", {{L"one", L"", L""}, {L"", L"", L""}, {L"three", L"", L""}}},
      {L"", {{L"", L"", L""}}},
  };
  for (const Case& c : cases) {
    const std::vector<QzAboutLine> lines = QzSplitAboutText(c.text);
    ASSERT_EQ(c.lines.size(), lines.size()) << c.text;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(c.lines[i].text, lines[i].text) << c.text << " " << i;
      EXPECT_EQ(c.lines[i].link, lines[i].link) << c.text << " " << i;
      EXPECT_EQ(c.lines[i].third, lines[i].third) << c.text << " " << i;
    }
  }
}

// The type is compared without regard to case, and the text counts only with that type: Default
// with about|400 names no form. A size left out is 0, so about|400 gives width 400 and height 0.
TEST(AboutTexts, OnlyAUserDefinedTypeWithATextNamesAnAboutForm) {
  struct Case {
    const wchar_t *type, *text;
    bool userDefined;
    const wchar_t* form;
    long width, height;
  } cases[] = {
      {L"userdefine", L"about|400", true, L"about", 400, 0},
      {L"UserDefine", L"Main::about | 300 | 200", true, L"Main::about", 300, 200},
      {L"UserDefine", L"about||", true, L"about", 0, 0},
      {L"UserDefine", L"", false, L"", 0, 0},
      {L"", L"about|400", false, L"", 0, 0},
      {L"Default", L"about|400", false, L"", 0, 0},
  };
  for (const Case& c : cases) {
    const QzAboutForm a = QzAboutFormOf(c.type, c.text);
    EXPECT_EQ(c.userDefined, a.userDefined) << c.type << " " << c.text;
    EXPECT_EQ(c.form, a.form) << c.text;
    EXPECT_EQ(c.width, a.width) << c.text;
    EXPECT_EQ(c.height, a.height) << c.text;
  }
}

#include "QzSourceViewLayout.h"

// A margin of 2 stays free at the right and bottom. For 400 x 300 the editor ends at 398 across
// and at 300 - 2 - 23 = 275 down, where the OK button begins.
TEST(SourceViewLayout, TheEditorFillsTheAreaAboveTheButtons) {
  struct Case {
    int w, h;
    SIZE ok, clear;
    // Clear ends 2 left of OK and shares its bottom edge: 323 - 2 = 321, and its top is 298 - 20 =
    // 278. Positions are not clamped, so in the 100 wide window Clear starts at -54.
    RECT editor, okAt, clearAt;
  } cases[] = {
      {100, 80, {75, 23}, {75, 23}, {0, 0, 98, 55}, {23, 55, 98, 78}, {-54, 55, 21, 78}},
      {400, 300, {75, 23}, {60, 20}, {0, 0, 398, 275}, {323, 275, 398, 298}, {261, 278, 321, 298}},
  };
  for (const Case& c : cases) {
    const QzSourceViewLayout l = QzLayoutSourceView(c.w, c.h, c.ok, c.clear);
    EXPECT_TRUE(EqualRect(&c.editor, &l.editor)) << c.w << "x" << c.h << " editor";
    EXPECT_TRUE(EqualRect(&c.okAt, &l.ok)) << c.w << "x" << c.h << " OK " << l.ok.left << "," << l.ok.top;
    EXPECT_TRUE(EqualRect(&c.clearAt, &l.clear)) << c.w << "x" << c.h << " Clear " << l.clear.left;
  }
}

// Close touches the right end, a gap of 2 separates it from restore, and minimise follows without
// a gap. In the first row that is 500 - 16 = 484, 484 - 2 - 16 = 466 and 466 - 16 = 450.
TEST(MenuBarCaptionButtons, CloseRestoreAndMinimiseFromTheRightEnd) {
  struct Case {
    int width, height, menuHeight;
    bool doubled;
    SIZE button;
    LONG closeX, restoreX, minX, top;
  } cases[] = {
      {500, 20, 20, false, {16, 12}, 484, 466, 450, 8},
      {500, 20, 20, true, {18, 16}, 482, 462, 444, 4},
      {300, 10, 8, false, {4, 4}, 296, 290, 286, 6},  // below 5 becomes 4
  };
  for (const Case& c : cases) {
    const QzCaptionButtons b = QzLayoutCaptionButtons(c.width, c.height, c.menuHeight, c.doubled);
    // The message prints both values without a space: 201 means menu height 20 with doubled set.
    EXPECT_EQ(c.button.cx, b.button.cx) << c.menuHeight << c.doubled;
    EXPECT_EQ(c.button.cy, b.button.cy) << c.menuHeight << c.doubled;
    EXPECT_EQ(c.closeX, b.close.left);
    EXPECT_EQ(c.restoreX, b.restore.left);
    EXPECT_EQ(c.minX, b.minimise.left);
    EXPECT_EQ(c.top, b.close.top);
    // The buttons stand on the bar's bottom edge, so the top is the height less the button's: 20 -
    // 12 = 8 in the first row.
    EXPECT_EQ(c.height, b.minimise.bottom);
  }
}
