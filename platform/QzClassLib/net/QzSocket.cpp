// Qz_Socket and Qz_UdpSocket on Winsock, every wait bounded by select.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <limits.h>
#include <stdio.h>

#include <qz/QzNet.h>

namespace {

// Gives TCP and UDP sockets calls that answer -1 on failure and keep the Winsock code in
// m_lastError. Opening a connection closes the earlier handle, starts Winsock once per object,
// then resolves the host and tries its addresses with a non-blocking connect, after which the
// socket is blocking again. Receives wait in select before they call recv, while TCP sends block
// under a send time-out that is set on the handle just before its first send. A handle of -1 means
// no socket, and the flag for that time-out belongs to the current handle, so it is cleared
// whenever the handle is given up.
const int kDefaultConnectSec = 30;
// Sends of a socket that was accepted or attached, whose owner named no
// time-out, still end.
const int kDefaultSendSec = 30;

SOCKET AsSocket(intptr_t h) { return (SOCKET)(UINT_PTR)h; }
// INVALID_SOCKET is mapped by name, so callers can test for -1 without the Winsock headers.
intptr_t AsHandle(SOCKET s) { return s == INVALID_SOCKET ? -1 : (intptr_t)(UINT_PTR)s; }

// Waits until s is ready to read (write = 0) or to write; timeoutMs < 0
// waits without limit. Answers 1 when ready, 0 on time-out, -1 on error.
int WaitReadyMs(SOCKET s, int write, LONGLONG timeoutMs, int* err)
{
  // select overwrites the sets it is given, so they are filled anew for every wait.
  fd_set set, fail;
  FD_ZERO(&set);
  FD_ZERO(&fail);
  FD_SET(s, &set);
  FD_SET(s, &fail);
  timeval tv;
  // 2500 ms becomes 2 s and 500000 microseconds. For an unlimited wait these values go unused,
  // since select then gets a null time.
  tv.tv_sec = timeoutMs < 0 ? 0 : (long)(timeoutMs / 1000);
  tv.tv_usec = timeoutMs < 0 ? 0 : (long)(timeoutMs % 1000) * 1000;
  // Winsock reports a failed non-blocking connect in the except set, not as writable. Without that
  // set a refused connect would look like a time-out. The first argument is ignored on Winsock.
  const int n = select(0, write ? nullptr : &set, write ? &set : nullptr, write ? &fail : nullptr,
                       timeoutMs < 0 ? nullptr : &tv);
  if (n == SOCKET_ERROR) {
    *err = WSAGetLastError();
    return -1;
  }
  if (n == 0) {
    *err = WSAETIMEDOUT;
    return 0;
  }
  if (write && FD_ISSET(s, &fail)) {
    int soErr = 0;
    int soLen = sizeof soErr;
    // select tells only that the connect failed; the reason has to be fetched from the socket.
    getsockopt(s, SOL_SOCKET, SO_ERROR, (char*)&soErr, &soLen);
    *err = soErr ? soErr : WSAECONNREFUSED;
    return -1;
  }
  return 1;
}

int WaitReady(SOCKET s, int write, int timeoutSec, int* err)
{
  return WaitReadyMs(s, write, timeoutSec < 0 ? -1 : (LONGLONG)timeoutSec * 1000, err);
}

int SetBlocking(SOCKET s, int blocking)
{
  u_long nb = blocking ? 0 : 1;
  return ioctlsocket(s, FIONBIO, &nb) == 0;
}

// One non-blocking connect attempt bounded by timeoutSec.
int ConnectOne(SOCKET s, const sockaddr* addr, int addrLen, int timeoutSec, int* err)
{
  if (!SetBlocking(s, 0)) {
    *err = WSAGetLastError();
    return -1;
  }
  if (connect(s, addr, addrLen) == SOCKET_ERROR) {
    const int e = WSAGetLastError();
    // WSAEWOULDBLOCK means the connect is under way; any other code is final. A connect that
    // succeeds at once, as for UDP, skips the wait.
    if (e != WSAEWOULDBLOCK) {
      *err = e;
      return -1;
    }
    // A time-out answers 0 here and counts as a failure too, with WSAETIMEDOUT already in *err.
    if (WaitReady(s, 1, timeoutSec, err) != 1) return -1;
    int soErr = 0;
    int soLen = sizeof soErr;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, (char*)&soErr, &soLen) == 0 && soErr != 0) {
      *err = soErr;
      return -1;
    }
  }
  // Later sends count on a blocking socket: on a non-blocking one they would fail with
  // WSAEWOULDBLOCK instead of waiting for room.
  if (!SetBlocking(s, 1)) {
    *err = WSAGetLastError();
    return -1;
  }
  return 0;
}

