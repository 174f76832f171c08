// The form base the container components share.
#include "QzContainerBase.h"

// Turns property texts into stored values and back for the form classes that share this base, runs
// their script methods and passes errors to the parent container. Accessors and methods answer 0
// for success or an error code, and the methods that check arguments set their result first, so it
// is defined on failure too. The property tables name these accessors. SaveChangedRows walks the
// same tables, calls the getters and writes the values that differ from the defaults, so a
// getter's text and its row's default have to stay comparable.
int QzContainerBoolText(const Qz_Variant& v)
{
    Qz_WString t = v.ToString();
    t.Trim();
    return qz_stricmp2W(t, L"TRUE") == 0 || qz_stricmp2W(t, L"1") == 0;
}

int QzTabBorderCode(const wchar_t* text)
{
    // The index of a name is the code answered, so the order must match the QZ_TABBORDER values:
    // SUNKEN stands at index 3, which is QZ_TABBORDER_SUNKEN. A null text matches nothing and
    // gives DEFAULT.
    static const wchar_t* const kNames[] = {L"NONE", L"FLAT", L"RAISED", L"SUNKEN", L"DEFAULT", L"SUNKENEDGE", L"RAISEDEDGE"};
    for (int i = 0; i < 7; ++i)
        if (text && qz_stricmp2W(text, kNames[i]) == 0) return i;
    return QZ_TABBORDER_DEFAULT;
}

int QzTabLocationCode(const wchar_t* text)
{
    // Here the code stands beside the name, because Default and Top share one. A null text falls
    // through to the top location.
    static const struct {
        const wchar_t* name;
        int code;
    } kNames[] = {{L"Default", QZ_TABLOC_TOP}, {L"Top", QZ_TABLOC_TOP}, {L"Left", QZ_TABLOC_LEFT},
                  {L"Right", QZ_TABLOC_RIGHT}, {L"Bottom", QZ_TABLOC_BOTTOM}};
    for (const auto& n : kNames)
        if (text && qz_stricmp2W(text, n.name) == 0) return n.code;
    return QZ_TABLOC_TOP;
}

// The starting LayoutRtl equals the default of its table row; with another text here
// SaveChangedRows would write the attribute for an untouched object.
QzContainerForm::QzContainerForm()
    : m_bDropMode(0), m_bDragMode(0), m_strLayoutRtl(L"Language"), m_strStatus(), m_strVer(), m_strNxdAttrib(L"7")
{
}

QzContainerForm::~QzContainerForm() {}

int QzContainerForm::GetFlag(int flag, Qz_Variant& out)
{
    out.SetStr(flag ? L"TRUE" : L"FALSE");
    return 0;
}

int QzContainerForm::SetFlag(int& flag, const Qz_Variant& v)
{
    flag = QzContainerBoolText(v);
    return 0;
}

int QzContainerForm::set_Right(Qz_VariantList*, const Qz_Variant& v)
{
    RECT r = GetRect();
    r.right = v.ToInteger();
    // The left edge stays where it is, so a right edge before it gives width 0: with left 10, a
    // Right of 4 is stored as 10.
    if (r.right < r.left) r.right = r.left;
    SetRect(r);
    return 0;
}

int QzContainerForm::set_Bottom(Qz_VariantList*, const Qz_Variant& v)
{
    RECT r = GetRect();
    r.bottom = v.ToInteger();
    if (r.bottom < r.top) r.bottom = r.top;
    SetRect(r);
    return 0;
}

int QzContainerForm::set_TabOrder(Qz_VariantList*, const Qz_Variant& v)
{
    Qz_WString t = v.ToString();
    t.Trim();
    // A text of blanks counts as empty because of the trimming; other values are handed on
    // untrimmed.
    return Qz_Component::set_TabOrder(nullptr, t.IsEmpty() ? Qz_Variant(0) : v);
}

int QzContainerForm::get_FixedFont(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_fixedFont.GetStr());
    return 0;
}

int QzContainerForm::set_FixedFont(Qz_VariantList*, const Qz_Variant& v)
{
    Qz_FontInfo f;
    if (!f.SetStr(v.ToString())) f.Clear();  // an empty or unreadable text is the default font
    m_fixedFont = f;
    return 0;
}

