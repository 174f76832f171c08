// Qz_AxComponent: the tables built from the hosted control's type
// information, the calls by name through its IDispatch, and the host's own
// rows.
#include <qz/QzAxComponent.h>
#include <qz/QzPlatformUtil.h>

#include <array>
#include <map>
#include <string>
#include <utility>

namespace {

// The rows of the host itself, after the common rows.
_EXPR_OBJPROP_INFO kHostProps[] = {
    QZ_COMMON_PROPS(Qz_AxComponent),
    QZ_PROP(Qz_AxComponent, Progid, &Qz_AxComponent::get_Progid, nullptr, QZ_VT_READONLY, L"", L"",
            L"Progid Property", QZ_CAT_MISC),
};
// PersistData stands apart because BuildTables adds it only when m_bUsePersist is set, after the
// control's own properties.
_EXPR_OBJPROP_INFO kPersistRow[] = {
    QZ_PROP(Qz_AxComponent, PersistData, &Qz_AxComponent::get_PersistData, &Qz_AxComponent::set_PersistData,
            QZ_VT_BUTTON, L"", L"", L"PersistData Property", QZ_CAT_MISC),
};
_EXPR_OBJMETHOD_INFO kHostMethods[] = {QZ_COMMON_METHODS(Qz_AxComponent)};
_EXPR_OBJEVENT_INFO kHostEvents[] = {
    QZ_EVENT(QZ_EV_ONFOCUS, OnFocus, L"OnFocus(obj)", 1),
    QZ_EVENT(QZ_EV_ONKILLFOCUS, OnKillFocus, L"OnKillFocus(obj)", 1),
};

// The routines of the rows read from the type information: one plain
// function per index of the control's members (the rows carry no state of
// their own). Members beyond these counts get no rows.
constexpr int kMaxAxProps = 96;
constexpr int kMaxAxMethods = 64;

// The template argument fixes the index: AxGet with K = 5 reads property 5 of the type
// information. The cast is unchecked, so rows with these routines may only be used on a
// Qz_AxComponent.
template <int K>
int AxGet(Qz_ExprObject* self, Qz_VariantList* args, Qz_Variant& out)
{
    return static_cast<Qz_AxComponent*>(self)->GetAxPropertyAt(K, args, out);
}
template <int K>
int AxSet(Qz_ExprObject* self, Qz_VariantList* args, const Qz_Variant& v)
{
    return static_cast<Qz_AxComponent*>(self)->SetAxPropertyAt(K, args, v);
}
template <int K>
int AxCall(Qz_ExprObject* self, Qz_VariantList* args, Qz_Variant& result)
{
    return static_cast<Qz_AxComponent*>(self)->CallAxMethodAt(K, args, result);
}
// Expands the sequence into one function address per index, so element k of the array is the
// routine for member k. BuildTables relies on that match when it fills a row.
template <int... K>
constexpr std::array<QzPropGet, sizeof...(K)> GetPool(std::integer_sequence<int, K...>)
{
    return {&AxGet<K>...};
}
template <int... K>
constexpr std::array<QzPropSet, sizeof...(K)> SetPool(std::integer_sequence<int, K...>)
{
    return {&AxSet<K>...};
}
template <int... K>
constexpr std::array<QzMethodFn, sizeof...(K)> CallPool(std::integer_sequence<int, K...>)
{
    return {&AxCall<K>...};
}
const auto kGetPool = GetPool(std::make_integer_sequence<int, kMaxAxProps>());
const auto kSetPool = SetPool(std::make_integer_sequence<int, kMaxAxProps>());
const auto kCallPool = CallPool(std::make_integer_sequence<int, kMaxAxMethods>());

void CopyName(wchar_t* to, const wchar_t* from)
{
    // wcsncpy writes no terminator when the source fills the whole count, so the last cell is set
    // by hand. A longer name is cut to QZ_TABLE_NAME_LEN - 1 characters.
    wcsncpy(to, from, QZ_TABLE_NAME_LEN - 1);
    to[QZ_TABLE_NAME_LEN - 1] = 0;
}

// One table of a component: its rows in declaration order and sorted.
template <class Row>
struct Table {
  std::vector<Row> declared;
  std::vector<Row> sorted;
  // Pointers into sorted, kept in declaration order, so both views hand out the same row objects.
  // After a change to sorted they are stale until Finish runs again.
  std::vector<const Row*> order;
  // Searches declared, because sorted is only filled by Finish and this is asked while rows are
  // still being added.
  bool Has(const wchar_t* name) const {
    for (const Row& r : declared)
      if (QzCompareTableNames(r.name, name) == 0) return true;
    return false;
  }
  // Runs once declared is complete. Rows declared as B, A and sorted to A, B give order =
  // {&sorted[1], &sorted[0]}. The match is by name, so names should be unique; BuildTables asks
  // Has before it adds a row for a member of the control.
  void Finish(void (*sort)(Row*, int)) {
    sorted = declared;
    if (!sorted.empty()) sort(sorted.data(), (int)sorted.size());
    order.clear();
    for (const Row& d : declared)
      for (const Row& s : sorted)
        if (QzCompareTableNames(s.name, d.name) == 0) {
          order.push_back(&s);
          break;
        }
  }
};

Qz_WString Upper(const wchar_t* s)
{
    Qz_WString u(s ? s : L"");
    u.MakeUpper();
    return u;
}

}  // namespace

