// Qz_VariableList: named variants, unique names without case, and its text
// form of blank-separated name=value items.
#include "qz/QzVariant.h"

#include <new>

namespace {
// Keeps variants under names in a Qz_ObjList and converts the list to and from text. Storing by
// name goes through Add, which asks FindId first, so a known name has its value replaced. An
// unsorted list that has grown large also keeps m_index, a map from name to position that only
// speeds up the search. Operations that move or replace items clear it, and a later Add builds it
// again. SetStr cuts its text with NextItem and Unquote, and GetStr writes quotes and escapes that
// those two can read back.
Qz_VariableHandler g_variableHandler;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// One item of the text: up to the next blank outside quotes. Inside double
// quotes \" is a quote and \\ a backslash; the quotes themselves are kept.
const wchar_t* NextItem(const wchar_t* p, Qz_WString& item)
{
    item.Empty();
    wchar_t quote = 0;
    for (; *p; ++p) {
        wchar_t c = *p;
        if (quote) {
            // Both characters of the pair are copied undecoded, so an escaped quote does not end
            // the quoted part; Unquote decodes the pair later.
            if (quote == L'"' && c == L'\\' && (p[1] == L'"' || p[1] == L'\\')) {
                item += L'\\';
                item += *++p;
                continue;
            }
            if (c == quote) quote = 0;
        } else if (c == L'"' || c == L'\'') {
            quote = c;
        } else if (IsBlank(c)) {
            break;
        }
        item += c;
    }
    // Points at the blank or at the end of the text. A quote that is not closed takes everything
    // up to the end.
    return p;
}

// Removes one level of enclosing quotes, decoding \" and \\ inside double
// quotes.
Qz_WString Unquote(const Qz_WString& text)
{
    Qz_WString t(text);
    t.Trim();
    int len = t.GetLength();
    wchar_t q = t.GetAt(0);
    // Quotes go only when the first and last characters are the same quote mark; a lone quote
    // character is kept.
    if (len < 2 || (q != L'"' && q != L'\'') || t.GetAt(len - 1) != q) return t;
    Qz_WString out;
    for (int i = 1; i < len - 1; ++i) {
        wchar_t c = t.GetAt(i);
        // The bound keeps the closing quote from being taken as the second half of an escape.
        if (q == L'"' && c == L'\\' && i + 1 < len - 1 && (t.GetAt(i + 1) == L'"' || t.GetAt(i + 1) == L'\\'))
            c = t.GetAt(++i);
        out += c;
    }
    return out;
}

// A backslash alone needs no quotes, because the reader treats it specially only inside double
// quotes.
bool NeedsQuotes(const Qz_WString& v)
{
    for (const wchar_t* p = v.GetString(); *p; ++p)
        if (IsBlank(*p) || *p == L'"' || *p == L'\'' || *p == L'=') return true;
    return false;
}
}  // namespace

// --- handler -------------------------------------------------------------------

Qz_VariableHandler* Qz_VariableHandler::Get() { return &g_variableHandler; }
void Qz_VariableHandler::Construct(void* obj) { new (obj) Qz_Variable(); }
void Qz_VariableHandler::Destroy(void* obj) { static_cast<Qz_Variable*>(obj)->~Qz_Variable(); }
// Assigns to members, so dst must already be a constructed variable.
void Qz_VariableHandler::Copy(void* dst, const void* src)
{
    Qz_Variable* d = static_cast<Qz_Variable*>(dst);
    const Qz_Variable* s = static_cast<const Qz_Variable*>(src);
    d->name = s->name;
    d->value = s->value;
}
// Uses the same comparison as FindId, so the order of a sorted list and the test for an equal name
// agree.
int Qz_VariableHandler::Compare(const void* a, const void* b)
{
    return qz_stricmp2W(static_cast<const Qz_Variable*>(a)->name, static_cast<const Qz_Variable*>(b)->name);
}

// --- list ----------------------------------------------------------------------

namespace {
// Fewer items are searched one by one.
const int kIndexFrom = 16;
}  // namespace

Qz_VariableList::Qz_VariableList(int sorted) : Qz_ObjList(Qz_VariableHandler::Get(), sorted), m_index() {}

// The index is not copied; the new list searches without one until Add builds it.
Qz_VariableList::Qz_VariableList(const Qz_VariableList& other) : Qz_ObjList(other), m_index() {}

Qz_VariableList& Qz_VariableList::operator=(const Qz_VariableList& other)
{
    if (this != &other) {
        // The positions in the index belong to the old items and must go before those are
        // replaced.
        m_index.Clear();
        Qz_ObjList::operator=(other);
    }
    return *this;
}

int Qz_VariableList::Delete(int i, int n)
{
    // Items behind the deleted ones move up, which would make their indexed positions wrong.
    m_index.Clear();
    return Qz_ObjList::Delete(i, n);
}

void Qz_VariableList::Assign(const Qz_VariableList& other)
{
    if (this == &other) return;
    m_index.Clear();
    AssignList(other);
}

// The index's answer when it covers the list (-1: absent), else -2.
int Qz_VariableList::IndexFind(const wchar_t* name) const
{
    if (m_sorted || !m_index.Covers(Count(), 0)) return -2;
    int i = m_index.Find(name);
    if (i < 0) return -1;
    const Qz_Variable* p = static_cast<const Qz_Variable*>(PeekItem(i));
    // A hit is checked against the item itself; on a mismatch -2 sends FindId to its own search.
    return p && qz_stricmp2W(p->name, name) == 0 ? i : -2;
}

