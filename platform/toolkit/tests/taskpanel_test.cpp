// The task panel as the component toolbox: a user's click on an item
// notifies 9, on another group's header 7; keys move within the expanded
// group; what the program selects or expands notifies nothing.
#include <gtest/gtest.h>
#include "tk_frame_common.h"

using namespace tkframe;

namespace {

class TaskPanel : public ::testing::Test {
 protected:
  CTestFrame* frame = nullptr;
  CXTPTaskPanel panel;
  CTkTaskPanelGroup* basic = nullptr;
  CTkTaskPanelGroup* templates = nullptr;

  void SetUp() override {
    frame = MakeFrame();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(panel.Create(WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, CRect(0, 0, 200, 300), frame, 106));
    panel.SetOwner(frame);
    panel.Configure(TkTaskPanelOptions());
    basic = panel.AddGroup(1);
    basic->SetCaption(L"Basic");
    for (UINT id = 55000; id <= 55003; ++id) basic->AddLinkItem(id, (int)(id - 55000))->SetCaption(L"item");
    templates = panel.AddGroup(2);
    templates->SetCaption(L"Templates");
    for (UINT id : {55000u, 55004u, 55005u}) templates->AddLinkItem(id, 0)->SetCaption(L"template item");
    frame->notes.clear();
  }
  void TearDown() override {
    panel.DestroyWindow();
    EndFrame(frame);
  }
  void Click(const CRect& r) {
    CPoint pt = r.CenterPoint();
    panel.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
  }
  std::vector<std::pair<WPARAM, UINT>> Notes() {
    std::vector<std::pair<WPARAM, UINT>> out;
    for (const Note& n : frame->notes)
      if (n.message == TKWM_TASKPANEL_NOTIFY) out.push_back({n.code, n.id});
    return out;
  }
};

TEST_F(TaskPanel, UserActionsNotifyAndProgramChangesDoNot) {
  EXPECT_EQ(basic, panel.GetActiveGroup());  // the first group starts expanded
  EXPECT_TRUE(panel.GetGroupRect(templates).top >= panel.GetItemRect(basic->GetItem(3)).bottom);
  // Program: select an item of the other group and expand groups.
  templates->GetItem(1)->Select();
  EXPECT_EQ(templates, panel.GetActiveGroup());
  EXPECT_EQ(templates->GetItem(1), panel.GetFocusedItem());
  basic->SetExpanded(TRUE);
  EXPECT_EQ(basic, panel.GetActiveGroup());
  EXPECT_TRUE(panel.GetItemRect(templates->GetItem(0)).IsRectEmpty());  // collapsed: no rows
  EXPECT_TRUE(Notes().empty());

  // User: a click on an item, keys, a click on the other header.
  Click(panel.GetItemRect(basic->GetItem(2)));
  panel.SendMessage(WM_KEYDOWN, VK_DOWN);
  panel.SendMessage(WM_KEYDOWN, VK_DOWN);  // the last item: stays
  panel.SendMessage(WM_KEYDOWN, VK_UP);
  Click(panel.GetGroupRect(templates));
  Click(panel.GetGroupRect(templates));  // already expanded: nothing
  std::vector<std::pair<WPARAM, UINT>> expected = {
      {TKTPN_ITEMFOCUSED, 55002}, {TKTPN_ITEMFOCUSED, 55003}, {TKTPN_ITEMFOCUSED, 55002}, {TKTPN_GROUPEXPANDED, 2}};
  EXPECT_EQ(expected, Notes());
  EXPECT_EQ(templates, panel.GetActiveGroup());
  EXPECT_EQ(nullptr, panel.GetFocusedItem());  // its item was in the collapsed group
}

TEST_F(TaskPanel, RemovingGroupsLeavesNoDanglingFocus) {
  templates->GetItem(0)->Select();
  panel.RemoveGroup(1);
  EXPECT_EQ(nullptr, panel.GetFocusedItem());
  EXPECT_EQ(basic, panel.GetActiveGroup());
  panel.RemoveAllGroups();
  EXPECT_EQ(0, panel.GetGroupCount());
  EXPECT_EQ(nullptr, panel.GetActiveGroup());
  panel.SendMessage(WM_KEYDOWN, VK_DOWN);
  EXPECT_TRUE(Notes().empty());
}

}  // namespace
