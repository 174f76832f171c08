// A test regular DLL: its own module record and resources, entered with
// AFX_MANAGE_STATE in every export.
#include "test_dll_api.h"
#include "test_ids.h"

// Every export first switches to this DLL's module state, so resource lookups, the instance handle
// and class registration use the DLL's own record until the call returns. Except for the two that
// hand out the state and the resource handle, the exports match those of the extension DLL in name
// and signature, which lets one test drive either DLL.
extern "C" __declspec(dllexport) void GrowStrings(CString& text, CStringArray* list) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  text.Insert(0, L"regular: ");
  // The prefix is already in place, so its own "a" is replaced too: "regular: a value" becomes
  // "regulAAAAr: AAAA vAAAAlue".
  text.Replace(L"a", L"AAAA");
  list->SetAt(0, CString(L'r', 500));
  list->RemoveAt(1);
  // Inserting at 0 reverses the order. The entry with 49 stars ends up first, and the long string
  // set above moves to index 50.
  for (int i = 0; i < 50; ++i) list->InsertAt(0, CString(L"regular entry ") + CString(L'*', i));
}

extern "C" __declspec(dllexport) void MakeStrings(CStringArray* list, int count) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  for (int i = 0; i < count; ++i) {
    CString s;
    s.Format(L"regular %d %s", i, CString(L'g', i % 40).GetString());
    list->Add(s);
  }
}

extern "C" __declspec(dllexport) BOOL LoadText(UINT id, CString& out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return out.LoadString(id);
}

extern "C" __declspec(dllexport) HINSTANCE FindDialog() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxFindResourceHandle(MAKEINTRESOURCEW(IDD_CLASH), MAKEINTRESOURCEW(5));
}

extern "C" __declspec(dllexport) AFX_MODULE_STATE* ModuleState() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxGetModuleState();
}

extern "C" __declspec(dllexport) HINSTANCE ResourceHandle() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxGetResourceHandle();
}

static LRESULT CALLBACK RegularWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_APP) return EXT_WINDOW_ANSWER;
  return DefWindowProcW(hwnd, msg, wp, lp);
}

extern "C" __declspec(dllexport) BOOL ClassExists() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  WNDCLASSW wc;
  return GetClassInfoW(AfxGetInstanceHandle(), EXT_CLASS_NAME, &wc);
}

extern "C" __declspec(dllexport) BOOL RegisterExtClass() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  WNDCLASSW wc = {};
  wc.lpfnWndProc = RegularWindowProc;
  // Read after the switch. In the caller's scope this would be the caller's instance, and the
  // class would belong to the wrong module.
  wc.hInstance = AfxGetInstanceHandle();
  wc.lpszClassName = EXT_CLASS_NAME;
  return AfxRegisterClass(&wc);
}

extern "C" __declspec(dllexport) LPCWSTR RegisterGeneratedClass(HINSTANCE* instance) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  *instance = AfxGetInstanceHandle();
  return AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
}
