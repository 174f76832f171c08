// Lookup of code texts, and the pivot and group datasets computed from a
// copy of their source dataset.
#include "QzDataInternal.h"

#include <climits>
#include <new>
#include <objbase.h>

namespace {

template <class T, class... A>
T* NewObj(A&&... args)
{
    void* p = CoTaskMemAlloc(sizeof(T));
    return p ? new (p) T(static_cast<A&&>(args)...) : nullptr;
}

template <class T>
void FreeObj(T* p)
{
    if (!p) return;
    p->~T();
    CoTaskMemFree(p);
}

}  // namespace

// --- lookup ------------------------------------------------------------------------

const Qz_Variant* Qz_Dataset::LookupDataText(const wchar_t* codeCol, const Qz_Variant& value,
                                             const wchar_t* textCol) const
{
    int code = GetColIndex(codeCol), text = GetColIndex(textCol);
    if (code < 0 || text < 0) return nullptr;
    const Qz_WString wanted = value.ToString();
    const Qz_Variant& none = Qz_Variant::EmptyVariant();
    for (int r = 0, n = GetRowCount(); r < n; ++r) {
        const Qz_Variant* c = PeekCell(r, code);
        if ((c ? c : &none)->ToString().Compare(wanted) != 0) continue;
        const Qz_Variant* t = PeekCell(r, text);
        return t ? t : &none;
    }
    return nullptr;
}

// --- derived datasets --------------------------------------------------------------

// The definition, a copy of the source, and the results that the dataset's
// own columns cannot hold: the values split by pivot column and the levels.
struct Qz_Dataset::Derived {
    int kind = 0;
    Qz_Dataset source;
    Qz_WString groupKey, pivotKey;
    int valueCount = 0;      // m: the value columns after the group keys
    Qz_Dataset pivotCols;    // a column per pivot key, a row per pivot column
    Qz_Dataset pivotCells;   // a row per computed row: block p of m cells is pivot column p
    Qz_IntList levels;       // per computed row
};

void Qz_Dataset::FreeDerived()
{
    FreeObj(m_derived);
    m_derived = nullptr;
}

void Qz_Dataset::ClearDerivedResults()
{
    if (!m_derived) return;
    m_derived->pivotCols.ClearAll();
    m_derived->pivotCells.ClearAll();
    m_derived->levels.Clear();
    m_derived->valueCount = 0;
}

void Qz_Dataset::CopyDerived(const Qz_Dataset& other, int withResults)
{
    FreeDerived();
    if (!other.m_derived) return;
    m_derived = NewObj<Derived>(*other.m_derived);
    if (!withResults) ClearDerivedResults();
}

int Qz_Dataset::GetDerivedKind() const { return m_derived ? m_derived->kind : 0; }

int Qz_Dataset::SetDerived(const Qz_Dataset* source, int kind, const wchar_t* groupKey, const wchar_t* pivotKey)
{
    if (!source || (kind != 33 && kind != 35)) {
        FreeDerived();
        return 0;
    }
    Derived* d = NewObj<Derived>();
    if (!d) return 0;
    d->kind = kind;
    d->source.Assign(*source, 1);  // source may be this dataset
    d->groupKey.Set(groupKey);
    d->pivotKey.Set(pivotKey);
    FreeDerived();
    m_derived = d;
    return 1;
}

int Qz_Dataset::GetPivotRowLevel(int row) const
{
    if (row < 0 || row >= GetRowCount()) return -1;
    return m_derived ? m_derived->levels.GetItem(row) : 0;
}

int Qz_Dataset::GetPivotTableColCount() const { return m_derived ? m_derived->pivotCols.GetRowCount() : 0; }

int Qz_Dataset::GetDerivedColumn(int row, int col, const wchar_t* id, Qz_Variant& out, int pivotCol) const
{
    out.SetEmpty();
    const Derived& d = *m_derived;
    if (pivotCol >= d.pivotCols.GetRowCount()) return -1;
    if (row == -1) {
        int key = id ? d.pivotCols.GetColIndex(id) : -1;
        return key < 0 ? -1 : d.pivotCols.GetColumn(pivotCol, key, out);
    }
    int keys = GetNormalColCount() - d.valueCount;
    if (col >= keys && col < GetNormalColCount())
        return d.pivotCells.GetColumn(row, pivotCol * d.valueCount + (col - keys), out);
    return GetColumn(row, col, out);
}

