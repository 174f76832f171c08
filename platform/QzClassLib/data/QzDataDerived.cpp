// Lookup of code texts, and the pivot and group datasets computed from a
// copy of their source dataset.
#include "QzDataInternal.h"

#include <algorithm>
#include <climits>
#include <new>
#include <objbase.h>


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
    QzDataFreeObj(m_derived);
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
    m_derived = QzDataNewObj<Derived>(*other.m_derived);
    if (!withResults) ClearDerivedResults();
}

int Qz_Dataset::GetDerivedKind() const { return m_derived ? m_derived->kind : 0; }

int Qz_Dataset::SetDerived(const Qz_Dataset* source, int kind, const wchar_t* groupKey, const wchar_t* pivotKey)
{
    if (!source || (kind != 33 && kind != 35)) {
        FreeDerived();
        return 0;
    }
    Derived* d = QzDataNewObj<Derived>();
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
    // The last key's flag is never written; it reads as on (the grand total
    // is written whatever it says).
    if (n > 0) keys[n - 1].subSum = 1;
    return n;
}

// How a value column adds up by default: numbers are summed, other values
// counted (the non-empty ones).
enum { kCount, kInt, kDecimal, kCurrency };

int SumKind(int colType)
{
    switch (colType) {
    case QZ_COL_INT: return kInt;
    case QZ_COL_DECIMAL: return kDecimal;
    case QZ_COL_CURRENCY: return kCurrency;
    default: return kCount;
    }
}

// Summary codes of a group dataset's columns.
enum {
    kDefault = 0,
    kRows = 0x10,     // Count: the source rows
    kSum = 0x20,
    kMax = 0x30,
    kMin = 0x40,
    kAvg = 0x50,
    kText = 0x60,     // the column's summary text
    kNonEmpty = 0x80  // CountNN: the non-empty values
};

bool IsNumber(const Qz_Variant& v)
{
    switch (v.GetType()) {
    case QZ_VT_INT:
    case QZ_VT_DOUBLE:
    case QZ_VT_CURRENCY:
    case QZ_VT_DATE: return true;
    default: return false;
    }
}

// Ascending order of values: empty values first, then numbers as numbers,
// then everything else as texts compared with case (a strict order even
// when a column mixes numbers and texts).
int ValueRank(const Qz_Variant* v, const Qz_WString& text)
{
    if (v && IsNumber(*v)) {
        const double d = v->ToDouble();
        return d == d ? 1 : 2;  // not a number: as its text
    }
    return text.IsEmpty() ? 0 : 2;
}

int CompareValues(const Qz_Variant* a, const Qz_Variant* b)
{
    const Qz_WString ta = a ? a->ToString() : Qz_WString(), tb = b ? b->ToString() : Qz_WString();
    const int ra = ValueRank(a, ta), rb = ValueRank(b, tb);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 1) {
        double x = a->ToDouble(), y = b->ToDouble();
        if (x != y) return x < y ? -1 : 1;
    }
    return ta.Compare(tb);
}

// The running value of one cell of a computed row.
struct Acc {
    int rows = 0;   // source rows
    int count = 0;  // non-empty values
    int allInt = 1;
    INT64 units = 0;  // integer sum, or currency units
    double sum = 0;
    int lo = -1, hi = -1;  // source rows of the least and the greatest value
};

void Add(Acc& a, int kind, const Qz_Dataset& src, int row, int col, int range)
{
    ++a.rows;
    const Qz_Variant* v = src.PeekCell(row, col);
    if (!v || v->IsEmpty() || v->IsNull()) return;
    ++a.count;
    if (range) {
        if (a.lo < 0 || CompareValues(v, src.PeekCell(a.lo, col)) < 0) a.lo = row;
        if (a.hi < 0 || CompareValues(v, src.PeekCell(a.hi, col)) > 0) a.hi = row;
    }
    if (kind == kCurrency) {
        double d = v->ToDouble();
        a.units += v->GetType() == QZ_VT_CURRENCY ? v->GetCurrencyUnits() : (INT64)(d * 10000.0 + (d < 0 ? -0.5 : 0.5));
        return;
    }
    if (v->GetType() == QZ_VT_INT) a.units += v->ToInteger();
    else a.allInt = 0;
    a.sum += v->ToDouble();
}

