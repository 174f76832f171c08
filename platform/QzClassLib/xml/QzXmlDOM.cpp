// The XML document: loading bytes with encoding detection, and writing the
// element tree back to text in a code page.
#include "qz/QzClassLib.h"
#include "QzClassInternal.h"

#include <new>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <stdio.h>

namespace {

// --- output text ------------------------------------------------------------------

// The ASCII units texts write as they stand: 2 for the printable characters
// other than & < > " ' = \ (which a text, an attribute value and an
// attribute name all write as they stand), 1 for the blank (which only
// some positions write so), 0 for the rest.
const unsigned char kPlainUnit[128] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 2, 0, 2, 2, 2, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 2,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 2, 2, 2,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0,
};

// The ASCII units a name writes as they stand (1): those that do not end a
// name for the reader (QzXmlEndsName), the table made from it as the
// program is compiled.
struct NameUnits {
    unsigned char mark[128];
    constexpr NameUnits() : mark()
    {
        for (int c = 0; c < 128; ++c) mark[c] = QzXmlEndsName(static_cast<wchar_t>(c)) ? 0 : 1;
    }
};
constexpr NameUnits kNameUnits;
const unsigned char* const kNameUnit = kNameUnits.mark;

// A growable UTF-16 buffer; a failed allocation marks it failed. Given a
// byte buffer it writes UTF-8 straight into that instead, so that a
// document saved in UTF-8 needs no UTF-16 copy of its text; a lone
// surrogate, which the code page's own conversion decides, marks it lone.
class WideOut {
 public:
    WideOut() = default;
    // bytesCp: 65001, or a code page that QzTableCodePage accepts.
    WideOut(Qz_Buffer* bytes, UINT bytesCp)
        : m_bytes(bytes), m_bytesCp(bytesCp), m_asciiAsIs(bytes && (bytesCp == 65001 || AsciiAsIs(bytesCp)))
    {
    }
    ~WideOut()
    {
        free(m_p);
        free(m_map);
    }
    int Failed() const { return m_failed; }
    int IsBytes() const { return m_bytes != nullptr; }
    // Byte mode, before anything is written: room for about bytes at once.
    // When that much cannot be had, the buffer grows as it is written.
    void Reserve(size_t bytes)
    {
        if (!m_bytes || m_cap || bytes <= 65536 || bytes > 0x3FFF0000) return;
        Take(bytes);
    }
    const wchar_t* Data() const { return m_p ? m_p : L""; }
    int Length() const { return static_cast<int>(m_n); }
    // Byte mode: the bytes written end here; answers their count, or -1
    // when a text was met that the conversion of the whole text must
    // decide (the bytes are then incomplete).
    int EndBytes()
    {
        if (m_high) m_lone = 1;
        m_high = 0;
        if (m_failed || m_lone) {
            // The bytes written are the length, so that the release clears them.
            if (m_b) m_bytes->ReleaseBuffer(static_cast<int>(m_n));
            m_bytes->Empty();
            return -1;
        }
        m_bytes->ReleaseBuffer(static_cast<int>(m_n));
        return static_cast<int>(m_n);
    }

    __attribute__((always_inline)) void Put(wchar_t c)
    {
        if (m_bytes) {
            if (c < 0x80 && AsciiFits(1)) m_b[m_n++] = static_cast<unsigned char>(c);
            else PutBytes(&c, 1);
            return;
        }
        if (m_n == m_cap && !Grow(1)) return;
        m_p[m_n++] = c;
    }
    void Put(const wchar_t* s, size_t n)
    {
        if (m_bytes) {
            // Most pieces are short ASCII (names, values, markup): written
            // here, the rest from the first other unit on by the encoder.
            if (n <= kShortPiece && AsciiFits(n)) {
                unsigned char* o = m_b + m_n;
                size_t i = 0;
                for (; i < n && s[i] < 0x80; ++i) o[i] = static_cast<unsigned char>(s[i]);
                m_n += i;
                if (i == n) return;
                s += i;
                n -= i;
            }
            PutBytes(s, n);
            return;
        }
        if (m_n + n > m_cap && !Grow(n)) return;
        wmemcpy(m_p + m_n, s, n);
        m_n += n;
    }
    void Put(const wchar_t* s) { Put(s, wcslen(s)); }
    // A literal of ASCII characters: its length is known where it is
    // written, and it is copied in place when it fits.
    template <size_t N>
    __attribute__((always_inline)) void PutLiteral(const wchar_t (&s)[N])
    {
        const size_t n = N - 1;
        if (m_bytes && AsciiFits(n)) {
            for (size_t i = 0; i < n; ++i) m_b[m_n + i] = static_cast<unsigned char>(s[i]);
            m_n += n;
            return;
        }
        Put(s, n);
    }
    // Writes units of s from the first on while each stands as it is: ASCII
    // whose mark in plain (128 marks) is at least least, and units below the
    // surrogates that the code page holds (test, a CharTest). Escaping and
    // encoding in one pass: answers how many units were written, which is
    // 0 where the unit-by-unit path must decide.
    template <class Test>
    size_t PutRun(const wchar_t* s, size_t n, const unsigned char* plain, unsigned char least, Test& test)
    {
        if (m_failed || m_high) return 0;
        const int unicode = test.Unicode();
        if (!m_bytes) {
            size_t k = 0;
            for (; k < n; ++k) {
                unsigned c = s[k];
                if (c < 0x80 ? plain[c] < least : !(c < 0xD800 && (unicode || test.Ok(static_cast<wchar_t>(c)))))
                    break;
            }
            Put(s, k);
            return k;
        }
        if (m_bytesCp == 65001) {
            unsigned char* o = Room(3 * n + 4);
            if (!o) return 0;
            size_t k = Utf8Run(o, s, n, plain, least);
            m_n = static_cast<size_t>(o - m_b);
            return k;
        }
        unsigned char* o = Room(2 * n);
        if (!o || !HaveMap()) return 0;
        size_t k = MappedRun(o, s, n, plain, least, test);
        m_n = static_cast<size_t>(o - m_b);
        return k;
    }
    // Byte mode, a code page that writes ASCII as it stands: the ASCII
    // bytes lead, then the units of name while they stand as they are in a
    // name (as PutRun decides). Answers the units of name written, or -1
    // when nothing was written.
    template <class Test>
    long PutLeadAndName(const char* lead, size_t nl, const Qz_WString& name, Test& test)
    {
        if (!m_bytes || !m_asciiAsIs || m_failed || m_high) return -1;
        const wchar_t* s = name.GetString();
        const size_t n = static_cast<size_t>(name.GetLength());
        const int utf8 = m_bytesCp == 65001;
        unsigned char* o = Room((utf8 ? 3 : 2) * n + nl + 4);
        if (!o || (!utf8 && !HaveMap())) return -1;
        for (size_t i = 0; i < nl; ++i) o[i] = static_cast<unsigned char>(lead[i]);
        o += nl;
        const size_t k = utf8 ? Utf8Run(o, s, n, kNameUnit, 1) : MappedRun(o, s, n, kNameUnit, 1, test);
        m_n = static_cast<size_t>(o - m_b);
        return static_cast<long>(k);
    }
    // An attribute, ` name="value"`, written in one pass where its name and
    // value stand as they are (as PutRun decides, the name without blanks),
    // into bytes of a code page that writes ASCII as it stands. Answers 2
    // when all of it was written; 1 when the value's unit at *stop must be
    // decided unit by unit (` name="` and the value's units before it are
    // written); 0 the same for the name's unit at *stop (the blank and the
    // name's units before it are written); -1 when nothing was written.
    template <class Test>
    int PutAttr(const Qz_WString& name, const Qz_WString& value, Test& test, size_t* stop)
    {
        if (!m_bytes || !m_asciiAsIs || m_failed || m_high) return -1;
        const wchar_t* ns = name.GetString();
        const wchar_t* vs = value.GetString();
        const size_t nn = static_cast<size_t>(name.GetLength()), nv = static_cast<size_t>(value.GetLength());
        const int utf8 = m_bytesCp == 65001;
        unsigned char* o = Room((utf8 ? 3 : 2) * (nn + nv) + 8);
        if (!o || (!utf8 && !HaveMap())) return -1;
        *o++ = ' ';
        size_t k = utf8 ? Utf8Run(o, ns, nn, kPlainUnit, 2) : MappedRun(o, ns, nn, kPlainUnit, 2, test);
        if (k < nn) {
            m_n = static_cast<size_t>(o - m_b);
            *stop = k;
            return 0;
        }
        *o++ = '=';
        *o++ = '"';
        k = utf8 ? Utf8Run(o, vs, nv, kPlainUnit, 1) : MappedRun(o, vs, nv, kPlainUnit, 1, test);
        if (k < nv) {
            m_n = static_cast<size_t>(o - m_b);
            *stop = k;
            return 1;
        }
        *o++ = '"';
        m_n = static_cast<size_t>(o - m_b);
        return 2;
    }
    void Put(const Qz_WString& s) { Put(s.GetString(), static_cast<size_t>(s.GetLength())); }
    // A character reference: hexadecimal, but decimal for a character of
    // the private-use plane whose hexadecimal references carry the
    // characters XML cannot (QZ_XML_ESCAPE_BASE).
    void PutRef(unsigned cp)
    {
        wchar_t buf[16];
        int escapeRange = cp >= QZ_XML_ESCAPE_BASE && cp <= QZ_XML_ESCAPE_BASE + 0xFFFF;
        int n = _snwprintf(buf, 16, escapeRange ? L"&#%u;" : L"&#x%X;", cp);
        if (n > 0) Put(buf, static_cast<size_t>(n));
    }
    // A unit XML cannot carry, as the reference our reader gives back.
    void PutEscape(wchar_t unit)
    {
        wchar_t buf[16];
        int n = _snwprintf(buf, 16, L"&#x%X;", QZ_XML_ESCAPE_BASE + static_cast<unsigned>(unit));
        if (n > 0) Put(buf, static_cast<size_t>(n));
    }

