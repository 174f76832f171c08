// OLE control containment and automation: hosted ActiveX controls with their
// site, ambient properties and event sinks, dispatch drivers with typed
// calls, variants and BSTR helpers, automation objects with their factory,
// the control module's application class and the picture holder.
#pragma once
#include "wnd.h"
#include "exceptions.h"
#include <olectl.h>
#include <ocidl.h>

// ---------------------------------------------------------------------------
// BSTR and VARIANT helpers

// Owns one BSTR for a scope.
class CBstr {
 public:
  CBstr() = default;
  explicit CBstr(LPCWSTR text) : m_str(text ? ::SysAllocString(text) : nullptr) {}
  CBstr(const CBstr&) = delete;
  CBstr& operator=(const CBstr&) = delete;
  ~CBstr() { ::SysFreeString(m_str); }
  operator BSTR() const { return m_str; }
  // For out parameters: the old text is freed first.
  BSTR* operator&() {
    Empty();
    return &m_str;
  }
  LPCWSTR Text() const { return m_str ? m_str : L""; }
  UINT Length() const { return ::SysStringLen(m_str); }
  void Empty() {
    ::SysFreeString(m_str);
    m_str = nullptr;
  }
  BSTR Detach() {
    BSTR s = m_str;
    m_str = nullptr;
    return s;
  }
  void Attach(BSTR s) {
    Empty();
    m_str = s;
  }

 private:
  BSTR m_str = nullptr;
};

class AFX_API COleVariant : public tagVARIANT {
 public:
  COleVariant() { ::VariantInit(this); }
  COleVariant(const VARIANT& src);
  COleVariant(const COleVariant& src);
  // vt: VT_I4 (the default), VT_BOOL (non-zero is VARIANT_TRUE) or VT_ERROR.
  COleVariant(long value, VARTYPE vt = VT_I4);
  COleVariant(int value, VARTYPE vt = VT_I4) : COleVariant((long)value, vt) {}
  COleVariant(short value, VARTYPE vt = VT_I2);
  COleVariant(double value);
  COleVariant(LPCWSTR text);
  COleVariant(const CString& text) : COleVariant((LPCWSTR)text) {}
  // Takes a reference of its own unless addRef is FALSE.
  COleVariant(IDispatch* dispatch, BOOL addRef = TRUE);
  ~COleVariant() { ::VariantClear(this); }
  COleVariant& operator=(const VARIANT& src);
  COleVariant& operator=(const COleVariant& src) { return operator=((const VARIANT&)src); }
  operator LPVARIANT() { return this; }
  operator const VARIANT*() const { return this; }

  void Clear() { ::VariantClear(this); }
  // FALSE (the value unchanged) when it does not convert.
  BOOL ChangeType(VARTYPE vt, LPVARIANT src = nullptr);
  void Attach(VARIANT& src);
  VARIANT Detach();
};

// ---------------------------------------------------------------------------
// Dispatch calls

// One IDispatch::Invoke: args in natural order (a property put's value last,
// passed as DISPID_PROPERTYPUT). A failure records a COleDispatchException
// (with the exception record's text) or a COleException and traces.
AFX_API HRESULT AFXAPI AfxInvokeDispatch(IDispatch* dispatch, DISPID dispid, WORD flags, VARIANT* result,
                                         VARIANT* args, UINT count);
// Reads a property into *value by vt: VT_I2 short*, VT_I4 long*, VT_BOOL BOOL*,
// VT_R4 float*, VT_R8 double*, VT_BSTR CString*, VT_DISPATCH LPDISPATCH*,
// VT_UNKNOWN LPUNKNOWN* (each with a reference), VT_VARIANT VARIANT*.
AFX_API HRESULT AFXAPI AfxGetDispatchProperty(IDispatch* dispatch, DISPID dispid, VARTYPE vt, void* value);
// Puts a value converted to vt (VT_VARIANT keeps it as it is).
AFX_API HRESULT AFXAPI AfxSetDispatchProperty(IDispatch* dispatch, DISPID dispid, VARTYPE vt, const VARIANT& value);

