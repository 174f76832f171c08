// The tree list in a window: a parent logs its notifications while the tests
// drive the control with mouse, wheel and key messages.
#include <gtest/gtest.h>
#include <mossglen/TreeListCtrl.h>
#include <VqTestSupport.h>
#include <map>
#include <string>
#include <vector>

namespace {

struct Note {
  int code;
  CTreeListItem* item;
  int col;
  UINT_PTR id = 0;
  CTreeListCtrl* source = nullptr;
};

class LogHost : public CWnd {
 public:
  LogHost() {
    CreateEx(0, nullptr, L"Tree list test", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, 520, 420,
             nullptr, nullptr);
  }
  ~LogHost() override { DestroyWindow(); }
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    NMHDR* hdr = (NMHDR*)lParam;
    int code = (int)hdr->code;
    if (code > -420 || code < -460) return FALSE;
    if ((code >= -426 && code <= -423) || code == -456) {
      TreeListDropNotifyRecord* drop = (TreeListDropNotifyRecord*)lParam;
      notes.push_back({code, drop->pItem, 0, hdr->idFrom, drop->pSource});
    } else {
      TreeListNotifyRecord* rec = (TreeListNotifyRecord*)lParam;
      notes.push_back({code, rec->pItem, rec->iCol, hdr->idFrom});
    }
    *result = answers.count(code) ? answers[code] : 0;
    return TRUE;
  }
  std::vector<int> Codes() const {
    std::vector<int> out;
    for (const Note& n : notes) out.push_back(n.code);
    return out;
  }
  std::vector<Note> notes;
  std::map<int, LRESULT> answers;
};

// Pumps with the control's pre-translation, as the framework's loops do.
void Pump(CWnd* ctrl, DWORD ms = 60) {
  DWORD start = GetTickCount();
  MSG msg;
  do {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (ctrl->PreTranslateMessage(&msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  } while (GetTickCount() - start < ms);
}

class TreeListWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host, 77));
    tree.SetStyle(TLSTYLE_TREE | TLSTYLE_BUTTONS | TLSTYLE_LINES | TLSTYLE_CHECKBOX | TLSTYLE_HEADER |
                  TLSTYLE_HEADERDRAG);
    tree.InsertColumn(L"Name", COLFMT_DEFAULT, 150);
    tree.InsertColumn(L"Kind", COLFMT_DEFAULT, 100);
    tree.InsertColumn(L"Size", COLFMT_DEFAULT, 100, -1, 40, 0);
    tree.GetViewRect(&view);
    h = tree.GetItemHeight();
    Pump(&tree);
  }
  // The middle of a row, at x.
  CPoint At(int row, int x) const { return CPoint(x, view.top + row * h + h / 2); }
  void Click(CPoint p, UINT msg = WM_LBUTTONDOWN, WPARAM keys = 0) {
    vqtest::PostMouse(tree.m_hWnd, msg, p, keys);
    vqtest::PostMouse(tree.m_hWnd, msg == WM_LBUTTONDOWN ? WM_LBUTTONUP : WM_RBUTTONUP, p, 0);
    Pump(&tree);
  }
  void Key(UINT vk) {
    vqtest::PostKey(tree.m_hWnd, vk);
    Pump(&tree);
  }
  // Ends a drag of the control's items by moving out of the tree lists
  // (the real pointer too) and releasing there.
  void ReleaseOutside() {
    CPoint outside(450, 100);
    tree.ClientToScreen(&outside);
    ::SetCursorPos(outside.x, outside.y);
    vqtest::PostMouse(tree.m_hWnd, WM_MOUSEMOVE, CPoint(450, 100), MK_LBUTTON);
    vqtest::PostMouse(tree.m_hWnd, WM_LBUTTONUP, CPoint(450, 100), 0);
    Pump(&tree);
  }
  LogHost host;
  CTreeListCtrl tree;
  CRect view;
  int h = 0;
};

const int kSelChanging = -450, kSelChanged = -451, kExpanding = -454, kExpanded = -455, kChecking = -427;

TEST_F(TreeListWindow, ClicksSelectToggleAndCheckWithTheirNotifications) {
  CTreeListItem* a = tree.InsertItem(L"a");
  CTreeListItem* a1 = tree.InsertItem(L"a1", a);
  CTreeListItem* b = tree.InsertItem(L"b");
  Pump(&tree);
  host.notes.clear();

  Click(At(1, 60));  // b's text
  EXPECT_EQ((std::vector<int>{kSelChanging, kSelChanged}), host.Codes());
  EXPECT_EQ(b, tree.GetSelectedItem());
  EXPECT_EQ(b, host.notes[1].item);

  host.notes.clear();
  Click(At(0, 9));  // a's button
  EXPECT_EQ((std::vector<int>{kExpanding, kExpanded}), host.Codes());
  EXPECT_EQ(3, tree.GetVisibleCount());
  EXPECT_EQ(b, tree.GetSelectedItem());

  host.notes.clear();
  host.answers[kExpanding] = -1;  // the owner refuses
  Click(At(0, 9));
  EXPECT_EQ(3, tree.GetVisibleCount());
  host.answers.clear();

  host.notes.clear();
  Click(At(1, 16 + 18 + 4));  // a1's check box (level 2)
  EXPECT_EQ((std::vector<int>{kChecking}), host.Codes());
  EXPECT_EQ(1, tree.GetCheck(a1));
  EXPECT_EQ(1, tree.GetCheck(a));  // the only child
  EXPECT_EQ(b, tree.GetSelectedItem());  // the check box does not select

  host.answers[kChecking] = -1;
  Click(At(1, 16 + 18 + 4));
  EXPECT_EQ(1, tree.GetCheck(a1));
  host.answers.clear();

  // A refused selection change leaves the selection.
  host.answers[kSelChanging] = -1;
  Click(At(0, 60));
  EXPECT_EQ(b, tree.GetSelectedItem());
  host.answers.clear();

  // Empty space clears the selection.
  host.notes.clear();
  Click(At(6, 60));
  EXPECT_EQ(nullptr, tree.GetSelectedItem());
  ASSERT_EQ(2u, host.notes.size());
  EXPECT_EQ(nullptr, host.notes[1].item);

  // Right click selects as the left button does, in the column hit.
  Click(At(2, 200), WM_RBUTTONDOWN);
  EXPECT_EQ(b, tree.GetSelectedItem());
  EXPECT_EQ(1, tree.GetSelectColumn());
}

