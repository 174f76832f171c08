// The module object: the process preparation, the runtime settings in the
// registry with their defaults, the staged runtime files, the screen
// values of the start-up.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// HKEY_CURRENT_USER key of the runtime settings (followed by a sub-key).
#define VQ_SETTINGS_KEY L"SOFTWARE\\AppDataLow\\SoftWare\\Orvantek\\velquin320U"

class CVelquinXApp {
 public:
  static CVelquinXApp& Get();
  // Once per process, on the first instance's window.
  void PrepareOnce();
  // Moves the staged files RenameLists names from ExecPath into
  // targetFolder (the system folder when empty), then empties the list.
  // Only plain names of the runtime's own modules are taken.
  void MoveStagedFiles(const std::wstring& targetFolder = std::wstring());
  void WriteSettingDefaults();
  int ScreenWidth() const { return m_screenW; }
  int ScreenHeight() const { return m_screenH; }
  const std::wstring& Layout() const { return m_layout; }

  // 0, or 110 when the key cannot be opened (the text set only when the
  // value exists).
  static int ReadRegistryText(HKEY root, const std::wstring& subKey, const wchar_t* name, std::wstring& text);
  static int WriteRegistryText(HKEY root, const std::wstring& subKey, const wchar_t* name, const std::wstring& text);
  // Whether a staged item may be moved: "_" and a module name of the
  // runtime, no folder, no drive, no stream.
  static bool IsAcceptedStagedName(const std::wstring& item);

 private:
  CVelquinXApp();
  int m_prepared;
  int m_screenW, m_screenH;
  std::wstring m_layout;
};

// The runtime folder (ExecPath of the settings) with a final backslash.
std::wstring VqExecFolder();
// Expands a leading %INSTALL%, %EXECPATH% or %COMPONENT% of a path.
std::wstring VqResolvePath(const std::wstring& path);

// Pre-translation of a message being taken from the queue (the hook's).
int RouteHookedMessage(MSG* msg, bool removing);
