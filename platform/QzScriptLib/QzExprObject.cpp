// Qz_Object with its process-wide handle table, and Qz_ExprObject: property,
// method and event access through the class's tables.
#include "qz/QzScriptLib.h"

#include <unordered_map>

namespace {
// Handles are handed out in increasing order and never reused while their
// object lives; 0 is never a handle.
struct HandleTable {
    // Guards both next and live; shared mode is enough for lookups, while adding or erasing takes
    // it exclusively.
    SRWLOCK lock = SRWLOCK_INIT;
    UINT next = 1;
    // Holds plain pointers and owns nothing; an entry lasts from the object's constructor to its
    // destructor.
    std::unordered_map<UINT, Qz_Object*> live;
};
HandleTable& Handles()
{
    // Never deleted, so objects destroyed late, during static destruction, can still revoke their
    // handles.
    static HandleTable* t = new HandleTable;  // kept to the process's end
    return *t;
}

// Starts at next and skips 0 and ids still live. The first object gets 1 and next becomes 2. Once
// the counter has wrapped, with 1 and 2 still live, the search steps over 0, 1 and 2 and gives 3
// if that is free.
UINT GiveHandle(Qz_Object* obj)
{
    HandleTable& t = Handles();
    AcquireSRWLockExclusive(&t.lock);
    UINT id = t.next;
    while (id == 0 || t.live.count(id)) ++id;
    // May wrap to 0 after the highest UINT; the loop above steps past it on the next call.
    t.next = id + 1;
    t.live[id] = obj;
    ReleaseSRWLockExclusive(&t.lock);
    return id;
}

void RevokeHandle(UINT id)
{
    HandleTable& t = Handles();
    AcquireSRWLockExclusive(&t.lock);
    t.live.erase(id);
    ReleaseSRWLockExclusive(&t.lock);
}

// The values compare equal as texts (what a property shows).
bool SameValue(const Qz_Variant& a, const Qz_Variant& b)
{
    // Values of one type use their own comparison; only mixed types go through text, so a number
    // and a string match when ToString gives the same characters for both.
    return a.GetType() == b.GetType() ? a == b : a.ToString() == b.ToString();
}
}  // namespace

Qz_Object::Qz_Object() : m_nComponentMark(0), m_pContainer(nullptr), m_strID(), m_nHandle32(GiveHandle(this)) {}

Qz_Object::~Qz_Object() { RevokeHandle(m_nHandle32); }

// Gives null for 0, an unknown id or a destroyed object. The lock covers only the lookup and the
// pointer is borrowed, so the caller must keep the object alive while using it.
Qz_Object* Qz_Object::FromHandle32(UINT id)
{
    HandleTable& t = Handles();
    AcquireSRWLockShared(&t.lock);
    auto it = t.live.find(id);
    Qz_Object* obj = it == t.live.end() ? nullptr : it->second;
    ReleaseSRWLockShared(&t.lock);
    return obj;
}

int Qz_Object::GetHandleCount()
{
    HandleTable& t = Handles();
    AcquireSRWLockShared(&t.lock);
    int n = (int)t.live.size();
    ReleaseSRWLockShared(&t.lock);
    return n;
}

// ---------------------------------------------------------------------------

Qz_ExprObject::Qz_ExprObject() : m_events() {}
Qz_ExprObject::~Qz_ExprObject() {}

// The base class has empty tables. A class that supplies a table must supply its matching count
// too, since the finders and FireEvent rely on the count to stay within the rows.
int Qz_ExprObject::GetObjPropMapCount() { return 0; }
_EXPR_OBJPROP_INFO* Qz_ExprObject::GetObjPropertyMap() { return nullptr; }
int Qz_ExprObject::GetObjMethodMapCount() { return 0; }
_EXPR_OBJMETHOD_INFO* Qz_ExprObject::GetObjMethodMap() { return nullptr; }
int Qz_ExprObject::GetObjEventMapCount() { return 0; }
_EXPR_OBJEVENT_INFO* Qz_ExprObject::GetObjEventMap() { return nullptr; }
const _EXPR_OBJPROP_INFO* Qz_ExprObject::GetDeclaredProp(int) { return nullptr; }
const _EXPR_OBJEVENT_INFO* Qz_ExprObject::GetDeclaredEvent(int) { return nullptr; }

// The result points into the class's own table, so the caller must not free it; null means no row
// has that name.
const _EXPR_OBJPROP_INFO* Qz_ExprObject::FindObjPropInfo(const wchar_t* name)
{
    int n = GetObjPropMapCount();
    int i = FindObjPropFuncIdx(GetObjPropertyMap(), n, name);
    return i < 0 ? nullptr : &GetObjPropertyMap()[i];
}

const _EXPR_OBJMETHOD_INFO* Qz_ExprObject::FindObjMethodInfo(const wchar_t* name)
{
    int n = GetObjMethodMapCount();
    int i = FindObjMethodFuncIdx(GetObjMethodMap(), n, name);
    return i < 0 ? nullptr : &GetObjMethodMap()[i];
}

const _EXPR_OBJEVENT_INFO* Qz_ExprObject::FindObjEventInfo(const wchar_t* name)
{
    int n = GetObjEventMapCount();
    int i = FindObjEventFuncIdx(GetObjEventMap(), n, name);
    return i < 0 ? nullptr : &GetObjEventMap()[i];
}

// A property without a getter reports the same error as an unknown name, and out is emptied so
// that no earlier value remains.
int Qz_ExprObject::GetProperty(const wchar_t* name, Qz_VariantList* args, Qz_Variant& out)
{
    const _EXPR_OBJPROP_INFO* row = FindObjPropInfo(name);
    if (!row || !row->get) {
        out.SetEmpty();
        return (int)QZ_ERR_UNKNOWN_NAME;
    }
    return row->get(this, args, out);
}

