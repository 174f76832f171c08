#include "VelquinSView.h"

#include "MainFrm.h"
#include "QzChildDialog.h"
#include "QzRuntimeHost.h"
#include "SimulatorMessages.h"

#include <qz/QzRuntimeDispids.h>
#include <qz/QzValue.h>

#include <algorithm>

using namespace QzRuntime;

namespace {
// An icon record's kind: 0 a shortcut that stays (Instance "Multi"), 1 one
// whose item goes while its form is open, 2 the record of one opened window.
int KindOf(const QzICon* r) { return r->Instance; }
}  // namespace

BEGIN_MESSAGE_MAP(CVelquinSView, CListCtrl)
  ON_MESSAGE(WM_VIEW_OPEN_FORM, &CVelquinSView::OnOpenForm)
  ON_MESSAGE(WM_VIEW_CHILD_ICON, &CVelquinSView::OnChildIcon)
  ON_MESSAGE(WM_VIEW_CHILD_CLOSED, &CVelquinSView::OnChildClosed)
  ON_MESSAGE(WM_VIEW_RESTORE_OTHERS, &CVelquinSView::OnRestoreOthers)
  ON_MESSAGE(WM_VIEW_CHILD_MINIMIZING, &CVelquinSView::OnChildMinimizing)
  ON_WM_LBUTTONDBLCLK()
  ON_WM_KEYDOWN()
  ON_WM_SYSKEYDOWN()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CVelquinSView::OnCustomDraw)
  ON_NOTIFY_REFLECT(LVN_DELETEITEM, &CVelquinSView::OnDeleteItem)
  ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CVelquinSView::OnColumnClick)
  ON_NOTIFY_REFLECT(LVN_BEGINDRAG, &CVelquinSView::OnBeginDrag)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_CAPTURECHANGED()
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CVelquinSView::Create(const CRect& rect, UINT id) {
  // No LVS_NOSCROLL: the list view of this platform arranges the items of
  // such a view itself, which would undo the shortcuts' places.
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | LVS_ICON | LVS_SINGLESEL |
                      LVS_SHOWSELALWAYS;
  if (!CListCtrl::Create(style, rect, m_frame, id)) return FALSE;
  ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
  SetBkColor(m_frame->BackgroundColour());  // the frame object's BKColor
  SetTextBkColor(::GetSysColor(COLOR_APPWORKSPACE));
  SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
  GetClientRect(&m_lastClient);
  return TRUE;
}

SimulatorIconMetrics CVelquinSView::Metrics() const {
  SimulatorIconMetrics m;
  const QzShortcutSettings& s = m_frame->Definition().shortcuts;
  m.leftMargin = s.LeftMargin, m.topMargin = s.TopMargin;
  m.icon = m_iconSize;
  HDC dc = ::CreateCompatibleDC(nullptr);
  SIZE zero = {0, 0};
  if (dc && ::GetTextExtentPoint32W(dc, L"0", 1, &zero)) m.lineHeight = zero.cy;
  if (dc) ::DeleteDC(dc);
  return m;
}

void CVelquinSView::ArrangeShortcuts() {
  MakeTooltip();
  ReadBackground();
  SetLabelFont(m_frame->Definition().shortcuts.Font);
  if (m_reportMode == -1) m_reportMode = _wcsicmp(m_frame->Definition().shortcuts.DisplayType.c_str(), L"Report") == 0;
  if (m_reportMode == 1) ShowReportDisplay();
  QzIConList& icons = m_frame->Records().icons;
  std::vector<POINT> homes;
  for (int i = 0; i < icons.GetCount(); ++i) {
    QzICon* r = icons.GetItem(i);
    homes.push_back({r->Left, r->Top});
    LoadRecordImage(r, r->ImageID.empty() ? m_frame->Definition().shortcuts.ImageID : r->ImageID);
  }
  m_slots = SimulatorIconSlots(Metrics());
  const std::vector<POINT> placed =
      SimulatorArrangeShortcuts(homes, m_frame->Definition().shortcuts.Align, Metrics());
  for (int i = 0; i < icons.GetCount(); ++i) {
    QzICon* r = icons.GetItem(i);
    r->Left = placed[i].x, r->Top = placed[i].y;
    const int item = InsertRecordItem(GetItemCount(), r, L"");
    SetItemPosition(item, placed[i]);
  }
  for (int i = 0; i < icons.GetCount(); ++i)
    if (icons.GetItem(i)->IconState == 0) DeleteItem(FindRecordItem(icons.GetItem(i)));
}

