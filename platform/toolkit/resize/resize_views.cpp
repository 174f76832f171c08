// The resizing engine on form views, property pages and property sheets.
#include <tk/resize.h>

// ------------------------------------------------------------------ form view

IMPLEMENT_DYNAMIC(CXTResizeFormView, CFormView)

BEGIN_MESSAGE_MAP(CXTResizeFormView, CFormView)
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CXTResizeFormView::CXTResizeFormView(UINT templateId) : CFormView(templateId), CXTResize(this) {}
CXTResizeFormView::~CXTResizeFormView() = default;

BOOL CXTResizeFormView::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                               UINT id, CCreateContext* context) {
  // The total size is known only once the base class has built the form from its template, so a
  // failed create returns before m_sizeTemplate is touched.
  if (!CFormView::Create(className, windowName, style, rect, parent, id, context)) return FALSE;
  // The scroll size is the template's size: the base of every anchor.
  m_sizeTemplate = GetTotalSize();
  return TRUE;
}

// Takes the larger of client area and form in each direction. A 400x300 form in a 500x200 client
// area is laid out at 500x300: the width stretches, while the height stays at the form's and is
// scrolled.
CSize CXTResizeFormView::GetLayoutSize() const {
  CRect client;
  GetClientRect(&client);
  CSize form = GetTotalSize();
  return CSize(client.Width() > form.cx ? client.Width() : form.cx,
               client.Height() > form.cy ? client.Height() : form.cy);
}

// Scrolling moves the controls up and left, so the scroll position is negated: scrolled down by
// 40, the layout starts at y = -40.
CPoint CXTResizeFormView::GetLayoutOffset() const { return -GetDeviceScrollPosition(); }

void CXTResizeFormView::OnSize(UINT type, int cx, int cy) {
  CFormView::OnSize(type, cx, cy);  // the scroll bars first: they move the controls
  if (type != SIZE_MINIMIZED) OnResizeSize();
}

void CXTResizeFormView::OnDestroy() {
  // The window and its controls still exist at this point; the engine lets go of them before the
  // base class handles the message.
  OnResizeDestroy();
  CFormView::OnDestroy();
}

// ------------------------------------------------------------------ property page

IMPLEMENT_DYNAMIC(CXTResizePropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CXTResizePropertyPage, CPropertyPage)
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CXTResizePropertyPage::CXTResizePropertyPage() : CXTResize(this) {}
CXTResizePropertyPage::CXTResizePropertyPage(UINT templateId, UINT captionId)
    : CPropertyPage(templateId, captionId), CXTResize(this) {}
CXTResizePropertyPage::~CXTResizePropertyPage() = default;

BOOL CXTResizePropertyPage::OnInitDialog() {
  BOOL result = CPropertyPage::OnInitDialog();
  // The base call comes first, so the page's data exchange has run before the engine starts.
  InitResize();
  return result;
}

void CXTResizePropertyPage::OnSize(UINT type, int cx, int cy) {
  CPropertyPage::OnSize(type, cx, cy);
  if (type != SIZE_MINIMIZED) OnResizeSize();
}

void CXTResizePropertyPage::OnDestroy() {
  OnResizeDestroy();
  CPropertyPage::OnDestroy();
}

// ------------------------------------------------------------------ property sheet

IMPLEMENT_DYNAMIC(CXTResizePropertySheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CXTResizePropertySheet, CPropertySheet)
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CXTResizePropertySheet::CXTResizePropertySheet() : CXTResize(this) {}
CXTResizePropertySheet::CXTResizePropertySheet(LPCWSTR caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage), CXTResize(this) {}
CXTResizePropertySheet::CXTResizePropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : CPropertySheet(captionId, parent, selectPage), CXTResize(this) {}
CXTResizePropertySheet::~CXTResizePropertySheet() = default;

namespace {

BOOL IsPageWindow(HWND sheet, HWND child) {
  // Zeroed, so a failed class name query leaves an empty string that matches nothing. A longer
  // name is cut to 15 characters and cannot equal the short one compared here.
  wchar_t cls[16] = {};
  ::GetClassNameW(child, cls, 16);
  return lstrcmpW(cls, L"#32770") == 0 && ::GetParent(child) == sheet;
}

// SS_TYPEMASK cuts the style down to the kind of static control, so other style bits do not
// disturb the comparison. The class name is compared without regard to case, as window class names
// are.
BOOL IsEtchedLine(HWND child) {
  wchar_t cls[16] = {};
  ::GetClassNameW(child, cls, 16);
  LONG_PTR style = ::GetWindowLongPtrW(child, GWL_STYLE);
  return lstrcmpiW(cls, L"Static") == 0 && ((style & SS_TYPEMASK) == SS_ETCHEDHORZ || (style & SS_TYPEMASK) == SS_ETCHEDFRAME);
}

}  // namespace

