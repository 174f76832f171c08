// Loading the test DLLs and finding their exports; running the test programs.
#pragma once
#include <gtest/gtest.h>
#include "test_dll_api.h"
#include <ostream>

// Readable test messages for strings.
inline void PrintTo(const CString& s, std::ostream* os) { *os << '"' << CStringA(s).GetString() << '"'; }
inline void PrintTo(const CStringA& s, std::ostream* os) { *os << '"' << s.GetString() << '"'; }

// The folder of the test program, ending in a backslash.
inline CString ProgramFolder() {
  WCHAR exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  CString dir(exe);
  return dir.Left(dir.ReverseFind(L'\\') + 1);
}

// Runs command with the program folder dir as its working folder and waits
// up to a minute for its exit code.
inline void RunProgram(CString command, const CString& dir, DWORD* code) {
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(nullptr, command.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, dir, &si, &pi));
  command.ReleaseBuffer();
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
  GetExitCodeProcess(pi.hProcess, code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

struct TestDll {
  const wchar_t* file;
  const char* label;
};

inline const TestDll kExtensionDll = {L"mfc_test_ext.dll", "extension DLL"};
inline const TestDll kRegularDll = {L"mfc_test_regular.dll", "regular DLL"};

// Whether dll is the extension DLL, by its file name. Not by the address of
// the name: each unit may hold its own copy of the literal, and which copy a
// parameter's value points at depends on what the compiler folded.
inline bool IsExtensionDll(const TestDll& dll) { return wcscmp(dll.file, kExtensionDll.file) == 0; }
inline void PrintTo(const TestDll& dll, std::ostream* os) { *os << dll.label; }

// The DLL beside the test program; FreeLibrary at the end of the scope.
class LoadedDll {
 public:
  explicit LoadedDll(const TestDll& dll) : m_module(LoadLibraryW(dll.file)) {}
  ~LoadedDll() { Free(); }
  LoadedDll(const LoadedDll&) = delete;
  LoadedDll& operator=(const LoadedDll&) = delete;

  HMODULE module() const { return m_module; }
  void Free() {
    if (m_module) FreeLibrary(m_module);
    m_module = nullptr;
  }
  template <typename Fn>
  Fn Get(const char* name) const {
    return m_module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m_module, name))) : nullptr;
  }

 private:
  HMODULE m_module;
};
