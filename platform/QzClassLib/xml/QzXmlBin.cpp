// The binary form of an XML document:
//
//   "QzBX" | u16 version (1) | u16 flags (0) | u32 code page | u32 top count | node*
//   node = u8 kind | str tag | u32 attribute count | (str name, str value)* |
//          str text | u32 child count | node*
//   str  = u32 UTF-16 unit count | UTF-16LE units
//
// Every integer is little endian and written and read field by field, so the
// bytes are the same from 32-bit and 64-bit builds. The reader checks every
// count against the bytes left and accepts nothing after the last node.
#include "QzClassInternal.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {

const int kVersion = 1;
const int kHeaderSize = 16;
const int kMinNode = 1 + 4 + 4 + 4 + 4;  // kind, empty tag, no attributes, empty text, no children
// The text parser refuses deeper nesting too, so that the recursive tree
// operations stay well inside the thread's stack.
const int kMaxDepth = 2000;

int KnownKind(unsigned kind)
{
    switch (kind) {
    case QZ_NODE_TEXT: case QZ_NODE_WHITESPACE: case QZ_NODE_PI: case QZ_NODE_DOCTYPE: case QZ_NODE_CDATA:
    case QZ_NODE_ELEMENT: case QZ_NODE_EMPTY: case QZ_NODE_TEXTONLY: case QZ_NODE_CDATAONLY: case QZ_NODE_COMMENT:
        return 1;
    default:
        return 0;
    }
}

// A growable byte buffer; a failed allocation or a size beyond 2 GiB marks
// it failed.
class BinOut {
 public:
    ~BinOut() { free(m_p); }
    int Failed() const { return m_failed; }
    const char* Data() const { return m_p; }
    int Length() const { return static_cast<int>(m_n); }

    void U8(unsigned v)
    {
        unsigned char* p = Room(1);
        if (p) p[0] = static_cast<unsigned char>(v);
    }
    void U16(unsigned v)
    {
        unsigned char* p = Room(2);
        if (!p) return;
        p[0] = static_cast<unsigned char>(v);
        p[1] = static_cast<unsigned char>(v >> 8);
    }
    void U32(unsigned v)
    {
        unsigned char* p = Room(4);
        if (!p) return;
        for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
    }
    void Str(const Qz_WString& s)
    {
        int n = s.GetLength();
        U32(static_cast<unsigned>(n));
        unsigned char* p = Room(2 * static_cast<size_t>(n));
        if (!p) return;
        const wchar_t* w = s.GetString();
        for (int i = 0; i < n; ++i) {
            unsigned u = static_cast<unsigned short>(w[i]);
            p[2 * i] = static_cast<unsigned char>(u);
            p[2 * i + 1] = static_cast<unsigned char>(u >> 8);
        }
    }

 private:
    unsigned char* Room(size_t n)
    {
        if (m_failed) return nullptr;
        if (m_n + n > m_cap) {
            size_t cap = m_cap ? m_cap : 4096;
            while (cap < m_n + n) cap *= 2;
            if (cap > 0x7FFFFFF0u) cap = 0x7FFFFFF0u;
            char* p = m_n + n > cap ? nullptr : static_cast<char*>(realloc(m_p, cap));
            if (!p) {
                m_failed = 1;
                return nullptr;
            }
            m_p = p;
            m_cap = cap;
        }
        unsigned char* at = reinterpret_cast<unsigned char*>(m_p + m_n);
        m_n += n;
        return at;
    }

    char* m_p = nullptr;
    size_t m_n = 0, m_cap = 0;
    int m_failed = 0;
};

void WriteNode(BinOut& out, const Qz_DOMElement& e)
{
    out.U8(static_cast<unsigned>(e.GetType()) & 0xFF);
    out.Str(e.GetTag());
    const Qz_NamedStrList* attrs = e.GetAttrList();
    int nAttrs = attrs ? attrs->Count() : 0;
    out.U32(static_cast<unsigned>(nAttrs));
    for (int i = 0; i < nAttrs; ++i) {
        const Qz_NamedStr& a = attrs->GetSafeItem(i);
        out.Str(a.name);
        out.Str(a.value);
    }
    out.Str(e.GetValue());
    const Qz_DOMElemList* kids = e.GetChildList();
    int nKids = kids ? kids->Count() : 0;
    out.U32(static_cast<unsigned>(nKids));
    for (int i = 0; i < nKids && !out.Failed(); ++i) {
        const Qz_DOMElement* c = kids->GetItem(i);
        if (c) WriteNode(out, *c);
        else WriteNode(out, Qz_DOMElement(QZ_NODE_TEXT));
    }
}

