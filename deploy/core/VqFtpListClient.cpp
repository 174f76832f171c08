// LIST over a passive data connection of its own.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "VqFtpListClient.h"

#include "VqFtpListParser.h"

namespace {

// Owns one socket handle and closes it when it goes out of scope, which is what lets the functions
// below return early. Copying is disabled because two owners would close the same handle.
class Socket {
 public:
  Socket() = default;
  ~Socket() { Close(); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  void Close() {
    if (m_s != INVALID_SOCKET) ::closesocket(m_s);
    m_s = INVALID_SOCKET;
  }
  // Opens a fresh TCP socket and connects it within timeoutMs; the same limit is set for later
  // sends and receives. On failure the Winsock error code tells a time-out from other causes, and
  // List and Open read it for that.
  BOOL Connect(const sockaddr* address, int length, DWORD timeoutMs) {
    Close();
    m_s = ::socket(address->sa_family, SOCK_STREAM, IPPROTO_TCP);
    if (m_s == INVALID_SOCKET) return FALSE;
    DWORD t = timeoutMs;
    ::setsockopt(m_s, SOL_SOCKET, SO_RCVTIMEO, (const char*)&t, sizeof t);
    ::setsockopt(m_s, SOL_SOCKET, SO_SNDTIMEO, (const char*)&t, sizeof t);
    // The connect waits no longer than the other calls: started without
    // blocking, then waited for with the time-out.
    u_long nonBlocking = 1;
    if (::ioctlsocket(m_s, FIONBIO, &nonBlocking) != 0) return FALSE;
    // WSAEWOULDBLOCK is the normal answer of a non-blocking connect and means the attempt is under
    // way.
    if (::connect(m_s, address, length) != 0 && ::WSAGetLastError() != WSAEWOULDBLOCK) return FALSE;
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(m_s, &writable);
    // Winsock reports a failed connection attempt through the third set, not the writable one.
    // Without it a refused connect would look like a time-out.
    FD_SET(m_s, &failed);
    // Seconds and microseconds: 15500 ms becomes 15 s and 500000 µs.
    timeval wait = {(long)(timeoutMs / 1000), (long)(timeoutMs % 1000) * 1000};
    const int ready = ::select(0, nullptr, &writable, &failed, &wait);
    if (ready == 0) {
      ::WSASetLastError(WSAETIMEDOUT);
      return FALSE;
    }
    int error = 0, size = sizeof error;
    // A writable socket alone is not enough; SO_ERROR gives the result of the attempt. When no
    // specific code is known, WSAECONNREFUSED stands in.
    if (ready < 0 || !FD_ISSET(m_s, &writable) ||
        ::getsockopt(m_s, SOL_SOCKET, SO_ERROR, (char*)&error, &size) != 0 || error != 0) {
      ::WSASetLastError(error ? error : WSAECONNREFUSED);
      return FALSE;
    }
    // Back to blocking, since Send and Receive rely on waiting up to the time-out. Left
    // non-blocking, a receive with no data yet would fail at once.
    u_long blocking = 0;
    return ::ioctlsocket(m_s, FIONBIO, &blocking) == 0;
  }
  BOOL Send(const std::string& text) {
    // send may take only part of the bytes, so the loop goes on from the first unsent one. Empty
    // text sends nothing and succeeds.
    for (size_t sent = 0; sent < text.size();) {
      int n = ::send(m_s, text.data() + sent, (int)(text.size() - sent), 0);
      if (n <= 0) return FALSE;
      sent += n;
    }
    return TRUE;
  }
  // Bytes into buffer; 0 at the end, -1 on a failure or time-out.
  int Receive(char* buffer, int size) { return ::recv(m_s, buffer, size, 0); }
  SOCKET Handle() const { return m_s; }

 private:
  SOCKET m_s = INVALID_SOCKET;
};

// The control connection: commands and their replies.
class Control {
 public:
  explicit Control(Socket& s) : m_s(s) {}
  // The next whole reply (a multi-line one up to its "ddd " line); its code,
  // 0 when the connection ended or timed out.
  int Reply(std::string& text) {
    text.clear();
    std::string line;
    int code = 0;
    for (;;) {
      if (!NextLine(line)) return 0;
      text += line + "\n";
      // The first code seen is the one that must close the reply. For "211-Features:", " UTF8",
      // "211 End" the first line sets 211, the second has no digits in front, and the third has a
      // space after the same code and ends it. A line with another code is kept as text.
      if (line.size() >= 4 && isdigit((unsigned char)line[0]) && isdigit((unsigned char)line[1]) &&
          isdigit((unsigned char)line[2])) {
        int c = atoi(line.substr(0, 3).c_str());
        if (!code) code = c;
        if (line[3] == ' ' && c == code) return code;
      } else if (line.size() == 3 && !code) {
        // A bare three-digit line ends a reply only if no multi-line reply has begun.
        return atoi(line.c_str());
      }
    }
  }
  // Sends one command and waits for one reply. Replies carry no mark of their command and are
  // matched by order alone, so each must be read before the next command goes out. 0 means that no
  // reply came.
  int Command(const std::string& command, std::string& text) {
    if (!m_s.Send(command + "\r\n")) return 0;
    return Reply(text);
  }

