// Paths: splitting into drive, directory, title and extension, the joined
// forms, and replacing parts.
#include <gtest/gtest.h>

#include <string>

#include "qzclass_test_util.h"

namespace {

std::wstring S(const Qz_WString& s) { return s.GetString(); }

}  // namespace

TEST(PathTest, SplitsAndJoins)
{
    // A null in dir, pure or normal leaves that part unchecked, while an empty text demands an
    // empty result.
    struct Case {
        const wchar_t* path;
        // The drive may be a letter with its colon, a server with its share, or a letter behind
        // the "\\?\" prefix.
        const wchar_t* drive;
        const wchar_t* dir;
        const wchar_t* title;
        // The last dot divides title and extension: "a.b.c" gives "a.b" and "c", ".hidden" has an
        // empty title, and "name." has an empty extension.
        const wchar_t* ext;
        // Drive and directory without the final separator, so "C:\" gives "C:".
        const wchar_t* pure;
        const wchar_t* normal;
    } cases[] = {
        {L"C:\\proj\\forms\\main.xml", L"C:", L"\\proj\\forms\\", L"main", L"xml", L"C:\\proj\\forms",
         L"C:\\proj\\forms\\main.xml"},
        {L"C:/proj/forms/", L"C:", L"\\proj\\forms\\", L"", L"", L"C:\\proj\\forms", L"C:\\proj\\forms\\"},
        {L"\\\\server\\share\\dir\\a.b.c", L"\\\\server\\share", L"\\dir\\", L"a.b", L"c", L"\\\\server\\share\\dir",
         L"\\\\server\\share\\dir\\a.b.c"},
        {L"//server/share", L"\\\\server\\share", L"", L"", L"", L"\\\\server\\share", L"\\\\server\\share"},
        {L"C:\\", L"C:", L"\\", L"", L"", L"C:", L"C:\\"},
        {L"a.xml", L"", L"", L"a", L"xml", L"", L"a.xml"},
        {L"C:\\My Forms v1.2\\\xBCF4\xACE0\xC11C \x0031.final.xml", L"C:", L"\\My Forms v1.2\\",
         L"\xBCF4\xACE0\xC11C \x0031.final", L"xml", L"C:\\My Forms v1.2", nullptr},
        {L"C:\\proj\\forms\\..\\img\\.\\a.png", L"C:", L"\\proj\\forms\\..\\img\\.\\", L"a", L"png", nullptr,
         L"C:\\proj\\img\\a.png"},
        {L"C:\\a\\..\\..\\b\\\\c\\x", L"C:", nullptr, L"x", L"", nullptr, L"C:\\b\\c\\x"},
        {L"..\\up\\..\\..\\x.js", L"", nullptr, L"x", L"js", nullptr, L"..\\..\\x.js"},
        {L"C:\\work\\..", L"C:", L"\\work\\..\\", L"", L"", nullptr, L"C:\\"},
        {L"D:\\x\\.hidden", L"D:", L"\\x\\", L"", L"hidden", nullptr, nullptr},
        {L"D:\\x\\name.", L"D:", L"\\x\\", L"name", L"", nullptr, nullptr},
        {L"\\\\?\\C:\\long\\f.txt", L"\\\\?\\C:", L"\\long\\", L"f", L"txt", L"\\\\?\\C:\\long", nullptr},
        {L"", L"", L"", L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        Qz_Path p(c.path);
        EXPECT_EQ(S(p.GetDrive()), c.drive) << c.path;
        if (c.dir) {
            EXPECT_EQ(S(p.GetDir()), c.dir) << c.path;
        }
        EXPECT_EQ(S(p.GetFileTitle()), c.title) << c.path;
        EXPECT_EQ(S(p.GetExt()), c.ext) << c.path;
        if (c.pure) {
            EXPECT_EQ(S(p.GetPurePath()), c.pure) << c.path;
        }
        if (c.normal) {
            EXPECT_EQ(S(p.GetNormalPath()), c.normal) << c.path;
        }
        // Joined as they are, the parts give the path back (with "\").
        std::wstring back = c.path;
        for (wchar_t& ch : back)
            if (ch == L'/') ch = L'\\';
        if (back.size() < 2 || back.substr(back.size() - 2) != L"..") {
            EXPECT_EQ(S(p.GetFullPath()), back) << c.path;
        }
    }
    // The extension is empty, yet the dot is kept in the file name. Setting an empty extension, as
    // below, removes the dot.
    EXPECT_EQ(S(Qz_Path(L"D:\\x\\name.").GetFileName()), L"name.");
    EXPECT_EQ(S(Qz_Path(L"D:\\x\\a.b.c").GetFileName()), L"a.b.c");
}

TEST(PathTest, ReplacesParts)
{
    // A compiled file beside its source, under the source's title.
    Qz_Path p(L"C:\\proj\\forms\\main.xml");
    // Only the title changes; the extension stays "xml".
    p.SetFileTitle(L"main_~CompileXml");
    EXPECT_EQ(S(p.GetFullPath()), L"C:\\proj\\forms\\main_~CompileXml.xml");
    // The last component replaced whole.
    p.SetFileName(L"Other Name.v2.xml");
    EXPECT_EQ(S(p.GetFullPath()), L"C:\\proj\\forms\\Other Name.v2.xml");
    EXPECT_EQ(S(p.GetExt()), L"xml");
    // The dot before a new extension is optional and is not doubled.
    p.SetExt(L".sxml");
    EXPECT_EQ(S(p.GetFileName()), L"Other Name.v2.sxml");
    p.SetExt(L"");
    // ".v2" still belongs to the title and is not split off as a new extension.
    EXPECT_EQ(S(p.GetFileName()), L"Other Name.v2");
    // The drive and the directory of another path.
    p.SetDrive(L"D");
    // A bare letter gets its colon.
    EXPECT_EQ(S(p.GetFullPath()), L"D:\\proj\\forms\\Other Name.v2");
    p.SetDrive(L"\\\\host\\share\\");
    // A path without a drive keeps the current one, and its last part is a folder, not a file
    // name. The separator that ended the share isn't doubled.
    p.SetPath(L"/img");
    p.SetFileName(L"a.png");
    EXPECT_EQ(S(p.GetFullPath()), L"\\\\host\\share\\img\\a.png");
    // A path with a drive of its own replaces the drive as well, while the file name stays.
    p.SetPath(L"E:\\x\\y");
    EXPECT_EQ(S(p.GetFullPath()), L"E:\\x\\y\\a.png");
    // A folder part of the new name joins the directory.
    p.SetFileName(L"sub/b.png");
    EXPECT_EQ(S(p.GetFullPath()), L"E:\\x\\y\\sub\\b.png");
    p.SetDrive(L"");
    EXPECT_EQ(S(p.GetFullPath()), L"\\x\\y\\sub\\b.png");

    // The script folder beside a project's folder.
    Qz_Path src(L"D:\\work\\proj\\forms\\");
    // GetPurePath ends without a separator, so the added text must bring one.
    EXPECT_EQ(S(src.GetPurePath() + L"\\script"), L"D:\\work\\proj\\forms\\script");
    // A base path's drive and folder with a relative file's name.
    Qz_Path base(L"C:\\proj\\forms\\main.xml");
    Qz_Path rel(L"..\\img\\a.png");
    Qz_Path abs;
    abs.SetDrive(base.GetDrive());
    // Both directories end in a separator, so they join directly: "\proj\forms\" and "..\img\"
    // give "\proj\forms\..\img\". This text names no drive, so the one set before it stays.
    abs.SetPath(base.GetDir() + rel.GetDir());
    abs.SetFileName(rel.GetFileName());
    // Only the normal form resolves the "..", which cancels "forms".
    EXPECT_EQ(S(abs.GetNormalPath()), L"C:\\proj\\img\\a.png");
}
