// The framework layer's header first: it brings the socket header in before
// the system header.
#include "QzTabPages.h"

#include "NxdMainForm.h"

namespace {

// kErrWrite reports a failed save. A load adds both other codes when the bytes cannot be parsed,
// and kErrNotBuilt alone when parsing worked but MakeInfo failed.
const UINT kErrWrite = 0x83b03053;
const UINT kErrNotXml = 0x83b03001;
const UINT kErrNotBuilt = 0x83b03003;

}  // namespace

// Level 1 has no text of its own and gives the empty string, which SaveFormXml takes as a sign to
// write no Cache element.
const wchar_t* CacheLevelToText(int level)
{
    switch (level) {
    case 0: return L"none";
    case 2: return L"static";
    case 3: return L"session";
    case 4: return L"dynamic";
    default: return L"";
    }
}

// Inverse of CacheLevelToText, ignoring case and outer blanks: " STATIC " gives 2. Level 1 is
// skipped in the loop because it has no text; empty and unknown texts reach it through the final
// return.
int CacheTextToLevel(const wchar_t* text)
{
    Qz_WString t(text);
    t.Trim();
    for (int level = 0; level <= 4; ++level)
        if (level != 1 && t.CompareNoCase(CacheLevelToText(level)) == 0) return level;
    return 1;
}

Qz_NxdMainForm::Qz_NxdMainForm() : m_pCompList(nullptr), m_nCacheLevel(1)
{
    // Design mode must be on for CreateComponentInfo to register anything; it also needs
    // m_pCompList, which starts out null.
    SetDesign(1);
    SetTagID(L"Form");
}

Qz_NxdMainForm::~Qz_NxdMainForm() {}

// True only for a composite whose URL can be read and is not empty. RegisterComponent then lists
// the component but not its children.
int Qz_NxdMainForm::IsCompositeWithUrl(Qz_Component* c)
{
    if (!c || c->IsComposite() != 1) return 0;
    Qz_Variant v;
    return c->GetProperty(L"URL", nullptr, v) == 0 && !v.ToString().IsEmpty();
}

int Qz_NxdMainForm::OnCreateComponent(int n, HWND* out)
{
    if (!m_pDesignSide) return Qz_MainForm::OnCreateComponent(n, out);
    // With a design side attached, that side makes the window instead of the platform; a null
    // handle is reported as -1.
    HWND h = m_pDesignSide->CreateFormWindow(this);
    if (out) *out = h;
    return h ? 0 : -1;
}

void Qz_NxdMainForm::CreateComponentInfo(Qz_ComponentWrapper* wrapper)
{
    if (IsDesign() && m_pCompList) RegisterComponent(wrapper, nullptr, -1);
}

// Adds the component and then, through RegisterChildren, everything nested in it, depth first.
// When the list refuses the component, null is returned and its children are not visited.
Qz_NxdCompItem* Qz_NxdMainForm::RegisterComponent(Qz_ComponentWrapper* wrapper, Qz_NxdCompItem* parent,
                                                  int pageIndex)
{
    if (!m_pCompList || !wrapper) return nullptr;
    Qz_Component* c = wrapper->GetComponent();
    Qz_NxdCompItem* e = m_pCompList->Add(wrapper, NXD_OBJ_COMPONENT, c && c->GetComponentStyle() == 2);
    if (!e) return nullptr;
    e->TypeName = c ? c->GetTagID() : wrapper->GetType();
    if (parent) {
        e->Parent = parent;
        e->PageIndex = pageIndex;
    } else {
        // Only top-level components move to the front; nested ones keep the place Add gave them
        // and are tied to their container by Parent and PageIndex.
        m_pCompList->MoveToFront(e);
    }
    // Called before the children are registered, so the design side hears of a container before
    // its contents.
    if (m_pDesignSide) m_pDesignSide->OnComponentRegistered(this, e, parent, pageIndex);
    const Qz_WString& type = wrapper->GetType();
    if (type.CompareNoCase(L"qzDiv") == 0 || type.CompareNoCase(L"qzPopupDiv") == 0) {
        if (!IsCompositeWithUrl(c)) RegisterChildren(e, nullptr, -1);
    } else if (type.CompareNoCase(L"qzTab") == 0 || type.CompareNoCase(L"qzMultiLineTab") == 0) {
        // Pages are asked for by index until none comes back. A page with a URL is passed over
        // without ending the loop, and the children of page 2, say, get the tab as parent and
        // PageIndex 2.
        for (int i = 0;; ++i) {
            Qz_Component* page = NxdGetContainerPage(c, i);
            if (!page) break;
            if (!IsCompositeWithUrl(page)) RegisterChildren(e, dynamic_cast<Qz_Container*>(page), i);
        }
    }
    return e;
}

void Qz_NxdMainForm::RegisterChildren(Qz_NxdCompItem* container, Qz_Container* pageForm, int pageIndex)
{
    // Without a page the container's own component holds the children; if that is no Qz_Container,
    // nothing is registered.
    Qz_Container* holder = pageForm ? pageForm : dynamic_cast<Qz_Container*>(container->GetComponent());
    if (!holder) return;
    Qz_ComponentWrapperList* list = holder->GetWrapperList();
    for (int i = 0; i < list->Count(); ++i) RegisterComponent(list->GetAt(i), container, pageIndex);
}

// ---------------------------------------------------------------------------
// Form XML
// ---------------------------------------------------------------------------