TEST_F(TreeListWindow, MultipleSelectionAndDeletionNotices) {
  tree.SetStyle(tree.GetStyle() | TLSTYLE_MULTISELECT);
  CTreeListItem* a = tree.InsertItem(L"a");
  CTreeListItem* a1 = tree.InsertItem(L"a1", a);
  CTreeListItem* a2 = tree.InsertItem(L"a2", a);
  CTreeListItem* b = tree.InsertItem(L"b");
  tree.Expand(a, TLEXPAND_EXPAND);
  Pump(&tree);
  Click(At(1, 60));
  Click(At(3, 60), WM_LBUTTONDOWN, MK_CONTROL);
  EXPECT_EQ(2, tree.GetSelectedCount());
  EXPECT_EQ(b, tree.GetSelectedItem());  // the latest first
  std::vector<CTreeListItem*> walk;
  for (POSITION pos = tree.GetFirstSelectedItemPosition(); pos;) walk.push_back(tree.GetNextSelectedItem(pos));
  EXPECT_EQ((std::vector<CTreeListItem*>{b, a1}), walk);
  Click(At(3, 60), WM_LBUTTONDOWN, MK_CONTROL);  // selected: becomes the active one
  EXPECT_EQ(2, tree.GetSelectedCount());
  Click(At(2, 60));  // exclusive
  EXPECT_EQ(1, tree.GetSelectedCount());
  EXPECT_EQ(a2, tree.GetSelectedItem());

  host.notes.clear();
  tree.DeleteItem(a);
  std::vector<CTreeListItem*> deleted;
  for (const Note& n : host.notes) {
    EXPECT_EQ(kSelChanging, n.code);
    deleted.push_back(n.item);
  }
  EXPECT_EQ((std::vector<CTreeListItem*>{a1, a2, a}), deleted);  // children first
  EXPECT_EQ(0, tree.GetSelectedCount());
  EXPECT_EQ(nullptr, tree.GetAnchorItem());
  EXPECT_EQ(1, tree.GetVisibleCount());
}

TEST_F(TreeListWindow, KeysMoveTheSelection) {
  for (int i = 0; i < 40; i++) tree.InsertItem(std::to_wstring(i).c_str());
  Pump(&tree);
  Key(VK_UP);  // no anchor: the first row
  EXPECT_EQ(0, tree.GetSelectionMark());
  Key(VK_UP);
  EXPECT_EQ(0, tree.GetSelectionMark());
  Key(VK_DOWN);
  EXPECT_EQ(1, tree.GetSelectionMark());
  Key(VK_END);
  EXPECT_EQ(39, tree.GetSelectionMark());
  Key(VK_DOWN);
  EXPECT_EQ(39, tree.GetSelectionMark());
  EXPECT_GT(tree.GetTopIndex(), 0);
  Key(VK_HOME);
  EXPECT_EQ(0, tree.GetSelectionMark());
  EXPECT_EQ(0, tree.GetTopIndex());
  struct Move {
    UINT vk;
    int col;
  } moves[] = {{VK_LEFT, 0}, {VK_RIGHT, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 2}, {VK_LEFT, 1}};
  for (const Move& m : moves) {
    Key(m.vk);
    EXPECT_EQ(m.col, tree.GetSelectColumn());
  }
  int page = view.Height() / h;
  Key(VK_NEXT);  // to the bottom of the page
  EXPECT_EQ(page - 1, tree.GetSelectionMark());
  Key(VK_NEXT);  // the page moves
  EXPECT_EQ(2 * page - 1, tree.GetSelectionMark());
  Key(VK_PRIOR);
  EXPECT_EQ(tree.GetTopIndex(), tree.GetSelectionMark());
}

TEST_F(TreeListWindow, WheelScrollsByTheSignAndAddsUpPartialDeltas) {
  for (int i = 0; i < 100; i++) tree.InsertItem(std::to_wstring(i).c_str());
  Pump(&tree);
  int page = view.Height() / h;
  auto wheel = [&](int delta) {
    tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)delta), 0);
    Pump(&tree);
  };
  struct Step {
    int delta;
    int top;
  } steps[] = {{-120, page}, {-360, 2 * page}, {120, page}, {-60, page}, {-60, 2 * page}, {60, 2 * page},
               {-30, 2 * page}, {40, 2 * page}, {80, page}};
  for (const Step& s : steps) {
    wheel(s.delta);
    EXPECT_EQ(s.top, tree.GetTopIndex()) << s.delta;
  }
}

TEST_F(TreeListWindow, HitTestParts) {
  tree.SetStyle(tree.GetStyle() | TLSTYLE_LOCKBOX | TLSTYLE_IMAGE);
  CTreeListItem* a = tree.InsertItem(L"a");
  tree.SetItemImage(a, 0, 1, 2, 3);
  Pump(&tree);
  struct Hit {
    int x;
    int flags;
    int col;
  } hits[] = {{9, 0x02, 0}, {20, 0x04, 0}, {36, 0x08, 0}, {44, 0x10, 0}, {70, 0x20, 0}, {160, 0x20, 1},
              {0, 0x01, 0}};
  for (const Hit& hit : hits) {
    int flags = 0, col = -1;
    EXPECT_EQ(a, tree.HitTest(At(0, hit.x), &flags, &col)) << hit.x;
    EXPECT_EQ(hit.flags, flags) << hit.x;
    EXPECT_EQ(hit.col, col) << hit.x;
  }
  EXPECT_EQ(nullptr, tree.HitTest(At(1, 60)));
  EXPECT_EQ(nullptr, tree.HitTest(CPoint(380, At(0, 0).y)));  // right of the columns
  CRect r;
  EXPECT_TRUE(tree.GetItemRect(a, &r));
  EXPECT_EQ(350, r.Width());
}

