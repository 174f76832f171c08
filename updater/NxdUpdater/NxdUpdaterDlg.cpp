// The updater's dialog: the update run, the installer's events, closing the
// designer windows, the restart of the designer and the painted window.
#include "NxdUpdaterDlg.h"

#include "../common/NxdUpdateIds.h"
#include "UpdaterStartup.h"

namespace {

// The installer properties of an update run, in the order they are put.
enum Source { kText = 0, kLong, kBool };
// Where a step's text comes from: the switch named by sw, or a member that OnStartUpdate has
// filled. kEmptyText and kFalse leave the text empty.
enum Value { kFromSwitch = 0, kEmptyText, kFalse, kLaunchFlag, kComponent };
struct PutStep {
  DISPID dispid;
  int kind;
  int value;
  int sw;          // the switch, for kFromSwitch
  bool skipEmpty;  // skipped when the value is empty
};
// Rows with skipEmpty false are put even when empty. The others leave the control's property
// untouched, so a missing -Lf is not put as 0.
const PutStep kPutOrder[] = {
    {CQzVqInstaller3::kVersion, kText, kFromSwitch, Qz_RunnerHelper::V, false},
    {CQzVqInstaller3::kDevice, kText, kFromSwitch, Qz_RunnerHelper::D, false},
    {CQzVqInstaller3::kText37, kText, kEmptyText, 0, false},
    {CQzVqInstaller3::kKey, kText, kFromSwitch, Qz_RunnerHelper::K, false},
    {CQzVqInstaller3::kUpdateUrl, kText, kFromSwitch, Qz_RunnerHelper::U, true},
    {CQzVqInstaller3::kComponentFolder, kText, kComponent, 0, true},
    {CQzVqInstaller3::kFlag24, kBool, kFalse, 0, false},
    {CQzVqInstaller3::kLaunch, kBool, kLaunchFlag, 0, false},
    {CQzVqInstaller3::kLf, kLong, kFromSwitch, Qz_RunnerHelper::Lf, true},
    {CQzVqInstaller3::kTp, kLong, kFromSwitch, Qz_RunnerHelper::Tp, true},
    {CQzVqInstaller3::kWd, kText, kFromSwitch, Qz_RunnerHelper::Wd, true},
    {CQzVqInstaller3::kHt, kText, kFromSwitch, Qz_RunnerHelper::Ht, true},
    {CQzVqInstaller3::kG, kText, kFromSwitch, Qz_RunnerHelper::G, true},
    {CQzVqInstaller3::kProgramFolder, kText, kFromSwitch, Qz_RunnerHelper::EP, true},
    {CQzVqInstaller3::kSC, kText, kFromSwitch, Qz_RunnerHelper::SC, true},
};

// The URL-moniker failures whose text the string table holds, in the order searched.
struct ErrorText {
  DWORD code;
  UINT text;
};
// The text ids run without a gap but the codes do not, so an id cannot be computed from a code:
// 0x800C0010 gives 61460 while 0x800C0011 gives 61463.
const ErrorText kErrorTexts[] = {
    {0x800C0003, 61447}, {0x800C0004, 61448}, {0x800C0005, 61449}, {0x800C0006, 61450}, {0x800C0007, 61451},
    {0x800C0008, 61452}, {0x800C0009, 61453}, {0x800C000A, 61454}, {0x800C000B, 61455}, {0x800C000C, 61456},
    {0x800C000D, 61457}, {0x800C000E, 61458}, {0x800C000F, 61459}, {0x800C0010, 61460}, {0x800C0015, 61461},
    {0x800C0016, 61462}, {0x800C0011, 61463}, {0x800C0013, 61464}, {0x800C0014, 61465},
};
// Cast to long because the error event delivers its code signed; unsigned, the value would be
// above the range of a long.
const long kUrlNotFound = (long)0x800C0005;

const COLORREF kTextColour = RGB(0x41, 0x41, 0x41);

// The component folder of the runtime's settings ("" when there is none).
CString ReadComponentFolder() {
  HKEY key = nullptr;
  CString folder;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"SoftWare\\Orvantek\\Velquin310U\\Settings", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return folder;
  // One character longer than the size offered to the query, so the zero fill still ends a value
  // that was stored without a terminator. A longer value makes the query fail and the folder stays
  // empty.
  wchar_t value[261] = {};
  DWORD size = 260 * sizeof(wchar_t), type = 0;
  if (::RegQueryValueExW(key, L"ComponentPath", nullptr, &type, (LPBYTE)value, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ))
    folder = value;
  ::RegCloseKey(key);
  return folder;
}

CString Decimal(long n) {
  CString s;
  s.Format(L"%ld", n);
  return s;
}

}  // namespace

