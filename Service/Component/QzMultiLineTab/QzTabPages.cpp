// The tab pages and the Div base.
#include "QzTabPages.h"

#include <initializer_list>

#include <qz/QzProject.h>

// ---------------------------------------------------------------------------
// Qz_Div
// ---------------------------------------------------------------------------

Qz_Div::Qz_Div() : m_toolTipFont(), m_effectiveToolTipFont() { m_strBorder.Set(L"NONE"); }

Qz_Div::~Qz_Div() {}

void Qz_Div::OnDestroyComponent()
{
    // Undo the registration made in OnCreateComponent while this object is still whole, before the
    // form base tears itself down.
    if (m_pContainer) m_pContainer->UnRegisterChildContainer(this);
    Qz_Form::OnDestroyComponent();
}

// Only values that differ from the defaults are written, so an untouched Div adds nothing. The
// border counts as default when it is NONE, the value the constructor sets.
void Qz_Div::OnReqCache(Qz_NamedStrList& attrs)
{
    if (!m_strUrl.IsEmpty()) attrs.AddStr(L"Url", m_strUrl);
    if (m_strBorder.CompareNoCase(L"NONE") != 0) attrs.AddStr(L"Border", m_strBorder);
    if (m_bScroll) attrs.AddStr(L"scroll", L"true");
    if (m_bSyncContents) attrs.AddStr(L"SyncContents", L"true");
    if (!m_toolTipFont.IsDefault()) attrs.AddStr(L"ToolTipFont", m_toolTipFont.GetStr());
}

int Qz_Div::OnDefaultProperty()
{
    Qz_WString border = m_strBorder;
    m_strBorder = border;
    return 0;
}

HWND Qz_Div::OnCreateComponent(Qz_VariableList* props, Qz_DOMElement* element, int ctlId)
{
    if (m_pContainer) {
        SetGlobal(m_pContainer->GetPlatformGlobal());
        m_pContainer->RegisterChildContainer(this);
    }
    // In design mode a Div without contents gets an empty Contents element, and it must be there
    // before the form is created from it.
    if (m_nDesign && !HasContents()) SetContents(L"<Contents></Contents>");
    HWND h = Qz_Form::OnCreateComponent(props, element, ctlId);
    if (!h) return nullptr;
    // The setter stops early while there is no form window, so a font set before creation has no
    // effective font yet. Running it again with the stored value works that out.
    Qz_Variant font(m_toolTipFont.GetStr().GetString());
    if (m_toolTipFont.IsDefault()) font.SetStr(L"Default,-1");
    set_ToolTipFont(nullptr, font);
    return h;
}

int Qz_Div::get_ToolTipFont(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_toolTipFont.GetStr());
    return 0;
}

int Qz_Div::set_ToolTipFont(Qz_VariantList*, const Qz_Variant& v)
{
    Qz_FontInfo f;
    // Text that does not parse as a font falls back to the default font. The own font is stored
    // before the window check, so it survives until creation.
    if (!f.SetStr(v.ToString())) f.Clear();
    m_toolTipFont = f;
    if (!GetFormWnd()) return 0;
    // The own font, else the nearest set one of the enclosing pages.
    Qz_FontInfo copy = m_toolTipFont;
    // Climbs until a set font is found; containers that are not a Div are passed over. If the own
    // font and the parent's are default and the grandparent's is set, the grandparent's wins. If
    // none is set the result stays default.
    for (Qz_Container* c = m_pContainer; copy.IsDefault() && c; c = c->GetContainer()) {
        if (Qz_Div* d = dynamic_cast<Qz_Div*>(c)) copy = d->m_toolTipFont;
    }
    m_effectiveToolTipFont = copy;
    return 0;
}

// ---------------------------------------------------------------------------
// QzTabPageBase
// ---------------------------------------------------------------------------

QzTabPageBase::QzTabPageBase(QzTabForm* tab, int singleLine)
    : m_pTab(tab), m_bSingleLine(singleLine), m_bLoaded(0), m_nSelected(0), m_strImageID(), m_nImageEdgeWidth(0),
      m_nImageEdgeHeight(0), m_strTitle(), m_strText(), m_strExpr(), m_waitingUrls(), m_nLoadFormCalls(0)
{
}

