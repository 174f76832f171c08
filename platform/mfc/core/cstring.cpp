// CString and CStringA: shared, reference-counted, copy-on-write buffers on the
// layer's heap, and the Microsoft-style formatter.
#include "layer_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>
#include <algorithm>
#include <utility>

// The shared empty buffer is never freed (its count is negative).
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"

namespace {

// The shared empty string: a header with nRefs < 0 followed by zeros, usable
// by both character sizes.
struct EmptyString {
  CStringData header;
  wchar_t zeros[4];
};
// The count of -1 is what marks this block. Release tests the sign before decrementing, and
// PrepareWrite accepts only a count of 1, so the block is neither counted, freed nor written.
EmptyString g_empty = {{-1, 0, 0, 0}, {0, 0, 0, 0}};

// Per-width primitives that let CStringT be written once. Only the two specializations below
// exist, so another character type fails to compile.
template <typename XCHAR>
struct Chars;

template <>
struct Chars<wchar_t> {
  typedef wchar_t X;
  static int Length(const X* s) { return s ? (int)wcslen(s) : 0; }
  static int Compare(const X* a, const X* b) { return wcscmp(a, b); }
  // CompareStringOrdinal answers 1, 2 or 3, and subtracting CSTR_EQUAL (2) turns that into -1, 0
  // or 1.
  static int CompareNoCase(const X* a, const X* b) { return CompareStringOrdinal(a, -1, b, -1, TRUE) - CSTR_EQUAL; }
  static int Collate(const X* a, const X* b, DWORD flags) {
    return CompareStringW(LOCALE_USER_DEFAULT, flags, a, -1, b, -1) - CSTR_EQUAL;
  }
  static const X* Chr(const X* s, X c) { return wcschr(s, c); }
  static const X* RChr(const X* s, X c) { return wcsrchr(s, c); }
  static const X* Str(const X* s, const X* sub) { return wcsstr(s, sub); }
  static const X* PBrk(const X* s, const X* set) { return wcspbrk(s, set); }
  static int Spn(const X* s, const X* set) { return (int)wcsspn(s, set); }
  static int CSpn(const X* s, const X* set) { return (int)wcscspn(s, set); }
  static bool IsSpace(X c) { return iswspace(c) != 0; }
  // Case changes happen in place over n characters, so the caller must already own the buffer and
  // the length stays as it was.
  static void Upper(X* p, int n) { if (n) CharUpperBuffW(p, (DWORD)n); }
  static void Lower(X* p, int n) { if (n) CharLowerBuffW(p, (DWORD)n); }
  // The runtime's underscored formatter: %s wide, %S and %hs bytes.
  static int FormatCount(const X* fmt, va_list args) { return _vscwprintf(fmt, args); }
  static int Format(X* buf, size_t n, const X* fmt, va_list args) { return _vsnwprintf(buf, n, fmt, args); }
  static DWORD FormatMessageV(const X* fmt, X** out, va_list* args) {
    return ::FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, fmt, 0, 0,
                            reinterpret_cast<LPWSTR>(out), 0, args);
  }
  // From the other size (bytes, ANSI code page).
  static int Convert(const char* src, int length, X* dst, int dstLength) {
    // With a null dst and dstLength 0 this returns the size needed, which is how AssignConvert
    // measures before it allocates.
    return MultiByteToWideChar(CP_ACP, 0, src, length, dst, dstLength);
  }
  static int OtherLength(const char* s) { return s ? (int)strlen(s) : 0; }
};

template <>
struct Chars<char> {
  typedef char X;
  static int Length(const X* s) { return s ? (int)strlen(s) : 0; }
  static int Compare(const X* a, const X* b) { return strcmp(a, b); }
  // Folds ASCII letters only, so the narrow CompareNoCase doesn't depend on locale; bytes above
  // 127 must match exactly.
  static int Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
  static int CompareNoCase(const X* a, const X* b) {
    for (;; ++a, ++b) {
      int d = Fold((unsigned char)*a) - Fold((unsigned char)*b);
      if (d) return d < 0 ? -1 : 1;
      if (!*a) return 0;
    }
  }
  static int Collate(const X* a, const X* b, DWORD flags) {
    return CompareStringA(LOCALE_USER_DEFAULT, flags, a, -1, b, -1) - CSTR_EQUAL;
  }
  static const X* Chr(const X* s, X c) { return strchr(s, c); }
  static const X* RChr(const X* s, X c) { return strrchr(s, c); }
  static const X* Str(const X* s, const X* sub) { return strstr(s, sub); }
  static const X* PBrk(const X* s, const X* set) { return strpbrk(s, set); }
  static int Spn(const X* s, const X* set) { return (int)strspn(s, set); }
  static int CSpn(const X* s, const X* set) { return (int)strcspn(s, set); }
  // Accepts the space and codes 9 to 13 without asking the locale, so no byte above 127 is ever
  // trimmed as white space.
  static bool IsSpace(X c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  static void Upper(X* p, int n) { if (n) CharUpperBuffA(p, (DWORD)n); }
  static void Lower(X* p, int n) { if (n) CharLowerBuffA(p, (DWORD)n); }
  static int FormatCount(const X* fmt, va_list args) { return _vscprintf(fmt, args); }
  static int Format(X* buf, size_t n, const X* fmt, va_list args) { return _vsnprintf(buf, n, fmt, args); }
  static DWORD FormatMessageV(const X* fmt, X** out, va_list* args) {
    return ::FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, fmt, 0, 0,
                            reinterpret_cast<LPSTR>(out), 0, args);
  }
  static int Convert(const wchar_t* src, int length, X* dst, int dstLength) {
    return WideCharToMultiByte(CP_ACP, 0, src, length, dst, dstLength, nullptr, nullptr);
  }
  static int OtherLength(const wchar_t* s) { return s ? (int)wcslen(s) : 0; }
};

