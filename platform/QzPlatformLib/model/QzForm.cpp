// Qz_Form (the form and every container that is a form: its window, its
// background, its children in "Contents") and Qz_MainForm (MakeInfo, the
// hooks, SaveXML of a whole form).
#include "qz/QzFormWin32.h"
#include "qz/QzPlatform.h"
#include "qz/QzPlatformUtil.h"
#include "qz/QzProject.h"

namespace {
const wchar_t kSource[] = L"Qz_MainForm";

// ComponentCount has no setter, so a script can read it but not assign it; the other properties
// listed here have both accessors.
_EXPR_OBJPROP_INFO kProps[] = {
    QZ_COMMON_PROPS(Qz_Form),
    QZ_PROP(Qz_Form, Title, &Qz_Form::get_Title, &Qz_Form::set_Title, QZ_VT_TEXT, L"", L"", L"Title Property",
            QZ_CAT_MISC),
    QZ_PROP(Qz_Form, Url, &Qz_Form::get_Url, &Qz_Form::set_Url, QZ_VT_FILE, L"", L"", L"Url Property", QZ_CAT_MISC),
    QZ_PROP(Qz_Form, WorkArea, &Qz_Form::get_WorkArea, &Qz_Form::set_WorkArea, QZ_VT_TEXT, L"", L"",
            L"WorkArea Property", QZ_CAT_POSITION),
    QZ_PROP(Qz_Form, Scroll, &Qz_Form::get_Scroll, &Qz_Form::set_Scroll, QZ_VT_BOOL, L"", L"FALSE",
            L"Scroll Property", QZ_CAT_APPEARANCE),
    QZ_PROP(Qz_Form, ComponentCount, &Qz_Form::get_ComponentCount, nullptr, QZ_VT_READONLY, L"", L"",
            L"ComponentCount Property", QZ_CAT_MISC),
};
_EXPR_OBJMETHOD_INFO kMethods[] = {
    QZ_COMMON_METHODS(Qz_Form),
    QZ_METHOD(Qz_Form, GetComponentCount, &Qz_Form::m_GetComponentCount, 0, 1, L"GetComponentCount()"),
    QZ_METHOD(Qz_Form, IsComposite, &Qz_Form::m_IsComposite, 0, 1, L"IsComposite()"),
};
// QZ_EV_FORM_ONLOAD is fired by Qz_MainForm::DeliverURL after the form is built and its script has
// run, so an OnLoad handler finds the components and script functions in place.
_EXPR_OBJEVENT_INFO kEvents[] = {
    QZ_EVENT(QZ_EV_FORM_ONLOAD, OnLoad, L"OnLoad(obj)", 1),
    QZ_EVENT(QZ_EV_FORM_ONUNLOAD, OnUnLoad, L"OnUnLoad(obj)", 1),
    QZ_EVENT(QZ_EV_ONCLICK, OnClick, L"OnClick(obj,nX,nY)", 1),
    QZ_EVENT(QZ_EV_ONSIZE, OnSize, L"OnSize(obj,nCx,nCy)", 1),
    QZ_EVENT(QZ_EV_ONMOUSEDOWN, OnMouseDown, L"OnMouseDown(obj,nButton,nX,nY)", 1),
    QZ_EVENT(QZ_EV_ONMOUSEUP, OnMouseUp, L"OnMouseUp(obj,nButton,nX,nY)", 1),
    QZ_EVENT(QZ_EV_ONERROR, OnError, L"OnError(obj,nErrorCode,strErrorMsg)", 1),
};

// Null gives false, so callers can pass the result of RootElement or GetChildElement straight in.
// Case does not matter: "form" matches L"Form".
bool IsTag(const Qz_DOMElement* e, const wchar_t* tag) { return e && e->GetTag().CompareNoCase(tag) == 0; }

// Besides a plain element, the empty, text-only and CDATA-only kinds count as elements too. The
// pointer must not be null.
bool IsElement(const Qz_DOMElement* e)
{
    int t = e->GetType();
    return t == QZ_NODE_ELEMENT || t == QZ_NODE_EMPTY || t == QZ_NODE_TEXTONLY || t == QZ_NODE_CDATAONLY;
}

// The first element of the document that is not a declaration.
Qz_DOMElement* RootElement(Qz_XmlDOM& doc)
{
    // The element returned belongs to the document, so it can be used only while doc lives and is
    // not cleared or loaded again.
    Qz_DOMElemList& list = doc.GetRootList();
    for (int i = 0; i < list.Count(); ++i) {
        Qz_DOMElement* e = list.GetItem(i);
        if (IsElement(e)) return e;
    }
    return nullptr;
}
}  // namespace

