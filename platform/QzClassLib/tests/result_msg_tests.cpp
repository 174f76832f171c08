// Results: the first code wins; the message lines for the option bits, with
// and without quoting; the catalogue texts.
#include <gtest/gtest.h>

#include <string>

#include <qz/QzClassLib.h>

namespace {
const wchar_t kSrc[] = L".\\Template\\TemplateComAdaptTcp";

// Two messages with different codes and neighbouring line numbers. In the lines expected below,
// the single argument of the first completes its text; the second has three, of which two go into
// the text and "extra" is left over as a field of its own.
Qz_Result ConnectFailure()
{
    Qz_Result r;
    r.AddMsg(0x84A60110, kSrc, 318, L"Connection refused.");
    r.AddMsg(0x84250221, kSrc, 319, L"Qz_TemplateComAdaptTcp", L"Connect", L"extra");
    return r;
}
}  // namespace

// AddMsg answers the message count after adding, and a later code changes neither GetCode nor the
// codes kept per message. It makes no difference whether SetCode or AddMsg brought the first code;
// SetCode(0) does not take the place.
TEST(Result, TheFirstNonZeroCodeWins)
{
    Qz_Result setFirst;
    setFirst.SetCode(0x84A6010C);
    EXPECT_EQ(setFirst.AddMsg(0x84A60107, kSrc, 1), 1);
    EXPECT_EQ(setFirst.GetCode(), 0x84A6010Cu);

    Qz_Result addFirst;
    addFirst.SetCode(0);
    addFirst.AddMsg(0x84A60105, kSrc, 1);
    EXPECT_EQ(addFirst.AddMsg(0x84A60106, kSrc, 2), 2);
    addFirst.SetCode(0x81000102);
    EXPECT_EQ(addFirst.GetCode(), 0x84A60105u);
    EXPECT_TRUE(addFirst.IsError());
    EXPECT_EQ(addFirst.GetMsgCode(1), 0x84A60106u);
    EXPECT_EQ(addFirst.GetLine(1), 2);
    // An index past the last message answers 0 instead of failing.
    EXPECT_EQ(addFirst.GetMsgCode(2), 0u);

    Qz_Result copy(addFirst);
    addFirst.Clear();
    EXPECT_FALSE(addFirst.IsError());
    EXPECT_EQ(addFirst.GetCount(), 0);
    EXPECT_EQ(copy.GetCount(), 2);

    // A message with code 0 records its text and leaves the code open.
    Qz_Result zero;
    zero.AddMsg(0, kSrc, 3);
    EXPECT_FALSE(zero.IsError());
    zero.AddMsg(0x8100010D, kSrc, 4, L"X");
    EXPECT_EQ(zero.GetCode(), 0x8100010Du);
}

// The null ends the list, so L"c" behind it is dropped and the count is 1. Reading an argument
// past the end gives an empty text.
TEST(Result, ArgumentsStopAtTheFirstNull)
{
    Qz_Result r;
    r.AddMsg(0x84250221, kSrc, 7, L"a", nullptr, L"c");
    EXPECT_EQ(r.GetArgCount(0), 1);
    EXPECT_EQ(std::wstring(r.GetArg(0, 0)), L"a");
    EXPECT_EQ(r.GetArg(0, 1).GetLength(), 0);
    EXPECT_EQ(std::wstring(r.GetSource(0)), kSrc);
}

