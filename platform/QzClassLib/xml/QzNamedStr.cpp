// Named strings and their list, with the pool handlers of both.
#include "qz/QzClassLib.h"

#include "QzClassInternal.h"

#include <new>

namespace {
// Constant-initialised (constexpr constructors): nothing runs or allocates
// before first use.
Qz_NamedStrHandler g_namedStrHandler;
Qz_NamedStrListHandler g_namedStrListHandler;
// One shared object: EmptyPair and GetSafeItem hand out const references to it, so a change to it
// would show up in every list that falls back on it.
Qz_NamedStr g_emptyPair;
}  // namespace

// --- handlers -----------------------------------------------------------------

Qz_NamedStrHandler* Qz_NamedStrHandler::Get() { return &g_namedStrHandler; }

void Qz_NamedStrHandler::Construct(void* obj) { new (obj) Qz_NamedStr(); }

// Runs the destructor only. The storage belongs to the caller, just as Construct builds the pair
// in memory it is given.
void Qz_NamedStrHandler::Destroy(void* obj) { static_cast<Qz_NamedStr*>(obj)->~Qz_NamedStr(); }

// Assigns member by member, so dst must already hold a constructed pair.
void Qz_NamedStrHandler::Copy(void* dst, const void* src)
{
    Qz_NamedStr* d = static_cast<Qz_NamedStr*>(dst);
    const Qz_NamedStr* s = static_cast<const Qz_NamedStr*>(src);
    d->name = s->name;
    d->value = s->value;
}

// Only the names count, which lets FindId search with a key whose value is left empty.
int Qz_NamedStrHandler::Compare(const void* a, const void* b)
{
    return qz_stricmp2W(static_cast<const Qz_NamedStr*>(a)->name, static_cast<const Qz_NamedStr*>(b)->name);
}

Qz_NamedStrListHandler* Qz_NamedStrListHandler::Get() { return &g_namedStrListHandler; }

void Qz_NamedStrListHandler::Construct(void* obj) { new (obj) Qz_NamedStrList(); }

void Qz_NamedStrListHandler::Destroy(void* obj) { static_cast<Qz_NamedStrList*>(obj)->~Qz_NamedStrList(); }

void Qz_NamedStrListHandler::Copy(void* dst, const void* src)
{
    // Shares the item array; the items are copied on their first write.
    static_cast<Qz_NamedStrList*>(dst)->AssignList(*static_cast<const Qz_NamedStrList*>(src));
}

int Qz_NamedStrListHandler::Compare(const void* a, const void* b)
{
    return Qz_NamedStrList::Compare(*static_cast<const Qz_NamedStrList*>(a),
                                    *static_cast<const Qz_NamedStrList*>(b));
}

// --- list ---------------------------------------------------------------------

Qz_NamedStrList::Qz_NamedStrList(int sorted) : Qz_ObjList(Qz_NamedStrHandler::Get(), sorted) {}

const Qz_NamedStr& Qz_NamedStrList::EmptyPair() { return g_emptyPair; }

// Returns the index, or -1 for a null, empty or absent name. In an unsorted list the first match
// wins.
int Qz_NamedStrList::FindId(const wchar_t* name) const
{
    if (!name || !*name) return -1;
    int n = Count();
    if (m_sorted) {
        Qz_NamedStr key;
        key.name.Set(name);
        // This is only the place where the name would stand, so the entry there still has to be
        // compared.
        int i = LowerBound(&key);
        const Qz_NamedStr* p = GetItem(i);
        return p && qz_stricmp2W(p->name, name) == 0 ? i : -1;
    }
    for (int i = 0; i < n; ++i) {
        const Qz_NamedStr* p = static_cast<const Qz_NamedStr*>(PeekItem(i));
        if (p && qz_stricmp2W(p->name, name) == 0) return i;
    }
    return -1;
}

// A name already listed keeps its position and spelling and takes the new value: with a=1, b=2,
// adding b=3 returns 1 and the count stays 2.
int Qz_NamedStrList::AddStr(const wchar_t* name, const wchar_t* value, int replace)
{
    if (!name || !*name) return -1;
    int i = FindId(name);
    if (i >= 0) {
        Qz_NamedStr* p = GetItem(i);
        if (!p) return -1;
        p->value.Set(value);
        return i;
    }
    Qz_NamedStr pair(name, value);
    // Inserting at the lower bound keeps the order that FindId's search relies on.
    if (m_sorted) return Qz_ObjList::Insert(LowerBound(&pair), &pair);
    return Qz_ObjList::Append(&pair);
}

int Qz_NamedStrList::AddShared(const wchar_t* name, const Qz_WString& value)
{
    const wchar_t* text = value.GetString();
    // AddStr receives no length, so a value with a zero inside is stored up to that zero: the five
    // units "ab\0cd" become "ab".
    if (QzFindUnit(text, L'\0', value.GetLength())) return AddStr(name, text);
    if (!name || !*name) return -1;
    int i = FindId(name);
    if (i >= 0) {
        Qz_NamedStr* p = GetItem(i);
        if (!p) return -1;
        p->value = value;
        return i;
    }
    Qz_NamedStr pair;
    pair.name.Set(name);
    pair.value = value;
    if (m_sorted) return Qz_ObjList::Insert(LowerBound(&pair), &pair);
    return Qz_ObjList::Append(&pair);
}

Qz_NamedStr* Qz_NamedStrList::GetItem(int i)
{
    if (i < 0 || i >= Count()) return nullptr;
    return static_cast<Qz_NamedStr*>(Qz_ObjList::GetItem(i, 0));
}

const Qz_NamedStr* Qz_NamedStrList::GetItem(int i) const
{
    return static_cast<const Qz_NamedStr*>(PeekItem(i));
}

const Qz_NamedStr& Qz_NamedStrList::GetSafeItem(int i) const
{
    const Qz_NamedStr* p = GetItem(i);
    return p ? *p : g_emptyPair;
}

// An absent name passes through as index -1 and a null item to the empty string, so callers can't
// tell it from an empty value.
const Qz_WString& Qz_NamedStrList::GetValue(const wchar_t* name) const
{
    const Qz_NamedStr* p = GetItem(FindId(name));
    return p ? p->value : Qz_WString::EmptyString();
}

// Fewer entries sort first. With equal counts each name of a is looked up in b, so position
// doesn't matter: x=1, y=2 equals y=2, x=1.
int Qz_NamedStrList::Compare(const Qz_NamedStrList& a, const Qz_NamedStrList& b)
{
    int na = a.Count(), nb = b.Count();
    if (na != nb) return na < nb ? -1 : 1;
    for (int i = 0; i < na; ++i) {
        const Qz_NamedStr& pa = a.GetSafeItem(i);
        const Qz_NamedStr* pb = b.GetItem(b.FindId(pa.name));
        if (!pb) return -1;
        int c = qz_strcmpW(pa.value, pb->value);
        if (c) return c;
    }
    return 0;
}