QZ_IMPLEMENT_EXPR_TABLES(Qz_Form, kProps, kMethods, kEvents)

DatasetEvent::~DatasetEvent() {}
Qz_CommBase::~Qz_CommBase() {}
Qz_ScriptLoadHandler::~Qz_ScriptLoadHandler() {}
Qz_ScriptLoaderExecutor::~Qz_ScriptLoaderExecutor() {}

// No window exists yet; OnCreateComponent makes it. m_nLoadState starts at 0; LoadForm sets it to
// 1 when a load begins and to 3 when the load is over, also after a failure, while MakeInfo sets 1
// once a whole form is built.
Qz_Form::Qz_Form()
    : m_pFormWnd(nullptr), m_nNxdWidth(0), m_nNxdHeight(0), m_nLoadState(0), m_bBuilt(0), m_nScriptState(0),
      m_bScroll(0), m_bDesignLoad(0), m_bLoadStarted(0), m_bDownloadCompleted(0), m_bCreating(0), m_bWindowShown(0),
      m_bSyncContents(0), m_nStyleFlag(0)
{
    m_strBorder = L"Flat";
}

Qz_Form::~Qz_Form()
{
    // The children go first: their windows live in the form's window.
    Clear();
    // For a Qz_MainForm this finds m_pFormWnd already null, because that class's destructor has
    // destroyed the window before this one runs.
    OnDestroyComponent();
}

// Returns the window handle but does not store it in m_hWnd; Create and MakeInfo do that with the
// result. If the window cannot be made, the Qz_FormWin32 object is kept, so a later call tries
// again with it and OnDestroyComponent still deletes it.
HWND Qz_Form::OnCreateComponent(Qz_VariableList*, Qz_DOMElement*, int ctlId)
{
    // A second call returns the standing window as it is, without moving it to the current
    // rectangle.
    if (m_pFormWnd && m_pFormWnd->GetSafeHwnd()) return m_pFormWnd->GetSafeHwnd();
    if (!m_pFormWnd) m_pFormWnd = new Qz_FormWin32(this);
    RECT r = GetRect();
    if (!m_pFormWnd->CreateFormWindow(GetParentWnd(), r, (UINT)ctlId)) return nullptr;
    return m_pFormWnd->GetSafeHwnd();
}

// The form owns the Qz_FormWin32 object. Both m_pFormWnd and m_hWnd are reset, so drawing and
// measuring stop at their null checks, a repeated call does nothing, and a new window can be
// created later.
void Qz_Form::OnDestroyComponent()
{
    if (!m_pFormWnd) return;
    if (m_pFormWnd->GetSafeHwnd()) m_pFormWnd->DestroyWindow();
    delete m_pFormWnd;
    m_pFormWnd = nullptr;
    m_hWnd = nullptr;
}

