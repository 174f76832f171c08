// The started message and the trace records against real windows: a window
// number that names no window (the broadcast number among them) gets
// nothing, and a receiver that does not answer holds the sender no longer
// than the send time-out.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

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

// A receiver that joins the parts of a text as the designer does (by the
// sender's process id) and stops taking messages after its first record
// until it is let go, so that the sender's later records time out.
struct Joiner {
  HANDLE ready = nullptr, release = nullptr, quit = nullptr;
  HWND window = nullptr;
  std::wstring pending;
  std::vector<std::wstring> lines;
  int records = 0;
};
Joiner* g_joiner = nullptr;

LRESULT CALLBACK JoinerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m != WM_COPYDATA) return DefWindowProcW(w, m, wp, lp);
  const COPYDATASTRUCT* cds = (const COPYDATASTRUCT*)lp;
  const wchar_t* units = (const wchar_t*)((const BYTE*)cds->lpData + SimulatorTraceLayout::kTextAt);
  size_t n = 0;
  while (n < SimulatorTraceLayout::kPartChars && units[n]) ++n;
  g_joiner->pending.append(units, n);
  if (cds->dwData == TraceCopyDataEnd) {
    g_joiner->lines.push_back(g_joiner->pending);
    g_joiner->pending.clear();
  }
  if (++g_joiner->records == 1) {
    // The first record is answered; then nothing is looked at until let go.
    ReplyMessage(TRUE);
    WaitForSingleObject(g_joiner->release, 20000);
  }
  return TRUE;
}

DWORD WINAPI JoinerThread(void* p) {
  Joiner* j = static_cast<Joiner*>(p);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = JoinerProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"VqSimulatorTraceJoiner";
  RegisterClassW(&wc);
  j->window = CreateWindowW(wc.lpszClassName, L"joiner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                            wc.hInstance, nullptr);
  SetEvent(j->ready);
  MSG msg;
  while (WaitForSingleObject(j->quit, 0) != WAIT_OBJECT_0) {
    if (MsgWaitForMultipleObjects(1, &j->quit, FALSE, 50, QS_ALLINPUT) == WAIT_OBJECT_0) break;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  DestroyWindow(j->window);
  return 0;
}

// A text whose last part times out is ended at the receiver: the next text
// is a line of its own, not the tail of the one cut short.
TEST(SimulatorChannel, ATextCutShortIsNotJoinedToTheNextOne) {
  Joiner j;
  g_joiner = &j;
  j.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  j.release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  j.quit = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, JoinerThread, &j, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(j.ready, 10000));
  SimulatorTraceState state;
  const std::wstring first(2048 + 5, L'a');
  EXPECT_EQ(1, SimulatorSendTrace(j.window, nullptr, L"App", first, &state, 300)) << "the last part was taken";
  SetEvent(j.release);
  EXPECT_EQ(1, SimulatorSendTrace(j.window, nullptr, L"App", L"next", &state, 5000));
  // The receiver's thread has taken everything sent once the sends return.
  SetEvent(j.quit);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 30000));
  ASSERT_FALSE(j.lines.empty());
  EXPECT_TRUE(j.lines.back() == L"next") << "the text cut short was put in front of the next one: a line of "
                                         << j.lines.back().size() << " characters";
  EXPECT_TRUE(j.pending.empty());
  for (size_t i = 0; i + 1 < j.lines.size(); ++i)
    EXPECT_EQ(std::wstring::npos, j.lines[i].find_first_not_of(L'a')) << "line " << i << " holds another text";
  CloseHandle(thread);
  CloseHandle(j.ready);
  CloseHandle(j.release);
  CloseHandle(j.quit);
  g_joiner = nullptr;
}

}  // namespace
