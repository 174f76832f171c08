// Variants, the conversions of the map thunks, one-Invoke dispatch calls and
// the dispatch driver.
#include "mfclayer/olectl.h"

// ---------------------------------------------------------------------------
// Conversions

BOOL AFXAPI AfxVariantTo(const VARIANT* src, VARTYPE vt, VARIANT* out) {
  ::VariantInit(out);
  if (!src) return FALSE;
  // VariantChangeType reads through a reference itself; a reference to a
  // variant is followed here, so that VT_VARIANT|VT_BYREF arguments convert too.
  if (src->vt == (VT_VARIANT | VT_BYREF) && src->pvarVal) src = src->pvarVal;
  // The out variant was already initialised, so after a failure it is still VT_EMPTY. That is why
  // callers that get FALSE return without clearing it.
  return SUCCEEDED(::VariantChangeType(out, const_cast<VARIANT*>(src), 0, vt));
}

// Converts like AfxVariantTo, except that booleans are taken first. VARIANT_TRUE is -1, so a plain
// conversion to VT_I4 would give -1 where callers comparing with TRUE need 1.
BOOL AFXAPI AfxVariantToInt(const VARIANT* src, int* out) {
  VARIANT v;
  if (src && src->vt == (VT_VARIANT | VT_BYREF) && src->pvarVal) src = src->pvarVal;
  if (src && (src->vt & ~VT_BYREF) == VT_BOOL) {
    *out = ((src->vt & VT_BYREF) ? *src->pboolVal : src->boolVal) != VARIANT_FALSE ? TRUE : FALSE;
    return TRUE;
  }
  // A VT_I4 result owns no string or object, so v needs no clearing afterwards.
  if (!AfxVariantTo(src, VT_I4, &v)) return FALSE;
  *out = (int)v.lVal;
  return TRUE;
}

// Stores a value through a by-reference argument, converted to the type the reference names. An
// argument that is not by reference, or whose pointer is null, is left alone without a trace.
void AFXAPI AfxVariantWriteBack(VARIANT* arg, const VARIANT& value) {
  if (!arg || !(arg->vt & VT_BYREF) || !arg->byref) return;
  VARTYPE base = (VARTYPE)(arg->vt & ~VT_BYREF);
  if (base == VT_VARIANT) {
    ::VariantClear(arg->pvarVal);
    ::VariantCopy(arg->pvarVal, const_cast<VARIANT*>(&value));
    return;
  }
  VARIANT c;
  ::VariantInit(&c);
  // The conversion goes into a temporary before the caller's variable is touched, so a value that
  // does not convert leaves the old content in place.
  if (FAILED(::VariantChangeType(&c, const_cast<VARIANT*>(&value), 0, base))) {
    AfxTrace(L"a by-reference argument of type %d could not take the handler's value\n", (int)base);
    return;
  }
  switch (base) {
    // Signed and unsigned types of one width share a case, since only the bits are copied through
    // the union's pointer.
    case VT_I1: case VT_UI1: *arg->pbVal = c.bVal; break;
    case VT_I2: case VT_UI2: *arg->piVal = c.iVal; break;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: *arg->plVal = c.lVal; break;
    case VT_BOOL: *arg->pboolVal = c.boolVal; break;
    case VT_R4: *arg->pfltVal = c.fltVal; break;
    case VT_R8: case VT_DATE: *arg->pdblVal = c.dblVal; break;
    case VT_CY: *arg->pcyVal = c.cyVal; break;
    case VT_BSTR:
      ::SysFreeString(*arg->pbstrVal);
      *arg->pbstrVal = c.bstrVal;  // ownership passes to the caller's variable
      // Returning here skips the clearing of c below, which would free the string just handed
      // over.
      return;
    case VT_DISPATCH: case VT_UNKNOWN:
      // The converted variant holds its own reference, so releasing the old pointer first is fine
      // even when both are the same object. That reference then moves to the caller's variable,
      // hence the return without clearing.
      if (*arg->ppunkVal) (*arg->ppunkVal)->Release();
      *arg->ppunkVal = c.punkVal;
      return;
    default:
      AfxTrace(L"a by-reference argument of type %d is not written back\n", (int)base);
      break;
  }
  ::VariantClear(&c);
}

