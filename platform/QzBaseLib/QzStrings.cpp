// Qz_Buffer, Qz_AString and Qz_WString over counted blocks, with copy on
// write.
#include "QzBaseInternal.h"

#include <emmintrin.h>
#include <string.h>
#include <wchar.h>

namespace {

inline int BlockLength(const void* data) { return data ? QzBlockHeader(data)->length : 0; }

inline bool Inside(const void* data, const void* p) {
  if (!data || !p) return false;
  const char* d = (const char*)data;
  const char* q = (const char*)p;
  return q >= d && q < d + QzBlockHeader(data)->capacity + QZ_BLOCK_SPARE;
}

// Sets the byte length and writes two terminating zero bytes.
inline void SetBlockLength(void* data, int n) {
  QzSetBlockLength(QzBlockHeader(data), n);
  ((char*)data)[n] = 0;
  ((char*)data)[n + 1] = 0;
}

// Copies n bytes between places that do not overlap. Most texts are short,
// and the C library's copy costs more than the copying for them under
// Wine: up to 256 bytes are copied here, sixteen at a time.
inline void CopyBytes(void* to, const void* from, size_t n) {
  if (n > 256) {
    memcpy(to, from, n);
    return;
  }
  char* d = (char*)to;
  const char* s = (const char*)from;
  size_t i = 0;
  for (; i + 16 <= n; i += 16) _mm_storeu_si128((__m128i*)(d + i), _mm_loadu_si128((const __m128i*)(s + i)));
  for (; i < n; ++i) d[i] = s[i];
}

// Makes the block private with room for n bytes, keeping the first keep
// bytes (the rest of the room is not cleared). On failure the value becomes
// empty and null is answered.
void* ReserveBytes(void*& data, int n, int keep) {
  if (n < 0) n = 0;
  if (keep > n) keep = n;
  if (data) {
    Qz_BlockHeader* h = QzBlockHeader(data);
    if (h->refs == 1 && h->capacity >= n) return data;
  }
  void* fresh = QzBlockAlloc(n);
  if (fresh && data && keep > 0) memcpy(fresh, data, (size_t)keep);
  QzBlockRelease(data);
  data = fresh;
  return data;
}

// Replaces the contents with n bytes from src (src may lie in the block).
void AssignBytes(void*& data, const void* src, int n) {
  if (!src || n <= 0) {
    QzBlockRelease(data);
    data = nullptr;
    return;
  }
  if (Inside(data, src)) {
    void* fresh = QzBlockAlloc(n);
    if (fresh) CopyBytes(fresh, src, (size_t)n);
    QzBlockRelease(data);
    data = fresh;
  } else if (ReserveBytes(data, n, 0)) {
    CopyBytes(data, src, (size_t)n);
  }
  if (data) SetBlockLength(data, n);
}

// Appends n bytes from src (src may lie in the block).
void AppendBytes(void*& data, const void* src, int n) {
  if (!src || n <= 0) return;
  int len = BlockLength(data);
  if ((long long)len + n > QZ_BLOCK_MAX) return;
  void* hold = nullptr;
  if (Inside(data, src)) {
    hold = data;
    QzBlockAddRef(hold);
  }
  if (ReserveBytes(data, len + n, len)) {
    memmove((char*)data + len, src, (size_t)n);
    SetBlockLength(data, len + n);
  }
  QzBlockRelease(hold);
}

// Room for n bytes for writing, the grown part zero-filled (clear) or left
// as it is; the length becomes at least n.
void* GetWritable(void*& data, int n, bool clear = true) {
  int len = BlockLength(data);
  if (n < len) n = len;
  if (n == 0 && !data) {
    data = QzBlockAlloc(0);
    if (data) SetBlockLength(data, 0);
    return data;
  }
  if (!ReserveBytes(data, n, len)) return nullptr;
  if (clear && n > len) {
    memset((char*)data + len, 0, (size_t)(n - len));
    SetBlockLength(data, n);
  } else {
    // Not written yet: the block holds no more than before until the
    // writer sets the length it wrote (ReleaseBuffer).
    QzBlockHeader(data)->length = n;
    ((char*)data)[n] = ((char*)data)[n + 1] = 0;
  }
  return data;
}

// A private block (for writing in place); null when empty.
void* MakePrivate(void*& data) {
  if (!data) return nullptr;
  int len = BlockLength(data);
  if (!ReserveBytes(data, len, len)) return nullptr;
  SetBlockLength(data, len);
  return data;
}

void ReleaseValue(void*& data) {
  QzBlockRelease(data);
  data = nullptr;
}

void ShareValue(void*& data, void* other) {
  if (data == other) return;
  QzBlockAddRef(other);
  QzBlockRelease(data);
  data = other;
}

inline int RefCount(const void* data) { return data ? QzBlockHeader(data)->refs : 0; }

#define QZ_DATA(x) reinterpret_cast<void*&>(x)

// ---- XML entity decoding ----

int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Writes the character of a reference to code point v; answers the units
// written. A reference to 0, to a surrogate or beyond U+10FFFF gives U+FFFD.
// A hexadecimal reference into U+F0000..U+FFFFF is how our XML writer
// carries a character that XML 1.0 cannot hold (a control character, a lone
// surrogate, U+FFFE, U+FFFF): it gives that UTF-16 unit back.
int PutCodePoint(wchar_t* out, unsigned long v, bool hex) {
  if (hex && v >= QZ_XML_ESCAPE_BASE && v <= QZ_XML_ESCAPE_BASE + 0xFFFF) {
    out[0] = (wchar_t)(v - QZ_XML_ESCAPE_BASE);
    return 1;
  }
  if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
    out[0] = 0xFFFD;
    return 1;
  }
  if (v >= 0x10000) {
    v -= 0x10000;
    out[0] = (wchar_t)(0xD800 + (v >> 10));
    out[1] = (wchar_t)(0xDC00 + (v & 0x3FF));
    return 2;
  }
  out[0] = (wchar_t)v;
  return 1;
}

