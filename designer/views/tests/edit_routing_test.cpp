// The Edit commands routed by the focused window's class, each class
// focused in turn; their enable rules; the edit-target setters; the data
// page commands; and the document windows' bookkeeping (Close All with a
// refusing window, Save, Rename, drop targets, the debug line).
#include <gtest/gtest.h>

#include <NxdDocumentWindows.h>
#include <mossglen/SciTE.h>

#include <algorithm>
#include <map>

#include "doc_fakes.h"
#include "views_test_util.h"

using namespace viewtest;
using namespace docfakes;

namespace {

// A script editor that keeps which Edit operation reached it.
class CLoggingSciTE : public CSciTE {
 public:
  void Copy() override { Log("sci:copy"); }
  void Cut() override { Log("sci:cut"); }
  void Delete() override { Log("sci:delete"); }
  void Paste() override { Log("sci:paste"); }
  void SelectAll() override { Log("sci:selectall"); }
  void Undo() override { Log("sci:undo"); }
  void Redo() override { Log("sci:redo"); }
};

// The windows each class of focus is given to, in one top-level window.
struct Surfaces {
  CWnd host;
  CLoggingSciTE editor;
  CEdit edit;
  CListCtrl list;
  CComboBox combo;
  CWnd grid, canvas, other;
  TreeFrame<> treeFrame{CRect(560, 40, 760, 240), L"Project tree"};
  Surfaces() {
    CSciTE::RegisterClasses();
    host.CreateEx(0, AfxRegisterWndClass(0), L"Edit surfaces", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 500, 400,
                  nullptr, nullptr);
    editor.Create(L"", WS_CHILD | WS_VISIBLE, CRect(5, 5, 240, 100), &host, 100);
    editor.Init(0);
    edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(250, 5, 480, 30), &host, 101);
    list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, CRect(5, 110, 240, 200), &host, 102);
    combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL, CRect(250, 40, 480, 200), &host, 103);
    LPCWSTR cls = AfxRegisterWndClass(0);
    grid.CreateEx(0, cls, L"grid", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 210, 100, 60, host.m_hWnd, (HMENU)104);
    canvas.CreateEx(0, cls, L"canvas", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 110, 210, 100, 60, host.m_hWnd, (HMENU)105);
    other.CreateEx(0, cls, L"other", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 220, 210, 100, 60, host.m_hWnd, (HMENU)106);
    NxdMarkFocusClass(grid.m_hWnd, kFocusDataGrid);
    NxdMarkFocusClass(canvas.m_hWnd, kFocusDesignCanvas);
    vqtest::PumpFor(50);
  }
  ~Surfaces() {
    host.DestroyWindow();
    AfxDeleteTempMaps();
  }
  HWND ComboEdit() { return ::GetWindow(combo.m_hWnd, GW_CHILD); }
};

