// The SourceSafe adaptor's plain text: SourceSafe paths from the working
// folder and from the user's ss.ini, status records, dates and the history
// filter.
#include "VssText.h"
#include "ScmTestFiles.h"

#include <gtest/gtest.h>
#include <oleauto.h>

#include <string>

namespace {

CString TempFile(LPCWSTR name) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  return CString(folder) + name;
}

// Builds an automation date: days since 30 December 1899 with the time as the fraction, so noon on
// 2024/01/01 is 45292.5. The default time is the one the FormatVssDate check expects.
double Date(int y, int m, int d, int h = 10, int min = 20, int s = 30) {
  SYSTEMTIME t = {};
  t.wYear = (WORD)y;
  t.wMonth = (WORD)m;
  t.wDay = (WORD)d;
  t.wHour = (WORD)h;
  t.wMinute = (WORD)min;
  t.wSecond = (WORD)s;
  double date = 0;
  SystemTimeToVariantTime(&t, &date);
  return date;
}

}  // namespace

TEST(VssText, WorkingFolderMapping) {
  struct Case {
    LPCWSTR path, folder, spec;
  } cases[] = {
      {L"C:\\Work\\App\\Form1.xml", L"C:\\Work", L"$/App/Form1.xml"},
      {L"C:\\Work", L"C:\\Work", L"$/"},
      {L"C:\\Work\\", L"C:\\Work", L"$/"},
      {L"c:\\WORK\\App\\f.xml", L"C:\\Work\\", L"$/App/f.xml"},
      {L"D:\\Other\\a.xml", L"C:\\Work", L""},
      // A prefix counts only up to a separator.
      {L"C:\\Work2\\a.xml", L"C:\\Work", L""},
      {L"C:\\Work\\a.xml", L"", L""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CString(c.spec), VssMapToWorkingFolder(c.path, c.folder)) << c.path << " under " << c.folder;
}

TEST(VssText, UserIniLookup) {
  CString ini = TempFile(L"vss_text_ss.ini");
  // The shorter project first: the longer one wins whatever the order.
  scmtest::WriteBytes(ini,
                      "[$/App]\r\nDir (thishost)=C:\\Src\\App\r\nDir (otherhost)=C:\\Src\\Forms\r\n"
                      "[$/App/Forms]\r\nDir (thishost)=C:\\Src\\App\\Forms\\\r\n"
                      "[$/Lib]\r\nDir (otherhost)=C:\\Lib\r\n"
                      "[$/]\r\nDir (thishost)=C:\\Root\r\n");
  // Lookups count just the entries under this key, so C:\Lib and C:\Src\Forms, listed for
  // otherhost, are not found.
  CString key = VssHostKey("thishost");
  EXPECT_EQ(CString(L"Dir (thishost)"), key);
  struct Case {
    LPCWSTR path;
    BOOL folder;
    LPCWSTR spec;  // null: not found
  } cases[] = {
      {L"C:\\Src\\App\\Forms\\Sub\\F.xml", FALSE, L"$/App/Forms/Sub/F.xml"},
      {L"C:\\Src\\App\\F.xml", FALSE, L"$/App/F.xml"},
      {L"C:\\SRC\\app\\f.XML", FALSE, L"$/App/f.XML"},
      {L"C:\\Src\\App\\Forms", TRUE, L"$/App/Forms"},
      {L"C:\\Src\\App\\Deep\\er\\x.xml", FALSE, L"$/App/Deep/er/x.xml"},
      {L"C:\\Root\\x.xml", FALSE, L"$/x.xml"},
      {L"C:\\Root\\a\\x.xml", FALSE, L"$/a/x.xml"},
      // Another computer's keys, and folders that only share a prefix.
      {L"C:\\Lib\\l.xml", FALSE, nullptr},
      {L"C:\\Src\\Forms\\f.xml", FALSE, nullptr},
      {L"C:\\Src\\App2\\f.xml", FALSE, nullptr},
  };
  // The project is spelled as in its section and the rest as in the path: C:\SRC\app\f.XML gives
  // $/App/f.XML. The placeholder spec shows in the message if a lookup answers found without
  // setting it.
  for (const Case& c : cases) {
    CString spec = L"<none>";
    BOOL found = VssFindSpecInIni(c.path, c.folder, ini, key, &spec);
    EXPECT_EQ(c.spec != nullptr, !!found) << c.path;
    if (c.spec && found) {
      EXPECT_EQ(CString(c.spec), spec) << c.path;
    }
  }
  CString spec;
  EXPECT_FALSE(VssFindSpecInIni(L"C:\\Src\\App\\F.xml", FALSE, TempFile(L"vss_text_missing.ini"), key, &spec));
  DeleteFileW(ini);
  EXPECT_EQ(CString(L"C:\\db\\users\\alice\\ss.ini"), VssUserIniPath(L"C:\\db\\srcsafe.ini", L"alice"));
}

TEST(VssText, RecordsAndDates) {
  CString fields[kVssStatusFields];
  VssDefaultFields(fields, L"C:\\w\\a.xml", L"$/a.xml");
  // Eleven fields joined by ten # signs: the two paths, File, False and seven question marks.
  EXPECT_EQ(CString(L"C:\\w\\a.xml#$/a.xml#File#False#?#?#?#?#?#?#?"), VssStatusRecord(fields));
  fields[5] = L"a # in it";
  // Replacing # by itself counts the signs without changing the text. A # dropped from the field
  // would give 10, a doubled one 12.
  EXPECT_EQ(11, VssStatusRecord(fields).Replace(L"#", L"#")) << "ten separators and the one in the text";
  EXPECT_EQ(CString(L"2024/01/31 10:20:30"), FormatVssDate(Date(2024, 1, 31)));
  // The value lies far before the year 100, where automation dates begin, so it cannot be
  // converted.
  EXPECT_EQ(CString(L"Format error"), FormatVssDate(-1e10));
}

// Both bounds are whole days: a to of 2024/01/31 keeps 23:59:59 of that day, and 2024/02/01 is
// dropped.
TEST(VssText, HistoryFilter) {
  VssHistoryFilter january;
  january.from = L"2024/01/01";
  january.to = L"2024/01/31";
  EXPECT_TRUE(VssHistoryKeeps(january, L"alice", Date(2024, 1, 1, 0, 0, 0), L"", TRUE));
  EXPECT_TRUE(VssHistoryKeeps(january, L"alice", Date(2024, 1, 31, 23, 59, 59), L"", TRUE));
  EXPECT_FALSE(VssHistoryKeeps(january, L"alice", Date(2023, 12, 31), L"", TRUE));
  EXPECT_FALSE(VssHistoryKeeps(january, L"alice", Date(2024, 2, 1), L"", TRUE));
  VssHistoryFilter fromOnly;
  fromOnly.from = L"2024/01/01";
  // A from without a to sets no limit: 2020 lies before it and is kept.
  EXPECT_TRUE(VssHistoryKeeps(fromOnly, L"alice", Date(2020, 1, 1), L"", TRUE));

  VssHistoryFilter bob;
  bob.user = L"BOB";
  EXPECT_TRUE(VssHistoryKeeps(bob, L"bob", Date(2024, 1, 1), L"", TRUE));
  EXPECT_FALSE(VssHistoryKeeps(bob, L"alice", Date(2024, 1, 1), L"", TRUE));

  // noLabels drops entries with a label and labelsOnly those without, so both together drop either
  // kind. The date 0 does not matter, as none of these filters has a range.
  VssHistoryFilter noLabels;
  noLabels.includeLabels = 0;
  VssHistoryFilter labelsOnly;
  labelsOnly.labelsOnly = 1;
  VssHistoryFilter both = noLabels;
  both.labelsOnly = 1;
  EXPECT_FALSE(VssHistoryKeeps(noLabels, L"a", 0, L"REL1", TRUE));
  EXPECT_TRUE(VssHistoryKeeps(noLabels, L"a", 0, L"", TRUE));
  EXPECT_TRUE(VssHistoryKeeps(labelsOnly, L"a", 0, L"REL1", TRUE));
  EXPECT_FALSE(VssHistoryKeeps(labelsOnly, L"a", 0, L"", TRUE));
  EXPECT_FALSE(VssHistoryKeeps(both, L"a", 0, L"REL1", TRUE));
  EXPECT_FALSE(VssHistoryKeeps(both, L"a", 0, L"", TRUE));
  // A label that could not be read filters nothing.
  EXPECT_TRUE(VssHistoryKeeps(labelsOnly, L"a", 0, L"", FALSE));
}
