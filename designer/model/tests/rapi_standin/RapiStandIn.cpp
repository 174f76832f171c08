// A stand-in for the remote API library of Windows CE devices: one device
// whose registry lives in this process's memory. Sessions are counted, and
// a key handle is valid only in the session that opened it, as on a device.
// With VQ_RAPI_STANDIN=nodevice set, no device answers a connection.
#include <windows.h>

#include <cstdlib>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

namespace {

struct Value {
  DWORD type;
  std::vector<BYTE> bytes;
};

// The whole state of the device, shared by the exported functions. The registry in keys and the
// counters outlive a session; the open handles do not.
struct Device {
  std::map<std::wstring, std::map<std::wstring, Value>> keys;  // lower-cased paths
  std::vector<std::wstring> handles;                            // open keys by index
  bool inSession = false;
  int generation = 0;
  int inits = 0, uninits = 0;
  DWORD lastError = 0;
} g_device;

const ULONG_PTR kHandleBase = 0x10000;

std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

// The path of a root or of a key opened in this session; empty when invalid.
bool PathOf(HKEY key, std::wstring& path) {
  if (key == HKEY_CLASSES_ROOT) path = L"hkcr";
  else if (key == HKEY_CURRENT_USER) path = L"hkcu";
  else if (key == HKEY_LOCAL_MACHINE) path = L"hklm";
  else if (key == HKEY_USERS) path = L"hku";
  else {
    ULONG_PTR v = reinterpret_cast<ULONG_PTR>(key);
    // Checked before the subtraction, which is unsigned and would wrap for smaller values.
    if (v < kHandleBase) return false;
    // In session 3 the second key opened is 0x10000 + 0x30000 + 1 = 0x40001. Taking off the base
    // leaves 0x30001, which splits into generation 3 and index 1.
    ULONG_PTR gen = (v - kHandleBase) >> 16, index = (v - kHandleBase) & 0xFFFF;
    if (gen != static_cast<ULONG_PTR>(g_device.generation) || index >= g_device.handles.size() ||
        g_device.handles[index].empty())
      return false;
    path = g_device.handles[index];
  }
  return true;
}

// The slot index goes into the low 16 bits and the session's generation above it, so one session
// has room for 65,536 handles, closed ones included.
LONG NewHandle(const std::wstring& path, PHKEY result) {
  g_device.handles.push_back(path);
  *result = reinterpret_cast<HKEY>(kHandleBase + (static_cast<ULONG_PTR>(g_device.generation) << 16) +
                                   (g_device.handles.size() - 1));
  return ERROR_SUCCESS;
}

// The session is tested before the key: with none open, even a root key answers
// ERROR_DEVICE_NOT_CONNECTED.
LONG Check(HKEY key, std::wstring& path) {
  if (!g_device.inSession) return ERROR_DEVICE_NOT_CONNECTED;
  if (!PathOf(key, path)) return ERROR_INVALID_HANDLE;
  return ERROR_SUCCESS;
}

// Successes are recorded too, so CeGetLastError gives 0 after a registry call that worked.
LONG Done(LONG r) {
  g_device.lastError = static_cast<DWORD>(r);
  return r;
}

}  // namespace

struct StandInRapiInit {
  DWORD cbSize;
  HANDLE heRapiInit;
  HRESULT hrRapiInit;
};

extern "C" {

__declspec(dllexport) HRESULT WINAPI CeRapiInitEx(StandInRapiInit* init) {
  if (!init || init->cbSize != sizeof(StandInRapiInit)) return E_INVALIDARG;
  const char* mode = getenv("VQ_RAPI_STANDIN");
  ++g_device.inits;
  init->heRapiInit = CreateEventW(nullptr, TRUE, TRUE, nullptr);  // answered at once
  if (mode && std::string(mode) == "nodevice") {
    // The call itself succeeds and the failure is reported through hrRapiInit alone, so a caller
    // has to look at both results.
    init->hrRapiInit = E_FAIL;
    return S_OK;
  }
  g_device.inSession = true;
  // With the new generation, a handle kept from an earlier session fails in PathOf even when its
  // index is in use again.
  ++g_device.generation;
  g_device.handles.clear();
  init->hrRapiInit = S_OK;
  return S_OK;
}

__declspec(dllexport) HRESULT WINAPI CeRapiUninit() {
  ++g_device.uninits;
  // Only the session ends: keys stays, so values written now can be read after the next
  // CeRapiInitEx.
  g_device.inSession = false;
  g_device.handles.clear();
  return S_OK;
}

__declspec(dllexport) DWORD WINAPI CeGetLastError() { return g_device.lastError; }

__declspec(dllexport) DWORD WINAPI CeGetSpecialFolderPath(int folder, DWORD length, LPWSTR buffer) {
  if (!g_device.inSession || !buffer || length < 10) return 0;
  wcscpy(buffer, folder == 0x26 ? L"\\Program Files" : L"\\Windows");
  return static_cast<DWORD>(wcslen(buffer));
}

__declspec(dllexport) LONG WINAPI CeRegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM,
                                                   LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
  std::wstring path;
  LONG r = Check(key, path);
  if (r != ERROR_SUCCESS || !subKey || !result) return Done(r ? r : ERROR_INVALID_PARAMETER);
  path += L"\\" + Lower(subKey);
  // Looked up before the next line, where operator[] inserts a missing path and would make a new
  // key seem to have existed.
  bool existed = g_device.keys.count(path) != 0;
  g_device.keys[path];
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  return Done(NewHandle(path, result));
}

