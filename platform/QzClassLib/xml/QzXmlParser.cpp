// The XML event parser (tolerant for its callers, strict for the document
// loaders) and the context that builds an element tree
// from its events.
#include "QzClassInternal.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <stdio.h>

namespace {

// Deeper nesting is refused, so that the recursive tree operations (copy,
// write, destroy) stay well inside the thread's stack.
const int kMaxDepth = 2000;

// The scanner reads UTF-16 text, or the bytes of a UTF-8 document: every
// character that marks up XML is ASCII, and no byte of a multi-byte UTF-8
// sequence is, so both are scanned alike and only the pieces are decoded.
inline unsigned Unit(wchar_t c) { return c; }
inline unsigned Unit(char c) { return static_cast<unsigned char>(c); }

inline const wchar_t* MemChr(const wchar_t* s, wchar_t c, int n)
{
    return QzFindUnit(s, c, n);
}
inline const char* MemChr(const char* s, char c, int n)
{
    return QzFindByte(s, c, n);
}

template <class C>
inline int IsWs(C c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline unsigned AsciiUpper(unsigned c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// lit is ASCII.
template <class C>
int StartsNoCase(const C* s, int pos, int end, const char* lit)
{
    for (int i = 0; lit[i]; ++i)
        if (pos + i >= end || AsciiUpper(Unit(s[pos + i])) != AsciiUpper(static_cast<unsigned char>(lit[i]))) return 0;
    return 1;
}

template <class C>
int Starts(const C* s, int pos, int end, const char* lit)
{
    for (int i = 0; lit[i]; ++i)
        if (pos + i >= end || Unit(s[pos + i]) != static_cast<unsigned char>(lit[i])) return 0;
    return 1;
}

// Position of lit at or after pos, or -1.
template <class C>
int FindLit(const C* s, int pos, int end, const char* lit)
{
    int n = static_cast<int>(strlen(lit));
    for (int i = pos; i + n <= end; ++i) {
        const C* p = MemChr(s + i, static_cast<C>(lit[0]), end - i - n + 1);
        if (!p) return -1;
        i = static_cast<int>(p - s);
        if (Starts(s, i, end, lit)) return i;
    }
    return -1;
}

template <class C>
int FindChar(const C* s, int pos, int end, unsigned c)
{
    if (pos >= end) return -1;
    const C* p = MemChr(s + pos, static_cast<C>(c), end - pos);
    return p ? static_cast<int>(p - s) : -1;
}

// The first of the units a, b and c at or after pos, or -1: a block of
// units compared at a time.
inline int FindOneOf(const char* s, int pos, int end, unsigned a, unsigned b, unsigned c)
{
    return QzFindOneOfBytes(s, pos, end, a, b, c);
}
inline int FindOneOf(const wchar_t* s, int pos, int end, unsigned a, unsigned b, unsigned c)
{
    const __m128i ka = _mm_set1_epi16(static_cast<short>(a)), kb = _mm_set1_epi16(static_cast<short>(b)),
                  kc = _mm_set1_epi16(static_cast<short>(c));
    int i = pos;
    for (; i + 8 <= end; i += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, ka), _mm_cmpeq_epi16(v, kb)), _mm_cmpeq_epi16(v, kc));
        int bits = _mm_movemask_epi8(hit);
        if (bits) return i + __builtin_ctz(static_cast<unsigned>(bits)) / 2;
    }
    for (; i < end; ++i) {
        unsigned u = s[i];
        if (u == a || u == b || u == c) return i;
    }
    return -1;
}

// The end of a name starting at pos (a leading "?" or "!" belongs to it); pos
// itself when there is no name.
template <class C>
int ScanName(const C* s, int pos, int end)
{
    if (pos >= end || (s[pos] >= '0' && s[pos] <= '9')) return pos;
    int q = pos;
    if (s[q] == '?' || s[q] == '!') ++q;
    while (q < end && !QzXmlEndsName(static_cast<wchar_t>(Unit(s[q])))) ++q;
    return q;
}

// The ">" that ends a tag whose name ends at pos. Comments inside the tag are
// skipped, and so are quoted attribute values (a quote right after "="), so a
// ">" inside a value does not end the tag. -1 when there is none.
template <class C>
int FindTagEnd(const C* s, int pos, int end)
{
    C prev = 0;
    for (int k = pos; k < end; ++k) {
        C c = s[k];
        if (c == '>') return k;
        if (c == '<' && Starts(s, k, end, "<!--")) {
            int e = FindLit(s, k + 4, end, "-->");
            if (e < 0) return -1;
            k = e + 2;
            prev = 0;
            continue;
        }
        if ((c == '"' || c == '\'') && prev == '=') {
            int q = FindChar(s, k + 1, end, Unit(c));
            if (q >= 0) {
                k = q;
                prev = c;
                continue;
            }
        }
        if (!IsWs(c)) prev = c;
    }
    return -1;
}

