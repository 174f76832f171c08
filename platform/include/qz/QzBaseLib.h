// QzBaseLib320U: pooled memory, buffers, strings, code pages, the text
// formatter and the lists.
//
// Every value (Qz_Buffer, Qz_AString, Qz_WString, list arrays) is one pointer
// to the data area of a reference-counted block; copies share the block and
// every write first makes it private (copy on write), so each copy is
// observably independent. No operation throws; a failed allocation leaves
// the value empty. Lengths are int; a negative length means "measure to the
// terminating zero".
#pragma once

#include <windows.h>
#include <stdarg.h>

#include <type_traits>

#include <qz/QzBaseExport.h>

// ---------------------------------------------------------------------------
// Counted blocks
// ---------------------------------------------------------------------------

// The header in front of every counted block's data area (32 bytes on x64).
// The data area is 8-byte aligned and always has room for capacity + 4 bytes,
// so that a terminating zero fits after the last used byte.
struct Qz_BlockHeader {
  volatile LONG refs;  // reference count; -1 while the block sits in its pool
  INT32 capacity;      // bytes in the data area (without the spare bytes)
  INT32 length;        // bytes in use
  INT32 highest;       // the highest length the block has had (what a release clears)
  void* link;          // next free block while pooled, else null
  void* owner;         // the pool block that holds it; null for a large block
};

enum {
  QZ_BLOCK_SPARE = 4,        // spare bytes after the capacity
  QZ_BLOCK_CLASSES = 10,     // size classes 16 .. 8192
  QZ_BLOCK_MAX = 0x7FFF0000  // largest capacity a block can have
};

inline Qz_BlockHeader* QzBlockHeader(const void* data) {
  return (Qz_BlockHeader*)((char*)data - sizeof(Qz_BlockHeader));
}

// A block with room for n bytes (reference count 1, length 0); null when n
// is negative or too large, or the allocation fails.
QZBASE_API void* QzBlockAlloc(int n);
// Drops one reference; at 0 the block goes back to its pool (or is freed).
// Answers the remaining reference count (0 for a null block).
QZBASE_API LONG QzBlockRelease(void* data);
QZBASE_API LONG QzBlockAddRef(void* data);
// The capacity a request of n bytes gets (0 when it cannot be served).
QZBASE_API int QzBlockCapacityFor(int n);
// Tests only: from now on a request of more than n bytes is refused as when
// memory is short (QZ_BLOCK_MAX, the starting limit, lifts it again).
// Answers the limit before.
QZBASE_API int QzBlockSetLimit(int n);
// State of the pool of size class i (0 = 16 bytes .. 9 = 8192 bytes):
// answers the class size, fills the number of pool blocks and of blocks in
// use; 0 for a bad index. The pool blocks counted are those in the pool's
// list; one more, emptied and kept for the next new pool block, may be held
// beside them.
QZBASE_API int QzBlockPoolInfo(int i, int* poolBlocks, int* inUse);

// ---------------------------------------------------------------------------
// Object pools and handlers
// ---------------------------------------------------------------------------

// The header in front of every pooled object (24 bytes on x64).
struct Qz_ObjElemHeader {
  volatile LONG refs;  // reference count, or -1 while free
  INT32 pad;
  void* next;          // next free element while free
  void* owner;         // the pool block that holds it
};

// A pool of fixed-size objects. Pool blocks are allocated on first use, so a
// static pool allocates nothing before it is used.
class QZBASE_API Qz_ObjBufPool {
 public:
  constexpr Qz_ObjBufPool(const char* name, int elemSize, int count)
      : m_name(), m_elemSize(RoundSize(elemSize)), m_perBlock(count > 0 ? 2 * count : 2),
        m_head(nullptr), m_current(nullptr), m_spare(nullptr), m_lock(0) {
    for (int i = 0; name && name[i] && i < 31; ++i) m_name[i] = name[i];
  }
  ~Qz_ObjBufPool();

  // Zero-filled memory for one object, reference count 1; null on failure.
  void* AllocObj();
  // Gives an object's element back to the pool (the object is already
  // destroyed). An element that does not lie inside its pool block is left
  // alone.
  void ReleaseObj(void* obj);
  // Frees every pool block that holds no object in use.
  void Clear();

