// Event sink maps and dispatch maps: constant tables whose thunks are made
// from the handler's own type, like the message maps. A thunk converts the
// automation arguments (DISPPARAMS, last argument first) into the handler's
// parameters with VariantChangeType, calls it, and writes by-reference
// parameters back in the type the caller passed them. No varargs calls and
// no parameter-type strings.
#pragma once
#include "export.h"
#include "cstring.h"
#include <ole2.h>
#include <oleauto.h>
#include <tuple>
#include <type_traits>
#include <utility>

class CCmdTarget;

// ---------------------------------------------------------------------------
// Conversions shared by the thunks

// src converted to vt into *out (a by-reference src is read through); FALSE
// when it does not convert.
AFX_API BOOL AFXAPI AfxVariantTo(const VARIANT* src, VARTYPE vt, VARIANT* out);
// Writes value back into the by-reference argument arg in arg's own type
// (VT_BOOL|VT_BYREF gets VARIANT_TRUE or VARIANT_FALSE); nothing for an
// argument passed by value. value is left as it was.
AFX_API void AFXAPI AfxVariantWriteBack(VARIANT* arg, const VARIANT& value);

// One handler parameter: Load takes it from the argument, Get hands it to the
// handler, Store writes a by-reference parameter back.
template <class T, VARTYPE VT, class Field>
struct AfxDispScalar {
  T value{};
  BOOL Load(VARIANT* arg) {
    VARIANT v;
    ::VariantInit(&v);
    if (!AfxVariantTo(arg, VT, &v)) return FALSE;
    value = (T)Field::Read(v);
    return TRUE;
  }
  T Get() { return value; }
  void Store(VARIANT*) {}
};
template <class T, VARTYPE VT, class Field>
struct AfxDispScalarRef : AfxDispScalar<T, VT, Field> {
  T* Get() { return &this->value; }
  void Store(VARIANT* arg) {
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT;
    Field::Write(v, (typename Field::type)this->value);
    AfxVariantWriteBack(arg, v);
  }
};
#define AFX_DISP_FIELD(name, ty, mem)                              \
  struct name {                                                    \
    typedef ty type;                                               \
    static ty Read(const VARIANT& v) { return v.mem; }             \
    static void Write(VARIANT& v, ty x) { v.mem = x; }             \
  };
AFX_DISP_FIELD(AfxFieldI4, LONG, lVal)
AFX_DISP_FIELD(AfxFieldI2, SHORT, iVal)
AFX_DISP_FIELD(AfxFieldBool, VARIANT_BOOL, boolVal)
AFX_DISP_FIELD(AfxFieldR8, DOUBLE, dblVal)
AFX_DISP_FIELD(AfxFieldR4, FLOAT, fltVal)
AFX_DISP_FIELD(AfxFieldUI4, ULONG, ulVal)
#undef AFX_DISP_FIELD

template <class T>
struct AfxDispArg;
template <> struct AfxDispArg<long> : AfxDispScalar<long, VT_I4, AfxFieldI4> {};
// int is also BOOL: a boolean argument arrives as TRUE or FALSE.
AFX_API BOOL AFXAPI AfxVariantToInt(const VARIANT* src, int* out);
template <> struct AfxDispArg<int> {
  int value = 0;
  BOOL Load(VARIANT* arg) { return AfxVariantToInt(arg, &value); }
  int Get() { return value; }
  void Store(VARIANT*) {}
};
template <> struct AfxDispArg<short> : AfxDispScalar<short, VT_I2, AfxFieldI2> {};
template <> struct AfxDispArg<unsigned long> : AfxDispScalar<unsigned long, VT_UI4, AfxFieldUI4> {};
template <> struct AfxDispArg<double> : AfxDispScalar<double, VT_R8, AfxFieldR8> {};
template <> struct AfxDispArg<float> : AfxDispScalar<float, VT_R4, AfxFieldR4> {};
template <> struct AfxDispArg<bool> {
  bool value = false;
  BOOL Load(VARIANT* arg) {
    VARIANT v;
    ::VariantInit(&v);
    if (!AfxVariantTo(arg, VT_BOOL, &v)) return FALSE;
    value = v.boolVal != VARIANT_FALSE;
    return TRUE;
  }
  bool Get() { return value; }
  void Store(VARIANT*) {}
};
template <> struct AfxDispArg<long*> : AfxDispScalarRef<long, VT_I4, AfxFieldI4> {};
template <> struct AfxDispArg<int*> : AfxDispArg<int> {  // also BOOL*
  int* Get() { return &value; }
  void Store(VARIANT* arg) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    AfxVariantWriteBack(arg, v);
  }
};
template <> struct AfxDispArg<short*> : AfxDispScalarRef<short, VT_I2, AfxFieldI2> {};
template <> struct AfxDispArg<double*> : AfxDispScalarRef<double, VT_R8, AfxFieldR8> {};

