// Qz_Container as a script context: the names an expression inside a
// container reaches.
#include "qz/QzPlatform.h"

namespace {
// The container's own dataset of that Id (not its parents'), or null.
Qz_ExprDataset* OwnDataset(Qz_Container* c, const wchar_t* id)
{
    Qz_PtrList* list = c->GetDatasetList();
    for (int i = 0; i < list->Count(); ++i) {
        Qz_DatasetComp* d = (Qz_DatasetComp*)list->GetItem(i);
        if (d->GetID().CompareNoCase(id) == 0) return d;
    }
    return nullptr;
}

// The main form the container belongs to; without one, the nearest form
// (a Div or a tab page is a form of its own).
Qz_Form* OwningForm(Qz_Container* c)
{
    Qz_Form* nearest = nullptr;
    for (; c; c = c->GetContainer()) {
        if (Qz_MainForm* m = dynamic_cast<Qz_MainForm*>(c)) return m;
        if (!nearest) nearest = dynamic_cast<Qz_Form*>(c);
    }
    return nearest;
}

// The words that name the objects around an expression.
Qz_ExprObject* Keyword(Qz_Container* c, const wchar_t* name)
{
    if (wcscmp(name, L"this") == 0) return c;
    if (wcscmp(name, L"form") == 0) return OwningForm(c);
    if (wcscmp(name, L"parent") == 0) return c->GetContainer();
    if (wcscmp(name, L"global") == 0) return c->GetPlatformGlobal();
    return nullptr;
}

bool ReadVar(Qz_VariableList* vars, const wchar_t* name, Qz_Variant& value)
{
    int i = vars ? vars->FindId(name) : -1;
    if (i < 0) return false;
    value = vars->GetSafeItem(i);
    return true;
}
}  // namespace

int Qz_Container::ResolveName(const wchar_t* name, Qz_Variant& value, Qz_ExprObject*& obj)
{
    obj = nullptr;
    if (GetCtxVar(name, value)) return 1;
    if (Qz_Form* form = dynamic_cast<Qz_Form*>(this)) {
        if (ReadVar(form->GetVariableList(), name, value)) return 1;
    }
    obj = Keyword(this, name);
    if (!obj) {
        Qz_ComponentWrapper* w = FindComponent(name);
        obj = w ? w->GetComponent() : nullptr;
    }
    if (!obj) obj = OwnDataset(this, name);
    if (obj) return 1;
    if (GetParentCtx()) return ResolveIn(GetParentCtx(), name, value, obj);
    if (m_pContainer) return ResolveIn(m_pContainer, name, value, obj);
    Qz_PlatformGlobal* global = GetPlatformGlobal();
    if (global && global != this) {
        // Datasets of the project come after the form's components.
        obj = OwnDataset(global, name);
        if (obj) return 1;
        if (ReadVar(global->GetGlobalVarList(), name, value)) return 1;
    } else if (global && ReadVar(global->GetGlobalVarList(), name, value)) {
        return 1;
    }
    return 0;
}

Qz_ExprObject* Qz_Container::FindMember(Qz_ExprObject* obj, const wchar_t* name)
{
    if (Qz_Container* c = dynamic_cast<Qz_Container*>(obj)) {
        Qz_ComponentWrapper* w = c->FindComponent(name);
        if (w && w->GetComponent()) return w->GetComponent();
        if (Qz_ExprObject* ds = OwnDataset(c, name)) return ds;
    }
    return Qz_ScriptContext::FindMember(obj, name);
}

int Qz_Container::CallFunction(const wchar_t* name, Qz_VariantList& args, Qz_Variant& result, Qz_WString& err)
{
    int n = 0;
    const _EXPR_FUNC_INFO* funcs = GetFuncMap(&n);
    for (int i = 0; i < n; ++i) {
        if (wcscmp(funcs[i].name, name) == 0) {
            result.SetEmpty();
            err.Format(L"'%s' cannot run in an expression.", name);
            return QZ_EXPR_ERR_UNAVAILABLE;
        }
    }
    int rc = Qz_ScriptContext::CallFunction(name, args, result, err);
    if (rc != QZ_EXPR_ERR_NAME || GetParentCtx()) return rc;
    return m_pContainer ? CallFunctionIn(m_pContainer, name, args, result, err) : rc;
}

int Qz_Container::AllowsDataChanges() { return IsRealMode(); }