// Paints from back to front: background, the form's own border, then the QZ_STYLE_TWO children in
// list order, so a later child covers an earlier one where they overlap. Children of other styles
// are skipped.
void Qz_Form::OnDraw(CDC* dc)
{
    if (!dc || !dc->m_hDC || !m_hWnd) return;
    HDC hdc = dc->m_hDC;
    RECT client;
    GetClientRect(m_hWnd, &client);
    COLORREF bk = IsEnable() ? GetRealBkColor() : GetRealDisableBKColor();
    HBRUSH brush = CreateSolidBrush(bk);
    FillRect(hdc, &client, brush);
    DeleteObject(brush);
    // A form inside a form draws its border.
    if (m_pContainer && dynamic_cast<Qz_Form*>(m_pContainer)) {
        Qz_BorderColors colors = {GetRealBorderColor(), GetReal3dHilightColor(), GetReal3dLightColor(),
                                  GetRealShadowColor(), GetRealDarkShadowColor()};
        DrawWindowBorder(hdc, client, QzBorderCode(m_strBorder), colors);
    }
    // The designer-drawn children: their design bitmap, else what they draw
    // themselves, else (in design) a frame with their Id.
    for (int i = 0; i < m_wrappers.Count(); ++i) {
        Qz_Component* c = m_wrappers.GetAt(i)->GetComponent();
        if (!c || c->GetComponentStyle() != QZ_STYLE_TWO) continue;
        RECT r = c->GetRect();
        // The whole bitmap is stretched to the child's rectangle. A 50 by 20 bitmap in a rectangle
        // from (10,10) to (110,50) is drawn 100 by 40, twice its size each way.
        if (HBITMAP bmp = c->GetNxdBitmap()) {
            HDC mem = CreateCompatibleDC(hdc);
            HGDIOBJ old = SelectObject(mem, bmp);
            BITMAP bm;
            GetObjectW(bmp, sizeof(bm), &bm);
            StretchBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, bm.bmWidth, bm.bmHeight,
                       SRCCOPY);
            // The bitmap has to be out of the memory DC before that DC is deleted; the bitmap
            // itself stays with the component and is not deleted here.
            SelectObject(mem, old);
            DeleteDC(mem);
        } else if (!c->OnDrawComponent(hdc, r) && !c->IsRealMode()) {
            // Reached when the child has no design bitmap, its OnDrawComponent returned 0 and it
            // is not in real mode. At run time such a child still had its chance to draw, but gets
            // no frame or Id.
            HBRUSH frame = CreateSolidBrush(c->GetRealBorderColor());
            FrameRect(hdc, &r, frame);
            DeleteObject(frame);
            SetBkMode(hdc, TRANSPARENT);
            SetTextColor(hdc, c->GetRealColor());
            HGDIOBJ oldFont = SelectObject(hdc, c->MakeFont(1));
            DrawTextW(hdc, c->GetID(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            SelectObject(hdc, oldFont);
        }
    }
}

// Measures how far the children reach from the origin and records it; it moves and repaints
// nothing. The two maxima are independent: children at (10,10)-(110,40) and (50,60)-(90,200) give
// 110 wide and 200 high. With no children both are 0, and without a window the old values stay.
void Qz_Form::ResizeScroll()
{
    if (!m_hWnd) return;
    int w = 0, h = 0;
    for (int i = 0; i < m_wrappers.Count(); ++i) {
        Qz_Component* c = m_wrappers.GetAt(i)->GetComponent();
        if (!c) continue;
        RECT r = c->GetRect();
        if (r.right > w) w = r.right;
        if (r.bottom > h) h = r.bottom;
    }
    m_nNxdWidth = w;
    m_nNxdHeight = h;
}

// Looks at the form's own or style colour first, then asks the container, so a nested form without
// a colour takes on its parent's. A form with neither a colour nor a container gets the system's
// button face.
COLORREF Qz_Form::GetRealBkColor()
{
    DWORD rgb = GetOwnOrStyleColor(QZ_CLR_BK);
    if (rgb != QZ_COLOR_DEFAULT) return rgb;
    return m_pContainer ? m_pContainer->GetRealBkColor() : GetSysColor(COLOR_BTNFACE);
}

// Returns null for a null or empty name and for one already used here, ignoring case: after "DS1",
// "ds1" is refused. Otherwise the pointer returned is the object now held in m_datasets.
Qz_DatasetComp* Qz_Form::AddDataset(const wchar_t* name)
{
    if (!name || !*name) return nullptr;
    // Only the form's own datasets refuse the name: a form's dataset may
    // stand for one of its parent's or the project's of the same Id.
    for (int i = 0; i < m_datasets.Count(); ++i)
        if (((Qz_DatasetComp*)m_datasets.GetItem(i))->GetID().CompareNoCase(name) == 0) return nullptr;
    Qz_DatasetComp* ds = new Qz_DatasetComp;
    ds->InitObject(this);
    Qz_Variant id(name);
    ds->set_Id(nullptr, id);
    m_datasets.Add(ds);
    return ds;
}

namespace {
// The list is untyped and the cast is unchecked, so T must be the very type that was added to that
// list. The first match wins, ignoring case.
template <class T>
T* FindById(Qz_PtrList* list, const wchar_t* id)
{
    for (int i = 0; i < list->Count(); ++i)
        if (((T*)list->GetItem(i))->GetID().CompareNoCase(id) == 0) return (T*)list->GetItem(i);
    return nullptr;
}

// Null means either that the Id was null or empty or that the list already has it; the caller
// cannot tell which.
template <class T>
T* AddById(Qz_Container* c, Qz_PtrList* list, const wchar_t* id)
{
    if (!id || !*id || FindById<T>(list, id)) return nullptr;
    T* o = new T;
    o->InitObject(c);
    o->SetID(id);
    list->Add(o);
    return o;
}
}  // namespace

Qz_DataObject* Qz_Form::AddDataObject(const wchar_t* name) { return AddById<Qz_DataObject>(this, &m_dataObjects, name); }

Qz_WebSvcObject* Qz_Form::AddWebSvcObject(const wchar_t* name)
{
    return AddById<Qz_WebSvcObject>(this, &m_webSvcObjects, name);
}

int Qz_Form::SetContents(Qz_DOMElement* element)
{
    Clear();
    return CreateChildrenFromXml(element);
}

// Takes either one "Contents" element or a plain run of component elements, which is what
// GetContents writes as text. The old children go before the text is parsed, so text that is not
// XML returns QZ_ERR_CONTENTS and leaves the form empty. Null or empty text just clears it and
// returns 0.
int Qz_Form::SetContents(const wchar_t* text)
{
    Clear();
    if (!text || !*text) return 0;
    Qz_XmlDOM doc;
    if (!doc.LoadXML(text)) return (int)QZ_ERR_CONTENTS;
    Qz_DOMElement* root = RootElement(doc);
    if (IsTag(root, L"Contents")) return CreateChildrenFromXml(root);
    int first = 0;
    for (int i = 0; i < doc.GetRootList().Count(); ++i) {
        Qz_DOMElement* e = doc.GetRootList().GetItem(i);
        if (!IsElement(e)) continue;
        // A failure does not stop the loop. If three elements give 0, 5 and 7, all three are tried
        // and 5 is returned.
        int rc = CreateComponentFromXml(e);
        if (rc && !first) first = rc;
    }
    return first;
}

// Saves into a temporary element and writes out the children of its "Contents", without that tag.
// If SaveContentsXML added no "Contents", the text comes back empty, and the result is still 0.
int Qz_Form::GetContents(Qz_WString& text)
{
    Qz_DOMElement holder(QZ_NODE_ELEMENT, L"holder");
    SaveContentsXML(&holder);
    text.Empty();
    if (Qz_DOMElement* c = holder.GetChildElement(L"Contents"))
        if (c->GetChildList()) c->GetChildList()->Save(text, 0, 1);
    return 0;
}

// Here the "Contents" element itself becomes the root, unlike the text variant; the document is
// left empty when there is none.
int Qz_Form::GetContents(Qz_XmlDOM& doc)
{
    Qz_DOMElement holder(QZ_NODE_ELEMENT, L"holder");
    SaveContentsXML(&holder);
    doc.Clear();
    if (Qz_DOMElement* c = holder.GetChildElement(L"Contents")) doc.GetRootList().Add(*c);
    return 0;
}

// The opaque count matters for saving: a form with no working component but with elements kept as
// they stood still has contents, and SaveContentsXML writes them.
int Qz_Form::HasContents() { return m_wrappers.Count() > 0 || GetOpaqueCount() > 0; }

void Qz_Form::SaveContentsXML(Qz_DOMElement* e)
{
    if (!HasContents()) return;
    Qz_DOMElement* c = e->AddChildElement(QZ_NODE_ELEMENT, L"Contents");
    SaveChildrenXML(c);
}

int Qz_Form::get_Title(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strTitle);
    return 0;
}
// Stores the text and nothing more. The host hears of a new title through the script function
// SetTitle, not through this property.
int Qz_Form::set_Title(Qz_VariantList*, const Qz_Variant& v)
{
    m_strTitle = v.ToString();
    return 0;
}
// Gives back the address as it was assigned, not the file path it resolves to.
int Qz_Form::get_Url(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strUrl);
    return 0;
}
// Assigning the property can load a form at once. LoadForm just keeps the text in design, during
// initialisation, without a window or for a Qz_MainForm; otherwise it replaces the children, and
// its failure code becomes the result here.
int Qz_Form::set_Url(Qz_VariantList*, const Qz_Variant& v) { return LoadForm(v.ToString()); }
int Qz_Form::get_WorkArea(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strWorkArea);
    return 0;
}
int Qz_Form::set_WorkArea(Qz_VariantList*, const Qz_Variant& v)
{
    m_strWorkArea = v.ToString();
    return 0;
}
int Qz_Form::get_Scroll(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_bScroll ? L"TRUE" : L"FALSE");
    return 0;
}
// A value that cannot be read as a boolean is refused with QZ_ERR_INDEX.
int Qz_Form::set_Scroll(Qz_VariantList*, const Qz_Variant& v)
{
    return QzReadBoolValue(v, m_bScroll) ? 0 : (int)QZ_ERR_INDEX;
}
// Counts the form's own wrappers; datasets, data objects and service objects are kept in other
// lists and are not included. The GetComponentCount method gives the same number.
int Qz_Form::get_ComponentCount(Qz_VariantList*, Qz_Variant& out)
{
    out.SetInt(m_wrappers.Count());
    return 0;
}
int Qz_Form::m_GetComponentCount(Qz_VariantList*, Qz_Variant& r)
{
    r.SetInt(m_wrappers.Count());
    return 0;
}
int Qz_Form::m_IsComposite(Qz_VariantList*, Qz_Variant& r)
{
    r.SetInt(IsComposite());
    return 0;
}

