/*
 * Gives the frame tests one MFC application, minimal document classes and a frame that records
 * what reaches it. MakeFrame sets the profile, registers the document templates and shows the
 * frame; OpenChild then opens documents through the same templates, and EndFrame closes the frame.
 * In between, the frame's handlers append to its command and note lists, which the tests compare.
 * The application object outlives the single tests, so templates and registry key are set once,
 * while the main window pointer and leftover quit messages are cleared after each frame.
 */
#include "tk_frame_common.h"

namespace tkframe {

namespace {

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"TkFrameTests") {}
};
// The constructor registers the object as the module's application, so it has to exist before any
// frame or document code runs.
CTestApp theApp;

class CTestDoc : public CDocument {
  DECLARE_DYNCREATE(CTestDoc)
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)

class CTestView : public CView {
  DECLARE_DYNCREATE(CTestView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CTestView, CView)

CMultiDocTemplate* Template(UINT id) {
  static CMultiDocTemplate* doc = nullptr;
  static CMultiDocTemplate* other = nullptr;
  // A reference to the slot, so the assignment below fills the cache itself. Ids other than
  // IDR_TKDOC share the second slot, so only one further id can be used.
  CMultiDocTemplate*& t = id == IDR_TKDOC ? doc : other;
  if (!t) {
    t = new CMultiDocTemplate(id, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestChild), RUNTIME_CLASS(CTestView));
    // The application owns the template from here on and deletes it at its end.
    theApp.AddDocTemplate(t);
  }
  return t;
}

}  // namespace

bool PumpUntil(const std::function<bool()>& cond, DWORD timeoutMs) {
  DWORD start = ::GetTickCount();
  MSG msg;
  while (!cond()) {
    // The unsigned difference stays right when the tick count wraps. The condition is tested
    // first, so one that already holds succeeds even with a timeout of 0.
    if (::GetTickCount() - start > timeoutMs) return false;
    // Only looks at the queue: AfxPumpMessage fetches the message itself and would block on an
    // empty queue. The wait is limited to 10 ms, so a condition that changes without any message
    // is still noticed.
    if (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) AfxPumpMessage();
    else ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

void RunIdle() { theApp.OnIdle(0); }

void UseTestProfile() {
  static bool done = false;
  if (!done) theApp.SetRegistryKey(L"VelquinTests");
  done = true;
}

IMPLEMENT_DYNCREATE(CTestChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CTestChild, CMDIChildWnd)
  ON_MESSAGE(TKWM_MDITABTEXT, &CTestChild::OnTabText)
END_MESSAGE_MAP()

LRESULT CTestChild::OnTabText(WPARAM, LPARAM) { return tabText.IsEmpty() ? 0 : (LRESULT)(LPCWSTR)tabText; }

// Read in OnCreate, which runs inside LoadFrame, so a test has to set it before it calls
// MakeFrame.
BOOL CTestFrame::withBars = TRUE;

IMPLEMENT_DYNCREATE(CTestFrame, CXTPMDIFrameWnd)
BEGIN_MESSAGE_MAP(CTestFrame, CXTPMDIFrameWnd)
  ON_WM_CREATE()
  ON_MESSAGE(TKWM_CREATECONTROL, &CTestFrame::OnCreateControl)
  ON_MESSAGE(TKWM_DOCKINGPANE_NOTIFY, &CTestFrame::OnPaneNotify)
  ON_MESSAGE(TKWM_TABCLIENT_MOUSE, &CTestFrame::OnTabMouse)
  ON_MESSAGE(TKWM_TASKPANEL_NOTIFY, &CTestFrame::OnTaskPanel)
  ON_UPDATE_COMMAND_UI(ID_TK_NEW, &CTestFrame::OnUpdateNew)
  ON_UPDATE_COMMAND_UI(ID_TK_SAVE, &CTestFrame::OnUpdateSave)
  ON_COMMAND(ID_TK_NEW, &CTestFrame::OnNothing)
  ON_COMMAND(ID_TK_SAVE, &CTestFrame::OnNothing)
  ON_COMMAND(ID_TK_FOURTH, &CTestFrame::OnNothing)
  ON_COMMAND(ID_TK_FIFTH, &CTestFrame::OnNothing)
  ON_COMMAND(TK_ID_CUSTOMIZE, &CTestFrame::OnNothing)
END_MESSAGE_MAP()

BOOL CTestFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  BOOL handled = CXTPMDIFrameWnd::OnCmdMsg(id, code, extra, info);
  // With info set, the framework only asks who would handle the command and nothing runs; update
  // requests carry another code. Neither belongs in the list.
  if (handled && code == CN_COMMAND && !info) commands.push_back(id);
  return handled;
}

// A result of -1 stops the window's creation, so LoadFrame fails and MakeFrame returns null.
int CTestFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CXTPMDIFrameWnd::OnCreate(cs) == -1) return -1;
  if (!withBars) return 0;
  // Id 0 makes pane 0 the separator for message text; ID_TK_SAVE becomes pane 1.
  static const UINT indicators[] = {0, ID_TK_SAVE};
  if (!status.Create(this) || !status.SetIndicators(indicators, 2)) return -1;
  if (!InitCommandBars()) return -1;
  CXTPCommandBars* bars = GetCommandBars();
  if (!bars->SetMenu(L"Menu Bar", IDR_TKFRAME)) return -1;
  CTkToolBar* main = bars->Add(L"Main");
  CTkToolBar* second = bars->Add(L"Second");
  if (!main || !main->LoadToolBar(IDR_TKFRAME) || !second || !second->LoadToolBar(IDR_TKSECOND)) return -1;
  static const UINT hidden[] = {ID_TK_PRINT};
  bars->HideCommands(hidden, 1);
  bars->GetCommandBarsOptions()->bAlwaysShowFullMenus = FALSE;
  bars->GetCommandBarsOptions()->bShowFullAfterDelay = FALSE;
  bars->GetShortcutManager()->SetAccelerators(IDR_TKFRAME);
  bars->AddContextCommand(4000);
  return 0;
}

