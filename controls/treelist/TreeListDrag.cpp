// Item drag and drop between tree lists: the source tracks the drag and
// calls the control under the cursor directly; the owners decide and drop.
#include "mossglen/TreeListCtrl.h"
#include "TreeListDC.h"
#include "TreeListHeader.h"
#include <initializer_list>
#include <math.h>

namespace {
// Runs item dragging from the first press to the drop. The source control passes mouse moves to
// DoDraging(), which moves the drag image, finds the tree list under the cursor and calls its
// DragEnter(), DragOver() and DragLeave() directly. DragOver() answers with a code that picks
// cursor and marker: 0 refuses, 1 does nothing, 2 drops on an item, 3 drops at the root.
// EndDraging() with a point finishes with Drop(), and without one it cancels. The owners are asked
// through NotifyDrop(), where a negative answer to a begin, enter or over request refuses it.
const wchar_t kDragClass[] = L"Quadrel.TLCDragWnd";
const wchar_t kDropClass[] = L"Quadrel.TLCDropWnd";
enum { kTimerExpand = 1, kTimerScroll = 2 };

const int kImageSize = 320;  // the layered drag image, centred on the cursor
const int kImageHalf = kImageSize / 2;
}  // namespace

// The image of the dragged rows. Where layered windows exist it is a
// 320x320 picture of the rows around the press point, fading out from the
// centre (per-pixel alpha); elsewhere a one-row window showing the first
// selected item.
class CTLCDragWnd : public CWnd {
 public:
  explicit CTLCDragWnd(CTreeListCtrl* source)
      : m_pSource(source), m_fn(TreeListLayeredFunctions()), m_bLayered(m_fn.Available()), m_hMemDC(nullptr),
        m_hDib(nullptr), m_hOldBitmap(nullptr), m_pBits(nullptr) {
    TreeListRegisterPopupClass(kDragClass);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kImageSize;
    // The negative height puts the first row of pixels at m_pBits, so Fade() can address row y as
    // m_pBits + y * kImageSize.
    bi.bmiHeader.biHeight = -kImageSize;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    bi.bmiHeader.biSizeImage = kImageSize * kImageSize * 4;
    HDC screen = ::GetDC(nullptr);
    m_hMemDC = ::CreateCompatibleDC(screen);
    m_hDib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, (void**)&m_pBits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    // The previous bitmap is kept because a bitmap cannot be deleted while it is selected. The
    // destructor selects it back before it deletes the section.
    if (m_hDib) m_hOldBitmap = (HBITMAP)::SelectObject(m_hMemDC, m_hDib);
  }
  ~CTLCDragWnd() override {
    if (GetSafeHwnd()) DestroyWindow();
    if (m_hOldBitmap) ::SelectObject(m_hMemDC, m_hOldBitmap);
    if (m_hDib) ::DeleteObject(m_hDib);
    if (m_hMemDC) ::DeleteDC(m_hMemDC);
  }
  BOOL IsLayered() const { return m_bLayered; }
  BOOL Make(const CRect& screen) {
    // The layered image is centred on the cursor, so WS_EX_TRANSPARENT is needed to let
    // WindowFromPoint() see the control beneath. WS_DISABLED, set in both cases, also keeps the
    // window from being found there or taking input.
    DWORD ex = m_bLayered ? WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_TOPMOST
                          : WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    return CreateEx(ex, kDragClass, L"", WS_POPUP | WS_DISABLED, screen.left, screen.top, screen.Width(),
                    screen.Height(), m_pSource->GetSafeHwnd(), nullptr);
  }
  // Draws the rows around the press point, fades them and hands the
  // picture to the layered window.
  void Render() {
    if (!m_bLayered || !m_pBits || !GetSafeHwnd()) return;
    DWORD* px = m_pBits;
    // All bits set marks a pixel as untouched. GDI writes 32-bit pixels with a zero top byte, so
    // even white drawn by the rows becomes 0x00FFFFFF and stays distinguishable in Fade().
    for (int i = 0; i < kImageSize * kImageSize; i++) px[i] = 0xFFFFFFFF;
    CDC dc;
    dc.Attach(m_hMemDC);
    m_pSource->DrawDragImage(&dc, CRect(0, 0, kImageSize, kImageSize));
    // Without Detach() the CDC destructor would delete m_hMemDC, which this object still needs.
    dc.Detach();
    ::GdiFlush();
    // GDI may hold drawing back in a batch, so the flush above has to come before the pixels are
    // read directly.
    Fade();
    CRect r;
    GetWindowRect(&r);
    POINT dst = r.TopLeft(), src = {0, 0};
    SIZE size = {kImageSize, kImageSize};
    // The window's overall alpha of 160 goes into the same call: setting it
    // afterwards with SetLayeredWindowAttributes would replace the picture.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 160, AC_SRC_ALPHA};
    m_fn.update(m_hWnd, nullptr, &dst, &size, m_hMemDC, &src, 0, &blend, ULW_ALPHA);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A layered window takes its picture from Render(), so WM_PAINT is handled here just for the
    // one-row window.
    if (message == WM_PAINT && !m_bLayered) {
      CPaintDC paint(this);
      CRect r;
      GetClientRect(&r);
      HBRUSH b = ::CreateSolidBrush(m_pSource->GetBkColor(3));
      ::FillRect(paint.m_hDC, &r, b);
      ::DeleteObject(b);
      m_pSource->DrawDragRow(&paint, r);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  // Untouched pixels become transparent; the others fade out with the
  // distance from the centre, alpha premultiplied.
  void Fade() {
    for (int y = 0; y < kImageSize; y++) {
      DWORD* line = m_pBits + y * kImageSize;
      for (int x = 0; x < kImageSize; x++) {
        DWORD c = line[x];
        if (c == 0xFFFFFFFF) {
          line[x] = 0;
          continue;
        }
        // Alpha is 160 minus the distance from the centre. At dx 60 and dy 80 the distance is 100
        // and alpha 60, so a red of 255 is stored as 60. Beyond 160 pixels, as in the corners,
        // alpha is 0. Together with the window's overall 160, the centre reaches about 100 of 255.
        int dx = x - kImageHalf, dy = y - kImageHalf;
        int d = (int)sqrt((double)(dx * dx + dy * dy));
        if (d > kImageHalf) d = kImageHalf;
        DWORD a = (DWORD)(kImageHalf - d);
        DWORD r = ((c >> 16) & 0xFF) * a / 255, g = ((c >> 8) & 0xFF) * a / 255, b = (c & 0xFF) * a / 255;
        line[x] = (a << 24) | (r << 16) | (g << 8) | b;
      }
    }
  }

  CTreeListCtrl* m_pSource;
  // Must stay declared before m_bLayered, since members are initialised in declaration order and
  // m_bLayered is computed from m_fn.
  TreeListLayered m_fn;
  BOOL m_bLayered;
  HDC m_hMemDC;
  HBITMAP m_hDib;
  HBITMAP m_hOldBitmap;
  DWORD* m_pBits;
};

// The arrow marking the row where the items would land.
class CTLCDropWnd : public CWnd {
 public:
  explicit CTLCDropWnd(CTreeListCtrl* source)
      : m_pSource(source), m_fn(TreeListLayeredFunctions()), m_bLayered(m_fn.Available()) {
    TreeListRegisterPopupClass(kDropClass);
  }
  BOOL Make(HWND owner) {
    DWORD ex = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | (m_bLayered ? WS_EX_LAYERED : 0);
    if (!CreateEx(ex, kDropClass, L"", WS_POPUP | WS_DISABLED, 0, 0, 80, 80, owner, nullptr)) return FALSE;
    // The 80 by 80 window is cut down to this arrow, 15 pixels wide and 16 high, with its tip at
    // (15, 8). After SetWindowRgn() succeeds the system owns the region, so it is not deleted
    // here.
    POINT arrow[] = {{0, 5}, {6, 5}, {6, 0}, {15, 8}, {6, 16}, {6, 12}, {0, 12}};
    ::SetWindowRgn(m_hWnd, ::CreatePolygonRgn(arrow, 7, WINDING), FALSE);
    if (m_bLayered) m_fn.attributes(m_hWnd, 0, 160, LWA_ALPHA);
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) {
      CPaintDC paint(this);
      if (m_pSource->GetState(CTRLSTATE_BUFFERED)) {
        CTreeListDC dc(&paint);
        FillBlue(dc.m_hDC);
      } else {
        FillBlue(paint.m_hDC);
      }
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  static void FillBlue(HDC dc) {
    CRect r(0, 0, 80, 80);
    HBRUSH b = ::CreateSolidBrush(RGB(0, 0, 255));
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
  }
  CTreeListCtrl* m_pSource;
  TreeListLayered m_fn;
  BOOL m_bLayered;
};

namespace {

CTreeListCtrl* TreeListAt(CPoint screen) {
  HWND w = ::WindowFromPoint(screen);
  // The permanent map holds just the windows that have a lasting C++ object in this thread, so
  // windows of other programs give null. A child such as the header is no tree list and gives null
  // as well.
  CWnd* wnd = w ? CWnd::FromHandlePermanent(w) : nullptr;
  return wnd && wnd->IsKindOf(RUNTIME_CLASS(CTreeListCtrl)) ? (CTreeListCtrl*)wnd : nullptr;
}

}  // namespace

// ---- source ----

BOOL CTreeListCtrl::BeginDraging(CPoint pt) {
  if (!(m_dwStyle & TLSTYLE_DRAG)) return FALSE;
  if ((LONG_PTR)NotifyDrop(TLNOTIFY_BEGINDRAG, this, nullptr) < 0) return FALSE;
  SetState(CTRLSTATE_DRAGGING, 0);
  // The press point is kept in client coordinates. It serves as the origin of the drag threshold
  // and as the point the drag image is centred on.
  m_ptPress = pt;
  m_ptOffset = CPoint(-160, -160);
  return TRUE;
}

void CTreeListCtrl::EndDragWindows() {
  for (CWnd** w : {&m_pDragWnd, &m_pDropWnd}) {
    if (*w) {
      if ((*w)->GetSafeHwnd()) (*w)->DestroyWindow();
      delete *w;
      *w = nullptr;
    }
  }
}

void CTreeListCtrl::PlaceDropMarker(int result, CTreeListCtrl* target, CTreeListItem* hover) {
  if (!m_pDropWnd || !m_pDropWnd->GetSafeHwnd()) return;
  CRect row;
  if (result == 2 && hover && target->GetItemRect(hover, &row)) {
    CRect client;
    target->GetClientRect(&client);
    // The marker is placed 18 pixels left and 9 up. With the arrow's tip at (15, 8) it ends 3
    // pixels outside the client edge, level with the middle of the row.
    CPoint p(client.left, row.top + row.Height() / 2);
    target->ClientToScreen(&p);
    ::SetWindowPos(m_pDropWnd->m_hWnd, HWND_TOPMOST, p.x - 18, p.y - 9, 0, 0,
                   SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  } else if (result == 3) {
    CRect view;
    target->GetViewRect(&view);
    // Result 3 points just below the last row. With 10 rows, top row 4 and height 20 the marker
    // sits 120 pixels under the top of the view. A negative count is taken as 0.
    int rows = target->GetVisibleCount() - target->GetTopIndex();
    CPoint p(view.left, view.top + (rows < 0 ? 0 : rows) * target->GetItemHeight());
    target->ClientToScreen(&p);
    ::SetWindowPos(m_pDropWnd->m_hWnd, HWND_TOPMOST, p.x - 18, p.y - 9, 0, 0,
                   SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  } else {
    m_pDropWnd->ShowWindow(SW_HIDE);
  }
}

BOOL CTreeListCtrl::DoDraging(CPoint pt) {
  CPoint screen = pt;
  ClientToScreen(&screen);
  if (!m_pDragWnd) {
    // Until the cursor leaves the system's drag rectangle nothing is created and no target is
    // asked, so a slightly shaky click does not start a visible drag.
    if (abs(pt.x - m_ptPress.x) <= ::GetSystemMetrics(SM_CXDRAG) &&
        abs(pt.y - m_ptPress.y) <= ::GetSystemMetrics(SM_CYDRAG))
      return TRUE;
    CTLCDragWnd* drag = new CTLCDragWnd(this);
    m_pDragWnd = drag;
    CRect r(screen + m_ptOffset, CSize(kImageSize, kImageSize));
    if (!drag->IsLayered()) {
      CRect client;
      GetClientRect(&client);
      r = CRect(r.TopLeft(), CSize(client.Width(), m_nItemHeight));
    }
    if (drag->Make(r)) {
      ::ShowWindow(drag->m_hWnd, SW_SHOWNOACTIVATE);
      drag->Render();
    }
    CTLCDropWnd* drop = new CTLCDropWnd(this);
    m_pDropWnd = drop;
    drop->Make(m_hWnd);
  }
  // A drag window that could not be made has no handle, and the drag then goes on without an
  // image. The one-row window is held 20 pixels right of and 4 below the cursor, so it does not
  // cover the point being tested.
  if (m_pDragWnd->GetSafeHwnd()) {
    CPoint at = ((CTLCDragWnd*)m_pDragWnd)->IsLayered() ? screen + m_ptOffset : screen + CPoint(20, 4);
    ::SetWindowPos(m_pDragWnd->m_hWnd, HWND_TOPMOST, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  }
  CTreeListCtrl* under = TreeListAt(screen);
  if (under) {
    // The old target is told to leave before the new one is asked to enter, so at most one control
    // shows a highlight.
    if (m_pTargetCtrl && m_pTargetCtrl != under) {
      m_pTargetCtrl->DragLeave(this);
      m_pTargetCtrl = nullptr;
    }
    // A control that refuses is not remembered, so it is asked again on the next move. The source
    // itself may become the target in this way.
    if (!m_pTargetCtrl && under->DragEnter(this)) m_pTargetCtrl = under;
    if (m_pTargetCtrl) {
      CTreeListItem* hover = nullptr;
      int r = m_pTargetCtrl->DragOver(this, screen, &hover);
      ::SetCursor(r == 0 ? m_hCursors[4] : r == 1 ? m_hCursors[5] : m_hCursors[3]);
      PlaceDropMarker(r, m_pTargetCtrl, hover);
    } else {
      ::SetCursor(m_hCursors[4]);
      PlaceDropMarker(0, under, nullptr);
    }
  } else {
    if (m_pTargetCtrl) {
      m_pTargetCtrl->DragLeave(this);
      m_pTargetCtrl = nullptr;
    }
    ::SetCursor(m_hCursors[4]);
    PlaceDropMarker(0, this, nullptr);
  }
  return TRUE;
}

BOOL CTreeListCtrl::EndDraging(CPoint pt) {
  EndDragWindows();
  CPoint screen = pt;
  ClientToScreen(&screen);
  CTreeListCtrl* under = TreeListAt(screen);
  // A target the cursor left without a move over another window still
  // hears that the items left it.
  if (m_pTargetCtrl && m_pTargetCtrl != under) m_pTargetCtrl->DragLeave(this);
  // Drop() calls DragLeave() itself, which is why the line above leaves out a target still under
  // the cursor. A control that never accepted the drag gets no drop, unless it is the source.
  if (under && (under == m_pTargetCtrl || under == this)) under->Drop(this, screen);
  m_pTargetCtrl = nullptr;
  SetState(0, CTRLSTATE_DRAGGING);
  return TRUE;
}

BOOL CTreeListCtrl::EndDraging() {
  EndDragWindows();
  if (m_pTargetCtrl) m_pTargetCtrl->DragLeave(this);
  m_pTargetCtrl = nullptr;
  SetState(0, CTRLSTATE_DRAGGING);
  return TRUE;
}

// ---- target ----

BOOL CTreeListCtrl::DragEnter(CTreeListCtrl* source) {
  if (!(m_dwStyle & TLSTYLE_DROP)) return FALSE;
  return (LONG_PTR)NotifyDrop(TLNOTIFY_DRAGENTER, source, nullptr) >= 0;
}

int CTreeListCtrl::DragOver(CTreeListCtrl* source, CPoint screen, CTreeListItem** hover) {
  CPoint pt = screen;
  ScreenToClient(&pt);
  CTreeListItem* item = HitTest(pt);
  if (hover) *hover = item;
  int result;
  if (source != this) {
    if (!(m_dwStyle & TLSTYLE_DROP)) result = 0;
    else if (item) result = (LONG_PTR)NotifyDrop(TLNOTIFY_DRAGOVER, source, item) < 0 ? 0 : 2;
    else result = (m_dwStyle & TLSTYLE_DROPROOT) ? 3 : 0;
  } else if (!((m_dwStyle & TLSTYLE_DROP) && (m_dwStyle & TLSTYLE_DROPSELF))) {
    result = 1;
  } else if (item) {
    // Finds out whether the cursor is inside the dragged items. With the first selected item on
    // level 2 and the cursor on level 4, raised climbs two parents; if that ancestor is selected
    // the result is 1, so an item is not dropped into its own subtree.
    CTreeListItem* first = GetSelectedItem();
    CTreeListItem* raised = item;
    if (first)
      while (raised && raised->m_nLevel > first->m_nLevel) raised = raised->m_pParent;
    bool own = false;
    for (INT_PTR i = 0; i < m_arSelects.GetSize(); i++) own = own || m_arSelects[i] == raised;
    if (own) result = 1;
    else result = (LONG_PTR)NotifyDrop(TLNOTIFY_DRAGOVER, source, item) < 0 ? 0 : 2;
  } else if (!(m_dwStyle & TLSTYLE_DROPROOT)) {
    result = 1;
  } else {
    CTreeListItem* first = GetSelectedItem();
    // Items already on level 1 gain nothing from a drop at the root, so the result is 1 for them
    // and for an empty selection.
    result = (!first || first->m_nLevel == 1) ? 1 : 3;
  }
  if (result == 0 || result == 2) {
    SetTargetItem(result == 2 ? item : nullptr);
    SetHoverItem(item);
    if (m_dwStyle & TLSTYLE_TREE) {
      // Setting a timer that is already running restarts it. Since this happens on each move, the
      // timers fire only once the cursor rests: 200 and 1000 milliseconds over an accepting item,
      // half of that over a refusing one.
      SetTimer(kTimerScroll, result == 0 ? 100 : 200, nullptr);
      SetTimer(kTimerExpand, result == 0 ? 500 : 1000, nullptr);
    }
  } else {
    SetTargetItem(nullptr);
    SetHoverItem(nullptr);
  }
  return result;
}

BOOL CTreeListCtrl::DragLeave(CTreeListCtrl* source) {
  NotifyDrop(TLNOTIFY_DRAGLEAVE, source, nullptr);
  SetTargetItem(nullptr);
  SetHoverItem(nullptr);
  KillTimer(kTimerExpand);
  KillTimer(kTimerScroll);
  return TRUE;
}

BOOL CTreeListCtrl::Drop(CTreeListCtrl* source, CPoint screen) {
  CTreeListItem* hover = nullptr;
  // The position is judged again at the moment of release. DragLeave() follows before the owner is
  // told, because DragOver() may just have set highlights and started timers. The hover item is
  // passed on for result 2, null for the root.
  int result = DragOver(source, screen, &hover);
  DragLeave(source);
  if (result == 2 || result == 3) NotifyDrop(TLNOTIFY_DROP, source, result == 2 ? hover : nullptr);
  return FALSE;
}

void CTreeListCtrl::SetTargetItem(CTreeListItem* item) {
  if (m_pTargetItem == item) return;
  m_pTargetItem = item;
  RepaintAll();
}

void CTreeListCtrl::SetHoverItem(CTreeListItem* item) {
  // The row is stored before the early return, because scrolling or expanding can move the same
  // item to another row.
  m_nHoverRow = GetTreeListItem(item);
  if (m_pHoverItem == item) return;
  m_pHoverItem = item;
  RepaintAll();
}

void CTreeListCtrl::OnTimer(UINT_PTR id) {
  CPoint pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  CTreeListItem* under = HitTest(pt);
  if (id == kTimerExpand) {
    // Expands just the item that was under the cursor at the last DragOver(). The timer is then
    // stopped, so it acts once per rest.
    if (under && under == m_pHoverItem) Expand(under, TLEXPAND_EXPAND, 0);
    KillTimer(kTimerExpand);
  } else if (id == kTimerScroll) {
    int r = GetTreeListItem(under);
    int t = GetTopIndex();
    // Counts the rows that fit plus a partly visible one. With height 210, rows of 20 and top row
    // 5, c is 11, and scrolling down starts at row 15, the one cut off at the bottom.
    int c = m_rcTreeList.Height() / m_nItemHeight + 1;
    // At row 0 there is nothing further up, so scrolling ends here although the row is also the
    // top one.
    if (r == 0) {
      KillTimer(kTimerScroll);
    } else if (r >= 0 && (r == t || r >= t + c - 1)) {
      // Scrolling puts another item under the cursor, so the pending expansion is dropped and the
      // hover item looked up again. The marker is hidden because its row has moved. The scroll
      // timer keeps running and repeats the step.
      KillTimer(kTimerExpand);
      SendMessage(WM_VSCROLL, r == t ? SB_LINEUP : SB_LINEDOWN, 0);
      SetHoverItem(HitTest(pt));
      if (m_pDropWnd && m_pDropWnd->GetSafeHwnd()) m_pDropWnd->ShowWindow(SW_HIDE);
    } else {
      KillTimer(kTimerScroll);
    }
  }
}
