// The MaxPlus session against the stand-in server over loopback TCP: the
// bytes of every request as the server got them, replies read whole when the
// server splits them, the log-in and its sites, uploads in pieces of 1024
// bytes, downloads, a server that stays silent, and the settings.
#include "MaxPlusSession.h"
#include "MaxPlusText.h"
#include "ScmPaths.h"
#include "ScmPipeRunner.h"
#include "ScmRegistry.h"
#include "maxplus_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Stands outside the unnamed namespace so that the shared path code can link to it. It gives these
// tests a temporary folder of their own.
const wchar_t* ScmTempFilesFolderName() { return L"MaxPlusTestFiles"; }

namespace {

using maxpluspeer::Escaped;
using maxpluspeer::Requests;

// Records the size of every send call.
class RecordingSession : public CMaxPlusSession {
 public:
  // Holds the length of each piece in sending order. A test clears it to look at one operation
  // alone.
  std::vector<int> sends;

 protected:
  // Notes the length it was asked to send, then lets the real session send it, so the server still
  // gets every byte.
  int SendPiece(const char* bytes, int length) override {
    sends.push_back(length);
    return CMaxPlusSession::SendPiece(bytes, length);
  }
};

// Each test starts with a freshly laid out store, empty server logs and a local folder of its own.
class MaxPlusSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The logs are cleared after the store is laid out, so that Requests() holds nothing but what
    // the test itself sends. The folder carries the test's name and is cleared here as well as in
    // TearDown, since a run that broke off may have left files.
    folders = maxplustest::LayOutStore(store);
    maxpluspeer::ClearLogs();
    local = ScmWithBackslash(GetTempFilesFolder(1)) + L"session-" +
            CString(::testing::UnitTest::GetInstance()->current_test_info()->name()) + L"\\";
    maxpluspeer::Store::Clear(std::wstring(local.GetString()));
  }
  void TearDown() override { maxpluspeer::Store::Clear(std::wstring(local.GetString())); }

  // A session of alice on the server (the splitting one when split).
  static void Prepare(CMaxPlusSession& s, bool split = false) {
    // Sets the fields only and connects nothing. A test may log in itself or leave it to the first
    // request, which then uses this login and password.
    s.Host = L"127.0.0.1";
    s.Port = split ? maxpluspeer::SplitPort() : maxpluspeer::Port();
    s.LoginId = L"alice";
    s.LoginPassword = L"alice-pw";
    s.SiteId = L"3";
    // No pauses between steps, to keep the tests quick.
    s.PauseMs = 0;
  }

  // A file that does not exist reads as "<missing>", which the tests use to check for absence.
  static std::string FileText(const CString& path) { return scmtest::ReadBytes(path); }

  maxpluspeer::Store store;
  maxplustest::StoreFolders folders;
  CString local;
};

