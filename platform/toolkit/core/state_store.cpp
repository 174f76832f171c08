// Values in a section of the application's profile.
#include <tk/core.h>
#include <wchar.h>

// Reads and writes text, binary data and integer lists under one profile section of the
// application object. The integer lists travel as comma-separated text through WriteText and
// ReadText. Without an application object the calls fail.
CTkStateStore::CTkStateStore(LPCWSTR section) : m_strSection(section) {}
CTkStateStore::~CTkStateStore() = default;

BOOL CTkStateStore::WriteText(LPCWSTR entry, LPCWSTR text) {
  CWinApp* app = AfxGetApp();
  return app && app->WriteProfileString(m_strSection, entry, text);
}

BOOL CTkStateStore::ReadText(LPCWSTR entry, CString& text) const {
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  // A marker no stored text can equal tells an absent value from an empty one.
  static const wchar_t kAbsent[] = L"\x1\x2absent\x2\x1";
  // On FALSE the caller's text is left untouched, so it can hold a default.
  CString value = app->GetProfileString(m_strSection, entry, kAbsent);
  if (value == kAbsent) return FALSE;
  text = value;
  return TRUE;
}

BOOL CTkStateStore::WriteBinary(LPCWSTR entry, const void* data, UINT bytes) {
  CWinApp* app = AfxGetApp();
  return app && app->WriteProfileBinary(m_strSection, entry, (LPBYTE)data, bytes);
}

BOOL CTkStateStore::ReadBinary(LPCWSTR entry, CByteArray& data) const {
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  LPBYTE bytes = nullptr;
  UINT count = 0;
  if (!app->GetProfileBinary(m_strSection, entry, &bytes, &count)) return FALSE;
  data.SetSize(count);
  for (UINT i = 0; i < count; ++i) data[i] = bytes[i];
  // GetProfileBinary allocates the buffer with new[] and leaves it to the caller.
  delete[] bytes;
  return TRUE;
}

BOOL CTkStateStore::WriteInts(LPCWSTR entry, const int* values, int count) {
  CString text;
  for (int i = 0; i < count; ++i) {
    CString one;
    one.Format(i ? L",%d" : L"%d", values[i]);
    text += one;
  }
  return WriteText(entry, text);
}

BOOL CTkStateStore::ReadInts(LPCWSTR entry, int* values, int count) const {
  CString text;
  if (!ReadText(entry, text)) return FALSE;
  const wchar_t* p = text;
  int parsed[64];
  // parsed holds 64 values, so larger counts are refused before the loop writes to it.
  if (count > 64) return FALSE;
  for (int i = 0; i < count; ++i) {
    if (i) {
      if (*p != L',') return FALSE;
      ++p;
    }
    while (*p == L' ') ++p;
    wchar_t* end = nullptr;
    long v = wcstol(p, &end, 10);
    if (end == p) return FALSE;
    parsed[i] = (int)v;
    p = end;
  }
  while (*p == L' ') ++p;
  // The number of values must match exactly: "3,-1,20" reads with a count of 3, but with 2 the
  // rest ",20" makes it fail.
  if (*p) return FALSE;
  // Copied only after the whole text has parsed, so a failure leaves values unchanged.
  for (int i = 0; i < count; ++i) values[i] = parsed[i];
  return TRUE;
}
