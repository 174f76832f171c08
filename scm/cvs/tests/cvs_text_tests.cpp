// What the CVS adaptor builds and reads as text: repository addresses, the
// command lines, and cvs's status, listing, editors and log output.
#include "CvsCommand.h"
#include "CvsOutput.h"
#include "CvsRoot.h"

#include <gtest/gtest.h>

#include <string>

// Checks the text half of the CVS adaptor against literals in the tests, so a case compares
// strings and numbers and needs no repository. One direction goes from parts to text: repository
// addresses and command lines, compared to the last space. The other goes from cvs output to
// values: status numbers, listing entries, editors and log records. Output variables are often
// used for several calls in a row, which also shows that a parser drops what the call before left
// in them. ScmTempFilesFolderName is defined here because a program can hold only one definition
// of it.
const wchar_t* ScmTempFilesFolderName() { return L"CvsTextTempFiles"; }

namespace {

// Fills the seven parts in the order of the arguments. All of them are plain strings, so two
// swapped arguments still compile and only show as a wrong address.
CvsRootParts Parts(LPCWSTR protocol, LPCWSTR value, LPCWSTR user, LPCWSTR password, LPCWSTR host, LPCWSTR port,
                   LPCWSTR path) {
  CvsRootParts p;
  p.protocol = protocol;
  p.protocolValue = value;
  p.user = user;
  p.password = password;
  p.host = host;
  p.port = port;
  p.path = path;
  return p;
}

TEST(CvsRoot, TheFormFollowsTheProtocol) {
  // Each case is used in both directions: parts are built into root, and root is parsed back. An
  // empty port leaves out its colon, so h with no port gives "@h/repo" and h with 2401 gives
  // "@h:2401/repo". An empty user and password leave out the "@" too, as in ":gserver:h/r". For
  // ext, neither the value nor the port is written, although the case gives both.
  struct Case {
    CvsRootParts parts;
    const wchar_t* root;
  } cases[] = {
      {Parts(L"pserver", L"", L"u", L"pw", L"h", L"", L"/repo"), L":pserver:u:pw@h/repo"},
      {Parts(L"pserver", L"", L"u", L"pw", L"h", L"2401", L"repo"), L":pserver:u:pw@h:2401/repo"},
      {Parts(L"ssh", L"", L"u", L"pw", L"h", L"22", L"/r/x"), L":ssh:u:pw@h:22/r/x"},
      {Parts(L"sserver", L"", L"u", L"pw", L"h", L"2402", L"r"), L":sserver:u:pw@h:2402/r"},
      {Parts(L"sspi", L"v", L"u", L"pw", L"h", L"", L"r"), L":sspi;v:u:pw@h/r"},
      {Parts(L"sspi", L"v", L"u", L"pw", L"h", L"9", L"r"), L":sspi;v:u:pw@h:9/r"},
      {Parts(L"ext", L"v", L"u", L"pw", L"h", L"9", L"r"), L":ext:u:pw@h/r"},
      {Parts(L"server", L"", L"u", L"pw", L"h", L"", L"r"), L":server:u:pw@h/r"},
      {Parts(L"gserver", L"", L"", L"", L"h", L"", L"r"), L":gserver:h/r"},
      {Parts(L"gserver", L"", L"", L"", L"h", L"7", L"r"), L":gserver:h:7/r"},
      {Parts(L"local", L"", L"", L"", L"", L"", L"/c/repo"), L":local:/c/repo"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.root, BuildCvsRoot(c.parts).GetString());
    // The parse gives the parts back (the path with its leading slash).
    CvsRootParts back;
    // A failed parse ends the test here, because the comparisons below would read parts that were
    // not filled in.
    ASSERT_EQ(1, ParseCvsRoot(c.root, back));
    EXPECT_STREQ(c.parts.protocol.GetString(), back.protocol.GetString()) << c.root;
    EXPECT_STREQ(c.parts.host.GetString(), back.host.GetString()) << c.root;
    EXPECT_STREQ(c.parts.user.GetString(), back.user.GetString()) << c.root;
    EXPECT_STREQ(c.parts.password.GetString(), back.password.GetString()) << c.root;
    // The ext address carries no port: the 9 of that case is not in ":ext:u:pw@h/r" and so cannot
    // come back.
    if (c.parts.protocol != L"ext") {
      EXPECT_STREQ(c.parts.port.GetString(), back.port.GetString()) << c.root;
    }
    // The built address puts a slash between host and path, so the part "repo" comes back as
    // "/repo", while "/repo" stays as it is.
    CString path = c.parts.path[0] == L'/' ? c.parts.path : L"/" + c.parts.path;
    EXPECT_STREQ(path.GetString(), back.path.GetString()) << c.root;
  }
}

TEST(CvsRoot, ParsesEachPartOfAnAddress) {
  CvsRootParts p;
  ASSERT_EQ(1, ParseCvsRoot(L":pserver:bob:pw@cvs.example:2401/r", p));
  EXPECT_STREQ(L"pserver", p.protocol.GetString());
  EXPECT_STREQ(L"bob", p.user.GetString());
  EXPECT_STREQ(L"pw", p.password.GetString());
  EXPECT_STREQ(L"cvs.example", p.host.GetString());
  EXPECT_STREQ(L"2401", p.port.GetString());
  EXPECT_STREQ(L"/r", p.path.GetString());
  // The same p is parsed into again and still holds "pw" from the first address. The empty
  // password expected below shows that a part missing from the new address is cleared.
  ASSERT_EQ(1, ParseCvsRoot(L":sserver;opt:bob@h/r", p));
  EXPECT_STREQ(L"opt", p.protocolValue.GetString());
  EXPECT_STREQ(L"", p.password.GetString());
  // An empty address is answered with 0, not with a parse that has empty parts.
  EXPECT_EQ(0, ParseCvsRoot(L"", p));
}

TEST(CvsRoot, ThePasswordStaysOffCommandLinesAndOutOfSight) {
  EXPECT_STREQ(L":pserver:bob@h:2401/r", CvsRootWithoutPassword(L":pserver:bob:pw@h:2401/r").GetString());
  CString password;
  // The second argument is optional and receives the password that was cut out. Here the protocol
  // has a value, ";v", which must not be taken for the user or the password.
  CvsRootWithoutPassword(L":sspi;v:bob:s3c@h/r", &password);
  EXPECT_STREQ(L"s3c", password.GetString());
  // The mask is eight asterisks for the two letters of "pw", so the length of a password does not
  // show. An address without a password gets no mask, as the next check expects.
  EXPECT_STREQ(L":pserver:bob:********@h/r", MaskCvsRoot(L":pserver:bob:pw@h/r").GetString());
  EXPECT_STREQ(L":pserver:bob@h/r", MaskCvsRoot(L":pserver:bob@h/r").GetString());
  // The protocol is the word in the brackets of a display text, not the text's first word.
  EXPECT_STREQ(L"pserver", CvsProtocolOfText(L"Password server (pserver)").GetString());
  // This ties the order of the table down: ntserver has to stay the last entry, so a protocol
  // added after it fails here.
  EXPECT_STREQ(L"ntserver", CvsProtocolOfText(kCvsProtocolTexts[kCvsProtocolCount - 1]).GetString());
}

TEST(CvsCommandLine, ArgumentsAreQuotedAndCommentsGoThroughAFile) {
  // A root without a password: no login is needed to build the lines.
  CvsTool cvs(L"C:\\Program Files\\CVS\\cvs.exe", L":pserver:bob@h:2401/r");
  const wchar_t* exe = L"\"C:\\Program Files\\CVS\\cvs.exe\"";
  // expected leaves out the quoted program path, except for Login, which is given its own. File
  // names are quoted even without a space, module names only when they need it. A quote inside a
  // name is escaped: a "b".xml becomes "a \"b\".xml". Import with TRUE adds a third name, proj_R
  // for proj, and with FALSE stops after two. ListPath without a path leaves out the "--" as well.
  struct Case {
    CString line;
    std::wstring expected;
  } cases[] = {
      {cvscmd::Status(cvs, L"proj\\a.xml"), L" -q -d :pserver:bob@h:2401/r status -- \"proj\\a.xml\" "},
      {cvscmd::RevisionQuery(cvs, L"proj\\a.xml"), L" -d :pserver:bob@h:2401/r status -- \"proj\\a.xml\""},
      {cvscmd::Commit(cvs, L"C:\\t\\comment.txt", L"a \"b\".xml"),
       L" -q -d :pserver:bob@h:2401/r commit -F \"C:\\t\\comment.txt\" -- \"a \\\"b\\\".xml\" "},
      {cvscmd::Import(cvs, L"proj", TRUE),
       L" -q -d :pserver:bob@h:2401/r import -m \"Create Project - proj\" -- proj proj proj_R "},
      {cvscmd::Import(cvs, L"my proj", FALSE),
       L" -q -d :pserver:bob@h:2401/r import -m \"Create Project - my proj\" -- \"my proj\" \"my proj\" "},
      {cvscmd::Import(cvs, L"-x proj", TRUE),
       L" -q -d :pserver:bob@h:2401/r import -m \"Create Project - -x proj\" -- \"-x proj\" \"-x proj\" \"-x proj_R\" "},
      {cvscmd::ListPath(cvs, L""), L" -d :pserver:bob@h:2401/r ls -e  "},
      {cvscmd::ListPath(cvs, L"proj/app"), L" -d :pserver:bob@h:2401/r ls -e -- proj/app "},
      {cvscmd::ListPath(cvs, L"proj/-x y"), L" -d :pserver:bob@h:2401/r ls -e -- \"proj/-x y\" "},
      {cvscmd::OldRevision(cvs, L"1.2", L"proj\\a.xml"), L" -d :pserver:bob@h:2401/r -q update -p -r 1.2 -- \"proj\\a.xml\" "},
      // A name that begins with "-" comes after "--": never an option.
      {cvscmd::Add(cvs, L"-dash.xml"), L" -q -d :pserver:bob@h:2401/r add -- \"-dash.xml\" "},
      {cvscmd::History(cvs, L"proj\\새 양식 & x.xml"), L" -q -d :pserver:bob@h:2401/r log -- \"proj\\새 양식 & x.xml\""},
      {cvscmd::Login(L"C:\\cvs.exe", L":pserver:bob@h:2401/r"), L"\"C:\\cvs.exe\" -d :pserver:bob@h:2401/r login"},
  };
  for (const Case& c : cases) {
    std::wstring line = c.line.GetString();
    // An expected text that begins with a quote is a whole line already; any other gets the
    // program path put in front, so " -d ..." becomes "\"C:\\...cvs.exe\" -d ...".
    std::wstring expected = c.expected[0] == L'"' ? c.expected : exe + c.expected;
    EXPECT_EQ(expected, line);
  }
  // Several files go into one editors call, each in its own quotes and followed by a space, the
  // last one included.
  CStringArray names;
  names.Add(L"a.xml");
  names.Add(L"b c.xml");
  EXPECT_STREQ((CString(exe) + L" -q -d :pserver:bob@h:2401/r editors -- \"a.xml\" \"b c.xml\" ").GetString(),
               cvscmd::Editors(cvs, names).GetString());
}

TEST(CvsOutput, TheStatusIsTheValueOfTheStatusField) {
  // The numbers 0 to 8 stand for cvs's status texts, and 255 for output in which no status was
  // found. A Status field at the very start of the output, with no file in front of it, also gives
  // 255. In the case "Needs Merge & Unknown.xml" the name holds the texts of 6 and 8, yet the
  // answer is 0 from the field.
  struct Case {
    const wchar_t* output;
    int status;
  } cases[] = {
      {L"File: a.xml\tStatus: Up-to-date\n", 0},        {L"File: a.xml\tStatus: Locally Modified\n", 1},
      {L"File: a.xml\tStatus: Locally Added\n", 2},     {L"File: a.xml\tStatus: Locally Removed\n", 3},
      {L"File: a.xml\tStatus: Needs Checkout\n", 4},    {L"File: a.xml\tStatus: Needs Patch\n", 5},
      {L"File: a.xml\tStatus: Needs Merge\n", 6},       {L"File: a\tStatus: File had conflicts on merge\n", 7},
      {L"File: a.xml\tStatus: Unknown\n", 8},           {L"Up-to-date at the very start", 255},
      {L"", 255},
      // The state is the Status field's, whatever the names and paths around it hold.
      {L"File: Needs Merge & Unknown.xml\tStatus: Up-to-date\n", 0},
      {L"File: a.xml\tStatus: Locally Modified\n   Repository revision:\t1.2\t/r/Up-to-date/a.xml,v\n", 1},
      {L"cvs status: nothing known about Locally Modified.xml\n", 255},
      {L"Status: Up-to-date at the very start", 255},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, CvsStatusOfOutput(c.output)) << c.output;
  // Modified means a change on this side: locally modified, added or removed, a needed merge, or
  // conflicts. Needs Checkout (4) and Needs Patch (5) only mean that the repository is ahead, and
  // a status that was not found (255) must not count as a change.
  for (int status : {1, 2, 3, 6, 7}) EXPECT_TRUE(CvsStatusIsModified(status));
  for (int status : {0, 4, 5, 8, 255, -1}) EXPECT_FALSE(CvsStatusIsModified(status));
  // The working revision ends with its line, but the repository revision is followed by a tab and
  // the path of the history file. Both calls must give the bare "1.3"; output without revision
  // lines gives an empty text.
  CString status = L"File: main.xml\tStatus: Up-to-date\n\n   Working revision:\t1.3\n"
                   L"   Repository revision:\t1.3\t/srv/repo/proj/forms/main.xml,v\n";
  EXPECT_STREQ(L"1.3", CvsRevisionOfStatus(status, TRUE).GetString());
  EXPECT_STREQ(L"1.3", CvsRevisionOfStatus(status, FALSE).GetString());
  EXPECT_STREQ(L"", CvsRevisionOfStatus(L"cvs status: nothing known about x", TRUE).GetString());
}

TEST(CvsOutput, ListingsAndLogins) {
  EXPECT_FALSE(CvsListingFailed(L"Listing module: proj\nD/app////\n"));
  EXPECT_TRUE(CvsListingFailed(L"cvs [ls aborted]: no such module"));
  EXPECT_TRUE(CvsListingFailed(L"cvs login: authorization failed: server h rejected access"));
  // The password prompt is what a normal login prints, so it must not be taken for a failure.
  EXPECT_FALSE(CvsListingFailed(L"Logging in to :pserver:bob@h:2401/r\nCVS password: "));

  CStringArray entries;
  // The "Listing module" line is no entry, and the empty line after readme.txt ends the listing,
  // so D/after is dropped and two entries remain.
  CvsParseListing(L"Listing module: proj\nD/app////\n/readme.txt/1.1/Mon Jan 1//\n\nD/after////\n", L"proj", FALSE,
                  entries);
  ASSERT_EQ(2, entries.GetSize()) << "an empty line ends the listing";
  EXPECT_STREQ(L"D/app////", entries[0].GetString());
  // With no module, the empty first line does not end the listing. The array still holds the two
  // entries from above; a size of 1 shows that it is emptied first.
  CvsParseListing(L"\nD/a////\r\nD/last////", L"", FALSE, entries);
  ASSERT_EQ(1, entries.GetSize()) << "a last line without its line feed is not taken";
  // With TRUE the lines are a list of modules, not entries. Each is turned into a folder entry by
  // putting "D/" in front, and is cut at its first slash: "proj   proj/sub" becomes "D/proj
  // proj".
  CvsParseListing(L"proj   proj/sub\nlib lib\n", L"", TRUE, entries);
  ASSERT_EQ(2, entries.GetSize());
  EXPECT_STREQ(L"D/proj   proj", entries[0].GetString());

  CString name, revision, date;
  EXPECT_TRUE(CvsFolderOfEntry(L"D/forms////", name));
  EXPECT_STREQ(L"forms", name.GetString());
  EXPECT_FALSE(CvsFolderOfEntry(L"/a.xml/1.1//", name));
  EXPECT_TRUE(CvsFileOfEntry(L"/main.xml/1.3/Thu Dec 17 03:37:23 2026//", name, revision, date));
  EXPECT_STREQ(L"main.xml", name.GetString());
  EXPECT_STREQ(L"1.3", revision.GetString());
  EXPECT_STREQ(L"Thu Dec 17 03:37:23 2026", date.GetString());
  // An entry with only a name is accepted, and the revision "1.3" left over from the call before
  // must be emptied.
  EXPECT_TRUE(CvsFileOfEntry(L"/bare/", name, revision, date));
  EXPECT_STREQ(L"", revision.GetString());
  // A file entry has to begin with a slash, hold a name that is not empty, and have a second slash
  // that closes the name. The three texts here break one of these rules each.
  EXPECT_FALSE(CvsFileOfEntry(L"Listing module: proj", name, revision, date));
  EXPECT_FALSE(CvsFileOfEntry(L"//1.1//", name, revision, date));
  EXPECT_FALSE(CvsFileOfEntry(L"/noslash", name, revision, date));

  // The text searched here has the form of a listing's entries, one on each line. Only the name
  // field is compared, so the main.xml that stands behind a revision in the last check does not
  // count.
  EXPECT_TRUE(CvsEntriesHold(L"/main.xml/1.3/x//\nD/forms////\n", L"main.xml"));
  EXPECT_FALSE(CvsEntriesHold(L"main.xml is mentioned but not as an entry\n", L"main.xml"));
  // Names compare as Windows compares them; a name within another entry's fields does not count.
  EXPECT_TRUE(CvsEntriesHold(L"/Main.xml/1.3/x//\n", L"main.xml"));
  EXPECT_TRUE(CvsEntriesHold(L"/readme.txt/1.1/x//\n/새 양식 & X.xml/1.1/x//\n", L"새 양식 & x.xml"));
  EXPECT_FALSE(CvsEntriesHold(L"/a.xml/1.1/main.xml/x//\n", L"main.xml"));
}

TEST(CvsOutput, EditorsOfThisUserOnThisComputerAreOwnEdits) {
  // The fields are file, user, date, host and folder, divided by tabs. A line with an empty file
  // field is one more editor of the file above it, so the fourth line is alice on c.xml. The line
  // without a tab ends the reading: d.xml would be an own edit, but is not in the result.
  CString output = L"a.xml\talice\tThu Dec 17 2026 -0000\tHOST1\tC:\\work\\proj\\forms\n"
                   L"b.xml\talice\tThu Dec 17 2026 -0000\tOTHER\tC:\\elsewhere\\\n"
                   L"c.xml\tbob\tThu Dec 17 2026 -0000\thost1\tC:\\work\\proj\\forms\n"
                   L"\talice\tdate\thost1\tC:\\work\\proj\\forms\\\n"
                   L"no tab here\n"
                   L"d.xml\talice\tdate\thost1\tC:\\late\n";
  std::vector<CvsEditor> others;
  CStringArray own;
  // User and host are compared without regard to case: ALICE matches alice and host1 matches
  // HOST1. Both must match for an own edit, so bob on host1 goes to the others.
  CvsParseEditors(output, L"ALICE", L"host1", others, own);
  ASSERT_EQ(2, own.GetSize());
  EXPECT_STREQ(L"C:\\work\\proj\\forms\\a.xml", own[0].GetString());
  // The folder of this line ends with a backslash and that of a.xml does not; both must be joined
  // to the name with exactly one.
  EXPECT_STREQ(L"C:\\work\\proj\\forms\\c.xml", own[1].GetString()) << "one more editor of c.xml";
  ASSERT_EQ(2u, others.size()) << "another host, another user";
  EXPECT_STREQ(L"b.xml", others[0].file.GetString());
  EXPECT_STREQ(L"OTHER", others[0].host.GetString());
  // For the others the folder is kept as cvs printed it, with its closing backslash.
  EXPECT_STREQ(L"C:\\elsewhere\\", others[0].localPath.GetString());
  EXPECT_STREQ(L"bob", others[1].user.GetString());
}

// One log with the cases the parser must tell apart: names for revisions and for branches, an
// empty message, a message of two lines, a first revision without a "lines" field, and branch
// revisions that follow after the trunk.
const wchar_t kLog[] =
    L"\nRCS file: /srv/repo/proj/forms/main.xml,v\nWorking file: proj/forms/main.xml\nhead: 1.3\nbranch:\n"
    L"locks: strict\naccess list:\nsymbolic names:\n\tBR_FIX: 1.3.0.2\n\tREL_1_0: 1.2\n\tproj_R: 1.1.1.1\n"
    L"\tproj: 1.1.1\nkeyword substitution: kv\ntotal revisions: 5;\tselected revisions: 5\ndescription:\n"
    L"----------------------------\nrevision 1.3\n"
    L"date: 2026-12-17 03:37:23 +0000;  author: alice;  state: Exp;  lines: +1 -0;  commitid: 10A;\n"
    L"branches:  1.3.2;\n*** empty log message ***\n----------------------------\nrevision 1.2\n"
    L"date: 2026-12-17 03:37:22 +0000;  author: bob;  state: Exp;  lines: +1 -0;  commitid: 10B;\n"
    L"Second revision\nwith a second line\n----------------------------\nrevision 1.1\n"
    L"date: 2026-12-17 03:37:21 +0000;  author: alice;  state: Exp;  commitid: 10C;\nbranches:  1.1.1;\n"
    L"Initial revision\n----------------------------\nrevision 1.1.1.1\n"
    L"date: 2026-12-17 03:37:21 +0000;  author: alice;  state: Exp;  lines: +0 -0;  commitid: 10C;\n"
    L"Create Project - proj\n----------------------------\nrevision 1.3.2.1\n"
    L"date: 2026-12-17 03:37:24 +0000;  author: alice;  state: Exp;  lines: +1 -0;  commitid: 10D;\n"
    L"Fix on the branch\n=============================================================================\n";

TEST(CvsOutput, TheLogGivesRevisionsUnderTheirNames) {
  CvsLog log;
  CvsParseLog(kLog, log);
  EXPECT_STREQ(L"5", log.revisionCount.GetString());
  ASSERT_EQ(4u, log.symbolicNames.size());
  EXPECT_STREQ(L"BR_FIX", log.symbolicNames[0].first.GetString());
  EXPECT_STREQ(L"1.3.0.2", log.symbolicNames[0].second.GetString());
  struct Row {
    const wchar_t* label;
    int level;
    bool revision;
    const wchar_t* author;
    const wchar_t* comment;
  } expected[] = {
      {L"HEAD", 0, false, L"", L""},
      {L"1.3", 1, true, L"alice", L"no message"},
      {L"1.3.2", 2, false, L"", L""},
      {L"REL_1_0", 1, true, L"bob", L"Second revision"},
      {L"1.1", 1, true, L"alice", L"Initial revision"},
      {L"proj", 2, false, L"", L""},
      {L"proj_R", 3, true, L"alice", L"Create Project - proj"},
      {L"1.3.2.1", 3, true, L"alice", L"Fix on the branch"},
  };
  ASSERT_EQ(std::size(expected), log.records.size());
  for (size_t i = 0; i < log.records.size(); ++i) {
    const CvsLogRecord& r = log.records[i];
    EXPECT_STREQ(expected[i].label, r.label.GetString()) << i;
    EXPECT_EQ(expected[i].level, r.level) << i;
    // data is the index of a revision's full message in log.comments, and is negative for HEAD and
    // the branch rows. Test it before using it as an index.
    EXPECT_EQ(expected[i].revision, r.data >= 0) << i;
    EXPECT_STREQ(expected[i].author, r.author.GetString()) << i;
    // A record's comment is the first line of the message only, and cvs's text for an empty
    // message is replaced by "no message".
    EXPECT_STREQ(expected[i].comment, r.comment.GetString()) << i;
  }
  EXPECT_STREQ(L"2026-12-17 03:37:22 +0000", log.records[3].date.GetString());
  EXPECT_STREQ(L"Exp", log.records[3].state.GetString());
  // lines takes the rest of the date line, so the commitid behind the counts is part of it.
  EXPECT_STREQ(L"+1 -0;  commitid: 10B;", log.records[3].lines.GetString());
  EXPECT_STREQ(L"", log.records[4].lines.GetString()) << "the first revision has no lines";
  // The full message keeps both lines and their line feeds, but not the divider that follows.
  EXPECT_STREQ(L"Second revision\nwith a second line\n", log.comments[log.records[3].data].GetString());
  EXPECT_STREQ(L"Fix on the branch\n", log.comments[log.records[7].data].GetString());
}

TEST(CvsOutput, ALogKeepsTheFirst99NamesAndReadsPastADescription) {
  CString names;
  // TAG_0 gets 1.1, TAG_1 gets 1.2 and so on, so the two revisions of this log are named by the
  // first two tags. The later ones only overfill the table, and the parser has to pass over them
  // to reach the revisions.
  for (int i = 0; i < 120; ++i) names.AppendFormat(L"\tTAG_%d: 1.%d\n", i, i + 1);
  CString log = L"head: 1.2\nsymbolic names:\n" + names +
                L"keyword substitution: kv\ntotal revisions: 2;\tselected revisions: 2\ndescription:\n"
                L"A file with a description\nof two lines\n----------------------------\nrevision 1.2\n"
                L"date: 2026-01-02 10:00:00 +0000;  author: a;  state: Exp;  lines: +1 -1;\nsecond\n"
                L"----------------------------\nrevision 1.1\ndate: 2026-01-01 10:00:00 +0000;  author: a;  state: Exp;\n"
                L"first\n=============================================================================\n";
  CvsLog parsed;
  CvsParseLog(log, parsed);
  EXPECT_EQ((size_t)kCvsMaxSymbolicNames, parsed.symbolicNames.size());
  // HEAD and two revisions: the two lines of the description stand before the first divider and
  // must not become a record or part of a comment.
  ASSERT_EQ(3u, parsed.records.size());
  EXPECT_STREQ(L"TAG_1", parsed.records[1].label.GetString());
  EXPECT_STREQ(L"TAG_0", parsed.records[2].label.GetString());
  EXPECT_STREQ(L"first", parsed.records[2].comment.GetString());
}

}  // namespace