// The calls form one working session in which later steps need earlier ones: the check-in needs
// the check-out, the upload needs the downloaded file, and the second check-out names version 4,
// which that upload created. Reordering them changes the expected log.
TEST_F(MaxPlusSessionTest, EveryRequestReachesTheServerAsSpelled) {
  CMaxPlusSession s;
  Prepare(s);
  CString reply;
  // A log-in makes two requests, the log-in proper and the site list, hence the first two expected
  // entries.
  ASSERT_EQ(1, s.MaxPlusLogin(s.LoginId, s.LoginPassword)) << s.LastError.GetString();
  EXPECT_EQ(1, s.MaxPlusExchange(maxplusreq::TopCategories(L"3"), &reply));
  EXPECT_EQ(1, s.MaxPlusExchange(maxplusreq::SubCategories(L"3", 12), &reply));
  EXPECT_EQ(1, s.MaxPlusExchange(maxplusreq::Contents(L"3", 12), &reply));
  EXPECT_EQ(1, s.MaxPlusExchange(maxplusreq::LockedList(L"3"), &reply));
  EXPECT_EQ(1, s.MaxPlusExchange(maxplusreq::CheckOut(L"345", L"3", L"C", L"\\work\\Forms\\main.xml"), &reply));
  EXPECT_EQ(1, s.MaxPlusDownloadContent(L"345", local + L"main.xml", 1)) << s.LastError.GetString();
  // The last argument selects how the download is acknowledged. With 1 the log shows only NEXT :
  // TRUE after the request; with 0 it shows RESULT : 1 and then NEXT : TRUE.
  EXPECT_EQ(1, s.MaxPlusDownloadContent(L"345", local + L"main.xml", 0)) << s.LastError.GetString();
  EXPECT_EQ(1, s.MaxPlusExchange(maxplusreq::CheckIn(L"345", L"3", L"First change", L"main.xml"), &reply));
  // A check-in only announces the file. The upload that follows sends its header, the bytes and a
  // closing RESULT : 1, logged as three entries.
  EXPECT_EQ(1, s.MaxPlusUploadFile(local + L"main.xml")) << s.LastError.GetString();
  EXPECT_EQ(1, s.MaxPlusExchange(maxplusreq::CheckOut(L"345", L"4", L"C", L"\\work\\Forms\\main.xml"), &reply));
  EXPECT_EQ(1, s.MaxPlusExchange(maxplusreq::ReleaseLock(L"345"), &reply));
  scmtest::WriteBytes(local + L"new.xml", "<New/>");
  EXPECT_EQ(1, s.MaxPlusExchange(maxplusreq::InsertContent(L"new.xml", L"Forms/Sub", L"3"), &reply));
  EXPECT_EQ(1, s.MaxPlusUploadFile(local + L"new.xml")) << s.LastError.GetString();
  s.MaxPlusEndSession();

  const std::string mainLength = std::to_string(maxplustest::kMainXml.size());
  // The uneven blanks, as in "CONTENT_ID: 345" or before PATH, are part of the requests and must
  // not be tidied. The log writes a line feed as \n and doubles a backslash, so the path \work
  // appears as \\work; it masks the password and gives just the size of file data.
  const std::string expected[] = {
      "COMMAND : VIVUDAV_PLUGIN \\nLOGIN_ID : alice \\nPASSWORD : *** \\n\\n ",
      "COMMAND : VIVUDAV_SITE_LIST \\n\\n",
      "COMMAND : VIVUDAV_CATEGORY_LIST \\nSITE_ID : 3 \\n\\n",
      "COMMAND : VIVUDAV_CATEGORY_LIST \\nSITE_ID : 3\\nCATEGORY_ID : 12 \\nIS_RECURSIVE:TRUE \\n\\n",
      "COMMAND : VIVUDAV_CONTENT_LIST\\nSITE_ID : 3\\nCATEGORY_ID : 12 \\n\\n",
      "COMMAND : VIVUDAV_LOCKED_LIST\\nSITE_ID : 3\\n\\n",
      "COMMAND : VIVUDAV_CHECK_OUT\\nTARGET_TYPE : CONTENT\\nCONTENT_ID : 345 \\nVERSION : 3\\nDRIVER : C \\n DATA_PATH: "
      "\\\\work\\\\Forms\\\\main.xml \\nIS_MODIFIED : Y\\n\\n",
      "COMMAND : VIVUDAV_CONTENT_DATA \\nCONTENT_ID : 345\\n\\n",
      "NEXT : TRUE \\n\\n",
      "COMMAND : VIVUDAV_CONTENT_DATA \\nCONTENT_ID : 345\\n\\n",
      "RESULT : 1 \\n\\n",
      "NEXT : TRUE \\n\\n",
      "COMMAND : VIVUDAV_CHECK_IN \\nTARGET_TYPE : CONTENT \\nCONTENT_ID: 345 \\nVERSION : 3 \\nCOMMENTS : First change "
      "\\nIS_MODIFIED : Y \\nFILE_NAME : main.xml \\nCLASSIFIER : CONTENT \\n\\n",
      "FILE_NAME : main.xml \\nLENGTH : " + mainLength + " \\n\\n",
      "<" + mainLength + " bytes>",
      "RESULT : 1 \\n\\n",
      "COMMAND : VIVUDAV_CHECK_OUT\\nTARGET_TYPE : CONTENT\\nCONTENT_ID : 345 \\nVERSION : 4\\nDRIVER : C \\n DATA_PATH: "
      "\\\\work\\\\Forms\\\\main.xml \\nIS_MODIFIED : Y\\n\\n",
      "COMMAND : VIVUDAV_RELEASE_LOCK\\nCONTENT_ID : 345 \\n\\n",
      "COMMAND : VIVUDAV_INSERT_CONTENT\\nFILE_NAME  : new.xml \\n PATH: Forms/Sub \\n SITE_ID : 3 \\n\\n",
      "FILE_NAME : new.xml \\nLENGTH : 6 \\n\\n",
      "<6 bytes>",
      "RESULT : 1 \\n\\n",
      "COMMAND : VIVUDAV_END \\n\\n",
  };
  std::vector<std::string> logged = Requests();
  // Stops on a different count, because the loop below indexes both lists by the same number.
  ASSERT_EQ(std::size(expected), logged.size());
  for (size_t i = 0; i < logged.size(); ++i) EXPECT_EQ(expected[i], logged[i]) << "request " << i;
  // The log shows what was sent, these two show that the server filed it: the checked-in file
  // under Forms, the inserted one under Forms/Sub.
  EXPECT_EQ(maxplustest::kMainXml, FileText(CString(folders.forms.c_str()) + L"\\main.xml"));
  EXPECT_EQ("<New/>", FileText(CString(folders.sub.c_str()) + L"\\new.xml"));
  // The content-list request in its text form is the same request.
  EXPECT_STREQ(maxplusreq::Contents(L"3", 12).GetString(), maxplusreq::Contents(L"3", L"12").GetString());
  // The overload taking a number must spell the same request as the text form. Here the line feeds
  // are real ones, not the log's escaped form.
  EXPECT_STREQ(L"COMMAND : VIVUDAV_RELEASE_LOCK\nCONTENT_ID : 345 \n\n", maxplusreq::ReleaseLock(345).GetString());
}

