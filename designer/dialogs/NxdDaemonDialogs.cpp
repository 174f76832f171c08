// The reading dialog and the daemon's dialog.
#include "NxdDaemonDialogs.h"

#include "NxdShellDialogsRes.h"

#include <qz/QzFrameLib.h>

namespace {

// The reading dialog uses the first two timers, the daemon's dialog the third.
enum : UINT_PTR { kStartTimer = 1, kWatchTimer = 2, kDialogGoneTimer = 3 };
const UINT kWatchMs = 10;
const UINT kDialogGoneMs = 500;
// A report waits at most this long for the other side to handle it.
const UINT kSendTimeoutMs = 30000;

// Set once, by RunReadModuleDaemon, and read through IsDaemonProcess, by which the crash receiver
// decides whether to show a dialog.
bool g_daemonProcess = false;

// WM_COPYDATA has to be sent and not posted, because the data is valid only during the call. The
// answer 0 means either that the receiver refused or that the send failed or timed out; callers
// cannot tell these apart.
LRESULT SendCopyData(HWND to, HWND from, DWORD code, const void* data, DWORD size) {
  COPYDATASTRUCT cds = {code, size, const_cast<void*>(data)};
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&cds),
                           SMTO_NORMAL, kSendTimeoutMs, &result))
    return 0;
  return static_cast<LRESULT>(result);
}

