// The framework layer's header first: it brings the socket header in before
// the system header.
#include "QzTabPages.h"

#include "NxdCompList.h"

#include <commctrl.h>

namespace {

// Types are compared without regard to case. Entries that have no wrapper, such as the form or a
// dataset, match no type.
int IsType(const Qz_NxdCompItem* e, const wchar_t* type)
{
    Qz_ComponentWrapper* w = e ? e->GetWrapper() : nullptr;
    return w && w->GetType().CompareNoCase(type) == 0;
}

int IsTab(const Qz_NxdCompItem* e) { return IsType(e, L"qzTab"); }
int IsMultiLineTab(const Qz_NxdCompItem* e) { return IsType(e, L"qzMultiLineTab"); }

// A component can keep a handle after its window is destroyed, so the handle is tested as well
// before messages are sent to it.
int HasLiveWindow(Qz_Component* c) { return c && c->GetHandle() && IsWindow(c->GetHandle()); }

// An empty result can mean an empty value or a failed read; ok tells the two apart. A null
// component counts as a failed read.
Qz_WString TextProperty(Qz_Component* c, const wchar_t* name, int* ok = nullptr)
{
    Qz_Variant v;
    int rc = c ? c->GetProperty(name, nullptr, v) : -1;
    if (ok) *ok = rc == 0;
    return rc == 0 ? v.ToString() : Qz_WString();
}

// Buttons above the pages: "Top", "Default", or no location set (the tab
// then lays itself out as by default).
int IsTopLocation(const Qz_WString& loc)
{
    return loc.IsEmpty() || loc.CompareNoCase(L"Top") == 0 || loc.CompareNoCase(L"Default") == 0;
}

RECT Shifted(RECT r, int dx, int dy)
{
    OffsetRect(&r, dx, dy);
    return r;
}

}  // namespace

int NxdEdgeWidth()
{
    // Read once on first use, so a change of the system metric while the program runs is not
    // picked up.
    static const int w = GetSystemMetrics(SM_CXEDGE);
    return w;
}

int NxdEdgeHeight()
{
    static const int h = GetSystemMetrics(SM_CYEDGE);
    return h;
}

Qz_Component* NxdGetContainerPage(Qz_Component* container, int index)
{
    // The cast gives nullptr for a null container and for one that is not a tab form, so callers
    // can pass whatever component they have.
    QzTabForm* tab = dynamic_cast<QzTabForm*>(container);
    return tab && index >= 0 ? tab->GetPage(index) : nullptr;
}

RECT NxdGetTabButtonRect(Qz_Component* container, int index)
{
    RECT r = {0, 0, 0, 0};
    // Without a window, or when the control has no such button, the rectangle is empty. Callers
    // can then add its edges and heights, which are all zero. Coordinates are relative to the tab
    // control's client area.
    if (!HasLiveWindow(container) || !SendMessageW(container->GetHandle(), TCM_GETITEMRECT, index, (LPARAM)&r))
        SetRectEmpty(&r);
    return r;
}

// ---------------------------------------------------------------------------
// Qz_NxdCompItem
// ---------------------------------------------------------------------------

Qz_ComponentWrapper* Qz_NxdCompItem::GetWrapper() const
{
    // Object is untyped and holds a wrapper only for the remaining kinds. The nullptr here is what
    // keeps the other methods from treating a form or dataset as a wrapper.
    switch (Kind) {
    case NXD_OBJ_FORM: case NXD_OBJ_DATASET: case NXD_OBJ_DATAOBJECT: case NXD_OBJ_WEBSVCOBJECT: return nullptr;
    default: return (Qz_ComponentWrapper*)Object;
    }
}

Qz_ExprObject* Qz_NxdCompItem::GetExprObject() const
{
    // The pointer is first cast back to the type it was stored as and then converted to the base,
    // which adjusts the address if the base does not come first. Casting straight from the untyped
    // pointer to the base would skip that adjustment.
    if (Kind == NXD_OBJ_FORM) return (Qz_MainForm*)Object;
    if (Kind == NXD_OBJ_DATASET || Kind == NXD_OBJ_DATAOBJECT || Kind == NXD_OBJ_WEBSVCOBJECT)
        return (Qz_ExprObject*)Object;
    Qz_ComponentWrapper* w = GetWrapper();
    return w ? w->GetComponent() : nullptr;
}

