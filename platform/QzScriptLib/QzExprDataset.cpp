// Qz_ExprDataset: the dataset as scripts see it.
#include "qz/QzScriptLib.h"

namespace {
_EXPR_OBJPROP_INFO kProps[] = {
    QZ_PROP(Qz_ExprDataset, Id, &Qz_ExprDataset::get_Id, &Qz_ExprDataset::set_Id, QZ_VT_TEXT, L"", L"",
            L"Id Property", QZ_CAT_MISC),
    QZ_PROP(Qz_ExprDataset, RowCount, &Qz_ExprDataset::get_RowCount, nullptr, QZ_VT_READONLY, L"", L"",
            L"RowCount Property", QZ_CAT_DATA),
    QZ_PROP(Qz_ExprDataset, ColCount, &Qz_ExprDataset::get_ColCount, nullptr, QZ_VT_READONLY, L"", L"",
            L"ColCount Property", QZ_CAT_DATA),
    QZ_PROP(Qz_ExprDataset, RowPosition, &Qz_ExprDataset::get_RowPosition, &Qz_ExprDataset::set_RowPosition,
            QZ_VT_NUMBER, L"", L"-1", L"RowPosition Property", QZ_CAT_DATA),
};

_EXPR_OBJMETHOD_INFO kMethods[] = {
    QZ_METHOD(Qz_ExprDataset, GetRowCount, &Qz_ExprDataset::m_GetRowCount, 0, 1, L"GetRowCount()"),
    QZ_METHOD(Qz_ExprDataset, GetColCount, &Qz_ExprDataset::m_GetColCount, 0, 1, L"GetColCount()"),
    QZ_METHOD(Qz_ExprDataset, GetColumn, &Qz_ExprDataset::m_GetColumn, 2, 1, L"GetColumn(nRow,strCol)"),
    QZ_METHOD(Qz_ExprDataset, SetColumn, &Qz_ExprDataset::m_SetColumn, 3, 1, L"SetColumn(nRow,strCol,value)"),
    QZ_METHOD(Qz_ExprDataset, AddRow, &Qz_ExprDataset::m_AddRow, 0, 1, L"AddRow()"),
    QZ_METHOD(Qz_ExprDataset, InsertRow, &Qz_ExprDataset::m_InsertRow, 1, 1, L"InsertRow(nRow)"),
    QZ_METHOD(Qz_ExprDataset, DeleteRow, &Qz_ExprDataset::m_DeleteRow, 1, 1, L"DeleteRow(nRow)"),
    QZ_METHOD(Qz_ExprDataset, ClearData, &Qz_ExprDataset::m_ClearData, 0, 0, L"ClearData()"),
    QZ_METHOD(Qz_ExprDataset, GetRowPos, &Qz_ExprDataset::m_GetRowPos, 0, 1, L"GetRowPos()"),
    QZ_METHOD(Qz_ExprDataset, SetRowPos, &Qz_ExprDataset::m_SetRowPos, 1, 1, L"SetRowPos(nRow)"),
    QZ_METHOD(Qz_ExprDataset, FindRow, &Qz_ExprDataset::m_FindRow, 2, 1, L"FindRow(strCol,value)"),
    QZ_METHOD(Qz_ExprDataset, Sum, &Qz_ExprDataset::m_Sum, 1, 1, L"Sum(strCol)"),
    QZ_METHOD(Qz_ExprDataset, Avg, &Qz_ExprDataset::m_Avg, 1, 1, L"Avg(strCol)"),
    QZ_METHOD(Qz_ExprDataset, Min, &Qz_ExprDataset::m_Min, 1, 1, L"Min(strCol)"),
    QZ_METHOD(Qz_ExprDataset, Max, &Qz_ExprDataset::m_Max, 1, 1, L"Max(strCol)"),
    QZ_METHOD(Qz_ExprDataset, Count, &Qz_ExprDataset::m_Count, 0, 1, L"Count()"),
};

_EXPR_OBJEVENT_INFO kEvents[] = {
    QZ_EVENT(99950, OnLoadCompleted, L"OnLoadCompleted(obj,nErrCode,strErrMsg)", 1),
    QZ_EVENT(99951, OnRowPosChanged, L"OnRowPosChanged(obj,nOldRow,nRow)", 1),
    QZ_EVENT(99952, OnColumnChanged, L"OnColumnChanged(obj,nRow,strColID,varOldValue,varNewValue)", 1),
};

const Qz_Variant& Arg(Qz_VariantList* args, int i)
{
    const Qz_Variant* v = args ? args->GetItem(i) : nullptr;
    return v ? *v : Qz_Variant::EmptyVariant();
}

}  // namespace