// Texts come as a temporary BSTR that lives for the call.
struct AfxDispText {
  BSTR value = nullptr;
  AfxDispText() = default;
  AfxDispText(const AfxDispText&) = delete;
  ~AfxDispText() { ::SysFreeString(value); }
  BOOL Load(VARIANT* arg) {
    VARIANT v;
    ::VariantInit(&v);
    if (!AfxVariantTo(arg, VT_BSTR, &v)) return FALSE;
    value = v.bstrVal;
    return TRUE;
  }
  void Store(VARIANT*) {}
};
template <> struct AfxDispArg<LPCWSTR> : AfxDispText {
  LPCWSTR Get() { return value ? value : L""; }
};
template <> struct AfxDispArg<BSTR> : AfxDispText {
  BSTR Get() { return value; }
};
template <> struct AfxDispArg<CString> : AfxDispText {
  CString Get() { return CString(value ? value : L""); }
};
template <> struct AfxDispArg<const CString&> : AfxDispText {
  CString text;
  const CString& Get() {
    text = value ? value : L"";
    return text;
  }
};
template <> struct AfxDispArg<BSTR*> : AfxDispText {
  BSTR* Get() { return &value; }
  void Store(VARIANT* arg) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = value;
    AfxVariantWriteBack(arg, v);
  }
};
template <class I, VARTYPE VT>
struct AfxDispInterface {
  I* value = nullptr;
  AfxDispInterface() = default;
  AfxDispInterface(const AfxDispInterface&) = delete;
  ~AfxDispInterface() {
    if (value) value->Release();
  }
  BOOL Load(VARIANT* arg) {
    VARIANT v;
    ::VariantInit(&v);
    if (!AfxVariantTo(arg, VT, &v)) return FALSE;
    value = (I*)v.punkVal;  // the conversion's reference
    return TRUE;
  }
  I* Get() { return value; }
  void Store(VARIANT*) {}
};
template <> struct AfxDispArg<IDispatch*> : AfxDispInterface<IDispatch, VT_DISPATCH> {};
template <> struct AfxDispArg<IUnknown*> : AfxDispInterface<IUnknown, VT_UNKNOWN> {};
// Variants: by value the argument itself; by pointer the caller's variant
// (the referenced one for VT_VARIANT|VT_BYREF).
template <> struct AfxDispArg<const VARIANT&> {
  VARIANT* value = nullptr;
  BOOL Load(VARIANT* arg) {
    value = (arg->vt == (VT_VARIANT | VT_BYREF) && arg->pvarVal) ? arg->pvarVal : arg;
    return TRUE;
  }
  const VARIANT& Get() { return *value; }
  void Store(VARIANT*) {}
};
template <> struct AfxDispArg<VARIANT*> : AfxDispArg<const VARIANT&> {
  VARIANT* Get() { return value; }
};

// A handler's answer as the call's result.
AFX_API void AFXAPI AfxDispSetLong(VARIANT* r, long v, VARTYPE vt);
AFX_API void AFXAPI AfxDispSetText(VARIANT* r, LPCWSTR text);
inline void AfxDispReturn(VARIANT* r, long v) { AfxDispSetLong(r, v, VT_I4); }
inline void AfxDispReturn(VARIANT* r, int v) { AfxDispSetLong(r, v, VT_I4); }
inline void AfxDispReturn(VARIANT* r, short v) { AfxDispSetLong(r, v, VT_I2); }
inline void AfxDispReturn(VARIANT* r, bool v) { AfxDispSetLong(r, v ? VARIANT_TRUE : VARIANT_FALSE, VT_BOOL); }
inline void AfxDispReturn(VARIANT* r, double v) {
  if (r) { ::VariantClear(r); r->vt = VT_R8; r->dblVal = v; }
}
inline void AfxDispReturn(VARIANT* r, const CString& v) { AfxDispSetText(r, v); }
inline void AfxDispReturn(VARIANT* r, LPCWSTR v) { AfxDispSetText(r, v); }
// A returned interface pointer hands its reference to the caller.
inline void AfxDispReturn(VARIANT* r, IDispatch* v) {
  if (!r) { if (v) v->Release(); return; }
  ::VariantClear(r);
  r->vt = VT_DISPATCH;
  r->pdispVal = v;
}
inline void AfxDispReturn(VARIANT* r, const VARIANT& v) {
  if (r) { ::VariantClear(r); ::VariantCopy(r, const_cast<VARIANT*>(&v)); }
}

