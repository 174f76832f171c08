// The exchange log of HTTP calls, with secret-looking values masked.
#include <qz/QzHttpLib.h>
#include "QzHttpInternal.h"

#include <string>

namespace {

// Lower-cases ASCII letters by hand, so the match does not depend on the locale. It looks for a
// part of the name: "DBPass" and "user_pwd" match, but so does "compass".
bool IsSecretName(const std::string& name) {
  std::string n;
  for (char c : name) n += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  return n.find("pass") != std::string::npos || n.find("pwd") != std::string::npos;
}

// Bytes from 0x80 up count as name characters, so a UTF-8 name is not cut in the middle. The cast
// is needed because plain char may be signed.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == ':' || (unsigned char)c >= 0x80;
}

// The value of attribute attr in the start tag tag ("" when absent).
std::string AttrValue(const std::string& tag, const char* attr) {
  size_t at = 0;
  std::string key = attr;
  while ((at = tag.find(key, at)) != std::string::npos) {
    size_t p = at + key.size();
    // Rejects a hit inside a longer name, such as "id" in "void=". The tag text starts with the
    // element name, so a real attribute is never at position 0.
    bool boundary = at > 0 && !IsNameChar(tag[at - 1]);
    while (p < tag.size() && tag[p] == ' ') p++;
    if (boundary && p < tag.size() && tag[p] == '=') {
      p++;
      while (p < tag.size() && tag[p] == ' ') p++;
      if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
        size_t e = tag.find(tag[p], p + 1);
        if (e != std::string::npos) return tag.substr(p + 1, e - p - 1);
      }
    }
    // p lies behind the hit just tried, so each round moves forward and the loop ends.
    at = p;
  }
  return std::string();
}

// Masks the contents of elements named, or with an id or name attribute,
// like a secret; and attributes so named.
void MaskXml(std::string& s) {
  size_t i = 0;
  while ((i = s.find('<', i)) != std::string::npos) {
    // End tags, instructions, comments and CDATA openings have no attributes to mask. Only one
    // character is skipped, so a "<" further inside them is still looked at.
    if (i + 1 >= s.size() || s[i + 1] == '/' || s[i + 1] == '?' || s[i + 1] == '!') {
      i++;
      continue;
    }
    size_t close = s.find('>', i);
    if (close == std::string::npos) break;
    std::string tag = s.substr(i + 1, close - i - 1);
    size_t n = 0;
    while (n < tag.size() && IsNameChar(tag[n])) n++;
    bool secret = IsSecretName(tag.substr(0, n)) || IsSecretName(AttrValue(tag, "id")) ||
                  IsSecretName(AttrValue(tag, "name"));
    // Attributes with secret-looking names.
    std::string masked = tag;
    for (size_t p = n; p < masked.size();) {
      while (p < masked.size() && !IsNameChar(masked[p])) p++;
      size_t a = p;
      while (p < masked.size() && IsNameChar(masked[p])) p++;
      std::string an = masked.substr(a, p - a);
      size_t q = p;
      while (q < masked.size() && masked[q] == ' ') q++;
      if (q < masked.size() && masked[q] == '=') {
        q++;
        while (q < masked.size() && masked[q] == ' ') q++;
        if (q < masked.size() && (masked[q] == '"' || masked[q] == '\'')) {
          size_t e = masked.find(masked[q], q + 1);
          if (e == std::string::npos) break;
          if (IsSecretName(an)) {
            masked.replace(q + 1, e - q - 1, "***");
            // The opening quote is at q, the stars at q + 1 to q + 3, so the closing quote is now
            // at q + 4. The old e would point to the wrong place whenever the value was not three
            // characters long.
            e = q + 4;
          }
          p = e + 1;
          continue;
        }
      }
      if (p == a) p++;
    }
    if (masked != tag) {
      s.replace(i + 1, tag.size(), masked);
      // Masking may change the tag's length, so close is set again to the index of its ">". The
      // content step below counts from it.
      close = i + 1 + masked.size();
    }
    // An element that ends in "/>" has no content. The size test keeps start within the string, as
    // compare throws for a position past the end.
    if (secret && close + 1 <= s.size() && s[close - 1] != '/') {
      size_t start = close + 1;
      size_t end;
      if (s.compare(start, 9, "<![CDATA[") == 0) {
        // A CDATA section is replaced as a whole, with its "]]>", because a "<" inside it is data
        // and must not end the masked range.
        end = s.find("]]>", start);
        end = end == std::string::npos ? s.size() : end + 3;
      } else {
        end = s.find('<', start);
        if (end == std::string::npos) end = s.size();
      }
      if (end > start) s.replace(start, end - start, "***");
    }
    // Goes on right behind the start tag and not behind the element, so that child elements are
    // checked by their own names.
    i = close + 1;
  }
}