struct Qz_AxComponent::Tables {
  Table<_EXPR_OBJPROP_INFO> props;
  Table<_EXPR_OBJMETHOD_INFO> methods;
  Table<_EXPR_OBJEVENT_INFO> events;
  // The texts the rows point at.
  std::vector<std::wstring> texts;
  // Names looked up through GetIDsOfNames, upper-cased.
  std::map<std::wstring, DISPID> dispids;
};

Qz_AxComponent::Qz_AxComponent()
    : m_bUsePersist(0), m_bNoWindow(0), m_pObject(nullptr), m_pDispatch(nullptr), m_pHost(nullptr),
      m_pTables(new Tables), m_pPoint(nullptr), m_dwCookie(0), m_pSink(nullptr)
{
    // No control is loaded yet, so this gives the host's own rows alone and the map functions have
    // something to return before LoadAxClass.
    BuildTables();
}

Qz_AxComponent::~Qz_AxComponent()
{
    // Returns at once without a hosted window, so ReleaseControl is still needed for a control
    // that has none. The tables are deleted last, because ReleaseControl clears the DISPID cache
    // inside them.
    OnDestroyComponent();
    ReleaseControl();
    delete m_pTables;
}

// --- tables ---------------------------------------------------------------------

void Qz_AxComponent::BuildTables()
{
    // Runs from the constructor, LoadAxClass and CreateComponent, and starts over from the host's
    // rows each time. Row pointers handed out before a rebuild must not be used after it, as both
    // rows and texts are replaced.
    Tables& t = *m_pTables;
    // The host's rows go in first, so when a control's member has the same name the host's row
    // stays and the member gets none.
    t.props.declared.assign(std::begin(kHostProps), std::end(kHostProps));
    t.methods.declared.assign(std::begin(kHostMethods), std::end(kHostMethods));
    t.events.declared.assign(std::begin(kHostEvents), std::end(kHostEvents));
    // Every text a row points at is made first: the list does not move afterwards.
    t.texts.clear();
    const auto& props = m_typeInfo.Properties();
    const auto& methods = m_typeInfo.Methods();
    const auto& events = m_typeInfo.Events();
    // Two texts per property (default and description), one per method and one per event. With 2
    // properties, 1 method and 1 event that makes 6: property 1 has its texts at 2 and 3, the
    // method at 4, the event at 5.
    t.texts.reserve(props.size() * 2 + methods.size() + events.size());
    std::vector<size_t> defaults(props.size()), usages(methods.size()), eventUsages(events.size());
    for (size_t k = 0; k < props.size(); ++k) {
        Qz_Variant v;
        defaults[k] = t.texts.size();
        // The default text is the value the control reports at this moment, so the tables have to
        // be built before properties from a form are applied. A property that cannot be read, as
        // when no control is loaded, gets an empty default.
        t.texts.emplace_back(GetAxPropertyAt((int)k, nullptr, v) == 0 ? v.ToString().GetString() : L"");
        t.texts.emplace_back((props[k].name + L" Property").GetString());
    }
    for (size_t k = 0; k < methods.size(); ++k) {
        usages[k] = t.texts.size();
        t.texts.emplace_back((methods[k].name + L"(" + methods[k].params + L")").GetString());
    }
    for (size_t k = 0; k < events.size(); ++k) {
        eventUsages[k] = t.texts.size();
        Qz_WString usage = events[k].name + L"(obj";
        if (!events[k].params.IsEmpty()) usage += L"," + events[k].params;
        t.texts.emplace_back((usage + L")").GetString());
    }
    // k stays the index into the type information even when a member is skipped: if property 3
    // clashes with a host row, property 4 still uses kGetPool[4].
    for (size_t k = 0; k < props.size() && (int)k < kMaxAxProps; ++k) {
        // The name is also checked in the cut form that CopyName stores, since two long names with
        // the same beginning would otherwise end as equal rows.
        if (t.props.Has(props[k].name) || t.props.Has(props[k].name.Left(QZ_TABLE_NAME_LEN - 1))) continue;
        _EXPR_OBJPROP_INFO row{};
        CopyName(row.name, props[k].name);
        row.get = kGetPool[k];
        row.set = props[k].writable ? kSetPool[k] : nullptr;
        row.n72 = -1;
        row.type = props[k].writable ? props[k].rowType : QZ_VT_READONLY;
        row.enumText = L"";
        row.defText = t.texts[defaults[k]].c_str();
        row.desc = t.texts[defaults[k] + 1].c_str();
        row.category = QZ_CAT_MISC;
        t.props.declared.push_back(row);
    }
    if (m_bUsePersist) t.props.declared.push_back(kPersistRow[0]);
    for (size_t k = 0; k < methods.size() && (int)k < kMaxAxMethods; ++k) {
        if (t.methods.Has(methods[k].name)) continue;
        _EXPR_OBJMETHOD_INFO row{};
        CopyName(row.name, methods[k].name);
        row.fn = kCallPool[k];
        row.n68 = -1;
        row.argc = methods[k].paramCount;
        row.n76 = methods[k].type != VT_VOID && methods[k].type != VT_EMPTY ? 1 : 0;
        row.usage = t.texts[usages[k]].c_str();
        t.methods.declared.push_back(row);
    }
    // Event rows hold no routine, so no pool limits their number as it does for properties and
    // methods.
    for (size_t k = 0; k < events.size(); ++k) {
        if (t.events.Has(events[k].name)) continue;
        _EXPR_OBJEVENT_INFO row{};
        // OnControlEvent adds the same base to the DISPID it fires; the two must agree for a fired
        // id to be the one in its row.
        row.id = events[k].dispid + QZ_AX_EVENT_BASE;
        CopyName(row.name, events[k].name);
        row.usage = t.texts[eventUsages[k]].c_str();
        row.type = 1;
        t.events.declared.push_back(row);
    }
    // The rows are complete only here. Adding to declared after this point would not show in
    // sorted or order.
    t.props.Finish(&SortObjPropMap);
    t.methods.Finish(&SortObjMethodMap);
    t.events.Finish(&SortObjEventMap);
}

