// Benchmark of the TCP adaptor on loopback: N requests (default 1000), each
// carrying a dataset of about 1 MB (as an XML stream) to a server that
// answers with the same lists, as "XML" and as "BIN", next to a raw socket
// echo of the same message bytes, and the adaptor's chunked transfer of
// those bytes alone (SendPacket and RecvPacket both ways). One connection per
// request on every path.
//   linkwire_bench.exe [requests]
#include <winsock2.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QzLinkwire.h>

#include "ip_sampler.h"

namespace {

double Now()
{
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return (double)c.QuadPart / (double)f.QuadPart;
}

int BoundPort(intptr_t h)
{
  sockaddr_in a{};
  int n = sizeof(a);
  getsockname((SOCKET)h, (sockaddr*)&a, &n);
  return ntohs(a.sin_port);
}

// About 1 MB of XML stream: rows of an id, a name and a note.
void MakeDataset(Qz_DatasetList& dss, Qz_VariableList& vars)
{
  Qz_Dataset ds;
  ds.SetId(L"orders");
  ds.AddColumn(L"ID", QZ_COL_INT, 10);
  ds.AddColumn(L"NAME", QZ_COL_STRING, 50);
  ds.AddColumn(L"NOTE", QZ_COL_STRING, 200);
  for (int r = 0;; ++r) {
    int row = ds.AppendRow();
    ds.SetColumn(row, 0, Qz_Variant(r));
    wchar_t name[64], note[128];
    swprintf(name, 64, L"customer %06d", r);
    swprintf(note, 128, L"delivery note %d for order %d, packed and shipped", r * 7, r);
    ds.SetColumn(row, 1, name);
    ds.SetColumn(row, 2, note);
    if (r % 256 == 255) {
      Qz_DatasetList probe;
      probe.AddDataset(ds);
      Qz_Buffer b;
      QzXmlStreamSave(b, nullptr, &probe, 65001);
      if (b.GetLength() >= 1024 * 1024) break;
    }
  }
  dss.AddDataset(ds);
  vars.AddStr(L"svc", L"bench");
}

struct Figures {
  double seconds = 0;       // all requests together
  double best = 0;          // the quickest request
  long long wireBytes = 0;  // one request message
  int ok = 0;
  void Take(double t)
  {
    if (seconds == 0 || t < best) best = t;
    seconds += t;
  }
};

// A count one thread raises and another waits for, with a time-out.
class ServedCount {
 public:
  void Add()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_count;
    m_changed.notify_all();
  }

  // Answers 1 when the count reached n within timeoutMs.
  int WaitFor(int n, int timeoutMs)
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_count >= n; }) ? 1 : 0;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_count = 0;
};

// The stream and compression work of one request, without the network:
// the client builds the request message, the server reads it and builds
// its answer of the same lists, the client reads the answer. One round
// runs after each request of the adaptor, so that both are measured under
// the same load; in seconds, the mean and the quickest of the rounds.
class StreamWork {
 public:
  StreamWork(const wchar_t* type, const Qz_VariableList& vars, const Qz_DatasetList& dss)
      : m_provider(&m_env), m_type(type), m_vars(vars), m_dss(dss)
  {
    m_adaptor.InitObject(&m_provider);
    m_adaptor.SetCP(65001);
  }

  void Round()
  {
    const double t0 = Now();
    for (int leg = 0; leg < 2; ++leg) {
      m_adaptor.SetStreamType(m_type);
      Qz_Buffer message;
      Qz_VariableList v;
      Qz_DatasetList d;
      m_adaptor.TransToNetwork(message, m_vars, m_dss, 0);
      m_adaptor.TransToHost(message, v, d);
    }
    const double t = Now() - t0;
    if (m_rounds == 0 || t < best) best = t;
    if (m_rounds < 5) bestOfFive = best;
    m_total += t;
    ++m_rounds;
    mean = m_total / m_rounds;
  }

  double mean = 0, best = 0;
  double bestOfFive = 0;  // the quickest of the first five rounds

 private:
  Qz_EnvProvider m_env;
  Qz_Provider m_provider;
  Qz_TemplateComAdaptTcp m_adaptor;
  const wchar_t* m_type;
  const Qz_VariableList& m_vars;
  const Qz_DatasetList& m_dss;
  double m_total = 0;
  int m_rounds = 0;
};

