// Window-test helpers; see VqTestSupport.h.
#include "VqTestSupport.h"
#include <gtest/gtest.h>
#include <zlib.h>
#include <cwchar>
#include <map>
#include <memory>
#include <mutex>

namespace vqtest {

namespace {

// Drains this thread's whole queue and tells whether it handled anything, so that PumpUntil sleeps
// only when the queue was empty.
bool PumpOnce()
{
    MSG msg;
    bool any = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        any = true;
        if (msg.message == WM_QUIT) {
            // Leave the quit for the caller's own loop.
            PostQuitMessage((int)msg.wParam);
            // Leave at once: another PeekMessageW here would take the reposted quit again, and the
            // loop would not end.
            return any;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return any;
}

// Guards g_later, which holds the callbacks of CallLater under the id of their timer until
// LaterProc takes them out.
std::mutex g_laterLock;
std::map<UINT_PTR, std::function<void()>> g_later;

void CALLBACK LaterProc(HWND, UINT, UINT_PTR id, DWORD)
{
    // A timer of SetTimer repeats until it is killed, and each callback is due once only.
    KillTimer(nullptr, id);
    std::function<void()> fn;
    {
        std::lock_guard<std::mutex> lock(g_laterLock);
        auto it = g_later.find(id);
        if (it == g_later.end())
            return;
        // The callback leaves the map under the lock but runs after the lock is released. It may
        // call CallLater itself, as LookAgain and PollDialog do, and that would block on this
        // non-recursive mutex.
        fn = std::move(it->second);
        g_later.erase(it);
    }
    fn();
}

} // namespace

// Handles messages until cond holds or the time is up. cond runs on this thread between batches of
// messages, and it is asked at least once even with a timeout of 0.
bool PumpUntil(const std::function<bool()>& cond, DWORD timeoutMs)
{
    WaitClock clock;
    for (;;) {
        if (cond())
            return true;
        // One last look, since the messages handled just before may have made cond true.
        if (clock.Tick() >= timeoutMs)
            return cond();
        // Sleeps at most 10 ms and wakes early for a new message. The short limit matters for
        // conditions that another thread changes without posting here, such as the count of
        // MessageBoxAnswerer.
        if (!PumpOnce())
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms)
{
    PumpUntil([] { return false; }, ms);
}

// Runs fn once from a thread timer. The timer belongs to the calling thread, so fn runs there, and
// only while that thread dispatches messages, be it in PumpUntil or in the loop of a modal dialog.
void CallLater(DWORD delayMs, std::function<void()> fn)
{
    std::lock_guard<std::mutex> lock(g_laterLock);
    UINT_PTR id = SetTimer(nullptr, 0, delayMs ? delayMs : 1, LaterProc);
    // Without a timer nothing would ever take the entry out again, so fn is stored only under a
    // real id.
    if (id)
        g_later[id] = std::move(fn);
}

namespace {

// One waiting CallOnce. The closure of the next timer holds it by shared_ptr, so it lives exactly
// as long as another look or the final call is due.
struct PendingCall {
    std::function<bool()> cond;
    std::function<void()> fn;
    std::function<std::string()> failure;
    WaitClock clock;
    DWORD timeout = 0;
};

// Makes text printable in a test failure: characters outside 32 to 126 become '?', so a tab or an
// accented letter shows as one '?' each.
std::string Narrow(const std::wstring& w)
{
    std::string out;
    for (wchar_t c : w)
        out += (c >= 32 && c < 127) ? (char)c : '?';
    return out;
}

// Looks at the condition and either books the next look in 50 ms or finishes. The condition is
// read before the clock, so one that holds at a late look still counts as met.
void LookAgain(const std::shared_ptr<PendingCall>& s)
{
    const bool held = s->cond();
    if (!held && s->clock.Tick() < s->timeout) {
        CallLater(50, [s] { LookAgain(s); });
        return;
    }
    if (!held)
        ADD_FAILURE() << s->failure() << " within " << s->timeout << " ms";
    // fn runs after a timeout too, once the failure is recorded. It must therefore cope with a
    // condition that does not hold.
    s->fn();
}

void CallOnce(std::function<bool()> cond, std::function<void()> fn, std::function<std::string()> failure,
              DWORD timeoutMs)
{
    auto s = std::make_shared<PendingCall>();
    s->cond = std::move(cond);
    s->fn = std::move(fn);
    s->failure = std::move(failure);
    s->timeout = timeoutMs;
    // The first look is also put off, so neither cond nor fn runs before the caller has returned
    // to its message loop.
    CallLater(50, [s] { LookAgain(s); });
}

} // namespace

void CallWhen(std::function<bool()> cond, std::function<void()> fn, const std::string& what, DWORD timeoutMs)
{
    CallOnce(std::move(cond), std::move(fn), [what] { return "waited in vain for " + what; }, timeoutMs);
}

// Waits through CallOnce for the window to be visible. After a timeout check is still called, with
// whatever window() then gives, which can be null.
void CallWhenShown(std::function<HWND()> window, std::function<void(HWND)> check, DWORD timeoutMs)
{
    auto shown = [window] {
        const HWND w = window();
        return w && IsWindow(w) && IsWindowVisible(w);
    };
    // Asks for the window again at the call, so check gets the current handle and not one
    // remembered from an earlier look.
    auto call = [window, check] { check(window()); };
    // Built only when the wait has failed, so the text tells the state at the end: no window at
    // all, or one that exists but stayed hidden.
    auto failure = [window]() -> std::string {
        const HWND w = window();
        if (!w || !IsWindow(w))
            return "no window came";
        return "the window '" + Narrow(WindowText(w)) + "' of class '" + Narrow(ClassOf(w)) + "' was not shown";
    };
    CallOnce(shown, call, failure, timeoutMs);
}

WaitClock::WaitClock() : last_(GetTickCount64()) {}

DWORD WaitClock::Tick()
{
    ULONGLONG now = GetTickCount64();
    ULONGLONG gap = now - last_;
    last_ = now;
    // A gap counts for at most kMaxTickMs. When the machine stalls between two calls, the stall
    // uses up one capped share of the timeout and not its full length, which leaves the awaited
    // work time to catch up.
    waited_ += (DWORD)(gap < kMaxTickMs ? gap : kMaxTickMs);
    return waited_;
}

// Shared by the driver and the closure of its pending timer. A poll that comes after the driver is
// gone still finds this state and sees active == false.
struct DialogDriver::State {
    WindowQuery query;
    std::function<void(HWND)> step;
    WaitClock clock;
    DWORD timeout = 0;
    bool active = true, driven = false, timedOut = false;
};

namespace {

// Declared ahead because PollLater and PollDialog call each other.
void PollDialog(const std::shared_ptr<DialogDriver::State>& s);

// Ends the matching dialogs one after another, searching anew each time because ending one may
// uncover or remove others.
void EndLeftDialogs(DialogDriver::State& s)
{
    // Each ended dialog goes away at once; a bounded count keeps a window
    // that refuses to end from looping here.
    for (int i = 0; i < 16; ++i) {
        HWND w = FindWindowBy(s.query);
        if (!w)
            return;
        // Set only when a dialog was really found after the time was up. A driver whose dialog
        // never came, or closed in time, does not report a timeout.
        s.timedOut = true;
        // Cancel for dialogs that run a loop of their own, EndDialog for
        // those of the dialog manager.
        PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
        EndDialog(w, IDCANCEL);
        // Hiding takes effect at once while the posted cancel is still queued, so a query for
        // visible windows finds the next dialog in the next pass and not this one again.
        ShowWindow(w, SW_HIDE);
    }
}

void PollLater(const std::shared_ptr<DialogDriver::State>& s)
{
    CallLater(50, [s] { PollDialog(s); });
}

void PollDialog(const std::shared_ptr<DialogDriver::State>& s)
{
    // Returning without PollLater ends the chain of timers.
    if (!s->active)
        return;
    if (s->clock.Tick() >= s->timeout) {
        // From now on every such dialog is ended, until the driver goes.
        EndLeftDialogs(*s);
        PollLater(s);
        return;
    }
    if (!s->driven) {
        if (HWND w = FindWindowBy(s->query)) {
            s->driven = true;
            // The step is moved to a local first, so it runs once and survives its own call: if it
            // destroys the driver, the destructor clears s->step and not the function that is
            // running.
            auto step = std::move(s->step);
            s->step = nullptr;
            step(w);
        }
    }
    // Polling goes on after the step has run, so that a dialog it left open is still ended when
    // the time is up. The next poll is booked only after step returns.
    PollLater(s);
}

} // namespace

// Must be made on the thread that will run the dialog, before the dialog opens: the polls are
// thread timers, which a modal loop dispatches along with its other messages.
DialogDriver::DialogDriver(const WindowQuery& q, std::function<void(HWND)> step, DWORD timeoutMs)
    : state_(std::make_shared<State>())
{
    state_->query = q;
    state_->step = std::move(step);
    state_->timeout = timeoutMs;
    PollLater(state_);
}

DialogDriver::~DialogDriver()
{
    // The pending timer is not killed. Its poll finds active == false and does nothing more.
    state_->active = false;
    state_->step = nullptr;
}

bool DialogDriver::Driven() const { return state_->driven; }
bool DialogDriver::TimedOut() const { return state_->timedOut; }

// Asks with WM_GETTEXT, which also reads controls of other processes, where GetWindowTextW does
// not. A hung window costs at most about 2 s and gives "", like a window without text. Longer
// texts are cut to 2047 characters.
std::wstring WindowText(HWND w)
{
    wchar_t buf[2048] = {0};
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(w, WM_GETTEXT, 2048, (LPARAM)buf, SMTO_ABORTIFHUNG, 2000, &got))
        return std::wstring();
    return std::wstring(buf);
}

std::wstring ClassOf(HWND w)
{
    wchar_t buf[256] = {0};
    GetClassNameW(w, buf, 256);
    return std::wstring(buf);
}

namespace {

struct FindCtx {
    const WindowQuery* q;
    HWND found;
};

// Empty strings and a controlId of -1 match everything. The class is compared without regard to
// case, the caption exactly.
bool Matches(HWND w, const WindowQuery& q)
{
    if (q.visibleOnly && !IsWindowVisible(w))
        return false;
    if (!q.className.empty() && _wcsicmp(ClassOf(w).c_str(), q.className.c_str()) != 0)
        return false;
    if (q.controlId != -1 && GetDlgCtrlID(w) != q.controlId)
        return false;
    // Last of the tests because it sends a message to the window and may have to wait for it.
    if (!q.caption.empty() && WindowText(w) != q.caption)
        return false;
    return true;
}

BOOL CALLBACK FindProc(HWND w, LPARAM lp)
{
    FindCtx* ctx = (FindCtx*)lp;
    // A search among top-level windows keeps to this process, so a like-named window of another
    // program is passed over. Under a parent the process is not checked.
    if (!ctx->q->parent) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid != GetCurrentProcessId())
            return TRUE;
    }
    if (Matches(w, *ctx->q)) {
        ctx->found = w;
        // FALSE stops the enumeration, so the first match wins.
        return FALSE;
    }
    return TRUE;
}

} // namespace

