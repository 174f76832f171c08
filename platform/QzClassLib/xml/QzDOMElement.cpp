// XML nodes and node lists, with their pool handlers. Copies are deep: an
// element copy gets its own child list (the attribute list shares its item
// array until one side writes), so changing a copy never shows in the
// original.
#include "QzClassInternal.h"

#include <new>
#include <wchar.h>

namespace {
// Constant-initialised (constexpr constructors): nothing runs or allocates
// before first use.
Qz_DOMElemHandler g_elemHandler;
Qz_DOMElemListHandler g_elemListHandler;

int IsElementKind(int kind)
{
    return kind == QZ_NODE_ELEMENT || kind == QZ_NODE_EMPTY || kind == QZ_NODE_TEXTONLY ||
           kind == QZ_NODE_CDATAONLY;
}

Qz_NamedStrList* NewAttrList(const Qz_NamedStrList* src)
{
    return static_cast<Qz_NamedStrList*>(Qz_NamedStrListHandler::Get()->NewItem(src));
}

// 0 when memory ran out for the piece.
int AppendItem(Qz_WString& out, const Qz_WString& item, int from, int count = -1)
{
    if (count < 0) count = item.GetLength() - from;
    if (count > 0) out.Set(item.GetString() + from, count);
    else out.Empty();
    return count <= 0 || !out.IsEmpty();
}
}  // namespace

// --- handlers -----------------------------------------------------------------

Qz_DOMElemHandler* Qz_DOMElemHandler::Get() { return &g_elemHandler; }
void Qz_DOMElemHandler::Construct(void* obj) { new (obj) Qz_DOMElement(); }
void Qz_DOMElemHandler::Destroy(void* obj) { static_cast<Qz_DOMElement*>(obj)->~Qz_DOMElement(); }
void Qz_DOMElemHandler::Copy(void* dst, const void* src)
{
    static_cast<Qz_DOMElement*>(dst)->Set(*static_cast<const Qz_DOMElement*>(src));
}
int Qz_DOMElemHandler::Compare(const void*, const void*) { return -1; }

Qz_DOMElemListHandler* Qz_DOMElemListHandler::Get() { return &g_elemListHandler; }
void Qz_DOMElemListHandler::Construct(void* obj) { new (obj) Qz_DOMElemList(); }
void Qz_DOMElemListHandler::Destroy(void* obj) { static_cast<Qz_DOMElemList*>(obj)->~Qz_DOMElemList(); }
void Qz_DOMElemListHandler::Copy(void* dst, const void* src)
{
    static_cast<Qz_DOMElemList*>(dst)->Assign(*static_cast<const Qz_DOMElemList*>(src));
}
int Qz_DOMElemListHandler::Compare(const void*, const void*) { return -1; }

// --- element ------------------------------------------------------------------

Qz_DOMElement::Qz_DOMElement(int kind, const wchar_t* tag)
    : m_nType(kind), m_strTag(), m_pAttrList(nullptr), m_pChildList(nullptr), m_strValue(),
      m_pParentList(nullptr)
{
    if (tag) m_strTag.Set(tag);
}

Qz_DOMElement::Qz_DOMElement(const Qz_DOMElement& other)
    : m_nType(QZ_NODE_ELEMENT), m_strTag(), m_pAttrList(nullptr), m_pChildList(nullptr), m_strValue(),
      m_pParentList(nullptr)
{
    Set(other);
}

Qz_DOMElement& Qz_DOMElement::operator=(const Qz_DOMElement& other)
{
    Set(other);
    return *this;
}

Qz_DOMElement::~Qz_DOMElement() { Clear(); }

void Qz_DOMElement::Set(const Qz_DOMElement& other)
{
    if (&other == this) return;
    // Copy first: other may live inside this element's own subtree.
    Qz_WString tag(other.m_strTag);
    Qz_WString value(other.m_strValue);
    Qz_NamedStrList* attrs = other.m_pAttrList ? NewAttrList(other.m_pAttrList) : nullptr;
    Qz_DOMElemList* kids = nullptr;
    if (other.m_pChildList) {
        kids = static_cast<Qz_DOMElemList*>(g_elemListHandler.NewItem());
        if (kids) kids->Assign(*other.m_pChildList);
    }
    int kind = other.m_nType;
    Clear();
    m_nType = kind;
    m_strTag = tag;
    m_strValue = value;
    m_pAttrList = attrs;
    m_pChildList = kids;
    if (kids) kids->m_pOwner = this;
}