__declspec(dllexport) LONG WINAPI CeRegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
  std::wstring path;
  LONG r = Check(key, path);
  if (r != ERROR_SUCCESS || !result) return Done(r ? r : ERROR_INVALID_PARAMETER);
  if (subKey && *subKey) path += L"\\" + Lower(subKey);
  if (!g_device.keys.count(path)) return Done(ERROR_FILE_NOT_FOUND);
  return Done(NewHandle(path, result));
}

__declspec(dllexport) LONG WINAPI CeRegCloseKey(HKEY key) {
  std::wstring path;
  LONG r = Check(key, path);
  if (r != ERROR_SUCCESS) return Done(r);
  // The slot is emptied, not erased, so the indexes held in other handles stay right. PathOf takes
  // an empty slot for an invalid handle, so closing an opened key twice gives
  // ERROR_INVALID_HANDLE.
  g_device.handles[(reinterpret_cast<ULONG_PTR>(key) - kHandleBase) & 0xFFFF].clear();
  return Done(ERROR_SUCCESS);
}

__declspec(dllexport) LONG WINAPI CeRegQueryValueEx(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data,
                                                    LPDWORD size) {
  std::wstring path;
  LONG r = Check(key, path);
  if (r != ERROR_SUCCESS) return Done(r);
  auto& values = g_device.keys[path];
  // A null name means the unnamed value, kept under the empty string. Lower-casing here and in
  // CeRegSetValueEx lets names match in any letter case.
  auto it = values.find(Lower(name ? name : L""));
  if (it == values.end()) return Done(ERROR_FILE_NOT_FOUND);
  if (type) *type = it->second.type;
  DWORD n = static_cast<DWORD>(it->second.bytes.size());
  // A size query answers ERROR_MORE_DATA, where the desktop RegQueryValueExW gives ERROR_SUCCESS,
  // so callers must accept it as the normal reply.
  if (!data) {
    if (size) *size = n;
    return Done(size ? ERROR_MORE_DATA : ERROR_SUCCESS);
  }
  // A buffer that is too small is left untouched; size tells the bytes needed, and type has
  // already been set.
  if (!size || *size < n) {
    if (size) *size = n;
    return Done(ERROR_MORE_DATA);
  }
  memcpy(data, it->second.bytes.data(), n);
  *size = n;
  return Done(ERROR_SUCCESS);
}

__declspec(dllexport) LONG WINAPI CeRegSetValueEx(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data,
                                                  DWORD size) {
  std::wstring path;
  LONG r = Check(key, path);
  if (r != ERROR_SUCCESS) return Done(r);
  g_device.keys[path][Lower(name ? name : L"")] = Value{type, std::vector<BYTE>(data, data + size)};
  return Done(ERROR_SUCCESS);
}

// For the tests: the sessions begun and ended, whether one is open, and the
// longest key path stored (in characters, after the root).
__declspec(dllexport) void WINAPI StandInRapiState(int* inits, int* uninits, int* inSession, int* longestKey) {
  *inits = g_device.inits;
  *uninits = g_device.uninits;
  *inSession = g_device.inSession;
  size_t longest = 0;
  for (auto& k : g_device.keys) {
    size_t at = k.first.find(L'\\');
    // For hklm\software\other the backslash is at 4 and the length is 19, so 19 - 4 - 1 = 14
    // characters count. A bare root has no backslash and is passed over.
    if (at != std::wstring::npos && k.first.size() - at - 1 > longest) longest = k.first.size() - at - 1;
  }
  *longestKey = static_cast<int>(longest);
}

}  // extern "C"