bool StartsWith(const wchar_t* s, const wchar_t* end, const wchar_t* lit) {
  for (; *lit; ++s, ++lit)
    if (s >= end || *s != *lit) return false;
  return true;
}

// The first ";" at or after from. References are decoded left to right, so
// the answer found last is remembered in cache and the text after a
// reference is searched once, however many references are in it.
const wchar_t* NextSemicolon(const wchar_t* from, const wchar_t* end, const wchar_t*& cache) {
  if (cache && (cache >= from || cache == end)) return cache;
  const wchar_t* p = from;
  while (p < end && *p != L';') ++p;
  cache = p;
  return p;
}

// Decodes a character reference at s ("&#..."); answers the position after
// it, or null when it is none (it then stays as it is).
const wchar_t* DecodeCharRef(const wchar_t* s, const wchar_t* end, wchar_t* out, int* written,
                             const wchar_t*& semiCache) {
  const wchar_t* semi = NextSemicolon(s + 2, end, semiCache);
  if (semi >= end) return nullptr;
  const wchar_t* p = s + 2;
  unsigned long v = 0;
  bool any = false;
  const bool hex = p < semi && (*p == L'x' || *p == L'X');
  if (hex) {
    for (++p; p < semi; ++p) {
      int h = HexValue(*p);
      if (h < 0) break;
      if (v <= 0x10FFFF) v = v * 16 + (unsigned long)h;
      any = true;
    }
  } else {
    for (; p < semi; ++p) {
      if (qzbase::IsBlank(*p)) continue;
      if (*p < L'0' || *p > L'9') break;
      if (v <= 0x10FFFF) v = v * 10 + (unsigned long)(*p - L'0');
      any = true;
    }
  }
  if (!any) return nullptr;
  *written = PutCodePoint(out, v, hex);
  return semi + 1;
}

// The first "&" of text[0..n), or null: eight units compared at a time
// (the C library's search goes unit by unit under Wine).
const wchar_t* FindAmp(const wchar_t* s, int n) {
  int i = 0;
  const __m128i amp = _mm_set1_epi16((short)L'&');
  for (; i + 8 <= n; i += 8) {
    int hits = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128((const __m128i*)(s + i)), amp));
    if (hits) return s + i + __builtin_ctz((unsigned)hits) / 2;
  }
  for (; i < n; ++i)
    if (s[i] == L'&') return s + i;
  return nullptr;
}

