// The records other programs send the designer's main frame by WM_COPYDATA:
// the simulator's trace text (103 a full part, 102 the last or only part)
// and a request to list a migration report for the open project (101).
// Every record is checked against the byte count that came with it.
#pragma once
#include <windows.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

enum {
  kCopyDataOpenProjectFile = 101,  // OpenProjectFileRequest
  kTraceCopyDataEnd = 102,
  kTraceCopyDataPart = 103
};

// SimulatorTraceRecord: process id, title byte count, 260 title units, text
// byte count, 2048 text units.
const DWORD kTraceRecordBytes = 4628;
const size_t kTraceTitleChars = 260;
const size_t kTracePartChars = 2048;
// OpenProjectFileRequest: path length, 260-byte project path, report path length, report path.
const DWORD kOpenProjectHeadBytes = 268;

struct NxdCopyDataAction {
  enum Kind { kNone, kPrintTrace, kListReport };
  Kind kind = kNone;
  std::wstring text;  // the line for the Debug pane, or the report path to list
};

class NxdCopyDataReceiver {
 public:
  NxdCopyDataReceiver() = default;
  ~NxdCopyDataReceiver();
  NxdCopyDataReceiver(const NxdCopyDataReceiver&) = delete;
  NxdCopyDataReceiver& operator=(const NxdCopyDataReceiver&) = delete;

  // A process the designer started that may send (a simulator run with the
  // frame as its "-Q" window); the receiver owns the handle, which also
  // keeps the process id from being given to another process.
  void AddSenderProcess(HANDLE process);
  // The process id of the window that sent a message (the WM_COPYDATA
  // wParam) when it belongs to a running process that AddSenderProcess
  // named; 0 otherwise.
  DWORD StartedSenderOf(HWND sender);

  // The most text kept for one sender until its last part, and the most
  // senders with text pending (the oldest is dropped for a new one).
  enum { kPendingCharsCap = 1 << 20, kPendingSendersCap = 16 };

  // What the frame should do with one message; openStartXml is the open
  // project's Start XML path (empty without a project). senderPid is the
  // verified sender's process id (StartedSenderOf): trace parts are kept
  // and shown under it, never under the id the record itself carries, and
  // are refused without one.
  NxdCopyDataAction Receive(ULONG_PTR code, const void* data, DWORD size, const std::wstring& openStartXml,
                            DWORD senderPid);
  size_t PendingSenders() const { return m_pending.size(); }

 private:
  NxdCopyDataAction ReceiveTrace(ULONG_PTR code, const BYTE* data, DWORD pid);
  std::map<DWORD, std::wstring> m_pending;  // by the sender's process id
  std::deque<DWORD> m_order;                // senders, oldest first
  std::vector<HANDLE> m_senders;            // the started processes
  // Closes the handles of the started processes that have ended.
  void DropEndedSenders();
};
