// The drag-and-drop list: rows moved with their sub-items, images, data and
// checks; long texts survive; a drag driven by the list's own notification.
#include <gtest/gtest.h>
#include <mossglen/DragDropListCtrl.h>
#include <VqTestSupport.h>
#include <commctrl.h>
#include <string>
#include <vector>

namespace {

class ListHost : public CWnd {
 public:
  ListHost() {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    CreateEx(0, nullptr, L"Drag list test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 420, 400, nullptr, nullptr);
  }
  ~ListHost() override { DestroyWindow(); }
};

class TestList : public CDragDropListCtrl {
 public:
  void Drop(std::vector<int> rows, int at) {
    m_anDragIndexes.RemoveAll();
    for (int r : rows) m_anDragIndexes.Add((DWORD)r);
    m_nDropIndex = at;
    DropItem();
  }
};

const std::wstring kLong(600, L'x');

std::wstring Name(int i) { return i == 2 ? kLong : L"r" + std::to_wstring(i); }

void Fill(CListCtrl& list) {
  for (int i = 0; i < 7; i++) {
    list.InsertItem(i, Name(i).c_str());
    list.SetItemText(i, 1, (L"s" + std::to_wstring(i) + (i == 3 ? kLong : L"")).c_str());
    list.SetItemData(i, (DWORD_PTR)(0x100000000ull + i));
  }
  list.SetCheck(1, TRUE);
}

// The original number of each row, read from its item data, after checking
// that texts and checks came along.
std::vector<int> Order(CListCtrl& list) {
  std::vector<int> out;
  for (int i = 0; i < list.GetItemCount(); i++) {
    int n = (int)(list.GetItemData(i) - 0x100000000ull);
    out.push_back(n);
    EXPECT_EQ(Name(n), std::wstring(list.GetItemText(i, 0))) << n;
    EXPECT_EQ(L"s" + std::to_wstring(n) + (n == 3 ? kLong : L""), std::wstring(list.GetItemText(i, 1))) << n;
    EXPECT_EQ(n == 1, list.GetCheck(i) != FALSE) << n;
  }
  return out;
}

TEST(DragDropList, DropMovesRowsWithTheirSubItemsDataAndChecks) {
  struct Case {
    std::vector<int> rows;
    int at;
    std::vector<int> order;
  } cases[] = {
      {{1, 2}, 5, {0, 3, 4, 1, 2, 5, 6}},
      {{2, 3}, 2, {0, 1, 2, 3, 4, 5, 6}},
      {{1}, -1, {0, 2, 3, 4, 5, 6, 1}},
      {{5, 6}, 1, {0, 5, 6, 1, 2, 3, 4}},
      {{0, 3}, 9, {1, 2, 4, 5, 6, 0, 3}},
  };
  for (const Case& c : cases) {
    ListHost host;
    TestList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 360), &host, 9));
    list.SetExtendedStyle(LVS_EX_CHECKBOXES);
    list.InsertColumn(0, L"Name", LVCFMT_LEFT, 150);
    list.InsertColumn(1, L"Value", LVCFMT_LEFT, 150);
    Fill(list);
    list.Drop(c.rows, c.at);
    EXPECT_EQ(c.order, Order(list)) << c.at;
  }
}

// The list tells its parent that the user starts dragging the row; the real
// pointer waits over the list (under the capture it brings moves of its own).
void BeginDrag(ListHost& host, CListCtrl& list, int row) {
  ::SetWindowPos(host.m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  host.UpdateWindow();
  CRect r;
  list.GetItemRect(row, &r, LVIR_BOUNDS);
  CPoint at(20, r.top + r.Height() / 2), screen = at;
  list.ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);
  NMLISTVIEW nm{};
  nm.hdr.hwndFrom = list.m_hWnd;
  nm.hdr.idFrom = 9;
  nm.hdr.code = LVN_BEGINDRAG;
  nm.iItem = row;
  nm.ptAction = at;
  host.SendMessage(WM_NOTIFY, 9, (LPARAM)&nm);
}