// Resolves host and connects a new socket of the type to the first address
// that answers, IPv4 addresses first. Answers the handle or -1 with *err.
intptr_t ConnectTo(const wchar_t* host, int port, int type, int waitSec, int* err)
{
  wchar_t service[8];
  _snwprintf(service, 8, L"%d", port);
  // _snwprintf writes no terminator when the text fills the buffer. A valid port needs at most 5
  // digits.
  service[7] = 0;
  ADDRINFOW hints;
  ZeroMemory(&hints, sizeof hints);
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = type;
  hints.ai_protocol = type == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP;
  ADDRINFOW* list = nullptr;
  const int rc = GetAddrInfoW(host, service, &hints, &list);
  // GetAddrInfoW returns its error code directly.
  if (rc != 0) {
    *err = rc;
    return -1;
  }
  *err = WSAEHOSTUNREACH;
  intptr_t handle = -1;
  for (int pass = 0; pass < 2 && handle == -1; ++pass) {
    for (ADDRINFOW* a = list; a && handle == -1; a = a->ai_next) {
      // The first pass takes only IPv4 addresses, the second only the others; within a pass the
      // resolver's order is kept.
      if ((a->ai_family == AF_INET) != (pass == 0)) continue;
      SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
      if (s == INVALID_SOCKET) {
        *err = WSAGetLastError();
        continue;
      }
      if (ConnectOne(s, a->ai_addr, (int)a->ai_addrlen, waitSec, err) == 0)
        handle = AsHandle(s);
      else
        closesocket(s);
    }
  }
  FreeAddrInfoW(list);
  return handle;
}

}  // namespace

Qz_Socket::Qz_Socket()
    : m_handle(-1), m_lastError(0), m_started(0), m_sendTimeoutSec(kDefaultSendSec), m_sendTimeoutSet(0)
{
}

Qz_Socket::~Qz_Socket()
{
  // The socket must go before WSACleanup, since the last cleanup of a process ends Winsock for it.
  Close();
  if (m_started) WSACleanup();
}

// Can be called again at no cost: the flag keeps one WSAStartup per object, matched by the one
// WSACleanup in the destructor. Close leaves Winsock started, so the object can be reused.
int Qz_Socket::Start()
{
  if (m_started) return 1;
  WSADATA data;
  const int rc = WSAStartup(MAKEWORD(2, 2), &data);
  if (rc != 0) {
    m_lastError = rc;
    return 0;
  }
  m_started = 1;
  return 1;
}

int Qz_Socket::Fail(int err)
{
  m_lastError = err;
  return -1;
}

void Qz_Socket::Close()
{
  if (m_handle != -1) closesocket(AsSocket(m_handle));
  m_handle = -1;
  m_sendTimeoutSet = 0;
}

// Takes over the handle, which Close will then close. Attaching -1 just closes the present socket;
// if Winsock cannot start, the handle is not taken.
void Qz_Socket::Attach(intptr_t handle)
{
  Close();
  if (handle == -1) return;
  if (!Start()) return;
  m_handle = handle;
}

// The caller must close the returned handle; this object forgets it without closing it.
intptr_t Qz_Socket::Detach()
{
  const intptr_t h = m_handle;
  m_handle = -1;
  m_sendTimeoutSet = 0;
  return h;
}