void Qz_DOMElement::Take(Qz_DOMElement& src)
{
    Clear();
    m_nType = src.m_nType;
    m_strTag = src.m_strTag;
    m_strValue = src.m_strValue;
    m_pAttrList = src.m_pAttrList;
    m_pChildList = src.m_pChildList;
    if (m_pChildList) m_pChildList->m_pOwner = this;
    src.m_pAttrList = nullptr;
    src.m_pChildList = nullptr;
    src.Clear();
}

void Qz_DOMElement::Clear()
{
    ClearAttrList();
    ClearChildList();
    m_strTag.Empty();
    m_strValue.Empty();
    m_nType = QZ_NODE_ELEMENT;
}

Qz_NamedStrList* Qz_DOMElement::AllocAttrList()
{
    if (!m_pAttrList) m_pAttrList = NewAttrList(nullptr);
    return m_pAttrList;
}

void Qz_DOMElement::ClearAttrList()
{
    if (m_pAttrList) Qz_NamedStrListHandler::Get()->ReleaseItem(m_pAttrList);
    m_pAttrList = nullptr;
}

int Qz_DOMElement::GetAttrCount() const { return m_pAttrList ? m_pAttrList->Count() : 0; }

Qz_NamedStr* Qz_DOMElement::GetAttrItem(const wchar_t* name)
{
    return m_pAttrList ? m_pAttrList->GetItem(m_pAttrList->FindId(name)) : nullptr;
}

Qz_NamedStr* Qz_DOMElement::GetAttrItem(int i) { return m_pAttrList ? m_pAttrList->GetItem(i) : nullptr; }

Qz_WString Qz_DOMElement::GetAttrStr(const wchar_t* name) const
{
    if (!m_pAttrList) return Qz_WString();
    return m_pAttrList->GetValue(name);
}

int Qz_DOMElement::AddAttrStr(const wchar_t* name, const wchar_t* value, int replace)
{
    if (!name || !*name) return -1;
    Qz_NamedStrList* list = AllocAttrList();
    return list ? list->AddStr(name, value, replace) : -1;
}

int Qz_DOMElement::AddAttrShared(const wchar_t* name, const Qz_WString& value)
{
    if (!name || !*name) return -1;
    Qz_NamedStrList* list = AllocAttrList();
    return list ? list->AddShared(name, value) : -1;
}

int Qz_DOMElement::AddAttrItem(const wchar_t* name, const wchar_t* value, int)
{
    return AddAttrStr(name, value, 1);
}

const Qz_WString& Qz_DOMElement::GetAttrItemNN(const wchar_t* name) const
{
    return m_pAttrList ? m_pAttrList->GetValue(name) : Qz_WString::EmptyString();
}

const Qz_NamedStr& Qz_DOMElement::GetSafeAttrItem(const wchar_t* name) const
{
    const Qz_NamedStr* p = m_pAttrList ? m_pAttrList->GetItem(m_pAttrList->FindId(name)) : nullptr;
    return p ? *p : Qz_NamedStrList::EmptyPair();
}

int Qz_DOMElement::RemoveAttr(const wchar_t* name)
{
    int i = m_pAttrList ? m_pAttrList->FindId(name) : -1;
    if (i < 0) return 0;
    m_pAttrList->Delete(i, 1);
    return 1;
}

void QzInternText(Qz_WString* table, int slots, const wchar_t* text, int n, Qz_WString& out)
{
    if (!table || n <= 0 || n > 32 || slots <= 0) {
        out.Set(text, n);
        return;
    }
    out = QzInternSlot(table, slots, text, n);
}

namespace {

struct Span {
    const wchar_t* p;
    int n;
};

inline int IsAttrWs(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// The first quote q or backslash at or after i, or n: eight units compared
// at a time.
inline int QuoteOrBackslash(const wchar_t* s, int i, int n, wchar_t q)
{
    const __m128i kq = _mm_set1_epi16(static_cast<short>(q)), kb = _mm_set1_epi16(static_cast<short>(L'\\'));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const int bits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, kq), _mm_cmpeq_epi16(v, kb)));
        if (bits) return i + __builtin_ctz(static_cast<unsigned>(bits)) / 2;
    }
    while (i < n && s[i] != q && s[i] != L'\\') ++i;
    return i;
}

