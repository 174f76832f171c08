// Qz_Result: the code and messages of a platform operation, and their text.
#include "qz/QzResult.h"

#include <new>

namespace {
// Keeps the code and the messages of an operation and writes them as text. AddMsg fills a
// Qz_ResultMsg and appends it to m_msgs, a list built on this one shared handler, while the first
// nonzero code stays as the code of the whole result. For text, GetMessageStr goes to
// Qz_MsgView::GetMsgStr, which has AppendLine write one line per message with wording from the
// catalogue.
Qz_ResultMsgHandler g_resultMsgHandler;
}  // namespace

Qz_ResultMsgHandler* Qz_ResultMsgHandler::Get() { return &g_resultMsgHandler; }
// Builds the message in storage the caller supplies; Destroy runs the destructor and leaves that
// storage alone.
void Qz_ResultMsgHandler::Construct(void* obj) { new (obj) Qz_ResultMsg(); }
void Qz_ResultMsgHandler::Destroy(void* obj) { static_cast<Qz_ResultMsg*>(obj)->~Qz_ResultMsg(); }
// dst must already hold a constructed message, since its members are assigned. All argument slots
// are copied, so old text beyond argc does not stay behind.
void Qz_ResultMsgHandler::Copy(void* dst, const void* src)
{
    Qz_ResultMsg* d = static_cast<Qz_ResultMsg*>(dst);
    const Qz_ResultMsg* s = static_cast<const Qz_ResultMsg*>(src);
    d->code = s->code;
    d->line = s->line;
    d->argc = s->argc;
    d->source = s->source;
    for (int i = 0; i < QZ_RESULT_MAX_ARGS; ++i) d->args[i] = s->args[i];
}
// Orders by code alone. The codes are compared, not subtracted, because an unsigned difference can
// turn into an int of the wrong sign.
int Qz_ResultMsgHandler::Compare(const void* a, const void* b)
{
    UINT ca = static_cast<const Qz_ResultMsg*>(a)->code, cb = static_cast<const Qz_ResultMsg*>(b)->code;
    return ca < cb ? -1 : ca > cb ? 1 : 0;
}

Qz_Result::Qz_Result() : m_code(0), m_msgs(Qz_ResultMsgHandler::Get(), 0) {}

// Answers the message count after the append. Arguments end at the first null: "a", null, "c"
// stores one argument.
int Qz_Result::AddMsg(UINT code, const wchar_t* source, int line, const wchar_t* a1, const wchar_t* a2,
                      const wchar_t* a3, const wchar_t* a4, const wchar_t* a5)
{
    Qz_ResultMsg msg;
    msg.code = code;
    msg.line = line;
    msg.source.Set(source ? source : L"");
    const wchar_t* args[QZ_RESULT_MAX_ARGS] = {a1, a2, a3, a4, a5};
    while (msg.argc < QZ_RESULT_MAX_ARGS && args[msg.argc]) {
        msg.args[msg.argc].Set(args[msg.argc]);
        ++msg.argc;
    }
    SetCode(code);
    m_msgs.Append(&msg);
    return m_msgs.Count();
}

void Qz_Result::SetCode(UINT code)
{
    // The first nonzero code wins: 0x81000201 followed by 0x83B03027 leaves 0x81000201. Clear
    // makes room for a new one.
    if (m_code == 0) m_code = code;
}

const Qz_ResultMsg* Qz_Result::GetMsg(int i) const { return static_cast<const Qz_ResultMsg*>(m_msgs.PeekItem(i)); }

UINT Qz_Result::GetMsgCode(int i) const
{
    const Qz_ResultMsg* m = GetMsg(i);
    return m ? m->code : 0;
}

const Qz_WString& Qz_Result::GetSource(int i) const
{
    const Qz_ResultMsg* m = GetMsg(i);
    return m ? m->source : Qz_WString::EmptyString();
}

int Qz_Result::GetLine(int i) const
{
    const Qz_ResultMsg* m = GetMsg(i);
    return m ? m->line : 0;
}

int Qz_Result::GetArgCount(int i) const
{
    const Qz_ResultMsg* m = GetMsg(i);
    return m ? m->argc : 0;
}

// Refers into the stored message, so copy the text before changing the list.
const Qz_WString& Qz_Result::GetArg(int i, int j) const
{
    const Qz_ResultMsg* m = GetMsg(i);
    return m && j >= 0 && j < m->argc ? m->args[j] : Qz_WString::EmptyString();
}

void Qz_Result::Clear()
{
    m_code = 0;
    m_msgs.RemoveAll();
}

int Qz_Result::GetMessageStr(Qz_WString& out, UINT cp) const
{
    return Qz_MsgView::GetMsgStr(cp, out, *this, 0, L",", 0, 0);
}

// --- text ----------------------------------------------------------------------

namespace {
// Bit 0x2 of option leaves out the code and bit 0x1 adds source and line. With option 0, separator
// "," and arguments A and B, 0x81000201 gives "[81000201],A cannot be loaded (B)."
void AppendLine(Qz_WString& out, const Qz_ResultMsg& m, int option, const wchar_t* sep, int quote,
                wchar_t quoteChar)
{
    if (!out.IsEmpty()) out += L"\r\n";
    if (!(option & 0x2)) {
        Qz_WString code;
        code.Format(L"[%08X]", m.code);
        out += code;
        out += sep;
    }
    Qz_WString text;
    int used = 0;
    // Qz_ErrorMsg also tidies the blanks that unfilled placeholders leave.
    if (m.argc) Qz_MsgView::FormatMsg(m.code, m.argc, m.args, text, &used);
    else text = Qz_ErrorMsg(m.code);
    if (quote) out += quoteChar;
    out += text;
    if (quote) out += quoteChar;
    // Arguments the text has no place for follow it: "%1 is not found." with two arguments has
    // used 1, so the second is added here. For an unknown code used is 0 and all are listed.
    for (int j = used; j < m.argc; ++j) {
        out += sep;
        out += m.args[j];
    }
    if (option & 0x1) {
        Qz_WString line;
        line.Format(L"%d", m.line);
        out += sep;
        out += m.source;
        out += sep;
        out += line;
    }
}
}  // namespace

// Answers the number of lines written; a result with neither code nor messages gives 0 and an
// empty out.
int Qz_MsgView::GetMsgStr(UINT, Qz_WString& out, const Qz_Result& result, int option, const wchar_t* sep,
                          int quote, wchar_t quoteChar)
{
    out.Empty();
    if (!sep) sep = L",";
    if (!quoteChar) quoteChar = L'"';
    int n = result.GetCount();
    if (n == 0) {
        if (!result.GetCode()) return 0;
        // Only a code: its own line, without source and line.
        Qz_ResultMsg m;
        m.code = result.GetCode();
        AppendLine(out, m, option & ~0x1, sep, quote, quoteChar);
        return 1;
    }
    int lines = 0;
    for (int i = 0; i < n; ++i) {
        const Qz_ResultMsg* m = result.GetMsg(i);
        if (!m) continue;
        AppendLine(out, *m, option, sep, quote, quoteChar);
        ++lines;
    }
    return lines;
}

int Qz_MsgView::GetMsgStr(const Qz_Result& result, Qz_WString& out, UINT cp, int option, const wchar_t* sep)
{
    return GetMsgStr(cp, out, result, option, sep, 0, 0);
}
