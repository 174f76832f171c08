// Display forms as one table: masks, number and exponent forms of texts, and
// date formats.
#include <gtest/gtest.h>

#include <string>

#include "qzclass_test_util.h"

namespace {

enum Kind { kMask, kNumber, kExponent, kDate };

// value: the text masked, the number, or the date and time; arg: the mask,
// "decimals,group", the digits or the date format.
std::wstring Apply(Kind kind, const wchar_t* value, const wchar_t* arg)
{
    Qz_WString out;
    Qz_WString a(arg);
    switch (kind) {
    case kMask: out.MaskStr(value, arg); break;
    case kNumber: {
        int comma = a.Find(L',');
        out.NumFormat(Qz_WString(value).ToDouble(), a.Left(comma).ToInteger(), a.Mid(comma + 1).ToInteger());
        break;
    }
    case kExponent: out.ExponentFormat(Qz_WString(value).ToDouble(), a.ToInteger()); break;
    case kDate: {
        Qz_DateTime d;
        if (!d.FromString(value)) return L"(no date)";
        out = d.ToString(arg);
        break;
    }
    }
    return std::wstring(out.GetString(), (size_t)out.GetLength());
}

}  // namespace

TEST(ValueFormat, MasksNumbersExponentsAndDates)
{
    const wchar_t* when = L"2026-03-07 14:05:09.045";
    const struct {
        Kind kind;
        const wchar_t* value;
        const wchar_t* arg;
        const wchar_t* want;
    } cases[] = {
        {kMask, L"01012345678", L"###-####-####", L"010-1234-5678"},
        {kMask, L"AB12cd", L"AA-99-aa", L"AB-12-cd"},
        {kMask, L"1a2b", L"XX.XX", L"1a.2b"},
        {kMask, L"123", L"#\\##", L"1#2"},          // an escaped place is a literal
        {kMask, L"12", L"##/##", L"12"},            // the fill stops when the value runs out
        {kMask, L"(02) 555", L"99-999", L"02-555"},  // value characters that fit no place are skipped
        {kMask, L"\xD55C\xAE00\x31", L"a a 9", L"\xD55C \xAE00 1"},
        {kNumber, L"1234567.891", L"2,1", L"1,234,567.89"},
        {kNumber, L"1234567.891", L"2,0", L"1234567.89"},
        {kNumber, L"-1234.5", L"0,1", L"-1,235"},
        {kNumber, L"999.999", L"2,1", L"1,000.00"},
        {kNumber, L"1234.5678", L"-1,0", L"1234.5678"},  // as many decimals as needed
        {kNumber, L"-123456", L"-1,1", L"-123,456"},
        {kNumber, L"100", L"20,0", L"100.000000000000000"},  // at most 15 decimals
        {kExponent, L"12345.678", L"3", L"1.235E+04"},
        {kExponent, L"-0.00012", L"1", L"-1.2E-04"},
        {kExponent, L"0", L"2", L"0.00E+00"},
        {kDate, when, L"yyyy-MM-dd HH:mm:ss.fff", L"2026-03-07 14:05:09.045"},
        {kDate, when, L"yy/M/d h:m:s tt", L"26/3/7 2:5:9 PM"},
        {kDate, L"2026-03-07 00:30", L"hh:mm tt", L"12:30 AM"},
        {kDate, L"2026-03-07 12:00", L"h tt", L"12 PM"},
        {kDate, when, L"dd.MM.yyyy", L"07.03.2026"},
        {kDate, when, L"'Day' d 'of' MMMM", L"Day 7 of 0303"},
        {kDate, when, L"'unclosed", L"unclosed"},
        {kDate, when, L"d", L"2026-03-07"},
        {kDate, when, L"t", L"14:05"},
        {kDate, when, L"T", L"14:05:09"},
        {kDate, when, L"g", L"2026-03-07 14:05"},
        {kDate, when, L"G", L"2026-03-07 14:05:09"},
        {kDate, when, L"d/M", L"7/3"},  // a shortcut only as the whole format
        {kDate, when, L"", L"20260307140509045"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Apply(c.kind, c.value, c.arg), c.want) << c.kind << " " << c.value << " " << c.arg;
}