// The character of the named entity at s ("&lt;", "&gt;", "&amp;",
// "&quot;", "&apos;"), with its length in len; 0 when none starts there.
wchar_t NamedEntity(const wchar_t* s, const wchar_t* end, int* len) {
  static const struct {
    const wchar_t* name;
    int len;
    wchar_t ch;
  } kNamed[] = {{L"&lt;", 4, L'<'}, {L"&gt;", 4, L'>'}, {L"&amp;", 5, L'&'}, {L"&quot;", 6, L'"'}, {L"&apos;", 6, L'\''}};
  if (end - s < 4) return 0;
  for (const auto& e : kNamed) {
    if (e.name[1] == s[1] && StartsWith(s, end, e.name)) {
      *len = e.len;
      return e.ch;
    }
  }
  return 0;
}

// Decodes the entities of text[0..n) into out (room for n units); answers
// the length. The runs between references are copied whole.
int DecodeEntities(const wchar_t* text, int n, wchar_t* out) {
  const wchar_t* s = text;
  const wchar_t* end = text + n;
  const wchar_t* semiCache = nullptr;
  int o = 0;
  while (s < end) {
    const wchar_t* amp = FindAmp(s, (int)(end - s));
    if (!amp) amp = end;
    if (amp > s) {
      CopyBytes(out + o, s, (size_t)(amp - s) * sizeof(wchar_t));
      o += (int)(amp - s);
      s = amp;
    }
    if (s == end) break;
    int len = 0;
    wchar_t ch = NamedEntity(s, end, &len);
    if (ch) {
      out[o++] = ch;
      s += len;
      continue;
    }
    if (s + 1 < end && s[1] == L'#') {
      int w = 0;
      const wchar_t* next = DecodeCharRef(s, end, out + o, &w, semiCache);
      if (next) {
        o += w;
        s = next;
        continue;
      }
    }
    out[o++] = *s++;
  }
  return o;
}

// ---- unquoting ----

wchar_t EscapedChar(wchar_t c) {
  switch (c) {
    case L'n': return L'\n';
    case L'r': return L'\r';
    case L't': return L'\t';
    default: return c;
  }
}

wchar_t ClosingBracket(wchar_t c) {
  switch (c) {
    case L'(': return L')';
    case L'[': return L']';
    case L'{': return L'}';
    default: return 0;
  }
}

// The index of the bracket that closes the one at s[0], or -1.
int MatchBracket(const wchar_t* s, int n) {
  wchar_t open = s[0], close = ClosingBracket(open);
  int depth = 0;
  for (int i = 0; i < n; ++i) {
    wchar_t c = s[i];
    if (c == L'\\') {
      ++i;
    } else if (c == L'"' || c == L'\'') {
      for (++i; i < n && s[i] != c; ++i)
        if (s[i] == L'\\') ++i;
    } else if (c == open) {
      ++depth;
    } else if (c == close) {
      if (--depth == 0) return i;
    }
  }
  return -1;
}

}  // namespace

// ===========================================================================
// Qz_Buffer
// ===========================================================================

Qz_Buffer::Qz_Buffer(const void* bytes, int n) : m_data(nullptr) { Set(bytes, n); }
Qz_Buffer::Qz_Buffer(const Qz_Buffer& other) : m_data(nullptr) { ShareValue(QZ_DATA(m_data), other.m_data); }
Qz_Buffer::~Qz_Buffer() { ReleaseValue(QZ_DATA(m_data)); }

Qz_Buffer& Qz_Buffer::operator=(const Qz_Buffer& other) {
  ShareValue(QZ_DATA(m_data), other.m_data);
  return *this;
}

char* Qz_Buffer::SetSize(int n) {
  int len = GetLength();
  if (n < 0) n = len;
  if (n == 0 && !m_data) return nullptr;
  if (!ReserveBytes(QZ_DATA(m_data), n, len < n ? len : n)) return nullptr;
  if (n > len) memset(m_data + len, 0, (size_t)(n - len));
  SetBlockLength(m_data, n);
  return m_data;
}