// The ">" that ends a document type declaration whose text starts at pos, or
// -1. Quoted literals are skipped as wholes, and so are the comments and
// instructions of an internal subset ("[" to "]"), so that a "]" or ">"
// inside them ends nothing. A literal that is never closed leaves the
// declaration without an end, as a comment without its end does: where it
// ends must not depend on what follows it.
template <class C>
int DoctypeEnd(const C* s, int pos, int end)
{
    int subset = 0;
    for (int k = pos; k < end; ++k) {
        C c = s[k];
        if (c == '"' || c == '\'') {
            int q = FindChar(s, k + 1, end, Unit(c));
            if (q < 0) return -1;
            k = q;
        } else if (subset && c == '<' && Starts(s, k, end, "<!--")) {
            int e = FindLit(s, k + 4, end, "-->");
            if (e < 0) return -1;
            k = e + 2;
        } else if (subset && c == '<' && Starts(s, k, end, "<?")) {
            int e = FindLit(s, k + 2, end, "?>");
            if (e < 0) return -1;
            k = e + 1;
        } else if (c == '[') {
            subset = 1;
        } else if (c == ']') {
            subset = 0;
        } else if (c == '>' && !subset) {
            return k;
        }
    }
    return -1;
}

// The position after the reference ("&name;", "&#digits;" or "&#xhex;")
// whose "&" is at amp, or -1 when no such reference starts there.
template <class C>
int ReferenceEnd(const C* s, int amp, int end)
{
    int k = amp + 1;
    if (k < end && s[k] == '#') {
        int hex = ++k < end && s[k] == 'x';
        int first = k += hex;
        for (; k < end; ++k) {
            unsigned c = Unit(s[k]);
            int digit = (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
            if (!digit) break;
        }
        if (k == first) return -1;
    } else {
        if (k >= end || s[k] == '?' || s[k] == '!') return -1;
        int q = ScanName(s, k, end);
        if (q == k) return -1;
        k = q;
    }
    return k < end && s[k] == ';' ? k + 1 : -1;
}

// The end of a start tag whose name ends at pos, read strictly: blanks, then
// attributes written name="value" or name='value' (each after a blank; "<"
// nowhere in a value, every "&" of a value a whole reference), then ">" or
// "/>". gt
// becomes the position of the ">". Answers kQzXmlErrNone, or why the tag is
// refused with at set to the offending unit.
template <class C>
int StrictTagEnd(const C* s, int pos, int end, int& gt, int& at)
{
    for (int p = pos;;) {
        int k = p;
        while (k < end && IsWs(s[k])) ++k;
        if (k >= end) return kQzXmlErrCut;
        C c = s[k];
        if (c == '>') {
            gt = k;
            return kQzXmlErrNone;
        }
        at = k;
        if (c == '/' && (k + 1 >= end || s[k + 1] == '>')) {
            if (k + 1 >= end) return kQzXmlErrCut;
            gt = k + 1;
            return kQzXmlErrNone;
        }
        if (k == p) return kQzXmlErrAttr;
        // A name is any run of units up to a blank or "=", as the document's
        // writer writes the names it holds.
        int q = k;
        while (q < end && !IsWs(s[q]) && s[q] != '=' && s[q] != '>' && s[q] != '<' && s[q] != '"' && s[q] != '\'')
            ++q;
        if (q == k) return kQzXmlErrAttr;
        while (q < end && IsWs(s[q])) ++q;
        if (q < end && s[q] == '=') ++q;
        else return q >= end ? kQzXmlErrCut : kQzXmlErrAttr;
        while (q < end && IsWs(s[q])) ++q;
        if (q >= end) return kQzXmlErrCut;
        C quote = s[q];
        if (quote != '"' && quote != '\'') return kQzXmlErrAttr;
        // The value: its closing quote, then no "<" and only whole
        // references before it, all found in one pass (a block of units at
        // a time). A reference ends before the quote: neither a name nor
        // digits run through one.
        int close = -1, badAmp = -1;
        for (int v = q + 1;;) {
            int hit = FindOneOf(s, v, end, Unit(quote), '<', '&');
            if (hit < 0) return kQzXmlErrCut;
            if (s[hit] == quote) {
                close = hit;
                break;
            }
            if (s[hit] == '<') {
                if (FindChar(s, hit + 1, end, Unit(quote)) < 0) return kQzXmlErrCut;
                at = hit;
                return kQzXmlErrAttr;
            }
            int after = badAmp < 0 ? ReferenceEnd(s, hit, end) : -1;
            if (after < 0 && badAmp < 0) badAmp = hit;
            v = after < 0 ? hit + 1 : after;
        }
        if (badAmp >= 0) {
            at = badAmp;
            return kQzXmlErrReference;
        }
        q = close;
        p = q + 1;
    }
}

int SameName(const wchar_t* open, int openLen, const wchar_t* name, int nameLen)
{
    if (nameLen > openLen) return 0;
    if (wmemcmp(open, name, nameLen) == 0) return 1;
    return qz_strnicmpW(Qz_WString(open, nameLen), Qz_WString(name, nameLen), nameLen) == 0;
}

// Bytes of code page cp (65001, or one whose characters take one or two
// bytes) to a string.
void BytesToString(UINT cp, const char* s, int n, Qz_WString& out)
{
    wchar_t* w = out.GetBuffer(n);
    if (!w) {
        out.Empty();
        return;
    }
    out.ReleaseBuffer(QzBytesToWide(cp, s, n, w));
}

// Names in bytes match as their UTF-16 texts do.
int SameName(UINT cp, const char* open, int openLen, const char* name, int nameLen)
{
    if (openLen == nameLen && memcmp(open, name, static_cast<size_t>(nameLen)) == 0) return 1;
    Qz_WString a, b;
    BytesToString(cp, open, openLen, a);
    BytesToString(cp, name, nameLen, b);
    return SameName(a.GetString(), a.GetLength(), b.GetString(), b.GetLength());
}

template <class C>
struct OpenTag {
    const C* name;
    int len;
};

// The stack of open tags: pointers into the parsed text.
template <class C>
class TagStack {
 public:
    ~TagStack() { free(m_items); }
    int Count() const { return m_count; }
    const OpenTag<C>& Top() const { return m_items[m_count - 1]; }
    int Push(const C* name, int len)
    {
        if (m_count == m_cap) {
            int cap = m_cap ? m_cap * 2 : 32;
            OpenTag<C>* p = static_cast<OpenTag<C>*>(realloc(m_items, sizeof(OpenTag<C>) * cap));
            if (!p) return 0;
            m_items = p;
            m_cap = cap;
        }
        m_items[m_count].name = name;
        m_items[m_count].len = len;
        ++m_count;
        return 1;
    }
    void Pop()
    {
        if (m_count > 0) --m_count;
    }

 private:
    OpenTag<C>* m_items = nullptr;
    int m_count = 0;
    int m_cap = 0;
};

}  // namespace