// The result must be an initialised variant, because its old content is cleared first. Types other
// than VT_I2 and VT_BOOL are stored through lVal, so vt has to be one that is read from there.
// VT_I2 keeps the low 16 bits: 70000 becomes 4464.
void AFXAPI AfxDispSetLong(VARIANT* r, long v, VARTYPE vt) {
  if (!r) return;
  ::VariantClear(r);
  r->vt = vt;
  if (vt == VT_I2) r->iVal = (SHORT)v;
  else if (vt == VT_BOOL) r->boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  else r->lVal = v;
}

// The old value is freed before the text is read, so text must not point into r's own string. A
// null text gives an allocated empty string, not a null BSTR.
void AFXAPI AfxDispSetText(VARIANT* r, LPCWSTR text) {
  if (!r) return;
  ::VariantClear(r);
  r->vt = VT_BSTR;
  r->bstrVal = ::SysAllocString(text ? text : L"");
}

// ---------------------------------------------------------------------------
// COleVariant

COleVariant::COleVariant(const VARIANT& src) {
  ::VariantInit(this);
  ::VariantCopy(this, const_cast<VARIANT*>(&src));
}

COleVariant::COleVariant(const COleVariant& src) : COleVariant((const VARIANT&)src) {}

// Only VT_BOOL and VT_ERROR are honoured; every other vt yields a VT_I4.
COleVariant::COleVariant(long value, VARTYPE vt) {
  ::VariantInit(this);
  if (vt == VT_BOOL) {
    this->vt = VT_BOOL;
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (vt == VT_ERROR) {
    this->vt = VT_ERROR;
    scode = value;
  } else {
    this->vt = VT_I4;
    lVal = value;
  }
}

COleVariant::COleVariant(short value, VARTYPE vt) {
  ::VariantInit(this);
  if (vt == VT_BOOL) {
    this->vt = VT_BOOL;
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  } else {
    this->vt = VT_I2;
    iVal = value;
  }
}

COleVariant::COleVariant(double value) {
  ::VariantInit(this);
  vt = VT_R8;
  dblVal = value;
}

COleVariant::COleVariant(LPCWSTR text) {
  ::VariantInit(this);
  vt = VT_BSTR;
  bstrVal = ::SysAllocString(text ? text : L"");
}

// With addRef FALSE the variant takes over the caller's reference, and clearing the variant later
// releases it.
COleVariant::COleVariant(IDispatch* dispatch, BOOL addRef) {
  ::VariantInit(this);
  vt = VT_DISPATCH;
  pdispVal = dispatch;
  if (dispatch && addRef) dispatch->AddRef();
}

COleVariant& COleVariant::operator=(const VARIANT& src) {
  // Without this test, assigning a variant to itself would clear the source before it is copied.
  if (&src != this) {
    ::VariantClear(this);
    ::VariantCopy(this, const_cast<VARIANT*>(&src));
  }
  return *this;
}

// A null src converts the variant in place. The result is built in a separate variant, so a failed
// conversion keeps the old value, and its bits are then moved in without a copy; out must not be
// cleared.
BOOL COleVariant::ChangeType(VARTYPE type, LPVARIANT src) {
  VARIANT out;
  if (!AfxVariantTo(src ? src : this, type, &out)) return FALSE;
  ::VariantClear(this);
  *static_cast<VARIANT*>(this) = out;
  return TRUE;
}

void COleVariant::Attach(VARIANT& src) {
  ::VariantClear(this);
  *static_cast<VARIANT*>(this) = src;
  // The bits were moved, not copied, so the source is marked empty to leave a single owner for any
  // string or object.
  src.vt = VT_EMPTY;
}

// Moves the content out bit by bit; the caller must clear the returned variant.
VARIANT COleVariant::Detach() {
  VARIANT out = *this;
  vt = VT_EMPTY;
  return out;
}

// ---------------------------------------------------------------------------
// Calls

namespace {

void RecordInvokeFailure(DISPID dispid, HRESULT hr, EXCEPINFO& excep) {
  if (hr == DISP_E_EXCEPTION) {
    // A server may postpone filling in the texts; this callback has to run before any of them is
    // read.
    if (excep.pfnDeferredFillIn) excep.pfnDeferredFillIn(&excep);
    auto* e = new COleDispatchException(excep.bstrDescription ? excep.bstrDescription : L"", excep.dwHelpContext,
                                        excep.wCode);
    // A server may report only wCode and leave scode zero; the general failure code then stands
    // in.
    e->m_scError = excep.scode ? excep.scode : hr;
    e->m_strSource = excep.bstrSource ? excep.bstrSource : L"";
    e->m_strHelpFile = excep.bstrHelpFile ? excep.bstrHelpFile : L"";
    AfxTrace(L"the call of member %ld failed: %s\n", (long)dispid, (LPCWSTR)e->m_strDescription);
    AfxRecordException(e);
  } else {
    AfxTrace(L"the call of member %ld failed (0x%08lX)\n", (long)dispid, (unsigned long)hr);
    AfxThrowOleException(hr);
  }
  ::SysFreeString(excep.bstrSource);
  ::SysFreeString(excep.bstrDescription);
  ::SysFreeString(excep.bstrHelpFile);
}

}  // namespace

// Takes args in their written order and leaves them owned by the caller. The result, if given,
// must be initialised, since it is cleared before the call.
HRESULT AFXAPI AfxInvokeDispatch(IDispatch* dispatch, DISPID dispid, WORD flags, VARIANT* result, VARIANT* args,
                                 UINT count) {
  if (!dispatch) {
    AfxTrace(L"a call of member %ld without an object\n", (long)dispid);
    AfxThrowOleException(E_POINTER);
    return E_POINTER;
  }
  // DISPPARAMS take the arguments last first.
  VARIANT stack[16];
  VARIANT* reversed = count <= 16 ? stack : new VARIANT[count];
  // For three arguments, reversed[0] is args[2] and reversed[2] is args[0]. These are bitwise
  // copies without references of their own, so they are never cleared here.
  for (UINT i = 0; i < count; ++i) reversed[i] = args[count - 1 - i];
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{count ? reversed : nullptr, nullptr, count, 0};
  // Invoke wants the new value of a property put named DISPID_PROPERTYPUT. Named arguments come
  // first in the array, and the reversal has put the last of args, the new value, there; any index
  // arguments precede it in args.
  if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) && count > 0) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  // Receives a return value the caller did not ask for, so that it can be freed.
  VARIANT ignored;
  ::VariantInit(&ignored);
  if (result) ::VariantClear(result);
  EXCEPINFO excep{};
  UINT argErr = 0;
  HRESULT hr = dispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result ? result : &ignored,
                                &excep, &argErr);
  ::VariantClear(&ignored);
  if (reversed != stack) delete[] reversed;
  if (FAILED(hr)) RecordInvokeFailure(dispid, hr, excep);
  return hr;
}