int Qz_ExprObject::SetProperty(const wchar_t* name, Qz_VariantList* args, const Qz_Variant& v)
{
    const _EXPR_OBJPROP_INFO* row = FindObjPropInfo(name);
    if (!row) return (int)QZ_ERR_UNKNOWN_NAME;
    if (!row->set) return (int)QZ_ERR_READONLY;
    // Writing the value already shown skips the setter and its side effects. With args the
    // comparison is left out, because the getter is called here without any; a getter that fails
    // also lets the write go ahead.
    if (row->get && !args) {
        Qz_Variant now;
        if (row->get(this, nullptr, now) == 0 && SameValue(now, v)) return QZ_PROP_UNCHANGED;
    }
    return row->set(this, args, v);
}

int Qz_ExprObject::CallMethod(const wchar_t* name, Qz_VariantList* args, Qz_Variant& result)
{
    const _EXPR_OBJMETHOD_INFO* row = FindObjMethodInfo(name);
    result.SetEmpty();
    if (!row || !row->fn) return (int)QZ_ERR_UNKNOWN_NAME;
    int given = args ? args->Count() : 0;
    // A negative argc accepts any number of arguments. With argc 2, a null list counts as 0 and is
    // refused before the function runs, leaving result empty.
    if (row->argc >= 0 && given != row->argc) return (int)QZ_ERR_ARGCOUNT;
    return row->fn(this, args, result);
}

// Looks the name up as given, without consulting the event table; SetEventFunction stores under
// the row's own name.
Qz_WString Qz_ExprObject::GetEventFunction(const wchar_t* eventName)
{
    return m_events.GetValue(eventName);
}

int Qz_ExprObject::SetEventFunction(const wchar_t* eventName, const wchar_t* function)
{
    const _EXPR_OBJEVENT_INFO* row = FindObjEventInfo(eventName);
    if (!row) return (int)QZ_ERR_UNKNOWN_NAME;
    int i = m_events.FindId(row->name);
    // A null or empty function removes the binding, and succeeds even if there was none.
    if (!function || !*function) {
        if (i >= 0) m_events.Delete(i);
        return 0;
    }
    m_events.AddStr(row->name, function);
    return 0;
}

// Returns 1 when no handler runs: outside real mode, for an unknown id or for an event with no
// function bound. Otherwise the value comes from RunEventFunction.
int Qz_ExprObject::FireEvent(int eventId, Qz_VariantList* args, Qz_Variant* result)
{
    if (!IsRealMode()) return 1;
    const _EXPR_OBJEVENT_INFO* rows = GetObjEventMap();
    int n = GetObjEventMapCount();
    for (int i = 0; i < n; ++i) {
        if (rows[i].id != eventId) continue;
        Qz_WString fn = GetEventFunction(rows[i].name);
        if (fn.IsEmpty()) return 1;
        Qz_VariantList call;
        Qz_Variant self;
        // The firing object goes first, so two caller arguments become a list of three, with the
        // caller's first at index 1.
        self.SetObject(this);
        call.Add(self);
        for (int k = 0; args && k < args->Count(); ++k) call.Add(*args->GetItem(k));
        return RunEventFunction(fn, call, result);
    }
    return 1;
}

// The base runs nothing, returns 1 as FireEvent does for an unhandled event, and leaves the result
// untouched.
int Qz_ExprObject::RunEventFunction(const Qz_WString&, Qz_VariantList&, Qz_Variant*) { return 1; }

// ---------------------------------------------------------------------------
// The built-in functions of the script language
// ---------------------------------------------------------------------------

namespace {
// Rows carry no function pointer, so adding one describes a function without implementing it.
const _EXPR_FUNC_INFO kIntFuncs[] = {
    {L"alert", 0, L"alert(str)"},
    {L"confirm", 0, L"confirm(str)"},
    {L"trace", 0, L"trace(str)"},
    {L"parseInt", 0, L"parseInt(str)"},
    {L"parseFloat", 0, L"parseFloat(str)"},
    {L"isNaN", 0, L"isNaN(v)"},
    {L"toString", 0, L"toString(v)"},
    {L"toNumber", 0, L"toNumber(v)"},
    {L"length", 1, L"length(str)"},
    {L"left", 0, L"left(str,n)"},
    {L"right", 0, L"right(str,n)"},
    {L"mid", 0, L"mid(str,start,n)"},
    {L"trim", 0, L"trim(str)"},
    {L"upper", 0, L"upper(str)"},
    {L"lower", 0, L"lower(str)"},
    {L"replace", 0, L"replace(str,from,to)"},
    {L"iif", 0, L"iif(cond,a,b)"},
    {L"decode", 0, L"decode(v,k1,r1,default)"},
    {L"round", 0, L"round(n,d)"},
    {L"floor", 0, L"floor(n)"},
    {L"ceil", 0, L"ceil(n)"},
    {L"abs", 0, L"abs(n)"},
    {L"today", 0, L"today()"},
    {L"now", 0, L"now()"},
    {L"formatDate", 0, L"formatDate(date,fmt)"},
    {L"setTimer", 0, L"setTimer(id,ms)"},
    {L"killTimer", 0, L"killTimer(id)"},
};
}  // namespace

// The count follows the array's size, so new rows are included automatically; count may be null,
// and the table is static and not the caller's to free.
const _EXPR_FUNC_INFO* Qz_ExprObject::GetIntFuncMap(int* count)
{
    if (count) *count = (int)(sizeof(kIntFuncs) / sizeof(kIntFuncs[0]));
    return kIntFuncs;
}
