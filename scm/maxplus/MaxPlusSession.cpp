// The MaxPlus session: connection, requests and replies, transfers, settings.
#include <winsock2.h>

#include "MaxPlusSession.h"
#include "MaxPlusText.h"
#include "ScmPaths.h"
#include "ScmRegistry.h"

#include <qz/QzFile.h>

#include <algorithm>

namespace {

// The length is passed explicitly, so a zero byte does not cut the text short. Callers convert
// whole replies or lines, so a multi-byte character split between two receives is joined again
// before conversion.
CString FromAnsi(const std::string& bytes) { return CString(bytes.data(), (int)bytes.size()); }

// Splits milliseconds into the two fields that select expects: 1500 becomes 1 second and 500000
// microseconds.
timeval TimeValOf(DWORD ms) {
  timeval tv;
  tv.tv_sec = (long)(ms / 1000);
  tv.tv_usec = (long)(ms % 1000) * 1000;
  return tv;
}

// A string setting; longer than the settings buffer holds reads as empty.
CString ReadSetting(HKEY key, LPCWSTR name) {
  CString value = ReadRegString(key, name);
  return value.GetLength() > kMaxPlusSettingChars ? CString() : value;
}

// Connects s to addr, waiting at most timeoutMs. 0 or the Winsock error.
int ConnectWithin(SOCKET s, const sockaddr_in& addr, DWORD timeoutMs) {
  // A blocking connect would wait for the system's own limit; in non-blocking mode it returns at
  // once and select below applies timeoutMs.
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  int error = 0;
  if (connect(s, (const sockaddr*)&addr, sizeof(addr)) != 0) {
    error = WSAGetLastError();
    // WSAEWOULDBLOCK only means that the attempt is under way. Any other error is final and is
    // returned as it is.
    if (error == WSAEWOULDBLOCK) {
      fd_set writable, failed;
      FD_ZERO(&writable);
      FD_ZERO(&failed);
      FD_SET(s, &writable);
      // Winsock reports a failed connection attempt through the third set, not the writable one,
      // so without it a refusal would look like a timeout.
      FD_SET(s, &failed);
      timeval tv = TimeValOf(timeoutMs);
      int ready = select(0, nullptr, &writable, &failed, &tv);
      if (ready == 0) {
        error = WSAETIMEDOUT;
      } else if (ready < 0) {
        error = WSAGetLastError();
      } else {
        int soError = 0, size = sizeof(soError);
        getsockopt(s, SOL_SOCKET, SO_ERROR, (char*)&soError, &size);
        // SO_ERROR holds the outcome of the attempt. Should the socket be marked as failed while
        // that value is 0, a refusal is returned instead, since 0 would tell the caller it is
        // connected.
        error = FD_ISSET(s, &failed) && !soError ? WSAECONNREFUSED : soError;
      }
    }
  }
  // Blocking mode comes back on success and failure alike: SendBytes counts on a send that waits,
  // limited by the send timeout set in MaxPlusConnect.
  nonBlocking = 0;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  return error;
}

}  // namespace

CMaxPlusSession::CMaxPlusSession() {}

CMaxPlusSession::~CMaxPlusSession() {
  // The socket has to be closed before WSACleanup, which ends the use of Winsock and is due only
  // after a successful start.
  CloseConnection();
  if (m_socketsStarted) WSACleanup();
}

BOOL CMaxPlusSession::StartSockets() {
  // Startup happens once per session object. A failed attempt leaves the flag FALSE, so the next
  // connect tries again.
  if (m_socketsStarted) return TRUE;
  WSADATA data;
  m_socketsStarted = WSAStartup(MAKEWORD(1, 1), &data) == 0;
  return m_socketsStarted;
}

// Can be called with no connection open. The log-in belongs to the connection and goes with it,
// and unread bytes are dropped so that they cannot pass for the first reply on the next one.
// LastError stays, so callers may set it before closing.
void CMaxPlusSession::CloseConnection() {
  if (IsConnected()) closesocket((SOCKET)Socket);
  Socket = kNoSocket;
  LoggedIn = 0;
  m_pending.clear();
}