void Qz_Form::OnLoadCompleted(Qz_DatasetComp*, int, const wchar_t*) {}

// ---------------------------------------------------------------------------
// Qz_MainForm
// ---------------------------------------------------------------------------

Qz_MainForm::Qz_MainForm()
    : m_doc(), m_pEventHandler(nullptr), m_pInterp(nullptr), m_pScriptHost(nullptr), m_pUrlHandler(nullptr),
      m_hPostWnd(nullptr), m_hParentWnd(nullptr), m_nFormField(0), m_nFirstError(0)
{
    SetComponentStyle(QZ_STYLE_FORM);
    m_strTagID = L"Form";
    m_strType = L"Form";
}

Qz_MainForm::~Qz_MainForm()
{
    Qz_MainForm::Clear();
    DropScript();
    // The posting window holds a pointer to this form, and its message and retry timer call
    // DeliverURL on it. It must be gone before the form is, or a pending load would reach a
    // deleted object.
    if (m_hPostWnd) DestroyWindow(m_hPostWnd);
    OnDestroyComponent();
}

void Qz_MainForm::Init(Qz_PlatformGlobal* global, Qz_Container* parentCtx)
{
    SetGlobal(global);
    m_pContainer = parentCtx;
}

// The flags argument is not used. The control id comes from m_nCtlID, which Create therefore sets
// before calling this.
int Qz_MainForm::OnCreateComponent(int, HWND* out)
{
    HWND h = Qz_Form::OnCreateComponent(nullptr, nullptr, m_nCtlID);
    if (out) *out = h;
    return h ? 0 : -1;
}