void Qz_Buffer::Set(const void* bytes, int n) { AssignBytes(QZ_DATA(m_data), bytes, n); }

int Qz_Buffer::Append(const void* bytes, int n) {
  AppendBytes(QZ_DATA(m_data), bytes, n);
  return GetLength();
}

int Qz_Buffer::Release() {
  int r = (int)QzBlockRelease(m_data);
  m_data = nullptr;
  return r;
}


char* Qz_Buffer::GetBuffer(int n) { return (char*)GetWritable(QZ_DATA(m_data), n); }
char* Qz_Buffer::GetRawBuffer(int n) { return (char*)GetWritable(QZ_DATA(m_data), n, false); }

void Qz_Buffer::ReleaseBuffer(int n) {
  if (!m_data) return;
  int len = GetLength();
  if (n < 0) n = (int)strnlen(m_data, (size_t)len);
  if (n > len) return;
  if (MakePrivate(QZ_DATA(m_data))) SetBlockLength(m_data, n);
}

Qz_Buffer& Qz_Buffer::operator+=(const Qz_Buffer& other) {
  if (!m_data) ShareValue(QZ_DATA(m_data), other.m_data);
  else Append(other.m_data, other.GetLength());
  return *this;
}

int Qz_Buffer::Compare(const Qz_Buffer& a, const Qz_Buffer& b) {
  int la = a.GetLength(), lb = b.GetLength();
  int common = la < lb ? la : lb;
  if (common > 0) {
    int r = memcmp(a.m_data, b.m_data, (size_t)common);
    if (r) return r;
  }
  return la - lb;
}

int Qz_Buffer::GetRefCount() const { return RefCount(m_data); }

// ===========================================================================
// Qz_AString
// ===========================================================================

Qz_AString::Qz_AString(const char* text, int n) : m_data(nullptr) { Set(text, n); }
Qz_AString::Qz_AString(const wchar_t* text, int n, UINT cp) : m_data(nullptr) { Set(text, n, cp); }
Qz_AString::Qz_AString(const Qz_AString& other) : m_data(nullptr) { ShareValue(QZ_DATA(m_data), other.m_data); }
Qz_AString::~Qz_AString() { ReleaseValue(QZ_DATA(m_data)); }

Qz_AString& Qz_AString::operator=(const Qz_AString& other) {
  ShareValue(QZ_DATA(m_data), other.m_data);
  return *this;
}

Qz_AString& Qz_AString::operator=(const char* text) {
  Set(text);
  return *this;
}

void Qz_AString::Set(const char* text, int n) {
  if (text && n < 0) n = (int)strlen(text);
  AssignBytes(QZ_DATA(m_data), text, n);
}

void Qz_AString::Set(const wchar_t* text, int n, UINT cp) {
  if (text && n < 0) n = (int)wcslen(text);
  if (!text || n <= 0) {
    Empty();
    return;
  }
  int need = qzbase::WideToBytes(text, n, cp, nullptr, 0);
  if (need <= 0) {
    Empty();
    return;
  }
  void* fresh = QzBlockAlloc(need);
  if (!fresh) {
    Empty();
    return;
  }
  int got = qzbase::WideToBytes(text, n, cp, (char*)fresh, need);
  UINT real = qz_resolvecodepage(cp);
  if (got > 0 && real != 1200 && real != 1201) got = (int)strnlen((char*)fresh, (size_t)got);
  if (got <= 0) {
    QzBlockRelease(fresh);
    Empty();
    return;
  }
  SetBlockLength(fresh, got);
  QzBlockRelease(m_data);
  m_data = (char*)fresh;
}

void Qz_AString::Append(const char* text, int n) {
  if (text && n < 0) n = (int)strlen(text);
  AppendBytes(QZ_DATA(m_data), text, n);
}

void Qz_AString::Append(char c) { AppendBytes(QZ_DATA(m_data), &c, 1); }

