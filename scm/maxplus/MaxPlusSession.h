// The MaxPlus session: one TCP connection to the content server, the log-in,
// the request/reply steps, the file transfers in both directions and the
// server settings in the registry ("Maxplus\Setting" under
// HKEY_CURRENT_USER).
//
// Replies are read up to their end (the empty line that closes them, or the
// data length that a content's header states), however the server's bytes
// are cut into pieces on the way; a server that sends nothing for
// ReplyTimeoutMs ends the wait with an error in LastError. No routine shows
// a message; a log-in without a login id asks PromptLogin, which the plug-in
// answers with its login dialog.
#pragma once
#include <mfclayer/collections.h>
#include <mfclayer/cstring.h>

#include <string>

inline constexpr wchar_t kMaxPlusSettingKey[] = L"Maxplus\\Setting";
inline constexpr int kMaxPlusDefaultPort = 9200;
inline constexpr int kMaxPlusPieceBytes = 1024;         // requests, reply pieces and upload pieces
inline constexpr DWORD kMaxPlusReplyTimeoutMs = 10000;  // the longest silence of the server
inline constexpr DWORD kMaxPlusPauseMs = 1000;          // before every exchange's reply
inline constexpr int kMaxPlusSettingChars = 255;        // a longer setting reads as empty

class CMaxPlusSession {
 public:
  CMaxPlusSession();
  // Closes the connection, without an end-of-session request.
  virtual ~CMaxPlusSession();
  CMaxPlusSession(const CMaxPlusSession&) = delete;
  CMaxPlusSession& operator=(const CMaxPlusSession&) = delete;

  // Opens a connection (an empty host is Host, port -1 is Port); one that
  // is open is closed first. 1 connected, -1 failed.
  int MaxPlusConnect(LPCWSTR host, int port);
  // Sends the request, connecting and (with mayLogIn) logging in first when
  // needed. 1 sent; 0 the text was refused (empty, longer than 1024 bytes in
  // the ANSI code page) or the send failed; -1 the log-in failed or was cancelled.
  int MaxPlusSend(LPCWSTR text, int mayLogIn);
  // Reads one reply, up to the empty line that ends it. 1 read; -1 the wait
  // ran out, the receive failed or the server closed the connection (which
  // is then closed here too; the reply keeps what had arrived).
  int MaxPlusReceive(CString* reply);
  // Send (may log in), the pause, then Receive when the send gave 1: the
  // send's result when it is not 1, else the receive's.
  int MaxPlusExchange(LPCWSTR request, CString* reply);
  // 1 accepted (LoggedIn set, the user's sites added to UserSites); 0
  // refused, failed, or the login dialog cancelled.
  int MaxPlusLogin(LPCWSTR loginId, LPCWSTR password);
  // Ends the session on an open connection and closes it.
  void MaxPlusEndSession();
  // Sends the file after an accepted check-in or insert request: its header,
  // its bytes in pieces of at most 1024 bytes, then "RESULT : 1". 1 when the
  // server took it; 0 when the file cannot be read, a piece cannot be sent
  // or the server's answer is missing or an error.
  int MaxPlusUploadFile(LPCWSTR path);
  // Fetches the content into the file at path (folders made as needed; the
  // file is replaced only when the whole content has arrived). direct 0:
  // the content's header is answered with "RESULT : 1" before the data
  // comes. 1 done, 0 failed.
  int MaxPlusDownloadContent(LPCWSTR contentId, LPCWSTR path, int direct);

  // SiteList from the server; FALSE when the exchange failed.
  BOOL FetchSiteList();
  // The site's name from SiteList (fetched first when empty).
  CString LookupSiteName(LPCWSTR siteId);
  // LockedList from the server's locked list of SiteId; kept as it was
  // when the exchange fails.
  void RefreshLockedList();

  // The settings, with the working folder that they also hold. Read: 1, or
  // 0 when the key cannot be opened (the fields then keep their values).
  // Write: 1, or 0 when the key can neither be opened nor created.
  int ReadSettings(CString* workingFolder);
  int WriteSettings(LPCWSTR workingFolder);

  BOOL IsConnected() const { return Socket != kNoSocket; }
  void CloseConnection();

  static constexpr UINT_PTR kNoSocket = ~(UINT_PTR)0;

  UINT_PTR Socket = kNoSocket;  // the connection
  int LoggedIn = 0;             // 1 after a log-in accepted on this connection
  CString Host;
  int Port = kMaxPlusDefaultPort;
  CString LoginId;
  CString LoginPassword;
  CString SiteId;
  CString SiteName;
  CStringArray SiteList;    // "id:name" of every site of the server
  CStringArray UserSites;   // "id:name" of the sites of the users logged in
  CStringArray LockedList;  // "server path[login/user name]" of every checked-out content
  CString LastError;        // why the last failing routine failed

  CString SettingsKey = kMaxPlusSettingKey;
  DWORD ReplyTimeoutMs = kMaxPlusReplyTimeoutMs;
  DWORD PauseMs = kMaxPlusPauseMs;

 protected:
  // The login dialog: TRUE when it closed with OK (LoginId and
  // LoginPassword then hold what its test logged in with).
  virtual BOOL PromptLogin() { return FALSE; }
  // One send call with the bytes; the count sent, or -1.
  virtual int SendPiece(const char* bytes, int length);

 private:
  BOOL StartSockets();
  // Waits for bytes and appends what arrives to m_pending: 1, or -1 (the
  // connection closed here, LastError set).
  int ReceiveMore();
  // The bytes up to and including the next empty line.
  int ReceiveToEmptyLine(std::string* bytes);
  // Writes length bytes of the stream into the file (temporary first).
  int ReceiveData(LPCWSTR path, long long length);
  int ReceiveContent(LPCWSTR path, long long knownLength);
  int SendBytes(const char* bytes, int length);
  CString ServerText() const;
  void Fail(LPCWSTR text);

  std::string m_pending;  // bytes received and not yet read
  CString m_connectedTo;  // "host:port" of the connection
  BOOL m_socketsStarted = FALSE;
};