// Returns a block with one reference and empty text. The length counts characters without the
// terminator, which gets the extra slot: 5 wide characters need the header plus 6 *
// sizeof(wchar_t) bytes. Callers must test for null, which also answers a negative length.
template <typename X>
CStringData* AllocData(int length) {
  if (length < 0) return nullptr;
  size_t bytes = sizeof(CStringData) + ((size_t)length + 1) * sizeof(X);
  auto* d = static_cast<CStringData*>(malloc(bytes));
  if (!d) {
    AfxThrowMemoryException();
    return nullptr;
  }
  d->nRefs = 1;
  d->nDataLength = 0;
  d->nAllocLength = length;
  d->nReserved = 0;
  static_cast<X*>(d->data())[0] = 0;
  return d;
}

}  // namespace

// ---------------------------------------------------------------- storage

template <typename T>
void CStringT<T>::Attach(CStringData* data) {
  // Only repoints the object and touches no count. The old block must already have been released,
  // moved or reallocated, or its reference would be lost.
  m_pszData = static_cast<PXSTR>(data->data());
}

// Drops this object's reference and leaves it on the shared empty string, so it is still usable
// afterwards. The interlocked decrement lets just one of several sharing owners see zero and free
// the block.
template <typename T>
void CStringT<T>::Release() {
  CStringData* d = GetData();
  if (d->nRefs >= 0 && InterlockedDecrement(&d->nRefs) == 0) free(d);
  Attach(&g_empty.header);
}

// Makes the buffer this object's own with room for length characters,
// keeping the text (cut to length).
template <typename T>
bool CStringT<T>::PrepareWrite(int length) {
  CStringData* d = GetData();
  // A count of 1 means nobody else can see the text, so it may be changed in place. The shared
  // empty string has -1 and always takes the copying path below.
  if (d->nRefs == 1 && length <= d->nAllocLength) return true;
  int keep = std::min(d->nDataLength, length);
  if (d->nRefs == 1) {
    // Growing by at least half keeps repeated appends from reallocating each time: with room for
    // 10, a request for 11 gets 15, and a request for 40 gets 40.
    int alloc = std::max(length, d->nAllocLength + d->nAllocLength / 2);
    size_t bytes = sizeof(CStringData) + ((size_t)alloc + 1) * sizeof(XCHAR);
    // If realloc fails, the old block is still valid and attached, so the string keeps its text.
    auto* grown = static_cast<CStringData*>(realloc(d, bytes));
    if (!grown) {
      AfxThrowMemoryException();
      return false;
    }
    grown->nAllocLength = alloc;
    Attach(grown);
    return true;
  }
  // The block is shared or the static empty one. The copy gets exactly the room asked for, and the
  // old reference is released only after the text has been copied out of it.
  CStringData* fresh = AllocData<XCHAR>(std::max(length, 0));
  if (!fresh) return false;
  memcpy(fresh->data(), m_pszData, (size_t)keep * sizeof(XCHAR));
  fresh->nDataLength = keep;
  static_cast<PXSTR>(fresh->data())[keep] = 0;
  Release();
  Attach(fresh);
  return true;
}

// Copies counted text, so embedded zeros survive. Null or a length of zero or less empties the
// string.
template <typename T>
void CStringT<T>::AssignCopy(PCXSTR psz, int length) {
  if (!psz || length <= 0) {
    Empty();
    return;
  }
  CStringData* d = GetData();
  if (psz >= m_pszData && psz <= m_pszData + d->nAllocLength) {
    CStringT copy(psz, length);  // the text lies in our own buffer
    *this = std::move(copy);
    return;
  }
  // An own buffer that is large enough is reused. Otherwise a new block is obtained first, so a
  // failed allocation leaves the old text in place. The old text isn't copied over because it is
  // about to be replaced.
  if (d->nRefs != 1 || length > d->nAllocLength) {
    CStringData* fresh = AllocData<XCHAR>(length);
    if (!fresh) return;
    Release();
    Attach(fresh);
  }
  memcpy(m_pszData, psz, (size_t)length * sizeof(XCHAR));
  m_pszData[length] = 0;
  GetData()->nDataLength = length;
}

// Converts from the other character size in two passes, first to measure and then to write. A
// negative length means zero-terminated text to be measured here, while zero means empty. A failed
// conversion also leaves the string empty.
template <typename T>
void CStringT<T>::AssignConvert(PCYSTR psz, int length) {
  if (!psz || length == 0) {
    Empty();
    return;
  }
  if (length < 0) length = Chars<XCHAR>::OtherLength(psz);
  int n = Chars<XCHAR>::Convert(psz, length, nullptr, 0);
  if (n <= 0) {
    Empty();
    return;
  }
  CStringData* fresh = AllocData<XCHAR>(n);
  if (!fresh) return;
  auto* p = static_cast<PXSTR>(fresh->data());
  Chars<XCHAR>::Convert(psz, length, p, n);
  // The source length was passed explicitly, so the conversion writes no terminator and n doesn't
  // include one.
  p[n] = 0;
  fresh->nDataLength = n;
  Release();
  Attach(fresh);
}

