// The single-line tab component and the designer's operations on it.
#include "Qz_TabWin32.h"

#include <commctrl.h>

// ---------------------------------------------------------------------------
// The designer's operations
// ---------------------------------------------------------------------------

namespace {
// The index operations treat the tab as created only when the platform has finished initialising
// it and its window stands. Until then they store the index and select nothing.
int TabIsCreated(QzSingleLineTab& tab) { return !tab.GetTabComponent()->IsInit() && tab.GetTabWindow(); }
int TabIsRedrawing(QzSingleLineTab& tab) { return tab.GetTabComponent()->GetRedraw() == 1; }

// The answer is QZ_ERR_INDEX in every case. The message with the component's Id, the property name
// and the index goes out only when there is a parent container and it is in system-log mode.
int Refused(QzSingleLineTab& tab, const wchar_t* what, int index, int line)
{
    Qz_Component* c = tab.GetTabComponent();
    Qz_Container* parent = c->GetContainer();
    if (parent && parent->IsSystemLogMode()) {
        Qz_WString n;
        n.Format(L"%d", index);
        Qz_Result r;
        r.AddMsg(QZ_ERR_INDEX, QZ_TAB_SOURCE, line, c->GetID(), what, n);
        parent->OnSystemError(r);
    }
    return (int)QZ_ERR_INDEX;
}

// SelectNextPage, SelectPrevPage and DeletePage all write through here, so the design flag alone
// decides between the design selection, which fires no events, and the run-time selection, which
// does.
int WriteIndex(QzSingleLineTab& tab, int index)
{
    Qz_Variant v(index);
    return tab.GetTabComponent()->IsDesignMode() ? Qz_Tab::set_DesignIndex(tab, v) : Qz_Tab::set_TabIndex(tab, v);
}

int IsTabPage(const Qz_DOMElement* e) { return QzIsElementNode(e) && e->GetTag().CompareNoCase(L"TabPage") == 0; }
}  // namespace

int Qz_Tab::set_TabIndex(QzSingleLineTab& tab, const Qz_Variant& v)
{
    int index = v.ToInteger();
    // With the tab not created or its redraw off, the index is remembered without a range check:
    // writing 7 to a tab of three pages answers 0 here. ShowStoredPage compares it with the number
    // of buttons once the pages are built.
    if (!TabIsCreated(tab) || !TabIsRedrawing(tab)) {
        tab.SetStoredIndex(index);
        return 0;
    }
    // The index is stored only after the window has answered 1. A disabled button or an index past
    // the last one therefore leaves the stored value as it was.
    if (tab.WindowSelectPage(index) == 1) {
        tab.SetStoredIndex(index);
        return 0;
    }
    return Refused(tab, L"Index", index, __LINE__);
}

int Qz_Tab::get_TabIndex(QzSingleLineTab& tab, Qz_Variant& out)
{
    int stored = tab.GetStoredIndex();
    // The window is asked when it can answer, because a click on a button moves the window's index
    // without passing through SetStoredIndex. A negative stored index is returned as it stands.
    out.SetInt(!TabIsCreated(tab) || stored < 0 ? stored : tab.WindowCurrentIndex());
    return 0;
}

int Qz_Tab::set_DesignIndex(QzSingleLineTab& tab, const Qz_Variant& v)
{
    int index = v.ToInteger();
    // The order of the conditions matters: the window is asked to select only when the tab is
    // created and redrawing. In the other two cases the index is just stored for later.
    if (!TabIsCreated(tab) || !TabIsRedrawing(tab) || tab.WindowSelectDesignPage(index) == 1) {
        tab.SetStoredIndex(index);
        return 0;
    }
    return Refused(tab, L"DesignIndex", index, __LINE__);
}

int Qz_Tab::SelectNextPage(QzSingleLineTab& tab)
{
    int index = tab.GetCurrentIndex() + 1;
    // Steps past the last page wrap to the first: with three pages and index 2, the sum is 3 and
    // becomes 0. From -1, with nothing selected, the sum is already 0.
    if (index == tab.GetTabCount()) index = 0;
    int rc = WriteIndex(tab, index);
    // When the next page is refused, for example because its button is disabled, page 0 is tried
    // instead of the page after it. The caller gets the code of this second write.
    if (rc != 0) rc = WriteIndex(tab, 0);
    if (rc == 0) tab.GetTabComponent()->OnRedraw(1);
    return rc;
}