// The next pair of the common attribute text: name="value" or name='value',
// blanks allowed around "=", no backslash before a quote. Answers 1 with the
// pair, 0 at the end, or -1 for any other form (read by the general path).
int NextSimpleAttr(const wchar_t* s, int n, int& i, Span& name, Span& value)
{
    while (i < n && IsAttrWs(s[i])) ++i;
    if (i >= n) return 0;
    int from = i;
    while (i < n && !IsAttrWs(s[i]) && s[i] != L'=' && s[i] != L'"' && s[i] != L'\'' && s[i] != L'\\') ++i;
    if (i == from) return -1;
    name.p = s + from;
    name.n = i - from;
    while (i < n && IsAttrWs(s[i])) ++i;
    if (i >= n || s[i] != L'=') return -1;
    ++i;
    while (i < n && IsAttrWs(s[i])) ++i;
    if (i >= n || (s[i] != L'"' && s[i] != L'\'')) return -1;
    wchar_t q = s[i];
    int v = ++i;
    while ((i = QuoteOrBackslash(s, i, n, q)) < n && s[i] != q) {
        if (i + 1 < n && (s[i + 1] == L'"' || s[i + 1] == L'\'')) return -1;
        ++i;
    }
    if (i >= n || (i > v && s[i - 1] == L'\\')) return -1;
    value.p = s + v;
    value.n = i - v;
    ++i;
    return i < n && !IsAttrWs(s[i]) ? -1 : 1;
}

// Adds parsed attributes to a list: a repeated name (without case) keeps its
// first place and takes the later value. Past a few attributes the names are
// found through a hash index, so that a tag with very many attributes loads
// in time linear in its length. Each pair is made in its slot of the list,
// without a temporary to copy.
class AttrAdder {
 public:
    explicit AttrAdder(Qz_NamedStrList* list) : m_list(list) {}

    // The pair of the name (a decoded name that is not empty): the one the
    // list has, with its value to be replaced, or a new last one. Null when
    // memory runs out.
    Qz_NamedStr* PairFor(const Qz_WString& name)
    {
        int at = Find(name);
        if (at >= 0) {
            Qz_NamedStr* pair = m_list->GetItem(at);
            if (pair && at < m_known) m_pairs[at] = pair;
            return pair;
        }
        at = m_list->Count();
        Qz_NamedStr* pair = static_cast<Qz_NamedStr*>(m_list->Qz_ObjList::GetItem(at, 1));
        if (!pair) return nullptr;
        pair->name = name;
        if (m_indexed && !m_index.Add(name, at)) m_indexed = 0;
        if (at == m_known && at < kLinear) m_pairs[m_known++] = pair;
        return pair;
    }

    // 0 when memory runs out for the pair.
    int Add(const Qz_WString& name, const Qz_WString& value)
    {
        if (name.IsEmpty()) return 1;
        Qz_NamedStr* pair = PairFor(name);
        if (pair) pair->value = value;
        return pair != nullptr;
    }

 private:
    enum { kLinear = 16 };

    int Find(const Qz_WString& name)
    {
        const int count = m_list->Count();
        if (!m_indexed && count >= kLinear) {
            m_indexed = 1;
            for (int i = 0; i < count && m_indexed; ++i)
                if (!m_index.Add(m_list->GetItem(i)->name, i)) m_indexed = 0;
        }
        if (m_indexed) return m_index.Find(name);
        // Letters fold one by one, so names of other lengths never match.
        const int len = name.GetLength();
        if (m_known == count) return FindKnown(name, len);
        for (int i = 0; i < count; ++i) {
            const Qz_NamedStr* p = static_cast<const Qz_NamedStr*>(m_list->PeekItem(i));
            if (p && p->name.GetLength() == len && qz_stricmp2W(p->name, name) == 0) return i;
        }
        return -1;
    }

