// A request's variables and datasets through a loopback pair of this
// library's sockets, as an "XML" stream and as a compressed "BIN" stream:
// a 20-byte message header, the route and the payload, sent in chunks of at
// most 8187 bytes behind a 5-byte chunk header (length, more flag). The
// server reads the request, answers with what it read, and the client must
// get back lists equal to the ones it sent.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <thread>

#include <qz/QzClassLib.h>

namespace {

const int kChunk = 8187;
const UINT kCp = 949;

struct Lists {
  Qz_VariableList vars;
  Qz_DatasetList dss;
};

void FillRequest(Lists& l)
{
  l.vars.AddInt(L"ErrorCode", 0);
  l.vars.AddStr(L"ErrorMsg", L"");
  l.vars.AddStr(L"UserName", L"\xD64D\xAE38\xB3D9 Kim");
  l.vars.Add(L"Rate", Qz_Variant(1.25));
  Qz_Dataset ds(kCp);
  ds.SetId(L"input");
  ds.AddColumn(L"NAME", QZ_COL_STRING, 255);
  ds.AddColumn(L"AMOUNT", QZ_COL_INT, 10);
  ds.AddColumn(L"MEMO", QZ_COL_STRING, 4000);
  ds.AddConstColumn(L"Const0", Qz_Variant(12));
  // Enough rows, with scattered digits, that even the compressed form
  // takes several chunks.
  for (int r = 0; r < 3000; ++r) {
    const int row = ds.AppendRow();
    ds.SetColumn(row, L"NAME", (L"\xD55C\xAE00 row " + std::to_wstring(r)).c_str());
    ds.SetColumn(row, L"AMOUNT", Qz_Variant(r * 37));
    if (r % 3) ds.SetColumn(row, L"MEMO", (L"<&> \"" + std::to_wstring(r * 2654435761u) + L"\"").c_str());
  }
  l.dss.AddDataset(ds);
  Qz_Dataset empty(kCp);
  empty.SetId(L"output");
  empty.AddColumn(L"RESULT", QZ_COL_STRING, 100);
  l.dss.AddDataset(empty);
}

bool SameVars(const Qz_VariableList& a, const Qz_VariableList& b)
{
  if (a.GetCount() != b.GetCount()) return false;
  for (int i = 0; i < a.GetCount(); ++i)
    if (a.Id(i) != b.Id(i) || !(a.GetSafeItem(i) == b.GetSafeItem(i))) return false;
  return true;
}

// The payload of a stream type: "XML", or "BIN" compressed (method 1).
bool Save(const char* type, const Lists& l, Qz_Buffer& payload)
{
  if (strcmp(type, "BIN") != 0) return QzXmlStreamSave(payload, &l.vars, &l.dss, kCp) > 0;
  Qz_Buffer bin;
  return QzBinStreamSave(bin, &l.vars, &l.dss, kCp, 3100, 0) > 0 && Qz_Compress::Encode(bin, payload, 1, -1) == 0;
}

bool Load(const std::string& type, const Qz_Buffer& payload, Lists& l)
{
  if (type == "XML") {
    UINT cp = kCp;
    return QzXmlStreamLoad(payload, &l.vars, &l.dss, &cp) >= 0;
  }
  if (type != "BIN") return false;
  Qz_Buffer bin = payload;
  if (Qz_Compress::IsCompressBuffer(payload) && Qz_Compress::Decode(payload, bin) != 0) return false;
  return QzBinStreamLoad(bin, &l.vars, &l.dss, kCp) >= 0;
}

bool SendMessage(Qz_Socket& s, const char* type, const std::string& route, const Qz_Buffer& payload)
{
  char head[32];
  snprintf(head, sizeof head, "%.3s0%06d%010d", type, (int)route.size(), payload.GetLength());
  std::string msg = std::string(head, 20) + route + std::string(payload.GetData(), payload.GetLength());
  for (size_t at = 0; at < msg.size();) {
    const size_t n = std::min(msg.size() - at, (size_t)kChunk);
    char chunk[6];
    snprintf(chunk, sizeof chunk, "%.4d%.1d", (int)n, at + n < msg.size() ? 1 : 0);
    std::string piece = std::string(chunk, 5) + msg.substr(at, n);
    if (s.SendPacket(piece.data(), (int)piece.size()) != (int)piece.size()) return false;
    at += n;
  }
  return true;
}

// Reads chunks until the last one; answers the chunk count, 0 on failure.
int RecvMessage(Qz_Socket& s, std::string& type, std::string& route, Qz_Buffer& payload)
{
  std::string msg;
  int chunks = 0;
  for (int more = 1; more;) {
    char head[5];
    if (s.RecvPacket(head, 5, 10) < 1) return 0;
    const int n = atoi(std::string(head, 4).c_str());
    more = head[4] - '0';
    if (n <= 0 || n > kChunk) return 0;
    std::string piece(n, '\0');
    if (s.RecvPacket(&piece[0], n, 10) < 1) return 0;
    msg += piece;
    ++chunks;
  }
  if (msg.size() < 20) return 0;
  type = msg.substr(0, 3);
  const size_t routeLen = atoi(msg.substr(4, 6).c_str());
  const size_t payloadLen = atoi(msg.substr(10, 10).c_str());
  if (msg.size() != 20 + routeLen + payloadLen) return 0;
  route = msg.substr(20, routeLen);
  payload.Set(msg.data() + 20 + routeLen, (int)payloadLen);
  return chunks;
}

}  // namespace

