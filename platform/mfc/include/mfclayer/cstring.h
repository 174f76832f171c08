// CString (wide) and CStringA (bytes): one pointer to shared, reference-counted,
// copy-on-write character data. All storage is made, grown and freed inside
// the layer DLL; the header inlines only reads.
#pragma once
#include "export.h"
#include <oleauto.h>

template <typename XCHAR>
struct AfxOtherChar;
template <>
struct AfxOtherChar<wchar_t> { typedef char type; };
template <>
struct AfxOtherChar<char> { typedef wchar_t type; };

// The header in front of the characters. nRefs < 0 marks the shared empty buffer.
struct CStringData {
  long nRefs;
  int nDataLength;
  int nAllocLength;
  int nReserved;
  void* data() { return this + 1; }
};

// Both instantiations live in the layer DLL (core/cstring.cpp instantiates
// them). The class is imported as a whole rather than declared as an explicit
// instantiation made elsewhere: the DLL exports no inline member, so each
// module must compile the inline reads it calls out of line itself (an
// unoptimised build calls them all out of line).
template <typename BaseType>
class AFX_API CStringT {
 public:
  typedef BaseType XCHAR;
  typedef XCHAR* PXSTR;
  typedef const XCHAR* PCXSTR;
  typedef typename AfxOtherChar<XCHAR>::type YCHAR;
  typedef const YCHAR* PCYSTR;

  CStringT();
  CStringT(const CStringT& src);
  CStringT(CStringT&& src) noexcept;
  // A text; a resource id made with MAKEINTRESOURCE loads that string.
  CStringT(PCXSTR psz);
  // The other character size, converted with the ANSI code page.
  CStringT(PCYSTR psz);
  CStringT(PCXSTR pch, int length);
  CStringT(PCYSTR pch, int length);
  CStringT(const CStringT<YCHAR>& src);
  CStringT(XCHAR ch, int repeat = 1);
  ~CStringT();

  CStringT& operator=(const CStringT& src);
  CStringT& operator=(CStringT&& src) noexcept;
  CStringT& operator=(PCXSTR psz);
  CStringT& operator=(PCYSTR psz);
  CStringT& operator=(XCHAR ch);
  CStringT& operator=(const CStringT<YCHAR>& src);

  CStringT& operator+=(const CStringT& src);
  CStringT& operator+=(PCXSTR psz);
  CStringT& operator+=(PCYSTR psz);
  CStringT& operator+=(XCHAR ch);

  // Reads (inline).
  int GetLength() const { return GetData()->nDataLength; }
  int GetAllocLength() const { return GetData()->nAllocLength; }
  bool IsEmpty() const { return GetData()->nDataLength == 0; }
  XCHAR GetAt(int index) const { return m_pszData[index]; }
  XCHAR operator[](int index) const { return m_pszData[index]; }
  operator PCXSTR() const { return m_pszData; }
  PCXSTR GetString() const { return m_pszData; }

  void Empty();
  void SetAt(int index, XCHAR ch);
  void Append(PCXSTR psz, int length);
  void Append(PCXSTR psz);
  void Append(const CStringT& src);
  void AppendChar(XCHAR ch);
  void SetString(PCXSTR psz, int length);
  void SetString(PCXSTR psz);

  // A writable buffer of at least minLength characters (and the terminator);
  // null only when memory ran out (recorded).
  PXSTR GetBuffer(int minLength);
  PXSTR GetBuffer();
  // Ends the buffer at newLength, or at the first zero when -1.
  void ReleaseBuffer(int newLength = -1);
  PXSTR GetBufferSetLength(int length);
  void Preallocate(int length);
  void FreeExtra();
  void Truncate(int length);

  int Compare(PCXSTR psz) const;
  // Ordinal, case ignored, the same in every locale.
  int CompareNoCase(PCXSTR psz) const;
  int Collate(PCXSTR psz) const;
  int CollateNoCase(PCXSTR psz) const;

