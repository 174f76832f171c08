// HTTP calls over WinINet. The exchange runs on a worker thread, so that the
// caller's wait is bounded even when WinINet's own time-outs do not fire; a
// call past its time-out closes the handles, which ends the worker's waits.
#include <qz/QzHttpLib.h>
#include "QzHttpInternal.h"

#include <windows.h>
#include <wininet.h>

namespace {

// The largest body taken, 536,870,912 bytes, for answers and for files read by Download. It fits
// an int, which the buffer lengths and casts below rely on.
const int kMaxBody = 512 * 1024 * 1024;

// One exchange, shared by the calling thread and the worker. The request fields are filled before
// the worker starts and the answer fields are read only after it has ended, so the lock is needed
// for the handles and the closed flag alone.
struct CallContext {
  // Request.
  Qz_WString host, path, method, headers, agent;
  // retries counts all attempts, the first included; RunExchange takes a value below 1 as 1.
  int port = 0, secure = 0, insecure = 0, retries = 1;
  DWORD timeoutMs = 0;
  Qz_Buffer body;
  // Answer.
  int result = QZ_HTTP_RECEIVE;
  int status = 0;
  Qz_WString statusText, contentType, httpStr, location, error;
  Qz_Buffer answer;
  // Handles, closed by whoever comes first.
  CRITICAL_SECTION lock;
  HINTERNET inet = nullptr, conn = nullptr, req = nullptr;
  // Set with the handles closed: a handle opened after it is closed at once.
  bool closed = false;
  // One reference for the caller and one for the worker; set to 1 where no worker shares the
  // context.
  LONG refs = 2;
  HMODULE module = nullptr;