QzTabPageBase::~QzTabPageBase() {}

void QzTabPageBase::QueueUrl(const Qz_WString& url)
{
    // The word null, in any letter case, stands for no URL and is not queued.
    if (url.CompareNoCase(L"null") != 0) m_waitingUrls.Add(url);
}

int QzTabPageBase::LoadPageForm()
{
    ++m_nLoadFormCalls;
    // Marked before LoadForm runs, so that a ShowPage call arriving during the load does not start
    // a second one.
    m_bLoadStarted = 1;
    return Qz_Form::LoadForm(m_strUrl);
}

// A page is ready in three cases: its started load has both script and download done; it has a URL
// nobody has asked to load yet; or it has no URL and its contents are complete. The second case
// keeps unopened pages from holding up the tab: with three URL pages and only the first shown, the
// other two count as ready.
int QzTabPageBase::IsPageReady()
{
    if (m_bLoadStarted && m_bLoaded && m_bDownloadCompleted) return 1;
    if (!m_strUrl.IsEmpty() && !m_bLoadStarted) return 1;
    if (m_strUrl.IsEmpty() && m_bDownloadCompleted && CanStartScript()) return 1;
    return 0;
}

void QzTabPageBase::ShowPage(int show)
{
    // The window is touched only once it exists and creation is over; the load below does not
    // depend on that.
    if (!IsCreating() && IsWindowShown() && m_hWnd) ::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE);
    // Hiding never loads. Showing loads only when no load was started and no script has arrived,
    // and in design mode only with m_bDesignLoad set.
    if (show && !m_bLoadStarted && !m_bLoaded && !m_strUrl.IsEmpty() && (!m_nDesign || m_bDesignLoad)) {
        QueueUrl(m_strUrl);
        LoadPageForm();
    }
}

