// The main frame's debug commands and the debug run of the current project.
#include "NxdFrameDebug.h"

#include <Scintilla.h>
#include <new>
#include <mossglen/SciTE.h>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdEditorView.h"
#include "NxdExplorerItems.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdSimulatorLaunch.h"
#include "NxdTreeView.h"
#include "resource.h"

namespace {

const wchar_t kDebugControlName[] = L"Nxd_DebugCtrl";
// Takes the project name, the start XML path, the width and the height, in that order. The first
// two must already be quoted when they are put in.
const wchar_t kProjectArgsFormat[] = L"-k %s -x %s -Wd %d -Ht %d ";

// Access to the output bar's tab control, to bring its Debug page forward.
struct OutputTabs : CBarMessage {
  static void Select(CBarMessage* bar, int index) {
    // The tab control is not public in CBarMessage. Naming it through this derived class gives a
    // member pointer that works on any CBarMessage, so no OutputTabs object is ever needed.
    CXTTabCtrl CBarMessage::*tabs = &OutputTabs::m_tabs;
    if (!bar || !bar->m_hWnd || !(bar->*tabs).m_hWnd) return;
    (bar->*tabs).SetCurSel(index);
    (bar->*tabs).SetActiveView(index);
  }
};

// Turns a Windows error code into text without its line end and full stop, so that the caller can
// end the sentence itself. A code without a system text gives, for example, "error 12345".
CString SystemErrorText(DWORD error) {
  wchar_t* text = nullptr;
  ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, (LPWSTR)&text, 0, nullptr);
  CString result = text ? text : L"";
  // FormatMessage allocated this buffer itself, so it has to be released with LocalFree.
  if (text) ::LocalFree(text);
  result.TrimRight(L"\r\n .");
  if (result.IsEmpty()) result.Format(L"error %lu", error);
  return result;
}

BOOL IsLineVisible(CSciTE& editor, int line) {
  long first = editor.GetTop() + 1;
  long shown = (long)editor.Send(SCI_LINESONSCREEN);
  return line >= first && line < first + shown;
}

}  // namespace

BEGIN_MESSAGE_MAP(NxdFrameDebug, CCmdTarget)
  ON_COMMAND(ID_START_DEBUG, &NxdFrameDebug::OnStartDebug)
  ON_UPDATE_COMMAND_UI(ID_START_DEBUG, &NxdFrameDebug::OnUpdateStartDebug)
  ON_COMMAND(ID_DEBUG_FORM, &NxdFrameDebug::OnDebugForm)
  ON_UPDATE_COMMAND_UI(ID_DEBUG_FORM, &NxdFrameDebug::OnUpdateDebugForm)
  ON_COMMAND(ID_STOP_DEBUG, &NxdFrameDebug::OnStopDebug)
  ON_UPDATE_COMMAND_UI(ID_STOP_DEBUG, &NxdFrameDebug::OnUpdateStopDebug)
  ON_COMMAND_RANGE(ID_STEP_IN, ID_STEP_OUT, &NxdFrameDebug::OnDebugStep)
  ON_COMMAND(ID_STEP_TO, &NxdFrameDebug::OnDebugStepTo)
  ON_UPDATE_COMMAND_UI_RANGE(ID_STEP_IN, ID_STEP_OUT, &NxdFrameDebug::OnUpdateStep)
  ON_UPDATE_COMMAND_UI(ID_STEP_TO, &NxdFrameDebug::OnUpdateStep)
  ON_COMMAND(ID_TOGGLE_BREAKPOINT, &NxdFrameDebug::OnToggleBreakpoint)
  ON_UPDATE_COMMAND_UI(ID_TOGGLE_BREAKPOINT, &NxdFrameDebug::OnUpdateToggleBreakpoint)
  ON_COMMAND(ID_DELETE_BREAKPOINTS, &NxdFrameDebug::OnDeleteAllBreakpoints)
  ON_UPDATE_COMMAND_UI(ID_DELETE_BREAKPOINTS, &NxdFrameDebug::OnUpdateDeleteAllBreakpoints)
END_MESSAGE_MAP()

NxdFrameDebug::~NxdFrameDebug() { delete m_pControl; }

// Without a control the answer is 0, the same as for no run, so the update handlers need not test
// the pointer.
int NxdFrameDebug::GetLinkState() const { return m_pControl ? m_pControl->GetDebugState() : 0; }

BOOL NxdFrameDebug::IsDebugging() const { return m_pControl && m_pControl->GetDebugState() != 0; }