 private:
    int Grow(size_t need)
    {
        if (m_failed) return 0;
        size_t cap = m_cap ? m_cap : 4096;
        while (cap < m_n + need) cap *= 2;
        if (cap > 0x3FFFFFFF) {
            m_failed = 1;
            return 0;
        }
        wchar_t* p = static_cast<wchar_t*>(realloc(m_p, cap * sizeof(wchar_t)));
        if (!p) {
            m_failed = 1;
            return 0;
        }
        m_p = p;
        m_cap = cap;
        return 1;
    }
    enum { kShortPiece = 64 };
    // Whether n ASCII units can be written as bytes as they stand (in UTF-8,
    // or a code page that writes ASCII as it stands), with no surrogate
    // waiting and room for them in the buffer.
    int AsciiFits(size_t n) const { return m_asciiAsIs && !m_high && !m_failed && m_n + n <= m_cap; }
    // Whether the code page writes each of the 128 ASCII units as the one
    // byte of the same value.
    static int AsciiAsIs(UINT cp)
    {
        wchar_t units[128];
        char bytes[256];
        for (int c = 0; c < 128; ++c) units[c] = static_cast<wchar_t>(c);
        if (WideCharToMultiByte(cp, 0, units, 128, bytes, sizeof(bytes), nullptr, nullptr) != 128) return 0;
        for (int c = 0; c < 128; ++c)
            if (static_cast<unsigned char>(bytes[c]) != c) return 0;
        return 1;
    }
    // Room for need more bytes in the byte buffer.
    unsigned char* Room(size_t need)
    {
        if (m_failed) return nullptr;
        if (m_n + need > m_cap) {
            size_t cap = m_cap ? m_cap * 2 : 65536;
            while (cap < m_n + need) cap *= 2;
            if (cap > 0x7FFF0000 || !Take(cap)) {
                m_failed = 1;
                return nullptr;
            }
        }
        return m_b + m_n;
    }
    // The byte buffer with room for cap bytes; 0 when it cannot be had.
    int Take(size_t cap)
    {
        // Only what was written moves into the larger block, and the block
        // given back clears it.
        if (m_b) m_bytes->ReleaseBuffer(static_cast<int>(m_n));
        unsigned char* b = reinterpret_cast<unsigned char*>(m_bytes->GetRawBuffer(static_cast<int>(cap)));
        if (!b) return 0;
        m_b = b;
        // A large block comes with more room than asked: all of it is
        // used, so that the buffer is moved (copied into new memory) less
        // often.
        size_t room = static_cast<size_t>(QzBlockHeader(m_b)->capacity);
        if (room > cap && m_bytes->GetRawBuffer(static_cast<int>(room))) cap = room;
        m_cap = cap;
        return 1;
    }
    void PutBytes(const wchar_t* s, size_t n)
    {
        if (m_bytesCp == 65001) PutUtf8(s, n);
        else PutMapped(s, n);
    }
    // A code page of one or two bytes a character, each character converted
    // once (the conversion holds no state from one character to the next);
    // a surrogate is left to the conversion of the whole text.
    void PutMapped(const wchar_t* s, size_t n)
    {
        unsigned char* o = Room(2 * n);
        if (!o || !HaveMap()) return;
        for (size_t i = 0; i < n; ++i) {
            unsigned c = s[i];
            if (c >= 0xD800 && c <= 0xDFFF) {
                m_lone = 1;
                continue;
            }
            o = MappedUnit(o, c);
        }
        m_n = static_cast<size_t>(o - m_b);
    }
    // The table of the code page's bytes per unit, made at its first use;
    // 0 (and the writer failed) when there is no memory for it.
    int HaveMap()
    {
        if (!m_map && !(m_map = static_cast<UINT32*>(calloc(65536, sizeof(UINT32))))) m_failed = 1;
        return m_map != nullptr;
    }
    // The code page's one or two bytes of the unit c, from the table.
    __attribute__((always_inline)) unsigned char* MappedUnit(unsigned char* o, unsigned c)
    {
        UINT32 m = m_map[c];
        if (!m) m = m_map[c] = MapUnit(static_cast<wchar_t>(c));
        *o++ = static_cast<unsigned char>(m);
        if ((m >> 16 & 0xFF) == 2) *o++ = static_cast<unsigned char>(m >> 8);
        return o;
    }
    // Bytes of one character: the first in bits 0-7, the second in 8-15,
    // their count in 16-23, and bit 24 set (so that 0 means not known yet).
    UINT32 MapUnit(wchar_t c)
    {
        char b[8];
        int k = WideCharToMultiByte(m_bytesCp, 0, &c, 1, b, sizeof(b), nullptr, nullptr);
        if (k < 1 || k > 2) {
            m_lone = 1;  // not one or two bytes: the whole text's conversion decides
            k = 1;
            b[0] = '?';
        }
        UINT32 m = static_cast<unsigned char>(b[0]) | 1u << 24 | static_cast<UINT32>(k) << 16;
        if (k == 2) m |= static_cast<UINT32>(static_cast<unsigned char>(b[1])) << 8;
        return m;
    }
    // UTF-8 as the code page's encoder writes it; a high surrogate at the
    // end waits for its low one.
    void PutUtf8(const wchar_t* s, size_t n)
    {
        unsigned char* o = Room(3 * n + 4);
        if (!o) return;
        size_t i = 0;
        if (m_high) {
            unsigned c = n > 0 ? s[0] : 0;
            if (!IsLowUnit(c)) {
                m_lone = 1;
            } else {
                unsigned u = 0x10000 + ((m_high - 0xD800) << 10) + (c - 0xDC00);
                o = Utf8Pair(o, u);
                i = 1;
            }
            m_high = 0;
        }
        for (; i < n; ++i) {
            // Eight ASCII units at a time.
            if (i + 8 <= n) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))),
                                                      _mm_setzero_si128())) == 0xFFFF) {
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
                    o += 8;
                    i += 7;
                    continue;
                }
            }
            unsigned c = s[i];
            if (c >= 0xD800 && c <= 0xDBFF) {
                if (i + 1 == n) {
                    m_high = c;
                    break;
                }
                unsigned d = s[i + 1];
                if (!IsLowUnit(d)) {
                    m_lone = 1;
                    continue;
                }
                unsigned u = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
                o = Utf8Pair(o, u);
                ++i;
            } else if (IsLowUnit(c)) {
                m_lone = 1;
            } else {
                o = Utf8Unit(o, c);
            }
        }
        m_n = static_cast<size_t>(o - m_b);
    }
    // The runs of PutRun, into UTF-8 at o (room for three bytes a unit):
    // the units written, up to the first that does not stand as it is.
    __attribute__((always_inline)) static size_t Utf8Run(unsigned char*& o, const wchar_t* s, size_t n,
                                                         const unsigned char* plain, unsigned char least)
    {
        unsigned char* w = o;
        size_t k = AsciiRun(w, s, n, plain, least);
        if (k == n) {
            o = w + n;
            return n;
        }
        w += k;
        for (; k < n; ++k) {
            unsigned c = s[k];
            if (c < 0x80 ? plain[c] < least : c >= 0xD800) break;
            w = Utf8Unit(w, c);
        }
        o = w;
        return k;
    }
    // The same into the code page's bytes (room for two a unit; the map
    // made).
    template <class Test>
    __attribute__((always_inline)) size_t MappedRun(unsigned char*& o, const wchar_t* s, size_t n,
                                                    const unsigned char* plain, unsigned char least, Test& test)
    {
        const int unicode = test.Unicode();
        unsigned char* w = o;
        size_t k = m_asciiAsIs ? AsciiRun(w, s, n, plain, least) : 0;
        if (k == n) {
            o = w + n;
            return n;
        }
        w += k;
        for (; k < n; ++k) {
            unsigned c = s[k];
            if (c < 0x80) {
                if (plain[c] < least) break;
                if (m_asciiAsIs) {
                    *w++ = static_cast<unsigned char>(c);
                    continue;
                }
            } else if (!(c < 0xD800 && (unicode || test.Ok(static_cast<wchar_t>(c))))) {
                break;
            }
            w = MappedUnit(w, c);
        }
        o = w;
        return k;
    }
    static int IsLowUnit(unsigned c) { return c >= 0xDC00 && c <= 0xDFFF; }
    // The units among eight (or four) that lie in lo..hi (both below
    // 0x8000): all bits of a unit set. Units from 0x8000 on compare as
    // negative and lie in no such range.
    static __m128i InRange(__m128i v, short lo, short hi)
    {
        return _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16(static_cast<short>(lo - 1))),
                             _mm_cmplt_epi16(v, _mm_set1_epi16(static_cast<short>(hi + 1))));
    }
    // The units of v that are ASCII standing as they are, as plain (marks
    // at least least) says: names by the name table, texts by the plain one
    // (printable, but not & < > " ' = \, the blank where least is 1).
    static __m128i Standing(__m128i v, const unsigned char* plain, unsigned char least)
    {
        if (plain == kNameUnit) {
            // - . 0-9 : A-Z _ a-z
            __m128i ok = _mm_or_si128(InRange(v, 0x2D, 0x2E), InRange(v, 0x30, 0x3A));
            ok = _mm_or_si128(ok, InRange(v, 0x41, 0x5A));
            ok = _mm_or_si128(ok, InRange(v, 0x61, 0x7A));
            return _mm_or_si128(ok, _mm_cmpeq_epi16(v, _mm_set1_epi16(0x5F)));
        }
        const __m128i one = _mm_set1_epi16(1);
        // " & ' < = > \ (the pairs & ' and < = are one test each with the low bit set).
        __m128i markup = _mm_cmpeq_epi16(v, _mm_set1_epi16(0x22));
        markup = _mm_or_si128(markup, _mm_cmpeq_epi16(_mm_or_si128(v, one), _mm_set1_epi16(0x27)));
        markup = _mm_or_si128(markup, _mm_cmpeq_epi16(_mm_or_si128(v, one), _mm_set1_epi16(0x3D)));
        markup = _mm_or_si128(markup, _mm_cmpeq_epi16(v, _mm_set1_epi16(0x3E)));
        markup = _mm_or_si128(markup, _mm_cmpeq_epi16(v, _mm_set1_epi16(0x5C)));
        return _mm_andnot_si128(markup, InRange(v, least >= 2 ? 0x21 : 0x20, 0x7E));
    }
    // Writes the n units of s as bytes at o where all of them are ASCII
    // that stands as it is (as Standing decides), eight at a time, the last
    // eight (or the two fours of a shorter text) overlapping those before.
    // Answers the units written: n, or up to where the first eight that
    // hold another unit begin; 0 for a text of fewer than four units, or of
    // four to seven with another unit among them (the caller's loop writes
    // those).
    __attribute__((always_inline)) static size_t AsciiRun(unsigned char* o, const wchar_t* s, size_t n,
                                                          const unsigned char* plain, unsigned char least)
    {
        // Only the marks Standing knows: names (1) and texts (1 or 2).
        if (plain == kNameUnit ? least != 1 : plain != kPlainUnit || least < 1 || least > 2) return 0;
        if (n < 8) {
            if (n < 4) return 0;
            const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
            const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + n - 4));
            const __m128i v = _mm_unpacklo_epi64(a, b);
            if ((_mm_movemask_epi8(Standing(v, plain, least)) & 0xFFFF) != 0xFFFF) return 0;
            const __m128i bytes = _mm_packus_epi16(v, v);
            const int lo = _mm_cvtsi128_si32(bytes), hi = _mm_cvtsi128_si32(_mm_srli_si128(bytes, 4));
            memcpy(o, &lo, 4);
            memcpy(o + n - 4, &hi, 4);
            return n;
        }
        size_t k = 0;
        for (;;) {
            const size_t at = k + 8 <= n ? k : n - 8;
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
            if (_mm_movemask_epi8(Standing(v, plain, least)) != 0xFFFF) return k;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o + at), _mm_packus_epi16(v, v));
            if (at + 8 == n) return n;
            k = at + 8;
        }
    }
    // The one to three UTF-8 bytes of a unit that is no surrogate.
    __attribute__((always_inline)) static unsigned char* Utf8Unit(unsigned char* o, unsigned c)
    {
        if (c < 0x80) {
            *o++ = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            *o++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            *o++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
        return o;
    }
    // The four UTF-8 bytes of a character beyond the first 65,536.
    static unsigned char* Utf8Pair(unsigned char* o, unsigned u)
    {
        *o++ = static_cast<unsigned char>(0xF0 | (u >> 18));
        *o++ = static_cast<unsigned char>(0x80 | ((u >> 12) & 0x3F));
        *o++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
        *o++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        return o;
    }

    Qz_Buffer* m_bytes = nullptr;
    UINT m_bytesCp = 0;
    int m_asciiAsIs = 0;
    UINT32* m_map = nullptr;
    unsigned char* m_b = nullptr;
    unsigned m_high = 0;
    int m_lone = 0;
    wchar_t* m_p = nullptr;
    size_t m_n = 0, m_cap = 0;
    int m_failed = 0;
};

