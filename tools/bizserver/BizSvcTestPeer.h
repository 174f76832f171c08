// The test programs' side of the business-service test server: its port and
// its record of the last request.
#pragma once

#include <windows.h>

#include <string>

namespace bizsvc {

// The loopback port of the server that the test fixture started (0 when none).
inline int Port() {
  HANDLE h = CreateFileW(QZ_BIZSVC_PORT_FILE, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  char text[32] = {};
  DWORD n = 0;
  ReadFile(h, text, sizeof(text) - 1, &n, nullptr);
  CloseHandle(h);
  return atoi(text);
}

inline std::wstring Base(const wchar_t* path = L"/") {
  return L"http://127.0.0.1:" + std::to_wstring(Port()) + path;
}

}  // namespace bizsvc
