// The sortable list on a window of its own: the header's arrow on the
// sorted column, drawn where the header's geometry puts it, the order of a
// click on a header, and the column widths through an archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VqTestSupport.h"
#include "WqbSortList.h"

namespace {

// Fixture with a real, visible parent window and a two-column list in report view. The tests drive
// the list through its own calls or through clicks and read the outcome back from the header
// control: item format, width and painted pixels.
class SortList : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // A failed ASSERT here skips the test body, but gtest still runs TearDown, so the windows may
    // be only partly created by then.
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"Sort", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                CRect(40, 40, 440, 300), nullptr, 0));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 380, 240), &parent, 1073));
    // Each heading is a title and a width in pixels; the archive test expects these 150 and 80
    // back.
    ASSERT_TRUE(list.SetHeadings(L"Name,150;Size,80"));
    // Another order than sorted in either column.
    const wchar_t* names[] = {L"beta", L"alpha", L"gamma"};
    for (const wchar_t* n : names) list.AddItem(n);
    ASSERT_TRUE(list.Header().m_hWnd) << "the header is attached";
  }
  void TearDown() override
  {
    // The child goes first, since destroying the parent would take the list's window with it.
    if (list.m_hWnd) list.DestroyWindow();
    if (parent.m_hWnd) parent.DestroyWindow();
  }
  std::vector<std::wstring> Names()
  {
    std::vector<std::wstring> out;
    for (int i = 0; i < list.GetItemCount(); ++i) out.push_back(list.GetItemText(i, 0).GetString());
    return out;
  }
  // The item starts zeroed, so a failed GetItem reads as width 0 and not as a stale value.
  int Width(int column)
  {
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    list.Header().GetItem(column, &item);
    return item.cxy;
  }
  // The header's pixel at a point of an item (item coordinates).
  COLORREF HeaderPixel(int column, POINT at)
  {
    RECT r;
    list.Header().GetItemRect(column, &r);
    // GetPixel reads what is on the window now, so the header is repainted at once and messages
    // are pumped before the read.
    list.Header().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    vqtest::PumpFor(100);
    HDC dc = ::GetDC(list.Header().m_hWnd);
    COLORREF c = ::GetPixel(dc, r.left + at.x, r.top + at.y);
    ::ReleaseDC(list.Header().m_hWnd, dc);
    return c;
  }
  // Converted to screen coordinates, which the simulated click takes.
  POINT HeaderCentre(int column)
  {
    RECT r;
    list.Header().GetItemRect(column, &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(list.Header().m_hWnd, &p);
    return p;
  }
  RECT ItemRect(int column)
  {
    RECT r;
    list.Header().GetItemRect(column, &r);
    return r;
  }

  CWnd parent;
  CSortListCtrl list;
};

}  // namespace

TEST(SortArrow, TheLinesFollowTheItemsRightEdgeAndHeight)
{
  // An item 100 wide and 20 high: d = 5.
  const SortArrowLines up = SortArrowGeometry(100, 20, 1);
  ASSERT_EQ(3, up.highlightCount);
  // Measured from the right edge: 100 - 2 * 5 = 90 at y = 5, then 100 - 5 = 95 at 20 - 5 - 1 = 14,
  // then 100 - 3 * 5 - 2 = 83.
  EXPECT_EQ(90, up.highlight[0].x);
  EXPECT_EQ(5, up.highlight[0].y);
  EXPECT_EQ(95, up.highlight[1].x);
  EXPECT_EQ(14, up.highlight[1].y);
  EXPECT_EQ(83, up.highlight[2].x);
  ASSERT_EQ(2, up.shadowCount);
  EXPECT_EQ(84, up.shadow[0].x);
  EXPECT_EQ(4, up.shadow[1].y);
  const SortArrowLines down = SortArrowGeometry(100, 20, 0);
  // The counts swap with the direction: ascending has three highlight points and two shadow
  // points, descending two and three.
  ASSERT_EQ(2, down.highlightCount);
  EXPECT_EQ(94, down.highlight[0].x);
  EXPECT_EQ(15, down.highlight[1].y);
  ASSERT_EQ(3, down.shadowCount);
  EXPECT_EQ(88, down.shadow[0].x);
  EXPECT_EQ(84, down.shadow[1].x);
  EXPECT_EQ(94, down.shadow[2].x);

  struct Case {
    int pressed, sorted;
    RECT want;
  };
  const RECT item{10, 0, 110, 20};
  // With d = 5 plain text runs from 10 + 5 to 110 - 5. A sorted column ends it 4 * d before the
  // edge, at 90, clear of the arrow, whose point at 83 lies at 93 here. Pressing moves left and
  // right by 1 and the top by 2; the bottom stays.
  const Case cases[] = {
      {0, 0, {15, 0, 105, 20}},
      {0, 1, {15, 0, 90, 20}},
      {1, 1, {16, 2, 91, 20}},
  };
  for (const Case& c : cases) {
    RECT r = SortHeaderTextRect(item, c.pressed, c.sorted);
    EXPECT_TRUE(EqualRect(&r, &c.want)) << c.pressed << c.sorted << ": " << r.left << "," << r.top << "," << r.right;
  }
}

