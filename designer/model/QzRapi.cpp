// The remote API binding.
#include "QzRapi.h"

#include <string>

namespace {

// The library's functions, resolved by name; each may be missing.
enum RapiFunction {
  fnInitEx, fnUninit, fnGetLastError, fnCreateDirectory, fnGetFileAttributes, fnSetFileAttributes, fnCopyFile,
  fnDeleteFile, fnCreateFile, fnWriteFile, fnReadFile, fnGetFileSize, fnCloseHandle, fnFindFirstFile,
  fnFindNextFile, fnFindClose, fnCreateProcess, fnCreateShortcut, fnGetSystemInfo, fnGetSpecialFolderPath,
  fnGetTempPath, fnRegCreateKeyEx, fnRegOpenKeyEx, fnRegCloseKey, fnRegQueryValueEx, fnRegQueryInfoKey,
  fnRegSetValueEx, fnRegDeleteValue, fnRegDeleteKey, fnRegEnumValue, fnRegEnumKeyEx, fnCount
};
// The order must match RapiFunction entry for entry, because RapiLoad stores the address of
// kNames[i] in fn[i]. A name added here needs its enumerator at the same position, before fnCount,
// which sizes both arrays. A name left out at the end would still compile and leave a null entry.
const char* const kNames[fnCount] = {
    "CeRapiInitEx", "CeRapiUninit", "CeGetLastError", "CeCreateDirectory", "CeGetFileAttributes",
    "CeSetFileAttributes", "CeCopyFile", "CeDeleteFile", "CeCreateFile", "CeWriteFile", "CeReadFile",
    "CeGetFileSize", "CeCloseHandle", "CeFindFirstFile", "CeFindNextFile", "CeFindClose", "CeCreateProcess",
    "CeSHCreateShortcut", "CeGetSystemInfo", "CeGetSpecialFolderPath", "CeGetTempPath", "CeRegCreateKeyEx",
    "CeRegOpenKeyEx", "CeRegCloseKey", "CeRegQueryValueEx", "CeRegQueryInfoKey", "CeRegSetValueEx",
    "CeRegDeleteValue", "CeRegDeleteKey", "CeRegEnumValue", "CeRegEnumKeyEx"};

// These signatures and the WINAPI convention have to agree with the library's exports: the
// addresses come in untyped and the cast in Function checks nothing.
typedef HRESULT(WINAPI* InitExFn)(QzRapiInit*);
typedef HRESULT(WINAPI* UninitFn)();
typedef DWORD(WINAPI* GetLastErrorFn)();
typedef DWORD(WINAPI* SpecialFolderFn)(int, DWORD, LPWSTR);
typedef LONG(WINAPI* RegCreateFn)(HKEY, LPCWSTR, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY,
                                  LPDWORD);
typedef LONG(WINAPI* RegOpenFn)(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY);
typedef LONG(WINAPI* RegCloseFn)(HKEY);
typedef LONG(WINAPI* RegQueryFn)(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
typedef LONG(WINAPI* RegSetFn)(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD);

// Process-wide, used from the user-interface thread only.
struct Binding {
  // Stays loaded once set, since the addresses in fn are valid only while the library is.
  HMODULE library = nullptr;
  // Separates "not yet tried" from "tried and failed", as library is null in both cases.
  bool tried = false;
  int connections = 0;
  // Zero means that the binding itself has nothing to report, and RapiLastError then asks the
  // device.
  DWORD error = 0;
  FARPROC fn[fnCount] = {};
} g_rapi;

// Null when the library is not loaded or lacks the export, so the result is tested before each
// call. F must be the typedef that belongs to f.
template <class F>
F Function(RapiFunction f) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(g_rapi.fn[f]));
}

// Runs call inside a connection of its own: 1167 when none can be made,
// missingResult with error 1 when the function is missing.
template <class F, class R, class Call>
R Wrapped(RapiFunction f, R notConnected, R missingResult, Call call) {
  // Cleared first, so that an earlier binding error does not hide the device's own error for this
  // call.
  g_rapi.error = 0;
  // With a key held open the count goes 1, 2, 1 and the running session is reused; from 0 it goes
  // 0, 1, 0 and a whole session is started and ended for this one call.
  if (!RapiConnect()) {
    g_rapi.error = ERROR_DEVICE_NOT_CONNECTED;
    return notConnected;
  }
  R result = missingResult;
  if (F fn = Function<F>(f)) {
    result = call(fn);
  } else {
    g_rapi.error = 1;
  }
  // Reached for a missing function too, so each successful RapiConnect above is matched by one
  // release.
  RapiRelease();
  return result;
}

}  // namespace