Qz_AString& Qz_AString::operator+=(const Qz_AString& s) {
  if (!m_data) ShareValue(QZ_DATA(m_data), s.m_data);
  else Append(s.m_data, s.GetLength());
  return *this;
}

void Qz_AString::Empty() { ReleaseValue(QZ_DATA(m_data)); }

char Qz_AString::GetAt(int i) const { return (i >= 0 && i < GetLength()) ? m_data[i] : 0; }

char* Qz_AString::GetBuffer(int n) { return (char*)GetWritable(QZ_DATA(m_data), n); }

void Qz_AString::ReleaseBuffer(int n) {
  if (!m_data) return;
  int len = GetLength();
  if (n < 0) n = (int)strnlen(m_data, (size_t)len);
  if (n > len) return;
  if (MakePrivate(QZ_DATA(m_data))) SetBlockLength(m_data, n);
}

char* Qz_AString::Reserve(int n, int keep) { return (char*)ReserveBytes(QZ_DATA(m_data), n, keep); }

void Qz_AString::SetLength(int n) {
  if (m_data) SetBlockLength(m_data, n);
}

namespace {

// The next occurrence of pat (length pn) in s[from..len), stepping over
// double-byte characters of the ANSI code page; -1 when none. The search
// ends at a zero byte.
int FindNarrow(const char* s, int len, int from, const char* pat, int pn) {
  int i = from;
  while (i + pn <= len && s[i]) {
    if (memcmp(s + i, pat, (size_t)pn) == 0) return i;
    i += (qz_isleadbyte((unsigned char)s[i]) && i + 1 < len && s[i + 1]) ? 2 : 1;
  }
  return -1;
}

}  // namespace

int Qz_AString::Replace(const char* pattern, const char* text) {
  int len = GetLength();
  int pn = qzbase::LenA(pattern);
  if (len == 0 || pn == 0) return 0;
  int tn = qzbase::LenA(text);
  int count = 0;
  for (int i = FindNarrow(m_data, len, 0, pattern, pn); i >= 0; i = FindNarrow(m_data, len, i + pn, pattern, pn))
    ++count;
  if (count == 0) return 0;
  long long newLen = (long long)len + (long long)(tn - pn) * count;
  if (newLen > QZ_BLOCK_MAX) return 0;
  // Build into a fresh block: the pattern and text may point into this one.
  void* fresh = QzBlockAlloc((int)newLen);
  if (!fresh) return 0;
  char* out = (char*)fresh;
  int o = 0, from = 0;
  for (int i = FindNarrow(m_data, len, 0, pattern, pn); i >= 0; i = FindNarrow(m_data, len, from, pattern, pn)) {
    memcpy(out + o, m_data + from, (size_t)(i - from));
    o += i - from;
    memcpy(out + o, text, (size_t)tn);
    o += tn;
    from = i + pn;
  }
  memcpy(out + o, m_data + from, (size_t)(len - from));
  o += len - from;
  SetBlockLength(fresh, o);
  QzBlockRelease(m_data);
  m_data = out;
  return count;
}

Qz_WString Qz_AString::ToWString(UINT cp) const { return Qz_WString(m_data, GetLength(), cp); }

int Qz_AString::GetRefCount() const { return RefCount(m_data); }

// ===========================================================================
// Qz_WString
// ===========================================================================

Qz_WString::Qz_WString(const wchar_t* text, int n) : m_data(nullptr) { Set(text, n); }
Qz_WString::Qz_WString(const char* text, int n, UINT cp) : m_data(nullptr) { Set(text, n, cp); }
Qz_WString::Qz_WString(const Qz_WString& other) : m_data(nullptr) { ShareValue(QZ_DATA(m_data), other.m_data); }
Qz_WString::~Qz_WString() { ReleaseValue(QZ_DATA(m_data)); }

Qz_WString& Qz_WString::operator=(const Qz_WString& other) {
  ShareValue(QZ_DATA(m_data), other.m_data);
  return *this;
}

Qz_WString& Qz_WString::operator=(const wchar_t* text) {
  Set(text);
  return *this;
}

const Qz_WString& Qz_WString::EmptyString() {
  static const Qz_WString empty;
  return empty;
}

