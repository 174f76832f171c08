// The main frame: creation of its bars and panes, pane notifications, the
// caption and the close sequence.
#include "MainFrm.h"

#include <filesystem>

#include "NxdWhatsNew.h"

#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdComponentBar.h"
#include "NxdComponentImages.h"
#include "resource.h"

// Builds the designer's main window and keeps its bars, panes, caption and stored layout in step.
// OnCreate makes the status bar, command bars, document tabs and docking panes in that order; the
// panes start empty, and a bar is made only when the docking manager reports through
// OnDockingPaneNotify that its pane is being shown. Commands pass through the helper objects in
// OnCmdMsg before they reach the message map here. Layout state is loaded while the window is
// created and stored in OnClose, so the section names used on both sides must agree.
IMPLEMENT_DYNCREATE(CMainFrame, CXTPMDIFrameWnd)

namespace {

const UINT kPaneIconIds[] = {ID_PANE_PROJECT, ID_PANE_PROPERTY, ID_PANE_OUTPUT,
                             ID_PANE_VARIABLES, ID_PANE_WATCH, ID_PANE_TOOLBOX};
// The order counts: CreateStatusBar addresses panes by position, from kStatusPos to
// kStatusReadOnly, so an indicator inserted in front shifts the ones behind it.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_POS, ID_INDICATOR_SIZE, ID_INDICATOR_READONLY,
                            ID_INDICATOR_OVR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
const UINT kHiddenCommands[] = {ID_WINDOW_CASCADE, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW};
// ShowMainWindow reads this section and OnDestroy writes it.
const wchar_t kWindowPosSection[] = L"WindowPos";

}  // namespace

// The two pane ranges send any id between ID_PANE_PROJECT and ID_PANE_TOOLBOX to the same
// handlers, so an unrelated command must not take a number between them.
BEGIN_MESSAGE_MAP(CMainFrame, CXTPMDIFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_MESSAGE(WM_QUERYENDSESSION, &CMainFrame::OnQueryEndSession)
  ON_MESSAGE(WM_ENDSESSION, &CMainFrame::OnEndSession)
  ON_WM_DESTROY()
  ON_MESSAGE(TKWM_CREATECONTROL, &CMainFrame::OnCreateControl)
  ON_MESSAGE(TKWM_DOCKINGPANE_NOTIFY, &CMainFrame::OnDockingPaneNotify)
  ON_COMMAND_RANGE(ID_PANE_PROJECT, ID_PANE_TOOLBOX, &CMainFrame::OnViewPane)
  ON_UPDATE_COMMAND_UI_RANGE(ID_PANE_PROJECT, ID_PANE_TOOLBOX, &CMainFrame::OnUpdateViewPane)
  ON_COMMAND(ID_CUSTOMIZE, &CMainFrame::OnCustomize)
  ON_COMMAND(ID_EDIT_TEMPLATE, &CMainFrame::OnNoEffect)
  // File > New: "Make New ..." and what it makes (NxdAppCommands).
  ON_COMMAND(ID_FILE_NEW, &CMainFrame::OnFileNewForm)
  ON_COMMAND(ID_WHATS_NEW, &CMainFrame::OnWhatsNew)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_POS, &CMainFrame::OnUpdateIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_SIZE, &CMainFrame::OnUpdateIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_READONLY, &CMainFrame::OnUpdateIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_OVR, &CMainFrame::OnUpdateIndicator)
  ON_COMMAND(ID_CLOSE_DOC, &CMainFrame::OnWindowClose)
  ON_COMMAND(ID_WINDOW_NEXT_DOC, &CMainFrame::OnWindowNext)
  ON_COMMAND(ID_WINDOW_PREV_DOC, &CMainFrame::OnWindowPrevious)
  ON_UPDATE_COMMAND_UI(ID_CLOSE_DOC, &CMainFrame::OnUpdateDocumentOpen)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_NEXT_DOC, &CMainFrame::OnUpdateDocumentOpen)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_PREV_DOC, &CMainFrame::OnUpdateDocumentOpen)
  ON_MESSAGE(TKWM_TABCLIENT_MOUSE, &CMainFrame::OnTabClientMouse)
  ON_REGISTERED_MESSAGE(UWM_NXD, &CMainFrame::OnRegisteredNxd)
  ON_REGISTERED_MESSAGE(UWM_NXD_END, &CMainFrame::OnRegisteredNxdEnd)
  ON_MESSAGE(WM_USER, &CMainFrame::OnRecordToolbarStatus)
  ON_WM_COPYDATA()
  ON_COMMAND_RANGE(ID_TOOLBOX_FIRST, ID_TOOLBOX_LAST, &CMainFrame::OnToolboxCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_TOOLBOX_FIRST, ID_TOOLBOX_LAST, &CMainFrame::OnUpdateToolboxItem)
  ON_MESSAGE(TKWM_TASKPANEL_NOTIFY, &CMainFrame::OnTaskPanelNotify)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() : m_pBarMessage(new CBarMessage) {
  // The hosts are wired in the constructor body because m_barHost and m_debug are declared after
  // the bars; here both are already constructed.
  m_barProject.SetHost(&m_barHost);
  m_barDebugVar.SetHost(&m_debug);
  m_barDebugWatch.SetHost(&m_debug);
  // A double click on a search hit or a migration finding opens its file.
  m_pBarMessage->SetJumpTarget(&m_files);
}

