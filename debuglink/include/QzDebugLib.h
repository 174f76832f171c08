// QzDebugLib320U: the designer's side of script debugging. Qz_DebugControl
// starts a debuggee, receives its reports on a message-only window and
// drives it with asynchronous commands and synchronous queries.
#pragma once
#include <windows.h>
#include "qz/QzBaseLib.h"
#include "QzDebugProto.h"

#if defined(QZDEBUG_BUILD)
#define QZDEBUG_API __declspec(dllexport)
#else
#define QZDEBUG_API __declspec(dllimport)
#endif

// Link states.
enum {
  QZDEBUG_STATE_IDLE = 0,
  QZDEBUG_STATE_INIT = 100,
  QZDEBUG_STATE_STOPPED = 200,
  QZDEBUG_STATE_RUNNING = 500
};

// Private messages of the link's window. They carry nothing: what they act
// on waits in the link object, so that a message posted by anybody else
// finds nothing to do.
#define WM_DEBUG_INITREMOTE (WM_USER + 100)
#define WM_DEBUG_STOPPED (WM_USER + 110)

// The longest source text GetSourceStr reads, in characters, whatever
// length the debuggee claims.
#define QZDEBUG_MAX_SOURCE_CHARS (16 * 1024 * 1024)

class QZDEBUG_API Qz_DebugControl {
 public:
  Qz_DebugControl();
  virtual ~Qz_DebugControl();

  // Called once the debuggee's context is known and the init command is
  // sent; 0 lets the debuggee run, anything else closes the link.
  virtual int OnDebugStart() = 0;
  virtual void OnDebugOutput(const Qz_WString& text) = 0;
  virtual void OnDebugStop(const Qz_WString& source, int line) = 0;
  // The debuggee ended: it said so, it exited, or it stopped answering.
  virtual void OnDebugEnd() = 0;

  // The link owns handles of the debuggee; it cannot be copied.
  Qz_DebugControl(const Qz_DebugControl&) = delete;
  Qz_DebugControl& operator=(const Qz_DebugControl&) = delete;

  int InitControl(const wchar_t* first, const wchar_t* second);
  int CreateDebugProcess(const wchar_t* program, const wchar_t* args);
  int IsInit() const;
  int CloseControl();
  void Clear();
  int GoDebug(int command);
  int GotoStep(const wchar_t* source, int line);
  int InitRemoteContext();

  int AddDebugBreak(const wchar_t* source, int line);
  int DeleteDebugBreak(const wchar_t* source, int line);
  int GetDebugAppName(Qz_WString& name);
  int GetCurrentPosition(Qz_WString& source, int& line);
  int GetSourceStr(const wchar_t* source, Qz_WString& text);
  int GetCallFuncCount();
  int GetCallFuncInfo(int index, Qz_WString& text);
  int MoveCallFuncPoint(int index);
  int GetContextVarCount();
  int GetContextVarValue(int index, Qz_WString& name, Qz_WString& value);
  int GetExprValue(const wchar_t* expr, Qz_WString& value);

  int GetDebugState() const { return m_nState; }
  const Qz_WString& GetEventName() const { return m_strEventName; }
  HWND GetMsgWindow() const { return m_hWnd; }
  // The parameters of the last start ("-D event:window arguments").
  const Qz_WString& GetStartParams() const { return m_strParams; }

  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

 protected:
  int WriteControlData(const Qz_DebugControlData& rec, int textBytes);
  int ReadControlData(Qz_DebugControlData& rec);
  // The synchronous exchange: the reply's value, or -1.
  int RemoteControl(Qz_DebugControlData& rec, int code, int value, const wchar_t* text);

  // How long a query thread may take, and how long a started debuggee may
  // take to announce its context, before the link gives it up (ms).
  DWORD m_nQueryTimeout;
  DWORD m_nStartTimeout;
  // The longest source text GetSourceStr reads (QZDEBUG_MAX_SOURCE_CHARS).
  int m_nMaxSourceChars;

 private:
  int IsConnected() const;
  int Query(int code, int value, const wchar_t* text, int replyCode, Qz_DebugControlData& rec);
  int AsyncCommand(int code, int value, const wchar_t* text);
  LRESULT OnCopyData(HWND sender, const COPYDATASTRUCT* cds);
  void OnContext(HWND sender, const void* data, DWORD size);
  void OnStopped(const char* text, DWORD size);
  void OnEnded();
  void OnWatch();
  void GiveUpDebuggee();
  void ForgetProcess();
  void ForgetReports();
  void DestroyMsgWindow();

  HANDLE m_hEvent;
  HWND m_hWnd;
  int m_nState;
  Qz_WString m_strEventName;
  Qz_WString m_strSecond;
  Qz_WString m_strFirst;
  Qz_WString m_strProgram;
  Qz_WString m_strArgs;
  Qz_WString m_strParams;
  HANDLE m_hProcess;
  DWORD m_dwProcessId;
  int m_nSpare;
  UINT64 m_nRemoteContext;
  UINT64 m_nRemoteBuffer;
  UINT64 m_nRemoteEntry;
  HWND m_hDebuggeeWnd;  // the reporting window the context block names
  UINT m_nReportCodePage;  // of the texts of its reports: by the block's version
  DWORD m_dwStartTick;
  // Follow-ups of a report, waiting for the link's own posted message.
  int m_bInitPending;
  int m_bStopPending;
  Qz_WString m_strStopSource;
  int m_nStopLine;
};

extern "C" {
QZDEBUG_API int QzInitDebugContext(void* context);
QZDEBUG_API int QzSetDebugControl(const wchar_t* text);
}
