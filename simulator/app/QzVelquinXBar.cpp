/*
 * Puts one runtime X control into a resizable docking bar and carries requests between that
 * control and the main frame. CreateFor makes the window, and within that call OnCreate makes the
 * control and StartControl sets it up from the bar's record and the frame's settings. Events of
 * the control then arrive at the OnX methods, which forward them to the frame, open dialog forms
 * or change the bar's position and size. The record supplies the start values and keeps the
 * current title, and m_sizes holds the docked and floating sizes that a layout pass works from.
 * The record and the frame are held by plain pointer and must outlive the bar.
 */
#include "QzVelquinXBar.h"

#include "MainFrm.h"
#include "QzPlatformDialog.h"
#include "SimulatorMessages.h"
#include "SimulatorViewLayout.h"

#include <qz/QzRuntimeDispids.h>
#include <qz/QzRuntimeIds.h>

using namespace QzRuntime;

IMPLEMENT_DYNAMIC(QzVelquinXBar, CSizingControlBarG)

namespace {
// The control is created with this id and the event sink map listens on it; if the two differed,
// no event would reach the OnX methods.
const UINT kXId = 1000;
}

BEGIN_MESSAGE_MAP(QzVelquinXBar, CSizingControlBarG)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_NCCALCSIZE()
  ON_WM_RBUTTONDOWN()
  ON_WM_SETFOCUS()
  ON_WM_MOVE()
  ON_MESSAGE(WM_EXIT_REQUEST, &QzVelquinXBar::OnExitRequest)
  ON_MESSAGE(WM_BAR_SHOW_CONTROL, &QzVelquinXBar::OnBarShowControl)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(QzVelquinXBar, CSizingControlBarG)
  ON_EVENT(QzVelquinXBar, kXId, 3, &QzVelquinXBar::OnXTitle)
  ON_EVENT(QzVelquinXBar, kXId, 5, &QzVelquinXBar::OnXNewWindow)
  ON_EVENT(QzVelquinXBar, kXId, 6, &QzVelquinXBar::OnXDialog)
  ON_EVENT(QzVelquinXBar, kXId, 7, &QzVelquinXBar::OnXModalDialog)
  ON_EVENT(QzVelquinXBar, kXId, 9, &QzVelquinXBar::OnXClose)
  ON_EVENT(QzVelquinXBar, kXId, 11, &QzVelquinXBar::OnXLoaded)
  ON_EVENT(QzVelquinXBar, kXId, 13, &QzVelquinXBar::OnXTrace)
  ON_EVENT(QzVelquinXBar, kXId, 18, &QzVelquinXBar::OnXMenu)
  ON_EVENT(QzVelquinXBar, kXId, 25, &QzVelquinXBar::OnXError)
  ON_EVENT(QzVelquinXBar, kXId, 28, &QzVelquinXBar::OnXNewWindowEx)
  ON_EVENT(QzVelquinXBar, kXId, 30, &QzVelquinXBar::OnXEndApplication)
  ON_EVENT(QzVelquinXBar, kXId, 31, &QzVelquinXBar::OnXArrange)
  ON_EVENT(QzVelquinXBar, kXId, 32, &QzVelquinXBar::OnXShow)
  ON_EVENT(QzVelquinXBar, kXId, 34, &QzVelquinXBar::OnXGetPosition)
  ON_EVENT(QzVelquinXBar, kXId, 35, &QzVelquinXBar::OnXSetPosition)
  ON_EVENT(QzVelquinXBar, kXId, 36, &QzVelquinXBar::OnXMove)
  ON_EVENT(QzVelquinXBar, kXId, 37, &QzVelquinXBar::OnXInfo)
  ON_EVENT(QzVelquinXBar, kXId, 38, &QzVelquinXBar::OnXGetTitle)
  ON_EVENT(QzVelquinXBar, kXId, 39, &QzVelquinXBar::OnXSetTitle)
  ON_EVENT(QzVelquinXBar, kXId, 42, &QzVelquinXBar::OnXDragFrame)
  ON_EVENT(QzVelquinXBar, kXId, 45, &QzVelquinXBar::OnXAddBar)
  ON_EVENT(QzVelquinXBar, kXId, 46, &QzVelquinXBar::OnXAddBarEx)
