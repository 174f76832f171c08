// Column descriptions, datasets and dataset lists.
#include "QzDataInternal.h"

#include <cmath>
#include <new>
#include <objbase.h>
#include <wchar.h>

namespace {

// Fewer names are searched one by one.
const int kIndexFrom = 16;

// Changes of the ids of columns and datasets that lists own, which the
// lists' name indexes did not see: an index made before the last one is not
// used.
volatile LONG g_columnRenames = 0;
volatile LONG g_datasetRenames = 0;

long ColumnStamp() { return g_columnRenames; }
long DatasetStamp() { return g_datasetRenames; }

// Makes index hold the names of items 0..n-1 (name(i) gives each) as of the
// stamp, unless it already does; fewer names get no index.
template <typename NameOf>
void MakeIndex(Qz_NameIndex& index, int n, long stamp, NameOf name)
{
    if (n < kIndexFrom || index.Covers(n, stamp)) return;
    index.Clear(stamp);
    for (int i = 0; i < n; ++i) {
        if (!index.Add(name(i), i)) {
            index.Clear(stamp);
            return;
        }
    }
}

// The index's answer for a list of n items when it covers them: the
// position (checked by is(i)) or -1; -2 when the list must be searched.
template <typename Is>
int FindInIndex(const Qz_NameIndex& index, int n, long stamp, const wchar_t* name, Is is)
{
    if (!index.Covers(n, stamp)) return -2;
    int i = index.Find(name);
    if (i < 0) return -1;
    return is(i) ? i : -2;
}

}  // namespace

// --- column descriptions ---------------------------------------------------------

Qz_ColInfo::Qz_ColInfo()
    : m_id(), m_type(QZ_COL_STRING), m_size(0), m_summ(0), m_groupSumm(0), m_sumText(), m_bindCol(),
      m_mapValue(), m_orgIdx(-1) {}

Qz_ColInfo::Qz_ColInfo(const wchar_t* id, int type, int size) : Qz_ColInfo()
{
    m_id.Set(id);
    m_type = type;
    m_size = size;
}

void Qz_ColInfo::SetId(const wchar_t* id)
{
    m_id.Set(id);
    // A column of a list: the list's index does not know the new id.
    if (m_orgIdx >= 0) InterlockedIncrement(&g_columnRenames);
}

Qz_ColInfo& Qz_ColInfo::operator=(const Qz_ColInfo& o)
{
    if (this == &o) return *this;
    if (m_orgIdx >= 0 && m_id.CompareNoCase(o.m_id) != 0) InterlockedIncrement(&g_columnRenames);
    m_id = o.m_id;
    m_type = o.m_type;
    m_size = o.m_size;
    m_summ = o.m_summ;
    m_groupSumm = o.m_groupSumm;
    m_sumText = o.m_sumText;
    m_bindCol = o.m_bindCol;
    m_mapValue = o.m_mapValue;
    if (m_orgIdx < 0) m_orgIdx = o.m_orgIdx;
    return *this;
}

bool Qz_ColInfo::operator==(const Qz_ColInfo& o) const
{
    return m_id.CompareNoCase(o.m_id) == 0 && m_type == o.m_type && m_size == o.m_size && m_summ == o.m_summ &&
           m_groupSumm == o.m_groupSumm && m_sumText == o.m_sumText && m_bindCol == o.m_bindCol &&
           m_mapValue == o.m_mapValue;
}

namespace {

struct TypeName {
    int no;
    const wchar_t* name;
};

const TypeName kTypeNames[] = {
    {QZ_COL_STRING, L"STRING"}, {QZ_COL_STRING, L"TEXT"},     {QZ_COL_INT, L"INT"},
    {QZ_COL_INT, L"INTEGER"},   {QZ_COL_INT, L"NUMBER"},      {QZ_COL_DECIMAL, L"DECIMAL"},
    {QZ_COL_DECIMAL, L"DOUBLE"}, {QZ_COL_CURRENCY, L"CURRENCY"}, {QZ_COL_DATE, L"DATE"},
    {QZ_COL_BLOB, L"BLOB"},     {QZ_COL_BLOB, L"BINARY"},     {QZ_COL_URL, L"URL"},
    {QZ_COL_LONG, L"LONG"},     {QZ_COL_LONG, L"LONGTEXT"},   {QZ_COL_CHAR, L"CHAR"},
};

}  // namespace

