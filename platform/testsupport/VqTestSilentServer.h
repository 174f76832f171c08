// A port on the loopback that takes connections and never answers: the
// server of a test whose peer must wait for an answer that does not come.
#pragma once

#include <winsock2.h>

#include <vector>

namespace vqtest {

class SilentServer {
 public:
  SilentServer() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int n = sizeof a;
    if (m_listener != INVALID_SOCKET && bind(m_listener, (sockaddr*)&a, sizeof a) == 0 && listen(m_listener, 8) == 0 &&
        getsockname(m_listener, (sockaddr*)&a, &n) == 0)
      m_port = ntohs(a.sin_port);
  }
  ~SilentServer() {
    for (SOCKET c : m_taken) closesocket(c);
    if (m_listener != INVALID_SOCKET) closesocket(m_listener);
    WSACleanup();
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  int Port() const { return m_port; }  // 0 when it could not listen
  // Waits at most ms for a connection and takes it (leaving it unanswered).
  bool Take(DWORD ms) {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(m_listener, &ready);
    timeval wait = {(long)(ms / 1000), (long)(ms % 1000) * 1000};
    if (select(0, &ready, nullptr, nullptr, &wait) != 1) return false;
    const SOCKET c = accept(m_listener, nullptr, nullptr);
    if (c == INVALID_SOCKET) return false;
    m_taken.push_back(c);
    return true;
  }
  // Takes the connections that came; how many came so far.
  size_t Connections() {
    while (Take(0)) {
    }
    return m_taken.size();
  }

 private:
  SOCKET m_listener = INVALID_SOCKET;
  int m_port = 0;
  std::vector<SOCKET> m_taken;
};

}  // namespace vqtest