template <typename T>
int PASCAL CStringT<T>::StringLength(PCXSTR psz) {
  return Chars<XCHAR>::Length(psz);
}

// ---------------------------------------------------------------- construction

template <typename T>
CStringT<T>::CStringT() {
  Attach(&g_empty.header);
}

// Copying costs one counted reference; the text is duplicated only when one of the sharers calls
// PrepareWrite.
template <typename T>
CStringT<T>::CStringT(const CStringT& src) {
  CStringData* d = src.GetData();
  if (d->nRefs > 0) {
    InterlockedIncrement(&d->nRefs);
    m_pszData = src.m_pszData;
  } else {
    Attach(&g_empty.header);
  }
}

template <typename T>
CStringT<T>::CStringT(CStringT&& src) noexcept {
  // The block's reference moves over unchanged. Putting src on the shared empty string keeps its
  // destructor from releasing the same block.
  m_pszData = src.m_pszData;
  src.Attach(&g_empty.header);
}

template <typename T>
CStringT<T>::CStringT(PCXSTR psz) {
  // The object must point at a real header before anything else runs, because LoadString and
  // AssignCopy both read the current block.
  Attach(&g_empty.header);
  // A pointer value that fits in 16 bits is a resource identifier in pointer form, as
  // MAKEINTRESOURCE makes, and isn't dereferenced. If the string can't be found, the object stays
  // empty.
  if (psz && IS_INTRESOURCE(psz)) LoadString(LOWORD(reinterpret_cast<UINT_PTR>(psz)));
  else AssignCopy(psz, StringLength(psz));
}

template <typename T>
CStringT<T>::CStringT(PCYSTR psz) {
  Attach(&g_empty.header);
  if (psz && IS_INTRESOURCE(psz)) LoadString(LOWORD(reinterpret_cast<UINT_PTR>(psz)));
  else AssignConvert(psz, -1);
}

template <typename T>
CStringT<T>::CStringT(PCXSTR pch, int length) {
  Attach(&g_empty.header);
  AssignCopy(pch, length);
}

template <typename T>
CStringT<T>::CStringT(PCYSTR pch, int length) {
  Attach(&g_empty.header);
  // The test keeps a negative length out of AssignConvert, which would take it as a request to
  // measure the text.
  if (length > 0) AssignConvert(pch, length);
}

template <typename T>
CStringT<T>::CStringT(const CStringT<YCHAR>& src) {
  Attach(&g_empty.header);
  AssignConvert(src.GetString(), src.GetLength());
}

template <typename T>
CStringT<T>::CStringT(XCHAR ch, int repeat) {
  Attach(&g_empty.header);
  if (repeat <= 0) return;
  // After this call the block is this object's alone with room for repeat characters, but its
  // recorded length is still 0 until it is set below.
  if (!PrepareWrite(repeat)) return;
  for (int i = 0; i < repeat; ++i) m_pszData[i] = ch;
  m_pszData[repeat] = 0;
  GetData()->nDataLength = repeat;
}

template <typename T>
CStringT<T>::~CStringT() {
  Release();
}