int Qz_AxComponent::GetObjPropMapCount()
{
    // A map of the component's own, when it has rows, replaces the built table. GetObjPropertyMap
    // makes the same test, so that the count belongs to the map returned.
    if (GetOwnPropMapCount() > 0) return GetOwnPropMapCount();
    return (int)m_pTables->props.sorted.size();
}
_EXPR_OBJPROP_INFO* Qz_AxComponent::GetObjPropertyMap()
{
    if (GetOwnPropMapCount() > 0) return GetOwnPropertyMap();
    return m_pTables->props.sorted.data();
}
int Qz_AxComponent::GetObjMethodMapCount()
{
    if (GetOwnMethodMapCount() > 0) return GetOwnMethodMapCount();
    return (int)m_pTables->methods.sorted.size();
}
_EXPR_OBJMETHOD_INFO* Qz_AxComponent::GetObjMethodMap()
{
    if (GetOwnMethodMapCount() > 0) return GetOwnMethodMap();
    return m_pTables->methods.sorted.data();
}
int Qz_AxComponent::GetObjEventMapCount() { return (int)m_pTables->events.sorted.size(); }
_EXPR_OBJEVENT_INFO* Qz_AxComponent::GetObjEventMap() { return m_pTables->events.sorted.data(); }

const _EXPR_OBJPROP_INFO* Qz_AxComponent::GetDeclaredProp(int k)
{
    // Own rows are taken in the order they stand in, built rows through order. An index out of
    // range gives nullptr.
    if (GetOwnPropMapCount() > 0) return k >= 0 && k < GetOwnPropMapCount() ? GetOwnPropertyMap() + k : nullptr;
    const auto& order = m_pTables->props.order;
    return k >= 0 && k < (int)order.size() ? order[k] : nullptr;
}
const _EXPR_OBJEVENT_INFO* Qz_AxComponent::GetDeclaredEvent(int k)
{
    const auto& order = m_pTables->events.order;
    return k >= 0 && k < (int)order.size() ? order[k] : nullptr;
}