  const char* GetName() const { return m_name; }
  int GetElemSize() const { return m_elemSize; }
  int GetElemsPerBlock() const { return m_perBlock; }
  // The pool blocks in the pool's list (one more, emptied and kept for the
  // next new block, may be held beside them until Clear).
  int GetBlockCount() const;
  int GetInUse() const;

  static LONG AddRefObj(void* obj);
  static LONG GetRefs(const void* obj);
  // Drops one reference and answers the remaining count.
  static LONG DropRefObj(void* obj);

 private:
  static constexpr int RoundSize(int n) { return n > 0 ? (n + 7) / 8 * 8 : 32; }
  Qz_ObjBufPool(const Qz_ObjBufPool&) = delete;
  Qz_ObjBufPool& operator=(const Qz_ObjBufPool&) = delete;

  char m_name[32];
  INT32 m_elemSize;
  INT32 m_perBlock;
  void* m_head;
  void* m_current;
  void* m_spare;  // an empty pool block kept for the next one (see QzMemory.cpp)
  // The pool's lock: 0 free, 1 held (see QzMemory.cpp).
  mutable volatile LONG m_lock;
};

// How a list manages its items: construct in place, destroy, copy, compare.
class QZBASE_API Qz_ListObjHandler {
 public:
  virtual void Construct(void* obj) = 0;
  virtual void Destroy(void* obj) = 0;
  virtual void Copy(void* dst, const void* src) = 0;
  virtual int Compare(const void* a, const void* b) = 0;

  // A new pooled item, constructed, and a copy of src when src is given.
  void* NewItem(const void* src = nullptr);
  void AddRefItem(void* item);
  // Drops one reference; at 0 the item is destroyed and returned to the pool.
  void ReleaseItem(void* item);
  Qz_ObjBufPool* GetPool() const { return m_pool; }

 protected:
  constexpr explicit Qz_ListObjHandler(Qz_ObjBufPool* pool) : m_pool(pool) {}
  Qz_ObjBufPool* m_pool;
};

// ---------------------------------------------------------------------------
// Code pages and comparisons
// ---------------------------------------------------------------------------

// The system's ANSI code page, read once for the process.
QZBASE_API UINT QzGetLocaleCP();
// Code page 0 or (UINT)-1 gives QzGetLocaleCP(); any other is kept.
QZBASE_API UINT qz_resolvecodepage(UINT cp);
// The family of a code page (used when text is turned into UTF-16);
// 0 gives the family of the ANSI code page.
QZBASE_API UINT qz_activecodepage(UINT cp);
// The code page of a charset name (trimmed, letter case ignored); 0 when the
// name is unknown.
QZBASE_API UINT qz_findcodepageW(const wchar_t* name);
QZBASE_API UINT qz_findcodepageA(const char* name);
// The charset name of a code page; "ASCII" when there is none; 0 gives the
// name of the ANSI code page.
QZBASE_API const wchar_t* qz_findcharset(UINT cp);
// 1 when c is a lead byte of a double-byte character in the ANSI code page.
QZBASE_API int qz_isleadbyte(unsigned char c);
// The GDI character set of the code page's family; DEFAULT_CHARSET for the
// Unicode family and for code pages without one.
QZBASE_API BYTE qz_getcharset(UINT cp);
// qz_getcharset of the ANSI code page (for LOGFONT.lfCharSet).
QZBASE_API BYTE QzGetlfCharSet();
// UTF-16 to UTF-8 without the system's converter: the number of bytes that
// `units` units of text take, written to `out` when it is not null (the
// caller sizes it with a first, counting call). A lone surrogate is written
// as U+FFFD; `loneSurrogates`, when given, receives how many there were.
QZBASE_API size_t QzUtf8Encode(const wchar_t* text, size_t units, unsigned char* out, size_t* loneSurrogates);

// Locales.
// The user's default locale.
QZBASE_API LCID QzGetLCID();
// The usual locale of a code page (949 gives Korean, 1252 US English, ...);
// QzGetLCID() for any other, 65001 included.
QZBASE_API LCID QzCPtoLCID(UINT cp);
// A locale name ("ko-KR") or a two- or three-letter language code ("ko",
// "kor"); QzGetLCID() when unknown.
QZBASE_API LCID QzLangToLCID(const wchar_t* text);
// 1 when the locale writes "," as its decimal separator, else 0.
QZBASE_API int QzChkLCID(LCID lcid);
// 1 when the locale's language is written right to left.
QZBASE_API int qz_isrtllang(LCID lcid);

