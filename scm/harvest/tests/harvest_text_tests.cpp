// The Harvest adaptor's plain text without windows or tools: ids for SQL,
// hsql's records, signature lines, map files, command lines and SQL texts.
#include "HarvestText.h"
#include "ScmPaths.h"
#include "ScmPipeRunner.h"
#include "ScmTestFiles.h"

#include <gtest/gtest.h>

// Feeds fixed strings to the Harvest adaptor's parsing and text-building functions and compares
// what comes back. The first tests cover what is read: ids, item names, hsql records, signature
// output and map files. The next ones cover what is written, command lines and SQL, with values
// chosen to show that quotes, blanks and option-like text stay inside their value. The last test
// works on a real file in the temporary folder.
const wchar_t* ScmTempFilesFolderName() { return L"HarvestTextTests"; }

namespace {

// Lets EXPECT_EQ compare by content with a wide literal.
std::wstring W(const CString& s) { return std::wstring(s.GetString()); }

// MFC arrays cannot be copied, so one static array is handed out by reference. Its rows hold only
// until the next call, which empties it first.
CStringArray& Split(const wchar_t* text) {
  static CStringArray rows;
  rows.RemoveAll();
  HarvestSplitRows(text, &rows);
  return rows;
}

}  // namespace

// Ids go into SQL without quotes, so anything beyond one integer has to be refused: "5 OR 1=1"
// would otherwise change the condition. Blanks around the number are fine, blanks inside are not.
// 2147483647 is the largest int and passes; one more is refused instead of wrapping around.
TEST(HarvestText, OnlyIntegersCountAsIds) {
  struct Case {
    const wchar_t* text;
    BOOL ok;
    int value;
  } cases[] = {{L"42", TRUE, 42},       {L" 7 ", TRUE, 7},         {L"-1", TRUE, -1},
               {L"0", TRUE, 0},         {L"2147483647", TRUE, 2147483647},
               {L"", FALSE, 0},         {L"-", FALSE, 0},          {L"12a", FALSE, 0},
               {L"5 OR 1=1", FALSE, 0}, {L"1;DROP", FALSE, 0},     {L"2147483648", FALSE, 0},
               {L"0x10", FALSE, 0},     {L"1 2", FALSE, 0}};
  for (const Case& c : cases) {
    int value = 0;
    EXPECT_EQ(c.ok, HarvestParseId(c.text, &value)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.value, value) << c.text;
    }
  }
  // Each part between commas must be a number, so a comma at the end fails just as an empty list
  // does.
  EXPECT_TRUE(HarvestIsIdList(L" 10 , 21 "));
  EXPECT_TRUE(HarvestIsIdList(L"10"));
  EXPECT_FALSE(HarvestIsIdList(L"10,"));
  EXPECT_FALSE(HarvestIsIdList(L""));
  EXPECT_FALSE(HarvestIsIdList(L"10) OR (1=1"));
  EXPECT_EQ(L"'O''Brien''s'", W(HarvestSqlLiteral(L"O'Brien's")));
}

TEST(HarvestText, NamesFromTheBrokerStayInsideTheWorkArea) {
  for (const wchar_t* good : {L"a.xml", L"My Forms", L"v1.2"}) EXPECT_TRUE(HarvestIsSafeItemName(good)) << good;
  // Two dots are refused anywhere, even in "a..b", along with both kinds of slash and the colon.
  // Joined to a local folder, such names could lead out of it.
  for (const wchar_t* bad : {L"", L"..", L"..\\x", L"a/b", L"C:x", L"sub\\a", L"a..b"})
    EXPECT_FALSE(HarvestIsSafeItemName(bad)) << bad;
}

TEST(HarvestText, RecordsEndAtEmptyLines) {
  // Covers blanks around a line, several empty lines in a row, and both kinds of line end. The
  // rows come out trimmed at both ends of each line and with plain line feeds, and the extra empty
  // lines add no rows.
  CStringArray& rows = Split(L"  ITEMOBJID = 5\nITEMNAME =  a.xml  \n\n\nITEMOBJID = 6\r\nITEMNAME = b.xml\r\n\r\n"
                             L"ITEMOBJID = 7\nITEMNAME = no end");
  ASSERT_EQ(2, rows.GetSize()) << "the record without a following empty line is no row";
  EXPECT_EQ(L"ITEMOBJID = 5\nITEMNAME =  a.xml\n", W(rows[0]));
  EXPECT_EQ(L"ITEMOBJID = 6\nITEMNAME = b.xml\n", W(rows[1]));
  EXPECT_EQ(L"a.xml", W(GetRowValue(rows[0], L"ITEMNAME")));
  EXPECT_EQ(L"", W(GetRowValue(rows[0], L"VERSION")));
  // The first occurrence counts, and a value keeps what follows its first "=".
  EXPECT_EQ(L"12", W(GetRowValue(L"MAX(TO_NUMBER(ITEMOBJID)) = 12\n", L"ITEMOBJID")));
  EXPECT_EQ(L"a = b", W(GetRowValue(L"DESCRIPTION = a = b\n", L"DESCRIPTION")));
  // A value counts only when its line is ended, so a cut-off line reads as empty.
  EXPECT_EQ(L"", W(GetRowValue(L"ITEMNAME = no line end", L"ITEMNAME")));
  EXPECT_EQ(0, Split(L"").GetSize());
}

