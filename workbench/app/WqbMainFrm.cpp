// The workbench's main frame.
#include "WqbMainFrm.h"

#include <windowsx.h>

#include <vector>

#include "WqbApp.h"
#include "WqbDialogs.h"
#include "WqbFrameLogic.h"
#include "WqbResource.h"
#include "WqbServiceDoc.h"
#include "WqbServiceView.h"

// Runs the main window: it builds the command bars, status bar, tab bar and docking panes, and
// passes menu commands on to the focused editor, the service list bar, the SQL helper or the
// service windows. OnCreate makes the panes empty; their bar windows come later, through
// OnPaneNotify. m_pCurGroup is the state the group and service commands share, and SetCurrentGroup
// keeps the caption and the SQL helper in step with it. Commands that close or replace the group
// first ask about the SQL text and the service windows, and a Cancel stops them. g_pMainFrame
// points to the frame from its constructor to its destructor.
CMainFrame* g_pMainFrame = nullptr;

namespace {

// The order counts: the group line is addressed by its position, 1, in OnCreate and SetGroupInfo,
// and by its id 59142 in OnUpdateGroupInfo. The last four ids are served by OnUpdateIndicator.
const UINT kIndicators[] = {0, 59142, 59140, 59137, 59138, 59139};
// CreateBarWindows and SetIcons both use this list. A further pane needs an entry here, cases in
// BarOfPane and CreateBar, and an id inside the command range of the message map.
const UINT kPaneIds[] = {ID_PANE_SVCLIST, ID_PANE_MESSAGE, ID_PANE_SQLHELPER};
// 57650 is also the Cascade entry of the tab menu, which OnTabClientMouse builds by itself and not
// from the command bars.
const UINT kHiddenCommands[] = {57650, 57607, 57609};
const wchar_t kWindowPosSection[] = L"WindowPos";

}  // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CXTPMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CXTPMDIFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_MESSAGE(WM_QUERYENDSESSION, &CMainFrame::OnQueryEndSession)
  ON_WM_DESTROY()
  ON_WM_ACTIVATE()
  ON_MESSAGE(TKWM_DOCKINGPANE_NOTIFY, &CMainFrame::OnPaneNotify)
  ON_COMMAND_RANGE(ID_PANE_SVCLIST, ID_PANE_SQLHELPER, &CMainFrame::OnShowPane)
  ON_UPDATE_COMMAND_UI_RANGE(ID_PANE_SVCLIST, ID_PANE_SQLHELPER, &CMainFrame::OnUpdateShowPane)
  ON_COMMAND(59392, &CMainFrame::OnViewToolbar)
  ON_UPDATE_COMMAND_UI(59392, &CMainFrame::OnUpdateViewToolbar)
  ON_COMMAND(57636, &CMainFrame::OnFind)
  ON_UPDATE_COMMAND_UI(57636, &CMainFrame::OnUpdateNeedsEditor)
  ON_COMMAND(57641, &CMainFrame::OnReplace)
  ON_UPDATE_COMMAND_UI(57641, &CMainFrame::OnUpdateReplace)
  ON_COMMAND(57632, &CMainFrame::OnClearText)
  ON_COMMAND_RANGE(57634, 57635, &CMainFrame::OnEditCommand)
  ON_COMMAND(57637, &CMainFrame::OnPaste)
  ON_COMMAND_RANGE(57642, 57644, &CMainFrame::OnEditCommand)
  ON_UPDATE_COMMAND_UI(57632, &CMainFrame::OnUpdateEditCommand)
  ON_UPDATE_COMMAND_UI_RANGE(57634, 57635, &CMainFrame::OnUpdateEditCommand)
  ON_UPDATE_COMMAND_UI(57637, &CMainFrame::OnUpdateEditCommand)
  ON_UPDATE_COMMAND_UI_RANGE(57642, 57644, &CMainFrame::OnUpdateEditCommand)
  ON_COMMAND(ID_EDIT_FINDNEXT, &CMainFrame::OnFindNext)
  ON_COMMAND(ID_EDIT_FINDPREV, &CMainFrame::OnFindPrev)
  ON_UPDATE_COMMAND_UI_RANGE(ID_EDIT_FINDNEXT, ID_EDIT_FINDPREV, &CMainFrame::OnUpdateFindNext)
  ON_COMMAND(ID_EDIT_GOTOLINE, &CMainFrame::OnGotoLine)
  ON_UPDATE_COMMAND_UI_RANGE(ID_EDIT_GOTOLINE, ID_EDIT_CLEARBOOKMARKS, &CMainFrame::OnUpdateNeedsEditor)
  ON_COMMAND_RANGE(ID_EDIT_TOGGLEBOOKMARK, ID_EDIT_CLEARBOOKMARKS, &CMainFrame::OnEditCommand)
  ON_COMMAND_RANGE(ID_EDIT_UPPER, ID_EDIT_UPPER, &CMainFrame::OnUpperLower)
  ON_COMMAND_RANGE(ID_EDIT_LOWER, ID_EDIT_LOWER, &CMainFrame::OnUpperLower)
  ON_UPDATE_COMMAND_UI(ID_EDIT_UPPER, &CMainFrame::OnUpdateUpperLower)
  ON_UPDATE_COMMAND_UI(ID_EDIT_LOWER, &CMainFrame::OnUpdateUpperLower)
  ON_COMMAND(ID_OPT_STREAMTYPE, &CMainFrame::OnStreamType)
  ON_COMMAND(ID_SEARCH_FOCUS, &CMainFrame::OnSearchFocus)
  ON_COMMAND(ID_SVC_DELETE, &CMainFrame::OnDeleteService)
  ON_UPDATE_COMMAND_UI(ID_SVC_DELETE, &CMainFrame::OnUpdateDeleteService)
  ON_COMMAND(ID_SVC_REFRESH, &CMainFrame::OnRefreshServiceList)
  ON_UPDATE_COMMAND_UI(ID_SVC_REFRESH, &CMainFrame::OnUpdateRefreshServiceList)
  ON_COMMAND(ID_GROUP_CLOSE, &CMainFrame::OnCloseServiceGroup)
  ON_UPDATE_COMMAND_UI(ID_GROUP_CLOSE, &CMainFrame::OnUpdateNeedsGroup)
  ON_COMMAND(ID_GROUP_OPEN, &CMainFrame::OnOpenServiceGroup)
  ON_MESSAGE(TKWM_TABCLIENT_MOUSE, &CMainFrame::OnTabClientMouse)
  ON_COMMAND(ID_CUSTOMIZE, &CMainFrame::OnCustomize)
  ON_COMMAND(ID_SVC_PROPERTY, &CMainFrame::OnServiceProperty)
  ON_UPDATE_COMMAND_UI(ID_SVC_PROPERTY, &CMainFrame::OnUpdateServiceProperty)
  ON_COMMAND(ID_SVC_PRINT, &CMainFrame::OnPrint)
  ON_UPDATE_COMMAND_UI(ID_SVC_PRINT, &CMainFrame::OnUpdatePrint)
  ON_COMMAND_RANGE(ID_FUNC_ADD, ID_DATASET_DELETE, &CMainFrame::OnMemberCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_FUNC_ADD, ID_DATASET_DELETE, &CMainFrame::OnUpdateMemberCommand)
  ON_COMMAND(ID_SVC_NEW, &CMainFrame::OnNewService)
  ON_UPDATE_COMMAND_UI(ID_SVC_NEW, &CMainFrame::OnUpdateNeedsGroup)
  ON_COMMAND(ID_SVC_OPEN, &CMainFrame::OnOpenService)
  ON_UPDATE_COMMAND_UI(ID_SVC_OPEN, &CMainFrame::OnUpdateOpenService)
  ON_COMMAND(ID_SVC_SAVEALL, &CMainFrame::OnSaveAll)
  ON_UPDATE_COMMAND_UI(ID_SVC_SAVEALL, &CMainFrame::OnUpdateSaveAll)
  ON_COMMAND(ID_WND_CLOSEALL, &CMainFrame::OnCloseAll)
  ON_UPDATE_COMMAND_UI(ID_WND_CLOSEALL, &CMainFrame::OnUpdateCloseAll)
  ON_COMMAND(ID_NOTHING, &CMainFrame::OnNothing)
  ON_UPDATE_COMMAND_UI_RANGE(59137, 59140, &CMainFrame::OnUpdateIndicator)
  ON_UPDATE_COMMAND_UI(59142, &CMainFrame::OnUpdateGroupInfo)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() { g_pMainFrame = this; }

