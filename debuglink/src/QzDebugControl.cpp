// The designer's side of script debugging: starts the debuggee, receives its
// reports and drives it through its control buffer and named event.
#include "QzDebugLib.h"
#include <shellapi.h>
#include <string.h>

namespace {

// Stored by DllMain when the library loads; RegisterLinkClass and InitControl need it because the
// window class belongs to this library's module.
HINSTANCE g_hInstance = nullptr;
void* g_pDebugContext = nullptr;
const wchar_t kWindowClass[] = L"QzDebugCtrlMsgCls";
const UINT_PTR kWatchTimer = 1;
// The end of a debuggee that dies silently is noticed at the first watch tick after it, so roughly
// this long afterwards.
const UINT kWatchPeriod = 100;  // ms

// A text whose UTF-16 form with its terminator fits the control text.
bool FitsCommandText(const wchar_t* text) {
  // The longest accepted text, 126 characters, takes 127 of the control text's 128 units with its
  // zero. Null passes too, and is sent as an empty text.
  return !text || wcslen(text) <= QZDEBUG_MAX_COMMAND_TEXT;
}

bool IsExecutable(DWORD protect) {
  // Tested as bits, not for equality, because Windows can combine modifier flags with the basic
  // protection value.
  return (protect & (PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                     PAGE_EXECUTE_WRITECOPY)) != 0;
}

bool IsWritable(DWORD protect) {
  return (protect & (PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE |
                     PAGE_EXECUTE_WRITECOPY)) != 0;
}

// Whether [address, address + size) lies in one committed region of the
// process that has the wanted access.
bool RegionHolds(HANDLE process, UINT64 address, SIZE_T size, bool exec) {
  MEMORY_BASIC_INFORMATION mbi;
  if (!address || VirtualQueryEx(process, (LPCVOID)(UINT_PTR)address, &mbi, sizeof mbi) != sizeof mbi)
    return false;
  // Guard and no-access pages are refused even though they are committed, since reading or writing
  // them from here would fail.
  if (mbi.State != MEM_COMMIT || (mbi.Protect & (PAGE_GUARD | PAGE_NOACCESS)))
    return false;
  if (exec ? !IsExecutable(mbi.Protect) : !IsWritable(mbi.Protect)) return false;
  // The range must end inside the region that holds its start. With a region from 0x10000 to
  // 0x11000, a 368-byte block at 0x10F00 would end at 0x11070 and is refused, even if the next
  // region is writable as well.
  UINT64 end = (UINT64)(UINT_PTR)mbi.BaseAddress + mbi.RegionSize;
  return address + size <= end;
}

// A report's text, up to its zero or its size, in the debuggee's code page.
Qz_WString FromReport(const char* text, DWORD size, UINT codePage) {
  // The count stops at size when the sender left out the zero, so nothing behind the copied data
  // is read.
  DWORD n = 0;
  while (n < size && text[n]) ++n;
  return Qz_WString(text, (int)n, codePage);
}

bool RegisterLinkClass() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  // The class outlives a single link object, so a later link in the same process finds it
  // registered and reuses it.
  if (GetClassInfoExW(g_hInstance, kWindowClass, &wc)) return true;
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Qz_DebugControl::WndProc;
  // Room for one pointer: InitControl stores the link object at offset 0 and WndProc reads it
  // back. It is zero while the window is being created, which is why WndProc checks for null.
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = g_hInstance;
  wc.hIcon = LoadIconW(nullptr, (LPCWSTR)IDI_APPLICATION);
  wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = kWindowClass;
  return RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_hInstance = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" int QzInitDebugContext(void* context) {
  g_pDebugContext = context;
  return 0;
}

extern "C" int QzSetDebugControl(const wchar_t*) { return 0; }