// Option 0 writes code and text, 2 leaves the code out, and 4913 adds source and line after any
// left-over arguments. Quoting wraps the message text alone, never the code, the extra arguments
// or the source. Lines are joined by CR LF with none after the last, and the answer is the number
// of messages.
TEST(MsgView, LinesForTheOptions)
{
    struct Case {
        int option;
        int quote;
        const wchar_t* text;
    } cases[] = {
        {0, 0,
         L"[84A60110],Connect failed. Connection refused.\r\n"
         L"[84250221],Qz_TemplateComAdaptTcp: Connect failed.,extra"},
        {0, 1,
         L"[84A60110],\"Connect failed. Connection refused.\"\r\n"
         L"[84250221],\"Qz_TemplateComAdaptTcp: Connect failed.\",extra"},
        {2, 0,
         L"Connect failed. Connection refused.\r\n"
         L"Qz_TemplateComAdaptTcp: Connect failed.,extra"},
        {2, 1,
         L"\"Connect failed. Connection refused.\"\r\n"
         L"\"Qz_TemplateComAdaptTcp: Connect failed.\",extra"},
        {4913, 0,
         L"[84A60110],Connect failed. Connection refused.,.\\Template\\TemplateComAdaptTcp,318\r\n"
         L"[84250221],Qz_TemplateComAdaptTcp: Connect failed.,extra,.\\Template\\TemplateComAdaptTcp,319"},
        {4913, 1,
         L"[84A60110],\"Connect failed. Connection refused.\",.\\Template\\TemplateComAdaptTcp,318\r\n"
         L"[84250221],\"Qz_TemplateComAdaptTcp: Connect failed.\",extra,.\\Template\\TemplateComAdaptTcp,319"},
    };
    Qz_Result r = ConnectFailure();
    for (const Case& c : cases) {
        Qz_WString out;
        EXPECT_EQ(Qz_MsgView::GetMsgStr(0, out, r, c.option, L",", c.quote, L'"'), 2);
        EXPECT_EQ(std::wstring(out), c.text) << "option " << c.option << " quote " << c.quote;
    }

    // This overload takes the result first and the option behind the 0. The ":" before "extra"
    // shows that the separator argument is used there too, while the colon inside the text belongs
    // to the catalogue.
    Qz_WString shortForm, same;
    EXPECT_EQ(Qz_MsgView::GetMsgStr(r, shortForm, 0, 2, L":"), 2);
    EXPECT_EQ(std::wstring(shortForm),
              L"Connect failed. Connection refused.\r\nQz_TemplateComAdaptTcp: Connect failed.:extra");
    // GetMessageStr must stay equal to option 0 with a comma and no quotes.
    r.GetMessageStr(same);
    Qz_WString option0;
    Qz_MsgView::GetMsgStr(0, option0, r, 0, L",", 0, 0);
    EXPECT_EQ(std::wstring(same), std::wstring(option0));
}

// A result with a code but no message still gives one line, and without source and line even
// though 4913 asks for them. An unknown code has no places for arguments, so a1 follows as a
// field.
TEST(MsgView, CodeOnlyUnknownAndEmptyResults)
{
    Qz_Result codeOnly;
    codeOnly.SetCode(0x8100010D);
    Qz_WString out;
    EXPECT_EQ(Qz_MsgView::GetMsgStr(0, out, codeOnly, 4913, L",", 0, 0), 1);
    EXPECT_EQ(std::wstring(out), L"[8100010D],is not loaded.");

    Qz_Result unknown;
    unknown.AddMsg(0x81FFFFFF, L"src", 5, L"a1");
    Qz_MsgView::GetMsgStr(0, out, unknown, 0, L",", 0, 0);
    EXPECT_EQ(std::wstring(out), L"[81FFFFFF],Unknown message,a1");

    // The text left in out by the call before must be cleared, not kept.
    EXPECT_EQ(Qz_MsgView::GetMsgStr(0, out, Qz_Result(), 0, L",", 0, 0), 0);
    EXPECT_EQ(out.GetLength(), 0);
}

// Without arguments the places in a text vanish: the entry that read "Qz_TemplateComAdaptTcp:
// Connect failed." above is ": failed." here. The & in the window entries is part of the text.
TEST(MsgView, CatalogueTexts)
{
    struct Case {
        UINT code;
        const wchar_t* plain;
    } cases[] = {
        {0x8100010D, L"is not loaded."},
        {0x84250221, L": failed."},
        {0x84A60110, L"Connect failed."},
        {0x83B03001, L"The text of is not valid XML."},
        {0x83B01401, L"&Window"},
        {0x83B01402, L"Tile &Horizontally"},
        {0x83B01403, L"Tile &Vertically"},
        {0x83B01404, L"&Cascade"},
        {0x12345678, L"Unknown message"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::wstring(Qz_ErrorMsg(c.code)), c.plain) << std::hex << c.code;

    // Every code the platform reports has a text.
    const UINT known[] = {0x81000102, 0x81000103, 0x8100010C, 0x8100010D, 0x81040103, 0x84250221,
                          0x84A60102, 0x84A60104, 0x84A60105, 0x84A60106, 0x84A60107, 0x84A60108,
                          0x84A6010A, 0x84A6010C, 0x84A60110, 0x83B01008, 0x83B01010, 0x83B01016,
                          0x83B01032, 0x83B01043, 0x83B01201, 0x83B01301, 0x83B01401, 0x83B01402,
                          0x83B01403, 0x83B01404, 0x83B03001, 0x83B03003, 0x83B03022, 0x83B03027,
                          0x83B03053};
    // Qz_ErrorMsg answers "Unknown message" for a code without an entry, so the lookup itself is
    // asked here.
    for (UINT code : known) EXPECT_NE(Qz_MsgView::FindText(code), nullptr) << std::hex << code;
}
