// What the MaxPlus adaptor reads and writes as text: the server's list
// replies, the locked-content entries, map files, the names that may become
// local files, and server paths.
#include "MaxPlusText.h"
#include "ScmPaths.h"
#include "ScmPipeRunner.h"
#include "ScmTestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A reply with the separators written as <ESC>, <FS> and <GS>.
CString Reply(const wchar_t* text) {
  // The marks are written out because a C++ hex escape takes every hex digit that follows:
  // L"\x1cForms" would read the F as part of the number.
  CString reply = text;
  reply.Replace(L"<ESC>", L"\x1b");
  reply.Replace(L"<FS>", L"\x1c");
  reply.Replace(L"<GS>", L"\x1d");
  return reply;
}

// Each entry ends with "|", so one comparison checks count, order and text: an empty list gives
// "", while a list holding one empty entry gives "|".
std::wstring Joined(const CStringArray& list) {
  std::wstring all;
  for (INT_PTR i = 0; i < list.GetSize(); ++i) all += std::wstring(list[i].GetString()) + L"|";
  return all;
}

TEST(MaxPlusReplies, LogInGivesTheUsersSiteIds) {
  struct Case {
    const wchar_t* reply;
    BOOL accepted;
    const wchar_t* ids;
  } cases[] = {
      {L"SITE_ID: 3<FS>5<FS>COMMAND: LOGIN_OK \n\n", TRUE, L"3|5|"},
      {L"SITE_ID:  3 <FS>SITE_ID: 5<FS>7COMMAND: LOGIN_OK \n\n", TRUE, L"3|5|"},  // after the last FS: unused
      {L"LOGIN_OK \n\n", TRUE, L""},                                               // no "COMMAND: ": no sites
      {L"SITE_ID: <FS><FS>COMMAND: LOGIN_OK \n\n", TRUE, L""},                    // empty ids are left out
      {L"SITE_ID: 3<FS>COMMAND: LOGIN_FAIL \n\n", FALSE, L""},                    // refused: no sites read
  };
  // The list is new for each case, so ids from an accepted reply cannot show up in the next one.
  for (const Case& c : cases) {
    CStringArray ids;
    EXPECT_EQ(c.accepted, MaxPlusParseLogin(Reply(c.reply), ids)) << c.reply;
    EXPECT_EQ(c.ids, Joined(ids)) << c.reply;
  }
}

TEST(MaxPlusReplies, SiteListAndSiteNames) {
  CStringArray sites;
  // The old entry tells two results apart: a reply without the marker keeps it, while the good
  // reply below replaces it instead of adding to it.
  sites.Add(L"old:entry");
  EXPECT_FALSE(MaxPlusParseSiteList(Reply(L"COMMAND: TRUE \n\n"), sites));
  EXPECT_EQ(L"old:entry|", Joined(sites)) << "a reply without LIST: leaves the list";
  EXPECT_TRUE(MaxPlusParseSiteList(Reply(L"LIST: 3<FS>Main<ESC>LIST: 5<FS>Archive<ESC>9<FS>Cut"), sites));
  EXPECT_EQ(L"3:Main|5:Archive|", Joined(sites)) << "a record without its ESC is not added";
  // Blanks around the id asked for are ignored, so " 5 " finds the entry "5:Archive".
  EXPECT_STREQ(L"Archive", MaxPlusSiteName(sites, L" 5 ").GetString());
  // An id that is not in the list gives an empty name.
  EXPECT_STREQ(L"", MaxPlusSiteName(sites, L"9").GetString());
}

TEST(MaxPlusReplies, CategoryAndContentRecords) {
  std::vector<MaxPlusCategory> top =
      MaxPlusParseTopCategories(Reply(L"LIST: 12<FS>Forms<ESC>13<FS>Forms 2008<ESC>14<FS>Cut COMMAND: TRUE \n\n"));
  // ASSERT stops the test here on a wrong count, since the lines below index the vector. The
  // record 14 has no ESC before COMMAND and is dropped, which leaves two.
  ASSERT_EQ(2u, top.size());
  EXPECT_STREQ(L"12", top[0].id.GetString());
  EXPECT_STREQ(L"Forms", top[0].name.GetString());
  EXPECT_STREQ(L"13", top[1].id.GetString());
  EXPECT_STREQ(L"Forms 2008", top[1].name.GetString()) << "digits of a name stay in the name";

  // Names here are paths from the top category, so the third record gives "Forms/Sub/Deep" and not
  // just "Deep".
  std::vector<MaxPlusCategory> below = MaxPlusParseSubCategories(
      Reply(L"LIST: 12<FS>Forms<ESC>14<FS>Forms/Sub<ESC>16<FS>Forms/Sub/Deep<ESC>COMMAND: TRUE \n\n"));
  ASSERT_EQ(2u, below.size()) << "the first record is the category asked for";
  EXPECT_STREQ(L"14", below[0].id.GetString());
  EXPECT_STREQ(L"Forms/Sub/Deep", below[1].name.GetString());

  // The fields are id, name and version. The date after them may be there, as for 345, or missing,
  // as for 346.
  std::vector<MaxPlusContent> contents = MaxPlusParseContents(
      Reply(L"LIST: 345<FS>main.xml<FS>3<FS>2024-05-01<ESC>346<FS>list.xml<FS>1<ESC>COMMAND: TRUE \n\n"));
  ASSERT_EQ(2u, contents.size());
  EXPECT_STREQ(L"345", contents[0].id.GetString());
  EXPECT_STREQ(L"main.xml", contents[0].fileName.GetString());
  EXPECT_STREQ(L"3", contents[0].version.GetString());
  EXPECT_STREQ(L"list.xml", contents[1].fileName.GetString());
  // An error reply gives an empty vector, the same result as a category without contents.
  EXPECT_TRUE(MaxPlusParseContents(Reply(L"ERROR : NO_CATEGORY \n\n")).empty());
}

