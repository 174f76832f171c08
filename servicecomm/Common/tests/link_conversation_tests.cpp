// The TCP template's server and client sides over loopback, and the peers
// that stop answering.
#include "link_test_util.h"

#include <algorithm>
#include <vector>

namespace {

struct Client {
  explicit Client(const wchar_t* service = L"svc")
  {
    e.env.SetEnvStr(_GROUP_NAME, L"grp");
    e.env.SetEnvStr(_SERVICE_NAME, service);
    e.env.SetEnvStr(_SERVICE_TYPE, L"NORMAL");
    a.InitObject(&e.provider);
  }
  Env e;
  Qz_TemplateComAdaptTcp a;
};

// A peer that sends wire to the first client of listen, then waits until
// the client closes.
std::thread SendToFirstClient(Qz_Socket& listen, const std::string& wire)
{
  return std::thread([&listen, &wire] {
    Qz_WString peer;
    Qz_Socket p;
    p.Attach(listen.Accept(peer, 5));
    if (!p.IsOpen()) return;
    p.SendPacket(wire.data(), (int)wire.size());
    char none;
    p.RecvPacket(&none, 1, 5);  // until the client closes
  });
}

}  // namespace

TEST(LinkTcp, OneRequestTwoAnswersAccumulatedThenProtocolEnd)
{
  for (const wchar_t* type : {L"XML", L"BIN"}) {
    Server s;
    const int port = s.Listen();
    ASSERT_GT(port, 0);
    int second = -1, third = -1;
    std::wstring service, got;
    std::thread server([&] {
      intptr_t h = -1;
      Qz_WString peer;
      if (s.a.WaitConnection(h, peer) != 0) return;
      Qz_VariableList v;
      Qz_DatasetList d;
      if (s.a.RecvReq(v, d) != 0) return;
      service = s.e.provider.GetEnv(_SERVICE_NAME).GetString();
      got = Text(v, L"q");
      Qz_VariableList a1, a2;
      a1.AddStr(L"first", L"one");
      Qz_Dataset ds;
      ds.SetId(L"rows");
      a2.AddStr(L"second", L"two");
      Qz_DatasetList d2;
      d2.AddDataset(ds);
      int sent = 0;
      s.a.SendAns(a1, d, sent, 1);
      second = s.a.SendAns(a2, d2, sent, 0);
      third = s.a.SendAns(a2, d2, sent, 0);
      s.a.DestroyConnection();
    });
    Client c;
    c.a.SetStreamType(type);
    Qz_VariableList v;
    v.AddStr(L"q", L"question");
    Qz_DatasetList d;
    const int code = c.a.SendReq(v, d, L"127.0.0.1", port, 10, 1, 0);
    server.join();
    EXPECT_EQ(code, 0) << c.a.GetFailText().GetString();
    EXPECT_EQ(got, L"question");
    EXPECT_EQ(service, L"svc");
    ASSERT_EQ(v.Count(), 2);
    EXPECT_EQ(v.Id(0), L"first");
    EXPECT_EQ(v.Id(1), L"second");
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ((UINT)third, QZ_LINK_ERR_PROTOCOL_END);
    EXPECT_EQ(s.e.handler.system, 1);
    EXPECT_EQ(s.a.GetStreamType(), type);  // the server answered in the request's type
    EXPECT_EQ(c.a.GetMoreFlag(), 0);
  }
}

TEST(LinkTcp, FailAnswerCarriesIdsAndCode)
{
  Server s;
  s.e.env.SetEnvStr(_LISTENER_ID, L"L7");
  s.e.env.SetEnvStr(_REQUEST_ID, L"R9");
  const int port = s.Listen();
  std::thread server([&] {
    intptr_t h;
    Qz_WString peer;
    Qz_VariableList v;
    Qz_DatasetList d;
    int sent = 0;
    if (s.a.WaitConnection(h, peer) == 0 && s.a.RecvReq(v, d) == 0) s.a.SendFailAns(-5, L"no such service", sent);
    s.a.DestroyConnection();
  });
  Client c;
  Qz_VariableList v;
  Qz_DatasetList d;
  EXPECT_EQ(c.a.SendReq(v, d, L"127.0.0.1", port, 10, 1, 0), 0);
  server.join();
  EXPECT_EQ(Text(v, L"__ListenerNo__"), L"L7");
  EXPECT_EQ(Text(v, L"__ReqNo__"), L"R9");
  EXPECT_EQ(Text(v, L"ErrorCode"), L"-5");
  EXPECT_EQ(Text(v, L"ErrorMsg"), L"no such service");
}

