// The multi-line tab component: properties, creation, selection and the
// designer's operations.
#include "Qz_MultiLineTab.h"

#include <qz/QzProject.h>

#include "Qz_MultiLineTabWin32.h"

namespace {
// The system button-text colour as an extended colour value.
const DWORD kButtonText = 0x80000000u + COLOR_BTNTEXT;
// The width depends on the system metrics, so it is asked for at each use. Negated, it is the
// padding used for fixed images; with a metric of 2 that gives an itemPadding of -2.
int EdgeWidth() { return GetSystemMetrics(SM_CXEDGE); }
Qz_WString IntText(int n)
{
    Qz_WString t;
    t.Format(L"%d", n);
    return t;
}
}  // namespace

// The padding starts at minus one edge because FixedImage starts on, the same value
// RecalcItemPadding gives for that flag. The button border and location texts start empty here but
// become "DEFAULT" in OnDefaultProperty, so readers must treat both forms as the default, as
// OnReqCache does.
Qz_MultiLineTab::Qz_MultiLineTab()
    : maxImageWidth(0), maxImageHeight(0), maxTextWidth(0), maxTextHeight(0), itemPadding(-EdgeWidth()), m_pages(),
      m_pWnd(nullptr), m_nStoredIndex(0), m_nControlId(0), m_bPreLoad(0), m_bFixedImage(1), m_bMultiLine(1),
      m_bKeepHoriz(1), m_clrBKSel(QZ_COLOR_DEFAULT), m_clrSel(kButtonText), m_clrMouseOver(kButtonText),
      m_bMouseOverSet(0), m_strBorderText(L"DEFAULT"), m_strButtonBorder(), m_strLocation(),
      m_nBorder(QZ_TABBORDER_DEFAULT), m_nButtonBorder(QZ_TABBORDER_DEFAULT), m_nLocation(QZ_TABLOC_TOP),
      m_selectFont(), m_hSelectFont(nullptr), m_hWindowFont(nullptr), m_bBuildingContents(0), m_bScriptStarted(0),
      m_doc()
{
    SetComponentStyle(QZ_STYLE_FORM);
}

// The tab owns its page objects and its window object, and deletes both here. Fonts are not
// released here; OnDestroyComponent does that, through the container that made them.
Qz_MultiLineTab::~Qz_MultiLineTab()
{
    m_doc.Clear();
    for (int i = 0; i < m_pages.Count(); ++i) delete m_pages.GetAt(i);
    m_pages.Clear();
    m_wrappers.Clear();
    delete m_pWnd;
    m_pWnd = nullptr;
}

// While m_nInit is set this answers 0 even if the window exists. Many setters test it and then
// only store their value, leaving OnCreateComponent or a later call to apply it.
int Qz_MultiLineTab::IsCreated() const { return !m_nInit && m_pWnd && m_pWnd->GetSafeHwnd(); }

// Accepts the tab itself, one of its direct pages, or whatever an enclosing multi-line tab
// accepts. The climb ends at the first container that is not such a tab. The object is compared by
// address only and is not dereferenced.
int Qz_MultiLineTab::IsValidComponent(Qz_Object* obj)
{
    if (!obj) return 0;
    if (obj == this) return 1;
    for (int i = 0; i < m_pages.Count(); ++i)
        if (m_pages.GetAt(i) == obj) return 1;
    Qz_MultiLineTab* parent = dynamic_cast<Qz_MultiLineTab*>(m_pContainer);
    return parent ? parent->IsValidComponent(obj) : 0;
}

// Root nodes that are not elements are skipped, so text or comments ahead of the contents do no
// harm. The result points into the document's own root list and must not outlive it; null means
// there is no element.
Qz_DOMElement* Qz_MultiLineTab::FirstElementOf(Qz_XmlDOM& doc)
{
    for (int i = 0; i < doc.GetRootList().Count(); ++i) {
        Qz_DOMElement* e = doc.GetRootList().GetItem(i);
        if (QzIsElementNode(e)) return e;
    }
    return nullptr;
}

void Qz_MultiLineTab::RecalcItemPadding()
{
    // One page with a negative edge width or height is enough to switch the whole tab to the
    // negative padding, so the loop stops at the first. With FixedImage off, page edges of 2 and 3
    // give 0, while edges of 2 and -1 give -EdgeWidth().
    int negative = 0;
    for (int i = 0; i < m_pages.Count() && !negative; ++i) {
        QzTabPageBase* p = m_pages.GetAt(i);
        negative = p && (p->GetImageEdgeWidth() < 0 || p->GetImageEdgeHeight() < 0);
    }
    itemPadding = m_bFixedImage || negative ? -EdgeWidth() : 0;
}

