// File access: the mode table, path forms, reads and whole-file writes
// through a temporary file, errors.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "qzclass_test_util.h"

namespace {

class FileTest : public ::testing::Test {
 protected:
    // One folder per ANSI code page, so that runs under two locales can go
    // side by side.
    void SetUp() override { dir = MakeTempFolder((L"qzclass_file_tests_" + std::to_wstring(GetACP())).c_str()); }
    std::wstring Path(const wchar_t* name) const { return dir + L"\\" + name; }
    void Put(const wchar_t* name, const char* bytes)
    {
        Qz_Buffer b(bytes, static_cast<int>(strlen(bytes)));
        ASSERT_EQ(Qz_File::WriteFile(Path(name).c_str(), b), b.GetLength());
    }
    std::string Get(const wchar_t* name)
    {
        Qz_Buffer b;
        return Qz_File::ReadFile(Path(name).c_str(), b) >= 0 ? Bytes(b) : std::string("<error>");
    }
    int FileCount()
    {
        int n = 0;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return 0;
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++n;
        } while (FindNextFileW(h, &fd));
        FindClose(h);
        return n;
    }
    std::wstring dir;
};

}  // namespace

TEST_F(FileTest, ModeTable)
{
    Put(L"m.txt", "0123456789");
    struct Case {
        const wchar_t* mode;
        int result;
        DWORD error;
    } cases[] = {
        {L"r", 0, 0},     {L"rb", 0, 0},   {L"w+", 0, 0},  {L"a+t", 0, 0}, {L"r+", 0, 0},
        {L"wa", -1, 87},  {L"tb", -1, 87}, {L"x", -1, 87}, {L"", -1, 87},  {L"rw+b", -1, 87},
        {nullptr, -1, 87}, {L"+", -1, 87}, {L"rx", -1, 87},
    };
    for (const Case& c : cases) {
        Qz_File f;
        EXPECT_EQ(f.Open(Path(L"m.txt").c_str(), c.mode), c.result) << (c.mode ? c.mode : L"(null)");
        if (c.result < 0) {
            EXPECT_EQ(f.GetError(), c.error) << (c.mode ? c.mode : L"(null)");
        }
        EXPECT_EQ(f.IsOpen(), c.result == 0);
    }
    Qz_File f;
    // "w" truncates and "a" appends.
    Put(L"m.txt", "0123456789");
    ASSERT_EQ(f.Open(Path(L"m.txt").c_str(), L"a"), 0);
    EXPECT_EQ(f.Write("ab", 2), 2);
    f.Close();
    EXPECT_EQ(Get(L"m.txt"), "0123456789ab");
    ASSERT_EQ(f.Open(Path(L"m.txt").c_str(), L"w"), 0);
    EXPECT_EQ(f.GetSize(), 0);
    f.Close();
}

TEST_F(FileTest, PathForms)
{
    Put(L"p.txt", "p");
    struct Case {
        std::wstring path;
        int result;
        DWORD error;
    } cases[] = {
        {L"", -1, 123},
        {L"http://127.0.0.1/x.xml", -1, 50},
        {L"FTP://127.0.0.1/x.xml", -1, 50},
        {Path(L"missing.txt"), -1, ERROR_FILE_NOT_FOUND},
        {L"file://" + Path(L"p.txt"), 0, 0},
        {L"file:///" + Path(L"p.txt"), 0, 0},
    };
    for (const Case& c : cases) {
        Qz_File f;
        EXPECT_EQ(f.Open(c.path.c_str(), L"r"), c.result) << c.path;
        if (c.result < 0) {
            EXPECT_EQ(f.GetError(), c.error) << c.path;
        }
    }
    // "file://" with a path from the root takes the current directory's drive.
    Qz_File f;
    wchar_t cur[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cur);
    std::wstring saved = cur;
    SetCurrentDirectoryW(dir.c_str());
    std::wstring fromRoot = Path(L"p.txt").substr(2);
    ASSERT_EQ(f.Open((L"file://" + fromRoot).c_str(), L"rb"), 0);
    EXPECT_EQ(std::wstring(f.GetPath()), Path(L"p.txt"));
    f.Close();
    // A relative path is read against the current directory, "/" as "\".
    EXPECT_EQ(f.Open(L"./sub/../p.txt", L"r"), 0);
    EXPECT_EQ(std::wstring(f.GetPath()), Path(L"p.txt"));
    f.Close();
    SetCurrentDirectoryW(saved.c_str());
}

