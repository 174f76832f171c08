// Settings files: sections and keys of INF and INI texts and files, and the
// messages of service log lines.
#include <gtest/gtest.h>

#include <string>

#include <qz/QzConfig.h>

#include "qzclass_test_util.h"

namespace {

// Copies by length, so a zero inside a value would reach the comparison instead of cutting the
// text short.
std::wstring W(const Qz_WString& s) { return std::wstring(s.GetString(), (size_t)s.GetLength()); }

}  // namespace

TEST(FileConfig, ReadsTheUtf16InfOfACabinet)
{
    Qz_Config cfg;
    ASSERT_EQ(cfg.Load(QZ_DATA_FIXTURES L"/control_utf16.inf"), 1);
    EXPECT_EQ(cfg.GetSectionCount(), 3);
    // Section and key names are found whatever their case, as the three spellings of this section
    // show.
    EXPECT_EQ(W(cfg.GetValue(L"vqgrid320u.OCX", L"CLSID")), L"{6F1A2B3C-4D5E-4F60-8172-93A4B5C6D7E8}");
    EXPECT_EQ(W(cfg.GetValue(L"VqGrid320U.ocx", L"FileVersion")), L"3,2,0,17");
    // The semicolon must come through as part of the value. TextRules below shows when one starts
    // a comment instead.
    EXPECT_EQ(W(cfg.GetValue(L"VqGrid320U.ocx", L"Description")), L"Grid; \xD55C\xAE00 control");
    EXPECT_EQ(W(cfg.GetValue(L"version", L"signature")), L"$CHICAGO$");
    int s = cfg.FindSection(L"ADD.CODE");
    // Sections count from 0, so 1 is the second of three. The ASSERT stops the test before a
    // failed lookup is used as an index.
    ASSERT_EQ(s, 1);
    // The lookup used capitals, but the name comes back in its stored spelling.
    EXPECT_EQ(W(cfg.GetSectionName(s)), L"Add.Code");
    EXPECT_EQ(cfg.GetKeyCount(s), 1);
    EXPECT_EQ(W(cfg.GetKey(s, 0)), L"VqGrid320U.ocx");

    // The copy is taken before Clear, so the values read from it below show that it doesn't depend
    // on the original's contents.
    Qz_Config copy(cfg);
    cfg.Clear();
    EXPECT_EQ(W(copy.GetValue(2, L"RegisterServer")), L"yes");
    // A failed load returns 0 and also drops the sections held before, so old settings can't pass
    // for those of the missing file.
    EXPECT_EQ(copy.Load(L"no-such-folder\\none.inf"), 0);
    EXPECT_EQ(copy.GetSectionCount(), 0);
}

TEST(FileConfig, ReadsEveryByteOrderMark)
{
    // The length is passed because UTF-16 text holds zero bytes, and a plain literal would end at
    // the first one. The mark, seven ASCII characters and two Hangul syllables make 10 units, or
    // 20 bytes. U+D55C is stored here as 5C D5 and in the next text as D5 5C.
    const std::string le("\xFF\xFE[\0s\0]\0\n\0k\0=\0\x5C\xD5\0\xAE\n\0", 20);
    const std::string be("\xFE\xFF\0[\0s\0]\0\n\0k\0=\xD5\x5C\xAE\0\0\n", 20);
    const std::string utf8("\xEF\xBB\xBF[s]\nk=\xED\x95\x9C\xEA\xB8\x80\n");
    const std::string* files[] = {&le, &be, &utf8};
    std::wstring folder = MakeTempFolder(L"qzconfig_marks");
    for (const std::string* bytes : files) {
        std::wstring path = folder + L"\\marked.inf";
        ASSERT_GT(Qz_File::WriteFile(path.c_str(), Qz_Buffer(bytes->data(), (int)bytes->size())), 0);
        Qz_Config cfg;
        ASSERT_EQ(cfg.Load(path.c_str()), 1);
        EXPECT_EQ(W(cfg.GetValue(L"s", L"k")), L"\xD55C\xAE00") << bytes->size();
    }
}

TEST(FileConfig, TextRules)
{
    // A key above the first header belongs to the section with the empty name, and a missing
    // section or key reads as empty text. Lines without "=" or without a name before it are
    // skipped. The first "=" splits the line, so "k=a=b" gives "a=b". Quotes keep outer blanks and
    // semicolons, while an unquoted value loses both its outer blanks and its comment.
    const struct {
        const wchar_t* text;
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* want;
    } cases[] = {
        {L"[a]\r\nk = v \r\n", L"a", L"k", L"v"},
        {L"[ a ]\nk=\"  quoted ; kept  \"\n", L"A", L"K", L"  quoted ; kept  "},
        {L"[a]\nk=v ; comment\n", L"a", L"k", L"v"},
        {L";[a]\n;k=v\n", L"a", L"k", L""},
        {L"k=before any section\n[a]\n", L"", L"k", L"before any section"},
        {L"[a]\nk=1\n[b]\nk=2\n[A]\nk=3\n", L"a", L"k", L"3"},  // a repeated section continues, a key is replaced
        {L"[a]\nk=1\n[b]\nk=2\n[A]\nk=3\n", L"b", L"k", L"2"},
        {L"[a]\nno equals sign\n=no key\nk=a=b\n", L"a", L"k", L"a=b"},
        {L"[a]\rk=old mac line end\r", L"a", L"k", L"old mac line end"},
        {L"[a]\nk=v\n", L"b", L"k", L""},
    };
    for (const auto& c : cases) {
        Qz_Config cfg;
        // Loading succeeds even for the text made up only of comment lines.
        ASSERT_EQ(cfg.LoadText(c.text), 1);
        EXPECT_EQ(W(cfg.GetValue(c.section, c.key)), c.want) << c.text;
    }
}

TEST(LogMsg, FillsCatalogueTextsAndShowsUnknownCodes)
{
    // Each row's argc says how many of these may be used. With 1, the second place in the text is
    // filled with nothing, which leaves the two blanks in "Login:  failed.". A text without places
    // ignores the arguments, and an unknown code lists them after the code.
    const wchar_t* args[] = {L"Login", L"the query", L"extra"};
    const struct {
        UINT code;
        int argc;
        int known;
        const wchar_t* want;
    } cases[] = {
        {0x84250221, 2, 1, L"Login: the query failed."},
        {0x84250221, 1, 1, L"Login:  failed."},
        {0x84A60104, 3, 1, L"Sending the request failed."},
        {0x12345678, 3, 0, L"[0x12345678] Login, the query, extra"},
        {0x12345678, 0, 0, L"[0x12345678]"},
    };
    Qz_LogMsgList list;
    for (const auto& c : cases) {
        Qz_WString out;
        EXPECT_EQ(list.GetMsg(c.code, c.argc, args, 949, out), c.known);
        EXPECT_EQ(W(out), c.want) << c.code;
    }
    Qz_WString out;
    // A null array counts as no arguments even though the count says 4, so the pointer has to be
    // tested before the count is used.
    EXPECT_EQ(list.GetMsg(0x12345678, 4, nullptr, 0, out), 0);
    EXPECT_EQ(W(out), L"[0x12345678]");
}