// --- life -----------------------------------------------------------------------------

void Qz_MultiLineTab::MakeSelectFont()
{
    // Without a container no font can be made and the handle stays as it was. OnCreateComponent
    // tries again when the handle is still null.
    if (!m_pContainer) return;
    // The lookup works on a copy, so m_selectFont keeps the text that get_SelectFont returns and
    // OnReqCache saves. The old handle is overwritten without being released, so a caller that
    // holds one must destroy it first, as set_SelectFont does.
    Qz_FontInfo f = m_selectFont;
    GetFont(f, 1);
    m_hSelectFont = m_pContainer->CreateFont(f);
}

HWND Qz_MultiLineTab::OnCreateComponent(Qz_VariableList*, Qz_DOMElement* element, int ctlId)
{
    SetComponentStyle(QZ_STYLE_FORM);
    // The window object outlives OnDestroyComponent, so a second creation reuses it and only makes
    // a new window.
    if (!m_pWnd) m_pWnd = new Qz_MultiLineTabWin32(this);
    HWND h = m_pWnd->CreateTabWindow(GetRect(), GetParentWnd(), (UINT)ctlId);
    if (!h) {
        Report(QZ_ERR_WINDOW, __LINE__, 1, GetID());
        return nullptr;
    }
    m_hWnd = h;
    // The parent form's load state is kept because OnPagesLoaded later uses it to decide whether
    // the designer's tab takes the focus.
    if (Qz_Form* parent = dynamic_cast<Qz_Form*>(m_pContainer)) m_bDesignLoad = parent->IsDesignLoad();
    if (!m_hWindowFont) m_hWindowFont = MakeFont(1);
    m_pWnd->SetWindowFont(m_hWindowFont);
    if (!m_hSelectFont) MakeSelectFont();
    m_nControlId = ctlId;
    // The platform global and the registration with the container are in place before any page is
    // built below.
    if (m_pContainer) {
        SetGlobal(m_pContainer->GetPlatformGlobal());
        m_pContainer->RegisterChildContainer(this);
    }
    // A "Contents" child of the element comes through SetContents once the
    // window stands; an element that is the contents itself is read here.
    Qz_DOMElement* contents = element && element->GetTag().CompareNoCase(L"Contents") == 0 ? element : nullptr;
    int hasChild = element && element->GetChildElement(L"Contents") != nullptr;
    // The element's contents replace whatever m_doc held. Otherwise m_doc is left alone, so
    // contents stored there before the window existed are still built below.
    if (contents && contents->GetChildElementCount() > 0) {
        m_doc.Clear();
        m_doc.GetRootList().Add(*contents);
    }
    // Three cases follow: stored contents are built now, a designer tab with neither stored
    // contents nor a "Contents" child gets the single default page, and any other tab stays empty
    // for the moment.
    if (Qz_DOMElement* first = FirstElementOf(m_doc)) {
        if (BuildPages(first) != 0) {
            Report(QZ_ERR_CONTENTS, __LINE__, 1, GetID());
            return nullptr;
        }
    } else if (m_nDesign && !hasChild) {
        SetContents(QZ_MULTILINETAB_DEFAULT_CONTENTS);
    }
    // Colours and index set before creation were only stored, so they are applied once there are
    // buttons to receive them. The mouse-over colour is passed on only if it was given, since
    // giving it is what turns hot tracking on.
    if (m_pWnd->GetItemCount() > 0) {
        m_pWnd->SetSelTextColor(m_clrSel);
        if (m_bMouseOverSet) m_pWnd->SetMouseOverColor(m_clrMouseOver);
        m_pWnd->SelectPage(m_nStoredIndex);
    }
    m_pWnd->AttachScrollArrows();
    m_nRedraw = 1;
    return h;
}

// Undoes OnCreateComponent: the tab leaves its container, the pages go while the tab window still
// stands, and the fonts return to the container that created them. The handles are set to null so
// that a later creation makes new fonts instead of using destroyed ones.
void Qz_MultiLineTab::OnDestroyComponent()
{
    if (m_pContainer) m_pContainer->UnRegisterChildContainer(this);
    DestroyPages();
    if (m_pContainer && m_hSelectFont) m_pContainer->DestroyFont(m_hSelectFont);
    m_hSelectFont = nullptr;
    if (m_pContainer && m_hWindowFont) m_pContainer->DestroyFont(m_hWindowFont);
    m_hWindowFont = nullptr;
    if (m_pWnd) m_pWnd->DestroyTabWindow();
    m_hWnd = nullptr;
}

void Qz_MultiLineTab::_MoveWindow(const RECT& rect) { Qz_Form::_MoveWindow(rect); }

