#include "MainFrm.h"

#include "QzChildDialog.h"
#include <algorithm>

#include "QzPlatformDialog.h"
#include "QzRuntimeHost.h"
#include "SimulatorMessages.h"
#include "VelquinSView.h"
#include "QzStartRecords.h"
#include "SimulatorStartup.h"
#include "SimulatorTrace.h"

#include <qz/QzDebugContext.h>
#include <qz/QzPlatform.h>
#include <qz/QzRuntimeDispids.h>
#include <qz/QzRuntimeIds.h>

using namespace QzRuntime;

namespace {
const UINT kXId = 1000, kPId = 1001;
const UINT kIndicators[] = {ID_SEPARATOR, ID_SEPARATOR};
const UINT kProgressPaneId = 59139;
const int kProgressPaneWidth = 250;

bool IsTrueText(const CString& s) { return s.CompareNoCase(L"TRUE") == 0 || s == L"1"; }

const UINT g_detectLaunching = ::RegisterWindowMessageW(SIMULATOR_DETECT_LAUNCHING_MESSAGE);
// String 1004 of the platform's table.
const wchar_t kAlreadyRunning[] = L"Velquin\uC774 \uC774\uBBF8 \uC2E4\uD589 \uC911\uC785\uB2C8\uB2E4.";
}  // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_COPYDATA()
  ON_REGISTERED_MESSAGE(g_detectLaunching, &CMainFrame::OnDetectLaunching)
  ON_MESSAGE(WM_FRAME_START, &CMainFrame::OnFrameStart)
  ON_MESSAGE(WM_EXIT_REQUEST, &CMainFrame::OnExitRequest)
  ON_WM_MENUCHAR()
  ON_WM_MEASUREITEM()
  ON_WM_NCPAINT()
  ON_WM_NCACTIVATE()
  ON_WM_NCHITTEST()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_CAPTURECHANGED()
  ON_WM_NCLBUTTONDBLCLK()
  ON_WM_SIZE()
  ON_MESSAGE(WM_SETTEXT, &CMainFrame::OnCaptionText)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, &CMainFrame::OnIdleCaption)
  ON_MESSAGE(WM_FRAME_ADD_DOCKBAR, &CMainFrame::OnFrameAddDockBar)
  ON_MESSAGE(WM_FRAME_BAR_CLOSED, &CMainFrame::OnFrameBarClosed)
  ON_COMMAND_RANGE(57650, 57652, &CMainFrame::OnArrangeCommand)
  ON_UPDATE_COMMAND_UI_RANGE(57650, 57652, &CMainFrame::OnUpdateArrange)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CMainFrame, CFrameWnd)
  ON_EVENT(CMainFrame, kPId, 3, &CMainFrame::OnPTrace)
  ON_EVENT(CMainFrame, kPId, 9, &CMainFrame::OnPError)
  ON_EVENT(CMainFrame, kPId, 8, &CMainFrame::OnPMDIElement)
  ON_EVENT(CMainFrame, kPId, 11, &CMainFrame::OnPDockBarsElement)
  ON_EVENT(CMainFrame, kPId, 12, &CMainFrame::OnPNewWindow)
  ON_EVENT(CMainFrame, kPId, 13, &CMainFrame::OnPNewWindowEx)
  ON_EVENT(CMainFrame, kPId, 15, &CMainFrame::OnPDialog)
  ON_EVENT(CMainFrame, kPId, 16, &CMainFrame::OnPModalDialog)
  ON_EVENT(CMainFrame, kPId, 17, &CMainFrame::OnPExit)
  ON_EVENT(CMainFrame, kPId, 7, &CMainFrame::OnPMenu)
  ON_EVENT(CMainFrame, kPId, 4, &CMainFrame::OnPBusy)
  ON_EVENT(CMainFrame, kPId, 14, &CMainFrame::OnPLoadFinished)
  ON_EVENT(CMainFrame, kPId, 30, &CMainFrame::OnPAddBar)
  ON_EVENT(CMainFrame, kPId, 31, &CMainFrame::OnPAddBarEx)
  ON_EVENT(CMainFrame, kPId, 18, &CMainFrame::OnPArrange)
  ON_EVENT(CMainFrame, kPId, 5, &CMainFrame::OnPCaption)
  ON_EVENT(CMainFrame, kXId, 3, &CMainFrame::OnXTitle)
  ON_EVENT(CMainFrame, kXId, 4, &CMainFrame::OnXStatusText)
  ON_EVENT(CMainFrame, kXId, 40, &CMainFrame::OnXWindowProperty)
  ON_EVENT(CMainFrame, kXId, 9, &CMainFrame::OnXClose)
  ON_EVENT(CMainFrame, kXId, 13, &CMainFrame::OnXTrace)
  ON_EVENT(CMainFrame, kXId, 25, &CMainFrame::OnXError)
  ON_EVENT(CMainFrame, kXId, 30, &CMainFrame::OnXEndApplication)
