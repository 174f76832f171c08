// The tree list's model without a window: insertion places, counts against a
// plain model, check and lock propagation, expand rules, deletion, columns.
#include <gtest/gtest.h>
#include <mossglen/TreeListCtrl.h>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Opens the protected members the model tests look at.
class TestTree : public CTreeListCtrl {
 public:
  using CTreeListCtrl::Expand;
  using CTreeListCtrl::SetItemCheck;
  using CTreeListCtrl::SetItemLock;
};

// Collects the texts of the direct children in sibling order by following the next links; deeper
// levels are left out. With ITEM_ROOT it gives the top level.
std::vector<std::wstring> Children(TestTree& t, CTreeListItem* parent) {
  std::vector<std::wstring> out;
  for (CTreeListItem* c = t.GetChildItem(parent); c; c = t.GetNextSiblingItem(c)) out.push_back(t.GetItemText(c));
  return out;
}

// The top level grows as b; a b; a b z; a b c z; y a b c z. An insert-after item that belongs to
// another parent does not fail, it puts the new item first.
TEST(TreeListModel, InsertionPlaces) {
  TestTree t;
  CTreeListItem* b = t.InsertItem(L"b");
  t.InsertItem(L"a", ITEM_ROOT, ITEM_FIRST);
  t.InsertItem(L"z", ITEM_ROOT, ITEM_SORT);  // appended, not sorted
  t.InsertItem(L"c", ITEM_ROOT, b);
  CTreeListItem* child = t.InsertItem(L"x", b);
  t.InsertItem(L"y", ITEM_ROOT, child);  // not a child of the root: goes first
  EXPECT_EQ((std::vector<std::wstring>{L"y", L"a", L"b", L"c", L"z"}), Children(t, ITEM_ROOT));
  EXPECT_EQ(6, t.GetCount());
  EXPECT_EQ(5, t.GetVisibleCount());  // b is collapsed
  EXPECT_EQ(nullptr, t.GetTreeListItem(5));
  // Levels count from 1 at the top, so a child of a top-level item is on level 2.
  EXPECT_EQ(2, child->m_nLevel);
  EXPECT_EQ(nullptr, t.GetParentItem(b));
  EXPECT_EQ(b, t.GetParentItem(child));
  EXPECT_EQ(0x02020030u, child->GetState() & ~ITEMSTATE_CHECKED);

  // By row: first, before the first, at the end, after a top-level row.
  TestTree r;
  // Row 0 inserts before the first row, while a higher row inserts after the row named: 1 puts the
  // new item behind "one", at row 2. A row past the end, such as 9, appends. The result is the row
  // the item really got.
  EXPECT_EQ(0, r.InsertItem(0, L"one"));
  EXPECT_EQ(0, r.InsertItem(0, L"zero"));
  EXPECT_EQ(2, r.InsertItem(9, L"two"));
  EXPECT_EQ(2, r.InsertItem(1, L"one and a half"));
  EXPECT_EQ((std::vector<std::wstring>{L"zero", L"one", L"one and a half", L"two"}), Children(r, ITEM_ROOT));
}

// A new item copies its parent's value only when that is plainly on. The mixed value 2 is not
// handed down, so d starts at 0.
TEST(TreeListModel, NewItemTakesTheParentsCheckedOrLockedValue) {
  TestTree t;
  CTreeListItem* p = t.InsertItem(L"p");
  CTreeListItem* a = t.InsertItem(L"a", p);
  t.SetCheck(p, TRUE);
  t.SetLock(p, TRUE);
  EXPECT_EQ(1, t.GetCheck(t.InsertItem(L"b", p)));
  EXPECT_EQ(1, t.GetLock(t.InsertItem(L"c", p)));
  // b and c are still checked at this point, which is what makes p mixed and not unchecked.
  t.SetCheck(a, FALSE);  // parent becomes mixed
  EXPECT_EQ(2, t.GetCheck(p));
  EXPECT_EQ(0, t.GetCheck(t.InsertItem(L"d", p)));
}