QZ_IMPLEMENT_EXPR_TABLES(Qz_ExprDataset, kProps, kMethods, kEvents)

Qz_ExprDataset::Qz_ExprDataset() : m_dataset(), m_nRowPos(-1), m_pData(&m_dataset) {}
Qz_ExprDataset::Qz_ExprDataset(Qz_Dataset* shown) : m_dataset(), m_nRowPos(-1), m_pData(shown ? shown : &m_dataset) {}
Qz_ExprDataset::~Qz_ExprDataset() {}

int Qz_ExprDataset::SetRowPos(int row)
{
    if (row < -1 || row >= m_pData->GetRowCount()) return (int)QZ_ERR_INDEX;
    if (m_nRowPos == row) return 0;
    m_nRowPos = row;
    OnDataChanged();
    return 0;
}

int Qz_ExprDataset::get_Id(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_pData->GetId());
    return 0;
}
int Qz_ExprDataset::set_Id(Qz_VariantList*, const Qz_Variant& v)
{
    m_pData->SetId(v.ToString());
    m_strID = m_pData->GetId();
    return 0;
}
int Qz_ExprDataset::get_RowCount(Qz_VariantList*, Qz_Variant& out)
{
    out.SetInt(m_pData->GetRowCount());
    return 0;
}
int Qz_ExprDataset::get_ColCount(Qz_VariantList*, Qz_Variant& out)
{
    out.SetInt(m_pData->GetColCount());
    return 0;
}
int Qz_ExprDataset::get_RowPosition(Qz_VariantList*, Qz_Variant& out)
{
    out.SetInt(m_nRowPos);
    return 0;
}
int Qz_ExprDataset::set_RowPosition(Qz_VariantList*, const Qz_Variant& v) { return SetRowPos(v.ToInteger()); }

