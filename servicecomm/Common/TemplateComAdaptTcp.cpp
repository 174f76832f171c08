#include <winsock2.h>

#include <stdio.h>
#include <string.h>

#include <new>

#include "LinkFrame.h"

namespace {
const wchar_t kSource[] = L".\\Template\\TemplateComAdaptTcp";
const wchar_t kClass[] = L"Qz_TemplateComAdaptTcp";

int Wait(int timeout) { return timeout > 0 ? timeout : QZ_LINK_DEFAULT_WAIT; }

// A message goes out chunk by chunk: without this the last short chunk
// waits for the peer's delayed acknowledgement.
void NoDelay(intptr_t handle)
{
  if (handle == -1) return;
  BOOL on = TRUE;
  setsockopt((SOCKET)handle, IPPROTO_TCP, TCP_NODELAY, (const char*)&on, sizeof(on));
}

// The block of the last large message received, kept for the next one. A
// block of that size comes fresh from the system, and under Wine a receive
// into pages never written costs about 2 ms per megabyte, more than the
// transfer itself. The block is taken again only when its reader has let go
// of it (the kept reference is the only one left), so no reader's message is
// ever written over; a message above kKeepMost is not kept, so that no more
// than that stays held between messages. The block is let go of with the
// last adaptor, so that none stays behind when the module is unloaded.
class KeptBlock {
 public:
  // Into empty the kept block when nobody else holds it and it has room for
  // n bytes: 1; else 0 (and a block still held is no longer kept). A small
  // message leaves it for the next large one, so as not to hold it while
  // its reader keeps the message.
  static int Take(Qz_Buffer& empty, int n)
  {
    if (n < kKeepLeast) return 0;
    Qz_Buffer* kept = (Qz_Buffer*)InterlockedExchangePointer((PVOID volatile*)&s_kept, nullptr);
    if (!kept) return 0;
    const int usable = kept->GetRefCount() == 1 && QzBlockHeader(kept->GetData())->capacity >= n;
    if (usable) empty = *kept;
    delete kept;
    return usable;
  }

  // Keeps a reference to the message's block, in place of the one kept before.
  static void Keep(const Qz_Buffer& message)
  {
    if (message.GetLength() < kKeepLeast || QzBlockHeader(message.GetData())->capacity > kKeepMost) return;
    Qz_Buffer* kept = new (std::nothrow) Qz_Buffer(message);
    if (kept) delete (Qz_Buffer*)InterlockedExchangePointer((PVOID volatile*)&s_kept, kept);
  }

  // An adaptor is made or destroyed: with the last one the kept block goes.
  static void AdaptorMade() { InterlockedIncrement(&s_adaptors); }
  static void AdaptorDestroyed()
  {
    if (InterlockedDecrement(&s_adaptors) == 0)
      delete (Qz_Buffer*)InterlockedExchangePointer((PVOID volatile*)&s_kept, nullptr);
  }

 private:
  enum {
    kKeepLeast = 128 * 1024,       // smaller blocks come from memory the heap already has
    kKeepMost = 16 * 1024 * 1024,  // the most memory held between messages
  };
  static Qz_Buffer* volatile s_kept;
  static volatile LONG s_adaptors;
};

Qz_Buffer* volatile KeptBlock::s_kept = nullptr;
volatile LONG KeptBlock::s_adaptors = 0;

// The next receive of a message's chunks into packet's buffer (data,
// room): the message's have bytes lie at its start, the bytes from at to
// end are not walked yet; left bytes of the current chunk are still to
// come (last: no chunk follows it). Answers 1, or 0 when nothing came.
int ReceiveMore(Qz_Socket& peer, Qz_Buffer& packet, char*& data, int have, int& at, int& end, int& room,
                int left, int last, INT64 announced, int wait, ULONGLONG deadline)
{
  // What is left unwalked (a part of the next chunk header) moves behind
  // the message's bytes, and the receive goes after it.
  const int pending = end - at;
  if (pending > 0 && at != have) memmove(data + have, data + at, pending);
  at = have;
  end = have + pending;
  // At least the rest of this chunk and the next chunk header; at most
  // what the message still holds by its header's count as well.
  const int least = left > 0 ? left + (last ? 0 : QZ_LINK_CHUNK_HEADER) : QZ_LINK_CHUNK_HEADER - pending;
  INT64 most = least;
  if (!last && announced >= 0 && announced - have - left > 0) most += announced - have - left;
  if (end + most > room) {
    if (data) packet.ReleaseBuffer(end);  // only what came is kept
    INT64 grown = announced >= 0 ? announced + QZ_LINK_CHUNK_HEADER : 2 * (INT64)room;
    if (grown < end + most) grown = end + most;
    Qz_Buffer kept;
    if (announced >= 0 && KeptBlock::Take(kept, (int)grown)) {
      // The bytes received so far move into the kept block.
      char* to = kept.GetRawBuffer((int)grown);
      if (end > 0) memcpy(to, data, end);
      kept.ReleaseBuffer(end);
      packet = kept;
      kept.Empty();  // the message's buffer holds the block alone again
    }
    data = packet.GetRawBuffer((int)grown);
    if (!data) return 0;
    room = (int)grown;
  }
  const int got = peer.RecvSome(data + end, least, (int)most, wait, deadline);
  if (got < 1) return 0;
  end += got;
  return 1;
}
}  // namespace