END_EVENTSINK_MAP()

void CMainFrame::Refuse(LPCWSTR text, LPCWSTR caption) {
  ::MessageBoxW(m_hWnd, text, caption, MB_OK | MB_ICONSTOP);
}

BOOL CMainFrame::Start() {
  // The trace channel is set before the controls can raise anything.
  if (!m_settings.traceTarget.IsEmpty()) {
    m_traceTarget = (HWND)(INT_PTR)_wtoi(m_settings.traceTarget);
    m_traceTitle = m_settings.key;
  }
  if (!m_settings.debug.IsEmpty()) {
    m_debug = TRUE;
    Qz_DebugContext::InitContext(m_settings.debug);
    // The forms' scripts report their statements to the debugger's
    // context, which stops them at breakpoints and steps.
    if (Qz_DebugContext* context = Qz_DebugContext::GetDebugContext()) {
      context->SetAppName(m_settings.key);
      Qz_MainForm::SetStatementListener(context);
    }
  }
  const SimulatorPlacement& p = m_settings.placement;
  CRect rect = rectDefault;
  if (p.cx && p.cy && p.cx != kMaximisedMarker) rect = CRect(p.x, p.y, p.x + p.cx, p.y + p.cy);
  if (!Create(nullptr, L"VelquinU", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, rect)) return FALSE;
  m_inStart = TRUE;
  const BOOL started = StartApplication();
  m_inStart = FALSE;
  if (!started) {
    DestroyWindow();
    return FALSE;
  }
  if (m_endAtStart) {
    OnXEndApplication();  // closes without asking, once the message loop runs
    return TRUE;
  }
  if (!m_startOptions.HideFrame) ShowFrame();
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  if (!m_status.Create(this) || !m_status.SetIndicators(kIndicators, 2)) return -1;
  m_status.SetPaneInfo(1, kProgressPaneId, 0, kProgressPaneWidth);
  if (!CreateMenuBar()) return -1;
  return 0;
}

BOOL CMainFrame::StartApplication() {
  const CString failed = L"Fail to Create Velquin Control!\n please Register VelquinX320U.ocx";
  if (!m_p.CreateControl(CLSID_QzVelquinP320U, nullptr, WS_CHILD, CRect(0, 0, 0, 0), this, kPId)) {
    Refuse(failed, L"ERROR");
    return FALSE;
  }
  m_startXml = m_settings.startXml.Find(L"://") >= 0 ? m_settings.startXml : QzRtFullPath(m_settings.startXml);
  if (!StartRuntime()) return FALSE;
  if (m_endAtStart) return TRUE;
  SetFrameIcon();
  ReadStartDefinition();
  BOOL named = FALSE;
  m_frameName = QzRtFrameName(m_p, m_settings.key, &named);
  m_storedTitle = named ? m_frameName : CString(L"VelquinU");
  SetWindowText(m_storedTitle);
  ApplyResize();
  ApplyLanguageLayout();
  ReadCaptionOptions();
  const CString subTitle = QzRtFrameAttribute(m_p, m_frameName, L"ShowSubTitleText");
  if (QzIsTrueText((LPCWSTR)subTitle)) m_subTitleText = TRUE;
  else if (QzIsFalseText((LPCWSTR)subTitle)) m_subTitleText = FALSE;
  // One form alone always shows the status bar; else the application says.
  const BOOL status = !m_settings.form.IsEmpty() || IsTrueText(QzRtFrameAttribute(m_p, m_frameName, L"Statusbar"));
  ShowControlBar(&m_status, status, FALSE);
  m_multiWindow = m_settings.form.IsEmpty() && (m_definition.forms.GetCount() || m_definition.icons.GetCount());
  m_appMenu.SetMenuBar(&m_menuBar, m_multiWindow);
  ReadStartOptions();
  if (m_multiWindow) return StartClientView();  // the session comes after the AutoStart forms
  if (m_settings.form.IsEmpty() && !RunSession()) return TRUE;

  // Single-form mode: the start form's X control fills the frame.
  if (!m_x.CreateControl(CLSID_QzVelquinX320U, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10),
                         this, kXId)) {
    Refuse(failed, L"ERROR");
    return FALSE;
  }
  // The form's edge, as the client view has one; Border false takes it away.
  if (m_startOptions.Border) m_x.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
  QzRtFormStart form;
  form.key = m_settings.key;
  form.startXml = m_startXml;
  form.form = m_settings.form;
  form.env = m_settings.env;
  form.component = m_settings.component;
  RecalcLayout();
  if (!QzRtStartForm(m_x, m_shared, form)) {
    Refuse(L"The start form could not be opened: " +
               (m_settings.form.IsEmpty() ? CString(L"the application's Initurl") : m_settings.form),
           L"ERROR");
    return FALSE;
  }
  m_appMenu.Windows().Add(m_x.m_hWnd, (LPCWSTR)(named ? m_frameName : CString(L"VelquinU")));
  m_appMenu.Start(this, &m_p, m_frameName);
  CreateAllBars();  // after the start form, whose control stays the first
  ShowMenuBarForAppMenu();
  return TRUE;
}

