// The server browser against a loopback FTP server of Debian's pyftpdlib
// (started by the publishing tests' upload_peer.py), checked on the
// server's own folder: the start folder's chain, listings with and without
// "..", make folder, rename and delete, names that lead elsewhere refused
// with nothing changed, and a recursive delete that stays in its folder.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "VqFtpBrowser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CBrowserTestApp : public CWinApp {
 public:
  CBrowserTestApp() : CWinApp(L"VqDeployBrowserTests") {}
};
// A global, so the application object exists before the first test runs.
CBrowserTestApp theApp;

// An unset variable gives an empty string, which NEED_PEER and SetUp take as "no server running".
std::wstring Env(const wchar_t* name) {
  const wchar_t* v = _wgetenv(name);
  return v ? v : L"";
}
// GTEST_SKIP returns from the function it stands in, so this belongs at the top of a test body; in
// a helper it would leave only the helper.
#define NEED_PEER() \
  if (Env(L"VQ_FTP_PORT").empty()) GTEST_SKIP() << "run by upload_peer.py"

// True for files and folders alike.
bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Put(const std::wstring& path, const std::string& bytes) {
  // The search starts at 3 to pass the drive's own backslash. For "C:\a\b\f.txt" it makes "C:\a"
  // and then "C:\a\b"; folders that exist already just make the call fail, which is ignored.
  for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
    ::CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  ::WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
  ::CloseHandle(h);
}

// Without an argument the password comes from the environment the server was started with; a test
// gives its own to be turned away.
VqFtpServer Server(const wchar_t* password = nullptr) {
  VqFtpServer s;
  s.host = L"127.0.0.1";
  s.port = _wtoi(Env(L"VQ_FTP_PORT").c_str());
  s.login = L"velquin";
  s.password = password ? password : Env(L"VQ_FTP_PASSWORD").c_str();
  return s;
}

// The pointer leads into records, so it holds only until that vector is filled again. Tests must
// check it for null before reading a field.
const Qz_FtpListRecord* Find(const std::vector<Qz_FtpListRecord>& records, LPCWSTR name) {
  for (const auto& r : records)
    if (r.name == name) return &r;
  return nullptr;
}

class Browser : public ::testing::Test {
 protected:
  void SetUp() override {
    // Nothing is set up without a server; the test body then skips itself through NEED_PEER.
    if (Env(L"VQ_FTP_PORT").empty()) return;
    // Each test works in a numbered folder of its own, so files changed by one test do not disturb
    // another. home is the folder on disk and root the same folder as the server names it: the
    // first test has "\browse0" and "/browse0".
    home = Env(L"VQ_FTP_HOME") + L"\\browse" + std::to_wstring(counter++);
    Put(home + L"\\www\\app\\forms\\Main.xml", "<Window/>");
    Put(home + L"\\www\\app\\readme.txt", std::string(1206, 'r'));
    Put(home + L"\\www\\index.html", "<html/>");
    // counter has moved on above, hence the minus one.
    root = L"/browse" + std::to_wstring(counter - 1);
  }
  // Static, because GoogleTest builds a new fixture object for every test.
  static int counter;
  std::wstring home, root;
  CInternetSession session;
};
int Browser::counter = 0;

