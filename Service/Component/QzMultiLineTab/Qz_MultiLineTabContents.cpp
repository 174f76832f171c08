// The multi-line tab's contents and the operations on its pages.
#include "Qz_MultiLineTab.h"

#include <initializer_list>

#include <qz/QzProject.h>

#include "Qz_MultiLineTabWin32.h"

namespace {
// The tag is compared without regard to case, so "tabpage" counts as well. Both passes of
// BuildPages use this test and so agree on which children are pages.
int IsTabPage(const Qz_DOMElement* e)
{
    return QzIsElementNode(e) && e->GetTag().CompareNoCase(L"TabPage") == 0;
}
}  // namespace

// --- building -------------------------------------------------------------------------

QzMultiLineTabPage* Qz_MultiLineTab::NewPage(const wchar_t* id, Qz_VariableList* props, Qz_DOMElement* element,
                                             int& rc)
{
    // The page is returned even when rc is not 0. The caller has to test rc and then destroy and
    // delete the page, as BuildPages and AddPage do.
    QzMultiLineTabPage* page = new QzMultiLineTabPage(this);
    rc = page->InitObject(this, L"TabPage");
    page->SetGlobal(GetPlatformGlobal());
    if (rc == 0) rc = page->CreateComponent(id, props, element, m_nControlId, m_nDesign);
    return page;
}

// Call this once the page is in m_pages, since nothing here can report a failure. The wrapper is
// allocated here and deleted by RemoveWrapperOf when a single page goes.
void Qz_MultiLineTab::AddPageWrapper(QzTabPageBase* page)
{
    page->SetWindowShown(1);
    Qz_ComponentWrapper* w = new Qz_ComponentWrapper;
    w->Set(L"TabPage", page->GetID(), L"", L"");
    w->SetComponent(page);
    w->SetCreationIndex(IncCreationCounter());
    m_wrappers.Add(w);
    m_wrappers.Sort(1);
}

