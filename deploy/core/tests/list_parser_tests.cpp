// The LIST reply parser on canned replies of every layout it reads or
// refuses: what records come out, with which names, sizes, flags and times,
// and which replies fail.
#include "VqFtpListParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What one call of the parser gives. The result and the records are independent: a reply can fail
// and still hand out entries.
struct Parsed {
  // 0 when the reply was read without complaint, otherwise one of the List codes.
  unsigned long result;
  std::vector<Qz_FtpListRecord> records;
  std::vector<CString> unreadable;
};

Parsed Parse(const std::string& reply, LPCWSTR folder = L"/www", UINT codePage = CP_UTF8) {
  Parsed p;
  p.result = ParseListing(reply.data(), reply.size(), folder, p.records, codePage, &p.unreadable);
  return p;
}

SYSTEMTIME TimeOf(DATE d) {
  // Zeroed first, so the fields hold defined values even if the conversion fails.
  SYSTEMTIME t = {};
  ::VariantTimeToSystemTime(d, &t);
  return t;
}

// Joins the names with commas, so that one comparison covers count, order and spelling.
std::string Names(const Parsed& p) {
  std::string s;
  for (const auto& r : p.records) {
    if (!s.empty()) s += ",";
    s += CStringA(r.name).GetString();
  }
  return s;
}

CString FromUtf8(const char* text) {
  CString s;
  // With length -1 the count includes the terminating zero, so the buffer has room for it and
  // ReleaseBuffer can find the end of the text.
  int n = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  ::MultiByteToWideChar(CP_UTF8, 0, text, -1, s.GetBuffer(n), n);
  s.ReleaseBuffer();
  return s;
}

// What an entry must be. A link is expected with the link flag alone, not as a directory, since
// its target's kind cannot be told from the line.
enum Kind { File, Dir, Link };

// One line as servers send it, and the entry it must give.
struct LineCase {
  const char* line;  // UTF-8
  const char* name;  // UTF-8, blanks as they stand
  LONGLONG size;
  Kind kind;
  // A zero year skips the year alone, for lines that show a time instead; a zero month skips the
  // whole date, as for the "+" facts.
  int year, month, day;  // 0: not checked (a date without its year)
};