HWND FindWindowBy(const WindowQuery& q)
{
    FindCtx ctx{&q, nullptr};
    if (q.parent)
        EnumChildWindows(q.parent, FindProc, (LPARAM)&ctx);
    else
        EnumWindows(FindProc, (LPARAM)&ctx);
    return ctx.found;
}

// Gives null on a timeout, since found then holds the result of the last failed search.
HWND WaitForWindow(const WindowQuery& q, DWORD timeoutMs)
{
    HWND found = nullptr;
    PumpUntil([&] { return (found = FindWindowBy(q)) != nullptr; }, timeoutMs);
    return found;
}

// ---------------------------------------------------------------------------
// Message boxes

struct MessageBoxAnswerer::State {
    // Guards the fields that the watching thread and the test share: button, answered, handled and
    // firstSeen.
    mutable std::mutex lock;
    int button = IDOK;
    std::vector<AnsweredBox> answered;
    std::vector<HWND> handled;   // boxes already answered (until they close)
    std::vector<std::pair<HWND, DWORD>> firstSeen;  // boxes waiting for their text
    HANDLE stop = nullptr;
    HANDLE thread = nullptr;
};

MessageBoxAnswerer::MessageBoxAnswerer(int button) : state_(new State)
{
    state_->button = button;
    state_->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Started last, because Watch reads the stop event and the state at once. The thread keeps the
    // address of this object.
    state_->thread = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
}