TEST_F(Browser, OpensOnTheStartFolderWithItsChain) {
  NEED_PEER();
  VqFtpBrowser browser(session);
  CString error;
  ASSERT_TRUE(browser.Open(Server(), (root + L"/www/app/").c_str(), error)) << CStringA(error).GetString();
  std::vector<CString> chain = browser.ListedChain();
  // The four are "/", the test's numbered folder, "www" and "app". The second depends on the order
  // of the tests and is not compared.
  ASSERT_EQ(chain.size(), 4u);
  EXPECT_STREQ(chain[0], L"/");
  EXPECT_STREQ(chain[2], L"www");
  EXPECT_STREQ(chain[3], L"app");
  CString current;
  ASSERT_TRUE(browser.Connection()->GetCurrentDirectory(current));
  // The folder was opened with a trailing slash; the server reports it without one.
  EXPECT_STREQ(current, (root + L"/www/app").c_str());

  std::vector<Qz_FtpListRecord> records;
  ASSERT_TRUE(browser.ListFolder(browser.ListedFolder(), records, error));
  const Qz_FtpListRecord* forms = Find(records, L"forms");
  const Qz_FtpListRecord* readme = Find(records, L"readme.txt");
  ASSERT_TRUE(forms && readme);
  EXPECT_EQ(forms->directory, 1);
  EXPECT_EQ(readme->directory, 0);
  // The length Put wrote in SetUp.
  EXPECT_EQ(readme->size, 1206);
  EXPECT_STREQ(readme->fullPath, (root + L"/www/app/readme.txt").c_str());
  EXPECT_FALSE(Find(records, L".."));
  EXPECT_FALSE(Find(records, L"."));
}

TEST_F(Browser, MakeRenameAndDeleteInTheListedFolder) {
  NEED_PEER();
  VqFtpBrowser browser(session);
  CString error;
  ASSERT_TRUE(browser.Open(Server(), (root + L"/www/app").c_str(), error)) << CStringA(error).GetString();
  // The connection's own folder moved elsewhere (as an upload does): the
  // commands still reach the listed folder.
  ASSERT_TRUE(browser.Connection()->SetCurrentDirectory((root + L"/www").c_str()));
  // A command sent relative to the connection's folder would hit this file instead, and the checks
  // on it below would show that.
  Put(home + L"\\www\\readme.txt", "other");

  EXPECT_TRUE(browser.MakeFolder(L"New Folder"));
  EXPECT_TRUE(Exists(home + L"\\www\\app\\New Folder"));
  EXPECT_FALSE(browser.MakeFolder(L"New Folder")) << "it is there already";
  EXPECT_TRUE(browser.Rename(L"readme.txt", L"notes.txt"));
  EXPECT_TRUE(Exists(home + L"\\www\\app\\notes.txt"));
  EXPECT_TRUE(Exists(home + L"\\www\\readme.txt")) << "the same name of the folder above stays";
  EXPECT_TRUE(browser.DeleteFile(L"notes.txt"));
  EXPECT_FALSE(Exists(home + L"\\www\\app\\notes.txt"));
  EXPECT_TRUE(Exists(home + L"\\www\\readme.txt"));
}

// A reply that is no listing fails the listing, and the folder listed
// before stays the one the commands work in.
TEST_F(Browser, AListingThatCannotBeReadLeavesTheListedFolder) {
  NEED_PEER();
  // A second server, with its own port and home folder, gives the unreadable reply; the login
  // selects that behaviour.
  const std::wstring quirk = Env(L"VQ_FTP_QUIRK_HOME");
  Put(quirk + L"\\garble\\ok\\x.txt", "x");
  ::CreateDirectoryW((quirk + L"\\garble\\garbled").c_str(), nullptr);
  VqFtpServer server = Server();
  server.port = _wtoi(Env(L"VQ_FTP_QUIRK_PORT").c_str());
  server.login = L"garble";
  VqFtpBrowser browser(session);
  CString error;
  ASSERT_TRUE(browser.Open(server, L"/garble/ok", error)) << CStringA(error).GetString();
  std::vector<Qz_FtpListRecord> records;
  EXPECT_FALSE(browser.ListFolder(L"/garble/garbled", records, error));
  // The message carries the server's reply after a blank line, so the user sees what came instead
  // of a listing.
  EXPECT_STREQ(error, L"The listing of /garble/garbled cannot be read.\n\nthis is no listing of a folder");
  EXPECT_STREQ(browser.ListedFolder(), L"/garble/ok");
  // Made after the failed listing, to show on disk which folder the commands still work in.
  EXPECT_TRUE(browser.MakeFolder(L"made"));
  EXPECT_TRUE(Exists(quirk + L"\\garble\\ok\\made"));
  EXPECT_FALSE(Exists(quirk + L"\\garble\\garbled\\made"));
}

