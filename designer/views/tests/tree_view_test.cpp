// The designer tree view: kind rules, searches and walks, freeing by kind,
// the reports to the owner, the drag start rules, the drag text and its
// checks, and real OLE drags inside one tree and between two trees.
#include <gtest/gtest.h>

#include <NxdProjectItems.h>
#include <NxdTreeModel.h>

#include "views_test_util.h"

using namespace viewtest;

namespace {

class CViewsTestApp : public CWinApp {
 public:
  CViewsTestApp() : CWinApp(L"NxdViewsTests") {}
};
// MFC finds the application through the one CWinApp object, which registers itself in its
// constructor. As a global it exists before the first test runs.
CViewsTestApp theApp;

// One tree with two application groups of the given types.
struct Fixture {
  // Declared first, so the stand is there before the tree frame is built and is destroyed after
  // it.
  Stand stand;
  TreeFrame<> f{CRect(60, 60, 420, 460)};
  FakeGroup forms{L"form"}, scripts{L"js"}, files{L"FILE"};
  CNxdTreeView& t() { return *f.tree; }
};

// The second argument of InsertItem is an image that normally also gives the kind. The group's
// type can override it, and the kind is then kept in the item's record, apart from the image
// shown.
TEST(NxdTreeView, InsertGivesKindsByImageAndGroupType) {
  Fixture x;
  ASSERT_NE(nullptr, x.f.tree);
  CNxdTreeView& t = x.t();
  HTREEITEM project = t.InsertItem(L"Project", kTreeKindProject, -1, nullptr, nullptr, nullptr);
  // 54 is only an image here: the item's kind becomes kTreeKindGroup.
  HTREEITEM group54 = t.InsertItem(L"App", 54, 0, project, nullptr, &x.forms);
  HTREEITEM fileGroup = t.InsertItem(L"Files", 53, 1, project, nullptr, &x.files);
  HTREEITEM jsGroup = t.InsertItem(L"Scripts", 0, 2, project, nullptr, &x.scripts);
  // Inserted with the same image as lib.js below; only the type of the parent group makes the
  // kinds differ. The type is written "FILE" in this fixture, and "File" works as well in the
  // model test at the end.
  HTREEITEM plain = t.InsertItem(L"readme.txt", kTreeKindScript, 0, fileGroup, nullptr, nullptr);
  HTREEITEM script = t.InsertItem(L"lib.js", kTreeKindScript, 0, jsGroup, nullptr, nullptr);
  // This call makes an item without a record, so its kind and value read as -1 and its object as
  // null, and an object cannot be attached later.
  HTREEITEM text = t.InsertTextItem(L"note", 3, 3, nullptr, nullptr);

  EXPECT_EQ(kTreeKindGroup, t.GetItemKind(group54));
  int image = -1, selected = -1;
  t.GetTreeCtrl().GetItemImage(group54, image, selected);
  EXPECT_EQ(54, image) << "the group keeps showing its image";
  EXPECT_EQ(kTreeKindFile, t.GetItemKind(plain)) << "a script under a \"FILE\" group is a plain file";
  EXPECT_EQ(kTreeKindScript, t.GetItemKind(script));
  EXPECT_TRUE(t.GetItemBold(project));
  EXPECT_FALSE(t.GetItemBold(group54));
  EXPECT_EQ(-1, t.GetItemKind(text));
  EXPECT_EQ(nullptr, t.GetItemObject(text));
  EXPECT_EQ(-1, t.GetItemValue(text));
  // A null item changes nothing and answers -1, null or 0.
  EXPECT_EQ(-1, t.GetItemKind(nullptr));
  EXPECT_EQ(nullptr, t.GetItemObject(nullptr));
  EXPECT_FALSE(t.SetItemImage(nullptr, 1, 1));
  EXPECT_FALSE(t.SetItemObject(text, &x.forms)) << "an item without record";
  EXPECT_TRUE(t.SetItemImage(script, 9, 9));
  // The new image is stored in the record too, so the kind checked next cannot have been derived
  // from it again.
  EXPECT_EQ(9, t.GetItemRecord(script)->image);
  EXPECT_EQ(kTreeKindScript, t.GetItemKind(script)) << "the image does not change the kind";
  EXPECT_EQ(56, t.GetComponentImageBase()) << "60 images in the list, 4 of further lists after them";
  t.ExpandSubtree(project, TRUE);
  // Lets the expanded tree paint before it is captured.
  vqtest::PumpFor(100);
  vqtest::CaptureWindowPng(x.f.hFrame, TestFolder() + L"nxd_tree_view.png");
}

// Names are compared without regard to letter case, against the whole text or the part before the
// first blank. A partial match is tried on the start item and its direct children only; deeper
// items need a full match.
TEST(NxdTreeView, FindItemComparesFormNamesAndAppliesPartialOnlyToTheFirstLevel) {
  Fixture x;
  CNxdTreeView& t = x.t();
  HTREEITEM group = t.InsertItem(L"App", 0, 0, nullptr, nullptr, &x.forms);
  // The names overlap on purpose for the checks: all four contain "ai", and "Main" is the
  // beginning of three of them, so a search that is too loose returns the wrong handle.
  HTREEITEM mainForm = t.InsertItem(L"MainForm", kTreeKindForm, 0, group, nullptr, nullptr);
  HTREEITEM mainDesc = t.InsertItem(L"Main (the start form)", kTreeKindForm, 1, group, nullptr, nullptr);
  HTREEITEM deep = t.InsertItem(L"Remain", kTreeKindForm, 2, mainForm, nullptr, nullptr);
  HTREEITEM script = t.InsertItem(L"Main", kTreeKindScript, 3, group, nullptr, nullptr);

  // For "main" from the root, MainForm fails as a whole text, the form "Main (the start form)"
  // matches by its first word, and the script "Main" is left out by its kind. For "ai" with
  // partial matching, the group's first matching child wins, which is MainForm.
  struct Case {
    HTREEITEM start;
    int kind;
    LPCWSTR name;
    BOOL partial;
    HTREEITEM expected;
  } cases[] = {
      {TVI_ROOT, kTreeKindForm, L"main", FALSE, mainDesc},   // text before the first blank
      {TVI_ROOT, kTreeKindForm, L"Remain", FALSE, deep},     // whole texts deeper down
      {TVI_ROOT, kTreeKindForm, L"Mai", FALSE, nullptr},     // not MainForm
      {TVI_ROOT, kTreeKindForm, nullptr, FALSE, mainForm},   // no name: the first of the kind
      {group, kTreeKindForm, L"ai", TRUE, mainForm},         // partial on the first level
      {mainForm, kTreeKindForm, L"ai", TRUE, mainForm},      // the start item itself
      {group, kTreeKindForm, L"emai", TRUE, nullptr},        // Remain is a grandchild: whole text
      {group, kTreeKindScript, L"MAIN", FALSE, script},
      {group, kTreeKindDataset, nullptr, FALSE, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, t.FindItem(c.start, c.kind, c.name, c.partial))
        << "kind " << c.kind << " name " << (c.name ? CStringA(c.name).GetString() : "(none)");

  // The search begins with the item itself: "deep" is a form and is returned for its own kind, not
  // its parent form. Without a match up to the root the answer is null.
  EXPECT_EQ(group, t.FindAncestorOfKind(deep, kTreeKindGroup));
  EXPECT_EQ(deep, t.FindAncestorOfKind(deep, kTreeKindForm));
  EXPECT_EQ(nullptr, t.FindAncestorOfKind(deep, kTreeKindProject));
}

// The tree is a > a1 > a11 followed by b > b1. Only a (5) and b1 (7) have a value other than -1,
// which the searches by value at the end depend on.
TEST(NxdTreeView, WalksInOrderWithAndWithoutWrapAndFindsByValueAtTheRoots) {
  Fixture x;
  CNxdTreeView& t = x.t();
  HTREEITEM a = t.InsertItem(L"a", 18, 5, nullptr, nullptr, nullptr);
  HTREEITEM a1 = t.InsertItem(L"a1", 18, -1, a, nullptr, nullptr);
  HTREEITEM a11 = t.InsertItem(L"a11", 4, -1, a1, nullptr, nullptr);
  HTREEITEM b = t.InsertItem(L"b", 18, -1, nullptr, nullptr, nullptr);
  HTREEITEM b1 = t.InsertItem(L"b1", 4, 7, b, nullptr, nullptr);

  std::vector<HTREEITEM> order;
  // A null item asks for the first one, and without wrapping the last item answers null, which
  // ends the loop.
  for (HTREEITEM it = t.GetNextItemInOrder(nullptr, FALSE); it; it = t.GetNextItemInOrder(it, FALSE))
    order.push_back(it);
  EXPECT_EQ((std::vector<HTREEITEM>{a, a1, a11, b, b1}), order);
  EXPECT_EQ(nullptr, t.GetNextItemInOrder(b1, FALSE));
  EXPECT_EQ(a, t.GetNextItemInOrder(b1, TRUE));
  EXPECT_EQ(a11, t.GetPrevItemInOrder(b, FALSE)) << "the previous sibling's last descendant";
  EXPECT_EQ(a1, t.GetPrevItemInOrder(a11, FALSE));
  EXPECT_EQ(nullptr, t.GetPrevItemInOrder(a, FALSE));
  EXPECT_EQ(b1, t.GetPrevItemInOrder(a, TRUE));
  // Null works the same way backwards: it starts at the last item of the tree, even without
  // wrapping.
  EXPECT_EQ(b1, t.GetPrevItemInOrder(nullptr, FALSE));
  EXPECT_EQ(b1, t.GetLastDescendant(TVI_ROOT));

  EXPECT_EQ(a, t.FindItemByKindAndValue(18, 5));
  EXPECT_EQ(a, t.FindItemByKindAndValue(18, -1)) << "the root has the kind: taken whatever its value";
  // b1 has both the kind 4 and the value 7, yet a11 is returned: it comes earlier in the walk, and
  // below the root level the kind is enough.
  EXPECT_EQ(a11, t.FindItemByKindAndValue(4, 7)) << "the value counts at the root level only";
}

// Who owns an object depends on the tree's type as well as on the item's kind: a dataset is freed
// by the Data tree but left alone by the Global tree.
TEST(NxdTreeView, DeletingFreesWhatEachKindOwns) {
  struct Case {
    int treeType;
    int kind;
    bool freed;
  } cases[] = {
      {kTreeApplications, kTreeKindForm, true},   {kTreeApplications, kTreeKindScript, true},
      {kTreeGlobal, kTreeKindDataset, false},     {kTreeData, kTreeKindDataset, true},
      {kTreeGlobal, kTreeKindDataObject, true},   {kTreeGlobal, kTreeKindColumn, false},
      {kTreeWebService, kTreeKindWebService, false},
  };
  Fixture x;
  CNxdTreeView& t = x.t();
  for (const Case& c : cases) {
    // The type is set while the tree is empty, so insertion and deletion of a row's items run
    // under the same ownership rule.
    t.SetTreeType(c.treeType);
    x.stand.model.freed.clear();
    int object = 0, groupObject = 0;
    HTREEITEM group = t.InsertItem(L"group", kTreeKindDataGroup, 0, nullptr, nullptr, &groupObject);
    HTREEITEM item = t.InsertItem(L"item", c.kind, 0, group, nullptr, &object);
    ASSERT_EQ(c.kind, t.GetItemKind(item));
    t.DeleteItemTree(group);
    // The order matters: the item is freed before its group, so an object may still refer to its
    // parent's object while it is being freed. The group's object is freed in each row.
    std::vector<std::pair<int, void*>> expected;
    if (c.freed) expected.push_back({c.kind, &object});
    expected.push_back({kTreeKindDataGroup, &groupObject});
    EXPECT_EQ(expected, x.stand.model.freed) << "tree type " << c.treeType << " kind " << c.kind;
    // Also makes sure that no item is carried over into the next row's tree type.
    EXPECT_EQ(0u, t.GetTreeCtrl().GetCount());
  }
  // A plain file (a script under a "file" group) frees its file record.
  t.SetTreeType(kTreeApplications);
  x.stand.model.freed.clear();
  int file = 0;
  HTREEITEM group = x.t().InsertItem(L"Files", 0, 0, nullptr, nullptr, &x.files);
  x.t().InsertItem(L"a.txt", kTreeKindScript, 0, group, nullptr, &file);
  x.t().DeleteAllItems();
  // The model is told kTreeKindFile although the item was inserted with the script image, so the
  // file is freed by its final kind.
  EXPECT_EQ((std::vector<std::pair<int, void*>>{{kTreeKindFile, &file}, {kTreeKindGroup, &x.files}}),
            x.stand.model.freed);
}

// The owner hears of the tree through messages. A selection change carries the tree type and the
// view, an activation carries the kind with the tree type and the item, and an expansion change
// carries the item.
TEST(NxdTreeView, ReportsActivationSelectionExpansionAndFocus) {
  Fixture x;
  CNxdTreeView& t = x.t();
  MessageSink owner;
  // The owner has to be known before the tree is used, or the reports of the steps below would not
  // reach the sink.
  t.SetOwner(owner.hwnd);
  t.SetTreeType(kTreeGlobal);
  HTREEITEM group = t.InsertItem(L"Datasets", kTreeKindDataGroup, -1, nullptr, nullptr, nullptr);
  HTREEITEM ds = t.InsertItem(L"ds1", kTreeKindDataset, 0, group, nullptr, nullptr);
  // The group must be open for the later step: the Left key collapses an open item, while on a
  // closed root it would change nothing.
  t.ExpandItem(group, TRUE);
  t.GetTreeCtrl().SelectItem(ds);
  const MessageSink::Message* sel = owner.WaitFor(WM_NXDTREE_SELCHANGED);
  ASSERT_NE(nullptr, sel);
  EXPECT_EQ((WPARAM)kTreeGlobal, sel->wParam);
  EXPECT_EQ((LPARAM)&t, sel->lParam);

  t.SetFocus();
  vqtest::PumpFor(50);
  ASSERT_FALSE(x.stand.frame.activeTrees.empty());
  EXPECT_EQ(&t, x.stand.frame.activeTrees.back());
  vqtest::PostKey(t.m_hWnd, VK_RETURN);
  const MessageSink::Message* act = owner.WaitFor(WM_NXDTREE_ACTIVATE);
  ASSERT_NE(nullptr, act);
  // Two numbers share wParam: the kind sits above bit 16 and the tree type below it, so a receiver
  // has to split them before use.
  EXPECT_EQ((WPARAM)((kTreeKindDataset << 16) | kTreeGlobal), act->wParam);
  EXPECT_EQ((LPARAM)ds, act->lParam);

  // Collapsing by the keyboard reports the item.
  t.GetTreeCtrl().SelectItem(group);
  vqtest::PostKey(t.m_hWnd, VK_LEFT);
  const MessageSink::Message* exp = owner.WaitFor(WM_NXDTREE_EXPANDED);
  ASSERT_NE(nullptr, exp);
  EXPECT_EQ((WPARAM)group, exp->wParam);

  // The focus leaves for another window: no tree is active.
  CWnd other;
  // The window is created visible, since the focus has to have somewhere real to go.
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), L"other", WS_POPUP | WS_VISIBLE, 500, 60, 100, 100, nullptr,
                             nullptr));
  other.SetFocus();
  vqtest::PumpFor(50);
  // Losing the focus is reported as a null tree, so the last entry changes from this tree to null.
  EXPECT_EQ(nullptr, x.stand.frame.activeTrees.back());
  other.DestroyWindow();
}

