// A second designer process for the project model's tests.
//   lock <start xml>                 exits with 10 + the answer of LockStartXml
//   holdsession <session path> <ready event> <ms>
//                                    holds the session file's write lock for ms
#include <windows.h>

#include <cwchar>

#include "NxdProject.h"

int wmain(int argc, wchar_t** argv) {
  if (argc >= 3 && wcscmp(argv[1], L"lock") == 0) {
    ProjectRecord record;
    record.m_strStartXml = argv[2];
    int answer = record.LockStartXml();
    record.UnlockStartXml();
    return 10 + answer;
  }
  if (argc >= 5 && wcscmp(argv[1], L"holdsession") == 0) {
    NxdSessionFileLock lock(argv[2]);
    if (!lock.Acquire(10000)) return 2;
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
    if (!ready) return 3;
    SetEvent(ready);
    CloseHandle(ready);
    Sleep((DWORD)_wtoi(argv[4]));
    return 0;
  }
  return 1;
}
