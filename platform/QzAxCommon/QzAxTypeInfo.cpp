// The members of a hosted control read from its type information: the
// properties (get and put functions or dispatch variables), the methods and
// the events of its class's default source interface.
#include <qz/QzAxComponent.h>

namespace {

// Properties of these types get rows of their own kind.
int RowTypeOf(VARTYPE vt, const Qz_WString& userType)
{
    if (vt == VT_BOOL) return QZ_VT_BOOL;
    // A type library gives a colour as a user-defined type, so only the type's name tells it
    // apart. A colour declared as a plain number gets a text row, and so does an enumeration.
    if (vt == VT_USERDEFINED && userType.CompareNoCase(L"OLE_COLOR") == 0) return QZ_VT_COLOR;
    return QZ_VT_TEXT;
}

// The name of a user-defined type and, for an enumeration, its members.
Qz_WString UserTypeName(ITypeInfo* info, const TYPEDESC& t, Qz_AxEnumInfoList& enums)
{
    ITypeInfo* ref = nullptr;
    // Built-in types have no type information to refer to and give an empty name, which RowTypeOf
    // never takes for a colour.
    if (t.vt != VT_USERDEFINED || FAILED(info->GetRefTypeInfo(t.hreftype, &ref))) return Qz_WString();
    BSTR name = nullptr;
    ref->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    Qz_WString out(name ? name : L"");
    SysFreeString(name);
    TYPEATTR* attr = nullptr;
    if (SUCCEEDED(ref->GetTypeAttr(&attr))) {
        // An enumeration shared by several properties is recorded once, the first time its name is
        // met. Find compares names without regard to case.
        if (attr->typekind == TKIND_ENUM && !enums.Find(out)) {
            Qz_AxEnumInfo e;
            e.typeName = out;
            for (UINT i = 0; i < attr->cVars; ++i) {
                VARDESC* vd = nullptr;
                if (FAILED(ref->GetVarDesc(i, &vd))) continue;
                BSTR member = nullptr;
                UINT got = 0;
                ref->GetNames(vd->memid, &member, 1, &got);
                VARIANT v;
                VariantInit(&v);
                // Only constants whose value converts to a 32-bit integer are kept. After a
                // successful conversion v holds a plain number, so it needs no VariantClear.
                if (vd->varkind == VAR_CONST && vd->lpvarValue &&
                    SUCCEEDED(VariantChangeType(&v, vd->lpvarValue, 0, VT_I4)))
                    e.values.emplace_back(Qz_WString(member ? member : L""), v.lVal);
                SysFreeString(member);
                ref->ReleaseVarDesc(vd);
            }
            enums.Add(e);
        }
        ref->ReleaseTypeAttr(attr);
    }
    ref->Release();
    return out;
}

// GetNames gives the member's own name first and its parameters' names after it, so 17 slots hold
// a name and up to 16 parameters. For the names Move, x, y and a paramCount of 2 the result is
// "Move" and params becomes "x,y". Callers that want no parameter names pass null for params.
Qz_WString MemberName(ITypeInfo* info, MEMBERID id, Qz_WString* params, int paramCount)
{
    BSTR names[17] = {};
    UINT got = 0;
    info->GetNames(id, names, 17, &got);
    Qz_WString name(got && names[0] ? names[0] : L"");
    for (UINT i = 1; params && i < got && (int)i <= paramCount; ++i) {
        if (!params->IsEmpty()) *params += L",";
        *params += names[i] ? names[i] : L"";
    }
    for (UINT i = 0; i < got; ++i) SysFreeString(names[i]);
    return name;
}

// The result points into the vector, so it holds only until the next push_back or erase.
Qz_AxMethodInfo* FindIn(std::vector<Qz_AxMethodInfo>& list, DISPID id)
{
    for (Qz_AxMethodInfo& m : list)
        if (m.dispid == id) return &m;
    return nullptr;
}

const Qz_AxMethodInfo* FindNamed(const std::vector<Qz_AxMethodInfo>& list, const wchar_t* name)
{
    for (const Qz_AxMethodInfo& m : list)
        if (name && m.name.CompareNoCase(name) == 0) return &m;
    return nullptr;
}

// Adds a property's get or put function, or a method.
void AddFunction(ITypeInfo* info, const FUNCDESC* fd, std::vector<Qz_AxMethodInfo>& props,
                 std::vector<Qz_AxMethodInfo>& methods, Qz_AxEnumInfoList& enums)
{
    if (fd->wFuncFlags & (FUNCFLAG_FRESTRICTED | FUNCFLAG_FHIDDEN)) return;
    if (fd->invkind == INVOKE_FUNC) {
        Qz_AxMethodInfo m;
        m.dispid = fd->memid;
        m.invokeKind = INVOKE_FUNC;
        m.type = fd->elemdescFunc.tdesc.vt;
        m.paramCount = fd->cParams;
        // For a method the row type carries the number of parameters, not one of the QZ_VT kinds
        // that properties get.
        m.rowType = fd->cParams;
        m.writable = 0;
        m.name = MemberName(info, fd->memid, &m.params, fd->cParams);
        if (!m.name.IsEmpty() && !FindIn(methods, m.dispid)) methods.push_back(m);
        return;
    }
    // Properties with arguments (indexed ones) are not rows.
    const bool get = fd->invkind == INVOKE_PROPERTYGET;
    // A plain get takes no argument and a plain put takes just the new value. An indexed property
    // has more: its get has one argument or more and its put at least two.
    if ((get && fd->cParams != 0) || (!get && fd->cParams != 1)) return;
    const TYPEDESC& t = get ? fd->elemdescFunc.tdesc : fd->lprgelemdescParam[0].tdesc;
    // The get and put functions of a property share one member id and are merged into one entry.
    // Whichever comes first creates it, and the lines at the end add what the other brings. An
    // entry with a put alone keeps its put kind, by which Read later drops it.
    Qz_AxMethodInfo* m = FindIn(props, fd->memid);
    if (!m) {
        Qz_AxMethodInfo p;
        p.dispid = fd->memid;
        p.invokeKind = fd->invkind;
        p.type = t.vt;
        p.rowType = RowTypeOf(t.vt, UserTypeName(info, t, enums));
        p.paramCount = 0;
        p.writable = 0;
        p.name = MemberName(info, fd->memid, nullptr, 0);
        if (p.name.IsEmpty()) return;
        props.push_back(p);
        m = &props.back();
    }
    if (get) m->invokeKind = INVOKE_PROPERTYGET;
    else m->writable = 1;
}

void AddVariable(ITypeInfo* info, const VARDESC* vd, std::vector<Qz_AxMethodInfo>& props, Qz_AxEnumInfoList& enums)
{
    if (vd->varkind != VAR_DISPATCH || (vd->wVarFlags & (VARFLAG_FRESTRICTED | VARFLAG_FHIDDEN))) return;
    Qz_AxMethodInfo p;
    p.dispid = vd->memid;
    // A dispatch variable has no separate get function, so it is entered as readable at once and
    // passes the filter in Read. Only its read-only flag decides whether it is writable.
    p.invokeKind = INVOKE_PROPERTYGET;
    p.type = vd->elemdescVar.tdesc.vt;
    p.rowType = RowTypeOf(p.type, UserTypeName(info, vd->elemdescVar.tdesc, enums));
    p.paramCount = 0;
    p.writable = (vd->wVarFlags & VARFLAG_FREADONLY) ? 0 : 1;
    p.name = MemberName(info, vd->memid, nullptr, 0);
    if (!p.name.IsEmpty() && !FindIn(props, p.dispid)) props.push_back(p);
}

// Reads one dispinterface's functions and variables.
void ReadInterface(ITypeInfo* info, std::vector<Qz_AxMethodInfo>& props, std::vector<Qz_AxMethodInfo>& methods,
                   Qz_AxEnumInfoList& enums)
{
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr))) return;
    // Functions are read before variables, so when both use one member id the function's entry
    // stays. The range check below drops ids from 0x60000000 up to 0x6002FFFF; the negative ids of
    // stock members lie below it and are kept.
    for (UINT i = 0; i < attr->cFuncs; ++i) {
        FUNCDESC* fd = nullptr;
        if (FAILED(info->GetFuncDesc(i, &fd))) continue;
        // The members of IDispatch and IUnknown come first in some dispinterfaces.
        if (fd->memid < 0x60000000 || fd->memid >= 0x60030000) AddFunction(info, fd, props, methods, enums);
        info->ReleaseFuncDesc(fd);
    }
    for (UINT i = 0; i < attr->cVars; ++i) {
        VARDESC* vd = nullptr;
        if (FAILED(info->GetVarDesc(i, &vd))) continue;
        AddVariable(info, vd, props, enums);
        info->ReleaseVarDesc(vd);
    }
    info->ReleaseTypeAttr(attr);
}

}  // namespace