int QzXmlTagEnd(const wchar_t* s, int pos, int end) { return FindTagEnd(s, pos, end); }
int QzXmlDoctypeEnd(const wchar_t* s, int pos, int end) { return DoctypeEnd(s, pos, end); }

// --- default context ------------------------------------------------------------

int Qz_SAXCtxHandler::StartDocument(UINT) { return 0; }
int Qz_SAXCtxHandler::ProcessingInstruction(const wchar_t*, int, const wchar_t*, int) { return 0; }
int Qz_SAXCtxHandler::Declaration(const wchar_t*, int, const wchar_t*, int) { return 0; }
int Qz_SAXCtxHandler::EmptyElement(const wchar_t*, int, const wchar_t*, int) { return 0; }
int Qz_SAXCtxHandler::StartElement(const wchar_t*, int, const wchar_t*, int) { return 0; }
int Qz_SAXCtxHandler::EndElement(const wchar_t*, int, int&) { return 0; }
int Qz_SAXCtxHandler::Whitespace(const wchar_t*, int) { return 0; }
int Qz_SAXCtxHandler::Characters(const wchar_t*, int) { return 0; }
int Qz_SAXCtxHandler::CData(const wchar_t*, int) { return 0; }
int Qz_SAXCtxHandler::Comment(const wchar_t*, int) { return 0; }

// --- parser ---------------------------------------------------------------------

namespace {

inline int NameMatch(Qz_SAXCtxHandler*, const wchar_t* open, int openLen, const wchar_t* name, int nameLen)
{
    return SameName(open, openLen, name, nameLen);
}
template <class Sink>
int NameMatch(Sink* sink, const char* open, int openLen, const char* name, int nameLen)
{
    return sink->SameName(open, openLen, name, nameLen);
}

// The content of the element just started read by the sink's own reader:
// the position after its end tag, or -1 (UTF-16 text has none).
inline int OwnContent(Qz_SAXCtxHandler*, const wchar_t*, int, int, const OpenTag<wchar_t>&) { return -1; }
template <class Sink>
int OwnContent(Sink* sink, const char* s, int from, int end, const OpenTag<char>& tag)
{
    return sink->OwnContent(s, from, end, tag.name, tag.len);
}

// Sink takes the events: the context itself for UTF-16 text, or a
// translator that decodes the pieces of UTF-8 bytes.
template <class C, class Sink>
class Scanner {
 public:
    // A strict scanner refuses a text that is not one whole, well-formed
    // document; the tolerant one reads what it can.
    Scanner(Sink* ctx, const C* s, int end, int strict = 0) : m_ctx(ctx), m_s(s), m_end(end), m_strict(strict) {}

    int Run(int& errorPos);
    int ErrorKind() const { return m_kind; }

 private:
    int Fail(int pos, int kind, int& errorPos)
    {
        errorPos = pos;
        m_kind = kind;
        return -1;
    }
    // Strict: the text [from, to) between markup. Outside the elements only
    // blanks; inside, every "&" starts a whole reference.
    int CheckText(int from, int to, int& errorPos)
    {
        if (from >= to) return 1;
        if (m_tags.Count() == 0) {
            for (int i = from; i < to; ++i)
                if (!IsWs(m_s[i])) return Fail(i, kQzXmlErrOutside, errorPos), 0;
            return 1;
        }
        for (int i = from;;) {
            int amp = FindChar(m_s, i, to, '&');
            if (amp < 0) return 1;
            i = ReferenceEnd(m_s, amp, to);
            if (i < 0) return Fail(amp, kQzXmlErrReference, errorPos), 0;
        }
    }
    // Strict: the end of the text, reached after textStart; lt >= 0 is a
    // "<" as its last unit.
    int Finish(int textStart, int lt, int last, int& errorPos)
    {
        if (!CheckText(textStart, lt < 0 ? m_end : lt, errorPos)) return -1;
        if (lt >= 0) return Fail(lt, kQzXmlErrCut, errorPos);
        if (m_tags.Count() > 0) return Fail(static_cast<int>(m_tags.Top().name - m_s) - 1, kQzXmlErrUnclosed, errorPos);
        if (m_roots == 0) return Fail(-1, kQzXmlErrNoRoot, errorPos);
        Text(textStart, m_end);
        return last;
    }

