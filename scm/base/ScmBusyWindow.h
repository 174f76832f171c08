// The small window that a user in front of the program sees while a hidden
// tool takes long: which program is waited for, and a Cancel that stops it
// (ScmCancelRunningCommand).
#pragma once
#include <windows.h>

// The window's class name.
inline constexpr wchar_t kScmBusyWindowClass[] = L"ScmBusyWindow";
// How long a tool runs before the window shows.
inline constexpr DWORD kScmBusyDelayMs = 1000;

class CScmBusyWindow {
 public:
  // Only a thread with an active window (the user waits in front of it) gets
  // the window, owned by that one; none when wanted is FALSE.
  CScmBusyWindow(LPCWSTR commandLine, BOOL wanted);
  ~CScmBusyWindow();
  CScmBusyWindow(const CScmBusyWindow&) = delete;
  CScmBusyWindow& operator=(const CScmBusyWindow&) = delete;

  // The tool ran spentMs: shows the window once that reaches kScmBusyDelayMs,
  // then handles the messages of the window alone; the owner's input waits
  // in the queue until the tool ended.
  void Pump(ULONGLONG spentMs);
  // Whether Pump is to be called while waiting.
  BOOL Wanted() const { return m_owner != nullptr; }

 private:
  void Create();

  HWND m_owner = nullptr;
  HWND m_window = nullptr;
  BOOL m_created = FALSE;
  wchar_t m_program[MAX_PATH] = {};
};
