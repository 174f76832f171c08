// TCP sockets on the loopback interface: a listening socket and a client of
// this library talking to each other, time-outs, closed peers and ports.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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

// A peer that sends small pieces one after another as fast as it can (far
// slower than a receive of 64 MB needs): bytes are waiting at nearly every
// turn of the receive, which must still end at its deadline; bytes beyond
// the buffer stay for the next receive.
TEST(Socket, BytesKeepArrivingAndTheReceiveStillEndsAtItsDeadline)
{
  Pair p;
  ASSERT_TRUE(p.Open());
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    const DWORD t0 = GetTickCount();
    const std::vector<char> piece = Pattern(64);
    while (!stop && GetTickCount() - t0 < 10000)
      if (p.server.SendPacket(piece.data(), (int)piece.size()) != (int)piece.size()) return;
  });
  const int want = 64 * 1024 * 1024;
  std::vector<char> buf(want);
  const DWORD t0 = GetTickCount();
  const int got = p.client.RecvSome(buf.data(), want, want, 5, GetTickCount64() + 500);
  const DWORD took = GetTickCount() - t0;
  stop = true;
  trickle.join();
  EXPECT_EQ(got, 0);
  EXPECT_EQ(p.client.GetLastError(), WSAETIMEDOUT);
  EXPECT_GE(took, 450u);
  EXPECT_LT(took, 2500u);

  // Ten bytes waiting, a receive of at most four: the other six stay.
  Pair q;
  ASSERT_TRUE(q.Open());
  ASSERT_EQ(q.server.SendPacket("0123456789", 10), 10);
  Sleep(100);
  char four[4], six[6];
  ASSERT_EQ(q.client.RecvSome(four, 1, 4, 5), 4);
  EXPECT_EQ(std::string(four, 4), "0123");
  ASSERT_EQ(q.client.RecvPacket(six, 6, 5), 6);
  EXPECT_EQ(std::string(six, 6), "456789");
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

TEST(Socket, SendToAPeerThatNeverReadsEndsWithTheSendTimeOut)
{
  Pair p;
  ASSERT_TRUE(p.Open());
  Qz_Socket c;  // connected but never accepted nor read
  ASSERT_EQ(c.Connect(L"127.0.0.1", p.port, 1, 1), 0);
  std::vector<char> big(64 * 1024 * 1024);
  DWORD t0 = GetTickCount();
  EXPECT_EQ(c.SendPacket(big.data(), (int)big.size()), -1);
  EXPECT_LT(GetTickCount() - t0, 5000u);
  EXPECT_EQ(c.GetLastError(), WSAETIMEDOUT);
}

// Pieces sent together arrive as one run of bytes in their order: more
// pieces than one call into the system takes, empty ones among them, and a
// piece so large that the system takes it in parts while the peer reads.
TEST(Socket, PiecesArriveAsOneRunInTheirOrder)
{
  Pair p;
  ASSERT_TRUE(p.Open());
  const std::vector<char> data = Pattern(4 * 1024 * 1024 + 300);
  std::vector<const char*> pieces;
  std::vector<int> lengths;
  int at = 0;
  for (int i = 0; i < 300; ++i) {
    const int len = i % 7 == 3 ? 0 : 1 + (i * 37) % 1000;
    pieces.push_back(data.data() + at);
    lengths.push_back(len);
    at += len;
    if (i == 150) {  // the large piece in the middle
      pieces.push_back(data.data() + at);
      lengths.push_back(3 * 1024 * 1024);
      at += 3 * 1024 * 1024;
    }
  }
  int sent = 0;
  std::thread writer([&] { sent = p.client.SendPieces(pieces.data(), lengths.data(), (int)pieces.size()); });
  std::vector<char> got(at);
  EXPECT_EQ(p.server.RecvPacket(got.data(), at, 5), at);
  writer.join();
  EXPECT_EQ(sent, at);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));

  // Nothing of a call with a wrong piece is sent.
  const char* bad[] = {"ab", nullptr};
  const int badLengths[] = {2, 3};
  EXPECT_EQ(p.client.SendPieces(bad, badLengths, 2), -1);
  const int negative[] = {2, -1};
  EXPECT_EQ(p.client.SendPieces(bad, negative, 2), -1);
  EXPECT_EQ(p.client.GetLastError(), WSAEINVAL);
  const char* word[] = {"ok"};
  const int wordLength[] = {2};
  ASSERT_EQ(p.client.SendPieces(word, wordLength, 1), 2);
  char back[2];
  ASSERT_EQ(p.server.RecvPacket(back, 2, 5), 2);
  EXPECT_EQ(std::string(back, 2), "ok");
  Qz_Socket closed;
  EXPECT_EQ(closed.SendPieces(word, wordLength, 1), -1);
}

