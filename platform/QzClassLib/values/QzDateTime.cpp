// Qz_DateTime: milliseconds since 1899-12-30, converted to civil fields with
// the proleptic Gregorian calendar.
#include "qz/QzVariant.h"

#include <math.h>
#include <wchar.h>

namespace {
// A moment is kept as one signed millisecond count, and civil fields are worked out from it on
// demand. Split takes the count apart for the getters, the formatters and ToSystemTime. Set is the
// way back: it checks the fields, and FromString, FromSystemTime and FromFileTime all end in it.
// SetVariantTime works on the count directly and does its own range check. The setters answer 1 or
// 0, and a refused value leaves the object as it was. No time zone is stored or applied.
const INT64 kMsPerDay = 86400000LL;
const INT64 kDays1970 = 25569;  // 1970-01-01 counted from 1899-12-30

// Days since 1970-01-01 of a civil date.
INT64 DaysFromCivil(int y, int m, int d)
{
    // Years are counted from March here, so January and February belong to the year before and the
    // leap day comes last.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years: -1 gives era -1, not 0.
    const INT64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = (unsigned)(y - era * 400);
    // March is month 0 and February 11. The 153/5 step yields the days before a month: 31 for
    // April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days. For 1970-01-01 the era is 4 and doe 135080, so 584388 + 135080 -
    // 719468 = 0.
    return era * 146097 + (INT64)doe - 719468;
}

void CivilFromDays(INT64 z, int& y, int& m, int& d)
{
    z += 719468;
    const INT64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = (unsigned)(z - era * 146097);
    // The corrections take out leap days before dividing. Day 1460, the leap day ending the fourth
    // year, becomes 1459 / 365 = 3; uncorrected it would fall into year 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = (int)(doy - (153 * mp + 2) / 5 + 1);
    m = (int)(mp < 10 ? mp + 3 : mp - 9);
    y = (int)(yoe + era * 400 + (m <= 2));
}

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 has a 29 February, 1900 does not.
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return days[m - 1];
}

const INT64 kMinMs = (DaysFromCivil(1, 1, 1) + kDays1970) * kMsPerDay;
// The last millisecond of 9999-12-31, one before year 10000 starts.
const INT64 kMaxMs = (DaysFromCivil(10000, 1, 1) + kDays1970) * kMsPerDay - 1;

// Rounds down for a positive b, where plain division would round towards zero: -1 ms is day -1,
// not day 0.
INT64 FloorDiv(INT64 a, INT64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Reads exactly n digits at p; -1 when they are not all digits.
int Digits(const wchar_t* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        // Stopping at the first non-digit also keeps the read from passing the terminating null.
        if (p[i] < L'0' || p[i] > L'9') return -1;
        v = v * 10 + (p[i] - L'0');
    }
    return v;
}
}  // namespace

struct Qz_DateTime::Fields {
    int year, month, day, hour, minute, second, ms;
};

Qz_DateTime::Qz_DateTime() : m_ms(kDays1970 * kMsPerDay) {}

int Qz_DateTime::Set(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    // The month is tested before DaysInMonth uses it as an array index.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return 0;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999)
        return 0;
    INT64 days = DaysFromCivil(year, month, day) + kDays1970;
    m_ms = days * kMsPerDay + ((hour * 60 + minute) * 60 + second) * 1000LL + millisecond;
    return 1;
}

void Qz_DateTime::Split(Fields& f) const
{
    INT64 days = FloorDiv(m_ms, kMsPerDay);
    // Because days is rounded down, rest is not negative. A count of -1 gives day -1 and 86399999
    // ms, which is 1899-12-29 23:59:59.999.
    INT64 rest = m_ms - days * kMsPerDay;
    CivilFromDays(days - kDays1970, f.year, f.month, f.day);
    f.ms = (int)(rest % 1000);
    rest /= 1000;
    f.second = (int)(rest % 60);
    rest /= 60;
    f.minute = (int)(rest % 60);
    f.hour = (int)(rest / 60);
}

Qz_DateTime Qz_DateTime::GetTickCount()
{
    SYSTEMTIME st;
    // This is the local wall clock, not the time since system start that the Windows function of
    // the same name gives.
    GetLocalTime(&st);
    Qz_DateTime t;
    t.FromSystemTime(st);
    return t;
}

Qz_WString Qz_DateTime::ToString() const
{
    Fields f;
    Split(f);
    Qz_WString s;
    s.Format(L"%04d%02d%02d%02d%02d%02d%03d", f.year, f.month, f.day, f.hour, f.minute, f.second, f.ms);
    return s;
}

