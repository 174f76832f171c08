/*
 * Asks the user for columns or rows, for a way to paste, or for a text, and leaves the answer in a
 * public member of the dialog object. The caller fills the members first, runs the dialog and
 * reads them back after OK. In the first dialog m_nMode carries a command in and a control id out,
 * so the caption word is taken from it before it is overwritten. The click handlers keep m_nMode
 * in step with the buttons, and the text editor writes m_strText when OK is accepted.
 */
#include "QzGridCtseChoiceDlg.h"

// The child windows must exist already, so the dialogs call this from OnInitDialog after the base
// class has run.
void UseToolkitButtons(CWnd* dialog, CXTButton& ok, CXTButton& cancel)
{
    ok.SubclassDlgItem(IDOK, dialog);
    cancel.SubclassDlgItem(IDCANCEL, dialog);
}

// ---------------------------------------------------------------------------
// Columns or rows
// ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(QzSelectModeDlg, CXTResizeDialog)
  ON_BN_CLICKED(IDC_QZGRID_MODE_COLUMNS, OnColumns)
  ON_BN_CLICKED(IDC_QZGRID_MODE_ROWS, OnRows)
END_MESSAGE_MAP()

QzSelectModeDlg::QzSelectModeDlg(CWnd* parent) : CXTResizeDialog(IDD_QZGRID_SELECTMODE, parent), m_nMode(0) {}

// Call before the dialog starts: OnInitDialog reads the flags once, and a later call does not
// change the buttons on screen.
void QzSelectModeDlg::EnableModes(int columns, int rows)
{
    m_bColumns = columns;
    m_bRows = rows;
}

const wchar_t* QzSelectModeDlg::CommandWord(int command)
{
    switch (command) {
    case ID_QZGRID_INSERT: return L"Insert";
    case ID_QZGRID_DELETE: return L"Delete";
    case ID_QZGRID_ADD: return L"Add";
    case ID_QZGRID_CUT: return L"Cut";
    default: return nullptr;
    }
}

int QzSelectModeDlg::FirstChoice(int columns, int rows)
{
    if (columns) return IDC_QZGRID_MODE_COLUMNS;
    return rows ? IDC_QZGRID_MODE_ROWS : 0;
}

INT_PTR QzSelectModeDlg::DoModal()
{
    // After a run m_nMode may hold a choice such as 1014, which is no command, so the caller must
    // set the command again before reusing the object.
    if (!CommandWord(m_nMode)) return IDCANCEL;
    return CXTResizeDialog::DoModal();
}

BOOL QzSelectModeDlg::OnInitDialog()
{
    CXTResizeDialog::OnInitDialog();
    const wchar_t* word = CommandWord(m_nMode);
    if (!word) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    UseToolkitButtons(this, m_btnOK, m_btnCancel);
    SetWindowText(word);
    SetDlgItemText(IDC_QZGRID_MODE_GROUP, word);
    GetDlgItem(IDC_QZGRID_MODE_COLUMNS)->EnableWindow(m_bColumns);
    GetDlgItem(IDC_QZGRID_MODE_ROWS)->EnableWindow(m_bRows);
    CheckDlgButton(IDC_QZGRID_MODE_COLUMNS, BST_UNCHECKED);
    CheckDlgButton(IDC_QZGRID_MODE_ROWS, BST_UNCHECKED);
    // From here on m_nMode is a control id and no longer a command. With columns 0 and rows 1 it
    // becomes 1015; with both 0 it stays 0 and OnOK then answers Cancel.
    m_nMode = FirstChoice(m_bColumns, m_bRows);
    if (!m_nMode) return TRUE;
    CheckDlgButton(m_nMode, BST_CHECKED);
    GetDlgItem(m_nMode)->SetFocus();
    // FALSE keeps the focus set above; TRUE would let Windows give it to the first control.
    return FALSE;
}

void QzSelectModeDlg::OnOK()
{
    if (m_nMode != IDC_QZGRID_MODE_COLUMNS && m_nMode != IDC_QZGRID_MODE_ROWS) {
        EndDialog(IDCANCEL);
        return;
    }
    CXTResizeDialog::OnOK();
}

// ---------------------------------------------------------------------------
// Paste mode
// ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(QzSelectPasteModeDlg, CXTResizeDialog)
  ON_BN_CLICKED(IDC_QZGRID_PASTE_APPEND, OnAppend)
  ON_BN_CLICKED(IDC_QZGRID_PASTE_INSERT, OnInsert)
  ON_BN_CLICKED(IDC_QZGRID_PASTE_PROPERTIES, OnProperties)
END_MESSAGE_MAP()

QzSelectPasteModeDlg::QzSelectPasteModeDlg(CWnd* parent) : CXTResizeDialog(IDD_QZGRID_PASTEMODE, parent) {}

BOOL QzSelectPasteModeDlg::OnInitDialog()
{
    CXTResizeDialog::OnInitDialog();
    UseToolkitButtons(this, m_btnOK, m_btnCancel);
    CheckDlgButton(IDC_QZGRID_PASTE_APPEND, BST_CHECKED);
    GetDlgItem(IDC_QZGRID_PASTE_APPEND)->SetFocus();
    // CheckDlgButton sends no click notification, so the mode is set by hand to match the checked
    // button.
    m_nMode = IDC_QZGRID_PASTE_APPEND;
    return FALSE;
}

// ---------------------------------------------------------------------------
// Text editor
// ---------------------------------------------------------------------------

QzStringEditDlg::QzStringEditDlg(CWnd* parent) : CXTResizeDialog(IDD_QZGRID_STRINGEDIT, parent) {}

int QzStringEditDlg::TakesText(int acceptUnchanged, const wchar_t* given, const wchar_t* edited)
{
    // Null counts as empty, so null against "" is unchanged. The comparison is exact: "abc"
    // against "Abc" is a change.
    return acceptUnchanged || wcscmp(given ? given : L"", edited ? edited : L"") != 0;
}

BOOL QzStringEditDlg::OnInitDialog()
{
    CXTResizeDialog::OnInitDialog();
    m_edit.SubclassDlgItem(IDC_QZGRID_STRING_EDIT, this);
    UseToolkitButtons(this, m_btnOK, m_btnCancel);
    SetResize(IDC_QZGRID_STRING_EDIT, TkAnchor::TopLeft, TkAnchor::BottomRight);
    SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
    SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
    if (!m_strText.IsEmpty()) SetDlgItemText(IDC_QZGRID_STRING_EDIT, m_strText);
    if (!m_strCaption.IsEmpty()) SetWindowText(m_strCaption);
    // The whole text is selected, so typing replaces it.
    m_edit.SetSel(0, -1);
    m_edit.SendMessage(EM_SCROLLCARET, 0, 0);
    m_edit.SetFocus();
    return FALSE;
}

void QzStringEditDlg::OnOK()
{
    CString edited;
    GetDlgItemText(IDC_QZGRID_STRING_EDIT, edited);
    // On this path m_strText keeps the text it was given, so a caller that ignores the result
    // still holds the old value.
    if (!TakesText(m_bAcceptUnchanged, m_strText, edited)) {
        EndDialog(IDCANCEL);
        return;
    }
    m_strText = edited;
    EndDialog(IDOK);
}