 private:
  BOOL NextLine(std::string& line) {
    for (;;) {
      // One receive can bring several lines, even the start of the next reply. What follows the
      // line break stays in m_pending for the next call, and an incomplete line waits there for
      // more bytes.
      size_t end = m_pending.find('\n');
      if (end != std::string::npos) {
        line = m_pending.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        m_pending.erase(0, end + 1);
        return TRUE;
      }
      char buffer[512];
      int n = m_s.Receive(buffer, sizeof buffer);
      if (n <= 0) return FALSE;
      m_pending.append(buffer, n);
    }
  }
  Socket& m_s;
  std::string m_pending;
};

std::string Utf8(const CString& text) {
  // The first call measures, the second converts. The length is passed explicitly, so no
  // terminating null is counted, and empty text gives an empty string.
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  if (n) ::WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), &s[0], n, nullptr, nullptr);
  return s;
}

// A name in the code page of the connection; FALSE when it holds a
// character the code page does not have (it would reach another name).
BOOL Encode(const CString& text, UINT codePage, std::string& bytes) {
  // UTF-8 is handled apart because WideCharToMultiByte does not accept the lost-character flag for
  // that code page.
  if (codePage == CP_UTF8) return bytes = Utf8(text), TRUE;
  BOOL lost = FALSE;
  // Without WC_NO_BEST_FIT_CHARS a missing character could be replaced by a similar one without
  // setting lost, and the command would name a different entry.
  int n = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text, text.GetLength(), nullptr, 0, nullptr, &lost);
  bytes.assign(n > 0 ? n : 0, '\0');
  if (n > 0)
    ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text, text.GetLength(), &bytes[0], n, nullptr, &lost);
  // Zero bytes is a valid result only for empty text; for any other text it means the conversion
  // failed.
  return !lost && (n > 0 || text.IsEmpty());
}

// A server's reply as text: UTF-8 when it reads as such, else the code page.
CString Words(const std::string& reply, UINT codePage = CP_UTF8) {
  CString s;
  // MB_ERR_INVALID_CHARS makes the call return 0 for bytes that are not valid UTF-8. The second
  // choice is the given code page, or the system's ANSI page if the given one is UTF-8 itself.
  int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, reply.data(), (int)reply.size(), nullptr, 0);
  const UINT cp = n > 0 ? CP_UTF8 : codePage == CP_UTF8 ? CP_ACP : codePage;
  n = ::MultiByteToWideChar(cp, 0, reply.data(), (int)reply.size(), nullptr, 0);
  if (n > 0) {
    ::MultiByteToWideChar(cp, 0, reply.data(), (int)reply.size(), s.GetBuffer(n), n);
    s.ReleaseBuffer(n);
  }
  s.Trim();
  return s;
}

