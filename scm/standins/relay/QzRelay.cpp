// QzRelay: the Windows side of the relay to the host's command-line tools.
//
// Installed under a tool's name (cvs.exe, svn.exe), it hands its arguments,
// its current folder and its standard input to the relay daemon on
// 127.0.0.1 (port QZ_RELAY_PORT, default 47311), which runs the host's tool
// with standard error joined to standard output. It writes what the tool
// printed to its own standard output and ends with the tool's exit code.
// Under its own name the first argument names the tool.
//
// Absolute Windows paths among the arguments, and the current folder, are
// sent in the host's form; the daemon puts their Windows text back into the
// output.
//
// QZ_RELAY_LC_MESSAGES names another language for the tool's messages (the
// daemon's choice otherwise).
//
// Request:  "QZR1", 4-byte big-endian length, a JSON object {tool, argv, cwd,
//           paths: [[host form, Windows text], ...], lc_messages}, 4-byte
//           length, the input bytes.
// Answer:   frames 'O' + 4-byte length + output bytes, then 'X' + 4-byte exit code.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../StandinProgram.h"

namespace {

constexpr DWORD kAnswerTimeoutMs = 30 * 60 * 1000;
constexpr DWORD kMaxInput = 1 << 20;
constexpr int kFailure = 127;

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), &out[0], n, nullptr, nullptr);
  return out;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char hex[8];
          snprintf(hex, sizeof hex, "\\u%04x", c);
          out += hex;
        } else {
          out += (char)c;
        }
    }
  }
  return out + "\"";
}

void WriteOut(const char* data, DWORD n) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!out || out == INVALID_HANDLE_VALUE) return;
  while (n > 0) {
    DWORD written = 0;
    if (!WriteFile(out, data, n, &written, nullptr) || written == 0) return;
    data += written;
    n -= written;
  }
}

void Complain(const std::string& text) {
  std::string line = "QzRelay: " + text + "\n";
  WriteOut(line.data(), (DWORD)line.size());
}

// The host's form of an absolute Windows path through Wine's converter; the
// text as it is when there is no converter (not under Wine).
bool HostPath(const std::wstring& windows, std::string& host) {
  typedef char*(CDECL * ToUnix)(LPCWSTR);
  static ToUnix convert = (ToUnix)GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
  if (!convert) return false;
  char* unix = convert(windows.c_str());
  if (!unix) return false;
  host = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return true;
}

bool IsAbsoluteWindowsPath(const std::wstring& arg) {
  return arg.size() >= 3 && iswalpha(arg[0]) && arg[1] == L':' && (arg[2] == L'\\' || arg[2] == L'/');
}

// The standard input when it is a pipe or a file; nothing for a console or none.
std::string ReadInput() {
  std::string data;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (!in || in == INVALID_HANDLE_VALUE) return data;
  DWORD type = GetFileType(in);
  if (type != FILE_TYPE_PIPE && type != FILE_TYPE_DISK) return data;
  char buffer[4096];
  DWORD got = 0;
  while (data.size() < kMaxInput && ReadFile(in, buffer, sizeof(buffer), &got, nullptr) && got > 0)
    data.append(buffer, got);
  return data;
}

void PutLength(std::string& out, DWORD n) {
  out += (char)(n >> 24);
  out += (char)(n >> 16);
  out += (char)(n >> 8);
  out += (char)n;
}

bool SendAll(SOCKET s, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    int n = send(s, data.data() + sent, (int)(data.size() - sent), 0);
    if (n <= 0) return false;
    sent += n;
  }
  return true;
}

bool ReceiveAll(SOCKET s, char* data, size_t n) {
  while (n > 0) {
    int got = recv(s, data, (int)n, 0);
    if (got <= 0) return false;
    data += got;
    n -= got;
  }
  return true;
}

std::wstring Env(const wchar_t* name) {
  wchar_t text[256] = {};
  DWORD n = GetEnvironmentVariableW(name, text, (DWORD)std::size(text));
  return n && n < std::size(text) ? std::wstring(text, n) : std::wstring();
}

int Port() {
  wchar_t text[16] = {};
  if (GetEnvironmentVariableW(L"QZ_RELAY_PORT", text, (DWORD)std::size(text))) {
    int port = _wtoi(text);
    if (port > 0 && port < 65536) return port;
  }
  return 47311;
}

