// The child form window's keyboard rules (which keys its form gets, which
// the view and the frame) and its non-client messages for a window without
// a wanted title bar or a maximised one that cannot be sized.
#include "QzChildDialog.h"

#include "MainFrm.h"
#include "QzChildWindowRules.h"
#include "SimulatorMessages.h"
#include "VelquinSView.h"

namespace {
bool LeftKeyDown(int key) { return ::GetKeyState(key) < 0; }

bool IsPushButton(HWND w) {
  const LRESULT code = ::SendMessageW(w, WM_GETDLGCODE, 0, 0);
  return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}
}  // namespace

// A key pressed in this window (or in its form): the view and then the
// frame get it first; then, unless it is one of the keys the frame keeps,
// the form's control.
BOOL Qz_ChildDialog::TranslateKey(MSG* msg) {
  QzChildKey key;
  key.message = msg->message;
  key.key = (UINT)msg->wParam;
  key.leftAlt = LeftKeyDown(VK_LMENU);
  key.leftCtrl = LeftKeyDown(VK_LCONTROL);
  key.targetWantsTab = msg->hwnd && ::GetPropW(msg->hwnd, kQzWantsCtrlTabProp) != nullptr;
  const QzChildKeyRoute route = QzChildKeyRouteOf(key);
  if (route == QzChildKeyRoute::KillFocusThenEnclosing && msg->hwnd) {
    ::SendMessageW(msg->hwnd, WM_KILLFOCUS, 0, 0);
    PostMessage(WM_CHILD_FOCUS_BACK, (WPARAM)msg->hwnd, 0);
  }
  if (static_cast<CWnd*>(m_view)->PreTranslateMessage(msg)) return TRUE;
  if (m_frame->TranslateFrameKey(msg)) return TRUE;
  if (route != QzChildKeyRoute::EnclosingThenControl) return FALSE;
  return TranslateControlKey(msg);
}

// Left Alt+F4 took the focus of window before the close it asks for was
// posted: one round later that close has been answered. Refused, the
// window still holds the keyboard and gets its focus (and caret) back.
LRESULT Qz_ChildDialog::OnFocusBack(WPARAM window, LPARAM round) {
  if (round == 0) {
    PostMessage(WM_CHILD_FOCUS_BACK, window, 1);
    return 0;
  }
  const HWND target = (HWND)window;
  if (::IsWindow(target) && ::GetFocus() == target) ::SendMessageW(target, WM_SETFOCUS, 0, 0);
  return 0;
}

// The form's control has its own accelerators (not for push buttons, which
// take Enter and Space themselves).
BOOL Qz_ChildDialog::TranslateControlKey(MSG* msg) {
  if (!m_x.m_hWnd || (msg->hwnd && IsPushButton(msg->hwnd))) return FALSE;
  IUnknown* control = m_x.GetControlUnknown();
  if (!control) return FALSE;
  IOleInPlaceActiveObject* active = nullptr;
  if (FAILED(control->QueryInterface(IID_IOleInPlaceActiveObject, (void**)&active)) || !active) return FALSE;
  const HRESULT hr = active->TranslateAccelerator(msg);
  active->Release();
  return hr == S_OK;
}

QzChildFrame Qz_ChildDialog::FrameState() const {
  QzChildFrame f;
  const DWORD style = GetStyle();
  f.caption = (style & WS_CAPTION) == WS_CAPTION;
  f.titleBar = m_form.TitleBar != 0;
  f.maximised = (style & WS_MAXIMIZE) != 0;
  f.thickFrame = (style & WS_THICKFRAME) != 0;
  return f;
}

void Qz_ChildDialog::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params) {
  const RECT window = params->rgrc[0];
  Default();
  const QzChildFrame f = FrameState();
  if (!QzChildHidesFrame(f)) return;
  // Maximised, the frame outside the view is the one its maximised place gives.
  const int edgeX = m_form.Overlapped ? ::GetSystemMetrics(SM_CXEDGE) : 0;
  const int edgeY = m_form.Overlapped ? ::GetSystemMetrics(SM_CYEDGE) : 0;
  const SIZE outside = {::GetSystemMetrics(SM_CXFRAME) + edgeX, ::GetSystemMetrics(SM_CYFRAME) + edgeY};
  params->rgrc[0] = QzChildClientArea(window, params->rgrc[0], f, ::GetSystemMetrics(SM_CYCAPTION), outside);
}

void Qz_ChildDialog::OnNcPaint() {
  if (QzChildHidesFrame(FrameState())) return;
  Default();
}
