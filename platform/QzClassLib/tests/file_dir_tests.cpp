// Folders: file lists with patterns, extension lists and no filter; folder
// creation; the full-path test.
#include <gtest/gtest.h>

#include <string>

#include "qzclass_test_util.h"

namespace {

// Windows file names can't contain "|", so the joined text shows both the names and their order
// without ambiguity.
std::wstring Join(const Qz_WStrList& list)
{
    std::wstring s;
    for (int i = 0; i < list.Count(); ++i) {
        if (i) s += L"|";
        s += list.GetItemNN(i).GetString();
    }
    return s;
}

// Removes a folder with everything below it (links are removed, not entered).
void Wipe(const std::wstring& folder)
{
    WIN32_FIND_DATAW fd;
    // A missing folder gives an invalid handle. The loop is then skipped, so SetUp can call this
    // before the folder has ever been made.
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            // Without this test the recursion would follow ".." and empty the parent folder.
            if (name == L"." || name == L"..") continue;
            std::wstring path = folder + L"\\" + name;
            // DeleteFileW refuses read-only files, so the attributes are reset first. The tests
            // below use the attributes saved in fd, which this call doesn't change.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW(path.c_str());
            else if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) RemoveDirectoryW(path.c_str());
            else Wipe(path);
        } while (FindNextFileW(h, &fd));
        // The search handle is closed before the folder is removed, because an open one can keep
        // the folder from going away.
        FindClose(h);
    }
    RemoveDirectoryW(folder.c_str());
}

// Gives each test an empty folder. Nothing is removed after a test, so its files stay for
// inspection until the next SetUp wipes them. All tests of one code page use the same path and so
// must not run at the same time.
class DirTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        // GetTempPathW ends its result with a backslash, so none is added. The code page in the
        // name keeps runs under different ANSI code pages apart.
        dir = std::wstring(tmp) + L"qzclass_dir_tests_" + std::to_wstring(GetACP());
        Wipe(dir);
        CreateDirectoryW(dir.c_str(), nullptr);
    }
    std::wstring Path(const wchar_t* name) const { return dir + L"\\" + name; }
    void Put(const wchar_t* name)
    {
        Qz_Buffer b("x", 1);
        // WriteFile returns the number of bytes written, here 1. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        ASSERT_EQ(Qz_File::WriteFile(Path(name).c_str(), b), 1) << name;
    }
    std::wstring dir;
};

}  // namespace