Qz_Component* Qz_NxdCompItem::GetComponent() const
{
    if (Kind == NXD_OBJ_FORM) return (Qz_MainForm*)Object;
    // Not every object of these kinds need be a component; the checked cast yields nullptr for
    // those that are not.
    if (Kind == NXD_OBJ_DATASET || Kind == NXD_OBJ_DATAOBJECT || Kind == NXD_OBJ_WEBSVCOBJECT)
        return dynamic_cast<Qz_Component*>((Qz_ExprObject*)Object);
    Qz_ComponentWrapper* w = GetWrapper();
    return w ? w->GetComponent() : nullptr;
}

Qz_Component* Qz_NxdCompItem::CurrentPage() const
{
    QzTabForm* tab = dynamic_cast<QzTabForm*>(GetComponent());
    return tab ? tab->GetCurrentPage() : nullptr;
}

int Qz_NxdCompItem::GetProperty(const wchar_t* name, Qz_VariantList* args, Qz_Variant& out, int onPage)
{
    Qz_ExprObject* o = GetExprObject();
    if (!o) return -1;
    // onPage counts only for entries with a wrapper and then means the tab's current page; a
    // component without pages answers -1. For the form and data kinds the flag is ignored and the
    // object itself is asked.
    if (onPage && GetWrapper()) {
        Qz_Component* page = CurrentPage();
        if (!page) return -1;
        Qz_WString trimmed(name);
        return page->GetProperty(trimmed.Trim(), args, out);
    }
    return o->GetProperty(name, args, out);
}

int Qz_NxdCompItem::SetProperty(const wchar_t* name, Qz_VariantList* args, const Qz_Variant& v, int onPage)
{
    if (Qz_WString(name).CompareNoCase(L"id") == 0) Name = v.ToString();
    Qz_ExprObject* o = GetExprObject();
    if (!o) return -1;
    if (onPage && GetWrapper()) {
        Qz_Component* page = CurrentPage();
        return page ? page->SetProperty(name, args, v) : -1;
    }
    return o->SetProperty(name, args, v);
}

Qz_WString Qz_NxdCompItem::GetEventFunction(const wchar_t* eventName)
{
    if (Qz_ComponentWrapper* w = GetWrapper()) return w->GetEventFunction(eventName);
    Qz_ExprObject* o = GetExprObject();
    return o ? o->GetEventFunction(eventName) : Qz_WString();
}

int Qz_NxdCompItem::SetEventFunction(const wchar_t* eventName, const wchar_t* function)
{
    Qz_ExprObject* o = GetExprObject();
    return o ? o->SetEventFunction(eventName, function) : 0;
}

int Qz_NxdCompItem::GetPropertyTable(_EXPR_OBJPROP_INFO** rows, int* count)
{
    // On 0 the output arguments are left as they were, so callers must set them beforehand.
    // GetEventTable differs: it clears both first.
    Qz_ExprObject* o = GetExprObject();
    _EXPR_OBJPROP_INFO* map = o ? o->GetObjPropertyMap() : nullptr;
    if (!map) return 0;
    *rows = map;
    *count = o->GetObjPropMapCount();
    return 1;
}

int Qz_NxdCompItem::GetMethodTable(_EXPR_OBJMETHOD_INFO** rows, int* count)
{
    Qz_ExprObject* o = GetExprObject();
    _EXPR_OBJMETHOD_INFO* map = o ? o->GetObjMethodMap() : nullptr;
    if (!map) return 0;
    *rows = map;
    *count = o->GetObjMethodMapCount();
    return 1;
}

int Qz_NxdCompItem::GetEventTable(_EXPR_OBJEVENT_INFO** rows, int* count)
{
    *rows = nullptr;
    *count = 0;
    Qz_ExprObject* o = GetExprObject();
    _EXPR_OBJEVENT_INFO* map = o ? o->GetObjEventMap() : nullptr;
    if (!map) return 0;
    *rows = map;
    *count = o->GetObjEventMapCount();
    return 1;
}

void Qz_NxdCompItem::SetID(const wchar_t* id, int onPage)
{
    Qz_ComponentWrapper* w = GetWrapper();
    // With onPage only the tab's current page is renamed. The entry's Name and the tab's own id
    // stay as they are.
    if (w && onPage) {
        if (Qz_Component* page = CurrentPage()) page->SetID(id);
        return;
    }
    // Name is a copy of the object's id, and GetPath and the path lookups read only the copy, so
    // both have to change together.
    Name.Set(id);
    Qz_ExprObject* o = GetExprObject();
    if (!o) return;
    o->SetID(id);
    if (w) {
        // Type, module and style are passed back unchanged, so the id is the only new value the
        // wrapper gets.
        w->Set(w->GetType(), id, w->GetModule(), w->GetStyle());
    } else if (Kind != NXD_OBJ_FORM) {
        // Datasets and service objects also receive the id as a property. SetProperty sets Name
        // once more on the way, to the same value.
        Qz_Variant v;
        v.SetStr(id);
        SetProperty(L"ID", nullptr, v, 0);
    }
}