// Which characters a code page can hold: a character (or surrogate pair)
// that converts to bytes and back unchanged. Answers are cached per
// character.
class CharTest {
 public:
    explicit CharTest(UINT cp) : m_cp(cp), m_all(cp == 0 || cp == 65001 || cp == 1200 || cp == 1201) {}
    ~CharTest() { free(m_tab); }

    // Inline while the answer is cached: the writer asks for each
    // character of a text in a code page that is not Unicode.
    __attribute__((always_inline)) int Ok(wchar_t c)
    {
        if (m_all || c < 0x80) return 1;
        if (m_tab && m_tab[static_cast<unsigned short>(c)]) return m_tab[static_cast<unsigned short>(c)] == 1;
        return Learn(c);
    }
    int OkPair(const wchar_t* pair) { return m_all || RoundTrip(pair, 2); }
    int Unicode() const { return m_all; }

 private:
    int Learn(wchar_t c)
    {
        if (!m_tab) m_tab = static_cast<unsigned char*>(calloc(65536, 1));
        if (!m_tab) return RoundTrip(&c, 1);
        unsigned char& v = m_tab[static_cast<unsigned short>(c)];
        if (v == 0) v = RoundTrip(&c, 1) ? 1 : 2;
        return v == 1;
    }
    int RoundTrip(const wchar_t* s, int n) const
    {
        char bytes[16];
        int m = WideCharToMultiByte(m_cp, 0, s, n, bytes, sizeof(bytes), nullptr, nullptr);
        if (m <= 0) return 0;
        wchar_t back[8];
        int k = MultiByteToWideChar(m_cp, 0, bytes, m, back, 8);
        return k == n && wmemcmp(back, s, n) == 0;
    }

    UINT m_cp;
    int m_all;
    unsigned char* m_tab = nullptr;
};