BEGIN_MESSAGE_MAP(CNxdUpdaterDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_MESSAGE(WM_SHOW_UPDATER, &CNxdUpdaterDlg::OnShowUpdater)
  ON_MESSAGE(WM_START_UPDATE, &CNxdUpdaterDlg::OnStartUpdateMessage)
  ON_MESSAGE(WM_CLOSE_UPDATER, &CNxdUpdaterDlg::OnCloseUpdater)
  ON_REGISTERED_MESSAGE(UWM_NXDUPDATER, &CNxdUpdaterDlg::OnUpdaterSearch)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CNxdUpdaterDlg, CDialog)
  ON_EVENT(CNxdUpdaterDlg, IDC_INSTALLER, 1, &CNxdUpdaterDlg::OnInstallerError)
  ON_EVENT(CNxdUpdaterDlg, IDC_INSTALLER, 2, &CNxdUpdaterDlg::OnReadingProgress)
  ON_EVENT(CNxdUpdaterDlg, IDC_INSTALLER, 3, &CNxdUpdaterDlg::OnInstallProgress)
  ON_EVENT(CNxdUpdaterDlg, IDC_INSTALLER, 4, &CNxdUpdaterDlg::OnFileInUse)
END_EVENTSINK_MAP()

CNxdUpdaterDlg::CNxdUpdaterDlg(const Qz_RunnerHelper& switches, const CString& folder, CWnd* parent)
    : CDialog(IDD, parent), m_switches(switches), m_folder(folder) {}

CNxdUpdaterDlg::~CNxdUpdaterDlg() {
  // The icons are loaded with LR_SHARED and must not be destroyed, so they are left out here.
  if (m_background) ::DeleteObject(m_background);
  if (m_font) ::DeleteObject(m_font);
}

// Reads from the current resource module, which may be the language library; an id that is not
// found gives an empty string.
CString CNxdUpdaterDlg::LoadText(UINT id) const {
  CString s;
  s.LoadString(id);
  return s;
}

// ---------------------------------------------------------------------------
// Initialisation