void Qz_MultiLineTab::OnMoveWindow()
{
    Qz_Form::OnMoveWindow();
    if (!m_pWnd || !m_pWnd->GetSafeHwnd()) return;
    // Each page is laid out again after the base class has taken the new position. The rectangle
    // is an argument LayoutPages needs and is not read here.
    for (int i = 0; i < m_pages.Count(); ++i) {
        RECT r;
        m_pWnd->LayoutPages(r, i);
    }
}

int Qz_MultiLineTab::OnAmbientPropertyChange(const wchar_t* name)
{
    // The window is invalidated for any property name, before the name is looked at.
    if (IsCreated() && m_hWnd) {
        RECT r = GetRect();
        ::InvalidateRect(m_hWnd, &r, TRUE);
    }
    if (qz_stricmp2W(name, L"FONT") == 0) {
        ChangeFont();
    } else if (qz_stricmp2W(name, L"FixedFont") == 0) {
        ChangeFixedFont();
    } else {
        // A style change can alter the font as well, so it also goes through ChangeFont. Pages
        // that are themselves multi-line tabs then get the name passed on; a "FONT" change reaches
        // the pages through ChangeFont instead.
        if (qz_stricmp2W(name, L"Style") == 0 && m_pWnd && m_pWnd->GetSafeHwnd()) ChangeFont();
        for (int i = 0; i < m_pages.Count(); ++i)
            if (Qz_MultiLineTab* nested = dynamic_cast<Qz_MultiLineTab*>(m_pages.GetAt(i))) nested->OnAmbientPropertyChange(name);
    }
    return 0;
}

void Qz_MultiLineTab::ChangeFont()
{
    if (m_pWnd && m_pWnd->GetSafeHwnd() && m_pContainer) {
        // The new font is handed to the window before the old one is destroyed, so the window does
        // not keep a dead handle. If no font can be made, the old one stays in use.
        HFONT f = MakeFont(1);
        if (f) {
            m_pWnd->SendMessage(WM_SETFONT, (WPARAM)f, TRUE);
            if (m_hWindowFont) m_pContainer->DestroyFont(m_hWindowFont);
            m_hWindowFont = f;
        }
    }
    // Pages are told even when the tab has no window. The layout is redone after each, since a
    // different font can change the space the buttons take.
    for (int i = 0; i < m_pages.Count(); ++i) {
        if (QzTabPageBase* p = m_pages.GetAt(i)) p->ChangeFont();
        if (m_pWnd && m_pWnd->GetSafeHwnd()) {
            RECT r;
            m_pWnd->LayoutPages(r, i);
        }
    }
}

void Qz_MultiLineTab::ChangeFixedFont() {}

int Qz_MultiLineTab::CanStartScript()
{
    // Once scripts have started, or when the stored index is negative, the pages are not waited
    // for. Otherwise every page must be ready first.
    if (m_bScriptStarted || m_nStoredIndex < 0) return 1;
    return m_pages.AllPagesReady();
}

int Qz_MultiLineTab::OnDefaultProperty()
{
    // Existing pages, their buttons and the stored contents are dropped before the fields are
    // reset. Without a window only the fields below are reset.
    if (m_pWnd && m_pWnd->GetSafeHwnd()) {
        DestroyPages();
        m_pWnd->DeleteAllTabItems();
        Clear();
        m_doc.Clear();
    }
    m_nStoredIndex = 0;
    maxImageWidth = maxImageHeight = 0;
    m_nDesign = 0;
    m_bPreLoad = 0;
    m_bFixedImage = 1;
    m_clrBKSel = QZ_COLOR_DEFAULT;
    m_clrSel = m_clrMouseOver = kButtonText;
    m_bMouseOverSet = 0;
    m_strBorderText.Set(L"DEFAULT");
    m_nBorder = QZ_TABBORDER_DEFAULT;
    m_strButtonBorder.Set(L"DEFAULT");
    m_nButtonBorder = QZ_TABBORDER_DEFAULT;
    m_strLocation.Set(L"DEFAULT");
    m_nLocation = QZ_TABLOC_TOP;
    m_bMultiLine = 1;
    m_bKeepHoriz = 1;
    return 0;
}