CMainFrame::~CMainFrame() {
  // The header only forward-declares CBarMessage, so the delete has to stand where NxdBarMessage.h
  // is included.
  delete m_pBarMessage;
  // The global is cleared only when it points to this frame; destroying another instance leaves it
  // alone.
  if (g_pMainFrame == this) g_pMainFrame = nullptr;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CXTPMDIFrameWnd::PreCreateWindow(cs)) return FALSE;
  // The styles are added after the base class has filled in the structure. The clip styles keep
  // the frame from painting over its children and siblings; WS_EX_CONTROLPARENT lets keyboard
  // navigation go into child windows.
  cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  cs.dwExStyle |= WS_EX_CONTROLPARENT;
  return TRUE;
}

// A result of -1 makes the window creation fail. The command bars must exist before
// CreateDockingPanes, which hides four of the toolbars through GetToolBar.
int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CXTPMDIFrameWnd::OnCreate(cs) == -1) return -1;
  UpdateTitle();
  ScanScmAdaptors();
  if (!CreateStatusBar() || !CreateCommandBars()) return -1;
  InitComponents();
  m_wndTabs.Attach(this);
  m_wndTabs.SetFlags(TK_TABCLIENT_ICONS | TK_TABCLIENT_CLOSEBUTTON);
  CreateDockingPanes();
  m_toolTip.Create(this);
  return 0;
}

BOOL CMainFrame::CreateStatusBar() {
  if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, _countof(kIndicators)))
    return FALSE;
  for (int pane = kStatusPos; pane <= kStatusReadOnly; ++pane) m_wndStatusBar.SetPaneText(pane, L"");
  return TRUE;
}

BOOL CMainFrame::CreateCommandBars() {
  // This comes first because GetCommandBars is used right after it; a failure here ends the
  // frame's creation.
  if (!InitCommandBars()) return FALSE;
  XTThemeManager().SetThemeStyle(2);
  CXTPCommandBars* bars = GetCommandBars();
  if (!bars->SetMenu(L"Menu Bar", IDR_MAINFRAME)) return FALSE;
  struct BarSpec {
    const wchar_t* title;
    UINT id;
  };
  static const BarSpec kBars[] = {{L"Main", IDR_MAINFRAME},
                                  {L"Debug", IDR_TOOLBAR_DEBUG},
                                  {L"Align", IDR_TOOLBAR_ALIGN},
                                  {L"Source Control", IDR_TOOLBAR_SCM}};
  // One id serves as both the bar's id and its toolbar resource, and GetToolBar later finds the
  // bar by it.
  for (const BarSpec& spec : kBars) {
    CTkToolBar* bar = bars->Add(spec.title, spec.id);
    if (!bar || !bar->LoadToolBar(spec.id)) return FALSE;
  }
  // No toolbar resource is loaded for this bar: its buttons come from the open project's
  // components, and OnClose empties it again.
  if (!bars->Add(L"Components", IDR_TOOLBAR_COMPONENTS)) return FALSE;
  bars->HideCommands(kHiddenCommands, _countof(kHiddenCommands));
  bars->GetCommandBarsOptions()->bAlwaysShowFullMenus = FALSE;
  bars->GetCommandBarsOptions()->bShowFullAfterDelay = FALSE;
  bars->EnableCustomization(FALSE);
  bars->GetShortcutManager()->SetAccelerators(IDR_MAINFRAME);
  // A 0 in the list stands for a separator; the other values are command ids.
  static const UINT kContext[] = {ID_PANE_PROJECT, ID_PANE_PROPERTY, ID_PANE_OUTPUT, ID_PANE_TOOLBOX, 0,
                                  ID_PANE_VARIABLES, ID_PANE_WATCH};
  for (UINT id : kContext) {
    if (id) bars->AddContextCommand(id);
    else bars->AddContextSeparator();
  }
  // The state is loaded last, when the bars it describes exist. The result is not checked, so a
  // start without a stored state still succeeds. OnClose saves under the same name.
  LoadCommandBars(L"CommandBars");
  return TRUE;
}