// Every item at its record's place: a shortcut at its home, a minimised
// child's icon at its slot (the list view may have moved them meanwhile).
void CVelquinSView::PlaceItems() {
  bool moved = false;
  for (int i = 0; i < GetItemCount(); ++i) {
    const QzICon* r = (const QzICon*)GetItemData(i);
    if (!r) continue;
    POINT at = r->IconState == 2 ? POINT{r->MinLeft, r->MinTop} : POINT{r->Left, r->Top};
    POINT now = {};
    GetItemPosition(i, &now);
    if (now.x != at.x || now.y != at.y) SetItemPosition(i, at), moved = true;
  }
  if (moved) Invalidate();
}

// The application's named image as a bitmap for use, given back after.
BOOL CVelquinSView::WithImage(LPCWSTR image, const std::function<void(HBITMAP, const BITMAP&)>& use) {
  return QzRtWithImage(m_frame->PControl(), m_frame->FrameName(), image, use);
}

void CVelquinSView::LoadRecordImage(QzICon* record, const std::wstring& image) {
  if (image.empty()) return;
  WithImage(image.c_str(), [&](HBITMAP bitmap, const BITMAP& bm) {
    if (!m_images.GetSafeHandle()) {
      m_iconSize = {bm.bmWidth, bm.bmHeight};
      if (m_images.Create(bm.bmWidth, bm.bmHeight, ILC_COLOR32 | ILC_MASK, 0, 255)) {
        AddLinkOverlay();
        SetImageList(&m_images, LVSIL_NORMAL);
        SetImageList(&m_images, LVSIL_SMALL);
      }
    }
    if (!m_images.GetSafeHandle()) return;
    // Images of another size are made the icon size first.
    HBITMAP fitted = (HBITMAP)::CopyImage(bitmap, IMAGE_BITMAP, m_iconSize.cx, m_iconSize.cy, 0);
    record->ImageIndex = ImageList_AddMasked(m_images.GetSafeHandle(), fitted ? fitted : bitmap, RGB(0, 128, 128));
    if (fitted) ::DeleteObject(fitted);
  });
}

// A record whose form did not open: a shortcut's item is back at its place,
// the record made for one window goes.
void CVelquinSView::GiveBackRecord(QzICon* record) {
  if (!record || record->ChildWindow) return;
  if (KindOf(record) == 2) {
    m_frame->Records().icons.Remove(record);
    delete record;
    return;
  }
  record->IconState = 1;
  if (FindRecordItem(record) >= 0) return;
  const int item = InsertRecordItem(GetItemCount(), record, L"");
  SetItemPosition(item, CPoint(record->Left, record->Top));
}

int CVelquinSView::FindRecordItem(const QzICon* record) const {
  LVFINDINFOW find = {};
  find.flags = LVFI_PARAM;
  find.lParam = (LPARAM)record;
  return FindItem(&find);
}

int CVelquinSView::InsertRecordItem(int index, QzICon* record, LPCWSTR text) {
  const std::wstring label = text && *text ? std::wstring(text) : record->Text;
  const int item = InsertItem(LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE, index, label.c_str(), 0, 0, record->ImageIndex,
                              (LPARAM)record);
  MarkLinkItem(item, record);
  if (item >= 0 && m_reportMode == 1) {
    SetItemText(item, 1, record->Description.c_str());
    SetItemText(item, 2, record->IconState == 2 ? L"Min" : L"");
  }
  return item;
}

QzICon* CVelquinSView::NewIconRecord(const QzICon* source) {
  QzICon* r = new QzICon;
  if (source) *r = *source;
  else r->Color = m_frame->Definition().shortcuts.Color, r->BKColor = m_frame->Definition().shortcuts.BKColor;
  r->ChildWindow = nullptr;
  r->Instance = 2;
  r->IconState = 0;
  r->MinLeft = r->MinTop = 0;
  r->MovedByHand = 0;
  r->Index = m_frame->Records().icons.Add(r) + 1;
  return r;
}

const QzForm* CVelquinSView::FormOf(const QzICon* record) const {
  return record ? m_frame->Records().forms.FindById(record->Form) : nullptr;
}

Qz_ChildDialog* CVelquinSView::ChildAt(int index) const {
  QzChild* c = m_children.GetItem(index);
  return c && ::IsWindow(c->Window) ? (Qz_ChildDialog*)CWnd::FromHandlePermanent(c->Window) : nullptr;
}

void CVelquinSView::SetCaptions(BOOL shown) {
  for (int i = 0; i < ChildCount(); ++i) {
    Qz_ChildDialog* c = ChildAt(i);
    if (!c) continue;
    const DWORD own = c->GetStyle() & WS_CAPTION;
    if (shown && own != WS_CAPTION) {
      m_lentCaptions.emplace_back(c->m_hWnd, own);
      c->ModifyStyle(0, WS_CAPTION, SWP_FRAMECHANGED);
    } else if (!shown && own == WS_CAPTION && !c->Form().TitleBar) {
      DWORD back = 0;  // the border the child had before the caption was lent
      for (const auto& lent : m_lentCaptions)
        if (lent.first == c->m_hWnd) back = lent.second;
      c->ModifyStyle(WS_CAPTION, back, SWP_FRAMECHANGED);
    }
  }
  if (!shown) m_lentCaptions.clear();
}

