// Script contexts: where an expression's names are looked up.
#include "qz/QzExpr.h"

namespace {
// A scripted view on a dataset of a context's list.
class DatasetView : public Qz_ExprDataset {
 public:
  explicit DatasetView(Qz_Dataset* ds) : Qz_ExprDataset(ds) { m_strID = ds->GetId(); }
  Qz_Dataset* Shown() const { return m_pData; }
};
}  // namespace

Qz_ScriptContext::Qz_ScriptContext(Qz_ScriptContext* parent, Qz_Script* script, Qz_VariableList* vars)
    : m_pParentCtx(parent), m_pCtxScript(script), m_pCtxVars(vars ? vars : &m_ownCtxVars), m_ownCtxVars()
{
}

Qz_ScriptContext::~Qz_ScriptContext() {}

void Qz_ScriptContext::SetCtxVar(const wchar_t* name, const Qz_Variant& value) { m_pCtxVars->Add(name, value); }

int Qz_ScriptContext::GetCtxVar(const wchar_t* name, Qz_Variant& out) const
{
    int i = m_pCtxVars->FindId(name);
    if (i < 0) {
        out.SetEmpty();
        return 0;
    }
    out = m_pCtxVars->GetSafeItem(i);
    return 1;
}

int Qz_ScriptContext::ResolveName(const wchar_t* name, Qz_Variant& value, Qz_ExprObject*& obj)
{
    obj = nullptr;
    if (GetCtxVar(name, value)) return 1;
    return m_pParentCtx ? m_pParentCtx->ResolveName(name, value, obj) : 0;
}

Qz_ExprObject* Qz_ScriptContext::FindMember(Qz_ExprObject* obj, const wchar_t* name)
{
    return m_pParentCtx ? m_pParentCtx->FindMember(obj, name) : nullptr;
}

int Qz_ScriptContext::CallFunction(const wchar_t* name, Qz_VariantList& args, Qz_Variant& result, Qz_WString& err)
{
    result.SetEmpty();
    Qz_Script* script = GetScript();
    if (script && script->HasFunction(name)) {
        err.Format(L"The script function '%s' cannot run in an expression here.", name);
        return QZ_EXPR_ERR_UNAVAILABLE;
    }
    return m_pParentCtx ? m_pParentCtx->CallFunction(name, args, result, err) : QZ_EXPR_ERR_NAME;
}

// ---------------------------------------------------------------------------

Qz_DatasetCtx::Qz_DatasetCtx(Qz_ScriptContext* parent, Qz_Script* script, Qz_Dataset* dataset, Qz_VariableList* vars,
                             Qz_DatasetList* datasets)
    : Qz_ScriptContext(parent, script, vars),
      m_pDataset(dataset),
      m_pDatasets(datasets),
      m_views(),
      m_nRow(0),
      m_nRow2(0),
      m_nFlag(0),
      m_nExtra(-1)
{
}

Qz_DatasetCtx::~Qz_DatasetCtx()
{
    for (int i = 0; i < m_views.Count(); ++i) delete (DatasetView*)m_views.GetItem(i);
}

void Qz_DatasetCtx::SetRowPosition(int row, int row2, int flag, int extra)
{
    m_nRow = row;
    m_nRow2 = row2;
    m_nFlag = flag;
    m_nExtra = extra;
}

void Qz_DatasetCtx::GetRowPosition(int& row, int& row2, int& flag, int& extra) const
{
    row = m_nRow;
    row2 = m_nRow2;
    flag = m_nFlag;
    extra = m_nExtra;
}

int Qz_DatasetCtx::ResolveName(const wchar_t* name, Qz_Variant& value, Qz_ExprObject*& obj)
{
    obj = nullptr;
    if (m_pDataset && m_pDataset->GetColIndex(name) >= 0) {
        // A row outside the dataset leaves the value empty.
        m_pDataset->GetColumn(m_nRow, name, value);
        return 1;
    }
    if (GetCtxVar(name, value)) return 1;
    Qz_Dataset* ds = m_pDatasets ? m_pDatasets->GetSafeItem(name) : nullptr;
    if (ds) {
        for (int i = 0; i < m_views.Count() && !obj; ++i) {
            DatasetView* v = (DatasetView*)m_views.GetItem(i);
            if (v->Shown() == ds) obj = v;
        }
        if (!obj) {
            DatasetView* v = new DatasetView(ds);
            m_views.Add(v);
            obj = v;
        }
        return 1;
    }
    return GetParentCtx() ? GetParentCtx()->ResolveName(name, value, obj) : 0;
}
