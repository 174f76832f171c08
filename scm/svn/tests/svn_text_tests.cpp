// The Subversion adaptor's reading of svn's output and its command lines,
// without windows or processes: splitting, svn info by its Korean labels,
// the state letters, who has a file checked out, the connection test's
// answer, log entries and the history rows, listings, inherited working
// folders, the comment file, and credentials kept off the command line.
#include "SvnCommand.h"
#include "SvnOutput.h"

#include <gtest/gtest.h>

#include <string>

// Feeds fixed texts to the functions that read svn's output and build its command lines, and
// compares what comes back. Most tests hold a local table of cases that one loop walks, with the
// input or the expected value in the failure message so that the failing row can be found. Work on
// text is all they need, except for the last test, which starts a program of Windows through
// RunSvn. The tests share no changing state and can run in any order. The function defined here
// supplies the name of the adaptor's folder for temporary files.
const wchar_t* ScmTempFilesFolderName() { return L"SVNTempFiles"; }

namespace {

// Puts a bar after every part, the last one included, so that empty parts stay visible: no parts
// give "", a single empty part gives "|", and a, b and an empty part give "a|b||".
std::wstring Joined(const CStringArray& parts) {
  std::wstring all;
  for (INT_PTR i = 0; i < parts.GetSize(); ++i) all += std::wstring(parts[i]) + L"|";
  return all;
}

// svn info of a locked file as the Korean client prints it (with the lines
// whose labels end in another label: "작업 사본의 루트 경로: ", "Relative URL: ").
const wchar_t kLockedInfo[] =
    L"경로: C:\\wc\\forms\\main.xml\r\n"
    L"이름: main.xml\r\n"
    L"작업 사본의 루트 경로: C:\\wc\r\n"
    L"URL: svn://127.0.0.1:3690/repo/proj/forms/main.xml\r\n"
    L"Relative URL: ^/proj/forms/main.xml\r\n"
    L"저장소 루트: svn://127.0.0.1:3690/repo\r\n"
    L"저장소 UUID: 98ec0d46-e32c-44ea-ba72-8336c017642e\r\n"
    L"리비전: 4\r\n"
    L"노드 종류: 파일\r\n"
    L"스케쥴: 일반\r\n"
    L"마지막 수정 작업자: alice\r\n"
    L"마지막 수정 리비전: 4\r\n"
    L"마지막 수정 일자: 2026-12-17 04:53:28 +0000 (2026-12-17, 목)\r\n"
    L"마지막 내용 수정 일자: 2026-12-17 04:53:28 +0000 (2026-12-17, 목)\r\n"
    L"잠금 토큰: opaquelocktoken:3f2c013b\r\n"
    L"잠금 생성자: bob\r\n"
    L"잠금 생성일: : 2026-12-17 05:01:02 +0000 (2026-12-17, 목)\r\n"
    L"잠금 이유 (1 개의 행):\r\n"
    L"mine\r\n\r\n";

// keepRest decides about the text behind the last separator. With 0 it is dropped, so "a;b;c"
// gives a and b; with 1 it becomes the final part. Trimming applies to the whole text before the
// cut, which is why the blanks next to the semicolon in "  x ; y  " survive.
TEST(SvnText, SplitTextTrimsFirstAndKeepsTheRestOnlyWhenAsked) {
  struct Case {
    const wchar_t* text;
    const wchar_t* separator;
    int keepRest;
    const wchar_t* parts;
  } cases[] = {
      {L"a;b;c", L";", 0, L"a|b|"},
      {L"a;b;c", L";", 1, L"a|b|c|"},
      {L"a;b;", L";", 1, L"a|b||"},            // a separator at the end gives an empty last part
      {L"a\r\nb\r\n", L"\r\n", 1, L"a|b|"},    // a trailing CR LF is trimmed away first
      {L"  x ; y  ", L";", 1, L"x | y|"},      // the parts themselves are not trimmed
      {L"", L";", 1, L"|"},
      {L"", L";", 0, L""},
  };
  for (const Case& c : cases) {
    CStringArray parts;
    int n = SvnSplitText(c.text, &parts, c.separator, c.keepRest);
    EXPECT_EQ(c.parts, Joined(parts)) << c.text;
    // The returned count has to agree with the array, for the empty text too: 1 when the rest is
    // kept, 0 when it is not.
    EXPECT_EQ(n, parts.GetSize());
  }
}

// A label found anywhere in a line would be wrong here: the working copy's root line comes after
// the path line and ends in the same label, so Path would become "C:\wc", and the relative URL
// would replace the full one in the same way.
TEST(SvnText, InfoIsReadByTheLabelsThatBeginTheLines) {
  SvnInfoRecord r;
  // 1 says that the text was read; the empty text further down gives 0. The checks that follow
  // mean nothing without a filled record, hence the ASSERT.
  ASSERT_EQ(1, SvnParseInfo(kLockedInfo, &r));
  EXPECT_STREQ(L"C:\\wc\\forms\\main.xml", r.Path);
  EXPECT_STREQ(L"main.xml", r.Name);
  EXPECT_STREQ(L"svn://127.0.0.1:3690/repo/proj/forms/main.xml", r.Url) << "not the relative URL";
  EXPECT_STREQ(L"svn://127.0.0.1:3690/repo", r.RepositoryRoot);
  EXPECT_STREQ(L"일반", r.Schedule);
  EXPECT_STREQ(L"alice", r.LastModifiedBy);
  // 19 characters cover the date and the time up to the seconds; the time zone and the Korean
  // weekday behind them are not part of the check.
  EXPECT_STREQ(L"2026-12-17 04:53:28", r.ContentModifiedDate.Left(19));
  EXPECT_STREQ(L"bob", r.LockOwner);
  // The sample line has two colons. The label takes the first one with its blank, and the rest is
  // kept as it stands, so the value itself begins with a colon.
  EXPECT_STREQ(L": 2026-12-17 05:01:02 +0000 (2026-12-17, 목)", r.LockCreated);

  // A later line overwrites an earlier one; a line holding two labels belongs
  // to the one it begins with; an empty text reads nothing.
  SvnInfoRecord twice;
  SvnParseInfo(L"이름: a\r\n이름: b\r\nURL: u 경로: p\r\n", &twice);
  EXPECT_STREQ(L"b", twice.Name);
  EXPECT_STREQ(L"u 경로: p", twice.Url);
  EXPECT_STREQ(L"", twice.Path);
  EXPECT_EQ(0, SvnParseInfo(L"", &twice));

  // svn in English: only the URL, whose label is the same.
  SvnInfoRecord english;
  // LockOwner and Schedule, the two fields that SvnIsCheckedOutBy goes by, stay empty for such
  // output, even though it names a lock owner and an addition.
  SvnParseInfo(L"Path: main.xml\r\nURL: svn://h/repo/main.xml\r\nRepository Root: svn://h/repo\r\n"
               L"Lock Owner: bob\r\nSchedule: add\r\n",
               &english);
  EXPECT_STREQ(L"svn://h/repo/main.xml", english.Url);
  EXPECT_STREQ(L"", english.Path);
  EXPECT_STREQ(L"", english.RepositoryRoot);
  EXPECT_STREQ(L"", english.LockOwner);
  EXPECT_STREQ(L"", english.Schedule);
}

// Only the first column decides. A blank there gives -1 even if a later column holds a letter,
// such as the K of a lock in the sixth. Small letters count like capitals ("m" gives 2), and "~"
// shares code 7 with "?". SvnStatusText turns the code into words and has an empty text for -1.
TEST(SvnText, StatusCodesComeFromTheFirstCharacter) {
  struct Case {
    const wchar_t* output;
    int code;
  } cases[] = {
      {L"A                 0        ?           ?           C:\\wc\\new.xml", 0},
      {L"D  4 4 alice C:\\wc\\x", 1}, {L"M  4 4 alice x", 2}, {L"R x", 3}, {L"C x", 4}, {L"X x", 5},
      {L"I x", 6}, {L"?       C:\\wc\\stray.txt", 7}, {L"!  x", 8}, {L"~ x", 7}, {L"m x", 2},
      {L"                 4        4 alice        C:\\wc\\main.xml", -1},  // unmodified: the revision column
      {L"     K           4        4 alice        x", -1},
      {L"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.code, SvnStatusCodeOfOutput(c.output)) << c.output;
  EXPECT_STREQ(L"Not under version control", SvnStatusText(7));
  EXPECT_STREQ(L"Add", SvnStatusText(0));
  EXPECT_STREQ(L"", SvnStatusText(-1));
}

// A check-out replaces a file without asking only when its status line shows
// no change of the user's own, also below a changelist's heading.
TEST(SvnText, OnlyABlankStatusLineShowsNoLocalChange) {
  // This is stricter than the state code: a property change in the second column or a tree
  // conflict in the seventh also gives FALSE, although the first column is blank in both. A lock's
  // K is no change. Where no status line is found, as after a bare heading, an error or empty
  // output, nothing shows that the file is unchanged, so the answer is FALSE as well.
  struct Case {
    const wchar_t* output;
    BOOL unchanged;
  } cases[] = {
      {L"                 5        4 alice        C:\\wc\\behind.txt\r\n", TRUE},  // lags behind only
      {L"     K           4        4 alice        x\r\n", TRUE},
      {L"M                5        5 alice        C:\\wc\\a.txt\r\n", FALSE},
      {L" M               4        4 alice        x\r\n", FALSE},  // its properties changed
      {L"C                4        4 alice        x\r\n", FALSE},
      {L"      C          4        4 alice        x\r\n      >   local file edit, incoming file delete\r\n", FALSE},
      {L"\r\n--- 변경목록 'mine':\r\nM                5        5 alice        C:\\wc\\a.txt\r\n", FALSE},
      {L"\r\n--- 변경목록 'mine':\r\n                 5        4 alice        C:\\wc\\a.txt\r\n", TRUE},
      {L"\r\n--- 변경목록 'mine':\r\n", FALSE},
      {L"?       C:\\wc\\stray.txt\r\n", FALSE},
      {L"svn: E155007: 'C:\\x' is not a working copy\r\n", FALSE},
      {L"", FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.unchanged, SvnStatusShowsNoLocalChange(c.output)) << c.output;
}

// The lock's owner and the user are compared without regard to case. Without a lock only the
// schedule for an addition counts, since such a file has nothing in the repository yet that could
// be locked. An empty owner must not match an empty user name, or every unlocked file would seem
// checked out while no user is known.
TEST(SvnText, OnlyTheOwnersLockOrAnAdditionCountsAsCheckedOut) {
  struct Case {
    const wchar_t* owner;
    const wchar_t* schedule;
    const wchar_t* user;
    BOOL checkedOut;
  } cases[] = {
      {L"alice", L"일반", L"alice", TRUE},  {L"Alice", L"일반", L"aLICE", TRUE}, {L"bob", L"일반", L"alice", FALSE},
      {L"", L"일반", L"alice", FALSE},      {L"", L"추가", L"alice", TRUE},
      {L"", L"일반", L"", FALSE},  // no user known and no lock: nobody's
      {L"", L"", nullptr, FALSE},  {L"bob", L"", L"", FALSE},
  };
  for (const Case& c : cases) {
    SvnInfoRecord r;
    r.LockOwner = c.owner;
    r.Schedule = c.schedule;
    EXPECT_EQ(c.checkedOut, SvnIsCheckedOutBy(r, c.user)) << c.owner << "/" << (c.user ? c.user : L"null");
  }
}

// The message has two roles: with the result 1 it carries the listing unchanged, with 0 a sentence
// for the user. The failure with E170001 gives the sentence about authentication, the one with
// E170013 the sentence that names the repository's URL.
TEST(SvnText, TheConnectionTestReadsTheListing) {
  CString message;
  EXPECT_EQ(1, SvnConnectionResult(L"lib/\r\nproj/\r\n", L"svn://h/repo", &message));
  EXPECT_STREQ(L"lib/\r\nproj/\r\n", message);
  EXPECT_EQ(0, SvnConnectionResult(L"svn: E170001: 인증에 실패하였습니다\r\n", L"svn://h/repo", &message));
  EXPECT_STREQ(L"Authentication failed!!", message);
  EXPECT_EQ(0, SvnConnectionResult(L"svn: E170013: Unable to connect\r\n", L"svn://h/repo", &message));
  EXPECT_STREQ(L"The information entered in the [svn://h/repo] repository was invalid.", message);
}

// The C counts only in the columns in front of the path: the first for the text, the second for
// properties, the fourth for the tree. A file named Conflicts.xml that was merged (G), or a
// sentence that begins with a capital C, must not be taken for a conflict.
TEST(SvnText, AnUpdateThatLeftAConflictIsNoUpdate) {
  struct Case {
    const wchar_t* output;
    BOOL conflict;
  } cases[] = {
      {L"'C:\\wc\\a.xml' 갱신 중:\r\nU    C:\\wc\\a.xml\r\n리비전 7. 로 갱신\r\n", FALSE},
      {L"'C:\\wc\\a.xml' 갱신 중:\r\nC    C:\\wc\\a.xml\r\n리비전 7. 로 갱신\r\n충돌 요약:\r\n  텍스트 충돌: 1\r\n", TRUE},
      {L" C   C:\\wc\\a.xml\r\n", TRUE},    // its properties
      {L"   C C:\\wc\\a.xml\r\n", TRUE},    // a tree conflict
      {L"G    C:\\wc\\Conflicts.xml\r\n", FALSE},
      {L"Conflicts are not here\r\n", FALSE},
      {L"", FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.conflict, SvnUpdateLeftConflicts(c.output)) << c.output;
}

// The TRUE cases are lines of svn that carry W155010, E155010 or E155007, in Korean and in
// English. Such a code in another program's message is not enough, as the last case shows, and
// svn's other errors say nothing about the path. Without this distinction a server that is down
// would make versioned files look unversioned.
TEST(SvnText, OnlySvnsOwnWordsMakeAPathUnversioned) {
  struct Case {
    const wchar_t* output;
    BOOL notVersioned;
  } cases[] = {
      {L"svn: 경고: W155010: 'C:\\wc\\stray.txt': 경로가 존재하지 않습니다\r\n\r\n"
       L"svn: E200009: 대상이 모두 존재하지 않아서 모든 대상에 대한 정보를 출력할 수 없습니다\r\n",
       TRUE},
      {L"svn: E155007: 'C:\\elsewhere\\a.txt' 은 작업 사본이 아닙니다\r\n", TRUE},
      {L"svn: E155010: The node 'C:\\wc\\gone' was not found.\r\n", TRUE},
      // The tool did not answer, or answered something else.
      {L"", FALSE},
      {L"QzRelay: the relay daemon on 127.0.0.1:1 does not answer\n", FALSE},
      {L"svn: E170013: Unable to connect to a repository at URL 'svn://127.0.0.1:1/repo'\r\n", FALSE},
      {L"svn: E155004: Run 'svn cleanup' to remove locks (type 'svn help cleanup' for details)\r\n", FALSE},
      {L"The command was stopped after 300 seconds. W155010", FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.notVersioned, SvnSaysNotVersioned(c.output)) << c.output;
}

TEST(SvnText, LogEntriesNeedThreeHeaderPartsAndTheKoreanChangedPaths) {
  SvnLogEntry e;
  // The path is an input: the parser looks for it among the changed paths to find the action, so
  // it has to be set before the call.
  e.ItemPath = L"/proj/forms/main.xml";
  ASSERT_TRUE(SvnParseLogEntry(L"r4 | alice | 2026-12-17 04:53:28 +0000 (2026-12-17, 목) | 2 개의 행\r\n"
                               L"변경된 경로:\r\n   M /proj/forms/Main.xml\r\n   A /proj/other.xml\r\n\r\n"
                               L"  한글 설명  \r\nsecond line\r\n",
                               &e));
  EXPECT_STREQ(L"r4", e.Revision);
  EXPECT_STREQ(L"alice", e.Author);
  EXPECT_STREQ(L"2026-12-17 04:53:28 +0000 (2026-12-17, 목)", e.Date);
  EXPECT_STREQ(L"Modified", e.Action) << "compared in lower case";
  // Each path line loses its indentation, and the lines are joined by CR LF with none at the end.
  EXPECT_STREQ(L"M /proj/forms/Main.xml\r\nA /proj/other.xml", e.ChangedPaths);
  EXPECT_EQ(2, e.ChangedPathList.GetSize());
  // Blanks and line breaks around the message are trimmed away, while the break between its two
  // lines stays.
  EXPECT_STREQ(L"한글 설명\r\nsecond line", e.Message) << "the message begins right after the empty line";

  // Three header parts stand before the line count (r5, bob, date); a fourth one makes the parser
  // refuse the entry. It also refuses an English heading and a heading with nothing after it. An
  // unknown letter gives "Unknown", and an entry that does not touch the item is still parsed,
  // with an empty action.
  struct Case {
    const wchar_t* text;
    BOOL parsed;
    const wchar_t* action;
  } cases[] = {
      {L"r5 | bob | date | x | 1 line\r\n변경된 경로:\r\n   D /proj/forms/main.xml\r\n\r\nm", FALSE, L""},
      {L"r5 | bob | date | 1 line\r\nChanged paths:\r\n   D /proj/forms/main.xml\r\n\r\nm", FALSE, L""},
      {L"r5 | bob | date | 1 line\r\n변경된 경로:", FALSE, L""},
      {L"r5 | bob | date | 1 line\r\n변경된 경로:\r\n   D /proj/forms/main.xml\r\n\r\nm", TRUE, L"Deleted"},
      {L"r5 | bob | date | 1 line\r\n변경된 경로:\r\n   R /proj/forms/main.xml.bak\r\n\r\nm", TRUE, L"Replaced"},
      {L"r5 | bob | date | 1 line\r\n변경된 경로:\r\n   Z /proj/forms/main.xml\r\n\r\nm", TRUE, L"Unknown"},
      {L"r5 | bob | date | 1 line\r\n변경된 경로:\r\n   A /lib/lib.txt\r\n\r\nm", TRUE, L""},
  };
  for (const Case& c : cases) {
    SvnLogEntry entry;
    entry.ItemPath = L"/proj/forms/main.xml";
    EXPECT_EQ(c.parsed, SvnParseLogEntry(c.text, &entry)) << c.text;
    // The action is compared only for entries that were parsed, so the empty action in the refused
    // rows is a mere filler.
    if (c.parsed) {
      EXPECT_STREQ(c.action, entry.Action) << c.text;
    }
  }
}

TEST(SvnText, TheHistoryRowsComeFromTheWholeLog) {
  // Four dashed lines enclose three entries. What lies before the first line and behind the last
  // one must not become a row, and the rows keep the log's order, so r3 comes first.
  const wchar_t log[] =
      L"------------------------------------------------------------------------\r\n"
      L"r3 | bob | d3 | 1 개의 행\r\n변경된 경로:\r\n   M /proj/forms/main.xml\r\n\r\n\r\n"
      L"------------------------------------------------------------------------\r\n"
      L"r2 | alice | d2 | 1 개의 행\r\n변경된 경로:\r\n   M /proj/forms/main.xml\r\n\r\nSecond revision\r\n"
      L"------------------------------------------------------------------------\r\n"
      L"r1 | alice | d1 | 1 개의 행\r\n변경된 경로:\r\n   A /proj\r\n   A /proj/forms/main.xml\r\n\r\nCreate\r\n"
      L"------------------------------------------------------------------------\r\n";
  // The repository root is cut off the URL, which leaves the path in the form the log uses.
  // SvnParseHistory needs that form to find the action of each revision.
  CString itemPath = SvnItemPath(L"svn://h:1/repo/proj/forms/main.xml", L"svn://h:1/repo");
  EXPECT_STREQ(L"/proj/forms/main.xml", itemPath);
  // svn info escapes blanks and letters outside ASCII; the log names the path as it is.
  EXPECT_STREQ(L"/proj/forms/새 양식 & x.xml",
               SvnItemPath(L"svn://h:1/repo/proj/forms/%EC%83%88%20%EC%96%91%EC%8B%9D%20&%20x.xml", L"svn://h:1/repo"));
  // The two characters behind this % are ".x", which are no hex digits, so there is nothing to
  // decode.
  EXPECT_STREQ(L"/p/100%.xml", SvnItemPath(L"svn://h:1/repo/p/100%.xml", L"svn://h:1/repo")) << "a bare % stays";
  std::vector<SvnHistoryRow> rows = SvnParseHistory(log, itemPath);
  // The rows are indexed from here on, so a wrong count has to end the test first.
  ASSERT_EQ(3u, rows.size());
  // The label is the revision without its "r", and an entry without a message shows "no message".
  EXPECT_STREQ(L"3", rows[0].label);
  EXPECT_STREQ(L"no message", rows[0].message);
  EXPECT_STREQ(L"bob", rows[0].author);
  EXPECT_STREQ(L"Second revision", rows[1].message);
  EXPECT_STREQ(L"Added", rows[2].action);
  EXPECT_STREQ(L"d1", rows[2].date);
  // An error instead of a log, or a log in another language: no rows.
  EXPECT_TRUE(SvnParseHistory(L"svn: E170013: Unable to connect\r\n", itemPath).empty());
  EXPECT_TRUE(SvnParseHistory(L"------------------------------------------------------------------------\r\n"
                              L"r2 | alice | d2 | 1 line\r\nChanged paths:\r\n   M /proj/forms/main.xml\r\n\r\nx\r\n",
                              itemPath)
                  .empty());
}

// A slash at the end marks a folder and is removed from the name. SvnSplitText passes the blank
// line on as an empty part, which must end up in neither list.
TEST(SvnText, ListingsGiveFoldersAndFiles) {
  CStringArray lines, folders, files;
  SvnSplitText(L"app/\r\nforms/\r\nreadme.txt\r\n\r\nstart.xml\r\n", &lines, L"\r\n", 1);
  SvnListingEntries(lines, &folders, &files);
  EXPECT_EQ(L"app|forms|", Joined(folders));
  EXPECT_EQ(L"readme.txt|start.xml|", Joined(files));
}

TEST(SvnText, AFolderInheritsItsMappedAncestorsWorkingFolder) {
  // The list starts with the folder itself and goes up to the repository's root.
  CStringArray urls;
  urls.Add(L"svn://h/repo/proj/forms/sub");
  urls.Add(L"svn://h/repo/proj/forms");
  urls.Add(L"svn://h/repo/proj");
  urls.Add(L"svn://h/repo");
  struct Case {
    const wchar_t* mappedUrl;
    const wchar_t* folder;
    const wchar_t* expected;
  } cases[] = {
      {L"svn://h/repo/proj", L"C:\\work", L"C:\\work\\forms\\sub"},
      {L"svn://h/repo/proj/forms/sub", L"D:\\mine", L"D:\\mine"},
      {L"svn://h/repo", L"C:\\all", L"C:\\all\\proj\\forms\\sub"},
      {L"svn://h/repo/lib", L"C:\\lib", L""},
  };
  // The part of the URL below the mapped ancestor is appended to the stored folder with
  // backslashes: with repo/proj mapped to C:\work, "/forms/sub" makes it C:\work\forms\sub. A
  // mapping of the folder itself is used as it is, and one of repo/lib, which is not among the
  // ancestors, gives an empty result.
  for (const Case& c : cases) {
    // Plays the part of the stored mappings and knows a single one; an empty string means that the
    // URL has none.
    CString found = SvnInheritedWorkingFolder(urls, [&c](const CString& url) {
      return url == c.mappedUrl ? CString(c.folder) : CString();
    });
    EXPECT_STREQ(c.expected, found) << c.mappedUrl;
  }
}

// The name is that of the folder directly above the file, so a bare file name gives an empty one.
TEST(SvnText, TheProjectFolderNameAndTheCommentFile) {
  EXPECT_STREQ(L"proj", SvnProjectFolderName(L"C:\\work\\proj\\start.xml"));
  EXPECT_STREQ(L"", SvnProjectFolderName(L"start.xml"));
  // With Korean as the ANSI code page, a conversion through that page would give other bytes for
  // the Korean comment and so fail the cases below.
  ASSERT_EQ(949u, GetACP()) << "the test runs with the ANSI code page 949";
  // UTF-8 whatever the code page, so that letters outside it arrive as typed.
  struct Case {
    const wchar_t* comment;
    BOOL written;
    std::string bytes;
  } cases[] = {
      {L"line 1\r\nline 2\r\n", TRUE, "line 1\r\nline 2\r\n"},  // not CR CR LF
      {L"a\nb", TRUE, "a\r\nb"},
      {L"검토 완료 review", TRUE, "\xEA\xB2\x80\xED\x86\xA0 \xEC\x99\x84\xEB\xA3\x8C review"},
      {L"\x00E9t\x00E9 \x65E5\x672C", TRUE, "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"},  // outside code page 949
      {L"half \xD800 pair", FALSE, ""},
  };
  for (const Case& c : cases) {
    // The buffer starts with other content to show that the function replaces it, and empties it
    // when it refuses the comment.
    std::string bytes = "left over";
    EXPECT_EQ(c.written, SvnMessageFileBytes(c.comment, bytes)) << c.bytes;
    EXPECT_EQ(c.bytes, bytes);
  }
}

TEST(SvnText, CredentialsNameTheUserAndKeepThePasswordOffTheCommandLine) {
  SvnTool svn;
  svn.exe = L"C:\\Program Files\\svn\\svn.exe";
  svn.user = L"al ice";
  svn.password = L"secret-pw";
  // The lines are built while the table is filled, so the change of svn.user further down does not
  // reach them. Info and Status carry no credentials. The "--" before the targets ends the
  // options, which lets "-dash.xml" pass as a file name. The backslash at the end of "C:\wc\" is
  // doubled, because a single one would escape the closing quote.
  struct Case {
    CString line;
    const wchar_t* expected;
  } cases[] = {
      {svncmd::List(svn, L"svn://h/repo"),
       L"\"C:\\Program Files\\svn\\svn.exe\" list --no-auth-cache --non-interactive --username \"al ice\" "
       L"--password-from-stdin -- \"svn://h/repo\""},
      {svncmd::Info(svn, L"C:\\wc\\a b.xml"), L"\"C:\\Program Files\\svn\\svn.exe\" info -- \"C:\\wc\\a b.xml\""},
      {svncmd::Status(svn, L"C:\\wc\\a.xml"), L"\"C:\\Program Files\\svn\\svn.exe\" status -v -- \"C:\\wc\\a.xml\""},
      {svncmd::Update(svn, L"C:\\wc\\", L"12"),
       L"\"C:\\Program Files\\svn\\svn.exe\" update --revision 12 --no-auth-cache --non-interactive --username "
       L"\"al ice\" --password-from-stdin -- \"C:\\wc\\\\\""},
      {svncmd::Lock(svn, L"C:\\wc\\a.xml", nullptr),
       L"\"C:\\Program Files\\svn\\svn.exe\" lock --no-auth-cache --non-interactive --username \"al ice\" "
       L"--password-from-stdin -m \"\" -- \"C:\\wc\\a.xml\""},
      {svncmd::Commit(svn, L"C:\\wc\\a.xml", L"C:\\t\\MessageFile"),
       L"\"C:\\Program Files\\svn\\svn.exe\" commit --no-auth-cache --non-interactive --username \"al ice\" "
       L"--password-from-stdin -F \"C:\\t\\MessageFile\" --encoding UTF-8 -- \"C:\\wc\\a.xml\""},
      {svncmd::Remove(svn, L"C:\\wc\\a.xml", TRUE),
       L"\"C:\\Program Files\\svn\\svn.exe\" delete --keep-local --no-auth-cache --non-interactive --username "
       L"\"al ice\" --password-from-stdin --force -- \"C:\\wc\\a.xml\""},
      {svncmd::CheckOutInto(svn, L"svn://h/repo/p", L"C:\\wc", TRUE),
       L"\"C:\\Program Files\\svn\\svn.exe\" checkout --force --no-auth-cache --non-interactive --username "
       L"\"al ice\" --password-from-stdin -- \"svn://h/repo/p\" \"C:\\wc\""},
      {svncmd::Add(svn, L"-dash.xml"),
       L"\"C:\\Program Files\\svn\\svn.exe\" add --no-auth-cache --non-interactive --username \"al ice\" "
       L"--password-from-stdin -- \"-dash.xml\""},
      {svncmd::CopyAtRevision(svn, L"HEAD", L"C:\\wc\\a.xml", L"C:\\wc\\Diff_a.xml"),
       L"\"C:\\Program Files\\svn\\svn.exe\" copy --no-auth-cache --non-interactive --username \"al ice\" "
       L"--password-from-stdin --revision HEAD -- \"C:\\wc\\a.xml\" \"C:\\wc\\Diff_a.xml\""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.expected, c.line);
    // svn.password is set while all these lines are built, so a builder that wrote it into its
    // line would be caught here.
    EXPECT_EQ(-1, c.line.Find(L"secret-pw"));
  }
  // A user name that tries to add options stays one argument.
  svn.user = L"x --config-dir C:\\evil";
  EXPECT_NE(-1, svncmd::Unlock(svn, L"C:\\a").Find(L"--username \"x --config-dir C:\\evil\" "));
  // TakesPassword judges by the finished command line alone, without the SvnTool.
  EXPECT_TRUE(svncmd::TakesPassword(svncmd::MakeFolder(svn, L"svn://h/r/n", nullptr)));
  EXPECT_FALSE(svncmd::TakesPassword(svncmd::Info(svn, L"C:\\a")));
}

// svn reads the password in code page 949: a character without an exact
// form there (no best fit, no "?") keeps svn from being run at all, and the
// user is told why instead of seeing a failed login.
TEST(SvnText, APasswordSvnCannotReadIsNeverSent) {
  // An empty password is valid and gives no bytes, just like a refused one, so only the return
  // value tells the two apart. The bytes are those of code page 949: two Korean letters make four.
  struct Case {
    const wchar_t* password;
    BOOL sent;
    const char* bytes;
  } cases[] = {
      {L"secret-pw", TRUE, "secret-pw"},
      {L"\xBE44\xBC00", TRUE, "\xBA\xF1\xB9\xD0"},  // Korean
      {L"", TRUE, ""},
      {L"caf\x00E9", FALSE, ""},          // a best fit would send "cafe"
      {L"pass\x0E01", FALSE, ""},         // Thai: "?" on the way
      {L"a\xD83D\xDE00", FALSE, ""},      // outside the basic plane
      {L"what?", TRUE, "what?"},          // a "?" of its own is sent
  };
  for (const Case& c : cases) {
    std::string bytes = "left over";
    EXPECT_EQ(c.sent, SvnPasswordBytes(c.password, bytes)) << CStringA(c.password).GetString();
    EXPECT_EQ(std::string(c.bytes), bytes);
  }
  // A program that would run in svn's place: started for a password it can
  // be given, never for one it cannot.
  wchar_t system[MAX_PATH] = {};
  ASSERT_LT(0u, GetSystemDirectoryW(system, MAX_PATH));
  SvnTool svn;
  svn.exe = CString(system) + L"\\hostname.exe";
  svn.user = L"alice";
  svn.password = L"secret-pw";
  CString output;
  BOOL ran = FALSE;
  // The result is ignored, since this program is no svn and cannot make sense of the arguments.
  // What counts is that it started: otherwise the FALSE expected below could also come from a
  // program that cannot run at all.
  RunSvn(svn, svncmd::List(svn, L"svn://h/repo"), &output, &ran);
  ASSERT_TRUE(ran) << "the stand-in runs";
  svn.password = L"caf\x00E9";
  output = L"left over";
  // ran is still TRUE from the run before and output holds old text, so the checks also show that
  // RunSvn sets both when it refuses to start the program.
  EXPECT_EQ(0, RunSvn(svn, svncmd::List(svn, L"svn://h/repo"), &output, &ran));
  EXPECT_FALSE(ran);
  EXPECT_STREQ(kSvnPasswordNotSent, output);
  // A command without credentials is not concerned.
  RunSvn(svn, svncmd::Info(svn, L"C:\\a"), &output, &ran);
  // The tool still holds the password that cannot be sent, and ran was FALSE before this call, so
  // TRUE can only come from this run.
  EXPECT_TRUE(ran);
}

}  // namespace
