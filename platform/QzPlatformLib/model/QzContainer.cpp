// Qz_Container: creating, finding and destroying child components, the
// registry lookup, datasets, resources and error reporting.
#include "qz/QzPlatform.h"

namespace {
// Keeps a container's child components in a wrapper list whose order is both z-order and save
// order. An XML element is looked up by tag, turned into a component and given a wrapper; one that
// fails is held back beside the wrapper before it, so that saving puts it in the same place.
// DestroyComponent undoes one creation and Clear repeats it for the whole list, then frees the
// datasets and other data. Fonts, errors, events and the run mode are settled by climbing the
// parent containers, and some lookups end at the platform global.
const wchar_t kSource[] = L"Qz_Container";

// An element that could not be made into a component, and the wrapper it
// follows in the child list (null: before the first).
struct Opaque {
    Qz_DOMElement elem;
    // Points to a wrapper it does not own, so DestroyComponent has to redirect it before that
    // wrapper is deleted.
    Qz_ComponentWrapper* after;
};

const _EXPR_OBJPROP_INFO kCtxProps[] = {
    {L"Width", nullptr, nullptr, -1, 0, 0, QZ_VT_NUMBER, L"", L"", 0, L"Width Property", QZ_CAT_POSITION},
    {L"Height", nullptr, nullptr, -1, 0, 0, QZ_VT_NUMBER, L"", L"", 0, L"Height Property", QZ_CAT_POSITION},
    {L"Title", nullptr, nullptr, -1, 0, 0, QZ_VT_TEXT, L"", L"", 0, L"Title Property", QZ_CAT_MISC},
    {L"Status", nullptr, nullptr, -1, 0, 0, QZ_VT_TEXT, L"", L"", 0, L"Status Property", QZ_CAT_MISC},
    {L"URL", nullptr, nullptr, -1, 0, 0, QZ_VT_TEXT, L"", L"", 0, L"URL Property", QZ_CAT_MISC},
    {L"StartXML", nullptr, nullptr, -1, 0, 0, QZ_VT_READONLY, L"", L"", 0, L"StartXML Property", QZ_CAT_MISC},
};

// CallFunction refuses, in an expression, a name found in the table GetFuncMap returns, before it
// tries the base class. A name added here therefore becomes unavailable to expressions too. That
// match is case-sensitive.
const _EXPR_FUNC_INFO kContainerFuncs[] = {
    {L"Dialog", 0, L"Dialog(url,arg,style,x,y,w,h)"},
    {L"Open", 0, L"Open(url)"},
    {L"NewWindow", 0, L"NewWindow(id,url,vars,options,x,y,w,h)"},
    {L"Close", 0, L"Close(result)"},
    {L"Exit", 0, L"Exit()"},
    {L"SetTitle", 0, L"SetTitle(str)"},
    {L"GetVariable", 0, L"GetVariable(name)"},
    {L"SetVariable", 0, L"SetVariable(name,value)"},
    {L"Transaction", 0, L"Transaction(svcId,inDatasets,outDatasets,vars,callback)"},
};
}  // namespace

Qz_Container::Qz_Container()
    : m_nCreationCounter(0), m_pAppGroup(nullptr), m_pFontCache(nullptr), m_pGlobal(nullptr)
{
}

Qz_Container::~Qz_Container()
{
    // Runs first, while the parent link and the font cache still exist, because components being
    // destroyed may reach for both.
    Clear();
    if (Qz_Container* parent = m_pContainer) parent->UnRegisterChildContainer(this);
    // Containers still registered here outlive this one. Without their link cut, their climbs for
    // fonts, datasets or errors would go through a deleted parent.
    for (int i = 0; i < m_children.Count(); ++i) ((Qz_Container*)m_children.GetItem(i))->m_pContainer = nullptr;
    delete m_pFontCache;
}

