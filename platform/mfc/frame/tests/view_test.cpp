// Views in frames: the scrolling view's bars and origin, the form view made
// from a template with its controls bound, control views with reflected
// notifications, and printing without a printer.
#include <gtest/gtest.h>
#include "frame_test_util.h"
#include <winspool.h>

using namespace frametest;

namespace {

// Puts one view at a time into a plain frame and checks what the view does with real window
// messages. Small view classes record what reaches them, such as the drawing origin, reflected
// notifications or print calls, and the tests read those counters afterwards. ViewFrame passes the
// view class and document to the frame through the creation context, runs the initial update and
// destroys the window at the end of its scope. The printing test also watches for a dialog left
// open, since a modal one would block the run.
class CBigView : public CScrollView {
  DECLARE_DYNCREATE(CBigView)
 public:
  CPoint originSeen;
  void OnInitialUpdate() override {
    // The last two sizes are the page and line steps, so a line down moves 15 and a page down 150.
    // They are set before the base class does its initial update.
    SetScrollSizes(MM_TEXT, CSize(2000, 1500), CSize(200, 150), CSize(10, 15));
    CScrollView::OnInitialUpdate();
  }
  // The viewport origin is the negated scroll position when the view draws, so a position of (100,
  // 200) is seen as (-100, -200).
  void OnDraw(CDC* dc) override { originSeen = dc->GetViewportOrg(); }
};
IMPLEMENT_DYNCREATE(CBigView, CScrollView)

class CFormDoc : public CDocument {
  DECLARE_DYNCREATE(CFormDoc)
};
IMPLEMENT_DYNCREATE(CFormDoc, CDocument)

class CTestFormView : public CFormView {
  DECLARE_DYNCREATE(CTestFormView)
 public:
  CTestFormView() : CFormView(IDD_TESTFORM) {}
  CEdit m_edit;
  CString m_text = L"from the document";
  int m_check = 1;
  void DoDataExchange(CDataExchange* pDX) override {
    // The edit is bound to its member here, and the next line moves text through the same control
    // id.
    DDX_Control(pDX, IDC_FORM_EDIT, m_edit);
    DDX_Text(pDX, IDC_FORM_EDIT, m_text);
    DDX_Check(pDX, IDC_FORM_CHECK, m_check);
  }
};
IMPLEMENT_DYNCREATE(CTestFormView, CFormView)

class CTestTreeView : public CTreeView {
  DECLARE_DYNCREATE(CTestTreeView)
 public:
  int selections = 0;

 protected:
  // The control sends this notification to its parent; the reflecting map entry brings it back to
  // the view itself.
  afx_msg void OnSelChanged(NMHDR*, LRESULT*) { selections++; }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestTreeView, CTreeView)
BEGIN_MESSAGE_MAP(CTestTreeView, CTreeView)
  ON_NOTIFY_REFLECT(TVN_SELCHANGEDW, &CTestTreeView::OnSelChanged)
END_MESSAGE_MAP()

class CTestListView : public CListView {
  DECLARE_DYNCREATE(CTestListView)
 public:
  int changes = 0;

 protected:
  afx_msg void OnItemChanged(NMHDR*, LRESULT*) { changes++; }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestListView, CListView)
BEGIN_MESSAGE_MAP(CTestListView, CListView)
  ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, &CTestListView::OnItemChanged)
END_MESSAGE_MAP()

class CPrintView : public CView {
  DECLARE_DYNCREATE(CPrintView)
 public:
  int prepares = 0;
  int pages = 0;
  // Counted before the base class is asked, so an attempt is recorded even when the base refuses
  // and no page follows.
  BOOL OnPreparePrinting(CPrintInfo* info) override {
    prepares++;
    return CView::OnPreparePrinting(info);
  }
  void OnPrint(CDC*, CPrintInfo*) override { pages++; }
};
IMPLEMENT_DYNCREATE(CPrintView, CView)