// --- the control ------------------------------------------------------------------

void Qz_AxComponent::SetProgID(const wchar_t* progId) { m_strProgID.Set(progId); }

int Qz_AxComponent::LoadAxClass()
{
    // The old control goes first, so after a failed load no control is held.
    ReleaseControl();
    // Controls live in the thread's OLE apartment (once per thread; the
    // framework layer's own start answers the same).
    static thread_local bool oleStarted = false;
    if (!oleStarted) oleStarted = SUCCEEDED(OleInitialize(nullptr));
    CLSID clsid;
    if (m_strProgID.IsEmpty() || FAILED(CLSIDFromProgID(m_strProgID, &clsid))) return 0;
    IOleObject* object = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IOleObject,
                                (void**)&object)))
        return 0;
    IPersistStreamInit* persist = nullptr;
    // A control with stream persistence expects to be initialised before it is used; one without
    // this interface is used as created.
    if (SUCCEEDED(object->QueryInterface(IID_IPersistStreamInit, (void**)&persist))) {
        persist->InitNew();
        persist->Release();
    }
    object->QueryInterface(IID_IUnknown, (void**)&m_pObject);
    object->Release();
    // A control without IDispatch is still held in m_pObject, where it can be drawn, but the
    // result below is then 0.
    if (FAILED(m_pObject->QueryInterface(IID_IDispatch, (void**)&m_pDispatch))) m_pDispatch = nullptr;
    // The order matters: BuildTables needs the members read here, and ConnectEvents takes the
    // interface id that comes from the type information.
    m_typeInfo.Read(m_pDispatch, m_enums);
    m_typeInfo.ReadEvents(m_pObject);
    BuildTables();
    ConnectEvents();
    return m_pDispatch ? 1 : 0;
}

void Qz_AxComponent::ReleaseControl()
{
    // Events are cut off while the control is still held. m_typeInfo and the rows are kept, and
    // TakeOverHostedControl counts on that when it sets properties on the new instance.
    DisconnectEvents();
    if (m_pDispatch) m_pDispatch->Release();
    if (m_pObject) m_pObject->Release();
    m_pDispatch = nullptr;
    m_pObject = nullptr;
    // The cached ids came from the released control; another class may number the same names
    // differently.
    m_pTables->dispids.clear();
}

