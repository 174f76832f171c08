// The test programs' side of the business-service test server: its port and
// its record of the last request.
#pragma once

#include <windows.h>

#include <string>

namespace bizsvc {

inline int ReadPort(const std::wstring& file) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  char text[32] = {};
  DWORD n = 0;
  ReadFile(h, text, sizeof(text) - 1, &n, nullptr);
  CloseHandle(h);
  return atoi(text);
}

// The loopback port of the server that the test fixture started (0 when none).
inline int Port() { return ReadPort(QZ_BIZSVC_PORT_FILE); }

// The port of its TLS face with a self-signed certificate (0 when none).
inline int TlsPort() {
  std::wstring file = QZ_BIZSVC_PORT_FILE;
  file.replace(file.rfind(L"http.port"), 9, L"https.port");
  return ReadPort(file);
}

// The port of its TCP face in the communication library's framing (0 when none).
inline int TcpPort() {
  std::wstring file = QZ_BIZSVC_PORT_FILE;
  file.replace(file.rfind(L"http.port"), 9, L"tcp.port");
  return ReadPort(file);
}

// The port of its UDP face, one datagram a message (0 when none).
inline int UdpPort() {
  std::wstring file = QZ_BIZSVC_PORT_FILE;
  file.replace(file.rfind(L"http.port"), 9, L"udp.port");
  return ReadPort(file);
}

inline std::wstring Base(const wchar_t* path = L"/") {
  return L"http://127.0.0.1:" + std::to_wstring(Port()) + path;
}

}  // namespace bizsvc
