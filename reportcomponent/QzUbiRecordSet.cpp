// Qz_UbiRecordSet: cursor, lookups and values of a form's dataset for the
// report viewer.
#include "QzUbiRecordSet.h"

#include <cwchar>

#include <qz/QzPlatformUtil.h>

namespace {

// Raised by the constructor and lowered by the destructor, so it counts the record sets somebody
// still holds.
int g_liveRecordSets = 0;

// The member names callers find without the type library (exact case).
const struct {
  const wchar_t* name;
  DISPID id;
} kMemberNames[] = {
    {L"GetValueByName", QZ_UBIRS_GETVALUEBYNAME}, {L"GetValueByOrder", QZ_UBIRS_GETVALUEBYORDER},
    {L"MoveBeforeFirst", QZ_UBIRS_MOVEBEFOREFIRST}, {L"MoveAfterLast", QZ_UBIRS_MOVEAFTERLAST},
    {L"MoveNext", QZ_UBIRS_MOVENEXT},             {L"MovePrevious", QZ_UBIRS_MOVEPREVIOUS},
    {L"GetColumnCount", QZ_UBIRS_GETCOLUMNCOUNT}, {L"GetColumnIndex", QZ_UBIRS_GETCOLUMNINDEX},
    {L"GetColumnName", QZ_UBIRS_GETCOLUMNNAME},
};

// A null BSTR is a valid empty string, so it becomes an empty name. The length comes from the BSTR
// itself, not from a search for the terminator.
Qz_WString ColumnName(BSTR column) { return Qz_WString(column ? column : L"", column ? (int)SysStringLen(column) : 0); }

}  // namespace

Qz_UbiRecordSet* Qz_UbiRecordSet::CreateInstance() { return new Qz_UbiRecordSet; }

// The count starts at zero, so whoever creates a record set must call AddRef before passing it on;
// the first matching Release deletes it. The cursor starts before the first row.
Qz_UbiRecordSet::Qz_UbiRecordSet() : m_nRefs(0), m_nDataset(0), m_nCursor(-1), m_pTypeInfo(nullptr)
{
    ++g_liveRecordSets;
}

Qz_UbiRecordSet::~Qz_UbiRecordSet()
{
    if (m_pTypeInfo) m_pTypeInfo->Release();
    --g_liveRecordSets;
}

int Qz_UbiRecordSet::GetLiveCount() { return g_liveRecordSets; }

void Qz_UbiRecordSet::AttachDataset(Qz_ExprDataset* dataset)
{
    // Keeps the dataset's handle instead of a pointer, and 0 when there is no table behind it.
    // Attaching again also puts the cursor back before the first row.
    m_nDataset = dataset && dataset->GetDataset() ? dataset->GetHandle32() : 0;
    m_nCursor = -1;
}

Qz_ExprDataset* Qz_UbiRecordSet::Dataset() const
{
    if (!m_nDataset) return nullptr;
    // The handle is looked up afresh on every call, and an object of another kind gives null. Each
    // method must therefore test the result, even if an earlier call succeeded.
    return dynamic_cast<Qz_ExprDataset*>(Qz_Object::FromHandle32(m_nDataset));
}

Qz_Dataset* Qz_UbiRecordSet::Table() const
{
    Qz_ExprDataset* d = Dataset();
    return d ? d->GetDataset() : nullptr;
}

// --- IUnknown ---------------------------------------------------------------------

STDMETHODIMP Qz_UbiRecordSet::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IQz_UbiRecordSet) {
        *out = static_cast<IQz_UbiRecordSet*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) Qz_UbiRecordSet::AddRef() { return ++m_nRefs; }

STDMETHODIMP_(ULONG) Qz_UbiRecordSet::Release()
{
    // The new count is kept in a local because the member is gone once the object has deleted
    // itself.
    ULONG n = --m_nRefs;
    if (n == 0) delete this;
    return n;
}

// --- IDispatch --------------------------------------------------------------------

HRESULT Qz_UbiRecordSet::LoadTypeInfo()
{
    // The type information is loaded once and kept until the destructor. A failure is not
    // remembered, so the next call tries the registered library again.
    if (m_pTypeInfo) return S_OK;
    ITypeLib* lib = nullptr;
    HRESULT hr = LoadRegTypeLib(LIBID_Qz_RecordSetLib, 1, 0, 0, &lib);
    if (FAILED(hr)) return hr;
    hr = lib->GetTypeInfoOfGuid(IID_IQz_UbiRecordSet, &m_pTypeInfo);
    lib->Release();
    return hr;
}

STDMETHODIMP Qz_UbiRecordSet::GetTypeInfoCount(UINT* count)
{
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

STDMETHODIMP Qz_UbiRecordSet::GetTypeInfo(UINT index, LCID, ITypeInfo** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    HRESULT hr = LoadTypeInfo();
    if (FAILED(hr)) return hr;
    m_pTypeInfo->AddRef();
    *out = m_pTypeInfo;
    return S_OK;
}

STDMETHODIMP Qz_UbiRecordSet::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!names || !ids) return E_POINTER;
    // A single name is first looked up in the built-in table, which works without the registered
    // library. Several names at once, or a name in another case, go to the type information.
    if (count == 1 && names[0]) {
        for (const auto& m : kMemberNames)
            if (wcscmp(m.name, names[0]) == 0) {
                ids[0] = m.id;
                return S_OK;
            }
    }
    HRESULT hr = LoadTypeInfo();
    if (FAILED(hr)) {
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        return hr;
    }
    return m_pTypeInfo->GetIDsOfNames(names, count, ids);
}

