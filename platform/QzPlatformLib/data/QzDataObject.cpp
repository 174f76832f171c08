// Data objects and web-service objects: their tables and their elements.
#include "qz/QzDataObject.h"

#include "../project/QzProjectRead.h"

namespace {
// Keeps two kinds of object as a copy of the XML element they were read from, so that what the
// code does not interpret is still there when they are written back. LoadXML takes the copy and
// draws the id, and the event bindings or the WSDL address, out of it. The getters and setters
// named in the tables then work on those members, except for the contents, which stay inside the
// copy. SaveXML adds the copy to the parent and lays the current values over it. Loading and
// saving return 1 for success, while the property methods return 0.
_EXPR_OBJPROP_INFO kDataObjectProps[] = {
    QZ_PROP(Qz_DataObject, Id, &Qz_DataObject::get_Id, &Qz_DataObject::set_Id, QZ_VT_TEXT, L"", L"", L"Id Property",
            QZ_CAT_MISC),
    QZ_PROP(Qz_DataObject, Contents, &Qz_DataObject::get_Contents, &Qz_DataObject::set_Contents, QZ_VT_CONTENTS, L"",
            L"", L"Contents Property", QZ_CAT_DATA),
};
// Shared by both classes, as neither offers methods and the table macro takes a method table for
// each class.
_EXPR_OBJMETHOD_INFO kNoMethods[] = {};
_EXPR_OBJEVENT_INFO kDataObjectEvents[] = {
    QZ_EVENT(QZ_EV_DS_LOADCOMPLETED, OnLoadCompleted, L"OnLoadCompleted(obj,nErrCode,strErrMsg)", 1),
};
_EXPR_OBJPROP_INFO kWebSvcProps[] = {
    QZ_PROP(Qz_WebSvcObject, Id, &Qz_WebSvcObject::get_Id, &Qz_WebSvcObject::set_Id, QZ_VT_TEXT, L"", L"",
            L"Id Property", QZ_CAT_MISC),
    QZ_PROP(Qz_WebSvcObject, WSDL, &Qz_WebSvcObject::get_WSDL, &Qz_WebSvcObject::set_WSDL, QZ_VT_TEXT, L"", L"",
            L"WSDL Property", QZ_CAT_DATA),
};
_EXPR_OBJEVENT_INFO kNoEvents[] = {};

// Either spelling of the id attribute.
Qz_WString IdOf(const Qz_DOMElement* e)
{
    // "ID" wins when both spellings are present, but an empty one does not count: ID="" with
    // Id="ds1" gives "ds1".
    Qz_WString id = QzAttr(e, L"ID");
    return id.IsEmpty() ? QzAttr(e, L"Id") : id;
}

// Appends a copy of the element as read, with the current id in the id
// attribute it was read from (either case); an element read without one
// gets "ID" only for an id that is not empty.
Qz_DOMElement* AddWithId(Qz_DOMElement* parent, const Qz_DOMElement& element, const Qz_WString& id)
{
    // A null parent or a failed append gives null, which both SaveXML methods turn into a return
    // of 0.
    Qz_DOMElement* e = parent ? parent->AddChildElement(element) : nullptr;
    if (!e) return nullptr;
    Qz_NamedStr* a = e->GetAttrItem(L"ID");
    // Set even when id is empty, since the copy would otherwise keep the id it was loaded with.
    if (a) a->SetValue(id);
    else if (!id.IsEmpty()) e->AddAttrStr(L"ID", id);
    return e;
}

// The object's event bindings from the element's attributes.
void ReadEvents(Qz_ExprObject* object, const Qz_DOMElement* element)
{
    // The names in the object's event table double as attribute names, so an event added to the
    // table is loaded and saved without a change here.
    for (int i = 0; i < object->GetObjEventMapCount(); ++i) {
        const wchar_t* name = object->GetObjEventMap()[i].name;
        Qz_WString fn = QzAttr(element, name);
        if (!fn.IsEmpty()) object->SetEventFunction(name, fn);
    }
}

// The current bindings written in place: a bound event sets its attribute,
// an unbound one drops an attribute that named a function.
void WriteEvents(Qz_ExprObject* object, Qz_DOMElement* e)
{
    // The element is a copy of the one loaded, so it still carries the old bindings. Without the
    // removal below, an event unbound since loading would come back at the next load.
    for (int i = 0; i < object->GetObjEventMapCount(); ++i) {
        const wchar_t* name = object->GetObjEventMap()[i].name;
        Qz_WString fn = object->GetEventFunction(name);
        if (!fn.IsEmpty()) e->AddAttrStr(name, fn);
        else if (!QzAttr(e, name).IsEmpty()) e->RemoveAttr(name);
    }
}
}  // namespace