// The size is in bytes and includes the terminating null: "abc" goes out as (3 + 1) * 2 = 8 bytes.
LRESULT SendText(HWND to, HWND from, DWORD code, const std::wstring& text) {
  return SendCopyData(to, from, code, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

// ---------------------------------------------------------------------------
// The reading dialog
// ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgProgressReadModule, CXTResizeDialog)
  ON_WM_COPYDATA()
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgProgressReadModule::CDlgProgressReadModule(const NxdReadingSettings& settings, CWnd* parent)
    : CXTResizeDialog(IDD_PROGRESS_READ_MODULE, parent), m_settings(settings),
      m_session(*this, settings.componentFolder) {
  if (m_settings.program.empty()) m_settings.program = std::wstring(Qz_Module::GetProgramFolder().GetString()) + kDaemonProgramFile;
}

// Gives up only the handle; closing it does not end the daemon's process.
CDlgProgressReadModule::~CDlgProgressReadModule() { CloseDaemonHandle(); }

// The progress bar is attached before the session opens, since the session has this dialog as its
// host and ShowProgress needs the control.
BOOL CDlgProgressReadModule::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  m_progress.SubclassDlgItem(IDC_READ_MODULE_PROGRESS, this);
  m_progress.SetRange32(0, 100);
  m_session.Open();
  return TRUE;
}

// The session is closed here and again in OnDestroy, so closing it twice has to be harmless.
void CDlgProgressReadModule::OnCancel() {
  m_session.Close();
  EndDialog(IDCANCEL);
}

void CDlgProgressReadModule::OnDestroy() {
  m_session.Close();
  m_progress.UnsubclassWindow();
  CXTResizeDialog::OnDestroy();
}

BOOL CDlgProgressReadModule::OnCopyData(CWnd* wnd, COPYDATASTRUCT* data) {
  if (!data) return FALSE;
  return m_session.OnCopyData(wnd ? wnd->GetSafeHwnd() : nullptr, static_cast<DWORD>(data->dwData), data->lpData,
                              data->cbData);
}

void CDlgProgressReadModule::OnTimer(UINT_PTR id) {
  if (id == kStartTimer) m_session.OnStartTimer();
  else if (id == kWatchTimer) m_session.OnWatchTimer();
  else CXTResizeDialog::OnTimer(id);
}

void CDlgProgressReadModule::CloseDaemonHandle() {
  if (m_daemonProcess) CloseHandle(m_daemonProcess);
  m_daemonProcess = nullptr;
}

// Starts the daemon and returns its process id, or 0 if it could not be started. A handle from an
// earlier start is closed first, so a restart leaks nothing. The daemon runs in the component
// folder, or in this process's current folder if none is set.
DWORD CDlgProgressReadModule::StartDaemon() {
  CloseDaemonHandle();
  // Kept in a string of its own because CreateProcessW may write into the command line buffer.
  std::wstring commandLine = MakeDaemonCommandLine(m_settings.program, m_bComponentMode != FALSE, m_hWnd);
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  const wchar_t* folder = m_settings.componentFolder.empty() ? nullptr : m_settings.componentFolder.c_str();
  if (!CreateProcessW(m_settings.program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                      folder, &si, &pi))
    return 0;
  CloseHandle(pi.hThread);
  // Kept open so that DaemonAlive can ask whether the process has ended.
  m_daemonProcess = pi.hProcess;
  return pi.dwProcessId;
}

// A wait of 0 ms only polls the process handle. A daemon whose process has ended is dead whatever
// the window handle says; otherwise its window must still exist.
bool CDlgProgressReadModule::DaemonAlive(HWND daemon) {
  if (m_daemonProcess && WaitForSingleObject(m_daemonProcess, 0) == WAIT_OBJECT_0) return false;
  return daemon && ::IsWindow(daemon);
}

// A null text sends the bare code with no data, while an empty text still carries its terminating
// null, two bytes.
void CDlgProgressReadModule::Send(HWND daemon, DWORD code, const std::wstring* text) {
  if (text) SendText(daemon, m_hWnd, code, *text);
  else SendCopyData(daemon, m_hWnd, code, nullptr, 0);
}

// The range is set with each report, so it may change during a reading. Without a name the last
// one shown stays.
void CDlgProgressReadModule::ShowProgress(UINT32 range, UINT32 position, unsigned percent, const std::wstring* name) {
  m_progress.SetRange32(0, static_cast<int>(range));
  m_progress.SetPos(static_cast<int>(position));
  SetDlgItemText(IDC_READ_MODULE_PERCENT, (std::to_wstring(percent) + L"%").c_str());
  if (name) SetDlgItemText(IDC_READ_MODULE_NAME, name->c_str());
}

void CDlgProgressReadModule::SetWatchTimer(bool on) {
  if (on) SetTimer(kWatchTimer, kWatchMs);
  else KillTimer(kWatchTimer);
}

void CDlgProgressReadModule::SetStartTimer() { SetTimer(kStartTimer, m_settings.startTimeoutMs); }

void CDlgProgressReadModule::KillStartTimer() { KillTimer(kStartTimer); }

void CDlgProgressReadModule::PrintMessage(const std::wstring& text) {
  if (m_settings.printMessage) m_settings.printMessage(text);
}

void CDlgProgressReadModule::End(int result) { EndDialog(result); }

// Only a reading that ended with OK and was answered gives the filtered list. After Cancel or a
// failure the caller gets all the names that ListDllNames finds in the component folder,
// unfiltered.
std::vector<std::wstring> ReadUsableModules(const NxdReadingSettings& settings, bool componentMode, CWnd* parent) {
  CDlgProgressReadModule dialog(settings, parent);
  dialog.m_bComponentMode = componentMode ? TRUE : FALSE;
  if (dialog.DoModal() == IDOK && dialog.Answered()) return dialog.Found();
  std::vector<std::wstring> all;
  ListDllNames(settings.componentFolder, all);
  return all;
}

// ---------------------------------------------------------------------------
// The daemon
// ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CReadModuleDaemon, CDialog)
  ON_WM_COPYDATA()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CReadModuleDaemon::CReadModuleDaemon(HWND readingDialog)
    : CDialog(IDD_READ_MODULE_DAEMON, nullptr), m_readingDialog(readingDialog) {}

// Without a scan there is no thread and nothing to wait for. Otherwise the worker gets two
// seconds; if it is still running, the reader is released, because destroying it with this object
// would pull it away under the worker.
CReadModuleDaemon::~CReadModuleDaemon() {
  if (!m_thread) return;
  // A worker still inside a module keeps its reader: the process ends anyway.
  if (WaitForSingleObject(m_thread, 2000) != WAIT_OBJECT_0) m_reader.release();
  CloseHandle(m_thread);
}

// Finds the dialog to report to and notes its process id, which OnCopyData later checks senders
// against. A handle from the command line is accepted only if its window has the expected title,
// since a handle value can be reused by another window.
bool CReadModuleDaemon::FindReadingDialog() {
  if (m_readingDialog) {
    // Started for one dialog: only that one, and only while it is there.
    wchar_t title[64] = {};
    if (!::IsWindow(m_readingDialog) || !::GetWindowTextW(m_readingDialog, title, 64) ||
        wcscmp(title, kDaemonReadingDialogTitle) != 0)
      m_readingDialog = nullptr;
  } else {
    // The pauses grow from 0 to 29 ms, so a search in vain sleeps about 0 + 1 + ... + 29 = 435 ms
    // in all.
    for (DWORD attempt = 0; attempt < 30 && !m_readingDialog; ++attempt) {
      m_readingDialog = ::FindWindowW(nullptr, kDaemonReadingDialogTitle);
      if (!m_readingDialog) Sleep(attempt);
    }
  }
  return m_readingDialog && GetWindowThreadProcessId(m_readingDialog, &m_readingPid) && m_readingPid;
}

BOOL CReadModuleDaemon::OnInitDialog() {
  CDialog::OnInitDialog();
  // Keeps system error boxes away while modules are being loaded; one would stop the reading until
  // somebody answered it.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOALIGNMENTFAULTEXCEPT | SEM_NOOPENFILEERRORBOX);
  ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
  // The window has to exist to receive messages, so it is made one pixel in size and put far off
  // the screen.
  SetWindowPos(nullptr, 10000, 10000, 1, 1, SWP_NOZORDER | SWP_NOACTIVATE);
  if (!FindReadingDialog()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // A daemon whose reading dialog is gone has nobody to report to.
  SetTimer(kDialogGoneTimer, kDialogGoneMs);
  // Comes last because the reading dialog may send its orders while this call is still waiting,
  // and OnCopyData needs the dialog's handle and process id by then.
  SendCopyData(m_readingDialog, m_hWnd, DAEMONMSG_READY, nullptr, 0);
  return TRUE;
}

// Orders are taken only from the reading dialog found at the start, and only while that window
// still belongs to the same process. FALSE tells the sender that the order was refused.
BOOL CReadModuleDaemon::OnCopyData(CWnd* wnd, COPYDATASTRUCT* data) {
  HWND sender = wnd ? wnd->GetSafeHwnd() : nullptr;
  if (!data || !sender || sender != m_readingDialog || !IsWindowOfProcess(sender, m_readingPid)) return FALSE;
  std::wstring text;
  switch (data->dwData) {
    case DAEMONMSG_SCAN_FOLDER:
      // Only one scan per daemon: once the thread exists, a second order is refused.
      if (m_thread || !ReadDaemonText(data->lpData, data->cbData, text)) return FALSE;
      m_folder = text;
      m_reader.reset(new NxdModuleReader);
      // The reading runs in its own thread so that this dialog can go on handling messages, such
      // as the order to finish and the timer. TRUE means only that the thread was started.
      m_thread = CreateThread(nullptr, 0, [](LPVOID self) -> DWORD { return ReadModulesThread(self); }, this, 0,
                              nullptr);
      return m_thread != nullptr;
    case DAEMONMSG_RESUME_AFTER:
      // Must arrive before the scan order, because the worker reads these two fields when it
      // starts.
      if (m_thread || !ReadDaemonText(data->lpData, data->cbData, text)) return FALSE;
      m_resumeAfter = text;
      m_resume = true;
      return TRUE;
    // Here the reading dialog sends this code to end the daemon; in the other direction the daemon
    // sends it from Finished to report that the reading is done.
    case DAEMONMSG_FINISHED:
      EndDialog(IDOK);
      return TRUE;
    default:
      return FALSE;
  }
}

void CReadModuleDaemon::OnTimer(UINT_PTR id) {
  if (id != kDialogGoneTimer) return CDialog::OnTimer(id);
  if (!::IsWindow(m_readingDialog)) EndDialog(IDCANCEL);
}

// On failure the worker posts a Cancel, since EndDialog belongs to the dialog's own thread. After
// a complete reading it ends nothing: the daemon stays until it is told to finish or its reading
// dialog is gone.
UINT CReadModuleDaemon::ReadModulesThread(LPVOID param) {
  CReadModuleDaemon* self = static_cast<CReadModuleDaemon*>(param);
  // A folder that cannot be listed ends the daemon, which the reading
  // dialog sees as a failed reading.
  if (!self->m_reader->Read(self->m_folder, self->m_bComponentMode != FALSE,
                            self->m_resume ? &self->m_resumeAfter : nullptr, *self))
    ::PostMessageW(self->m_hWnd, WM_COMMAND, IDCANCEL, 0);
  return 0;
}

// Called from the worker, this sends to a control of another thread. The limit of one second keeps
// the worker from hanging when that thread does not answer, for instance while the destructor
// waits for the worker.
void CReadModuleDaemon::ShowText(const std::wstring& text) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(::GetDlgItem(m_hWnd, IDC_DAEMON_TEXT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                      SMTO_NORMAL, 1000, &ignored);
}

// Blocks until the dialog has handled the message or the send times out, so a record need only
// live for the call. Records go over as raw bytes, so both programs must agree on their layout.
void CReadModuleDaemon::SendToDialog(DWORD code, const void* data, DWORD size) {
  SendCopyData(m_readingDialog, m_hWnd, code, data, size);
}

void CReadModuleDaemon::Progress(const DaemonModuleRecord& record) {
  SendToDialog(DAEMONMSG_PROGRESS, &record, sizeof record);
}

void CReadModuleDaemon::Component(const DaemonModuleRecord& record) {
  SendToDialog(DAEMONMSG_COMPONENT, &record, sizeof record);
}

void CReadModuleDaemon::Finished() { SendToDialog(DAEMONMSG_FINISHED, nullptr, 0); }

void RunReadModuleDaemon(BOOL componentMode, HWND readingDialog) {
  // Set before the dialog is created, so that a crash from here on is logged without a dialog.
  g_daemonProcess = true;
  CReadModuleDaemon daemon(readingDialog);
  daemon.m_bComponentMode = componentMode;
  daemon.DoModal();
}

// Returns true only after the daemon's dialog has closed: the process has then done its work and
// the caller has nothing more to start.
bool RunDaemonIfAsked(const wchar_t* commandLine) {
  NxdDaemonCommandLine line = ParseDaemonCommandLine(commandLine);
  if (!line.daemon) return false;
  RunReadModuleDaemon(line.component ? TRUE : FALSE, line.dialog);
  return true;
}

bool IsDaemonProcess() { return g_daemonProcess; }