void SumOf(const Acc& a, int kind, Qz_Variant& out)
{
    switch (kind) {
    case kCurrency: out.SetCurrencyUnits(a.units); break;
    case kInt:
        if (a.allInt && a.units >= INT_MIN && a.units <= INT_MAX) out.SetInt((int)a.units);
        else out.SetDouble(a.allInt ? (double)a.units : a.sum);
        break;
    default: out.SetDouble(a.sum); break;
    }
}

// A cell without source rows is empty, whatever the code; a sum, an average,
// a least or greatest value over no non-empty value is empty too.
void Result(const Acc& a, int kind, int code, const Qz_WString* sumText, const Qz_Dataset& src, int col,
            Qz_Variant& out)
{
    out.SetEmpty();
    if (!a.rows) return;
    switch (code) {
    case kRows: out.SetInt(a.rows); return;
    case kNonEmpty: out.SetInt(a.count); return;
    case kText: out.SetStr(sumText ? sumText->GetString() : L""); return;
    case kMax:
    case kMin: {
        const Qz_Variant* v = src.PeekCell(code == kMax ? a.hi : a.lo, col);
        if (v) out = *v;
        return;
    }
    case kAvg:
        if (a.count) out.SetDouble((kind == kCurrency ? a.units / 10000.0 : a.allInt ? (double)a.units : a.sum) / a.count);
        return;
    case kSum:
        if (!a.count) return;
        if (kind == kCount) {
            out.SetDouble(a.sum);
            return;
        }
        SumOf(a, kind, out);
        return;
    default:
        if (kind == kCount) out.SetInt(a.count);
        else if (a.count) SumOf(a, kind, out);
        return;
    }
}

