// The frame's application windows: the client view in multi-window mode,
// the start forms it opens when the message loop runs, and the further
// child form windows the application asks for (NewWindow, NewWindowEx).
#include "MainFrm.h"

#include "QzChildDialog.h"
#include "QzChildWindowRules.h"
#include "QzPlatformDialog.h"
#include "QzRuntimeHost.h"
#include "SimulatorMessages.h"
#include "VelquinSView.h"

#include <qz/QzRuntimeDispids.h>
#include <qz/QzVariant.h>

namespace {
const UINT kViewId = 0xE900;  // the framework's first pane
const UINT kXId = 1000;      // the single form's control, where the bars stop

// Both parsers fill this list and OpenNewWindow stores it in the shortcut record. Being a vector,
// it keeps the order of the text and any repeated names.
typedef std::vector<std::pair<std::wstring, std::wstring>> Variables;

Variables VariableListOf(LPCWSTR text) {
  Variables out;
  Qz_VariableList list;
  list.SetStr(text ? text : L"");
  for (int i = 0; i < list.GetCount(); ++i)
    out.emplace_back(list.Id(i).GetString(), list.GetSafeItem(i).ToString().GetString());
  return out;
}

// "a=1 b=2": blank-separated items, each split at its first "=".
Variables BlankPairsOf(LPCWSTR text) {
  // "a=1  b=x=y c" gives (a, 1) and (b, x=y): the empty item between two blanks and the item
  // without "=" are dropped, and only the first "=" splits. A value therefore cannot contain a
  // blank.
  Variables out;
  const std::wstring all = text ? text : L"";
  size_t start = 0;
  // The last item sets end to the text's size, so start becomes size + 1 and the loop ends. An
  // empty text makes one pass with an empty item and adds nothing.
  while (start <= all.size()) {
    size_t end = all.find(L' ', start);
    if (end == std::wstring::npos) end = all.size();
    const std::wstring item = all.substr(start, end - start);
    const size_t eq = item.find(L'=');
    if (!item.empty() && eq != std::wstring::npos) out.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    start = end + 1;
  }
  return out;
}
}  // namespace

HICON CMainFrame::SubIcon() {
  if (m_subIconLoaded) return m_subIcon;
  // Set before the load, so a missing or unreadable file is tried once and not on every call.
  m_subIconLoaded = TRUE;
  const CString file = !m_settings.subIcon.IsEmpty() ? m_settings.subIcon : m_settings.mainIcon;
  if (!file.IsEmpty()) m_subIcon = (HICON)::LoadImageW(nullptr, file, IMAGE_ICON, 16, 16, LR_LOADFROMFILE);
  return m_subIcon;
}

BOOL CMainFrame::StartClientView() {
  m_view = new CVelquinSView(this);
  CRect rest;
  // reposQuery only computes the rectangle the bars leave free; no bar is moved here. The view is
  // then created in that rectangle.
  RepositionBars(0, 0xFFFF, kXId, reposQuery, &rest);
  if (!m_view->Create(rest, kViewId)) {
    Refuse(L"The client area could not be made.", L"ERROR");
    return FALSE;
  }
  // Any text other than "order", in any case, turns the reset on, and so does an empty attribute.
  m_view->SetCtrlTabResets(_wcsicmp(QzRtFrameAttribute(m_p, m_frameName, L"CtrlTabKeyType"), L"order") != 0);
  m_view->ArrangeShortcuts();
  RecalcLayout();
  // Posted, not sent: this method returns first, and the forms and the modal session open later
  // from a message loop.
  PostMessage(WM_FRAME_START);
  return TRUE;
}

LRESULT CMainFrame::OnFrameStart(WPARAM, LPARAM) {
  // The application menu first; its window list is the view's children.
  m_viewWindows.SetView(m_view);
  m_appMenu.SetWindowList(&m_viewWindows);
  m_appMenu.Start(this, &m_p, m_frameName);
  ShowMenuBarForAppMenu();
  // With a single form set in the settings this is false, and neither the start forms nor the
  // session URL are run from here.
  const bool started = m_view && m_view->m_hWnd && m_settings.form.IsEmpty();
  // The session URL runs only when no AutoStart form opened.
  if (started && !OpenStartForms() && !RunSession()) {
    // RunSession answers FALSE only when m_endAtStart is set, so the bars are not made for an
    // application that has ended.
    OnXEndApplication();  // the session ended the application
    return 0;
  }
  CreateAllBars();  // after the start forms, whose controls stay the first
  if (m_view && m_view->m_hWnd) m_view->PlaceItems();
  return 0;
}