void CMainFrame::CreateDockingPanes() {
  m_paneManager.InstallDockingPanes(this);
  TkPaneOptions options;
  options.bTranslucentPreview = TRUE;
  options.bStickers = TRUE;
  options.nStickerStyle = 1;
  options.bShowContentsWhileDragging = TRUE;
  options.nTheme = 2;
  options.bThemedFloatingFrames = TRUE;
  m_paneManager.Configure(options);
  // The pointer is kept as the neighbour for the next call: Watch docks to the right of Variables,
  // as Properties docks below the project pane further down.
  CTkDockingPane* vars = m_paneManager.CreatePane(ID_PANE_VARIABLES, CRect(0, 0, 200, 120), TK_DOCK_BOTTOM);
  m_paneManager.CreatePane(ID_PANE_WATCH, CRect(0, 0, 200, 120), TK_DOCK_RIGHT, vars);
  m_paneManager.CreatePane(ID_PANE_TOOLBOX, CRect(0, 0, 200, 120), TK_DOCK_RIGHT);
  CTkDockingPane* project = m_paneManager.CreatePane(ID_PANE_PROJECT, CRect(0, 0, 300, 120), TK_DOCK_LEFT);
  // The properties pane is made tall enough to show a form's rows.
  m_paneManager.CreatePane(ID_PANE_PROPERTY, CRect(0, 0, 300, kPropertyPaneHeight), TK_DOCK_BOTTOM, project);
  m_paneManager.CreatePane(ID_PANE_OUTPUT, CRect(0, 0, 200, 120), TK_DOCK_BOTTOM);
  m_paneManager.SetIcons(IDB_PANEICONS, kPaneIconIds, _countof(kPaneIconIds), RGB(0, 255, 0));
  // The stored layout is read after the six panes are made, and its toolbox state is noted before
  // the last loop closes that pane. With a layout that shows the toolbox the flag is TRUE and the
  // pane returns later; without a stored layout it is FALSE and the pane stays closed.
  const BOOL saved = m_paneManager.LoadState(L"NormalLayout");
  // The toolbox closes until start-up has made the main bars; then it comes
  // back when the saved layout shows it (ShowLayoutToolbox).
  m_bToolboxInLayout = saved && !m_paneManager.IsPaneClosed(ID_PANE_TOOLBOX) &&
                       !m_paneManager.IsPaneHidden(ID_PANE_TOOLBOX);
  // These four bars start hidden whatever the loaded command bar state said. The casts give the
  // list a single element type.
  for (UINT id : {UINT(IDR_TOOLBAR_DEBUG), UINT(IDR_TOOLBAR_ALIGN), UINT(IDR_TOOLBAR_SCM), UINT(IDR_TOOLBAR_COMPONENTS)})
    if (CTkToolBar* bar = GetToolBar(id)) bar->SetVisible(FALSE);
  for (UINT id : {UINT(ID_PANE_TOOLBOX), UINT(ID_PANE_WATCH), UINT(ID_PANE_VARIABLES)}) m_paneManager.ClosePane(id);
}

// Answers for the five known toolbar ids only; another id gives null even if a command bar has it.
// Callers must also expect null before the command bars exist.
CTkToolBar* CMainFrame::GetToolBar(UINT barId) const {
  CXTPCommandBars* bars = GetCommandBars();
  if (!bars) return nullptr;
  if (barId == IDR_TOOLBAR_COMPONENTS || barId == IDR_MAINFRAME || barId == IDR_TOOLBAR_DEBUG ||
      barId == IDR_TOOLBAR_ALIGN || barId == IDR_TOOLBAR_SCM)
    return bars->FindCommandBar(barId);
  return nullptr;
}

