// A plug-in made of the adaptor base, for the host's and the designer's
// tests: its system name and whether its tool counts as installed come from
// the build; its checked-out files from a file beside it.
#include "NxdScmAdp.h"

const wchar_t* ScmTempFilesFolderName() { return L"TestTempFiles"; }

NXDSCM_EXPORT int IsSCMEnvironment(CString* name) {
  if (name) *name = TEST_SYSTEM_NAME;
  return TEST_INSTALLED;
}

namespace {

// The folder of this module, with a trailing backslash.
CString ModuleFolder() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ModuleFolder), &self);
  wchar_t path[MAX_PATH] = {0};
  GetModuleFileNameW(self, path, MAX_PATH);
  CString folder(path);
  return folder.Left(folder.ReverseFind(L'\\') + 1);
}

// Checked-out files are the lines of "checked_out.txt" beside the module
// (UTF-16, one path a line); a check-in then appends its files to
// "checked_in.txt". Without that file both answer as the base does.
class TestAdaptor : public CNxdScmAdp {
 public:
  int GetCheckedOutFiles(CStringArray* paths) override {
    HANDLE f = CreateFileW(ModuleFolder() + L"checked_out.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return SCM_NOT_SUPPORTED;
    wchar_t text[8192] = {0};
    DWORD got = 0;
    ReadFile(f, text, sizeof(text) - sizeof(wchar_t), &got, nullptr);
    CloseHandle(f);
    paths->RemoveAll();
    CString all(text);
    for (int start = 0;;) {
      CString line = all.Tokenize(L"\r\n", start);
      if (start < 0) break;
      if (!line.IsEmpty()) paths->Add(line);
    }
    return paths->GetSize() ? SCM_DONE : SCM_NOT_SUPPORTED;
  }
  int CheckIn(CStringArray* paths, CString* message, int useCq, int onlyUser) override {
    if (GetFileAttributesW(ModuleFolder() + L"checked_out.txt") == INVALID_FILE_ATTRIBUTES)
      return CNxdScmAdp::CheckIn(paths, message, useCq, onlyUser);
    HANDLE f = CreateFileW(ModuleFolder() + L"checked_in.txt", FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return SCM_FAILED;
    for (INT_PTR i = 0; i < paths->GetSize(); ++i) {
      CString line = (*paths)[i] + L"\r\n";
      DWORD done = 0;
      WriteFile(f, (LPCWSTR)line, line.GetLength() * sizeof(wchar_t), &done, nullptr);
    }
    CloseHandle(f);
    if (message) *message = L"Checked in.";
    return SCM_DONE;
  }
};

}  // namespace

NXDSCM_EXPORT CNxdScmAdp* CreateAdaptor(const wchar_t* systemName) {
  if (!systemName || _wcsicmp(systemName, L"TestSCM") != 0) return nullptr;
  return new TestAdaptor();
}

NXDSCM_EXPORT void FreeAdaptor(CNxdScmAdp* adaptor) { delete adaptor; }

NXDSCM_EXPORT int GetAdaptorVersion() { return 3201; }
