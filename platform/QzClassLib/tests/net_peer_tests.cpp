// The library against an independent peer: net_peer.py runs these tests with
// a loopback server of its own and a folder of zlib containers it wrote, and
// checks the containers written here after the run. Without the peer they
// are skipped.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include <qz/QzClassLib.h>

namespace {

std::wstring PeerEnv(const wchar_t* name)
{
  const wchar_t* v = _wgetenv(name);
  return v ? v : L"";
}

// The byte pattern both sides know: (i * 31 + i / 256) & 0xFF.
bool IsPattern(const std::vector<char>& v, int from)
{
  for (size_t i = 0; i < v.size(); ++i)
    if ((unsigned char)v[i] != (unsigned char)(((from + i) * 31 + (from + i) / 256) & 0xFF)) return false;
  return true;
}

int PeerPort()
{
  return _wtoi(PeerEnv(L"QZNET_PEER_PORT").c_str());
}

// Connects to the peer and names the scene it is to play.
bool Scene(Qz_Socket& s, char scene)
{
  return s.Connect(L"127.0.0.1", PeerPort(), 2, 10) == 0 && s.SendPacket(&scene, 1) == 1;
}

}  // namespace

TEST(NetPeer, ExactPacketsAcrossOddPiecesThenAnEarlyClose)
{
  if (PeerPort() <= 0) GTEST_SKIP() << "run by net_peer.py";
  Qz_Socket s;
  ASSERT_TRUE(Scene(s, 'P'));
  // The peer sends 20000 bytes in pieces of 1, 2, 3, 5, 8 ... bytes with
  // pauses, then 37 bytes more and closes.
  std::vector<char> a(5), b(19995), c(100);
  ASSERT_EQ(s.RecvPacket(a.data(), 5, 5), 5);
  ASSERT_EQ(s.RecvPacket(b.data(), (int)b.size(), 5), (int)b.size());
  EXPECT_TRUE(IsPattern(a, 0));
  EXPECT_TRUE(IsPattern(b, 5));
  EXPECT_EQ(s.RecvPacket(c.data(), 100, 5), 0);
}

TEST(NetPeer, SilentPeerTimesOut)
{
  if (PeerPort() <= 0) GTEST_SKIP() << "run by net_peer.py";
  Qz_Socket s;
  ASSERT_TRUE(Scene(s, 'Q'));
  // Three bytes, then the peer stays silent with the connection open.
  char buf[8];
  DWORD t0 = GetTickCount();
  EXPECT_EQ(s.RecvPacket(buf, 8, 1), 0);
  EXPECT_LT(GetTickCount() - t0, 3000u);
}

TEST(NetPeer, EchoOfALargeSend)
{
  if (PeerPort() <= 0) GTEST_SKIP() << "run by net_peer.py";
  Qz_Socket s;
  ASSERT_TRUE(Scene(s, 'E'));
  // The peer reads a 4-byte length and the data, then sends it back in
  // pieces of its own size.
  std::vector<char> data(300 * 1024 + 3);
  for (size_t i = 0; i < data.size(); ++i) data[i] = (char)((i * 31 + i / 256) & 0xFF);
  const unsigned n = (unsigned)data.size();
  const unsigned char len[4] = {(unsigned char)n, (unsigned char)(n >> 8), (unsigned char)(n >> 16),
                                (unsigned char)(n >> 24)};
  ASSERT_EQ(s.SendPacket(len, 4), 4);
  ASSERT_EQ(s.SendPacket(data.data(), (int)n), (int)n);
  std::vector<char> back(n);
  ASSERT_EQ(s.RecvPacket(back.data(), (int)n, 10), (int)n);
  EXPECT_TRUE(back == data);
}

TEST(NetPeer, ContainersBothWays)
{
  const std::wstring dir = PeerEnv(L"QZNET_PEER_DIR");
  if (dir.empty()) GTEST_SKIP() << "run by net_peer.py";
  // What the peer wrote: pyN.raw and its container pyN.qz, N = 0 ..
  int read = 0;
  for (int i = 0;; ++i) {
    const std::wstring base = dir + L"\\py" + std::to_wstring(i);
    Qz_Buffer raw, packed, out;
    if (Qz_File::ReadFile((base + L".qz").c_str(), packed) < 0) break;
    ASSERT_GE(Qz_File::ReadFile((base + L".raw").c_str(), raw), 0);
    ASSERT_EQ(Qz_Compress::IsCompressBuffer(packed), 1) << i;
    ASSERT_EQ(Qz_Compress::Decode(packed, out), 0) << i;
    EXPECT_TRUE(out == raw) << i;
    ++read;
  }
  EXPECT_GE(read, 4);
  // What the peer is to read: sizes 1, 100 kB and 5 MB in both methods.
  int n = 0;
  for (int size : {1, 100 * 1024, 5 * 1024 * 1024}) {
    std::string s;
    s.reserve(size);
    for (int i = 0; (int)s.size() < size; ++i) s += "Qz stream line " + std::to_string(i % 1000) + "\r\n";
    s.resize(size);
    const Qz_Buffer raw(s.data(), size);
    for (int method : {1, 2}) {
      Qz_Buffer packed;
      ASSERT_EQ(Qz_Compress::Encode(raw, packed, method, -1), 0);
      const std::wstring base = dir + L"\\qz" + std::to_wstring(n++);
      ASSERT_EQ(Qz_File::WriteFile((base + L".raw").c_str(), raw), size);
      ASSERT_EQ(Qz_File::WriteFile((base + L".qz").c_str(), packed), packed.GetLength());
    }
  }
}