// Arguments of the typed calls: long and int become VT_I4, short VT_I2, bool
// VT_BOOL, double VT_R8, texts a temporary BSTR, interfaces VT_DISPATCH or
// VT_UNKNOWN, a VARIANT is copied, and long*, short*, BSTR* and VARIANT*
// are passed by reference.
inline void AfxToVariant(VARIANT& v, long x) { v.vt = VT_I4; v.lVal = x; }
inline void AfxToVariant(VARIANT& v, int x) { v.vt = VT_I4; v.lVal = x; }
inline void AfxToVariant(VARIANT& v, short x) { v.vt = VT_I2; v.iVal = x; }
inline void AfxToVariant(VARIANT& v, bool x) { v.vt = VT_BOOL; v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE; }
inline void AfxToVariant(VARIANT& v, double x) { v.vt = VT_R8; v.dblVal = x; }
inline void AfxToVariant(VARIANT& v, LPCWSTR x) { v.vt = VT_BSTR; v.bstrVal = ::SysAllocString(x ? x : L""); }
inline void AfxToVariant(VARIANT& v, const CString& x) { AfxToVariant(v, (LPCWSTR)x); }
inline void AfxToVariant(VARIANT& v, IDispatch* x) { v.vt = VT_DISPATCH; v.pdispVal = x; if (x) x->AddRef(); }
inline void AfxToVariant(VARIANT& v, IUnknown* x) { v.vt = VT_UNKNOWN; v.punkVal = x; if (x) x->AddRef(); }
inline void AfxToVariant(VARIANT& v, const VARIANT& x) { ::VariantCopy(&v, const_cast<VARIANT*>(&x)); }
inline void AfxToVariant(VARIANT& v, long* x) { v.vt = VT_I4 | VT_BYREF; v.plVal = x; }
inline void AfxToVariant(VARIANT& v, short* x) { v.vt = VT_I2 | VT_BYREF; v.piVal = x; }
inline void AfxToVariant(VARIANT& v, BSTR* x) { v.vt = VT_BSTR | VT_BYREF; v.pbstrVal = x; }
inline void AfxToVariant(VARIANT& v, VARIANT* x) { v.vt = VT_VARIANT | VT_BYREF; v.pvarVal = x; }

template <class... A>
HRESULT AfxInvokeTyped(IDispatch* dispatch, DISPID dispid, WORD flags, VARIANT* result, A&&... args) {
  VARIANT list[sizeof...(A) + 1];
  UINT n = 0;
  ((::VariantInit(&list[n]), AfxToVariant(list[n], std::forward<A>(args)), ++n), ...);
  HRESULT hr = AfxInvokeDispatch(dispatch, dispid, flags, result, list, n);
  for (UINT i = 0; i < n; ++i) ::VariantClear(&list[i]);
  return hr;
}

class AFX_API COleDispatchDriver {
 public:
  LPDISPATCH m_lpDispatch = nullptr;
  BOOL m_bAutoRelease = TRUE;

  COleDispatchDriver() = default;
  explicit COleDispatchDriver(LPDISPATCH dispatch, BOOL autoRelease = TRUE);
  // A copy holds a reference of its own.
  COleDispatchDriver(const COleDispatchDriver& other);
  COleDispatchDriver& operator=(const COleDispatchDriver& other);
  ~COleDispatchDriver() { ReleaseDispatch(); }

  // A new object of the class (in-process or local server); on failure the
  // driver keeps what it held.
  BOOL CreateDispatch(REFCLSID clsid);
  BOOL CreateDispatch(LPCWSTR progId);
  void AttachDispatch(LPDISPATCH dispatch, BOOL autoRelease = TRUE);
  LPDISPATCH DetachDispatch();
  void ReleaseDispatch();
  operator LPDISPATCH() const { return m_lpDispatch; }

  template <class... A>
  HRESULT InvokeHelper(DISPID dispid, WORD flags, VARIANT* result, A&&... args) {
    return AfxInvokeTyped(m_lpDispatch, dispid, flags, result, std::forward<A>(args)...);
  }
  HRESULT GetProperty(DISPID dispid, VARTYPE vt, void* value) const {
    return AfxGetDispatchProperty(m_lpDispatch, dispid, vt, value);
  }
  template <class T>
  HRESULT SetProperty(DISPID dispid, VARTYPE vt, const T& value) {
    VARIANT v;
    ::VariantInit(&v);
    AfxToVariant(v, value);
    HRESULT hr = AfxSetDispatchProperty(m_lpDispatch, dispid, vt, v);
    ::VariantClear(&v);
    return hr;
  }
};

// ---------------------------------------------------------------------------
// Hosted controls

// The record of one hosted control: its host window, the control, the
// control's IDispatch (null when it has none), the control id, the
// connection of the container's event sink and the ambient values that the
// container gave when the control was made.
class AFX_API COleControlSite {
 public:
  HWND m_hWnd = nullptr;
  LPUNKNOWN m_pObject = nullptr;
  LPDISPATCH m_pDispatch = nullptr;
  UINT m_nID = 0;
  DWORD m_dwEventSink = 0;  // 0: no sink connected
  IID m_iidEvents = IID_NULL;
  CWnd* m_pContainer = nullptr;