Qz_TemplateComAdaptTcp::Qz_TemplateComAdaptTcp()
    : Qz_AdapterCom(), m_listen(), m_monitor(), m_peer(), m_more(0), m_answerOpen(1)
{
  KeptBlock::AdaptorMade();
}

Qz_TemplateComAdaptTcp::~Qz_TemplateComAdaptTcp() { KeptBlock::AdaptorDestroyed(); }

int Qz_TemplateComAdaptTcp::Report(Qz_Result& result)
{
  NoteFailure(result);
  OnSystemError(result);
  return (int)result.GetCode();
}

int Qz_TemplateComAdaptTcp::OnLoadListen()
{
  Qz_Result result;
  Qz_WString port, address;
  if (!m_pProvider || !m_pProvider->GetEnv(_LISTEN_PORT, port) || port.IsEmpty()) {
    result.AddMsg(QZ_LINK_ERR_ENV_MISSING, kSource, __LINE__, _LISTEN_PORT, L"");
    result.AddMsg(QZ_LINK_ERR_CLASS_OP, kSource, __LINE__, kClass, L"OnLoadListen");
    return Report(result);
  }
  // Only the configured address; the loopback address unless one is named.
  m_pProvider->GetEnv(_LISTEN_ADDRESS, address);
  if (address.IsEmpty()) address = L"127.0.0.1";
  if (m_listen.Create(port.ToInteger(), address, 10) != 0) {
    result.AddMsg(QZ_LINK_ERR_LISTEN, kSource, __LINE__, _LISTEN_PORT);
    return Report(result);
  }
  const int monitor = m_pProvider->GetEnv(_MONITOR_PORT).ToInteger();
  if (monitor <= 0) return 0;
  if (m_monitor.Create(monitor, address, 10) == 0) return 0;
  result.AddMsg(QZ_LINK_ERR_LISTEN, kSource, __LINE__, _MONITOR_PORT);
  return Report(result);
}

int Qz_TemplateComAdaptTcp::OnUnloadListen()
{
  m_listen.Close();
  m_monitor.Close();
  m_listen.Detach();
  m_monitor.Detach();
  return 0;
}

int Qz_TemplateComAdaptTcp::OnLoadCommunication() { return 0; }
int Qz_TemplateComAdaptTcp::OnUnloadCommunication() { return 0; }
int Qz_TemplateComAdaptTcp::EstablishConnection() { return 0; }

int Qz_TemplateComAdaptTcp::Accept(Qz_Socket& from, intptr_t& handle, Qz_WString& addr, int line)
{
  const intptr_t h = from.Accept(addr, -1);
  if (h != -1) {
    NoDelay(h);
    // The accepted connection becomes the peer; one accepted before (the
    // first of a dual wait) stays open for the caller that got its handle.
    linkframe::StoreHandle(m_peer, h);
    handle = h;
    return 0;
  }
  Qz_Result result;
  result.AddMsg(QZ_LINK_ERR_ACCEPT, kSource, line, QzSysErrorStr(from.GetLastError()));
  result.AddMsg(QZ_LINK_ERR_CLASS_OP, kSource, line, kClass, L"WaitConnection");
  return Report(result);
}