const Qz_AxEnumInfo* Qz_AxEnumInfoList::Find(const wchar_t* typeName) const
{
    for (const Qz_AxEnumInfo& e : m_items)
        if (typeName && e.typeName.CompareNoCase(typeName) == 0) return &e;
    return nullptr;
}

void Qz_AxTypeInfo::Clear()
{
    m_props.clear();
    m_methods.clear();
    m_events.clear();
    m_eventsIid = IID_NULL;
}

// Replaces the properties and methods but leaves the events to ReadEvents. Enumerations are added
// to what the caller's list already holds. False means there is no type information; an interface
// without visible members still gives true.
bool Qz_AxTypeInfo::Read(IDispatch* dispatch, Qz_AxEnumInfoList& enums)
{
    m_props.clear();
    m_methods.clear();
    UINT count = 0;
    ITypeInfo* info = nullptr;
    if (!dispatch || FAILED(dispatch->GetTypeInfoCount(&count)) || count == 0 ||
        FAILED(dispatch->GetTypeInfo(0, 0, &info)) || !info)
        return false;
    ReadInterface(info, m_props, m_methods, enums);
    info->Release();
    // A property that cannot be read is no row.
    for (size_t i = m_props.size(); i-- > 0;)
        if (m_props[i].invokeKind != INVOKE_PROPERTYGET) m_props.erase(m_props.begin() + (long)i);
    return true;
}

