// Helpers shared by the information library's tests: scratch folders, files
// and the runtime settings values.
#pragma once
#include <mfclayer.h>
#include <gtest/gtest.h>
#include <qz/QzFile.h>
#include <qzwqinfo/Registry.h>
#include <string>

namespace {

// The path is relative to the current user's registry root. Saving, restoring and Set share it, so
// a test changes only values the guard has put aside.
const wchar_t kSettings[] = L"SOFTWARE\\AppDataLow\\SoftWare\\Orvantek\\velquin320U\\Settings";

// A folder left by an earlier run is reused with its files, since a failed CreateDirectoryW is not
// checked. The name "cfg" gives "wqinfo_cfg" under the temp path, without a closing backslash.
inline std::wstring ScratchFolder(const wchar_t* name)
{
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring dir = std::wstring(tmp) + L"wqinfo_" + name;
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

// Returns void because ASSERT_GE needs it; a failure ends this helper, not the calling test.
inline void WriteBytes(const std::wstring& path, const std::string& bytes)
{
  Qz_Buffer b(bytes.data(), (int)bytes.size());
  ASSERT_GE(Qz_File::WriteFile(path.c_str(), b), 0);
}

inline std::string ReadBytes(const std::wstring& path)
{
  Qz_Buffer b;
  // A missing file reads as empty text, so callers cannot tell it from an empty one.
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return std::string();
  Qz_File::ReadFile(path.c_str(), b);
  return std::string(b.GetData(), b.GetLength());
}

inline std::wstring W(const Qz_WString& s) { return s.GetString(); }

// Keeps the user's runtime settings values aside while a test changes them.
class SettingsGuard {
 public:
  SettingsGuard() {
    CRegistry reg;
    hadLang_ = reg.OpenKey(CRegistry::currentUser, kSettings) && reg.GetValue(L"Lang", lang_);
    hadPath_ = reg.GetKey() && reg.GetValue(L"ComponentPath", path_);
  }
  ~SettingsGuard() {
    CRegistry reg;
    if (!reg.CreateKey(CRegistry::currentUser, kSettings)) return;
    // A value that was absent before is deleted, not written back empty.
    if (hadLang_) reg.SetValue(L"Lang", lang_.GetString()); else reg.DeleteValue(L"Lang");
    if (hadPath_) reg.SetValue(L"ComponentPath", path_.GetString()); else reg.DeleteValue(L"ComponentPath");
  }
  static void Set(const wchar_t* name, const wchar_t* value) {
    CRegistry reg;
    ASSERT_EQ(1, reg.CreateKey(CRegistry::currentUser, kSettings));
    if (value) reg.SetValue(name, value); else reg.DeleteValue(name);
  }

 private:
  bool hadLang_ = false, hadPath_ = false;
  CString lang_, path_;
};

} // namespace