// Lines of UNIX servers (GNU ls and its localised dates, BSD and Solaris,
// servers with numeric or missing owners, fixed-column servers) and of
// Windows servers in their DOS style, each read by itself.
const LineCase kLines[] = {
    // The lines that came out with wrong names or were refused.
    {"-rw-r--r--   1 root     other        531 09-26 2000 05-unix-date file", "05-unix-date file", 531, File, 2000, 9, 26},
    {"-rw-r--r--   1 root     other        531 2005-06-07 21:22 07-unix-date file", "07-unix-date file", 531, File, 2005, 6, 7},
    {"-r-xr-xr-x   2 root     other      2235 24-04-2003 17:12 31-datetest file", "31-datetest file", 2235, File, 2003, 4, 24},
    {"-rwxr-xr-x    1 user group        9 Oct 08, 2002 09:47 23-vshell-new file", "23-vshell-new file", 9, File, 2002, 10, 8},
    {"dr-xr-xr-x   2 root                  512 Apr  8  1994 03-unix-nogroup dir", "03-unix-nogroup dir", 512, Dir, 1994, 4, 8},
    {"-rw-r--r--   1 group domain user 531 Jan 29 03:26 13-unix-domain file", "13-unix-domain file", 531, File, 0, 1, 29},
    {"2002-09-02  19:06                9,730 19-dos-longyear file", "19-dos-longyear file", 9730, File, 2002, 9, 2},
    {"-r--r--r-- 0125039 12 Nov 11 2005 53-noownergroup file", "53-noownergroup file", 12, File, 2005, 11, 11},
    // UNIX: time and year, links, numeric owners, access-list marks.
    {"-rw-r--r--   1 velquin  velquin      1234 Dec 19 19:40 Main.xml", "Main.xml", 1234, File, 0, 12, 19},
    {"drwxr-xr-x   2 velquin  velquin      4096 Mar 15  2007 my forms", "my forms", 4096, Dir, 2007, 3, 15},
    {"lrwxrwxrwx   1 root     root           11 Jan  5 10:23 www -> public_html", "www", 11, Link, 0, 1, 5},
    {"-rw-r--r--   1 1000     1000     5000000000 Feb  1  2021 disk.img", "disk.img", 5000000000LL, File, 2021, 2, 1},
    {"drwxr-xr-x+  3 alice    staff          96 Jun 30  2019 shared", "shared", 96, Dir, 2019, 6, 30},
    {"-rw-r--r--@  1 alice    staff        1024 Jul  4  2018 notes.txt", "notes.txt", 1024, File, 2018, 7, 4},
    {"-rw-r--r--   1 ftp      ftp            10 Jan 05  2001  lead", " lead", 10, File, 2001, 1, 5},
    {"-rw-r--r--   1 ftp      ftp            10 Jan 05  2001 inner  and trailing  ", "inner  and trailing  ", 10, File, 2001, 1, 5},
    {"-rw-r--r--   1 ftp      ftp            10 Jan 05  2001 \xed\x95\x9c\xea\xb8\x80\xed\x8f\xb4\xeb\x8d\x94.txt", "\xed\x95\x9c\xea\xb8\x80\xed\x8f\xb4\xeb\x8d\x94.txt", 10, File, 2001, 1, 5},
    // Group omitted, size run into an eight-wide group.
    {"-rw-r--r--   1 ftp        2048 Mar 01  2010 nogroup.bin", "nogroup.bin", 2048, File, 2010, 3, 1},
    {"-rw-r--r--   1 owner    webusers123456789 Sep 17  2015 big.zip", "big.zip", 123456789, File, 2015, 9, 17},
    // Numeric and ISO dates.
    {"-rw-r--r--   1 root     other        531 09-26 14:02 mmdd-time", "mmdd-time", 531, File, 0, 9, 26},
    {"-rw-r--r--   1 root     root         100 2005/06/07 21:22 slashed date", "slashed date", 100, File, 2005, 6, 7},
    {"-rw-r--r--   1 root     root          10 2007.03.15 dotted.txt", "dotted.txt", 10, File, 2007, 3, 15},
    {"-rw-r--r--   1 root     root         100 15-Jan-05 dd-mon-yy", "dd-mon-yy", 100, File, 2005, 1, 15},
    // Day-first localised dates, month names of other languages and CJK.
    {"-rw-r--r--   1 benutzer gruppe      4711 12. M\xc3\xa4r 2003 bericht.txt", "bericht.txt", 4711, File, 2003, 3, 12},
    {"-rw-r--r--   1 user     group        300 3 d\xc3\xa9" "c. 2012 fichier", "fichier", 300, File, 2012, 12, 3},
    {"-rw-r--r--   1 user     group        300 okt 21  2014 lista", "lista", 300, File, 2014, 10, 21},
    {"-rw-r--r--   1 usuario  grupo        300 5 septiembre 2013 informe", "informe", 300, File, 2013, 9, 5},
    {"-rw-r--r--   1 user     group        300 Mai 13  2016 datei", "datei", 300, File, 2016, 5, 13},
    {"-rw-r--r--   1 user     group        300 10\xec\x9b\x94 14  2011 \xea\xb8\xb0\xeb\xa1\x9d.txt", "\xea\xb8\xb0\xeb\xa1\x9d.txt", 300, File, 2011, 10, 14},
    {"drwxr-xr-x   2 user     group       4096  3\xe6\x9c\x88  5  2009 \xe8\xb3\x87\xe6\x96\x99", "\xe8\xb3\x87\xe6\x96\x99", 4096, Dir, 2009, 3, 5},
    {"-rw-r--r--   1 user     group        300 12\xe6\x9c\x88 25\xe6\x97\xa5 2008 nikki", "nikki", 300, File, 2008, 12, 25},
    // The folder variant: "folder" where a file has its size.
    {"drwxrwxr-x               folder        2 May 10  1996 network", "network", 0, Dir, 1996, 5, 10},
    {"-rw-r--r--   1 folder   staff        531 Jan 29 03:26 owned by folder", "owned by folder", 531, File, 0, 1, 29},
    {"-rw-r--r--   1 user     folder       531 Jan 29 03:26 grouped as folder", "grouped as folder", 531, File, 0, 1, 29},
    // DOS style: two- and four-digit years, 12- and 24-hour times, thousands separators.
    {"03-15-07  10:23AM       <DIR>          forms", "forms", 0, Dir, 2007, 3, 15},
    {"01-15-2020  03:04PM       <DIR>          x", "x", 0, Dir, 2020, 1, 15},
    {"01-15-2020  03:04PM              1234567 setup.exe", "setup.exe", 1234567, File, 2020, 1, 15},
    {"03-15-07  10:23AM                1,234 a file.txt", "a file.txt", 1234, File, 2007, 3, 15},
    {"10-08-02  19:06                 9.730 dos 24h", "dos 24h", 9730, File, 2002, 10, 8},
    {"2002-09-02  19:06       <DIR>          iso dir", "iso dir", 0, Dir, 2002, 9, 2},
    // "+" facts.
    {"+i8388621.48594,m825718503,r,s280,\tdjb.html", "djb.html", 280, File, 0, 0, 0},
    {"+/,s512,\tpub", "pub", 512, Dir, 0, 0, 0},
};

