// Prints the messages of results built as a failing TCP adaptor builds them:
// a refused connection, an answer that never came, a failed send, and a
// wrapper without its adaptor.
#include <stdio.h>

#include <qz/QzClassLib.h>

namespace {
const wchar_t kSource[] = L".\\Template\\TemplateComAdaptTcp";

Qz_WString SystemText(DWORD err)
{
    wchar_t buf[512] = L"";
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, err, 0, buf,
                             512, nullptr);
    while (n && (buf[n - 1] == L'\r' || buf[n - 1] == L'\n')) buf[--n] = 0;
    Qz_WString s(n ? buf : L"Unknown error.");
    return s;
}

void Print(const wchar_t* title, const Qz_Result& r, int option, int quote)
{
    Qz_WString text;
    int lines = Qz_MsgView::GetMsgStr(0, text, r, option, L",", quote, L'"');
    Qz_AString out;
    text.ToAString(out, CP_UTF8);
    Qz_AString head;
    Qz_WString(title).ToAString(head, CP_UTF8);
    printf("%s (code %08X, option %d, %d lines)\n%s\n\n", head.GetString(), r.GetCode(), option, lines,
           out.GetString());
}
}  // namespace

int wmain()
{
    Qz_Result connect;
    connect.AddMsg(0x84A60110, kSource, 318, SystemText(WSAECONNREFUSED));
    connect.AddMsg(0x84250221, kSource, 319, L"Qz_TemplateComAdaptTcp", L"Connect");
    Print(L"Connect", connect, 4913, 0);
    Print(L"Connect", connect, 0, 1);

    // An answer that never came: the receive step's message first, then the
    // answer's own; the result keeps the first code.
    Qz_Result recv;
    recv.AddMsg(0x84250221, kSource, 371, L"Qz_TemplateComAdaptTcp", L"RecvPacket2");
    recv.AddMsg(0x84A60105, kSource, 436);
    Print(L"RecvAns", recv, 4913, 0);

    // A send that failed: the outer operation sets the inner code, then adds
    // its own message, which does not replace the code.
    Qz_Result send;
    send.SetCode(recv.GetCode());
    send.AddMsg(0x84A60104, kSource, 402);
    Print(L"SendReq", send, 2, 0);

    Qz_Result wrapper;
    wrapper.AddMsg(0x8100010D, L".\\Wrapper\\Qz_AdapterComWrapper", 96, L"Communication Adapter");
    Print(L"Wrapper", wrapper, 2, 0);
    return connect.GetCode() == 0x84A60110 && send.GetCode() == 0x84250221 ? 0 : 1;
}