int RapiLoad() {
  // The first outcome is final: after a failed load later calls answer 0 without trying again.
  if (g_rapi.tried) return g_rapi.library != nullptr;
  g_rapi.tried = true;
  wchar_t folder[MAX_PATH] = {};
  UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  std::wstring path(folder, n);
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  path += L"rapi.dll";
  // With a full path, this flag makes Windows look for the library's own dependencies in the
  // library's folder first instead of the program's.
  g_rapi.library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!g_rapi.library) {
    g_rapi.error = ERROR_DEVICE_NOT_CONNECTED;
    return 0;
  }
  // An export that is not found leaves a null entry and does not fail the load; the call that
  // needs it reports error 1.
  for (int i = 0; i < fnCount; ++i) g_rapi.fn[i] = GetProcAddress(g_rapi.library, kNames[i]);
  return 1;
}

int RapiConnect() {
  if (!RapiLoad()) {
    g_rapi.error = ERROR_DEVICE_NOT_CONNECTED;
    return 0;
  }
  // Only the first connection talks to the device; nested ones just count and must each be
  // released.
  if (g_rapi.connections > 0) {
    ++g_rapi.connections;
    return 1;
  }
  InitExFn init = Function<InitExFn>(fnInitEx);
  if (!init) {
    g_rapi.error = 1;
    return 0;
  }
  // The result starts as E_FAIL, so a signalled event counts as a connection only if the library
  // has also written a success code.
  QzRapiInit record = {sizeof(QzRapiInit), nullptr, E_FAIL};
  g_rapi.error = ERROR_DEVICE_NOT_CONNECTED;  // until the device answers
  if (FAILED(init(&record))) return 0;
  // CeRapiInitEx returns before the connection is made and signals the event later, so this blocks
  // the calling thread for up to kRapiConnectTimeoutMs. Without an event the attempt is treated as
  // failed.
  DWORD waited = record.heRapiInit ? WaitForSingleObject(record.heRapiInit, kRapiConnectTimeoutMs) : WAIT_FAILED;
  if (waited == WAIT_OBJECT_0 && SUCCEEDED(record.hrRapiInit)) {
    g_rapi.error = 0;
    g_rapi.connections = 1;
    return 1;
  }
  // A device that did not answer, or refused: the attempt is given up.
  if (UninitFn uninit = Function<UninitFn>(fnUninit)) uninit();
  return 0;
}

int RapiRelease() {
  if (g_rapi.connections <= 0) return 0;
  // With two connections the first release answers 1 and leaves the session running; the second
  // goes on to end it. The count is already 0 before the uninit call, so even if that fails the
  // next RapiConnect starts anew.
  if (--g_rapi.connections > 0) return 1;
  UninitFn uninit = Function<UninitFn>(fnUninit);
  return uninit ? SUCCEEDED(uninit()) : 0;
}

DWORD RapiLastError() {
  if (g_rapi.error) return g_rapi.error;
  if (!RapiConnect()) return ERROR_DEVICE_NOT_CONNECTED;
  GetLastErrorFn last = Function<GetLastErrorFn>(fnGetLastError);
  DWORD error = last ? last() : 1;
  RapiRelease();
  return error;
}

int RapiConnectionCount() { return g_rapi.connections; }

DWORD RapiGetSpecialFolderPath(int folder, DWORD length, LPWSTR buffer) {
  // R is named explicitly because the two fallback arguments have different integer types, from
  // which it could not be deduced.
  return Wrapped<SpecialFolderFn, DWORD>(fnGetSpecialFolderPath, ERROR_DEVICE_NOT_CONNECTED, 0,
                                         [&](SpecialFolderFn fn) { return fn(folder, length, buffer); });
}

// A missing function gives 1, which differs from ERROR_SUCCESS, so callers need only one test. The
// new key outlives this call's own connection, so a caller that keeps it must hold a connection
// around it, as Qz_RegistryCe::Open does.
LONG RapiRegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
                        LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition) {
  return Wrapped<RegCreateFn, LONG>(fnRegCreateKeyEx, ERROR_DEVICE_NOT_CONNECTED, 1, [&](RegCreateFn fn) {
    return fn(key, subKey, reserved, keyClass, options, access, security, result, disposition);
  });
}

LONG RapiRegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  return Wrapped<RegOpenFn, LONG>(fnRegOpenKeyEx, ERROR_DEVICE_NOT_CONNECTED, 1,
                                  [&](RegOpenFn fn) { return fn(key, subKey, options, access, result); });
}

LONG RapiRegCloseKey(HKEY key) {
  return Wrapped<RegCloseFn, LONG>(fnRegCloseKey, ERROR_DEVICE_NOT_CONNECTED, 1,
                                   [&](RegCloseFn fn) { return fn(key); });
}

LONG RapiRegQueryValueEx(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  return Wrapped<RegQueryFn, LONG>(fnRegQueryValueEx, ERROR_DEVICE_NOT_CONNECTED, 1,
                                   [&](RegQueryFn fn) { return fn(key, name, reserved, type, data, size); });
}

LONG RapiRegSetValueEx(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  return Wrapped<RegSetFn, LONG>(fnRegSetValueEx, ERROR_DEVICE_NOT_CONNECTED, 1,
                                 [&](RegSetFn fn) { return fn(key, name, reserved, type, data, size); });
}
