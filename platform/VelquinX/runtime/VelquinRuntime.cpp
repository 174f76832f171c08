// The runtime program's frame: the P control hidden, the X control over the
// whole client area, the application started on the Start XML of -X.
#include "VelquinRuntime.h"

#include "../host/QzRuntimeHost.h"

#include <qz/QzAxKit.h>
#include <qz/QzDebugContext.h>
#include <qz/QzRuntimeDispids.h>
#include <qz/QzRuntimeIds.h>

using namespace QzRuntime;

namespace {
const UINT kXId = 1000, kPId = 1001;

void Log(const CString& line) { QzAxLog(L"%ls", (LPCWSTR)line); }

// A dash followed by a digit is a value, so "-Wd -5" reads -5 as the width; a lone "-" is no
// switch either.
bool IsSwitch(const CString& a) { return a.GetLength() > 1 && a[0] == L'-' && !iswdigit(a[1]); }
}  // namespace

// Walks the arguments once, and ++i consumes a value together with its switch. "-K Fixture -G
// none.bmp" gives the key Fixture and one ignored entry, "-G none.bmp". In "-K -X a.xml" the key
// stays empty because -X is itself a switch. When a switch is repeated, the last value wins.
VelquinLaunch VelquinParseLaunch(const std::vector<CString>& args) {
  VelquinLaunch l;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!IsSwitch(args[i])) {
      l.ignored.push_back(args[i]);
      continue;
    }
    CString name = args[i];
    CString value = i + 1 < args.size() && !IsSwitch(args[i + 1]) ? args[++i] : CString();
    if (name.CompareNoCase(L"-K") == 0) l.key = value;
    else if (name.CompareNoCase(L"-X") == 0) l.startXml = value;
    else if (name.CompareNoCase(L"-I") == 0) l.form = value;
    else if (name.CompareNoCase(L"-Wd") == 0) l.width = _wtoi(value);
    else if (name.CompareNoCase(L"-Ht") == 0) l.height = _wtoi(value);
    else if (name.CompareNoCase(L"-D") == 0) l.debug = value;
    else if (name.CompareNoCase(L"-EV") == 0) l.env = value;
    else l.ignored.push_back(name + L" " + value);
  }
  return l;
}

BEGIN_MESSAGE_MAP(CVelquinFrame, CWnd)
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CVelquinFrame, CWnd)
  ON_EVENT(CVelquinFrame, kXId, 3, &CVelquinFrame::OnXTitle)
  ON_EVENT(CVelquinFrame, kXId, 39, &CVelquinFrame::OnXTitle39)
  ON_EVENT(CVelquinFrame, kXId, 30, &CVelquinFrame::OnXEndApplication)
  ON_EVENT(CVelquinFrame, kXId, 9, &CVelquinFrame::OnXClose)
  ON_EVENT(CVelquinFrame, kXId, 25, &CVelquinFrame::OnXError)
  ON_EVENT(CVelquinFrame, kPId, 17, &CVelquinFrame::OnPExit)
END_EVENTSINK_MAP()

void CVelquinFrame::Refuse(const CString& text) { ::MessageBoxW(m_hWnd, text, L"Velquin", MB_OK | MB_ICONSTOP); }

// Settles each side on its own: the command line first, then the frame object's attribute, then
// 800 or 600. With -Wd 500 alone and a frame height of 450 the result is 500 by 450. Text that is
// not a number reads as 0 and falls through. Needs m_frameName and a started application.
CSize CVelquinFrame::ClientSize() {
  int w = m_launch.width, h = m_launch.height;
  // The application's own size: the frame object's width and height.
  if (w <= 0) w = _wtoi(QzRtFrameAttribute(m_p, m_frameName, L"width"));
  if (h <= 0) h = _wtoi(QzRtFrameAttribute(m_p, m_frameName, L"height"));
  return CSize(w > 0 ? w : 800, h > 0 ? h : 600);
}