// Whether an item can be dragged depends on its kind, its group's type, the tree's type and what
// the active document accepts. The frame's fields are changed one at a time to show which
// condition decides.
TEST(NxdTreeView, DragStartFollowsTheKindAndPlaceRules) {
  Fixture x;
  CNxdTreeView& t = x.t();
  // Only the address matters: the dataset's parent form carries it as its object, and the frame
  // names its active form by the same address.
  int formRecord = 0;
  HTREEITEM forms = t.InsertItem(L"Forms", 0, 0, nullptr, nullptr, &x.forms);
  HTREEITEM form = t.InsertItem(L"Form1", kTreeKindForm, 0, forms, nullptr, &formRecord);
  HTREEITEM dataset = t.InsertItem(L"ds", kTreeKindDataset, 0, form, nullptr, nullptr);
  HTREEITEM js = t.InsertItem(L"Scripts", 0, 1, nullptr, nullptr, &x.scripts);
  HTREEITEM script = t.InsertItem(L"a.js", kTreeKindScript, 0, js, nullptr, nullptr);
  HTREEITEM strayScript = t.InsertItem(L"b.js", kTreeKindScript, 0, forms, nullptr, nullptr);
  HTREEITEM service = t.InsertItem(L"svc", kTreeKindWebService, 0, nullptr, nullptr, nullptr);
  FakeFrame& frame = x.stand.frame;

  EXPECT_TRUE(t.CanDragItem(form));
  EXPECT_FALSE(t.CanDragItem(forms)) << "groups are not dragged";
  EXPECT_TRUE(t.CanDragItem(script));
  EXPECT_FALSE(t.CanDragItem(strayScript)) << "a script only from a \"js\" group";
  frame.datasetDrop = TRUE;
  EXPECT_FALSE(t.CanDragItem(dataset)) << "its form is not the active window";
  // Both conditions hold from here on: the document takes datasets and the dataset's own form is
  // active. Taking back the first one is enough to refuse again.
  frame.activeForm = &formRecord;
  EXPECT_TRUE(t.CanDragItem(dataset));
  frame.datasetDrop = FALSE;
  EXPECT_FALSE(t.CanDragItem(dataset)) << "the active document takes no dataset";
  EXPECT_FALSE(t.CanDragItem(service));
  frame.serviceDrop = TRUE;
  EXPECT_TRUE(t.CanDragItem(service));
  // The same script in the same group may now be dragged, because only the tree's type has
  // changed.
  t.SetTreeType(kTreeData);
  EXPECT_TRUE(t.CanDragItem(strayScript)) << "the group rule is the Applications tree's";
}