// Whether a FEAT reply lists UTF8 (RFC 2640: the server's names are UTF-8).
BOOL OffersUtf8(const std::string& feat) {
  for (size_t at = 0; at < feat.size();) {
    size_t end = feat.find('\n', at);
    if (end == std::string::npos) end = feat.size();
    std::string line = feat.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    size_t first = line.find_first_not_of(' ');
    // Feature lines start with a space, while the opening and closing lines start with the code,
    // so only indented lines count. The whole feature must match: " utf8" becomes "UTF8" and is
    // accepted, a longer line is not.
    if (first != std::string::npos && first > 0) {
      std::string feature = line.substr(first);
      for (char& c : feature) c = (char)toupper((unsigned char)c);
      if (feature == "UTF8") return TRUE;
    }
  }
  return FALSE;
}

// The port of a "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)" reply.
int PassivePort(const std::string& reply) {
  size_t open = reply.find('(');
  if (open == std::string::npos) return 0;
  int n[6];
  // All six numbers must be present, though only the last two are used: 195 and 80 give 195 * 256
  // + 80 = 50000. A result of 0 tells the callers that there is no port.
  if (sscanf(reply.c_str() + open + 1, "%d,%d,%d,%d,%d,%d", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]) != 6) return 0;
  return n[4] * 256 + n[5];
}

// Pairs WSAStartup with WSACleanup, which Winsock counts per process, so several sessions can
// overlap. Cleanup is skipped when startup failed.
struct WinsockUse {
  BOOL ok;
  WinsockUse() {
    WSADATA data;
    ok = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~WinsockUse() {
    if (ok) ::WSACleanup();
  }
};

}  // namespace

// The control connection of one piece of work: connected, greeted, logged
// in, with the encoding of names agreed.
struct VqFtpListClient::Session {
  // The order of members matters. Winsock starts before the socket exists and, as members are
  // destroyed in reverse, ends after it has been closed; control must precede c, which refers to
  // it.
  WinsockUse winsock;
  sockaddr_in address = {};
  Socket control;
  Control c{control};
  std::string text;
};

// Takes a new Session up to the logged-in state: resolve, connect, greeting, USER and PASS, then
// the encoding. names is only checked for line breaks and not sent. On FALSE the caller drops the
// session.
BOOL VqFtpListClient::Open(const VqFtpServer& server, const CString& names, Session& s, CString& error) {
  m_timedOut = FALSE;
  // A line break inside a command would end it and turn the rest into a command of its own.
  if (names.FindOneOf(L"\r\n") >= 0 || server.login.FindOneOf(L"\r\n") >= 0 ||
      server.password.FindOneOf(L"\r\n") >= 0) {
    error = L"The folder or the login holds a line break.";
    return FALSE;
  }
  addrinfo hints = {}, *found = nullptr;
  hints.ai_socktype = SOCK_STREAM;
  // IPv4 only, because the address is kept in a sockaddr_in and the PASV reply describes an IPv4
  // endpoint.
  hints.ai_family = AF_INET;
  CStringA port;
  port.Format("%d", server.port > 0 ? server.port : 21);
  if (!s.winsock.ok || ::getaddrinfo(Utf8(server.host).c_str(), port, &hints, &found) != 0 || !found) {
    error = L"The server " + server.host + L" cannot be found.";
    return FALSE;
  }
  // The first address is copied before the list is freed; the data connections reuse it later.
  s.address = *(sockaddr_in*)found->ai_addr;
  ::freeaddrinfo(found);
  if (!s.control.Connect((sockaddr*)&s.address, sizeof s.address, m_timeoutMs)) {
    // Read straight after the failed connect, before another call can change the last error.
    m_timedOut = ::WSAGetLastError() == WSAETIMEDOUT;
    error = L"The server " + server.host + L" cannot be reached.";
    return FALSE;
  }
  std::string& text = s.text;
  // The greeting comes unasked, so it is read without sending a command. Left unread, it would be
  // taken for the reply to USER.
  int code = s.c.Reply(text);
  if (code != 220) return error = L"The server did not greet: " + Words(text), m_timedOut = code == 0, FALSE;
  code = s.c.Command("USER " + Utf8(server.login), text);
  // PASS is sent only when the server asks with 331. A server that answers USER with 230 needs no
  // password.
  if (code == 331) code = s.c.Command("PASS " + Utf8(server.password), text);
  if (code != 230) return error = L"The login was refused: " + Words(text), m_timedOut = code == 0, FALSE;
  // Names in one encoding both ways: UTF-8 when the server offers or grants
  // it, else the project's code page.
  m_codePage = m_fallback;
  // Both commands are sent in either case: some servers list UTF8 in FEAT, others only accept
  // OPTS. One of the two is enough, and a refusal of both leaves m_fallback in force.
  const BOOL offered = s.c.Command("FEAT", text) == 211 && OffersUtf8(text);
  const int granted = s.c.Command("OPTS UTF8 ON", text);
  if (offered || (granted >= 200 && granted < 300)) m_codePage = CP_UTF8;
  return TRUE;
}