TEST(HarvestText, SignatureLines) {
  // The header has 14 fields, of which the 7th is the repository path and the 10th the version id,
  // here 4711. The entry lines start with a tab; R marks an item as reserved.
  CString output = L"a\tb\tc\td\te\tf\t\\Env\\src\th\ti\t4711\tk\tl\tm\tn\n\tform.xml\tR\n\tmain.xml\tN\n";
  CString repo, version;
  ASSERT_TRUE(HarvestSignatureHeader(output, &repo, &version));
  EXPECT_EQ(L"\\Env\\src", W(repo));
  EXPECT_EQ(L"4711", W(version));
  EXPECT_FALSE(HarvestSignatureHeader(L"a\tb\tc\td\te\tf\tg\th\ti\tj\tk\tl\tm\tn\n", nullptr, nullptr))
      << "one line only";
  EXPECT_FALSE(HarvestSignatureHeader(L"a\tb\tc\n\tx\tN\n", nullptr, nullptr)) << "not 14 fields";
  EXPECT_TRUE(HarvestSignatureReserved(output, L"form.xml"));
  EXPECT_FALSE(HarvestSignatureReserved(output, L"main.xml"));
  EXPECT_FALSE(HarvestSignatureReserved(output, L"other.xml"));
  // Names are matched in any case.
  EXPECT_TRUE(HarvestSignatureListsName(output, L"FORM.XML"));
  EXPECT_FALSE(HarvestSignatureListsName(output, L"other.xml"));
  // A name without an extension gets a dot at its end, while one that has an extension stays as it
  // is.
  EXPECT_EQ(L"readme.", W(HarvestSignatureName(L"C:\\w\\readme")));
  EXPECT_EQ(L"a.b.xml", W(HarvestSignatureName(L"C:\\w\\a.b.xml")));
}

TEST(HarvestText, MapFileLines) {
  // An item line holds id, name, user, version and status. The blank after the N of util.js must
  // do no harm.
  CString map = L"D/812=\\Env\\src\r\nC=client\r\n"
                L"901/form.xml/alice/3/R\r\n902/main.xml/bob/2/R\r\n903/util.js/alice/1/N \r\n"
                L"904/..\\escape.xml/alice/1/R\r\n";
  EXPECT_EQ(L"812", W(HarvestMapFolderId(map)));
  EXPECT_EQ(L"client", W(HarvestMapClientValue(map)));
  EXPECT_EQ(L"", W(HarvestMapFolderId(L"C=\r\n1/a/b/c/N\r\n"))) << "no folder line";
  EXPECT_EQ(L"7 OR 1", W(HarvestMapFolderId(L"D/7 OR 1=1=\\Env"))) << "cut at its first \"=\"; callers check it";
  CStringArray names;
  HarvestMapItemNames(map, &names);
  ASSERT_EQ(3, names.GetSize()) << "an unsafe name is left out";
  EXPECT_EQ(L"form.xml", W(names[0]));
  EXPECT_EQ(L"util.js", W(names[2]));
  names.RemoveAll();
  // Of alice's three items, util.js is not reserved and the escaping name is unsafe, which leaves
  // form.xml. main.xml is reserved, but by bob.
  HarvestMapReservedNames(map, L"alice", &names);
  ASSERT_EQ(1, names.GetSize()) << "alice's reserved items only";
  EXPECT_EQ(L"form.xml", W(names[0]));
}

TEST(HarvestText, CommandLinesCarryThePasswordAsTheToolsReadItAndQuoteEveryValue) {
  HarvestContext c;
  c.broker = L"broker1";
  c.user = L"alice";
  c.password = L"pw \"1\" -usr x";
  c.environment = L"My Env";
  c.state = L"Dev";
  c.package = L"PKG \"1\"";
  // The item list is passed already quoted and with its own blank at the end, hence the two blanks
  // before -b in the result.
  CString hci = harvestcmd::CheckIn(c, L"\"a.xml\" ", L"\\Env\\src", L"Check In Items", L"C:\\w\\src\\",
                                    L"fix \"quoted\" -usr mallory");
  // The backslash that ends the -cp folder is doubled, since a single one would escape the closing
  // quote and run the value into the next option. Quotes inside values get a backslash, so the
  // "-usr" in the password and in the description stays text.
  EXPECT_EQ(L"hci \"a.xml\"  -b \"broker1\" -en \"My Env\" -st \"Dev\" -p \"PKG \\\"1\\\"\" -vp \"\\Env\\src\" "
            L"-usr \"alice\" -pw \"pw \\\"1\\\" -usr x\" -pn \"Check In Items\" -cp \"C:\\w\\src\\\\\" "
            L"-de \"fix \\\"quoted\\\" -usr mallory\" -op pc",
            W(hci));
  CString hco = harvestcmd::CheckOut(c, L"\"a.xml\" ", L"\\Env\\src", HarvestProcessOption(L"Browse"), L"C:\\w",
                                     FALSE);
  EXPECT_EQ(L"hco \"a.xml\"  -b \"broker1\" -en \"My Env\" -st \"Dev\" -p \"PKG \\\"1\\\"\" -vp \"\\Env\\src\" "
            L"-usr alice -pw \"pw \\\"1\\\" -usr x\" -nt -br  -pn \"Browse\" -cp \"C:\\w\" -op pc -r",
            W(hco));
  EXPECT_EQ(L"hsql  -b broker1 -f \"C:\\w\\Project.sql\" -usr alice -pw \"pw \\\"1\\\" -usr x\"",
            W(harvestcmd::Query(c, L"C:\\w\\Project.sql")));
  c.user = L"eve -pw x";
  EXPECT_NE(-1, harvestcmd::Access(c, L"C:\\w\\Result.nxd").Find(L"-usr \"eve -pw x\"")) << "a user cannot add options";
  EXPECT_EQ(L"vdiff2 \"C:\\a b\" \"C:\\c\" ", W(harvestcmd::Compare(L"C:\\a b", L"C:\\c")));
  // Without a process name the option is left out altogether.
  EXPECT_EQ(L"", W(HarvestProcessOption(L"")));
}