// The text has a fixed length with numbers padded by zeros, so its parts are found by position.
// Resolving it then checks process, view, item and kind against the live trees.
TEST(NxdTreeView, TheDragTextNamesProcessViewItemAndKindAndIsCheckedOnResolve) {
  TreeItemDragText text;
  text.processId = 77;
  text.viewId = 3;
  text.item = 1234;
  text.kind = 7;
  CString s = text.Format();
  ASSERT_EQ(TreeItemDragText::kLength, s.GetLength());
  // The item's field ends at position 39 and the kind takes the last two characters, so 1234 is
  // read with its leading zeros and kind 7 as "07".
  EXPECT_EQ(CString(L"0000001234"), s.Mid(30, 10));
  EXPECT_EQ(CString(L"07"), s.Right(2));
  TreeItemDragText back;
  ASSERT_EQ(1, back.Parse(s));
  EXPECT_EQ(77u, back.processId);
  EXPECT_EQ(1234u, back.item);
  EXPECT_EQ(7, back.kind);
  // Item handles of this machine's width fit.
  text.item = 0xFFFFFFFFFFFFFFFFull;
  // The largest 64-bit value is 18446744073709551615, which takes 20 decimal digits; a narrower
  // field would cut the handle and point to another item.
  ASSERT_EQ(1, back.Parse(text.Format()));
  EXPECT_EQ(0xFFFFFFFFFFFFFFFFull, back.item);

  Fixture x;
  Fixture other;
  CNxdTreeView& t = x.t();
  HTREEITEM group = t.InsertItem(L"Forms", 0, 0, nullptr, nullptr, &x.forms);
  HTREEITEM form = t.InsertItem(L"Form1", kTreeKindForm, 0, group, nullptr, nullptr);
  // A real item with a valid handle, but in the other fixture's tree, so only a check of which
  // tree owns it can refuse it.
  HTREEITEM foreign = other.t().InsertItem(L"Form2", kTreeKindForm, 0, nullptr, nullptr, nullptr);
  TreeDragSource src;
  ASSERT_EQ(1, CNxdTreeView::ResolveDragText(t.MakeDragText(form), src));
  EXPECT_EQ(&t, src.view);
  EXPECT_EQ(form, src.item);
  EXPECT_EQ(kTreeKindForm, src.kind);

  // Builds a well-formed text from chosen parts. It passes the parser, so the refusal comes from
  // the check of the one part that is wrong.
  auto forged = [&](DWORD pid, DWORD view, HTREEITEM item, int kind) {
    TreeItemDragText f;
    f.processId = pid;
    f.viewId = view;
    f.item = (ULONGLONG)(UINT_PTR)item;
    f.kind = kind;
    return f.Format();
  };
  const DWORD me = ::GetCurrentProcessId();
  struct Case {
    CString text;
    const char* why;
  } refused[] = {
      {forged(me + 1, t.GetDragId(), form, 1), "another process"},
      {forged(me, 999999, form, 1), "no such view"},
      {forged(me, t.GetDragId(), foreign, 1), "an item of another tree"},
      {forged(me, t.GetDragId(), (HTREEITEM)(UINT_PTR)0x1234, 1), "no item at all"},
      {forged(me, t.GetDragId(), form, 7), "a kind the item does not have"},
      {t.MakeDragText(form).Left(22), "the old short layout"},
      {CString(L"00000000x0") + t.MakeDragText(form).Mid(10), "not digits"},
  };
  // A tree item handle is a pointer inside the control, so a number such as 0x1234 must be turned
  // down by comparing it with known items, before the control is asked about it.
  for (const Case& c : refused) EXPECT_EQ(0, CNxdTreeView::ResolveDragText(c.text, src)) << c.why;

  // Dropped data without a terminator inside its block is refused.
  COleDataSource data;
  CString good = t.MakeDragText(form);
  // GetLength leaves out the terminator, so the block holds exactly the characters and no closing
  // zero.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, good.GetLength() * sizeof(wchar_t));
  memcpy(::GlobalLock(block), good.GetString(), good.GetLength() * sizeof(wchar_t));
  ::GlobalUnlock(block);
  // The data source takes over the block here, so the test does not free it.
  data.CacheGlobalData(CNxdTreeView::DragFormat(), block);
  COleDataObject object;
  object.Attach(data.GetDataObject(), TRUE);
  EXPECT_EQ(0, CNxdTreeView::ResolveDragData(&object, src));
}

