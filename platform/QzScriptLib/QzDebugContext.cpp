// The debuggee's side of the script debugger's link: the context block the
// link reads, the stops before statements, and the synchronous queries the
// link's thread asks in this process.
#include "qz/QzDebugContext.h"

#include <string>
#include <vector>

#include "QzDebugProto.h"

namespace {

// Ties a running script to a debugger's link window. InitContext opens the link's event, announces
// a context block by its address and waits for the first command. OnStatement checks breakpoints
// and the step mode; on a stop it reports the place and blocks in WaitForCommand until the event
// is signalled. Meanwhile AnswerQuery, on a thread of its own, has Impl::Answer read a query from
// the block and write the reply over it. The lock guards the state both threads use and is free
// during the wait, so queries can be answered.
struct Breakpoint {
    std::wstring source;
    int line;
};

// Ordinal and without regard to case, so the user's locale has no influence.
bool SameSource(const wchar_t* a, const wchar_t* b)
{
    return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

// A report's text as the link reads it from this block's version: UTF-8.
std::string ToReportText(const wchar_t* s)
{
    // The length -1 makes n include the terminating zero. If the conversion fails, the result is
    // one zero byte, an empty text.
    int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 1, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, s, -1, &out[0], n, nullptr, nullptr);
    return out;  // with its terminating zero
}

Qz_DebugContext* g_context = nullptr;

}  // namespace

struct Qz_DebugContext::Impl {
    // Held for the whole of an answer, so a query sees the stop either before or after OnStatement
    // changes it, not halfway.
    CRITICAL_SECTION lock;
    Qz_DebugContextBlock* block = nullptr;
    HANDLE event = nullptr;
    HWND link = nullptr;
    HWND self = nullptr;
    Qz_Interpreter* interp = nullptr;
    std::wstring appName, program;
    std::vector<Breakpoint> breaks;
    bool stopped = false;  // the run waits; the calls may be read
    bool ended = false;
    std::wstring stopSource;
    int stopLine = 0;
    int selected = 0;  // from the innermost call
    // The last command taken; it stays in force over the following statements until the next stop.
    int mode = DEBUGCMD_GO;
    // Call depth at the last stop, against which stepping over and out is measured.
    int stopDepth = 0;
    std::wstring runToSource;
    int runToLine = 0;

    void Send(ULONG_PTR code, const void* data, DWORD size)
    {
        if (!link) return;
        COPYDATASTRUCT cds = {code, size, (void*)data};
        DWORD_PTR result = 0;
        // The call returns after the link has handled the message or 30 seconds have passed, so
        // data may be the caller's local, and a hung link cannot hold the script for ever.
        SendMessageTimeoutW(link, WM_COPYDATA, (WPARAM)self, (LPARAM)&cds, SMTO_NORMAL, 30000, &result);
    }

    // The link's next command while stopped. Messages sent to this
    // thread's windows (a watch that reads a component) are served while
    // waiting. False when the link went away.
    bool WaitForCommand()
    {
        for (;;) {
            // The event or a message sent by another thread ends the wait early. The 500 ms limit
            // makes sure the check for a vanished link runs even when neither comes.
            DWORD w = MsgWaitForMultipleObjects(1, &event, FALSE, 500, QS_SENDMESSAGE);
            if (w == WAIT_OBJECT_0) break;
            MSG msg;
            // PeekMessageW delivers pending sent messages as a side effect; the flags leave posted
            // ones in the queue.
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            if (!IsWindow(link)) {
                // From here the script runs on freely: without a link, OnStatement returns at
                // once.
                link = nullptr;
                mode = DEBUGCMD_GO;
                breaks.clear();
                return false;
            }
        }
        EnterCriticalSection(&lock);
        Qz_DebugControlData& c = block->control;
        // The text was filled in from outside, so it is closed with a zero before it is read as a
        // string.
        c.text[QZDEBUG_TEXT_UNITS - 1] = 0;
        mode = c.code;
        if (mode == DEBUGCMD_RUNTO) {
            runToSource = c.text;
            runToLine = c.value;
        }
        LeaveCriticalSection(&lock);
        return true;
    }

