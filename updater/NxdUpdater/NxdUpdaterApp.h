// CNxdUpdaterApp: the updater program. Its start-up guards the single
// instance, reads the launcher switches (or the update address of the
// designer's options file), loads the language library and runs the update
// dialog; the program ends when the dialog does.
#pragma once

#include <mfclayer.h>

#include "RunnerHelper.h"
#include "UpdaterStartup.h"

class CNxdUpdaterApp : public CWinApp, public Qz_RunnerHelper {
 public:
  CNxdUpdaterApp();

  BOOL InitInstance() override;
  int ExitInstance() override;

 private:
  // Ends the start-up with a message box captioned with the application's name.
  void Refuse(const CString& text);

  HANDLE m_instanceMutex = nullptr;
  UINT m_searchMessage;
  CResModule m_resModule;
  HMODULE m_resourceLibrary = nullptr;
  CString m_resourceName = L"Pellrond400.DLL";
  CString m_folder;
};
