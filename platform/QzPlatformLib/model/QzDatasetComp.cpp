// Qz_DatasetComp: the dataset component of a form.
#include "qz/QzPlatform.h"

#include "QzModelText.h"

namespace {
// Makes a dataset a component of a form that can be read from XML, changed through a property
// table and written back. LoadXML sorts the attributes into events, properties and unknown ones,
// reads the Contents child and then records what BuildXML would write at that point. SaveXML
// builds the element again and compares: if nothing differs it writes the element as it was read,
// otherwise the new one. Setting Contents replaces the data and tells the owning container, which
// passes the change to its components.
_EXPR_OBJPROP_INFO kProps[] = {
    QZ_PROP(Qz_DatasetComp, Id, &Qz_DatasetComp::get_Id, &Qz_DatasetComp::set_Id, QZ_VT_TEXT, L"", L"",
            L"Id Property", QZ_CAT_MISC),
    QZ_PROP(Qz_DatasetComp, DatasetType, &Qz_DatasetComp::get_DatasetType, &Qz_DatasetComp::set_DatasetType,
            QZ_VT_CHOICE, L"Normal,Pivot,Group", L"Normal", L"DatasetType Property", QZ_CAT_DATA),
    QZ_PROP(Qz_DatasetComp, Contents, &Qz_DatasetComp::get_Contents, &Qz_DatasetComp::set_Contents,
            QZ_VT_CONTENTS, L"", L"", L"Contents Property", QZ_CAT_DATA),
    QZ_PROP(Qz_DatasetComp, DataObject, &Qz_DatasetComp::get_DataObject, &Qz_DatasetComp::set_DataObject,
            QZ_VT_TEXT, L"", L"", L"DataObject Property", QZ_CAT_DATA),
    QZ_PROP(Qz_DatasetComp, GroupKey, &Qz_DatasetComp::get_GroupKey, &Qz_DatasetComp::set_GroupKey, QZ_VT_TEXT,
            L"", L"", L"GroupKey Property", QZ_CAT_DATA),
    QZ_PROP(Qz_DatasetComp, PivotKey, &Qz_DatasetComp::get_PivotKey, &Qz_DatasetComp::set_PivotKey, QZ_VT_TEXT,
            L"", L"", L"PivotKey Property", QZ_CAT_DATA),
    QZ_PROP(Qz_DatasetComp, XPath, &Qz_DatasetComp::get_XPath, &Qz_DatasetComp::set_XPath, QZ_VT_TEXT, L"", L"",
            L"XPath Property", QZ_CAT_DATA),
    QZ_PROP(Qz_DatasetComp, SchemaInfo, &Qz_DatasetComp::get_SchemaInfo, &Qz_DatasetComp::set_SchemaInfo,
            QZ_VT_TEXT, L"", L"", L"SchemaInfo Property", QZ_CAT_DATA),
    QZ_PROP(Qz_DatasetComp, NameSpaceInfo, &Qz_DatasetComp::get_NameSpaceInfo, &Qz_DatasetComp::set_NameSpaceInfo,
            QZ_VT_TEXT, L"", L"", L"NameSpaceInfo Property", QZ_CAT_DATA),
    QZ_PROP(Qz_DatasetComp, ServiceID, &Qz_DatasetComp::get_ServiceID, &Qz_DatasetComp::set_ServiceID, QZ_VT_TEXT,
            L"", L"", L"ServiceID Property", QZ_CAT_DATA),
    QZ_PROP(Qz_DatasetComp, ServiceDSetID, &Qz_DatasetComp::get_ServiceDSetID, &Qz_DatasetComp::set_ServiceDSetID,
            QZ_VT_TEXT, L"", L"", L"ServiceDSetID Property", QZ_CAT_DATA),
    QZ_PROP(Qz_DatasetComp, UseClientLayout, &Qz_DatasetComp::get_UseClientLayout,
            &Qz_DatasetComp::set_UseClientLayout, QZ_VT_BOOL, L"", L"FALSE", L"UseClientLayout Property",
            QZ_CAT_DATA),
};
}  // namespace

