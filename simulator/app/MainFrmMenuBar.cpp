// The frame's side of the flat menu bar: making it, its keys, and the
// child form windows its window popup lists.
#include "MainFrm.h"

#include <algorithm>

#include "QzChildDialog.h"
#include "VelquinSView.h"

namespace {
// Child, visible, flat borders, gripper, at the top with a bottom border,
// dynamic size.
const DWORD kMenuBarStyle = 0x51402804;
const UINT kMenuBarId = 0xE806;
}  // namespace

BOOL CMainFrame::CreateMenuBar() {
  if (!m_menuBar.CreateBar(this, kMenuBarStyle, CRect(0, 0, 0, 0), kMenuBarId)) return FALSE;
  m_menuBar.SetWindowSource(&m_barWindows);
  m_appMenu.SetMenuBar(&m_menuBar, FALSE);
  return TRUE;
}

namespace {
const UINT kSourceViewCommand = 32782;
}

// The bar sees the keys first; Ctrl+F4 shows the active form's source.
BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
  if (m_menuBar.FilterFrameKey(msg)) return TRUE;
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_F4 && ::GetKeyState(VK_CONTROL) < 0 &&
      ::GetKeyState(VK_SHIFT) >= 0) {
    PostMessage(WM_COMMAND, kSourceViewCommand);
    return TRUE;
  }
  return CFrameWnd::PreTranslateMessage(msg);
}

void CMainFrame::BarWindows::Collect(std::vector<QzWindowListWindow>& zOrder, std::vector<QzWindowListEntry>& list,
                                     HWND& active) {
  CVelquinSView* view = m_frame->View();
  if (!view || !view->m_hWnd) return;
  for (int i = 0; i < view->ChildCount(); ++i)
    if (Qz_ChildDialog* child = view->ChildAt(i))
      list.push_back({child->m_hWnd, child->m_hWnd && child->WindowState() == 0});
  for (HWND w = ::GetWindow(view->m_hWnd, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    const bool childForm =
        std::any_of(list.begin(), list.end(), [&](const QzWindowListEntry& e) { return e.window == w; });
    zOrder.push_back({w, childForm, ::IsWindowVisible(w) && ::IsWindowEnabled(w)});
  }
  if (Qz_ChildDialog* child = view->GetActiveChild()) active = child->m_hWnd;
}

HWND CMainFrame::BarWindows::ActiveChild() {
  CVelquinSView* view = m_frame->View();
  Qz_ChildDialog* child = view && view->m_hWnd ? view->GetActiveChild() : nullptr;
  return child ? child->m_hWnd : nullptr;
}

QzChildButtonRights CMainFrame::BarWindows::ChildButtonRights(HWND window) {
  CVelquinSView* view = m_frame->View();
  for (int i = 0; view && view->m_hWnd && i < view->ChildCount(); ++i)
    if (Qz_ChildDialog* child = view->ChildAt(i))
      if (child->m_hWnd == window) return QzChildButtonRightsOf(child->Form().CloseFlag, child->Form().Resize);
  return {false, false, false};
}