int QzContainerForm::get_FontName(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_font.GetFace().IsEmpty() ? Qz_WString(L"Default") : m_font.GetFace());
    return 0;
}

int QzContainerForm::set_FontName(Qz_VariantList*, const Qz_Variant& v)
{
    m_font.SetFace(v.ToString());
    // While m_nInit is set the new face is just stored and ChangeFont is not called; set_FontSize
    // does the same.
    if (!m_nInit) ChangeFont();
    return 0;
}

int QzContainerForm::get_FontSize(Qz_VariantList*, Qz_Variant& out)
{
    out.SetInt(m_font.GetSize());
    return 0;
}

int QzContainerForm::set_FontSize(Qz_VariantList*, const Qz_Variant& v)
{
    Qz_WString t = v.ToString();
    // An empty text becomes -1, the default text of the FontSize row on the pages, where ToInteger
    // would have had nothing to convert.
    m_font.SetSize(t.IsEmpty() ? -1 : v.ToInteger());
    if (!m_nInit) ChangeFont();
    return 0;
}

int QzContainerForm::get_LayoutRtl(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strLayoutRtl);
    return 0;
}

int QzContainerForm::set_LayoutRtl(Qz_VariantList*, const Qz_Variant& v)
{
    Qz_WString t = v.ToString();
    // A text outside the list is refused and the old value stays. The list repeats the choices of
    // the LayoutRtl row in the property tables, so the two have to change together.
    if (!QzIsChoice(t, L"Language,False,True")) return (int)QZ_ERR_INDEX;
    m_strLayoutRtl = t;
    return 0;
}

int QzContainerForm::method_Click(Qz_VariantList*, Qz_Variant& r)
{
    r.SetInt(0);
    // Without a window, or in design mode, the call does nothing and still succeeds.
    if (m_hWnd && !m_nDesign) {
        Qz_VariantList args;
        args.Add(Qz_Variant(0));
        args.Add(Qz_Variant(0));
        FireEvent(QZ_EV_ONCLICK, &args, nullptr);
    }
    return 0;
}

int QzContainerForm::method_SetFont(Qz_VariantList* args, Qz_Variant& r)
{
    r.SetInt(0);
    if (!args || args->Count() < 2) return (int)QZ_ERR_ARGCOUNT;
    // Builds the combined text set_Font takes: Default and 9 give "Default,9", and a third
    // argument B gives "Default,9,B". An empty third argument adds no comma.
    Qz_WString text = args->GetItem(0)->ToString();
    text += L",";
    text += args->GetItem(1)->ToString();
    if (args->Count() > 2 && !args->GetItem(2)->ToString().IsEmpty()) {
        text += L",";
        text += args->GetItem(2)->ToString();
    }
    return set_Font(nullptr, Qz_Variant(text.GetString()));
}

int QzContainerForm::method_GetForm(Qz_VariantList*, Qz_Variant& r)
{
    Qz_Container* c = GetWindowContext();
    if (c) r.SetObject(c);
    else r.SetEmpty();
    return 0;
}

int QzContainerForm::method_IsExistVar(Qz_VariantList* args, Qz_Variant& r)
{
    r.SetInt(0);
    if (!args || args->Count() < 1) return (int)QZ_ERR_ARGCOUNT;
    Qz_WString name = args->GetItem(0)->ToString();
    // The search starts at this form. A container that is not a Qz_Form is passed over without
    // ending the climb.
    for (Qz_Container* c = this; c; c = c->GetContainer()) {
        Qz_Form* f = dynamic_cast<Qz_Form*>(c);
        if (f && f->GetVariableList()->FindId(name) >= 0) {
            r.SetInt(1);
            break;
        }
        // Going on to the outer container needs a true second argument; without it the loop ends
        // after this form.
        if (args->Count() < 2 || !QzContainerBoolText(*args->GetItem(1))) break;
    }
    return 0;
}