CMainFrame::~CMainFrame() {
  // The test keeps a frame that goes away late from clearing the pointer to another frame made
  // after it.
  if (g_pMainFrame == this) g_pMainFrame = nullptr;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) { return CXTPMDIFrameWnd::PreCreateWindow(cs); }

// Each -1 makes the creation of the window fail. The bars and panes are made first and the saved
// state is loaded over them, since a state can be applied to existing bars and panes only.
int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CXTPMDIFrameWnd::OnCreate(cs) == -1) return -1;
  if (!m_hWndMDIClient) return -1;  // no window could be made (no display)
  if (!m_status.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 59393) ||
      !m_status.SetIndicators(kIndicators, _countof(kIndicators)))
    return -1;
  m_status.SetPaneText(1, L"");
  m_status.SetPaneWidth(1, 420);
  if (!InitCommandBars()) return -1;
  TkPaintManager().SetTheme(2);
  XTThemeManager().SetThemeStyle(2);
  TkColors().SetLunaTheme(4);
  CXTPCommandBars* bars = GetCommandBars();
  CTkMenuBar* menu = bars->SetMenu(L"Menu Bar", IDR_MAINFRAME);
  if (!menu) return -1;
  menu->SetFlags(menu->GetFlags() | 0x2000);
  // The View > Tool Bar handlers find this bar as GetAt(0), so they depend on its place among the
  // command bars.
  CTkToolBar* toolbar = bars->Add(L"Toolbar", IDR_MAINFRAME);
  if (!toolbar || !toolbar->LoadToolBar(IDR_MAINFRAME)) return -1;
  bars->HideCommands(kHiddenCommands, _countof(kHiddenCommands));
  bars->GetCommandBarsOptions()->bAlwaysShowFullMenus = FALSE;
  bars->GetCommandBarsOptions()->bShowFullAfterDelay = FALSE;
  bars->EnableCustomization(FALSE);
  bars->GetShortcutManager()->SetAccelerators(IDR_MAINFRAME);
  // The name must match the one OnClose saves under; the same holds for "NormalLayout" below.
  LoadCommandBars(L"CommandBars");
  m_tabClient.Attach(this);
  m_tabClient.SetFlags(TK_TABCLIENT_ICONS | TK_TABCLIENT_CLOSEBUTTON);

  m_panes.InstallDockingPanes(this);
  TkPaneOptions options;
  options.bTranslucentPreview = TRUE;
  options.bStickers = TRUE;
  options.nStickerStyle = 1;
  options.bShowContentsWhileDragging = TRUE;
  options.nTheme = 2;
  options.bThemedFloatingFrames = TRUE;
  m_panes.Configure(options);
  // The sizes and sides here are the layout of a first start; LoadState below replaces them when a
  // layout was saved. No pane has a child window yet.
  m_panes.CreatePane(ID_PANE_SVCLIST, CRect(0, 0, 250, 250), TK_DOCK_LEFT);
  m_panes.CreatePane(ID_PANE_MESSAGE, CRect(0, 0, 250, 250), TK_DOCK_BOTTOM);
  m_panes.CreatePane(ID_PANE_SQLHELPER, CRect(0, 0, 250, 250), TK_DOCK_RIGHT);
  for (UINT id : {UINT(ID_PANE_SVCLIST), UINT(ID_PANE_SQLHELPER), UINT(ID_PANE_MESSAGE)}) bars->AddContextCommand(id);
  m_panes.SetIcons(IDB_PANEICONS, kPaneIds, _countof(kPaneIds), RGB(0, 255, 0));
  m_panes.LoadState(L"NormalLayout");

  LoadFindHistory(L"FindList", m_findList);
  LoadFindHistory(L"ReplaceList", m_replaceList);
  SetFocus();
  return 0;
}

