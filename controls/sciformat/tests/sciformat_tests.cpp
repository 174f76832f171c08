// The extension table, the lexer numbers and the tokenizer (as the control
// library exports it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ILexer.h"
#include "SciFormat.h"
#include "mossglen/Tokenizer.h"

TEST(SciFormat, ExtensionsGiveTheFirstRowThatHoldsThem)
{
    // Upper, lower and mixed case spellings must give the same format, and an empty extension the
    // same 1 as "txt".
    const struct {
        const wchar_t* extension;
        int format;
    } cases[] = {
        {L"js", 3}, {L"JS", 3}, {L"Js", 3}, {L"xml", 5}, {L"txt", 1}, {L"", 1},
        {L"mak", 3},   // row 2, not the makefile row
        {L"cpp", 3},   // row 2, not the case-blind C++ row
        {L"e", 23},    // row 22, not row 23
        {L"py", 2}, {L"java", 3}, {L"hta", 4}, {L"axl", 5}, {L"sp", 7}, {L"iface", 11},
        {L"vbs", 28}, {L"asp", 29}, {L"php4", 30}, {L"f95", 36}, {L"em", 41}, {L"c|cc", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SciFormatFromExtension(c.extension), c.format) << std::wstring(c.extension).c_str();
    // A null pointer must be accepted and give the same answer as an empty extension.
    EXPECT_EQ(SciFormatFromExtension(nullptr), 1);
}

TEST(SciFormat, LexerNumbersGiveLexillaLexers)
{
    // Every number of the table makes a lexer; the ones without their own give plain text.
    for (int format = 0; format <= 41; format++) {
        Scintilla::ILexer5* lexer = SciCreateLexerOfFormat(format);
        // Stops the test at a null lexer, since the next lines call through the pointer.
        ASSERT_NE(lexer, nullptr) << format;
        EXPECT_STREQ(lexer->GetName(), SciLexerNameOfFormat(format)) << format;
        lexer->Release();
    }
    // Numbers outside the loop above count too: -1 and 1000 must fall back to "null", while 42 and
    // 48 have names of their own.
    const struct {
        int format;
        const char* name;
    } cases[] = {
        {1, "null"}, {3, "cpp"}, {5, "xml"}, {7, "sql"}, {28, "vbscript"}, {4, "hypertext"},
        {0, "null"}, {13, "null"}, {29, "null"}, {30, "null"}, {1000, "null"}, {-1, "null"},
        {42, "ps"}, {48, "yaml"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(SciLexerNameOfFormat(c.format), c.name) << c.format;
}

TEST(Tokenizer, ConsecutiveDelimitersGiveEmptyTokensButNoneAfterTheLast)
{
    // In "a|b||c" the two neighbouring delimiters enclose an empty token, while in "a|b|" the
    // position is at the end after b, so the loop stops at two tokens.
    const struct {
        const wchar_t* text;
        std::vector<std::wstring> tokens;
    } cases[] = {
        {L"a|b||c", {L"a", L"b", L"", L"c"}},
        {L"a|b|", {L"a", L"b"}},
        {L"|a", {L"", L"a"}},
        {L"", {}},
        {L"abc", {L"abc"}},
    };
    for (const auto& c : cases) {
        CTokenizer t(c.text, L"|");
        std::vector<std::wstring> got;
        while (t.HasMoreTokens())
            got.push_back((LPCWSTR)t.NextToken());
        EXPECT_EQ(got, c.tokens) << std::wstring(c.text).c_str();
    }
    CTokenizer several(L"a;b,c", L",;");
    EXPECT_STREQ(several.NextToken(), L"a");
    // The position is 2 here, just after the semicolon, so the new set applies from b onwards.
    several.SetDelimiters(L",");
    EXPECT_STREQ(several.NextToken(), L"b");
    EXPECT_STREQ(several.NextToken(), L"c");
    EXPECT_FALSE(several.HasMoreTokens());
    // The comma stays the delimiter, as SetText replaces only the text and the position.
    several.SetText(L"x,y");
    EXPECT_TRUE(several.HasMoreTokens());
    EXPECT_STREQ(several.NextToken(), L"x");
}

TEST(Tokenizer, QuotedTokensSkipThroughTheNextDelimiter)
{
    // The position after the quoted token is at c: the next token is cd.
    CTokenizer t(L"\"ab\",cd", L",");
    EXPECT_STREQ(t.NextToken(TRUE), L"ab");
    EXPECT_STREQ(t.NextToken(), L"cd");
    EXPECT_FALSE(t.HasMoreTokens());

    // After the closing quote the rest of the field, " x", is dropped up to the comma; the second
    // call then skips the blank before "c".
    CTokenizer spaced(L"  \"a b\" x, \"c\"", L",");
    EXPECT_STREQ(spaced.NextToken(TRUE), L"a b");
    EXPECT_STREQ(spaced.NextToken(TRUE), L"c");
    EXPECT_FALSE(spaced.HasMoreTokens());

    // Without a closing quote the token runs to the end of the text, and a further call gives an
    // empty token.
    CTokenizer unclosed(L"\"abc", L",");
    EXPECT_STREQ(unclosed.NextToken(TRUE), L"abc");
    EXPECT_FALSE(unclosed.HasMoreTokens());
    EXPECT_STREQ(unclosed.NextToken(TRUE), L"");

    CTokenizer plain(L"a,b", L",");
    EXPECT_STREQ(plain.NextToken(FALSE), L"a");
}

TEST(Tokenizer, NumbersAndTruthValues)
{
    // Each call below takes the next field in order. The "x" uses up its field though it gives the
    // default 7, and "maybe" likewise gives the default TRUE. The decimal commas of "1,5" and
    // "2,25" are read as points, which works because the comma is not a delimiter here.
    CTokenizer t(L"12|x|1,5|2,25|-7|40000|FALSE|maybe|0|3|True|", L"|");
    EXPECT_EQ(t.NextInt(7), 12);
    EXPECT_EQ(t.NextInt(7), 7);
    EXPECT_FLOAT_EQ(t.NextFloat(0), 1.5f);
    EXPECT_DOUBLE_EQ(t.NextDouble(0), 2.25);
    EXPECT_EQ(t.NextLong(0), -7);
    EXPECT_EQ(t.NextLong(0), 40000);
    EXPECT_EQ(t.NextBool(TRUE), FALSE);
    EXPECT_EQ(t.NextBool(TRUE), TRUE);
    EXPECT_EQ(t.NextBool(TRUE), FALSE);
    EXPECT_EQ(t.NextBool(FALSE), TRUE);
    EXPECT_EQ(t.NextBool(FALSE), TRUE);
    // The closing delimiter does not count as the start of another token.
    EXPECT_FALSE(t.HasMoreTokens());
    EXPECT_EQ(t.NextInt(9), 9);   // past the end: an empty token
    EXPECT_FLOAT_EQ(t.NextFloat(2.5f), 2.5f);
}
