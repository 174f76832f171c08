/*
 * Runs a progress bar inside a pane of the owner's status bar, borrowing the pane's text while it
 * shows and giving it back when it goes. ShowInPane remembers the old text and places the bar;
 * BeginBusy does the same on first use and then lets a timer step the bar until EndBusy fills it
 * and starts a short timer that hides it. The status bar is looked up anew for each use through
 * the owner, which must therefore outlive this object.
 */
#include "CProgressBar.h"

#include "QzProgressLayout.h"

namespace {
const UINT kIdleTextId = 57345;  // AFX_IDS_IDLEMESSAGE
const UINT_PTR kHideTimer = 0, kStepTimer = 1;
const UINT kStepMs = 100, kHideMs = 20;

CString IdleText() {
  CString text;
  if (!text.LoadString(kIdleTextId) || text.IsEmpty()) text = L"Ready";
  return text;
}

// The descendant with the status-bar id; of a frame only windows with a
// permanent object count.
HWND FindStatusBar(CWnd* owner) {
  HWND found = nullptr;
  struct Search {
    BOOL frame;
    HWND* found;
  } search{owner->IsFrameWnd(), &found};
  ::EnumChildWindows(
      owner->m_hWnd,
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = (Search*)lp;
        if (::GetDlgCtrlID(w) != AFX_IDW_STATUS_BAR) return TRUE;
        // Passed over so that the search goes on; StatusBar needs the permanent object for its
        // cast.
        if (s->frame && !CWnd::FromHandlePermanent(w)) return TRUE;
        *s->found = w;
        return FALSE;
      },
      (LPARAM)&search);
  return found;
}
}  // namespace

BEGIN_MESSAGE_MAP(CProgressBar, CProgressCtrl)
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CProgressBar::~CProgressBar() {
  // Dismiss needs the window, so it comes before DestroyWindow.
  if (m_hWnd) {
    Dismiss();
    DestroyWindow();
  }
}

CStatusBar* CProgressBar::StatusBar() const {
  if (!m_owner || !m_owner->m_hWnd) return nullptr;
  HWND w = FindStatusBar(m_owner);
  return w ? dynamic_cast<CStatusBar*>(CWnd::FromHandlePermanent(w)) : nullptr;
}

BOOL CProgressBar::ShowInPane(CWnd* owner, LPCWSTR message, int size, int maximum, BOOL smooth, int pane) {
  m_owner = owner;
  CStatusBar* bar = StatusBar();
  if (!bar) return FALSE;
  CRect rect;
  bar->GetItemRect(pane, &rect);
  DWORD style = WS_CHILD | WS_VISIBLE | (smooth ? PBS_SMOOTH : 0);
  if (!m_hWnd && !Create(style, rect, bar, 1)) return FALSE;
  if (bar->GetExStyle() & WS_EX_LAYOUTRTL) ModifyStyleEx(0, WS_EX_LAYOUTRTL);
  SetRange(0, maximum, 1);
  m_message = message ? message : L"";
  m_size = size;
  m_pane = pane;
  // Saved before Relayout writes the message over it.
  m_previousText = bar->GetPaneText(pane);
  m_last.SetRectEmpty();
  Relayout();
  return TRUE;
}

void CProgressBar::SetRange(int lower, int upper, int step) {
  SetRange32(lower, upper);
  CProgressCtrl::SetStep(step);
}

int CProgressBar::SetPos(int position) {
  ShowWindow(SW_SHOW);
  return CProgressCtrl::SetPos(position);
}

int CProgressBar::SetStep(int step) {
  ShowWindow(SW_SHOW);
  return CProgressCtrl::SetStep(step);
}

int CProgressBar::StepIt() {
  ShowWindow(SW_SHOW);
  return CProgressCtrl::StepIt();
}

void CProgressBar::HideAfter(UINT milliseconds) { SetTimer(kHideTimer, milliseconds, nullptr); }

void CProgressBar::OnTimer(UINT_PTR id) {
  if (id == kStepTimer) {
    StepIt();
    return;
  }
  if (id != kHideTimer) return;
  KillTimer(kHideTimer);
  ShowWindow(SW_HIDE);
  GiveTextBack();
}

BOOL CProgressBar::BeginBusy(CWnd* owner, BOOL counting) {
  m_counting = counting;
  // Nested calls only count: the second raises m_busy to 2 and returns, and the bar runs until the
  // count is 0 again.
  if (counting && m_busy++ > 0) return TRUE;
  if (!m_hWnd && !ShowInPane(owner, L"", 100, 100, TRUE, 1)) {
    if (counting) m_busy = 0;
    return FALSE;
  }
  // Hidden, the pane shows its own text again: that is what comes back.
  if (!(GetStyle() & WS_VISIBLE))
    if (CStatusBar* bar = StatusBar()) m_previousText = bar->GetPaneText(m_pane);
  // A hide still pending from the last EndBusy would otherwise hide the bar during this run.
  KillTimer(kHideTimer);
  SetPos(0);
  SetTimer(kStepTimer, kStepMs, nullptr);
  return TRUE;
}

void CProgressBar::EndBusy() {
  if (m_counting) {
    // When counting, a call without a matching BeginBusy is ignored, and going from 2 to 1 leaves
    // the bar running.
    if (m_busy == 0 || --m_busy > 0) return;
  }
  if (!m_hWnd) return;
  KillTimer(kStepTimer);
  SetPos(100);
  HideAfter(kHideMs);
}

void CProgressBar::Relayout() {
  CStatusBar* bar = StatusBar();
  if (!bar || !m_hWnd) return;
  // While the bar is hidden the pane's own text must stay, so the message is not written.
  if (IsWindowVisible()) {
    bar->SetPaneText(m_pane, m_message);
    bar->UpdateWindow();
  }
  CRect pane;
  bar->GetItemRect(m_pane, &pane);
  int messageWidth = 0, blank = 0;
  if (!m_message.IsEmpty()) {
    CClientDC dc(bar);
    CFont* font = bar->GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    messageWidth = dc.GetTextExtent(m_message).cx;
    blank = dc.GetTextExtent(CString(L" ")).cx;
    if (old) dc.SelectObject(old);
  }
  const CRect r = QzProgressRect(pane, messageWidth, blank, m_size);
  // Moving can cause another erase, which comes back here through OnEraseBkgnd; an unchanged place
  // ends that.
  if (r != m_last) {
    MoveWindow(r);
    m_last = r;
  }
}

BOOL CProgressBar::OnEraseBkgnd(CDC* dc) {
  Relayout();
  return CProgressCtrl::OnEraseBkgnd(dc);
}

void CProgressBar::Dismiss() {
  if (!m_hWnd) return;
  ShowWindow(SW_HIDE);
  if (GiveTextBack()) ::Sleep(100);
}

// The remembered text for panes other than 0, the idle text for pane 0.
BOOL CProgressBar::GiveTextBack() {
  CStatusBar* bar = StatusBar();
  if (!bar) return FALSE;
  bar->SetPaneText(m_pane, m_pane == 0 ? IdleText() : m_previousText);
  // Paints the text at once, before Dismiss goes to sleep.
  bar->UpdateWindow();
  return TRUE;
}
