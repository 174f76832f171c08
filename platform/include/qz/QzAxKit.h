// QzAxKit: the small ActiveX kit that the platform layer's stand-in controls
// are built on. A control derives from QzAxControl, names its dispatch
// members in a table and answers calls in OnInvoke; the kit implements the
// embedding, in-place activation, drawing, persistence (created new, nothing
// saved), ambient properties, class information and one outgoing
// dispinterface with its connection point. A module exports the server
// entry points through QzAxServer.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <olectl.h>
#include <ocidl.h>

#include <string>
#include <vector>

// One name of a dispatch member. GetIDsOfNames finds names without regard to
// case; several names may share one DISPID.
struct QzAxMember {
  const wchar_t* name;
  DISPID dispid;
};

// The arguments of a call in natural order (the first argument first; a
// property put's value is the last one). Conversions follow VariantChangeType;
// a missing or unconvertible argument gives the default.
class QzAxArgs {
 public:
  explicit QzAxArgs(const DISPPARAMS* params);
  int Count() const { return (int)m_args.size(); }
  // The argument itself (by-reference arguments keep their reference); null when missing.
  VARIANT* At(int i) const;
  long Long(int i, long def = 0) const;
  bool Bool(int i, bool def = false) const;
  std::wstring Text(int i, const wchar_t* def = L"") const;

 private:
  std::vector<VARIANT*> m_args;
};

// Appends one line to the file named by the environment variable
// QZ_RUNTIME_LOG (UTF-8, CRLF); nothing when it is not set. Lines of several
// processes may interleave but never mix.
void QzAxLog(const wchar_t* format, ...);
// "s:text", "i:12", "b:1", "o:" (null object) or "v:<type>": the typed form
// of a value as the call log and the test scripts write it.
std::wstring QzAxValueText(const VARIANT& v);
// Reads a typed value ("i:123", "s:text", "b:1"); false for another form.
bool QzAxParseValue(const std::wstring& text, VARIANT* out);

class QzAxConnectionPoint;