QZ_IMPLEMENT_EXPR_TABLES(Qz_DataObject, kDataObjectProps, kNoMethods, kDataObjectEvents)
QZ_IMPLEMENT_EXPR_TABLES(Qz_WebSvcObject, kWebSvcProps, kNoMethods, kNoEvents)

// ---------------------------------------------------------------------------
// Qz_DataObject
// ---------------------------------------------------------------------------

Qz_DataObject::Qz_DataObject() : m_element(QZ_NODE_ELEMENT, L"DataObject") {}

// A null element returns 0 before anything is touched, so the object keeps its former state.
int Qz_DataObject::LoadXML(const Qz_DOMElement* element)
{
    if (!element) return 0;
    m_element = *element;
    m_strID = IdOf(element);
    ReadEvents(this, element);
    return 1;
}

int Qz_DataObject::SaveXML(Qz_DOMElement* parent) const
{
    Qz_DOMElement* e = AddWithId(parent, m_element, m_strID);
    if (!e) return 0;
    // The cast is needed because WriteEvents takes a non-const object; it merely calls getters on
    // it.
    WriteEvents(const_cast<Qz_DataObject*>(this), e);
    return 1;
}

// Gives the children of the Contents element as XML text, without the Contents tag itself. The
// text is empty when there is no such element or it has no child list.
Qz_WString Qz_DataObject::GetContents() const
{
    Qz_WString text;
    const Qz_DOMElement* c = m_element.GetChildElement(L"Contents");
    if (c && c->GetChildList()) c->GetChildList()->Save(text, 0, 1);
    return text;
}

int Qz_DataObject::get_Id(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strID);
    return 0;
}
int Qz_DataObject::set_Id(Qz_VariantList*, const Qz_Variant& v)
{
    SetID(v.ToString());
    return 0;
}
int Qz_DataObject::get_Contents(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(GetContents());
    return 0;
}
// The text is parsed before the element is touched, so malformed XML returns the error code and
// leaves the old contents as they were. Empty text skips the parser; doc then has no root nodes
// and the contents are simply cleared. Processing instructions at the top level are not copied.
int Qz_DataObject::set_Contents(Qz_VariantList*, const Qz_Variant& v)
{
    Qz_WString text = v.ToString();
    Qz_XmlDOM doc;
    if (!text.IsEmpty() && !doc.LoadXML(text)) return (int)QZ_ERR_CONTENTS;
    Qz_DOMElement* c = m_element.GetChildElement(L"Contents");
    if (!c) c = m_element.AddChildElement(QZ_NODE_ELEMENT, L"Contents");
    c->ClearChildList();
    for (int i = 0; i < doc.GetRootList().Count(); ++i)
        if (doc.GetRootList().GetItem(i)->GetType() != QZ_NODE_PI) c->AddChildElement(*doc.GetRootList().GetItem(i));
    return 0;
}

// ---------------------------------------------------------------------------
// Qz_WebSvcObject
// ---------------------------------------------------------------------------

Qz_WebSvcObject::Qz_WebSvcObject() : m_element(QZ_NODE_EMPTY, L"ServiceObject") {}

// No event bindings are read here, because this class has an empty event table.
int Qz_WebSvcObject::LoadXML(const Qz_DOMElement* element)
{
    if (!element) return 0;
    m_element = *element;
    m_strID = IdOf(element);
    m_strWSDL = QzAttr(element, L"WSDL");
    return 1;
}

int Qz_WebSvcObject::SaveXML(Qz_DOMElement* parent) const
{
    Qz_DOMElement* e = AddWithId(parent, m_element, m_strID);
    if (!e) return 0;
    // An element read without an address is written without one.
    if (!m_strWSDL.IsEmpty() || e->GetAttrItem(L"WSDL")) e->AddAttrStr(L"WSDL", m_strWSDL);
    return 1;
}

int Qz_WebSvcObject::get_Id(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strID);
    return 0;
}
// Changes the member alone; the stored element keeps its old id until SaveXML writes the new one
// into the copy.
int Qz_WebSvcObject::set_Id(Qz_VariantList*, const Qz_Variant& v)
{
    SetID(v.ToString());
    return 0;
}
int Qz_WebSvcObject::get_WSDL(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strWSDL);
    return 0;
}
// Stores the address and downloads nothing.
int Qz_WebSvcObject::set_WSDL(Qz_VariantList*, const Qz_Variant& v)
{
    m_strWSDL = v.ToString();
    return 0;
}
