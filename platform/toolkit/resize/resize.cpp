// The resizing engine, resizable dialogs and named placements.
#include <tk/resize.h>
#include <math.h>

// Moves and stretches child controls as their window changes size, and saves and restores window
// positions by name. SetResize records a control's rectangle, the window size it belongs to and an
// anchor for two corners; Size then works out new places from those records. InitResize adds the
// sizing frame and grip and fixes the minimum size, so it should run before RestorePlacement,
// which respects that minimum. OnResizeDestroy stores the position under the name AutoPlacement
// was given. CXTWindowPos does similar work for frames and also remembers whether they were
// maximised.
const TkAnchor TkAnchor::TopLeft(0, 0);
const TkAnchor TkAnchor::TopRight(1, 0);
const TkAnchor TkAnchor::BottomLeft(0, 1);
const TkAnchor TkAnchor::BottomRight(1, 1);

// Rounds to the nearest pixel, with halves going up for both signs: half of 3 gives 2 and half of
// -3 gives -1.
static int Share(double fraction, int change) { return (int)floor(fraction * change + 0.5); }

// Moves each edge by its own share of the growth since base. If the width goes from 200 to 300, a
// control from 10 to 60 becomes 10 to 160 with x anchors 0 and 1, and 110 to 160 with 1 and 1.
// Starting from the base rectangle each time keeps rounding errors from adding up.
CRect AFXAPI TkAnchoredRect(const CRect& rect, CSize base, CSize now, TkAnchor topLeft, TkAnchor bottomRight) {
  int dx = now.cx - base.cx, dy = now.cy - base.cy;
  return CRect(rect.left + Share(topLeft.x, dx), rect.top + Share(topLeft.y, dy),
               rect.right + Share(bottomRight.x, dx), rect.bottom + Share(bottomRight.y, dy));
}

static CSize ClientSize(HWND hWnd) {
  RECT r{};
  ::GetClientRect(hWnd, &r);
  return CSize(r.right, r.bottom);
}

