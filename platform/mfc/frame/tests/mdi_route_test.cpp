// The MDI frame, its children and the full command route: view, document,
// template, child frame, MDI frame, application; menu update through the
// route, idle update of status-bar panes, accelerators, menu prompts, shared
// menus, titles and closing with a document that refuses.
#include <gtest/gtest.h>
#include "frame_test_util.h"
#include <functional>
#include <map>

using namespace frametest;

namespace {

// A document that takes part in the command route and decides by a flag whether it may be closed.
// Its counters let the tests see how often it was asked and whether it was really deleted.
class CRouteDoc : public CDocument {
  DECLARE_DYNCREATE(CRouteDoc)
 public:
  // Read by SaveModified at each request to close. A test that sets it must clear it before the
  // frame can go; TearDown does so for the documents of FormTemplate.
  BOOL refuseClose = FALSE;
  int saveAsks = 0;
  // Raised in the constructor and lowered in the destructor, so 0 after a test means that no
  // document outlived its frames.
  static int alive;
  CRouteDoc() { alive++; }
  ~CRouteDoc() override { alive--; }
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    NoteAsked(L"doc", id, code, info);
    return CDocument::OnCmdMsg(id, code, extra, info);
  }
  // Answers from the flag alone, without the base class, so no prompt can block the run, even for
  // a modified document.
  BOOL SaveModified() override {
    saveAsks++;
    return !refuseClose;
  }

 protected:
  afx_msg void OnDoc() { Note(L"doc"); }
  DECLARE_MESSAGE_MAP()
};
int CRouteDoc::alive = 0;
IMPLEMENT_DYNCREATE(CRouteDoc, CDocument)
BEGIN_MESSAGE_MAP(CRouteDoc, CDocument)
  ON_COMMAND(ID_R_DOC, &CRouteDoc::OnDoc)
  ON_COMMAND(ID_R_ALL, &CRouteDoc::OnDoc)
  ON_COMMAND(ID_R_DOC_CHILD_APP, &CRouteDoc::OnDoc)
END_MESSAGE_MAP()

class CRouteView : public CView {
  DECLARE_DYNCREATE(CRouteView)
 public:
  // Counts the calls of OnInitialUpdate; opening a document must bring it to exactly 1.
  int initialUpdates = 0;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    NoteAsked(L"view", id, code, info);
    return CView::OnCmdMsg(id, code, extra, info);
  }
  void OnInitialUpdate() override {
    initialUpdates++;
    CView::OnInitialUpdate();
  }

 protected:
  afx_msg void OnView() { Note(L"view"); }
  afx_msg BOOL OnCopy(UINT) {
    Note(L"view");
    return FALSE;  // routing goes on
  }
  afx_msg void OnKeyChild() { Note(L"key-child"); }
  // Leaves a trace that should not appear: ID_U_OFF is disabled by its update handler, so its
  // accelerator must not get this far.
  afx_msg void OnDisabled() { Note(L"disabled ran"); }
  // Does nothing, but its map entry gives the three range ids a command handler; their state then
  // depends on OnUpdateRange.
  afx_msg void OnRange(UINT) {}
  afx_msg void OnUpdateOn(CCmdUI* ui) { ui->Enable(TRUE); }
  afx_msg void OnUpdateOff(CCmdUI* ui) { ui->Enable(FALSE); }
  // One handler serves the whole range and tells the items apart by id: of 33024, 33025 and 33026
  // just the middle one is disabled.
  afx_msg void OnUpdateRange(CCmdUI* ui) { ui->Enable(ui->m_nID != ID_U_RANGE_MID); }
  afx_msg void OnUpdateLine(CCmdUI* ui) { ui->SetText(L"Ln 7"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteView, CView)
BEGIN_MESSAGE_MAP(CRouteView, CView)
  ON_COMMAND(ID_R_VIEW, &CRouteView::OnView)
  ON_COMMAND(ID_R_ALL, &CRouteView::OnView)
  ON_COMMAND_EX(ID_EDIT_COPY, &CRouteView::OnCopy)
  ON_COMMAND(ID_K_CHILD, &CRouteView::OnKeyChild)
  ON_COMMAND(ID_U_HANDLER_ONLY, &CRouteView::OnView)
  ON_COMMAND(ID_U_ON, &CRouteView::OnView)
  ON_COMMAND(ID_U_OFF, &CRouteView::OnDisabled)
  ON_COMMAND_RANGE(ID_U_RANGE_FIRST, ID_U_RANGE_LAST, &CRouteView::OnRange)
  ON_UPDATE_COMMAND_UI(ID_U_ON, &CRouteView::OnUpdateOn)
  ON_UPDATE_COMMAND_UI(ID_U_OFF, &CRouteView::OnUpdateOff)
  ON_UPDATE_COMMAND_UI_RANGE(ID_U_RANGE_FIRST, ID_U_RANGE_LAST, &CRouteView::OnUpdateRange)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_LINE, &CRouteView::OnUpdateLine)
END_MESSAGE_MAP()