// Writes just the values that differ from the defaults, so a tab with default settings adds no
// attributes. The tests must agree with the constructor and OnDefaultProperty, or a changed
// default would be lost on saving.
void Qz_MultiLineTab::OnReqCache(Qz_NamedStrList& attrs)
{
    if (m_clrBKSel != QZ_COLOR_DEFAULT) attrs.AddStr(L"BKSelColor", GetRGBColorValue(m_clrBKSel));
    if (m_clrSel != kButtonText) attrs.AddStr(L"SelColor", GetRGBColorValue(m_clrSel));
    if (m_clrMouseOver != kButtonText) attrs.AddStr(L"MouseOverColor", GetRGBColorValue(m_clrMouseOver));
    // The live selection is preferred over the stored index, which only stands in while the tab is
    // not created. Index 0 is the default and is not written.
    int index = IsCreated() && m_pWnd && m_pWnd->GetSafeHwnd() ? m_pWnd->GetCurrentIndex() : m_nStoredIndex;
    if (index != 0) attrs.AddStr(L"TabIndex", IntText(index));
    if (m_bPreLoad) attrs.AddStr(L"PreLoad", L"TRUE");
    if (m_strBorderText.CompareNoCase(L"DEFAULT") != 0) attrs.AddStr(L"Border", m_strBorderText);
    if (!m_bFixedImage) attrs.AddStr(L"FixedImage", L"FALSE");
    if (!m_selectFont.IsDefault()) attrs.AddStr(L"SelectFont", m_selectFont.GetStr());
    if (!m_strButtonBorder.IsEmpty() && m_strButtonBorder.CompareNoCase(L"DEFAULT") != 0)
        attrs.AddStr(L"TabButtonBorder", m_strButtonBorder);
    if (!m_strLocation.IsEmpty() && m_strLocation.CompareNoCase(L"DEFAULT") != 0)
        attrs.AddStr(L"TabButtonLocation", m_strLocation);
    if (!m_bMultiLine) attrs.AddStr(L"MultiLine", L"FALSE");
    if (!m_bKeepHoriz) attrs.AddStr(L"KeepHoriz", L"FALSE");
}

int Qz_MultiLineTab::SaveXML(Qz_DOMElement* parent, const wchar_t* tag)
{
    if (!parent) return 0;
    Qz_DOMElement e(QZ_NODE_ELEMENT, tag);
    // These are the twelve names OnReqCache can write, ended by a null pointer. A new property of
    // the tab has to be added in both places.
    static const wchar_t* const kOwn[] = {L"BKSelColor", L"SelColor", L"MouseOverColor", L"TabIndex", L"PreLoad",
                                          L"Border", L"FixedImage", L"SelectFont", L"TabButtonBorder",
                                          L"TabButtonLocation", L"MultiLine", L"KeepHoriz", nullptr};
    SaveChangedRows(&e, kOwn);
    Qz_NamedStrList attrs;
    OnReqCache(attrs);
    for (int i = 0; i < attrs.Count(); ++i) e.AddAttrStr(attrs.GetItem(i)->name, attrs.GetItem(i)->value);
    SaveEventAttrs(&e);
    // The contents are taken fresh through GetContents into a local document, and their first
    // element is added by value, before that document goes out of scope.
    Qz_XmlDOM doc;
    GetContents(doc);
    if (Qz_DOMElement* c = FirstElementOf(doc)) e.AddChildElement(*c);
    parent->AddChildElement(e);
    return 0;
}

// The names are the numbers SetCommand takes. Deleting and stepping are offered only from two
// pages up, so the designer cannot remove the last page through this list.
int Qz_MultiLineTab::GetCommandList(Qz_NamedStrList& verbs)
{
    verbs.AddStr(L"0", L"AddTab");
    if (m_pages.Count() > 1) {
        verbs.AddStr(L"1", L"DeleteTab");
        verbs.AddStr(L"2", L"NextTab");
        verbs.AddStr(L"3", L"PrevTab");
    }
    return 0;
}

int Qz_MultiLineTab::SetCommand(int n)
{
    switch (n) {
    case 0: return AddNewPage();
    // DeleteCurrentPage answers nonzero for success, while commands use 0, so its result is turned
    // round. An unknown number gives -2, distinct from the -1 of a failed delete.
    case 1: return DeleteCurrentPage() ? 0 : -1;
    case 2: return SelectNextPage();
    case 3: return SelectPrevPage();
    default: return -2;
    }
}

int Qz_MultiLineTab::FireDefaultKeyDownEvent(UINT message, WPARAM key, LPARAM data)
{
    // The handler receives the tab, the key, the Shift, Ctrl and Alt states, the repeat count and
    // the high word of the key data. Ctrl+Shift+Tab pressed once with scan code 15 arrives as tab,
    // 9, 1, 1, 0, 1, 15.
    Qz_VariantList args;
    Qz_Variant self;
    self.SetObject(this);
    args.Add(self);
    args.Add(Qz_Variant((int)key));
    // GetKeyState sets the high bit of its short result while a key is down, which makes the value
    // negative. Alt is read from the message data instead.
    args.Add(Qz_Variant(GetKeyState(VK_SHIFT) < 0 ? 1 : 0));
    args.Add(Qz_Variant(GetKeyState(VK_CONTROL) < 0 ? 1 : 0));
    args.Add(Qz_Variant((HIWORD(data) & KF_ALTDOWN) ? 1 : 0));
    args.Add(Qz_Variant((int)LOWORD(data)));
    args.Add(Qz_Variant((int)HIWORD(data)));
    Qz_Variant result;
    int rc = FireEvent(QZ_EV_ONKEYDOWN, &args, &result);
    // The key counts as taken only if the event call succeeded and the handler returned a nonzero
    // value; a handler that returns nothing leaves the key to others.
    return rc == 0 && !result.IsEmpty() && result.ToInteger() != 0 ? 1 : 0;
}