// The length of a short literal (a reference): counted here, where the C
// library's count would cost a call for a few units.
inline size_t ShortLength(const wchar_t* s)
{
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

inline int IsWs(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// ASCII that a text, an attribute value and an attribute name all write as
// it stands: the printable characters other than the blank, & < > " ' = \.
inline int IsPlainAscii(wchar_t c)
{
    if (c <= 0x20 || c >= 0x7F) return 0;
    return c != L'&' && c != L'<' && c != L'>' && c != L'"' && c != L'\'' && c != L'=' && c != L'\\';
}
inline int IsHigh(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline int IsLow(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Writes nodes in the XML text form.
class XmlWriter {
 public:
    // encoding: the name to declare in top-level declarations, or null to
    // write them as stored.
    XmlWriter(WideOut& out, UINT cp, int indent, const wchar_t* encoding)
        : m_out(out), m_test(cp), m_indent(indent), m_encoding(encoding) {}

    void List(const Qz_DOMElemList& list, int depth, int noDecl);

    // The pieces of elements, as Element, Attrs and List write them, for a
    // writer that has no tree.
    void LinePiece(int depth) { Line(depth); }
    void NamePiece(const Qz_WString& name) { Name(name); }
    void AttrPiece(const Qz_WString& name, const Qz_WString& value) { Attr(name, value); }
    void TextPiece(const Qz_WString& text) { Text(text, kText); }
    void Literal(const wchar_t* s) { m_out.Put(s); }

 private:
    // What a text is written as: element text, an attribute value, or an
    // attribute name (which the reader decodes like a value).
    enum { kText, kValue, kAttrName };

    // line: the node goes on a line of its own (the line break and the
    // indentation are written first).
    void Node(const Qz_DOMElement& e, int depth, int top, int line = 0);
    void Element(const Qz_DOMElement& e, int depth, int line = 0);
    // The line break and indentation of depth, then "<" or "</" as end
    // says, then the tag; where the output takes bytes, in one pass.
    void TagStart(const Qz_WString& tag, int depth, int line, int end);
    void Declaration(const Qz_DOMElement& e, int top);
    void Attrs(const Qz_DOMElement& e, int declTop);
    // ` name="value"`: in one pass where the output takes bytes, unit by
    // unit from the first unit that must be escaped.
    void Attr(const Qz_WString& name, const Qz_WString& value);
    // from: the units before it are written already.
    void Name(const Qz_WString& name, int from = 0);
    // from: the units before it are written already.
    void Text(const Qz_WString& text, int mode, int from = 0);
    void CData(const Qz_WString& text);
    void Comment(const Qz_WString& text);
    // The tabs a line break and its indentation are written with in one
    // piece; deeper lines add the rest one by one.
    enum { kLineTabs = 16 };
    void Line(int depth)
    {
        if (!m_indent) return;
        static const wchar_t kLine[] = L"\r\n\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
        const int tabs = static_cast<int>(sizeof(kLine) / sizeof(kLine[0])) - 3;
        static_assert(sizeof(kLine) / sizeof(kLine[0]) - 3 == kLineTabs, "the line's literal holds kLineTabs tabs");
        m_out.Put(kLine, static_cast<size_t>(2 + (depth < tabs ? depth : tabs)));
        for (int i = tabs; i < depth; ++i) m_out.Put(L'\t');
    }

    WideOut& m_out;
    CharTest m_test;
    int m_indent;
    const wchar_t* m_encoding;
};

// A tag or instruction name, written as it stands: names hold no
// references. A character that cannot stand in a name (one that ends a name
// for the reader, a lone surrogate, one the code page cannot hold) becomes
// "_", so that what is written is still read as one name.
void XmlWriter::Name(const Qz_WString& name, int from)
{
    const wchar_t* s = name.GetString();
    const int n = name.GetLength();
    if (from >= n) return;
    // Most names stand as they are: written whole in one pass.
    const int plain =
        from + static_cast<int>(m_out.PutRun(s + from, static_cast<size_t>(n - from), kNameUnit, 1, m_test));
    for (int i = plain; i < n; ++i) {
        wchar_t c = s[i];
        if (IsHigh(c) && i + 1 < n && IsLow(s[i + 1])) {
            if (m_test.OkPair(s + i)) m_out.Put(s + i, 2);
            else m_out.Put(L'_');
            ++i;
        } else if (QzXmlEndsName(c) || IsHigh(c) || IsLow(c) || !m_test.Ok(c)) {
            m_out.Put(L'_');
        } else {
            m_out.Put(c);
        }
    }
}

// Texts, attribute values and attribute names. & < > are always escaped,
// and CR (which a conforming reader would turn into LF). The parser trims
// whitespace around texts, so a text's leading and trailing whitespace is
// written as references; in attribute values and names tab and LF always
// are. A name also escapes what would end it or split the attribute text:
// blanks, "=", quotes and backslashes; a value escapes the double quote and
// a backslash right before the closing quote (so that it cannot be read as
// an escaped quote). Characters XML cannot carry go as the references of
// QZ_XML_ESCAPE_BASE, characters the code page cannot hold as references.
void XmlWriter::Text(const Qz_WString& text, int mode, int from)
{
    const wchar_t* s = text.GetString();
    int n = text.GetLength();
    const int attr = mode != kText, name = mode == kAttrName;
    int lead = 0, trail = n;
    if (!attr) {
        while (lead < n && IsWs(s[lead])) ++lead;
        while (trail > lead && IsWs(s[trail - 1])) --trail;
    }
    int run = from;  // start of a run of characters written as they are
    const int unicode = m_test.Unicode();
    // Where a run written straight may end, and whether blanks stand in it:
    // a text's inner part, a value whole, a name whole without blanks.
    const int runEnd = attr ? n : trail, blanks = mode != kAttrName;
    for (int i = from; i < n; ++i) {
        if (i == run && i >= lead && i < runEnd) {
            i += static_cast<int>(m_out.PutRun(s + i, static_cast<size_t>(runEnd - i), kPlainUnit, blanks ? 1 : 2, m_test));
            run = i;
            if (i == n) break;
        }
        wchar_t c = s[i];
        // Most characters stand as they are in every mode: ASCII other than
        // blanks and markup, and below the surrogates in a Unicode code page.
        if (c < 0x80 ? IsPlainAscii(c) : unicode && c < 0xD800) continue;
        const wchar_t* rep = nullptr;
        unsigned ref = 0;
        int escape = 0;
        switch (c) {
        case L'&': rep = L"&amp;"; break;
        case L'<': rep = L"&lt;"; break;
        case L'>': rep = L"&gt;"; break;
        case L'"': if (attr) rep = L"&quot;"; break;
        case L'\'': if (name) rep = L"&#39;"; break;
        case L'=': if (name) rep = L"&#61;"; break;
        case L'\\': if (name || (attr && i == n - 1)) rep = L"&#92;"; break;
        case L' ': if (name || i < lead || i >= trail) rep = L"&#32;"; break;
        case L'\t': if (attr || i < lead || i >= trail) rep = L"&#9;"; break;
        case L'\r': rep = L"&#13;"; break;
        case L'\n': if (attr || i < lead || i >= trail) rep = L"&#10;"; break;
        case 0xFEFF: rep = L"&#xFEFF;"; break;  // at the start it would be read as a byte-order mark
        default:
            if (QzXmlCannotCarry(s, i, n)) {
                escape = 1;
            } else if (c >= 0x80) {
                if (IsHigh(c)) {  // with its low surrogate
                    if (!m_test.OkPair(s + i)) ref = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                    else ++i;
                } else if (!IsLow(c) && !m_test.Ok(c)) {
                    ref = c;
                }
            }
        }
        if (!rep && !ref && !escape) {
            // It stands as it is: written now, so that a run after it is
            // written straight again.
            m_out.Put(s + run, static_cast<size_t>(i + 1 - run));
            run = i + 1;
            continue;
        }
        if (i > run) m_out.Put(s + run, static_cast<size_t>(i - run));
        if (rep) m_out.Put(rep, ShortLength(rep));
        else if (escape) m_out.PutEscape(c);
        else m_out.PutRef(ref);
        if (ref > 0xFFFF) ++i;
        run = i + 1;
    }
    if (n > run) m_out.Put(s + run, static_cast<size_t>(n - run));
}

// A CDATA section; "]]>" inside is split across two sections. Its text is
// written as it stands, so a text that cannot stand there (a zero, a lone
// surrogate, or characters the code page cannot hold) is written as escaped
// text instead: references inside CDATA would stay literal, and references
// between sections would split the value into pieces.
void XmlWriter::CData(const Qz_WString& text)
{
    const wchar_t* s = text.GetString();
    int n = text.GetLength();
    for (int i = 0; i < n; ++i) {
        wchar_t c = s[i];
        if (c == 0) {
            Text(text, kText);
            return;
        }
        if (c < 0x80 || (m_test.Unicode() && !IsHigh(c) && !IsLow(c))) continue;
        int pair = IsHigh(c) && i + 1 < n && IsLow(s[i + 1]);
        if (pair ? !m_test.OkPair(s + i) : (IsHigh(c) || IsLow(c) || !m_test.Ok(c))) {
            Text(text, kText);
            return;
        }
        if (pair) ++i;
    }
    m_out.Put(L"<![CDATA[");
    int run = 0;
    for (int i = 0; i + 2 < n; ++i) {
        if (s[i] == L']' && s[i + 1] == L']' && s[i + 2] == L'>') {
            m_out.Put(s + run, static_cast<size_t>(i + 2 - run));
            m_out.Put(L"]]><![CDATA[");
            run = i + 2;
            ++i;
        }
    }
    m_out.Put(s + run, static_cast<size_t>(n - run));
    m_out.Put(L"]]>");
}

// A comment holds no references and no "--": a "--" is written "- -", a
// last "-" is followed by a blank, and a character XML cannot carry (or the
// code page cannot hold) becomes U+FFFD or "?".
void XmlWriter::Comment(const Qz_WString& text)
{
    const wchar_t* s = text.GetString();
    int n = text.GetLength();
    m_out.Put(L"<!--");
    for (int i = 0; i < n; ++i) {
        wchar_t c = s[i];
        if (IsHigh(c) && i + 1 < n && IsLow(s[i + 1])) {
            if (m_test.OkPair(s + i)) m_out.Put(s + i, 2);
            else m_out.Put(L'?');
            ++i;
            continue;
        }
        if (QzXmlCannotCarry(s, i, n)) c = m_test.Ok(0xFFFD) ? 0xFFFD : L'?';
        else if (!m_test.Ok(c)) c = L'?';
        m_out.Put(c);
        if (c == L'-' && (i + 1 == n || s[i + 1] == L'-')) m_out.Put(L' ');
    }
    m_out.Put(L"-->");
}

void XmlWriter::Attr(const Qz_WString& name, const Qz_WString& value)
{
    // Most attributes are written whole in one pass; where a unit must be
    // escaped, the rest goes unit by unit from there.
    size_t stop = 0;
    const int got = m_out.PutAttr(name, value, m_test, &stop);
    if (got == 2) return;
    if (got < 0) m_out.Put(L' ');
    if (got <= 0) {
        Text(name, kAttrName, static_cast<int>(stop));
        m_out.PutLiteral(L"=\"");
        stop = 0;
    }
    Text(value, kValue, static_cast<int>(stop));
    m_out.Put(L'"');
}

void XmlWriter::Attrs(const Qz_DOMElement& e, int declTop)
{
    const Qz_NamedStrList* attrs = e.GetAttrList();
    int n = 0;
    const void* const* items = attrs ? QzListItems::Of(*attrs, &n) : nullptr;
    int wroteEncoding = 0;
    for (int i = 0; i < n; ++i) {
        const Qz_NamedStr* a = static_cast<const Qz_NamedStr*>(items[i]);
        if (!a) continue;
        int isEncoding = declTop && qz_stricmp2W(a->name, L"encoding") == 0;
        if (declTop && !wroteEncoding && !isEncoding && qz_stricmp2W(a->name, L"version") != 0) {
            // The encoding follows the version, before any other attribute.
            m_out.PutLiteral(L" encoding=\"");
            m_out.Put(m_encoding);
            m_out.Put(L'"');
            wroteEncoding = 1;
        }
        if (isEncoding && wroteEncoding) continue;
        if (!declTop) {
            Attr(a->name, a->value);
            continue;
        }
        m_out.Put(L' ');
        Text(a->name, kAttrName);
        m_out.PutLiteral(L"=\"");
        if (isEncoding) {
            m_out.Put(m_encoding);
            wroteEncoding = 1;
        } else {
            Text(a->value, kValue);
        }
        m_out.Put(L'"');
    }
    if (declTop && !wroteEncoding) {
        m_out.PutLiteral(L" encoding=\"");
        m_out.Put(m_encoding);
        m_out.Put(L'"');
    }
}

void XmlWriter::Declaration(const Qz_DOMElement& e, int top)
{
    int declTop = top && m_encoding && e.GetTag() == L"xml";
    m_out.PutLiteral(L"<?");
    Name(e.GetTag());
    Attrs(e, declTop);
    m_out.PutLiteral(L"?>");
}

void XmlWriter::TagStart(const Qz_WString& tag, int depth, int line, int end)
{
    char lead[2 + kLineTabs + 2];
    size_t n = 0;
    if (line && m_indent) {
        if (depth <= kLineTabs) {
            lead[n++] = '\r';
            lead[n++] = '\n';
            for (int i = 0; i < depth; ++i) lead[n++] = '\t';
        } else {
            Line(depth);
        }
    }
    lead[n++] = '<';
    if (end) lead[n++] = '/';
    long k = m_out.PutLeadAndName(lead, n, tag, m_test);
    if (k < 0) {
        for (size_t i = 0; i < n; ++i) m_out.Put(static_cast<wchar_t>(lead[i]));
        k = 0;
    }
    Name(tag, static_cast<int>(k));
}

void XmlWriter::Element(const Qz_DOMElement& e, int depth, int line)
{
    const Qz_DOMElemList* kids = e.GetChildList();
    int nKids = 0;
    if (kids) QzListItems::Of(*kids, &nKids);
    int kind = e.GetType();
    TagStart(e.GetTag(), depth, line, 0);
    Attrs(e, 0);
    if (kind == QZ_NODE_EMPTY && nKids == 0 && e.GetValue().IsEmpty()) {
        m_out.PutLiteral(L"/>");
        return;
    }
    m_out.Put(L'>');
    if (kind == QZ_NODE_CDATAONLY) CData(e.GetValue());
    else if (!e.GetValue().IsEmpty()) Text(e.GetValue(), kText);
    if (nKids > 0) List(*kids, depth + 1, 0);
    TagStart(e.GetTag(), depth, nKids > 0, 1);
    m_out.Put(L'>');
}

void XmlWriter::Node(const Qz_DOMElement& e, int depth, int top, int line)
{
    const int kind = e.GetType();
    const int element = kind == QZ_NODE_PI ? e.GetChildCount() > 0 || !e.GetValue().IsEmpty()
                                           : kind != QZ_NODE_DOCTYPE && kind != QZ_NODE_COMMENT &&
                                                 kind != QZ_NODE_WHITESPACE && kind != QZ_NODE_TEXT &&
                                                 kind != QZ_NODE_CDATA;
    if (element) {
        Element(e, depth, line);  // an element named "xml" too
        return;
    }
    if (line) Line(depth);
    switch (kind) {
    case QZ_NODE_PI:
        Declaration(e, top);
        break;
    case QZ_NODE_DOCTYPE:
        m_out.Put(L"<!DOCTYPE");
        if (!e.GetValue().IsEmpty()) {
            m_out.Put(L' ');
            m_out.Put(e.GetValue());
        }
        m_out.Put(L'>');
        break;
    case QZ_NODE_COMMENT:
        Comment(e.GetValue());
        break;
    case QZ_NODE_WHITESPACE:
        if (!m_indent) m_out.Put(e.GetValue());
        break;
    case QZ_NODE_TEXT:
        Text(e.GetValue(), kText);
        break;
    case QZ_NODE_CDATA:
        CData(e.GetValue());
        break;
    }
}

void XmlWriter::List(const Qz_DOMElemList& list, int depth, int noDecl)
{
    int prevKind = -1, onlyText = 1, n = 0;
    const void* const* items = QzListItems::Of(list, &n);
    for (int i = 0; i < n; ++i) {
        const Qz_DOMElement* e = static_cast<const Qz_DOMElement*>(items[i]);
        if (!e) continue;
        int kind = e->GetType();
        if (noDecl && kind == QZ_NODE_PI && e->GetChildCount() == 0) continue;
        if (kind == QZ_NODE_WHITESPACE && m_indent) continue;
        // Two text pieces (or two CDATA pieces) in a row would be read back
        // as one: an empty comment keeps them apart.
        if ((kind == QZ_NODE_TEXT || kind == QZ_NODE_CDATA) && kind == prevKind) m_out.Put(L"<!---->");
        Node(*e, depth, depth == 0, depth > 0);
        if (depth == 0 && m_indent) m_out.Put(L"\r\n", 2);
        prevKind = kind;
        onlyText = onlyText && kind == QZ_NODE_TEXT;
    }
    // A document of text alone holds no markup, and the reader takes such a
    // text for no document: an empty comment makes it one.
    if (depth == 0 && onlyText && prevKind == QZ_NODE_TEXT) m_out.Put(L"<!---->");
}

}  // namespace

// --- bytes ----------------------------------------------------------------------

unsigned char* QzUtf16WithMark(const wchar_t* text, int n, int bigEndian, Qz_Buffer& out)
{
    unsigned char* p = reinterpret_cast<unsigned char*>(out.SetSize(2 + 2 * n));
    if (!p) return nullptr;
    const int be = bigEndian ? 1 : 0;
    p[0] = be ? 0xFE : 0xFF;
    p[1] = be ? 0xFF : 0xFE;
    for (int i = 0; i < n; ++i) {
        unsigned short u = static_cast<unsigned short>(text[i]);
        p[2 + 2 * i + be] = static_cast<unsigned char>(u & 0xFF);
        p[3 + 2 * i - be] = static_cast<unsigned char>(u >> 8);
    }
    return p;
}

namespace {

// UTF-16 to UTF-8 in two quick passes (count, then write into a buffer of
// that size). A text with a lone surrogate is left to the system's
// conversion (answer 0); -1 when the buffer cannot be had.
int Utf8Bytes(const wchar_t* text, int n, Qz_Buffer& out)
{
    size_t lone = 0;
    const size_t need = QzUtf8Encode(text, static_cast<size_t>(n), nullptr, &lone);
    if (lone) return 0;
    if (need > 0x7FFFFFF0) return -1;
    unsigned char* p = reinterpret_cast<unsigned char*>(out.GetRawBuffer(static_cast<int>(need)));
    if (!p) return -1;
    QzUtf8Encode(text, static_cast<size_t>(n), p, nullptr);
    out.ReleaseBuffer(static_cast<int>(need));
    return static_cast<int>(need);
}

// Text to bytes: 65001 UTF-8 without a byte-order mark, 1200 and 1201 UTF-16
// with one, others through the code page (every character can be held by now).
int ToBytes(const wchar_t* text, int n, UINT cp, Qz_Buffer& out)
{
    out.Empty();
    if (n <= 0) return 0;
    if (cp == 1200 || cp == 1201) {
        if (!QzUtf16WithMark(text, n, cp == 1201, out)) return 0;
        return out.GetLength();
    }
    if (cp == 65001) {
        int fast = Utf8Bytes(text, n, out);
        if (fast != 0) return fast > 0 ? fast : 0;
    }
    int need = WideCharToMultiByte(cp, 0, text, n, nullptr, 0, nullptr, nullptr);
    if (need <= 0) return 0;
    char* p = out.SetSize(need);
    if (!p) return 0;
    int got = WideCharToMultiByte(cp, 0, text, n, p, need, nullptr, nullptr);
    if (got <= 0) {
        out.Empty();
        return 0;
    }
    out.SetSize(got);
    return out.GetLength();
}

// The encoding named in the XML declaration that begins the bytes (after
// blanks); 0 when there is none. The declaration is read as the tree reads
// it (its end found as the reader finds a tag's end, its attributes by the
// attribute rules), so that the bytes are decoded by the encoding attribute
// the document gets. A declaration further on (inside an element, a comment
// or a CDATA section, or after other markup) does not decide how the whole
// document is read. The characters that matter here are ASCII, which every
// code page the reader takes (UTF-8 and the double-byte ones) keeps as
// single bytes, so the bytes are widened one to one.
int DeclaredEncoding(const char* bytes, int len, char* name, int size)
{
    const char* end = bytes + len;
    const char* decl = bytes;
    while (decl < end && (*decl == ' ' || *decl == '\t' || *decl == '\r' || *decl == '\n')) ++decl;
    if (end - decl < 6 || memcmp(decl, "<?xml", 5) != 0) return 0;
    char after = decl[5];
    if (after != ' ' && after != '\t' && after != '\r' && after != '\n' && after != '?') return 0;
    const int rest = static_cast<int>(end - decl);
    Qz_WString wide;
    int gt = -1;
    for (int take = rest < 256 ? rest : 256;; take = take * 4 < rest ? take * 4 : rest) {
        wchar_t* w = wide.GetBuffer(take);
        if (!w) return 0;
        for (int i = 0; i < take; ++i) w[i] = static_cast<unsigned char>(decl[i]);
        wide.ReleaseBuffer(take);
        gt = QzXmlTagEnd(wide.GetString(), 5, take);
        if (gt >= 0 || take == rest) break;
    }
    if (gt < 0) return 0;
    const wchar_t* w = wide.GetString();
    int from = IsWs(w[5]) ? 6 : 5;
    int to = gt > from && w[gt - 1] == L'?' ? gt - 1 : gt;
    Qz_DOMElement attrs(QZ_NODE_PI, L"xml");
    attrs.ParseAttrText(w + from, to - from);
    const Qz_NamedStr* enc = attrs.GetAttrItem(L"encoding");
    if (!enc || enc->value.IsEmpty() || enc->value.GetLength() >= size) return 0;
    for (int i = 0; i <= enc->value.GetLength(); ++i) name[i] = static_cast<char>(enc->value.GetString()[i]);
    return 1;
}

inline int IsCont(unsigned char c) { return (c & 0xC0) == 0x80; }

inline void Put(wchar_t* out, int& o, wchar_t c)
{
    out[o++] = c;
}
struct Counter {};
inline void Put(Counter*, int& o, wchar_t) { ++o; }

// Sixteen bytes at s that are all ASCII are put as units; answers 0 (and
// puts nothing) when one is not.
inline int AsciiRun(const unsigned char* s, wchar_t* out, int& o)
{
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    if (_mm_movemask_epi8(v)) return 0;
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + 8), _mm_unpackhi_epi8(v, zero));
    o += 16;
    return 1;
}
inline int AsciiRun(const unsigned char* s, Counter*, int& o)
{
    if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)))) return 0;
    o += 16;
    return 1;
}