// Uses the code page agreed in Open, so it is to be called after a successful login.
BOOL VqFtpListClient::Name(const CString& path, std::string& bytes, CString& error) const {
  if (Encode(path, m_codePage, bytes)) return TRUE;
  error = L"The name " + path + L" cannot be written in the server's encoding.";
  return FALSE;
}

// Each call logs in anew and leaves through the destructors of Session and Socket, which close
// both connections on every return. The steps are PASV, data connection, LIST, reading to the end,
// then the closing reply.
BOOL VqFtpListClient::List(const VqFtpServer& server, const CString& folder, std::string& reply, CString& error) {
  reply.clear();
  Session session;
  std::string folderBytes;
  if (!Open(server, folder, session, error) || !Name(folder, folderBytes, error)) return FALSE;
  Control& c = session.c;
  std::string& text = session.text;
  const sockaddr_in& address = session.address;
  int code = 0;
  // ASCII type gives a listing as text lines. The result is not tested, but Command has read the
  // reply, so PASV gets its own.
  c.Command("TYPE A", text);
  code = c.Command("PASV", text);
  const int dataPort = code == 227 ? PassivePort(text) : 0;
  if (!dataPort) return error = L"The server gave no passive port: " + Words(text), m_timedOut = code == 0, FALSE;
  // The data connection goes to the server of the control connection only,
  // whatever address the reply names.
  sockaddr_in dataAddress = address;
  dataAddress.sin_port = htons((u_short)dataPort);
  // Connected before LIST is sent, because in passive mode the server waits for the client on that
  // port.
  Socket data;
  if (!data.Connect((sockaddr*)&dataAddress, sizeof dataAddress, m_timeoutMs))
    return error = L"The data connection cannot be opened.", FALSE;
  // Without an argument LIST shows the current folder of this login.
  code = c.Command(folder.IsEmpty() ? std::string("LIST") : "LIST " + folderBytes, text);
  // 150 and 125 are preliminary replies: data follows, and a second reply comes after it.
  if (code != 150 && code != 125) {
    m_timedOut = code == 0;
    error = L"The server refused the listing of " + folder + L": " + Words(text, m_codePage);
    return FALSE;
  }
  char buffer[4096];
  for (;;) {
    int n = data.Receive(buffer, sizeof buffer);
    // The end of the listing has no marker in the data; the server closing the data connection is
    // the sign.
    if (n == 0) break;
    if (n < 0) {
      m_timedOut = ::WSAGetLastError() == WSAETIMEDOUT;
      error = L"The listing broke off.";
      return FALSE;
    }
    reply.append(buffer, n);
  }
  data.Close();
  // The second reply to LIST says whether the listing is complete. It must be read before QUIT,
  // which would otherwise receive it.
  code = c.Reply(text);
  c.Command("QUIT", text);
  if (code != 226 && code != 250) {
    m_timedOut = code == 0;
    error = L"The listing of " + folder + L" did not end well: " + Words(text, m_codePage);
    // An incomplete listing is not handed on, as it could pass for a shorter folder.
    reply.clear();
    return FALSE;
  }
  return TRUE;
}