MessageBoxAnswerer::~MessageBoxAnswerer()
{
    // The thread is told to stop and waited for first, as Watch uses the event and the state that
    // are released below.
    SetEvent(state_->stop);
    WaitForSingleObject(state_->thread, 5000);
    CloseHandle(state_->thread);
    CloseHandle(state_->stop);
    delete state_;
}

void MessageBoxAnswerer::SetButton(int button)
{
    std::lock_guard<std::mutex> lock(state_->lock);
    // Scan holds the lock for its whole pass, so a new button counts from the next pass on.
    state_->button = button;
}

int MessageBoxAnswerer::Count() const
{
    std::lock_guard<std::mutex> lock(state_->lock);
    return (int)state_->answered.size();
}

std::vector<AnsweredBox> MessageBoxAnswerer::Answered() const
{
    std::lock_guard<std::mutex> lock(state_->lock);
    return state_->answered;
}

std::wstring MessageBoxAnswerer::LastText() const
{
    std::lock_guard<std::mutex> lock(state_->lock);
    return state_->answered.empty() ? std::wstring() : state_->answered.back().text;
}

// n counts all boxes since the answerer was made, not since this call. Messages are pumped
// meanwhile, so windows of this thread keep working.
bool MessageBoxAnswerer::WaitForCount(int n, DWORD timeoutMs) const
{
    return PumpUntil([&] { return Count() >= n; }, timeoutMs);
}