const wchar_t* Qz_ColList::GetTypeStr(int no)
{
    for (const TypeName& t : kTypeNames)
        if (t.no == no) return t.name;
    return L"STRING";
}

int Qz_ColList::GetTypeNo(const wchar_t* name)
{
    Qz_WString n(name ? name : L"");
    n.Trim();
    for (const TypeName& t : kTypeNames)
        if (qz_stricmp2W(n, t.name) == 0) return t.no;
    return QZ_COL_STRING;
}

int QzDataIsKnownColType(int no)
{
    if (no == QZ_COL_NEW) return 1;
    for (const TypeName& t : kTypeNames)
        if (t.no == no) return 1;
    return 0;
}

Qz_ColList::Qz_ColList() : m_items(), m_index() {}
Qz_ColList::Qz_ColList(const Qz_ColList& other) : m_items(), m_index() { *this = other; }
Qz_ColList::~Qz_ColList() { RemoveAll(); }

Qz_ColList& Qz_ColList::operator=(const Qz_ColList& other)
{
    if (this == &other) return *this;
    RemoveAll();
    for (int i = 0; i < other.Count(); ++i) {
        Qz_ColInfo* c = QzDataNewObj<Qz_ColInfo>(*other.GetItem(i));
        if (c && m_items.Add(c) < 0) QzDataFreeObj(c);
    }
    return *this;
}

Qz_ColInfo* Qz_ColList::GetItem(int i) const { return static_cast<Qz_ColInfo*>(m_items.GetItem(i)); }

int Qz_ColList::Find(const wchar_t* id) const
{
    if (!id || !*id) return -1;
    int n = Count();
    int found = FindInIndex(m_index, n, ColumnStamp(), id,
                            [&](int i) { return qz_stricmp2W(GetItem(i)->m_id, id) == 0; });
    if (found != -2) return found;
    for (int i = 0; i < n; ++i)
        if (qz_stricmp2W(GetItem(i)->m_id, id) == 0) return i;
    return -1;
}

void Qz_ColList::IndexIds()
{
    MakeIndex(m_index, Count(), ColumnStamp(), [&](int i) -> const Qz_WString& { return GetItem(i)->m_id; });
}

int Qz_ColList::Add(const Qz_ColInfo& info)
{
    if (info.GetId().IsEmpty()) return -1;
    IndexIds();
    int at = Find(info.GetId());
    if (at >= 0) {
        Qz_ColInfo* c = GetItem(at);
        int org = c->m_orgIdx;
        *c = info;
        c->m_orgIdx = org;
        return at;
    }
    Qz_ColInfo* c = QzDataNewObj<Qz_ColInfo>(info);
    if (!c) return -1;
    int n = Count();
    int i = m_items.Add(c);
    if (i < 0) {
        QzDataFreeObj(c);
        return -1;
    }
    // Its place in the list (a dataset numbers its constants after it).
    c->m_orgIdx = i;
    if (m_index.Covers(n, ColumnStamp()) && !m_index.Add(c->m_id, i)) m_index.Clear();
    return i;
}

int Qz_ColList::Delete(int i)
{
    Qz_ColInfo* c = GetItem(i);
    if (!c) return 0;
    m_index.Clear();
    m_items.Delete(i);
    QzDataFreeObj(c);
    return 1;
}

void Qz_ColList::RemoveAll()
{
    for (int i = 0, n = Count(); i < n; ++i) QzDataFreeObj(GetItem(i));
    m_items.Clear();
    m_index.Clear();
}

// --- dataset ---------------------------------------------------------------------

// A row holds the cells of the normal columns; it grows when a column is
// added after it was made, so cells beyond its count are empty.
// A row's cells lie in the row's own place behind it, until a column added
// later makes them grow into a block of their own.
struct Qz_Dataset::Row {
    int count;
    Qz_Variant* cells;
    RowBlock* block;  // the block the row was carved from

    // Frees the row and its cells (null is ignored).
    static void Free(Row* r);
    // The cells grow to n (more than count); false when there is no memory.
    bool Grow(int n);