TEST_F(MaxPlusSessionTest, LogInGivesTheUsersSitesOnce) {
  CMaxPlusSession s;
  Prepare(s);
  ASSERT_EQ(1, s.MaxPlusLogin(L"alice", L"alice-pw")) << s.LastError.GetString();
  EXPECT_EQ(1, s.LoggedIn);
  // SiteList holds all sites of the server, UserSites those the user may use. 9:Other is in the
  // first but not among alice's two. Entries have the form id:name.
  ASSERT_EQ(3, s.SiteList.GetSize());
  EXPECT_STREQ(L"9:Other", s.SiteList[2].GetString());
  ASSERT_EQ(2, s.UserSites.GetSize());
  EXPECT_STREQ(L"3:Main", s.UserSites[0].GetString());
  EXPECT_STREQ(L"5:Archive", s.UserSites[1].GetString());
  ASSERT_EQ(1, s.MaxPlusLogin(L"alice", L"alice-pw"));
  EXPECT_EQ(2, s.UserSites.GetSize()) << "a second log-in adds no second entries";
  // Logging in as another user does not clear UserSites; new sites are added to those known and
  // duplicates are dropped.
  EXPECT_EQ(1, s.MaxPlusLogin(L"bob", L"bob-pw"));
  EXPECT_EQ(2, s.UserSites.GetSize()) << "bob's one site is known already";

  // A refusal gives 0 and also ends the logged-in state that bob's good log-in had set. A failure
  // to get any answer gives -1 instead.
  EXPECT_EQ(0, s.MaxPlusLogin(L"bob", L"wrong"));
  EXPECT_EQ(0, s.LoggedIn);
  EXPECT_NE(-1, s.LastError.Find(L"refused the log-in of bob")) << s.LastError.GetString();
  // A request that may log in uses the stored login and password.
  CString reply;
  // The stored pair is still alice's, as the failed attempt passed bob's name as an argument only.
  // The exchange logs in with it before sending the request.
  EXPECT_EQ(1, s.MaxPlusExchange(maxplusreq::LockedList(L"3"), &reply));
  EXPECT_NE(-1, reply.Find(L"Forms/list.xml"));
  // Without a login id and without a login dialog, nothing is sent.
  CMaxPlusSession none;
  Prepare(none);
  none.LoginId.Empty();
  EXPECT_EQ(-1, none.MaxPlusExchange(maxplusreq::SiteList(), &reply));
  EXPECT_NE(-1, none.LastError.Find(L"cancelled"));
}

