// The LIST reply parser on canned replies of every layout it reads or
// refuses: what records come out, with which names, sizes, flags and times,
// and which replies fail.
#include "VqFtpListParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
  unsigned long result;
  std::vector<Qz_FtpListRecord> records;
};

Parsed Parse(const std::string& reply, LPCWSTR folder = L"/www") {
  Parsed p;
  p.result = ParseListing(reply.data(), reply.size(), folder, p.records);
  return p;
}

SYSTEMTIME TimeOf(DATE d) {
  SYSTEMTIME t = {};
  ::VariantTimeToSystemTime(d, &t);
  return t;
}

std::string Names(const Parsed& p) {
  std::string s;
  for (const auto& r : p.records) {
    if (!s.empty()) s += ",";
    s += CStringA(r.name).GetString();
  }
  return s;
}

// One entry expected in a reply.
struct Entry {
  const wchar_t* name;
  LONGLONG size;
  int directory, link;
  const wchar_t* linkTarget;
};

struct ReplyCase {
  const char* what;
  std::string reply;
  bool ok;
  std::vector<Entry> entries;
};

TEST(ListParser, RepliesGiveTheirEntries) {
  const ReplyCase cases[] = {
      {"UNIX with total and a symbolic link",
       "total 24\r\n"
       "-rw-r--r--   1 u g  1206 Jan 05 10:23 readme.txt\r\n"
       "drwxr-xr-x   2 u g  4096 Mar 15  2007 forms\r\n"
       "lrwxrwxrwx   1 u g    11 Jan 05 10:23 www -> public_html\r\n",
       true,
       {{L"readme.txt", 1206, 0, 0, L""}, {L"forms", 4096, 1, 0, L""}, {L"www", 11, 0, 1, L"public_html"}}},
      {"the listing of the loopback server",
       "-rw-r--r--   1 velquin  velquin      1234 Dec 19 19:40 Main.xml\r\n"
       "drwxrwxr-x   2 velquin  velquin      4096 Dec 19 19:40 my forms\r\n",
       true,
       {{L"Main.xml", 1234, 0, 0, L""}, {L"my forms", 4096, 1, 0, L""}}},
      {"sizes of 2 GiB and more", "-rw-r--r-- 1 u g 3000000000 Jan 05 10:23 big.iso\r\n", true,
       {{L"big.iso", 3000000000LL, 0, 0, L""}}},
      {"a date of one word with two dots", "-rw-r--r-- 1 u g 10 2007.03.15 name.txt\r\n", true,
       {{L"name.txt", 10, 0, 0, L""}}},
      {"any other date of one word skips the line", "-rw-r--r-- 1 u g 10 yesterday name.txt\r\n", true, {}},
      {"garbage lines among UNIX lines are skipped",
       "-rw-r--r-- 1 u g 10 Jan 05 10:23 a.txt\r\nthis line is junk\r\nx\r\n\x01\x02\xff\r\n"
       "-rw-r--r-- 1 u g 20 Jan 05 10:23 b.txt\r\n",
       true,
       {{L"a.txt", 10, 0, 0, L""}, {L"b.txt", 20, 0, 0, L""}}},
      {"the last entry without a line end",
       "-rw-r--r-- 1 u g 10 Jan 05 10:23 a.txt\r\n-rw-r--r-- 1 u g 20 Jan 05 10:23 b.txt", true,
       {{L"a.txt", 10, 0, 0, L""}, {L"b.txt", 20, 0, 0, L""}}},
      {"lines ending in a bare LF", "-rw-r--r-- 1 u g 10 Jan 05 10:23 a.txt\n", true, {{L"a.txt", 10, 0, 0, L""}}},
      {"dots, absolute and nested names are never given out",
       "drwxr-xr-x 2 u g 4096 Jan 05 10:23 .\r\ndrwxr-xr-x 2 u g 4096 Jan 05 10:23 ..\r\n"
       "-rw-r--r-- 1 u g 10 Jan 05 10:23 /etc/passwd\r\n-rw-r--r-- 1 u g 10 Jan 05 10:23 a\\b\r\n"
       "-rw-r--r-- 1 u g 10 Jan 05 10:23 kept\r\n",
       true,
       {{L"kept", 10, 0, 0, L""}}},
      {"a size FOLDER reads the reply again in the folder layout, once",
       "drwxr-xr-x 1 owner group folder Jan 05 10:23 pub\r\n"
       "-rw-r--r-- 1 owner group 100 Jan 05 10:23 a.txt\r\n"
       "drwxr-xr-x 1 owner group FOLDER Jan 05 10:23 lib\r\n",
       true,
       {{L"pub", 0, 1, 0, L""}, {L"a.txt", 100, 0, 0, L""}, {L"lib", 0, 1, 0, L""}}},
      {"an unreadable size fails the reply, earlier entries stay",
       "-rw-r--r-- 1 u g 10 Jan 05 10:23 a.txt\r\n-rw-r--r-- 1 u g 1x0 Jan 05 10:23 b.txt\r\n", false,
       {{L"a.txt", 10, 0, 0, L""}}},
      {"MS-DOS", "03-15-07  10:23AM       <DIR>          forms\r\n03-15-07  10:23AM                1,234 a.txt\r\n",
       true,
       {{L"forms", 0, 1, 0, L""}, {L"a.txt", 1234, 0, 0, L""}}},
      {"facts", "+/,s512,\tpub\r\n+s1024,m1000000000,\treadme.txt\r\n", true,
       {{L"pub", 512, 1, 0, L""}, {L"readme.txt", 1024, 0, 0, L""}}},
      {"VMS", "DISK$USERS:[ME]\r\n\r\nFILE.TXT;1   2/4  15-MAR-2007 10:23 [ME] (RWED,RWED,,)\r\n", false, {}},
      {"bracketed", "d [RWCEAFMS] user 512 Jan 05 10:23 pub\r\n", false, {}},
      {"nothing readable", "hello world\r\n", false, {}},
      {"binary garbage", std::string("\x00\x01\x02\r\n\xfe\xfe\r\n", 8), false, {}},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.what);
    Parsed p = Parse(c.reply);
    EXPECT_EQ(p.result == 0, c.ok) << std::hex << p.result;
    ASSERT_EQ(p.records.size(), c.entries.size()) << Names(p);
    for (size_t i = 0; i < c.entries.size(); ++i) {
      const Entry& e = c.entries[i];
      const Qz_FtpListRecord& r = p.records[i];
      EXPECT_STREQ(r.name, e.name);
      EXPECT_EQ(r.size, e.size) << CStringA(r.name).GetString();
      EXPECT_EQ(r.directory, e.directory) << CStringA(r.name).GetString();
      EXPECT_EQ(r.link, e.link) << CStringA(r.name).GetString();
      EXPECT_STREQ(r.linkTarget, e.linkTarget);
      EXPECT_STREQ(r.fullPath, CString(L"/www/") + e.name);
    }
  }
}

