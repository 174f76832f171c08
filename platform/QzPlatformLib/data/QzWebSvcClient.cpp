// The web-service client: reading a WSDL 1.1 description into services,
// methods, parameters and the schemas' complex types.
#include "qz/QzWebSvcClient.h"

#include <qz/QzHttpLib.h>

#include <map>
#include <string>
#include <vector>

namespace {
// Turns the bytes of a WSDL document into a description that callers can search by name. LoadWSDL
// downloads the bytes and hands them to LoadWSDLBytes, which parses them, checks the root and runs
// a WsdlReader over it. The reader first indexes the top-level declarations and records the schema
// types, then follows a service through its port, binding, port type, operations and messages, so
// the indexes must be filled before services are read. Its maps and items borrow pointers into the
// parsed document, whereas the description owns the records built from it. A failed load leaves
// the previous description in place.
const wchar_t kSoap11[] = L"http://schemas.xmlsoap.org/wsdl/soap/";
const wchar_t kSoap12[] = L"http://schemas.xmlsoap.org/wsdl/soap12/";

// Declarations by their name attribute. The elements belong to the parsed document, so a map must
// not be used after that document is gone.
typedef std::map<std::wstring, const Qz_DOMElement*> ElementMap;

// A name and a type as a message part gives them.
struct Item {
    Qz_WString name;
    Qz_WString type;
    const Qz_DOMElement* where;  // the element the type text was written on
};

// The part after the last colon: "tns:Order" gives "Order", and a name without a colon comes back
// whole.
Qz_WString LocalOf(const Qz_WString& qname)
{
    int colon = qname.ReverseFind(L':');
    return colon < 0 ? qname : qname.Mid(colon + 1);
}

// The part before the first colon, or empty for a name without one. ResolvePrefix takes the empty
// prefix as the default namespace.
Qz_WString PrefixOf(const Qz_WString& qname)
{
    int colon = qname.Find(L':');
    return colon < 0 ? Qz_WString() : qname.Left(colon);
}

// Tags are compared without their prefix, since a document is free to choose its own: "wsdl:types"
// and "types" both match "types". A null element matches nothing.
bool LocalIs(const Qz_DOMElement* e, const wchar_t* name) { return e && LocalOf(e->GetTag()) == name; }

std::wstring Key(const Qz_WString& s) { return std::wstring(s.GetString()); }

// The namespace a prefix stands for where e is: the nearest declaration
// on e or above it; empty when none is in scope.
Qz_WString ResolvePrefix(const Qz_DOMElement* e, const Qz_WString& prefix)
{
    // The prefix "xsd" is looked up as the attribute "xmlns:xsd", the empty prefix as plain
    // "xmlns". Starting at e and moving up lets an inner declaration hide an outer one of the same
    // name.
    Qz_WString attr = prefix.IsEmpty() ? Qz_WString(L"xmlns") : Qz_WString(L"xmlns:") + prefix;
    for (; e; e = e->GetParentElement()) {
        const Qz_NamedStrList* attrs = e->GetAttrList();
        for (int i = 0; attrs && i < attrs->Count(); ++i)
            if (attrs->GetItem(i)->GetName() == attr) return attrs->GetItem(i)->GetValue();
    }
    return Qz_WString();
}

// Matches by the host part, which is 18 characters long, and by "XMLSchema" somewhere after it, so
// the year in the address does not matter.
bool IsSchemaNamespace(const Qz_WString& uri)
{
    return uri.Left(18) == L"http://www.w3.org/" && uri.Find(L"XMLSchema") > 0;
}

// The soap version of a binding element: 11, 12, or 0 for another kind.
int SoapVersionOf(const Qz_DOMElement* binding)
{
    // A SOAP binding is marked by a child that is itself called "binding", in the SOAP namespace.
    // The namespace decides; the customary prefixes "soap" and "soap12" count only when the prefix
    // is not declared at all. A child bound to some other namespace, such as the one for plain
    // HTTP, leaves the result at 0.
    for (int i = 0; i < binding->GetChildElementCount(); ++i) {
        const Qz_DOMElement* c = binding->GetChildElement(i);
        if (!LocalIs(c, L"binding")) continue;
        Qz_WString prefix = PrefixOf(c->GetTag());
        Qz_WString uri = ResolvePrefix(c, prefix);
        if (uri == kSoap11 || (uri.IsEmpty() && prefix.CompareNoCase(L"soap") == 0)) return 11;
        if (uri == kSoap12 || (uri.IsEmpty() && prefix.CompareNoCase(L"soap12") == 0)) return 12;
    }
    return 0;
}

// The first direct child with this local tag name and, if name is given, this name attribute. A
// null e gives null, so lookups can be chained without a test between them.
const Qz_DOMElement* ChildByLocal(const Qz_DOMElement* e, const wchar_t* local, const wchar_t* name = nullptr)
{
    for (int i = 0; e && i < e->GetChildElementCount(); ++i) {
        const Qz_DOMElement* c = e->GetChildElement(i);
        if (LocalIs(c, local) && (!name || c->GetAttrStr(L"name") == name)) return c;
    }
    return nullptr;
}

// Reads one description document.
class WsdlReader {
 public:
    // Holds a reference, so the description must outlive the reader. It is filled in place, and
    // LoadWSDLBytes publishes it only once Read has returned.
    explicit WsdlReader(Qz_WsdlDescription& desc) : m_desc(desc) {}
    void Read(const Qz_DOMElement* definitions);

