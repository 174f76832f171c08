// Form views, property sheets, wizards and pages that resize, and the tree
// view with bold items.
#include "tk_test_common.h"
#include <gtest/gtest.h>
#include <VqTestSupport.h>

using tktest::ChildRect;
using tktest::Client;

namespace {

// The IDD values are the dialog templates handed to the view and page constructors; the ID values
// are controls inside them, anchored with SetResize and measured through ChildRect.
enum { IDD_FORM = 200, ID_FORM_EDIT = 201, ID_FORM_OK = 202, IDD_PAGE1 = 210, ID_PAGE_EDIT = 211, IDD_PAGE2 = 212 };

// A form view with one control that stretches and one that only moves, so a single resize shows
// both kinds of anchoring. MakeFrame creates it through its run-time class, hence the constructor
// without arguments and the DYNCREATE macros.
class CAnchorForm : public CXTResizeFormView {
  DECLARE_DYNCREATE(CAnchorForm)
 public:
  CAnchorForm() : CXTResizeFormView(IDD_FORM) {}
  void OnInitialUpdate() override {
    CXTResizeFormView::OnInitialUpdate();
    // With its top left corner fixed and its other corner following the bottom right, the edit
    // grows with the view; the button has both corners at the bottom right, so it keeps its size
    // and moves.
    SetResize(ID_FORM_EDIT, TkAnchor::TopLeft, TkAnchor::BottomRight);
    SetResize(ID_FORM_OK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  }
};
IMPLEMENT_DYNCREATE(CAnchorForm, CXTResizeFormView)

// A frame whose view is made from a run-time class, and shown.
CFrameWnd* MakeFrame(CRuntimeClass* viewClass, CSize size) {
  CCreateContext context;
  context.m_pNewViewClass = viewClass;
  // A CFrameWnd deletes itself once its window is destroyed, so it lives on the heap and the tests
  // end it with DestroyWindow, not with delete.
  CFrameWnd* frame = new CFrameWnd;
  if (!frame->Create(nullptr, L"Views", WS_OVERLAPPEDWINDOW, CRect(40, 40, 40 + size.cx, 40 + size.cy), nullptr,
                     nullptr, 0, &context))
    return nullptr;
  // This brings about the view's OnInitialUpdate, where CAnchorForm sets its anchors; before it
  // there is nothing to measure.
  frame->InitialUpdateFrame(nullptr, TRUE);
  vqtest::PumpFor(50);
  return frame;
}

// The expected rectangles all derive from the two taken at exactly the template size. For a
// template of 300 by 200, a client area of 400 by 250 must move the button by (100, 50) and push
// the edit's right and bottom edges out by the same amounts.
TEST(FormView, AnchorsStartFromTheTemplateAndScrollBelowIt) {
  CFrameWnd* frame = MakeFrame(RUNTIME_CLASS(CAnchorForm), CSize(700, 500));
  ASSERT_NE(nullptr, frame);
  auto* form = DYNAMIC_DOWNCAST(CAnchorForm, frame->GetActiveView());
  ASSERT_NE(nullptr, form);
  HWND view = form->GetSafeHwnd();
  CSize templ = form->GetTotalSize();
  // The view was larger than the form when the anchors were taken.
  tktest::SetClientSize(view, templ.cx, templ.cy);
  vqtest::PumpFor(20);
  CRect edit0 = ChildRect(view, ID_FORM_EDIT), ok0 = ChildRect(view, ID_FORM_OK);
  tktest::SetClientSize(view, templ.cx + 100, templ.cy + 50);
  vqtest::PumpFor(20);
  EXPECT_EQ(CRect(edit0.left, edit0.top, edit0.right + 100, edit0.bottom + 50), ChildRect(view, ID_FORM_EDIT));
  CRect ok = ok0;
  ok.OffsetRect(100, 50);
  EXPECT_EQ(ok, ChildRect(view, ID_FORM_OK));
  // Smaller than the form: the whole form is laid out and scrolled over.
  tktest::SetClientSize(view, templ.cx - 60, templ.cy - 40);
  vqtest::PumpFor(20);
  EXPECT_EQ(edit0, ChildRect(view, ID_FORM_EDIT));
  EXPECT_EQ(ok0, ChildRect(view, ID_FORM_OK));
  form->SendMessage(WM_VSCROLL, SB_LINEDOWN);
  vqtest::PumpFor(20);
  CPoint pos = form->GetDeviceScrollPosition();
  // Without this check, a view that did not scroll at all would pass the next comparison with an
  // offset of zero.
  ASSERT_GT(pos.y, 0);
  ok = ok0;
  ok.OffsetRect(0, -pos.y);
  EXPECT_EQ(ok, ChildRect(view, ID_FORM_OK));
  // (Twice: the scroll bars that go away change the client size.)
  for (int i = 0; i < 2; ++i) tktest::SetClientSize(view, templ.cx + 20, templ.cy + 10);
  vqtest::PumpFor(20);
  ASSERT_EQ(CSize(templ.cx + 20, templ.cy + 10), Client(view));
  // Starting again from the unscrolled rectangle shows that the earlier scroll offset has left no
  // trace in the anchored position.
  ok = ok0;
  ok.OffsetRect(20, 10);
  EXPECT_EQ(ok, ChildRect(view, ID_FORM_OK));
  frame->DestroyWindow();
  AfxDeleteTempMaps();
}

class CFirstPage : public CXTResizePropertyPage {
 public:
  CFirstPage() : CXTResizePropertyPage(IDD_PAGE1) {}
  BOOL OnInitDialog() override {
    CXTResizePropertyPage::OnInitDialog();
    SetResize(ID_PAGE_EDIT, TkAnchor::TopLeft, TkAnchor::BottomRight);
    return TRUE;
  }
};

// Runs the same checks on a tabbed sheet (false) and on a wizard (true). The pages are members, so
// they outlive the sheet's window, which TearDown destroys first.
class Sheet : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    // The mode decides how the sheet is built, so it has to be set before Create.
    if (GetParam()) sheet.SetWizardMode();
    ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE));
    hwnd = sheet.GetSafeHwnd();
    vqtest::PumpFor(50);
  }
  void TearDown() override {
    // The handle is still null when SetUp failed before storing it, and TearDown runs even then.
    if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    AfxDeleteTempMaps();
  }
  // The window's rectangle in client coordinates of the sheet, the same system that GetPageRect is
  // compared in.
  CRect Rect(HWND w) {
    CRect r;
    ::GetWindowRect(w, &r);
    ::MapWindowPoints(nullptr, hwnd, (LPPOINT)&r, 2);
    return r;
  }
  CXTResizePropertySheet sheet{L"Resizable"};
  CFirstPage first;
  CXTResizePropertyPage second{IDD_PAGE2};
  HWND hwnd = nullptr;
};

