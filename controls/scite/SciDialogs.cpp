// The script editor's find, find-and-replace and go-to-line dialogs. They
// search through the editor's own operations and keep its recent lists.
#include "mossglen/SciTE.h"
#include "mossglen/SciDialogs.h"

#include <Scintilla.h>

namespace {

// With all three checks off the result is 0, a plain search that ignores case. The bits add up, so
// whole word and match case together give SCFIND_WHOLEWORD | SCFIND_MATCHCASE.
int SearchFlags(BOOL wholeWord, BOOL matchCase, BOOL regExp) {
  return (wholeWord ? SCFIND_WHOLEWORD : 0) | (matchCase ? SCFIND_MATCHCASE : 0) | (regExp ? SCFIND_REGEXP : 0);
}

// A combo box has no window until DDX_Control attaches it; until then the answer is an empty
// string.
CString ComboText(const CComboBox& combo) {
  CString text;
  if (combo.GetSafeHwnd()) combo.GetWindowText(text);
  return text;
}

bool IsSingleLine(const CString& s) { return s.Find(L'\r') < 0 && s.Find(L'\n') < 0; }

// Newest first.
void FillCombo(CComboBox& combo, const CStringArray* list) {
  // Resetting a combo box clears its edit field as well as its list, so callers set the field's
  // text after this call, not before.
  combo.ResetContent();
  if (!list) return;
  for (INT_PTR i = list->GetSize() - 1; i >= 0; --i) combo.AddString(list->GetAt(i));
}

// The format must hold exactly one %s. The text goes in as an argument, so a percent sign in what
// the user searched for is shown as typed.
void ShowWarning(LPCWSTR format, const CString& text) {
  CString message;
  message.Format(format, (LPCWSTR)text);
  AfxMessageBox(message, MB_OK | MB_ICONWARNING);
}

void FocusEditor(CSciTE* sci) {
  if (sci && sci->GetSafeHwnd()) sci->SetFocus();
}

// Makes the library's resources current for the lifetime of the object.
class LibraryResources {
 public:
  // Dialog templates are looked up through the current resource handle, so this object must exist
  // while a dialog is created. The destructor puts the old handle back on early returns too.
  LibraryResources() : old_(AfxGetResourceHandle()) { AfxSetResourceHandle(MossglenInstance()); }
  ~LibraryResources() { AfxSetResourceHandle(old_); }

 private:
  HINSTANCE old_;
};

template <class Dialog>
void CloseDialog(Dialog* dialog) {
  // The window is destroyed before the delete, while the object is still complete and its message
  // handlers can run. A null pointer is accepted, so the editor may close a dialog that was never
  // opened.
  if (!dialog) return;
  if (dialog->GetSafeHwnd()) {
    if (dialog->IsWindowVisible()) dialog->ShowWindow(SW_HIDE);
    dialog->DestroyWindow();
  }
  delete dialog;
}

}  // namespace

void SciCloseDialog(CSciFindDlg* dialog) { CloseDialog(dialog); }
void SciCloseDialog(CSciReplaceDlg* dialog) { CloseDialog(dialog); }

// ---- editor side --------------------------------------------------------

void CSciTE::SetEditFind(CString& text) {
  // The dialog is created on first use and then kept: cancelling only hides it, and
  // CSciTE::OnDestroy frees it. The editor keeps the address of text, so the caller's string must
  // live as long as the dialog can write to it.
  if (!m_pFindDlg) {
    LibraryResources scope;
    m_pFindDlg = new CSciFindDlg(this);
    // Create runs OnInitDialog while m_pSci is still null, so nothing is filled in yet. That is
    // why InitDialog is called again below, once m_pSci is set.
    if (!m_pFindDlg->Create(IDD_SCI_FIND, this)) {
      delete m_pFindDlg;
      // Back to null, so the next call tries to create the dialog again.
      m_pFindDlg = nullptr;
      return;
    }
  }
  if (!text.IsEmpty()) m_pFindDlg->m_strFind = text;
  m_pFindDlg->m_pSci = this;
  // Both dialogs write through this one pointer, so the string given by the latest successful
  // SetEditFind or SetEditReplace receives the text.
  m_pSearchText = &text;
  m_pFindDlg->InitDialog();
  m_pFindDlg->ShowWindow(SW_SHOW);
}

void CSciTE::SetEditReplace(CString& text) {
  // Created once and reused, as in SetEditFind. Here text is only an output: the fields are filled
  // from the selection or the word at the caret, not from it.
  if (!m_pReplaceDlg) {
    LibraryResources scope;
    m_pReplaceDlg = new CSciReplaceDlg(this);
    if (!m_pReplaceDlg->Create(IDD_SCI_REPLACE, this)) {
      delete m_pReplaceDlg;
      m_pReplaceDlg = nullptr;
      return;
    }
  }
  m_pReplaceDlg->m_pSci = this;
  m_pSearchText = &text;
  m_pReplaceDlg->InitDialog();
  m_pReplaceDlg->ShowWindow(SW_SHOW);
}

