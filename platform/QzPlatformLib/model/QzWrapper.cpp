// Component wrappers, the wrapper list, and the font cache of containers.
#include "qz/QzPlatform.h"
#include "qz/QzComponentIdStamp.h"

#include <algorithm>
#include <vector>

namespace {
// The stamp changes whenever an id or the membership of a wrapper list may have changed. Code that
// keeps the result of an id lookup can store the stamp beside it and drop the result once the two
// differ. One counter serves all wrappers and lists, so a change in one list also moves it for the
// others.
volatile LONG g_idStamp = 0;
// The interlocked add keeps two threads that change ids at once from losing a step.
void IdsMayHaveChanged() { InterlockedIncrement(&g_idStamp); }
}  // namespace

long QzComponentIdStamp() { return g_idStamp; }

// A wrapper starts without a component. Until it gets one, the forwarding methods below answer
// with a neutral value or an error code.
Qz_ComponentWrapper::Qz_ComponentWrapper() : m_pComponent(nullptr), m_nCreation(0), m_pOpaque(nullptr) {}
Qz_ComponentWrapper::~Qz_ComponentWrapper() { delete m_pOpaque; }

void Qz_ComponentWrapper::Set(const wchar_t* type, const wchar_t* id, const wchar_t* module, const wchar_t* style)
{
    m_strType.Set(type);
    m_strID.Set(id);
    // Raised only after the new id is in place. The stamp moves even when the id stays the same.
    IdsMayHaveChanged();
    m_strModule.Set(module);
    m_strStyle.Set(style);
}

void Qz_ComponentWrapper::SetOpaqueElement(const Qz_DOMElement& e)
{
    delete m_pOpaque;
    m_pOpaque = new Qz_DOMElement(e);
}

// Without a component the index counts as 0, which is also what Sort sees.
int Qz_ComponentWrapper::GetTabIndex() const { return m_pComponent ? m_pComponent->GetTabIndex() : 0; }
void Qz_ComponentWrapper::SetTabIndex(int n)
{
    if (m_pComponent) m_pComponent->SetTabIndex(n);
}
void Qz_ComponentWrapper::MoveWindow(const RECT& r)
{
    if (m_pComponent) m_pComponent->MoveWindow(r);
}
Qz_WString Qz_ComponentWrapper::GetEventFunction(const wchar_t* eventName) const
{
    return m_pComponent ? m_pComponent->GetEventFunction(eventName) : Qz_WString();
}
int Qz_ComponentWrapper::SetEventFunction(const wchar_t* eventName, const wchar_t* function)
{
    return m_pComponent ? m_pComponent->SetEventFunction(eventName, function) : (int)QZ_ERR_UNKNOWN_NAME;
}
void Qz_ComponentWrapper::SetNxdBitmap(HBITMAP bmp)
{
    if (m_pComponent) m_pComponent->SetNxdBitmap(bmp);
    else if (bmp) DeleteObject(bmp);
}
int Qz_ComponentWrapper::GetPersistData(Qz_WString& text) const
{
    // Emptied first, so that a caller who gets -1 for a missing component does not read old text.
    text.Empty();
    return m_pComponent ? m_pComponent->GetPersistData(text) : -1;
}
int Qz_ComponentWrapper::SetPersistData(const wchar_t* text)
{
    return m_pComponent ? m_pComponent->SetPersistData(text) : -1;
}
int Qz_ComponentWrapper::EditPersistData(HWND parent)
{
    return m_pComponent ? m_pComponent->EditPersistData(parent) : 0;
}

// ---------------------------------------------------------------------------

Qz_ComponentWrapperList::Qz_ComponentWrapperList() {}
// The list owns its wrappers and deletes those still in it.
Qz_ComponentWrapperList::~Qz_ComponentWrapperList() { Clear(); }

int Qz_ComponentWrapperList::Add(Qz_ComponentWrapper* w)
{
    // Null is refused here and in Insert, so Find, Sort and Clear can use the items without a
    // check.
    if (!w) return -1;
    IdsMayHaveChanged();
    return m_items.Add(w);
}

int Qz_ComponentWrapperList::Insert(int i, Qz_ComponentWrapper* w)
{
    if (!w) return -1;
    IdsMayHaveChanged();
    return m_items.Insert(i, w);
}

Qz_ComponentWrapper* Qz_ComponentWrapperList::GetAt(int i) const { return (Qz_ComponentWrapper*)m_items.GetItem(i); }

