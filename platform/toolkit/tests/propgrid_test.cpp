// The property grid: commit sequences through the real in-place edit, list
// and button with the owner's notifications in order; rows in both sort
// modes; keys; constraints; the item kinds.
#include <tk/toolkit.h>
#include <gtest/gtest.h>
#include <VqTestSupport.h>
#include <functional>
#include <string>
#include <vector>

namespace {

class CGridTestApp : public CWinApp {
 public:
  CGridTestApp() : CWinApp(L"TkGridTests") {}
};
CGridTestApp theApp;

// The grid's owner: records every notification (code, caption of the item).
class CGridOwner : public CWnd {
 public:
  std::vector<std::pair<int, std::wstring>> log;
  std::function<LRESULT(int, CXTPPropertyGridItem*)> answer;

 protected:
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
  BOOL OnAfterEdit(CString&) override { return after; }
  BOOL OnRequestEdit() override { return request; }
  BOOL after, request;
};

// Swaps the last two entries after every added one, so the first entry ends last.
class CSwapItem : public CXTPPropertyGridItem {
 public:
  CSwapItem() : CXTPPropertyGridItem(CString(L"Swap")) {}
  int calls = 0;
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

class Grid : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), L"Grid",
                               WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 460, 520, nullptr,
                               nullptr));
    ASSERT_TRUE(grid.Create(CRect(8, 8, 428, 470), &owner, 100));
    grid.ShowHelp(FALSE);
    SetUpItems();
    ::SetForegroundWindow(owner.GetSafeHwnd());
    vqtest::PumpFor(50);
  }
  void SetUpItems() {
    CXTPPropertyGridItem* cat = grid.AddCategory(L"Appearance");
    text = cat->AddChildItem(new CXTPPropertyGridItem(CString(L"Text"), L"old"));
    list = cat->AddChildItem(new CXTPPropertyGridItem(CString(L"List"), L"a"));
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
    owner.DestroyWindow();
    AfxDeleteTempMaps();
  }
  CXTPPropertyGridInplaceEdit& Edit() { return grid.GetGridView().GetInplaceEdit(); }
  bool EditShown() { return Edit().GetSafeHwnd() && Edit().IsWindowVisible(); }
  // Selects the item (its editor opens), clears the log and focuses the editor.
  void Open(CXTPPropertyGridItem* item) {
    item->Select();
    vqtest::PumpFor(20);
    if (EditShown()) Edit().SetFocus();
    vqtest::PumpFor(20);
    owner.log.clear();
  }
  void Type(const std::wstring& s) {
    vqtest::PostChars(Edit().GetSafeHwnd(), s);
    vqtest::PumpFor(30);
  }
  void Key(HWND w, UINT vk) {
    vqtest::PostKey(w, vk);
    vqtest::PumpFor(30);
  }
  CPoint RowCentre(CXTPPropertyGridItem* item, bool value) {
    CRect r = grid.GetGridView().GetItemRect(item);
    int x = value ? grid.GetGridView().GetDividerPos() + 30 : grid.GetGridView().GetDividerPos() / 2;
    return CPoint(x, r.CenterPoint().y);
  }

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
  Key(Edit(), VK_RETURN);
  EXPECT_TRUE(owner.log.empty());
  // Esc after typing restores the text and sends nothing.
  Type(L"other");
  Key(Edit(), VK_ESCAPE);
  CString shown;
  Edit().GetWindowText(shown);
  EXPECT_STREQ(L"new", shown);
  Key(Edit(), VK_RETURN);
  EXPECT_TRUE(owner.log.empty());
  EXPECT_STREQ(L"new", text->GetValue());
}

TEST_F(Grid, ClickOnAnotherRowCommitsBeforeTheSelectionMoves) {
  Open(text);
  Type(L"moved");
  vqtest::PostClick(grid.GetGridView().GetSafeHwnd(), RowCentre(button, false));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return owner.log.size() >= 3; }, 3000));
  EXPECT_EQ((Log{{12, L"Text"}, {3, L"Text"}, {2, L"Button"}}), owner.log);
  EXPECT_EQ(button, grid.GetSelectedItem());
  EXPECT_STREQ(L"moved", text->GetValue());
}

TEST_F(Grid, FocusLeavingCommitsAndAValueClickFocusesTheEditor) {
  Open(text);
  Type(L"left");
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
  EXPECT_EQ((Log{{2, L"Button"}}), owner.log);
}