TEST_F(FileTest, ReadWriteSeekCut)
{
    Put(L"rw.bin", "0123456789ABCDEF");
    Qz_File f;
    ASSERT_EQ(f.Open(Path(L"rw.bin").c_str(), L"r+b"), 0);
    char buf[11];
    memset(buf, 'x', sizeof(buf));
    int n = 10;
    EXPECT_EQ(f.Read(buf, n), 10);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(buf[10], 0);
    EXPECT_EQ(f.Seek(4, FILE_BEGIN), 4);
    EXPECT_EQ(f.Write("zz", 2), 2);
    EXPECT_EQ(f.Cut(), 1);
    EXPECT_EQ(f.GetSize(), 6);
    FILETIME t;
    EXPECT_EQ(f.GetFileTime(&t), 1);
    EXPECT_EQ(f.Write(nullptr, 2), -1);
    EXPECT_EQ(f.GetError(), 87u);
    EXPECT_EQ(f.Write("x", 0), 0);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(Get(L"rw.bin"), "0123zz");
    EXPECT_EQ(f.Seek(0, FILE_BEGIN), -1);
    EXPECT_EQ(f.GetSize(), 0);
    EXPECT_EQ(f.Cut(), 0);
}

TEST_F(FileTest, ReadOnlyRetryWhenShared)
{
    Put(L"lock.xml", "<a/>");
    const UINT rw = Qz_File::modeRead | Qz_File::modeWrite;
    Qz_File holder, other, noRetry;
    ASSERT_EQ(holder.Open(Path(L"lock.xml").c_str(), rw, 0), 0);
    EXPECT_EQ(noRetry.Open(Path(L"lock.xml").c_str(), rw, 0), -1);
    EXPECT_EQ(noRetry.GetError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(other.Open(Path(L"lock.xml").c_str(), rw, 1), 1);
    char buf[8];
    int n = 4;
    EXPECT_EQ(other.Read(buf, n), 4);
    EXPECT_EQ(Qz_File::IsExist(Path(L"lock.xml").c_str()), 1);
}

TEST_F(FileTest, WholeFileReads)
{
    Qz_Buffer b;
    std::wstring missing = Path(L"none.xml");
    EXPECT_EQ(Qz_File::ReadFile(missing.c_str(), b), -1);
    Qz_AString expect;
    expect.Format("File Not Exist: %s", missing.c_str());
    EXPECT_EQ(Bytes(b), std::string(expect));
    Put(L"empty.xml", "");
    b.Set("keep", 4);
    EXPECT_EQ(Qz_File::ReadFile(Path(L"empty.xml").c_str(), b), 0);
    EXPECT_EQ(Bytes(b), "keep");
    Put(L"some.xml", "<a/>");
    EXPECT_EQ(Qz_File::ReadFile(Path(L"some.xml").c_str(), b), 4);
    EXPECT_EQ(Qz_File::GetFileSize(Path(L"some.xml").c_str()), 4);
    EXPECT_EQ(Qz_File::GetFileSize(missing.c_str()), 0);
    FILETIME t;
    EXPECT_EQ(Qz_File::GetFileTime(Path(L"some.xml").c_str(), &t), 1);
    EXPECT_EQ(Qz_File::GetFileTime(missing.c_str(), &t), 0);
}

// The read that also gives the file's time answers as the plain read does,
// and its time is the one the file's status holds, to the 100 ns.
TEST_F(FileTest, WholeFileReadsGiveTheTimeOfTheFileRead)
{
    Put(L"timed.xml", "<a>\xED\x95\x9C</a>");
    Put(L"timed_empty.xml", "");
    Put(L"timed_held.xml", "<b/>");
    HANDLE held = CreateFileW(Path(L"timed_held.xml").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // A time with a fraction of a second, so that a rounded one shows.
    FILETIME set = {0x9ABCDEF1u, 0x01DB0000u};
    HANDLE h = CreateFileW(Path(L"timed.xml").c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &set));
    CloseHandle(h);
    ASSERT_TRUE(CreateDirectoryW(Path(L"timed_dir").c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    const struct {
        const wchar_t* name;
        bool timed;  // the time is given
        int answer;
        const char* start;  // how the bytes or the reason begin
    } cases[] = {{L"timed.xml", true, 10, "<a>"},
                 {L"timed_empty.xml", true, 0, "keep"},
                 {L"timed_none.xml", false, -1, "File Not Exist: "},
                 {L"timed_dir", false, -1, "File Not Exist: "},
                 {L"timed_held.xml", false, -1, "File: "},  // the system's reason, not "missing"
                 {L"", false, -1, "File Not Exist: "}};
    for (const auto& c : cases) {
        std::wstring path = *c.name ? Path(c.name) : std::wstring();
        Qz_Buffer plain, timed;
        plain.Set("keep", 4);
        timed.Set("keep", 4);
        FILETIME t = {0, 0};
        const int expected = Qz_File::ReadFile(path.c_str(), plain);
        EXPECT_EQ(expected, c.answer) << c.name;
        EXPECT_EQ(Bytes(plain).rfind(c.start, 0), 0u) << c.name << ": " << Bytes(plain);
        EXPECT_EQ(Qz_File::ReadFile(path.c_str(), timed, &t), expected) << c.name;
        EXPECT_EQ(Bytes(timed), Bytes(plain)) << c.name;
        WIN32_FILE_ATTRIBUTE_DATA status;
        if (!c.timed) continue;
        ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &status)) << c.name;
        EXPECT_EQ(t.dwLowDateTime, status.ftLastWriteTime.dwLowDateTime) << c.name;
        EXPECT_EQ(t.dwHighDateTime, status.ftLastWriteTime.dwHighDateTime) << c.name;
    }
    Qz_Buffer b;
    FILETIME t;
    ASSERT_EQ(Qz_File::ReadFile(Path(L"timed.xml").c_str(), b, &t), 10);
    EXPECT_EQ(Bytes(b), "<a>\xED\x95\x9C</a>");
    EXPECT_EQ(t.dwLowDateTime, set.dwLowDateTime);
    EXPECT_EQ(t.dwHighDateTime, set.dwHighDateTime);
    CloseHandle(held);
}

// A file another program rewrites in place (cut to nothing, then written
// anew, short and long in turn) while it is read: every read answers one
// whole version or refuses, never the start of the long one at the length
// of the short one.
TEST_F(FileTest, AWholeFileReadOfAFileRewrittenMeanwhileIsWholeOrRefused)
{
    const std::string shortText(64, 's'), longText(8192, 'l');
    Put(L"rewritten.xml", shortText.c_str());
    HANDLE writer = CreateFileW(Path(L"rewritten.xml").c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    std::atomic<bool> stop(false);
    std::thread rewriting([&] {
        for (int round = 0; !stop; ++round) {
            const std::string& text = round % 2 ? longText : shortText;
            DWORD put = 0;
            SetFilePointer(writer, 0, nullptr, FILE_BEGIN);
            SetEndOfFile(writer);
            ::WriteFile(writer, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
        }
    });
    int whole = 0, torn = 0;
    std::string first;
    for (int i = 0; i < 3000 && torn == 0; ++i) {
        Qz_Buffer b;
        FILETIME t;
        const int n = Qz_File::ReadFile(Path(L"rewritten.xml").c_str(), b, &t);
        if (n <= 0) continue;  // refused, or met between the cut and the write
        const std::string got = Bytes(b);
        if (got == shortText || got == longText) ++whole;
        else if (first.empty()) first = got.substr(0, 16) + "... (" + std::to_string(got.size()) + " bytes)", ++torn;
    }
    stop = true;
    rewriting.join();
    CloseHandle(writer);
    EXPECT_EQ(torn, 0) << first;
    EXPECT_GT(whole, 0);
}

TEST_F(FileTest, WholeFileWritesReplaceTheTargetOrLeaveItAlone)
{
    Put(L"t.xml", "old contents");
    Put(L"t.xml", "new");
    EXPECT_EQ(Get(L"t.xml"), "new");
    EXPECT_EQ(FileCount(), 1);  // no temporary file left behind

    // A read-only target is not replaced and keeps its bytes.
    SetFileAttributesW(Path(L"t.xml").c_str(), FILE_ATTRIBUTE_READONLY);
    Qz_Buffer b("changed", 7);
    SetLastError(0);
    EXPECT_EQ(Qz_File::WriteFile(Path(L"t.xml").c_str(), b), -1);
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_EQ(Get(L"t.xml"), "new");
    EXPECT_EQ(FileCount(), 1);
    EXPECT_EQ(Qz_File::Delete(Path(L"t.xml").c_str()), 1);
    EXPECT_EQ(Qz_File::Delete(Path(L"t.xml").c_str()), 0);
    EXPECT_EQ(FileCount(), 0);

    // A missing folder fails with the system's error.
    SetLastError(0);
    EXPECT_EQ(Qz_File::WriteFile(Path(L"no\\such\\t.xml").c_str(), b), -1);
    EXPECT_NE(GetLastError(), 0u);
}

TEST_F(FileTest, TextWritesInCodePages)
{
    const wchar_t text[] = L"A\xD55C";
    struct Case {
        UINT cp;
        std::string bytes;
    } cases[] = {
        {65001, "A\xED\x95\x9C"},
        {1200, std::string("\xFF\xFE" "A\0\x5C\xD5", 6)},
        {1201, std::string("\xFE\xFF\0A\xD5\x5C", 6)},
        {949, "A\xC7\xD1"},
    };
    for (const Case& c : cases) {
        std::wstring p = Path(L"text.txt");
        EXPECT_EQ(Qz_File::WriteFile(p.c_str(), text, -1, c.cp), static_cast<int>(c.bytes.size())) << c.cp;
        EXPECT_EQ(Get(L"text.txt"), c.bytes) << c.cp;
    }
    EXPECT_EQ(Qz_File::WriteFile(Path(L"text.txt").c_str(), L"abc", 2, 0), 2);
    EXPECT_EQ(Get(L"text.txt"), "ab");
}

TEST_F(FileTest, DocumentSavedToFileReadsBack)
{
    Qz_XmlDOM doc(949);
    ASSERT_EQ(doc.LoadXML(L"<?xml version=\"1.0\" encoding=\"euc-kr\"?><a t=\"\xD55C\">\xAE00</a>"), 1);
    Qz_Buffer bytes;
    ASSERT_GT(doc.SaveXML(bytes, 1, 949), 0);
    ASSERT_EQ(Qz_File::WriteFile(Path(L"doc.xml").c_str(), bytes, 949), bytes.GetLength());
    Qz_Buffer read;
    ASSERT_EQ(Qz_File::ReadFile(Path(L"doc.xml").c_str(), read), bytes.GetLength());
    Qz_XmlDOM back;
    ASSERT_EQ(back.LoadXML(read), 1);
    EXPECT_EQ(back.GetCodePage(), 949u);
    EXPECT_EQ(DumpList(back.GetRootList()), DumpList(doc.GetRootList()));
}

TEST_F(FileTest, TextInCodePagesReadsBackTheSameText)
{
    // Korean in euc-kr (949), Western European in 1252, and both in UTF-8
    // and UTF-16; the bytes read back give the text again whatever the
    // system's ANSI code page is.
    const wchar_t korean[] = L"\xD55C\xAE00 \xC591\xC2DD v1.0";
    const wchar_t western[] = L"Caf\xE9 \xFC\xDF \x20AC";
    struct Case {
        const wchar_t* text;
        UINT cp;
        int bom;
    } cases[] = {
        {korean, 949, 0},   {korean, 65001, 0},  {korean, 1200, 2},  {korean, 1201, 2},
        {western, 1252, 0}, {western, 65001, 0}, {western, 1200, 2},
    };
    for (const Case& c : cases) {
        std::wstring p = Path(L"round.txt");
        int n = Qz_File::WriteFile(p.c_str(), c.text, -1, c.cp);
        ASSERT_GT(n, 0) << c.cp;
        Qz_Buffer b;
        ASSERT_EQ(Qz_File::ReadFile(p.c_str(), b), n) << c.cp;
        Qz_WString back;
        if (c.bom) {
            EXPECT_EQ(static_cast<unsigned char>(b.GetData()[0]), c.cp == 1200 ? 0xFF : 0xFE);
            back.Set(b.GetData() + 2, n - 2, c.cp);
        } else {
            back.Set(b.GetData(), n, c.cp);
        }
        EXPECT_EQ(std::wstring(back), c.text) << c.cp;
    }
    // Code page 0 is the system's ANSI code page.
    std::wstring p = Path(L"acp.txt");
    ASSERT_GT(Qz_File::WriteFile(p.c_str(), western, -1, 0), 0);
    char acp[64] = {0};
    int n = WideCharToMultiByte(CP_ACP, 0, western, -1, acp, sizeof(acp), nullptr, nullptr);
    EXPECT_EQ(Get(L"acp.txt"), std::string(acp, n - 1));
    // Bytes are written as given, a byte-order mark included; no text
    // writes an empty file.
    Qz_Buffer marked("\xEF\xBB\xBFx", 4);
    EXPECT_EQ(Qz_File::WriteFile(p.c_str(), marked, 1200), 4);
    EXPECT_EQ(Get(L"acp.txt"), "\xEF\xBB\xBFx");
    EXPECT_EQ(Qz_File::WriteFile(p.c_str(), static_cast<const wchar_t*>(nullptr), -1, 65001), 0);
    EXPECT_EQ(Qz_File::GetFileSize(p.c_str()), 0);
    EXPECT_EQ(Qz_File::WriteFile(p.c_str(), L"", -1, 1200), 2);  // the mark alone
}

TEST_F(FileTest, FailedSaveLeavesTheOldFile)
{
    Qz_Buffer data("new contents", 12);
    ASSERT_TRUE(Qz_Dir::MakeDir(Path(L"folder").c_str()));
    struct Case {
        const wchar_t* name;
        int readOnly;
        int held;  // open elsewhere without leave to replace it
    } cases[] = {
        {L"ro.xml", 1, 0},
        {L"held.xml", 0, 1},
    };
    for (const Case& c : cases) {
        Put(c.name, "old");
        std::wstring p = Path(c.name);
        if (c.readOnly) SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_READONLY);
        HANDLE other = INVALID_HANDLE_VALUE;
        if (c.held)
            other = CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                nullptr);
        SetLastError(0);
        EXPECT_EQ(Qz_File::WriteFile(p.c_str(), data), -1) << c.name;
        EXPECT_NE(GetLastError(), 0u) << c.name;
        EXPECT_EQ(Get(c.name), "old") << c.name;
        if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
        EXPECT_EQ(Get(c.name), "old") << c.name;
    }
    // A missing folder, a folder as the target, an empty path.
    for (const std::wstring& p : {Path(L"no\\such\\t.xml"), Path(L"folder"), std::wstring()}) {
        SetLastError(0);
        EXPECT_EQ(Qz_File::WriteFile(p.c_str(), data), -1) << p;
        EXPECT_NE(GetLastError(), 0u) << p;
    }
    EXPECT_TRUE(Qz_Dir::IsDir(Path(L"folder").c_str()));
    // No temporary file is left behind by any of them.
    Qz_WStrList names;
    EXPECT_EQ(Qz_Dir::GetList(dir.c_str(), names), 2);
    EXPECT_EQ(std::wstring(names.GetItemNN(0)) + L"|" + names.GetItemNN(1).GetString(), L"held.xml|ro.xml");

    // A file rewritten under another letter case keeps its name.
    Put(L"Case.XML", "old");
    EXPECT_EQ(Qz_File::WriteFile(Path(L"case.xml").c_str(), data), 12);
    names.RemoveAll();
    EXPECT_EQ(Qz_Dir::GetList(dir.c_str(), names, L"*.xml"), 3);
    EXPECT_STREQ(names.GetItemNN(0), L"Case.XML");
    EXPECT_EQ(Get(L"Case.XML"), "new contents");

    // A hidden file rewritten stays hidden.
    Put(L"h.xml", "old");
    SetFileAttributesW(Path(L"h.xml").c_str(), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(Qz_File::WriteFile(Path(L"h.xml").c_str(), data), 12);
    EXPECT_EQ(Get(L"h.xml"), "new contents");
    EXPECT_TRUE(GetFileAttributesW(Path(L"h.xml").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(FileTest, HeldFilesRead)
{
    Put(L"shared.xml", "<a/>");
    Put(L"alone.xml", "<b/>");
    // Held for writing with reading shared (the lock of an open project):
    // still read whole.
    HANDLE shared = CreateFileW(Path(L"shared.xml").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(shared, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Get(L"shared.xml"), "<a/>");
    // Held with nothing shared: the reason is the system's, not "missing".
    HANDLE alone = CreateFileW(Path(L"alone.xml").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(alone, INVALID_HANDLE_VALUE);
    Qz_Buffer b;
    EXPECT_EQ(Qz_File::ReadFile(Path(L"alone.xml").c_str(), b), -1);
    std::string why = Bytes(b);
    EXPECT_EQ(why.rfind("File: ", 0), 0u) << why;
    EXPECT_GT(why.size(), 6 + Path(L"alone.xml").size() + 2) << why;
    CloseHandle(alone);
    CloseHandle(shared);
    EXPECT_EQ(Get(L"alone.xml"), "<b/>");
}

TEST_F(FileTest, LongPathsWithBlanksKoreanAndDots)
{
    // A folder chain well past the plain path limit.
    std::wstring deep = dir;
    for (int i = 0; deep.size() < 400; ++i) deep += L"\\Level " + std::to_wstring(i) + L" \xD3F4\xB354.v1.2";
    ASSERT_EQ(Qz_Dir::MakeDir(deep.c_str()), 1);
    EXPECT_EQ(Qz_Dir::IsExist(deep.c_str()), 1);
    std::wstring file = deep + L"\\\xBCF4\xACE0\xC11C final.v2.xml";
    ASSERT_GT(file.size(), static_cast<size_t>(MAX_PATH));
    EXPECT_EQ(Qz_File::WriteFile(file.c_str(), L"\xD55C", -1, 65001), 3);
    EXPECT_EQ(Qz_File::IsExist(file.c_str()), 1);
    EXPECT_EQ(Qz_File::GetFileSize(file.c_str()), 3);
    Qz_Buffer b;
    EXPECT_EQ(Qz_File::ReadFile(file.c_str(), b), 3);
    Qz_WStrList names;
    EXPECT_EQ(Qz_Dir::GetList(deep.c_str(), names, L"xml"), 1);
    EXPECT_STREQ(names.GetItemNN(0), L"\xBCF4\xACE0\xC11C final.v2.xml");
    Qz_File f;
    EXPECT_EQ(f.Open(file.c_str(), L"r+b"), 0);
    EXPECT_EQ(f.Seek(0, FILE_END), 3);
    f.Close();
    FILETIME t;
    EXPECT_EQ(Qz_File::GetFileTime(file.c_str(), &t), 1);
    EXPECT_EQ(Qz_File::Delete(file.c_str()), 1);
    EXPECT_EQ(Qz_File::IsExist(file.c_str()), 0);
    // The chain goes again, so that the next run makes it anew.
    for (std::wstring p = deep; p.size() > dir.size(); p = p.substr(0, p.rfind(L'\\')))
        EXPECT_TRUE(RemoveDirectoryW((L"\\\\?\\" + p).c_str())) << p.size();
}

// ctest names the ANSI code page of each run (the Wine process takes it from
// LANG/LC_ALL): a run that did not get it fails here rather than passing
// under another one.
TEST_F(FileTest, RunsUnderTheAskedCodePage)
{
    char asked[16] = {0};
    if (GetEnvironmentVariableA("VQ_ACP", asked, sizeof(asked))) {
        EXPECT_EQ(GetACP(), static_cast<UINT>(atoi(asked))) << "the Wine locale was not taken from LANG/LC_ALL";
    }
    EXPECT_EQ(QzGetLocaleCP(), GetACP());
}
