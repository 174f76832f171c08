// LIST over a passive data connection of its own.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "VqFtpListClient.h"

namespace {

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
    if (::connect(m_s, address, length) != 0 && ::WSAGetLastError() != WSAEWOULDBLOCK) return FALSE;
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(m_s, &writable);
    FD_SET(m_s, &failed);
    timeval wait = {(long)(timeoutMs / 1000), (long)(timeoutMs % 1000) * 1000};
    const int ready = ::select(0, nullptr, &writable, &failed, &wait);
    if (ready == 0) {
      ::WSASetLastError(WSAETIMEDOUT);
      return FALSE;
    }
    int error = 0, size = sizeof error;
    if (ready < 0 || !FD_ISSET(m_s, &writable) ||
        ::getsockopt(m_s, SOL_SOCKET, SO_ERROR, (char*)&error, &size) != 0 || error != 0) {
      ::WSASetLastError(error ? error : WSAECONNREFUSED);
      return FALSE;
    }
    u_long blocking = 0;
    return ::ioctlsocket(m_s, FIONBIO, &blocking) == 0;
  }
  BOOL Send(const std::string& text) {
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
      if (line.size() >= 4 && isdigit((unsigned char)line[0]) && isdigit((unsigned char)line[1]) &&
          isdigit((unsigned char)line[2])) {
        int c = atoi(line.substr(0, 3).c_str());
        if (!code) code = c;
        if (line[3] == ' ' && c == code) return code;
      } else if (line.size() == 3 && !code) {
        return atoi(line.c_str());
      }
    }
  }
  int Command(const std::string& command, std::string& text) {
    if (!m_s.Send(command + "\r\n")) return 0;
    return Reply(text);
  }

 private:
  BOOL NextLine(std::string& line) {
    for (;;) {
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
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  if (n) ::WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), &s[0], n, nullptr, nullptr);
  return s;
}

CString Words(const std::string& reply) {
  CString s(reply.c_str());
  s.Trim();
  return s;
}

// The port of a "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)" reply.
int PassivePort(const std::string& reply) {
  size_t open = reply.find('(');
  if (open == std::string::npos) return 0;
  int n[6];
  if (sscanf(reply.c_str() + open + 1, "%d,%d,%d,%d,%d,%d", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]) != 6) return 0;
  return n[4] * 256 + n[5];
}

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

BOOL VqFtpListClient::List(const VqFtpServer& server, const CString& folder, std::string& reply, CString& error) {
  reply.clear();
  m_timedOut = FALSE;
  if (folder.FindOneOf(L"\r\n") >= 0 || server.login.FindOneOf(L"\r\n") >= 0 ||
      server.password.FindOneOf(L"\r\n") >= 0) {
    error = L"The folder or the login holds a line break.";
    return FALSE;
  }
  WinsockUse winsock;
  addrinfo hints = {}, *found = nullptr;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_family = AF_INET;
  CStringA port;
  port.Format("%d", server.port > 0 ? server.port : 21);
  if (!winsock.ok || ::getaddrinfo(Utf8(server.host).c_str(), port, &hints, &found) != 0 || !found) {
    error = L"The server " + server.host + L" cannot be found.";
    return FALSE;
  }
  sockaddr_in address = *(sockaddr_in*)found->ai_addr;
  ::freeaddrinfo(found);
  Socket control;
  if (!control.Connect((sockaddr*)&address, sizeof address, m_timeoutMs)) {
    m_timedOut = ::WSAGetLastError() == WSAETIMEDOUT;
    error = L"The server " + server.host + L" cannot be reached.";
    return FALSE;
  }
  Control c(control);
  std::string text;
  int code = c.Reply(text);
  if (code != 220) return error = L"The server did not greet: " + Words(text), m_timedOut = code == 0, FALSE;
  code = c.Command("USER " + Utf8(server.login), text);
  if (code == 331) code = c.Command("PASS " + Utf8(server.password), text);
  if (code != 230) return error = L"The login was refused: " + Words(text), m_timedOut = code == 0, FALSE;
  c.Command("TYPE A", text);
  code = c.Command("PASV", text);
  const int dataPort = code == 227 ? PassivePort(text) : 0;
  if (!dataPort) return error = L"The server gave no passive port: " + Words(text), m_timedOut = code == 0, FALSE;
  // The data connection goes to the server of the control connection only,
  // whatever address the reply names.
  sockaddr_in dataAddress = address;
  dataAddress.sin_port = htons((u_short)dataPort);
  Socket data;
  if (!data.Connect((sockaddr*)&dataAddress, sizeof dataAddress, m_timeoutMs))
    return error = L"The data connection cannot be opened.", FALSE;
  code = c.Command(folder.IsEmpty() ? std::string("LIST") : "LIST " + Utf8(folder), text);
  if (code != 150 && code != 125) {
    m_timedOut = code == 0;
    error = L"The server refused the listing: " + Words(text);
    return FALSE;
  }
  char buffer[4096];
  for (;;) {
    int n = data.Receive(buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      m_timedOut = ::WSAGetLastError() == WSAETIMEDOUT;
      error = L"The listing broke off.";
      return FALSE;
    }
    reply.append(buffer, n);
  }
  data.Close();
  code = c.Reply(text);
  c.Command("QUIT", text);
  if (code != 226 && code != 250) {
    m_timedOut = code == 0;
    error = L"The listing did not end well: " + Words(text);
    reply.clear();
    return FALSE;
  }
  return TRUE;
}