// The type behind value follows vt, and not always the automation type: VT_BOOL writes a four-byte
// BOOL, VT_BSTR assigns to a CString, and VT_VARIANT overwrites a VARIANT without clearing it
// first.
HRESULT AFXAPI AfxGetDispatchProperty(IDispatch* dispatch, DISPID dispid, VARTYPE vt, void* value) {
  VARIANT r;
  ::VariantInit(&r);
  HRESULT hr = AfxInvokeDispatch(dispatch, dispid, DISPATCH_PROPERTYGET, &r, nullptr, 0);
  if (FAILED(hr)) return hr;
  if (vt == VT_VARIANT) {
    *(VARIANT*)value = r;  // the caller clears it
    return hr;
  }
  VARIANT c;
  if (!AfxVariantTo(&r, vt, &c)) {
    ::VariantClear(&r);
    AfxThrowOleException(DISP_E_TYPEMISMATCH);
    return DISP_E_TYPEMISMATCH;
  }
  ::VariantClear(&r);
  switch (vt) {
    case VT_I2: *(short*)value = c.iVal; break;
    case VT_I4: *(long*)value = c.lVal; break;
    case VT_BOOL: *(BOOL*)value = c.boolVal != VARIANT_FALSE; break;
    case VT_R4: *(float*)value = c.fltVal; break;
    case VT_R8: *(double*)value = c.dblVal; break;
    case VT_BSTR: *(CString*)value = c.bstrVal ? c.bstrVal : L""; break;
    // The reference held by c passes to the caller, so c is not cleared; the pointer may be null.
    case VT_DISPATCH: *(LPDISPATCH*)value = c.pdispVal; return hr;
    case VT_UNKNOWN: *(LPUNKNOWN*)value = c.punkVal; return hr;
    default:
      ::VariantClear(&c);
      AfxThrowInvalidArgException();
      return E_INVALIDARG;
  }
  ::VariantClear(&c);
  return hr;
}

