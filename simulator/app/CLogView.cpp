/*
 * Hosts the script editor in a dialog and feeds it text, styles and search keys. Open creates the
 * window, during which OnInitDialog builds the editor, sets its lexer and styles and lays out the
 * controls; ShowText can then replace the content. The editor may be absent if its creation
 * failed, so the methods check its window before using it. PreTranslateMessage sees keys before
 * the focused control does, and m_find carries the search text from one key press to the next.
 */
#include "CLogView.h"

#include <qz/QzBaseLib.h>

#include "QzSourceViewLayout.h"
#include "QzSourceViewStyles.h"

namespace {
const int kXmlLexer = 5;
const UINT kStyleClearAll = 2050;  // every style becomes the default style
// A missing control counts as 0 by 0, so Layout can run before the controls exist.
SIZE ClientSizeOf(CWnd* w) {
  CRect r(0, 0, 0, 0);
  if (w && w->m_hWnd) w->GetClientRect(&r);
  return {r.Width(), r.Height()};
}
}  // namespace

BEGIN_MESSAGE_MAP(CLogView, CDialog)
  ON_WM_SIZE()
  ON_BN_CLICKED(IDC_LOG_CLEAR, &CLogView::OnClear)
END_MESSAGE_MAP()

BOOL CLogView::Open() { return Create(IDD_LOG_VIEW, CWnd::GetDesktopWindow()); }

BOOL CLogView::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CWnd* clear = GetDlgItem(IDC_LOG_CLEAR)) clear->ShowWindow(SW_HIDE);  // the source view has no Clear
  CRect place(0, 0, 0, 0);
  if (CWnd* p = GetDlgItem(IDC_LOG_PLACE)) p->GetClientRect(&place);
  if (m_editor.Create(L"", WS_CHILD | WS_VISIBLE, place, this, IDC_LOG_EDITOR)) {
    m_editor.Init(0);
    m_editor.SetCodePage((int)QzGetLocaleCP());
    m_editor.SetLexer(kXmlLexer);
    m_editor.GotoPosition(0);
    ApplyXmlStyles();
  }
  CRect client;
  GetClientRect(&client);
  // The editor was made only now, at the placeholder's size, so it needs this pass to reach its
  // real place.
  Layout(client.Width(), client.Height());
  return TRUE;
}

// The options file's XML entries over the lexer's styles. A colour left to
// the default and a font without a face or size keep the editor's own.
void CLogView::ApplyXmlStyles() {
  // The table belongs to the caller and is read here while the dialog opens, so it must live at
  // least until Open returns.
  if (!m_fonts) return;
  const std::vector<QzSourceStyleStep> plan = QzSourceStylePlan(*m_fonts);
  if (plan.empty()) return;
  // Must precede the loop, since it would wipe any style already set.
  m_editor.SendMessage(kStyleClearAll);
  for (const QzSourceStyleStep& step : plan) {
    // Fresh for each step, so a value missing from one entry is not inherited from the entry
    // before.
    QzSourceFont f;
    f.font.lfCharSet = DEFAULT_CHARSET;
    QzSourceFontOf(*m_fonts, step.entry, f);
    const int s = step.style;
    // A backOnly step changes nothing but the background and leaves the style's font and text
    // colour alone.
    if (!step.backOnly) {
      if (f.font.lfFaceName[0]) m_editor.SetFontname(s, f.font.lfFaceName);
      if (f.font.lfHeight > 0) m_editor.SetFontheight(s, f.font.lfHeight);
      m_editor.SetBold(s, f.font.lfWeight != 0);
      m_editor.SetItalic(s, f.font.lfItalic);
      m_editor.SetUnderline(s, f.font.lfUnderline);
      m_editor.SetStrikeOut(s, f.font.lfStrikeOut);
      if (f.fore != CLR_INVALID) m_editor.SetForeground(s, f.fore);
    }
    if (f.back != CLR_INVALID) m_editor.SetBackground(s, f.back);
  }
}

void CLogView::ShowText(const CString& title, const CString& text) {
  SetWindowTextW(title);
  if (!m_editor.m_hWnd) return;
  // Read-only is lifted just for the replacement and set again before the view returns to the
  // start.
  m_editor.SetReadOnly(FALSE);
  m_editor.SetWindowTextW(L"");
  m_editor.AppendText(0, text);
  m_editor.SetReadOnly(TRUE);
  m_editor.GotoPosition(0);
}

void CLogView::Layout(int width, int height) {
  CWnd* ok = GetDlgItem(IDOK);
  CWnd* clear = GetDlgItem(IDC_LOG_CLEAR);
  const QzSourceViewLayout l = QzLayoutSourceView(width, height, ClientSizeOf(ok), ClientSizeOf(clear));
  auto place = [](CWnd* w, const RECT& r) {
    // Size messages can arrive while the dialog is still being built, when the editor has no
    // window yet.
    if (w && w->m_hWnd) w->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  };
  place(&m_editor, l.editor);
  place(ok, l.ok);
  place(clear, l.clear);
}

void CLogView::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  Layout(cx, cy);
}

void CLogView::OnClear() {
  if (!m_editor.m_hWnd) return;
  m_editor.SetReadOnly(FALSE);
  m_editor.SetWindowTextW(L"");
  m_editor.SetReadOnly(TRUE);
}

BOOL CLogView::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && m_editor.m_hWnd) {
    const bool leftCtrl = ::GetKeyState(VK_LCONTROL) < 0;
    if (msg->wParam == 'F' && leftCtrl) {
      m_editor.SetEditFind(m_find);
      return TRUE;
    }
    if (msg->wParam == VK_F3) {
      // Ctrl+F3 with "abc" selected stores it and searches forward; plain F3 then repeats "abc"
      // and Shift+F3 goes backward. With nothing selected the stored text becomes empty, and the
      // find prompt opens as for Ctrl+F.
      if (leftCtrl) m_find = m_editor.GetSelectedText();
      if (m_find.IsEmpty())
        m_editor.SetEditFind(m_find);
      else if (::GetKeyState(VK_SHIFT) < 0)
        m_editor.FindPrev(m_find, TRUE);
      else
        m_editor.FindNext(m_find, TRUE);
    }
  }
  return CDialog::PreTranslateMessage(msg);
}

BOOL CLogView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The editor is asked first; what it handles does not reach the dialog's own notification
  // routing.
  if (m_editor.m_hWnd && m_editor.NotifyProc((UINT)wParam, lParam, result)) return TRUE;
  return CDialog::OnNotify(wParam, lParam, result);
}