TEST_F(TreeListWindow, AlternateRowColoursFollowTheRowIndex) {
  tree.SetStyle(tree.GetStyle() | TLSTYLE_ALTROWS);
  for (int i = 0; i < 60; i++) tree.InsertItem(L"");
  tree.UpdateWindow();
  Pump(&tree);
  auto colourAt = [&](int row) {
    tree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = ::GetDC(tree.m_hWnd);
    COLORREF c = ::GetPixel(dc, 300, At(row, 0).y);
    ::ReleaseDC(tree.m_hWnd, dc);
    return c;
  };
  COLORREF odd = tree.GetBkColor(1), even = tree.GetBkColor(2);
  EXPECT_EQ(even, colourAt(0));
  EXPECT_EQ(odd, colourAt(1));
  tree.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(1, tree.GetTopIndex());
  EXPECT_EQ(odd, colourAt(0));  // the screen's first line now shows row 1
  // A tiled background leaves the rows unfilled.
  tree.SetStyle(tree.GetStyle() | TLSTYLE_BKBITMAP);
  COLORREF tile = colourAt(0);
  EXPECT_TRUE(tile == RGB(250, 250, 244) || tile == RGB(244, 244, 236)) << std::hex << tile;
}

TEST_F(TreeListWindow, HeaderResizesAndReordersColumnsByMouse) {
  HWND header = ::FindWindowExW(tree.m_hWnd, nullptr, L"Quadrel.TreeListHeaderCtrl", nullptr);
  ASSERT_TRUE(header);
  CRect hr;
  ::GetClientRect(header, &hr);
  ASSERT_GT(hr.Height(), 0);
  int y = hr.Height() / 2;
  auto drag = [&](int x1, int x2) {
    CPoint screen(x2, y);
    ::ClientToScreen(header, &screen);
    ::SetCursorPos(screen.x, screen.y);
    vqtest::PostMouse(header, WM_LBUTTONDOWN, CPoint(x1, y), MK_LBUTTON);
    vqtest::PostMouse(header, WM_MOUSEMOVE, CPoint((x1 + x2) / 2, y), MK_LBUTTON);
    vqtest::PostMouse(header, WM_MOUSEMOVE, CPoint(x2, y), MK_LBUTTON);
    vqtest::PostMouse(header, WM_LBUTTONUP, CPoint(x2, y), 0);
    Pump(&tree);
  };
  drag(149, 179);  // the right edge of Name
  EXPECT_EQ(180, tree.GetColumnWidth(0));
  drag(379, 300);  // Size below its minimum of 40
  EXPECT_EQ(40, tree.GetColumnWidth(2));
  tree.SetColumnFormat(1, COLFMT_FIXEDWIDTH, 0);
  drag(279, 250);  // a fixed column's edge: a column drag, dropped on its own place
  EXPECT_EQ(100, tree.GetColumnWidth(1));
  int order[3];
  ASSERT_EQ(3, tree.GetColumnOrderArray(order, 3));
  EXPECT_EQ((std::vector<int>{0, 1, 2}), std::vector<int>(order, order + 3));
  // While a column is dragged its image and the drop marker exist.
  vqtest::PostMouse(header, WM_LBUTTONDOWN, CPoint(300, y), MK_LBUTTON);
  vqtest::PostMouse(header, WM_MOUSEMOVE, CPoint(200, y), MK_LBUTTON);
  Pump(&tree);
  EXPECT_TRUE(::FindWindowExW(nullptr, nullptr, L"Quadrel.TLHDragWnd", nullptr));
  HWND marker = ::FindWindowExW(nullptr, nullptr, L"Quadrel.TLHDropWnd", nullptr);
  EXPECT_TRUE(marker && ::IsWindowVisible(marker));
  vqtest::PostMouse(header, WM_MOUSEMOVE, CPoint(2, y), MK_LBUTTON);
  vqtest::PostMouse(header, WM_LBUTTONUP, CPoint(2, y), 0);
  Pump(&tree);
  EXPECT_FALSE(::FindWindowExW(nullptr, nullptr, L"Quadrel.TLHDragWnd", nullptr));
  EXPECT_FALSE(::FindWindowExW(nullptr, nullptr, L"Quadrel.TLHDropWnd", nullptr));  // the third before the first
  ASSERT_EQ(3, tree.GetColumnOrderArray(order, 3));
  EXPECT_EQ((std::vector<int>{2, 0, 1}), std::vector<int>(order, order + 3));

  // Without the drag styles a press on a column takes no capture.
  tree.SetStyle(tree.GetStyle() & ~TLSTYLE_HEADERDRAG);
  vqtest::PostMouse(header, WM_LBUTTONDOWN, CPoint(100, y), MK_LBUTTON);
  Pump(&tree);
  EXPECT_NE(header, ::GetCapture());
  vqtest::PostMouse(header, WM_LBUTTONUP, CPoint(100, y), 0);
  Pump(&tree);

  // A double click on an edge fits the column to caption and rows.
  tree.InsertItem(L"a rather long name for the first column of this tree list");
  int x = tree.GetColumnWidth(2) - 1;
  ::SendMessageW(header, WM_LBUTTONDBLCLK, 0, MAKELPARAM(x, y));
  Pump(&tree);
  EXPECT_EQ(tree.GetStringWidth(L"Size") + 4, tree.GetColumnWidth(2));
}

