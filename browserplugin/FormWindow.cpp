// The main form's window: communications counted (the page told when the
// first visible one begins and when the last one ends), sizes reported to
// the form, presses on the form and its focus passed on.
#include "FormWindow.h"

#include "VelquinXPlugin.h"

#include <qz/QzResult.h>

namespace {

// A record counts unless it is a foreground one of the application's own
// or one that shows nothing.
bool Counts(const Qz_CommRecord& r) {
  if (r.background) return true;
  return !(r.kind && _wcsicmp(r.kind, L"User") == 0) && r.show != 0;
}

}  // namespace

Qz_VelquinWin32Form::Qz_VelquinWin32Form(Qz_VelquinForm* form)
    : Qz_FormWin32(form),
      m_velquinForm(form),
      m_visible(0),
      m_all(0),
      m_reportedW(0),
      m_reportedH(0) {}

LRESULT Qz_VelquinWin32Form::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == VQ_WM_COMMUNICATION) return OnCommunication((int)wParam, (Qz_CommRecord*)lParam);
  if (message == VQ_WM_CONNECT_OPTION) return 0;
  if (message == VQ_WM_FIRE_EVENT) return OnFireEvent((int)wParam, (const Qz_VariantList*)lParam);
  if (message == WM_LBUTTONDOWN && OnLeftButtonDown(wParam, (short)LOWORD(lParam), (short)HIWORD(lParam))) return 0;
  LRESULT r = Qz_FormWin32::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE) OnSized((short)LOWORD(lParam), (short)HIWORD(lParam));
  if (message == WM_SETFOCUS && m_velquinForm->GetPlugin()) {
    std::vector<VARIANT> none;
    m_velquinForm->GetPlugin()->FirePageEvent(L"Activate", none);
  }
  return r;
}

// A failure of a form's event is the form's system error.
int Qz_VelquinWin32Form::FireFormEvent(int eventId, Qz_VariantList& args, Qz_Variant& result) {
  int rc = m_velquinForm->FireEvent(eventId, &args, &result);
  if (rc >= 0) return rc;
  Qz_Result failure;
  failure.AddMsg(rc, L".\\Qz_VelquinWin32Form", 0, L"FireEvent");
  m_velquinForm->OnSystemError(failure);
  return rc;
}

// A press on the form itself: the form's script hears of it; unless it
// drags the form's window, then the form's click and the page's
// LButtonDown, and the form window takes the focus unless one of its
// components has it.
int Qz_VelquinWin32Form::OnLeftButtonDown(WPARAM keys, int x, int y) {
  if (!m_velquinForm->IsBuilt()) return 0;
  if (m_velquinForm->GetInterpreter()) {
    Qz_VariantList args;
    args.Add(Qz_Variant(x));
    args.Add(Qz_Variant(y));
    Qz_Variant result;
    m_velquinForm->RunComponentEvent(m_velquinForm, Qz_WString(L"LButtonDown"), args, &result);
  }
  Qz_VariantList down;
  down.Add(Qz_Variant(L"0"));
  down.Add(Qz_Variant(x));
  down.Add(Qz_Variant(y));
  Qz_Variant ignored;
  FireFormEvent(99918, down, ignored);
  HWND self = m_hWnd;
  if (DragsItsWindow(x, y) || !::IsWindow(self)) return 1;
  Qz_VariantList click;
  click.Add(Qz_Variant(x));
  click.Add(Qz_Variant(y));
  FireFormEvent(99907, click, ignored);
  if (CVelquinXPlugin* plugin = m_velquinForm->GetPlugin()) {
    std::vector<VARIANT> page(4);
    for (VARIANT& v : page) {
      VariantInit(&v);
      v.vt = VT_I4;
    }
    page[1].lVal = (LONG)keys;
    page[2].lVal = x;
    page[3].lVal = y;
    plugin->FirePageEvent(L"LButtonDown", page);
  }
  Qz_FormWin32::WindowProc(WM_LBUTTONDOWN, keys, MAKELPARAM(x, y));
  HWND focus = ::GetFocus();
  if (!(focus && ::IsChild(m_hWnd, focus) && m_velquinForm->GetWrapperList()->Count() > 0)) ::SetFocus(m_hWnd);
  return 1;
}