void CMaxPlusSession::Fail(LPCWSTR text) { LastError = text; }

CString CMaxPlusSession::ServerText() const {
  return m_connectedTo.IsEmpty() ? CString(L"the MaxPlus server") : L"the MaxPlus server " + m_connectedTo;
}

// ---------------------------------------------------------------------------
// Connection, requests and replies

int CMaxPlusSession::MaxPlusConnect(LPCWSTR host, int port) {
  // The old connection is gone even when the new address turns out to be unusable.
  CloseConnection();
  CString target = host && *host ? CString(host) : Host;
  int number = port == -1 ? Port : port;
  CString text;
  if (!StartSockets()) {
    Fail(L"Windows sockets could not be started.");
    return -1;
  }
  if (target.IsEmpty()) {
    Fail(L"No MaxPlus server is set.");
    return -1;
  }
  text.Format(L"%s:%d", (LPCWSTR)target, number);
  // Stored before the checks below, so that their messages can name the address that was tried.
  m_connectedTo = text;
  CStringA ansi(target);
  // The range is tested before the cast to u_short, which would turn 70000 into 4464 and reach a
  // different port.
  if (number < 0 || number > 65535 || ansi.GetLength() > kMaxPlusPieceBytes) {
    Fail(L"The address of " + ServerText() + L" is not valid.");
    return -1;
  }
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_port = htons((u_short)number);
  addr.sin_addr.s_addr = inet_addr(ansi);
  // Text that is not a dotted address gives INADDR_NONE and is looked up as a host name; the first
  // IPv4 address found is used.
  if (addr.sin_addr.s_addr == INADDR_NONE) {
    hostent* found = gethostbyname(ansi);
    if (!found || found->h_addrtype != AF_INET || !found->h_addr_list[0]) {
      Fail(L"The host of " + ServerText() + L" is not known.");
      return -1;
    }
    memcpy(&addr.sin_addr, found->h_addr_list[0], sizeof(addr.sin_addr));
  }
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    Fail(L"No socket could be made for " + ServerText() + L".");
    return -1;
  }
  int error = ConnectWithin(s, addr, ReplyTimeoutMs);
  if (error) {
    closesocket(s);
    text.Format(L"Cannot connect to %s (error %d).", (LPCWSTR)ServerText(), error);
    Fail(text);
    return -1;
  }
  // Only sending needs a socket timeout; receiving waits in select within ReceiveMore.
  DWORD sendTimeout = ReplyTimeoutMs;
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, (const char*)&sendTimeout, sizeof(sendTimeout));
  // Socket is set last, so IsConnected is true only for a completed connection. LoggedIn is still
  // 0 here; the next send with mayLogIn set logs in.
  Socket = (UINT_PTR)s;
  return 1;
}

int CMaxPlusSession::SendPiece(const char* bytes, int length) { return send((SOCKET)Socket, bytes, length, 0); }

int CMaxPlusSession::SendBytes(const char* bytes, int length) {
  if (!IsConnected()) {
    // A failed connect has already said why in LastError, and this general text must not replace
    // that reason.
    if (LastError.IsEmpty()) Fail(L"There is no connection to the MaxPlus server.");
    return 0;
  }
  int sent = 0;
  // One send call may take only part of the bytes: of 1000 it may accept 600, and the next turn
  // offers the remaining 400. On failure the connection is closed, because the server may hold
  // half a request and later bytes would be read as its continuation.
  while (sent < length) {
    int n = SendPiece(bytes + sent, length - sent);
    if (n <= 0) {
      CString text;
      text.Format(L"Sending to %s failed (error %d).", (LPCWSTR)ServerText(), WSAGetLastError());
      Fail(text);
      CloseConnection();
      return 0;
    }
    sent += n;
  }
  return 1;
}