TEST(ListParser, EachLineGivesItsEntry) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.line);
    // Parsed as a reply of its own, so no neighbouring line can help to settle the layout.
    Parsed p = Parse(std::string(c.line) + "\r\n");
    EXPECT_EQ(p.result, 0u) << std::hex << p.result;
    // Stops this test if there is no single record, because the reference below needs one.
    ASSERT_EQ(p.records.size(), 1u);
    const Qz_FtpListRecord& r = p.records[0];
    EXPECT_STREQ(r.name, FromUtf8(c.name));
    // Separators are dropped whichever sign is used: "9,730" and "9.730" both give 9730. In
    // "webusers123456789" the group takes eight characters and the rest is the size. UNIX folders
    // keep their listed size, such as 4096, while <DIR> and "folder" give 0.
    EXPECT_EQ(r.size, c.size);
    EXPECT_EQ(r.directory, c.kind == Dir ? 1 : 0);
    EXPECT_EQ(r.link, c.kind == Link ? 1 : 0);
    // The folder is passed without a final slash, so the parser has to put one in between.
    EXPECT_STREQ(r.fullPath, L"/www/" + FromUtf8(c.name));
    if (c.month) {
      // Numeric dates come in several orders: "24-04-2003" is day first, "10-08-02" in a DOS line
      // is month first and gives 8 October 2002, "2005-06-07" is year first.
      SYSTEMTIME t = TimeOf(r.modified);
      if (c.year) EXPECT_EQ(t.wYear, c.year);
      EXPECT_EQ(t.wMonth, c.month);
      EXPECT_EQ(t.wDay, c.day);
    }
  }
}

// Every line of the table in one reply, in any order: each is read by
// itself, whatever came before it.
TEST(ListParser, AReplyMixesLayouts) {
  // Taken from the table, so new lines are covered here without further changes.
  const size_t n = sizeof kLines / sizeof kLines[0];
  // From both ends of the table in turn: UNIX, DOS and facts lines alternate.
  auto nth = [&](size_t i) -> const LineCase& { return kLines[i % 2 ? n - 1 - i / 2 : i / 2]; };
  // The "total" line of a UNIX listing must give neither a record nor an error, which the count
  // below confirms.
  std::string reply = "total 24\r\n";
  // For i = 0, 1, 2, 3 the lines taken are 0, n-1, 1 and n-2, so the two ends meet in the middle
  // and each line is used once.
  for (size_t i = 0; i < n; ++i) reply += std::string(nth(i).line) + "\r\n";
  Parsed p = Parse(reply);
  EXPECT_EQ(p.result, 0u) << std::hex << p.result;
  ASSERT_EQ(p.records.size(), n);
  // Records must keep the order of the reply; the same function gives the expected name for each
  // position.
  for (size_t i = 0; i < n; ++i) EXPECT_STREQ(p.records[i].name, FromUtf8(nth(i).name));
}

