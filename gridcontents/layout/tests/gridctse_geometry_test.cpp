// Where the layout draws a format: fixed areas, rectangles with their
// clipping, the hit test's edge rule, and the line counter of the preview.
#include "QzGridCtseGeometry.h"
#include "QzGridCtseWnd.h"
#include "gridctse_layout_test_util.h"

#include <gtest/gtest.h>

namespace {

struct Layout {
  std::unique_ptr<QzGridCtseForm> form;
  QzGridCtseGeometry g;
  Layout(const std::wstring& inner, int componentWidth, int componentHeight = 100)
  {
      form = FormatFrom(inner);
      g.SetForm(form.get());
      g.Settings().componentWidth = componentWidth;
      g.Settings().componentHeight = componentHeight;
      form->LayoutColumns(componentWidth);
      g.SetClient({0, 0, 400, 300});
      g.UpdateFixedAreas();
  }
  std::wstring Hit(int x, int y) const
  {
      int band, index;
      g.HitTest(x, y, band, index);
      return std::to_wstring(band) + L"," + std::to_wstring(index);
  }
};

TEST(GridCtseGeometry, ARightFixedColumnBoundsTheScrollingMiddle)
{
    Layout l(L"<columns><col width=\"50\"/><col width=\"60\"/><col fix=\"right\" width=\"70\"/></columns>", 100);
    EXPECT_EQ(-1, l.g.L());
    EXPECT_EQ(74, l.g.R());  // component width + 44 - its width
    EXPECT_EQ(110, l.g.S());
    const GridFixedBar& bar = l.g.HorzBar();
    ASSERT_TRUE(bar.shown);
    EXPECT_EQ(48, bar.place.left);
    EXPECT_EQ(74, bar.place.right);
    EXPECT_EQ(109, bar.rangeMax);
    EXPECT_EQ(75, bar.page);
    RECT r;
    ASSERT_EQ(1, l.g.GetHeaderRect(0, r));
    EXPECT_EQ(48, r.left);
    EXPECT_EQ(74, r.right);  // clipped at R
    EXPECT_EQ(0, l.g.GetHeaderRect(1, r));  // wholly beyond R until scrolled
    l.g.HorzBar().pos = 40;
    ASSERT_EQ(1, l.g.GetHeaderRect(1, r));
    EXPECT_EQ(58, r.left);
    EXPECT_EQ(74, r.right);
    ASSERT_EQ(1, l.g.GetHeaderRect(2, r));
    EXPECT_EQ(74, r.left);  // the right-fixed column does not scroll
}

TEST(GridCtseGeometry, LeftFixedColumnsAndNoRightFixedColumnNeverShowTheBar)
{
    Layout l(L"<columns><col fix=\"left\" width=\"40\"/><col fix=\"left\" width=\"40\"/><col width=\"900\"/></columns>", 100);
    EXPECT_EQ(128, l.g.L());
    EXPECT_EQ(-1, l.g.R());
    EXPECT_EQ(-1, l.g.S());
    EXPECT_FALSE(l.g.HorzBar().shown);
}

TEST(GridCtseGeometry, TheSummaryBandClipsTheBodyRowsAndTheVerticalBarScrollsThem)
{
    std::wstring body;
    for (int r = 0; r < 5; ++r) body += L"<cell col=\"0\" row=\"" + std::to_wstring(r) + L"\"/>";
    Layout l(L"<columns><col width=\"50\"/></columns><body>" + body + L"</body><summary><cell col=\"0\"/></summary>", 100, 80);
    EXPECT_EQ(16, l.g.T());
    EXPECT_EQ(59, l.g.B());  // component height - one head row - 4
    EXPECT_EQ(85, l.g.H());
    ASSERT_TRUE(l.g.VertBar().shown);
    EXPECT_EQ(43, l.g.VertBar().page);
    EXPECT_EQ(17, l.g.VertBar().forwardStep);
    RECT r;
    ASSERT_EQ(1, l.g.GetCellRect(GB_BODY, 2, r));
    EXPECT_EQ(50, r.top);
    EXPECT_EQ(59, r.bottom);
    EXPECT_EQ(0, l.g.GetCellRect(GB_BODY, 3, r));
    l.g.VertBar().pos = 17;
    ASSERT_EQ(1, l.g.GetCellRect(GB_BODY, 3, r));
    EXPECT_EQ(50, r.top);
    ASSERT_EQ(1, l.g.GetCellRect(GB_SUMMARY, 0, r));
    EXPECT_EQ(59, r.top);
    EXPECT_EQ(76, r.bottom);
}

TEST(GridCtseGeometry, AnEmptySummaryLeavesTheBodyBelowTheHead)
{
    Layout l(L"<columns><col width=\"50\"/></columns><head><cell col=\"0\"/></head><body><cell col=\"0\"/></body>", 100, 60);
    EXPECT_EQ(-1, l.g.B());
    EXPECT_FALSE(l.g.VertBar().shown);
    RECT r;
    ASSERT_EQ(1, l.g.GetCellRect(GB_BODY, 0, r));
    EXPECT_EQ(33, r.top);
}

TEST(GridCtseGeometry, APointOnAnEdgeBelongsToTheItemOnItsLeftAndAbove)
{
    Layout none(L"", 100);
    EXPECT_EQ(L"-2,-2", none.Hit(60, 20));
    Layout l(L"<columns><col width=\"50\"/><col width=\"60\"/></columns><body><cell col=\"0\"/><cell col=\"1\"/></body>", 100);
    const std::pair<POINT, const wchar_t*> cases[] = {
        {{98, 20}, L"2,0"},  {{99, 20}, L"2,1"}, {{48, 20}, L"2,-1"}, {{10, 8}, L"0,-1"},
        {{60, 16}, L"0,0"},  {{60, 17}, L"2,0"}, {{98, 5}, L"0,0"},   {{158, 33}, L"2,1"},
        {{159, 20}, L"-2,-2"}, {{60, 34}, L"-2,-2"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, l.Hit(c.first.x, c.first.y)) << c.first.x << "," << c.first.y;
}

TEST(GridCtseGeometry, ScrollBarsOfAFormatWithoutColumnsFollowTheComponentWidth)
{
    Layout narrow(L"", 100);
    int maximum, page;
    EXPECT_FALSE(narrow.g.HorzScrollNeeded(maximum, page));
    Layout wide(L"", 500);
    EXPECT_TRUE(wide.g.HorzScrollNeeded(maximum, page));
    EXPECT_EQ(592, maximum);
    EXPECT_EQ(400, page);
}

TEST(GridCtsePreview, CountTextLines)
{
    EXPECT_EQ(3, CountTextLines(L"a\r\nb\n\rc"));
    EXPECT_EQ(3, CountTextLines(L"a\r\rb"));
    EXPECT_EQ(1, CountTextLines(L""));
    EXPECT_EQ(1, CountTextLines(nullptr));
    EXPECT_EQ(2, CountTextLines(L"a\n"));
}

}  // namespace