// The result of the connect is not checked here: SendBytes notices the missing connection and
// returns 0 with the connect's message kept. The log-in request itself is sent through this method
// with mayLogIn 0, which stops the two methods from calling each other without end.
int CMaxPlusSession::MaxPlusSend(LPCWSTR text, int mayLogIn) {
  LastError.Empty();
  if (!IsConnected()) MaxPlusConnect(L"", -1);
  if (mayLogIn && !LoggedIn) {
    if (MaxPlusLogin(LoginId, LoginPassword) != 1) return -1;
    LoggedIn = 1;
  }
  // This test comes after the connect and log-in steps, so a refused text can still have opened a
  // connection.
  if (!text || !*text) {
    Fail(L"A value of the request holds a line break; the request was not sent.");
    return 0;
  }
  CStringA bytes(text);
  // The limit counts bytes after conversion, so text with multi-byte characters can be refused at
  // fewer than 1024 characters.
  if (bytes.GetLength() > kMaxPlusPieceBytes) {
    Fail(L"The request is longer than 1024 bytes; it was not sent.");
    return 0;
  }
  return SendBytes(bytes.GetString(), bytes.GetLength());
}

// Adds whatever one recv brings, which may be part of a reply or several at once; the callers cut
// it up. The timeout starts afresh on each call, so it limits the server's silence and not the
// length of a transfer.
int CMaxPlusSession::ReceiveMore() {
  if (!IsConnected()) {
    Fail(L"There is no connection to the MaxPlus server.");
    return -1;
  }
  SOCKET s = (SOCKET)Socket;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(s, &readable);
  timeval tv = TimeValOf(ReplyTimeoutMs);
  int ready = select(0, &readable, nullptr, nullptr, &tv);
  CString text;
  if (ready <= 0) {
    if (ready == 0) {
      // Rounds up to whole seconds for the message: 1500 ms reads as 2 seconds, 10000 ms as 10.
      unsigned seconds = (unsigned)((ReplyTimeoutMs + 999) / 1000);
      text.Format(L"The MaxPlus server %s sent no reply within %u %s.", (LPCWSTR)m_connectedTo, seconds,
                  seconds == 1 ? L"second" : L"seconds");
    } else
      text.Format(L"Waiting for %s failed (error %d).", (LPCWSTR)ServerText(), WSAGetLastError());
    Fail(text);
    CloseConnection();
    return -1;
  }
  char piece[kMaxPlusPieceBytes];
  int n = recv(s, piece, sizeof(piece), 0);
  if (n <= 0) {
    if (n == 0)
      text.Format(L"The MaxPlus server %s closed the connection.", (LPCWSTR)m_connectedTo);
    else
      text.Format(L"Receiving from %s failed (error %d).", (LPCWSTR)ServerText(), WSAGetLastError());
    Fail(text);
    CloseConnection();
    return -1;
  }
  m_pending.append(piece, n);
  return 1;
}

int CMaxPlusSession::ReceiveToEmptyLine(std::string* bytes) {
  for (;;) {
    // Searching the whole buffer each time also finds an empty line whose two newlines came in
    // separate receives. From "RESULT : 1\n\nabc" the first 12 bytes are handed out and "abc"
    // stays for the next read.
    size_t end = m_pending.find("\n\n");
    if (end != std::string::npos) {
      bytes->assign(m_pending, 0, end + 2);
      m_pending.erase(0, end + 2);
      return 1;
    }
    // The copy is needed because a failing ReceiveMore closes the connection, which clears
    // m_pending; without it the partial reply would be lost.
    std::string partial = m_pending;
    if (ReceiveMore() != 1) {
      *bytes = partial;
      return -1;
    }
  }
}

int CMaxPlusSession::MaxPlusReceive(CString* reply) {
  std::string bytes;
  int result = ReceiveToEmptyLine(&bytes);
  if (reply) *reply = FromAnsi(bytes);
  return result;
}

int CMaxPlusSession::MaxPlusExchange(LPCWSTR request, CString* reply) {
  // Emptied first, so that after a failed send the caller does not take an earlier reply for this
  // one.
  if (reply) reply->Empty();
  int sent = MaxPlusSend(request, 1);
  Sleep(PauseMs);
  if (sent != 1) return sent;
  return MaxPlusReceive(reply);
}