TEST_F(Grid, NumberEditorTakesDigitsAndALeadingMinus) {
  auto* n = (CXTPPropertyGridItemNumber*)grid.GetCategories()->GetAt(0)->AddChildItem(
      new CXTPPropertyGridItemNumber(CString(L"Count"), 5));
  Open(n);
  Type(L"-1a2-3");
  Key(Edit(), VK_RETURN);
  EXPECT_EQ(-123, n->GetNumber());
  EXPECT_EQ((Log{{12, L"Count"}, {3, L"Count"}}), owner.log);
}

TEST_F(Grid, AnOwnerThatRebuildsTheGridOnAChangeIsSafe) {
  owner.answer = [&](int code, CXTPPropertyGridItem*) -> LRESULT {
    if (code == XTP_PGN_ITEMVALUE_CHANGED) grid.ResetContent();
    return 0;
  };
  Open(list);
  Key(Edit(), VK_F4);
  Key(grid.GetGridView().GetInplaceList(), VK_DOWN);
  Key(grid.GetGridView().GetInplaceList(), VK_RETURN);
  EXPECT_EQ((Log{{12, L"List"}, {3, L"List"}}), owner.log);
  EXPECT_EQ(0, grid.GetGridView().GetRowCount());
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
  vqtest::PostClick(grid.GetGridView().GetSafeHwnd(), RowCentre(button, false));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return owner.log.size() >= 2; }, 3000));
  vqtest::PumpFor(30);
  EXPECT_EQ((Log{{12, L"Text"}, {3, L"Text"}}), owner.log);
  EXPECT_EQ(0, grid.GetGridView().GetRowCount());
}

TEST_F(Grid, WheelScrollsThreeRows) {
  CXTPPropertyGridItem* cat = grid.GetCategories()->GetAt(0);
  for (int i = 0; i < 60; ++i) cat->AddChildItem(new CXTPPropertyGridItem(CString(L"Row")));
  CPoint screen(50, 50);
  grid.GetGridView().ClientToScreen(&screen);
  grid.GetGridView().SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
  EXPECT_EQ(3, grid.GetGridView().GetTopIndex());
  grid.GetGridView().SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
  EXPECT_EQ(0, grid.GetGridView().GetTopIndex());
}

TEST_F(Grid, OwnerRefusalKeepsTheOldValue) {
  owner.answer = [&](int code, CXTPPropertyGridItem* item) -> LRESULT {
    if (code == XTP_PGN_ITEMVALUE_CHANGED) item->SetValue(L"old");
    return 0;
  };
  Open(text);
  Type(L"rejected");
  Key(Edit(), VK_RETURN);
  EXPECT_EQ((Log{{12, L"Text"}, {3, L"Text"}}), owner.log);
  EXPECT_STREQ(L"old", text->GetValue());
}

TEST_F(Grid, ListButtonAndRowGestures) {
  // The list: F4 opens it, Down and Enter pick the next entry.
  Open(list);
  Key(Edit(), VK_F4);
  CTkInplaceList& popup = grid.GetGridView().GetInplaceList();
  ASSERT_TRUE(popup.IsOpen());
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
  EXPECT_EQ(9, owner.log.back().first);
  EXPECT_EQ(L"Text", owner.log.back().second);
}

TEST_F(Grid, ReadOnlyRefusingAndEditlessItems) {
  Open(readOnly);
  ASSERT_TRUE(EditShown());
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

  Open(noEdit);
  EXPECT_FALSE(EditShown());
}