    // Reports the text [from, to): leading whitespace, the middle, trailing
    // whitespace.
    void Text(int from, int to)
    {
        int i = from;
        while (i < to && IsWs(m_s[i])) ++i;
        if (i > from) m_ctx->Whitespace(m_s + from, i - from);
        if (i >= to) return;
        int j = to;
        while (j > i && IsWs(m_s[j - 1])) --j;
        m_ctx->Characters(m_s + i, j - i);
        if (j < to) m_ctx->Whitespace(m_s + j, to - j);
    }
    // The content of an element in raw mode: everything up to its end tag.
    // Answers the position after that end tag, or -1 when it has none.
    int Raw(int from, const OpenTag<C>& tag, int mode, int& stop);

    Sink* m_ctx;
    const C* m_s;
    int m_end;
    int m_strict;
    int m_kind = kQzXmlErrNone;
    int m_roots = 0;
    TagStack<C> m_tags;
};

template <class C, class Sink>
int Scanner<C, Sink>::Raw(int from, const OpenTag<C>& tag, int mode, int& stop)
{
    for (int k = from;;) {
        int lt = FindLit(m_s, k, m_end, "</");
        if (lt < 0) return -1;
        int q = ScanName(m_s, lt + 2, m_end);
        if (q - (lt + 2) == tag.len && NameMatch(m_ctx, tag.name, tag.len, m_s + lt + 2, tag.len)) {
            int gt = FindChar(m_s, q, m_end, '>');
            if (gt < 0) return -1;
            if (mode == 1 && lt > from) m_ctx->Characters(m_s + from, lt - from);
            m_ctx->EndElement(m_s + lt + 2, tag.len, stop);
            return gt + 1;
        }
        k = lt + 2;
    }
}

template <class C, class Sink>
int Scanner<C, Sink>::Run(int& errorPos)
{
    const C* s = m_s;
    const int end = m_end;
    const int strict = m_strict;
    int pos = 0, textStart = 0, last = 0;
    for (;;) {
        int lt = FindChar(s, pos, end, '<');
        if (lt < 0 || lt + 1 >= end) {
            if (strict) return Finish(textStart, lt, last, errorPos);
            Text(textStart, end);
            return last;
        }
        // Strict, every "<" starts markup, so the text before it is whole.
        if (strict && !CheckText(textStart, lt, errorPos)) return -1;
        wchar_t c = s[lt + 1];
        if (c == '/') {
            int from = lt + 2, q = ScanName(s, from, end);
            if (q == from || s[from] == '?' || s[from] == '!') {  // not an end tag: "<" is text
                if (strict) return Fail(lt, kQzXmlErrStrayLt, errorPos);
                pos = lt + 1;
                continue;
            }
            int len = q - from;
            if (strict && q >= end) return Fail(lt, kQzXmlErrCut, errorPos);
            if (m_tags.Count() == 0 || !NameMatch(m_ctx, m_tags.Top().name, m_tags.Top().len, s + from, len) ||
                (strict && len != m_tags.Top().len))
                return Fail(lt, kQzXmlErrEndTag, errorPos);
            int gt = FindChar(s, q, end, '>');
            if (strict) {
                if (gt < 0) return Fail(lt, kQzXmlErrCut, errorPos);
                for (int k = q; k < gt; ++k)
                    if (!IsWs(s[k])) return Fail(lt, kQzXmlErrEndTagRest, errorPos);
            }
            Text(textStart, lt);
            if (gt < 0) return last;
            int stop = 0;
            m_ctx->EndElement(s + from, len, stop);
            m_tags.Pop();
            pos = textStart = last = gt + 1;
            if (stop) return last;
            continue;
        }
        if (c == '!' && Starts(s, lt, end, "<!--")) {
            int e = FindLit(s, lt + 4, end, "-->");
            if (strict && e < 0) return Fail(lt, kQzXmlErrCut, errorPos);
            Text(textStart, lt);
            if (e < 0) return last;
            m_ctx->Comment(s + lt + 4, e - (lt + 4));
            pos = textStart = last = e + 3;
            continue;
        }
        if (c == '!' && StartsNoCase(s, lt, end, "<![CDATA[")) {
            int e = FindLit(s, lt + 9, end, "]]>");
            if (strict && m_tags.Count() == 0) return Fail(lt, kQzXmlErrOutside, errorPos);
            if (strict && e < 0) return Fail(lt, kQzXmlErrCut, errorPos);
            Text(textStart, lt);
            if (e < 0) return last;
            m_ctx->CData(s + lt + 9, e - (lt + 9));
            pos = textStart = last = e + 3;
            continue;
        }
        int from = lt + 1, q = ScanName(s, from, end);
        if (q == from || (q == from + 1 && (c == '?' || c == '!'))) {  // no name: "<" is text
            if (strict) return Fail(lt, kQzXmlErrStrayLt, errorPos);
            pos = lt + 1;
            continue;
        }
        if (c == '!') {
            int gt;
            if (q - from == 8 && StartsNoCase(s, from, end, "!DOCTYPE")) {
                // The character after the name parts it from the text, which
                // runs to the end of the declaration.
                int t = q < end && s[q] != '>' ? q + 1 : q;
                gt = q < end && s[q] == '>' ? q : DoctypeEnd(s, t, end);
                if (strict && gt < 0) return Fail(lt, kQzXmlErrCut, errorPos);
                Text(textStart, lt);
                if (gt < 0) return last;
                m_ctx->Declaration(L"DOCTYPE", 7, s + t, gt - t);
            } else {
                gt = FindChar(s, q, end, '>');  // another declaration: skipped
                if (strict && gt < 0) return Fail(lt, kQzXmlErrCut, errorPos);
                Text(textStart, lt);
                if (gt < 0) return last;
            }
            pos = textStart = last = gt + 1;
            continue;
        }
        int gt;
        if (strict && c != '?') {
            int at = lt;
            int kind = StrictTagEnd(s, q, end, gt, at);
            if (kind == kQzXmlErrCut) return Fail(lt, kind, errorPos);
            if (kind != kQzXmlErrNone) return Fail(at, kind, errorPos);
            if (m_tags.Count() == 0) ++m_roots;
        } else {
            gt = FindTagEnd(s, q, end);
            // An instruction ends only at "?>".
            if (strict && gt >= 0 && s[gt - 1] != '?') {
                int e = FindLit(s, q, end, "?>");
                gt = e < 0 ? -1 : e + 1;
            }
            if (strict && gt < 0) return Fail(lt, kQzXmlErrCut, errorPos);
        }
        Text(textStart, lt);
        if (gt < 0) return last;
        int attrFrom = q < gt && IsWs(s[q]) ? q + 1 : q;
        if (c == '?') {
            int attrTo = gt > attrFrom && s[gt - 1] == '?' ? gt - 1 : gt;
            m_ctx->ProcessingInstruction(s + from + 1, q - from - 1, s + attrFrom, attrTo - attrFrom);
            pos = textStart = last = gt + 1;
            continue;
        }
        if (gt > q && s[gt - 1] == '/') {
            m_ctx->EmptyElement(s + from, q - from, s + attrFrom, (gt - 1 > attrFrom ? gt - 1 : attrFrom) - attrFrom);
            pos = textStart = last = gt + 1;
            continue;
        }
        int mode = m_ctx->StartElement(s + from, q - from, s + attrFrom, gt - attrFrom);
        if (m_tags.Count() >= kMaxDepth || !m_tags.Push(s + from, q - from)) return Fail(lt, kQzXmlErrDepth, errorPos);
        pos = textStart = last = gt + 1;
        // Content the context reads itself; none when a child could not be
        // nested, which the parse refuses in its own place.
        if (mode == kQzXmlOwnContent && m_tags.Count() < kMaxDepth) {
            int after = OwnContent(m_ctx, s, pos, end, m_tags.Top());
            if (after >= 0) {
                int stop = 0;
                m_ctx->EndElement(m_tags.Top().name, m_tags.Top().len, stop);
                m_tags.Pop();
                pos = textStart = last = after;
                if (stop) return last;
                continue;
            }
        }
        if (mode == 1 || mode == 2) {
            int stop = 0;
            int after = Raw(pos, m_tags.Top(), mode, stop);
            if (after < 0) {
                if (strict) return Fail(lt, kQzXmlErrUnclosed, errorPos);
                if (mode == 1 && pos < end) m_ctx->Characters(s + pos, end - pos);
                return last;
            }
            m_tags.Pop();
            pos = textStart = last = after;
            if (stop) return last;
        }
    }
}

}  // namespace

