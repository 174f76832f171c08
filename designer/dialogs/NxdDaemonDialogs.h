// The two dialogs of the module-reading daemon: the designer's reading
// dialog, which starts the daemon, shows its progress and restarts it after
// a module that killed it, and the daemon's own hidden dialog, whose worker
// thread reads the modules. Their logic is in NxdModuleDaemon.h.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NxdModuleDaemon.h"

// What the reading dialog needs of the designer.
struct NxdReadingSettings {
  std::wstring program;          // the designer program ("" : Nxd320U.exe beside the running one)
  std::wstring componentFolder;  // scanned; the daemon's current folder
  std::function<void(const std::wstring&)> printMessage;  // the Message pane
  UINT startTimeoutMs = 5000;  // a first daemon silent this long: the reading ends
};

class CDlgProgressReadModule : public CXTResizeDialog, private INxdReadingHost {
 public:
  CDlgProgressReadModule(const NxdReadingSettings& settings, CWnd* parent = nullptr);
  virtual ~CDlgProgressReadModule();

  BOOL m_bComponentMode = FALSE;  // set before DoModal
  // After DoModal: whether a daemon answered, and the modules that passed.
  bool Answered() const { return m_session.Answered(); }
  const std::vector<std::wstring>& Found() const { return m_session.Found(); }
  int Restarts() const { return m_session.Restarts(); }

  virtual BOOL OnInitDialog() override;
  virtual void OnCancel() override;

 protected:
  afx_msg BOOL OnCopyData(CWnd* wnd, COPYDATASTRUCT* data);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  DWORD StartDaemon() override;
  bool DaemonAlive(HWND daemon) override;
  void Send(HWND daemon, DWORD code, const std::wstring* text) override;
  void ShowProgress(UINT32 range, UINT32 position, unsigned percent, const std::wstring* name) override;
  void SetWatchTimer(bool on) override;
  void SetStartTimer() override;
  void KillStartTimer() override;
  void PrintMessage(const std::wstring& text) override;
  void End(int result) override;
  void CloseDaemonHandle();

  NxdReadingSettings m_settings;
  NxdReadingSession m_session;
  CProgressCtrl m_progress;
  HANDLE m_daemonProcess = nullptr;
};

// Runs the reading dialog and answers the modules to use: the found list
// when a daemon answered and the reading finished, else every "*.dll" of
// the component folder.
std::vector<std::wstring> ReadUsableModules(const NxdReadingSettings& settings, bool componentMode,
                                            CWnd* parent = nullptr);

class CReadModuleDaemon : public CDialog, private INxdModuleReport {
 public:
  explicit CReadModuleDaemon(HWND readingDialog = nullptr);
  virtual ~CReadModuleDaemon();

  BOOL m_bComponentMode = FALSE;
  virtual BOOL OnInitDialog() override;

 protected:
  afx_msg BOOL OnCopyData(CWnd* wnd, COPYDATASTRUCT* data);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  static UINT ReadModulesThread(LPVOID self);
  bool FindReadingDialog();
  void ShowText(const std::wstring& text) override;
  void Progress(const DaemonModuleRecord& record) override;
  void Component(const DaemonModuleRecord& record) override;
  void Finished() override;
  void SendToDialog(DWORD code, const void* data, DWORD size);

  HWND m_readingDialog;
  DWORD m_readingPid = 0;
  std::wstring m_folder;
  bool m_resume = false;
  std::wstring m_resumeAfter;
  HANDLE m_thread = nullptr;
  std::unique_ptr<NxdModuleReader> m_reader;
};

// Runs the daemon dialog; the program then ends.
void RunReadModuleDaemon(BOOL componentMode, HWND readingDialog = nullptr);
// Start-up's check, before anything else is set up: with "-daemon" on the
// command line the daemon runs and true comes back (the program then ends
// without a main window); false otherwise.
bool RunDaemonIfAsked(const wchar_t* commandLine);
// Whether this process runs as the daemon.
bool IsDaemonProcess();