// The decoder of QzUtf8ToWide, writing units or only counting them.
template <class Out>
int Utf8Decode(const unsigned char* s, int n, Out* out)
{
    int i = 0, o = 0;
    while (i < n) {
        // Runs of ASCII (most of a document's markup) sixteen bytes at a time.
        if (i + 16 <= n && AsciiRun(s + i, out, o)) {
            i += 16;
            continue;
        }
        unsigned c = s[i];
        if (c < 0x80) {
            Put(out, o, static_cast<wchar_t>(c));
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF && i + 1 < n && IsCont(s[i + 1])) {
            Put(out, o, static_cast<wchar_t>(((c & 0x1F) << 6) | (s[i + 1] & 0x3F)));
            i += 2;
            continue;
        }
        if (c >= 0xE0 && c <= 0xEF && i + 2 < n && IsCont(s[i + 1]) && IsCont(s[i + 2]) &&
            !(c == 0xE0 && s[i + 1] < 0xA0) && !(c == 0xED && s[i + 1] >= 0xA0)) {
            Put(out, o, static_cast<wchar_t>(((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F)));
            i += 3;
            continue;
        }
        if (c >= 0xF0 && c <= 0xF4 && i + 3 < n && IsCont(s[i + 1]) && IsCont(s[i + 2]) && IsCont(s[i + 3]) &&
            !(c == 0xF0 && s[i + 1] < 0x90) && !(c == 0xF4 && s[i + 1] >= 0x90)) {
            unsigned cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            cp -= 0x10000;
            Put(out, o, static_cast<wchar_t>(0xD800 + (cp >> 10)));
            Put(out, o, static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
            i += 4;
            continue;
        }
        Put(out, o, 0xFFFD);
        ++i;
    }
    return o;
}

}  // namespace

int QzUtf8ToWide(const unsigned char* s, int n, wchar_t* out)
{
    if (out) return Utf8Decode(s, n, out);
    Counter count;
    return Utf8Decode(s, n, &count);
}

int QzBytesToWide(UINT cp, const char* s, int n, wchar_t* out)
{
    if (n <= 0) return 0;
    if (cp == 65001) return QzUtf8ToWide(reinterpret_cast<const unsigned char*>(s), n, out);
    int got = MultiByteToWideChar(cp, 0, s, n, out, out ? n : 0);
    return got > 0 ? got : 0;
}

namespace {

// How the bytes of a document hold its characters: units of 1, 2 or 4 bytes.
enum Layout { kBytes8, kUtf16LE, kUtf16BE, kUtf32LE, kUtf32BE };

int UnitSize(Layout layout)
{
    return layout == kBytes8 ? 1 : layout == kUtf16LE || layout == kUtf16BE ? 2 : 4;
}

// Unit i of the bytes in that layout.
unsigned long UnitAt(const unsigned char* b, int i, Layout layout)
{
    switch (layout) {
    case kUtf16LE: return b[2 * i] | (b[2 * i + 1] << 8);
    case kUtf16BE: return (b[2 * i] << 8) | b[2 * i + 1];
    case kUtf32LE:
        return b[4 * i] | (b[4 * i + 1] << 8) | (b[4 * i + 2] << 16) | (static_cast<unsigned long>(b[4 * i + 3]) << 24);
    case kUtf32BE:
        return (static_cast<unsigned long>(b[4 * i]) << 24) | (b[4 * i + 1] << 16) | (b[4 * i + 2] << 8) | b[4 * i + 3];
    default: return b[i];
    }
}

// The layout and byte-order mark of the first bytes, as XML 1.0's appendix
// F tells them: the marks of UTF-8, UTF-16 and UTF-32, and without a mark
// the "<?" of a declaration in UTF-16 or UTF-32.
Layout DetectLayout(const unsigned char* b, int len, int* skip, UINT* cp)
{
    struct Mark {
        unsigned char bytes[4];
        int size;
        int skip;
        Layout layout;
        UINT cp;
    } static const kMarks[] = {
        {{0x00, 0x00, 0xFE, 0xFF}, 4, 4, kUtf32BE, 12001}, {{0xFF, 0xFE, 0x00, 0x00}, 4, 4, kUtf32LE, 12000},
        {{0xEF, 0xBB, 0xBF, 0}, 3, 3, kBytes8, 65001},    {{0xFF, 0xFE, 0, 0}, 2, 2, kUtf16LE, 1200},
        {{0xFE, 0xFF, 0, 0}, 2, 2, kUtf16BE, 1201},       {{0x00, 0x00, 0x00, 0x3C}, 4, 0, kUtf32BE, 12001},
        {{0x3C, 0x00, 0x00, 0x00}, 4, 0, kUtf32LE, 12000}, {{0x00, 0x3C, 0x00, 0x3F}, 4, 0, kUtf16BE, 1201},
        {{0x3C, 0x00, 0x3F, 0x00}, 4, 0, kUtf16LE, 1200},
    };
    for (const Mark& m : kMarks) {
        if (len >= m.size && memcmp(b, m.bytes, static_cast<size_t>(m.size)) == 0) {
            *skip = m.skip;
            *cp = m.cp;
            return m.layout;
        }
    }
    *skip = 0;
    *cp = 0;
    return kBytes8;
}

// UTF-16 or UTF-32 units to UTF-16 text; a lone surrogate, or a UTF-32 value
// that is no character, gives U+FFFD.
int UnitsToWide(const unsigned char* b, int units, Layout layout, wchar_t* out)
{
    int o = 0;
    for (int i = 0; i < units; ++i) {
        unsigned long u = UnitAt(b, i, layout);
        if (layout == kUtf32LE || layout == kUtf32BE) {
            if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) u = 0xFFFD;
            if (u >= 0x10000) {
                u -= 0x10000;
                out[o++] = static_cast<wchar_t>(0xD800 + (u >> 10));
                out[o++] = static_cast<wchar_t>(0xDC00 + (u & 0x3FF));
                continue;
            }
        } else if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < units) {
                unsigned long low = UnitAt(b, i + 1, layout);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    out[o++] = static_cast<wchar_t>(u);
                    out[o++] = static_cast<wchar_t>(low);
                    ++i;
                    continue;
                }
            }
            u = 0xFFFD;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        out[o++] = static_cast<wchar_t>(u);
    }
    return o;
}

