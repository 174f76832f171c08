// Variants and dates: conversions between the types, the type names of the
// constant grids, and the date texts.
#include <gtest/gtest.h>

#include <string>

#include <qz/QzClassLib.h>

namespace {
std::wstring W(const Qz_WString& s) { return s.GetString(); }

// Builds a variant of the given type from a text. Object and binary ignore the text: the object is
// just some non-null address that must not be followed after the return, and the binary value is
// the four bytes "AB 7". QZ_VT_EMPTY falls to the default and stays as constructed.
Qz_Variant Make(int type, const wchar_t* text)
{
    Qz_Variant v;
    switch (type) {
    case QZ_VT_NULL: v.SetNull(); break;
    case QZ_VT_INT: v.SetInt(_wtoi(text)); break;
    case QZ_VT_DOUBLE: v.SetDouble(_wtof(text)); break;
    case QZ_VT_CURRENCY: v.SetCurrency(_wtof(text)); break;
    case QZ_VT_DATE: {
        Qz_DateTime t;
        // The result is not checked: a text that does not read leaves the date at its default,
        // 1970-01-01.
        t.FromString(text);
        v.SetDate(t);
        break;
    }
    case QZ_VT_STRING: v.SetStr(text); break;
    case QZ_VT_OBJECT: v.SetObject(&v); break;
    case QZ_VT_BINARY: v.SetBinary(Qz_Buffer("AB 7", 4)); break;
    default: break;
    }
    return v;
}
}  // namespace

// Each row gives one value in its text, integer and double forms. 123456789012 does not fit an int
// and stops at 0x7FFFFFFF. The text -3.5e2x is -3 as an integer, which ends at the point, but -350
// as a double. A date is 0 as an integer although its double is the OLE date; 1899-12-29 06:00 is
// -1.25, because days count back from 1899-12-30 while the fraction still counts forward from
// midnight.
TEST(Variant, ConversionsAndTypeNames)
{
    struct Case {
        int type;
        const wchar_t* in;
        const wchar_t* text;
        int integer;
        double dbl;
        const wchar_t* typeName;
    } cases[] = {
        {QZ_VT_EMPTY, L"", L"", 0, 0, L"STRING"},
        {QZ_VT_NULL, L"", L"", 0, 0, L"STRING"},
        {QZ_VT_INT, L"-42", L"-42", -42, -42, L"INTEGER"},
        {QZ_VT_DOUBLE, L"1.5", L"1.5", 1, 1.5, L"DECIMAL"},
        {QZ_VT_DOUBLE, L"-2.75", L"-2.75", -2, -2.75, L"DECIMAL"},       // truncated toward 0
        {QZ_VT_DOUBLE, L"0.1", L"0.1", 0, 0.1, L"DECIMAL"},              // 15 digits, no noise
        {QZ_VT_DOUBLE, L"123456789012", L"123456789012", 0x7FFFFFFF, 123456789012.0, L"DECIMAL"},
        {QZ_VT_CURRENCY, L"12.3400", L"12.34", 12, 12.34, L"CURRENCY"},
        {QZ_VT_CURRENCY, L"-0.0001", L"-0.0001", 0, -0.0001, L"CURRENCY"},
        {QZ_VT_CURRENCY, L"7", L"7", 7, 7, L"CURRENCY"},
        {QZ_VT_DATE, L"2024-02-29 13:05:09", L"2024-02-29 13:05:09", 0, 45351.54524305555, L"DATE"},
        {QZ_VT_DATE, L"1899-12-29 06:00", L"1899-12-29 06:00:00", 0, -1.25, L"DATE"},
        {QZ_VT_DATE, L"2001-01-02T03:04:05.060", L"2001-01-02 03:04:05.060", 0, 36893.12783634259, L"DATE"},
        {QZ_VT_STRING, L"  12abc", L"  12abc", 12, 12, L"STRING"},
        {QZ_VT_STRING, L"-3.5e2x", L"-3.5e2x", -3, -350, L"STRING"},
        {QZ_VT_STRING, L"abc", L"abc", 0, 0, L"STRING"},
        {QZ_VT_OBJECT, L"", L"", 0, 0, L"OBJECT"},
        {QZ_VT_BINARY, L"", L"AB 7", 0, 0, L"BLOB"},
    };
    for (const Case& c : cases) {
        Qz_Variant v = Make(c.type, c.in);
        // Copying wide characters one by one into a narrow string works here because the table's
        // inputs are plain ASCII.
        SCOPED_TRACE(testing::Message() << "type " << c.type << " in " << std::string(c.in, c.in + wcslen(c.in)));
        EXPECT_EQ(v.GetType(), c.type);
        EXPECT_EQ(W(v.ToString()), c.text);
        EXPECT_EQ(v.ToInteger(), c.integer);
        // A millisecond is about 1.16e-8 of a day, so this tolerance still notices a date that is
        // off by one.
        EXPECT_NEAR(v.ToDouble(), c.dbl, 1e-9);
        EXPECT_STREQ(v.GetTypeString(), c.typeName);
    }
}

