// The frame's caption while a child form window is maximised and no menu
// offers commands: the child's minimise, restore and close buttons drawn
// left of the frame's own and acting on the child; a fixed maximised frame
// that cannot be dragged; and the application's "OnSize" event.
#include "MainFrm.h"

#include "QzChildDialog.h"
#include "QzFrameCaption.h"
#include "QzRuntimeHost.h"
#include "QzStartRecords.h"
#include "QzThemeWrappers.h"
#include "VelquinSView.h"

#include <qz/QzRuntimeDispids.h>

using namespace QzRuntime;

namespace {
// Theme parts and states of the window class.
const int kPartCaption = 1, kPartMinimise = 15, kPartClose = 18, kPartRestore = 21;
const int kCaptionActive = 1, kButtonNormal = 1, kContentMargins = 3602;
const DWORD kNcRenderingEnabled = 1;

QzCaptionMetrics SystemCaptionMetrics() {
  QzCaptionMetrics m;
  m.cxBorder = ::GetSystemMetrics(SM_CXBORDER), m.cyBorder = ::GetSystemMetrics(SM_CYBORDER);
  m.cxFrame = ::GetSystemMetrics(SM_CXFRAME), m.cyFrame = ::GetSystemMetrics(SM_CYFRAME);
  m.cxSize = ::GetSystemMetrics(SM_CXSIZE), m.cySize = ::GetSystemMetrics(SM_CYSIZE);
  return m;
}

int MajorVersion() {
  OSVERSIONINFOW v = {sizeof v};
  return ::GetVersionExW(&v) ? (int)v.dwMajorVersion : 0;
}

// Desktop composition draws the frame's non-client area (Vista and later).
bool CompositionDrawsCaption(HWND frame) {
  if (MajorVersion() < 6) return false;
  Qz_DwmWrapper dwm;
  BOOL rendered = FALSE;
  return SUCCEEDED(dwm.GetWindowAttribute(frame, kNcRenderingEnabled, &rendered, sizeof rendered)) && rendered;
}

RECT Offset(RECT r, const RECT& window) {
  ::OffsetRect(&r, -window.left, -window.top);
  return r;
}

int Width(const RECT& r) { return r.right - r.left; }

UINT ClassicState(QzButtonLook look) {
  switch (look) {
    case kLookPushed: return DFCS_PUSHED;
    case kLookHot: return DFCS_HOT;
    case kLookDisabled: return DFCS_INACTIVE;
    default: return 0;
  }
}
}  // namespace

// Where the child's buttons are and how they are drawn now.
struct CMainFrame::CaptionLayout {
  bool drawn = false;   // composition draws none
  bool themed = false;
  RECT area = {};
  QzFrameButtons buttons;
};

void CMainFrame::ReadCaptionOptions() {
  const CString show = QzRtFrameAttribute(m_p, m_frameName, L"ShowSubTitleButton");
  if (QzIsTrueText((LPCWSTR)show)) m_caption.subTitleButtons = true;
  else if (QzIsFalseText((LPCWSTR)show)) m_caption.subTitleButtons = false;
  m_caption.resizable = !QzIsFalseText((LPCWSTR)QzRtFrameAttribute(m_p, m_frameName, L"ReSize"));
}

BOOL CMainFrame::HasCaption() const { return (GetStyle() & WS_CAPTION) == WS_CAPTION; }

Qz_ChildDialog* CMainFrame::ActiveViewChild() const {
  return m_view && m_view->m_hWnd ? m_view->GetActiveChild() : nullptr;
}

// The child's buttons belong in the caption while the active child is
// maximised and the application's menu has no commands to show them with.
bool CMainFrame::ChildButtonsWanted() {
  Qz_ChildDialog* child = ActiveViewChild();
  return m_multiWindow && child && child->m_hWnd && child->IsZoomed() && m_appMenu.Handler().ItemCount() == 0;
}

QzChildButtonRights CMainFrame::ActiveChildRights() const {
  Qz_ChildDialog* child = ActiveViewChild();
  if (!child || !child->m_hWnd) return {false, false, false};
  return QzChildButtonRightsOf(child->Form().CloseFlag, child->Form().Resize);
}

