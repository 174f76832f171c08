// Pre-translation of the key and mouse messages of the plug-in's form
// windows, which the browser's message loop takes and dispatches itself.
#include "ScriptablePeer.h"
#include "PluginApp.h"
#include "PlatformDialog.h"

#include <qz/QzFormWin32.h>

namespace {

bool IsKey(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }
bool IsMouse(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSEWHEEL; }

// The instance whose main form window holds w (or is w).
CVelquinXPlugin* OwnerOf(HWND w, HWND* formWindow) {
  for (HWND cur = w; cur; cur = GetParent(cur))
    for (CVelquinXPlugin* p : VqStartedInstances())
      if (p->GetMainForm() && p->GetMainForm()->GetHandle() == cur) {
        *formWindow = cur;
        return p;
      }
  return nullptr;
}

int ClickButton(HWND button) {
  if (!button) return -1;
  // What a click of the button tells its parent.
  SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), (LPARAM)button);
  return 0;
}

// The form's default (or cancel) button: the first enabled button inside
// the form window with the default style, or of the id IDCANCEL.
struct ButtonSearch {
  bool escape;
  HWND found;
};

BOOL CALLBACK TestButton(HWND c, LPARAM lp) {
  ButtonSearch* s = (ButtonSearch*)lp;
  wchar_t cls[32] = {};
  GetClassNameW(c, cls, 31);
  if (_wcsicmp(cls, L"Button") != 0 || !IsWindowEnabled(c) || !IsWindowVisible(c)) return TRUE;
  LONG style = GetWindowLongW(c, GWL_STYLE) & 0x0F;
  if ((!s->escape && style == BS_DEFPUSHBUTTON) || (s->escape && GetDlgCtrlID(c) == IDCANCEL)) {
    s->found = c;
    return FALSE;
  }
  return TRUE;
}

HWND FindButton(HWND form, bool escape) {
  ButtonSearch s = {escape, nullptr};
  EnumChildWindows(form, TestButton, (LPARAM)&s);
  return s.found;
}

// The form's mouse event of the middle button, ("1", x, y) from the
// message's position.
void FireMiddleButton(Qz_VelquinForm* form, const MSG& msg) {
  Qz_VariantList args;
  args.Add(Qz_Variant(L"1"));
  args.Add(Qz_Variant((int)(short)LOWORD(msg.lParam)));
  args.Add(Qz_Variant((int)(short)HIWORD(msg.lParam)));
  form->FireEvent(msg.message == WM_MBUTTONDOWN ? QZ_EV_ONMOUSEDOWN : QZ_EV_ONMOUSEUP, &args, nullptr);
}

// The error event of the object with the Esc's code and text; true when
// its handler answered a non-zero value (the Esc is taken), -1 (a
// refusal of the stop) included. No handler, or one that failed, leaves
// the answer empty.
bool EscapeTaken(Qz_ExprObject* target, int errorEvent) {
  if (!target) return false;
  Qz_VariantList args;
  args.Add(Qz_Variant((int)0x83B01301u));
  args.Add(Qz_Variant(L"Transaction이 Esc Key에 의해 중단됩니다."));
  Qz_Variant answer;
  target->FireEvent(errorEvent, &args, &answer);
  return answer.ToInteger() != 0;
}