// Works in two passes: the first measures the captions and images of the pages, the second creates
// them, so the sizes are known before the first tab item is inserted. A null holder counts as no
// pages and still ends as loaded with 0.
int Qz_MultiLineTab::BuildPages(Qz_DOMElement* holder)
{
    m_bBuilt = 0;
    m_bBuildingContents = 1;
    int negative = 0;
    int n = holder ? holder->GetChildElementCount() : 0;
    for (int i = 0; i < n; ++i) {
        Qz_DOMElement* e = holder->GetChildElement(i);
        if (!IsTabPage(e)) continue;
        if (m_pWnd && m_pWnd->GetSafeHwnd()) {
            if (!e->GetAttrItemNN(L"IMAGEID").IsEmpty()) m_pWnd->MeasureItemImage(e->GetAttrItemNN(L"IMAGEID"));
            if (!e->GetAttrItemNN(L"TEXT").IsEmpty()) m_pWnd->MeasureItemText(e->GetAttrItemNN(L"TEXT"));
        }
        // One negative edge on any page decides for the whole tab. _wtoi gives 0 for an empty
        // text, so a page without these attributes does not count as negative.
        if (_wtoi(e->GetAttrItemNN(L"IMAGEEDGEWIDTH")) < 0 || _wtoi(e->GetAttrItemNN(L"IMAGEEDGEHEIGHT")) < 0) negative = 1;
    }
    // The value is either 0 or the negated edge width, for example -2 for an edge of 2.
    // DrawItemImage turns the sign round and trims the image by that much.
    itemPadding = m_bFixedImage || negative ? -GetSystemMetrics(SM_CXEDGE) : 0;
    for (int i = 0; i < n; ++i) {
        Qz_DOMElement* e = holder->GetChildElement(i);
        if (!IsTabPage(e)) continue;
        int rc = 0;
        QzMultiLineTabPage* page = NewPage(e->GetAttrItemNN(L"ID"), nullptr, e, rc);
        // Without a window the page is kept in m_pages with no tab item. With one, item and page
        // are both inserted at -1, because later calls use one index for both.
        if (rc == 0 && m_pWnd && m_pWnd->GetSafeHwnd() &&
            !m_pWnd->InsertTabItem(page, page->GetText(), e->GetAttrItemNN(L"IMAGEID"), 0, -1))
            rc = -1;
        if (rc == 0 && m_pages.Insert(-1, page) < 0) rc = -1;
        // The page has no wrapper yet at this point, so destroying and deleting it is enough.
        // m_bBuilt stays 0 on this way out.
        if (rc != 0) {
            page->DestroyComponent();
            delete page;
            m_bBuildingContents = 0;
            Report(QZ_ERR_CONTENTS, __LINE__, 0, GetID());
            return (int)QZ_ERR_CONTENTS;
        }
        AddPageWrapper(page);
        if (!m_nDesign) page->TakeTabMouseHandlers();
        // The page is hidden before its children are built. Children without a URL are the whole
        // content, so the page is marked as loaded at once; with a URL the mark is not set here.
        if (e->GetChildElementCount() > 0) {
            page->ShowPage(0);
            page->Qz_Form::SetContents(e);
            if (page->GetUrlText().IsEmpty()) page->SetLoaded(1);
        }
        page->OnCreateComponentCompleted();
    }
    // Both values are set before OnPagesLoaded is entered, while m_bBuildingContents is still 1
    // and the item sizes are not yet recalculated.
    m_bBuilt = 1;
    m_nLoadState = 1;
    OnPagesLoaded(0);
    if (m_pWnd && m_pWnd->GetSafeHwnd()) {
        m_pWnd->RecalcItemExtents();
        m_pWnd->UpdateItemSizes();
    }
    m_bBuildingContents = 0;
    // Colours, selection and layout wait until the building flag is down and the item sizes are
    // final. The rectangle filled by LayoutPages is not used here.
    if (m_pWnd && m_pWnd->GetSafeHwnd()) {
        m_pWnd->SetSelTextColor(m_clrSel);
        if (m_bMouseOverSet) m_pWnd->SetMouseOverColor(m_clrMouseOver);
        m_pWnd->SelectPage(m_nStoredIndex);
        RECT r;
        m_pWnd->LayoutPages(r, -1);
    }
    return 0;
}

// Pages are destroyed before their tab items, and both only while the window exists; Clear runs in
// either case. The argument is not read and the result is 1 on every path.
int Qz_MultiLineTab::ResetForContents(int)
{
    if (m_pWnd && m_pWnd->GetSafeHwnd()) {
        DestroyPages();
        m_pWnd->DeleteAllTabItems();
    }
    Clear();
    return 1;
}

// A null element empties the tab and the document and counts as success. Otherwise the pages are
// built from the first element of m_doc, not from the argument, so the stored document and the
// pages start out alike.
int Qz_MultiLineTab::SetContents(Qz_DOMElement* element)
{
    if (!ResetForContents(1)) return 0;
    m_doc.Clear();
    if (!element) return 0;
    m_doc.GetRootList().Add(*element);
    if (BuildPages(FirstElementOf(m_doc)) != 0) {
        Report(QZ_ERR_CONTENTS, __LINE__, 1, GetID());
        return (int)QZ_ERR_CONTENTS;
    }
    return 0;
}

// Loads the contents document from text; a text that is not XML leaves it
// empty and is reported with both codes in one message.
int Qz_MultiLineTab::LoadContentsText(const wchar_t* text, int line)
{
    return LoadContentsDocument(m_doc, QZ_MULTILINETAB_SOURCE, text, line);
}

