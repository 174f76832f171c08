// CWnd: owners and relatives, bar layout, styles, scroll bars, texts.
#include "wndint.h"

using namespace afxwnd;

// For the insert-after constants m_hWnd is the special value itself, so it can go straight to
// SetWindowPos. A null pointer gives the same result as wndTop, because HWND_TOP is null.
HWND PASCAL CWnd::AfxInsertAfterHandle(const CWnd* after) { return after ? after->m_hWnd : nullptr; }

CWnd* CWnd::GetOwner() const {
  // An owner set explicitly wins over the parent.
  if (m_hWndOwner) return FromHandle(m_hWndOwner);
  return GetParent();
}

CWnd* PASCAL CWnd::GetSafeOwner(CWnd* parent, HWND* pWndTop) {
  // Nothing is disabled here, so there is no window to report for enabling later.
  if (pWndTop) *pWndTop = nullptr;
  HWND hWnd = parent ? parent->m_hWnd : nullptr;
  // Without a usable parent the main window stands in; when there is none either, the result is
  // null.
  if (!hWnd) {
    CWnd* main = AfxGetMainWnd();
    hWnd = main ? main->m_hWnd : nullptr;
  }
  if (!hWnd) return nullptr;
  HWND top = TopLevelOf(hWnd);
  // The active window when it belongs to that top window, else its last active popup.
  HWND active = ::GetActiveWindow();
  // The root owner is compared so that an active dialog owned by the top window is chosen over the
  // window behind it.
  if (active && (active == top || ::GetAncestor(active, GA_ROOTOWNER) == top)) return FromHandle(active);
  HWND popup = ::GetLastActivePopup(top);
  return FromHandle(popup ? popup : top);
}

namespace afxwnd {

ModalOwners::ModalOwners(HWND owner, HWND except) {
  // Leaves m_top null and nothing disabled, so Restore has nothing to do.
  if (!owner || !::IsWindow(owner)) return;
  m_top = ::GetAncestor(owner, GA_ROOT);
  if (!m_top) m_top = owner;
  HWND rootOwner = ::GetAncestor(m_top, GA_ROOTOWNER);
  // For a dialog opened from a floating pane, the pane is m_top and the main frame is the root
  // owner, and both are candidates. When they are the same window the second slot stays null.
  const HWND candidates[2] = {m_top, rootOwner != m_top ? rootOwner : nullptr};
  for (int i = 0; i < 2; i++) {
    HWND h = candidates[i];
    // Only a window that is enabled now is recorded. With nested modal windows the inner object
    // therefore leaves alone what the outer one disabled, and does not enable it too early.
    if (h && h != except && ::IsWindowEnabled(h)) {
      ::EnableWindow(h, FALSE);
      m_disabled[i] = h;
    }
  }
}

void ModalOwners::Restore() {
  // The root owner first, so that the owner's top window ends up enabled last.
  for (int i = 1; i >= 0; i--) {
    // The windows may have been destroyed while the modal window ran.
    if (m_disabled[i] && ::IsWindow(m_disabled[i])) ::EnableWindow(m_disabled[i], TRUE);
    // Forgetting the handle makes a second Restore harmless, which matters because the destructor
    // calls it again after an explicit call.
    m_disabled[i] = nullptr;
  }
}

}  // namespace afxwnd

int CWnd::MessageBox(LPCWSTR text, LPCWSTR caption, UINT type) {
  // MessageBoxW would title the box "Error" for a null caption, so the application name or an
  // empty string is passed.
  if (!caption) caption = AfxGetAppName() ? AfxGetAppName() : L"";
  // The destructor enables the disabled windows again only after MessageBoxW has returned its
  // answer.
  ModalOwners owners(m_hWnd, m_hWnd);
  return ::MessageBoxW(m_hWnd, text, caption, type);
}

CWnd* CWnd::GetTopLevelParent() const {
  if (!m_hWnd) return nullptr;
  // Follows parents only: for a dialog owned by the main frame this gives the dialog, while
  // GetTopLevelOwner gives the frame.
  return FromHandle(TopLevelOf(m_hWnd));
}

CWnd* CWnd::GetTopLevelOwner() const {
  if (!m_hWnd) return nullptr;
  HWND hWnd = ::GetAncestor(m_hWnd, GA_ROOTOWNER);
  return FromHandle(hWnd ? hWnd : m_hWnd);
}