int Qz_SAXParser::Parse(const wchar_t* text, int len, UINT cp)
{
    m_nErrorPos = -1;
    if (!m_pCtx) return -1;
    if (!text || len == 0) return 0;
    if (len < 0) len = static_cast<int>(wcslen(text));
    const wchar_t* zero = QzFindUnit(text, 0, len);
    if (zero) len = static_cast<int>(zero - text);
    if (len == 0) return 0;
    m_pCtx->StartDocument(cp);
    Scanner<wchar_t, Qz_SAXCtxHandler> scanner(m_pCtx, text, len);
    return scanner.Run(m_nErrorPos);
}

namespace {

// The strict read of a whole document: the text up to its first zero unit,
// nothing at all when that is empty.
template <class C, class Sink>
int ParseStrict(Sink* sink, const C* s, int len, UINT cp, int& errorPos, int& kind, int zeroFree = 0)
{
    errorPos = -1;
    kind = kQzXmlErrNone;
    if (!s || len <= 0) return 0;
    const C* zero = zeroFree ? nullptr : MemChr(s, C(0), len);
    if (zero) len = static_cast<int>(zero - s);
    if (len == 0) return 0;
    sink->StartDocument(cp);
    Scanner<C, Sink> scanner(sink, s, len, 1);
    int r = scanner.Run(errorPos);
    kind = scanner.ErrorKind();
    return r;
}

}  // namespace

int QzXmlParseWhole(Qz_XmlDOMCtxHandler* ctx, const wchar_t* text, int len, UINT cp, int& errorPos, int& kind,
                    int zeroFree)
{
    int r = ParseStrict<wchar_t, Qz_SAXCtxHandler>(ctx, text, len, cp, errorPos, kind, zeroFree);
    if (ctx->HasLost() && r >= 0) {
        // Part of the document is missing from the tree: it is not loaded.
        errorPos = ctx->LostAt() ? static_cast<int>(ctx->LostAt() - text) : 0;
        kind = kQzXmlErrMemory;
        return -1;
    }
    return r;
}

