// The module object: the process preparation, the runtime settings in the
// registry with their defaults, the staged runtime files, the screen
// values of the start-up.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// HKEY_CURRENT_USER key of the runtime settings (followed by a sub-key).
#define VQ_SETTINGS_KEY L"SOFTWARE\\AppDataLow\\SoftWare\\Orvantek\\velquin320U"
// HKEY_LOCAL_MACHINE key of the per-machine installation: the staging
// folder ("ExecPath") and the staged files ("RenameLists") that its
// installer leaves. A page's process, which may write the user's key
// above, cannot write this one.
#define VQ_STAGING_KEY L"SOFTWARE\\Orvantek\\velquin320U"

class CVelquinXApp {
 public:
  static CVelquinXApp& Get();
  // Once per process, on the first instance's window.
  void PrepareOnce();
  // Moves the staged files RenameLists names from ExecPath (both of the
  // per-machine key) into targetFolder (the system folder when empty),
  // then empties the list. Only plain names of the runtime's own modules
  // are taken, and only DLL images of this machine whose signature the
  // system trusts and whose signer is the signer of the module they
  // replace (of this plug-in's module when there is none yet).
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
  // Moves one staged file to dest when it passes the checks above; 1 when
  // it was moved.
  static int MoveStagedFile(const std::wstring& source, const std::wstring& dest);

 private:
  CVelquinXApp();
  int m_prepared;
  int m_screenW, m_screenH;
  std::wstring m_layout;
};

// The runtime folder (ExecPath of the settings) with a final backslash.
std::wstring VqExecFolder();

// Pre-translation of a message being taken from the queue (the hook's).
int RouteHookedMessage(MSG* msg, bool removing);