 private:
    void ReadSchema(const Qz_DOMElement* schema);
    void ReadFields(const Qz_DOMElement* complexType, std::vector<Item>& out) const;
    void ReadParticles(const Qz_DOMElement* group, std::vector<Item>& out) const;
    void PartItems(const Qz_DOMElement* message, std::vector<Item>& out) const;
    void ReadService(const Qz_DOMElement* service);
    Qz_WebSvcMethod* ReadMethod(const Qz_DOMElement* bindingOp, const Qz_DOMElement* portType) const;
    int IsComplex(const Qz_WString& type, const Qz_DOMElement* where) const;
    const Qz_DOMElement* Find(const ElementMap& map, const Qz_WString& qname) const;

    Qz_WsdlDescription& m_desc;
    ElementMap m_elements, m_messages, m_portTypes, m_bindings;
};

// The prefix is dropped and the local name alone is looked up, as the maps are keyed by name
// attributes, which carry no prefix. A missing entry gives null, and callers must be ready for
// that.
const Qz_DOMElement* WsdlReader::Find(const ElementMap& map, const Qz_WString& qname) const
{
    ElementMap::const_iterator it = map.find(Key(LocalOf(qname)));
    return it == map.end() ? nullptr : it->second;
}

// Tells whether a type is one the description has recorded, which includes enumerations. The
// prefix is resolved from where, the element the type was written on, because another element may
// bind it differently. A type in the XML Schema namespace is answered with 0 first, so
// "xsd:string" stays simple even if the document declares a type called "string".
int WsdlReader::IsComplex(const Qz_WString& type, const Qz_DOMElement* where) const
{
    if (type.IsEmpty() || IsSchemaNamespace(ResolvePrefix(where, PrefixOf(type)))) return 0;
    return m_desc.FindComplexType(LocalOf(type)) ? 1 : 0;
}

void WsdlReader::Read(const Qz_DOMElement* definitions)
{
    const Qz_NamedStrList* attrs = definitions->GetAttrList();
    for (int i = 0; attrs && i < attrs->Count(); ++i) {
        const Qz_NamedStr* a = attrs->GetItem(i);
        // The default namespace is stored under an empty prefix, the same key GetNamespaceURI uses
        // for a null argument. For the others, Mid(6) cuts off "xmlns:".
        if (a->GetName() == L"xmlns") m_desc.AddNamespace(L"", a->GetValue());
        else if (a->GetName().Left(6) == L"xmlns:") m_desc.AddNamespace(a->GetName().Mid(6), a->GetValue());
    }
    m_desc.targetNamespace = definitions->GetAttrStr(L"targetNamespace");
    for (int i = 0; i < definitions->GetChildElementCount(); ++i) {
        const Qz_DOMElement* c = definitions->GetChildElement(i);
        if (LocalIs(c, L"types")) {
            for (int k = 0; k < c->GetChildElementCount(); ++k)
                if (LocalIs(c->GetChildElement(k), L"schema")) ReadSchema(c->GetChildElement(k));
        } else {
            Qz_WString name = c->GetAttrStr(L"name");
            if (name.IsEmpty()) continue;
            ElementMap* map = LocalIs(c, L"message")    ? &m_messages
                              : LocalIs(c, L"portType") ? &m_portTypes
                              : LocalIs(c, L"binding")  ? &m_bindings
                                                        : nullptr;
            // When a name is declared twice, the first declaration stays.
            if (map && !map->count(Key(name))) (*map)[Key(name)] = c;
        }
    }
    // A second pass, because a service may stand before the bindings, messages or schemas it
    // refers to. By now the maps and the complex types are complete.
    for (int i = 0; i < definitions->GetChildElementCount(); ++i)
        if (LocalIs(definitions->GetChildElement(i), L"service")) ReadService(definitions->GetChildElement(i));
}

void WsdlReader::ReadSchema(const Qz_DOMElement* schema)
{
    Qz_WString target = schema->GetAttrStr(L"targetNamespace");
    int elementQualified = schema->GetAttrStr(L"elementFormDefault") == L"qualified";
    int attributeQualified = schema->GetAttrStr(L"attributeFormDefault") == L"qualified";
    // The types first, so that every field can tell whether its type is one.
    std::vector<std::pair<Qz_WebSvcComplexType*, const Qz_DOMElement*>> complexes;
    for (int i = 0; i < schema->GetChildElementCount(); ++i) {
        const Qz_DOMElement* c = schema->GetChildElement(i);
        Qz_WString name = c->GetAttrStr(L"name");
        if (name.IsEmpty()) continue;
        if (LocalIs(c, L"element")) {
            // Elements are indexed for message parts and for references from other elements; they
            // are not types themselves.
            if (!m_elements.count(Key(name))) m_elements[Key(name)] = c;
            continue;
        }
        // A simple type is recorded only if it restricts its base to listed values. One that
        // limits, say, just the length is skipped and has no record.
        const Qz_DOMElement* restriction = LocalIs(c, L"simpleType") ? ChildByLocal(c, L"restriction") : nullptr;
        bool isEnum = restriction && ChildByLocal(restriction, L"enumeration");
        if (!LocalIs(c, L"complexType") && !isEnum) continue;
        Qz_WebSvcComplexType* t = new Qz_WebSvcComplexType;
        t->name = name;
        t->targetNamespace = target;
        t->isEnum = isEnum ? 1 : 0;
        t->elementQualified = elementQualified;
        t->attributeQualified = attributeQualified;
        // Registered before its fields are read, so that a type can refer to itself or to one
        // further down in the schema.
        m_desc.AddComplexType(t);
        if (isEnum) {
            Qz_WString base = restriction->GetAttrStr(L"base");
            // For an enumeration the fields are its values: the name holds the value and the type
            // holds the base type. They keep the complex flag at 0 that AddField gives them.
            for (int k = 0; k < restriction->GetChildElementCount(); ++k)
                if (LocalIs(restriction->GetChildElement(k), L"enumeration"))
                    t->AddField(restriction->GetChildElement(k)->GetAttrStr(L"value"), base);
        } else {
            complexes.push_back(std::make_pair(t, c));
        }
    }
    for (size_t i = 0; i < complexes.size(); ++i) {
        std::vector<Item> fields;
        ReadFields(complexes[i].second, fields);
        // The flag is set after AddField, as the answer depends on the types registered by the
        // loop above.
        for (const Item& f : fields) complexes[i].first->AddField(f.name, f.type)->complex = IsComplex(f.type, f.where);
    }
}

// The elements of a sequence or all group (a nested group's too) and the
// attributes of a complex type.
void WsdlReader::ReadFields(const Qz_DOMElement* complexType, std::vector<Item>& out) const
{
    // Accepts null, which PartItems passes for an element that has no inline complex type; nothing
    // is added then. Fields come out in document order.
    for (int i = 0; complexType && i < complexType->GetChildElementCount(); ++i) {
        const Qz_DOMElement* c = complexType->GetChildElement(i);
        if (LocalIs(c, L"sequence") || LocalIs(c, L"all")) ReadParticles(c, out);
        else if (LocalIs(c, L"attribute") && !c->GetAttrStr(L"name").IsEmpty())
            out.push_back(Item{c->GetAttrStr(L"name"), c->GetAttrStr(L"type"), c});
    }
}

void WsdlReader::ReadParticles(const Qz_DOMElement* group, std::vector<Item>& out) const
{
    for (int i = 0; i < group->GetChildElementCount(); ++i) {
        const Qz_DOMElement* e = group->GetChildElement(i);
        if (LocalIs(e, L"sequence") || LocalIs(e, L"all")) {
            // A nested group is flattened into the same list: a sequence of a, a group of b and c,
            // and d gives a, b, c, d.
            ReadParticles(e, out);
            continue;
        }
        if (!LocalIs(e, L"element")) continue;
        Qz_WString name = e->GetAttrStr(L"name");
        Qz_WString type = e->GetAttrStr(L"type");
        const Qz_DOMElement* where = e;
        if (name.IsEmpty()) {
            // A reference to a top-level element: its name and type.
            Qz_WString ref = e->GetAttrStr(L"ref");
            if (ref.IsEmpty()) continue;
            name = LocalOf(ref);
            // The type text now comes from the top-level element, so where must move with it, or
            // its prefix would be resolved in the wrong scope. If the element is not found, the
            // item keeps the referred name and the type stays empty.
            if (const Qz_DOMElement* top = Find(m_elements, ref)) {
                type = top->GetAttrStr(L"type");
                where = top;
            }
        }
        out.push_back(Item{name, type, where});
    }
}

// The names and types a message carries: a part by type is one item; a
// part by element gives the element's fields when the element wraps them,
// else the element itself.
void WsdlReader::PartItems(const Qz_DOMElement* message, std::vector<Item>& out) const
{
    // Appends to out and accepts a null message, which adds nothing. For example, a part whose
    // element "Add" holds an inline type with the elements a and b yields the two items a and b,
    // not one item "Add".
    for (int i = 0; message && i < message->GetChildElementCount(); ++i) {
        const Qz_DOMElement* part = message->GetChildElement(i);
        if (!LocalIs(part, L"part")) continue;
        Qz_WString element = part->GetAttrStr(L"element");
        if (element.IsEmpty()) {
            out.push_back(Item{part->GetAttrStr(L"name"), part->GetAttrStr(L"type"), part});
            continue;
        }
        const Qz_DOMElement* e = Find(m_elements, element);
        if (!e) {
            // An element that is not indexed still gives an item under its local name, with an
            // empty type, so the parameter is not lost.
            out.push_back(Item{LocalOf(element), Qz_WString(), part});
        } else if (!e->GetAttrStr(L"type").IsEmpty()) {
            out.push_back(Item{e->GetAttrStr(L"name"), e->GetAttrStr(L"type"), e});
        } else {
            ReadFields(ChildByLocal(e, L"complexType"), out);
        }
    }
}

void WsdlReader::ReadService(const Qz_DOMElement* service)
{
    // The methods come from the service's SOAP 1.1 port, else its SOAP 1.2
    // port; a service without a SOAP port offers nothing to call.
    const Qz_DOMElement *port = nullptr, *binding = nullptr;
    int version = 0;
    for (int i = 0; i < service->GetChildElementCount(); ++i) {
        const Qz_DOMElement* p = service->GetChildElement(i);
        if (!LocalIs(p, L"port")) continue;
        const Qz_DOMElement* b = Find(m_bindings, p->GetAttrStr(L"binding"));
        int v = b ? SoapVersionOf(b) : 0;
        // The lower version wins, and of equal ones the first. With ports of versions 12, 11 and
        // 11, the first is taken because version is still 0, the second replaces it as 11 < 12,
        // and the third changes nothing.
        if (v && (!version || v < version)) {
            port = p;
            binding = b;
            version = v;
        }
    }
    // Leaves before the record is allocated, so such a service does not appear in the list.
    if (!binding) return;
    Qz_WebSvcInfo* info = new Qz_WebSvcInfo;
    info->name = service->GetAttrStr(L"name");
    info->soapVersion = version;
    if (const Qz_DOMElement* address = ChildByLocal(port, L"address")) info->address = address->GetAttrStr(L"location");
    // May be null. ReadMethod then finds no operation and the service is listed without methods.
    const Qz_DOMElement* portType = Find(m_portTypes, binding->GetAttrStr(L"type"));
    for (int i = 0; i < binding->GetChildElementCount(); ++i) {
        const Qz_DOMElement* op = binding->GetChildElement(i);
        if (!LocalIs(op, L"operation") || op->GetAttrStr(L"name").IsEmpty()) continue;
        if (Qz_WebSvcMethod* m = ReadMethod(op, portType)) info->AddMethod(m);
    }
    // The list takes ownership; its Clear deletes the records.
    m_desc.GetServiceList()->Add(info);
}

Qz_WebSvcMethod* WsdlReader::ReadMethod(const Qz_DOMElement* bindingOp, const Qz_DOMElement* portType) const
{
    Qz_WString name = bindingOp->GetAttrStr(L"name");
    // The binding names the operation, but its messages are given in the port type, so the two are
    // joined by name. Without a match there is no method, and null is returned before anything is
    // allocated.
    const Qz_DOMElement* abstract = ChildByLocal(portType, L"operation", name);
    if (!abstract) return nullptr;
    Qz_WebSvcMethod* m = new Qz_WebSvcMethod;
    m->name = name;
    // The nested element has the same local name as the operation around it; it is the SOAP
    // extension that carries the action. Without it soapAction is left unset.
    if (const Qz_DOMElement* soapOp = ChildByLocal(bindingOp, L"operation"))
        m->soapAction = soapOp->GetAttrStr(L"soapAction");
    const Qz_DOMElement* input = ChildByLocal(abstract, L"input");
    const Qz_DOMElement* output = ChildByLocal(abstract, L"output");
    m->ioType = input && output ? L"inout" : input ? L"in" : output ? L"out" : L"";
    std::vector<Item> in, out;
    if (input) PartItems(Find(m_messages, input->GetAttrStr(L"message")), in);
    if (output) PartItems(Find(m_messages, output->GetAttrStr(L"message")), out);
    for (const Item& p : in) m->AddParam(p.name, p.type, L"in", IsComplex(p.type, p.where));
    // The first item of the answer is the return; the others are
    // parameters given back ("inout" when also sent).
    for (size_t i = 0; i < out.size(); ++i) {
        // With a and count sent, and AddResult, count and token answered, AddResult becomes the
        // return, count turns from "in" to "inout", and token is added as "out". The sent
        // parameters must therefore be in the method before this loop starts.
        if (i == 0) {
            m->returnName = out[i].name;
            m->returnType = out[i].type;
            m->returnComplex = IsComplex(out[i].type, out[i].where);
        } else if (Qz_WebSvcParam* sent = m->FindParam(out[i].name)) {
            sent->ioType = L"inout";
        } else {
            m->AddParam(out[i].name, out[i].type, L"out", IsComplex(out[i].type, out[i].where));
        }
    }
    return m;
}

// The top level of a document can also hold nodes such as comments or the XML declaration, so the
// first node of an element kind is taken. Null means there is none.
const Qz_DOMElement* RootElementOf(const Qz_XmlDOM& doc)
{
    const Qz_DOMElemList& top = doc.GetRootList();
    for (int i = 0; i < top.Count(); ++i) {
        int t = top.GetItem(i)->GetType();
        if (t == QZ_NODE_ELEMENT || t == QZ_NODE_EMPTY || t == QZ_NODE_TEXTONLY || t == QZ_NODE_CDATAONLY)
            return top.GetItem(i);
    }
    return nullptr;
}

// Each text finishes the sentence built in LoadWSDL, hence the small first letter and the missing
// full stop. Codes not listed fall to the text about the address, so a new code needs its own
// case.
const wchar_t* ReadFailureText(int http)
{
    switch (http) {
        case QZ_HTTP_CONNECT: return L"the server cannot be reached";
        case QZ_HTTP_SEND: return L"the request could not be sent";
        case QZ_HTTP_RECEIVE: return L"no whole answer was received, or the file does not exist";
        case QZ_HTTP_CERTIFICATE: return L"the server's certificate was refused";
        case QZ_HTTP_STATUS: return L"the server did not answer with the document";
        default: return L"the address is not valid";
    }
}
}  // namespace