STDMETHODIMP Qz_UbiRecordSet::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excep, UINT* argErr)
{
    // Unlike the name lookup, a call by id does need the registered library: the type information
    // unpacks the arguments and calls the matching interface method on this object.
    HRESULT hr = LoadTypeInfo();
    if (FAILED(hr)) return hr;
    return m_pTypeInfo->Invoke(static_cast<IQz_UbiRecordSet*>(this), id, flags, params, result, excep, argErr);
}

// --- values -------------------------------------------------------------------------

void Qz_UbiRecordSet::ToComValue(const Qz_Variant& value, VARIANT* out)
{
    // Overwrites the variant without clearing it, so it must not hold a value. Empty stays empty
    // and binary is converted; everything else, numbers included, goes out as text.
    out->vt = VT_EMPTY;
    if (value.GetType() == QZ_VT_EMPTY) return;
    if (value.GetType() == QZ_VT_BINARY) {
        QzVariantToComVariant(value, out);
        return;
    }
    // The runtime's text in the ANSI code page made wide; our dataset holds
    // the wide text already, so it is given as it stands.
    Qz_WString text = value.ToString();
    out->vt = VT_BSTR;
    out->bstrVal = SysAllocStringLen(text.GetString(), (UINT)text.GetLength());
}

STDMETHODIMP Qz_UbiRecordSet::GetValueByName(long row, BSTR column, VARIANT* value)
{
    Qz_Dataset* table = Table();
    if (!table || !value) return S_FALSE;
    // The row is given by the caller, counted from zero; the cursor is neither used nor moved.
    if (row < 0 || row >= table->GetRowCount()) return S_FALSE;
    Qz_Variant v;
    table->GetColumn((int)row, ColumnName(column), v);
    ToComValue(v, value);
    return S_OK;
}

STDMETHODIMP Qz_UbiRecordSet::GetValueByOrder(long order, VARIANT* value)
{
    Qz_Dataset* table = Table();
    if (!table || !value) return S_FALSE;
    // Both resting places outside the rows, -1 and the row count, have no value to give.
    if (m_nCursor < 0 || m_nCursor >= table->GetRowCount()) return S_FALSE;
    // An order outside the columns gives an empty value.
    if (order < 0 || order >= table->GetColCount()) {
        value->vt = VT_EMPTY;
        return S_OK;
    }
    Qz_Variant v;
    table->GetColumn(m_nCursor, table->GetColIdxByOrder((int)order), v);
    ToComValue(v, value);
    return S_OK;
}

// --- the cursor: 1 done, 0 not possible ----------------------------------------------

STDMETHODIMP Qz_UbiRecordSet::MoveBeforeFirst()
{
    // In the cursor methods S_FALSE, which is 1, means done and S_OK, which is 0, means not
    // possible: the reverse of the value getters.
    if (!Dataset()) return S_OK;
    m_nCursor = -1;
    return S_FALSE;
}

STDMETHODIMP Qz_UbiRecordSet::MoveAfterLast()
{
    Qz_Dataset* table = Table();
    if (!table) return S_OK;
    m_nCursor = table->GetRowCount();
    return S_FALSE;
}

STDMETHODIMP Qz_UbiRecordSet::MoveNext()
{
    Qz_Dataset* table = Table();
    // Stops on the last row instead of stepping past it. With 3 rows the cursor goes from -1 to 0,
    // 1 and 2, and a fourth call answers 0 and stays at 2. With no rows, -1 is already the limit.
    if (!table || m_nCursor >= table->GetRowCount() - 1) return S_OK;
    ++m_nCursor;
    return S_FALSE;
}

STDMETHODIMP Qz_UbiRecordSet::MovePrevious()
{
    Qz_Dataset* table = Table();
    // The first row is the lower limit; only MoveBeforeFirst or a new dataset leads back to -1.
    if (!table || m_nCursor <= 0) return S_OK;
    // From after the last row the first step lands on the last row.
    m_nCursor = m_nCursor > table->GetRowCount() ? table->GetRowCount() - 1 : m_nCursor - 1;
    return S_FALSE;
}

// --- columns -----------------------------------------------------------------------

STDMETHODIMP Qz_UbiRecordSet::GetColumnCount(long* count)
{
    Qz_Dataset* table = Table();
    // Answers in the cursor's manner: S_OK here means no count was written.
    if (!table || !count) return S_OK;
    *count = table->GetColCount();
    return S_FALSE;
}

STDMETHODIMP Qz_UbiRecordSet::GetColumnIndex(BSTR column, long* index)
{
    Qz_Dataset* table = Table();
    if (!table || !index) return S_FALSE;
    int i = table->GetColIndex(ColumnName(column));
    if (i < 0) {
        *index = -1;
        return S_FALSE;
    }
    // The column's original index is preferred; the current position stands in when none is
    // recorded.
    const Qz_ColInfo* info = table->GetColInfo(i);
    *index = info && info->GetOrgIdx() >= 0 ? info->GetOrgIdx() : i;
    return S_OK;
}

STDMETHODIMP Qz_UbiRecordSet::GetColumnName(long order, BSTR* name)
{
    Qz_Dataset* table = Table();
    if (!table || !name || order < 0 || order >= table->GetColCount()) return S_FALSE;
    // An order is a place in the column sequence and is translated to the table's own index first.
    // The string allocated below is the caller's to free.
    const Qz_WString& id = table->GetColID(table->GetColIdxByOrder((int)order));
    *name = SysAllocStringLen(id.GetString(), (UINT)id.GetLength());
    return S_OK;
}