// --- what the text form holds -----------------------------------------------------
//
// A document read from the binary form is one SaveXML writes and LoadXML
// reads back as the same tree; what the text form cannot hold (a name it
// would change, a kind it reads back as another, a text it cannot carry) is
// refused as the damage of a form the text could not have made.

// The text is the literal, unit for unit.
int Is(const Qz_WString& s, const wchar_t* lit)
{
    const size_t n = wcslen(lit);
    return static_cast<size_t>(s.GetLength()) == n && wmemcmp(s.GetString(), lit, n) == 0;
}

inline int IsHigh(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline int IsLow(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A tag or instruction name as the reader takes it: units that do not end a
// name, surrogates in pairs; an element's name does not start with a digit.
int IsName(const Qz_WString& name, int digitFirst)
{
    const wchar_t* s = name.GetString();
    const int n = name.GetLength();
    if (n == 0 || (!digitFirst && s[0] >= L'0' && s[0] <= L'9')) return 0;
    for (int i = 0; i < n; ++i) {
        const wchar_t c = s[i];
        if (IsHigh(c) && i + 1 < n && IsLow(s[i + 1])) ++i;
        else if (IsHigh(c) || IsLow(c) || QzXmlEndsName(c)) return 0;
    }
    return 1;
}

// A text written as it stands (a CDATA section, a document type's text):
// no zero and no lone surrogate, which only references could carry.
int StandsAsItIs(const Qz_WString& text)
{
    const wchar_t* s = text.GetString();
    const int n = text.GetLength();
    for (int i = 0; i < n; ++i) {
        const wchar_t c = s[i];
        if (IsHigh(c) && i + 1 < n && IsLow(s[i + 1])) ++i;
        else if (c == 0 || IsHigh(c) || IsLow(c)) return 0;
    }
    return 1;
}

// A document type's text read back whole: it ends where the reader finds
// the declaration's ">".
int IsDoctypeText(const Qz_WString& text)
{
    if (!StandsAsItIs(text)) return 0;
    const int n = text.GetLength();
    Qz_WString closed(text);
    closed.Append(L'>');
    return closed.GetLength() == n + 1 && QzXmlDoctypeEnd(closed.GetString(), 0, n + 1) == n;
}

int IsElementKind(int kind)
{
    return kind == QZ_NODE_ELEMENT || kind == QZ_NODE_EMPTY || kind == QZ_NODE_TEXTONLY || kind == QZ_NODE_CDATAONLY;
}

// The children a text load keeps (comments and blank nodes it leaves out).
int KeptChildren(const Qz_DOMElemList* kids, const Qz_DOMElement** only)
{
    int kept = 0;
    for (int i = 0, n = kids ? kids->Count() : 0; i < n; ++i) {
        const Qz_DOMElement* c = kids->GetItem(i);
        if (!c || c->GetType() == QZ_NODE_COMMENT || c->GetType() == QZ_NODE_WHITESPACE) continue;
        if (kept++ == 0) *only = c;
    }
    return kept;
}

// Why the text form cannot hold the node as it was read, or null. depth is
// its nesting (0 at the top).
const wchar_t* TextFormFault(const Qz_DOMElement& e, int depth)
{
    const int kind = e.GetType();
    const Qz_WString& tag = e.GetTag();
    const Qz_WString& text = e.GetValue();
    const int attrs = e.GetAttrList() ? e.GetAttrList()->Count() : 0;
    const Qz_DOMElemList* kids = e.GetChildList();
    const int nKids = kids ? kids->Count() : 0;
    switch (kind) {
    case QZ_NODE_TEXT:
    case QZ_NODE_CDATA:
    case QZ_NODE_COMMENT:
    case QZ_NODE_WHITESPACE:
    case QZ_NODE_DOCTYPE:
        if (attrs || nKids) return L"a text, comment or document type holds attributes or nodes";
        if (kind == QZ_NODE_DOCTYPE) return Is(tag, L"DOCTYPE") && IsDoctypeText(text) ? nullptr
                                                                                      : L"a document type the text form cannot hold";
        if (!tag.IsEmpty()) return L"a text or comment has a name";
        if (kind == QZ_NODE_COMMENT) return nullptr;
        if (kind == QZ_NODE_WHITESPACE) {
            for (int i = 0; i < text.GetLength(); ++i) {
                const wchar_t c = text.GetString()[i];
                if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\n') return L"a blank node holds more than blanks";
            }
            return nullptr;
        }
        if (depth == 0) return L"text outside the elements";
        if (kind == QZ_NODE_TEXT && text.IsEmpty()) return L"an empty text";
        if (kind == QZ_NODE_CDATA && !StandsAsItIs(text)) return L"a CDATA section holds a zero or a lone surrogate";
        return nullptr;
    case QZ_NODE_PI:
        if (nKids == 0) {
            if (!IsName(tag, 1)) return L"an instruction's name the text form cannot hold";
            if (!text.IsEmpty()) return L"an instruction holds a text";
            return nullptr;
        }
        // With children it is an element named "xml".
        if (!Is(tag, L"xml")) return L"an instruction holds nodes";
        if (!text.IsEmpty()) return L"an element holds a text beside its nodes";
        break;
    case QZ_NODE_ELEMENT:
    case QZ_NODE_EMPTY:
    case QZ_NODE_TEXTONLY:
    case QZ_NODE_CDATAONLY:
        if (!IsName(tag, 0)) return L"an element name the text form cannot hold";
        if (kind != QZ_NODE_EMPTY && Is(tag, L"xml")) return L"an element named \"xml\" is read as an instruction";
        if (kind != QZ_NODE_ELEMENT && nKids) return L"an element of one text holds nodes";
        if (kind == QZ_NODE_ELEMENT || kind == QZ_NODE_EMPTY) {
            if (!text.IsEmpty()) return L"an element holds a text beside its nodes";
        } else if (kind == QZ_NODE_TEXTONLY ? text.IsEmpty() : !StandsAsItIs(text)) {
            return L"an element's text the text form cannot hold";
        }
        if (kind == QZ_NODE_ELEMENT) {
            const Qz_DOMElement* only = nullptr;
            if (KeptChildren(kids, &only) == 1 && (only->GetType() == QZ_NODE_TEXT || only->GetType() == QZ_NODE_CDATA))
                return L"an element's one text is held as a node";
        }
        if (kind != QZ_NODE_EMPTY && depth >= kMaxDepth) return L"elements are nested too deeply";
        break;
    default:
        return L"a node has an unknown kind";
    }
    return nullptr;
}

// Whether the top of the document holds an element, as a text load needs
// (an empty document aside).
int HoldsElement(const Qz_DOMElemList& top, int from)
{
    if (top.Count() == from) return 1;
    for (int i = from; i < top.Count(); ++i) {
        const Qz_DOMElement* e = top.GetItem(i);
        if (e && (IsElementKind(e->GetType()) || (e->GetType() == QZ_NODE_PI && e->GetChildCount() > 0))) return 1;
    }
    return 0;
}

// Reads the form field by field; the first problem stops the reading and is
// kept as the reason.
class BinIn {
 public:
    BinIn(const char* p, int n, int anyTree = 0)
        : m_p(reinterpret_cast<const unsigned char*>(p)), m_left(static_cast<size_t>(n)), m_anyTree(anyTree) {}

    // Whether a tree the text form cannot hold is taken as it stands.
    int AnyTree() const { return m_anyTree; }

    const wchar_t* Error() const { return m_error; }
    size_t Offset() const { return m_offset; }
    size_t Left() const { return m_left; }
    int Ok() const { return m_error == nullptr; }
    void Fail(const wchar_t* why)
    {
        if (!m_error) m_error = why;
    }

    unsigned U8() { return Take(1) ? m_last[0] : 0; }
    unsigned U16() { return Take(2) ? m_last[0] | (m_last[1] << 8) : 0; }
    unsigned U32()
    {
        if (!Take(4)) return 0;
        return m_last[0] | (m_last[1] << 8) | (m_last[2] << 16) | (static_cast<unsigned>(m_last[3]) << 24);
    }
    // A count of items of at least itemSize bytes each that must fit in what
    // is left.
    unsigned Count(size_t itemSize)
    {
        unsigned n = U32();
        if (Ok() && static_cast<unsigned long long>(n) * itemSize > m_left) {
            Fail(L"a count is larger than the data that follows it");
            return 0;
        }
        return n;
    }
    // With share, a short text takes the block of an equal recent one (the
    // many equal names and small values of a document).
    void Str(Qz_WString& out, int share = 0)
    {
        unsigned n = Count(2);
        if (!Ok()) return;
        if (n == 0) {
            out.Empty();
            return;
        }
        if (share && n <= 32) {
            wchar_t w[32];
            Take(2 * static_cast<size_t>(n));
            for (unsigned i = 0; i < n; ++i) w[i] = static_cast<wchar_t>(m_last[2 * i] | (m_last[2 * i + 1] << 8));
            QzInternText(m_intern, kSlots, w, static_cast<int>(n), out);
            return;
        }
        wchar_t* w = out.GetBuffer(static_cast<int>(n));
        if (!w) {
            Fail(L"out of memory");
            return;
        }
        Take(2 * static_cast<size_t>(n));
        for (unsigned i = 0; i < n; ++i) w[i] = static_cast<wchar_t>(m_last[2 * i] | (m_last[2 * i + 1] << 8));
        out.ReleaseBuffer(static_cast<int>(n));
    }

 private:
    int Take(size_t n)
    {
        if (m_error) return 0;
        if (n > m_left) {
            Fail(L"the data ends before the document does");
            return 0;
        }
        m_last = m_p;
        m_p += n;
        m_left -= n;
        m_offset += n;
        return 1;
    }

    const unsigned char* m_p;
    const unsigned char* m_last = nullptr;
    size_t m_left;
    int m_anyTree;
    size_t m_offset = 0;
    const wchar_t* m_error = nullptr;
    enum { kSlots = 256 };
    Qz_WString m_intern[kSlots];
};

void ReadNodes(BinIn& in, Qz_DOMElemList& into, unsigned count, int depth);

void ReadNode(BinIn& in, Qz_DOMElemList& into, int depth)
{
    unsigned kind = in.U8();
    if (in.Ok() && !KnownKind(kind)) in.Fail(L"a node has an unknown kind");
    Qz_WString tag;
    in.Str(tag, 1);
    if (!in.Ok()) return;
    Qz_DOMElement* e = into.AddElement(QZ_NODE_ELEMENT, nullptr, 0);
    if (!e) {
        in.Fail(L"out of memory");
        return;
    }
    e->SetTag(tag);
    unsigned nAttrs = in.Count(8);
    if (nAttrs > 0) {
        Qz_NamedStrList* attrs = e->AllocAttrList();
        if (!attrs) in.Fail(L"out of memory");
        for (unsigned i = 0; i < nAttrs && in.Ok(); ++i) {
            Qz_NamedStr pair;
            in.Str(pair.name, 1);
            in.Str(pair.value, 1);
            if (!in.Ok()) break;
            if (pair.name.IsEmpty() || attrs->FindId(pair.name) >= 0) in.Fail(L"an attribute name is empty or repeated");
            else if (attrs->Qz_ObjList::Append(&pair) < 0) in.Fail(L"out of memory");
        }
    }
    Qz_WString text;
    in.Str(text);
    unsigned nKids = in.Count(kMinNode);
    if (!in.Ok()) return;
    if (nKids > 0) {
        if (depth >= kMaxDepth) {
            in.Fail(L"elements are nested too deeply");
            return;
        }
        Qz_DOMElemList* kids = e->CreateChildList();
        if (!kids) {
            in.Fail(L"out of memory");
            return;
        }
        ReadNodes(in, *kids, nKids, depth + 1);
    }
    // Kind and text last: a text-only kind given a child list would turn its
    // text into a piece.
    e->SetType(static_cast<int>(kind));
    e->SetValue(text, text.GetLength());
    if (!in.Ok()) return;
    const wchar_t* fault = in.AnyTree() ? nullptr : TextFormFault(*e, depth);
    if (fault) in.Fail(fault);
}

void ReadNodes(BinIn& in, Qz_DOMElemList& into, unsigned count, int depth)
{
    for (unsigned i = 0; i < count && in.Ok(); ++i) ReadNode(in, into, depth);
}

}  // namespace

int Qz_XmlDOM::IsBin(const char* bytes, int len)
{
    if (!bytes) return 0;
    if (len >= 0 && len < kHeaderSize) return 0;
    // Byte by byte: a terminated text (len < 0) shorter than the magic ends
    // the comparison at its terminator.
    for (int i = 0; i < 4; ++i)
        if (bytes[i] != "QzBX"[i]) return 0;
    return 1;
}

int Qz_XmlDOM::SaveBin(Qz_Buffer& out, UINT cp) const
{
    out.Empty();
    BinOut bin;
    bin.U8('Q');
    bin.U8('z');
    bin.U8('B');
    bin.U8('X');
    bin.U16(kVersion);
    bin.U16(0);
    bin.U32(cp ? cp : m_nCodePage);
    int n = m_root.Count();
    bin.U32(static_cast<unsigned>(n));
    for (int i = 0; i < n && !bin.Failed(); ++i) {
        const Qz_DOMElement* e = m_root.GetItem(i);
        if (e) WriteNode(bin, *e);
        else WriteNode(bin, Qz_DOMElement(QZ_NODE_TEXT));
    }
    if (bin.Failed()) return 0;
    out.Set(bin.Data(), bin.Length());
    return out.GetLength();
}

int Qz_XmlDOM::IsTagName(const wchar_t* name, int len)
{
    if (!name) return 0;
    if (len < 0) len = static_cast<int>(wcslen(name));
    Qz_WString text;
    if (len > 0) text.Set(name, len);
    return text.GetLength() == len && IsName(text, 0);
}

int Qz_XmlDOM::LoadBin(const Qz_Buffer& bytes) { return LoadBin(bytes.GetData(), bytes.GetLength()); }

int Qz_XmlDOM::LoadBin(const char* bytes, int len) { return ReadBin(bytes, len, 0); }

int Qz_XmlDOM::LoadBinTree(const Qz_Buffer& bytes) { return ReadBin(bytes.GetData(), bytes.GetLength(), 1); }

int Qz_XmlDOM::ReadBin(const char* bytes, int len, int anyTree)
{
    m_strError.Empty();
    if (!bytes || len < kHeaderSize || !IsBin(bytes, len)) {
        m_strError = L"not the binary form of a document";
        return 0;
    }
    BinIn in(bytes, len, anyTree);
    in.U32();  // the magic, checked above
    unsigned version = in.U16();
    unsigned flags = in.U16();
    UINT cp = in.U32();
    if (version != static_cast<unsigned>(kVersion) || flags != 0) {
        m_strError = L"the binary form has an unknown version";
        return 0;
    }
    unsigned count = in.Count(kMinNode);
    int before = m_root.Count();
    if (in.Ok()) ReadNodes(in, m_root, count, 0);
    if (in.Ok() && in.Left() != 0) in.Fail(L"data follows the last node");
    if (in.Ok() && !anyTree && !HoldsElement(m_root, before)) in.Fail(L"the document holds no element");
    if (!in.Ok()) {
        // Nothing of a damaged form is kept.
        if (m_root.Count() > before) m_root.Delete(before, m_root.Count() - before);
        m_strError.Format(L"byte %d: %s", static_cast<int>(in.Offset()), in.Error());
        return 0;
    }
    m_nCodePage = cp;
    if (cp) m_strCharSet.Set(cp == 1200 || cp == 1201 ? L"utf-16" : qz_findcharset(cp));
    return 1;
}