    // Find among the pairs this adder made in a list that held none before:
    // a name that shares the block of an earlier one is the same, and two
    // ASCII first letters that differ without case tell names apart (only
    // ASCII folds to ASCII).
    int FindKnown(const Qz_WString& name, int len) const
    {
        const wchar_t* s = name.GetString();
        for (int i = 0; i < m_known; ++i) {
            const Qz_WString& other = m_pairs[i]->name;
            if (other.GetLength() != len) continue;
            const wchar_t* o = other.GetString();
            if (o == s) return i;
            if (o[0] < 0x80 && s[0] < 0x80 && AsciiFold(o[0]) != AsciiFold(s[0])) continue;
            if (qz_stricmp2W(o, s) == 0) return i;
        }
        return -1;
    }
    static unsigned AsciiFold(wchar_t c) { return c >= L'A' && c <= L'Z' ? c + 32u : c; }

    Qz_NamedStrList* m_list;
    Qz_NameIndex m_index;
    int m_indexed = 0;
    // The first pairs, while the adder made every pair of the list.
    const Qz_NamedStr* m_pairs[kLinear];
    int m_known = 0;
};

// About how many attributes a tag's text holds: its "=" signs, at most a
// few dozen (a value full of them must not make a large list).
int AttrCountGuess(const wchar_t* s, int n)
{
    enum { kMost = 64 };
    const __m128i eq = _mm_set1_epi16(static_cast<short>(L'='));
    int count = 0, i = 0;
    // Eight units at a time, a bit of the mask for each "=" (few of them:
    // counted one by one).
    for (; i + 8 <= n && count < kMost; i += 8) {
        const __m128i hit = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), eq);
        for (unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(hit, _mm_setzero_si128())));
             bits; bits &= bits - 1)
            ++count;
    }
    for (; i < n && count < kMost; ++i) count += s[i] == L'=';
    return count < kMost ? count : kMost;
}

}  // namespace

int Qz_DOMElement::ParseAttrs(const wchar_t* text, int n, Qz_WString* intern)
{
    ClearAttrList();
    if (!text || n <= 0) return 1;
    Qz_NamedStrList* list = AllocAttrList();
    if (!list) return 0;
    list->Reserve(AttrCountGuess(text, n));
    AttrAdder adder(list);
    const int slots = Qz_XmlDOMCtxHandler::kInternSlots;
    Span name, value;
    int i = 0, r;
    Qz_WString pairName;
    while ((r = NextSimpleAttr(text, n, i, name, value)) > 0) {
        // A name or value that comes out empty is one memory could not hold.
        // A short plain name is the table's own entry, shared by the pair
        // without a copy of the name held in between.
        const Qz_WString* nameText = &pairName;
        if (QzFindUnit(name.p, L'&', name.n)) pairName.SetXmlText(name.p, name.n);
        else if (intern && name.n <= 32) nameText = &QzInternSlot(intern, slots, name.p, name.n);
        else pairName.Set(name.p, name.n);
        if (nameText->IsEmpty()) return 0;
        Qz_NamedStr* pair = adder.PairFor(*nameText);
        if (!pair) return 0;
        if (QzFindUnit(value.p, L'&', value.n)) pair->value.SetXmlText(value.p, value.n);
        else if (value.n <= 32) QzInternText(intern, slots, value.p, value.n, pair->value);
        else pair->value.Set(value.p, value.n);
        if (value.n > 0 && pair->value.IsEmpty()) return 0;
    }
    if (r < 0) {
        // Another form: the general reading, from the start.
        ClearAttrList();
        return ParseAttrText(text, n);
    }
    if (list->Count() == 0) ClearAttrList();
    return 1;
}