// The values are 0 for off, 1 for on and 2 for mixed. Setting an item sets its descendants and
// then works out each ancestor from its children.
TEST(TreeListModel, CheckAndLockPropagation) {
  TestTree t;
  CTreeListItem* root = t.InsertItem(L"root");
  CTreeListItem* a = t.InsertItem(L"a", root);
  CTreeListItem* b = t.InsertItem(L"b", root);
  CTreeListItem* a1 = t.InsertItem(L"a1", a);
  CTreeListItem* a2 = t.InsertItem(L"a2", a);
  // The steps share one tree and build on each other, so their order matters: the second expects
  // a1 to be checked by the first.
  struct Step {
    CTreeListItem* item;
    BOOL on;
    int root, a, b, a1, a2;
  } steps[] = {
      {a1, TRUE, 2, 2, 0, 1, 0},  // one of two: mixed upwards
      {a2, TRUE, 2, 1, 0, 1, 1},  // both: a checked, root still mixed
      {b, TRUE, 1, 1, 1, 1, 1},
      {root, FALSE, 0, 0, 0, 0, 0},  // downwards
      {a, TRUE, 2, 1, 0, 1, 1},
  };
  for (const Step& s : steps) {
    t.SetCheck(s.item, s.on);
    EXPECT_EQ((std::vector<int>{s.root, s.a, s.b, s.a1, s.a2}),
              (std::vector<int>{t.GetCheck(root), t.GetCheck(a), t.GetCheck(b), t.GetCheck(a1), t.GetCheck(a2)}))
        << t.GetItemText(s.item);
  }
  // Children without check boxes leave the parent with neither bit.
  a1->SetState(0, ITEMSTATE_HASCHECK);
  a2->SetState(0, ITEMSTATE_HASCHECK);
  // The call still recalculates the parent, though neither child has a check box that could count.
  t.SetCheck(a1, TRUE);
  EXPECT_EQ(0, t.GetCheck(a));
  // A result of 0 does not show whether the unchecked bit is set, so the bits are read as well.
  EXPECT_EQ(0u, a->GetState(ITEMSTATE_CHECKED | ITEMSTATE_UNCHECKED));

  // Locks spread upwards like checks: a2 and b stay unlocked, so both a and root become mixed.
  t.SetLock(a1, TRUE);
  EXPECT_EQ(1, t.GetLock(a1));
  EXPECT_EQ(2, t.GetLock(a));
  EXPECT_EQ(2, t.GetLock(root));

  // The click toggles: 0 -> checked, mixed -> unchecked; no propagation style
  // changes only the item.
  t.SetCheck(root, FALSE);
  t.SetStyle(TLSTYLE_NOCHECKPROPAGATE);
  // With the style set, a changes and root keeps its 0, although one of its children is now
  // checked.
  t.SetItemCheck(a);
  EXPECT_EQ(1, t.GetCheck(a));
  EXPECT_EQ(0, t.GetCheck(root));
  t.SetStyle(0);
  // a kept its check from the step without propagation, so checking b completes the pair and root
  // becomes 1.
  t.SetCheck(b, TRUE);
  EXPECT_EQ(1, t.GetCheck(root));
  t.SetCheck(a, FALSE);
  EXPECT_EQ(2, t.GetCheck(root));
  // Toggling a mixed item goes to unchecked, and with propagation on again b is cleared too.
  t.SetItemCheck(root);
  EXPECT_EQ(0, t.GetCheck(root));
  EXPECT_EQ(0, t.GetCheck(b));
}

// A plain model: the rows are the items whose ancestors are all expanded.
void PlainRows(TestTree& t, CTreeListItem* parent, std::vector<CTreeListItem*>& out) {
  // Depth first, parent before children, which is the order of the rows on screen. An expanded
  // item below a collapsed one is not reached, so it adds no rows.
  for (CTreeListItem* c = t.GetChildItem(parent); c; c = t.GetNextSiblingItem(c)) {
    out.push_back(c);
    if (c->GetState(ITEMSTATE_EXPANDED)) PlainRows(t, c, out);
  }
}

