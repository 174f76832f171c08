// The child form window's frame through its window states: minimised and
// restored it has the caption, border and sizing frame its form asks for;
// maximised it has none of them and covers the view's client area.
#include "QzChildDialog.h"

#include "MainFrm.h"
#include "QzChildStateStyles.h"
#include "SimulatorMessages.h"
#include "VelquinSView.h"

QzChildFrameWish Qz_ChildDialog::FrameWish() const {
  QzChildFrameWish wish;
  wish.titleBar = m_form.TitleBar != 0;
  wish.border = m_form.Border != 0;
  wish.maySize = m_form.Resize != 0 && !m_fixed;
  return wish;
}

void Qz_ChildDialog::ChangeFrameStyles(const QzChildStyleChange& change) {
  const DWORD style = GetStyle();
  const DWORD wanted = QzApplyStyleChange(style, change);
  if (wanted != style) ::SetWindowLongW(m_hWnd, GWL_STYLE, (LONG)wanted);
}

void Qz_ChildDialog::FrameChanged() {
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Qz_ChildDialog::ApplyFrameStyles() {
  if (!m_hWnd) return;
  ChangeFrameStyles(QzChildRestoredStyles(FrameWish()));
  FrameChanged();
}

// The frame's caption shows the active child's title as its state now
// asks ("[title]" while maximised); a form run alone names the frame itself.
void Qz_ChildDialog::RefreshFrameCaption() {
  if (m_frame->IsMultiWindowMode()) m_frame->UpdateFrameCaption(m_frame->StoredTitle(), 1);
}

// A form without a title bar takes back the captions the view lent.
void Qz_ChildDialog::DropLentCaptions() {
  if (!m_form.TitleBar) m_view->SetCaptions(FALSE);
}

void Qz_ChildDialog::Minimise(UINT id, LPARAM lp) {
  ChangeFrameStyles(QzChildRestoredStyles(FrameWish()));
  const int before = WindowState();
  m_view->SendMessage(WM_VIEW_CHILD_MINIMIZING, (WPARAM)this, before);
  m_state = 0;
  DropLentCaptions();
  CWnd::OnSysCommand(id, lp);
  m_view->SendMessage(WM_VIEW_CHILD_ICON, (WPARAM)m_hWnd, 0);
  ShowWindow(SW_HIDE);  // the view shows it as an icon
  FrameChanged();
  RefreshFrameCaption();
}

// An icon that was maximised before comes back maximised, without frame.
void Qz_ChildDialog::Restore(UINT id, LPARAM lp) {
  ChangeFrameStyles(QzChildRestoredStyles(FrameWish()));
  m_state = 2;
  DropLentCaptions();
  CWnd::OnSysCommand(id, lp);
  SetMinimisedMark(FALSE);  // back from an icon, the icon goes
  if (IsZoomed()) {
    ChangeFrameStyles(QzChildMaximisedStyles());
    m_state = 1;
  }
  FrameChanged();
  LayoutControl();
  RefreshFrameCaption();
}

// Drawn once, when the window covers the view and the other maximised
// child is back at its place.
void Qz_ChildDialog::Maximise(UINT id, LPARAM lp) {
  ChangeFrameStyles(QzChildMaximisedStyles());
  if (m_frame->IsMultiWindowMode()) m_view->ApplyChildStyles(this);
  m_state = 1;
  DropLentCaptions();
  SendMessage(WM_SETREDRAW, FALSE);
  m_view->SendMessage(WM_VIEW_RESTORE_OTHERS, (WPARAM)m_hWnd, 0);
  CWnd::OnSysCommand(id, lp);
  SetMinimisedMark(FALSE);
  FrameChanged();
  LayoutControl();
  RefreshFrameCaption();
  SendMessage(WM_SETREDRAW, TRUE);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Every child but except gets its own frame back from its form's flags.
void CVelquinSView::ApplyChildStyles(Qz_ChildDialog* except) {
  for (int i = 0; i < ChildCount(); ++i)
    if (Qz_ChildDialog* c = ChildAt(i))
      if (c != except && c->m_hWnd) c->ApplyFrameStyles();
}
