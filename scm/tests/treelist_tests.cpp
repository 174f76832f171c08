// The list-view tree control in a real dialog: rows appear and go as records
// expand and collapse, by click on the expand box and by the keys Left,
// Right, numeric-pad plus and minus and "*".
#include "TreeListCtrl.h"

#include <VqTestSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"ScmTreeListTests") {}
};
CTestApp theApp;

class CHostDialog : public CDialog {
 public:
  CHostDialog() : CDialog(100) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    tree.SubclassDlgItem(1000, this);
    tree.InsertColumn(0, L"Revision", LVCFMT_LEFT, 100);
    tree.InsertColumn(1, L"Author", LVCFMT_LEFT, 80);
    tree.InsertColumn(2, L"Comment", LVCFMT_LEFT, 80);
    return TRUE;
  }
  CTreeListCtrl tree;
};

class ScmTreeList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dialog.Create(100));
    vqtest::PumpFor(20);
  }
  void TearDown() override {
    if (dialog.GetSafeHwnd()) dialog.DestroyWindow();
    AfxDeleteTempMaps();
  }
  CTreeListCtrl& tree() { return dialog.tree; }
  // The rows' labels, "|" after each.
  std::wstring Rows() {
    std::wstring all;
    for (int row = 0; row < tree().GetItemCount(); ++row) all += std::wstring(tree().GetItemText(row, 0)) + L"|";
    return all;
  }
  UINT StateImage(int row) { return (tree().GetItemState(row, LVIS_STATEIMAGEMASK) >> 12) & 0xF; }
  void Select(int row) {
    tree().SetItemState(-1, 0, LVIS_SELECTED);
    tree().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  int Selected() { return tree().GetNextItem(-1, LVNI_SELECTED); }
  void Key(UINT vk) { tree().SendMessage(WM_KEYDOWN, vk, 0); }
  // A click on the expand box of the row, through the list view's own click handling.
  void ClickBox(int row) {
    CRect icon;
    ASSERT_TRUE(tree().GetItemRect(row, &icon, LVIR_ICON));
    int level = tree().GetRecordLevel(tree().RecordOfRow(row));
    POINT p = {icon.left - 8, icon.top + icon.Height() / 2};
    ASSERT_GT(p.x, level * 16) << "the box lies right of the indentation";
    vqtest::PostMouse(tree().GetSafeHwnd(), WM_LBUTTONDOWN, p, MK_LBUTTON);
    vqtest::PostMouse(tree().GetSafeHwnd(), WM_LBUTTONUP, p);
    vqtest::PumpFor(100);
  }
  // HEAD > 1.2 > 1.2.2.1 > 1.2.2.1.2.1, then 1.1 > 1.1.1.1, then a lone 2.0.
  void AddSample() {
    tree().AddRecord(L"HEAD", 0, 0, -1);
    tree().AddRecord(L"1.2", 0, 1, 10);
    tree().AddRecord(L"1.2.2.1", 0, 2, 11);
    tree().AddRecord(L"1.2.2.1.2.1", 0, 3, 12);
    tree().AddRecord(L"1.1", 0, 1, 13);
    tree().AddRecord(L"1.1.1.1", 0, 2, 14);
    tree().AddRecord(L"2.0", 0, 0, 15);
  }

  CHostDialog dialog;
};

TEST_F(ScmTreeList, OnlyTopLevelRecordsGetRowsUntilExpanded) {
  tree().AddRecord(L"a", 0, 0, 1);
  tree().AddRecord(L"b", 0, 1, 2);
  tree().AddRecord(L"c", 0, 2, 3);
  EXPECT_EQ(L"a|", Rows());
  EXPECT_EQ(1u, StateImage(0));
  ClickBox(0);
  EXPECT_EQ(L"a|b|", Rows());
  EXPECT_EQ(2u, StateImage(0));
  EXPECT_EQ(1u, StateImage(1)) << "a child starts collapsed";
  ClickBox(0);
  EXPECT_EQ(L"a|", Rows());
  // "*" expands everything below the selected record.
  Select(0);
  tree().SendMessage(WM_CHAR, L'*', 0);
  EXPECT_EQ(L"a|b|c|", Rows());
  EXPECT_EQ(2u, StateImage(0));
  EXPECT_EQ(2u, StateImage(1));
  EXPECT_EQ(3, tree().GetRecordData(2));
  EXPECT_EQ(-1, tree().GetRecordData(7));
}