  // The ambient value that the control is given; FALSE for a property the site does not answer.
  BOOL GetAmbient(DISPID dispid, VARIANT* value) const;

  COleControlSite() = default;
  COleControlSite(const COleControlSite&) = delete;
  COleControlSite& operator=(const COleControlSite&) = delete;
  ~COleControlSite();

 private:
  friend struct AfxControlHost;
  struct Impl;
  Impl* m_pImpl = nullptr;
};

// The window class of the layer's control host (its window text may name the
// control as "{CLSID}" or a ProgID, as dialog templates do).
AFX_API LPCWSTR AFXAPI AfxGetControlHostClass();
// The site of a host window, or null.
AFX_API COleControlSite* AFXAPI AfxGetControlSite(HWND host);
// A copy of a dialog template whose "{CLSID}" items are items of the
// layer's host class with the class text as their window text; null when
// the template has none. The caller frees it with GlobalFree.
AFX_API HGLOBAL AFXAPI AfxRewriteControlTemplate(LPCDLGTEMPLATEW dialogTemplate);

template <class... A>
HRESULT CWnd::InvokeHelper(DISPID dispid, WORD flags, VARIANT* result, A&&... args) {
  COleControlSite* site = GetControlSite();
  return AfxInvokeTyped(site ? site->m_pDispatch : nullptr, dispid, flags, result, std::forward<A>(args)...);
}

template <class T>
HRESULT CWnd::SetProperty(DISPID dispid, VARTYPE vt, const T& value) {
  COleControlSite* site = GetControlSite();
  VARIANT v;
  ::VariantInit(&v);
  AfxToVariant(v, value);
  HRESULT hr = AfxSetDispatchProperty(site ? site->m_pDispatch : nullptr, dispid, vt, v);
  ::VariantClear(&v);
  return hr;
}

// ---------------------------------------------------------------------------
// Automation objects

// Locks of the current module (an object that lives holds one).
AFX_API void AFXAPI AfxOleLockApp();
AFX_API void AFXAPI AfxOleUnlockApp();
AFX_API BOOL AFXAPI AfxOleCanExitApp();

// A holder of a class id, a run-time class and a ProgID: CreateInstance makes
// an automation object of the class. It registers nothing.
class AFX_API COleObjectFactory : public CCmdTarget {
  DECLARE_DYNAMIC(COleObjectFactory)
 public:
  COleObjectFactory(REFCLSID clsid, CRuntimeClass* runtimeClass, BOOL multiInstance, LPCWSTR progId);

  REFCLSID GetClassID() const { return m_clsid; }
  LPCWSTR GetProgID() const { return m_lpszProgID; }
  // outer must be null (no aggregation).
  HRESULT CreateInstance(LPUNKNOWN outer, REFIID iid, void** out);

  CLSID m_clsid;
  CRuntimeClass* m_pRuntimeClass;
  BOOL m_bMultiInstance;
  LPCWSTR m_lpszProgID;
};

// The application class of a regular DLL that hosts or provides controls.
class AFX_API COleControlModule : public CWinApp {
  DECLARE_DYNAMIC(COleControlModule)
 public:
  COleControlModule() = default;
  virtual BOOL InitInstance() override;
  virtual int ExitInstance() override;
};

// ---------------------------------------------------------------------------
// Pictures

class AFX_API CPictureHolder {
 public:
  LPPICTURE m_pPict = nullptr;

  CPictureHolder() = default;
  CPictureHolder(const CPictureHolder&) = delete;
  CPictureHolder& operator=(const CPictureHolder&) = delete;
  ~CPictureHolder();

  BOOL CreateEmpty();
  // With transferOwnership the picture deletes the bitmap (and palette) when it goes.
  BOOL CreateFromBitmap(HBITMAP bitmap, HPALETTE palette = nullptr, BOOL transferOwnership = FALSE);
  BOOL CreateFromBitmap(CBitmap* bitmap, CPalette* palette = nullptr, BOOL transferOwnership = TRUE);
  // PICTYPE_NONE, PICTYPE_BITMAP and so on; PICTYPE_UNINITIALIZED without a picture.
  short GetType() const;
  // The picture's IPictureDisp with a reference for the caller, or null.
  LPPICTUREDISP GetPictureDispatch() const;
  void SetPictureDispatch(LPPICTUREDISP picture);
  // Draws the whole picture into rcRender; rcWBounds bounds a metafile.
  void Render(CDC* dc, const CRect& rcRender, const CRect& rcWBounds);
};
