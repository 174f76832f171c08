// The small dispatch objects of the runtime controls, the value texts of the
// call log and the script helpers.
#include "QzRtInternal.h"

#include <qz/QzDebugContext.h>
#include <qz/QzPlatformUtil.h>

// {6E1D53B0-2C8A-4F19-B7E4-95A0C3D8F216}: private to this module.
const IID IID_QzRtShared = {0x6E1D53B0, 0x2C8A, 0x4F19, {0xB7, 0xE4, 0x95, 0xA0, 0xC3, 0xD8, 0xF2, 0x16}};
// {B2F4710C-5D3E-4A86-9C21-7E0F43A9D5B8}: the module's own dispatch objects.
const IID IID_QzRtObject = {0xB2F4710C, 0x5D3E, 0x4A86, {0x9C, 0x21, 0x7E, 0x0F, 0x43, 0xA9, 0xD5, 0xB8}};

// ----- values -----

std::wstring QzRtValueText(const VARIANT& v) {
  // One level of by-reference variant is unwrapped first, so that the object and array checks
  // below see the value itself and not its wrapper.
  const VARIANT* p = &v;
  if (v.vt == (VT_VARIANT | VT_BYREF) && v.pvarVal) p = v.pvarVal;
  if ((p->vt & VT_TYPEMASK) == VT_DISPATCH && !(p->vt & VT_BYREF) && p->pdispVal) {
    // Our own objects say what they are.
    void* raw = nullptr;
    // The module's private interface id tells its own objects from foreign ones. The raw pointer
    // is cast back through IDispatch because QueryInterface stored it from that type. The
    // reference it added is dropped once the name is copied.
    if (SUCCEEDED(p->pdispVal->QueryInterface(IID_QzRtObject, &raw)) && raw) {
      QzRtObject* own = static_cast<QzRtObject*>((IDispatch*)raw);
      std::wstring name = own->LogName();
      own->Release();
      return L"o:" + name;
    }
  }
  if ((p->vt & ~VT_BYREF) == (VT_ARRAY | VT_VARIANT)) {
    SAFEARRAY* sa = (p->vt & VT_BYREF) ? *p->pparray : p->parray;
    std::wstring s = L"a:[";
    // These bounds make the loop run zero times, so a null array or one of several dimensions
    // gives "a:[]".
    LONG lo = 0, hi = -1;
    if (sa && SafeArrayGetDim(sa) == 1) {
      SafeArrayGetLBound(sa, 1, &lo);
      SafeArrayGetUBound(sa, 1, &hi);
    }
    for (LONG i = lo; i <= hi; ++i) {
      VARIANT item;
      VariantInit(&item);
      // SafeArrayGetElement hands out a copy, which must be cleared on each pass. The recursion
      // lets an item be an array or one of our objects in turn.
      SafeArrayGetElement(sa, &i, &item);
      if (i > lo) s += L",";
      s += QzRtValueText(item);
      VariantClear(&item);
    }
    return s + L"]";
  }
  return QzAxValueText(*p);
}

std::wstring QzRtArgsText(const VARIANT* args, int count) {
  std::wstring s;
  for (int i = 0; i < count; ++i) {
    if (i) s += L",";
    s += QzRtValueText(args[i]);
  }
  return s;
}

std::wstring QzRtArgsText(const QzAxArgs& args) {
  std::wstring s;
  for (int i = 0; i < args.Count(); ++i) {
    if (i) s += L",";
    // A missing argument keeps its place as "v:missing", so that the later ones still read at
    // their own positions.
    VARIANT* v = args.At(i);
    s += v ? QzRtValueText(*v) : L"v:missing";
  }
  return s;
}

void QzRtSetText(VARIANT* out, const wchar_t* text) {
  // The setters accept a null out and do nothing. Otherwise out must be an initialised variant,
  // since VariantClear frees whatever it holds before the new value goes in. A null text is stored
  // as an empty string.
  if (!out) return;
  VariantClear(out);
  out->vt = VT_BSTR;
  out->bstrVal = SysAllocString(text ? text : L"");
}

void QzRtSetLong(VARIANT* out, long v) {
  if (!out) return;
  VariantClear(out);
  out->vt = VT_I4;
  out->lVal = v;
}

void QzRtSetBool(VARIANT* out, bool v) {
  if (!out) return;
  VariantClear(out);
  out->vt = VT_BOOL;
  // COM's true is VARIANT_TRUE, which is -1 and not 1.
  out->boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
}