TEST_F(MaxPlusSessionTest, RepliesSplitIntoPiecesAreReadWhole) {
  // Enough contents that the list reply is longer than one piece.
  std::wstring many = store.Category(3, L"", 30, L"Many");
  // Sixty small contents and the big one below make the 61 that the parser has to find.
  for (int i = 0; i < 60; ++i) store.Content(many, 500 + i, "content-" + std::to_string(i) + ".xml", 1, "", "x");
  std::string big(5000, 'b');
  // Puts a line feed at 0, 100, 200 and so on. A reader that ended the data at a line break, or
  // converted line ends, would not give back the same 5000 bytes.
  for (size_t i = 0; i < big.size(); i += 100) big[i] = '\n';
  store.Content(many, 600, "big.xml", 1, "", big);

  // The same steps run against the plain server and the splitting one, each with a new session.
  for (bool split : {false, true}) {
    CMaxPlusSession s;
    Prepare(s, split);
    CString reply;
    ASSERT_EQ(1, s.MaxPlusLogin(L"alice", L"alice-pw")) << s.LastError.GetString();
    EXPECT_EQ(2, s.UserSites.GetSize()) << split;
    ASSERT_EQ(1, s.MaxPlusExchange(maxplusreq::Contents(L"3", 30), &reply));
    // Guards the test itself: a reply of 1024 characters or less might arrive in one piece and
    // prove nothing.
    EXPECT_GT(reply.GetLength(), 1024);
    EXPECT_EQ(61u, MaxPlusParseContents(reply).size()) << split;
    s.RefreshLockedList();
    ASSERT_EQ(1, s.LockedList.GetSize()) << split;
    EXPECT_STREQ(L"Forms/list.xml[bob/Bob Lee]", s.LockedList[0].GetString());
    // Separate folders, so the second round cannot pass on a file left by the first.
    CString path = local + (split ? L"split\\big.xml" : L"whole\\big.xml");
    EXPECT_EQ(1, s.MaxPlusDownloadContent(L"600", path, 1)) << s.LastError.GetString();
    EXPECT_EQ(big, FileText(path)) << split;
    // Goes to the same path on purpose. The shorter main.xml has to replace the 5000 bytes
    // completely, with no old tail and no header left in it.
    EXPECT_EQ(1, s.MaxPlusDownloadContent(L"345", path, 0)) << s.LastError.GetString();
    EXPECT_EQ(maxplustest::kMainXml, FileText(path)) << "only the data, header first; split " << split;
    // Bytes left unread by a download would be taken for the start of this reply. The three
    // categories are Forms, Reports and the added Many.
    ASSERT_EQ(1, s.MaxPlusExchange(maxplusreq::TopCategories(L"3"), &reply));
    EXPECT_EQ(3u, MaxPlusParseTopCategories(reply).size()) << "the connection is still in step";
  }
  // The requests name contents by id and carry no local path, so the two logs can be equal
  // although the files went to different folders.
  EXPECT_EQ(Requests(false), Requests(true)) << "both servers got the same requests";
}