 private:
    bool CellsInside() const { return cells == reinterpret_cast<const Qz_Variant*>(this + 1); }
    // Destroys the cells, and frees their block when it is their own.
    void DropCells();
};

// Rows are carved one after another from blocks of the task allocator, each
// holding rows of one cell count: a row costs no allocation of its own. A
// block is freed with the last of its rows; while the dataset still carves
// from it, that counts as one more.
struct Qz_Dataset::RowBlock {
    LONG live;  // rows not freed, and the dataset while it carves
    int cells;  // cells of each row
    int left;   // rows still to carve
    int stride; // bytes of a row and its cells
    char* next; // where the next row goes

    // A block of rows of n cells for about want rows (one at least), held
    // by the dataset; null when there is no memory.
    static RowBlock* New(int n, int want);
    // Drops one hold; the last frees the block.
    static void Release(RowBlock* b) {
        if (b && --b->live == 0) CoTaskMemFree(b);
    }
};

struct Qz_Dataset::ConstCol {
    Qz_ColInfo info;
    Qz_Variant value;
};

namespace {

Qz_Variant* NewCells(int n)
{
    if (n <= 0) return nullptr;
    Qz_Variant* c = static_cast<Qz_Variant*>(CoTaskMemAlloc(sizeof(Qz_Variant) * (size_t)n));
    if (!c) return nullptr;
    for (int i = 0; i < n; ++i) new (c + i) Qz_Variant();
    return c;
}

void FreeCells(Qz_Variant* c, int n)
{
    if (!c) return;
    for (int i = 0; i < n; ++i) c[i].~Qz_Variant();
    CoTaskMemFree(c);
}

}  // namespace

Qz_Dataset::RowBlock* Qz_Dataset::RowBlock::New(int n, int want)
{
    const size_t stride = sizeof(Row) + sizeof(Qz_Variant) * (size_t)n;
    // A block keeps to about 16 KB, so that the heap reuses the memory of
    // blocks freed before.
    const size_t most = 16384 / stride;
    size_t rows = (size_t)(want > 0 ? want : 1);
    if (rows > most) rows = most > 0 ? most : 1;
    RowBlock* b = static_cast<RowBlock*>(CoTaskMemAlloc(sizeof(RowBlock) + stride * rows));
    if (!b) return nullptr;
    b->live = 1;
    b->cells = n;
    b->left = (int)rows;
    b->stride = (int)stride;
    b->next = reinterpret_cast<char*>(b + 1);
    return b;
}

Qz_Dataset::Row* Qz_Dataset::NewRow()
{
    const int n = m_cols.Count();
    RowBlock* b = m_rowBlock;
    if (!b || b->cells != n || b->left == 0) {
        // A small dataset takes small blocks; a growing one larger ones.
        const int have = m_rows.Count();
        b = RowBlock::New(n, have < 4 ? 4 : have);
        if (!b) return nullptr;
        DropRowBlock();
        m_rowBlock = b;
    }
    Row* r = reinterpret_cast<Row*>(b->next);
    b->next += b->stride;
    --b->left;
    ++b->live;
    r->count = n;
    r->cells = n > 0 ? reinterpret_cast<Qz_Variant*>(r + 1) : nullptr;
    r->block = b;
    for (int i = 0; i < n; ++i) new (r->cells + i) Qz_Variant();
    return r;
}

void Qz_Dataset::DropRowBlock()
{
    RowBlock::Release(m_rowBlock);
    m_rowBlock = nullptr;
}

void Qz_Dataset::Row::Free(Row* r)
{
    if (!r) return;
    RowBlock* b = r->block;
    r->DropCells();
    RowBlock::Release(b);
}

void Qz_Dataset::Row::DropCells()
{
    if (CellsInside()) {
        for (int i = 0; i < count; ++i) cells[i].~Qz_Variant();
    } else {
        FreeCells(cells, count);
    }
}

bool Qz_Dataset::Row::Grow(int n)
{
    Qz_Variant* grown = NewCells(n);
    if (!grown) return false;
    for (int k = 0; k < count; ++k) grown[k] = cells[k];
    DropCells();
    cells = grown;
    count = n;
    return true;
}