void CMainFrame::ShowMainWindow(int showCommand) {
  CXTWindowPos placement;
  // A stored placement overrides the caller's show command; without one, the argument is used as
  // passed.
  if (placement.LoadWindowPos(this, kWindowPosSection)) showCommand = placement.GetShowCmd();
  ShowWindow(showCommand);
}

// Showing a pane raises TKDPN_SHOWWINDOW, and that notification makes the bar through MakePaneBar.
// Each pane is therefore shown briefly and then put back: a closed one is shown, gets its bar and
// is closed again.
void CMainFrame::CreateMainBars() {
  for (UINT id : {UINT(ID_PANE_PROJECT), UINT(ID_PANE_PROPERTY), UINT(ID_PANE_OUTPUT)}) {
    CTkDockingPane* pane = m_paneManager.FindPane(id);
    if (!pane || pane->GetChild()) continue;
    // Both states are read before ShowPane changes them. Closed is tested first below, so it wins
    // if both are set.
    BOOL closed = m_paneManager.IsPaneClosed(id), hidden = m_paneManager.IsPaneHidden(id);
    m_paneManager.ShowPane(id);
    if (closed) m_paneManager.ClosePane(id);
    else if (hidden) m_paneManager.HidePane(id);
  }
}

void CMainFrame::ShowLayoutToolbox() {
  if (m_bToolboxInLayout) m_paneManager.ShowPane(ID_PANE_TOOLBOX, FALSE);
  // The flag works once: a second call does not bring back a toolbox the user has closed since.
  m_bToolboxInLayout = FALSE;
}

// Run this after CreateMainBars; before it, the project, property and output panes have no child
// yet and would be closed too.
void CMainFrame::CloseUncreatedPanes() {
  for (int i = 0; i < m_paneManager.GetPaneCount(); ++i) {
    CTkDockingPane* pane = m_paneManager.GetPaneAt(i);
    if (pane && !pane->GetChild() && !pane->IsClosed()) m_paneManager.ClosePane(pane->GetID());
  }
}

// Makes the bar's window on first use and attaches it to the pane. A bar whose window still exists
// is attached again as it is; one whose window was destroyed has a null m_hWnd and is created
// anew.
BOOL CMainFrame::MakePaneBar(CTkDockingPane* pane) {
  CWnd* bar = nullptr;
  switch (pane->GetID()) {
    case ID_PANE_PROJECT:
      if (!m_barProject.m_hWnd) m_barProject.CreateBar(this);
      bar = &m_barProject;
      break;
    case ID_PANE_PROPERTY:
      if (!m_barProperty.m_hWnd) m_barProperty.CreateBar(this);
      bar = &m_barProperty;
      break;
    case ID_PANE_OUTPUT:
      if (!m_pBarMessage->m_hWnd) m_pBarMessage->CreateBar(this);
      bar = m_pBarMessage;
      break;
    case ID_PANE_WATCH:
      if (!m_barDebugWatch.m_hWnd) m_barDebugWatch.CreateBar(this);
      bar = &m_barDebugWatch;
      break;
    case ID_PANE_VARIABLES:
      if (!m_barDebugVar.m_hWnd) m_barDebugVar.CreateBar(this);
      bar = &m_barDebugVar;
      break;
    case ID_PANE_TOOLBOX:
      bar = CreateComponentToolbox();
      break;
  }
  // Catches an unknown pane id, a toolbox that could not be created and a CreateBar that left no
  // window; the pane then stays empty.
  if (!bar || !bar->m_hWnd) return FALSE;
  pane->Attach(bar);
  return TRUE;
}

CXTPTaskPanel* CMainFrame::CreateComponentToolbox() {
  // Later calls return the existing panel, so its options and images are set up once per window.
  if (m_wndToolbox.m_hWnd) return &m_wndToolbox;
  if (!m_wndToolbox.Create(WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), this, IDC_TOOLBOX))
    return nullptr;
  m_wndToolbox.SetOwner(this);
  TkTaskPanelOptions options;
  options.bAllowDrag = TRUE;
  m_wndToolbox.Configure(options);
  LoadToolboxImages();
  return &m_wndToolbox;
}

