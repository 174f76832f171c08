// The property grid: commit sequences through the real in-place edit, list
// and button with the owner's notifications in order; rows in both sort
// modes; keys; constraints; the item kinds.
#include <tk/toolkit.h>
#include <gtest/gtest.h>
#include <VqTestSupport.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// MFC expects one CWinApp object in the program before windows are made. The global theApp is
// built ahead of main, so it is there when the first fixture creates its owner window.
class CGridTestApp : public CWinApp {
 public:
  CGridTestApp() : CWinApp(L"TkGridTests") {}
};
CGridTestApp theApp;

// The grid's owner: records every notification (code, caption of the item).
class CGridOwner : public CWnd {
 public:
  // The caption is copied as text because the item behind a notification may be deleted before the
  // test reads the log. In the expected logs below, 12 is TKPGN_EDITENDED and 3 is
  // XTP_PGN_ITEMVALUE_CHANGED. Code 2 follows a move of the selection, 1 a change of the sort
  // mode, 5 the expand button, 7 collapsing or expanding and 9 a double click.
  std::vector<std::pair<int, std::wstring>> log;
  // Optional reaction of a test to a notification. Its result goes back to the grid as the message
  // result; while it is unset the owner answers 0.
  std::function<LRESULT(int, CXTPPropertyGridItem*)> answer;

 protected:
  // The entry is written before answer runs. An answer that deletes the item therefore cannot
  // spoil its own log line, and notifications raised from within the answer come after the one
  // that caused them. A null item is logged with an empty caption.
  afx_msg LRESULT OnGridNotify(WPARAM code, LPARAM item) {
    auto* it = (CXTPPropertyGridItem*)item;
    log.push_back({(int)code, it ? std::wstring(it->GetCaption()) : L""});
    return answer ? answer((int)code, it) : 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CGridOwner, CWnd)
  ON_MESSAGE(XTPWM_PROPERTYGRID_NOTIFY, &CGridOwner::OnGridNotify)
END_MESSAGE_MAP()

// An item whose hooks can refuse.
class CHookItem : public CXTPPropertyGridItem {
 public:
  CHookItem(LPCWSTR caption, BOOL afterEdit, BOOL requestEdit)
      : CXTPPropertyGridItem(CString(caption), L"v"), after(afterEdit), request(requestEdit) {}
  // FALSE here stops the commit between the two notifications: the owner sees 12 but no 3, and the
  // item keeps its old value.
  BOOL OnAfterEdit(CString&) override { return after; }
  // FALSE here means that selecting the row opens no editor.
  BOOL OnRequestEdit() override { return request; }
  BOOL after, request;
};

// Swaps the last two entries after every added one, so the first entry ends last.
class CSwapItem : public CXTPPropertyGridItem {
 public:
  CSwapItem() : CXTPPropertyGridItem(CString(L"Swap")) {}
  int calls = 0;
  // Only the names change places, not the entry objects. Adding Custom..., one and two gives
  // "Custom...", then "one, Custom..." and at last "one, two, Custom...". Renaming must not raise
  // this hook again, or calls would go past the three additions that the test counts.
  void OnConstraintsChanged() override {
    ++calls;
    CXTPPropertyGridItemConstraints* c = GetConstraints();
    int n = c->GetCount();
    if (n < 2) return;
    CString a = c->GetAt(n - 2)->GetName();
    c->GetAt(n - 2)->SetName(c->GetAt(n - 1)->GetName());
    c->GetAt(n - 1)->SetName(a);
  }
};

using Log = std::vector<std::pair<int, std::wstring>>;

// An item whose memory is wiped when it is deleted, so code that goes on
// using it after the owner removed it fails at once instead of by chance.
template <class T>
class CWiped : public T {
 public:
  using T::T;
  // Zeroing leaves a stale pointer with nothing useful to read, and because the block is not
  // returned to the heap no later item can appear at the same address and hide the mistake. The
  // price is a small leak for each wiped item.
  static void operator delete(void* p, std::size_t size) { memset(p, 0, size); }  // kept, never reused
};

// An item that commits a text of its own when its button is pressed, as the
// dialog items do with the dialog's answer.
class CPickerItem : public CXTPPropertyGridItem {
 public:
  // The value starts as "a", the same text the refusing owner in the gesture test writes back, so
  // one expected value serves for the list and for this item.
  CPickerItem() : CXTPPropertyGridItem(CString(L"Picker"), L"a") { m_nFlags = TK_PGI_EDIT | TK_PGI_EXPANDBUTTON; }
  void OnInplaceButtonDown() override { CommitText(L"picked"); }
};

// Counts how often its editor is placed.
class CPlacedItem : public CXTPPropertyGridItem {
 public:
  CPlacedItem() : CXTPPropertyGridItem(CString(L"Placed"), L"p") {}
  // Passing the call on to the base class keeps the normal selection behaviour; the override adds
  // nothing but the count.
  void OnSelect() override {
    ++placed;
    CXTPPropertyGridItem::OnSelect();
  }
  int placed = 0;
};

// The common dialog of this process.
const vqtest::WindowQuery kDialog{L"#32770", L""};


// Each test gets a real, visible owner window with a live grid in it and six items under one
// category. Tests drive it with posted mouse and key messages, pump the queue so that these are
// handled, and then compare owner.log, the item values and the editor text. The item pointers
// belong to the grid's content: after ResetContent they dangle until SetUpItems has filled them
// again.
class Grid : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window must be visible, since EditShown asks IsWindowVisible, which is false for a child
    // of a hidden parent. A failed assertion in SetUp also keeps the test body from running on a
    // half-built fixture.
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), L"Grid",
                               WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 460, 520, nullptr,
                               nullptr));
    ASSERT_TRUE(grid.Create(CRect(8, 8, 428, 470), &owner, 100));
    // The help pane is off so that the view has the whole grid for its rows; the test of the help
    // pane turns it on again.
    grid.ShowHelp(FALSE);
    SetUpItems();
    ::SetForegroundWindow(owner.GetSafeHwnd());
    vqtest::PumpFor(50);
  }
  // Called by SetUp and again by tests whose owner emptied the grid, because all six pointers must
  // then be replaced. Tests count on the order of the items and on their number.
  void SetUpItems() {
    CXTPPropertyGridItem* cat = grid.AddCategory(L"Appearance");
    text = cat->AddChildItem(new CXTPPropertyGridItem(CString(L"Text"), L"old"));
    list = cat->AddChildItem(new CXTPPropertyGridItem(CString(L"List"), L"a"));
    // Setting the flags replaces the whole set, so TK_PGI_EDIT has to be named again beside the
    // button flag to keep the text editable.
    list->SetFlags(TK_PGI_EDIT | TK_PGI_COMBOBUTTON);
    for (const wchar_t* e : {L"a", L"b", L"c"}) list->GetConstraints()->AddConstraint(e);
    button = cat->AddChildItem(new CXTPPropertyGridItem(CString(L"Button"), L"x"));
    button->SetFlags(TK_PGI_EDIT | TK_PGI_EXPANDBUTTON);
    readOnly = cat->AddChildItem(new CXTPPropertyGridItem(CString(L"ReadOnly"), L"fixed"));
    readOnly->SetReadOnly(TRUE);
    refuse = cat->AddChildItem(new CHookItem(L"Refuse", FALSE, TRUE));
    noEdit = cat->AddChildItem(new CHookItem(L"NoEdit", TRUE, FALSE));
  }
  void TearDown() override {
    // Destroying the owner takes the grid's window with it, while both C++ objects are still alive
    // to receive their last messages.
    owner.DestroyWindow();
    // MFC normally drops its temporary window wrappers when its own message loop is idle. The
    // tests do not run that loop, so the wrappers are dropped here between tests.
    AfxDeleteTempMaps();
  }
  CXTPPropertyGridInplaceEdit& Edit() { return grid.GetGridView().GetInplaceEdit(); }
  // The handle is checked first because the editor may have no window yet, and IsWindowVisible
  // needs one.
  bool EditShown() { return Edit().GetSafeHwnd() && Edit().IsWindowVisible(); }
  // Selects the item (its editor opens), clears the log and focuses the editor.
  void Open(CXTPPropertyGridItem* item) {
    // The log is cleared last, so neither the selection's own code 2 nor a commit of the item
    // edited before shows up in a test's expectation. Tests also rely on the text being selected
    // once the editor has the focus: typing "new" over "old" gives "new", not "oldnew".
    item->Select();
    vqtest::PumpFor(20);
    if (EditShown()) Edit().SetFocus();
    vqtest::PumpFor(20);
    owner.log.clear();
  }
  void Type(const std::wstring& s) {
    // Characters are posted, not sent, so they pass through the queue as real typing does. The
    // pump afterwards is what delivers them; without it the next check would read the old text.
    vqtest::PostChars(Edit().GetSafeHwnd(), s);
    vqtest::PumpFor(30);
  }
  void Key(HWND w, UINT vk) {
    vqtest::PostKey(w, vk);
    vqtest::PumpFor(30);
  }
  // Alt and a key, as the system sends it.
  void AltKey(HWND w, UINT vk) {
    ::PostMessageW(w, WM_SYSKEYDOWN, vk, 1 | (1 << 29));
    ::PostMessageW(w, WM_SYSKEYUP, vk, 1 | (1 << 29) | (1u << 30) | (1u << 31));
    // The lParam values above say what the keyboard driver would: repeat count 1, bit 29 for Alt
    // held down and, on the key-up, bits 30 and 31 for a key that was down and is now released.
    vqtest::PumpFor(30);
  }
  CString EditText() {
    CString t;
    Edit().GetWindowText(t);
    return t;
  }
  CRect ViewClient() {
    CRect r;
    grid.GetGridView().GetClientRect(&r);
    return r;
  }
  // n rows "Row i" at the end of the first category.
  void AddRows(int n) {
    // With the fixture's items in place the category takes row 0 and the six items rows 1 to 6, so
    // "Row 0" becomes row 7. Tests that compare row positions depend on this.
    CXTPPropertyGridItem* cat = grid.GetCategories()->GetAt(0);
    for (int i = 0; i < n; ++i) {
      CString caption;
      caption.Format(L"Row %d", i);
      cat->AddChildItem(new CXTPPropertyGridItem(caption, L"r"));
    }
  }
  void Wheel(int delta) {
    CPoint screen(50, 50);
    grid.GetGridView().ClientToScreen(&screen);
    // WM_MOUSEWHEEL carries screen coordinates, hence the conversion above. The delta is a signed
    // value in the high word: the casts turn -120 into 0xFF88 and keep it from spilling into other
    // bits. SendMessage returns after the view has handled it, so no pump is needed.
    grid.GetGridView().SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)delta), MAKELPARAM(screen.x, screen.y));
  }
  // Gives a point in view coordinates: 30 pixels right of the divider for the value cell, or half
  // the divider position for the caption. It reads the present layout, so it must be called before
  // anything scrolls or removes the row.
  CPoint RowCentre(CXTPPropertyGridItem* item, bool value) {
    CRect r = grid.GetGridView().GetItemRect(item);
    int x = value ? grid.GetGridView().GetDividerPos() + 30 : grid.GetGridView().GetDividerPos() / 2;
    return CPoint(x, r.CenterPoint().y);
  }

  // Declared before grid so that the grid object, which is destroyed first, never outlives the
  // owner it reports to.
  CGridOwner owner;
  CXTPPropertyGrid grid;
  CXTPPropertyGridItem *text = nullptr, *list = nullptr, *button = nullptr, *readOnly = nullptr, *refuse = nullptr,
                       *noEdit = nullptr;
};

