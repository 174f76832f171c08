// The server side of the ActiveX kit: class factories, registration in
// HKEY_CLASSES_ROOT, the module's object and lock counts, and the call log
// of the stand-in controls.
#include <qz/QzAxKit.h>

#include "QzAxUnknown.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>

namespace {

// Serves the module's control classes to COM and the registry from one table handed to Init, which
// has to run first. GetClassObject finds a class and hands out a factory, and the factory creates
// the control. Live objects and server locks are counted here, and CanUnloadNow allows unloading
// when both counts are zero. The last functions append calls to a log and turn VARIANTs into short
// typed texts and back.
HINSTANCE g_module = nullptr;
// Just the pointer is kept, so the caller's table must stay in place while the module is in use.
const QzAxClass* g_classes = nullptr;
int g_classCount = 0;
LONG g_objects = 0;
LONG g_locks = 0;

class ClassFactory : public QzAxUnknown<IClassFactory> {
 public:
  explicit ClassFactory(const QzAxClass* cls) : QzAxUnknown<IClassFactory>(IID_IClassFactory), m_class(cls) {}
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    QzAxControl* control = m_class->create();
    if (!control) return E_OUTOFMEMORY;
    // A control is born with one reference, and QueryInterface adds the client's. Dropping the
    // first leaves the client as owner, or destroys the control if the interface isn't supported.
    HRESULT hr = control->QueryInterface(iid, out);
    control->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock) InterlockedIncrement(&g_locks);
    else InterlockedDecrement(&g_locks);
    return S_OK;
  }

 private:
  const QzAxClass* m_class;
};

std::wstring GuidText(REFGUID id) {
  wchar_t text[64] = {};
  StringFromGUID2(id, text, 64);
  return text;
}

bool SetKey(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY h = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) != ERROR_SUCCESS)
    return false;
  // The size of REG_SZ data includes the terminating zero: "Apartment" has 9 characters, so 20
  // bytes are written.
  LONG r = RegSetValueExW(h, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(h);
  return r == ERROR_SUCCESS;
}

bool RegisterCoClass(const QzAxClass& c, const std::wstring& modulePath) {
  std::wstring key = L"CLSID\\" + GuidText(*c.clsid);
  // The first failed write ends the chain. The MiscStatus text has to equal the flags of
  // GetMiscStatus: 131072 + 256 + 128 + 16 + 1 = 131473.
  bool ok = SetKey(key, nullptr, c.name) && SetKey(key + L"\\InprocServer32", nullptr, modulePath) &&
            SetKey(key + L"\\InprocServer32", L"ThreadingModel", L"Apartment") &&
            SetKey(key + L"\\Control", nullptr, L"") &&
            SetKey(key + L"\\Implemented Categories\\{40FC6ED4-2438-11CF-A3DB-080036F12502}", nullptr, L"") &&
            SetKey(key + L"\\MiscStatus", nullptr, L"131473");
  if (c.progId) {
    ok = ok && SetKey(key + L"\\ProgID", nullptr, c.progId) && SetKey(c.progId, nullptr, c.name) &&
         SetKey(std::wstring(c.progId) + L"\\CLSID", nullptr, GuidText(*c.clsid));
  }
  return ok;
}

void UnregisterCoClass(const QzAxClass& c) {
  RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + GuidText(*c.clsid)).c_str());
  if (c.progId) RegDeleteTreeW(HKEY_CLASSES_ROOT, c.progId);
}

}  // namespace