// Without a saved placement, as on a first start, the frame is shown in the normal state.
void CMainFrame::ShowWithSavedPlacement() {
  CXTWindowPos placement;
  int show = SW_SHOWNORMAL;
  if (placement.LoadWindowPos(this, kWindowPosSection)) show = placement.GetShowCmd();
  ShowWindow(show);
  UpdateWindow();
}

// The bars are members, so the address is valid even while the bar has no window; callers test
// m_hWnd for that. An unknown id gives null.
CWnd* CMainFrame::BarOfPane(UINT id) {
  switch (id) {
    case ID_PANE_SVCLIST: return &m_svcListBar;
    case ID_PANE_MESSAGE: return &m_msgBar;
    case ID_PANE_SQLHELPER: return &m_sqlBar;
  }
  return nullptr;
}

// Can be called again for a bar that has its window, which then just answers TRUE. The message bar
// takes its editor styles once, when its window is made; later changes reach it through
// CWQBApp::ApplyEditorStyles.
BOOL CMainFrame::CreateBar(UINT id) {
  switch (id) {
    case ID_PANE_SVCLIST: return m_svcListBar.m_hWnd || m_svcListBar.CreateBar(this);
    case ID_PANE_MESSAGE: {
      if (m_msgBar.m_hWnd) return TRUE;
      if (!m_msgBar.CreateBar(this)) return FALSE;
      m_msgBar.ApplyStyle(theApp.m_settings);
      return TRUE;
    }
    case ID_PANE_SQLHELPER: return m_sqlBar.m_hWnd || m_sqlBar.CreateBar(this);
  }
  return FALSE;
}

// Relies on ShowPane to raise the TKDPN_SHOWWINDOW notice, on which OnPaneNotify makes and
// attaches the bar. Bars that have a window are left alone.
void CMainFrame::CreateBarWindows() {
  for (UINT id : kPaneIds) {
    CWnd* bar = BarOfPane(id);
    if (bar && bar->m_hWnd) continue;
    // Read before ShowPane, because showing the pane changes both states. Afterwards the pane is
    // closed or hidden again, as the loaded layout had it; closed is tested first.
    BOOL closed = m_panes.IsPaneClosed(id), hidden = m_panes.IsPaneHidden(id);
    m_panes.ShowPane(id, FALSE);
    if (closed) m_panes.ClosePane(id);
    else if (hidden) m_panes.HidePane(id);
  }
}

// Makes a pane's bar when the pane is first shown. A pane that has a child is not attached twice,
// and a bar that could not be made leaves the pane empty, to be tried at the next notice. Other
// codes answer 0.
LRESULT CMainFrame::OnPaneNotify(WPARAM code, LPARAM lParam) {
  if (code != TKDPN_SHOWWINDOW) return 0;
  auto* pane = (CTkDockingPane*)lParam;
  if (pane && !pane->GetChild() && CreateBar(pane->GetID())) pane->Attach(BarOfPane(pane->GetID()));
  return 1;
}