// Steps: refuse an Id a direct child has; resolve the module and make the
// object; initialise and create it (control id 1000 + creation index); add
// its wrapper at the top of the z-order.
void Qz_Container::NotifyDatasetChanged(Qz_ExprDataset* ds)
{
    for (int i = 0; i < m_wrappers.Count(); ++i) {
        Qz_Component* c = m_wrappers.GetAt(i) ? m_wrappers.GetAt(i)->GetComponent() : nullptr;
        if (!c) continue;
        c->OnBindDataChanged(ds);
        // A nested container passes the change on to its own children, so one call covers the
        // whole subtree, each container before what it holds.
        if (Qz_Container* inner = dynamic_cast<Qz_Container*>(c)) inner->NotifyDatasetChanged(ds);
    }
}

void Qz_Container::ShowBoundData()
{
    if (!IsRealMode()) return;
    // Climbs from this container to the outermost for the datasets, but tells only this
    // container's own subtree about them. Siblings and parents are not refreshed.
    for (Qz_Container* p = this; p; p = p->GetContainer()) {
        Qz_PtrList* list = p->GetDatasetList();
        for (int i = 0; i < list->Count(); ++i) NotifyDatasetChanged((Qz_DatasetComp*)list->GetItem(i));
    }
}

int Qz_Container::CreateComponent(const wchar_t* regId, const wchar_t* newId, const wchar_t* className,
                                  const wchar_t* module, const wchar_t* style, Qz_VariableList* props,
                                  Qz_DOMElement* xml, int creationIndex)
{
    // A null or empty Id gets the same code as a duplicate. Only direct children are searched, so
    // a nested container may use the same Id again.
    if (!newId || !*newId || m_wrappers.Find(newId)) return (int)QZ_ERR_DUPLICATE_ID;
    Qz_ModuleResolution res;
    int rc = QzResolveComponentModule(module, className, res);
    if (rc != 0) return rc;
    Qz_Component* c = QzCreateComponentObject(res.module, className);
    if (!c) return (int)QZ_ERR_CLASS_UNKNOWN;
    c->InitObject(this, className);
    // The registry id doubles as the XML tag: SaveChildrenXML hands it to SaveXML as the element
    // name, so the child is written under the tag it was read from.
    c->SetTagID(regId);
    rc = c->CreateComponent(newId, props, xml, QZ_COMPONENT_CTLID_BASE + creationIndex, IsRealMode() ? 0 : 1);
    // Nothing has been registered or listed yet, so destroying and freeing the object is the whole
    // of the undoing.
    if (rc != 0) {
        c->DestroyComponent();
        QzFreeComponentObject(c);
        return rc;
    }
    if (Qz_Container* child = dynamic_cast<Qz_Container*>(c)) RegisterChildContainer(child);
    // The wrapper list is the z-order, the last on top; the system puts a
    // new child window at the bottom.
    if (HWND h = c->GetHandle())
        SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    Qz_ComponentWrapper* w = new Qz_ComponentWrapper;
    w->Set(className, newId, module, style);
    w->SetComponent(c);
    w->SetCreationIndex(creationIndex);
    // Added at the end and only on success. CreateComponentFromXml relies on this when it takes
    // the last wrapper as the new one.
    m_wrappers.Add(w);
    return 0;
}

int Qz_Container::LoadComponent(const wchar_t* module, Qz_VariableList* params)
{
    Qz_WString base = Qz_ComponentModuleCache::NormalizeModule(module);
    if (base.IsEmpty()) return (int)QZ_ERR_MODULE_NOT_LOADED;
    // A Path parameter overrides the platform's component folder; an empty one falls back to it.
    Qz_WString folder = params ? params->GetSafeItem(L"Path").ToString() : Qz_WString();
    if (folder.IsEmpty()) folder = GetPlatformGlobalMng()->GetComponentPath();
    // A module whose normalised name is Grid is loaded from Grid320U.dll.
    Qz_WString file = base + L"320U.dll";
    return GetPlatformGlobalMng()->GetModuleCache()->Load(folder, file, base) ? 0 : (int)QZ_ERR_MODULE_NOT_LOADED;
}