namespace {

// The whole-format shortcuts.
const wchar_t* ExpandShortcut(const wchar_t* fmt)
{
    static const struct {
        const wchar_t* name;
        const wchar_t* format;
    } kShortcuts[] = {{L"d", L"yyyy-MM-dd"}, {L"t", L"HH:mm"}, {L"T", L"HH:mm:ss"},
                      {L"g", L"yyyy-MM-dd HH:mm"}, {L"G", L"yyyy-MM-dd HH:mm:ss"}};
    // Only a format that is the shortcut and nothing else matches: "d" gives the full date, but
    // the d in "d/M" is the day number.
    for (const auto& s : kShortcuts)
        if (wcscmp(fmt, s.name) == 0) return s.format;
    return fmt;
}

// The number of characters of the token at p (longest first), 0 for none.
int TokenLength(const wchar_t* p)
{
    // The order matters: with "M" ahead of "MM", a two-letter month would be read as two single
    // ones.
    static const wchar_t* const kTokens[] = {L"yyyy", L"fff", L"yy", L"MM", L"dd", L"HH", L"hh", L"mm", L"ss",
                                             L"tt", L"M", L"d", L"H", L"h", L"m", L"s"};
    for (const wchar_t* t : kTokens) {
        size_t n = wcslen(t);
        if (wcsncmp(p, t, n) == 0) return (int)n;
    }
    return 0;
}

}  // namespace

Qz_WString Qz_DateTime::ToString(const wchar_t* fmt) const
{
    if (!fmt || !*fmt) return ToString();
    Fields f;
    Split(f);
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour12 = f.hour % 12 ? f.hour % 12 : 12;
    Qz_WString out, piece;
    for (const wchar_t* p = ExpandShortcut(fmt); *p;) {
        if (*p == L'\'') {  // quoted text is literal; the quotes are dropped
            const wchar_t* end = wcschr(p + 1, L'\'');
            int n = end ? (int)(end - p - 1) : (int)wcslen(p + 1);
            out.Append(p + 1, n);
            // Skips the text and its quotes. With no closing quote the rest of the format is
            // literal, and adding 1 for it would step past the terminating null.
            p += n + 1 + (end ? 1 : 0);
            continue;
        }
        int n = TokenLength(p);
        if (!n) {
            out.Append(*p++);
            continue;
        }
        switch (p[0]) {
        case L'y': n == 4 ? piece.Format(L"%04d", f.year) : piece.Format(L"%02d", f.year % 100); break;
        case L'M': piece.Format(n == 2 ? L"%02d" : L"%d", f.month); break;
        case L'd': piece.Format(n == 2 ? L"%02d" : L"%d", f.day); break;
        case L'H': piece.Format(n == 2 ? L"%02d" : L"%d", f.hour); break;
        case L'h': piece.Format(n == 2 ? L"%02d" : L"%d", hour12); break;
        case L'm': piece.Format(n == 2 ? L"%02d" : L"%d", f.minute); break;
        case L's': piece.Format(n == 2 ? L"%02d" : L"%d", f.second); break;
        case L'f': piece.Format(L"%03d", f.ms); break;
        default: piece = f.hour < 12 ? L"AM" : L"PM"; break;  // tt
        }
        out += piece;
        p += n;
    }
    return out;
}