void CMainFrame::OnShowPane(UINT id) { m_panes.ShowPane(id); }

void CMainFrame::OnUpdateShowPane(CCmdUI* ui) { ui->SetCheck(m_panes.IsPaneVisible(ui->m_nID)); }

// View > Tool Bar: the toolbar is a command bar, not a control bar of the
// frame's own, so the frame shows and hides it itself.
void CMainFrame::OnViewToolbar() {
  CXTPCommandBars* bars = GetCommandBars();
  if (CTkToolBar* toolbar = bars ? bars->GetAt(0) : nullptr) toolbar->SetVisible(!toolbar->IsVisible());
}

void CMainFrame::OnUpdateViewToolbar(CCmdUI* ui) {
  CXTPCommandBars* bars = GetCommandBars();
  CTkToolBar* toolbar = bars ? bars->GetAt(0) : nullptr;
  ui->Enable(toolbar != nullptr);
  ui->SetCheck(toolbar && toolbar->IsVisible());
}

// With no group open the name is null and the caption is the product part alone. SetTitle also
// stores the text in the frame, so that the framework's own title updates start from it, and the
// redraw with RDW_FRAME paints the caption at once.
void CMainFrame::UpdateFrameTitle() {
  CString product;
  product.LoadString(IDR_MAINFRAME);
  CString title = FrameTitle(product, m_pCurGroup ? (LPCWSTR)m_pCurGroup->name : nullptr);
  SetWindowText(title);
  SetTitle(title);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
}

void CMainFrame::AddMessage(LPCWSTR text) { m_msgBar.AddMessage(text); }

// Stores the pointer without taking ownership. A null entry means that no group is open, and the
// group commands are greyed from then on.
void CMainFrame::SetCurrentGroup(SERVER_INFO* entry) {
  m_pCurGroup = entry;
  UpdateFrameTitle();
  m_sqlBar.ShowGroup(entry);
}

// The SQL helper's commands go to its bar first.
BOOL CMainFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  // Commands are routed before the SQL pane was ever shown, when the bar has no window yet; then
  // the frame's own routing takes over.
  if (m_sqlBar.m_hWnd && m_sqlBar.OnCmdMsg(id, code, extra, info)) return TRUE;
  return CXTPMDIFrameWnd::OnCmdMsg(id, code, extra, info);
}

// The text is kept as well as shown, since OnUpdateGroupInfo sets the pane from m_groupInfo at
// each update of the status bar and would otherwise bring back the old line.
void CMainFrame::SetGroupInfo(LPCWSTR text) {
  m_groupInfo = text;
  m_status.SetPaneText(1, text);
}

void CMainFrame::OnUpdateGroupInfo(CCmdUI* ui) {
  // A disabled status bar pane does not draw its text, so the pane is enabled before the text is
  // set.
  ui->Enable(TRUE);
  ui->SetText(m_groupInfo);
}

// OpenGroup gets a copy, so the settings keep their own start server. A negative answer means the
// bar did not take the copy, and it is freed here.
void CMainFrame::OpenStartServer() {
  WqbSettings& s = theApp.m_settings;
  if (!s.startServer || !m_svcListBar.m_hWnd) return;
  SERVER_INFO* entry = CopyServerEntry(*s.startServer);
  if (m_svcListBar.OpenGroup(entry) < 0) delete entry;
}

// Remembers the focused control when the frame is left and gives the focus back when it returns.
// Activation by a mouse click (WA_CLICKACTIVE) is left out, as the click chooses the focus itself.
// The control may be gone by then, hence IsWindow.
void CMainFrame::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CXTPMDIFrameWnd::OnActivate(state, other, minimized);
  if (state == WA_INACTIVE) {
    m_savedFocus = ::GetFocus();
  } else if (state == WA_ACTIVE && m_savedFocus && ::IsWindow(m_savedFocus)) {
    ::SetFocus(m_savedFocus);
  }
}

// Layout, placement and histories are written before the questions, so they are stored even when a
// Cancel then keeps the frame open. They must also be read while the bars and the window still
// exist.
void CMainFrame::OnClose() {
  GetCommandBars()->SaveState(L"CommandBars");
  m_panes.SaveState(L"NormalLayout");
  CXTWindowPos placement;
  placement.SaveWindowPos(this, kWindowPosSection);
  // What the find and replace dialogs added since the last Find is kept too.
  SaveFindHistory(L"FindList", m_findList);
  SaveFindHistory(L"ReplaceList", m_replaceList);
  // The SQL helper's text and every service window are asked; Cancel keeps
  // the frame, the text and the windows.
  if (!m_sqlBar.AskSaveSqlText() || !CloseServiceWindows()) return;
  CXTPMDIFrameWnd::OnClose();
}