TEST_F(MaxPlusSessionTest, AnUploadGoesInPiecesOf1024BytesAndItsResultCounts) {
  RecordingSession s;
  Prepare(s);
  CString reply;
  // The check-out also logs in, as the session has not done so yet. The check-in after it
  // announces the upload that the test measures.
  ASSERT_EQ(1, s.MaxPlusExchange(maxplusreq::CheckOut(L"345", L"3", L"C", L"\\w\\main.xml"), &reply));
  ASSERT_EQ(1, s.MaxPlusExchange(maxplusreq::CheckIn(L"345", L"3", L"", L"main.xml"), &reply));
  std::string data(2500, 'd');
  // Distinct first and last bytes make a shift or a lost end visible in data that is otherwise all
  // alike.
  data[0] = '<';
  data[2499] = '>';
  scmtest::WriteBytes(local + L"main.xml", data);
  // Drops the sends of the log-in and the two requests, leaving those of the upload alone.
  s.sends.clear();
  ASSERT_EQ(1, s.MaxPlusUploadFile(local + L"main.xml")) << s.LastError.GetString();
  const int header = (int)strlen("FILE_NAME : main.xml \nLENGTH : 2500 \n\n");
  // The header goes out by itself, then 2500 bytes as 1024 + 1024 + 452, then the closing result.
  EXPECT_EQ((std::vector<int>{header, 1024, 1024, 452, (int)strlen("RESULT : 1 \n\n")}), s.sends);
  EXPECT_EQ(data, FileText(CString(folders.forms.c_str()) + L"\\main.xml"));
  // The server keeps the replaced content as version 3, so the old text can still be compared
  // here.
  EXPECT_EQ(maxplustest::kMainXml, FileText(CString(folders.forms.c_str()) + L"\\.versions\\main.xml.3"));
  EXPECT_EQ(0u, maxpluspeer::Store::ContentRow(folders.forms, 345).find("345\tmain.xml\t4\t\t")) << "version 4, free";

  // An upload that no request announced is refused, and the connection stays usable.
  EXPECT_EQ(0, s.MaxPlusUploadFile(local + L"main.xml"));
  EXPECT_NE(-1, s.LastError.Find(L"UNEXPECTED_FILE")) << s.LastError.GetString();
  EXPECT_EQ(1, s.MaxPlusExchange(maxplusreq::SiteList(), &reply));
  EXPECT_NE(-1, reply.Find(L"Archive"));
  // A file that cannot be read sends nothing.
  size_t logged = Requests().size();
  EXPECT_EQ(0, s.MaxPlusUploadFile(local + L"missing.xml"));
  EXPECT_EQ(logged, Requests().size());
}

TEST_F(MaxPlusSessionTest, AFailedDownloadKeepsTheFileThatWasThere) {
  CMaxPlusSession s;
  Prepare(s);
  CString path = local + L"keep.xml";
  scmtest::WriteBytes(path, "mine");
  // Both ways of acknowledging are tried with an unknown id, as each reads the server's error
  // reply on its own path.
  EXPECT_EQ(0, s.MaxPlusDownloadContent(L"999", path, 1));
  EXPECT_NE(-1, s.LastError.Find(L"NO_CONTENT")) << s.LastError.GetString();
  EXPECT_EQ(0, s.MaxPlusDownloadContent(L"999", path, 0));
  EXPECT_EQ("mine", FileText(path));
  // No partial file may remain beside the target either.
  EXPECT_EQ("<missing>", FileText(path + L".download"));
  EXPECT_EQ(1, s.MaxPlusDownloadContent(L"347", local + L"deeper\\still\\sub.xml", 1)) << "folders are made";
  EXPECT_EQ("<Sub/>\r\n", FileText(local + L"deeper\\still\\sub.xml"));
}