int EnterOrEscape(MSG* msg, HWND form, bool escape) {
  HWND target = msg->hwnd;
  if (GetWindowLongW(target, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) return 0;
  LRESULT code = SendMessageW(target, WM_GETDLGCODE, msg->wParam, (LPARAM)msg);
  HWND button = FindButton(form, escape);
  if (code == 0) return ClickButton(button) == -1 ? 0 : 1;
  if (code & DLGC_WANTALLKEYS) return 0;
  SendMessageW(target, msg->message, msg->wParam, msg->lParam);
  ClickButton(button);
  return 1;
}

// What the pre-translation of one form window works with: the main
// form's in the plug-in window, or a pop-up window's form in its window.
struct InputScope {
  Qz_VelquinForm* form;
  HWND formWindow;  // the form's window (null: none)
  HWND holder;      // the plug-in window, or the pop-up window
  HWND catcher;     // the window that takes the mouse while busy
  Qz_PlatformGlobal* global;
  bool busy;
  int ctrlKeyTranslate;
};

int FormWindowPreTranslate(HWND form, MSG* msg) {
  CWnd* wnd = form ? CWnd::FromHandlePermanent(form) : nullptr;
  return wnd ? wnd->PreTranslateMessage(msg) : 0;
}

int PreTranslateIn(const InputScope& s, MSG* msg) {
  bool key = IsKey(msg->message), mouse = IsMouse(msg->message);
  if (s.busy && mouse) {
    if (!s.catcher) return 0;
    if (GetCapture() == s.catcher) {
      if (msg->message != WM_MOUSEMOVE) return 0;
      SendMessageW(s.catcher, WM_SETCURSOR, msg->wParam, msg->lParam);
      return 1;
    }
    SetCapture(s.catcher);
    SendMessageW(s.catcher, msg->message, msg->wParam, msg->lParam);
    return 1;
  }
  HWND form = s.formWindow;
  if (!form) return 0;
  HWND focus = GetFocus();
  if (msg->hwnd == s.holder && focus && IsChild(form, focus)) msg->hwnd = focus;
  if ((msg->message == WM_MBUTTONDOWN || msg->message == WM_MBUTTONUP) && !s.busy) {
    FireMiddleButton(s.form, *msg);
    return FormWindowPreTranslate(form, msg);
  }
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && !s.busy) {
    wchar_t cls[31] = {};
    GetClassNameW(msg->hwnd, cls, 30);
    if (_wcsicmp(cls, L"RichTextWndClass") == 0 || _wcsnicmp(cls, L"RichEdit", 8) == 0) return 0;
    return EnterOrEscape(msg, form, false);
  }
  // Esc asks the form, then the application, whether it may stop the
  // transfers; unless one of them takes it, they stop.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    bool goesOn = !EscapeTaken(s.form, QZ_EV_ONERROR) && !EscapeTaken(s.global, QZ_EV_APP_ONERROR);
    if (goesOn && s.global) s.global->GetCacheMng()->Stop(nullptr, 1);
    if (!s.busy || goesOn) return EnterOrEscape(msg, form, true);
    return 1;
  }
  if (key && s.busy) return 1;
  if (msg->message == WM_KEYDOWN && (GetKeyState(VK_CONTROL) & 0x8000) && s.ctrlKeyTranslate == 0) {
    WPARAM k = msg->wParam;
    if (k != 'C' && k != 'V' && k != 'X' && k != 'Z') return 0;
  }
  if (s.busy && (key || mouse)) return 1;
  return FormWindowPreTranslate(form, msg);
}

}  // namespace

int RouteHookedMessage(MSG* msg, bool removing) {
  if (!removing || !msg || !IsWindow(msg->hwnd)) return 0;
  if (!IsKey(msg->message) && !IsMouse(msg->message)) return 0;
  HWND formWindow = nullptr;
  CVelquinXPlugin* plugin = OwnerOf(msg->hwnd, &formWindow);
  Qz_PlatformDialog* popup = plugin ? nullptr : Qz_PlatformDialog::OfFormWindowHolding(msg->hwnd);
  MSG copy = *msg;
  if (IsMouse(msg->message)) {
    if (GetCapture()) {
      if (plugin && plugin->IsBusy()) return plugin->PreTranslateInput(&copy);
      if (popup && popup->IsBusy()) return popup->PreTranslateInput(&copy);
      return 0;
    }
    LRESULT hit = SendMessageW(msg->hwnd, WM_NCHITTEST, 0, MAKELPARAM(msg->pt.x, msg->pt.y));
    if (hit != HTCLIENT) return 0;
    POINT p = msg->pt;
    ScreenToClient(msg->hwnd, &p);
    copy.lParam = MAKELPARAM(p.x, p.y);
  }
  if (popup) return popup->PreTranslateInput(&copy);
  if (!plugin) {
    // A transfer that holds the capture takes every click of the thread.
    for (CVelquinXPlugin* p : VqStartedInstances())
      if (p->IsBusy()) return p->PreTranslateInput(&copy);
    return 0;
  }
  return plugin->PreTranslateInput(&copy);
}

int CVelquinXPlugin::PreTranslateInput(MSG* msg) {
  HWND form = m_form ? m_form->GetHandle() : nullptr;
  InputScope scope = {m_form, form, m_window, form, m_global, IsBusy() != 0, CtrlKeyTranslate};
  return PreTranslateIn(scope, msg);
}

// In development mode F3 and F4 are dropped and F5 loads the window's form
// again; while the form has no window, only with Ctrl held.
int Qz_PlatformDialog::DevelopmentKey(const MSG* msg, HWND form) {
  if (msg->message != WM_KEYDOWN || (msg->wParam != VK_F3 && msg->wParam != VK_F4 && msg->wParam != VK_F5)) return 0;
  // The mode of the platform the window's form runs on.
  if (m_plugin->IsRealMode() || IsBusy()) return 0;
  if (!form && !(GetKeyState(VK_CONTROL) & 0x8000)) return 0;
  if (msg->wParam == VK_F5 && m_form) m_form->SetURL(this, m_request.url, L"");
  return 1;
}

int Qz_PlatformDialog::PreTranslateInput(MSG* msg) {
  HWND form = m_form ? m_form->GetHandle() : nullptr;
  if (DevelopmentKey(msg, form)) return 1;
  InputScope scope = {m_form, form, m_hwnd, m_hwnd, m_plugin->GetGlobal(), IsBusy() != 0, m_plugin->CtrlKeyTranslate};
  return PreTranslateIn(scope, msg);
}