// a * b / c, rounded, without overflow in between; 0 when c is 0 (and -1
// when the result does not fit, as MulDiv).
QZBASE_API int Qz_MulDiv(int a, int b, int c);

// Comparisons answer negative, zero or positive. A null text equals "".
QZBASE_API int qz_strcmpA(const char* a, const char* b);         // ordinal, bytes unsigned
QZBASE_API int qz_strcmpW(const wchar_t* a, const wchar_t* b);   // ordinal, UTF-16 units
QZBASE_API int qz_strcmp2W(const wchar_t* a, const wchar_t* b);  // the same
QZBASE_API int qz_stricmpA(const char* a, const char* b);        // without case, double-byte aware
QZBASE_API int qz_stricmp2W(const wchar_t* a, const wchar_t* b); // names, without case
// Locale-aware, without case, over at most n characters (n < 0: all).
QZBASE_API int qz_strnicmpW(const wchar_t* a, const wchar_t* b, int n);
// Locale-aware, with case.
QZBASE_API int qz_strcollW(const wchar_t* a, const wchar_t* b);

class Qz_WString;
class Qz_AString;

// ---------------------------------------------------------------------------
// Qz_Buffer: bytes
// ---------------------------------------------------------------------------

class QZBASE_API Qz_Buffer {
 public:
  constexpr Qz_Buffer() : m_data(nullptr) {}
  Qz_Buffer(const void* bytes, int n);
  Qz_Buffer(const Qz_Buffer& other);
  ~Qz_Buffer();
  Qz_Buffer& operator=(const Qz_Buffer& other);

  // Makes the block private with room for n bytes, keeping min(n, length)
  // bytes; n < 0 keeps the current length. Answers the data (null when n is
  // 0 and the buffer is empty, or on failure).
  char* SetSize(int n);
  // n > 0 copies the bytes and terminates them; otherwise empties.
  void Set(const void* bytes, int n);
  int Append(const void* bytes, int n);
  // Drops the block; answers the remaining reference count.
  int Release();
  void Empty() { Release(); }

  int GetLength() const { return m_data ? QzBlockHeader(m_data)->length : 0; }
  int IsEmpty() const { return GetLength() == 0; }
  const char* GetData() const { return m_data ? m_data : ""; }
  operator const char*() const { return GetData(); }
  // Writable room for n bytes (grown part zero-filled); ReleaseBuffer sets
  // the length (n < 0: measured to the first zero byte).
  char* GetBuffer(int n);
  void ReleaseBuffer(int n = -1);
  // The same without clearing: the bytes past the old length are left as
  // they are, so that memory nobody writes is not touched. The writer sets
  // the length it wrote with ReleaseBuffer, also when it gives up: the
  // bytes up to the highest length set are the ones a release clears.
  char* GetRawBuffer(int n);

  Qz_Buffer& operator+=(const Qz_Buffer& other);
  bool operator==(const Qz_Buffer& o) const { return Compare(*this, o) == 0; }
  bool operator!=(const Qz_Buffer& o) const { return Compare(*this, o) != 0; }
  bool operator<(const Qz_Buffer& o) const { return Compare(*this, o) < 0; }
  // Bytes as unsigned values over the common length; then the shorter first.
  static int Compare(const Qz_Buffer& a, const Qz_Buffer& b);

  // Base64 with the standard alphabet and "=" padding, without line
  // breaks; answers the length of out.
  int EncodeBase64(Qz_AString& out) const;
  // Replaces the contents with the decoded bytes and answers their count.
  // Blanks, tabs, CR and LF are skipped and missing final padding is
  // accepted; any other character outside the alphabet (or a text cut in
  // the middle of a group) answers -1 and leaves the buffer empty.
  int DecodeBase64(const char* text, int len = -1);

  // The reference count of the block (0 when empty).
  int GetRefCount() const;

 private:
  char* m_data;
};

// ---------------------------------------------------------------------------
// Qz_AString: narrow text in a code page
// ---------------------------------------------------------------------------

class QZBASE_API Qz_AString {
 public:
  constexpr Qz_AString() : m_data(nullptr) {}
  Qz_AString(const char* text, int n = -1);
  Qz_AString(const wchar_t* text, int n, UINT cp);
  Qz_AString(const Qz_AString& other);
  ~Qz_AString();
  Qz_AString& operator=(const Qz_AString& other);
  Qz_AString& operator=(const char* text);