int Qz_TemplateComAdaptTcp::WaitConnection(intptr_t& handle, Qz_WString& peerAddr)
{
  handle = -1;
  if (!m_listen.IsOpen()) {
    Qz_Result result;
    result.AddMsg(QZ_LINK_ERR_CLASS_OP, kSource, __LINE__, kClass, L"WaitConnection");
    return Report(result);
  }
  return Accept(m_listen, handle, peerAddr, __LINE__);
}

int Qz_TemplateComAdaptTcp::WaitConnectionDual(intptr_t& first, intptr_t& second, Qz_WString& firstAddr,
                                               Qz_WString& secondAddr, int& which)
{
  first = -1;
  second = -1;
  which = 0;
  Qz_Result result;
  if (!m_listen.IsOpen()) {
    result.AddMsg(QZ_LINK_ERR_CLASS_OP, kSource, __LINE__, kClass, L"WaitConnection");
    return Report(result);
  }
  for (;;) {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET((SOCKET)m_listen.GetHandle(), &ready);
    if (m_monitor.IsOpen()) FD_SET((SOCKET)m_monitor.GetHandle(), &ready);
    // A server waits for its clients without a time limit.
    if (select(0, &ready, nullptr, nullptr, nullptr) == SOCKET_ERROR) {
      result.AddMsg(QZ_LINK_ERR_CLASS_OP, kSource, __LINE__, kClass, L"WaitConnection");
      return Report(result);
    }
    if (FD_ISSET((SOCKET)m_listen.GetHandle(), &ready)) {
      which |= 1;
      if (int code = Accept(m_listen, first, firstAddr, __LINE__)) return code;
    }
    if (m_monitor.IsOpen() && FD_ISSET((SOCKET)m_monitor.GetHandle(), &ready)) {
      which |= 2;
      if (int code = Accept(m_monitor, second, secondAddr, __LINE__)) return code;
    }
    if (first != -1 || second != -1) return 0;
  }
}

int Qz_TemplateComAdaptTcp::Connect(const wchar_t* host, int port, int connectTimeout)
{
  if (m_peer.Connect(host, port, connectTimeout, 10) >= 0) {
    NoDelay(m_peer.GetHandle());
    return 0;
  }
  Qz_Result result;
  result.AddMsg(QZ_LINK_ERR_CONNECT, kSource, __LINE__, QzSysErrorStr(m_peer.GetLastError()));
  result.AddMsg(QZ_LINK_ERR_CLASS_OP, kSource, __LINE__, kClass, L"Connect");
  return Report(result);
}

int Qz_TemplateComAdaptTcp::DestroyConnection()
{
  m_listen.Close();
  m_monitor.Close();
  m_peer.Close();
  return 0;
}

int Qz_TemplateComAdaptTcp::SendPacket(const Qz_Buffer& packet)
{
  Qz_Result result;
  if (!m_peer.IsOpen() || packet.IsEmpty()) {
    result.AddMsg(QZ_LINK_ERR_CLASS_OP, kSource, __LINE__, kClass, L"SendPacket");
    return Report(result);
  }
  const char* data = packet.GetData();
  int remaining = packet.GetLength(), offset = 0;
  // Chunks go out up to 64 at a time (512 KB) as their headers and their
  // bytes where they lie in the message: the same bytes, fewer calls into
  // the system, nothing copied.
  enum { kGather = 64 };
  char heads[kGather][8];
  const char* pieces[2 * kGather];
  int lengths[2 * kGather];
  while (remaining > 0) {
    int n = 0;
    for (int k = 0; k < kGather && remaining > 0; ++k) {
      const int len = remaining < QZ_LINK_CHUNK_MAX ? remaining : QZ_LINK_CHUNK_MAX;
      snprintf(heads[k], sizeof(heads[k]), "%.4d%.1ld", len, (long)(remaining > QZ_LINK_CHUNK_MAX ? 1 : 0));
      pieces[n] = heads[k];
      lengths[n++] = QZ_LINK_CHUNK_HEADER;
      pieces[n] = data + offset;
      lengths[n++] = len;
      offset += len;
      remaining -= len;
    }
    if (m_peer.SendPieces(pieces, lengths, n) < 0) {
      result.AddMsg(QZ_LINK_ERR_CLASS_OP, kSource, __LINE__, kClass, L"SendPacket");
      return Report(result);
    }
  }
  return 0;
}