bool CVelquinSView::IsChild(HWND window) const { return window && m_children.FindByWindow(window) && ::IsWindow(window); }

Qz_ChildDialog* CVelquinSView::ChildOf(HWND window) const {
  return IsChild(window) ? (Qz_ChildDialog*)CWnd::FromHandlePermanent(window) : nullptr;
}

Qz_ChildDialog* CVelquinSView::GetActiveChild() const { return ChildOf(m_active); }

std::vector<HWND> CVelquinSView::ChildrenInZOrder() const {
  std::vector<HWND> order;
  for (HWND w = ::GetWindow(m_hWnd, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
    if (IsChild(w)) order.push_back(w);
  return order;
}

// The outer rectangle of a child for its form: the form's size with the
// child's frame, or the next cascade size for a form without one.
CRect CVelquinSView::ChildRectFor(const QzForm& form, Qz_ChildDialog& child) {
  const int width = form.Right - form.Left, height = form.Bottom - form.Top;
  CRect client;
  GetClientRect(&client);
  CSize size;
  if (width < 1 && height < 1) {
    const SIZE step = {::GetSystemMetrics(SM_CXFRAME) + ::GetSystemMetrics(SM_CXVSCROLL),
                       ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION)};
    m_cascade = SimulatorNextCascade(m_cascade, client, step);
    size = m_cascade.Size();
  } else {
    CRect outer(0, 0, width, height);
    ::AdjustWindowRectEx(&outer, child.GetStyle(), FALSE, child.GetExStyle());
    outer.bottom += child.StatusBarHeight();
    size = outer.Size();
  }
  CPoint at(form.Left, form.Top);
  if (form.Left == -1 || form.Top == -1) {
    CRect area;
    GetWindowRect(&area);
    POINT centred = SimulatorCentre(SIZE{size.cx, size.cy}, area);
    ScreenToClient(&centred);
    if (form.Left == -1) at.x = centred.x;
    if (form.Top == -1) at.y = centred.y;
  }
  return CRect(at, size);
}

LRESULT CVelquinSView::OnOpenForm(WPARAM iconParam, LPARAM formParam) {
  QzICon* icon = (QzICon*)iconParam;
  const QzForm* given = (const QzForm*)formParam;
  const QzForm* form = given ? given : FormOf(icon);
  if (!form) {
    GiveBackRecord(icon);
    return -1;
  }
  Qz_ChildDialog* child = new Qz_ChildDialog(m_frame, this);
  if (!child->Create(CRect(0, 0, 100, 100))) {
    delete child;
    return -1;
  }
  QzChild* record = new QzChild;
  record->Window = child->m_hWnd;
  m_children.Add(record);
  if (icon) icon->ChildWindow = child->m_hWnd;
  Qz_ChildDialog* active = GetActiveChild();
  int style = form->OpenStyle;
  if (active && active->WindowState() == 1) style = 1;
  else if (style == 3) child->SetFixed(TRUE);
  child->m_openState = style;
  if (!child->ApplyForm(icon, *form)) {
    // Closed as any child is: a shortcut's item comes back, the record of
    // one opened window goes.
    child->SendMessage(WM_CLOSE);
    return -1;
  }
  const CRect rect = ChildRectFor(*form, *child);
  WINDOWPLACEMENT wp = {sizeof wp};
  wp.showCmd = SW_HIDE;
  wp.rcNormalPosition = rect;
  wp.ptMaxPosition = CPoint(-::GetSystemMetrics(SM_CXFRAME), -::GetSystemMetrics(SM_CYFRAME));
  child->SetWindowPlacement(&wp);
  if (style == 0) {
    child->SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
    child->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (style == 1) {
    child->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    if (child->WindowState() != 1) child->ShowWindow(SW_MAXIMIZE);
    ActivateChild(child, FALSE);
  } else {
    child->ShowWindow(SW_SHOW);
    ActivateChild(child, FALSE);
  }
  return (LRESULT)(LONG_PTR)child->Control().m_hWnd;
}

Qz_ChildDialog* CVelquinSView::ActivateChild(Qz_ChildDialog* child, BOOL click) {
  Qz_ChildDialog* previous = GetActiveChild();
  if (!child || !IsChild(child->m_hWnd)) {
    if (previous) previous->SendMessage(WM_NCACTIVATE, FALSE);
    m_active = nullptr;
    m_frame->UpdateFrameCaption(m_frame->StoredTitle(), 1);  // no child's title any more
    m_frame->ShowFrameMenu();                                 // nor its menu
    return previous;
  }
  if (previous == child) return previous;
  const BOOL maximised = previous && previous->WindowState() == 1;
  if (previous) {
    previous->SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), (LPARAM)child->m_hWnd);
    previous->SendMessage(WM_NCACTIVATE, FALSE);
  }
  m_active = child->m_hWnd;
  if (child->WindowState() == 0) {
    child->SendMessage(WM_SYSCOMMAND, maximised ? SC_MAXIMIZE : SC_RESTORE, 0);
    if (QzICon* r = child->IconRecord())
      if (r->IconState == 2) {
        DeleteItem(FindRecordItem(r));
        r->IconState = 0;
      }
  } else if (maximised && child->WindowState() != 1) {
    child->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  }
  child->SendMessage(WM_NCACTIVATE, TRUE);
  child->SendMessage(WM_ACTIVATE, MAKEWPARAM(click ? WA_CLICKACTIVE : WA_ACTIVE, 0), (LPARAM)child->m_hWnd);
  child->BringWindowToTop();
  HWND focus = ::GetFocus();
  if (!focus || (focus != child->m_hWnd && !::IsChild(child->m_hWnd, focus))) child->SetFocus();
  CString title;
  child->GetWindowText(title);
  m_frame->UpdateFrameCaption(title, 0);
  child->FormMenu().ShowOnBar(m_frame);
  return previous;
}