int Qz_MainForm::Create(HWND parent, const RECT& rect, int id, int flags)
{
    m_hParentWnd = parent;
    // The rectangle and id are stored first because window creation reads them from the form
    // rather than from arguments.
    SetRect(rect);
    m_nCtlID = id;
    HWND h = nullptr;
    if (OnCreateComponent(flags, &h) != 0 || !h) return (int)QZ_ERR_WINDOW;
    m_hWnd = h;
    return 0;
}

// Removes the children while their parent window still stands, then the window. The object stays
// usable, and Create can give it a new window.
void Qz_MainForm::Destroy()
{
    Clear();
    OnDestroyComponent();
}

void Qz_MainForm::OnSetEnable(int state) { Qz_Form::OnSetEnable(state); }

// Empties the form but leaves its window and m_doc alone; MakeInfo depends on that, as it calls
// this while holding an element of the document. DropScript leaves a running interpreter in place,
// which is why DeliverURL waits until no handler runs before it loads.
void Qz_MainForm::Clear()
{
    DropScript();
    Qz_Container::Clear();
    m_events.RemoveAll();
    m_unknownAttrs.RemoveAll();
    m_bBuilt = 0;
    m_nLoadState = 0;
}

// The dataset is loaded and listed before CreateDatasetInfo is called, so that hook sees it
// complete. ReadDataObject and ReadWebSvcObject keep the same order.
Qz_DatasetComp* Qz_MainForm::ReadDataset(Qz_DOMElement* e)
{
    Qz_DatasetComp* ds = new Qz_DatasetComp;
    ds->InitObject(this);
    ds->LoadXML(e);
    m_datasets.Add(ds);
    CreateDatasetInfo(ds);
    return ds;
}