TEST_P(Sheet, GrowsWithItsTabButtonsAndPages) {
  EXPECT_TRUE(sheet.GetStyle() & WS_THICKFRAME);
  CRect win;
  sheet.GetWindowRect(&win);
  MINMAXINFO mmi{};
  sheet.SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  // The smallest size the user may drag to is the size the sheet opened with, so the window is
  // measured before anything resizes it.
  EXPECT_EQ(win.Size(), CSize(mmi.ptMinTrackSize.x, mmi.ptMinTrackSize.y));

  HWND tab = sheet.GetTabControl()->GetSafeHwnd();
  int button = GetParam() ? ID_WIZBACK : IDOK;
  CRect tab0 = Rect(tab), button0 = ChildRect(hwnd, button), page0 = Rect(first.GetSafeHwnd());
  // Measured within the page, not the sheet: it grows only if the page passes its own new size on
  // to its controls.
  CRect edit0 = ChildRect(first.GetSafeHwnd(), ID_PAGE_EDIT);
  CSize c = Client(hwnd);
  tktest::SetClientSize(hwnd, c.cx + 100, c.cy + 50);
  vqtest::PumpFor(30);
  EXPECT_EQ(CRect(tab0.left, tab0.top, tab0.right + 100, tab0.bottom + 50), Rect(tab));
  button0.OffsetRect(100, 50);
  EXPECT_EQ(button0, ChildRect(hwnd, button));
  CRect page = CRect(page0.left, page0.top, page0.right + 100, page0.bottom + 50);
  EXPECT_EQ(page, Rect(first.GetSafeHwnd()));
  EXPECT_EQ(page, sheet.GetPageRect());
  EXPECT_EQ(CRect(edit0.left, edit0.top, edit0.right + 100, edit0.bottom + 50),
            ChildRect(first.GetSafeHwnd(), ID_PAGE_EDIT));

  // The next page, by the tab or by Next, fills the same area.
  if (GetParam()) {
    sheet.PressButton(PSBTN_NEXT);
  } else {
    CRect item;
    ::SendMessageW(tab, TCM_GETITEMRECT, 1, (LPARAM)&item);
    // The item's rectangle is already in the tab control's client coordinates, so the click can be
    // posted to it unchanged.
    vqtest::PostClick(tab, item.CenterPoint());
  }
  // A page's window is made when the page is first shown, so the wait covers the handle as well as
  // the index.
  ASSERT_TRUE(vqtest::PumpUntil([&] { return sheet.GetActiveIndex() == 1 && second.GetSafeHwnd(); }, 3000));
  vqtest::PumpFor(30);
  EXPECT_EQ(page, Rect(second.GetSafeHwnd()));
  EXPECT_TRUE(second.IsWindowVisible());
}

