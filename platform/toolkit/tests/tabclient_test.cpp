// The tab strip of the MDI children: one tab per child in creation order
// with the text the child answers, renaming through Refresh, presses
// offered to the frame first, the strip hidden without children; and the
// status bar's pane widths.
#include <gtest/gtest.h>
#include "tk_frame_common.h"

using namespace tkframe;

namespace {

class TabClient : public ::testing::Test {
 protected:
  CTestFrame* frame = nullptr;
  void SetUp() override {
    frame = MakeFrame();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->tabs.Attach(frame));
  }
  void TearDown() override { EndFrame(frame); }
  CTestChild* Open(LPCWSTR title, LPCWSTR tab) {
    auto* child = static_cast<CTestChild*>(OpenChild(IDR_TKDOC, title));
    if (child) {
      child->tabText = tab;
      frame->tabs.Refresh();
    }
    return child;
  }
  std::vector<std::wstring> Captions() {
    std::vector<std::wstring> out;
    for (int i = 0; i < frame->tabs.GetItemCount(); ++i) out.push_back((LPCWSTR)frame->tabs.GetItem(i)->GetCaption());
    return out;
  }
  LPARAM PointOf(int i) {
    CPoint pt = frame->tabs.GetItemRect(frame->tabs.GetItem(i)).CenterPoint();
    return MAKELPARAM(pt.x, pt.y);
  }
};

TEST_F(TabClient, TabsFollowTheChildrenAndTheirTexts) {
  EXPECT_FALSE(frame->tabs.IsWindowVisible());  // no child, no strip
  CTestChild* a = Open(L"a", L"Alpha");
  CTestChild* b = Open(L"b", L"Beta");
  CTestChild* c = Open(L"c", nullptr);  // answers 0: its window text
  ASSERT_TRUE(a && b && c);
  CString cText;
  c->GetWindowText(cText);
  EXPECT_EQ((std::vector<std::wstring>{L"Alpha", L"Beta", (LPCWSTR)cText}), Captions());
  EXPECT_TRUE(frame->tabs.IsWindowVisible());
  EXPECT_TRUE(frame->tabs.GetItem(2)->IsSelected());
  // The MDI client sits right below the strip.
  CRect strip, client;
  frame->tabs.GetWindowRect(&strip);
  ::GetWindowRect(frame->m_hWndMDIClient, &client);
  EXPECT_EQ(strip.bottom, client.top);

  b->tabText = L"Beta *";
  EXPECT_EQ(L"Beta", Captions()[1]);
  frame->tabs.Refresh();
  EXPECT_EQ(L"Beta *", Captions()[1]);
  // A new window text is asked for at once.
  c->tabText.Empty();
  c->SetWindowText(L"Renamed");
  EXPECT_EQ(L"Renamed", Captions()[2]);

  c->MDIDestroy();
  EXPECT_EQ(2, frame->tabs.GetItemCount());
  a->MDIDestroy();
  b->MDIDestroy();
  EXPECT_EQ(0, frame->tabs.GetItemCount());
  EXPECT_FALSE(frame->tabs.IsWindowVisible());
}

TEST_F(TabClient, PressesGoToTheFrameFirst) {
  CTestChild* a = Open(L"a", L"Alpha");
  CTestChild* b = Open(L"b", L"Beta");
  ASSERT_TRUE(a && b);
  ASSERT_EQ(b, frame->MDIGetActive());
  // The frame takes the right button: nothing else happens.
  frame->tabMouseAnswer = 1;
  frame->tabs.SendMessage(WM_RBUTTONUP, 0, PointOf(0));
  frame->tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointOf(0));
  ASSERT_EQ(2u, frame->notes.size());
  EXPECT_EQ((WPARAM)WM_RBUTTONUP, frame->notes[0].code);
  EXPECT_EQ(b, frame->MDIGetActive());
  // Answering 0 lets the press select the tab's child.
  frame->tabMouseAnswer = 0;
  frame->tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointOf(0));
  EXPECT_EQ(3u, frame->notes.size());
  EXPECT_EQ(a, frame->MDIGetActive());
  EXPECT_TRUE(frame->tabs.GetItem(0)->IsSelected());
  EXPECT_EQ(frame->tabs.GetItem(0), frame->tabs.HitTest(frame->tabs.GetItemRect(frame->tabs.GetItem(0)).CenterPoint()));
}

TEST_F(TabClient, StatusBarPaneWidthsAreSettable) {
  frame->status.SetPaneWidth(1, 120);
  EXPECT_EQ(120, frame->status.GetPaneWidth(1));
  CRect pane;
  frame->status.GetItemRect(1, &pane);
  EXPECT_GE(pane.Width(), 120);
  // The status bar sits at the bottom, below the MDI client.
  CRect bar, client;
  frame->status.GetWindowRect(&bar);
  ::GetWindowRect(frame->m_hWndMDIClient, &client);
  EXPECT_LE(client.bottom, bar.top);
}

}  // namespace
