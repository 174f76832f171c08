// Registry helpers of the adaptors.
#include "ScmRegistry.h"

#include <qz/QzResult.h>

#include <vector>

// Opens settings keys and moves plain and protected strings in and out of them. OpenSettingsKey
// tries to open a key before it creates one. A null key makes the readers give empty text and the
// writers 0, so callers can pass on the result of a failed open. The protected variants send text
// through QzProtectText before storing it and through QzUnprotectText after reading it.
HKEY OpenSettingsKey(HKEY root, LPCWSTR path, BOOL create) {
  HKEY key = nullptr;
  REGSAM access = create ? KEY_ALL_ACCESS : KEY_READ;
  if (RegOpenKeyExW(root, path, 0, access, &key) == ERROR_SUCCESS) return key;
  if (!create) return nullptr;
  if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) return key;
  return nullptr;
}

CString ReadRegString(HKEY key, LPCWSTR name) {
  if (!key) return CString();
  DWORD type = 0, bytes = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || bytes == 0) return CString();
  // One spare element takes up an odd byte count, the other stays zero as the terminator, since a
  // registry string may be stored without one. A value of 6 bytes gets 5 elements, of which the
  // query may fill 4.
  std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 2, L'\0');
  DWORD size = (DWORD)((buffer.size() - 1) * sizeof(wchar_t));
  if (RegQueryValueExW(key, name, nullptr, &type, (BYTE*)buffer.data(), &size) != ERROR_SUCCESS) return CString();
  return CString(buffer.data());
}

int WriteRegString(HKEY key, DWORD type, LPCWSTR name, LPCWSTR text) {
  if (!key) return 0;
  const wchar_t* value = text ? text : L"";
  DWORD bytes = (DWORD)((wcslen(value) + 1) * sizeof(wchar_t));
  if (RegSetValueExW(key, name, 0, type, (const BYTE*)value, bytes) != ERROR_SUCCESS) return 0;
  RegFlushKey(key);
  return 1;
}

CString ReadProtectedRegString(HKEY key, LPCWSTR name) {
  CString stored = ReadRegString(key, name);
  if (stored.IsEmpty()) return stored;
  Qz_WString plain;
  QzUnprotectText(stored, plain);  // a clear value of an older version comes back as it is
  return CString(plain.GetString());
}

int WriteProtectedRegString(HKEY key, LPCWSTR name, LPCWSTR text) {
  Qz_WString stored;
  // When protecting fails nothing is written, so the clear text does not reach the registry and an
  // earlier value stays.
  if (!QzProtectText(text, stored)) return 0;
  return WriteRegString(key, REG_SZ, name, stored.GetString());
}

CString ReadProtectedRegBinary(HKEY key, LPCWSTR name) {
  if (!key) return CString();
  DWORD type = 0, bytes = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return CString();
  if (type != REG_BINARY) return type == REG_SZ ? ReadRegString(key, name) : CString();
  std::vector<char> stored(bytes + 1, '\0');
  if (RegQueryValueExW(key, name, nullptr, &type, (BYTE*)stored.data(), &bytes) != ERROR_SUCCESS) return CString();
  Qz_WString plain;
  if (QzUnprotectText(CString(stored.data(), (int)bytes), plain) != 1) return CString();
  return CString(plain.GetString());
}

int WriteProtectedRegBinary(HKEY key, LPCWSTR name, LPCWSTR text) {
  if (!key) return 0;
  Qz_WString stored;
  if (!QzProtectText(text, stored)) return 0;
  // The bytes are stored without a terminating zero; ReadProtectedRegBinary therefore builds its
  // text from the byte count.
  CStringA bytes(stored.GetString());
  if (RegSetValueExW(key, name, 0, REG_BINARY, (const BYTE*)bytes.GetString(), (DWORD)bytes.GetLength()) !=
      ERROR_SUCCESS)
    return 0;
  RegFlushKey(key);
  return 1;
}
