// The HTTP client against the business-service test server on loopback.
#include <winsock2.h>

#include <gtest/gtest.h>
#include <qz/QzHttpLib.h>

#include <BizSvcTestPeer.h>
#include <VqTestSilentServer.h>

#include <string>

namespace {

// Takes the length from the buffer, so zero bytes inside the body are kept.
std::string Text(const Qz_Buffer& b) { return std::string(b.GetData(), b.GetLength()); }

// Reads a local file through the library's own reader; a failed read looks the same as an empty
// file.
std::string ReadAll(const wchar_t* path) {
  Qz_Buffer b;
  if (Qz_HttpData::Download(path, b, 5) != QZ_HTTP_OK) return std::string();
  return Text(b);
}

// GetTempPathW ends its answer with a backslash, so the name can follow directly.
std::wstring TempPath(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + name;
}

TEST(HttpUrl, ParsesOrRefuses) {
  // Rows for refused URLs name only the URL and the result. Their other fields are null or zero,
  // and the loop below goes on before it would read them.
  struct Case {
    const wchar_t* url;
    int result;
    const wchar_t* host;
    int port;
    const wchar_t* path;
    int secure;
  } cases[] = {
      {L"http://127.0.0.1:8080/jsp/a.jsp?x=1", 0, L"127.0.0.1", 8080, L"/jsp/a.jsp?x=1", 0},
      {L"HTTPS://Host.example", 0, L"Host.example", 443, L"/", 1},
      {L"http://h?service_id=a", 0, L"h", 80, L"/?service_id=a", 0},
      {L"http://h/p#frag", 0, L"h", 80, L"/p", 0},
      {L"ftp://h/", -1},
      {L"https", -1},
      {L"http://", -1},
      {L"http://h:0/", -1},
      {L"http://h:99999/", -1},
      {L"http://h:12ab/", -1},
      {L"http://user:pw@h/", -1},
      {L"http://h/a b", -1},
      {L"http://h/a\r\nX-Injected: 1", -1},
  };
  for (const Case& c : cases) {
    // A fresh record for each case, so that an empty host after a refusal proves that ParseUrl
    // stored nothing.
    Qz_HttpSend s;
    ASSERT_EQ(c.result, s.ParseUrl(c.url)) << std::wstring(c.url).c_str();
    if (c.result != 0) {
      EXPECT_TRUE(s.GetHost().IsEmpty());
      continue;
    }
    EXPECT_STREQ(c.host, s.GetHost());
    EXPECT_EQ(c.port, s.GetPort());
    EXPECT_STREQ(c.path, s.GetPath());
    EXPECT_EQ(c.secure, s.IsSecureUrl());
  }
}

TEST(HttpMask, SecretValuesBecomeStars) {
  // The last row has the secret-looking word as its value and not as its name, so it must come out
  // unchanged: only names decide.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<param id=\"DBPass\" type=\"string\">s3cret</param>", "<param id=\"DBPass\" type=\"string\">***</param>"},
      {"<param id=\"user_pwd\">a<![CDATA[x]]></param>", "<param id=\"user_pwd\">***<![CDATA[x]]></param>"},
      {"<record><DBPassword>s3cret</DBPassword><DBUser>sa</DBUser></record>",
       "<record><DBPassword>***</DBPassword><DBUser>sa</DBUser></record>"},
      {"<login user=\"sa\" password=\"s3cret\"/>", "<login user=\"sa\" password=\"***\"/>"},
      {"GET /x?user=sa&pwd=s3cret&n=1", "GET /x?user=sa&pwd=***&n=1"},
      {"<param id=\"name\">pass</param>", "<param id=\"name\">pass</param>"},
  };
  for (const Case& c : cases) {
    Qz_AString out = QzHttpMaskSecrets(c.in, (int)strlen(c.in));
    EXPECT_STREQ(c.out, out.GetString());
  }
}

// A fatal failure in SetUp keeps the test body from running, so the tests may rely on a server
// port that is not 0.
class HttpCall : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(0, bizsvc::Port()) << "the test server did not start"; }
};

