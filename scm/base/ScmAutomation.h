// Late-bound automation of the adaptors: members of an outside program's
// automation objects called by name through IDispatch, with the error text
// of a failed call kept as the thread's error information.
#pragma once
#include <mfclayer/cstring.h>

#include <oaidl.h>

// An argument or result: a VARIANT cleared when the object goes.
class CScmVariant : public VARIANT {
 public:
  CScmVariant() { VariantInit(this); }
  CScmVariant(LPCWSTR text);   // VT_BSTR
  CScmVariant(long value);     // VT_I4
  CScmVariant(bool value);     // VT_BOOL
  ~CScmVariant() { VariantClear(this); }
  CScmVariant(const CScmVariant& other);
  CScmVariant& operator=(const CScmVariant& other);
  // VT_BSTR | VT_BYREF pointing at text (the callee may replace it).
  static CScmVariant ByRef(BSTR* text);
  // An optional argument left out (VT_ERROR holding DISP_E_PARAMNOTFOUND).
  static CScmVariant Missing();

  CString AsText() const;  // the value changed to text; empty when it does not change
  long AsLong(long otherwise = 0) const;
  double AsDate() const;   // 0 when it is no date
  // The object held (one reference for the caller), or null.
  IDispatch* AsDispatch() const;

 private:
  // The system's conversions take no const source.
  VARIANT* Self() const { return const_cast<CScmVariant*>(this); }
};

// An automation object; one reference held.
class CScmDispatch {
 public:
  CScmDispatch() = default;
  explicit CScmDispatch(IDispatch* object, bool addRef);
  CScmDispatch(const CScmDispatch& other) : CScmDispatch(other.m_p, true) {}
  CScmDispatch& operator=(const CScmDispatch& other);
  ~CScmDispatch() { Release(); }
  void Release();
  IDispatch* Get() const { return m_p; }
  bool IsNull() const { return m_p == nullptr; }
  explicit operator bool() const { return m_p != nullptr; }

  // The member by name; args in their written order. A failure answers its
  // code and leaves its description as the thread's error information (an
  // object without one leaves none). result may be null.
  HRESULT Invoke(LPCWSTR name, WORD flags, const CScmVariant* args, int count, CScmVariant* result) const;
  HRESULT Call(LPCWSTR name, CScmVariant* result = nullptr) const { return Invoke(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, nullptr, 0, result); }
  HRESULT Call(LPCWSTR name, const CScmVariant& a, CScmVariant* result = nullptr) const;
  HRESULT Call(LPCWSTR name, const CScmVariant& a, const CScmVariant& b, CScmVariant* result = nullptr) const;
  HRESULT Call(LPCWSTR name, const CScmVariant& a, const CScmVariant& b, const CScmVariant& c,
               CScmVariant* result = nullptr) const;
  HRESULT Put(LPCWSTR name, const CScmVariant& value) const;
  // A property or method answering an object: S_OK with *object set, or the
  // failure (E_POINTER when the answer holds no object).
  HRESULT Fetch(LPCWSTR name, CScmDispatch* object) const;
  HRESULT Fetch(LPCWSTR name, const CScmVariant& a, CScmDispatch* object) const;
  HRESULT Fetch(LPCWSTR name, const CScmVariant& a, const CScmVariant& b, CScmDispatch* object) const;
  // The objects of the collection's enumerator (the member with the id
  // DISPID_NEWENUM), in its order; elements that are no objects are passed
  // over. A failure answers its code.
  HRESULT Enumerate(void (*each)(const CScmDispatch& element, void* context), void* context) const;

 private:
  IDispatch* m_p = nullptr;
};

// The description of the thread's error information: 1 with text replaced,
// or 0 with text unchanged when there is none. The information is used up.
int ScmComErrorText(CString* text);
// Makes description the thread's error information.
void ScmSetErrorText(LPCWSTR description);
// The system's message text for an error code, without its final line break.
CString ScmSystemErrorText(HRESULT code);