// An integer's text is its "%d" text at every length and both ends of the
// range.
TEST(Variant, CurrencyTextsKeepTheirInnerZeros)
{
    // Four decimals are kept and only zeros at the end of the fraction go: 100.0102 keeps its
    // inner zeros and -900 its whole ones. -0.5 needs its sign although its whole part is 0.
    const struct {
        double value;
        const wchar_t* text;
    } cases[] = {
        {0.05, L"0.05"}, {-0.5, L"-0.5"}, {100.0102, L"100.0102"}, {-900, L"-900"}, {0.0003, L"0.0003"}, {0, L"0"},
    };
    for (const auto& c : cases) {
        Qz_Variant v;
        v.SetCurrency(c.value);
        EXPECT_EQ(W(v.ToString()), std::wstring(c.text)) << c.value;
    }
}

TEST(Variant, IntegerTextsAreTheirDecimalTexts)
{
    // The smallest int is written as a difference because 2147483648 is no int literal. It has no
    // positive counterpart, so a conversion that simply negates the value would overflow.
    const int values[] = {0, 1, -1, 7, 9, 10, -10, 99, 100, 12345, -67890, 999999999, 1000000000, -1000000000,
                          2147483647, -2147483647, (-2147483647 - 1)};
    for (int n : values) {
        Qz_Variant v;
        v.SetInt(n);
        Qz_WString expected;
        expected.Format(L"%d", n);
        EXPECT_EQ(W(v.ToString()), W(expected)) << n;
        // W reads up to the first zero character, so a wrong stored length would pass the line
        // above; this one catches it.
        EXPECT_EQ(v.ToString().GetLength(), (int)wcslen(expected.GetString())) << n;
    }
}

// Type names are read without regard to case, INT and NUMBER are further names for INTEGER, and an
// unknown name such as GUID gives a string. [null] in either case empties the value and counts as
// success, while an unreadable date empties it and answers 0.
TEST(Variant, SetTypedIsTheInverseOfTheTypeNames)
{
    struct Case {
        const wchar_t* typeName;
        const wchar_t* text;
        int type;
        const wchar_t* back;
        int ok;
    } cases[] = {
        {L"STRING", L" a b ", QZ_VT_STRING, L" a b ", 1},
        {L"integer", L"17", QZ_VT_INT, L"17", 1},
        {L"INT", L"-5", QZ_VT_INT, L"-5", 1},
        {L"NUMBER", L"8x", QZ_VT_INT, L"8", 1},
        {L"DECIMAL", L"2.50", QZ_VT_DOUBLE, L"2.5", 1},
        {L"DOUBLE", L"-1e3", QZ_VT_DOUBLE, L"-1000", 1},
        {L"CURRENCY", L"3.14159", QZ_VT_CURRENCY, L"3.1416", 1},
        {L"DATE", L"20240102", QZ_VT_DATE, L"2024-01-02 00:00:00", 1},
        {L"DATE", L"2024/01/02 10:20", QZ_VT_DATE, L"2024-01-02 10:20:00", 1},
        {L"DATE", L"20240102102030", QZ_VT_DATE, L"2024-01-02 10:20:30", 1},
        {L"DATE", L"2023-02-29", QZ_VT_EMPTY, L"", 0},
        {L"DATE", L"yesterday", QZ_VT_EMPTY, L"", 0},
        {L"BLOB", L"xyz", QZ_VT_BINARY, L"xyz", 1},
        {L"BINARY", L"", QZ_VT_BINARY, L"", 1},
        {L"INTEGER", L"[null]", QZ_VT_EMPTY, L"", 1},
        {L"STRING", L"[NULL]", QZ_VT_EMPTY, L"", 1},
        {L"GUID", L"{1}", QZ_VT_STRING, L"{1}", 1},
    };
    for (const Case& c : cases) {
        Qz_Variant v;
        // Starts from a value no row expects, so one left standing after a failed or empty set
        // would show.
        v.SetInt(99);
        EXPECT_EQ(v.SetTyped(c.typeName, c.text), c.ok) << std::wstring(c.typeName) << L" " << c.text;
        EXPECT_EQ(v.GetType(), c.type) << std::wstring(c.typeName) << L" " << c.text;
        EXPECT_EQ(W(v.ToString()), c.back);
        // Type name and text together must rebuild the value. Empty is left out because its type
        // name is STRING, which would give an empty string back, and that does not equal an empty
        // variant.
        if (c.type != QZ_VT_EMPTY) {
            Qz_Variant again;
            again.SetTyped(v.GetTypeString(), v.ToString());
            EXPECT_TRUE(again == v) << std::wstring(c.typeName) << L" " << c.text;
        }
    }
}

