// What the adaptors' window tests share.
#include "ScmDialogTests.h"
#include "ScmPipeRunner.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdio>
#include <memory>

namespace scmtest {

namespace {

std::wstring g_missed;
int g_generation = 0;
bool g_fired = false;

// The adaptors run their tools on the thread that shows their dialogs: the
// time-outs below count only the time this thread waits in a message loop
// (vqtest::WaitClock), so a slow tool run before a dialog does not use them up.
struct PendingWindow {
  std::wstring caption;
  std::function<void(HWND)> fn;
  DWORD timeoutMs = 0;
  vqtest::WaitClock clock;
};

void Poll(std::shared_ptr<PendingWindow> pending) {
  vqtest::WindowQuery query;
  query.caption = pending->caption;
  HWND found = vqtest::FindWindowBy(query);
  if (found) {
    pending->fn(found);
    return;
  }
  if (pending->clock.Tick() > pending->timeoutMs) {
    g_missed += pending->caption + L"; ";
    return;
  }
  vqtest::CallLater(50, [pending] { Poll(pending); });
}

// The first static text of a dialog: what it asked.
BOOL CALLBACK FirstStaticText(HWND child, LPARAM found) {
  if (vqtest::ClassOf(child) != L"Static" || vqtest::WindowText(child).empty()) return TRUE;
  *(std::wstring*)found = vqtest::WindowText(child);
  return FALSE;
}

BOOL CALLBACK EndOne(HWND window, LPARAM) {
  if (!IsWindowVisible(window)) return TRUE;
  // Said in the test's output, so that a failure shows what nobody answered.
  std::wstring text;
  EnumChildWindows(window, FirstStaticText, (LPARAM)&text);
  printf("DialogWatchdog: ends \"%s\" (%s): %s\n", (LPCSTR)CStringA(vqtest::WindowText(window).c_str()),
         (LPCSTR)CStringA(vqtest::ClassOf(window).c_str()), (LPCSTR)CStringA(text.c_str()));
  PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

}  // namespace

void OnWindow(const std::wstring& caption, std::function<void(HWND)> fn, DWORD timeoutMs) {
  auto pending = std::make_shared<PendingWindow>();
  pending->caption = caption;
  pending->fn = std::move(fn);
  pending->timeoutMs = timeoutMs;
  vqtest::CallLater(50, [pending] { Poll(pending); });
}

std::wstring Missed() {
  std::wstring missed = g_missed;
  g_missed.clear();
  return missed;
}

namespace {

void WatchLater(int generation, std::shared_ptr<vqtest::WaitClock> clock, DWORD timeoutMs) {
  vqtest::CallLater(100, [generation, clock, timeoutMs] {
    if (generation != g_generation) return;
    if (clock->Tick() < timeoutMs) {
      WatchLater(generation, clock, timeoutMs);
      return;
    }
    // A dialog ended here may be followed by the next one of the same
    // operation: those are ended too.
    g_fired = true;
    EndMenu();
    EnumThreadWindows(GetCurrentThreadId(), EndOne, 0);
    WatchLater(generation, clock, timeoutMs);
  });
}

}  // namespace

DialogWatchdog::DialogWatchdog(DWORD timeoutMs) : m_generation(++g_generation) {
  g_fired = false;
  WatchLater(m_generation, std::make_shared<vqtest::WaitClock>(), timeoutMs);
}

DialogWatchdog::~DialogWatchdog() { ++g_generation; }

bool DialogWatchdog::Fired() const { return g_fired; }

namespace {

HWND g_lastClicked = nullptr;
POINT g_lastPoint = {};

// Where a click on the button lands: its middle, or beside the last click
// when that went to the same place of the same button, so that two clicks in
// a row are not taken for a double click (which a radio button or a button
// that notifies takes as something else).
POINT ClickPoint(HWND button) {
  RECT r = {};
  GetWindowRect(button, &r);
  POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  if (button == g_lastClicked && p.x == g_lastPoint.x && p.y == g_lastPoint.y) {
    const int step = GetSystemMetrics(SM_CXDOUBLECLK) / 2 + 1;
    p.x += r.right - p.x > step + 1 ? step : -step;
  }
  return p;
}

bool IsMouseButtonMessage(UINT message) {
  return (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK) ||
         (message >= WM_NCLBUTTONDOWN && message <= WM_NCMBUTTONDBLCLK);
}

// Pumps this thread's messages until the button has taken the release of the
// click sent at the tick sentAt; what the button does then (its command, a
// dialog it opens) runs inside that, as when a user clicks. A press or
// release of that click that reaches another window of this thread (one that
// came over the button between the wait and the click) is not given to it:
// null then, with that window in *elsewhere. Null after the time-out, which
// counts only the time this thread waits here (vqtest::WaitClock).
bool PumpUntilReleased(HWND button, DWORD sentAt, DWORD timeoutMs, HWND* elsewhere) {
  vqtest::WaitClock clock;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage((int)msg.wParam);
        return false;
      }
      if (IsMouseButtonMessage(msg.message) && msg.hwnd != button && (LONG)(msg.time - sentAt) >= 0) {
        // The rest of the click goes the same way: none of it is given.
        *elsewhere = msg.hwnd;
        while (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE) ||
               PeekMessageW(&msg, nullptr, WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK, PM_REMOVE)) {
        }
        return false;
      }
      const bool release = msg.message == WM_LBUTTONUP && msg.hwnd == button;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (release) return true;
    }
    if (clock.Tick() > timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
}

}  // namespace

