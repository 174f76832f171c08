// Qz_VqpConfiguration: where the platform's runtime installations and the
// user's special folders are, for this machine and a connected device, and
// the expansion of a leading "%NAME%" placeholder of a path (ResolvePath).
#pragma once
#include <windows.h>

#include <string>

#include "QzPathPlaceholders.h"

struct Qz_PlatformFolders : Qz_MachineFolders {
  std::wstring name;
};

struct Qz_RuntimeRecord {
  std::wstring kind, version;
  int loaded = 0, device = 0;
  std::wstring folderName, programName, installLocation, registryName, componentFolder, cacheFolder, scriptFolder;
};

class Qz_VqpConfiguration {
 public:
  enum { kLocal = 0, kDevice = 1, kCurrentPlatform = 99, kRuntimeCount = 31 };
  enum { kNoPlaceholder = qzpath::kNoPlaceholder, kUnclosed = qzpath::kUnclosed, kAlias = qzpath::kAlias };

  // Fills the tables and scans this machine's folders (scan false keeps the defaults).
  explicit Qz_VqpConfiguration(bool scan = true);
  virtual ~Qz_VqpConfiguration() {}

  // Expands a leading placeholder of source into output; answers its id, 0
  // for a text without one, 0xFFFF when the "%" is not closed.
  int ResolvePath(const std::wstring& source, std::wstring& output, int platform = kCurrentPlatform);

  Qz_PlatformFolders& Folders(int platform);
  const Qz_RuntimeRecord& RuntimeRecord(int index) const { return m_runtime[index]; }
  // The runtime record for a platform, its registry read on first use.
  Qz_RuntimeRecord& Runtime(int platform);
  const std::wstring& UserName() const { return m_userName; }

  std::wstring MakerFolder(int platform);
  std::wstring InstallFolder(int platform);
  std::wstring ComponentFolder(int platform);
  std::wstring ExecutionFolder(int platform);
  std::wstring EngineFolder(int platform);
  std::wstring UserRuntimeFolder(int platform);
  std::wstring SetupFolder(int platform);

 private:
  int Platform(int platform) const { return platform == kCurrentPlatform ? m_currentPlatform : (platform ? 1 : 0); }
  bool IsNewVersion(const std::wstring& version) const { return version == L"3.2" || version == L"3.3"; }
  void ReadRegistry(Qz_RuntimeRecord& record);
  void ScanLocalFolders();
  std::wstring Expand(const std::wstring& text, int platform);
  std::wstring ValueOf(int id, int platform, bool& produced);

  Qz_PlatformFolders m_folders[2];
  Qz_RuntimeRecord m_runtime[kRuntimeCount];
  std::wstring m_currentKind, m_currentVersion, m_appKey;
  int m_currentPlatform, m_sExecPath, m_currentRuntime;
  std::wstring m_componentOverride[2], m_execOverride[2];
  std::wstring m_userName;
  int m_depth;  // expansion depth: a value that names itself ends the expansion
};