ProjectRecord* NxdFrameDebug::GetDebugProject() { return m_pFrame->GetProjectBar().GetCurrentProject(); }

void NxdFrameDebug::PrintDebugText(LPCWSTR text) { theApp.PrintDebug(L"%s", text); }

HWND NxdFrameDebug::GetAcceleratorWindow() { return m_pFrame->m_hWnd; }

// Gives the name under which breakpoints are stored and sent to the running program. A form whose
// script lies in a file of its own goes by that script's path; a form with an embedded script, or
// any other view, goes by its own file. The places that name a source must use this method, or the
// names won't match.
CString NxdFrameDebug::SourceNameOf(INxdDocView* view) {
  if (!view) return CString();
  if (auto* form = dynamic_cast<CChildView*>(view)) {
    ProjectFormItem* item = form->GetFormItem();
    if (item && !item->m_bScriptEmbedded && !item->m_strScriptPath.IsEmpty()) return item->m_strScriptPath;
  }
  return view->GetFilePath();
}

// The frame and the document windows each keep the state, so it is changed here for both. The
// values set in this code are 0 for no run, 100 while a start is prepared, 500 while the program
// runs and 200 at a stop.
void NxdFrameDebug::SetRunState(int state) {
  m_pFrame->SetDebugRunState(state);
  m_pFrame->GetEditing().Windows().SetDebugState(state);
}

// Creates the control on first use, and again after EndDebug has deleted it. Failure to allocate
// is reported here, so callers just return on null.
Qz_NxdDebugControl* NxdFrameDebug::EnsureControl() {
  if (!m_pControl) m_pControl = new (std::nothrow) Qz_NxdDebugControl(this);
  if (!m_pControl) theApp.PrintMessage(L"%s", L"Cannot start debug project: insufficient memory.\n");
  return m_pControl;
}

void NxdFrameDebug::SelectDebugOutput() {
  CBarMessage* bar = m_pFrame->GetOutputBar();
  // A bar without a window has not been created yet. Showing its pane first gives the Debug page a
  // tab control to be selected in.
  if (bar && !bar->m_hWnd) m_pFrame->GetPaneManager()->ShowPane(ID_PANE_OUTPUT, FALSE);
  OutputTabs::Select(bar, kPaneDebug);
}

// ---------------------------------------------------------------------------
// Starting, continuing and ending

CString NxdFrameDebug::DebugProgram() {
  return NxdSimulatorProgram(theApp.m_options.simulator, theApp.m_programFolder).c_str();
}

// Expects EnsureControl to have succeeded. When it returns 0, EndDebug has already deleted the
// control and reset the frame, so the caller must not use m_pControl afterwards.
int NxdFrameDebug::StartRun(ProjectRecord* project, LPCWSTR args) {
  CString program = DebugProgram();
  SetRunState(500);
  ::SetLastError(0);
  if (!m_pControl->InitControl(kDebugControlName, theApp.m_componentFolder.c_str()) ||
      !m_pControl->CreateDebugProcess(program, args)) {
    // A program that does not start ends the run at once, and says why.
    DWORD error = ::GetLastError();
    // The last error was cleared before the attempt. If it is still 0, neither call set a reason,
    // and "file not found" is reported in its place.
    theApp.PrintMessage(L"Execute Simulator: Fail - %s.", (LPCWSTR)SystemErrorText(error ? error : ERROR_FILE_NOT_FOUND));
    EndDebug();
    return 0;
  }
  m_pFrame->GetDebugVarBar().EnableCallStack(FALSE);
  m_pFrame->GetDebugWatchBar().SetDebugControl(m_pControl, project ? &project->m_watches : nullptr);
  return 1;
}

void NxdFrameDebug::ContinueRun() {
  // The state is set before the program is let go, so that a stop reported during GoDebug is not
  // overwritten by 500.
  SetRunState(500);
  m_pControl->GoDebug(DEBUGCMD_GO);
  m_pFrame->GetDebugVarBar().EnableCallStack(FALSE);
}