// Returns 1 for the notifications handled here and 0 for the rest.
LRESULT CMainFrame::OnDockingPaneNotify(WPARAM code, LPARAM lParam) {
  switch (code) {
    case TKDPN_SHOWWINDOW: {
      auto* pane = (CTkDockingPane*)lParam;
      CWnd* child = pane ? pane->GetChild() : nullptr;
      // A child whose window is gone counts as missing, so the pane gets a bar again instead of a
      // dead window.
      if (pane && !(child && ::IsWindow(child->m_hWnd))) MakePaneBar(pane);
      return 1;
    }
    case TKDPN_CLOSED:
      RecordToolbarStatus();
      // The bit is cleared after RecordToolbarStatus, which recomputes the word and would
      // overwrite an earlier change. With usetoolbox off, 7 becomes 3 and 3 stays 3.
      if (!theApp.m_options.usetoolbox) theApp.m_options.toolbarstatus &= ~4;
      return 1;
    case TKDPN_ACTION: {
      auto* action = (TkPaneAction*)lParam;
      if (action && action->nAction == TK_PANEACTION_ACTIVATED) theApp.UpdateInsertIndicator();
      return 1;
    }
  }
  return 0;
}

// The command only shows a pane and never toggles it, although OnUpdateViewPane puts a check mark
// on a visible one.
void CMainFrame::OnViewPane(UINT id) {
  m_paneManager.ShowPane(id);
  if (id == ID_PANE_TOOLBOX) RecordToolbarStatus();
}

void CMainFrame::OnUpdateViewPane(CCmdUI* ui) {
  ui->Enable(TRUE);
  ui->SetCheck(m_paneManager.IsPaneVisible(ui->m_nID));
}

LRESULT CMainFrame::OnCreateControl(WPARAM, LPARAM lParam) {
  auto* cc = (TkCreateControl*)lParam;
  // The controls are recognised by their exact caption, so a changed menu text must be changed
  // here too. A null caption becomes an empty string and matches neither test.
  if (cc->bTopLevel && cc->bPopup && CString(cc->lpszCaption) == L"&Window") {
    cc->nKind = 1;
    cc->nExcludeTemplateId = IDR_MAINFRAME;
    return 1;
  }
  // 949 is the Korean ANSI code page; under another one the entry is hidden.
  if (CString(cc->lpszCaption) == L"What's New ?" && ::GetACP() != 949) {
    cc->bHidden = TRUE;
    return 1;
  }
  return 0;
}

void CMainFrame::OnCustomize() {
  CXTPCommandBars* bars = GetCommandBars();
  if (!bars) return;
  CTkCustomizeSheet sheet(bars);
  sheet.GetKeyboardPage()->AddCategories(IDR_MAINFRAME);
  sheet.DoModal();
}

void CMainFrame::OnUpdateIndicator(CCmdUI* ui) { ui->Enable(TRUE); }
void CMainFrame::OnUpdateDisabled(CCmdUI* ui) { ui->Enable(FALSE); }
void CMainFrame::OnUpdateCommandEnabled(CCmdUI* ui) { ui->Enable(TRUE); }
void CMainFrame::OnNoEffect() {}

// With project "Demo" and product text "Designer", a debug run in state 200 gives "Demo - Designer
// [break]". Without a project the caption is the product text alone, and without a debug control
// no mark is added. Call it again after the project name or the run state changes, since
// SetDebugRunState does not.
void CMainFrame::UpdateTitle() {
  CString caption = theApp.ProductText();
  if (!m_project.name.empty()) {
    caption = CString(m_project.name.c_str()) + L" - " + caption;
    // The debug run's mark: running (also while it starts) or stopped.
    if (m_debug.GetControl()) {
      if (m_nDebugRunState == 100 || m_nDebugRunState == 500) caption += L" [run]";
      else if (m_nDebugRunState == 200) caption += L" [break]";
    }
  }
  SetWindowText(caption);
  SetTitle(caption);
  // RDW_UPDATENOW paints the frame at once, without waiting for the next paint message.
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
}

