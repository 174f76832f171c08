// QzPlatformLib320U: the one script host of the platform's run times. The
// form host, the debuggee and the runtime controls derive from it and share
// its include resolution, its time budget, its keeping of input while a
// script runs, and its error report; each gives its own output (alert,
// confirm, trace).
#pragma once

#include <qz/QzInterp.h>
#include <qz/QzPlatExport.h>

class Qz_PlatformGlobal;

// What a failed run reports: the message, the source it failed in and the
// line (1-based; 0 when the failure has no line).
struct QZPLAT_API Qz_ScriptError {
  Qz_WString message;
  Qz_WString source;
  int line = 0;
  bool byUser = false;  // the user stopped the run: nothing to show them
  // "source(line): message".
  Qz_WString Text() const;
};

// An include of a script, resolved as every run time resolves it:
// "group::file" is the file in the script folder of the project's group;
// a drive path or a network path stands as it is; a rooted path ("\lib\a.js"
// or "/lib/a.js") lies under the project's folder (the Start XML's), or
// under the including script's folder when there is no project; any other
// name lies beside the including script. Answers 0 with the full path and
// the text (as QzReadScriptFile reads it, in the group's code page, else the
// project's), or -1 with err.
QZPLAT_API int QzResolveScriptInclude(Qz_PlatformGlobal* global, const wchar_t* name, const wchar_t* fromSource,
                                      Qz_WString& source, Qz_WString& text, Qz_WString& err);
// The text of a script file: UTF-16 or UTF-8 with its mark; without one,
// UTF-8 when the bytes are UTF-8, else codePage (0: UTF-8 always). 0 when
// the file cannot be read.
QZPLAT_API int QzReadScriptFile(const wchar_t* path, Qz_WString& text, UINT codePage = 0);

// A wait outside the script that runs on this thread (a transaction
// waiting for its server) takes the user's input as the run itself does:
// the windows are painted, the input is kept for after the run, and Esc or
// a close asks whether to stop. 1 when the user chose to stop (the run
// then ends as stopped by the user), 0 to go on waiting, -1 when no script
// runs on this thread (the input is left where it is).
QZPLAT_API int QzScriptWaitInput();

class QZPLAT_API Qz_PlatformScriptHost : public Qz_ScriptHost {
 public:
  explicit Qz_PlatformScriptHost(Qz_PlatformGlobal* global = nullptr);
  ~Qz_PlatformScriptHost() override;
  void SetGlobal(Qz_PlatformGlobal* global) { m_pGlobal = global; }
  Qz_PlatformGlobal* GetGlobal() const { return m_pGlobal; }
  // The window whose top-level window owns the question to stop a script
  // (null: the active window).
  void SetWindow(HWND w) { m_hWnd = w; }

  int LoadInclude(const wchar_t* name, const wchar_t* fromSource, Qz_WString& source, Qz_WString& text,
                  Qz_WString& err) override;
  // No timers in these run times: refused.
  int SetTimer(int id, int ms) override;
  int KillTimer(int id) override;
  // A run has Qz_MainForm::GetScriptTimeLimit() to end.
  void OnRunStart() override;
  // Repaints the windows and keeps the user's other input for after the
  // run (posted back in order when it ends), but a close (the close box, Alt+F4) or
  // Esc asks whether to stop the script. Answers 0 once
  // the time is spent or the user chose to stop.
  int OnIdle() override;
  // Runs OnDebugStatement; the time it takes (a debugger's stop) is not the
  // script's.
  void OnStatement(Qz_Interpreter* interp, const wchar_t* source, int line) override;
  // Gives back the input kept while the run went on, each message with the
  // keys' state (Shift, Ctrl, ...) it came with.
  void OnRunEnd() override;
  // QzScriptWaitInput for this host's run.
  int TakeWaitInput();

  // Time the run waited outside the script (a transaction waiting on its
  // server, bounded by its own time-out) is not the script's.
  void ExcludeWait(DWORD ms) { m_budget.Exclude(ms); }
  const Qz_RunBudget& Budget() const { return m_budget; }
  int WasStoppedByUser() const { return m_bUserStop; }
  // The error of the run that answered rc (a negative code), with the
  // interpreter's place: a run stopped for its time or by the user says so.
  Qz_ScriptError ErrorOf(const Qz_Interpreter& interp, int rc) const;

 protected:
  // The debugger's hook before each statement (nothing by default).
  virtual void OnDebugStatement(Qz_Interpreter* interp, const wchar_t* source, int line);
  // Asks the user whether to stop the running script; 1 to stop. The
  // default is a Yes/No message box owned by owner.
  virtual int AskToStop(HWND owner);

 private:
  Qz_PlatformScriptHost(const Qz_PlatformScriptHost&) = delete;
  Qz_PlatformScriptHost& operator=(const Qz_PlatformScriptHost&) = delete;
  int TakeInput();

  Qz_PlatformGlobal* m_pGlobal;
  HWND m_hWnd;
  Qz_RunBudget m_budget;
  int m_bUserStop;
  int m_bAsking;
  void* m_pKept;  // the input kept while the run goes on (MSG records)
};