namespace {

int IsAscii(const char* s, int n)
{
    int i = 0;
    for (; i + 16 <= n; i += 16)
        if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)))) return 0;
    for (; i < n; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) return 0;
    return 1;
}

}  // namespace

int QzXmlWidenBytes(UINT cp, int asciiAsIs, const char* s, int n, wchar_t* out)
{
    if (!asciiAsIs || !IsAscii(s, n)) return QzBytesToWide(cp, s, n, out);
    // ASCII bytes read as UTF-8 are the same units.
    return QzUtf8ToWide(reinterpret_cast<const unsigned char*>(s), n, out);
}

// Whether the code page (not UTF-8, whose decoder reads ASCII quickly
// itself) turns the 128 ASCII bytes into the same 128 units, none of them
// taken as the lead of a pair.
int QzXmlAsciiAsIs(UINT cp)
{
    if (cp == 65001) return 0;
    char bytes[128];
    wchar_t units[128];
    for (int c = 0; c < 128; ++c) bytes[c] = static_cast<char>(c);
    if (QzBytesToWide(cp, bytes, 128, units) != 128) return 0;
    for (int c = 0; c < 128; ++c)
        if (units[c] != static_cast<wchar_t>(c)) return 0;
    return 1;
}

namespace {

// The events of a document's bytes, decoded piece by piece for the tree
// builder:
// names and attribute texts through a scratch buffer, texts straight into
// the strings the tree keeps. No UTF-16 copy of the whole document is made.
// For a builder that keeps no blanks, runs of blanks and the names of end
// tags are not decoded: they reach it empty.
// A piece that cannot be decoded for want of memory is never dropped: the
// first such piece is remembered, and the parse is then refused there.
class ByteSink {
 public:
    ByteSink(Qz_XmlDOMCtxHandler* ctx, UINT cp, int blanks, QzXmlByteContent* own)
        : m_ctx(ctx), m_own(own), m_cp(cp), m_asciiAsIs(QzXmlAsciiAsIs(cp)), m_blanks(blanks)
    {
    }
    ~ByteSink() { free(m_buf); }

    // The first piece that could not be decoded, or null.
    const char* FailedAt() const { return m_failedAt; }

    int SameName(const char* open, int openLen, const char* name, int nameLen) const
    {
        return ::SameName(m_cp, open, openLen, name, nameLen);
    }

    int OwnContent(const char* s, int from, int end, const char* name, int nameLen)
    {
        return m_own ? m_own->ReadContent(s, from, end, name, nameLen, m_cp, m_asciiAsIs) : -1;
    }

    int StartDocument(UINT cp) { return m_ctx->StartDocument(cp); }
    int ProcessingInstruction(const char* name, int nameLen, const char* attrs, int attrLen)
    {
        int wn = 0, wa = 0;
        wchar_t* w = Pair(name, nameLen, attrs, attrLen, wn, wa);
        return w ? KeptPair(m_ctx->ProcessingInstruction(w, wn, w + wn, wa), w + wn, name, attrs) : 0;
    }
    int Declaration(const wchar_t* name, int nameLen, const char* text, int len)
    {
        wchar_t* w = Decode(text, len, 0);
        return w ? Kept(m_ctx->Declaration(name, nameLen, w, m_n), text) : 0;
    }
    int EmptyElement(const char* name, int nameLen, const char* attrs, int attrLen)
    {
        int wn = 0, wa = 0;
        wchar_t* w = Pair(name, nameLen, attrs, attrLen, wn, wa);
        return w ? KeptPair(m_ctx->EmptyElement(w, wn, w + wn, wa), w + wn, name, attrs) : 0;
    }
    int StartElement(const char* name, int nameLen, const char* attrs, int attrLen)
    {
        int wn = 0, wa = 0;
        wchar_t* w = Pair(name, nameLen, attrs, attrLen, wn, wa);
        return w ? KeptPair(m_ctx->StartElement(w, wn, w + wn, wa), w + wn, name, attrs) : 0;
    }
    int EndElement(const char* name, int nameLen, int& stop)
    {
        if (!m_blanks) return m_ctx->EndElement(L"", 0, stop);
        wchar_t* w = Decode(name, nameLen, 0);
        return w ? m_ctx->EndElement(w, m_n, stop) : 0;
    }
    int Whitespace(const char* text, int len)
    {
        if (!m_blanks) return m_ctx->Whitespace(L"", 0);
        wchar_t* w = Decode(text, len, 0);
        return w ? Kept(m_ctx->Whitespace(w, m_n), text) : 0;
    }
    int Characters(const char* text, int len) { return Text(text, len, 0); }
    int CData(const char* text, int len) { return Text(text, len, 1); }
    int Comment(const char* text, int len)
    {
        wchar_t* w = Decode(text, len, 0);
        return w ? Kept(m_ctx->Comment(w, m_n), text) : 0;
    }