BOOL CNxdUpdaterDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  HINSTANCE icons = AfxFindResourceHandle(MAKEINTRESOURCEW(IDI_UPDATER), RT_GROUP_ICON);
  m_icon = (HICON)::LoadImageW(icons, MAKEINTRESOURCEW(IDI_UPDATER), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
  HICON small = (HICON)::LoadImageW(icons, MAKEINTRESOURCEW(IDI_UPDATER), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                    ::GetSystemMetrics(SM_CYSMICON), LR_SHARED);
  SetIcon(m_icon, TRUE);
  SetIcon(small, FALSE);
  SetWindowText(L"Nxd Updater 3.10");

  HINSTANCE bitmaps = AfxFindResourceHandle(MAKEINTRESOURCEW(IDB_UPDATER_BACKGROUND), RT_BITMAP);
  m_background = ::LoadBitmapW(bitmaps, MAKEINTRESOURCEW(IDB_UPDATER_BACKGROUND));
  BITMAP info{};
  if (m_background && ::GetObjectW(m_background, sizeof(info), &info)) m_backgroundSize = CSize(info.bmWidth, info.bmHeight);

  // Created without WS_VISIBLE, as it is used for its calls and events. After a failure the dialog
  // still opens, and OnStartUpdate notices the missing control site.
  if (!m_installer.Create(this, IDC_INSTALLER, CRect(0, 0, 20, 20), WS_CHILD))
    ::MessageBoxW(m_hWnd, L"Fail Create", NXD_UPDATER_APP_NAME, MB_OK);
  SendMessage(WM_SHOW_UPDATER, 0, 0);
  SetDlgItemText(IDCANCEL, L"Cancel");

  // Set before the subclassing, so the control's first paint can already draw the dialog's texts.
  m_backgroundCtl.m_pOwner = this;
  m_backgroundCtl.SubclassDlgItem(IDC_BACKGROUND, this);
  const Qz_WString& splash = m_switches.Get(Qz_RunnerHelper::BI);
  // A loaded splash replaces the background picture, and OnPaint then returns before it draws any
  // texts. An empty name or a failed load falls back to the bitmap.
  if (!splash.IsEmpty() && m_splash.Load(CString(splash.GetString()))) {
    if (m_backgroundCtl.m_hWnd) m_backgroundCtl.ShowWindow(SW_HIDE);
  } else if (m_backgroundCtl.m_hWnd) {
    m_backgroundCtl.SetBitmap(m_background);
  }

  m_stageBar.SubclassDlgItem(IDC_STAGE_PROGRESS, this);
  m_itemBar.SubclassDlgItem(IDC_ITEM_PROGRESS, this);
  m_stageBar.SetRange32(0, 0);
  m_itemBar.SetRange32(0, 0);
  m_separator = LoadText(IDS_COUNT_SEPARATOR);
  m_unit = LoadText(IDS_COUNT_UNIT);
  UpdateControls();
  // Posted, not sent: the run blocks and ends the dialog itself, so it has to start after
  // OnInitDialog has returned.
  PostMessage(WM_START_UPDATE, 0, 0);
  return TRUE;
}

LRESULT CNxdUpdaterDlg::OnShowUpdater(WPARAM wParam, LPARAM) {
  if (wParam) {
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  } else {
    ShowWindow(SW_HIDE);
  }
  return 0;
}

LRESULT CNxdUpdaterDlg::OnStartUpdateMessage(WPARAM, LPARAM) {
  OnStartUpdate();
  return 0;
}

LRESULT CNxdUpdaterDlg::OnCloseUpdater(WPARAM, LPARAM) {
  // Ends the dialog without the question that OnCancel asks.
  OnOK();
  return 0;
}

// The message's own id is the answer by which a second updater recognises this window in
// InitInstance.
LRESULT CNxdUpdaterDlg::OnUpdaterSearch(WPARAM, LPARAM) { return UWM_NXDUPDATER; }

HCURSOR CNxdUpdaterDlg::OnQueryDragIcon() { return (HCURSOR)m_icon; }

void CNxdUpdaterDlg::OnOK() { EndDialog(IDOK); }

void CNxdUpdaterDlg::OnCancel() {
  // Nothing is left to interrupt, so no question is asked.
  if (m_completed) {
    EndDialog(IDCANCEL);
    return;
  }
  if (MessageBox(LoadText(IDS_ASK_CANCEL), L"Confirm", MB_YESNO) != IDYES) return;
  // The control site is null when the control could not be created; a dispatch call needs one.
  if (m_installer.GetControlSite()) m_installer.Stop();
  EndDialog(IDCANCEL);
}

// ---------------------------------------------------------------------------
// The update run

void CNxdUpdaterDlg::PutProperties() {
  for (const PutStep& step : kPutOrder) {
    CString text;
    switch (step.value) {
      case kFromSwitch: text = m_switches.Get(step.sw).GetString(); break;
      case kComponent: text = m_componentFolder; break;
      case kLaunchFlag: text = m_launch ? L"1" : L""; break;
      default: break;
    }
    if (step.skipEmpty && text.IsEmpty()) continue;
    if (step.kind == kBool) {
      // Booleans travel as text too: any non-empty text means TRUE, so the launch flag's "1" is
      // put as TRUE and kFlag24 as FALSE.
      m_installer.PutBool(step.dispid, !text.IsEmpty());
    } else if (step.kind == kLong) {
      m_installer.PutLong(step.dispid, (long)Qz_WString((LPCWSTR)text).ToInteger());
    } else {
      m_installer.PutString(step.dispid, text);
    }
  }
}

