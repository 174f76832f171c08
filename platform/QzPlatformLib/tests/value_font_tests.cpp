// Font texts: reading in any word order and case, the default markers,
// failures, writing, merging with a base font and the LOGFONT form.
#include <gtest/gtest.h>

#include <string>

#include <qz/QzValue.h>

// Reads font texts, writes them back, merges them with a base font and converts them to a LOGFONT.
// The mask ties the tests together: bit 1 is the face, 2 the size and 4 the style, and it decides
// what a merge may fill in. Setting a face or size sets the style bit too, so "Arial" gives 5 and
// ",11" gives 6. The reading test loads another font first, which shows that a refused text resets
// the object to the default rather than keeping the old value.
TEST(FontInfo, ReadingTable)
{
    struct Case {
        const wchar_t* text;
        int ok;
        int mask;
        const wchar_t* written;
    } cases[] = {
        {L"Arial,10,Bold,Italic,UnderLine,StrikeOut", 1, 7, L"Arial,10,Bold,Italic,UnderLine,StrikeOut"},
        {L" arial , 9 ,strikeout, BOLD,underline,italic", 1, 7, L"arial,9,Bold,Italic,UnderLine,StrikeOut"},
        {L"Gulim,12,Bold,UnderLine,StrikeOut,Italic", 1, 7, L"Gulim,12,Bold,Italic,UnderLine,StrikeOut"},
        {L"Default,-1", 1, 0, L"Default,-1"},
        {L"Default, -1", 1, 0, L"Default,-1"},
        {L"default,0", 1, 0, L"Default,-1"},
        {L"Default,-1,Bold", 1, 4, L"Default,-1,Bold"},
        {L"Arial", 1, 5, L"Arial,-1"},
        {L",11", 1, 6, L"Default,11"},
        {L"Tahoma,-13", 1, 7, L"Tahoma,-13"},  // a pixel height
        {L"Arial,abc", 0, 0, L"Default,-1"},
        {L"Arial,", 0, 0, L"Default,-1"},
        {L"Arial,10,Heavy", 0, 0, L"Default,-1"},
        {L"Arial,1.5", 0, 0, L"Default,-1"},
        {L"", 0, 0, L"Default,-1"},
        {L"   ", 0, 0, L"Default,-1"},
    };
    for (const Case& c : cases) {
        Qz_FontInfo f;
        f.SetStr(L"Old,20,Bold");
        EXPECT_EQ(f.SetStr(c.text), c.ok) << c.text;
        EXPECT_EQ(f.GetMask(), c.mask) << c.text;
        EXPECT_EQ(std::wstring(f.GetStr()), c.written) << c.text;
        EXPECT_EQ(f.IsDefault(), c.mask == 0 ? 1 : 0) << c.text;
        EXPECT_EQ(f.IsSetted(), c.mask != 0 ? 1 : 0) << c.text;
        Qz_FontInfo back;
        EXPECT_EQ(back.SetStr(f.GetStr()), 1);
        EXPECT_EQ(std::wstring(back.GetStr()), c.written) << c.text;
    }
}

TEST(FontInfo, ChangeSettedValueFillsWhatIsNotSet)
{
    Qz_FontInfo base, own;
    base.SetStr(L"Arial,10,Italic");
    // The mask is 6, so just the face is missing and comes from base.
    own.SetStr(L"Default,14");
    own.ChangeSettedValue(base);
    EXPECT_EQ(std::wstring(own.GetStr()), L"Arial,14");  // own style (none) was set with the size
    EXPECT_EQ(own.GetMask(), 7);

    Qz_FontInfo onlyBold;
    // Sets the style as a whole, so face and size come from base but its Italic does not.
    onlyBold.SetBold(1);
    onlyBold.ChangeSettedValue(base);
    EXPECT_EQ(std::wstring(onlyBold.GetStr()), L"Arial,10,Bold");

    // Nothing is set, so the merge takes face, size and style from base.
    Qz_FontInfo nothing;
    nothing.ChangeSettedValue(base);
    EXPECT_EQ(std::wstring(nothing.GetStr()), L"Arial,10,Italic");
}

TEST(FontInfo, LogFont)
{
    // A positive size is in points and becomes a negative height of size * dpi / 72, rounded: 9 at
    // 96 dpi gives -12, and 10 at 120 dpi gives 16.67, so -17. A negative size is passed on as it
    // is, except -1 beside Default, which means not set and gives height 0.
    struct Case {
        const wchar_t* text;
        int dpi;
        LONG height;
        LONG weight;
        const wchar_t* face;
    } cases[] = {
        {L"Arial,9,Bold,Underline", 96, -12, 700, L"Arial"},
        {L"Arial,10", 120, -17, 400, L"Arial"},
        {L"Tahoma,-20", 96, -20, 400, L"Tahoma"},
        {L"Default,-1,Italic", 96, 0, 400, L""},
    };
    for (const Case& c : cases) {
        Qz_FontInfo f;
        ASSERT_EQ(f.SetStr(c.text), 1);
        // Left uninitialised, so the fields compared below must be filled in by ToLogFont.
        LOGFONTW lf;
        f.ToLogFont(&lf, c.dpi);
        EXPECT_EQ(lf.lfHeight, c.height) << c.text;
        EXPECT_EQ(lf.lfWeight, c.weight) << c.text;
        EXPECT_EQ(std::wstring(lf.lfFaceName), c.face) << c.text;
        EXPECT_EQ(lf.lfUnderline, f.GetUnderline());
        EXPECT_EQ(lf.lfItalic, f.GetItalic());
    }
}