namespace {

// PASV and the data connection, which goes to the control connection's
// server only, whatever address the reply names.
BOOL OpenData(VqFtpListClient::Session& s, Socket& data, DWORD timeoutMs, CString& error) {
  const int code = s.c.Command("PASV", s.text);
  const int port = code == 227 ? PassivePort(s.text) : 0;
  if (!port) return error = L"The server gave no passive port: " + Words(s.text), FALSE;
  sockaddr_in a = s.address;
  a.sin_port = htons((u_short)port);
  if (!data.Connect((sockaddr*)&a, sizeof a, timeoutMs)) return error = L"The data connection cannot be opened.", FALSE;
  return TRUE;
}

FILETIME FileTimeOf(DATE d) {
  FILETIME f = {};
  SYSTEMTIME t;
  // A date of 0 gives a zero FILETIME, as does one that cannot be converted. The clock values are
  // carried over without a time zone shift.
  if (d && ::VariantTimeToSystemTime(d, &t)) ::SystemTimeToFileTime(&t, &f);
  return f;
}

}  // namespace

// The base class gets nullptr for its handle; the commands run over m_session, which Login fills.
// No network traffic happens here.
VqFtpConnection::VqFtpConnection(CInternetSession* session, const VqFtpServer& server, DWORD_PTR context,
                                 DWORD timeoutMs, UINT fallbackCodePage)
    : CFtpConnection(session, nullptr, server.host, context), m_server(server), m_client(timeoutMs) {
  m_client.SetFallbackCodePage(fallbackCodePage);
}

VqFtpConnection::~VqFtpConnection() { Close(); }

BOOL VqFtpConnection::Login(CString& error) {
  // The new session is stored before it is opened and dropped again on failure, so a non-null
  // m_session means logged in for the commands that test it.
  m_session.reset(new VqFtpListClient::Session);
  if (m_client.Open(m_server, CString(), *m_session, error)) return TRUE;
  m_session.reset();
  return FALSE;
}

// Sends QUIT only while a session exists. An explicit Close followed by the destructor therefore
// says goodbye once.
void VqFtpConnection::Close() {
  if (m_session) m_session->c.Command("QUIT", m_session->text);
  m_session.reset();
}

// Records a reason where AfxGetLastException finds it; VqFtpBrowser::ServerWords takes its text
// from m_strResponse. The FALSE result lets callers fail in one return statement.
BOOL VqFtpConnection::Fail(const CString& why) const {
  auto* e = new CInternetException(ERROR_INTERNET_EXTENDED_ERROR);
  e->m_dwContext = m_dwContext;
  e->m_strResponse = why;
  AfxRecordException(e);
  ::SetLastError(ERROR_INTERNET_EXTENDED_ERROR);
  return FALSE;
}

// Common path of the commands that take one name. The name is checked and encoded before anything
// is sent, and each 2xx reply counts as success, so both 250 for CWD and 257 for MKD pass.
BOOL VqFtpConnection::PathCommand(const char* verb, LPCWSTR path) const {
  if (!m_session) return Fail(L"The connection is closed.");
  const CString name = path ? path : L"";
  std::string bytes;
  CString error;
  if (name.FindOneOf(L"\r\n") >= 0) return Fail(L"The name holds a line break.");
  if (!m_client.Name(name, bytes, error)) return Fail(error);
  const int code = m_session->c.Command(std::string(verb) + " " + bytes, m_session->text);
  if (code >= 200 && code < 300) return TRUE;
  return Fail(code ? Words(m_session->text, CodePage()) : CString(L"The server did not answer."));
}

BOOL VqFtpConnection::SetCurrentDirectory(LPCWSTR directory) { return PathCommand("CWD", directory); }
BOOL VqFtpConnection::CreateDirectory(LPCWSTR directory) { return PathCommand("MKD", directory); }
BOOL VqFtpConnection::RemoveDirectory(LPCWSTR directory) { return PathCommand("RMD", directory); }
BOOL VqFtpConnection::Remove(LPCWSTR fileName) { return PathCommand("DELE", fileName); }

