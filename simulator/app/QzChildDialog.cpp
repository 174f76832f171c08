/*
 * Runs one form of the application in a child window of the view, with a runtime ActiveX control
 * filling the client area above an optional status bar. Create and OnCreate build the window and
 * its hidden control, ApplyForm hands over the settings and starts the form, and OnXLoaded shows
 * the control once the form has arrived. From then on traffic goes both ways: window messages are
 * passed to the control, and its events come back through the sink map to act on this window, the
 * view or the frame. The object deletes itself when its window is destroyed.
 */
#include "QzChildDialog.h"
#include "SimulatorRes.h"

#include "CMenuEx.h"
#include "MainFrm.h"
#include "QzPlatformDialog.h"
#include "SimulatorDeviceMenu.h"
#include "SimulatorMenuRes.h"
#include "SimulatorMessages.h"
#include "SimulatorViewLayout.h"
#include "VelquinSView.h"

#include <qz/QzRuntimeDispids.h>
#include <qz/QzRuntimeIds.h>

using namespace QzRuntime;

namespace {
// The control is created with this ID and the event sink map matches on it, so a mismatch would
// leave the control's events without a handler.
const UINT kXId = 1000;
const wchar_t kClass[] = L"Qz_ChildDialog";
const UINT kProgressPaneId = 59139;
const int kProgressPaneWidth = 250;

// Runs the form's handler of an event with one text argument; the answer
// as an integer (0 when there is none).
long RaiseFormEvent(CWnd& x, LPCWSTR name, LPCWSTR argument) {
  // A zero-based array of one VARIANT carries the argument; when it cannot be made, the form's
  // handler is not run and the answer is 0.
  SAFEARRAY* args = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  if (!args) return 0;
  LONG i = 0;
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(argument);
  // SafeArrayPutElement stores its own copy of the VARIANT and its string, which is why the local
  // one is cleared right after.
  SafeArrayPutElement(args, &i, &v);
  VariantClear(&v);
  VARIANT array;
  array.vt = VT_ARRAY | VT_VARIANT;
  array.parray = args;
  VARIANT answer;
  VariantInit(&answer);
  x.InvokeHelper(kXRaiseEvent, DISPATCH_METHOD, nullptr, name, &array, &answer);
  // Destroying the array also frees the string copy in it. The VARIANT around it is not cleared as
  // well, since that would free the same array twice.
  SafeArrayDestroy(args);
  long result = 0;
  // An empty answer converts to 0 and the text "-1" to -1; text that is no number fails to convert
  // and leaves the 0 set above.
  if (SUCCEEDED(VariantChangeType(&answer, &answer, 0, VT_I4))) result = answer.lVal;
  VariantClear(&answer);
  return result;
}

// Expects a command with its low four bits already masked off. OnSysCommand asks for the three
// state commands, so the default case stands for SC_MAXIMIZE.
LPCWSTR CommandName(UINT command) {
  switch (command) {
    case SC_MINIMIZE: return L"Minimize";
    case SC_RESTORE: return L"Restore";
    default: return L"Maximize";
  }
}
}  // namespace

BEGIN_MESSAGE_MAP(Qz_ChildDialog, CWnd)
  ON_WM_MENUCHAR()
  ON_MESSAGE(WM_CHILD_REBUILD_MENU, &Qz_ChildDialog::OnRebuildMenu)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_MOVE()
  ON_WM_SYSCOMMAND()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_SETFOCUS()
  ON_WM_MOUSEACTIVATE()
  ON_WM_ERASEBKGND()
  ON_WM_GETMINMAXINFO()
  ON_WM_NCHITTEST()
  ON_WM_NCCALCSIZE()
  ON_WM_NCPAINT()
  ON_MESSAGE(WM_EXIT_REQUEST, &Qz_ChildDialog::OnExitRequest)
  ON_MESSAGE(WM_CHILD_FOCUS_BACK, &Qz_ChildDialog::OnFocusBack)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(Qz_ChildDialog, CWnd)
  ON_EVENT(Qz_ChildDialog, kXId, 1, &Qz_ChildDialog::OnXSize)
  ON_EVENT(Qz_ChildDialog, kXId, 3, &Qz_ChildDialog::OnXTitle)
  ON_EVENT(Qz_ChildDialog, kXId, 4, &Qz_ChildDialog::OnXStatusText)
  ON_EVENT(Qz_ChildDialog, kXId, 5, &Qz_ChildDialog::OnXNewWindow)
  ON_EVENT(Qz_ChildDialog, kXId, 6, &Qz_ChildDialog::OnXDialog)
  ON_EVENT(Qz_ChildDialog, kXId, 7, &Qz_ChildDialog::OnXModalDialog)
  ON_EVENT(Qz_ChildDialog, kXId, 9, &Qz_ChildDialog::OnXClose)
  ON_EVENT(Qz_ChildDialog, kXId, 11, &Qz_ChildDialog::OnXLoaded)
  ON_EVENT(Qz_ChildDialog, kXId, 13, &Qz_ChildDialog::OnXTrace)
  ON_EVENT(Qz_ChildDialog, kXId, 14, &Qz_ChildDialog::OnXBusy)
  ON_EVENT(Qz_ChildDialog, kXId, 16, &Qz_ChildDialog::OnXHostWindow)
  ON_EVENT(Qz_ChildDialog, kXId, 21, &Qz_ChildDialog::OnXFormMenu)
  ON_EVENT(Qz_ChildDialog, kXId, 25, &Qz_ChildDialog::OnXError)
  ON_EVENT(Qz_ChildDialog, kXId, 27, &Qz_ChildDialog::OnXContextMenu)
  ON_EVENT(Qz_ChildDialog, kXId, 28, &Qz_ChildDialog::OnXNewWindowEx)
  ON_EVENT(Qz_ChildDialog, kXId, 30, &Qz_ChildDialog::OnXEndApplication)
  ON_EVENT(Qz_ChildDialog, kXId, 34, &Qz_ChildDialog::OnXGetPosition)
  ON_EVENT(Qz_ChildDialog, kXId, 35, &Qz_ChildDialog::OnXSetPosition)
  ON_EVENT(Qz_ChildDialog, kXId, 36, &Qz_ChildDialog::OnXMove)
  ON_EVENT(Qz_ChildDialog, kXId, 40, &Qz_ChildDialog::OnXWindowProperty)
  ON_EVENT(Qz_ChildDialog, kXId, 42, &Qz_ChildDialog::OnXDrag)
  ON_EVENT(Qz_ChildDialog, kXId, 43, &Qz_ChildDialog::OnXCanClose)
  ON_EVENT(Qz_ChildDialog, kXId, 45, &Qz_ChildDialog::OnXAddBar)
  ON_EVENT(Qz_ChildDialog, kXId, 46, &Qz_ChildDialog::OnXAddBarEx)