// The AutoStart forms, in list order, each with the shortcut that names it
// (a new record when none does); how many were opened.
int CMainFrame::OpenStartForms() {
  // Runs inside OnFrameStart, which has checked the view; m_view is used here without a further
  // test.
  int opened = 0;
  for (int i = 0; i < m_definition.forms.GetCount(); ++i) {
    const QzForm* form = m_definition.forms.GetItem(i);
    if (!form->AutoStart) continue;
    // The view gets the address of this copy, so whatever it changes there does not reach the
    // definition's list. SendMessage returns only when the view is done, which keeps the copy
    // alive long enough.
    QzForm copy(*form);
    QzICon* icon = m_definition.icons.FindIf([&](const QzICon& r) {
      return _wcsicmp(r.Form.c_str(), form->Id.c_str()) == 0 && r.Instance == 1;
    });
    if (!icon) icon = m_view->NewIconRecord(nullptr);
    icon->Form = form->Id;
    icon->IconState = 0;
    // The record's item is taken out of the view before its form opens; a negative index means it
    // has none.
    const int item = m_view->FindRecordItem(icon);
    if (item >= 0) m_view->DeleteItem(item);
    m_view->SendMessage(WM_VIEW_OPEN_FORM, (WPARAM)icon, (LPARAM)&copy);
    // Counts the forms handed to the view, whatever the message answers. One is enough to keep the
    // session URL from running.
    ++opened;
  }
  return opened;
}

// In mode 1 the text is the application's title, otherwise the active child's. With the
// application "Orders" and the child "List", a maximised child gives "Orders - [List]", another
// gives "Orders - List" if m_subTitleText is set, and else just "Orders".
void CMainFrame::UpdateFrameCaption(const CString& text, int mode) {
  if (!m_view) {
    SetWindowText(text);
    return;
  }
  Qz_ChildDialog* child = m_view->GetActiveChild();
  if (!child) {
    // Without an active child, a text in another mode is dropped and the stored title is shown
    // again.
    if (mode == 1) m_storedTitle = text;
    SetWindowText(m_storedTitle);
    return;
  }
  CString application = m_storedTitle, childTitle = text;
  if (mode == 1) {
    application = text;
    child->GetWindowText(childTitle);
  }
  const BOOL maximised = child->WindowState() == 1;
  m_storedTitle = application;
  if (m_subTitleText || maximised)
    SetWindowText(application + L" - " + (maximised ? L"[" + childTitle + L"]" : childTitle));
  else
    SetWindowText(application);
}

LRESULT CMainFrame::OnExitRequest(WPARAM, LPARAM) {
  OnXEndApplication();
  return 0;
}