// Whether UTF-16LE units are text to parse as they stand: on this
// little-endian machine they are the document's own UTF-16 when they are
// aligned and hold no zero and no surrogate (which UnitsToWide and
// ZeroBeforeEnd would look at); eight units are tested at a time.
int PlainUtf16(const unsigned char* b, int units)
{
    if (reinterpret_cast<uintptr_t>(b) & 1) return 0;
    const __m128i zero = _mm_setzero_si128(), mask = _mm_set1_epi16(static_cast<short>(0xF800)),
                  surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
    int i = 0;
    for (; i + 8 <= units; i += 8) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * i));
        const __m128i bad = _mm_or_si128(_mm_cmpeq_epi16(u, zero), _mm_cmpeq_epi16(_mm_and_si128(u, mask), surrogate));
        if (_mm_movemask_epi8(bad)) return 0;
    }
    for (; i < units; ++i) {
        const unsigned u = b[2 * i] | (b[2 * i + 1] << 8);
        if (u == 0 || (u & 0xF800) == 0xD800) return 0;
    }
    return 1;
}

// Bytes to UTF-16: in a UTF-16 or UTF-32 layout as such; else in code page
// cp (0 = the ANSI code page), where a code page of the UTF-8 family (1200
// and 1201 included: their text was found in 8-bit bytes) is read as UTF-8.
// Answers a malloc'd text and its length; null on failure.
wchar_t* BytesToText(const char* bytes, int n, UINT cp, Layout layout, int* len)
{
    *len = 0;
    wchar_t* out = static_cast<wchar_t*>(malloc((static_cast<size_t>(n) + 1) * sizeof(wchar_t)));
    if (!out) return nullptr;
    if (cp == 0 || cp == static_cast<UINT>(-1)) cp = QzGetLocaleCP();
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    int got = 0;
    if (layout != kBytes8) {
        got = UnitsToWide(b, n / UnitSize(layout), layout, out);
    } else if (qz_activecodepage(cp) == 65001) {
        got = QzUtf8ToWide(b, n, out);
    } else {
        if (!IsValidCodePage(cp)) cp = QzGetLocaleCP();
        got = MultiByteToWideChar(cp, 0, bytes, n, out, n);
        if (got <= 0 && cp != QzGetLocaleCP()) got = MultiByteToWideChar(QzGetLocaleCP(), 0, bytes, n, out, n);
    }
    if (got <= 0) {
        free(out);
        return nullptr;
    }
    out[got] = 0;
    *len = got;
    return out;
}

UINT UsableCodePage(UINT cp)
{
    if (cp == 0 || cp == static_cast<UINT>(-1)) return QzGetLocaleCP();
    if (cp == 1200 || cp == 1201 || cp == 65001) return cp;
    // A document read from UTF-32 is written as UTF-8.
    if (cp == 12000 || cp == 12001) return 65001;
    return IsValidCodePage(cp) ? cp : QzGetLocaleCP();
}

const wchar_t* CharsetOf(UINT cp)
{
    if (cp == 12000 || cp == 12001) return L"utf-32";
    return cp == 1200 || cp == 1201 ? L"utf-16" : qz_findcharset(cp);
}

// The first zero unit that more than zeros follow, or -1. Zeros at the very
// end (a terminator kept with the bytes) end the document as they always did.
int ZeroBeforeEnd(const unsigned char* b, int units, Layout layout)
{
    int zero = -1;
    for (int i = 0; i < units; ++i) {
        if (UnitAt(b, i, layout) != 0) {
            if (zero >= 0) return zero;
        } else if (zero < 0) {
            zero = i;
        }
    }
    return -1;
}

// Whether the bytes, in a code page of one- and two-byte characters, can be
// parsed as they stand: no second byte of a character is one that the
// reader takes for markup, a blank or the end of a name (only letters and
// bytes from 0x80 are), so every piece the reader cuts decodes as it does
// inside the whole text.
int MarkupStandsAlone(UINT cp, const unsigned char* b, int n)
{
    CPINFO info;
    if (!GetCPInfo(cp, &info) || info.MaxCharSize > 2) return 0;
    if (info.MaxCharSize == 1) return 1;
    unsigned char lead[256];
    int asciiLead = 0;
    for (int c = 0; c < 256; ++c) {
        lead[c] = IsDBCSLeadByteEx(cp, static_cast<BYTE>(c)) ? 1 : 0;
        if (lead[c] && c < 0x80) asciiLead = 1;
    }
    for (int i = 0; i < n; ++i) {
        // Where no lead byte is ASCII, sixteen ASCII bytes are passed at once.
        if (!asciiLead && i + 16 <= n && !_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)))) {
            i += 15;
            continue;
        }
        if (!lead[b[i]]) continue;
        if (i + 1 >= n) return 0;
        unsigned t = b[++i];
        if (t < 0x80 && !((t >= 'A' && t <= 'Z') || (t >= 'a' && t <= 'z'))) return 0;
    }
    return 1;
}