// name=value pairs (queries, forms, headers): secret-looking names get "***".
void MaskPairs(std::string& s) {
  size_t i = 0;
  while ((i = s.find('=', i)) != std::string::npos) {
    size_t a = i;
    while (a > 0 && IsNameChar(s[a - 1])) a--;
    // A quote after the "=" marks an XML attribute, which MaskXml has already dealt with. Here
    // only bare values are masked, as in "pwd=abc&n=1", which becomes "pwd=***&n=1".
    if (a < i && IsSecretName(s.substr(a, i - a)) && i + 1 < s.size() && s[i + 1] != '"' && s[i + 1] != '\'') {
      size_t e = i + 1;
      while (e < s.size() && s[e] != '&' && s[e] != ' ' && s[e] != '\r' && s[e] != '\n' && s[e] != ';' &&
             s[e] != '<' && s[e] != '>')
        e++;
      if (e > i + 1) s.replace(i + 1, e - i - 1, "***");
      // After a replacement the "=" and three stars fill four places, so the search continues just
      // behind them.
      i = i + 4;
      continue;
    }
    i++;
  }
}

}  // namespace

// Works on a copy of the bytes, first as XML and then as pairs. Null or a length of zero or less
// gives an empty string.
Qz_AString QzHttpMaskSecrets(const char* bytes, int len) {
  if (!bytes || len <= 0) return Qz_AString();
  std::string s(bytes, bytes + len);
  MaskXml(s);
  MaskPairs(s);
  return Qz_AString(s.data(), (int)s.size());
}

namespace {

void AppendBody(Qz_AString& out, const Qz_Buffer& body) {
  // Masked first, so that a cut never leaves part of a secret.
  Qz_AString masked = QzHttpMaskSecrets(body.GetData(), body.GetLength());
  // The limit counts bytes after masking: 5000 masked bytes leave 4096 and the cut mark.
  const int limit = 4096;
  int n = masked.GetLength();
  out.Append(masked.GetString(), n > limit ? limit : n);
  if (n > limit) out.Append("\r\n[... cut]");
  out.Append("\r\n");
}

}  // namespace

// Builds the whole entry in memory and writes it with one call. Head and body are masked
// separately, and a null or empty log path turns logging off.
void QzHttpWriteLog(const wchar_t* logFile, const Qz_HttpSend& send, const wchar_t* method,
                    const Qz_HttpRecv& recv, int result, const Qz_WString& error) {
  if (!logFile || !*logFile) return;
  Qz_AString text;
  SYSTEMTIME st;
  GetLocalTime(&st);
  text.Format("---- %04d-%02d-%02d %02d:%02d:%02d.%03d\r\n", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
              st.wSecond, st.wMilliseconds);
  Qz_WString line;
  line.Format(L"%s %s HTTP/1.1\r\nHost: %s:%d\r\nUser-Agent: %s\r\nContent-Type: %s\r\n%s", method,
              send.GetUrl().GetString(), send.GetHost().GetString(), send.GetPort(),
              send.GetUserAgent().GetString(), send.GetContentsType().GetString(),
              send.GetHeaderText().GetString());
  Qz_AString a;
  // The masking works on bytes, so the wide text is turned into UTF-8 before it.
  line.ToAString(a, CP_UTF8);
  text += QzHttpMaskSecrets(a.GetString(), a.GetLength());
  text.Append("\r\n");
  AppendBody(text, send.GetContents());
  line.Format(L"==== result %d %s\r\n", result, error.GetString());
  line += recv.GetHttpStr();
  line += L"\r\n";
  line.ToAString(a, CP_UTF8);
  text += QzHttpMaskSecrets(a.GetString(), a.GetLength());
  AppendBody(text, recv.GetContents());

  // With append access alone, Windows puts each write at the end of the file. The share flags let
  // others read and write the log meanwhile, and a log that cannot be opened only loses the entry.
  HANDLE h = CreateFileW(logFile, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, text.GetString(), (DWORD)text.GetLength(), &written, nullptr);
  CloseHandle(h);
}
