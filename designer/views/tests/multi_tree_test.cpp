// The multi-selection tree (click, Shift and Ctrl selection, the anchor,
// the parent's veto, collapse, the rubber band) driven by posted mouse and
// key messages, and the drop source's hiding of the drag image at the edges.
#include <gtest/gtest.h>

#include <NxdMultiTree.h>

#include "views_test_util.h"

namespace {

// The tree's parent: keeps the notifications and may veto selection changes.
class CTreeParent : public CWnd {
 public:
  std::vector<UINT> codes;
  // The item whose selection is refused; null refuses nothing.
  HTREEITEM veto = nullptr;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    NMHDR* nm = reinterpret_cast<NMHDR*>(lParam);
    // Recorded before the veto is decided, so refused changes appear in the list as well.
    codes.push_back(nm->code);
    *result = 0;
    if (nm->code == TVN_SELCHANGINGW && veto) {
      NMTREEVIEWW* tv = reinterpret_cast<NMTREEVIEWW*>(lParam);
      // A result of 1 for TVN_SELCHANGING forbids the change. Returning here also skips the base
      // class, so the notification is not reflected to the tree.
      if (tv->itemNew.hItem == veto) {
        *result = 1;
        return TRUE;
      }
    }
    // The tree's own handlers run by reflection.
    return CWnd::OnNotify(wParam, lParam, result);
  }
};

// A visible window with a real tree, since the tests need item rectangles and mouse input. From
// top to bottom the rows are a, a1, b, c, and the expected ranges follow this order.
struct MultiFixture {
  CTreeParent parent;
  CMultiTree tree;
  HTREEITEM a = nullptr, b = nullptr, c = nullptr, a1 = nullptr;
  MultiFixture() {
    parent.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1)),
                    L"Multi", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 320, 300, nullptr, nullptr);
    tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                CRect(5, 5, 290, 250), &parent, 1001);
    a = tree.InsertItem(L"Alpha");
    a1 = tree.InsertItem(L"Alpha child", a);
    b = tree.InsertItem(L"Bravo");
    c = tree.InsertItem(L"Charlie");
    // Without this a1 has no row on the screen, and a click on it would have no place to go.
    tree.Expand(a, TVE_EXPAND);
    vqtest::PumpFor(100);
  }
  ~MultiFixture() {
    // Destroys the tree's window along with the parent's while both C++ objects still exist.
    parent.DestroyWindow();
    AfxDeleteTempMaps();
  }
  // A point inside the item's text, 4 pixels from its left end and halfway down. The item has to
  // be visible, or there is no rectangle to take it from.
  POINT Label(HTREEITEM item) {
    CRect r;
    tree.GetItemRect(item, &r, TRUE);
    return POINT{r.left + 4, (r.top + r.bottom) / 2};
  }
  // A press and release on the item's label with the given keys.
  void Click(HTREEITEM item, WPARAM keys, bool right = false) {
    POINT p = Label(item);
    vqtest::PostMouse(tree.m_hWnd, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, p, keys | (right ? MK_RBUTTON : MK_LBUTTON));
    vqtest::PostMouse(tree.m_hWnd, right ? WM_RBUTTONUP : WM_LBUTTONUP, p, keys);
    // The mouse messages are only posted, so they take effect while this runs; callers can check
    // the selection as soon as Click returns.
    vqtest::PumpFor(80);
  }
  std::vector<HTREEITEM> Selected() {
    std::vector<HTREEITEM> items;
    for (HTREEITEM it = tree.GetFirstSelectedItem(); it; it = tree.GetNextSelectedItem(it)) items.push_back(it);
    return items;
  }
  // The tree control's own single current item, which is separate from the multiple selection.
  HTREEITEM Caret() { return tree.GetSelectedItem(); }
};