// ZeroBeforeEnd for 8-bit units.
int ZeroBeforeEnd8(const unsigned char* b, int n)
{
    const unsigned char* zero = reinterpret_cast<const unsigned char*>(QzFindByte(reinterpret_cast<const char*>(b), 0, n));
    if (!zero) return -1;
    for (const unsigned char* p = zero; p < b + n; ++p)
        if (*p) return static_cast<int>(zero - b);
    return -1;
}

// A UTF-16 text with its lone surrogates as U+FFFD (a malloc'd copy), or null
// when it has none.
wchar_t* WithoutLoneSurrogates(const wchar_t* text, int n)
{
    int i = 0;
    while (i < n && !(QzXmlCannotCarry(text, i, n) && (IsHigh(text[i]) || IsLow(text[i])))) ++i;
    if (i == n) return nullptr;
    wchar_t* copy = static_cast<wchar_t*>(malloc((static_cast<size_t>(n) + 1) * sizeof(wchar_t)));
    if (!copy) return nullptr;
    for (int k = 0; k < n; ++k)
        copy[k] = (IsHigh(text[k]) || IsLow(text[k])) && QzXmlCannotCarry(text, k, n) ? 0xFFFD : text[k];
    copy[n] = 0;
    return copy;
}

// Sets the encoding attribute of a declaration, after its version.
void SetDeclEncoding(Qz_DOMElement& decl, const wchar_t* name)
{
    Qz_NamedStr* enc = decl.GetAttrItem(L"encoding");
    if (enc) {
        enc->value.Set(name);
        return;
    }
    Qz_NamedStrList* attrs = decl.AllocAttrList();
    if (!attrs) return;
    int at = attrs->FindId(L"version") + 1;
    Qz_NamedStr pair(L"encoding", name);
    attrs->Qz_ObjList::Insert(at, &pair);
}

}  // namespace

// --- fragments --------------------------------------------------------------------

int Qz_DOMElemList::Save(Qz_WString& out, int indent, int noDecl, UINT cp) const
{
    WideOut text;
    XmlWriter writer(text, cp ? UsableCodePage(cp) : 0, indent, nullptr);
    writer.List(*this, 0, noDecl);
    if (text.Failed()) {
        out.Empty();
        return 0;
    }
    out.Set(text.Data(), text.Length());
    return out.GetLength();
}

int QzTableCodePage(UINT cp)
{
    // Code pages whose conversion keeps a state (UTF-7, the ISO-2022 and HZ
    // forms) take more than two bytes for some character.
    if (cp == 0 || cp == 65000 || cp == 65001 || cp == 1200 || cp == 1201 || cp == 12000 || cp == 12001) return 0;
    CPINFO info;
    return GetCPInfo(cp, &info) && info.MaxCharSize >= 1 && info.MaxCharSize <= 2;
}

// --- pieces ------------------------------------------------------------------------

namespace {

// Empties out for a writer that fills it again. A block that out alone holds
// keeps its room, so that writing into a buffer used before neither clears
// and frees its old block nor grows a new one step by step.
void EmptyForWriting(Qz_Buffer& out)
{
    if (out.GetRefCount() == 1) out.ReleaseBuffer(0);
    else out.Empty();
}

}  // namespace

struct QzXmlPieceWriter::Impl {
    Impl(Qz_Buffer& out, UINT used, int direct)
        : text(direct ? &out : nullptr, used), writer(text, used, 1, CharsetOf(used))
    {
    }
    WideOut text;
    XmlWriter writer;
};

QzXmlPieceWriter::QzXmlPieceWriter(Qz_Buffer& out, UINT cp, int direct)
    : m_out(out), m_cp(UsableCodePage(cp)), m_impl(nullptr)
{
    EmptyForWriting(m_out);
    m_impl = new (std::nothrow) Impl(out, m_cp, direct && (m_cp == 65001 || QzTableCodePage(m_cp)));
}

QzXmlPieceWriter::~QzXmlPieceWriter() { delete m_impl; }

void QzXmlPieceWriter::Declaration()
{
    if (!m_impl) return;
    m_impl->writer.Literal(L"<?xml version=\"1.0\" encoding=\"");
    m_impl->writer.Literal(CharsetOf(m_cp));
    m_impl->writer.Literal(L"\"?>\r\n");
}

void QzXmlPieceWriter::Open(int depth, const Qz_WString& tag)
{
    if (!m_impl) return;
    if (depth > 0) m_impl->writer.LinePiece(depth);
    m_impl->writer.Literal(L"<");
    m_impl->writer.NamePiece(tag);
}

void QzXmlPieceWriter::Attr(const Qz_WString& name, const Qz_WString& value)
{
    if (m_impl) m_impl->writer.AttrPiece(name, value);
}

void QzXmlPieceWriter::EndOpen()
{
    if (m_impl) m_impl->writer.Literal(L">");
}

void QzXmlPieceWriter::EndEmpty()
{
    if (m_impl) m_impl->writer.Literal(L"/>");
}

void QzXmlPieceWriter::Text(const Qz_WString& text)
{
    if (m_impl && !text.IsEmpty()) m_impl->writer.TextPiece(text);
}

void QzXmlPieceWriter::Close(int depth, const Qz_WString& tag, int hadChildren)
{
    if (!m_impl) return;
    if (hadChildren) m_impl->writer.LinePiece(depth);
    m_impl->writer.Literal(L"</");
    m_impl->writer.NamePiece(tag);
    m_impl->writer.Literal(depth == 0 ? L">\r\n" : L">");
}

int QzXmlPieceWriter::Finish()
{
    if (!m_impl) return -1;
    WideOut& text = m_impl->text;
    if (text.IsBytes()) {
        int n = text.EndBytes();
        return n > 0 ? n : n == 0 ? -1 : (text.Failed() ? -1 : -2);
    }
    if (text.Failed()) {
        m_out.Empty();
        return -1;
    }
    int n = ToBytes(text.Data(), text.Length(), m_cp, m_out);
    return n > 0 ? n : -1;
}

// --- document -----------------------------------------------------------------------

Qz_XmlDOM::Qz_XmlDOM(UINT cp) : m_root(nullptr), m_nCodePage(cp), m_nLoadedSize(0), m_strCharSet() {}

Qz_XmlDOM::Qz_XmlDOM(const Qz_XmlDOM& other)
    : m_root(other.m_root), m_nCodePage(other.m_nCodePage), m_nLoadedSize(other.m_nLoadedSize),
      m_strCharSet(other.m_strCharSet)
{
}

Qz_XmlDOM& Qz_XmlDOM::operator=(const Qz_XmlDOM& other)
{
    if (&other != this) {
        m_root.Assign(other.m_root);
        m_nCodePage = other.m_nCodePage;
        m_nLoadedSize = other.m_nLoadedSize;
        m_strCharSet = other.m_strCharSet;
    }
    return *this;
}

Qz_XmlDOM::~Qz_XmlDOM() {}

void Qz_XmlDOM::Clear()
{
    m_root.RemoveAll();
    m_nLoadedSize = 0;
}

namespace {

// The message of a failed parse: where it stopped and why. line and column
// give the place of the error; at holds the text from there on (at least 66
// units of it, when the text has them).
void DescribeError(int kind, int line, int col, const wchar_t* at, int atLen, Qz_WString& out)
{
    if (kind == kQzXmlErrNoRoot) {
        out = L"the text holds no element";
        return;
    }
    out.Format(L"line %d, column %d: ", line, col);
    if (kind == kQzXmlErrEndTag || kind == kQzXmlErrUnclosed) {
        int from = kind == kQzXmlErrEndTag ? 2 : 1;
        int end = from;
        while (end < atLen && end < 64 && !QzXmlEndsName(at[end]) && at[end] != L'>') ++end;
        if (kind == kQzXmlErrEndTag) out += L"the end tag </";
        else out += L"the element <";
        if (end > from) out.Append(at + from, end - from);
        out += kind == kQzXmlErrEndTag ? L"> matches no open element" : L"> is not closed";
        return;
    }
    switch (kind) {
    case kQzXmlErrDepth: out += L"elements are nested too deeply"; break;
    case kQzXmlErrCut: out += L"the text ends inside this markup"; break;
    case kQzXmlErrAttr: out += L"an attribute is not written as name=\"value\""; break;
    case kQzXmlErrReference: out += L"a \"&\" that starts no reference ended by \";\""; break;
    case kQzXmlErrOutside: out += L"text outside the elements"; break;
    case kQzXmlErrStrayLt: out += L"a \"<\" that starts no markup"; break;
    case kQzXmlErrEndTagRest: out += L"more than blanks after the name of an end tag"; break;
    case kQzXmlErrMemory: out += L"there is not enough memory to read the document from here"; break;
    default: out += L"the text is not well-formed"; break;
    }
}

}  // namespace