TEST_F(MaxPlusSessionTest, RequestsThatWouldChangeTheirMeaningOrDoNotFitAreNotSent) {
  CMaxPlusSession s;
  Prepare(s);
  // Logging in first keeps the log-in's own requests out of the count taken on the next line.
  ASSERT_EQ(1, s.MaxPlusLogin(L"alice", L"alice-pw"));
  size_t logged = Requests().size();
  CString reply;
  // Fields are separated by line breaks, so a break inside a value would begin a new field: the
  // first comment would add a LOGIN_ID line to the check-in. The builders return an empty request
  // instead, for \n and \r alike and also at the end of a value.
  const CString injected[] = {
      maxplusreq::CheckIn(L"345", L"3", L"fine\nLOGIN_ID : bob", L"main.xml"),
      maxplusreq::InsertContent(L"a.xml\r", L"Forms", L"3"),
      maxplusreq::Login(L"alice\n", L"x"),
  };
  for (const CString& request : injected) {
    EXPECT_TRUE(request.IsEmpty());
    // An empty request stands for a refused value, and the exchange turns it into an error without
    // using the connection.
    EXPECT_EQ(0, s.MaxPlusExchange(request, &reply));
    EXPECT_NE(-1, s.LastError.Find(L"line break"));
  }
  // The fixed text has 47 characters, so 977 digits fill the limit of 1024 exactly and the one
  // added here makes 1025.
  CString tooLong = maxplusreq::ContentData(CString(L'9', 1024 - (int)wcslen(L"COMMAND : VIVUDAV_CONTENT_DATA \nCONTENT_ID : \n\n") + 1));
  EXPECT_EQ(0, s.MaxPlusExchange(tooLong, &reply));
  EXPECT_NE(-1, s.LastError.Find(L"1024"));
  EXPECT_EQ(logged, Requests().size()) << "nothing of these reached the server";
  CString fits = maxplusreq::ContentData(CString(L'9', 1024 - (int)wcslen(L"COMMAND : VIVUDAV_CONTENT_DATA \nCONTENT_ID : \n\n")));
  // The result 1 says that a reply came, not that it was a good one; the server's NO_CONTENT is in
  // the reply text.
  EXPECT_EQ(1, s.MaxPlusExchange(fits, &reply)) << "1024 bytes go out";
  EXPECT_NE(-1, reply.Find(L"NO_CONTENT"));
}

TEST_F(MaxPlusSessionTest, ASilentServerEndsTheWaitWithAClearError) {
  maxplustest::SilentServer silent;
  ASSERT_NE(0, silent.Port());
  CMaxPlusSession s;
  Prepare(s);
  s.Port = silent.Port();
  // Shortened so the test need not sit through the usual wait. The bound of 8 seconds below leaves
  // ample room for a slow machine while still catching an endless wait.
  s.ReplyTimeoutMs = 1000;
  ULONGLONG start = GetTickCount64();
  CString reply;
  EXPECT_EQ(-1, s.MaxPlusExchange(maxplusreq::SiteList(), &reply));
  ULONGLONG took = GetTickCount64() - start;
  EXPECT_LT(took, 8000u);
  CString expected;
  expected.Format(L"The MaxPlus server 127.0.0.1:%d sent no reply within 1 second.", s.Port);
  EXPECT_NE(-1, s.LastError.Find(expected)) << s.LastError.GetString();
  // After a timeout the connection is dropped, because a late reply would otherwise be read as the
  // answer to the next request.
  EXPECT_FALSE(s.IsConnected());
  EXPECT_EQ(0, s.LoggedIn);

  CMaxPlusSession nowhere;
  EXPECT_EQ(-1, nowhere.MaxPlusConnect(L"", -1));
  EXPECT_NE(-1, nowhere.LastError.Find(L"No MaxPlus server"));
  // With a host given, the error names the address that was tried, even for port 0. Without one
  // there is no address to name, hence the different text above.
  EXPECT_EQ(-1, nowhere.MaxPlusConnect(L"127.0.0.1", 0));
  EXPECT_NE(-1, nowhere.LastError.Find(L"127.0.0.1:0")) << nowhere.LastError.GetString();
}