namespace QzAxServer {

void Init(HINSTANCE module, const QzAxClass* classes, int count) {
  g_module = module;
  g_classes = classes;
  g_classCount = count;
}

// The name must match kWindowClass in the control's source. Windows refuses the call while a
// window of the class exists.
void Term() { UnregisterClassW(L"QzAxKitControl", g_module); }

HINSTANCE Module() { return g_module; }

void ObjectCreated() { InterlockedIncrement(&g_objects); }
void ObjectDestroyed() { InterlockedDecrement(&g_objects); }

HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (int i = 0; i < g_classCount; ++i) {
    if (*g_classes[i].clsid != clsid) continue;
    ClassFactory* factory = new ClassFactory(&g_classes[i]);
    HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CanUnloadNow() { return (g_objects == 0 && g_locks == 0) ? S_OK : S_FALSE; }

HRESULT Register(bool unregister) {
  wchar_t path[MAX_PATH] = {};
  if (!GetModuleFileNameW(g_module, path, MAX_PATH)) return E_FAIL;
  for (int i = 0; i < g_classCount; ++i) {
    if (unregister) {
      UnregisterCoClass(g_classes[i]);
    } else if (!RegisterCoClass(g_classes[i], path)) {
      return SELFREG_E_CLASS;
    }
  }
  return S_OK;
}

}  // namespace QzAxServer

// ---------------------------------------------------------------------------
// The call log and typed values

void QzAxLog(const wchar_t* format, ...) {
  wchar_t file[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"QZ_RUNTIME_LOG", file, MAX_PATH) || !file[0]) return;
  wchar_t line[2048];
  va_list args;
  va_start(args, format);
  int n = _vsnwprintf(line, 2045, format, args);
  va_end(args);
  // A negative answer means the text didn't fit and 2045 characters were stored. CR and LF bring
  // that to 2047 of 2048; no terminator is needed, because the length is passed on.
  if (n < 0) n = 2045;
  line[n++] = L'\r';
  line[n++] = L'\n';
  // Large enough: 2047 units of at most three UTF-8 bytes each make 6141.
  char bytes[8192];
  int len = WideCharToMultiByte(CP_UTF8, 0, line, n, bytes, sizeof(bytes), nullptr, nullptr);
  // With append access alone each write goes to the end of the file, so several processes can
  // share the log.
  HANDLE h = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, bytes, (DWORD)len, &written, nullptr);
  CloseHandle(h);
}

std::wstring QzAxValueText(const VARIANT& v) {
  const VARIANT* p = &v;
  if (v.vt == (VT_VARIANT | VT_BYREF) && v.pvarVal) p = v.pvarVal;
  VARIANT c;
  VariantInit(&c);
  switch (p->vt & VT_TYPEMASK) {
    case VT_EMPTY:
      return L"v:empty";
    case VT_BOOL:
      if (SUCCEEDED(VariantChangeType(&c, const_cast<VARIANT*>(p), 0, VT_BOOL))) return c.boolVal ? L"b:1" : L"b:0";
      break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return (p->vt & VT_BYREF) ? L"o:ref" : (p->punkVal ? L"o:object" : L"o:");
    case VT_BSTR:
      if (SUCCEEDED(VariantChangeType(&c, const_cast<VARIANT*>(p), 0, VT_BSTR))) {
        std::wstring s = L"s:" + std::wstring(c.bstrVal ? c.bstrVal : L"");
        VariantClear(&c);
        return s;
      }
      break;
    default:
      // Other types become whole numbers where they convert, so a double of 2.6 gives i:3. The
      // rest end as v: and the type number.
      if (SUCCEEDED(VariantChangeType(&c, const_cast<VARIANT*>(p), 0, VT_I4))) return L"i:" + std::to_wstring(c.lVal);
      break;
  }
  return L"v:" + std::to_wstring((int)p->vt);
}

// Reads the i:, b: and s: forms that QzAxValueText writes; other prefixes answer false and leave
// out empty. The caller clears out, which may own a string.
bool QzAxParseValue(const std::wstring& text, VARIANT* out) {
  VariantInit(out);
  if (text.size() < 2 || text[1] != L':') return false;
  std::wstring rest = text.substr(2);
  switch (text[0]) {
    case L'i':
      out->vt = VT_I4;
      // Base 0 takes the radix from the prefix: i:16 and i:0x10 both give 16, and i:010 gives 8.
      out->lVal = (long)wcstoll(rest.c_str(), nullptr, 0);
      return true;
    case L'b':
      out->vt = VT_BOOL;
      out->boolVal = (rest == L"1" || rest == L"true") ? VARIANT_TRUE : VARIANT_FALSE;
      return true;
    case L's':
      out->vt = VT_BSTR;
      out->bstrVal = SysAllocString(rest.c_str());
      return true;
  }
  return false;
}