// The method and event tables are the scripted dataset's.
Qz_ObjPropTable& Qz_DatasetComp::PropTable()
{
    // Built on the first call, so it does not depend on the order in which other static objects
    // are initialised.
    static Qz_ObjPropTable t(kProps, (int)(sizeof(kProps) / sizeof(kProps[0])), &SortObjPropMap);
    return t;
}
Qz_ObjMethodTable& Qz_DatasetComp::MethodTable() { return Qz_ExprDataset::MethodTable(); }
Qz_ObjEventTable& Qz_DatasetComp::EventTable() { return Qz_ExprDataset::EventTable(); }
int Qz_DatasetComp::GetObjPropMapCount() { return PropTable().GetCount(); }
_EXPR_OBJPROP_INFO* Qz_DatasetComp::GetObjPropertyMap() { return PropTable().GetMap(); }
int Qz_DatasetComp::GetObjMethodMapCount() { return MethodTable().GetCount(); }
_EXPR_OBJMETHOD_INFO* Qz_DatasetComp::GetObjMethodMap() { return MethodTable().GetMap(); }
int Qz_DatasetComp::GetObjEventMapCount() { return EventTable().GetCount(); }
_EXPR_OBJEVENT_INFO* Qz_DatasetComp::GetObjEventMap() { return EventTable().GetMap(); }
const _EXPR_OBJPROP_INFO* Qz_DatasetComp::GetDeclaredProp(int k) { return PropTable().GetDeclared(k); }
const _EXPR_OBJEVENT_INFO* Qz_DatasetComp::GetDeclaredEvent(int k) { return EventTable().GetDeclared(k); }

Qz_DatasetComp::Qz_DatasetComp() : m_strType(L"Normal"), m_bUseClientLayout(0) {}
Qz_DatasetComp::~Qz_DatasetComp() {}

void Qz_DatasetComp::OnDataChanged()
{
    // The container passes this down to nested containers as well. A dataset without a container
    // changes silently.
    if (m_pContainer) m_pContainer->NotifyDatasetChanged(this);
}

// The comparison ignores case. Normal, like a type that is neither Pivot nor Group, gives 0.
int Qz_DatasetComp::GetKindCode() const
{
    if (m_strType.CompareNoCase(L"Pivot") == 0) return 33;
    if (m_strType.CompareNoCase(L"Group") == 0) return 35;
    return 0;
}

int Qz_DatasetComp::LoadXML(Qz_DOMElement* element)
{
    if (!element) return -1;
    const Qz_NamedStrList* attrs = element->GetAttrList();
    for (int i = 0; attrs && i < attrs->Count(); ++i) {
        const Qz_NamedStr* a = attrs->GetItem(i);
        // Events are tried before properties, so a name found in the event table is never set as a
        // property.
        if (FindObjEventInfo(a->name)) {
            SetEventFunction(a->name, a->value);
            continue;
        }
        const _EXPR_OBJPROP_INFO* row = FindObjPropInfo(a->name);
        int rc = -1;
        // Contents is read from a child element, not an attribute. An attribute of that name, or
        // one whose property has no setter, keeps the -1 and ends up among the unknown ones.
        if (row && row->set && row->type != QZ_VT_CONTENTS) rc = SetProperty(row->name, nullptr, Qz_Variant(a->value.GetString()));
        // What could not be set is kept by name and value, so that a rebuilt element still carries
        // it. A value equal to the current one counts as accepted.
        if (rc != 0 && rc != QZ_PROP_UNCHANGED) m_unknownAttrs.AddStr(a->name, a->value);
    }
    if (Qz_DOMElement* contents = element->GetChildElement(L"Contents")) {
        // The Id attribute has been applied by now, and it is put back after the load so that
        // reading the data cannot replace it.
        Qz_WString id = m_dataset.GetId();
        m_dataset.LoadDataXml(contents, 1);
        m_dataset.SetId(id);
        // Read rows start at the first, as after a Contents set or a fill.
        m_nRowPos = m_dataset.GetRowCount() > 0 ? 0 : -1;
    }
    // The element as read is kept for SaveXML to write back when nothing has changed.
    m_read = *element;
    Qz_DOMElement built(QZ_NODE_ELEMENT, L"Datasets");
    // Has to come after all the loading. The baseline is the output of BuildXML rather than the
    // source text, so that SaveXML compares two texts made the same way and spelling differences
    // in the source do not count as changes.
    BuildXML(&built);
    m_strBaseline = ElementText(built);
    return 0;
}

