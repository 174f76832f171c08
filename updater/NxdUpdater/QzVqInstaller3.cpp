// The installer control's wrapper.
#include "QzVqInstaller3.h"

#include <qz/QzRuntimeIds.h>

// Creates the installer control and turns its variant answers and properties into MFC types; the
// dispatch calls need a control that Create has made.
BOOL CQzVqInstaller3::Create(CWnd* parent, UINT id, const RECT& rect, DWORD style) {
  return CreateControl(CLSID_QzInstaller320U, nullptr, style, rect, parent, id);
}

BOOL CQzVqInstaller3::Check() {
  VARIANT r;
  ::VariantInit(&r);
  if (FAILED(InvokeHelper(kCheck, DISPATCH_METHOD, &r))) return FALSE;
  // Takes over the result, so its destructor frees it; an answer that cannot become a boolean
  // counts as FALSE.
  COleVariant answer;
  answer.Attach(r);
  return answer.ChangeType(VT_BOOL) && answer.boolVal != VARIANT_FALSE;
}

CString CQzVqInstaller3::GetString(DISPID id) const {
  CString value;
  GetProperty(id, VT_BSTR, &value);
  return value;
}

BOOL CQzVqInstaller3::GetBool(DISPID id) const {
  BOOL value = FALSE;
  GetProperty(id, VT_BOOL, &value);
  return value;
}
