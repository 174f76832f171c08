// The busy window of a long tool run.
#include "ScmBusyWindow.h"
#include "ScmPipeRunner.h"

#include <cwchar>

namespace {

// Keeps a user informed while a thread waits for a tool. The constructor notes the thread's active
// window and the program's name; the waiting code calls Pump again and again with the time spent,
// and the first call that reaches the delay creates the window. Cancel asks the runner to stop the
// tool, and the window stays until the destructor. Construction, Pump and destruction belong on
// one thread, because a window's messages and its destruction are bound to the thread that created
// it.
constexpr int kWidth = 340, kHeight = 120;

LRESULT CALLBACK BusyProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE) {
    ScmCancelRunningCommand();
    // Disabled so that a second click cannot ask again. Returning 0 for WM_CLOSE also keeps the
    // default handling from destroying the window while m_window still names it.
    EnableWindow(GetDlgItem(w, IDCANCEL), FALSE);
    return 0;
  }
  return DefWindowProcW(w, message, wParam, lParam);
}

void RegisterOnce() {
  static const ATOM atom = [] {
    WNDCLASSEXW c = {sizeof(c)};
    c.lpfnWndProc = BusyProc;
    c.hInstance = GetModuleHandleW(nullptr);
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    c.lpszClassName = kScmBusyWindowClass;
    return RegisterClassExW(&c);
  }();
  (void)atom;
}

// The file name of the program that a command line starts.
void ProgramName(LPCWSTR commandLine, wchar_t* name, size_t size) {
  // A leading quote makes the next quote the end, otherwise a blank is: "C:\My Tools\diff.exe" -x
  // gives diff.exe.
  LPCWSTR p = commandLine ? commandLine : L"";
  while (*p == L' ') ++p;
  const wchar_t end = *p == L'"' ? L'"' : L' ';
  if (*p == L'"') ++p;
  LPCWSTR start = p;
  for (; *p && *p != end; ++p)
    if (*p == L'\\' || *p == L'/') start = p + 1;
  swprintf(name, size, L"%.*ls", (int)(p - start), start);
}

}  // namespace

CScmBusyWindow::CScmBusyWindow(LPCWSTR commandLine, BOOL wanted) : m_owner(wanted ? GetActiveWindow() : nullptr) {
  ProgramName(commandLine, m_program, MAX_PATH);
}

CScmBusyWindow::~CScmBusyWindow() {
  if (m_window) DestroyWindow(m_window);
}

void CScmBusyWindow::Create() {
  RegisterOnce();
  RECT owner = {};
  GetWindowRect(m_owner, &owner);
  // Centred on the owner: edges at 100 and 900 give x = (100 + 900 - 340) / 2 = 330.
  const int x = (owner.left + owner.right - kWidth) / 2, y = (owner.top + owner.bottom - kHeight) / 2;
  m_window = CreateWindowExW(WS_EX_DLGMODALFRAME, kScmBusyWindowClass, L"Please wait", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                             x, y, kWidth, kHeight, m_owner, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!m_window) return;
  RECT client = {};
  GetClientRect(m_window, &client);
  wchar_t text[MAX_PATH + 64];
  swprintf(text, MAX_PATH + 64, L"Waiting for %ls to end.", m_program);
  HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  HWND label = CreateWindowExW(0, L"STATIC", text, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 12, 12,
                               client.right - 24, 20, m_window, nullptr, nullptr, nullptr);
  HWND cancel = CreateWindowExW(0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                                (client.right - 80) / 2, client.bottom - 36, 80, 24, m_window,
                                (HMENU)(INT_PTR)IDCANCEL, nullptr, nullptr);
  for (HWND child : {label, cancel}) SendMessageW(child, WM_SETFONT, (WPARAM)font, FALSE);
  ShowWindow(m_window, SW_SHOWNOACTIVATE);
  UpdateWindow(m_window);
}

void CScmBusyWindow::Pump(ULONGLONG spentMs) {
  if (!m_owner) return;
  if (!m_created && spentMs >= kScmBusyDelayMs) {
    // Set before the attempt, so that a failed creation is not repeated at each Pump.
    m_created = TRUE;
    Create();
  }
  MSG msg;
  while (m_window && PeekMessageW(&msg, m_window, 0, 0, PM_REMOVE)) {
    // Gives the keyboard handling of a dialog: Esc arrives in BusyProc as IDCANCEL.
    if (IsDialogMessageW(m_window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}