// The old pages go before the text is parsed, so a text that cannot be loaded leaves the tab
// without pages and returns the load code. A document with no element gives 0 and no pages.
int Qz_MultiLineTab::SetContents(const wchar_t* text)
{
    if (!ResetForContents(1)) return 0;
    int rc = LoadContentsText(text, __LINE__);
    if (rc != 0) return rc;
    if (Qz_DOMElement* first = FirstElementOf(m_doc)) {
        if (BuildPages(first) != 0) {
            Report(QZ_ERR_CONTENTS, __LINE__, 1, GetID());
            return (int)QZ_ERR_CONTENTS;
        }
    }
    return 0;
}

// Builds the document from the live pages: one "Contents" element with a "TabPage" child for each
// page, which is the shape BuildPages reads. The local element is filled first and added to the
// root list last.
int Qz_MultiLineTab::GetContents(Qz_XmlDOM& doc)
{
    doc.Clear();
    Qz_DOMElement e(QZ_NODE_ELEMENT, L"Contents");
    for (int i = 0; i < m_pages.Count(); ++i)
        if (QzTabPageBase* p = m_pages.GetAt(i)) p->SaveXML(&e, L"TabPage");
    doc.GetRootList().Add(e);
    return 0;
}

// With a window standing, m_doc itself is rewritten from the live pages, so reading the contents
// also refreshes the stored document.
int Qz_MultiLineTab::GetContents(Qz_WString& text)
{
    // Before the window stands the pages are not built yet: the contents
    // are the document as it was given.
    if (IsCreated() && m_pWnd && m_pWnd->GetSafeHwnd()) GetContents(m_doc);
    text.Empty();
    // An empty document has nothing to write, so a result of 0 or less is an error only when there
    // is an element to save.
    if (m_doc.SaveXML(text, 0) <= 0 && FirstElementOf(m_doc)) {
        Report(QZ_ERR_SERIALIZE, __LINE__, 1, GetID());
        return (int)QZ_ERR_SERIALIZE;
    }
    return 0;
}

int Qz_MultiLineTab::get_Contents(Qz_VariantList*, Qz_Variant& out)
{
    Qz_WString t;
    GetContents(t);
    out.SetStr(t);
    return 0;
}

// Before creation this only stores the document. After creation the old pages are cleared first,
// and the new ones are built here if the window exists.
int Qz_MultiLineTab::set_Contents(Qz_VariantList*, const Qz_Variant& v)
{
    if (IsCreated() && !ResetForContents(0)) return 0;
    int rc = LoadContentsText(v.ToString(), __LINE__);
    if (rc != 0 || !IsCreated() || !m_pWnd || !m_pWnd->GetSafeHwnd()) return rc;
    if (Qz_DOMElement* first = FirstElementOf(m_doc)) {
        if (BuildPages(first) != 0) {
            Report(QZ_ERR_CONTENTS, __LINE__, 1, GetID());
            return (int)QZ_ERR_CONTENTS;
        }
    }
    m_pWnd->RestoreSelection();
    return 0;
}

// --- pages ----------------------------------------------------------------------------

int Qz_MultiLineTab::AddPage(const wchar_t* id, int& index, const wchar_t* text, const wchar_t* image,
                             Qz_VariableList* props)
{
    // The id is checked before anything is created, so a duplicate leaves pages, tab items and
    // index as they were.
    if (FindCompObject(id)) {
        Report(QZ_ERR_DUPLICATE_PAGE, __LINE__, 0, id);
        return (int)QZ_ERR_DUPLICATE_PAGE;
    }
    m_bBuilt = 0;
    int rc = 0;
    QzMultiLineTabPage* page = NewPage(id, props, nullptr, rc);
    // The item shows page->GetText(), not the text argument; InsertPage hands the text to the page
    // through props.
    if (rc == 0 && m_pWnd && m_pWnd->GetSafeHwnd() && !m_pWnd->InsertTabItem(page, page->GetText(), image, 0, index))
        rc = -1;
    // A position of -1 stands for a failure in any of the steps above, so one branch cleans up for
    // all of them.
    int at = rc == 0 ? m_pages.Insert(index, page) : -1;
    if (at < 0) {
        page->DestroyComponent();
        delete page;
        Report(QZ_ERR_CONTENTS, __LINE__, 0, GetID());
        return (int)QZ_ERR_CONTENTS;
    }
    // The caller gets the real position back: a request with -1 on a tab of three pages returns 3
    // if the page is appended.
    index = at;
    AddPageWrapper(page);
    // Here -1 means that no page is stored as selected. The first page of an empty tab is also
    // selected through set_TabIndex below.
    if (m_nStoredIndex == -1) m_nStoredIndex = 0;
    m_bBuilt = 1;
    if (m_pages.Count() == 1) set_TabIndex(nullptr, Qz_Variant(0));
    if (m_pWnd && m_pWnd->GetSafeHwnd()) {
        RECT r;
        m_pWnd->LayoutPages(r, -1);
    }
    return 0;
}

