// The output bar.
#include "NxdBarMessage.h"

#include "MainFrm.h"
#include "NxdApp.h"
#include "resource.h"

namespace {

// The order is that of the pane indexes: label i belongs to m_panes[i] and is the tab AppendText
// selects for index i.
const wchar_t* const kPaneLabels[CBarMessage::kPaneCount] = {L"Message", L"Debug", L"Find in Files 1",
                                                             L"Find in Files 2"};
const int kTabId = 1003;
const int kLexerPlain = 1000;

}  // namespace

BEGIN_MESSAGE_MAP(CBarMessage, CXTResizeDialog)
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CBarMessage::CBarMessage() : CXTResizeDialog(IDD_BAR_MESSAGE) {
  ::InitializeCriticalSection(&m_lock);
  // The main frame's shortcuts, loaded here so that PreTranslateMessage can offer them while the
  // focus is in this bar.
  m_accelerators = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
}

CBarMessage::~CBarMessage() { ::DeleteCriticalSection(&m_lock); }

BOOL CBarMessage::CreateBar(CWnd* frame) { return Create(IDD_BAR_MESSAGE, frame); }

BOOL CBarMessage::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  // The tab control must be attached before the calls below, which send messages to its window.
  m_tabs.SubclassDlgItem(kTabId, this);
  m_tabs.SetPadding(CSize(6, 3));
  m_tabs.ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  m_tabs.SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  for (int i = 0; i < kPaneCount; ++i) {
    // Pane i gets the control ID kFirstEditorId + i, from which OnNotify finds it again. A pane
    // whose window cannot be created is skipped and the rest are still made.
    CSciTE& pane = m_panes[i];
    // The panes are the tab control's pages above it, children of the bar,
    // so that their notifications (the double click) come here.
    if (!pane.Create(nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), this,
                     kFirstEditorId + i))
      continue;
    pane.Init(0);
    pane.SetCodePage(::GetACP());
    pane.SetDisplayFolding(FALSE);
    pane.SetDisplaySelection(FALSE);
    pane.SetLexer(kLexerPlain);
    ApplyEditorSettings(&pane);
    // The panes are read-only for the user; ClearPane and AppendText lift this for the time of
    // their own changes.
    pane.SetReadOnly(TRUE);
    ClearPane(&pane);
    m_tabs.AddControl(kPaneLabels[i], &pane, i);
  }
  m_tabs.SetActiveView(0);
  // Anchoring both corners makes the tab control grow and shrink with the bar.
  SetResize(kTabId, TkAnchor::TopLeft, TkAnchor::BottomRight);
  return TRUE;
}

// A read-only editor ignores new text, so the flag is lifted and then put back as it was found.
// The undo buffer is emptied after the change, so the cleared text cannot be brought back, and the
// save point leaves the pane unmodified.
void CBarMessage::ClearPane(CSciTE* editor) {
  if (!editor || !editor->m_hWnd) return;
  BOOL readOnly = editor->GetReadOnly();
  editor->SetReadOnly(FALSE);
  editor->SetText(L"");
  editor->SetReadOnly(readOnly);
  editor->ClearUndoBuffer();
  editor->SetSavePoint();
}

void CBarMessage::ClearCurrentPane() { ClearPane(GetCurrentPane()); }

CSciTE* CBarMessage::GetCurrentPane() {
  if (!m_tabs.m_hWnd) return nullptr;
  return GetPane(m_tabs.GetCurSel());
}

// Applies the "Message" settings of the options to one pane. If they cannot be read, the method
// returns before touching the pane, which keeps its present look.
void CBarMessage::ApplyEditorSettings(CSciTE* editor) {
  if (!editor || !editor->m_hWnd) return;
  NxdEditorSettings s{};
  s.tabSize = 4;
  s.useTabs = 1;
  if (!GetEditorSettings(theApp.m_options, L"Message", s, false)) return;
  // Resets the styles, so it has to come before the individual settings; called after them it
  // would wipe them out.
  editor->StyleClearAll();
  const int kDefault = 32, kLineNumbers = 33;
  editor->SetFontname(0, s.font.lfFaceName);
  editor->SetFontheight(0, s.font.lfHeight);
  editor->SetBold(0, s.font.lfWeight == FW_BOLD);
  editor->SetItalic(0, s.font.lfItalic);
  editor->SetUnderline(0, s.font.lfUnderline);
  editor->SetStrikeOut(0, s.font.lfStrikeOut);
  editor->SetForeground(0, s.foreColor);
  editor->SetBackground(0, s.backColor);
  editor->SetBackground(kDefault, s.backColor);
  editor->SetFontname(kLineNumbers, s.font.lfFaceName);
  editor->SetFontheight(kLineNumbers, s.font.lfHeight);
  editor->Send(2132, s.indentGuides);
  editor->Send(20003, s.autoIndent);
  // Each channel is turned round so that the colour stands out from the background: white (255,
  // 255, 255) gives black (0, 0, 0). A middle grey of 128 gives 127, which hardly differs.
  COLORREF inverse = RGB(255 - GetRValue(s.backColor), 255 - GetGValue(s.backColor), 255 - GetBValue(s.backColor));
  editor->Send(2069, inverse);
  editor->Send(2067, inverse, 0);
}

void CBarMessage::ApplyEditorSettingsAll() {
  for (CSciTE& pane : m_panes) ApplyEditorSettings(&pane);
}