// Lines whose fields cannot all be found exactly: never a record, each
// handed out as it came, the lines around them read.
TEST(ListParser, UnreadableLinesAreToldAndLeftOut) {
  // The first size is 2^63, one more than a LONGLONG holds. The second is 2^64 + 10 and would come
  // out as 10 if it wrapped around. Others fail on a single field: day 45, hour 13 with PM, or a
  // group of two digits in "1,23".
  const char* lines[] = {
      "-rw-r--r-- 1 u g 9223372036854775808 Jan 05 10:23 past 63 bits",
      "-rw-r--r-- 1 u g 18446744073709551626 Jan 05 10:23 past 64 bits",
      "-rw-r--r-- 1 u g 1x0 Jan 05 10:23 not a size",
      "-rw-r--r-- 1 u g 10 yesterday name.txt",
      "-rw-r--r-- 1 u g 10 Jan 45 2001 no such day",
      "-rw-r--r-- 1 jun 10 2000 Jan 01 2001 owner read as a date",
      "-rw-r--r-- 1 u g 10 Jan 05 10:23",
      "+s-5,\tnegative.txt",
      "03-15-07  10:23AM                1,23 bad grouping",
      "03-15-07  13:23PM                 123 bad hour",
      "03-15-07  10:23AM       <DIR>             leading blanks",
      "this line is junk",
  };
  // Readable lines stand before and after the bad ones, to show that reading goes on to the end.
  std::string reply = "-rw-r--r-- 1 u g 10 Jan 05 10:23 first\r\n";
  for (const char* line : lines) reply += std::string(line) + "\r\n";
  // Has no line end, so the last line must be read without one.
  reply += "-rw-r--r-- 1 u g 20 Jan 05 10:23 last";
  Parsed p = Parse(reply);
  // The code reports that lines were left out, although two records came through.
  EXPECT_EQ(p.result, (unsigned long)ListLineUnreadable) << std::hex << p.result;
  EXPECT_EQ(Names(p), "first,last");
  // The counts must agree before the loop compares by index; a line told twice or lost would fail
  // here.
  ASSERT_EQ(p.unreadable.size(), sizeof lines / sizeof lines[0]);
  // The whole line is expected, in reply order and without its line end.
  for (size_t i = 0; i < p.unreadable.size(); ++i) EXPECT_STREQ(p.unreadable[i], CString(lines[i]));
  // Bytes that are not text of the code page are no name.
  p = Parse("-rw-r--r-- 1 u g 10 Jan 05 10:23 bad\xff\xfe utf-8\r\n");
  // The bytes FF and FE never occur in UTF-8. The line is refused as a whole rather than given a
  // name with replacement characters.
  EXPECT_EQ(p.result, (unsigned long)ListLineUnreadable);
  EXPECT_EQ(p.records.size(), 0u);
  EXPECT_EQ(p.unreadable.size(), 1u);
}

// The names come in the encoding of the connection: UTF-8, or the
// project's code page when the server does not speak UTF-8.
TEST(ListParser, NamesInTheCodePageOfTheConnection) {
  // Four Korean syllables, three bytes each in UTF-8. The same name follows in code page 949 with
  // two bytes each, and both must give the same four UTF-16 units.
  Parsed p = Parse("drwxr-xr-x 2 u g 4096 Jan 05 10:23 \xed\x95\x9c\xea\xb8\x80\xed\x8f\xb4\xeb\x8d\x94\r\n");
  ASSERT_EQ(p.records.size(), 1u);
  EXPECT_STREQ(p.records[0].name, L"\xD55C\xAE00\xD3F4\xB354");
  // The code page is passed explicitly; read as UTF-8 these bytes would not be valid text.
  p = Parse("drwxr-xr-x 2 u g 4096 Jan 05 10:23 \xc7\xd1\xb1\xdb\xc6\xfa\xb4\xf5\r\n", L"/www", 949);
  ASSERT_EQ(p.records.size(), 1u);
  EXPECT_STREQ(p.records[0].name, L"\xD55C\xAE00\xD3F4\xB354");
}

// One whole reply with its result code and the names it must give, for cases where the lines act
// together.
struct ReplyCase {
  const char* what;
  // A std::string rather than a plain pointer, because one reply starts with a zero byte and needs
  // an explicit length.
  std::string reply;
  unsigned long result;
  // Also filled for a failing reply if entries came before the failure.
  std::vector<const wchar_t*> names;
};