// Answers the position, or -1 for an absent, null or empty name. The index is tried first, then
// the sorted order, then each item in turn.
int Qz_VariableList::FindId(const wchar_t* name) const
{
    if (!name || !*name) return -1;
    int found = IndexFind(name);
    if (found != -2) return found;
    if (m_sorted) {
        Qz_Variable key;
        key.name.Set(name);
        int i = LowerBound(&key);
        const Qz_Variable* p = static_cast<const Qz_Variable*>(PeekItem(i));
        // LowerBound gives the place where the name would belong, so the item there still has to
        // be compared.
        return p && qz_stricmp2W(p->name, name) == 0 ? i : -1;
    }
    int n = Count();
    for (int i = 0; i < n; ++i) {
        const Qz_Variable* p = static_cast<const Qz_Variable*>(PeekItem(i));
        if (p && qz_stricmp2W(p->name, name) == 0) return i;
    }
    return -1;
}

// Answers the item's position, or -1 for a null or empty name. A known name keeps its first
// spelling: "Port" and then "PORT" leave one item named "Port" with the second value.
int Qz_VariableList::Add(const wchar_t* name, const Qz_Variant& v)
{
    if (!name || !*name) return -1;
    int n = Count();
    // The index is built by the first Add that finds 16 or more items without one. If an item
    // cannot be indexed, the index is dropped and the search goes item by item.
    if (!m_sorted && n >= kIndexFrom && !m_index.Covers(n, 0)) {
        m_index.Clear();
        for (int k = 0; k < n; ++k) {
            const Qz_Variable* p = static_cast<const Qz_Variable*>(PeekItem(k));
            if (!p || !m_index.Add(p->name, k)) {
                m_index.Clear();
                break;
            }
        }
    }
    int i = FindId(name);
    if (i >= 0) {
        Qz_Variable* p = static_cast<Qz_Variable*>(Qz_ObjList::GetItem(i, 0));
        if (!p) return -1;
        p->value = v;
        return i;
    }
    // Name and value are copied into item before the list is changed.
    Qz_Variable item;
    item.name.Set(name);
    item.value = v;
    // FindId has shown the name to be absent, so inserting at its lower bound keeps the order and
    // the names unique.
    if (m_sorted) return Qz_ObjList::Insert(LowerBound(&item), &item);
    int at = Qz_ObjList::Append(&item);
    // n is the count before the append: the index is extended only if it was complete until then,
    // and dropped if it cannot take the new name.
    if (at >= 0 && m_index.Covers(n, 0) && !m_index.Add(item.name, at)) m_index.Clear();
    return at;
}

int Qz_VariableList::AddStr(const wchar_t* name, const wchar_t* text) { return Add(name, Qz_Variant(text)); }
int Qz_VariableList::AddInt(const wchar_t* name, int v) { return Add(name, Qz_Variant(v)); }

// Gives the shared empty variant where there is no item, so callers need no null test.
const Qz_Variant& Qz_VariableList::GetSafeItem(int i) const
{
    const Qz_Variable* p = static_cast<const Qz_Variable*>(PeekItem(i));
    return p ? p->value : Qz_Variant::EmptyVariant();
}

const Qz_Variant& Qz_VariableList::GetSafeItem(const wchar_t* name) const { return GetSafeItem(FindId(name)); }

// Hands out the value but not the name, so a caller cannot upset the order or the index through
// it.
Qz_Variant* Qz_VariableList::GetItem(int i)
{
    if (i < 0 || i >= Count()) return nullptr;
    Qz_Variable* p = static_cast<Qz_Variable*>(Qz_ObjList::GetItem(i, 0));
    return p ? &p->value : nullptr;
}

const Qz_Variant* Qz_VariableList::GetItem(int i) const
{
    const Qz_Variable* p = static_cast<const Qz_Variable*>(PeekItem(i));
    return p ? &p->value : nullptr;
}

Qz_Variant* Qz_VariableList::GetItem(const wchar_t* name) { return GetItem(FindId(name)); }

const Qz_WString& Qz_VariableList::Id(int i) const
{
    const Qz_Variable* p = static_cast<const Qz_Variable*>(PeekItem(i));
    return p ? p->name : Qz_WString::EmptyString();
}

// Adds to the list without clearing it and answers the number of items stored, repeats included:
// "a=1 A=2" answers 2 but leaves one variable. Blanks split items, so "a = 1" stores nothing.
int Qz_VariableList::SetStr(const wchar_t* text)
{
    if (!text) return 0;
    int pairs = 0;
    const wchar_t* p = text;
    Qz_WString item;
    while (*p) {
        while (IsBlank(*p)) ++p;
        if (!*p) break;
        p = NextItem(p, item);
        int eq = item.Find(L'=');
        if (eq <= 0) continue;  // no "=" (or no name)
        Qz_WString name = item.Left(eq);
        name.Trim();
        if (name.IsEmpty()) continue;
        // The first "=" splits the item, so "a=b=c" gives a the value "b=c".
        Qz_WString value = Unquote(item.Mid(eq + 1));
        if (AddStr(name, value) >= 0) ++pairs;
    }
    return pairs;
}

// Writes values as text without their types, so SetStr reads an integer 5 back as the string "5".
// Answers the length of out.
int Qz_VariableList::GetStr(Qz_WString& out) const
{
    out.Empty();
    int n = Count();
    for (int i = 0; i < n; ++i) {
        const Qz_Variable* p = static_cast<const Qz_Variable*>(PeekItem(i));
        if (!p) continue;
        if (!out.IsEmpty()) out += L' ';
        out += p->name;
        out += L'=';
        Qz_WString v = p->value.ToString();
        if (!NeedsQuotes(v)) {
            out += v;
            continue;
        }
        out += L'"';
        // The value a "b" is written as "a \"b\"".
        for (const wchar_t* c = v.GetString(); *c; ++c) {
            if (*c == L'"' || *c == L'\\') out += L'\\';
            out += *c;
        }
        out += L'"';
    }
    return out.GetLength();
}