void CVelquinSView::ActivateWindow(HWND window) {
  Qz_ChildDialog* active = GetActiveChild();
  Qz_ChildDialog* target = ChildOf(window);
  if (!active || !target) return;
  if (active->WindowState() == 1 && target->WindowState() != 1) target->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ActivateChild(target, FALSE);
}

void CVelquinSView::OpenShortcut(QzICon* record) {
  if (!record) return;
  if (record->ChildWindow && ::IsWindow(record->ChildWindow)) {
    if (record->IconState == 2) {
      DeleteItem(FindRecordItem(record));
      record->IconState = 0;
    }
    ActivateChild(ChildOf(record->ChildWindow), FALSE);
    return;
  }
  QzICon* target = record;
  if (KindOf(record) == 0) {
    target = NewIconRecord(record);
  } else if (KindOf(record) == 1) {
    DeleteItem(FindRecordItem(record));
  }
  // A form that did not open has given its record back (or deleted it).
  if (SendMessage(WM_VIEW_OPEN_FORM, (WPARAM)target, 0) == -1) return;
  if (target->IconState != 2) target->IconState = 0;
}

std::vector<SimulatorMinimisedIcon> CVelquinSView::PlacedIcons() const {
  std::vector<SimulatorMinimisedIcon> placed;
  QzIConList& icons = m_frame->Records().icons;
  for (int i = 0; i < icons.GetCount(); ++i) {
    const QzICon* r = icons.GetItem(i);
    if (!r->MinLeft && !r->MinTop) continue;
    SimulatorMinimisedIcon p;
    p.at = {r->MinLeft, r->MinTop};
    p.movedByHand = r->MovedByHand != 0;
    p.singleShortcut = KindOf(r) == 1;
    placed.push_back(p);
  }
  return placed;
}

LRESULT CVelquinSView::OnChildIcon(WPARAM window, LPARAM closing) {
  CRect client;
  GetClientRect(&client);
  QzICon* r = m_frame->Records().icons.FindByWindow((HWND)window);
  if (!r) return 0;
  const int item = FindRecordItem(r);
  if (closing) {
    if (item >= 0 && r->IconState == 2) DeleteItem(item);
    r->IconState = 1;
    if (KindOf(r) == 1) {
      const int back = InsertRecordItem(GetItemCount(), r, L"");
      SetItemPosition(back, CPoint(r->Left, r->Top));
      r->ChildWindow = nullptr;
    }
    return 0;
  }
  r->IconState = 2;
  if (!r->MinLeft && !r->MinTop) {
    const POINT slot = m_slots.Take(client, PlacedIcons(), client.Height() != m_lastClient.Height());
    r->MinLeft = slot.x, r->MinTop = slot.y;
  }
  wchar_t text[257] = {};
  ::GetWindowTextW((HWND)window, text, 256);
  if (item >= 0) DeleteItem(item);
  const int shown = InsertRecordItem(GetItemCount(), r, text);
  SetItemPosition(shown, CPoint(r->MinLeft, r->MinTop));
  Invalidate();
  return 0;
}

