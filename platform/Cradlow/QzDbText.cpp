// Texts the back ends share: the connection kind, named parameters and the
// ODBC connection text.
#include "QzDbLink.h"

#include <wchar.h>
#include <wctype.h>

namespace {

bool IsNameStart(wchar_t c) { return c == L'_' || iswalpha(c); }
bool IsNameChar(wchar_t c) { return c == L'_' || iswalnum(c); }

// The index just past a quoted run that starts at i with quote q (a doubled
// quote stays inside).
int SkipQuoted(const wchar_t* s, int n, int i, wchar_t q)
{
  for (++i; i < n; ++i) {
    if (s[i] != q) continue;
    if (i + 1 < n && s[i + 1] == q) { ++i; continue; }
    return i + 1;
  }
  return n;
}

int SkipComment(const wchar_t* s, int n, int i)
{
  if (s[i] == L'-') {
    while (i < n && s[i] != L'\n') ++i;
    return i;
  }
  for (i += 2; i + 1 < n; ++i)
    if (s[i] == L'*' && s[i + 1] == L'/') return i + 2;
  return n;
}

// An attribute value as it stands, or in braces with "}" doubled when a
// character of it would end the value or start another attribute.
Qz_WString Braced(const Qz_WString& value)
{
  const int n = value.GetLength();
  if (n > 0 && !wcspbrk(value.GetString(), L";{}=") && !iswspace(value.GetAt(0)) && !iswspace(value.GetAt(n - 1)))
    return value;
  Qz_WString out = L"{";
  for (int i = 0; i < value.GetLength(); ++i) {
    out += value.GetAt(i);
    if (value.GetAt(i) == L'}') out += L'}';
  }
  out += L"}";
  return out;
}

}  // namespace

int QzIsFileConnection(const Qz_WString& connection)
{
  Qz_WString text = connection;
  text.Trim();
  return !text.IsEmpty() && text.Find(L'=') < 0;
}

int QzIsDatabaseFileName(const Qz_WString& connection)
{
  Qz_WString text = connection;
  text.Trim();
  if (text.IsEmpty() || text.Find(L'=') >= 0) return 0;
  if (wcspbrk(text.GetString(), L"\\/:")) return 1;
  const int dot = text.ReverseFind(L'.');
  return dot > 0 && dot < text.GetLength() - 1;
}

void QzSplitNamedParams(const Qz_WString& sql, Qz_WString& out, Qz_WStrList& names)
{
  out.Empty();
  names.RemoveAll();
  const wchar_t* s = sql.GetString();
  const int n = sql.GetLength();
  int i = 0;
  while (i < n) {
    const wchar_t c = s[i];
    int next = i + 1;
    if (c == L'\'' || c == L'"') {
      next = SkipQuoted(s, n, i, c);
    } else if ((c == L'-' && i + 1 < n && s[i + 1] == L'-') || (c == L'/' && i + 1 < n && s[i + 1] == L'*')) {
      next = SkipComment(s, n, i);
    } else if (c == L':' && i + 1 < n && s[i + 1] == L':') {
      next = i + 2;
    } else if (c == L':' && i + 1 < n && IsNameStart(s[i + 1])) {
      int end = i + 1;
      while (end < n && IsNameChar(s[end])) ++end;
      names.Add(s + i + 1, end - i - 1);
      out += L"?";
      i = end;
      continue;
    }
    out.Append(s + i, next - i);
    i = next;
  }
}

Qz_WString QzOdbcConnectionText(const Qz_WString& connection, const Qz_WString& user, const Qz_WString& password)
{
  Qz_WString text = connection;
  text.TrimRight();
  if (!text.IsEmpty() && text.GetAt(text.GetLength() - 1) != L';') text += L";";
  if (!user.IsEmpty()) text += Qz_WString(L"UID=") + Braced(user) + L";";
  if (!password.IsEmpty()) text += Qz_WString(L"PWD=") + Braced(password) + L";";
  return text;
}