TEST(ListParser, RepliesGiveTheirEntries) {
  // Layouts the parser knows but does not read, VMS and bracketed, give ListNoParser. Text of no
  // known layout, such as "hello world" alone, gives ListBadField. The two growing sizes show that
  // columns are not taken from the line before.
  const ReplyCase cases[] = {
      {"the last entry without a line end",
       "-rw-r--r-- 1 u g 10 Jan 05 10:23 a.txt\r\n-rw-r--r-- 1 u g 20 Jan 05 10:23 b.txt", 0, {L"a.txt", L"b.txt"}},
      {"lines ending in a bare LF", "-rw-r--r-- 1 u g 10 Jan 05 10:23 a.txt\n", 0, {L"a.txt"}},
      {"dots, absolute and nested names are never given out",
       "drwxr-xr-x 2 u g 4096 Jan 05 10:23 .\r\ndrwxr-xr-x 2 u g 4096 Jan 05 10:23 ..\r\n"
       "-rw-r--r-- 1 u g 10 Jan 05 10:23 /etc/passwd\r\n-rw-r--r-- 1 u g 10 Jan 05 10:23 a\\b\r\n"
       "-rw-r--r-- 1 u g 10 Jan 05 10:23 kept\r\n",
       0, {L"kept"}},
      {"a size FOLDER gives a folder",
       "drwxr-xr-x 1 owner group folder Jan 05 10:23 pub\r\n"
       "-rw-r--r-- 1 owner group 100 Jan 05 10:23 a.txt\r\n"
       "drwxr-xr-x 1 owner group FOLDER Jan 05 10:23 lib\r\n",
       0, {L"pub", L"a.txt", L"lib"}},
      {"a size column that grows from line to line",
       "-rw-r--r-- 1 u g     5 Jan 05  2020 aaaaaa\r\n-rw-r--r-- 1 u g 123456789012 Jan 05  2020 bbbbbb\r\n", 0,
       {L"aaaaaa", L"bbbbbb"}},
      {"VMS", "DISK$USERS:[ME]\r\n\r\nFILE.TXT;1   2/4  15-MAR-2007 10:23 [ME] (RWED,RWED,,)\r\n",
       ListNoParser, {}},
      {"bracketed", "d [RWCEAFMS] user 512 Jan 05 10:23 pub\r\n", ListNoParser, {}},
      {"a refused line ends the reply, earlier entries stay",
       "-rw-r--r-- 1 u g 10 Jan 05 10:23 a.txt\r\nd [RWCEAFMS] user 512 Jan 05 10:23 pub\r\n", ListNoParser, {L"a.txt"}},
      {"nothing readable", "hello world\r\n", ListBadField, {}},
      {"binary garbage", std::string("\x00\x01\x02\r\n\xfe\xfe\r\n", 8), ListBadField, {}},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.what);
    Parsed p = Parse(c.reply);
    // Entries left out for their names, such as ".", ".." or "/etc/passwd", do not count as
    // errors: that reply still gives 0.
    EXPECT_EQ(p.result, c.result) << std::hex << p.result;
    // Compared before the loop indexes the records; the names found are printed if the count is
    // wrong.
    ASSERT_EQ(p.records.size(), c.names.size()) << Names(p);
    for (size_t i = 0; i < c.names.size(); ++i) EXPECT_STREQ(p.records[i].name, c.names[i]);
  }
}

TEST(ListParser, DosTimesAndCenturies) {
  // On the 12-hour clock 12:05AM is 0:05 and 12:05PM stays 12:05, while 01:05PM becomes 13:05.
  // Two-digit years turn over between 69 and 70: 69 gives 2069, 70 gives 1970.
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
    // Looks at the converted date, so the century and the hour have passed through the DATE value
    // as well.
    SYSTEMTIME t = TimeOf(p.records[0].modified);
    EXPECT_EQ(t.wYear, c.year);
    EXPECT_EQ(t.wMonth, c.month);
    EXPECT_EQ(t.wDay, c.day);
    EXPECT_EQ(t.wHour, c.hour);
    EXPECT_EQ(t.wMinute, c.minute);
  }
}

