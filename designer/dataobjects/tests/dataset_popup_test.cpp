// The dataset editor's context menu: the command that opens another editor
// by the kind of the one selected dataset; a grid's menu ends with Select All.
#include <gtest/gtest.h>

#include "NxdDatasetPopup.h"

TEST(NxdDatasetPopup, OffersThePivotCommandOfTheSelectedKind) {
  const struct {
    bool list;
    int selected, kind;
    UINT last;
  } cases[] = {
      {true, 1, 0, kCmdAddPivot},        {true, 1, 31, kCmdAddPivot},       {true, 1, 33, kCmdEditPivot},
      {true, 1, 35, kCmdEditGroup},      {true, 1, 32, kCmdContentsEditor}, {true, 1, 34, kCmdContentsEditor},
      {true, 2, 0, kCmdContentsEditor},  {false, 1, 0, 57642},
  };
  for (const auto& c : cases) {
    const std::vector<NxdDatasetMenuEntry> menu = NxdDatasetPopupEntries(c.list, c.selected, c.kind);
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(c.last, menu.back().id) << c.list << " " << c.selected << " " << c.kind;
    bool hasSort = false;
    for (const NxdDatasetMenuEntry& e : menu) hasSort = hasSort || std::wstring(e.text) == L"Sort";
    EXPECT_EQ(c.list, hasSort);
  }
  // The submenus are built with their entries.
  HMENU popup = NxdBuildDatasetPopupMenu(NxdDatasetPopupEntries(true, 1, 33));
  ASSERT_NE(nullptr, popup);
  EXPECT_EQ(16, ::GetMenuItemCount(popup));
  EXPECT_EQ(2, ::GetMenuItemCount(::GetSubMenu(popup, 10)));
  EXPECT_EQ((UINT)kCmdEditPivot, ::GetMenuItemID(popup, 15));
  ::DestroyMenu(popup);
}