// Opens an IPv4 listener. A null or empty addr listens on all interfaces, and port 0 lets the
// system choose a free port.
int Qz_Socket::Create(int port, const wchar_t* addr, int queue)
{
  Close();
  if (!Start()) return -1;
  if (port < 0 || port > 65535) return Fail(WSAEINVAL);
  sockaddr_in sa;
  ZeroMemory(&sa, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons((u_short)port);
  sa.sin_addr.s_addr = htonl(INADDR_ANY);
  if (addr && *addr && InetPtonW(AF_INET, addr, &sa.sin_addr) != 1) return Fail(WSAEINVAL);

  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return Fail(WSAGetLastError());
  BOOL on = TRUE;
  // Must be set before bind to have effect; it keeps other sockets from binding the same address
  // and port.
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, (const char*)&on, sizeof on);
  if (bind(s, (const sockaddr*)&sa, sizeof sa) == SOCKET_ERROR ||
      listen(s, queue > 0 ? queue : SOMAXCONN) == SOCKET_ERROR) {
    // The code is saved first because closesocket can change the last error.
    const int e = WSAGetLastError();
    closesocket(s);
    return Fail(e);
  }
  m_handle = AsHandle(s);
  return 0;
}

// The new handle belongs to the caller. Unlike the receive calls, a time-out answers -1 here, with
// WSAETIMEDOUT as the error. peerAddr stays empty on failure.
intptr_t Qz_Socket::Accept(Qz_WString& peerAddr, int timeoutSec)
{
  peerAddr.Empty();
  if (m_handle == -1) return Fail(WSAENOTSOCK);
  int err = 0;
  if (WaitReady(AsSocket(m_handle), 0, timeoutSec, &err) != 1) return Fail(err);
  sockaddr_in sa;
  int len = sizeof sa;
  SOCKET s = accept(AsSocket(m_handle), (sockaddr*)&sa, &len);
  if (s == INVALID_SOCKET) return Fail(WSAGetLastError());
  wchar_t text[INET_ADDRSTRLEN] = L"";
  if (sa.sin_family == AF_INET && InetNtopW(AF_INET, &sa.sin_addr, text, INET_ADDRSTRLEN))
    peerAddr = text;
  return AsHandle(s);
}

int Qz_Socket::Connect(const wchar_t* host, int port, int connectTimeoutSec, int ioTimeoutSec)
{
  Close();
  if (!Start()) return -1;
  if (!host || !*host || port <= 0 || port > 65535) return Fail(WSAEINVAL);
  const int waitSec = connectTimeoutSec > 0 ? connectTimeoutSec : kDefaultConnectSec;
  int err = 0;
  m_handle = ConnectTo(host, port, SOCK_STREAM, waitSec, &err);
  if (m_handle == -1) return Fail(err);
  // This governs sends only; receives are given their time-out on each call. Close has cleared the
  // flag, so the first send applies the new value.
  m_sendTimeoutSec = ioTimeoutSec > 0 ? ioTimeoutSec : kDefaultSendSec;
  return 0;
}

// Needs an open handle. The option takes milliseconds: 30 seconds are passed as 30000.
int Qz_Socket::ApplySendTimeout()
{
  if (m_sendTimeoutSet) return 1;
  DWORD ms = (DWORD)m_sendTimeoutSec * 1000;
  if (setsockopt(AsSocket(m_handle), SOL_SOCKET, SO_SNDTIMEO, (const char*)&ms, sizeof ms) != 0) {
    m_lastError = WSAGetLastError();
    return 0;
  }
  m_sendTimeoutSet = 1;
  return 1;
}

int Qz_Socket::SendPacket(const void* buf, int n)
{
  if (m_handle == -1) return Fail(WSAENOTSOCK);
  if (n < 0 || (!buf && n > 0)) return Fail(WSAEINVAL);
  if (!ApplySendTimeout()) return -1;
  const char* p = (const char*)buf;
  int done = 0;
  // send may take only part of the data, so the rest is offered again. The time-out covers each
  // send, not the whole packet, and after a failure some bytes may already have gone out.
  while (done < n) {
    const int sent = send(AsSocket(m_handle), p + done, n - done, 0);
    if (sent == SOCKET_ERROR) return Fail(WSAGetLastError());
    done += sent;
  }
  return n;
}