Qz_WString Qz_DatasetComp::ElementText(const Qz_DOMElement& e)
{
    Qz_WString text;
    Qz_DOMElemList list;
    list.Add(e);
    list.Save(text, 0, 1);
    return text;
}

int Qz_DatasetComp::SaveXML(Qz_DOMElement* parent)
{
    if (!parent) return (int)QZ_ERR_SERIALIZE;
    Qz_DOMElement built(QZ_NODE_ELEMENT, L"Datasets");
    int rc = BuildXML(&built);
    if (rc != 0) return rc;
    // BuildXML adds the Dataset element below the parent it is given, so the result is that
    // holder's first child.
    const Qz_DOMElement* own = built.GetChildElement(0);
    if (!own) return (int)QZ_ERR_SERIALIZE;
    // Unchanged since reading: the element as it was read, with what the
    // dataset does not write itself (attribute order, value spellings,
    // other children).
    int unchanged = !m_strBaseline.IsEmpty() && ElementText(built) == m_strBaseline;
    // If the source spells out DatasetType as Normal, BuildXML leaves it out as the default both
    // times, the texts match, and the element goes back with the attribute still there. A value
    // changed and then changed back also counts as unchanged. A dataset that was never loaded has
    // an empty baseline and is written as built.
    return parent->AddChildElement(unchanged ? m_read : *own) ? 0 : (int)QZ_ERR_SERIALIZE;
}

// Used for the baseline and for saving alike, so for equal data it has to give equal text: a step
// that varied between calls would make each dataset look changed.
int Qz_DatasetComp::BuildXML(Qz_DOMElement* parent)
{
    Qz_DOMElement* e = parent->AddChildElement(QZ_NODE_ELEMENT, L"Dataset");
    // Written first and even when empty, which is why the loop below passes over Id.
    e->AddAttrStr(L"Id", m_dataset.GetId());
    for (int k = 0; k < GetObjPropMapCount(); ++k) {
        const _EXPR_OBJPROP_INFO* row = GetDeclaredProp(k);
        if (!row || !row->set || row->type == QZ_VT_CONTENTS || QzCompareTableNames(row->name, L"Id") == 0) continue;
        Qz_Variant v;
        row->get(this, nullptr, v);
        Qz_WString text = v.ToString();
        // Defaults are left out: UseClientLayout is written when TRUE and omitted when FALSE.
        if (!QzIsDefaultValue(row->type, text, row->defText)) e->AddAttrStr(row->name, text);
    }
    for (int i = 0; i < m_unknownAttrs.Count(); ++i) e->AddAttrStr(m_unknownAttrs.GetItem(i)->name, m_unknownAttrs.GetItem(i)->value);
    for (int k = 0; k < GetObjEventMapCount(); ++k) {
        const _EXPR_OBJEVENT_INFO* row = GetDeclaredEvent(k);
        Qz_WString fn = row ? GetEventFunction(row->name) : Qz_WString();
        if (!fn.IsEmpty()) e->AddAttrStr(row->name, fn);
    }
    // Columns without rows are still written, so that the layout of an empty dataset is kept.
    if (m_dataset.GetColCount() > 0 || m_dataset.GetRowCount() > 0) {
        Qz_DOMElement* c = e->AddChildElement(QZ_NODE_ELEMENT, L"Contents");
        m_dataset.SaveDataXml(c, 0, 1);
    } else {
        // With neither columns nor rows there is no Contents child, and the element is marked as
        // an empty node.
        e->SetType(QZ_NODE_EMPTY);
    }
    return 0;
}

// Declared again so that the property table can take pointers to members of this class; the work
// stays with the base.
int Qz_DatasetComp::get_Id(Qz_VariantList* a, Qz_Variant& out) { return Qz_ExprDataset::get_Id(a, out); }
int Qz_DatasetComp::set_Id(Qz_VariantList* a, const Qz_Variant& v) { return Qz_ExprDataset::set_Id(a, v); }