END_EVENTSINK_MAP()

QzVelquinXBar::QzVelquinXBar(CMainFrame* frame, QzDockBar* record) : m_frame(frame), m_record(record) {
  // A bar without a record keeps its members' defaults; the other methods test m_record for this
  // case before they read it.
  if (!record) return;
  m_sizes = QzDockBarStartSizes(*record);
  m_fixedMode = record->Fixed;
  m_closeButton = record->XButton;
  m_leftEdge = record->LEdge, m_topEdge = record->TEdge, m_rightEdge = record->REdge, m_bottomEdge = record->BEdge;
  m_rowIndex = record->Index, m_subIndex = record->SubIndex;
  m_fixedSize = record->FixedSize;
}

BOOL QzVelquinXBar::CreateFor(UINT id) {
  // Create sends WM_CREATE before it returns, so the X control already exists and has been started
  // when the next line runs. The record must therefore be complete before CreateFor is called.
  if (!Create(m_record ? m_record->Text.c_str() : L"", m_frame, id, WS_CHILD | WS_VISIBLE | CBRS_TOP)) return FALSE;
  // The styles are added to those already set, so the CBRS_TOP alignment given to Create stays.
  SetBarStyle(GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  return TRUE;
}

int QzVelquinXBar::OnCreate(LPCREATESTRUCT cs) {
  if (CSizingControlBarG::OnCreate(cs) == -1) return -1;
  // Mirrored with a right-to-left frame; the X control made next follows.
  if (m_frame && m_frame->IsRightToLeft()) ModifyStyleEx(WS_EX_NOINHERITLAYOUT, WS_EX_LAYOUTRTL);
  CRect client;
  GetClientRect(&client);
  // Made without WS_VISIBLE, the control stays hidden while its form loads; OnXLoaded shows it.
  if (!m_x.CreateControl(CLSID_QzVelquinX320U, nullptr, WS_CHILD, client, this, kXId)) {
    ::MessageBoxW(m_frame ? m_frame->GetSafeHwnd() : nullptr,
                  L"Fail to Create Velquin Control!\n please Register VelquinX320U.ocx", L"ERROR", MB_OK | MB_ICONSTOP);
    ::PostQuitMessage(-1);
    // Returning -1 from WM_CREATE makes the window creation fail, so CreateFor answers FALSE.
    return -1;
  }
  StartControl();
  return 0;
}

// The control's settings in the runtime's order, then its start.
void QzVelquinXBar::StartControl() {
  m_x.SetProperty(kXText21, VT_BSTR, L"");
  // Without a record the control exists but is not started, and the same holds below when there is
  // no frame.
  if (!m_record) return;
  m_x.SetProperty(kXFlag10, VT_BOOL, FALSE);
  m_x.SetProperty(kXFlag11, VT_BOOL, TRUE);
  if (!m_frame) return;
  const SimulatorSettings& s = m_frame->Settings();
  m_x.SetProperty(kXAppKey, VT_BSTR, (LPCWSTR)s.key);
  m_x.SetProperty(kXSiteKey, VT_BSTR, (LPCWSTR)s.siteKey);
  m_x.SetProperty(kXText17, VT_BSTR, m_record->Id.c_str());
  if (!s.component.IsEmpty()) m_x.SetProperty(kXComponentText, VT_BSTR, (LPCWSTR)s.component);
  // The record's own start XML wins over the frame's; when both are empty the property is not set
  // at all.
  const CString startXml = !m_record->StartXML.empty() ? CString(m_record->StartXML.c_str()) : m_frame->StartXml();
  if (!startXml.IsEmpty()) m_x.SetProperty(kXStartXml, VT_BSTR, (LPCWSTR)startXml);
  if (!m_record->InitURL.empty()) m_x.SetProperty(kXFormUrl, VT_BSTR, m_record->InitURL.c_str());
  // This flag and the next are written only to switch them off; otherwise the control keeps its
  // own default.
  if (!m_record->Session) m_x.SetProperty(kXFlag15, VT_BOOL, FALSE);
  if (!m_record->Scroll) m_x.SetProperty(kXFlag16, VT_BOOL, FALSE);
  m_x.SetProperty(kXFlag14, VT_BOOL, FALSE);
  if (IUnknown* shared = m_frame->SharedObject()) m_x.SetProperty(kXShared, VT_UNKNOWN, shared);
  // The start comes after every property above, so the control has all its settings when it runs;
  // the host kind is told only afterwards.
  m_x.InvokeHelper(kXStart, DISPATCH_METHOD, nullptr);
  m_x.InvokeHelper(kXHostKind, DISPATCH_METHOD, nullptr, L"dockbar");
}

// The list holds bare window handles, which may be dead or reused by now. Each is therefore looked
// up in MFC's permanent map and checked by type before it is destroyed. The dialogs go before the
// X control that opened them, and the base class comes last.
void QzVelquinXBar::OnDestroy() {
  // Its modeless dialog forms go with it, the last first (only those still ours).
  for (auto at = m_dialogs.rbegin(); at != m_dialogs.rend(); ++at)
    if (::IsWindow(*at))
      if (auto* dialog = dynamic_cast<Qz_PlatformDialog*>(CWnd::FromHandlePermanent(*at))) dialog->DestroyWindow();
  m_dialogs.clear();
  if (m_x.m_hWnd) m_x.DestroyWindow();
  CSizingControlBarG::OnDestroy();
}

// Without a border the bar has neither edges nor gripper.
void QzVelquinXBar::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
  // The base class reserves the room for edges and gripper here; Default leaves that to the window
  // procedure, as it also does for a bar without a record.
  if (m_record && m_record->Border) CSizingControlBarG::OnNcCalcSize(calcValidRects, params);
  else Default();
}