  int Find(XCHAR ch, int start = 0) const;
  int Find(PCXSTR sub, int start = 0) const;
  int ReverseFind(XCHAR ch) const;
  int FindOneOf(PCXSTR chars) const;

  // Counts are clamped to the text.
  CStringT Mid(int first) const;
  CStringT Mid(int first, int count) const;
  CStringT Left(int count) const;
  CStringT Right(int count) const;
  CStringT SpanIncluding(PCXSTR chars) const;
  CStringT SpanExcluding(PCXSTR chars) const;
  // The next token after start (which moves past it), or an empty string
  // and start = -1 at the end.
  CStringT Tokenize(PCXSTR tokens, int& start) const;

  CStringT& MakeUpper();
  CStringT& MakeLower();
  CStringT& MakeReverse();
  int Replace(XCHAR oldCh, XCHAR newCh);
  int Replace(PCXSTR oldText, PCXSTR newText);
  int Remove(XCHAR ch);
  int Insert(int index, XCHAR ch);
  int Insert(int index, PCXSTR psz);
  int Delete(int index, int count = 1);
  CStringT& Trim();
  CStringT& Trim(XCHAR ch);
  CStringT& Trim(PCXSTR chars);
  CStringT& TrimLeft();
  CStringT& TrimLeft(XCHAR ch);
  CStringT& TrimLeft(PCXSTR chars);
  CStringT& TrimRight();
  CStringT& TrimRight(XCHAR ch);
  CStringT& TrimRight(PCXSTR chars);

  // printf formatting with the Microsoft meaning of the conversions: in a
  // wide format %s is wide, %S and %hs are bytes; in a byte format %s is
  // bytes and %S, %ls wide. CString arguments may be passed as they are.
  template <typename... Args>
  void Format(PCXSTR format, const Args&... args) { FormatImpl(format, AfxFormatArg(args)...); }
  template <typename... Args>
  void Format(UINT formatId, const Args&... args) { FormatIdImpl(formatId, AfxFormatArg(args)...); }
  template <typename... Args>
  void AppendFormat(PCXSTR format, const Args&... args) { AppendFormatImpl(format, AfxFormatArg(args)...); }
  void FormatV(PCXSTR format, va_list args);
  void AppendFormatV(PCXSTR format, va_list args);
  // "%1" .. "%99" inserts, as the system's message formatter reads them.
  template <typename... Args>
  void FormatMessage(PCXSTR format, const Args&... args) { FormatMessageImpl(format, AfxFormatArg(args)...); }
  template <typename... Args>
  void FormatMessage(UINT formatId, const Args&... args) { FormatMessageIdImpl(formatId, AfxFormatArg(args)...); }
  void FormatMessageV(PCXSTR format, va_list* args);

  // The string resource id, found through the resource chain.
  BOOL LoadString(UINT id);
  BOOL LoadString(HINSTANCE instance, UINT id);

  BSTR AllocSysString() const;
  BSTR SetSysString(BSTR* bstr) const;

  void AFX_CDECL FormatImpl(PCXSTR format, ...);
  void AFX_CDECL FormatIdImpl(UINT formatId, ...);
  void AFX_CDECL AppendFormatImpl(PCXSTR format, ...);
  void AFX_CDECL FormatMessageImpl(PCXSTR format, ...);
  void AFX_CDECL FormatMessageIdImpl(UINT formatId, ...);

  static int PASCAL StringLength(PCXSTR psz);

 private:
  CStringData* GetData() const { return reinterpret_cast<CStringData*>(m_pszData) - 1; }
  void Attach(CStringData* data);
  void Release();
  // FALSE (memory error recorded) when the buffer could not be had.
  bool PrepareWrite(int length);
  void AssignCopy(PCXSTR psz, int length);
  void AssignConvert(PCYSTR psz, int length);

  PXSTR m_pszData;
};

