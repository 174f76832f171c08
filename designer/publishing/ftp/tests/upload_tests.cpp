// Sending files to server profiles against loopback FTP servers of Debian's
// pyftpdlib (upload_peer.py), checked on the servers' own folders: two
// profiles get the same files byte for byte with their folders made and no
// temporary name left; a wrong password stops with the server's answer; a
// put the server refuses, a rename it refuses and an upload it drops
// halfway each leave the old file served; compiled forms go as compiled.
#include "NxdFtpUpload.h"

#include <gtest/gtest.h>

#include <qz/QzFile.h>
#include <qz/QzNet.h>

#include <algorithm>
#include <string>
#include <vector>

#include "upload_peer_test_util.h"

namespace {

class CUploadTestApp : public CWinApp {
 public:
  CUploadTestApp() : CWinApp(L"NxdUploadTests") {}
};
CUploadTestApp theApp;

using uploadpeer::Bytes;
using uploadpeer::Env;
using uploadpeer::Exists;
using uploadpeer::ListFiles;

void Write(const std::wstring& path, const std::string& bytes) {
  Qz_File::WriteFile(path.c_str(), Qz_Buffer(bytes.data(), (int)bytes.size()));
}

// The files directly in a folder of the server, sorted.
void ListTopFiles(const std::wstring& folder, std::vector<std::wstring>& out) {
  WIN32_FIND_DATAW f;
  HANDLE h = ::FindFirstFileW((folder + L"\\*").c_str(), &f);
  if (h == INVALID_HANDLE_VALUE) return;
  do
    if (!(f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) out.push_back(f.cFileName);
  while (::FindNextFileW(h, &f));
  ::FindClose(h);
  std::sort(out.begin(), out.end());
}

class Sink : public INxdUploadSink {
 public:
  std::vector<std::wstring> lines;
  void PrintUploadMessage(LPCWSTR text) override { lines.push_back(text); }
};

NxdDeployProfile Profile(const wchar_t* portVariable, const wchar_t* user, const wchar_t* password = nullptr) {
  NxdDeployProfile p;
  p.profile = user;
  p.host = L"127.0.0.1";
  p.port = Env(portVariable).c_str();
  p.id = user;
  p.password = password ? password : Env(L"VQ_FTP_PASSWORD").c_str();
  return p;
}

struct LocalFiles {
  std::wstring folder;
  std::wstring form, image, script, big;
  // Line ends and bytes a text transfer would change.
  const std::string formText = "<?xml version=\"1.0\"?>\r\n<Window id=\"w\">\r\n</Window>\r\n";
  const std::string imageBytes = std::string("\x89PNG\r\n\x1a\n\0\0\r\n\n\r", 14);
  const std::string scriptText = "function f() {\n  return 1;\r\n}\n";
  LocalFiles() {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    folder = std::wstring(temp) + L"upload" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    form = folder + L"main.xml";
    image = folder + L"logo.png";
    script = folder + L"lib.js";
    big = folder + L"big.res";
    Write(form, formText);
    Write(image, imageBytes);
    Write(script, scriptText);
    std::string large(300 * 1024, 'x');
    for (size_t i = 0; i < large.size(); i += 7) large[i] = (char)(i & 0xFF);
    Write(big, large);
  }
  ~LocalFiles() {
    for (const std::wstring& f : {form, image, script, big}) ::DeleteFileW(f.c_str());
    ::RemoveDirectoryW(folder.c_str());
  }
};

class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxClearLastException();
    for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT})
      ASSERT_TRUE(session.SetOption(option, 5000));
  }
  CInternetSession session;
  Sink sink;
  LocalFiles files;
};

}  // namespace

TEST_F(UploadTest, AnUnreadablePasswordIsNeverSent) {
  NxdDeployProfile p = Profile(L"VQ_FTP_PORT", L"velquin", L"");
  p.unreadable = TRUE;
  p.port = L"1";  // nothing listens: a connection attempt would fail otherwise
  NxdFtpUploader up(session, &sink);
  CString error;
  EXPECT_FALSE(up.Connect(p, L"", &error));
  EXPECT_NE(-1, error.Find(L"password")) << CStringA(error).GetString();
}