// Text is put into props even when it is null, as an empty string. ImageID and Url are added only
// when they hold something, so the page can tell them from absent ones.
int Qz_MultiLineTab::InsertPage(const wchar_t* id, const wchar_t* url, const wchar_t* text, const wchar_t* image,
                                int& index)
{
    Qz_VariableList props;
    props.AddStr(L"Id", id);
    props.AddStr(L"Text", text ? text : L"");
    if (image && *image) props.AddStr(L"ImageID", image);
    if (url && *url) props.AddStr(L"Url", url);
    return AddPage(id, index, text, image, &props);
}

namespace {
// Runs from the back so that a removal does not shift entries still to be visited. Only the
// pointer is compared, so the page may already be destroyed, but the call comes before its delete.
void RemoveWrapperOf(Qz_ComponentWrapperList& list, Qz_Component* page)
{
    for (int i = list.Count() - 1; i >= 0; --i) {
        Qz_ComponentWrapper* w = list.GetAt(i);
        if (w && w->GetComponent() == page) {
            list.Remove(w);
            delete w;
        }
    }
}
}  // namespace

// Returns 1 when a page was removed and 0 for an index out of range or an empty slot. The object
// is deleted last, after tab item, list entry and wrapper no longer refer to it.
int Qz_MultiLineTab::DeletePage(int index)
{
    QzTabPageBase* page = index >= 0 && index < m_pages.Count() ? m_pages.GetAt(index) : nullptr;
    if (!page) return 0;
    if (m_pWnd) m_pWnd->DeleteTabItem(index);
    page->DestroyComponent();
    m_pages.RemoveAt(index);
    RemoveWrapperOf(m_wrappers, page);
    delete page;
    // The index is held within the pages that are left. If 2 is still current with two pages left,
    // it becomes 1; with no page left, 0 becomes -1.
    int current = GetCurrentIndex();
    if (current >= m_pages.Count()) current = m_pages.Count() - 1;
    set_TabIndex(nullptr, Qz_Variant(current));
    return 1;
}

// Before creation there is no live selection to ask, so the stored index names the page.
// Afterwards page 0 is selected, or -1 when none is left, unlike DeletePage, which stays near the
// old place.
int Qz_MultiLineTab::DeleteCurrentPage()
{
    if (m_pages.Count() == 0) return 0;
    int index = IsCreated() ? GetCurrentIndex() : m_nStoredIndex;
    QzTabPageBase* page = index >= 0 && index < m_pages.Count() ? m_pages.GetAt(index) : nullptr;
    if (!page) return 0;
    if (index == m_nStoredIndex) m_nStoredIndex = -1;
    if (m_pWnd) m_pWnd->DeleteTabItem(index);
    RemoveWrapperOf(m_wrappers, page);
    page->DestroyComponent();
    m_pages.RemoveAt(index);
    delete page;
    set_TabIndex(nullptr, Qz_Variant(m_pages.Count() ? 0 : -1));
    return 1;
}

