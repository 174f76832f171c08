// Against link_peer.py, a framing peer of its own: skipped without it.
#include "link_test_util.h"

#include <stdlib.h>

namespace {

// Gives 0 when the variable is missing or holds no number, which the tests take as "no peer
// running".
int PeerPort(const wchar_t* name)
{
  const wchar_t* v = _wgetenv(name);
  return v ? _wtoi(v) : 0;
}

// One client call with its own environment, adaptor and lists. The scene name is set as the
// service name, so it travels to the peer in the route.
struct Call {
  explicit Call(const wchar_t* scene, int withGroup = 1)
  {
    if (withGroup) e.env.SetEnvStr(_GROUP_NAME, L"grp");
    e.env.SetEnvStr(_SERVICE_NAME, scene);
    e.env.SetEnvStr(_SERVICE_TYPE, L"NORMAL");
    a.InitObject(&e.provider);
  }
  int Send(int answerTimeout = 5)
  {
    return a.SendReq(vars, dss, L"127.0.0.1", PeerPort(L"LINK_PEER_TCP"), answerTimeout, 2, 0);
  }
  // Members are destroyed in reverse order: the adaptor goes before the provider it was
  // initialised with. Keep e declared ahead of a.
  Env e;
  Qz_TemplateComAdaptTcp a;
  Qz_VariableList vars;
  Qz_DatasetList dss;
};

// GTEST_SKIP returns from the function it stands in, so the macro works only directly in a test
// body, before any thread is started.
#define NEED_PEER() \
  if (PeerPort(L"LINK_PEER_TCP") <= 0) GTEST_SKIP() << "run by link_peer.py"

}  // namespace

TEST(LinkPeer, TwoAnswersFromThePeerAccumulate)
{
  NEED_PEER();
  Call c(L"echo2");
  c.vars.AddStr(L"a", L"1");
  ASSERT_EQ(c.Send(), 0) << c.a.GetFailText().GetString();
  // The second answer's variable stands last and the first answer's is still present, so a later
  // answer adds to the list instead of replacing it.
  ASSERT_EQ(c.vars.Count(), 3);
  EXPECT_EQ(Text(c.vars, L"first"), L"one");
  EXPECT_EQ(Text(c.vars, L"second"), L"two");
  EXPECT_EQ(c.vars.Id(2), L"second");
}

TEST(LinkPeer, MissingGroupIsEmptyAndLargeRequestsSpanChunks)
{
  NEED_PEER();
  Call c(L"nogroup", 0);
  ASSERT_EQ(c.Send(), 0);
  EXPECT_EQ(Text(c.vars, L"group"), L"empty");
  Call big(L"big");
  // Chunks carry at most 8187 bytes, so 20000 characters need at least three of them.
  big.vars.AddStr(L"blob", std::wstring(20000, L'b').c_str());
  ASSERT_EQ(big.Send(), 0) << big.a.GetFailText().GetString();
  EXPECT_EQ(Text(big.vars, L"blob").size(), 20000u);
  Call bin(L"bin");
  bin.a.SetStreamType(L"BIN");
  bin.vars.AddStr(L"x", L"y");
  ASSERT_EQ(bin.Send(), 0) << bin.a.GetFailText().GetString();
  EXPECT_EQ(Text(bin.vars, L"kind"), L"BIN");
}

TEST(LinkPeer, ChunksUpTo9999BytesAreAccepted)
{
  NEED_PEER();
  Call c(L"wide");
  ASSERT_EQ(c.Send(), 0) << c.a.GetFailText().GetString();
  // A chunk length has four digits, so 9999 is the largest possible. 30000 characters exceed 3 *
  // 9999 = 29997 and take at least four chunks.
  EXPECT_EQ(Text(c.vars, L"w").size(), 30000u);
}