void Qz_MainForm::ReadDataObject(Qz_DOMElement* e)
{
    Qz_DataObject* o = new Qz_DataObject;
    o->InitObject(this);
    o->LoadXML(e);
    m_dataObjects.Add(o);
    CreateDataObjInfo(o);
}

void Qz_MainForm::ReadWebSvcObject(Qz_DOMElement* e)
{
    Qz_WebSvcObject* o = new Qz_WebSvcObject;
    o->InitObject(this);
    o->LoadXML(e);
    m_webSvcObjects.Add(o);
    CreateWebSvcObjInfo(o);
}

// Objects may stand in their group element or directly under the form, so "Dataset" is read the
// same inside or outside "Datasets". Inside a group, children with another tag are skipped;
// directly under the form, an unknown tag is treated as a component. Returns the first failure
// code, or 0.
int Qz_MainForm::BuildFormChildren(Qz_DOMElement* form)
{
    int first = 0;
    for (int i = 0; i < form->GetChildElementCount(); ++i) {
        Qz_DOMElement* child = form->GetChildElement(i);
        if (IsTag(child, L"Datasets")) {
            for (int k = 0; k < child->GetChildElementCount(); ++k)
                if (IsTag(child->GetChildElement(k), L"Dataset")) ReadDataset(child->GetChildElement(k));
        } else if (IsTag(child, L"Dataset")) {
            ReadDataset(child);
        } else if (IsTag(child, L"DataObjects")) {
            for (int k = 0; k < child->GetChildElementCount(); ++k)
                if (IsTag(child->GetChildElement(k), L"DataObject")) ReadDataObject(child->GetChildElement(k));
        } else if (IsTag(child, L"DataObject")) {
            ReadDataObject(child);
        } else if (IsTag(child, L"ServiceObjects")) {
            for (int k = 0; k < child->GetChildElementCount(); ++k)
                if (IsTag(child->GetChildElement(k), L"ServiceObject")) ReadWebSvcObject(child->GetChildElement(k));
        } else if (IsTag(child, L"ServiceObject")) {
            ReadWebSvcObject(child);
        } else {
            Qz_ComponentWrapper* w = nullptr;
            int rc = CreateComponentFromXml(child, &w);
            // The wrapper and the code are tested separately: the hook runs whenever a wrapper was
            // made, and an error is noted whether or not there is one.
            if (w) CreateComponentInfo(w);
            if (rc && !first) first = rc;
        }
    }
    return first;
}

