// The framework layer's header first: it brings the socket header in before
// the system header.
#include "QzTabPages.h"

#include "NxdUndo.h"

#include <new>

namespace {
// Builds undo records as XML elements and keeps them in a bounded list with a change counter. A
// record's add methods go through NewElement, which writes the area, action and id that the
// elements share; the callers then add a property's old value or an object's XML. The list stores
// its own copies: it is constructed with this one shared handler, whose Copy runs CopyFrom.
nxdUndoItemHandler g_undoItemHandler;

Qz_WString IntText(int n)
{
    Qz_WString t;
    t.Format(L"%d", n);
    return t;
}
}  // namespace

// ---------------------------------------------------------------------------
// nxdUndoItem
// ---------------------------------------------------------------------------

void nxdUndoItem::CopyFrom(const nxdUndoItem& other)
{
    if (&other == this) return;
    m_doc.GetRootList().Assign(other.m_doc.GetRootList());
    m_doc.SetCodePage(other.m_doc.GetCodePage());
    m_nReturnState = other.m_nReturnState;
}

Qz_DOMElement* nxdUndoItem::NewElement(int area, int action, const wchar_t* id)
{
    Qz_DOMElement* e = m_doc.GetRootList().AddElement(QZ_NODE_ELEMENT, L"undo");
    if (!e) return nullptr;
    e->AddAttrStr(L"area", IntText(area));
    e->AddAttrStr(L"action", IntText(action));
    e->AddAttrStr(L"id", id ? id : L"");
    return e;
}

int nxdUndoItem::AddAction(int area, int action, const wchar_t* id)
{
    return NewElement(area, action, id) ? GetCount() - 1 : -1;
}

int nxdUndoItem::AddPropertyChange(int area, int action, const wchar_t* id, const Qz_Variable& var)
{
    Qz_DOMElement* e = NewElement(area, action, id);
    if (!e) return -1;
    e->AddAttrStr(L"attr", var.name);
    e->AddAttrStr(L"val", var.value.ToString());
    return GetCount() - 1;
}

int nxdUndoItem::AddObjectXml(int area, int action, const wchar_t* id, const Qz_NxdCompItem* entry, int index)
{
    Qz_DOMElement* e = NewElement(area, action, id);
    if (!e) return -1;
    e->AddAttrStr(L"_nxdcompindex_", IntText(index));
    // Taken before the object is saved: its XML goes under e, not into the root list, so the index
    // stays right. Without an entry or object the element remains, holding only the index.
    const int at = GetCount() - 1;
    if (!entry || !entry->Object) return at;
    switch (entry->Kind) {
    case NXD_OBJ_FORM: ((Qz_MainForm*)entry->Object)->SaveXML(e, L"Form"); break;
    case NXD_OBJ_DATASET: ((Qz_DatasetComp*)entry->Object)->SaveXML(e); break;
    case NXD_OBJ_DATAOBJECT: ((Qz_DataObject*)entry->Object)->SaveXML(e); break;
    case NXD_OBJ_WEBSVCOBJECT: ((Qz_WebSvcObject*)entry->Object)->SaveXML(e); break;
    default: {
        Qz_Component* c = entry->GetComponent();
        if (!c) break;
        c->SaveXML(e, c->GetType());
        // SaveXML's result isn't used here, so the component's element is fetched as the last
        // child of e. The container's path and page go on that child, not on the undo element.
        Qz_DOMElement* child = e->GetChildElement(e->GetChildElementCount() - 1);
        if (child && entry->Parent) {
            child->AddAttrStr(L"_nxdcompparent_", entry->Parent->GetPath());
            child->AddAttrStr(L"_nxdcomptabindex_", IntText(entry->PageIndex));
        }
    }
    }
    return at;
}

// ---------------------------------------------------------------------------
// nxdUndoItemHandler
// ---------------------------------------------------------------------------

nxdUndoItemHandler* nxdUndoItemHandler::Get() { return &g_undoItemHandler; }
// Placement new: the memory is supplied by the caller, so Destroy runs only the destructor and
// frees nothing.
void nxdUndoItemHandler::Construct(void* obj) { new (obj) nxdUndoItem(); }
void nxdUndoItemHandler::Destroy(void* obj) { static_cast<nxdUndoItem*>(obj)->~nxdUndoItem(); }
void nxdUndoItemHandler::Copy(void* dst, const void* src)
{
    static_cast<nxdUndoItem*>(dst)->CopyFrom(*static_cast<const nxdUndoItem*>(src));
}

// ---------------------------------------------------------------------------
// nxdUndoList
// ---------------------------------------------------------------------------

nxdUndoList::nxdUndoList(int limit, UINT cp)
    : m_items(nxdUndoItemHandler::Get()), m_nCodePage(qz_resolvecodepage(cp)), m_nChanges(0), m_nLimit(limit)
{
}

int nxdUndoList::Add(const nxdUndoItem& record)
{
    // With no records kept the step still counts, so the document shows as changed.
    if (m_nLimit == 0) {
        ++m_nChanges;
        return 0;
    }
    // Makes room for one: with a limit of 3 and 3 records, 3 - 3 + 1 = 1 goes. The counter isn't
    // lowered, since the dropped step still changed the document.
    if (m_nLimit > 0 && Count() >= m_nLimit) m_items.Delete(0, Count() - m_nLimit + 1);
    int i = m_items.Append(&record);
    if (i >= 0) ++m_nChanges;
    return i;
}

int nxdUndoList::Delete(int first, int count)
{
    // The counter goes down by the records really removed: a count beyond
    // the end, or an index outside the list, must not fake saved states.
    const int before = Count();
    int rc = m_items.Delete(first, count);
    m_nChanges -= before - Count();
    return rc;
}

int nxdUndoList::SetLimit(int limit)
{
    int rc = 0;
    // A negative limit means unlimited, so going from -1 to 5 is a lowering. Going from 5 to -1
    // also passes this test, and the limit >= 0 below stops it.
    const bool lower = m_nLimit < 0 ? limit >= 0 : limit < m_nLimit;
    if (lower && limit >= 0 && Count() > limit) {
        // With 10 records and a new limit of 4, the 6 at the front go and, unlike in Add, the
        // counter drops by 6.
        const int n = Count() - limit;
        rc = m_items.Delete(0, n);
        m_nChanges -= n;
    }
    m_nLimit = limit;
    return rc;
}