// A connection on loopback is taken or refused by the system at once,
// whether the daemon is busy or not: the connect blocks. (A wait of its own
// for the connection, as this had, ran out on a machine so busy that this
// program was not scheduled in time, and the tool then ran nowhere.)
SOCKET Connect(int port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return s;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons((u_short)port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, (sockaddr*)&address, sizeof(address)) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  DWORD timeout = kAnswerTimeoutMs;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, (const char*)&timeout, sizeof(timeout));
  return s;
}

}  // namespace

// The arguments come split by the C run-time (the rules of the system's own
// splitting): without the shell and window libraries a start, which every
// command of an adaptor pays, is about half as long.
int wmain(int argc, wchar_t** argv) {
  std::wstring tool = StandinToolName();
  int first = 1;
  if (tool == L"qzrelay") {
    if (argc < 2) {
      Complain("usage: QzRelay TOOL [ARGS...]");
      return kFailure;
    }
    tool = argv[1];
    first = 2;
  }

  std::string args, paths;
  for (int i = first; i < argc; ++i) {
    std::wstring arg = argv[i];
    std::string host;
    if (IsAbsoluteWindowsPath(arg) && HostPath(arg, host)) {
      paths += (paths.empty() ? "" : ",") + std::string("[") + JsonString(host) + "," + JsonString(Utf8(arg)) + "]";
      args += (args.empty() ? "" : ",") + JsonString(host);
      continue;
    }
    args += (args.empty() ? "" : ",") + JsonString(Utf8(arg));
  }
  wchar_t folder[MAX_PATH * 4] = {};
  GetCurrentDirectoryW((DWORD)std::size(folder), folder);
  std::string hostFolder;
  std::wstring windowsFolder = folder;
  if (HostPath(windowsFolder, hostFolder)) {
    std::wstring bare = windowsFolder;
    if (bare.size() > 3 && (bare.back() == L'\\' || bare.back() == L'/')) bare.pop_back();
    std::string hostBare = hostFolder;
    if (hostBare.size() > 1 && hostBare.back() == '/') hostBare.pop_back();
    paths += (paths.empty() ? "" : ",") + std::string("[") + JsonString(hostBare) + "," + JsonString(Utf8(bare)) + "]";
  } else {
    hostFolder = Utf8(windowsFolder);
  }
  std::string json = "{\"tool\":" + JsonString(Utf8(tool)) + ",\"argv\":[" + args + "],\"cwd\":" +
                     JsonString(hostFolder) + ",\"paths\":[" + paths + "],\"lc_messages\":" +
                     JsonString(Utf8(Env(L"QZ_RELAY_LC_MESSAGES"))) + "}";
  std::string input = ReadInput();

  std::string request = "QZR1";
  PutLength(request, (DWORD)json.size());
  request += json;
  PutLength(request, (DWORD)input.size());
  request += input;

  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return kFailure;
  int port = Port();
  SOCKET s = Connect(port);
  if (s == INVALID_SOCKET) {
    Complain("the relay daemon on 127.0.0.1:" + std::to_string(port) + " does not answer");
    return kFailure;
  }
  if (!SendAll(s, request)) {
    Complain("the request could not be sent");
    closesocket(s);
    return kFailure;
  }
  int exitCode = kFailure;
  std::vector<char> buffer;
  for (;;) {
    char kind = 0;
    unsigned char length[4];
    if (!ReceiveAll(s, &kind, 1) || !ReceiveAll(s, (char*)length, 4)) {
      Complain("the relay daemon ended the connection early");
      break;
    }
    DWORD n = ((DWORD)length[0] << 24) | ((DWORD)length[1] << 16) | ((DWORD)length[2] << 8) | length[3];
    if (kind == 'X') {
      exitCode = (int)n;
      break;
    }
    buffer.resize(n);
    if (n && !ReceiveAll(s, buffer.data(), n)) {
      Complain("the relay daemon ended the connection early");
      break;
    }
    if (kind == 'O') WriteOut(buffer.data(), n);
  }
  closesocket(s);
  WSACleanup();
  return exitCode;
}