TEST(MultiTree, ClickShiftClickAndCtrlClickSelect) {
  MultiFixture f;
  f.Click(f.a, 0);
  EXPECT_EQ((std::vector<HTREEITEM>{f.a}), f.Selected());
  f.Click(f.c, MK_SHIFT);
  EXPECT_EQ((std::vector<HTREEITEM>{f.a, f.a1, f.b, f.c}), f.Selected());
  EXPECT_EQ(f.c, f.Caret());
  f.Click(f.b, MK_CONTROL);
  EXPECT_EQ((std::vector<HTREEITEM>{f.a, f.a1, f.c}), f.Selected());
  EXPECT_EQ(f.b, f.Caret()) << "the caret need not be selected";
  // Both bits are asked for and only the focus comes back, which shows that b is the caret without
  // being selected.
  EXPECT_EQ((UINT)TVIS_FOCUSED, f.tree.GetItemStateMulti(f.b, TVIS_FOCUSED | TVIS_SELECTED));
  f.Click(f.b, 0);
  EXPECT_EQ((std::vector<HTREEITEM>{f.b}), f.Selected()) << "a plain click selects the one item";
  // The parent saw clicks as from a plain tree.
  EXPECT_NE(f.parent.codes.end(), std::find(f.parent.codes.begin(), f.parent.codes.end(), (UINT)NM_CLICK));
  EXPECT_NE(f.parent.codes.end(), std::find(f.parent.codes.begin(), f.parent.codes.end(), (UINT)TVN_SELCHANGEDW));
}

// The Shift click then selects a1 to b. Had the anchor stayed on c, the range would have been b to
// c.
TEST(MultiTree, CtrlRightClickSetsTheAnchorWithoutChangingTheSelection) {
  MultiFixture f;
  f.Click(f.c, 0);
  f.Click(f.a1, MK_CONTROL, true);
  EXPECT_EQ(f.a1, f.tree.GetAnchor());
  EXPECT_EQ((std::vector<HTREEITEM>{f.c}), f.Selected());
  f.Click(f.b, MK_SHIFT);
  EXPECT_EQ((std::vector<HTREEITEM>{f.a1, f.b}), f.Selected()) << "the range runs from the anchor";
}

// The veto applies to a single item's change, which returns FALSE, and to SelectAll, which passes
// over b and still selects the other three.
TEST(MultiTree, AParentsVetoKeepsTheItemUnselected) {
  MultiFixture f;
  f.parent.veto = f.b;
  EXPECT_FALSE(f.tree.SetItemStateMulti(f.b, TVIS_SELECTED, TVIS_SELECTED));
  EXPECT_EQ(0u, f.tree.GetItemStateMulti(f.b, TVIS_SELECTED));
  EXPECT_TRUE(f.tree.SetItemStateMulti(f.c, TVIS_SELECTED, TVIS_SELECTED));
  f.tree.SelectAll(TRUE);
  EXPECT_EQ((std::vector<HTREEITEM>{f.a, f.a1, f.c}), f.Selected());
  EXPECT_EQ(3u, f.tree.GetSelectedCount());
}

TEST(MultiTree, CollapsingDeselectsDescendantsAndMayLeaveNoCaret) {
  MultiFixture f;
  f.Click(f.a1, 0);
  ASSERT_EQ(f.a1, f.Caret());
  // Press the expand button of Alpha.
  CRect r;
  f.tree.GetItemRect(f.a, &r, FALSE);
  POINT button{-1, (r.top + r.bottom) / 2};
  // The button's horizontal position depends on the tree's indent, so the row is probed pixel by
  // pixel until the hit test reports the button.
  for (int x = 0; x < r.right; x++) {
    UINT flags = 0;
    f.tree.HitTest(CPoint(x, button.y), &flags);
    if (flags & TVHT_ONITEMBUTTON) {
      button.x = x;
      break;
    }
  }
  ASSERT_GE(button.x, 0) << "no expand button found";
  vqtest::PostMouse(f.tree.m_hWnd, WM_LBUTTONDOWN, button, MK_LBUTTON);
  vqtest::PostMouse(f.tree.m_hWnd, WM_LBUTTONUP, button, 0);
  vqtest::PumpUntil([&] { return !(f.tree.GetItemState(f.a, TVIS_EXPANDED) & TVIS_EXPANDED); }, 2000);
  ASSERT_FALSE(f.tree.GetItemState(f.a, TVIS_EXPANDED) & TVIS_EXPANDED);
  vqtest::PumpFor(50);
  EXPECT_EQ(0u, f.tree.GetItemState(f.a1, TVIS_SELECTED) & TVIS_SELECTED);
  EXPECT_EQ(nullptr, f.Caret()) << "the collapsed parent was not selected";
  EXPECT_TRUE(f.Selected().empty());
}

