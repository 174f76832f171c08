// The started message and the trace records against real windows: a window
// number that names no window (the broadcast number among them) gets
// nothing, and a receiver that does not answer holds the sender no longer
// than the send time-out.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "SimulatorStartup.h"
#include "SimulatorTrace.h"

namespace {

int g_copies = 0, g_started = 0;

LRESULT CALLBACK SinkProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COPYDATA) {
    ++g_copies;
    return TRUE;
  }
  if (m == kSimulatorStartedMessage) {
    ++g_started;
    return 0;
  }
  return DefWindowProcW(w, m, wp, lp);
}

HWND MakeSink(const wchar_t* title) {
  static ATOM atom = 0;
  if (!atom) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = SinkProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VqSimulatorChannelSink";
    atom = RegisterClassW(&wc);
  }
  return CreateWindowW(L"VqSimulatorChannelSink", title, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                       GetModuleHandleW(nullptr), nullptr);
}

void Pump(DWORD ms) {
  const DWORD until = GetTickCount() + ms;
  MSG msg;
  while ((LONG)(until - GetTickCount()) > 0) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
}

TEST(SimulatorChannel, TheBroadcastNumberGetsNothing) {
  HWND sink = MakeSink(L"sink");
  ASSERT_NE(sink, nullptr);
  g_copies = g_started = 0;
  // The sink itself takes both.
  EXPECT_EQ(1, SimulatorSendStarted(sink));
  EXPECT_EQ(1, SimulatorSendTrace(sink, nullptr, L"App", L"text"));
  ASSERT_EQ(1, g_started);
  ASSERT_EQ(1, g_copies);
  // "-K app;65535" or "-Q 65535" must not reach every top-level window.
  EXPECT_EQ(0, SimulatorSendStarted(HWND_BROADCAST));
  EXPECT_EQ(0, SimulatorSendTrace(HWND_BROADCAST, nullptr, L"App", L"text"));
  Pump(200);
  EXPECT_EQ(1, g_started);
  EXPECT_EQ(1, g_copies);
  DestroyWindow(sink);
}

struct Hung {
  HANDLE ready = nullptr, release = nullptr;
  HWND window = nullptr;
};

DWORD WINAPI HungThread(void* p) {
  Hung* h = static_cast<Hung*>(p);
  h->window = MakeSink(L"hung");
  SetEvent(h->ready);
  // Does not look at its messages for a long while.
  WaitForSingleObject(h->release, 20000);
  MSG msg;
  const DWORD until = GetTickCount() + 500;
  while ((LONG)(until - GetTickCount()) > 0) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(10);
  }
  DestroyWindow(h->window);
  return 0;
}

TEST(SimulatorChannel, AReceiverThatDoesNotAnswerHoldsTheSenderOnlyForTheTimeOut) {
  Hung h;
  h.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  h.release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, HungThread, &h, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(h.ready, 10000));
  ASSERT_NE(h.window, nullptr);
  const DWORD start = GetTickCount();
  // Two records; the first is not taken, so the second is not sent.
  const int taken = SimulatorSendTrace(h.window, nullptr, L"App", std::wstring(2049, L'x'));
  const DWORD elapsed = GetTickCount() - start;
  SetEvent(h.release);
  EXPECT_EQ(0, taken);
  EXPECT_LT(elapsed, kTraceSendTimeoutMs + 3000) << "the sender waited for the hung receiver";
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 30000));
  CloseHandle(thread);
  CloseHandle(h.ready);
  CloseHandle(h.release);
}

}  // namespace