void CSciTE::SetGotoLine(long line) {
  INT_PTR result;
  CSciGotoDlg dialog(this);
  dialog.m_nLine = line;
  {
    // The library's resources are current only while the dialog runs; the old handle is back
    // before the editor gets the focus.
    LibraryResources scope;
    result = dialog.DoModal();
  }
  SetFocus();
  // The dialog and GotoLine both count lines from 1. After a cancel the caret stays where it was.
  if (result == IDOK) GotoLine(dialog.m_nLine);
}

// ---- find ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSciFindDlg, CDialog)
  ON_BN_CLICKED(IDC_SCI_NEXT, &CSciFindDlg::OnNext)
  ON_BN_CLICKED(IDC_SCI_PREV, &CSciFindDlg::OnPrev)
  ON_BN_CLICKED(IDC_SCI_FINDNEXT, &CSciFindDlg::OnBtnFind)
END_MESSAGE_MAP()

CSciFindDlg::CSciFindDlg(CWnd* parent)
    : CDialog(IDD_SCI_FIND, parent), m_bMatchCase(0), m_bRegExp(0), m_bWholeWord(0), m_pSci(nullptr) {}

void CSciFindDlg::DoDataExchange(CDataExchange* pDX) {
  // The check boxes reach the members only through UpdateData(TRUE), so each search handler calls
  // that before it reads Flags().
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SCI_FINDTEXT, m_cbFind);
  DDX_Check(pDX, IDC_SCI_MATCHCASE, m_bMatchCase);
  DDX_Check(pDX, IDC_SCI_REGEXP, m_bRegExp);
  DDX_Check(pDX, IDC_SCI_WHOLEWORD, m_bWholeWord);
}

BOOL CSciFindDlg::OnInitDialog() {
  // The base call attaches m_cbFind through DoDataExchange, so it must come before InitDialog uses
  // the combo box.
  CDialog::OnInitDialog();
  InitDialog();
  return TRUE;
}

int CSciFindDlg::InitDialog() {
  // A single-line selection wins over the remembered text. With "a\r\nb" selected and "foo"
  // remembered the field shows "foo"; with neither usable it stays empty after the refill.
  if (m_pSci) {
    FillCombo(m_cbFind, m_pSci->m_pFindList);
    const CString selected = m_pSci->GetSelectedText();
    if (!selected.IsEmpty() && IsSingleLine(selected))
      m_cbFind.SetWindowText(selected);
    else if (!m_strFind.IsEmpty())
      m_cbFind.SetWindowText(m_strFind);
  }
  m_cbFind.SetFocus();
  // Down is only the default for a fresh dialog; a direction the user chose earlier survives
  // reopening.
  if (!IsDlgButtonChecked(IDC_SCI_DOWN) && !IsDlgButtonChecked(IDC_SCI_UP)) CheckDlgButton(IDC_SCI_DOWN, BST_CHECKED);
  return 0;
}

int CSciFindDlg::Flags() const { return SearchFlags(m_bWholeWord, m_bMatchCase, m_bRegExp); }

void CSciFindDlg::NotFound(const CString& text) {
  ::MessageBeep(MB_OK);
  ShowWarning(L"Cannot find the string '%s'.", text);
  // The message box took the focus, so it is given back for the user to correct the text.
  m_cbFind.SetFocus();
}

void CSciFindDlg::OnNext() {
  UpdateData(TRUE);
  const CString text = ComboText(m_cbFind);
  m_strFind = text;
  if (text.IsEmpty() || !m_pSci) return;
  m_pSci->SetSearchflags(Flags());
  // SearchForward starts at the caret, which stands at the end of the last match, and wraps to the
  // top by itself. A zero answer therefore means the text is nowhere in the document.
  if (!m_pSci->SearchForward(text)) NotFound(text);
}

void CSciFindDlg::OnPrev() {
  UpdateData(TRUE);
  if (!m_pSci) return;
  const CString text = ComboText(m_cbFind);
  m_pSci->SetSearchflags(Flags());
  // TRUE lets the search go on from the end of the document when nothing is found before the
  // selection.
  if (!m_pSci->SearchBackward(text, TRUE)) NotFound(text);
}

void CSciFindDlg::OnBtnFind() {
  if (IsDlgButtonChecked(IDC_SCI_DOWN))
    OnNext();
  else
    OnPrev();
  // The caller's string is updated after the search whether or not there was a match.
  if (m_pSci && m_pSci->m_pSearchText) *m_pSci->m_pSearchText = ComboText(m_cbFind);
}