// ---------------------------------------------------------------------------
// The records
// ---------------------------------------------------------------------------

Qz_WebSvcMethod::Qz_WebSvcMethod() : returnComplex(0) {}

Qz_WebSvcMethod::~Qz_WebSvcMethod()
{
    // The items are cast back to their own type so that delete runs the right destructor; clearing
    // the list alone would not free them.
    for (int i = 0; i < m_params.Count(); ++i) delete (Qz_WebSvcParam*)m_params.GetItem(i);
}

// Letter case is ignored and the first match is returned, or null. The method keeps ownership of
// the result.
Qz_WebSvcParam* Qz_WebSvcMethod::FindParam(const wchar_t* name) const
{
    for (int i = 0; i < m_params.Count(); ++i) {
        Qz_WebSvcParam* p = (Qz_WebSvcParam*)m_params.GetItem(i);
        if (p->name.CompareNoCase(name) == 0) return p;
    }
    return nullptr;
}

// The method owns the new parameter; the returned pointer is for further changes and must not be
// deleted.
Qz_WebSvcParam* Qz_WebSvcMethod::AddParam(const wchar_t* name, const wchar_t* type, const wchar_t* ioType,
                                          int complex)
{
    Qz_WebSvcParam* p = new Qz_WebSvcParam{name, type, ioType, complex};
    m_params.Add(p);
    return p;
}