int CMaxPlusSession::MaxPlusLogin(LPCWSTR loginId, LPCWSTR password) {
  // The arguments may point into LoginId and LoginPassword, as they do when MaxPlusSend calls, and
  // the login dialog can change those members. Copies keep the values valid.
  CString id = loginId ? loginId : L"";
  CString secret = password ? password : L"";
  if (id.IsEmpty()) {
    if (!PromptLogin()) {
      Fail(L"The log-in was cancelled.");
      return 0;
    }
    // The dialog's test stored what it logged in with.
    id = LoginId;
    secret = LoginPassword;
    if (id.IsEmpty()) {
      Fail(L"No login id is set.");
      return 0;
    }
  }
  if (MaxPlusSend(maxplusreq::Login(id, secret), 0) != 1) return 0;
  CString reply;
  if (MaxPlusReceive(&reply) != 1) return 0;
  CStringArray siteIds;
  // LoggedIn has to be set before the loop below: looking up a site name may fetch the site list
  // through MaxPlusExchange, which would otherwise start another log-in from inside this one.
  LoggedIn = MaxPlusParseLogin(reply, siteIds) ? 1 : 0;
  if (!LoggedIn) {
    Fail(L"The MaxPlus server refused the log-in of " + id + L".");
    return 0;
  }
  for (INT_PTR i = 0; i < siteIds.GetSize(); ++i) {
    CString entry = siteIds[i] + L":" + LookupSiteName(siteIds[i]);
    // UserSites keeps growing over several log-ins, so an entry such as "5:Docs" is added only
    // when the same id and name are not there yet.
    BOOL known = FALSE;
    for (INT_PTR j = 0; j < UserSites.GetSize() && !known; ++j) known = UserSites[j] == entry;
    if (!known) UserSites.Add(entry);
  }
  return 1;
}

void CMaxPlusSession::MaxPlusEndSession() {
  // Without this test MaxPlusSend would open a connection merely to end its session.
  if (!IsConnected()) return;
  // Ending needs no log-in.
  if (MaxPlusSend(maxplusreq::EndSession(), 0) == 1) {
    Sleep(PauseMs);
    CString reply;
    // The answer is read but not judged; the connection closes whatever it says.
    MaxPlusReceive(&reply);
  }
  CloseConnection();
}

// ---------------------------------------------------------------------------
// Lists

BOOL CMaxPlusSession::FetchSiteList() {
  CString reply;
  if (MaxPlusExchange(maxplusreq::SiteList(), &reply) != 1) return FALSE;
  MaxPlusParseSiteList(reply, SiteList);
  return TRUE;
}

CString CMaxPlusSession::LookupSiteName(LPCWSTR siteId) {
  // The fetch passes through MaxPlusExchange, so a lookup can connect, log in and wait. Once
  // SiteList has entries it is used as it stands and not refreshed here.
  if (SiteList.IsEmpty()) FetchSiteList();
  return MaxPlusSiteName(SiteList, siteId);
}

void CMaxPlusSession::RefreshLockedList() {
  CString reply;
  if (MaxPlusExchange(maxplusreq::LockedList(SiteId), &reply) == 1) MaxPlusParseLockedList(reply, LockedList);
}

// ---------------------------------------------------------------------------
// Transfers

