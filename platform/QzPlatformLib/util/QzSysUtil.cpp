// System helpers: frame sizes, file versions, shell folders, paths, and
// variants between the platform and COM.
#include "qz/QzPlatformUtil.h"

#include <shlobj.h>

namespace {
// Works out how much larger a window is than its client area, wraps version, folder and path
// calls, and converts values to and from COM's VARIANT. The frame functions share Metric, which
// reads the caller's numbers or the system's. The version and folder lookups answer an empty
// string on failure, and the two converters answer 1 when the value was converted and 0 when not.
enum { M_CXFRAME, M_CYFRAME, M_CYCAPTION, M_CYMENU };
int Metric(const int* metrics, int which)
{
    // Must keep the order of the M_ enum, which indexes this array and the caller's metrics alike.
    static const int kSys[] = {SM_CXFRAME, SM_CYFRAME, SM_CYCAPTION, SM_CYMENU};
    return metrics ? metrics[which] : GetSystemMetrics(kSys[which]);
}
const int kStatusBarHeight = 19;
}  // namespace

void GetCurrentClientAreaAdjust(int caption, int menu, int status, int* dw, int* dh, const int* metrics)
{
    // The frame counts on both sides. Metrics {4, 4, 20, 18} with caption, menu and status bar
    // give dw = 8 and dh = 8 + 20 + 18 + 19 = 65.
    int w = 2 * Metric(metrics, M_CXFRAME);
    int h = 2 * Metric(metrics, M_CYFRAME);
    if (caption) h += Metric(metrics, M_CYCAPTION);
    if (menu) h += Metric(metrics, M_CYMENU);
    if (status) h += kStatusBarHeight;
    if (dw) *dw = w;
    if (dh) *dh = h;
}

void GetCurrentClientAreaAdjustEx(int caption, int status, int* dw, int* dh, const int* metrics)
{
    GetCurrentClientAreaAdjust(caption, 0, status, dw, dh, metrics);
}

void GetCurrentChildFrmClientAreaAdjustEx(int caption, int* dw, int* dh, const int* metrics)
{
    GetCurrentClientAreaAdjust(caption, 0, 0, dw, dh, metrics);
}

void GetCurrentDialogClientAreaAdjust(int caption, int* dw, int* dh, const int* metrics)
{
    // The caller's array has the same slots as for other windows; only the system fallback
    // differs, taking the dialog frame instead of the sizing frame.
    int w = 2 * (metrics ? metrics[M_CXFRAME] : GetSystemMetrics(SM_CXDLGFRAME));
    int h = 2 * (metrics ? metrics[M_CYFRAME] : GetSystemMetrics(SM_CYDLGFRAME));
    if (caption) h += Metric(metrics, M_CYCAPTION);
    if (dw) *dw = w;
    if (dh) *dh = h;
}

Qz_WString GetWinFileVersion(const wchar_t* path)
{
    Qz_WString out;
    DWORD handle = 0;
    // A null path counts as a file without version data and gives the empty string.
    DWORD size = path ? GetFileVersionInfoSizeW(path, &handle) : 0;
    if (!size) return out;
    void* data = malloc(size);
    if (!data) return out;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT len = 0;
    if (GetFileVersionInfoW(path, 0, size, data) && VerQueryValueW(data, L"\\", (void**)&info, &len) && info &&
        len >= sizeof(VS_FIXEDFILEINFO))
        out.Format(L"%u.%u.%u.%u", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                   HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
    free(data);
    return out;
}

int IsWin98() { return 0; }

int IsAfterVista()
{
    OSVERSIONINFOW v = {};
    // GetVersionExW needs the structure's size filled in before the call and fails without it.
    v.dwOSVersionInfoSize = sizeof(v);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(&v)) return 0;
#pragma GCC diagnostic pop
    // Vista itself is version 6.0, so it counts as well.
    return v.dwMajorVersion >= 6 ? 1 : 0;
}

Qz_WString Qz_GetSpacialFolderPath(int csidl)
{
    wchar_t path[MAX_PATH] = L"";
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return Qz_WString();
    // Trailing backslashes are dropped, but a text of three characters keeps its own, so a root
    // such as "C:\" stays a root.
    Qz_WString p(path);
    while (p.GetLength() > 3 && p.GetAt(p.GetLength() - 1) == L'\\') p = p.Left(p.GetLength() - 1);
    return p;
}

Qz_WString Qz_GetUserApp()
{
    Qz_WString p = Qz_GetSpacialFolderPath(CSIDL_LOCAL_APPDATA);
    // A root can still end in a backslash here and must not get a second one.
    if (!p.IsEmpty() && p.GetAt(p.GetLength() - 1) != L'\\') p += L'\\';
    return p;
}

Qz_WString Qz_AppendPath(const wchar_t* folder, const wchar_t* name)
{
    Qz_WString f(folder ? folder : L"");
    Qz_WString n(name ? name : L"");
    // Separators at the joint go from both sides and one backslash is put in: "C:\a\" and "/b"
    // give "C:\a\b".
    while (!f.IsEmpty() && (f.GetAt(f.GetLength() - 1) == L'\\' || f.GetAt(f.GetLength() - 1) == L'/'))
        f = f.Left(f.GetLength() - 1);
    int i = 0;
    while (i < n.GetLength() && (n.GetAt(i) == L'\\' || n.GetAt(i) == L'/')) ++i;
    // Without a folder no backslash is put in front, so the name stays relative.
    if (f.IsEmpty()) return n.Mid(i);
    return f + L"\\" + n.Mid(i);
}