BOOL CMainFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  return OnDeviceCmdMsg(id, code, extra, info) || OnFormMenuCmdMsg(id, code, extra, info) ||
         m_appMenu.OnCmdMsg(id, code, extra, info) ||
         CFrameWnd::OnCmdMsg(id, code, extra, info);
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == 32782 && HIWORD(wParam) == 0) {  // SourceView
    ShowActiveFormSource();
    return TRUE;
  }
  if (HIWORD(wParam) == 0 && OnBarCommand(LOWORD(wParam))) return TRUE;
  return m_appMenu.OnCommand(wParam, lParam) || CFrameWnd::OnCommand(wParam, lParam);
}

LRESULT CMainFrame::OnMenuChar(UINT ch, UINT flags, CMenu* menu) {
  const LRESULT match = CMenuEx::MatchMnemonic(ch, flags, menu);  // owner-drawn entries' mnemonics
  return match ? match : CFrameWnd::OnMenuChar(ch, flags, menu);
}

void CMainFrame::OnPMenu(IDispatch* element, LPCWSTR name, LPCWSTR text2, LPCWSTR font) {
  OnMenuFontText(name, text2, font);
  if (!m_appMenu.OnMenuChanged(element, name, text2)) return;
  ShowMenuBarForAppMenu();
  RebuildChildMenus();
}

// ReSize false: the frame can be neither sized nor maximised, and its
// system menu offers neither.
void CMainFrame::ApplyResize() {
  if (!QzIsFalseText((LPCWSTR)QzRtFrameAttribute(m_p, m_frameName, L"ReSize"))) return;
  ModifyStyle(WS_THICKFRAME | WS_MAXIMIZEBOX, 0, SWP_FRAMECHANGED);
  if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE))
    for (UINT command : {(UINT)SC_SIZE, (UINT)SC_MAXIMIZE, (UINT)SC_RESTORE, 0xF122u})
      ::DeleteMenu(menu, command, MF_BYCOMMAND);
}

// The frame's icons from the resource file's MainICon: 32 and 16 pixels,
// each standing in for the other when it does not load.
void CMainFrame::SetFrameIcon() {
  if (m_settings.mainIcon.IsEmpty()) return;
  HICON big = (HICON)::LoadImageW(nullptr, m_settings.mainIcon, IMAGE_ICON, 32, 32, LR_LOADFROMFILE);
  HICON small = (HICON)::LoadImageW(nullptr, m_settings.mainIcon, IMAGE_ICON, 16, 16, LR_LOADFROMFILE);
  if (big || small) {
    SendMessage(WM_SETICON, ICON_BIG, (LPARAM)(big ? big : small));
    SendMessage(WM_SETICON, ICON_SMALL, (LPARAM)(small ? small : big));
  }
}