Qz_Component* Qz_NxdCompItem::GetParentForm() const
{
    if (Kind != NXD_OBJ_COMPONENT || !Parent) return nullptr;
    Qz_Component* container = Parent->GetComponent();
    // A page index of 0 or more means the component sits on that page of a tab, so the page is its
    // parent rather than the tab itself.
    return PageIndex >= 0 ? NxdGetContainerPage(container, PageIndex) : container;
}

// Built from the outermost container inwards. A button b on page p of tab t gives "t::p::b", one
// in a plain container d gives "d::b", and one directly on the form has no Parent and gives just
// "b". If the page cannot be found, its part is left out: "t::b".
Qz_WString Qz_NxdCompItem::GetPath() const
{
    if (!Parent) return Name;
    Qz_WString path = Parent->GetPath();
    if (PageIndex == -1) return path + L"::" + Name;
    if (PageIndex >= 0 && (IsTab(Parent) || IsMultiLineTab(Parent))) {
        if (Qz_Component* page = NxdGetContainerPage(Parent->GetComponent(), PageIndex))
            path += Qz_WString(L"::") + page->GetID();
        path += Qz_WString(L"::") + Name;
    }
    return path;
}

// A component's own rectangle is relative to its container, so the container's design rectangle is
// worked out first, by recursion, and added together with the offset of its inner area.
RECT Qz_NxdCompItem::GetDesignRect() const
{
    RECT zero = {0, 0, 0, 0};
    Qz_Component* c = GetComponent();
    if (!c) return zero;
    if (Kind == NXD_OBJ_FORM) {
        RECT r = c->GetRect();
        // The form is the origin of the design area, so only its size is kept: 10,10 to 410,310
        // becomes 0,0 to 400,300.
        return RECT{0, 0, r.right - r.left, r.bottom - r.top};
    }
    if (Kind != NXD_OBJ_COMPONENT) return zero;
    if (!Parent) return c->GetRect();
    RECT p = Parent->GetDesignRect();
    Qz_Component* container = Parent->GetComponent();
    int dx = 0, dy = 0;
    if (PageIndex == -1) {
        int ok = 0;
        Qz_WString border = TextProperty(container, L"Border", &ok);
        // The edge counts only when the border could be read. A border read as empty is not "none"
        // and so still adds an edge.
        if (ok && border.CompareNoCase(L"none") != 0) dx = NxdEdgeWidth(), dy = NxdEdgeHeight();
    } else if (IsTab(Parent)) {
        RECT b = NxdGetTabButtonRect(container, PageIndex);
        dx = NxdEdgeWidth();
        // With edges of 2 and a button 20 high, dx is 2 and dy is 24. A child at 10,10 in a tab at
        // 50,40 then starts at 62,74.
        dy = 2 * NxdEdgeHeight() + (b.bottom - b.top);
    } else if (IsMultiLineTab(Parent)) {
        Qz_WString loc = TextProperty(container, L"TabButtonLocation");
        RECT b = NxdGetTabButtonRect(container, PageIndex);
        // Only buttons at the left or top push the page's origin away. Buttons at the right or
        // bottom take room on the far side, which leaves the child's position alone.
        dx = NxdEdgeWidth() + (loc.CompareNoCase(L"Left") == 0 ? b.right : 0);
        dy = NxdEdgeHeight() + (IsTopLocation(loc) ? b.bottom : 0);
    }
    return Shifted(c->GetRect(), p.left + dx, p.top + dy);
}