TEST(LinkPeer, RawPacketsAreChunkedAtTheBoundary)
{
  NEED_PEER();
  // A chunk header is a four-digit length and a more flag, and the peer answers with the headers
  // it saw. 8187 bytes fill one chunk, "81870", with no empty chunk after it; 8188 leave one byte
  // over, "00010"; 24563 give three full chunks and a last one of 2 bytes.
  for (int n : {8187, 8188, 3 * 8187 + 2}) {
    Call c(L"raw");
    ASSERT_EQ(c.a.Connect(L"127.0.0.1", PeerPort(L"LINK_PEER_TCP"), 2), 0);
    std::string bytes(n, 'r');
    ASSERT_EQ(c.a.SendPacket(Qz_Buffer(bytes.data(), n)), 0);
    Qz_Buffer reply;
    ASSERT_EQ(c.a.RecvPacket(reply, 5), 0);
    const std::string heads(reply.GetData(), reply.GetLength());
    if (n == 8187) EXPECT_EQ(heads, "81870");
    else if (n == 8188) EXPECT_EQ(heads, "81871,00010");
    else EXPECT_EQ(heads, "81871,81871,81871,00020");
    c.a.DestroyConnection();
  }
}

TEST(LinkPeer, BrokenAnswersGiveClearErrorsAndOnlyTheErrorVariables)
{
  NEED_PEER();
  // QZ_LINK_ERR_NOTHING in a row does not mean success: it marks a scene where any non-zero code
  // is accepted and the message text decides.
  struct Case {
    const wchar_t* scene;
    UINT code;
    const wchar_t* says;
  } cases[] = {
      {L"truncated", QZ_LINK_ERR_NOTHING, L"announces"},
      {L"cut", QZ_LINK_ERR_CLASS_OP, L"RecvPacket3"},
      {L"badlen", QZ_LINK_ERR_NOTHING, L"digits"},
      {L"badchunk", QZ_LINK_ERR_CLASS_OP, L"chunk header"},
      {L"badtype", QZ_LINK_ERR_STREAM_TYPE, L"ABC"},
      {L"route2", QZ_LINK_ERR_ROUTE, L"three parts"},
      {L"notstream", QZ_LINK_ERR_NOTHING, L"not an XML stream"},
      {L"close", QZ_LINK_ERR_CLASS_OP, L"RecvPacket2"},
      {L"silent", QZ_LINK_ERR_CLASS_OP, L"RecvPacket2"},
  };
  for (const Case& k : cases) {
    Call c(k.scene);
    c.vars.AddStr(L"keep", L"no");
    const DWORD t0 = GetTickCount();
    const UINT code = (UINT)c.Send(1);
    // The call was given an answer timeout of 1, so even the silent peer must not hold it much
    // longer; the limit leaves room for connecting and slow machines.
    EXPECT_LT(GetTickCount() - t0, 4000u) << k.scene;
    EXPECT_NE(code, 0u) << k.scene;
    if (k.code != QZ_LINK_ERR_NOTHING) EXPECT_EQ(code, k.code) << k.scene;
    // Only ErrorCode and ErrorMsg may remain. "keep" must be gone, and so must anything read from
    // the broken answer.
    EXPECT_EQ(c.vars.Count(), 2) << k.scene;
    EXPECT_EQ(c.dss.Count(), 0) << k.scene;
    EXPECT_EQ(Text(c.vars, L"ErrorCode"), std::to_wstring((int)code)) << k.scene;
    EXPECT_NE(Text(c.vars, L"ErrorMsg").find(k.says), std::wstring::npos)
        << k.scene << ": " << c.a.GetFailText().GetString();
    EXPECT_GE(c.e.handler.system, 1) << k.scene;
  }
}

// The client call hands the server's port to the peer, which then acts as a client of that server
// and reports its findings as "verdict" in the answer to the first call.
TEST(LinkPeer, ServerSideAnswersAPythonClient)
{
  NEED_PEER();
  Server s;
  Qz_TemplateComAdaptTcp& server = s.a;
  const int port = s.Listen();
  ASSERT_GT(port, 0);
  int last = -1, after = -1;
  std::thread t([&] {
    intptr_t h;
    Qz_WString peer;
    Qz_VariableList v;
    Qz_DatasetList d;
    // Leaving early keeps last and after at -1, so the checks at the end fail instead of passing
    // on unset values.
    if (server.WaitConnection(h, peer) != 0 || server.RecvReq(v, d) != 0) return;
    Qz_VariableList a1;
    a1.AddInt(L"len", Text(v, L"q").size());
    int sent = 0;
    // The final argument 1 announces more answers, so the following SendFailAns is still allowed.
    // That one ends the exchange, and the next must be refused with QZ_LINK_ERR_PROTOCOL_END.
    server.SendAns(a1, d, sent, 1);
    last = server.SendFailAns(0, L"done", sent);
    after = server.SendFailAns(0, L"again", sent);
    server.DestroyConnection();
  });
  Call c(L"callme");
  c.vars.AddInt(L"port", port);
  EXPECT_EQ(c.Send(20), 0);
  // The thread writes last and after; they may be read only once it has been joined.
  t.join();
  EXPECT_EQ(Text(c.vars, L"verdict"), L"ok");
  EXPECT_EQ(last, 0);
  EXPECT_EQ((UINT)after, QZ_LINK_ERR_PROTOCOL_END);
}

