// The HTML reader: a forgiving tokenizer that builds ordinary element trees
// from web pages (the error pages of gateways), so that the same searches
// and text access work as on XML documents.
#include "qz/QzClassLib.h"

#include <ctype.h>
#include <string.h>
#include <wchar.h>

#include <new>

namespace {

// Bounds both the stack of open elements and the depth of the tree. Copying an element recurses
// once for each level (Set and Assign call each other), so the limit also keeps that recursion
// finite for a page that opens tags endlessly.
const int kMaxDepth = 2000;

inline int IsWs(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\f'; }
inline int IsAlpha(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
inline wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

// Ignores case, so the tables below match a page's tags even when the builder leaves names as
// written.
int Is(const Qz_WString& tag, const wchar_t* name) { return qz_stricmp2W(tag, name) == 0; }

int IsAnyOf(const Qz_WString& tag, const wchar_t* const* names)
{
    for (; *names; ++names)
        if (Is(tag, *names)) return 1;
    return 0;
}

// These never have content, so they are added as empty nodes and not opened; text after a "br"
// goes to the element around it. Each name list ends in a null, which IsAnyOf needs to stop.
const wchar_t* const kVoid[] = {L"br", L"hr", L"img", L"meta", L"link", L"input", L"area",
                                L"base", L"col", L"param", nullptr};
const wchar_t* const kRaw[] = {L"script", L"style", nullptr};
const wchar_t* const kInline[] = {L"a", L"b", L"i", L"u", L"s", L"em", L"strong", L"font", L"span", L"small",
                                  L"big", L"code", L"tt", L"strike", L"sub", L"sup", L"label", nullptr};

// Which open elements a start tag closes, and where the search for them
// stops (for a paragraph: at the first element that is not inline).
struct CloseRule {
    const wchar_t* tag;
    const wchar_t* closes[4];
    // An empty list (null first) selects the other stop rule: the search ends at the first element
    // that is neither closed by the rule nor listed in kInline.
    const wchar_t* stops[5];
};
const CloseRule kCloseRules[] = {
    {L"p", {L"p", nullptr}, {nullptr}},
    {L"li", {L"li", nullptr}, {L"ul", L"ol", L"menu", L"dir", nullptr}},
    {L"td", {L"td", L"th", nullptr}, {L"tr", L"table", nullptr}},
    {L"th", {L"td", L"th", nullptr}, {L"tr", L"table", nullptr}},
    {L"tr", {L"tr", L"td", L"th", nullptr}, {L"table", L"tbody", L"thead", L"tfoot", nullptr}},
    {L"option", {L"option", nullptr}, {L"select", L"optgroup", L"datalist", nullptr}},
};

// Entities as in XML, plus &nbsp;; unknown ones and bare "&" stay as written.
void DecodeText(const wchar_t* s, int n, Qz_WString& out)
{
    if (!wmemchr(s, L'&', static_cast<size_t>(n))) {
        out.Set(s, n);
        return;
    }
    Qz_WString raw(s, n);
    // This entity is replaced before the XML decoding, which runs once over the result. The order
    // matters: "&amp;nbsp;" does not match here and so comes out as the literal text "&nbsp;".
    const wchar_t* nbsp = L"&nbsp;";
    if (raw.Find(nbsp) >= 0) {
        Qz_WString fixed;
        for (int i = 0, len = raw.GetLength(); i < len;) {
            if (qz_strnicmpW(raw.GetString() + i, nbsp, 6) == 0) {
                fixed.Append(static_cast<wchar_t>(0xA0));
                i += 6;
            } else {
                fixed.Append(raw.GetAt(i));
                ++i;
            }
        }
        raw = fixed;
    }
    out.SetXmlText(raw, raw.GetLength());
}

// Turns page text into elements under the given root list. The open elements form a stack: Run
// cuts the page into text and tags, start tags push, and end tags or the implicit closing rules
// pop. New nodes go to the element on top, or to the root list when nothing is open.
class HtmlBuilder {
 public:
    HtmlBuilder(Qz_DOMElemList& root, int lower, int keepText, int fix)
        : m_root(root), m_lower(lower), m_keepText(keepText), m_fix(fix) {}

    void Run(const wchar_t* s, int n);
    int Elements() const { return m_elements; }

 private:
    Qz_DOMElement* Top() const { return m_depth ? m_stack[m_depth - 1] : nullptr; }
    // The list that takes the next node; null when memory runs out. CreateChildList also converts
    // an element that so far held a single text: in "<p>one<b>" the "one" moves into a text child
    // first, and the "b" follows it.
    Qz_DOMElemList* Receiver()
    {
        Qz_DOMElement* top = Top();
        return top ? top->CreateChildList() : &m_root;
    }
    void Text(const wchar_t* s, int n);
    int StartTag(const wchar_t* s, int n, int lt);
    void EndTag(const Qz_WString& name);
    void CloseImplicitly(const Qz_WString& name);
    // Closes the element at index "to" and all those opened inside it. The elements stay in the
    // tree; they only stop receiving content.
    void Pop(int to) { m_depth = to; }
    // Looks through the whole stack and not just the top, because a "pre" may hold further open
    // elements, such as a "b", whose blanks count too.
    int InPre() const
    {
        for (int i = 0; i < m_depth; ++i)
            if (Is(m_stack[i]->GetTag(), L"pre")) return 1;
        return 0;
    }

    Qz_DOMElemList& m_root;
    int m_lower, m_keepText, m_fix;
    // Pointers to elements owned by the tree, outermost first. They must stay valid while open, so
    // the builder only ever appends to lists and relies on items keeping their address as a list
    // grows.
    Qz_DOMElement* m_stack[kMaxDepth];
    int m_depth = 0;
    int m_elements = 0;
};

void HtmlBuilder::Text(const wchar_t* s, int n)
{
    if (!m_keepText || n <= 0) return;
    // Trimming comes before decoding, so a blank written as an entity stays. Text of nothing but
    // blanks, such as the line breaks between tags, adds no node.
    if (!InPre()) {
        while (n > 0 && IsWs(*s)) ++s, --n;
        while (n > 0 && IsWs(s[n - 1])) --n;
    }
    if (n <= 0) return;
    Qz_WString value;
    DecodeText(s, n, value);
    Qz_DOMElement* top = Top();
    // The first text of an element is kept in the element itself, without a child. Later text goes
    // through Receiver: "a<!-- x -->b" first stores "a" this way, then becomes two text children,
    // "a" and "b".
    if (top && top->GetType() == QZ_NODE_ELEMENT && !top->GetChildList() && top->GetValue().IsEmpty()) {
        top->SetType(QZ_NODE_TEXTONLY);
        top->SetValue(value, value.GetLength());
        return;
    }
    Qz_DOMElemList* list = Receiver();
    Qz_DOMElement* piece = list ? list->AddElement(QZ_NODE_TEXT, nullptr) : nullptr;
    if (piece) piece->SetValue(value, value.GetLength());
}

// Uses the first rule for the new tag and closes the outermost match found before a stop. With
// table, tr, td open, a new "tr" matches td (index 2), then tr (index 1), and stops at table, so
// Pop(1) closes both. In a nested table the inner "table" ends the search, which protects the
// outer row.
void HtmlBuilder::CloseImplicitly(const Qz_WString& name)
{
    for (const CloseRule& rule : kCloseRules) {
        if (!Is(name, rule.tag)) continue;
        int to = -1;
        for (int k = m_depth - 1; k >= 0; --k) {
            const Qz_WString& open = m_stack[k]->GetTag();
            if (IsAnyOf(open, rule.closes)) {
                to = k;
                continue;
            }
            // For "p", an open "b" is passed over, so "<p><b>x<p>" closes both, while a "div"
            // between the two paragraphs ends the search and nothing is closed.
            if (rule.stops[0] ? IsAnyOf(open, rule.stops) : !IsAnyOf(open, kInline)) break;
        }
        if (to >= 0) Pop(to);
        return;
    }
}

void HtmlBuilder::EndTag(const Qz_WString& name)
{
    // The nearest open element of that name is closed together with everything inside it: in
    // "<b><i>x</b>" the "i" ends too.
    for (int k = m_depth - 1; k >= 0; --k) {
        if (Is(m_stack[k]->GetTag(), name)) {
            Pop(k);
            return;
        }
    }
    // A stray end tag is ignored.
}

// Reads a start tag whose name starts at lt + 1; answers the position after
// its ">", or -1 when the text ends first.
int HtmlBuilder::StartTag(const wchar_t* s, int n, int lt)
{
    int i = lt + 1;
    int from = i;
    while (i < n && !IsWs(s[i]) && s[i] != L'>' && s[i] != L'/') ++i;
    Qz_WString name(s + from, i - from);
    if (m_lower) {
        for (int k = 0; k < name.GetLength(); ++k) name.SetAt(k, Lower(name.GetAt(k)));
    }
    // The tag is built aside and joins the tree only once its ">" is reached, so an unfinished tag
    // leaves no half-read element behind.
    Qz_DOMElement tag(QZ_NODE_ELEMENT, name);
    int selfClosed = 0;
    for (;;) {
        while (i < n && IsWs(s[i])) ++i;
        if (i >= n) return -1;
        if (s[i] == L'>') {
            ++i;
            break;
        }
        if (s[i] == L'/') {
            if (i + 1 < n && s[i + 1] == L'>') {
                selfClosed = 1;
                i += 2;
                break;
            }
            ++i;
            continue;
        }
        int an = i;
        while (i < n && !IsWs(s[i]) && s[i] != L'>' && s[i] != L'=' && !(s[i] == L'/' && i + 1 < n && s[i + 1] == L'>')) ++i;
        if (i == an) ++i;  // a lone "=": skipped
        Qz_WString attr(s + an, i - an);
        if (m_lower) {
            for (int k = 0; k < attr.GetLength(); ++k) attr.SetAt(k, Lower(attr.GetAt(k)));
        }
        while (i < n && IsWs(s[i])) ++i;
        Qz_WString value;
        if (i < n && s[i] == L'=') {
            ++i;
            while (i < n && IsWs(s[i])) ++i;
            if (i >= n) return -1;
            int vf, vt;
            if (s[i] == L'"' || s[i] == L'\'') {
                wchar_t q = s[i++];
                vf = i;
                // Only the matching quote ends the value, so it may contain ">" and blanks.
                const wchar_t* close = static_cast<const wchar_t*>(wmemchr(s + i, q, static_cast<size_t>(n - i)));
                if (!close) return -1;
                vt = static_cast<int>(close - s);
                i = vt + 1;
            } else {
                // An unquoted value ends at a blank or ">" only. A slash belongs to it: "<a
                // href=/x/>" gives "/x/" and the element stays open.
                vf = i;
                while (i < n && !IsWs(s[i]) && s[i] != L'>') ++i;
                vt = i;
            }
            DecodeText(s + vf, vt - vf, value);
        }
        if (!attr.IsEmpty() && !tag.GetAttrItem(attr)) tag.AddAttrStr(attr, value);  // the first one wins
    }
    // Must run before Receiver, which looks at the top of the stack: otherwise a second "li" would
    // land inside the first instead of beside it.
    if (m_fix) CloseImplicitly(name);
    Qz_DOMElemList* list = Receiver();
    // When memory runs out the element is lost, but the position after the tag is still returned,
    // so reading goes on.
    if (!list) return i;
    int isVoid = selfClosed || IsAnyOf(name, kVoid);
    tag.SetType(isVoid ? QZ_NODE_EMPTY : QZ_NODE_ELEMENT);
    if (list->Add(tag) < 0) return i;
    ++m_elements;
    // Add stored a copy, so the list's own element is fetched here; changes to the local one would
    // no longer reach the tree.
    Qz_DOMElement* e = list->GetItem(list->Count() - 1);
    if (isVoid || !e) return i;
    // The content is neither tokenised, trimmed nor decoded: in "<script>if (a<b) x();</script>"
    // the "<b" stays text. The end tag is consumed here as well, so the element is never pushed.
    // Without an end tag the rest of the page is its content.
    if (IsAnyOf(name, kRaw)) {
        // Raw text up to the end tag of the same name.
        int k = i;
        for (; k + 1 < n; ++k) {
            if (s[k] == L'<' && s[k + 1] == L'/' && k + 2 + name.GetLength() <= n &&
                qz_strnicmpW(s + k + 2, name, name.GetLength()) == 0)
                break;
        }
        if (k + 1 >= n) k = n;
        if (k > i && m_keepText) {
            e->SetType(QZ_NODE_TEXTONLY);
            e->SetValue(s + i, k - i);
        }
        if (k >= n) return n;
        const wchar_t* gt = static_cast<const wchar_t*>(wmemchr(s + k, L'>', static_cast<size_t>(n - k)));
        return gt ? static_cast<int>(gt - s) + 1 : n;
    }
    // At the limit the element is in the tree but not opened, so what follows becomes its sibling
    // under the deepest open element.
    if (m_depth < kMaxDepth) m_stack[m_depth++] = e;
    return i;
}

void HtmlBuilder::Run(const wchar_t* s, int n)
{
    // "pos" is where the search for "<" resumes, "textStart" where the pending text begins. A "<"
    // that starts no tag moves only "pos": in "a < b<br>" the first "<" is at 2, the search goes
    // on from 3, and the tag at 5 sends out "a < b" whole.
    int pos = 0, textStart = 0;
    while (pos < n) {
        const wchar_t* p = static_cast<const wchar_t*>(wmemchr(s + pos, L'<', static_cast<size_t>(n - pos)));
        if (!p || p + 1 >= s + n) break;
        int lt = static_cast<int>(p - s);
        wchar_t c = s[lt + 1];
        int after = -1;
        if (c == L'!' || c == L'?') {
            Text(s + textStart, lt - textStart);
            if (c == L'!' && lt + 3 < n && s[lt + 2] == L'-' && s[lt + 3] == L'-') {
                int k = lt + 4;
                while (k + 2 < n && !(s[k] == L'-' && s[k + 1] == L'-' && s[k + 2] == L'>')) ++k;
                after = k + 2 < n ? k + 3 : n;  // comments are dropped
            } else if (c == L'!' && n - lt >= 9 && wcsncmp(s + lt, L"<![CDATA[", 9) == 0) {
                int k = lt + 9;
                while (k + 2 < n && !(s[k] == L']' && s[k + 1] == L']' && s[k + 2] == L'>')) ++k;
                Text(s + lt + 9, (k + 2 < n ? k : n) - (lt + 9));
                after = k + 2 < n ? k + 3 : n;
            } else {
                // Declarations and processing instructions are dropped.
                const wchar_t* gt = static_cast<const wchar_t*>(wmemchr(s + lt, L'>', static_cast<size_t>(n - lt)));
                after = gt ? static_cast<int>(gt - s) + 1 : n;
            }
        } else if (c == L'/' && lt + 2 < n && IsAlpha(s[lt + 2])) {
            Text(s + textStart, lt - textStart);
            int k = lt + 2;
            while (k < n && !IsWs(s[k]) && s[k] != L'>') ++k;
            EndTag(Qz_WString(s + lt + 2, k - (lt + 2)));
            const wchar_t* gt = static_cast<const wchar_t*>(wmemchr(s + k, L'>', static_cast<size_t>(n - k)));
            after = gt ? static_cast<int>(gt - s) + 1 : n;
        } else if (IsAlpha(c)) {
            // The pending text goes out first, while the stack still shows the element it belongs
            // to.
            Text(s + textStart, lt - textStart);
            after = StartTag(s, n, lt);
            if (after < 0) return;  // an unfinished tag ends the page
        } else {
            pos = lt + 1;  // "<" as text
            continue;
        }
        pos = textStart = after;
    }
    // Whatever follows the last tag. After markup that ran to the end, textStart equals n and Text
    // does nothing.
    Text(s + textStart, n - textStart);
}

// The charset of the first <meta ...charset...> in bytes of an ASCII-based
// code page; 0 when none is named or known.
UINT MetaCharset(const char* b, int n)
{
    for (int i = 0; i + 5 < n; ++i) {
        if (b[i] != '<' || _strnicmp(b + i + 1, "meta", 4) != 0) continue;
        const char* end = static_cast<const char*>(memchr(b + i, '>', static_cast<size_t>(n - i)));
        if (!end) return 0;
        for (const char* p = b + i; p + 7 < end; ++p) {
            if (_strnicmp(p, "charset", 7) != 0) continue;
            // Skipping these characters serves both forms, charset="utf-8" and content="text/html;
            // charset=utf-8". If the name is unknown, the search continues in the same tag and
            // then in later ones.
            p += 7;
            while (p < end && (*p == ' ' || *p == '=' || *p == '"' || *p == '\'')) ++p;
            char name[64];
            int k = 0;
            // At most 63 characters are taken, which leaves room for the closing zero. The cast
            // matters because isalnum is undefined for negative values other than EOF.
            while (p < end && k < 63 && (isalnum(static_cast<unsigned char>(*p)) || *p == '-' || *p == '_' || *p == '.' || *p == ':'))
                name[k++] = *p++;
            name[k] = 0;
            UINT cp = k ? qz_findcodepageA(name) : 0;
            if (cp) return cp;
        }
        i = static_cast<int>(end - b);
    }
    return 0;
}

}  // namespace

Qz_HtmlDOM::Qz_HtmlDOM(int lowerTags, int keepText, int fixNesting)
    : m_root(nullptr), m_nCodePage(0), m_nLowerTags(lowerTags), m_nKeepText(keepText), m_nFixNesting(fixNesting)
{
}

Qz_HtmlDOM::~Qz_HtmlDOM() {}

int Qz_HtmlDOM::Load(const Qz_Buffer& bytes) { return Load(bytes.GetData(), bytes.GetLength()); }

// A byte order mark decides the encoding first, then a charset named in the page, then
// m_nCodePage. The answer is 1 only when at least one element was added, so a page of plain text
// gives 0.
int Qz_HtmlDOM::Load(const char* bytes, int len)
{
    if (!bytes || len <= 0) return 0;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    Qz_WString text;
    if (len >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        int be = b[0] == 0xFE, n = (len - 2) / 2;
        wchar_t* w = n > 0 ? text.GetBuffer(n) : nullptr;
        if (!w) return 0;
        // Joins two bytes to a unit in either order. For FE FF 00 41, "be" is 1, so the low byte
        // is b[3] and the high byte b[2], giving 0x41. An odd last byte is dropped by the division
        // above.
        for (int i = 0; i < n; ++i) w[i] = static_cast<wchar_t>(b[2 + 2 * i + be] | (b[3 + 2 * i - be] << 8));
        text.ReleaseBuffer(n);
    } else if (len >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        text.Set(bytes + 3, len - 3, 65001);
    } else {
        UINT cp = MetaCharset(bytes, len);
        if (cp == 1200 || cp == 1201) cp = 65001;  // a UTF-16 name in 8-bit bytes
        if (!cp) cp = m_nCodePage;
        text.Set(bytes, len, cp);
    }
    // Like the XML parser, the text ends at a zero character.
    int n = static_cast<int>(wcsnlen(text.GetString(), static_cast<size_t>(text.GetLength())));
    // Made on the heap because its stack array is large: 2000 pointers, about 16 KB at 8 bytes
    // each.
    HtmlBuilder* builder = new (std::nothrow) HtmlBuilder(m_root, m_nLowerTags, m_nKeepText, m_nFixNesting);
    if (!builder) return 0;
    builder->Run(text.GetString(), n);
    int elements = builder->Elements();
    delete builder;
    return elements > 0 ? 1 : 0;
}
