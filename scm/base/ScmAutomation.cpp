// Late-bound automation calls.
#include "ScmAutomation.h"

#include <oleauto.h>

#include <vector>

// Calls members of automation objects by name and keeps the error text of a failed call.
// CScmVariant owns each argument and result; CScmDispatch owns one reference to the object. Call
// and Put, and Fetch through Call, end in Invoke, which looks up the member's id, turns the
// arguments round and, after an exception, leaves a description on the thread. ScmComErrorText
// takes that description away, so a caller reads it straight after the failed call, before the
// next Invoke clears it.
CScmVariant::CScmVariant(LPCWSTR text) {
  VariantInit(this);
  vt = VT_BSTR;
  bstrVal = SysAllocString(text ? text : L"");
}

CScmVariant::CScmVariant(long value) {
  VariantInit(this);
  vt = VT_I4;
  lVal = value;
}

CScmVariant::CScmVariant(bool value) {
  VariantInit(this);
  vt = VT_BOOL;
  boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

CScmVariant::CScmVariant(const CScmVariant& other) {
  // VariantCopy first clears its destination, so this must already be an empty VARIANT. A string
  // is duplicated and an object gets one more reference; a by-reference value still points at the
  // same text.
  VariantInit(this);
  VariantCopy(this, const_cast<CScmVariant*>(&other));
}

CScmVariant& CScmVariant::operator=(const CScmVariant& other) {
  if (this != &other) VariantCopy(this, const_cast<CScmVariant*>(&other));
  return *this;
}

// Clearing a VT_BYREF value frees nothing behind it: the caller keeps the BSTR, keeps text valid
// during the call and frees the string it holds afterwards.
CScmVariant CScmVariant::ByRef(BSTR* text) {
  CScmVariant v;
  v.vt = VT_BSTR | VT_BYREF;
  v.pbstrVal = text;
  return v;
}

CScmVariant CScmVariant::Missing() {
  CScmVariant v;
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

CString CScmVariant::AsText() const {
  VARIANT text;
  VariantInit(&text);
  CString out;
  if (SUCCEEDED(VariantChangeType(&text, Self(), 0, VT_BSTR)) && text.bstrVal) out = text.bstrVal;
  VariantClear(&text);
  return out;
}

long CScmVariant::AsLong(long otherwise) const {
  VARIANT number;
  VariantInit(&number);
  if (FAILED(VariantChangeType(&number, Self(), 0, VT_I4))) return otherwise;
  return number.lVal;
}

double CScmVariant::AsDate() const {
  VARIANT date;
  VariantInit(&date);
  if (FAILED(VariantChangeType(&date, Self(), 0, VT_DATE))) return 0;
  return date.date;
}

IDispatch* CScmVariant::AsDispatch() const {
  IUnknown* unknown = nullptr;
  if (vt == VT_DISPATCH || vt == VT_UNKNOWN) unknown = punkVal;
  if (vt == (VT_DISPATCH | VT_BYREF) || vt == (VT_UNKNOWN | VT_BYREF)) unknown = ppunkVal ? *ppunkVal : nullptr;
  IDispatch* object = nullptr;
  if (unknown) unknown->QueryInterface(IID_IDispatch, (void**)&object);
  return object;
}

CScmDispatch::CScmDispatch(IDispatch* object, bool addRef) : m_p(object) {
  if (m_p && addRef) m_p->AddRef();
}

CScmDispatch& CScmDispatch::operator=(const CScmDispatch& other) {
  // Taken before Release, so that assigning an object to itself cannot drop its last reference in
  // between.
  if (other.m_p) other.m_p->AddRef();
  Release();
  m_p = other.m_p;
  return *this;
}

void CScmDispatch::Release() {
  if (m_p) m_p->Release();
  m_p = nullptr;
}

HRESULT CScmDispatch::Invoke(LPCWSTR name, WORD flags, const CScmVariant* args, int count, CScmVariant* result) const {
  if (!m_p) {
    SetErrorInfo(0, nullptr);
    return E_POINTER;
  }
  DISPID id = 0;
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = m_p->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) {
    SetErrorInfo(0, nullptr);
    return hr;
  }
  // IDispatch takes the arguments last first.
  std::vector<VARIANTARG> reversed(count);
  // With three arguments args[0] goes to reversed[2]. These are plain copies that own nothing; the
  // originals in args are still cleared by their owner.
  for (int i = 0; i < count; ++i) reversed[count - 1 - i] = args[i];
  DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, (UINT)count, 0};
  DISPID put = DISPID_PROPERTYPUT;
  if (flags & DISPATCH_PROPERTYPUT) {
    // A property put must pass the new value as the named argument DISPID_PROPERTYPUT.
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
  }
  EXCEPINFO exception = {};
  // Receives an answer the caller does not want, so that its string or object is freed on return.
  CScmVariant scratch;
  SetErrorInfo(0, nullptr);
  hr = m_p->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result ? result : &scratch, &exception,
                   nullptr);
  if (hr == DISP_E_EXCEPTION) {
    // An object may put off filling the exception; this must run before scode and the texts are
    // read.
    if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
    HRESULT code = exception.scode ? exception.scode : E_FAIL;
    IErrorInfo* info = nullptr;
    // The object may have set the information itself; else it comes from the exception.
    if (GetErrorInfo(0, &info) == S_OK && info) {
      // GetErrorInfo took the information off the thread; it is put back for ScmComErrorText.
      SetErrorInfo(0, info);
      info->Release();
    } else if (exception.bstrDescription) {
      ScmSetErrorText(exception.bstrDescription);
    }
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return code;
  }
  return hr;
}