static BOOL IsGroupBox(HWND hWnd) {
  wchar_t cls[16] = {};
  ::GetClassNameW(hWnd, cls, 16);
  // The button type is a number within the style bits, not a flag, so it has to be masked out and
  // compared as a whole.
  return lstrcmpiW(cls, L"Button") == 0 && (::GetWindowLongPtrW(hWnd, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

CXTResize::CXTResize(CWnd* window) : m_pResizeWnd(window) {}
CXTResize::~CXTResize() = default;

int CXTResize::FindItem(HWND hWnd) const {
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    if (m_items[i].hWnd == hWnd) return (int)i;
  return -1;
}

BOOL CXTResize::SetResize(UINT id, TkAnchor topLeft, TkAnchor bottomRight) {
  HWND parent = m_pResizeWnd->GetSafeHwnd();
  HWND control = parent ? ::GetDlgItem(parent, id) : nullptr;
  return control ? SetResize(control, topLeft, bottomRight) : FALSE;
}

// This size and GetLayoutOffset describe the area the anchors refer to. Stored rectangles have the
// offset taken out, and it is added again whenever a control is placed.
CSize CXTResize::GetLayoutSize() const { return ClientSize(m_pResizeWnd->GetSafeHwnd()); }
CPoint CXTResize::GetLayoutOffset() const { return CPoint(0, 0); }

BOOL CXTResize::SetResize(HWND control, TkAnchor topLeft, TkAnchor bottomRight) {
  HWND parent = control ? ::GetParent(control) : nullptr;
  if (!parent) return FALSE;
  // A control may sit in a nested window. It then follows that parent's client size, and no offset
  // applies.
  BOOL own = parent == m_pResizeWnd->GetSafeHwnd();
  Item item{};
  item.hWnd = control;
  ::GetWindowRect(control, &item.base);
  ::MapWindowPoints(nullptr, parent, (LPPOINT)&item.base, 2);
  if (own) item.base.OffsetRect(-GetLayoutOffset());
  CSize now = own ? GetLayoutSize() : ClientSize(parent);
  // Until the first layout pass, positions of own controls are taken to belong to the template
  // size, even if the window has already grown. After it, the present size is the base.
  item.baseSize = (own && !m_bLaidOut && m_sizeTemplate.cx > 0) ? m_sizeTemplate : now;
  item.topLeft = topLeft;
  item.bottomRight = bottomRight;
  item.groupBox = IsGroupBox(control);
  // Registering a control again replaces its record, so it is not moved twice.
  int at = FindItem(control);
  if (at >= 0)
    m_items[at] = item;
  else
    m_items.Add(item);
  // A control whose base is another size than now goes to its place at once.
  if (item.baseSize != now) {
    CRect r = TkAnchoredRect(item.base, item.baseSize, now, topLeft, bottomRight);
    // Only own controls get this far, since for nested ones the base size is the present size; the
    // offset therefore needs no test.
    r.OffsetRect(GetLayoutOffset());
    ::SetWindowPos(control, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return TRUE;
}

// The control stays where it is; later layout passes just leave it out.
BOOL CXTResize::RemoveResize(UINT id) {
  HWND control = ::GetDlgItem(m_pResizeWnd->GetSafeHwnd(), id);
  int at = control ? FindItem(control) : -1;
  if (at < 0) return FALSE;
  m_items.RemoveAt(at);
  return TRUE;
}

void CXTResize::RemoveAllControls() { m_items.RemoveAll(); }

void CXTResize::Size() {
  HWND self = m_pResizeWnd->GetSafeHwnd();
  if (!self || ::IsIconic(self)) return;
  // Controls that are gone drop out of the list.
  for (INT_PTR i = m_items.GetSize() - 1; i >= 0; --i)
    if (!::IsWindow(m_items[i].hWnd)) m_items.RemoveAt(i);
  // From now on controls stand at laid out positions, so SetResize must stop measuring new ones
  // against the template size.
  if (m_items.GetSize() > 0) m_bLaidOut = TRUE;
  CSize layout = GetLayoutSize();
  CPoint offset = GetLayoutOffset();
  HDWP batch = ::BeginDeferWindowPos((int)m_items.GetSize() + 1);
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
    const Item& it = m_items[i];
    HWND parent = ::GetParent(it.hWnd);
    BOOL own = parent == self;
    CRect r = TkAnchoredRect(it.base, it.baseSize, own ? layout : ClientSize(parent), it.topLeft, it.bottomRight);
    if (own) r.OffsetRect(offset);
    // A group box must not carry its old pixels along, as its frame has to be drawn anew at the
    // new size.
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (it.groupBox ? SWP_NOCOPYBITS : 0);
    // The handle may change with each call, so the returned one has to be used next.
    if (batch) batch = ::DeferWindowPos(batch, it.hWnd, nullptr, r.left, r.top, r.Width(), r.Height(), flags);
    if (!batch) ::SetWindowPos(it.hWnd, nullptr, r.left, r.top, r.Width(), r.Height(), flags);
  }
  if (batch) ::EndDeferWindowPos(batch);
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    if (m_items[i].groupBox) ::InvalidateRect(m_items[i].hWnd, nullptr, TRUE);
  PlaceGrip();
}

// The grip goes to the bottom of the stacking order so that it does not cover controls, and is
// hidden while the window is maximised and can't be dragged larger.
void CXTResize::PlaceGrip() {
  if (!m_hGrip) return;
  CSize client = ClientSize(m_pResizeWnd->GetSafeHwnd());
  int cx = ::GetSystemMetrics(SM_CXVSCROLL), cy = ::GetSystemMetrics(SM_CYHSCROLL);
  BOOL maximised = ::IsZoomed(m_pResizeWnd->GetSafeHwnd());
  ::SetWindowPos(m_hGrip, HWND_BOTTOM, client.cx - cx, client.cy - cy, cx, cy, SWP_NOACTIVATE);
  ::ShowWindow(m_hGrip, maximised ? SW_HIDE : SW_SHOWNA);
}

void CXTResize::InitResize() {
  HWND self = m_pResizeWnd->GetSafeHwnd();
  // Without a window the call returns before the done flag is set, so it can be repeated once the
  // window exists.
  if (!self || m_bInitDone) return;
  m_bInitDone = TRUE;
  BOOL topLevel = (::GetWindowLongPtrW(self, GWL_STYLE) & WS_CHILD) == 0;
  if (topLevel) {
    LONG_PTR style = ::GetWindowLongPtrW(self, GWL_STYLE);
    if (!(style & WS_THICKFRAME)) {
      // A sizing frame, with the client area kept as the template made it.
      RECT before{};
      ::GetClientRect(self, &before);
      ::SetWindowLongPtrW(self, GWL_STYLE, style | WS_THICKFRAME);
      RECT window{};
      ::GetWindowRect(self, &window);
      // The old client size is turned into the outer size that the new frame needs for it.
      RECT adjusted = before;
      ::AdjustWindowRectEx(&adjusted, (DWORD)(style | WS_THICKFRAME), ::GetMenu(self) != nullptr,
                           (DWORD)::GetWindowLongPtrW(self, GWL_EXSTYLE));
      ::SetWindowPos(self, nullptr, 0, 0, adjusted.right - adjusted.left, adjusted.bottom - adjusted.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    m_hGrip = ::CreateWindowExW(0, L"ScrollBar", nullptr,
                                WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN,
                                0, 0, 0, 0, self, (HMENU)(UINT_PTR)TK_IDW_SIZEGRIP, nullptr, nullptr);
    PlaceGrip();
  }
  RECT window{};
  ::GetWindowRect(self, &window);
  // Measured after the frame change, so the starting outer size becomes the smallest the user can
  // drag to.
  m_minSize = CSize(window.right - window.left, window.bottom - window.top);
}

void CXTResize::OnResizeSize() { Size(); }

void CXTResize::OnResizeGetMinMaxInfo(MINMAXINFO* info) {
  // A zero part of the minimum leaves the system's own limit in place.
  if (m_minSize.cx > 0) info->ptMinTrackSize.x = m_minSize.cx;
  if (m_minSize.cy > 0) info->ptMinTrackSize.y = m_minSize.cy;
}

// Has to run while the window handle is still valid, because StorePlacement reads from it.
// Emptying the name keeps a second call from storing again. The grip is a child window and goes
// with its parent.
void CXTResize::OnResizeDestroy() {
  if (!m_strAutoPlacement.IsEmpty()) StorePlacement(m_strAutoPlacement);
  m_strAutoPlacement.Empty();
  m_hGrip = nullptr;
}

// ------------------------------------------------------------------ placements

static const wchar_t kPlacementEntry[] = L"Placement";

// Touching any monitor is enough. A position saved on a screen that has since been unplugged fails
// this.
static BOOL OnSomeMonitor(const RECT& r) { return ::MonitorFromRect(&r, MONITOR_DEFAULTTONULL) != nullptr; }

BOOL CXTResize::StorePlacement(LPCWSTR name) {
  HWND self = m_pResizeWnd->GetSafeHwnd();
  if (!self || !name || !*name) return FALSE;
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (!::GetWindowPlacement(self, &wp)) return FALSE;
  // This is the rectangle of the restored state, so closing a minimised or maximised window still
  // saves its normal size.
  const RECT& r = wp.rcNormalPosition;
  int values[4] = {r.left, r.top, r.right, r.bottom};
  return CTkStateStore(name).WriteInts(kPlacementEntry, values, 4);
}

BOOL CXTResize::RestorePlacement(LPCWSTR name) {
  HWND self = m_pResizeWnd->GetSafeHwnd();
  if (!self || !name || !*name) return FALSE;
  int v[4];
  if (!CTkStateStore(name).ReadInts(kPlacementEntry, v, 4)) return FALSE;
  CRect r(v[0], v[1], v[2], v[3]);
  if (r.Width() <= 0 || r.Height() <= 0) return FALSE;
  // Never smaller than the minimum size.
  if (m_minSize.cx > r.Width()) r.right = r.left + m_minSize.cx;
  if (m_minSize.cy > r.Height()) r.bottom = r.top + m_minSize.cy;
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  ::GetWindowPlacement(self, &wp);
  wp.rcNormalPosition = r;
  // SetWindowPlacement also applies a show state, so a window not yet shown is told to stay
  // hidden.
  wp.showCmd = ::IsWindowVisible(self) ? SW_SHOWNORMAL : SW_HIDE;
  wp.flags = 0;
  ::SetWindowPlacement(self, &wp);
  if (!OnSomeMonitor(r)) {
    // Keep the size, centred on the owner (or the work area).
    ::SetWindowPos(self, nullptr, 0, 0, r.Width(), r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_pResizeWnd->CenterWindow();
  }
  // Called directly, because a window whose size did not change gets no size message.
  Size();
  return TRUE;
}

// The name is kept even when nothing is stored under it yet, so the first close creates the entry.
BOOL CXTResize::AutoPlacement(LPCWSTR name) {
  m_strAutoPlacement = name;
  return RestorePlacement(name);
}

// ------------------------------------------------------------------ frames

CXTWindowPos::CXTWindowPos() = default;
CXTWindowPos::~CXTWindowPos() = default;

BOOL CXTWindowPos::SaveWindowPos(CWnd* wnd, LPCWSTR section) {
  if (!wnd || !wnd->GetSafeHwnd()) return FALSE;
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (!::GetWindowPlacement(wnd->GetSafeHwnd(), &wp)) return FALSE;
  // A window minimised from the maximised state counts as maximised, since that is what restoring
  // it would bring back.
  BOOL maximised = wp.showCmd == SW_SHOWMAXIMIZED || (wp.showCmd == SW_SHOWMINIMIZED && (wp.flags & WPF_RESTORETOMAXIMIZED));
  const RECT& r = wp.rcNormalPosition;
  int values[5] = {r.left, r.top, r.right, r.bottom, maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL};
  return CTkStateStore(section).WriteInts(kPlacementEntry, values, 5);
}

// Fills m_rect and m_nShowCmd before the monitor test, so they hold the stored values even when
// that test returns FALSE. With a null window just these members are set.
BOOL CXTWindowPos::LoadWindowPos(CWnd* wnd, LPCWSTR section) {
  int v[5];
  if (!CTkStateStore(section).ReadInts(kPlacementEntry, v, 5)) return FALSE;
  CRect r(v[0], v[1], v[2], v[3]);
  if (r.Width() <= 0 || r.Height() <= 0) return FALSE;
  m_rect = r;
  m_nShowCmd = v[4] == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  if (!OnSomeMonitor(r)) return FALSE;
  if (wnd && wnd->GetSafeHwnd()) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ::GetWindowPlacement(wnd->GetSafeHwnd(), &wp);
    wp.rcNormalPosition = r;
    // A visible window keeps its present show state and a hidden one stays hidden. The stored
    // maximised state is left in m_nShowCmd for the caller to apply.
    wp.showCmd = ::IsWindowVisible(wnd->GetSafeHwnd()) ? wp.showCmd : SW_HIDE;
    wp.flags = 0;
    ::SetWindowPlacement(wnd->GetSafeHwnd(), &wp);
  }
  return TRUE;
}