TEST_F(Grid, TypedTextCommitsOnEnterOnlyWhenChanged) {
  Open(text);
  ASSERT_TRUE(EditShown());
  Type(L"new");
  Key(Edit(), VK_RETURN);
  EXPECT_EQ((Log{{12, L"Text"}, {3, L"Text"}}), owner.log);
  EXPECT_STREQ(L"new", text->GetValue());
  // Enter again with the same text: nothing.
  owner.log.clear();
  // The commit compares the text with the stored value, so an Enter that changes nothing must not
  // bother the owner.
  Key(Edit(), VK_RETURN);
  EXPECT_TRUE(owner.log.empty());
  // Esc after typing restores the text and sends nothing.
  Type(L"other");
  Key(Edit(), VK_ESCAPE);
  CString shown;
  Edit().GetWindowText(shown);
  EXPECT_STREQ(L"new", shown);
  // Enter after Esc shows that Esc dropped the pending edit as well as the visible text; if only
  // the text had been put back, a notification could still follow here.
  Key(Edit(), VK_RETURN);
  EXPECT_TRUE(owner.log.empty());
  EXPECT_STREQ(L"new", text->GetValue());
}

TEST_F(Grid, ClickOnAnotherRowCommitsBeforeTheSelectionMoves) {
  Open(text);
  Type(L"moved");
  vqtest::PostClick(grid.GetGridView().GetSafeHwnd(), RowCentre(button, false));
  // Waiting for the third entry avoids guessing how long the posted click takes. The comparison
  // then fixes the order: both commit codes for the old row come before code 2 for the new one, so
  // the owner still finds the old row selected while it handles the change.
  ASSERT_TRUE(vqtest::PumpUntil([&] { return owner.log.size() >= 3; }, 3000));
  EXPECT_EQ((Log{{12, L"Text"}, {3, L"Text"}, {2, L"Button"}}), owner.log);
  EXPECT_EQ(button, grid.GetSelectedItem());
  EXPECT_STREQ(L"moved", text->GetValue());
}

TEST_F(Grid, FocusLeavingCommitsAndAValueClickFocusesTheEditor) {
  Open(text);
  Type(L"left");
  // Moving the focus to the owner window is the only trigger here: no Enter and no click on
  // another row.
  owner.SetFocus();
  vqtest::PumpFor(30);
  EXPECT_EQ((Log{{12, L"Text"}, {3, L"Text"}}), owner.log);
  EXPECT_STREQ(L"left", text->GetValue());
  // A click on another row's value cell selects it and puts the focus into its editor.
  owner.log.clear();
  vqtest::PostClick(grid.GetGridView().GetSafeHwnd(), RowCentre(button, true));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return grid.GetSelectedItem() == button; }, 3000));
  vqtest::PumpFor(30);
  EXPECT_EQ(Edit().GetSafeHwnd(), ::GetFocus());
  // The commit for Text was already made when the focus left, so selecting the next row reports
  // the selection alone and not a second commit.
  EXPECT_EQ((Log{{2, L"Button"}}), owner.log);
}

TEST_F(Grid, NumberEditorTakesDigitsAndALeadingMinus) {
  auto* n = (CXTPPropertyGridItemNumber*)grid.GetCategories()->GetAt(0)->AddChildItem(
      new CXTPPropertyGridItemNumber(CString(L"Count"), 5));
  Open(n);
  // The typed "-1a2-3" becomes -123: the first minus stands at the start and stays, the letter is
  // dropped, and so is the second minus because digits come before it. The old 5 is replaced by
  // the first character.
  Type(L"-1a2-3");
  Key(Edit(), VK_RETURN);
  EXPECT_EQ(-123, n->GetNumber());
  EXPECT_EQ((Log{{12, L"Count"}, {3, L"Count"}}), owner.log);
}

