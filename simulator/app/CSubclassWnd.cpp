/*
 * Puts chains of hooks in front of window procedures: the map holds the head of each window's
 * chain, and SubclassDispatchProc hands messages to that head. HandleMessage passes a message down
 * the chain and, after the last hook, to the procedure that was replaced. WM_NCDESTROY skips the
 * hooks and dissolves the chain.
 */
#include "CSubclassWnd.h"

IMPLEMENT_DYNAMIC(CSubclassWnd, CObject)

CSubclassWnd::~CSubclassWnd() {
  if (m_window) CSubclassWndMap::Instance().RemoveHook(this);
}

BOOL CSubclassWnd::AttachTo(HWND window) {
  if (window) {
    // A hook already attached stays on its window, even when another handle is given; the result
    // is TRUE all the same.
    if (!m_window) CSubclassWndMap::Instance().AddHook(window, this);
  } else if (m_window) {
    CSubclassWndMap::Instance().RemoveHook(this);
  }
  return TRUE;
}

LRESULT CSubclassWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_next) return m_next->HandleMessage(message, wParam, lParam);
  if (m_oldProc) return ::CallWindowProcW(m_oldProc, m_window, message, wParam, lParam);
  return ::DefWindowProcW(m_window, message, wParam, lParam);
}

CSubclassWndMap& CSubclassWndMap::Instance() {
  static CSubclassWndMap map;
  return map;
}

CSubclassWnd* CSubclassWndMap::FindHook(HWND window) {
  void* hook = nullptr;
  return Lookup(window, hook) ? (CSubclassWnd*)hook : nullptr;
}

void CSubclassWndMap::AddHook(HWND window, CSubclassWnd* hook) {
  CSubclassWnd* first = FindHook(window);
  hook->m_next = first;
  SetAt(window, hook);
  // Only the first hook swaps the procedure. Later ones copy the saved one, so whichever hook is
  // left last can restore it.
  if (!first)
    hook->m_oldProc = (WNDPROC)::SetWindowLongPtrW(window, GWLP_WNDPROC, (LONG_PTR)&SubclassDispatchProc);
  else
    hook->m_oldProc = first->m_oldProc;
  hook->m_window = window;
}

void CSubclassWndMap::RemoveHook(CSubclassWnd* hook) {
  HWND window = hook->m_window;
  CSubclassWnd* first = FindHook(window);
  if (first == hook) {
    if (hook->m_next) {
      SetAt(window, hook->m_next);
    } else {
      RemoveKey(window);
      // The handle may already be dead when a hook is removed late.
      if (::IsWindow(window)) ::SetWindowLongPtrW(window, GWLP_WNDPROC, (LONG_PTR)hook->m_oldProc);
    }
  } else {
    for (CSubclassWnd* h = first; h; h = h->m_next)
      if (h->m_next == hook) {
        h->m_next = hook->m_next;
        break;
      }
  }
  hook->m_next = nullptr;
  hook->m_oldProc = nullptr;
  hook->m_window = nullptr;
}

void CSubclassWndMap::RemoveAllHooks(HWND window) {
  while (CSubclassWnd* first = FindHook(window)) RemoveHook(first);
}

LRESULT CALLBACK SubclassDispatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  _AFX_THREAD_STATE* state = AfxGetThreadState();
  // Handlers can send further messages, which overwrite this per-thread record that MFC's
  // Default() reads; the copy restores it for the outer message.
  const MSG saved = state->m_lastSentMsg;
  state->m_lastSentMsg.hwnd = window;
  state->m_lastSentMsg.message = message;
  state->m_lastSentMsg.wParam = wParam;
  state->m_lastSentMsg.lParam = lParam;
  CSubclassWndMap& map = CSubclassWndMap::Instance();
  LRESULT result;
  CSubclassWnd* first = map.FindHook(window);
  if (!first) {
    result = ::DefWindowProcW(window, message, wParam, lParam);
  } else if (message == WM_NCDESTROY) {
    // Read before the removal, which clears the hook's m_oldProc.
    const WNDPROC old = first->m_oldProc;
    map.RemoveAllHooks(window);
    result = ::CallWindowProcW(old, window, message, wParam, lParam);
  } else {
    result = first->HandleMessage(message, wParam, lParam);
  }
  state->m_lastSentMsg = saved;
  return result;
}