Qz_WebSvcInfo::Qz_WebSvcInfo() : soapVersion(0) {}

Qz_WebSvcInfo::~Qz_WebSvcInfo()
{
    for (int i = 0; i < m_methods.Count(); ++i) delete (Qz_WebSvcMethod*)m_methods.GetItem(i);
}

Qz_WebSvcMethod* Qz_WebSvcInfo::FindMethod(const wchar_t* name) const
{
    for (int i = 0; i < m_methods.Count(); ++i)
        if (GetMethod(i)->name.CompareNoCase(name) == 0) return GetMethod(i);
    return nullptr;
}

Qz_WebSvcInfosList::Qz_WebSvcInfosList() {}

Qz_WebSvcInfosList::~Qz_WebSvcInfosList() { Clear(); }

Qz_WebSvcInfo* Qz_WebSvcInfosList::GetItem(const wchar_t* name) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->name.CompareNoCase(name) == 0) return GetItem(i);
    return nullptr;
}

// Deletes the services, and through their destructors the methods and parameters, then empties the
// list so that no dangling pointers remain. Pointers handed out by GetItem are invalid afterwards.
void Qz_WebSvcInfosList::Clear()
{
    for (int i = 0; i < m_items.Count(); ++i) delete (Qz_WebSvcInfo*)m_items.GetItem(i);
    m_items.Clear();
}

