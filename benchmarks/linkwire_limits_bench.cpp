// Messages at the size limit of the communication library: how much the
// receiving process grows while the TCP template's server receives and
// reads one and refuses it (a sound stream is read whole, its value then
// held as UTF-16 text). A second instance of this program sends each
// message from its own process, so that only the receiver's memory is
// measured; the growth is printed next to the message's size.
//
//   linkwire_limits_bench [megabytes]
//   linkwire_limits_bench --send PORT KIND MEGABYTES   (the sender)
#include <winsock2.h>
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <thread>

#include <QzLinkwire.h>

namespace {

enum Kind { kGrowing, kContainer, kPage, kRootText, kValid, kKinds };
const char* const kNames[kKinds] = {
    "chunks past the limit, no header lengths",
    "BIN, a damaged container naming its length",
    "XML whose first element is not root",
    "XML, a root with one long text that is not a stream",
    "XML, a sound stream of one long value",
};

// The message of a kind with about that many bytes (every one but the
// sound stream refused).
std::string Build(int kind, size_t size)
{
  std::string payload;
  if (kind == kContainer) {
    payload.assign(size, '\x5A');
    memcpy(&payload[0], "QzCZ\x01\x01\0\0", 8);
    const unsigned long original = (unsigned long)size;  // inflates to as much again
    for (int i = 0; i < 4; ++i) payload[8 + i] = (char)((original >> (8 * i)) & 0xFF);
  } else if (kind == kPage) {
    payload = "<html><body><pre>" + std::string(size, 'x') + "</pre></body></html>";
  } else if (kind == kRootText) {
    payload = "<root><params><param id=\"a\">" + std::string(size, 'x') + "</wrong></params>";
  } else if (kind == kValid) {
    payload = "<root><params><param id=\"a\">" + std::string(size, 'x') + "</param></params></root>";
  }
  const std::string route = "grp;svc;NORMAL";
  char head[32];
  if (kind == kGrowing) {
    // Lengths that are no digits: the receiver learns no length from the header.
    return std::string("XML0??????") + std::string(10, '?') + std::string(size, 'g');
  }
  snprintf(head, sizeof(head), "%s0%06d%010d", kind == kContainer ? "BIN" : "XML", (int)route.size(),
           (int)payload.size());
  return std::string(head) + route + payload;
}

int Send(int port, int kind, int mb)
{
  std::string message = Build(kind, (size_t)mb * 1000 * 1000);
  Qz_Socket s;
  if (s.Connect(L"127.0.0.1", port, 5, 60) != 0) return 1;
  size_t at = 0;
  char head[8];
  while (at < message.size()) {
    size_t n = message.size() - at < 8187 ? message.size() - at : 8187;
    snprintf(head, sizeof(head), "%04d%d", (int)n, at + n < message.size() ? 1 : 0);
    std::string chunk = std::string(head, 5) + message.substr(at, n);
    if (s.SendPacket(chunk.data(), (int)chunk.size()) < 0) break;  // refused early
    at += n;
  }
  char c;
  s.RecvPacket(&c, 1, 60);  // the answer, or the close
  return 0;
}

struct Memory {
  SIZE_T workingSet, privateBytes;
};

Memory Now()
{
  PROCESS_MEMORY_COUNTERS_EX pmc = {};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(GetCurrentProcess(), (PROCESS_MEMORY_COUNTERS*)&pmc, sizeof pmc);
  return Memory{pmc.WorkingSetSize, pmc.PrivateUsage};
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
  if (argc >= 5 && wcscmp(argv[1], L"--send") == 0) return Send(_wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]));
  const int mb = argc > 1 ? _wtoi(argv[1]) : 250;
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  printf("messages of about %d MB (limit %d MB); the receiver's growth while it reads and refuses one:\n", mb,
         QZ_LINK_MAX_MESSAGE / (1024 * 1024));
  for (int kind = 0; kind < kKinds; ++kind) {
    Qz_EnvProvider env;
    Qz_Provider provider(&env);
    env.SetEnvStr(_LISTEN_PORT, L"0");
    Qz_TemplateComAdaptTcp server;
    server.InitObject(&provider);
    if (server.OnLoadListen() != 0) return 1;
    sockaddr_in a{};
    int alen = sizeof a;
    getsockname((SOCKET)server.GetListenSocket().GetHandle(), (sockaddr*)&a, &alen);
    std::wstring cmd = L"\"" + std::wstring(self) + L"\" --send " + std::to_wstring(ntohs(a.sin_port)) + L" " +
                       std::to_wstring(kind) + L" " + std::to_wstring(mb);
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 1;
    intptr_t h;
    Qz_WString peer;
    server.WaitConnection(h, peer);
    const Memory before = Now();
    std::atomic<bool> done(false);
    Memory peak = before;
    std::thread watch([&] {
      while (!done) {
        Memory m = Now();
        if (m.workingSet > peak.workingSet) peak.workingSet = m.workingSet;
        if (m.privateBytes > peak.privateBytes) peak.privateBytes = m.privateBytes;
        Sleep(5);
      }
    });
    // RecvReq's steps, with a time-out long enough for a message this size
    // under any machine.
    Qz_VariableList v;
    Qz_DatasetList d;
    Qz_Buffer message;
    UINT code = (UINT)server.RecvPacket(message, 300);
    if (!code) code = (UINT)server.TransToHost(message, v, d);
    message.Empty();
    done = true;
    watch.join();
    int sent = 0;
    server.SendFailAns((int)code, L"refused", sent);
    server.DestroyConnection();
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    const double size = (double)mb * 1000 * 1000;
    printf("  %-52s %s (0x%08X); grew %7.1f MB working set (%.2f x), %7.1f MB private (%.2f x)\n",
           kNames[kind], code ? "refused" : "read", code, (peak.workingSet - before.workingSet) / 1e6,
           (peak.workingSet - before.workingSet) / size, (peak.privateBytes - before.privateBytes) / 1e6,
           (peak.privateBytes - before.privateBytes) / size);
  }
  return 0;
}