BOOL VqFtpConnection::Rename(LPCWSTR existingName, LPCWSTR newName) {
  if (!m_session) return Fail(L"The connection is closed.");
  const CString from = existingName ? existingName : L"", to = newName ? newName : L"";
  std::string fromBytes, toBytes;
  CString error;
  if ((from + to).FindOneOf(L"\r\n") >= 0) return Fail(L"The name holds a line break.");
  // Both names are encoded before RNFR, so a new name that cannot be written does not leave a
  // rename half begun on the server.
  if (!m_client.Name(from, fromBytes, error) || !m_client.Name(to, toBytes, error)) return Fail(error);
  int code = m_session->c.Command("RNFR " + fromBytes, m_session->text);
  // 350 means the server has noted the old name and expects RNTO as the very next command.
  if (code == 350) code = m_session->c.Command("RNTO " + toBytes, m_session->text);
  if (code >= 200 && code < 300) return TRUE;
  return Fail(code ? Words(m_session->text, CodePage()) : CString(L"The server did not answer."));
}

BOOL VqFtpConnection::GetCurrentDirectory(CString& directory) const {
  directory.Empty();
  if (!m_session) return Fail(L"The connection is closed.");
  const int code = m_session->c.Command("PWD", m_session->text);
  if (code != 257) return Fail(code ? Words(m_session->text, CodePage()) : CString(L"The server did not answer."));
  // 257 "/the ""quoted"" folder" is the current folder.
  const CString reply = Words(m_session->text, CodePage());
  const int open = reply.Find(L'"'), close = reply.ReverseFind(L'"');
  if (open < 0 || close <= open) return Fail(reply);
  directory = reply.Mid(open + 1, close - open - 1);
  directory.Replace(L"\"\"", L"\"");
  return TRUE;
}