TEST_F(SortList, TheSortedColumnShowsItsArrowAndAClickOnTheSameHeaderReversesTheOrder)
{
  list.Sort(0, TRUE);
  EXPECT_EQ((std::vector<std::wstring>{L"alpha", L"beta", L"gamma"}), Names());
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  list.Header().GetItem(0, &item);
  EXPECT_TRUE(item.fmt & HDF_OWNERDRAW);
  EXPECT_EQ(0, list.Header().SortColumn());

  RECT r = ItemRect(0);
  // The same quarter of the item height as in the geometry test, so the pixels probed below follow
  // the header's real size.
  const int d = (r.bottom - r.top) / 4;
  const int w = r.right - r.left;
  const COLORREF light = ::GetSysColor(COLOR_3DHILIGHT), shadow = ::GetSysColor(COLOR_3DSHADOW);
  // If both colours were equal, the highlight checks would pass with no arrow drawn.
  ASSERT_NE(light, ::GetSysColor(COLOR_3DFACE));
  // The first point of the ascending highlight line, and nothing there on
  // the unsorted column.
  EXPECT_EQ(light, HeaderPixel(0, {w - 2 * d, d}));
  EXPECT_EQ(shadow, HeaderPixel(0, {w - 3 * d - 1, r.bottom - r.top - d - 1}));

  ::SetForegroundWindow(parent.m_hWnd);
  vqtest::SendClick(HeaderCentre(0));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !list.SortAscending(); })) << "the click did not reach the list";
  EXPECT_EQ((std::vector<std::wstring>{L"gamma", L"beta", L"alpha"}), Names());
  // Matches the first descending highlight point, 100 - 5 - 1 = 94 in the geometry test.
  EXPECT_EQ(light, HeaderPixel(0, {w - d - 1, d})) << "the descending arrow";

  // Another header sorts that column ascending and moves the arrow.
  vqtest::SendClick(HeaderCentre(1));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return list.SortColumn() == 1; }));
  EXPECT_TRUE(list.SortAscending());
  EXPECT_EQ(1, list.Header().SortColumn());
  RECT r1 = ItemRect(1);
  EXPECT_EQ(light, HeaderPixel(1, {(r1.right - r1.left) - 2 * d, d}));
}

TEST_F(SortList, TheColumnWidthsComeBackFromTheArchiveOnlyForTheSameColumnCount)
{
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring path = std::wstring(temp) + L"wqb_sortlist_widths.bin";
  {
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    list.Header().Serialize(ar);
    // Closing flushes the archive's buffer while the file is still open.
    ar.Close();
  }
  // Widths unlike the stored ones, so that 150 and 80 can only come from the load.
  list.SetColumnWidth(0, 40);
  list.SetColumnWidth(1, 30);
  {
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    list.Header().Serialize(ar);
  }
  EXPECT_EQ(150, Width(0));
  EXPECT_EQ(80, Width(1));

  // A record of three columns, and one cut short, change nothing.
  struct Record {
    std::vector<int> ints;
  };
  // Raw ints, the column count first and then the widths. The second record has the right count
  // but lacks a width, so its 10 must not reach column 0 before the whole record is read.
  const Record records[] = {{{3, 10, 20, 30}}, {{2, 10}}};
  for (const Record& rec : records) {
    {
      // modeCreate empties the file; otherwise the shorter second record would be followed by the
      // rest of the first.
      CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
      file.Write(rec.ints.data(), (UINT)(rec.ints.size() * sizeof(int)));
    }
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    list.Header().Serialize(ar);
    EXPECT_EQ(150, Width(0)) << rec.ints.size();
    EXPECT_EQ(80, Width(1)) << rec.ints.size();
  }
  ::DeleteFileW(path.c_str());
}