// The close sequence: the options are written first (also when the close
// is then cancelled); the documents close next, each asking about its
// unsaved changes, and one that refuses ends the close with the frame as it
// was. Then the project's protocol modules go, source control may check
// files in, the search histories, the command bars and the pane layout are
// stored and the temporary launch files deleted.
void CMainFrame::OnClose() {
  theApp.SaveOptions();
  if (!m_editing.Windows().CloseAllDocuments()) return;
  m_barHost.UnloadProtocolModules();
  if (m_barProject.GetCurrentProject() && theApp.m_options.useScm) m_barProject.CheckInOnClose();
  // Set only once the documents have closed, so a refused close leaves IsClosing FALSE.
  m_bClosing = TRUE;
  m_script.SaveSearchHistories();
  m_launch.DeleteExecuteVarFiles();
  // The project's component buttons are removed before SaveState, so they do not end up in the
  // stored command bar state.
  ClearComponentBar(GetToolBar(IDR_TOOLBAR_COMPONENTS));
  GetCommandBars()->SaveState(L"CommandBars");
  m_paneManager.SaveState(L"NormalLayout");
  // The base class destroys the window, so whatever needs the bars or panes has to be stored above
  // this call.
  CXTPMDIFrameWnd::OnClose();
}

// A logoff or shutdown asks about unsaved work as a close does; a refusal
// refuses the session's end.
LRESULT CMainFrame::OnQueryEndSession(WPARAM, LPARAM) {
  theApp.SaveOptions();
  return m_editing.Windows().CloseAllDocuments() ? TRUE : FALSE;
}

// The session ends: the rest of the close sequence runs (the documents
// were closed when it was asked).
LRESULT CMainFrame::OnEndSession(WPARAM ending, LPARAM) {
  // SendMessage returns only when the close sequence is done; the system may end the process once
  // this message has been answered. A zero argument means the session goes on, and the frame stays
  // open.
  if (ending) SendMessage(WM_CLOSE);
  return 0;
}

void CMainFrame::OnDestroy() {
  CXTWindowPos placement;
  // The placement is saved while the window still has one, before the base class handler runs.
  placement.SaveWindowPos(this, kWindowPosSection);
  CXTPMDIFrameWnd::OnDestroy();
  m_wndTabs.Detach();
}

BOOL CMainFrame::DestroyWindow() {
  // The search dialogs are closed while the frame window still exists.
  CloseFindReplaceDialogs();
  return CXTPMDIFrameWnd::DestroyWindow();
}

// The document windows and the Edit commands take their commands first
// (NxdFrameEditing), whatever window is active.
BOOL CMainFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  // The first helper that returns TRUE ends the search, so the order is a priority: an id handled
  // by an earlier helper never reaches a later one or the frame's message map. Menu and toolbar
  // updates take the same path, so a command's handler and its update handler should sit in the
  // same object.
  if (m_editing.OnCmdMsg(id, code, extra, info)) return TRUE;
  if (m_barHost.OnCmdMsg(id, code, extra, info)) return TRUE;
  if (m_commands.OnCmdMsg(id, code, extra, info)) return TRUE;
  if (m_script.OnCmdMsg(id, code, extra, info)) return TRUE;
  if (m_debug.OnCmdMsg(id, code, extra, info)) return TRUE;
  if (m_launch.OnCmdMsg(id, code, extra, info)) return TRUE;
  if (m_files.OnCmdMsg(id, code, extra, info)) return TRUE;
  return CXTPMDIFrameWnd::OnCmdMsg(id, code, extra, info);
}

// File > New: the application's "Make New ..." and the editor of the chosen item.
void CMainFrame::OnFileNewForm() { theApp.OnFileNew(); }

// Help > What's New ?: the pages of the option "whatsnew", when it names a
// file of the program folder; the window writes "show_whatsnew" back.
void CMainFrame::OnWhatsNew() {
  NxdWhatsNewSettings settings;
  settings.pageFile = theApp.m_options.whatsnew;
  settings.showAtStart = theApp.m_options.show_whatsnew;
  settings.programFolder = theApp.m_programFolder;
  if (settings.pageFile.empty()) return;
  const std::filesystem::path file = std::filesystem::path(settings.programFolder) / settings.pageFile;
  std::error_code error;
  // The error_code overload does not throw; a missing or unreadable file gives false and no window
  // opens.
  if (!std::filesystem::is_regular_file(file, error)) return;
  // The choice is written to the options file at once, and the lambda hands the result of
  // SaveOptions back to the dialog.
  settings.saveShowAtStart = [](int show) {
    theApp.m_options.show_whatsnew = show;
    return theApp.SaveOptions();
  };
  CDlgWhatsNew dialog(settings);
  dialog.DoModal();
}
