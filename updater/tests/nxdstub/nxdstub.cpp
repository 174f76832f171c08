// The updater tests' stand-in for the designer program (built as
// tests/nxdstub/Nxd320U.exe, never into the program folder).
//   Nxd320U.exe                    appends "start" to nxdstub.log beside it and ends
//   Nxd320U.exe -window accept     a main window that answers UWM_NXD and UWM_NXD_END
//                                  and closes on WM_CLOSE
//   Nxd320U.exe -window refuse     the same window, which stays open on WM_CLOSE
//   Nxd320U.exe -window ask        the same window, which asks first: it takes a
//                                  second before it closes (its WM_CLOSE does not
//                                  return in time)
// Every WM_CLOSE appends "close" to the log.
#include <windows.h>

#include <string>

#include "../../common/NxdUpdateIds.h"

namespace {

UINT g_nxd = 0;
UINT g_nxdEnd = 0;
std::wstring g_mode;

void Log(const char* line) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring file(path);
  file = file.substr(0, file.find_last_of(L'\\') + 1) + L"nxdstub.log";
  HANDLE h = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD n = 0;
  WriteFile(h, line, (DWORD)strlen(line), &n, nullptr);
  WriteFile(h, "\r\n", 2, &n, nullptr);
  CloseHandle(h);
}

// Keeps answering messages for ms milliseconds, as a question box would.
void Wait(DWORD ms) {
  DWORD until = GetTickCount() + ms;
  MSG msg;
  while ((long)(until - GetTickCount()) > 0) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

LRESULT CALLBACK FrameProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != 0 && (message == g_nxd || message == g_nxdEnd)) return (LRESULT)message;
  switch (message) {
    case WM_CLOSE:
      Log("close");
      if (g_mode == L"refuse") return 0;
      if (g_mode == L"ask") Wait(1000);
      DestroyWindow(hWnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hWnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  std::wstring args = commandLine ? commandLine : L"";
  if (args.rfind(L"-window ", 0) != 0) {
    Log("start");
    return 0;
  }
  g_mode = args.substr(8);
  g_nxd = RegisterWindowMessageW(NXD_UWM_NXD_NAME);
  g_nxdEnd = RegisterWindowMessageW(NXD_UWM_NXD_END_NAME);
  WNDCLASSW wc{};
  wc.lpfnWndProc = &FrameProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"NxdStubFrame";
  RegisterClassW(&wc);
  HWND frame = CreateWindowExW(0, wc.lpszClassName, L"Nxd stand-in", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr,
                               nullptr, instance, nullptr);
  if (!frame) return 1;
  Log("window");
  MSG msg;
  // A stand-in that nobody closes ends by itself.
  SetTimer(frame, 1, 60000, nullptr);
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.hwnd == frame) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