    bool ShouldStop(const wchar_t* source, int line, int depth)
    {
        // Breakpoints are tested before the mode, so one inside a called function also stops a
        // step over.
        for (const Breakpoint& b : breaks) {
            if (b.line == line && SameSource(b.source.c_str(), source)) return true;
        }
        switch (mode) {
        case DEBUGCMD_STEPIN: return true;
        // After a stop at depth 3, stepping over stops at depth 3 or less, which includes the
        // caller after a return; stepping out needs 2 or less.
        case DEBUGCMD_STEPOVER: return depth <= stopDepth;
        case DEBUGCMD_STEPOUT: return depth < stopDepth;
        case DEBUGCMD_RUNTO: return line == runToLine && SameSource(runToSource.c_str(), source);
        }
        return false;
    }

    static void Reply(Qz_DebugControlData& c, int code, int value, const std::wstring& text = L"")
    {
        c.code = code;
        c.value = value;
        // Longer texts are cut to QZDEBUG_MAX_REPLY_TEXT characters, with the zero after them.
        size_t n = text.size() < (size_t)QZDEBUG_MAX_REPLY_TEXT ? text.size() : (size_t)QZDEBUG_MAX_REPLY_TEXT;
        text.copy(c.text, n);
        c.text[n] = 0;
    }

    // The interpreter's frame index (innermost 0) of a link index
    // (outermost 0); -1 outside.
    int FromOuter(int index) const
    {
        int n = interp ? interp->GetFrameCount() : 0;
        // With three frames, link index 0 becomes 2, index 2 becomes 0 and index 3 gives -1.
        return index >= 0 && index < n ? n - 1 - index : -1;
    }