int Qz_DOMElement::ParseAttrText(const wchar_t* text, int n)
{
    Qz_WString all;
    if (text && n != 0) all.Set(text, n);
    if (all.IsEmpty() && text && (n > 0 || (n < 0 && *text))) {
        ClearAttrList();
        return 0;
    }
    Qz_WStrList items;
    int count = all.IsEmpty() ? 0 : items.Parse(all, L" \t\r\n", 0, 1, 1, 0, 1, 0);
    if (count <= 0) {
        ClearAttrList();
        return 1;
    }
    Qz_NamedStrList* list = AllocAttrList();
    if (!list) return 0;
    AttrAdder adder(list);
    // A piece that comes out empty from a text that is not is one memory
    // could not hold.
    int held = 1;
    auto decoded = [&held](Qz_WString& s) {
        if (s.Find(L'&') < 0) return;
        s = s.DecodeXml();
        if (s.IsEmpty()) held = 0;
    };
    // A name waits either for its "=" (state 1) or, after "=", for its value
    // (state 2).
    Qz_WString name, value;
    int state = 0;
    for (int i = 0; i < count; ++i) {
        const Qz_WString& item = items.GetItemNN(i);
        if (item.IsEmpty()) continue;
        int eq = item.Find(L'=');
        if (state == 0) {
            if (eq < 0) {
                name = item;
                state = 1;
            } else if (eq > 0) {
                held &= AppendItem(name, item, 0, eq);
                if (eq + 1 < item.GetLength()) {
                    held &= AppendItem(value, item, eq + 1);
                    state = 3;
                } else {
                    state = 2;
                }
            }
        } else if (state == 1) {
            if (eq == 0) {
                if (item.GetLength() > 1) {
                    held &= AppendItem(value, item, 1);
                    state = 3;
                } else {
                    state = 2;
                }
            }
        } else {
            value = item;
            state = 3;
        }
        if (state == 3) {
            value.TrimUnquote(0);
            decoded(value);
            decoded(name);
            held &= adder.Add(name, value);
            value.Empty();
            state = 0;
        }
    }
    if (state == 1 || state == 2) {
        decoded(name);
        held &= adder.Add(name, Qz_WString());
    }
    return held;
}

Qz_WString Qz_DOMElement::GetText() const
{
    if (m_nType == QZ_NODE_TEXTONLY || m_nType == QZ_NODE_CDATAONLY) return m_strValue;
    Qz_WString out;
    if (m_nType != QZ_NODE_ELEMENT || !m_pChildList) return out;
    int first = 1;
    for (int i = 0, n = m_pChildList->Count(); i < n; ++i) {
        const Qz_DOMElement* c = m_pChildList->GetItem(i);
        if (!c || (c->m_nType != QZ_NODE_TEXT && c->m_nType != QZ_NODE_CDATA)) continue;
        if (!first) out.Append(L'\n');
        out.Append(c->m_strValue);
        first = 0;
    }
    return out;
}

void Qz_DOMElement::SetText(const wchar_t* text)
{
    if (!IsHaveChild()) {
        ClearChildList();
        m_nType = QZ_NODE_TEXTONLY;
        m_strValue.Set(text);
    } else {
        Qz_DOMElement* t = m_pChildList->AddElement(QZ_NODE_TEXT, nullptr);
        if (t) t->m_strValue.Set(text);
    }
}

void Qz_DOMElement::SetCData(const wchar_t* text)
{
    if (!IsHaveChild()) {
        ClearChildList();
        m_nType = QZ_NODE_CDATAONLY;
        m_strValue.Set(text);
    } else {
        Qz_DOMElement* t = m_pChildList->AddElement(QZ_NODE_CDATA, nullptr);
        if (t) t->m_strValue.Set(text);
    }
}

Qz_WString Qz_DOMElement::GetCDataText() const
{
    if (m_nType == QZ_NODE_CDATAONLY) return m_strValue;
    for (int i = 0, n = m_pChildList ? m_pChildList->Count() : 0; i < n; ++i) {
        const Qz_DOMElement* c = m_pChildList->GetItem(i);
        if (c && c->m_nType == QZ_NODE_CDATA) return c->m_strValue;
    }
    return GetText();
}

Qz_DOMElemList* Qz_DOMElement::CreateChildList()
{
    if (m_pChildList) return m_pChildList;
    Qz_DOMElemList* list = static_cast<Qz_DOMElemList*>(g_elemListHandler.NewItem());
    if (!list) return nullptr;
    list->m_pOwner = this;
    m_pChildList = list;
    if (m_nType == QZ_NODE_TEXTONLY || m_nType == QZ_NODE_CDATAONLY) {
        // The single text becomes the first piece of mixed content.
        int piece = m_nType == QZ_NODE_TEXTONLY ? QZ_NODE_TEXT : QZ_NODE_CDATA;
        m_nType = QZ_NODE_ELEMENT;
        if (!m_strValue.IsEmpty() || piece == QZ_NODE_CDATA) {
            Qz_DOMElement* t = list->AddElement(piece, nullptr);
            if (t) t->m_strValue = m_strValue;
        }
        m_strValue.Empty();
    }
    return list;
}