LRESULT CVelquinSView::OnChildClosed(WPARAM childParam, LPARAM) {
  Qz_ChildDialog* closing = (Qz_ChildDialog*)childParam;
  if (!closing) return 0;
  if (QzChild* c = m_children.FindByWindow(closing->m_hWnd)) {
    m_children.Remove(c);
    delete c;
  }
  if (QzICon* r = closing->IconRecord())
    if (KindOf(r) == 2) {
      const int item = FindRecordItem(r);
      if (item >= 0) DeleteItem(item);
      m_frame->Records().icons.Remove(r);
      delete r;
    }
  if (m_active == closing->m_hWnd) m_active = nullptr;
  // The next child: the one below in z-order, else the first left.
  Qz_ChildDialog* next = nullptr;
  for (HWND w = ::GetWindow(closing->m_hWnd, GW_HWNDNEXT); w && !next; w = ::GetWindow(w, GW_HWNDNEXT))
    next = ChildOf(w);
  if (!next) next = ChildAt(0);
  if (next && next->WindowState() != 0) {
    ActivateChild(next, FALSE);
  } else {
    // An icon is not made active: the frame's own menu and title.
    if (!next) m_frame->UpdateFrameCaption(m_frame->StoredTitle(), 1);
    m_frame->ShowFrameMenu();
  }
  return 0;
}

LRESULT CVelquinSView::OnRestoreOthers(WPARAM window, LPARAM) {
  for (HWND w : ChildrenInZOrder()) {
    if (w == (HWND)window || QzWindowStateOf(w) != 1) continue;
    const BOOL hidden = !::IsWindowVisible(w);
    ::SendMessageW(w, WM_SETREDRAW, FALSE, 0);
    // The place it had before it was maximised: read while it still is,
    // as the placement of a window that is not becomes its current rectangle.
    WINDOWPLACEMENT wp = {sizeof wp};
    ::GetWindowPlacement(w, &wp);
    ::SetWindowLongW(w, GWL_STYLE, ::GetWindowLongW(w, GWL_STYLE) & ~WS_MAXIMIZE);
    const RECT& n = wp.rcNormalPosition;
    ::SetWindowPos(w, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top,
                   SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ::SendMessageW(w, WM_SETREDRAW, TRUE, 0);
    if (hidden && ::IsWindowVisible(w)) ::ShowWindow(w, SW_HIDE);
    break;
  }
  return 0;
}

// The active child goes to an icon: the next window below it takes the
// activation, unless that one is minimised too.
LRESULT CVelquinSView::OnChildMinimizing(WPARAM childParam, LPARAM) {
  Qz_ChildDialog* child = (Qz_ChildDialog*)childParam;
  if (!child || child->m_hWnd != m_active) return 0;
  Qz_ChildDialog* next = nullptr;
  for (HWND w = ::GetWindow(child->m_hWnd, GW_HWNDNEXT); w && !next; w = ::GetWindow(w, GW_HWNDNEXT))
    if (Qz_ChildDialog* c = ChildOf(w))
      if (c->IsWindowVisible()) next = c;
  if (next && next->WindowState() != 0) ActivateChild(next, FALSE);
  else ActivateChild(nullptr, FALSE);
  return 0;
}

BOOL CVelquinSView::CanCloseAll() {
  for (int i = m_children.GetCount() - 1; i >= 0; --i)
    if (Qz_ChildDialog* c = ChildAt(i))
      if (!c->CanClose()) return FALSE;
  return TRUE;
}

// The item under the point: its icon or label, else its whole cell (an
// item without an image has only its label to hit).
int CVelquinSView::ItemAt(CPoint point) const {
  const int hit = HitTest(point);
  if (hit >= 0) return hit;
  for (int i = 0; i < GetItemCount(); ++i) {
    CRect bounds;
    if (GetItemRect(i, &bounds, LVIR_BOUNDS) && bounds.PtInRect(point)) return i;
  }
  return -1;
}

void CVelquinSView::OnLButtonDblClk(UINT flags, CPoint point) {
  const int item = ItemAt(point);


  if (item < 0) {
    CListCtrl::OnLButtonDblClk(flags, point);
    return;
  }
  OpenShortcut((QzICon*)GetItemData(item));
}

// The application's "OnKeyDown" handler hears every key pressed on the
// view: (0, key, Shift, Ctrl, Alt, repeat count, key flags).
void CVelquinSView::RaiseKeyDown(UINT key, UINT repeat, UINT flags) {
  SAFEARRAY* args = SafeArrayCreateVector(VT_VARIANT, 0, 7);
  if (!args) return;
  const long values[7] = {0,
                          (long)key,
                          (::GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0,
                          (::GetKeyState(VK_CONTROL) & 0x8000) ? 1 : 0,
                          (flags & KF_ALTDOWN) ? 1 : 0,
                          (long)repeat,
                          (long)flags};
  for (LONG i = 0; i < 7; ++i) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = values[i];
    SafeArrayPutElement(args, &i, &v);
  }
  VARIANT array;
  array.vt = VT_ARRAY | VT_VARIANT;
  array.parray = args;
  CWnd& p = m_frame->PControl();
  if (p.m_hWnd)
    p.InvokeHelper(kPRaiseEvent, DISPATCH_METHOD, nullptr, (LPCWSTR)m_frame->FrameName(), L"OnKeyDown", &array);
  SafeArrayDestroy(args);
}

// The system keys keep their default handling (Alt+F4, the menu's keys).
void CVelquinSView::OnSysKeyDown(UINT key, UINT repeat, UINT flags) {
  RaiseKeyDown(key, repeat, flags);
  CListCtrl::OnSysKeyDown(key, repeat, flags);
}

void CVelquinSView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  RaiseKeyDown(key, repeat, flags);
  if (key == VK_RETURN) {
    const int item = GetSelectionMark();
    if (item >= 0) OpenShortcut((QzICon*)GetItemData(item));
    return;
  }
  CListCtrl::OnKeyDown(key, repeat, flags);
}