BOOL CXTResizePropertySheet::OnInitDialog() {
  // Must run first: it sets up the sheet's tab, buttons and first page and may still change the
  // sheet's size, and the client size read below is the base for the active page.
  BOOL result = CPropertySheet::OnInitDialog();
  InitResize();
  HWND self = m_hWnd;
  HWND tab = (HWND)::SendMessageW(self, PSM_GETTABCONTROL, 0, 0);
  CRect client;
  GetClientRect(&client);
  for (HWND child = ::GetWindow(self, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (child == tab) {
      SetResize(child, TkAnchor::TopLeft, TkAnchor::BottomRight);
    } else if (IsPageWindow(self, child) || ::GetDlgCtrlID(child) == TK_IDW_SIZEGRIP) {
      // Pages get no anchor, because PlaceActivePage positions the current one from m_rectPage0.
      continue;
    } else if (IsEtchedLine(child)) {
      CRect r;
      ::GetWindowRect(child, &r);
      ScreenToClient(&r);
      // In a client area 400 high, a line at y = 60 counts as upper and keeps to the top; one at y
      // = 350 follows the bottom edge. Both stretch in width.
      BOOL upper = r.top < client.Height() / 2;  // the wizard's header line stays at the top
      SetResize(child, upper ? TkAnchor::TopLeft : TkAnchor::BottomLeft, upper ? TkAnchor::TopRight : TkAnchor::BottomRight);
    } else {
      // The same anchor for both corners means the control moves with the sheet's bottom right
      // corner and keeps its size. This covers the buttons.
      SetResize(child, TkAnchor::BottomRight, TkAnchor::BottomRight);
    }
  }
  HWND page = (HWND)::SendMessageW(self, PSM_GETCURRENTPAGEHWND, 0, 0);
  if (page) {
    ::GetWindowRect(page, &m_rectPage0);
    ScreenToClient(&m_rectPage0);
    // A non-zero width also marks the base rectangle as recorded; PlaceActivePage does nothing
    // until then.
    m_sizePage0 = client.Size();
  }
  return result;
}

// Works from the recorded base and not from the page's present rectangle, so repeated sizing
// cannot add up small errors.
CRect CXTResizePropertySheet::GetPageRect() const {
  CRect client;
  GetClientRect(&client);
  return TkAnchoredRect(m_rectPage0, m_sizePage0, client.Size(), TkAnchor::TopLeft, TkAnchor::BottomRight);
}

void CXTResizePropertySheet::PlaceActivePage() {
  // Size and page messages can arrive before OnInitDialog has recorded the base, and there is
  // nothing to compute from then.
  if (!m_hWnd || m_sizePage0.cx == 0) return;
  HWND page = (HWND)::SendMessageW(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0);
  if (!page) return;
  CRect r = GetPageRect();
  CRect now;
  ::GetWindowRect(page, &now);
  ScreenToClient(&now);
  // A page already in place is left alone, which saves it a round of size messages and repainting.
  if (now != r) ::SetWindowPos(page, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CXTResizePropertySheet::Size() {
  // The anchored children are placed first, then the page, which the engine has no anchor for.
  CXTResize::Size();
  PlaceActivePage();
}

// Switching pages does not resize the sheet, so OnSize would not correct the new page. The page
// changes are caught here instead: by message, by a click on a tab or by a wizard button.
LRESULT CXTResizePropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The switch happens inside this call; only afterwards does the sheet report the new page as its
  // current one.
  LRESULT result = CPropertySheet::WindowProc(message, wParam, lParam);
  // A page the system just showed sits where the template put it.
  BOOL pageChange = message == PSM_SETCURSEL || message == PSM_SETCURSELID || message == PSM_PRESSBUTTON ||
                    (message == WM_NOTIFY && lParam && ((NMHDR*)lParam)->code == TCN_SELCHANGE) ||
                    (message == WM_COMMAND && LOWORD(wParam) >= ID_WIZBACK && LOWORD(wParam) <= ID_WIZFINISH);
  // Handling the message can end the sheet, for example on the finish button, so the handle is
  // tested first.
  if (pageChange && ::IsWindow(m_hWnd)) PlaceActivePage();
  return result;
}

void CXTResizePropertySheet::OnSize(UINT type, int cx, int cy) {
  CPropertySheet::OnSize(type, cx, cy);
  if (type != SIZE_MINIMIZED) OnResizeSize();
}

void CXTResizePropertySheet::OnGetMinMaxInfo(MINMAXINFO* info) {
  CPropertySheet::OnGetMinMaxInfo(info);
  // The engine writes into the structure after the base class, so its limits are the ones that
  // stand.
  OnResizeGetMinMaxInfo(info);
}

void CXTResizePropertySheet::OnDestroy() {
  OnResizeDestroy();
  CPropertySheet::OnDestroy();
}