// Goes from the control to its class through IProvideClassInfo, then looks for the implemented
// interface marked both default and source. A default interface without the source flag is the
// control's own dispinterface, not its events.
bool Qz_AxTypeInfo::ReadEvents(IUnknown* control)
{
    m_events.clear();
    m_eventsIid = IID_NULL;
    IProvideClassInfo* provider = nullptr;
    ITypeInfo* coclass = nullptr;
    if (!control || FAILED(control->QueryInterface(IID_IProvideClassInfo, (void**)&provider))) return false;
    HRESULT hr = provider->GetClassInfo(&coclass);
    provider->Release();
    if (FAILED(hr) || !coclass) return false;
    TYPEATTR* attr = nullptr;
    if (SUCCEEDED(coclass->GetTypeAttr(&attr))) {
        for (UINT i = 0; i < attr->cImplTypes; ++i) {
            INT flags = 0;
            HREFTYPE ref = 0;
            ITypeInfo* source = nullptr;
            if (FAILED(coclass->GetImplTypeFlags(i, &flags)) ||
                (flags & (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE)) != (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE) ||
                FAILED(coclass->GetRefTypeOfImplType(i, &ref)) || FAILED(coclass->GetRefTypeInfo(ref, &source)))
                continue;
            TYPEATTR* sa = nullptr;
            if (SUCCEEDED(source->GetTypeAttr(&sa))) {
                // Kept even when the interface turns out to have no visible events, in which case
                // the result is false but the id is set.
                m_eventsIid = sa->guid;
                source->ReleaseTypeAttr(sa);
            }
            // ReadInterface fills three lists, but only the methods of a source interface are
            // events; these two are thrown away.
            std::vector<Qz_AxMethodInfo> props;
            Qz_AxEnumInfoList enums;
            ReadInterface(source, props, m_events, enums);
            source->Release();
            break;
        }
        coclass->ReleaseTypeAttr(attr);
    }
    coclass->Release();
    return !m_events.empty();
}

const Qz_AxMethodInfo* Qz_AxTypeInfo::GetMethod(const wchar_t* name) const { return FindNamed(m_methods, name); }
const Qz_AxMethodInfo* Qz_AxTypeInfo::GetProperty(const wchar_t* name) const { return FindNamed(m_props, name); }