// One command both starts and continues, depending on the control's state. While the program is
// running neither case applies, and just the title is refreshed.
void NxdFrameDebug::StartOrContinue() {
  ProjectRecord* project = GetDebugProject();
  if (!project || !EnsureControl()) return;
  switch (m_pControl->GetDebugState()) {
    case QZDEBUG_STATE_IDLE: {
      // Saving comes before anything else is changed, so a refusal leaves the designer as it was.
      if (!m_pFrame->GetLaunch().SaveBeforeRun()) return;
      // The name and path go into the command line quoted, so that no text
      // of theirs can end an argument or add a switch.
      CString args;
      // For a project Demo of 800 by 600 this gives -k "Demo" -x "C:\Demo\start.xml" -Wd 800 -Ht
      // 600.
      args.Format(kProjectArgsFormat, (LPCWSTR)NxdQuoteArgument(project->m_strName),
                  (LPCWSTR)NxdQuoteArgument(project->m_strStartXml), project->m_nWidth, project->m_nHeight);
      m_pControl->Clear();
      // The documents are locked before the program starts, so its sources can't be edited under
      // it. If the start fails, EndDebug unlocks them again, which is why the result of StartRun
      // is not looked at here.
      m_pFrame->GetEditing().Windows().SetAllReadOnly(TRUE);
      SetRunState(100);
      ShowDebugBars(TRUE);
      SelectDebugOutput();
      StartRun(project, args);
      break;
    }
    case QZDEBUG_STATE_STOPPED:
      ContinueRun();
      break;
  }
  m_pFrame->UpdateTitle();
}

// Runs a single form with arguments made by the caller. Returns 1 when the program was started or
// a stopped one continued, and 0 when it is already running or can't start.
int NxdFrameDebug::RunForm(LPCWSTR args) {
  ProjectRecord* project = GetDebugProject();
  if (!EnsureControl()) return 0;
  switch (m_pControl->GetDebugState()) {
    case QZDEBUG_STATE_STOPPED:
      ContinueRun();
      return 1;
    case QZDEBUG_STATE_IDLE:
      break;
    default:
      return 0;
  }
  // Tested after the stopped case, because continuing needs neither a project nor arguments.
  if (!project || !args || !*args) return 0;
  m_pControl->Clear();
  ShowDebugBars(TRUE);
  SetRunState(100);
  PrintDebugText(CString(L"CreateDebugProcess: [") + DebugProgram() + L", " + args + L"]\n");
  // A failed start has already been cleaned up by EndDebug. The documents are therefore locked
  // after this line, once the program is known to run.
  if (!StartRun(project, args)) return 0;
  m_pFrame->GetEditing().Windows().SetAllReadOnly(TRUE);
  return 1;
}

// Ends a run from any state, including a start that failed halfway, and may be called without a
// control. The control goes first, so that GetLinkState already answers 0 while the title and the
// bars are brought up to date.
void NxdFrameDebug::EndDebug() {
  if (m_pControl) {
    m_pControl->Clear();
    delete m_pControl;
    m_pControl = nullptr;
  }
  m_strStopSource.Empty();
  m_nStopLine = 0;
  SetRunState(0);
  ClearLineMark();
  ShowDebugBars(FALSE);
  m_pFrame->UpdateTitle();
  m_pFrame->GetEditing().Windows().SetAllReadOnly(FALSE);
}

// Resets the frame as EndDebug does but keeps m_pControl, which the next start uses again through
// EnsureControl.
void NxdFrameDebug::OnDebugEnd() {
  ClearLineMark();
  SetRunState(0);
  ShowDebugBars(FALSE);
  m_pFrame->GetEditing().Windows().SetAllReadOnly(FALSE);
  m_pFrame->UpdateTitle();
}

// ---------------------------------------------------------------------------
// Stops, the debug line and the panes

void NxdFrameDebug::ClearLineMark() {
  // The marked view is remembered by window handle and looked up among the open frames. A view
  // that was closed meanwhile is simply not found, so no stale pointer is followed.
  if (m_hLineView && ::IsWindow(m_hLineView) && m_nMarkedLine > 0)
    for (INxdDocFrame* frame : m_pFrame->GetEditing().Windows().OpenFrames()) {
      INxdDocView* view = frame->GetView();
      if (view && view->GetHwnd() == m_hLineView && view->GetScriptEditor() && view->GetScriptEditor()->m_hWnd)
        view->GetScriptEditor()->MarkAsDebugLine(m_nMarkedLine, false);
    }
  // Forgotten even when the view is gone, so that a later call doesn't search for it again.
  m_hLineView = nullptr;
  m_nMarkedLine = -1;
}