TEST(Socket, PiecesToAPeerThatNeverReadsEndWithTheSendTimeOut)
{
  Pair p;
  ASSERT_TRUE(p.Open());
  Qz_Socket c;  // connected but never accepted nor read
  ASSERT_EQ(c.Connect(L"127.0.0.1", p.port, 1, 1), 0);
  std::vector<char> big(32 * 1024 * 1024);
  const char* pieces[] = {big.data(), big.data()};
  const int lengths[] = {(int)big.size(), (int)big.size()};
  DWORD t0 = GetTickCount();
  EXPECT_EQ(c.SendPieces(pieces, lengths, 2), -1);
  EXPECT_LT(GetTickCount() - t0, 5000u);
  EXPECT_EQ(c.GetLastError(), WSAETIMEDOUT);
}

TEST(UdpSocket, DatagramRoundTripWithAPlainWinsockPeer)
{
  Qz_Socket starter;  // keeps Winsock up for the plain peer
  ASSERT_EQ(starter.Create(0, L"127.0.0.1"), 0);
  SOCKET peer = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  ASSERT_NE(peer, INVALID_SOCKET);
  sockaddr_in sa = {};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(peer, (sockaddr*)&sa, sizeof sa), 0);
  int len = sizeof sa;
  ASSERT_EQ(getsockname(peer, (sockaddr*)&sa, &len), 0);

  Qz_UdpSocket udp;
  Qz_Buffer in;
  EXPECT_LT(udp.SendPacket("x", 1), 0);
  ASSERT_EQ(udp.Connect(L"127.0.0.1", ntohs(sa.sin_port)), 0);
  const std::vector<char> data = Pattern(Qz_UdpSocket::QZ_UDP_MAX);
  EXPECT_LT(udp.SendPacket(data.data(), (int)data.size() + 1), 0);
  ASSERT_EQ(udp.SendPacket(data.data(), (int)data.size()), (int)data.size());

  std::vector<char> got(70000);
  sockaddr_in from;
  int fromLen = sizeof from;
  ASSERT_EQ(recvfrom(peer, got.data(), (int)got.size(), 0, (sockaddr*)&from, &fromLen), (int)data.size());
  ASSERT_EQ(sendto(peer, got.data(), 1000, 0, (sockaddr*)&from, fromLen), 1000);
  ASSERT_EQ(udp.RecvPacket(in, 5), 1000);
  EXPECT_EQ(std::string(in.GetData(), 1000), std::string(data.data(), 1000));
  // Too long for the room a buffer offers without resizing.
  ASSERT_EQ(sendto(peer, got.data(), 50, 0, (sockaddr*)&from, fromLen), 50);
  Qz_Buffer small("0123456789", 10);
  EXPECT_EQ(udp.RecvPacket(small, 5, 0), -1);

  DWORD t0 = GetTickCount();
  EXPECT_EQ(udp.RecvPacket(in, 1), 0);
  EXPECT_LT(GetTickCount() - t0, 3000u);
  closesocket(peer);
}