// A frame around one view of a class, with an optional document.
struct ViewFrame {
  CFrameWnd* frame = nullptr;
  HWND hFrame = nullptr;
  ViewFrame(CRuntimeClass* viewClass, CDocument* doc = nullptr, int w = 400, int h = 300) {
    CCreateContext context;
    // The frame creates its client view from this class and ties it to the document, which may be
    // null.
    context.m_pNewViewClass = viewClass;
    context.m_pCurrentDoc = doc;
    frame = new CFrameWnd;
    if (!frame->Create(nullptr, L"View Test", WS_OVERLAPPEDWINDOW, CRect(40, 40, 40 + w, 40 + h), nullptr, nullptr, 0,
                       &context)) {
      // A null frame makes View() return null, so a test stops at its own assertion instead of
      // using a window that was not created.
      frame = nullptr;
      return;
    }
    hFrame = frame->m_hWnd;
    frame->InitialUpdateFrame(doc, TRUE);
  }
  ~ViewFrame() {
    // A test may already have destroyed the frame; the saved handle allows that check without
    // touching the frame object.
    if (::IsWindow(hFrame)) ::DestroyWindow(hFrame);
    AfxDeleteTempMaps();
  }
  template <class V>
  V* View() {
    // The cast is unchecked: V must be the class given to the constructor.
    return frame ? static_cast<V*>(frame->GetActiveView()) : nullptr;
  }
};

TEST(Views, AScrollViewShowsBarsScrollsAndMovesTheOrigin) {
  ViewFrame f(RUNTIME_CLASS(CBigView));
  auto* view = f.View<CBigView>();
  ASSERT_NE(nullptr, view);
  EXPECT_TRUE(view->GetStyle() & WS_HSCROLL);
  EXPECT_TRUE(view->GetStyle() & WS_VSCROLL);
  EXPECT_EQ(CSize(2000, 1500), view->GetTotalSize());
  // The cases run in order on one view and build on each other: 15, then 15 + 150 = 165, then 10
  // across and back. The last line up starts at 0 and must stay there.
  struct Case {
    UINT message;
    UINT code;
    CPoint expected;
  } cases[] = {{WM_VSCROLL, SB_LINEDOWN, CPoint(0, 15)},   {WM_VSCROLL, SB_PAGEDOWN, CPoint(0, 165)},
               {WM_HSCROLL, SB_LINEDOWN, CPoint(10, 165)}, {WM_HSCROLL, SB_LINEUP, CPoint(0, 165)},
               {WM_VSCROLL, SB_TOP, CPoint(0, 0)},         {WM_HSCROLL, SB_LINEUP, CPoint(0, 0)}};
  for (const Case& c : cases) {
    view->SendMessage(c.message, MAKEWPARAM(c.code, 0), 0);
    EXPECT_EQ(c.expected, view->GetScrollPosition()) << c.message << " " << c.code;
  }
  view->ScrollToPosition(CPoint(100, 200));
  EXPECT_EQ(CPoint(100, 200), view->GetScrollPosition());
  // Invalidating and updating forces a draw at once, so originSeen holds the new origin before it
  // is compared.
  view->Invalidate();
  view->UpdateWindow();
  EXPECT_EQ(CPoint(-100, -200), view->originSeen);
  // A wheel turn down scrolls down.
  view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA), 0);
  EXPECT_GT(view->GetScrollPosition().y, 200);
  // Beyond the end it stops at the last page.
  view->ScrollToPosition(CPoint(5000, 5000));
  CRect client;
  view->GetClientRect(&client);
  // The furthest position is the total size less the client area, so the last page fills the
  // window.
  EXPECT_EQ(CPoint(2000 - client.Width(), 1500 - client.Height()), view->GetScrollPosition());
  // Room for everything: no bars and back to the origin.
  view->SetScrollSizes(MM_TEXT, CSize(200, 150));
  EXPECT_FALSE(view->GetStyle() & WS_HSCROLL);
  EXPECT_FALSE(view->GetStyle() & WS_VSCROLL);
  EXPECT_EQ(CPoint(0, 0), view->GetScrollPosition());
}

TEST(Views, AFormViewComesFromItsTemplateWithItsControlsBound) {
  // The test does not delete the document; it goes away with its last view when the frame is
  // destroyed.
  auto* doc = new CFormDoc;
  ViewFrame f(RUNTIME_CLASS(CTestFormView), doc);
  auto* view = f.View<CTestFormView>();
  ASSERT_NE(nullptr, view);
  EXPECT_EQ(doc, view->GetDocument());
  EXPECT_EQ(AFX_IDW_PANE_FIRST, view->GetDlgCtrlID());
  EXPECT_TRUE(view->GetStyle() & WS_CHILD);
  HWND edit = ::GetDlgItem(view->m_hWnd, IDC_FORM_EDIT);
  ASSERT_NE(nullptr, edit);
  // The permanent lookup finds only attached objects, never a temporary wrapper, so getting m_edit
  // back proves the binding.
  EXPECT_EQ(&view->m_edit, CWnd::FromHandlePermanent(edit)) << "DDX_Control subclassed the edit";
  CString text;
  view->m_edit.GetWindowText(text);
  EXPECT_EQ(CString(L"from the document"), text);
  EXPECT_EQ((UINT)BST_CHECKED, view->IsDlgButtonChecked(IDC_FORM_CHECK));
  // The scroll size is the template's size in pixels.
  CRect units(0, 0, 240, 120);
  ::MapDialogRect(view->m_hWnd, &units);
  // The 240 by 120 dialog units are mapped through the view itself, so the expected pixels follow
  // its font.
  EXPECT_EQ(units.Size(), view->GetTotalSize());
  // The frame's focus goes to the first control.
  ::SetForegroundWindow(f.hFrame);
  f.frame->SetFocus();
  vqtest::PumpFor(50);
  EXPECT_EQ(edit, ::GetFocus());
  // The document closes with its last view.
  ::DestroyWindow(f.hFrame);
  EXPECT_FALSE(::IsWindow(f.hFrame));
}