// A node of a key tree: one value of one key under the values of the keys
// before it; its children in the order their values first appear until the
// tree is made, then in ascending order (SortTree).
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
    QzDataFreeObj(n);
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
    Node* k = QzDataNewObj<Node>();
    if (!k) return nullptr;
    k->text = text;
    k->firstRow = row;
    if (accCount > 0) {
        k->acc = static_cast<Acc*>(CoTaskMemAlloc(sizeof(Acc) * (size_t)accCount));
        if (!k->acc) {
            QzDataFreeObj(k);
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

// Puts the children of every node in ascending order of their key's value
// (keys[depth] is the source column of the children of a node at depth).
// Answers false when out of memory.
bool SortTree(Node* n, int depth, int keys, const Key* key, const Qz_Dataset& src)
{
    const int count = n->children.Count();
    if (depth >= keys || count == 0) return true;
    if (count > 1) {
        // Each child with its value read once (the node's text is its
        // value's text, empty for an empty value), in the order of
        // CompareValues.
        struct Item {
            Node* node;
            int rank;
            double number;
        };
        Item* items = static_cast<Item*>(CoTaskMemAlloc(sizeof(Item) * (size_t)count));
        if (!items) return false;
        const int col = key[depth].col;
        for (int i = 0; i < count; ++i) {
            Node* c = static_cast<Node*>(n->children.GetItem(i));
            const Qz_Variant* v = src.PeekCell(c->firstRow, col);
            items[i].node = c;
            items[i].rank = ValueRank(v, c->text);
            items[i].number = items[i].rank == 1 ? v->ToDouble() : 0;
        }
        std::sort(items, items + count, [](const Item& a, const Item& b) {
            if (a.rank != b.rank) return a.rank < b.rank;
            if (a.number != b.number) return a.number < b.number;
            int c = a.node->text.Compare(b.node->text);
            return c != 0 ? c < 0 : a.node->firstRow < b.node->firstRow;
        });
        for (int i = 0; i < count; ++i) n->children.SetAt(i, items[i].node);
        CoTaskMemFree(items);
        n->lastHit = -1;  // positions changed; the tree is not searched again
    }
    for (int i = 0; i < count; ++i)
        if (!SortTree(static_cast<Node*>(n->children.GetItem(i)), depth + 1, keys, key, src)) return false;
    return true;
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

// A column of a group dataset: the group key it shows, or the value column
// whose summary it shows, or neither (it stays empty).
struct OwnCol {
    int key = -1;    // index among the group keys
    int value = -1;  // index among the value columns
    int code = 0;    // summary code
    const Qz_WString* sumText = nullptr;
};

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
    const OwnCol* own;  // a group dataset's columns, or null (the computed layout)
    int ownCount;
};

const Qz_Variant* KeyValue(const Output& o, const Qz_PtrList& path, int i)
{
    const Node* at = static_cast<const Node*>(path.GetItem(i));
    return at ? o.source->PeekCell(at->firstRow, o.group[i].col) : nullptr;
}

void WriteOwnRow(const Output& o, const Node* n, const Qz_PtrList& path, int level, int r)
{
    Qz_Variant v;
    for (int c = 0; c < o.ownCount; ++c) {
        const OwnCol& col = o.own[c];
        if (col.key >= 0) {
            const Qz_Variant* key = col.key < o.k - level ? KeyValue(o, path, col.key) : nullptr;
            if (key) o.ds->SetColumn(r, c, *key);
        } else if (col.value >= 0) {
            Result(n->acc[col.value], o.kinds[col.value], col.code, col.sumText, *o.source, o.valueCols[col.value], v);
            o.ds->SetColumn(r, c, v);
        }
    }
}

void WriteRow(const Output& o, const Node* n, const Qz_PtrList& path, int level)
{
    int r = o.ds->AppendRow();
    if (r < 0) return;
    o.levels->Add(level);
    if (o.own) {
        WriteOwnRow(o, n, path, level, r);
        return;
    }
    int c = o.cells->AppendRow();
    if (c < 0) return;
    for (int i = 0; i < o.k - level; ++i) {
        const Qz_Variant* v = KeyValue(o, path, i);
        if (v) o.ds->SetColumn(r, i, *v);
    }
    Qz_Variant v;
    for (int j = 0; j < o.m; ++j) {
        const int col = o.valueCols[j];
        Result(n->acc[j], o.kinds[j], kDefault, nullptr, *o.source, col, v);
        o.ds->SetColumn(r, o.k + j, v);
        for (int p = 0; p < o.pivots; ++p) {
            Result(n->acc[(p + 1) * o.m + j], o.kinds[j], kDefault, nullptr, *o.source, col, v);
            o.cells->SetColumn(c, p * o.m + j, v);
        }
    }
}

// Depth first: the rows of a node's values, then its subtotal row. A node
// at depth d > 0 is a value of key d - 1, closed by a subtotal row when that
// key has Sub-Sum on (never for the last key: its values are the detail
// rows); the root is always closed by the grand total.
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
    bool subtotal = depth == 0 || o.group[depth - 1].subSum != 0;
    if (subtotal && n->children.Count() > 0) WriteRow(o, n, path, o.k - depth);
}

// Maps the columns of a group dataset to the keys and value columns: a
// column's source column is its BindCol, or its own id when that id is a
// group key. Answers the columns that need the least and greatest values
// in range (per value column).
void MapOwnColumns(const Qz_Dataset& ds, const Qz_Dataset& src, const Key* group, int k, const int* valueCols, int m,
                   OwnCol* own, unsigned char* range)
{
    for (int c = 0, n = ds.GetNormalColCount(); c < n; ++c) {
        const Qz_ColInfo* info = ds.GetColInfo(c);
        OwnCol& o = own[c];
        o = OwnCol();
        o.code = info->GetGroupSumm() & 0xF0;
        o.sumText = &info->GetSumText();
        const bool bound = !info->GetBindCol().IsEmpty();
        const int col = src.GetColIndex(bound ? info->GetBindCol() : info->GetId());
        if (col < 0 || col >= src.GetNormalColCount()) continue;
        for (int i = 0; i < k && o.key < 0; ++i)
            if (group[i].col == col) o.key = i;
        if (o.key >= 0 || !bound) continue;
        for (int j = 0; j < m && o.value < 0; ++j)
            if (valueCols[j] == col) o.value = j;
        if (o.value >= 0 && (o.code == kMax || o.code == kMin)) range[o.value] = 1;
    }
}

}  // namespace