DISPID Qz_AxComponent::DispIdOf(const wchar_t* name)
{
    if (!m_pDispatch || !name || !*name) return DISPID_UNKNOWN;
    std::wstring key = Upper(name).GetString();
    auto it = m_pTables->dispids.find(key);
    if (it != m_pTables->dispids.end()) return it->second;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    if (FAILED(m_pDispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) id = DISPID_UNKNOWN;
    // A failed lookup is stored too, so an unknown name is not asked for again until
    // ReleaseControl clears the cache.
    m_pTables->dispids[key] = id;
    return id;
}

// One call: the arguments in natural order, a put's value last.
int Qz_AxComponent::Invoke(DISPID dispid, WORD flags, Qz_VariantList* args, const Qz_Variant* put, VARIANT* result)
{
    if (!m_pDispatch) return (int)QZ_ERR_UNKNOWN_NAME;
    const int n = args ? args->Count() : 0;
    std::vector<VARIANT> v((size_t)n + (put ? 1 : 0));
    for (VARIANT& x : v) VariantInit(&x);
    // Dispatch order is reversed: the put value (named) comes first.
    size_t at = 0;
    if (put) QzVariantToComVariant(*put, &v[at++]);
    // With arguments a, b and a put value p the array becomes p, b, a.
    for (int i = n - 1; i >= 0; --i) QzVariantToComVariant(*args->GetItem(i), &v[at++]);
    return Invoke(dispid, flags, v, put != nullptr, result);
}

int Qz_AxComponent::Invoke(DISPID dispid, WORD flags, std::vector<VARIANT>& v, bool put, VARIANT* result)
{
    // The caller must have checked m_pDispatch. The values in v are cleared here whether the call
    // works or not, so the caller must not clear or reuse them. A property put has to name its
    // value DISPID_PROPERTYPUT, hence the one named argument; other calls have none.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{v.empty() ? nullptr : v.data(), put ? &named : nullptr, (UINT)v.size(), put ? 1u : 0u};
    EXCEPINFO excep{};
    UINT argErr = 0;
    HRESULT hr = m_pDispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &excep, &argErr);
    for (VARIANT& x : v) VariantClear(&x);
    // These strings belong to the caller after an exception; SysFreeString accepts null, so they
    // need no test.
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    // A wrong argument count and a missing member get the platform's own codes. Other failures are
    // passed on as the HRESULT, and success codes such as S_FALSE become 0.
    if (hr == DISP_E_BADPARAMCOUNT) return (int)QZ_ERR_ARGCOUNT;
    if (hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_UNKNOWNNAME) return (int)QZ_ERR_UNKNOWN_NAME;
    return SUCCEEDED(hr) ? 0 : (int)hr;
}

int Qz_AxComponent::GetAxProperty(const wchar_t* name, Qz_VariantList* args, Qz_Variant& out)
{
    // Unlike GetAxPropertyAt, this passes arguments on and converts the value without the row's
    // text form.
    DISPID id = DispIdOf(name);
    if (id == DISPID_UNKNOWN) return (int)QZ_ERR_UNKNOWN_NAME;
    VARIANT r;
    VariantInit(&r);
    int rc = Invoke(id, DISPATCH_PROPERTYGET, args, nullptr, &r);
    if (rc == 0) ComVariantToQzVariant(GetContainer(), &m_enums, &r, out);
    VariantClear(&r);
    return rc;
}

int Qz_AxComponent::SetAxProperty(const wchar_t* name, Qz_VariantList* args, const Qz_Variant& v)
{
    DISPID id = DispIdOf(name);
    if (id == DISPID_UNKNOWN) return (int)QZ_ERR_UNKNOWN_NAME;
    int rc = Invoke(id, DISPATCH_PROPERTYPUT, args, &v, nullptr);
    if (rc == 0 && !m_nInit) OnRedraw(1);
    return rc;
}

int Qz_AxComponent::CallAxMethod(const wchar_t* name, Qz_VariantList* args, Qz_Variant& result)
{
    DISPID id = DispIdOf(name);
    if (id == DISPID_UNKNOWN) return (int)QZ_ERR_UNKNOWN_NAME;
    VARIANT r;
    VariantInit(&r);
    int rc = Invoke(id, DISPATCH_METHOD, args, nullptr, &r);
    if (rc == 0) ComVariantToQzVariant(GetContainer(), &m_enums, &r, result);
    VariantClear(&r);
    return rc;
}

// --- the rows read from the type information ---------------------------------------