TEST_F(HttpCall, PostsBodyAndReadsAnswer) {
  Qz_HttpSet http(0);
  Qz_HttpSend& s = http.GetSend();
  // Clear also empties the agent, so SetDefault has to follow it; the agent check at the end of
  // this test depends on that.
  s.Clear();
  s.SetDefault();
  ASSERT_EQ(0, s.ParseUrl(bizsvc::Base(L"/__echo?a=1").c_str()));
  s.SetContentsType(L"text/xml");
  // The length is given by hand: "<root/>" has 7 characters, the same number the answer's length
  // is compared with.
  s.SetContents("<root/>", 7);
  ASSERT_EQ(QZ_HTTP_OK, http.HttpCall(L"POST", 10, L"", L"", 0, 5)) << http.GetErrorText().GetString();
  const Qz_HttpRecv& r = http.GetRecv();
  EXPECT_EQ(200, r.GetReturnCode());
  EXPECT_EQ("<root/>", Text(r.GetContents()));
  EXPECT_EQ(7, r.GetContentsLength());
  EXPECT_STREQ(L"application/octet-stream", r.GetContentType());
  // The test reads what the server saw of the request from headers of its answer. Find gives an
  // index, so 0 or more means found.
  EXPECT_GE(r.GetHttpStr().Find(L"X-Request-Type: text/xml"), 0);
  EXPECT_GE(r.GetHttpStr().Find(L"X-User-Agent: QzHttp/3.2"), 0);
}

// The result of HttpCall tells only whether an answer came; the HTTP status is read separately. A
// 404 is therefore QZ_HTTP_OK with its own text and body.
TEST_F(HttpCall, StatusOtherThan200IsAnAnswer) {
  Qz_HttpSet http(0);
  ASSERT_EQ(0, http.GetSend().ParseUrl(bizsvc::Base(L"/__status/404").c_str()));
  ASSERT_EQ(QZ_HTTP_OK, http.HttpCall(L"GET", 10));
  EXPECT_EQ(404, http.GetRecv().GetReturnCode());
  EXPECT_STREQ(L"Fixture", http.GetRecv().GetStatusText());
  EXPECT_EQ("status 404", Text(http.GetRecv().GetContents()));
}

// A redirect to the same host is followed to its 200. One to another host is not an error either:
// the call is QZ_HTTP_OK and the caller sees the 302 itself.
TEST_F(HttpCall, RedirectFollowedOnlyToTheSameHost) {
  Qz_HttpSet same(0);
  ASSERT_EQ(0, same.GetSend().ParseUrl(bizsvc::Base(L"/__redirect/same").c_str()));
  ASSERT_EQ(QZ_HTTP_OK, same.HttpCall(L"GET", 10));
  EXPECT_EQ(200, same.GetRecv().GetReturnCode());
  EXPECT_EQ("status 200", Text(same.GetRecv().GetContents()));

  Qz_HttpSet other(0);
  ASSERT_EQ(0, other.GetSend().ParseUrl(bizsvc::Base(L"/__redirect/other").c_str()));
  ASSERT_EQ(QZ_HTTP_OK, other.HttpCall(L"GET", 10));
  EXPECT_EQ(302, other.GetRecv().GetReturnCode());
}

TEST_F(HttpCall, FailuresAreTold) {
  // Bad URL, nobody listening, an answer shorter than it declares, a
  // connection closed without an answer.
  Qz_HttpSet bad(0);
  EXPECT_EQ(-1, bad.GetSend().ParseUrl(L"http//x"));
  // The refused URL left the set without an address, and the call reports that with its own code.
  EXPECT_EQ(QZ_HTTP_BAD_URL, bad.HttpCall(L"POST", 5));

  Qz_HttpSet refused(0);
  ASSERT_EQ(0, refused.GetSend().ParseUrl(L"http://127.0.0.1:1/x"));
  EXPECT_EQ(QZ_HTTP_CONNECT, refused.HttpCall(L"POST", 5, nullptr, nullptr, 0, 2));
  // Status 0 stands for no answer, here and in the other failure checks.
  EXPECT_EQ(0, refused.GetRecv().GetReturnCode());

  Qz_HttpSet shortAnswer(0);
  ASSERT_EQ(0, shortAnswer.GetSend().ParseUrl(bizsvc::Base(L"/cpp/fx_short").c_str()));
  EXPECT_EQ(QZ_HTTP_RECEIVE, shortAnswer.HttpCall(L"POST", 10));
  // The part of the body that did arrive is not handed out.
  EXPECT_EQ(0, shortAnswer.GetRecv().GetContentsLength());
  EXPECT_GE(shortAnswer.GetErrorText().Find(L"1000"), 0) << shortAnswer.GetErrorText().GetString();

  Qz_HttpSet closed(0);
  ASSERT_EQ(0, closed.GetSend().ParseUrl(bizsvc::Base(L"/cpp/fx_close").c_str()));
  EXPECT_EQ(QZ_HTTP_RECEIVE, closed.HttpCall(L"POST", 10, nullptr, nullptr, 0, 1));
  EXPECT_EQ(0, closed.GetRecv().GetReturnCode());
}

