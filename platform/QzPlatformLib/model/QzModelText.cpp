// Reading and comparing property texts.
#include "QzModelText.h"

#include <cwchar>

// On false, out is left untouched. Text is trimmed first, so " 42 " reads as 42, while text that
// is not a number is refused.
bool QzReadIntValue(const Qz_Variant& v, int& out)
{
    switch (v.GetType()) {
    case QZ_VT_INT:
    case QZ_VT_DOUBLE:
    case QZ_VT_CURRENCY:
        out = v.ToInteger();
        return true;
    case QZ_VT_STRING: {
        Qz_WString t = v.GetStr();
        t.Trim();
        if (!t.IsNumber()) return false;
        out = t.ToInteger();
        return true;
    }
    default:
        return false;
    }
}

bool QzReadBoolValue(const Qz_Variant& v, int& out)
{
    // Any nonzero number counts as true, so the integer 2 gives 1, but the text "2" matches no
    // accepted word and fails.
    if (v.GetType() == QZ_VT_INT || v.GetType() == QZ_VT_DOUBLE) {
        out = v.ToDouble() != 0;
        return true;
    }
    Qz_WString t = v.ToString();
    t.Trim();
    if (t.CompareNoCase(L"TRUE") == 0 || t == L"1") out = 1;
    else if (t.CompareNoCase(L"FALSE") == 0 || t == L"0") out = 0;
    else return false;
    return true;
}

// Each choice may carry a label after a colon, and only the part before it is compared: with
// "0:None,1:Single", "1" matches and "Single" does not.
bool QzIsChoice(const wchar_t* text, const wchar_t* choices)
{
    Qz_WStrList list;
    list.Parse(choices, L",", 0, 0, 0, 0, 1);
    for (int i = 0; i < list.Count(); ++i) {
        Qz_WString c = list.GetItemNN(i);
        int colon = c.Find(L':');
        if (colon >= 0) c = c.Left(colon);
        if (c.Trim().CompareNoCase(text) == 0) return true;
    }
    return false;
}

bool QzIsDefaultColorText(const Qz_WString& text)
{
    Qz_WString t = text;
    t.Trim();
    return t.IsEmpty() || t.Left(2) == L"-1" || t.CompareNoCase(L"default") == 0;
}

bool QzIsColorExpression(const Qz_WString& text)
{
    // Six characters means at least one after the prefix, so "expr:" alone is no expression.
    // Leading blanks are not trimmed.
    return text.GetLength() >= 6 && qz_strnicmpW(text, L"expr:", 5) == 0;
}

bool QzIsDefaultValue(int type, const Qz_WString& text, const wchar_t* defText)
{
    if (!defText) defText = L"";
    // Must stay ahead of the text comparison: an expression never counts as the default, even when
    // it equals the default's text.
    if (type == QZ_VT_COLOR && QzIsColorExpression(text)) return false;
    // The default's own text is the default in every kind; most values a
    // form writes are, and need no reading.
    const size_t n = wcslen(defText);
    if ((size_t)text.GetLength() == n && std::wmemcmp(text.GetString(), defText, n) == 0) return true;
    Qz_WString def(defText);
    switch (type) {
    case QZ_VT_COLOR:
        // Compares the resulting colours, so two spellings of one colour are equal.
        return GetColorValue(text) == GetColorValue(def);
    case QZ_VT_FONT: {
        Qz_FontInfo a, b;
        a.SetStr(text);
        b.SetStr(def);
        // Both texts pass through Qz_FontInfo, so what is compared is its own rendering of each.
        return a.GetStr() == b.GetStr();
    }
    case QZ_VT_BOOL:
    case QZ_VT_CHOICE:
        return text.CompareNoCase(def) == 0;
    case QZ_VT_NUMBER:
    case QZ_VT_DECIMAL:
        // Compared as numbers, "1.0" equals "1"; if either side is not a number, the texts must
        // match exactly.
        if (text.IsNumber() && def.IsNumber()) return text.ToDouble() == def.ToDouble();
        return text == def;
    default:
        return text == def;
    }
}
