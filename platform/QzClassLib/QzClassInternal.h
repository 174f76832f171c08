// Helpers shared by the class library's sources (not exported).
#pragma once

#include "qz/QzClassLib.h"

#include <emmintrin.h>
#include <string.h>
#include <wchar.h>

// All items of a list for reading, as PeekItem answers them one by one:
// *count slots (an empty one null), or null and 0 for an empty list. For a
// writer that reads every item of many lists, without two calls for each.
class QzListItems : private Qz_ObjList {
 public:
    static const void* const* Of(const Qz_ObjList& list, int* count)
    {
        // Items() is the list's own, read through a member pointer of this
        // class (a protected member is reached only that way from outside).
        void* const* items = (list.*&QzListItems::Items)();
        *count = items ? QzBlockHeader(items)->length / static_cast<int>(sizeof(void*)) : 0;
        return items;
    }
};

// Sets out to the text, sharing the block of an equal text kept in table
// (slots entries, texts up to 32 characters), so that the many equal names of
// a document take one block each.
void QzInternText(Qz_WString* table, int slots, const wchar_t* text, int n, Qz_WString& out);
// Whether the n units at a and b are the same: four units at a time, inline
// (the texts compared are short, where a library call costs more than the
// comparing).
inline int QzSameUnits(const wchar_t* a, const wchar_t* b, int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        unsigned long long x, y;
        memcpy(&x, a + i, sizeof x);
        memcpy(&y, b + i, sizeof y);
        if (x != y) return 0;
    }
    for (; i < n; ++i)
        if (a[i] != b[i]) return 0;
    return 1;
}

// The entry of table (slots entries) that holds the text of n
// characters (1 to 32), set to it when it held another.
inline const Qz_WString& QzInternSlot(Qz_WString* table, int slots, const wchar_t* text, int n)
{
    unsigned h = static_cast<unsigned>(n) * 31u + text[0] * 7u + text[n - 1] * 3u + text[n / 2];
    // The tables have a power of two of slots: a mask, not a division.
    const unsigned at = (slots & (slots - 1)) == 0 ? h & static_cast<unsigned>(slots - 1) : h % static_cast<unsigned>(slots);
    Qz_WString& slot = table[at];
    if (slot.GetLength() != n || !QzSameUnits(slot.GetString(), text, n)) slot.Set(text, n);
    return slot;
}

// The decimal digits of u, written backwards so that they end at end;
// answers where they begin.
inline wchar_t* QzDigitsEndingAt(wchar_t* end, unsigned long long u)
{
    do {
        *--end = static_cast<wchar_t>(L'0' + u % 10);
        u /= 10;
    } while (u);
    return end;
}

// out set to the "%d" text of i, written without the formatter.
inline void QzIntText(int i, Qz_WString& out)
{
    wchar_t buf[16];
    wchar_t* const end = buf + 16;
    const unsigned long long u = i < 0 ? 0ULL - static_cast<unsigned long long>(static_cast<long long>(i))
                                       : static_cast<unsigned long long>(i);
    wchar_t* p = QzDigitsEndingAt(end, u);
    if (i < 0) *--p = L'-';
    out.Set(p, static_cast<int>(end - p));
}

// out set to the text of currency units (1/10000): the whole part, then up
// to four decimals without trailing zeros.
inline void QzCurrencyText(INT64 units, Qz_WString& out)
{
    wchar_t buf[32];
    wchar_t* const end = buf + 32;
    const bool neg = units < 0;
    const unsigned long long u = neg ? 0ULL - static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
    unsigned frac = static_cast<unsigned>(u % 10000);
    wchar_t* p = end;
    if (frac) {
        int n = 4;
        while (frac % 10 == 0) {
            frac /= 10;
            --n;
        }
        for (int k = 0; k < n; ++k, frac /= 10) *--p = static_cast<wchar_t>(L'0' + frac % 10);
        *--p = L'.';
    }
    p = QzDigitsEndingAt(p, u / 10000);
    if (neg) *--p = L'-';
    out.Set(p, static_cast<int>(end - p));
}

// Sets out to n characters of text as UTF-16 with its byte-order mark, big
// endian when bigEndian is set. Answers the bytes, or null when they cannot be
// allocated.
unsigned char* QzUtf16WithMark(const wchar_t* text, int n, int bigEndian, Qz_Buffer& out);

// UTF-8 to UTF-16 in one pass; a byte that starts no valid sequence gives
// U+FFFD. out has room for n units (never more are needed); null out only
// counts the units.
int QzUtf8ToWide(const unsigned char* s, int n, wchar_t* out);

