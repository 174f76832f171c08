// TCP sockets on the loopback interface: a listening socket and a client of
// this library talking to each other, time-outs, closed peers and ports.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <qz/QzClassLib.h>

namespace {

int LocalPort(const Qz_Socket& s)
{
  sockaddr_in sa;
  int len = sizeof sa;
  if (getsockname((SOCKET)(UINT_PTR)s.GetHandle(), (sockaddr*)&sa, &len) != 0) return -1;
  return ntohs(sa.sin_port);
}

std::vector<char> Pattern(int n)
{
  std::vector<char> v(n);
  for (int i = 0; i < n; ++i) v[i] = (char)(i * 7 + i / 251);
  return v;
}

// A listener on an ephemeral loopback port with one accepted peer.
struct Pair {
  Qz_Socket listener, server, client;
  int port = -1;
  bool Open(const wchar_t* host = L"127.0.0.1")
  {
    if (listener.Create(0, L"127.0.0.1", 5) != 0) return false;
    port = LocalPort(listener);
    if (client.Connect(host, port, 2, 5) != 0) return false;
    Qz_WString peer;
    intptr_t h = listener.Accept(peer, 5);
    if (h == -1) return false;
    server.Attach(h);
    return peer == L"127.0.0.1";
  }
};

}  // namespace

TEST(Socket, HandlesStartClosed)
{
  Qz_Socket s;
  EXPECT_EQ(s.GetHandle(), -1);
  EXPECT_EQ(s.IsOpen(), 0);
  char c;
  EXPECT_LT(s.SendPacket("x", 1), 0);
  EXPECT_LT(s.RecvPacket(&c, 1, 1), 0);
  EXPECT_EQ(s.Detach(), -1);
  EXPECT_EQ(s.Create(0, L"not an address"), -1);
  EXPECT_FALSE(QzSysErrorStr(s.GetLastError()).IsEmpty());
}

TEST(Socket, LoopbackPairCarriesLargeDataBothWays)
{
  for (const wchar_t* host : {L"127.0.0.1", L"localhost"}) {
    SCOPED_TRACE(std::wstring(host).size());
    Pair p;
    ASSERT_TRUE(p.Open(host));
    const std::vector<char> data = Pattern(3 * 1024 * 1024 + 17);
    // A send this large only finishes while the other side reads.
    int sent = 0;
    std::thread writer([&] { sent = p.client.SendPacket(data.data(), (int)data.size()); });
    std::vector<char> got(data.size());
    EXPECT_EQ(p.server.RecvPacket(got.data(), (int)got.size(), 5), (int)got.size());
    writer.join();
    EXPECT_EQ(sent, (int)data.size());
    EXPECT_TRUE(got == data);

    ASSERT_EQ(p.server.SendPacket("answer", 6), 6);
    char back[6];
    ASSERT_EQ(p.client.RecvPacket(back, 6, 5), 6);
    EXPECT_EQ(std::string(back, 6), "answer");
  }
}

TEST(Socket, TimeOutAndClosedPeerGiveNothing)
{
  Pair p;
  ASSERT_TRUE(p.Open());
  char buf[16];
  DWORD t0 = GetTickCount();
  EXPECT_EQ(p.client.RecvPacket(buf, 4, 1), 0);  // nothing sent
  DWORD waited = GetTickCount() - t0;
  EXPECT_GE(waited, 900u);
  EXPECT_LT(waited, 3000u);
  EXPECT_EQ(p.client.GetLastError(), WSAETIMEDOUT);

  // Three of four bytes, then the peer closes: the packet is not complete.
  ASSERT_EQ(p.server.SendPacket("abc", 3), 3);
  p.server.Close();
  EXPECT_EQ(p.client.RecvPacket(buf, 4, 5), 0);
  EXPECT_EQ(p.client.RecvPacket(buf, 1, 5), 0);
}

TEST(Socket, DetachedHandleMovesToAnotherSocket)
{
  Pair p;
  ASSERT_TRUE(p.Open());
  intptr_t h = p.client.Detach();
  ASSERT_NE(h, -1);
  EXPECT_EQ(p.client.IsOpen(), 0);
  Qz_Socket other;
  other.Attach(h);
  EXPECT_EQ(other.GetHandle(), h);
  ASSERT_EQ(other.SendPacket("hello", 5), 5);
  char buf[5];
  ASSERT_EQ(p.server.RecvPacket(buf, 5, 5), 5);
  EXPECT_EQ(std::string(buf, 5), "hello");
}

TEST(Socket, AcceptAndConnectEndWithinTheirTimeOuts)
{
  Qz_Socket listener;
  ASSERT_EQ(listener.Create(0, L"127.0.0.1", 1), 0);
  const int port = LocalPort(listener);
  Qz_WString peer;
  DWORD t0 = GetTickCount();
  EXPECT_EQ(listener.Accept(peer, 1), -1);
  EXPECT_LT(GetTickCount() - t0, 3000u);
  // The port is taken while the listener holds it.
  Qz_Socket second;
  EXPECT_EQ(second.Create(port, L"127.0.0.1"), -1);
  listener.Close();

  Qz_Socket client;
  t0 = GetTickCount();
  EXPECT_LT(client.Connect(L"127.0.0.1", port, 1, 10), 0);
  EXPECT_LT(GetTickCount() - t0, 2500u);
  EXPECT_EQ(client.IsOpen(), 0);
  EXPECT_NE(client.GetLastError(), 0);
  EXPECT_LT(client.Connect(L"", port, 1, 10), 0);
  EXPECT_LT(client.Connect(L"127.0.0.1", 0, 1, 10), 0);
}
