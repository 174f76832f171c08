// The cache manager, protocol adaptors and their manager, extension
// modules, data objects and web-service objects.
#include "qz/QzPlatform.h"
#include "qz/QzPlatformUtil.h"

#include "QzProjectRead.h"

namespace {
const wchar_t kSource[] = L"Qz_ProtocolAdpWrapMng";

_EXPR_OBJPROP_INFO kDataObjectProps[] = {
    QZ_PROP(Qz_DataObject, Id, &Qz_DataObject::get_Id, &Qz_DataObject::set_Id, QZ_VT_TEXT, L"", L"", L"Id Property",
            QZ_CAT_MISC),
    QZ_PROP(Qz_DataObject, Contents, &Qz_DataObject::get_Contents, &Qz_DataObject::set_Contents, QZ_VT_CONTENTS, L"",
            L"", L"Contents Property", QZ_CAT_DATA),
};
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
    Qz_WString id = QzAttr(e, L"ID");
    return id.IsEmpty() ? QzAttr(e, L"Id") : id;
}

// Appends a copy of the element as read, with the current id in the id
// attribute it was read from.
Qz_DOMElement* AddWithId(Qz_DOMElement* parent, const Qz_DOMElement& element, const Qz_WString& id)
{
    Qz_DOMElement* e = parent ? parent->AddChildElement(element) : nullptr;
    if (!e) return nullptr;
    Qz_NamedStr* a = e->GetAttrItem(L"ID");
    if (a) a->SetValue(id);
    else e->AddAttrStr(L"ID", id);
    return e;
}
}  // namespace

QZ_IMPLEMENT_EXPR_TABLES(Qz_DataObject, kDataObjectProps, kNoMethods, kDataObjectEvents)
QZ_IMPLEMENT_EXPR_TABLES(Qz_WebSvcObject, kWebSvcProps, kNoMethods, kNoEvents)

// ---------------------------------------------------------------------------
// Qz_CacheMng
// ---------------------------------------------------------------------------

Qz_CacheMng::Qz_CacheMng() {}

void Qz_CacheMng::SetAppGroup(Qz_AppGroup* group)
{
    if (group && m_groups.Find(group) < 0) m_groups.Add(group);
}

Qz_WString Qz_CacheMng::GetImageListKey(const Qz_AppGroup* group) const
{
    if (!group || group->GetName().IsEmpty()) return m_strFolder;
    return Qz_AppendPath(m_strFolder, group->GetName());
}

int Qz_CacheMng::Stop(void*, int) { return 0; }

// ---------------------------------------------------------------------------
// Protocol adaptors
// ---------------------------------------------------------------------------

Qz_ProtocolAdaptor::Qz_ProtocolAdaptor() { m_nComponentMark = 0; }
Qz_ProtocolAdaptor::~Qz_ProtocolAdaptor() {}

int Qz_ProtocolAdaptor::Request(const wchar_t*, const wchar_t*, Qz_VariableList&, Qz_DatasetList&, Qz_Result&)
{
    return -1;
}

Qz_ProtocolAdpWrapMng::Qz_ProtocolAdpWrapMng() {}
Qz_ProtocolAdpWrapMng::~Qz_ProtocolAdpWrapMng() { Clear(); }

int Qz_ProtocolAdpWrapMng::Load(const Qz_DOMElement* protocols, const wchar_t* componentFolder, Qz_Container* reportTo)
{
    Clear();
    for (int i = 0; protocols && i < protocols->GetChildElementCount(); ++i) {
        const Qz_DOMElement* p = protocols->GetChildElement(i);
        if (!QzIsTag(p, L"Protocol")) continue;
        Qz_WString id = QzAttr(p, L"Id"), module = QzAttr(p, L"Name");
        Qz_Module* m = new Qz_Module;
        Qz_ProtocolAdaptor* adaptor = nullptr;
        if (m->LoadFrameModule(componentFolder, module, QZ_FRAME_OBJECT_VERSION) == QZ_MODULE_LOADED) {
            Qz_Object* obj = (Qz_Object*)m->CreateFrameObject(QZ_FRAME_PLATFORMCOMPONENT, id);
            adaptor = obj && !obj->IsComponentObject() ? dynamic_cast<Qz_ProtocolAdaptor*>(obj) : nullptr;
            if (obj && !adaptor) m->FreeFrameObject(id, obj);
        }
        if (!adaptor) {
            delete m;
            if (reportTo) {
                Qz_Result r;
                r.AddMsg(QZ_FRAME_ERR_NOT_LOADED, kSource, __LINE__, module, id);
                reportTo->OnSystemError(r);
            }
            continue;
        }
        adaptor->SetID(id);
        // The element's attributes are the adaptor's properties and event
        // bindings.
        const Qz_NamedStrList* attrs = p->GetAttrList();
        for (int k = 0; attrs && k < attrs->Count(); ++k) {
            const Qz_NamedStr* a = attrs->GetItem(k);
            if (adaptor->FindObjEventInfo(a->name)) adaptor->SetEventFunction(a->name, a->value);
            else if (adaptor->FindObjPropInfo(a->name)) adaptor->SetProperty(a->name, nullptr, Qz_Variant(a->value.GetString()));
        }
        m_items.Add(new Entry{id, module, m, adaptor});
    }
    return m_items.Count();
}

const Qz_ProtocolAdpWrapMng::Entry* Qz_ProtocolAdpWrapMng::GetAt(int i) const { return (const Entry*)m_items.GetItem(i); }

const Qz_ProtocolAdpWrapMng::Entry* Qz_ProtocolAdpWrapMng::GetItem(const wchar_t* id) const
{
    for (int i = 0; id && i < m_items.Count(); ++i)
        if (GetAt(i)->id.CompareNoCase(id) == 0) return GetAt(i);
    return nullptr;
}

void Qz_ProtocolAdpWrapMng::Clear()
{
    for (int i = 0; i < m_items.Count(); ++i) {
        Entry* e = (Entry*)m_items.GetItem(i);
        e->loaded->FreeFrameObject(e->id, e->object);
        delete e->loaded;
        delete e;
    }
    m_items.Clear();
}

Qz_ExtModule::Qz_ExtModule() : wrapper(nullptr) {}

Qz_ExtModule::~Qz_ExtModule()
{
    if (wrapper) wrapper->FreeService();
    delete wrapper;
}

// ---------------------------------------------------------------------------
// Data objects and web-service objects
// ---------------------------------------------------------------------------

Qz_DataObject::Qz_DataObject() : m_element(QZ_NODE_ELEMENT, L"DataObject") {}

int Qz_DataObject::LoadXML(const Qz_DOMElement* element)
{
    if (!element) return 0;
    m_element = *element;
    m_strID = IdOf(element);
    return 1;
}

int Qz_DataObject::SaveXML(Qz_DOMElement* parent) const
{
    return AddWithId(parent, m_element, m_strID) ? 1 : 0;
}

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

Qz_WebSvcObject::Qz_WebSvcObject() : m_element(QZ_NODE_EMPTY, L"ServiceObject") {}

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
    e->AddAttrStr(L"WSDL", m_strWSDL);
    return 1;
}

int Qz_WebSvcObject::get_Id(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strID);
    return 0;
}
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
int Qz_WebSvcObject::set_WSDL(Qz_VariantList*, const Qz_Variant& v)
{
    m_strWSDL = v.ToString();
    return 0;
}