CMainFrame::CaptionLayout CMainFrame::LayOutCaption(Qz_UxTheme& theme) {
  CaptionLayout l;
  if (CompositionDrawsCaption(m_hWnd)) return l;
  l.drawn = true;
  CRect window;
  GetWindowRect(&window);
  const QzCaptionMetrics m = SystemCaptionMetrics();
  l.themed = theme.IsThemeActive() && theme.Open(m_hWnd, L"Window");
  if (l.themed && LayOutThemed(theme, window, m, l)) return l;
  l.themed = false;
  HMENU system = ::GetSystemMenu(m_hWnd, FALSE);
  const bool closeEnabled =
      system && !(::GetMenuState(system, SC_CLOSE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
  const DWORD style = GetStyle();
  l.area = QzClassicButtonArea(m, window.Width(), (style & WS_SYSMENU) != 0,
                               (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0, closeEnabled, MajorVersion());
  l.buttons = QzClassicButtons(m, l.area);
  return l;
}

// The themed places: on Vista and later from the frame's own buttons as the
// title bar information gives them (FALSE when it gives none, and the
// classic places are taken), before Vista from the caption part.
BOOL CMainFrame::LayOutThemed(Qz_UxTheme& theme, const CRect& window, const QzCaptionMetrics& m,
                              CaptionLayout& l) {
  QzThemedSlots slots;
  if (MajorVersion() >= 6) {
    TITLEBARINFOEX info = {sizeof info};
    SendMessage(WM_GETTITLEBARINFOEX, 0, (LPARAM)&info);
    const RECT minimise = Offset(info.rgrect[2], window), maximise = Offset(info.rgrect[3], window),
               close = Offset(info.rgrect[5], window);
    if (close.right <= close.left || close.bottom <= close.top) return FALSE;
    l.area = QzThemedButtonArea(Offset(info.rgrect[0], window), minimise, maximise, close);
    slots.closeWidth = Width(close), slots.closeHeight = close.bottom - close.top;
    slots.restoreWidth = Width(maximise), slots.minimiseWidth = Width(minimise);
  } else {
    const RECT bounds = {0, 0, window.Width() - 2 * m.cxFrame, ::GetSystemMetrics(SM_CYCAPTION)};
    if (FAILED(theme.GetContentRect(nullptr, kPartCaption, kCaptionActive, &bounds, &l.area))) return FALSE;
    l.area.right -= 3 * m.cxSize - 5;
    slots.closeWidth = m.cxSize, slots.closeHeight = m.cySize;
    slots.restoreWidth = slots.minimiseWidth = m.cxSize;
  }
  struct {
    int left, right, top, bottom;
  } margins = {};
  theme.GetMargins(nullptr, kPartClose, kButtonNormal, kContentMargins, nullptr, &margins);
  slots.marginLeft = margins.left, slots.marginRight = margins.right;
  slots.marginTop = margins.top, slots.marginBottom = margins.bottom;
  l.buttons = QzThemedButtons(slots, l.area);
  return TRUE;
}

int CMainFrame::ChildButtonAt(CPoint screen) {
  Qz_UxTheme theme;
  const CaptionLayout l = LayOutCaption(theme);
  if (l.themed) theme.Close();
  CRect window;
  GetWindowRect(&window);
  return QzFrameButtonAt(l.buttons, {screen.x - window.left, screen.y - window.top}, l.drawn);
}

void CMainFrame::DrawChildButtons() {
  Qz_UxTheme theme;
  const CaptionLayout l = LayOutCaption(theme);
  if (!l.drawn) return;
  HDC dc = ::GetWindowDC(m_hWnd);
  CRect window;
  GetWindowRect(&window);
  CPoint cursor;
  ::GetCursorPos(&cursor);
  cursor -= window.TopLeft();
  const QzChildButtonRights rights = ActiveChildRights();
  const struct {
    int code;
    const RECT* rect;
    bool allowed;
    int part;
    UINT glyph;
  } buttons[] = {{kFrameButtonClose, &l.buttons.close, rights.close, kPartClose, DFCS_CAPTIONCLOSE},
                 {kFrameButtonRestore, &l.buttons.restore, rights.restore, kPartRestore, DFCS_CAPTIONRESTORE},
                 {kFrameButtonMinimise, &l.buttons.minimise, rights.minimise, kPartMinimise, DFCS_CAPTIONMIN}};
  for (const auto& b : buttons) {
    const QzButtonLook look = QzFrameButtonLook(b.allowed, m_caption.pressed && m_caption.button == b.code,
                                                ::PtInRect(b.rect, cursor) != 0, m_caption.frameActive);
    RECT r = *b.rect;
    if (l.themed) theme.DrawBackground(dc, b.part, look, &r, nullptr);
    else ::DrawFrameControl(dc, &r, DFC_CAPTION, b.glyph | ClassicState(look));
  }
  ::ReleaseDC(m_hWnd, dc);
  if (l.themed) theme.Close();
}

void CMainFrame::DrawChildButtonsIfShown() {
  if ((m_caption.repaintButtons || !m_caption.noMaximisedChild) && HasCaption() && m_caption.subTitleButtons)
    DrawChildButtons();
}

void CMainFrame::OnNcPaint() {
  Default();
  DrawChildButtonsIfShown();
}

// The system draws the caption itself on activation and on a new text; the
// child's buttons are drawn again over it.
BOOL CMainFrame::OnNcActivate(BOOL active) {
  m_caption.frameActive = active != FALSE;
  const BOOL result = (BOOL)Default();
  DrawChildButtonsIfShown();
  return result;
}

LRESULT CMainFrame::OnCaptionText(WPARAM, LPARAM) {
  const LRESULT result = Default();
  DrawChildButtonsIfShown();
  return result;
}

// The caption follows the active child, on its size changes and at idle
// time (another child active, one gone): its buttons come when it is
// maximised and go when it is not.
LRESULT CMainFrame::OnIdleCaption(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CFrameWnd::OnIdleUpdateCmdUI(wParam, lParam);
  SyncChildButtons();
  return result;
}

void CMainFrame::SyncChildButtons() {
  if (!m_hWnd) return;
  if (m_menuBar.m_hWnd) m_menuBar.SyncActiveChild();
  const bool wanted = ChildButtonsWanted();
  if (wanted == !m_caption.noMaximisedChild) return;
  m_caption.noMaximisedChild = !wanted;
  m_caption.repaintButtons = wanted;
  SendMessage(WM_NCPAINT, 1);
}

LRESULT CMainFrame::OnNcHitTest(CPoint point) {
  const LRESULT hit = CFrameWnd::OnNcHitTest(point);
  if (m_caption.subTitleButtons && hit == HTCAPTION && !m_caption.noMaximisedChild) {
    m_caption.button = ChildButtonAt(point);
    m_caption.repaintButtons = m_caption.button != kFrameButtonNone && m_caption.pressed;
    if (m_caption.button != kFrameButtonNone) SendMessage(WM_NCPAINT, 1);
  }
  return hit;
}

// A maximised frame that may not be sized and has no maximise box.
bool CMainFrame::IsFixedMaximisedCaption(UINT hit) {
  return !m_caption.resizable && IsZoomed() && !(GetStyle() & WS_MAXIMIZEBOX) && hit == HTCAPTION;
}

void CMainFrame::PassCaptionPress() {
  m_caption.inButtonDown = true;
  Default();
  m_caption.inButtonDown = false;
}

// A press on a child's button captures the pointer until the release. It
// is not passed on: the default handling of a caption press would run the
// frame's move loop, which takes the release itself.
void CMainFrame::OnNcLButtonDown(UINT hit, CPoint point) {
  if (IsFixedMaximisedCaption(hit)) {
    SetFocus();
    return;
  }
  if (m_caption.subTitleButtons && !m_caption.noMaximisedChild && HasCaption()) {
    m_caption.button = ChildButtonAt(point);
    const bool onButton = m_caption.button != kFrameButtonNone;
    m_caption.pressed = m_caption.repaintButtons = onButton;
    if (onButton) SetCapture();
    SendMessage(WM_NCPAINT, 1);
    if (onButton) return;
  }
  PassCaptionPress();
}

void CMainFrame::OnLButtonUp(UINT, CPoint point) {
  if (!m_caption.subTitleButtons) {
    Default();
    return;
  }
  const bool wasPressed = m_caption.pressed;
  // The press's capture ends even when the child left its maximised state
  // meanwhile; its buttons are then gone, and a release where they were
  // does nothing.
  if (wasPressed && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  Default();
  Qz_ChildDialog* child = ActiveViewChild();
  if (wasPressed && !m_caption.noMaximisedChild && child && child->m_hWnd && HasCaption()) {
    ClientToScreen(&point);
    if (ChildButtonAt(point) == m_caption.button) ActOnChildButton(child);
  }
  m_caption.repaintButtons = m_caption.pressed = false;
  if (wasPressed) SendMessage(WM_NCPAINT, 1);
}

// A press whose capture the system takes away (a box coming up) ends
// there: its button is no longer drawn pushed.
void CMainFrame::OnCaptureChanged(CWnd* wnd) {
  Default();
  if (!m_caption.pressed || (wnd && wnd->m_hWnd == m_hWnd)) return;
  m_caption.pressed = m_caption.repaintButtons = false;
  SendMessage(WM_NCPAINT, 1);
}

// Close and restore act only when the child's form allows them.
void CMainFrame::ActOnChildButton(Qz_ChildDialog* child) {
  const QzChildButtonRights rights = ActiveChildRights();
  UINT command = 0;
  if (m_caption.button == kFrameButtonClose && rights.close) command = SC_CLOSE;
  else if (m_caption.button == kFrameButtonRestore && rights.restore) command = SC_RESTORE;
  else if (m_caption.button == kFrameButtonMinimise) command = SC_MINIMIZE;
  if (!command) return;
  child->PostMessage(WM_SYSCOMMAND, command);
  m_caption.noMaximisedChild = true;
}

// A double click on the child's buttons does not maximise or restore the frame.
void CMainFrame::OnNcLButtonDblClk(UINT hit, CPoint point) {
  if (IsFixedMaximisedCaption(hit)) {
    SetFocus();
    return;
  }
  Qz_ChildDialog* child = ActiveViewChild();
  if (m_appMenu.Handler().ItemCount() == 0 && m_multiWindow && m_caption.subTitleButtons && child &&
      child->m_hWnd && child->IsZoomed()) {
    CRect window;
    GetWindowRect(&window);
    const POINT at = {point.x - window.left, point.y - window.top};
    const RECT strip = DoubleClickStrip();
    if (::PtInRect(&strip, at)) return;
  }
  Default();
}

RECT CMainFrame::DoubleClickStrip() {
  Qz_UxTheme theme;
  const CaptionLayout l = LayOutCaption(theme);
  const QzCaptionMetrics m = SystemCaptionMetrics();
  const bool themed = theme.IsThemeActive() && (l.themed || theme.Open(m_hWnd, L"Window"));
  const RECT strip = themed ? QzThemedDoubleClickStrip(m, l.area) : QzClassicDoubleClickStrip(m, l.area);
  if (themed) theme.Close();
  return strip;
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
  CFrameWnd::OnSize(type, cx, cy);  // its layout fits a maximised child again
  RaiseSizeEvent(type, cx, cy);
}

// The application's "OnSize" handler gets (state, width, height).
void CMainFrame::RaiseSizeEvent(UINT type, int cx, int cy) {
  if (!m_p.m_hWnd || m_frameName.IsEmpty()) return;
  if (QzRtFrameAttribute(m_p, m_frameName, L"OnSize").IsEmpty()) return;
  SAFEARRAY* args = SafeArrayCreateVector(VT_VARIANT, 0, 3);
  if (!args) return;
  VARIANT v;
  LONG i = 0;
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(QzSizeStateText(type));
  SafeArrayPutElement(args, &i, &v);
  VariantClear(&v);
  for (int value : {cx, cy}) {
    ++i;
    v.vt = VT_I4;
    v.lVal = value;
    SafeArrayPutElement(args, &i, &v);
  }
  VARIANT array;
  array.vt = VT_ARRAY | VT_VARIANT;
  array.parray = args;
  m_p.InvokeHelper(kPRaiseEvent, DISPATCH_METHOD, nullptr, (LPCWSTR)m_frameName, L"OnSize", &array);
  SafeArrayDestroy(args);
}

// The application asks for its title bar or takes it away (a form alone
// keeps the frame as it is).
void CMainFrame::OnPCaption(IDispatch*, BOOL caption) {
  if (!m_settings.form.IsEmpty() || !m_hWnd) return;
  if (caption) ModifyStyle(0, WS_CAPTION, SWP_FRAMECHANGED);
  else ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
}
