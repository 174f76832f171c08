// The one script host of the platform's run times: includes by the
// project's groups, the time budget of a run, the user's input kept while a
// script runs (a close or Esc asks to stop it), and the error a failed run
// reports.
#include "../util/QzPathText.h"
#include <qz/QzFile.h>
#include <qz/QzPlatform.h>
#include <qz/QzPlatformUtil.h>
#include <qz/QzProject.h>
#include <qz/QzScriptHost.h>

#include <vector>

namespace {

using qzplat::FolderOf;
using qzplat::FullPathOf;

bool IsDrivePath(const wchar_t* p) { return p[0] && p[1] == L':'; }
bool IsNetworkPath(const wchar_t* p) { return (p[0] == L'\\' || p[0] == L'/') && (p[1] == L'\\' || p[1] == L'/'); }
bool IsRooted(const wchar_t* p) { return p[0] == L'\\' || p[0] == L'/'; }

// The user's input that asks the window to close or the run to stop.
bool AsksToStop(const MSG& m)
{
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) return true;
    if (m.message == WM_SYSKEYDOWN && m.wParam == VK_F4) return true;
    if (m.message == WM_NCLBUTTONDOWN && m.wParam == HTCLOSE) return true;
    return false;
}

// A message kept while a script ran, with the keys' state the thread had
// when it was taken (a Shift held while the message came).
struct KeptMessage {
    MSG msg;
    BYTE keys[256];
};
typedef std::vector<KeptMessage> KeptInput;

bool SameMessage(const MSG& a, const MSG& b)
{
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

// The input given back after a run comes as posted messages, which do not
// carry the keys' state: while they are taken from the queue, each gets
// the state it came with (so that a Shift held with a key or a click
// counts). A thread message posted after them marks their end: from there
// on the state is the one at the run's end again.
struct ReplayKeys {
    HHOOK hook = nullptr;
    std::vector<KeptMessage> pending;  // the messages given back, each end marked
    BYTE endKeys[256] = {};
};
// Scripts run on the user-interface thread of their program: one replay.
ReplayKeys g_replay;
const UINT kReplayEnd = RegisterWindowMessageW(L"QzScriptHost.InputGivenBack");

bool IsReplayEnd(const MSG& m) { return !m.hwnd && m.message == kReplayEnd; }

LRESULT CALLBACK ReplayHook(int code, WPARAM wp, LPARAM lp)
{
    ReplayKeys& r = g_replay;
    HHOOK hook = r.hook;
    if (code == HC_ACTION && wp == PM_REMOVE && lp) {
        MSG& m = *(MSG*)lp;
        size_t at = 0;
        while (at < r.pending.size() && !SameMessage(r.pending[at].msg, m)) ++at;
        if (at < r.pending.size()) {
            const bool end = IsReplayEnd(m);
            if (end) m.message = WM_NULL;  // the mark is no one's message
            else SetKeyboardState(r.pending[at].keys);
            r.pending.erase(r.pending.begin(), r.pending.begin() + (long)at + 1);
            if (end && r.pending.empty()) {
                SetKeyboardState(r.endKeys);
                UnhookWindowsHookEx(r.hook);
                r.hook = nullptr;
            }
        }
    }
    return CallNextHookEx(hook, code, wp, lp);
}

// The hosts whose runs are under way (on the user-interface thread), the
// innermost last.
std::vector<Qz_PlatformScriptHost*> g_running;

void ForgetRunning(Qz_PlatformScriptHost* host)
{
    for (size_t i = g_running.size(); i-- > 0;)
        if (g_running[i] == host) g_running.erase(g_running.begin() + (long)i);
}

}  // namespace

Qz_WString Qz_ScriptError::Text() const
{
    Qz_WString t;
    t.Format(L"%s(%d): %s", source.GetString(), line, message.GetString());
    return t;
}