// ----- QzRtObject -----

QzRtObject::QzRtObject() : m_refs(1) { QzAxServer::ObjectCreated(); }
QzRtObject::~QzRtObject() { QzAxServer::ObjectDestroyed(); }

STDMETHODIMP QzRtObject::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // All three ids answer with the same IDispatch pointer; the casts from a raw pointer back to
  // QzRtObject depend on that.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_QzRtObject) {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) QzRtObject::AddRef() { return (ULONG)InterlockedIncrement(&m_refs); }

STDMETHODIMP_(ULONG) QzRtObject::Release() {
  // The count is kept in a local because m_refs is gone once the object has deleted itself.
  LONG n = InterlockedDecrement(&m_refs);
  if (n == 0) delete this;
  return (ULONG)n;
}

STDMETHODIMP QzRtObject::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

STDMETHODIMP QzRtObject::Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO*, UINT*) {
  // Late-bound callers often set both the get and the method flag, so either is enough; a pure
  // property put is refused.
  if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) return DISP_E_MEMBERNOTFOUND;
  QzAxArgs args(params);
  VARIANT local;
  VariantInit(&local);
  // OnGet is given a real variant even when the caller wants no result, so the overrides need no
  // null check. Clearing local then releases what such a call made, for instance a child element.
  // When result was given, local is still empty and the clear does nothing.
  HRESULT hr = OnGet(dispid, args, result ? result : &local);
  VariantClear(&local);
  return hr;
}

// ----- definition elements -----

QzRtElement::QzRtElement(const Qz_DOMElement& e) : m_elem(e) {}

std::wstring QzRtElement::LogName() const { return L"elem:" + std::wstring(m_elem.GetTag().GetString()); }

HRESULT QzRtElement::OnGet(DISPID dispid, const QzAxArgs& args, VARIANT* result) {
  switch (dispid) {
    case QzRuntime::kElemValue:
      // Only the leading decimal number counts: "12px" gives 12, and a text without digits gives
      // 0.
      QzRtSetLong(result, (long)wcstol(m_elem.GetText().GetString(), nullptr, 10));
      return S_OK;
    case QzRuntime::kElemName:
      QzRtSetText(result, m_elem.GetTag().GetString());
      return S_OK;
    case QzRuntime::kElemChildCount:
      QzRtSetLong(result, m_elem.GetChildElementCount());
      return S_OK;
    case QzRuntime::kElemAttribute: {
      std::wstring name = args.Text(0);
      QzRtSetText(result, m_elem.GetAttrStr(name.c_str()).GetString());
      return S_OK;
    }
    case QzRuntime::kElemChild: {
      // A missing index is passed on as -1.
      Qz_DOMElement* child = m_elem.GetChildElement((int)args.Long(0, -1));
      VariantClear(result);
      result->vt = VT_DISPATCH;
      // The child is copied into an object of its own, whose first reference goes to the caller.
      // Where there is no child the call still succeeds, with a null object.
      result->pdispVal = child ? new QzRtElement(*child) : nullptr;
      return S_OK;
    }
  }
  return DISP_E_MEMBERNOTFOUND;
}

// ----- image objects -----

QzRtImage::QzRtImage(const std::wstring& id, HBITMAP bitmap) : m_id(id), m_bitmap(bitmap) {}

QzRtImage::~QzRtImage() { GiveBack(); }

void QzRtImage::GiveBack() {
  if (m_bitmap) DeleteObject(m_bitmap);
  // Clearing the handle makes a second call harmless, which the destructor relies on after an
  // explicit give-back. The handle then reads as 0.
  m_bitmap = nullptr;
}

HRESULT QzRtImage::OnGet(DISPID dispid, const QzAxArgs&, VARIANT* result) {
  if (dispid != QzRuntime::kImageHandle) return DISP_E_MEMBERNOTFOUND;
  // GDI handles carry 32 significant bits; readers sign-extend.
  QzRtSetLong(result, (long)(LONG_PTR)m_bitmap);
  return S_OK;
}

// ----- the shared object -----

QzRtShared::QzRtShared(Qz_PlatformGlobal* global) : m_refs(1), m_global(global) { QzAxServer::ObjectCreated(); }
QzRtShared::~QzRtShared() { QzAxServer::ObjectDestroyed(); }