// The session ends (log off, shut down) only after every service window was
// asked about its unsaved changes; Cancel keeps the session and the windows.
LRESULT CMainFrame::OnQueryEndSession(WPARAM, LPARAM) {
  // The SQL text is asked about first; a Cancel there means the service windows are not asked at
  // all.
  return m_sqlBar.AskSaveSqlText() && CloseServiceWindows() ? TRUE : FALSE;
}

// The property window is destroyed while its C++ object still lives, then the object is released,
// and both happen before the frame's own teardown.
void CMainFrame::OnDestroy() {
  theApp.CloseHelpWindows();
  if (m_propertyDlg && m_propertyDlg->m_hWnd) m_propertyDlg->DestroyWindow();
  m_propertyDlg.reset();
  CXTPMDIFrameWnd::OnDestroy();
}

// ---------------------------------------------------------------------------
// Editing commands on the focused editor

CSciTE* CMainFrame::GetFocusedEditor() {
  HWND focus = ::GetFocus();
  if (!focus) return nullptr;
  // FromHandlePermanent finds only windows that have a lasting C++ object, and the cast drops
  // those that are not script editors. Focus in another thread's window reads as null above.
  CWnd* wnd = CWnd::FromHandlePermanent(focus);
  return wnd ? dynamic_cast<CSciTE*>(wnd) : nullptr;
}

// Tells the message bar's editor by address. The commands that would change text, such as cut,
// paste, replace and change of case, use this to leave the messages alone.
BOOL CMainFrame::IsMessageEditor(CSciTE* editor) { return editor == &m_msgBar.Editor() ? TRUE : FALSE; }

// Carries out the edit and bookmark commands on whichever editor has the focus. The message editor
// is tested here again and not just in the update handlers, so the command is refused however it
// arrives.
void CMainFrame::OnEditCommand(UINT id) {
  CSciTE* e = GetFocusedEditor();
  if (!e) return;
  switch (id) {
    case 57643: e->Undo(); break;
    case 57644: e->Redo(); break;
    case 57635: if (!IsMessageEditor(e)) e->Cut(); break;
    case 57634: e->Copy(); break;
    case 57637: if (!IsMessageEditor(e)) e->Paste(); break;
    case 57642: e->SelectAll(); break;
    case 57632:
      // The message bar is emptied through its own Clear, not by setting the editor's text behind
      // its back.
      if (IsMessageEditor(e)) m_msgBar.Clear();
      else e->SetText(L"");
      break;
    case ID_EDIT_TOGGLEBOOKMARK: e->ToggleBookmark(); break;
    case ID_EDIT_NEXTBOOKMARK: e->FindNextBookmark(); break;
    case ID_EDIT_PREVBOOKMARK: e->FindPrevBookmark(); break;
    case ID_EDIT_CLEARBOOKMARKS: e->ClearBookmark(); break;
  }
}

void CMainFrame::OnClearText() { OnEditCommand(57632); }
void CMainFrame::OnPaste() { OnEditCommand(57637); }

// An id without a case stays disabled, as does each command when no editor has the focus. The
// bookmark commands are not handled here; they go to OnUpdateNeedsEditor.
void CMainFrame::OnUpdateEditCommand(CCmdUI* ui) {
  CSciTE* e = GetFocusedEditor();
  BOOL on = FALSE;
  if (e) {
    BOOL selection = e->GetSelectionStart() != e->GetSelectionEnd();
    switch (ui->m_nID) {
      case 57643: on = e->CanUndo(); break;
      case 57644: on = e->CanRedo(); break;
      case 57635: on = selection && !IsMessageEditor(e); break;
      case 57634: on = selection; break;
      case 57637: on = e->CanPaste() && !IsMessageEditor(e); break;
      case 57642: on = TRUE; break;
      case 57632: on = e->GetTextLength() > 0; break;
    }
  }
  ui->Enable(on);
}

void CMainFrame::OnUpdateNeedsEditor(CCmdUI* ui) { ui->Enable(GetFocusedEditor() != nullptr); }

void CMainFrame::OnUpdateReplace(CCmdUI* ui) {
  CSciTE* e = GetFocusedEditor();
  ui->Enable(e && !IsMessageEditor(e));
}

void CMainFrame::OnFind() {
  CSciTE* e = GetFocusedEditor();
  if (!e) return;
  LimitFindHistory(m_findList);  // the dialog offers each text once
  // The editor gets the address of the member list, so texts added while its dialog is open land
  // in m_findList, where this save or the one in OnClose picks them up.
  e->SetFindList(&m_findList);
  e->SetEditFind(m_lastSearch);
  SaveFindHistory(L"FindList", m_findList);
}

// Both lists are limited before the dialog shows them and saved after it. The message editor is
// refused, since replacing changes text.
void CMainFrame::OnReplace() {
  CSciTE* e = GetFocusedEditor();
  if (!e || IsMessageEditor(e)) return;
  LimitFindHistory(m_findList);
  LimitFindHistory(m_replaceList);
  e->SetFindList(&m_findList);
  e->SetReplaceList(&m_replaceList);
  e->SetEditReplace(m_lastSearch);
  SaveFindHistory(L"FindList", m_findList);
  SaveFindHistory(L"ReplaceList", m_replaceList);
}

