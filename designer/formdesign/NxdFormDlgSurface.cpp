// The design page's surface: the canvas extent, the scroll bars and
// scrolling, painting round the live form and the drop cursor of the
// Component Toolbox's tools.
#include "NxdFormDlg.h"

#include "NxdCompTemplateList.h"
#include "NxdComponentImages.h"
#include "QzRegCompList.h"

#include <tk/core.h>

#include <algorithm>

// Both values are shared by every instance. OnSize compares them with the new client size and
// stores a size only when the view runs past the end of the range.
int Qz_NxdFormDlg::s_nLastWidth = 0;
int Qz_NxdFormDlg::s_nLastHeight = 0;

namespace {

const int kMargin = NXD_CANVAS_MARGIN;

// Each channel is held to 0..255, since a sum outside a byte would wrap in RGB: 250 + 0x11 gives
// 255, not 11.
COLORREF AddGrey(COLORREF c, int delta)
{
  auto part = [delta](int v) { return std::min(255, std::max(0, v + delta)); };
  return RGB(part(GetRValue(c)), part(GetGValue(c)), part(GetBValue(c)));
}

// r and b are exclusive, as in any RECT.
void Fill(CDC* dc, int l, int t, int r, int b, COLORREF c)
{
  RECT rc = {l, t, r, b};
  dc->FillSolidRect(&rc, c);
}

}  // namespace

// ---------------------------------------------------------------------------
// Scroll bars
// ---------------------------------------------------------------------------

void Qz_NxdFormDlg::UpdateScrollBars()
{
  if (!GetSafeHwnd() || !m_pView) return;
  const NxdFormExtent& ext = m_pView->GetExtent();
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const int range[2] = {ext.width + 2 * kMargin, ext.height + 2 * kMargin};
  const int page[2] = {client.right, client.bottom};
  // SB_HORZ is 0 and SB_VERT is 1, so the bar doubles as the index into the width and height
  // pairs; the other loops over the bars rely on this too.
  for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
    SCROLLINFO si = {sizeof(si)};
    // SIF_DISABLENOSCROLL greys a bar that has nothing to scroll instead of removing it, so the
    // client area does not change size.
    si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = range[bar];
    si.nPage = (UINT)std::max(0, page[bar]);
    si.nPos = 0;
    ::SetScrollInfo(m_hWnd, bar, &si, TRUE);
  }
}