void Qz_DOMElement::ClearChildList()
{
    if (m_pChildList) g_elemListHandler.ReleaseItem(m_pChildList);
    m_pChildList = nullptr;
}

int Qz_DOMElement::GetChildCount() const { return m_pChildList ? m_pChildList->Count() : 0; }

int Qz_DOMElement::GetChildElementCount() const
{
    int count = 0;
    for (int i = 0, n = m_pChildList ? m_pChildList->Count() : 0; i < n; ++i) {
        const Qz_DOMElement* c = m_pChildList->GetItem(i);
        if (c && IsElementKind(c->m_nType)) ++count;
    }
    return count;
}

Qz_DOMElement* Qz_DOMElement::GetChildElement(int k) const
{
    if (k < 0) return nullptr;
    for (int i = 0, n = m_pChildList ? m_pChildList->Count() : 0; i < n; ++i) {
        Qz_DOMElement* c = m_pChildList->GetItem(i);
        if (c && IsElementKind(c->m_nType) && k-- == 0) return c;
    }
    return nullptr;
}

Qz_DOMElement* Qz_DOMElement::GetChildElement(const wchar_t* tag, int k) const
{
    return m_pChildList ? m_pChildList->GetSafeItem(tag, k) : nullptr;
}

int Qz_DOMElement::IsHaveChild() const
{
    if (!m_pChildList) return 0;
    for (int i = 0, n = m_pChildList->Count(); i < n; ++i) {
        const Qz_DOMElement* c = m_pChildList->GetItem(i);
        if (c && IsElementKind(c->m_nType)) return 1;
    }
    return 0;
}

Qz_DOMElement* Qz_DOMElement::AddChildElement(const Qz_DOMElement& elem)
{
    Qz_DOMElement copy(elem);  // elem may be this element or one of its own
    Qz_DOMElemList* list = CreateChildList();
    Qz_DOMElement* added = list ? list->AddElement(QZ_NODE_ELEMENT, nullptr) : nullptr;
    if (added) added->Take(copy);
    return added;
}

Qz_DOMElement* Qz_DOMElement::AddChildElement(int kind, const wchar_t* tag)
{
    Qz_DOMElemList* list = CreateChildList();
    return list ? list->AddElement(kind, tag) : nullptr;
}

Qz_DOMElement* Qz_DOMElement::InsertChildElement(int i, const Qz_DOMElement& elem)
{
    Qz_DOMElement copy(elem);  // elem may be this element or one of its own
    Qz_DOMElemList* list = CreateChildList();
    if (!list) return nullptr;
    int at = list->Insert(i < 0 ? 0 : i, copy);
    return list->GetItem(at);
}

int Qz_DOMElement::RemoveChild(int i)
{
    if (!m_pChildList || i < 0 || i >= m_pChildList->Count()) return 0;
    return m_pChildList->Delete(i, 1) == 0 ? 1 : 0;
}

int Qz_DOMElement::RemoveChild(Qz_DOMElement* child)
{
    if (!child || !m_pChildList || child->m_pParentList != m_pChildList) return 0;
    for (int i = 0, n = m_pChildList->Count(); i < n; ++i)
        if (m_pChildList->GetItem(i) == child) return RemoveChild(i);
    return 0;
}

Qz_DOMElement* Qz_DOMElement::GetParentElement() const
{
    return m_pParentList ? m_pParentList->m_pOwner : nullptr;
}

// --- list ---------------------------------------------------------------------

Qz_DOMElemList::Qz_DOMElemList(Qz_DOMElement* owner) : Qz_ObjList(&g_elemHandler, 0), m_pOwner(owner) {}

Qz_DOMElemList::Qz_DOMElemList(const Qz_DOMElemList& other)
    : Qz_ObjList(&g_elemHandler, 0), m_pOwner(nullptr)
{
    Assign(other);
}

