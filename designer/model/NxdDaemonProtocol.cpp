// The daemon's records, texts and module list.
#include "NxdDaemonProtocol.h"

#include <cstring>

#include "NxdNames.h"

const wchar_t kDaemonHttpAdaptor[] = L"QzHttpAdp320u.dll";

DaemonModuleRecord MakeDaemonRecord(UINT32 count, UINT32 index, UINT32 flag, const std::wstring& name) {
  DaemonModuleRecord r;
  // Zeroing the whole record first supplies the name's terminator and leaves no stray stack bytes
  // in the unused part of the field.
  memset(&r, 0, sizeof r);
  r.count = count;
  r.index = index;
  r.flag = flag;
  size_t n = name.size() < 259 ? name.size() : 259;
  memcpy(r.name, name.data(), n * sizeof(wchar_t));
  return r;
}

bool ReadDaemonRecord(const void* data, DWORD size, DaemonModuleRecord& out) {
  if (!data || size != sizeof(DaemonModuleRecord)) return false;
  memcpy(&out, data, sizeof out);
  // The index test also refuses a count of 0. By now out has been overwritten, so a caller must
  // not use it after false.
  return wmemchr(out.name, 0, 260) != nullptr && out.index < out.count && out.flag <= 1;
}

bool ReadDaemonText(const void* data, DWORD size, std::wstring& out) {
  // Accepts whole UTF-16 units only, from the lone terminator up to 32768 units with it.
  if (!data || size < sizeof(wchar_t) || size % sizeof(wchar_t) || size / sizeof(wchar_t) > kDaemonTextMaxChars + 1)
    return false;
  const size_t chars = size / sizeof(wchar_t);
  std::wstring text(chars, L'\0');
  memcpy(&text[0], data, size);
  // The first zero must also be the last unit, so a text with a zero inside is refused; out
  // changes only on success.
  if (text.back() != 0 || text.find(L'\0') != chars - 1) return false;
  text.pop_back();
  out = text;
  return true;
}

bool IsWindowOfProcess(HWND window, DWORD processId) {
  DWORD owner = 0;
  return window && processId && GetWindowThreadProcessId(window, &owner) && owner == processId;
}

std::vector<std::wstring> DaemonModuleList(std::vector<std::wstring> names) {
  for (const auto& n : names)
    if (NameStartsNoCase(n, L"qzhttpadp")) return names;
  names.insert(names.begin(), kDaemonHttpAdaptor);
  return names;
}

size_t DaemonFirstIndex(const std::vector<std::wstring>& list, const std::wstring* resumeAfter) {
  if (!resumeAfter) return 0;
  // With "a.dll" and "b.dll" in the list, resuming after "A.DLL" gives 1.
  for (size_t i = 0; i < list.size(); ++i)
    if (NameEqualsNoCase(list[i], *resumeAfter)) return i + 1;
  return list.size();
}

unsigned DaemonPercent(UINT32 index, UINT32 count) {
  // Widened to 64 bits so that the product cannot overflow; of 3 modules, index 0 gives 33 and
  // index 2 gives 100.
  return count ? static_cast<unsigned>((static_cast<unsigned long long>(index) + 1) * 100 / count) : 0;
}
