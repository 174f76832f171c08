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
    return ::connect(m_s, address, length) == 0;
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

// A name in the code page of the connection; FALSE when it holds a
// character the code page does not have (it would reach another name).
BOOL Encode(const CString& text, UINT codePage, std::string& bytes) {
  if (codePage == CP_UTF8) return bytes = Utf8(text), TRUE;
  BOOL lost = FALSE;
  int n = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text, text.GetLength(), nullptr, 0, nullptr, &lost);
  bytes.assign(n > 0 ? n : 0, '\0');
  if (n > 0)
    ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text, text.GetLength(), &bytes[0], n, nullptr, &lost);
  return !lost && (n > 0 || text.IsEmpty());
}

// A server's reply as text: UTF-8 when it reads as such, else the code page.
CString Words(const std::string& reply, UINT codePage = CP_UTF8) {
  CString s;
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

// The control connection of one piece of work: connected, greeted, logged
// in, with the encoding of names agreed.
struct VqFtpListClient::Session {
  WinsockUse winsock;
  sockaddr_in address = {};
  Socket control;
  Control c{control};
  std::string text;
};

BOOL VqFtpListClient::Open(const VqFtpServer& server, const CString& names, Session& s, CString& error) {
  m_timedOut = FALSE;
  if (names.FindOneOf(L"\r\n") >= 0 || server.login.FindOneOf(L"\r\n") >= 0 ||
      server.password.FindOneOf(L"\r\n") >= 0) {
    error = L"The folder or the login holds a line break.";
    return FALSE;
  }
  addrinfo hints = {}, *found = nullptr;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_family = AF_INET;
  CStringA port;
  port.Format("%d", server.port > 0 ? server.port : 21);
  if (!s.winsock.ok || ::getaddrinfo(Utf8(server.host).c_str(), port, &hints, &found) != 0 || !found) {
    error = L"The server " + server.host + L" cannot be found.";
    return FALSE;
  }
  s.address = *(sockaddr_in*)found->ai_addr;
  ::freeaddrinfo(found);
  if (!s.control.Connect((sockaddr*)&s.address, sizeof s.address, m_timeoutMs)) {
    m_timedOut = ::WSAGetLastError() == WSAETIMEDOUT;
    error = L"The server " + server.host + L" cannot be reached.";
    return FALSE;
  }
  std::string& text = s.text;
  int code = s.c.Reply(text);
  if (code != 220) return error = L"The server did not greet: " + Words(text), m_timedOut = code == 0, FALSE;
  code = s.c.Command("USER " + Utf8(server.login), text);
  if (code == 331) code = s.c.Command("PASS " + Utf8(server.password), text);
  if (code != 230) return error = L"The login was refused: " + Words(text), m_timedOut = code == 0, FALSE;
  // Names in one encoding both ways: UTF-8 when the server offers or grants
  // it, else the project's code page.
  m_codePage = m_fallback;
  const BOOL offered = s.c.Command("FEAT", text) == 211 && OffersUtf8(text);
  const int granted = s.c.Command("OPTS UTF8 ON", text);
  if (offered || (granted >= 200 && granted < 300)) m_codePage = CP_UTF8;
  return TRUE;
}

BOOL VqFtpListClient::Name(const CString& path, std::string& bytes, CString& error) const {
  if (Encode(path, m_codePage, bytes)) return TRUE;
  error = L"The name " + path + L" cannot be written in the server's encoding.";
  return FALSE;
}

BOOL VqFtpListClient::Command(const VqFtpServer& server, const char* verb, const CString& path, CString& error) {
  Session s;
  std::string name;
  if (!Open(server, path, s, error) || !Name(path, name, error)) return FALSE;
  const int code = s.c.Command(std::string(verb) + " " + name, s.text);
  const CString reply = Words(s.text, m_codePage);
  s.c.Command("QUIT", s.text);
  if (code >= 200 && code < 300) return TRUE;
  m_timedOut = code == 0;
  error = CString(verb) + L" " + path + L": " + (code ? reply : CString(L"the server did not answer."));
  return FALSE;
}

BOOL VqFtpListClient::Rename(const VqFtpServer& server, const CString& from, const CString& to, CString& error) {
  Session s;
  std::string fromName, toName;
  if (!Open(server, from + to, s, error) || !Name(from, fromName, error) || !Name(to, toName, error)) return FALSE;
  int code = s.c.Command("RNFR " + fromName, s.text);
  if (code == 350) code = s.c.Command("RNTO " + toName, s.text);
  const CString reply = Words(s.text, m_codePage);
  s.c.Command("QUIT", s.text);
  if (code >= 200 && code < 300) return TRUE;
  m_timedOut = code == 0;
  error = L"RNFR " + from + L" / RNTO " + to + L": " + (code ? reply : CString(L"the server did not answer."));
  return FALSE;
}

BOOL VqFtpListClient::List(const VqFtpServer& server, const CString& folder, std::string& reply, CString& error) {
  reply.clear();
  Session session;
  std::string folderBytes;
  if (!Open(server, folder, session, error) || !Name(folder, folderBytes, error)) return FALSE;
  Control& c = session.c;
  std::string& text = session.text;
  const sockaddr_in& address = session.address;
  int code = 0;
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
  code = c.Command(folder.IsEmpty() ? std::string("LIST") : "LIST " + folderBytes, text);
  if (code != 150 && code != 125) {
    m_timedOut = code == 0;
    error = L"The server refused the listing of " + folder + L": " + Words(text, m_codePage);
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
    error = L"The listing of " + folder + L" did not end well: " + Words(text, m_codePage);
    reply.clear();
    return FALSE;
  }
  return TRUE;
}