Qz_WebSvcComplexType::Qz_WebSvcComplexType() : isEnum(0), elementQualified(0), attributeQualified(0) {}

Qz_WebSvcComplexType::~Qz_WebSvcComplexType()
{
    for (int i = 0; i < m_fields.Count(); ++i) delete (Qz_WebSvcParam*)m_fields.GetItem(i);
}

// A field uses the parameter record with an empty direction. It starts as not complex, and
// ReadSchema corrects that once the types are known.
Qz_WebSvcParam* Qz_WebSvcComplexType::AddField(const wchar_t* name, const wchar_t* type)
{
    Qz_WebSvcParam* p = new Qz_WebSvcParam{name, type, Qz_WString(), 0};
    m_fields.Add(p);
    return p;
}

Qz_WsdlDescription::Qz_WsdlDescription() {}

Qz_WsdlDescription::~Qz_WsdlDescription()
{
    for (int i = 0; i < m_namespaces.Count(); ++i) delete (Qz_WsdlNamespace*)m_namespaces.GetItem(i);
    for (int i = 0; i < m_types.Count(); ++i) delete (Qz_WebSvcComplexType*)m_types.GetItem(i);
}

// A null prefix asks for the default namespace. An unknown prefix gives an empty string, and of
// two entries with the same prefix the first is used.
Qz_WString Qz_WsdlDescription::GetNamespaceURI(const wchar_t* prefix) const
{
    for (int i = 0; i < GetNamespaceCount(); ++i)
        if (GetNamespace(i)->prefix == (prefix ? prefix : L"")) return GetNamespace(i)->uri;
    return Qz_WString();
}