  // Null text or n == 0 empties; n < 0 measures to the zero.
  void Set(const char* text, int n = -1);
  // From UTF-16 in code page cp (0 = the ANSI code page; 1200 and 1201 give
  // UTF-16 bytes). When cp cannot convert, the ANSI code page is used.
  void Set(const wchar_t* text, int n, UINT cp = 0);
  void Append(const char* text, int n = -1);
  void Append(char c);
  Qz_AString& operator+=(const char* text) { Append(text); return *this; }
  Qz_AString& operator+=(const Qz_AString& s);
  Qz_AString& operator+=(char c) { Append(c); return *this; }

  int GetLength() const { return m_data ? QzBlockHeader(m_data)->length : 0; }
  int IsEmpty() const { return GetLength() == 0; }
  void Empty();
  operator const char*() const { return m_data ? m_data : ""; }
  const char* GetString() const { return m_data ? m_data : ""; }
  // The byte at i, 0 outside the text.
  char GetAt(int i) const;
  // Writable room for n bytes (grown part zero-filled, terminated).
  char* GetBuffer(int n);
  // Sets the length (n < 0: to the first zero byte; beyond the current
  // length is ignored).
  void ReleaseBuffer(int n = -1);

  // Replaces the contents with formatted text; answers the length.
  int Format(const char* fmt, ...);
  int FormatV(const char* fmt, va_list args);
  // Replaces every occurrence of pattern by text; answers the count.
  int Replace(const char* pattern, const char* text);

  Qz_WString ToWString(UINT cp = 0) const;

  bool operator==(const char* o) const { return qz_strcmpA(GetString(), o) == 0; }
  bool operator!=(const char* o) const { return qz_strcmpA(GetString(), o) != 0; }
  bool operator==(const Qz_AString& o) const { return Compare(o) == 0; }
  bool operator!=(const Qz_AString& o) const { return Compare(o) != 0; }
  bool operator<(const Qz_AString& o) const { return Compare(o) < 0; }
  // Byte-wise over the stored lengths (zero bytes included).
  int Compare(const Qz_AString& o) const;
  int CompareNoCase(const char* o) const { return qz_stricmpA(GetString(), o); }
  int GetRefCount() const;

 private:
  char* Reserve(int n, int keep);
  void SetLength(int n);
  char* m_data;
};

// ---------------------------------------------------------------------------
// Characters XML 1.0 cannot carry
// ---------------------------------------------------------------------------

// XML 1.0 cannot carry some characters at all, not even as character
// references: the control characters other than tab, LF and CR, a lone
// surrogate, U+FFFE and U+FFFF. Our XML writers put such a UTF-16 unit u as
// the hexadecimal reference to the private-use character
// QZ_XML_ESCAPE_BASE + u ("&#xF0001;" for U+0001), which every XML reader
// reads, and our reader (Qz_WString::SetXmlText) gives u back. A character
// of that private-use plane itself is written as it stands, or as a decimal
// reference where the code page cannot hold it, so that it is never taken
// for one of these.
enum { QZ_XML_ESCAPE_BASE = 0xF0000 };

// Whether the unit s[i] (of n units) is one XML cannot carry.
inline int QzXmlCannotCarry(const wchar_t* s, int i, int n) {
  const wchar_t c = s[i];
  if (c < 0x20) return c != L'\t' && c != L'\n' && c != L'\r';
  if (c == 0xFFFE || c == 0xFFFF) return 1;
  if (c >= 0xD800 && c <= 0xDBFF) return !(i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF);
  if (c >= 0xDC00 && c <= 0xDFFF) return !(i > 0 && s[i - 1] >= 0xD800 && s[i - 1] <= 0xDBFF);
  return 0;
}

// ---------------------------------------------------------------------------
// Qz_WString: UTF-16 text
// ---------------------------------------------------------------------------

class QZBASE_API Qz_WString {
 public:
  constexpr Qz_WString() : m_data(nullptr) {}
  Qz_WString(const wchar_t* text, int n = -1);
  Qz_WString(const char* text, int n, UINT cp);
  Qz_WString(const Qz_WString& other);
  ~Qz_WString();
  Qz_WString& operator=(const Qz_WString& other);
  Qz_WString& operator=(const wchar_t* text);