// The call gets 2 seconds, and 6000 ms leave it room on a slow machine. The unsigned difference of
// tick counts stays right when the counter wraps.
TEST_F(HttpCall, ServerThatStopsAnsweringEndsWithTheTimeOut) {
  Qz_HttpSet http(0);
  ASSERT_EQ(0, http.GetSend().ParseUrl(bizsvc::Base(L"/__slow/15").c_str()));
  DWORD start = GetTickCount();
  EXPECT_EQ(QZ_HTTP_RECEIVE, http.HttpCall(L"GET", 2));
  DWORD spent = GetTickCount() - start;
  EXPECT_LT(spent, 6000u);
  EXPECT_EQ(0, http.GetRecv().GetReturnCode());
}

// A thread's exit code is unsigned, so the result is negated and cast here, and the test compares
// it with a value cast the same way. The thread borrows the set, which has to outlive it.
DWORD WINAPI CallSlowly(void* p) {
  Qz_HttpSet* http = (Qz_HttpSet*)p;
  return (DWORD)-http->HttpCall(L"POST", 60, nullptr, nullptr, 0, 1);
}

// A stop from another thread ends a call that waits for its server at once,
// long before its time-out; a call of the stopped set sends nothing.
TEST_F(HttpCall, AStopEndsTheCallAtOnceAndNothingIsSentAfterIt) {
  vqtest::SilentServer server;
  ASSERT_NE(0, server.Port());
  Qz_HttpSet http(0);
  ASSERT_EQ(0, http.GetSend().ParseUrl((L"http://127.0.0.1:" + std::to_wstring(server.Port()) + L"/x").c_str()));
  HANDLE call = CreateThread(nullptr, 0, CallSlowly, &http, 0, nullptr);
  ASSERT_NE(nullptr, call);
  // Waits until the request has reached the server, so that the stop meets a call that is really
  // waiting and not one yet to start.
  ASSERT_TRUE(server.Take(20000)) << "the request did not come";
  http.Stop();
  // The outcome is only stored here and asserted after the thread was waited for and its handle
  // closed. An assertion at this point would leave the test and destroy the set under a running
  // call.
  const bool ended = WaitForSingleObject(call, 20000) == WAIT_OBJECT_0;
  // The set outlives the call: one that did not stop ends at its time-out.
  if (!ended) WaitForSingleObject(call, 90000);
  DWORD rc = 0;
  GetExitCodeThread(call, &rc);
  CloseHandle(call);
  ASSERT_TRUE(ended) << "the call went on after the stop";
  // A stop has the same code as a failed receive; the word "stopped" in the error text tells them
  // apart.
  EXPECT_EQ((DWORD)-QZ_HTTP_RECEIVE, rc);
  EXPECT_GE(http.GetErrorText().Find(L"stopped"), 0) << http.GetErrorText().GetString();

  // The stop outlasts the call it ended: the same set fails again, and Take(0) confirms that no
  // request went out.
  EXPECT_EQ(QZ_HTTP_RECEIVE, http.HttpCall(L"POST", 60, nullptr, nullptr, 0, 1));
  EXPECT_FALSE(server.Take(0)) << "a call of the stopped set went out";
}

