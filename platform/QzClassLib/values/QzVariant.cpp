// Qz_Variant: the typed value of cells, variables and arguments.
#include "qz/QzVariant.h"
#include "../QzClassInternal.h"

#include <math.h>
#include <new>


namespace {
// Holds one value of a type chosen at run time and converts it on request. m_type says which
// member counts: m_text for strings, m_bin for bytes, and a field of the union m_u for numbers,
// dates and object pointers. The setters leave the members that do not belong to the new type
// cleared, and the To methods switch on m_type without changing the value. Qz_VariantHandler lets
// Qz_VariantList store such values in a Qz_ObjList.
Qz_VariantHandler g_variantHandler;
const Qz_Variant* EmptyValue()
{
    // Built on the first call, so it is ready even when another static object's constructor asks
    // for it.
    static const Qz_Variant empty;
    return &empty;
}

// Limits the value before the cast, because casting a double outside the int range is undefined.
// Not-a-number gives 0, and -2.9 gives -2.
int ClampToInt(double v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 0x7FFFFFFF;
    if (v <= -2147483648.0) return (int)0x80000000;
    return (int)v;  // truncated
}

}  // namespace

// --- handler -------------------------------------------------------------------

Qz_VariantHandler* Qz_VariantHandler::Get() { return &g_variantHandler; }
void Qz_VariantHandler::Construct(void* obj) { new (obj) Qz_Variant(); }
void Qz_VariantHandler::Destroy(void* obj) { static_cast<Qz_Variant*>(obj)->~Qz_Variant(); }
void Qz_VariantHandler::Copy(void* dst, const void* src)
{
    *static_cast<Qz_Variant*>(dst) = *static_cast<const Qz_Variant*>(src);
}
// Tells only equal from unequal: 1 does not mean greater, so it gives no order to sort by.
int Qz_VariantHandler::Compare(const void* a, const void* b)
{
    return *static_cast<const Qz_Variant*>(a) == *static_cast<const Qz_Variant*>(b) ? 0 : 1;
}

// --- value ---------------------------------------------------------------------

Qz_Variant::Qz_Variant() : m_type(QZ_VT_EMPTY), m_u(), m_text(), m_bin() { m_u.cy = 0; }
// The default constructor runs first, so the setter finds all members initialised.
Qz_Variant::Qz_Variant(const wchar_t* text) : Qz_Variant() { SetStr(text); }
Qz_Variant::Qz_Variant(int v) : Qz_Variant() { SetInt(v); }
Qz_Variant::Qz_Variant(double v) : Qz_Variant() { SetDouble(v); }
// For an object the pointer is copied, not what it points to; both values then refer to the same
// object.
Qz_Variant::Qz_Variant(const Qz_Variant& o) : m_type(o.m_type), m_u(o.m_u), m_text(o.m_text), m_bin(o.m_bin) {}
Qz_Variant::~Qz_Variant() {}

Qz_Variant& Qz_Variant::operator=(const Qz_Variant& o)
{
    if (this != &o) {
        m_type = o.m_type;
        m_u = o.m_u;
        m_text = o.m_text;
        m_bin = o.m_bin;
    }
    return *this;
}

const Qz_Variant& Qz_Variant::EmptyVariant() { return *EmptyValue(); }

// Clears all storage before a setter writes its own member. Whatever the new value is read from
// must be copied first if it may lie inside this variant.
void Qz_Variant::Reset(int type)
{
    m_type = type;
    m_u.cy = 0;
    // Most values hold neither: nothing to drop, no call made.
    if (!m_text.IsEmpty()) m_text.Empty();
    if (!m_bin.IsEmpty()) m_bin.Empty();
}