  void Set(const wchar_t* text, int n = -1);
  // From narrow text in code page cp (0 = the ANSI code page; 1200 and 1201
  // are UTF-16 bytes; a code page of the UTF-8 family is read as UTF-8).
  void Set(const char* text, int n, UINT cp);
  // From XML text: entities and character references are decoded when the
  // text holds an ampersand (see QZ_XML_ESCAPE_BASE for the references that
  // carry characters XML cannot).
  void SetXmlText(const wchar_t* text, int n = -1);
  void Append(const wchar_t* text, int n = -1);
  void Append(const Qz_WString& s);
  void Append(wchar_t c);
  Qz_WString& operator+=(const wchar_t* text) { Append(text); return *this; }
  Qz_WString& operator+=(const Qz_WString& s) { Append(s); return *this; }
  Qz_WString& operator+=(wchar_t c) { Append(c); return *this; }
  Qz_WString operator+(const wchar_t* text) const;
  Qz_WString operator+(const Qz_WString& s) const;
  // Appends one character (without it, s + L'x' would be pointer arithmetic
  // on the text). Only a wchar_t matches: s + 1 stays an offset.
  template <class C, class = typename std::enable_if<std::is_same<C, wchar_t>::value>::type>
  Qz_WString operator+(C c) const {
    Qz_WString r(*this);
    r.Append(c);
    return r;
  }

  int GetLength() const { return m_data ? QzBlockHeader(m_data)->length / 2 : 0; }
  int IsEmpty() const { return GetLength() == 0; }
  void Empty();
  operator const wchar_t*() const { return m_data ? m_data : L""; }
  const wchar_t* GetString() const { return m_data ? m_data : L""; }
  wchar_t GetAt(int i) const;
  // Ignored outside the string.
  void SetAt(int i, wchar_t c);
  wchar_t* GetBuffer(int n);
  void ReleaseBuffer(int n = -1);

  // -1 when not found or when start lies beyond the end; an empty text is
  // found at start.
  int Find(wchar_t c, int start = 0) const;
  int Find(const wchar_t* text, int start = 0) const;
  // Find without regard to letter case.
  int FindNoCase(const wchar_t* text, int start = 0) const;
  int ReverseFind(wchar_t c) const;
  // Negative arguments count as 0; counts are cut to the end.
  Qz_WString Mid(int start, int count) const;
  Qz_WString Mid(int start) const;
  Qz_WString Left(int count) const;
  Qz_WString Right(int count) const;

  // Removes tabs, line feeds, carriage returns and blanks at both ends.
  Qz_WString& Trim();
  Qz_WString& TrimLeft();
  Qz_WString& TrimRight();
  // Trims, then removes one level of quotes or brackets; with escapes,
  // backslash sequences inside quotes are decoded.
  Qz_WString& TrimUnquote(int escapes = 0);
  // Answers the number of characters replaced.
  int Replace(wchar_t from, wchar_t to);
  // Replaces every occurrence of from, left to right and never
  // overlapping; answers the count. An empty from does nothing.
  int Replace(const wchar_t* from, const wchar_t* to);
  // Inserts at i (below 0: at the start; beyond the end: appended);
  // answers the new length.
  int Insert(int i, const wchar_t* text);
  int Insert(int i, wchar_t c);
  // Removes n characters from i (cut to the end); answers the new length.
  int Delete(int i, int n = 1);
  // Removes every c; answers the count.
  int Remove(wchar_t c);
  // By the system's case rules.
  Qz_WString& MakeUpper();
  Qz_WString& MakeLower();

  // Leading blanks, an optional sign and the decimal digits that follow;
  // 0 when there are none. Values beyond the type's range are clamped.
  int ToInteger() const;
  INT64 ToInt64() const;
  // The longest prefix that reads as a decimal number (with "." as the
  // decimal point whatever the locale, and an optional exponent); 0 when
  // there is none.
  double ToDouble() const;
  // 1 when the trimmed text is an optional sign, digits, and optionally
  // one "." with further digits ("3", "-2.5"; not "", "#ff" or "1e3").
  int IsNumber() const;