TEST(MaxPlusReplies, LockedRecordsBecomePathAndOwner) {
  CStringArray locked;
  // This entry must be gone after the call: the parser replaces the list's contents.
  locked.Add(L"stale[x/y]");
  MaxPlusParseLockedList(
      Reply(L"LIST: FULL_PATH<GS>Forms/main.xml<FS>IS_CHECK_OUT<GS>TRUE<FS>LOGIN_ID<GS>alice<FS>USER_NAME<GS>Alice "
            L"Kim<FS>USER_ID<GS>7<ESC>FULL_PATH<GS>Forms/free.xml<FS>IS_CHECK_OUT<GS>FALSE<FS>LOGIN_ID<GS>bob<ESC>"
            L"COMMAND: TRUE \n\n"),
      locked);
  // An entry is the path, then login and user name in brackets. The record with IS_CHECK_OUT FALSE
  // gives none, and USER_ID is not kept.
  EXPECT_EQ(L"Forms/main.xml[alice/Alice Kim]|", Joined(locked));
  EXPECT_STREQ(L"Forms/main.xml", MaxPlusLockPath(locked[0]).GetString());
  // The owner part keeps its closing bracket, so path + "[" + owner is the whole entry again.
  EXPECT_STREQ(L"alice/Alice Kim]", MaxPlusLockOwner(locked[0]).GetString());
}

TEST(MaxPlusReplies, TheLengthOfAContentHeader) {
  EXPECT_EQ(2500, MaxPlusReplyLength(L"FILE_NAME : a.xml \nLENGTH: 2500 \n\n"));
  // The blank after the colon is optional, and a single line end is enough.
  EXPECT_EQ(7, MaxPlusReplyLength(L"LENGTH:7\n"));
  EXPECT_EQ(-1, MaxPlusReplyLength(L"FILE_NAME : a.xml \nLENGTH : 2500 \n\n")) << "the marker has no blank";
  // -1 stands for a missing or unreadable length, which keeps it apart from a real length of 0.
  EXPECT_EQ(-1, MaxPlusReplyLength(L"LENGTH: none\n\n"));
  EXPECT_STREQ(L"ERROR : LOCKED_BY bob", MaxPlusReplyLine(L"COMMAND \nERROR : LOCKED_BY bob \n\n").GetString());
}

TEST(MaxPlusLocks, OnlyTheCurrentLoginsLockCountsAndOthersAreNamed) {
  CStringArray locked;
  locked.Add(L"Forms/main.xml[bob/Bob Lee]");
  // Path and login both differ in case from what is asked below, and the entry still counts as
  // alice's lock.
  locked.Add(L"forms/MAIN.xml[Alice/Alice Kim]");
  locked.Add(L"Forms/list.xml[bob/Bob Lee]");
  locked.Add(L"[alice/Alice Kim]");
  CString messages;
  // Both entries for main.xml are used: alice's gives the 1, bob's gives the message. The message
  // shows the fourth argument, not the server path.
  EXPECT_EQ(1, MaxPlusCheckedOutBy(locked, L"Forms/main.xml", L"alice", L"C:\\w\\Forms\\main.xml", &messages));
  EXPECT_STREQ(L"Element C:\\w\\Forms\\main.xml has checked out by [bob/Bob Lee] \r\n", messages.GetString());
  // Emptied so that the next comparison sees only the second call's message.
  messages.Empty();
  EXPECT_EQ(0, MaxPlusCheckedOutBy(locked, L"Forms/list.xml", L"alice", L"list", &messages));
  EXPECT_STREQ(L"Element list has checked out by [bob/Bob Lee] \r\n", messages.GetString());
  // The message pointer may be null when only the answer is wanted.
  EXPECT_EQ(0, MaxPlusCheckedOutBy(locked, L"", L"alice", L"", nullptr)) << "an entry without a path matches nothing";
}