// Opens nothing yet. InitControl has to succeed first, as CreateDebugProcess refuses to run
// without the message window. Both time-outs are in milliseconds.
Qz_DebugControl::Qz_DebugControl()
    : m_nQueryTimeout(5000), m_nStartTimeout(20000), m_nMaxSourceChars(QZDEBUG_MAX_SOURCE_CHARS),
      m_hEvent(nullptr), m_hWnd(nullptr), m_nState(QZDEBUG_STATE_IDLE), m_hProcess(nullptr),
      m_dwProcessId(0), m_nSpare(0), m_nRemoteContext(0), m_nRemoteBuffer(0), m_nRemoteEntry(0),
      m_hDebuggeeWnd(nullptr), m_nReportCodePage(CP_UTF8), m_dwStartTick(0), m_bInitPending(0), m_bStopPending(0),
      m_nStopLine(0) {}

Qz_DebugControl::~Qz_DebugControl() {
  // The process goes first, because stopping the watch timer needs the window that
  // DestroyMsgWindow removes.
  ForgetProcess();
  DestroyMsgWindow();
}

// Prepares the event and the window, and may be called again: the event is replaced, an existing
// window is kept. If the window can't be made, the new event is closed again, so a failure leaves
// neither behind.
int Qz_DebugControl::InitControl(const wchar_t* first, const wchar_t* second) {
  m_nState = QZDEBUG_STATE_INIT;
  m_strFirst = first ? first : L"";
  m_strSecond = second ? second : L"";
  // The object's address tells apart several links in one process, and the process id tells apart
  // several designers.
  m_strEventName.Format(QZDEBUG_EVENT_FORMAT, (unsigned long long)(UINT_PTR)this,
                        (int)GetCurrentProcessId());
  if (m_hEvent) CloseHandle(m_hEvent);
  // An auto-reset event, so each SetEvent releases one wait and the next wait blocks again. It is
  // created signalled, hence the reset below: otherwise the debuggee's first wait would pass
  // before any command was written.
  m_hEvent = CreateEventW(nullptr, FALSE, TRUE, m_strEventName);
  if (!m_hEvent) return 0;
  ResetEvent(m_hEvent);
  if (!m_hWnd) {
    if (RegisterLinkClass())
      m_hWnd = CreateWindowExW(0, kWindowClass, L"", WS_OVERLAPPED, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, HWND_MESSAGE, nullptr, g_hInstance,
                               nullptr);
    if (!m_hWnd) {
      CloseHandle(m_hEvent);
      m_hEvent = nullptr;
      return 0;
    }
  }
  SetWindowLongPtrW(m_hWnd, 0, (LONG_PTR)this);
  return 1;
}

int Qz_DebugControl::CreateDebugProcess(const wchar_t* program, const wchar_t* args) {
  // One debuggee at a time: the handle stays set until ForgetProcess or OnEnded clears it, and
  // only then can another be started.
  if (m_hProcess || !m_hWnd) return 0;
  m_strProgram = program ? program : L"";
  m_strArgs = args ? args : L"";
  // A window handle has 32 significant bits, so the cast to int loses nothing; it may print as a
  // negative number, which the reader sign-extends.
  m_strParams.Format(L"-D %s:%d %s", m_strEventName.GetString(), (int)(INT_PTR)m_hWnd,
                     m_strArgs.GetString());
  SHELLEXECUTEINFOW sei = {};
  sei.cbSize = sizeof sei;
  // Without SEE_MASK_NOCLOSEPROCESS the shell hands back no process handle, and the link could
  // neither watch the debuggee nor access its memory.
  sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT | SEE_MASK_FLAG_NO_UI;
  sei.lpVerb = L"open";
  sei.lpFile = m_strProgram;
  sei.lpParameters = m_strParams;
  sei.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&sei) || !sei.hProcess) return 0;
  m_hProcess = sei.hProcess;
  m_dwProcessId = GetProcessId(m_hProcess);
  m_dwStartTick = GetTickCount();
  // Watches for a debuggee that ends without saying so or never announces itself.
  SetTimer(m_hWnd, kWatchTimer, kWatchPeriod, nullptr);
  return 1;
}