  // A copy with the XML entities decoded.
  Qz_WString DecodeXml() const;
  // A copy with &, < and > escaped; with attr also the double quote, and
  // CR, LF and tab as character references.
  Qz_WString EncodeXml(int attr = 0) const;
  // A copy where everything but A-Z a-z 0-9 - _ . ~ is written as %XX of
  // its UTF-8 bytes (upper-case hexadecimal).
  Qz_WString EncodeUrl() const;
  // A copy with each %XX made a byte; a run of such bytes is read as UTF-8
  // when it is valid UTF-8, else in the ANSI code page. "+" and a bad
  // escape stay as they are.
  Qz_WString DecodeUrl() const;
  // The text in code page cp; answers the byte count.
  int ToAString(Qz_AString& out, UINT cp = 0) const;

  // Display forms; each replaces the contents and answers the length.
  // The value through a mask: "#" and "9" take the value's next digit, "A"
  // and "a" its next letter, "X" its next character, "\c" is a literal c,
  // other mask characters are written as they are; the fill stops when the
  // value runs out (value characters that do not fit a place are skipped).
  int MaskStr(const wchar_t* value, const wchar_t* mask);
  // decimals digits after the point (-1: as many as needed, at most 15);
  // with group a "," between every three integer digits.
  int NumFormat(double value, int decimals, int group);
  // "%.*E" with digits decimals.
  int ExponentFormat(double value, int digits);

  // Replaces the contents with formatted text; answers the length.
  int Format(const wchar_t* fmt, ...);
  int FormatV(const wchar_t* fmt, va_list args);

  // Both null-safe (null equals "").
  int Compare(const wchar_t* o) const { return qz_strcmpW(GetString(), o); }
  int CompareNoCase(const wchar_t* o) const { return qz_stricmp2W(GetString(), o); }
  bool operator==(const wchar_t* o) const { return qz_strcmpW(GetString(), o) == 0; }
  bool operator!=(const wchar_t* o) const { return qz_strcmpW(GetString(), o) != 0; }
  bool operator==(const Qz_WString& o) const { return qz_strcmpW(GetString(), o.GetString()) == 0; }
  bool operator!=(const Qz_WString& o) const { return qz_strcmpW(GetString(), o.GetString()) != 0; }
  bool operator<(const Qz_WString& o) const { return qz_strcmpW(GetString(), o.GetString()) < 0; }
  int GetRefCount() const;

  // A shared empty string.
  static const Qz_WString& EmptyString();

 private:
  wchar_t* Reserve(int n, int keep);
  void SetLength(int n);
  wchar_t* m_data;
};

// A text on the left compares by value too (not by address).
inline bool operator==(const wchar_t* a, const Qz_WString& b) { return b == a; }
inline bool operator!=(const wchar_t* a, const Qz_WString& b) { return b != a; }
inline bool operator==(const char* a, const Qz_AString& b) { return b == a; }
inline bool operator!=(const char* a, const Qz_AString& b) { return b != a; }
inline Qz_WString operator+(const wchar_t* a, const Qz_WString& b) {
  Qz_WString r(a);
  r.Append(b);
  return r;
}

// ---------------------------------------------------------------------------
// Handlers of the value types (one instance each for the process)
// ---------------------------------------------------------------------------

class QZBASE_API Qz_BufferHandler : public Qz_ListObjHandler, public Qz_ObjBufPool {
 public:
  constexpr Qz_BufferHandler()
      : Qz_ListObjHandler(this), Qz_ObjBufPool("Qz_Buffer", sizeof(Qz_Buffer), 64) {}
  static Qz_BufferHandler* Get();
  void Construct(void* obj) override;
  void Destroy(void* obj) override;
  void Copy(void* dst, const void* src) override;
  int Compare(const void* a, const void* b) override;
};

class QZBASE_API Qz_AStringHandler : public Qz_ListObjHandler, public Qz_ObjBufPool {
 public:
  constexpr Qz_AStringHandler()
      : Qz_ListObjHandler(this), Qz_ObjBufPool("Qz_AString", sizeof(Qz_AString), 128) {}
  static Qz_AStringHandler* Get();
  void Construct(void* obj) override;
  void Destroy(void* obj) override;
  void Copy(void* dst, const void* src) override;
  int Compare(const void* a, const void* b) override;
};

class QZBASE_API Qz_WStringHandler : public Qz_ListObjHandler, public Qz_ObjBufPool {
 public:
  constexpr Qz_WStringHandler()
      : Qz_ListObjHandler(this), Qz_ObjBufPool("Qz_WString", sizeof(Qz_WString), 128) {}
  static Qz_WStringHandler* Get();
  void Construct(void* obj) override;
  void Destroy(void* obj) override;
  void Copy(void* dst, const void* src) override;
  int Compare(const void* a, const void* b) override;
};