TEST_F(Grid, AnOwnerThatRebuildsTheGridOnAChangeIsSafe) {
  owner.answer = [&](int code, CXTPPropertyGridItem*) -> LRESULT {
    // All items, including the one being committed, are deleted while the grid is still inside its
    // own notification. After this call returns, the grid may not touch the item or its row again.
    if (code == XTP_PGN_ITEMVALUE_CHANGED) grid.ResetContent();
    return 0;
  };
  Open(list);
  Key(Edit(), VK_F4);
  Key(grid.GetGridView().GetInplaceList(), VK_DOWN);
  Key(grid.GetGridView().GetInplaceList(), VK_RETURN);
  EXPECT_EQ((Log{{12, L"List"}, {3, L"List"}}), owner.log);
  EXPECT_EQ(0, grid.GetGridView().GetRowCount());
  // The pointer list and its siblings became invalid with the reset, so new items are needed
  // before the next case can open one.
  SetUpItems();
  Open(text);
  Type(L"again");
  Key(Edit(), VK_RETURN);
  EXPECT_EQ((Log{{12, L"Text"}, {3, L"Text"}}), owner.log);
  EXPECT_EQ(nullptr, grid.GetSelectedItem());
  // A click on another row commits; the rebuilt grid has no such row any more.
  SetUpItems();
  Open(text);
  Type(L"third");
  // RowCentre runs now, while button still has a row. By the time the click is handled, the commit
  // it causes has emptied the grid, so no row lies under the point and no code 2 may follow.
  vqtest::PostClick(grid.GetGridView().GetSafeHwnd(), RowCentre(button, false));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return owner.log.size() >= 2; }, 3000));
  // The extra pump gives a late, unwanted notification the chance to arrive before the log is
  // compared for exactly two entries.
  vqtest::PumpFor(30);
  EXPECT_EQ((Log{{12, L"Text"}, {3, L"Text"}}), owner.log);
  EXPECT_EQ(0, grid.GetGridView().GetRowCount());
}

TEST_F(Grid, WheelScrollsThreeRowsANotchAndFollowsTheDeltaSize) {
  AddRows(60);
  // Three rows a notch gives this path: one notch goes to 3, two more to 9, three thirds to 12. A
  // sixth of a notch is half a row, so the view stays at 12 until the second sixth completes the
  // row and gives 13. Four notches back are 12 rows, which ends at 1. The 67 rows leave room for
  // all of it.
  Wheel(-WHEEL_DELTA);
  EXPECT_EQ(3, grid.GetGridView().GetTopIndex());
  Wheel(2 * -WHEEL_DELTA);  // two notches at once
  EXPECT_EQ(9, grid.GetGridView().GetTopIndex());
  // A fine wheel: a row for every third of a notch, the rest kept for later.
  for (int i = 0; i < 3; ++i) Wheel(-WHEEL_DELTA / 3);
  EXPECT_EQ(12, grid.GetGridView().GetTopIndex());
  Wheel(-WHEEL_DELTA / 6);
  EXPECT_EQ(12, grid.GetGridView().GetTopIndex());
  Wheel(-WHEEL_DELTA / 6);
  EXPECT_EQ(13, grid.GetGridView().GetTopIndex());
  Wheel(4 * WHEEL_DELTA);
  EXPECT_EQ(1, grid.GetGridView().GetTopIndex());
}

TEST_F(Grid, OwnerRefusalKeepsTheOldValue) {
  owner.answer = [&](int code, CXTPPropertyGridItem* item) -> LRESULT {
    // The item is set back from inside notification 3, after the new value was stored. The setter
    // must not notify in turn, and the editor has to read the value again afterwards instead of
    // keeping "rejected".
    if (code == XTP_PGN_ITEMVALUE_CHANGED) item->SetValue(L"old");
    return 0;
  };
  Open(text);
  Type(L"rejected");
  Key(Edit(), VK_RETURN);
  EXPECT_EQ((Log{{12, L"Text"}, {3, L"Text"}}), owner.log);
  EXPECT_STREQ(L"old", text->GetValue());
  EXPECT_STREQ(L"old", EditText());
}

TEST_F(Grid, ListButtonAndRowGestures) {
  // The list: F4 opens it, Down and Enter pick the next entry.
  Open(list);
  Key(Edit(), VK_F4);
  CTkInplaceList& popup = grid.GetGridView().GetInplaceList();
  ASSERT_TRUE(popup.IsOpen());
  // The keys go straight to the popup here; other tests send them to the editor, which passes them
  // on. Both ways must end in the same commit.
  Key(popup, VK_DOWN);
  Key(popup, VK_RETURN);
  EXPECT_FALSE(popup.IsOpen());
  EXPECT_EQ((Log{{12, L"List"}, {3, L"List"}}), owner.log);
  EXPECT_STREQ(L"b", list->GetValue());
  EXPECT_EQ(1, list->GetConstraints()->GetCurrent());

  // The expand button of a flag-2 item notifies 5.
  Open(button);
  CTkInplaceButton& b = grid.GetGridView().GetInplaceButton();
  ASSERT_TRUE(b.GetSafeHwnd() && b.IsWindowVisible());
  vqtest::PostClick(b.GetSafeHwnd(), CPoint(3, 3));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !owner.log.empty(); }, 3000));
  EXPECT_EQ((Log{{5, L"Button"}}), owner.log);

  // A double click on a row's caption notifies 9.
  owner.log.clear();
  vqtest::PostMouse(grid.GetGridView().GetSafeHwnd(), WM_LBUTTONDBLCLK, RowCentre(text, false), MK_LBUTTON);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !owner.log.empty(); }, 3000));
  // Only the last entry is compared, so an earlier one, such as a move of the selection, does not
  // matter.
  EXPECT_EQ(9, owner.log.back().first);
  EXPECT_EQ(L"Text", owner.log.back().second);
}

TEST_F(Grid, ReadOnlyRefusingAndEditlessItems) {
  Open(readOnly);
  ASSERT_TRUE(EditShown());
  // A read-only item still gets an editor, which lets the user select and copy the text; the
  // window style is what keeps typed characters out.
  EXPECT_TRUE(Edit().GetStyle() & ES_READONLY);
  EXPECT_FALSE(grid.GetGridView().GetInplaceButton().IsWindowVisible());
  Type(L"zz");
  Key(Edit(), VK_RETURN);
  EXPECT_TRUE(owner.log.empty());
  EXPECT_STREQ(L"fixed", readOnly->GetValue());

  Open(refuse);
  Type(L"typed");
  Key(Edit(), VK_RETURN);
  EXPECT_EQ((Log{{12, L"Refuse"}}), owner.log);
  EXPECT_STREQ(L"v", refuse->GetValue());
  EXPECT_STREQ(L"v", EditText());  // the editor shows what the item kept

  Open(noEdit);
  EXPECT_FALSE(EditShown());
}

TEST_F(Grid, ResetContentWithAnOpenEditorSendsNothing) {
  // Removing the item being edited: no commit, no selection left.
  Open(list);
  Type(L"gone");
  // The typed text is thrown away, since there is no item left that could take it. The editor must
  // also let go of its item pointer, which would otherwise dangle.
  list->Remove();
  vqtest::PumpFor(30);
  EXPECT_TRUE(owner.log.empty());
  EXPECT_EQ(nullptr, grid.GetSelectedItem());
  EXPECT_EQ(nullptr, Edit().GetItem());
  // Six items from SetUpItems less the removed list.
  EXPECT_EQ(5, grid.GetCategories()->GetAt(0)->GetChildren()->GetCount());
  Open(text);
  Type(L"lost");
  grid.ResetContent();
  vqtest::PumpFor(30);
  EXPECT_TRUE(owner.log.empty());
  EXPECT_EQ(nullptr, grid.GetSelectedItem());
  EXPECT_FALSE(EditShown());
  EXPECT_EQ(0, grid.GetGridView().GetRowCount());
}