int CMaxPlusSession::MaxPlusUploadFile(LPCWSTR path) {
  // The file is read completely before anything is sent, so the size in the header matches the
  // bytes that follow and an unreadable file never starts a transfer.
  std::string data;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  BOOL readable = file != INVALID_HANDLE_VALUE;
  if (readable) {
    char piece[kMaxPlusPieceBytes];
    DWORD got = 0;
    while ((readable = ReadFile(file, piece, sizeof(piece), &got, nullptr)) && got > 0) data.append(piece, got);
    CloseHandle(file);
  }
  // ReadFile succeeding with 0 bytes marks the end of the file and leaves readable TRUE; a failed
  // read leaves it FALSE, so a partly read file is refused too.
  if (!readable) {
    Fail(CString(L"The file ") + path + L" cannot be read.");
    return 0;
  }
  if (MaxPlusSend(maxplusreq::FileHeader(ScmNamePart(path), (long long)data.size()), 1) != 1) return 0;
  // A file of 2500 bytes goes out as 1024, 1024 and 452. An empty file sends no piece, but both
  // answers are still awaited.
  for (size_t at = 0; at < data.size(); at += kMaxPlusPieceBytes) {
    int length = (int)std::min<size_t>(kMaxPlusPieceBytes, data.size() - at);
    if (!SendBytes(data.data() + at, length)) return 0;
  }
  // The server answers the data, then the confirmation.
  CString received, confirmed;
  if (MaxPlusReceive(&received) != 1) return 0;
  if (MaxPlusSend(maxplusreq::kHeaderAccepted, 0) != 1 || MaxPlusReceive(&confirmed) != 1) return 0;
  // Both answers are read before either is judged. Stopping at an error in the first would leave
  // the second in the stream, where the next request would take it for its own reply.
  for (const CString* reply : {&received, &confirmed}) {
    if (reply->Find(kMaxPlusError) >= 0) {
      Fail(L"The MaxPlus server refused the file: " + MaxPlusReplyLine(*reply));
      return 0;
    }
  }
  return 1;
}

// The data goes to a neighbouring ".download" file that takes the place of the target only when
// complete, so a broken transfer leaves the old file intact. A length of 0 needs no receive and
// produces an empty file.
int CMaxPlusSession::ReceiveData(LPCWSTR path, long long length) {
  CString temporary = CString(path) + L".download";
  HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  BOOL writable = file != INVALID_HANDLE_VALUE;
  DWORD writeError = writable ? 0 : GetLastError();
  long long remaining = length;
  int result = 1;
  while (remaining > 0) {
    if (m_pending.empty() && ReceiveMore() != 1) {
      result = 0;
      break;
    }
    // Takes no more than the content still needs: with 952 bytes to go and 1024 pending, 72 stay
    // in m_pending for the next reply.
    size_t take = (size_t)std::min<long long>(remaining, (long long)m_pending.size());
    DWORD written = 0;
    // After a write error the loop goes on receiving and discarding, so that the rest of the
    // content is not left in the stream as the start of the next reply.
    if (writable && (!WriteFile(file, m_pending.data(), (DWORD)take, &written, nullptr) || written != take)) {
      writable = FALSE;
      writeError = GetLastError();
    }
    m_pending.erase(0, take);
    remaining -= (long long)take;
  }
  // The handle was opened without sharing, so it must be closed before the file can be moved or
  // deleted.
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (result && !writable) {
    CString text;
    text.Format(L"The file %s cannot be written (error %u).", path, (unsigned)writeError);
    Fail(text);
    result = 0;
  }
  if (result && !MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING)) {
    CString text;
    text.Format(L"The file %s cannot be replaced (error %u).", path, (unsigned)GetLastError());
    Fail(text);
    result = 0;
  }
  if (!result) DeleteFileW(temporary);
  return result;
}

int CMaxPlusSession::ReceiveContent(LPCWSTR path, long long knownLength) {
  long long length = knownLength;
  // A length of 0 or more was already read from the header by the caller and the data follows at
  // once; a negative one means that the length still has to be found in the stream.
  if (length < 0) {
    std::string header;
    if (ReceiveToEmptyLine(&header) != 1) return 0;
    CString text = FromAnsi(header);
    if (text.Find(kMaxPlusError) >= 0) {
      Fail(L"The MaxPlus server answered: " + MaxPlusReplyLine(text));
      return 0;
    }
    length = MaxPlusReplyLength(text);
    if (length < 0) {
      // The length may also stand on the line after the empty line.
      while (m_pending.find('\n') == std::string::npos)
        if (ReceiveMore() != 1) return 0;
      size_t end = m_pending.find('\n');
      length = MaxPlusReplyLength(FromAnsi(m_pending.substr(0, end)));
      if (length < 0) {
        Fail(L"The content's header from the MaxPlus server states no length.");
        // With no length there is no telling where the content ends, so the stream cannot be used
        // for further replies and the connection is given up.
        CloseConnection();
        return 0;
      }
      m_pending.erase(0, end + 1);
      if (!m_pending.empty() && m_pending[0] == '\n') m_pending.erase(0, 1);
    }
  }
  return ReceiveData(path, length);
}