CFrameWnd* CWnd::GetParentFrame() const {
  if (!m_hWnd) return nullptr;
  // The search starts above this window, so a frame never gets itself as the answer;
  // GetTopLevelFrame relies on that to end its loop.
  for (HWND hWnd = ::GetParent(m_hWnd); hWnd; hWnd = ::GetParent(hWnd)) {
    CWnd* wnd = FromHandlePermanent(hWnd);
    if (wnd && wnd->IsFrameWnd()) return reinterpret_cast<CFrameWnd*>(wnd);
    // Tested after the frame check, so a top-level window still counts but its owner is not
    // searched.
    if (!(::GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD)) break;
  }
  return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const {
  if (!m_hWnd) return nullptr;
  // Starts with this window if it is a frame, then climbs until a frame has none above it. From a
  // view in an MDI child frame, the answer is the main frame.
  const CWnd* frame = IsFrameWnd() ? this : reinterpret_cast<const CWnd*>(GetParentFrame());
  while (frame) {
    const CWnd* next = reinterpret_cast<const CWnd*>(frame->GetParentFrame());
    if (!next) break;
    frame = next;
  }
  return reinterpret_cast<CFrameWnd*>(const_cast<CWnd*>(frame));
}

static HWND FindDescendant(HWND parent, int id, BOOL onlyPermanent) {
  // All direct children are compared before any of them is searched inside, so a direct child wins
  // over a deeper window with the same id. Below that, the whole subtree of one child is searched
  // before that of the next.
  for (HWND child = ::GetTopWindow(parent); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (::GetDlgCtrlID(child) == id && (!onlyPermanent || CWnd::FromHandlePermanent(child))) return child;
  }
  for (HWND child = ::GetTopWindow(parent); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (HWND found = FindDescendant(child, id, onlyPermanent)) return found;
  }
  return nullptr;
}

CWnd* CWnd::GetDescendantWindow(int id, BOOL onlyPermanent) const {
  HWND found = FindDescendant(m_hWnd, id, onlyPermanent);
  return found ? FromHandle(found) : nullptr;
}

static void SendToDescendants(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL onlyPermanent) {
  for (HWND child = ::GetTopWindow(parent); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (onlyPermanent) {
      // Goes straight to the object's procedure in its module scope instead of through
      // SendMessageW. Children without a permanent object are skipped.
      if (CWnd* wnd = CWnd::FromHandlePermanent(child)) CallInWindowScope(wnd, child, message, wParam, lParam);
    } else {
      ::SendMessageW(child, message, wParam, lParam);
    }
    // Goes down even through a child that was skipped above, since permanent windows may lie below
    // it.
    if (deep && ::GetTopWindow(child)) SendToDescendants(child, message, wParam, lParam, deep, onlyPermanent);
  }
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL onlyPermanent) {
  SendToDescendants(m_hWnd, message, wParam, lParam, deep, onlyPermanent);
}

void AFXAPI AfxRepositionWindow(AFX_SIZEPARENTPARAMS* layout, HWND hWnd, LPCRECT rect) {
  if (!hWnd) return;
  RECT old{};
  ::GetWindowRect(hWnd, &old);
  HWND parent = ::GetParent(hWnd);
  // GetWindowRect answers in screen coordinates, while rect is relative to the parent. The
  // rectangle is converted as two points so that the comparison below is valid.
  if (parent) ::MapWindowPoints(nullptr, parent, (LPPOINT)&old, 2);
  // A window already in place is left alone, which spares it a needless move and repaint.
  if (::EqualRect(&old, rect)) return;
  const UINT flags = SWP_NOACTIVATE | SWP_NOZORDER;
  if (layout && layout->hDWP) {
    // DeferWindowPos may return a different handle, which must be used for the next call, so it is
    // stored back in the shared layout.
    layout->hDWP = ::DeferWindowPos(layout->hDWP, hWnd, nullptr, rect->left, rect->top, rect->right - rect->left,
                                    rect->bottom - rect->top, flags);
  } else {
    ::SetWindowPos(hWnd, nullptr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, flags);
  }
}

void CWnd::RepositionBars(UINT first, UINT last, UINT idLeftOver, UINT flags, LPRECT rectParam, LPCRECT rectClient,
                          BOOL stretch) {
  AFX_SIZEPARENTPARAMS layout{};
  layout.bStretch = stretch;
  if (rectClient) layout.rect = *rectClient;
  else ::GetClientRect(m_hWnd, &layout.rect);
  // The flag that spares the left-over window is removed, so that what remains can be compared as
  // a mode.
  const UINT mode = flags & ~reposNoPosLeftOver;
  // A query starts no batch, since it must not move anything. The 8 is only the initial room; the
  // batch grows as needed.
  layout.hDWP = mode == reposQuery ? nullptr : ::BeginDeferWindowPos(8);

  HWND leftOver = nullptr;
  // The children are asked in z-order and share one layout, so each bar sees the rectangle as the
  // bars before it left it.
  for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    UINT id = (UINT)::GetDlgCtrlID(child);
    // Compared before the range, so the left-over window is not treated as a bar even when its id
    // lies between first and last.
    if (id == idLeftOver) leftOver = child;
    else if (id >= first && id <= last) ::SendMessageW(child, WM_SIZEPARENT, 0, (LPARAM)&layout);
  }

  if (mode == reposQuery) {
    if (rectParam) {
      if (stretch) {
        *rectParam = layout.rect;
      } else {
        // Without stretching, the answer is a size only: a rectangle at 0,0 with the extent
        // gathered in sizeTotal.
        rectParam->left = rectParam->top = 0;
        rectParam->right = layout.sizeTotal.cx;
        rectParam->bottom = layout.sizeTotal.cy;
      }
    }
    return;
  }
  // rectParam holds four margins here, not a rectangle: {0, 30, 400, 300} with margins of 2
  // becomes {2, 32, 398, 298}.
  if (mode == reposExtra && rectParam) {
    layout.rect.left += rectParam->left;
    layout.rect.top += rectParam->top;
    layout.rect.right -= rectParam->right;
    layout.rect.bottom -= rectParam->bottom;
  }
  if (leftOver && !(flags & reposNoPosLeftOver)) AfxRepositionWindow(&layout, leftOver, &layout.rect);
  // The batched moves take effect together here, so this has to follow the left-over window's
  // placement.
  if (layout.hDWP) ::EndDeferWindowPos(layout.hDWP);
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
  RECT self{}, area{};
  ::GetWindowRect(m_hWnd, &self);
  DWORD style = GetStyle();
  HWND center = alternateOwner ? alternateOwner->m_hWnd : nullptr;
  // A child is centred in its parent, any other window on its owner.
  if (!center) center = (style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
  if (style & WS_CHILD) {
    ::GetClientRect(center, &area);
    // SetWindowPos takes a child's position in its parent's client coordinates, so both rectangles
    // are brought into those.
    RECT mine = self;
    ::MapWindowPoints(nullptr, center, (LPPOINT)&mine, 2);
    self = mine;
  } else {
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    ::GetMonitorInfoW(::MonitorFromWindow(center ? center : m_hWnd, MONITOR_DEFAULTTOPRIMARY), &mi);
    area = mi.rcWork;
    // A hidden or minimised owner has no useful rectangle; the work area of its monitor is used
    // instead.
    if (center && ::IsWindowVisible(center) && !::IsIconic(center)) {
      RECT owner{};
      ::GetWindowRect(center, &owner);
      area = owner;
    }
  }
  int w = self.right - self.left, h = self.bottom - self.top;
  // Centre minus half the size: an area from 0 to 800 and a width of 200 give x = 300.
  int x = (area.left + area.right) / 2 - w / 2;
  int y = (area.top + area.bottom) / 2 - h / 2;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

static BOOL ModifyLong(HWND hWnd, int index, DWORD remove, DWORD add, UINT swpFlags) {
  DWORD style = (DWORD)::GetWindowLongPtrW(hWnd, index);
  // Bits are removed first and added second, so a bit named in both ends up set.
  DWORD changed = (style & ~remove) | add;
  // FALSE means that nothing had to change, and then the window is not touched at all.
  if (style == changed) return FALSE;
  ::SetWindowLongPtrW(hWnd, index, (LONG_PTR)changed);
  // Changes to borders or captions show only after SWP_FRAMECHANGED, which the caller has to pass
  // here. With 0 there is no SetWindowPos call.
  if (swpFlags)
    ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
  return TRUE;
}
BOOL PASCAL CWnd::ModifyStyle(HWND hWnd, DWORD remove, DWORD add, UINT swpFlags) {
  return ModifyLong(hWnd, GWL_STYLE, remove, add, swpFlags);
}
BOOL PASCAL CWnd::ModifyStyleEx(HWND hWnd, DWORD remove, DWORD add, UINT swpFlags) {
  return ModifyLong(hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) { return ModifyLong(m_hWnd, GWL_STYLE, remove, add, swpFlags); }
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
  return ModifyLong(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}

void CWnd::GetWindowText(CString& text) const {
  int length = ::GetWindowTextLengthW(m_hWnd);
  // One more than the length, for the terminating null.
  LPWSTR buffer = text.GetBuffer(length + 1);
  ::GetWindowTextW(m_hWnd, buffer, length + 1);
  // The length is taken anew from the terminator, because GetWindowTextLengthW may report more
  // than is copied.
  text.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int id, CString& text) const {
  HWND item = ::GetDlgItem(m_hWnd, id);
  if (!item) {
    // A missing control clears the text, so no old content remains beside the 0 result.
    text.Empty();
    return 0;
  }
  int length = ::GetWindowTextLengthW(item);
  LPWSTR buffer = text.GetBuffer(length + 1);
  ::GetWindowTextW(item, buffer, length + 1);
  text.ReleaseBuffer();
  return text.GetLength();
}

int CWnd::GetCheckedRadioButton(int first, int last) {
  for (int id = first; id <= last; id++)
    if (::IsDlgButtonChecked(m_hWnd, id)) return id;
  // Also the answer when the range is empty, so 0 cannot serve as a button id.
  return 0;
}

void CWnd::DragAcceptFiles(BOOL accept) { ::DragAcceptFiles(m_hWnd, accept); }

// ---------------------------------------------------------------------------
// Scroll bars: a separate scroll-bar control may stand in for the window's own.

CScrollBar* CWnd::GetScrollBarCtrl(int) const { return nullptr; }

int CWnd::GetScrollPos(int bar) const {
  // The scroll functions from here on ask GetScrollBarCtrl first and use the window's own bar only
  // when it answers null, as the base version does.
  if (CScrollBar* sb = GetScrollBarCtrl(bar)) return sb->GetScrollPos();
  return ::GetScrollPos(m_hWnd, bar);
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) {
  if (CScrollBar* sb = GetScrollBarCtrl(bar)) return sb->SetScrollPos(pos, redraw);
  return ::SetScrollPos(m_hWnd, bar, pos, redraw);
}

void CWnd::GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const {
  if (CScrollBar* sb = GetScrollBarCtrl(bar)) return sb->GetScrollRange(minPos, maxPos);
  ::GetScrollRange(m_hWnd, bar, minPos, maxPos);
}

void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) {
  if (CScrollBar* sb = GetScrollBarCtrl(bar)) return sb->SetScrollRange(minPos, maxPos, redraw);
  ::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw);
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) {
  if (CScrollBar* sb = GetScrollBarCtrl(bar)) return sb->GetScrollInfo(info, mask);
  // Both fields are filled in here, so whatever the caller put in them is overwritten.
  info->cbSize = sizeof(SCROLLINFO);
  info->fMask = mask;
  return ::GetScrollInfo(m_hWnd, bar, info);
}

BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw) {
  if (CScrollBar* sb = GetScrollBarCtrl(bar)) return sb->SetScrollInfo(info, redraw);
  // Only the size is filled in; fMask must come from the caller and decides which fields are used.
  info->cbSize = sizeof(SCROLLINFO);
  ::SetScrollInfo(m_hWnd, bar, info, redraw);
  // The system call returns the scroll position, for which 0 is valid, so its result is not used
  // as success.
  return TRUE;
}