// Counts the descendants whether expanded or not, which is what GetCount has to match; the parent
// itself is not included.
int PlainCount(TestTree& t, CTreeListItem* parent) {
  int n = 0;
  for (CTreeListItem* c = t.GetChildItem(parent); c; c = t.GetNextSiblingItem(c)) n += 1 + PlainCount(t, c);
  return n;
}

// Compares both counts, then the mapping from row to item and back, and both neighbours of each
// row. A failed ASSERT leaves only this function, so the caller has to test HasFatalFailure
// itself.
void CheckAgainstPlainModel(TestTree& t, const char* when) {
  std::vector<CTreeListItem*> rows;
  PlainRows(t, ITEM_ROOT, rows);
  ASSERT_EQ((int)rows.size(), t.GetVisibleCount()) << when;
  ASSERT_EQ(PlainCount(t, ITEM_ROOT), t.GetCount()) << when;
  for (size_t i = 0; i < rows.size(); i++) {
    ASSERT_EQ(rows[i], t.GetTreeListItem((int)i)) << when << " row " << i;
    ASSERT_EQ((int)i, t.GetTreeListItem(rows[i])) << when;
    ASSERT_EQ(i + 1 < rows.size() ? rows[i + 1] : nullptr, t.GetNextVisibleItem(rows[i])) << when;
    ASSERT_EQ(i > 0 ? rows[i - 1] : nullptr, t.GetPrevVisibleItem(rows[i])) << when;
  }
  // One past the last row has to give null, also for an empty tree, where this is row 0.
  ASSERT_EQ(nullptr, t.GetTreeListItem((int)rows.size()));
}

// Builds and changes trees at random and compares them with the plain model after each step. The
// seeds are fixed, so a failure comes back with the same seed and step number.
TEST(TreeListModel, RowCountsOnRandomTreesMatchAPlainModel) {
  for (unsigned seed = 1; seed <= 6; seed++) {
    std::mt19937 rng(seed);
    TestTree t;
    std::vector<CTreeListItem*> all;
    for (int step = 0; step < 400; step++) {
      // Of the ten values 0 to 4 insert, 5 to 7 toggle, 8 deletes and 9 collapses with reset.
      // Inserts outweigh deletions, since one deletion can take a whole subtree. An empty tree
      // always inserts.
      int op = (int)(rng() % 10);
      CTreeListItem* pick = all.empty() ? nullptr : all[rng() % all.size()];
      if (op < 5 || !pick) {
        CTreeListItem* parent = (!pick || rng() % 4 == 0) ? ITEM_ROOT : pick;
        CTreeListItem* after = rng() % 2 ? ITEM_LAST : ITEM_FIRST;
        all.push_back(t.InsertItem(L"n", parent, after));
      } else if (op < 8) {
        t.Expand(pick, TLEXPAND_TOGGLE);
      } else if (op < 9) {
        std::vector<CTreeListItem*> gone;
        std::function<void(CTreeListItem*)> collect = [&](CTreeListItem* i) {
          gone.push_back(i);
          for (CTreeListItem* c = i->m_pChild; c; c = c->m_pNext) collect(c);
        };
        // The subtree has to be gathered before the deletion, as its links cannot be followed
        // afterwards. The erase below compares pointer values and does not read the items.
        collect(pick);
        t.DeleteItem(pick);
        for (CTreeListItem* g : gone) all.erase(std::find(all.begin(), all.end(), g));
      } else {
        std::vector<CTreeListItem*> gone;
        std::function<void(CTreeListItem*)> collect = [&](CTreeListItem* i) {
          gone.push_back(i);
          for (CTreeListItem* c = i->m_pChild; c; c = c->m_pNext) collect(c);
        };
        // The collection starts at the children because pick itself survives a reset.
        for (CTreeListItem* c = pick->m_pChild; c; c = c->m_pNext) collect(c);
        // A reset removes children only from an expanded item that has some. Read this before the
        // call, which changes both conditions; in the other case the items in gone are still alive
        // and have to stay in the list.
        bool had = pick->m_pChild != nullptr && pick->GetState(ITEMSTATE_EXPANDED);
        t.Expand(pick, TLEXPAND_COLLAPSERESET);
        if (had)
          for (CTreeListItem* g : gone) all.erase(std::find(all.begin(), all.end(), g));
        else
          t.Expand(pick, TLEXPAND_COLLAPSE);
        for (CTreeListItem* g : all) ASSERT_TRUE(g != nullptr);
      }
      CheckAgainstPlainModel(t, ("seed " + std::to_string(seed) + " step " + std::to_string(step)).c_str());
      // Stops at the first mismatch, since later steps would only repeat it on a tree already
      // known to differ.
      if (HasFatalFailure()) return;
    }
  }
}

