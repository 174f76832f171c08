// The dataset's CSV text: exact forms, and tables written for Python's csv
// module, which must read them back field for field (csv_peer_check.py).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qzclass_test_util.h"

namespace {

typedef std::vector<std::vector<std::wstring>> Table;  // the first row holds the column ids

Qz_Dataset MakeDataset(const Table& t, UINT cp)
{
    Qz_Dataset ds(cp);
    for (const std::wstring& id : t[0]) ds.AddColumn(id.c_str(), QZ_COL_STRING, 0);
    for (size_t r = 1; r < t.size(); ++r) {
        int row = ds.AppendRow();
        for (size_t c = 0; c < t[r].size(); ++c) ds.SetColumn(row, (int)c, t[r][c].c_str());
    }
    return ds;
}

std::wstring Escape(const std::wstring& s)
{
    std::wstring out;
    for (wchar_t c : s) {
        if (c == L'\\') out += L"\\\\";
        else if (c == L'\r') out += L"\\r";
        else if (c == L'\n') out += L"\\n";
        else out += c;
    }
    return out;
}

// What the reader must find: the codec, then one line per field and "--"
// after every record.
std::wstring Expectation(const char* codec, const Table& t, bool header)
{
    std::wstring out(codec, codec + strlen(codec));
    out += L"\n";
    for (size_t r = header ? 0 : 1; r < t.size(); ++r) {
        for (const std::wstring& f : t[r]) out += Escape(f) + L"\n";
        out += L"--\n";
    }
    return out;
}

// Commas, quotes, line breaks of every kind, outer blanks, empty cells and
// Korean text (also in a column id).
const Table kFixture = {
    {L"ID", L"NAME", L"MEMO,NOTE", L"\xC9C0\xC5ED"},
    {L"1", L"Kim, Minsu", L"said \"hello\"", L"\xC11C\xC6B8"},
    {L"2", L"", L"line one\r\nline two", L"\xBD80\xC0B0, \xD55C\xAE00"},
    {L"3", L"  padded  ", L"lone\nLF", L"lone\rCR"},
    {L"4", L"\"", L"\"\"", L"a\"b,c\r\nd"},
    {L"5", L"plain", L"", L"\xB05D"},
    {L"6", L"", L"", L""},
};

}  // namespace

TEST(DataCsv, ExactText)
{
    const struct {
        Table table;
        int header, quoteAll;
        const char* want;
    } cases[] = {
        {{{L"A", L"B"}, {L"1", L"x,y"}, {L"2", L"say \"hi\""}}, 1, 0, "A,B\r\n1,\"x,y\"\r\n2,\"say \"\"hi\"\"\"\r\n"},
        {{{L"A", L"B"}, {L"1", L"two\nlines"}, {L"", L" b "}}, 0, 0, "1,\"two\nlines\"\r\n, b \r\n"},
        {{{L"A", L"B"}, {L"1", L""}}, 1, 1, "\"A\",\"B\"\r\n\"1\",\"\"\r\n"},
        {{{L"ONLY"}, {L""}, {L"x"}}, 1, 0, "ONLY\r\n\"\"\r\nx\r\n"},  // a lone empty field still reads as one
        {{{L"A"}}, 1, 0, "A\r\n"},
        {{{L"A"}}, 0, 0, ""},
    };
    for (const auto& c : cases) {
        Qz_Buffer out;
        int n = MakeDataset(c.table, 1252).SaveCSV(out, c.header, c.quoteAll);
        EXPECT_EQ(Bytes(out), c.want);
        EXPECT_EQ(n, (int)strlen(c.want));
    }
    // Values are their value texts; constants are not written.
    Qz_Dataset ds;
    ds.AddColumn(L"N", QZ_COL_INT, 4);
    ds.AddColumn(L"D", QZ_COL_DECIMAL, 8);
    ds.AddColumn(L"W", QZ_COL_DATE, 0);
    ds.AddConstColumn(L"K", Qz_Variant(L"const"));
    int r = ds.AppendRow();
    ds.SetColumn(r, L"N", L"-7");
    ds.SetColumn(r, L"D", L"1234.5");
    ds.SetColumn(r, L"W", L"2026-12-18 09:05:00");
    Qz_Buffer out;
    ds.SaveCSV(out, 1, 0);
    EXPECT_EQ(Bytes(out), "N,D,W\r\n-7,1234.5,2026-12-18 09:05:00\r\n");
}

TEST(DataCsv, WritesTablesForPythonsCsvReader)
{
    const struct {
        const char* name;
        UINT datasetCp, cp;
        const char* codec;
        int header, quoteAll;
    } cases[] = {
        {"csv_949", 949, 0, "cp949", 1, 0},  // the dataset's code page
        {"csv_949_all", 1252, 949, "cp949", 1, 1},
        {"csv_utf8", 949, 65001, "utf-8", 0, 0},
    };
    for (const auto& c : cases) {
        Qz_Buffer out;
        ASSERT_GT(MakeDataset(kFixture, c.datasetCp).SaveCSV(out, c.header, c.quoteAll, c.cp), 0) << c.name;
        std::wstring base = PeerFolder() + L"\\" + std::wstring(c.name, c.name + strlen(c.name));
        ASSERT_GT(Qz_File::WriteFile((base + L".csv").c_str(), out), 0);
        std::wstring expect = Expectation(c.codec, kFixture, c.header != 0);
        ASSERT_GT(Qz_File::WriteFile((base + L".csvexpect").c_str(), expect.c_str(), -1, 65001), 0);
    }
}

TEST(DataCsv, TextTheCodePageCannotHoldIsRefused)
{
    const struct {
        const wchar_t* field;
        UINT cp;
        bool written;
    } cases[] = {
        {L"\xC11C\xC6B8", 949, true},
        {L"\xC11C\xC6B8", 65001, true},
        {L"\xC11C\xC6B8", 1252, false},  // Korean has no place in Western text
        {L"caf\x00E9", 1252, true},
        {L"Gda\x0144sk", 1252, false},  // a look-alike "n" would be written
        {L"\xC11C\x0E01", 949, false},  // nor Thai in Korean text
        {L"plain", 1252, true},
    };
    for (const auto& c : cases) {
        Qz_Buffer out;
        out.Set("stale", 5);
        int n = MakeDataset({{L"A"}, {c.field}}, 949).SaveCSV(out, 1, 0, c.cp);
        const std::wstring label = std::wstring(c.field) + L" in " + std::to_wstring(c.cp);
        if (!c.written) {
            EXPECT_EQ(n, -1) << label;
            EXPECT_EQ(out.GetLength(), 0) << label;
            continue;
        }
        EXPECT_GT(n, 0) << label;
        EXPECT_EQ(n, out.GetLength()) << label;
    }
}
