// The expression evaluator: a recursive-descent reader that evaluates as it
// reads. Branches that are not taken (the other side of && || ?: and iif,
// the results of decode that do not match) are read without being
// evaluated, so they are checked for syntax but run nothing. Operator chains
// of one level are read in a loop, so only nesting deepens the recursion,
// and nesting is bounded by QZ_EXPR_MAX_DEPTH.
#include "qz/QzExpr.h"

#include <float.h>
#include <math.h>
#include <stdint.h>
#include <wctype.h>

#include "QzExprEngine.h"

namespace qz_engine {
namespace {

// ---------------------------------------------------------------------------
// Built-in functions
// ---------------------------------------------------------------------------

struct Builtin {
    const wchar_t* name;
    int minArgs, maxArgs;
    // Answers 0, or a negative code with the reason in err.
    int (*fn)(Qz_VariantList& a, Qz_Variant& r, Qz_WString& err);
};

const Qz_Variant& A(Qz_VariantList& a, int i) { return *a.GetItem(i); }

int NumArg(Qz_VariantList& a, int i, double& d, Qz_WString& err)
{
    const Qz_Variant& v = A(a, i);
    Qz_WString t = v.ToString();
    switch (v.GetType()) {
    case QZ_VT_EMPTY:
    case QZ_VT_NULL: d = 0; return 0;
    case QZ_VT_INT:
    case QZ_VT_DOUBLE:
    case QZ_VT_CURRENCY: d = v.ToDouble(); return 0;
    case QZ_VT_STRING:
        t.Trim();
        if (t.IsNumber()) {
            d = t.ToDouble();
            return 0;
        }
        break;
    default: break;
    }
    err.Format(L"Argument %d is not a number", i + 1);
    return QZ_EXPR_ERR_TYPE;
}

// Reads a leading number as parseInt and parseFloat do; NaN when none.
double ParseLeading(const Qz_WString& text, bool integer)
{
    Qz_WString t(text);
    t.TrimLeft();
    const wchar_t* s = t.GetString();
    int i = 0;
    if (s[i] == L'-' || s[i] == L'+') ++i;
    int digits = 0;
    while (s[i + digits] >= L'0' && s[i + digits] <= L'9') ++digits;
    bool fraction = !integer && s[i + digits] == L'.' && s[i + digits + 1] >= L'0' && s[i + digits + 1] <= L'9';
    if (!digits && !fraction) return NAN;
    return integer ? (double)t.ToInt64() : t.ToDouble();
}

int FnParseInt(Qz_VariantList& a, Qz_Variant& r, Qz_WString&)
{
    double d = ParseLeading(A(a, 0).ToString(), true);
    if (d != d) r.SetDouble(d);
    else SetWhole(r, d);
    return 0;
}
int FnParseFloat(Qz_VariantList& a, Qz_Variant& r, Qz_WString&)
{
    r.SetDouble(ParseLeading(A(a, 0).ToString(), false));
    return 0;
}
int FnIsNaN(Qz_VariantList& a, Qz_Variant& r, Qz_WString&)
{
    const Qz_Variant& v = A(a, 0);
    bool nan;
    if (v.GetType() == QZ_VT_INT || v.GetType() == QZ_VT_CURRENCY) nan = false;
    else if (v.GetType() == QZ_VT_DOUBLE) nan = v.ToDouble() != v.ToDouble();
    else if (v.GetType() == QZ_VT_STRING) {
        Qz_WString t(v.GetStr());
        nan = !t.Trim().IsNumber();
    } else nan = true;
    r.SetInt(nan ? 1 : 0);
    return 0;
}
int FnToString(Qz_VariantList& a, Qz_Variant& r, Qz_WString&)
{
    r.SetStr(A(a, 0).ToString());
    return 0;
}
int FnToNumber(Qz_VariantList& a, Qz_Variant& r, Qz_WString& err)
{
    double d;
    int rc = NumArg(a, 0, d, err);
    if (rc) return rc;
    const Qz_Variant& v = A(a, 0);
    if (v.GetType() == QZ_VT_DOUBLE || (v.GetType() == QZ_VT_STRING && v.GetStr().Find(L'.') >= 0)) r.SetDouble(d);
    else SetWhole(r, d);
    return 0;
}
int FnLength(Qz_VariantList& a, Qz_Variant& r, Qz_WString&)
{
    r.SetInt(A(a, 0).ToString().GetLength());
    return 0;
}
int FnLeft(Qz_VariantList& a, Qz_Variant& r, Qz_WString&)
{
    r.SetStr(A(a, 0).ToString().Left(A(a, 1).ToInteger()));
    return 0;
}
int FnRight(Qz_VariantList& a, Qz_Variant& r, Qz_WString&)
{
    r.SetStr(A(a, 0).ToString().Right(A(a, 1).ToInteger()));
    return 0;
}
int FnMid(Qz_VariantList& a, Qz_Variant& r, Qz_WString&)
{
    Qz_WString s = A(a, 0).ToString();
    int start = A(a, 1).ToInteger();
    r.SetStr(a.Count() > 2 ? s.Mid(start, A(a, 2).ToInteger()) : s.Mid(start));
    return 0;
}
int FnTrim(Qz_VariantList& a, Qz_Variant& r, Qz_WString&)
{
    Qz_WString s = A(a, 0).ToString();
    r.SetStr(s.Trim());
    return 0;
}
int FnUpper(Qz_VariantList& a, Qz_Variant& r, Qz_WString&)
{
    Qz_WString s = A(a, 0).ToString();
    r.SetStr(s.MakeUpper());
    return 0;
}
int FnLower(Qz_VariantList& a, Qz_Variant& r, Qz_WString&)
{
    Qz_WString s = A(a, 0).ToString();
    r.SetStr(s.MakeLower());
    return 0;
}
int FnReplace(Qz_VariantList& a, Qz_Variant& r, Qz_WString&)
{
    Qz_WString s = A(a, 0).ToString();
    s.Replace(A(a, 1).ToString(), A(a, 2).ToString());
    r.SetStr(s);
    return 0;
}
// Half away from zero, to d decimals (negative d rounds to tens, hundreds).
int FnRound(Qz_VariantList& a, Qz_Variant& r, Qz_WString& err)
{
    double n, d = 0;
    int rc = NumArg(a, 0, n, err);
    if (!rc && a.Count() > 1) rc = NumArg(a, 1, d, err);
    if (rc) return rc;
    int places = d != d ? 0 : d > 15 ? 15 : d < -15 ? -15 : (int)d;
    // Scaled by a power of ten that is exact; a value a few units in the
    // last place below a half (2.345 is stored as 2.34499...) rounds up.
    double scale = pow(10.0, places < 0 ? -places : places);
    double v = places < 0 ? n / scale : n * scale;
    double mag = fabs(v);
    double whole = floor(mag);
    mag = mag - whole >= 0.5 - mag * 4 * DBL_EPSILON ? whole + 1 : whole;
    v = v < 0 ? -mag : mag;
    v = places < 0 ? v * scale : v / scale;
    if (places <= 0) SetWhole(r, v);
    else r.SetDouble(v);
    return 0;
}
int FnFloor(Qz_VariantList& a, Qz_Variant& r, Qz_WString& err)
{
    double n;
    int rc = NumArg(a, 0, n, err);
    if (!rc) SetWhole(r, floor(n));
    return rc;
}
int FnCeil(Qz_VariantList& a, Qz_Variant& r, Qz_WString& err)
{
    double n;
    int rc = NumArg(a, 0, n, err);
    if (!rc) SetWhole(r, ceil(n));
    return rc;
}
int FnAbs(Qz_VariantList& a, Qz_Variant& r, Qz_WString& err)
{
    double n;
    int rc = NumArg(a, 0, n, err);
    if (rc) return rc;
    if (A(a, 0).GetType() == QZ_VT_DOUBLE) r.SetDouble(fabs(n));
    else SetWhole(r, fabs(n));
    return 0;
}
// A date, or a text that reads as one, in a format of the class library's
// dates (yyyy, MM, dd, HH, mm, ss, ...).
int FnFormatDate(Qz_VariantList& a, Qz_Variant& r, Qz_WString& err)
{
    const Qz_Variant& v = A(a, 0);
    Qz_DateTime t;
    if (v.GetType() == QZ_VT_DATE) {
        t = v.ToDateTime();
    } else if (v.GetType() != QZ_VT_STRING || !t.FromString(v.GetStr())) {
        err = L"the first argument is not a date";
        return QZ_EXPR_ERR_TYPE;
    }
    r.SetStr(t.ToString(A(a, 1).ToString()));
    return 0;
}
int FnNow(Qz_VariantList&, Qz_Variant& r, Qz_WString&)
{
    r.SetDate(Qz_DateTime::GetTickCount());
    return 0;
}
int FnToday(Qz_VariantList&, Qz_Variant& r, Qz_WString&)
{
    Qz_DateTime now = Qz_DateTime::GetTickCount(), day;
    day.Set(now.GetYear(), now.GetMonth(), now.GetDay());
    r.SetDate(day);
    return 0;
}

const Builtin kBuiltins[] = {
    {L"parseInt", 1, 1, FnParseInt},   {L"parseFloat", 1, 1, FnParseFloat}, {L"isNaN", 1, 1, FnIsNaN},
    {L"toString", 1, 1, FnToString},   {L"toNumber", 1, 1, FnToNumber},     {L"length", 1, 1, FnLength},
    {L"left", 2, 2, FnLeft},           {L"right", 2, 2, FnRight},           {L"mid", 2, 3, FnMid},
    {L"trim", 1, 1, FnTrim},           {L"upper", 1, 1, FnUpper},           {L"lower", 1, 1, FnLower},
    {L"replace", 3, 3, FnReplace},     {L"round", 1, 2, FnRound},           {L"floor", 1, 1, FnFloor},
    {L"ceil", 1, 1, FnCeil},           {L"abs", 1, 1, FnAbs},               {L"today", 0, 0, FnToday},
    {L"now", 0, 0, FnNow},             {L"formatDate", 2, 2, FnFormatDate},
};

// Built-in functions whose work lies outside an expression: the user's
// screen and timers.
const wchar_t* const kUnavailable[] = {L"alert", L"confirm", L"trace", L"setTimer", L"killTimer"};

}  // namespace

int Evaluator::CallBuiltin(const Qz_WString& name, Qz_VariantList& args, Qz_Variant& r, int pos)
{
    if (name == L"count") {
        if (args.Count() != 0) {
            ArgCountError(L"count", 0, pos);
            return QZ_EXPR_ERR_CALL;
        }
        Qz_DatasetCtx* dctx = dynamic_cast<Qz_DatasetCtx*>(m_ctx);
        Qz_Dataset* ds = dctx ? dctx->GetDefaultDataset() : nullptr;
        if (!ds) {
            FailAt(QZ_EXPR_ERR_NAME, pos, L"No dataset to count");
            return QZ_EXPR_ERR_NAME;
        }
        r.SetInt(ds->GetRowCount());
        return 0;
    }
    int host = CallHostBuiltin(name, args, r, pos);
    if (host != QZ_EXPR_ERR_NAME || m_rc) return host;
    for (const wchar_t* u : kUnavailable) {
        if (name == u) {
            FailAt(QZ_EXPR_ERR_UNAVAILABLE, pos, L"'%s' cannot run in an expression", u);
            return QZ_EXPR_ERR_UNAVAILABLE;
        }
    }
    for (const Builtin& b : kBuiltins) {
        if (name != b.name) continue;
        if (args.Count() < b.minArgs || args.Count() > b.maxArgs) {
            Qz_WString t;
            if (b.minArgs == b.maxArgs) t.Format(L"'%s' takes %d argument%s", b.name, b.minArgs, b.minArgs == 1 ? L"" : L"s");
            else t.Format(L"'%s' takes %d to %d arguments", b.name, b.minArgs, b.maxArgs);
            FailAt(QZ_EXPR_ERR_CALL, pos, L"%s", t.GetString());
            return QZ_EXPR_ERR_CALL;
        }
        Qz_WString err;
        int rc = b.fn(args, r, err);
        if (rc) {
            Qz_WString t;
            t.Format(L"%s: %s", b.name, err.GetString());
            FailAt(rc, pos, L"%s", t.GetString());
        }
        return rc;
    }
    return QZ_EXPR_ERR_NAME;
}

}  // namespace qz_engine

// ---------------------------------------------------------------------------

Qz_Expr::Qz_Expr() : m_strExpr(), m_strError() {}
Qz_Expr::~Qz_Expr() {}

void Qz_Expr::SetExpr(const wchar_t* text) { m_strExpr.Set(text); }

int Qz_Expr::ExecExpr(Qz_ScriptContext* ctx, Qz_Variant& out)
{
    qz_engine::Evaluator ev(m_strExpr.GetString(), ctx);
    return ev.Run(out, m_strError);
}