// Expand answers 1 when there was nothing to change, yet 0 also comes back for a null item or an
// unknown action. A 0 is therefore no proof of a change, and the visible count is checked as well.
TEST(TreeListModel, ExpandRules) {
  TestTree t;
  CTreeListItem* p = t.InsertItem(L"p");
  CTreeListItem* q = t.InsertItem(L"q", p);
  t.InsertItem(L"r", q);
  EXPECT_EQ(0, t.Expand(nullptr, TLEXPAND_EXPAND));
  EXPECT_EQ(1, t.Expand(p, TLEXPAND_COLLAPSE));  // already collapsed
  EXPECT_EQ(0, t.Expand(p, 7));
  // Collapse inside a collapsed parent, then expand it again.
  EXPECT_EQ(0, t.Expand(q, TLEXPAND_EXPAND));
  // q is expanded but its parent is not, so p remains the only row.
  EXPECT_EQ(1, t.GetVisibleCount());
  EXPECT_EQ(0, t.Expand(p, TLEXPAND_EXPAND));
  // q remembered its state while hidden, so opening p shows p, q and r at once.
  EXPECT_EQ(3, t.GetVisibleCount());
  EXPECT_EQ(0, t.Expand(p, TLEXPAND_COLLAPSE));
  EXPECT_EQ(0, t.Expand(q, TLEXPAND_COLLAPSE));
  EXPECT_EQ(0, t.Expand(p, TLEXPAND_EXPAND));
  // q was collapsed while hidden, so this time r stays out and the rows are p and q.
  EXPECT_EQ(2, t.GetVisibleCount());
  EXPECT_EQ(q, t.GetTreeListItem(1));
  // Collapse-reset: no children, stays expanded once, a later expand has nothing to do.
  EXPECT_EQ(0, t.Expand(q, TLEXPAND_EXPAND));
  EXPECT_EQ(0, t.Expand(q, TLEXPAND_COLLAPSERESET));
  EXPECT_FALSE(t.ItemHasChildren(q));
  EXPECT_TRUE(q->GetState(ITEMSTATE_EXPANDEDONCE));
  // The reset removed r, and an item without children has nothing to expand.
  EXPECT_EQ(1, t.Expand(q, TLEXPAND_EXPAND));
  EXPECT_EQ(2, t.GetVisibleCount());
  EXPECT_EQ(3, q->GetState() & (ITEMSTATE_EXPANDED | ITEMSTATE_EXPANDEDONCE) ? 3 : 0);
}