TEST(MultiTree, TheRubberBandSelectsRowsAndEscapeClearsEverything) {
  MultiFixture f;
  CRect cr;
  f.tree.GetItemRect(f.c, &cr, FALSE);
  // The press lands 30 pixels under Charlie's row, where there is no item, so it starts a band and
  // not a click on an item.
  POINT below{60, cr.bottom + 30};
  POINT inBravo = f.Label(f.b);
  inBravo.x = 120;
  // A band from below the last item up into Bravo's row selects Bravo and Charlie.
  vqtest::PostMouse(f.tree.m_hWnd, WM_LBUTTONDOWN, below, MK_LBUTTON);
  // Still 10 pixels below Charlie's row, so the band has begun but touches no item yet.
  vqtest::PostMouse(f.tree.m_hWnd, WM_MOUSEMOVE, POINT{below.x + 10, below.y - 20}, MK_LBUTTON);
  vqtest::PostMouse(f.tree.m_hWnd, WM_MOUSEMOVE, inBravo, MK_LBUTTON);
  vqtest::PostMouse(f.tree.m_hWnd, WM_LBUTTONUP, inBravo, 0);
  vqtest::PumpFor(150);
  EXPECT_EQ((std::vector<HTREEITEM>{f.b, f.c}), f.Selected());

  struct Case {
    bool escape;
    std::vector<HTREEITEM> after;
  } cases[] = {{false, {f.b, f.c}}, {true, {}}};
  for (const Case& c : cases) {
    // Clears what the previous round left, so each round starts with exactly b and c selected.
    f.tree.SelectAll(FALSE);
    f.tree.SetItemStateMulti(f.b, TVIS_SELECTED, TVIS_SELECTED);
    f.tree.SetItemStateMulti(f.c, TVIS_SELECTED, TVIS_SELECTED);
    // With Ctrl an empty press keeps the selection; Escape ends the band and clears it.
    vqtest::PostMouse(f.tree.m_hWnd, WM_LBUTTONDOWN, below, MK_LBUTTON | MK_CONTROL);
    // No button release follows in this case, so the key alone has to end the band and give up the
    // mouse capture checked below.
    if (c.escape) vqtest::PostKey(f.tree.m_hWnd, VK_ESCAPE);
    else vqtest::PostMouse(f.tree.m_hWnd, WM_LBUTTONUP, below, MK_CONTROL);
    vqtest::PumpFor(150);
    EXPECT_EQ(c.after, f.Selected()) << (c.escape ? "escape" : "release");
    EXPECT_EQ(nullptr, ::GetCapture());
  }
}

// GiveFeedback is passed no position, so each row first moves the real cursor. The middle
// positions between the edges check that the image comes back after being hidden. At the bottom
// only the last pixel row hides it: bottom - 1 does, bottom - 2 does not.
TEST(NxdDropSource, HidesTheDragImageAtTheScreensLeftTopAndBottomEdges) {
  CImageList image;
  image.Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1);
  image.Add(::LoadIconW(nullptr, IDI_INFORMATION));
  NxdDragImageState state;
  state.image = &image;
  // The image list drag has to be under way before the feedback calls hide and show the image;
  // DragLeave and EndDrag below finish it.
  ASSERT_TRUE(image.BeginDrag(0, CPoint(8, 8)));
  CNxdDropSource source;
  source.SetBoundWindow(CWnd::GetDesktopWindow());
  source.SetDragState(&state);
  CRect screen;
  ::GetWindowRect(::GetDesktopWindow(), &screen);
  const int midX = screen.Width() / 2, midY = screen.Height() / 2;
  struct Case {
    POINT at;
    BOOL hidden;
  } cases[] = {
      {{midX, midY}, FALSE},
      {{0, midY}, TRUE},
      {{midX, midY}, FALSE},
      {{midX, 0}, TRUE},
      {{midX, screen.bottom - 1}, TRUE},
      {{midX, screen.bottom - 2}, FALSE},
      {{screen.right - 1, midY}, FALSE},  // the right edge counts as inside
  };
  for (const Case& c : cases) {
    ::SetCursorPos(c.at.x, c.at.y);
    source.GiveFeedback(DROPEFFECT_MOVE);
    EXPECT_EQ(c.hidden, state.hidden) << "at " << c.at.x << "," << c.at.y;
  }
  CImageList::DragLeave(CWnd::GetDesktopWindow());
  CImageList::EndDrag();
  // S_OK, unlike DRAGDROP_S_USEDEFAULTCURSORS, tells OLE not to set its own drag cursors.
  EXPECT_EQ(S_OK, source.GiveFeedback(DROPEFFECT_NONE)) << "before the drag started";
}

}  // namespace