// A form of single instance that is open already comes to the front.
BOOL CMainFrame::ReactivateSingleInstance(const QzForm& form) {
  if (!form.SingleInstance) return FALSE;
  // The IsWindow test passes over records whose window has been destroyed since, so such a form is
  // opened anew.
  QzICon* icon = m_definition.icons.FindIf([&](const QzICon& r) {
    return _wcsicmp(r.Form.c_str(), form.Id.c_str()) == 0 && r.ChildWindow && ::IsWindow(r.ChildWindow);
  });
  if (!icon) return FALSE;
  HWND child = icon->ChildWindow;
  // In state 2 the form is represented by an item in the view: its window is shown again, the item
  // removed and the view repainted.
  if (icon->IconState == 2) {
    icon->IconState = 0;
    ::ShowWindow(child, form.OpenStyle == 1 ? SW_SHOWMAXIMIZED : SW_RESTORE);
    const int item = m_view->FindRecordItem(icon);
    if (item >= 0) m_view->DeleteItem(item);
    m_view->Invalidate();
  } else if (form.OpenStyle == 1) {
    ::SendMessageW(child, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ::ShowWindow(child, SW_SHOWMAXIMIZED);
    ::UpdateWindow(child);
  }
  m_view->ActivateWindow(child);
  ::BringWindowToTop(child);
  return TRUE;
}

// Needs m_view, which both callers test first. Answers -1 when an open single-instance form was
// brought forward instead, else what the view returns.
long CMainFrame::OpenNewWindow(QzForm& form, const Variables& variables) {
  if (ReactivateSingleInstance(form)) return -1;
  QzICon* icon = m_view->NewIconRecord(nullptr);
  icon->Form = form.Id;
  icon->Variables = variables;
  // Only one window can be locked for drawing at a time, so the lock may be refused; it is
  // released only if it was obtained here.
  const BOOL lock = form.OpenStyle == 1 && LockWindowUpdate();
  const long result = (long)m_view->SendMessage(WM_VIEW_OPEN_FORM, (WPARAM)icon, (LPARAM)&form);
  if (lock) UnlockWindowUpdate();
  return result;
}

namespace {
// The default state counts only for an unknown id, since a known form's record replaces the whole
// struct. The id is set last, so both cases carry the caller's.
QzForm FormRecordFor(const QzStartDefinition& d, LPCWSTR id) {
  QzForm form;
  form.OpenStyle = d.defaultFormState;
  if (const QzForm* known = d.forms.FindById(id ? id : L"")) form = *known;
  form.Id = id ? id : L"";
  return form;
}
void Place(QzForm& form, long x, long y, long width, long height) {
  // Turns a size into edges: x = 10 and width = 200 give Right = 210.
  form.Left = x, form.Top = y, form.Right = x + width, form.Bottom = y + height;
}
}  // namespace

long CMainFrame::NewWindow(LPCWSTR id, LPCWSTR url, LPCWSTR variables, LPCWSTR options, long x, long y, long width,
                           long height) {
  if (!m_multiWindow) {
    ReportError(nullptr, 0, L"NewWindow() Api is not supported to MDI.");
    return -1;
  }
  if (!m_view) return -1;
  QzForm form = FormRecordFor(m_definition, id);
  // Later steps win: the known record, then a non-empty URL, then the options, and last the
  // position and size from the arguments.
  if (url && *url) form.InitURL = url;
  QzParseFormOptions(options ? options : L"", form, m_definition.defaultFormState);
  Place(form, x, y, width, height);
  return OpenNewWindow(form, VariableListOf(variables));
}

long CMainFrame::NewWindowEx(LPCWSTR id, LPCWSTR startXml, LPCWSTR sessionUrl, LPCWSTR url, LPCWSTR variables,
                             LPCWSTR options, long x, long y, long width, long height) {
  if (!m_multiWindow) {
    ReportError(nullptr, 0, L"NewWindowEx() Api is not supported to MDI.");
    return -1;
  }
  if (!m_view) return -1;
  QzForm form = FormRecordFor(m_definition, id);
  if (startXml && *startXml) form.StartXML = startXml;
  if (sessionUrl && *sessionUrl) form.SessionURL = sessionUrl;
  if (url && *url) form.InitURL = url;
  QzParseFormOptions(options ? options : L"", form, m_definition.defaultFormState);
  Place(form, x, y, width, height);
  // Here the variables are blank-separated pairs, unlike NewWindow, which reads them through
  // Qz_VariableList.
  return OpenNewWindow(form, BlankPairsOf(variables));
}

void CMainFrame::OnPNewWindow(IDispatch*, LPCWSTR id, LPCWSTR url, LPCWSTR vars, LPCWSTR options, long x, long y,
                              long w, long h, BOOL* handled, long* result) {
  if (handled) *handled = TRUE;
  const long r = NewWindow(id, url, vars, options, x, y, w, h);
  if (result) *result = r;
}

void CMainFrame::OnPNewWindowEx(IDispatch*, LPCWSTR id, LPCWSTR startXml, LPCWSTR session, LPCWSTR url,
                                LPCWSTR vars, LPCWSTR options, long x, long y, long w, long h, BOOL* handled,
                                long* result) {
  if (handled) *handled = TRUE;
  const long r = NewWindowEx(id, startXml, session, url, vars, options, x, y, w, h);
  if (result) *result = r;
}

// The application's own dialogs (its Global script): modeless ...
void CMainFrame::OnPDialog(IDispatch*, LPCWSTR url, LPCWSTR argument, LPCWSTR style, long x, long y, long w, long h,
                           BOOL* handled, long* result) {
  if (handled) *handled = TRUE;
  Qz_PlatformDialog* dialog = new Qz_PlatformDialog(this, this);
  dialog->Prepare(url, argument, style, x, y, w, h, FALSE, nullptr, m_startXml);
  if (!dialog->OpenModeless()) return;  // the dialog is gone
  // Kept as a window handle, not a pointer, so a later IsWindow can tell whether the dialog still
  // exists.
  m_dialogs.push_back(dialog->m_hWnd);
  // The caller gets the handle of the dialog's control, not of the dialog. Window handles have 32
  // significant bits, so the cast to long keeps them.
  if (result) *result = (long)(LONG_PTR)dialog->Control().m_hWnd;
}

namespace {
void SetText(VARIANT* result, LPCWSTR text) {
  if (!result) return;
  // Frees the value the caller passed in, so the VARIANT must be initialised. The new string then
  // belongs to the caller.
  VariantClear(result);
  result->vt = VT_BSTR;
  result->bstrVal = SysAllocString(text);
}
}  // namespace

// ... and modal: "True", or "False" when the dialog ended the application
// (-2) or the frame went meanwhile.
void CMainFrame::OnPModalDialog(IDispatch*, LPCWSTR url, LPCWSTR argument, LPCWSTR style, long x, long y, long w,
                                long h, VARIANT* result, BOOL* handled) {
  if (handled) *handled = TRUE;
  // RunSession reads this: with docking bars, a request made before it runs takes the place of the
  // session, even one answered below without a dialog.
  m_modalRequested = TRUE;
  if (!m_settings.form.IsEmpty()) {
    m_p.InvokeHelper(QzRuntime::kPNotify8, DISPATCH_METHOD, nullptr, (LPCWSTR)m_frameName, 1L);
    SetText(result, L"True");
    return;
  }
  if (w == 0 && h == 0) w = h = -1;
  // The frame can be destroyed while the modal loop runs. The handle is copied to the stack so
  // that it can be tested afterwards without touching a member.
  const HWND self = m_hWnd;
  Qz_PlatformDialog dialog(this, this);
  dialog.Prepare(url, argument, style, x, y, w, h, TRUE, nullptr, m_startXml);
  if (dialog.Options().Taskbar) {
    SetText(result, L"True");
    ReportError(nullptr, 0, L"Dialog() Api is not supported to VelquinP.");
    return;
  }
  const INT_PTR code = dialog.RunModal();
  SetText(result, !::IsWindow(self) || code == -2 ? L"False" : L"True");
  // Members may be used only after this test. It brings out a frame that was started hidden, and
  // does nothing once the frame has been shown.
  if (::IsWindow(self) && code != -2) ShowHiddenFrameAfterDialog();
}

// Cascade and Tile: the view's shown child form windows, arranged by the
// system in the view's client area.
void CMainFrame::ArrangeChildren(LPCWSTR how) {
  const QzArrangeKind kind = QzArrangeKindOfText(how);
  if (kind == QzArrangeKind::None || !m_view || !m_view->m_hWnd) return;
  Qz_ChildDialog* active = m_view->GetActiveChild();
  QzArrangeActive a;
  if (active && active->m_hWnd) {
    a.exists = true;
    a.openStyle = active->Form().OpenStyle;
    a.resize = active->Form().Resize != 0;
    a.titleBar = active->Form().TitleBar != 0;
    a.visible = active->IsWindowVisible() != 0;
    a.state = active->WindowState();
  }
  const QzArrangePlan plan = QzPlanArrangement(a);
  if (!plan.arrange) return;
  // Sent, so the restore is over before the children are collected and the client area is
  // measured.
  if (plan.restoreFirst) active->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  // Must be undone after the windows are placed; there is no return between the two calls.
  if (plan.lendCaptions) m_view->SetCaptions(TRUE);
  // The shown children, the top of the z-order first (Cascade leaves the
  // disabled ones where they are).
  std::vector<HWND> shown;
  for (HWND w = ::GetWindow(m_view->m_hWnd, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    Qz_ChildDialog* child = m_view->ChildHolding(w);
    // ChildHolding may answer for a window inside a form, so the handles are compared to keep only
    // the form windows themselves. Minimised ones are left where they are.
    if (!child || child->m_hWnd != w || !child->IsWindowVisible() || child->IsIconic()) continue;
    if (kind == QzArrangeKind::Cascade && !child->IsWindowEnabled()) continue;
    shown.push_back(w);
  }
  CRect work;
  m_view->GetClientRect(&work);
  const SIZE step = {::GetSystemMetrics(SM_CXSIZEFRAME) + ::GetSystemMetrics(SM_CXSIZE),
                     ::GetSystemMetrics(SM_CYSIZEFRAME) + ::GetSystemMetrics(SM_CYSIZE)};
  const std::vector<RECT> places = QzArrangeRects(kind, work, (int)shown.size(), step);
  // Stops at the shorter list, so a window without a rectangle stays put. Z-order and activation
  // are left unchanged.
  for (size_t i = 0; i < shown.size() && i < places.size(); ++i)
    ::SetWindowPos(shown[i], nullptr, places[i].left, places[i].top, places[i].right - places[i].left,
                   places[i].bottom - places[i].top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (plan.lendCaptions) m_view->SetCaptions(FALSE);
}

// Commands go through the same texts as the application's own request, so each word here must be
// one that QzArrangeKindOfText knows.
void CMainFrame::OnArrangeCommand(UINT id) {
  switch (QzArrangeKindOfCommand(id)) {
    case QzArrangeKind::Cascade: ArrangeChildren(L"Cascade"); break;
    case QzArrangeKind::TileHorizontal: ArrangeChildren(L"HTile"); break;
    case QzArrangeKind::TileVertical: ArrangeChildren(L"VTile"); break;
    case QzArrangeKind::None: break;
  }
}

// The entries stay enabled even without a child window; ArrangeChildren decides whether there is
// anything to do.
void CMainFrame::OnUpdateArrange(CCmdUI* ui) { ui->Enable(TRUE); }

void CMainFrame::OnPArrange(IDispatch*, LPCWSTR how) { ArrangeChildren(how); }