int Qz_Tab::SelectPrevPage(QzSingleLineTab& tab)
{
    int index = tab.GetCurrentIndex() - 1;
    // Going back from page 0 of three gives -1, which becomes 2. In a tab without pages the result
    // stays -1, and writing that clears the selection. Unlike SelectNextPage, a refused page has
    // no substitute here.
    if (index < 0) index = tab.GetTabCount() - 1;
    int rc = WriteIndex(tab, index);
    if (rc == 0) tab.GetTabComponent()->OnRedraw(1);
    return rc;
}

int QzFindFirstVisibleItem(HWND tabControl)
{
    int best = 0, bestLeft = 100000, bestBottom = 0;
    int n = (int)SendMessageW(tabControl, TCM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        RECT r;
        if (!SendMessageW(tabControl, TCM_GETITEMRECT, i, (LPARAM)&r)) continue;
        // In a single row all bottoms are equal, so the first button with a positive left edge
        // wins and no later one can pass the test on r.bottom. With left edges -60, 2 and 70 the
        // answer is 1, since button 0 is scrolled out to the left.
        if (r.left > 0 && r.left <= bestLeft && r.bottom > bestBottom) {
            bestLeft = r.left;
            bestBottom = r.bottom;
            best = i;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// Qz_Tab
// ---------------------------------------------------------------------------

Qz_Tab::Qz_Tab() : m_pages(), m_pWnd(nullptr), m_nStoredIndex(0), m_nControlId(0), m_bPreLoad(0), m_doc()
{
    SetComponentStyle(QZ_STYLE_FORM);
}

Qz_Tab::~Qz_Tab()
{
    // The pages go first because DestroyPages still uses m_pWnd to remove the buttons. Deleting
    // m_pWnd afterwards also destroys the tab window, through its destructor.
    DestroyPages();
    m_doc.Clear();
    delete m_pWnd;
    m_pWnd = nullptr;
    m_hWnd = nullptr;
}

int Qz_Tab::IsCreated() const { return !m_nInit && m_pWnd && m_pWnd->GetSafeHwnd(); }

int Qz_Tab::GetBorderCode() const { return QzTabBorderCode(m_strBorder); }

HWND Qz_Tab::GetTabWindow() { return m_pWnd ? m_pWnd->GetSafeHwnd() : nullptr; }

// The stored index and the window's pending index are written together, since get_TabIndex reads
// the second one once the tab is created.
void Qz_Tab::SetStoredIndex(int index)
{
    m_nStoredIndex = index;
    if (m_pWnd) m_pWnd->SetPendingIndex(index);
}

// Without a window the answer is 0, which the index operations read as a refusal.
int Qz_Tab::WindowSelectPage(int index) { return GetTabWindow() ? m_pWnd->SelectPage(index) : 0; }
int Qz_Tab::WindowSelectDesignPage(int index) { return GetTabWindow() ? m_pWnd->SelectDesignPage(index) : 0; }
int Qz_Tab::WindowCurrentIndex() { return m_pWnd ? m_pWnd->GetCurrentIndex() : m_nStoredIndex; }

int Qz_Tab::get_DesignIndex(Qz_VariantList*, Qz_Variant& out)
{
    // Follows the same rule as get_TabIndex: the stored index until the tab is created or while it
    // is negative, then the window's design index, which is -1 outside design mode.
    out.SetInt(!IsCreated() || m_nStoredIndex < 0 ? m_nStoredIndex : m_pWnd->GetDesignIndex());
    return 0;
}

int Qz_Tab::GetCurrentIndex()
{
    Qz_Variant v;
    if (m_nDesign) get_DesignIndex(nullptr, v);
    else get_TabIndex(nullptr, v);
    return v.ToInteger();
}

int Qz_Tab::get_TabCount(Qz_VariantList*, Qz_Variant& out)
{
    out.SetInt(m_pages.Count());
    return 0;
}

// --- life -----------------------------------------------------------------------------

HWND Qz_Tab::OnCreateComponent(Qz_VariableList*, Qz_DOMElement*, int ctlId)
{
    // The window object outlives OnDestroyComponent, so a tab that is created again reuses it and
    // only makes a new window.
    if (!m_pWnd) m_pWnd = new Qz_TabWin32(this);
    HWND h = m_pWnd->CreateTabWindow(GetRect(), GetParentWnd(), (UINT)ctlId);
    if (!h) {
        Report(QZ_ERR_WINDOW, __LINE__, 1, GetID());
        return nullptr;
    }
    m_hWnd = h;
    // The font is set before the pages are built because the height of the buttons depends on it,
    // and the page area starts below them.
    if (HFONT f = MakeFont(1)) ::SendMessageW(h, WM_SETFONT, (WPARAM)f, FALSE);
    // Must be set before BuildPages, as NewPage hands this id to every page it creates.
    m_nControlId = ctlId;
    if (m_pContainer) {
        SetGlobal(m_pContainer->GetPlatformGlobal());
        m_pContainer->RegisterChildContainer(this);
    }
    m_pWnd->SetPendingIndex(m_nStoredIndex);
    // Contents given before the window stood; a "Contents" child of the
    // element comes through SetContents next.
    if (FirstContentsElement() && BuildPages() != 0) return nullptr;
    // Only from here on can a TabIndex or DesignIndex write reach the window; earlier ones end up
    // in the stored index.
    m_nRedraw = 1;
    return h;
}

void Qz_Tab::OnDestroyComponent()
{
    if (m_pContainer) m_pContainer->UnRegisterChildContainer(this);
    // The pages are taken down while the tab window still stands. m_doc is kept, so creating the
    // component again builds the pages from it.
    DestroyPages();
    if (m_pWnd) m_pWnd->DestroyTabWindow();
    m_hWnd = nullptr;
}

void Qz_Tab::OnMoveWindow()
{
    // The base moves the window first, because LayoutPages computes the page area from the new
    // client rectangle.
    Qz_Form::OnMoveWindow();
    if (GetTabWindow()) m_pWnd->LayoutPages();
}

void Qz_Tab::ChangeFont()
{
    if (GetTabWindow())
        if (HFONT f = MakeFont(1)) ::SendMessageW(m_hWnd, WM_SETFONT, (WPARAM)f, TRUE);
    for (int i = 0; i < m_pages.Count(); ++i)
        if (QzTabPageBase* p = m_pages.GetAt(i)) p->ChangeFont();
    // Laid out again at the end, since a new font can change the height of the buttons and with it
    // the top of the pages.
    if (GetTabWindow()) m_pWnd->LayoutPages();
}

// A negative stored index means that no page is to be shown, so scripts need not wait for the
// pages.
int Qz_Tab::CanStartScript() { return m_nStoredIndex < 0 ? 1 : m_pages.AllPagesReady(); }

// --- pages ------------------------------------------------------------------------------

QzTabPage* Qz_Tab::NewPage(Qz_DOMElement* element, int& rc)
{
    QzTabPage* page = new QzTabPage(this);
    rc = page->InitObject(this, L"TabPage");
    page->SetTagID(L"TabPage");
    page->SetGlobal(GetPlatformGlobal());
    if (rc == 0) rc = page->CreateComponent(element->GetAttrItemNN(L"ID"), nullptr, element, m_nControlId, m_nDesign);
    return page;
}

// The wrapper only points to the page. DeletePage finds it again by that pointer, so a page must
// not be deleted while its wrapper is still in the list.
void Qz_Tab::AddPageWrapper(QzTabPageBase* page)
{
    page->SetWindowShown(1);
    Qz_ComponentWrapper* w = new Qz_ComponentWrapper;
    w->Set(L"TabPage", page->GetID(), L"", L"");
    w->SetComponent(page);
    w->SetCreationIndex(IncCreationCounter());
    m_wrappers.Add(w);
}

Qz_DOMElement* Qz_Tab::FirstContentsElement()
{
    for (int i = 0; i < m_doc.GetRootList().Count(); ++i) {
        Qz_DOMElement* e = m_doc.GetRootList().GetItem(i);
        if (QzIsElementNode(e)) return e;
    }
    return nullptr;
}

// The "TabPage" children of the contents are the pages, in button order;
// a page element's children are the page's components.
int Qz_Tab::BuildPages()
{
    // Removes the previous pages and buttons first, so a second build replaces them. The callers
    // make sure that the window stands, as m_pWnd is used below without a check.
    DestroyPages();
    Qz_DOMElement* holder = FirstContentsElement();
    m_bBuilt = 0;
    int n = holder ? holder->GetChildElementCount() : 0;
    for (int i = 0; i < n; ++i) {
        Qz_DOMElement* e = holder->GetChildElement(i);
        // Other elements are skipped and take no index: in the order TabPage, Note, TabPage the
        // second page gets index 1.
        if (!IsTabPage(e)) continue;
        int rc = 0;
        QzTabPage* page = NewPage(e, rc);
        // Button and page are both appended, which keeps the button index equal to the index in
        // m_pages. The text, image and delete operations rely on this. Each step runs only while
        // rc is still 0.
        if (rc == 0 && m_pWnd->InsertTabItem(page, page->GetText(), -1) < 0) rc = -1;
        if (rc == 0 && m_pages.Insert(-1, page) < 0) rc = -1;
        if (rc != 0) {
            page->DestroyComponent();
            delete page;
            Report(QZ_ERR_CONTENTS, __LINE__, 1, GetID());
            return (int)QZ_ERR_CONTENTS;
        }
        AddPageWrapper(page);
        if (!m_nDesign) page->TakeTabMouseHandlers();
        // Each page starts hidden; ShowStoredPage brings up the selected one after the loop.
        page->ShowPage(0);
        if (e->GetChildElementCount() > 0) {
            // The qualified call runs the form's own SetContents, whatever the page class
            // overrides.
            page->Qz_Form::SetContents(e);
            // Contents given in place need no loading. A page that also names a URL is not marked
            // as loaded here.
            if (page->GetUrlText().IsEmpty()) page->SetLoaded(1);
        }
        page->OnCreateComponentCompleted();
    }
    m_bBuilt = 1;
    m_nLoadState = 1;
    // The answer is not used: -1 only says that a page is still loading, and m_bDownloadCompleted
    // then stays unset.
    OnPagesLoaded(0);
    // Placed after the loop because the page area depends on the button height, and before the
    // selection so that the page appears at its final size.
    m_pWnd->LayoutPages();
    ShowStoredPage();
    return 0;
}

void Qz_Tab::ShowStoredPage()
{
    if (!GetTabWindow() || m_pWnd->GetItemCount() == 0) return;
    // A stored index past the end falls back to the first page: 5 with three buttons gives 0. A
    // negative one passes through, and the window then clears its selection. m_nStoredIndex itself
    // is not changed.
    int index = m_nStoredIndex < m_pWnd->GetItemCount() ? m_nStoredIndex : 0;
    if (m_nDesign) m_pWnd->SelectDesignPage(index);
    else m_pWnd->SelectPage(index);
}

void Qz_Tab::DestroyPages()
{
    for (int i = 0; i < m_pages.Count(); ++i) {
        if (QzTabPageBase* p = m_pages.GetAt(i)) {
            p->DestroyComponent();
            delete p;
        }
    }
    m_pages.Clear();
    m_wrappers.Clear();
    // The buttons carry pointers to the pages just deleted, so they have to go as well. The stored
    // index survives, which lets a rebuild show the same position again.
    if (m_pWnd) m_pWnd->DeleteAllTabItems();
}

// Answers 1 when a page was removed and 0 for an index outside the list. Button, page, list entry
// and wrapper all have to go, or the button indexes and m_pages would no longer match.
int Qz_Tab::DeletePage(int index)
{
    QzTabPageBase* page = index >= 0 && index < m_pages.Count() ? m_pages.GetAt(index) : nullptr;
    if (!page) return 0;
    if (m_pWnd) m_pWnd->DeleteTabItem(index);
    page->DestroyComponent();
    m_pages.RemoveAt(index);
    // Runs backwards because Remove shifts the entries behind the removed one.
    for (int i = m_wrappers.Count() - 1; i >= 0; --i) {
        Qz_ComponentWrapper* w = m_wrappers.GetAt(i);
        if (w && w->GetComponent() == page) {
            m_wrappers.Remove(w);
            delete w;
        }
    }
    // Deleted only now, since the loop above compares the wrappers against this pointer.
    delete page;
    int current = GetCurrentIndex();
    // Keeps the index inside the shorter list: with three pages and index 2, deleting one leaves
    // two and gives 1. Deleting the only page gives -1, which clears the selection.
    if (current >= m_pages.Count()) current = m_pages.Count() - 1;
    WriteIndex(*this, current);
    return 1;
}

Qz_Div* Qz_Tab::FindPage(const wchar_t* id)
{
    int i = m_pages.FindPage(id);
    return i >= 0 ? m_pages.GetAt(i) : nullptr;
}

Qz_Div* Qz_Tab::GetPage(int index) { return index >= 0 && index < m_pages.Count() ? m_pages.GetAt(index) : nullptr; }

int Qz_Tab::OnPageTextChanged(Qz_Div* page)
{
    // The page's position in m_pages is also its button index. For a page not in the list, or
    // before the window stands, nothing is set and the answer is 0.
    int i = m_pages.IndexOf(dynamic_cast<QzTabPageBase*>(page));
    if (i < 0 || !GetTabWindow()) return 0;
    return AfterTabItemSet(m_pWnd->SetTabItemText(i, m_pages.GetAt(i)->GetText()));
}

int Qz_Tab::OnPageImageChanged(Qz_Div* page)
{
    int i = m_pages.IndexOf(dynamic_cast<QzTabPageBase*>(page));
    if (i < 0 || !GetTabWindow()) return 0;
    return AfterTabItemSet(m_pWnd->SetTabItemImage(i, m_pages.GetAt(i)));
}

// A tab button changed: the pages are laid out again and redrawn.
int Qz_Tab::AfterTabItemSet(int rc)
{
    if (rc) m_pWnd->LayoutPages();
    // The redraw waits while the tab is initialising or its redraw is switched off.
    if (rc && IsCreated() && m_nRedraw == 1) OnRedraw(1);
    return rc;
}

int Qz_Tab::OnPagesLoaded(int)
{
    // Answers -1 as long as a page is loading; the call that finds none left marks the tab's
    // download as completed.
    if (!m_pages.NoPageLoading()) return -1;
    m_bDownloadCompleted = 1;
    return 0;
}

// --- contents ----------------------------------------------------------------------------

int Qz_Tab::LoadContentsText(const wchar_t* text, int line)
{
    return LoadContentsDocument(m_doc, QZ_TAB_SOURCE, text, line);
}

int Qz_Tab::SetContents(Qz_DOMElement* element)
{
    m_doc.Clear();
    // A null element leaves the document empty, so the build below removes the old pages and makes
    // no new ones.
    if (element) m_doc.GetRootList().Add(*element);
    if (!GetTabWindow()) return 0;  // built once the window stands
    return BuildPages();
}

int Qz_Tab::SetContents(const wchar_t* text)
{
    int rc = LoadContentsText(text, __LINE__);
    if (rc != 0) {
        // Text that cannot be loaded also takes the existing pages away, and the caller gets the
        // load's code.
        DestroyPages();
        return rc;
    }
    if (!GetTabWindow()) return 0;
    return BuildPages();
}

int Qz_Tab::GetContents(Qz_XmlDOM& doc)
{
    doc.Clear();
    Qz_DOMElement e(QZ_NODE_ELEMENT, L"Contents");
    // The document is written from the live pages, one "TabPage" each. A tab without pages still
    // gets an empty "Contents" element.
    for (int i = 0; i < m_pages.Count(); ++i)
        if (QzTabPageBase* p = m_pages.GetAt(i)) p->SaveXML(&e, L"TabPage");
    doc.GetRootList().Add(e);
    return 0;
}

int Qz_Tab::GetContents(Qz_WString& text)
{
    // Before the window stands the pages are not built yet: the contents
    // are the document as it was given.
    if (GetTabWindow()) GetContents(m_doc);
    text.Empty();
    // Empty output counts as an error only when the document holds an element; an empty document
    // simply gives empty text.
    if (m_doc.SaveXML(text, 0) <= 0 && FirstContentsElement()) {
        Report(QZ_ERR_SERIALIZE, __LINE__, 1, GetID());
        return (int)QZ_ERR_SERIALIZE;
    }
    return 0;
}

int Qz_Tab::get_Contents(Qz_VariantList*, Qz_Variant& out)
{
    Qz_WString t;
    GetContents(t);
    out.SetStr(t);
    return 0;
}

int Qz_Tab::set_Contents(Qz_VariantList*, const Qz_Variant& v) { return SetContents(v.ToString().GetString()); }

void Qz_Tab::SaveContentsXML(Qz_DOMElement* e)
{
    if (m_pages.Count() == 0 && !GetTabWindow()) {
        // Not built: the contents as they were given.
        if (Qz_DOMElement* c = FirstContentsElement()) e->AddChildElement(*c);
        return;
    }
    // The window stands but there are no pages, so no "Contents" element is written at all.
    if (m_pages.Count() == 0) return;
    // A local document is filled here, so saving does not overwrite m_doc as the text form of
    // GetContents does.
    Qz_XmlDOM doc;
    GetContents(doc);
    if (doc.GetRootList().Count() > 0) e->AddChildElement(*doc.GetRootList().GetItem(0));
}

// --- tables ------------------------------------------------------------------------------

namespace {
// The index accessors share their names with the designer's operations.
typedef int (Qz_Tab::*QzTabGet)(Qz_VariantList*, Qz_Variant&);
typedef int (Qz_Tab::*QzTabSet)(Qz_VariantList*, const Qz_Variant&);

// TabIndex needs the casts because its accessors are overloaded with the static operations.
// TabCount has no setter, and DesignIndex gets no row of its own here.
_EXPR_OBJPROP_INFO kTabProps[] = {
    QZ_COMMON_PROPS(Qz_Tab),
    QZ_PROP(Qz_Tab, TabIndex, static_cast<QzTabGet>(&Qz_Tab::get_TabIndex),
            static_cast<QzTabSet>(&Qz_Tab::set_TabIndex), QZ_VT_NUMBER, L"", L"0", L"TabIndex Property", QZ_CAT_MISC),
    QZ_PROP(Qz_Tab, PreLoad, &Qz_Tab::get_PreLoad, &Qz_Tab::set_PreLoad, QZ_VT_BOOL, L"", L"FALSE",
            L"PreLoad Property", QZ_CAT_ACTION),
    QZ_PROP(Qz_Tab, Contents, &Qz_Tab::get_Contents, &Qz_Tab::set_Contents, QZ_VT_HIDDENCONTENTS, L"", L"",
            L"Contents Property", QZ_CAT_MISC),
    QZ_PROP(Qz_Tab, TabCount, &Qz_Tab::get_TabCount, nullptr, QZ_VT_READONLY, L"", L"", L"TabCount Property",
            QZ_CAT_MISC),
};
_EXPR_OBJMETHOD_INFO kTabMethods[] = {QZ_COMMON_METHODS(Qz_Tab)};
// SelectPage fires OnChanging and OnChanged with the old and the new index, in the order of these
// signatures.
_EXPR_OBJEVENT_INFO kTabEvents[] = {
    QZ_EVENT_EX(QZ_EV_ONCHANGED, OnChanged, 0, 2, L"OnChanged(obj,nOldIndex,nNewIndex)", 1),
    QZ_EVENT_EX(QZ_EV_ONCHANGING, OnChanging, 0, 2, L"OnChanging(obj,nOldIndex,nNewIndex)", 1),
    QZ_EVENT(QZ_EV_ONFOCUS, OnFocus, L"OnFocus(obj)", 1),
    QZ_EVENT(QZ_EV_ONKILLFOCUS, OnKillFocus, L"OnKillFocus(obj)", 1),
};
}  // namespace

QZ_IMPLEMENT_EXPR_TABLES(Qz_Tab, kTabProps, kTabMethods, kTabEvents)