// The order matters: the controls need the window, the frame name and size need the started
// application, and the form needs the shared object. A failure leaves whatever was made so far for
// the caller to destroy.
BOOL CVelquinFrame::Start() {
  Log(L"Velquin320U -K " + m_launch.key + L" -X " + m_launch.startXml + L" -I " + m_launch.form);
  for (const CString& other : m_launch.ignored) Log(L"Velquin320U ignores " + other);
  if (!CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1)),
                L"Velquin", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, nullptr,
                nullptr))
    return FALSE;
  if (!QzRtCreateControls(this, m_p, kPId, m_x, kXId)) {
    Refuse(L"Fail to Create Velquin Control!\n please Register VelquinX320U.ocx");
    return FALSE;
  }
  if (m_launch.startXml.IsEmpty()) {
    Refuse(L"No Start XML was given (-X).");
    return FALSE;
  }
  CString startXml = QzRtFullPath(m_launch.startXml);
  if (!QzRtStartApplication(m_p, m_launch.key, startXml, &m_shared)) {
    Refuse(L"The application could not be started:\n" + startXml);
    return FALSE;
  }
  if (!m_launch.debug.IsEmpty()) Qz_DebugContext::InitContext(m_launch.debug);
  // The frame object's name, which the application's members are asked by.
  BOOL named = FALSE;
  m_frameName = QzRtFrameName(m_p, m_launch.key, &named);
  // With no name from the application the caption stays "Velquin", though m_frameName then holds
  // the key.
  if (named) SetWindowText(m_frameName);

  // The window to the application's size, then the form in it.
  CSize size = ClientSize();
  CRect rect(0, 0, size.cx, size.cy);
  ::AdjustWindowRectEx(&rect, GetStyle(), FALSE, GetExStyle());
  // The rectangle now includes caption and borders, so the client area comes out at the wanted
  // size. The resize reaches OnSize, which fits the X control before its form starts.
  SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height(), SWP_NOMOVE | SWP_NOZORDER);
  QzRtFormStart form;
  form.key = m_launch.key;
  form.startXml = startXml;
  form.form = m_launch.form;
  form.env = m_launch.env;
  if (!QzRtStartForm(m_x, m_shared, form)) {
    Refuse(L"The start form could not be opened: " +
           (m_launch.form.IsEmpty() ? CString(L"the application's Initurl") : m_launch.form));
    return FALSE;
  }
  // Shown only now, so a failed start leaves no empty frame on the screen.
  ShowWindow(SW_SHOW);
  UpdateWindow();
  return TRUE;
}

BOOL CVelquinFrame::CanClose() { return QzRtCanClose(m_p, m_x, m_frameName); }

void CVelquinFrame::OnClose() {
  // m_closing skips the questions when the application itself asked to end.
  if (!m_closing && !CanClose()) return;
  DestroyWindow();
}

void CVelquinFrame::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // WM_SIZE also arrives while the window is being created, before the X control exists. A
  // minimised frame has no useful client size, so the form keeps its last one.
  if (type == SIZE_MINIMIZED || !m_x.m_hWnd) return;
  m_x.MoveWindow(0, 0, cx, cy);
  m_x.InvokeHelper(kXMoved, DISPATCH_METHOD, nullptr);
}

// The controls go before the shared object is released, since the X control was given that object.
// Clearing the pointer prevents a second release.
void CVelquinFrame::OnDestroy() {
  if (m_x.m_hWnd) m_x.DestroyWindow();
  if (m_p.m_hWnd) m_p.DestroyWindow();
  if (m_shared) m_shared->Release();
  m_shared = nullptr;
  CWnd::OnDestroy();
  ::PostQuitMessage(0);
}

// The frame does not delete itself with its window; CVelquinApp owns it and deletes it.
void CVelquinFrame::PostNcDestroy() {}

void CVelquinFrame::OnXTitle(IDispatch*, LPCWSTR text) { SetWindowText(text); }
void CVelquinFrame::OnXTitle39(LPCWSTR) {}

void CVelquinFrame::OnXEndApplication() {
  m_closing = TRUE;  // the application asked to end: no question
  // Posted, not called directly, because this runs inside an event of a control that closing will
  // destroy.
  PostMessage(WM_CLOSE);
}

// Unlike OnXEndApplication this leaves m_closing alone, so OnClose still asks both controls and
// the frame may stay open.
void CVelquinFrame::OnXClose(IDispatch*, BOOL* handled) {
  if (handled) *handled = TRUE;
  PostMessage(WM_CLOSE);
}

void CVelquinFrame::OnXError(IDispatch*, long code, LPCWSTR text) {
  Log(CString(L"Velquin320U error ") + text);
}

void CVelquinFrame::OnPExit() { OnXEndApplication(); }