int Qz_TemplateComAdaptTcp::RecvPacket(Qz_Buffer& packet, int timeout)
{
  Qz_Result result;
  if (!m_peer.IsOpen()) {
    result.AddMsg(QZ_LINK_ERR_CLASS_OP, kSource, __LINE__, kClass, L"RecvPacket1");
    return Report(result);
  }
  packet.Empty();
  // The time-out bounds each gap and the whole message: a peer that sends a
  // byte now and then is cut off.
  const int wait = Wait(timeout);
  const ULONGLONG deadline = GetTickCount64() + (ULONGLONG)wait * 1000;
  // Chunks go straight into the message's buffer: it gets the length the
  // message's header announces as soon as that is known, left uncleared,
  // so that what a header announces but never comes takes no memory that
  // is touched. Each receive takes what is there of the message (never
  // more than it still certainly holds), and the chunk headers in it are
  // walked in place: the data moves up behind the message's bytes.
  char* data = nullptr;
  int have = 0;  // the message's bytes, from the buffer's start
  int at = 0;    // where the received bytes not yet walked begin
  int end = 0;   // the end of what was received
  int room = 0;
  INT64 announced = -1;
  // What was received is the buffer's length (so that its release clears
  // it), then the message is dropped.
  auto drop = [&] {
    if (data) packet.ReleaseBuffer(end);
    packet.Empty();
  };
  // The first receive takes the first chunk header and what has come of
  // the message header after it: every message starts with those bytes,
  // so none of them can be the next message's, and the message's length is
  // known after one receive.
  const int first = QZ_LINK_CHUNK_HEADER + QZ_LINK_HEADER;
  data = packet.GetRawBuffer(first);
  if (!data) {
    result.AddMsg(QZ_LINK_ERR_CLASS_OP, kSource, __LINE__, kClass, L"RecvPacket2");
    return Report(result);
  }
  room = first;
  end = m_peer.RecvSome(data, QZ_LINK_CHUNK_HEADER, first, wait, deadline);
  if (end < QZ_LINK_CHUNK_HEADER) {
    end = 0;
    drop();
    result.AddMsg(QZ_LINK_ERR_CLASS_OP, kSource, __LINE__, kClass, L"RecvPacket2");
    return Report(result);
  }
  char head[QZ_LINK_CHUNK_HEADER];
  memcpy(head, data, QZ_LINK_CHUNK_HEADER);
  at = QZ_LINK_CHUNK_HEADER;
  for (;;) {
    int len = 0, digits = 1;
    for (int i = 0; i < 4; ++i) {
      if (head[i] < '0' || head[i] > '9') digits = 0;
      len = len * 10 + (head[i] - '0');
    }
    if (!digits || head[4] < '0' || head[4] > '9' || len == 0) {
      result.AddMsg(QZ_LINK_ERR_CLASS_OP, kSource, __LINE__, kClass, L"RecvPacket2");
      result.AddMsg(QZ_LINK_ERR_READ_MSG, kSource, __LINE__, L"the chunk header is not a length and a flag");
      drop();
      return Report(result);
    }
    if ((INT64)have + len > QZ_LINK_MAX_MESSAGE || (announced >= 0 && (INT64)have + len > announced)) {
      result.AddMsg(QZ_LINK_ERR_CLASS_OP, kSource, __LINE__, kClass, L"RecvPacket3");
      result.AddMsg(QZ_LINK_ERR_READ_MSG, kSource, __LINE__,
                    announced >= 0 ? L"the message grows beyond the length its header announces"
                                   : L"the message grows beyond the limit");
      drop();
      return Report(result);
    }
    const int last = head[4] == '0';
    int left = len;  // this chunk's bytes not yet behind the message's
    for (;;) {
      const int take = end - at < left ? end - at : left;
      if (take > 0) {
        if (at != have) memmove(data + have, data + at, take);
        have += take;
        at += take;
        left -= take;
      }
      if (announced < 0 && (announced = linkframe::AnnouncedLength(data, have)) >= 0 && announced < have)
        announced = have;
      if (announced > QZ_LINK_MAX_MESSAGE) {
        result.AddMsg(QZ_LINK_ERR_CLASS_OP, kSource, __LINE__, kClass, L"RecvPacket3");
        result.AddMsg(QZ_LINK_ERR_READ_MSG, kSource, __LINE__, L"the message announces more than the limit");
        drop();
        return Report(result);
      }
      // Done with the chunk once its bytes are in and, while more chunks
      // follow, the next chunk header is there.
      if (left == 0 && (last || end - at >= QZ_LINK_CHUNK_HEADER)) break;
      if (!ReceiveMore(m_peer, packet, data, have, at, end, room, left, last, announced, wait, deadline)) {
        result.AddMsg(QZ_LINK_ERR_CLASS_OP, kSource, __LINE__, kClass, L"RecvPacket3");
        drop();
        return Report(result);
      }
    }
    if (last) {
      if (at < end) {
        // Bytes past the message's end were taken with it (a message
        // shorter than its own header, or one whose header announces more
        // than its chunks hold): they begin the next message, so the
        // connection is out of step and is ended rather than read from
        // inside that message.
        result.AddMsg(QZ_LINK_ERR_CLASS_OP, kSource, __LINE__, kClass, L"RecvPacket3");
        result.AddMsg(QZ_LINK_ERR_READ_MSG, kSource, __LINE__,
                      L"the message ends before the bytes received with it; the connection is ended");
        drop();
        shutdown((SOCKET)m_peer.GetHandle(), SD_BOTH);
        return Report(result);
      }
      if (end > have) packet.ReleaseBuffer(end);  // bytes past the message are cleared too
      packet.ReleaseBuffer(have);
      KeptBlock::Keep(packet);
      return 0;
    }
    memcpy(head, data + at, QZ_LINK_CHUNK_HEADER);
    at += QZ_LINK_CHUNK_HEADER;
  }
}