// Steps: the root "Window" (its "Form" child) or a root "Form"; the Cache
// Type; the form's own attributes; its children in document order
// (datasets, data objects, service objects, components). Components inside
// containers are made by their containers and not reported here; one that
// cannot be made is kept as it stands and reported, and building goes on.
int Qz_MainForm::MakeInfo(Qz_XmlDOM& doc, Qz_WString& cacheType)
{
    cacheType.Empty();
    Qz_DOMElement* root = RootElement(doc);
    Qz_DOMElement* form = nullptr;
    if (IsTag(root, L"Window")) form = root->GetChildElement(L"Form");
    else if (IsTag(root, L"Form")) form = root;
    // This check comes before Clear, so a direct call with a document that has no "Form" leaves
    // the present form standing. The LoadForm methods have already cleared it by then.
    if (!form) {
        Qz_Result r;
        r.AddMsg(QZ_ERR_FORM_NOT_BUILT, kSource, __LINE__, L"Form");
        OnSystemError(r);
        return (int)QZ_ERR_FORM_NOT_BUILT;
    }
    if (IsTag(root, L"Window"))
        if (Qz_DOMElement* cache = root->GetChildElement(L"Cache")) cacheType = cache->GetAttrStr(L"Type");
    Clear();
    // While m_nInit is set, a Url among the attributes is only stored by LoadForm, not loaded.
    m_nInit = 1;
    if (Qz_NamedStr* id = form->GetAttrItem(L"Id")) SetID(id->value);
    ApplyAttributes(form);
    m_nInit = 0;
    // Made before the children, so that they have a parent window. If Create was called earlier,
    // its window is kept.
    if (!m_hWnd) OnCreateComponent(0, &m_hWnd);
    // Components that could not be made were kept and reported; the form
    // stands.
    BuildFormChildren(form);
    // Waits until all children are read, since a component may come before its dataset in the
    // document.
    ShowBoundData();
    m_bBuilt = 1;
    m_nLoadState = 1;
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

// The parsed document stays in m_doc after the build because InitScriptService later reads the
// script from it. On failure the old form is already gone, and the result lists the cause first,
// then that the form was not built.
int Qz_MainForm::LoadFormText(const wchar_t* text, Qz_WString& cacheType)
{
    Clear();
    m_doc.Clear();
    if (!text || !m_doc.LoadXML(text) || !RootElement(m_doc)) {
        Qz_Result r;
        r.AddMsg(QZ_ERR_NOT_XML, kSource, __LINE__, L"Form");
        r.AddMsg(QZ_ERR_FORM_NOT_BUILT, kSource, __LINE__, L"Form");
        OnSystemError(r);
        return (int)QZ_ERR_NOT_XML;
    }
    return MakeInfo(m_doc, cacheType);
}

int Qz_MainForm::LoadFormBytes(const Qz_Buffer& bytes, UINT cp, Qz_WString& cacheType)
{
    Clear();
    m_doc.Clear();
    // Must be set before LoadXML, which turns the bytes into text.
    m_doc.SetCodePage(cp);
    if (!m_doc.LoadXML(bytes) || !RootElement(m_doc)) {
        Qz_Result r;
        r.AddMsg(QZ_ERR_NOT_XML, kSource, __LINE__, L"Form");
        r.AddMsg(QZ_ERR_FORM_NOT_BUILT, kSource, __LINE__, L"Form");
        OnSystemError(r);
        return (int)QZ_ERR_NOT_XML;
    }
    return MakeInfo(m_doc, cacheType);
}

// The group's code page wins, then the project's, then that of the start document; 0 means none is
// known. With a group at 0 and a project at 1252 the result is 1252. A start document reporting
// (UINT)-1 also gives 0.
UINT Qz_MainForm::FormCodePage(Qz_PlatformGlobal* global, Qz_AppGroup* group)
{
    if (group && group->GetCodePage()) return group->GetCodePage();
    if (!global) return 0;
    if (global->GetCodePage()) return global->GetCodePage();
    Qz_XmlDOM* start = global->GetStartXmlDoc();
    UINT cp = start ? start->GetCodePage() : 0;
    return cp == (UINT)-1 ? 0 : cp;
}

// Needs m_doc filled by one of the load methods. A root "Form" has no script element, so its text
// is empty, yet in real mode it is still run, which creates the interpreter that DeliverURL needs
// to fire OnLoad.
int Qz_MainForm::InitScriptService()
{
    Qz_DOMElement* root = RootElement(m_doc);
    Qz_DOMElement* script = IsTag(root, L"Window") ? root->GetChildElement(L"Script") : nullptr;
    Qz_WString text = script ? script->GetCDataText() : Qz_WString();
    m_script.Parse(text, m_strID, this);
    Qz_WString separate = IsTag(root, L"Window") ? root->GetAttrStr(L"tml") : Qz_WString();
    // Outside real mode nothing runs and the code is 0. In real mode a "tml" attribute names a
    // separate file that is run instead of the inline text, although m_script was given the inline
    // text. OnScriptLoaded follows in each case, even after a failure.
    int rc = !IsRealMode() ? 0 : separate.IsEmpty() ? RunScript(text, nullptr) : RunSeparateScript(separate);
    OnScriptLoaded(3);
    return rc;
}

// Writes straight under the form element, without a "Contents" tag, using the group names
// BuildFormChildren reads. Objects come before components, and a dataset that was read outside a
// group is saved inside "Datasets". An empty list writes no group.
void Qz_MainForm::SaveContentsXML(Qz_DOMElement* e)
{
    if (m_datasets.Count() > 0) {
        Qz_DOMElement* list = e->AddChildElement(QZ_NODE_ELEMENT, L"Datasets");
        for (int i = 0; i < m_datasets.Count(); ++i) ((Qz_DatasetComp*)m_datasets.GetItem(i))->SaveXML(list);
    }
    if (m_dataObjects.Count() > 0) {
        Qz_DOMElement* list = e->AddChildElement(QZ_NODE_ELEMENT, L"DataObjects");
        for (int i = 0; i < m_dataObjects.Count(); ++i) ((Qz_DataObject*)m_dataObjects.GetItem(i))->SaveXML(list);
    }
    if (m_webSvcObjects.Count() > 0) {
        Qz_DOMElement* list = e->AddChildElement(QZ_NODE_ELEMENT, L"ServiceObjects");
        for (int i = 0; i < m_webSvcObjects.Count(); ++i) ((Qz_WebSvcObject*)m_webSvcObjects.GetItem(i))->SaveXML(list);
    }
    SaveChildrenXML(e);
}

// A null or empty tag becomes "Form", the name MakeInfo looks for when the form is loaded again.
int Qz_MainForm::SaveXML(Qz_DOMElement* parent, const wchar_t* tag)
{
    return Qz_Component::SaveXML(parent, tag && *tag ? tag : L"Form");
}