// A tree that takes drops of any resolved item and keeps what it got.
class CTakingTree : public CNxdTreeView {
  DECLARE_DYNCREATE(CTakingTree)
 public:
  std::vector<TreeDragSource> dropped;

 protected:
  // Ignores the source, the target and the keys, so the receiving tree refuses nothing and the
  // test sees whatever identity arrives.
  DROPEFFECT DropEffectFor(const TreeDragSource&, HTREEITEM, DWORD) override { return DROPEFFECT_MOVE; }
  // Does not call the base class, so the drop stays in this list and is not handed on to the
  // frame.
  void OnTreeItemDrop(const TreeDragSource& src, HTREEITEM, BOOL) override { dropped.push_back(src); }
};
IMPLEMENT_DYNCREATE(CTakingTree, CNxdTreeView)

TEST(NxdTreeViewDrag, ARealDragMovesAFormOntoAnotherFormGroupOfTheTree) {
  // Two drags of the same form: one onto a group of another type, which must have no effect, and
  // one onto a second form group, which must reach the frame exactly as dragged.
  Fixture x;
  CNxdTreeView& t = x.t();
  HTREEITEM formsA = t.InsertItem(L"FormsA", 0, 0, nullptr, nullptr, &x.forms);
  HTREEITEM form = t.InsertItem(L"Form1", kTreeKindForm, 0, formsA, nullptr, nullptr);
  HTREEITEM js = t.InsertItem(L"Scripts", 0, 1, nullptr, nullptr, &x.scripts);
  FakeGroup formsType{L"Form"};
  // This group's type is "Form" and the source group's is "form"; the drop is accepted, so the
  // types are compared without regard to letter case.
  HTREEITEM formsB = t.InsertItem(L"FormsB", 0, 2, nullptr, nullptr, &formsType);
  // The form must be visible, because the mouse starts at the place of its label on the screen.
  t.ExpandItem(formsA, TRUE);
  vqtest::PumpFor(200);

  // Onto the "js" group: refused, nothing handed on.
  std::thread input = DragWithRealInput(LabelPoint(t.GetTreeCtrl(), form), LabelPoint(t.GetTreeCtrl(), js));
  // The condition is never true, so messages are pumped for the full 2600 ms. A refused drop gives
  // no event to wait for, and the drag needs this thread's messages while the other thread moves
  // the mouse.
  vqtest::PumpUntil([&] { return false; }, 2600);
  // The thread must be joined before the variable is used again below: assigning to a std::thread
  // that is still joinable ends the program.
  input.join();
  vqtest::PumpFor(300);
  EXPECT_TRUE(x.stand.frame.drops.empty());

  input = DragWithRealInput(LabelPoint(t.GetTreeCtrl(), form), LabelPoint(t.GetTreeCtrl(), formsB));
  // Ends as soon as the drop is recorded; the 6000 ms only limit a drag that fails.
  bool dropped = vqtest::PumpUntil([&] { return !x.stand.frame.drops.empty(); }, 6000);
  input.join();
  vqtest::PumpFor(300);
  ASSERT_TRUE(dropped) << "the drop did not reach the explorer";
  const DropCall& call = x.stand.frame.drops.front();
  EXPECT_EQ(&t, call.tree);
  EXPECT_EQ(form, call.dragged);
  EXPECT_EQ(formsB, call.target);
  EXPECT_EQ(kTreeKindForm, call.kind);
  EXPECT_TRUE(call.move);
  // The drag state is back to idle and the frame's drag image is gone.
  EXPECT_EQ(nullptr, t.GetDragItem());
  EXPECT_EQ(-1, t.GetDragKind());
  EXPECT_EQ(nullptr, x.stand.frame.dragImage.image);
}