int Qz_XmlDOM::ParseText(const wchar_t* text, int len, int zeroFree)
{
    m_strError.Empty();
    Qz_XmlDOMCtxHandler ctx(&m_root, 0);
    int pos = -1, kind = kQzXmlErrNone;
    int r = QzXmlParseWhole(&ctx, text, len, m_nCodePage, pos, kind, zeroFree);
    if (r > 0) return 1;
    if (r < 0 && (kind == kQzXmlErrNoRoot || (pos >= 0 && pos < len))) {
        int line = 1, col = 1;
        for (int i = 0; i < pos; ++i) {
            if (text[i] == L'\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        DescribeError(kind, line, col, pos >= 0 ? text + pos : nullptr, pos >= 0 ? len - pos : 0, m_strError);
    } else {
        m_strError = L"no complete element or markup in the text";
    }
    return 0;
}

int Qz_XmlDOM::ParseBytes(const char* bytes, int len, UINT bytesCp)
{
    m_strError.Empty();
    Qz_XmlDOMCtxHandler ctx(&m_root, 0);
    int pos = -1, kind = kQzXmlErrNone;
    int r = QzXmlParseBytes(&ctx, bytesCp, bytes, len, m_nCodePage, pos, kind, 0);
    if (r > 0) return 1;
    if (r < 0 && (kind == kQzXmlErrNoRoot || (pos >= 0 && pos < len))) {
        // The place in UTF-16 units, as a text of the decoded bytes gives it.
        int line = 1, col = 1;
        Qz_WString at;
        if (pos >= 0) {
            const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
            int lineStart = 0;
            for (int i = 0; i < pos; ++i)
                if (b[i] == '\n') ++line, lineStart = i + 1;
            col = 1 + QzBytesToWide(bytesCp, bytes + lineStart, pos - lineStart, nullptr);
            int take = len - pos < 258 ? len - pos : 258;
            wchar_t* w = at.GetBuffer(take);
            if (w) at.ReleaseBuffer(QzBytesToWide(bytesCp, bytes + pos, take, w));
        }
        DescribeError(kind, line, col, at.GetString(), at.GetLength(), m_strError);
    } else {
        m_strError = L"no complete element or markup in the text";
    }
    return 0;
}

int Qz_XmlDOM::LoadXML(const Qz_Buffer& bytes) { return LoadXML(bytes.GetData(), bytes.GetLength()); }

int Qz_XmlDOM::LoadXML(const char* bytes, int len)
{
    m_strError.Empty();
    if (!bytes) len = 0;
    if (len < 0) len = static_cast<int>(strlen(bytes));
    if (len == 0) {
        m_strError = L"the document is empty";
        return 0;
    }
    m_nLoadedSize = len;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    int skip = 0;
    UINT found = 0;
    Layout layout = DetectLayout(b, len, &skip, &found);
    if (found) {
        // A byte-order mark, or the bytes of "<?" in UTF-16 or UTF-32.
        m_nCodePage = found;
        m_strCharSet.Set(CharsetOf(found));
    } else {
        if (IsBin(bytes, len)) return LoadBin(bytes, len);
        char name[80];
        if (DeclaredEncoding(bytes, len, name, sizeof(name))) {
            m_nCodePage = qz_findcodepageA(name);
            m_strCharSet.Set(name, static_cast<int>(strlen(name)), 1252);
        }
    }
    if (len - skip <= 0) {
        m_strError = L"the document holds only a byte-order mark";
        return 0;
    }
    const int unit = UnitSize(layout);
    int units = (len - skip) / unit;
    if (layout == kUtf16LE && units > 0 && PlainUtf16(b + skip, units))
        return ParseText(reinterpret_cast<const wchar_t*>(bytes + skip), units, 1);
    // A zero before the end is no end of the document: the rest would be lost.
    int zero = layout == kBytes8 ? ZeroBeforeEnd8(b + skip, units) : ZeroBeforeEnd(b + skip, units, layout);
    if (zero >= 0) {
        m_strError.Format(L"a zero byte at offset %d, before the end of the document", skip + zero * unit);
        return 0;
    }
    UINT used = m_nCodePage == 0 || m_nCodePage == static_cast<UINT>(-1) ? QzGetLocaleCP() : m_nCodePage;
    if (layout == kBytes8 && qz_activecodepage(used) == 65001) return ParseBytes(bytes + skip, len - skip, 65001);
    if (layout == kBytes8 && IsValidCodePage(used) && MarkupStandsAlone(used, b + skip, len - skip))
        return ParseBytes(bytes + skip, len - skip, used);
    int n = 0;
    wchar_t* text = BytesToText(bytes + skip, len - skip, m_nCodePage, layout, &n);
    int ok = text ? ParseText(text, n) : 0;
    if (!text) m_strError = L"the bytes cannot be read in the document's code page";
    free(text);
    return ok;
}

int QzXmlParseDocument(const char* bytes, int len, UINT& cp, Qz_XmlDOMCtxHandler* ctx, int blanks,
                       QzXmlByteContent* own)
{
    // The steps of Qz_XmlDOM::LoadXML up to the parse of the bytes.
    if (!bytes || len <= 0) return -3;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    int skip = 0;
    UINT found = 0;
    Layout layout = DetectLayout(b, len, &skip, &found);
    if (layout != kBytes8) return -3;
    if (found) {
        cp = found;
    } else {
        if (Qz_XmlDOM::IsBin(bytes, len)) return -3;
        char name[80];
        if (DeclaredEncoding(bytes, len, name, sizeof(name))) cp = qz_findcodepageA(name);
    }
    if (len - skip <= 0 || ZeroBeforeEnd8(b + skip, len - skip) >= 0) return 0;
    UINT used = cp == 0 || cp == static_cast<UINT>(-1) ? QzGetLocaleCP() : cp;
    UINT bytesCp = 0;
    if (qz_activecodepage(used) == 65001) bytesCp = 65001;
    else if (IsValidCodePage(used) && MarkupStandsAlone(used, b + skip, len - skip)) bytesCp = used;
    else return -3;
    int pos = -1, kind = kQzXmlErrNone;
    return QzXmlParseBytes(ctx, bytesCp, bytes + skip, len - skip, cp, pos, kind, blanks, own) > 0 ? 1 : 0;
}

int Qz_XmlDOM::LoadXML(const wchar_t* text, int len)
{
    m_strError.Empty();
    if (!text) len = 0;
    if (len < 0) len = static_cast<int>(wcslen(text));
    if (len > 0 && text[0] == 0xFEFF) ++text, --len;
    if (len <= 0) {
        m_strError = L"the document is empty";
        return 0;
    }
    m_nLoadedSize = len;
    const wchar_t* zero = QzFindUnit(text, 0, len);
    if (zero) {
        int at = static_cast<int>(zero - text);
        int k = at;
        while (k < len && text[k] == 0) ++k;
        if (k < len) {
            m_strError.Format(L"a zero character at position %d, before the end of the text", at);
            return 0;
        }
        len = at;
    }
    wchar_t* clean = WithoutLoneSurrogates(text, len);
    int ok = ParseText(clean ? clean : text, len);
    free(clean);
    return ok;
}

int Qz_XmlDOM::SaveXML(Qz_Buffer& out, int indent, UINT cp) const
{
    UINT used = UsableCodePage(cp ? cp : m_nCodePage);
    if (used == 65001 || QzTableCodePage(used)) {
        // Straight to bytes; a surrogate in a code page of one or two bytes a
        // character, or a lone one in UTF-8, leaves it to the conversion below.
        EmptyForWriting(out);
        WideOut bytes(&out, used);
        // A document saved after it was loaded is written again at about its
        // size: room for that at once spares the moves of a growing buffer.
        bytes.Reserve(static_cast<size_t>(m_nLoadedSize));
        XmlWriter direct(bytes, used, indent, CharsetOf(used));
        direct.List(m_root, 0, 0);
        int n = bytes.EndBytes();
        if (n >= 0) return n;
    }
    WideOut text;
    XmlWriter writer(text, used, indent, CharsetOf(used));
    writer.List(m_root, 0, 0);
    if (text.Failed()) {
        out.Empty();
        return 0;
    }
    return ToBytes(text.Data(), text.Length(), used, out);
}

int Qz_XmlDOM::SaveXML(Qz_WString& out, int indent) const
{
    WideOut text;
    XmlWriter writer(text, 0, indent, nullptr);
    writer.List(m_root, 0, 0);
    if (text.Failed()) {
        out.Empty();
        return 0;
    }
    out.Set(text.Data(), text.Length());
    return out.GetLength();
}

void Qz_XmlDOM::SetCharSet(UINT cp, const wchar_t* name, int addDecl)
{
    m_nCodePage = cp;
    m_strCharSet.Set(name ? name : CharsetOf(cp));
    if (addDecl) {
        int found = 0;
        for (int i = 0, n = m_root.Count(); i < n && !found; ++i) {
            const Qz_DOMElement* e = m_root.GetItem(i);
            found = e && e->GetType() == QZ_NODE_PI && e->GetTag() == L"xml" && e->GetChildCount() == 0;
        }
        if (!found) AddDeclaration(L"1.0", m_strCharSet);
    }
    for (int i = 0, n = m_root.Count(); i < n; ++i) {
        Qz_DOMElement* e = m_root.GetItem(i);
        if (e && e->GetType() == QZ_NODE_PI && e->GetTag() == L"xml" && e->GetChildCount() == 0)
            SetDeclEncoding(*e, m_strCharSet);
    }
}

Qz_DOMElement* Qz_XmlDOM::AddDeclaration(const wchar_t* version, const wchar_t* encoding)
{
    Qz_DOMElement* first = m_root.GetItem(0);
    if (!(first && first->GetType() == QZ_NODE_PI && first->GetTag() == L"xml" && first->GetChildCount() == 0)) {
        Qz_DOMElement decl(QZ_NODE_PI, L"xml");
        if (m_root.Insert(0, decl) != 0) return nullptr;
        first = m_root.GetItem(0);
        if (!first) return nullptr;
    }
    first->AddAttrStr(L"version", version && *version ? version : L"1.0");
    if (encoding && *encoding) SetDeclEncoding(*first, encoding);
    return first;
}