LRESULT CTestFrame::OnCreateControl(WPARAM, LPARAM lParam) {
  auto* cc = (TkCreateControl*)lParam;
  if (cc->bTopLevel && cc->bPopup && CString(cc->lpszCaption) == L"&Window") {
    cc->nKind = 1;
    cc->nExcludeTemplateId = IDR_TKOTHERDOC;
    return 1;
  }
  if (CString(cc->lpszCaption) == L"What's New ?") {
    cc->bHidden = TRUE;
    return 1;
  }
  return 0;
}

LRESULT CTestFrame::OnPaneNotify(WPARAM code, LPARAM lParam) {
  // The code decides what lParam points to: an action record that names the pane, or the pane
  // itself.
  CTkDockingPane* pane = code == TKDPN_ACTION ? ((TkPaneAction*)lParam)->pPane : (CTkDockingPane*)lParam;
  notes.push_back(Note{TKWM_DOCKINGPANE_NOTIFY, code, pane ? pane->GetID() : 0});
  // A pane that already has its window is left alone, so showing it again does not raise barsMade.
  // The control id comes from the pane's: 4003 gives 103.
  if (code == TKDPN_SHOWWINDOW && pane && !pane->GetChild()) {
    auto* edit = new CEdit;  // ends with its window (the pane's child)
    edit->Create(WS_CHILD | WS_BORDER | ES_MULTILINE, CRect(0, 0, 10, 10), this, 100 + pane->GetID() % 100);
    pane->Attach(edit);
    ++barsMade;
  }
  return code == TKDPN_SHOWWINDOW ? 1 : 0;
}

LRESULT CTestFrame::OnTabMouse(WPARAM message, LPARAM) {
  notes.push_back(Note{TKWM_TABCLIENT_MOUSE, message, 0});
  return tabMouseAnswer;
}

LRESULT CTestFrame::OnTaskPanel(WPARAM code, LPARAM lParam) {
  // Only the item code carries an item; other codes are read as a group, so the cast must follow
  // the code.
  UINT id = code == TKTPN_ITEMFOCUSED ? ((CTkTaskPanelItem*)lParam)->GetID() : ((CTkTaskPanelGroup*)lParam)->GetID();
  notes.push_back(Note{TKWM_TASKPANEL_NOTIFY, code, id});
  return 0;
}

void CTestFrame::CreateSixPanes() {
  panes.InstallDockingPanes(this);
  CTkDockingPane* vars = panes.CreatePane(4004, CRect(0, 0, 200, 120), TK_DOCK_BOTTOM);
  panes.CreatePane(4003, CRect(0, 0, 200, 120), TK_DOCK_RIGHT, vars);
  panes.CreatePane(4005, CRect(0, 0, 200, 120), TK_DOCK_RIGHT);
  CTkDockingPane* project = panes.CreatePane(4000, CRect(0, 0, 300, 120), TK_DOCK_LEFT);
  panes.CreatePane(4001, CRect(0, 0, 300, 120), TK_DOCK_BOTTOM, project);
  panes.CreatePane(4002, CRect(0, 0, 200, 120), TK_DOCK_BOTTOM);
  panes.ClosePane(4005);
  panes.ClosePane(4003);
  panes.ClosePane(4004);
  // Creating and closing panes may notify too; a test should start with an empty list. Panes 4000,
  // 4001 and 4002 stay open.
  notes.clear();
}

CTestFrame* MakeFrame(int cx, int cy) {
  UseTestProfile();
  Template(IDR_TKDOC);
  Template(IDR_TKOTHERDOC);
  auto* frame = new CTestFrame;
  if (!frame->LoadFrame(IDR_TKFRAME)) return nullptr;
  theApp.m_pMainWnd = frame;
  // The wanted size is that of the client area, so it is enlarged by borders, caption and, if the
  // window really has one, the menu.
  CRect want(0, 0, cx, cy);
  ::AdjustWindowRectEx(&want, frame->GetStyle(), ::GetMenu(frame->m_hWnd) != nullptr, frame->GetExStyle());
  frame->SetWindowPos(nullptr, 10, 10, want.Width(), want.Height(), SWP_NOZORDER);
  frame->ShowWindow(SW_SHOW);
  frame->UpdateWindow();
  frame->SetForegroundWindow();
  vqtest::PumpFor(30);
  RunIdle();
  return frame;
}

void EndFrame(CTestFrame*& frame) {
  if (frame && ::IsWindow(frame->m_hWnd)) frame->SendMessage(WM_CLOSE);
  frame = nullptr;
  theApp.m_pMainWnd = nullptr;
  // Destroying the main window posts WM_QUIT. Left in the queue, it would end the next test's
  // message loop at once.
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  AfxDeleteTempMaps();
}

CMDIChildWnd* OpenChild(UINT templateId, LPCWSTR title) {
  CDocument* doc = Template(templateId)->OpenDocumentFile(nullptr);
  if (!doc) return nullptr;
  doc->SetTitle(title);
  // A new document has just one view, and that view's parent frame is the child wanted.
  POSITION pos = doc->GetFirstViewPosition();
  CView* view = doc->GetNextView(pos);
  return view ? DYNAMIC_DOWNCAST(CMDIChildWnd, view->GetParentFrame()) : nullptr;
}

}  // namespace tkframe