// Shows the output pane if needed, selects the tab and appends the text as whole lines. Returns
// the component's line count, or 0 when the index is out of range or there is no window. The text
// must not be null, since its length is taken with wcslen.
int CBarMessage::AppendText(int index, LPCWSTR text) {
  if (index < 0 || index >= kPaneCount) return 0;
  CXTPDockingPaneManager* panes = g_pMainFrame ? g_pMainFrame->GetPaneManager() : nullptr;
  if (panes && (!m_hWnd || panes->IsPaneHidden(ID_PANE_OUTPUT) || panes->IsPaneClosed(ID_PANE_OUTPUT)))
    panes->ShowPane(ID_PANE_OUTPUT, FALSE);
  // Checked only after ShowPane, because showing the pane may be what creates the bar's window.
  if (!m_hWnd) return 0;
  // False in one case only: text for Debug while Debug is already in front and focustrace is off.
  // Tracing then does not activate the view again.
  BOOL activate = index != kPaneDebug || theApp.m_options.focustrace || m_tabs.GetCurSel() != kPaneDebug;
  if (activate) m_tabs.SetActiveView(index);
  // Done even without activation, because GetCurrentPane below finds the editor through the
  // selected tab.
  m_tabs.SetCurSel(index);
  CSciTE* editor = GetCurrentPane();
  if (!editor || !editor->m_hWnd) return 0;

  ::EnterCriticalSection(&m_lock);
  // Length and selection are taken before the append, to tell afterwards whether the caret stood
  // at the end. The lock spans the text, its line break and the scrolling, so two threads cannot
  // mix them.
  long length = editor->GetTextLength();
  long selStart = editor->GetSelectionStart();
  editor->SetReadOnly(FALSE);
  int lines = editor->AppendText(0, text);
  size_t n = wcslen(text);
  // The test for length 0 comes first, as text[n - 1] would otherwise read before the string.
  // Empty text adds just a line break, and text that already ends in one gets no second.
  if (n == 0 || text[n - 1] != L'\n') editor->AppendText(0, L"\n");
  editor->SetReadOnly(TRUE);
  // The pane follows new output only if the caret was at the end: with length 500, a selection
  // start of 500 scrolls down, while 200 leaves the reader's place alone.
  if (selStart >= length) {
    long end = editor->GetTextLength();
    editor->SetSel(end, end);
    editor->EnsureCaretVisible();
    editor->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
  }
  ::LeaveCriticalSection(&m_lock);
  ::ReleaseCapture();
  return lines;
}

BOOL CBarMessage::HandleLineAt(long line) {
  CSciTE* editor = GetCurrentPane();
  if (!editor) return FALSE;
  CString text = editor->GetLine(line - 1);
  text.TrimRight(L"\r\n");
  if (!DispatchOutputLine((LPCWSTR)text, m_pJump)) return FALSE;
  editor->GotoLineSeleted(line);
  return TRUE;
}

BOOL CBarMessage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* nm = reinterpret_cast<NMHDR*>(lParam);
  const UINT kDoubleClick = 2006;  // the editing component's double-click notification
  // Turns the control ID back into the pane: kFirstEditorId + 2 is m_panes[2]. Other IDs go
  // straight to the base class.
  if (nm && nm->idFrom >= kFirstEditorId && nm->idFrom < kFirstEditorId + kPaneCount) {
    CSciTE& pane = m_panes[nm->idFrom - kFirstEditorId];
    if (nm->code == kDoubleClick && &pane == GetCurrentPane()) HandleLineAt(pane.GetCurrentLine());
    // The pane sees its notification even after a double click was handled above; the base class
    // gets it only if the pane does not claim it.
    if (pane.NotifyProc((UINT)nm->idFrom, lParam, result)) return TRUE;
  }
  return CXTResizeDialog::OnNotify(wParam, lParam, result);
}

BOOL CBarMessage::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_LBUTTONDBLCLK) {
    CSciTE* editor = GetCurrentPane();
    // The message is not consumed here, so the editor still receives the double click.
    if (editor && msg->hwnd == editor->m_hWnd) HandleLineAt(editor->GetCurrentLine());
  }
  // The commands go to the main frame's window, so its shortcuts work with the focus in the output
  // bar. A message translated this way must go no further, hence TRUE.
  if (m_accelerators && g_pMainFrame && g_pMainFrame->m_hWnd &&
      ::TranslateAcceleratorW(g_pMainFrame->m_hWnd, m_accelerators, msg))
    return TRUE;
  return CXTResizeDialog::PreTranslateMessage(msg);
}

void CBarMessage::OnContextMenu(CWnd*, CPoint point) {
  // A menu opened from the keyboard arrives with the point (-1, -1), so the menu then appears at
  // the mouse cursor.
  if (point.x < 0 || point.y < 0) ::GetCursorPos(&point);
  if (CSciTE* editor = GetCurrentPane()) editor->SetFocus();
  CMenu menu;
  if (!menu.LoadMenu(IDR_OUTPUT_POPUP)) return;
  // The submenu belongs to the menu object, which frees it at the end of this method; the pointer
  // must not be kept.
  CMenu* popup = menu.GetSubMenu(0);
  if (popup && g_pMainFrame)
    CXTPCommandBars::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, g_pMainFrame);
}