TEST_F(HttpCall, TlsChecksTheCertificateUnlessTurnedOff) {
  int port = bizsvc::TlsPort();
  if (!port) GTEST_SKIP() << "no TLS face (openssl missing)";
  std::wstring url = L"https://127.0.0.1:" + std::to_wstring(port) + L"/__status/200";
  Qz_HttpSet strict(0);
  ASSERT_EQ(0, strict.GetSend().ParseUrl(url.c_str()));
  EXPECT_EQ(QZ_HTTP_CERTIFICATE, strict.HttpCallSSL(L"GET", 10)) << strict.GetErrorText().GetString();
  EXPECT_EQ(0, strict.GetRecv().GetReturnCode());

  SetEnvironmentVariableW(L"QZ_HTTP_INSECURE", L"1");
  Qz_HttpSet relaxed(0);
  ASSERT_EQ(0, relaxed.GetSend().ParseUrl(url.c_str()));
  int r = relaxed.HttpCallSSL(L"GET", 10);
  // The variable holds for the whole process, so it is removed before the assertion, which could
  // leave the test and let the setting reach later ones.
  SetEnvironmentVariableW(L"QZ_HTTP_INSECURE", nullptr);
  ASSERT_EQ(QZ_HTTP_OK, r) << relaxed.GetErrorText().GetString();
  EXPECT_EQ(200, relaxed.GetRecv().GetReturnCode());
  EXPECT_EQ("status 200", Text(relaxed.GetRecv().GetContents()));

  // HttpCallSSL speaks TLS whatever the URL says.
  Qz_HttpSet forced(0);
  std::wstring plain = L"http://127.0.0.1:" + std::to_wstring(port) + L"/__status/200";
  ASSERT_EQ(0, forced.GetSend().ParseUrl(plain.c_str()));
  SetEnvironmentVariableW(L"QZ_HTTP_INSECURE", L"1");
  r = forced.HttpCallSSL(L"GET", 10);
  SetEnvironmentVariableW(L"QZ_HTTP_INSECURE", nullptr);
  EXPECT_EQ(QZ_HTTP_OK, r) << forced.GetErrorText().GetString();
}

TEST_F(HttpCall, LogMasksPasswords) {
  std::wstring log = TempPath(L"qzhttp_mask.log");
  // The log is only ever appended to, so entries left by an earlier run could satisfy or spoil the
  // searches below.
  DeleteFileW(log.c_str());
  Qz_HttpSet http(0);
  ASSERT_EQ(0, http.GetSend().ParseUrl(bizsvc::Base(L"/__echo?pwd=urlsecret").c_str()));
  http.GetSend().SetContentsType(L"text/xml");
  // Holds one value that must stay readable and one that must not, so the test also notices a log
  // that masks too much. The URL brings a second secret, in pair form.
  const char body[] =
      "<root><params><param id=\"DBUser\" type=\"string\">sa</param>"
      "<param id=\"DBPass\" type=\"string\">bodysecret</param></params></root>";
  http.GetSend().SetContents(body, (int)strlen(body));
  ASSERT_EQ(QZ_HTTP_OK, http.HttpCall(L"POST", 10, nullptr, log.c_str()));
  std::string text = ReadAll(log.c_str());
  EXPECT_NE(std::string::npos, text.find("POST"));
  EXPECT_NE(std::string::npos, text.find(">sa<"));
  EXPECT_EQ(std::string::npos, text.find("bodysecret")) << text;
  EXPECT_EQ(std::string::npos, text.find("urlsecret")) << text;
  EXPECT_NE(std::string::npos, text.find("***"));
  DeleteFileW(log.c_str());
}

TEST_F(HttpCall, DownloadsWholeBodies) {
  Qz_Buffer b;
  EXPECT_EQ(QZ_HTTP_OK, Qz_HttpData::Download(bizsvc::Base(L"/__status/200").c_str(), b, 10));
  EXPECT_EQ("status 200", Text(b));
  // Download treats a status other than 200 as a failure, unlike HttpCall. The buffer still held
  // the body of the call before, so length 0 shows that it was emptied.
  EXPECT_EQ(QZ_HTTP_STATUS, Qz_HttpData::Download(bizsvc::Base(L"/__status/404").c_str(), b, 10));
  EXPECT_EQ(0, b.GetLength());

  std::wstring file = TempPath(L"qzhttp download.txt");
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n = 0;
  WriteFile(h, "abc", 3, &n, nullptr);
  CloseHandle(h);
  EXPECT_EQ(QZ_HTTP_OK, Qz_HttpData::Download(file.c_str(), b, 5));
  EXPECT_EQ("abc", Text(b));
  // Turns the path into a file address: three slashes, forward slashes throughout and the blank
  // escaped. It must give the same bytes as the plain path.
  std::wstring url = L"file:///" + file;
  for (auto& c : url) if (c == L'\\') c = L'/';
  size_t blank = url.find(L' ');
  url.replace(blank, 1, L"%20");
  EXPECT_EQ(QZ_HTTP_OK, Qz_HttpData::Download(url.c_str(), b, 5));
  EXPECT_EQ("abc", Text(b));
  DeleteFileW(file.c_str());
  // With the file gone, the same path must report a failure.
  EXPECT_EQ(QZ_HTTP_RECEIVE, Qz_HttpData::Download(file.c_str(), b, 5));
}

}  // namespace