RECT Qz_NxdCompItem::GetContainerClientRect() const
{
    const Qz_NxdCompItem* box = this;
    int paged = 1;  // the entry itself is the container
    // A container answers for itself, anything else for the container it lies in. A component
    // directly on the form gets its own rectangle.
    if (!IsTab(this) && !IsMultiLineTab(this) && !IsType(this, L"qzDiv") && !IsType(this, L"qzPopupDiv")) {
        if (!Parent) {
            Qz_Component* c = GetComponent();
            return c ? c->GetRect() : RECT{0, 0, 0, 0};
        }
        box = Parent;
        paged = PageIndex >= 0;
    }
    RECT r = box->GetDesignRect();
    Qz_Component* c = box->GetComponent();
    const int ew = NxdEdgeWidth(), eh = NxdEdgeHeight();
    // Without a live window the buttons cannot be measured, and the rectangle is shrunk by the
    // plain edge in the last branch.
    if (paged && IsTab(box) && HasLiveWindow(c)) {
        RECT b = NxdGetTabButtonRect(c, 0);
        r.top += 2 * eh + (b.bottom - b.top);
        r.left += ew;
        r.right -= ew;
        r.bottom -= ew;
    } else if (paged && IsMultiLineTab(box) && HasLiveWindow(c)) {
        Qz_WString loc = TextProperty(c, L"TabButtonLocation");
        RECT b = NxdGetTabButtonRect(c, 0);
        // Starts with the insets of a tab without a button strip; exactly one side is then changed
        // to make room for the strip. At the right the button's width is needed, since b.right is
        // measured from the control's left: a button 60 wide and an edge of 2 give an inset of 62.
        int top = 2 * eh, left = ew, right = ew, bottom = eh;
        if (loc.CompareNoCase(L"Left") == 0) left += b.right;
        else if (loc.CompareNoCase(L"Right") == 0) right = b.right - b.left + ew;
        else if (IsTopLocation(loc)) top = b.bottom;
        else if (loc.CompareNoCase(L"Bottom") == 0) bottom += b.bottom - b.top;
        r.top += top;
        r.left += left;
        r.right -= right;
        r.bottom -= bottom;
    } else {
        InflateRect(&r, -ew, -ew);
    }
    return r;
}

int Qz_NxdCompItem::MakeHandlerName(const wchar_t* eventName, Qz_WString& out, int withPath)
{
    _EXPR_OBJEVENT_INFO* rows = nullptr;
    int count = 0;
    if (!GetEventTable(&rows, &count)) return 0;
    for (int i = 0; i < count; ++i) {
        if (Qz_WString(rows[i].name).CompareNoCase(eventName) != 0) continue;
        out.Set(L"");
        if (withPath) {
            Qz_WString path = GetPath();
            // Turns a path into a usable function name. "t::p(1)::b" becomes "t_p(1)_b", then
            // "t_p_1)_b", then "t_p_1_b", and a final underscore joins it to the event's usage
            // text, which can bring the parameter list along.
            path.Replace(L"::", L"_");
            path.Replace(L'(', L'_');
            path.Remove(L')');
            path.Remove(L' ');
            out = path + L"_";
        }
        out += rows[i].usage ? rows[i].usage : L"";
        return 1;
    }
    // An unknown event leaves out untouched, unlike GetMethodUsage, which empties it as soon as a
    // method table exists.
    return 0;
}

int Qz_NxdCompItem::GetMethodUsage(const wchar_t* methodName, Qz_WString& out)
{
    _EXPR_OBJMETHOD_INFO* rows = nullptr;
    int count = 0;
    if (!GetMethodTable(&rows, &count)) return 0;
    out.Set(L"");
    for (int i = 0; i < count; ++i) {
        if (Qz_WString(rows[i].name).CompareNoCase(methodName) == 0) {
            out.Set(rows[i].usage ? rows[i].usage : L"");
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Qz_NxdCompList
// ---------------------------------------------------------------------------

Qz_NxdCompItem* Qz_NxdCompList::Add(void* object, int kind, bool styleTwo)
{
    // The kind must match what object really points to, because the getters cast by kind alone. A
    // failed allocation gives nullptr instead of an exception.
    Qz_NxdCompItem* e = new (std::nothrow) Qz_NxdCompItem;
    if (!e) return nullptr;
    e->Object = object;
    e->Kind = kind;
    e->StyleTwo = styleTwo;
    if (Qz_ComponentWrapper* w = e->GetWrapper()) e->Name = w->GetID();
    else if (Qz_ExprObject* o = e->GetExprObject()) e->Name = o->GetID();
    // An entry the list did not take belongs to nobody, so it is deleted here.
    if (Qz_PtrList::Add(e) < 0) {
        delete e;
        return nullptr;
    }
    return e;
}

Qz_NxdCompItem* Qz_NxdCompList::FindByObject(const void* p, int first, int matchEntry) const
{
    for (int i = first < 0 ? 0 : first; i < Count(); ++i) {
        Qz_NxdCompItem* e = GetAt(i);
        // With matchEntry the pointer is compared with the entry itself, which tells whether an
        // entry is still in the list without reading through the pointer.
        if (matchEntry ? e == p : e->Object == p) return e;
    }
    return nullptr;
}

Qz_NxdCompItem* Qz_NxdCompList::FindByType(const wchar_t* typeName) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetAt(i)->TypeName.CompareNoCase(typeName) == 0) return GetAt(i);
    return nullptr;
}

Qz_NxdCompItem* Qz_NxdCompList::FindForm() const
{
    for (int i = 0; i < Count(); ++i)
        if (GetAt(i)->Kind == NXD_OBJ_FORM) return GetAt(i);
    return nullptr;
}

Qz_NxdCompItem* Qz_NxdCompList::FindByPath(const wchar_t* path, int first) const
{
    for (int i = first < 0 ? 0 : first; i < Count(); ++i)
        if (GetAt(i)->GetPath().CompareNoCase(path) == 0) return GetAt(i);
    return nullptr;
}

int Qz_NxdCompList::IsNameUsedByOther(const void* object, const wchar_t* path) const
{
    for (int i = 0; i < Count(); ++i) {
        Qz_NxdCompItem* e = GetAt(i);
        // The object's own entry is left out, so keeping its present name is no clash. Whole paths
        // are compared, so equal names in different containers are allowed.
        if (e->Object != object && e->GetPath().CompareNoCase(path) == 0) return 1;
    }
    return 0;
}

void Qz_NxdCompList::MakeUniqueName(Qz_WString& out, const wchar_t* base) const
{
    // Counts from 0 and takes the first free number, so gaps are filled: with Button0 and Button2
    // present the result is Button1.
    for (int n = 0;; ++n) {
        out.Format(L"%s%d", base, n);
        if (!FindByPath(out)) break;
    }
    out.Remove(L' ');
}

int Qz_NxdCompList::IsSibling(const Qz_NxdCompItem* e, const Qz_NxdCompItem* parent, int pageIndex) const
{
    // The result is 1 or 0, which CountChildren adds up directly. Entries marked StyleTwo are not
    // counted as siblings.
    return e->Kind == NXD_OBJ_COMPONENT && !e->StyleTwo && e->Parent == parent && e->PageIndex == pageIndex;
}

// A null parent with page index -1 stands for components that lie directly on the form.
int Qz_NxdCompList::CountTopLevelComponents() const { return CountChildren(nullptr, -1); }

int Qz_NxdCompList::CountChildren(const Qz_NxdCompItem* parent, int pageIndex) const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i) n += IsSibling(GetAt(i), parent, pageIndex);
    return n;
}

