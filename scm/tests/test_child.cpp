// A console program for the runner's tests. Its first argument picks what it does:
//   interleave      "out n" on standard output and "err n" on standard error in turn
//   big N           N bytes of digits, in pieces of 1000
//   korean N        "a" and N times U+D55C in code page 949, in writes of 4096 bytes with pauses
//   sleep MS        waits, then prints "woke"
//   stdin           prints "got: " and what its input held
//   exit K          ends with code K
//   closeout        closes its output, waits, ends with code 5
//   grandchild      starts "sleep 8000" holding the output pipe, prints "parent done" and ends
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

static void Write(HANDLE h, const std::string& s) {
  DWORD n = 0;
  WriteFile(h, s.data(), (DWORD)s.size(), &n, nullptr);
}

int wmain(int argc, wchar_t** argv) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  std::wstring mode = argc > 1 ? argv[1] : L"";
  int value = argc > 2 ? _wtoi(argv[2]) : 0;
  if (mode == L"interleave") {
    for (int i = 1; i <= 3; ++i) {
      Write(out, "out " + std::to_string(i) + "\n");
      Write(err, "err " + std::to_string(i) + "\n");
    }
  } else if (mode == L"big") {
    std::string piece;
    for (int i = 0; i < value; ++i) {
      piece += (char)('0' + i % 10);
      if (piece.size() == 1000) {
        Write(out, piece);
        piece.clear();
      }
    }
    Write(out, piece);
  } else if (mode == L"korean") {
    std::string all = "a";
    for (int i = 0; i < value; ++i) all += "\xC7\xD1";
    for (size_t at = 0; at < all.size(); at += 4096) {
      Write(out, all.substr(at, 4096));
      Sleep(30);
    }
  } else if (mode == L"sleep") {
    Sleep(value);
    Write(out, "woke\n");
  } else if (mode == L"stdin") {
    std::string input;
    char buffer[256];
    DWORD got = 0;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    while (in && ReadFile(in, buffer, sizeof(buffer), &got, nullptr) && got > 0) input.append(buffer, got);
    Write(out, "got: " + input);
  } else if (mode == L"exit") {
    Write(out, "ending\n");
    return value;
  } else if (mode == L"closeout") {
    Write(out, "closing\n");
    CloseHandle(out);
    CloseHandle(err);
    Sleep(300);
    return 5;
  } else if (mode == L"grandchild") {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" sleep 8000";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    Write(out, "parent done\n");
  }
  return 0;
}