// Stretches the X control over the whole client area from 0,0, then tells it that it moved,
// because a change of size alone brings no WM_MOVE to the bar. Does nothing while the control has
// no window.
void QzVelquinXBar::FitControl() {
  if (!m_x.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  m_x.SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  m_x.InvokeHelper(kXMoved, DISPATCH_METHOD, nullptr);
}

void QzVelquinXBar::OnSize(UINT type, int cx, int cy) {
  CSizingControlBarG::OnSize(type, cx, cy);
  FitControl();
  if (m_frame && m_frame->m_hWnd) m_frame->SendMessage(WM_NCPAINT);
}

// The cursor is taken in screen coordinates, like the window rectangle it is compared with.
// PtInRect leaves out the right and bottom edges: with a frame from 0 to 800, x = 799 is inside
// and 800 is not.
BOOL QzVelquinXBar::MayDockAt(CPoint cursor) const {
  if (!m_frame || !m_frame->m_hWnd) return FALSE;
  CRect frame;
  m_frame->GetWindowRect(&frame);
  return frame.PtInRect(cursor);
}

// Its small frame moved (or the bar itself): the form hears of it.
void QzVelquinXBar::OnMove(int, int) {
  if (m_x.m_hWnd) m_x.InvokeHelper(kXMoved, DISPATCH_METHOD, nullptr);
}

void QzVelquinXBar::OnSetFocus(CWnd*) {
  if (m_x.m_hWnd) m_x.SetFocus();
}

void QzVelquinXBar::OnRButtonDown(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  // ShowBarMenu gets the point and the client rectangle in screen coordinates, the same as from
  // OnXMenu.
  ClientToScreen(&point);
  ClientToScreen(&client);
  if (m_frame) m_frame->ShowBarMenu(this, point.x, point.y, client);
  CSizingControlBarG::OnRButtonDown(flags, point);
}

LRESULT QzVelquinXBar::OnExitRequest(WPARAM, LPARAM) {
  // The frame gets -2 whatever code came with the message. It is posted, so this handler returns
  // before the frame acts on it.
  if (m_frame) m_frame->PostMessage(WM_EXIT_REQUEST, (WPARAM)-2, 0);
  return 0;
}

LRESULT QzVelquinXBar::OnBarShowControl(WPARAM shown, LPARAM) {
  // The control is only notified by the message; ShowWindow is not called on it here.
  if (m_x.m_hWnd) m_x.SendMessage(WM_SHOWWINDOW, shown, 0);
  return 0;
}

void QzVelquinXBar::RaiseScriptEvent(int code, BOOL shown) {
  // The code picks the name by code - 11, so 12 gives index 1, OnDock. Codes outside 11 to 13
  // would read past the table and are dropped.
  if (!m_x.m_hWnd || code < 11 || code > 13) return;
  static const wchar_t* const kNames[] = {L"OnFloat", L"OnDock", L"OnUiStateChanged"};
  // OnUiStateChanged carries two values, the word "visible" and 1 or 0. The other two events carry
  // a single element that stays empty as created.
  SAFEARRAY* args = SafeArrayCreateVector(VT_VARIANT, 0, code == 13 ? 2 : 1);
  if (!args) return;
  if (code == 13) {
    LONG i = 0;
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(L"visible");
    SafeArrayPutElement(args, &i, &v);
    // SafeArrayPutElement stored its own copy of the string, so the local one has to be freed
    // here.
    VariantClear(&v);
    i = 1;
    v.vt = VT_I4;
    v.lVal = shown ? 1 : 0;
    SafeArrayPutElement(args, &i, &v);
  }
  VARIANT array;
  array.vt = VT_ARRAY | VT_VARIANT;
  array.parray = args;
  m_x.InvokeHelper(kXRaiseEvent, DISPATCH_METHOD, nullptr, kNames[code - 11], &array);
  // Destroying the array also frees the string copied into it. The VARIANT around it only borrows
  // the pointer and must not be cleared as well.
  SafeArrayDestroy(args);
}

// The dialog forms are asked before the bar's own form, and the first refusal ends the asking.
// Only a Boolean false from the control keeps the bar open: no control window, a failed call or an
// answer of another type counts as consent.
BOOL QzVelquinXBar::CanClose() {
  if (!Qz_PlatformDialog::CanCloseAll(m_dialogs)) return FALSE;
  if (!m_x.m_hWnd) return TRUE;
  VARIANT r;
  VariantInit(&r);
  if (m_x.InvokeHelper(kXCanClose, DISPATCH_METHOD, &r) != S_OK) return TRUE;
  return r.vt != VT_BOOL || r.boolVal != VARIANT_FALSE;
}

QzBarState QzVelquinXBar::State() const {
  QzBarState s;
  s.side = Side();
  s.visible = m_hWnd && IsVisible();
  s.closeButton = m_closeButton == 1;
  s.sizes = m_sizes;
  // Rows of resizable bars before this bar's row, and its place in the row.
  if (m_pDockBar && !IsFloating()) {
    // In MFC's array the first entry is null and a null also ends each row, so the loop starts at
    // 1. With null, A, B, null, this bar, where A and B are resizable, A and B raise place to 2,
    // the null makes rows 1 and place 0, and this bar gets row 1, place 0.
    const CPtrArray& all = m_pDockBar->m_arrBars;
    int rows = 0, place = 0;
    bool sizingRow = false;
    for (INT_PTR i = 1; i < all.GetSize(); ++i) {
      auto* bar = static_cast<CControlBar*>(all[i]);
      if (!bar) {
        // A null that follows no resizable bar adds no row, so empty rows do not shift the index.
        if (sizingRow) ++rows;
        sizingRow = false, place = 0;
        continue;
      }
      if (bar == this) {
        s.rowIndex = rows, s.subIndex = place;
        break;
      }
      // A bar of another kind met before this one stops the search, and both indexes keep their
      // initial values.
      if (!bar->IsKindOf(RUNTIME_CLASS(CSizingControlBar))) break;
      sizingRow = true, ++place;
    }
  }
  return s;
}

void QzVelquinXBar::OnXTitle(IDispatch*, LPCWSTR text) {
  const CString title = text ? text : L"";
  // The title is kept in the record because OnXGetTitle answers from there, not from the window
  // text.
  if (m_record) m_record->Text = (LPCWSTR)title;
  SetWindowText(title);
  if (IsFloating())
    if (CWnd* mini = GetParentFrame()) mini->SetWindowText(title);
}

void QzVelquinXBar::OnXGetTitle(BSTR* answer) {
  if (!answer) return;
  // The answer comes in holding a string or null; the old string is freed before it is replaced,
  // or it would leak.
  SysFreeString(*answer);
  *answer = SysAllocString(m_record ? m_record->Text.c_str() : L"");
}

void QzVelquinXBar::OnXNewWindow(IDispatch*, LPCWSTR id, LPCWSTR url, LPCWSTR vars, LPCWSTR options, long x, long y,
                                 long w, long h, BOOL* handled, long* result) {
  if (handled) *handled = TRUE;
  // Without a frame the request still counts as handled, and its result is -1.
  const long r = m_frame ? m_frame->NewWindow(id, url, vars, options, x, y, w, h) : -1;
  if (result) *result = r;
}

void QzVelquinXBar::OnXNewWindowEx(IDispatch*, LPCWSTR id, LPCWSTR startXml, LPCWSTR session, LPCWSTR url,
                                   LPCWSTR vars, LPCWSTR options, long x, long y, long w, long h, BOOL* handled,
                                   long* result) {
  if (handled) *handled = TRUE;
  const long r = m_frame ? m_frame->NewWindowEx(id, startXml, session, url, vars, options, x, y, w, h) : -1;
  if (result) *result = r;
}

void QzVelquinXBar::OnXDialog(IDispatch*, LPCWSTR id, LPCWSTR argument, LPCWSTR options, long left, long top,
                              long width, long height, BOOL* handled, long* window) {
  if (handled) *handled = TRUE;
  // Allocated on the heap because a modeless dialog deletes itself when its window goes. After a
  // failed OpenModeless the pointer must not be used again.
  Qz_PlatformDialog* dialog = new Qz_PlatformDialog(m_frame, &m_x);
  dialog->Prepare(id, argument, options, left, top, width, height, FALSE, &m_x,
                  m_record ? m_record->StartXML.c_str() : L"");
  if (!dialog->OpenModeless()) return;  // the dialog is gone
  // The handle is kept instead of the pointer, since a handle can still be tested after the dialog
  // has deleted itself.
  m_dialogs.push_back(dialog->m_hWnd);
  // The caller gets the window of the dialog's X control, not of the dialog itself; when opening
  // failed the value is left as it was.
  if (window) *window = (long)(LONG_PTR)dialog->Control().m_hWnd;
}

void QzVelquinXBar::OnXModalDialog(IDispatch*, LPCWSTR id, LPCWSTR argument, LPCWSTR options, long left, long top,
                                   long width, long height, VARIANT* result, BOOL* handled) {
  if (handled) *handled = TRUE;
  // Messages are dispatched while the modal dialog runs, so the bar and its control can be
  // destroyed meanwhile. The handle is copied first so that the code after RunModal needs only
  // locals, and the result is left alone if the control's window is gone.
  const HWND control = m_x.m_hWnd;
  Qz_PlatformDialog dialog(m_frame, &m_x);
  dialog.Prepare(id, argument, options, left, top, width, height, TRUE, &m_x,
                 m_record ? m_record->StartXML.c_str() : L"");
  dialog.RunModal();
  if (!::IsWindow(control) || !result) return;
  VariantClear(result);
  VariantCopy(result, const_cast<VARIANT*>(&dialog.ReturnValue()));
}

// A docking bar does not close: in single-form mode the application is
// closed as the start form's own close request closes it, asking every
// form first (ending it unasked would lose the other forms' work).
void QzVelquinXBar::OnXClose(IDispatch*, BOOL* handled) {
  if (handled) *handled = FALSE;
  // WM_CLOSE to the frame is posted, so the control's event call can return before the closing
  // starts. In multi-window mode, or without a frame, the message goes to the bar itself.
  if (m_frame && !m_frame->IsMultiWindowMode()) m_frame->PostMessage(WM_CLOSE);
  else SendMessage(WM_CLOSE);
}

// The form is there: the application hears of it, and the bar takes the
// record's Visible.
void QzVelquinXBar::OnXLoaded(IDispatch*, LPCWSTR, LPCWSTR, LPCWSTR) {
  if (m_frame) m_frame->DockBarLoaded(this);
  m_x.ShowWindow(SW_SHOW);  // a hidden bar shows its form once it is shown
  // A bar without a record is treated as visible.
  if (!m_record || m_record->Visible) {
    if (m_frame) m_frame->ShowDockBar(this, TRUE, FALSE);
  } else {
    if (m_frame) m_frame->ShowDockBar(this, FALSE, TRUE);
    // The control's window was shown just above although the bar stays hidden, so the control is
    // told here that it is not on view.
    SendMessage(WM_BAR_SHOW_CONTROL, 0);
  }
  // Set last, so whatever runs inside the ShowDockBar calls above still finds the earlier value.
  m_loaded = TRUE;
}

void QzVelquinXBar::OnXTrace(IDispatch*, LPCWSTR text) {
  if (m_frame) m_frame->SendTraceText(text ? text : L"");
}

void QzVelquinXBar::OnXError(IDispatch* source, long code, LPCWSTR text) {
  if (m_frame) m_frame->ReportError(source, code, text);
}

void QzVelquinXBar::OnXMenu(IDispatch*, long, long x, long y) {
  // FitControl keeps the control at 0,0 of the bar, so its client coordinates can be converted as
  // the bar's own.
  CPoint at(x, y);
  ClientToScreen(&at);
  CRect client;
  GetClientRect(&client);
  ClientToScreen(&client);
  if (m_frame) m_frame->ShowBarMenu(this, at.x, at.y, client);
}

// Posted to the bar, whose OnExitRequest posts on to the frame, so the control's event has
// returned before the application starts to end.
void QzVelquinXBar::OnXEndApplication() { PostMessage(WM_EXIT_REQUEST); }

void QzVelquinXBar::OnXArrange(IDispatch*, LPCWSTR how) {
  if (m_frame) m_frame->ArrangeChildren(how ? how : L"");
}

void QzVelquinXBar::OnXShow(BOOL show) {
  if (m_frame) m_frame->ShowDockBar(this, show, FALSE);
}

// The coordinates depend on the state: screen coordinates of the small frame when floating, client
// coordinates of the main frame when docked. FALSE means a floating bar whose parent is not a
// small dock frame, and then the rectangle is not set.
BOOL QzVelquinXBar::BarRect(CRect& rect) {
  if (IsFloating()) {
    CWnd* mini = GetParentFrame();
    if (!mini || !mini->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) return FALSE;
    mini->GetWindowRect(&rect);
    return TRUE;
  }
  GetWindowRect(&rect);
  if (m_frame) m_frame->ScreenToClient(&rect);
  rect.NormalizeRect();  // a right-to-left frame's client coordinates run from its right
  return TRUE;
}

void QzVelquinXBar::OnXGetPosition(LPCWSTR name, long* value) {
  if (!name || !value) return;
  CRect r;
  if (!BarRect(r)) {
    *value = 0;
    return;
  }
  long v = 0;
  // A name that QzRectPart does not accept leaves the caller's value unchanged, whereas a missing
  // rectangle gives 0.
  if (QzRectPart(r, name, v)) *value = v;
}

void QzVelquinXBar::OnXSetPosition(LPCWSTR name, long value) {
  CRect r;
  if (!name || !BarRect(r) || !QzSetRectPart(r, name, value)) return;
  const QzBarSide side = Side();
  // A change along the row concerns this bar alone, so only its own size is stored and its
  // neighbours keep theirs. Other changes go through ApplyRect, which gives the size to the whole
  // row.
  if (side != kBarFloating && QzBarSetIsAlongRow(side, name)) {
    (QzBarIsHorz(side) ? m_sizes.horz : m_sizes.vert) = SIZE{r.Width(), r.Height()};
    if (m_frame) static_cast<CFrameWnd*>(m_frame)->RecalcLayout();
    return;
  }
  ApplyRect(r);
}

void QzVelquinXBar::OnXMove(long x, long y, long width, long height) {
  // Position and size become edges: 10, 20, 300, 200 gives right 310 and bottom 220. For a docked
  // bar only the width and height count, so x and y have no effect.
  ApplyRect(CRect(x, y, x + width, y + height));
}

// Docked: this bar and every resizable bar of its row take the size;
// floating: the small frame moves to the rectangle.
void QzVelquinXBar::ApplyRect(const CRect& rect) {
  const QzBarSide side = Side();
  if (side == kBarFloating) {
    CWnd* mini = GetParentFrame();
    if (!IsFloating() || !mini || !mini->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) return;
    // The floating size follows the small frame (its size change sets
    // it); the sizes the bar has docked stay as they are.
    CRect now;
    mini->GetWindowRect(&now);
    // Only the difference is added, because the small frame is larger than the bar by its borders.
    // If the frame goes from 300 to 340 wide, a floating width of 290 becomes 330. The old
    // rectangle has to be read before the move, or the difference would be 0.
    m_sizes.floating.cx += rect.Width() - now.Width();
    m_sizes.floating.cy += rect.Height() - now.Height();
    mini->MoveWindow(rect, TRUE);
    return;
  }
  const BOOL horz = QzBarIsHorz(side);
  CPtrArray row;
  RowBars(row);
  for (INT_PTR i = 0; i < row.GetSize(); ++i) {
    auto* b = static_cast<CSizingControlBar*>(row[i]);
    (horz ? b->m_sizes.horz : b->m_sizes.vert) = SIZE{rect.Width(), rect.Height()};
  }
  (horz ? m_sizes.horz : m_sizes.vert) = SIZE{rect.Width(), rect.Height()};
  // The layout is recalculated once, after all bars of the row hold the same size; doing it inside
  // the loop would lay out a row with mixed sizes.
  if (m_frame) static_cast<CFrameWnd*>(m_frame)->RecalcLayout();
}

void QzVelquinXBar::OnXInfo(LPCWSTR name, LPCWSTR, BSTR* answer) {
  // Without a record the caller's string stays as it is.
  if (!answer || !m_record) return;
  const std::wstring text = QzBarInfo(*m_record, State(), name ? name : L"");
  SysFreeString(*answer);
  *answer = SysAllocString(text.c_str());
}

// A frame without a caption is moved from its bar's form as by its caption,
// while the left button is down: the move follows the mouse until the
// button comes up, and without a press it would stick to the mouse.
void QzVelquinXBar::OnXDragFrame(IDispatch*, long, long x, long y) {
  if (!m_frame || !m_frame->m_hWnd || !m_x.m_hWnd || m_frame->HasCaption()) return;
  // GetAsyncKeyState reports the physical buttons, so with swapped buttons the user's main button
  // is the right one.
  const int left = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  // The high bit says that the button is down at this moment.
  if (!(::GetAsyncKeyState(left) & 0x8000)) return;
  CPoint at(x, y);
  m_x.ClientToScreen(&at);
  ::ReleaseCapture();
  // The capture is released first so that the frame's own move loop can take the mouse. The casts
  // to short keep negative positions on a screen left of the primary one: -100 travels as 0xFF9C
  // and is read back as -100.
  m_frame->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM((short)at.x, (short)at.y));
}

void QzVelquinXBar::OnXAddBar(IDispatch*, LPCWSTR id, LPCWSTR url, long x, long y, long w, long h, LPCWSTR align,
                              long index, long subIndex, LPCWSTR style, BOOL* handled, long* result) {
  // The frame is passed as an argument to a static method, so the call itself needs no frame
  // object; handled and result are filled in there, not here.
  CMainFrame::AnswerAddBar(m_frame, id, url, x, y, w, h, align, index, subIndex, style, handled, result);
}

void QzVelquinXBar::OnXAddBarEx(IDispatch*, LPCWSTR id, LPCWSTR startXml, LPCWSTR session, LPCWSTR url, long x,
                                long y, long w, long h, LPCWSTR align, long index, long subIndex, LPCWSTR style,
                                BOOL* handled, long* result) {
  CMainFrame::AnswerAddBarEx(m_frame, id, startXml, session, url, x, y, w, h, align, index, subIndex, style, handled,
                             result);
}