STDMETHODIMP QzRtShared::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // IDispatch is not offered, so a script can carry this object from one control to another but
  // cannot call it.
  if (iid == IID_IUnknown || iid == IID_QzRtShared) {
    *out = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) QzRtShared::AddRef() { return (ULONG)InterlockedIncrement(&m_refs); }

STDMETHODIMP_(ULONG) QzRtShared::Release() {
  LONG n = InterlockedDecrement(&m_refs);
  if (n == 0) delete this;
  return (ULONG)n;
}

// Answering the private interface id is what proves an object to be ours. The pointer returned
// carries no reference of its own and is good only as long as the caller keeps unknown alive.
QzRtShared* QzRtShared::From(IUnknown* unknown) {
  if (!unknown) return nullptr;
  IUnknown* p = nullptr;
  if (FAILED(unknown->QueryInterface(IID_QzRtShared, (void**)&p)) || !p) return nullptr;
  p->Release();  // the caller holds its own reference
  return static_cast<QzRtShared*>(p);
}

// ----- script helpers -----

std::wstring QzRtHandlerOf(const Qz_DOMElement* e, const wchar_t* eventName) {
  if (!e || !eventName || !*eventName) return std::wstring();
  return e->GetAttrStr(eventName).GetString();
}

bool QzRtRefuses(const Qz_Variant& answer) {
  // A handler that returns nothing does not refuse, and neither does one that returns 0: only -1
  // and the word false, in any case, do.
  if (answer.IsEmpty() || answer.IsNull()) return false;
  Qz_WString text = answer.ToString();
  if (_wcsicmp(text.GetString(), L"false") == 0) return true;
  return answer.ToInteger() == -1;
}

std::wstring QzRtScriptErrorText(const Qz_WString& message, const Qz_WString& source, int line) {
  return std::wstring(message.GetString()) + L"\r\n\r\nSource: " + source.GetString() + L"\r\nLine: " +
         std::to_wstring(line);
}

void QzRtShowScriptError(HWND owner, const Qz_WString& message, const Qz_WString& source, int line) {
  // Under a debugger the error is the debugger's to show.
  if (Qz_DebugContext::GetDebugContext()) return;
  MessageBoxW(owner, QzRtScriptErrorText(message, source, line).c_str(), L"Script Error", MB_OK | MB_ICONERROR);
}

bool QzRtArrayArgs(VARIANT* argv, VARIANT*& p, Qz_VariantList& args) {
  // p is set before the type check, so the caller has it even when the answer is false.
  p = argv && argv->vt == (VT_VARIANT | VT_BYREF) ? argv->pvarVal : argv;
  if (!p || (p->vt & ~VT_BYREF) != (VT_ARRAY | VT_VARIANT)) return false;
  SAFEARRAY* sa = (p->vt & VT_BYREF) ? *p->pparray : p->parray;
  // A null array counts as an empty one: nothing is added and the answer is true.
  LONG lo = 0, hi = -1;
  if (sa) {
    SafeArrayGetLBound(sa, 1, &lo);
    SafeArrayGetUBound(sa, 1, &hi);
  }
  for (LONG i = lo; i <= hi; ++i) {
    VARIANT item;
    VariantInit(&item);
    SafeArrayGetElement(sa, &i, &item);
    Qz_Variant q;
    ComVariantToQzVariant(&item, q);
    args.Add(q);
    VariantClear(&item);
  }
  return true;
}

Qz_PlatformGlobalMng* QzRtManager() {
  Qz_PlatformGlobalMng* mng = GetPlatformGlobalMng();
  // Init runs only while the manager has no global, so a component folder set up earlier in the
  // process stays as it is.
  if (mng->GetGlobalCount() == 0) {
    // The runtime's own folder (this module's) holds its component modules.
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(QzAxServer::Module(), path, MAX_PATH);
    std::wstring folder(path);
    // The cut keeps the trailing separator: "C:\App\x.ocx" becomes "C:\App\".
    mng->Init(folder.substr(0, folder.find_last_of(L"\\/") + 1).c_str());
  }
  // The modes are set on every call, also when the manager was already in use.
  mng->SetRealMode(1);
  mng->SetDesignMode(0);
  return mng;
}

int QzRtScriptHost::Confirm(const wchar_t* text) {
  Qz_Variant answer;
  m_handler->OnConfirm(Qz_WString(text), &answer);
  return answer.ToInteger() ? 1 : 0;
}
