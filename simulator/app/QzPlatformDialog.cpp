#include "QzPlatformDialog.h"

#include "CMenuEx.h"
#include "MainFrm.h"
#include "QzRuntimeHost.h"
#include "SimulatorDeviceMenu.h"
#include "SimulatorMessages.h"
#include "QzDialogFormSize.h"
#include "SimulatorViewLayout.h"

#include <qz/QzRuntimeDispids.h>
#include <qz/QzRuntimeIds.h>

using namespace QzRuntime;

namespace {
const UINT kXId = 1000;
const UINT kProgressPaneId = 59139;
const int kProgressPaneWidth = 250, kStatusHeight = 19;
}  // namespace

BEGIN_MESSAGE_MAP(Qz_PlatformDialog, CDialog)
  ON_WM_MENUCHAR()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_SYSCOMMAND()
  ON_WM_CLOSE()
  ON_WM_COPYDATA()
  ON_WM_GETDLGCODE()
  ON_WM_PAINT()
  ON_MESSAGE(WM_EXIT_REQUEST, &Qz_PlatformDialog::OnExitRequest)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(Qz_PlatformDialog, CDialog)
  ON_EVENT(Qz_PlatformDialog, kXId, 1, &Qz_PlatformDialog::OnXSize)
  ON_EVENT(Qz_PlatformDialog, kXId, 3, &Qz_PlatformDialog::OnXTitle)
  ON_EVENT(Qz_PlatformDialog, kXId, 9, &Qz_PlatformDialog::OnXClose)
  ON_EVENT(Qz_PlatformDialog, kXId, 11, &Qz_PlatformDialog::OnXLoaded)
  ON_EVENT(Qz_PlatformDialog, kXId, 13, &Qz_PlatformDialog::OnXTrace)
  ON_EVENT(Qz_PlatformDialog, kXId, 25, &Qz_PlatformDialog::OnXError)
  ON_EVENT(Qz_PlatformDialog, kXId, 30, &Qz_PlatformDialog::OnXEndApplication)
  ON_EVENT(Qz_PlatformDialog, kXId, 4, &Qz_PlatformDialog::OnXStatusText)
  ON_EVENT(Qz_PlatformDialog, kXId, 6, &Qz_PlatformDialog::OnXDialog)
  ON_EVENT(Qz_PlatformDialog, kXId, 7, &Qz_PlatformDialog::OnXModalDialog)
  ON_EVENT(Qz_PlatformDialog, kXId, 40, &Qz_PlatformDialog::OnXWindowProperty)
  ON_EVENT(Qz_PlatformDialog, kXId, 43, &Qz_PlatformDialog::OnXCanClose)
  ON_EVENT(Qz_PlatformDialog, kXId, 14, &Qz_PlatformDialog::OnXBusy)
  ON_EVENT(Qz_PlatformDialog, kXId, 34, &Qz_PlatformDialog::OnXGetPosition)
  ON_EVENT(Qz_PlatformDialog, kXId, 35, &Qz_PlatformDialog::OnXSetPosition)
  ON_EVENT(Qz_PlatformDialog, kXId, 36, &Qz_PlatformDialog::OnXMove)
  ON_EVENT(Qz_PlatformDialog, kXId, 27, &Qz_PlatformDialog::OnXContextMenu)
  ON_EVENT(Qz_PlatformDialog, kXId, 42, &Qz_PlatformDialog::OnXDrag)
  ON_EVENT(Qz_PlatformDialog, kXId, 45, &Qz_PlatformDialog::OnXAddBar)
  ON_EVENT(Qz_PlatformDialog, kXId, 46, &Qz_PlatformDialog::OnXAddBarEx)
END_EVENTSINK_MAP()

Qz_PlatformDialog::~Qz_PlatformDialog() { VariantClear(&m_return); }

HWND Qz_PlatformDialog::OpenerOrFrame() const {
  return m_parentWindow && ::IsWindow(m_parentWindow) ? m_parentWindow : m_frame->GetSafeHwnd();
}