int Qz_AxComponent::ValueText(const Qz_AxMethodInfo& m, const VARIANT& v, Qz_Variant& out)
{
    VARIANT t;
    VariantInit(&t);
    // The boolean and colour cases leave nothing allocated in t, so only the string case clears
    // it.
    switch (m.rowType) {
    case QZ_VT_BOOL:
        if (FAILED(VariantChangeType(&t, const_cast<VARIANT*>(&v), 0, VT_BOOL))) return (int)QZ_ERR_INDEX;
        out.SetStr(t.boolVal ? L"TRUE" : L"FALSE");
        return 0;
    case QZ_VT_COLOR:
        if (FAILED(VariantChangeType(&t, const_cast<VARIANT*>(&v), 0, VT_UI4))) return (int)QZ_ERR_INDEX;
        out.SetStr(GetRGBColorValue(t.ulVal));
        return 0;
    default:
        if (v.vt == VT_EMPTY || v.vt == VT_NULL) {
            out.SetStr(L"");
            return 0;
        }
        // VARIANT_ALPHABOOL turns a VT_BOOL into a word; without it the text would be -1 or 0.
        if (FAILED(VariantChangeType(&t, const_cast<VARIANT*>(&v), VARIANT_ALPHABOOL, VT_BSTR))) return (int)QZ_ERR_INDEX;
        out.SetStr(t.bstrVal ? t.bstrVal : L"");
        VariantClear(&t);
        return 0;
    }
}

int Qz_AxComponent::ValueFromText(const Qz_AxMethodInfo& m, const Qz_Variant& in, VARIANT* out)
{
    // Starting from VT_EMPTY, the refusals below leave nothing to free. On success the caller owns
    // the value; SetAxPropertyAt gives it to Invoke, which clears it.
    VariantInit(out);
    Qz_WString text = in.ToString();
    if (m.rowType == QZ_VT_BOOL) {
        int b = 0;
        if (!QzReadBoolValue(in, b)) return (int)QZ_ERR_INDEX;
        out->vt = VT_BOOL;
        out->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
        return 0;
    }
    if (m.rowType == QZ_VT_COLOR) {
        // A control's colour is an RGB or system colour; the project's user
        // colours are resolved, the default colour has no OLE form.
        DWORD ext = GetColorValue(text, 0, GetPlatformGlobal());
        if (ext == QZ_COLOR_DEFAULT) return (int)QZ_ERR_INDEX;
        // Only a top byte of 0x40 is resolved: 0x40000002 goes through GetRGBColor, while
        // 0x00FF0000 and 0x80000005 are passed as they stand.
        if ((ext & 0xFF000000) == 0x40000000) ext = GetRGBColor(ext, GetPlatformGlobal());
        out->vt = VT_I4;
        out->lVal = (LONG)ext;
        return 0;
    }
    VARIANT t;
    t.vt = VT_BSTR;
    t.bstrVal = SysAllocString(text);
    VARTYPE target = m.type;
    // The text has no direct conversion to these types, so it goes as a string and the control has
    // to make sense of it.
    if (target == VT_USERDEFINED || target == VT_VARIANT || target == VT_PTR) target = VT_BSTR;
    HRESULT hr = target == VT_BSTR ? S_OK : VariantChangeType(out, &t, 0, target);
    if (target == VT_BSTR) {
        *out = t;
        // The BSTR has moved to out with the copy, so t must not be cleared on this path.
        return 0;
    }
    VariantClear(&t);
    return SUCCEEDED(hr) ? 0 : (int)QZ_ERR_INDEX;
}

int Qz_AxComponent::GetAxPropertyAt(int k, Qz_VariantList*, Qz_Variant& out)
{
    const auto& props = m_typeInfo.Properties();
    // The test of m_pDispatch is needed here, because the Invoke that takes a vector does not make
    // it. BuildTables reaches this before a control is loaded and then gets the error.
    if (k < 0 || k >= (int)props.size() || !m_pDispatch) return (int)QZ_ERR_UNKNOWN_NAME;
    VARIANT r;
    VariantInit(&r);
    std::vector<VARIANT> none;
    int rc = Invoke(props[k].dispid, DISPATCH_PROPERTYGET, none, false, &r);
    if (rc == 0) rc = ValueText(props[k], r, out);
    VariantClear(&r);
    return rc;
}