TEST(Variant, EqualityCopiesAndBuffers)
{
    Qz_Variant empty, null, a(L"Abc"), b(L"abc"), one(1), oneD(1.0);
    null.SetNull();
    // Empty and null count as equal, but otherwise the type matters: the integer 1 differs from
    // the double 1.0, and an empty text is not an empty value.
    EXPECT_TRUE(empty == null);
    EXPECT_FALSE(a == b);  // texts compare with case
    EXPECT_FALSE(one == oneD);
    EXPECT_FALSE(empty == Qz_Variant(L""));

    Qz_Variant copy(a);
    copy.SetStr(L"changed");
    EXPECT_EQ(W(a.ToString()), L"Abc");

    // Built from the pointer alone, the string ends at the first zero, so this needs a zero byte
    // behind the text.
    EXPECT_EQ(std::string(Qz_Variant(L"hi").ToBuffer().GetData()), "hi");
    Qz_Buffer raw("\x01\x02", 2);
    Qz_Variant bin;
    bin.SetBinary(raw);
    EXPECT_TRUE(bin.ToBuffer() == raw);
    EXPECT_EQ(Qz_Variant(L"2020-05-06").ToDateTime().GetDay(), 6);
    // The fraction .5 is half a day, hence hour 12.
    EXPECT_EQ(Qz_Variant(2.5).ToDateTime().GetHour(), 12);  // a number is an OLE date

    int target = 0;
    Qz_Variant obj;
    obj.SetObject(&target);
    EXPECT_EQ(obj.GetObjectPtr(), &target);
    EXPECT_EQ(obj.ToInteger(), 0);  // a pointer never becomes a number
    EXPECT_EQ(Qz_Variant(L"a").GetObjectPtr(), nullptr);
}

// A value set over any other holds only what it was set to: the text or
// the bytes of the value before are dropped (also when the new text is the
// value's own), and a text set over bytes reads as that text.
TEST(Variant, SettingAValueOverAnotherKeepsOnlyTheNewOne)
{
    const int before[] = {QZ_VT_EMPTY, QZ_VT_INT, QZ_VT_STRING, QZ_VT_BINARY, QZ_VT_DATE};
    for (int type : before) {
        SCOPED_TRACE(type);
        Qz_Variant v = Make(type, L"2026-01-02");
        Qz_WString own(L"own text");
        v.SetStr(own);
        EXPECT_EQ(v.GetType(), QZ_VT_STRING);
        EXPECT_EQ(W(v.ToString()), L"own text");
        EXPECT_EQ(std::string(v.ToBuffer().GetData(), v.ToBuffer().GetLength()), "own text");
        // The argument may refer to the storage being replaced, so SetStr must not drop the old
        // text before it has taken the new one.
        v.SetStr(v.GetStr());  // its own text
        EXPECT_EQ(W(v.GetStr()), L"own text");
        own.SetAt(0, L'O');  // the value holds its text, not the string's
        EXPECT_EQ(W(v.GetStr()), L"own text");

        // Assigning over the string puts the earlier type back for the second half of the round.
        v = Make(type, L"2026-01-02");
        v.SetInt(5);
        // GetStr shows just a stored text and is empty for a number; ToString converts.
        EXPECT_EQ(W(v.GetStr()), L"");
        EXPECT_EQ(W(v.ToString()), L"5");
        EXPECT_EQ(v.ToBuffer().GetLength(), 1);  // the text "5"
        v.SetEmpty();
        EXPECT_TRUE(v.IsEmpty());
        EXPECT_EQ(W(v.ToString()), L"");
        EXPECT_TRUE(v == Qz_Variant());
    }
}