TEST(LinkTcp, ChunkBoundaryAt8187And8188)
{
  Server s;
  const int port = s.Listen();
  std::string heads[2];
  std::thread server([&] {
    for (int i = 0; i < 2; ++i) {
      intptr_t h;
      Qz_WString peer;
      if (s.a.WaitConnection(h, peer) != 0) return;
      // Read the raw bytes: chunk headers and chunks.
      Qz_Socket& p = s.a.GetPeerSocket();
      for (int more = 1; more;) {
        char head[6] = {};
        if (p.RecvPacket(head, 5, 5) != 5) return;
        heads[i] += std::string(head) + ",";
        std::string body(atoi(std::string(head, 4).c_str()), '\0');
        if (p.RecvPacket(&body[0], (int)body.size(), 5) != (int)body.size()) return;
        more = head[4] == '1';
      }
      p.Close();
    }
  });
  for (int n : {8187, 8188}) {
    Client c;
    ASSERT_EQ(c.a.Connect(L"127.0.0.1", port, 2), 0);
    std::string bytes(n, 'q');
    EXPECT_EQ(c.a.SendPacket(Qz_Buffer(bytes.data(), n)), 0);
    Qz_Buffer reply;
    c.a.RecvPacket(reply, 5);  // waits for the server to close
    c.a.DestroyConnection();
  }
  server.join();
  EXPECT_EQ(heads[0], "81870,");
  EXPECT_EQ(heads[1], "81871,00010,");

  // An empty message is refused and nothing is sent.
  Client c;
  EXPECT_EQ((UINT)c.a.SendPacket(Qz_Buffer()), QZ_LINK_ERR_CLASS_OP);
  EXPECT_NE(c.a.GetFailText().Find(L"SendPacket"), -1);
}

namespace {

// A message in chunks of the sizes given in turn (the last one shorter).
std::string ChunkedBy(const Qz_Buffer& message, const std::vector<int>& sizes)
{
  std::string out;
  const int n = message.GetLength();
  for (int at = 0, k = 0; at < n; ++k) {
    int len = sizes[k % sizes.size()];
    if (len > n - at) len = n - at;
    char head[8];
    snprintf(head, sizeof(head), "%04d%d", len, at + len < n ? 1 : 0);
    out += std::string(head, 5) + std::string(message.GetData() + at, (size_t)len);
    at += len;
  }
  return out;
}

}  // namespace

TEST(LinkTcp, ChunksOfEverySizeArriveWholeAndTheNextMessageIsLeftForItsReceive)
{
  // Two answers back to back on one connection: the first in chunks of
  // uneven sizes (up to the longest a header can hold), the second as a
  // sender chunks it. The bytes are written at once, in pieces that split
  // chunk headers, and a few bytes at a time at the start.
  std::string big;
  for (int i = 0; big.size() < 60000; ++i) big += "<param id=\"p" + std::to_string(i) + "\" type=\"STRING\">v</param>";
  const Qz_Buffer first = Msg("XML", '1', "grp;svc;NORMAL", XmlParams(big));
  const Qz_Buffer second = Msg("XML", '0', "grp;svc;NORMAL", XmlParams("<param id=\"q\">last</param>"));
  const std::string wire = ChunkedBy(first, {1, 4, 5, 9999, 3, 8187, 20, 6, 777}) + ChunkedBy(second, {8187});
  struct Case {
    const char* name;
    int piece;     // bytes per write (0: all at once)
    int slowHead;  // the first bytes written this many at a time
  };
  const Case cases[] = {{"at once", 0, 0}, {"pieces of 4093", 4093, 0}, {"7 bytes at a time first", 0, 7}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Qz_Socket listen;
    ASSERT_EQ(listen.Create(0, L"127.0.0.1", 2), 0);
    const int port = BoundPort(listen.GetHandle());
    std::thread server([&] {
      Qz_WString peer;
      Qz_Socket p;
      p.Attach(listen.Accept(peer, 5));
      if (!p.IsOpen()) return;
      BOOL on = TRUE;
      setsockopt((SOCKET)p.GetHandle(), IPPROTO_TCP, TCP_NODELAY, (const char*)&on, sizeof(on));
      size_t at = 0;
      for (; k.slowHead && at < 420; at += (size_t)k.slowHead) {
        p.SendPacket(wire.data() + at, k.slowHead);
        Sleep(1);
      }
      while (at < wire.size()) {
        const size_t n = k.piece ? std::min((size_t)k.piece, wire.size() - at) : wire.size() - at;
        p.SendPacket(wire.data() + at, (int)n);
        at += n;
        if (k.piece) Sleep(1);
      }
      char none;
      p.RecvPacket(&none, 1, 5);  // until the client closes
    });
    Client c;
    ASSERT_EQ(c.a.Connect(L"127.0.0.1", port, 2), 0);
    Qz_Buffer got1, got2;
    EXPECT_EQ(c.a.RecvPacket(got1, 5), 0) << c.a.GetFailText().GetString();
    EXPECT_EQ(c.a.RecvPacket(got2, 5), 0) << c.a.GetFailText().GetString();
    c.a.DestroyConnection();
    server.join();
    EXPECT_EQ(got1.GetLength(), first.GetLength());
    EXPECT_TRUE(got1 == first);
    EXPECT_TRUE(got2 == second);
  }
}

