// The updater's start-up steps outside its dialog: the window search by
// registered message, the options file, the resource library and the
// system's error texts.
#pragma once

#include <mfclayer.h>

#include "RunnerHelper.h"

// The application's name: the caption of its message boxes.
#define NXD_UPDATER_APP_NAME L"Nxd Updater"

// The registered messages shared with the designer (registered at start).
extern const UINT UWM_NXD;
extern const UINT UWM_NXD_END;
extern const UINT UWM_NXDUPDATER;

namespace updater {

// The updater's own defaults: -D "Win32", -K "Nxd310U", -L "true", -V "3.1".
void SetLauncherDefaults(Qz_RunnerHelper& switches);
// The folder of the running program, without a trailing backslash.
CString ProgramFolder();
// The first top-level window that answers message (sent with 0, 0; blocking,
// aborted when the window hangs, 200 ms at most) with the message's id.
HWND FindAnsweringWindow(UINT message);
// Sends message to window the same way; TRUE when it answered with the id.
BOOL WindowAnswers(HWND window, UINT message);
// Reads "updateurl" of the first update_info element of folder's
// nxd_options.xml into -U. FALSE with the message to show in *failure.
BOOL ReadUpdateUrl(const CString& folder, Qz_RunnerHelper& helper, CString* failure);
// Makes sure the folder "ORVANTEK" exists in the program-files folder.
BOOL EnsureMakerFolder();
// Loads the resource library (upper-cased, ".DLL" added when missing); null
// when it does not load.
HMODULE LoadResourceLibrary(const CString& name);
// The system's text for an error code ("unknown" when there is none).
CString SystemErrorText(DWORD code);

}  // namespace updater

// A loaded resource library and its optional exports.
class CResModule {
 public:
  explicit CResModule(HMODULE module = nullptr) : m_hModule(module) {}
  void Attach(HMODULE module) { m_hModule = module; }
  HMODULE GetHandle() const { return m_hModule; }
  // Whether the module exports the function (the name is looked up in the
  // ANSI code page).
  BOOL HasFunction(LPCWSTR name) const;
  // Calls the export without arguments: 1 when called, 0 when missing.
  int CallFunction(LPCWSTR name) const;

 private:
  FARPROC Find(LPCWSTR name) const;
  HMODULE m_hModule;
};
