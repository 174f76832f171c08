// The control wrappers on real controls: pointer-sized item data, selection
// walks, check boxes, label editing, sorting and owner-drawn reflection.
#include <gtest/gtest.h>
#include <mfclayer.h>
#include <VqTestSupport.h>
#include "../../tests/test_ids.h"
#include <commctrl.h>
#include <string>
#include <vector>

namespace {

// Values above 2^32 lose their high half in any 32-bit field on the way.
const DWORD_PTR kBig[] = {(DWORD_PTR)0x123456789ABCDEF0ull, (DWORD_PTR)0xFFFFFFFF00000001ull,
                          (DWORD_PTR)0x0000000100000000ull};

// A visible top-level parent for the controls under test. Tests declare it before the controls, so
// it is destroyed after them.
class Host : public CWnd {
 public:
  Host() {
    // The window classes of the common controls must be registered before any of them is created.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_TAB_CLASSES};
    ::InitCommonControlsEx(&icc);
    CreateEx(0, nullptr, L"Control Test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30, 500, 400, nullptr, nullptr);
  }
  ~Host() override { DestroyWindow(); }
};

TEST(ListCtrl, ItemDataSelectionChecksAndSorting) {
  Host host;
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &host, 10));
  list.SetExtendedStyle(LVS_EX_CHECKBOXES);
  list.InsertColumn(0, L"Name", LVCFMT_LEFT, 100);
  list.InsertColumn(1, L"Kind", LVCFMT_LEFT, 100);
  const wchar_t* names[] = {L"charlie", L"alpha", L"bravo"};
  for (int i = 0; i < 3; i++) {
    // The returned index must equal the requested one, so names[i] and kBig[i] belong to row i
    // until the sort below.
    ASSERT_EQ(i, list.InsertItem(i, names[i]));
    list.SetItemText(i, 1, L"form");
    ASSERT_TRUE(list.SetItemData(i, kBig[i]));
  }
  for (int i = 0; i < 3; i++) EXPECT_EQ(kBig[i], list.GetItemData(i)) << i;
  EXPECT_EQ(L"form", std::wstring(list.GetItemText(2, 1)));

  // State and mask both carry the bit, which selects the row without clearing the row selected
  // before.
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  std::vector<int> selected;
  // Row 0 must not end the walk at once, although its index is zero.
  for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;) selected.push_back(list.GetNextSelectedItem(pos));
  EXPECT_EQ((std::vector<int>{0, 2}), selected);

  EXPECT_FALSE(list.GetCheck(1));
  list.SetCheck(1, TRUE);
  EXPECT_TRUE(list.GetCheck(1));

  // Sorting hands the items' data to the comparison, whole.
  static std::vector<LPARAM> seen;
  // The vector is static because the comparison is a lambda without captures, as a plain callback
  // needs; clearing it keeps a repeated run apart from the last one.
  seen.clear();
  list.SortItems([](LPARAM a, LPARAM b, LPARAM) -> int {
    seen.push_back(a);
    seen.push_back(b);
    // Compares instead of subtracting, since a 64-bit difference cut to int can lose its sign or
    // become 0: 0x0000000100000000 would turn into 0.
    return (DWORD_PTR)a < (DWORD_PTR)b ? -1 : (DWORD_PTR)a > (DWORD_PTR)b ? 1 : 0;
  }, 0);
  for (LPARAM v : seen) EXPECT_TRUE(v == (LPARAM)kBig[0] || v == (LPARAM)kBig[1] || v == (LPARAM)kBig[2]);
  EXPECT_EQ(kBig[2], list.GetItemData(0));  // the smallest first
  // Compared as unsigned numbers the data runs kBig[2], kBig[0], kBig[1], so the rows become
  // bravo, charlie, alpha.
  EXPECT_EQ(L"bravo", std::wstring(list.GetItemText(0, 0)));

  LVFINDINFOW find{};
  find.flags = LVFI_PARAM;
  find.lParam = (LPARAM)kBig[1];
  // After the sort alpha, which carries kBig[1], is the last of the three rows.
  EXPECT_EQ(2, list.FindItem(&find));
  EXPECT_TRUE(list.GetHeaderCtrl()->IsKindOf(RUNTIME_CLASS(CHeaderCtrl)));
  EXPECT_EQ(2, list.GetHeaderCtrl()->GetItemCount());
}

