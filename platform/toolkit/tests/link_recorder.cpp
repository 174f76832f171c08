// The handler of the hyperlink tests' URL scheme: appends the URL it was
// started with (second argument) as a line to the file named first.
#include <windows.h>
#include <shellapi.h>
#include <cstdio>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  int argc = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (!argv || argc < 3) return 2;
  FILE* out = _wfopen(argv[1], L"a");
  if (!out) return 1;
  fwprintf(out, L"%ls\n", argv[2]);
  fclose(out);
  ::LocalFree(argv);
  return 0;
}
