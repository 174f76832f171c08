// "Input Function Description": the signature of a script function and the
// description the user writes for it; and the descriptions of the session,
// kept per file and signature.
#pragma once
#include <mfclayer.h>

#include <map>
#include <utility>

#include "NxdDlgInputFuncDescRes.h"

class CDlgInputFuncDesc : public CDialog {
 public:
  enum { IDD = IDD_INPUT_FUNC_DESC };
  explicit CDlgInputFuncDesc(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

  CString m_strSignature;
  CString m_strDescription;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// Descriptions by file (without regard to case) and exact signature.
class NxdFunctionDescriptions {
 public:
  // FALSE when none is stored.
  BOOL Get(LPCWSTR file, LPCWSTR signature, CString& text) const;
  void Set(LPCWSTR file, LPCWSTR signature, LPCWSTR text);
  static NxdFunctionDescriptions& Session();

 private:
  static CString Key(LPCWSTR file);
  std::map<std::pair<CString, CString>, CString> m_items;
};