Qz_WString Qz_DateTime::ToValueString() const
{
    Fields f;
    Split(f);
    Qz_WString s;
    if (f.ms)
        s.Format(L"%04d-%02d-%02d %02d:%02d:%02d.%03d", f.year, f.month, f.day, f.hour, f.minute, f.second, f.ms);
    else
        s.Format(L"%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
    return s;
}

int Qz_DateTime::FromString(const wchar_t* text)
{
    if (!text) return 0;
    // The text between its leading and trailing blanks, read where it lies.
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
    const wchar_t* p = text;
    int len = (int)wcslen(text);
    while (len > 0 && blank(p[len - 1])) --len;
    while (len > 0 && blank(*p)) ++p, --len;
    int y, mo, d, h = 0, mi = 0, s = 0, ms = 0;
    int pos;
    // The length test comes first so that p[4] and p[7] lie inside the text. Both separators must
    // be the same, so 2024-01/05 is refused.
    if (len >= 10 && (p[4] == L'-' || p[4] == L'/') && p[7] == p[4]) {
        y = Digits(p, 4);
        mo = Digits(p + 5, 2);
        d = Digits(p + 8, 2);
        pos = 10;
    } else if (len >= 8 && Digits(p, 8) >= 0) {
        y = Digits(p, 4);
        mo = Digits(p + 4, 2);
        d = Digits(p + 6, 2);
        pos = 8;
        if (len >= 14 && Digits(p + 8, 6) >= 0) {
            // yyyyMMddHHmmss, optionally with fff (the 17-digit form).
            h = Digits(p + 8, 2);
            mi = Digits(p + 10, 2);
            s = Digits(p + 12, 2);
            pos = 14;
            if (len == 17 && Digits(p + 14, 3) >= 0) {
                ms = Digits(p + 14, 3);
                pos = 17;
            }
            // After 14 digits only a full three-digit fraction may follow; 15 or 16 characters are
            // refused.
            if (pos != len) return 0;
            Qz_DateTime v;
            if (!v.Set(y, mo, d, h, mi, s, ms)) return 0;
            *this = v;
            return 1;
        }
    } else {
        return 0;
    }
    if (y < 0 || mo < 0 || d < 0) return 0;
    if (pos < len) {
        if (p[pos] != L' ' && p[pos] != L'T') return 0;
        ++pos;
        while (pos < len && p[pos] == L' ') ++pos;
        // Hours and minutes are required once a separator follows the date, so at least the five
        // characters of HH:mm must remain.
        if (len - pos < 5 || p[pos + 2] != L':') return 0;
        h = Digits(p + pos, 2);
        mi = Digits(p + pos + 3, 2);
        pos += 5;
        if (pos < len && p[pos] == L':') {
            if (len - pos < 3) return 0;
            s = Digits(p + pos + 1, 2);
            pos += 3;
            if (pos < len && p[pos] == L'.') {
                int n = 0;
                ms = 0;
                // Digits after the third are read but dropped, so .1239 gives 123.
                for (++pos; pos < len && p[pos] >= L'0' && p[pos] <= L'9'; ++pos, ++n)
                    if (n < 3) ms = ms * 10 + (p[pos] - L'0');
                if (n == 0) return 0;
                // Scales a short fraction to milliseconds: .5 becomes 500.
                for (; n < 3; ++n) ms *= 10;
            }
        }
        // Anything left over, such as a zone suffix, makes the whole text fail.
        if (pos != len || h < 0 || mi < 0 || s < 0) return 0;
    }
    Qz_DateTime v;
    // Set makes the calendar check: 2023-02-29 has the right form but is refused here.
    if (!v.Set(y, mo, d, h, mi, s, ms)) return 0;
    *this = v;
    return 1;
}

DATE Qz_DateTime::GetVariantTime() const
{
    // Before 1899-12-30 the OLE date counts the days down and the time of
    // day up: -1.25 is 1899-12-29 06:00.
    INT64 days = FloorDiv(m_ms, kMsPerDay);
    double frac = (double)(m_ms - days * kMsPerDay) / (double)kMsPerDay;
    return days >= 0 ? (double)days + frac : (double)days - frac;
}

int Qz_DateTime::SetVariantTime(DATE d)
{
    // NaN is the one value that does not equal itself.
    if (!(d == d)) return 0;
    // Cutting towards zero and taking the fraction without its sign mirrors GetVariantTime. For
    // -1.25, whole is -1 and frac 0.25, giving -86400000 + 21600000 = -64800000 ms. It also makes
    // -0.5 and 0.5 the same moment.
    double whole = d >= 0 ? floor(d) : ceil(d);
    double frac = fabs(d - whole);
    INT64 ms = (INT64)whole * kMsPerDay + (INT64)llround(frac * (double)kMsPerDay);
    if (ms < kMinMs || ms > kMaxMs) return 0;
    m_ms = ms;
    return 1;
}

int Qz_DateTime::ToSystemTime(SYSTEMTIME* out) const
{
    if (!out) return 0;
    Fields f;
    Split(f);
    out->wYear = (WORD)f.year;
    out->wMonth = (WORD)f.month;
    out->wDay = (WORD)f.day;
    out->wHour = (WORD)f.hour;
    out->wMinute = (WORD)f.minute;
    out->wSecond = (WORD)f.second;
    out->wMilliseconds = (WORD)f.ms;
    // 1970-01-01 was a Thursday.
    INT64 days = FloorDiv(m_ms, kMsPerDay) - kDays1970;
    // The remainder is negative before 1970, hence the added 7. Sunday is 0 and Thursday 4, so day
    // -1 gives (-1 + 7 + 4) % 7 = 3, Wednesday.
    out->wDayOfWeek = (WORD)(((days % 7) + 7 + 4) % 7);
    return 1;
}

int Qz_DateTime::FromSystemTime(const SYSTEMTIME& st)
{
    // wDayOfWeek is ignored; the day follows from the date.
    return Set(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
}

int Qz_DateTime::ToFileTime(FILETIME* out) const
{
    SYSTEMTIME st;
    // A FILETIME counts from 1601, so an earlier date fails in the Windows call and answers 0.
    return out && ToSystemTime(&st) && SystemTimeToFileTime(&st, out) ? 1 : 0;
}

int Qz_DateTime::FromFileTime(const FILETIME& ft)
{
    SYSTEMTIME st;
    // FILETIME counts in 100 ns units; what is finer than a millisecond is lost in the SYSTEMTIME.
    return FileTimeToSystemTime(&ft, &st) ? FromSystemTime(st) : 0;
}

// These getters each run the full Split for one field.
int Qz_DateTime::GetYear() const { Fields f; Split(f); return f.year; }
int Qz_DateTime::GetMonth() const { Fields f; Split(f); return f.month; }
int Qz_DateTime::GetDay() const { Fields f; Split(f); return f.day; }
int Qz_DateTime::GetHour() const { Fields f; Split(f); return f.hour; }
int Qz_DateTime::GetMinute() const { Fields f; Split(f); return f.minute; }
int Qz_DateTime::GetSecond() const { Fields f; Split(f); return f.second; }
int Qz_DateTime::GetMillisecond() const { Fields f; Split(f); return f.ms; }