// Minimised icons follow the bottom edge when the client height changes.
void CVelquinSView::OnSize(UINT type, int cx, int cy) {
  CListCtrl::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  const int delta = client.Height() - m_lastClient.Height();
  const SimulatorIconMetrics m = Metrics();
  QzIConList& icons = m_frame->Records().icons;
  for (int i = 0; delta && i < icons.GetCount(); ++i) {
    QzICon* r = icons.GetItem(i);
    if (!r->MinLeft && !r->MinTop) continue;
    if (client.bottom > r->MinTop + m.icon.cy + 2 * m.lineHeight + 10) {
      if (!(r->MinTop < 1 && delta <= 0)) r->MinTop += delta;
    } else {
      r->MinTop = client.bottom - (m.icon.cy + 2 * m.lineHeight + 10);
    }
    if (!(KindOf(r) == 1 && r->IconState == 1)) {
      const int item = FindRecordItem(r);
      if (item >= 0 && r->IconState == 2) SetItemPosition(item, CPoint(r->MinLeft, r->MinTop));
    }
  }
  m_slots.FollowBottom(delta, client.Height());
  m_lastClient = client;
  PlaceItems();
}

void CVelquinSView::OnDestroy() {
  for (int i = m_children.GetCount() - 1; i >= 0; --i)
    if (Qz_ChildDialog* c = ChildAt(i)) c->DestroyWindow();
  m_children.DeleteAll();
  if (m_labelFont) ::DeleteObject(m_labelFont);
  m_labelFont = nullptr;
  if (m_tip.m_hWnd) m_tip.DestroyWindow();
  CListCtrl::OnDestroy();
}

// Ctrl+Tab (or Ctrl+F6) steps through the children by the z-order.
BOOL CVelquinSView::PreTranslateMessage(MSG* msg) {
  RelayToTooltip(msg);
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, alt = ::GetKeyState(VK_MENU) < 0;
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_TAB || msg->wParam == VK_F6) && ctrl && !alt &&
      m_frame->IsMultiWindowMode() && GetActiveChild()) {
    const std::vector<HWND> order = ChildrenInZOrder();
    const int active = (int)(std::find(order.begin(), order.end(), m_active) - order.begin());
    if (active < (int)order.size()) {
      const int reached = SimulatorCtrlTabStep((int)order.size(), active, m_ctrlTabDepth, ::GetKeyState(VK_SHIFT) < 0);
      if (reached >= 0 && order[reached] != m_active) ActivateChild(ChildOf(order[reached]), FALSE);
    }
    return TRUE;
  }
  if (msg->message == WM_KEYUP && m_ctrlTabDepth >= 2 && !ctrl && m_ctrlTabResets) m_ctrlTabDepth = 1;
  return CListCtrl::PreTranslateMessage(msg);
}

bool SimulatorViewWindows::ChildById(UINT id, HWND& window, std::wstring& caption) {
  if (!m_view || id < kWindowListFirstId) return false;
  Qz_ChildDialog* child = m_view->ChildAt((int)(id - kWindowListFirstId));
  if (!child) return false;
  CString text;
  child->GetWindowText(text);
  window = child->m_hWnd;
  caption = (LPCWSTR)text;
  return true;
}

HWND SimulatorViewWindows::ActiveChild() {
  Qz_ChildDialog* child = m_view ? m_view->GetActiveChild() : nullptr;
  return child ? child->m_hWnd : nullptr;
}

void SimulatorViewWindows::Activate(HWND window) {
  if (!m_view) return;
  for (int i = 0; i < m_view->ChildCount(); ++i)
    if (Qz_ChildDialog* child = m_view->ChildAt(i))
      if (child->m_hWnd == window) m_view->ActivateChild(child, FALSE);
}