void CMainFrame::OnFindNext() {
  CSciTE* e = GetFocusedEditor();
  if (!e) return;
  // With no remembered text there is nothing to search for, so the Find dialog opens instead.
  if (m_lastSearch.IsEmpty()) OnFind();
  else e->FindNext(m_lastSearch, TRUE);
}

void CMainFrame::OnFindPrev() {
  CSciTE* e = GetFocusedEditor();
  if (!e) return;
  if (m_lastSearch.IsEmpty()) OnFind();
  else e->FindPrev(m_lastSearch, TRUE);
}

// A selection alone enables the commands too; with m_lastSearch empty they then open the Find
// dialog.
void CMainFrame::OnUpdateFindNext(CCmdUI* ui) {
  CSciTE* e = GetFocusedEditor();
  ui->Enable(e && (e->GetSelectionStart() != e->GetSelectionEnd() || !m_lastSearch.IsEmpty()));
}

void CMainFrame::OnGotoLine() {
  if (CSciTE* e = GetFocusedEditor()) e->SetGotoLine(e->GetCurrentLine());
}

// Serves both commands: ID_EDIT_UPPER gives capitals, the other id small letters. The message map
// lists each as a range of one id because a range handler receives the id.
void CMainFrame::OnUpperLower(UINT id) {
  CSciTE* e = GetFocusedEditor();
  if (!e || IsMessageEditor(e)) return;
  CString text = e->GetSelectedText();
  if (id == ID_EDIT_UPPER) text.MakeUpper();
  else text.MakeLower();
  e->ReplaceSearchedText(text);
}

void CMainFrame::OnUpdateUpperLower(CCmdUI* ui) {
  CSciTE* e = GetFocusedEditor();
  ui->Enable(e && !IsMessageEditor(e) && e->GetSelectionStart() != e->GetSelectionEnd());
}

// ---------------------------------------------------------------------------
// Options and keyboard-only commands

void CMainFrame::OnStreamType() {
  Qz_WString& type = theApp.m_settings.streamType;
  // Whatever is not BIN, in any case of letters, becomes BIN: "bin" turns to XML, while "xml" and
  // an empty value turn to BIN. The reference changes the settings directly, and OnOpenService
  // uses the new value for the next service.
  type = _wcsicmp(type, L"BIN") == 0 ? L"XML" : L"BIN";
  CString line;
  line.Format(L"Changed communication stream type [%s].", (LPCWSTR)type);
  AddMessage(line);
}

void CMainFrame::OnSearchFocus() {
  if (m_svcListBar.m_hWnd) m_svcListBar.FocusSearch();
}

// ---------------------------------------------------------------------------
// Group and service commands

void CMainFrame::OnDeleteService() {
  if (m_pCurGroup && m_svcListBar.m_hWnd) m_svcListBar.DeleteSelectedService();
  HidePropertyDialog();
}

void CMainFrame::OnUpdateDeleteService(CCmdUI* ui) {
  ServiceModel* s = m_svcListBar.m_hWnd ? m_svcListBar.SelectedService() : nullptr;
  // A service whose shown flag is set cannot be deleted; OnUpdateOpenService tests the same flag.
  ui->Enable(m_pCurGroup && s && !s->shown);
}

// A Cancel for one of the service windows gives up the refresh. The SQL helper's text is not asked
// about here, unlike when the group is closed.
void CMainFrame::OnRefreshServiceList() {
  if (!m_pCurGroup || !m_svcListBar.m_hWnd || !CloseServiceWindows()) return;
  m_svcListBar.RefreshGroup();
  HidePropertyDialog();
}

void CMainFrame::OnUpdateRefreshServiceList(CCmdUI* ui) {
  if (!m_svcListBar.m_hWnd) return;  // the state is left as it was
  ui->Enable(m_pCurGroup && m_svcListBar.TreeHasFocus());
}

// The conditions run from left to right, so the group is closed only after the SQL text and then
// every service window were agreed to.
void CMainFrame::OnCloseServiceGroup() {
  if (!m_pCurGroup || !m_svcListBar.m_hWnd || !m_sqlBar.AskSaveSqlText() || !CloseServiceWindows()) return;
  m_svcListBar.CloseGroup();
  HidePropertyDialog();
}