TEST_F(UploadTest, TwoProfilesGetTheSameFilesInTheirFolders) {
  NEED_PEER();
  struct Server {
    const wchar_t* port;
    std::wstring home;
  } servers[] = {{L"VQ_FTP_PORT", Env(L"VQ_FTP_HOME")}, {L"VQ_FTP_PORT2", Env(L"VQ_FTP_HOME2")}};
  for (const Server& s : servers) {
    NxdFtpUploader up(session, &sink);
    CString error;
    ASSERT_TRUE(up.Connect(Profile(s.port, L"velquin"), L"", &error)) << CStringA(error).GetString();
    ASSERT_EQ(1, up.EnsureRemoteFolder(L"/site"));
    ASSERT_TRUE(up.Connect(Profile(s.port, L"velquin"), L"/site", &error)) << CStringA(error).GetString();
    EXPECT_EQ(1, up.UploadFile(files.form.c_str(), L"pages/sub", L"Main :: main.xml", TRUE));
    EXPECT_EQ(1, up.UploadFile(files.image.c_str(), L"pages/images/", L"Main/images : logo.png", TRUE));
    EXPECT_EQ(1, up.UploadFile(files.script.c_str(), L"", L"Global :: lib.js", TRUE));
    // An existing file is replaced.
    Write(files.script, files.scriptText + "// second\n");
    EXPECT_EQ(1, up.UploadFile(files.script.c_str(), L"", L"Global :: lib.js", TRUE));
    Write(files.script, files.scriptText);
    EXPECT_EQ(1, up.EnsureRemoteFolder(L"http://example/never")) << "an address is never made";
    std::vector<std::wstring> listed;
    ListFiles(s.home, L"", listed);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ((std::vector<std::wstring>{L"site/lib.js", L"site/pages/images/logo.png", L"site/pages/sub/main.xml"}),
              listed)
        << "the folders were made, nothing else is left";
    EXPECT_EQ(files.formText, Bytes(s.home + L"\\site\\pages\\sub\\main.xml"));
    EXPECT_EQ(files.imageBytes, Bytes(s.home + L"\\site\\pages\\images\\logo.png"));
    EXPECT_EQ(files.scriptText + "// second\n", Bytes(s.home + L"\\site\\lib.js"));
  }
  ASSERT_EQ(8u, sink.lines.size());
  EXPECT_EQ(L"Upload : Main :: main.xml\n", sink.lines[0]);
}

TEST_F(UploadTest, AWrongPasswordStopsWithTheServersAnswer) {
  NEED_PEER();
  NxdFtpUploader up(session, &sink);
  CString error;
  EXPECT_FALSE(up.Connect(Profile(L"VQ_FTP_PORT", L"velquin", L"wrong-pw-123"), L"/", &error));
  EXPECT_FALSE(up.IsConnected());
  EXPECT_NE(-1, error.Find(L"530")) << CStringA(error).GetString();
  EXPECT_EQ(-1, error.Find(L"wrong-pw-123")) << "the password is never shown";
  EXPECT_EQ(0, up.UploadFile(files.form.c_str(), L"", L"main.xml", TRUE));
}

// A file of the project that is not there is named, with the system's reason.
TEST_F(UploadTest, AMissingLocalFileIsNamed) {
  NEED_PEER();
  NxdFtpUploader up(session, &sink);
  CString error;
  ASSERT_TRUE(up.Connect(Profile(L"VQ_FTP_PORT", L"velquin"), L"/", &error)) << CStringA(error).GetString();
  const std::wstring gone = files.folder + L"gone\\Main.xml";
  sink.lines.clear();
  EXPECT_EQ(0, up.UploadFile(gone.c_str(), L"", L"Main :: Main.xml", TRUE));
  ASSERT_EQ(1u, sink.lines.size());
  EXPECT_EQ(0u, sink.lines[0].find(L"Fail to upload file: Main :: Main.xml - ")) << sink.lines[0];
  EXPECT_NE(std::wstring::npos, sink.lines[0].find(gone)) << sink.lines[0];
}