void CVelquinSView::ReadBackground() {
  CWnd& p = m_frame->PControl();
  if (!p.m_hWnd) return;
  const CString name = m_frame->FrameName();
  m_bkImage = QzRtFrameAttribute(p, name, L"BKImage");
  m_bkValign = SimulatorBackgroundAlign(QzRtFrameAttribute(p, name, L"BKValign"), true);
  m_bkAlign = SimulatorBackgroundAlign(QzRtFrameAttribute(p, name, L"BKAlign"), false);
  const CString width = QzRtFrameAttribute(p, name, L"BKWidth"), height = QzRtFrameAttribute(p, name, L"BKHeight");
  if (!width.IsEmpty()) m_bkWidth = width;
  if (!height.IsEmpty()) m_bkHeight = height;
}

// The list view of this platform lays out its icons again on its first
// paint after it had none: every item goes back to its record's place
// (a minimised child's icon to its slot at the bottom).
void CVelquinSView::OnPaint() {
  Default();
  if ((GetStyle() & LVS_TYPEMASK) == LVS_ICON) PlaceItems();
}

// An item's label may reach past the rectangle the list view repaints
// for it (at the view's bottom edge, say): a going item has the whole view
// drawn again, so no piece of its label stays behind.
void CVelquinSView::OnDeleteItem(NMHDR*, LRESULT* result) {
  *result = 0;
  Invalidate();
}

// Behind the items: the background colour, and the application's image
// at its place (stretched when its drawn size differs).
BOOL CVelquinSView::OnEraseBkgnd(CDC* dc) {
  if (m_bkImage.IsEmpty() || !DrawBackgroundImage(dc)) return CListCtrl::OnEraseBkgnd(dc);
  return TRUE;
}

BOOL CVelquinSView::DrawBackgroundImage(CDC* dc) {
  return WithImage(m_bkImage, [&](HBITMAP bitmap, const BITMAP& bm) {
    CRect client;
    GetClientRect(&client);
    const CRect at = SimulatorBackgroundRect(client, SIZE{bm.bmWidth, bm.bmHeight}, m_bkWidth, m_bkHeight,
                                             m_bkAlign, m_bkValign);
    CRect clip;
    dc->GetClipBox(&clip);
    const int saved = dc->SaveDC();
    dc->ExcludeClipRect(&at);
    dc->FillSolidRect(&clip, m_frame->BackgroundColour());
    dc->RestoreDC(saved);
    HDC memory = ::CreateCompatibleDC(dc->m_hDC);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    if (at.Width() == bm.bmWidth && at.Height() == bm.bmHeight) {
      ::BitBlt(dc->m_hDC, at.left, at.top, at.Width(), at.Height(), memory, 0, 0, SRCCOPY);
    } else {
      const int mode = ::SetStretchBltMode(dc->m_hDC, HALFTONE);
      ::SetBrushOrgEx(dc->m_hDC, 0, 0, nullptr);
      ::StretchBlt(dc->m_hDC, at.left, at.top, at.Width(), at.Height(), memory, 0, 0, bm.bmWidth, bm.bmHeight,
                   SRCCOPY);
      ::SetStretchBltMode(dc->m_hDC, mode);
    }
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
  });
}

void CVelquinSView::SetLabelFont(const std::wstring& description) {
  if (description.empty()) return;
  Qz_FontInfo info;
  if (!info.SetStr(description.c_str())) return;
  CClientDC dc(this);
  LOGFONTW lf = {};
  info.ToLogFont(&lf, ::GetDeviceCaps(dc.m_hDC, LOGPIXELSY));
  HFONT font = ::CreateFontIndirectW(&lf);
  if (!font) return;
  // The list view measures its labels in its own font: the label font too,
  // or a larger one would be cut off.
  SendMessage(WM_SETFONT, (WPARAM)font, TRUE);
  if (m_labelFont) ::DeleteObject(m_labelFont);
  m_labelFont = font;
  Invalidate();
}

// Each shortcut's label in the label font and its record's colours.
void CVelquinSView::OnCustomDraw(NMHDR* header, LRESULT* result) {
  NMLVCUSTOMDRAW* draw = (NMLVCUSTOMDRAW*)header;
  *result = CDRF_DODEFAULT;
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *result = CDRF_NOTIFYITEMDRAW;
    return;
  }
  if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return;
  const QzICon* record = (const QzICon*)draw->nmcd.lItemlParam;
  if (!record) return;
  if (m_labelFont) ::SelectObject(draw->nmcd.hdc, m_labelFont);
  const DWORD text = GetRGBColor(record->Color), back = GetRGBColor(record->BKColor);
  if (text != 0xFFFFFFFF) draw->clrText = text;
  if (back != 0xFFFFFFFF) draw->clrTextBk = back;
  *result = CDRF_NEWFONT;
}