// Bytes of code page cp to UTF-16: UTF-8 as QzUtf8ToWide reads it, other
// code pages through the system; null out only counts the units.
int QzBytesToWide(UINT cp, const char* s, int n, wchar_t* out);

// Why a document is refused by the document loaders' parse, which takes a
// document only when it is whole and well-formed.
enum QzXmlError {
    kQzXmlErrNone = 0,
    kQzXmlErrEndTag,      // an end tag that matches no open element
    kQzXmlErrDepth,       // elements nested too deeply
    kQzXmlErrCut,         // markup that has no end before the end of the text
    kQzXmlErrUnclosed,    // an element still open at the end of the text
    kQzXmlErrAttr,        // an attribute not written as name="value"
    kQzXmlErrReference,   // a "&" that starts no reference ended by ";"
    kQzXmlErrOutside,     // text outside the elements
    kQzXmlErrStrayLt,     // a "<" that starts no markup
    kQzXmlErrEndTagRest,  // more than blanks after the name of an end tag
    kQzXmlErrNoRoot,      // no element at all (no position)
    kQzXmlErrMemory,      // a piece that could not be decoded for want of memory
};

// Parses a whole document's text into the tree of ctx: answers as
// Qz_SAXParser::Parse does, but also -1 for a text that is not whole or not
// well-formed (kind says why; errorPos is its position, -1 for no element).
// The text ends at its first zero unit; zeroFree: the caller knows it holds
// none, and it is not searched for.
int QzXmlParseWhole(Qz_XmlDOMCtxHandler* ctx, const wchar_t* text, int len, UINT cp, int& errorPos, int& kind,
                    int zeroFree = 0);

// Parses the bytes of a document in code page bytesCp (its byte-order mark
// left out) into the tree of ctx, decoding the pieces as they are read.
// bytesCp is UTF-8, or a code page whose bytes of markup are never part of
// another character in these bytes (see the XML document's loader). Answers
// as QzXmlParseWhole does (cp is the document's code page), the error
// position in bytes. With blanks 0 (for a ctx that reads neither, as a tree
// builder made without keep), runs of blanks and the names of end tags
// reach ctx empty instead of decoded. own, when given, reads the content of
// the elements ctx hands to it (see QzXmlByteContent).
class QzXmlByteContent;
int QzXmlParseBytes(Qz_XmlDOMCtxHandler* ctx, UINT bytesCp, const char* bytes, int len, UINT cp, int& errorPos,
                    int& kind, int blanks, QzXmlByteContent* own = nullptr);

// What a context's StartElement answers to have the content of the element
// read by the byte parse's QzXmlByteContent (a UTF-16 parse reads it itself).
const int kQzXmlOwnContent = 3;

// Reads the content of an element straight from the document's bytes, for a
// context whose elements of one kind hold plain pieces (the parse of
// QzXmlParseBytes asks it for an element whose StartElement answered
// kQzXmlOwnContent).
class QzXmlByteContent {
 public:
    virtual ~QzXmlByteContent() {}
    // The content from from (just after the start tag of the element named
    // by the name bytes) up to and including its end tag; answers the
    // position after that end tag, for which the parse then gives the end
    // event, or -1 to have the parse read the content (nothing was taken).
    // Pieces are decoded as QzXmlWidenBytes decodes them.
    virtual int ReadContent(const char* s, int from, int end, const char* name, int nameLen, UINT cp,
                            int asciiAsIs) = 0;
};

// The units of n bytes of code page cp (room for n units at out), as the
// byte parse decodes its pieces. asciiAsIs: cp is no UTF-8 and turns the 128
// ASCII bytes into the same units (QzXmlAsciiAsIs), so that a piece of ASCII
// bytes is widened here instead of through the system's conversion.
int QzXmlWidenBytes(UINT cp, int asciiAsIs, const char* s, int n, wchar_t* out);
int QzXmlAsciiAsIs(UINT cp);

// The ">" that ends a tag whose name ends at pos, as the XML reader finds
// it (quoted values and comments skipped); -1 when there is none.
int QzXmlTagEnd(const wchar_t* s, int pos, int end);
// The ">" that ends a document type declaration whose text starts at pos,
// as the XML reader finds it (literals, and the comments and instructions
// of an internal subset, skipped); -1 when there is none.
int QzXmlDoctypeEnd(const wchar_t* s, int pos, int end);

