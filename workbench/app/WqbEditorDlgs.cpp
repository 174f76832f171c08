/*
 * Shows one text in a Scintilla editor control inside a dialog and returns the edited text in
 * m_text. The caller sets m_text before opening the dialog; the base class creates the control and
 * asks the derived class for keywords, lexer and styles before it loads the text. OK copies the
 * text back, while Cancel leaves m_text as it was. The SQL editor also watches the control's
 * notifications, to show the caret position and to enable OK after a change.
 */
#include "WqbEditorDlgs.h"

#include <Scintilla.h>

#include "WqbApp.h"
#include "WqbBars.h"
#include "WqbResource.h"

namespace {

// Adjacent literals are joined, so each line but the last needs its closing blank: without it
// "to_date" and "to_char" would become one word.
const char kSqlKeywords[] =
    "max sum min count end and or between insert delete update select where from to into create in not set to_date "
    "to_char table join inner case as distance order group by distinct desc max min exec";
const char kIncludeKeywords[] =
    "ACHAR CHAR and and_eq asm auto bitand bitor bool break case catch char class compl const const_cast continue "
    "default delete do double dynamic_cast else enum explicit export extern false float for friend function goto if "
    "inline int long mutable namespace new not not_eq operator or or_eq private protected public register "
    "reinterpret_cast return short signed sizeof static static_cast struct switch template this throw true try "
    "typedef typeid typename union unsigned using var virtual void volatile wchar_t while xor xor_eq";
const wchar_t kPlacement[] = L"CDlgEditor";

}  // namespace

BEGIN_MESSAGE_MAP(CEditorBaseDlg, CXTResizeDialog)
  ON_WM_CONTEXTMENU()
  ON_COMMAND(ID_EDITOR_ESCAPE, &CEditorBaseDlg::OnEscape)
  ON_COMMAND(ID_EDITOR_SWALLOWED, &CEditorBaseDlg::OnSwallowed)
END_MESSAGE_MAP()

CEditorBaseDlg::CEditorBaseDlg(UINT templateId, CWnd* parent) : CXTResizeDialog(templateId, parent) {}

BOOL CEditorBaseDlg::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  m_keys = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_EDITOR_KEYS));
  // The keys in this second table map to a command whose handler does nothing, which keeps them
  // from reaching the editor.
  m_swallowed = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_EDITOR_SWALLOWED_KEYS));
  // Used only if the template has no placeholder. Otherwise the editor takes the placeholder's
  // rectangle, and its id too, which is why the placeholder is destroyed before the editor is
  // created.
  CRect place(0, 0, 100, 100);
  if (CWnd* stub = GetDlgItem(IDC_EDITOR_PLACE)) {
    stub->GetWindowRect(&place);
    ScreenToClient(&place);
    stub->DestroyWindow();
  }
  // If the control cannot be created, the dialog still opens, but without an editor.
  if (!m_editor.Create(L"SQLEDIT", WS_CHILD | WS_VISIBLE, place, this, IDC_EDITOR_PLACE)) return TRUE;
  m_editor.Init(0);
  m_editor.SetCodePage(theApp.m_settings.codePage);
  m_editor.SetDisplayFolding(FALSE);
  m_editor.SetDisplaySelection(FALSE);
  m_editor.SetKeyWords((LONG_PTR)Keywords());
  m_editor.SetLexer(Lexer());
  ApplyStyles();
  m_editor.SetText(m_text);
  // Without this, Undo could take away the loaded text itself. The save point set below marks that
  // text as the unmodified state.
  m_editor.ClearUndoBuffer();
  m_editor.Refresh();
  m_editor.UpdateUI();
  m_editor.SetSavePoint();
  SetResize(IDC_EDITOR_PLACE, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  return TRUE;
}

BOOL CEditorBaseDlg::PreTranslateMessage(MSG* msg) {
  // Keys are tried here before the dialog and the editor see them. The first table that knows a
  // key consumes it, so m_keys wins over m_swallowed.
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST)
    for (HACCEL table : {m_keys, m_swallowed})
      if (table && ::TranslateAcceleratorW(m_hWnd, table, msg)) return TRUE;
  return CXTResizeDialog::PreTranslateMessage(msg);
}

