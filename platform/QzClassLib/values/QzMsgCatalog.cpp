// The message catalogue: code -> English text with %1..%5 for the arguments.
#include "qz/QzResult.h"

namespace {
// Sorted by code.
const Qz_MsgTableRow kCatalog[] = {
    {0x81000102, L"%1 is not implemented by this adaptor."},
    {0x81000103, L"The setting %1 is missing or empty (%2)."},
    {0x8100010C, L"The listening socket of %1 cannot be created."},
    {0x8100010D, L"%1 is not loaded."},
    {0x81000201, L"%1 cannot be loaded (%2)."},
    {0x81000202, L"%1 made no object named %2."},
    {0x81000203, L"%1: the service %2 failed to initialise."},
    {0x81040103, L"Accepting a connection failed. %1"},
    {0x83B01008, L"%1: wrong number of arguments in %2."},
    {0x83B01010, L"%1 is not found."},
    {0x83B01016, L"%1: the page Id %2 exists already."},
    {0x83B01032, L"%1: the pages cannot be created."},
    {0x83B01043, L"%1: the value %3 of %2 is refused."},
    {0x83B01201, L"%1 cannot be started."},
    {0x83B01301, L"%1 was cancelled."},
    {0x83B01401, L"&Window"},
    {0x83B01402, L"Tile &Horizontally"},
    {0x83B01403, L"Tile &Vertically"},
    {0x83B01404, L"&Cascade"},
    {0x83B03001, L"The text of %1 is not valid XML."},
    {0x83B03003, L"%1 cannot be read."},
    {0x83B03022, L"%1: the window cannot be created."},
    {0x83B03027, L"%1 failed."},
    {0x83B03053, L"%1: the contents cannot be written."},
    {0x84250221, L"%1: %2 failed."},
    {0x84A60102, L"The answer cannot be sent: %1."},
    {0x84A60104, L"Sending the request failed."},
    {0x84A60105, L"Nothing was received."},
    {0x84A60106, L"The received message cannot be read."},
    {0x84A60107, L"The message cannot be built."},
    {0x84A60108, L"The stream type is neither BIN nor XML."},
    {0x84A6010A, L"Sending the answer failed."},
    {0x84A6010C, L"The route does not have three parts."},
    {0x84A60110, L"Connect failed. %1"},
};
}  // namespace

namespace {
// Borrows the caller's rows: only the pointer is kept, so they must stay in place unchanged,
// sorted by ascending code for FindInTable.
struct AddedTable {
    const Qz_MsgTableRow* rows;
    int count;
};
AddedTable g_added[8];
// A slot of g_added is filled before this count is raised, so a loop bounded by it does not reach
// an unfilled slot.
volatile LONG g_addedCount = 0;

// Halves the range until the code is met; null when it is absent. For codes 10, 20, 30 and a
// search for 30, mid is 1, 20 is too small, lo becomes 2 and row 2 matches.
const wchar_t* FindInTable(const Qz_MsgTableRow* rows, int count, UINT code)
{
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (rows[mid].code == code) return rows[mid].text;
        if (rows[mid].code < code) lo = mid + 1;
        else hi = mid - 1;
    }
    return nullptr;
}
}  // namespace

// Answers 1 only when the table is taken, and 0 for null, no rows, a table added before, or eight
// tables already held.
int Qz_MsgView::AddMsgTable(const Qz_MsgTableRow* rows, int count)
{
    if (!rows || count <= 0) return 0;
    // Tables are told apart by their rows pointer alone; the same pointer with another count is
    // still refused.
    for (LONG i = 0; i < g_addedCount; ++i)
        if (g_added[i].rows == rows) return 0;
    if (g_addedCount >= 8) return 0;
    g_added[g_addedCount] = AddedTable{rows, count};
    InterlockedIncrement(&g_addedCount);
    return 1;
}

// Added tables are asked first, in the order they were added, so a row there replaces the built-in
// text of the same code.
const wchar_t* Qz_MsgView::FindText(UINT code)
{
    for (LONG i = 0; i < g_addedCount; ++i)
        if (const wchar_t* t = FindInTable(g_added[i].rows, g_added[i].count, code)) return t;
    return FindInTable(kCatalog, (int)(sizeof(kCatalog) / sizeof(kCatalog[0])), code);
}

// Placeholders without an argument vanish from the text. used receives the highest placeholder
// number in the text, not the number filled, so AppendLine can list the arguments beyond it. out
// must not be one of args, as it is emptied first.
int Qz_MsgView::FormatMsg(UINT code, int argc, const Qz_WString* args, Qz_WString& out, int* used)
{
    out.Empty();
    int highest = 0;
    const wchar_t* text = FindText(code);
    if (!text) {
        out = L"Unknown message";
        if (used) *used = 0;
        return 0;
    }
    for (const wchar_t* p = text; *p; ++p) {
        // One digit is read: "%12" is argument 1 followed by "2". A "%" before anything else is
        // copied as it stands.
        if (*p == L'%' && p[1] >= L'1' && p[1] <= L'0' + QZ_RESULT_MAX_ARGS) {
            int k = p[1] - L'1';
            if (k + 1 > highest) highest = k + 1;
            if (args && k < argc) out += args[k];
            ++p;
            continue;
        }
        out += *p;
    }
    if (used) *used = highest;
    return 1;
}

// With no arguments at all, "Connect failed. %1" first becomes "Connect failed. " and then loses
// its last blank.
Qz_WString Qz_ErrorMsg(UINT code, UINT)
{
    Qz_WString text;
    Qz_MsgView::FormatMsg(code, 0, nullptr, text);
    // Removing a placeholder leaves doubled blanks, or one at an end.
    Qz_WString out;
    for (const wchar_t* p = text.GetString(); *p; ++p)
        if (!(*p == L' ' && (p[1] == L' ' || out.IsEmpty()))) out += *p;
    out.Trim();
    return out;
}
