// The updater's start-up steps: window search, options file, resource
// library, error texts.
#include "UpdaterStartup.h"

#include <qz/QzClassLib.h>
#include <shlobj.h>

#include "../common/NxdUpdateIds.h"

// Finds a partner window by sending it a registered message and checking that the same id comes
// back; Windows gives programs that register the same name the same id. The ids are set during
// static initialisation and are the only state the functions share. SetLauncherDefaults and
// ReadUpdateUrl write into the caller's switches, the latter only on success. CResModule looks up
// exports in a module handle that it neither loads nor frees.
const UINT UWM_NXD = ::RegisterWindowMessageW(NXD_UWM_NXD_NAME);
const UINT UWM_NXD_END = ::RegisterWindowMessageW(NXD_UWM_NXD_END_NAME);
const UINT UWM_NXDUPDATER = ::RegisterWindowMessageW(NXD_UWM_NXDUPDATER_NAME);

namespace updater {

namespace {

struct Search {
  UINT message;
  HWND found;
};

// Returning FALSE stops the enumeration at the first match; TRUE moves on to the next window.
BOOL CALLBACK Visit(HWND window, LPARAM lParam) {
  auto* search = (Search*)lParam;
  if (!WindowAnswers(window, search->message)) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

// Overwrites whatever these four switches hold, so values parsed from a command line survive only
// if parsing comes later.
void SetLauncherDefaults(Qz_RunnerHelper& switches) {
  switches.Set(Qz_RunnerHelper::D, L"Win32");
  switches.Set(Qz_RunnerHelper::K, L"Nxd310U");
  switches.Set(Qz_RunnerHelper::L, L"true");
  switches.Set(Qz_RunnerHelper::V, L"3.1");
}

CString ProgramFolder() {
  wchar_t path[1024] = {};
  DWORD n = ::GetModuleFileNameW(nullptr, path, 1024);
  CString folder(path, (int)n);
  int cut = folder.ReverseFind(L'\\');
  return cut >= 0 ? folder.Left(cut) : CString();
}

BOOL WindowAnswers(HWND window, UINT message) {
  DWORD_PTR answer = 0;
  // A zero return means a time-out or failure. The id must match as well, because a window that
  // doesn't know the message normally answers 0.
  return ::SendMessageTimeoutW(window, message, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, 200, &answer) &&
         answer == message;
}

HWND FindAnsweringWindow(UINT message) {
  Search search{message, nullptr};
  ::EnumWindows(&Visit, (LPARAM)&search);
  return search.found;
}

BOOL ReadUpdateUrl(const CString& folder, Qz_RunnerHelper& helper, CString* failure) {
  CString path = folder + L"\\nxd_options.xml";
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(path, bytes) < 0) {
    failure->Format(L"Fail to read file %s: %hs\n", (LPCWSTR)path, bytes.GetData());
    return FALSE;
  }
  Qz_XmlDOM doc;
  if (doc.LoadXML(bytes.GetData(), bytes.GetLength()) <= 0) {
    failure->Format(L"Fail to parse xml: %s, %hs\n", (LPCWSTR)path, bytes.GetLength() ? bytes.GetData() : "");
    return FALSE;
  }
  Qz_DOMElement* info = doc.FindTagRecurs(L"update_info");
  Qz_WString url = info ? info->GetAttrStr(L"updateurl") : Qz_WString();
  // A missing element, a missing attribute and an empty value all end here, with -U unchanged.
  if (url.IsEmpty()) {
    failure->Format(L"Fail to parse xml: %s, no update URL.\n", (LPCWSTR)path);
    return FALSE;
  }
  helper.Set(Qz_RunnerHelper::U, url);
  return TRUE;
}

BOOL EnsureMakerFolder() {
  wchar_t programs[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programs))) return FALSE;
  CString folder = CString(programs) + L"\\ORVANTEK";
  return ::CreateDirectoryW(folder, nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

HMODULE LoadResourceLibrary(const CString& name) {
  CString file = name;
  file.MakeUpper();
  // Works on the upper-cased name, so "texts.dll" stays as it is and "texts" becomes "TEXTS.DLL".
  if (file.Find(L".DLL") < 0) file += L".DLL";
  HMODULE module = ::LoadLibraryW(file);
  return (UINT_PTR)module < 32 ? nullptr : module;
}

CString SystemErrorText(DWORD code) {
  wchar_t* text = nullptr;
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;
  HMODULE network = nullptr;
  // Network errors have their texts in netmsg.dll, which is searched before the system's table;
  // code 2250 looks there, code 5 doesn't.
  if (code >= 2100 && code <= 2999) {
    network = ::LoadLibraryExW(L"netmsg.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (network) flags |= FORMAT_MESSAGE_FROM_HMODULE;
  }
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in text, hence the
  // cast and the LocalFree after copying.
  DWORD n = ::FormatMessageW(flags, network, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), (LPWSTR)&text, 0,
                             nullptr);
  if (network) ::FreeLibrary(network);
  CString result = (n && text) ? CString(text) : CString(L"unknown");
  if (text) ::LocalFree(text);
  return result;
}

}  // namespace updater

FARPROC CResModule::Find(LPCWSTR name) const {
  if (!m_hModule || !name) return nullptr;
  char ansi[256] = {};
  // GetProcAddress takes only narrow names. A name that needs more than 256 bytes with its
  // terminator fails here and counts as missing.
  if (!::WideCharToMultiByte(CP_ACP, 0, name, -1, ansi, sizeof(ansi), nullptr, nullptr)) return nullptr;
  return ::GetProcAddress(m_hModule, ansi);
}

BOOL CResModule::HasFunction(LPCWSTR name) const { return Find(name) != nullptr; }

int CResModule::CallFunction(LPCWSTR name) const {
  FARPROC fn = Find(name);
  if (!fn) return 0;
  ((void(WINAPI*)())fn)();
  return 1;
}
