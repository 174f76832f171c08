// FTP over the system's internet functions (WinINet): a session, its FTP
// connections and directory listings. Nothing throws: a failing call
// records a CInternetException (AfxGetLastException) and answers failure,
// with the system's last error kept for GetLastError.
#pragma once
#include "object.h"
#include "cstring.h"
#include "exceptions.h"
#include <wininet.h>

#include <vector>

class CFtpConnection;
class CFtpFileFind;

class AFX_API CInternetSession : public CObject {
  DECLARE_DYNAMIC(CInternetSession)
 public:
  // agent: the name the session gives itself (null: the application's name).
  explicit CInternetSession(LPCWSTR agent = nullptr, DWORD_PTR context = 1,
                            DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG, LPCWSTR proxyName = nullptr,
                            LPCWSTR proxyBypass = nullptr, DWORD flags = 0);
  ~CInternetSession() override;
  CInternetSession(const CInternetSession&) = delete;
  CInternetSession& operator=(const CInternetSession&) = delete;

  // Logs in to an FTP server. Answers a new connection, which the caller
  // deletes, or null with a CInternetException recorded (a refused login,
  // a server that cannot be reached).
  virtual CFtpConnection* GetFtpConnection(LPCWSTR server, LPCWSTR userName = nullptr, LPCWSTR password = nullptr,
                                   INTERNET_PORT port = INTERNET_DEFAULT_FTP_PORT, BOOL passive = FALSE);
  // Session options (time-outs and the like), as the system offers them.
  BOOL SetOption(DWORD option, DWORD value);
  BOOL QueryOption(DWORD option, DWORD& value) const;
  virtual void Close();

  operator HINTERNET() const { return m_hSession; }
  DWORD_PTR GetContext() const { return m_dwContext; }

 protected:
  HINTERNET m_hSession = nullptr;
  DWORD_PTR m_dwContext;
};

class AFX_API CFtpConnection : public CObject {
  DECLARE_DYNAMIC(CFtpConnection)
 public:
  // Takes over a connected handle (GetFtpConnection makes these).
  CFtpConnection(CInternetSession* session, HINTERNET connected, LPCWSTR server, DWORD_PTR context);
  ~CFtpConnection() override;
  CFtpConnection(const CFtpConnection&) = delete;
  CFtpConnection& operator=(const CFtpConnection&) = delete;

  // A connection of a session that speaks to the server itself (no system
  // handle) overrides these.
  virtual BOOL SetCurrentDirectory(LPCWSTR directory);
  virtual BOOL GetCurrentDirectory(CString& directory) const;
  virtual BOOL CreateDirectory(LPCWSTR directory);
  virtual BOOL RemoveDirectory(LPCWSTR directory);
  virtual BOOL Remove(LPCWSTR fileName);
  virtual BOOL Rename(LPCWSTR existingName, LPCWSTR newName);
  // Uploads the local file; flags FTP_TRANSFER_TYPE_BINARY or _ASCII.
  virtual BOOL PutFile(LPCWSTR localFile, LPCWSTR remoteFile, DWORD flags = FTP_TRANSFER_TYPE_BINARY,
                       DWORD_PTR context = 1);
  // Ends the listing in progress, then the connection.
  virtual void Close();

  // The connection's handle, for the system's own FTP calls.
  operator HINTERNET() const { return m_hConnection; }
  CString GetServerName() const { return m_strServer; }
  CInternetSession* GetSession() const { return m_pSession; }
  DWORD_PTR GetContext() const { return m_dwContext; }

 protected:
  // Records the failure of the call just made; answers FALSE.
  BOOL Failed() const;
  // The entries of a listing of name for a connection without a system
  // handle (CFtpFileFind asks it); this one has none to give and fails.
  virtual BOOL ListEntries(LPCWSTR name, std::vector<WIN32_FIND_DATAW>& entries);

  CInternetSession* m_pSession;
  HINTERNET m_hConnection;
  CString m_strServer;
  DWORD_PTR m_dwContext;
  CFtpFileFind* m_pActiveFind = nullptr;  // the listing that holds the connection

  friend class CFtpFileFind;
};

// The entries of a folder of the server, one at a time:
//   BOOL more = find.FindFile(L"*");
//   while (more) { more = find.FindNextFile(); ... find.GetFileName() ... }
class AFX_API CFtpFileFind : public CObject {
  DECLARE_DYNAMIC(CFtpFileFind)
 public:
  explicit CFtpFileFind(CFtpConnection* connection, DWORD_PTR context = 1);
  ~CFtpFileFind() override;
  CFtpFileFind(const CFtpFileFind&) = delete;
  CFtpFileFind& operator=(const CFtpFileFind&) = delete;

  // Starts a listing (null name: every entry). The connection has one
  // listing at a time: another one in progress on it ends. FALSE when
  // nothing matches or the listing failed (the latter recorded).
  BOOL FindFile(LPCWSTR name = nullptr, DWORD flags = INTERNET_FLAG_RELOAD);
  // Moves to the next entry; FALSE when that entry is the last one.
  BOOL FindNextFile();
  // The current entry (after FindNextFile).
  CString GetFileName() const;
  BOOL IsDirectory() const;
  // "." or "..".
  BOOL IsDots() const;
  void Close();

 protected:
  CFtpConnection* m_pConnection;
  DWORD_PTR m_dwContext;
  HINTERNET m_hFind = nullptr;
  WIN32_FIND_DATAW m_current{};
  WIN32_FIND_DATAW m_next{};
  BOOL m_bHasCurrent = FALSE;
  BOOL m_bHasNext = FALSE;
  std::vector<WIN32_FIND_DATAW> m_listed;  // of a connection without a handle
  size_t m_nextListed = 0;

  friend class CFtpConnection;
};