DWORD WINAPI MessageBoxAnswerer::Watch(void* self)
{
    MessageBoxAnswerer* me = (MessageBoxAnswerer*)self;
    // The wait is both the 20 ms pause between scans and the test for the end: a set event breaks
    // the loop without finishing the pause.
    while (WaitForSingleObject(me->state_->stop, 20) == WAIT_TIMEOUT)
        me->Scan();
    return 0;
}

namespace {

// The text control of a system message box has the id 0xFFFF.
const int kMessageBoxTextId = 0xFFFF;
const int kMessageBoxIconId = 0x0440;  // the icon of a system message box (stc1)

BOOL CALLBACK CollectBoxes(HWND w, LPARAM lp)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != GetCurrentProcessId() || !IsWindowVisible(w))
        return TRUE;
    if (ClassOf(w) != L"#32770")
        return TRUE;
    // Ordinary dialogs share the class #32770, so the text control is what tells a message box
    // from them.
    if (!GetDlgItem(w, kMessageBoxTextId))
        return TRUE;
    ((std::vector<HWND>*)lp)->push_back(w);
    return TRUE;
}

} // namespace

// The first call for a box notes the time and gives false, later ones give true once 1000 ms have
// passed. The caller must hold the lock, as Scan does, because firstSeen is changed here.
bool MessageBoxAnswerer::WaitedForText(HWND box)
{
    DWORD now = GetTickCount();
    for (auto& seen : state_->firstSeen)
        if (seen.first == box)
            return now - seen.second >= 1000;
    state_->firstSeen.push_back({box, now});
    return false;
}

