// The static subset links and works without the library DLLs.
#include <gtest/gtest.h>

#include <qz/QzClassLib.h>

TEST(SubsetLink, ReadsAndWritesXmlWithoutTheDlls)
{
    EXPECT_EQ(GetModuleHandleW(L"QzBaseLib320U.dll"), nullptr);
    EXPECT_EQ(GetModuleHandleW(L"QzClassLib320U.dll"), nullptr);

    const char text[] = "<options><update_info updateurl=\"http://x/y\" updatechk='1'/></options>";
    Qz_XmlDOM doc;
    ASSERT_EQ(doc.LoadXML(text, static_cast<int>(sizeof(text) - 1)), 1);
    Qz_DOMElement* info = doc.FindTagRecurs(L"UPDATE_INFO");
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->GetAttrStr(L"updateurl"), L"http://x/y");

    Qz_Buffer saved;
    ASSERT_GT(doc.SaveXML(saved, 0, 65001), 0);
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, path);
    wcscat(path, L"qzsubset_link.xml");
    ASSERT_EQ(Qz_File::WriteFile(path, saved), saved.GetLength());
    Qz_Buffer back;
    EXPECT_EQ(Qz_File::ReadFile(path, back), saved.GetLength());
    EXPECT_TRUE(back == saved);
    EXPECT_EQ(Qz_File::Delete(path), 1);
}

// Plug-in scans load every DLL of the program folder to probe it: loading and
// unloading the class library DLL does nothing else.
TEST(SubsetLink, ProbingTheClassLibraryDllIsHarmless)
{
    for (int i = 0; i < 3; ++i) {
        HMODULE dll = LoadLibraryW(L"QzClassLib320U.dll");
        ASSERT_NE(dll, nullptr) << GetLastError();
        EXPECT_TRUE(FreeLibrary(dll));
    }
}