// Moves the page without destroying it: the same pointer stands in m_pages twice until the old
// entry is removed. Needs the window, because caption and image are read back from the tab item.
int Qz_MultiLineTab::MovePage(int from, int to)
{
    if (!IsCreated() || !m_pWnd || !m_pWnd->GetSafeHwnd()) return 0;
    QzTabPageBase* page = from >= 0 && from < m_pages.Count() ? m_pages.GetAt(from) : nullptr;
    if (!page) return 0;
    wchar_t caption[64] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = caption;
    item.cchTextMax = 64;
    if (!m_pWnd->GetItem(from, &item)) return 0;
    // The selection is remembered as a page, because its index can change during the move.
    QzTabPageBase* selected = m_pWnd->PageOfItem(m_pWnd->GetCurSel());
    Qz_WString imageId = page->GetPageImageID();
    // The new entry goes in behind the old one, so the old index still holds. Moving 1 to 2 in A B
    // C D gives A B C B D, then A C B D.
    if (from <= to) {
        m_pWnd->InsertTabItem(page, caption, imageId, item.iImage, to + 1);
        m_pages.Insert(to + 1, page);
        m_pWnd->DeleteTabItem(from);
        m_pages.RemoveAt(from);
    } else {
        // Here the new entry lands in front and pushes the old one up by one. Moving 2 to 0 in A B
        // C gives C A B C, and entry 3 is removed.
        m_pWnd->InsertTabItem(page, caption, imageId, item.iImage, to);
        m_pages.Insert(to, page);
        m_pWnd->DeleteTabItem(from + 1);
        m_pages.RemoveAt(from + 1);
    }
    int sel = m_pages.IndexOf(selected);
    if (sel >= 0) {
        m_pWnd->SelectPage(sel);
        m_nStoredIndex = sel;
    }
    return 1;
}

// Starts at the page count plus one and goes up until no page has the name. With MultiLineTab1 and
// MultiLineTab3 present, 3 is taken and the result is MultiLineTab4.
Qz_WString Qz_MultiLineTab::MakePageId()
{
    int n = m_pages.Count() + 1;
    Qz_WString id;
    for (int i = 0; i <= m_pages.Count(); ++i) {
        id.Format(L"MultiLineTab%d", n);
        int used = 0;
        for (int k = 0; k < m_pages.Count() && !used; ++k)
            used = m_pages.GetAt(k) && m_pages.GetAt(k)->GetID().CompareNoCase(id) == 0;
        if (!used) break;
        ++n;
        // The reset keeps the outer loop running, so it ends only at the break above. Each round
        // tries a new number against a finite list, so a free one is found.
        i = -1;  // start the search again at the first page
    }
    return id;
}

int Qz_MultiLineTab::AddNewPage()
{
    Qz_WString id = MakePageId();
    int index = -1;
    return InsertPage(id, nullptr, id, nullptr, index);
}

// The tab items are left alone; ResetForContents removes them right after. Wrappers are cleared
// here in one go, so RemoveWrapperOf is not needed for each page.
void Qz_MultiLineTab::DestroyPages()
{
    for (int i = 0; i < m_pages.Count(); ++i) {
        if (QzTabPageBase* p = m_pages.GetAt(i)) {
            p->DestroyComponent();
            delete p;
        }
    }
    m_pages.Clear();
    m_wrappers.Clear();
}

// --- script methods ---------------------------------------------------------------------

namespace {
// A null list counts as no arguments, so the methods below may read args once their count test has
// passed.
int ArgCount(Qz_VariantList* args) { return args ? args->Count() : 0; }
}  // namespace