TEST(NetStreamDemo, RequestListsTravelAsXmlAndCompressedBin)
{
  for (const char* type : {"XML", "BIN"}) {
    SCOPED_TRACE(type);
    Qz_Socket listener;
    ASSERT_EQ(listener.Create(0, L"127.0.0.1", 5), 0);
    sockaddr_in sa;
    int len = sizeof sa;
    ASSERT_EQ(getsockname((SOCKET)(UINT_PTR)listener.GetHandle(), (sockaddr*)&sa, &len), 0);

    // The server answers with the lists it read, in the stream type it got.
    int serverChunks = 0;
    std::string serverRoute;
    std::thread server([&] {
      Qz_WString peer;
      Qz_Socket conn;
      conn.Attach(listener.Accept(peer, 10));
      std::string t;
      Qz_Buffer payload, answer;
      Lists got;
      serverChunks = RecvMessage(conn, t, serverRoute, payload);
      if (serverChunks && Load(t, payload, got) && Save(t.c_str(), got, answer))
        SendMessage(conn, t.c_str(), serverRoute, answer);
    });
    struct Joiner {
      std::thread& t;
      ~Joiner() { if (t.joinable()) t.join(); }
    } joiner{server};

    Lists request, answer;
    FillRequest(request);
    Qz_Socket client;
    ASSERT_EQ(client.Connect(L"127.0.0.1", ntohs(sa.sin_port), 1, 10), 0);
    Qz_Buffer payload;
    ASSERT_TRUE(Save(type, request, payload));
    ASSERT_TRUE(SendMessage(client, type, "GROUP;svc01;NORMAL", payload));
    std::string t, route;
    Qz_Buffer back;
    EXPECT_GT(RecvMessage(client, t, route, back), 0);
    server.join();

    EXPECT_GT(serverChunks, 1);
    EXPECT_EQ(serverRoute, "GROUP;svc01;NORMAL");
    EXPECT_EQ(t, type);
    EXPECT_EQ(Qz_Compress::IsCompressBuffer(back), strcmp(type, "BIN") == 0 ? 1 : 0);
    ASSERT_TRUE(Load(t, back, answer));
    EXPECT_TRUE(SameVars(answer.vars, request.vars));
    EXPECT_TRUE(answer.dss == request.dss);
    EXPECT_EQ(answer.dss.GetCount(), 2);
  }
}