void Qz_NxdMainForm::WriteVariables(Qz_DOMElement* window)
{
    // The form's own list comes last and has no type name, so its variables are written without a
    // Type attribute.
    struct {
      Qz_VariableList* list;
      const wchar_t* type;
    } lists[] = {{&m_shared, L"Share"}, {&m_global, L"Global"}, {&m_appGlobal, L"AGlob"}, {GetVariableList(), nullptr}};
    Qz_DOMElement* vars = nullptr;
    for (auto& l : lists) {
        for (int i = 0; i < l.list->Count(); ++i) {
            // Made at the first variable, so a form without variables gets no empty element.
            if (!vars) vars = window->AddChildElement(QZ_NODE_ELEMENT, L"Variables");
            if (!vars) return;
            Qz_DOMElement* v = vars->AddChildElement(QZ_NODE_EMPTY, L"Var");
            v->AddAttrStr(L"Id", l.list->Id(i));
            v->AddAttrStr(L"Value", l.list->GetSafeItem(i).ToString());
            if (l.type) v->AddAttrStr(L"Type", l.type);
        }
    }
}

// The platform leaves "Variables" to the designer: each "Var" goes to the
// list its Type names, so that a save writes it back as it was read.
void Qz_NxdMainForm::ReadVariables(Qz_DOMElement* window)
{
    Qz_DOMElement* vars = window ? window->GetChildElement(L"Variables") : nullptr;
    for (int i = 0; vars && i < vars->GetChildElementCount(); ++i) {
        Qz_DOMElement* v = vars->GetChildElement(i);
        if (v->GetTag().CompareNoCase(L"Var") != 0) continue;
        Qz_WString type(v->GetAttrItemNN(L"Type"));
        // A missing or unknown Type puts the variable in the form's own list.
        Qz_VariableList* list = type.CompareNoCase(L"Share") == 0    ? &m_shared
                                : type.CompareNoCase(L"Global") == 0 ? &m_global
                                : type.CompareNoCase(L"AGlob") == 0  ? &m_appGlobal
                                                                     : GetVariableList();
        list->AddStr(v->GetAttrItemNN(L"Id"), v->GetAttrItemNN(L"Value"));
    }
}

Qz_Result Qz_NxdMainForm::SaveFormXml(Qz_Buffer& out, const wchar_t* script, int cp, int embedScript,
                                      const wchar_t* charset, const wchar_t* scriptFile)
{
    Qz_Result result;
    // A cp of -1 is passed on as 0. The resolved page serves both the document's character set and
    // the final write, so the two agree.
    const UINT page = qz_resolvecodepage(cp == -1 ? 0 : (UINT)cp);
    Qz_XmlDOM doc(page);
    doc.SetCharSet(page, charset && *charset ? charset : nullptr, 1);
    Qz_DOMElement* window = doc.GetRootList().AddElement(QZ_NODE_ELEMENT, L"Window");
    if (!window) {
        result.AddMsg(kErrWrite, L"NxdContainer", 259);
        return result;
    }
    // A script kept outside the form is named by file name only: forms\a.js has its backslash at 5
    // and becomes a.js. The script argument is not used in this case.
    if (!embedScript) {
        Qz_WString tml(scriptFile ? scriptFile : L"");
        int slash = tml.ReverseFind(L'\\');
        if (slash > 0) tml = tml.Mid(slash + 1);
        window->AddAttrStr(L"tml", tml);
    }
    const wchar_t* cache = CacheLevelToText(m_nCacheLevel);
    if (*cache) window->AddChildElement(QZ_NODE_EMPTY, L"Cache")->AddAttrStr(L"Type", cache);
    WriteVariables(window);
    SaveXML(window, L"Form");
    if (embedScript) {
        // A null script is written as an empty Script element.
        if (Qz_DOMElement* s = window->AddChildElement(QZ_NODE_ELEMENT, L"Script")) s->SetCData(script ? script : L"");
    }
    const int written = doc.SaveXML(out, 1, page);
    if (written <= 0) result.AddMsg(kErrWrite, L"NxdContainer", 259);
    else if (result.GetCount() > 0) result.AddMsg(kErrWrite, L"NxdContainer", 263);
    return result;
}

Qz_Result Qz_NxdMainForm::LoadFormXml(const wchar_t* origin, const Qz_Buffer& bytes)
{
    // Everything of the former form goes before parsing, so a failed load leaves an empty form.
    // The variable lists must be emptied too, or ReadVariables would add to the old entries.
    Qz_Container::Clear();
    m_shared.RemoveAll();
    m_global.RemoveAll();
    m_appGlobal.RemoveAll();
    GetVariableList()->RemoveAll();
    Qz_Result result;
    Qz_XmlDOM* doc = GetXmlDOM();
    doc->GetRootList().RemoveAll();
    if (!doc->LoadXML(bytes)) {
        // Drops whatever a failed parse left in the document.
        doc->GetRootList().RemoveAll();
        result.AddMsg(kErrNotXml, origin, 295);
        result.AddMsg(kErrNotBuilt, origin, 296);
        return result;
    }
    Qz_WString cacheType;
    const int rc = MakeInfo(*doc, cacheType);
    // An unknown cache text becomes level 1; when the form gives none, the level stays as it was.
    if (!cacheType.IsEmpty()) m_nCacheLevel = CacheTextToLevel(cacheType);
    // ReadVariables accepts a null window, so a document without that element simply adds no
    // variables.
    ReadVariables(doc->GetRootList().FindTagRecurs(L"Window"));
    InitScriptService();
    result.SetCode(rc);
    // OnScriptLoaded runs only when MakeInfo succeeded; otherwise its return code and one message
    // go back to the caller.
    if (rc != 0) result.AddMsg(kErrNotBuilt, origin, 288);
    else OnScriptLoaded(3);
    return result;
}