int Qz_Socket::SendPieces(const char* const* bytes, const int* lengths, int count)
{
  if (m_handle == -1) return Fail(WSAENOTSOCK);
  if (count < 0 || (count > 0 && (!bytes || !lengths))) return Fail(WSAEINVAL);
  // A few dozen pieces per call into the system: the pieces of a call are
  // described on the stack.
  enum { kPerCall = 128 };
  WSABUF pieces[kPerCall];
  // All pieces are checked before anything is sent, so a bad one leaves the stream untouched. The
  // sum is 64-bit because many int lengths can exceed INT_MAX, the most the answer can express.
  INT64 total = 0;
  for (int i = 0; i < count; ++i) {
    if (lengths[i] < 0 || (!bytes[i] && lengths[i] > 0)) return Fail(WSAEINVAL);
    total += lengths[i];
  }
  if (total > INT_MAX) return Fail(WSAEINVAL);
  if (!ApplySendTimeout()) return -1;
  int next = 0, offset = 0;  // the first piece not yet sent whole, and its bytes sent
  while (next < count) {
    int n = 0;
    for (int i = next; i < count && n < kPerCall; ++i) {
      const int skip = i == next ? offset : 0;
      // Empty pieces take up no slot, so a call can pass over more than kPerCall entries.
      if (lengths[i] - skip == 0) continue;
      pieces[n].buf = const_cast<char*>(bytes[i]) + skip;
      pieces[n].len = (ULONG)(lengths[i] - skip);
      ++n;
    }
    // Only empty pieces were left, so everything has been sent.
    if (n == 0) break;
    DWORD sent = 0;
    if (WSASend(AsSocket(m_handle), pieces, (DWORD)n, &sent, 0, nullptr, nullptr) == SOCKET_ERROR)
      return Fail(WSAGetLastError());
    if (sent == 0) return Fail(WSAECONNABORTED);  // nothing taken: no progress to wait for
    // A partial send goes on where it stopped.
    INT64 left = sent;
    // With lengths 3, 0 and 5 and 4 bytes sent, the first piece uses up 3, the empty one is
    // stepped over, and offset becomes 1: the next call starts at the second byte of the third
    // piece.
    while (next < count && left >= lengths[next] - offset) {
      left -= lengths[next] - offset;
      offset = 0;
      ++next;
    }
    // Adds to offset rather than setting it, since one long piece may be taken in several partial
    // sends.
    if (next < count) offset += (int)left;
  }
  return (int)total;
}

int Qz_Socket::RecvPacket(void* buf, int n, int timeoutSec, ULONGLONG deadline)
{
  // Making least and most equal means exactly n bytes or a failure.
  return RecvSome(buf, n, n, timeoutSec, deadline);
}

// Reads until at least least bytes are in, taking up to most if they are there. 0 means a time-out
// (WSAETIMEDOUT) or a peer that closed (WSAEDISCON); bytes read before that are in buf, but their
// number is not reported. A least of 0 returns at once without reading.
int Qz_Socket::RecvSome(void* buf, int least, int most, int timeoutSec, ULONGLONG deadline)
{
  if (m_handle == -1) return Fail(WSAENOTSOCK);
  if (least < 0 || most < least || (!buf && most > 0)) return Fail(WSAEINVAL);
  char* p = (char*)buf;
  int done = 0;
  while (done < least) {
    int err = 0;
    // The gap's time-out, or what is left before the deadline when that is less.
    LONGLONG wait = timeoutSec < 0 ? -1 : (LONGLONG)timeoutSec * 1000;
    // deadline is a GetTickCount64 time, 0 for none. The gap's time-out starts again after each
    // read, so only the deadline ends a transfer that trickles in.
    if (deadline) {
      const ULONGLONG now = GetTickCount64();
      if (now >= deadline) {
        m_lastError = WSAETIMEDOUT;
        return 0;
      }
      const LONGLONG left = (LONGLONG)(deadline - now);
      // With a 10 second time-out and 4 seconds left, the wait is 4000 ms.
      if (wait < 0 || left < wait) wait = left;
    }
    // Bytes already waiting are taken without the wait for them.
    u_long waiting = 0;
    const int ready = ioctlsocket(AsSocket(m_handle), FIONREAD, &waiting) == 0 && waiting > 0
                          ? 1
                          : WaitReadyMs(AsSocket(m_handle), 0, wait, &err);
    if (ready != 1) {
      m_lastError = err;
      return ready == 0 ? 0 : -1;
    }
    const int got = recv(AsSocket(m_handle), p + done, most - done, 0);
    // recv answers 0 once the peer has closed its sending side and all data has been read.
    if (got == 0) {
      m_lastError = WSAEDISCON;
      return 0;
    }
    if (got == SOCKET_ERROR) return Fail(WSAGetLastError());
    done += got;
  }
  return done;
}