TEST_F(Grid, ResetContentWithAnOpenEditorSendsNothing) {
  // Removing the item being edited: no commit, no selection left.
  Open(list);
  Type(L"gone");
  list->Remove();
  vqtest::PumpFor(30);
  EXPECT_TRUE(owner.log.empty());
  EXPECT_EQ(nullptr, grid.GetSelectedItem());
  EXPECT_EQ(nullptr, Edit().GetItem());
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
  EXPECT_EQ(1, swap->GetConstraints()->FindConstraint(L"TWO", TRUE));
  EXPECT_EQ(-1, swap->GetConstraints()->FindConstraint(L"TWO", FALSE));

  // A locked list: a letter picks the next entry that begins with it.
  list->SetConstraintEdit(TRUE);
  Open(list);
  EXPECT_TRUE(Edit().GetStyle() & ES_READONLY);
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

TEST(GridKinds, BoolNumberDoubleColorValues) {
  CXTPPropertyGridItemBool b(CString(L"b"));
  struct { const wchar_t* text; int value; } bools[] = {{L"", -1}, {L"true", 1}, {L"False", 0}, {L"0", 0}, {L"x", 1}};
  for (auto& c : bools) {
    b.SetValue(c.text);
    EXPECT_EQ(c.value, b.GetBool()) << (const char*)CStringA(c.text);
  }
  b.SetValue(L"true");
  EXPECT_STREQ(L"true", b.GetValue());
  b.SetBool(0);
  EXPECT_STREQ(L"False", b.GetValue());

  CXTPPropertyGridItemNumber n(CString(L"n"), 42);
  EXPECT_STREQ(L"42", n.GetValue());
  CString t = L" -7 ";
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
  EXPECT_EQ(1.0 / 3, d.GetDouble());

  CXTPPropertyGridItemColor c(CString(L"c"), RGB(0x12, 0x34, 0x56));
  EXPECT_STREQ(L"#123456", c.GetValue());
  struct { const wchar_t* typed; const wchar_t* kept; } colours[] = {
      {L"#abcdef", L"#ABCDEF"}, {L"1, 2, 3", L"#010203"}, {L"red", L"#123456"}, {L"1,2,300", L"#123456"}};
  for (auto& k : colours) {
    CString s = k.typed;
    c.OnAfterEdit(s);
    EXPECT_STREQ(k.kept, s) << (const char*)CStringA(k.typed);
  }

  CXTPPropertyGridItemEnum e(CString(L"e"), 2);
  e.GetConstraints()->AddConstraint(L"one", 1);
  e.GetConstraints()->AddConstraint(L"two", 2);
  EXPECT_STREQ(L"two", e.GetValue());
  e.SetValue(L"one");
  EXPECT_EQ(1, e.GetEnum());
}

TEST_F(Grid, BindingHelpAutoFitAndScreenshot) {
  CString bound;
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

  grid.AutoFitColumnSize(1);
  CRect client;
  grid.GetGridView().GetClientRect(&client);
  int pos = grid.GetGridView().GetDividerPos();
  EXPECT_GE(pos, client.Width() * 15 / 100);
  EXPECT_LE(pos, client.Width() * 70 / 100);
  CRect edit;
  Edit().GetWindowRect(&edit);
  grid.GetGridView().ScreenToClient(&edit);
  EXPECT_GT(edit.left, pos);

  owner.UpdateWindow();
  vqtest::PumpFor(100);
  vqtest::CaptureWindowPng(owner.GetSafeHwnd(), L"tests\\propgrid_tk.png");
}

TEST_F(Grid, MultiLineRowsAndTheirEditor) {
  auto* m = grid.GetCategories()->GetAt(0)->AddChildItem(new CXTPPropertyGridItem(CString(L"Lines"), L"one"));
  m->SetMultiLinesCount(3);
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
  EXPECT_FALSE(Edit().GetStyle() & ES_MULTILINE);
}

TEST_F(Grid, DialogsOfTheButtonItemsAreOwnedByTheGrid) {
  CXTPPropertyGridItem* cat = grid.GetCategories()->GetAt(0);
  CXTPPropertyGridItem* items[] = {
      cat->AddChildItem(new CXTPPropertyGridItemColor(CString(L"Colour"), RGB(1, 2, 3))),
      cat->AddChildItem(new CXTPPropertyGridItemFileBox(CString(L"File"), L"C:\\nothing.txt")),
  };
  // Cancel leaves the value and sends nothing.
  for (CXTPPropertyGridItem* item : items) {
    Open(item);
    CString before = item->GetValue();
    HWND dialogOwner = nullptr;
    bool seen = false;
    vqtest::CallLater(400, [&] {
      HWND dlg = vqtest::FindWindowBy({L"#32770", L""});
      seen = dlg != nullptr;
      dialogOwner = dlg ? ::GetWindow(dlg, GW_OWNER) : nullptr;
      if (dlg) ::PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    item->OnInplaceButtonDown();
    EXPECT_TRUE(seen) << (const char*)CStringA(item->GetCaption());
    EXPECT_EQ(owner.GetSafeHwnd(), dialogOwner);
    EXPECT_STREQ(before, item->GetValue());
    EXPECT_TRUE(owner.log.empty());
  }
}

}  // namespace
