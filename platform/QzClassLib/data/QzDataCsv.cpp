// The dataset's CSV text: "," between fields, CR LF after every line, and a
// field quoted when it holds the separator, a quote or a line break (or
// always, when asked), with its quotes doubled.
#include "QzDataInternal.h"

namespace {

bool NeedsQuotes(const Qz_WString& field)
{
    const wchar_t* s = field.GetString();
    for (int i = 0, n = field.GetLength(); i < n; ++i)
        if (s[i] == L',' || s[i] == L'"' || s[i] == L'\r' || s[i] == L'\n') return true;
    return false;
}

void AppendField(Qz_WString& line, const Qz_WString& field, bool quoteAll)
{
    if (!quoteAll && !NeedsQuotes(field)) {
        line += field;
        return;
    }
    Qz_WString doubled(field);
    doubled.Replace(L"\"", L"\"\"");
    line += L'"';
    line += doubled;
    line += L'"';
}

// A line of one empty field would read back as no field at all, so that
// field is written as "". Adds the characters meant for text to expected,
// so that a text that could not grow is told from a whole one.
void EndLine(Qz_WString& text, Qz_WString& line, int fields, long long& expected)
{
    if (fields == 1 && line.IsEmpty()) line = L"\"\"";
    text += line;
    text += L"\r\n";
    expected += line.GetLength() + 2;
    line.Empty();
}

// Whether every character of the text has a place in code page cp: a
// character the code page lacks would be written as a default character (or
// a look-alike), and the field would read back as another text. Code pages
// of every character need no check; those that cannot tell pass as well.
bool FitsCodePage(const Qz_WString& text, UINT cp)
{
    cp = qz_resolvecodepage(cp);
    if (cp == 1200 || cp == 1201 || cp == CP_UTF8 || cp == 54936) return true;
    if (!IsValidCodePage(cp)) cp = QzGetLocaleCP();
    if (cp == CP_UTF8 || cp == CP_UTF7 || cp == 42 || cp == 54936 || (cp >= 50220 && cp <= 50229) ||
        (cp >= 57002 && cp <= 57011))
        return true;
    const int n = WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, text.GetString(), text.GetLength(), nullptr, 0,
                                      nullptr, nullptr);
    if (n <= 0) return false;
    char* bytes = static_cast<char*>(CoTaskMemAlloc((size_t)n));
    if (!bytes) return false;
    BOOL used = FALSE;
    const int got =
        WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, text.GetString(), text.GetLength(), bytes, n, nullptr, &used);
    CoTaskMemFree(bytes);
    return got > 0 && !used;
}

}  // namespace

int Qz_Dataset::SaveCSV(Qz_Buffer& out, int header, int quoteAll, UINT cp) const
{
    out.Empty();
    if (cp == (UINT)-1) cp = 0;
    if (!cp) cp = m_cp;
    const int cols = GetNormalColCount();
    Qz_WString text, line;
    long long expected = 0;
    if (header && cols > 0) {
        for (int c = 0; c < cols; ++c) {
            if (c) line += L',';
            AppendField(line, GetColID(c), quoteAll != 0);
        }
        EndLine(text, line, cols, expected);
    }
    Qz_Variant cell;
    for (int r = 0, n = GetRowCount(); r < n && cols > 0; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (c) line += L',';
            GetColumn(r, c, cell);
            AppendField(line, cell.ToString(), quoteAll != 0);
        }
        EndLine(text, line, cols, expected);
    }
    if (text.GetLength() != expected) return -1;  // too large to hold
    if (text.IsEmpty()) return 0;
    if (!FitsCodePage(text, cp)) return -1;  // a character would be written as another
    Qz_AString bytes;
    if (text.ToAString(bytes, cp) <= 0) return -1;
    out.Set(bytes.GetString(), bytes.GetLength());
    return out.GetLength() == bytes.GetLength() ? out.GetLength() : -1;
}