 private:
    // A text piece: a short one through the scratch buffer, a long one
    // decoded into its own string (references resolved afterwards), so
    // that a large value is held once.
    int Text(const char* text, int len, int cdata)
    {
        if (len <= kScratch) {
            wchar_t* w = Decode(text, len, 0);
            if (!w) return 0;
            return Kept(cdata ? m_ctx->CData(w, m_n) : m_ctx->Characters(w, m_n), text);
        }
        Qz_WString value;
        {
            BytesToString(m_cp, text, len, value);
            if (value.IsEmpty()) return Fail(text);
            if (!cdata && QzFindUnit(value.GetString(), L'&', value.GetLength())) {
                Qz_WString decoded;
                decoded.SetXmlText(value.GetString(), value.GetLength());
                if (decoded.IsEmpty()) return Fail(text);
                value = decoded;
            }
        }
        m_ctx->AddDecodedText(value, cdata);
        return Kept(0, text);
    }
    // After an event: a piece the tree builder could not keep is failed
    // here (for a tag, its name or its attributes as the builder says).
    int Kept(int r, const char* piece)
    {
        if (m_ctx->HasLost()) Fail(piece);
        return r;
    }
    int KeptPair(int r, const wchar_t* wideAttrs, const char* name, const char* attrs)
    {
        if (m_ctx->HasLost()) Fail(m_ctx->LostAt() && m_ctx->LostAt() >= wideAttrs ? attrs : name);
        return r;
    }
    // Two pieces decoded one after the other into the scratch buffer.
    wchar_t* Pair(const char* a, int an, const char* b, int bn, int& wa, int& wb)
    {
        wchar_t* w = Decode(a, an, bn);
        if (!w) return nullptr;
        wa = m_n;
        wb = QzXmlWidenBytes(m_cp, m_asciiAsIs, b, bn, w + wa);
        return w;
    }
    // The piece in the scratch buffer (with room for extra more bytes'
    // units after it); its length in m_n.
    wchar_t* Decode(const char* s, int n, int extra)
    {
        size_t need = static_cast<size_t>(n) + static_cast<size_t>(extra) + 1;
        if (need > m_cap) {
            size_t cap = m_cap ? m_cap : 1024;
            while (cap < need) cap *= 2;
            wchar_t* p = static_cast<wchar_t*>(realloc(m_buf, cap * sizeof(wchar_t)));
            if (!p) return Fail(s), nullptr;
            m_buf = p;
            m_cap = cap;
        }
        m_n = QzXmlWidenBytes(m_cp, m_asciiAsIs, s, n, m_buf);
        return m_buf;
    }

    int Fail(const char* piece)
    {
        if (!m_failedAt) m_failedAt = piece;
        return 0;
    }

    enum { kScratch = 4096 };
    const char* m_failedAt = nullptr;
    Qz_XmlDOMCtxHandler* m_ctx;
    QzXmlByteContent* m_own;
    UINT m_cp;
    int m_asciiAsIs;
    int m_blanks;
    wchar_t* m_buf = nullptr;
    size_t m_cap = 0;
    int m_n = 0;
};

}  // namespace

int QzXmlParseBytes(Qz_XmlDOMCtxHandler* ctx, UINT bytesCp, const char* bytes, int len, UINT cp, int& errorPos,
                    int& kind, int blanks, QzXmlByteContent* own)
{
    ByteSink sink(ctx, bytesCp, blanks, own);
    int r = ParseStrict(&sink, bytes, len, cp, errorPos, kind);
    if (sink.FailedAt() && r >= 0) {
        // Part of the document is missing from the tree: it is not loaded.
        errorPos = static_cast<int>(sink.FailedAt() - bytes);
        kind = kQzXmlErrMemory;
        return -1;
    }
    return r;
}

// --- tree builder ---------------------------------------------------------------

Qz_XmlDOMCtxHandler::Qz_XmlDOMCtxHandler(Qz_DOMElemList* root, int keep)
    : m_pRecv(root), m_pPending(nullptr), m_pLastCData(nullptr), m_stack(), m_nKeep(keep)
{
}

void Qz_XmlDOMCtxHandler::Lose(const wchar_t* at)
{
    // The first place given is kept: a text node lost without one (inside
    // PutText) gets its text's place from the caller next.
    if (!m_pLostAt) m_pLostAt = at;
    m_nLost = 1;
}

// A node added where the events stand; null (the piece at lost) when memory
// runs out for it, its tag or the list that receives it.
Qz_DOMElement* Qz_XmlDOMCtxHandler::AddNode(int kind, const wchar_t* name, int nameLen, const wchar_t* at)
{
    m_pLastCData = nullptr;
    if (!m_pRecv && m_pPending) {
        // A single text of the element becomes the first piece of the list
        // (lost when there is no room for that piece).
        const int text = (m_pPending->m_nType == QZ_NODE_TEXTONLY && !m_pPending->m_strValue.IsEmpty()) ||
                         m_pPending->m_nType == QZ_NODE_CDATAONLY;
        m_pRecv = m_pPending->CreateChildList();
        m_pPending = nullptr;
        if (m_pRecv && text && m_pRecv->Count() == 0) m_pRecv = nullptr;
    }
    Qz_DOMElement* e = m_pRecv ? m_pRecv->AddElement(kind, nullptr, 0) : nullptr;
    if (!e) {
        Lose(at);
        return nullptr;
    }
    if (nameLen > 0) {
        QzInternText(m_intern, kInternSlots, name, nameLen, e->m_strTag);
        if (e->m_strTag.IsEmpty()) Lose(at);
    }
    return e;
}

int Qz_XmlDOMCtxHandler::ProcessingInstruction(const wchar_t* name, int nameLen, const wchar_t* attrs, int attrLen)
{
    Qz_DOMElement* e = AddNode(QZ_NODE_PI, name, nameLen, name);
    if (e && attrLen > 0 && !e->ParseAttrs(attrs, attrLen, m_intern)) Lose(attrs);
    return 0;
}

