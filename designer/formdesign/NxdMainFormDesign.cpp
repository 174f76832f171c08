// The live form on a design page: hit testing, redrawing, creating
// components from the registry, their bitmaps and explorer nodes.
#include "QzTabPages.h"

#include "NxdFormDlg.h"
#include "NxdMainForm.h"

#include "NxdComponentImages.h"
#include "NxdProject.h"
#include "NxdTreeView.h"
#include "QzRegCompList.h"

#include <qz/QzComponentIdStamp.h>
#include <qz/QzProject.h>

#include <commctrl.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// Only the current page of these types is searched by the hit test, and their pages get explorer
// nodes of their own. The comparison ignores case.
bool IsTabType(const Qz_WString& type)
{
  return type.CompareNoCase(L"qzTab") == 0 || type.CompareNoCase(L"qzMultiLineTab") == 0;
}

// For these types the component is itself the container of its children, so the hit test descends
// into it directly instead of through a page.
bool IsDivType(const Qz_WString& type)
{
  return type.CompareNoCase(L"qzDiv") == 0 || type.CompareNoCase(L"qzPopupDiv") == 0;
}

// The first child element of parent whose "Id" is id (without case).
Qz_DOMElement* FindEntryById(Qz_DOMElement* parent, const wchar_t* id)
{
  // A null parent ends the loop before its first step, so the answer is null and callers need no
  // check of their own.
  for (int i = 0; parent && i < parent->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = parent->GetChildElement(i);
    if (e->GetAttrItemNN(L"Id").CompareNoCase(id) == 0) return e;
  }
  return nullptr;
}

// The number n of an Id "<prefix><n>" (n written without leading zeros, as
// "%d" writes it), or -1 for any other Id.
int NumberAfterPrefix(const Qz_WString& id, const Qz_WString& prefix)
{
  const int len = prefix.GetLength();
  // An Id that is just the prefix has no number. More than nine digits are refused as well, so the
  // largest value is 999999999 and the int sum below cannot overflow.
  if (id.GetLength() <= len || id.GetLength() > len + 9) return -1;
  if (_wcsnicmp(id.GetString(), prefix.GetString(), len) != 0) return -1;
  const wchar_t* digits = id.GetString() + len;
  // With the prefix "Edit", "Edit0" gives 0 but "Edit07" gives -1: the numbering never writes that
  // form, so it does not occupy number 7.
  if (digits[0] == L'0' && digits[1]) return -1;
  int n = 0;
  for (const wchar_t* d = digits; *d; ++d) {
    if (*d < L'0' || *d > L'9') return -1;
    // For "edit12" the sum goes 1, then 1 * 10 + 2 = 12.
    n = n * 10 + (*d - L'0');
  }
  return n;
}

// Keeps no state and passes each call back to the form given, so one instance serves all forms.
// Forms hold a plain pointer to it and must not delete it.
class DesignSide : public INxdDesignSide {
 public:
  void OnComponentRegistered(Qz_NxdMainForm* form, Qz_NxdCompItem* e, Qz_NxdCompItem* parent, int pageIndex) override
  {
    form->OnComponentRegistered(e, parent, pageIndex);
  }
  HWND CreateFormWindow(Qz_NxdMainForm* form) override { return form->MakeDesignWindow(); }
};
DesignSide g_designSide;

// The component windows watched for their paints, with the window
// procedure each had before. The watch is a window procedure of its own, not
// a common-controls subclass: that one looks its data up as a window
// property on every message, a round trip to the window server under Wine
// that made each move of a component cost about twice as much.
std::unordered_map<HWND, WNDPROC>& PaintWatched()
{
  static std::unordered_map<HWND, WNDPROC> watched;
  return watched;
}

// Walks up from the window to the nearest ancestor that has the selection canvas as its direct
// child, and invalidates there the rectangle the window covers. The rectangle goes from screen to
// canvas coordinates; without a canvas on the way up nothing happens.
void InvalidateCanvasOver(HWND wnd)
{
  for (HWND up = ::GetParent(wnd); up; up = ::GetParent(up)) {
    HWND canvas = ::GetDlgItem(up, NXD_ID_FORECANVAS);
    if (!canvas || ::GetParent(canvas) != up) continue;
    RECT r;
    ::GetWindowRect(wnd, &r);
    ::MapWindowPoints(nullptr, canvas, (POINT*)&r, 2);
    ::InvalidateRect(canvas, &r, FALSE);
    break;
  }
}