BYTE QzGetlfCharSet(UINT cp) { return qz_getcharset(cp ? cp : QzGetLocaleCP()); }

// Strings and binaries are new allocations that the caller releases with VariantClear. out is
// initialised, not cleared, so a value it held before must have been released already.
int QzVariantToComVariant(const Qz_Variant& in, VARIANT* out)
{
    if (!out) return 0;
    VariantInit(out);
    switch (in.GetType()) {
    case QZ_VT_EMPTY:
        return 1;
    case QZ_VT_NULL:
        out->vt = VT_NULL;
        return 1;
    case QZ_VT_INT:
        out->vt = VT_I4;
        out->lVal = in.ToInteger();
        return 1;
    case QZ_VT_DOUBLE:
        out->vt = VT_R8;
        out->dblVal = in.ToDouble();
        return 1;
    case QZ_VT_CURRENCY:
        out->vt = VT_CY;
        // Copied as a whole number of units, without a detour through a double that could round
        // it.
        out->cyVal.int64 = in.GetCurrencyUnits();
        return 1;
    case QZ_VT_DATE:
        out->vt = VT_DATE;
        out->date = in.ToDateTime().GetVariantTime();
        return 1;
    case QZ_VT_STRING:
        out->vt = VT_BSTR;
        out->bstrVal = SysAllocStringLen(in.GetStr(), (UINT)in.GetStr().GetLength());
        // A null BSTR means the empty string in COM, so a failed allocation matters only when
        // there was text to copy.
        return out->bstrVal || in.GetStr().IsEmpty();
    case QZ_VT_BINARY: {
        Qz_Buffer b = in.ToBuffer();
        SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, (ULONG)b.GetLength());
        if (!sa) return 0;
        void* p = nullptr;
        // A null data pointer is an error only when there are bytes to copy.
        if (FAILED(SafeArrayAccessData(sa, &p)) || (!p && b.GetLength() > 0)) {
            SafeArrayDestroy(sa);
            return 0;
        }
        if (b.GetLength() > 0) memcpy(p, b.GetData(), (size_t)b.GetLength());
        SafeArrayUnaccessData(sa);
        out->vt = VT_ARRAY | VT_UI1;
        out->parray = sa;
        return 1;
    }
    default:
        return 0;
    }
}

// out is emptied first, so after a 0 it holds no value left from earlier.
int ComVariantToQzVariant(const VARIANT* in, Qz_Variant& out)
{
    out.SetEmpty();
    if (!in) return 0;
    VARIANT v;
    VariantInit(&v);
    if (in->vt & VT_BYREF) {  // the value referred to
        if (FAILED(VariantCopyInd(&v, const_cast<VARIANT*>(in)))) return 0;
        // A copy that is still a reference is refused, so the recursion goes one level deep at
        // most.
        int ok = (v.vt & VT_BYREF) ? 0 : ComVariantToQzVariant(&v, out);
        VariantClear(&v);
        return ok;
    }
    switch (in->vt) {
    case VT_EMPTY:
        return 1;
    case VT_NULL:
        out.SetNull();
        return 1;
    case VT_BSTR:
        out.SetStr(in->bstrVal ? in->bstrVal : L"", in->bstrVal ? (int)SysStringLen(in->bstrVal) : 0);
        return 1;
    case VT_R4:
    case VT_R8:
    case VT_DECIMAL:
        if (FAILED(VariantChangeType(&v, const_cast<VARIANT*>(in), 0, VT_R8))) return 0;
        out.SetDouble(v.dblVal);
        return 1;
    case VT_CY:
        out.SetCurrencyUnits(in->cyVal.int64);
        return 1;
    case VT_DATE: {
        Qz_DateTime d;
        if (!d.SetVariantTime(in->date)) return 0;
        out.SetDate(d);
        return 1;
    }
    case VT_BOOL:
        // True becomes -1, as in VARIANT_TRUE, whatever nonzero value came in.
        out.SetInt(in->boolVal ? -1 : 0);
        return 1;
    case VT_ARRAY | VT_UI1: {
        SAFEARRAY* sa = in->parray;
        LONG lo = 0, hi = -1;
        if (!sa || FAILED(SafeArrayGetLBound(sa, 1, &lo)) || FAILED(SafeArrayGetUBound(sa, 1, &hi))) return 0;
        void* p = nullptr;
        if (SafeArrayGetDim(sa) != 1 || FAILED(SafeArrayAccessData(sa, &p))) return 0;
        // Both bounds are inclusive, so 0 to 9 makes ten bytes. The buffer is built before
        // SafeArrayUnaccessData because p is valid only while the array is locked.
        out.SetBinary(Qz_Buffer(p, p ? (int)(hi - lo + 1) : 0));
        SafeArrayUnaccessData(sa);
        return 1;
    }
    default:
        // Whole numbers; one that does not fit 32 bits keeps its value as a double.
        if (SUCCEEDED(VariantChangeType(&v, const_cast<VARIANT*>(in), 0, VT_I4))) {
            out.SetInt(v.lVal);
            return 1;
        }
        // These types can hold values beyond VT_I4; others that failed the conversion are refused.
        // A VT_UI4 of 3000000000 overflows VT_I4 and comes back as the double 3000000000.0.
        if (in->vt != VT_I8 && in->vt != VT_UI8 && in->vt != VT_UI4 && in->vt != VT_UINT) return 0;
        if (FAILED(VariantChangeType(&v, const_cast<VARIANT*>(in), 0, VT_R8))) return 0;
        out.SetDouble(v.dblVal);
        return 1;
    }
}
