// A test regular DLL: its own module record and resources, entered with
// AFX_MANAGE_STATE in every export.
#include "test_dll_api.h"
#include "test_ids.h"

extern "C" __declspec(dllexport) void GrowStrings(CString& text, CStringArray* list) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  text.Insert(0, L"regular: ");
  text.Replace(L"a", L"AAAA");
  list->SetAt(0, CString(L'r', 500));
  list->RemoveAt(1);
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
