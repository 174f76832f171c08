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
  // One command on a path ("MKD", "RMD", "DELE", "CWD") on a connection of
  // its own; FALSE with the server's reply in error.
  BOOL Command(const VqFtpServer& server, const char* verb, const CString& path, CString& error);
  BOOL Rename(const VqFtpServer& server, const CString& from, const CString& to, CString& error);
  // Whether the last failure was a time-out.
  BOOL TimedOut() const { return m_timedOut; }
  // The code page of names when the server does not take UTF-8 (the
  // project's; the system's ANSI code page until one is set).
  void SetFallbackCodePage(UINT codePage) { m_fallback = codePage ? codePage : CP_ACP; }
  // The code page of names in both directions on the last connection: UTF-8
  // when the server offers it (FEAT) or grants it (OPTS UTF8 ON), else the
  // fallback.
  UINT CodePage() const { return m_codePage; }

 private:
  struct Session;
  // Connects, logs in and agrees on the encoding of names; names are
  // checked for line breaks first.
  BOOL Open(const VqFtpServer& server, const CString& names, Session& s, CString& error);
  // A path in the agreed encoding.
  BOOL Name(const CString& path, std::string& bytes, CString& error) const;

  DWORD m_timeoutMs;
  BOOL m_timedOut = FALSE;
  UINT m_fallback = CP_ACP;
  UINT m_codePage = CP_ACP;
};