// Moves the page's children by the change of one bar's position.
static void ScrollContents(HWND page, int bar, int delta)
{
  if (!delta) return;
  // A growing position means looking further right or down, so the contents move the opposite way.
  const int dx = bar == SB_HORZ ? -delta : 0, dy = bar == SB_VERT ? -delta : 0;
  ::ScrollWindowEx(page, dx, dy, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

// Works out the wanted position from the scroll code, bounds it, sets the bar and then moves the
// children by the distance the bar really went. The position argument counts for SB_THUMBPOSITION
// alone.
void Qz_NxdFormDlg::ScrollPage(int bar, int code, int position)
{
  if (!GetSafeHwnd() || (bar != SB_HORZ && bar != SB_VERT)) return;
  SCROLLINFO si = {sizeof(si)};
  si.fMask = SIF_ALL;
  if (!::GetScrollInfo(m_hWnd, bar, &si)) return;
  // One line is one grid step of the designer, or 8 pixels while there is no view.
  const int line = m_pView ? m_pView->GetOptions().gridSize : 8;
  const int old = si.nPos;
  int pos = old;
  switch (code) {
  case SB_LINEUP: pos -= line; break;
  case SB_LINEDOWN: pos += line; break;
  case SB_PAGEUP: pos -= (int)si.nPage; break;
  case SB_PAGEDOWN: pos += (int)si.nPage; break;
  case SB_THUMBPOSITION: pos = position; break;
  // The tracking position comes from GetScrollInfo because the scroll message itself carries just
  // 16 bits of it.
  case SB_THUMBTRACK: pos = si.nTrackPos; break;
  case SB_TOP: pos = 0; break;
  case SB_BOTTOM: pos = si.nMax; break;
  // Codes that ask for no movement, such as SB_ENDSCROLL, leave bar and contents alone.
  default: return;
  }
  // With a maximum of 1000 and a page of 300 the position stops at 700; a page larger than the
  // range gives 0.
  pos = std::max(0, std::min(pos, si.nMax - (int)si.nPage));
  pos = std::max(0, pos);
  si.fMask = SIF_POS;
  si.nPos = pos;
  ::SetScrollInfo(m_hWnd, bar, &si, TRUE);
  // The position is read back because the system may clamp it; moving the contents by the
  // requested distance could then part them from the bar.
  const int now = ::GetScrollPos(m_hWnd, bar);
  ScrollContents(m_hWnd, bar, now - old);
}

// Scrolls by a distance on either axis. A limit of 0 or more caps each axis to that many pixels in
// both directions; a negative limit means no cap.
void Qz_NxdFormDlg::ScrollBy(int dx, int dy, int limit)
{
  if (!GetSafeHwnd()) return;
  if (limit >= 0) {
    dx = std::max(-limit, std::min(dx, limit));
    dy = std::max(-limit, std::min(dy, limit));
  }
  const int delta[2] = {dx, dy};
  for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
    if (!delta[bar]) continue;
    SCROLLINFO si = {sizeof(si)};
    si.fMask = SIF_ALL;
    // A bar that gives no information is passed over, and the other axis still scrolls.
    if (!::GetScrollInfo(m_hWnd, bar, &si)) continue;
    const int old = si.nPos;
    int pos = std::max(0, std::min(old + delta[bar], si.nMax - (int)si.nPage));
    pos = std::max(0, pos);
    si.fMask = SIF_POS;
    si.nPos = pos;
    ::SetScrollInfo(m_hWnd, bar, &si, TRUE);
    ScrollContents(m_hWnd, bar, ::GetScrollPos(m_hWnd, bar) - old);
  }
}

// The form sits one margin inside the page, while both canvases cover the form and the margins on
// all sides. The view must exist: it is not checked here, but GrowCanvas does so before calling.
void Qz_NxdFormDlg::PlaceSurfaceWindows(BOOL scrolled)
{
  const NxdFormExtent& ext = m_pView->GetExtent();
  const int x = scrolled ? ::GetScrollPos(m_hWnd, SB_HORZ) : 0, y = scrolled ? ::GetScrollPos(m_hWnd, SB_VERT) : 0;
  // Only the window moves: the form's own Left, Top, Width and Height stay
  // what the form file says.
  if (HWND form = m_mainForm.GetHandle())
    ::SetWindowPos(form, nullptr, kMargin - x, kMargin - y, ext.width, ext.height, SWP_NOZORDER | SWP_NOACTIVATE);
  for (CWnd* c : {(CWnd*)&m_foreCanvas, (CWnd*)&m_backCanvas}) {
    if (c->GetSafeHwnd()) {
      ::SetWindowPos(c->GetSafeHwnd(), nullptr, -x, -y, ext.width + 2 * kMargin, ext.height + 2 * kMargin,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

// Changes the extent by dx and dy, where negative values shrink it, and shifts the scroll
// positions by the same amounts, so the view travels with the growing edge. The limit works as in
// ScrollBy.
void Qz_NxdFormDlg::GrowCanvas(int dx, int dy, int limit)
{
  if (!GetSafeHwnd() || !m_pView) return;
  if (limit >= 0) {
    dx = std::max(-limit, std::min(dx, limit));
    dy = std::max(-limit, std::min(dy, limit));
  }
  NxdFormExtent& ext = m_pView->GetExtent();
  ext.width += dx;
  ext.height += dy;
  ext.largeWidth += dx;
  ext.largeHeight += dy;
  // Drawing is off while the windows jump to their unscrolled places, so that step is not seen.
  SetRedraw(FALSE);
  // The windows go back to their unscrolled places.
  const int oldPos[2] = {::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT)};
  PlaceSurfaceWindows(FALSE);
  SetRedraw(TRUE);
  const int delta[2] = {dx, dy};
  for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
    SCROLLINFO si = {sizeof(si)};
    si.fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, bar, &si);
    // The page is left out of the mask and keeps its value. The range is adjusted by the change
    // rather than computed anew, so it must have matched the extent before.
    si.fMask = SIF_RANGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMax += delta[bar];
    // Growing by 50 at position 100 asks for 150; shrinking by 50 at position 30 stops at 0.
    si.nPos = std::max(0, oldPos[bar] + delta[bar]);
    ::SetScrollInfo(m_hWnd, bar, &si, TRUE);
  }
  // The windows now stand unscrolled on both axes, so they move by the whole position, not by the
  // change, even on an axis that did not grow.
  const int x = ::GetScrollPos(m_hWnd, SB_HORZ), y = ::GetScrollPos(m_hWnd, SB_VERT);
  if (x || y) ::ScrollWindowEx(m_hWnd, -x, -y, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Takes a rectangle in form coordinates and scrolls as far as needed to show it; nothing moves if
// it is in view already.
void Qz_NxdFormDlg::EnsureRectVisible(int left, int top, int right, int bottom)
{
  if (!GetSafeHwnd()) return;
  // The bars count from the page's corner, which lies one margin outside the form's.
  left += kMargin, right += kMargin, top += kMargin, bottom += kMargin;
  SCROLLINFO h = {sizeof(h)}, v = {sizeof(v)};
  h.fMask = v.fMask = SIF_ALL;
  ::GetScrollInfo(m_hWnd, SB_HORZ, &h);
  ::GetScrollInfo(m_hWnd, SB_VERT, &v);
  const int hp = (int)h.nPage, vp = (int)v.nPage;
  auto inside = [&](int x, int y) { return x >= h.nPos && x <= h.nPos + hp && y >= v.nPos && y <= v.nPos + vp; };
  if (inside(left, top) && inside(right, bottom)) return;
  // A rectangle that fits is centred, a larger one is aligned at its left edge. From 600 to 700
  // with a page of 400 at position 0, dx is 650 - 200 = 450, so the view spans 450 to 850. Both
  // axes are treated so even if just one was out of view.
  const int dx = right - left <= hp ? (left + right) / 2 - h.nPos - hp / 2 : left - h.nPos;
  const int dy = bottom - top <= vp ? (top + bottom) / 2 - v.nPos - vp / 2 : top - v.nPos;
  ScrollBy(dx, dy, -1);
}

// Makes the canvas reach one screen beyond the furthest edge of the form or its components,
// growing or shrinking it as needed, and keeps the scroll position where the range allows.
void Qz_NxdFormDlg::FitCanvasToComponents()
{
  if (!GetSafeHwnd() || !m_pView) return;
  NxdFormExtent& ext = m_pView->GetExtent();
  // Starting from the form's own size covers an empty list and components that all lie inside the
  // form.
  int right = ext.formWidth, bottom = ext.formHeight;
  Qz_ComponentWrapperList* list = m_mainForm.GetWrapperList();
  for (int i = 0; i < list->Count(); ++i) {
    Qz_Component* c = list->GetAt(i)->GetComponent();
    if (!c) continue;
    RECT r = c->GetRect();
    right = std::max(right, (int)r.right);
    bottom = std::max(bottom, (int)r.bottom);
  }
  RECT desk;
  ::GetWindowRect(::GetDesktopWindow(), &desk);
  const int sw = desk.right - desk.left, sh = desk.bottom - desk.top;
  // The spare room never falls below 1024 by 768: a screen 1920 wide gives 1922, one 1000 wide
  // gives 1024.
  const int x = sw >= 1022 ? sw + 2 : 1024, y = sh >= 766 ? sh + 2 : 768;
  const int oldX = ::GetScrollPos(m_hWnd, SB_HORZ), oldY = ::GetScrollPos(m_hWnd, SB_VERT);
  // The difference brings the width to exactly x + right: with 1922 + 800 wanted and 2000 present,
  // it grows by 722.
  GrowCanvas(x + right - ext.width, 0, -1);
  GrowCanvas(0, y + bottom - ext.height, -1);
  // GrowCanvas shifted the positions along with the size; this takes the view back to where it
  // was.
  ScrollBy(oldX - ::GetScrollPos(m_hWnd, SB_HORZ), oldY - ::GetScrollPos(m_hWnd, SB_VERT), -1);
  if (HWND form = m_mainForm.GetHandle()) ::RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

// Batches nest: the counter lets the outermost call alone switch drawing off, and each call needs
// its EndSurfaceBatch.
void Qz_NxdFormDlg::BeginSurfaceBatch()
{
  if (m_nSurfaceBatch++ > 0) return;
  m_bFitPending = m_bShowPending = FALSE;
  HWND form = m_mainForm.GetHandle();
  // Remembers whether this batch switched drawing off. A form that was not visible is left alone,
  // because WM_SETREDRAW with TRUE would make it visible at the end.
  m_bFormHidden = form && ::IsWindowVisible(form);
  // Moves of children of a window that draws nothing cost the window server
  // no visible regions, exposures and erasing, one by one.
  if (m_bFormHidden) ::SendMessageW(form, WM_SETREDRAW, FALSE, 0);
}

// Acts when the outermost batch closes, and that call's argument is the one that counts. A call
// with no open batch does nothing.
void Qz_NxdFormDlg::EndSurfaceBatch(BOOL changed)
{
  if (m_nSurfaceBatch <= 0 || --m_nSurfaceBatch > 0) return;
  HWND form = m_mainForm.GetHandle();
  // Hiding dropped what waited to be painted: the surface paints whole.
  const BOOL repaint = changed || m_bFormHidden;
  // The window is tested again since it may have been destroyed during the batch.
  if (m_bFormHidden && form && ::IsWindow(form)) ::SendMessageW(form, WM_SETREDRAW, TRUE, 0);
  m_bFormHidden = FALSE;
  // Fitting comes before showing, because the new range decides how far EnsureRectVisible can
  // scroll.
  if (m_bFitPending) FitCanvasToComponents();
  if (m_bShowPending) {
    const RECT& r = m_rectShowPending;
    EnsureRectVisible(r.left, r.top, r.right, r.bottom);
  }
  m_bFitPending = m_bShowPending = FALSE;
  if (repaint && GetSafeHwnd()) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Keeps the frame rectangle, in form coordinates, from which OnPaint places the edge lines.
void Qz_NxdFormDlg::SetFormFrameRect(const RECT& rect)
{
  // The form window reports at every paint: only a change repaints.
  if (EqualRect(&m_rectFormFrame, &rect)) return;
  m_rectFormFrame = rect;
  if (!GetSafeHwnd()) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const int x = ::GetScrollPos(m_hWnd, SB_HORZ), y = ::GetScrollPos(m_hWnd, SB_VERT);
  // The strips are the parts of the left and top margin still in view; once the page is scrolled
  // past the margin, their size is zero or less and nothing is invalidated.
  RECT left = {0, 0, kMargin - x, client.bottom};
  RECT top = {0, 0, client.right, kMargin - y};
  if (left.right > 0) ::InvalidateRect(m_hWnd, &left, FALSE);
  if (top.bottom > 0) ::InvalidateRect(m_hWnd, &top, FALSE);
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

void Qz_NxdFormDlg::OnSize(UINT type, int cx, int cy)
{
  CXTResizeDialog::OnSize(type, cx, cy);
  if (!m_pView) return;
  const NxdFormExtent& ext = m_pView->GetExtent();
  const int range[2] = {ext.width + 2 * kMargin, ext.height + 2 * kMargin};
  const int page[2] = {cx, cy};
  int* last[2] = {&s_nLastWidth, &s_nLastHeight};
  for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
    const int old = ::GetScrollPos(m_hWnd, bar);
    int pos = old;
    if (page[bar] != *last[bar] && pos != 0) {
      // Range 1000, page 700 and position 400 give 99 too many, so the position becomes 301, the
      // last one the bar accepts. The excess is capped at the position, which therefore never
      // drops below 0.
      const int over = page[bar] + pos - range[bar] - 1;
      if (over >= 0) {
        *last[bar] = page[bar];
        pos -= std::min(over, pos);
      }
    }
    SCROLLINFO si = {sizeof(si)};
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = range[bar];
    si.nPage = (UINT)std::max(0, page[bar]);
    si.nPos = pos;
    ::SetScrollInfo(m_hWnd, bar, &si, TRUE);
    // The system may have clamped the position too: the contents follow it.
    ScrollContents(m_hWnd, bar, ::GetScrollPos(m_hWnd, bar) - old);
  }
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

// Paints the visible margin at once instead of waiting for the next paint message, so the lines
// round the form keep up while the user scrolls.
void Qz_NxdFormDlg::RepaintMarginStrips()
{
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const int x = ::GetScrollPos(m_hWnd, SB_HORZ), y = ::GetScrollPos(m_hWnd, SB_VERT);
  RECT left = {0, 0, std::max(0, kMargin - x), client.bottom};
  RECT top = {0, 0, client.right, std::max(0, kMargin - y)};
  ::RedrawWindow(m_hWnd, &left, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ::RedrawWindow(m_hWnd, &top, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void Qz_NxdFormDlg::OnHScroll(UINT code, UINT position, CScrollBar*)
{
  ScrollPage(SB_HORZ, (int)code, (int)position);
  RepaintMarginStrips();
}

void Qz_NxdFormDlg::OnVScroll(UINT code, UINT position, CScrollBar*)
{
  ScrollPage(SB_VERT, (int)code, (int)position);
  RepaintMarginStrips();
}

BOOL Qz_NxdFormDlg::OnMouseWheel(UINT, short delta, CPoint)
{
  // Each wheel message scrolls one grid step, whatever the size of its delta.
  ScrollPage(SB_VERT, delta < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
  return TRUE;
}

void Qz_NxdFormDlg::OnPaint()
{
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  {
    CTkMemDC dc(&paint, client, ::GetSysColor(COLOR_BTNFACE));
    dc.FillSolidRect(&client, TkColors().GetColor(COLOR_MENU));
    const int x = ::GetScrollPos(m_hWnd, SB_HORZ), y = ::GetScrollPos(m_hWnd, SB_VERT);
    // Form coordinates become client coordinates by adding the margin and taking off the scroll
    // position.
    const int l = m_rectFormFrame.left + kMargin - x, t = m_rectFormFrame.top + kMargin - y;
    const int r = m_rectFormFrame.right + kMargin - x, b = m_rectFormFrame.bottom + kMargin - y;
    const COLORREF dark = TkColors().GetColor(COLOR_3DDKSHADOW), shadow = TkColors().GetColor(COLOR_BTNSHADOW);
    const COLORREF face = TkColors().GetColor(COLOR_BTNFACE);
    // Two-pixel lines down the left and along the top; each later one
    // paints over the one before.
    struct { int out, shorter; COLORREF c; } lines[] = {
        {2, 0, dark}, {2, 1, AddGrey(shadow, 0x11)}, {1, 0, shadow}, {1, 1, AddGrey(face, -0x11)}};
    for (auto& ln : lines) {
      const int o = ln.out;
      // The lines with out 1 cover the inner half of those with out 2, so each pair shows one
      // pixel wide outside the form. The shorter line of a pair starts one pixel later and leaves
      // the first colour as a single corner pixel.
      Fill(&dc, l - o, t - o + ln.shorter, l - o + 2, b, ln.c);
      Fill(&dc, l - o + ln.shorter, t - o, r, t - o + 2, ln.c);
    }
  }
  // The back canvas is a window of its own, so it needs its own repaint.
  if (m_backCanvas.GetSafeHwnd()) m_backCanvas.Invalidate(FALSE);
}

BOOL Qz_NxdFormDlg::OnSetCursor(CWnd*, UINT, UINT)
{
  const int cmd = m_pView ? m_pView->GetToolboxCommand() : NXD_TOOL_POINTER;
  if (cmd == NXD_TOOL_POINTER || cmd == 0) {
    ::SetCursor((HCURSOR)::GetClassLongPtrW(m_hWnd, GCLP_HCURSOR));
    return TRUE;
  }
  // The icon belongs to this method, which destroys it after MakeToolCursor has built a separate
  // cursor. Without an icon the current cursor stays.
  if (HICON icon = GetToolIcon(cmd)) {
    MakeToolCursor(icon);
    ::DestroyIcon(icon);
  }
  return TRUE;
}

// Returns an icon the caller must destroy, or null. Registered components are looked up first,
// then the templates. The template part needs a view, which OnSetCursor ensures by stopping at the
// pointer tool when there is none.
HICON Qz_NxdFormDlg::GetToolIcon(int cmd)
{
  Qz_RegCompList* registry = m_pView ? m_pView->GetComponentRegistry() : nullptr;
  NxdComponentImages& images = GetComponentImages();
  const int image = registry ? registry->GetImageByCommand((UINT)cmd) : -1;
  if (image >= 0) {
    HICON shared = images.GetStandardIcon(image);
    // Standard icons are shared, so the caller gets a copy it may destroy.
    if (shared) return ::CopyIcon(shared);
    // Numbers past the standard images count on into the user's: with 40 standard ones, image 43
    // is user icon 3.
    return images.ExtractUserIcon(image - images.GetStandardCount());
  }
  Qz_NxdCompTemplateList* templates = m_pView->GetComponentTemplates();
  // Template commands follow those of the registry: with 30 registered components, the first
  // command plus 32 is template 2.
  const int n = cmd - (registry ? registry->Count() : 0) - NXD_COMPONENT_CMD_FIRST;
  ComponentTemplate* t = templates ? templates->GetAt(n) : nullptr;
  if (!t) return nullptr;
  if (!t->image.IsEmpty()) return NxdComponentImages::LoadFileIcon(t->image, _wtoi(t->imageId));
  int index = _wtoi(t->imageId);
  // _wtoi turns an empty text into 0, a valid index, so emptiness is tested separately.
  if (t->imageId.IsEmpty() || index < 0) index = NXD_COMPONENT_IMAGE_FALLBACK;
  HICON shared = images.GetStandardIcon(index);
  return shared ? ::CopyIcon(shared) : nullptr;
}

// Builds a 36 by 36 cursor with a cross and the tool's icon at its lower right, makes it current
// and keeps it in m_hToolCursor. The passed icon stays the caller's.
void Qz_NxdFormDlg::MakeToolCursor(HICON icon)
{
  if (!icon) return;
  ICONINFO info = {};
  // GetIconInfo hands over bitmaps that must be deleted on every path. A monochrome icon has no
  // colour bitmap and takes the simple route of a plain copy.
  if (!::GetIconInfo(icon, &info) || !info.hbmColor || !info.hbmMask) {
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    // A copy: the caller destroys the icon.
    if (HCURSOR copy = (HCURSOR)::CopyIcon(icon)) {
      ::SetCursor(copy);
      if (m_hToolCursor) ::DestroyCursor(m_hToolCursor);
      m_hToolCursor = copy;
    }
    return;
  }
  const int size = 36;
  HDC screen = ::GetDC(nullptr);
  HDC src = ::CreateCompatibleDC(screen), dst = ::CreateCompatibleDC(screen);
  HBITMAP color = ::CreateCompatibleBitmap(screen, size, size);
  // Black in the colour bitmap with white in the mask leaves the screen showing through, so both
  // start that way and only the icon and the cross stand out.
  HBITMAP mask = ::CreateBitmap(size, size, 1, 1, nullptr);
  RECT all = {0, 0, size, size};
  HGDIOBJ oldDst = ::SelectObject(dst, color);
  ::FillRect(dst, &all, (HBRUSH)::GetStockObject(BLACK_BRUSH));
  HGDIOBJ oldSrc = ::SelectObject(src, info.hbmColor);
  ::BitBlt(dst, 20, 20, 16, 16, src, 0, 0, SRCCOPY);
  ::SelectObject(dst, mask);
  ::FillRect(dst, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  ::SelectObject(src, info.hbmMask);
  ::BitBlt(dst, 20, 20, 16, 16, src, 0, 0, SRCCOPY);
  // The cross is drawn black in the mask, over colour that is already black, which makes it solid.
  // LineTo leaves out its end point, so each arm covers 9 to 25 with 17 in the middle.
  HGDIOBJ oldPen = ::SelectObject(dst, ::GetStockObject(BLACK_PEN));
  ::MoveToEx(dst, 17, 9, nullptr);
  ::LineTo(dst, 17, 26);
  ::MoveToEx(dst, 9, 17, nullptr);
  ::LineTo(dst, 26, 17);
  ::SelectObject(dst, oldPen);
  ::SelectObject(src, oldSrc);
  ::SelectObject(dst, oldDst);
  ::DeleteDC(src);
  ::DeleteDC(dst);
  ::ReleaseDC(nullptr, screen);
  // FALSE asks for a cursor, not an icon, and the hot spot 17, 17 is where the lines cross.
  // CreateIconIndirect copies the bitmaps, so all of them can be deleted afterwards.
  ICONINFO made = {FALSE, 17, 17, mask, color};
  HCURSOR cursor = (HCURSOR)::CreateIconIndirect(&made);
  ::DeleteObject(color);
  ::DeleteObject(mask);
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
  if (cursor) {
    ::SetCursor(cursor);
    // The old cursor goes after the new one is set, since a cursor in use must not be destroyed.
    if (m_hToolCursor) ::DestroyCursor(m_hToolCursor);
    m_hToolCursor = cursor;
  }
}