void CSciFindDlg::OnCancel() {
  // The base class is not called: the window is only hidden, so its checks and direction are kept.
  // An empty field does not overwrite the remembered text.
  const CString text = ComboText(m_cbFind);
  if (!text.IsEmpty()) m_strFind = text;
  FocusEditor(m_pSci);
  ShowWindow(SW_HIDE);
}

BOOL CSciFindDlg::PreTranslateMessage(MSG* msg) {
  // The key goes to the edit field inside the combo box, so the parent's class is tested: for that
  // field it is ComboBox, for a button it is the dialog. Returning TRUE consumes the key, so the
  // default button is not pressed as well.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    HWND parent = ::GetParent(msg->hwnd);
    wchar_t cls[32] = {};
    if (parent) ::GetClassNameW(parent, cls, 32);
    if (lstrcmpiW(cls, L"ComboBox") == 0) {
      OnBtnFind();
      return TRUE;
    }
  }
  return CDialog::PreTranslateMessage(msg);
}

// ---- find and replace ---------------------------------------------------

BEGIN_MESSAGE_MAP(CSciReplaceDlg, CDialog)
  ON_BN_CLICKED(IDC_SCI_NEXT, &CSciReplaceDlg::OnNext)
  ON_BN_CLICKED(IDC_SCI_PREV, &CSciReplaceDlg::OnPrev)
  ON_BN_CLICKED(IDC_SCI_REPLACE, &CSciReplaceDlg::OnReplace)
  ON_BN_CLICKED(IDC_SCI_REPLACEALL, &CSciReplaceDlg::OnReplaceall)
  ON_BN_CLICKED(IDC_SCI_INSELECTION, &CSciReplaceDlg::OnMatchselection)
  ON_BN_CLICKED(IDC_SCI_FINDNEXT, &CSciReplaceDlg::OnBtnFind)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CSciReplaceDlg::CSciReplaceDlg(CWnd* parent)
    : CDialog(IDD_SCI_REPLACE, parent),
      m_bMatchCase(0),
      m_bRegExp(0),
      m_bWholeWord(0),
      m_bInSelection(0),
      m_bReplaced(0),
      m_pSci(nullptr),
      m_bForward(1) {}

void CSciReplaceDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SCI_REPLACETEXT, m_cbReplace);
  DDX_Control(pDX, IDC_SCI_FINDTEXT, m_cbFind);
  DDX_Check(pDX, IDC_SCI_MATCHCASE, m_bMatchCase);
  DDX_Check(pDX, IDC_SCI_REGEXP, m_bRegExp);
  DDX_Check(pDX, IDC_SCI_WHOLEWORD, m_bWholeWord);
  DDX_Check(pDX, IDC_SCI_INSELECTION, m_bInSelection);
}

BOOL CSciReplaceDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  InitDialog();
  return TRUE;
}

int CSciReplaceDlg::InitDialog() {
  if (m_pSci) {
    FillCombo(m_cbFind, m_pSci->m_pFindList);
    FillCombo(m_cbReplace, m_pSci->m_pReplaceList);
    CString s = m_pSci->GetSelectedText();
    // Without a selection the word at the caret is offered instead.
    if (s.IsEmpty()) m_pSci->GetWord(s, m_pSci->GetCurrentPosition());
    if (!s.IsEmpty()) s.Trim();
    // The test follows the trim, so a selected "foo\r\n" counts as "foo". Text that still spans
    // lines leaves both fields empty, as FillCombo cleared them.
    if (IsSingleLine(s)) {
      m_cbFind.SetWindowText(s);
      m_cbReplace.SetWindowText(s);
    }
  }
  // Each opening starts with nothing replaced; OnCancel records the terms only when this flag was
  // set afterwards.
  m_bReplaced = 0;
  CheckRadioButton(IDC_SCI_UP, IDC_SCI_DOWN, IDC_SCI_DOWN);
  return 1;
}

int CSciReplaceDlg::Flags() const { return SearchFlags(m_bWholeWord, m_bMatchCase, m_bRegExp); }
CString CSciReplaceDlg::FindText() const { return ComboText(m_cbFind); }

void CSciReplaceDlg::Finished(const CString& text) { ShowWarning(L"Finished searching for '%s'", text); }

void CSciReplaceDlg::OnNext() {
  m_bForward = 1;
  UpdateData(TRUE);
  const CString text = FindText();
  // With the selection option on, the selected text is the range for ReplaceAll, and selecting a
  // match here would lose it.
  if (text.IsEmpty() || !m_pSci || m_bInSelection) return;
  m_pSci->SetSearchflags(Flags());
  if (!m_pSci->SearchForward(text)) Finished(text);
}

