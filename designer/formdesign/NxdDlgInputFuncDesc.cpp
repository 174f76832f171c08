/*
 * Carries the user's description of a script function from a dialog to a store held in memory. The
 * text is copied into m_strDescription only on OK, so after Cancel the caller keeps what it passed
 * in.
 */
#include "NxdDlgInputFuncDesc.h"

BOOL CDlgInputFuncDesc::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_FUNCDESC_SIGNATURE, m_strSignature);
  SetDlgItemText(IDC_FUNCDESC_TEXT, m_strDescription);
  return TRUE;
}

void CDlgInputFuncDesc::OnOK() {
  GetDlgItemText(IDC_FUNCDESC_TEXT, m_strDescription);
  CDialog::OnOK();
}

CString NxdFunctionDescriptions::Key(LPCWSTR file) {
  CString key = file ? file : L"";
  key.MakeLower();
  return key;
}

// On a miss, text keeps the caller's value; a null name is looked up as an empty one.
BOOL NxdFunctionDescriptions::Get(LPCWSTR file, LPCWSTR signature, CString& text) const {
  auto it = m_items.find({Key(file), CString(signature ? signature : L"")});
  if (it == m_items.end()) return FALSE;
  text = it->second;
  return TRUE;
}

void NxdFunctionDescriptions::Set(LPCWSTR file, LPCWSTR signature, LPCWSTR text) {
  m_items[{Key(file), CString(signature ? signature : L"")}] = text ? text : L"";
}

NxdFunctionDescriptions& NxdFunctionDescriptions::Session() {
  static NxdFunctionDescriptions store;
  return store;
}