END_EVENTSINK_MAP()

BOOL Qz_ChildDialog::Create(const CRect& rect) {
  // WS_VISIBLE is left out, so the window stays hidden until it is shown on purpose.
  // WS_CLIPCHILDREN keeps the background fill of OnEraseBkgnd off the control.
  const DWORD style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                      WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  // OnCreate runs inside this call, and its -1 makes the result FALSE. By then PostNcDestroy has
  // deleted the object, so it must live on the heap and the caller must not touch it after a
  // failure.
  return CreateEx(WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)),
                  L"", style, rect, m_view, 0);
}

int Qz_ChildDialog::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // The application's sub (or main) icon, else the program's own: a
  // maximised child shows it on the menu bar.
  HICON icon = m_frame->SubIcon();
  // LR_SHARED leaves the icon in the system's care, so no DestroyIcon is needed for it.
  if (!icon)
    icon = (HICON)::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_CHILD_FORM), IMAGE_ICON, 16, 16, LR_SHARED);
  if (icon) {
    SendMessage(WM_SETICON, ICON_BIG, (LPARAM)icon);
    SendMessage(WM_SETICON, ICON_SMALL, (LPARAM)icon);
  }
  CRect client;
  GetClientRect(&client);
  // The control starts without WS_VISIBLE; OnXLoaded shows it when the form is there, so no empty
  // control appears while the form loads.
  if (!m_x.CreateControl(CLSID_QzVelquinX320U, nullptr, WS_CHILD | WS_TABSTOP, client, this, kXId)) {
    ::MessageBoxW(m_frame->GetSafeHwnd(), L"Fail to Create Velquin Control!\n please Register VelquinX320U.ocx",
                  L"ERROR", MB_OK | MB_ICONSTOP);
    ::PostQuitMessage(-1);
    // The posted quit message ends the whole program, not just this window; -1 makes Windows
    // destroy the half-built window.
    return -1;
  }
  m_x.SetProperty(kXText21, VT_BSTR, L"");
  m_x.SetProperty(kXFlag10, VT_BOOL, FALSE);
  m_x.SetProperty(kXFlag11, VT_BOOL, TRUE);
  m_x.SetProperty(kXSingleForm, VT_BOOL, !m_frame->IsMultiWindowMode());
  if (IUnknown* shared = m_frame->SharedObject()) m_x.SetProperty(kXShared, VT_UNKNOWN, shared);
  return 0;
}

void Qz_ChildDialog::SetFixed(BOOL fixed) {
  m_fixed = fixed;
  if (fixed) {
    // The style change removes the sizing border and the maximise box, but the system menu has to
    // lose its commands separately. GetSystemMenu with FALSE gives this window's own copy, so
    // other windows keep theirs.
    ModifyStyle(WS_THICKFRAME | WS_MAXIMIZEBOX, 0, SWP_FRAMECHANGED);
    if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE))
      for (UINT command : {(UINT)SC_SIZE, (UINT)SC_MAXIMIZE, (UINT)SC_RESTORE, 0xF122u})
        ::DeleteMenu(menu, command, MF_BYCOMMAND);
  } else {
    ModifyStyle(0, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, SWP_FRAMECHANGED);
  }
}

