// Protected text under the data-protection interface of the current user.
#include <gtest/gtest.h>

#include <string>

#include <qz/QzClassLib.h>

TEST(ProtectText, RoundTripKeepsTheClearTextOutOfTheStoredValue)
{
    const wchar_t* texts[] = {L"s3cret!", L"\xD55C\xAE00 pass", L"a b"};
    for (const wchar_t* plain : texts) {
        Qz_WString stored;
        ASSERT_EQ(QzProtectText(plain, stored), 1);
        EXPECT_EQ(std::wstring(stored).rfind(L"{DPAPI}", 0), 0u);
        EXPECT_EQ(std::wstring(stored).find(plain), std::wstring::npos);
        Qz_WString back;
        EXPECT_EQ(QzUnprotectText(stored, back), 1);
        EXPECT_EQ(std::wstring(back), plain);
    }
    Qz_WString empty;
    EXPECT_EQ(QzProtectText(L"", empty), 1);
    EXPECT_EQ(empty.GetLength(), 0);
}

TEST(ProtectText, ReadersAcceptOldFormsAndRefuseBrokenOnes)
{
    Qz_WString stored;
    ASSERT_EQ(QzProtectText(L"pw", stored), 1);
    std::wstring bare = std::wstring(stored).substr(7);

    struct Case {
        std::wstring stored;
        int result;
        const wchar_t* plain;
    } cases[] = {
        {bare, 1, L"pw"},                      // protected Base64 without the marker
        {L"tiger", 0, L"tiger"},               // a clear password of an older file
        {L"abcd", 0, L"abcd"},                 // Base64-shaped, but not protected
        {L"", 0, L""},
        {L"{DPAPI}AAAA", -1, L""},             // marker with bytes that do not unprotect
        {L"{DPAPI}!!not base64", -1, L""},
        {L"{DPAPI}", -1, L""},
        {L"{dpapi}" + bare, 1, L"pw"},
    };
    for (const Case& c : cases) {
        Qz_WString plain(L"left over");
        EXPECT_EQ(QzUnprotectText(c.stored.c_str(), plain), c.result) << c.stored;
        EXPECT_EQ(std::wstring(plain), c.plain) << c.stored;
    }
}