TEST(ListParser, UnixDates) {
  // Two date forms in one reply: a dotted date without a time and a month name with a year. Both
  // mean 15 March 2007.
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
  // A single line without its line end, and the layout it must be taken for.
  struct {
    const char* line;
    // Held as an int, so that the table can be compared with whatever the classifier returns.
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
  // Similar beginnings must be told apart: "d [" is bracketed although UNIX folders also start
  // with "d", and "drwxrwxr-x+folder" is the folder variant. A version such as ";1" after the name
  // is enough for VMS. An empty line is unknown.
  for (const auto& c : cases) EXPECT_EQ(ClassifyListLine(CString(c.line)), c.format) << c.line;
}

}  // namespace

#include "VqRemoteList.h"

#include <algorithm>

namespace {

TEST(RemoteList, SizesDatesAndTypes) {
  // Sizes are rounded up to whole KB and never shown below 1. So 1025 bytes give 2, and 1234567 /
  // 1024 = 1205.6 gives 1,206.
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
  // Month, day and a two-digit year are padded with zeros. The hour is not, as the 1:05pm below
  // shows, and midnight is written as 12.
  EXPECT_STREQ(VqFormatListDate(d), L"03-05-07 12:05am");
  t.wHour = 13;
  ::SystemTimeToVariantTime(&t, &d);
  EXPECT_STREQ(VqFormatListDate(d), L"03-05-07 1:05pm");
  Qz_FtpListRecord r;
  r.name = L"main.xml";
  // The type is the extension in capitals followed by "File"; a name without a dot gives "File"
  // alone.
  EXPECT_STREQ(VqRemoteTypeName(r), L"XML File");
  r.name = L"README";
  EXPECT_STREQ(VqRemoteTypeName(r), L"File");
  // The name stays README, so the flag alone decides, ahead of the name.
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
  // Unlike the list column, this line shows 0KB for an empty file and no thousands separators. It
  // rounds up too: 5000000000 / 1024 = 4882812.5 gives 4882813. A time of 0 leaves the text after
  // the colon empty.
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

// Takes the rows by value, so one sort does not influence the next. The result has a blank after
// every name, also the last, and the expected texts include it.
std::string Order(std::vector<Qz_FtpListRecord> rows, int column, BOOL ascending) {
  // The comparison must be a strict ordering, as the standard library requires, so equal entries
  // may not compare below zero. A stable sort leaves such entries in their original order.
  std::stable_sort(rows.begin(), rows.end(), [&](const Qz_FtpListRecord& a, const Qz_FtpListRecord& b) {
    return VqCompareRemoteEntries(a, b, column, ascending) < 0;
  });
  std::string s;
  for (const auto& r : rows) s += std::string(CStringA(r.name).GetString()) + " ";
  return s;
}

TEST(RemoteList, SortingKeepsTheParentRowFirst) {
  // The rows start out mixed, with the parent row second, so it must be moved to reach the top.
  std::vector<Qz_FtpListRecord> rows(5);
  const wchar_t* names[] = {L"b.txt", L"..", L"forms", L"a.xml", L"js"};
  const LONGLONG sizes[] = {10, 0, 0, 20, 0};
  for (int i = 0; i < 5; ++i) {
    rows[i].name = names[i];
    rows[i].size = sizes[i];
    // Rows 1, 2 and 4 are "..", "forms" and "js"; the parent row is an ordinary directory entry
    // apart from its name.
    rows[i].directory = (i == 1 || i == 2 || i == 4) ? 1 : 0;
  }
  EXPECT_EQ(Order(rows, 0, TRUE), ".. forms js a.xml b.txt ");
  // Descending turns the order round within the folders and within the files, but not between the
  // two groups, and ".." stays on top.
  EXPECT_EQ(Order(rows, 0, FALSE), ".. js forms b.txt a.xml ") << "descending: folders stay above files";
  EXPECT_EQ(Order(rows, 1, TRUE), ".. forms js b.txt a.xml ");
  // Here the direction does move folders: 20 and 10 come before the folders' size 0. The parent
  // row also has size 0 and is still first.
  EXPECT_EQ(Order(rows, 1, FALSE), ".. a.xml b.txt forms js ") << "by size descending folders go last";
  // Column 2 puts b.txt before a.xml, the reverse of the order by name, with the folders first.
  EXPECT_EQ(Order(rows, 2, TRUE), ".. forms js b.txt a.xml ");
}

}  // namespace