BOOL VqFtpConnection::PutFile(LPCWSTR localFile, LPCWSTR remoteFile, DWORD flags, DWORD_PTR) {
  if (!m_session) return Fail(L"The connection is closed.");
  const CString remote = remoteFile ? remoteFile : L"";
  std::string name;
  CString error;
  if (remote.FindOneOf(L"\r\n") >= 0) return Fail(L"The name holds a line break.");
  if (!m_client.Name(remote, name, error)) return Fail(error);
  // Opened before any command is sent, so a missing local file does not create or empty the remote
  // one.
  HANDLE file = ::CreateFileW(localFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(L"The file " + CString(localFile) + L" cannot be read.");
  VqFtpListClient::Session& s = *m_session;
  // Binary unless ASCII alone is asked for; with both flags set, binary wins. ASCII type would let
  // line ends be converted.
  s.c.Command((flags & FTP_TRANSFER_TYPE_ASCII) && !(flags & FTP_TRANSFER_TYPE_BINARY) ? "TYPE A" : "TYPE I", s.text);
  Socket data;
  int code = 0;
  BOOL sent = OpenData(s, data, m_client.m_timeoutMs, error);
  if (sent) {
    code = s.c.Command("STOR " + name, s.text);
    sent = code == 150 || code == 125;
    if (!sent) error = code ? Words(s.text, CodePage()) : CString(L"The server did not answer.");
  }
  std::string chunk(64 * 1024, '\0');
  // An empty file ends the loop in the first pass with sent still TRUE, and closing the data
  // connection then stores an empty file.
  for (DWORD read = 0; sent;) {
    if (!::ReadFile(file, &chunk[0], (DWORD)chunk.size(), &read, nullptr)) {
      sent = FALSE;
      error = L"The file " + CString(localFile) + L" cannot be read.";
      break;
    }
    if (!read) break;
    if (!data.Send(chunk.substr(0, read))) {
      sent = FALSE;
      error = L"The transfer broke off.";
    }
  }
  ::CloseHandle(file);
  // Worked out before data.Close(), which resets the handle. It tells whether STOR was accepted
  // and the server therefore still owes a second reply.
  const BOOL opened = data.Handle() != INVALID_SOCKET && (code == 150 || code == 125);
  // Closing marks the end of the file for the server, so it has to come before waiting for the
  // final reply.
  data.Close();
  if (opened) {
    // Read even after a broken transfer, or the next command would take this reply for its own.
    // The earlier error text is then kept, since the code is judged only while sent holds.
    code = s.c.Reply(s.text);
    if (sent && code != 226 && code != 250) {
      sent = FALSE;
      error = code ? Words(s.text, CodePage()) : CString(L"The server did not answer.");
    }
  }
  return sent ? TRUE : Fail(error);
}

// Lists over the logged-in session instead of a new one, so a relative name is taken from the
// current folder set by SetCurrentDirectory.
BOOL VqFtpConnection::ListEntries(LPCWSTR name, std::vector<WIN32_FIND_DATAW>& entries) {
  entries.clear();
  if (!m_session) return Fail(L"The connection is closed.");
  CString path = name ? name : L"";
  // "*" stands for everything in the current folder, which is LIST without an argument.
  if (path == L"*") path.Empty();
  std::string bytes;
  CString error;
  if (path.FindOneOf(L"\r\n") >= 0) return Fail(L"The name holds a line break.");
  if (!m_client.Name(path, bytes, error)) return Fail(error);
  VqFtpListClient::Session& s = *m_session;
  s.c.Command("TYPE A", s.text);
  Socket data;
  if (!OpenData(s, data, m_client.m_timeoutMs, error)) return Fail(error);
  int code = s.c.Command(path.IsEmpty() ? std::string("LIST") : "LIST " + bytes, s.text);
  // Counts as success with no entries, so callers must look at entries and not only at the result.
  if (code == 450 || code == 550) return TRUE;  // nothing of that name
  if (code != 150 && code != 125) return Fail(code ? Words(s.text, CodePage()) : CString(L"The server did not answer."));
  std::string reply;
  char buffer[4096];
  for (int n; (n = data.Receive(buffer, sizeof buffer)) != 0;) {
    if (n < 0) return Fail(L"The listing broke off.");
    reply.append(buffer, n);
  }
  data.Close();
  code = s.c.Reply(s.text);
  if (code != 226 && code != 250) return Fail(code ? Words(s.text, CodePage()) : CString(L"The server did not answer."));
  std::vector<Qz_FtpListRecord> records;
  // The parser gets the part up to the last slash: "/www/a.txt" gives "/www/", and a name without
  // a slash gives "/".
  const int slash = path.ReverseFind(L'/');
  ParseListing(reply.data(), reply.size(), slash >= 0 ? path.Left(slash + 1) : CString(L"/"), records, CodePage());
  for (const Qz_FtpListRecord& r : records) {
    WIN32_FIND_DATAW entry = {};
    entry.dwFileAttributes = r.directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    // The 64-bit size is split into halves: 5368709120 bytes become high 1 and low 1073741824.
    entry.nFileSizeHigh = (DWORD)((ULONGLONG)r.size >> 32);
    entry.nFileSizeLow = (DWORD)r.size;
    entry.ftLastWriteTime = FileTimeOf(r.modified);
    // Copies at most MAX_PATH - 1 characters and always terminates; longer names are cut.
    lstrcpynW(entry.cFileName, r.name, MAX_PATH);
    entries.push_back(entry);
  }
  return TRUE;
}

// The passive flag has no name and no effect, as every data connection here is passive. The caller
// owns the returned connection; VqFtpBrowser::Close deletes it. On nullptr the reason is in the
// recorded exception.
CFtpConnection* VqFtpSession::GetFtpConnection(LPCWSTR server, LPCWSTR userName, LPCWSTR password, INTERNET_PORT port,
                                               BOOL) {
  VqFtpServer s;
  s.host = server ? server : L"";
  s.port = port ? port : INTERNET_DEFAULT_FTP_PORT;
  // A null or empty login means anonymous access.
  s.login = userName && *userName ? userName : L"anonymous";
  s.password = password ? password : L"";
  std::unique_ptr<VqFtpConnection> connection(new VqFtpConnection(this, s, m_dwContext, m_timeoutMs, m_fallback));
  CString error;
  // The host is tested first, so an empty one fails without a login attempt and is reported as an
  // invalid URL. After a failed login the unique_ptr frees the connection.
  if (s.host.IsEmpty() || !connection->Login(error)) {
    auto* e = new CInternetException(s.host.IsEmpty() ? ERROR_INTERNET_INVALID_URL : ERROR_INTERNET_CANNOT_CONNECT);
    e->m_dwContext = m_dwContext;
    e->m_strResponse = error;
    AfxRecordException(e);
    return nullptr;
  }
  return connection.release();
}
