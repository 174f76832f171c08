// The local and the device registry key.
#include "QzRegistry.h"

#include <cstring>

#include "QzRapi.h"

namespace {

// Limits in characters without the terminating zero, so the buffers are declared one larger.
// Longer names are shortened to the limit by CopyCut, with no error.
const size_t kCeSubKeyChars = 255;
const size_t kCeSetNameChars = 1023;
const size_t kCeQueryNameChars = 255;

// text cut to at most n characters into room (n + 1 characters).
void CopyCut(const wchar_t* text, wchar_t* room, size_t n) {
  // Null counts as empty text. With n = 3, "abcdef" becomes "abc" and the zero lands in room[3],
  // which is why room needs n + 1 characters.
  size_t len = text ? wcslen(text) : 0;
  if (len > n) len = n;
  if (len) memcpy(room, text, len * sizeof(wchar_t));
  room[len] = 0;
}

bool IsPredefinedRoot(HKEY root) {
  return root == HKEY_CLASSES_ROOT || root == HKEY_CURRENT_USER || root == HKEY_LOCAL_MACHINE || root == HKEY_USERS;
}

// The types whose data QueryText may hand out as characters; numbers and binary data are refused
// there.
bool IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

}  // namespace

// The gate for reading and writing on both kinds of key: a value of another type, such as
// REG_QWORD, is neither stored nor returned.
bool Qz_Registry::IsKnownType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_BINARY || type == REG_DWORD ||
         type == REG_DWORD_BIG_ENDIAN || type == REG_MULTI_SZ;
}

// --- local ---

int Qz_RegistryWin32::CreateKey(HKEY root, LPCWSTR subKey, REGSAM access) {
  // The old key is closed before root is checked, so a null root also leaves this object without a
  // key.
  if (!CloseKey() || !root) return 0;
  LONG r = RegCreateKeyExW(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &m_hKey, nullptr);
  if (r != ERROR_SUCCESS) {
    m_hKey = nullptr;
    SetLastError(r);
    return 0;
  }
  return 1;
}

int Qz_RegistryWin32::CreateKeyUnder(Qz_Registry* parent, LPCWSTR subKey) {
  Qz_RegistryWin32* p = dynamic_cast<Qz_RegistryWin32*>(parent);
  // The parent must be a local key too, and open. This is tested before CreateKey closes the
  // current key, so an unsuitable parent leaves that key open.
  if (!p || !p->m_hKey) return 0;
  return CreateKey(p->m_hKey, subKey, KEY_ALL_ACCESS);
}

int Qz_RegistryWin32::OpenKey(HKEY root, LPCWSTR subKey, REGSAM access) {
  if (!CloseKey()) return 0;
  LONG r = RegOpenKeyExW(root, subKey, 0, access, &m_hKey);
  if (r != ERROR_SUCCESS) {
    m_hKey = nullptr;
    SetLastError(r);
    return 0;
  }
  return 1;
}

int Qz_RegistryWin32::OpenKeyUnder(Qz_Registry* parent, LPCWSTR subKey, REGSAM access) {
  Qz_RegistryWin32* p = dynamic_cast<Qz_RegistryWin32*>(parent);
  if (!p || !p->m_hKey) return 0;
  return OpenKey(p->m_hKey, subKey, access);
}

int Qz_RegistryWin32::CloseKey() {
  // Nothing open counts as success, which lets the create and open methods call this
  // unconditionally.
  if (!m_hKey) return 1;
  RegFlushKey(m_hKey);
  LONG r = RegCloseKey(m_hKey);
  // On failure the handle is kept, and CreateKey and OpenKey then refuse to replace it.
  if (r != ERROR_SUCCESS) {
    SetLastError(r);
    return 0;
  }
  m_hKey = nullptr;
  return 1;
}

int Qz_RegistryWin32::SetValue(LPCWSTR name, DWORD type, const void* data, DWORD size) {
  if (!m_hKey || !IsKnownType(type)) return 0;
  LONG r = RegSetValueExW(m_hKey, name, 0, type, static_cast<const BYTE*>(data), size);
  // Set on success as well, which resets the thread's last error to 0.
  SetLastError(r);
  return r == ERROR_SUCCESS;
}

