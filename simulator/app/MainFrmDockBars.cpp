// The frame's docking bars: one per dock-bar record of the start
// definition and one for each the application adds while it runs, each
// with its entry in the docking-bar menu; showing and hiding them.
#include "MainFrm.h"

#include "QzVelquinXBar.h"
#include "SimulatorMessages.h"

#include <memory>

#include <qz/QzRuntimeDispids.h>

using namespace QzRuntime;

namespace {
const UINT kFirstBarId = 10000;

QzVelquinXBar* BarOf(const QzDockBar* record) {
  return record ? static_cast<QzVelquinXBar*>(record->BarWindow) : nullptr;
}
bool IsVerticalSide(int align) { return align == kDockLeft || align == kDockRight; }
int AlignOf(LPCWSTR text) {
  if (!text) return kDockTop;
  if (!_wcsicmp(text, L"Left")) return kDockLeft;
  if (!_wcsicmp(text, L"Right")) return kDockRight;
  if (!_wcsicmp(text, L"Bottom")) return kDockBottom;
  return kDockTop;
}
}  // namespace

void CMainFrame::CreateAllBars() {
  if (!m_barPopup) CreateAllBarMenu();
  for (int i = 0; i < m_definition.bars.GetCount(); ++i)
    if (!BarOf(m_definition.bars.GetItem(i))) CreateBar(m_definition.bars.GetItem(i));  // one the application added has its bar
}

// The record's bar docked at its side (beside or below the bar of the
// sub-index before it) or floating; -1 when it cannot be made.
long CMainFrame::CreateBar(QzDockBar* record) {
  if (!record) return -1;
  auto* bar = new QzVelquinXBar(this, record);
  if (!bar->CreateFor(kFirstBarId + m_barCount)) {
    delete bar;
    return -1;
  }
  EnableDocking(CBRS_ALIGN_ANY);
  m_pFloatingFrameClass = RUNTIME_CLASS(CSCBMiniDockFrameWnd);
  const DWORD sides = record->Fixed != 1              ? CBRS_ALIGN_ANY
                      : IsVerticalSide(record->Align) ? CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT
                                                      : CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
  bar->EnableDocking(sides);
  CRect place;
  BOOL placed = FALSE;
  if (record->SubIndex)
    if (QzDockBar* sibling = m_definition.bars.FindByPlace(record->Align, record->Index, record->SubIndex - 1))
      if (QzVelquinXBar* other = BarOf(sibling)) {
        other->GetWindowRect(&place);
        if (IsVerticalSide(record->Align)) place.OffsetRect(0, sibling->Bottom - sibling->Top);
        else  // on along the row, which runs from the right in a right-to-left frame
          place.OffsetRect((m_rightToLeft ? -1 : 1) * (sibling->Right - sibling->Left), 0);
        placed = TRUE;
      }
  if (record->Fixed != 1 && record->Float == 1) FloatControlBar(bar, CPoint(record->Left, record->Top), CBRS_ALIGN_TOP);
  else DockControlBar(bar, (UINT)record->Align, placed ? &place : nullptr);
  if (bar->m_pDockContext) static_cast<CSCBDockContext*>(bar->m_pDockContext)->m_docked = !bar->IsFloating();
  record->BarWindow = bar;
  // Bars past the last command id have no entry of their own.
  record->CommandId = kDockBarFirstCommand + m_barCount <= kDockBarLastCommand ? kDockBarFirstCommand + m_barCount : 0;
  if (record->AddMenu == 1 && m_barPopup && record->CommandId)
    ::AppendMenuW(m_barPopup, MF_STRING | (record->Visible == 1 ? MF_CHECKED : MF_UNCHECKED), record->CommandId,
                  record->Text.c_str());
  if (record->Visible == 0) ShowControlBar(bar, FALSE, TRUE);
  RecalcLayout();
  ++m_barCount;
  return (long)(LONG_PTR)bar->Control().m_hWnd;
}