    void Answer(Qz_DebugControlData& c)
    {
        c.text[QZDEBUG_TEXT_UNITS - 1] = 0;
        // Copied out first, because Reply writes its answer into the same c.
        std::wstring text = c.text;
        int value = c.value;
        // Frames and variables may be read only while the script's thread stands still in
        // OnStatement.
        bool calls = stopped && interp;
        switch (c.code) {
        case DEBUGCMD_INIT:
            program = text;
            return Reply(c, DEBUGREP_INIT, 0);
        case DEBUGCMD_ADDBREAK:
            breaks.push_back({text, value});
            return Reply(c, DEBUGREP_ADDBREAK, 1);
        case DEBUGCMD_DELBREAK:
            for (size_t i = 0; i < breaks.size(); ++i) {
                if (breaks[i].line == value && SameSource(breaks[i].source.c_str(), text.c_str())) {
                    // Removes one entry only; a breakpoint that was added twice has to be deleted
                    // twice.
                    breaks.erase(breaks.begin() + (long)i);
                    return Reply(c, DEBUGREP_DELBREAK, 1);
                }
            }
            return Reply(c, DEBUGREP_DELBREAK, 0);
        case DEBUGCMD_GETAPPNAME: return Reply(c, DEBUGREP_GETAPPNAME, 1, appName);
        case DEBUGCMD_GETPOSITION: return Reply(c, DEBUGREP_GETPOSITION, stopped ? stopLine : 0, stopSource);
        case DEBUGCMD_GETSOURCELEN: {
            const Qz_WString* t = interp ? interp->FindSourceText(text.c_str()) : nullptr;
            return Reply(c, DEBUGREP_GETSOURCELEN, t ? t->GetLength() : 0);
        }
        case DEBUGCMD_GETSOURCEPART: {
            const Qz_WString* t = interp ? interp->FindSourceText(text.c_str()) : nullptr;
            // The source goes out in pieces: value is the offset asked for, and the reply's value
            // is the length of the piece. An offset at or past the end gives 0.
            if (!t || value < 0 || value >= t->GetLength()) return Reply(c, DEBUGREP_GETSOURCEPART, 0);
            std::wstring piece(t->GetString() + value);
            piece.resize(piece.size() < (size_t)QZDEBUG_MAX_REPLY_TEXT ? piece.size() : QZDEBUG_MAX_REPLY_TEXT);
            return Reply(c, DEBUGREP_GETSOURCEPART, (int)piece.size(), piece);
        }
        case DEBUGCMD_GETCALLCOUNT: return Reply(c, DEBUGREP_GETCALLCOUNT, calls ? interp->GetFrameCount() : 0);
        case DEBUGCMD_GETCALLINFO: {
            int i = calls ? FromOuter(value) : -1;
            Qz_WString fn, src;
            int line = 0;
            if (i < 0 || !interp->GetFrame(i, fn, src, line)) return Reply(c, DEBUGREP_GETCALLINFO, 0);
            // The form is source:function,line, for example "main:Load,12".
            return Reply(c, DEBUGREP_GETCALLINFO, 1,
                         std::wstring(src.GetString()) + L":" + fn.GetString() + L"," + std::to_wstring(line));
        }
        case DEBUGCMD_MOVECALLPOINT: {
            int i = calls ? FromOuter(value) : -1;
            if (i < 0) return Reply(c, DEBUGREP_MOVECALLPOINT, 0);
            // Variable and expression queries use this frame until the next stop sets it back to
            // 0.
            selected = i;
            return Reply(c, DEBUGREP_MOVECALLPOINT, 1);
        }
        case DEBUGCMD_GETVARCOUNT: {
            Qz_VariableList* vars = calls ? interp->GetFrameVars(selected) : nullptr;
            return Reply(c, DEBUGREP_GETVARCOUNT, vars ? vars->Count() : 0);
        }
        case DEBUGCMD_GETVARVALUE: {
            Qz_VariableList* vars = calls ? interp->GetFrameVars(selected) : nullptr;
            if (!vars || value < 0 || value >= vars->Count()) return Reply(c, DEBUGREP_GETVARVALUE, 0);
            Qz_WString v = Qz_Interpreter::ValueText(*vars->GetItem(value));
            return Reply(c, DEBUGREP_GETVARVALUE, 1, std::wstring(vars->Id(value).GetString()) + L":" + v.GetString());
        }
        // Here 1 means an error, with its message as the text, and 0 means success, the reverse of
        // DEBUGCMD_GETVARVALUE.
        case DEBUGCMD_GETEXPRVALUE: {
            if (!calls) return Reply(c, DEBUGREP_GETEXPRVALUE, 1, L"the program is not stopped");
            Qz_Variant out;
            Qz_WString err;
            if (interp->EvalInFrame(selected, text.c_str(), out, err) != 0)
                return Reply(c, DEBUGREP_GETEXPRVALUE, 1, err.GetString());
            return Reply(c, DEBUGREP_GETEXPRVALUE, 0, Qz_Interpreter::ValueText(out).GetString());
        }
        }
        // An unknown command gets code 0, so the request does not stay in the block looking like a
        // reply.
        Reply(c, 0, 0);
    }
};

namespace {
Qz_DebugContext::Impl* g_impl = nullptr;

// Started by the link in this process with the context block's address.
DWORD WINAPI AnswerQuery(void* block)
{
    Qz_DebugContext::Impl* p = g_impl;
    // Nothing is answered before InitContext has set g_impl, or for an address other than this
    // context's block.
    if (!p || (Qz_DebugContextBlock*)block != p->block) return 0;
    EnterCriticalSection(&p->lock);
    p->Answer(p->block->control);
    LeaveCriticalSection(&p->lock);
    return 0;
}
}  // namespace

Qz_DebugContext::Qz_DebugContext() : m_p(new Impl) { InitializeCriticalSection(&m_p->lock); }

Qz_DebugContext::~Qz_DebugContext()
{
    DeleteCriticalSection(&m_p->lock);
    delete m_p;
}

