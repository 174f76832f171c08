// The child form window's keyboard routes and non-client rules as tables.
#include <gtest/gtest.h>

#include <string>

#include "QzChildWindowRules.h"

namespace {
// Routes are compared as words so that a failing row prints readable text. A route added to the
// enum needs its own case here, since two unnamed ones would both read "?" and compare equal.
std::string RouteName(QzChildKeyRoute r) {
  switch (r) {
    case QzChildKeyRoute::Enclosing: return "enclosing";
    case QzChildKeyRoute::KillFocusThenEnclosing: return "kill focus, enclosing";
    case QzChildKeyRoute::EnclosingThenControl: return "enclosing, control";
  }
  return "?";
}
}  // namespace

// Neighbouring rows mark where a rule ends. Ctrl with Tab or F3 to F6 goes to the enclosing window
// alone, while Ctrl+F7, a released Ctrl+Tab, or Ctrl+Tab in a target that wants it goes on to the
// control as well.
TEST(ChildKeys, EachKeyTakesItsRoute) {
  struct Case {
    const char* name;
    // For WM_CHAR the key is a character code; in the other rows it is a virtual key.
    UINT message, key;
    // The message alone does not settle the route: both Alt+F4 rows arrive as WM_SYSKEYDOWN, and
    // only leftAlt makes one of them kill the focus first.
    bool leftAlt, leftCtrl, wantsTab;
    QzChildKeyRoute route;
  } cases[] = {
      {"a letter", WM_KEYDOWN, 'A', false, false, false, QzChildKeyRoute::EnclosingThenControl},
      {"Tab", WM_KEYDOWN, VK_TAB, false, false, false, QzChildKeyRoute::EnclosingThenControl},
      {"Esc", WM_KEYDOWN, VK_ESCAPE, false, false, false, QzChildKeyRoute::EnclosingThenControl},
      {"Enter", WM_KEYDOWN, VK_RETURN, false, false, false, QzChildKeyRoute::EnclosingThenControl},
      {"left Alt+F4", WM_SYSKEYDOWN, VK_F4, true, false, false, QzChildKeyRoute::KillFocusThenEnclosing},
      {"right Alt+F4", WM_SYSKEYDOWN, VK_F4, false, false, false, QzChildKeyRoute::Enclosing},
      {"Alt+letter", WM_SYSKEYDOWN, 'F', true, false, false, QzChildKeyRoute::Enclosing},
      {"Alt released", WM_SYSKEYUP, VK_MENU, true, false, false, QzChildKeyRoute::Enclosing},
      {"Ctrl+Tab", WM_KEYDOWN, VK_TAB, false, true, false, QzChildKeyRoute::Enclosing},
      {"Ctrl+F3", WM_KEYDOWN, VK_F3, false, true, false, QzChildKeyRoute::Enclosing},
      {"Ctrl+F4", WM_KEYDOWN, VK_F4, false, true, false, QzChildKeyRoute::Enclosing},
      {"Ctrl+F5", WM_KEYDOWN, VK_F5, false, true, false, QzChildKeyRoute::Enclosing},
      {"Ctrl+F6", WM_KEYDOWN, VK_F6, false, true, false, QzChildKeyRoute::Enclosing},
      {"Ctrl+F7 is the form's", WM_KEYDOWN, VK_F7, false, true, false, QzChildKeyRoute::EnclosingThenControl},
      {"Ctrl+A is the form's", WM_KEYDOWN, 'A', false, true, false, QzChildKeyRoute::EnclosingThenControl},
      {"Ctrl+Tab released", WM_KEYUP, VK_TAB, false, true, false, QzChildKeyRoute::EnclosingThenControl},
      {"Ctrl+Tab in a window that wants it", WM_KEYDOWN, VK_TAB, false, true, true,
       QzChildKeyRoute::EnclosingThenControl},
      {"F4 alone", WM_KEYDOWN, VK_F4, false, false, false, QzChildKeyRoute::EnclosingThenControl},
      {"a character", WM_CHAR, 'a', false, false, false, QzChildKeyRoute::EnclosingThenControl},
  };
  for (const Case& c : cases) {
    QzChildKey k;
    k.message = c.message, k.key = c.key, k.leftAlt = c.leftAlt, k.leftCtrl = c.leftCtrl, k.targetWantsTab = c.wantsTab;
    EXPECT_EQ(RouteName(c.route), RouteName(QzChildKeyRouteOf(k))) << c.name;
  }
}