int Qz_XmlDOMCtxHandler::Declaration(const wchar_t* name, int nameLen, const wchar_t* text, int len)
{
    // The name is the parser's own word: a loss is placed at the text.
    Qz_DOMElement* e = AddNode(QZ_NODE_DOCTYPE, name, nameLen, text);
    if (e && len > 0) {
        e->m_strValue.Set(text, len);
        if (e->m_strValue.IsEmpty()) Lose(text);
    }
    return 0;
}

int Qz_XmlDOMCtxHandler::EmptyElement(const wchar_t* name, int nameLen, const wchar_t* attrs, int attrLen)
{
    Qz_DOMElement* e = AddNode(QZ_NODE_EMPTY, name, nameLen, name);
    if (e && attrLen > 0 && !e->ParseAttrs(attrs, attrLen, m_intern)) Lose(attrs);
    return 0;
}

int Qz_XmlDOMCtxHandler::StartElement(const wchar_t* name, int nameLen, const wchar_t* attrs, int attrLen)
{
    int kind = nameLen == 3 && wmemcmp(name, L"xml", 3) == 0 ? QZ_NODE_PI : QZ_NODE_ELEMENT;
    Qz_DOMElement* e = AddNode(kind, name, nameLen, name);
    if (e && attrLen > 0 && !e->ParseAttrs(attrs, attrLen, m_intern)) Lose(attrs);
    if (m_stack.Add(m_pRecv) < 0) Lose(name);
    m_pPending = e;
    m_pRecv = e ? nullptr : m_pRecv;
    return 0;
}

int Qz_XmlDOMCtxHandler::EndElement(const wchar_t*, int, int&)
{
    m_pLastCData = nullptr;
    int n = m_stack.Count();
    if (n > 0) {
        m_pRecv = static_cast<Qz_DOMElemList*>(m_stack.GetItem(n - 1));
        m_stack.Delete(n - 1, 1);
    }
    m_pPending = nullptr;
    return 0;
}

int Qz_XmlDOMCtxHandler::Whitespace(const wchar_t* text, int len)
{
    m_pLastCData = nullptr;
    if (m_nKeep) {
        Qz_DOMElement* e = AddNode(QZ_NODE_WHITESPACE, nullptr, 0, text);
        if (e && len > 0) {
            e->m_strValue.Set(text, len);
            if (e->m_strValue.IsEmpty()) Lose(text);
        }
    }
    return 0;
}

void Qz_XmlDOMCtxHandler::AddText(const wchar_t* text, int len, int cdata)
{
    if (cdata && m_pLastCData) {
        // Adjacent CDATA sections ("]]><![CDATA[") hold one text.
        const int before = m_pLastCData->m_strValue.GetLength();
        m_pLastCData->m_strValue.Append(text, len);
        if (len > 0 && m_pLastCData->m_strValue.GetLength() == before) Lose(text);
        return;
    }
    Qz_WString value;
    const Qz_WString* put = &value;
    if (cdata) value.Set(text, len);
    else if (len <= kInternText && !QzFindUnit(text, L'&', len)) {
        // The many short equal texts share a block: the table's entry is
        // put in the tree as it stands.
        if (len > 0) put = &QzInternSlot(m_intern, kInternSlots, text, len);
    } else {
        value.SetXmlText(text, len);
    }
    if ((len > 0 && put->IsEmpty()) || !PutText(*put, cdata)) Lose(text);
}

void Qz_XmlDOMCtxHandler::AddDecodedText(const Qz_WString& value, int cdata)
{
    if (!PutText(value, cdata)) Lose(nullptr);
}

int Qz_XmlDOMCtxHandler::PutText(const Qz_WString& value, int cdata)
{
    if (cdata && m_pLastCData) {
        const int before = m_pLastCData->m_strValue.GetLength();
        m_pLastCData->m_strValue.Append(value);
        return value.IsEmpty() || m_pLastCData->m_strValue.GetLength() > before;
    }
    Qz_DOMElement* e;
    if (!m_pRecv && m_pPending && m_pPending->m_nType == QZ_NODE_ELEMENT) {
        e = m_pPending;
        e->m_nType = cdata ? QZ_NODE_CDATAONLY : QZ_NODE_TEXTONLY;
        m_pLastCData = nullptr;
    } else {
        e = AddNode(cdata ? QZ_NODE_CDATA : QZ_NODE_TEXT, nullptr, 0, nullptr);
    }
    if (!e) return 0;
    e->m_strValue = value;
    m_pLastCData = cdata ? e : nullptr;
    return 1;
}

int Qz_XmlDOMCtxHandler::Characters(const wchar_t* text, int len)
{
    AddText(text, len, 0);
    m_pLastCData = nullptr;
    return 0;
}

int Qz_XmlDOMCtxHandler::CData(const wchar_t* text, int len)
{
    AddText(text, len, 1);
    return 0;
}

int Qz_XmlDOMCtxHandler::Comment(const wchar_t* text, int len)
{
    m_pLastCData = nullptr;
    if (m_nKeep) {
        Qz_DOMElement* e = AddNode(QZ_NODE_COMMENT, nullptr, 0, text);
        if (e && len > 0) {
            e->m_strValue.Set(text, len);
            if (e->m_strValue.IsEmpty()) Lose(text);
        }
    }
    return 0;
}