// A component that paints after the selection canvas would cover the
// handles there: the canvas repaints over it afterwards (its own paint
// lets what waits under it paint first).
LRESULT CALLBACK RepaintCanvasAfter(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  auto& watched = PaintWatched();
  const auto at = watched.find(wnd);
  if (at == watched.end()) return ::DefWindowProcW(wnd, message, wParam, lParam);
  // Copied out of the map before any call: the previous procedure may create or destroy windows,
  // which changes the map and can leave the iterator dangling.
  const WNDPROC previous = at->second;
  // The last message a window gets. The entry has to go now, because Windows can give the same
  // handle value to a later window, which WatchPaints would then take for one already watched.
  if (message == WM_NCDESTROY) {
    // The old procedure is put back only while this one is still the outermost; if another was
    // installed over it since, that one stays in place.
    if ((WNDPROC)::GetWindowLongPtrW(wnd, GWLP_WNDPROC) == RepaintCanvasAfter)
      ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, (LONG_PTR)previous);
    watched.erase(at);
    return ::CallWindowProcW(previous, wnd, message, wParam, lParam);
  }
  // Asked before the call, since painting validates the window and the update region would be
  // empty afterwards. A WM_PAINT with nothing to update does not disturb the canvas.
  const bool painting = message == WM_PAINT && ::GetUpdateRect(wnd, nullptr, FALSE);
  const LRESULT result = ::CallWindowProcW(previous, wnd, message, wParam, lParam);
  if (painting) InvalidateCanvasOver(wnd);
  return result;
}

void WatchPaints(HWND wnd)
{
  auto& watched = PaintWatched();
  // Watching twice would store RepaintCanvasAfter as its own predecessor, and each message would
  // then call itself without end. Both this test and the one on the procedure prevent that.
  if (watched.count(wnd)) return;
  const WNDPROC previous = (WNDPROC)::GetWindowLongPtrW(wnd, GWLP_WNDPROC);
  if (!previous || previous == RepaintCanvasAfter) return;
  // The entry comes before the procedure is installed: a message that found no entry would go to
  // DefWindowProcW and bypass the component's own procedure.
  watched[wnd] = previous;
  ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, (LONG_PTR)RepaintCanvasAfter);
}

}  // namespace

// To be called before the form's window is made: MakeDesignWindow hands the view and the page to
// the window's constructor, and a later call does not reach a window that already exists. Either
// owner is enough to turn the design side on; two nulls turn it off.
void Qz_NxdMainForm::SetDesignOwners(INxdFormViewServices* view, Qz_NxdFormDlg* page)
{
  m_pOwnerView = view;
  m_pDesignPage = page;
  m_pDesignSide = view || page ? &g_designSide : nullptr;
}

// ---------------------------------------------------------------------------
// The form's window
// ---------------------------------------------------------------------------

HWND Qz_NxdMainForm::MakeDesignWindow()
{
  SetComponentStyle(QZ_STYLE_FORM);
  // The window object is made once and kept. If creating its window fails, the object stays and
  // the next call tries again with it; if the window exists, its handle is simply returned.
  if (!m_pFormWnd) m_pFormWnd = new Qz_NxdFormWin32(this, m_pOwnerView, m_pDesignPage);
  if (m_pFormWnd->GetSafeHwnd()) return m_pFormWnd->GetSafeHwnd();
  if (!m_pFormWnd->CreateFormWindow(GetParentWnd(), GetRect(), (UINT)GetCtlID())) return nullptr;
  return m_pFormWnd->GetSafeHwnd();
}

Qz_NxdFormWin32::Qz_NxdFormWin32(Qz_Form* form, INxdFormViewServices* view, Qz_NxdFormDlg* page)
    : Qz_FormWin32(form), m_pView(view), m_pPage(page)
{
}

BOOL Qz_NxdFormWin32::OnAmbientProperty(COleControlSite* site, DISPID dispid, VARIANT* var)
{
  if (dispid == -709 && var && m_hWnd) {  // user mode: false, the controls run in design
    VariantInit(var);
    var->vt = VT_BOOL;
    var->boolVal = VARIANT_FALSE;
    return TRUE;
  }
  return Qz_FormWin32::OnAmbientProperty(site, dispid, var);
}

// Returning TRUE swallows a message before it is dispatched. On a design page, input meant for
// live components is swallowed and the focus goes to the canvas, except while the canvas is
// editing. Without a page but with a preview host, input to the form and its child windows is
// dropped.
BOOL Qz_NxdFormWin32::PreTranslateMessage(MSG* msg)
{
  const UINT m = msg->message;
  const bool input = (m >= WM_KEYFIRST && m <= 0x108) || m == WM_SETFOCUS || (m >= WM_MOUSEFIRST && m <= 0x20D);
  if (m_pPage && input && !m_pPage->GetTrackerCanvas().IsEditing()) {
    HWND canvas = m_pPage->GetTrackerCanvas().GetSafeHwnd();
    // Input for the canvas or the page itself is not swallowed here: the page may handle it first,
    // and what it leaves goes on to the base class.
    if (msg->hwnd != canvas && msg->hwnd != m_pPage->GetSafeHwnd()) {
      if (canvas) ::SetFocus(canvas);
      return TRUE;
    }
    if (m_pPage->PreTranslateMessage(msg)) return TRUE;
  } else if (!m_pPage && m_hPreviewHost) {
    // Mouse messages of the non-client area, such as presses on scroll bars and borders, are held
    // back in a preview too.
    const bool nc = m >= 0x0A0 && m <= 0x0AD;
    if ((input || nc) && msg->hwnd != m_hPreviewHost && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)))
      return TRUE;
  }
  return Qz_FormWin32::PreTranslateMessage(msg);
}

