// Qz_VqpConfiguration of the plug-in: the platform runtimes that may be
// installed on this machine (a product table by platform kind and
// version), the machine's Windows and shell folders, the runtime settings
// of the user's registry, and the expansion of a leading "%NAME%"
// placeholder of a path into those folders. Local runtimes only.
#pragma once

#include <windows.h>

#include <string>

#include "QzPathPlaceholders.h"

struct Qz_ProductRow {
  std::wstring kind, version, productName, programFile, installFolder, registryName;
  std::wstring componentFolder, cacheFolder, scriptFolder;
  int device = 0;
  int settingsRead = 0;
};

class Qz_VqpConfiguration {
 public:
  enum { kRowCount = 27 };
  enum { kNoPlaceholder = qzpath::kNoPlaceholder, kUnclosed = qzpath::kUnclosed, kAlias = qzpath::kAlias };

  // The tables and the defaults (kind "WIN32", version "3.0", key "Demo",
  // row 2), the user name and this machine's folders (scan false keeps the
  // templates of the Windows generation).
  explicit Qz_VqpConfiguration(bool scan = true);
  virtual ~Qz_VqpConfiguration() {}

  void SetPlatformKind(const std::wstring& kind);
  void SetVersion(const std::wstring& version);
  // The folder behind the installation placeholder of a row that names no
  // other place (the owner's runtime folder); without one the row's
  // product folder under the maker's folder.
  void SetRuntimeFolder(const std::wstring& folder) { m_runtimeFolder = folder; }

  // Expands a leading placeholder of path into out; answers its code, 0
  // for a path without one (a path in braces leaves out as it was),
  // 0xFFFF when the "%" is not closed.
  int ResolvePath(const std::wstring& path, std::wstring& out, int device = 0);
  // The runtime's installation folder: the application's execution path,
  // else the row's installation folder, expanded, with a final backslash.
  std::wstring GetInstallFolder(int device = 0);
  // The folder behind "%COMPONENT%".
  std::wstring GetComponentFolder();

  int CurrentRow() const { return m_row; }
  const std::wstring& Kind() const { return m_kind; }
  const std::wstring& Version() const { return m_version; }
  const Qz_ProductRow& Row(int index) const { return m_rows[index]; }
  const Qz_MachineFolders& Folders() const { return m_folders; }
  const std::wstring& UserName() const { return m_user; }
  const std::wstring& AppComponentPath() const { return m_appComponent; }
  const std::wstring& AppCachePath() const { return m_appCache; }
  const std::wstring& AppScriptPath() const { return m_appScript; }
  const std::wstring& AppExecPath() const { return m_appExec; }
  // The registry key of a row's settings, under HKEY_CURRENT_USER.
  std::wstring BaseKey(const Qz_ProductRow& row) const;

 private:
  void FindRow();
  void ResolveMachineFolders();
  void ReadRowSettings(Qz_ProductRow& row);
  void ReadAppSettings();
  std::wstring RowInstallFolder(Qz_ProductRow& row);
  std::wstring MakerFolder() const;
  std::wstring FolderOf(int code, bool& produced);
  std::wstring Expand(const std::wstring& text);

  Qz_ProductRow m_rows[kRowCount];
  Qz_MachineFolders m_folders;
  std::wstring m_kind, m_version, m_appKey, m_user, m_runtimeFolder;
  std::wstring m_appComponent, m_appCache, m_appScript, m_appExec;
  int m_row, m_device, m_simulator, m_depth;
};