// Brings a source line, counted from 1, into view and marks it. Null means that the source can't
// be shown, which OnDebugBreak takes as a reason to let the program go on.
INxdDocView* NxdFrameDebug::ShowLine(ProjectRecord* project, LPCWSTR path, int line) {
  if (!project || !path || !*path || line < 1) return nullptr;
  NxdDocumentWindows& windows = m_pFrame->GetEditing().Windows();
  INxdDocFrame* frame = windows.FindOpenFrame(path);
  if (!frame) {
    CBarProject& bar = m_pFrame->GetProjectBar();
    HTREEITEM item = bar.m_hWnd ? bar.FindFileItem(path) : nullptr;
    CNxdTreeView* tree = bar.m_hWnd ? bar.GetApplicationsTree() : nullptr;
    if (!item || !tree) return nullptr;
    int kind = tree->GetItemKind(item);
    // Just forms and scripts can be opened at a line. Other items of the tree end the search
    // before any window is brought forward.
    if (kind != kExpForm && kind != kExpForm2 && kind != kExpScript) return nullptr;
    ::SetForegroundWindow(m_pFrame->m_hWnd);
    m_pFrame->ShowWindow(SW_SHOW);
    if (kind == kExpScript) bar.OpenScript(tree, item, kind, nullptr);
    else bar.OpenForm(item, kind, nullptr, 0);
    frame = windows.FindOpenFrame(path);
    if (!frame) return nullptr;
  }
  // The old mark goes once the new target is known to be open, so a failure above leaves it in
  // place.
  ClearLineMark();
  INxdDocView* view = windows.ShowDebugLineIn(frame, line);
  CSciTE* editor = view ? view->GetScriptEditor() : nullptr;
  // A view without a script editor still counts as shown: the stop stands, though no line is
  // marked.
  if (!editor || !editor->m_hWnd) return view;
  // Measured before the caret moves, so that a line already on screen doesn't make the text jump.
  const BOOL visible = IsLineVisible(*editor, line);
  // The caret goes to the line without scrolling; a hidden line comes into
  // view three lines below the top.
  editor->Send(SCI_SETEMPTYSELECTION, editor->Send(SCI_POSITIONFROMLINE, line - 1));
  if (!visible) editor->Send(SCI_SETFIRSTVISIBLELINE, NxdDocumentWindows::DebugTopLine(line) - 1);
  if (!editor->HasBookmark(line, MARKER_DEBUGLINE)) editor->MarkAsDebugLine(line, true);
  m_hLineView = view->GetHwnd();
  m_nMarkedLine = line;
  return view;
}

void NxdFrameDebug::OnDebugBreak(LPCWSTR source, int line) {
  ProjectRecord* project = GetDebugProject();
  // A report can't be handled without a project to find the source in and a control to answer
  // through.
  if (!project || !m_pControl) return;
  if (!ShowLine(project, source, line)) {
    // A stop the designer cannot show: the program goes on.
    m_pControl->GoDebug(DEBUGCMD_GO);
    return;
  }
  // The stop is recorded after its line could be shown, so a stop that was passed over leaves no
  // trace here.
  m_strStopSource = source;
  m_nStopLine = line;
  SetRunState(200);
  m_pFrame->UpdateTitle();
  m_pFrame->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::SetForegroundWindow(m_pFrame->m_hWnd);
  m_pFrame->ShowWindow(SW_SHOW);
  // The call stack and the watches are read from the program while it is stopped. The stack is
  // enabled last, after it has been filled, and disabled again when the program moves on.
  ShowCallStack(m_pControl);
  m_pFrame->GetDebugWatchBar().EvaluateWatches(m_pControl, &project->m_watches);
  m_pFrame->GetDebugVarBar().EnableCallStack(TRUE);
}

void NxdFrameDebug::ShowCallStack(Qz_DebugControl* control) { m_pFrame->GetDebugVarBar().ShowCallStack(control); }

// Runs at the start and at the end of a debug run. The watch list can be edited and the call stack
// is enabled while the bars are shown.
void NxdFrameDebug::ShowDebugBars(BOOL show) {
  CXTPDockingPaneManager* panes = m_pFrame->GetPaneManager();
  CTkToolBar* toolbar = m_pFrame->GetToolBar(IDR_TOOLBAR_DEBUG);
  CBarDebugVar& vars = m_pFrame->GetDebugVarBar();
  CBarDebugWatch& watch = m_pFrame->GetDebugWatchBar();
  if (show) {
    panes->ShowPane(ID_PANE_VARIABLES);
    panes->ShowPane(ID_PANE_WATCH);
    if (toolbar) toolbar->SetVisible(TRUE);
    // Values left from the previous run are removed when a new one begins.
    vars.Clear();
  } else {
    ClearLineMark();
    panes->ClosePane(ID_PANE_VARIABLES);
    panes->ClosePane(ID_PANE_WATCH);
    if (toolbar) toolbar->SetVisible(FALSE);
    m_pFrame->RecalcLayout();
  }
  if (watch.m_hWnd) watch.SetEditable(show);
  if (vars.m_hWnd) vars.EnableCallStack(show);
}