Qz_DOMElemList& Qz_DOMElemList::operator=(const Qz_DOMElemList& other)
{
    Assign(other);
    return *this;
}

Qz_DOMElemList::~Qz_DOMElemList() { RemoveAll(); }

Qz_DOMElement* Qz_DOMElemList::GetItem(int i) const
{
    return static_cast<Qz_DOMElement*>(const_cast<void*>(PeekItem(i)));
}

Qz_DOMElement* Qz_DOMElemList::AddElement(int kind, const wchar_t* tag, int tagLen)
{
    Qz_DOMElement* e = static_cast<Qz_DOMElement*>(Qz_ObjList::GetItem(Count(), 1));
    if (!e) return nullptr;
    e->m_nType = kind;
    if (tag && tagLen != 0) e->m_strTag.Set(tag, tagLen);
    e->m_pParentList = this;
    return e;
}

int Qz_DOMElemList::Add(const Qz_DOMElement& elem)
{
    Qz_DOMElement copy(elem);  // elem may be a member of this list
    Qz_DOMElement* e = AddElement(QZ_NODE_ELEMENT, nullptr);
    if (!e) return -1;
    e->Take(copy);
    return Count() - 1;
}

int Qz_DOMElemList::Insert(int i, const Qz_DOMElement& elem)
{
    if (i < 0) return -1;
    if (i >= Count()) return Add(elem);
    Qz_DOMElement copy(elem);
    if (Qz_ObjList::Insert(i, nullptr) < 0) return -1;
    Qz_DOMElement* e = static_cast<Qz_DOMElement*>(Qz_ObjList::GetItem(i, 1));
    if (!e) {
        Qz_ObjList::Delete(i, 1);
        return -1;
    }
    e->Take(copy);
    e->m_pParentList = this;
    return i;
}

int Qz_DOMElemList::Delete(int i, int n) { return Qz_ObjList::Delete(i, n); }

void Qz_DOMElemList::RemoveAll() { Qz_ObjList::ReleaseList(); }

void Qz_DOMElemList::Assign(const Qz_DOMElemList& other)
{
    if (&other == this) return;
    // Build the copies aside: other may live inside one of this list's members.
    Qz_DOMElemList copies;
    for (int i = 0, n = other.Count(); i < n; ++i) {
        const Qz_DOMElement* src = other.GetItem(i);
        Qz_DOMElement* e = copies.AddElement(QZ_NODE_ELEMENT, nullptr);
        if (e && src) e->Set(*src);
    }
    RemoveAll();
    void** items = m_items;
    m_items = copies.m_items;
    copies.m_items = items;
    for (int i = 0, n = Count(); i < n; ++i) {
        Qz_DOMElement* e = GetItem(i);
        if (e) e->m_pParentList = this;
    }
}

int Qz_DOMElemList::FindTag(const wchar_t* tag, int start) const
{
    if (!tag || !*tag) return -1;
    if (start < 0) start = 0;
    for (int i = start, n = Count(); i < n; ++i) {
        const Qz_DOMElement* e = GetItem(i);
        if (e && qz_stricmp2W(e->m_strTag, tag) == 0) return i;
    }
    return -1;
}

Qz_DOMElement* Qz_DOMElemList::GetSafeItem(const wchar_t* tag, int n) const
{
    if (n < 0) return nullptr;
    for (int i = FindTag(tag, 0); i >= 0; i = FindTag(tag, i + 1))
        if (n-- == 0) return GetItem(i);
    return nullptr;
}

Qz_DOMElement* Qz_DOMElemList::FindRecurs(const wchar_t* tag, int& n) const
{
    for (int i = 0, count = Count(); i < count; ++i) {
        Qz_DOMElement* e = GetItem(i);
        if (!e) continue;
        if (qz_stricmp2W(e->m_strTag, tag) == 0) {
            if (n == 0) return e;
            --n;
        }
        if (e->m_pChildList) {
            Qz_DOMElement* found = e->m_pChildList->FindRecurs(tag, n);
            if (found) return found;
        }
    }
    return nullptr;
}

Qz_DOMElement* Qz_DOMElemList::FindTagRecurs(const wchar_t* tag, int n) const
{
    if (!tag || !*tag || n < 0) return nullptr;
    return FindRecurs(tag, n);
}