void MessageBoxAnswerer::Scan()
{
    std::vector<HWND> boxes;
    EnumWindows(CollectBoxes, (LPARAM)&boxes);
    std::lock_guard<std::mutex> lock(state_->lock);
    // Forget boxes that have closed.
    std::vector<HWND> still;
    // Windows may give the handle of a closed window to a new one. Were closed boxes kept here, a
    // later box with the same handle would go unanswered.
    for (HWND h : state_->handled)
        if (IsWindow(h))
            still.push_back(h);
    state_->handled.swap(still);
    std::vector<std::pair<HWND, DWORD>> waiting;
    for (auto& seen : state_->firstSeen)
        if (IsWindow(seen.first))
            waiting.push_back(seen);
    state_->firstSeen.swap(waiting);
    for (HWND box : boxes) {
        bool seen = false;
        for (HWND h : state_->handled)
            seen = seen || h == box;
        if (seen)
            continue;
        // A box can be visible a moment before its text is filled in: wait
        // for the text (a box that keeps an empty text is answered after 1 s).
        std::wstring text = WindowText(GetDlgItem(box, kMessageBoxTextId));
        if (text.empty() && !WaitedForText(box))
            continue;
        int button = state_->button;
        // A box without the wanted button gets the first one it has from the list: with IDYES
        // wanted, a box with only OK is answered with IDOK. The record below holds the button
        // really used.
        if (!GetDlgItem(box, button)) {
            const int fallbacks[] = {IDOK, IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY, IDIGNORE};
            for (int b : fallbacks)
                if (GetDlgItem(box, b)) { button = b; break; }
        }
        AnsweredBox a;
        a.caption = WindowText(box);
        a.text = text;
        a.button = button;
        DWORD_PTR icon = 0;
        if (HWND iconControl = GetDlgItem(box, kMessageBoxIconId))
            SendMessageTimeoutW(iconControl, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &icon);
        a.icon = (HICON)icon;
        // Recorded before the click is posted, so Count() can rise while the box is still open.
        // The entry in handled keeps the next scans from answering it twice.
        state_->answered.push_back(a);
        state_->handled.push_back(box);
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), (LPARAM)GetDlgItem(box, button));
    }
}

// ---------------------------------------------------------------------------
// Input

void PostMouse(HWND w, UINT msg, POINT client, WPARAM keys)
{
    // Posted mouse messages carry client coordinates in two 16-bit halves: (10, 20) becomes
    // 0x0014000A. The real pointer does not move.
    PostMessageW(w, msg, keys, MAKELPARAM(client.x, client.y));
}

void PostClick(HWND w, POINT client)
{
    PostMouse(w, WM_MOUSEMOVE, client, 0);
    PostMouse(w, WM_LBUTTONDOWN, client, MK_LBUTTON);
    PostMouse(w, WM_LBUTTONUP, client, 0);
}

void PostKey(HWND w, UINT vk)
{
    UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    // The low word is the repeat count and the scan code starts at bit 16. The release also sets
    // bits 30 and 31, for a key that was down and is going up. With scan code 0x1C this gives
    // 0x001C0001 and 0xC01C0001.
    PostMessageW(w, WM_KEYDOWN, vk, 1 | (scan << 16));
    PostMessageW(w, WM_KEYUP, vk, 1 | (scan << 16) | (1u << 30) | (1u << 31));
}

void PostChars(HWND w, const std::wstring& text)
{
    for (wchar_t c : text)
        PostMessageW(w, WM_CHAR, c, 1);
}

POINT ClientToScreenPt(HWND w, POINT client)
{
    ClientToScreen(w, &client);
    return client;
}

namespace {

// time 0: the system stamps the event when it queues it.
void SendAbsoluteMouse(POINT screen, DWORD flags, DWORD time = 0)
{
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    // Scales pixels 0 to cx - 1 of the primary screen to 0 to 65535. With cx = 1920, x = 1919
    // gives 65535 and x = 960 gives 32785. The LL product avoids overflow, and the divisor is kept
    // from being 0.
    in.mi.dx = (LONG)((screen.x * 65535LL + cx / 2) / (cx > 1 ? cx - 1 : 1));
    in.mi.dy = (LONG)((screen.y * 65535LL + cy / 2) / (cy > 1 ? cy - 1 : 1));
    in.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | flags;
    in.mi.time = time;
    SendInput(1, &in, sizeof(in));
}

void SendVk(WORD vk, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = (WORD)MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof(in));
}

} // namespace

void SendMouseMove(POINT screen)
{
    SendAbsoluteMouse(screen, 0);
    // SendInput returns before the target has handled the event. For a window of this very thread
    // the event waits until the caller pumps messages.
    Sleep(5);
}