// Only the five names in kOwn are called from here; any other name goes to QzTabForm, even if the
// method table has a row for it. The result is emptied first, and method_GetItem relies on that
// when there is no such page.
int Qz_MultiLineTab::CallMethod(const wchar_t* name, Qz_VariantList* args, Qz_Variant& result)
{
    static const wchar_t* const kOwn[] = {L"DeleteTab", L"InsertTab", L"GetIndex", L"GetItem", L"MoveTab"};
    const _EXPR_OBJMETHOD_INFO* row = FindObjMethodInfo(name);
    for (const wchar_t* own : kOwn) {
        if (row && row->fn && qz_stricmp2W(row->name, own) == 0) {
            result.SetEmpty();
            return row->fn(this, args, result);
        }
    }
    return QzTabForm::CallMethod(name, args, result);
}

int Qz_MultiLineTab::method_DeleteTab(Qz_VariantList* args, Qz_Variant& r)
{
    if (ArgCount(args) < 1) {
        Report(QZ_ERR_ARGCOUNT, __LINE__, 0, GetID(), L"deletetab");
        return (int)QZ_ERR_ARGCOUNT;
    }
    r.SetInt(DeletePage(args->GetItem(0)->ToInteger()));
    return 0;
}

// The arguments are id, index, url, text and image, in that order, and only the id is required. A
// missing index becomes -1.
int Qz_MultiLineTab::method_InsertTab(Qz_VariantList* args, Qz_Variant& r)
{
    int n = ArgCount(args);
    if (n < 1) {
        Report(QZ_ERR_ARGCOUNT, __LINE__, 0, GetID(), L"InsertTab");
        return (int)QZ_ERR_ARGCOUNT;
    }
    Qz_WString id = args->GetItem(0)->ToString();
    int index = n > 1 ? args->GetItem(1)->ToInteger() : -1;
    Qz_WString url = n > 2 ? args->GetItem(2)->ToString() : Qz_WString();
    Qz_WString text = n > 3 ? args->GetItem(3)->ToString() : Qz_WString();
    Qz_WString image = n > 4 ? args->GetItem(4)->ToString() : Qz_WString();
    int rc = InsertPage(id, url, text, image, index);
    // A failed insert is told to the script as -1 in the result, while the method itself still
    // returns 0. On success index holds the position that AddPage wrote back.
    r.SetInt(rc == 0 ? index : -1);
    // Applies when no contents have been built yet; BuildPages would have set the load state to 1.
    if (m_nLoadState == 0) {
        m_bBuilt = 1;
        m_nLoadState = 3;
    }
    return 0;
}

// The result is -1 when there is no window to test the point against.
int Qz_MultiLineTab::method_GetIndex(Qz_VariantList* args, Qz_Variant& r)
{
    if (ArgCount(args) < 2) {
        Report(QZ_ERR_ARGCOUNT, __LINE__, 0, GetID(), L"GetIndex(nXPos,nYPos)");
        return (int)QZ_ERR_ARGCOUNT;
    }
    int index = -1;
    if (m_pWnd && m_pWnd->GetSafeHwnd()) index = m_pWnd->HitTestTab(args->GetItem(0)->ToInteger(), args->GetItem(1)->ToInteger());
    r.SetInt(index);
    return 0;
}

int Qz_MultiLineTab::method_GetItem(Qz_VariantList* args, Qz_Variant& r)
{
    if (ArgCount(args) < 1) {
        Report(QZ_ERR_ARGCOUNT, __LINE__, 0, GetID(), L"getitem(index)");
        return (int)QZ_ERR_ARGCOUNT;
    }
    if (Qz_Div* page = GetPage(args->GetItem(0)->ToInteger())) r.SetObject(page);
    return 0;
}

// Takes exactly two arguments, from and to, while the other methods here accept extra ones.
int Qz_MultiLineTab::method_MoveTab(Qz_VariantList* args, Qz_Variant& r)
{
    if (ArgCount(args) != 2) {
        Report(QZ_ERR_ARGCOUNT, __LINE__, 0, GetID(), L"MoveTab");
        return (int)QZ_ERR_ARGCOUNT;
    }
    r.SetInt(MovePage(args->GetItem(0)->ToInteger(), args->GetItem(1)->ToInteger()));
    return 0;
}