template <typename T>
CStringT<T>& CStringT<T>::operator=(const CStringT& src) {
  // Equal pointers mean self-assignment or two strings already sharing one block, so there is no
  // count to change.
  if (src.m_pszData == m_pszData) return *this;
  CStringData* d = src.GetData();
  if (d->nRefs > 0) {
    InterlockedIncrement(&d->nRefs);
    Release();
    m_pszData = src.m_pszData;
  } else {
    Empty();
  }
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::operator=(CStringT&& src) noexcept {
  // Without this test a self-move would release the block and then pick up the empty string,
  // losing the text.
  if (this != &src) {
    Release();
    m_pszData = src.m_pszData;
    src.Attach(&g_empty.header);
  }
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::operator=(PCXSTR psz) {
  if (psz && IS_INTRESOURCE(psz)) {
    // LoadString leaves the string alone when the resource is missing, so emptying first keeps old
    // text from passing for the loaded one.
    Empty();
    LoadString(LOWORD(reinterpret_cast<UINT_PTR>(psz)));
  } else {
    AssignCopy(psz, StringLength(psz));
  }
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::operator=(PCYSTR psz) {
  AssignConvert(psz, -1);
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::operator=(XCHAR ch) {
  // The character is a by-value parameter, so its address can't lie in this string's buffer.
  AssignCopy(&ch, 1);
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::operator=(const CStringT<YCHAR>& src) {
  AssignConvert(src.GetString(), src.GetLength());
  return *this;
}

// ---------------------------------------------------------------- appending

template <typename T>
void CStringT<T>::Append(PCXSTR psz, int length) {
  if (!psz || length <= 0) return;
  int old = GetLength();
  // On the shared empty string there is nothing to keep, so AssignCopy allocates a block of
  // exactly the right size.
  if (old == 0 && GetData()->nRefs < 0) {
    AssignCopy(psz, length);
    return;
  }
  // The text may lie in our own buffer, which may move.
  ptrdiff_t offset = psz - m_pszData;
  // Has to be worked out before PrepareWrite, which may move or replace the block and leave psz
  // pointing at the old one.
  bool own = psz >= m_pszData && psz <= m_pszData + GetData()->nAllocLength;
  if (!PrepareWrite(old + length)) return;
  // The old text was carried over, so the same offset finds it in the new block: appending two
  // characters from offset 1 of "abc" gives "abcbc".
  if (own) psz = m_pszData + offset;
  memmove(m_pszData + old, psz, (size_t)length * sizeof(XCHAR));
  m_pszData[old + length] = 0;
  GetData()->nDataLength = old + length;
}

template <typename T>
void CStringT<T>::Append(PCXSTR psz) { Append(psz, StringLength(psz)); }
template <typename T>
void CStringT<T>::Append(const CStringT& src) {
  // An empty string takes a reference to the source block instead of copying it. Any room set
  // aside earlier by Preallocate is given up in that case.
  if (IsEmpty()) *this = src;
  else Append(src.m_pszData, src.GetLength());
}
// Growth in PrepareWrite keeps this cheap in a loop. Starting from empty, the capacity runs 1, 2,
// 3, 4, 6 as characters are added.
template <typename T>
void CStringT<T>::AppendChar(XCHAR ch) { Append(&ch, 1); }
template <typename T>
void CStringT<T>::SetString(PCXSTR psz, int length) { AssignCopy(psz, length); }
template <typename T>
void CStringT<T>::SetString(PCXSTR psz) { AssignCopy(psz, StringLength(psz)); }

template <typename T>
CStringT<T>& CStringT<T>::operator+=(const CStringT& src) { Append(src); return *this; }
template <typename T>
CStringT<T>& CStringT<T>::operator+=(PCXSTR psz) { Append(psz, StringLength(psz)); return *this; }
template <typename T>
CStringT<T>& CStringT<T>::operator+=(PCYSTR psz) {
  // The conversion goes through a temporary string, so this object's text is untouched until the
  // converted text is ready to append.
  CStringT converted(psz);
  Append(converted);
  return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::operator+=(XCHAR ch) { Append(&ch, 1); return *this; }

// ---------------------------------------------------------------- buffer access

template <typename T>
void CStringT<T>::Empty() { Release(); }

template <typename T>
void CStringT<T>::SetAt(int index, XCHAR ch) {
  // An index equal to the length is refused too, because that slot holds the terminator.
  if (index < 0 || index >= GetLength()) {
    AfxThrowInvalidArgException();
    return;
  }
  if (PrepareWrite(GetLength())) m_pszData[index] = ch;
}

template <typename T>
typename CStringT<T>::PXSTR CStringT<T>::GetBuffer(int minLength) {
  // Asking for at least the current length keeps the existing text whole. The recorded length
  // doesn't follow what the caller writes, so ReleaseBuffer must be called afterwards. Stop
  // writing through the pointer before copying the string, since a copy shares the block.
  return PrepareWrite(std::max(minLength, GetLength())) ? m_pszData : nullptr;
}

template <typename T>
typename CStringT<T>::PXSTR CStringT<T>::GetBuffer() {
  return PrepareWrite(GetLength()) ? m_pszData : nullptr;
}

template <typename T>
void CStringT<T>::ReleaseBuffer(int newLength) {
  CStringData* d = GetData();
  if (d->nRefs != 1) {
    if (!PrepareWrite(d->nDataLength)) return;
    // PrepareWrite has put a different block in place, so the header must be read again before its
    // length is set.
    d = GetData();
  }
  // A negative length means the caller wrote zero-terminated text. The scan stops at the capacity
  // even if no terminator is found.
  if (newLength < 0) {
    newLength = 0;
    while (newLength < d->nAllocLength && m_pszData[newLength]) ++newLength;
  }
  if (newLength > d->nAllocLength) newLength = d->nAllocLength;
  d->nDataLength = newLength;
  m_pszData[newLength] = 0;
}

template <typename T>
typename CStringT<T>::PXSTR CStringT<T>::GetBufferSetLength(int length) {
  if (length < 0) length = 0;
  if (!PrepareWrite(length)) return nullptr;
  // The length is set at once, so no ReleaseBuffer is needed. Characters beyond the old text are
  // not initialized, and the caller has to fill them.
  GetData()->nDataLength = length;
  m_pszData[length] = 0;
  return m_pszData;
}

template <typename T>
void CStringT<T>::Preallocate(int length) {
  // Does nothing when the block is already large enough, even if it is shared; the split then
  // waits for the first real write.
  if (length > GetData()->nAllocLength) PrepareWrite(length);
}

template <typename T>
void CStringT<T>::FreeExtra() {
  CStringData* d = GetData();
  // A shared block can't be resized, as realloc could move it away from the other owners.
  if (d->nRefs != 1 || d->nAllocLength == d->nDataLength) return;
  if (d->nDataLength == 0) {
    Release();
    return;
  }
  size_t bytes = sizeof(CStringData) + ((size_t)d->nDataLength + 1) * sizeof(XCHAR);
  // If shrinking fails, the larger block simply stays in use.
  if (auto* shrunk = static_cast<CStringData*>(realloc(d, bytes))) {
    shrunk->nAllocLength = shrunk->nDataLength;
    Attach(shrunk);
  }
}

template <typename T>
void CStringT<T>::Truncate(int length) {
  if (length < 0 || length >= GetLength()) return;
  if (length == 0) {
    Empty();
    return;
  }
  // Makes the block private before cutting, so that other strings sharing it keep their full text.
  // A sole owner keeps its capacity for later growth.
  if (!PrepareWrite(GetLength())) return;
  GetData()->nDataLength = length;
  m_pszData[length] = 0;
}

// ---------------------------------------------------------------- comparison and search

namespace {
// Lets the comparisons treat a null argument as an empty string.
template <typename X>
const X* NotNull(const X* p) {
  static const X zero = 0;
  return p ? p : &zero;
}
}  // namespace

template <typename T>
int CStringT<T>::Compare(PCXSTR psz) const {
  int r = Chars<XCHAR>::Compare(m_pszData, NotNull(psz));
  // Brings the runtime's arbitrary sign values down to -1, 0 or 1.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
template <typename T>
int CStringT<T>::CompareNoCase(PCXSTR psz) const {
  return Chars<XCHAR>::CompareNoCase(m_pszData, NotNull(psz));
}
// Orders by the user's locale, so the result can differ between users; Compare orders by character
// value and doesn't.
template <typename T>
int CStringT<T>::Collate(PCXSTR psz) const {
  return Chars<XCHAR>::Collate(m_pszData, NotNull(psz), 0);
}
template <typename T>
int CStringT<T>::CollateNoCase(PCXSTR psz) const {
  return Chars<XCHAR>::Collate(m_pszData, NotNull(psz), NORM_IGNORECASE);
}

template <typename T>
int CStringT<T>::Find(XCHAR ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  const XCHAR* p = Chars<XCHAR>::Chr(m_pszData + start, ch);
  // Searching for character 0 would find the terminator, so it reports -1.
  return (p && ch) ? (int)(p - m_pszData) : -1;
}

template <typename T>
int CStringT<T>::Find(PCXSTR sub, int start) const {
  // Unlike the search for one character, start may equal the length here: an empty sub is then
  // found at the end.
  if (!sub || start < 0 || start > GetLength()) return -1;
  const XCHAR* p = Chars<XCHAR>::Str(m_pszData + start, sub);
  return p ? (int)(p - m_pszData) : -1;
}

template <typename T>
int CStringT<T>::ReverseFind(XCHAR ch) const {
  const XCHAR* p = Chars<XCHAR>::RChr(m_pszData, ch);
  return (p && ch) ? (int)(p - m_pszData) : -1;
}

template <typename T>
int CStringT<T>::FindOneOf(PCXSTR chars) const {
  if (!chars) return -1;
  const XCHAR* p = Chars<XCHAR>::PBrk(m_pszData, chars);
  return p ? (int)(p - m_pszData) : -1;
}

// ---------------------------------------------------------------- extraction

template <typename T>
CStringT<T> CStringT<T>::Mid(int first) const {
  return Mid(first, GetLength());
}

template <typename T>
CStringT<T> CStringT<T>::Mid(int first, int count) const {
  int length = GetLength();
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  // The start is clamped before the count because the next line relies on length - first not being
  // negative. Subtracting there also avoids overflow in first + count: for length 5, first 3 and a
  // huge count, the count becomes 2.
  if (first > length) first = length;
  if (count > length - first) count = length - first;
  // The whole string is returned as a shared reference rather than a copy.
  if (first == 0 && count == length) return *this;
  return CStringT(m_pszData + first, count);
}

template <typename T>
CStringT<T> CStringT<T>::Left(int count) const {
  return Mid(0, count);
}

template <typename T>
CStringT<T> CStringT<T>::Right(int count) const {
  int length = GetLength();
  if (count < 0) count = 0;
  // Keeps length - count from going negative. For "abcde" and 2 this ends as Mid(3, 2), "de".
  if (count > length) count = length;
  return Mid(length - count, count);
}

template <typename T>
CStringT<T> CStringT<T>::SpanIncluding(PCXSTR chars) const {
  return Left(chars ? Chars<XCHAR>::Spn(m_pszData, chars) : 0);
}

template <typename T>
CStringT<T> CStringT<T>::SpanExcluding(PCXSTR chars) const {
  return Left(chars ? Chars<XCHAR>::CSpn(m_pszData, chars) : GetLength());
}

// Call with start at 0 and repeat until start comes back as -1, because a returned empty string
// alone doesn't mark the end. Passing that -1 in again raises an invalid argument exception.
template <typename T>
CStringT<T> CStringT<T>::Tokenize(PCXSTR tokens, int& start) const {
  int length = GetLength();
  if (start < 0) {
    AfxThrowInvalidArgException();
    return CStringT();
  }
  if (!tokens || !*tokens) {
    // Without separators the whole remainder is one token. start becomes the length, so the
    // following call reports the end.
    if (start < length) {
      CStringT rest = Mid(start);
      start = length;
      return rest;
    }
  } else if (start < length) {
    const XCHAR* p = m_pszData + start;
    // Leading separators are skipped as a run, so empty fields are not returned: ",,a" yields just
    // "a".
    int skip = Chars<XCHAR>::Spn(p, tokens);
    if (start + skip < length) {
      int from = start + skip;
      int count = Chars<XCHAR>::CSpn(m_pszData + from, tokens);
      // Steps past the separator that ended the token. For "a,b" start goes 0, 2, 4; the 4 lies
      // beyond the length of 3, so the next call sets -1.
      start = from + count + 1;
      return Mid(from, count);
    }
  }
  start = -1;
  return CStringT();
}

// ---------------------------------------------------------------- changes

template <typename T>
CStringT<T>& CStringT<T>::MakeUpper() {
  if (!IsEmpty()) {
    // The block must be made private first, or the change would show in every string that shares
    // it.
    if (PrepareWrite(GetLength())) Chars<XCHAR>::Upper(m_pszData, GetLength());
  }
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::MakeLower() {
  if (!IsEmpty()) {
    if (PrepareWrite(GetLength())) Chars<XCHAR>::Lower(m_pszData, GetLength());
  }
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::MakeReverse() {
  if (GetLength() > 1) {
    if (PrepareWrite(GetLength())) std::reverse(m_pszData, m_pszData + GetLength());
  }
  return *this;
}

template <typename T>
int CStringT<T>::Replace(XCHAR oldCh, XCHAR newCh) {
  if (oldCh == newCh) return 0;
  int count = 0;
  int length = GetLength();
  for (int i = 0; i < length; ++i)
    if (m_pszData[i] == oldCh) ++count;
  // Counting first means a string without a match keeps sharing its block.
  if (!count || !PrepareWrite(length)) return 0;
  for (int i = 0; i < length; ++i)
    if (m_pszData[i] == oldCh) m_pszData[i] = newCh;
  return count;
}

template <typename T>
int CStringT<T>::Replace(PCXSTR oldText, PCXSTR newText) {
  int oldLength = StringLength(oldText);
  if (oldLength == 0) return 0;
  int newLength = StringLength(newText);
  int count = 0;
  // Matches don't overlap, as each search resumes after the previous match: "aa" occurs once in
  // "aaa".
  for (const XCHAR* p = Chars<XCHAR>::Str(m_pszData, oldText); p; p = Chars<XCHAR>::Str(p + oldLength, oldText))
    ++count;
  if (!count) return 0;
  CStringT result;
  // Reserves the final size so the appends below don't reallocate. Replacing "-" by "--" in
  // "a-b-c" needs 5 + 2 * (2 - 1) = 7.
  result.Preallocate(GetLength() + count * (newLength - oldLength));
  const XCHAR* from = m_pszData;
  // The result is built separately, so oldText and newText may point into this string, and
  // inserted text isn't searched again.
  for (const XCHAR* p = Chars<XCHAR>::Str(from, oldText); p; p = Chars<XCHAR>::Str(from, oldText)) {
    result.Append(from, (int)(p - from));
    result.Append(newText, newLength);
    from = p + oldLength;
  }
  // The tail after the last match is taken by length, not up to the first zero.
  result.Append(from, (int)(m_pszData + GetLength() - from));
  *this = std::move(result);
  return count;
}

template <typename T>
int CStringT<T>::Remove(XCHAR ch) {
  int length = GetLength();
  int count = 0;
  for (int i = 0; i < length; ++i)
    if (m_pszData[i] == ch) ++count;
  if (!count || !PrepareWrite(length)) return 0;
  int j = 0;
  // Packs the kept characters to the front. j never passes i, so nothing is overwritten before it
  // is read: "a-b-c" without '-' ends with j at 3.
  for (int i = 0; i < length; ++i)
    if (m_pszData[i] != ch) m_pszData[j++] = m_pszData[i];
  m_pszData[j] = 0;
  GetData()->nDataLength = j;
  return count;
}

template <typename T>
int CStringT<T>::Insert(int index, XCHAR ch) {
  // The temporary lives until the call returns, so the pointer taken from it stays valid.
  return Insert(index, CStringT(ch, 1).GetString());
}

template <typename T>
int CStringT<T>::Insert(int index, PCXSTR psz) {
  int length = GetLength();
  if (index < 0) index = 0;
  if (index > length) index = length;
  int n = StringLength(psz);
  if (n == 0) return length;
  CStringT text(psz, n);  // psz may lie in our own buffer
  if (!PrepareWrite(length + n)) return length;
  // The + 1 moves the terminator too. Inserting "XY" at 2 in "abcd" shifts "cd" and its zero from
  // 2 to 4, giving "abXYcd". The ranges can overlap, hence memmove.
  memmove(m_pszData + index + n, m_pszData + index, (size_t)(length - index + 1) * sizeof(XCHAR));
  memcpy(m_pszData + index, text.m_pszData, (size_t)n * sizeof(XCHAR));
  GetData()->nDataLength = length + n;
  return length + n;
}

template <typename T>
int CStringT<T>::Delete(int index, int count) {
  int length = GetLength();
  if (index < 0) index = 0;
  if (count <= 0 || index >= length) return length;
  // Cuts the count to what remains, so the move below stays within the text.
  if (count > length - index) count = length - index;
  if (!PrepareWrite(length)) return length;
  // Closes the gap, terminator included. Deleting 2 at index 1 of "abcdef" moves 6 - 1 - 2 + 1 = 4
  // characters from 3 to 1, giving "adef".
  memmove(m_pszData + index, m_pszData + index + count, (size_t)(length - index - count + 1) * sizeof(XCHAR));
  GetData()->nDataLength = length - count;
  return length - count;
}

namespace {
// Bounded by the length rather than the terminator, so a predicate that accepts zero can't run off
// the end.
template <typename X, typename Pred>
int LeadCount(const X* p, int length, Pred trim) {
  int i = 0;
  while (i < length && trim(p[i])) ++i;
  return i;
}
template <typename X, typename Pred>
int KeepCount(const X* p, int length, Pred trim) {
  while (length > 0 && trim(p[length - 1])) --length;
  return length;
}
}  // namespace

// Body shared by the TrimRight overloads. The separate Empty also covers a string that had no text
// but still held a buffer, which it gives back. The overloads taking a set reject character 0,
// since searching the set for it would match the set's own terminator.
#define AFX_TRIM_PAIR(Pred)                                        \
  {                                                                \
    int keep = KeepCount(m_pszData, GetLength(), Pred);            \
    if (keep < GetLength()) Truncate(keep);                        \
    if (keep == 0) Empty();                                        \
    return *this;                                                  \
  }
// Body shared by the TrimLeft overloads. Delete is called only if something matches, so an
// untrimmed string keeps sharing its block.
#define AFX_TRIM_LEAD(Pred)                                        \
  {                                                                \
    int lead = LeadCount(m_pszData, GetLength(), Pred);            \
    if (lead) Delete(0, lead);                                     \
    return *this;                                                  \
  }

template <typename T>
CStringT<T>& CStringT<T>::TrimRight() AFX_TRIM_PAIR([](XCHAR c) { return Chars<XCHAR>::IsSpace(c); })
template <typename T>
CStringT<T>& CStringT<T>::TrimRight(XCHAR ch) AFX_TRIM_PAIR([ch](XCHAR c) { return c == ch; })
template <typename T>
CStringT<T>& CStringT<T>::TrimRight(PCXSTR chars) AFX_TRIM_PAIR([chars](XCHAR c) { return chars && c && Chars<XCHAR>::Chr(chars, c); })
template <typename T>
CStringT<T>& CStringT<T>::TrimLeft() AFX_TRIM_LEAD([](XCHAR c) { return Chars<XCHAR>::IsSpace(c); })
template <typename T>
CStringT<T>& CStringT<T>::TrimLeft(XCHAR ch) AFX_TRIM_LEAD([ch](XCHAR c) { return c == ch; })
template <typename T>
CStringT<T>& CStringT<T>::TrimLeft(PCXSTR chars) AFX_TRIM_LEAD([chars](XCHAR c) { return chars && c && Chars<XCHAR>::Chr(chars, c); })
template <typename T>
CStringT<T>& CStringT<T>::Trim() { TrimRight(); return TrimLeft(); }
// The right end goes first, so the left trim has fewer characters to move.
template <typename T>
CStringT<T>& CStringT<T>::Trim(XCHAR ch) { TrimRight(ch); return TrimLeft(ch); }
template <typename T>
CStringT<T>& CStringT<T>::Trim(PCXSTR chars) { TrimRight(chars); return TrimLeft(chars); }

// ---------------------------------------------------------------- formatting

template <typename T>
void CStringT<T>::FormatV(PCXSTR format, va_list args) {
  if (!format) {
    AfxThrowInvalidArgException();
    return;
  }
  va_list count;
  // Measuring consumes the argument list, so it works on a copy and leaves args for the real
  // formatting pass.
  va_copy(count, args);
  int n = Chars<XCHAR>::FormatCount(format, count);
  va_end(count);
  if (n < 0) {
    AfxTrace(L"MfcLayer: a format could not be applied\n");
    Empty();
    return;
  }
  // Into a fresh buffer: an argument may be our own text.
  CStringT result;
  PXSTR p = result.GetBuffer(n);
  if (!p) return;
  // n doesn't count the terminator, so the buffer size passed is n + 1.
  Chars<XCHAR>::Format(p, (size_t)n + 1, format, args);
  p[n] = 0;
  result.ReleaseBuffer(n);
  *this = std::move(result);
}

template <typename T>
void CStringT<T>::AppendFormatV(PCXSTR format, va_list args) {
  CStringT more;
  // Formats into a separate string before appending, so an argument may point at this string's
  // current text.
  more.FormatV(format, args);
  Append(more);
}

template <typename T>
void AFX_CDECL CStringT<T>::FormatImpl(PCXSTR format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

template <typename T>
void AFX_CDECL CStringT<T>::FormatIdImpl(UINT formatId, ...) {
  CStringT format;
  // If the string can't be loaded the format is empty, and so is the result.
  format.LoadString(formatId);
  va_list args;
  va_start(args, formatId);
  FormatV(format, args);
  va_end(args);
}

template <typename T>
void AFX_CDECL CStringT<T>::AppendFormatImpl(PCXSTR format, ...) {
  va_list args;
  va_start(args, format);
  AppendFormatV(format, args);
  va_end(args);
}

template <typename T>
void CStringT<T>::FormatMessageV(PCXSTR format, va_list* args) {
  XCHAR* out = nullptr;
  // The system allocates the output here, with inserts written in its %1 style instead of
  // printf's.
  DWORD n = Chars<XCHAR>::FormatMessageV(format, &out, args);
  // A count of zero, whether from an error or an empty message, leaves the string empty.
  if (!n || !out) {
    AfxTrace(L"MfcLayer: a message format could not be applied (%lu)\n", GetLastError());
    Empty();
    return;
  }
  CStringT result(out, (int)n);
  // The message buffer belongs to the local heap, not to malloc, and is released once its text has
  // been copied.
  LocalFree(out);
  *this = std::move(result);
}

template <typename T>
void AFX_CDECL CStringT<T>::FormatMessageImpl(PCXSTR format, ...) {
  va_list args;
  va_start(args, format);
  FormatMessageV(format, &args);
  va_end(args);
}

template <typename T>
void AFX_CDECL CStringT<T>::FormatMessageIdImpl(UINT formatId, ...) {
  CStringT format;
  format.LoadString(formatId);
  va_list args;
  va_start(args, formatId);
  FormatMessageV(format, &args);
  va_end(args);
}

// ---------------------------------------------------------------- resources and COM

namespace {
// Resource text is wide and comes with a count. The wide string copies it directly and the narrow
// one converts it to the ANSI code page.
template <typename X>
void SetFromResource(CStringT<X>& s, const WCHAR* text, int length);
template <>
void SetFromResource<wchar_t>(CStringT<wchar_t>& s, const WCHAR* text, int length) {
  s.SetString(text, length);
}
template <>
void SetFromResource<char>(CStringT<char>& s, const WCHAR* text, int length) {
  s = CStringT<char>(text, length);
}
}  // namespace

// Returns FALSE and leaves the current text unchanged if the string isn't found.
template <typename T>
BOOL CStringT<T>::LoadString(UINT id) {
  const WCHAR* text;
  int length;
  if (!afxcore::FindString(id, &text, &length)) return FALSE;
  SetFromResource(*this, text, length);
  return TRUE;
}

template <typename T>
BOOL CStringT<T>::LoadString(HINSTANCE instance, UINT id) {
  const WCHAR* text;
  int length;
  if (!afxcore::FindStringIn(instance, id, &text, &length)) return FALSE;
  SetFromResource(*this, text, length);
  return TRUE;
}

template <typename T>
BSTR CStringT<T>::AllocSysString() const {
  // For a wide string this only shares the block; for a narrow one it converts the text.
  CStringT<wchar_t> wide(*this);
  // The length is passed, so embedded zeros are kept. The caller owns the result and frees it with
  // SysFreeString.
  BSTR b = SysAllocStringLen(wide.GetString(), (UINT)wide.GetLength());
  if (!b) AfxThrowMemoryException();
  return b;
}

template <typename T>
BSTR CStringT<T>::SetSysString(BSTR* bstr) const {
  CStringT<wchar_t> wide(*this);
  // Replaces the caller's existing string and frees the old one, so *bstr must hold a valid BSTR
  // or null.
  if (!SysReAllocStringLen(bstr, wide.GetString(), (UINT)wide.GetLength())) AfxThrowMemoryException();
  return *bstr;
}

// The member definitions live in this source file, so these two instantiations, placed after them,
// are what other sources link against.
template class CStringT<wchar_t>;
template class CStringT<char>;

// ---------------------------------------------------------------- helpers

void AFXAPI AfxFormatStrings(CString& out, LPCWSTR format, LPCWSTR const* args, int count) {
  // Collects the output apart from out, so format and the arguments may point into out's text.
  CString result;
  for (LPCWSTR p = format; p && *p; ++p) {
    if (*p == L'%' && p[1] >= L'1' && p[1] <= L'9') {
      int n = p[1] - L'1';
      // A placeholder without an argument is copied as it stands: "%1 of %3" with the two
      // arguments "2" and "9" gives "2 of %3". Just one digit is read, so "%12" is argument 1
      // followed by '2'.
      if (n < count) {
        // A null argument inserts nothing, but its placeholder is still removed. Inserted text
        // isn't scanned for further placeholders.
        if (args[n]) result += args[n];
        ++p;
        continue;
      }
    }
    result += *p;
  }
  out = std::move(result);
}

void AFXAPI AfxFormatStrings(CString& out, UINT id, LPCWSTR const* args, int count) {
  CString format;
  if (!format.LoadString(id)) {
    AfxTrace(L"MfcLayer: string %u is missing\n", id);
    // Clears earlier text so the caller doesn't show it in place of the missing string.
    out.Empty();
    return;
  }
  AfxFormatStrings(out, format, args, count);
}

void AFXAPI AfxFormatString1(CString& out, UINT id, LPCWSTR arg1) {
  LPCWSTR args[1] = {arg1};
  AfxFormatStrings(out, id, args, 1);
}

void AFXAPI AfxFormatString2(CString& out, UINT id, LPCWSTR arg1, LPCWSTR arg2) {
  LPCWSTR args[2] = {arg1, arg2};
  AfxFormatStrings(out, id, args, 2);
}

BOOL AFXAPI AfxExtractSubString(CString& out, LPCWSTR full, int n, WCHAR sep) {
  // Emptied before full is read, so full must not point into out. It also means every FALSE return
  // leaves out empty.
  out.Empty();
  if (!full || n < 0) return FALSE;
  LPCWSTR p = full;
  // Skips n separators and fails if there are fewer. In "a;;c" field 1 is empty but returns TRUE,
  // field 2 is "c", and field 3 returns FALSE.
  for (; n > 0; --n) {
    p = wcschr(p, sep);
    if (!p) return FALSE;
    ++p;
  }
  LPCWSTR end = wcschr(p, sep);
  out.SetString(p, end ? (int)(end - p) : (int)wcslen(p));
  return TRUE;
}

void AFX_CDECL AfxTraceImpl(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  WCHAR buffer[1024];
  int n = _vsnwprintf(buffer, 1023, format, args);
  va_end(args);
  // Text of exactly 1023 characters fills the allowed count without a terminator, so one is always
  // set here.
  buffer[1023] = 0;
  // A negative result means the text was cut or the format failed, and the output then ends one
  // character earlier.
  if (n < 0) buffer[1022] = 0;
  OutputDebugStringW(buffer);
}