int CWnd::GetScrollLimit(int bar) {
  if (CScrollBar* sb = GetScrollBarCtrl(bar)) return sb->GetScrollLimit();
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE;
  if (!::GetScrollInfo(m_hWnd, bar, &info)) return 0;
  // The last reachable position leaves a full page in view: nMax 99 with a page of 10 gives 90. A
  // page of 0 leaves nMax as it is.
  int page = info.nPage > 0 ? (int)info.nPage - 1 : 0;
  return info.nMax - page;
}

void CWnd::ShowScrollBar(UINT bar, BOOL show) {
  // SB_BOTH stands for two bars, so no single control can answer for it and the call goes to the
  // window's own bars.
  if (bar != SB_BOTH)
    if (CScrollBar* sb = GetScrollBarCtrl((int)bar)) return sb->ShowScrollBar(show);
  ::ShowScrollBar(m_hWnd, (int)bar, show);
}

void CWnd::EnableScrollBarCtrl(int bar, BOOL enable) {
  if (CScrollBar* sb = GetScrollBarCtrl(bar)) {
    // A control is enabled or greyed but stays visible, while the window's own bar is shown or
    // hidden below.
    sb->EnableWindow(enable);
    return;
  }
  ::ShowScrollBar(m_hWnd, bar, enable);
}
