// Binding components to data by drops from the project explorer, in the
// designer's real main frame: items of the explorer's own trees (a column,
// a dataset, a variable) dropped on a component of the fixture's main form
// through the form view's drop target set BindDataset and Column, move the
// component's binding node, and one undo restores both; wrong targets,
// drop effects and garbage drag texts change nothing. The binding dialogs
// are answered by a chooser of the test, or driven as real dialogs.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <qz/QzProject.h>

#include <filesystem>
#include <string>
#include <vector>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBindDialogs.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdTreeView.h"
#include "model_test_util.h"
#include "resource.h"
#include "formwindow_test_support.h"
#include "shell_test_util.h"
#include "views_test_util.h"

// Texts in failure messages.
inline void PrintTo(const CString& text, std::ostream* os) { *os << '"' << CStringA(text).GetString() << '"'; }

namespace {

// Looks at the direct children of parent only and compares the whole text, case included. The
// callers pass TVI_ROOT to search the top level; null means no such child.
HTREEITEM FindChild(CNxdTreeView* tree, HTREEITEM parent, LPCWSTR text) {
  for (HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetSiblingItem(c, FALSE))
    if (tree->GetItemText(c) == text) return c;
  return nullptr;
}

// A grid or a tree view as far as binding sees it (its class is the
// wrapper's): BindDataset, two column rows, Contents and CreateFormat, which
// makes new contents.
class BindStandIn : public Qz_Component {
  QZ_DECLARE_EXPR_TABLES()
 public:
  BindStandIn() { SetComponentStyle(QZ_STYLE_TWO); }
  int get_BindDataset(Qz_VariantList*, Qz_Variant& out) { return out = bindDataset.GetString(), 0; }
  int set_BindDataset(Qz_VariantList*, const Qz_Variant& v) { return bindDataset = v.ToString(), 0; }
  int get_TextColumn(Qz_VariantList*, Qz_Variant& out) { return out = textColumn.GetString(), 0; }
  int set_TextColumn(Qz_VariantList*, const Qz_Variant& v) { return textColumn = v.ToString(), 0; }
  int get_CodeColumn(Qz_VariantList*, Qz_Variant& out) { return out = codeColumn.GetString(), 0; }
  int set_CodeColumn(Qz_VariantList*, const Qz_Variant& v) { return codeColumn = v.ToString(), 0; }
  // Replaces the contents outright and counts the call, so a grid case can tell both that the
  // binding ran CreateFormat and that one undo brought the former contents back.
  int m_CreateFormat(Qz_VariantList*, Qz_Variant&) {
    ++formats;
    return SetContents(L"<Contents><format/></Contents>"), 0;
  }
  Qz_WString bindDataset, textColumn, codeColumn;
  int formats = 0;
};
// The tree view cases expect the column dialog to get BindDataset and the two QZ_VT_DSCOLUMN rows
// as pairs, without Contents, and in the order BindDataset, CodeColumn, TextColumn, which is not
// the order of this table.
_EXPR_OBJPROP_INFO kStandInProps[] = {
    QZ_PROP(BindStandIn, BindDataset, &BindStandIn::get_BindDataset, &BindStandIn::set_BindDataset, QZ_VT_CHOICE11,
            L"", L"", L"", QZ_CAT_DATA),
    QZ_PROP(BindStandIn, TextColumn, &BindStandIn::get_TextColumn, &BindStandIn::set_TextColumn, QZ_VT_DSCOLUMN, L"",
            L"", L"", QZ_CAT_DATA),
    QZ_PROP(BindStandIn, CodeColumn, &BindStandIn::get_CodeColumn, &BindStandIn::set_CodeColumn, QZ_VT_DSCOLUMN, L"",
            L"", L"", QZ_CAT_DATA),
    QZ_PROP(BindStandIn, Contents, &Qz_Component::get_Contents, &Qz_Component::set_Contents, QZ_VT_CONTENTS, L"", L"",
            L"", QZ_CAT_DATA),
};
_EXPR_OBJMETHOD_INFO kStandInMethods[] = {
    QZ_METHOD(BindStandIn, createformat, &BindStandIn::m_CreateFormat, 0, 0, L"CreateFormat()"),
};
_EXPR_OBJEVENT_INFO kStandInEvents[] = {};
QZ_IMPLEMENT_EXPR_TABLES(BindStandIn, kStandInProps, kStandInMethods, kStandInEvents)

// Answers the binding dialogs and counts what was asked.
struct TestChooser : INxdBindChooser {
  // The button that each of the four dialog methods below reports. With the default IDOK a case
  // that sets nothing accepts the dialog.
  int answer = IDOK;
  // Handed out whatever answer is, so the code under test has to look at the returned button
  // before it uses the text.
  CString column, dataset;
  // One counter for the four dialogs. Zero proves that a drop was settled without a question.
  int asked = 0;
  HTREEITEM askedItem = nullptr;
  int ChooseBindColumn(CWnd*, CNxdTreeView*, HTREEITEM item, CString& out) override {
    ++asked;
    askedItem = item;
    out = column;
    return answer;
  }
  int SelectBindDataset(CWnd*, const std::vector<CString>&, CString& out) override {
    ++asked;
    out = dataset;
    return answer;
  }
  std::vector<CString> pairNames, offered;
  // Records each pair as "name=value" before changing it, so pairNames shows what the dialog was
  // opened with. On IDOK, TextColumn becomes ITEM and the other column row ID; BindDataset keeps
  // its value. On another answer the pairs go back untouched.
  int BindColumnTree(CWnd*, const std::vector<CString>& columns, NxdBindPairs& pairs) override {
    ++asked;
    offered = columns;
    for (NxdBindPair& p : pairs) {
      pairNames.push_back(p.name + L"=" + p.value);
      if (answer == IDOK && p.name != L"BindDataset") p.value = p.name == L"TextColumn" ? L"ITEM" : L"ID";
    }
    return answer;
  }
  // The count goes up first, then the comma operator yields answer as the result.
  int BindColumnGrid(CWnd*) override { return ++asked, answer; }
};

// The drag data a tree's drag carries: its text under the component format.
struct DragData {
  explicit DragData(const CString& text) {
    // The terminating zero travels with the text: 3 characters take (3 + 1) * 2 = 8 bytes with
    // Windows' two-byte wchar_t.
    const size_t bytes = (text.GetLength() + 1) * sizeof(wchar_t);
    // Clipboard and drag data held as an HGLOBAL has to be movable memory, hence the lock around
    // the copy. Once cached, the block belongs to the data source, so there is no GlobalFree here.
    HGLOBAL global = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(::GlobalLock(global), text.GetString(), bytes);
    ::GlobalUnlock(global);
    source.CacheGlobalData(CNxdTreeView::DragFormat(), global);
    object.Attach(source.GetDataObject(), TRUE);
  }
  // Declared before object: members are destroyed in reverse order, so object lets go of the data
  // while source still exists.
  COleDataSource source;
  COleDataObject object;
};

// The main frame and the opened project are shared by the whole suite, while the form is opened
// and closed around each test. A test must therefore put back what it changes in the shared trees,
// but can leave the form to TearDown.
class BindingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    // A fatal assertion inside a helper only returns from that helper, so the failure has to be
    // looked for here before the project is opened in a frame that did not start.
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_binding");
    // The tests work on a copy, so nothing they might write reaches the fixture's own files.
    modeltest::CopyFixture(folder->path() / L"project");
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"BindingFixture", nullptr);
  }
  static void TearDownTestSuite() {
    // The project is closed before the temporary folder holding its files is deleted.
    g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }

  // Finds the form's node, opens it as a user would, and follows the item's window handle to the
  // frame and its form view. If an assertion fails here the test body is skipped but TearDown
  // still runs, which is why the pointers start as null.
  void SetUp() override {
    HTREEITEM group = FindChild(AppTree(), TVI_ROOT, L"Main");
    formNode = group ? FindChild(AppTree(), group, L"main") : nullptr;
    ASSERT_NE(nullptr, formNode);
    // The open command carries no item of its own, so the node to open has to be selected first.
    AppTree()->GetTreeCtrl().SelectItem(formNode);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_NXD_OPEN_ITEM);
    vqtest::PumpFor(200);
    ProjectFormItem* form = static_cast<ProjectFormItem*>(AppTree()->GetItemObject(formNode));
    ASSERT_TRUE(form && form->m_hOpenFrame);
    // FromHandlePermanent gives null for a window without a lasting MFC object instead of making a
    // temporary wrapper, so the cast sees the real frame or nothing.
    frame = DYNAMIC_DOWNCAST(CChildFrame, CWnd::FromHandlePermanent(form->m_hOpenFrame));
    ASSERT_NE(nullptr, frame);
    view = frame->FindFormView();
    ASSERT_NE(nullptr, view);
    // The page keeps a pointer to a member of this fixture; TearDown takes it away again before
    // the fixture object dies.
    Page().SetBindChooser(&chooser);
  }
  void TearDown() override {
    // Covers a SetUp that stopped early and a frame whose window is already gone.
    if (!frame || !::IsWindow(frame->m_hWnd)) return;
    Page().SetBindChooser(nullptr);
    // Should closing a modified form bring up a message box, it is answered No, so the close does
    // not wait for a person.
    vqtest::MessageBoxAnswerer boxes(IDNO);
    // The handle is copied because the frame object may be deleted with its window; the wait below
    // then needs no access to frame.
    HWND hwnd = frame->m_hWnd;
    frame->SendMessage(WM_CLOSE);
    vqtest::PumpUntil([&] { return !::IsWindow(hwnd); }, 3000);
  }

  static CNxdTreeView* AppTree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  static CNxdTreeView* GlobalTree() { return g_pMainFrame->GetProjectBar().GetGlobalTree(); }
  Qz_NxdFormDlg& Page() { return view->GetDesignPage_(); }
  Qz_NxdCompItem* Entry(LPCWSTR path) { return view->GetObjectList()->FindByPath(path); }
  CString Property(LPCWSTR path, LPCWSTR name) {
    Qz_Variant v;
    Qz_NxdCompItem* e = Entry(path);
    if (!e || e->GetProperty(name, nullptr, v, 0) != 0) return L"<none>";
    return CString(v.ToString().GetString());
  }
  // A dataset of the form's "Datasets" folder.
  HTREEITEM FormDataset(LPCWSTR name) {
    // This local tree item hides the fixture's static folder of the same name within the function.
    HTREEITEM folder = FindChild(AppTree(), formNode, L"Datasets");
    return folder ? AppTree()->FindItem(folder, kTreeKindDataset, name, FALSE) : nullptr;
  }
  HTREEITEM FormColumn(LPCWSTR dataset, LPCWSTR column) {
    HTREEITEM ds = FormDataset(dataset);
    return ds ? AppTree()->FindItem(ds, kTreeKindColumn, column, FALSE) : nullptr;
  }
  HTREEITEM GlobalVariable(LPCWSTR name) { return GlobalTree()->FindItem(TVI_ROOT, kTreeKindVariable, name, FALSE); }
  // The dataset nodes under a component's node in the explorer.
  std::vector<CString> BindNodes(LPCWSTR path) {
    std::vector<CString> texts;
    HTREEITEM node = Page().WalkTreePath(AppTree(), path);
    // Children of other kinds under the component are passed over, so the result is empty for an
    // unbound component and also when the path has no node.
    for (HTREEITEM c = node ? AppTree()->GetChildItem(node) : nullptr; c; c = AppTree()->GetSiblingItem(c, FALSE))
      if (AppTree()->GetItemKind(c) == kTreeKindDataset) texts.push_back(AppTree()->GetItemText(c));
    return texts;
  }
  // The centre of a component in the view's client coordinates.
  CPoint ViewPointOf(LPCWSTR path) {
    // The path must name an existing component, since the entry is used without a check.
    RECT r = Entry(path)->GetDesignRect();
    // Design coordinates become page coordinates by adding the margin and taking off the scroll
    // position. A component from 8 to 112 has its centre at 60; with the page scrolled by 16 that
    // is 44 plus the margin. The mapping after this turns page coordinates into the view's.
    POINT p{(r.left + r.right) / 2 + NXD_CANVAS_MARGIN - ::GetScrollPos(Page().m_hWnd, SB_HORZ),
            (r.top + r.bottom) / 2 + NXD_CANVAS_MARGIN - ::GetScrollPos(Page().m_hWnd, SB_VERT)};
    ::MapWindowPoints(Page().m_hWnd, view->m_hWnd, &p, 1);
    return CPoint(p);
  }
  // Drops a tree item on the component through the view's drop target and
  // waits for the page to take the posted drop.
  void DropOn(CNxdTreeView* tree, HTREEITEM item, LPCWSTR path) {
    DragData data(tree->MakeDragText(item));
    view->OnDrop(&data.object, DROPEFFECT_MOVE, ViewPointOf(path));
    // The drop text going empty is the sign that the page has taken the drop. When no text was
    // left waiting, as with a refused drop, the wait ends at once; the short pump after it lets
    // follow-up messages run.
    vqtest::PumpUntil([&] { return Page().GetDropText().IsEmpty(); }, 3000);
    vqtest::PumpFor(50);
  }

  // Static because it is made in SetUpTestSuite, before a fixture object exists, and outlives each
  // of them.
  static shelltest::TempFolder* folder;
  HTREEITEM formNode = nullptr;
  CChildFrame* frame = nullptr;
  CChildView* view = nullptr;
  TestChooser chooser;
};
shelltest::TempFolder* BindingTest::folder = nullptr;