TEST_F(Grid, RowsInBothSortModesAndKeys) {
  grid.ResetContent();
  CXTPPropertyGridItem* misc = grid.AddCategory(L"Misc");
  misc->AddChildItem(new CXTPPropertyGridItem(CString(L"zeta")));
  CXTPPropertyGridItem* beta = misc->AddChildItem(new CXTPPropertyGridItem(CString(L"Beta")));
  beta->AddChildItem(new CXTPPropertyGridItem(CString(L"inner")));
  beta->Expand();
  CXTPPropertyGridItem* font = grid.AddCategory(L"Font");
  font->AddChildItem(new CXTPPropertyGridItem(CString(L"alpha")));
  font->AddChildItem(new CXTPPropertyGridItem(CString(L"Gamma")));
  // Captions are read from the view's rows, not from the item tree, so children of a collapsed row
  // are left out as they are on screen.
  auto rows = [&] {
    std::vector<std::wstring> r;
    for (int i = 0; i < grid.GetGridView().GetRowCount(); ++i)
      r.push_back(std::wstring(grid.GetGridView().GetRow(i)->GetCaption()));
    return r;
  };
  using Rows = std::vector<std::wstring>;
  EXPECT_EQ((Rows{L"Misc", L"zeta", L"Beta", L"inner", L"Font", L"alpha", L"Gamma"}), rows());
  owner.log.clear();
  grid.SetPropertySort(TK_SORT_ALPHABETICAL);
  // Sorting ignores case (alpha, Beta, Gamma, zeta) and applies to the direct children of all
  // categories together. The two category rows vanish, which makes five rows out of seven, while
  // inner stays below its parent Beta.
  EXPECT_EQ((Rows{L"alpha", L"Beta", L"inner", L"Gamma", L"zeta"}), rows());
  EXPECT_EQ((Log{{1, L""}}), owner.log);
  grid.SetPropertySort(TK_SORT_CATEGORIZED);
  EXPECT_EQ(7u, rows().size());

  // Keys in the view: Left collapses, Right expands (each notifies 7), Down moves.
  misc->Select();
  grid.GetGridView().SetFocus();
  vqtest::PumpFor(20);
  owner.log.clear();
  Key(grid.GetGridView(), VK_LEFT);
  EXPECT_FALSE(misc->IsExpanded());
  EXPECT_EQ((Rows{L"Misc", L"Font", L"alpha", L"Gamma"}), rows());
  Key(grid.GetGridView(), VK_RIGHT);
  EXPECT_TRUE(misc->IsExpanded());
  Key(grid.GetGridView(), VK_DOWN);
  // Misc was expanded again just before, so Down reaches its first child; while it was collapsed
  // the next row would have been Font.
  EXPECT_STREQ(L"zeta", grid.GetSelectedItem()->GetCaption());
  EXPECT_EQ((Log{{7, L"Misc"}, {7, L"Misc"}, {2, L"zeta"}}), owner.log);
}

TEST_F(Grid, ConstraintsLockAndDeletion) {
  auto* swap = new CSwapItem;
  grid.GetCategories()->GetAt(0)->AddChildItem(swap);
  swap->GetConstraints()->AddConstraint(L"Custom...");
  swap->GetConstraints()->AddConstraint(L"one");
  swap->GetConstraints()->AddConstraint(L"two");
  EXPECT_EQ(3, swap->calls);
  EXPECT_STREQ(L"Custom...", swap->GetConstraints()->GetAt(2)->GetName());
  // After the swaps the entries are one, two, Custom..., so "two" is at index 1. The second
  // argument set to TRUE ignores case; with FALSE, "TWO" finds nothing and gives -1.
  EXPECT_EQ(1, swap->GetConstraints()->FindConstraint(L"TWO", TRUE));
  EXPECT_EQ(-1, swap->GetConstraints()->FindConstraint(L"TWO", FALSE));

  // A locked list: a letter picks the next entry that begins with it.
  list->SetConstraintEdit(TRUE);
  Open(list);
  EXPECT_TRUE(Edit().GetStyle() & ES_READONLY);
  // One letter selects and commits at once, without Enter, although the editor itself is
  // read-only.
  Type(L"c");
  EXPECT_STREQ(L"c", list->GetValue());
  EXPECT_EQ((Log{{12, L"List"}, {3, L"List"}}), owner.log);
  // Deletion off: Delete does nothing; on: it commits an empty value.
  list->SetComboTextDelete(FALSE);
  owner.log.clear();
  Key(Edit(), VK_DELETE);
  EXPECT_STREQ(L"c", list->GetValue());
  EXPECT_TRUE(owner.log.empty());
  list->SetComboTextDelete(TRUE);
  Key(Edit(), VK_DELETE);
  EXPECT_STREQ(L"", list->GetValue());
}

// The items live on the stack and are never added to a grid, so values, texts and the OnAfterEdit
// hook have to work without a window or a parent.
TEST(GridKinds, BoolNumberDoubleColorValues) {
  CXTPPropertyGridItemBool b(CString(L"b"));
  // Empty text is a third state, -1. "true" and "False" count as the words they are, "0" as false,
  // and any other text, such as "x", as true.
  struct { const wchar_t* text; int value; } bools[] = {{L"", -1}, {L"true", 1}, {L"False", 0}, {L"0", 0}, {L"x", 1}};
  for (auto& c : bools) {
    b.SetValue(c.text);
    EXPECT_EQ(c.value, b.GetBool()) << (const char*)CStringA(c.text);
  }
  // SetValue keeps the text as it was given, here in lower case, while SetBool writes the item's
  // own spelling.
  b.SetValue(L"true");
  EXPECT_STREQ(L"true", b.GetValue());
  b.SetBool(0);
  EXPECT_STREQ(L"False", b.GetValue());

  CXTPPropertyGridItemNumber n(CString(L"n"), 42);
  EXPECT_STREQ(L"42", n.GetValue());
  CString t = L" -7 ";
  // OnAfterEdit works on the string passed in: it trims " -7 " to "-7" but does not store it. That
  // is why the unreadable "abc" below is replaced by 42, the value the item still has.
  EXPECT_TRUE(n.OnAfterEdit(t));
  EXPECT_STREQ(L"-7", t);
  t = L"abc";
  n.OnAfterEdit(t);
  EXPECT_STREQ(L"42", t);
  n.SetValue(L"");
  EXPECT_EQ(0, n.GetNumber());

  CXTPPropertyGridItemDouble d(CString(L"d"), 0.1);
  EXPECT_STREQ(L"0.1", d.GetValue());
  d.SetDouble(1.0 / 3);
  // Compared for exact equality: the text shown for a third must not cost any digits of the stored
  // number.
  EXPECT_EQ(1.0 / 3, d.GetDouble());

  CXTPPropertyGridItemColor c(CString(L"c"), RGB(0x12, 0x34, 0x56));
  // A COLORREF keeps red in its lowest byte, so this colour is 0x563412 as a number, while the
  // text lists red, green, blue.
  EXPECT_STREQ(L"#123456", c.GetValue());
  // The first two are readable and are rewritten in the item's own form. "red" is no number and
  // 300 does not fit into a byte, so both fall back to the current value. That is #123456
  // throughout, because OnAfterEdit does not store what it accepts.
  struct { const wchar_t* typed; const wchar_t* kept; } colours[] = {
      {L"#abcdef", L"#ABCDEF"}, {L"1, 2, 3", L"#010203"}, {L"red", L"#123456"}, {L"1,2,300", L"#123456"}};
  for (auto& k : colours) {
    CString s = k.typed;
    c.OnAfterEdit(s);
    EXPECT_STREQ(k.kept, s) << (const char*)CStringA(k.typed);
  }

  // The number 2 is set before there is an entry for it; the text can only be found once "two" has
  // been added with that value.
  CXTPPropertyGridItemEnum e(CString(L"e"), 2);
  e.GetConstraints()->AddConstraint(L"one", 1);
  e.GetConstraints()->AddConstraint(L"two", 2);
  EXPECT_STREQ(L"two", e.GetValue());
  e.SetValue(L"one");
  EXPECT_EQ(1, e.GetEnum());
  // A value set to empty stays empty when the entries arrive.
  CXTPPropertyGridItemEnum empty(CString(L"empty"), 0);
  // The number 0 would match the entry "zero" added next, so the item has to remember that its
  // text was emptied on purpose.
  empty.SetValue(L"");
  empty.GetConstraints()->AddConstraint(L"zero", 0);
  empty.GetConstraints()->AddConstraint(L"one", 1);
  EXPECT_STREQ(L"", empty.GetValue());
}

