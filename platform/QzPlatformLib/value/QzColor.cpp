// The extended colour value: reading and writing its texts, resolving it to
// an RGB value.
#include "qz/QzPlatform.h"
#include "qz/QzValue.h"

#include "QzColorTable.h"
#include "QzValueText.h"

namespace {
// Converts between a colour's text and a DWORD whose top byte tells its kind: zero for plain RGB,
// or the mark of a system or user colour with its index below, while QZ_COLOR_DEFAULT stands
// apart. GetColorValue tries the Read functions in turn, which write their result only on success.
// GetRGBColorValue goes the other way, and GetRGBColor replaces system and user indexes by actual
// colours.
int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// "#" and exactly six hex digits, red first.
bool ReadHex(const Qz_WString& t, DWORD& out)
{
    if (t.GetLength() != 7 || t.GetAt(0) != L'#') return false;
    DWORD v = 0;
    for (int i = 1; i < 7; ++i) {
        int d = HexDigit(t.GetAt(i));
        if (d < 0) return false;
        v = (v << 4) | (DWORD)d;
    }
    // The text has red first, but a COLORREF keeps red in the lowest byte: "#FF8000" is read as
    // 0xFF8000 and stored as 0x000080FF.
    out = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    return true;
}

// An optional sign and decimal digits, nothing else; the value must fit 32
// bits (signed or unsigned).
bool ReadInteger(const wchar_t* p, DWORD& out)
{
    long long v = 0;
    // QzReadDecimal already limits the magnitude to 0xFFFFFFFF, so only the lower bound is left to
    // test. Numbers are stored as they stand: "255" is 0x000000FF, pure red.
    if (!QzReadDecimal(p, v) || v < -0x80000000LL)
        return false;
    out = (DWORD)v;
    return true;
}

// Decimal digits only, as a number 0..63; -1 otherwise.
int UserIndex(const wchar_t* p)
{
    if (!*p) return -1;
    int n = 0;
    for (; *p; ++p) {
        // Testing n before the multiplication keeps it at 639 or less, so a long row of digits
        // cannot overflow.
        if (*p < L'0' || *p > L'9' || n > 63) return -1;
        n = n * 10 + (*p - L'0');
    }
    return n <= 63 ? n : -1;
}

bool ReadUser(const wchar_t* t, DWORD& out)
{
    int n = -1;
    // "User Color 5" and "user5" both give index 5. The longer prefix goes first, since the
    // shorter one would leave " Color 5", which is no number.
    if (qz_strnicmpW(t, L"User Color ", 11) == 0) n = UserIndex(t + 11);
    else if (qz_strnicmpW(t, L"user", 4) == 0) n = UserIndex(t + 4);
    if (n < 0) return false;
    out = QZ_COLOR_USER + (DWORD)n;
    return true;
}

bool ReadSystem(const wchar_t* t, DWORD& out)
{
    for (int n = 0; n < 31; ++n) {
        const wchar_t* name = QzGetSysColorName(n);
        if (name && qz_stricmp2W(t, name) == 0) {
            out = QZ_COLOR_SYSTEM + (DWORD)n;
            return true;
        }
    }
    int count = 0;
    const QzColorRow* aliases = QzSysColorAliases(&count);
    for (int i = 0; i < count; ++i) {
        if (qz_stricmp2W(t, aliases[i].name) == 0) {
            out = QZ_COLOR_SYSTEM + aliases[i].value;
            return true;
        }
    }
    return false;
}

bool ReadWeb(const wchar_t* t, DWORD& out)
{
    int count = 0;
    const QzColorRow* rows = QzWebColorRows(&count);
    for (int i = 0; i < count; ++i) {
        if (qz_stricmp2W(t, rows[i].name) == 0) {
            out = rows[i].value;
            return true;
        }
    }
    return false;
}
}  // namespace


// Serves to list the web colours: count i up from 0 until null comes back. rgb may be null.
const wchar_t* QzGetWebColor(int i, DWORD* rgb)
{
    int count = 0;
    const QzColorRow* rows = QzWebColorRows(&count);
    if (i < 0 || i >= count) return nullptr;
    if (rgb) *rgb = rows[i].value;
    return rows[i].name;
}

// Null, blank and unreadable texts give QZ_COLOR_DEFAULT. System names are tried before web names,
// so a name found in both tables means the system colour.
DWORD GetColorValue(const wchar_t* text, int resolve, Qz_PlatformGlobal* global)
{
    Qz_WString t(text ? text : L"");
    t.Trim();
    DWORD v = QZ_COLOR_DEFAULT;
    if (t.IsEmpty() || t.Left(2) == L"-1" || qz_stricmp2W(t, L"default") == 0) v = QZ_COLOR_DEFAULT;
    else if (ReadHex(t, v) || ReadInteger(t, v) || ReadSystem(t, v) || ReadUser(t, v) || ReadWeb(t, v)) {}
    else v = QZ_COLOR_DEFAULT;
    return resolve ? GetRGBColor(v, global) : v;
}

Qz_WString GetRGBColorValue(DWORD value)
{
    Qz_WString s;
    DWORD top = value & 0xFF000000;
    DWORD n = value & 0x00FFFFFF;
    if (value == QZ_COLOR_DEFAULT) {
        s = L"-1";
    } else if (top == QZ_COLOR_SYSTEM && QzGetSysColorName((int)n)) {
        s = QzGetSysColorName((int)n);
    } else if (top == QZ_COLOR_USER && n <= 63) {
        s.Format(L"User Color %d", (int)n);
    } else if (top != 0) {
        // No name reads back as this value: its number does.
        s.Format(L"%u", (unsigned)value);
    } else {
        int count = 0;
        const QzColorRow* rows = QzWebColorRows(&count);
        // The first row with this value wins, so the table's order decides between names that
        // share a colour.
        for (int i = 0; i < count; ++i)
            if (rows[i].value == value) return Qz_WString(rows[i].name);
        s.Format(L"#%02X%02X%02X", GetRValue(value), GetGValue(value), GetBValue(value));
    }
    return s;
}

// The default colour stays QZ_COLOR_DEFAULT, and so does a user colour without global; a caller
// must check for it before painting with the result.
DWORD GetRGBColor(DWORD value, Qz_PlatformGlobal* global)
{
    if (value == QZ_COLOR_DEFAULT) return QZ_COLOR_DEFAULT;
    DWORD top = value & 0xFF000000;
    if (top == QZ_COLOR_SYSTEM) return GetSysColor((int)(value & 0x00FFFFFF));
    if (top == QZ_COLOR_USER) return global ? global->GetUserColor((int)(value & 0xFF)) : QZ_COLOR_DEFAULT;
    return value & 0x00FFFFFF;
}