Qz_Dataset::Qz_Dataset(UINT cp)
    : m_id(), m_cp(cp), m_cols(), m_consts(), m_rows(), m_rowBlock(nullptr), m_constIndex(), m_nListed(0),
      m_derived(nullptr)
{
}

void Qz_Dataset::SetId(const wchar_t* id) { ChangeId(Qz_WString(id)); }

void Qz_Dataset::ChangeId(const Qz_WString& id)
{
    bool same = m_id.GetLength() == id.GetLength() &&
                wmemcmp(m_id.GetString(), id.GetString(), (size_t)id.GetLength()) == 0;
    m_id = id;
    // A member of a list: the list's index does not know the new id.
    if (m_nListed && !same) InterlockedIncrement(&g_datasetRenames);
}

Qz_Dataset::Qz_Dataset(const Qz_Dataset& other) : Qz_Dataset(other.m_cp) { Assign(other, 1); }

Qz_Dataset& Qz_Dataset::operator=(const Qz_Dataset& other)
{
    Assign(other, 1);
    return *this;
}

Qz_Dataset::~Qz_Dataset()
{
    ClearAll();
    FreeDerived();
}

void Qz_Dataset::FreeRows()
{
    for (int i = 0, n = m_rows.Count(); i < n; ++i) {
        Row::Free(static_cast<Row*>(m_rows.GetItem(i)));
    }
    m_rows.Clear();
    DropRowBlock();
}

void Qz_Dataset::FreeConsts()
{
    for (int i = 0, n = m_consts.Count(); i < n; ++i) QzDataFreeObj(static_cast<ConstCol*>(m_consts.GetItem(i)));
    m_consts.Clear();
    m_constIndex.Clear();
}

void Qz_Dataset::ClearAll()
{
    FreeRows();
    FreeConsts();
    m_cols.RemoveAll();
    ClearDerivedResults();
}

// The levels and pivot cells of a computed dataset are kept by row index:
// a row change other than an append drops them.
void Qz_Dataset::DeleteAllRows()
{
    FreeRows();
    ClearDerivedResults();
}

void Qz_Dataset::Renumber()
{
    int normal = m_cols.Count();
    for (int i = 0; i < normal; ++i) m_cols.GetItem(i)->m_orgIdx = i;
    RenumberConsts();
}

// The constants come after the normal columns.
void Qz_Dataset::RenumberConsts()
{
    int normal = m_cols.Count();
    for (int i = 0, n = m_consts.Count(); i < n; ++i)
        static_cast<ConstCol*>(m_consts.GetItem(i))->info.m_orgIdx = normal + i;
}

void Qz_Dataset::Assign(const Qz_Dataset& other, int withRows)
{
    if (this == &other) {
        if (!withRows) DeleteAllRows();
        return;
    }
    ClearAll();
    ChangeId(other.m_id);
    m_cp = other.m_cp;
    CopyDerived(other, withRows);
    m_cols = other.m_cols;
    for (int i = 0, n = other.m_consts.Count(); i < n; ++i) {
        const ConstCol* src = static_cast<const ConstCol*>(other.m_consts.GetItem(i));
        ConstCol* c = QzDataNewObj<ConstCol>(*src);
        if (c && m_consts.Add(c) < 0) QzDataFreeObj(c);
    }
    Renumber();
    if (!withRows) return;
    int nRows = other.GetRowCount();
    for (int i = 0; i < nRows; ++i) {
        const Row* src = other.GetRow(i);
        int at = AppendRow();
        if (at < 0) return;
        Row* dst = GetRow(at);
        for (int k = 0; k < src->count && k < dst->count; ++k) dst->cells[k] = src->cells[k];
    }
}

int Qz_Dataset::FindConst(const wchar_t* id) const
{
    if (!id || !*id) return -1;
    int n = m_consts.Count();
    auto idOf = [&](int i) -> const Qz_WString& { return static_cast<const ConstCol*>(m_consts.GetItem(i))->info.m_id; };
    int found = FindInIndex(m_constIndex, n, ColumnStamp(), id, [&](int i) { return qz_stricmp2W(idOf(i), id) == 0; });
    if (found != -2) return found;
    for (int i = 0; i < n; ++i)
        if (qz_stricmp2W(idOf(i), id) == 0) return i;
    return -1;
}