void Qz_PlatformDialog::Prepare(LPCWSTR formId, LPCWSTR argument, LPCWSTR options, long left, long top, long width,
                                long height, BOOL modal, CWnd* openerControl, const CString& startXml) {
  m_formId = formId ? formId : L"";
  m_argument = argument ? argument : L"";
  m_left = left, m_top = top;
  m_options.Width = width, m_options.Height = height;
  m_modal = modal;
  m_opener = openerControl;
  m_startXml = startXml;
  const std::wstring text = options ? options : L"";
  m_options.CloseFlag = QzDialogCloseFlagOf(text);
  QzParseDialogOptions(text, m_options);
  // A form of another start definition does not answer to its opener.
  if (!m_options.StartXML.empty()) {
    if (m_startXml.CompareNoCase(m_options.StartXML.c_str()) != 0) m_opener = nullptr;
    m_startXml = m_options.StartXML.c_str();
  }
}

// An empty dialog template: everything in it is made at run time.
const DLGTEMPLATE* Qz_PlatformDialog::Template() {
  m_template.assign(sizeof(DLGTEMPLATE) / sizeof(WORD) + 3, 0);
  DLGTEMPLATE* t = (DLGTEMPLATE*)m_template.data();
  t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | DS_MODALFRAME;
  t->cx = 200, t->cy = 120;
  return t;
}

INT_PTR Qz_PlatformDialog::RunModal() {
  m_modal = TRUE;
  if (!InitModalIndirect(Template(), m_options.Taskbar ? nullptr : m_parent)) return -1;
  m_frame->ModalDialogBegins(this);
  const INT_PTR code = DoModal();
  m_frame->ModalDialogEnds(this);
  return code;
}

// A form that closes itself while it loads ends the window only once it is
// made; the object is gone whenever this answers FALSE.
BOOL Qz_PlatformDialog::OpenModeless() {
  m_modal = FALSE;
  m_opening = TRUE;
  bool gone = false;
  m_goneFlag = &gone;
  const BOOL made = CreateIndirect(Template(), m_options.Taskbar ? CWnd::GetDesktopWindow() : m_parent);
  if (gone) return FALSE;  // destroyed, and so deleted, while it was made
  m_goneFlag = nullptr;
  m_opening = FALSE;
  if (made && !m_closeWhenOpen) {
    ShowWindow(SW_SHOW);
    return TRUE;
  }
  if (m_hWnd) DestroyWindow();  // PostNcDestroy deletes it
  else delete this;
  return FALSE;
}

void Qz_PlatformDialog::PostNcDestroy() {
  if (m_modal) return;
  if (m_goneFlag) *m_goneFlag = true;
  delete this;
}