// ---------------------------------------------------------------------------
// Qz_UdpSocket
// ---------------------------------------------------------------------------

Qz_UdpSocket::Qz_UdpSocket() : m_handle(-1), m_lastError(0), m_started(0) {}

Qz_UdpSocket::~Qz_UdpSocket()
{
  Close();
  if (m_started) WSACleanup();
}

int Qz_UdpSocket::Fail(int err)
{
  m_lastError = err;
  return -1;
}

void Qz_UdpSocket::Close()
{
  if (m_handle != -1) closesocket(AsSocket(m_handle));
  m_handle = -1;
}

int Qz_UdpSocket::Connect(const wchar_t* host, int port)
{
  Close();
  if (!m_started) {
    WSADATA data;
    const int rc = WSAStartup(MAKEWORD(2, 2), &data);
    if (rc != 0) return Fail(rc);
    m_started = 1;
  }
  if (!host || !*host || port <= 0 || port > 65535) return Fail(WSAEINVAL);
  int err = 0;
  // A UDP connect only records the peer: it does not wait.
  m_handle = ConnectTo(host, port, SOCK_DGRAM, 1, &err);
  return m_handle == -1 ? Fail(err) : 0;
}

// One call is one datagram, so there is no loop for the rest; n = 0 sends an empty one.
int Qz_UdpSocket::SendPacket(const void* buf, int n)
{
  if (m_handle == -1) return Fail(WSAENOTSOCK);
  if (n < 0 || (!buf && n > 0)) return Fail(WSAEINVAL);
  if (n > QZ_UDP_MAX) return Fail(WSAEMSGSIZE);
  const int sent = send(AsSocket(m_handle), (const char*)buf, n, 0);
  if (sent == SOCKET_ERROR) return Fail(WSAGetLastError());
  return sent == n ? n : Fail(WSAEMSGSIZE);
}

// 0 means either a time-out, which leaves out as it was and sets WSAETIMEDOUT, or an empty
// datagram, which replaces it.
int Qz_UdpSocket::RecvPacket(Qz_Buffer& out, int timeoutSec, int resize)
{
  if (m_handle == -1) return Fail(WSAENOTSOCK);
  int err = 0;
  const int ready = WaitReady(AsSocket(m_handle), 0, timeoutSec, &err);
  if (ready != 1) {
    m_lastError = err;
    return ready == 0 ? 0 : -1;
  }
  // Without resize, the present length of out is the longest datagram accepted.
  const int room = resize ? QZ_UDP_MAX + 1 : out.GetLength();
  Qz_Buffer got;
  // An empty out still needs a real pointer, hence at least 1 byte; recv is told the true room.
  // Receiving into got keeps out unchanged when recv fails.
  char* p = got.GetBuffer(room > 0 ? room : 1);
  if (!p) return Fail(WSAENOBUFS);
  const int n = recv(AsSocket(m_handle), p, room, 0);
  if (n == SOCKET_ERROR) return Fail(WSAGetLastError());  // a longer datagram: WSAEMSGSIZE
  got.ReleaseBuffer(n);
  out = got;
  return n;
}