// The shortest message there is (its header alone, 25 bytes with its chunk
// header) followed at once by the next: the first receive takes no byte of
// the next message, however the shortest one is chunked.
TEST(LinkTcp, TheShortestMessageLeavesTheNextOneWhole)
{
  const Qz_Buffer tiny = Msg("XML", '1', "", "");
  const Qz_Buffer second = Msg("XML", '0', "grp;svc;NORMAL", XmlParams("<param id=\"q\">last</param>"));
  const std::vector<std::vector<int>> chunkings = {{8187}, {1, 19}, {19, 1}, {5, 5, 5, 5}};
  for (const std::vector<int>& sizes : chunkings) {
    SCOPED_TRACE(sizes.size());
    const std::string wire = ChunkedBy(tiny, sizes) + ChunkedBy(second, {8187});
    Qz_Socket listen;
    ASSERT_EQ(listen.Create(0, L"127.0.0.1", 2), 0);
    const int port = BoundPort(listen.GetHandle());
    std::thread server = SendToFirstClient(listen, wire);
    Client c;
    ASSERT_EQ(c.a.Connect(L"127.0.0.1", port, 2), 0);
    Sleep(50);  // both messages wait in the socket
    Qz_Buffer got1, got2;
    EXPECT_EQ(c.a.RecvPacket(got1, 5), 0) << c.a.GetFailText().GetString();
    EXPECT_EQ(c.a.RecvPacket(got2, 5), 0) << c.a.GetFailText().GetString();
    c.a.DestroyConnection();
    server.join();
    EXPECT_TRUE(got1 == tiny);
    EXPECT_TRUE(got2 == second);
  }
}