  CallContext() { InitializeCriticalSection(&lock); }
  ~CallContext() { DeleteCriticalSection(&lock); }
  // May be called by both sides: the second call finds null handles and closes nothing. The
  // destructor does not close them, so this must run before the last Release.
  void CloseHandles() {
    EnterCriticalSection(&lock);
    if (req) InternetCloseHandle(req);
    if (conn) InternetCloseHandle(conn);
    if (inet) InternetCloseHandle(inet);
    req = conn = inet = nullptr;
    closed = true;
    LeaveCriticalSection(&lock);
  }
  // Keeps a handle just opened in its place, unless the handles were closed
  // meanwhile (the call was stopped or timed out): then it is closed too and
  // the exchange goes no further.
  bool Keep(HINTERNET& place, HINTERNET handle) {
    // After false the handle is already closed and the caller must not use it.
    EnterCriticalSection(&lock);
    const bool keep = !closed;
    if (keep) place = handle;
    LeaveCriticalSection(&lock);
    if (!keep) InternetCloseHandle(handle);
    return keep;
  }
  // The decrement answers the new count, so just one side sees 0 and deletes. Neither may touch
  // the context after its own Release.
  void Release() {
    if (InterlockedDecrement(&refs) == 0) delete this;
  }
};

// Asks twice: first without a buffer for the size in bytes, then for the text. For "OK" the first
// call gives 6 bytes with the terminator, 4 characters are reserved, and the second call gives 4
// bytes, so 2 characters are kept. An absent header leaves the size 0 and gives an empty string.
Qz_WString QueryText(HINTERNET req, DWORD what) {
  DWORD size = 0;
  HttpQueryInfoW(req, what, nullptr, &size, nullptr);
  if (size == 0) return Qz_WString();
  Qz_WString s;
  wchar_t* p = s.GetBuffer((int)(size / sizeof(wchar_t)) + 1);
  if (!HttpQueryInfoW(req, what, p, &size, nullptr)) {
    s.ReleaseBuffer(0);
    return Qz_WString();
  }
  s.ReleaseBuffer((int)(size / sizeof(wchar_t)));
  return s;
}

// The class chosen here also decides about repeats, since RunExchange sends again only after
// QZ_HTTP_CONNECT. A time-out or a reset is classed as a receive failure, because the server may
// already have acted on the request.
int MapSendError(DWORD err) {
  switch (err) {
    case ERROR_INTERNET_CANNOT_CONNECT:
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
      return QZ_HTTP_CONNECT;
    case ERROR_INTERNET_INVALID_CA:
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
    case ERROR_INTERNET_SEC_CERT_REVOKED:
    case ERROR_INTERNET_SEC_CERT_ERRORS:
    case ERROR_INTERNET_SEC_INVALID_CERT:
    case ERROR_INTERNET_SECURITY_CHANNEL_ERROR:
      return QZ_HTTP_CERTIFICATE;
    case ERROR_INTERNET_TIMEOUT:
    case ERROR_INTERNET_CONNECTION_RESET:
    case ERROR_INTERNET_CONNECTION_ABORTED:
    case ERROR_HTTP_INVALID_SERVER_RESPONSE:
      return QZ_HTTP_RECEIVE;
    default:
      return QZ_HTTP_SEND;
  }
}

// Returns nothing, so RunExchange can record a failure and leave in one statement. An err of 0
// means that no system error belongs to it.
void Fail(CallContext* c, int result, const wchar_t* what, DWORD err) {
  c->result = result;
  c->error.Format(L"%s (error %lu)", what, (unsigned long)err);
}

// Opens session, connection and request in turn, sends, and reads the whole answer into the
// context. It runs on the worker and its WinINet calls block. Early returns leave the handles
// open, as Worker closes them afterwards.
void RunExchange(CallContext* c) {
  // The system's proxy settings, except for this machine's own addresses.
  bool loopback = c->host.CompareNoCase(L"localhost") == 0 || c->host.Left(4) == L"127." || c->host == L"[::1]";
  HINTERNET inet = InternetOpenW(c->agent, loopback ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PRECONFIG,
                                 nullptr, nullptr, 0);
  if (!inet) return Fail(c, QZ_HTTP_SEND, L"The HTTP session could not be opened", GetLastError());
  // Each handle goes to Keep as soon as it is open, because the caller may have closed the others
  // while the opening call ran.
  if (!c->Keep(c->inet, inet)) return Fail(c, QZ_HTTP_RECEIVE, L"The call was ended", 0);
  // Each of these limits applies to its own phase, so together they could last longer than
  // timeoutMs; the wait in RunBounded limits the whole.
  DWORD t = c->timeoutMs;
  InternetSetOptionW(inet, INTERNET_OPTION_CONNECT_TIMEOUT, &t, sizeof(t));
  InternetSetOptionW(inet, INTERNET_OPTION_SEND_TIMEOUT, &t, sizeof(t));
  InternetSetOptionW(inet, INTERNET_OPTION_RECEIVE_TIMEOUT, &t, sizeof(t));
  InternetSetOptionW(inet, INTERNET_OPTION_DATA_SEND_TIMEOUT, &t, sizeof(t));
  InternetSetOptionW(inet, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &t, sizeof(t));

  HINTERNET conn = InternetConnectW(inet, c->host, (INTERNET_PORT)c->port, nullptr, nullptr,
                                    INTERNET_SERVICE_HTTP, 0, 0);
  if (!conn) return Fail(c, QZ_HTTP_CONNECT, L"The server could not be reached", GetLastError());
  if (!c->Keep(c->conn, conn)) return Fail(c, QZ_HTTP_RECEIVE, L"The call was ended", 0);

  // Without automatic redirects a 3xx answer comes back with its Location, and Qz_HttpSet::Call
  // decides whether to follow it.
  DWORD flags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD | INTERNET_FLAG_PRAGMA_NOCACHE |
                INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTO_REDIRECT;
  if (c->secure) flags |= INTERNET_FLAG_SECURE;
  HINTERNET req = HttpOpenRequestW(conn, c->method, c->path, L"HTTP/1.1", nullptr, nullptr, flags, 0);
  if (!req) return Fail(c, QZ_HTTP_SEND, L"The request could not be opened", GetLastError());
  if (!c->Keep(c->req, req)) return Fail(c, QZ_HTTP_RECEIVE, L"The call was ended", 0);
  // The flags already on the request are read first so that they are kept, and the new ones must
  // be set before the send, when the certificate is checked.
  if (c->secure && c->insecure) {
    DWORD sec = 0, size = sizeof(sec);
    InternetQueryOptionW(req, INTERNET_OPTION_SECURITY_FLAGS, &sec, &size);
    sec |= SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID |
           SECURITY_FLAG_IGNORE_CERT_DATE_INVALID | SECURITY_FLAG_IGNORE_REVOCATION;
    InternetSetOptionW(req, INTERNET_OPTION_SECURITY_FLAGS, &sec, sizeof(sec));
  }

  BOOL sent = FALSE;
  DWORD err = 0;
  // With retries 3 an unreachable server is tried three times with two pauses of 200 ms; there is
  // no pause after the last attempt.
  int attempts = c->retries < 1 ? 1 : c->retries;
  for (int i = 0; i < attempts; i++) {
    sent = HttpSendRequestW(req, c->headers, (DWORD)c->headers.GetLength(), (void*)c->body.GetData(),
                            (DWORD)c->body.GetLength());
    if (sent) break;
    err = GetLastError();
    if (MapSendError(err) != QZ_HTTP_CONNECT) break;
    if (i + 1 < attempts) Sleep(200);
    // The call may have been stopped or timed out during the attempt or the pause; its handles are
    // then closed and another send would be pointless.
    EnterCriticalSection(&c->lock);
    const bool ended = c->closed;
    LeaveCriticalSection(&c->lock);
    if (ended) break;
  }
  if (!sent) {
    int r = MapSendError(err);
    return Fail(c, r,
                r == QZ_HTTP_CONNECT       ? L"The server could not be reached"
                : r == QZ_HTTP_CERTIFICATE ? L"The server's certificate was refused"
                : r == QZ_HTTP_RECEIVE     ? L"The server did not answer"
                                           : L"The request could not be sent",
                err);
  }

  DWORD status = 0, size = sizeof(status);
  if (!HttpQueryInfoW(req, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
    return Fail(c, QZ_HTTP_RECEIVE, L"The server's answer has no status", GetLastError());
  c->statusText = QueryText(req, HTTP_QUERY_STATUS_TEXT);
  c->contentType = QueryText(req, HTTP_QUERY_CONTENT_TYPE);
  c->httpStr = QueryText(req, HTTP_QUERY_RAW_HEADERS_CRLF);
  c->location = QueryText(req, HTTP_QUERY_LOCATION);
  Qz_WString lengthText = QueryText(req, HTTP_QUERY_CONTENT_LENGTH);
  // -1 means that the server declared no length, and the comparison after reading is skipped.
  long long declared = -1;
  if (!lengthText.IsEmpty()) {
    // A minus sign must not get through: -1 would read as "no length declared".
    if (!lengthText.IsNumber() || lengthText.Find(L'.') >= 0 || lengthText.Find(L'-') >= 0)
      return Fail(c, QZ_HTTP_RECEIVE, L"The answer's length is not a number", 0);
    declared = lengthText.ToInt64();
  }
  if (declared > kMaxBody) return Fail(c, QZ_HTTP_RECEIVE, L"The answer is too large", 0);

  char chunk[65536];
  for (;;) {
    DWORD n = 0;
    if (!InternetReadFile(req, chunk, sizeof(chunk), &n))
      return Fail(c, QZ_HTTP_RECEIVE, L"The answer could not be read", GetLastError());
    if (n == 0) break;
    // Added as long long so that the sum cannot overflow an int. This also limits answers that
    // declare no length or a wrong one.
    if (c->answer.GetLength() + (long long)n > kMaxBody)
      return Fail(c, QZ_HTTP_RECEIVE, L"The answer is too large", 0);
    c->answer.Append(chunk, (int)n);
  }
  if (status < 100 || status > 999)
    return Fail(c, QZ_HTTP_RECEIVE, L"The server closed the connection without an answer", 0);
  c->status = (int)status;
  // A body cut short is a failure even with status 200: 700 bytes of a declared 1000 must not pass
  // as a whole answer. Call copies the body only on QZ_HTTP_OK, so the partial one stays behind.
  if (declared >= 0 && c->answer.GetLength() != declared) {
    c->result = QZ_HTTP_RECEIVE;
    c->error.Format(L"The answer ended after %d of %lld bytes", c->answer.GetLength(), declared);
    return;
  }
  // OK means that the exchange was completed, whatever the server said: a 404 ends here too, and
  // callers must look at the status.
  c->result = QZ_HTTP_OK;
}

// The worker holds a reference on this library, so that a caller that frees
// its modules right after a timed-out call does not unload the code it runs.
DWORD WINAPI Worker(void* p) {
  CallContext* c = static_cast<CallContext*>(p);
  // Copied first, because the context may be gone after Release.
  HMODULE self = c->module;
  RunExchange(c);
  c->CloseHandles();
  c->Release();
  // Frees the library and ends the thread in one system call, as returning here could run code
  // that is no longer mapped.
  if (self) FreeLibraryAndExitThread(self, 0);
  return 0;
}

// Runs one exchange with a bounded wait; answers the context (the caller
// releases it).
// A stop (when stop is set) ends the wait at once as a time-out does.
CallContext* RunBounded(const Qz_HttpSend& send, const wchar_t* method, const Qz_WString& headers, int secure,
                        int retries, DWORD timeoutMs, HANDLE stop) {
  CallContext* c = new CallContext;
  c->host = send.GetHost();
  c->port = send.GetPort();
  c->path = send.GetPath();
  c->method.Set(method);
  c->headers = headers;
  c->agent = send.GetUserAgent().IsEmpty() ? Qz_WString(L"QzHttp/3.2") : send.GetUserAgent();
  c->secure = secure;
  wchar_t flag[8] = L"";
  // The function answers the length without the terminator, so only the exact value "1" counts; an
  // unset variable gives 0 and "10" gives 2.
  c->insecure = GetEnvironmentVariableW(L"QZ_HTTP_INSECURE", flag, 8) == 1 && flag[0] == L'1';
  c->retries = retries;
  c->timeoutMs = timeoutMs;
  c->body = send.GetContents();
  // Without the unchanged-count flag this adds a reference to the library, which the worker gives
  // back at its end.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&Worker), &c->module);
  HANDLE thread = CreateThread(nullptr, 0, Worker, c, 0, nullptr);
  if (!thread) {
    if (c->module) FreeLibrary(c->module);
    // No worker exists to release its share, so the caller's reference is the only one.
    c->refs = 1;
    Fail(c, QZ_HTTP_SEND, L"The request could not be started", GetLastError());
    return c;
  }
  HANDLE waits[2] = {thread, stop};
  // The extra second lets WinINet's own time-out report first: with 30 seconds the wait ends after
  // 31,000 ms. If the worker's end and the stop are both signalled, the lower index wins and the
  // finished answer is used.
  const DWORD w = WaitForMultipleObjects(stop ? 2 : 1, waits, FALSE, timeoutMs + 1000);
  if (w != WAIT_OBJECT_0) {
    // Closing comes before the short wait, since it is what makes a blocked worker return.
    c->CloseHandles();
    WaitForSingleObject(thread, 1000);
    // The worker may still run: it owns its reference and frees the
    // context; the caller gets a fresh record of the time-out or stop.
    CallContext* r = new CallContext;
    r->refs = 1;
    r->result = QZ_HTTP_RECEIVE;
    if (w == WAIT_OBJECT_0 + 1) r->error = L"The call was stopped";
    else r->error.Format(L"No answer within %lu seconds", (unsigned long)(timeoutMs / 1000));
    CloseHandle(thread);
    // From here c must not be read, as the worker may have deleted it.
    c->Release();
    return r;
  }
  CloseHandle(thread);
  return c;
}

// Host names are compared without regard to case. A change of scheme or port alone makes another
// origin.
bool SameOrigin(const Qz_HttpSend& a, const Qz_HttpSend& b) {
  return a.GetHost().CompareNoCase(b.GetHost()) == 0 && a.GetPort() == b.GetPort() &&
         a.IsSecureUrl() == b.IsSecureUrl();
}

}  // namespace

// A manual-reset event: once set it stays set, and nothing here resets it, so later calls on this
// object end at once too. If it could not be created, calls run without a way to stop them.
Qz_HttpSet::Qz_HttpSet(int) : m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
Qz_HttpSet::~Qz_HttpSet() {
  if (m_stop) CloseHandle(m_stop);
}

// Only signals, so another thread may call it while HttpCall runs: RunBounded wakes from its wait,
// or Call sees the event before its next exchange. The object must live until that call returns,
// because the wait uses its event.
void Qz_HttpSet::Stop() {
  if (m_stop) SetEvent(m_stop);
}

int Qz_HttpSet::HttpCall(const wchar_t* method, int timeoutSeconds, const wchar_t* extra, const wchar_t* logFile,
                         int, int retries) {
  return Call(method, timeoutSeconds, extra, logFile, retries, m_send.IsSecureUrl());
}

int Qz_HttpSet::HttpCallSSL(const wchar_t* method, int timeoutSeconds, const wchar_t* extra,
                            const wchar_t* logFile, int, int retries) {
  return Call(method, timeoutSeconds, extra, logFile, retries, 1);
}

// Runs the exchange and follows redirects, at most five after the first request. The time-out is
// one budget for the whole chain. A redirect that is not followed is returned as the answer, with
// QZ_HTTP_OK and its 3xx status.
int Qz_HttpSet::Call(const wchar_t* method, int timeoutSeconds, const wchar_t* extra, const wchar_t* logFile,
                     int retries, int secure) {
  m_recv.Clear();
  m_error.Empty();
  Qz_WString verb = method && *method ? Qz_WString(method) : m_send.GetMethod();
  if (verb.IsEmpty()) verb = L"GET";
  if (m_send.GetHost().IsEmpty()) {
    m_error = L"The URL is not valid";
    QzHttpWriteLog(logFile, m_send, verb, m_recv, QZ_HTTP_BAD_URL, m_error);
    return QZ_HTTP_BAD_URL;
  }
  DWORD timeoutMs = (DWORD)(timeoutSeconds > 0 ? timeoutSeconds : 1) * 1000;
  // A copy, so that redirects leave the caller's request as it was.
  Qz_HttpSend target = m_send;
  int result = QZ_HTTP_RECEIVE;
  for (int hop = 0; hop < 6; hop++) {
    // A look without waiting: it catches a stop made before the call or between two exchanges, and
    // clears the redirect's answer left from the last one.
    if (m_stop && WaitForSingleObject(m_stop, 0) == WAIT_OBJECT_0) {
      result = QZ_HTTP_RECEIVE;
      m_error = L"The call was stopped";
      m_recv.Clear();
      QzHttpWriteLog(logFile, target, verb, m_recv, result, m_error);
      break;
    }
    Qz_WString headers;
    if (!target.GetContentsType().IsEmpty()) headers.Format(L"Content-Type: %s\r\n", target.GetContentsType().GetString());
    headers += target.GetHeaderText();
    if (extra && *extra) {
      Qz_WString e(extra);
      e.Trim();
      if (!e.IsEmpty()) {
        headers += e;
        headers += L"\r\n";
      }
    }
    DWORD start = GetTickCount();
    CallContext* c = RunBounded(target, verb, headers, secure || target.IsSecureUrl(), retries, timeoutMs,
                                 (HANDLE)m_stop);
    result = c->result;
    m_error = c->error;
    // After a failed exchange the return code is 0, even if a status had arrived before the
    // failure.
    m_recv.SetAnswer(result == QZ_HTTP_OK ? c->status : 0, c->statusText, c->contentType, c->httpStr);
    if (result == QZ_HTTP_OK) m_recv.SetContents(c->answer);
    // Location and status are taken out before Release, which may delete the context.
    Qz_WString location = c->location;
    int status = c->status;
    c->Release();
    QzHttpWriteLog(logFile, target, verb, m_recv, result, m_error);
    if (result != QZ_HTTP_OK || status < 301 || status > 308 || status == 304 || status == 305 ||
        status == 306 || location.IsEmpty())
      break;
    // Redirects only to the same host, port and scheme; others are answered as they are.
    Qz_HttpSend next = target;
    if (location.GetAt(0) == L'/') {
      Qz_WString abs;
      abs.Format(L"%s://%s:%d%s", target.IsSecureUrl() ? L"https" : L"http", target.GetHost().GetString(),
                 target.GetPort(), location.GetString());
      location = abs;
    }
    if (next.ParseUrl(location) != 0 || !SameOrigin(next, target)) break;
    // These go on as a GET without body; 307 and 308 repeat the method and the body.
    if (status == 301 || status == 302 || status == 303) {
      verb = L"GET";
      next.SetContents(nullptr, 0);
      next.SetContentsType(L"");
    }
    // Unsigned subtraction stays right when the tick count wraps. If 4,000 of 30,000 ms were
    // spent, the next exchange gets 26,000.
    DWORD spent = GetTickCount() - start;
    if (spent >= timeoutMs) break;
    timeoutMs -= spent;
    target = next;
  }
  return result;
}

// Takes an http or https URL, a file URL or a plain path. The buffer is filled only on QZ_HTTP_OK
// and is empty after a failure; the time-out applies to the HTTP case alone.
int Qz_HttpData::Download(const wchar_t* url, Qz_Buffer& out, int timeoutSeconds) {
  out.Empty();
  Qz_WString u(url ? url : L"");
  u.Trim();
  if (u.IsEmpty()) return QZ_HTTP_BAD_URL;
  if (u.Left(7).CompareNoCase(L"http://") == 0 || u.Left(8).CompareNoCase(L"https://") == 0) {
    Qz_HttpSet http(0);
    if (http.GetSend().ParseUrl(u) != 0) return QZ_HTTP_BAD_URL;
    int r = http.HttpCall(L"GET", timeoutSeconds, nullptr, nullptr, 0, 5);
    if (r != QZ_HTTP_OK) return r;
    if (http.GetRecv().GetReturnCode() != 200) return QZ_HTTP_STATUS;
    out = http.GetRecv().GetContents();
    return QZ_HTTP_OK;
  }
  Qz_WString path = u;
  if (u.Left(7).CompareNoCase(L"file://") == 0) {
    path = u.Mid(7);
    if (path.GetAt(0) == L'/' && path.GetLength() > 2 && path.GetAt(2) == L':') path = path.Mid(1);
    path = path.DecodeUrl();
    path.Replace(L'/', L'\\');
  }
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return QZ_HTTP_RECEIVE;
  LARGE_INTEGER size;
  // The limit also keeps the casts of the size to int and DWORD below without loss.
  if (!GetFileSizeEx(h, &size) || size.QuadPart > kMaxBody) {
    CloseHandle(h);
    return QZ_HTTP_RECEIVE;
  }
  char* p = out.GetBuffer((int)size.QuadPart);
  DWORD read = 0;
  // An empty file needs no read and succeeds with 0 bytes.
  BOOL ok = size.QuadPart == 0 || (p && ReadFile(h, p, (DWORD)size.QuadPart, &read, nullptr));
  CloseHandle(h);
  // A read that ends early counts as a failure, so no part of a file is handed out as the whole.
  if (!ok || read != (DWORD)size.QuadPart) {
    out.Empty();
    return QZ_HTTP_RECEIVE;
  }
  out.ReleaseBuffer((int)read);
  return QZ_HTTP_OK;
}