class CRouteTemplate : public CMultiDocTemplate {
 public:
  CRouteTemplate(UINT id, CRuntimeClass* doc, CRuntimeClass* frame, CRuntimeClass* view)
      : CMultiDocTemplate(id, doc, frame, view) {}
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    NoteAsked(L"template", id, code, info);
    return CMultiDocTemplate::OnCmdMsg(id, code, extra, info);
  }

 protected:
  afx_msg void OnTemplate() { Note(L"template"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRouteTemplate, CMultiDocTemplate)
  ON_COMMAND(ID_R_TEMPLATE, &CRouteTemplate::OnTemplate)
  ON_COMMAND(ID_R_ALL, &CRouteTemplate::OnTemplate)
END_MESSAGE_MAP()

class CRouteChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(CRouteChild)
 public:
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    NoteAsked(L"child", id, code, info);
    return CMDIChildWnd::OnCmdMsg(id, code, extra, info);
  }

 protected:
  afx_msg void OnChild() { Note(L"child"); }
  // FALSE tells the route that the command is not finished, so the frame and the application are
  // still asked after the child.
  afx_msg BOOL OnCopy(UINT) {
    Note(L"child");
    return FALSE;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CRouteChild, CMDIChildWnd)
  ON_COMMAND(ID_R_CHILD, &CRouteChild::OnChild)
  ON_COMMAND(ID_R_ALL, &CRouteChild::OnChild)
  ON_COMMAND(ID_R_DOC_CHILD_APP, &CRouteChild::OnChild)
  ON_COMMAND(ID_R_CHILD_FRAME, &CRouteChild::OnChild)
  ON_COMMAND_EX(ID_EDIT_COPY, &CRouteChild::OnCopy)
END_MESSAGE_MAP()

class CRouteMainFrame : public CMDIFrameWnd {
 public:
  CStatusBar m_statusBar;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    // The note is made before the base class hands the command to the active child. That is why
    // "frame" comes first in g_asked, although the frame's own handlers run after those of the
    // child.
    NoteAsked(L"frame", id, code, info);
    return CMDIFrameWnd::OnCmdMsg(id, code, extra, info);
  }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
    // The tests address panes by their place in this array: 0 takes messages, 1 the line text, 2
    // has no handler and 3 follows Caps Lock. A new pane belongs at the end, or those numbers
    // shift.
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_LINE, ID_INDICATOR_NOHANDLER, ID_INDICATOR_CAPS};
    if (!m_statusBar.Create(this) || !m_statusBar.SetIndicators(indicators, 4)) return -1;
    return 0;
  }
  afx_msg void OnFrame() { Note(L"frame"); }
  afx_msg void OnKeyFrame() { Note(L"key-frame"); }
  afx_msg BOOL OnCopy(UINT) {
    Note(L"frame");
    return FALSE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRouteMainFrame, CMDIFrameWnd)
  ON_WM_CREATE()
  ON_COMMAND(ID_R_FRAME, &CRouteMainFrame::OnFrame)
  ON_COMMAND(ID_R_ALL, &CRouteMainFrame::OnFrame)
  ON_COMMAND(ID_R_CHILD_FRAME, &CRouteMainFrame::OnFrame)
  ON_COMMAND(ID_R_FRAME_APP, &CRouteMainFrame::OnFrame)
  ON_COMMAND(ID_K_FRAME, &CRouteMainFrame::OnKeyFrame)
  ON_COMMAND_EX(ID_EDIT_COPY, &CRouteMainFrame::OnCopy)
END_MESSAGE_MAP()

CRouteTemplate* FormTemplate() {
  // Built once, on first use, and shared by the tests. Its count of untitled documents therefore
  // runs on from test to test, so expected titles have to be worked out from the current count.
  static CRouteTemplate* t = [] {
    auto* docTemplate =
        new CRouteTemplate(IDR_FORM, RUNTIME_CLASS(CRouteDoc), RUNTIME_CLASS(CRouteChild), RUNTIME_CLASS(CRouteView));
    App().AddDocTemplate(docTemplate);
    return docTemplate;
  }();
  return t;
}

// For an id that is not in the menu GetMenuState returns -1, which has both bits set, so a missing
// item reads as not enabled.
bool Enabled(HMENU menu, UINT id) { return !(::GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)); }

// Opens a main frame without a child for each test. TearDown closes it by WM_CLOSE, as a user
// would, and checks that window and documents are gone, so a test may leave its children open.
class MdiRoute : public ::testing::Test {
 protected:
  CRouteMainFrame* frame = nullptr;
  HWND hFrame = nullptr;