TEST(ListParser, DosTimesAndCenturies) {
  struct {
    const char* line;
    int year, month, day, hour, minute;
  } cases[] = {
      {"03-15-07  10:23AM       <DIR>          forms", 2007, 3, 15, 10, 23},
      {"03-15-07  12:05AM       <DIR>          forms", 2007, 3, 15, 0, 5},
      {"03-15-07  12:05PM       <DIR>          forms", 2007, 3, 15, 12, 5},
      {"03-15-07  01:05PM       <DIR>          forms", 2007, 3, 15, 13, 5},
      {"12-31-69  10:23AM       <DIR>          forms", 2069, 12, 31, 10, 23},
      {"01-01-70  10:23AM       <DIR>          forms", 1970, 1, 1, 10, 23},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Parsed p = Parse(std::string(c.line) + "\r\n");
    ASSERT_EQ(p.records.size(), 1u);
    SYSTEMTIME t = TimeOf(p.records[0].modified);
    EXPECT_EQ(t.wYear, c.year);
    EXPECT_EQ(t.wMonth, c.month);
    EXPECT_EQ(t.wDay, c.day);
    EXPECT_EQ(t.wHour, c.hour);
    EXPECT_EQ(t.wMinute, c.minute);
  }
}

TEST(ListParser, UnixDates) {
  Parsed p = Parse("-rw-r--r-- 1 u g 10 2007.03.15 a.txt\r\ndrwxr-xr-x 2 u g 4096 Mar 15  2007 forms\r\n");
  ASSERT_EQ(p.records.size(), 2u);
  for (const auto& r : p.records) {
    SYSTEMTIME t = TimeOf(r.modified);
    EXPECT_EQ(t.wYear, 2007) << CStringA(r.name).GetString();
    EXPECT_EQ(t.wMonth, 3);
    EXPECT_EQ(t.wDay, 15);
  }
}