TEST(MaxPlusSettings, StoredWithTheirDefaultsAndThePasswordProtected) {
  const wchar_t kKey[] = L"Software\\VelquinTests\\MaxPlusSettings";
  // The key is removed before and after, so values left by a broken run cannot satisfy the first
  // read, which expects no key.
  RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
  CMaxPlusSession s;
  s.SettingsKey = kKey;
  CString folder = L"kept";
  // Set to a value that is not the default, so that the check below can tell "left alone" from
  // "reset". Reading without a key must change neither the session nor the folder.
  s.Port = 1;
  EXPECT_EQ(0, s.ReadSettings(&folder)) << "no key";
  EXPECT_EQ(1, s.Port);
  EXPECT_STREQ(L"kept", folder.GetString());

  s.Host = L"content.example";
  s.LoginId = L"alice";
  s.LoginPassword = L"alice-pw";
  s.SiteName = L"Main";
  s.SiteId = L"3";
  s.Port = 9300;
  ASSERT_EQ(1, s.WriteSettings(L"C:\\work"));
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key));
  DWORD type = 0, bytes = 0;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"LOGIN_PW", nullptr, &type, nullptr, &bytes));
  EXPECT_EQ((DWORD)REG_BINARY, type);
  std::string stored(bytes, '\0');
  RegQueryValueExW(key, L"LOGIN_PW", nullptr, &type, (BYTE*)&stored[0], &bytes);
  EXPECT_EQ(std::string::npos, stored.find("alice-pw"));
  EXPECT_STREQ(L"9300", ReadRegString(key, L"PORT").GetString());
  EXPECT_STREQ(L"C:\\work", ReadRegString(key, L"WORK_DIR").GetString());

  // A new session, so that the values can only have come from the registry.
  CMaxPlusSession back;
  back.SettingsKey = kKey;
  CString workDir;
  ASSERT_EQ(1, back.ReadSettings(&workDir));
  EXPECT_STREQ(L"content.example", back.Host.GetString());
  EXPECT_STREQ(L"alice", back.LoginId.GetString());
  EXPECT_STREQ(L"alice-pw", back.LoginPassword.GetString());
  EXPECT_STREQ(L"Main", back.SiteName.GetString());
  EXPECT_STREQ(L"3", back.SiteId.GetString());
  EXPECT_STREQ(L"C:\\work", workDir.GetString());
  EXPECT_EQ(9300, back.Port);

  // A password of an older version in the clear, an empty port, a value too long.
  WriteRegString(key, REG_SZ, L"LOGIN_PW", L"plain-pw");
  WriteRegString(key, REG_SZ, L"PORT", L"");
  // One character over the limit drops the whole value rather than cutting it, while the site name
  // below is exactly at the limit and is kept.
  WriteRegString(key, REG_SZ, L"HOST", CString(L'h', kMaxPlusSettingChars + 1));
  WriteRegString(key, REG_SZ, L"SITE_NAME", CString(L'n', kMaxPlusSettingChars));
  // Read into the session that already holds good values. The empty host and the default port thus
  // show that old values, content.example and 9300, do not survive a bad or empty entry.
  ASSERT_EQ(1, back.ReadSettings(&workDir));
  EXPECT_STREQ(L"plain-pw", back.LoginPassword.GetString());
  EXPECT_EQ(kMaxPlusDefaultPort, back.Port);
  EXPECT_TRUE(back.Host.IsEmpty());
  EXPECT_EQ(kMaxPlusSettingChars, back.SiteName.GetLength());
  RegCloseKey(key);
  RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
}

}  // namespace
