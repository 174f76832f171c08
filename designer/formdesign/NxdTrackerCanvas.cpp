// The selection canvas, its trackers and the drawing canvas.
#include <mfclayer.h>

#include "NxdFormDlg.h"

#include "NxdCompList.h"
#include "NxdTrackerCanvas.h"
#include "NxdUndo.h"
#include "NxdEditRouting.h"

#include <imm.h>
#include <string>
#include <tk/commandbars.h>
#include <tk/core.h>

namespace {

const int kMargin = NXD_CANVAS_MARGIN;
const int kClampInset = 5;  // a container's client area, shrunk on every side
const int kEraseOneByOne = 32;  // above this many trackers the surface paints whole

// Turns form coordinates into canvas coordinates: the canvas starts one margin to the left of and
// above the form. The way back is to subtract kMargin, as the mouse handlers do.
CRect PlusMargin(const RECT& r)
{
  CRect c(r);
  c.OffsetRect(kMargin, kMargin);
  return c;
}

// A null entry gives the empty rectangle, so an unattached tracker has no extent.
CRect EntryCanvasRect(const Qz_NxdCompItem* e)
{
  return e ? PlusMargin(e->GetDesignRect()) : CRect(0, 0, 0, 0);
}

int IsContainerType(const Qz_ComponentWrapper* w)
{
  if (!w) return 0;
  const Qz_WString& t = w->GetType();
  return t.CompareNoCase(L"qzDiv") == 0 || t.CompareNoCase(L"qzPopupDiv") == 0 || t.CompareNoCase(L"qzTab") == 0 ||
         t.CompareNoCase(L"qzMultiLineTab") == 0;
}

int IsTabType(const Qz_ComponentWrapper* w)
{
  return w && (w->GetType().CompareNoCase(L"qzTab") == 0 || w->GetType().CompareNoCase(L"qzMultiLineTab") == 0);
}

// The high bit of GetKeyState tells whether the key was down when the message being handled was
// made.
int KeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

Qz_WString Format2(const wchar_t* fmt, int a, int b)
{
  wchar_t buf[64];
  swprintf(buf, 64, fmt, a, b);
  return Qz_WString(buf);
}

int StyleOf(const Qz_ComponentWrapper* w)
{
  Qz_Component* c = w ? w->GetComponent() : nullptr;
  return c ? c->GetComponentStyle() : 0;
}

int ObjectTypeOf(Qz_Component* c) { return c ? c->GetObjType() : 0; }

// The text of a property of a component; 0 when it cannot be read.
int ReadTextProperty(Qz_Component* c, const wchar_t* name, Qz_WString& out)
{
  Qz_Variant v;
  if (!c || c->GetProperty(name, nullptr, v) != 0) return 0;
  out = v.ToString();
  return 1;
}

// One row of the in-place type table.
struct InPlaceRow {
  const wchar_t* type;
  int code;   // -1 none; 0 or 2 Text; 1 Mask; 3 Value
  int group;  // -1: no default event
  const wchar_t* event;
};

// A row's position here is also its index into g_cachedPrototype, whose size is taken from this
// table, so both stay in step when rows are added.
const InPlaceRow kInPlace[] = {
    {L"Button", 0, 0, L"OnClick"},       {L"CheckBox", 0, 0, L"OnClick"},     {L"Image", 2, 0, L"OnClick"},
    {L"TreeView ", -1, 0, L"OnClick"},   {L"Static", 0, -1, nullptr},         {L"Edit", 0, 1, L"OnChanged"},
    {L"MaskEdit", 1, 1, L"OnChanged"},   {L"Radio", -1, 1, L"OnChanged"},     {L"List", -1, 1, L"OnChanged"},
    {L"Calendar", 3, 1, L"OnChanged"},   {L"Spin", 0, 2, L"OnClieckUpDown"},  {L"Grid", -1, 3, nullptr},
    {L"Tab", -1, 3, nullptr},            {L"Div", -1, 3, nullptr},            {L"ComboBox", -1, 3, nullptr},
    {L"TextArea", -1, 4, nullptr},       {L"Shape", -1, 5, nullptr},          {L"Pie", -1, 5, nullptr},
    {L"Progressbar", -1, 5, nullptr},    {L"File", -1, 7, nullptr},           {L"File Dialog", -1, 6, nullptr},
};

// The prototypes found by the first double click on a type, kept for the
// program's life.
Qz_WString g_cachedPrototype[sizeof(kInPlace) / sizeof(kInPlace[0])];

int FindInPlaceRow(const wchar_t* typeName)
{
  if (!typeName) return -1;
  for (int i = 0; i < (int)(sizeof(kInPlace) / sizeof(kInPlace[0])); i++) {
    if (_wcsicmp(kInPlace[i].type, typeName) == 0) return i;
  }
  return -1;
}

}  // namespace

// Two negative answers: -1 for a listed type without in-place editing, such as Grid, and -2 for a
// type not in the table. Callers test for >= 0, which rules out both. The comparison ignores case.
int NxdInPlaceCode(const wchar_t* typeName)
{
  int row = FindInPlaceRow(typeName);
  return row < 0 ? -2 : kInPlace[row].code;
}

const wchar_t* NxdInPlaceProperty(int code)
{
  switch (code) {
    case 0:
    case 2: return L"Text";
    case 1: return L"Mask";
    case 3: return L"Value";
  }
  return nullptr;
}

// The group is handed out even when there is no event: Grid gives group 3 and null, Static gives
// -1 and null, and so does a type not in the table.
const wchar_t* NxdDefaultEvent(const wchar_t* typeName, int* group)
{
  int row = FindInPlaceRow(typeName);
  if (group) *group = row < 0 ? -1 : kInPlace[row].group;
  if (row < 0 || kInPlace[row].group == -1) return nullptr;
  const wchar_t* e = kInPlace[row].event;
  return e && *e ? e : nullptr;
}

// ---------------------------------------------------------------------------
// CTracker
// ---------------------------------------------------------------------------

CTracker::CTracker()
    : m_nGridStep(8),
      m_rectLastAdjust(0, 0, 0, 0),
      m_pView(nullptr),
      m_pGroup(nullptr),
      m_pGroupDC(nullptr),
      m_bCancelled(FALSE),
      m_nAutoScrollTimer(0),
      m_bCursorOutside(FALSE),
      m_rectAutoScroll(0, 0, 0, 0),
      m_pComponent(nullptr),
      m_pEntry(nullptr),
      m_pCanvas(nullptr),
      m_nTrackHandle(-1),
      m_bGroupShown(FALSE),
      m_rectGroupShown(0, 0, 0, 0)
{
  m_sizeMin = CSize(3, 3);
  m_nHandleSize = 5;
  m_nStyle = resizeOutside;
}

CTracker::~CTracker() {}

// The form gets an entry but no component. Code that tests m_pComponent therefore leaves out the
// form as well as the empty tracker.
void CTracker::Attach(Qz_NxdCompItem* entry)
{
  m_pEntry = entry;
  m_pComponent = entry && entry->Kind == NXD_OBJ_COMPONENT ? entry->GetWrapper() : nullptr;
}

// The primary tracker shows sizing handles outside its rectangle, the others of a group a dotted
// line. The style also decides how far GetTrueRect reaches, so erase a tracker before changing it.
void CTracker::SetPrimary(BOOL primary) { m_nStyle = primary ? resizeOutside : dottedLine; }

// Forgets the object but keeps the view, the canvas and the grid step, so the same tracker can be
// attached again.
void CTracker::Clear()
{
  m_pEntry = nullptr;
  m_pComponent = nullptr;
  m_rect.SetRectEmpty();
  m_nStyle = resizeOutside;
  m_nHandleSize = 5;
  m_pGroup = nullptr;
  m_pGroupDC = nullptr;
  m_rectLastAdjust.SetRectEmpty();
}

// Both rectangles are set together, so the next drag starts its comparison in OnChangedRect from
// the object's real place.
void CTracker::TakeEntryRect()
{
  m_rect = EntryCanvasRect(m_pEntry);
  m_rectLastAdjust = m_rect;
}

int CTracker::IsForm() const { return m_pEntry && m_pEntry->Kind == NXD_OBJ_FORM; }

INxdCanvasHost* CTracker::Host() const { return m_pCanvas ? m_pCanvas->GetHost() : nullptr; }

// How far v lies from the nearest grid line, counted from the margin; the caller subtracts it.
// With step 8, an offset of 13 leaves 5, which is at least 4 and becomes -3, so it snaps to 16; an
// offset of 10 leaves 2 and snaps to 8. Steps of 1 or less mean no grid.
int CTracker::GridOffset(int v, int step)
{
  if (step <= 1) return 0;
  int d = (v - kMargin) % step;  // the remainder keeps the sign of v - 8
  if (d >= step / 2) d -= step;
  return d;
}

// Snaps just the edges that the dragged handle moves, so the opposite edges stay where they are
// even when they lie off the grid. The form has no component and is left unsnapped.
void CTracker::SnapToGrid(int handle, LPRECT rect)
{
  if (!m_pComponent || m_nGridStep <= 1) return;
  INxdCanvasHost* host = Host();
  if (host && !host->GetFitToGrid()) return;
  int snapLeft = 0, snapTop = 0, snapRight = 0, snapBottom = 0;
  switch (handle) {
    case hitTopLeft: snapTop = snapLeft = 1; break;
    case hitTopRight: snapTop = snapRight = 1; break;
    case hitBottomRight: snapBottom = snapRight = 1; break;
    case hitBottomLeft: snapBottom = snapLeft = 1; break;
    case hitTop: snapTop = 1; break;
    case hitRight: snapRight = 1; break;
    case hitBottom: snapBottom = 1; break;
    case hitLeft: snapLeft = 1; break;
    // A move shifts the whole rectangle by the offsets of its left and top edges, which keeps the
    // size. The clamp comes after the snap, so its correction may leave the grid.
    case hitMiddle: {
      ::OffsetRect(rect, -GridOffset(rect->left, m_nGridStep), -GridOffset(rect->top, m_nGridStep));
      ClampToParent(m_pEntry, rect);
      return;
    }
    default: return;
  }
  if (snapLeft) rect->left -= GridOffset(rect->left, m_nGridStep);
  if (snapTop) rect->top -= GridOffset(rect->top, m_nGridStep);
  if (snapRight) rect->right -= GridOffset(rect->right, m_nGridStep);
  if (snapBottom) rect->bottom -= GridOffset(rect->bottom, m_nGridStep);
}

// Acts only when the rectangle lies wholly beyond one side of the inset client area, and then
// shifts it until its near edge touches that side. With the area's left at 100, a rectangle from
// 60 to 90 moves by 10 to 70..100. One that still overlaps stays, and the size does not change.
// Entries without a parent are not clamped.
void CTracker::ClampToParent(Qz_NxdCompItem* entry, LPRECT rect)
{
  if (!m_pView || !entry || !entry->Parent) return;
  // The container's client area in canvas coordinates, like the rectangle.
  CRect c = PlusMargin(entry->GetContainerClientRect());
  c.DeflateRect(kClampInset, kClampInset);
  if (rect->left < c.left && rect->right < c.left) {
    ::OffsetRect(rect, c.left - rect->right, 0);
  } else if (rect->left > c.right && rect->right > c.right) {
    ::OffsetRect(rect, c.right - rect->left, 0);
  }
  if (rect->top < c.top && rect->bottom < c.top) {
    ::OffsetRect(rect, 0, c.top - rect->bottom);
  } else if (rect->top > c.bottom && rect->bottom > c.bottom) {
    ::OffsetRect(rect, 0, c.bottom - rect->top);
  }
}