// Takes the tree through data, navigation, text, sorting, hit testing and label editing on the
// same three items, so later steps depend on the state the earlier ones leave.
TEST(TreeCtrl, ItemDataStateImagesNavigationAndLabelEdit) {
  Host host;
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_EDITLABELS, CRect(0, 0, 300, 300), &host, 11));
  // The root gets its data at insertion through TVIF_PARAM, while the two children get theirs
  // afterwards, so both ways are covered.
  HTREEITEM root = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, L"Project", 0, 0, 0, 0, (LPARAM)kBig[0], TVI_ROOT, TVI_LAST);
  HTREEITEM a = tree.InsertItem(L"b.xml", root);
  HTREEITEM b = tree.InsertItem(L"a.xml", root);
  tree.SetItemData(a, kBig[1]);
  tree.SetItemData(b, kBig[2]);
  EXPECT_EQ(kBig[0], tree.GetItemData(root));
  EXPECT_EQ(kBig[1], tree.GetItemData(a));
  EXPECT_EQ(kBig[2], tree.GetItemData(b));

  EXPECT_TRUE(tree.ItemHasChildren(root));
  EXPECT_EQ(root, tree.GetParentItem(a));
  // The children stand in the order of insertion, not of their names, until the callback sort
  // below.
  EXPECT_EQ(b, tree.GetNextSiblingItem(a));
  EXPECT_EQ(a, tree.GetPrevSiblingItem(b));

  tree.SetItemState(a, TVIS_BOLD, TVIS_BOLD);
  EXPECT_EQ((UINT)TVIS_BOLD, tree.GetItemState(a, TVIS_BOLD));
  tree.SetItemText(a, L"c.xml");
  EXPECT_EQ(L"c.xml", std::wstring(tree.GetItemText(a)));
  // Long enough that a reader with a small fixed buffer would return a shortened text.
  std::wstring longText(3000, L'x');
  tree.SetItemText(b, longText.c_str());
  EXPECT_EQ(longText, std::wstring(tree.GetItemText(b)));
  // Puts a short text back before the geometry checks.
  tree.SetItemText(b, L"a.xml");

  // Sorting by callback sees the data whole.
  TVSORTCB sort{};
  sort.hParent = root;
  sort.lpfnCompare = [](LPARAM x, LPARAM y, LPARAM) -> int {
    return (DWORD_PTR)x < (DWORD_PTR)y ? -1 : (DWORD_PTR)x > (DWORD_PTR)y ? 1 : 0;
  };
  EXPECT_TRUE(tree.SortChildrenCB(&sort));
  EXPECT_EQ(b, tree.GetChildItem(root));  // kBig[2] < kBig[1]

  // The children need to be shown before GetItemRect can give a rectangle for one of them.
  tree.Expand(root, TVE_EXPAND);
  CRect r;
  ASSERT_TRUE(tree.GetItemRect(a, &r, TRUE));
  UINT flags = 0;
  // The middle of the text rectangle must lead back to the same item, which checks GetItemRect and
  // HitTest against each other.
  EXPECT_EQ(a, tree.HitTest(r.CenterPoint(), &flags));
  EXPECT_TRUE(flags & TVHT_ONITEM);

  // The tree must have the focus before label editing can start.
  tree.SetFocus();
  CEdit* edit = tree.EditLabel(a);
  ASSERT_NE(nullptr, edit);
  EXPECT_TRUE(edit->IsKindOf(RUNTIME_CLASS(CEdit)));
  EXPECT_EQ(edit->m_hWnd, tree.GetEditControl()->m_hWnd);
  // TRUE cancels the edit, so the item's text stays as it was.
  tree.EndEditLabelNow(TRUE);

  CImageList* drag = tree.CreateDragImage(a);
  delete drag;  // owned by the caller (may be null without an image list)
}