// Names in one encoding both ways: the server offers UTF-8, and a folder
// with a Korean name is listed, entered and changed under its own name
// through the tool's session.
TEST_F(Browser, AKoreanFolderIsListedEnteredAndChanged) {
  NEED_PEER();
  const std::wstring korean = L"\xD55C\xAE00\xD3F4\xB354";  // 한글폴더
  Put(home + L"\\" + korean + L"\\\xC548\xB0B4 \xBB38\xC11C.txt", "guide");  // 안내 문서.txt
  VqFtpSession own;  // the tool's session: its connection speaks the listing's encoding
  VqFtpBrowser browser(own);
  CString error;
  ASSERT_TRUE(browser.Open(Server(), (root + L"/" + korean).c_str(), error)) << CStringA(error).GetString();
  EXPECT_STREQ(browser.ListedChain().back(), korean.c_str());
  std::vector<Qz_FtpListRecord> records;
  // Listed from the parent first, so that the folder's name is checked as it comes in a listing
  // and not only as it was typed into Open.
  ASSERT_TRUE(browser.ListFolder(root.c_str(), records, error));
  const Qz_FtpListRecord* folder = Find(records, korean.c_str());
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->directory, 1);
  // This also makes the Korean folder the listed one again, which the changes below rely on. It
  // refills records, so the folder pointer must not be used after it.
  ASSERT_TRUE(browser.ListFolder((root + L"/" + korean).c_str(), records, error)) << CStringA(error).GetString();
  const Qz_FtpListRecord* guide = Find(records, L"\xC548\xB0B4 \xBB38\xC11C.txt");
  ASSERT_TRUE(guide);
  // The five bytes of "guide".
  EXPECT_EQ(guide->size, 5);
  EXPECT_TRUE(browser.MakeFolder(L"\xC0C8 \xD3F4\xB354"));  // 새 폴더
  EXPECT_TRUE(Exists(home + L"\\" + korean + L"\\\xC0C8 \xD3F4\xB354"));
  EXPECT_TRUE(browser.Rename(L"\xC548\xB0B4 \xBB38\xC11C.txt", L"\xBB38\xC11C.txt"));
  EXPECT_TRUE(Exists(home + L"\\" + korean + L"\\\xBB38\xC11C.txt"));
  EXPECT_TRUE(browser.DeleteFile(L"\xBB38\xC11C.txt"));
  EXPECT_FALSE(Exists(home + L"\\" + korean + L"\\\xBB38\xC11C.txt"));
  EXPECT_TRUE(browser.DeleteFolder(L"\xC0C8 \xD3F4\xB354"));
  EXPECT_FALSE(Exists(home + L"\\" + korean + L"\\\xC0C8 \xD3F4\xB354"));
}

// A listing or a start folder the server refuses fails with the server's
// own reply.
TEST_F(Browser, ARefusedListingGivesTheServersReply) {
  NEED_PEER();
  VqFtpBrowser browser(session);
  CString error;
  EXPECT_FALSE(browser.Open(Server(), (root + L"/missing").c_str(), error));
  // Find gives -1 when the text is absent, so 0 or more means the reply is in the message. 550 is
  // the FTP reply for a file or folder that is not available.
  EXPECT_GE(error.Find(L"550"), 0) << CStringA(error).GetString();
  ASSERT_TRUE(browser.Open(Server(), root.c_str(), error)) << CStringA(error).GetString();
  std::vector<Qz_FtpListRecord> records;
  EXPECT_FALSE(browser.ListFolder((root + L"/gone").c_str(), records, error));
  EXPECT_GE(error.Find(L"550"), 0) << CStringA(error).GetString();
  EXPECT_GE(error.Find((root + L"/gone").c_str()), 0) << CStringA(error).GetString();
  // The refused listing has not replaced the folder opened before it.
  EXPECT_STREQ(browser.ListedFolder(), root.c_str());
}