TEST(Views, ControlViewsAreTheirControlsAndGetTheirNotifications) {
  {
    ViewFrame f(RUNTIME_CLASS(CTestTreeView));
    auto* view = f.View<CTestTreeView>();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(CString(WC_TREEVIEWW), CString(vqtest::ClassOf(view->m_hWnd).c_str()));
    CTreeCtrl& tree = view->GetTreeCtrl();
    HTREEITEM root = tree.InsertItem(L"root");
    HTREEITEM child = tree.InsertItem(L"child", root);
    ASSERT_TRUE(root && child);
    tree.SelectItem(child);
    EXPECT_EQ(1, view->selections) << "TVN_SELCHANGED reflected to the view";
    EXPECT_EQ(child, tree.GetSelectedItem());
  }
  {
    ViewFrame f(RUNTIME_CLASS(CTestListView));
    auto* view = f.View<CTestListView>();
    ASSERT_NE(nullptr, view);
    CListCtrl& list = view->GetListCtrl();
    EXPECT_EQ(0, list.InsertItem(0, L"first"));
    // Inserting the item can send change notifications too, so only the growth after this point
    // counts.
    int before = view->changes;
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_GT(view->changes, before) << "LVN_ITEMCHANGED reflected to the view";
  }
}

TEST(Views, RichEditStartsOnce) {
  EXPECT_TRUE(AfxInitRichEdit());
  EXPECT_TRUE(AfxInitRichEdit());
  WNDCLASSW info;
  EXPECT_TRUE(::GetClassInfoW(nullptr, L"RichEdit20W", &info)) << "the rich-edit window class is there";
}

bool PrinterInstalled() {
  DWORD needed = 0, count = 0;
  ::EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &count);
  // With no buffer the call reports the bytes it would need; zero means there is no printer to
  // list.
  return needed > 0;
}

TEST(Printing, WithoutAPrinterPrintSetUpAnswersCancelAndNothingPrints) {
  if (PrinterInstalled()) GTEST_SKIP() << "a printer is installed here";
  vqtest::MessageBoxAnswerer boxes(IDOK);
  // No dialog may stay: one left open after a few seconds is a failure.
  static bool watching, dialogLeft;
  // The delayed lambda captures nothing and may run after the test has ended, so its flags are
  // static. They are set on each run because a static is initialized only once.
  watching = true;
  dialogLeft = false;
  vqtest::CallLater(4000, [] {
    // Once watching is false, a late call looks for nothing and leaves other tests' dialogs alone.
    HWND dialog = watching ? vqtest::FindWindowBy({L"#32770", L"", -1, nullptr, true}) : nullptr;
    if (dialog) {
      dialogLeft = true;
      ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
  });
  CPrintDialog setup(TRUE);
  EXPECT_EQ(IDCANCEL, App().DoPrintDialog(&setup));
  // The system may say why first (this Wine does, in a message box).
  if (boxes.Count() > 0) {
    EXPECT_NE(std::wstring::npos, boxes.LastText().find(L"printer")) << boxes.LastText();
  }
  EXPECT_FALSE(dialogLeft);
  EXPECT_FALSE(App().GetPrinterDeviceDefaults(nullptr));

  ViewFrame f(RUNTIME_CLASS(CPrintView));
  auto* view = f.View<CPrintView>();
  ASSERT_NE(nullptr, view);
  view->OnFilePrint();
  view->OnFilePrintDirect();
  // Both commands get as far as preparing, are refused there, and so never reach OnPrint.
  EXPECT_EQ(2, view->prepares);
  EXPECT_EQ(0, view->pages);
  EXPECT_FALSE(dialogLeft);
  watching = false;
}

}  // namespace