// ---------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------

// A list of pooled items managed by a handler. The item array is a counted
// block of item pointers shared between copies; each item has its own
// reference count. A slot may be empty (null).
class QZBASE_API Qz_ObjList {
 public:
  explicit Qz_ObjList(Qz_ListObjHandler* handler = nullptr, int sorted = 0);
  Qz_ObjList(const Qz_ObjList& other);
  ~Qz_ObjList();
  Qz_ObjList& operator=(const Qz_ObjList& other);

  int Count() const;
  int GetCount() const { return Count(); }
  int IsSorted() const { return m_sorted; }
  Qz_ListObjHandler* GetHandler() const { return m_handler; }

  // The item at i for writing: the array is made private, an empty slot
  // gets an empty item and a shared item is cloned. Beyond the end: null, or
  // with create the list grows to i + 1. Negative i: null.
  void* GetItem(int i, int create = 0);
  // GetItem(i) without create.
  void* GetSafeItem(int i) { return GetItem(i, 0); }
  // The item at i for reading only (null outside or for an empty slot).
  const void* PeekItem(int i) const;
  // Room for n items, so that adding up to n moves the array no more; the
  // items and their count stay. 0 when memory runs out.
  int Reserve(int n);

  // Sorted: a copy at its place, or copied over an equal item; unsorted:
  // appended. Answers the index (-1 for null in a sorted list or failure).
  int Add(const void* obj);
  // A copy at the end, also in a sorted list.
  int Append(const void* obj);
  // -1 for a negative index; at or beyond the end appends; a null object
  // leaves an empty slot.
  int Insert(int i, const void* obj);
  // Sorted lists add, unsorted lists insert at i.
  int InsertOrAdd(int i, const void* obj);
  // -1 when the list is empty or i is outside; n is cut to the end.
  int Delete(int i, int n = 1);
  // The index of an equal item (handler comparison), or -1.
  int Find(const void* key) const;
  // Shares the other list's array and takes its handler and sorted flag.
  void AssignList(const Qz_ObjList& other);
  // Drops the array (releasing the items when it was the last reference).
  void ReleaseList();
  void RemoveAll() { ReleaseList(); }

 protected:
  // The first index whose item does not compare less than key.
  int LowerBound(const void* key) const;
  // Makes the array private with n slots (new slots null); 0 on failure.
  int Resize(int n);
  void* const* Items() const { return m_items; }

  Qz_ListObjHandler* m_handler;
  int m_sorted;
  void** m_items;
};

// A list of UTF-16 strings. Unsorted lists keep every text in order; a
// sorted list keeps its texts in case-insensitive order, each at most once.
class QZBASE_API Qz_WStrList : public Qz_ObjList {
 public:
  explicit Qz_WStrList(int sorted = 0);

  // Answers the index (in a sorted list the index of an equal text when
  // there is one already).
  int Add(const wchar_t* text, int n = -1);
  int Add(const Qz_WString& text) { return Add(text.GetString(), text.GetLength()); }
  // Null outside the list (writable: the item is made private).
  Qz_WString* GetItem(int i);
  // The item, or a shared empty string for a missing index.
  const Qz_WString& GetItemNN(int i) const;
  // The index of the text, or -1.
  int Find(const wchar_t* text, int noCase = 1) const;

  // Splits text into items; answers the count.
  int Parse(const wchar_t* text, const wchar_t* delims, wchar_t escape = 0, int merge = 0,
            int quotes = 0, int dropQuotes = 0, int dropDelim = 0, int brackets = 0);
};

// A list of narrow strings (the install patcher's list).
class QZBASE_API Qz_AStrList : public Qz_ObjList {
 public:
  Qz_AStrList();

  int Add(const char* text, int n = -1);
  Qz_AString* GetItem(int i);
  const Qz_AString& GetItemNN(int i) const;

  // The narrow form of Qz_WStrList::Parse: double-byte characters of the
  // ANSI code page are kept whole, a backslash is an ordinary character.
  int Parse(const char* text, const char* delims, char escape = 0, int merge = 0,
            int quotes = 0, int dropQuotes = 0, int dropDelim = 0, int brackets = 0);
};