int Qz_Dataset::RecalcPivot() { return Recalc(m_derived && m_derived->kind == 33); }

int Qz_Dataset::RecalcGroupLoc() { return Recalc(0); }

int Qz_Dataset::Recalc(int withPivot)
{
    if (!m_derived) return -1;
    Derived& d = *m_derived;
    const Qz_Dataset& src = d.source;
    const bool group = d.kind == 35;  // keeps its own columns and constants
    const int cols = src.GetNormalColCount();
    const int ownCount = group ? GetNormalColCount() : 0;
    unsigned char* taken = static_cast<unsigned char*>(CoTaskMemAlloc((size_t)cols * 2 + 1));
    Key* keys = static_cast<Key*>(CoTaskMemAlloc(sizeof(Key) * ((size_t)cols * 2 + 1)));
    int* values = static_cast<int*>(CoTaskMemAlloc(sizeof(int) * ((size_t)cols * 2 + 1)));
    OwnCol* own = static_cast<OwnCol*>(CoTaskMemAlloc(sizeof(OwnCol) * ((size_t)ownCount + 1)));
    if (!taken || !keys || !values || !own) {
        CoTaskMemFree(taken);
        CoTaskMemFree(keys);
        CoTaskMemFree(values);
        CoTaskMemFree(own);
        return -1;
    }
    ZeroMemory(taken, (size_t)cols * 2 + 1);
    unsigned char* range = taken + cols;  // per value column
    Key* groupKeys = keys;
    Key* pivot = keys + cols;
    const int k = ParseKeys(d.groupKey, src, groupKeys, cols, taken);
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

    if (group) {
        // The dataset's own columns and constants stay; only rows are made.
        DeleteAllRows();
        MapOwnColumns(*this, src, groupKeys, k, valueCols, m, own, range);
    } else {
        // Columns of the result: the group keys, then the value columns.
        ClearAll();
        for (int i = 0; i < k; ++i) AddColumn(*src.GetColInfo(groupKeys[i].col));
        for (int j = 0; j < m; ++j) AddColumn(*src.GetColInfo(valueCols[j]));
        d.valueCount = m;
        for (int q = 0; q < pk; ++q) d.pivotCols.AddColumn(*src.GetColInfo(pivot[q].col));
    }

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
    if (ok) ok = SortTree(&pivotRoot, 0, pk, pivot, src);
    if (ok) NumberLeaves(&pivotRoot, 0, pk, pivot, src, d.pivotCols);
    if (pk == 0 && d.pivotCols.GetRowCount() == 0) d.pivotCols.AppendRow();
    const int pivots = d.pivotCols.GetRowCount();
    for (int c = 0; c < pivots * d.valueCount; ++c) {
        wchar_t id[16];
        wsprintfW(id, L"c%d", c);
        d.pivotCells.AddColumn(id, QZ_COL_STRING, 0);
    }

    // The group tree, summing every source row into each node of its path.
    const int accCount = (pivots + 1) * m;
    Node* root = QzDataNewObj<Node>();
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
                Add(at->acc[j], kinds[j], src, r, valueCols[j], range[j]);
                if (!group) Add(at->acc[(p + 1) * m + j], kinds[j], src, r, valueCols[j], 0);
            }
            if (depth < k) at = Child(at, CellText(src, r, groupKeys[depth].col), r, accCount);
        }
        if (!at) ok = false;
    }
    if (ok) ok = SortTree(root, 0, k, groupKeys, src);
    if (ok && rows > 0) {
        Output o = {this,      &d.pivotCells, &d.levels, &src,   groupKeys, k, valueCols, kinds, m, pivots,
                    group ? own : nullptr, ownCount};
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
    CoTaskMemFree(own);
    return ok ? GetRowCount() : -1;
}