void CSciReplaceDlg::OnPrev() {
  m_bForward = 0;
  UpdateData(TRUE);
  const CString text = FindText();
  if (text.IsEmpty() || !m_pSci) return;
  m_pSci->SetSearchflags(Flags());
  if (!m_pSci->SearchBackward(text, TRUE)) ::MessageBeep(MB_OK);
}

void CSciReplaceDlg::OnReplace() {
  UpdateData(TRUE);
  if (CWnd* button = GetDlgItem(IDC_SCI_REPLACE)) button->SetFocus();
  if (!m_pSci) return;
  const CString r = ComboText(m_cbReplace), f = FindText();
  // The selection is replaced only when it is a match of the find text under
  // the dialog's checks (case, whole word, regular expression); else the
  // next occurrence is only found.
  const long a = m_pSci->GetSelectionStart(), b = m_pSci->GetSelectionEnd();
  // IsMatchAt reads the editor's stored flags, so they must be set before the test.
  m_pSci->SetSearchflags(Flags());
  // When the selection is no match, this press only selects the next one and the following press
  // replaces it. In "cat cat" with the caret at 0, the first press selects 0 to 3.
  if (f.IsEmpty() || !m_pSci->IsMatchAt(f, a, b)) {
    OnNext();
    return;
  }
  m_pSci->ReplaceSearchedText(r);
  if (m_bForward) {
    m_pSci->GotoPosition(b);
    OnNext();
  } else {
    // Text before the match did not move, so its start is still valid. For a match at 10 to 13 the
    // backward search first looks for matches ending at or before 10, which leaves out the new
    // text.
    m_pSci->GotoPosition(a);
    OnPrev();
  }
  m_bReplaced = 1;
}

void CSciReplaceDlg::OnReplaceall() {
  UpdateData(TRUE);
  if (CWnd* button = GetDlgItem(IDC_SCI_REPLACEALL)) button->SetFocus();
  const CString f = FindText();
  if (f.IsEmpty()) return;
  if (m_pSci) {
    m_pSci->SetSearchflags(Flags());
    if (m_pSci->ReplaceAll(f, ComboText(m_cbReplace), m_bInSelection) <= 0) Finished(f);
  }
  m_bReplaced = 1;
}

void CSciReplaceDlg::OnMatchselection() {
  // The click has already changed the box but not the member, so it is read first. Stepping
  // buttons are disabled while the selection is the range; Replace all stays usable.
  UpdateData(TRUE);
  for (int id : {IDC_SCI_FINDNEXT, IDC_SCI_PREV, IDC_SCI_REPLACE})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(!m_bInSelection);
}

void CSciReplaceDlg::OnBtnFind() {
  if (CWnd* button = GetDlgItem(IDC_SCI_FINDNEXT)) button->SetFocus();
  if (IsDlgButtonChecked(IDC_SCI_DOWN))
    OnNext();
  else
    OnPrev();
  if (m_pSci && m_pSci->m_pSearchText) *m_pSci->m_pSearchText = FindText();
}

void CSciReplaceDlg::OnCancel() {
  const CString f = FindText();
  // The terms are recorded and handed to the caller only if a replace was carried out since the
  // dialog was opened.
  if (m_bReplaced && !f.IsEmpty() && m_pSci) {
    if (m_pSci->m_pFindList) m_pSci->m_pFindList->Add(f);
    if (m_pSci->m_pReplaceList) m_pSci->m_pReplaceList->Add(ComboText(m_cbReplace));
    if (m_pSci->m_pSearchText) *m_pSci->m_pSearchText = f;
  }
  FocusEditor(m_pSci);
  // For a modeless dialog the base call hides the window without destroying it, so SetEditReplace
  // can show it again.
  CDialog::OnCancel();
}

void CSciReplaceDlg::OnDestroy() {
  CDialog::OnDestroy();
  // The editor's window still exists here, because CSciTE::OnDestroy closes its dialogs before its
  // own base handler runs.
  FocusEditor(m_pSci);
}

// ---- go to line ---------------------------------------------------------

CSciGotoDlg::CSciGotoDlg(CWnd* parent) : CDialog(IDD_SCI_GOTO, parent), m_nLine(0) {}

void CSciGotoDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_SCI_LINE, m_nLine);
}

void CSciGotoDlg::OnOK() {
  // Input that is not a number makes UpdateData tell the user and answer FALSE, and the dialog
  // stays open.
  if (!UpdateData(TRUE)) return;
  if (m_nLine < 0) {
    MessageBox(L"Wrong number, please check the line number.", L"warning", MB_OK | MB_ICONWARNING);
    return;
  }
  EndDialog(IDOK);
}
