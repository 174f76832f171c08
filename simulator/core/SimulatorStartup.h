// The simulator's start-up rules that need no window: the application key
// and the window that hears of the start, the application identity, the
// started message, and the frame's placement.
#pragma once
#include <windows.h>

#include <string>

// SimulatorStartedMessage: WM_USER+3 with (1, 0) to the window after ";" in -K.
const UINT kSimulatorStartedMessage = WM_USER + 3;
const UINT kStartedSendTimeoutMs = 5000;
// The registered message another program (one that would launch the
// application again) sends the running simulator's frame: the frame comes
// to the front and the application hears OnDetectLaunchingBrowser.
#define SIMULATOR_DETECT_LAUNCHING_MESSAGE L"Velquin.DetectLaunchingBrowser"

struct SimulatorKey {
  std::wstring key;      // the -K text before the first ';' ("Demo" when empty)
  HWND notify = nullptr; // the number after it, when the ';' is not first
};
SimulatorKey SimulatorSplitKey(const std::wstring& k);

// The identity: the -sk text decoded (Base64 of UTF-16LE) with "_" and the
// key, or the key alone when -sk is empty or does not decode.
std::wstring SimulatorIdentity(const std::wstring& sk, const std::wstring& key);

// Sends the started message once a window is there to take it; 1 when it
// was taken. A number that names no window gets nothing.
int SimulatorSendStarted(HWND notify);

// The frame's placement (only used when the process was given no size).
// The four texts are the switches, or the registry's values, or the
// defaults "1024", "768", "-1", "-1". ax, ay: the frame's extra width and
// height around its client area.
struct SimulatorPlacementInput {
  std::wstring wd, ht, lf, tp;
  RECT work{};     // the monitor's work area
  RECT monitor{};  // the whole monitor
  int ax = 0, ay = 0;
};
struct SimulatorPlacement {
  DWORD x = 0, y = 0, cx = 0, cy = 0;  // cx = cy = 9999: maximised
};
const DWORD kMaximisedMarker = 9999;
SimulatorPlacement SimulatorComputePlacement(const SimulatorPlacementInput& in);
