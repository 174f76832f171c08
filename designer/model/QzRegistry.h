// Qz_Registry: one registry key, on this machine (Qz_RegistryWin32) or on a
// connected Windows CE device through the remote API (Qz_RegistryCe).
// Results: 1 success, 0 failure; LastError gives the error code.
#pragma once
#include <windows.h>

class Qz_Registry {
 public:
  virtual int CreateKey(HKEY root, LPCWSTR subKey, REGSAM access) = 0;
  virtual int CreateKeyUnder(Qz_Registry* parent, LPCWSTR subKey) = 0;
  virtual int OpenKey(HKEY root, LPCWSTR subKey, REGSAM access) = 0;
  virtual int OpenKeyUnder(Qz_Registry* parent, LPCWSTR subKey, REGSAM access) = 0;
  virtual int CloseKey() = 0;
  virtual DWORD LastError() = 0;
  // type: REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_DWORD_BIG_ENDIAN
  // or REG_MULTI_SZ; any other is refused.
  virtual int SetValue(LPCWSTR name, DWORD type, const void* data, DWORD size) = 0;
  // Type and byte size of the value; with data, a new zero-filled buffer
  // holding it, which the caller releases with FreeData.
  virtual int QueryValue(LPCWSTR name, DWORD* type, BYTE** data, DWORD* size) = 0;
  virtual ~Qz_Registry() {}

  static void FreeData(void* data) { delete[] static_cast<BYTE*>(data); }
  static bool IsKnownType(DWORD type);

 protected:
  Qz_Registry() {}

 private:
  Qz_Registry(const Qz_Registry&) = delete;
  Qz_Registry& operator=(const Qz_Registry&) = delete;
};

class Qz_RegistryWin32 : public Qz_Registry {
 public:
  Qz_RegistryWin32() : m_hKey(nullptr) {}
  ~Qz_RegistryWin32() override { CloseKey(); }

  int CreateKey(HKEY root, LPCWSTR subKey, REGSAM access) override;
  int CreateKeyUnder(Qz_Registry* parent, LPCWSTR subKey) override;
  int OpenKey(HKEY root, LPCWSTR subKey, REGSAM access) override;
  int OpenKeyUnder(Qz_Registry* parent, LPCWSTR subKey, REGSAM access) override;
  int CloseKey() override;
  DWORD LastError() override { return GetLastError(); }
  int SetValue(LPCWSTR name, DWORD type, const void* data, DWORD size) override;
  int QueryValue(LPCWSTR name, DWORD* type, BYTE** data, DWORD* size) override;

  // A text value (types 1, 2 and 7) in a new buffer (FreeData); 0 for others.
  int QueryText(LPCWSTR name, wchar_t** text, DWORD* size = nullptr);
  // A text value cut to room - 1 characters into a cleared buffer; size gets
  // the stored byte size.
  int QueryText(LPCWSTR name, wchar_t* buffer, DWORD room, DWORD* size = nullptr);
  // Keeps an existing type 2 or 7, writes type 1 otherwise, refuses a value
  // of another type; length -1: up to the terminator.
  int SetText(LPCWSTR name, LPCWSTR text, int length = -1);

  HKEY GetKey() const { return m_hKey; }

 private:
  HKEY m_hKey;
};

class Qz_RegistryCe : public Qz_Registry {
 public:
  Qz_RegistryCe();
  ~Qz_RegistryCe() override { CloseKey(); }

  int CreateKey(HKEY root, LPCWSTR subKey, REGSAM access) override;
  int CreateKeyUnder(Qz_Registry* parent, LPCWSTR subKey) override;
  int OpenKey(HKEY root, LPCWSTR subKey, REGSAM access) override;
  int OpenKeyUnder(Qz_Registry* parent, LPCWSTR subKey, REGSAM access) override;
  int CloseKey() override;
  DWORD LastError() override;
  int SetValue(LPCWSTR name, DWORD type, const void* data, DWORD size) override;
  // Types 1 and 2 come as a text copy with size in characters, others as
  // raw bytes with their byte size.
  int QueryValue(LPCWSTR name, DWORD* type, BYTE** data, DWORD* size) override;

  HKEY GetKey() const { return m_hKey; }

 private:
  int Open(HKEY parent, LPCWSTR subKey, REGSAM access, bool create);
  HKEY m_hKey;
};