int Qz_TemplateComAdaptTcp::TransToNetwork(Qz_Buffer& message, const Qz_VariableList& vars,
                                           const Qz_DatasetList& dss, int streamFlag)
{
  Qz_Result result;
  if (linkframe::BuildMessage(message, m_streamType, m_cp, m_more, m_pProvider, &vars, &dss, streamFlag,
                              nullptr, result, kSource))
    return Report(result);
  return 0;
}

int Qz_TemplateComAdaptTcp::TransToNetwork(Qz_Buffer& message, Qz_Buffer& payload)
{
  Qz_Result result;
  if (linkframe::BuildMessage(message, m_streamType, m_cp, m_more, m_pProvider, nullptr, nullptr, 0,
                              &payload, result, kSource))
    return Report(result);
  return 0;
}

int Qz_TemplateComAdaptTcp::ReadMessage(const Qz_Buffer& message, Qz_VariableList* vars,
                                        Qz_DatasetList* dss, Qz_Buffer* payload)
{
  Qz_Result result;
  if (linkframe::ReadMessage(message, m_cp, m_streamType, m_more, m_pProvider, vars, dss, payload, result,
                             kSource))
    return Report(result);
  return 0;
}

int Qz_TemplateComAdaptTcp::TransToHost(const Qz_Buffer& message, Qz_Buffer& payload)
{
  return ReadMessage(message, nullptr, nullptr, &payload);
}

int Qz_TemplateComAdaptTcp::TransToHost(const Qz_Buffer& message, Qz_VariableList& vars, Qz_DatasetList& dss)
{
  return ReadMessage(message, &vars, &dss, nullptr);
}