// Two adjustments are pinned. An unwanted caption gives its 19 pixels to a restored client, so the
// top moves from 75 to 56. Maximised without a sizing frame, the client grows by 2 on each side,
// from {106, 75, 494, 344} to {104, 73, 496, 346}; without the caption style the top rises 19
// more, to 54.
TEST(ChildFrame, TheClientTakesAnUnwantedCaptionAndAMaximisedFixedFrame) {
  const RECT window = {100, 50, 500, 350};
  const RECT defaultClient = {106, 75, 494, 344};  // a caption of 19 and borders of 6
  const SIZE frame = {4, 4};
  struct Case {
    const char* name;
    bool caption, titleBar, maximised, thickFrame;
    // True in just those rows whose expected client differs from defaultClient, so the two answers
    // have to agree.
    bool hides;
    RECT client;
  } cases[] = {
      {"a caption the form wants", true, true, false, true, false, defaultClient},
      {"a caption the form does not want", true, false, false, true, true, {106, 56, 494, 344}},
      {"no caption and no title bar", false, false, false, true, false, defaultClient},
      {"maximised with a sizing frame", true, true, true, true, false, defaultClient},
      {"maximised without a sizing frame", true, true, true, false, true, {104, 73, 496, 346}},
      {"maximised, no sizing frame, no title bar", true, false, true, false, true, {104, 73, 496, 346}},
      {"maximised without caption and sizing frame", false, true, true, false, true, {104, 54, 496, 346}},
      {"restored without a sizing frame", true, true, false, false, false, defaultClient},
  };
  for (const Case& c : cases) {
    QzChildFrame f;
    f.caption = c.caption, f.titleBar = c.titleBar, f.maximised = c.maximised, f.thickFrame = c.thickFrame;
    EXPECT_EQ(c.hides, QzChildHidesFrame(f)) << c.name;
    const RECT r = QzChildClientArea(window, defaultClient, f, 19, frame);
    // RECT has no equality operator, so the edges are compared as nested pairs, which gtest can
    // also print.
    EXPECT_EQ(std::make_pair(std::make_pair(c.client.left, c.client.top), std::make_pair(c.client.right, c.client.bottom)),
              std::make_pair(std::make_pair(r.left, r.top), std::make_pair(r.right, r.bottom)))
        << c.name;
  }
}

// Growing must stop at the window's edges, and the result must not turn inside out.
TEST(ChildFrame, TheClientNeverPassesTheWindow) {
  const RECT window = {0, 0, 6, 20};  // smaller than its frame and caption
  QzChildFrame f;
  f.caption = true, f.titleBar = false, f.maximised = true, f.thickFrame = false;
  // Grown by 2 on each side this would be {-1, 8, 7, 21}, which passes the window on the left,
  // right and bottom.
  const RECT thin = {1, 10, 5, 19};
  const RECT r = QzChildClientArea(window, thin, f, 19, SIZE{4, 4});
  EXPECT_TRUE(r.left >= window.left && r.right <= window.right && r.left <= r.right);
  EXPECT_TRUE(r.top >= window.top && r.bottom <= window.bottom && r.top <= r.bottom);
  f.maximised = false;
  // Restored, the unwanted caption applies instead: 12 - 19 would put the top at -7, so 0 is
  // expected. Only the top is checked here.
  const RECT small = {2, 12, 98, 20};
  const RECT up = QzChildClientArea(window, small, f, 19, SIZE{4, 4});
  EXPECT_EQ(0, up.top) << "the caption's height reaches above the window";
}