int QzTabPageBase::MovePageWindow(const RECT& r)
{
    RECT own = GetRect();
    if (!IsCreating() && !EqualRect(&own, &r)) {
        SetRect(r);
        if (m_hWnd) ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    // The rectangle is kept even when the window is not moved, as during creation. For a move, the
    // size comes from the edges: 10, 20, 110, 70 gives 100 by 50.
    SetRect(r);
    return 0;
}

// With a started URL load, state 3 is enough by itself; otherwise the download must be complete
// and each nested container form must agree. Without one, the nested forms decide, except that a
// single-line page with no children in state 1 must wait.
int QzTabPageBase::CanStartScript()
{
    auto childrenReady = [this]() {
        for (int i = 0; i < m_children.Count(); ++i) {
            // Children that are not container forms fail the cast and have no say; nested forms
            // answer for their own children in turn.
            QzContainerForm* c = dynamic_cast<QzContainerForm*>((Qz_Container*)m_children.GetItem(i));
            if (c && !c->CanStartScript()) return 0;
        }
        return 1;
    };
    if (!m_strUrl.IsEmpty() && m_bLoadStarted) {
        if (m_nLoadState == 3) return 1;
        if (!m_bDownloadCompleted) return 0;
        return childrenReady();
    }
    if (m_bSingleLine && m_children.Count() == 0 && m_nLoadState == 1) return 0;
    return childrenReady();
}

int QzTabPageBase::OnDownLoadCompleted()
{
    m_bDownloadCompleted = 1;
    // The completed flag is set first, so the tab already sees this page as downloaded when it
    // checks its pages. Pages without a URL do not report.
    if (!m_strUrl.IsEmpty() && m_pTab) m_pTab->OnPagesLoaded(0);
    return 0;
}

void QzTabPageBase::OnReqCache(Qz_NamedStrList& attrs)
{
    if (!m_strImageID.IsEmpty()) attrs.AddStr(L"ImageID", m_strImageID);
    Qz_WString n;
    if (m_nImageEdgeWidth) {
        n.Format(L"%d", m_nImageEdgeWidth);
        attrs.AddStr(L"ImageEdgeWidth", n);
    }
    if (!m_bSingleLine && m_nImageEdgeHeight) {
        n.Format(L"%d", m_nImageEdgeHeight);
        attrs.AddStr(L"ImageEdgeHeight", n);
    }
    if (!m_strExpr.IsEmpty()) {
        attrs.AddStr(L"Expr", m_strExpr);
        // An expression replaces the fixed text, so the Text entry SaveXML put in beforehand is
        // taken out again. The loop runs backwards because a deletion shifts the entries after it.
        for (int i = attrs.Count() - 1; i >= 0; --i)
            if (attrs.GetItem(i)->name.CompareNoCase(L"text") == 0) attrs.Delete(i);
    }
    Qz_Div::OnReqCache(attrs);
}

int QzTabPageBase::SaveXML(Qz_DOMElement* parent, const wchar_t* tag)
{
    if (!parent) return 0;
    Qz_DOMElement e(QZ_NODE_ELEMENT, tag);
    // These names are the ones written by hand below from the page's own fields; nullptr ends the
    // list.
    static const wchar_t* const kOwn[] = {L"Url", L"Border", L"Scroll", L"SyncContents", L"ToolTipFont", L"ImageID",
                                          L"ImageEdgeWidth", L"ImageEdgeHeight", L"Expr", L"Text", nullptr};
    SaveChangedRows(&e, kOwn);
    // The page's own attributes, the text first (an expression computes it).
    Qz_NamedStrList attrs;
    if (!m_strText.IsEmpty()) attrs.AddStr(L"Text", m_strText);
    OnReqCache(attrs);
    for (int i = 0; i < attrs.Count(); ++i) e.AddAttrStr(attrs.GetItem(i)->name, attrs.GetItem(i)->value);
    SaveEventAttrs(&e);
    Qz_XmlDOM doc;
    GetContents(doc);
    Qz_DOMElement* first = nullptr;
    // Nodes that are not elements, such as comments, are skipped to reach the first real root.
    for (int i = 0; i < doc.GetRootList().Count() && !first; ++i)
        if (QzIsElementNode(doc.GetRootList().GetItem(i))) first = doc.GetRootList().GetItem(i);
    if (first) {
        // A TabPage or Contents root is only a wrapper, so its children go directly under the
        // saved tag: Contents holding A and B saves A and B. Any other root is saved whole.
        if (first->GetTag().CompareNoCase(L"TabPage") != 0 && first->GetTag().CompareNoCase(L"Contents") != 0) {
            e.AddChildElement(*first);
        } else {
            for (int i = 0; i < first->GetChildElementCount(); ++i)
                if (Qz_DOMElement* c = first->GetChildElement(i)) e.AddChildElement(*c);
        }
    }
    parent->AddChildElement(e);
    return 0;
}

void QzTabPageBase::GetWorkArea(SIZE& size)
{
    RECT r = GetRect();
    // The absolute value keeps the size positive when the edges are reversed: left 110 and right
    // 10 still give 100.
    size.cx = abs(r.right - r.left);
    size.cy = abs(r.bottom - r.top);
}

int QzTabPageBase::OnCreateComponentCompleted()
{
    // With preloading on, a URL page starts its load here instead of waiting for its first
    // ShowPage.
    if (m_pTab && m_pTab->GetPreLoad() && !m_strUrl.IsEmpty()) {
        QueueUrl(m_strUrl);
        return LoadPageForm();
    }
    // A single-line page made in a tab already in state 3 takes that state over, since state 1
    // without children would keep CanStartScript at 0.
    if (m_bSingleLine && m_pTab && m_pTab->GetLoadState() == 3) m_nLoadState = 3;
    ApplyPageDomain();
    return 0;
}

void QzTabPageBase::ApplyPageDomain()
{
    // With no domain to apply, a single-line page still reports its text to the tab.
    if (m_nDesign || m_strDomainID.IsEmpty()) {
        if (m_bSingleLine && m_pTab) m_pTab->OnPageTextChanged(this);
        return;
    }
    Qz_DomainElement* d = m_pContainer ? m_pContainer->GetDomainElement(m_strDomainID) : nullptr;
    if (!d) return;
    // An empty domain text or an enable value of -1 leaves the page's own setting alone. The
    // setters are used so that a changed text also reaches the tab.
    if (!d->GetText().IsEmpty()) set_Text(nullptr, Qz_Variant(d->GetText().GetString()));
    if (d->GetEnable() != -1) set_Enable(nullptr, Qz_Variant(d->GetEnable() ? L"TRUE" : L"FALSE"));
}

int QzTabPageBase::set_Visible(Qz_VariantList*, const Qz_Variant& v)
{
    int flag = QzContainerBoolText(v);
    // m_bVisible is reduced to 0 or 1 before comparing, so only a real change reaches ShowPage,
    // which may start the page's first load.
    if (flag != (m_bVisible ? 1 : 0)) {
        m_bVisible = flag;
        ShowPage(flag);
    }
    return 0;
}

int QzTabPageBase::get_Url(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strUrl);
    return 0;
}