TEST(MaxPlusPaths, ServerPathsAndNamesFitForLocalFiles) {
  struct PathCase {
    const wchar_t* local;
    const wchar_t* folder;
    const wchar_t* server;
  } paths[] = {
      {L"C:\\work\\Forms\\main.xml", L"C:\\work", L"Forms/main.xml"},
      {L"C:\\work\\Forms\\main.xml", L"C:\\work\\", L"Forms/main.xml"},
      {L"c:\\WORK\\a.xml", L"C:\\work", L"a.xml"},
      {L"C:\\work2\\a.xml", L"C:\\work", L""},           // only up to a separator
      {L"C:\\w\\sub\\C:\\w\\a.xml", L"C:\\w", L"sub/C:/w/a.xml"},  // the folder's text goes once, at the front
      {L"D:\\other\\a.xml", L"C:\\work", L""},
  };
  // The folder is compared without regard to case and may end in a backslash; the rest gets
  // forward slashes. A path outside the folder gives an empty string.
  for (const PathCase& c : paths)
    EXPECT_STREQ(c.server, MaxPlusServerPath(c.local, c.folder).GetString()) << c.local << L" in " << c.folder;

  // Separators, a colon and two dots in a row are each refused anywhere in the name, so "x..y"
  // fails although it names no parent folder. Single dots pass, as ".hidden" shows.
  const wchar_t* unsafe[] = {L"", L"..", L"..\\evil.xml", L"a/b.xml", L"C:evil.xml", L"a\\b", L"x..y"};
  for (const wchar_t* name : unsafe) EXPECT_FALSE(MaxPlusSafeName(name)) << name;
  const wchar_t* safe[] = {L"main.xml", L"a.b.c", L"Forms 2008", L".hidden"};
  for (const wchar_t* name : safe) EXPECT_TRUE(MaxPlusSafeName(name)) << name;
}

TEST(MaxPlusMapFile, LinesNameTheContentsOfTheFolder) {
  CString folder = ScmWithBackslash(GetTempFilesFolder(1)) + L"maxplus-map\\";
  // The result is not checked: a folder left by an earlier run makes the call fail but serves as
  // well.
  CreateDirectoryW(folder, nullptr);
  CString map = folder + kMaxPlusMapFileName;
  EXPECT_STREQ(map.GetString(), MaxPlusMapFileOf(folder + L"main.xml").GetString());
  MaxPlusContent content = {L"345", L"main.xml", L"3"};
  // The helpers write the D line and the first F line. The rest is added by hand to cover a
  // lower-case "f", a last field of 1 and an empty line in the middle.
  CString text = MaxPlusCategoryLine(L"14", L"Sub") + MaxPlusContentLine(L"12", content, 0) + L"f/12/9/other.xml/1/1\r\n" +
                 L"\r\nF/12/400/late.xml/1/0\r\n";
  ASSERT_TRUE(MaxPlusWriteTextFile(map, text));
  // Comparing bytes shows that this text is stored with one byte per character, its CRLFs
  // unchanged and nothing put in front.
  EXPECT_EQ("D/14/Sub\r\nF/12/345/main.xml/3/0\r\nf/12/9/other.xml/1/1\r\n\r\nF/12/400/late.xml/1/0\r\n",
            scmtest::ReadBytes(map));
  EXPECT_EQ("<missing>", scmtest::ReadBytes(map + L".new")) << "no temporary file is left";

  CStringArray lines;
  ASSERT_TRUE(MaxPlusReadMapFile(map, lines));
  CString id, version;
  MaxPlusMapLookup(lines, L"main.xml", &id, &version);
  EXPECT_STREQ(L"345", id.GetString());
  EXPECT_STREQ(L"3", version.GetString());
  // "ain.xml" is the tail of "main.xml", so a plain text search would find it. The id and version
  // still hold 345 and 3 from the last lookup, so the check below also proves that a miss empties
  // them.
  MaxPlusMapLookup(lines, L"ain.xml", &id, &version);
  EXPECT_TRUE(id.IsEmpty() && version.IsEmpty());
  EXPECT_TRUE(MaxPlusMapHasFile(lines, L"other.xml"));
  EXPECT_FALSE(MaxPlusMapHasFile(lines, L"ain.xml"));
  EXPECT_FALSE(MaxPlusMapHasFile(lines, L"late.xml")) << "the lines after an empty one are not read";
  // The category is the second field of an F line, here 12; the D line's 14 names a subcategory
  // and is passed over, although it comes first.
  EXPECT_STREQ(L"12", MaxPlusMapCategory(lines).GetString());
  EXPECT_FALSE(MaxPlusReadMapFile(folder + L"none.nxd", lines));
  // The file goes first, because RemoveDirectoryW only removes an empty folder.
  DeleteFileW(map);
  RemoveDirectoryW(folder);
}

}  // namespace
