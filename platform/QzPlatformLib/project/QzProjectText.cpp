// Texts of the Start XML: cache levels, languages and code pages.
#include "QzProjectRead.h"

// Turns setting texts into numbers in one pattern: trim, give a fixed answer for null or empty
// text, take a number as it is, and look up anything else by name.
int QzCacheTextToLevel(const wchar_t* text)
{
    Qz_WString t(text ? text : L"");
    t.Trim();
    if (t.IsEmpty()) return QZ_CACHE_SESSION;
    if (t.IsNumber()) return t.ToInteger();
    static const struct {
        const wchar_t* name;
        int level;
    } kLevels[] = {{L"none", QZ_CACHE_NONE}, {L"static", QZ_CACHE_STATIC}, {L"session", QZ_CACHE_SESSION},
                   {L"dynamic", QZ_CACHE_DYNAMIC}};
    for (const auto& l : kLevels)
        if (t.CompareNoCase(l.name) == 0) return l.level;
    return QZ_CACHE_SESSION;
}

int QzReadLanguage(const wchar_t* text)
{
    Qz_WString t(text ? text : L"");
    t.Trim();
    if (t.IsEmpty()) return -1;
    // "1033" gives 1033 directly; only a non-numeric text goes through QzLangToLCID.
    return t.IsNumber() ? t.ToInteger() : (int)QzLangToLCID(t);
}

UINT QzCodePageOfText(const wchar_t* text)
{
    Qz_WString t(text ? text : L"");
    t.Trim();
    // Null was turned into empty text above, so it gives 0 too.
    if (t.IsEmpty()) return 0;
    if (t.IsNumber()) return (UINT)t.ToInteger();
    return qz_findcodepageW(t);
}
