// The messages between the module-reading daemon (a second copy of the
// designer started with "-daemon") and the designer's reading dialog, and
// the daemon's module list. Every message is checked against its byte count
// and accepted only from the window of the process at the other end.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

enum {
  DAEMONMSG_READY = 1000,
  DAEMONMSG_SCAN_FOLDER = 1001,
  DAEMONMSG_PROGRESS = 1002,
  DAEMONMSG_COMPONENT = 1003,
  DAEMONMSG_FINISHED = 1004,
  DAEMONMSG_RESUME_AFTER = 1007
};

#pragma pack(push, 4)
struct DaemonModuleRecord {
  UINT32 count;  // names in the daemon's list
  UINT32 index;  // this module's place in it
  UINT32 flag;   // 0 with DAEMONMSG_PROGRESS, 1 with DAEMONMSG_COMPONENT
  wchar_t name[260];
};
#pragma pack(pop)
static_assert(sizeof(DaemonModuleRecord) == 532, "the daemon record is 532 bytes");

// The longest folder or module name a text message may carry.
const size_t kDaemonTextMaxChars = 32767;

// A record for a name (cut to 259 characters).
DaemonModuleRecord MakeDaemonRecord(UINT32 count, UINT32 index, UINT32 flag, const std::wstring& name);
// A received record: exactly 532 bytes, its name ended within its field, its
// index inside its count. false otherwise.
bool ReadDaemonRecord(const void* data, DWORD size, DaemonModuleRecord& out);
// A received text (1001, 1007): UTF-16 with its terminating zero as the last
// character and nothing after it.
bool ReadDaemonText(const void* data, DWORD size, std::wstring& out);
// Whether a window belongs to the process at the other end.
bool IsWindowOfProcess(HWND window, DWORD processId);

// The HTTP protocol adaptor that every list holds.
extern const wchar_t kDaemonHttpAdaptor[];  // "QzHttpAdp320u.dll"
// The daemon's list: the folder's DLL names, with the HTTP adaptor in front
// unless a name begins "qzhttpadp" (any case).
std::vector<std::wstring> DaemonModuleList(std::vector<std::wstring> names);
// Where reading starts: 0 without a resume name; else after the name equal
// to it (any case), so that the list's size comes when that name is the last
// one or not in the list at all.
size_t DaemonFirstIndex(const std::vector<std::wstring>& list, const std::wstring* resumeAfter);
// The percentage shown for module index of count: (index + 1) * 100 / count.
unsigned DaemonPercent(UINT32 index, UINT32 count);