// Works on the styles set so far, and later steps override earlier ones, so the order matters.
void Qz_ChildDialog::ApplyWindowFlags() {
  const QzForm& f = m_form;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together. Without a title bar both bits go, and
  // WS_BORDER comes back only if the form wants a border; with a title bar but no border,
  // WS_DLGFRAME is left alone.
  if (!f.TitleBar) ModifyStyle(WS_CAPTION | WS_SYSMENU, f.Border ? WS_BORDER : 0);
  else if (!f.Border) ModifyStyle(WS_BORDER, 0);
  if (!f.CloseFlag)
    if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  if (!f.Resize) {
    // A form that cannot be resized swaps the sizing frame for a dialog frame if it has a border,
    // and otherwise loses the raised and sunken edges too.
    ModifyStyle(WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX, 0);
    if (f.Border) ModifyStyle(0, DS_MODALFRAME), ModifyStyleEx(0, WS_EX_DLGMODALFRAME);
    else ModifyStyle(DS_MODALFRAME, 0), ModifyStyleEx(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE, 0);
  } else {
    ModifyStyle(DS_MODALFRAME, WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  }
  if (!f.Overlapped) ModifyStyleEx(WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE, 0);
  // The branches above may have removed WS_SYSMENU; it ends up set whichever way they went.
  ModifyStyle(0, WS_SYSMENU);
  // The handle test keeps a second pass through here from making a second status bar.
  if (f.StatusBar && !m_status.m_hWnd) MakeStatusBar();
  static const struct {
    int level;
    HWND after;
  } levels[] = {{-2, HWND_BOTTOM}, {-1, HWND_NOTOPMOST}, {1, HWND_TOP}, {2, HWND_TOPMOST}};
  // A level outside the table, such as 0, leaves the window's place in the z-order alone; level 1,
  // for example, raises it to HWND_TOP.
  for (const auto& l : levels)
    if (f.WinLevel == l.level) ::SetWindowPos(m_hWnd, l.after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // Windows caches the frame's measurements, so the style changes above take full effect only when
  // SWP_FRAMECHANGED makes it work out the frame again.
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

BOOL Qz_ChildDialog::ApplyForm(QzICon* icon, const QzForm& form) {
  m_form = form;
  ApplyWindowFlags();
  m_savedLeft = form.Left, m_savedTop = form.Top;
  // -1 asks for centring on that axis alone: Left -1 with Top 40 lets OnXSize centre the window
  // horizontally and keep 40 as its top.
  m_centreX = form.Left == -1, m_centreY = form.Top == -1;
  // The record is kept as a plain pointer and not freed here. OnXLoaded and SetMinimisedMark use
  // it later, so it must outlive this window.
  m_icon = icon;
  if (m_status.m_hWnd) m_status.ShowWindow(SW_SHOW);
  // Without a record just the window's flags and place are taken over; the control is not started,
  // and that counts as success.
  if (!icon) return TRUE;
  const SimulatorSettings& s = m_frame->Settings();
  m_x.SetProperty(kXAppKey, VT_BSTR, (LPCWSTR)s.key);
  m_x.SetProperty(kXSiteKey, VT_BSTR, (LPCWSTR)s.siteKey);
  m_x.SetProperty(kXText17, VT_BSTR, form.Id.c_str());
  // The form's own start XML goes before the frame's, and in the same way its InitURL below goes
  // before the form address in the settings. If both are empty, the property is not set.
  const CString startXml = !form.StartXML.empty() ? CString(form.StartXML.c_str()) : m_frame->StartXml();
  if (!startXml.IsEmpty()) m_x.SetProperty(kXStartXml, VT_BSTR, (LPCWSTR)startXml);
  if (!s.component.IsEmpty()) m_x.SetProperty(kXComponentText, VT_BSTR, (LPCWSTR)s.component);
  const CString url = !form.InitURL.empty() ? CString(form.InitURL.c_str()) : s.form;
  if (!url.IsEmpty()) m_x.SetProperty(kXFormUrl, VT_BSTR, (LPCWSTR)url);
  if (!form.SessionURL.empty()) m_x.SetProperty(kXText13, VT_BSTR, form.SessionURL.c_str());
  if (!form.Session) m_x.SetProperty(kXFlag15, VT_BOOL, FALSE);
  m_x.SetProperty(kXFlag14, VT_BOOL, form.AutoSize ? TRUE : FALSE);
  m_x.SetProperty(kXFlag16, VT_BOOL, form.Scroll ? TRUE : FALSE);
  if (IUnknown* shared = m_frame->SharedObject()) m_x.SetProperty(kXShared, VT_UNKNOWN, shared);
  // The properties above are set before this call so that the control has them when it starts.
  if (m_x.InvokeHelper(kXStart, DISPATCH_METHOD, nullptr) != S_OK) return FALSE;
  // This tells the control of the opening state, 1 as "Max" and 0 as "Min"; it does not change the
  // state of the window itself.
  if (form.OpenStyle == 1 || form.OpenStyle == 0)
    m_x.InvokeHelper(kXWindowState, DISPATCH_METHOD, nullptr, form.OpenStyle == 1 ? L"Max" : L"Min");
  LayoutControl();
  return TRUE;
}

// The state is read from the window at each call instead of being stored; 1 means maximised, as
// OnXDrag and OnXSetPosition take it.
int Qz_ChildDialog::WindowState() const { return QzWindowStateOf(m_hWnd); }

// Its modeless dialog forms first (the last opened first), then its own form.
BOOL Qz_ChildDialog::CanClose() {
  if (!Qz_PlatformDialog::CanCloseAll(m_dialogs)) return FALSE;
  if (!m_x.m_hWnd) return TRUE;
  VARIANT r;
  VariantInit(&r);
  // Only a clear boolean FALSE from the control refuses the close. A failed call or an answer of
  // another type lets the window go, so a form that gives no proper answer cannot hold it open.
  if (m_x.InvokeHelper(kXCanClose, DISPATCH_METHOD, &r) != S_OK) return TRUE;
  return r.vt != VT_BOOL || r.boolVal != VARIANT_FALSE;
}

// Two panes: the status text, and the place of the busy progress.
void Qz_ChildDialog::MakeStatusBar() {
  static const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR};
  if (!m_status.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | CBRS_BORDER_TOP, AFX_IDW_STATUS_BAR) ||
      !m_status.SetIndicators(indicators, 2)) {
    // A bar without its panes is destroyed again, because the other methods take a valid handle to
    // mean a usable status bar.
    if (m_status.m_hWnd) m_status.DestroyWindow();
    return;
  }
  m_status.SetPaneInfo(1, kProgressPaneId, 0, kProgressPaneWidth);
}

// The X control fills the client area above the status bar.
void Qz_ChildDialog::LayoutControl() {
  if (!m_x.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  if (m_status.m_hWnd) {
    // With a client height of 300 the bar starts at 281 and the control gets the 281 rows above
    // it. With a height of 10 the top is 0, so the bar takes those 10 rows and the control none.
    const int top = client.bottom > kStatusHeight ? client.bottom - kStatusHeight : 0;
    m_status.SetWindowPos(nullptr, 0, top, client.Width(), client.bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
    m_status.ShowWindow(SW_SHOW);
    client.bottom = top;
    if (m_progress.m_hWnd) m_progress.Relayout();
  }
  CRect now;
  m_x.GetWindowRect(&now);
  ScreenToClient(&now);
  // The control is moved only when its rectangle differs, which spares it needless resizing, but
  // it gets the moved call below either way.
  if (now != client) m_x.MoveWindow(client);
  m_x.InvokeHelper(kXMoved, DISPATCH_METHOD, nullptr);
}

void Qz_ChildDialog::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // Comes before the test for the control, so the frame follows the window's state even when there
  // is no control to tell.
  m_frame->SyncChildButtons();  // the frame's caption and menu bar follow the window's state
  if (!m_x.m_hWnd) return;
  m_x.InvokeHelper(kXWindowState, DISPATCH_METHOD, nullptr,
                   type == SIZE_MAXIMIZED ? L"Max" : type == SIZE_MINIMIZED ? L"Min" : L"normal");
  // A minimised window has no useful client area, so the control keeps its last layout until the
  // window is opened again.
  if (type != SIZE_MINIMIZED) LayoutControl();
  // The control and the form's script get different words for the same state: "Max" and
  // "Maximize", for instance. A plain resize is neither maximised nor minimised, so the script
  // sees it as "Restore".
  RaiseFormEvent(m_x, L"OnSize",
                 type == SIZE_MAXIMIZED ? L"Maximize" : type == SIZE_MINIMIZED ? L"Minimize" : L"Restore");
}

// The control keeps its place inside this window but its screen position changes, which it would
// not learn without this call.
void Qz_ChildDialog::OnMove(int x, int y) {
  CWnd::OnMove(x, y);
  if (m_x.m_hWnd) m_x.InvokeHelper(kXMoved, DISPATCH_METHOD, nullptr);
}

// The form's "OnSysCommand" handler may refuse a change of state with -1.
BOOL Qz_ChildDialog::RefusedBySystemCommand(UINT command) {
  // The answer is cut to its low 16 bits and read as signed, so both -1 and 65535 count as a
  // refusal. Without a control nothing is refused.
  return m_x.m_hWnd && (short)LOWORD(RaiseFormEvent(m_x, L"OnSysCommand", CommandName(command))) == -1;
}

void Qz_ChildDialog::OnSysCommand(UINT id, LPARAM lp) {
  // Windows uses the low four bits of the command for itself, so they must be masked off before
  // comparing: 0xF012 becomes 0xF010, which is SC_MOVE.
  const UINT command = id & 0xFFF0;
  const BOOL stateChange = command == SC_MINIMIZE || command == SC_RESTORE || command == SC_MAXIMIZE;
  if (stateChange && RefusedBySystemCommand(command)) return;
  switch (command) {
    case SC_CLOSE:
      // A refused close ends here. Otherwise the base handler turns the command into WM_CLOSE,
      // which brings it to OnClose.
      if (!CanClose()) return;
      break;
    case SC_MINIMIZE:
      // The three state methods take over the command with its unmasked id, and the return keeps
      // it from reaching the base call below as well.
      Minimise(id, lp);
      return;
    case SC_RESTORE:
      Restore(id, lp);
      return;
    case SC_MAXIMIZE:
      Maximise(id, lp);
      return;
  }
  CWnd::OnSysCommand(id, lp);
}

// Asks no question of its own; the check is in OnSysCommand. The state is read and the view told
// while the window still exists, and DestroyWindow must stay last because it ends in the object
// deleting itself.
void Qz_ChildDialog::OnClose() {
  const int state = WindowState();
  m_view->SendMessage(WM_VIEW_CHILD_ICON, (WPARAM)m_hWnd, 1);
  m_view->SendMessage(WM_VIEW_CHILD_CLOSED, (WPARAM)this, state);
  DestroyWindow();
}

void Qz_ChildDialog::OnDestroy() {
  m_formMenu.Clear();
  // The progress goes before the status bar it is shown in, and the base handler runs after the
  // child windows are gone.
  if (m_progress.m_hWnd) m_progress.DestroyWindow();
  if (m_status.m_hWnd) m_status.DestroyWindow();
  if (m_x.m_hWnd) m_x.DestroyWindow();
  CWnd::OnDestroy();
}

void Qz_ChildDialog::OnSetFocus(CWnd*) {
  // The form takes the keyboard input, so the focus is passed straight on to its control.
  if (m_x.m_hWnd) m_x.SetFocus();
}

int Qz_ChildDialog::OnMouseActivate(CWnd*, UINT hit, UINT message) {
  // Hit codes 1 to 18 run from HTCLIENT to HTBORDER, that is the client area, caption and frame
  // parts; HTNOWHERE (0) and HTERROR (negative, so huge as unsigned) fall outside. MA_ACTIVATE
  // still lets the click through to what was pressed.
  if ((message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) && hit >= 1 && hit <= 18)
    m_view->ActivateChild(this, TRUE);
  return MA_ACTIVATE;
}

BOOL Qz_ChildDialog::OnEraseBkgnd(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  ::FillRect(dc->m_hDC, &r, ::GetSysColorBrush(COLOR_WINDOW));
  return TRUE;
}

LRESULT Qz_ChildDialog::OnExitRequest(WPARAM, LPARAM) {
  // Posted and not sent, so this handler returns before the frame begins to shut down.
  m_frame->PostMessage(WM_EXIT_REQUEST, (WPARAM)-2, 0);
  return 0;
}

// The form asks for a client size: the window takes it with its frame, at
// its saved place or centred on the view.
void Qz_ChildDialog::OnXSize(IDispatch*, long width, long height, BOOL* handled) {
  const int state = WindowState();
  // With several windows, a minimised or maximised one keeps its size, and the control learns
  // through FALSE that the request was not carried out.
  if (m_frame->IsMultiWindowMode() && (state == 0 || state == 1)) {
    if (handled) *handled = FALSE;
    return;
  }
  if (handled) *handled = TRUE;
  CRect r(0, 0, width, height);
  ::AdjustWindowRectEx(&r, GetStyle(), FALSE, GetExStyle());
  // The size asked for is the form's, so the status bar is added on top: a form of 400 by 300 gets
  // a client area of 400 by 319.
  r.bottom += StatusBarHeight();
  const CSize size = r.Size();
  CPoint at(m_savedLeft, m_savedTop);
  if (m_centreX || m_centreY) {
    CRect area;
    m_view->GetWindowRect(&area);
    // The centre is worked out in screen coordinates and then converted, because a child window is
    // placed in its parent's client coordinates.
    POINT centred = SimulatorCentre(SIZE{size.cx, size.cy}, area);
    m_view->ScreenToClient(&centred);
    if (m_centreX) at.x = centred.x;
    if (m_centreY) at.y = centred.y;
    m_savedLeft = at.x, m_savedTop = at.y;
  }
  SetWindowPos(nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  // Needed even after SetWindowPos, since an unchanged size sends no WM_SIZE and OnSize would not
  // lay out the control.
  LayoutControl();
}

void Qz_ChildDialog::OnXTitle(IDispatch*, LPCWSTR text) {
  SetWindowText(text ? text : L"");
  m_frame->UpdateFrameCaption(text ? text : L"", 0);
}

void Qz_ChildDialog::OnXNewWindow(IDispatch*, LPCWSTR id, LPCWSTR url, LPCWSTR vars, LPCWSTR options, long x,
                                  long y, long w, long h, BOOL* handled, long* result) {
  if (handled) *handled = TRUE;
  const long r = m_frame->NewWindow(id, url, vars, options, x, y, w, h);
  if (result) *result = r;
}

void Qz_ChildDialog::OnXNewWindowEx(IDispatch*, LPCWSTR id, LPCWSTR startXml, LPCWSTR session, LPCWSTR url,
                                    LPCWSTR vars, LPCWSTR options, long x, long y, long w, long h, BOOL* handled,
                                    long* result) {
  if (handled) *handled = TRUE;
  const long r = m_frame->NewWindowEx(id, startXml, session, url, vars, options, x, y, w, h);
  if (result) *result = r;
}

// A modeless dialog form window of this form.
void Qz_ChildDialog::OnXDialog(IDispatch*, LPCWSTR id, LPCWSTR argument, LPCWSTR options, long left, long top,
                               long width, long height, BOOL* handled, long* window) {
  if (handled) *handled = TRUE;
  Qz_PlatformDialog* dialog = new Qz_PlatformDialog(m_frame, this);
  dialog->Prepare(id, argument, options, left, top, width, height, FALSE, &m_x, m_form.StartXML.c_str());
  if (!dialog->OpenModeless()) return;  // the dialog is gone
  // Recorded so that CanClose and OnXCanClose can ask this dialog too before the window closes.
  m_dialogs.push_back(dialog->m_hWnd);
  // The form gets the window handle of the dialog's control, not of the dialog. It fits a long
  // because Windows handles have 32 significant bits.
  if (window) *window = (long)(LONG_PTR)dialog->Control().m_hWnd;
}

// A modal dialog form window: its result goes back to the form; -2 ends
// the application.
void Qz_ChildDialog::OnXModalDialog(IDispatch*, LPCWSTR id, LPCWSTR argument, LPCWSTR options, long left, long top,
                                    long width, long height, VARIANT* result, BOOL* handled) {
  if (handled) *handled = TRUE;
  // The modal loop dispatches messages, so this window may be destroyed and the object deleted
  // before RunModal returns. The handle and the frame are therefore kept in locals, and no member
  // may be used after the loop until IsWindow has confirmed the window.
  const HWND self = m_hWnd;
  CMainFrame* frame = m_frame;
  Qz_PlatformDialog dialog(m_frame, this);
  dialog.Prepare(id, argument, options, left, top, width, height, TRUE, &m_x, m_form.StartXML.c_str());
  const INT_PTR code = dialog.RunModal();
  if (!::IsWindow(self)) return;
  if (result) {
    VariantClear(result);
    // The dialog is a local object and takes its return value with it, so the caller needs a copy
    // of its own.
    VariantCopy(result, const_cast<VARIANT*>(&dialog.ReturnValue()));
  }
  if (code == -2) frame->PostMessage(WM_CLOSE);
}

void Qz_ChildDialog::OnXClose(IDispatch*, BOOL* handled) {
  if (handled) *handled = TRUE;
  // With several windows this one closes; otherwise the frame does. The message is posted because
  // the event comes from inside the control, which must not be destroyed before its call has
  // returned.
  if (m_frame->IsMultiWindowMode()) PostMessage(WM_CLOSE);
  else m_frame->PostMessage(WM_CLOSE);
}

// The form is there: the icon record's variables reach it, then it shows.
void Qz_ChildDialog::OnXLoaded(IDispatch*, LPCWSTR kind, LPCWSTR, LPCWSTR) {
  // The kind is compared without regard to case; a load of another kind leaves the window as it
  // is.
  if (!kind || _wcsicmp(kind, L"OrvanForm") != 0) return;
  if (m_icon) {
    CString text;
    for (const auto& v : m_icon->Variables) {
      if (!text.IsEmpty()) text += L" ";
      text += CString(v.first.c_str()) + L"=\"" + CString(v.second.c_str()) + L"\"";
      m_x.InvokeHelper(kXQueryValue, DISPATCH_METHOD, nullptr, (LPCWSTR)text);
    }
  }
  // The caption is the form's title (the control reports a title of its
  // own only when a script sets one).
  VARIANT title;
  VariantInit(&title);
  if (m_x.InvokeHelper(kXTitle, DISPATCH_METHOD, &title) == S_OK && title.vt == VT_BSTR && title.bstrVal) {
    SetWindowText(title.bstrVal);
    // Just the active child may name the frame, so a form that finishes loading in the background
    // does not replace the caption.
    if (m_view->GetActiveChild() == this) m_frame->UpdateFrameCaption(title.bstrVal, 0);
  }
  VariantClear(&title);
  m_x.ShowWindow(SW_SHOW);
  LayoutControl();
  m_loaded = TRUE;
}

void Qz_ChildDialog::OnXTrace(IDispatch*, LPCWSTR text) { m_frame->SendTraceText(text ? text : L""); }
void Qz_ChildDialog::OnXError(IDispatch* form, long code, LPCWSTR text) { m_frame->ReportError(form, code, text); }
void Qz_ChildDialog::OnXHostWindow(long* window) {
  if (window) *window = (long)(LONG_PTR)m_hWnd;
}
void Qz_ChildDialog::OnXEndApplication() { m_frame->PostMessage(WM_EXIT_REQUEST, (WPARAM)-2, 0); }

void Qz_ChildDialog::OnXCanClose(BOOL* canClose) {
  if (canClose) *canClose = Qz_PlatformDialog::CanCloseAll(m_dialogs);
}

namespace {
// The window's rectangle in the view's client coordinates.
CRect RectInParent(CWnd& w) {
  CRect r;
  w.GetWindowRect(&r);
  w.GetParent()->ScreenToClient(&r);
  return r;
}
}  // namespace

// The form asks for its place: Left, Top, Width, Height, Right or Bottom
// in the view's client coordinates (any case); other names leave it.
void Qz_ChildDialog::OnXGetPosition(LPCWSTR name, long* value) {
  if (!name || !value) return;
  long v = 0;
  if (QzRectPart(RectInParent(*this), name, v)) *value = v;
}

// One edge or size set; a maximised window is restored first.
void Qz_ChildDialog::OnXSetPosition(LPCWSTR name, long value) {
  if (!name) return;
  CRect r = RectInParent(*this);
  // An unknown name ends here, before a maximised window would be restored for nothing.
  if (!QzSetRectPart(r, name, value)) return;
  if (WindowState() == 1) {
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    // SendMessage returns after the restore has been handled, so the rectangle is read afresh and
    // the value applied to it. Using the first one would carry over the maximised edges.
    r = RectInParent(*this);
    QzSetRectPart(r, name, value);
  }
  MoveWindow(r);
}

void Qz_ChildDialog::OnXMove(long x, long y, long width, long height) {
  // Dropping the style bit directly avoids SC_RESTORE, so the form's OnSysCommand handler is not
  // asked and the window goes to the given place instead of its remembered one.
  ModifyStyle(WS_MAXIMIZE, 0);
  SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// The form's status text goes to this window's status bar, when it has one.
void Qz_ChildDialog::OnXStatusText(IDispatch*, LPCWSTR text) {
  if (m_status.m_hWnd) m_status.SetPaneText(0, text ? text : L"");
}

// Busy indication: nested begins and ends; the progress runs from the first
// begin to the last end. Nothing without a status bar.
void Qz_ChildDialog::OnXBusy(IDispatch*, BOOL busy) {
  if (!m_status.m_hWnd) return;
  if (busy) m_progress.BeginBusy(this, TRUE);
  else m_progress.EndBusy();
}

// An IconState of 2 marks the record as minimised. Clearing the mark also deletes the view's item
// for the record, if it has one; a record in another state is left alone.
void Qz_ChildDialog::SetMinimisedMark(BOOL on) {
  if (!m_icon) return;
  if (on) {
    m_icon->IconState = 2;
    return;
  }
  if (m_icon->IconState != 2) return;
  const int item = m_view->FindRecordItem(m_icon);
  if (item >= 0) m_view->DeleteItem(item);
  m_icon->IconState = 0;
}

// The form asks for a state of its window ("MDIStatus", "ShowWindow") or
// another image for its shortcut ("Icon").
void Qz_ChildDialog::OnXWindowProperty(LPCWSTR name, LPCWSTR value) {
  // The window is made active first, even when the name and value turn out to ask for nothing.
  m_view->ActivateChild(this, FALSE);
  typedef SimulatorWindowAction A;
  const A action = SimulatorWindowPropertyAction(name, value, m_form.Resize != 0, m_icon != nullptr,
                                                 m_icon && m_icon->IconState == 2);
  switch (action) {
    case A::Maximize:
      SetMinimisedMark(FALSE);
      // Going through WM_SYSCOMMAND gives the form's handler its chance to refuse, as with a click
      // on the button; Show and Hide below skip that question.
      SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      break;
    case A::Minimize:
      SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
      break;
    case A::Restore:
      SetMinimisedMark(FALSE);
      SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
      break;
    case A::Show:
    case A::Hide:
      SetMinimisedMark(FALSE);
      ShowWindow(action == A::Show ? SW_SHOW : SW_HIDE);
      break;
    case A::Icon:
      m_icon->ImageID = value ? value : L"";
      m_view->LoadRecordImage(m_icon, m_icon->ImageID);
      m_view->Invalidate();
      break;
    case A::None:
      break;
  }
}

namespace {
// Both bits of WS_CAPTION must be set. A window with a mere border has 0x00800000 out of
// 0x00C00000 and does not count as having a caption.
BOOL HasFullCaption(HWND w) { return (::GetWindowLongW(w, GWL_STYLE) & WS_CAPTION) == WS_CAPTION; }
}  // namespace

// A form without a caption is dragged by its own mouse handling: the press
// becomes a press on the caption of the window that moves.
void Qz_ChildDialog::OnXDrag(IDispatch*, long, long x, long y) {
  CPoint at(x, y);
  // The point arrives in the control's client coordinates, but a caption press needs screen
  // coordinates. These are signed 16-bit values, negative on a monitor left of or above the main
  // one.
  if (m_x.m_hWnd) m_x.ClientToScreen(&at);
  const LPARAM where = MAKELPARAM((short)at.x, (short)at.y);
  const BOOL maximised = WindowState() == 1;
  CWnd* target = nullptr;
  // In single-window mode, or when this window is maximised, the frame is what moves; otherwise
  // this window does. One that has a full caption is dragged by that, so there is no target.
  if (!m_frame->IsMultiWindowMode()) target = HasFullCaption(m_frame->m_hWnd) ? nullptr : m_frame;
  else if (maximised) target = HasFullCaption(m_frame->m_hWnd) ? nullptr : m_frame;
  else if (!HasFullCaption(m_hWnd)) target = this;
  if (!target) return;
  ::ReleaseCapture();
  // The mouse capture has to be released first, or the control would keep the mouse input that the
  // window's move loop needs.
  target->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, where);
}

// Maximised, the window covers the view's client area with its frame
// outside it.
void Qz_ChildDialog::OnGetMinMaxInfo(MINMAXINFO* info) {
  CWnd::OnGetMinMaxInfo(info);
  // The base call has filled in the default track size, which is an input here and must be read
  // before it is overwritten below.
  const SimulatorMaximisedPlace p = MaximisedPlace(info->ptMaxTrackSize);
  info->ptMaxPosition = p.position;
  info->ptMaxSize = p.size;
  info->ptMaxTrackSize = p.track;
}

SimulatorMaximisedPlace Qz_ChildDialog::MaximisedPlace(POINT track) const {
  CRect client;
  m_view->GetClientRect(&client);
  // Forms with Overlapped set keep the sunken client edge that ApplyWindowFlags takes from the
  // others, so its thickness counts as part of the frame to be placed outside the view.
  const int edgeX = m_form.Overlapped ? ::GetSystemMetrics(SM_CXEDGE) : 0;
  const int edgeY = m_form.Overlapped ? ::GetSystemMetrics(SM_CYEDGE) : 0;
  return SimulatorMaximisedChild(client.Size(), ::GetSystemMetrics(SM_CXFRAME) + edgeX,
                                 ::GetSystemMetrics(SM_CYFRAME) + edgeY, HasFullCaption(m_hWnd) != 0,
                                 ::GetSystemMetrics(SM_CYCAPTION), track);
}

// Maximised, it covers the view's client area again once the view's size
// changed (a docking bar took or gave room).
void Qz_ChildDialog::FitMaximised() {
  if (!m_hWnd || !IsZoomed()) return;
  // There is no MINMAXINFO to read outside WM_GETMINMAXINFO, so the system's default largest track
  // size is used.
  const POINT track{::GetSystemMetrics(SM_CXMAXTRACK), ::GetSystemMetrics(SM_CYMAXTRACK)};
  const SimulatorMaximisedPlace p = MaximisedPlace(track);
  SetWindowPos(nullptr, p.position.x, p.position.y, p.size.x, p.size.y,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Parts of the window that are neither client nor frame drag it.
LRESULT Qz_ChildDialog::OnNcHitTest(CPoint point) {
  const LRESULT hit = CWnd::OnNcHitTest(point);
  return hit == HTNOWHERE ? HTCAPTION : hit;
}

void Qz_ChildDialog::OnXContextMenu(IDispatch*, long x, long y, long) {
  SimulatorShowDeviceMenu(this, m_x, x, y, m_frame);
}

// Reload keeps the window where it stands now.
BOOL Qz_ChildDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // An lParam of 0 means a menu or accelerator command; a control's notification carries its
  // window handle there.
  if (id == ID_DEVICE_RELOAD && !lParam) {
    const CRect r = RectInParent(*this);
    // Stored before the reload runs, because OnXSize places the window from these values on an
    // axis that is not centred.
    m_savedLeft = r.left, m_savedTop = r.top;
  }
  if (!lParam && SimulatorRunDeviceCommand(id, m_frame, m_x)) return TRUE;
  return CWnd::OnCommand(wParam, lParam);
}

// The mnemonics of the owner-drawn Device popup.
LRESULT Qz_ChildDialog::OnMenuChar(UINT ch, UINT flags, CMenu* menu) {
  // A result of 0 means no mnemonic matched, and the base class then gives its usual answer.
  const LRESULT match = CMenuEx::MatchMnemonic(ch, flags, menu);
  return match ? match : CWnd::OnMenuChar(ch, flags, menu);
}

// The form has a menu: the window builds its own.
void Qz_ChildDialog::OnXFormMenu(IDispatch*) {
  m_formMenu.OnFormMenu(m_frame, m_x, m_view->GetActiveChild() == this);
}

LRESULT Qz_ChildDialog::OnRebuildMenu(WPARAM, LPARAM) {
  m_formMenu.Rebuild(m_frame, m_view->GetActiveChild() == this);
  return 0;
}

// A docking bar the form asks the frame for.
void Qz_ChildDialog::OnXAddBar(IDispatch*, LPCWSTR id, LPCWSTR url, long x, long y, long w, long h, LPCWSTR align,
                               long index, long subIndex, LPCWSTR style, BOOL* handled, long* result) {
  CMainFrame::AnswerAddBar(m_frame, id, url, x, y, w, h, align, index, subIndex, style, handled, result);
}

void Qz_ChildDialog::OnXAddBarEx(IDispatch*, LPCWSTR id, LPCWSTR startXml, LPCWSTR session, LPCWSTR url, long x,
                                 long y, long w, long h, LPCWSTR align, long index, long subIndex, LPCWSTR style,
                                 BOOL* handled, long* result) {
  CMainFrame::AnswerAddBarEx(m_frame, id, startXml, session, url, x, y, w, h, align, index, subIndex, style, handled,
                             result);
}
