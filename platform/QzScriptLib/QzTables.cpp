// Sorting and searching the property, method and event tables.
#include "qz/QzScriptLib.h"

#include <algorithm>

namespace {
// Folds ASCII by hand and leaves only characters from 0x80 up to CharUpperBuffW, so plain names
// cost no system call.
wchar_t Upper(wchar_t c)
{
    if (c >= L'a' && c <= L'z') return (wchar_t)(c - L'a' + L'A');
    if (c < 0x80) return c;
    wchar_t s[2] = {c, 0};
    CharUpperBuffW(s, 1);
    return s[0];
}

template <class Row>
void SortRows(Row* rows, int n)
{
    if (!rows || n < 2) return;
    // Stable, so rows of one name keep their table order; FindRow then answers the one that was
    // listed first.
    std::stable_sort(rows, rows + n, [](const Row& a, const Row& b) {
        return QzCompareTableNames(a.name, b.name) < 0;
    });
}

// Halving search, valid only on rows already sorted with QzCompareTableNames; answers the index,
// or -1 for a null table, a null name, no rows or no match.
template <class Row>
int FindRow(const Row* rows, int n, const wchar_t* name)
{
    if (!rows || !name) return -1;
    int lo = 0, hi = n - 1, found = -1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = QzCompareTableNames(rows[mid].name, name);
        if (c == 0) {
            found = mid;
            hi = mid - 1;  // the first row of the name
        } else if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}
}  // namespace

// Compares upper-cased characters by code: '_' (0x5F) sorts after 'Z' (0x5A), and a name before
// its own extension. A null counts as empty.
int QzCompareTableNames(const wchar_t* a, const wchar_t* b)
{
    if (!a) a = L"";
    if (!b) b = L"";
    for (;; ++a, ++b) {
        wchar_t x = Upper(*a), y = Upper(*b);
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

void SortObjPropMap(_EXPR_OBJPROP_INFO* rows, int n) { SortRows(rows, n); }
void SortObjMethodMap(_EXPR_OBJMETHOD_INFO* rows, int n) { SortRows(rows, n); }
void SortObjEventMap(_EXPR_OBJEVENT_INFO* rows, int n) { SortRows(rows, n); }

int FindObjPropFuncIdx(const _EXPR_OBJPROP_INFO* rows, int n, const wchar_t* name) { return FindRow(rows, n, name); }
int FindObjMethodFuncIdx(const _EXPR_OBJMETHOD_INFO* rows, int n, const wchar_t* name) { return FindRow(rows, n, name); }
int FindObjEventFuncIdx(const _EXPR_OBJEVENT_INFO* rows, int n, const wchar_t* name) { return FindRow(rows, n, name); }