// During initialisation the URL is only stored and queued. Later, the same URL changes nothing; a
// new one loads at once for the current page or a preloading tab. Any other page waits: if page 2
// gets a new URL while page 0 is current, its load flags are reset and ShowPage loads it when page
// 2 is opened.
int QzTabPageBase::set_Url(Qz_VariantList*, const Qz_Variant& v)
{
    Qz_WString url = v.ToString();
    if (m_nInit || IsCreating()) {
        m_strUrl = url;
        QueueUrl(url);
        return 0;
    }
    if (url == m_strUrl) return 0;
    // While a handler runs (perhaps one of this page's components') the
    // components stay until the new form loads.
    if (!m_nDesign && !IsHandlerRunning()) Clear();
    if (m_pTab && (m_pTab->GetPreLoad() || m_pTab->GetCurrentPage() == this)) {
        // Must be stored before the call, because LoadPageForm reads the URL from this field.
        m_strUrl = url;
        LoadPageForm();
        return 0;
    }
    m_strUrl = url;
    QueueUrl(url);
    // A page that loaded its form before loads the new one when it is
    // shown again.
    if (!m_nDesign) m_bLoadStarted = m_bLoaded = 0;
    return 0;
}

int QzTabPageBase::set_Contents(Qz_VariantList*, const Qz_Variant& v)
{
    Qz_WString text = v.ToString();
    // The wrapper gives the text a single root, so several components can be passed side by side;
    // SaveXML removes it again. In design mode the text is taken as given.
    if (!m_nDesign) text = Qz_WString(L"<Contents>") + text + L"</Contents>";
    // After initialisation, contents set on a single-line page replace its URL, so a later showing
    // does not load the old form over them.
    if (m_bSingleLine && !m_nInit) m_strUrl.Empty();
    if (!m_nDesign) Clear();
    int rc = Qz_Form::SetContents(text.GetString());
    // A multi-line page has nothing left to wait for once its contents are accepted, so it moves
    // on from state 1. A failure leaves the state alone.
    if (!m_bSingleLine && rc == 0 && m_nLoadState == 1) m_nLoadState = 3;
    if (!m_nDesign) TakeTabMouseHandlers();
    return 0;
}

void QzTabPageBase::TakeTabMouseHandlers()
{
    if (!m_pTab) return;
    for (const wchar_t* ev : {L"OnMouseDown", L"OnMouseUp"}) {
        Qz_WString fn = m_pTab->GetEventFunction(ev);
        // An event the tab does not handle leaves the page's own handler in place.
        if (!fn.IsEmpty()) SetEventFunction(ev, fn);
    }
}

int QzTabPageBase::get_Text(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strText);
    return 0;
}

int QzTabPageBase::set_Text(Qz_VariantList*, const Qz_Variant& v)
{
    Qz_WString t = v.ToString();
    if (t == m_strText) return 0;
    m_strText = t;
    // A single-line page reports its text even during initialisation; a multi-line page only
    // afterwards. Unchanged text returned earlier, so the tab is not told needlessly.
    if (m_pTab && (m_bSingleLine || !m_nInit)) m_pTab->OnPageTextChanged(this);
    return 0;
}

int QzTabPageBase::get_ImageID(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strImageID);
    return 0;
}

int QzTabPageBase::set_ImageID(Qz_VariantList*, const Qz_Variant& v)
{
    Qz_WString t = v.ToString();
    if (t == m_strImageID) return 0;
    m_strImageID = t;
    // Values set during initialisation are only stored; later changes tell the tab. The two image
    // edge setters follow the same rule.
    if (!m_nInit && m_pTab) m_pTab->OnPageImageChanged(this);
    return 0;
}

