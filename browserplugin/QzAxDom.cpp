/*
 * Answers a script's late-bound calls on one document element through IDispatch. GetIDsOfNames
 * turns a member name into an id from 1 to 6; Invoke then checks the id, the kind of access and
 * the argument count, converts the argument and has Answer build the result. Asking for a child
 * element creates another object of the same kind, with its own copy and its own reference count.
 */
#include "QzAxDom.h"

#include <new>

namespace {

// The position plus one is the dispatch id, so this order must match the VQ_DOM_ values in the
// header.
const wchar_t* const kNames[] = {L"TagName", L"AttributeCount", L"ElementCount",
                                 L"Attribute", L"NamedAttribute", L"Element"};
const HRESULT kSetNotSupported = (HRESULT)0x800A017C;

class CQzAxDom : public IDispatch {
 public:
  // A null element is allowed: the object then answers empty texts, zero counts and null children.
  explicit CQzAxDom(const Qz_DOMElement* e) : m_refs(1), m_element(e ? new Qz_DOMElement(*e) : nullptr) {}
  ~CQzAxDom() { delete m_element; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = --m_refs;
    // The count is kept in a local because m_refs is gone after the delete.
    if (!n) delete this;
    return n;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      // Just the first name is a member; those after it name arguments, which aren't supported, so
      // their presence makes the call report an unknown name.
      for (int k = 0; k < 6; ++k)
        if (i == 0 && _wcsicmp(names[i], kNames[k]) == 0) ids[i] = k + 1;
      if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    if (id < 1 || id > 6) return DISP_E_MEMBERNOTFOUND;
    // Apart from the two put flags the access kind isn't examined, so a member can be read as a
    // property or called as a method.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) return kSetNotSupported;
    // This relies on the ids being ordered: 1 to 3 take no argument, 4 to 6 exactly one.
    bool needsArg = id >= VQ_DOM_ATTRIBUTE;
    UINT given = params ? params->cArgs : 0;
    if (given != (needsArg ? 1u : 0u)) return DISP_E_BADPARAMCOUNT;
    VARIANT arg;
    VariantInit(&arg);
    if (needsArg) {
      VARTYPE want = id == VQ_DOM_NAMEDATTRIBUTE ? VT_BSTR : VT_I4;
      // The conversion writes to a local variant and leaves the caller's alone; an index passed as
      // the string "2" becomes the number 2.
      if (FAILED(VariantChangeType(&arg, &params->rgvarg[0], 0, want))) return DISP_E_TYPEMISMATCH;
    }
    VARIANT out;
    VariantInit(&out);
    Answer(id, arg, out);
    VariantClear(&arg);
    // The string or object in out passes to the caller with the plain assignment; without a result
    // pointer it has to be freed here.
    if (result) *result = out;
    else VariantClear(&out);
    return S_OK;
  }

 private:
  static void Text(VARIANT& out, const wchar_t* t) {
    out.vt = VT_BSTR;
    out.bstrVal = SysAllocString(t ? t : L"");
  }
  void Answer(DISPID id, const VARIANT& arg, VARIANT& out) const {
    const Qz_DOMElement* e = m_element;
    switch (id) {
      case VQ_DOM_TAGNAME:
        return Text(out, e ? e->GetTag().GetString() : L"");
      case VQ_DOM_ATTRIBUTECOUNT:
        out.vt = VT_I4;
        out.lVal = e ? e->GetAttrCount() : 0;
        return;
      case VQ_DOM_ELEMENTCOUNT:
        out.vt = VT_I4;
        out.lVal = e && e->IsHaveChild() ? e->GetChildElementCount() : 0;
        return;
      case VQ_DOM_ATTRIBUTE: {
        Qz_NamedStr* a = e && arg.lVal >= 0 ? const_cast<Qz_DOMElement*>(e)->GetAttrItem((int)arg.lVal) : nullptr;
        return Text(out, a ? a->GetValue().GetString() : L"");
      }
      case VQ_DOM_NAMEDATTRIBUTE: {
        Qz_NamedStr* a = e ? const_cast<Qz_DOMElement*>(e)->GetAttrItem(arg.bstrVal ? arg.bstrVal : L"") : nullptr;
        return Text(out, a ? a->GetValue().GetString() : L"");
      }
      default: {
        // An index outside 0 to count - 1 gives a null object rather than an error: with 3
        // children, 3 and -1 both do.
        Qz_DOMElement* child = e && arg.lVal >= 0 && arg.lVal < e->GetChildElementCount()
                                   ? e->GetChildElement((int)arg.lVal)
                                   : nullptr;
        out.vt = VT_DISPATCH;
        out.pdispVal = child ? VqNewAxDom(child) : nullptr;
        return;
      }
    }
  }
  ULONG m_refs;
  Qz_DOMElement* m_element;
};

}  // namespace

IDispatch* VqNewAxDom(const Qz_DOMElement* element) { return new (std::nothrow) CQzAxDom(element); }