TEST(TabCtrl, ItemsAndGeometry) {
  Host host;
  CTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 200), &host, 12));
  EXPECT_EQ(0, tabs.InsertItem(0, L"General"));
  // The image index -1 has no effect, as TCIF_IMAGE is not in the mask.
  EXPECT_EQ(1, tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, 1, L"Editor", -1, (LPARAM)kBig[0]));
  TCITEMW item{};
  item.mask = TCIF_PARAM;
  ASSERT_TRUE(tabs.GetItem(1, &item));
  EXPECT_EQ((LPARAM)kBig[0], item.lParam);
  tabs.SetCurSel(1);
  EXPECT_EQ(1, tabs.GetCurSel());
  // Two short labels fit side by side in a control 400 wide.
  EXPECT_EQ(1, tabs.GetRowCount());
  CRect itemRect, display(0, 0, 400, 200);
  ASSERT_TRUE(tabs.GetItemRect(0, &itemRect));
  TCHITTESTINFO hit{};
  hit.pt = itemRect.CenterPoint();
  EXPECT_EQ(0, tabs.HitTest(&hit));
  // FALSE turns the window rectangle into the display area beneath the tabs, so its top moves down
  // from 0.
  tabs.AdjustRect(FALSE, &display);
  EXPECT_GT(display.top, itemRect.top);
}

// An owner-drawn list view reaches its DrawItem through reflection.
class CDrawnList : public CListCtrl {
 public:
  // Filled by DrawItem and read by the test after the paint messages have been handled.
  int drawn = 0;
  DWORD_PTR lastData = 0;
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    drawn++;
    lastData = dis->itemData;
  }
};

TEST(ListCtrl, OwnerDrawReachesDrawItem) {
  Host host;
  CDrawnList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 300, 200), &host, 13));
  list.InsertColumn(0, L"Name", LVCFMT_LEFT, 200);
  list.InsertItem(0, L"one");
  list.SetItemData(0, kBig[0]);
  // Only marks the list for painting; the drawing happens while PumpUntil below dispatches
  // messages.
  list.Invalidate();
  EXPECT_TRUE(vqtest::PumpUntil([&] { return list.drawn > 0; }, 3000));
  // The data reaches the draw request at full pointer size, the same as through GetItemData.
  EXPECT_EQ(kBig[0], list.lastData);
}

// Covers the same pointer-sized data in the two older list controls, and reading a combo entry
// straight into a CString.
TEST(ComboAndListBox, ItemDataAndTextIntoStrings) {
  Host host;
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 200, 200), &host, 14));
  combo.AddString(L"first");
  combo.AddString(L"second");
  combo.SetItemData(1, kBig[1]);
  EXPECT_EQ(kBig[1], combo.GetItemData(1));
  CString text;
  combo.GetLBText(1, text);
  EXPECT_EQ(L"second", std::wstring(text));
  CListBox box;
  ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(0, 30, 200, 200), &host, 15));
  box.AddString(L"x");
  box.SetItemData(0, kBig[2]);
  EXPECT_EQ(kBig[2], box.GetItemData(0));
}

// Asks the control for a tool's text using the same naming as FillTool: for id 0 the tool is known
// by the parent's handle and the window's own handle as uId, otherwise by the window and the id.
std::wstring TipText(CToolTipCtrl& tip, CWnd* wnd, UINT_PTR id) {
  wchar_t text[80] = {};
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  ti.hwnd = id ? wnd->m_hWnd : ::GetParent(wnd->m_hWnd);
  ti.uId = id ? id : (UINT_PTR)wnd->m_hWnd;
  ti.lpszText = text;
  // The 80 is the buffer's size in characters and must match the array above.
  tip.SendMessage(TTM_GETTEXTW, 80, (LPARAM)&ti);
  return text;
}