// ---------------------------------------------------------------------------
// Commands

void NxdFrameDebug::OnStartDebug() { StartOrContinue(); }

void NxdFrameDebug::OnUpdateStartDebug(CCmdUI* ui) {
  int state = GetLinkState();
  // State 0 also covers a control that doesn't exist yet, so the command is available before the
  // first run. At a stop it serves to continue.
  ui->Enable(!m_pFrame->IsClosing() && GetDebugProject() && (state == 0 || state == QZDEBUG_STATE_STOPPED));
}

void NxdFrameDebug::OnDebugForm() {
  SelectDebugOutput();
  // Both casts must succeed: a document that is not a form, or a frame without a form view, is
  // passed over.
  if (INxdDocFrame* child = m_pFrame->GetEditing().GetActiveChild())
    if (auto* form = dynamic_cast<CChildFrame*>(child))
      if (CChildView* view = form->FindFormView()) view->DebugForm();
  m_pFrame->UpdateTitle();
}

void NxdFrameDebug::OnUpdateDebugForm(CCmdUI* ui) {
  INxdDocView* view = m_pFrame->GetEditing().Targets().m_formView;
  // IsUsable is asked before the view is touched, since there may be no form view. A form can't be
  // started while another run is under way.
  ui->Enable(!m_pFrame->IsClosing() && NxdEditTargets::IsUsable(view) && view->GetHwnd() && ::IsWindow(view->GetHwnd()) &&
             GetLinkState() == 0);
}

void NxdFrameDebug::OnStopDebug() { EndDebug(); }

void NxdFrameDebug::OnUpdateStopDebug(CCmdUI* ui) { ui->Enable(!m_pFrame->IsClosing() && GetLinkState() != 0); }

void NxdFrameDebug::OnUpdateStep(CCmdUI* ui) {
  ui->Enable(!m_pFrame->IsClosing() && GetLinkState() == QZDEBUG_STATE_STOPPED);
}

void NxdFrameDebug::OnDebugStep(UINT id) {
  // The table is read by distance from ID_STEP_IN, so the three command ids must follow one
  // another in this order. ID_STEP_IN + 1 gives DEBUGCMD_STEPOVER.
  static const int kCodes[] = {DEBUGCMD_STEPIN, DEBUGCMD_STEPOVER, DEBUGCMD_STEPOUT};
  if (GetLinkState() == QZDEBUG_STATE_STOPPED) {
    m_pFrame->GetDebugVarBar().EnableCallStack(FALSE);
    SetRunState(500);
    m_pControl->GoDebug(kCodes[id - ID_STEP_IN]);
  }
  m_pFrame->UpdateTitle();
}

void NxdFrameDebug::OnDebugStepTo() {
  if (GetLinkState() == QZDEBUG_STATE_STOPPED) {
    m_pFrame->GetDebugVarBar().EnableCallStack(FALSE);
    INxdDocFrame* child = m_pFrame->GetEditing().GetActiveChild();
    if (!child && !m_pFrame->MDIGetActive()) return;
    INxdDocView* view = child ? child->GetView() : nullptr;
    CSciTE* editor = view ? view->GetScriptEditor() : nullptr;
    SetRunState(500);
    // Runs to the caret's line in the active script, named as the breakpoints are. A document
    // without a usable editor has no such line, so the program just continues.
    if (view && editor && editor->m_hWnd) m_pControl->GotoStep(SourceNameOf(view), editor->GetCurrentLine());
    else m_pControl->GoDebug(DEBUGCMD_GO);
  }
  m_pFrame->UpdateTitle();
}

// Finds the open document whose script editor has the keyboard focus. The focus may be in a child
// window of the editor, so both cases are tested. The argument may be null when just the view is
// wanted.
INxdDocView* NxdFrameDebug::FocusedScriptView(CSciTE** editor) {
  HWND focus = ::GetFocus();
  if (!focus) return nullptr;
  for (INxdDocFrame* frame : m_pFrame->GetEditing().Windows().OpenFrames()) {
    INxdDocView* view = frame->GetView();
    CSciTE* pane = view ? view->GetScriptEditor() : nullptr;
    if (pane && pane->m_hWnd && (pane->m_hWnd == focus || ::IsChild(pane->m_hWnd, focus))) {
      if (editor) *editor = pane;
      return view;
    }
  }
  return nullptr;
}