const int kUpdateCell = -420, kUpdateItem = -421, kEndModify = -422, kBeginControl = -459, kEndControl = -460;

std::wstring TextOf(CWnd* w) {
  wchar_t buf[256] = {};
  ::GetWindowTextW(w->m_hWnd, buf, 256);
  return buf;
}

TEST_F(TreeListWindow, InPlaceEditingWithOwnerRefusals) {
  tree.SetColumnModify(0, MODIFY_EDIT);
  tree.SetColumnModify(1, MODIFY_EDIT);
  tree.SetColumnModify(2, MODIFY_COMBO);
  tree.SetColumnDefaultText(2, L"a|b|c");
  CTreeListItem* item = tree.InsertItem(L"name");
  tree.SetItemText(item, L"kind", 1);
  tree.SetItemText(item, L"x", 2);
  Pump(&tree);
  Click(At(0, 200));
  ASSERT_EQ(1, tree.GetSelectColumn());
  host.notes.clear();
  Key(VK_RETURN);  // opens the selected cell
  CWnd* edit = tree.GetControl(item, 1);
  ASSERT_TRUE(edit);
  EXPECT_TRUE(edit->IsWindowVisible());
  EXPECT_EQ(L"kind", TextOf(edit));
  EXPECT_EQ((std::vector<int>{kBeginControl}), host.Codes());

  // Escape restores and reports nothing changed.
  edit->SetWindowText(L"typed");
  host.notes.clear();
  vqtest::PostKey(edit->m_hWnd, VK_ESCAPE);
  Pump(&tree);
  EXPECT_EQ(L"kind", std::wstring(tree.GetItemText(item, 1)));
  EXPECT_EQ((std::vector<int>{kEndControl, kEndModify}), host.Codes());
  EXPECT_EQ(1, host.notes.back().col);
  EXPECT_FALSE(edit->IsWindowVisible());

  // Tab with the cell refused: the old text comes back and the old cell
  // opens again, holding what was typed.
  ASSERT_TRUE(tree.BeginModify(item, 0));
  edit->SetWindowText(L"rejected");
  host.answers[kUpdateCell] = -1;
  host.notes.clear();
  vqtest::PostKey(edit->m_hWnd, VK_TAB);
  Pump(&tree);
  EXPECT_EQ((std::vector<int>{kEndControl, kUpdateCell}), host.Codes());
  EXPECT_EQ(L"name", std::wstring(tree.GetItemText(item, 0)));
  EXPECT_EQ(0, tree.GetModifyColumn());
  EXPECT_TRUE(edit->IsWindowVisible());
  EXPECT_EQ(L"rejected", TextOf(edit));

  // Enter with the cell refused: the editor stays with the rejected text,
  // which the item keeps until the modification ends.
  host.notes.clear();
  vqtest::PostKey(edit->m_hWnd, VK_RETURN);
  Pump(&tree);
  EXPECT_TRUE(edit->IsWindowVisible());
  EXPECT_EQ(L"rejected", TextOf(edit));
  EXPECT_EQ(L"rejected", std::wstring(tree.GetItemText(item, 0)));
  EXPECT_TRUE(tree.GetState(CTRLSTATE_MODIFYING));

  // Accepted: cell, item, end.
  host.answers.clear();
  host.notes.clear();
  vqtest::PostKey(edit->m_hWnd, VK_RETURN);
  Pump(&tree);
  EXPECT_EQ((std::vector<int>{kEndControl, kUpdateCell, kUpdateItem, kEndModify}), host.Codes());
  EXPECT_EQ(0, host.notes.back().col);
  EXPECT_EQ(L"rejected", std::wstring(tree.GetItemText(item, 0)));
  EXPECT_FALSE(tree.GetState(CTRLSTATE_MODIFYING));

  // The drop-down list: the cell text first when it is not a choice.
  ASSERT_TRUE(tree.BeginModify(item, 2));
  CWnd* combo = tree.GetControl(item, 2);
  ASSERT_TRUE(combo);
  std::vector<std::wstring> entries;
  for (int i = 0; i < (int)combo->SendMessage(CB_GETCOUNT); i++) {
    wchar_t buf[64] = {};
    combo->SendMessage(CB_GETLBTEXT, i, (LPARAM)buf);
    entries.push_back(buf);
  }
  EXPECT_EQ((std::vector<std::wstring>{L"x", L"a", L"b", L"c"}), entries);
  EXPECT_EQ(0, (int)combo->SendMessage(CB_GETCURSEL));
  // Tab in the last modifiable column is consumed and changes nothing.
  vqtest::PostKey(combo->m_hWnd, VK_TAB);
  Pump(&tree);
  EXPECT_EQ(2, tree.GetModifyColumn());
  EXPECT_TRUE(::IsChild(tree.m_hWnd, ::GetFocus()));
  // Deleting the item being modified ends the modification first.
  host.notes.clear();
  tree.DeleteItem(item);
  EXPECT_EQ((std::vector<int>{kEndControl, kEndModify, kSelChanging}), host.Codes());
  EXPECT_EQ(nullptr, tree.GetModifyItem());
  EXPECT_FALSE(tree.GetState(CTRLSTATE_MODIFYING));
  EXPECT_FALSE(combo->IsWindowVisible());

  CTreeListItem* other = tree.InsertItem(L"other");
  tree.SetStyle(tree.GetStyle() | TLSTYLE_READONLY);
  EXPECT_FALSE(tree.BeginModify(other, 0));
  EXPECT_EQ(nullptr, tree.GetControl(other, 0));
}