// Runs on the dialog's thread from start to end: the properties are put, the control checks,
// designer windows are closed, the control installs and FinishUpdate reports. The modal loop gets
// no turn meanwhile, so each stage redraws and pumps messages itself. Installer events change the
// members tested here, so their order matters.
void CNxdUpdaterDlg::OnStartUpdate() {
  CWaitCursor wait;
  m_device = m_switches.Get(Qz_RunnerHelper::D).GetString();
  m_key = m_switches.Get(Qz_RunnerHelper::K).GetString();
  m_url = m_switches.Get(Qz_RunnerHelper::U).GetString();
  m_version = m_switches.Get(Qz_RunnerHelper::V).GetString();
  // Only "true", in any letter case, sets the flag; "1" or "yes" leaves it FALSE.
  m_launch = m_switches.Get(Qz_RunnerHelper::L).CompareNoCase(L"true") == 0;
  m_componentFolder = ReadComponentFolder();
  // Keeps the event handlers from finishing the run while the control is still working.
  // OnInstallerError lifts it for certain codes; otherwise FinishUpdate waits for the call at the
  // end of this method.
  m_finishSuppressed = TRUE;
  PumpMessages();
  // Without the control there is nothing to install: the run only ends.
  if (!m_installer.GetControlSite()) {
    // Still starts the designer when the launch flag is set.
    FinishUpdate();
    EndDialog(IDOK);
    return;
  }
  PutProperties();
  m_status = LoadText(IDS_READING_LIST);
  UpdateControls();
  PumpMessages();
  BOOL hasItems = m_installer.Check();
  PumpMessages();
  // OnInstallerError may have set this during the check or the pump after it; neither the closing
  // of windows nor the installation follows an error.
  if (!m_errorSeen) {
    // Comes before the hasItems test, so designer windows are closed even when there is nothing to
    // install.
    if (FindDesignerWindow() && !CloseDesignerWindows()) {
      // A designer that stays open: nothing is installed, finished or restarted.
      EndDialog(IDCANCEL);
      return;
    }
    if (hasItems) m_installer.Run();
    else m_completed = TRUE;
  }
  // Reached after an error as well; if a handler has already finished the run, m_finished makes
  // this call do nothing.
  FinishUpdate();
  EndDialog(IDOK);
}

HWND CNxdUpdaterDlg::FindDesignerWindow() { return updater::FindAnsweringWindow(UWM_NXD); }

BOOL CNxdUpdaterDlg::CloseDesignerWindows() {
  int rounds = 0;
  // Searches afresh each time, because several designers may be open and a closed one no longer
  // answers.
  for (HWND window = FindDesignerWindow(); window; window = FindDesignerWindow()) {
    DWORD_PTR answer = 0;
    // Waits at most 200 ms, so a designer that shows a question of its own cannot block the
    // updater. Zero means it did not answer in time, and the polling below takes over.
    if (::SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, 200, &answer)) {
      // It took the message in time; one that stays open is asked again, a bounded number of times.
      if (::IsWindow(window)) {
        // The count runs over all windows together, not per window. With the default of 50, the
        // fiftieth survival returns FALSE after 49 pauses of 200 ms, about 10 seconds.
        if (++rounds >= m_closeRounds) return FALSE;
        ::Sleep(200);
      }
      continue;
    }
    // Busy with the question: it is gone as soon as it stops answering.
    int polls = 0;
    // WM_CLOSE is not sent again here, since the window already has it. The fiftieth answer gives
    // up; once the window is silent, the outer loop looks for the next designer.
    while (updater::WindowAnswers(window, UWM_NXD)) {
      if (++polls >= 50) return FALSE;
      ::Sleep(200);
    }
  }
  return TRUE;
}