// The receiving tree gets only what the dragged data says. That it ends up with the source's view
// pointer and item handle shows that the text was resolved back to the live tree.
TEST(NxdTreeViewDrag, ARealDragBetweenTwoTreesCarriesTheItemsIdentity) {
  Stand stand;
  // The frames cover columns 60 to 360 and 560 to 860, so neither hides the label the mouse has to
  // reach in the other.
  TreeFrame<> source(CRect(60, 60, 360, 400), L"Source tree");
  TreeFrame<CTakingTree> target(CRect(560, 60, 860, 400), L"Target tree");
  ASSERT_TRUE(source.tree && target.tree);
  FakeGroup forms{L"form"};
  HTREEITEM group = source.tree->InsertItem(L"Forms", 0, 0, nullptr, nullptr, &forms);
  HTREEITEM form = source.tree->InsertItem(L"Form1", kTreeKindForm, 0, group, nullptr, nullptr);
  source.tree->ExpandItem(group, TRUE);
  HTREEITEM place = target.tree->InsertItem(L"Somewhere", 0, 0, nullptr, nullptr, nullptr);
  // Both trees have to be laid out and painted before the label positions are read for the mouse.
  vqtest::PumpFor(200);
  std::thread input = DragWithRealInput(LabelPoint(source.tree->GetTreeCtrl(), form),
                                        LabelPoint(target.tree->GetTreeCtrl(), place));
  bool dropped = vqtest::PumpUntil([&] { return !target.tree->dropped.empty(); }, 6000);
  input.join();
  vqtest::PumpFor(300);
  ASSERT_TRUE(dropped) << "the drop did not reach the second tree";
  const TreeDragSource& got = target.tree->dropped.front();
  EXPECT_EQ(source.tree, got.view);
  EXPECT_EQ(form, got.item);
  EXPECT_EQ(kTreeKindForm, got.kind);
  EXPECT_TRUE(stand.frame.drops.empty()) << "the source tree's own drop was not used";
}

}  // namespace