// The cases run on the same component one after another. Each relies on the undo at the end of the
// one before it to leave the component unbound and the form unmodified, which the assertions at
// the top of the loop check.
TEST_F(BindingTest, ExplorerItemsBindAsDroppedAndOneUndoRestoresBoth) {
  const LPCWSTR target = L"Div0::Edit1";
  struct Case {
    const char* what;
    bool global;
    LPCWSTR dataset, item;  // item: a column of dataset, the dataset (null), or a global variable
    // The column the chooser answers with; it matters just for the dataset case, where the dropped
    // item does not name a column itself.
    LPCWSTR chosen;
    LPCWSTR bindDataset, column;
    int asked;
  } cases[] = {
      {"column", false, L"dsOrders", L"ITEM", L"", L"dsOrders", L"ITEM", 0},
      {"dataset", false, L"dsOrders", nullptr, L"PRICE", L"dsOrders", L"PRICE", 1},
      {"variable", true, nullptr, L"gUser", L"", L"__VARBIND__", L"gUser", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CNxdTreeView* tree = c.global ? GlobalTree() : AppTree();
    // For the "dataset" row item is null, so the dataset node itself is dropped: the chooser is
    // asked once, answers PRICE, and the component ends with dsOrders and PRICE. The "column" row
    // drops ITEM under dsOrders and needs no question.
    HTREEITEM item = c.global ? GlobalVariable(c.item) : c.item ? FormColumn(c.dataset, c.item) : FormDataset(c.dataset);
    ASSERT_NE(nullptr, item);
    ASSERT_EQ(CString(L""), Property(target, L"BindDataset"));
    ASSERT_TRUE(BindNodes(target).empty());
    // Assigning a fresh value resets the counters and answers but keeps the object's address, so
    // the pointer the page holds stays good.
    chooser = TestChooser();
    chooser.column = c.chosen;
    EXPECT_FALSE(view->IsModified());

    DropOn(tree, item, target);
    EXPECT_EQ(CString(c.bindDataset), Property(target, L"BindDataset"));
    EXPECT_EQ(CString(c.column), Property(target, L"Column"));
    EXPECT_EQ(c.asked, chooser.asked);
    if (c.asked) {
      // The dialog must be opened for the very node that was dropped, not for another of the same
      // name.
      EXPECT_EQ(item, chooser.askedItem);
    }
    EXPECT_EQ(std::vector<CString>{c.bindDataset}, BindNodes(target)) << "the component's binding node";
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(1, Page().GetSelectedCount());
    EXPECT_EQ(Entry(target)->GetWrapper(), Page().GetFirstSelected()) << "the drop selects the component";

    ASSERT_TRUE(Page().Undo());
    EXPECT_EQ(CString(L""), Property(target, L"BindDataset"));
    EXPECT_EQ(CString(L""), Property(target, L"Column"));
    EXPECT_TRUE(BindNodes(target).empty()) << "the binding node goes with the undo";
    EXPECT_FALSE(view->IsModified()) << "one step held both properties";
  }
}

TEST_F(BindingTest, ColumnDraggedByTheMouseFromTheExplorerBindsTheComponent) {
  const LPCWSTR target = L"Div0::Edit1";
  HTREEITEM item = FormColumn(L"dsOrders", L"ITEM");
  ASSERT_NE(nullptr, item);
  // The drag starts from a point on the screen, so the tree's tab has to be in front and the item
  // scrolled into view, with time to paint, before its label's position is taken.
  g_pMainFrame->GetProjectBar().SelectTab(kTreeApplications);
  AppTree()->EnsureVisible(item);
  vqtest::PumpFor(300);
  POINT to = ViewPointOf(target);
  ::ClientToScreen(view->m_hWnd, &to);
  // The mouse input comes from a second thread because this one has to go on pumping messages
  // while the drag runs.
  std::thread input = viewtest::DragWithRealInput(viewtest::LabelPoint(AppTree()->GetTreeCtrl(), item), to);
  const bool bound = vqtest::PumpUntil([&] { return Property(target, L"Column") == L"ITEM"; }, 8000);
  // Joined before the first assertion that can leave the test: destroying a thread that is still
  // joinable ends the whole process.
  input.join();
  vqtest::PumpFor(200);
  ASSERT_TRUE(bound) << "the drop did not bind the component";
  EXPECT_EQ(CString(L"dsOrders"), Property(target, L"BindDataset"));
  EXPECT_EQ(0, chooser.asked);
  ASSERT_TRUE(Page().Undo());
  EXPECT_EQ(CString(L""), Property(target, L"Column"));
}

TEST_F(BindingTest, GridsAndTreeViewsBindByTheirOwnRules) {
  struct Case {
    const char* what;
    // The types are spelled in differing case, and the cells as Cell and CELL, so the rules have
    // to recognise both without regard to case.
    LPCWSTR type, contents;
    // For a grid with cells IDNO still binds, and IDCANCEL stops the binding. A grid without cells
    // binds without a question, so its answer is not used.
    int answer;
    bool bound;
    int asked;
  } cases[] = {
      {"grid without cells", L"qzGrid", L"", IDOK, true, 0},
      {"grid with cells, No", L"qzGrid", L"<Contents><Cell col=\"0\"/></Contents>", IDNO, true, 1},
      {"grid with cells, Cancel", L"qzGrid", L"<Contents><CELL/></Contents>", IDCANCEL, false, 1},
      {"tree view", L"QZTREEVIEW", L"", IDOK, true, 1},
      {"tree view, Cancel", L"qzTreeView", L"", IDCANCEL, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BindStandIn standIn;
    standIn.SetContents(c.contents);
    Qz_ComponentWrapper wrapper;
    wrapper.Set(c.type, L"Bound0", L"", L"");
    wrapper.SetComponent(&standIn);
    Qz_NxdCompItem* entry = view->GetObjectList()->Add(&wrapper, NXD_OBJ_COMPONENT, true);
    ASSERT_NE(nullptr, entry);
    entry->Name = L"Bound0";
    chooser = TestChooser();
    chooser.answer = c.answer;
    const bool grid = CString(c.type).CompareNoCase(L"qzGrid") == 0;

    // A variable binds neither.
    Page().SetDropText(GlobalTree()->MakeDragText(GlobalVariable(L"gUser")));
    // Sent, not posted: the page has handled the drop when the call returns, so the checks can
    // follow without pumping messages.
    Page().SendMessage(NXD_WM_TREEITEMDROP, (WPARAM)entry);
    // Still zero after the variable, so the count checked next comes from the column drop alone.
    EXPECT_EQ(0, chooser.asked);
    // A column binds the whole dataset by the component's rules.
    Page().SetDropText(AppTree()->MakeDragText(FormColumn(L"dsOrders", L"PRICE")));
    Page().SendMessage(NXD_WM_TREEITEMDROP, (WPARAM)entry);
    EXPECT_EQ(c.asked, chooser.asked);
    EXPECT_EQ(std::wstring(c.bound ? L"dsOrders" : L""), standIn.bindDataset.GetString());
    // IsModified gives a BOOL; comparing it with FALSE makes it a bool that can be set against
    // c.bound.
    EXPECT_EQ(c.bound, view->IsModified() != FALSE);
    if (grid) {
      // Both bound grid cases rebuild the format, the one without cells and the one answered No; a
      // cancelled one keeps its contents.
      EXPECT_EQ(c.bound ? 1 : 0, standIn.formats);
      Qz_WString now;
      standIn.GetContents(now);
      EXPECT_EQ(std::wstring(c.bound ? L"<Contents><format/></Contents>" : c.contents), now.GetString());
    } else {
      // The dataset is filled in before the dialog opens, while the column rows arrive empty.
      EXPECT_EQ((std::vector<CString>{L"BindDataset=dsOrders", L"CodeColumn=", L"TextColumn="}), chooser.pairNames);
      // The dataset's three columns are offered although only PRICE was dropped: for a tree view
      // the dropped column just names its dataset.
      EXPECT_EQ((std::vector<CString>{L"ID", L"ITEM", L"PRICE"}), chooser.offered);
      EXPECT_EQ(std::wstring(c.bound ? L"ITEM" : L""), standIn.textColumn.GetString());
      EXPECT_EQ(std::wstring(c.bound ? L"ID" : L""), standIn.codeColumn.GetString());
    }
    if (c.bound) {
      // One undo restores everything the binding changed.
      ASSERT_TRUE(Page().Undo());
      EXPECT_FALSE(view->IsModified());
      EXPECT_EQ(std::wstring(L""), standIn.bindDataset.GetString());
      EXPECT_EQ(std::wstring(L""), standIn.textColumn.GetString());
      Qz_WString now;
      standIn.GetContents(now);
      EXPECT_EQ(std::wstring(c.contents), now.GetString());
    }
    // The selection, the trackers, the shown object and the undo history can still refer to this
    // component, so they are cleared before its entry goes and before wrapper and standIn are
    // destroyed. Without this the next iteration would work with dangling pointers.
    Page().ClearSelection();
    Page().GetTrackerCanvas().RemoveAllTrackers(TRUE);
    view->ShowNothing();
    Page().ClearUndoHistory();
    view->GetObjectList()->RemoveByObject(&wrapper);
  }
}

TEST_F(BindingTest, CancelledChoiceAndWrongTargetsChangeNothing) {
  const LPCWSTR target = L"Div0::Edit1";
  // Cancel in "Choose Bind Column".
  chooser.answer = IDCANCEL;
  DropOn(AppTree(), FormDataset(L"dsOrders"), target);
  // One question shows that the drop did reach the dialog, so the unchanged properties are the
  // result of Cancel and not of a missed target.
  EXPECT_EQ(1, chooser.asked);
  EXPECT_EQ(CString(L""), Property(target, L"BindDataset"));
  EXPECT_FALSE(view->IsModified());

  // A component without the default binding takes no variable, and the
  // form itself takes no drop.
  chooser = TestChooser();
  Page().SetDropText(GlobalTree()->MakeDragText(GlobalVariable(L"gUser")));
  Page().SendMessage(NXD_WM_TREEITEMDROP, (WPARAM)Entry(L"Button0"));
  Page().SetDropText(AppTree()->MakeDragText(FormColumn(L"dsOrders", L"ITEM")));
  Page().SendMessage(NXD_WM_TREEITEMDROP, (WPARAM)view->GetObjectList()->FindForm());
  // An entry the list does not hold (a drop posted for a deleted component).
  Qz_NxdCompItem stranger;
  // The entry names a real component but its own address is not in the list. The page therefore
  // has to look up the entry it was sent and cannot rely on the Object inside it.
  stranger.Object = Entry(target)->Object;
  Page().SetDropText(AppTree()->MakeDragText(FormColumn(L"dsOrders", L"ITEM")));
  Page().SendMessage(NXD_WM_TREEITEMDROP, (WPARAM)&stranger);
  EXPECT_EQ(CString(L"<none>"), Property(L"Button0", L"BindDataset"));
  EXPECT_EQ(CString(L""), Property(target, L"BindDataset"));
  EXPECT_FALSE(view->IsModified());
  EXPECT_EQ(0, chooser.asked);

  // From the data tree: a data group alone names no layout, and a layout
  // with no form dataset made for it binds nothing while no dataset can be
  // made.
  CNxdTreeView* data = g_pMainFrame->GetProjectBar().GetDataTree();
  HTREEITEM svc = data->FindItem(TVI_ROOT, kTreeKindDataGroup, L"Svc", FALSE);
  ASSERT_NE(nullptr, svc);
  // The data tree belongs to the main frame shared by the suite, so the branch is built under the
  // existing group for this check and taken out again below.
  HTREEITEM service = data->InsertItem(L"orders", 19, 0, svc, TVI_LAST, nullptr);
  HTREEITEM layout = data->InsertItem(L"dsOut", kTreeKindDataset, 0, service, TVI_LAST, nullptr);
  HTREEITEM layoutColumn = data->InsertItem(L"NAME", kTreeKindColumn, 0, layout, TVI_LAST, nullptr);
  // Three depths of the same branch: the group itself, a layout, and a column of that layout.
  for (HTREEITEM dropped : {svc, layout, layoutColumn}) {
    Page().SetDropText(data->MakeDragText(dropped));
    Page().SendMessage(NXD_WM_TREEITEMDROP, (WPARAM)Entry(target));
  }
  // Removing the service node takes the layout and its column with it; the group was there before
  // and stays.
  data->DeleteItemTree(service);
  EXPECT_EQ(CString(L""), Property(target, L"BindDataset"));
  // No half-made step may be left waiting, or it would join the next change's undo.
  EXPECT_EQ(0, Page().GetPendingUndo().GetCount());
  EXPECT_FALSE(view->IsModified());
  EXPECT_EQ(0, chooser.asked);

  // A read-only view shows no drop effect and takes no drop.
  DragData column(AppTree()->MakeDragText(FormColumn(L"dsOrders", L"ITEM")));
  view->SetReadOnly(TRUE);
  // Both ways in are tried: the effect shown while dragging, and a drop made regardless of that
  // effect.
  EXPECT_EQ(DROPEFFECT_NONE, view->OnDragOver(&column.object, 0, ViewPointOf(target)));
  DropOn(AppTree(), FormColumn(L"dsOrders", L"ITEM"), target);
  // Lifted before the checks, so the view is back in its usual state for closing.
  view->SetReadOnly(FALSE);
  EXPECT_EQ(CString(L""), Property(target, L"BindDataset"));
  EXPECT_FALSE(view->IsModified());
}

TEST_F(BindingTest, DropEffectsOnTheDesignPage) {
  DragData column(AppTree()->MakeDragText(FormColumn(L"dsOrders", L"ITEM")));
  DragData group(AppTree()->MakeDragText(FindChild(AppTree(), TVI_ROOT, L"Main")));
  // Button0's rectangle serves only for its left edge, to get a horizontal position inside the
  // form.
  RECT form = Entry(L"Button0")->GetDesignRect();
  // Below every component of the form, inside it.
  POINT emptyPt{form.left + 4 + NXD_CANVAS_MARGIN, 390 + NXD_CANVAS_MARGIN};
  ::MapWindowPoints(Page().m_hWnd, view->m_hWnd, &emptyPt, 1);
  EXPECT_EQ(DROPEFFECT_MOVE, view->OnDragEnter(&column.object, 0, ViewPointOf(L"Edit0")));
  // The same item gives a move without keys and a copy with Ctrl held.
  EXPECT_EQ(DROPEFFECT_COPY, view->OnDragOver(&column.object, MK_CONTROL, ViewPointOf(L"Div0::Edit1")));
  EXPECT_EQ(DROPEFFECT_NONE, view->OnDragOver(&column.object, 0, CPoint(emptyPt)));
  EXPECT_EQ(DROPEFFECT_NONE, view->OnDragOver(&group.object, 0, ViewPointOf(L"Edit0"))) << "a group binds nothing";
  COleDataSource plain;
  // Four characters of two bytes, the terminator included.
  HGLOBAL text = ::GlobalAlloc(GMEM_MOVEABLE, 8);
  memcpy(::GlobalLock(text), L"abc", 8);
  ::GlobalUnlock(text);
  plain.CacheGlobalData(CF_UNICODETEXT, text);
  COleDataObject other;
  other.Attach(plain.GetDataObject(), TRUE);
  EXPECT_EQ(DROPEFFECT_NONE, view->OnDragOver(&other, 0, ViewPointOf(L"Edit0"))) << "not the component format";
  view->SetPage(kFormPageScript);
  EXPECT_EQ(DROPEFFECT_NONE, view->OnDragOver(&column.object, 0, ViewPointOf(L"Edit0")));
  // Back to the design page, so TearDown closes the form in the state SetUp opened it in.
  view->SetPage(kFormPageDesign);
}

TEST_F(BindingTest, DragTextsThatNameNoLiveItemAreRefused) {
  const LPCWSTR target = L"Div0::Edit1";
  HTREEITEM item = FormColumn(L"dsOrders", L"ITEM");
  const CString good = AppTree()->MakeDragText(item);
  // The length is fixed, so a text that is one character short or long can be refused before its
  // fields are looked at.
  ASSERT_EQ(TreeItemDragText::kLength, good.GetLength());
  TreeItemDragText parsed;
  ASSERT_EQ(1, parsed.Parse(good));
  // Overwrites characters in place. The length stays right, so such a text has to be refused for
  // its content.
  auto with = [&](int at, LPCWSTR part) {
    CString t = good;
    for (int i = 0; part[i]; ++i) t.SetAt(at + i, part[i]);
    return t;
  };
  TreeItemDragText otherKind = parsed;
  // The texts made from these copies are well formed and differ from the good one in a single
  // field: the kind, the process, the view, or the item handle.
  otherKind.kind = kTreeKindDataset;
  TreeItemDragText otherProcess = parsed;
  otherProcess.processId += 1;
  TreeItemDragText deadView = parsed;
  deadView.viewId = 999999;
  TreeItemDragText strayItem = parsed;
  strayItem.item += 8;
  // The first four have the wrong length, the next three the right length but unusable characters,
  // and the last four readable fields that do not match a live item.
  const CString texts[] = {
      L"",
      L"0000000001",
      good.Left(good.GetLength() - 1),
      good + L"0",
      with(3, L"x"),
      with(12, L"-"),
      CString(L' ', TreeItemDragText::kLength),
      otherKind.Format(),
      otherProcess.Format(),
      deadView.Format(),
      strayItem.Format(),
  };
  for (const CString& text : texts) {
    SCOPED_TRACE(CStringA(text).GetString());
    TreeDragSource source;
    // Checked twice: the text must not resolve by itself, and the page must ignore it as a drop on
    // a component that could take a binding.
    EXPECT_EQ(0, CNxdTreeView::ResolveDragText(text, source));
    Page().SetDropText(text);
    Page().SendMessage(NXD_WM_TREEITEMDROP, (WPARAM)Entry(target));
    EXPECT_EQ(CString(L""), Property(target, L"BindDataset"));
  }
  EXPECT_FALSE(view->IsModified());
  // The good text itself binds.
  Page().SetDropText(good);
  Page().SendMessage(NXD_WM_TREEITEMDROP, (WPARAM)Entry(target));
  // The good text binding the same target shows that the refusals above were due to the texts and
  // not to the target.
  EXPECT_EQ(CString(L"ITEM"), Property(target, L"Column"));
  ASSERT_TRUE(Page().Undo());
}

TEST_F(BindingTest, ChooseBindColumnDialogOffersTheDatasetsColumns) {
  HTREEITEM dataset = FormDataset(L"dsOrders");
  ASSERT_NE(nullptr, dataset);
  std::vector<std::wstring> listed;
  struct Run {
    int pick;       // the combo entry chosen, then OK; -1: Cancel
    int expected;
    LPCWSTR column;
  } runs[] = {{2, IDOK, L"PRICE"}, {-1, IDCANCEL, L""}};
  for (const Run& run : runs) {
    listed.clear();
    // Set up before the dialog is opened, because ChooseBindColumn returns only when the dialog
    // has been closed; the driver acts on it in between.
    vqtest::DialogDriver driver({L"#32770", L"Choose Bind Column"}, [&](HWND dlg) {
      HWND combo = ::GetDlgItem(dlg, IDC_BIND_COLUMN_COMBO);
      const int n = (int)::SendMessageW(combo, CB_GETCOUNT, 0, 0);
      for (int i = 0; i < n; ++i) {
        wchar_t text[64] = {0};
        ::SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)text);
        listed.push_back(text);
      }
      // CB_SETCURSEL sends no change notification, so the dialog has to read the selection when OK
      // is pressed. Entry 2 of ID, ITEM, PRICE is PRICE.
      if (run.pick >= 0) ::SendMessageW(combo, CB_SETCURSEL, run.pick, 0);
      ::PostMessageW(dlg, WM_COMMAND, run.pick >= 0 ? IDOK : IDCANCEL, 0);
    });
    CString column;
    // The real dialogs are used here, not the fixture's chooser.
    EXPECT_EQ(run.expected, NxdDefaultBindChooser()->ChooseBindColumn(view, AppTree(), dataset, column));
    EXPECT_TRUE(driver.Driven());
    EXPECT_FALSE(driver.TimedOut());
    // On Cancel the column stays empty.
    EXPECT_EQ(CString(run.column), column);
    EXPECT_EQ((std::vector<std::wstring>{L"ID", L"ITEM", L"PRICE"}), listed);
  }
}