void CNxdUpdaterDlg::FinishUpdate() {
  // Event handlers and OnStartUpdate may each call this in one run; without the guard the designer
  // could be started twice. The flag is set before the pump below, which can dispatch another
  // event.
  if (m_finished) return;
  m_finished = TRUE;
  m_status = LoadText(IDS_ALL_COMPLETED);
  UpdateControls();
  PumpMessages();
  // Without a launch the final status just stays visible for half a second.
  if (!m_launch) {
    ::Sleep(500);
    return;
  }
  CString program = m_folder + L"\\" NXD_DESIGNER_PROGRAM;
  // The quotes keep a folder name with spaces together as the program's first argument.
  CString commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // constant.
  if (::CreateProcessW(program, commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    ++m_designerStarts;
  } else {
    // Fetched before the text is built, because the calls in between could change it.
    DWORD error = ::GetLastError();
    CString text;
    text.Format(L"Fail to launch Nxd Application:\n%s\n%s", (LPCWSTR)program,
                (LPCWSTR)updater::SystemErrorText(error));
    ::MessageBoxW(nullptr, text, L"Error", MB_OK);
  }
  commandLine.ReleaseBuffer();
  ::Sleep(1000);
}

// Keeps the window responsive while OnStartUpdate holds the thread. OnCancel or an installer event
// can run inside this call, so callers must expect changed members, or an ended dialog, when it
// returns.
void CNxdUpdaterDlg::PumpMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) break;
    // Gives MFC its turn first, so dialog keys such as Tab and Esc work during the run.
    if (!AfxPreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

// ---------------------------------------------------------------------------
// The installer's events

void CNxdUpdaterDlg::OnInstallerError(LPCWSTR file, long code, LPCWSTR message) {
  BOOL box = TRUE;
  // These two codes are shown in the status line instead of a box, and they let FinishUpdate run
  // from this handler.
  if (code == 123 || code == -1) {
    box = FALSE;
    m_finishSuppressed = FALSE;
  }
  m_errorSeen = TRUE;
  CString text = message;
  // The update list itself was not found.
  if (code == kUrlNotFound && m_finishSuppressed && m_url.CompareNoCase(file) == 0) m_finishSuppressed = FALSE;
  // Codes below -1 lose the control's own message and get the table's text, as 0x800C0005 gets
  // text 61449. A code the table lacks leaves the text empty, so just the file name is shown. Code
  // -1 and positive codes keep the message.
  if (code < -1) {
    text.Empty();
    for (const ErrorText& e : kErrorTexts)
      if ((long)e.code == code) {
        text = LoadText(e.text);
        break;
      }
  }
  CString shown;
  if (file && file[0]) shown = CString(L"FileName [") + file + L"] \n";
  if (!text.IsEmpty()) shown += L"ErrorMsg [" + text + L"]\n";
  if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->EnableWindow(TRUE);
  PumpMessages();
  if (box) {
    MessageBox(shown, L"Error", MB_OK);
  } else {
    m_status = shown;
    UpdateControls();
    PumpMessages();
    PumpMessages();
    ::Sleep(100);
  }
  // While still suppressed, finishing is left to OnStartUpdate, which goes on once the control's
  // call returns. EndDialog only marks the dialog as ended and does not stop that code.
  if (!m_finishSuppressed) FinishUpdate();
  EndDialog(IDOK);
}

void CNxdUpdaterDlg::SetCounts(long total, long current) {
  m_currentCount = Decimal(current);
  m_totalCount = Decimal(total);
  m_itemBar.SetRange32(0, 2 * total);
  // m_itemPosition changes only in OnReadingProgress, so during installation the bar keeps the
  // last reading position.
  m_itemBar.SetPos(m_itemPosition);
}

void CNxdUpdaterDlg::SetStageRange(int upper, int position) {
  m_stageBar.SetRange32(0, upper);
  m_stageBar.SetPos(position);
}

void CNxdUpdaterDlg::OnReadingProgress(LPCWSTR file, LPCWSTR text, long type, long total, long current) {
  switch (type) {
    case 1:
      m_status = LoadText(IDS_READING_DEVICE);
      m_fileLabel = file;
      SetStageRange(4, 1);
      m_stageCounter = 1;
      break;
    case 2:
      // Set once and not cleared again, so a later event with a total of 0 does not undo it.
      if (total > 0) m_listHasItems = TRUE;
      m_status = LoadText(IDS_READING_LIST);
      m_stageBar.SetRange32(0, 2 * total);
      // The counter stays at 1 through list readings until OnInstallProgress has counted a
      // finished item.
      if (m_stageCounter > 1) ++m_stageCounter;
      break;
    case 3:
      m_status = LoadText(IDS_TEMPORARY_FOLDER);
      m_fileLabel = text;
      m_itemPosition = current;
      break;
    case 4:
      m_status = LoadText(IDS_START_INSTALL);
      m_fileLabel = text;
      // Types 3 and 4 share one bar of twice the total: with total 10 and current 3, type 3 stands
      // at 3 of 20 and type 4 at 13 of 20.
      m_itemPosition = total + current;
      break;
    default:
      m_status.Empty();
      break;
  }
  SetCounts(total, current);
  // Until the list has shown items the stage bar is simply full, which also overrides the 1 of 4
  // set for type 1.
  if (m_listHasItems) m_stageBar.SetPos(m_stageCounter);
  else SetStageRange(1, 1);
  UpdateControls();
  PumpMessages();
}

void CNxdUpdaterDlg::OnInstallProgress(LPCWSTR file, LPCWSTR text, long type, long total, long current) {
  switch (type) {
    case 1:
      m_status = LoadText(IDS_ALL_COMPLETED);
      m_completed = TRUE;
      m_fileLabel = file;
      break;
    case 2:
      m_status = LoadText(IDS_READING_LIST);
      break;
    case 3:
      m_status = LoadText(IDS_TEMPORARY_FOLDER);
      m_fileLabel = text;
      break;
    case 4:
      m_status = LoadText(IDS_INSTALLING);
      m_fileLabel = text;
      // Equal numbers mark a finished item. The bar itself moves at the next OnReadingProgress,
      // which reads this counter.
      if (total == current) ++m_stageCounter;
      break;
    default:
      m_status.Empty();
      break;
  }
  SetCounts(total, current);
  if (!m_listHasItems || type == 1) SetStageRange(1, 1);
  UpdateControls();
  PumpMessages();
  // A total of -1 marks the last event of the run. In a run without errors m_finishSuppressed is
  // still TRUE, so FinishUpdate follows in OnStartUpdate after Run returns.
  if (type == 1 && total == -1) {
    ::Sleep(500);
    if (!m_finishSuppressed && !m_errorSeen) FinishUpdate();
    EndDialog(IDOK);
  }
}

void CNxdUpdaterDlg::OnFileInUse(BOOL ask, BOOL* answer) {
  // Any other value leaves the caller's answer as it was.
  if (ask != 1) return;
  *answer = MessageBox(LoadText(IDS_ASK_TERMINATE), L"Confirm", MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

// ---------------------------------------------------------------------------
// Painting

void CNxdUpdaterDlg::UpdateControls() { Redraw(); }

void CNxdUpdaterDlg::Redraw() {
  // RDW_UPDATENOW paints before the call returns, so a new status appears even when the thread
  // goes straight back into the control.
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// The dialog's controls mark the places of the texts. The result is in client coordinates; an id
// without a control gives an empty rectangle.
CRect CNxdUpdaterDlg::LayoutRect(int id) const {
  CRect r(0, 0, 0, 0);
  if (HWND item = ::GetDlgItem(m_hWnd, id)) {
    ::GetWindowRect(item, &r);
    ::MapWindowPoints(nullptr, m_hWnd, (LPPOINT)&r, 2);
  }
  return r;
}

bool CNxdUpdaterDlg::HasText() const {
  for (const CString* t : {&m_status, &m_fileLabel, &m_currentCount, &m_totalCount, &m_separator, &m_unit})
    if (!t->IsEmpty()) return true;
  return false;
}

BEGIN_MESSAGE_MAP(CNxdUpdaterDlg::CBackground, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CNxdUpdaterDlg::CBackground::OnPaint() {
  // The static control paints its picture first, or it would cover the texts. That also validates
  // the window, so the texts are drawn through GetDC and not a second paint context.
  Default();
  if (!m_pOwner || !m_pOwner->HasText()) return;
  CRect r;
  GetWindowRect(&r);
  m_pOwner->ScreenToClient(&r);
  HDC dc = ::GetDC(m_hWnd);
  m_pOwner->DrawTexts(CDC::FromHandle(dc), r.TopLeft());
  ::ReleaseDC(m_hWnd, dc);
}

void CNxdUpdaterDlg::DrawTexts(CDC* dc, CPoint origin) {
  // Made at the first drawing and kept for later ones; the destructor deletes it.
  if (!m_font)
    m_font = ::CreateFontW(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
  HDC hdc = dc->GetSafeHdc();
  HGDIOBJ oldFont = ::SelectObject(hdc, m_font);
  int oldMode = ::SetBkMode(hdc, TRANSPARENT);
  COLORREF oldColour = ::SetTextColor(hdc, kTextColour);
  struct Text {
    const CString* text;
    int id;
  } texts[] = {{&m_status, IDC_STATUS_TEXT},           {&m_fileLabel, IDC_FILE_LABEL},
               {&m_currentCount, IDC_CURRENT_COUNT},   {&m_totalCount, IDC_TOTAL_COUNT},
               {&m_separator, IDC_COUNT_SEPARATOR},    {&m_unit, IDC_COUNT_UNIT}};
  // The four count texts appear only with a positive total, so an empty, 0 or -1 total leaves just
  // the status and the file label.
  const bool counts = Qz_WString((LPCWSTR)m_totalCount).IsNumber() && _wtol(m_totalCount) > 0;
  for (int i = 0; i < (counts ? 6 : 2); ++i) {
    CRect r = LayoutRect(texts[i].id);
    // Moves from dialog to dc coordinates: with the background at (10, 20), a text placed at (30,
    // 50) is drawn at (20, 30).
    r.OffsetRect(-origin.x, -origin.y);
    ::DrawTextW(hdc, *texts[i].text, texts[i].text->GetLength(), &r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  }
  ::SetTextColor(hdc, oldColour);
  ::SetBkMode(hdc, oldMode);
  ::SelectObject(hdc, oldFont);
}

void CNxdUpdaterDlg::OnPaint() {
  CPaintDC dc(this);
  // The buttons and bars keep their own paint; the background picture is
  // repainted with the texts over it.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (::GetDlgCtrlID(child) == IDC_BACKGROUND || !::IsWindowVisible(child)) continue;
    CRect r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, m_hWnd, (LPPOINT)&r, 2);
    ::ExcludeClipRect(dc.GetSafeHdc(), r.left, r.top, r.right, r.bottom);
  }
  CRect client;
  GetClientRect(&client);
  if (m_splash.IsLoaded()) {
    m_splash.Paint(&dc, client, ::GetSysColor(COLOR_WINDOW));
    return;
  }
  // Copied unscaled from the top left corner; the texts must come after it.
  if (m_background) {
    HDC memory = ::CreateCompatibleDC(dc.GetSafeHdc());
    HGDIOBJ old = ::SelectObject(memory, m_background);
    ::BitBlt(dc.GetSafeHdc(), 0, 0, m_backgroundSize.cx, m_backgroundSize.cy, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
  }
  if (HasText()) DrawTexts(&dc);
}
