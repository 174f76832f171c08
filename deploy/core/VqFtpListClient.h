// The LIST reply of one folder, fetched over an FTP control connection of
// its own in passive mode. The system's FTP command call does not hand out
// the data of a command everywhere, so the raw reply the listing parser
// reads comes from here; every wait has a time-out.
#pragma once
#include <mfclayer.h>

#include <string>

struct VqFtpServer {
  CString host;
  int port = 21;
  CString login;
  CString password;  // in memory only; never written to a message
};

class VqFtpListClient {
 public:
  explicit VqFtpListClient(DWORD timeoutMs = 15000) : m_timeoutMs(timeoutMs) {}
  // The bytes the server sends for "LIST folder" (empty folder: the login
  // folder). FALSE with the reason in error (never the password); a folder
  // holding a line break is refused before anything is sent.
  BOOL List(const VqFtpServer& server, const CString& folder, std::string& reply, CString& error);
  // Whether the last failure was a time-out.
  BOOL TimedOut() const { return m_timedOut; }

 private:
  DWORD m_timeoutMs;
  BOOL m_timedOut = FALSE;
};