// Asks the project's registry first and the built-in templates second, so a project entry wins
// over a template with the same id. Returns nonzero when found; the three texts are emptied first,
// so nothing from an earlier call is left in them.
int Qz_Container::FindComponentEntry(const wchar_t* regId, Qz_WString& className, Qz_WString& module,
                                     Qz_WString& style, Qz_VariableList* props)
{
    className.Empty();
    module.Empty();
    style.Empty();
    if (Qz_PlatformGlobal* g = GetPlatformGlobal()) {
        if (const Qz_DOMElement* e = g->FindComponentElement(regId)) {
            style = e->GetAttrStr(L"Style");
            if (g->IsActiveXEntry(e)) {
                className = QzActiveXClassName();
                module = QzActiveXClassName();
                if (props) {
                    props->AddStr(L"Progid", e->GetAttrStr(L"Progid"));
                    // Only the value true, in either case, is passed on; another value counts as
                    // not given.
                    if (e->GetAttrItemNN(L"UsePersistdata").CompareNoCase(L"true") == 0) props->AddStr(L"UsePersistdata", L"true");
                    if (e->GetAttrItemNN(L"Nowindow").CompareNoCase(L"true") == 0) props->AddStr(L"Nowindow", L"true");
                }
                return 1;
            }
            className = e->GetAttrStr(L"Name");
            module = e->GetAttrStr(L"Module");
            if (module.IsEmpty()) module = className;
            // An entry without a Name falls through to the template lookup, while the style read
            // from the entry stays in place.
            if (!className.IsEmpty()) return 1;
        }
    }
    return QzFindTemplateComponent(regId, className, module);
}

int Qz_Container::CreateComponentFromXml(Qz_DOMElement* element, Qz_ComponentWrapper** made)
{
    if (made) *made = nullptr;
    if (!element) return (int)QZ_ERR_CLASS_UNKNOWN;
    const Qz_WString& tag = element->GetTag();
    Qz_WString id = element->GetAttrStr(L"Id");
    Qz_WString cls, module, style;
    Qz_VariableList props;
    // Stands when the tag has no entry at all, so a failed lookup and an unknown class report
    // alike.
    int rc = (int)QZ_ERR_CLASS_UNKNOWN;
    // The counter moves on even if the creation then fails, so a control id is not handed out
    // twice between two calls of Clear.
    if (FindComponentEntry(tag, cls, module, style, &props))
        rc = CreateComponent(tag, id, cls, module, style, props.Count() ? &props : nullptr, element,
                             IncCreationCounter());
    if (rc == 0) {
        if (made) *made = m_wrappers.GetAt(m_wrappers.Count() - 1);
        return 0;
    }
    // Kept as it stands, to be written back unchanged.
    m_opaque.Add(new Opaque{*element, m_wrappers.GetAt(m_wrappers.Count() - 1)});
    Qz_Result r;
    r.AddMsg(QZ_ERR_CLASS_UNKNOWN, kSource, __LINE__, tag, id);
    // The message above names the element; this one adds the actual cause when it is something
    // else, such as a duplicate Id.
    if ((UINT)rc != QZ_ERR_CLASS_UNKNOWN) r.AddMsg((UINT)rc, kSource, __LINE__, tag, id);
    OnSystemError(r);
    return rc;
}

int Qz_Container::CreateChildrenFromXml(Qz_DOMElement* holder)
{
    int first = 0;
    for (int i = 0; holder && i < holder->GetChildElementCount(); ++i) {
        int rc = CreateComponentFromXml(holder->GetChildElement(i));
        // A failed child does not stop the others. With results 0, E1, 0, E2 all four are tried
        // and E1 is returned; a null holder gives 0.
        if (rc != 0 && first == 0) first = rc;
    }
    return first;
}

Qz_ComponentWrapper* Qz_Container::FindComponent(const wchar_t* id) const { return m_wrappers.Find(id); }

// Returns 1 if a component was removed and 0 if the Id is unknown. Clear passes the wrapper's own
// Id, so id must not be read once the wrapper is deleted.
int Qz_Container::DestroyComponent(const wchar_t* id)
{
    Qz_ComponentWrapper* w = m_wrappers.Find(id);
    if (!w) return 0;
    int at = m_wrappers.IndexOf(w);
    Qz_ComponentWrapper* before = at > 0 ? m_wrappers.GetAt(at - 1) : nullptr;
    // Moves the kept elements to the wrapper before, or to the front if there is none. With A, B,
    // X, C and X tied to B, destroying B ties X to A and saving gives A, X, C. This has to happen
    // while the wrapper is still in the list, since its position is needed.
    for (int i = 0; i < m_opaque.Count(); ++i) {
        Opaque* o = (Opaque*)m_opaque.GetItem(i);
        if (o->after == w) o->after = before;
    }
    m_wrappers.Remove(w);
    if (Qz_Component* c = w->GetComponent()) {
        // Has to come before the object is freed, as the cast needs a live object. The child's
        // destructor may unregister again, which is harmless.
        if (Qz_Container* child = dynamic_cast<Qz_Container*>(c)) UnRegisterChildContainer(child);
        c->DestroyComponent();
        QzFreeComponentObject(c);
    }
    delete w;
    return 1;
}