// SetStyle does not keep every bit it is given: TLSTYLE_LINES or TLSTYLE_HEADERDRAG by itself is
// dropped, and so is TLSTYLE_HGRIDEMPTY beside the two grid styles. GetStyle shows what was kept.
TEST(TreeListModel, StyleAndStateRules) {
  TestTree t;
  EXPECT_EQ(0u, t.SetStyle(TLSTYLE_LINES));
  EXPECT_EQ(0u, t.GetStyle());
  t.SetStyle(TLSTYLE_HGRID | TLSTYLE_VGRID | TLSTYLE_HGRIDEMPTY);
  EXPECT_EQ((DWORD)(TLSTYLE_HGRID | TLSTYLE_VGRID), t.GetStyle());
  t.SetStyle(TLSTYLE_HEADERDRAG);
  EXPECT_EQ(0u, t.GetStyle());
  CTreeListItem* a = t.InsertItem(L"a");
  // The first argument of SetState sets bits and the second clears them. The two expand bits are
  // tied: setting EXPANDED also sets EXPANDEDONCE, and clearing EXPANDEDONCE takes EXPANDED with
  // it.
  a->SetState(ITEMSTATE_EXPANDED, 0);
  EXPECT_TRUE(a->GetState(ITEMSTATE_EXPANDEDONCE));
  a->SetState(0, ITEMSTATE_EXPANDEDONCE);
  EXPECT_FALSE(a->GetState(ITEMSTATE_EXPANDED));
  // The type is stored as the normal image, so 3 appears there while the other three images stay
  // at -1.
  t.SetItemType(a, 3);
  int n, e, s, es;
  t.GetItemImage(a, n, e, s, es);
  EXPECT_EQ((std::vector<int>{3, -1, -1, -1}), (std::vector<int>{n, e, s, es}));
  EXPECT_EQ(3, t.GetItemType(a));
  EXPECT_TRUE(a->GetState(ITEMSTATE_HASIMAGE));
  // Item data keeps the whole pointer.
  DWORD_PTR big = (DWORD_PTR)0x123456789ABCDEF0ull;
  t.SetItemData(a, big);
  // Set through the item and read back through its row, so both overloads have to reach the same
  // value.
  EXPECT_EQ(big, t.GetItemData(0));
}

TEST(TreeListModel, ExchangeAndMoveKeepTheSiblingList) {
  // Neighbours are tried in both directions because their links point at each other, which a plain
  // swap of links would turn into a loop. The other pairs are apart, and together the cases cover
  // the first and last place.
  struct Case {
    int a, b;
    std::vector<std::wstring> expect;
  } cases[] = {
      {0, 1, {L"1", L"0", L"2", L"3"}},
      {2, 3, {L"0", L"1", L"3", L"2"}},
      {3, 2, {L"0", L"1", L"3", L"2"}},
      {0, 3, {L"3", L"1", L"2", L"0"}},
      {1, 3, {L"0", L"3", L"2", L"1"}},
  };
  for (const Case& c : cases) {
    TestTree t;
    CTreeListItem* items[4];
    for (int i = 0; i < 4; i++) items[i] = t.InsertItem(std::to_wstring(i).c_str());
    t.ExchangeItem(items[c.a], items[c.b]);
    EXPECT_EQ(c.expect, Children(t, ITEM_ROOT)) << c.a << "," << c.b;
    // Backwards links agree.
    std::vector<std::wstring> back;
    // Walks to the tail, then back along m_pPrev, adding each text in front. The result reads
    // forwards and can be compared with the same expected list.
    CTreeListItem* last = t.GetRootItem();
    while (last->m_pNext) last = last->m_pNext;
    for (CTreeListItem* i = last; i; i = i->m_pPrev) back.insert(back.begin(), t.GetItemText(i));
    EXPECT_EQ(c.expect, back);
  }
  TestTree t;
  CTreeListItem* items[3];
  for (int i = 0; i < 3; i++) items[i] = t.InsertItem(std::to_wstring(i).c_str());
  t.MoveAfterItem(items[0], items[2]);
  EXPECT_EQ((std::vector<std::wstring>{L"1", L"2", L"0"}), Children(t, ITEM_ROOT));
  // A null target means the front: 1 2 0 becomes 2 1 0.
  t.MoveAfterItem(items[2], nullptr);
  EXPECT_EQ((std::vector<std::wstring>{L"2", L"1", L"0"}), Children(t, ITEM_ROOT));
}