LRESULT Qz_NxdFormWin32::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  // Only a form with a view is painted here; PaintDesign uses the view without checking it.
  // Without one the platform's own painting runs.
  if (message == WM_PAINT && m_pView) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // Everything is drawn into a bitmap of the client's size and copied to the screen in one step,
    // so the layers of PaintDesign are not seen being built up.
    HDC mem = ::CreateCompatibleDC(dc);
    HBITMAP bmp = ::CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    PaintDesign(mem);
    ::BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::EndPaint(m_hWnd, &ps);
    return 0;
  }
  return Qz_FormWin32::WindowProc(message, wParam, lParam);
}

// Paints from back to front: the design area, the form area, the grid dots, the frame, and last
// the designer-drawn components. Each step covers what lies under it, so the order matters.
void Qz_NxdFormWin32::PaintDesign(HDC dc)
{
  Qz_Form* form = GetForm();
  const NxdFormExtent& ext = m_pView->GetExtent();
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  auto fill = [dc](RECT r, COLORREF c) {
    HBRUSH b = ::CreateSolidBrush(c);
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
  };
  fill(client, ::GetSysColor(COLOR_MENU));
  const RECT area = {0, 0, ext.formWidth, ext.formHeight};
  // A disabled form shows its disabled background colour in the designer as well.
  const COLORREF bk = form->IsEnable() ? form->GetRealBkColor() : form->GetRealDisableBKColor();
  fill(area, bk);
  const NxdPageOptions& opt = m_pView->GetOptions();
  // The step must be positive or the loops below would never end; a step of 1 would cover the
  // whole area with dots.
  if (opt.gridDots && opt.gridSize > 1) {
    const COLORREF dot = ::GetSysColor(COLOR_BTNTEXT);
    for (int y = 0; y <= ext.formHeight - 2; y += opt.gridSize)
      for (int x = 0; x <= ext.formWidth - 2; x += opt.gridSize) ::SetPixelV(dc, x, y, dot);
  }
  // Handed over at each paint, so the page's frame rectangle follows a changed form size from the
  // next paint on.
  if (m_pPage) m_pPage->SetFormFrameRect(area);
  // The raised frame: outer highlight and dark shadow, inner face and
  // shadow.
  auto frame = [&](int l, int t, int r, int b, COLORREF tl, COLORREF br) {
    // The bottom and right lines are drawn last and therefore own the corners they share with the
    // top and left lines.
    fill(RECT{l, t, r, t + 1}, tl);
    fill(RECT{l, t, l + 1, b}, tl);
    fill(RECT{l, b - 1, r, b}, br);
    fill(RECT{r - 1, t, r, b}, br);
  };
  // With a form width of 100 the dark shadow lies in column 99, and the inner shadow of the next
  // call in column 98.
  frame(-2, -2, ext.formWidth, ext.formHeight, ::GetSysColor(COLOR_3DHILIGHT), ::GetSysColor(COLOR_3DDKSHADOW));
  frame(-1, -1, ext.formWidth - 1, ext.formHeight - 1, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNSHADOW));
  // The form's own drawing (its designer-drawn children) over its part.
  HRGN clip = ::CreateRectRgn(0, 0, 0, 0);
  // The clip region is the union of the rectangles of the style-two components. It keeps whatever
  // else the form draws from covering the dots and the frame; with no such component the region
  // stays empty and OnDraw shows nothing.
  Qz_ComponentWrapperList* list = form->GetWrapperList();
  for (int i = 0; i < list->Count(); ++i) {
    Qz_Component* c = list->GetAt(i)->GetComponent();
    if (!c || c->GetComponentStyle() != QZ_STYLE_TWO) continue;
    RECT r = c->GetRect();
    HRGN part = ::CreateRectRgnIndirect(&r);
    ::CombineRgn(clip, clip, part, RGN_OR);
    ::DeleteObject(part);
  }
  ::SelectClipRgn(dc, clip);
  CDC wrap;
  wrap.Attach(dc);
  form->OnDraw(&wrap);
  // The CDC is only a wrapper for the call. Without Detach its destructor would delete the device
  // context, which the caller still copies from.
  wrap.Detach();
  ::SelectClipRgn(dc, nullptr);
  ::DeleteObject(clip);
}

// ---------------------------------------------------------------------------
// Hit testing and redrawing
// ---------------------------------------------------------------------------