int QzTabPageBase::get_ImageEdgeWidth(Qz_VariantList*, Qz_Variant& out)
{
    out.SetInt(m_nImageEdgeWidth);
    return 0;
}

int QzTabPageBase::set_ImageEdgeWidth(Qz_VariantList*, const Qz_Variant& v)
{
    int n = v.ToInteger();
    if (n == m_nImageEdgeWidth) return 0;
    m_nImageEdgeWidth = n;
    if (!m_nInit && m_pTab) m_pTab->OnPageImageChanged(this);
    return 0;
}

int QzTabPageBase::get_ImageEdgeHeight(Qz_VariantList*, Qz_Variant& out)
{
    out.SetInt(m_nImageEdgeHeight);
    return 0;
}

int QzTabPageBase::set_ImageEdgeHeight(Qz_VariantList*, const Qz_Variant& v)
{
    int n = v.ToInteger();
    if (n == m_nImageEdgeHeight) return 0;
    m_nImageEdgeHeight = n;
    if (!m_nInit && m_pTab) m_pTab->OnPageImageChanged(this);
    return 0;
}

int QzTabPageBase::get_Selected(Qz_VariantList*, Qz_Variant& out)
{
    out.SetInt(m_nSelected);
    return 0;
}

int QzTabPageBase::set_Selected(Qz_VariantList*, const Qz_Variant& v)
{
    // Text that reads as true becomes 1; anything else is stored as its integer value.
    m_nSelected = QzContainerBoolText(v) ? 1 : v.ToInteger();
    return 0;
}

int QzTabPageBase::get_Title(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strTitle);
    return 0;
}

int QzTabPageBase::set_Title(Qz_VariantList*, const Qz_Variant& v)
{
    // In design mode the new title is ignored and the old one stays.
    if (!m_nDesign) m_strTitle = v.ToString();
    return 0;
}

int QzTabPageBase::get_Expr(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strExpr);
    return 0;
}

// The expression is kept as its text; it is computed by the script
// library's expression evaluator, which the platform layer does not give
// yet.
int QzTabPageBase::set_Expr(Qz_VariantList*, const Qz_Variant& v)
{
    m_strExpr = v.ToString();
    return 0;
}

int QzTabPageBase::set_DomainID(Qz_VariantList*, const Qz_Variant& v)
{
    Qz_WString t = v.ToString();
    if (t == m_strDomainID) return 0;
    m_strDomainID = t;
    // The new domain takes effect at once. An ID the container does not know changes neither text
    // nor enabled state.
    ApplyPageDomain();
    return 0;
}

// ---------------------------------------------------------------------------
// QzTabPageList
// ---------------------------------------------------------------------------

int QzTabPageList::Insert(int i, QzTabPageBase* p)
{
    if (!p) return -1;
    // Any index outside the list appends: with three pages, 1 puts the page before the second,
    // while 3 or -1 puts it last.
    if (i < 0 || i >= m_items.Count()) return m_items.Add(p);
    return m_items.Insert(i, p);
}

int QzTabPageList::FindPage(const wchar_t* name) const
{
    for (int i = 0; i < m_items.Count(); ++i) {
        QzTabPageBase* p = GetAt(i);
        if (p && qz_stricmp2W(p->GetID(), name) == 0) return i;
    }
    return (int)QZ_ERR_UNKNOWN_NAME;
}

// An empty list counts as ready, and empty slots are passed over.
int QzTabPageList::AllPagesReady() const
{
    for (int i = 0; i < m_items.Count(); ++i)
        if (GetAt(i) && !GetAt(i)->IsPageReady()) return 0;
    return 1;
}

// Looser than AllPagesReady: only a page whose load has started and has not reached state 3 counts
// as loading, so a page that never began does not block.
int QzTabPageList::NoPageLoading() const
{
    for (int i = 0; i < m_items.Count(); ++i)
        if (GetAt(i) && GetAt(i)->IsLoadStarted() && GetAt(i)->GetLoadState() != 3) return 0;
    return 1;
}
