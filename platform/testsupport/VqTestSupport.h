// Helpers for window tests: pump messages until a condition holds, find
// windows, answer message boxes, send input and capture windows to PNG files.
#pragma once
#include <windows.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vqtest {

// Pumps this thread's messages until cond() holds or the pumping has waited
// timeoutMs (a WaitClock: a message whose handler works for long, as one
// that runs a tool, counts only as one tick). Answers whether the condition
// held.
bool PumpUntil(const std::function<bool()>& cond, DWORD timeoutMs = 5000);
// Pumps this thread's messages for ms milliseconds.
void PumpFor(DWORD ms);
// Calls fn once, after delayMs, from this thread's message loop (modal loops included).
void CallLater(DWORD delayMs, std::function<void()> fn);

// Calls fn once, from this thread's running message loop, once cond()
// holds: it looks every 50 ms, each time from the loop's own turn (a modal
// loop of the code under test included, whose own handling, such as its
// pre-translation, a pump inside a timer would bypass). When cond() did not
// hold within timeoutMs (a WaitClock), the running test fails with a
// message naming what was awaited, and fn runs anyway, so it can end the
// loop.
void CallWhen(std::function<bool()> cond, std::function<void()> fn, const std::string& what, DWORD timeoutMs = 10000);
// Calls check once, as CallWhen does, once window() names a window that is
// shown. A modal loop shows its dialog only once its queue is first empty,
// which on a busy machine comes after a first timer, and a real click sent
// before then finds the desktop; a pump of its own inside a timer would
// keep the dialog hidden. After the time-out check runs with what window()
// names then (maybe null).
void CallWhenShown(std::function<HWND()> window, std::function<void(HWND)> check, DWORD timeoutMs = 10000);

// The time a poll from this thread's message loop has spent waiting: each
// Tick() counts the time since the last one, at most kMaxTickMs. A thread
// that is busy elsewhere (a program it runs and waits for, a file it copies)
// pumps no messages, its next poll comes late and the gap counts only that
// much: a time-out measured by this clock runs while the program waits for
// input, not while it works on a slow machine.
class WaitClock {
public:
    static constexpr DWORD kMaxTickMs = 250;
    WaitClock();
    DWORD Tick();  // the time waited so far, this tick included
    DWORD Waited() const { return waited_; }

private:
    ULONGLONG last_;
    DWORD waited_ = 0;
};

// A window to look for; empty fields match anything.
struct WindowQuery {
    std::wstring className;
    std::wstring caption;
    int controlId = -1;      // a child's id; -1 for any
    HWND parent = nullptr;   // null: top-level windows of this process
    bool visibleOnly = true;
};
HWND FindWindowBy(const WindowQuery& q);
// Pumps until a matching window exists; null after the time-out (PumpUntil's).
HWND WaitForWindow(const WindowQuery& q, DWORD timeoutMs = 5000);
std::wstring WindowText(HWND w);
std::wstring ClassOf(HWND w);

// Drives a modal dialog from inside its modal loop: once a window matching
// q is shown (looked for every 50 ms), step runs once with it. Once its
// loop has waited timeoutMs (a WaitClock from construction on), every window matching q that is shown is
// ended with IDCANCEL and TimedOut() turns true: a dialog that is slow to
// come or does not close fails the test instead of hanging the run. The
// destructor stops both, so nothing is left behind for later tests.
class DialogDriver {
public:
    DialogDriver(const WindowQuery& q, std::function<void(HWND)> step, DWORD timeoutMs = 8000);
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    bool Driven() const;    // step ran
    bool TimedOut() const;  // a dialog had to be ended by the time-out

    struct State;

private:
    std::shared_ptr<State> state_;
};

// One message box that was answered.
struct AnsweredBox {
    std::wstring caption;
    std::wstring text;
    int button = 0;
    // The box's icon: the shared system icon, so LoadIconW(nullptr, IDI_ERROR)
    // and the others compare equal to it; null without one.
    HICON icon = nullptr;
};

// While it exists, answers every message box of this process with the
// chosen button (IDOK, IDCANCEL, IDYES, IDNO, ...) and records its texts.
// A box without that button gets its first button of IDOK, IDCANCEL, IDYES, IDNO.
// Works from a watcher thread, so a box shown by any thread of the process,
// inside any modal loop, is answered.
class MessageBoxAnswerer {
public:
    explicit MessageBoxAnswerer(int button = IDOK);
    ~MessageBoxAnswerer();
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

    void SetButton(int button);
    int Count() const;
    std::vector<AnsweredBox> Answered() const;
    std::wstring LastText() const;
    // Pumps until at least n boxes were answered.
    bool WaitForCount(int n, DWORD timeoutMs = 5000) const;

private:
    static DWORD WINAPI Watch(void* self);
    void Scan();
    bool WaitedForText(HWND box);
    struct State;
    State* state_;
};

// Input. The Post* forms queue window messages to one window (client
// coordinates); the Send* forms go through the system's input queue
// (screen coordinates) and reach whatever window is under the pointer or
// has the focus. Neither pumps messages: the caller's loop (or the modal
// loop of the code under test) takes them, e.g. through PumpUntil.
void PostMouse(HWND w, UINT msg, POINT client, WPARAM keys = 0);
void PostClick(HWND w, POINT client);
void PostKey(HWND w, UINT vk);
void PostChars(HWND w, const std::wstring& text);
void SendMouseMove(POINT screen);
void SendClick(POINT screen, bool right = false);
// A double click of the left button, its two presses stamped with one time.
void SendDoubleClick(POINT screen);
void SendDrag(POINT from, POINT to, int steps = 8);
// One press or release at a point, for drags whose moves come later (for
// example from CallLater, while a drag loop runs).
void SendMouseButton(POINT screen, bool down, bool right = false);
void SendKey(WORD vk, bool withShift = false, bool withCtrl = false);
void SendText(const std::wstring& text);
POINT ClientToScreenPt(HWND w, POINT client);

// Pixels copied from the screen, top row first, as 0x00RRGGBB values.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned> pixels;
    unsigned At(int x, int y) const;  // 0 outside the image
};
// The screen's pixels inside r (screen coordinates); empty when it fails.
ScreenImage GrabScreen(const RECT& r);

// Pumps until the window is the one found at the screen point and the
// screen around it shows what the window drew there: input sent to the
// point then reaches the window, as a user would see it. False after the
// time-out.
bool WaitUntilShownAt(HWND w, POINT screen, DWORD timeoutMs = 5000);
// As WaitUntilShownAt for the window found at the point, when it is w or
// one of w's descendants (a control drawn by children of its own): that
// window, null after the time-out. For a window of another process, whose
// drawing this process cannot read back, the window found at the point
// is what is waited for.
HWND WaitUntilShownWithin(HWND w, POINT screen, DWORD timeoutMs = 5000);
// The window found at a screen point and its top window, for a message.
std::wstring DescribeWindowAt(POINT screen);

// Writes an image of the window (its whole area) to a PNG file, for a person
// to look at. Answers whether the file was written. The program folder holds
// programs only: a test program (one in the program folder's tests\) that
// names a file there, or a bare name in its working folder, writes it into
// its own folder instead (ShotPathOutsidePrograms).
bool CaptureWindowPng(HWND w, const std::wstring& path);
std::wstring ShotPathOutsidePrograms(const std::wstring& path);

} // namespace vqtest