static Qz_ComponentWrapper* HitIn(Qz_NxdCompList* list, Qz_ComponentWrapperList* wrappers, POINT pt)
{
  // From the last wrapper to the first, because the later one lies higher. A null list starts at
  // -1 and finds nothing.
  for (int i = wrappers ? wrappers->Count() - 1 : -1; i >= 0; --i) {
    Qz_ComponentWrapper* w = wrappers->GetAt(i);
    Qz_NxdCompItem* e = list->FindByObject(w);
    // A wrapper that is not registered in the object list cannot be hit, and neither can anything
    // inside it.
    if (!e) continue;
    RECT r = e->GetDesignRect();
    // Two pixels of tolerance on each side: a component from 10 to 50 is hit from 8 up to and
    // including 51, since PtInRect leaves out the right edge.
    InflateRect(&r, 2, 2);
    if (!PtInRect(&r, pt)) continue;
    Qz_Component* c = w->GetComponent();
    Qz_Component* inner = nullptr;
    if (IsDivType(w->GetType())) inner = c;
    else if (IsTabType(w->GetType())) {
      QzTabForm* tab = dynamic_cast<QzTabForm*>(c);
      // Only the page being shown is searched; components on the tab's other pages cannot be hit.
      inner = tab ? tab->GetCurrentPage() : nullptr;
    }
    Qz_Container* holder = dynamic_cast<Qz_Container*>(inner);
    // A composite that shows another form is hit as a whole, as its children belong to that form.
    if (!holder || Qz_NxdMainForm::IsCompositeWithUrl(inner)) return w;
    // The point is passed on unchanged, so the design rectangles of nested components are compared
    // in the same coordinates as those of the outer ones.
    Qz_ComponentWrapper* deeper = HitIn(list, holder->GetWrapperList(), pt);
    // The topmost hit settles the search: if nothing inside the container is under the point the
    // container is the answer, and components below it are not tried.
    return deeper ? deeper : w;
  }
  return nullptr;
}

Qz_ComponentWrapper* Qz_NxdMainForm::HitTestComponent(POINT pt)
{
  return m_pCompList ? HitIn(m_pCompList, GetWrapperList(), pt) : nullptr;
}

