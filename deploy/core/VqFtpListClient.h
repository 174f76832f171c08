// The LIST reply of one folder, fetched over an FTP control connection of
// its own in passive mode. The system's FTP command call does not hand out
// the data of a command everywhere, so the raw reply the listing parser
// reads comes from here; every wait has a time-out.
#pragma once
#include <mfclayer.h>
#include <mfclayer/inet.h>

#include <memory>
#include <string>
#include <vector>

struct VqFtpServer {
  CString host;
  int port = 21;
  CString login;
  CString password;  // in memory only; never written to a message
};

class VqFtpListClient {
 public:
  struct Session;  // one logged-in control connection
  explicit VqFtpListClient(DWORD timeoutMs = 15000) : m_timeoutMs(timeoutMs) {}
  // The bytes the server sends for "LIST folder" (empty folder: the login
  // folder). FALSE with the reason in error (never the password); a folder
  // holding a line break is refused before anything is sent.
  BOOL List(const VqFtpServer& server, const CString& folder, std::string& reply, CString& error);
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
  friend class VqFtpConnection;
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

// An FTP connection of the tool's own in passive mode, for every user of a
// CFtpConnection (the uploader among them): one control connection whose
// files and folders are named in the encoding agreed with the server, as
// the listing client names them. A failure records a CInternetException
// holding the server's reply.
class VqFtpConnection : public CFtpConnection {
 public:
  VqFtpConnection(CInternetSession* session, const VqFtpServer& server, DWORD_PTR context, DWORD timeoutMs,
                  UINT fallbackCodePage);
  ~VqFtpConnection() override;
  // Connects and logs in; FALSE with the reason (never the password).
  BOOL Login(CString& error);
  UINT CodePage() const { return m_client.CodePage(); }

  BOOL SetCurrentDirectory(LPCWSTR directory) override;
  BOOL GetCurrentDirectory(CString& directory) const override;
  BOOL CreateDirectory(LPCWSTR directory) override;
  BOOL RemoveDirectory(LPCWSTR directory) override;
  BOOL Remove(LPCWSTR fileName) override;
  BOOL Rename(LPCWSTR existingName, LPCWSTR newName) override;
  BOOL PutFile(LPCWSTR localFile, LPCWSTR remoteFile, DWORD flags = FTP_TRANSFER_TYPE_BINARY,
               DWORD_PTR context = 1) override;
  void Close() override;

 protected:
  BOOL ListEntries(LPCWSTR name, std::vector<WIN32_FIND_DATAW>& entries) override;

 private:
  BOOL Fail(const CString& why) const;
  // One command naming a path; TRUE on a reply of the 2xx class.
  BOOL PathCommand(const char* verb, LPCWSTR path) const;

  VqFtpServer m_server;
  mutable VqFtpListClient m_client;
  std::unique_ptr<VqFtpListClient::Session> m_session;
};

// A session whose FTP connections are VqFtpConnection (always passive).
class VqFtpSession : public CInternetSession {
 public:
  explicit VqFtpSession(DWORD timeoutMs = 15000) : m_timeoutMs(timeoutMs) {}
  CFtpConnection* GetFtpConnection(LPCWSTR server, LPCWSTR userName = nullptr, LPCWSTR password = nullptr,
                                   INTERNET_PORT port = INTERNET_DEFAULT_FTP_PORT, BOOL passive = FALSE) override;
  // The code page of names for servers that do not take UTF-8.
  void SetFallbackCodePage(UINT codePage) { m_fallback = codePage ? codePage : CP_ACP; }

 private:
  DWORD m_timeoutMs;
  UINT m_fallback = CP_ACP;
};