// A list of pointers that owns nothing. Copies share the array until one of
// them changes.
class QZBASE_API Qz_PtrList {
 public:
  constexpr Qz_PtrList() : m_data(nullptr) {}
  Qz_PtrList(const Qz_PtrList& other);
  ~Qz_PtrList();
  Qz_PtrList& operator=(const Qz_PtrList& other);

  // Answers the index, -1 on failure.
  int Add(void* p);
  // At or beyond the end appends; -1 for a negative index.
  int Insert(int i, void* p);
  // Answers 1, or 0 outside the list.
  int SetAt(int i, void* p);
  void* GetItem(int i) const;
  // -1 outside the list; n is cut to the end; answers 0.
  int Delete(int i, int n = 1);
  int Count() const;
  int GetCount() const { return Count(); }
  void Clear();
  void RemoveAll() { Clear(); }
  int Find(const void* p) const;

 private:
  int Resize(int n);
  void** m_data;
};

// A list of 32-bit integers (never pointers). Copies share the array until
// one of them changes.
class QZBASE_API Qz_IntList {
 public:
  constexpr Qz_IntList() : m_data(nullptr) {}
  Qz_IntList(const Qz_IntList& other);
  ~Qz_IntList();
  Qz_IntList& operator=(const Qz_IntList& other);

  // Answers the index, -1 on failure.
  int Add(int v);
  // At or beyond the end appends; -1 for a negative index.
  int Insert(int i, int v);
  // Answers 1, or 0 outside the list.
  int SetAt(int i, int v);
  // 0 outside the list.
  int GetItem(int i) const;
  // -1 outside the list; n is cut to the end; answers 0.
  int Delete(int i, int n = 1);
  int Count() const;
  int GetCount() const { return Count(); }
  void Clear();
  void RemoveAll() { Clear(); }
  // The first index of v, or -1.
  int Find(int v) const;

 private:
  int Resize(int n);
  INT32* m_data;
};

// A hash index of names beside a list that keeps its names unique without
// regard to case: each name (compared as qz_stricmp2W compares, up to its
// first zero) with the position of its item, so that finding a name takes
// constant time. The owner adds a name for every item it appends and
// clears the index when positions move (a deletion or an insertion).
class QZBASE_API Qz_NameIndex {
 public:
  Qz_NameIndex() : m_slots(nullptr), m_cap(0), m_count(0), m_stamp(0) {}
  ~Qz_NameIndex();

  // The position stored for the name, or -1.
  int Find(const wchar_t* name) const;
  // Stores the name at pos; a name that is already there keeps its
  // position. Answers 1, or 0 when memory runs out (the index is then empty).
  int Add(const Qz_WString& name, int pos);
  int Count() const { return m_count; }
  // Empties the index; its stamp becomes stamp.
  void Clear(long stamp = 0);
  // Whether the index holds names of a list of exactly `items` items as of
  // the owner's stamp (a number the owner changes when names may have been
  // changed behind the list's back).
  int Covers(int items, long stamp) const { return m_cap > 0 && m_count == items && m_stamp == stamp; }

 private:
  Qz_NameIndex(const Qz_NameIndex&) = delete;
  Qz_NameIndex& operator=(const Qz_NameIndex&) = delete;
  struct Slot;
  int Grow();
  Slot* m_slots;
  int m_cap;
  int m_count;
  long m_stamp;
};

// ---------------------------------------------------------------------------
// Small services
// ---------------------------------------------------------------------------

// A recursive lock on a critical section, for callers that share an object
// between threads.
class QZBASE_API Qz_ThreadMutex {
 public:
  Qz_ThreadMutex();
  ~Qz_ThreadMutex();
  void Lock();
  void Unlock();

 private:
  Qz_ThreadMutex(const Qz_ThreadMutex&) = delete;
  Qz_ThreadMutex& operator=(const Qz_ThreadMutex&) = delete;
  CRITICAL_SECTION m_cs;
};

// The system's text for an error code, without its final line break
// (Winsock codes included); "Unknown error." when there is none.
QZBASE_API Qz_WString QzSysErrorStr(DWORD err);
// Formats as Qz_WString::Format and writes the text to the debugger
// (OutputDebugStringW); nothing else.
QZBASE_API void QzDebugMsg(const wchar_t* fmt, ...);