TEST_F(Grid, BindingHelpAutoFitAndScreenshot) {
  CString bound;
  // The item writes its start value into the bound string at once and later every commit too. It
  // holds the address of bound, so the string must outlive the item; the ResetContent near the end
  // removes the item before bound goes out of scope.
  auto* b = grid.GetCategories()->GetAt(0)->AddChildItem(new CXTPPropertyGridItem(CString(L"Bound"), L"start", &bound));
  EXPECT_STREQ(L"start", bound);
  b->SetDescription(L"A bound text: every change reaches the string.");
  Open(b);
  Type(L"typed");
  Key(Edit(), VK_RETURN);
  EXPECT_STREQ(L"typed", bound);

  grid.ShowHelp(TRUE);
  CRect viewRect, gridRect;
  grid.GetGridView().GetWindowRect(&viewRect);
  grid.GetWindowRect(&gridRect);
  EXPECT_LT(viewRect.bottom, gridRect.bottom - 40);

  // The divider moves so that the widest caption just fits.
  grid.GetGridView().SetDividerPos(300);
  CXTPPropertyGridItem* longer = b->GetParentItem()->AddChildItem(
      new CXTPPropertyGridItem(CString(L"A caption of some length, wider than the rest")));
  grid.AutoFitColumnSize(1);
  // The expected width is the caption's extent plus one row height for the indent. The extent is
  // measured with the view's own item font, since another font would give another width; the
  // accepted range then leaves up to 16 pixels of margin.
  int needed = grid.GetGridView().GetRowHeight();
  {
    CClientDC dc(&grid.GetGridView());
    CFont* old = dc.SelectObject(grid.GetGridView().GetItemFont());
    needed += dc.GetTextExtent(longer->GetCaption()).cx;
    dc.SelectObject(old);
  }
  int pos = grid.GetGridView().GetDividerPos();
  EXPECT_GE(pos, needed);
  EXPECT_LE(pos, needed + 16);
  CRect edit;
  Edit().GetWindowRect(&edit);
  // GetWindowRect gives screen coordinates and the divider position is in view coordinates, so the
  // rectangle is converted before the two are compared.
  grid.GetGridView().ScreenToClient(&edit);
  EXPECT_GT(edit.left, pos);
  // A very long caption stops it at 70 % of the width, short ones at 15 %.
  int width = ViewClient().Width();
  longer->SetCaption(CString(L'W', 200));
  grid.AutoFitColumnSize(1);
  // Whole-number arithmetic, multiplied before dividing: a width of 405 gives 283 here and 60 for
  // the lower limit at the end.
  EXPECT_EQ(width * 70 / 100, grid.GetGridView().GetDividerPos());
  longer->Remove();
  grid.AutoFitColumnSize(1);

  owner.UpdateWindow();
  vqtest::PumpFor(100);
  vqtest::CaptureWindowPng(owner.GetSafeHwnd(), L"tests\\propgrid_tk.png");

  grid.ResetContent();
  grid.AddCategory(L"C")->AddChildItem(new CXTPPropertyGridItem(CString(L"x")));
  grid.AutoFitColumnSize(1);
  EXPECT_EQ(width * 15 / 100, grid.GetGridView().GetDividerPos());
}

TEST_F(Grid, MultiLineRowsAndTheirEditor) {
  auto* m = grid.GetCategories()->GetAt(0)->AddChildItem(new CXTPPropertyGridItem(CString(L"Lines"), L"one"));
  m->SetMultiLinesCount(3);
  // The lower bound allows each line to be up to four pixels less than a normal row, because
  // padding need not grow with the number of lines.
  EXPECT_GE(grid.GetGridView().GetItemRect(m).Height(), 3 * (grid.GetGridView().GetRowHeight() - 4));
  Open(m);
  ASSERT_TRUE(EditShown());
  EXPECT_TRUE(Edit().GetStyle() & ES_MULTILINE);
  Type(L"two");
  Key(Edit(), VK_RETURN);
  EXPECT_EQ((Log{{12, L"Lines"}, {3, L"Lines"}}), owner.log);
  EXPECT_STREQ(L"two", m->GetValue());
  // A single-line item gets a single-line editor again.
  Open(text);
  // Windows does not let an existing edit control switch ES_MULTILINE on or off, so going from one
  // kind of item to the other takes a new editor window. Code must not hold on to the old handle.
  EXPECT_FALSE(Edit().GetStyle() & ES_MULTILINE);
}