int Qz_MultiLineTab::GetExtraDropArgument(Qz_VariantList& args, POINT screen)
{
    // Adds the index of the page a drop would land on. A tab button under the point wins;
    // otherwise a point inside the current page gives the current index, and anywhere else, or
    // without a window, gives -1. One argument is added in every case.
    int index = -1;
    if (m_pWnd && m_pWnd->GetSafeHwnd()) {
        POINT p = screen;
        ::ScreenToClient(m_hWnd, &p);
        index = m_pWnd->HitTestTab(p.x, p.y);
        if (index < 0) {
            Qz_Div* page = GetCurrentPage();
            RECT r = page ? page->GetRect() : RECT{0, 0, 0, 0};
            index = page && PtInRect(&r, p) ? GetCurrentIndex() : -1;
        }
    }
    args.Add(Qz_Variant(index));
    return 0;
}

Qz_Component* Qz_MultiLineTab::GetLastComponent(int flag) { return m_pWnd ? m_pWnd->GetLastFocusComponent(flag) : nullptr; }
HWND Qz_MultiLineTab::GetFocusedHwnd() { return m_pWnd ? m_pWnd->focusedHwnd : nullptr; }
Qz_Component* Qz_MultiLineTab::GetNextComponent(int flag) { return m_pWnd ? m_pWnd->GetNextFocusComponent(flag) : nullptr; }
Qz_Component* Qz_MultiLineTab::GetPrevComponent(int flag) { return m_pWnd ? m_pWnd->GetPrevFocusComponent(flag) : nullptr; }
Qz_Component* Qz_MultiLineTab::GetCurrentComponent(int flag) { return m_pWnd ? m_pWnd->GetFocusedComponent(flag) : nullptr; }
Qz_Component* Qz_MultiLineTab::FindCompObject(const wchar_t* name) { return FindPage(name); }
HWND Qz_MultiLineTab::GetNextTabComponent(HWND h, int next) { return m_pWnd ? m_pWnd->GetNextTabHwnd(h, next) : nullptr; }

void Qz_MultiLineTab::GetWindowRect(RECT& r)
{
    // Without a live window the caller's rectangle is left untouched, so it should be initialised
    // beforehand.
    if (m_hWnd && ::IsWindow(m_hWnd)) ::GetWindowRect(m_hWnd, &r);
}

void Qz_MultiLineTab::SetFocuseHwnd(HWND h)
{
    if (!m_pWnd) return;
    HWND t = m_hWnd;
    // The previous focus window is read before it is overwritten, because it decides whether the
    // focus came from outside. Moving between the tab and its child windows, or among those,
    // updates the record but does not fire the focus event again.
    HWND r = m_pWnd->focusedHwnd;
    int inside = h && (h == t || ::IsChild(t, h));
    if (inside) {
        m_pWnd->focusedHwnd = h;
        if (r && (r == t || ::IsChild(t, r))) return;
        if (m_pages.Count()) FireEvent(QZ_EV_ONFOCUS, nullptr, nullptr);
        return;
    }
    if (m_pages.Count()) FireEvent(QZ_EV_ONKILLFOCUS, nullptr, nullptr);
}

// --- the operations both tabs add ------------------------------------------------------

Qz_Div* Qz_MultiLineTab::FindPage(const wchar_t* id)
{
    int i = m_pages.FindPage(id);
    return i >= 0 ? m_pages.GetAt(i) : nullptr;
}

// An index outside 0 to Count() - 1 gives null, so GetCurrentPage also gives null when the current
// index is negative or there are no pages.
Qz_Div* Qz_MultiLineTab::GetPage(int index) { return index >= 0 && index < m_pages.Count() ? m_pages.GetAt(index) : nullptr; }

int Qz_MultiLineTab::GetCurrentIndex()
{
    // Goes through the property getters so that design mode reads the designer's selection and run
    // mode the user's, each with its own fallback to the stored index.
    Qz_Variant v;
    if (m_nDesign) get_DesignIndex(nullptr, v);
    else get_TabIndex(nullptr, v);
    return v.ToInteger();
}