INSTANTIATE_TEST_SUITE_P(SheetAndWizard, Sheet, ::testing::Values(false, true));

class CSelectionTree : public CXTTreeView {
  DECLARE_DYNCREATE(CSelectionTree)
 public:
  int selChanges = 0;

 protected:
  // Tree notifications go to the parent window; MFC reflects them back to the view, where this
  // handler counts them.
  afx_msg void OnSelChanged(NMHDR*, LRESULT* result) {
    ++selChanges;
    *result = 0;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CSelectionTree, CXTTreeView)
BEGIN_MESSAGE_MAP(CSelectionTree, CXTTreeView)
  ON_NOTIFY_REFLECT(TVN_SELCHANGED, &CSelectionTree::OnSelChanged)
END_MESSAGE_MAP()

TEST(TreeView, BoldItemsAndTheNativeTreesNotificationsReachTheView) {
  CFrameWnd* frame = MakeFrame(RUNTIME_CLASS(CSelectionTree), CSize(400, 300));
  ASSERT_NE(nullptr, frame);
  auto* view = DYNAMIC_DOWNCAST(CSelectionTree, frame->GetActiveView());
  ASSERT_NE(nullptr, view);
  view->ModifyStyle(0, TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
  CTreeCtrl& tree = view->GetTreeCtrl();
  HTREEITEM root = tree.InsertItem(L"Project");
  HTREEITEM form = tree.InsertItem(L"Form1", root);
  tree.InsertItem(L"Form2", root);
  // The child has to be visible, since GetItemRect fails for an item under a collapsed parent.
  tree.Expand(root, TVE_EXPAND);
  EXPECT_TRUE(view->SetItemBold(root));
  EXPECT_TRUE(view->GetItemBold(root));
  EXPECT_FALSE(view->GetItemBold(form));
  view->SetItemBold(root, FALSE);
  EXPECT_FALSE(view->GetItemBold(root));

  CRect item;
  // TRUE limits the rectangle to the label, so its centre hits the text and not the empty part of
  // the row.
  tree.GetItemRect(form, &item, TRUE);
  view->SetFocus();
  vqtest::PostClick(view->GetSafeHwnd(), item.CenterPoint());
  ASSERT_TRUE(vqtest::PumpUntil([&] { return view->selChanges >= 1; }, 3000));
  EXPECT_EQ(form, tree.GetSelectedItem());
  // The counter only grows, so the key press is recognised by a rise above this value.
  int before = view->selChanges;
  vqtest::PostKey(view->GetSafeHwnd(), VK_DOWN);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return view->selChanges > before; }, 3000));
  EXPECT_EQ(tree.GetNextSiblingItem(form), tree.GetSelectedItem());
  frame->DestroyWindow();
  AfxDeleteTempMaps();
}

}  // namespace