// Large messages received in turn on one connection, each either held by
// its reader or let go before the next: every one arrives whole, of its own
// length, and one still held keeps its bytes while later ones arrive (a
// receive reuses the block of a message only after its reader let go).
TEST(LinkTcp, LargeMessagesInTurnStayWholeWhetherTheirReadersHoldThemOrNot)
{
  struct Case {
    int payload;  // bytes
    bool held;    // the reader keeps it until the end
  };
  // Lengths that differ in their last digit from the one before: a message
  // header's last byte is not the same as that of the message whose block
  // it may be received into.
  const Case cases[] = {{1000003, false}, {300001, true},  {1500007, false}, {200002, true},
                        {200009, true},   {70004, false},  {17000000, false}, {900005, false},
                        {900001, false}};
  const int n = (int)(sizeof(cases) / sizeof(cases[0]));
  std::vector<Qz_Buffer> sent;
  for (int i = 0; i < n; ++i) {
    std::string payload((size_t)cases[i].payload, '\0');
    for (size_t k = 0; k < payload.size(); ++k) payload[k] = (char)('a' + (k * 7 + (size_t)i * 3) % 26);
    sent.push_back(Msg("BIN", i + 1 < n ? '1' : '0', "grp;svc;NORMAL", payload));
  }
  Server s;
  const int port = s.Listen();
  ASSERT_GT(port, 0);
  std::thread server([&] {
    intptr_t h = -1;
    Qz_WString peer;
    if (s.a.WaitConnection(h, peer) != 0) return;
    for (const Qz_Buffer& m : sent)
      if (s.a.SendPacket(m) != 0) return;
    Qz_Buffer none;
    s.a.RecvPacket(none, 10);  // until the client closes
    s.a.DestroyConnection();
  });
  Client c;
  ASSERT_EQ(c.a.Connect(L"127.0.0.1", port, 2), 0);
  std::vector<Qz_Buffer> held;
  std::vector<int> heldIndex;
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    Qz_Buffer got;
    ASSERT_EQ(c.a.RecvPacket(got, 10), 0) << c.a.GetFailText().GetString();
    EXPECT_EQ(got.GetLength(), sent[i].GetLength());
    EXPECT_TRUE(got == sent[i]);
    if (cases[i].held) {
      held.push_back(got);
      heldIndex.push_back(i);
    }
  }
  c.a.DestroyConnection();
  server.join();
  for (size_t k = 0; k < held.size(); ++k) {
    SCOPED_TRACE(heldIndex[k]);
    EXPECT_TRUE(held[k] == sent[heldIndex[k]]);
  }
}

// A large message its reader still holds when the last adaptor is gone is
// the reader's alone: no adaptor keeps a reference to it behind it (the
// module may be unloaded next, and the block would never be freed).
TEST(LinkTcp, ALargeMessageHeldPastTheLastAdaptorIsItsReadersAlone)
{
  const Qz_Buffer sent = Msg("BIN", '0', "grp;svc;NORMAL", std::string(1000000, 'k'));
  const std::string wire = ChunkedBy(sent, {8187});
  Qz_Socket listen;
  ASSERT_EQ(listen.Create(0, L"127.0.0.1", 2), 0);
  const int port = BoundPort(listen.GetHandle());
  std::thread server = SendToFirstClient(listen, wire);
  Qz_Buffer got;
  {
    Client c;
    ASSERT_EQ(c.a.Connect(L"127.0.0.1", port, 2), 0);
    EXPECT_EQ(c.a.RecvPacket(got, 5), 0) << c.a.GetFailText().GetString();
    c.a.DestroyConnection();
  }
  server.join();
  EXPECT_TRUE(got == sent);
  EXPECT_EQ(got.GetRefCount(), 1);
}

// A short message after a large one its reader let go of gets a block of
// its own size: it does not hold the large one's block as long as its
// reader keeps it.
TEST(LinkTcp, AShortMessageAfterALargeOneGetsABlockOfItsOwnSize)
{
  const Qz_Buffer large = Msg("BIN", '1', "grp;svc;NORMAL", std::string(1000000, 'l'));
  const Qz_Buffer small = Msg("BIN", '0', "grp;svc;NORMAL", std::string(2000, 's'));
  const std::string wire = ChunkedBy(large, {8187}) + ChunkedBy(small, {8187});
  Qz_Socket listen;
  ASSERT_EQ(listen.Create(0, L"127.0.0.1", 2), 0);
  const int port = BoundPort(listen.GetHandle());
  std::thread server = SendToFirstClient(listen, wire);
  Client c;
  ASSERT_EQ(c.a.Connect(L"127.0.0.1", port, 2), 0);
  Qz_Buffer got;
  EXPECT_EQ(c.a.RecvPacket(got, 5), 0) << c.a.GetFailText().GetString();
  EXPECT_TRUE(got == large);
  got.Empty();
  EXPECT_EQ(c.a.RecvPacket(got, 5), 0) << c.a.GetFailText().GetString();
  c.a.DestroyConnection();
  server.join();
  EXPECT_TRUE(got == small);
  EXPECT_LT(QzBlockHeader(got.GetData())->capacity, 64 * 1024);
}

