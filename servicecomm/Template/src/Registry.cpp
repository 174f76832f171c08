// The registry wrapper: thin calls of the Windows registry interface.
#include "qzwqinfo/Registry.h"
#include <shlwapi.h>
#include <vector>

// Wraps one open registry key at a time: OpenKey or CreateKey puts the handle into m_hKey, and the
// value, enumeration, save and restore calls work on it until CloseKey. DeleteKey and LoadKey take
// a root and a path instead and leave the open key alone. Results are 1 for success and 0 for
// failure, without the Windows error code. Full access is requested even for reading, so a key the
// user may only read does not open.
int CRegistry::OpenKey(Keys root, LPCWSTR subKey)
{
  CloseKey();
  if (RegOpenKeyExW((HKEY)root, subKey, 0, KEY_ALL_ACCESS, &m_hKey) != ERROR_SUCCESS) {
    m_hKey = nullptr;
    return 0;
  }
  return 1;
}

int CRegistry::CreateKey(Keys root, LPCWSTR subKey)
{
  CloseKey();
  DWORD disposition = 0;
  // An existing key is opened with its values kept; whether it was new is not reported.
  if (RegCreateKeyExW((HKEY)root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &m_hKey, &disposition) != ERROR_SUCCESS) {
    m_hKey = nullptr;
    return 0;
  }
  return 1;
}

int CRegistry::SetValue(LPCWSTR name, LPCWSTR text, int flush)
{
  if (!text) text = L"";
  // The size counts bytes and includes the closing zero: "ab" is stored as 6 bytes.
  DWORD bytes = (DWORD)((wcslen(text) + 1) * sizeof(wchar_t));
  if (RegSetValueExW(m_hKey, name, 0, REG_SZ, (const BYTE*)text, bytes) != ERROR_SUCCESS) return 0;
  if (flush) RegFlushKey(m_hKey);
  return 1;
}

int CRegistry::SetValue(LPCWSTR name, DWORD number, int flush)
{
  if (RegSetValueExW(m_hKey, name, 0, REG_DWORD, (const BYTE*)&number, sizeof number) != ERROR_SUCCESS)
    return 0;
  if (flush) RegFlushKey(m_hKey);
  return 1;
}

int CRegistry::GetValue(LPCWSTR name, CString& text)
{
  // The buffer is twice the room given to Windows, so that the data read is
  // always followed by zero bytes.
  DWORD room = 256;
  std::vector<BYTE> data(room * 2);
  for (;;) {
    DWORD size = room;
    LONG rc = RegQueryValueExW(m_hKey, name, nullptr, nullptr, data.data(), &size);
    if (rc == ERROR_MORE_DATA) {
      // Windows has put the needed size into size; the extra 2048 bytes leave room for a value
      // that grows before the next try. A need of 1000 bytes gives a room of 3048.
      room = size + 2048;
      data.assign(room * 2, 0);
      continue;
    }
    if (rc != ERROR_SUCCESS) {
      text.Empty();
      return 0;
    }
    const wchar_t* chars = (const wchar_t*)data.data();
    size_t n = size / sizeof(wchar_t);
    // Stored text may or may not include its closing zero, so the length is taken up to the first
    // zero or the end of the data.
    size_t len = 0;
    while (len < n && chars[len]) ++len;
    text = CString(chars, (int)len);
    return 1;
  }
}

int CRegistry::GetValue(LPCWSTR name, DWORD& number)
{
  // Data shorter than four bytes fills only the low bytes, so the rest must be zero beforehand.
  number = 0;
  DWORD size = sizeof number;
  LONG rc = RegQueryValueExW(m_hKey, name, nullptr, nullptr, (BYTE*)&number, &size);
  if (rc == ERROR_MORE_DATA) {
    // Longer data: its first four bytes.
    std::vector<BYTE> data(size);
    if (RegQueryValueExW(m_hKey, name, nullptr, nullptr, data.data(), &size) != ERROR_SUCCESS) return 0;
    memcpy(&number, data.data(), sizeof number);
    return 1;
  }
  if (rc != ERROR_SUCCESS) {
    number = 0;
    return 0;
  }
  return 1;
}

int CRegistry::GetValue(LPCWSTR name, Qz_Variant& value)
{
  value.SetEmpty();
  DWORD type = 0;
  if (RegQueryValueExW(m_hKey, name, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) return 0;
  // Text with environment variables is returned as stored, with names such as %PATH% not expanded.
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    CString text;
    if (!GetValue(name, text)) return 0;
    value.SetStr(text.GetString(), text.GetLength());
    return 1;
  }
  if (type == REG_DWORD) {
    DWORD number = 0;
    if (!GetValue(name, number)) return 0;
    // Numbers above 0x7FFFFFFF come out negative: 0xFFFFFFFF becomes -1.
    value.SetInt((int)number);
    return 1;
  }
  return 0;
}

int CRegistry::DeleteKey(Keys root, LPCWSTR subKey)
{
  if (!subKey || !*subKey) return 0;  // never the root itself
  // Subkeys and values are deleted along with the key.
  return SHDeleteKeyW((HKEY)root, subKey) == ERROR_SUCCESS;
}

int CRegistry::DeleteValue(LPCWSTR name)
{
  return RegDeleteValueW(m_hKey, name) == ERROR_SUCCESS;
}

void CRegistry::CloseKey()
{
  if (m_hKey) RegCloseKey(m_hKey);
  m_hKey = nullptr;
}

int CRegistry::SaveKey(LPCWSTR path)
{
  // Windows wants the backup privilege enabled for saving, and the restore privilege for
  // RestoreKey and LoadKey.
  return RegSaveKeyW(m_hKey, path, nullptr) == ERROR_SUCCESS;
}

int CRegistry::FlushKey()
{
  return RegFlushKey(m_hKey) == ERROR_SUCCESS;
}

int CRegistry::RestoreKey(LPCWSTR path, DWORD flags)
{
  return RegRestoreKeyW(m_hKey, path, flags) == ERROR_SUCCESS;
}

int CRegistry::LoadKey(Keys root, LPCWSTR subKey, LPCWSTR path)
{
  return RegLoadKeyW((HKEY)root, subKey, path) == ERROR_SUCCESS;
}

int CRegistry::GetEnumKey(DWORD index, LPWSTR name, DWORD size)
{
  // size counts characters including the closing zero. Callers count index up from 0; a result of
  // 0 means the end of the list, but also a name too long for the buffer.
  DWORD n = size;
  return RegEnumKeyExW(m_hKey, index, name, &n, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

int CRegistry::GetEnumValue(DWORD index, LPWSTR name, DWORD size)
{
  DWORD n = size;
  return RegEnumValueW(m_hKey, index, name, &n, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}