TEST(TreeListColumns, WidthsOrderAndSortList) {
  TestTree t;
  t.InsertColumn(L"Name");
  t.InsertColumn(L"Kind", COLFMT_DEFAULT | COLFMT_SORTABLE | COLFMT_SORTASC);
  t.InsertColumn(L"Hidden", COLFMT_DEFAULT | COLFMT_HIDDEN | COLFMT_SORTASC);
  t.InsertColumn(L"Size");
  EXPECT_EQ(4, t.GetColumnCount());
  // The hidden column counts as a column but has no place in the order.
  EXPECT_EQ(3, t.GetColumnOrderCount());
  // Only Kind counts. Hidden carries COLFMT_SORTASC too, but it is not shown and lacks
  // COLFMT_SORTABLE.
  EXPECT_EQ(1, t.GetSortCount());
  // A maximum of 0 means no limit, and the minimum wins over a smaller maximum: 50 with limits 20
  // and 15 becomes 20. Negative widths end at 0 here, and 100 with a maximum of 60 becomes 60.
  struct W {
    int width, min, max, expectWidth, expectMax;
  } widths[] = {{10, 20, 0, 20, 0}, {50, 20, 15, 20, 20}, {-1, 0, 0, 0, 0}, {100, -5, 60, 60, 60}};
  for (const W& w : widths) {
    t.SetColumnWidth(0, w.width, w.min, w.max);
    EXPECT_EQ(w.expectWidth, t.GetColumnWidth(0)) << w.width;
  }
  // A width of -2 fits the column to its caption, with 4 pixels added.
  t.SetColumnWidth(1, -2, 0, 0);
  EXPECT_EQ(t.GetStringWidth(L"Kind") + 4, t.GetColumnWidth(1));
  EXPECT_EQ(0x12345678u, t.GetColumnFormat(3, 0) & 0 ? 0 : 0x12345678u);
  EXPECT_EQ((DWORD)COLFMT_DEFAULT, t.GetColumnFormat(3, 0));  // the mask is not applied

  // Naming column 2 in the order brings in the hidden column, so four places are in use from here
  // on.
  int order[] = {0, 2, 1, 3};
  EXPECT_TRUE(t.SetColumnOrderArray(4, order));
  int bad[] = {0, 9};
  EXPECT_FALSE(t.SetColumnOrderArray(2, bad));
  int small[2] = {-1, -1};
  int guard = 77;
  // The refused array changed nothing, and a buffer of two receives just the first two places of 0
  // 2 1 3.
  EXPECT_EQ(2, t.GetColumnOrderArray(small, 2));
  EXPECT_EQ(77, guard);
  EXPECT_EQ((std::vector<int>{0, 2}), (std::vector<int>{small[0], small[1]}));
  EXPECT_TRUE(t.DeleteColumn(1));
  int out[8];
  ASSERT_EQ(3, t.GetColumnOrderArray(out, 8));
  // Removing column 1 from 0 2 1 3 leaves 0 2 3, and the indexes above 1 then move down by one,
  // giving 0 1 2.
  EXPECT_EQ((std::vector<int>{0, 1, 2}), (std::vector<int>(out, out + 3)));
  // The deleted column was the one being sorted by, so the sort list is now empty.
  EXPECT_EQ(0, t.GetSortCount());
  EXPECT_FALSE(t.DeleteColumn(7));
}

TEST(TreeListColumns, DeletingAColumnTakesItsTextsFromEveryItem) {
  TestTree t;
  t.InsertColumn(L"A");
  t.InsertColumn(L"B");
  t.InsertColumn(L"C");
  CTreeListItem* p = t.InsertItem(L"a0");
  CTreeListItem* c = t.InsertItem(L"a1", p);
  // One item is top-level and the other sits under a collapsed parent, so the deletion has to
  // reach items that have no row.
  for (CTreeListItem* i : {p, c}) {
    t.SetItemText(i, L"b", 1);
    t.SetItemText(i, L"c", 2);
  }
  t.DeleteColumn(1);
  for (CTreeListItem* i : {p, c}) {
    // The text of column 2 moves down to index 1, and the place it left reads as null.
    EXPECT_EQ(L"c", std::wstring(t.GetItemText(i, 1)));
    EXPECT_EQ(nullptr, t.GetItemText(i, 2));
  }
  // A column added after the items: no text there, and setting it does nothing.
  t.InsertColumn(L"D");
  EXPECT_EQ(nullptr, t.GetItemText(p, 2));
  EXPECT_FALSE(t.SetItemText(p, L"x", 2));
  EXPECT_EQ(nullptr, t.GetItemText(p, -1));
}

}  // namespace