int Qz_RegistryWin32::QueryValue(LPCWSTR name, DWORD* type, BYTE** data, DWORD* size) {
  if (!m_hKey) return 0;
  DWORD t = 0, n = 0;
  // The first pass asks only for type and size, so unknown types are turned away before anything
  // is allocated.
  LONG r = RegQueryValueExW(m_hKey, name, nullptr, &t, nullptr, &n);
  if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA) {
    SetLastError(r);
    return 0;
  }
  if (!IsKnownType(t)) return 0;
  if (type) *type = t;
  if (size) *size = n;
  // Without data the caller gets type and size in bytes only.
  if (!data) return 1;
  // Twice the room: a text stored without its terminator still ends in zeros.
  BYTE* buffer = new BYTE[2 * static_cast<size_t>(n) + sizeof(wchar_t)]();
  // The read is limited to the n bytes measured, not to the larger buffer, so the zeroed tail
  // survives. For n = 6 the buffer has 14 bytes and at least 8 stay zero. A value that has grown
  // since the first pass fails here, and the size is set to 0.
  DWORD got = n;
  r = RegQueryValueExW(m_hKey, name, nullptr, &t, buffer, &got);
  if (r != ERROR_SUCCESS) {
    FreeData(buffer);
    if (size) *size = 0;
    SetLastError(r);
    return 0;
  }
  if (size) *size = got;
  *data = buffer;
  return 1;
}

int Qz_RegistryWin32::QueryText(LPCWSTR name, wchar_t** text, DWORD* size) {
  DWORD type = 0, n = 0;
  BYTE* data = nullptr;
  if (!QueryValue(name, &type, &data, &n)) return 0;
  // The buffer is freed here on a wrong type; otherwise it passes to the caller as the text, to be
  // released with FreeData as the overload below does.
  if (!IsTextType(type)) {
    FreeData(data);
    return 0;
  }
  *text = reinterpret_cast<wchar_t*>(data);
  if (size) *size = n;
  return 1;
}

int Qz_RegistryWin32::QueryText(LPCWSTR name, wchar_t* buffer, DWORD room, DWORD* size) {
  if (!buffer || !room) return 0;
  // Zeroed before the query, so a failed read leaves an empty text.
  memset(buffer, 0, room * sizeof(wchar_t));
  wchar_t* text = nullptr;
  DWORD n = 0;
  if (!QueryText(name, &text, &n)) return 0;
  CopyCut(text, buffer, room - 1);
  FreeData(text);
  // The stored size in bytes, not what was copied: with room = 4 a terminated "abcdef" gives "abc"
  // and size 14. Of a REG_MULTI_SZ only the first string is copied.
  if (size) *size = n;
  return 1;
}

int Qz_RegistryWin32::SetText(LPCWSTR name, LPCWSTR text, int length) {
  if (!m_hKey) return 0;
  DWORD type = REG_SZ, existing = 0, n = 0;
  // An existing expandable or multi-string value keeps its type, and a value of a non-text type is
  // not overwritten. If the value cannot be queried, for instance because it is new, REG_SZ is
  // used.
  if (RegQueryValueExW(m_hKey, name, nullptr, &existing, nullptr, &n) == ERROR_SUCCESS) {
    if (existing == REG_EXPAND_SZ || existing == REG_MULTI_SZ) type = existing;
    else if (existing != REG_SZ) return 0;
  }
  // A negative length means measure up to the first zero, so a multi-string needs its length
  // given. One zero character is added in either case: "abc" with -1 is written as 8 bytes.
  size_t len = length < 0 ? (text ? wcslen(text) : 0) : static_cast<size_t>(length);
  BYTE* bytes = new BYTE[(len + 1) * sizeof(wchar_t)]();
  if (len) memcpy(bytes, text, len * sizeof(wchar_t));
  int ok = SetValue(name, type, bytes, static_cast<DWORD>((len + 1) * sizeof(wchar_t)));
  FreeData(bytes);
  return ok;
}

// --- device ---

Qz_RegistryCe::Qz_RegistryCe() : m_hKey(nullptr) { RapiLoad(); }

// Expects m_hKey to be null already: the callers close first, as a key overwritten here would
// leave its connection counted. On success one connection stays counted until CloseKey; on failure
// it is given back at once.
int Qz_RegistryCe::Open(HKEY parent, LPCWSTR subKey, REGSAM access, bool create) {
  if (!parent) return 0;
  wchar_t name[kCeSubKeyChars + 1];
  CopyCut(subKey, name, kCeSubKeyChars);
  // The session stays open while the key does, so that its handle stays valid.
  if (!RapiConnect()) return 0;
  HKEY key = nullptr;
  LONG r = create ? RapiRegCreateKeyEx(parent, name, 0, nullptr, 0, access, nullptr, &key, nullptr)
                  : RapiRegOpenKeyEx(parent, name, 0, access, &key);
  if (r != ERROR_SUCCESS || !key) {
    RapiRelease();
    return 0;
  }
  m_hKey = key;
  return 1;
}