// A folder that would lead out of the profile's folder is neither made nor
// written to; the message names it, and the folder's own files still go.
TEST_F(UploadTest, NothingIsWrittenAboveTheProfilesFolder) {
  NEED_PEER();
  const std::wstring walled = Env(L"VQ_FTP_HOME") + L"\\walled";
  NxdFtpUploader up(session, &sink);
  CString error;
  ASSERT_TRUE(up.Connect(Profile(L"VQ_FTP_PORT", L"velquin"), L"/walled/base", &error)) << CStringA(error).GetString();
  EXPECT_EQ(1, up.UploadFile(files.form.c_str(), L"in/", L"main.xml", TRUE));
  for (const wchar_t* folder : {L"../up/", L"a/../../b/", L"..", L"/walled/base/../x/"}) {
    sink.lines.clear();
    EXPECT_EQ(0, up.UploadFile(files.script.c_str(), folder, L"lib.js", TRUE)) << CStringA(folder).GetString();
    ASSERT_EQ(1u, sink.lines.size());
    EXPECT_EQ(0u, sink.lines[0].find(L"Fail to upload file: lib.js - ")) << CStringA(sink.lines[0].c_str()).GetString();
    EXPECT_NE(std::wstring::npos, sink.lines[0].find(folder)) << CStringA(sink.lines[0].c_str()).GetString();
  }
  EXPECT_EQ(0, up.EnsureRemoteFolder(L"../up")) << "no folder above the base is made";
  EXPECT_EQ(0, up.EnsureRemoteFolder(L"/walled/base/x/../../up")) << "no folder above the base is made";
  EXPECT_EQ(1, up.EnsureRemoteFolder(L"made/here"));
  std::vector<std::wstring> listed;
  ListFiles(walled, L"", listed);
  EXPECT_EQ((std::vector<std::wstring>{L"base/in/main.xml"}), listed);
  EXPECT_FALSE(Exists(walled + L"\\up")) << "no folder beside the base";
  EXPECT_TRUE(Exists(walled + L"\\base\\made\\here"));
}