TEST_F(DirTest, ListsFilesOnlySortedWithoutCase)
{
    for (const wchar_t* name : {L"b.XML", L"a.xml", L"C.sxml", L"d.js", L"noext", L"e.xml.bak",
                                L"\xD55C\xAE00 form.xml", L"Z.Xml"})
        Put(name);
    Put(L"hidden.xml");
    // Hidden and system files are still expected in the lists.
    SetFileAttributesW(Path(L"hidden.xml").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    // A folder whose name fits "*.xml" must not be listed, so the unfiltered count is 9: the eight
    // names above and hidden.xml.
    ASSERT_EQ(Qz_Dir::MakeDir(Path(L"folder.xml").c_str()), 1);

    // A filter part with "*" or "?" is matched against the whole name. A part without them is an
    // extension, compared in full with the last one, its blanks and leading dot ignored. So
    // "xml;sxml" finds five xml files and C.sxml but not e.xml.bak, and "*.*" also takes noext,
    // which has no dot.
    struct Case {
        const wchar_t* filter;
        int count;
        const wchar_t* names;
    } cases[] = {
        {nullptr, 9, L"a.xml|b.XML|C.sxml|d.js|e.xml.bak|hidden.xml|noext|Z.Xml|\xD55C\xAE00 form.xml"},
        {L"", 9, L"a.xml|b.XML|C.sxml|d.js|e.xml.bak|hidden.xml|noext|Z.Xml|\xD55C\xAE00 form.xml"},
        {L"xml;sxml", 6, L"a.xml|b.XML|C.sxml|hidden.xml|Z.Xml|\xD55C\xAE00 form.xml"},
        {L" JS ; .bak", 2, L"d.js|e.xml.bak"},
        {L"*.xml", 5, L"a.xml|b.XML|hidden.xml|Z.Xml|\xD55C\xAE00 form.xml"},
        {L"?.js;*.bak", 2, L"d.js|e.xml.bak"},
        {L"*.*", 9, L"a.xml|b.XML|C.sxml|d.js|e.xml.bak|hidden.xml|noext|Z.Xml|\xD55C\xAE00 form.xml"},
        {L"no*.*", 1, L"noext"},
        {L"*.dll", 0, L""},
        {L"txt", 0, L""},
    };
    for (const Case& c : cases) {
        Qz_WStrList list;
        EXPECT_EQ(Qz_Dir::GetList(dir.c_str(), list, c.filter), c.count) << (c.filter ? c.filter : L"(null)");
        EXPECT_EQ(Join(list), c.names) << (c.filter ? c.filter : L"(null)");
    }
    // Appended after what the list holds; "/" and a final separator are fine.
    Qz_WStrList list;
    list.Add(L"first");
    // The result counts the files added by this call, 1, not the 2 items the list then holds.
    EXPECT_EQ(Qz_Dir::GetFileList((dir + L"/").c_str(), list, L"*.js"), 1);
    EXPECT_EQ(Join(list), L"first|d.js");
    // An empty folder lists nothing; a missing one or a file cannot be listed.
    EXPECT_EQ(Qz_Dir::GetList(Path(L"folder.xml").c_str(), list), 0);
    EXPECT_EQ(Qz_Dir::GetList(Path(L"missing").c_str(), list), -1);
    EXPECT_EQ(Qz_Dir::GetList(Path(L"a.xml").c_str(), list), -1);
    EXPECT_EQ(Qz_Dir::GetList(L"", list), -1);
    // Still "first" and "d.js": the failed calls neither cleared the list nor added to it.
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(DirTest, MakesNestedFoldersAndTellsFolders)
{
    std::wstring deep = Path(L"one\\two words\\\xC14B.v3");
    EXPECT_EQ(Qz_Dir::IsExist(deep.c_str()), 0);
    // With 0 as the second argument only the last folder may be created. By default the missing
    // parents are made too.
    EXPECT_EQ(Qz_Dir::MakeDir(deep.c_str(), 0), 0);  // parents missing
    EXPECT_EQ(Qz_Dir::MakeDir(deep.c_str()), 1);
    EXPECT_EQ(Qz_Dir::IsExist(deep.c_str()), 1);
    EXPECT_EQ(Qz_Dir::IsDir((deep + L"\\").c_str()), 1);
    EXPECT_EQ(Qz_Dir::MakeDir((deep + L"\\").c_str()), 1);  // already there
    // The ".." is worked out in the path text before anything is created, so "one/x/../y/" makes
    // only one\y.
    EXPECT_EQ(Qz_Dir::MakeDir(Path(L"one/x/../y/").c_str()), 1);
    EXPECT_EQ(Qz_Dir::IsDir(Path(L"one\\y").c_str()), 1);
    EXPECT_EQ(Qz_Dir::IsDir(Path(L"one\\x").c_str()), 0);  // ".." is not made
    // Here 0 is enough, because "one" was created above.
    EXPECT_EQ(Qz_Dir::MakeDir(Path(L"one\\new").c_str(), 0), 1);
    // A file of that name: no folder.
    Put(L"plain");
    // An existing folder counts as success, but an existing file of that name does not.
    EXPECT_EQ(Qz_Dir::MakeDir(Path(L"plain").c_str()), 0);
    EXPECT_EQ(Qz_Dir::MakeDir(Path(L"plain\\below").c_str()), 0);
    EXPECT_EQ(Qz_Dir::IsDir(Path(L"plain").c_str()), 0);
    EXPECT_EQ(Qz_Dir::MakeDir(L""), 0);
    EXPECT_EQ(Qz_Dir::MakeDir(nullptr), 0);
}

TEST(DirFullPath, Forms)
{
    // A path is full when it starts with a separator of either kind, or with a letter, a colon and
    // a separator. "C:a" depends on the current folder of that drive and is not full, while "\a"
    // counts as full without naming a drive. A digit is no drive letter.
    struct Case {
        const wchar_t* path;
        int full;
    } cases[] = {
        {L"C:\\a", 1}, {L"c:/a", 1},   {L"\\\\srv\\s", 1}, {L"\\a", 1},   {L"/a", 1},
        {L"C:a", 0},   {L"C:", 0},     {L"a\\b", 0},       {L".\\a", 0},  {L"", 0},
        {nullptr, 0},  {L"1:\\a", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Qz_Dir::Is_FullPath(c.path), c.full) << (c.path ? c.path : L"(null)");
}