void CMainFrame::DestroyBars() {
  for (int i = m_definition.bars.GetCount() - 1; i >= 0; --i) {
    QzDockBar* record = m_definition.bars.GetItem(i);
    if (QzVelquinXBar* bar = BarOf(record)) {
      if (bar->m_hWnd) bar->DestroyWindow();
      delete bar;
      record->BarWindow = nullptr;
    }
  }
  if (m_barMenu) ::DestroyMenu(m_barMenu);  // the popup goes with it
  else if (m_barPopup) ::DestroyMenu(m_barPopup);
  m_barMenu = m_barPopup = nullptr;
}

// Every docking bar's form agrees to the end, in list order.
BOOL CMainFrame::BarsCanClose() {
  for (int i = 0; i < m_definition.bars.GetCount(); ++i)
    if (QzVelquinXBar* bar = BarOf(m_definition.bars.GetItem(i)))
      if (bar->m_hWnd && !bar->CanClose()) return FALSE;
  return TRUE;
}

// Shown or hidden (not while the frame goes), its menu entry checked to
// match, and its form told.
void CMainFrame::ShowDockBar(QzVelquinXBar* bar, BOOL show, BOOL delay) {
  if (m_destroying || !bar || !bar->m_hWnd) return;
  ShowControlBar(bar, show, delay);
  if (m_barPopup && bar->Record())
    ::CheckMenuItem(m_barPopup, bar->Record()->CommandId, MF_BYCOMMAND | (show ? MF_CHECKED : MF_UNCHECKED));
  bar->RaiseScriptEvent(13, show);
}

// The docking-bar popup at a screen point (multi-window mode only); its
// command goes to the owner's frame, this one.
void CMainFrame::ShowBarMenu(CWnd* owner, int x, int y, const CRect& rect) {
  if (!m_multiWindow || !m_barMenu || !owner || !owner->m_hWnd) return;
  HMENU popup = ::GetSubMenu(m_barMenu, 0);
  if (!popup) return;
  TPMPARAMS exclude{sizeof(TPMPARAMS), rect};
  const UINT command = (UINT)::TrackPopupMenuEx(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, x, y,
                                                 owner->m_hWnd, &exclude);
  if (command) PostMessage(WM_COMMAND, command);
  SendMessage(WM_NCPAINT);
}

// A command of the docking-bar menu shows a hidden bar and hides a shown one.
BOOL CMainFrame::OnBarCommand(UINT id) {
  QzDockBar* record = m_definition.bars.FindByCommand((int)id);
  QzVelquinXBar* bar = BarOf(record);
  if (!bar || !bar->m_hWnd) return FALSE;
  const BOOL show = !bar->IsVisible();
  ShowDockBar(bar, show, FALSE);
  bar->SendMessage(WM_BAR_SHOW_CONTROL, show);
  return TRUE;
}

LRESULT CMainFrame::OnFrameBarClosed(WPARAM wParam, LPARAM) {
  auto* bar = reinterpret_cast<QzVelquinXBar*>(wParam);
  if (!bar) return 0;
  if (m_barPopup && bar->Record())
    ::CheckMenuItem(m_barPopup, bar->Record()->CommandId, MF_BYCOMMAND | MF_UNCHECKED);
  RecalcLayout();
  if (bar->m_hWnd) bar->SendMessage(WM_BAR_SHOW_CONTROL, 0);
  return 0;
}

LRESULT CMainFrame::OnFrameAddDockBar(WPARAM wParam, LPARAM) {
  return CreateBar(reinterpret_cast<QzDockBar*>(wParam));
}

// The form's load is done: the application hears the bar's start
// definition and the form's answer.
void CMainFrame::DockBarLoaded(QzVelquinXBar* bar) {
  if (!bar || !m_p.m_hWnd) return;
  VARIANT address, value;
  VariantInit(&address);
  VariantInit(&value);
  bar->Control().InvokeHelper(kXStartXml, DISPATCH_PROPERTYGET, &address);
  bar->Control().InvokeHelper(kXQuery39, DISPATCH_METHOD, &value);
  m_p.InvokeHelper(kPNotify6, DISPATCH_METHOD, nullptr, address, value);
  VariantClear(&address);
  VariantClear(&value);
}

