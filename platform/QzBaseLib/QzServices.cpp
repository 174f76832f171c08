// Small services of the base library: the thread lock, system error texts
// and debug output.
#include "QzBaseInternal.h"

Qz_ThreadMutex::Qz_ThreadMutex() {
  // No debug information: nothing is allocated, so a static lock is safe.
  InitializeCriticalSectionEx(&m_cs, 0, CRITICAL_SECTION_NO_DEBUG_INFO);
}

Qz_ThreadMutex::~Qz_ThreadMutex() { DeleteCriticalSection(&m_cs); }
void Qz_ThreadMutex::Lock() { EnterCriticalSection(&m_cs); }
void Qz_ThreadMutex::Unlock() { LeaveCriticalSection(&m_cs); }

namespace {

// The message of err from the system or from a module's message table.
Qz_WString MessageText(DWORD err, HMODULE module) {
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                (module ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM);
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(flags, module, err, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), (LPWSTR)&text, 0,
                           nullptr);
  Qz_WString r;
  if (n > 0 && text) {
    while (n > 0 && (text[n - 1] == L'\n' || text[n - 1] == L'\r')) --n;
    r.Set(text, (int)n);
  }
  if (text) LocalFree(text);
  return r;
}

}  // namespace

Qz_WString QzSysErrorStr(DWORD err) {
  Qz_WString r = MessageText(err, nullptr);
  if (r.IsEmpty() && err >= 10000 && err <= 11999) {
    HMODULE ws = GetModuleHandleW(L"ws2_32.dll");
    HMODULE loaded = nullptr;
    if (!ws) ws = loaded = LoadLibraryExW(L"ws2_32.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (ws) r = MessageText(err, ws);
    if (loaded) FreeLibrary(loaded);
  }
  if (r.IsEmpty()) r = L"Unknown error.";
  return r;
}

void QzDebugMsg(const wchar_t* fmt, ...) {
  if (!fmt) return;
  va_list ap;
  va_start(ap, fmt);
  Qz_WString text;
  text.FormatV(fmt, ap);
  va_end(ap);
  OutputDebugStringW(text.GetString());
}