// A message that ends before the bytes received with it (one shorter than
// its own header; one whose header announces more than its chunks hold, so
// that a receive bounded by that length takes more) has taken the start of
// the next message: the receive fails and ends the connection instead of
// reading on from inside the next message, where a message hidden in its
// payload would come out as one of the peer's own.
TEST(LinkTcp, AMessageThatEndsBeforeItsBytesEndsTheConnection)
{
  const Qz_Buffer hidden = Msg("XML", '0', "grp;svc;NORMAL", XmlParams("<param id=\"q\">hidden</param>"));
  const std::string hiddenWire = ChunkedBy(hidden, {8187});
  const std::string route = "grp;svc;NORMAL";
  const Qz_Buffer next = Msg("XML", '0', route, "pad" + hiddenWire);
  const std::string nextWire = ChunkedBy(next, {8187});
  // Where the hidden message starts in the next one's bytes.
  const int hiddenAt = QZ_LINK_CHUNK_HEADER + QZ_LINK_HEADER + (int)route.size() + 3;
  // A header alone as the first chunk, announcing so many payload bytes
  // that the receive after it reaches up to the hidden message, then a last
  // chunk of five bytes.
  char head[32];
  snprintf(head, sizeof(head), "XML0%06d%010d", 0, hiddenAt + QZ_LINK_CHUNK_HEADER);
  const std::string announcesMore = "00201" + std::string(head, QZ_LINK_HEADER) + "00050abcde";
  struct Case {
    const char* name;
    std::string wire;
  };
  const Case cases[] = {{"shorter than its header", "00050hello" + nextWire},
                        {"announces more than it holds", announcesMore + nextWire}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Qz_Socket listen;
    ASSERT_EQ(listen.Create(0, L"127.0.0.1", 2), 0);
    const int port = BoundPort(listen.GetHandle());
    std::thread server([&] {
      Qz_WString peer;
      Qz_Socket p;
      p.Attach(listen.Accept(peer, 5));
      if (!p.IsOpen()) return;
      p.SendPacket(k.wire.data(), (int)k.wire.size());
      char none;
      p.RecvPacket(&none, 1, 5);  // until the client closes
    });
    Client c;
    ASSERT_EQ(c.a.Connect(L"127.0.0.1", port, 2), 0);
    Sleep(50);  // both messages wait in the socket
    Qz_Buffer got1, got2;
    EXPECT_NE(c.a.RecvPacket(got1, 5), 0);
    const DWORD t0 = GetTickCount();
    EXPECT_NE(c.a.RecvPacket(got2, 5), 0);
    EXPECT_LT(GetTickCount() - t0, 3000u);  // the connection is ended, not waited on
    EXPECT_FALSE(got2 == hidden);
    c.a.DestroyConnection();
    server.join();
  }
}

TEST(LinkTcp, ListenOnlyWithMonitorZeroAndMissingPortReported)
{
  Server s;
  s.e.env.SetEnvStr(_MONITOR_PORT, L"0");
  EXPECT_GT(s.Listen(), 0);
  EXPECT_FALSE(s.a.GetMonitorSocket().IsOpen());
  EXPECT_EQ(s.a.OnUnloadListen(), 0);
  EXPECT_FALSE(s.a.GetListenSocket().IsOpen());

  Env e;
  Qz_TemplateComAdaptTcp a;
  a.InitObject(&e.provider);
  EXPECT_EQ((UINT)a.OnLoadListen(), QZ_LINK_ERR_ENV_MISSING);
  EXPECT_EQ(e.handler.system, 1);
  intptr_t h = 3;
  Qz_WString peer;
  EXPECT_EQ((UINT)a.WaitConnection(h, peer), QZ_LINK_ERR_CLASS_OP);
  EXPECT_EQ(h, -1);
}

TEST(LinkTcp, DualWaitAcceptsOnTheMonitorPort)
{
  Server s;
  // Both ports from the system: open the monitor socket by hand.
  ASSERT_GT(s.Listen(), 0);
  ASSERT_EQ(s.a.GetMonitorSocket().Create(0, L"127.0.0.1", 10), 0);
  const int monitor = BoundPort(s.a.GetMonitorSocket().GetHandle());
  Qz_Socket c;
  ASSERT_EQ(c.Connect(L"127.0.0.1", monitor, 2, 5), 0);
  intptr_t first = 9, second = 9;
  Qz_WString a1, a2;
  int which = 0;
  EXPECT_EQ(s.a.WaitConnectionDual(first, second, a1, a2, which), 0);
  EXPECT_EQ(which, 2);
  EXPECT_EQ(first, -1);
  EXPECT_NE(second, -1);
  EXPECT_EQ(a2, L"127.0.0.1");
  EXPECT_EQ(s.a.GetPeerSocket().GetHandle(), second);
}