namespace {

// The service windows in the MDI client's order.
std::vector<CChildFrame*> ServiceWindows(CMDIFrameWnd* frame) {
  std::vector<CChildFrame*> windows;
  // The windows are gathered before anything is done with them. Closing a window while walking the
  // sibling chain would lose the way to the next one. MDI children of another class are skipped.
  for (HWND w = ::GetWindow(frame->m_hWndMDIClient, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
    if (auto* child = dynamic_cast<CChildFrame*>(CWnd::FromHandlePermanent(w))) windows.push_back(child);
  return windows;
}

}  // namespace

// Each window is brought to the front so that the user sees which one the question is about. A
// nonzero answer means Cancel. With three windows and Cancel at the second, the first is already
// closed and the other two stay open.
BOOL CMainFrame::CloseServiceWindows() {
  for (CChildFrame* child : ServiceWindows(this)) {
    child->MDIActivate();
    if (child->AskSaveBeforeClose()) return FALSE;
    child->DestroyWindow();
  }
  return TRUE;
}

void CMainFrame::RefreshTabs() {
  if (m_tabClient.m_hWnd) m_tabClient.Refresh();
}

// name and description go in as proposals and come back as the user's entries; on Cancel both keep
// their values.
BOOL CMainFrame::AskSaveAsName(CString& name, CString& description, const wchar_t* templateName) {
  CSvcMngDlg dlg(this, m_svcListBar.Services());
  dlg.m_name = name;
  dlg.m_description = description;
  dlg.m_template = templateName;
  if (dlg.DoModal() != IDOK) return FALSE;
  name = dlg.m_name;
  description = dlg.m_description;
  return TRUE;
}

void CMainFrame::OnOpenServiceGroup() {
  if (!m_svcListBar.m_hWnd) return;
  CDlgSelectServer dlg(this, m_pCurGroup);
  if (dlg.DoModal() != IDOK) return;
  // From here the entry belongs to this method. Each way out either deletes it or hands it to
  // OpenGroup, which keeps it unless the answer is negative.
  SERVER_INFO* entry = dlg.TakeResult();
  if (!entry) return;
  // The open group closes first, its windows with their save question.
  if (m_pCurGroup) {
    // The SQL helper is replaced by the new group's.
    if (!m_sqlBar.AskSaveSqlText() || !CloseServiceWindows()) {
      delete entry;
      return;
    }
    m_svcListBar.CloseGroup();
  }
  if (m_svcListBar.OpenGroup(entry) < 0) delete entry;
  HidePropertyDialog();
  UpdateFrameTitle();
}

namespace {

// The active service view whose "Source" tab is current, or null.
CChildView* ActiveSourceView(CMDIFrameWnd* frame) {
  auto* child = dynamic_cast<CChildFrame*>(frame->MDIGetActive());
  CChildView* view = child ? child->View() : nullptr;
  return view && view->Tabs().m_hWnd && view->Tabs().GetCurSel() == 1 ? view : nullptr;
}

}  // namespace

// The toolkit's customise sheet with the service window's menu as categories.
void CMainFrame::OnCustomize() {
  CXTPCommandBars* bars = GetCommandBars();
  if (!bars) return;
  CTkCustomizeSheet sheet(bars);
  sheet.GetKeyboardPage()->AddCategories(IDR_SERVICE);
  CTkCustomizeCommandsPage* commands = sheet.GetCommandsPage();
  commands->AddMenuCategories(IDR_SERVICE);
  commands->AddAllCommandsCategory(9337);
  commands->AddBuiltInMenusCategory(9350);
  commands->AddNewMenuCategory(9314);
  sheet.DoModal();
}

// A right press on a tab selects it and shows the window menu there.
LRESULT CMainFrame::OnTabClientMouse(WPARAM message, LPARAM point) {
  // 0 tells that the message was not used here, as for other buttons or a press beside the tabs; 1
  // tells that the menu was shown.
  if (message != WM_RBUTTONDOWN || !m_tabClient.m_hWnd) return 0;
  CPoint at(GET_X_LPARAM(point), GET_Y_LPARAM(point));
  CTkTabClientItem* item = m_tabClient.HitTest(at);
  if (!item) return 0;
  item->Select();
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return 0;
  ::AppendMenuW(menu, MF_STRING, 57650, L"&Cascade");
  ::AppendMenuW(menu, MF_STRING, 57651, L"&Tile");
  ::AppendMenuW(menu, MF_STRING, 57649, L"&Arrange Icons");
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, MF_STRING, ID_WND_CLOSE, L"&Close");
  ::AppendMenuW(menu, MF_STRING, ID_WND_CLOSEALL, L"Close Al&l");
  // HitTest above needs client coordinates and the menu needs screen coordinates, so the point is
  // converted only now.
  m_tabClient.ClientToScreen(&at);
  ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
  ::DestroyMenu(menu);
  return 1;
}

void CMainFrame::OnPrint() {
  if (CChildView* view = ActiveSourceView(this)) theApp.PrintSource(&view->Tabs().Editor(), TRUE);
}

void CMainFrame::OnUpdatePrint(CCmdUI* ui) {
  if (!MDIGetActive()) return;  // the state is left as it was
  ui->Enable(ActiveSourceView(this) != nullptr);
}

void CMainFrame::OnUpdateIndicator(CCmdUI* ui) {
  // CAP, NUM and SCRL show their keys' toggle state; OVR the source
  // editor's overtype mode.
  switch (ui->m_nID) {
    // The low bit of GetKeyState is the toggle state; the high bit would tell whether the key is
    // held down.
    case 59137: ui->Enable(::GetKeyState(VK_CAPITAL) & 1); break;
    case 59138: ui->Enable(::GetKeyState(VK_NUMLOCK) & 1); break;
    case 59139: ui->Enable(::GetKeyState(VK_SCROLL) & 1); break;
    // Of the range 59137 to 59140 just 59140 is left here, the overtype pane. Its state comes from
    // the editors through SetOvertype.
    default: ui->Enable(m_overtype); break;
  }
}

// An object whose window is gone is replaced by a new one. When the window cannot be made the
// object is dropped, so m_propertyDlg stays empty and the next call tries again.
int CMainFrame::CreateServicePropertyDialog() {
  if (m_propertyDlg && m_propertyDlg->m_hWnd) return 1;
  m_propertyDlg = std::make_unique<CSvcMngDlg>(nullptr, m_svcListBar.Services());
  if (m_propertyDlg->CreateProperty()) return 1;
  m_propertyDlg.reset();
  return 0;
}

void CMainFrame::OnServiceProperty() {
  ServiceModel* m = m_svcListBar.SelectedOpenServiceNode();
  if (!m || !CreateServicePropertyDialog()) return;
  m_propertyDlg->ShowServiceProperty(*m);
  m_propertyDlg->ShowWindow(SW_SHOW);
  m_propertyDlg->SetForegroundWindow();
}

void CMainFrame::OnUpdateServiceProperty(CCmdUI* ui) {
  ui->Enable(m_pCurGroup && m_svcListBar.SelectedOpenServiceNode() != nullptr);
}

void CMainFrame::OnMemberCommand(UINT id) {
  if (m_pCurGroup && m_svcListBar.m_hWnd) m_svcListBar.OnMemberCommand(id);
}

void CMainFrame::OnUpdateMemberCommand(CCmdUI* ui) {
  ui->Enable(m_pCurGroup && m_svcListBar.m_hWnd && m_svcListBar.MemberCommandEnabled(ui->m_nID));
}

// The list bar takes over the new model and gives back a plain pointer for further use. The
// service stays in the list even when its window cannot be opened; it is then just not marked
// open.
void CMainFrame::OnNewService() {
  if (!m_pCurGroup || !m_svcListBar.m_hWnd) return;
  CNewSvcDlg dlg(this, m_pCurGroup, m_svcListBar.Services());
  if (dlg.DoModal() != IDOK) return;
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  auto model = std::make_unique<ServiceModel>();
  FillNewServiceModel(*model, *m_pCurGroup, dlg.m_name, dlg.m_description, dlg.m_chosen, now);
  model->ownerTree = &m_svcListBar;
  ServiceModel* m = m_svcListBar.AddService(std::move(model));
  if (OpenServiceWindow(m, m_pCurGroup)) m_svcListBar.ShowServiceOpen(m, TRUE);
}

void CMainFrame::OnOpenService() {
  ServiceModel* m = m_pCurGroup && m_svcListBar.m_hWnd ? m_svcListBar.SelectedService() : nullptr;
  if (!m) return;
  // A service has at most one window from here: an open one is activated and its source is not
  // read again, which keeps unsaved changes.
  if (CChildFrame* open = FindServiceWindow(m)) {
    open->MDIActivate();
    return;
  }
  CWaitCursor wait;
  WqbSettings& s = theApp.m_settings;
  // The stream type is passed by address into the settings. When the source cannot be read no
  // window opens, and the tree item is collapsed, with a flag telling whether the model has no
  // source text.
  if (OpenServiceSource(m_pCurGroup, *m, s.codePage, &s.streamType) < 0) {
    m_svcListBar.CollapseSelected(m->sourceText.IsEmpty());
    return;
  }
  if (!OpenServiceWindow(m, m_pCurGroup)) return;
  m_svcListBar.ShowServiceOpen(m, TRUE);
  m_svcListBar.SelectService(m);
}

void CMainFrame::OnUpdateOpenService(CCmdUI* ui) {
  ServiceModel* s = m_svcListBar.m_hWnd ? m_svcListBar.SelectedService() : nullptr;
  ui->Enable(m_pCurGroup && s && !s->shown);
}

// Saves each changed service without a question; windows without a model or without changes are
// passed over.
void CMainFrame::OnSaveAll() {
  for (CChildFrame* child : ServiceWindows(this)) {
    CChildView* view = child->View();
    if (view && view->Model() && view->Model()->modified) view->SaveService();
  }
}

void CMainFrame::OnUpdateSaveAll(CCmdUI* ui) {
  BOOL any = FALSE;
  for (CChildFrame* child : ServiceWindows(this)) {
    CChildView* view = child->View();
    any = any || (view && view->Model() && view->Model()->modified);
  }
  ui->Enable(any);
}

// After a Cancel the property window stays as it was, since some service windows are still open.
void CMainFrame::OnCloseAll() {
  if (CloseServiceWindows()) HidePropertyDialog();
}

void CMainFrame::OnUpdateCloseAll(CCmdUI* ui) { ui->Enable(MDIGetActive() != nullptr); }

void CMainFrame::OnUpdateNeedsGroup(CCmdUI* ui) { ui->Enable(m_pCurGroup != nullptr); }
