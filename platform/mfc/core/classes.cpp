// Window classes registered through the layer, recorded per module so that a
// module's unload unregisters them.
#include "layer_internal.h"

#include <string>
#include <vector>

namespace {

struct ClassRecord {
  std::wstring name;
  HINSTANCE instance;
  HMODULE procModule;  // the module that holds the window procedure
  HMODULE registrar;   // the module whose code asked for the class
};

std::vector<ClassRecord*>& Classes() {
  static std::vector<ClassRecord*> classes;
  return classes;
}

HMODULE ModuleOfAddress(const void* p) {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     static_cast<LPCWSTR>(p), &module);
  return module;
}

bool SameName(const std::wstring& a, LPCWSTR b) { return CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL; }

// Caller holds the lock.
ClassRecord* Find(LPCWSTR name, HINSTANCE instance) {
  for (ClassRecord* r : Classes())
    if (r->instance == instance && SameName(r->name, name)) return r;
  return nullptr;
}

ClassRecord* Record(LPCWSTR name, HINSTANCE instance, WNDPROC proc, HMODULE registrar) {
  ClassRecord* r = Find(name, instance);
  if (r) return r;
  r = new (std::nothrow)
      ClassRecord{name, instance, ModuleOfAddress(reinterpret_cast<const void*>(proc)), registrar};
  if (r) Classes().push_back(r);
  return r;
}

}  // namespace

BOOL AFXAPI AfxRegisterClassFor(HMODULE registrar, WNDCLASSW* wndClass) {
  if (!wndClass || !wndClass->lpszClassName) {
    AfxThrowInvalidArgException();
    return FALSE;
  }
  if (IS_INTRESOURCE(wndClass->lpszClassName)) return RegisterClassW(wndClass) != 0;
  HINSTANCE instance = wndClass->hInstance ? wndClass->hInstance : GetModuleHandleW(nullptr);
  afxcore::Lock lock;
  WNDCLASSW existing;
  if (GetClassInfoW(instance, wndClass->lpszClassName, &existing)) {
    // Already there: a class this layer registered for the instance, or a
    // system class. Neither needs registering again.
    return TRUE;
  }
  WNDCLASSW wc = *wndClass;
  wc.hInstance = instance;
  if (!RegisterClassW(&wc)) return FALSE;
  Record(wc.lpszClassName, instance, wc.lpfnWndProc, registrar);
  return TRUE;
}

LPCWSTR AFXAPI AfxRegisterWndClassFor(HMODULE registrar, UINT classStyle, HCURSOR cursor, HBRUSH background,
                                      HICON icon) {
  HINSTANCE instance = AfxGetInstanceHandle();
  // A module other than the instance (an extension module in its host's
  // scope) gets classes of its own: they go when it is unloaded, while the
  // host's class of the same attributes stays.
  WCHAR name[128];
  WCHAR owner[24] = L"";
  if (registrar && registrar != instance) _snwprintf(owner, 24, L"%p:", (void*)registrar);
  owner[23] = 0;
  if (!cursor && !background && !icon)
    _snwprintf(name, 128, L"Afx:%p:%s%x", (void*)instance, owner, classStyle);
  else
    _snwprintf(name, 128, L"Afx:%p:%s%x:%p:%p:%p", (void*)instance, owner, classStyle, (void*)cursor,
               (void*)background, (void*)icon);
  name[127] = 0;
  afxcore::Lock lock;
  if (ClassRecord* r = Find(name, instance)) {
    WNDCLASSW existing;
    if (GetClassInfoW(instance, r->name.c_str(), &existing)) return r->name.c_str();
  }
  WNDCLASSW wc = {};
  wc.style = classStyle;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.hIcon = icon;
  wc.lpszClassName = name;
  WNDCLASSW existing;
  if (!GetClassInfoW(instance, name, &existing) && !RegisterClassW(&wc)) {
    AfxThrowResourceException();
    return nullptr;
  }
  ClassRecord* r = Record(name, instance, nullptr, registrar);
  if (!r) {
    AfxThrowMemoryException();
    return nullptr;
  }
  return r->name.c_str();
}

int AFXAPI AfxUnregisterModuleClasses(HMODULE module) {
  if (!module) return 0;
  afxcore::Lock lock;
  int count = 0;
  std::vector<ClassRecord*>& classes = Classes();
  for (size_t i = 0; i < classes.size();) {
    ClassRecord* r = classes[i];
    if (r->instance == module || r->procModule == module || r->registrar == module) {
      if (UnregisterClassW(r->name.c_str(), r->instance)) ++count;
      else AfxTrace(L"MfcLayer: window class \"%s\" could not be unregistered (%lu)\n", r->name.c_str(), GetLastError());
      delete r;
      classes.erase(classes.begin() + (ptrdiff_t)i);
    } else {
      ++i;
    }
  }
  return count;
}

BOOL AFXAPI AfxIsClassRecorded(LPCWSTR name, HINSTANCE instance) {
  afxcore::Lock lock;
  return Find(name, instance) != nullptr;
}