// ---------------------------------------------------------------------------
// The generic thunk: arguments in, handler called, by-reference values out.

template <class T, class M, M F>
struct AfxDispCallImpl;
template <class T, class C, class R, class... A, R (C::*F)(A...)>
struct AfxDispCallImpl<T, R (C::*)(A...), F> {
  static_assert(std::is_base_of<C, T>::value, "the handler belongs to a class that is not a base of the map's class");
  static constexpr UINT kCount = (UINT)sizeof...(A);

  template <size_t... I>
  static HRESULT Run(T* p, DISPPARAMS* params, VARIANT* result, std::index_sequence<I...>) {
    std::tuple<AfxDispArg<A>...> args;
    // Argument I (natural order) is rgvarg[count - 1 - I].
    BOOL loaded = TRUE;
    ((loaded = loaded && std::get<I>(args).Load(&params->rgvarg[kCount - 1 - I])), ...);
    if (!loaded) return DISP_E_TYPEMISMATCH;
    if constexpr (std::is_void<R>::value) {
      (p->*F)(std::get<I>(args).Get()...);
    } else {
      R answer = (p->*F)(std::get<I>(args).Get()...);
      AfxDispReturn(result, answer);
    }
    (std::get<I>(args).Store(&params->rgvarg[kCount - 1 - I]), ...);
    return S_OK;
  }
  static HRESULT Call(CCmdTarget* target, DISPPARAMS* params, VARIANT* result) {
    UINT given = params ? params->cArgs : 0;
    if (given != kCount) return DISP_E_BADPARAMCOUNT;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return Run(static_cast<T*>(target), params ? params : &none, result, std::index_sequence_for<A...>{});
  }
};
template <class T, auto F>
struct AfxDispCall : AfxDispCallImpl<T, decltype(F), F> {};

typedef HRESULT (*AFX_PDISPTHUNK)(CCmdTarget* target, DISPPARAMS* params, VARIANT* result);

// ---------------------------------------------------------------------------
// Event sink maps: ON_EVENT(theClass, controlId, dispid, &theClass::Handler)
// with a handler returning void or BOOL (FALSE: not handled).

struct AFX_EVENTSINKMAP_ENTRY {
  UINT nCtlID;
  DISPID dispid;
  AFX_PDISPTHUNK pfnThunk;
};
struct AFX_EVENTSINKMAP {
  const AFX_EVENTSINKMAP* (PASCAL* pfnGetBaseMap)();
  const AFX_EVENTSINKMAP_ENTRY* lpEntries;
};

#define DECLARE_EVENTSINK_MAP()                                    \
 protected:                                                        \
  static const AFX_EVENTSINKMAP* PASCAL GetThisEventSinkMap();     \
  virtual const AFX_EVENTSINKMAP* GetEventSinkMap() const override;

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                          \
  const AFX_EVENTSINKMAP* theClass::GetEventSinkMap() const { return GetThisEventSinkMap(); } \
  const AFX_EVENTSINKMAP* PASCAL theClass::GetThisEventSinkMap() {                        \
    [[maybe_unused]] typedef theClass ThisClass;                                          \
    typedef baseClass TheBaseClass;                                                       \
    static const AFX_EVENTSINKMAP_ENTRY _eventEntries[] = {
#define END_EVENTSINK_MAP()                                                                   \
  { 0, 0, nullptr }                                                                           \
  }                                                                                           \
  ;                                                                                           \
  static const AFX_EVENTSINKMAP eventMap = {&TheBaseClass::GetThisEventSinkMap, &_eventEntries[0]}; \
  return &eventMap;                                                                           \
  }
