// The client view's tooltip over its items (a shortcut's or a minimised
// window's title and description), the link overlay of the shortcuts that
// stay on the surface, and the child form window that holds a window.
#include "VelquinSView.h"

#include "MainFrm.h"
#include "QzChildDialog.h"

namespace {
const UINT_PTR kItemTool = 1;
const int kTipMargin = 2;
// The shell's link arrow (icon 29, named by its resource id 30: the
// shell's icons counted by place are not the same on every system), and
// the overlay it stands for.
const int kLinkIconId = -30;
const int kLinkOverlay = 1;

TTTOOLINFOW ItemTool(HWND view) {
  TTTOOLINFOW ti = {};
  ti.cbSize = sizeof ti;
  ti.hwnd = view;
  ti.uId = kItemTool;
  return ti;
}
}  // namespace

// The tooltip is a top-most pop-up of its own, owned by no window: made
// with the view as its parent it would be owned by the frame, and Wine
// keeps a window's owned windows above it by placing the window right
// behind them, taking its top-most mark from the windows around it, so the
// frame could no longer be put on top (Alway on Top). Top-most itself, the
// tip still shows above the frame in either case; the view destroys it.
void CVelquinSView::MakeTooltip() {
  if (m_tip.m_hWnd) return;
  if (!m_tip.CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr))
    return;
  const RECT margins = {kTipMargin, kTipMargin, kTipMargin, kTipMargin};
  m_tip.SendMessage(TTM_SETMARGIN, 0, (LPARAM)&margins);
  m_tip.SetMaxTipWidth(400);
  TTTOOLINFOW ti = ItemTool(m_hWnd);
  ti.lpszText = (LPWSTR)L"";
  m_tip.SendMessage(TTM_ADDTOOLW, 0, (LPARAM)&ti);
  m_tip.Activate(TRUE);
}

// The tip's text for an item: its title, and its description below it.
std::wstring CVelquinSView::TipTextOf(int item) const {
  const QzICon* r = item >= 0 ? (const QzICon*)GetItemData(item) : nullptr;
  if (!r) return L"";
  std::wstring text = r->Text;
  if (!r->Description.empty()) text += (text.empty() ? L"" : L"\r\n") + r->Description;
  return text;
}

// Every message passes the tooltip; a pointer over another item gives it
// that item's rectangle and text (none over the free surface).
void CVelquinSView::RelayToTooltip(MSG* msg) {
  if (!m_tip.m_hWnd) return;
  if (msg->message == WM_MOUSEMOVE && msg->hwnd == m_hWnd) {
    const CPoint at((short)LOWORD(msg->lParam), (short)HIWORD(msg->lParam));
    const int item = ItemAt(at);
    const std::wstring text = TipTextOf(item);
    if (item != m_tipItem || text != m_tipText) {
      m_tipItem = item, m_tipText = text;
      TTTOOLINFOW ti = ItemTool(m_hWnd);
      if (item >= 0 && !text.empty()) GetItemRect(item, &ti.rect, LVIR_BOUNDS);
      m_tip.SendMessage(TTM_NEWTOOLRECTW, 0, (LPARAM)&ti);
      ti.lpszText = (LPWSTR)m_tipText.c_str();
      m_tip.SendMessage(TTM_UPDATETIPTEXTW, 0, (LPARAM)&ti);
    }
  }
  m_tip.RelayEvent(msg);
}

// Image 0 of the list is the shell's link arrow, the overlay of the
// shortcuts that stay on the surface (its large form for icons of 32
// pixels and more).
void CVelquinSView::AddLinkOverlay() {
  HICON large = nullptr, small = nullptr;
  if (::ExtractIconExW(L"Shell32.dll", kLinkIconId, &large, &small, 1) == 0) return;
  HICON icon = m_iconSize.cx >= 32 ? (large ? large : small) : (small ? small : large);
  if (icon && ImageList_AddIcon(m_images.GetSafeHandle(), icon) == 0)
    ImageList_SetOverlayImage(m_images.GetSafeHandle(), 0, kLinkOverlay);
  if (large) ::DestroyIcon(large);
  if (small) ::DestroyIcon(small);
}

void CVelquinSView::MarkLinkItem(int item, const QzICon* record) {
  if (item >= 0 && record && record->Instance == 0)
    SetItemState(item, INDEXTOOVERLAYMASK(kLinkOverlay), LVIS_OVERLAYMASK);
}

Qz_ChildDialog* CVelquinSView::ChildHolding(HWND window) const {
  for (HWND w = window; w && w != m_hWnd; w = ::GetAncestor(w, GA_PARENT)) {
    if (!(::GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD)) return nullptr;
    if (::GetAncestor(w, GA_PARENT) == m_hWnd) return ChildOf(w);
  }
  return nullptr;
}