void CMainFrame::RecalcLayout(BOOL notify) {
  CFrameWnd::RecalcLayout(notify);
  CRect rest;
  RepositionBars(0, 0xFFFF, kXId, reposQuery, &rest);
  if (m_view && m_view->m_hWnd) {
    m_view->MoveWindow(rest);
    // The view may have changed size (a docking bar took or gave room).
    if (Qz_ChildDialog* child = m_multiWindow ? m_view->GetActiveChild() : nullptr) child->FitMaximised();
  }
  if (m_x.m_hWnd) {
    m_x.MoveWindow(rest);
    m_x.InvokeHelper(kXMoved, DISPATCH_METHOD, nullptr);
  }
  // A move inside a mirrored frame may leave copied bits at the wrong
  // places and parts undrawn: the whole frame is drawn again.
  if (m_rightToLeft) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void CMainFrame::OnClose() {
  // Asked to close while the start still runs or its start or session
  // dialog is open (the application's exit meanwhile): the dialog ends
  // first, and the frame closes once the start has come back.
  if (m_inStart || m_startDialog) {
    m_endAtStart = TRUE;
    if (m_startDialog && m_startDialog->m_hWnd) m_startDialog->EndDialog(-2);
    return;
  }
  if (!m_modalDialogs.empty()) {
    // A modal dialog form runs over the frame: its opener's window and
    // control are still inside the dialog's loop. The application's exit
    // ends every one of them (-2), and the frame closes when the last has
    // come back; any other close waits for the dialog to be ended.
    if (!m_closing) return;
    m_closeAfterModal = TRUE;
    for (Qz_PlatformDialog* dialog : m_modalDialogs)
      if (dialog->m_hWnd) dialog->EndDialog(-2);
    return;
  }
  if (!m_closing) {
    // The application's modeless dialog forms are asked with its windows.
    const BOOL agreed = m_multiWindow ? QzRtCallBool(m_p, kPCanClose, TRUE, (LPCWSTR)m_frameName) &&
                                            Qz_PlatformDialog::CanCloseAll(m_dialogs) &&
                                            (!m_view || m_view->CanCloseAll()) && BarsCanClose() &&
                                            QzRtCallBool(m_p, kPCanExit, TRUE, (LPCWSTR)m_frameName)
                                      : Qz_PlatformDialog::CanCloseAll(m_dialogs) &&
                                            QzRtCallBool(m_p, kPCanClose, TRUE, (LPCWSTR)m_frameName) &&
                                            QzRtCallBool(m_x, kXCanClose, TRUE) && BarsCanClose() &&
                                            QzRtCallBool(m_p, kPCanExit, TRUE, (LPCWSTR)m_frameName);
    if (!agreed) return;
  }
  DestroyWindow();
}

void CMainFrame::ModalDialogBegins(Qz_PlatformDialog* dialog) { m_modalDialogs.push_back(dialog); }

void CMainFrame::ModalDialogEnds(Qz_PlatformDialog* dialog) {
  m_modalDialogs.erase(std::remove(m_modalDialogs.begin(), m_modalDialogs.end(), dialog), m_modalDialogs.end());
  if (!m_modalDialogs.empty() || !m_closeAfterModal) return;
  m_closeAfterModal = FALSE;
  if (m_hWnd) PostMessage(WM_CLOSE);  // m_closing is still set: no question
}

void CMainFrame::OnDestroy() {
  m_destroying = TRUE;
  DestroyBars();
  if (m_progress.m_hWnd) m_progress.DestroyWindow();
  CloseSourceViews();
  m_appMenu.Detach();
  if (m_view) {
    if (m_view->m_hWnd) m_view->DestroyWindow();
    delete m_view;
    m_view = nullptr;
    m_viewWindows.SetView(nullptr);
  }
  if (m_subIcon) ::DestroyIcon(m_subIcon);
  m_subIcon = nullptr;
  if (m_x.m_hWnd) m_x.DestroyWindow();
  if (m_p.m_hWnd) m_p.DestroyWindow();
  if (m_shared) m_shared->Release();
  m_shared = nullptr;
  ForgetElements();
  if (m_debug) {
    Qz_MainForm::SetStatementListener(nullptr);
    if (Qz_DebugContext* context = Qz_DebugContext::GetDebugContext()) context->EndProgram();
  }
  CFrameWnd::OnDestroy();
  ::PostQuitMessage(0);
}

// The arguments of an "OnCopyData" handler: (text, length), the data being
// UTF-16 of cbData / 2 characters; nullptr when they cannot be made.
SAFEARRAY* QzCopyDataArgs(const COPYDATASTRUCT& data) {
  const CString text((LPCWSTR)data.lpData, (int)(data.cbData / sizeof(wchar_t)));
  SAFEARRAY* args = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  if (!args) return nullptr;
  LONG i = 0;
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringLen(text, text.GetLength());
  SafeArrayPutElement(args, &i, &v);
  VariantClear(&v);
  i = 1;
  v.vt = VT_I4;
  v.lVal = text.GetLength();
  SafeArrayPutElement(args, &i, &v);
  return args;
}

// Text from another program goes to the application's OnCopyData handler.
BOOL CMainFrame::OnCopyData(CWnd*, COPYDATASTRUCT* data) {
  if (!data || !data->lpData || !m_p.m_hWnd) return FALSE;
  SAFEARRAY* args = QzCopyDataArgs(*data);
  if (!args) return FALSE;
  VARIANT array;
  array.vt = VT_ARRAY | VT_VARIANT;
  array.parray = args;
  m_p.InvokeHelper(kPRaiseEvent, DISPATCH_METHOD, nullptr, (LPCWSTR)m_frameName, L"OnCopyData", &array);
  SafeArrayDestroy(args);
  return TRUE;
}

// Another launch of the application was detected: while the start dialog
// is still up the user is told it runs already; the frame comes to the
// front (or back from its icon), and the application hears of it.
LRESULT CMainFrame::OnDetectLaunching(WPARAM, LPARAM) {
  if (!IsIconic() && m_startDialog && m_startDialog->m_hWnd)
    ::MessageBoxW(nullptr, kAlreadyRunning, L"Velquin", MB_OK | MB_ICONINFORMATION);
  if (IsIconic()) {
    ShowWindow(SW_RESTORE);
  } else {
    const DWORD self = ::GetCurrentThreadId();
    HWND front = ::GetForegroundWindow();
    const DWORD other = front ? ::GetWindowThreadProcessId(front, nullptr) : 0;
    const BOOL attached = other && other != self && ::AttachThreadInput(self, other, TRUE);
    ::SetForegroundWindow(m_hWnd);
    ::BringWindowToTop(m_hWnd);
    if (attached) ::AttachThreadInput(self, other, FALSE);
  }
  if (m_p.m_hWnd && !m_frameName.IsEmpty()) {
    VARIANT none;
    VariantInit(&none);
    m_p.InvokeHelper(kPRaiseEvent, DISPATCH_METHOD, nullptr, (LPCWSTR)m_frameName, L"OnDetectLaunchingBrowser", &none);
  }
  return 0;
}

void CMainFrame::SendTraceText(const CString& text) {
  if (text.IsEmpty()) return;
  if (m_debug) {
    if (Qz_DebugContext* context = Qz_DebugContext::GetDebugContext()) {
      context->SendMessageStr(text);
      return;
    }
  }
  SimulatorSendTrace(m_traceTarget, m_hWnd, (LPCWSTR)m_traceTitle, (LPCWSTR)text, &m_traceState);
}

void CMainFrame::ReportError(IDispatch*, long code, LPCWSTR text) {
  SendTraceText(SimulatorErrorText(code, text ? text : L"", m_settings.messages).c_str());
}

void CMainFrame::OnPTrace(IDispatch*, LPCWSTR text) { SendTraceText(text); }
void CMainFrame::OnPError(IDispatch* source, long code, LPCWSTR text) { ReportError(source, code, text); }
void CMainFrame::OnXTrace(IDispatch*, LPCWSTR text) { SendTraceText(text); }
void CMainFrame::OnXError(IDispatch* source, long code, LPCWSTR text) { ReportError(source, code, text); }
void CMainFrame::OnXTitle(IDispatch*, LPCWSTR text) { m_appMenu.Windows().SetCaption(m_x.m_hWnd, text ? text : L""); }

void CMainFrame::OnXClose(IDispatch*, BOOL* handled) {
  if (handled) *handled = TRUE;
  PostMessage(WM_CLOSE);
}

void CMainFrame::OnXEndApplication() {
  m_closing = TRUE;  // the application asked to end: no question
  PostMessage(WM_CLOSE);
}

void CMainFrame::OnPExit() { OnXEndApplication(); }

// The application is busy: the progress runs in the status bar's second
// pane (each begin and end acted on), only while the status bar shows.
void CMainFrame::OnPBusy(IDispatch*, BOOL busy) {
  if (!m_status.m_hWnd || !m_status.IsWindowVisible()) return;
  if (busy) m_progress.BeginBusy(this, FALSE);
  else m_progress.EndBusy();
}

void CMainFrame::OnXStatusText(IDispatch*, LPCWSTR text) {
  if (m_status.m_hWnd) m_status.SetPaneText(0, text ? text : L"");
}

// The one form of single-form mode has no window state of its own.
void CMainFrame::OnXWindowProperty(LPCWSTR, LPCWSTR) {
  ReportError(nullptr, 0, L"MDIStatus Property is not supported to MDI.");
}
