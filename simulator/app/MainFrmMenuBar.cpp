// The frame's side of the flat menu bar: making it, its keys, and the
// child form windows its window popup lists.
#include "MainFrm.h"

#include <algorithm>

#include "QzChildDialog.h"
#include "QzMenuBarLayout.h"
#include "VelquinSView.h"

#include <qz/QzValue.h>

namespace {
// Child, visible, flat borders, gripper, at the top with a bottom border,
// dynamic size.
const DWORD kMenuBarStyle = 0x51402804;
const UINT kMenuBarId = 0xE806;
}  // namespace

// The bar docks at the top; the frame's four sides are flat dock sites, and
// dragged away from the top the bar floats in a small frame of its own.
BOOL CMainFrame::CreateMenuBar() {
  if (!m_menuBar.CreateBar(this, kMenuBarStyle, CRect(0, 0, 0, 0), kMenuBarId)) return FALSE;
  m_menuBar.SetWindowSource(&m_barWindows);
  m_appMenu.SetMenuBar(&m_menuBar, FALSE);
  m_menuBar.EnableFlatDocking(CBRS_ALIGN_TOP);
  CMenuBar::CreateFlatDockSites(this, CBRS_ALIGN_ANY);
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_menuBar, AFX_IDW_DOCKBAR_TOP);
  LoadResourceMenu();
  return TRUE;
}

// An application menu element that gives no menu (no entries, or a build
// that failed) leaves the frame without a menu bar; without any element the
// bar keeps the simulator's own menu.
void CMainFrame::ShowMenuBarForAppMenu() {
  if (!m_menuBar.m_hWnd || !m_appMenu.HasElement()) return;
  const BOOL shown = (m_menuBar.GetStyle() & WS_VISIBLE) != 0;
  if (shown != m_appMenu.HasMenu()) ShowControlBar(&m_menuBar, m_appMenu.HasMenu(), FALSE);
}

// A menu element handed over for this frame (P event 7) brings the menu
// font with it: a font text as "Face,size,Bold,Italic,UnderLine,StrikeOut".
void CMainFrame::OnMenuFontText(LPCWSTR name, LPCWSTR text2, LPCWSTR fontText) {
  const CString n = name ? name : L"";
  if (!m_frameName.IsEmpty() && n.CompareNoCase(m_frameName) != 0 && n.CompareNoCase(text2 ? text2 : L"") == 0)
    return;
  ApplyMenuFontText(fontText ? fontText : L"");
}

void CMainFrame::ApplyMenuFontText(const CString& text) {
  if (text.IsEmpty()) return;
  Qz_FontInfo info;
  if (!info.SetStr(text)) return;  // not a font text: the menu keeps its font
  CClientDC dc(this);
  LOGFONTW font;
  info.ToLogFont(&font, ::GetDeviceCaps(dc.m_hDC, LOGPIXELSY));
  if (!QzMenuFontChanged(m_menuBar.MenuFont(), font)) return;
  m_menuBar.ApplyMenuFont(font);
}

// Menu entries are measured in the bar's font.
void CMainFrame::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) {
  if (!m_menuBar.MeasurePopupItem((UINT)id, mis)) CFrameWnd::OnMeasureItem(id, mis);
}

namespace {
const UINT kSourceViewCommand = 32782;
}

// The bar sees the keys first; a key pressed in a child form window then
// follows that window's rules (which come back to the frame's own keys).
BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
  if (m_menuBar.FilterFrameKey(msg)) return TRUE;
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_view && m_view->m_hWnd)
    if (Qz_ChildDialog* child = m_view->ChildHolding(msg->hwnd)) return child->TranslateKey(msg);
  return TranslateFrameKey(msg);
}

// Ctrl+F4 shows the active form's source.
BOOL CMainFrame::TranslateFrameKey(MSG* msg) {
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