void Qz_Dataset::IndexConsts()
{
    MakeIndex(m_constIndex, m_consts.Count(), ColumnStamp(),
              [&](int i) -> const Qz_WString& { return static_cast<const ConstCol*>(m_consts.GetItem(i))->info.m_id; });
}

int Qz_Dataset::AddColumn(const wchar_t* id, int type, int size, int replace)
{
    Qz_ColInfo info(id, type, size);
    return AddColumn(info, replace);
}

int Qz_Dataset::AddColumn(const Qz_ColInfo& info, int replace)
{
    IndexConsts();
    if (info.GetId().IsEmpty() || FindConst(info.GetId()) >= 0) return -1;
    int at = m_cols.Find(info.GetId());
    if (at >= 0) {
        if (!replace) return -1;
        Qz_ColInfo* c = m_cols.GetItem(at);
        c->SetType(info.GetType());
        c->SetSize(info.GetSize());
        return at;
    }
    at = m_cols.Add(info);
    if (at >= 0) RenumberConsts();
    return at;
}

int Qz_Dataset::AddConstColumn(const wchar_t* id, const Qz_Variant& v)
{
    if (!id || !*id || m_cols.Find(id) >= 0) return -1;
    IndexConsts();
    int at = FindConst(id);
    if (at >= 0) {
        ConstCol* c = static_cast<ConstCol*>(m_consts.GetItem(at));
        c->value = v;
        return m_cols.Count() + at;
    }
    ConstCol* c = QzDataNewObj<ConstCol>();
    if (!c) return -1;
    c->info.m_id.Set(id);
    c->value = v;
    int type = v.GetType();
    c->info.SetType(type == QZ_VT_INT         ? QZ_COL_INT
                    : type == QZ_VT_DOUBLE   ? QZ_COL_DECIMAL
                    : type == QZ_VT_CURRENCY ? QZ_COL_CURRENCY
                    : type == QZ_VT_DATE     ? QZ_COL_DATE
                    : type == QZ_VT_BINARY   ? QZ_COL_BLOB
                                             : QZ_COL_STRING);
    int before = m_consts.Count();
    at = m_consts.Add(c);
    if (at < 0) {
        QzDataFreeObj(c);
        return -1;
    }
    c->info.m_orgIdx = m_cols.Count() + at;
    if (m_constIndex.Covers(before, ColumnStamp()) && !m_constIndex.Add(c->info.m_id, at)) m_constIndex.Clear();
    return m_cols.Count() + at;
}

const Qz_WString& Qz_Dataset::GetColID(int i) const
{
    const Qz_ColInfo* c = GetColInfo(i);
    return c ? c->GetId() : Qz_WString::EmptyString();
}

int Qz_Dataset::GetColIndex(const wchar_t* id) const
{
    int at = m_cols.Find(id);
    if (at >= 0) return at;
    at = FindConst(id);
    return at >= 0 ? m_cols.Count() + at : -1;
}

const Qz_ColInfo* Qz_Dataset::GetColInfo(int i) const
{
    int normal = m_cols.Count();
    if (i >= 0 && i < normal) return m_cols.GetItem(i);
    const ConstCol* c = static_cast<const ConstCol*>(m_consts.GetItem(i - normal));
    return i >= normal && c ? &c->info : nullptr;
}

const Qz_ColInfo* Qz_Dataset::GetColInfo(const wchar_t* id) const { return GetColInfo(GetColIndex(id)); }

const Qz_Variant* Qz_Dataset::GetConstValue(int i) const
{
    const ConstCol* c = static_cast<const ConstCol*>(m_consts.GetItem(i));
    return c ? &c->value : nullptr;
}

Qz_Dataset::Row* Qz_Dataset::GetRow(int row) const { return static_cast<Row*>(m_rows.GetItem(row)); }

int Qz_Dataset::InsertRow(int i)
{
    int n = GetRowCount();
    if (i < 0 || i > n) return -1;
    Row* r = NewRow();
    if (!r) return -1;
    int at = i == n ? m_rows.Add(r) : m_rows.Insert(i, r);
    if (at < 0) {
        Row::Free(r);
    } else if (i < n) {
        ClearDerivedResults();
    }
    return at;
}