// Rows of three columns: the title, the description and "Min" for a
// minimised window; the first two sort by a click on their header.
void CVelquinSView::ShowReportDisplay() {
  ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
  CHeaderCtrl* header = GetHeaderCtrl();
  if (header && header->GetItemCount() == 0) {
    CRect client;
    GetClientRect(&client);
    const std::vector<std::wstring> titles = SimulatorReportTitles(m_frame->Definition().shortcuts.HeaderTitle);
    InsertColumn(0, titles[0].c_str(), LVCFMT_LEFT, client.Width() / 3);
    InsertColumn(1, titles[1].c_str(), LVCFMT_LEFT, client.Width() / 3);
    InsertColumn(2, titles[2].c_str(), LVCFMT_LEFT, 900);
  }
  if (header && !m_header.m_hWnd && m_header.SubclassWindow(header->m_hWnd))
    for (int i = 0; i + 1 < m_header.GetItemCount(); ++i) {
      HDITEMW hd = {};
      hd.mask = HDI_FORMAT;
      m_header.GetItem(i, &hd);
      hd.fmt |= HDF_OWNERDRAW;
      m_header.SetItem(i, &hd);
    }
}

namespace {
int CALLBACK CompareRecords(LPARAM a, LPARAM b, LPARAM sort) {
  const QzICon* x = (const QzICon*)a;
  const QzICon* y = (const QzICon*)b;
  const SimulatorReportSort* s = (const SimulatorReportSort*)sort;
  if (!x || !y) return 0;
  const int order = s->column == 0 ? wcscmp(x->Text.c_str(), y->Text.c_str())
                                   : wcscmp(x->Description.c_str(), y->Description.c_str());
  return s->ascending ? order : -order;
}
}  // namespace

void CVelquinSView::OnColumnClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  const NMLISTVIEW* click = (const NMLISTVIEW*)header;
  if (m_reportMode != 1 || !m_sort.Click(click->iSubItem)) return;
  if (m_header.m_hWnd) {
    m_header.m_sortColumn = m_sort.column;
    m_header.m_sortAscending = m_sort.ascending;
    m_header.Invalidate();
  }
  SortItems(CompareRecords, (DWORD_PTR)&m_sort);
}

// Shortcuts and minimised icons can be moved with the mouse (not in the
// report display).
void CVelquinSView::OnBeginDrag(NMHDR* header, LRESULT* result) {
  *result = 0;
  const NMLISTVIEW* drag = (const NMLISTVIEW*)header;
  if (m_reportMode == 1 || drag->iItem < 0) return;
  QzICon* record = (QzICon*)GetItemData(drag->iItem);
  if (!record) return;
  const CPoint at = drag->ptAction;
  const CPoint home = record->IconState == 2 ? CPoint(record->MinLeft, record->MinTop) : CPoint(record->Left, record->Top);
  m_dragRecord = record;
  m_dragHot = at - home;
  SetCapture();
  POINT origin = {};
  m_dragImage = ListView_CreateDragImage(m_hWnd, drag->iItem, &origin);
  if (m_dragImage) {
    ImageList_BeginDrag(m_dragImage, 0, m_dragHot.x + 8, m_dragHot.y);
    ImageList_DragEnter(m_hWnd, at.x, at.y);
  }
}

void CVelquinSView::OnMouseMove(UINT flags, CPoint point) {
  if (m_dragRecord && (flags & MK_LBUTTON)) {
    if (m_dragImage) ImageList_DragMove(point.x, point.y);
    return;
  }
  CListCtrl::OnMouseMove(flags, point);
}

void CVelquinSView::EndItemDrag() {
  m_dragRecord = nullptr;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (m_dragImage) {
    ImageList_DragLeave(m_hWnd);
    ImageList_EndDrag();
    ImageList_Destroy(m_dragImage);
    m_dragImage = nullptr;
  }
}

// The dropped item takes its new place: a shortcut's home, or a minimised
// icon's slot (moved by hand once it left its label's reach).
void CVelquinSView::OnLButtonUp(UINT flags, CPoint point) {
  QzICon* record = m_dragRecord;
  if (!record) {
    CListCtrl::OnLButtonUp(flags, point);
    return;
  }
  EndItemDrag();
  const int item = FindRecordItem(record);
  if (item < 0) return;
  const CPoint to = point - m_dragHot;
  if (record->IconState == 2) {
    CRect label;
    GetItemRect(item, &label, LVIR_LABEL);
    if (abs(to.x - record->MinLeft) > label.Width() || abs(to.y - record->MinTop) > label.Height())
      record->MovedByHand = 1;
    record->MinLeft = to.x, record->MinTop = to.y;
  } else if (!(KindOf(record) == 1 && record->IconState == 0)) {
    record->Left = to.x, record->Top = to.y;
  }
  SetItemPosition(item, to);
  Invalidate();
}

// Another window took the mouse: the drag ends where it began.
void CVelquinSView::OnCaptureChanged(CWnd* other) {
  if (m_dragRecord && (!other || other->m_hWnd != m_hWnd)) EndItemDrag();
  CListCtrl::OnCaptureChanged(other);
}