TEST(ToolTipCtrl, ToolsOverWindowsAndRectangles) {
  Host host;
  CButton button;
  ASSERT_TRUE(button.Create(L"Go", WS_CHILD | WS_VISIBLE, CRect(10, 10, 80, 30), &host, 17));
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&host));
  ASSERT_TRUE(tip.AddTool(&button, L"Runs the form"));
  CRect area(100, 100, 150, 150);
  // The window is the host itself and the id is 5, so this tool cannot be confused with the
  // button's.
  ASSERT_TRUE(tip.AddTool(&host, L"An area", &area, 5));
  EXPECT_EQ(2, tip.GetToolCount());
  EXPECT_EQ(L"Runs the form", TipText(tip, &button, 0));
  tip.UpdateTipText(L"Stops the form", &button);
  // Reading back by the same window and id shows that the update reached the existing tool.
  EXPECT_EQ(L"Stops the form", TipText(tip, &button, 0));
  EXPECT_EQ(L"An area", TipText(tip, &host, 5));
  tip.DelTool(&button);
  // Only the button's tool is gone; the area with id 5 remains.
  EXPECT_EQ(1, tip.GetToolCount());
  tip.DestroyWindow();
}

// Answers the tip text of its button's tool, as a window that gives the
// tips of its controls.
class CTipHost : public Host {
 public:
  // Counts the requests for text, so the test can tell that the answer came through the handler.
  int asked = 0;
  UINT lastFlags = 0;

 protected:
  afx_msg void OnTipText(NMHDR* hdr, LRESULT* result) {
    auto* info = (NMTTDISPINFOW*)hdr;
    asked++;
    lastFlags = info->uFlags;
    // A string literal outlives the handler, so the control can read the pointer after the return.
    info->lpszText = const_cast<LPWSTR>(L"Runs the form");
    *result = 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTipHost, Host)
  ON_NOTIFY(TTN_GETDISPINFOW, 17, &CTipHost::OnTipText)
END_MESSAGE_MAP()

// A tool for a whole window is named by the window's handle; its
// notifications reach the map entry of the window's control id, both when
// the text is asked for and when the mouse rests on the window.
TEST(ToolTipCtrl, ACallbackTipOfAWindowToolIsAnsweredByItsControlId) {
  CTipHost host;
  CButton button;
  ASSERT_TRUE(button.Create(L"Go", WS_CHILD | WS_VISIBLE, CRect(10, 10, 80, 30), &host, 17));
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&host));
  ASSERT_TRUE(tip.AddTool(&button));  // the text comes by callback
  // Reading the text is enough to make the control ask for it, without any mouse movement.
  EXPECT_EQ(L"Runs the form", TipText(tip, &button, 0));
  EXPECT_GE(host.asked, 1);
  // The flag shows that the request named the tool by window handle, although the map entry is for
  // the control id 17.
  EXPECT_TRUE(host.lastFlags & TTF_IDISHWND);

  // Shortens the wait before the tip appears to 10 milliseconds.
  tip.SetDelayTime(TTDT_INITIAL, 10);
  ::SetForegroundWindow(host.m_hWnd);
  vqtest::SendMouseMove(vqtest::ClientToScreenPt(button.m_hWnd, {20, 10}));
  vqtest::PumpFor(50);
  // Two pixels across and one down from the first point, so the system sees a real movement that
  // is still over the button.
  vqtest::SendMouseMove(vqtest::ClientToScreenPt(button.m_hWnd, {22, 11}));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ::IsWindowVisible(tip.m_hWnd) != FALSE; }, 3000));
  EXPECT_EQ(L"Runs the form", vqtest::WindowText(tip.m_hWnd));
  // Moves the pointer off the host, which covers 30 to 530 across and 30 to 430 down, so that it
  // doesn't rest over later windows.
  vqtest::SendMouseMove({1200, 1000});
  tip.DestroyWindow();
}