void SendClick(POINT screen, bool right)
{
    SendAbsoluteMouse(screen, 0);
    SendAbsoluteMouse(screen, right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
    SendAbsoluteMouse(screen, right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
    Sleep(5);
}

void SendDoubleClick(POINT screen)
{
    // The system takes two presses for a double click by the times they
    // carry: stamped alike, they stay one however long this thread waits
    // between them on a busy machine.
    const DWORD time = GetTickCount();
    SendAbsoluteMouse(screen, 0, time);
    for (int i = 0; i < 2; ++i) {
        SendAbsoluteMouse(screen, MOUSEEVENTF_LEFTDOWN, time);
        SendAbsoluteMouse(screen, MOUSEEVENTF_LEFTUP, time);
    }
    Sleep(5);
}

// Sends one half of a click. The caller must send the matching release, or the button stays down
// for the whole desktop.
void SendMouseButton(POINT screen, bool down, bool right)
{
    DWORD flag = right ? (down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP) : (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
    SendAbsoluteMouse(screen, flag);
    Sleep(5);
}

void SendDrag(POINT from, POINT to, int steps)
{
    if (steps < 1)
        steps = 1;
    SendAbsoluteMouse(from, 0);
    SendAbsoluteMouse(from, MOUSEEVENTF_LEFTDOWN);
    Sleep(5);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on to: from 10 to 20 in 4
        // steps gives 12, 15, 17 and 20.
        POINT p = {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
        SendAbsoluteMouse(p, 0);
        Sleep(5);
    }
    SendAbsoluteMouse(to, MOUSEEVENTF_LEFTUP);
    Sleep(5);
}

void SendKey(WORD vk, bool withShift, bool withCtrl)
{
    // Modifiers go down before the key and up after it, in reverse order, so the key is seen with
    // both held and none stays pressed.
    if (withCtrl) SendVk(VK_CONTROL, false);
    if (withShift) SendVk(VK_SHIFT, false);
    SendVk(vk, false);
    SendVk(vk, true);
    if (withShift) SendVk(VK_SHIFT, true);
    if (withCtrl) SendVk(VK_CONTROL, true);
    Sleep(5);
}

void SendText(const std::wstring& text)
{
    for (wchar_t c : text) {
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        // With KEYEVENTF_UNICODE the scan field carries the UTF-16 unit itself and the virtual key
        // stays 0, so the text does not depend on the keyboard layout.
        in[0].ki.wScan = in[1].ki.wScan = c;
        in[0].ki.dwFlags = KEYEVENTF_UNICODE;
        in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        SendInput(2, in, sizeof(INPUT));
    }
    Sleep(5);
}

// ---------------------------------------------------------------------------
// PNG capture

namespace {

// PNG stores numbers with the high byte first: 0x120 becomes 00 00 01 20.
void PutBe32(std::string& s, unsigned v)
{
    s.push_back((char)(v >> 24));
    s.push_back((char)(v >> 16));
    s.push_back((char)(v >> 8));
    s.push_back((char)v);
}

// Writes a PNG chunk: length, type, data, checksum. The length counts the data alone, while the
// CRC covers type and data. type must have four characters.
void PutChunk(std::string& out, const char* type, const std::string& data)
{
    PutBe32(out, (unsigned)data.size());
    std::string body(type, 4);
    body += data;
    out += body;
    PutBe32(out, (unsigned)crc32(0, (const Bytef*)body.data(), (uInt)body.size()));
}

bool WriteWhole(const std::wstring& path, const std::string& bytes)
{
    // Written beside the target and then renamed over it, so a failed write leaves an earlier file
    // at path as it was.
    std::wstring tmp = path + L".tmp";
    HANDLE f = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    DWORD done = 0;
    BOOL ok = WriteFile(f, bytes.data(), (DWORD)bytes.size(), &done, nullptr) && done == bytes.size();
    CloseHandle(f);
    if (!ok || !MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace

namespace {

// Copies a rectangle of the screen (or, for a hidden window, what the window
// prints of itself) into 32-bit pixels, top row first.
bool GrabPixels(HWND hiddenWindow, const RECT& r, std::vector<unsigned>& out)
{
    int cx = r.right - r.left, cy = r.bottom - r.top;
    if (cx <= 0 || cy <= 0)
        return false;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = cx;
    // A negative height puts the top row first, which the indexing y * width + x relies on. Rows
    // of 32-bit pixels need no padding.
    bi.bmiHeader.biHeight = -cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = bmp != nullptr;
    if (ok) {
        HGDIOBJ old = SelectObject(mem, bmp);
        // Under Wine PrintWindow answers success but draws nothing, so
        // visible windows are copied from the screen.
        if (hiddenWindow)
            PrintWindow(hiddenWindow, mem, 0);
        else
            ok = BitBlt(mem, 0, 0, cx, cy, screen, r.left, r.top, SRCCOPY) != 0;
        // GDI may batch its drawing, so it must be finished before the bits are read directly.
        GdiFlush();
        const unsigned* px = (const unsigned*)bits;
        // Copied now because the pixels belong to the bitmap and go with DeleteObject.
        out.assign(px, px + (size_t)cx * cy);
        SelectObject(mem, old);
        DeleteObject(bmp);
    }
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok;
}

} // namespace

unsigned ScreenImage::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    // The top byte of a 32-bit GDI pixel carries no colour, so it is masked off. A point outside
    // gives 0, the same as black.
    return pixels[(size_t)y * width + x] & 0xFFFFFF;
}

ScreenImage GrabScreen(const RECT& r)
{
    ScreenImage img;
    if (GrabPixels(nullptr, r, img.pixels)) {
        img.width = r.right - r.left;
        img.height = r.bottom - r.top;
    }
    return img;
}

namespace {

// What the window drew inside r (client coordinates), read from its own
// surface rather than from the screen; 0x00RRGGBB values like GrabScreen's.
bool GrabOwnPixels(HWND w, const RECT& r, std::vector<unsigned>& out)
{
    const int cx = r.right - r.left, cy = r.bottom - r.top;
    if (cx <= 0 || cy <= 0)
        return false;
    HDC own = GetDC(w);
    if (!own)
        return false;
    HDC mem = CreateCompatibleDC(own);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = cx;
    bi.bmiHeader.biHeight = -cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(own, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = bmp != nullptr;
    if (ok) {
        HGDIOBJ old = SelectObject(mem, bmp);
        ok = BitBlt(mem, 0, 0, cx, cy, own, r.left, r.top, SRCCOPY) != 0;
        GdiFlush();
        const unsigned* px = (const unsigned*)bits;
        out.assign(px, px + (size_t)cx * cy);
        SelectObject(mem, old);
        DeleteObject(bmp);
    }
    DeleteDC(mem);
    ReleaseDC(w, own);
    return ok;
}

// True when w is the window at the point and the screen shows around it just what w has drawn. The
// first test alone would pass for a window that is there but whose picture has not reached the
// screen yet.
bool ShownAt(HWND w, POINT screen, int reach)
{
    if (WindowFromPoint(screen) != w)
        return false;
    RECT client;
    GetClientRect(w, &client);
    POINT at = screen;
    ScreenToClient(w, &at);
    // A square of 2 * reach + 1 pixels, cut to the client area: with reach 8 and at.x = 3 the
    // columns -5 to 11 become 0 to 11.
    RECT r = {at.x - reach, at.y - reach, at.x + reach + 1, at.y + reach + 1};
    if (!IntersectRect(&r, &r, &client))
        return false;
    std::vector<unsigned> drawn;
    if (!GrabOwnPixels(w, r, drawn))
        return false;
    POINT corner = {r.left, r.top};
    ClientToScreen(w, &corner);
    const RECT onScreen = {corner.x, corner.y, corner.x + (r.right - r.left), corner.y + (r.bottom - r.top)};
    const ScreenImage shown = GrabScreen(onScreen);
    // A failed grab of the screen shows up here as a differing size.
    if (shown.pixels.size() != drawn.size())
        return false;
    for (size_t i = 0; i < drawn.size(); ++i)
        if ((drawn[i] & 0xFFFFFF) != (shown.pixels[i] & 0xFFFFFF))
            return false;
    return true;
}

} // namespace

bool WaitUntilShownAt(HWND w, POINT screen, DWORD timeoutMs)
{
    return PumpUntil([&] { return ShownAt(w, screen, 8); }, timeoutMs);
}

HWND WaitUntilShownWithin(HWND w, POINT screen, DWORD timeoutMs)
{
    HWND at = nullptr;
    const bool shown = PumpUntil(
        [&] {
            at = WindowFromPoint(screen);
            // Only w itself or one of its descendants counts. Anything else at the point covers
            // it, and the wait goes on.
            if (!at || (at != w && !IsChild(w, at)))
                return false;
            // A window of another process draws where this one cannot read
            // it back: there the window at the point is what counts.
            DWORD pid = 0;
            GetWindowThreadProcessId(at, &pid);
            return pid != GetCurrentProcessId() || ShownAt(at, screen, 8);
        },
        timeoutMs);
    // On a timeout at may still hold the last window seen, so the result rests on shown.
    return shown ? at : nullptr;
}

std::wstring DescribeWindowAt(POINT screen)
{
    HWND at = WindowFromPoint(screen);
    wchar_t cls[128] = {}, title[128] = {};
    GetClassNameW(at, cls, 128);
    HWND top = at ? GetAncestor(at, GA_ROOT) : nullptr;
    GetWindowTextW(top, title, 128);
    RECT r = {};
    GetWindowRect(top, &r);
    wchar_t text[512];
    swprintf(text, 512, L"at (%ld, %ld): %p of class '%ls' in the top window %p '%ls' (%ld, %ld)-(%ld, %ld)", screen.x,
             screen.y, (void*)at, cls, (void*)top, title, r.left, r.top, r.right, r.bottom);
    return text;
}

static std::wstring FolderOf(const std::wstring& path)
{
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

static std::wstring FullPath(const std::wstring& path)
{
    // A path that cannot be resolved, or does not fit, is given back unchanged.
    wchar_t full[MAX_PATH * 2];
    const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
    return n == 0 || n >= MAX_PATH * 2 ? path : std::wstring(full, n);
}

// Moves a shot that would land beside the tests folder into it. For C:\out\tests\t.exe,
// C:\out\a.png becomes C:\out\tests\a.png, while C:\out\sub\a.png stays as named.
std::wstring ShotPathOutsidePrograms(const std::wstring& path)
{
    wchar_t self[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    if (n == 0 || n >= MAX_PATH * 2)
        return path;
    const std::wstring ownFolder = FolderOf(std::wstring(self, n));
    const size_t cut = ownFolder.find_last_of(L"\\/");
    if (cut == std::wstring::npos || _wcsicmp(ownFolder.c_str() + cut + 1, L"tests") != 0)
        return path;  // not a test program: the file goes where it was named
    // Made absolute first, so that a relative name is judged by the folder it would really land
    // in.
    const std::wstring full = FullPath(path);
    if (_wcsicmp(FolderOf(full).c_str(), ownFolder.substr(0, cut).c_str()) != 0)
        return path;
    return ownFolder + full.substr(full.find_last_of(L"\\/"));
}

bool CaptureWindowPng(HWND w, const std::wstring& path)
{
    RECT r;
    if (!GetWindowRect(w, &r))
        return false;
    int cx = r.right - r.left, cy = r.bottom - r.top;
    std::vector<unsigned> px;
    // A visible window is copied from the screen, so whatever covers it is in the picture too. A
    // hidden one prints itself.
    if (!GrabPixels(IsWindowVisible(w) ? nullptr : w, r, px))
        return false;
    // Raw scanlines: a filter byte, then RGB triples.
    std::string raw;
    raw.reserve((size_t)cy * (cx * 3 + 1));
    for (int y = 0; y < cy; ++y) {
        // Filter type 0 means that the row's bytes are stored as they are.
        raw.push_back(0);
        const unsigned* row = px.data() + (size_t)y * cx;
        for (int x = 0; x < cx; ++x) {
            raw.push_back((char)((row[x] >> 16) & 0xFF));
            raw.push_back((char)((row[x] >> 8) & 0xFF));
            raw.push_back((char)(row[x] & 0xFF));
        }
    }
    // compressBound gives the largest size the result can need. compress2 then sets zlen to the
    // real size, to which z is cut.
    uLongf zlen = compressBound((uLong)raw.size());
    std::string z(zlen, '\0');
    bool ok = compress2((Bytef*)&z[0], &zlen, (const Bytef*)raw.data(), (uLong)raw.size(), 6) == Z_OK;
    z.resize(zlen);
    // The length is given because a plain C string would do for the signature but not for the
    // header fields below, which contain zero bytes.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    PutBe32(ihdr, (unsigned)cx);
    PutBe32(ihdr, (unsigned)cy);
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", std::string());
    // When compression failed, && skips the writing and no file is touched.
    return ok && WriteWhole(ShotPathOutsidePrograms(path), png);
}

} // namespace vqtest
