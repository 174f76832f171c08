// The module-reading daemon's logic, without windows. A second copy of the
// designer ("-daemon", "-component") loads the frame modules of a folder
// one by one and reports each step to the designer's reading dialog; when a
// module kills the daemon, the dialog starts a new one that goes on after
// that module. The dialogs (NxdDaemonDialogs.h) are thin shells around
// NxdModuleReader (the daemon's worker) and NxdReadingSession (the reading
// dialog's state).
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "NxdDaemonProtocol.h"

class Qz_Module;

// Window titles of the two sides.
extern const wchar_t kDaemonReadingDialogTitle[];  // "Nxd Protocols Reading Dialog"
extern const wchar_t kDaemonDialogTitle[];         // "Nxd Read DLL Daemon Dialog"
// The designer program the dialog starts as the daemon.
extern const wchar_t kDaemonProgramFile[];  // "Nxd320U.exe"

// What the designer's command line asks for.
struct NxdDaemonCommandLine {
  bool daemon = false;     // "-daemon"
  bool component = false;  // "-component", anywhere after the first character
  HWND dialog = nullptr;   // "-dialog N": the reading dialog that started it
};
NxdDaemonCommandLine ParseDaemonCommandLine(const wchar_t* commandLine);
// Whether a word of the command line is word.
bool HasCommandLineWord(const wchar_t* commandLine, const wchar_t* word);
// The command line of a daemon started for dialog: "program" -daemon
// [-component] -dialog N.
std::wstring MakeDaemonCommandLine(const std::wstring& program, bool component, HWND dialog);

// The "*.dll" names of a folder (no folder part), in listing order; false
// when the folder cannot be listed (an empty folder lists fine).
bool ListDllNames(const std::wstring& folder, std::vector<std::wstring>& names);

// Whether the module name of folder (loaded by its full path) makes a
// platform component: its frame object declares itself one. The module is
// unloaded again.
bool NxdIsComponentModule(const std::wstring& folder, const std::wstring& name, UINT32 index);

// Where the worker reports to (the daemon dialog sends these on to the
// reading dialog).
class INxdModuleReport {
 public:
  virtual ~INxdModuleReport() {}
  virtual void ShowText(const std::wstring& text) {}
  virtual void Progress(const DaemonModuleRecord& record) = 0;   // about to load
  virtual void Component(const DaemonModuleRecord& record) = 0;  // passed
  virtual void Finished() = 0;
};

// The daemon's worker: reads the modules of a folder. Frame modules that
// are not components stay loaded until the reader is destroyed (as the
// runtime would hold them); everything else is unloaded at once.
class NxdModuleReader {
 public:
  NxdModuleReader() {}
  ~NxdModuleReader();
  NxdModuleReader(const NxdModuleReader&) = delete;
  NxdModuleReader& operator=(const NxdModuleReader&) = delete;

  // Lists folder, puts the HTTP adaptor in front when it is missing, skips
  // up to and including resumeAfter (when given) and reads the rest;
  // componentMode also reports component modules. Ends with Finished.
  // false, with nothing reported, when the folder cannot be listed.
  bool Read(const std::wstring& folder, bool componentMode, const std::wstring* resumeAfter, INxdModuleReport& report);
  // Reads one module: true when it is a frame module that passes (a
  // component only in component mode).
  bool ReadOne(const std::wstring& folder, const std::wstring& name, UINT32 index, bool componentMode);
  size_t KeptCount() const { return kept_.size(); }

 private:
  std::vector<std::pair<Qz_Module*, void*>> kept_;
};

// The reading dialog's side effects, which the dialog implements with its
// window and the tests with a record.
class INxdReadingHost {
 public:
  virtual ~INxdReadingHost() {}
  // Starts a daemon; its process id, 0 when it could not be started.
  virtual DWORD StartDaemon() = 0;
  // Whether the daemon window (of the daemon process) still exists.
  virtual bool DaemonAlive(HWND daemon) = 0;
  virtual void Send(HWND daemon, DWORD code, const std::wstring* text) = 0;
  virtual void ShowProgress(UINT32 range, UINT32 position, unsigned percent, const std::wstring* name) = 0;
  virtual void SetWatchTimer(bool on) = 0;  // timer 2
  virtual void SetStartTimer() = 0;         // timer 1, 5 s
  virtual void KillStartTimer() = 0;
  virtual void PrintMessage(const std::wstring& text) = 0;
  virtual void End(int result) = 0;
};

// The reading dialog's state: the daemon in use, the module being read, the
// found list, and the restart after a daemon that died.
class NxdReadingSession {
 public:
  NxdReadingSession(INxdReadingHost& host, const std::wstring& componentFolder)
      : host_(host), folder_(componentFolder) {}

  // The dialog opened: start the first daemon (IDCANCEL when it cannot).
  void Open();
  // A WM_COPYDATA from sender; false (ignored) unless sender is a window of
  // the daemon process started last, with a well-formed record.
  bool OnCopyData(HWND sender, DWORD code, const void* data, DWORD size);
  void OnStartTimer();  // timer 1
  void OnWatchTimer();  // timer 2
  // Cancel or close: the daemon is told to end.
  void Close();

  bool Answered() const { return answered_; }
  const std::vector<std::wstring>& Found() const { return found_; }
  const std::wstring& CurrentModule() const { return current_; }
  int Restarts() const { return restarts_; }

 private:
  bool StartDaemon();

  INxdReadingHost& host_;
  std::wstring folder_;
  DWORD daemonPid_ = 0;
  HWND daemon_ = nullptr;  // the sender of the last 1000
  bool daemonReady_ = false;
  std::wstring current_;
  bool restart_ = false;
  bool answered_ = false;
  bool ended_ = false;
  int restarts_ = 0;
  std::vector<std::wstring> found_;
};

// The text the Message pane gets for a module that killed the daemon.
std::wstring DaemonFailedModuleText(const std::wstring& name);