TEST(LinkTcp, DualWaitWithBothPortsReadyKeepsBothConnections)
{
  Server s;
  const int listen = s.Listen();
  ASSERT_GT(listen, 0);
  ASSERT_EQ(s.a.GetMonitorSocket().Create(0, L"127.0.0.1", 10), 0);
  const int monitor = BoundPort(s.a.GetMonitorSocket().GetHandle());
  Qz_Socket c1, c2;
  ASSERT_EQ(c1.Connect(L"127.0.0.1", listen, 2, 5), 0);
  ASSERT_EQ(c2.Connect(L"127.0.0.1", monitor, 2, 5), 0);
  Sleep(200);  // both connections wait in their queues
  intptr_t first = -1, second = -1;
  Qz_WString a1, a2;
  int which = 0;
  ASSERT_EQ(s.a.WaitConnectionDual(first, second, a1, a2, which), 0);
  ASSERT_EQ(which, 3);
  ASSERT_NE(first, -1);
  ASSERT_NE(second, -1);
  EXPECT_EQ(s.a.GetPeerSocket().GetHandle(), second) << "the peer is the monitor connection";
  // Both handles are live connections: each client hears its own.
  EXPECT_EQ(send((SOCKET)first, "one", 3, 0), 3);
  EXPECT_EQ(send((SOCKET)second, "two", 3, 0), 3);
  char got[4] = {};
  EXPECT_EQ(c1.RecvPacket(got, 3, 2), 3);
  EXPECT_STREQ(got, "one");
  EXPECT_EQ(c2.RecvPacket(got, 3, 2), 3);
  EXPECT_STREQ(got, "two");
  // The caller hands the first connection back to the peer socket: it is
  // stored, and the monitor connection it held is not closed either.
  s.a.SetPeerSocketHandle(first);
  EXPECT_EQ(s.a.GetPeerSocket().GetHandle(), first);
  EXPECT_EQ(send((SOCKET)second, "end", 3, 0), 3);
  EXPECT_EQ(c2.RecvPacket(got, 3, 2), 3);
  EXPECT_STREQ(got, "end");
  closesocket((SOCKET)second);
}

TEST(LinkTcp, ConnectRefusedAndSilentServerGiveClearErrorsAndOnlyTheErrorVariables)
{
  // A port nobody listens on.
  Qz_Socket probe;
  ASSERT_EQ(probe.Create(0, L"127.0.0.1", 1), 0);
  const int closed = BoundPort(probe.GetHandle());
  probe.Close();
  Client c;
  Qz_VariableList v;
  v.AddStr(L"q", L"1");
  Qz_DatasetList d;
  EXPECT_EQ((UINT)c.a.SendReq(v, d, L"127.0.0.1", closed, 1, 1, 0), QZ_LINK_ERR_CONNECT);
  EXPECT_EQ(v.Count(), 2);
  EXPECT_EQ(Text(v, L"ErrorCode"), std::to_wstring((int)QZ_LINK_ERR_CONNECT));
  EXPECT_NE(Text(v, L"ErrorMsg").find(L"Connect"), std::wstring::npos);

  // A server that takes the request and never answers: the answer wait ends.
  Qz_Socket silent;
  ASSERT_EQ(silent.Create(0, L"127.0.0.1", 4), 0);
  const int port = BoundPort(silent.GetHandle());
  Client c2;
  Qz_VariableList v2;
  v2.AddStr(L"q", L"1");
  const DWORD t0 = GetTickCount();
  EXPECT_EQ((UINT)c2.a.SendReq(v2, d, L"127.0.0.1", port, 1, 1, 0), QZ_LINK_ERR_CLASS_OP);
  EXPECT_LT(GetTickCount() - t0, 5000u);
  EXPECT_EQ(v2.Count(), 2);
  EXPECT_NE(Text(v2, L"ErrorMsg").find(L"RecvPacket2"), std::wstring::npos);
  EXPECT_FALSE(c2.a.GetPeerSocket().IsOpen());  // closed on the failure path too
}