// Each refusal leaves the file that the server had before, and no temporary
// name; where the server's answer cannot tell, nothing on it is removed.
TEST_F(UploadTest, ARefusedOrBrokenUploadLeavesTheOldFileServed) {
  NEED_PEER();
  const std::wstring quirkHome = Env(L"VQ_FTP_QUIRK_HOME");
  struct Case {
    const char* name;
    const wchar_t* port;
    const wchar_t* user;
    std::wstring home;
    std::wstring* local;
    bool dropped;
    const wchar_t* oldAs;   // where the old file is before: beside its name, or none
    const char* newServed;  // what is served after, nullptr: the old file
    bool goldKept;          // the old file stays under ".gold" and the message says so
  } cases[] = {
      {"put refused", L"VQ_FTP_PORT", L"reader", Env(L"VQ_FTP_HOME"), &files.form, false, L"", nullptr, false},
      {"rename refused", L"VQ_FTP_PORT", L"norename", Env(L"VQ_FTP_HOME"), &files.form, false, L"", nullptr, false},
      {"dropped halfway", L"VQ_FTP_DROP_PORT", L"velquin", Env(L"VQ_FTP_DROP_HOME"), &files.big, true, L"", nullptr,
       false},
      {"an earlier run cut off between its renames", L"VQ_FTP_QUIRK_PORT", L"nomove", quirkHome, &files.form, false,
       L".gold", nullptr, false},
      {"size wrong after the rename", L"VQ_FTP_QUIRK_PORT", L"grow", quirkHome, &files.form, false, L"", nullptr,
       false},
      {"size wrong, no old file", L"VQ_FTP_QUIRK_PORT", L"grow", quirkHome, &files.form, false, nullptr,
       "<?xml version=\"1.0\"?>\r\n<Window id=\"w\">\r\n</Window>\r\n+", false},
      {"size unknown after the rename", L"VQ_FTP_QUIRK_PORT", L"nolist", quirkHome, &files.form, false, L"",
       "<?xml version=\"1.0\"?>\r\n<Window id=\"w\">\r\n</Window>\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring name = c.local->substr(c.local->rfind(L'\\') + 1);
    std::wstring served = c.home + L"\\" + name;
    if (c.oldAs) Write(served + c.oldAs, "the old file\n");
    NxdFtpUploader up(session, &sink);
    CString error;
    ASSERT_TRUE(up.Connect(Profile(c.port, c.user), L"/", &error)) << CStringA(error).GetString();
    size_t before = sink.lines.size();
    EXPECT_EQ(0, up.UploadFile(c.local->c_str(), L"", name.c_str(), FALSE));
    EXPECT_EQ(c.newServed ? c.newServed : "the old file\n", Bytes(served));
    up.Disconnect();
    ::Sleep(200);  // the dropping server ends its side
    // No temporary copy stays: a dropped connection's is removed over a new one.
    std::vector<std::wstring> listed;
    ListTopFiles(c.home, listed);
    std::vector<std::wstring> expected{name};
    if (c.goldKept) expected.push_back(name + L".gold");
    EXPECT_EQ(expected, listed);
    ASSERT_EQ(before + 1, sink.lines.size());
    EXPECT_EQ(0u, sink.lines.back().find(L"Fail to upload file: " + name + L" - ")) << sink.lines.back();
    EXPECT_EQ(c.goldKept, sink.lines.back().find(L"kept as " + name + L".gold") != std::wstring::npos)
        << sink.lines.back();
    for (const std::wstring& f : listed) ::DeleteFileW((c.home + L"\\" + f).c_str());
  }
}

TEST_F(UploadTest, CompileSendsFormsCompiledAndScriptsCompressed) {
  NEED_PEER();
  NxdFtpUploader up(session, &sink);
  NxdUploadSettings settings;
  settings.compile = TRUE;
  up.SetSettings(settings);
  CString error;
  ASSERT_TRUE(up.Connect(Profile(L"VQ_FTP_PORT2", L"velquin"), L"", &error)) << CStringA(error).GetString();
  EXPECT_EQ(1, up.UploadFile(files.form.c_str(), L"c", L"main.xml", TRUE));
  EXPECT_EQ(1, up.UploadFile(files.script.c_str(), L"c", L"lib.js", TRUE));
  EXPECT_EQ(1, up.UploadFile(files.image.c_str(), L"c", L"logo.png", TRUE));
  // A copy under a temporary name goes as what its name on the server says.
  const std::wstring copy = files.folder + L"start1234.tmp";
  Write(copy, files.formText);
  EXPECT_EQ(1, up.UploadFile(copy.c_str(), L"c", L"start.xml", TRUE, L"start.xml"));
  ::DeleteFileW(copy.c_str());
  std::wstring home = Env(L"VQ_FTP_HOME2") + L"\\c\\";
  std::string form = Bytes(home + L"main.xml"), script = Bytes(home + L"lib.js");
  Qz_Buffer plain;
  for (const std::string& compiled : {form, Bytes(home + L"start.xml")}) {
    Qz_Buffer binary;
    ASSERT_TRUE(Qz_Compress::IsCompressBuffer(compiled.data(), (int)compiled.size()));
    ASSERT_EQ(0, Qz_Compress::Decode(compiled.data(), (int)compiled.size(), binary));
    EXPECT_TRUE(Qz_XmlDOM::IsBin(binary));
  }
  ASSERT_EQ(0, Qz_Compress::Decode(script.data(), (int)script.size(), plain));
  EXPECT_EQ(files.scriptText, std::string(plain.GetData(), plain.GetLength()));
  EXPECT_EQ(files.imageBytes, Bytes(home + L"logo.png")) << "other files go as they are";
  EXPECT_EQ(files.formText, Bytes(files.form)) << "the source stays";
  ASSERT_EQ(3u, up.TemporaryFiles().size());
  std::vector<CString> temporary = up.TemporaryFiles();
  up.DeleteTemporaryFiles();
  for (const CString& t : temporary) EXPECT_FALSE(Exists((LPCWSTR)t)) << CStringA(t).GetString();
}