namespace {
// The common part of both requests: a record from the request's values.
std::unique_ptr<QzDockBar> RuntimeRecord(LPCWSTR id, long x, long y, long w, long h, LPCWSTR align, long index,
                                         long subIndex, LPCWSTR style) {
  std::unique_ptr<QzDockBar> r(new QzDockBar);
  r->Id = id ? id : L"";
  r->Left = x, r->Top = y, r->Right = x + w, r->Bottom = y + h;
  r->Align = AlignOf(align);
  r->Index = index, r->SubIndex = subIndex;
  QzParseDockBarAttributes(style ? style : L"", *r);
  return r;
}
}  // namespace

long CMainFrame::AddRuntimeDockBar(LPCWSTR id, LPCWSTR url, long x, long y, long w, long h, LPCWSTR align,
                                   long index, long subIndex, LPCWSTR style) {
  std::unique_ptr<QzDockBar> r = RuntimeRecord(id, x, y, w, h, align, index, subIndex, style);
  r->InitURL = url ? url : L"";
  return AddDockBarRecord(r.release());
}

long CMainFrame::AddRuntimeDockBarEx(LPCWSTR id, LPCWSTR startXml, LPCWSTR session, LPCWSTR url, long x, long y,
                                     long w, long h, LPCWSTR align, long index, long subIndex, LPCWSTR style) {
  std::unique_ptr<QzDockBar> r = RuntimeRecord(id, x, y, w, h, align, index, subIndex, style);
  r->StartXML = startXml ? startXml : L"";
  r->SessionURL = session ? session : L"";
  r->InitURL = url ? url : L"";
  return AddDockBarRecord(r.release());
}

// The list owns the record from here, whether or not its bar is made.
long CMainFrame::AddDockBarRecord(QzDockBar* record) {
  m_definition.bars.Add(record);
  if (!m_barPopup) CreateAllBarMenu();
  return (long)SendMessage(WM_FRAME_ADD_DOCKBAR, (WPARAM)record, 0);
}

void CMainFrame::CreateAllBarMenu() {
  m_barMenu = ::CreateMenu();
  m_barPopup = ::CreatePopupMenu();
  if (m_barMenu && m_barPopup) ::AppendMenuW(m_barMenu, MF_POPUP, (UINT_PTR)m_barPopup, L"DockBar");
}

void CMainFrame::AnswerAddBar(CMainFrame* frame, LPCWSTR id, LPCWSTR url, long x, long y, long w, long h,
                              LPCWSTR align, long index, long subIndex, LPCWSTR style, BOOL* handled, long* result) {
  if (handled) *handled = TRUE;
  const long r = frame ? frame->AddRuntimeDockBar(id, url, x, y, w, h, align, index, subIndex, style) : -1;
  if (result) *result = r;
}

void CMainFrame::AnswerAddBarEx(CMainFrame* frame, LPCWSTR id, LPCWSTR startXml, LPCWSTR session, LPCWSTR url,
                                long x, long y, long w, long h, LPCWSTR align, long index, long subIndex,
                                LPCWSTR style, BOOL* handled, long* result) {
  if (handled) *handled = TRUE;
  const long r =
      frame ? frame->AddRuntimeDockBarEx(id, startXml, session, url, x, y, w, h, align, index, subIndex, style) : -1;
  if (result) *result = r;
}

void CMainFrame::OnPAddBar(IDispatch*, LPCWSTR id, LPCWSTR url, long x, long y, long w, long h, LPCWSTR align,
                           long index, long subIndex, LPCWSTR style, BOOL* handled, long* result) {
  AnswerAddBar(this, id, url, x, y, w, h, align, index, subIndex, style, handled, result);
}

void CMainFrame::OnPAddBarEx(IDispatch*, LPCWSTR id, LPCWSTR startXml, LPCWSTR session, LPCWSTR url, long x, long y,
                             long w, long h, LPCWSTR align, long index, long subIndex, LPCWSTR style, BOOL* handled,
                             long* result) {
  AnswerAddBarEx(this, id, startXml, session, url, x, y, w, h, align, index, subIndex, style, handled, result);
}