void CEditorBaseDlg::OnOK() {
  m_editor.GetText(m_text);
  EndDialog(IDOK);
}

void CEditorBaseDlg::OnContextMenu(CWnd* wnd, CPoint point) {
  // Requests from other controls in the dialog get no menu.
  if (!wnd || wnd->m_hWnd != m_editor.m_hWnd) return;
  ::GetCursorPos(&point);
  HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_EDITOR_MENU));
  if (!menu) return;
  // The menu's commands go to the main window if there is one, not to this dialog, so the handlers
  // must be found there.
  CWnd* main = AfxGetMainWnd();
  ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RIGHTBUTTON, point.x, point.y, 0, main ? main->m_hWnd : m_hWnd,
                   nullptr);
  ::DestroyMenu(menu);
}

// ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEditorDlg, CEditorBaseDlg)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CEditorDlg::CEditorDlg(CWnd* parent) : CEditorBaseDlg(IDD_SQLEDITOR, parent) {}

const char* CEditorDlg::Keywords() const { return kSqlKeywords; }

void CEditorDlg::ApplyStyles() {
  SciStyleTarget target(m_editor);
  ApplySqlEditorStyles(theApp.m_settings, target);
}

BOOL CEditorDlg::OnInitDialog() {
  CEditorBaseDlg::OnInitDialog();
  SetResize(IDC_EDITOR_POSITION, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  // Loading the text in the base class may already have raised SCN_MODIFIED, so the flag and the
  // OK button are reset only afterwards.
  m_modified = FALSE;
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
  CXTWindowPos placement;
  placement.LoadWindowPos(this, kPlacement);
  m_editor.SetFocus();
  // FALSE keeps the focus just given to the editor; with TRUE the dialog manager would move it to
  // the first control.
  return FALSE;
}

BOOL CEditorDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* nm = (SCNotification*)lParam;
  if (m_editor.m_hWnd && nm->nmhdr.hwndFrom == m_editor.m_hWnd) {
    if (nm->nmhdr.code == SCN_UPDATEUI) {
      CString text;
      text.Format(L"Ln %ld, Col %ld", m_editor.GetCurrentLine(), m_editor.GetCurrentColumn());
      SetDlgItemText(IDC_EDITOR_POSITION, text);
    } else if (nm->nmhdr.code == SCN_MODIFIED && (nm->modificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT))) {
      // SCN_MODIFIED also reports styling and other changes, so only inserted or deleted text
      // counts. The flag is not cleared again: undoing back to the first text still counts as a
      // change.
      m_modified = TRUE;
      if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(TRUE);
    }
  }
  return CEditorBaseDlg::OnNotify(wParam, lParam, result);
}

// Yes saves through OnOK, and No drops the changes. An unchanged text closes without a question.
void CEditorDlg::OnCancel() {
  if (m_modified) {
    CString question;
    question.LoadString(811);
    if (::MessageBoxW(m_hWnd, question, L"", MB_YESNO | MB_ICONQUESTION) == IDYES) {
      OnOK();
      return;
    }
  }
  EndDialog(IDCANCEL);
}

void CEditorDlg::OnDestroy() {
  CXTWindowPos placement;
  placement.SaveWindowPos(this, kPlacement);
  CEditorBaseDlg::OnDestroy();
}

// ---------------------------------------------------------------------------

CIncludeDlg::CIncludeDlg(CWnd* parent) : CEditorBaseDlg(IDD_INCLUDE, parent) {}

const char* CIncludeDlg::Keywords() const { return kIncludeKeywords; }

void CIncludeDlg::ApplyStyles() {
  SciStyleTarget target(m_editor);
  ApplySourceEditorStyles(theApp.m_settings, target, 0);
}

BOOL CIncludeDlg::OnInitDialog() {
  CEditorBaseDlg::OnInitDialog();
  // Starts the user at the top of the include section.
  m_editor.GotoPosition(0);
  return TRUE;
}