void Qz_Variant::SetEmpty() { Reset(QZ_VT_EMPTY); }
// Differs from SetEmpty only in m_type; operator== treats the two as equal.
void Qz_Variant::SetNull() { Reset(QZ_VT_NULL); }
void Qz_Variant::SetStr(const wchar_t* text, int n)
{
    // A value that holds no text or bytes cannot hold the text given: it
    // is written in place.
    if (m_text.IsEmpty() && m_bin.IsEmpty()) {
        Reset(QZ_VT_STRING);
        m_text.Set(text ? text : L"", text ? n : 0);
        return;
    }
    // text may point into this value's own text, which Reset would empty, so it is copied first.
    Qz_WString t(text ? text : L"", text ? n : 0);
    Reset(QZ_VT_STRING);
    m_text = t;
}
void Qz_Variant::SetStr(const Qz_WString& text)
{
    if (&text != &m_text && m_bin.IsEmpty()) {
        // The text shared straight: the value's own text is let go by the
        // assignment.
        m_type = QZ_VT_STRING;
        m_u.cy = 0;
        m_text = text;
        return;
    }
    // Reached for the value's own text or when bytes are held; the copy keeps the text alive
    // through Reset.
    Qz_WString t(text);
    Reset(QZ_VT_STRING);
    m_text = t;
}
void Qz_Variant::SetInt(int v) { Reset(QZ_VT_INT); m_u.i = v; }
void Qz_Variant::SetDouble(double v) { Reset(QZ_VT_DOUBLE); m_u.d = v; }
// Stores ten-thousandths, with halves rounded away from zero: 1.23456 becomes 12346 units, which
// is 1.2346.
void Qz_Variant::SetCurrency(double v)
{
    double units = v * 10000.0;
    // Not-a-number becomes 0, and the limits keep the product inside the INT64 range, outside
    // which llround has no defined result.
    if (!(units == units)) units = 0;
    if (units > 9.2e18) units = 9.2e18;
    if (units < -9.2e18) units = -9.2e18;
    SetCurrencyUnits(llround(units));
}
void Qz_Variant::SetCurrencyUnits(INT64 units) { Reset(QZ_VT_CURRENCY); m_u.cy = units; }
void Qz_Variant::SetDate(const Qz_DateTime& v) { Reset(QZ_VT_DATE); m_u.ms = v.m_ms; }
// Keeps the bare pointer. The destructor does not release it, so the object's owner must keep it
// alive while the variant is used.
void Qz_Variant::SetObject(void* p) { Reset(QZ_VT_OBJECT); m_u.p = p; }
void Qz_Variant::SetBinary(const Qz_Buffer& bytes)
{
    // Copied first because bytes may be this value's own m_bin.
    Qz_Buffer b(bytes);
    Reset(QZ_VT_BINARY);
    m_bin = b;
}

// Does not convert: a number or date gives the empty string here, while ToString gives its text.
const Qz_WString& Qz_Variant::GetStr() const
{
    return m_type == QZ_VT_STRING ? m_text : Qz_WString::EmptyString();
}

Qz_WString Qz_Variant::ToString() const
{
    Qz_WString s;
    switch (m_type) {
    case QZ_VT_INT: QzIntText(m_u.i, s); break;
    case QZ_VT_DOUBLE:
        // Not-a-number and the infinities have the script language's texts.
        if (m_u.d != m_u.d) s = L"NaN";
        else if (m_u.d > 1.7976931348623157e308) s = L"Infinity";
        else if (m_u.d < -1.7976931348623157e308) s = L"-Infinity";
        else s.Format(L"%.15g", m_u.d);
        break;
    case QZ_VT_CURRENCY: QzCurrencyText(m_u.cy, s); break;
    case QZ_VT_DATE: {
        Qz_DateTime t;
        t.m_ms = m_u.ms;
        s = t.ToValueString();
        break;
    }
    case QZ_VT_STRING: s = m_text; break;
    case QZ_VT_BINARY: s.Set(m_bin.GetData(), m_bin.GetLength(), 0); break;
    // Empty, null and object values have no text.
    default: break;
    }
    return s;
}

int Qz_Variant::ToInteger() const
{
    switch (m_type) {
    case QZ_VT_INT: return m_u.i;
    case QZ_VT_DOUBLE: return ClampToInt(m_u.d);
    // The integer division drops the fraction toward zero before the clamp: 19999 units give 1.
    case QZ_VT_CURRENCY: return ClampToInt((double)(m_u.cy / 10000));
    case QZ_VT_STRING: return m_text.ToInteger();
    case QZ_VT_BINARY: return ToString().ToInteger();
    default: return 0;  // empty, null, date, object
    }
}

// A date gives its variant time here, while ToInteger gives 0 for it.
double Qz_Variant::ToDouble() const
{
    switch (m_type) {
    case QZ_VT_INT: return m_u.i;
    case QZ_VT_DOUBLE: return m_u.d;
    case QZ_VT_CURRENCY: return (double)m_u.cy / 10000.0;
    case QZ_VT_DATE: {
        Qz_DateTime t;
        t.m_ms = m_u.ms;
        return t.GetVariantTime();
    }
    case QZ_VT_STRING: return m_text.ToDouble();
    case QZ_VT_BINARY: return ToString().ToDouble();
    default: return 0;
    }
}

Qz_DateTime Qz_Variant::ToDateTime() const
{
    Qz_DateTime t;
    switch (m_type) {
    case QZ_VT_DATE: t.m_ms = m_u.ms; break;
    case QZ_VT_STRING:
    case QZ_VT_BINARY: t.FromString(ToString()); break;
    case QZ_VT_INT:
    case QZ_VT_DOUBLE:
    case QZ_VT_CURRENCY: t.SetVariantTime(ToDouble()); break;
    default: break;
    }
    return t;
}