int Qz_DatasetComp::get_DatasetType(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strType);
    return 0;
}
int Qz_DatasetComp::set_DatasetType(Qz_VariantList*, const Qz_Variant& v)
{
    Qz_WString t = v.ToString();
    // A value outside the list is refused and the old type stays. An accepted one is stored as it
    // was spelled.
    if (!QzIsChoice(t, L"Normal,Pivot,Group")) return (int)QZ_ERR_INDEX;
    m_strType = t;
    return 0;
}
int Qz_DatasetComp::get_Contents(Qz_VariantList*, Qz_Variant& out)
{
    Qz_WString text;
    // Without columns the text is empty, and set_Contents takes empty text as a request to clear,
    // so the two agree.
    if (m_dataset.GetColCount() > 0) {
        Qz_DOMElement c(QZ_NODE_ELEMENT, L"Contents");
        m_dataset.SaveDataXml(&c, 0, 1);
        Qz_DOMElemList list;
        list.Add(c);
        list.Save(text, 0, 1);
    }
    out.SetStr(text);
    return 0;
}
int Qz_DatasetComp::set_Contents(Qz_VariantList*, const Qz_Variant& v)
{
    Qz_WString text = v.ToString();
    // Both clearing and the assignment below replace the whole dataset, so the Id is saved here
    // and put back afterwards.
    Qz_WString id = m_dataset.GetId();
    if (text.IsEmpty()) {
        m_dataset.ClearAll();
    } else {
        // Read apart, so that text that does not read leaves the data.
        Qz_Dataset read(m_dataset.GetCodePage());
        // Returns before anything is touched: data, row position and bound components stay as they
        // were.
        if (read.LoadDataXml(text.GetString(), 1) < 0) return (int)QZ_ERR_CONTENTS;
        m_dataset = read;
    }
    m_dataset.SetId(id);
    m_nRowPos = m_dataset.GetRowCount() > 0 ? 0 : -1;
    // Comes last, because components may read the dataset at once and need the new data, the Id
    // and the row position in place.
    OnDataChanged();
    return 0;
}

// Makes the getter and setter of a plain text property. The setter takes any text without checking
// it and does not notify the container, so these values change without a refresh of bound
// components.
#define QZ_DS_TEXT(Name, field)                                                  \
  int Qz_DatasetComp::get_##Name(Qz_VariantList*, Qz_Variant& out)               \
  {                                                                              \
      out.SetStr(field);                                                         \
      return 0;                                                                  \
  }                                                                              \
  int Qz_DatasetComp::set_##Name(Qz_VariantList*, const Qz_Variant& v)           \
  {                                                                              \
      field = v.ToString();                                                      \
      return 0;                                                                  \
  }
QZ_DS_TEXT(DataObject, m_strDataObject)
QZ_DS_TEXT(GroupKey, m_strGroupKey)
QZ_DS_TEXT(PivotKey, m_strPivotKey)
QZ_DS_TEXT(XPath, m_strXPath)
QZ_DS_TEXT(SchemaInfo, m_strSchema)
QZ_DS_TEXT(NameSpaceInfo, m_strNameSpace)
QZ_DS_TEXT(ServiceID, m_strServiceID)
QZ_DS_TEXT(ServiceDSetID, m_strServiceDSetID)

int Qz_DatasetComp::get_UseClientLayout(Qz_VariantList*, Qz_Variant& out)
{
    // Spelled like the default in the property table, which BuildXML compares against to decide
    // whether to write the attribute.
    out.SetStr(m_bUseClientLayout ? L"TRUE" : L"FALSE");
    return 0;
}
int Qz_DatasetComp::set_UseClientLayout(Qz_VariantList*, const Qz_Variant& v)
{
    int b;
    // A value that does not read as a boolean is refused and the flag keeps its old state; b is
    // used only after a successful read.
    if (!QzReadBoolValue(v, b)) return (int)QZ_ERR_INDEX;
    m_bUseClientLayout = b;
    return 0;
}