TEST_F(ScmTreeList, CollapsingRemovesExactlyTheDescendants) {
  AddSample();
  EXPECT_EQ(L"HEAD|2.0|", Rows());
  Select(0);
  tree().SendMessage(WM_CHAR, L'*', 0);
  EXPECT_EQ(L"HEAD|1.2|1.2.2.1|1.2.2.1.2.1|1.1|1.1.1.1|2.0|", Rows());
  ClickBox(1);  // 1.2
  EXPECT_EQ(L"HEAD|1.2|1.1|1.1.1.1|2.0|", Rows());
  // Expanding again shows the children as they were left (1.2.2.1 still expanded).
  ClickBox(1);
  EXPECT_EQ(L"HEAD|1.2|1.2.2.1|1.2.2.1.2.1|1.1|1.1.1.1|2.0|", Rows());
  ClickBox(0);
  EXPECT_EQ(L"HEAD|2.0|", Rows());
}

TEST_F(ScmTreeList, ARecordWithoutChildrenOnlyTogglesItsBox) {
  AddSample();
  EXPECT_EQ(1u, StateImage(1));  // 2.0
  ClickBox(1);
  EXPECT_EQ(2u, StateImage(1));
  EXPECT_EQ(L"HEAD|2.0|", Rows());
}

TEST_F(ScmTreeList, TheKeysMoveExpandAndCollapse) {
  AddSample();
  Select(0);
  Key(VK_LEFT);  // collapsed top level: nothing
  EXPECT_EQ(L"HEAD|2.0|", Rows());
  EXPECT_EQ(0, Selected());
  Key(VK_RIGHT);  // collapsed: expands
  EXPECT_EQ(L"HEAD|1.2|1.1|2.0|", Rows());
  Key(VK_RIGHT);  // expanded with a child: to the child
  EXPECT_EQ(1, Selected());
  Key(VK_ADD);  // 1.2 expands
  EXPECT_EQ(L"HEAD|1.2|1.2.2.1|1.1|2.0|", Rows());
  Key(VK_ADD);  // already expanded: nothing
  EXPECT_EQ(L"HEAD|1.2|1.2.2.1|1.1|2.0|", Rows());
  Select(2);
  Key(VK_LEFT);  // collapsed child: to its parent
  EXPECT_EQ(1, Selected());
  EXPECT_EQ(1u, tree().GetSelectedCount());
  Key(VK_SUBTRACT);  // 1.2 collapses
  EXPECT_EQ(L"HEAD|1.2|1.1|2.0|", Rows());
  Key(VK_SUBTRACT);  // collapsed: nothing
  EXPECT_EQ(L"HEAD|1.2|1.1|2.0|", Rows());
  Select(0);
  Key(VK_LEFT);  // expanded: collapses
  EXPECT_EQ(L"HEAD|2.0|", Rows());
}

TEST_F(ScmTreeList, TextOfAHiddenRecordShowsWhenItsRowAppears) {
  AddSample();
  tree().SetRecordText(1, 1, L"alice");
  tree().SetRecordText(6, 2, L"lone");
  EXPECT_STREQ(L"lone", tree().GetItemText(1, 2).GetString());
  EXPECT_EQ(L"HEAD|2.0|", Rows()) << "no row changed for the hidden record";
  ClickBox(0);
  EXPECT_STREQ(L"alice", tree().GetItemText(1, 1).GetString());
  EXPECT_STREQ(L"alice", tree().GetRecordText(1, 1).GetString());
}

}  // namespace