void NxdFrameDebug::SaveBreakpoints(INxdDocView* view, ProjectRecord* project) {
  if (!view || !project) return;
  // Form views store their markers through their own SaveMarkers. For other views the breakpoint
  // lines are read from the editor, stored under the source name and written with the session.
  if (auto* base = dynamic_cast<CNxdFormView*>(view)) {
    base->SaveMarkers(project);
    return;
  }
  CSciTE* editor = view->GetScriptEditor();
  if (!editor || !editor->m_hWnd) return;
  NxdStoreMarkers(*editor, project->m_breakpoints, SourceNameOf(view), MARKER_BREAKPOINT);
  project->SaveSessionInfo();
}

void NxdFrameDebug::OnUpdateToggleBreakpoint(CCmdUI* ui) {
  INxdDocFrame* child = m_pFrame->GetEditing().GetActiveChild();
  INxdDocView* active = child ? child->GetView() : nullptr;
  INxdDocView* focused = FocusedScriptView(nullptr);
  // The focus must be in the active document's editor, and that document must be on its script
  // page: page 3 of a form, page 1 of the global document, or a script document on any page.
  BOOL scriptPage = focused && focused == active &&
                    (active->GetDocKind() == kDocScript || (active->GetDocKind() == kDocForm && active->GetPage() == 3) ||
                     (active->GetDocKind() == kDocGlobal && active->GetPage() == 1));
  ui->Enable(!m_pFrame->IsClosing() && scriptPage);
}

void NxdFrameDebug::OnToggleBreakpoint() {
  CSciTE* editor = nullptr;
  INxdDocView* view = FocusedScriptView(&editor);
  if (!view) return;
  long line = editor->GetCurrentLine();
  // The editor's marker changes first, because SaveBreakpoints reads the lines back from the
  // markers.
  bool added = editor->ToggleBreakpoint(line);
  ProjectRecord* project = GetDebugProject();
  INxdDocFrame* child = m_pFrame->GetEditing().GetActiveChild();
  // Without a project, or when the focused view is not the active one, the change stays in the
  // editor and is neither stored nor sent.
  if (!project || !child || child->GetView() != view) return;
  SaveBreakpoints(view, project);
  // A running program learns of the change at once, whatever the view.
  if (IsDebugging()) {
    if (added) m_pControl->AddDebugBreak(SourceNameOf(view), (int)line);
    else m_pControl->DeleteDebugBreak(SourceNameOf(view), (int)line);
  }
}

void NxdFrameDebug::OnDeleteAllBreakpoints() {
  ProjectRecord* project = GetDebugProject();
  if (!project) return;
  for (INxdDocFrame* frame : m_pFrame->GetEditing().Windows().OpenFrames()) {
    INxdDocView* view = frame->GetView();
    CSciTE* editor = view ? view->GetScriptEditor() : nullptr;
    if (!editor || !editor->m_hWnd) continue;
    if (IsDebugging()) {
      CString lines;
      // The lines must be read before the markers are cleared below, as the markers are the source
      // for what the running program is told to drop.
      NxdGetMarkerLines(*editor, lines, MARKER_BREAKPOINT);
      for (int line : NxdParseBreakpointLines(lines)) m_pControl->DeleteDebugBreak(SourceNameOf(view), line);
    }
    editor->ClearBreakpoint();
    // Saving after the clearing stores an empty set for this document, so its breakpoints don't
    // come back with the next session.
    SaveBreakpoints(view, project);
  }
}

void NxdFrameDebug::OnUpdateDeleteAllBreakpoints(CCmdUI* ui) {
  BOOL any = FALSE;
  for (INxdDocFrame* frame : m_pFrame->GetEditing().Windows().OpenFrames()) {
    INxdDocView* view = frame->GetView();
    CSciTE* editor = view ? view->GetScriptEditor() : nullptr;
    CString lines;
    // One document with a marker is enough to enable the command, so the search stops there.
    if (editor && NxdGetMarkerLines(*editor, lines, MARKER_BREAKPOINT) > 0) {
      any = TRUE;
      break;
    }
  }
  ui->Enable(!m_pFrame->IsClosing() && any);
}