Figures RunAdaptor(const wchar_t* type, int count, const Qz_VariableList& vars, const Qz_DatasetList& dss,
                   StreamWork& work)
{
  Figures f;
  Qz_Socket listen;
  if (listen.Create(0, L"127.0.0.1", 16) != 0) return f;
  const int port = BoundPort(listen.GetHandle());
  // Requests the server has answered and let go of (its lists freed): the
  // stream-work round waits for it, so that the server's clean-up weighs on
  // neither side.
  ServedCount served;
  std::thread server([&] {
    for (int i = 0; i < count; ++i) {
      Qz_WString peer;
      const intptr_t h = listen.Accept(peer, 30);
      if (h == -1) return;
      {
        Qz_TemplateComAdaptTcp a;  // one adaptor answers one request
        a.SetPeerSocketHandle(h);
        Qz_VariableList v;
        Qz_DatasetList d;
        int sent = 0;
        if (a.RecvReq(v, d) == 0) a.SendAns(v, d, sent, 0);
        a.DestroyConnection();
      }
      served.Add();
    }
  });
  Qz_EnvProvider env;
  Qz_Provider provider(&env);
  env.SetEnvStr(_GROUP_NAME, L"bench");
  env.SetEnvStr(_SERVICE_NAME, L"echo");
  env.SetEnvStr(_SERVICE_TYPE, L"NORMAL");
  Qz_TemplateComAdaptTcp client;
  client.InitObject(&provider);
  client.SetCP(65001);
  client.SetStreamType(type);
  Qz_Buffer message;
  client.TransToNetwork(message, vars, dss, 0);
  f.wireBytes = message.GetLength();
  for (int i = 0; i < count; ++i) {
    // The request's own copy of the lists is made outside the timing: the
    // adaptor's time is that of SendReq.
    Qz_VariableList v(vars);
    Qz_DatasetList d(dss);
    const double t0 = Now();
    const int code = client.SendReq(v, d, L"127.0.0.1", port, 30, 5, 0);
    f.Take(Now() - t0);
    if (code == 0 && d.Count() == 1 && d.GetItem(0)->GetRowCount() == dss.GetItem(0)->GetRowCount()) ++f.ok;
    client.SetStreamType(type);  // the answer's type becomes the client's
    if (served.WaitFor(i + 1, 30000)) work.Round();
  }
  server.join();
  return f;
}

Figures RunRaw(const Qz_Buffer& bytes, int count)
{
  Figures f;
  f.wireBytes = bytes.GetLength();
  Qz_Socket listen;
  if (listen.Create(0, L"127.0.0.1", 16) != 0) return f;
  const int port = BoundPort(listen.GetHandle());
  const int n = bytes.GetLength();
  std::thread server([&] {
    std::vector<char> buf(n);
    for (int i = 0; i < count; ++i) {
      Qz_WString peer;
      const intptr_t h = listen.Accept(peer, 30);
      if (h == -1) return;
      Qz_Socket s;
      s.Attach(h);
      if (s.RecvPacket(buf.data(), n, 30) == n) s.SendPacket(buf.data(), n);
    }
  });
  std::vector<char> back(n);
  for (int i = 0; i < count; ++i) {
    const double t0 = Now();
    {
      Qz_Socket s;
      if (s.Connect(L"127.0.0.1", port, 5, 30) == 0 && s.SendPacket(bytes.GetData(), n) == n &&
          s.RecvPacket(back.data(), n, 30) == n)
        ++f.ok;
    }
    f.Take(Now() - t0);
  }
  server.join();
  return f;
}

// The adaptor's chunked transfer alone: a message of bytes sent with
// SendPacket, received with RecvPacket and sent back the same way.
Figures RunChunked(const Qz_Buffer& bytes, int count)
{
  Figures f;
  f.wireBytes = bytes.GetLength();
  Qz_Socket listen;
  if (listen.Create(0, L"127.0.0.1", 16) != 0) return f;
  const int port = BoundPort(listen.GetHandle());
  std::thread server([&] {
    for (int i = 0; i < count; ++i) {
      Qz_WString peer;
      const intptr_t h = listen.Accept(peer, 30);
      if (h == -1) return;
      Qz_TemplateComAdaptTcp a;
      a.SetPeerSocketHandle(h);
      Qz_Buffer m;
      if (a.RecvPacket(m, 30) == 0) a.SendPacket(m);
      a.DestroyConnection();
    }
  });
  for (int i = 0; i < count; ++i) {
    const double t0 = Now();
    {
      Qz_TemplateComAdaptTcp c;
      Qz_Buffer back;
      if (c.Connect(L"127.0.0.1", port, 5) == 0 && c.SendPacket(bytes) == 0 && c.RecvPacket(back, 30) == 0 &&
          back == bytes)
        ++f.ok;
      c.DestroyConnection();
    }
    f.Take(Now() - t0);
  }
  server.join();
  return f;
}

