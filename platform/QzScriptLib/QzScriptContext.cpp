// Script contexts: where an expression's names are looked up.
#include "qz/QzExpr.h"

namespace {
// A scripted view on a dataset of a context's list.
class DatasetView : public Qz_ExprDataset {
 public:
  // The id is copied here, so a later change of the dataset's id does not show until Refresh
  // copies it again.
  explicit DatasetView(Qz_Dataset* ds) : Qz_ExprDataset(ds) { m_strID = ds->GetId(); }
  Qz_Dataset* Shown() const { return m_pData; }
  // After the dataset changed under the view: its id, and a cursor that
  // is no longer on a row goes back to none.
  void Refresh()
  {
      m_strID = m_pData->GetId();
      // Rows count from 0: with the cursor on 4 and the dataset cut to 4 rows, 4 >= 4 resets it to
      // -1. A cursor already at -1 passes untouched.
      if (GetRowPos() >= m_pData->GetRowCount()) SetRowPos(-1);
  }
};

// How many parent links the lookup in progress has followed.
thread_local int t_chain = 0;

// Counts one link while alive; Over() past the bound.
class ChainStep {
 public:
  // Counting comes before the Over() test, so exactly QZ_EXPR_MAX_CTX_CHAIN links may be followed
  // and the next one is refused. The destructor takes the link back on every return path, which
  // keeps one lookup from using up the bound of the next.
  ChainStep() { ++t_chain; }
  ~ChainStep() { --t_chain; }
  bool Over() const { return t_chain > QZ_EXPR_MAX_CTX_CHAIN; }
};
}  // namespace

// Follows one parent link for a name. Answers 0 at the end of the chain, leaving value as the
// caller set it, and an error code when the chain is too long; otherwise the answer is the
// parent's.
int Qz_ScriptContext::ResolveIn(Qz_ScriptContext* next, const wchar_t* name, Qz_Variant& value, Qz_ExprObject*& obj)
{
    obj = nullptr;
    if (!next) return 0;
    ChainStep step;
    if (step.Over()) {
        value.SetEmpty();
        return QZ_EXPR_ERR_DEPTH;
    }
    return next->ResolveName(name, value, obj);
}

Qz_ExprObject* Qz_ScriptContext::FindMemberIn(Qz_ScriptContext* next, Qz_ExprObject* obj, const wchar_t* name)
{
    if (!next) return nullptr;
    ChainStep step;
    // A pointer result has no room for an error code, so a chain that is too long looks like a
    // member not found.
    return step.Over() ? nullptr : next->FindMember(obj, name);
}

// The end of the chain permits changes, so a context without a parent answers 1. A chain that is
// too long, such as a loop of parents, answers 0.
int Qz_ScriptContext::AllowsDataChangesIn(Qz_ScriptContext* next)
{
    if (!next) return 1;
    ChainStep step;
    return step.Over() ? 0 : next->AllowsDataChanges();
}

int Qz_ScriptContext::CallFunctionIn(Qz_ScriptContext* next, const wchar_t* name, Qz_VariantList& args,
                                     Qz_Variant& result, Qz_WString& err)
{
    result.SetEmpty();
    // err stays untouched here; only the code tells the caller that no context knew the name.
    if (!next) return QZ_EXPR_ERR_NAME;
    ChainStep step;
    if (step.Over()) {
        err.Format(L"The chain of contexts is longer than %d (a context is its own parent).",
                   (int)QZ_EXPR_MAX_CTX_CHAIN);
        return QZ_EXPR_ERR_DEPTH;
    }
    return next->CallFunction(name, args, result, err);
}

// A list passed in vars is shared, not copied: SetCtxVar writes into it, and it must outlive the
// context.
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
    // The nearest context wins, so a variable here hides one of the same name in a parent. A miss
    // empties value before the parent is asked.
    if (GetCtxVar(name, value)) return 1;
    return ResolveIn(m_pParentCtx, name, value, obj);
}

Qz_ExprObject* Qz_ScriptContext::FindMember(Qz_ExprObject* obj, const wchar_t* name)
{
    return FindMemberIn(m_pParentCtx, obj, name);
}

int Qz_ScriptContext::AllowsDataChanges() { return AllowsDataChangesIn(m_pParentCtx); }

int Qz_ScriptContext::CallFunction(const wchar_t* name, Qz_VariantList& args, Qz_Variant& result, Qz_WString& err)
{
    result.SetEmpty();
    Qz_Script* script = GetScript();
    // A function of this name in the script ends the search with an error, even if a parent could
    // run one of the same name.
    if (script && script->HasFunction(name)) {
        err.Format(L"The script function '%s' cannot run in an expression here.", name);
        return QZ_EXPR_ERR_UNAVAILABLE;
    }
    return CallFunctionIn(m_pParentCtx, name, args, result, err);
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

Qz_DatasetCtx::~Qz_DatasetCtx() { DropViews(); }

// Deletes the views, so pointers handed out earlier by ViewOf are dead afterwards. Both lists are
// emptied together because m_viewed records the dataset list the views belong to.
void Qz_DatasetCtx::DropViews()
{
    for (int i = 0; i < m_views.Count(); ++i) delete (DatasetView*)m_views.GetItem(i);
    m_views.RemoveAll();
    m_viewed.RemoveAll();
}

// The view of a dataset of the list. When the list no longer holds the
// datasets it held when the views were made, they are all made anew.
Qz_ExprObject* Qz_DatasetCtx::ViewOf(Qz_Dataset* ds)
{
    bool same = m_viewed.Count() == m_pDatasets->Count();
    // Compares pointers by position without reading the old datasets, which may be gone. A mere
    // reorder from A, B to B, A also rebuilds.
    for (int i = 0; same && i < m_viewed.Count(); ++i) same = m_viewed.GetItem(i) == m_pDatasets->GetItem(i);
    if (!same) {
        DropViews();
        for (int i = 0; i < m_pDatasets->Count(); ++i) m_viewed.Add(m_pDatasets->GetItem(i));
    }
    for (int i = 0; i < m_views.Count(); ++i) {
        DatasetView* v = (DatasetView*)m_views.GetItem(i);
        if (v->Shown() == ds) {
            v->Refresh();
            return v;
        }
    }
    // Views are made on first use and kept, so repeated lookups of a dataset share one object and
    // its cursor.
    DatasetView* v = new DatasetView(ds);
    m_views.Add(v);
    return v;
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

// Looks in the dataset's columns, then the variables, then the dataset list, then the parent; a
// column therefore hides a variable of the same name. For a listed dataset the result is in obj,
// and value is left empty.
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
        obj = ViewOf(ds);
        return 1;
    }
    return ResolveIn(GetParentCtx(), name, value, obj);
}