namespace {

// A request of the type given, as a client that frames by hand sends it.
std::string Chunked(const Qz_Buffer& message)
{
  char head[8];
  snprintf(head, sizeof(head), "%04d0", message.GetLength());
  return std::string(head, 5) + std::string(message.GetData(), (size_t)message.GetLength());
}

}  // namespace

TEST(LinkTcp, TheFailureAnswerToABadStreamTypeIsOneTheClientReads)
{
  Server s;
  const int port = s.Listen();
  UINT refused = 0;
  std::thread server([&] {
    intptr_t h;
    Qz_WString peer;
    Qz_VariableList v;
    Qz_DatasetList d;
    int sent = 0;
    if (s.a.WaitConnection(h, peer) != 0) return;
    refused = (UINT)s.a.RecvReq(v, d);
    s.a.SendFailAns((int)refused, L"unknown stream type", sent);
    s.a.DestroyConnection();
  });
  Qz_Socket raw;
  ASSERT_EQ(raw.Connect(L"127.0.0.1", port, 2, 5), 0);
  const std::string request = Chunked(Msg("ABC", '0', "grp;svc;NORMAL", XmlParams("")));
  ASSERT_EQ(raw.SendPacket(request.data(), (int)request.size()), (int)request.size());
  // The client reads the answer on the same connection.
  Client c;
  c.a.SetPeerSocketHandle(raw.Detach());
  Qz_VariableList v;
  Qz_DatasetList d;
  int size = 0, more = 1;
  const int code = c.a.RecvAns(v, d, size, more, 5);
  server.join();
  EXPECT_EQ(refused, QZ_LINK_ERR_STREAM_TYPE);
  EXPECT_EQ(code, 0) << c.a.GetFailText().GetString();
  EXPECT_EQ(c.a.GetStreamType(), L"XML");
  EXPECT_EQ(Text(v, L"ErrorCode"), std::to_wstring((int)QZ_LINK_ERR_STREAM_TYPE));
  EXPECT_EQ(Text(v, L"ErrorMsg"), L"unknown stream type");
  EXPECT_EQ(more, 0);
}

TEST(LinkTcp, ATricklingClientIsCutOffAtTheDeadlineAndTheNextIsServed)
{
  Server s;
  const int port = s.Listen();
  DWORD cutAfter = 0;
  UINT cutCode = 0;
  std::wstring second;
  std::thread server([&] {
    for (int i = 0; i < 2; ++i) {
      intptr_t h;
      Qz_WString peer;
      if (s.a.WaitConnection(h, peer) != 0) return;
      if (i == 0) {
        // A time-out of 2 s, for the gaps and for the whole request.
        const DWORD t0 = GetTickCount();
        Qz_Buffer message;
        cutCode = (UINT)s.a.RecvPacket(message, 2);
        cutAfter = GetTickCount() - t0;
        s.a.GetPeerSocket().Close();
        continue;
      }
      Qz_VariableList v;
      Qz_DatasetList d;
      if (s.a.RecvReq(v, d) != 0) return;
      second = Text(v, L"q");
      Qz_VariableList answer;
      answer.AddStr(L"a", L"served");
      int sent = 0;
      s.a.SendAns(answer, d, sent, 0);
    }
  });
  // One byte every 100 ms: each gap is short, the request takes 30 s.
  std::thread trickle([&] {
    Qz_Socket slow;
    if (slow.Connect(L"127.0.0.1", port, 2, 5) != 0) return;
    const std::string request = Chunked(Msg("XML", '0', "grp;svc;NORMAL", XmlParams(std::string(260, 'x'))));
    for (char c : request) {
      if (slow.SendPacket(&c, 1) != 1) return;
      Sleep(100);
    }
  });
  Sleep(300);
  Client c;
  Qz_VariableList v;
  v.AddStr(L"q", L"next");
  Qz_DatasetList d;
  const int code = c.a.SendReq(v, d, L"127.0.0.1", port, 10, 1, 0);
  server.join();
  trickle.join();
  EXPECT_EQ(cutCode, QZ_LINK_ERR_CLASS_OP);
  EXPECT_GE(cutAfter, 1800u);
  EXPECT_LT(cutAfter, 4000u);
  EXPECT_EQ(code, 0) << c.a.GetFailText().GetString();
  EXPECT_EQ(second, L"next");
  EXPECT_EQ(Text(v, L"a"), L"served");
}
