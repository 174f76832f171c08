// The workbench's application object: its settings, the start-up (splash,
// main frame, panes), help and the About box.
#pragma once
#include <tk/toolkit.h>

#include "WqbSettings.h"

class CWQBApp : public CWinApp {
 public:
  CWQBApp();
  BOOL InitInstance() override;
  int ExitInstance() override;

  void ShowHelp();
  void CloseHelpWindows();

  WqbSettings m_settings;
  // The settings and options were read: only then are the options written
  // at exit (a start that stopped early leaves the user's file alone).
  bool m_settingsLoaded = false;
  UINT m_clipboardFormat = 0;
  HWND m_helpWindow = nullptr;

 protected:
  afx_msg void OnAppAbout();
  afx_msg void OnHelp() { ShowHelp(); }
  DECLARE_MESSAGE_MAP()

 private:
  HMODULE m_helpModule = nullptr;
  void* HtmlHelpEntry();
};

extern CWQBApp theApp;
