// The FTP classes against loopback servers of Debian's pyftpdlib, started
// and stopped around this program by ftp_peer.py: uploads, renames,
// listings and removals in active and passive mode, checked on the
// server's own folder; a refused login, a server that is not there and one
// that drops an upload, each a recorded error and no hang.
#include <gtest/gtest.h>
#include <mfclayer.h>
#include <stdlib.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

std::wstring Env(const wchar_t* name) {
  const wchar_t* v = _wgetenv(name);
  return v ? v : L"";
}
INTERNET_PORT Port(const wchar_t* name) { return (INTERNET_PORT)_wtoi(Env(name).c_str()); }
bool HavePeer() { return Port(L"VQ_FTP_PORT") != 0; }
#define NEED_PEER() \
  if (!HavePeer()) GTEST_SKIP() << "run by ftp_peer.py"

std::vector<char> Pattern(size_t n, int seed) {
  std::vector<char> v(n);
  for (size_t i = 0; i < n; i++) v[i] = (char)((i * 31 + seed + i / 253) & 0xFF);
  return v;
}

std::wstring TempFile(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

void WriteBytes(const std::wstring& path, const std::vector<char>& data) {
  CFile f;
  ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
  f.Write(data.data(), (UINT)data.size());
  f.Close();
}

// The bytes of a file in the server's home folder; empty when it is missing.
std::vector<char> ServerFile(const std::wstring& relative, bool* exists = nullptr) {
  std::wstring path = Env(L"VQ_FTP_HOME") + L"\\" + relative;
  std::vector<char> data;
  CFile f;
  bool open = f.Open(path.c_str(), CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone) != FALSE;
  if (exists) *exists = open;
  if (open) {
    data.resize((size_t)f.GetLength());
    if (!data.empty()) f.Read(data.data(), (UINT)data.size());
  }
  return data;
}

bool ServerHas(const std::wstring& relative) {
  return ::GetFileAttributesW((Env(L"VQ_FTP_HOME") + L"\\" + relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The last recorded error as an internet error, or null.
CInternetException* LastInternetError() {
  CException* e = AfxGetLastException();
  return e && e->IsKindOf(RUNTIME_CLASS(CInternetException)) ? static_cast<CInternetException*>(e) : nullptr;
}

std::wstring ErrorText(CException* e) {
  wchar_t text[1024] = {};
  if (e) e->GetErrorMessage(text, 1024);
  return text;
}

// A session whose waits end after a few seconds, whatever the server does.
class FtpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxClearLastException();
    for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT})
      ASSERT_TRUE(session.SetOption(option, 5000));
  }
  std::unique_ptr<CFtpConnection> Connect(BOOL passive, const wchar_t* portName = L"VQ_FTP_PORT") {
    return std::unique_ptr<CFtpConnection>(session.GetFtpConnection(
        L"127.0.0.1", Env(L"VQ_FTP_USER").c_str(), Env(L"VQ_FTP_PASSWORD").c_str(), Port(portName), passive));
  }
  CInternetSession session;
};

// The entries of the current folder, folders ending in "/", dots left out.
std::set<std::wstring> List(CFtpConnection* connection, bool* sawDots = nullptr) {
  std::set<std::wstring> names;
  CFtpFileFind find(connection);
  BOOL more = find.FindFile(L"*");
  while (more) {
    more = find.FindNextFile();
    if (find.IsDots()) {
      if (sawDots) *sawDots = true;
      continue;
    }
    names.insert(std::wstring(find.GetFileName()) + (find.IsDirectory() ? L"/" : L""));
  }
  return names;
}