int QzReadScriptFile(const wchar_t* path, Qz_WString& text, UINT codePage)
{
    Qz_Buffer bytes;
    if (!path || Qz_File::ReadFile(path, bytes) < 0) return 0;
    const unsigned char* b = (const unsigned char*)bytes.GetData();
    int n = bytes.GetLength();
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        text.Set((const wchar_t*)(b + 2), (n - 2) / 2);
        return 1;
    }
    int skip = n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF ? 3 : 0;
    // Without a mark, a text that is not UTF-8 is read in the code page.
    bool utf8 = skip || n == 0 || codePage == 0 || codePage == CP_UTF8 ||
                MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, (const char*)b, n, nullptr, 0) > 0;
    text.Set((const char*)b + skip, n - skip, utf8 ? CP_UTF8 : codePage);
    return 1;
}

int QzResolveScriptInclude(Qz_PlatformGlobal* global, const wchar_t* name, const wchar_t* fromSource,
                           Qz_WString& source, Qz_WString& text, Qz_WString& err)
{
    Qz_WString n(name ? name : L""), group, file, path;
    n.Trim();
    UINT codePage = global ? global->GetCodePage() : 0;
    if (n.IsEmpty()) {
        err = L"the include names no file";
        return -1;
    }
    if (Qz_AppGroup::SeperateAppGroupID(n, group, file)) {
        Qz_AppGroup* ag = global ? global->GetAppGroup(group) : nullptr;
        if (!ag || !ag->MakeURL(path, file, QZ_FILE_SCRIPT, global)) {
            err.Format(L"the project has no script group '%s'", group.GetString());
            return -1;
        }
        if (ag->GetCodePage()) codePage = ag->GetCodePage();
    } else if (IsDrivePath(n) || IsNetworkPath(n)) {
        path = n;
    } else if (IsRooted(n)) {
        Qz_WString rest = n.Mid(1);
        path = global ? global->MakeAbsoluteURL(rest) : Qz_AppendPath(FolderOf(Qz_WString(fromSource)), rest);
    } else {
        path = Qz_AppendPath(FolderOf(Qz_WString(fromSource ? fromSource : L"")), n);
    }
    path.Replace(L'/', L'\\');
    source = FullPathOf(path);
    if (!QzReadScriptFile(source, text, codePage)) {
        err.Format(L"%s cannot be read", source.GetString());
        return -1;
    }
    return 0;
}

Qz_PlatformScriptHost::Qz_PlatformScriptHost(Qz_PlatformGlobal* global)
    : m_pGlobal(global), m_hWnd(nullptr), m_bUserStop(0), m_bAsking(0), m_pKept(new KeptInput)
{
}

Qz_PlatformScriptHost::~Qz_PlatformScriptHost()
{
    OnRunEnd();
    ForgetRunning(this);
    delete (KeptInput*)m_pKept;
}

int Qz_PlatformScriptHost::LoadInclude(const wchar_t* name, const wchar_t* fromSource, Qz_WString& source,
                                       Qz_WString& text, Qz_WString& err)
{
    return QzResolveScriptInclude(m_pGlobal, name, fromSource, source, text, err);
}

int Qz_PlatformScriptHost::SetTimer(int, int) { return 0; }
int Qz_PlatformScriptHost::KillTimer(int) { return 0; }

void Qz_PlatformScriptHost::OnRunStart()
{
    m_budget.SetLimit((DWORD)Qz_MainForm::GetScriptTimeLimit());
    m_budget.Start();
    m_bUserStop = 0;
    ForgetRunning(this);
    g_running.push_back(this);
}

int QzScriptWaitInput()
{
    if (g_running.empty()) return -1;
    return g_running.back()->TakeWaitInput();
}

int Qz_PlatformScriptHost::TakeWaitInput()
{
    if (m_bUserStop) return 1;
    if (TakeInput()) m_bUserStop = 1;
    return m_bUserStop;
}