TEST_F(Browser, NamesThatLeadElsewhereAreRefused) {
  NEED_PEER();
  VqFtpBrowser browser(session);
  CString error;
  ASSERT_TRUE(browser.Open(Server(), (root + L"/www/app").c_str(), error));
  // Dots alone, an empty name, dots between blanks, paths with either slash, and a line break,
  // which in FTP would end the command and start a second one.
  const wchar_t* bad[] = {L"..", L".", L"...", L"", L" .. ", L"../index.html", L"/www", L"forms/Main.xml",
                          L"..\\index.html", L"a\r\nDELE index.html"};
  for (const wchar_t* name : bad) {
    SCOPED_TRACE(CStringA(name).GetString());
    EXPECT_FALSE(browser.DeleteFolder(name));
    EXPECT_FALSE(browser.DeleteFile(name));
    // Rename is tried with the bad name on both sides, since either one could point out of the
    // folder.
    EXPECT_FALSE(browser.Rename(name, L"x"));
    EXPECT_FALSE(browser.Rename(L"readme.txt", name));
    EXPECT_FALSE(browser.MakeFolder(name));
  }
  EXPECT_TRUE(Exists(home + L"\\www\\index.html"));
  EXPECT_TRUE(Exists(home + L"\\www\\app\\readme.txt"));
  EXPECT_TRUE(Exists(home + L"\\www\\app\\forms\\Main.xml"));
  // No rename with a bad source has produced its target.
  EXPECT_FALSE(Exists(home + L"\\www\\app\\x"));
  // The start folder is held to the same rule: from "/browse5/www", two steps up would be the
  // server's root.
  EXPECT_FALSE(browser.Open(Server(), (root + L"/www/../..").c_str(), error));
}

TEST_F(Browser, RecursiveDeleteStaysInsideTheChosenFolder) {
  NEED_PEER();
  Put(home + L"\\www\\app\\tree\\a.txt", "a");
  Put(home + L"\\www\\app\\tree\\sub\\b.txt", "b");
  Put(home + L"\\www\\app\\tree\\sub\\deeper\\c.txt", "c");
  ::CreateDirectoryW((home + L"\\www\\app\\tree\\empty").c_str(), nullptr);
  Put(home + L"\\www\\tree\\x.txt", "x");  // the same name one folder up
  VqFtpBrowser browser(session);
  CString error;
  ASSERT_TRUE(browser.Open(Server(), (root + L"/www/app").c_str(), error));
  // The connection stands where another "tree" lies, so a delete relative to it would take the
  // wrong folder.
  ASSERT_TRUE(browser.Connection()->SetCurrentDirectory((root + L"/www").c_str()));

  // A delete that stops names what it could not delete: a folder too deep,
  // a file the server refuses to remove.
  CString notDeleted;
  // tree, sub and deeper make three levels against a limit of two.
  EXPECT_FALSE(browser.DeleteFolder(L"tree", 2, &notDeleted)) << "three levels deep, two allowed";
  // Position 0 means the text starts with the full path of the folder that stopped the delete.
  EXPECT_EQ(0, notDeleted.Find((root + L"/www/app/tree/sub/deeper: ").c_str())) << CStringA(notDeleted).GetString();
  EXPECT_TRUE(Exists(home + L"\\www\\app\\tree\\sub\\deeper\\c.txt"));
  {
    // A second browser with a login that may list but not delete; the block ends its life before
    // the real delete below.
    VqFtpServer reader = Server();
    reader.login = L"reader";
    VqFtpBrowser refused(session);
    ASSERT_TRUE(refused.Open(reader, (root + L"/www/app").c_str(), error)) << CStringA(error).GetString();
    EXPECT_FALSE(refused.DeleteFolder(L"tree", 32, &notDeleted));
    EXPECT_EQ(0, notDeleted.Find((root + L"/www/app/tree/").c_str())) << CStringA(notDeleted).GetString();
    EXPECT_NE(-1, notDeleted.Find(L"550")) << "the server's words: " << CStringA(notDeleted).GetString();
  }
  EXPECT_TRUE(browser.DeleteFolder(L"tree", 32, &notDeleted));
  // notDeleted still held the refusal from before, so a successful delete has to empty it.
  EXPECT_TRUE(notDeleted.IsEmpty());
  // Builds the folder again to try the call with its default arguments.
  Put(home + L"\\www\\app\\tree\\a.txt", "a");
  EXPECT_TRUE(browser.DeleteFolder(L"tree"));
  EXPECT_FALSE(Exists(home + L"\\www\\app\\tree"));
  EXPECT_TRUE(Exists(home + L"\\www\\tree\\x.txt"));
  EXPECT_TRUE(Exists(home + L"\\www\\app\\readme.txt"));
  EXPECT_TRUE(Exists(home + L"\\www\\index.html"));
}