class QzAxControl : public IOleObject,
                    public IOleInPlaceObject,
                    public IOleInPlaceActiveObject,
                    public IViewObject2,
                    public IPersistStreamInit,
                    public IOleControl,
                    public IDispatch,
                    public IProvideClassInfo2,
                    public IConnectionPointContainer {
 public:
  // members: the dispatch table (count entries); eventsIid: the outgoing
  // dispinterface fired through FireEvent.
  QzAxControl(REFCLSID clsid, REFIID eventsIid, const QzAxMember* members, int count);
  QzAxControl(const QzAxControl&) = delete;
  QzAxControl& operator=(const QzAxControl&) = delete;

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override;
  STDMETHODIMP GetClientSite(IOleClientSite** site) override;
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP Close(DWORD saveOption) override;
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT pos) override;
  STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return OLEOBJ_E_NOVERBS; }
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* clsid) override;
  STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return OLE_S_USEREG; }
  STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override;
  STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override;
  STDMETHODIMP Advise(IAdviseSink*, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD) override { return S_OK; }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
  STDMETHODIMP GetWindow(HWND* window) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP InPlaceDeactivate() override;
  STDMETHODIMP UIDeactivate() override { return S_OK; }
  STDMETHODIMP SetObjectRects(LPCRECT pos, LPCRECT clip) override;
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

  // IViewObject2
  STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                    BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override;
  STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return S_FALSE; }
  STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
  STDMETHODIMP GetAdvise(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
  STDMETHODIMP GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override;

  // IPersistStreamInit
  STDMETHODIMP GetClassID(CLSID* clsid) override;
  STDMETHODIMP IsDirty() override { return S_FALSE; }
  STDMETHODIMP Load(LPSTREAM) override;
  STDMETHODIMP Save(LPSTREAM, BOOL) override { return S_OK; }
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
  STDMETHODIMP InitNew() override;

  // IOleControl
  STDMETHODIMP GetControlInfo(CONTROLINFO* info) override;
  STDMETHODIMP OnMnemonic(LPMSG) override { return S_OK; }
  STDMETHODIMP OnAmbientPropertyChange(DISPID dispid) override;
  STDMETHODIMP FreezeEvents(BOOL freeze) override;

  // IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* excep, UINT* argErr) override;

  // IProvideClassInfo2: the default source is the outgoing dispinterface.
  STDMETHODIMP GetClassInfo(ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetGUID(DWORD kind, GUID* guid) override;

  // IConnectionPointContainer: one point, the outgoing dispinterface.
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

 protected:
  virtual ~QzAxControl();

  // One call of a member of the table (flags: DISPATCH_METHOD,
  // DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT). An error text in *error
  // becomes the caller's exception record.
  virtual HRESULT OnInvoke(DISPID dispid, WORD flags, const QzAxArgs& args, VARIANT* result,
                           std::wstring* error) = 0;
  // The client site was set (ambient properties can be read now).
  virtual void OnSiteSet() {}
  virtual void OnAmbientChanged(DISPID) {}
  // Paints the control; the default fills with the ambient back colour.
  virtual void OnDraw(HDC dc, const RECT& r);

  // Fires an event of the outgoing dispinterface to every sink; args in
  // natural order (by-reference arguments come back as the sinks left them).
  // Answers the number of sinks that took it; none while events are frozen.
  int FireEvent(DISPID dispid, VARIANT* args, int count);
  // An ambient property of the client site; false when there is none.
  bool GetAmbient(DISPID dispid, VARIANT* out) const;
  HWND ControlWindow() const { return m_window; }
  bool IsInitialised() const { return m_initialised; }

 private:
  friend class QzAxConnectionPoint;
  static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  HRESULT ActivateInPlace(IOleClientSite* site, HWND parent, LPCRECT pos);

  LONG m_refs;
  CLSID m_clsid;
  IID m_eventsIid;
  const QzAxMember* m_members;
  int m_memberCount;
  IOleClientSite* m_site;
  IOleInPlaceSite* m_inPlaceSite;
  HWND m_window;
  SIZEL m_extent;
  bool m_initialised;
  int m_freeze;
  QzAxConnectionPoint* m_point;
};

// ---------------------------------------------------------------------------
// The server side of a control module (an .ocx).

struct QzAxClass {
  const CLSID* clsid;
  const wchar_t* progId;
  const wchar_t* name;
  QzAxControl* (*create)();
};

namespace QzAxServer {
// The module's classes; call once from DllMain at process attach.
void Init(HINSTANCE module, const QzAxClass* classes, int count);
// Unregisters the kit's window class at process detach.
void Term();
HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out);
HRESULT CanUnloadNow();
// Writes (or removes) HKEY_CLASSES_ROOT\CLSID\{...} with InprocServer32
// (apartment threaded), ProgID and Control, and HKEY_CLASSES_ROOT\<ProgID>.
HRESULT Register(bool unregister);
// Live objects and server locks of the module.
void ObjectCreated();
void ObjectDestroyed();
HINSTANCE Module();
}  // namespace QzAxServer

// Defines DllMain and the four server entry points of a control module from
// its class table; the module lists them in QzAxServer.def (add
// QZAX_SERVER_DEF to its sources).
#define QZAX_DEFINE_SERVER(classes)                                                      \
  BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {                       \
    if (reason == DLL_PROCESS_ATTACH) {                                                 \
      DisableThreadLibraryCalls(instance);                                              \
      QzAxServer::Init(instance, classes, (int)(sizeof(classes) / sizeof(classes[0])));  \
    } else if (reason == DLL_PROCESS_DETACH) {                                          \
      QzAxServer::Term();                                                               \
    }                                                                                   \
    return TRUE;                                                                        \
  }                                                                                     \
  STDAPI DllGetClassObject(REFCLSID c, REFIID i, void** o) {                            \
    return QzAxServer::GetClassObject(c, i, o);                                         \
  }                                                                                     \
  STDAPI DllCanUnloadNow() { return QzAxServer::CanUnloadNow(); }                       \
  STDAPI DllRegisterServer() { return QzAxServer::Register(false); }                    \
  STDAPI DllUnregisterServer() { return QzAxServer::Register(true); }