TEST(HarvestText, SqlTextsTakeIntegersAndLiterals) {
  // The quote in the name is doubled inside the literal. The result column is headed
  // MAX(TO_NUMBER(ITEMOBJID)), which is the heading the records test reads by the name ITEMOBJID.
  CString find = harvestsql::FindItem(812, L"it's.xml", TRUE);
  EXPECT_EQ(L"SELECT MAX(TO_NUMBER(ITEMOBJID)) \r\nFROM HARITEMS \r\nWHERE PARENTOBJID = 812 \r\n"
            L"AND ITEMNAME = 'it''s.xml' \r\nAND ITEMTYPE = 1 \r\n; ",
            W(find));
  EXPECT_EQ(L"", W(harvestsql::Repositories(L"10) OR (1=1", FALSE))) << "a view id list that is no list makes no query";
  EXPECT_EQ(L"", W(harvestsql::AddToRoots(L"")));
  // A valid list goes into the text unchanged, blanks included.
  EXPECT_NE(-1, harvestsql::Repositories(L" 10 , 21 ", TRUE).Find(L"hrv.VIEWOBJID IN ( 10 , 21 )"));
  EXPECT_NE(-1, harvestsql::Repositories(L"10", FALSE).Find(L"VIEWOBJID  IN (10) )"));
  CString map = harvestsql::MapItems(812, TRUE);
  EXPECT_NE(-1, map.Find(L"FROM HARITEMNAME, HARITEMS, HARVERSIONS \r\n"));
  EXPECT_NE(-1, map.Find(L"AND PARENTOBJID = 812 \r\n"));
  // 55 is the exact length of the expected ending; a change to that text needs a new count.
  EXPECT_EQ(L"AND HARITEMNAME.NAMEOBJID = HARVERSIONS.ITEMNAMEID \r\n; ", W(map.Right(55)));
  EXPECT_EQ(-1, harvestsql::MapItems(812, FALSE).Find(L"HARITEMNAME"));
  EXPECT_NE(-1, harvestsql::States(L"Bob's Env").Find(L"ENVIRONMENTNAME = 'Bob''s Env'; \r\n "));
  EXPECT_NE(-1, harvestsql::Processes(FALSE, 33, L"o'neil").Find(L"husr.username = 'o''neil' \r\n "));
  EXPECT_NE(-1, harvestsql::FolderItems(5, FALSE, TRUE).Find(L"AND HARITEMS.ITEMTYPE = 1 \r\n; "));
}

TEST(HarvestText, FilesAreReplacedWholeAndReadOnlyOnesDeleted) {
  CString folder = GetTempFilesFolder(1);
  CString path = folder + L"Harvest.nxd";
  // DeleteFileW refuses a read-only file, which a run that stopped early may have left.
  SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(path);
  CString first = L"D/1=\\Env\r\nC=\r\n1/a.xml/alice/1/N\r\n";
  ASSERT_TRUE(WriteTextFile(path, &first));
  // Creating a file over a hidden one normally fails with access denied, so WriteTextFile has to
  // cope with the attribute.
  SetFileAttributesW(path, FILE_ATTRIBUTE_HIDDEN);
  CString second = L"D/2=\\Env";
  ASSERT_TRUE(WriteTextFile(path, &second)) << "a hidden file is replaced too";
  // The second text is shorter than the first, so a remainder of the old content would show here.
  EXPECT_EQ("D/2=\\Env", scmtest::ReadBytes(path));
  EXPECT_FALSE(ScmFileExists(path + L".new"));
  CString message;
  SetFileAttributesW(path, FILE_ATTRIBUTE_READONLY);
  DeleteLocalFile(path, &message);
  EXPECT_FALSE(ScmFileExists(path)) << "read-only files are deleted";
  EXPECT_EQ(L"", W(message));
}