int CMaxPlusSession::MaxPlusDownloadContent(LPCWSTR contentId, LPCWSTR path, int direct) {
  if (MaxPlusSend(maxplusreq::ContentData(contentId), 1) != 1) return 0;
  CString folder = ScmFolderPart(path);
  // The result is not checked; if the folder is missing, ReceiveData reports that the file cannot
  // be written.
  if (!folder.IsEmpty()) Qz_Dir::MakeDir(folder, 1);
  long long length = -1;
  if (!direct) {
    CString header;
    if (MaxPlusReceive(&header) != 1) return 0;
    if (header.Find(kMaxPlusError) >= 0) {
      Fail(L"The MaxPlus server answered: " + MaxPlusReplyLine(header));
      return 0;
    }
    // With direct 0 the header is read and confirmed here. If it states no length the value stays
    // negative and ReceiveContent looks for one after the confirmation, just as it does from the
    // start when direct is set.
    length = MaxPlusReplyLength(header);
    if (MaxPlusSend(maxplusreq::kHeaderAccepted, 0) != 1) return 0;
    Sleep(PauseMs);
  }
  if (ReceiveContent(path, length) != 1) return 0;
  // The file is already in place at this point, so a 0 from here means only that the final
  // confirmation could not be sent.
  return MaxPlusSend(maxplusreq::kDataReceived, 0) == 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Settings

int CMaxPlusSession::ReadSettings(CString* workingFolder) {
  CScmRegKey key(HKEY_CURRENT_USER, SettingsKey, FALSE);
  if (!key.IsOpen()) return 0;
  Host = ReadSetting(key, L"HOST");
  LoginId = ReadSetting(key, L"LOGIN_ID");
  LoginPassword = ReadProtectedRegBinary(key, L"LOGIN_PW");
  // The password comes from a different read routine, so the length limit of ReadSetting is
  // repeated here.
  if (LoginPassword.GetLength() > kMaxPlusSettingChars) LoginPassword.Empty();
  SiteName = ReadSetting(key, L"SITE_NAME");
  SiteId = ReadSetting(key, L"SITE_ID");
  if (workingFolder) *workingFolder = ReadSetting(key, L"WORK_DIR");
  CString port = ReadSetting(key, L"PORT");
  Port = port.IsEmpty() ? kMaxPlusDefaultPort : _wtoi(port);
  // The settings may name another server or user. Closing makes the next request connect and log
  // in with the new values.
  CloseConnection();
  return 1;
}

int CMaxPlusSession::WriteSettings(LPCWSTR workingFolder) {
  CScmRegKey key(HKEY_CURRENT_USER, SettingsKey, TRUE);
  if (!key.IsOpen()) return 0;
  CString port;
  port.Format(L"%d", Port);
  WriteRegString(key, REG_SZ, L"HOST", Host);
  WriteRegString(key, REG_SZ, L"LOGIN_ID", LoginId);
  // Has to stay paired with ReadProtectedRegBinary in ReadSettings; the other values, the port
  // included, are stored as plain strings.
  WriteProtectedRegBinary(key, L"LOGIN_PW", LoginPassword);
  WriteRegString(key, REG_SZ, L"SITE_NAME", SiteName);
  WriteRegString(key, REG_SZ, L"SITE_ID", SiteId);
  WriteRegString(key, REG_SZ, L"WORK_DIR", workingFolder);
  WriteRegString(key, REG_SZ, L"PORT", port);
  return 1;
}