int Qz_DebugControl::IsInit() const { return m_nRemoteContext != 0; }

int Qz_DebugControl::IsConnected() const {
  return m_hProcess && m_nRemoteContext && m_nRemoteEntry;
}

// Closes in two stages. With a debuggee it terminates that and returns 1, keeping window and event
// so that another can be started; without one it removes both and returns 0. OnDebugEnd is not
// called either way.
int Qz_DebugControl::CloseControl() {
  if (m_hProcess) {
    TerminateProcess(m_hProcess, 0);
    ForgetProcess();
    return 1;
  }
  DestroyMsgWindow();
  return 0;
}

void Qz_DebugControl::Clear() { CloseControl(); }

// Also kills a debuggee that is still running, so dropping the handle never leaves one behind
// without its link. A zero wait only asks whether the process has ended.
void Qz_DebugControl::ForgetProcess() {
  if (m_hWnd) KillTimer(m_hWnd, kWatchTimer);
  if (m_hProcess) {
    if (WaitForSingleObject(m_hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(m_hProcess, 0);
    CloseHandle(m_hProcess);
  }
  m_hProcess = nullptr;
  m_dwProcessId = 0;
  m_nSpare = 0;
  m_nRemoteContext = m_nRemoteBuffer = m_nRemoteEntry = 0;
  ForgetReports();
}

void Qz_DebugControl::ForgetReports() {
  m_hDebuggeeWnd = nullptr;
  m_bInitPending = m_bStopPending = 0;
  m_strStopSource.Empty();
}

void Qz_DebugControl::DestroyMsgWindow() {
  if (m_hWnd) {
    SetWindowLongPtrW(m_hWnd, 0, 0);
    DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
  }
  if (m_hEvent) {
    CloseHandle(m_hEvent);
    m_hEvent = nullptr;
  }
}

// Writes only the header and the used part of the text. For "abc", textBytes is (3 + 1) * 2 = 8,
// so 8 + 8 = 16 bytes go out; the rest of the remote buffer keeps its old content.
int Qz_DebugControl::WriteControlData(const Qz_DebugControlData& rec, int textBytes) {
  if (!IsConnected()) return 0;
  if (textBytes < 2 || textBytes > (int)sizeof rec.text) return 0;
  SIZE_T done = 0;
  return WriteProcessMemory(m_hProcess, (LPVOID)(UINT_PTR)m_nRemoteBuffer, &rec,
                            offsetof(Qz_DebugControlData, text) + textBytes, &done)
             ? 1 : 0;
}

int Qz_DebugControl::ReadControlData(Qz_DebugControlData& rec) {
  if (!IsConnected()) return 0;
  SIZE_T done = 0;
  if (!ReadProcessMemory(m_hProcess, (LPCVOID)(UINT_PTR)m_nRemoteBuffer, &rec, sizeof rec, &done) ||
      done != sizeof rec)
    return 0;
  // The text comes from another process, so its end is forced here; callers then use it as an
  // ordinary zero-terminated string.
  rec.text[QZDEBUG_TEXT_UNITS - 1] = 0;
  return 1;
}

// One synchronous exchange: write the command, run the debuggee's entry routine on a new thread
// there, wait for it to finish, then read the answer from the same buffer. The calling thread
// blocks for up to m_nQueryTimeout and handles no posted messages meanwhile. Returns the reply's
// value, or -1 if the exchange failed; since a reply may also hold -1, Query judges by the reply
// code instead.
int Qz_DebugControl::RemoteControl(Qz_DebugControlData& rec, int code, int value,
                                   const wchar_t* text) {
  if (!IsConnected() || !FitsCommandText(text)) return -1;
  memset(&rec, 0, sizeof rec);
  rec.code = code;
  rec.value = value;
  int n = text ? (int)wcslen(text) : 0;
  if (n) memcpy(rec.text, text, n * sizeof(wchar_t));
  if (!WriteControlData(rec, (n + 1) * (int)sizeof(wchar_t))) return -1;
  // The thread gets the block's address, not the buffer's, as its argument. The command must
  // already be in place, because the thread can start at once.
  HANDLE thread = CreateRemoteThread(m_hProcess, nullptr, 0,
                                     (LPTHREAD_START_ROUTINE)(UINT_PTR)m_nRemoteEntry,
                                     (LPVOID)(UINT_PTR)m_nRemoteContext, 0, nullptr);
  if (!thread) return -1;
  DWORD waited = WaitForSingleObject(thread, m_nQueryTimeout);
  CloseHandle(thread);
  if (waited != WAIT_OBJECT_0) {
    // A debuggee that does not answer is given up: the session ends.
    GiveUpDebuggee();
    rec.code = 0;
    return -1;
  }
  if (!ReadControlData(rec)) return -1;
  return rec.value;
}

// Keeps the process handle, since OnWatch needs it to see the end. Clearing the addresses makes
// IsConnected fail, so later queries return at once instead of waiting for another time-out.
void Qz_DebugControl::GiveUpDebuggee() {
  if (m_hProcess) TerminateProcess(m_hProcess, 1);
  // Nothing more is written into it or asked of it; the watch timer sees
  // the process gone and ends the session with the end callback.
  m_nRemoteContext = m_nRemoteBuffer = m_nRemoteEntry = 0;
}

int Qz_DebugControl::Query(int code, int value, const wchar_t* text, int replyCode,
                           Qz_DebugControlData& rec) {
  // A failed exchange leaves no reply code in the record.
  rec.code = 0;
  RemoteControl(rec, code, value, text);
  // Commands sent through here have a reply code different from their own, such as 200 and 210, so
  // a record that still holds the command is not taken for an answer. DEBUGCMD_INIT shares its
  // code with its reply and therefore goes through RemoteControl directly.
  return rec.code == replyCode;
}

// Does not check the text's length, so callers must: GotoStep does, and GoDebug passes none. It
// returns without waiting; the outcome arrives later as a stop or end report.
int Qz_DebugControl::AsyncCommand(int code, int value, const wchar_t* text) {
  Qz_DebugControlData rec = {};
  rec.code = code;
  rec.value = value;
  int n = text ? (int)wcslen(text) : 0;
  if (n) memcpy(rec.text, text, n * sizeof(wchar_t));
  m_nState = QZDEBUG_STATE_RUNNING;
  if (!m_hEvent) return 0;
  WriteControlData(rec, (n + 1) * (int)sizeof(wchar_t));
  // Signalled only after the write, or the released debuggee could read the previous content of
  // the buffer as its command.
  SetEvent(m_hEvent);
  return 1;
}

int Qz_DebugControl::GoDebug(int command) { return AsyncCommand(command, 0, nullptr); }

int Qz_DebugControl::GotoStep(const wchar_t* source, int line) {
  if (!FitsCommandText(source)) return 0;
  return AsyncCommand(DEBUGCMD_RUNTO, line, source);
}

// Runs from the posted message once the context is known. The debuggee is still waiting for its
// first command here, so OnDebugStart can set breakpoints before any script line runs. A result of
// 0 lets it go; any other closes the session.
int Qz_DebugControl::InitRemoteContext() {
  if (!m_hProcess || !m_nRemoteContext) return 0;
  Qz_DebugControlData rec;
  RemoteControl(rec, DEBUGCMD_INIT, 0, m_strProgram);
  // Given up while initialising: the session ends, it does not start.
  if (!IsConnected()) return 0;
  if (OnDebugStart() == 0) {
    GoDebug(DEBUGCMD_GO);
    return 1;
  }
  CloseControl();
  return 0;
}

int Qz_DebugControl::AddDebugBreak(const wchar_t* source, int line) {
  Qz_DebugControlData rec;
  return Query(DEBUGCMD_ADDBREAK, line, source, DEBUGREP_ADDBREAK, rec) ? rec.value : 0;
}

int Qz_DebugControl::DeleteDebugBreak(const wchar_t* source, int line) {
  Qz_DebugControlData rec;
  // A failure gives -1 because 0 is a real answer: the debuggee had no such breakpoint.
  return Query(DEBUGCMD_DELBREAK, line, source, DEBUGREP_DELBREAK, rec) ? rec.value : -1;
}

int Qz_DebugControl::GetDebugAppName(Qz_WString& name) {
  Qz_DebugControlData rec;
  if (!Query(DEBUGCMD_GETAPPNAME, 0, nullptr, DEBUGREP_GETAPPNAME, rec)) return 0;
  name = rec.text;
  return rec.value;
}

int Qz_DebugControl::GetCurrentPosition(Qz_WString& source, int& line) {
  Qz_DebugControlData rec;
  if (!Query(DEBUGCMD_GETPOSITION, 0, nullptr, DEBUGREP_GETPOSITION, rec)) return 0;
  source = rec.text;
  line = rec.value;
  return rec.value;
}

// Asks for the length, then fetches pieces by offset until the total is reached or a piece brings
// nothing. A source of 300 characters comes as 127, 127 and 46, at offsets 0, 127 and 254. If a
// piece fails, the text gathered so far is kept and its length returned.
int Qz_DebugControl::GetSourceStr(const wchar_t* source, Qz_WString& text) {
  text.Empty();
  Qz_DebugControlData rec;
  if (!Query(DEBUGCMD_GETSOURCELEN, 0, source, DEBUGREP_GETSOURCELEN, rec) || rec.value <= 0)
    return text.GetLength();
  // No more than a script source can hold, whatever the debuggee claims.
  int total = rec.value < m_nMaxSourceChars ? rec.value : m_nMaxSourceChars;
  int offset = 0;
  while (offset < total) {
    if (!Query(DEBUGCMD_GETSOURCEPART, offset, source, DEBUGREP_GETSOURCEPART, rec) ||
        rec.value <= 0)
      break;
    // The offset moves by what was really taken, so nothing is skipped
    // when a piece claims more than a reply can hold.
    int n = (int)wcsnlen(rec.text, QZDEBUG_MAX_REPLY_TEXT);
    // The piece is the smallest of three numbers: the characters present, the count claimed and
    // what is left of the total. An empty piece with a positive claim thus gives 0 and ends the
    // loop instead of repeating it forever.
    if (n > rec.value) n = rec.value;
    if (n > total - offset) n = total - offset;
    if (n <= 0) break;
    text.Append(rec.text, n);
    offset += n;
  }
  return text.GetLength();
}

int Qz_DebugControl::GetCallFuncCount() {
  Qz_DebugControlData rec;
  return Query(DEBUGCMD_GETCALLCOUNT, 0, nullptr, DEBUGREP_GETCALLCOUNT, rec) ? rec.value : 0;
}

int Qz_DebugControl::GetCallFuncInfo(int index, Qz_WString& text) {
  Qz_DebugControlData rec;
  if (!Query(DEBUGCMD_GETCALLINFO, index, nullptr, DEBUGREP_GETCALLINFO, rec)) return 0;
  text = rec.text;
  return rec.value;
}

int Qz_DebugControl::MoveCallFuncPoint(int index) {
  Qz_DebugControlData rec;
  return Query(DEBUGCMD_MOVECALLPOINT, index, nullptr, DEBUGREP_MOVECALLPOINT, rec) ? rec.value
                                                                                    : 0;
}

int Qz_DebugControl::GetContextVarCount() {
  Qz_DebugControlData rec;
  return Query(DEBUGCMD_GETVARCOUNT, 0, nullptr, DEBUGREP_GETVARCOUNT, rec) ? rec.value : 0;
}

int Qz_DebugControl::GetContextVarValue(int index, Qz_WString& name, Qz_WString& value) {
  Qz_DebugControlData rec;
  if (!Query(DEBUGCMD_GETVARVALUE, index, nullptr, DEBUGREP_GETVARVALUE, rec) || rec.value != 1)
    return 0;
  Qz_WString reply(rec.text);
  // Splits at the first colon only, so values may contain colons: "a:b:c" gives the name "a" and
  // the value "b:c".
  int colon = reply.Find(L':');
  if (colon > 0) {
    name = reply.Left(colon);
    value = reply.Mid(colon + 1);
  }
  return 1;
}

// -1 means the exchange failed. Otherwise the debuggee's own result is passed on, with its text in
// value: 0 for a value, 1 for an error message.
int Qz_DebugControl::GetExprValue(const wchar_t* expr, Qz_WString& value) {
  Qz_DebugControlData rec;
  if (!Query(DEBUGCMD_GETEXPRVALUE, 0, expr, DEBUGREP_GETEXPRVALUE, rec)) return -1;
  value = rec.text;
  return rec.value;
}

// --- the message window -----------------------------------------------------

LRESULT CALLBACK Qz_DebugControl::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Qz_DebugControl* self = (Qz_DebugControl*)GetWindowLongPtrW(hwnd, 0);
  switch (msg) {
    case WM_COPYDATA:
      return self ? self->OnCopyData((HWND)wp, (const COPYDATASTRUCT*)lp) : 0;
    case WM_DEBUG_INITREMOTE:
      // Acted on only when a context report of the debuggee asked for it.
      if (self && self->m_bInitPending) {
        // Cleared before the call, so a second copy of the message, whoever posted it, finds
        // nothing pending.
        self->m_bInitPending = 0;
        self->InitRemoteContext();
      }
      return 0;
    case WM_DEBUG_STOPPED:
      if (self && self->m_bStopPending) {
        self->m_bStopPending = 0;
        // A copy, because OnDebugStop may close the link, and ForgetReports would then empty the
        // member while the callback still uses it.
        Qz_WString source = self->m_strStopSource;
        self->m_nState = QZDEBUG_STATE_STOPPED;
        self->OnDebugStop(source, self->m_nStopLine);
      }
      return 0;
    case WM_TIMER:
      if (wp == kWatchTimer) {
        if (self) self->OnWatch();
        return 0;
      }
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Qz_DebugControl::OnCopyData(HWND sender, const COPYDATASTRUCT* cds) {
  // Only the debuggee this link started may report, and only through the
  // reporting window its context block names (until then, only the
  // context report itself is taken).
  DWORD pid = 0;
  // The sender's handle is only a number in wParam, so Windows is asked which process owns that
  // window.
  if (!cds || !m_hProcess || !sender || !GetWindowThreadProcessId(sender, &pid) ||
      pid != m_dwProcessId)
    return 0;
  if (m_hDebuggeeWnd ? sender != m_hDebuggeeWnd : cds->dwData != DEBUGMSG_CONTEXT) return 0;
  switch (cds->dwData) {
    case DEBUGMSG_CONTEXT:
      OnContext(sender, cds->lpData, cds->cbData);
      break;
    case DEBUGMSG_OUTPUT:
      OnDebugOutput(FromReport((const char*)cds->lpData, cds->lpData ? cds->cbData : 0, m_nReportCodePage));
      break;
    case DEBUGMSG_STOPPED:
      OnStopped((const char*)cds->lpData, cds->lpData ? cds->cbData : 0);
      break;
    case DEBUGMSG_ENDED:
      OnEnded();
      break;
  }
  return 0;
}

void Qz_DebugControl::OnContext(HWND sender, const void* data, DWORD size) {
  UINT64 context = 0;
  // A report shorter than 8 bytes leaves the address at 0, which the checks below refuse.
  if (data && size >= sizeof context) memcpy(&context, data, sizeof context);
  // Cleared before the checks, so a refused block leaves the link uninitialised; OnWatch gives the
  // debuggee up if no valid one follows in time.
  m_nRemoteContext = m_nRemoteBuffer = m_nRemoteEntry = 0;
  Qz_DebugContextBlock block;
  SIZE_T done = 0;
  // The block must be the debuggee's own, writable, and name an entry in its code.
  if (context && RegionHolds(m_hProcess, context, sizeof block, false) &&
      ReadProcessMemory(m_hProcess, (LPCVOID)(UINT_PTR)context, &block, sizeof block, &done) &&
      done == sizeof block && memcmp(block.magic, QZDEBUG_CONTEXT_MAGIC, 4) == 0 &&
      (block.version == QZDEBUG_CONTEXT_VERSION || block.version == QZDEBUG_CONTEXT_VERSION_ANSI) &&
      block.processId == m_dwProcessId &&
      block.window == (UINT64)(UINT_PTR)sender && RegionHolds(m_hProcess, block.entry, 1, true)) {
    m_nRemoteContext = context;
    // The control record lies 104 bytes into the block: a block at 0x10000 has its buffer at
    // 0x10068.
    m_nRemoteBuffer = context + offsetof(Qz_DebugContextBlock, control);
    m_nRemoteEntry = block.entry;
    m_hDebuggeeWnd = sender;
    m_nReportCodePage = block.version == QZDEBUG_CONTEXT_VERSION_ANSI ? CP_ACP : CP_UTF8;
  }
  m_bInitPending = 1;
  // Posted rather than called, because the debuggee is blocked in SendMessage until this handler
  // returns, and the init query needs it to be past that. After a refused block the message does
  // nothing, as InitRemoteContext returns without a context.
  PostMessageW(m_hWnd, WM_DEBUG_INITREMOTE, 0, 0);
}

void Qz_DebugControl::OnStopped(const char* data, DWORD size) {
  m_nState = QZDEBUG_STATE_STOPPED;
  Qz_WString text = FromReport(data ? data : "", data ? size : 0, m_nReportCodePage);
  int comma = text.Find(L',');
  // "Form1.js,12" has its comma at 8 and gives "Form1.js" and 12. With no comma, or nothing before
  // it as in ",5", there is no place to show, so the debuggee is sent on; otherwise it would wait
  // for a command nobody knows to give.
  if (comma <= 0) {
    GoDebug(DEBUGCMD_GO);
    return;
  }
  m_strStopSource = text.Left(comma);
  m_nStopLine = text.Mid(comma + 1).ToInteger();
  m_bStopPending = 1;
  PostMessageW(m_hWnd, WM_DEBUG_STOPPED, 0, 0);
}

// Reached from the debuggee's own report or from OnWatch. The state and context are reset before
// the callback, so queries made inside it fail at once. The process handle is still held then, so
// a new debuggee can't be started from the callback.
void Qz_DebugControl::OnEnded() {
  m_nState = QZDEBUG_STATE_IDLE;
  m_nRemoteContext = m_nRemoteBuffer = 0;
  OnDebugEnd();
  // The debuggee is on its way out; its handle is of no more use.
  if (m_hProcess) {
    if (m_hWnd) KillTimer(m_hWnd, kWatchTimer);
    CloseHandle(m_hProcess);
  }
  m_hProcess = nullptr;
  m_dwProcessId = 0;
  m_nSpare = 0;
  m_nRemoteEntry = 0;
  ForgetReports();
}

void Qz_DebugControl::OnWatch() {
  if (!m_hProcess) {
    KillTimer(m_hWnd, kWatchTimer);
    return;
  }
  if (WaitForSingleObject(m_hProcess, 0) == WAIT_OBJECT_0) {
    OnEnded();  // ended without saying so
    return;
  }
  // The unsigned difference stays right when the tick count wraps: a start at 0xFFFFFFF0 and a
  // tick at 0x10 give 32 ms. The limit applies only while no context is known, so a long-running
  // script is not cut off.
  if (!m_nRemoteContext && GetTickCount() - m_dwStartTick > m_nStartTimeout)
    GiveUpDebuggee();  // never announced itself
}