namespace {

// The trees over the project model's own records.
TEST(NxdProjectTreeModel, ReadsGroupTypesAndFreesTheRecords) {
  NxdProjectTreeModel model;
  Stand stand;
  // The model is set on the class, so one serves all the trees. It has to be in place before the
  // first insertion, which reads the group's type through it.
  CNxdTreeView::SetModel(&model);
  TreeFrame<> f(CRect(60, 60, 300, 300));
  // The records are created with new and handed to the tree's items. The model frees them together
  // with the items, so the test must not delete them or use them after DeleteAllItems.
  ProjectGroupItem* files = new ProjectGroupItem;
  files->m_strType = L"File";
  ProjectGroupItem* forms = new ProjectGroupItem;
  forms->m_strType = L"Form";
  HTREEITEM fileGroup = f.tree->InsertItem(L"Files", 0, 0, nullptr, nullptr, files);
  // The file record keeps its group's record as parent, which suits the order of deletion,
  // children first.
  HTREEITEM plain = f.tree->InsertItem(L"a.txt", kTreeKindScript, 0, fileGroup, nullptr, new ProjectFileItem(files));
  HTREEITEM formGroup = f.tree->InsertItem(L"Forms", 0, 1, nullptr, nullptr, forms);
  f.tree->InsertItem(L"Form1", kTreeKindForm, 0, formGroup, nullptr, new ProjectFormItem(forms));
  EXPECT_EQ(kTreeKindFile, f.tree->GetItemKind(plain));
  EXPECT_EQ(CString(L"Form"), f.tree->GetGroupTypeOf(formGroup));
  // The tree is emptied while the model is still set; items left until the frame is destroyed
  // would find no model to free their records.
  f.tree->DeleteAllItems();
  EXPECT_EQ(0u, f.tree->GetTreeCtrl().GetCount());
  // The model is a local variable and the class would keep its address after the test, so it is
  // cleared here.
  CNxdTreeView::SetModel(nullptr);
}

}  // namespace