#define ON_EVENT(theClass, id, dispid, fn) {(UINT)(id), (DISPID)(dispid), &AfxDispCall<ThisClass, fn>::Call},

// ---------------------------------------------------------------------------
// Dispatch maps of automation objects. A DISPID of 0 means the entry's
// position (1 to n, base maps first). Names are found without regard to case.

enum AfxDispKind { afxDispMethod = 1, afxDispProperty = 2, afxDispPropertyParam = 3 };

struct AFX_DISPMAP_ENTRY {
  LPCWSTR lpszName;
  DISPID lDispID;
  int nKind;
  AFX_PDISPTHUNK pfnGet;  // the method itself for afxDispMethod
  AFX_PDISPTHUNK pfnSet;  // null: read-only
  BOOL bReadOnly;
};
struct AFX_DISPMAP {
  const AFX_DISPMAP* (PASCAL* pfnGetBaseMap)();
  const AFX_DISPMAP_ENTRY* lpEntries;
};

#define DECLARE_DISPATCH_MAP()                                 \
 protected:                                                    \
  static const AFX_DISPMAP* PASCAL GetThisDispatchMap();       \
  virtual const AFX_DISPMAP* GetDispatchMap() const override;

#define BEGIN_DISPATCH_MAP(theClass, baseClass)                                       \
  const AFX_DISPMAP* theClass::GetDispatchMap() const { return GetThisDispatchMap(); } \
  const AFX_DISPMAP* PASCAL theClass::GetThisDispatchMap() {                          \
    [[maybe_unused]] typedef theClass ThisClass;                                      \
    typedef baseClass TheBaseClass;                                                   \
    static const AFX_DISPMAP_ENTRY _dispatchEntries[] = {
#define END_DISPATCH_MAP()                                                                     \
  { nullptr, 0, 0, nullptr, nullptr, FALSE }                                                   \
  }                                                                                            \
  ;                                                                                            \
  static const AFX_DISPMAP dispatchMap = {&TheBaseClass::GetThisDispatchMap, &_dispatchEntries[0]}; \
  return &dispatchMap;                                                                         \
  }

// name is a narrow literal ("TagName").
#define DISP_FUNCTION_ID(theClass, name, id, fn) \
  {L"" name, (DISPID)(id), afxDispMethod, &AfxDispCall<ThisClass, fn>::Call, nullptr, TRUE},
#define DISP_FUNCTION(theClass, name, fn) DISP_FUNCTION_ID(theClass, name, 0, fn)
#define DISP_PROPERTY_EX_ID(theClass, name, id, getFn, setFn) \
  {L"" name, (DISPID)(id), afxDispProperty, &AfxDispCall<ThisClass, getFn>::Call, &AfxDispCall<ThisClass, setFn>::Call, FALSE},
#define DISP_PROPERTY_EX(theClass, name, getFn, setFn) DISP_PROPERTY_EX_ID(theClass, name, 0, getFn, setFn)
#define DISP_PROPERTY_RO_ID(theClass, name, id, getFn) \
  {L"" name, (DISPID)(id), afxDispProperty, &AfxDispCall<ThisClass, getFn>::Call, nullptr, TRUE},
#define DISP_PROPERTY_RO(theClass, name, getFn) DISP_PROPERTY_RO_ID(theClass, name, 0, getFn)
#define DISP_PROPERTY_PARAM_ID(theClass, name, id, getFn, setFn) \
  {L"" name, (DISPID)(id), afxDispPropertyParam, &AfxDispCall<ThisClass, getFn>::Call, &AfxDispCall<ThisClass, setFn>::Call, FALSE},
#define DISP_PROPERTY_PARAM(theClass, name, getFn, setFn) DISP_PROPERTY_PARAM_ID(theClass, name, 0, getFn, setFn)
#define DISP_PROPERTY_PARAM_RO_ID(theClass, name, id, getFn) \
  {L"" name, (DISPID)(id), afxDispPropertyParam, &AfxDispCall<ThisClass, getFn>::Call, nullptr, TRUE},
#define DISP_PROPERTY_PARAM_RO(theClass, name, getFn) DISP_PROPERTY_PARAM_RO_ID(theClass, name, 0, getFn)
