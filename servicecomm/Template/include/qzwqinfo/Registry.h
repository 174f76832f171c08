// CRegistry: a wrapper of one open registry key.
#pragma once
#include <mfclayer/cstring.h>
#include <windows.h>
#include <qz/QzVariant.h>
#include "qzwqinfo/export.h"

class QZWQINFO_API CRegistry {
 public:
  // The predefined root keys (HKEY_CLASSES_ROOT ... HKEY_DYN_DATA, sign-extended
  // as Windows defines them), passed through to Windows as they are.
  enum Keys : ULONG_PTR {
    classesRoot = (ULONG_PTR)(LONG_PTR)(LONG)0x80000000,
    currentUser = (ULONG_PTR)(LONG_PTR)(LONG)0x80000001,
    localMachine = (ULONG_PTR)(LONG_PTR)(LONG)0x80000002,
    users = (ULONG_PTR)(LONG_PTR)(LONG)0x80000003,
    performanceData = (ULONG_PTR)(LONG_PTR)(LONG)0x80000004,
    currentConfig = (ULONG_PTR)(LONG_PTR)(LONG)0x80000005,
    dynData = (ULONG_PTR)(LONG_PTR)(LONG)0x80000006
  };

  CRegistry() : m_hKey(nullptr) {}
  ~CRegistry() { CloseKey(); }
  // A wrapper owns its key handle: copies would close it twice.
  CRegistry(const CRegistry&) = delete;
  CRegistry& operator=(const CRegistry&) = delete;

  // Open or create root\subKey with full access; a key still open is closed
  // first. 1, or 0 with no key open.
  int OpenKey(Keys root, LPCWSTR subKey);
  int CreateKey(Keys root, LPCWSTR subKey);
  // REG_SZ with its terminator; flush after a successful write when flush != 0.
  int SetValue(LPCWSTR name, LPCWSTR text, int flush = 0);
  int SetValue(LPCWSTR name, DWORD number, int flush = 0);
  // The raw data of the value as text up to its first zero character.
  int GetValue(LPCWSTR name, CString& text);
  // At most 4 bytes of the value's data; 0 when absent.
  int GetValue(LPCWSTR name, DWORD& number);
  // By the value's type: REG_SZ and REG_EXPAND_SZ give text (not expanded),
  // REG_DWORD an integer; other types and absent values give 0 and an
  // empty variant.
  int GetValue(LPCWSTR name, Qz_Variant& value);
  // root\subKey with all its sub-keys and values.
  int DeleteKey(Keys root, LPCWSTR subKey);
  int DeleteValue(LPCWSTR name);
  void CloseKey();
  int SaveKey(LPCWSTR path);
  int FlushKey();
  int RestoreKey(LPCWSTR path, DWORD flags);
  int LoadKey(Keys root, LPCWSTR subKey, LPCWSTR path);
  int GetEnumKey(DWORD index, LPWSTR name, DWORD size);
  int GetEnumValue(DWORD index, LPWSTR name, DWORD size);

  HKEY GetKey() const { return m_hKey; }

 private:
  HKEY m_hKey;
};