int Qz_Dataset::AppendRow() { return InsertRow(GetRowCount()); }

int Qz_Dataset::DeleteRow(int i)
{
    Row* r = GetRow(i);
    if (!r) return 0;
    m_rows.Delete(i);
    Row::Free(r);
    ClearDerivedResults();
    return 1;
}

int Qz_Dataset::MoveRow(int from, int to)
{
    int n = GetRowCount();
    if (from < 0 || from >= n || to < 0 || to >= n) return 0;
    if (from == to) return 1;
    void* r = m_rows.GetItem(from);
    m_rows.Delete(from);
    m_rows.Insert(to, r);
    ClearDerivedResults();
    return 1;
}

Qz_Variant* Qz_Dataset::CellForWrite(int row, int col)
{
    int normal = m_cols.Count();
    if (col >= normal) {
        ConstCol* c = static_cast<ConstCol*>(m_consts.GetItem(col - normal));
        return c ? &c->value : nullptr;
    }
    Row* r = GetRow(row);
    if (!r || col < 0) return nullptr;
    if (col >= r->count && !r->Grow(normal)) return nullptr;
    return &r->cells[col];
}

int Qz_Dataset::SetColumn(int row, int col, const Qz_Variant& v)
{
    // A whole-number column holds no NaN or infinity.
    const Qz_ColInfo* info = GetColInfo(col);
    if (info && info->GetType() == QZ_COL_INT && v.GetType() == QZ_VT_DOUBLE && !std::isfinite(v.ToDouble())) return -1;
    Qz_Variant* cell = CellForWrite(row, col);
    if (!cell) return -1;
    *cell = v;
    return 0;
}

int Qz_Dataset::SetColumn(int row, const wchar_t* id, const Qz_Variant& v)
{
    return SetColumn(row, GetColIndex(id), v);
}

void Qz_Dataset::ConvertText(int col, const Qz_WString& text, Qz_Variant& out) const
{
    const Qz_ColInfo* info = GetColInfo(col);
    QzDataTextToCell(info ? info->GetType() : QZ_COL_STRING, text, out);
}

int Qz_Dataset::SetColumn(int row, int col, const wchar_t* text)
{
    Qz_Variant* cell = CellForWrite(row, col);
    if (!cell) return -1;
    ConvertText(col, text, *cell);
    return 0;
}

int Qz_Dataset::SetColumn(int row, const wchar_t* id, const wchar_t* text)
{
    return SetColumn(row, GetColIndex(id), text);
}

const Qz_Variant* Qz_Dataset::PeekCell(int row, int col) const
{
    int normal = m_cols.Count();
    if (col >= normal) return GetConstValue(col - normal);
    const Row* r = GetRow(row);
    if (!r || col < 0 || col >= r->count) return nullptr;
    return &r->cells[col];
}

int Qz_Dataset::GetColumn(int row, int col, Qz_Variant& out, int pivotCol) const
{
    if (m_derived && pivotCol >= 0) return GetDerivedColumn(row, col, nullptr, out, pivotCol);
    int normal = m_cols.Count();
    bool valid = col >= 0 && col < GetColCount() && (col >= normal || (row >= 0 && row < GetRowCount()));
    if (!valid) {
        out.SetEmpty();
        return -1;
    }
    const Qz_Variant* v = PeekCell(row, col);
    if (v) out = *v;
    else out.SetEmpty();
    return 0;
}

int Qz_Dataset::GetColumn(int row, const wchar_t* id, Qz_Variant& out, int pivotCol) const
{
    if (m_derived && pivotCol >= 0) return GetDerivedColumn(row, GetColIndex(id), id, out, pivotCol);
    return GetColumn(row, GetColIndex(id), out, pivotCol);
}