// A server that never answers the connect (its queue of connections full):
// the listing gives up after its own time-out.
TEST(ListClient, AConnectThatIsNeverAnsweredTimesOut) {
  // This test uses sockets directly and starts Winsock itself; the matching WSACleanup is at its
  // end.
  WSADATA data;
  ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
  SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  // The port stays 0, so the system picks a free one, which getsockname reads back for the client.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  ASSERT_EQ(::bind(listener, (sockaddr*)&address, sizeof address), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  ASSERT_EQ(::getsockname(listener, (sockaddr*)&address, &size), 0);
  // Connections the listener never takes fill its queue.
  std::vector<SOCKET> waiting;
  for (int i = 0; i < 4; ++i) {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Non-blocking, so that a connect the full queue leaves open does not hold up the test itself.
    u_long nonBlocking = 1;
    ::ioctlsocket(s, FIONBIO, &nonBlocking);
    ::connect(s, (sockaddr*)&address, sizeof address);
    // Kept open until the client has given up; closing them earlier could free places in the
    // queue.
    waiting.push_back(s);
  }
  VqFtpServer server;
  server.host = L"127.0.0.1";
  server.port = ntohs(address.sin_port);
  server.login = L"velquin";
  VqFtpListClient client(1500);
  std::string reply;
  CString error;
  EXPECT_FALSE(client.List(server, L"/", reply, error));
  // Tells running out of time from a connection refused at once, which would fail List as well.
  EXPECT_TRUE(client.TimedOut()) << CStringA(error).GetString();
  EXPECT_EQ(error, L"The server 127.0.0.1 cannot be reached.");
  for (SOCKET s : waiting) ::closesocket(s);
  ::closesocket(listener);
  ::WSACleanup();
}

TEST_F(Browser, AWrongPasswordIsRefusedWithoutShowingIt) {
  NEED_PEER();
  VqFtpBrowser browser(session);
  CString error;
  EXPECT_FALSE(browser.Open(Server(L"Wrong-Pw-7"), L"/", error));
  EXPECT_FALSE(browser.IsOpen());
  EXPECT_FALSE(error.IsEmpty());
  // Below 0 means the password does not appear in the message, which may end up on the screen.
  EXPECT_LT(error.Find(L"Wrong-Pw-7"), 0);
  std::vector<Qz_FtpListRecord> records;
  // After a failed login a listing must fail too, instead of working on a half-open connection.
  EXPECT_FALSE(browser.ListFolder(L"/", records, error));
}

TEST_F(Browser, TheRootHasNoParentRow) {
  NEED_PEER();
  VqFtpBrowser browser(session);
  CString error;
  ASSERT_TRUE(browser.Open(Server(), L"/", error)) << CStringA(error).GetString();
  std::vector<Qz_FtpListRecord> records;
  ASSERT_TRUE(browser.ListFolder(L"/", records, error));
  // root starts with "/", but a listing gives bare names, so the first character is cut off.
  EXPECT_TRUE(Find(records, root.substr(1).c_str()));
  EXPECT_FALSE(Find(records, L".."));
  // The chain of "/" is the root alone.
  EXPECT_EQ(browser.ListedChain().size(), 1u);
}

}  // namespace