HRESULT CScmDispatch::Call(LPCWSTR name, const CScmVariant& a, CScmVariant* result) const {
  // Both flags are given because a call by name does not tell a method from a property read.
  return Invoke(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &a, 1, result);
}

HRESULT CScmDispatch::Call(LPCWSTR name, const CScmVariant& a, const CScmVariant& b, CScmVariant* result) const {
  CScmVariant args[2] = {a, b};
  return Invoke(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, 2, result);
}

HRESULT CScmDispatch::Call(LPCWSTR name, const CScmVariant& a, const CScmVariant& b, const CScmVariant& c,
                           CScmVariant* result) const {
  CScmVariant args[3] = {a, b, c};
  return Invoke(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, 3, result);
}

HRESULT CScmDispatch::Put(LPCWSTR name, const CScmVariant& value) const {
  return Invoke(name, DISPATCH_PROPERTYPUT, &value, 1, nullptr);
}

namespace {

// Works on the result after the call, so object may be the one the call was made on. It is
// released first and stays null on failure; the reference from AsDispatch passes to a temporary
// holder, which drops it once object has its own.
HRESULT ObjectOf(HRESULT hr, const CScmVariant& result, CScmDispatch* object) {
  object->Release();
  if (FAILED(hr)) return hr;
  IDispatch* held = result.AsDispatch();
  if (!held) return E_POINTER;
  *object = CScmDispatch(held, false);
  return S_OK;
}

}  // namespace

HRESULT CScmDispatch::Fetch(LPCWSTR name, CScmDispatch* object) const {
  CScmVariant result;
  HRESULT hr = Call(name, &result);
  return ObjectOf(hr, result, object);
}

HRESULT CScmDispatch::Fetch(LPCWSTR name, const CScmVariant& a, CScmDispatch* object) const {
  CScmVariant result;
  HRESULT hr = Call(name, a, &result);
  return ObjectOf(hr, result, object);
}

HRESULT CScmDispatch::Fetch(LPCWSTR name, const CScmVariant& a, const CScmVariant& b,
                                CScmDispatch* object) const {
  CScmVariant result;
  HRESULT hr = Call(name, a, b, &result);
  return ObjectOf(hr, result, object);
}

HRESULT CScmDispatch::Enumerate(void (*each)(const CScmDispatch& element, void* context), void* context) const {
  if (!m_p) return E_POINTER;
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  CScmVariant result;
  EXCEPINFO exception = {};
  HRESULT hr = m_p->Invoke(DISPID_NEWENUM, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                           &none, &result, &exception, nullptr);
  if (FAILED(hr)) return hr;
  IUnknown* unknown = (result.vt == VT_UNKNOWN || result.vt == VT_DISPATCH) ? result.punkVal : nullptr;
  IEnumVARIANT* enumerator = nullptr;
  if (!unknown || FAILED(unknown->QueryInterface(IID_IEnumVARIANT, (void**)&enumerator))) return E_POINTER;
  for (;;) {
    CScmVariant element;
    ULONG fetched = 0;
    if (enumerator->Next(1, &element, &fetched) != S_OK || fetched != 1) break;
    IDispatch* object = element.AsDispatch();
    if (!object) continue;
    // The temporary holder releases the element after the callback; a callback that wants to keep
    // it must copy the CScmDispatch.
    each(CScmDispatch(object, false), context);
  }
  enumerator->Release();
  return S_OK;
}

int ScmComErrorText(CString* text) {
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || !info) return 0;
  BSTR description = nullptr;
  if (SUCCEEDED(info->GetDescription(&description)) && text) *text = description ? description : L"";
  SysFreeString(description);
  info->Release();
  return 1;
}

// SetErrorInfo keeps its own reference, so both interfaces are released here. When the error
// object cannot be created, the thread's earlier information stays.
void ScmSetErrorText(LPCWSTR description) {
  ICreateErrorInfo* create = nullptr;
  if (FAILED(CreateErrorInfo(&create))) return;
  create->SetDescription(const_cast<LPOLESTR>(description ? description : L""));
  IErrorInfo* info = nullptr;
  if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, (void**)&info))) {
    SetErrorInfo(0, info);
    info->Release();
  }
  create->Release();
}

CString ScmSystemErrorText(HRESULT code) {
  wchar_t* buffer = nullptr;
  // Inserts are ignored because no values are passed for placeholders such as %1. The system
  // allocates the buffer, which LocalFree must free; an unknown code gives an empty text.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, (DWORD)code, 0, (LPWSTR)&buffer, 0, nullptr);
  CString text = n ? buffer : L"";
  if (buffer) LocalFree(buffer);
  text.TrimRight(L"\r\n");
  return text;
}