bool Qz_Dataset::operator==(const Qz_Dataset& o) const
{
    if (m_id.CompareNoCase(o.m_id) != 0 || GetColCount() != o.GetColCount() ||
        GetConstCount() != o.GetConstCount() || GetRowCount() != o.GetRowCount())
        return false;
    for (int i = 0; i < GetColCount(); ++i)
        if (*GetColInfo(i) != *o.GetColInfo(i)) return false;
    for (int i = 0; i < GetConstCount(); ++i)
        if (*GetConstValue(i) != *o.GetConstValue(i)) return false;
    const Qz_Variant& none = Qz_Variant::EmptyVariant();
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetNormalColCount(); ++c) {
            const Qz_Variant* a = PeekCell(r, c);
            const Qz_Variant* b = o.PeekCell(r, c);
            if (*(a ? a : &none) != *(b ? b : &none)) return false;
        }
    return true;
}

// --- dataset list ----------------------------------------------------------------

Qz_DatasetList::Qz_DatasetList() : m_items() {}
Qz_DatasetList::Qz_DatasetList(const Qz_DatasetList& other) : m_items() { Assign(other); }
Qz_DatasetList::~Qz_DatasetList() { RemoveAll(); }

Qz_DatasetList& Qz_DatasetList::operator=(const Qz_DatasetList& other)
{
    Assign(other);
    return *this;
}

Qz_Dataset* Qz_DatasetList::GetItem(int i) const { return static_cast<Qz_Dataset*>(m_items.GetItem(i)); }

int Qz_DatasetList::FindId(const wchar_t* name) const
{
    if (!name) return -1;
    int n = Count();
    // An empty name is found only by search: the index holds no empty ids.
    int found = *name ? FindInIndex(m_index, n, DatasetStamp(), name,
                                    [&](int i) { return qz_stricmp2W(GetItem(i)->GetId(), name) == 0; })
                      : -2;
    if (found != -2) return found;
    for (int i = 0; i < n; ++i)
        if (qz_stricmp2W(GetItem(i)->GetId(), name) == 0) return i;
    return -1;
}

void Qz_DatasetList::IndexIds()
{
    MakeIndex(m_index, Count(), DatasetStamp(), [&](int i) -> const Qz_WString& { return GetItem(i)->GetId(); });
}

Qz_Dataset* Qz_DatasetList::GetSafeItem(const wchar_t* name) const { return GetItem(FindId(name)); }

int Qz_DatasetList::Attach(Qz_Dataset* ds)
{
    if (!ds) return -1;
    IndexIds();
    int at = FindId(ds->GetId());
    if (at >= 0) {
        Qz_Dataset* old = GetItem(at);
        if (old == ds) return at;
        m_items.SetAt(at, ds);
        ds->m_nListed = 1;
        delete old;
        return at;
    }
    int n = Count();
    at = m_items.Add(ds);
    if (at < 0) return -1;
    ds->m_nListed = 1;
    if (m_index.Covers(n, DatasetStamp()) && !m_index.Add(ds->GetId(), at)) m_index.Clear();
    return at;
}

int Qz_DatasetList::AddDataset(const Qz_Dataset& ds, const wchar_t* name)
{
    Qz_Dataset* copy = new (std::nothrow) Qz_Dataset(ds);
    if (!copy) return -1;
    if (name) copy->SetId(name);
    int at = Attach(copy);
    if (at < 0) delete copy;
    return at;
}

int Qz_DatasetList::Delete(int i)
{
    Qz_Dataset* ds = GetItem(i);
    if (!ds) return 0;
    m_index.Clear();
    m_items.Delete(i);
    delete ds;
    return 1;
}

void Qz_DatasetList::RemoveAll()
{
    for (int i = 0, n = Count(); i < n; ++i) delete GetItem(i);
    m_items.Clear();
    m_index.Clear();
}

void Qz_DatasetList::Assign(const Qz_DatasetList& other)
{
    if (this == &other) return;
    RemoveAll();
    for (int i = 0, n = other.Count(); i < n; ++i) {
        Qz_Dataset* copy = new (std::nothrow) Qz_Dataset(*other.GetItem(i));
        if (copy && m_items.Add(copy) < 0) delete copy;
        else if (copy) copy->m_nListed = 1;
    }
}

bool Qz_DatasetList::operator==(const Qz_DatasetList& o) const
{
    if (Count() != o.Count()) return false;
    for (int i = 0, n = Count(); i < n; ++i)
        if (*GetItem(i) != *o.GetItem(i)) return false;
    return true;
}