  void SetUp() override {
    FormTemplate();
    frame = new CRouteMainFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_TESTFRAME));
    hFrame = frame->m_hWnd;
    // As the application's main window, the frame posts WM_QUIT when it ends; TearDown has to
    // remove that message again.
    App().m_pMainWnd = frame;
    frame->SetWindowPos(nullptr, 20, 20, 700, 500, SWP_NOZORDER);
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    // Cleared last, so that nothing noted while the frame was being created counts in a test.
    g_log.clear();
    g_asked.clear();
  }
  void TearDown() override {
    // One refusing document would keep the main frame open, so refusals left by a failed test are
    // withdrawn before the close.
    for (CDocument* doc : Docs()) static_cast<CRouteDoc*>(doc)->refuseClose = FALSE;
    if (::IsWindow(hFrame)) ::SendMessageW(hFrame, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(hFrame));
    EXPECT_EQ(0, CRouteDoc::alive);
    App().m_pMainWnd = nullptr;
    DrainQuit();
    AfxDeleteTempMaps();
  }
  std::vector<CDocument*> Docs() {
    std::vector<CDocument*> docs;
    // GetNextDoc moves the position on and sets it to null after the last document, which ends the
    // loop. With no document the first position is already null and the list stays empty.
    for (POSITION pos = FormTemplate()->GetFirstDocPosition(); pos;) docs.push_back(FormTemplate()->GetNextDoc(pos));
    return docs;
  }
  // A null path asks for a new, untitled document with its own child frame and view. The result is
  // null when creation fails, so the tests assert it before going on.
  CRouteDoc* Open() { return static_cast<CRouteDoc*>(FormTemplate()->OpenDocumentFile(nullptr)); }
  static CRouteView* ViewOf(CDocument* doc) {
    // Takes the first view, which is enough because each document here is opened with one child
    // frame and one view. The document must not be null.
    POSITION pos = doc->GetFirstViewPosition();
    return static_cast<CRouteView*>(doc->GetNextView(pos));
  }
};

TEST_F(MdiRoute, CommandsReachTheFirstHandlerAlongViewDocumentTemplateChildFrameApplication) {
  ASSERT_TRUE(Open());
  struct Case {
    UINT id;
    std::vector<std::wstring> log;
  } cases[] = {
      {ID_R_VIEW, {L"view"}},
      {ID_R_DOC, {L"doc"}},
      {ID_R_TEMPLATE, {L"template"}},
      {ID_R_CHILD, {L"child"}},
      {ID_R_FRAME, {L"frame"}},
      {ID_R_APP, {L"app"}},
      {ID_R_ALL, {L"view"}},
      {ID_R_DOC_CHILD_APP, {L"doc"}},
      {ID_R_CHILD_FRAME, {L"child"}},
      {ID_R_FRAME_APP, {L"frame"}},
      // Handlers that let routing go on: the whole way to the application.
      {ID_EDIT_COPY, {L"view", L"child", L"frame", L"app"}},
      {ID_R_NONE, {}},
  };
  // ID_R_ALL has a handler at each stop, yet just "view" is logged, because a plain ON_COMMAND
  // handler ends the route. ID_EDIT_COPY passes the document and the template without a note,
  // since neither has an entry for it.
  for (const Case& c : cases) {
    g_log.clear();
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
    EXPECT_EQ(c.log, g_log) << "command " << c.id;
  }
}

TEST_F(MdiRoute, EachTargetIsAskedOnceInRouteOrder) {
  ASSERT_TRUE(Open());
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_R_NONE, 0), 0);
  // Each notes being asked as it is entered: the frame first, the others inside it.
  EXPECT_EQ((std::vector<std::wstring>{L"frame", L"child", L"view", L"doc", L"template", L"app"}), g_asked);
  // A child asked directly goes on to the application itself.
  g_asked.clear();
  CFrameWnd* child = frame->GetActiveFrame();
  // Without an active child GetActiveFrame returns the main frame itself, and the second half
  // would then test the same route again.
  ASSERT_NE(child, frame);
  child->SendMessage(WM_COMMAND, MAKEWPARAM(ID_R_NONE, 0), 0);
  EXPECT_EQ((std::vector<std::wstring>{L"child", L"view", L"doc", L"template", L"app"}), g_asked);
}

TEST_F(MdiRoute, HandlerQueriesNameTheTargetAndCallNothing) {
  CRouteDoc* doc = Open();
  ASSERT_TRUE(doc);
  struct Case {
    UINT id;
    CCmdTarget* target;
  } cases[] = {{ID_R_VIEW, ViewOf(doc)}, {ID_R_DOC, doc}, {ID_R_TEMPLATE, FormTemplate()},
               {ID_R_CHILD, frame->GetActiveFrame()}, {ID_R_FRAME, frame}, {ID_R_APP, &App()}, {ID_R_NONE, nullptr}};
  for (const Case& c : cases) {
    // Passing this structure turns OnCmdMsg into a question: the target that has a handler enters
    // itself here and nothing is called. For ID_R_NONE the result is FALSE and the target stays
    // null.
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    EXPECT_EQ(c.target != nullptr, !!frame->OnCmdMsg(c.id, CN_COMMAND, nullptr, &info)) << c.id;
    EXPECT_EQ(c.target, info.pTarget) << c.id;
  }
  EXPECT_TRUE(g_log.empty());
  // Empty although ID_R_NONE went down the route: NoteAsked ignores calls that carry a handler
  // query.
  EXPECT_TRUE(g_asked.empty());
}

