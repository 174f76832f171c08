// What the stand-in automation servers share: objects whose members are
// reached by name only (IDispatch), the ids handed out per name, failures
// raised as automation exceptions with an error text, an enumerator of
// objects, and the call log in the stand-ins' folder (QZ_STANDIN_DIR).
#pragma once
#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

namespace fakeauto {

class CFakeDispatch : public IDispatch {
 public:
  CFakeDispatch() = default;
  virtual ~CFakeDispatch() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&m_refs); }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argError) override;

 protected:
  // The member named (lower case; "_newenum" for the enumerator), with its
  // arguments in their written order (a property put's value last).
  // DISP_E_MEMBERNOTFOUND for a name the object does not have.
  virtual HRESULT Member(const std::wstring& name, WORD flags, const std::vector<VARIANT*>& args, VARIANT* result) = 0;
  // Records text as the failure of the running call; answers code.
  HRESULT Fail(const std::wstring& text, HRESULT code = E_FAIL);

 private:
  LONG m_refs = 1;
  std::wstring m_failure;
};

// An enumerator over objects (each held once).
class CFakeEnum : public IEnumVARIANT {
 public:
  explicit CFakeEnum(std::vector<IDispatch*> items) : m_items(std::move(items)) {}
  virtual ~CFakeEnum();
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&m_refs); }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* out, ULONG* fetched) override;
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override;

 private:
  LONG m_refs = 1;
  std::vector<IDispatch*> m_items;
  size_t m_next = 0;
};

// Gives the names their ids before any client asks (the ids follow from
// the names; a server whose clients keep ids across its runs names its
// members at start, so that ids never asked in this run are known).
void KnownMemberNames(const std::vector<const wchar_t*>& names);

// Arguments and results.
std::wstring ArgText(const VARIANT* v);
long ArgLong(const VARIANT* v, long otherwise = 0);
bool ArgBool(const VARIANT* v);
bool ArgMissing(const VARIANT* v);
// Replaces the text a VT_BSTR|VT_BYREF argument points at (others are left).
void SetByRefText(VARIANT* v, const std::wstring& text);
void ResultText(VARIANT* result, const std::wstring& text);
void ResultLong(VARIANT* result, long value);
void ResultBool(VARIANT* result, bool value);
void ResultDate(VARIANT* result, double date);
// Hands the object over (its reference goes to the result).
void ResultObject(VARIANT* result, IDispatch* object);

// Appends one line to QZ_STANDIN_DIR\<file> (UTF-8); nothing when unset.
void LogLine(const wchar_t* file, const std::wstring& line);

// The registry entries of an in-process server: CLSID\{clsid} with its
// InprocServer32 (this module, apartment threading) and the ProgID (when
// given) pointing at it. 0 written, else the error.
HRESULT RegisterServer(HMODULE module, REFCLSID clsid, const wchar_t* progId, const wchar_t* description);
HRESULT UnregisterServer(REFCLSID clsid, const wchar_t* progId);

// A class factory that makes objects with create.
class CFakeFactory : public IClassFactory {
 public:
  explicit CFakeFactory(IDispatch* (*create)()) : m_create(create) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  IDispatch* (*m_create)();
};

}  // namespace fakeauto

// The DllMain and the four exports of an in-process stand-in server of the
// one class clsid, whose objects create makes; progId may be null.
#define FAKEAUTO_INPROC_SERVER(clsid, create, progId, description)                                         \
  namespace {                                                                                            \
  HMODULE g_serverModule = nullptr;                                                                      \
  fakeauto::CFakeFactory g_serverFactory(create);                                                        \
  }                                                                                                      \
  extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {                             \
    if (reason == DLL_PROCESS_ATTACH) {                                                                  \
      g_serverModule = instance;                                                                         \
      DisableThreadLibraryCalls(instance);                                                               \
    }                                                                                                    \
    return TRUE;                                                                                         \
  }                                                                                                      \
  extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID wanted, REFIID iid, void** out) { \
    if (wanted != (clsid)) return CLASS_E_CLASSNOTAVAILABLE;                                             \
    return g_serverFactory.QueryInterface(iid, out);                                                     \
  }                                                                                                      \
  extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return S_FALSE; }                  \
  extern "C" __declspec(dllexport) HRESULT WINAPI DllRegisterServer() {                                  \
    return fakeauto::RegisterServer(g_serverModule, (clsid), (progId), (description));                   \
  }                                                                                                      \
  extern "C" __declspec(dllexport) HRESULT WINAPI DllUnregisterServer() {                                \
    return fakeauto::UnregisterServer((clsid), (progId));                                                \
  }