void Click(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  const std::string what = "control " + std::to_string(id) + " of \"" +
                           std::string(CStringA(vqtest::WindowText(dialog).c_str())) + "\"";
  if (!button || !IsWindowVisible(button) || !IsWindowEnabled(button)) {
    ADD_FAILURE() << "Click: " << what << " is missing, hidden or disabled: a user cannot click it";
    return;
  }
  if (GetWindowThreadProcessId(button, nullptr) != GetCurrentThreadId()) {
    ADD_FAILURE() << "Click: " << what << " belongs to another thread";
    return;
  }
  const POINT at = ClickPoint(button);
  if (vqtest::WaitUntilShownWithin(button, at, 10000) != button) {
    ADD_FAILURE() << "Click: " << what << " is not on the screen; at its place: "
                  << std::string(CStringA(vqtest::DescribeWindowAt(at).c_str()));
    return;
  }
  g_lastClicked = button;
  g_lastPoint = at;
  const DWORD sentAt = GetTickCount();
  vqtest::SendClick(at);
  HWND elsewhere = nullptr;
  if (!PumpUntilReleased(button, sentAt, 10000, &elsewhere))
    ADD_FAILURE() << "Click: " << what << " did not get the click"
                  << (elsewhere ? " (another window of the test took it, and was not given it)" : "")
                  << "; at its place: " << std::string(CStringA(vqtest::DescribeWindowAt(at).c_str()));
}

void SetText(HWND dialog, int id, const std::wstring& text) { SetDlgItemTextW(dialog, id, text.c_str()); }

std::wstring Text(HWND dialog, int id) { return vqtest::WindowText(GetDlgItem(dialog, id)); }

void SelectCombo(HWND dialog, int id, int index) {
  HWND combo = GetDlgItem(dialog, id);
  SendMessageW(combo, CB_SETCURSEL, index, 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)combo);
}

CString ProgramFolder() {
  wchar_t full[MAX_PATH * 2];
  GetFullPathNameW(ScmHostProgramFolder() + L"..\\", (DWORD)std::size(full), full, nullptr);
  return ScmWithBackslash(full);
}

std::string FileBytes(const CString& path) { return ReadBytes(path); }

void WriteFileText(const CString& path, const std::string& bytes) { WriteBytes(path, bytes); }

CString FreshFolder(LPCWSTR prefix) {
  CString folder = GetTempFilesFolder(1) + prefix + CString(::testing::UnitTest::GetInstance()->current_test_info()->name());
  RemoveTree(folder);
  CreateDirectoryW(folder, nullptr);
  return ScmWithBackslash(folder);
}

void RemoveTree(const CString& folder) {
  CString base = ScmWithBackslash(folder);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(base + L"*", &found);
  for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) {
    CString name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    CString path = base + name;
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      RemoveTree(path);
    } else {
      DeleteFileW(path);
    }
  }
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  RemoveDirectoryW(ScmWithoutBackslash(folder));
}

}  // namespace scmtest