namespace {

// One key of a key list text.
struct Key {
    int col;     // in the source
    int subSum;  // 1 or 0
};

// Reads a key list text into keys (at most max), leaving out ids that name
// no normal column of the source or a column already taken (taken[col]).
int ParseKeys(const wchar_t* text, const Qz_Dataset& source, Key* keys, int max, unsigned char* taken)
{
    int n = 0;
    const wchar_t* s = text ? text : L"";
    while (*s) {
        if (*s == L',' || *s == L':') {
            ++s;
            continue;
        }
        const wchar_t* start = s;
        while (*s && *s != L',' && *s != L':') ++s;
        Qz_WString id(start, (int)(s - start));
        int subSum = *s == L',';
        int col = source.GetColIndex(id);
        if (col < 0 || col >= source.GetNormalColCount() || taken[col] || n >= max) continue;
        taken[col] = 1;
        keys[n].col = col;
        keys[n].subSum = subSum;
        ++n;
    }
    // The last key's flag is never written: it is on.
    if (n > 0) keys[n - 1].subSum = 1;
    return n;
}

// How a value column adds up.
enum { kFirst, kInt, kDecimal, kCurrency };

int SumKind(int colType)
{
    switch (colType) {
    case QZ_COL_INT: return kInt;
    case QZ_COL_DECIMAL: return kDecimal;
    case QZ_COL_CURRENCY: return kCurrency;
    default: return kFirst;
    }
}

// The running value of one cell of a computed row.
struct Acc {
    int has = 0;
    int allInt = 1;
    INT64 units = 0;  // integer sum, or currency units
    double sum = 0;
    Qz_Variant first;
};

void Add(Acc& a, int kind, const Qz_Variant& v)
{
    if (v.IsEmpty() || v.IsNull()) return;
    if (kind == kFirst) {
        if (!a.has) a.first = v;
        a.has = 1;
        return;
    }
    a.has = 1;
    if (kind == kCurrency) {
        INT64 u = v.GetType() == QZ_VT_CURRENCY ? v.GetCurrencyUnits() : (INT64)(v.ToDouble() * 10000.0 + (v.ToDouble() < 0 ? -0.5 : 0.5));
        a.units += u;
        return;
    }
    if (v.GetType() == QZ_VT_INT) a.units += v.ToInteger();
    else a.allInt = 0;
    a.sum += v.ToDouble();
}

void Result(const Acc& a, int kind, Qz_Variant& out)
{
    out.SetEmpty();
    if (!a.has) return;
    switch (kind) {
    case kFirst: out = a.first; break;
    case kCurrency: out.SetCurrencyUnits(a.units); break;
    case kInt:
        if (a.allInt && a.units >= INT_MIN && a.units <= INT_MAX) out.SetInt((int)a.units);
        else out.SetDouble(a.allInt ? (double)a.units : a.sum);
        break;
    default: out.SetDouble(a.sum); break;
    }
}

// A node of a key tree: one value of one key under the values of the keys
// before it; its children in the order their values first appear.
struct Node {
    Qz_WString text;  // the value's text, compared with case
    int firstRow = -1;  // the source row the value was first met in
    Qz_PtrList children;  // Node*
    int lastHit = -1;
    // Past a few children their texts are found through a hash index;
    // texts it cannot tell apart (equal without case) are searched one by
    // one. indexed: 0 not made, 1 in use, -1 given up (out of memory).
    Qz_NameIndex index;
    int indexed = 0;
    int unindexed = 0;
    int ordinal = -1;  // leaves of the pivot tree: the pivot column
    int slot = -1;     // leaves of the pivot tree: the index in the leaf list
    Acc* acc = nullptr;  // group tree: (pivot columns + 1) * m cells, block 0 the total
};

void FreeTree(Node* n, int accCount)
{
    if (!n) return;
    for (int i = 0; i < n->children.Count(); ++i) FreeTree(static_cast<Node*>(n->children.GetItem(i)), accCount);
    if (n->acc) {
        for (int i = 0; i < accCount; ++i) n->acc[i].~Acc();
        CoTaskMemFree(n->acc);
    }
    FreeObj(n);
}

const int kIndexFrom = 16;

void IndexChild(Node* n, int i)
{
    const Qz_WString& text = static_cast<Node*>(n->children.GetItem(i))->text;
    if (n->index.Find(text) >= 0) ++n->unindexed;
    else if (!n->index.Add(text, i)) n->indexed = -1;
}

// The position of the child with the text (compared with case), or -1.
int FindChild(Node* n, const Qz_WString& text)
{
    const int count = n->children.Count();
    if (n->indexed == 0 && count >= kIndexFrom) {
        n->indexed = 1;
        for (int i = 0; i < count && n->indexed == 1; ++i) IndexChild(n, i);
    }
    if (n->indexed == 1) {
        int i = n->index.Find(text);
        if (i >= 0 && static_cast<Node*>(n->children.GetItem(i))->text.Compare(text) == 0) return i;
        if (!n->unindexed) return -1;
    }
    for (int i = 0; i < count; ++i)
        if (static_cast<Node*>(n->children.GetItem(i))->text.Compare(text) == 0) return i;
    return -1;
}

// The child of n for the value text, made when missing (null when out of
// memory); accCount cells are made with it.
Node* Child(Node* n, const Qz_WString& text, int row, int accCount)
{
    Node* last = static_cast<Node*>(n->children.GetItem(n->lastHit));
    if (last && last->text.Compare(text) == 0) return last;
    int found = FindChild(n, text);
    if (found >= 0) {
        n->lastHit = found;
        return static_cast<Node*>(n->children.GetItem(found));
    }
    Node* k = NewObj<Node>();
    if (!k) return nullptr;
    k->text = text;
    k->firstRow = row;
    if (accCount > 0) {
        k->acc = static_cast<Acc*>(CoTaskMemAlloc(sizeof(Acc) * (size_t)accCount));
        if (!k->acc) {
            FreeObj(k);
            return nullptr;
        }
        for (int i = 0; i < accCount; ++i) new (k->acc + i) Acc();
    }
    n->lastHit = n->children.Add(k);
    if (n->lastHit < 0) {
        FreeTree(k, accCount);
        return nullptr;
    }
    if (n->indexed == 1) IndexChild(n, n->lastHit);
    return k;
}

Qz_WString CellText(const Qz_Dataset& ds, int row, int col)
{
    const Qz_Variant* v = ds.PeekCell(row, col);
    return v ? v->ToString() : Qz_WString();
}

// Numbers the leaves of the pivot tree depth first and writes their key
// values into the pivot column table.
void NumberLeaves(Node* n, int depth, int keys, const Key* pivot, const Qz_Dataset& source, Qz_Dataset& table)
{
    if (depth == keys) {
        n->ordinal = table.AppendRow();
        for (int q = 0; q < keys && n->firstRow >= 0; ++q) {
            const Qz_Variant* v = source.PeekCell(n->firstRow, pivot[q].col);
            if (v) table.SetColumn(n->ordinal, q, *v);
        }
        return;
    }
    for (int i = 0; i < n->children.Count(); ++i)
        NumberLeaves(static_cast<Node*>(n->children.GetItem(i)), depth + 1, keys, pivot, source, table);
}

// What the computation writes rows with.
struct Output {
    Qz_Dataset* ds;
    Qz_Dataset* cells;
    Qz_IntList* levels;
    const Qz_Dataset* source;
    const Key* group;
    int k;            // group keys
    const int* valueCols;
    const int* kinds;
    int m;            // value columns
    int pivots;       // pivot columns
};

void WriteRow(const Output& o, const Node* n, const Qz_PtrList& path, int level)
{
    int r = o.ds->AppendRow();
    int c = o.cells->AppendRow();
    if (r < 0 || c < 0) return;
    o.levels->Add(level);
    for (int i = 0; i < o.k - level; ++i) {
        const Node* at = static_cast<const Node*>(path.GetItem(i));
        const Qz_Variant* v = at ? o.source->PeekCell(at->firstRow, o.group[i].col) : nullptr;
        if (v) o.ds->SetColumn(r, i, *v);
    }
    Qz_Variant v;
    for (int j = 0; j < o.m; ++j) {
        Result(n->acc[j], o.kinds[j], v);
        o.ds->SetColumn(r, o.k + j, v);
        for (int p = 0; p < o.pivots; ++p) {
            Result(n->acc[(p + 1) * o.m + j], o.kinds[j], v);
            o.cells->SetColumn(c, p * o.m + j, v);
        }
    }
}

// Depth first: the rows of a node's values, then its subtotal row.
void WriteTree(const Output& o, const Node* n, int depth, Qz_PtrList& path)
{
    if (depth == o.k) {
        WriteRow(o, n, path, 0);
        return;
    }
    for (int i = 0; i < n->children.Count(); ++i) {
        const Node* child = static_cast<const Node*>(n->children.GetItem(i));
        path.SetAt(depth, const_cast<Node*>(child));
        WriteTree(o, child, depth + 1, path);
    }
    // A node at depth d > 0 is a value of key d - 1; the root closes with
    // the grand total when the last key has Sub-Sum on.
    bool subtotal = depth > 0 ? o.group[depth - 1].subSum != 0 : o.group[o.k - 1].subSum != 0;
    if (subtotal && n->children.Count() > 0) WriteRow(o, n, path, o.k - depth);
}

}  // namespace