int Qz_AxComponent::SetAxPropertyAt(int k, Qz_VariantList*, const Qz_Variant& v)
{
    const auto& props = m_typeInfo.Properties();
    if (k < 0 || k >= (int)props.size() || !m_pDispatch) return (int)QZ_ERR_UNKNOWN_NAME;
    std::vector<VARIANT> value(1);
    int rc = ValueFromText(props[k], v, &value[0]);
    // A text that does not fit the property's type is refused before the control is touched.
    if (rc != 0) return rc;
    rc = Invoke(props[k].dispid, DISPATCH_PROPERTYPUT, value, true, nullptr);
    if (rc == 0 && !m_nInit) OnRedraw(1);
    return rc;
}

int Qz_AxComponent::CallAxMethodAt(int k, Qz_VariantList* args, Qz_Variant& result)
{
    const auto& methods = m_typeInfo.Methods();
    if (k < 0 || k >= (int)methods.size()) return (int)QZ_ERR_UNKNOWN_NAME;
    // The count must match exactly: with paramCount 2, a call with one argument gives
    // QZ_ERR_ARGCOUNT and the control is not called. CallAxMethod leaves this check to the
    // control.
    if ((args ? args->Count() : 0) != methods[k].paramCount) return (int)QZ_ERR_ARGCOUNT;
    VARIANT r;
    VariantInit(&r);
    int rc = Invoke(methods[k].dispid, DISPATCH_METHOD, args, nullptr, &r);
    if (rc == 0) ComVariantToQzVariant(GetContainer(), &m_enums, &r, result);
    VariantClear(&r);
    return rc;
}

// --- the host's rows -------------------------------------------------------------

int Qz_AxComponent::get_Progid(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strProgID);
    return 0;
}

// The registry's switches and the control's class come with the creation
// list; the class is loaded before the list's and the element's properties
// are applied.
int Qz_AxComponent::CreateComponent(const wchar_t* id, Qz_VariableList* props, Qz_DOMElement* element, int ctlId,
                                    int design)
{
    int b = 0;
    for (int i = 0; props && i < props->Count(); ++i) {
        const Qz_WString& name = props->Id(i);
        const Qz_Variant& v = props->GetSafeItem(i);
        if (name.CompareNoCase(L"Progid") == 0) SetProgID(v.ToString());
        else if (name.CompareNoCase(L"UsePersistdata") == 0 && QzReadBoolValue(v, b)) m_bUsePersist = b;
        else if (name.CompareNoCase(L"Nowindow") == 0 && QzReadBoolValue(v, b)) m_bNoWindow = b;
    }
    if (m_bNoWindow) SetComponentStyle(QZ_STYLE_TWO);
    if (!IsAxLoaded() && !m_strProgID.IsEmpty()) LoadAxClass();
    // LoadAxClass has already built the tables if it got that far. This call covers the other
    // cases, such as a control loaded earlier, so that the PersistData row follows the
    // m_bUsePersist just read.
    BuildTables();
    return Qz_Component::CreateComponent(id, props, element, ctlId, design);
}

int Qz_AxComponent::get_PersistData(Qz_VariantList*, Qz_Variant& out)
{
    // Data the control refused when the form was read is written back as read
    // until the control is given new data.
    if (m_unknownAttrs.FindId(L"PersistData") >= 0) return -1;
    Qz_WString text;
    if (GetPersistData(text) < 0) return -1;
    out.SetStr(text);
    return 0;
}
int Qz_AxComponent::set_PersistData(Qz_VariantList*, const Qz_Variant& v)
{
    return SetPersistData(v.ToString()) == 0 ? 0 : (int)QZ_ERR_INDEX;
}


// --- values between the control and the platform -------------------------------------

int ComVariantToQzVariant(Qz_Container*, Qz_AxEnumInfoList*, const VARIANT* in, Qz_Variant& out)
{
    // The container and the enum list are not used, so the result depends on the VARIANT alone.
    return ComVariantToQzVariant(in, out);
}