// A date text reads the same with blanks around it, whatever its form.
TEST(DateTime, TextsReadBetweenTheirBlanks)
{
    // A date alone means midnight, but a time needs at least hours and minutes, so "03" fails. The
    // digits after the point are a fraction: .5 is 500 milliseconds, not 5.
    const struct {
        const wchar_t* text;
        int ok;
        const wchar_t* value;  // ToValueString when read
    } cases[] = {
        {L" 2026-01-02 03:04:05 ", 1, L"2026-01-02 03:04:05"},
        {L"\t20260102\r\n", 1, L"2026-01-02 00:00:00"},
        {L"2026-01-02   03:04", 1, L"2026-01-02 03:04:00"},
        {L"2026-01-02 ", 1, L"2026-01-02 00:00:00"},
        {L"2026/01/02T03:04:05.5", 1, L"2026-01-02 03:04:05.500"},
        {L"  20260102030405123 ", 1, L"2026-01-02 03:04:05.123"},
        {L"2026-01-02 03:04:05x", 0, nullptr},
        {L"2026-01-02 03", 0, nullptr},
        {L"2026-01-02 ::", 0, nullptr},
        {L"   ", 0, nullptr},
        {L"", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Qz_DateTime t;
        // A date found in no row, so the check below can tell that a failed read left the value
        // untouched.
        t.Set(1999, 9, 9);
        EXPECT_EQ(t.FromString(c.text), c.ok);
        EXPECT_EQ(W(t.ToValueString()), c.ok ? c.value : L"1999-09-09 00:00:00");
    }
}

TEST(DateTime, DefaultTextsAndConversions)
{
    Qz_DateTime t;
    EXPECT_EQ(W(t.ToString()), L"19700101000000000");
    // 1970-01-01 lies 25569 days after the OLE day zero, 1899-12-30.
    EXPECT_EQ(t.GetVariantTime(), 25569.0);

    ASSERT_EQ(t.Set(2026, 12, 31, 23, 59, 58, 7), 1);
    EXPECT_EQ(W(t.ToString()), L"20261231235958007");
    Qz_DateTime back;
    ASSERT_EQ(back.FromString(t.ToString()), 1);
    EXPECT_TRUE(back == t);

    SYSTEMTIME st;
    ASSERT_EQ(t.ToSystemTime(&st), 1);
    // SYSTEMTIME counts the days of the week from Sunday as 0.
    EXPECT_EQ(st.wDayOfWeek, 4);  // a Thursday
    FILETIME ft;
    ASSERT_EQ(t.ToFileTime(&ft), 1);
    Qz_DateTime fromFt;
    ASSERT_EQ(fromFt.FromFileTime(ft), 1);
    EXPECT_TRUE(fromFt == t);

    Qz_DateTime viaOle;
    // Near 46387, the day number here, a double resolves about 7e-12 of a day. The 7 milliseconds
    // survive, provided the way back rounds to the nearest one instead of cutting off.
    ASSERT_EQ(viaOle.SetVariantTime(t.GetVariantTime()), 1);
    EXPECT_TRUE(viaOle == t);

    // Bad fields leave the value as it was.
    EXPECT_EQ(t.Set(2026, 2, 30), 0);
    EXPECT_EQ(t.FromString(L"2026-13-01"), 0);
    EXPECT_EQ(t.FromString(L"2026-01-01 25:00"), 0);
    EXPECT_EQ(t.FromString(L"2026-01-01 10:00 junk"), 0);
    EXPECT_EQ(t.GetYear(), 2026);
    // The year would look right even after a partly applied text, since the rejected ones are of
    // 2026 too. The milliseconds would have become 0.
    EXPECT_EQ(t.GetMillisecond(), 7);

    // The tick text grows with the clock and has 17 digits.
    Qz_WString a = Qz_DateTime::GetTickCount().ToString();
    Sleep(5);
    Qz_WString b = Qz_DateTime::GetTickCount().ToString();
    EXPECT_EQ(a.GetLength(), 17);
    // This compares texts, not times; with 17 digits in both, their order is the order in time.
    EXPECT_TRUE(a < b);
}

// Add answers the index of the new item and stores a copy, so changing v later does not reach the
// list. GetItem points at the item inside the list, so a change through it stays there, and it
// answers null for an index outside. A copied list has its own items and outlives RemoveAll on the
// first.
TEST(VariantList, HoldsIndependentCopies)
{
    Qz_VariantList list;
    Qz_Variant v(L"x");
    EXPECT_EQ(list.Add(v), 0);
    EXPECT_EQ(list.Add(Qz_Variant(3)), 1);
    v.SetStr(L"y");
    ASSERT_NE(list.GetItem(0), nullptr);
    EXPECT_EQ(W(list.GetItem(0)->ToString()), L"x");
    EXPECT_EQ(list.GetItem(1)->ToInteger(), 3);
    EXPECT_EQ(list.GetItem(2), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    Qz_VariantList copy(list);
    copy.GetItem(0)->SetInt(5);
    EXPECT_EQ(W(list.GetItem(0)->ToString()), L"x");
    list.RemoveAll();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(copy.Count(), 2);
}
