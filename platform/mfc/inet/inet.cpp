// CInternetSession, CFtpConnection and CFtpFileFind over WinINet.
#include "mfclayer.h"
#include "mfclayer/inet.h"

namespace {

// Records the failure of the WinINet call just made, keeps its error for
// GetLastError and answers FALSE.
BOOL RecordFailure(DWORD_PTR context) {
  // Read first, because recording the error may itself change the thread's last error. It is put
  // back afterwards so the caller still sees the code of the failed call.
  DWORD error = ::GetLastError();
  AfxThrowInternetException(context, error);
  ::SetLastError(error);
  return FALSE;
}

// True for exactly "." and "..". A name such as "..a" fails because its third character is not the
// terminator.
bool IsDotsName(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

}  // namespace

// ---------------------------------------------------------------------------
// Session

IMPLEMENT_DYNAMIC(CInternetSession, CObject)

CInternetSession::CInternetSession(LPCWSTR agent, DWORD_PTR context, DWORD accessType, LPCWSTR proxyName,
                                   LPCWSTR proxyBypass, DWORD flags)
    : m_dwContext(context) {
  CString name = agent ? agent : (AfxGetAppName() ? AfxGetAppName() : L"MfcLayer80U");
  m_hSession = ::InternetOpenW(name, accessType, proxyName, proxyBypass, flags);
  // A constructor has no result, so a failed open shows as a null handle and a recorded error.
  // GetFtpConnection then refuses to connect.
  if (!m_hSession) RecordFailure(context);
}

CInternetSession::~CInternetSession() { Close(); }

void CInternetSession::Close() {
  // Clearing the handle makes a second call harmless, which matters because the destructor calls
  // Close again.
  if (m_hSession) ::InternetCloseHandle(m_hSession);
  m_hSession = nullptr;
}

// Fits only options whose value is a DWORD, since the address and size of one are passed.
BOOL CInternetSession::SetOption(DWORD option, DWORD value) {
  if (::InternetSetOptionW(m_hSession, option, &value, sizeof(value))) return TRUE;
  return RecordFailure(m_dwContext);
}

BOOL CInternetSession::QueryOption(DWORD option, DWORD& value) const {
  DWORD size = sizeof(value);
  if (::InternetQueryOptionW(m_hSession, option, &value, &size)) return TRUE;
  return RecordFailure(m_dwContext);
}

// The caller owns the returned connection and deletes it. Null means failure, with the error
// recorded.
CFtpConnection* CInternetSession::GetFtpConnection(LPCWSTR server, LPCWSTR userName, LPCWSTR password,
                                                   INTERNET_PORT port, BOOL passive) {
  if (!m_hSession || !server || !*server) {
    AfxThrowInternetException(m_dwContext, m_hSession ? ERROR_INTERNET_INVALID_URL : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // For FTP this connects and logs in at once, so a refused login already gives a null handle
  // here.
  HINTERNET connected = ::InternetConnectW(m_hSession, server, port, userName, password, INTERNET_SERVICE_FTP,
                                           passive ? INTERNET_FLAG_PASSIVE : 0, m_dwContext);
  if (!connected) {
    RecordFailure(m_dwContext);
    return nullptr;
  }
  return new CFtpConnection(this, connected, server, m_dwContext);
}

// ---------------------------------------------------------------------------
// FTP connection

IMPLEMENT_DYNAMIC(CFtpConnection, CObject)

CFtpConnection::CFtpConnection(CInternetSession* session, HINTERNET connected, LPCWSTR server, DWORD_PTR context)
    : m_pSession(session), m_hConnection(connected), m_strServer(server), m_dwContext(context) {}

CFtpConnection::~CFtpConnection() { Close(); }

void CFtpConnection::Close() {
  // The listing goes first, while this connection still exists, because its Close writes to
  // m_pActiveFind here. It is left without a handle, so its own destructor later does not touch
  // the connection.
  if (m_pActiveFind) m_pActiveFind->Close();
  if (m_hConnection) ::InternetCloseHandle(m_hConnection);
  m_hConnection = nullptr;
}

// Call it directly after the failing WinINet call, since it reads the thread's last error.
BOOL CFtpConnection::Failed() const { return RecordFailure(m_dwContext); }

BOOL CFtpConnection::SetCurrentDirectory(LPCWSTR directory) {
  return ::FtpSetCurrentDirectoryW(m_hConnection, directory) ? TRUE : Failed();
}

// Retries with a larger buffer until the path fits. If 260 characters are too few and the call
// reports 300, the next round uses 301. On failure the string is left empty.
BOOL CFtpConnection::GetCurrentDirectory(CString& directory) const {
  DWORD length = MAX_PATH;
  for (;;) {
    DWORD size = length;
    LPWSTR buffer = directory.GetBuffer((int)size);
    BOOL ok = ::FtpGetCurrentDirectoryW(m_hConnection, buffer, &size);
    if (ok) {
      directory.ReleaseBuffer();
      return TRUE;
    }
    directory.ReleaseBuffer(0);
    // A reported size that is no larger than the buffer would repeat the same call for ever, so it
    // counts as a failure.
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size <= length) return Failed();
    length = size + 1;
  }
}

BOOL CFtpConnection::CreateDirectory(LPCWSTR directory) {
  return ::FtpCreateDirectoryW(m_hConnection, directory) ? TRUE : Failed();
}

BOOL CFtpConnection::RemoveDirectory(LPCWSTR directory) {
  return ::FtpRemoveDirectoryW(m_hConnection, directory) ? TRUE : Failed();
}

BOOL CFtpConnection::Remove(LPCWSTR fileName) { return ::FtpDeleteFileW(m_hConnection, fileName) ? TRUE : Failed(); }

BOOL CFtpConnection::Rename(LPCWSTR existingName, LPCWSTR newName) {
  return ::FtpRenameFileW(m_hConnection, existingName, newName) ? TRUE : Failed();
}

BOOL CFtpConnection::PutFile(LPCWSTR localFile, LPCWSTR remoteFile, DWORD flags, DWORD_PTR context) {
  return ::FtpPutFileW(m_hConnection, localFile, remoteFile, flags, context) ? TRUE : Failed();
}

// This version has no listing to give. FindFile comes here when the connection has no handle, so a
// closed connection ends in a recorded error.
BOOL CFtpConnection::ListEntries(LPCWSTR, std::vector<WIN32_FIND_DATAW>& entries) {
  entries.clear();
  AfxThrowInternetException(m_dwContext, ERROR_INVALID_HANDLE);
  return FALSE;
}

// ---------------------------------------------------------------------------
// Listings

IMPLEMENT_DYNAMIC(CFtpFileFind, CObject)

CFtpFileFind::CFtpFileFind(CFtpConnection* connection, DWORD_PTR context)
    : m_pConnection(connection), m_dwContext(context) {}

CFtpFileFind::~CFtpFileFind() { Close(); }

void CFtpFileFind::Close() {
  // A listing with a handle is its connection's active one (the connection
  // ends it before it goes).
  if (m_hFind) {
    ::InternetCloseHandle(m_hFind);
    if (m_pConnection->m_pActiveFind == this) m_pConnection->m_pActiveFind = nullptr;
  }
  m_hFind = nullptr;
  // Dropping the current entry too makes GetFileName answer an empty string and FindNextFile
  // answer FALSE until the next successful FindFile.
  m_bHasCurrent = m_bHasNext = FALSE;
  m_listed.clear();
  m_nextListed = 0;
}

// Fetches the first entry into m_next only; it becomes current with the first FindNextFile. A null
// or empty name lists everything.
BOOL CFtpFileFind::FindFile(LPCWSTR name, DWORD flags) {
  Close();
  if (!m_pConnection) {
    AfxThrowInternetException(m_dwContext, ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!m_pConnection->m_hConnection) {
    // A connection that lists by itself hands over the whole listing.
    if (!m_pConnection->ListEntries(name && *name ? name : L"*", m_listed)) return FALSE;
    // Answers as the WinINet path does for no match: FALSE with ERROR_NO_MORE_FILES and nothing
    // recorded.
    if (m_listed.empty()) {
      ::SetLastError(ERROR_NO_MORE_FILES);
      return FALSE;
    }
    m_next = m_listed[0];
    m_nextListed = 1;
    m_bHasNext = TRUE;
    return TRUE;
  }
  // WinINet allows one open find per FTP connection, so an earlier listing is ended before this
  // one starts.
  if (m_pConnection->m_pActiveFind) m_pConnection->m_pActiveFind->Close();
  m_hFind = ::FtpFindFirstFileW(m_pConnection->m_hConnection, name && *name ? name : L"*", &m_next, flags,
                                m_dwContext);
  if (!m_hFind) {
    // An empty folder or no match is no error (some systems answer it
    // without any error code).
    DWORD error = ::GetLastError();
    if (error != ERROR_NO_MORE_FILES && error != NO_ERROR) return RecordFailure(m_dwContext);
    ::SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  // Registered only once the handle exists, so that the connection or a later listing can end this
  // one.
  m_pConnection->m_pActiveFind = this;
  m_bHasNext = TRUE;
  return TRUE;
}

// Reads one entry ahead: the result tells whether another entry follows, not whether the current
// one is valid. With a.js and b.js, the first call gives a.js and TRUE, the second b.js and FALSE.
// Loops must therefore use the entry before testing the result.
BOOL CFtpFileFind::FindNextFile() {
  if (!m_bHasNext) return FALSE;
  m_current = m_next;
  m_bHasCurrent = TRUE;
  // Without a handle the entries come from m_listed, where m_nextListed is the index after m_next.
  // With two entries it goes from 1 to 2, and the following call finds no more.
  if (!m_hFind) {
    m_bHasNext = m_nextListed < m_listed.size();
    if (m_bHasNext) m_next = m_listed[m_nextListed++];
    return m_bHasNext;
  }
  m_bHasNext = ::InternetFindNextFileW(m_hFind, &m_next);
  // An error in mid-listing also answers FALSE; the recorded error tells it from the normal end.
  // The entry just made current stays usable.
  if (!m_bHasNext && ::GetLastError() != ERROR_NO_MORE_FILES) RecordFailure(m_dwContext);
  return m_bHasNext;
}

CString CFtpFileFind::GetFileName() const { return m_bHasCurrent ? CString(m_current.cFileName) : CString(); }

BOOL CFtpFileFind::IsDirectory() const {
  return m_bHasCurrent && (m_current.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

BOOL CFtpFileFind::IsDots() const { return m_bHasCurrent && IsDotsName(m_current.cFileName); }