// Paints; takes the input out of the queue and keeps it, except a request
// to close or Esc, which asks whether to stop. Answers 1 to stop.
int Qz_PlatformScriptHost::TakeInput()
{
    MSG msg;
    for (int n = 0; n < 64 && PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++n) DispatchMessageW(&msg);
    KeptInput& kept = *(KeptInput*)m_pKept;
    int stop = 0;
    for (int n = 0; n < 256 && !stop; ++n) {
        // The user's input only: a close the program posts itself (ending
        // its dialogs) is not the user's and waits for its loop.
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) break;
        if (!AsksToStop(msg)) {
            // Moves say nothing the run's end needs; the rest is given back.
            if (msg.message != WM_MOUSEMOVE && msg.message != WM_NCMOUSEMOVE && kept.size() < 4096) {
                KeptMessage k;
                k.msg = msg;
                GetKeyboardState(k.keys);
                kept.push_back(k);
            }
            continue;
        }
        if (m_bAsking) continue;
        m_bAsking = 1;
        DWORD at = GetTickCount();
        HWND owner = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (!owner && m_hWnd) owner = GetAncestor(m_hWnd, GA_ROOT);
        stop = AskToStop(owner);
        m_budget.Exclude(GetTickCount() - at);
        m_bAsking = 0;
        // A close that stopped the script goes on once the run has ended.
        if (stop && msg.message != WM_KEYDOWN && owner) {
            KeptMessage close;
            close.msg = msg;
            close.msg.hwnd = owner;
            close.msg.message = WM_SYSCOMMAND;
            close.msg.wParam = SC_CLOSE;
            close.msg.lParam = 0;
            GetKeyboardState(close.keys);
            kept.push_back(close);
        }
    }
    return stop;
}

// The input kept goes back as posted messages, in order, for the loop that
// runs after the script.
void Qz_PlatformScriptHost::OnRunEnd()
{
    ForgetRunning(this);
    KeptInput kept;
    kept.swap(*(KeptInput*)m_pKept);
    ReplayKeys& r = g_replay;
    const size_t before = r.pending.size();
    for (const KeptMessage& k : kept) {
        const MSG& m = k.msg;
        if ((m.hwnd && !IsWindow(m.hwnd)) || !PostMessageW(m.hwnd, m.message, m.wParam, m.lParam)) continue;
        r.pending.push_back(k);
    }
    if (r.pending.size() == before) return;
    KeptMessage end = {};
    end.msg.message = kReplayEnd;
    if (!PostThreadMessageW(GetCurrentThreadId(), kReplayEnd, 0, 0)) {
        r.pending.resize(before);
        return;
    }
    r.pending.push_back(end);
    GetKeyboardState(r.endKeys);
    if (!r.hook) r.hook = SetWindowsHookExW(WH_GETMESSAGE, ReplayHook, nullptr, GetCurrentThreadId());
    if (!r.hook) r.pending.clear();
}

int Qz_PlatformScriptHost::OnIdle()
{
    if (m_bUserStop) return 0;
    if (TakeInput()) {
        m_bUserStop = 1;
        return 0;
    }
    return m_budget.Spent() ? 0 : 1;
}

int Qz_PlatformScriptHost::AskToStop(HWND owner)
{
    return MessageBoxW(owner, L"A script is still running.\nStop the script?", L"Script",
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES
               ? 1
               : 0;
}

void Qz_PlatformScriptHost::OnStatement(Qz_Interpreter* interp, const wchar_t* source, int line)
{
    DWORD at = GetTickCount();
    OnDebugStatement(interp, source, line);
    m_budget.Exclude(GetTickCount() - at);
}

void Qz_PlatformScriptHost::OnDebugStatement(Qz_Interpreter*, const wchar_t*, int) {}

Qz_ScriptError Qz_PlatformScriptHost::ErrorOf(const Qz_Interpreter& interp, int rc) const
{
    Qz_ScriptError e;
    e.message = interp.GetErrorText();
    e.source = interp.GetErrorSource();
    e.line = interp.GetErrorLine();
    if (rc == QZ_SCRIPT_ERR_STOPPED && m_bUserStop) {
        e.message = L"The script was stopped by the user";
        e.byUser = true;
    }
    else if (rc == QZ_SCRIPT_ERR_STOPPED && m_budget.WasSpent())
        e.message.Format(L"The script ran longer than its time limit (%d ms) and was stopped", (int)m_budget.GetLimit());
    return e;
}
