// Messages of service log lines, from the message catalogue.
#include "qz/QzResult.h"

// Builds the text of one log line in out: a code with catalogue text gets its arguments filled in,
// and an unknown code is written in hex with its arguments listed behind it and answers 0.
int Qz_LogMsgList::GetMsg(UINT code, int argc, const wchar_t* const* args, UINT, Qz_WString& out) const
{
    if (!args || argc < 0) argc = 0;
    out.Empty();
    if (!Qz_MsgView::FindText(code)) {
        out.Format(L"[0x%08X]", code);
        for (int i = 0; i < argc; ++i) {
            out += i ? L", " : L" ";
            out += args[i] ? args[i] : L"";
        }
        return 0;
    }
    Qz_WString filled[QZ_RESULT_MAX_ARGS];
    int n = argc < QZ_RESULT_MAX_ARGS ? argc : QZ_RESULT_MAX_ARGS;
    for (int i = 0; i < n; ++i) filled[i].Set(args[i] ? args[i] : L"");
    return Qz_MsgView::FormatMsg(code, n, filled, out);
}