TEST_F(TreeListWindow, ClickingAnotherItemCommitsOrIsConsumedOnRefusal) {
  tree.SetColumnModify(0, MODIFY_EDIT);
  CTreeListItem* a = tree.InsertItem(L"a");
  CTreeListItem* b = tree.InsertItem(L"b");
  Pump(&tree);
  Click(At(0, 60));
  ASSERT_TRUE(tree.BeginModify(a, 0));
  CWnd* edit = tree.GetControl(a, 0);
  edit->SetWindowText(L"changed");
  host.answers[kUpdateItem] = -1;
  Click(At(1, 60));
  EXPECT_EQ(a, tree.GetSelectedItem());  // consumed
  EXPECT_TRUE(edit->IsWindowVisible());
  host.answers.clear();
  Click(At(1, 60));
  EXPECT_EQ(b, tree.GetSelectedItem());
  EXPECT_FALSE(tree.GetState(CTRLSTATE_MODIFYING));
  EXPECT_EQ(L"changed", std::wstring(tree.GetItemText(a, 0)));
  // A right click on empty space cancels.
  ASSERT_TRUE(tree.BeginModify(b, 0));
  edit->SetWindowText(L"lost");
  Click(At(5, 60), WM_RBUTTONDOWN);
  EXPECT_FALSE(tree.GetState(CTRLSTATE_MODIFYING));
  EXPECT_EQ(L"b", std::wstring(tree.GetItemText(b, 0)));
}

TEST_F(TreeListWindow, ToolTipThresholdsAndItsReturnToTheSameCell) {
  const wchar_t* text = L"a text to measure";
  CTreeListItem* item = tree.InsertItem(L"a");
  tree.SetItemText(item, text, 1);
  tree.SetFocus();
  Pump(&tree);
  ASSERT_TRUE(tree.GetState(CTRLSTATE_FOCUSED));
  HWND tip = ::FindWindowExW(nullptr, nullptr, L"Quadrel.TreeListTipCtrl", nullptr);
  ASSERT_TRUE(tip);
  int w = tree.GetStringWidth(text) - 6;
  auto moveTo = [&](CPoint p) {
    vqtest::PostMouse(tree.m_hWnd, WM_MOUSEMOVE, p, 0);
    Pump(&tree, 400);  // the fades take 200 ms out and 500 in
    return ::IsWindowVisible(tip) != FALSE;
  };
  tree.SetColumnWidth(1, w + 5, 0, 0);
  EXPECT_FALSE(moveTo(At(0, 160)));
  tree.SetColumnWidth(1, w + 4, 0, 0);
  EXPECT_TRUE(moveTo(At(0, 160)));
  EXPECT_TRUE(moveTo(At(0, 170)));  // the same cell
  EXPECT_FALSE(moveTo(At(3, 160)));  // off the rows
  EXPECT_TRUE(moveTo(At(0, 160)));  // back on the same cell: shown again
  vqtest::PostMouse(tree.m_hWnd, WM_MOUSEMOVE, At(0, 160), MK_LBUTTON);
  Pump(&tree, 400);
  EXPECT_FALSE(::IsWindowVisible(tip));  // a button down hides it
}

const int kDragEnter = -423, kDragLeave = -424, kDragOver = -425, kDrop = -426, kBeginDrag = -456;

TEST_F(TreeListWindow, DragOverResultsInOneControl) {
  CTreeListItem* a = tree.InsertItem(L"a");
  CTreeListItem* a1 = tree.InsertItem(L"a1", a);
  CTreeListItem* b = tree.InsertItem(L"b");
  tree.Expand(a, TLEXPAND_EXPAND);
  Pump(&tree);
  auto over = [&](int row) {
    CPoint p = At(row, 60);
    tree.ClientToScreen(&p);
    return tree.DragOver(&tree, p);
  };
  struct Case {
    DWORD style;
    CTreeListItem* selected;
    int row;
    int result;
  } cases[] = {
      {0, a, 2, 1},  // drop styles off
      {TLSTYLE_DROP | TLSTYLE_DROPSELF, a, 1, 1},  // onto its own child
      {TLSTYLE_DROP | TLSTYLE_DROPSELF, a, 2, 2},  // an unrelated item: the owner agrees
      {TLSTYLE_DROP | TLSTYLE_DROPSELF, a, 6, 1},  // empty area without DROPROOT
      {TLSTYLE_DROP | TLSTYLE_DROPSELF | TLSTYLE_DROPROOT, a, 6, 1},  // top-level item to the top level
      {TLSTYLE_DROP | TLSTYLE_DROPSELF | TLSTYLE_DROPROOT, a1, 6, 3},  // a child to the top level
  };
  DWORD base = tree.GetStyle();
  for (const Case& c : cases) {
    tree.SetStyle(base | c.style);
    tree.SelectItem(c.selected, 0, TRUE);
    EXPECT_EQ(c.result, over(c.row)) << c.row;
  }
  host.answers[kDragOver] = -1;
  EXPECT_EQ(0, over(2));
  EXPECT_EQ(nullptr, tree.GetTargetItem());
  EXPECT_EQ(b, tree.GetHoverItem());
  host.answers.clear();
  EXPECT_EQ(2, over(2));
  EXPECT_EQ(b, tree.GetTargetItem());
  // A drop of a child on the empty area reports a null item.
  host.notes.clear();
  CPoint empty = At(6, 60);
  tree.ClientToScreen(&empty);
  tree.SelectItem(a1, 0, TRUE);
  host.notes.clear();
  tree.Drop(&tree, empty);
  EXPECT_EQ((std::vector<int>{kDragLeave, kDrop}), host.Codes());
  EXPECT_EQ(nullptr, host.notes.back().item);
  EXPECT_EQ(&tree, host.notes.back().source);
}