int QzContainerForm::method_IsExistFunc(Qz_VariantList* args, Qz_Variant& r)
{
    r.SetInt(0);
    if (!args || args->Count() < 1) return (int)QZ_ERR_ARGCOUNT;
    Qz_WString name = args->GetItem(0)->ToString();
    // Same climb as in method_IsExistVar, but the container's script is asked, so no cast to a
    // form is needed.
    for (Qz_Container* c = this; c; c = c->GetContainer()) {
        if (c->GetScript()->HasFunction(name)) {
            r.SetInt(1);
            break;
        }
        if (args->Count() < 2 || !QzContainerBoolText(*args->GetItem(1))) break;
    }
    return 0;
}

int QzContainerForm::method_ResizeScroll(Qz_VariantList*, Qz_Variant& r)
{
    r.SetInt(0);
    ResizeScroll();
    return 0;
}

void QzContainerForm::ReportTo(const wchar_t* source, UINT code, int line, int always, const wchar_t* a1,
                               const wchar_t* a2, const wchar_t* a3)
{
    // Without a parent container the message is dropped, even when always is set.
    if (!m_pContainer || !(always || m_pContainer->IsSystemLogMode())) return;
    Qz_Result r;
    r.AddMsg(code, source, line, a1, a2, a3);
    m_pContainer->OnSystemError(r);
}

void QzContainerForm::ReportResult(Qz_Result& r)
{
    if (m_pContainer) m_pContainer->OnSystemError(r);
}

int QzContainerForm::LoadContentsDocument(Qz_XmlDOM& doc, const wchar_t* source, const wchar_t* text, int line)
{
    doc.Clear();
    if (!text || !*text) return 0;  // no text: no pages
    if (!doc.LoadXML(text)) {
        // Cleared again because a failed load may have left something behind; callers get an empty
        // document together with the error code.
        doc.Clear();
        Qz_Result r;
        r.AddMsg(QZ_ERR_NOT_XML, source, line, text);
        r.AddMsg(QZ_ERR_CONTENTS, source, line, GetID());
        ReportResult(r);
        return (int)QZ_ERR_CONTENTS;
    }
    return 0;
}

namespace {
int SameValue(int type, const Qz_WString& a, const wchar_t* b)
{
    // Values are compared by meaning, so a different spelling of the default is not saved: as
    // numbers "08" and "8" are equal, and fonts are compared after both texts went through
    // Qz_FontInfo.
    switch (type) {
    case QZ_VT_NUMBER: return _wtoi(a) == _wtoi(b);
    case QZ_VT_COLOR: return GetColorValue(a) == GetColorValue(b);
    case QZ_VT_FONT: {
        Qz_FontInfo x, y;
        x.SetStr(a);
        y.SetStr(b);
        return x.GetStr() == y.GetStr();
    }
    default: return qz_stricmp2W(a, b) == 0;
    }
}
}  // namespace

void QzContainerForm::SaveChangedRows(Qz_DOMElement* e, const wchar_t* const* skip)
{
    e->AddAttrStr(L"Id", GetID());
    int n = GetObjPropMapCount();
    for (int k = 0; k < n; ++k) {
        const _EXPR_OBJPROP_INFO* row = GetDeclaredProp(k);
        // Id is already written above, and Right and Bottom follow from position and size, so
        // writing them would store the same edges twice.
        if (!row || !row->set || row->type == QZ_VT_READONLY || row->type == QZ_VT_HIDDEN ||
            row->type == QZ_VT_CONTENTS || row->type == QZ_VT_HIDDENCONTENTS || qz_stricmp2W(row->name, L"ID") == 0 ||
            qz_stricmp2W(row->name, L"Right") == 0 || qz_stricmp2W(row->name, L"Bottom") == 0)
            continue;
        int skipped = 0;
        // skip may be null; otherwise a null pointer has to end it, since the loop has no count.
        for (const wchar_t* const* s = skip; s && *s && !skipped; ++s) skipped = qz_stricmp2W(row->name, *s) == 0;
        if (skipped) continue;
        Qz_Variant v;
        // A row whose getter fails is left out, and the remaining rows are still written.
        if (row->get(this, nullptr, v) != 0) continue;
        Qz_WString text = v.ToString();
        if (!SameValue(row->type, text, row->defText)) e->AddAttrStr(row->name, text);
    }
}