void Qz_NxdMainForm::RedrawAll()
{
  if (HWND wnd = GetHandle()) ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void Qz_NxdMainForm::RedrawAround(const RECT& rect)
{
  HWND wnd = GetHandle();
  if (!wnd) return;
  const int grid = m_pOwnerView ? m_pOwnerView->GetOptions().gridSize : 8;
  // A grid of 8 gives a margin of 13; a grid of 5 or less gives 6.
  const int margin = grid > 5 ? grid + 5 : 6;
  // The corners may come in either order, so the rectangle is put in order before the margin is
  // added; otherwise the margin would shrink a reversed one.
  RECT r = {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
            std::max(rect.top, rect.bottom)};
  r.left -= margin;
  r.top -= margin;
  r.right += margin + 2;
  r.bottom += margin + 2;
  const int x = ::GetScrollPos(wnd, SB_HORZ), y = ::GetScrollPos(wnd, SB_VERT);
  // The rectangle is widened by the scroll position rather than moved. From 10 to 50 with a grid
  // of 8 it is -3 to 65 by now; scrolled by 20 it becomes -23 to 85, which covers both the
  // scrolled place (-23 to 45) and the unscrolled one.
  r.left -= x, r.right += x, r.top -= y, r.bottom += y;
  ::RedrawWindow(wnd, &r, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// ---------------------------------------------------------------------------
// Creating components
// ---------------------------------------------------------------------------

namespace {

// The numbers after a prefix that a container's components had when a free
// Id was last looked for there. They stand while no Id of any wrapper list
// has changed since (the platform's Id stamp is the same); a component made
// with the Id given adds its number. Components named one after another in
// the same container are then named without reading all their Ids again.
struct FreeIdMemo {
  // Null means that the memo holds nothing. The pointer is only compared here, never followed.
  Qz_Container* container = nullptr;
  Qz_WString prefix;
  long stamp = 0;
  int count = 0;               // the container's wrappers
  std::vector<char> taken;     // by number; covers 0 to count at least
};

// One memo serves the whole program: looking for an Id in another container or with another prefix
// replaces what it held.
FreeIdMemo& TheFreeIdMemo()
{
  static FreeIdMemo memo;
  return memo;
}

// The prefix is compared with case although Ids are matched without it; a prefix in other letters
// merely causes the Ids to be read again.
bool MemoHolds(const FreeIdMemo& memo, Qz_Container* container, const Qz_WString& prefix)
{
  return memo.container == container && memo.container && memo.stamp == QzComponentIdStamp() &&
         memo.prefix.Compare(prefix) == 0;
}

void ReadTakenNumbers(FreeIdMemo& memo, Qz_Container* container, const Qz_WString& prefix)
{
  Qz_ComponentWrapperList* wrappers = container->GetWrapperList();
  const int count = wrappers ? wrappers->Count() : 0;
  memo.container = container;
  memo.prefix = prefix;
  memo.stamp = QzComponentIdStamp();
  memo.count = count;
  // Among 0 to count one number is always free.
  memo.taken.assign((size_t)count + 1, 0);
  for (int i = 0; i < count; ++i) {
    const int n = NumberAfterPrefix(wrappers->GetAt(i)->GetID(), prefix);
    // With three components Edit0, Edit2 and Edit7, taken covers 0 to 3 and becomes 1, 0, 1, 0.
    // Number 7 lies outside and can be ignored, because three components cannot fill four numbers:
    // 1 is free.
    if (n >= 0 && n <= count) memo.taken[(size_t)n] = 1;
  }
}

// The component just made in the container under the Id given last: its
// number is taken from now on. Anything else changed drops the memo.
void NoteIdTaken(Qz_Container* container, long stampBefore, const Qz_WString& id)
{
  FreeIdMemo& memo = TheFreeIdMemo();
  Qz_ComponentWrapperList* wrappers = container->GetWrapperList();
  const int count = wrappers ? wrappers->Count() : 0;
  const int n = NumberAfterPrefix(id, memo.prefix);
  // The memo is carried on only if it was current just before the creation and the container has
  // since gained exactly one wrapper, at the end of its list, with this very Id. In every other
  // case the next search reads the Ids afresh.
  const bool one = memo.container == container && memo.stamp == stampBefore && count == memo.count + 1 &&
                   wrappers->GetAt(count - 1)->GetID().Compare(id) == 0 && n >= 0;
  if (!one) {
    memo.container = nullptr;
    return;
  }
  memo.count = count;
  // Grown along with the container, so that 0 to count stays covered and a free number remains
  // among them.
  if (memo.taken.size() < (size_t)count + 1) memo.taken.resize((size_t)count + 1, 0);
  if ((size_t)n < memo.taken.size()) memo.taken[(size_t)n] = 1;
  // The stamp is read after the creation, since the new Id may have moved it; with the old one the
  // memo would be dropped at the next search.
  memo.stamp = QzComponentIdStamp();
}

}  // namespace

// The Ids in use are read once: naming a component stays linear in the
// container's components, and flat while the same container is named in
// again with nothing else changed.
Qz_WString Qz_NxdMainForm::FreeComponentId(Qz_Container* container, const wchar_t* base)
{
  Qz_WString prefix(base);
  // A base "Radio Button" gives "RadioButton0", "RadioButton1" and so on.
  prefix.Remove(L' ');
  FreeIdMemo& memo = TheFreeIdMemo();
  if (!MemoHolds(memo, container, prefix)) ReadTakenNumbers(memo, container, prefix);
  const size_t known = memo.taken.size();
  Qz_WString id;
  // Gaps are filled first: beside Edit0 and Edit2 the next Id is Edit1. The memo only saves
  // lookups; FindComponent confirms each candidate, so a number the memo does not know to be taken
  // is still passed over.
  for (int n = 0;; ++n) {
    if ((size_t)n < known && memo.taken[(size_t)n]) continue;
    id.Format(L"%s%d", prefix.GetString(), n);
    if (!container->FindComponent(id)) return id;
  }
}

Qz_ComponentWrapper* Qz_NxdMainForm::CreateDesignComponent(Qz_Container* container, Qz_RegComp* entry, int left,
                                                           int top, int right, int bottom, const wchar_t* idBase)
{
  if (!container || !entry) return nullptr;
  // The counter moves before anything is created, and both attempts below use the same number; a
  // failed creation uses it up.
  const int creation = container->IncCreationCounter();
  Qz_WString base(idBase && *idBase ? idBase : entry->id.GetString());
  Qz_WString id = FreeComponentId(container, base);
  Qz_VariableList props;
  Qz_WString num;
  num.Format(L"%d", left);
  props.AddStr(L"Left", num);
  num.Format(L"%d", top);
  props.AddStr(L"Top", num);
  // The platform takes a width and a height, not the far corner: left 10 and right 110 become
  // "100".
  num.Format(L"%d", right - left);
  props.AddStr(L"Width", num);
  num.Format(L"%d", bottom - top);
  props.AddStr(L"Height", num);
  Qz_VariableList params;
  params.AddStr(L"Path", GetPlatformGlobalMng()->GetComponentPath());
  params.AddStr(L"Version", L"1000");
  params.AddStr(L"URL", L"");
  Qz_WString cls(entry->name);
  // For an ActiveX control the registry name is its Progid and travels as a property, while the
  // class created is the platform's common ActiveX class.
  if (entry->activeX) {
    if (entry->usePersistdata) props.AddStr(L"UsePersistdata", L"true");
    if (entry->nowindow) props.AddStr(L"Nowindow", L"true");
    props.AddStr(L"Progid", entry->name);
    cls = QzActiveXClassName();
  }
  // Read after the Id was chosen and right before the creation, so that NoteIdTaken can tell
  // whether the memo was still current at this point.
  const long stampBefore = QzComponentIdStamp();
  int rc = container->CreateComponent(entry->id, id, cls, entry->module, entry->style, &props, nullptr, creation);
  if (rc != 0) {
    // A first failure is answered by loading the component's module and trying once more. The
    // result of the load is not looked at; the second creation decides.
    container->LoadComponent(entry->module, &params);
    rc = container->CreateComponent(entry->id, id, cls, entry->module, entry->style, &props, nullptr, creation);
    if (rc != 0) {
      // Without a view there is nowhere to print the message, and the caller learns of the failure
      // only from the null.
      if (m_pOwnerView) {
        Qz_WString text;
        text.Format(L"Fail to create a component : %s (%s), 0x%08x", id.GetString(), entry->id.GetString(), rc);
        m_pOwnerView->PrintMessage(text);
      }
      return nullptr;
    }
  }
  NoteIdTaken(container, stampBefore, id);
  return container->FindComponent(id);
}

int Qz_NxdMainForm::RememberComponentSize(ProjectRecord* project, const wchar_t* regId, int height, int width)
{
  // The lock is tried last, so each of the early returns leaves without holding it. From here on
  // every path must reach UnlockStartXml at the end.
  if (!project || !project->GetStartXml() || project->LockStartXml() != 0) return 0;
  Qz_DOMElement* group = project->GetStartXml()->FindTagRecurs(L"ConnectGroup");
  Qz_DOMElement* container = group ? group->GetChildElement(L"Container") : nullptr;
  int done = 0;
  if (container) {
    Qz_DOMElement* found = FindEntryById(container, regId);
    // The ActiveX group is searched only when the Container group has no entry of that Id, so an
    // entry in Container takes precedence.
    Qz_DOMElement* activeX = found ? nullptr : group->GetChildElement(L"ActiveX");
    if (!found && activeX) found = FindEntryById(activeX, regId);
    if (found) {
      Qz_WString num;
      num.Format(L"%d", height);
      found->AddAttrStr(L"Height", num);
      num.Format(L"%d", width);
      found->AddAttrStr(L"Width", num);
    }
    done = found || activeX;
    if (done) {
      done = project->SaveStartXml() ? 1 : 0;
      project->UpdateStartXmlTime();
    }
  }
  project->UnlockStartXml();
  return done;
}

// The first property row named "Contents" decides. Row type 10 counts for every component, types 4
// and 25 only for the three component types named below; a null wrapper or a component without a
// property map gives 0.
int Qz_NxdMainForm::HasContentsXml(Qz_ComponentWrapper* wrapper)
{
  Qz_Component* c = wrapper ? wrapper->GetComponent() : nullptr;
  _EXPR_OBJPROP_INFO* rows = c ? c->GetObjPropertyMap() : nullptr;
  const int count = rows ? c->GetObjPropMapCount() : 0;
  for (int i = 0; i < count; ++i) {
    if (Qz_WString(rows[i].name).CompareNoCase(L"Contents") != 0) continue;
    if (rows[i].type == 10) return 1;
    const Qz_WString& type = wrapper->GetType();
    return (rows[i].type == 4 || rows[i].type == 25) &&
           (type.CompareNoCase(L"qzTab") == 0 || type.CompareNoCase(L"qzDiv") == 0 ||
            type.CompareNoCase(L"Grid") == 0);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Registration on a design page
// ---------------------------------------------------------------------------

void Qz_NxdMainForm::OnComponentRegistered(Qz_NxdCompItem* e, Qz_NxdCompItem* parent, int pageIndex)
{
  Qz_RegCompList* registry = m_pOwnerView ? m_pOwnerView->GetComponentRegistry() : nullptr;
  Qz_ComponentWrapper* w = e->GetWrapper();
  Qz_Component* c = e->GetComponent();
  Qz_RegComp* reg = registry && c ? registry->FindById(c->GetTagID()) : nullptr;
  if (reg) e->TypeName = reg->id;
  // Set before SetComponentBitmap, which picks the icon by this index.
  if (registry && w) e->ImageIndex = registry->GetImageByName(w->GetType());
  SetComponentBitmap(e);
  // Without a design page the entry still has its registry data and its bitmap by now; window
  // order, selector and explorer are the page's concern.
  if (!m_pDesignPage) return;
  // Registered last, the highest: hit testing takes the later first.
  if (c) StackWindowOnTop(c->GetHandle());
  // A load puts the canvases back in order and redraws the form once, at
  // its end. A component with a window of its own paints itself when it is
  // shown; only one without a window is drawn by the form. (Invalidating
  // around every new window would leave the form an update region of
  // every component made since its last paint, which each later window
  // creation has to work through.)
  if (!m_pDesignPage->IsLoading()) {
    // Needed after each new window: StackWindowOnTop has just raised it above its siblings, the
    // canvases possibly among them.
    m_pDesignPage->RestackCanvases();
    if (c && !c->GetHandle()) RedrawAround(c->GetRect());
  }
  if (!m_pDesignPage->IsLoading() && m_pOwnerView) {
    if (m_pOwnerView->IsPropertyBarAttached()) m_pOwnerView->AddSelectorEntry(e);
    AddTreeNodes(e, reg);
  }
  if (parent) {
    Qz_Component* pc = parent->GetComponent();
    // A pageIndex of 0 or more names a page of the parent as the holder; a negative one means the
    // parent itself. A holder that is no form has no scroll range to adjust and is left out.
    Qz_Form* holder = dynamic_cast<Qz_Form*>(pageIndex >= 0 ? NxdGetContainerPage(pc, pageIndex) : pc);
    if (holder) holder->ResizeScroll();
  }
}

// The caller must have checked the owner view, which is used here without a test. Components go
// below the form node's first child of kind 5; without such a node nothing is added.
void Qz_NxdMainForm::AddTreeNodes(Qz_NxdCompItem* e, Qz_RegComp* reg)
{
  CNxdTreeView* tree = m_pOwnerView->GetAppTree();
  HTREEITEM formNode = m_pOwnerView->GetFormTreeItem();
  if (!tree || !tree->GetSafeHwnd() || !formNode) return;
  HTREEITEM folder = nullptr;
  for (HTREEITEM i = tree->GetChildItem(formNode); i && !folder; i = tree->GetSiblingItem(i, FALSE))
    if (tree->GetItemKind(i) == 5) folder = i;
  if (!folder) return;
  HTREEITEM made = EnsureTreePath(e->GetPath(), folder);
  // Null also means that the node was there already; it then keeps its image and gets no second
  // set of page nodes.
  if (!made) return;
  Qz_RegCompList* registry = m_pOwnerView->GetComponentRegistry();
  if (!reg && registry) reg = registry->GetByCommand((UINT)m_pOwnerView->GetToolboxCommand());
  // Registry images count from 0, while the tree's list holds them from its component base on, so
  // the base is added to each index.
  const int image = (reg ? reg->image : NXD_COMPONENT_IMAGE_FALLBACK) + tree->GetComponentImageBase();
  tree->SetItemImage(made, image, image);
  Qz_ComponentWrapper* w = e->GetWrapper();
  if (w && IsTabType(w->GetType())) {
    // Pages are asked for by rising index until one is missing. Each becomes a node named by its
    // Id, with the image of its tab.
    for (int i = 0;; ++i) {
      Qz_Component* page = NxdGetContainerPage(w->GetComponent(), i);
      if (!page) break;
      Qz_Variant pid;
      page->GetProperty(L"Id", nullptr, pid);
      InsertKind6(tree, made, pid.ToString(), image);
    }
  }
  tree->Invalidate();
}

// The kind marks the node as one of a component: EnsureTreePath looks for it when it searches a
// single level for an existing name.
HTREEITEM Qz_NxdMainForm::InsertKind6(CNxdTreeView* tree, HTREEITEM parent, const wchar_t* text, int image)
{
  HTREEITEM item = tree->InsertItem(text, image, -1, parent, TVI_LAST, nullptr);
  if (TreeItemData* record = item ? tree->GetItemRecord(item) : nullptr) record->kind = 6;
  return item;
}

// Whether a designer-drawn component draws itself (it then keeps its size
// and its own drawing).
static bool DrawsItself(Qz_Component* c)
{
  if (!c) return false;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, 4, 4);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  const RECT r = {0, 0, 4, 4};
  // The only way to find out is to let the component draw: it paints into a 4 by 4 bitmap that is
  // thrown away, and a result of 1 means that it did. Its drawing code therefore runs here, at
  // registration, before it is shown.
  const bool drew = c->OnDrawComponent(mem, r) == 1;
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return drew;
}

void Qz_NxdMainForm::SetComponentBitmap(Qz_NxdCompItem* entry)
{
  if (!entry || !entry->StyleTwo) return;
  if (entry->Kind == NXD_OBJ_COMPONENT && DrawsItself(entry->GetComponent())) return;
  NxdComponentImages& images = GetComponentImages();
  // A negative index takes the default image. If that icon or the one asked for is missing, the
  // fallback is tried, and without it the entry stays as it is.
  HICON icon = images.GetStandardIcon(entry->ImageIndex >= 0 ? entry->ImageIndex : NXD_COMPONENT_IMAGE_DEFAULT);
  if (!icon) icon = images.GetStandardIcon(NXD_COMPONENT_IMAGE_FALLBACK);
  if (!icon) return;
  ICONINFO info = {};
  if (!::GetIconInfo(icon, &info)) return;
  // GetIconInfo makes copies of both bitmaps, which the caller has to delete. The mask is not
  // needed and goes at once; the colour bitmap is handed to the wrapper, or deleted when there is
  // none. A monochrome icon has no colour bitmap.
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  if (!info.hbmColor) return;
  if (entry->Kind == NXD_OBJ_COMPONENT) {
    entry->SetProperty(L"width", nullptr, Qz_Variant(L"24"), 0);
    entry->SetProperty(L"height", nullptr, Qz_Variant(L"24"), 0);
  }
  if (Qz_ComponentWrapper* w = entry->GetWrapper()) w->SetNxdBitmap(info.hbmColor);
  else ::DeleteObject(info.hbmColor);
}

HTREEITEM Qz_NxdMainForm::EnsureTreePath(const wchar_t* path, HTREEITEM parent)
{
  CNxdTreeView* tree = m_pOwnerView ? m_pOwnerView->GetAppTree() : nullptr;
  if (!tree || !tree->GetSafeHwnd() || !path || !*path) return nullptr;
  Qz_WString rest(path);
  if (rest.Find(L"::") < 0) {
    // Only a node of the same level is this component's: one of that name
    // inside a container is another component's.
    for (HTREEITEM child = tree->GetChildItem(parent); child; child = tree->GetSiblingItem(child, FALSE))
      if (tree->GetItemKind(child) == 6 && rest.CompareNoCase((LPCWSTR)tree->GetItemText(child)) == 0) return nullptr;
    // Image 0 is only a placeholder; AddTreeNodes sets the real one on the node returned.
    return InsertKind6(tree, parent, rest, 0);
  }
  HTREEITEM current = parent, inserted = nullptr;
  Qz_WString sofar;
  // For "Tab1::Page1::Edit0" with the first two nodes present, only Edit0 is inserted and
  // returned. A missing node on the way is inserted as well, and the search goes on below it.
  while (!rest.IsEmpty()) {
    const int cut = rest.Find(L"::");
    const Qz_WString part = cut >= 0 ? rest.Left(cut) : rest;
    rest = cut >= 0 ? rest.Mid(cut + 2) : Qz_WString();
    sofar = sofar.IsEmpty() ? part : sofar + L"::" + part;
    HTREEITEM child = tree->GetChildItem(current);
    while (child && part.CompareNoCase((LPCWSTR)tree->GetItemText(child)) != 0) child = tree->GetSiblingItem(child, FALSE);
    // Cleared at every level, so the result speaks for the last part alone: null if that node
    // existed already.
    inserted = nullptr;
    if (!child && current) {
      int image = 0;
      // Only nodes on the way need their image looked up, by the path so far; the last one gets
      // its image from the caller.
      if (!rest.IsEmpty()) image = TreeImageOfPath(sofar, tree);
      child = inserted = InsertKind6(tree, current, part, image);
    }
    current = child;
  }
  return inserted;
}

// Tries the image of the wrapper's type, then that of the entry's registered type, then that of
// the current toolbox command, and ends with the fallback. Needs the owner view to be set.
int Qz_NxdMainForm::TreeImageOfPath(const wchar_t* path, CNxdTreeView* tree)
{
  Qz_RegCompList* registry = m_pOwnerView->GetComponentRegistry();
  if (!registry) return 0;
  Qz_NxdCompItem* e = m_pCompList ? m_pCompList->FindByPath(path) : nullptr;
  Qz_RegComp* reg = nullptr;
  if (e) {
    Qz_ComponentWrapper* w = e->GetWrapper();
    int image = w ? registry->GetImageByName(w->GetType()) : -1;
    if (image < 0) {
      reg = registry->FindById(e->TypeName);
      image = reg ? reg->image : -1;
    }
    if (image >= 0) return image + tree->GetComponentImageBase();
  }
  reg = registry->GetByCommand((UINT)m_pOwnerView->GetToolboxCommand());
  return (reg ? reg->image : NXD_COMPONENT_IMAGE_FALLBACK) + tree->GetComponentImageBase();
}

// ---------------------------------------------------------------------------
// Window order
// ---------------------------------------------------------------------------

void Qz_NxdMainForm::StackWindowOnTop(HWND wnd)
{
  // Components without a window of their own come here with null; for them the list order alone
  // counts.
  if (!wnd) return;
  WatchPaints(wnd);
  // Overlapping siblings clip each other, so the window order alone
  // decides what shows.
  const LONG_PTR style = ::GetWindowLongPtrW(wnd, GWL_STYLE);
  if (!(style & WS_CLIPSIBLINGS)) ::SetWindowLongPtrW(wnd, GWL_STYLE, style | WS_CLIPSIBLINGS);
  // Nothing above it: it is on top already.
  if (::GetWindow(wnd, GW_HWNDPREV)) ::SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Each window in turn is put on top, so the last in the list ends highest: A, B, C leaves C above
// B above A.
void Qz_NxdMainForm::StackByListOrder(Qz_ComponentWrapperList* list)
{
  for (int i = 0; list && i < list->Count(); ++i) {
    Qz_Component* c = list->GetAt(i)->GetComponent();
    if (c) StackWindowOnTop(c->GetHandle());
  }
}

// The place is counted after the wrapper has been taken out: in A, B, C, moving A to 2 gives B, C,
// A. A place past the end appends; a negative one, or a wrapper that is not in the list, changes
// nothing.
void Qz_NxdMainForm::MoveWrapperTo(Qz_ComponentWrapperList* list, Qz_ComponentWrapper* wrapper, int place)
{
  if (!list || !wrapper || place < 0 || list->IndexOf(wrapper) < 0) return;
  // The pointer is used again right after, here and in the two methods below, so Remove must only
  // unlink the wrapper and not delete it.
  list->Remove(wrapper);
  if (place > list->Count()) place = list->Count();
  list->Insert(place, wrapper);
  StackByListOrder(list);
}

// Raises just this window and moves its wrapper to the end of the list. The others keep their
// order among themselves, so the list need not be stacked again.
void Qz_NxdMainForm::BringWrapperToFront(Qz_ComponentWrapperList* list, Qz_ComponentWrapper* wrapper)
{
  if (!list || !wrapper || list->IndexOf(wrapper) < 0) return;
  Qz_Component* c = wrapper->GetComponent();
  if (c) StackWindowOnTop(c->GetHandle());
  list->Remove(wrapper);
  list->Add(wrapper);
}

// The reverse: the window goes below its siblings and the wrapper to index 0, which hit testing
// reaches last. A component without a window changes its place in the list only.
void Qz_NxdMainForm::SendWrapperToBack(Qz_ComponentWrapperList* list, Qz_ComponentWrapper* wrapper)
{
  if (!list || !wrapper || list->IndexOf(wrapper) < 0) return;
  Qz_Component* c = wrapper->GetComponent();
  if (c && c->GetHandle())
    ::SetWindowPos(c->GetHandle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  list->Remove(wrapper);
  list->Insert(0, wrapper);
}