void Print(const char* what, const Figures& f, int count, double payloadMB)
{
  printf("%-22s %6d/%d ok  %8.2f s  %8.1f requests/s  %8.1f MB/s of dataset stream  (%lld bytes per request)\n",
         what, f.ok, count, f.seconds, f.seconds > 0 ? count / f.seconds : 0.0,
         f.seconds > 0 ? count * payloadMB / f.seconds : 0.0, f.wireBytes);
}

// "name: figure baseline ratio": the mean request against the mean stream
// work plus the mean raw echo of the same bytes, in ms per request, all
// three over the same number of rounds; then the quickest of each.
void PrintShare(const char* type, const Figures& adaptor, const Figures& raw, const StreamWork& work, int count)
{
  const double whole = adaptor.seconds / count * 1000, echo = raw.seconds / count * 1000,
               parts = work.mean * 1000 + echo;
  printf("TCP adaptor %s per request (stream work %.2f ms + raw echo %.2f ms): %.2f %.2f %.2f\n", type,
         work.mean * 1000, echo, whole, parts, parts > 0 ? whole / parts : 0.0);
  const double bestParts = (work.best + raw.best) * 1000, fiveParts = work.bestOfFive * 1000 + echo;
  printf("  quickest of %d: request %.2f ms, stream work %.2f ms + raw echo %.2f ms, ratio %.2f;"
         " the mean request against the stream work's best of 5 (%.2f ms) + the mean echo: %.2f\n",
         count, adaptor.best * 1000, work.best * 1000, raw.best * 1000,
         bestParts > 0 ? adaptor.best * 1000 / bestParts : 0.0, work.bestOfFive * 1000,
         fiveParts > 0 ? whole / fiveParts : 0.0);
}

// With LINKWIRE_PROFILE naming a phase (XML, BIN, CHUNKED), that phase runs under the sampler and its counts are written to
// linkwire_profile.txt.
template <class F>
auto Phase(const char* name, F run) -> decltype(run())
{
  const char* want = getenv("LINKWIRE_PROFILE");
  if (!want || strcmp(want, name) != 0) return run();
  IpSampler sampler;
  sampler.Start();
  auto result = run();
  sampler.Stop();
  if (!sampler.Write("linkwire_profile.txt")) fprintf(stderr, "linkwire_profile.txt not written\n");
  return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
  const int count = argc > 1 ? _wtoi(argv[1]) : 1000;
  Qz_VariableList vars;
  Qz_DatasetList dss;
  MakeDataset(dss, vars);
  Qz_Buffer xml;
  QzXmlStreamSave(xml, &vars, &dss, 65001);
  const double mb = xml.GetLength() / (1024.0 * 1024.0);
  printf("dataset: %d rows, XML stream %d bytes (%.2f MB); each request is answered with the same lists\n",
         dss.GetItem(0)->GetRowCount(), xml.GetLength(), mb);

  StreamWork workXml(L"XML", vars, dss), workBin(L"BIN", vars, dss);
  const Figures x = Phase("XML", [&] { return RunAdaptor(L"XML", count, vars, dss, workXml); });
  Print("TCP adaptor, XML", x, count, mb);
  const Figures b = Phase("BIN", [&] { return RunAdaptor(L"BIN", count, vars, dss, workBin); });
  Print("TCP adaptor, BIN", b, count, mb);

  Qz_EnvProvider env;
  Qz_Provider provider(&env);
  Qz_TemplateComAdaptTcp a;
  a.InitObject(&provider);
  a.SetCP(65001);
  Qz_Buffer xmlMsg, binMsg;
  a.TransToNetwork(xmlMsg, vars, dss, 0);
  a.SetStreamType(L"BIN");
  a.TransToNetwork(binMsg, vars, dss, 0);
  const Figures rx = RunRaw(xmlMsg, count), rb = RunRaw(binMsg, count);
  Print("raw echo, XML bytes", rx, count, mb);
  Print("raw echo, BIN bytes", rb, count, mb);
  const Figures cx = Phase("CHUNKED", [&] { return RunChunked(xmlMsg, count); });
  Print("chunked echo, XML bytes", cx, count, mb);
  if (count > 0 && rx.seconds > 0)
    printf("Chunked echo of the XML message, ms vs raw echo: %.2f %.2f %.2f\n",
           cx.seconds / count * 1000, rx.seconds / count * 1000, cx.seconds / rx.seconds);
  PrintShare("XML", x, rx, workXml, count);
  PrintShare("BIN", b, rb, workBin, count);
  return x.ok == count && b.ok == count && cx.ok == count ? 0 : 1;
}