void Qz_WsdlDescription::AddNamespace(const wchar_t* prefix, const wchar_t* uri)
{
    m_namespaces.Add(new Qz_WsdlNamespace{prefix, uri});
}

// Ignores letter case, so IsComplex, which relies on it, does too.
Qz_WebSvcComplexType* Qz_WsdlDescription::FindComplexType(const wchar_t* name) const
{
    for (int i = 0; i < GetComplexTypeCount(); ++i)
        if (GetComplexType(i)->name.CompareNoCase(name) == 0) return GetComplexType(i);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Qz_WebSvcClient
// ---------------------------------------------------------------------------

Qz_WebSvcClient::Qz_WebSvcClient() : m_nTimeout(30), m_pDesc(new Qz_WsdlDescription) {}

Qz_WebSvcClient::~Qz_WebSvcClient() { delete m_pDesc; }

// Records the text and passes the code through, so a failing path is a single return. The
// description is not touched.
int Qz_WebSvcClient::Fail(int code, const Qz_WString& text)
{
    m_strError = text;
    return code;
}

// The argument is not used. The address is trimmed in a local copy, and the raw bytes are passed
// on undecoded, since the parser has to find out their encoding.
int Qz_WebSvcClient::LoadWSDL(int)
{
    Qz_WString url = m_strWSDL;
    url.Trim();
    if (url.IsEmpty()) return Fail(QZ_WSDL_NO_ADDRESS, L"No WSDL address is given.");
    Qz_Buffer bytes;
    int http = Qz_HttpData::Download(url, bytes, m_nTimeout);
    if (http != QZ_HTTP_OK) {
        Qz_WString text;
        text.Format(L"Cannot read the WSDL description \"%s\": %s.", url.GetString(), ReadFailureText(http));
        return Fail(QZ_WSDL_READ, text);
    }
    return LoadWSDLBytes(bytes, url);
}

// source appears only in error texts and may be null. The checks run from the outside in: empty or
// malformed, then the wrong root, and each has its own code.
int Qz_WebSvcClient::LoadWSDLBytes(const Qz_Buffer& bytes, const wchar_t* source)
{
    // Without a byte-order mark or a declared encoding an XML document is
    // UTF-8, whatever the system's code page.
    Qz_XmlDOM doc(65001);
    Qz_WString text;
    if (bytes.IsEmpty() || !doc.LoadXML(bytes)) {
        text.Format(L"The WSDL description \"%s\" is not well-formed XML: %s", source ? source : L"",
                    bytes.IsEmpty() ? L"the document is empty." : doc.GetErrorText().GetString());
        return Fail(QZ_WSDL_NOT_XML, text);
    }
    const Qz_DOMElement* root = RootElementOf(doc);
    if (!root || !LocalIs(root, L"definitions")) {
        text.Format(L"The document \"%s\" is not a WSDL 1.1 description (its root is \"%s\").", source ? source : L"",
                    root ? root->GetTag().GetString() : L"");
        return Fail(QZ_WSDL_NOT_WSDL, text);
    }
    // Filled completely before the old description is deleted, so m_pDesc never points to a
    // half-read one. The reader is a temporary and ends with its statement, before doc, whose
    // elements it points to. After a successful load, pointers taken from the former description
    // are invalid.
    Qz_WsdlDescription* desc = new Qz_WsdlDescription;
    WsdlReader(*desc).Read(root);
    delete m_pDesc;
    m_pDesc = desc;
    // Clears the message of an earlier failure, which would otherwise still be there after a good
    // load.
    m_strError.Empty();
    return QZ_WSDL_OK;
}