TEST_F(TreeListWindow, DragAndDropBetweenTwoTreeLists) {
  CTreeListCtrl target;
  ASSERT_TRUE(target.Create(WS_CHILD | WS_VISIBLE, CRect(0, 300, 400, 380), &host, 78));
  target.SetStyle(TLSTYLE_TREE | TLSTYLE_DROP);
  target.InsertColumn(L"Name", COLFMT_DEFAULT, 150);
  CTreeListItem* t0 = target.InsertItem(L"t0");
  tree.SetStyle(tree.GetStyle() | TLSTYLE_DRAG);
  CTreeListItem* a = tree.InsertItem(L"a");
  tree.InsertItem(L"b");
  host.UpdateWindow();
  Pump(&tree);
  CRect tv;
  target.GetViewRect(&tv);
  // Over target row 0, in the source's client coordinates.
  CPoint onT0(60, tv.top + target.GetItemHeight() / 2);
  ::MapWindowPoints(target.m_hWnd, tree.m_hWnd, &onT0, 1);
  ::SetWindowPos(host.m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  auto drag = [&](CPoint to) {
    // Moves the system makes up while the source holds the capture come
    // from the real pointer: keep it where the test drags to.
    CPoint screen = to;
    tree.ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    vqtest::PostMouse(tree.m_hWnd, WM_LBUTTONDOWN, At(0, 60), MK_LBUTTON);
    vqtest::PostMouse(tree.m_hWnd, WM_MOUSEMOVE, At(0, 80), MK_LBUTTON);
    vqtest::PostMouse(tree.m_hWnd, WM_MOUSEMOVE, to, MK_LBUTTON);
    Pump(&tree);
  };
  host.notes.clear();
  drag(onT0);
  EXPECT_TRUE(tree.GetState(CTRLSTATE_DRAGGING));
  EXPECT_EQ(t0, target.GetTargetItem());
  // The drag image: a layered 320x320 picture centred on the cursor, which
  // lets the mouse through; the drop marker: an 80x80 layered arrow.
  HWND image = ::FindWindowExW(nullptr, nullptr, L"Quadrel.TLCDragWnd", nullptr);
  ASSERT_TRUE(image);
  const LONG kImageEx = WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  EXPECT_EQ(kImageEx, ::GetWindowLongW(image, GWL_EXSTYLE) & kImageEx);
  CRect ir;
  ::GetWindowRect(image, &ir);
  CPoint cursor = onT0;
  tree.ClientToScreen(&cursor);
  EXPECT_EQ(CRect(cursor.x - 160, cursor.y - 160, cursor.x + 160, cursor.y + 160), ir);
  HWND marker = ::FindWindowExW(nullptr, nullptr, L"Quadrel.TLCDropWnd", nullptr);
  ASSERT_TRUE(marker);
  EXPECT_TRUE(::GetWindowLongW(marker, GWL_EXSTYLE) & WS_EX_LAYERED);
  CRect mr;
  ::GetWindowRect(marker, &mr);
  EXPECT_EQ(CSize(80, 80), mr.Size());
  CPoint tip(0, tv.top + target.GetItemHeight() / 2);  // the target's left edge, the row's middle
  target.ClientToScreen(&tip);
  EXPECT_EQ(CPoint(tip.x - 18, tip.y - 9), mr.TopLeft());
  vqtest::PostMouse(tree.m_hWnd, WM_LBUTTONUP, onT0, 0);
  Pump(&tree);
  EXPECT_FALSE(::FindWindowExW(nullptr, nullptr, L"Quadrel.TLCDropWnd", nullptr));
  // One DRAGOVER per move; the system may add moves of its own, so runs of
  // them count once.
  std::vector<std::pair<int, UINT_PTR>> seen;
  for (const Note& n : host.notes)
    if (((n.code >= -426 && n.code <= -423) || n.code == kBeginDrag) &&
        (seen.empty() || seen.back() != std::make_pair(n.code, n.id)))
      seen.push_back({n.code, n.id});
  EXPECT_EQ((std::vector<std::pair<int, UINT_PTR>>{
                {kBeginDrag, 77}, {kDragEnter, 78}, {kDragOver, 78}, {kDragLeave, 78}, {kDrop, 78}}),
            seen);
  EXPECT_EQ(t0, host.notes.back().item);
  EXPECT_EQ(&tree, host.notes.back().source);
  EXPECT_FALSE(tree.GetState(CTRLSTATE_DRAGGING));
  EXPECT_FALSE(::FindWindowExW(nullptr, nullptr, L"Quadrel.TLCDragWnd", nullptr));
  EXPECT_EQ(a, tree.GetSelectedItem());

  // A second drag enters again; released outside, the target only hears it left.
  host.notes.clear();
  drag(onT0);
  ReleaseOutside();
  std::vector<int> codes;
  for (const Note& n : host.notes)
    if (n.id == 78 && (codes.empty() || codes.back() != n.code)) codes.push_back(n.code);
  EXPECT_EQ((std::vector<int>{kDragEnter, kDragOver, kDragLeave}), codes);

  // The owner refusing the start: no drag.
  host.answers[kBeginDrag] = -1;
  drag(onT0);
  EXPECT_FALSE(tree.GetState(CTRLSTATE_DRAGGING));
  vqtest::PostMouse(tree.m_hWnd, WM_LBUTTONUP, onT0, 0);
  Pump(&tree);
}

TEST_F(TreeListWindow, ButtonsShowTheExpandState) {
  CTreeListItem* never = tree.InsertItem(L"never");
  CTreeListItem* open = tree.InsertItem(L"open");
  tree.InsertItem(L"child", open);
  CTreeListItem* reset = tree.InsertItem(L"reset");
  tree.InsertItem(L"gone", reset);
  tree.Expand(open, TLEXPAND_EXPAND);
  tree.Expand(reset, TLEXPAND_EXPAND);
  tree.Expand(reset, TLEXPAND_COLLAPSERESET);
  Pump(&tree);
  tree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = ::GetDC(tree.m_hWnd);
  // The button's middle sits at x = 9 and the row's middle - 1; a plus has
  // its vertical stroke one pixel above the centre, a minus not.
  auto px = [&](int row, int dx, int dy) { return ::GetPixel(dc, 9 + dx, view.top + row * h + h / 2 - 1 + dy); };
  COLORREF grey = RGB(128, 128, 128), black = RGB(0, 0, 0), white = RGB(255, 255, 255);
  EXPECT_EQ(grey, px(0, 0, -2));   // never expanded: a grey plus
  EXPECT_EQ(black, px(1, 2, 0));   // expanded with children: a black minus
  EXPECT_EQ(white, px(1, 0, -2));
  EXPECT_NE(white, px(3, 4, 4));   // reset: no button frame at all
  EXPECT_NE(grey, px(3, 4, 4));
  EXPECT_EQ(grey, px(0, 4, 4));    // the frame of a button
  ::ReleaseDC(tree.m_hWnd, dc);
  (void)never;
}

TEST_F(TreeListWindow, RestingOnATargetExpandsAndScrollsIt) {
  CTreeListCtrl target;
  ASSERT_TRUE(target.Create(WS_CHILD | WS_VISIBLE, CRect(0, 300, 400, 360), &host, 78));
  target.SetStyle(TLSTYLE_TREE | TLSTYLE_BUTTONS | TLSTYLE_DROP);
  target.InsertColumn(L"Name", COLFMT_DEFAULT, 150);
  int th = target.GetItemHeight();
  target.MoveWindow(0, 300, 400, 3 * th + th / 2);  // three rows and a half
  std::vector<CTreeListItem*> items;
  for (int i = 0; i < 10; i++) items.push_back(target.InsertItem(std::to_wstring(i).c_str()));
  target.InsertItem(L"child", items[1]);
  tree.SetStyle(tree.GetStyle() | TLSTYLE_DRAG);
  tree.InsertItem(L"a");
  ::SetWindowPos(host.m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  host.UpdateWindow();
  Pump(&tree);
  // The real pointer goes along: the system adds moves of its own from it.
  auto moveOver = [&](int shownRow, int x) {
    CPoint p(x, shownRow * th + th / 4);
    target.ClientToScreen(&p);
    ::SetCursorPos(p.x, p.y);
    tree.ScreenToClient(&p);
    vqtest::PostMouse(tree.m_hWnd, WM_MOUSEMOVE, p, MK_LBUTTON);
  };
  auto expanded = [&] { return target.GetItemState(items[1], ITEMSTATE_EXPANDED) != 0; };
  vqtest::PostMouse(tree.m_hWnd, WM_LBUTTONDOWN, At(0, 60), MK_LBUTTON);
  vqtest::PostMouse(tree.m_hWnd, WM_MOUSEMOVE, At(0, 80), MK_LBUTTON);
  // Each move restarts the rest: moving on the collapsed item keeps it shut.
  for (int i = 0; i < 5; i++) {
    moveOver(1, 40 + 10 * i);
    Pump(&tree, 250);
  }
  EXPECT_FALSE(expanded());
  EXPECT_EQ(items[1], target.GetTargetItem());
  EXPECT_TRUE(vqtest::PumpUntil(expanded, 3000));  // a rest expands it
  EXPECT_EQ(11, target.GetVisibleCount());

  // Resting on the top row (not row 0) scrolls up to row 0, on the last
  // row down to the end.
  for (int i = 0; i < 3; i++) target.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  ASSERT_EQ(3, target.GetTopIndex());
  moveOver(0, 60);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return target.GetTopIndex() == 0; }, 3000));
  moveOver(3, 60);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return target.GetTopIndex() == 8; }, 4000)) << target.GetTopIndex();

  ReleaseOutside();
  EXPECT_FALSE(tree.GetState(CTRLSTATE_DRAGGING));
}

