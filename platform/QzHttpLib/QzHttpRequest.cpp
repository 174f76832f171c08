// The request and answer records of an HTTP call.
#include <qz/QzHttpLib.h>

Qz_HttpSend::Qz_HttpSend() : m_port(0), m_secure(0) { SetDefault(); }

// Empties the method and the agent too, so a caller who wants the defaults calls SetDefault
// afterwards.
void Qz_HttpSend::Clear() {
  m_url.Empty();
  m_host.Empty();
  m_path.Empty();
  m_method.Empty();
  m_contentType.Empty();
  m_agent.Empty();
  m_port = 0;
  m_secure = 0;
  m_headerNames.RemoveAll();
  m_headerValues.RemoveAll();
  m_body.Empty();
}

void Qz_HttpSend::SetDefault() {
  m_method.Set(L"GET");
  m_agent.Set(L"QzHttp/3.2");
}

static int IsHostChar(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'.' ||
         c == L'-' || c == L'_' || c == L'[' || c == L']' || c == L':';
}

// Works in local variables and sets the members only at the end, so a refused URL leaves the
// earlier address as it was. Answers 0 or -1.
int Qz_HttpSend::ParseUrl(const wchar_t* url) {
  Qz_WString u(url ? url : L"");
  u.Trim();
  int secure;
  int start;
  if (u.Left(7).CompareNoCase(L"http://") == 0) {
    secure = 0;
    start = 7;
  } else if (u.Left(8).CompareNoCase(L"https://") == 0) {
    secure = 1;
    start = 8;
  } else {
    return -1;
  }
  int end = start;
  while (end < u.GetLength() && u.GetAt(end) != L'/' && u.GetAt(end) != L'?' && u.GetAt(end) != L'#') end++;
  Qz_WString authority = u.Mid(start, end - start);
  if (authority.Find(L'@') >= 0) return -1;  // no credentials in URLs
  Qz_WString host = authority;
  int port = secure ? 443 : 80;
  int colon = authority.ReverseFind(L':');
  // A "]" behind the last colon means that the colon belongs to a bracketed address: "[::1]" has
  // no port, "[::1]:8080" has 8080.
  if (colon >= 0 && authority.Find(L']', colon) < 0) {
    Qz_WString digits = authority.Mid(colon + 1);
    // Five digits at most keep the number well inside an int; 99999 gets this far and falls to the
    // range test.
    if (digits.IsEmpty() || digits.GetLength() > 5) return -1;
    for (int i = 0; i < digits.GetLength(); i++)
      if (digits.GetAt(i) < L'0' || digits.GetAt(i) > L'9') return -1;
    port = digits.ToInteger();
    if (port < 1 || port > 65535) return -1;
    host = authority.Left(colon);
  }
  if (host.IsEmpty()) return -1;
  for (int i = 0; i < host.GetLength(); i++)
    if (!IsHostChar(host.GetAt(i))) return -1;
  Qz_WString path = u.Mid(end);
  int hash = path.Find(L'#');
  // The fragment is left out of the path, though m_url keeps it.
  if (hash >= 0) path = path.Left(hash);
  if (path.IsEmpty() || path.GetAt(0) != L'/') path.Insert(0, L'/');
  for (int i = 0; i < path.GetLength(); i++)
    if (path.GetAt(i) <= L' ' || path.GetAt(i) == 0x7F) return -1;  // would change the request line
  m_url = u;
  m_host = host;
  m_port = port;
  m_path = path;
  m_secure = secure;
  return 0;
}

void Qz_HttpSend::AddHeader(const wchar_t* name, const wchar_t* value) {
  Qz_WString n(name ? name : L""), v(value ? value : L"");
  n.Trim();
  // A line break or colon in the name would change how the header line is read, so the whole
  // header is dropped without a message.
  if (n.IsEmpty() || n.Find(L'\r') >= 0 || n.Find(L'\n') >= 0 || n.Find(L':') >= 0) return;
  // Values lose their line breaks instead, so "a\r\nb" is kept as "ab" on one header line.
  v.Remove(L'\r');
  v.Remove(L'\n');
  // A name already in the list gets the new value in its place. Both arrays grow together, so one
  // index always pairs a name with its value.
  int i = m_headerNames.Find(n, 1);
  if (i >= 0) {
    *m_headerValues.GetItem(i) = v;
    return;
  }
  m_headerNames.Add(n);
  m_headerValues.Add(v);
}

// Every header ends with a line break, the last one too; without headers the text is empty.
Qz_WString Qz_HttpSend::GetHeaderText() const {
  Qz_WString out;
  for (int i = 0; i < m_headerNames.Count(); i++) {
    out += m_headerNames.GetItemNN(i);
    out += L": ";
    out += m_headerValues.GetItemNN(i);
    out += L"\r\n";
  }
  return out;
}

Qz_HttpRecv::Qz_HttpRecv() : m_status(0) {}

void Qz_HttpRecv::Clear() {
  m_status = 0;
  m_statusText.Empty();
  m_contentType.Empty();
  m_httpStr.Empty();
  m_body.Empty();
}

// Sets all but the body, which keeps what it held.
void Qz_HttpRecv::SetAnswer(int status, const wchar_t* statusText, const wchar_t* contentType,
                            const wchar_t* httpStr) {
  m_status = status;
  m_statusText.Set(statusText);
  m_contentType.Set(contentType);
  m_httpStr.Set(httpStr);
}