void Qz_Container::Clear()
{
    // Each child window taken down from a window on screen has the system
    // work out and redraw what it covered, at a cost that grows with its
    // siblings. With the window's drawing held off they go without that,
    // and the window is drawn once at the end. A hidden window stays hidden.
    HWND shown = m_hWnd && ::IsWindowVisible(m_hWnd) ? m_hWnd : nullptr;
    // Sent only to a visible window, because switching drawing back on also sets the visible style
    // and would reveal a hidden one.
    if (shown) ::SendMessageW(shown, WM_SETREDRAW, FALSE, 0);
    while (m_wrappers.Count() > 0) DestroyComponent(m_wrappers.GetAt(m_wrappers.Count() - 1)->GetID());
    // Tested again in case the window itself went away while its children were destroyed.
    if (shown && ::IsWindow(shown)) {
        ::SendMessageW(shown, WM_SETREDRAW, TRUE, 0);
        ::RedrawWindow(shown, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    for (int i = 0; i < m_opaque.Count(); ++i) delete (Opaque*)m_opaque.GetItem(i);
    m_opaque.Clear();
    // Datasets go after the components, so a component can still reach the one it is bound to
    // while it is taken down. The list holds untyped pointers, and the cast is what runs the right
    // destructor.
    for (int i = 0; i < m_datasets.Count(); ++i) delete (Qz_DatasetComp*)m_datasets.GetItem(i);
    m_datasets.Clear();
    for (int i = 0; i < m_dataObjects.Count(); ++i) delete (Qz_DataObject*)m_dataObjects.GetItem(i);
    m_dataObjects.Clear();
    for (int i = 0; i < m_webSvcObjects.Count(); ++i) delete (Qz_WebSvcObject*)m_webSvcObjects.GetItem(i);
    m_webSvcObjects.Clear();
    // Starting again at zero gives a reloaded container the same run of control ids.
    m_nCreationCounter = 0;
}

void Qz_Container::SaveChildrenXML(Qz_DOMElement* parent)
{
    auto writeOpaque = [&](Qz_ComponentWrapper* after) {
        for (int i = 0; i < m_opaque.Count(); ++i) {
            Opaque* o = (Opaque*)m_opaque.GetItem(i);
            if (o->after == after) parent->AddChildElement(o->elem);
        }
    };
    // Elements that came before the first component have no anchor and are written first; the
    // others follow their wrapper in the loop.
    writeOpaque(nullptr);
    for (int i = 0; i < m_wrappers.Count(); ++i) {
        Qz_ComponentWrapper* w = m_wrappers.GetAt(i);
        if (Qz_Component* c = w->GetComponent()) c->SaveXML(parent, c->GetTagID());
        writeOpaque(w);
    }
}

int Qz_Container::GetOpaqueCount() const { return m_opaque.Count(); }

const _EXPR_OBJPROP_INFO* Qz_Container::GetCtxPropFuncMap(int* count)
{
    if (count) *count = (int)(sizeof(kCtxProps) / sizeof(kCtxProps[0]));
    return kCtxProps;
}

const _EXPR_FUNC_INFO* Qz_Container::GetFuncMap(int* count)
{
    if (count) *count = (int)(sizeof(kContainerFuncs) / sizeof(kContainerFuncs[0]));
    return kContainerFuncs;
}

// The nearest dataset wins: this container's own, then each parent's, then the project's. Ids are
// compared without regard to case.
Qz_ExprDataset* Qz_Container::GetDataset(const wchar_t* name)
{
    for (int i = 0; i < m_datasets.Count(); ++i) {
        Qz_DatasetComp* d = (Qz_DatasetComp*)m_datasets.GetItem(i);
        if (d->GetID().CompareNoCase(name) == 0) return d;
    }
    if (m_pContainer) return m_pContainer->GetDataset(name);
    Qz_PlatformGlobal* g = GetPlatformGlobal();
    // The global can itself be the outermost container, and without the second test it would go on
    // asking itself.
    return g && g != this ? g->GetDataset(name) : nullptr;
}

int Qz_Container::RunComponentEvent(Qz_Component* component, const Qz_WString& function, Qz_VariantList& args,
                                    Qz_Variant* result)
{
    // Without a parent the event ends here: the answer is 1 and result is left untouched.
    return m_pContainer ? m_pContainer->RunComponentEvent(component, function, args, result) : 1;
}

Qz_ImageItemList* Qz_Container::GetImageList()
{
    if (m_pContainer) return m_pContainer->GetImageList();
    Qz_PlatformGlobal* g = GetPlatformGlobal();
    return g && g != this ? g->GetImageList() : nullptr;
}

HBITMAP Qz_Container::CreateBitmap(const wchar_t* imageId)
{
    Qz_ImageItemList* list = GetImageList();
    Qz_ImageItem* item = list && imageId ? list->GetItem(imageId) : nullptr;
    return item ? item->CreateBitmap() : nullptr;
}

void Qz_Container::DestroyBitmap(HBITMAP bmp)
{
    if (bmp) DeleteObject(bmp);
}

Qz_FontCache* Qz_Container::GetFontCache()
{
    // The whole tree shares the outermost container's cache, made on first use. A font has to be
    // given back while the container is still in the same tree, or it would go to a different
    // cache.
    if (m_pContainer) return m_pContainer->GetFontCache();
    if (!m_pFontCache) m_pFontCache = new Qz_FontCache;
    return m_pFontCache;
}

HFONT Qz_Container::CreateFont(const Qz_FontInfo& info) { return GetFontCache()->CreateFont(info); }
void Qz_Container::DestroyFont(HFONT font)
{
    if (font) GetFontCache()->DestroyFont(font);
}

Qz_DomainElement* Qz_Container::GetDomainElement(const wchar_t* id)
{
    // Goes straight to the global without asking the parents, unlike the dataset lookup.
    Qz_PlatformGlobal* g = GetPlatformGlobal();
    return g && g != this ? g->GetDomainElement(id) : nullptr;
}

int Qz_Container::IsSystemLogMode() { return m_pContainer ? m_pContainer->IsSystemLogMode() : 0; }

void Qz_Container::OnSystemError(Qz_Result& result)
{
    // An error climbs to the outermost container and from there to the global. If there is no
    // global, or this is the global, it ends here.
    if (m_pContainer) m_pContainer->OnSystemError(result);
    else if (Qz_PlatformGlobal* g = GetPlatformGlobal(); g && g != this) g->OnSystemError(result);
}

void Qz_Container::Report(UINT code, const wchar_t* text, int line)
{
    Qz_Result r;
    r.AddMsg(code, kSource, line, m_strID, text);
    OnSystemError(r);
}

void Qz_Container::RegisterChildContainer(Qz_Container* child)
{
    // A second registration is ignored, so one Delete is enough to remove a child. The list does
    // not own its children.
    if (child && m_children.Find(child) < 0) m_children.Add(child);
}

void Qz_Container::UnRegisterChildContainer(Qz_Container* child)
{
    int i = m_children.Find(child);
    if (i >= 0) m_children.Delete(i);
}

int Qz_Container::IsRealMode()
{
    // The outermost container's design flag decides for the whole tree; a nested container's own
    // flag is not looked at.
    if (m_pContainer) return m_pContainer->IsRealMode();
    return m_nDesign ? 0 : 1;
}

Qz_PlatformGlobal* Qz_Container::GetPlatformGlobal()
{
    // A container's own global takes precedence over its parents'. The result is null when none on
    // the way up has one, so callers test it.
    if (m_pGlobal) return m_pGlobal;
    return m_pContainer ? m_pContainer->GetPlatformGlobal() : nullptr;
}