// The window the form fills answers a press at the point as one on its
// caption (a window without one): the system's move follows the mouse
// until the button is let go. A press let go where it began is a click.
int Qz_VelquinWin32Form::DragsItsWindow(int x, int y) {
  HWND owner = ::GetParent(m_hWnd);
  if (!owner || !(::GetKeyState(VK_LBUTTON) & 0x8000)) return 0;
  POINT at = {x, y};
  ::ClientToScreen(m_hWnd, &at);
  const LPARAM where = MAKELPARAM((short)at.x, (short)at.y);
  if (::SendMessageW(owner, WM_NCHITTEST, 0, where) != HTCAPTION) return 0;
  RECT before, after;
  ::GetWindowRect(owner, &before);
  ::ReleaseCapture();
  ::SendMessageW(owner, WM_NCLBUTTONDOWN, HTCAPTION, where);
  if (!::IsWindow(owner)) return 1;
  ::GetWindowRect(owner, &after);
  return before.left != after.left || before.top != after.top;
}

const wchar_t* Qz_VelquinWin32Form::SizeState() const {
  if (::IsIconic(m_hWnd)) return L"Minimize";
  if (::IsZoomed(m_hWnd)) return L"Maximize";
  return L"Restore";
}

// A size the form does not have yet becomes its rectangle and is reported
// to the form's script.
void Qz_VelquinWin32Form::OnSized(int width, int height) {
  if (m_velquinForm->IsBuilt()) {
    RECT w;
    ::GetWindowRect(m_hWnd, &w);
    int ww = w.right - w.left, wh = w.bottom - w.top;
    RECT now = m_velquinForm->GetRect();
    if (ww != now.right - now.left || wh != now.bottom - now.top) {
      ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), (POINT*)&w, 2);
      m_velquinForm->SetRect(w);
      Qz_VariantList args;
      args.Add(Qz_Variant(width));
      args.Add(Qz_Variant(height));
      args.Add(Qz_Variant(SizeState()));
      Qz_Variant result;
      FireFormEvent(99921, args, result);
      m_reportedW = width;
      m_reportedH = height;
    }
    if (m_velquinForm->IsScroll()) m_velquinForm->ResizeScroll();
  }
}

// A size report is made of the form's own size and fired only when it
// differs from the last one; a minimise reports (0, 0) and is forgotten,
// so that the next restore reports again.
LRESULT Qz_VelquinWin32Form::OnFireEvent(int eventId, const Qz_VariantList* list) {
  Qz_VariantList args;
  for (int i = 0; list && i < list->Count(); ++i) args.Add(*list->GetItem(i));
  if (eventId == 99921 && args.Count() > 0 && args.GetItem(0)->GetType() == QZ_VT_STRING) {
    Qz_WString state = args.GetItem(0)->ToString();
    Qz_VariantList sized;
    if (state.Compare(L"Minimize") == 0) {
      sized.Add(Qz_Variant(0));
      sized.Add(Qz_Variant(0));
      m_reportedW = m_reportedH = 0;
    } else {
      RECT r = m_velquinForm->GetRect();
      int w = r.right - r.left, h = r.bottom - r.top;
      if (w == m_reportedW && h == m_reportedH) return 0;
      sized.Add(Qz_Variant(w));
      sized.Add(Qz_Variant(h));
      m_reportedW = w;
      m_reportedH = h;
    }
    sized.Add(Qz_Variant(state.GetString()));
    args = sized;
  }
  Qz_Variant result;
  int rc = FireFormEvent(eventId, args, result);
  if (eventId == 14 && rc == 0 && result.GetType() == QZ_VT_INT && result.ToInteger() == 0) return -1;
  return 0;
}

void Qz_VelquinWin32Form::Notify(int busy, const Qz_CommRecord& record) {
  Qz_VariantList args;
  args.Add(Qz_Variant(busy));
  Qz_Variant result;
  FireFormEvent(6, args, result);
  if (record.show == 1) {
    if (busy) ::SetCapture(m_hWnd);
    else if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  }
  if (m_velquinForm->GetPlugin()) m_velquinForm->GetPlugin()->OnCommunication(busy, 0);
}

LRESULT Qz_VelquinWin32Form::OnCommunication(int state, Qz_CommRecord* record) {
  if (!record) return 0;
  bool counted = Counts(*record);
  if (state == -1) {
    m_visible = m_all = 1;
  } else if (state == 1) {
    ++m_all;
    if (counted) ++m_visible;
    if (m_all == 1 && m_visible == 1) Notify(1, *record);
  } else if (m_all > 0) {
    --m_all;
    if (counted && m_visible > 0 && --m_visible == 0) Notify(0, *record);
  }
  if (m_visible < 0) m_visible = 0;
  if (m_all < 0) m_all = 0;
  if (record->completed) SetEvent(record->completed);
  return 0;
}