TEST_F(Grid, DialogsOfTheButtonItemsAreOwnedByTheGrid) {
  CXTPPropertyGridItem* cat = grid.GetCategories()->GetAt(0);
  CXTPPropertyGridItem* items[] = {
      cat->AddChildItem(new CXTPPropertyGridItemColor(CString(L"Colour"), RGB(1, 2, 3))),
      cat->AddChildItem(new CXTPPropertyGridItemFileBox(CString(L"File"), L"C:\\nothing.txt")),
  };
  wchar_t folder[MAX_PATH], after[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, folder);
  // Cancel leaves the value and sends nothing.
  for (CXTPPropertyGridItem* item : items) {
    Open(item);
    CString before = item->GetValue();
    HWND dialogOwner = nullptr;
    // The driver has to be in place before the button is pressed: the dialog is modal, so
    // OnInplaceButtonDown returns only after something has closed it.
    vqtest::DialogDriver cancel(kDialog, [&](HWND dlg) {
      dialogOwner = ::GetWindow(dlg, GW_OWNER);
      ::PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    item->OnInplaceButtonDown();
    EXPECT_TRUE(cancel.Driven()) << (const char*)CStringA(item->GetCaption());
    EXPECT_FALSE(cancel.TimedOut());
    // A child window cannot own a dialog; Windows takes its top-level window instead. With the
    // frame as owner, the frame is disabled while the dialog is open.
    EXPECT_EQ(owner.GetSafeHwnd(), dialogOwner);
    EXPECT_STREQ(before, item->GetValue());
    EXPECT_TRUE(owner.log.empty());
    // Browsing leaves the program's current folder where it was.
    ::GetCurrentDirectoryW(MAX_PATH, after);
    // The file dialog can change the process's current folder while the user browses, and relative
    // paths elsewhere would then point to another place.
    EXPECT_STREQ(folder, after);
  }
}

TEST_F(Grid, AnOpenEditorScrolledAwayCommitsFirstAndComesBack) {
  AddRows(80);
  Open(text);
  Type(L"kept");
  // Scroll bar page downs until the row is out of sight.
  for (int i = 0; i < 4 && !grid.GetGridView().GetItemRect(text).IsRectEmpty() &&
                  grid.GetGridView().GetItemRect(text).bottom > 0;
       ++i) {
    // The loop above stops at four pages, so a view that does not scroll fails the assertion below
    // and does not hang the test.
    grid.GetGridView().SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    vqtest::PumpFor(20);
  }
  ASSERT_LE(grid.GetGridView().GetItemRect(text).bottom, 0);
  EXPECT_EQ((Log{{12, L"Text"}, {3, L"Text"}}), owner.log);
  EXPECT_STREQ(L"kept", text->GetValue());
  EXPECT_FALSE(EditShown());
  // The wheel brings it back with its editor, which shows the kept value.
  owner.log.clear();
  // Forty notches of three rows are 120 rows, more than the 87 in the grid, so the top is reached
  // even from the very end.
  for (int i = 0; i < 40 && grid.GetGridView().GetTopIndex() > 0; ++i) Wheel(WHEEL_DELTA);
  vqtest::PumpFor(20);
  ASSERT_TRUE(EditShown());
  EXPECT_EQ(text, Edit().GetItem());
  EXPECT_STREQ(L"kept", EditText());
  EXPECT_TRUE(owner.log.empty());
}

TEST_F(Grid, SelectingOrChangingTheEditedItemKeepsWhatWasTyped) {
  Open(text);
  Type(L"typed");
  // Selecting the item that is already being edited must not reload the editor from the item,
  // which still holds "old".
  text->Select();  // as Enter in the view does it
  vqtest::PumpFor(20);
  EXPECT_STREQ(L"typed", EditText());
  text->SetFlags(TK_PGI_EDIT | TK_PGI_EXPANDBUTTON);
  vqtest::PumpFor(20);
  EXPECT_STREQ(L"typed", EditText());
  EXPECT_TRUE(grid.GetGridView().GetInplaceButton().IsWindowVisible());
  // The item is writable already, so this call changes nothing and must not reset the editor
  // either.
  text->SetReadOnly(FALSE);
  EXPECT_STREQ(L"typed", EditText());
  EXPECT_TRUE(owner.log.empty());
  // Turning read-only takes in what was typed first; the editor then locks.
  text->SetReadOnly(TRUE);
  vqtest::PumpFor(20);
  EXPECT_EQ((Log{{12, L"Text"}, {3, L"Text"}}), owner.log);
  EXPECT_STREQ(L"typed", text->GetValue());
  EXPECT_TRUE(Edit().GetStyle() & ES_READONLY);
  EXPECT_STREQ(L"typed", EditText());
}

TEST_F(Grid, ReadOnlyRowsOpenNeitherListNorButtonNorDialog) {
  readOnly->SetFlags(TK_PGI_EDIT | TK_PGI_EXPANDBUTTON);
  CXTPPropertyGridItem* cat = grid.GetCategories()->GetAt(0);
  CXTPPropertyGridItem* lockedList = cat->AddChildItem(new CXTPPropertyGridItem(CString(L"LockedList"), L"a"));
  lockedList->SetFlags(TK_PGI_EDIT | TK_PGI_COMBOBUTTON);
  lockedList->GetConstraints()->AddConstraint(L"a");
  lockedList->GetConstraints()->AddConstraint(L"b");
  CXTPPropertyGridItem* dialogs[] = {
      cat->AddChildItem(new CXTPPropertyGridItemColor(CString(L"Colour"), RGB(1, 2, 3))),
      cat->AddChildItem(new CXTPPropertyGridItemFileBox(CString(L"File"), L"C:\\x.txt")),
      cat->AddChildItem(new CXTPPropertyGridItemFolder(CString(L"Folder"), L"C:\\")),
  };
  CXTPPropertyGridItem* rows[] = {readOnly, lockedList, dialogs[0], dialogs[1], dialogs[2]};
  for (CXTPPropertyGridItem* item : rows) {
    SCOPED_TRACE((const char*)CStringA(item->GetCaption()));
    item->SetReadOnly(TRUE);
    // If a dialog does open against expectation, the driver cancels it so that the test fails and
    // does not block; Driven then tells that it happened. It must exist before the first gesture.
    vqtest::DialogDriver dialog(kDialog, [](HWND dlg) { ::PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0); }, 4000);
    Open(item);
    Key(Edit(), VK_F4);
    AltKey(Edit(), VK_DOWN);
    grid.GetGridView().SetFocus();
    Key(grid.GetGridView(), VK_F4);
    AltKey(grid.GetGridView(), VK_DOWN);
    // Called directly, past the hidden button, so the item itself has to check that it is
    // read-only.
    item->OnInplaceButtonDown();
    vqtest::PumpFor(100);
    EXPECT_FALSE(dialog.Driven());
    EXPECT_FALSE(grid.GetGridView().GetInplaceList().IsOpen());
    EXPECT_TRUE(owner.log.empty());
  }
}

TEST_F(Grid, CommitsOutsideTheEditorAreOneEachAndResyncTheEditor) {
  // The owner refuses every change and moves the focus, as a property bar
  // does when the target rejects a value.
  owner.answer = [&](int code, CXTPPropertyGridItem* item) -> LRESULT {
    if (code == XTP_PGN_ITEMVALUE_CHANGED) {
      item->SetValue(L"a");
      // Taking the focus from the editor inside the notification would normally commit by itself.
      // The commit under way must count as done by then, or the log would show 12 and 3 twice.
      grid.SetFocus();
    }
    return 0;
  };
  auto* picker = grid.GetCategories()->GetAt(0)->AddChildItem(new CPickerItem);
  struct Gesture {
    const char* name;
    CXTPPropertyGridItem* item;
    std::function<void()> act;
  } gestures[] = {
      {"list pick", list, [&] { Key(Edit(), VK_F4); Key(Edit(), VK_DOWN); Key(Edit(), VK_RETURN); }},
      {"letter pick", list, [&] { list->SetConstraintEdit(TRUE); Type(L"b"); }},
      {"delete", list, [&] { list->SetConstraintEdit(TRUE); Key(Edit(), VK_DELETE); }},
      {"button item", picker, [&] { picker->OnInplaceButtonDown(); vqtest::PumpFor(30); }},
  };
  for (Gesture& g : gestures) {
    SCOPED_TRACE(g.name);
    // Two gestures lock the list, so each round starts by unlocking it before the editor opens.
    list->SetConstraintEdit(FALSE);
    Open(g.item);
    g.act();
    vqtest::PumpFor(30);
    std::wstring caption(g.item->GetCaption());
    EXPECT_EQ((Log{{12, caption}, {3, caption}}), owner.log);
    EXPECT_STREQ(L"a", g.item->GetValue());
    // The editor has to show the owner's "a" and not the refused text, although the change did not
    // come from typing.
    EXPECT_STREQ(L"a", EditText());
  }
}

TEST_F(Grid, AnOwnerThatRebuildsOnEditEndedLeavesTheItemAlone) {
  auto* wipedText = grid.GetCategories()->GetAt(0)->AddChildItem(new CWiped<CXTPPropertyGridItem>(CString(L"W"), L"w"));
  owner.answer = [&](int code, CXTPPropertyGridItem*) -> LRESULT {
    // The reset comes one step earlier than in the test that answers code 3: the item is deleted
    // before its new value is stored. Code 3 must then not be sent, and the wiped memory exposes
    // any later use of the item.
    if (code == TKPGN_EDITENDED) grid.ResetContent();
    return 0;
  };
  Open(wipedText);
  Type(L"typed");
  Key(Edit(), VK_RETURN);
  EXPECT_EQ((Log{{12, L"W"}}), owner.log);
  EXPECT_EQ(0, grid.GetGridView().GetRowCount());
  // The same through a list pick and through the button of a dialog-like item.
  CXTPPropertyGridItem* cat = grid.AddCategory(L"Again");
  auto* wipedList = cat->AddChildItem(new CWiped<CXTPPropertyGridItem>(CString(L"L"), L"a"));
  wipedList->SetFlags(TK_PGI_EDIT | TK_PGI_COMBOBUTTON);
  wipedList->GetConstraints()->AddConstraint(L"a");
  wipedList->GetConstraints()->AddConstraint(L"b");
  Open(wipedList);
  Key(Edit(), VK_F4);
  Key(Edit(), VK_DOWN);
  Key(Edit(), VK_RETURN);
  EXPECT_EQ((Log{{12, L"L"}}), owner.log);
  cat = grid.AddCategory(L"Third");
  auto* wipedPicker = cat->AddChildItem(new CWiped<CPickerItem>);
  Open(wipedPicker);
  // The item's own method is still running when the reset deletes the item, so nothing after the
  // commit in it may touch a member.
  wipedPicker->OnInplaceButtonDown();
  vqtest::PumpFor(30);
  EXPECT_EQ((Log{{12, L"Picker"}}), owner.log);
  EXPECT_EQ(0, grid.GetGridView().GetRowCount());
}

TEST_F(Grid, EndOnManyRowsShowsTheLastRowAndTallRowsFitAtTheEnd) {
  AddRows(3000);
  CXTPPropertyGridItem* cat = grid.GetCategories()->GetAt(0);
  CXTPPropertyGridItem* tall = cat->AddChildItem(new CXTPPropertyGridItem(CString(L"Tall"), L"t"));
  tall->SetMultiLinesCount(6);
  CXTPPropertyGridItem* last = cat->AddChildItem(new CXTPPropertyGridItem(CString(L"Last"), L"l"));
  last->SetMultiLinesCount(6);
  text->Select();
  grid.GetGridView().SetFocus();
  vqtest::PumpFor(20);
  Key(grid.GetGridView(), VK_END);
  ASSERT_EQ(last, grid.GetSelectedItem());
  CRect row = grid.GetGridView().GetItemRect(last);
  // Last is six lines high. Selecting it must scroll far enough for the whole row, not just for
  // its first line.
  EXPECT_GE(row.top, 0);
  EXPECT_LE(row.bottom, ViewClient().bottom);
  // The scroll bar reaches the end too: both tall rows can be seen whole.
  text->Select();
  // There are 3009 rows, so 400 page steps reach the end once a page holds eight rows or more;
  // steps past the end change nothing.
  for (int i = 0; i < 400; ++i) grid.GetGridView().SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_LE(grid.GetGridView().GetItemRect(last).bottom, ViewClient().bottom);
  EXPECT_GE(grid.GetGridView().GetItemRect(tall).top, 0);
  Key(grid.GetGridView(), VK_HOME);
  EXPECT_EQ(0, grid.GetGridView().GetTopIndex());
}

TEST_F(Grid, AddingManyItemsRebuildsTheRowsOnce) {
  auto* placed = (CPlacedItem*)grid.GetCategories()->GetAt(0)->AddChildItem(new CPlacedItem);
  Open(placed);
  // Opening the editor places it too, so the count starts only now.
  placed->placed = 0;
  // A category above the edited row: every rebuild moves the editor.
  CXTPPropertyGridItem* first = grid.GetCategories()->GetAt(0);
  for (int i = 0; i < 500; ++i) first->AddChildItem(new CXTPPropertyGridItem(CString(L"Added")));
  EXPECT_LE(grid.GetGridView().GetRowCount(), 600);
  vqtest::PumpFor(30);
  // A rebuild for each added item would place the editor about 500 times. The bound of 2 demands
  // that the additions are gathered into one rebuild, with one placement to spare.
  EXPECT_LE(placed->placed, 2);
}

TEST_F(Grid, TheDividerStaysInsideANarrowerGrid) {
  Open(text);
  HWND view = grid.GetGridView().GetSafeHwnd();
  int x = grid.GetGridView().GetDividerPos(), y = grid.GetGridView().GetItemRect(text).CenterPoint().y;
  vqtest::PostMouse(view, WM_LBUTTONDOWN, POINT{x, y}, MK_LBUTTON);
  vqtest::PostMouse(view, WM_MOUSEMOVE, POINT{ViewClient().right - 4, y}, MK_LBUTTON);
  vqtest::PostMouse(view, WM_LBUTTONUP, POINT{ViewClient().right - 4, y}, 0);
  vqtest::PumpFor(40);
  ASSERT_GT(grid.GetGridView().GetDividerPos(), ViewClient().Width() * 3 / 4);
  // The divider now lies far beyond the new width of 160. It has to move inwards, or the value
  // column and its editor would have no room.
  grid.SetWindowPos(nullptr, 0, 0, 160, 300, SWP_NOMOVE | SWP_NOZORDER);
  vqtest::PumpFor(30);
  EXPECT_LT(grid.GetGridView().GetDividerPos(), ViewClient().right - 10);
  EXPECT_GT(text->GetValueRect().Width(), 10);
  EXPECT_TRUE(EditShown());
  // A fit on a narrow grid stays inside it as well.
  text->SetCaption(CString(L'W', 100));
  grid.AutoFitColumnSize(1);
  EXPECT_LT(grid.GetGridView().GetDividerPos(), ViewClient().right - 10);
}

TEST_F(Grid, ADividerDragEndsWhenTheCaptureIsLost) {
  Open(text);
  HWND view = grid.GetGridView().GetSafeHwnd();
  int x = grid.GetGridView().GetDividerPos(), y = grid.GetGridView().GetItemRect(text).CenterPoint().y;
  vqtest::PostMouse(view, WM_LBUTTONDOWN, POINT{x, y}, MK_LBUTTON);
  vqtest::PumpFor(20);
  ASSERT_EQ(view, ::GetCapture());
  // Windows tells the view with WM_CAPTURECHANGED that it lost the mouse. The drag has to end
  // there, because the button-up message will not reach the view any more.
  owner.SetCapture();  // another window takes the mouse
  ::ReleaseCapture();
  vqtest::PostMouse(view, WM_MOUSEMOVE, POINT{x + 60, y}, 0);
  vqtest::PumpFor(20);
  EXPECT_EQ(x, grid.GetGridView().GetDividerPos());
}

TEST_F(Grid, TheDropDownListLeavesTheFrameActiveAndFocusLossCommits) {
  ASSERT_EQ(owner.GetSafeHwnd(), ::GetActiveWindow());
  Open(list);
  Type(L"typed");
  Key(Edit(), VK_F4);
  CTkInplaceList& popup = grid.GetGridView().GetInplaceList();
  ASSERT_TRUE(popup.IsOpen());
  // The popup must not become the active window, as the frame's title bar would flicker to
  // inactive. The focus stays in the editor, so the editor receives the keys and hands them to the
  // list.
  EXPECT_EQ(owner.GetSafeHwnd(), ::GetActiveWindow());
  EXPECT_EQ(Edit().GetSafeHwnd(), ::GetFocus());
  // The editor's keys move in the list; Esc closes it and keeps the text.
  Key(Edit(), VK_DOWN);
  EXPECT_EQ(1, (int)popup.SendMessage(LB_GETCURSEL));
  // With the list open, Esc closes only the list. Restoring the old text takes an Esc with the
  // list closed.
  Key(Edit(), VK_ESCAPE);
  EXPECT_FALSE(popup.IsOpen());
  EXPECT_STREQ(L"typed", EditText());
  EXPECT_TRUE(owner.log.empty());
  // The focus going to another window commits the text typed before F4.
  Key(Edit(), VK_F4);
  ASSERT_TRUE(popup.IsOpen());
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), L"Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 520, 40, 200,
                             200, nullptr, nullptr));
  other.SetFocus();
  vqtest::PumpFor(40);
  EXPECT_FALSE(popup.IsOpen());
  EXPECT_EQ((Log{{12, L"List"}, {3, L"List"}}), owner.log);
  EXPECT_STREQ(L"typed", list->GetValue());
  other.DestroyWindow();
}