int Qz_MultiLineTab::OnPageTextChanged(Qz_Div* page)
{
    // An object that is not a page of this tab, or a tab without a window, gives 0 and changes
    // nothing. A redraw follows only when the window accepted the text.
    int i = m_pages.IndexOf(dynamic_cast<QzTabPageBase*>(page));
    if (i < 0 || !m_pWnd || !m_pWnd->GetSafeHwnd()) return 0;
    int rc = m_pWnd->SetTabItemText(i, m_pages.GetAt(i)->GetText());
    if (rc && IsCreated() && IsRedrawing()) OnRedraw(1);
    return rc;
}

int Qz_MultiLineTab::OnPageImageChanged(Qz_Div* page)
{
    int i = m_pages.IndexOf(dynamic_cast<QzTabPageBase*>(page));
    // When there is no button to update, the padding is still recomputed, because the pages' image
    // edges feed into it.
    if (i < 0 || !m_pWnd || !m_pWnd->GetSafeHwnd()) {
        RecalcItemPadding();
        return 0;
    }
    int rc = m_pWnd->SetTabItemImage(i, m_pages.GetAt(i)->GetPageImageID());
    if (rc && IsCreated() && IsRedrawing()) OnRedraw(1);
    return rc;
}

int Qz_MultiLineTab::OnPagesLoaded(int)
{
    // Answers -1 while any page is still loading, so the activation event waits until the last one
    // has finished.
    if (!m_pages.NoPageLoading()) return -1;
    FireEvent(QZ_EV_ONACTIVATE, nullptr, nullptr);
    m_bDownloadCompleted = 1;
    if (m_nDesign && m_bDesignLoad && m_hWnd) ::SetFocus(m_hWnd);
    return 0;
}

// --- selection -------------------------------------------------------------------------

int Qz_MultiLineTab::get_TabIndex(Qz_VariantList*, Qz_Variant& out)
{
    // A negative stored index is returned as it is, without asking the window.
    if (!IsCreated() || !m_pWnd || m_nStoredIndex < 0) out.SetInt(m_nStoredIndex);
    else out.SetInt(m_pWnd->GetCurrentIndex());
    return 0;
}

int Qz_MultiLineTab::set_TabIndex(Qz_VariantList*, const Qz_Variant& v)
{
    int index = v.ToInteger();
    // Until the tab is live and redrawing, the index is only remembered, both here and in the
    // window object, and no range is checked because the pages may not exist yet. Index 5 on a tab
    // that will have three pages therefore succeeds at this stage.
    if (!IsCreated() || !IsRedrawing() || !m_pWnd || !m_pWnd->GetSafeHwnd()) {
        m_nStoredIndex = index;
        if (m_pWnd) m_pWnd->pendingIndex = index;
        return 0;
    }
    // SelectPage must answer exactly 1 for the stored index to follow. On failure the error is
    // reported and returned and the old stored index stays.
    if (m_pWnd->SelectPage(index) == 1) {
        m_nStoredIndex = index;
        return 0;
    }
    Report(QZ_ERR_INDEX, __LINE__, 0, GetID(), L"Index", IntText(index));
    return (int)QZ_ERR_INDEX;
}

int Qz_MultiLineTab::get_DesignIndex(Qz_VariantList*, Qz_Variant& out)
{
    if (!IsCreated() || !m_pWnd || m_nStoredIndex < 0) out.SetInt(m_nStoredIndex);
    else out.SetInt(m_pWnd->GetDesignIndex());
    return 0;
}

int Qz_MultiLineTab::set_DesignIndex(Qz_VariantList*, const Qz_Variant& v)
{
    int index = v.ToInteger();
    // The order of the tests matters: the window is asked to select only when the tab is live, and
    // otherwise the index is just stored as a success.
    if (!IsCreated() || !IsRedrawing() || !m_pWnd || m_pWnd->SelectDesignPage(index) == 1) {
        m_nStoredIndex = index;
        return 0;
    }
    Report(QZ_ERR_INDEX, __LINE__, 0, GetID(), L"DesignIndex", IntText(index));
    return (int)QZ_ERR_INDEX;
}

namespace {
// Writes to the index that GetCurrentIndex reads in the same mode, so stepping forwards or
// backwards stays within one selection.
int WriteIndex(Qz_MultiLineTab* tab, int index)
{
    Qz_Variant v(index);
    return tab->IsDesignMode() ? tab->set_DesignIndex(nullptr, v) : tab->set_TabIndex(nullptr, v);
}
}  // namespace