int Qz_RegistryCe::CreateKey(HKEY root, LPCWSTR subKey, REGSAM access) {
  if (!CloseKey()) return 0;
  return Open(root, subKey, access, true);
}

int Qz_RegistryCe::CreateKeyUnder(Qz_Registry* parent, LPCWSTR subKey) {
  Qz_RegistryCe* p = dynamic_cast<Qz_RegistryCe*>(parent);
  // The parent is tested before the current key is closed. If parent is this object, closing
  // clears its handle and Open answers 0 for the null parent.
  if (!p || !p->m_hKey || !CloseKey()) return 0;
  return Open(p->m_hKey, subKey, 0, true);
}

int Qz_RegistryCe::OpenKey(HKEY root, LPCWSTR subKey, REGSAM access) {
  // Only the four predefined roots are accepted here; keys below another device key go through
  // OpenKeyUnder. The current key is closed even when root is refused.
  if (!CloseKey() || !IsPredefinedRoot(root)) return 0;
  return Open(root, subKey, access, false);
}

int Qz_RegistryCe::OpenKeyUnder(Qz_Registry* parent, LPCWSTR subKey, REGSAM access) {
  Qz_RegistryCe* p = dynamic_cast<Qz_RegistryCe*>(parent);
  if (!p || !p->m_hKey || !CloseKey()) return 0;
  return Open(p->m_hKey, subKey, access, false);
}

int Qz_RegistryCe::CloseKey() {
  // The connection is released only when a key was held, so repeated calls do not unbalance the
  // count.
  if (!m_hKey) return 1;
  // Closed inside the held session, which is then released.
  RapiRegCloseKey(m_hKey);
  m_hKey = nullptr;
  RapiRelease();
  return 1;
}

DWORD Qz_RegistryCe::LastError() { return RapiLastError(); }

int Qz_RegistryCe::SetValue(LPCWSTR name, DWORD type, const void* data, DWORD size) {
  // Null data is refused here, whereas the local key passes it on to the system.
  if (!m_hKey || !data || !IsKnownType(type)) return 0;
  wchar_t valueName[kCeSetNameChars + 1];
  CopyCut(name, valueName, kCeSetNameChars);
  return RapiRegSetValueEx(m_hKey, valueName, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

int Qz_RegistryCe::QueryValue(LPCWSTR name, DWORD* type, BYTE** data, DWORD* size) {
  if (!m_hKey) return 0;
  wchar_t valueName[kCeQueryNameChars + 1];
  CopyCut(name, valueName, kCeQueryNameChars);
  DWORD t = 0, n = 0;
  LONG r = RapiRegQueryValueEx(m_hKey, valueName, nullptr, &t, nullptr, &n);
  if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA) return 0;
  if (!IsKnownType(t)) return 0;
  if (type) *type = t;
  if (!data) {  // type and size, as the local key gives them
    if (size) *size = n;
    return 1;
  }
  const bool number = t == REG_DWORD || t == REG_DWORD_BIG_ENDIAN;
  // Numbers are read into exactly 4 bytes. Other types get twice the measured size, plus a zero
  // character that is not offered to the call, so text without a terminator still ends.
  DWORD room = number ? 4 : 2 * n;
  BYTE* buffer = new BYTE[room + sizeof(wchar_t)]();
  DWORD got = room;
  if (RapiRegQueryValueEx(m_hKey, valueName, nullptr, &t, buffer, &got) != ERROR_SUCCESS) {
    FreeData(buffer);
    if (size) *size = 0;
    return 0;
  }
  if (t == REG_SZ || t == REG_EXPAND_SZ) {
    // Text is copied up to its first zero and its size is given in characters without the
    // terminator. "abc" stored as 8 bytes has got = 8, so at most 4 characters are scanned and the
    // size is 3. The other types, REG_MULTI_SZ included, keep their size in bytes.
    size_t chars = wcsnlen(reinterpret_cast<wchar_t*>(buffer), got / sizeof(wchar_t));
    BYTE* text = new BYTE[(chars + 1) * sizeof(wchar_t)]();
    memcpy(text, buffer, chars * sizeof(wchar_t));
    FreeData(buffer);
    *data = text;
    if (size) *size = static_cast<DWORD>(chars);
  } else {
    *data = buffer;
    if (size) *size = got;
  }
  return 1;
}