// Works on a converted copy, so the caller's value is unchanged. VT_VARIANT sends the value in
// whatever type it already has.
HRESULT AFXAPI AfxSetDispatchProperty(IDispatch* dispatch, DISPID dispid, VARTYPE vt, const VARIANT& value) {
  VARIANT v;
  if (vt == VT_VARIANT) {
    ::VariantInit(&v);
    ::VariantCopy(&v, const_cast<VARIANT*>(&value));
  } else if (!AfxVariantTo(&value, vt, &v)) {
    AfxThrowOleException(DISP_E_TYPEMISMATCH);
    return DISP_E_TYPEMISMATCH;
  }
  HRESULT hr = AfxInvokeDispatch(dispatch, dispid, DISPATCH_PROPERTYPUT, nullptr, &v, 1);
  ::VariantClear(&v);
  return hr;
}

// ---------------------------------------------------------------------------
// COleDispatchDriver

COleDispatchDriver::COleDispatchDriver(LPDISPATCH dispatch, BOOL autoRelease)
    : m_lpDispatch(dispatch), m_bAutoRelease(autoRelease) {}

// The copy adds its own reference and so must release it, even when the other driver does not
// release its own.
COleDispatchDriver::COleDispatchDriver(const COleDispatchDriver& other)
    : m_lpDispatch(other.m_lpDispatch), m_bAutoRelease(TRUE) {
  if (m_lpDispatch) m_lpDispatch->AddRef();
}

COleDispatchDriver& COleDispatchDriver::operator=(const COleDispatchDriver& other) {
  if (this != &other) {
    // Adding the reference before releasing the old one keeps the object alive when both drivers
    // hold the same pointer.
    if (other.m_lpDispatch) other.m_lpDispatch->AddRef();
    ReleaseDispatch();
    m_lpDispatch = other.m_lpDispatch;
    m_bAutoRelease = TRUE;
  }
  return *this;
}

BOOL COleDispatchDriver::CreateDispatch(REFCLSID clsid) {
  LPDISPATCH dispatch = nullptr;
  HRESULT hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                  (void**)&dispatch);
  if (FAILED(hr)) {
    AfxTrace(L"an object could not be created (0x%08lX)\n", (unsigned long)hr);
    AfxThrowOleException(hr);
    return FALSE;
  }
  // The reference from CoCreateInstance is taken over here. A previously attached object is let go
  // only now, so a failed creation keeps it.
  AttachDispatch(dispatch, TRUE);
  return TRUE;
}

BOOL COleDispatchDriver::CreateDispatch(LPCWSTR progId) {
  CLSID clsid;
  HRESULT hr = ::CLSIDFromProgID(progId, &clsid);
  if (FAILED(hr)) {
    AfxTrace(L"no class is registered as %s\n", progId ? progId : L"(null)");
    AfxThrowOleException(hr);
    return FALSE;
  }
  return CreateDispatch(clsid);
}

// No reference is added: with autoRelease TRUE the driver consumes the caller's, otherwise the
// caller must keep the object alive.
void COleDispatchDriver::AttachDispatch(LPDISPATCH dispatch, BOOL autoRelease) {
  ReleaseDispatch();
  m_lpDispatch = dispatch;
  m_bAutoRelease = autoRelease;
}

// Nothing is released, so a reference the driver owned becomes the caller's to release.
LPDISPATCH COleDispatchDriver::DetachDispatch() {
  LPDISPATCH d = m_lpDispatch;
  m_lpDispatch = nullptr;
  return d;
}

void COleDispatchDriver::ReleaseDispatch() {
  if (m_lpDispatch && m_bAutoRelease) m_lpDispatch->Release();
  // Cleared even when the driver does not own the reference, which makes a repeated call harmless.
  m_lpDispatch = nullptr;
}