TEST_F(FtpTest, UploadRenameListAndRemoveInActiveAndPassiveMode) {
  NEED_PEER();
  for (BOOL passive : {FALSE, TRUE}) {
    SCOPED_TRACE(passive ? "passive" : "active");
    auto ftp = Connect(passive);
    ASSERT_TRUE(ftp) << ErrorText(AfxGetLastException());
    EXPECT_EQ(CString(L"127.0.0.1"), ftp->GetServerName());
    CString dir;
    ASSERT_TRUE(ftp->GetCurrentDirectory(dir));
    EXPECT_EQ(CString(L"/"), dir);

    // A folder for the form and its pictures, entered.
    ASSERT_TRUE(ftp->CreateDirectory(L"forms"));
    ASSERT_TRUE(ftp->SetCurrentDirectory(L"forms"));
    ASSERT_TRUE(ftp->GetCurrentDirectory(dir));
    EXPECT_EQ(CString(L"/forms"), dir);
    ASSERT_TRUE(ftp->CreateDirectory(L"img"));

    // Sent under a temporary name, then given its own.
    std::vector<char> form = Pattern(300000 + passive, passive);
    std::wstring local = TempFile(L"vq_ftp_form.xml");
    WriteBytes(local, form);
    ASSERT_TRUE(ftp->PutFile(local.c_str(), L"main.xml.tmp", FTP_TRANSFER_TYPE_BINARY, 1));
    ASSERT_TRUE(ftp->Rename(L"main.xml.tmp", L"main.xml"));
    EXPECT_EQ(form, ServerFile(L"forms\\main.xml"));
    EXPECT_FALSE(ServerHas(L"forms\\main.xml.tmp"));

    bool dots = false;
    EXPECT_EQ((std::set<std::wstring>{L"img/", L"main.xml"}), List(ftp.get(), &dots));

    // The connection's handle serves the system's own FTP calls.
    EXPECT_TRUE(::FtpCommandW(*ftp, FALSE, FTP_TRANSFER_TYPE_ASCII, L"NOOP", 1, nullptr));

    ASSERT_TRUE(ftp->Remove(L"main.xml"));
    EXPECT_FALSE(ServerHas(L"forms\\main.xml"));
    ASSERT_TRUE(ftp->RemoveDirectory(L"img"));
    ASSERT_TRUE(ftp->SetCurrentDirectory(L".."));
    ASSERT_TRUE(ftp->RemoveDirectory(L"forms"));
    EXPECT_FALSE(ServerHas(L"forms"));
    EXPECT_EQ(nullptr, AfxGetLastException()) << ErrorText(AfxGetLastException());
    ::DeleteFileW(local.c_str());
  }
}

// Every refused command answers FALSE, keeps the system's error for
// GetLastError and records it with the server's answer.
TEST_F(FtpTest, RefusedCommandsRecordTheServersAnswer) {
  NEED_PEER();
  auto ftp = Connect(TRUE);
  ASSERT_TRUE(ftp);
  std::wstring local = TempFile(L"vq_ftp_small.txt");
  WriteBytes(local, Pattern(10, 1));
  struct Case {
    const char* name;
    std::function<BOOL()> call;
  } cases[] = {
      {"remove a missing file", [&] { return ftp->Remove(L"missing.xml"); }},
      {"rename a missing file", [&] { return ftp->Rename(L"missing.xml", L"other.xml"); }},
      {"enter a missing folder", [&] { return ftp->SetCurrentDirectory(L"missing"); }},
      {"remove a missing folder", [&] { return ftp->RemoveDirectory(L"missing"); }},
      {"put into a missing folder", [&] { return ftp->PutFile(local.c_str(), L"missing/a.txt"); }},
  };
  for (const Case& c : cases) {
    AfxClearLastException();
    EXPECT_FALSE(c.call()) << c.name;
    DWORD error = ::GetLastError();
    CInternetException* e = LastInternetError();
    ASSERT_NE(nullptr, e) << c.name;
    EXPECT_EQ(error, e->m_dwError) << c.name;
    EXPECT_EQ((DWORD)ERROR_INTERNET_EXTENDED_ERROR, e->m_dwError) << c.name;
    EXPECT_EQ(1u, e->m_dwContext) << c.name;
    EXPECT_EQ(0, e->m_strResponse.Find(L"550")) << c.name << ": " << CStringA(e->m_strResponse).GetString();
    EXPECT_NE(std::wstring::npos, ErrorText(e).find(L"550")) << c.name;
  }
  // The connection still works after them.
  CString dir;
  EXPECT_TRUE(ftp->GetCurrentDirectory(dir));
  ::DeleteFileW(local.c_str());
}

TEST_F(FtpTest, ARefusedLoginGivesNoConnectionAndAClearError) {
  NEED_PEER();
  for (BOOL passive : {FALSE, TRUE}) {
    AfxClearLastException();
    CFtpConnection* ftp = session.GetFtpConnection(L"127.0.0.1", Env(L"VQ_FTP_USER").c_str(), L"not the password",
                                                   Port(L"VQ_FTP_PORT"), passive);
    DWORD error = ::GetLastError();
    EXPECT_EQ(nullptr, ftp);
    delete ftp;
    CInternetException* e = LastInternetError();
    ASSERT_NE(nullptr, e);
    EXPECT_EQ((DWORD)ERROR_INTERNET_LOGIN_FAILURE, e->m_dwError);
    EXPECT_EQ((DWORD)ERROR_INTERNET_LOGIN_FAILURE, error);
    std::wstring text = ErrorText(e);
    EXPECT_NE(std::wstring::npos, text.find(L"530")) << CStringA(text.c_str()).GetString();
    EXPECT_NE(std::wstring::npos, text.find(L"12015")) << "no text of the system: its number";
    EXPECT_EQ(std::wstring::npos, text.find(L"\r\n\r\n"));
  }
}

