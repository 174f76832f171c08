// Helpers of the designer's tests (the model's, the rooms' and the program's).
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CrashReport.h"

namespace shelltest {

// The texts of the tool-tip window a dialog owns, in the order its tools
// were added (none without one).
inline std::vector<std::wstring> ButtonTips(HWND dialog) {
  struct Search {
    HWND owner;
    HWND found;
  } search = {dialog, nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), [](HWND window, LPARAM data) -> BOOL {
    Search* s = (Search*)data;
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (_wcsicmp(name, TOOLTIPS_CLASSW) != 0 || ::GetWindow(window, GW_OWNER) != s->owner) return TRUE;
    s->found = window;
    return FALSE;
  }, (LPARAM)&search);
  std::vector<std::wstring> texts;
  int count = search.found ? (int)::SendMessageW(search.found, TTM_GETTOOLCOUNT, 0, 0) : 0;
  for (int i = 0; i < count; ++i) {
    wchar_t text[128] = {};
    TTTOOLINFOW tool = {sizeof(tool)};
    tool.lpszText = text;
    ::SendMessageW(search.found, TTM_ENUMTOOLSW, i, (LPARAM)&tool);
    texts.push_back(text);
  }
  return texts;
}

// A push button that shows an icon.
inline bool ShowsIcon(HWND dialog, int id) {
  HWND button = ::GetDlgItem(dialog, id);
  return button && (::GetWindowLongPtrW(button, GWL_STYLE) & BS_ICON) &&
         ::SendMessageW(button, BM_GETIMAGE, IMAGE_ICON, 0) != 0;
}

// A fresh folder under the temporary folder, removed with its contents.
class TempFolder {
 public:
  explicit TempFolder(const wchar_t* name) {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    path_ = std::filesystem::path(tmp) / (std::wstring(name) + L"_" + std::to_wstring(GetCurrentProcessId()));
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::wstring str() const { return path_.wstring(); }
  std::filesystem::path path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs a command line and waits for it (at most timeoutMs, then it is
// ended); its exit code, or 9999 when it did not start.
inline DWORD RunProgram(std::wstring cmd, DWORD timeoutMs = 60000) {
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 9999;
  DWORD code = 9998;
  if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  else TerminateProcess(pi.hProcess, 9997);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

// The folder of the running test program (the program folder's tests\).
inline std::filesystem::path TestProgramFolder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).parent_path();
}

// ExceptionMode of the crash report's settings key: removed while the guard
// lives, and set by Set.
struct ExceptionModeGuard {
  ExceptionModeGuard() { Clear(); }
  ~ExceptionModeGuard() { Clear(); }
  void Clear() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kRuntimeSettingsKey, L"ExceptionMode"); }
  void Set(DWORD mode) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kRuntimeSettingsKey, L"ExceptionMode", REG_DWORD, &mode, sizeof mode);
  }
};

inline std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes the file whole, making its folder when missing.
inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Makes the file that long without writing its bytes (it stays sparse).
// False where the file system holds no file that long.
inline bool ExtendSparse(const std::filesystem::path& p, unsigned long long length) {
  std::error_code failed;
  std::filesystem::resize_file(p, length, failed);
  return !failed;
}

// A second program's read-only view of a file, as an indexer or a viewer
// keeps one: while it lasts the file cannot be cut shorter, so a rewrite
// with shorter bytes fails half-way.
class MappedView {
 public:
  explicit MappedView(const std::filesystem::path& p) {
    file_ = CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file_ != INVALID_HANDLE_VALUE) map_ = CreateFileMappingW(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (map_) view_ = MapViewOfFile(map_, FILE_MAP_READ, 0, 0, 0);
  }
  ~MappedView() {
    if (view_) UnmapViewOfFile(view_);
    if (map_) CloseHandle(map_);
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;
  bool ok() const { return view_ != nullptr; }

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  HANDLE map_ = nullptr;
  void* view_ = nullptr;
};

}  // namespace shelltest