TEST_F(Grid, ALongListHasAScrollBarAfterAShortOne) {
  CXTPPropertyGridItem* longList =
      grid.GetCategories()->GetAt(0)->AddChildItem(new CXTPPropertyGridItem(CString(L"Long"), L"entry 00"));
  longList->SetFlags(TK_PGI_EDIT | TK_PGI_COMBOBUTTON);
  for (int i = 0; i < 30; ++i) {
    CString e;
    e.Format(L"entry %02d", i);
    longList->GetConstraints()->AddConstraint(e);
  }
  CTkInplaceList& popup = grid.GetGridView().GetInplaceList();
  // Asks Windows for the real state of the popup's vertical bar. The structure's size must be
  // filled in first, or the call fails; the first state entry describes the bar as a whole.
  auto scrollBarShown = [&] {
    SCROLLBARINFO sbi = {sizeof(sbi)};
    return ::GetScrollBarInfo(popup.GetSafeHwnd(), OBJID_VSCROLL, &sbi) &&
           !(sbi.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN));
  };
  // One popup window serves all items, so going short, long, short checks that the bar appears and
  // also goes away again.
  for (CXTPPropertyGridItem* item : {list, longList, list}) {
    Open(item);
    Key(Edit(), VK_F4);
    ASSERT_TRUE(popup.IsOpen());
    EXPECT_EQ(item == longList, scrollBarShown()) << (const char*)CStringA(item->GetCaption());
    if (item == longList) {
      owner.UpdateWindow();
      popup.UpdateWindow();
      vqtest::PumpFor(60);
      EXPECT_TRUE(vqtest::CaptureWindowPng(owner.GetSafeHwnd(), L"tests\\propgrid_tk_longlist.png"));
    }
    Key(Edit(), VK_ESCAPE);
  }
}

