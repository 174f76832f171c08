// A test extension DLL: joins the resource chain, registers a window class.
#include "test_dll_api.h"
#include "test_ids.h"

// Loading the DLL fills one static module record and links it into the resource chain, and
// unloading takes it out again. The exports run in whatever scope the caller has, so string and
// dialog lookups start from the caller's resource handle unless an export switches to this DLL's
// own.
static AFX_EXTENSION_MODULE g_module = {};

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    if (!AfxInitExtensionModule(g_module, instance)) return FALSE;
    // The pointer is not kept because the constructor links the object into the chain;
    // AfxTermExtensionModule on detach removes and deletes it.
    new CDynLinkLibrary(g_module);
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(g_module);
  }
  return TRUE;
}

static LRESULT CALLBACK ExtWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_APP) return EXT_WINDOW_ANSWER;
  return DefWindowProcW(hwnd, msg, wp, lp);
}

extern "C" __declspec(dllexport) void GrowStrings(CString& text, CStringArray* list) {
  text += L" grown by the extension";
  text.MakeUpper();
  list->SetAt(0, CString(L'x', 300));
  // The list must arrive with at least two entries, or this index is out of range.
  list->RemoveAt(1);
  for (int i = 0; i < 50; ++i) list->Add(CString(L"ext entry ") + CString(L'#', i));
}

extern "C" __declspec(dllexport) void MakeStrings(CStringArray* list, int count) {
  for (int i = 0; i < count; ++i) {
    CString s;
    // The run of letters cycles through 0 to 39 characters, so entries 0 and 40 end in a blank.
    s.Format(L"ext %d %s", i, CString(L'e', i % 40).GetString());
    list->Add(s);
  }
}

extern "C" __declspec(dllexport) BOOL LoadText(UINT id, CString& out) { return out.LoadString(id); }

extern "C" __declspec(dllexport) HINSTANCE FindDialog() {
  return AfxFindResourceHandle(MAKEINTRESOURCEW(IDD_CLASH), MAKEINTRESOURCEW(5));
}

extern "C" __declspec(dllexport) BOOL LoadOwnText(UINT id, CString& out) {
  HINSTANCE previous = AfxGetResourceHandle();
  // With this DLL's handle current, its text wins over a host string of the same id. The caller's
  // handle has to be put back before returning, or the host's later lookups would start here.
  AfxSetResourceHandle(g_module.hResource);
  BOOL ok = out.LoadString(id);
  AfxSetResourceHandle(previous);
  return ok;
}

extern "C" __declspec(dllexport) BOOL ClassExists() {
  WNDCLASSW wc;
  return GetClassInfoW(g_module.hModule, EXT_CLASS_NAME, &wc);
}

extern "C" __declspec(dllexport) BOOL RegisterExtClass() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ExtWindowProc;
  wc.hInstance = g_module.hModule;
  wc.lpszClassName = EXT_CLASS_NAME;
  return AfxRegisterClass(&wc);
}

// In the host's scope: the class belongs to the host's instance.
extern "C" __declspec(dllexport) LPCWSTR RegisterGeneratedClass(HINSTANCE* instance) {
  *instance = AfxGetInstanceHandle();
  return AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
}