// Bytes are handed over unchanged; other types give the bytes of their text form.
Qz_Buffer Qz_Variant::ToBuffer() const
{
    if (m_type == QZ_VT_BINARY) return m_bin;
    Qz_AString a;
    ToString().ToAString(a, 0);
    return Qz_Buffer(a.GetString(), a.GetLength());
}

// Empty, null and unknown types are named "STRING". SetTyped knows these names again except
// "OBJECT", which it stores as text.
const wchar_t* Qz_Variant::GetTypeString(int type)
{
    switch (type) {
    case QZ_VT_INT: return L"INTEGER";
    case QZ_VT_DOUBLE: return L"DECIMAL";
    case QZ_VT_CURRENCY: return L"CURRENCY";
    case QZ_VT_DATE: return L"DATE";
    case QZ_VT_BINARY: return L"BLOB";
    case QZ_VT_OBJECT: return L"OBJECT";
    default: return L"STRING";
    }
}

const wchar_t* Qz_Variant::GetTypeString() const { return GetTypeString(m_type); }

// Answers 0 only for a date that cannot be read, and the value is then empty. An unknown or
// missing type name stores the text as a string.
int Qz_Variant::SetTyped(const wchar_t* typeName, const wchar_t* text)
{
    if (!text) text = L"";
    // Tested before the type name, so this text empties the value under every type, "STRING"
    // included.
    if (qz_stricmp2W(text, L"[null]") == 0) {
        SetEmpty();
        return 1;
    }
    const Qz_WString value(text);
    Qz_WString type(typeName ? typeName : L"");
    type.Trim();
    auto is = [&](const wchar_t* name) { return qz_stricmp2W(type, name) == 0; };
    if (is(L"INTEGER") || is(L"INT") || is(L"NUMBER")) {
        SetInt(value.ToInteger());
    } else if (is(L"DECIMAL") || is(L"DOUBLE")) {
        SetDouble(value.ToDouble());
    } else if (is(L"CURRENCY")) {
        SetCurrency(value.ToDouble());
    } else if (is(L"DATE")) {
        Qz_DateTime t;
        if (!t.FromString(text)) {
            SetEmpty();
            return 0;
        }
        SetDate(t);
    } else if (is(L"BLOB") || is(L"BINARY")) {
        Qz_AString a;
        value.ToAString(a, 0);
        SetBinary(Qz_Buffer(a.GetString(), a.GetLength()));
    } else {
        SetStr(text);
    }
    return 1;
}

// Empty and null equal each other and nothing else. Otherwise the types must match without
// conversion: the int 1 differs from the double 1.0, and a not-a-number double differs even from
// itself.
bool Qz_Variant::operator==(const Qz_Variant& o) const
{
    bool noneA = m_type == QZ_VT_EMPTY || m_type == QZ_VT_NULL;
    bool noneB = o.m_type == QZ_VT_EMPTY || o.m_type == QZ_VT_NULL;
    if (noneA || noneB) return noneA && noneB;
    if (m_type != o.m_type) return false;
    switch (m_type) {
    case QZ_VT_INT: return m_u.i == o.m_u.i;
    case QZ_VT_DOUBLE: return m_u.d == o.m_u.d;
    case QZ_VT_CURRENCY: return m_u.cy == o.m_u.cy;
    case QZ_VT_DATE: return m_u.ms == o.m_u.ms;
    // Compares the addresses, not the contents of the objects.
    case QZ_VT_OBJECT: return m_u.p == o.m_u.p;
    case QZ_VT_STRING: return m_text == o.m_text;
    case QZ_VT_BINARY: return m_bin == o.m_bin;
    default: return true;
    }
}

// --- argument list ---------------------------------------------------------------

Qz_VariantList::Qz_VariantList() : Qz_ObjList(Qz_VariantHandler::Get(), 0) {}

int Qz_VariantList::Add(const Qz_Variant& v) { return Qz_ObjList::Append(&v); }

// Null outside the list; the bounds are checked here before the base list is asked for a writable
// item.
Qz_Variant* Qz_VariantList::GetItem(int i)
{
    if (i < 0 || i >= Count()) return nullptr;
    return static_cast<Qz_Variant*>(Qz_ObjList::GetItem(i, 0));
}

const Qz_Variant* Qz_VariantList::GetItem(int i) const { return static_cast<const Qz_Variant*>(PeekItem(i)); }