TEST_F(TreeListWindow, PageKeysAtTheEdges) {
  for (int i = 0; i < 40; i++) tree.InsertItem(std::to_wstring(i).c_str());
  Pump(&tree);
  const int n = view.Height() / h, p = n - 1;
  ASSERT_GT(n, 3);
  auto scrollTo = [&](int top) {
    tree.SendMessage(WM_VSCROLL, SB_TOP, 0);
    for (int i = 0; i < top; i++) tree.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  };
  struct Step {
    const char* what;
    UINT vk;  // 0: scroll to `scroll` first, no key
    int scroll;
    int mark;
    int top;
  } steps[] = {
      {"first row", VK_HOME, 0, 0, 0},
      {"page up on the top row at the top stays", VK_PRIOR, 0, 0, 0},
      {"page down goes to the page's last row", VK_NEXT, 0, p, 0},
      {"page down on it moves the page", VK_NEXT, 0, 2 * p + 1, p + 1},
      {"page up goes to the top row", VK_PRIOR, 0, p + 1, p + 1},
      {"page up on it moves the page up", VK_PRIOR, 0, 0, 0},
      {"last row", VK_END, 0, 39, 39 - p},
      {"page down on the last row stays", VK_NEXT, 0, 39, 39 - p},
      {"scroll the anchor out below the page", 0, 0, 39, 0},
      {"page down only brings it back", VK_NEXT, 0, 39, 39 - p},
      {"scroll the anchor out above the page", 0, 39 - p, 39, 39 - p},
      {"select row 2", VK_HOME, 0, 0, 0},
      {"", VK_DOWN, 0, 1, 0},
      {"", VK_DOWN, 0, 2, 0},
      {"scroll it out above", 0, 10, 2, 10},
      {"page up only brings it back", VK_PRIOR, 0, 2, 2},
  };
  for (const Step& s : steps) {
    host.notes.clear();
    if (s.vk) Key(s.vk);
    else scrollTo(s.scroll);
    EXPECT_EQ(s.mark, tree.GetSelectionMark()) << s.what;
    EXPECT_EQ(s.top, tree.GetTopIndex()) << s.what;
    if (strstr(s.what, "only brings")) {
      EXPECT_TRUE(host.notes.empty()) << s.what;  // no selection change
    }
  }
}