void Qz_PlatformDialog::ApplyStyles() {
  const QzDialogOptions& o = m_options;
  if (!o.Title) ModifyStyle(WS_CAPTION | WS_SYSMENU, o.Border ? WS_BORDER : 0);
  else if (!o.Border) ModifyStyle(WS_BORDER, 0);
  if (!o.Resize) {
    ModifyStyle(WS_SYSMENU | WS_THICKFRAME, 0);
    if (o.Border) ModifyStyle(0, DS_MODALFRAME), ModifyStyleEx(0, WS_EX_DLGMODALFRAME);
  } else {
    ModifyStyle(DS_MODALFRAME, WS_POPUP | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  }
  // A session dialog over a hidden frame stands in the task bar itself.
  if (m_sessionDialog && m_frame->StartOptions().HideFrame && !m_frame->IsWindowVisible())
    ModifyStyleEx(0, WS_EX_APPWINDOW);
  ModifyStyle(0, WS_SYSMENU);
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

BOOL Qz_PlatformDialog::OnInitDialog() {
  if (!m_startImageMode && m_options.Restore && m_frame->IsIconic()) m_frame->ShowWindow(SW_RESTORE);
  if (HICON icon = m_frame->SubIcon()) SendMessage(WM_SETICON, ICON_SMALL, (LPARAM)icon);
  ApplyStyles();
  CRect client(0, 0, 0, 0);
  if (m_startImageMode) m_startImage.Load((LPCWSTR)m_startImagePath);
  else GetClientRect(&client);
  if (!m_x.CreateControl(CLSID_QzVelquinX320U, nullptr, WS_CHILD | WS_VISIBLE, client, this, kXId)) {
    ::MessageBoxW(m_hWnd, L"Fail to Create Velquin Control!\n please Register VelquinX320U.ocx", L"ERROR",
                  MB_OK | MB_ICONSTOP);
    PostMessage(WM_EXIT_REQUEST, (WPARAM)-2, 0);
    return FALSE;
  }
  m_x.SetProperty(kXText21, VT_BSTR, L"");
  if (m_options.Status) {
    static const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR};
    if (!m_status.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | CBRS_BORDER_TOP, AFX_IDW_STATUS_BAR) ||
        !m_status.SetIndicators(indicators, 2)) {
      if (m_status.m_hWnd) m_status.DestroyWindow();  // the form runs without one
    } else {
      m_status.SetPaneInfo(1, kProgressPaneId, 0, kProgressPaneWidth);
    }
  }
  CDialog::OnInitDialog();
  m_centreX = m_left == -1, m_centreY = m_top == -1;
  SetWindowText(L"VelquinU");
  // A side asked as 0 takes the form's own size, known once the form is there.
  m_sizeOfForm = !m_startImageMode && (m_options.Width == 0 || m_options.Height == 0);
  if (!m_sizeOfForm && ((m_options.Width >= 0 && m_options.Height >= 0) || m_startImageMode))
    ApplySize(m_options.Width, m_options.Height);
  if (!m_options.CloseFlag)
    if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  static const struct {
    int level;
    HWND after;
  } levels[] = {{-2, HWND_BOTTOM}, {-1, HWND_NOTOPMOST}, {1, HWND_TOP}, {2, HWND_TOPMOST}};
  for (const auto& l : levels)
    if (m_options.WinLevel == l.level) ::SetWindowPos(m_hWnd, l.after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (!m_startImageMode) LayoutControl();
  StartForm();
  // The application may have finished loading before the dialog ran.
  if (m_startImageMode && m_frame->MainLoaded()) EndDialog(1);
  return TRUE;
}

void Qz_PlatformDialog::StartForm() {
  const SimulatorSettings& s = m_frame->Settings();
  m_x.SetProperty(kXFlag10, VT_BOOL, FALSE);
  m_x.SetProperty(kXFlag11, VT_BOOL, TRUE);
  m_x.SetProperty(kXAppKey, VT_BSTR, (LPCWSTR)s.key);
  m_x.SetProperty(kXSiteKey, VT_BSTR, (LPCWSTR)s.siteKey);
  const CString startXml = !m_startXml.IsEmpty() && m_startXml.CompareNoCase(m_frame->FrameName()) != 0
                               ? m_startXml
                               : m_frame->StartXml();
  if (!startXml.IsEmpty()) m_x.SetProperty(kXStartXml, VT_BSTR, (LPCWSTR)startXml);
  if (!s.component.IsEmpty()) m_x.SetProperty(kXComponentText, VT_BSTR, (LPCWSTR)s.component);
  m_x.SetProperty(kXEnvText, VT_BSTR, (LPCWSTR)s.env);
  if (IUnknown* shared = m_frame->SharedObject()) m_x.SetProperty(kXShared, VT_UNKNOWN, shared);
  const CString form = m_startImageMode ? CString(L"null") : !m_formId.IsEmpty() ? m_formId : s.form;
  if (!form.IsEmpty()) m_x.SetProperty(kXFormUrl, VT_BSTR, (LPCWSTR)form);
  m_x.SetProperty(kXFlag14, VT_BOOL, m_options.AutoSize ? TRUE : FALSE);
  m_x.SetProperty(kXFlag15, VT_BOOL, m_options.Session ? TRUE : FALSE);
  m_x.SetProperty(kXFlag16, VT_BOOL, m_options.Scroll ? TRUE : FALSE);
  m_x.InvokeHelper(kXStart, DISPATCH_METHOD, nullptr);
  m_x.InvokeHelper(kXHostKind, DISPATCH_METHOD, nullptr, m_modal ? L"dialog" : L"open");
  CString running;
  if (m_x.GetProperty(kXStartXml, VT_BSTR, &running) == S_OK) m_running = running;
}

void Qz_PlatformDialog::ApplyFormSize() {
  m_sizeOfForm = FALSE;
  long formWidth = -1, formHeight = -1;
  VARIANT path;
  VariantInit(&path);
  if (m_x.m_hWnd && m_x.InvokeHelper(kXFormPath, DISPATCH_METHOD, &path) == S_OK && path.vt == VT_BSTR && path.bstrVal)
    QzReadFormSize(path.bstrVal, formWidth, formHeight);
  VariantClear(&path);
  QzDialogClientSize(m_options.Width, m_options.Height, formWidth, formHeight);
  if (m_options.Width >= 0 || m_options.Height >= 0) ApplySize(m_options.Width, m_options.Height);
}

// The window for a client size: its frame added, at the asked place or
// centred on its owner.
void Qz_PlatformDialog::ApplySize(long width, long height) {
  if (m_startImageMode) {
    const POINT at = m_startImage.Place();
    const SIZE size = m_startImage.PixelSize();
    SetWindowPos(nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return;
  }
  CRect now;
  GetWindowRect(&now);
  CRect outer(0, 0, width, height);
  ::AdjustWindowRectEx(&outer, GetStyle(), FALSE, GetExStyle());
  if (m_status.m_hWnd) outer.bottom += kStatusHeight;
  CSize size(width >= 0 ? outer.Width() : now.Width(), height >= 0 ? outer.Height() : now.Height());
  CPoint at(m_left != -1 ? m_left : now.left, m_top != -1 ? m_top : now.top);
  if (m_centreX || m_centreY) {
    CRect area;
    // The session dialog of a hidden frame is centred on the screen.
    const BOOL onDesktop = m_sessionDialog && m_frame->StartOptions().HideFrame;
    ::GetWindowRect(onDesktop ? ::GetDesktopWindow() : OpenerOrFrame(), &area);
    const POINT centred = SimulatorCentre(SIZE{size.cx, size.cy}, area);
    if (m_centreX) at.x = centred.x;
    if (m_centreY) at.y = centred.y;
  }
  if (CRect(at, size) != now) SetWindowPos(nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  else LayoutControl();
}

void Qz_PlatformDialog::LayoutControl() {
  if (!m_x.m_hWnd) return;
  CRect client, now;
  GetClientRect(&client);
  if (m_status.m_hWnd) {
    const int top = client.bottom > kStatusHeight ? client.bottom - kStatusHeight : 0;
    m_status.SetWindowPos(nullptr, 0, top, client.Width(), client.bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
    m_status.ShowWindow(SW_SHOW);
    if (m_progress.m_hWnd) m_progress.Relayout();
    client.bottom = top;
  }
  m_x.GetWindowRect(&now);
  ScreenToClient(&now);
  if (now.Size() == client.Size() && now.TopLeft() == client.TopLeft()) return;
  m_x.MoveWindow(client);
  m_x.InvokeHelper(kXMoved, DISPATCH_METHOD, nullptr);
}

void Qz_PlatformDialog::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (!m_startImageMode) LayoutControl();
}

void Qz_PlatformDialog::TakeReturnValue() {
  VariantClear(&m_return);
  if (!m_x.m_hWnd) return;
  m_x.InvokeHelper(kXDialogResult, DISPATCH_PROPERTYGET, &m_return);
}

void Qz_PlatformDialog::End(INT_PTR code) {
  if (m_modal) EndDialog((int)code);
  else if (m_opening) m_closeWhenOpen = TRUE;
  else DestroyWindow();
}

BOOL Qz_PlatformDialog::CanClose() {
  if (!CanCloseAll(m_dialogs)) return FALSE;
  VARIANT r;
  VariantInit(&r);
  return !(m_x.m_hWnd && m_x.InvokeHelper(kXCanClose, DISPATCH_METHOD, &r) == S_OK && r.vt == VT_BOOL &&
           r.boolVal == VARIANT_FALSE);
}

BOOL Qz_PlatformDialog::CanCloseAll(std::vector<HWND>& dialogs) {
  for (size_t i = dialogs.size(); i-- > 0;) {
    Qz_PlatformDialog* dialog =
        ::IsWindow(dialogs[i]) ? dynamic_cast<Qz_PlatformDialog*>(CWnd::FromHandlePermanent(dialogs[i])) : nullptr;
    if (!dialog) {
      dialogs.erase(dialogs.begin() + i);
      continue;
    }
    if (!dialog->CanClose()) return FALSE;
  }
  return TRUE;
}

void Qz_PlatformDialog::OnSysCommand(UINT id, LPARAM lp) {
  if ((id & 0xFFF0) == SC_CLOSE) {
    if (!m_options.CloseFlag) return;
    if (!CanClose()) return;
    if (m_exiting) return;
    TakeReturnValue();
    End(1);
    return;
  }
  CDialog::OnSysCommand(id, lp);
}

// WM_CLOSE (another program, the task bar): a modeless dialog ends as by
// its close box once its dialogs and its form agree; a modal one is ended
// by its form or its close box only.
void Qz_PlatformDialog::OnClose() {
  if (m_modal) {
    CDialog::OnClose();
    return;
  }
  if (m_closedByForm) {  // its form asked, nothing more to ask
    DestroyWindow();
    return;
  }
  if (m_exiting || !CanClose()) return;
  TakeReturnValue();
  DestroyWindow();
}

void Qz_PlatformDialog::SetStartImageMode(const CString& startImage) {
  m_startImageMode = TRUE;
  m_startImagePath = startImage;
  m_options.Title = 0;
  m_options.Session = 0;
  m_formId.Empty();
}

void Qz_PlatformDialog::OnPaint() {
  CPaintDC dc(this);
  if (m_startImageMode) m_startImage.Draw(dc.m_hDC, m_hWnd);
}

UINT Qz_PlatformDialog::OnGetDlgCode() { return CDialog::OnGetDlgCode() | DLGC_WANTALLKEYS; }

// Text from another program goes to the "OnCopyData" handler as (text,
// length): the application's when it binds one, else the form's.
BOOL Qz_PlatformDialog::OnCopyData(CWnd*, COPYDATASTRUCT* data) {
  if (!data || !data->lpData || !m_x.m_hWnd) return FALSE;
  SAFEARRAY* args = QzCopyDataArgs(*data);
  if (!args) return FALSE;
  VARIANT array;
  array.vt = VT_ARRAY | VT_VARIANT;
  array.parray = args;
  // The application's element goes by the frame object's name when the
  // dialog runs the application's own start definition.
  const CString name =
      m_running.IsEmpty() || m_running.CompareNoCase(m_frame->StartXml()) == 0 ? m_frame->FrameName() : m_running;
  const BOOL application = !QzRtFrameAttribute(m_frame->PControl(), name, L"OnCopyData").IsEmpty();
  if (application)
    m_frame->PControl().InvokeHelper(kPRaiseEvent, DISPATCH_METHOD, nullptr, (LPCWSTR)name, L"OnCopyData", &array);
  else
    m_x.InvokeHelper(kXRaiseEvent, DISPATCH_METHOD, nullptr, L"OnCopyData", &array);
  SafeArrayDestroy(args);
  return FALSE;
}

// The application is to end: this dialog ends, and so does its opener.
LRESULT Qz_PlatformDialog::OnExitRequest(WPARAM code, LPARAM) {
  const HWND targetWindow = OpenerOrFrame();
  End((INT_PTR)(int)code);
  if (targetWindow) ::PostMessageW(targetWindow, WM_EXIT_REQUEST, (WPARAM)-2, 0);
  return 0;
}

void Qz_PlatformDialog::OnXSize(IDispatch*, long width, long height, BOOL* handled) {
  if (handled) *handled = TRUE;
  ApplySize(width, height);
}

void Qz_PlatformDialog::OnXTitle(IDispatch*, LPCWSTR text) {
  SetWindowText(text && *text ? text : L"VelquinU");
}

// The form is there: its title is the caption (the control reports a title
// of its own only when a script sets one).
void Qz_PlatformDialog::OnXLoaded(IDispatch*, LPCWSTR kind, LPCWSTR, LPCWSTR) {
  if (!kind || _wcsicmp(kind, L"OrvanForm") != 0) return;
  if (m_sizeOfForm) ApplyFormSize();
  VARIANT title;
  VariantInit(&title);
  m_x.InvokeHelper(kXTitle, DISPATCH_METHOD, &title);
  OnXTitle(nullptr, title.vt == VT_BSTR ? title.bstrVal : L"");
  VariantClear(&title);
}

// A modeless window goes once the form's event is over: its X control is
// still running the form's script.
void Qz_PlatformDialog::OnXClose(IDispatch*, BOOL* handled) {
  if (handled) *handled = TRUE;
  TakeReturnValue();
  if (m_modal || m_opening) {
    End(1);
    return;
  }
  m_closedByForm = TRUE;
  PostMessage(WM_CLOSE);
}

void Qz_PlatformDialog::OnXTrace(IDispatch*, LPCWSTR text) { m_frame->SendTraceText(text ? text : L""); }
void Qz_PlatformDialog::OnXError(IDispatch* form, long code, LPCWSTR text) {
  if (!m_startImageMode) m_frame->ReportError(form, code, text);  // the start's "null" form is no error
}

void Qz_PlatformDialog::OnXEndApplication() {
  m_exiting = TRUE;
  PostMessage(WM_EXIT_REQUEST, (WPARAM)-2, 0);
}

// Its own dialog forms go with it, the last first: also the ones shown in
// the task bar, which the system does not close with their opener.
void Qz_PlatformDialog::OnDestroy() {
  if (m_progress.m_hWnd) m_progress.DestroyWindow();
  if (m_status.m_hWnd) m_status.DestroyWindow();
  std::vector<HWND> dialogs;
  dialogs.swap(m_dialogs);
  for (size_t i = dialogs.size(); i-- > 0;)
    if (::IsWindow(dialogs[i]) && dynamic_cast<Qz_PlatformDialog*>(CWnd::FromHandlePermanent(dialogs[i])))
      ::DestroyWindow(dialogs[i]);
  CDialog::OnDestroy();
}

void Qz_PlatformDialog::OnXStatusText(IDispatch*, LPCWSTR text) {
  if (m_status.m_hWnd) m_status.SetPaneText(0, text ? text : L"");
}

// Busy indication as a child form window has it: nested, in the second pane.
void Qz_PlatformDialog::OnXBusy(IDispatch*, BOOL busy) {
  if (!m_status.m_hWnd) return;
  if (busy) m_progress.BeginBusy(this, TRUE);
  else m_progress.EndBusy();
}

// The window's place on the screen: Left, Top, Width, Height, Right or
// Bottom (any case); other names leave the value.
void Qz_PlatformDialog::OnXGetPosition(LPCWSTR name, long* value) {
  if (!name || !value) return;
  CRect r;
  GetWindowRect(&r);
  long v = 0;
  if (QzRectPart(r, name, v)) *value = v;
}

void Qz_PlatformDialog::OnXSetPosition(LPCWSTR name, long value) {
  if (!name) return;
  CRect now;
  GetWindowRect(&now);
  CRect r = now;
  if (!QzSetRectPart(r, name, value)) return;
  m_left = r.left, m_top = r.top;  // where later size requests keep it
  if (r != now) SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void Qz_PlatformDialog::OnXMove(long x, long y, long width, long height) {
  CRect now;
  GetWindowRect(&now);
  m_left = x, m_top = y;
  if (now == CRect(x, y, x + width, y + height)) return;
  SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A modeless dialog form of this dialog's form: this dialog its opener.
void Qz_PlatformDialog::OnXDialog(IDispatch*, LPCWSTR id, LPCWSTR argument, LPCWSTR options, long left, long top,
                                  long width, long height, BOOL* handled, long* window) {
  if (handled) *handled = TRUE;
  Qz_PlatformDialog* dialog = new Qz_PlatformDialog(m_frame, this);
  dialog->Prepare(id, argument, options, left, top, width, height, FALSE, &m_x, m_startXml);
  if (!dialog->OpenModeless()) return;  // the dialog is gone
  m_dialogs.push_back(dialog->m_hWnd);
  if (window) *window = (long)(LONG_PTR)dialog->Control().m_hWnd;
}

// A modal one: its result goes back to the form; -2 ends this dialog and
// the application.
void Qz_PlatformDialog::OnXModalDialog(IDispatch*, LPCWSTR id, LPCWSTR argument, LPCWSTR options, long left,
                                       long top, long width, long height, VARIANT* result, BOOL* handled) {
  if (handled) *handled = TRUE;
  const HWND self = m_hWnd;
  Qz_PlatformDialog dialog(m_frame, this);
  dialog.Prepare(id, argument, options, left, top, width, height, TRUE, &m_x, m_startXml);
  const INT_PTR code = dialog.RunModal();
  if (!::IsWindow(self)) return;
  if (result) {
    VariantClear(result);
    VariantCopy(result, const_cast<VARIANT*>(&dialog.ReturnValue()));
  }
  if (code == -2) PostMessage(WM_EXIT_REQUEST, (WPARAM)-2, 0);
}

void Qz_PlatformDialog::OnXCanClose(BOOL* canClose) {
  if (canClose) *canClose = CanCloseAll(m_dialogs);
}

// Only "ShowWindow": Maximize, Minimize, Restore, Show or Hide (any case).
void Qz_PlatformDialog::OnXWindowProperty(LPCWSTR name, LPCWSTR value) {
  if (!name || !value || _wcsicmp(name, L"ShowWindow") != 0) return;
  static const struct {
    const wchar_t* value;
    int show;
  } shows[] = {{L"Maximize", SW_MAXIMIZE}, {L"Minimize", SW_MINIMIZE}, {L"Restore", SW_RESTORE},
               {L"Show", SW_SHOW},         {L"Hide", SW_HIDE}};
  for (const auto& s : shows)
    if (_wcsicmp(value, s.value) == 0) ShowWindow(s.show);
}

void Qz_PlatformDialog::OnXContextMenu(IDispatch*, long x, long y, long) {
  SimulatorShowDeviceMenu(this, m_x, x, y, m_frame);
}

BOOL Qz_PlatformDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (!lParam && SimulatorRunDeviceCommand(LOWORD(wParam), m_frame, m_x)) return TRUE;
  return CDialog::OnCommand(wParam, lParam);
}

// The press the form reports becomes a press on this window's caption, so
// the window follows the mouse until the button is let go (never the start
// dialog's).
void Qz_PlatformDialog::OnXDrag(IDispatch*, long, long x, long y) {
  if (m_startImageMode || !m_x.m_hWnd || m_options.NoMove || (GetStyle() & WS_CAPTION) == WS_CAPTION) return;
  CPoint at(x, y);
  m_x.ClientToScreen(&at);
  ::ReleaseCapture();
  SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM((short)at.x, (short)at.y));
}

// The mnemonics of the owner-drawn Device popup.
LRESULT Qz_PlatformDialog::OnMenuChar(UINT ch, UINT flags, CMenu* menu) {
  const LRESULT match = CMenuEx::MatchMnemonic(ch, flags, menu);
  return match ? match : CDialog::OnMenuChar(ch, flags, menu);
}

// A docking bar the form asks the dialog's frame for.
void Qz_PlatformDialog::OnXAddBar(IDispatch*, LPCWSTR id, LPCWSTR url, long x, long y, long w, long h, LPCWSTR align,
                                  long index, long subIndex, LPCWSTR style, BOOL* handled, long* result) {
  CMainFrame::AnswerAddBar(m_frame, id, url, x, y, w, h, align, index, subIndex, style, handled, result);
}

void Qz_PlatformDialog::OnXAddBarEx(IDispatch*, LPCWSTR id, LPCWSTR startXml, LPCWSTR session, LPCWSTR url, long x,
                                    long y, long w, long h, LPCWSTR align, long index, long subIndex, LPCWSTR style,
                                    BOOL* handled, long* result) {
  CMainFrame::AnswerAddBarEx(m_frame, id, startXml, session, url, x, y, w, h, align, index, subIndex, style, handled,
                             result);
}