// Takes an event name and a window handle as "name:1234". Returns 1 at once if a context exists,
// ignoring the new text, and 0 when the text, the event or the window is no good. Otherwise it
// returns only after the link's first command or when the link has gone.
int Qz_DebugContext::InitContext(const wchar_t* text)
{
    if (g_context || !text) return g_context ? 1 : 0;
    std::wstring value(text);
    // The last colon divides the two, so the event name may contain colons itself.
    size_t colon = value.rfind(L':');
    if (colon == std::wstring::npos || colon == 0) return 0;
    HWND link = (HWND)(INT_PTR)_wtoi(value.c_str() + colon + 1);
    HANDLE event = OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, value.substr(0, colon).c_str());
    if (!event || !IsWindow(link)) {
        if (event) CloseHandle(event);
        return 0;
    }
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QzDebugContextMsgCls";
    RegisterClassW(&wc);
    // A message-only window, never shown; its handle names the sender in WM_COPYDATA and stands in
    // the block.
    HWND self = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    auto* block = (Qz_DebugContextBlock*)VirtualAlloc(nullptr, sizeof(Qz_DebugContextBlock), MEM_COMMIT | MEM_RESERVE,
                                                      PAGE_READWRITE);
    if (!self || !block) {
        if (self) DestroyWindow(self);
        CloseHandle(event);
        return 0;
    }
    memcpy(block->magic, QZDEBUG_CONTEXT_MAGIC, 4);
    block->version = QZDEBUG_CONTEXT_VERSION;
    block->processId = GetCurrentProcessId();
    block->window = (uint64_t)(UINT_PTR)self;
    block->entry = (uint64_t)(UINT_PTR)&AnswerQuery;
    Qz_DebugContext* c = new Qz_DebugContext();
    c->m_p->block = block;
    c->m_p->event = event;
    c->m_p->link = link;
    c->m_p->self = self;
    // Both globals must be set before the address is sent, since the link may start AnswerQuery as
    // soon as it has it.
    g_context = c;
    g_impl = c->m_p;
    UINT64 address = (UINT64)(UINT_PTR)block;
    c->m_p->Send(DEBUGMSG_CONTEXT, &address, sizeof address);
    c->m_p->WaitForCommand();  // the link's first go
    return 1;
}

Qz_DebugContext* Qz_DebugContext::GetDebugContext() { return g_context; }

void Qz_DebugContext::SetInterpreter(Qz_Interpreter* interp)
{
    // Waits for an answer in progress, so the interpreter is not exchanged in the middle of a
    // query.
    EnterCriticalSection(&m_p->lock);
    m_p->interp = interp;
    LeaveCriticalSection(&m_p->lock);
}

void Qz_DebugContext::SetAppName(const wchar_t* name)
{
    EnterCriticalSection(&m_p->lock);
    m_p->appName = name ? name : L"";
    LeaveCriticalSection(&m_p->lock);
}

// 0 means there is no link; 1 says only that sending was tried, not that the link took the text.
int Qz_DebugContext::SendMessageStr(const wchar_t* text)
{
    if (!m_p->link) return 0;
    std::string a = ToReportText(text ? text : L"");
    m_p->Send(DEBUGMSG_OUTPUT, a.c_str(), (DWORD)a.size());
    return 1;
}

void Qz_DebugContext::EndProgram()
{
    // The end is reported once, however often this is called.
    if (m_p->ended) return;
    m_p->ended = true;
    m_p->Send(DEBUGMSG_ENDED, nullptr, 0);
}

void Qz_DebugContext::OnStatement(Qz_Interpreter* interp, const wchar_t* source, int line)
{
    if (!m_p->link) return;
    EnterCriticalSection(&m_p->lock);
    int depth = interp->GetFrameCount();
    bool stop = m_p->ShouldStop(source, line, depth);
    if (stop) {
        // The stop is recorded before it is reported, because the link may ask for position and
        // calls as soon as the report arrives.
        m_p->interp = interp;
        m_p->stopped = true;
        m_p->selected = 0;
        m_p->stopSource = source;
        m_p->stopLine = line;
    }
    // Must be released before the wait, or AnswerQuery would block and the link could read nothing
    // during the stop.
    LeaveCriticalSection(&m_p->lock);
    if (!stop) return;
    std::string report = ToReportText((std::wstring(source) + L"," + std::to_wstring(line)).c_str());
    m_p->Send(DEBUGMSG_STOPPED, report.c_str(), (DWORD)report.size());
    m_p->WaitForCommand();
    EnterCriticalSection(&m_p->lock);
    m_p->stopped = false;
    // Stored after the command has come, as the base from which the next step over or out is
    // measured.
    m_p->stopDepth = depth;
    LeaveCriticalSection(&m_p->lock);
}