void Qz_WString::Set(const wchar_t* text, int n) {
  if (text && n < 0) n = (int)wcslen(text);
  if (n > QZ_BLOCK_MAX / 2) n = 0;
  AssignBytes(QZ_DATA(m_data), text, n * 2);
}

void Qz_WString::Set(const char* text, int n, UINT cp) {
  if (text && n < 0) n = (int)strlen(text);
  if (!text || n <= 0) {
    Empty();
    return;
  }
  int need = qzbase::BytesToWide(text, n, cp, nullptr, 0);
  if (need <= 0 || need > QZ_BLOCK_MAX / 2) {
    Empty();
    return;
  }
  void* fresh = QzBlockAlloc(need * 2);
  if (!fresh) {
    Empty();
    return;
  }
  int got = qzbase::BytesToWide(text, n, cp, (wchar_t*)fresh, need);
  if (got <= 0) {
    QzBlockRelease(fresh);
    Empty();
    return;
  }
  SetBlockLength(fresh, got * 2);
  QzBlockRelease(m_data);
  m_data = (wchar_t*)fresh;
}

void Qz_WString::SetXmlText(const wchar_t* text, int n) {
  if (text && n < 0) n = (int)wcslen(text);
  if (!text || n <= 0 || n > QZ_BLOCK_MAX / 2) {
    Empty();
    return;
  }
  const wchar_t* amp = FindAmp(text, n);
  if (!amp) {
    Set(text, n);
    return;
  }
  void* fresh = QzBlockAlloc(n * 2);
  if (!fresh) {
    Empty();
    return;
  }
  // The units before the first "&" stand as they are: copied, and the
  // decoding starts at that "&" instead of searching for it again.
  const int before = (int)(amp - text);
  CopyBytes(fresh, text, (size_t)before * sizeof(wchar_t));
  int o = before + DecodeEntities(amp, n - before, (wchar_t*)fresh + before);
  SetBlockLength(fresh, o * 2);
  QzBlockRelease(m_data);
  m_data = (wchar_t*)fresh;
  if (o == 0) Empty();
}

void Qz_WString::Append(const wchar_t* text, int n) {
  if (text && n < 0) n = (int)wcslen(text);
  if (n > QZ_BLOCK_MAX / 2) return;
  AppendBytes(QZ_DATA(m_data), text, n * 2);
}

void Qz_WString::Append(const Qz_WString& s) {
  if (!m_data) ShareValue(QZ_DATA(m_data), s.m_data);
  else Append(s.m_data, s.GetLength());
}

void Qz_WString::Append(wchar_t c) { AppendBytes(QZ_DATA(m_data), &c, 2); }

Qz_WString Qz_WString::operator+(const wchar_t* text) const {
  Qz_WString r(*this);
  r.Append(text);
  return r;
}

Qz_WString Qz_WString::operator+(const Qz_WString& s) const {
  Qz_WString r(*this);
  r.Append(s);
  return r;
}

void Qz_WString::Empty() { ReleaseValue(QZ_DATA(m_data)); }

wchar_t Qz_WString::GetAt(int i) const { return (i >= 0 && i < GetLength()) ? m_data[i] : 0; }

void Qz_WString::SetAt(int i, wchar_t c) {
  if (i < 0 || i >= GetLength() || m_data[i] == c) return;
  if (MakePrivate(QZ_DATA(m_data))) m_data[i] = c;
}

wchar_t* Qz_WString::GetBuffer(int n) {
  if (n > QZ_BLOCK_MAX / 2) return nullptr;
  return (wchar_t*)GetWritable(QZ_DATA(m_data), n * 2);
}

void Qz_WString::ReleaseBuffer(int n) {
  if (!m_data) return;
  int len = GetLength();
  if (n < 0) n = (int)wcsnlen(m_data, (size_t)len);
  if (n > len) return;
  if (MakePrivate(QZ_DATA(m_data))) SetBlockLength(m_data, n * 2);
}

wchar_t* Qz_WString::Reserve(int n, int keep) { return (wchar_t*)ReserveBytes(QZ_DATA(m_data), n * 2, keep * 2); }