int Qz_ExprDataset::m_GetRowCount(Qz_VariantList*, Qz_Variant& r)
{
    r.SetInt(m_pData->GetRowCount());
    return 0;
}
int Qz_ExprDataset::m_GetColCount(Qz_VariantList*, Qz_Variant& r)
{
    r.SetInt(m_pData->GetColCount());
    return 0;
}
int Qz_ExprDataset::m_GetColumn(Qz_VariantList* args, Qz_Variant& r)
{
    return m_pData->GetColumn(Arg(args, 0).ToInteger(), Arg(args, 1).ToString(), r) == 0 ? 0 : (int)QZ_ERR_INDEX;
}
int Qz_ExprDataset::m_SetColumn(Qz_VariantList* args, Qz_Variant& r)
{
    int ok = m_pData->SetColumn(Arg(args, 0).ToInteger(), Arg(args, 1).ToString(), Arg(args, 2)) == 0;
    r.SetInt(ok ? 1 : 0);
    if (ok) OnDataChanged();
    return ok ? 0 : (int)QZ_ERR_INDEX;
}
int Qz_ExprDataset::m_AddRow(Qz_VariantList*, Qz_Variant& r)
{
    int row = m_pData->AppendRow();
    r.SetInt(row);
    OnDataChanged();
    return 0;
}
int Qz_ExprDataset::m_InsertRow(Qz_VariantList* args, Qz_Variant& r)
{
    int at = Arg(args, 0).ToInteger();
    if (at < 0 || at > m_pData->GetRowCount()) return (int)QZ_ERR_INDEX;
    int row = m_pData->InsertRow(at);
    if (row >= 0 && m_nRowPos >= row) ++m_nRowPos;
    r.SetInt(row);
    OnDataChanged();
    return 0;
}
int Qz_ExprDataset::m_DeleteRow(Qz_VariantList* args, Qz_Variant& r)
{
    int row = Arg(args, 0).ToInteger();
    if (!m_pData->DeleteRow(row)) return (int)QZ_ERR_INDEX;
    if (m_nRowPos > row || m_nRowPos >= m_pData->GetRowCount()) --m_nRowPos;
    r.SetInt(1);
    OnDataChanged();
    return 0;
}
int Qz_ExprDataset::m_ClearData(Qz_VariantList*, Qz_Variant&)
{
    m_pData->DeleteAllRows();
    m_nRowPos = -1;
    OnDataChanged();
    return 0;
}
int Qz_ExprDataset::m_GetRowPos(Qz_VariantList*, Qz_Variant& r)
{
    r.SetInt(m_nRowPos);
    return 0;
}
int Qz_ExprDataset::m_SetRowPos(Qz_VariantList* args, Qz_Variant& r)
{
    int rc = SetRowPos(Arg(args, 0).ToInteger());
    r.SetInt(rc == 0 ? 1 : 0);
    return rc;
}
int Qz_ExprDataset::m_FindRow(Qz_VariantList* args, Qz_Variant& r)
{
    Qz_WString col = Arg(args, 0).ToString();
    Qz_WString want = Arg(args, 1).ToString();
    r.SetInt(-1);
    if (m_pData->GetColIndex(col) < 0) return (int)QZ_ERR_INDEX;
    for (int row = 0; row < m_pData->GetRowCount(); ++row) {
        Qz_Variant v;
        if (m_pData->GetColumn(row, col, v) == 0 && v.ToString() == want) {
            r.SetInt(row);
            break;
        }
    }
    return 0;
}

int Qz_ExprDataset::AggregateColumn(const Qz_Dataset& ds, const wchar_t* col, int kind, Qz_Variant& out)
{
    out.SetEmpty();
    if (ds.GetColIndex(col) < 0) return (int)QZ_ERR_INDEX;
    double sum = 0, best = 0;
    int n = 0;
    for (int row = 0; row < ds.GetRowCount(); ++row) {
        Qz_Variant v;
        if (ds.GetColumn(row, col, v) != 0 || v.IsEmpty() || v.IsNull()) continue;
        double d = v.ToDouble();
        if (n == 0 || (kind == AGG_MIN && d < best) || (kind == AGG_MAX && d > best)) best = d;
        sum += d;
        ++n;
    }
    double value = kind == AGG_SUM ? sum : kind == AGG_AVG ? (n ? sum / n : 0) : best;
    if (value >= -2147483648.0 && value <= 2147483647.0 && value == (double)(int)value) out.SetInt((int)value);
    else out.SetDouble(value);
    return 0;
}

int Qz_ExprDataset::Aggregate(Qz_VariantList* args, Qz_Variant& r, int kind)
{
    return AggregateColumn(*m_pData, Arg(args, 0).ToString(), kind, r);
}
int Qz_ExprDataset::m_Sum(Qz_VariantList* args, Qz_Variant& r) { return Aggregate(args, r, AGG_SUM); }
int Qz_ExprDataset::m_Avg(Qz_VariantList* args, Qz_Variant& r) { return Aggregate(args, r, AGG_AVG); }
int Qz_ExprDataset::m_Min(Qz_VariantList* args, Qz_Variant& r) { return Aggregate(args, r, AGG_MIN); }
int Qz_ExprDataset::m_Max(Qz_VariantList* args, Qz_Variant& r) { return Aggregate(args, r, AGG_MAX); }
int Qz_ExprDataset::m_Count(Qz_VariantList*, Qz_Variant& r)
{
    r.SetInt(m_pData->GetRowCount());
    return 0;
}