TEST_F(MdiRoute, PopupItemsFollowTheirHandlersThroughTheActiveChild) {
  ASSERT_TRUE(Open());
  // The child's shared menu is in the menu bar now.
  HMENU bar = ::GetMenu(hFrame);
  // The menu is fetched after the child is open, because opening it replaces the frame's own menu
  // in the bar.
  ASSERT_EQ(FormTemplate()->m_hMenuShared, bar);
  HMENU edit = ::GetSubMenu(bar, 1);
  // ID_U_HANDLER_ONLY has a command handler and no update handler, which is enough to enable it.
  // ID_U_NONE has neither, so the update grays it.
  struct Case {
    UINT id;
    bool enabled;
  } cases[] = {{ID_EDIT_COPY, true},      {ID_U_HANDLER_ONLY, true}, {ID_U_ON, true},
               {ID_U_OFF, false},         {ID_U_NONE, false},        {ID_U_RANGE_FIRST, true},
               {ID_U_RANGE_MID, false},   {ID_U_RANGE_LAST, true}};
  for (const Case& c : cases)  // the opposite first, so that the update must set each state
    ::EnableMenuItem(edit, c.id, MF_BYCOMMAND | (c.enabled ? MF_GRAYED : MF_ENABLED));
  frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)edit, MAKELPARAM(1, FALSE));
  for (const Case& c : cases) EXPECT_EQ(c.enabled, Enabled(edit, c.id)) << c.id;
  EXPECT_TRUE(g_log.empty()) << "an update runs no command";
}

// Asks the control for what it displays, whereas GetPaneText returns the text kept for the pane;
// the two differ for a disabled pane. SB_GETTEXTW is given no buffer size, so the text must be
// shorter than 64 characters.
std::wstring ShownText(CStatusBar& bar, int pane) {
  wchar_t shown[64] = {};
  bar.SendMessage(SB_GETTEXTW, pane, (LPARAM)shown);
  return shown;
}

TEST_F(MdiRoute, IdleUpdateReachesTheStatusBarPanes) {
  ASSERT_TRUE(Open());
  RunIdle();
  EXPECT_EQ(CString(L"Ln 7"), frame->m_statusBar.GetPaneText(1));
  // A pane without any handler is disabled: its text is not shown.
  EXPECT_EQ(L"", ShownText(frame->m_statusBar, 2));
  // The indicator's string is kept while the pane is disabled, so it can be shown again once the
  // pane is enabled.
  EXPECT_EQ(CString(L"NOHANDLER"), frame->m_statusBar.GetPaneText(2));
  EXPECT_TRUE(frame->m_statusBar.GetPaneStyle(2) & SBPS_DISABLED);
}

TEST_F(MdiRoute, TheCapsLockIndicatorFollowsTheKey) {
  ::SetForegroundWindow(hFrame);
  frame->SetFocus();
  vqtest::PumpFor(50);
  // The low bit of the key state is the toggle, on or off; the high bit would say whether the key
  // is held down.
  bool before = (::GetKeyState(VK_CAPITAL) & 1) != 0;
  RunIdle();
  EXPECT_EQ(before ? L"CAP" : L"", ShownText(frame->m_statusBar, 3));
  vqtest::SendKey(VK_CAPITAL);
  // GetKeyState changes only as this thread takes key messages from its queue, so the test has to
  // pump until the new state shows.
  PumpLayerUntil([&] { return ((::GetKeyState(VK_CAPITAL) & 1) != 0) != before; }, 1000);
  bool after = (::GetKeyState(VK_CAPITAL) & 1) != 0;
  if (after == before) GTEST_SKIP() << "Caps Lock cannot be toggled on this display";
  RunIdle();
  EXPECT_EQ(after ? L"CAP" : L"", ShownText(frame->m_statusBar, 3));
  // The toggle belongs to the whole keyboard and not to this test, so it is pressed a second time.
  vqtest::SendKey(VK_CAPITAL);  // back as it was
  PumpLayerUntil([&] { return ((::GetKeyState(VK_CAPITAL) & 1) != 0) == before; }, 1000);
}

TEST_F(MdiRoute, WindowCommandsNeedAChild) {
  HMENU window = ::GetSubMenu(::GetMenu(hFrame), 2);
  frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)window, MAKELPARAM(2, FALSE));
  EXPECT_FALSE(Enabled(window, ID_WINDOW_CASCADE));
  EXPECT_FALSE(Enabled(window, ID_WINDOW_TILE_HORZ));
  ASSERT_TRUE(Open());
  // The earlier handle belongs to the frame's own menu, which is no longer in the bar, so the
  // popup has to be fetched again.
  window = ::GetSubMenu(::GetMenu(hFrame), 2);  // the shared menu's window popup now
  frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)window, MAKELPARAM(2, FALSE));
  EXPECT_TRUE(Enabled(window, ID_WINDOW_CASCADE));
  EXPECT_TRUE(Enabled(window, ID_WINDOW_TILE_HORZ));
}

TEST_F(MdiRoute, MenuPromptsGoToTheMessagePane) {
  CStatusBar& bar = frame->m_statusBar;
  HMENU menu = ::GetMenu(hFrame);
  // The low word of wParam is a command id for a plain item but a position for a popup, so the
  // popup case must not look up a prompt and clears the pane. Flags of 0xFFFF with a null menu
  // mean that the menu was closed.
  struct Case {
    WPARAM wParam;
    LPARAM lParam;
    const wchar_t* text;
  } cases[] = {
      {MAKEWPARAM(ID_PROMPTED, MF_STRING | MF_HILITE), (LPARAM)menu, L"Prompted command text"},
      {MAKEWPARAM(ID_EDIT_COPY, MF_STRING | MF_HILITE), (LPARAM)menu, L"Copy the selection and put it on the Clipboard"},
      {MAKEWPARAM(0, MF_POPUP | MF_HILITE), (LPARAM)menu, L""},
      {MAKEWPARAM(0, 0xFFFF), 0, L"Ready"},  // the menu closed: the idle message
  };
  for (const Case& c : cases) {
    frame->SendMessage(WM_MENUSELECT, c.wParam, c.lParam);
    EXPECT_EQ(CString(c.text), bar.GetPaneText(0)) << c.text;
  }
  // A child's own prompt text goes to the main frame's bar.
  ASSERT_TRUE(Open());
  // The child has no status bar, so the text has to travel up to the main frame to be seen in pane
  // 0.
  frame->GetActiveFrame()->SetMessageText(L"from the child");
  EXPECT_EQ(CString(L"from the child"), bar.GetPaneText(0));
}