TEST_F(TreeListWindow, HeaderShowsColumnImagesAndSortArrows) {
  tree.DeleteColumn(2);
  tree.DeleteColumn(1);
  tree.DeleteColumn(0);
  tree.InsertColumn(L"Left", COLFMT_DEFAULT | COLFMT_IMAGE | COLFMT_IMAGELEFT | COLFMT_SORTABLE | COLFMT_SORTASC, 120,
                    0);
  tree.InsertColumn(L"Right", COLFMT_DEFAULT | COLFMT_IMAGE | COLFMT_IMAGERIGHT | COLFMT_SORTABLE, 120, 4);
  tree.InsertColumn(L"", (COLFMT_DEFAULT & ~COLFMT_CAPTION) | COLFMT_IMAGE | COLFMT_IMAGECENTER, 80, 3);
  tree.InsertColumn(L"", COLFMT_DEFAULT & ~COLFMT_CAPTION, 60);
  HWND header = ::FindWindowExW(tree.m_hWnd, nullptr, L"Quadrel.TreeListHeaderCtrl", nullptr);
  ASSERT_TRUE(header);
  ::RedrawWindow(header, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Pump(&tree);
  CRect hr;
  ::GetClientRect(header, &hr);
  int mid = hr.Height() / 2;  // an image 16 high sits at mid - 8
  HDC dc = ::GetDC(header);
  auto px = [&](int x, int y) { return ::GetPixel(dc, x, y); };
  // Column 0: the page picture (its blue block) in the left slot and the
  // primary ascending arrow at the right.
  EXPECT_EQ(RGB(0, 96, 192), px(2 + 7, mid - 8 + 8));
  EXPECT_EQ(RGB(0, 0, 0), px(120 - 3 - 8 + 4, mid - 4 + 4));
  // Column 1: sortable but not sorted: the grey dot; the flag at the right
  // of the content, left of the arrow slot.
  EXPECT_EQ(RGB(150, 150, 150), px(120 + 117 - 8 + 3, mid - 4 + 3));
  EXPECT_EQ(RGB(200, 30, 30), px(120 + 117 - 8 - 16 + 8, mid - 8 + 5));
  // Column 2: the star in the middle.
  EXPECT_EQ(RGB(230, 180, 0), px(240 + 2 + (75 - 16) / 2 + 8, mid - 8 + 8));
  ::ReleaseDC(header, dc);
  // A press inside a column that shows nothing there starts no column drag.
  vqtest::PostMouse(header, WM_LBUTTONDOWN, CPoint(320 + 30, mid), MK_LBUTTON);
  Pump(&tree);
  EXPECT_NE(header, ::GetCapture());
  vqtest::PostMouse(header, WM_LBUTTONUP, CPoint(320 + 30, mid), 0);
  vqtest::PostMouse(header, WM_LBUTTONDOWN, CPoint(240 + 40, mid), MK_LBUTTON);
  Pump(&tree);
  EXPECT_EQ(header, ::GetCapture());  // on the image
  vqtest::PostMouse(header, WM_LBUTTONUP, CPoint(240 + 40, mid), 0);
  Pump(&tree);
}

// The cursors and bitmaps the control loads are resources of the library.
TEST(TreeListResources, CursorsAndBitmapsLoadByIdFromTheLibrary) {
  HMODULE lib = ::GetModuleHandleW(L"Mossglen320U.dll");
  ASSERT_TRUE(lib);
  for (int id : {8002, 8005, 8006, 8007, 8011, 8015, 8016}) {
    HCURSOR c = (HCURSOR)::LoadImageW(lib, MAKEINTRESOURCEW(id), IMAGE_CURSOR, 0, 0, 0);
    EXPECT_TRUE(c) << id;
    if (c) ::DestroyCursor(c);
  }
  struct Strip {
    int id;
    int width;
    int height;
  } strips[] = {{8000, 32, 32}, {8003, 48, 16}, {8004, 24, 16}, {8008, 64, 16},
                {8009, 40, 8},  {8010, 96, 16}, {8011, 32, 32}};
  for (const Strip& s : strips) {
    HBITMAP b = ::LoadBitmapW(lib, MAKEINTRESOURCEW(s.id));
    ASSERT_TRUE(b) << s.id;
    BITMAP bm{};
    ::GetObjectW(b, sizeof(bm), &bm);
    EXPECT_EQ(s.width, bm.bmWidth) << s.id;
    EXPECT_EQ(s.height, bm.bmHeight) << s.id;
    ::DeleteObject(b);
  }
}

// A control placed by class name (as a dialog template does) and attached
// afterwards makes its children when it is attached.
TEST(TreeListPlaced, SubclassingAWindowOfTheClassMakesTheChildren) {
  LogHost host;
  CTreeListCtrl tree;  // registers the class
  HWND w = ::CreateWindowExW(0, L"Quadrel.TreeListCtrl", L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, host.m_hWnd,
                             (HMENU)(UINT_PTR)1035, ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(w);
  ASSERT_TRUE(tree.SubclassWindow(w));
  EXPECT_TRUE(::FindWindowExW(w, nullptr, L"Quadrel.TreeListHeaderCtrl", nullptr));
  tree.InsertColumn(L"Name", COLFMT_DEFAULT, 100);
  tree.InsertItem(L"a");
  host.notes.clear();
  tree.SelectItem(tree.GetRootItem(), 0, TRUE);
  ASSERT_EQ(2u, host.notes.size());
  EXPECT_EQ(-451, host.notes[1].code);
  EXPECT_EQ(1035u, host.notes[1].id);
}

}  // namespace