// A tool's text given by string id is found through the resource chain by
// the string itself: the program holds the string table block that would
// hold it, but the string lies in an extension module.
TEST(ToolTipCtrl, AStringIdTextComesFromTheModuleThatHasTheString) {
  HMODULE ext = ::LoadLibraryW(L"mfc_test_ext.dll");
  ASSERT_NE(nullptr, ext);
  {
    // The inner block destroys the windows before the extension module is unloaded.
    Host host;
    CButton button;
    ASSERT_TRUE(button.Create(L"Go", WS_CHILD | WS_VISIBLE, CRect(10, 10, 80, 30), &host, 17));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&host));
    ASSERT_TRUE(tip.AddTool(&button, IDS_EXT_ONLY));
    // The string is found in the extension through the chain, after the program's own table fails
    // to supply it.
    EXPECT_EQ(L"only the extension has this", TipText(tip, &button, 0));
    ASSERT_TRUE(tip.AddTool(&host, IDS_CLASH, CRect(100, 100, 150, 150), 5));
    EXPECT_EQ(L"clash from the control tests", TipText(tip, &host, 5)) << "the program's own comes first";
    // Id 61453 is entry 13 of block 3841. As no module has it, AddTool falls back to the current
    // resource module, and the tool is still added.
    ASSERT_TRUE(tip.AddTool(&host, 61453, CRect(0, 100, 50, 150), 6));
    EXPECT_EQ(L"", TipText(tip, &host, 6)) << "a string no module has";
    tip.DestroyWindow();
  }
  ::FreeLibrary(ext);
}

// An owner-drawn, variable-height, sorted combo without strings: the four
// owner-draw requests reach its virtual members with the item data whole.
class CDrawnCombo : public CComboBox {
 public:
  // One counter for each kind of owner-draw request, so the test can tell which of them arrived.
  int measured = 0, drawn = 0, compared = 0, deleted = 0;
  DWORD_PTR lastDeleted = 0;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    measured++;
    // A combo of variable height takes the item's height from this field.
    mis->itemHeight = 20;
  }
  void DrawItem(LPDRAWITEMSTRUCT) override { drawn++; }
  int CompareItem(LPCOMPAREITEMSTRUCT cis) override {
    compared++;
    // Compares the data as unsigned values in three ways, for the reason given for the list view's
    // sort: a difference might not fit in an int.
    return cis->itemData1 < cis->itemData2 ? -1 : cis->itemData1 > cis->itemData2 ? 1 : 0;
  }
  void DeleteItem(LPDELETEITEMSTRUCT dis) override {
    deleted++;
    // Kept because the item itself no longer exists when the test looks.
    lastDeleted = dis->itemData;
  }
};

TEST(ComboAndListBox, OwnerDrawRequestsReachTheVirtualMembers) {
  Host host;
  CDrawnCombo combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_SORT,
                           CRect(0, 0, 200, 200), &host, 16));
  EXPECT_GT(combo.measured, 0);  // the selection field, while the control was made
  // The combo has no CBS_HASSTRINGS style, so lParam is stored as the item's data and is not read
  // as a text pointer.
  combo.SendMessage(CB_ADDSTRING, 0, (LPARAM)kBig[1]);
  // The second item is the first that has another to be compared with. It has the smaller value,
  // so it goes to index 0 and pushes kBig[1] to index 1.
  combo.SendMessage(CB_ADDSTRING, 0, (LPARAM)kBig[0]);
  EXPECT_GT(combo.compared, 0);
  EXPECT_EQ(kBig[0], combo.GetItemData(0));  // sorted by the data
  combo.SetCurSel(0);
  combo.Invalidate();
  EXPECT_TRUE(vqtest::PumpUntil([&] { return combo.drawn > 0; }, 3000));
  combo.DeleteString(1);
  // Checked while the combo still exists, since destroying it sends a delete request for the
  // remaining item as well.
  EXPECT_EQ(1, combo.deleted);
  EXPECT_EQ(kBig[1], combo.lastDeleted);
}

}  // namespace