int Qz_TemplateComAdaptTcp::SendReq(const Qz_VariableList& vars, const Qz_DatasetList& dss, int streamFlag)
{
  Qz_Buffer message;
  Qz_Result result;
  const int built = TransToNetwork(message, vars, dss, streamFlag);
  if (linkframe::SendComposed(*this, message, built, QZ_LINK_ERR_SEND_REQ, result, kSource))
    return Report(result);
  return 0;
}

int Qz_TemplateComAdaptTcp::SendReq(Qz_Buffer& payload)
{
  Qz_Buffer message;
  Qz_Result result;
  const int built = TransToNetwork(message, payload);
  if (linkframe::SendComposed(*this, message, built, QZ_LINK_ERR_SEND_REQ, result, kSource))
    return Report(result);
  return 0;
}

int Qz_TemplateComAdaptTcp::SendReq(Qz_VariableList& vars, Qz_DatasetList& dss, const wchar_t* host, int port,
                                    int answerTimeout, int connectTimeout, int streamFlag)
{
  return CallOnce(vars, dss, host, port, answerTimeout, connectTimeout, streamFlag, true);
}

int Qz_TemplateComAdaptTcp::SendReq(Qz_Buffer& payload, const wchar_t* host, int port, int answerTimeout,
                                    int connectTimeout, int streamFlag)
{
  return CallOnce(payload, host, port, answerTimeout, connectTimeout, streamFlag);
}

int Qz_TemplateComAdaptTcp::RecvAns(Qz_VariableList& vars, Qz_DatasetList& dss, int& receivedSize, int& more,
                                    int timeout)
{
  receivedSize = 0;
  more = 0;
  vars.RemoveAll();
  dss.RemoveAll();
  Qz_Result result;
  if (linkframe::ReceiveLists(*this, vars, dss, timeout, &receivedSize, result, kSource))
    return Report(result);
  more = m_more;
  return 0;
}

int Qz_TemplateComAdaptTcp::RecvReq(Qz_VariableList& vars, Qz_DatasetList& dss)
{
  vars.RemoveAll();
  dss.RemoveAll();
  Qz_Result result;
  if (linkframe::ReceiveLists(*this, vars, dss, QZ_LINK_REQUEST_WAIT, nullptr, result, kSource))
    return Report(result);
  return 0;
}

int Qz_TemplateComAdaptTcp::SendAns(const Qz_VariableList& vars, const Qz_DatasetList& dss, int& sentSize,
                                    int more)
{
  sentSize = 0;
  Qz_Result result;
  if (!m_answerOpen) {
    // After the last answer nothing is sent, and the caller learns it.
    result.AddMsg(QZ_LINK_ERR_PROTOCOL_END, kSource, __LINE__, L"Protocol end");
    fputs("TemplateCommAdaptTcp::SendAns--STEP[1]\n", stderr);
    fflush(stderr);
    return Report(result);
  }
  m_answerOpen = more;
  m_more = more;
  Qz_Buffer message;
  if (int code = TransToNetwork(message, vars, dss, 0)) {
    result.SetCode((UINT)code);
    result.AddMsg(QZ_LINK_ERR_BUILD_MSG, kSource, __LINE__);
    result.AddMsg(QZ_LINK_ERR_SEND_ANS, kSource, __LINE__);
    fputs("TemplateCommAdaptTcp::SendAns--STEP[2]\n", stderr);
    fflush(stderr);
    return Report(result);
  }
  if (int code = SendPacket(message)) {
    result.SetCode((UINT)code);
    result.AddMsg(QZ_LINK_ERR_SEND_ANS, kSource, __LINE__);
    return Report(result);
  }
  sentSize = message.GetLength();
  return 0;
}

int Qz_TemplateComAdaptTcp::SendFailAns(int errorCode, const Qz_WString& errorMsg, int& sentSize)
{
  Qz_VariableList vars;
  Qz_DatasetList dss;
  linkframe::FailAnswerLists(m_pProvider, errorCode, errorMsg, vars);
  return SendAns(vars, dss, sentSize, 0);
}

Qz_Socket& Qz_TemplateComAdaptTcp::GetPeerSocket() { return m_peer; }
void Qz_TemplateComAdaptTcp::SetPeerSocketHandle(intptr_t handle)
{
  NoDelay(handle);
  linkframe::StoreHandle(m_peer, handle);
}