struct Routing {
  std::vector<std::string> log;
  Surfaces s;
  FakeShell shell;
  NxdEditTargets targets{&shell};
  NxdEditRouter router{targets};
  NxdDocumentWindows windows{targets};
  CWnd formWnd;
  FakeView form{kDocForm, nullptr, L"C:\\p\\Form1.xml"};
  FakeDocFrame formFrame{&shell, &form};
  Routing() {
    LogTarget() = &log;
    shell.windows = &windows;
    formWnd.CreateEx(0, AfxRegisterWndClass(0), L"form view", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    form.hwnd = formWnd.m_hWnd;
    shell.children = {&formFrame};
    windows.AddChildFrame(&formFrame);
    targets.SetActiveFormFrame(&formFrame, &form);
  }
  ~Routing() {
    LogTarget() = nullptr;
    formWnd.DestroyWindow();
  }
  std::vector<std::string> RunAll(HWND focus) {
    ::SetFocus(focus);
    log.clear();
    for (NxdEditCommand c : {kEditCopy, kEditCut, kEditDelete, kEditPaste, kEditPasteInPlace, kEditSelectAll, kEditUndo,
                             kEditRedo})
      router.Run(c);
    return log;
  }
};

TEST(EditRouting, EachFocusClassReceivesTheCommandsOfTheTable) {
  Routing r;
  typedef std::vector<std::string> Log;
  EXPECT_EQ((Log{"sci:copy", "sci:cut", "sci:delete", "sci:paste", "sci:selectall", "sci:undo", "sci:redo"}),
            r.RunAll(r.s.editor.m_hWnd));
  EXPECT_EQ((Log{"tree:delete"}), r.RunAll(r.s.treeFrame.tree->m_hWnd));
  // A data list while the form shows its Design page: the dataset editor, but no Paste.
  r.form.page = 0;
  EXPECT_EQ((Log{"dataset:copy", "dataset:cut", "dataset:delete", "dataset:selectall", "dataset:undo",
                 "dataset:redo"}),
            r.RunAll(r.s.list.m_hWnd));
  r.form.page = 1;
  EXPECT_EQ((Log{"dataset:copy", "dataset:cut", "dataset:delete", "dataset:paste", "dataset:selectall",
                 "dataset:undo", "dataset:redo"}),
            r.RunAll(r.s.grid.m_hWnd));
  r.form.page = 5;
  EXPECT_EQ((Log{"dataobj:copy", "dataobj:cut", "dataobj:delete", "dataobj:paste", "dataobj:selectall",
                 "dataobj:undo", "dataobj:redo"}),
            r.RunAll(r.s.list.m_hWnd));
  EXPECT_EQ((Log{"design:copy", "design:cut", "design:delete", "design:paste0", "design:paste1", "design:selectall",
                 "design:undo", "design:redo"}),
            r.RunAll(r.s.canvas.m_hWnd));
  EXPECT_EQ((Log{}), r.RunAll(r.s.other.m_hWnd)) << "a window of no listed class";
  EXPECT_EQ((Log{}), r.RunAll(r.s.edit.m_hWnd)) << "edit controls get window messages";

  // The Global document: page 2 is its service-object list; Paste on page 1 reaches nothing.
  FakeView global(kDocGlobal, r.formWnd.m_hWnd);
  FakeDocFrame globalFrame(&r.shell, &global);
  r.shell.children = {&globalFrame};
  global.page = 2;
  EXPECT_EQ((Log{"service:copy", "service:cut", "service:delete", "service:paste", "service:selectall",
                 "service:undo", "service:redo"}),
            r.RunAll(r.s.list.m_hWnd));
  global.page = 1;
  EXPECT_EQ((Log{"dataset:copy", "dataset:cut", "dataset:delete", "dataset:selectall", "dataset:undo",
                 "dataset:redo"}),
            r.RunAll(r.s.list.m_hWnd));
  EXPECT_EQ((Log{}), r.RunAll(r.s.canvas.m_hWnd)) << "the design canvas needs a form frame";
  r.shell.children.clear();
  EXPECT_EQ((Log{}), r.RunAll(r.s.list.m_hWnd)) << "no active child";
}

TEST(EditRouting, EditFieldsDeleteTheNextCharacterAndSelectAllTheirText) {
  Routing r;
  struct Case {
    HWND field;
    const char* name;
  } fields[] = {{r.s.edit.m_hWnd, "edit"}, {r.s.ComboEdit(), "combo field"}};
  for (const Case& c : fields) {
    ASSERT_NE(nullptr, c.field);
    ::SetWindowTextW(c.field, L"abcdef");
    ::SetFocus(c.field);
    ::SendMessageW(c.field, EM_SETSEL, 2, 2);
    r.router.Run(kEditDelete);
    EXPECT_EQ(std::wstring(L"abdef"), vqtest::WindowText(c.field)) << c.name << ": the character after the caret";
    ::SendMessageW(c.field, EM_SETSEL, 0, 2);
    r.router.Run(kEditDelete);
    EXPECT_EQ(std::wstring(L"def"), vqtest::WindowText(c.field)) << c.name << ": the selection";
    r.router.Run(kEditSelectAll);
    DWORD start = 9, end = 9;
    ::SendMessageW(c.field, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    EXPECT_EQ(0u, start) << c.name;
    EXPECT_EQ(3u, end) << c.name;
    EXPECT_TRUE(r.router.IsEnabled(kEditDelete)) << c.name;
    EXPECT_TRUE(r.router.IsEnabled(kEditCopy)) << c.name << ": with a selection";
  }
}

TEST(EditRouting, EnableRulesFollowTheSlotsAndTheFocus) {
  Routing r;
  // A read-only script editor with a selection: Copy on, Cut and Delete off.
  r.s.editor.SetText(L"hello world");
  r.s.editor.SetSel(0, 5);
  r.s.editor.SetReadOnly(TRUE);
  r.targets.SetActiveEditor(&r.s.editor);
  ::SetFocus(r.s.editor.m_hWnd);
  EXPECT_TRUE(r.router.IsEnabled(kEditCopy));
  EXPECT_FALSE(r.router.IsEnabled(kEditCut));
  EXPECT_FALSE(r.router.IsEnabled(kEditDelete));
  r.s.editor.SetReadOnly(FALSE);
  EXPECT_TRUE(r.router.IsEnabled(kEditCut));
  r.s.editor.SetSel(3, 3);
  EXPECT_FALSE(r.router.IsEnabled(kEditCopy)) << "no selection";

  // The project tree: only Delete, and only for forms, scripts and web-service items.
  // (the editor gives up its slot when the focus leaves it for the tree)
  r.targets.SetActiveEditor(nullptr);
  r.targets.SetActiveTree(r.s.treeFrame.tree);
  ::SetFocus(r.s.treeFrame.tree->m_hWnd);
  for (NxdEditCommand c : {kEditCopy, kEditCut, kEditPaste, kEditSelectAll, kEditUndo, kEditRedo})
    EXPECT_FALSE(r.router.IsEnabled(c)) << "command " << c;
  for (int kind : {1, 2, 7, 37}) {
    r.shell.treeKind = kind;
    EXPECT_TRUE(r.router.IsEnabled(kEditDelete)) << "kind " << kind;
  }
  for (int kind : {0, 4, 45, -1}) {
    r.shell.treeKind = kind;
    EXPECT_FALSE(r.router.IsEnabled(kEditDelete)) << "kind " << kind;
  }

  // A read-only form view: Copy by the view, Cut, Delete and Paste off.
  r.targets.m_tree = nullptr;
  ::SetFocus(r.s.other.m_hWnd);
  r.form.readOnly = TRUE;
  EXPECT_TRUE(r.router.IsEnabled(kEditCopy));
  EXPECT_FALSE(r.router.IsEnabled(kEditCut));
  EXPECT_FALSE(r.router.IsEnabled(kEditDelete));
  EXPECT_FALSE(r.router.IsEnabled(kEditPaste));
  EXPECT_FALSE(r.router.IsEnabled(kEditPasteInPlace));
  r.form.readOnly = FALSE;
  EXPECT_TRUE(r.router.IsEnabled(kEditPasteInPlace));
  r.form.canCopy = FALSE;
  EXPECT_FALSE(r.router.IsEnabled(kEditCopy));
  // Undo and Redo follow the focused window: the design canvas says no undo, a redo.
  ::SetFocus(r.s.canvas.m_hWnd);
  EXPECT_FALSE(r.router.IsEnabled(kEditUndo));
  EXPECT_TRUE(r.router.IsEnabled(kEditRedo));

  // While all documents close, everything is off.
  r.form.canCopy = TRUE;
  ::SetFocus(r.s.edit.m_hWnd);
  r.windows.SetClosingAll(TRUE);
  for (NxdEditCommand c : {kEditCopy, kEditCut, kEditDelete, kEditPaste, kEditPasteInPlace, kEditSelectAll,
                           kEditUndo, kEditRedo})
    EXPECT_FALSE(r.router.IsEnabled(c)) << "command " << c;
  EXPECT_TRUE(r.form.closing) << "the views' own marks are set too";
  r.windows.SetClosingAll(FALSE);
  EXPECT_TRUE(r.router.IsEnabled(kEditDelete));
}

TEST(EditTargets, SettersClearWhatTheNewTargetMakesStale) {
  FakeShell shell;
  NxdEditTargets t(&shell);
  FakeView formView(kDocForm, (HWND)1), globalView(kDocGlobal, (HWND)2);
  FakeDocFrame form(&shell, &formView), global(&shell, &globalView);
  CSciTE sci;  // an editor object without a window: only its address matters here
  CWnd treeWnd;
  struct FakeGrid : INxdDataGrid {
    HWND GetHwnd() const override { return (HWND)3; }
    int GetSelectedCount() override { return 0; }
    int GetRowCount() override { return 0; }
  } gridWnd;
  CSciTE* editor = &sci;
  auto fill = [&] {
    t.m_editor = editor;
    t.m_grid = &gridWnd;
    t.m_list = (HWND)4;
  };
  // A form on its Dataset page keeps the grid and list; on the Design page they go.
  for (int page : {1, 4, 5, 0}) {
    t.SetActiveFormFrame(nullptr, nullptr);
    formView.page = page;
    fill();
    t.SetActiveFormFrame(&form, &formView);
    bool kept = page != 0;
    EXPECT_EQ(kept, t.m_grid != nullptr) << "page " << page;
    EXPECT_EQ(kept, t.m_list != nullptr) << "page " << page;
    EXPECT_EQ(editor, t.m_editor) << "the editor stays with a form";
  }
  // A second identical call clears nothing.
  fill();
  int resets = shell.toolboxResets;
  t.SetActiveFormFrame(&form, &formView);
  EXPECT_EQ(&gridWnd, t.m_grid);
  EXPECT_EQ(resets + 1, shell.toolboxResets) << "it only puts the toolbox back to its pointer";
  // No form: the design state goes off and editor, grid and list are cleared.
  shell.designActive = TRUE;
  t.SetActiveFormFrame(nullptr, nullptr);
  EXPECT_FALSE(shell.designActive);
  EXPECT_EQ(nullptr, t.m_editor);
  EXPECT_EQ(nullptr, t.m_grid);
  EXPECT_EQ(nullptr, t.m_list);
  // The Global pair replaces the form pair.
  t.SetActiveFormFrame(&form, &formView);
  t.SetActiveGlobalFrame(&global, &globalView);
  EXPECT_EQ(nullptr, t.m_formView);
  EXPECT_EQ(&globalView, t.m_globalView);
  // Focusing a grid clears editor, tree, list and the script pair, not the document pair.
  t.SetActiveFormFrame(&form, &formView);
  fill();
  t.m_tree = &treeWnd;
  t.m_grid = nullptr;
  t.SetActiveGrid(&gridWnd);
  EXPECT_EQ(nullptr, t.m_editor);
  EXPECT_EQ(nullptr, t.m_tree);
  EXPECT_EQ(nullptr, t.m_list);
  EXPECT_EQ(&formView, t.m_formView);
  // A new editor retargets the visible Find or Replace dialog.
  t.SetActiveEditor(editor);
  EXPECT_EQ(editor, shell.retargeted);
  EXPECT_EQ(nullptr, t.m_grid);
}

TEST(DataPageCommands, ViewAndSortGoToTheFocusedListAndSettingsStartAtOne) {
  Routing r;
  NxdDataListSettings settings;
  EXPECT_EQ(1, settings.serviceBig);
  EXPECT_EQ(1, settings.dataObjectByOrder);
  NxdDataPageCommands pages(r.targets, settings);
  ::SetFocus(r.s.list.m_hWnd);
  r.form.page = 1;
  EXPECT_TRUE(pages.IsChecked(kDataViewBigIcon));
  pages.Run(kDataViewSmallIcon);
  EXPECT_EQ(0, settings.datasetBig);
  EXPECT_EQ(1, r.shell.optionsSaves) << "written at once";
  EXPECT_TRUE(pages.IsChecked(kDataViewSmallIcon));
  r.form.page = 5;
  pages.Run(kDataSortByName);
  EXPECT_EQ(0, settings.dataObjectByOrder);
  EXPECT_EQ(1, settings.serviceByOrder);
  EXPECT_EQ(1, settings.datasetByOrder);
  EXPECT_EQ((std::vector<std::string>{"dataset:small", "dataobj:byname"}), r.log);
  // The dataset commands need a dataset editor with exactly one dataset selected.
  EXPECT_FALSE(pages.IsEnabled(kDataEditXPath)) << "not the dataset page";
  r.form.page = 1;
  EXPECT_TRUE(pages.IsEnabled(kDataEditXPath));
  r.form.dataset.current = FALSE;
  EXPECT_FALSE(pages.IsEnabled(kDataAddPivot)) << "two datasets selected";
  r.log.clear();
  pages.Run(kDataAddPivot);
  pages.Run(kDataEditPivot);
  EXPECT_EQ((std::vector<std::string>{"dataset:addpivot", "dataset:editpivot"}), r.log);
  // Focus in a grid, not a list: nothing.
  ::SetFocus(r.s.grid.m_hWnd);
  r.log.clear();
  pages.Run(kDataViewBigIcon);
  EXPECT_TRUE(r.log.empty());
  EXPECT_EQ(0, settings.datasetBig);
  EXPECT_TRUE(pages.IsChecked(kDataSortByName)) << "without a page the value counts as 0";
}

TEST(DocumentWindows, CloseAllStopsAtTheRefusingWindowAndKeepsTheRest) {
  FakeShell shell;
  NxdEditTargets t(&shell);
  NxdDocumentWindows w(t);
  shell.windows = &w;
  FakeView v1(kDocForm, (HWND)11), v2(kDocForm, (HWND)12), v3(kDocScript, (HWND)13);
  v1.modified = v2.modified = v3.modified = TRUE;
  FakeDocFrame f1(&shell, &v1), f2(&shell, &v2, 0), f3(&shell, &v3);
  for (FakeDocFrame* f : {&f1, &f2, &f3}) w.AddChildFrame(f);
  shell.children = {&f1, &f2, &f3};
  t.SetActiveFormFrame(&f1, &v1);
  EXPECT_EQ(0, w.CloseAllDocuments());
  EXPECT_TRUE(f1.destroyed);
  EXPECT_FALSE(f2.destroyed);
  EXPECT_FALSE(f3.destroyed);
  EXPECT_EQ(&f2, shell.GetActiveChild());
  EXPECT_EQ(&v2, shell.boundProperty) << "the property bar is bound to the refusing form";
  EXPECT_FALSE(w.IsClosingAll());
  EXPECT_FALSE(v2.closing);
  EXPECT_EQ((std::vector<INxdDocFrame*>{&f2, &f3}), w.OpenFrames());
  // With consent all go.
  f2.answer = 1;
  EXPECT_EQ(1, w.CloseAllDocuments());
  EXPECT_TRUE(w.OpenFrames().empty());
  // A refusing script window unbinds the property bar.
  FakeDocFrame f4(&shell, &v3, 0);
  w.AddChildFrame(&f4);
  shell.children = {&f4};
  EXPECT_EQ(0, w.CloseAllDocuments());
  EXPECT_EQ(nullptr, shell.boundProperty);
}

// A value still in the property bar's editor goes in before the first
// question, while the views still take edits; one the view refuses stops
// the close before anything is asked or marked as closing.
TEST(DocumentWindows, CloseAllAppliesThePropertyBarsEditBeforeItAsks) {
  struct AskingFrame : FakeDocFrame {
    using FakeDocFrame::FakeDocFrame;
    int QueryClose() override {
      Log("ask");
      return answer;
    }
  };
  const struct {
    const char* name;
    bool refused;
    std::vector<std::string> log;
  } cases[] = {
      {"applied", false, {"bar:apply", "ask"}},
      {"refused", true, {"bar:apply"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    LogTarget() = &log;
    FakeShell shell;
    shell.barRefuses = c.refused;
    NxdEditTargets t(&shell);
    NxdDocumentWindows w(t);
    shell.windows = &w;
    FakeView v1(kDocForm, (HWND)11);
    AskingFrame f1(&shell, &v1, 0);
    w.AddChildFrame(&f1);
    shell.children = {&f1};
    EXPECT_EQ(0, w.CloseAllDocuments());
    EXPECT_EQ(c.log, log);
    EXPECT_FALSE(f1.destroyed);
    EXPECT_FALSE(w.IsClosingAll());
    LogTarget() = nullptr;
  }
}

TEST(DocumentWindows, SaveRenameFindReadOnlyDropTargetsAndTheDebugLine) {
  FakeShell shell;
  NxdEditTargets t(&shell);
  NxdDocumentWindows w(t);
  shell.windows = &w;
  CWnd wnd;
  wnd.CreateEx(0, AfxRegisterWndClass(0), L"view", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  FakeView form(kDocForm, wnd.m_hWnd, L"C:\\P\\Form1.xml"), global(kDocGlobal, wnd.m_hWnd);
  form.second = L"C:\\P\\Form1.js";
  global.second = L"C:\\P\\start.xml";
  FakeDocFrame ff(&shell, &form), gf(&shell, &global);
  w.AddChildFrame(&ff);
  w.AddChildFrame(&gf);

  // Rename from the tree with no document open.
  shell.children.clear();
  EXPECT_FALSE(w.CanRename());
  t.SetActiveTree(&wnd);
  shell.treeKind = kTreeKindForm;
  EXPECT_TRUE(w.CanRename());
  shell.treeKind = kTreeKindDataset;
  EXPECT_FALSE(w.CanRename());
  shell.project = FALSE;
  shell.treeKind = kTreeKindForm;
  EXPECT_FALSE(w.CanRename()) << "no project";
  shell.project = TRUE;

  // Save takes the path also when the save failed; the Global document its file.
  shell.children = {&ff};
  t.SetActiveFormFrame(&ff, &form);
  EXPECT_FALSE(w.CanSave());
  form.modified = TRUE;
  EXPECT_TRUE(w.CanSave());
  EXPECT_EQ(CString(L"C:\\P\\Form1.xml"), w.Save());
  EXPECT_EQ(1, form.saves);
  shell.children = {&gf};
  EXPECT_EQ(CString(L"C:\\P\\start.xml"), w.Save());
  EXPECT_FALSE(w.SaveAll()) << "the changed form was not written";
  EXPECT_EQ(2, form.saves);
  EXPECT_EQ(2, global.saves);
  form.saveWorks = TRUE;
  EXPECT_TRUE(w.SaveAll()) << "the unchanged Global document not written loses nothing";

  EXPECT_EQ(&ff, w.FindOpenFrame(L"c:\\p\\FORM1.JS"));
  EXPECT_EQ(&gf, w.FindOpenFrame(L"C:\\p\\Start.xml"));
  EXPECT_EQ(nullptr, w.FindOpenFrame(L"C:\\P\\Other.xml"));

  // Drop targets by page, and never while closing.
  shell.designActive = FALSE;
  struct Case {
    int page;
    BOOL dataset, object;
  } pages[] = {{0, TRUE, TRUE}, {1, TRUE, TRUE}, {2, FALSE, FALSE}, {3, FALSE, FALSE}, {4, FALSE, TRUE}};
  for (const Case& c : pages) {
    form.page = c.page;
    EXPECT_EQ(c.dataset, w.IsDatasetDropTarget()) << "page " << c.page;
    EXPECT_EQ(c.object, w.IsObjectDropTarget()) << "page " << c.page;
  }
  w.SetClosingAll(TRUE);
  EXPECT_FALSE(w.IsObjectDropTarget());
  w.SetClosingAll(FALSE);

  // A debug session: every window read-only, and one opened now too; its
  // end gives each window its own state back (a form held elsewhere stays
  // read-only).
  global.readOnly = TRUE;
  w.SetAllReadOnly(TRUE);
  EXPECT_TRUE(form.readOnly && global.readOnly);
  w.SetAllReadOnly(FALSE);
  EXPECT_FALSE(form.readOnly);
  EXPECT_TRUE(global.readOnly);
  global.readOnly = FALSE;
  FakeView late(kDocForm, wnd.m_hWnd);
  w.ApplyDebugReadOnly(&late);
  EXPECT_FALSE(late.readOnly);
  w.SetDebugState(200);
  w.SetAllReadOnly(TRUE);
  late.readOnly = TRUE;  // its own lock failed
  w.ApplyDebugReadOnly(&late);
  EXPECT_TRUE(late.readOnly);
  w.SetAllReadOnly(FALSE);
  EXPECT_FALSE(form.readOnly || global.readOnly);
  EXPECT_TRUE(late.readOnly);  // not one of the frames: left as it is
  w.SetDebugState(0);

  // The debug line: the page, read-only, the old mark removed.
  EXPECT_EQ(7, NxdDocumentWindows::DebugTopLine(10));
  EXPECT_EQ(1, NxdDocumentWindows::DebugTopLine(2));
  EXPECT_EQ(&form, w.ShowDebugLineIn(&ff, 12));
  EXPECT_EQ(3, form.page);
  EXPECT_EQ(12, form.markedLine);
  EXPECT_EQ(&global, w.ShowDebugLineIn(&gf, 4));
  EXPECT_EQ(1, global.page);
  EXPECT_EQ(-1, form.markedLine) << "the earlier mark is removed";
  EXPECT_EQ(4, w.GetDebugLine());
  wnd.DestroyWindow();
}

}  // namespace

namespace {

// A template whose answer the test chooses.
class CAnswerTemplate : public CMultiDocTemplate {
 public:
  CAnswerTemplate(Confidence answer, int* asked)
      : CMultiDocTemplate(0, RUNTIME_CLASS(CDocument), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CView)),
        answer(answer), asked(asked) {}
  Confidence MatchDocType(LPCWSTR path, CDocument*& match) override {
    match = nullptr;
    (*asked)++;
    lastPath = path;
    return answer;
  }
  Confidence answer;
  int* asked;
  CString lastPath;
};

TEST(DocumentWindows, TheBestMatchingTemplateIsChosenAndTheHighestEndsTheSearch) {
  int asked = 0;
  auto* foreign = new CAnswerTemplate(CDocTemplate::yesAttemptForeign, &asked);
  auto* native = new CAnswerTemplate(CDocTemplate::yesAttemptNative, &asked);
  auto* open = new CAnswerTemplate(CDocTemplate::noAttempt, &asked);
  auto* after = new CAnswerTemplate(CDocTemplate::yesAttemptNative, &asked);
  for (CDocTemplate* t : {(CDocTemplate*)foreign, (CDocTemplate*)native, (CDocTemplate*)open, (CDocTemplate*)after})
    AfxGetApp()->AddDocTemplate(t);
  EXPECT_EQ(native, NxdFindDocTemplate(L"sxml")) << "the first of the best";
  EXPECT_EQ(CString(L"a.sxml"), native->lastPath);
  EXPECT_EQ(4, asked);
  asked = 0;
  open->answer = CDocTemplate::yesAlreadyOpen;
  EXPECT_EQ(open, NxdFindDocTemplate(L"js"));
  EXPECT_EQ(3, asked) << "the templates after the highest answer are not asked";
  for (CAnswerTemplate* t : {foreign, native, open, after}) t->answer = CDocTemplate::noAttempt;
  EXPECT_EQ(nullptr, NxdFindDocTemplate(L"ds"));
}

}  // namespace
