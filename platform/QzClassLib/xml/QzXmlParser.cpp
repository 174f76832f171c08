// The tolerant XML event parser and the context that builds an element tree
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

inline int IsWs(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

inline wchar_t AsciiUpper(wchar_t c) { return (c >= L'a' && c <= L'z') ? c - 32 : c; }

int StartsNoCase(const wchar_t* s, int pos, int end, const wchar_t* lit)
{
    for (int i = 0; lit[i]; ++i)
        if (pos + i >= end || AsciiUpper(s[pos + i]) != AsciiUpper(lit[i])) return 0;
    return 1;
}

int Starts(const wchar_t* s, int pos, int end, const wchar_t* lit)
{
    for (int i = 0; lit[i]; ++i)
        if (pos + i >= end || s[pos + i] != lit[i]) return 0;
    return 1;
}

// Position of lit at or after pos, or -1.
int FindLit(const wchar_t* s, int pos, int end, const wchar_t* lit)
{
    int n = static_cast<int>(wcslen(lit));
    for (int i = pos; i + n <= end; ++i) {
        const wchar_t* p = static_cast<const wchar_t*>(wmemchr(s + i, lit[0], end - i - n + 1));
        if (!p) return -1;
        i = static_cast<int>(p - s);
        if (wmemcmp(p, lit, n) == 0) return i;
    }
    return -1;
}

int FindChar(const wchar_t* s, int pos, int end, wchar_t c)
{
    if (pos >= end) return -1;
    const wchar_t* p = static_cast<const wchar_t*>(wmemchr(s + pos, c, end - pos));
    return p ? static_cast<int>(p - s) : -1;
}

// The end of a name starting at pos (a leading "?" or "!" belongs to it); pos
// itself when there is no name.
int ScanName(const wchar_t* s, int pos, int end)
{
    if (pos >= end || (s[pos] >= L'0' && s[pos] <= L'9')) return pos;
    int q = pos;
    if (s[q] == L'?' || s[q] == L'!') ++q;
    while (q < end && !QzXmlEndsName(s[q])) ++q;
    return q;
}

// The ">" that ends a tag whose name ends at pos. Comments inside the tag are
// skipped, and so are quoted attribute values (a quote right after "="), so a
// ">" inside a value does not end the tag. -1 when there is none.
int FindTagEnd(const wchar_t* s, int pos, int end)
{
    wchar_t prev = 0;
    for (int k = pos; k < end; ++k) {
        wchar_t c = s[k];
        if (c == L'>') return k;
        if (c == L'<' && Starts(s, k, end, L"<!--")) {
            int e = FindLit(s, k + 4, end, L"-->");
            if (e < 0) return -1;
            k = e + 2;
            prev = 0;
            continue;
        }
        if ((c == L'"' || c == L'\'') && prev == L'=') {
            int q = FindChar(s, k + 1, end, c);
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
int DoctypeEnd(const wchar_t* s, int pos, int end)
{
    int subset = 0;
    for (int k = pos; k < end; ++k) {
        wchar_t c = s[k];
        if (c == L'"' || c == L'\'') {
            int q = FindChar(s, k + 1, end, c);
            if (q < 0) return -1;
            k = q;
        } else if (subset && c == L'<' && Starts(s, k, end, L"<!--")) {
            int e = FindLit(s, k + 4, end, L"-->");
            if (e < 0) return -1;
            k = e + 2;
        } else if (subset && c == L'<' && Starts(s, k, end, L"<?")) {
            int e = FindLit(s, k + 2, end, L"?>");
            if (e < 0) return -1;
            k = e + 1;
        } else if (c == L'[') {
            subset = 1;
        } else if (c == L']') {
            subset = 0;
        } else if (c == L'>' && !subset) {
            return k;
        }
    }
    return -1;
}

int SameName(const wchar_t* open, int openLen, const wchar_t* name, int nameLen)
{
    if (nameLen > openLen) return 0;
    if (wmemcmp(open, name, nameLen) == 0) return 1;
    return qz_strnicmpW(Qz_WString(open, nameLen), Qz_WString(name, nameLen), nameLen) == 0;
}

struct OpenTag {
    const wchar_t* name;
    int len;
};

// The stack of open tags: pointers into the parsed text.
class TagStack {
 public:
    ~TagStack() { free(m_items); }
    int Count() const { return m_count; }
    const OpenTag& Top() const { return m_items[m_count - 1]; }
    int Push(const wchar_t* name, int len)
    {
        if (m_count == m_cap) {
            int cap = m_cap ? m_cap * 2 : 32;
            OpenTag* p = static_cast<OpenTag*>(realloc(m_items, sizeof(OpenTag) * cap));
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
    OpenTag* m_items = nullptr;
    int m_count = 0;
    int m_cap = 0;
};

}  // namespace

int QzXmlTagEnd(const wchar_t* s, int pos, int end) { return FindTagEnd(s, pos, end); }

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

class Scanner {
 public:
    Scanner(Qz_SAXCtxHandler* ctx, const wchar_t* s, int end) : m_ctx(ctx), m_s(s), m_end(end) {}

    int Run(int& errorPos);

 private:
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
    int Raw(int from, const OpenTag& tag, int mode, int& stop);

    Qz_SAXCtxHandler* m_ctx;
    const wchar_t* m_s;
    int m_end;
    TagStack m_tags;
};

int Scanner::Raw(int from, const OpenTag& tag, int mode, int& stop)
{
    for (int k = from;;) {
        int lt = FindLit(m_s, k, m_end, L"</");
        if (lt < 0) return -1;
        int q = ScanName(m_s, lt + 2, m_end);
        if (q - (lt + 2) == tag.len && SameName(tag.name, tag.len, m_s + lt + 2, tag.len)) {
            int gt = FindChar(m_s, q, m_end, L'>');
            if (gt < 0) return -1;
            if (mode == 1 && lt > from) m_ctx->Characters(m_s + from, lt - from);
            m_ctx->EndElement(m_s + lt + 2, tag.len, stop);
            return gt + 1;
        }
        k = lt + 2;
    }
}

int Scanner::Run(int& errorPos)
{
    const wchar_t* s = m_s;
    const int end = m_end;
    int pos = 0, textStart = 0, last = 0;
    for (;;) {
        int lt = FindChar(s, pos, end, L'<');
        if (lt < 0 || lt + 1 >= end) {
            Text(textStart, end);
            return last;
        }
        wchar_t c = s[lt + 1];
        if (c == L'/') {
            int from = lt + 2, q = ScanName(s, from, end);
            if (q == from || s[from] == L'?' || s[from] == L'!') {  // not an end tag: "<" is text
                pos = lt + 1;
                continue;
            }
            int len = q - from;
            if (m_tags.Count() == 0 || !SameName(m_tags.Top().name, m_tags.Top().len, s + from, len)) {
                errorPos = lt;
                return -1;
            }
            int gt = FindChar(s, q, end, L'>');
            Text(textStart, lt);
            if (gt < 0) return last;
            int stop = 0;
            m_ctx->EndElement(s + from, len, stop);
            m_tags.Pop();
            pos = textStart = last = gt + 1;
            if (stop) return last;
            continue;
        }
        if (c == L'!' && Starts(s, lt, end, L"<!--")) {
            int e = FindLit(s, lt + 4, end, L"-->");
            Text(textStart, lt);
            if (e < 0) return last;
            m_ctx->Comment(s + lt + 4, e - (lt + 4));
            pos = textStart = last = e + 3;
            continue;
        }
        if (c == L'!' && StartsNoCase(s, lt, end, L"<![CDATA[")) {
            int e = FindLit(s, lt + 9, end, L"]]>");
            Text(textStart, lt);
            if (e < 0) return last;
            m_ctx->CData(s + lt + 9, e - (lt + 9));
            pos = textStart = last = e + 3;
            continue;
        }
        int from = lt + 1, q = ScanName(s, from, end);
        if (q == from || (q == from + 1 && (c == L'?' || c == L'!'))) {  // no name: "<" is text
            pos = lt + 1;
            continue;
        }
        if (c == L'!') {
            int gt;
            if (q - from == 8 && StartsNoCase(s, from, end, L"!DOCTYPE")) {
                // The character after the name parts it from the text, which
                // runs to the end of the declaration.
                int t = q < end && s[q] != L'>' ? q + 1 : q;
                gt = q < end && s[q] == L'>' ? q : DoctypeEnd(s, t, end);
                Text(textStart, lt);
                if (gt < 0) return last;
                m_ctx->Declaration(L"DOCTYPE", 7, s + t, gt - t);
            } else {
                gt = FindChar(s, q, end, L'>');  // another declaration: skipped
                Text(textStart, lt);
                if (gt < 0) return last;
            }
            pos = textStart = last = gt + 1;
            continue;
        }
        int gt = FindTagEnd(s, q, end);
        Text(textStart, lt);
        if (gt < 0) return last;
        int attrFrom = q < gt && IsWs(s[q]) ? q + 1 : q;
        if (c == L'?') {
            int attrTo = gt > attrFrom && s[gt - 1] == L'?' ? gt - 1 : gt;
            m_ctx->ProcessingInstruction(s + from + 1, q - from - 1, s + attrFrom, attrTo - attrFrom);
            pos = textStart = last = gt + 1;
            continue;
        }
        if (gt > q && s[gt - 1] == L'/') {
            m_ctx->EmptyElement(s + from, q - from, s + attrFrom, (gt - 1 > attrFrom ? gt - 1 : attrFrom) - attrFrom);
            pos = textStart = last = gt + 1;
            continue;
        }
        int mode = m_ctx->StartElement(s + from, q - from, s + attrFrom, gt - attrFrom);
        if (m_tags.Count() >= kMaxDepth || !m_tags.Push(s + from, q - from)) {
            errorPos = lt;
            return -1;
        }
        pos = textStart = last = gt + 1;
        if (mode == 1 || mode == 2) {
            int stop = 0;
            int after = Raw(pos, m_tags.Top(), mode, stop);
            if (after < 0) {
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
    const wchar_t* zero = static_cast<const wchar_t*>(wmemchr(text, 0, len));
    if (zero) len = static_cast<int>(zero - text);
    if (len == 0) return 0;
    m_pCtx->StartDocument(cp);
    Scanner scanner(m_pCtx, text, len);
    return scanner.Run(m_nErrorPos);
}

// --- tree builder ---------------------------------------------------------------

Qz_XmlDOMCtxHandler::Qz_XmlDOMCtxHandler(Qz_DOMElemList* root, int keep)
    : m_pRecv(root), m_pPending(nullptr), m_pLastCData(nullptr), m_stack(), m_nKeep(keep)
{
}

Qz_DOMElement* Qz_XmlDOMCtxHandler::AddNode(int kind, const wchar_t* name, int nameLen)
{
    m_pLastCData = nullptr;
    if (!m_pRecv && m_pPending) {
        m_pRecv = m_pPending->CreateChildList();
        m_pPending = nullptr;
    }
    Qz_DOMElement* e = m_pRecv ? m_pRecv->AddElement(kind, nullptr, 0) : nullptr;
    if (e && nameLen > 0) QzInternText(m_intern, kInternSlots, name, nameLen, e->m_strTag);
    return e;
}

int Qz_XmlDOMCtxHandler::ProcessingInstruction(const wchar_t* name, int nameLen, const wchar_t* attrs, int attrLen)
{
    Qz_DOMElement* e = AddNode(QZ_NODE_PI, name, nameLen);
    if (e && attrLen > 0) e->ParseAttrs(attrs, attrLen, m_intern);
    return 0;
}

int Qz_XmlDOMCtxHandler::Declaration(const wchar_t* name, int nameLen, const wchar_t* text, int len)
{
    Qz_DOMElement* e = AddNode(QZ_NODE_DOCTYPE, name, nameLen);
    if (e && len > 0) e->m_strValue.Set(text, len);
    return 0;
}

int Qz_XmlDOMCtxHandler::EmptyElement(const wchar_t* name, int nameLen, const wchar_t* attrs, int attrLen)
{
    Qz_DOMElement* e = AddNode(QZ_NODE_EMPTY, name, nameLen);
    if (e && attrLen > 0) e->ParseAttrs(attrs, attrLen, m_intern);
    return 0;
}

int Qz_XmlDOMCtxHandler::StartElement(const wchar_t* name, int nameLen, const wchar_t* attrs, int attrLen)
{
    int kind = nameLen == 3 && wmemcmp(name, L"xml", 3) == 0 ? QZ_NODE_PI : QZ_NODE_ELEMENT;
    Qz_DOMElement* e = AddNode(kind, name, nameLen);
    if (e && attrLen > 0) e->ParseAttrs(attrs, attrLen, m_intern);
    m_stack.Add(m_pRecv);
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
        Qz_DOMElement* e = AddNode(QZ_NODE_WHITESPACE, nullptr, 0);
        if (e) e->m_strValue.Set(text, len);
    }
    return 0;
}

void Qz_XmlDOMCtxHandler::AddText(const wchar_t* text, int len, int cdata)
{
    if (cdata && m_pLastCData) {
        // Adjacent CDATA sections ("]]><![CDATA[") hold one text.
        m_pLastCData->m_strValue.Append(text, len);
        return;
    }
    Qz_WString value;
    if (cdata) value.Set(text, len);
    else value.SetXmlText(text, len);
    Qz_DOMElement* e;
    if (!m_pRecv && m_pPending && m_pPending->m_nType == QZ_NODE_ELEMENT) {
        e = m_pPending;
        e->m_nType = cdata ? QZ_NODE_CDATAONLY : QZ_NODE_TEXTONLY;
        m_pLastCData = nullptr;
    } else {
        e = AddNode(cdata ? QZ_NODE_CDATA : QZ_NODE_TEXT, nullptr, 0);
    }
    if (!e) return;
    e->m_strValue = value;
    if (cdata) m_pLastCData = e;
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
        Qz_DOMElement* e = AddNode(QZ_NODE_COMMENT, nullptr, 0);
        if (e) e->m_strValue.Set(text, len);
    }
    return 0;
}