int Qz_MultiLineTab::SelectNextPage()
{
    int index = GetCurrentIndex() + 1;
    // Wraps from the last page to the first: with three pages and index 2, the next value 3 equals
    // the count and becomes 0.
    if (index == m_pages.Count()) index = 0;
    int rc = WriteIndex(this, index);
    // If the next page cannot be selected, the first one is tried, and its answer is the one
    // returned.
    if (rc != 0) rc = WriteIndex(this, 0);
    if (rc == 0) OnRedraw(1);
    return rc;
}

int Qz_MultiLineTab::SelectPrevPage()
{
    int index = GetCurrentIndex() - 1;
    // Wraps backwards: with three pages and index 0, the value -1 becomes 2. There is no second
    // attempt if that page cannot be selected.
    if (index < 0) index = m_pages.Count() - 1;
    int rc = WriteIndex(this, index);
    if (rc == 0) OnRedraw(1);
    return rc;
}

// --- properties --------------------------------------------------------------------------

int Qz_MultiLineTab::get_Border(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strBorderText);
    return 0;
}

int Qz_MultiLineTab::set_Border(Qz_VariantList*, const Qz_Variant& v)
{
    // Any region that clips the window is removed first, so the new border starts from the full
    // rectangle.
    if (IsCreated() && m_hWnd) ::SetWindowRgn(m_hWnd, nullptr, TRUE);
    m_strBorderText = v.ToString();
    m_nBorder = QzTabBorderCode(m_strBorderText);
    OnRedraw(1);
    return 0;
}

int Qz_MultiLineTab::set_Font(Qz_VariantList*, const Qz_Variant& v)
{
    // An empty text is the default font.
    Qz_WString t = v.ToString();
    int rc = Qz_Component::set_Font(nullptr, t.IsEmpty() ? Qz_Variant(L"Default,-1") : v);
    if (rc != 0 || !IsCreated() || !m_hWnd) return rc;
    // Windows sends no size message when a window is moved to the size it already has. The window
    // is therefore made one pixel larger and then set back, for example 200 by 100 to 201 by 101
    // and back, which forces a new layout. It is hidden meanwhile so the jump is not seen.
    RECT r = GetRect();
    ::ShowWindow(m_hWnd, SW_HIDE);
    ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, FALSE);
    ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    ::ShowWindow(m_hWnd, SW_SHOW);
    if (m_pWnd) m_pWnd->SetWindowFont(m_hWindowFont);
    return 0;
}

namespace {
int ReadColor(const Qz_Variant& v, DWORD& out)
{
    // The converted value is stored as it comes and the answer is always 0, so the colour setters
    // do not look at it.
    out = GetColorValue(v.ToString());
    return 0;
}
}  // namespace

int Qz_MultiLineTab::get_BKSelColor(Qz_VariantList*, Qz_Variant& out)
{
    out.SetInt((int)m_clrBKSel);
    return 0;
}

int Qz_MultiLineTab::set_BKSelColor(Qz_VariantList*, const Qz_Variant& v)
{
    ReadColor(v, m_clrBKSel);
    if (IsCreated() && IsRedrawing()) OnRedraw(1);
    return 0;
}

int Qz_MultiLineTab::get_SelColor(Qz_VariantList*, Qz_Variant& out)
{
    // The colour is passed as a signed integer, so a value with the high bit set reads as
    // negative: the default button-text colour 0x80000012 comes out as -2147483630.
    out.SetInt((int)m_clrSel);
    return 0;
}

int Qz_MultiLineTab::set_SelColor(Qz_VariantList*, const Qz_Variant& v)
{
    ReadColor(v, m_clrSel);
    // On a tab that is not live the colour is only stored; OnCreateComponent passes it to the
    // window once there are buttons.
    if (IsCreated() && IsRedrawing() && m_pWnd) {
        m_pWnd->SetSelTextColor(m_clrSel);
        OnRedraw(1);
    }
    return 0;
}

int Qz_MultiLineTab::get_MouseOverColor(Qz_VariantList*, Qz_Variant& out)
{
    out.SetInt((int)m_clrMouseOver);
    return 0;
}

int Qz_MultiLineTab::set_MouseOverColor(Qz_VariantList*, const Qz_Variant& v)
{
    ReadColor(v, m_clrMouseOver);
    // The flag is raised even when the tab is not live, because OnCreateComponent checks it before
    // passing the colour on.
    m_bMouseOverSet = 1;
    if (IsCreated() && IsRedrawing() && m_pWnd) {
        m_pWnd->SetMouseOverColor(m_clrMouseOver);
        OnRedraw(1);
    }
    return 0;
}

