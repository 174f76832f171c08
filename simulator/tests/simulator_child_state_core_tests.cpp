// The frame styles of a child form window in its window states, as a table.
#include <gtest/gtest.h>

#include "QzChildStateStyles.h"

namespace {
// Being part of both the style before and the style expected, these bits make a row fail if a
// change drops one of them.
const DWORD kOwn = WS_CHILD | WS_SYSMENU | WS_MINIMIZEBOX;  // bits the states never touch
}

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so losing the title bar can leave WS_BORDER
// behind, and losing the border leaves WS_DLGFRAME. WS_MAXIMIZE in the first row has to survive,
// as the change covers frame bits only.
TEST(ChildStateStyles, RestoredTheFrameFollowsTheForm) {
  struct Case {
    const char* name;
    // In order: title bar, border, sizable.
    QzChildFrameWish wish;
    DWORD before;
    DWORD after;
  } cases[] = {
      {"title bar and border, sizable, from maximised", {true, true, true}, kOwn | WS_MAXIMIZE,
       kOwn | WS_MAXIMIZE | WS_CAPTION | WS_THICKFRAME},
      {"title bar and border, not sizable", {true, true, false}, kOwn | WS_THICKFRAME, kOwn | WS_CAPTION},
      {"no title bar, a border: the border stays", {false, true, true}, kOwn | WS_CAPTION,
       kOwn | WS_BORDER | WS_THICKFRAME},
      {"no title bar, no border", {false, false, true}, kOwn | WS_CAPTION, kOwn | WS_THICKFRAME},
      {"a title bar without border keeps its dialog frame", {true, false, true}, kOwn | WS_CAPTION,
       kOwn | WS_DLGFRAME | WS_THICKFRAME},
      {"the same, not sizable", {true, false, false}, kOwn | WS_THICKFRAME, kOwn | WS_DLGFRAME},
      {"fixed and without title bar", {false, false, false}, kOwn | WS_CAPTION | WS_THICKFRAME, kOwn},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.after, QzApplyStyleChange(c.before, QzChildRestoredStyles(c.wish))) << c.name;
}

// Each starting frame, whole, partial or absent, must end as the same bare style; the last row
// shows that a window already without a frame stays unchanged.
TEST(ChildStateStyles, MaximisedNoCaptionBorderOrSizingFrame) {
  const DWORD cases[] = {kOwn | WS_CAPTION | WS_THICKFRAME, kOwn | WS_BORDER, kOwn | WS_DLGFRAME, kOwn};
  for (DWORD before : cases) EXPECT_EQ(kOwn, QzApplyStyleChange(before, QzChildMaximisedStyles())) << std::hex << before;
}
