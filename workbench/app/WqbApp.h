// The workbench's application object: its settings, the start-up (splash,
// main frame, panes), help and the About box.
#pragma once
#include <mossglen/SciTE.h>
#include <tk/toolkit.h>

#include "WqbPrint.h"
#include "WqbSettings.h"

class CWQBApp : public CWinApp {
 public:
  CWQBApp();
  BOOL InitInstance() override;
  int ExitInstance() override;

  void ShowHelp();
  // Prints the editor's text (its selection when chosen in the dialog).
  void PrintSource(CSciTE* editor, BOOL showDialog);
  // Print Setup: the printer and its settings for the next job.
  void PrintSetup();
  // Page Setup: the four margins of the next jobs, in the locale's unit.
  void PageSetup();
  void CloseHelpWindows();
  // Restyles every open editor from the style table.
  void ApplyEditorStyles();

  WqbSettings m_settings;
  // The settings and options were read: only then are the options written
  // at exit (a start that stopped early leaves the user's file alone).
  bool m_settingsLoaded = false;
  UINT m_clipboardFormat = 0;
  HWND m_helpWindow = nullptr;

 protected:
  afx_msg void OnAppAbout();
  afx_msg void OnHelp() { ShowHelp(); }
  // Preferences, Batch Compile and the log viewer (WqbPrefDlgs.cpp, WqbExecDlgs.cpp).
  afx_msg void OnPreferences();
  afx_msg void OnBatchCompile();
  afx_msg void OnUpdateBatchCompile(CCmdUI* ui);
  afx_msg void OnLogViewer();
  afx_msg void OnUpdateLogViewer(CCmdUI* ui);
  afx_msg void OnSaveAllCompress();
  afx_msg void OnUpdateSaveAllCompress(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  HMODULE m_helpModule = nullptr;
  HGLOBAL m_printDevMode = nullptr;
  HGLOBAL m_printDevNames = nullptr;
  PrintMargins m_printMargins{0, 0, 0, 0};  // 0 = the printer's border only
  // A printer exists; else its box and FALSE.
  BOOL CheckPrinter();
  // The printer dialog failed (not cancelled): its reason in a box.
  void ReportPrintDialogFailure();
  void* HtmlHelpEntry();
};

extern CWQBApp theApp;