// Arguments of the formatting members: strings go in as their character pointer.
inline const wchar_t* AfxFormatArg(const CStringT<wchar_t>& s) { return s.GetString(); }
inline const char* AfxFormatArg(const CStringT<char>& s) { return s.GetString(); }


typedef CStringT<wchar_t> CStringW;
typedef CStringT<char> CStringA;
typedef CStringW CString;

// Concatenation and comparison; each calls the exported members.
template <typename T>
inline CStringT<T> operator+(const CStringT<T>& a, const CStringT<T>& b) { CStringT<T> r(a); r += b; return r; }
template <typename T>
inline CStringT<T> operator+(const CStringT<T>& a, const T* b) { CStringT<T> r(a); r += b; return r; }
template <typename T>
inline CStringT<T> operator+(const T* a, const CStringT<T>& b) { CStringT<T> r(a); r += b; return r; }
template <typename T>
inline CStringT<T> operator+(const CStringT<T>& a, T b) { CStringT<T> r(a); r += b; return r; }
template <typename T>
inline CStringT<T> operator+(T a, const CStringT<T>& b) { CStringT<T> r(a); r += b; return r; }

template <typename T>
inline bool operator==(const CStringT<T>& a, const CStringT<T>& b) {
  return a.GetLength() == b.GetLength() && a.Compare(b) == 0;
}
template <typename T>
inline bool operator==(const CStringT<T>& a, const T* b) { return a.Compare(b) == 0; }
template <typename T>
inline bool operator==(const T* a, const CStringT<T>& b) { return b.Compare(a) == 0; }
template <typename T>
inline bool operator!=(const CStringT<T>& a, const CStringT<T>& b) { return !(a == b); }
template <typename T>
inline bool operator!=(const CStringT<T>& a, const T* b) { return a.Compare(b) != 0; }
template <typename T>
inline bool operator!=(const T* a, const CStringT<T>& b) { return b.Compare(a) != 0; }
template <typename T>
inline bool operator<(const CStringT<T>& a, const CStringT<T>& b) { return a.Compare(b) < 0; }
template <typename T>
inline bool operator<(const CStringT<T>& a, const T* b) { return a.Compare(b) < 0; }
template <typename T>
inline bool operator<(const T* a, const CStringT<T>& b) { return b.Compare(a) > 0; }
template <typename T>
inline bool operator>(const CStringT<T>& a, const CStringT<T>& b) { return a.Compare(b) > 0; }
template <typename T>
inline bool operator>(const CStringT<T>& a, const T* b) { return a.Compare(b) > 0; }
template <typename T>
inline bool operator>(const T* a, const CStringT<T>& b) { return b.Compare(a) < 0; }
template <typename T>
inline bool operator<=(const CStringT<T>& a, const CStringT<T>& b) { return a.Compare(b) <= 0; }
template <typename T>
inline bool operator<=(const CStringT<T>& a, const T* b) { return a.Compare(b) <= 0; }
template <typename T>
inline bool operator>=(const CStringT<T>& a, const CStringT<T>& b) { return a.Compare(b) >= 0; }
template <typename T>
inline bool operator>=(const CStringT<T>& a, const T* b) { return a.Compare(b) >= 0; }

// Fills "%1" (and "%2") of a text or of string resource id; other characters,
// "%" included, stay as they are.
AFX_API void AFXAPI AfxFormatString1(CString& out, UINT id, LPCWSTR arg1);
AFX_API void AFXAPI AfxFormatString2(CString& out, UINT id, LPCWSTR arg1, LPCWSTR arg2);
AFX_API void AFXAPI AfxFormatStrings(CString& out, LPCWSTR format, LPCWSTR const* args, int count);
AFX_API void AFXAPI AfxFormatStrings(CString& out, UINT id, LPCWSTR const* args, int count);
// Part n (from 0) of a text split at sep; FALSE when there are fewer parts.
AFX_API BOOL AFXAPI AfxExtractSubString(CString& out, LPCWSTR full, int n, WCHAR sep = L'\n');