namespace {

// What waits to be painted under the canvas paints before the loop draws
// its outlines: a later paint would cover them.
void PaintPending(CWnd* wnd)
{
  if (!wnd || !wnd->m_hWnd) return;
  // Updating from the parent down also paints the siblings beneath the canvas. Without
  // RDW_INVALIDATE this paints just what is already waiting.
  HWND parent = ::GetParent(wnd->m_hWnd);
  ::RedrawWindow(parent ? parent : wnd->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

}  // namespace

// The adjusted rectangle is remembered for OnChangedRect, which uses it to tell whether a mouse
// move changed anything after snapping.
void CTracker::AdjustRect(int handle, LPRECT rect)
{
  SnapToGrid(handle, rect);
  if (CRect(*rect) == m_rectLastAdjust) return;
  m_rectLastAdjust = *rect;
}

// Draws the outlines of the group's other components, shifted as far as the dragged one has gone
// from its stored place: from (40,40) to (56,48) gives each of them 16 and 8. DrawFocusRect works
// by XOR, so a second call with the same rectangle takes the outlines away. It needs m_pGroupDC,
// which PlainClick sets for a group drag.
void CTracker::DrawGroupOutlines(const CRect& dragged)
{
  if (!m_pGroup || !m_pComponent || !m_pGroupDC || !m_pEntry) return;
  CRect own = EntryCanvasRect(m_pEntry);
  CRect r = dragged;
  r.NormalizeRect();
  int dx = r.left - own.left, dy = r.top - own.top;
  for (int i = 0; i < m_pGroup->Count(); i++) {
    CTracker* t = (CTracker*)m_pGroup->GetItem(i);
    if (!t || t == this || !t->m_pComponent || !t->m_pEntry) continue;
    CRect o = EntryCanvasRect(t->m_pEntry);
    o.OffsetRect(dx, dy);
    ::DrawFocusRect(m_pGroupDC->GetSafeHdc(), &o);
  }
}

void CTracker::OnChangedRect(const CRect& rectOld)
{
  // A mouse move that snaps back onto the previous rectangle needs no new status text and no
  // redrawn outlines.
  if (m_rectLastAdjust == rectOld) return;
  if (m_pView) ClampToParent(m_pEntry, &m_rect);
  INxdCanvasHost* host = Host();
  if (host) {
    CRect r = m_rect;
    r.NormalizeRect();
    int x = r.left - kMargin, y = r.top - kMargin;
    // The position shown is relative to the container: first the margin comes off, then the origin
    // of the container's client area. An object directly on the form loses the margin alone.
    if (m_pEntry && m_pEntry->Parent) {
      RECT c = m_pEntry->GetContainerClientRect();
      x -= c.left;
      y -= c.top;
    }
    host->SetStatusPane(1, Format2(L"%d x %d", x, y));
    host->SetStatusPane(2, Format2(L"%d x %d", r.Width(), r.Height()));
  }
  // The group's outlines follow the drag.
  if (m_pGroup && m_pGroupDC) {
    // The old outlines must be removed with exactly the rectangle they were drawn with, hence the
    // stored copy. Any other rectangle would leave XOR traces behind.
    if (m_bGroupShown) DrawGroupOutlines(m_rectGroupShown);
    m_bGroupShown = FALSE;
    if (IsTrackingShown()) {
      DrawGroupOutlines(m_rect);
      m_rectGroupShown = m_rect;
      m_bGroupShown = TRUE;
    }
  }
}

BOOL CTracker::OnTrackMessage(MSG& msg)
{
  // The auto-scroll timer runs on the canvas window, and its ticks are picked out here while the
  // tracking loop runs. They do not reach the canvas's own OnTimer from this path.
  if (msg.message == WM_TIMER && msg.wParam == NXD_TIMER_AUTOSCROLL && m_pCanvas && msg.hwnd == m_pCanvas->m_hWnd) {
    AutoScroll();
    return TRUE;
  }
  return FALSE;
}

// While the cursor is outside the page the form is scrolled and repainted, so the outlines are
// held back.
BOOL CTracker::IsTrackingShown() const { return !m_bCursorOutside; }

// Runs one drag from press to release. The answer is whether the rectangle changed; the new place
// is left in m_rect and the object itself is not touched, which is the work of MoveSelection or
// ResizeComponent. m_bCancelled tells afterwards whether Escape ended the drag.
BOOL CTracker::Track(CWnd* wnd, CPoint point, BOOL allowInvert, CWnd* clipTo)
{
  m_bCancelled = FALSE;
  int hit = HitTest(point);
  if (hit < 0) return FALSE;
  hit = NormalizeHit(hit);
  // The form's top left corner is fixed, so it can be sized by its right and bottom handles but
  // not moved.
  if (IsForm() && hit != hitBottomRight && hit != hitRight && hit != hitBottom) return FALSE;
  m_bAllowInvert = allowInvert;
  m_nTrackHandle = hit;
  m_bCursorOutside = FALSE;
  m_bGroupShown = FALSE;
  // Remembered once, because SetTimer and KillTimer must name the same window.
  HWND timerWnd = m_pCanvas ? m_pCanvas->m_hWnd : wnd->m_hWnd;
  m_nAutoScrollTimer = ::SetTimer(timerWnd, NXD_TIMER_AUTOSCROLL, 10, nullptr);
  PaintPending(wnd);
  BOOL changed = TrackHandle(hit, wnd, point, clipTo);
  ::KillTimer(timerWnd, NXD_TIMER_AUTOSCROLL);
  m_nAutoScrollTimer = 0;
  m_bCancelled = GetLastTrackEnd() == trackEscape;
  // The last group outlines are still on the screen when the loop ends; drawing them once more
  // removes them.
  if (m_bGroupShown) DrawGroupOutlines(m_rectGroupShown);
  m_bGroupShown = FALSE;
  m_bCursorOutside = FALSE;
  m_nTrackHandle = -1;
  return changed;
}

// Pulls a free rectangle into m_rect. Unlike Track it starts no auto-scroll timer. Callers must
// look at m_bCancelled before they use the band.
BOOL CTracker::TrackRubberBand(CWnd* wnd, CPoint point)
{
  m_bCancelled = FALSE;
  m_bCursorOutside = FALSE;
  m_nTrackHandle = hitBottomRight;
  PaintPending(wnd);
  BOOL changed = CRectTracker::TrackRubberBand(wnd, point, TRUE);
  m_bCancelled = GetLastTrackEnd() == trackEscape;
  m_nTrackHandle = -1;
  return changed;
}

// FALSE means the cursor was not set and the canvas falls back to its default. For the form that
// includes the handles that cannot be dragged.
BOOL CTracker::UpdateCursor(CWnd* wnd, UINT hitTest)
{
  if (hitTest != HTCLIENT || !wnd) return FALSE;
  if (IsForm()) {
    POINT p{};
    ::GetCursorPos(&p);
    ::ScreenToClient(wnd->m_hWnd, &p);
    int hit = NormalizeHit(HitTest(p));
    if (hit != hitBottomRight && hit != hitRight && hit != hitBottom) return FALSE;
  }
  return SetCursor(wnd, hitTest);
}

// One tick of scrolling while a drag has left the page window. Inside the page it just notes that
// the cursor is back. Outside, it works out where the dragged edges would be, grows the canvas if
// they pass the form's client area, and scrolls toward the cursor.
void CTracker::AutoScroll()
{
  Qz_NxdFormDlg* page = m_pCanvas ? m_pCanvas->m_pPage : nullptr;
  if (!page || !page->m_hWnd) return;
  POINT cur{};
  ::GetCursorPos(&cur);
  RECT pageRect{};
  ::GetWindowRect(page->m_hWnd, &pageRect);
  BOOL outside = !::PtInRect(&pageRect, cur);
  HWND form = page->GetMainForm().GetHandle();
  // On crossing the page's border, either way, the form repaints in full, which clears what the
  // drag had drawn on it.
  if (outside != m_bCursorOutside && form) {
    ::RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  m_bCursorOutside = outside;
  if (!outside || !form) return;
  RECT fr{};
  ::GetWindowRect(form, &fr);
  CRect a = m_rect;
  int h = m_nTrackHandle;
  // Screen coordinates become canvas coordinates: relative to the form window, plus the margin.
  // Only edges belonging to the tracked handle take them, so a move by the middle leaves the
  // rectangle as it is.
  int y = cur.y - fr.top + kMargin, x = cur.x - fr.left + kMargin;
  if (h == hitTopLeft || h == hitTopRight || h == hitTop) a.top = y;
  if (h == hitTopLeft || h == hitBottomLeft || h == hitLeft) a.left = x;
  if (h == hitBottomRight || h == hitBottomLeft || h == hitBottom) a.bottom = y;
  if (h == hitTopRight || h == hitBottomRight || h == hitRight) a.right = x;
  m_rectAutoScroll = a;
  RECT client{};
  ::GetClientRect(form, &client);
  if (a.right > client.right) page->GrowCanvas(a.right - client.right, 0, 8);
  if (a.bottom > client.bottom) page->GrowCanvas(0, a.bottom - client.bottom, 8);
  ::GetCursorPos(&cur);
  ::GetWindowRect(page->m_hWnd, &pageRect);
  // Cursor and page rectangle were read again because growing the canvas may take time or shift
  // things. The distance is how far the cursor is outside: 12 pixels left of the page passes -12,
  // so pulling further away asks for a longer scroll.
  if (cur.x < pageRect.left) page->ScrollBy(cur.x - pageRect.left, 0, 8);
  else if (cur.x > pageRect.right) page->ScrollBy(cur.x - pageRect.right, 0, 8);
  if (cur.y < pageRect.top) page->ScrollBy(0, cur.y - pageRect.top, 8);
  else if (cur.y > pageRect.bottom) page->ScrollBy(0, cur.y - pageRect.bottom, 8);
}

// ---------------------------------------------------------------------------
// Qz_TrackerCanvas: trackers
// ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(Qz_TrackerCanvas, CWnd)
BEGIN_MESSAGE_MAP(Qz_TrackerCanvas, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_RBUTTONDOWN()
  ON_WM_CONTEXTMENU()
  ON_WM_MOUSEWHEEL()
  ON_WM_KEYDOWN()
  ON_WM_TIMER()
  ON_WM_PAINT()
END_MESSAGE_MAP()

Qz_TrackerCanvas::Qz_TrackerCanvas()
    : m_pView(nullptr),
      m_pPage(nullptr),
      m_pPrimary(nullptr),
      m_pInteraction(nullptr),
      m_pInteractionEntry(nullptr),
      m_pEdit(nullptr),
      m_bEditing(FALSE),
      m_nClickTimer(0),
      m_nClickTicks(0),
      m_pEditedComponent(nullptr),
      m_bEditAttempted(FALSE)
{
}

// The canvas owns its trackers; the list holds bare pointers, so they are deleted before it is
// emptied.
Qz_TrackerCanvas::~Qz_TrackerCanvas()
{
  for (int i = 0; i < m_trackers.Count(); i++) delete GetTracker(i);
  m_trackers.RemoveAll();
  m_pPrimary = nullptr;
}

void Qz_TrackerCanvas::SetOwners(INxdFormViewServices* view, Qz_NxdFormDlg* page)
{
  m_pView = view;
  m_pPage = page;
  // Trackers copy the view pointer when they are made, so existing ones have to be given the new
  // one.
  for (int i = 0; i < m_trackers.Count(); i++) GetTracker(i)->m_pView = view;
}

// A view that does not implement the host interface, or no view, gets a shared default host.
// Callers can therefore use the result without a null test.
INxdCanvasHost* Qz_TrackerCanvas::GetHost() const
{
  static INxdCanvasHost defaults;
  INxdCanvasHost* host = dynamic_cast<INxdCanvasHost*>(m_pView);
  return host ? host : &defaults;
}

Qz_NxdCompItem* Qz_TrackerCanvas::EntryOf(Qz_ComponentWrapper* w) const
{
  Qz_NxdCompList* list = m_pView ? m_pView->GetObjectList() : nullptr;
  return w && list ? list->FindByObject(w) : nullptr;
}

// The tracker is not in the list yet: the caller adds it and so hands over its ownership.
CTracker* Qz_TrackerCanvas::NewTracker()
{
  CTracker* t = new CTracker();
  t->m_pView = m_pView;
  t->m_pCanvas = this;
  if (m_pView) t->m_nGridStep = m_pView->GetOptions().gridSize;
  return t;
}

// Makes the entry's tracker the primary one and answers its index. An entry that already has a
// tracker keeps it, so no entry gets two; otherwise the empty tracker is reused or a new one
// added.
int Qz_TrackerCanvas::AddTracker(Qz_NxdCompItem* entry)
{
  if (entry) {
    for (int i = 0; i < m_trackers.Count(); i++) {
      CTracker* t = GetTracker(i);
      if (t->m_pEntry == entry) {
        if (m_pPrimary && m_pPrimary != t) {
          EraseTracker(m_pPrimary);
          m_pPrimary->SetPrimary(FALSE);
        }
        m_pPrimary = t;
        t->SetPrimary(TRUE);
        return i;
      }
    }
  }
  // The empty tracker of an empty selection takes the first object.
  CTracker* t = m_trackers.Count() == 1 && !GetTracker(0)->m_pEntry ? GetTracker(0) : nullptr;
  int index = 0;
  if (!t) {
    t = NewTracker();
    index = m_trackers.Add(t);
  }
  t->Attach(entry);
  t->TakeEntryRect();
  t->m_pGroup = &m_trackers;
  if (m_pPrimary && m_pPrimary != t) {
    // Erased while it still has the handle style: as a dotted line its true rectangle is smaller,
    // and the old handles would remain on the screen.
    EraseTracker(m_pPrimary);
    m_pPrimary->SetPrimary(FALSE);
  }
  m_pPrimary = t;
  t->SetPrimary(TRUE);
  return index;
}

void Qz_TrackerCanvas::AddTrackers(const Qz_PtrList& entries)
{
  // No tracker is on the canvas yet and nothing was painted in between, so
  // neither the search for an entry's tracker nor the erasing of the
  // primary one before it is needed: the whole canvas paints once after.
  for (int i = 0; i < entries.Count(); i++) {
    CTracker* t = NewTracker();
    // A tracker that the list did not take has no owner and is deleted here.
    if (m_trackers.Add(t) < 0) {
      delete t;
      continue;
    }
    t->Attach(static_cast<Qz_NxdCompItem*>(entries.GetItem(i)));
    t->TakeEntryRect();
    t->m_pGroup = &m_trackers;
    t->SetPrimary(FALSE);
    m_pPrimary = t;
  }
  // The last tracker added becomes the primary one, as it would with repeated calls of AddTracker.
  if (m_pPrimary) m_pPrimary->SetPrimary(TRUE);
}

// Sees to it that a primary tracker exists, attached to nothing. It empties the first tracker and
// leaves others in the list, so callers clear the list first when the selection is to go.
void Qz_TrackerCanvas::ResetPrimaryTracker()
{
  if (m_trackers.Count() == 0) m_trackers.Add(NewTracker());
  m_pPrimary = GetTracker(0);
  // Has to come before Clear, which drops the entry and the rectangle that the erasing works from.
  EraseTracker(m_pPrimary);
  m_pPrimary->Clear();
}

// Leaves the canvas without a primary tracker. Code that goes on to use m_pPrimary must call
// ResetPrimaryTracker or AddTracker first.
void Qz_TrackerCanvas::RemoveAllTrackers(BOOL redraw)
{
  // Many trackers: the whole surface paints again once.
  const int count = m_trackers.Count();
  // Up to 32 trackers erase their own places one by one; from 33 on the parent is invalidated once
  // and the loop below skips the erasing.
  if (count > kEraseOneByOne && m_hWnd && ::GetParent(m_hWnd)) {
    ::RedrawWindow(::GetParent(m_hWnd), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
  for (int i = 0; i < m_trackers.Count(); i++) {
    CTracker* t = GetTracker(i);
    if (m_pPage && t->m_pComponent) m_pPage->InvalidateComponent(t->m_pComponent);
    if (count <= kEraseOneByOne) EraseTracker(t);
    delete t;
  }
  m_trackers.RemoveAll();
  m_pPrimary = nullptr;
  if (redraw && m_hWnd) RedrawActiveXComponents();
}

void Qz_TrackerCanvas::RemoveTracker(Qz_ComponentWrapper* component)
{
  for (int i = 0; i < m_trackers.Count(); i++) {
    CTracker* t = GetTracker(i);
    if (t->m_pComponent != component) continue;
    EraseTracker(t);
    m_trackers.Delete(i);
    // Cleared before the delete, so the code below does not touch a tracker that is gone.
    if (m_pPrimary == t) m_pPrimary = nullptr;
    delete t;
    break;
  }
  // An emptied list gets its empty tracker back. Otherwise the last tracker becomes primary,
  // whichever was before: removing A from A, B, C makes C primary.
  if (m_trackers.Count() == 0) {
    ResetPrimaryTracker();
  } else {
    if (m_pPrimary) m_pPrimary->SetPrimary(FALSE);
    m_pPrimary = GetTracker(m_trackers.Count() - 1);
    m_pPrimary->SetPrimary(TRUE);
  }
}

CTracker* Qz_TrackerCanvas::FindTracker(Qz_ComponentWrapper* component) const
{
  // The form's tracker and the empty one have a null component, so a null search would match them
  // without this test. MoveSelection relies on it when it looks up a parent's wrapper.
  if (!component) return nullptr;
  for (int i = 0; i < m_trackers.Count(); i++) {
    if (GetTracker(i)->m_pComponent == component) return GetTracker(i);
  }
  return nullptr;
}

// Style and rectangle are set afresh from the entry at each paint, so trackers follow objects that
// were moved by other means. The component in interaction mode gets the hatched border instead of
// handles.
void Qz_TrackerCanvas::DrawTrackers(CDC* dc)
{
  for (int i = 0; i < m_trackers.Count(); i++) {
    CTracker* t = GetTracker(i);
    if (!t->m_pEntry) continue;
    if (t->m_pComponent && t->m_pComponent == m_pInteraction) {
      t->m_nStyle = CRectTracker::hatchedBorder;
    } else {
      t->SetPrimary(t == m_pPrimary);
    }
    t->m_rect = EntryCanvasRect(t->m_pEntry);
    t->Draw(dc);
  }
}

// Draws nothing itself: it invalidates the handles' area with a pixel to spare, and OnPaint does
// the drawing.
void Qz_TrackerCanvas::DrawTracker(CTracker* t)
{
  if (!t || !m_hWnd) return;
  CRect r;
  t->GetTrueRect(&r);
  r.InflateRect(1, 1);
  InvalidateRect(&r, FALSE);
}

void Qz_TrackerCanvas::EraseTracker(CTracker* t)
{
  // The canvas is transparent: what lies under the old handles paints again.
  if (!t || !t->m_pEntry || !m_hWnd) return;
  // Uses the tracker's present rectangle and style, so call this before either changes. The area
  // is mapped to the parent because that is the window repainted, children included.
  CRect r;
  t->GetTrueRect(&r);
  r.InflateRect(2, 2);
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  ::MapWindowPoints(m_hWnd, parent, (LPPOINT)&r, 2);
  ::RedrawWindow(parent, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Qz_TrackerCanvas::InvalidateEntry(Qz_NxdCompItem* entry)
{
  if (!entry || !m_pPage) return;
  if (entry->GetWrapper()) m_pPage->InvalidateComponent(entry->GetWrapper());
  if (m_hWnd) {
    CRect r = EntryCanvasRect(entry);
    // The extra 8 pixels cover the handles, which lie outside the object's rectangle.
    r.InflateRect(8, 8);
    InvalidateRect(&r, FALSE);
  }
}

// ---------------------------------------------------------------------------
// Moving and resizing
// ---------------------------------------------------------------------------

void Qz_TrackerCanvas::RecordPosition(Qz_NxdCompItem* entry, const RECT& o, const RECT& n)
{
  // Both rectangles are in the container's coordinates, as the properties are. Just the values
  // that differ are recorded, with their old contents: a move 16 to the right records Left alone.
  // The entries stay pending until the caller commits them.
  struct {
    const wchar_t* name;
    int before, after;
  } rows[] = {{L"Left", (int)o.left, (int)n.left},
              {L"Top", (int)o.top, (int)n.top},
              {L"Width", (int)(o.right - o.left), (int)(n.right - n.left)},
              {L"Height", (int)(o.bottom - o.top), (int)(n.bottom - n.top)}};
  Qz_WString path = entry->GetPath();
  for (auto& row : rows) {
    if (row.before == row.after) continue;
    Qz_Variable var;
    var.name = row.name;
    var.value = Qz_Variant(row.before);
    m_pPage->GetPendingUndo().AddPropertyChange(NXD_AREA_DESIGN, NXD_UNDO_PROPERTY, path, var);
  }
}

void Qz_TrackerCanvas::ResizeContainerScroll(Qz_NxdCompItem* entry)
{
  // Objects directly on the form are left out; for those the callers use FitCanvasToComponents.
  if (!entry || !entry->Parent) return;
  Qz_Form* form = dynamic_cast<Qz_Form*>(entry->GetParentForm());
  if (form) form->ResizeScroll();
}

// Applies a finished drag to the whole selection. The dragged tracker's rectangle gives the
// distance, each selected component is moved by it, and the changes become one undo step. With
// locked controls nothing moves.
void Qz_TrackerCanvas::MoveSelection(CTracker* tracker)
{
  if (!tracker) tracker = m_pPrimary;
  if (!m_pPage || !tracker || GetHost()->IsLockControls()) return;
  if (!tracker->m_pComponent || !tracker->m_pEntry) return;
  CRect r = tracker->m_rect;
  r.NormalizeRect();
  CRect own = EntryCanvasRect(tracker->m_pEntry);
  int dx = r.left - own.left, dy = r.top - own.top;
  // Put back to the old place on purpose: the loop skips trackers whose target equals their
  // rectangle, so the dragged one would otherwise be left behind. The erasing also needs the old
  // place.
  tracker->m_rect = own;
  // Many trackers: the whole surface paints again once, instead of the
  // places of each component and its handles before and after.
  const bool whole = m_trackers.Count() > kEraseOneByOne && m_hWnd && ::GetParent(m_hWnd);
  if (whole) m_pPage->BeginSurfaceBatch();
  int movedCount = 0;
  for (int i = 0; i < m_trackers.Count(); i++) {
    CTracker* t = GetTracker(i);
    if (!t->m_pComponent || !t->m_pEntry) continue;
    Qz_NxdCompItem* parent = t->m_pEntry->Parent;
    if (parent && FindTracker(parent->GetWrapper())) continue;  // it moves with its container
    CRect before = EntryCanvasRect(t->m_pEntry);
    CRect after = before;
    after.OffsetRect(dx, dy);
    if (after == t->m_rect) continue;
    Qz_Component* c = t->m_pComponent->GetComponent();
    if (!c) continue;
    RECT inside = c->GetRect();
    // The origin is the difference between the form coordinates and the component's own,
    // container-relative ones. With a design place of (110,60) and an own place of (10,20) it is
    // (100,40), so a move by 16 to the right leads from 126 back to 26.
    POINT origin{before.left - kMargin - inside.left, before.top - kMargin - inside.top};
    RECT moved = after;
    ::OffsetRect(&moved, -kMargin - origin.x, -kMargin - origin.y);
    if (!whole) {
      m_pPage->InvalidateComponent(t->m_pComponent);
      EraseTracker(t);
    }
    RecordPosition(t->m_pEntry, inside, moved);
    t->m_pComponent->MoveWindow(moved);
    t->TakeEntryRect();
    if (!whole) m_pPage->InvalidateComponent(t->m_pComponent);
    ResizeContainerScroll(t->m_pEntry);
    ++movedCount;
  }
  if (whole) m_pPage->EndSurfaceBatch(movedCount > 0);
  // RecordPosition adds nothing for a drag of no distance, so such a drag makes no empty undo
  // step.
  if (m_pPage->GetPendingUndo().GetCount() > 0) {
    m_pPage->CommitUndoStep();
    m_pView->RefreshPositionValues();
  }
}

// Applies a finished resize to one object. A component is moved directly, the form through its
// Width and Height properties.
void Qz_TrackerCanvas::ResizeComponent(CTracker* tracker)
{
  if (!m_pPage || !tracker || GetHost()->IsLockControls() || !tracker->m_pEntry) return;
  BOOL form = tracker->IsForm();
  if (!form && !tracker->m_pComponent) return;
  CRect now = tracker->m_rect;
  now.NormalizeRect();
  CRect before = EntryCanvasRect(tracker->m_pEntry);
  // For the form there is no component rectangle; its canvas rectangle without the margin serves,
  // and the origin below then comes out as (0,0).
  RECT inside = before;
  ::OffsetRect(&inside, -kMargin, -kMargin);
  Qz_Component* c = form ? nullptr : tracker->m_pComponent->GetComponent();
  if (c) inside = c->GetRect();
  POINT origin{before.left - kMargin - inside.left, before.top - kMargin - inside.top};
  RECT moved = now;
  ::OffsetRect(&moved, -kMargin - origin.x, -kMargin - origin.y);
  if (tracker->m_pComponent) m_pPage->InvalidateComponent(tracker->m_pComponent);
  CRect tracked = tracker->m_rect;
  tracker->m_rect = before;  // the handles' old place
  EraseTracker(tracker);
  tracker->m_rect = tracked;
  RecordPosition(tracker->m_pEntry, inside, moved);
  // Nothing pending means the size and place are as before, so the object is left alone.
  if (m_pPage->GetPendingUndo().GetCount() == 0) return;
  m_pPage->CommitUndoStep();
  if (form) {
    wchar_t buf[16];
    swprintf(buf, 16, L"%d", now.Width());
    Qz_WString w(buf);
    swprintf(buf, 16, L"%d", now.Height());
    Qz_WString h(buf);
    m_pView->SetObjectProperty(L"Width", w, 0, NXD_OBJ_FORM, 0);
    m_pView->SetObjectProperty(L"Height", h, 0, NXD_OBJ_FORM, 0);
    // The step above holds the old size already: what the property
    // changes recorded again must not make a second step.
    m_pPage->GetPendingUndo().Clear();
  } else {
    tracker->m_pComponent->MoveWindow(moved);
    m_pPage->InvalidateComponent(tracker->m_pComponent);
    ResizeContainerScroll(tracker->m_pEntry);
  }
}

// ---------------------------------------------------------------------------
// The mouse press
// ---------------------------------------------------------------------------

void Qz_TrackerCanvas::StartClickTimer()
{
  // Opens the time in which a second click on the same component starts editing. The count starts
  // at 1, and OnTimer lets it pass 2 and 3 before it stops, so the time is three ticks of 300 ms,
  // about 900 ms.
  m_nClickTicks = 1;
  m_nClickTimer = SetTimer(NXD_TIMER_CLICK, 300, nullptr);
}

void Qz_TrackerCanvas::StopClickTimer()
{
  if (m_hWnd) KillTimer(NXD_TIMER_CLICK);
  m_nClickTimer = 0;
  m_nClickTicks = 0;
}

// Order matters here: interaction mode and a running edit are ended first, then the state before
// the click is noted, then one branch handles the press, including any drag loop. AfterClick
// compares the noted state with the result.
void Qz_TrackerCanvas::OnLButtonDown(UINT flags, CPoint point)
{
  SetInteractionComponent(nullptr, nullptr);
  if (!m_pPrimary) ResetPrimaryTracker();
  // The typed text is committed before the click changes the selection, because the commit names
  // no component to the view.
  if (m_bEditing) InPlaceEditText(FALSE, nullptr);
  if (!m_pPage || !m_pView) {
    Default();
    return;
  }
  m_bEditAttempted = FALSE;
  POINT formPt{point.x - kMargin, point.y - kMargin};
  // Noted before the branches below change the selection or move the component; AfterClick needs
  // the old values.
  BOOL multi = m_pPage->GetSelectedCount() > 1;
  Qz_ComponentWrapper* previous = m_pPage->GetFirstSelected();
  Qz_ComponentWrapper* hit = m_pPage->GetMainForm().HitTestComponent(formPt);
  Qz_NxdCompItem* entry = EntryOf(hit);
  CRect start = entry ? EntryCanvasRect(entry) : CRect(0, 0, 0, 0);
  BOOL shift = (flags & MK_SHIFT) != 0, ctrl = (flags & MK_CONTROL) != 0;

  if (m_pPage->m_bTabOrderMode) {
    TabOrderClick(entry, ctrl);
    Default();
    SetFocus();
    return;
  }
  CClientDC dc(this);
  int code = m_pPrimary->HitTest(point);
  // The first matching case wins: a chosen tool comes before handles, and handles count only with
  // a single tracker. The middle of a tracker is no handle and falls through to the component
  // under the mouse.
  if (m_pView->GetToolboxCommand() != NXD_TOOL_POINTER) {
    if (!CreateFromToolbox(&dc, point, hit, entry)) return;  // cancelled: all done there
  } else if (code != CRectTracker::hitNothing && code != CRectTracker::hitMiddle && m_trackers.Count() == 1) {
    HandleResize(point);
  } else if (!hit) {
    RubberBand(point, shift, ctrl);
  } else if (!entry) {
    // The component hit has no entry in the object list, so there is nothing to select: the
    // tracker's rectangle goes off the canvas and the page shows its present selection again.
    m_pPrimary->m_rect.SetRect(-1, -1, -1, -1);
    m_pPrimary->m_rectLastAdjust = m_pPrimary->m_rect;
    m_pPage->ShowCurrentSelection();
  } else if (ctrl || shift) {
    ModifierClick(entry, shift, ctrl);
  } else {
    PlainClick(&dc, point, entry, start);
  }
  AfterClick(previous, hit, entry, start, shift || ctrl, multi);
}

// Gives the clicked component the next tab index and advances the count. Components of another
// container or page end the mode instead.
void Qz_TrackerCanvas::TabOrderClick(Qz_NxdCompItem* entry, BOOL ctrl)
{
  RemoveAllTrackers(TRUE);
  ResetPrimaryTracker();
  Qz_DrawCanvas& back = m_pPage->GetDrawCanvas();
  Qz_NxdCompList* list = m_pView->GetObjectList();
  if (!entry || entry->Kind != NXD_OBJ_COMPONENT || entry->Parent != back.m_pTabOrderContainer ||
      entry->PageIndex != back.m_nTabOrderPage || !entry->GetWrapper()) {
    m_pPage->SendMessage(WM_CANCELMODE);
    return;
  }
  Qz_ComponentWrapper* w = entry->GetWrapper();
  int old = w->GetTabIndex();
  // With Ctrl the count restarts at the component's own index, so the clicks that follow go on
  // from there.
  if (ctrl) m_pPage->m_nTabOrderNext = old;
  list->MoveTabIndex(entry, m_pPage->m_nTabOrderNext, back.m_pTabOrderContainer, back.m_nTabOrderPage);
  m_pView->UpdateFrameTitle();
  m_pPage->InvalidateComponent(w);
  if (back.m_hWnd) back.Invalidate(FALSE);
  // The count stops at the number of components on this level: with three children it stays at 3
  // after the third.
  if (m_pPage->m_nTabOrderNext < list->CountChildren(back.m_pTabOrderContainer, back.m_nTabOrderPage)) {
    m_pPage->m_nTabOrderNext++;
  }
  // Recorded with the old index but not committed here, so the change waits in the pending record.
  if (w->GetTabIndex() != old) {
    Qz_Variable var;
    var.name = L"TabOrder";
    var.value = Qz_Variant(old);
    m_pPage->GetPendingUndo().AddPropertyChange(NXD_AREA_DESIGN, NXD_UNDO_PROPERTY, entry->GetPath(), var);
  }
}

// Answers 0 only when the user gave up, with the clean-up already done, so the caller leaves out
// AfterClick. Read-only pages and occupied containers answer 1 and get the usual end of a click.
int Qz_TrackerCanvas::CreateFromToolbox(CDC*, CPoint point, Qz_ComponentWrapper* hit, Qz_NxdCompItem* entry)
{
  if (m_pPage->IsReadOnly()) {
    // Remembered for AfterClick, which then offers to check the file out.
    m_bEditAttempted = TRUE;
    return 1;
  }
  m_pPage->ClearSelection();
  if (m_trackers.Count() > 1 && m_pView->GetViewHwnd()) ::InvalidateRect(m_pView->GetViewHwnd(), nullptr, TRUE);
  RemoveAllTrackers(FALSE);
  ResetPrimaryTracker();
  m_pPrimary->TrackRubberBand(this, point);
  // Tracking pumps messages, so the tool may have gone back to the pointer in the meantime; that
  // counts as cancelled.
  if (m_pPrimary->m_bCancelled || m_pView->GetToolboxCommand() == NXD_TOOL_POINTER) {
    m_pView->ResetToolboxPointer();
    m_pPage->ShowCurrentSelection();
    Default();
    RedrawActiveXComponents();
    SetFocus();
    return 0;
  }
  // A container that shows another form takes nothing: it is selected.
  if (entry && IsContainerType(hit)) {
    Qz_Component* shown = hit->GetComponent();
    if (IsTabType(hit)) {
      Qz_Component* page = nullptr;
      // Looks for the tab page whose window is visible. The loop ends with null when there is
      // none, and then the tab itself is tested.
      for (int i = 0; (page = NxdGetContainerPage(hit->GetComponent(), i)) != nullptr; i++) {
        if (page->GetHandle() && ::IsWindowVisible(page->GetHandle())) break;
      }
      if (page) shown = page;
    }
    if (Qz_NxdMainForm::IsCompositeWithUrl(shown)) {
      m_pPrimary->Attach(entry);
      m_pPrimary->TakeEntryRect();
      m_pPrimary->SetPrimary(TRUE);
      DrawTracker(m_pPrimary);
      Invalidate(FALSE);
      m_pPage->SetComponentSelected(entry, TRUE);
      return 1;
    }
  }
  CRect band = m_pPrimary->m_rect;
  band.NormalizeRect();
  band.OffsetRect(-kMargin, -kMargin);
  // The target container: the one hit at the band's corner.
  Qz_ComponentWrapper* at = m_pPage->GetMainForm().HitTestComponent(band.TopLeft());
  Qz_NxdCompItem* container = nullptr;
  if (at) {
    Qz_NxdCompItem* e = EntryOf(at);
    // A container takes the new component itself; over any other component the new one goes beside
    // it, into that component's parent. Null means the form.
    container = IsContainerType(at) ? e : (e ? e->Parent : nullptr);
  }
  Qz_NxdCompItem* made = m_pPage->CreateComponentAt(band.left, band.top, band.right, band.bottom, container);
  // The tracker still holds the rubber band's rectangle, which must not remain as a selection
  // mark.
  m_pPrimary->Clear();
  if (made) {
    m_pView->UpdateFrameTitle();
    m_pPrimary->Attach(made);
    m_pPrimary->TakeEntryRect();
    m_pPrimary->m_pGroup = &m_trackers;
    if (StyleOf(made->GetWrapper()) != QZ_STYLE_TWO) DrawTracker(m_pPrimary);
    m_pPage->FitCanvasToComponents();
  } else {
    m_pPage->ShowCurrentSelection();
  }
  return 1;
}

void Qz_TrackerCanvas::HandleResize(CPoint point)
{
  CTracker* t = m_pPrimary;
  if (GetHost()->IsLockControls() || !t->m_pEntry) return;
  // The form has no component but may be sized; a component of style two may not.
  if (!t->IsForm() && (!t->m_pComponent || StyleOf(t->m_pComponent) == QZ_STYLE_TWO)) return;
  // The drag must start from the object's present rectangle, not from one left over from an
  // earlier paint or band.
  t->TakeEntryRect();
  if (m_pPage->IsReadOnly()) {
    m_bEditAttempted = TRUE;
    return;
  }
  if (!t->Track(this, point, TRUE)) return;
  ResizeComponent(t);
  if (t->m_pComponent) m_pPage->InvalidateComponent(t->m_pComponent);
  // The handles take the place that the object really has now, which may differ from the rectangle
  // dragged.
  t->TakeEntryRect();
  Invalidate(FALSE);
  m_pView->RefreshPositionValues();
  m_pPage->FitCanvasToComponents();
}

// Selects what the band covers and gives each selected component a tracker; the answer is how many
// were taken. At 0 the trackers are left as they were. Without clear the existing trackers stay
// and are found again by AddTracker, not doubled.
int Qz_TrackerCanvas::SelectBand(const CRect& band, BOOL clear)
{
  CRect r = band;
  r.NormalizeRect();
  r.InflateRect(kMargin, kMargin);  // enlarged, not shifted
  int n = m_pPage->SelectInRectangle(&m_pPage->GetMainForm(), r, 0, clear);
  if (n > 0) {
    if (clear) RemoveAllTrackers(FALSE);
    for (int i = 0; i < m_pPage->GetSelectedCount(); i++) AddTracker(EntryOf(m_pPage->GetSelected(i)));
    Invalidate(FALSE);
    if (m_pPage->GetSelectedCount() > 1 && m_pPrimary) {
      m_pPrimary->Attach(EntryOf(m_pPage->GetSelected(m_pPage->GetSelectedCount() - 1)));
      m_pPrimary->m_pGroup = &m_trackers;
    }
  }
  return n;
}

void Qz_TrackerCanvas::RubberBand(CPoint point, BOOL shift, BOOL ctrl)
{
  if (!shift) {
    RemoveAllTrackers(FALSE);
    ResetPrimaryTracker();
  }
  // A separate tracker pulls the band, so the selection's own trackers keep their rectangles. It
  // has no view and no entry, which keeps it from being snapped or clamped.
  CTracker band;
  band.m_pCanvas = this;
  band.TrackRubberBand(this, point);
  if (band.m_bCancelled) {
    if (!shift) m_pPage->ShowCurrentSelection();
    return;
  }
  int n = SelectBand(band.m_rect, !shift);
  // With Shift or Ctrl an empty band leaves the selection alone; a plain one selects the form.
  if (n > 0 || shift || ctrl) return;
  // Nothing taken: the form is selected.
  Qz_NxdCompItem* formEntry = m_pView->GetObjectList()->FindForm();
  m_pPrimary->m_rect.SetRect(-1, -1, -1, -1);
  if (!formEntry) {
    m_pPage->ShowCurrentSelection();
    return;
  }
  // Attached before AddTracker, which then finds this tracker by its entry and makes it primary
  // instead of adding a second.
  m_pPrimary->Attach(formEntry);
  m_pPrimary->TakeEntryRect();
  AddTracker(formEntry);
  Invalidate(FALSE);
  m_pView->SelectObject(formEntry, 1);
}

// On a component already selected, Ctrl takes it out and Shift makes it the primary one; with both
// keys Ctrl wins. One not selected yet is added by either key.
void Qz_TrackerCanvas::ModifierClick(Qz_NxdCompItem* entry, BOOL shift, BOOL ctrl)
{
  Qz_ComponentWrapper* w = entry->GetWrapper();
  CTracker* own = FindTracker(w);
  if (own) {
    if (ctrl) {
      RemoveTracker(w);
      InvalidateEntry(entry);
      Invalidate(FALSE);
      m_pPage->SetComponentSelected(entry, FALSE);
      // The last component was taken out, so the page decides what to show as selected.
      if (m_pPage->GetSelectedCount() == 0) m_pPage->ShowCurrentSelection();
    } else if (shift) {
      if (m_pPrimary) InvalidateEntry(m_pPrimary->m_pEntry);
      AddTracker(entry);
      InvalidateEntry(entry);
    }
    return;
  }
  if (m_pPrimary->m_pEntry) InvalidateEntry(m_pPrimary->m_pEntry);
  // The form is not grouped with components: its tracker goes before the first component is added.
  if (m_pPrimary->IsForm()) {
    RemoveAllTrackers(FALSE);
    ResetPrimaryTracker();
  }
  if (m_trackers.Count() > 1 || m_pPrimary->m_pComponent) {
    AddTracker(entry);
  } else {
    m_pPrimary->Attach(entry);
    m_pPrimary->m_pGroup = &m_trackers;
  }
  m_pPrimary->TakeEntryRect();
  if (ctrl) m_pPrimary->SetPrimary(TRUE);
  DrawTracker(m_pPrimary);
  Invalidate(FALSE);
  m_pPage->SetComponentSelected(entry, TRUE);
}

// Leaves the component with the single tracker but the page's selection empty. The caller must
// still call SetComponentSelected, which PlainClick does after the drag.
void Qz_TrackerCanvas::SelectAlone(Qz_NxdCompItem* entry)
{
  RemoveAllTrackers(FALSE);
  AddTracker(entry);
  m_pPage->ClearSelection();
  m_pPrimary->TakeEntryRect();
  DrawTracker(m_pPrimary);
  Invalidate(FALSE);
}

void Qz_TrackerCanvas::PlainClick(CDC* dc, CPoint point, Qz_NxdCompItem* entry, const CRect& start)
{
  Qz_ComponentWrapper* w = entry->GetWrapper();
  BOOL lock = GetHost()->IsLockControls();
  BOOL selected = FindTracker(w) != nullptr;
  // Pressing in an unselected container pulls a band to select what it holds. When the band takes
  // nothing, or is cancelled, the container itself is selected, so it can be moved from the next
  // press on.
  if (!selected && IsContainerType(w)) {
    CTracker band;
    band.m_pCanvas = this;
    band.TrackRubberBand(this, point);
    int n = band.m_bCancelled ? 0 : SelectBand(band.m_rect, TRUE);
    if (n == 0) {
      SelectAlone(entry);
      m_pPage->SetComponentSelected(entry, TRUE);
    }
    return;
  }
  if (selected && lock) return;
  if (selected && m_trackers.Count() >= 2) {
    if (m_pPage->IsReadOnly()) {
      m_bEditAttempted = TRUE;
      return;
    }
    // A group drag: the outlines of the others follow this one.
    InvalidateEntry(m_pPrimary ? m_pPrimary->m_pEntry : nullptr);
    InvalidateEntry(entry);
    RedrawActiveXComponents();
    CTracker* t = FindTracker(w);
    // The tracker exists already, so this makes it the primary one of the group and adds none.
    AddTracker(entry);
    t->TakeEntryRect();
    t->m_pGroup = &m_trackers;
    // The DC belongs to OnLButtonDown and lives no longer than that call, so the pointer is taken
    // back as soon as the drag ends.
    t->m_pGroupDC = dc;
    BOOL changed = t->Track(this, point, FALSE);
    t->m_pGroupDC = nullptr;
    if (changed) {
      MoveSelection(t);
      Invalidate(FALSE);
      m_pPage->FitCanvasToComponents();
    }
    return;
  }
  // Pressing a selected component on a read-only page counts as an attempt to edit; pressing an
  // unselected one just selects it, further down.
  if (selected && m_pPage->IsReadOnly()) {
    m_bEditAttempted = TRUE;
    return;
  }
  SelectAlone(entry);
  if (m_pPage->IsReadOnly()) {
    m_pPage->SetComponentSelected(entry, TRUE);
    return;
  }
  if (!lock) {
    BOOL changed = m_pPrimary->Track(this, point, TRUE);
    CRect now = m_pPrimary->m_rect;
    now.NormalizeRect();
    // The loop may report a change although the component is back where it started; only a
    // different top left corner counts as a move.
    if (changed && (now.left != start.left || now.top != start.top)) {
      MoveSelection(m_pPrimary);
      m_pPage->FitCanvasToComponents();
    }
    m_pPrimary->TakeEntryRect();
    Invalidate(FALSE);
  }
  m_pPage->SetComponentSelected(entry, TRUE);
}

void Qz_TrackerCanvas::AfterClick(Qz_ComponentWrapper* previous, Qz_ComponentWrapper* hit, Qz_NxdCompItem* entry,
                                  const CRect& start, BOOL modifiers, BOOL multi)
{
  // A click on another component starts the click time. A further click on the same one, with no
  // keys, no group and no drag in between, opens the in-place edit if the time is still running,
  // and otherwise starts it again.
  if (previous) {
    if (previous != hit) {
      Qz_NxdCompItem* prevEntry = EntryOf(previous);
      // The old component's name within the new one's path suggests that it is a container of the
      // new one, so it is repainted too.
      if (prevEntry && entry && entry->GetPath().FindNoCase(prevEntry->GetName()) >= 0) {
        m_pPage->InvalidateComponent(previous);
      }
      if (previous->GetComponent()) previous->GetComponent()->Redraw(1);
      StartClickTimer();
    } else if (!modifiers && !multi && m_pPage->GetSelectedCount() <= 1 && entry && EntryCanvasRect(entry) == start &&
               NxdInPlaceCode(entry->TypeName) >= 0) {
      if (m_nClickTicks < 1) {
        StartClickTimer();
      } else {
        InPlaceEditText(TRUE, entry);
        StopClickTimer();
      }
    }
  } else if (hit) {
    StartClickTimer();
  }
  // A tool serves for one component; after that the pointer is back.
  m_pView->ResetToolboxPointer();
  Default();
  // The click that ran into the read-only state is not repeated: after a successful check-out the
  // user has to do it again.
  if (m_bEditAttempted && m_pPage->IsReadOnly() && m_pView->CheckOutForEdit() == 1) m_pPage->SetReadOnly(0);
  RedrawActiveXComponents();
  // What the click made the components paint comes first, the trackers
  // over it after.
  if (HWND parent = ::GetParent(m_hWnd)) ::RedrawWindow(parent, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // Taking the focus from the edit would end the editing that was just started.
  if (!m_bEditing) SetFocus();
  if (!previous && hit && ObjectTypeOf(hit->GetComponent()) == NXD_OBJTYPE_ACTIVEX) {
    m_pPage->GetMainForm().OnRedraw(1);
  }
  RedrawTransparentComponents();
}

// ---------------------------------------------------------------------------
// Other messages
// ---------------------------------------------------------------------------

int Qz_TrackerCanvas::OnCreate(LPCREATESTRUCT cs)
{
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Gives the new canvas an empty primary tracker before the first click arrives.
  ResetPrimaryTracker();
  // The main frame's Edit commands reach the design page while it has the focus.
  NxdMarkFocusClass(m_hWnd, kFocusDesignCanvas);
  return 0;
}

void Qz_TrackerCanvas::OnDestroy()
{
  // The timer and the trackers go first, while the window still exists.
  StopClickTimer();
  RemoveAllTrackers(FALSE);
  m_pEdit = nullptr;  // the edit is a child: it goes with the canvas and deletes itself
  m_bEditing = FALSE;
  m_pEditedComponent = nullptr;
  m_pInteraction = nullptr;
  m_pInteractionEntry = nullptr;
  CWnd::OnDestroy();
}

BOOL Qz_TrackerCanvas::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
  // The sizing cursor appears under the same conditions that let OnLButtonDown start a resize:
  // pointer tool and a single tracker.
  if (m_pView && m_pView->GetToolboxCommand() == NXD_TOOL_POINTER && m_trackers.Count() == 1 && m_pPrimary &&
      wnd == this && m_pPrimary->UpdateCursor(this, hitTest)) {
    return TRUE;
  }
  return CWnd::OnSetCursor(wnd, hitTest, message);
}

void Qz_TrackerCanvas::OnMouseMove(UINT flags, CPoint point)
{
  INxdCanvasHost* host = GetHost();
  Qz_ComponentWrapper* first = m_pPage ? m_pPage->GetFirstSelected() : nullptr;
  if (m_pView && first && first->GetComponent() && m_pView->GetToolboxCommand() == NXD_TOOL_POINTER) {
    // With a selection the panes show that component's place and size, otherwise the mouse
    // position and the form's size.
    RECT r = first->GetComponent()->GetRect();
    host->SetStatusPane(1, Format2(L"%d x %d", r.left, r.top));
    host->SetStatusPane(2, Format2(L"%d x %d", r.right - r.left, r.bottom - r.top));
  } else if (m_pPage) {
    host->SetStatusPane(1, Format2(L"%d x %d", point.x - kMargin, point.y - kMargin));
    RECT fr{};
    if (m_pPage->GetMainForm().GetHandle()) ::GetClientRect(m_pPage->GetMainForm().GetHandle(), &fr);
    host->SetStatusPane(2, Format2(L"%d x %d", fr.right, fr.bottom));
  }
  CWnd::OnMouseMove(flags, point);
}

void Qz_TrackerCanvas::OnRButtonDown(UINT flags, CPoint point)
{
  SetInteractionComponent(nullptr, nullptr);
  if (m_pPage && m_pView && !m_pPage->m_bTabOrderMode && !m_pPage->IsReadOnly()) {
    POINT formPt{point.x - kMargin, point.y - kMargin};
    Qz_ComponentWrapper* hit = m_pPage->GetMainForm().HitTestComponent(formPt);
    Qz_NxdCompItem* entry = EntryOf(hit);
    // A right click on an unselected component selects it alone, so the menu that follows refers
    // to it. Within a selection the group is kept.
    if (entry && !m_pPage->IsSelected(hit)) {
      RemoveAllTrackers(TRUE);
      m_pPage->ClearSelection();
      AddTracker(entry);
      m_pPage->SetComponentSelected(entry, TRUE);
      DrawTracker(m_pPrimary);
    }
  }
  CWnd::OnRButtonDown(flags, point);
}

void Qz_TrackerCanvas::OnContextMenu(CWnd*, CPoint point)
{
  if (!m_pPage || !m_pView || m_pPage->m_bTabOrderMode) return;
  // A menu opened from the keyboard comes with the point (-1,-1); the cursor position serves
  // instead.
  if (point.x < 0 || point.y < 0) ::GetCursorPos(&point);
  HMENU menu = ::CreatePopupMenu();
  struct {
    UINT id;
    const wchar_t* text;
  } items[] = {{57634, L"&Copy"},         {57635, L"Cu&t"},          {57637, L"&Paste"},
               {0, nullptr},              {57642, L"Select &All"},   {32052, L"&Delete"},
               {0, nullptr},              {32059, L"Bring To &Front"}, {32060, L"Send To &Back"},
               {0, nullptr},              {32031, L"Tab &Order"},    {32112, L"Tab Order &Editor"},
               {0, nullptr},              {32156, L"&Lock Controls"}};
  for (auto& it : items) {
    if (it.id) ::AppendMenuW(menu, MF_STRING | (it.id == 32156 && GetHost()->IsLockControls() ? MF_CHECKED : 0),
                             it.id, it.text);
    else ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  }
  Qz_ComponentWrapper* one = m_pPage->GetSelectedCount() == 1 ? m_pPage->GetSelected(0) : nullptr;
  Qz_NxdCompItem* entry = EntryOf(one);
  if (one && entry) {
    Qz_Component* c = one->GetComponent();
    Qz_NamedStrList verbs;
    if (c && c->GetCommandList(verbs) == 0 && verbs.Count() > 0) {
      ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      // A verb's name is its number and its value the text. Numbers 0 to 19 become commands 56000
      // to 56019, so verb 3 sends 56003; others are left out.
      for (int i = verbs.Count() - 1; i >= 0; i--) {
        const Qz_NamedStr& verb = verbs.GetSafeItem(i);
        int n = _wtoi(verb.GetName());
        const wchar_t* text = verb.GetValue();
        if (text && *text && n >= 0 && n <= 19) ::AppendMenuW(menu, MF_STRING, 56000 + n, text);
      }
    }
    if (IsContainerType(one)) ::AppendMenuW(menu, MF_STRING, 50004, L"Select all (Tab/Div)");
    if (entry->TypeName.CompareNoCase(L"Image") == 0) ::AppendMenuW(menu, MF_STRING, 32160, L"Fit To Image");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    HMENU events = ::CreatePopupMenu();
    ::AppendMenuW(events, MF_STRING, 32117, L"Active Script");
    Qz_WString fn;
    // At most ten events are listed, as commands 54000 to 54009, up to the first one the host does
    // not have. The text ends before the parenthesis.
    for (int i = 0; i < 10 && GetHost()->GetEventFunction(entry, i, fn); i++) {
      int paren = fn.Find(L'(');
      Qz_WString shown = paren > 0 ? fn.Left(paren) : fn;
      ::AppendMenuW(events, MF_STRING, 54000 + i, shown);
    }
    ::AppendMenuW(menu, MF_POPUP, (UINT_PTR)events, L"GoTo Event");
  }
  // The toolkit's popup bar pumps messages while it is open. In a frame the
  // menu belongs to the frame: its command route enables the items (the Edit
  // commands, the z-order and tab-order commands are the frame's, the verbs
  // and GoTo Event the view's, which the route reaches) and takes the choice.
  HWND view = m_pView->GetViewHwnd();
  CWnd* owner = view ? CWnd::FromHandle(view) : this;
  if (CFrameWnd* frame = owner->GetTopLevelFrame()) owner = frame;
  CXTPPopupBar* bar = CXTPPopupBar::CreatePopupBar(nullptr);
  CMenu popup;
  // The CMenu takes over the handle, and DestroyMenu below frees it together with the attached
  // events submenu.
  popup.Attach(menu);
  if (bar && bar->LoadMenu(&popup)) {
    bar->Popup(point.x, point.y, owner, TPM_RIGHTBUTTON);
  }
  if (bar) bar->InternalRelease();
  popup.DestroyMenu();
}

BOOL Qz_TrackerCanvas::OnMouseWheel(UINT flags, short delta, CPoint point)
{
  if (m_pPage && m_pPage->m_hWnd) {
    const MSG* msg = GetCurrentMessage();
    // The original parameters are passed on, since the handler's own arguments have them already
    // taken apart.
    return (BOOL)m_pPage->SendMessage(WM_MOUSEWHEEL, msg->wParam, msg->lParam);
  }
  return CWnd::OnMouseWheel(flags, delta, point);
}

void Qz_TrackerCanvas::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
  CWnd::OnKeyDown(key, repeat, flags);
  if (key != VK_F2 || KeyDown(VK_CONTROL) || KeyDown(VK_SHIFT) || m_bEditing || !m_pPage) return;
  if (m_pPage->GetSelectedCount() > 1 || !m_pPrimary || !m_pPrimary->m_pComponent) return;
  Qz_NxdCompItem* entry = m_pPrimary->m_pEntry;
  // F2 opens the edit for a single selected component whose type has an in-place code of 0 or
  // more.
  if (!entry || entry->Kind == NXD_OBJ_FORM || NxdInPlaceCode(entry->TypeName) < 0) return;
  InPlaceEditText(TRUE, entry);
}

void Qz_TrackerCanvas::OnTimer(UINT_PTR id)
{
  if (id != NXD_TIMER_CLICK) {
    CWnd::OnTimer(id);
    return;
  }
  // Counts the ticks at 1 and 2; the third ends the click time, and a later click starts a new
  // one.
  if (m_nClickTicks <= 2) {
    m_nClickTicks++;
    return;
  }
  StopClickTimer();
  if (m_pEdit && m_pEdit->m_hWnd && !m_bEditing) m_pEdit->ShowWindow(SW_HIDE);
  if (!m_bEditing) m_pEditedComponent = nullptr;
}

void Qz_TrackerCanvas::OnPaint()
{
  // The components under the canvas that wait to be painted paint first:
  // painted after the trackers, they would cover the handles.
  if (HWND form = m_pPage ? m_pPage->GetMainForm().GetHandle() : nullptr)
    ::RedrawWindow(form, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  CPaintDC dc(this);
  DrawTrackers(&dc);
}

BOOL Qz_TrackerCanvas::PreTranslateMessage(MSG* msg)
{
  // Messages are shown to the edit here, before dispatch, so it can follow the state of the IME.
  if (m_bEditing && m_pEdit) m_pEdit->FilterCanvasMessage(msg);
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_PRIOR || msg->wParam == VK_NEXT) && KeyDown(VK_SHIFT) &&
      !KeyDown(VK_CONTROL) && m_pPage && m_pPage->GetSelectedCount() == 1) {
    Qz_ComponentWrapper* w = m_pPage->GetSelected(0);
    Qz_Component* tab = IsTabType(w) ? w->GetComponent() : nullptr;
    Qz_Variant v;
    if (tab && tab->GetProperty(L"TabIndex", nullptr, v) == 0) {
      // Shift+Page Up and Shift+Page Down turn the page of the selected tab. Before the first page
      // and after the last the tab stays, but the key is still used up. No undo entry is recorded
      // here.
      int next = _wtoi(v.ToString()) + (msg->wParam == VK_PRIOR ? -1 : 1);
      if (next >= 0 && NxdGetContainerPage(tab, next)) tab->SetProperty(L"TabIndex", nullptr, Qz_Variant(next));
      return TRUE;
    }
  }
  return CWnd::PreTranslateMessage(msg);
}

void Qz_TrackerCanvas::RedrawActiveXComponents()
{
  if (!m_pPage) return;
  Qz_ComponentWrapperList* list = m_pPage->GetMainForm().GetWrapperList();
  for (int i = list->Count() - 1; i >= 0; i--) {
    Qz_Component* c = list->GetAt(i)->GetComponent();
    if (ObjectTypeOf(c) == NXD_OBJTYPE_ACTIVEX) c->OnRedraw(0);
  }
}

void Qz_TrackerCanvas::RedrawTransparentComponents()
{
  if (!m_pPage) return;
  Qz_ComponentWrapperList* list = m_pPage->GetMainForm().GetWrapperList();
  for (int i = 0; i < list->Count(); i++) {
    Qz_Component* c = list->GetAt(i)->GetComponent();
    Qz_Variant v;
    if (c && c->GetProperty(L"Transparent", nullptr, v) == 0 && _wtoi(v.ToString()) != 0) c->Redraw(1);
  }
}

// ---------------------------------------------------------------------------
// In-place editing, double click and interaction mode
// ---------------------------------------------------------------------------

int Qz_TrackerCanvas::InPlaceEditText(BOOL start, Qz_NxdCompItem* entry)
{
  // Asking for the state that already holds does nothing. This also ends the repeated calls that
  // come when closing the edit moves the focus.
  if (GetHost()->IsViewReadOnly() || (start ? 1 : 0) == (m_bEditing ? 1 : 0)) return 1;
  if (!start) {
    if (m_pEdit && m_pEdit->m_hWnd) {
      m_pEdit->ShowWindow(SW_HIDE);
      m_pEdit->GetWindowText(m_strInPlaceText);
      m_bEditing = FALSE;  // the commit may move the focus
      CommitInPlaceText();
      Qz_NxdCompItem* edited = EntryOf(m_pEditedComponent);
      if (edited) InvalidateEntry(edited);
    }
    m_pEditedComponent = nullptr;
    m_bEditing = FALSE;
    return 1;
  }
  if (!entry || !entry->GetWrapper() || !entry->GetWrapper()->GetComponent()) return 1;
  CRect r = EntryCanvasRect(entry);
  m_strInPlaceText.Empty();
  m_pEditedComponent = entry->GetWrapper();
  Qz_Component* c = m_pEditedComponent->GetComponent();
  Qz_WString text;
  if (ReadTextProperty(c, L"Text", text)) m_strInPlaceText = text.GetString();
  if (m_pEdit) {
    // The edit window is kept hidden between uses and needs just a new place and start text.
    if (!m_pEdit->m_hWnd) return 0;
    m_pEdit->MoveWindow(&r, TRUE);
    m_pEdit->SetStartText(m_strInPlaceText);
  } else {
    CComEdit* edit = new CComEdit();
    if (!edit->CreateOn(this, r, m_strInPlaceText, 0)) {
      delete edit;
      m_pEditedComponent = nullptr;
      return 0;
    }
    // Stored only after CreateOn has succeeded, so m_pEdit does not point to a deleted edit.
    m_pEdit = edit;
  }
  m_pEdit->SetColors(RGB(0, 0, 0), RGB(255, 255, 255));
  Qz_WString align;
  // The window is reused, so the alignment of the component edited before must be cleared; without
  // Align the text stands left.
  DWORD style = m_pEdit->GetStyle() & ~(DWORD)(ES_CENTER | ES_RIGHT);
  if (ReadTextProperty(c, L"Align", align)) {
    if (align.CompareNoCase(L"CENTER") == 0) style |= ES_CENTER;
    else if (align.CompareNoCase(L"Right") == 0) style |= ES_RIGHT;
  }
  ::SetWindowLongPtrW(m_pEdit->m_hWnd, GWL_STYLE, (LONG_PTR)style);
  m_pEdit->SetWindowText(m_strInPlaceText);
  m_pEdit->ShowWindow(SW_SHOW);
  m_pEdit->SetSel(0, -1);
  m_pEdit->SetFocus();
  // Set last: a loss of focus during the preparation finds no edit running and commits nothing.
  m_bEditing = TRUE;
  if (m_nClickTicks > 0) StopClickTimer();
  return 1;
}

void Qz_TrackerCanvas::CommitInPlaceText()
{
  Qz_NxdCompItem* entry = EntryOf(m_pEditedComponent);
  if (!entry || !m_pView) return;
  // The type decides which property the text goes to; types without in-place editing give null and
  // nothing is written.
  const wchar_t* prop = NxdInPlaceProperty(NxdInPlaceCode(entry->TypeName));
  if (!prop) return;
  Qz_WString text(m_strInPlaceText.GetString());
  // An edit that changed nothing makes no undo step.
  Qz_WString now;
  if (ReadTextProperty(m_pEditedComponent->GetComponent(), prop, now) && now == text) return;
  m_pView->SetObjectProperty(prop, text, 0, NXD_OBJ_COMPONENT, 1);
  m_pView->RefreshPropertyBar();
}

void Qz_TrackerCanvas::OnLButtonDblClk(UINT flags, CPoint point)
{
  CWnd::OnLButtonDblClk(flags, point);
  OpenDefaultHandler();
}

// Double click: a component with Contents opens its contents editor, and one without goes to the
// handler of its type's default event, which is created if needed.
void Qz_TrackerCanvas::OpenDefaultHandler()
{
  if (!m_pPage || !m_pView || m_pPage->GetSelectedCount() > 1 || !m_pPrimary) return;
  Qz_NxdCompItem* entry = m_pPrimary->m_pEntry;
  if (!m_pPrimary->m_pComponent || !entry || entry->Kind == NXD_OBJ_FORM) return;
  INxdCanvasHost* host = GetHost();
  // A contents component opens its contents editor.
  Qz_Variant v;
  int onPage = 0;
  // Many components have no Contents, so the question may fail; messages are held back for these
  // two calls only.
  g_nxdSuppressSystemErrors = 1;
  int rc = entry->GetProperty(L"Contents", nullptr, v, 0);
  if (rc != 0 && IsTabType(entry->GetWrapper())) {
    rc = entry->GetProperty(L"Contents", nullptr, v, 1);
    // Remembers which of the two calls found the contents, so the edited text is written back with
    // the same argument.
    onPage = rc == 0;
  }
  g_nxdSuppressSystemErrors = 0;
  if (rc == 0) {
    Qz_WString text = v.ToString();
    if (host->EditContents(entry, text) == 1) {
      m_pView->SetObjectProperty(L"Contents", text, onPage, entry->Kind, 1);
    }
    return;
  }
  if (host->IsViewReadOnly()) return;
  int row = FindInPlaceRow(entry->TypeName);
  if (row < 0 || kInPlace[row].group == -1) return;
  const wchar_t* eventName = kInPlace[row].event;
  if (!eventName || !*eventName) return;
  // The event table is searched until a prototype has been kept for the type. An entry without a
  // parenthesis counts as missing.
  Qz_WString proto = g_cachedPrototype[row];
  if (proto.Find(L'(') < 0) proto.Empty();
  if (proto.IsEmpty()) {
    _EXPR_OBJEVENT_INFO* rows = nullptr;
    int count = 0;
    if (!entry->GetEventTable(&rows, &count) || !rows) return;
    for (int i = 0; i < count; i++) {
      if (_wcsicmp(rows[i].name, eventName) == 0) {
        proto = rows[i].usage ? rows[i].usage : rows[i].name;
        break;
      }
    }
  }
  int q = proto.Find(L'(');
  if (q < 0) return;
  Qz_WString event = proto.Left(q);
  Qz_WString handler = entry->GetEventFunction(event);
  Qz_WString function;
  // An existing handler keeps its name and takes the prototype's arguments. A new one is named
  // after the path: Div0::Button0 with OnClick(obj) gives the handler Div0_Button0_OnClick and the
  // function Div0_Button0_OnClick(obj).
  if (!handler.IsEmpty()) {
    function = handler + proto.Mid(q);
  } else {
    Qz_WString path = entry->GetPath();
    path.Replace(L"::", L"_");
    handler = path + L"_" + event;
    function = path + L"_" + proto;
    // When the host does not take the event, neither the script nor the kept prototype changes.
    if (!host->SetObjectEvent(entry->Kind, event, handler, function)) return;
    g_cachedPrototype[row] = proto;
  }
  // A function already in the script is shown; otherwise it is appended.
  if (!host->GotoFunction(handler)) host->AppendHandler(function);
  host->ShowScriptPage();
  host->ShowEventHandler(entry, event, handler);
}

// A component starts interaction mode, in which the user works with the live component through a
// hole in the canvas. Null ends it and, if the component's persistent data has changed, records
// the old data as one undo step.
void Qz_TrackerCanvas::SetInteractionComponent(Qz_ComponentWrapper* component, Qz_NxdCompItem* entry)
{
  if (!component) {
    if (m_pInteraction) {
      Qz_WString now;
      if (m_pInteraction->GetPersistData(now) >= 0 && now != m_strSavedPersist && m_pPage && m_pInteractionEntry) {
        Qz_Variable var;
        var.name = L"_PersistData";
        var.value = Qz_Variant(m_strSavedPersist.GetString());
        m_pPage->GetPendingUndo().AddPropertyChange(NXD_AREA_DESIGN, NXD_UNDO_PROPERTY,
                                                    m_pInteractionEntry->GetPath(), var);
        m_pPage->CommitUndoStep();
      }
      // Without a region the canvas covers the whole form again and gets the mouse back.
      if (m_hWnd) SetWindowRgn(nullptr, TRUE);
    }
    m_pInteraction = nullptr;
    m_pInteractionEntry = nullptr;
    m_strSavedPersist.Empty();
    return;
  }
  if (!m_hWnd || !entry) return;
  CRect client;
  GetClientRect(&client);
  CRect hole = EntryCanvasRect(entry);
  HRGN all = ::CreateRectRgnIndirect(&client);
  HRGN cut = ::CreateRectRgnIndirect(&hole);
  HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
  // XOR leaves the client area without the component's rectangle, so mouse input there reaches the
  // window beneath. If nothing is left of the canvas, or a region cannot be made, the mode does
  // not start.
  int kind = all && cut && rgn ? ::CombineRgn(rgn, all, cut, RGN_XOR) : ERROR;
  if (all) ::DeleteObject(all);
  if (cut) ::DeleteObject(cut);
  if (kind == ERROR || kind == NULLREGION) {
    if (rgn) ::DeleteObject(rgn);
    return;
  }
  SetWindowRgn(rgn, TRUE);  // the window owns the region now
  m_pInteraction = component;
  m_pInteractionEntry = entry;
  if (m_pPrimary) {
    m_pPrimary->m_nStyle = CRectTracker::hatchedBorder;
    if (m_pPage && m_pPrimary->m_pComponent) m_pPage->InvalidateComponent(m_pPrimary->m_pComponent);
  }
  if (component->GetComponent()) component->GetComponent()->Redraw(1);
  Qz_WString saved;
  // The starting point for the comparison when the mode ends.
  if (component->GetPersistData(saved) >= 0) m_strSavedPersist = saved;
}

// ---------------------------------------------------------------------------
// CComEdit
// ---------------------------------------------------------------------------

CComEdit::CComEdit()
    : m_clrText((COLORREF)-1),
      m_clrBack((COLORREF)-1),
      m_pCanvas(nullptr),
      m_bResultPending(FALSE),
      m_bKeyWithoutResult(FALSE),
      m_nLastKey(0),
      m_hBrush(nullptr)
{
}

// The key that started the editing decides the caret: 1 and Enter (13) put it at the end,
// Backspace (8) also deletes from there, and others select the whole text so that a typed
// character replaces it. Tab and the codes 32 to 40 are not passed on. InPlaceEditText passes 0,
// which just selects.
BOOL CComEdit::CreateOn(Qz_TrackerCanvas* canvas, const RECT& rect, const wchar_t* text, UINT key)
{
  DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL;
  if (!CreateEx(0, L"EDIT", L"", style, rect, canvas, 0)) return FALSE;
  m_pCanvas = canvas;
  m_strStart = text;
  SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  SetWindowText(text);
  ShowWindow(SW_SHOW);
  SetFocus();
  int len = GetWindowTextLength();
  if (key == 1 || key == 13) {
    SetSel(len, len);
  } else if (key == 8) {
    SetSel(len, len);
    PostMessage(WM_CHAR, key);
  } else {
    SetSel(0, -1);
    if (key && key != 9 && !(key >= 32 && key <= 40)) PostMessage(key > 127 ? WM_IME_CHAR : WM_CHAR, key);
  }
  return TRUE;
}

void CComEdit::FilterCanvasMessage(const MSG* msg)
{
  // A key press without a finished IME result before it may belong to an open composition;
  // OnKillFocusEdit uses this mark to decide whether to flush.
  if (msg->message == WM_KEYDOWN) m_bKeyWithoutResult = !m_bResultPending;
  if (msg->message == WM_IME_COMPOSITION) m_bResultPending = (msg->lParam & GCS_RESULTSTR) != 0;
}

void CComEdit::GiveBackFocus()
{
  if (!m_pCanvas) return;
  m_pCanvas->SetFocus();
  // Without the focus there was no focus change to end the editing.
  if (m_pCanvas->IsEditing()) m_pCanvas->InPlaceEditText(FALSE, nullptr);
}

namespace {

// Windows 8 (version 6.2) leaves an open composition behind when the focus
// goes: the edit takes its characters first.
int IsWindows8()
{
  // Asked once and kept. When the version cannot be read, it counts as another Windows.
  static const int v = [] {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!::GetVersionExW(&info)) return 0;
#pragma GCC diagnostic pop
    return info.dwMajorVersion == 6 && info.dwMinorVersion == 2 ? 1 : 0;
  }();
  return v;
}

// The IME functions, looked up once (imm32 is loaded by the system with
// any window).
struct ImmFunctions {
  HIMC(WINAPI* getContext)(HWND) = nullptr;
  BOOL(WINAPI* releaseContext)(HWND, HIMC) = nullptr;
  LONG(WINAPI* getString)(HIMC, DWORD, LPVOID, DWORD) = nullptr;
  BOOL(WINAPI* setString)(HIMC, DWORD, LPVOID, DWORD, LPVOID, DWORD) = nullptr;
  BOOL(WINAPI* notify)(HIMC, DWORD, DWORD, DWORD) = nullptr;
  ImmFunctions()
  {
    // The library is not freed, since the function pointers are used as long as the program runs.
    HMODULE imm = ::LoadLibraryW(L"imm32.dll");
    if (!imm) return;
    getContext = (decltype(getContext))(void*)::GetProcAddress(imm, "ImmGetContext");
    releaseContext = (decltype(releaseContext))(void*)::GetProcAddress(imm, "ImmReleaseContext");
    getString = (decltype(getString))(void*)::GetProcAddress(imm, "ImmGetCompositionStringW");
    setString = (decltype(setString))(void*)::GetProcAddress(imm, "ImmSetCompositionStringW");
    notify = (decltype(notify))(void*)::GetProcAddress(imm, "ImmNotifyIME");
  }
  // The functions are used together, so one missing entry turns the whole flushing off.
  bool Ok() const { return getContext && releaseContext && getString && setString && notify; }
};

}  // namespace

// Moves the text of an open composition into the edit as ordinary characters, then discards the
// composition.
void CComEdit::FlushComposition()
{
  static ImmFunctions imm;
  if (!imm.Ok()) return;
  HIMC ctx = imm.getContext(m_hWnd);
  if (!ctx) return;
  std::wstring text;
  // The text still being composed is preferred; the result string is used when there is none. It
  // is read before the IME is told to complete, which would end the composition.
  for (DWORD kind : {(DWORD)GCS_COMPSTR, (DWORD)GCS_RESULTSTR}) {
    LONG bytes = imm.getString(ctx, kind, nullptr, 0);
    if (bytes > 0) {
      // The length comes in bytes: 6 bytes are 3 characters of two bytes.
      text.resize(bytes / sizeof(wchar_t));
      imm.getString(ctx, kind, &text[0], (DWORD)bytes);
      break;
    }
  }
  imm.notify(ctx, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
  imm.setString(ctx, SCS_SETSTR, (LPVOID)L"", 0, (LPVOID)L"", 0);
  // Sent, not posted: the characters must be in the edit before InPlaceEditText reads its text.
  for (wchar_t ch : text) SendMessage(WM_CHAR, ch);
  imm.notify(ctx, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
  imm.releaseContext(m_hWnd, ctx);
}

void CComEdit::OnKillFocusEdit()
{
  // The flush has to come first, because ending the edit below reads and commits the window text.
  if (m_pCanvas && IsWindows8() && m_bKeyWithoutResult) FlushComposition();
  if (m_pCanvas) {
    m_pCanvas->InPlaceEditText(FALSE, nullptr);
  } else if (GetParent()) {
    CRect r;
    GetWindowRect(&r);
    GetParent()->ScreenToClient(&r);
    GetParent()->InvalidateRect(&r);
    ShowWindow(SW_HIDE);
  }
  m_bResultPending = FALSE;
  m_bKeyWithoutResult = FALSE;
}

LRESULT CComEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_GETDLGCODE:
      // Makes the dialog handling leave Enter, Tab, Escape and the arrows to the edit.
      return DLGC_WANTALLKEYS;
    case WM_CHAR:
      if (wParam == VK_ESCAPE || wParam == VK_TAB || wParam == VK_RETURN) {
        // Escape puts the starting text back, and the editing then ends on the same path as with
        // Enter and Tab.
        if (wParam == VK_ESCAPE) SetWindowText(m_strStart);
        m_nLastKey = (UINT)wParam;
        GiveBackFocus();
        return 0;
      }
      break;
    case WM_KEYDOWN:
      // Ctrl with Page Up, Page Down or the up and down arrows ends the editing and keeps the
      // text; m_nLastKey holds the key.
      if ((::GetKeyState(VK_CONTROL) & 0x8000) &&
          (wParam == VK_PRIOR || wParam == VK_NEXT || wParam == VK_UP || wParam == VK_DOWN)) {
        m_nLastKey = (UINT)wParam;
        GiveBackFocus();
        return 0;
      }
      break;
    case WM_KILLFOCUS: {
      // The base class handles the loss of focus first, then the text is committed.
      LRESULT r = CEdit::WindowProc(message, wParam, lParam);
      OnKillFocusEdit();
      return r;
    }
    case WM_CTLCOLOREDIT + WM_REFLECT_BASE:
    case WM_CTLCOLOREDIT: {
      HDC dc = (HDC)wParam;
      // The value -1 means that no colour was set, and the system's is kept.
      if (m_clrText != (COLORREF)-1) ::SetTextColor(dc, m_clrText);
      if (m_clrBack != (COLORREF)-1) ::SetBkColor(dc, m_clrBack);
      // Made at first use and kept for later paints; PostNcDestroy deletes it.
      if (!m_hBrush) m_hBrush = ::CreateSolidBrush(RGB(255, 255, 255));
      return (LRESULT)m_hBrush;
    }
  }
  return CEdit::WindowProc(message, wParam, lParam);
}

void CComEdit::PostNcDestroy()
{
  if (m_hBrush) ::DeleteObject(m_hBrush);
  m_hBrush = nullptr;
  // The edit deletes itself with its window, so it must be made with new and not deleted by its
  // owner once the window exists.
  delete this;
}

// ---------------------------------------------------------------------------
// Qz_DrawCanvas
// ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(Qz_DrawCanvas, CWnd)
BEGIN_MESSAGE_MAP(Qz_DrawCanvas, CWnd)
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
END_MESSAGE_MAP()

Qz_DrawCanvas::Qz_DrawCanvas() : m_pView(nullptr), m_pPage(nullptr), m_pTabOrderContainer(nullptr), m_nTabOrderPage(-1) {}
Qz_DrawCanvas::~Qz_DrawCanvas() {}

void Qz_DrawCanvas::SetOwners(INxdFormViewServices* view, Qz_NxdFormDlg* page)
{
  m_pView = view;
  m_pPage = page;
}

// The page clips its children out of its own painting: the canvas paints
// the page's background around the live form itself, so that tab-order
// numbers and handles drawn in the margin go again.
BOOL Qz_DrawCanvas::OnEraseBkgnd(CDC* dc)
{
  CRect client;
  GetClientRect(&client);
  const int saved = dc->SaveDC();
  if (HWND form = m_pPage ? m_pPage->GetMainForm().GetHandle() : nullptr) {
    RECT r;
    ::GetWindowRect(form, &r);
    ::MapWindowPoints(nullptr, m_hWnd, (POINT*)&r, 2);
    // The live form paints itself; filling beneath it would make it flicker.
    dc->ExcludeClipRect(&r);
  }
  dc->FillSolidRect(&client, TkColors().GetColor(COLOR_MENU));
  // Removes the clipping again, since the DC belongs to the caller.
  dc->RestoreDC(saved);
  return TRUE;
}

void Qz_DrawCanvas::OnPaint()
{
  // Made before the test for a page, because it validates the window; without it WM_PAINT would
  // keep coming.
  CPaintDC dc(this);
  if (!m_pPage) return;
  if (m_pPage->m_bTabOrderMode) {
    // A client DC is not clipped to the invalid part, so the numbers are drawn in full each time.
    CClientDC client(this);
    DrawTabOrder(&client);
  } else {
    m_pPage->GetTrackerCanvas().DrawTrackers(&dc);
  }
}

void Qz_DrawCanvas::DrawTabOrder(CDC* dc)
{
  Qz_NxdCompList* list = m_pView ? m_pView->GetObjectList() : nullptr;
  if (!list || !dc) return;
  HDC hdc = dc->GetSafeHdc();
  int saved = ::SaveDC(hdc);
  ::SelectObject(hdc, ::GetStockObject(SYSTEM_FIXED_FONT));
  ::SetBkMode(hdc, OPAQUE);
  COLORREF back = TkColors().GetColor(COLOR_HIGHLIGHT), fore = TkColors().GetColor(COLOR_HIGHLIGHTTEXT);
  ::SetBkColor(hdc, back);
  ::SetTextColor(hdc, fore);
  for (int i = 0; i < list->Count(); i++) {
    Qz_NxdCompItem* e = list->GetAt(i);
    // The same conditions as in TabOrderClick, so the numbered components are the ones that can be
    // clicked.
    if (e->Kind != NXD_OBJ_COMPONENT || e->StyleTwo || e->Parent != m_pTabOrderContainer ||
        e->PageIndex != m_nTabOrderPage || !e->GetWrapper()) {
      continue;
    }
    wchar_t text[16];
    swprintf(text, 16, L"%d", e->GetWrapper()->GetTabIndex());
    SIZE ext{};
    ::GetTextExtentPoint32W(hdc, text, (int)wcslen(text), &ext);
    RECT d = e->GetDesignRect();
    // The box stands at the component's top left corner and is just as large as the number's text.
    RECT r{d.left, d.top, d.left + ext.cx, d.top + ext.cy};
    HBRUSH brush = ::CreateSolidBrush(back);
    ::FillRect(hdc, &r, brush);
    ::DeleteObject(brush);
    ::DrawTextW(hdc, text, -1, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  }
  ::RestoreDC(hdc, saved);
}