// Presses a button of a dialog the way a click does.
void Press(HWND dlg, int id) { ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dlg, id)); }

TEST(BindDialogs, SelectDatasetColumnGridAndCellQuestionAnswerAsPressed) {
  INxdBindChooser* dialogs = NxdDefaultBindChooser();
  const std::vector<CString> names{L"dsOut1", L"dsOut2"};
  struct Case {
    const char* what;
    int button;
    int expected;
    LPCWSTR chosen;
  } datasets[] = {
      {"OK", IDOK, IDOK, L"dsOut2"},
      {"New", IDC_BIND_DATASET_NEW, NXD_BIND_NEW_DATASET, L""},
      {"Cancel", IDCANCEL, IDCANCEL, L""},
  };
  for (const Case& c : datasets) {
    SCOPED_TRACE(c.what);
    int listed = 0;
    vqtest::DialogDriver driver({L"#32770", L"Select Bind Dataset"}, [&](HWND dlg) {
      HWND combo = ::GetDlgItem(dlg, IDC_BIND_DATASET_COMBO);
      listed = (int)::SendMessageW(combo, CB_GETCOUNT, 0, 0);
      ::SendMessageW(combo, CB_SETCURSEL, 1, 0);
      // Entry 1 is selected whichever button follows, so New and Cancel show that a selection
      // alone does not hand out a name: only OK gives dsOut2.
      Press(dlg, c.button);
    });
    CString chosen;
    EXPECT_EQ(c.expected, dialogs->SelectBindDataset(nullptr, names, chosen));
    EXPECT_TRUE(driver.Driven() && !driver.TimedOut());
    EXPECT_EQ(2, listed);
    EXPECT_EQ(CString(c.chosen), chosen);
  }

  const int gridButtons[] = {IDYES, IDNO, IDCANCEL};
  for (int button : gridButtons) {
    vqtest::DialogDriver driver({L"#32770", L"Grid Dataset Bind"}, [&](HWND dlg) { Press(dlg, button); });
    // The pressed button's id comes back as it is, so the caller can tell Yes, No and Cancel
    // apart.
    EXPECT_EQ(button, dialogs->BindColumnGrid(nullptr));
    EXPECT_TRUE(driver.Driven() && !driver.TimedOut());
  }

  // The tree view's grid: the second row takes a column from the list; the
  // dataset row stays; Cancel keeps the pairs.
  for (int button : {IDOK, IDCANCEL}) {
    NxdBindPairs pairs{{L"BindDataset", L"dsOrders"}, {L"TextColumn", L""}, {L"CodeColumn", L"ID"}};
    vqtest::DialogDriver driver({L"#32770", L"Choose Bind Column"}, [&](HWND dlg) {
      HWND list = ::GetDlgItem(dlg, IDC_BIND_PAIR_LIST);
      LVITEMW row{};
      // stateMask says which state bits the message may change and state gives their new values;
      // setting both to the same bits selects and focuses row 1, TextColumn.
      row.stateMask = row.state = LVIS_SELECTED | LVIS_FOCUSED;
      ::SendMessageW(list, LVM_SETITEMSTATE, 1, (LPARAM)&row);
      // Choosing an entry by message does not notify the dialog, so the CBN_SELCHANGE that a
      // user's choice would cause is sent by hand after it.
      HWND combo = ::GetDlgItem(dlg, IDC_BIND_PAIR_COLUMN);
      ::SendMessageW(combo, CB_SETCURSEL, ::SendMessageW(combo, CB_FINDSTRINGEXACT, -1, (LPARAM)L"ITEM"), 0);
      ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_BIND_PAIR_COLUMN, CBN_SELCHANGE), (LPARAM)combo);
      vqtest::PumpFor(100);
      if (button == IDOK)
        vqtest::CaptureWindowPng(dlg, (std::filesystem::current_path() / L"binding_column_tree.png").wstring());
      Press(dlg, button);
    });
    EXPECT_EQ(button, dialogs->BindColumnTree(nullptr, {L"ID", L"ITEM"}, pairs));
    EXPECT_TRUE(driver.Driven() && !driver.TimedOut());
    // With OK the empty TextColumn becomes ITEM; with Cancel it stays empty although the dialog
    // already showed the choice. The rows that were not selected keep their values either way.
    EXPECT_EQ(CString(L"dsOrders"), pairs[0].value);
    EXPECT_EQ(CString(button == IDOK ? L"ITEM" : L""), pairs[1].value);
    EXPECT_EQ(CString(L"ID"), pairs[2].value);
  }
}

// The rows show which extensions each type accepts: ASP takes aspx and otherwise falls back to
// asp, so "log" gives orders.asp; JSP takes do and defaults to jsp; SAP adds rfc but drops log;
// LDB adds none even for db. The type is matched without regard to case.
TEST(ServiceIdentifier, ExtensionFollowsTheDataGroupsType) {
  struct Case {
    LPCWSTR type, ext, expected;
  } cases[] = {
      {L"ASP", L"", L"Svc::orders.asp"},   {L"asp", L"log", L"Svc::orders.asp"}, {L"ASP", L"aspx", L"Svc::orders.aspx"},
      {L"JSP", L"", L"Svc::orders.jsp"},   {L"Jsp", L"do", L"Svc::orders.do"},   {L"SAP", L"", L"Svc::orders"},
      {L"SAP", L"log", L"Svc::orders"},    {L"SAP", L"rfc", L"Svc::orders.rfc"}, {L"LDB", L"db", L"Svc::orders"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::wstring(c.expected), std::wstring(NxdServiceIdentifier(L"Svc", L"orders", c.type, c.ext).GetString()))
        << CStringA(c.type).GetString() << " " << CStringA(c.ext).GetString();
}

}  // namespace