TEST_F(FtpTest, AServerThatIsNotThereGivesNoConnection) {
  NEED_PEER();
  DWORD start = ::GetTickCount();
  CFtpConnection* ftp = Connect(TRUE, L"VQ_FTP_CLOSED_PORT").release();
  EXPECT_EQ(nullptr, ftp);
  delete ftp;
  CInternetException* e = LastInternetError();
  ASSERT_NE(nullptr, e);
  EXPECT_EQ((DWORD)ERROR_INTERNET_CANNOT_CONNECT, e->m_dwError);
  EXPECT_FALSE(ErrorText(e).empty());
  EXPECT_LT(::GetTickCount() - start, 20000u) << "bounded by the session's time-outs";
  // Neither a bad name nor a closed session is asked of the system.
  AfxClearLastException();
  EXPECT_EQ(nullptr, session.GetFtpConnection(L"", L"a", L"b"));
  EXPECT_NE(nullptr, LastInternetError());
}

// A server that hangs up in the middle of an upload: the upload fails with a
// recorded error, the connection's later calls fail the same way, and
// closing it is safe.
TEST_F(FtpTest, AServerThatDropsAnUploadGivesAFailureAndNoHang) {
  NEED_PEER();
  for (BOOL passive : {FALSE, TRUE}) {
    SCOPED_TRACE(passive ? "passive" : "active");
    auto ftp = Connect(passive, L"VQ_FTP_DROP_PORT");
    ASSERT_TRUE(ftp) << ErrorText(AfxGetLastException());
    std::wstring local = TempFile(L"vq_ftp_big.bin");
    WriteBytes(local, Pattern(4 * 1024 * 1024, 3));
    AfxClearLastException();
    DWORD start = ::GetTickCount();
    EXPECT_FALSE(ftp->PutFile(local.c_str(), L"big.bin"));
    DWORD error = ::GetLastError();
    CInternetException* e = LastInternetError();
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(error, e->m_dwError);
    EXPECT_FALSE(ErrorText(e).empty());
    EXPECT_LT(::GetTickCount() - start, 20000u);
    AfxClearLastException();
    EXPECT_FALSE(ftp->Remove(L"big.bin"));
    EXPECT_NE(nullptr, LastInternetError());
    ftp->Close();
    EXPECT_FALSE(ftp->Remove(L"big.bin")) << "a closed connection answers failure";
    ::DeleteFileW(local.c_str());
  }
}

TEST_F(FtpTest, OneListingPerConnectionAndEmptyListingsAreNoError) {
  NEED_PEER();
  auto ftp = Connect(TRUE);
  ASSERT_TRUE(ftp);
  ASSERT_TRUE(ftp->CreateDirectory(L"list"));
  ASSERT_TRUE(ftp->SetCurrentDirectory(L"list"));
  std::wstring local = TempFile(L"vq_ftp_entry.txt");
  WriteBytes(local, Pattern(100, 2));
  for (const wchar_t* name : {L"a.js", L"b.js", L"c.xml"}) ASSERT_TRUE(ftp->PutFile(local.c_str(), name));

  // Walking: the last entry is valid after FindNextFile answered FALSE.
  CFtpFileFind first(ftp.get());
  ASSERT_TRUE(first.FindFile(L"*.js"));
  EXPECT_EQ(CString(), first.GetFileName()) << "no entry before FindNextFile";
  EXPECT_TRUE(first.FindNextFile());
  CString one = first.GetFileName();
  EXPECT_FALSE(first.FindNextFile());
  CString two = first.GetFileName();
  EXPECT_EQ((std::set<std::wstring>{L"a.js", L"b.js"}), (std::set<std::wstring>{(LPCWSTR)one, (LPCWSTR)two}));
  EXPECT_FALSE(first.IsDirectory());

  // A second listing on the connection ends the first one.
  ASSERT_TRUE(first.FindFile(L"*"));
  CFtpFileFind second(ftp.get());
  ASSERT_TRUE(second.FindFile(L"c.xml"));
  EXPECT_FALSE(first.FindNextFile());
  EXPECT_EQ(CString(), first.GetFileName());
  EXPECT_FALSE(second.FindNextFile());
  EXPECT_EQ(CString(L"c.xml"), second.GetFileName());

  // Nothing matching is no error.
  AfxClearLastException();
  EXPECT_FALSE(second.FindFile(L"*.none"));
  EXPECT_EQ(nullptr, AfxGetLastException()) << ErrorText(AfxGetLastException());
  EXPECT_FALSE(second.FindNextFile());

  // The connection may go before a listing object of it.
  {
    auto other = Connect(TRUE);
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->SetCurrentDirectory(L"list"));
    CFtpFileFind open(other.get());
    ASSERT_TRUE(open.FindFile(L"*"));
    other.reset();
  }

  for (const wchar_t* name : {L"a.js", L"b.js", L"c.xml"}) EXPECT_TRUE(ftp->Remove(name));
  EXPECT_TRUE(List(ftp.get()).empty());
  ASSERT_TRUE(ftp->SetCurrentDirectory(L"/"));
  EXPECT_TRUE(ftp->RemoveDirectory(L"list"));
  ::DeleteFileW(local.c_str());
}

}  // namespace