TEST(ListParser, Classification) {
  struct {
    const char* line;
    int format;
  } cases[] = {
      {"total 24", FtpListUnix},
      {"-rw-r--r-- 1 u g 10 Jan 05 10:23 a", FtpListUnix},
      {"d [RWCEAFMS] user 512 Jan 05 10:23 pub", FtpListBracketed},
      {"drwxrwxr-x+folder        2 May 10  1996 network", FtpListFolder},
      {"DISK$USERS:[ME]", FtpListVms},
      {"FILE.TXT;1 2/4", FtpListVms},
      {"03-15-07  10:23AM <DIR> forms", FtpListDos},
      {"+/,s512,\tpub", FtpListFacts},
      {"hello world", FtpListUnknown},
      {"", FtpListUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyListLine(CString(c.line)), c.format) << c.line;
}

}  // namespace

#include "VqRemoteList.h"

#include <algorithm>

namespace {

TEST(RemoteList, SizesDatesAndTypes) {
  struct {
    LONGLONG bytes;
    const wchar_t* text;
  } sizes[] = {{0, L"1 KB"}, {1, L"1 KB"}, {1024, L"1 KB"}, {1025, L"2 KB"}, {1234567, L"1,206 KB"},
               {3000000000LL, L"2,929,688 KB"}};
  for (const auto& s : sizes) EXPECT_STREQ(VqFormatSizeKB(s.bytes), s.text) << s.bytes;
  SYSTEMTIME t = {};
  t.wYear = 2007;
  t.wMonth = 3;
  t.wDay = 5;
  t.wHour = 0;
  t.wMinute = 5;
  DATE d = 0;
  ::SystemTimeToVariantTime(&t, &d);
  EXPECT_STREQ(VqFormatListDate(d), L"03-05-07 12:05am");
  t.wHour = 13;
  ::SystemTimeToVariantTime(&t, &d);
  EXPECT_STREQ(VqFormatListDate(d), L"03-05-07 1:05pm");
  Qz_FtpListRecord r;
  r.name = L"main.xml";
  EXPECT_STREQ(VqRemoteTypeName(r), L"XML File");
  r.name = L"README";
  EXPECT_STREQ(VqRemoteTypeName(r), L"File");
  r.directory = 1;
  EXPECT_STREQ(VqRemoteTypeName(r), L"Folder");
}

TEST(RemoteList, TheInformationLineOfAnEntry) {
  SYSTEMTIME t = {};
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = 19;
  t.wHour = 12;
  t.wMinute = 7;
  DATE d = 0;
  ::SystemTimeToVariantTime(&t, &d);
  const struct {
    LONGLONG bytes;
    DATE time;
    const wchar_t* text;
  } lines[] = {
      {0, d, L"Time modified : 12-19-26 12:07pm, File size : 0KB (0bytes)"},
      {1, d, L"Time modified : 12-19-26 12:07pm, File size : 1KB (1bytes)"},
      {1024, d, L"Time modified : 12-19-26 12:07pm, File size : 1KB (1024bytes)"},
      {1025, 0, L"Time modified : , File size : 2KB (1025bytes)"},
      {5000000000LL, 0, L"Time modified : , File size : 4882813KB (5000000000bytes)"},
  };
  for (const auto& l : lines) EXPECT_STREQ(VqRemoteInfoLine(l.bytes, l.time), l.text) << l.bytes;
}

std::string Order(std::vector<Qz_FtpListRecord> rows, int column, BOOL ascending) {
  std::stable_sort(rows.begin(), rows.end(), [&](const Qz_FtpListRecord& a, const Qz_FtpListRecord& b) {
    return VqCompareRemoteEntries(a, b, column, ascending) < 0;
  });
  std::string s;
  for (const auto& r : rows) s += std::string(CStringA(r.name).GetString()) + " ";
  return s;
}

TEST(RemoteList, SortingKeepsTheParentRowFirst) {
  std::vector<Qz_FtpListRecord> rows(5);
  const wchar_t* names[] = {L"b.txt", L"..", L"forms", L"a.xml", L"js"};
  const LONGLONG sizes[] = {10, 0, 0, 20, 0};
  for (int i = 0; i < 5; ++i) {
    rows[i].name = names[i];
    rows[i].size = sizes[i];
    rows[i].directory = (i == 1 || i == 2 || i == 4) ? 1 : 0;
  }
  EXPECT_EQ(Order(rows, 0, TRUE), ".. forms js a.xml b.txt ");
  EXPECT_EQ(Order(rows, 0, FALSE), ".. js forms b.txt a.xml ") << "descending: folders stay above files";
  EXPECT_EQ(Order(rows, 1, TRUE), ".. forms js b.txt a.xml ");
  EXPECT_EQ(Order(rows, 1, FALSE), ".. a.xml b.txt forms js ") << "by size descending folders go last";
  EXPECT_EQ(Order(rows, 2, TRUE), ".. forms js b.txt a.xml ");
}

}  // namespace