int Qz_Dataset::RecalcPivot() { return Recalc(m_derived && m_derived->kind == 33); }

int Qz_Dataset::RecalcGroupLoc() { return Recalc(0); }

int Qz_Dataset::Recalc(int withPivot)
{
    if (!m_derived) return -1;
    Derived& d = *m_derived;
    const Qz_Dataset& src = d.source;
    const int cols = src.GetNormalColCount();
    unsigned char* taken = static_cast<unsigned char*>(CoTaskMemAlloc((size_t)cols + 1));
    Key* keys = static_cast<Key*>(CoTaskMemAlloc(sizeof(Key) * ((size_t)cols * 2 + 1)));
    int* values = static_cast<int*>(CoTaskMemAlloc(sizeof(int) * ((size_t)cols * 2 + 1)));
    if (!taken || !keys || !values) {
        CoTaskMemFree(taken);
        CoTaskMemFree(keys);
        CoTaskMemFree(values);
        return -1;
    }
    ZeroMemory(taken, (size_t)cols + 1);
    Key* group = keys;
    Key* pivot = keys + cols;
    const int k = ParseKeys(d.groupKey, src, group, cols, taken);
    const int pk = withPivot ? ParseKeys(d.pivotKey, src, pivot, cols, taken) : 0;
    int* valueCols = values;
    int* kinds = values + cols;
    int m = 0;
    for (int c = 0; c < cols; ++c)
        if (!taken[c]) {
            valueCols[m] = c;
            kinds[m] = SumKind(src.GetColInfo(c)->GetType());
            ++m;
        }

    // Columns of the result: the group keys, then the value columns.
    ClearAll();
    for (int i = 0; i < k; ++i) AddColumn(*src.GetColInfo(group[i].col));
    for (int j = 0; j < m; ++j) AddColumn(*src.GetColInfo(valueCols[j]));
    d.valueCount = m;
    for (int q = 0; q < pk; ++q) d.pivotCols.AddColumn(*src.GetColInfo(pivot[q].col));

    // The pivot columns: the leaves of the pivot-key tree.
    const int rows = src.GetRowCount();
    Node pivotRoot;
    Qz_IntList rowLeaf;  // per source row: its leaf's pointer index in leaves
    Qz_PtrList leaves;
    bool ok = true;
    for (int r = 0; r < rows && ok; ++r) {
        Node* at = &pivotRoot;
        for (int q = 0; q < pk && at; ++q) at = Child(at, CellText(src, r, pivot[q].col), r, 0);
        if (!at) {
            ok = false;
            break;
        }
        if (at->slot < 0) at->slot = leaves.Add(at);
        if (at->slot < 0 || rowLeaf.Add(at->slot) < 0) ok = false;
    }
    if (ok) NumberLeaves(&pivotRoot, 0, pk, pivot, src, d.pivotCols);
    if (pk == 0 && d.pivotCols.GetRowCount() == 0) d.pivotCols.AppendRow();
    const int pivots = d.pivotCols.GetRowCount();
    for (int c = 0; c < pivots * m; ++c) {
        wchar_t id[16];
        wsprintfW(id, L"c%d", c);
        d.pivotCells.AddColumn(id, QZ_COL_STRING, 0);
    }

    // The group tree, summing every source row into each node of its path.
    const int accCount = (pivots + 1) * m;
    Node* root = NewObj<Node>();
    if (root && accCount > 0) {
        root->acc = static_cast<Acc*>(CoTaskMemAlloc(sizeof(Acc) * (size_t)accCount));
        if (root->acc) for (int i = 0; i < accCount; ++i) new (root->acc + i) Acc();
        else ok = false;
    }
    if (!root) ok = false;
    Qz_PtrList path;
    for (int i = 0; i < k; ++i) path.Add(nullptr);
    for (int r = 0; r < rows && ok; ++r) {
        const Node* leaf = static_cast<const Node*>(leaves.GetItem(rowLeaf.GetItem(r)));
        int p = leaf && leaf->ordinal >= 0 ? leaf->ordinal : 0;
        Node* at = root;
        for (int depth = 0; depth <= k && at; ++depth) {
            for (int j = 0; j < m; ++j) {
                const Qz_Variant* v = src.PeekCell(r, valueCols[j]);
                if (!v) continue;
                Add(at->acc[j], kinds[j], *v);
                Add(at->acc[(p + 1) * m + j], kinds[j], *v);
            }
            if (depth < k) at = Child(at, CellText(src, r, group[depth].col), r, accCount);
        }
        if (!at) ok = false;
    }
    if (ok && rows > 0) {
        Output o = {this, &d.pivotCells, &d.levels, &src, group, k, valueCols, kinds, m, pivots};
        WriteTree(o, root, 0, path);
    }
    if (!ok) {
        DeleteAllRows();
        d.levels.Clear();
        d.pivotCells.DeleteAllRows();
    }

    FreeTree(root, accCount);
    for (int i = 0; i < pivotRoot.children.Count(); ++i) FreeTree(static_cast<Node*>(pivotRoot.children.GetItem(i)), 0);
    pivotRoot.children.Clear();
    CoTaskMemFree(taken);
    CoTaskMemFree(keys);
    CoTaskMemFree(values);
    return ok ? GetRowCount() : -1;
}
