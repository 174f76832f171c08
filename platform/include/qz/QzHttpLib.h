// QzHttpLib320U: the HTTP client of the platform (on WinINet). A Qz_HttpSet
// holds one request (Qz_HttpSend) and its answer (Qz_HttpRecv); HttpCall and
// HttpCallSSL send the request and wait for the whole answer, every wait
// bounded by the call's time-out. Qz_HttpData downloads a whole body.
#pragma once

#include <qz/QzBaseLib.h>

#if defined(QZHTTP_BUILD)
#define QZHTTP_API __declspec(dllexport)
#else
#define QZHTTP_API __declspec(dllimport)
#endif

// Results of HttpCall, HttpCallSSL and Qz_HttpData::Download.
enum {
  QZ_HTTP_OK = 0,
  QZ_HTTP_BAD_URL = -1,
  QZ_HTTP_CONNECT = -2,
  QZ_HTTP_SEND = -3,
  QZ_HTTP_RECEIVE = -4,  // receive failure, time-out, or an answer shorter than it declared
  QZ_HTTP_CERTIFICATE = -5,
  QZ_HTTP_STATUS = -6    // Download only: the server answered with a status other than 200
};

class QZHTTP_API Qz_HttpSend {
 public:
  Qz_HttpSend();
  void Clear();
  // HTTP/1.1, user agent "QzHttp/3.2", method GET, no cache, no cookies,
  // redirects followed only to the same host.
  void SetDefault();
  // http or https; host, port and path with query. 0, or -1 for a URL that
  // does not read (the request keeps no part of it).
  int ParseUrl(const wchar_t* url);
  void SetMethod(const wchar_t* method) { m_method.Set(method); }
  void SetContentsType(const wchar_t* type) { m_contentType.Set(type); }
  void SetContents(const Qz_Buffer& bytes) { m_body = bytes; }
  void SetContents(const void* bytes, int n) { m_body.Set(bytes, n); }
  // Replaces a header of the same name (without case).
  void AddHeader(const wchar_t* name, const wchar_t* value);

  const Qz_WString& GetUrl() const { return m_url; }
  const Qz_WString& GetHost() const { return m_host; }
  int GetPort() const { return m_port; }
  const Qz_WString& GetPath() const { return m_path; }
  int IsSecureUrl() const { return m_secure; }
  const Qz_WString& GetMethod() const { return m_method; }
  const Qz_WString& GetContentsType() const { return m_contentType; }
  const Qz_Buffer& GetContents() const { return m_body; }
  const Qz_WString& GetUserAgent() const { return m_agent; }
  // The extra headers as "Name: value\r\n" lines.
  Qz_WString GetHeaderText() const;

 private:
  Qz_WString m_url, m_host, m_path, m_method, m_contentType, m_agent;
  int m_port;
  int m_secure;
  Qz_WStrList m_headerNames;
  Qz_WStrList m_headerValues;
  Qz_Buffer m_body;
};

class QZHTTP_API Qz_HttpRecv {
 public:
  Qz_HttpRecv();
  void Clear();
  // The HTTP status; 0 when nothing answered.
  int GetReturnCode() const { return m_status; }
  const Qz_WString& GetStatusText() const { return m_statusText; }
  const Qz_Buffer& GetContents() const { return m_body; }
  int GetContentsLength() const { return m_body.GetLength(); }
  const Qz_WString& GetContentType() const { return m_contentType; }
  // The status line and the headers as text.
  const Qz_WString& GetHttpStr() const { return m_httpStr; }

  // Filled by the call.
  void SetAnswer(int status, const wchar_t* statusText, const wchar_t* contentType, const wchar_t* httpStr);
  void SetContents(const Qz_Buffer& body) { m_body = body; }

 private:
  int m_status;
  Qz_WString m_statusText, m_contentType, m_httpStr;
  Qz_Buffer m_body;
};

class QZHTTP_API Qz_HttpSet {
 public:
  // flags: reserved (0).
  explicit Qz_HttpSet(int flags = 0);
  ~Qz_HttpSet();

  Qz_HttpSend& GetSend() { return m_send; }
  Qz_HttpRecv& GetRecv() { return m_recv; }
  Qz_HttpSend* GetHttpSend() { return &m_send; }
  Qz_HttpRecv* GetHttpRecv() { return &m_recv; }

  // Sends the request with the method (null keeps the request's) and waits
  // at most timeoutSeconds for the whole answer. extra: further header
  // lines; logFile: when not empty, the exchange is appended to it with
  // secret-looking values masked; flag: reserved; retries: connect attempts.
  // HttpCall goes by the URL's scheme; HttpCallSSL always uses TLS, and
  // checks the server's certificate unless QZ_HTTP_INSECURE is "1".
  // Answers QZ_HTTP_OK when an answer (of any status) arrived whole.
  int HttpCall(const wchar_t* method, int timeoutSeconds, const wchar_t* extra = nullptr,
               const wchar_t* logFile = nullptr, int flag = 0, int retries = 5);
  int HttpCallSSL(const wchar_t* method, int timeoutSeconds, const wchar_t* extra = nullptr,
                  const wchar_t* logFile = nullptr, int flag = 0, int retries = 5);

  // Why the last call failed ("" after success).
  const Qz_WString& GetErrorText() const { return m_error; }

  // Ends the call under way at once (its connection is closed; it answers
  // QZ_HTTP_RECEIVE) and keeps this set from sending anything after: later
  // calls answer QZ_HTTP_RECEIVE at once. Safe from another thread.
  void Stop();

 private:
  Qz_HttpSet(const Qz_HttpSet&) = delete;
  Qz_HttpSet& operator=(const Qz_HttpSet&) = delete;
  int Call(const wchar_t* method, int timeoutSeconds, const wchar_t* extra, const wchar_t* logFile,
           int retries, int secure);

  Qz_HttpSend m_send;
  Qz_HttpRecv m_recv;
  Qz_WString m_error;
  void* m_stop = nullptr;  // an event, set by Stop
};

class QZHTTP_API Qz_HttpData {
 public:
  // The whole body of an http(s) URL (status 200 only), of a "file://" URL
  // or of a plain path. Answers QZ_HTTP_OK or one of the failure results
  // (a missing file is QZ_HTTP_RECEIVE); out is empty after a failure.
  static int Download(const wchar_t* url, Qz_Buffer& out, int timeoutSeconds);
};

// Masks the values of variables whose names contain "pass" or "pwd" (XML
// elements and attributes named so, and name=value pairs) as "***".
QZHTTP_API Qz_AString QzHttpMaskSecrets(const char* bytes, int len);