TEST_F(MdiRoute, AcceleratorsOfTheActiveChildAndTheFrameRunEnabledCommands) {
  CRouteDoc* doc = Open();
  ASSERT_TRUE(doc);
  ::SetForegroundWindow(hFrame);
  ViewOf(doc)->SetFocus();
  vqtest::PumpFor(100);
  // Keys go to the window with the focus. If the view did not get it, the waits below would fail
  // for a reason that has nothing to do with accelerators.
  ASSERT_EQ(ViewOf(doc)->m_hWnd, ::GetFocus());
  struct Case {
    WORD key;
    const wchar_t* expected;
  } cases[] = {{'J', L"key-child"}, {'K', L"key-frame"}};
  // 'J' ends in the view's handler and 'K' in the main frame's, both pressed with the focus in the
  // view.
  for (const Case& c : cases) {
    g_log.clear();
    vqtest::SendKey(c.key, false, true);
    EXPECT_TRUE(PumpLayerUntil([&] { return !g_log.empty(); }, 3000)) << (char)c.key;
    EXPECT_EQ(std::vector<std::wstring>{c.expected}, g_log);
  }
  // The accelerator of a command its update handler disables does nothing.
  g_log.clear();
  vqtest::SendKey('L', false, true);
  // The condition is never true, so this pumps for the full time and gives a wrongly sent command
  // the chance to arrive before the log is checked.
  PumpLayerUntil([] { return false; }, 300);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(MdiRoute, ChildrenGetTitlesTheSharedMenuAndOneInitialUpdate) {
  // New documents are numbered after the document name, counting on over the program's run.
  UINT count = FormTemplate()->m_nUntitledCount;
  CString firstTitle, secondTitle;
  // With a count of 4 before the first Open, the two titles end in 5 and 6.
  firstTitle.Format(L"Nxd320%u", count + 1);
  secondTitle.Format(L"Nxd320%u", count + 2);
  CRouteDoc* first = Open();
  CRouteDoc* second = Open();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(1, ViewOf(first)->initialUpdates);
  EXPECT_EQ(1, ViewOf(second)->initialUpdates);
  EXPECT_EQ(firstTitle, first->GetTitle());
  EXPECT_EQ(secondTitle, second->GetTitle());
  CString text;
  ViewOf(first)->GetParentFrame()->GetWindowText(text);
  EXPECT_EQ(firstTitle, text);
  // The active child's document titles the main frame (not maximised).
  BOOL maximized = TRUE;
  EXPECT_EQ(ViewOf(second)->GetParentFrame(), frame->MDIGetActive(&maximized));
  frame->GetWindowText(text);
  // A maximised child gives the caption another form, with the child's text in brackets, so this
  // comparison holds just for the unmaximised case.
  if (!maximized) {
    EXPECT_EQ(secondTitle + L" - Frame Test", text);
  }
  EXPECT_EQ(FormTemplate()->m_hMenuShared, ::GetMenu(hFrame));
  // With the last child gone the frame's own menu comes back.
  first->OnCloseDocument();
  // OnCloseDocument closes without asking SaveModified and deletes the document with its frame;
  // neither pointer may be used from here on.
  second->OnCloseDocument();
  EXPECT_EQ(frame->m_hMenuDefault, ::GetMenu(hFrame));
  EXPECT_EQ(0, CRouteDoc::alive);
}

TEST_F(MdiRoute, AClickInAnInactiveChildsViewActivatesThatChild) {
  CRouteDoc* first = Open();
  CRouteDoc* second = Open();
  ASSERT_TRUE(first && second);
  // Tiled side by side, both views are in sight, so the centre of the first one is not covered by
  // the second, which is active and would otherwise take the click.
  frame->MDITile(MDITILE_VERTICAL);
  ::SetForegroundWindow(hFrame);
  vqtest::PumpFor(100);
  CFrameWnd* firstFrame = ViewOf(first)->GetParentFrame();
  ASSERT_EQ(ViewOf(second)->GetParentFrame(), frame->MDIGetActive());
  CRect view;
  ViewOf(first)->GetWindowRect(&view);
  // GetWindowRect gives screen coordinates, so the centre can be passed on as the place to click.
  vqtest::SendClick(view.CenterPoint());
  EXPECT_TRUE(PumpLayerUntil([&] { return frame->MDIGetActive() == firstFrame; }, 3000));
  EXPECT_EQ(ViewOf(first), firstFrame->GetActiveView());
  EXPECT_EQ(ViewOf(first)->m_hWnd, ::GetFocus());
  // Its template's menu and its document's title follow.
  CString text;
  frame->GetWindowText(text);
  EXPECT_EQ(first->GetTitle() + L" - Frame Test", text);
}

TEST_F(MdiRoute, ClosingTheMainFrameStopsWhileADocumentRefuses) {
  CRouteDoc* willing = Open();
  CRouteDoc* refusing = Open();
  ASSERT_TRUE(willing && refusing);
  refusing->refuseClose = TRUE;
  ::SendMessageW(hFrame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(::IsWindow(hFrame)) << "a refusing document keeps the program open";
  // The willing document is still there too: the documents are all asked before the first of them
  // is closed, so a refusal leaves nothing half closed.
  EXPECT_EQ(2, CRouteDoc::alive);
  EXPECT_EQ(1, refusing->saveAsks);
  // Agreed: every document and frame goes, and the program's loop is told to end.
  refusing->refuseClose = FALSE;
  ::SendMessageW(hFrame, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(hFrame));
  EXPECT_EQ(0, CRouteDoc::alive);
  MSG msg;
  // The message is only looked at and stays in the queue; DrainQuit in TearDown removes it.
  EXPECT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(MdiRoute, ClosingAChildAsksOnlyItsDocument) {
  CRouteDoc* doc = Open();
  ASSERT_TRUE(doc);
  doc->refuseClose = TRUE;
  // Kept as a handle because the child frame object is gone after the second close, while IsWindow
  // can still be asked about the handle.
  HWND child = frame->GetActiveFrame()->m_hWnd;
  ::SendMessageW(child, WM_CLOSE, 0, 0);
  EXPECT_TRUE(::IsWindow(child));
  EXPECT_EQ(1, doc->saveAsks);
  doc->refuseClose = FALSE;
  ::SendMessageW(child, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(child));
  EXPECT_EQ(0, CRouteDoc::alive) << "the last frame closes the document";
  EXPECT_TRUE(::IsWindow(hFrame));
}

TEST_F(MdiRoute, TheDocumentsFileCommandsSaveAndClose) {
  CRouteDoc* doc = Open();
  ASSERT_TRUE(doc);
  wchar_t folder[MAX_PATH];
  ::GetTempPathW(MAX_PATH, folder);
  // The process id in the name keeps two runs at the same time from using the same file.
  std::wstring path = std::wstring(folder) + L"vqmdisave-" + std::to_wstring(::GetCurrentProcessId()) + L".xml";
  ::DeleteFileW(path.c_str());
  // FALSE keeps the path out of the list of recent files.
  doc->SetPathName(path.c_str(), FALSE);
  // Set so that the later check of IsModified proves something: only the save can have cleared it.
  doc->SetModifiedFlag();
  frame->SendMessage(WM_COMMAND, ID_FILE_SAVE);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(path.c_str())) << "saved to its path";
  EXPECT_FALSE(doc->IsModified());
  CString title;
  frame->GetActiveFrame()->GetWindowText(title);
  // The expected title is the file name alone: rfind gives the last backslash and + 1 skips it, so
  // a path ending in "\vqmdisave-12.xml" gives "vqmdisave-12.xml".
  EXPECT_EQ(CString(path.substr(path.rfind(L'\\') + 1).c_str()), title);
  // Close asks the document, then closes it with its frame.
  doc->refuseClose = TRUE;
  frame->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
  EXPECT_EQ(1, CRouteDoc::alive);
  doc->refuseClose = FALSE;
  frame->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
  EXPECT_EQ(0, CRouteDoc::alive);
  // With no child left the main frame is its own active frame, which shows that the child frame
  // went with its document.
  EXPECT_EQ(frame, frame->GetActiveFrame());
  ::DeleteFileW(path.c_str());
}

TEST_F(MdiRoute, HelpAsksTheActiveChildFrame) {
  ASSERT_TRUE(Open());
  App().helpCalls = 0;
  frame->SendMessage(WM_COMMAND, ID_HELP);
  EXPECT_EQ(1, App().helpCalls);
  // IDR_FORM is the id of the child's template. IDR_TESTFRAME in its place would mean that the
  // main frame had answered for itself.
  EXPECT_EQ((DWORD_PTR)(HID_BASE_RESOURCE + IDR_FORM), App().helpData);
  EXPECT_EQ((UINT)HELP_CONTEXT, App().helpCommand);
}

// The frame-bound messages sent while it is alive: WM_SETTEXT and the
// WM_NCCALCSIZE of a frame change.
class FrameMessages {
 public:
  // The hook procedure is static, so the window and the counters are static too, and starting an
  // object sets them to 0. Two objects alive together would share and reset each other's counts,
  // which is why the tests give each its own block.
  explicit FrameMessages(HWND frame) {
    s_frame = frame;
    s_setText = s_calcSize = 0;
    m_hook = ::SetWindowsHookExW(WH_CALLWNDPROC, &FrameMessages::Proc, nullptr, ::GetCurrentThreadId());
  }
  ~FrameMessages() {
    if (m_hook) ::UnhookWindowsHookEx(m_hook);
    s_frame = nullptr;
  }
  // Without the hook the counters stay at 0 and a check for 0 would pass without having seen
  // anything, so the tests assert this first.
  bool Hooked() const { return m_hook != nullptr; }
  int SetTexts() const { return s_setText; }
  int FrameChanges() const { return s_calcSize; }

 private:
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // This kind of hook sees sent messages before the window procedure does. lParam is read only
    // for HC_ACTION, and calls for other windows of the thread are left uncounted.
    if (code == HC_ACTION && m && m->hwnd == s_frame) {
      if (m->message == WM_SETTEXT) ++s_setText;
      if (m->message == WM_NCCALCSIZE) ++s_calcSize;
    }
    // Passed on whatever was counted, so that other hooks in the chain still get the call.
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static HWND s_frame;
  static int s_setText, s_calcSize;
  HHOOK m_hook = nullptr;
};
HWND FrameMessages::s_frame = nullptr;
int FrameMessages::s_setText = 0;
int FrameMessages::s_calcSize = 0;

// A maximised child's caption is the frame's "title - [child]": a title
// update that changes nothing sets no text, and a new child text reaches the
// frame's caption without a change of the whole frame.
TEST_F(MdiRoute, AMaximisedChildsTextReachesTheFrameCaptionAlone) {
  CRouteDoc* doc = Open();
  ASSERT_TRUE(doc);
  auto* child = static_cast<CMDIChildWnd*>(ViewOf(doc)->GetParentFrame());
  child->MDIMaximize();
  BOOL maximized = FALSE;
  ASSERT_EQ(child, frame->MDIGetActive(&maximized));
  ASSERT_TRUE(maximized);
  // Brings the caption up to date before counting starts, so the updates in the first block have
  // nothing left to change.
  frame->OnUpdateFrameTitle(TRUE);
  const CString title = frame->GetTitle();
  CString text;
  frame->GetWindowText(text);
  ASSERT_EQ(title + L" - [" + doc->GetTitle() + L"]", text);
  {
    FrameMessages seen(hFrame);
    ASSERT_TRUE(seen.Hooked());
    frame->OnUpdateFrameTitle(TRUE);
    child->OnUpdateFrameTitle(TRUE);
    EXPECT_EQ(0, seen.SetTexts());
  }
  {
    FrameMessages seen(hFrame);
    child->SetWindowText(L"Renamed *");
    EXPECT_EQ(0, seen.FrameChanges());
  }
  child->GetWindowText(text);
  EXPECT_EQ(CString(L"Renamed *"), text);
  frame->GetWindowText(text);
  EXPECT_EQ(title + L" - [Renamed *]", text);
  // Restored, the frame takes the document's title again.
  child->MDIRestore();
  child->SetWindowText(L"Back");
  frame->OnUpdateFrameTitle(TRUE);
  frame->GetWindowText(text);
  // The child's own text is "Back" by now, so finding the document's title here shows that the
  // caption was built from the document and not from the child window.
  EXPECT_EQ(doc->GetTitle() + L" - " + title, text);
}

// A child's shared menu goes into the frame's menu bar with one change of
// the frame, and the bar shows it: the same pixels as the bar drawn anew,
// and not those of the frame's own menu.
TEST_F(MdiRoute, TheSharedMenuGoesInWithOneRedrawAndShowsOnTheBar) {
  // The images are taken from the screen, so the frame must lie on top; a window above it would
  // end up in the picture.
  frame->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  vqtest::PumpFor(100);
  MENUBARINFO bar{sizeof bar};
  ASSERT_TRUE(::GetMenuBarInfo(hFrame, OBJID_MENU, 0, &bar));
  // The bar with the frame's own menu, taken before a child exists, is the picture that must no
  // longer be there after the switch.
  const vqtest::ScreenImage own = vqtest::GrabScreen(bar.rcBar);
  ASSERT_GT(own.width, 0);
  {
    FrameMessages seen(hFrame);
    ASSERT_TRUE(seen.Hooked());
    ASSERT_TRUE(Open());
    EXPECT_EQ(1, seen.FrameChanges());
  }
  BOOL maximized = TRUE;
  ASSERT_TRUE(frame->MDIGetActive(&maximized));
  // A maximised child would put its icon and buttons on the bar, and the picture would differ for
  // that reason alone.
  ASSERT_FALSE(maximized);
  ASSERT_EQ(FormTemplate()->m_hMenuShared, ::GetMenu(hFrame));
  vqtest::PumpFor(200);
  ASSERT_TRUE(::GetMenuBarInfo(hFrame, OBJID_MENU, 0, &bar));
  const vqtest::ScreenImage shown = vqtest::GrabScreen(bar.rcBar);
  ::DrawMenuBar(hFrame);
  vqtest::PumpFor(200);
  // DrawMenuBar forces a fresh drawing, so this picture is the standard. A bar left stale by the
  // menu switch would differ from the picture taken before it.
  const vqtest::ScreenImage redrawn = vqtest::GrabScreen(bar.rcBar);
  ASSERT_EQ(redrawn.width, shown.width);
  ASSERT_EQ(redrawn.height, shown.height);
  EXPECT_TRUE(redrawn.pixels == shown.pixels) << "the bar differs from the same bar drawn anew";
  EXPECT_FALSE(own.pixels == shown.pixels) << "the bar still shows the frame's own menu";
  // The second item is the shared menu's "Edit", laid out on the bar.
  RECT edit{};
  ASSERT_TRUE(::GetMenuItemRect(hFrame, ::GetMenu(hFrame), 1, &edit));
  EXPECT_GT(edit.right - edit.left, 0);
  EXPECT_GE(edit.left, bar.rcBar.left);
  EXPECT_LE(edit.right, bar.rcBar.right);
}

}  // namespace

namespace {

// Children whose template has no menu of its own: they show the frame's.
CRouteTemplate* PlainTemplate() {
  static CRouteTemplate* t = [] {
    auto* docTemplate =
        new CRouteTemplate(IDR_SCRIPT, RUNTIME_CLASS(CRouteDoc), RUNTIME_CLASS(CRouteChild), RUNTIME_CLASS(CRouteView));
    // This template is not added to the application, so its resources are loaded here by hand. For
    // the same reason it is separate from FormTemplate, and the fixture's Docs() does not list its
    // documents.
    docTemplate->LoadTemplate();
    return docTemplate;
  }();
  return t;
}

}  // namespace

// Every switch of the active child leaves the bar showing the menu now in
// place: the same pixels as that bar drawn anew, and, while no child is
// maximised, the pixels of that menu's bar.
TEST_F(MdiRoute, EverySwitchOfTheActiveChildLeavesTheBarDrawn) {
  ASSERT_FALSE(PlainTemplate()->m_hMenuShared);
  frame->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  vqtest::PumpFor(100);
  MENUBARINFO bar{sizeof bar};
  ASSERT_TRUE(::GetMenuBarInfo(hFrame, OBJID_MENU, 0, &bar));
  const RECT barRect = bar.rcBar;
  // One picture of the bar for each menu, taken while no child is maximised. Later steps that
  // bring the same menu back must give the same pixels.
  std::map<HMENU, vqtest::ScreenImage> looks;
  looks[frame->m_hMenuDefault] = vqtest::GrabScreen(barRect);
  ASSERT_GT(looks[frame->m_hMenuDefault].width, 0);

  CRouteDoc* a = nullptr;
  CRouteDoc* b = nullptr;
  CRouteDoc* plain = nullptr;
  auto childOf = [&](CDocument* doc) { return static_cast<CMDIChildWnd*>(ViewOf(doc)->GetParentFrame()); };
  // The actions capture the three pointers by reference and fill them as they run, so the order of
  // the steps matters: a child has to be opened before a step can activate, maximise or close it.
  struct Step {
    const char* name;
    std::function<void()> act;
  } steps[] = {
      {"a form child opened", [&] { a = Open(); }},
      {"a child with the frame's menu opened",
       [&] { plain = static_cast<CRouteDoc*>(PlainTemplate()->OpenDocumentFile(nullptr)); }},
      {"the form child activated", [&] { childOf(a)->MDIActivate(); }},
      {"a second form child opened", [&] { b = Open(); }},
      {"the second form child maximised", [&] { childOf(b)->MDIMaximize(); }},
      {"the plain child activated while maximised", [&] { childOf(plain)->MDIActivate(); }},
      {"the plain child restored", [&] { childOf(plain)->MDIRestore(); }},
      {"the first form child activated", [&] { childOf(a)->MDIActivate(); }},
      {"the first form child maximised", [&] { childOf(a)->MDIMaximize(); }},
      {"the first form child restored", [&] { childOf(a)->MDIRestore(); }},
      {"the active form child closed", [&] { a->OnCloseDocument(); }},
      {"the plain child activated", [&] { childOf(plain)->MDIActivate(); }},
      {"the plain child closed", [&] { plain->OnCloseDocument(); }},
      {"the last child closed", [&] { b->OnCloseDocument(); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    BOOL maximized = FALSE;
    CMDIChildWnd* active = frame->MDIGetActive(&maximized);
    // After its document is closed, plain still holds the old address. It is then only compared
    // and not followed, and later steps must keep to that.
    const bool plainActive = plain && active && active->GetActiveDocument() == plain;
    // Just an active form child brings in the shared menu. With the plain child active, or with no
    // child at all, the frame's own menu is expected.
    const HMENU expected = active && !plainActive ? FormTemplate()->m_hMenuShared : frame->m_hMenuDefault;
    ASSERT_EQ(expected, ::GetMenu(hFrame));
    vqtest::PumpFor(200);
    const vqtest::ScreenImage shown = vqtest::GrabScreen(barRect);
    ::DrawMenuBar(hFrame);
    vqtest::PumpFor(200);
    const vqtest::ScreenImage redrawn = vqtest::GrabScreen(barRect);
    ASSERT_EQ(redrawn.width, shown.width);
    EXPECT_TRUE(redrawn.pixels == shown.pixels) << "the bar differs from the same bar drawn anew";
    // The buttons of a maximised child change the bar, so such a step is checked against its own
    // redrawing but not against the pictures by menu.
    if (maximized) continue;
    // The first picture of the shared menu comes from the redrawn bar and not from the one found
    // after the step, so even that first comparison is with a bar known to be drawn afresh.
    if (!looks.count(expected)) looks[expected] = redrawn;
    EXPECT_TRUE(looks[expected].pixels == shown.pixels) << "the bar does not show the menu in place";
  }
  ASSERT_EQ(2u, looks.size());
  // If the two menus looked alike, the comparisons above could not tell a switched bar from one
  // that was left behind.
  EXPECT_FALSE(looks[frame->m_hMenuDefault].pixels == looks[FormTemplate()->m_hMenuShared].pixels);
  EXPECT_EQ(0, CRouteDoc::alive);
}
