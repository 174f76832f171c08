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

TEST(DragDropList, ADragRestoresSingleSelection) {
  ListHost host;
  CDragDropListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(0, 0, 400, 360), &host, 9));
  list.SetExtendedStyle(LVS_EX_CHECKBOXES);
  list.InsertColumn(0, L"Name", LVCFMT_LEFT, 150);
  list.InsertColumn(1, L"Value", LVCFMT_LEFT, 150);
  Fill(list);
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  host.UpdateWindow();
  CRect r5;
  list.GetItemRect(5, &r5, LVIR_BOUNDS);
  NMLISTVIEW nm{};
  nm.hdr.hwndFrom = list.m_hWnd;
  nm.hdr.idFrom = 9;
  nm.hdr.code = LVN_BEGINDRAG;
  nm.iItem = 1;
  nm.ptAction = CPoint(20, 20);
  host.SendMessage(WM_NOTIFY, 9, (LPARAM)&nm);
  ASSERT_TRUE(list.IsDragging());
  EXPECT_FALSE(list.GetStyle() & LVS_SINGLESEL);
  CPoint at(20, r5.top + r5.Height() / 2);
  // The list holds the capture during the drag, so the real pointer's moves
  // reach it too: keep the pointer where the test drops, over the list.
  ::SetWindowPos(host.m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  CPoint screen = at;
  list.ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);
  vqtest::PostMouse(list.m_hWnd, WM_MOUSEMOVE, at, MK_LBUTTON);
  vqtest::PumpFor(100);
  EXPECT_TRUE(list.GetItemState(5, LVIS_SELECTED));  // the drop target shows selected
  vqtest::PostMouse(list.m_hWnd, WM_LBUTTONUP, at, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !list.IsDragging(); }, 2000));
  EXPECT_EQ((std::vector<int>{0, 2, 3, 4, 1, 5, 6}), Order(list));
  EXPECT_TRUE(list.GetStyle() & LVS_SINGLESEL);
}

}  // namespace
