// Registry helpers of the adaptors: settings keys below HKEY_CURRENT_USER,
// string values, and passwords stored protected for the current user.
#pragma once
#include <mfclayer/cstring.h>

// Opens root\path for reading, or with full access when create is set (and
// creates it then when it does not open). Null when it neither opens nor is
// created. The caller closes the key.
HKEY OpenSettingsKey(HKEY root, LPCWSTR path, BOOL create);
// The string value; empty when the key is null or the value is missing.
// Values of any length are read whole (protected values are long).
CString ReadRegString(HKEY key, LPCWSTR name);
// Writes a string value of the type (REG_SZ, REG_EXPAND_SZ) and flushes the
// key; 1 on success, else 0.
int WriteRegString(HKEY key, DWORD type, LPCWSTR name, LPCWSTR text);

// A value that holds a secret: written protected for the current user with
// the Windows data-protection functions; read back unprotected. A value that
// an older version stored in the clear is read as it stands. 1 or 0.
CString ReadProtectedRegString(HKEY key, LPCWSTR name);
int WriteProtectedRegString(HKEY key, LPCWSTR name, LPCWSTR text);
// The same for a secret kept as a binary value (REG_BINARY): the bytes of
// the protected text. A string value (REG_SZ) under the name is a secret
// that an older version stored in the clear, read as it stands; a binary
// value that does not unprotect reads as empty.
CString ReadProtectedRegBinary(HKEY key, LPCWSTR name);
int WriteProtectedRegBinary(HKEY key, LPCWSTR name, LPCWSTR text);

// Closes the key when the object goes.
class CScmRegKey {
 public:
  CScmRegKey(HKEY root, LPCWSTR path, BOOL create) : m_hKey(OpenSettingsKey(root, path, create)) {}
  ~CScmRegKey() {
    if (m_hKey) RegCloseKey(m_hKey);
  }
  CScmRegKey(const CScmRegKey&) = delete;
  CScmRegKey& operator=(const CScmRegKey&) = delete;
  operator HKEY() const { return m_hKey; }
  BOOL IsOpen() const { return m_hKey != nullptr; }

 private:
  HKEY m_hKey;
};
