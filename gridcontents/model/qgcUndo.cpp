/*
 * Builds the undo record of a step as child elements of one root. Each adder takes a fresh element
 * from NewElement, which writes the action number, adds its own attributes or a child element, and
 * lets Finish turn the result into an index. Elements stay in the order of the calls, so a replay
 * can walk them backwards. The list stores whole steps through a shared handler that constructs,
 * destroys and copies them in place.
 */
#include "qgcUndo.h"

#include "QzGridU.h"

#include <new>

namespace {
// One handler serves each qgcUndoList; its constexpr constructor lets it be set up before ordinary
// global constructors run.
qgcUndoItemHandler g_undoItemHandler;
}  // namespace

int qgcUndoItem::CopyFrom(const qgcUndoItem& other)
{
    Clear();
    m_root.Set(other.m_root);
    return 1;
}

Qz_DOMElement* qgcUndoItem::NewElement(int action)
{
    Qz_DOMElement* e = m_root.AddChildElement(QZ_NODE_EMPTY, L"undo");
    // Written here so that action comes first in each element, ahead of what the adders append.
    if (e) e->AddAttrItem(L"action", QzGridNumberText(action));
    return e;
}

int qgcUndoItem::AddPropertyAction(int action, int idx, const wchar_t* id, const wchar_t* val)
{
    Qz_DOMElement* e = NewElement(action);
    if (e) {
        e->AddAttrItem(L"idx", QzGridNumberText(idx));
        e->AddAttrItem(L"id", id);
        e->AddAttrItem(L"val", val);
    }
    // A null element gives -1; otherwise the new element is the last child, so its index is the
    // count less one: 0 for the first.
    return Finish(e);
}

int qgcUndoItem::AddBandPropertyAction(int action, int type, int idx, const wchar_t* id, const wchar_t* val)
{
    Qz_DOMElement* e = NewElement(action);
    if (e) {
        e->AddAttrItem(L"type", QzGridNumberText(type));
        e->AddAttrItem(L"idx", QzGridNumberText(idx));
        e->AddAttrItem(L"id", id);
        e->AddAttrItem(L"val", val);
    }
    return Finish(e);
}

int qgcUndoItem::AddIndexAction(int action, int idx)
{
    Qz_DOMElement* e = NewElement(action);
    if (e) e->AddAttrItem(L"idx", QzGridNumberText(idx));
    return Finish(e);
}

int qgcUndoItem::AddBandIndexAction(int action, int type, int idx)
{
    Qz_DOMElement* e = NewElement(action);
    if (e) {
        e->AddAttrItem(L"type", QzGridNumberText(type));
        e->AddAttrItem(L"idx", QzGridNumberText(idx));
    }
    return Finish(e);
}

int qgcUndoItem::AddIndexXmlAction(int action, int idx, const Qz_DOMElement& elem)
{
    Qz_DOMElement* e = NewElement(action);
    if (e) {
        e->AddAttrItem(L"idx", QzGridNumberText(idx));
        if (!e->AddChildElement(elem)) return -1;
    }
    return Finish(e);
}

int qgcUndoItem::AddBandIndexXmlAction(int action, int type, int idx, const Qz_DOMElement& elem)
{
    Qz_DOMElement* e = NewElement(action);
    if (e) {
        e->AddAttrItem(L"type", QzGridNumberText(type));
        e->AddAttrItem(L"idx", QzGridNumberText(idx));
        if (!e->AddChildElement(elem)) return -1;
    }
    return Finish(e);
}

int qgcUndoItem::AddAction(int action) { return Finish(NewElement(action)); }

int qgcUndoItem::AddIdAction(int action, const wchar_t* id)
{
    Qz_DOMElement* e = NewElement(action);
    if (e) e->AddAttrItem(L"id", id);
    return Finish(e);
}

int qgcUndoItem::AddXmlAction(int action, const Qz_DOMElement& elem)
{
    Qz_DOMElement* e = NewElement(action);
    if (e && !e->AddChildElement(elem)) return -1;
    return Finish(e);
}

qgcUndoItemHandler* qgcUndoItemHandler::Get() { return &g_undoItemHandler; }

void qgcUndoItemHandler::Construct(void* obj) { new (obj) qgcUndoItem; }

// Ends the object only; its memory is not freed here.
void qgcUndoItemHandler::Destroy(void* obj) { static_cast<qgcUndoItem*>(obj)->~qgcUndoItem(); }

void qgcUndoItemHandler::Copy(void* dst, const void* src)
{
    // The target must already be constructed, as CopyFrom clears its root before copying.
    static_cast<qgcUndoItem*>(dst)->CopyFrom(*static_cast<const qgcUndoItem*>(src));
}

qgcUndoList::qgcUndoList(UINT cp) : Qz_ObjList(qgcUndoItemHandler::Get()), m_cp(qz_resolvecodepage(cp)) {}