// Takes the wrapper out without deleting it, so the caller owns it afterwards. Returns 0, with the
// stamp unmoved, if the wrapper is not in the list.
int Qz_ComponentWrapperList::Remove(Qz_ComponentWrapper* w)
{
    int i = m_items.Find(w);
    if (i < 0) return 0;
    m_items.Delete(i);
    IdsMayHaveChanged();
    return 1;
}

Qz_ComponentWrapper* Qz_ComponentWrapperList::Find(const wchar_t* id) const
{
    if (!id) return nullptr;
    for (int i = 0; i < m_items.Count(); ++i) {
        Qz_ComponentWrapper* w = GetAt(i);
        // Letter case is ignored, and the first match in list order wins.
        if (w->GetID().CompareNoCase(id) == 0) return w;
    }
    return nullptr;
}

int Qz_ComponentWrapperList::IndexOf(const Qz_ComponentWrapper* w) const { return m_items.Find(w); }

// Orders by tab index with creation index as tie-break, or by creation index alone. Wrappers with
// tab/creation 2/0, 1/2 and 1/1 become 1/1, 1/2, 2/0 by tab order and 2/0, 1/1, 1/2 otherwise.
void Qz_ComponentWrapperList::Sort(int byTabOrder)
{
    std::vector<Qz_ComponentWrapper*> v;
    for (int i = 0; i < m_items.Count(); ++i) v.push_back(GetAt(i));
    std::stable_sort(v.begin(), v.end(), [byTabOrder](Qz_ComponentWrapper* a, Qz_ComponentWrapper* b) {
        if (byTabOrder && a->GetTabIndex() != b->GetTabIndex()) return a->GetTabIndex() < b->GetTabIndex();
        return a->GetCreationIndex() < b->GetCreationIndex();
    });
    // The same pointers go back into the same number of slots, so no wrapper is lost or owned
    // twice.
    for (int i = 0; i < (int)v.size(); ++i) m_items.SetAt(i, v[i]);
}

void Qz_ComponentWrapperList::Clear()
{
    for (int i = 0; i < m_items.Count(); ++i) delete GetAt(i);
    m_items.Clear();
    IdsMayHaveChanged();
}

// ---------------------------------------------------------------------------

struct Qz_FontCache::Entry {
    Qz_WString key;
    HFONT font;
    // Calls of CreateFont not yet matched by DestroyFont; at least 1 while the entry is listed.
    int refs;
};

Qz_FontCache::Qz_FontCache() {}

// Fonts are deleted whatever their count, so no handle from this cache may be used after it is
// gone.
Qz_FontCache::~Qz_FontCache()
{
    for (int i = 0; i < m_items.Count(); ++i) {
        Entry* e = (Entry*)m_items.GetItem(i);
        DeleteObject(e->font);
        delete e;
    }
}

HFONT Qz_FontCache::CreateFont(const Qz_FontInfo& info)
{
    Qz_WString key = info.GetStr();
    // The character set joins the key, so infos that differ only there get separate fonts. With
    // character set 0 the key ends in "|0".
    key.Append(L"|");
    Qz_WString cs;
    cs.Format(L"%d", (int)info.GetCharSet());
    key.Append(cs);
    for (int i = 0; i < m_items.Count(); ++i) {
        Entry* e = (Entry*)m_items.GetItem(i);
        if (e->key.CompareNoCase(key) == 0) {
            ++e->refs;
            return e->font;
        }
    }
    LOGFONTW lf;
    HDC dc = GetDC(nullptr);
    // 96 dpi stands in when no screen DC can be had.
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    info.ToLogFont(&lf, dpi);
    HFONT font = CreateFontIndirectW(&lf);
    // A failed creation is not cached, so the next call tries again.
    if (!font) return nullptr;
    m_items.Add(new Entry{key, font, 1});
    return font;
}

// Gives back one use of a font. After two CreateFont calls for the same info the first call here
// returns 1, and the second deletes the font and returns 0. A handle that the cache does not know
// returns -1 and is left alone.
int Qz_FontCache::DestroyFont(HFONT font)
{
    for (int i = 0; i < m_items.Count(); ++i) {
        Entry* e = (Entry*)m_items.GetItem(i);
        if (e->font != font) continue;
        if (--e->refs > 0) return e->refs;
        DeleteObject(e->font);
        delete e;
        m_items.Delete(i);
        return 0;
    }
    return -1;
}

int Qz_FontCache::Count() const { return m_items.Count(); }