TEST_F(Grid, MultiLineValuesShowTheirLineBreaksAndCtrlEnterAddsOne) {
  auto* m = grid.GetCategories()->GetAt(0)->AddChildItem(new CXTPPropertyGridItem(CString(L"Lines"), L"one\ntwo"));
  m->SetMultiLinesCount(3);
  Open(m);
  EXPECT_EQ(2, (int)Edit().SendMessage(EM_GETLINECOUNT));
  // The item stores plain \n, while an edit control breaks lines only at \r\n. The text is
  // converted on its way into the editor and back again on commit, as the last value check shows.
  EXPECT_STREQ(L"one\r\ntwo", EditText());
  int end = Edit().GetWindowTextLength();
  // The caret goes to the end with nothing selected; otherwise the line break would replace the
  // whole text.
  Edit().SetSel(end, end);
  // Ctrl+Enter through the keyboard state the system keeps for the thread.
  BYTE keys[256];
  ::GetKeyboardState(keys);
  BYTE withCtrl[256];
  memcpy(withCtrl, keys, sizeof keys);
  // The high bit marks a key as held in this table. Posted key messages do not update it, so Ctrl
  // is set by hand, stays set until Key has pumped the message, and is then put back for the plain
  // Enter that commits.
  withCtrl[VK_CONTROL] = 0x80;
  ::SetKeyboardState(withCtrl);
  Key(Edit(), VK_RETURN);
  ::SetKeyboardState(keys);
  EXPECT_STREQ(L"one\r\ntwo\r\n", EditText());
  EXPECT_TRUE(owner.log.empty());
  Type(L"three");
  Key(Edit(), VK_RETURN);
  EXPECT_STREQ(L"one\ntwo\nthree", m->GetValue());
  EXPECT_EQ((Log{{12, L"Lines"}, {3, L"Lines"}}), owner.log);
}

TEST_F(Grid, PlusAndMinusTypeIntoRowsWithoutChildren) {
  auto* n = (CXTPPropertyGridItemNumber*)grid.GetCategories()->GetAt(0)->AddChildItem(
      new CXTPPropertyGridItemNumber(CString(L"Count"), 0));
  struct Case { CXTPPropertyGridItem* item; wchar_t first; const wchar_t* shown; } cases[] = {
      {n, L'-', L"-7"}, {text, L'+', L"+7"}};
  for (const Case& c : cases) {
    c.item->Select();
    grid.GetGridView().SetFocus();
    vqtest::PumpFor(20);
    vqtest::PostChars(grid.GetGridView().GetSafeHwnd(), std::wstring(1, c.first));
    vqtest::PumpFor(30);
    // The first character must have moved the focus into the editor, so the second is posted to
    // whatever window has the focus. Were it still the view, the 7 would not follow the sign.
    vqtest::PostChars(::GetFocus(), L"7");
    vqtest::PumpFor(30);
    EXPECT_STREQ(c.shown, EditText());
  }
  // On a row with children they still collapse and expand.
  CXTPPropertyGridItem* cat = grid.GetCategories()->GetAt(0);
  cat->Select();
  grid.GetGridView().SetFocus();
  vqtest::PostChars(grid.GetGridView().GetSafeHwnd(), L"-");
  vqtest::PumpFor(30);
  EXPECT_FALSE(cat->IsExpanded());
  vqtest::PostChars(grid.GetGridView().GetSafeHwnd(), L"+");
  vqtest::PumpFor(30);
  EXPECT_TRUE(cat->IsExpanded());
}

TEST_F(Grid, SortingAwayASelectedCategoryReportsTheEmptySelection) {
  CXTPPropertyGridItem* cat = grid.GetCategories()->GetAt(0);
  cat->Select();
  owner.log.clear();
  grid.SetPropertySort(TK_SORT_ALPHABETICAL);
  EXPECT_EQ(nullptr, grid.GetSelectedItem());
  // Alphabetical mode has no category rows, so the selected one cannot stay. The owner hears of
  // the empty selection first and of the new sort mode after it.
  EXPECT_EQ((Log{{2, L""}, {1, L""}}), owner.log);
}

// The editor one object serves to every grid, as an editor of a library is.
class CSharedEditItem : public CXTPPropertyGridItem {
 public:
  CSharedEditItem(LPCWSTR caption) : CXTPPropertyGridItem(CString(caption), L"s") {}
  // The grid asks the item for its editor, so returning one static object makes items of different
  // grids share a single window. It is never deleted, which spares it from being destroyed after
  // the windowing code at program end.
  CXTPPropertyGridInplaceEdit& GetInplaceEdit() override {
    static CXTPPropertyGridInplaceEdit* shared = new CXTPPropertyGridInplaceEdit;  // lives to program end
    return *shared;
  }
};

TEST_F(Grid, ASecondGridTakingTheSharedEditorLeavesTheFirstAlone) {
  CXTPPropertyGrid second;
  ASSERT_TRUE(second.Create(CRect(8, 8, 200, 200), &owner, 101));
  auto* a = grid.GetCategories()->GetAt(0)->AddChildItem(new CSharedEditItem(L"InFirst"));
  auto* b = second.AddCategory(L"Second")->AddChildItem(new CSharedEditItem(L"InSecond"));
  CXTPPropertyGridInplaceEdit& shared = a->GetInplaceEdit();
  a->Select();
  vqtest::PumpFor(20);
  ASSERT_EQ(a, shared.GetItem());
  shared.SetFocus();
  vqtest::PostChars(shared.GetSafeHwnd(), L"first");
  vqtest::PumpFor(30);
  owner.log.clear();
  b->Select();  // takes the editor over: the first grid's text goes in before
  vqtest::PumpFor(20);
  // Both grids report to the same owner, which makes the order visible: the first grid's commit is
  // complete before the second grid reports its selection.
  EXPECT_EQ((Log{{12, L"InFirst"}, {3, L"InFirst"}, {2, L"InSecond"}}), owner.log);
  EXPECT_STREQ(L"first", a->GetValue());
  ASSERT_EQ(b, shared.GetItem());
  EXPECT_EQ(nullptr, grid.GetGridView().GetActiveEdit());
  // What the first grid does now leaves the second grid's editor as it is.
  grid.GetGridView().SendMessage(WM_SIZE, 0, MAKELPARAM(300, 300));
  // Resizing and emptying the first grid would normally move or hide its editor. It has to notice
  // that the editor now belongs to another grid and leave it where it is.
  grid.ResetContent();
  EXPECT_EQ(b, shared.GetItem());
  EXPECT_TRUE(shared.IsWindowVisible());
  EXPECT_EQ(::GetParent(shared.GetSafeHwnd()), second.GetGridView().GetSafeHwnd());
  // The second grid is a local object, so its window is closed before it goes out of scope and
  // before the fixture destroys the owner.
  second.DestroyWindow();
}

}  // namespace

// A grid made narrow for a moment (a pane sliding out starts a few pixels
// wide) gets its name column back when it widens again, at the place it
// had, also a place the divider was dragged to.
TEST_F(Grid, TheNameColumnComesBackAfterTheGridWasNarrow) {
  CTkPropertyGridView& view = grid.GetGridView();
  CRect outer;
  grid.GetWindowRect(&outer);
  auto resize = [&](int width) {
    grid.SetWindowPos(nullptr, 0, 0, width, outer.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    vqtest::PumpFor(30);
  };
  const int first = view.GetDividerPos();
  ASSERT_GT(first, 40);
  // The starting position and 70 are tried, the latter set through SetDividerPos as a chosen
  // place. Both must be valid at full width, which the assertion in the loop checks first.
  for (int place : {first, 70}) {
    SCOPED_TRACE(place);
    view.SetDividerPos(place);
    ASSERT_EQ(place, view.GetDividerPos());
    // At 6 and 30 pixels the divider cannot stay where it was. The view therefore has to remember
    // the wanted place apart from the squeezed one; if it overwrote it, widening would leave the
    // name column a few pixels wide.
    for (int width : {6, 30, outer.Width()}) resize(width);
    EXPECT_EQ(place, view.GetDividerPos());
  }
}