void Qz_NxdCompList::MoveTabIndex(Qz_NxdCompItem* item, int newIndex, const Qz_NxdCompItem* parent,
                                  int pageIndex)
{
    Qz_ComponentWrapper* moved = item ? item->GetWrapper() : nullptr;
    if (!moved) return;
    const int old = moved->GetTabIndex();
    // Only indexes between the old and the new place change. Moving 1 to 3 turns 2 and 3 into 1
    // and 2; moving 3 to 1 turns 1 and 2 into 2 and 3. Siblings outside that range keep theirs.
    const int low = old < newIndex ? old : newIndex, high = old < newIndex ? newIndex : old;
    for (int i = 0; i < Count(); ++i) {
        Qz_NxdCompItem* e = GetAt(i);
        Qz_ComponentWrapper* w = e->GetWrapper();
        if (!w || !IsSibling(e, parent, pageIndex)) continue;
        const int t = w->GetTabIndex();
        if (t < low || t > high) continue;
        if (e == item) w->SetTabIndex(newIndex);
        else w->SetTabIndex(old == low ? t - 1 : t + 1);
    }
}

void Qz_NxdCompList::MoveTo(Qz_NxdCompItem* item, int place)
{
    int i = Find(item);
    if (i < 0) return;
    // Delete takes the entry out of the list without freeing it, so the same pointer can go back
    // in. The place therefore counts in the list without the entry.
    Delete(i);
    Insert(place < 0 ? 0 : place, item);
}

void Qz_NxdCompList::MoveToBack(Qz_NxdCompItem* item)
{
    if (item) MoveTo(item, 0);
}

void Qz_NxdCompList::MoveToFront(Qz_NxdCompItem* item)
{
    if (item) MoveTo(item, CountChildren(item->Parent, item->PageIndex) - 1);
}

int Qz_NxdCompList::RemoveAt(int i, int free)
{
    // Freed first, while the index still leads to the entry. With free at 0 the entry lives on and
    // the caller must look after it.
    if (free && i >= 0 && i < Count()) delete GetAt(i);
    return Delete(i) == 0;
}

void Qz_NxdCompList::RemoveByObject(const void* object)
{
    for (int i = 0; i < Count(); ++i) {
        if (GetAt(i)->Object == object) {
            // Only the first match is removed, and the loop ends at once because the later entries
            // have moved up.
            RemoveAt(i, 1);
            return;
        }
    }
}

void Qz_NxdCompList::RemoveAll()
{
    // The list holds plain pointers, so the entries are deleted one by one before Clear drops
    // them.
    for (int i = 0; i < Count(); ++i) delete GetAt(i);
    Clear();
}