void Qz_WString::SetLength(int n) {
  if (m_data) SetBlockLength(m_data, n * 2);
}

int Qz_WString::Find(wchar_t c, int start) const {
  int len = GetLength();
  if (start < 0) start = 0;
  if (start >= len) return -1;
  const wchar_t* p = wmemchr(m_data + start, c, (size_t)(len - start));
  return p ? (int)(p - m_data) : -1;
}

int Qz_WString::Find(const wchar_t* text, int start) const {
  int len = GetLength();
  if (start < 0) start = 0;
  if (start > len) return -1;
  int tn = qzbase::LenW(text);
  if (tn == 0) return start;
  for (int i = start; i + tn <= len; ++i)
    if (m_data[i] == text[0] && wmemcmp(m_data + i, text, (size_t)tn) == 0) return i;
  return -1;
}

int Qz_WString::ReverseFind(wchar_t c) const {
  for (int i = GetLength() - 1; i >= 0; --i)
    if (m_data[i] == c) return i;
  return -1;
}

Qz_WString Qz_WString::Mid(int start, int count) const {
  int len = GetLength();
  if (start < 0) start = 0;
  if (count < 0) count = 0;
  if (start >= len || count == 0) return Qz_WString();
  if (count > len - start) count = len - start;
  if (start == 0 && count == len) return *this;
  return Qz_WString(m_data + start, count);
}

Qz_WString Qz_WString::Mid(int start) const { return Mid(start, GetLength()); }
Qz_WString Qz_WString::Left(int count) const { return Mid(0, count); }

Qz_WString Qz_WString::Right(int count) const {
  int len = GetLength();
  if (count < 0) count = 0;
  if (count > len) count = len;
  return Mid(len - count, count);
}

Qz_WString& Qz_WString::TrimLeft() {
  int len = GetLength(), i = 0;
  while (i < len && qzbase::IsBlank(m_data[i])) ++i;
  if (i > 0) *this = Mid(i, len - i);
  return *this;
}

Qz_WString& Qz_WString::TrimRight() {
  int len = GetLength(), n = len;
  while (n > 0 && qzbase::IsBlank(m_data[n - 1])) --n;
  if (n < len) *this = Mid(0, n);
  return *this;
}

Qz_WString& Qz_WString::Trim() {
  TrimRight();
  return TrimLeft();
}

Qz_WString& Qz_WString::TrimUnquote(int escapes) {
  Trim();
  int len = GetLength();
  if (len == 0) return *this;
  wchar_t first = m_data[0];
  if (first == L'"' || first == L'\'') {
    Qz_WString out;
    wchar_t* o = out.GetBuffer(len);
    if (!o) return *this;
    int n = 0;
    for (int i = 1; i < len; ++i) {
      wchar_t c = m_data[i];
      if (escapes && c == L'\\' && i + 1 < len) {
        o[n++] = EscapedChar(m_data[++i]);
        continue;
      }
      if (c == first) break;
      o[n++] = c;
    }
    out.ReleaseBuffer(n);
    if (n == 0) out.Empty();
    *this = out;
  } else if (ClosingBracket(first)) {
    int close = MatchBracket(m_data, len);
    *this = close < 0 ? Mid(1, len - 1) : Mid(1, close - 1);
  }
  return *this;
}

int Qz_WString::Replace(wchar_t from, wchar_t to) {
  int len = GetLength();
  if (from == to || len == 0 || Find(from) < 0) return 0;
  if (!MakePrivate(QZ_DATA(m_data))) return 0;
  int count = 0;
  for (int i = 0; i < len; ++i)
    if (m_data[i] == from) {
      m_data[i] = to;
      ++count;
    }
  return count;
}

Qz_WString Qz_WString::DecodeXml() const {
  Qz_WString r;
  r.SetXmlText(m_data, GetLength());
  return r;
}

int Qz_WString::ToAString(Qz_AString& out, UINT cp) const {
  out.Set(m_data, GetLength(), cp);
  return out.GetLength();
}

int Qz_WString::GetRefCount() const { return RefCount(m_data); }
