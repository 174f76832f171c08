// The Contents Edit dialog: the XML editor over the placeholder, the
// resize anchors, the placement kept under "ContentsEdit", and OK that
// keeps only a changed text.
#include "NxdDlgContentsEdit.h"
#include "NxdDlgContentsEditRes.h"

const wchar_t NXD_CONTENTS_EDIT_TITLE[] = L"Contents Edit";
const wchar_t NXD_TEXT_EDIT_TITLE[] = L"Text Edit";

namespace {

const wchar_t kPlacementName[] = L"ContentsEdit";
// The editing component's XML lexer.
const int kLexerXml = 5;

CWnd* MainFrameOr(CWnd* parent) { return parent ? parent : AfxGetMainWnd(); }

}  // namespace

BEGIN_MESSAGE_MAP(CDlgContentsEdit, CXTResizeDialog)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgContentsEdit::CDlgContentsEdit(CWnd* parent)
    : CXTResizeDialog(IDD_CONTENTS_EDIT, MainFrameOr(parent)), m_strTitle(NXD_CONTENTS_EDIT_TITLE)
{
  // Null when the resource is missing; PreTranslateMessage then skips the accelerators.
  m_hAccel = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_CONTENTS_ACCEL));
}

CDlgContentsEdit::~CDlgContentsEdit() {}

// Title, text and code page must be set before the dialog is shown, as they are read here just
// once. The editor has to exist before it gets the text and its anchor.
BOOL CDlgContentsEdit::OnInitDialog()
{
  CXTResizeDialog::OnInitDialog();
  // The program's icon, when it has one (shared: the system keeps it).
  if (HICON icon = (HICON)::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_CONTENTS_EDIT), IMAGE_ICON, 0,
                                       0, LR_DEFAULTSIZE | LR_SHARED)) {
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
  }
  SetWindowText(m_strTitle);
  CreateEditor();
  // Only contents are trimmed; a text value keeps its outer blanks. Trimming before the save point
  // means it does not count as an edit.
  if (m_strTitle.CompareNoCase(NXD_CONTENTS_EDIT_TITLE) == 0) m_strText.Trim();
  m_editor.SetText(m_strText);
  // Without this, Undo could take back the loading of the text itself.
  m_editor.ClearUndoBuffer();
  m_editor.Refresh();
  m_editor.SetSavePoint();
  m_editor.GotoPosition(0);

  SetResize(IDC_CONTENTS_EDITOR, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  RestorePlacement(kPlacementName);
  m_editor.SetFocus();
  return FALSE;  // the editor has the focus
}

// The editor takes the placeholder's place and id.
void CDlgContentsEdit::CreateEditor()
{
  // The window class must be registered before Create can use it.
  CSciTE::RegisterClasses();
  CRect rect(7, 7, 300, 200);
  if (HWND placeholder = ::GetDlgItem(m_hWnd, IDC_CONTENTS_EDITOR)) {
    ::GetWindowRect(placeholder, &rect);
    // The placeholder's rectangle is in screen coordinates, but a child window is placed in its
    // parent's client coordinates.
    ScreenToClient(&rect);
    ::DestroyWindow(placeholder);
  }
  m_editor.Create(L"Editor", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP, rect, this, IDC_CONTENTS_EDITOR);
  m_editor.Init(0);
  m_editor.SetCodePage((int)m_nCodePage);
  m_editor.SetLexer(kLexerXml);
}

void CDlgContentsEdit::OnOK()
{
  // Modified means changed since the save point set in OnInitDialog. On IDCANCEL the editor's text
  // is not copied back, so a caller needs to store m_strText only after IDOK.
  if (!m_editor.m_hWnd || !m_editor.IsModified()) {
    EndDialog(IDCANCEL);
    return;
  }
  m_editor.GetText(m_strText);
  EndDialog(IDOK);
}

BOOL CDlgContentsEdit::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
  // Notifications can arrive before CreateEditor has run, hence the window check; what the editor
  // does not handle goes on to the base class.
  if (m_editor.m_hWnd && m_editor.NotifyProc((UINT)wParam, lParam, result)) return TRUE;
  return CXTResizeDialog::OnNotify(wParam, lParam, result);
}

BOOL CDlgContentsEdit::PreTranslateMessage(MSG* msg)
{
  CWnd* frame = AfxGetMainWnd();
  // Shortcuts are sent as commands to the main frame, not to this dialog. When the dialog is
  // itself the main window, they are left to the base class.
  if (m_hAccel && frame && frame->m_hWnd && frame != this &&
      ::TranslateAcceleratorW(frame->m_hWnd, m_hAccel, msg))
    return TRUE;
  return CXTResizeDialog::PreTranslateMessage(msg);
}

void CDlgContentsEdit::OnDestroy()
{
  // Runs however the dialog is closed, and while its window still exists to be measured.
  StorePlacement(kPlacementName);
  CXTResizeDialog::OnDestroy();
}