int Qz_MultiLineTab::get_PreLoad(Qz_VariantList*, Qz_Variant& out) { return GetFlag(m_bPreLoad, out); }
int Qz_MultiLineTab::set_PreLoad(Qz_VariantList*, const Qz_Variant& v) { return SetFlag(m_bPreLoad, v); }
int Qz_MultiLineTab::get_FixedImage(Qz_VariantList*, Qz_Variant& out) { return GetFlag(m_bFixedImage, out); }

int Qz_MultiLineTab::set_FixedImage(Qz_VariantList*, const Qz_Variant& v)
{
    // The flag must be stored first, since RecalcItemPadding reads it. With fixed images the
    // padding is known at once; without them it depends on the pages' edges. The buttons are
    // measured again afterwards because the padding has changed.
    m_bFixedImage = QzContainerBoolText(v);
    if (!m_bFixedImage) OnPageImageChanged(nullptr);
    else itemPadding = -EdgeWidth();
    if (m_pWnd && m_pWnd->GetSafeHwnd()) m_pWnd->UpdateItemSizes();
    return 0;
}

int Qz_MultiLineTab::get_SelectFont(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_selectFont.GetStr());
    return 0;
}

int Qz_MultiLineTab::set_SelectFont(Qz_VariantList*, const Qz_Variant& v)
{
    Qz_WString t = v.ToString();
    // The text is parsed into a local font, so a text that cannot be read returns -1 and leaves
    // both the current font and its handle unchanged.
    Qz_FontInfo f;
    if (t.IsEmpty()) f.Clear();  // an empty text is the default font
    else if (!f.SetStr(t)) return -1;
    m_selectFont = f;
    // The old handle is released before MakeSelectFont overwrites it. It is also set to null, so
    // that if no new font is made now, OnCreateComponent will make one.
    if (m_pContainer && m_hSelectFont) m_pContainer->DestroyFont(m_hSelectFont);
    m_hSelectFont = nullptr;
    MakeSelectFont();
    if (IsCreated()) OnRedraw(1);
    return 0;
}

int Qz_MultiLineTab::get_TabCount(Qz_VariantList*, Qz_Variant& out)
{
    out.SetInt(m_pages.Count());
    return 0;
}

int Qz_MultiLineTab::get_TabButtonBorder(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strButtonBorder);
    return 0;
}

int Qz_MultiLineTab::set_TabButtonBorder(Qz_VariantList*, const Qz_Variant& v)
{
    m_strButtonBorder = v.ToString();
    // The text is kept for reading back and saving, and the code derived from it is what the
    // window reads through GetButtonBorder. The two must change together.
    m_nButtonBorder = QzTabBorderCode(m_strButtonBorder);
    if (IsCreated()) OnRedraw(1);
    return 0;
}

int Qz_MultiLineTab::get_TabButtonLocation(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strLocation);
    return 0;
}

int Qz_MultiLineTab::set_TabButtonLocation(Qz_VariantList*, const Qz_Variant& v)
{
    m_strLocation = v.ToString();
    m_nLocation = QzTabLocationCode(m_strLocation);
    // Without a window the text and code are only stored, and the window object can read the code
    // later through GetLocation.
    if (IsCreated() && m_pWnd && m_pWnd->GetSafeHwnd()) {
        m_pWnd->ApplyButtonLocation(m_nLocation);
        OnRedraw(1);
    }
    return 0;
}

int Qz_MultiLineTab::get_MultiLine(Qz_VariantList*, Qz_Variant& out) { return GetFlag(m_bMultiLine, out); }

int Qz_MultiLineTab::set_MultiLine(Qz_VariantList*, const Qz_Variant& v)
{
    int flag = QzContainerBoolText(v);
    // Setting the same value again returns early, so the window is not rearranged for nothing.
    if (flag == m_bMultiLine) return 0;
    m_bMultiLine = flag;
    if (IsCreated() && IsRedrawing() && m_pWnd && m_pWnd->GetSafeHwnd()) m_pWnd->ApplyMultiLine(flag);
    return 0;
}

int Qz_MultiLineTab::get_KeepHoriz(Qz_VariantList*, Qz_Variant& out) { return GetFlag(m_bKeepHoriz, out); }

int Qz_MultiLineTab::set_KeepHoriz(Qz_VariantList*, const Qz_Variant& v)
{
    int flag = QzContainerBoolText(v);
    if (flag == m_bKeepHoriz) return 0;
    m_bKeepHoriz = flag;
    // The flag is already stored at this point, so a tab that is not live keeps the choice and
    // GetKeepHoriz returns it to the window later.
    if (IsCreated() && IsRedrawing() && m_pWnd && m_pWnd->GetSafeHwnd()) {
        m_pWnd->ApplyKeepHoriz(flag);
        OnRedraw(1);
    }
    return 0;
}