TEST(LinkPeer, AnswersAStrictXmlReaderCanRead)
{
  // The Python client sends a request of an unknown stream type, then one
  // whose route and values hold control characters; it reads both answers
  // with its XML parser, which refuses what XML 1.0 cannot carry.
  NEED_PEER();
  Server s;
  Qz_TemplateComAdaptTcp& listener = s.a;
  const int port = s.Listen();
  ASSERT_GT(port, 0);
  UINT refused = 0;
  std::thread t([&] {
    for (int i = 0; i < 2; ++i) {
      // One adaptor per request, on the one listening socket.
      Qz_TemplateComAdaptTcp server;
      server.InitObject(&s.e.provider);
      intptr_t h;
      Qz_WString peer;
      if (listener.WaitConnection(h, peer) != 0) return;
      // Detach takes the accepted socket away from the listener, so only the adaptor serving this
      // request closes it and the listener is free for the next one.
      server.SetPeerSocketHandle(listener.GetPeerSocket().Detach());
      Qz_VariableList v;
      Qz_DatasetList d;
      int sent = 0;
      if (UINT code = (UINT)server.RecvReq(v, d)) {
        refused = code;
        server.SendFailAns((int)code, L"refused", sent);
      } else {
        // Echoes the service name of the route and every value.
        v.AddStr(L"service", s.e.env.GetEnv(_SERVICE_NAME));
        server.SendAns(v, d, sent, 0);
      }
      server.DestroyConnection();
    }
  });
  Call c(L"callstrict");
  c.vars.AddInt(L"port", port);
  EXPECT_EQ(c.Send(20), 0);
  t.join();
  EXPECT_EQ(Text(c.vars, L"verdict"), L"ok");
  EXPECT_EQ(refused, QZ_LINK_ERR_STREAM_TYPE);
}

TEST(LinkPeer, OneUdpDatagramRoundTrip)
{
  // NEED_PEER looks at the TCP port only, so the UDP port has its own check here.
  if (PeerPort(L"LINK_PEER_UDP") <= 0) GTEST_SKIP() << "run by link_peer.py";
  Qz_EnvProvider env;
  Qz_Provider provider(&env);
  env.SetEnvStr(_GROUP_NAME, L"grp");
  env.SetEnvStr(_SERVICE_NAME, L"udp");
  env.SetEnvStr(_SERVICE_TYPE, L"NORMAL");
  Qz_TemplateComAdaptUdp u;
  u.InitObject(&provider);
  Qz_VariableList v;
  v.AddStr(L"ping", L"1");
  Qz_DatasetList d;
  ASSERT_EQ(u.SendReq(v, d, L"127.0.0.1", PeerPort(L"LINK_PEER_UDP"), 5, 1, 0), 0)
      << u.GetFailText().GetString();
  EXPECT_EQ(Text(v, L"pong"), L"2");
  // "ping" was sent and only "pong" is left: the answer's variables take the place of the
  // request's.
  EXPECT_EQ(v.Count(), 1);

  // A peer that never answers: the wait ends and only the error remains.
  env.SetEnvStr(_SERVICE_NAME, L"udpsilent");
  Qz_TemplateComAdaptUdp quiet;
  quiet.InitObject(&provider);
  const DWORD t0 = GetTickCount();
  EXPECT_EQ((UINT)quiet.SendReq(v, d, L"127.0.0.1", PeerPort(L"LINK_PEER_UDP"), 1, 1, 0), QZ_LINK_ERR_CLASS_OP);
  EXPECT_LT(GetTickCount() - t0, 4000u);
  // The list still held "pong" from the first call; the count of 2 shows that the failed call
  // replaced it with the two error variables.
  EXPECT_EQ(v.Count(), 2);
  EXPECT_NE(Text(v, L"ErrorMsg").find(L"RecvPacket"), std::wstring::npos);
}