// Moves the pointer (really and by message) to a point of the list's client area.
void MoveTo(CListCtrl& list, CPoint at) {
  CPoint screen = at;
  list.ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);
  vqtest::PostMouse(list.m_hWnd, WM_MOUSEMOVE, at, MK_LBUTTON);
}

CPoint OverRow(CListCtrl& list, int row) {
  CRect r;
  list.GetItemRect(row, &r, LVIR_BOUNDS);
  return CPoint(20, r.top + r.Height() / 2);
}

void Columns(CListCtrl& list) {
  list.SetExtendedStyle(LVS_EX_CHECKBOXES);
  list.InsertColumn(0, L"Name", LVCFMT_LEFT, 150);
  list.InsertColumn(1, L"Value", LVCFMT_LEFT, 150);
}

TEST(DragDropList, ADragRestoresSingleSelection) {
  ListHost host;
  CDragDropListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(0, 0, 400, 360), &host, 9));
  Columns(list);
  Fill(list);
  // Without a selected row no drag starts, and the list stays single-selection.
  BeginDrag(host, list, 1);
  EXPECT_FALSE(list.IsDragging());
  EXPECT_TRUE(list.GetStyle() & LVS_SINGLESEL);

  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  BeginDrag(host, list, 1);
  ASSERT_TRUE(list.IsDragging());
  EXPECT_FALSE(list.GetStyle() & LVS_SINGLESEL);
  MoveTo(list, OverRow(list, 5));
  vqtest::PumpFor(100);
  EXPECT_TRUE(list.GetItemState(5, LVIS_SELECTED));  // the drop target shows selected
  vqtest::PostMouse(list.m_hWnd, WM_LBUTTONUP, OverRow(list, 5), 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !list.IsDragging(); }, 2000));
  EXPECT_EQ((std::vector<int>{0, 2, 3, 4, 1, 5, 6}), Order(list));
  EXPECT_TRUE(list.GetStyle() & LVS_SINGLESEL);
}

// Held above the rows, the list scrolls up a line at a time with the drop
// target, which stops at the first row; the drop goes there.
TEST(DragDropList, HeldAboveTheRowsScrollsUpToTheFirstRow) {
  ListHost host;
  TestList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 80, 400, 200), &host, 9));
  Columns(list);
  for (int i = 0; i < 14; i++) {
    list.InsertItem(i, (L"r" + std::to_wstring(i)).c_str());
    list.SetItemData(i, (DWORD_PTR)i);
  }
  list.EnsureVisible(13, FALSE);
  int top = list.GetTopIndex();
  ASSERT_GT(top, 2);
  list.SetItemState(top, LVIS_SELECTED, LVIS_SELECTED);
  BeginDrag(host, list, top);
  ASSERT_TRUE(list.IsDragging());
  MoveTo(list, OverRow(list, top + 1));
  vqtest::PumpFor(50);
  MoveTo(list, CPoint(20, -30));  // above the list
  ASSERT_TRUE(vqtest::PumpUntil([&] { return list.GetTopIndex() == 0 && list.GetItemState(0, LVIS_SELECTED); }, 5000));
  vqtest::PumpFor(350);  // more turns of the timer leave the target where it is
  EXPECT_TRUE(list.GetItemState(0, LVIS_SELECTED));
  EXPECT_FALSE(list.GetItemState(13, LVIS_SELECTED));
  vqtest::PostMouse(list.m_hWnd, WM_LBUTTONUP, CPoint(20, -30), 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !list.IsDragging(); }, 2000));
  std::vector<int> order, expected = {top};
  for (int i = 0; i < 14; i++) {
    order.push_back((int)list.GetItemData(i));
    if (i != top) expected.push_back(i);
  }
  EXPECT_EQ(expected, order);
}

}  // namespace