// Characters that end a name in the XML reader: blanks, and ASCII
// punctuation other than "-", ".", ":" and "_".
constexpr int QzXmlEndsName(wchar_t c)
{
    if (c >= 128) return 0;
    return c <= 44 || c == 47 || (c >= 59 && c <= 64) || (c >= 91 && c <= 94) || c == 96 || c >= 123;
}

// The first c among n units at s, or null: sixteen bytes compared at a time
// (the C library's search goes byte by byte under Wine).
inline const char* QzFindByte(const char* s, char c, int n)
{
    int i = 0;
    const __m128i key = _mm_set1_epi8(c);
    for (; i + 16 <= n; i += 16) {
        int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), key));
        if (hits) return s + i + __builtin_ctz(static_cast<unsigned>(hits));
    }
    for (; i < n; ++i)
        if (s[i] == c) return s + i;
    return nullptr;
}

// The first of the bytes a, b and c at or after pos (before end), or -1:
// sixteen bytes compared at a time.
inline int QzFindOneOfBytes(const char* s, int pos, int end, unsigned a, unsigned b, unsigned c)
{
    const __m128i ka = _mm_set1_epi8(static_cast<char>(a)), kb = _mm_set1_epi8(static_cast<char>(b)),
                  kc = _mm_set1_epi8(static_cast<char>(c));
    int i = pos;
    for (; i + 16 <= end; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, ka), _mm_cmpeq_epi8(v, kb)), _mm_cmpeq_epi8(v, kc));
        int bits = _mm_movemask_epi8(hit);
        if (bits) return i + __builtin_ctz(static_cast<unsigned>(bits));
    }
    for (; i < end; ++i) {
        unsigned u = static_cast<unsigned char>(s[i]);
        if (u == a || u == b || u == c) return i;
    }
    return -1;
}

inline const wchar_t* QzFindUnit(const wchar_t* s, wchar_t c, int n)
{
    int i = 0;
    const __m128i key = _mm_set1_epi16(static_cast<short>(c));
    for (; i + 8 <= n; i += 8) {
        int hits = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), key));
        if (hits) return s + i + __builtin_ctz(static_cast<unsigned>(hits)) / 2;
    }
    for (; i < n; ++i)
        if (s[i] == c) return s + i;
    return nullptr;
}

// Writes an indented document piece by piece, byte for byte as
// Qz_XmlDOM::SaveXML(out, 1, cp) writes the tree of the same elements, for a
// writer that makes no tree. direct writes UTF-8 straight into out; Finish
// answers -2 when the text needs the code page's own conversion (a lone
// surrogate), and the caller writes again without direct.
class QzXmlPieceWriter {
 public:
    QzXmlPieceWriter(Qz_Buffer& out, UINT cp, int direct);
    ~QzXmlPieceWriter();

    // The top-level declaration of version and encoding, and its line end.
    void Declaration();
    // "<tag" at its line (depth 0: the top-level element).
    void Open(int depth, const Qz_WString& tag);
    void Attr(const Qz_WString& name, const Qz_WString& value);
    // ">" after the attributes; "/>" for an empty element (kind 49).
    void EndOpen();
    void EndEmpty();
    // The text of a text-only element.
    void Text(const Qz_WString& text);
    // The end tag, on its own line after children.
    void Close(int depth, const Qz_WString& tag, int hadChildren);
    // Answers the bytes written, -1 on failure, -2 (see above).
    int Finish();

 private:
    QzXmlPieceWriter(const QzXmlPieceWriter&) = delete;
    QzXmlPieceWriter& operator=(const QzXmlPieceWriter&) = delete;
    struct Impl;
    Qz_Buffer& m_out;
    UINT m_cp;
    Impl* m_impl;
};

// Reads the bytes of a document as Qz_XmlDOM::LoadXML does (byte-order mark,
// declared encoding, cp as the document's code page before), driving ctx
// instead of building a document. Answers 1 when LoadXML would answer 1, 0
// when it would answer 0, and -3 for bytes it does not read this way (the
// binary form, UTF-16 and UTF-32, bytes converted whole); cp becomes the
// document's code page. blanks and own as for QzXmlParseBytes.
int QzXmlParseDocument(const char* bytes, int len, UINT& cp, Qz_XmlDOMCtxHandler* ctx, int blanks,
                       QzXmlByteContent* own = nullptr);

// Whether text in code page cp can be converted character by character, as
// the conversion of the whole text converts it: one or two bytes a
// character, no state carried from one to the next.
int QzTableCodePage(UINT cp);
