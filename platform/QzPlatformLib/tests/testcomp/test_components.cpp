// Component classes for the platform library's tests, for what the
// common-controls module does not make. One source, built as several
// modules; the class each build answers for:
//   QZTEST_DIV     qzDiv (qzDiv320U.dll)
//   QZTEST_TAB     qzTab with its pages (qzTab320U.dll)
//   QZTEST_GRID    qzGrid only
//   QZTEST_EXTRA   qzExtra only (a module found only after LoadComponent)
//   QZTEST_HOST    qzMultiLineTab only, exported by the test program itself
#include "test_components.h"

#include <commctrl.h>

#include <initializer_list>

#include "qz/QzFrameObject.h"
#include "qz/QzPlatformUtil.h"

namespace qztest {
namespace {
// Builds small components whose tables, windows and saved XML exercise the platform library, and
// exports them through C functions; a QZTEST_ macro picks the class a build hands out. The tables
// tie property names to accessors, and QZ_IMPLEMENT_EXPR_TABLES binds them to their class. Values
// can be set before a window exists: setters store them, and those that affect the window touch it
// just when m_hWnd is set. A window component owns its Qz_CompWin32, and the tab also owns its
// pages, which it rebuilds whenever its contents are set.
#define TEXT_ROW(Class, Name, type, def)                                                                      \
  QZ_PROP(Class, Name, &WindowComp::get_Text, &WindowComp::set_Text, type, L"", def, L"" #Name L" Property", \
          QZ_CAT_MISC)

// Several rows borrow general accessors: ImageID lives in the Bind string, DefaultButton in flag 2
// and Transparent in flag 1. Both flags start at 0, which reads as their row default FALSE.
_EXPR_OBJPROP_INFO kButtonProps[] = {
    QZ_COMMON_PROPS(TestButton),
    TEXT_ROW(TestButton, Text, QZ_VT_TEXT, L""),
    QZ_PROP(TestButton, ImageID, &WindowComp::get_Bind, &WindowComp::set_Bind, QZ_VT_IMAGEID, L"", L"",
            L"ImageID Property", QZ_CAT_APPEARANCE),
    QZ_PROP(TestButton, Align, &WindowComp::get_Align, &WindowComp::set_Align, QZ_VT_CHOICE,
            L"Left,Center,Right", L"Center", L"Align Property", QZ_CAT_APPEARANCE),
    QZ_PROP(TestButton, DefaultButton, &WindowComp::get_Flag2, &WindowComp::set_Flag2, QZ_VT_BOOL, L"", L"FALSE",
            L"DefaultButton Property", QZ_CAT_ACTION),
    QZ_PROP(TestButton, Transparent, &WindowComp::get_Flag1, &WindowComp::set_Flag1, QZ_VT_BOOL, L"", L"FALSE",
            L"Transparent Property", QZ_CAT_APPEARANCE),
};
_EXPR_OBJMETHOD_INFO kButtonMethods[] = {
    QZ_COMMON_METHODS(TestButton),
    QZ_METHOD(TestButton, Click, &WindowComp::m_Click, 0, 0, L"Click()"),
};
// Shared by the button, shape, division and page classes, so a change here reaches all four.
_EXPR_OBJEVENT_INFO kClickEvents[] = {QZ_EVENT(QZ_EV_ONCLICK, OnClick, L"OnClick(obj,nX,nY)", 1)};

// The default of Type has to agree with the text the constructor stores, since the getter answers
// the stored text and not the row's.
_EXPR_OBJPROP_INFO kShapeProps[] = {
    QZ_COMMON_PROPS(TestShape),
    QZ_PROP(TestShape, Type, &TestShape::get_Type, &TestShape::set_Type, QZ_VT_CHOICE,
            L"Rectangle,RoundRect,Ellipse,Line", L"Rectangle", L"Type Property", QZ_CAT_APPEARANCE),
    QZ_PROP(TestShape, LineColor, &TestShape::get_LineColor, &TestShape::set_LineColor, QZ_VT_COLOR, L"", L"-1",
            L"LineColor Property", QZ_CAT_APPEARANCE),
};
_EXPR_OBJMETHOD_INFO kShapeMethods[] = {QZ_COMMON_METHODS(TestShape)};

_EXPR_OBJPROP_INFO kDivProps[] = {
    QZ_COMMON_PROPS(TestDiv),
    QZ_PROP(TestDiv, Url, &Qz_Form::get_Url, &Qz_Form::set_Url, QZ_VT_FILE, L"", L"", L"Url Property", QZ_CAT_MISC),
    QZ_PROP(TestDiv, Contents, &Qz_Component::get_Contents, &Qz_Component::set_Contents, QZ_VT_HIDDENCONTENTS, L"",
            L"", L"Contents Property", QZ_CAT_MISC),
};
_EXPR_OBJMETHOD_INFO kDivMethods[] = {
    QZ_COMMON_METHODS(TestDiv),
    QZ_METHOD(TestDiv, IsComposite, &Qz_Form::m_IsComposite, 0, 1, L"IsComposite()"),
};

// A page has no text field of its own; Text is the form's title under another name.
_EXPR_OBJPROP_INFO kPageProps[] = {
    QZ_COMMON_PROPS(TestTabPage),
    QZ_PROP(TestTabPage, Text, &Qz_Form::get_Title, &Qz_Form::set_Title, QZ_VT_TEXT, L"", L"", L"Text Property",
            QZ_CAT_MISC),
};
_EXPR_OBJMETHOD_INFO kPageMethods[] = {QZ_COMMON_METHODS(TestTabPage)};

// TabCount has no setter, which is what makes it read-only to SetProperty. TabIndex starts at 0 in
// the constructor, matching its row.
_EXPR_OBJPROP_INFO kTabProps[] = {
    QZ_COMMON_PROPS(TestTab),
    QZ_PROP(TestTab, TabIndex, &TestTab::get_TabIndex, &TestTab::set_TabIndex, QZ_VT_NUMBER, L"", L"0",
            L"TabIndex Property", QZ_CAT_ACTION),
    QZ_PROP(TestTab, TabCount, &TestTab::get_TabCount, nullptr, QZ_VT_READONLY, L"", L"", L"TabCount Property",
            QZ_CAT_MISC),
    QZ_PROP(TestTab, Contents, &Qz_Component::get_Contents, &Qz_Component::set_Contents, QZ_VT_HIDDENCONTENTS, L"",
            L"", L"Contents Property", QZ_CAT_MISC),
};
_EXPR_OBJMETHOD_INFO kTabMethods[] = {QZ_COMMON_METHODS(TestTab)};
_EXPR_OBJEVENT_INFO kTabEvents[] = {
    QZ_EVENT_EX(QZ_EV_ONCHANGING, OnChanging, 0, 2, L"OnChanging(obj,nOldIndex,nNewIndex)", 1),
    QZ_EVENT_EX(QZ_EV_ONCHANGED, OnChanged, 0, 2, L"OnChanged(obj,nOldIndex,nNewIndex)", 1),
};

}  // namespace

QZ_IMPLEMENT_EXPR_TABLES(TestButton, kButtonProps, kButtonMethods, kClickEvents)
QZ_IMPLEMENT_EXPR_TABLES(TestShape, kShapeProps, kShapeMethods, kClickEvents)
QZ_IMPLEMENT_EXPR_TABLES(TestDiv, kDivProps, kDivMethods, kClickEvents)
QZ_IMPLEMENT_EXPR_TABLES(TestTabPage, kPageProps, kPageMethods, kClickEvents)
QZ_IMPLEMENT_EXPR_TABLES(TestTab, kTabProps, kTabMethods, kTabEvents)

// --- window components ---------------------------------------------------------

WindowComp::WindowComp(const wchar_t* wndClass, DWORD style)
    : m_wndClass(wndClass), m_style(style), m_pWnd(nullptr), m_bFlag1(0), m_bFlag2(0), m_nNumber(0)
{
}
// Covers an object deleted without its destroy hook having run; after the hook the pointer is null
// and this does nothing.
WindowComp::~WindowComp() { delete m_pWnd; }

HWND WindowComp::OnCreateComponent(Qz_VariableList*, Qz_DOMElement*, int ctlId)
{
    // Frees the wrapper of an earlier creation, so creating twice does not leak. If creation fails
    // below, the new wrapper stays in m_pWnd until the next create, destroy or destructor frees
    // it.
    delete m_pWnd;
    m_pWnd = new Qz_CompWin32(this);
    // The stored text becomes the caption, so a Text set before the window existed still shows.
    if (!m_pWnd->CreateCompWindow(m_wndClass, m_strText, m_style | WS_VISIBLE | (m_bTabStop ? WS_TABSTOP : 0), 0,
                                  GetRect(), GetParentWnd(), (UINT)ctlId))
        return nullptr;
    HWND h = m_pWnd->GetSafeHwnd();
    // Without a font from MakeFont the control keeps its own. FALSE means that no immediate redraw
    // is asked for.
    if (HFONT f = MakeFont(1)) SendMessageW(h, WM_SETFONT, (WPARAM)f, FALSE);
    return h;
}

void WindowComp::OnDestroyComponent()
{
    delete m_pWnd;
    m_pWnd = nullptr;
    // Clearing the handle turns later calls of set_Text into plain storing, instead of sending to
    // a window that is gone.
    m_hWnd = nullptr;
}

int WindowComp::get_Text(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strText);
    return 0;
}
int WindowComp::set_Text(Qz_VariantList*, const Qz_Variant& v)
{
    m_strText = v.ToString();
    if (m_hWnd) SetWindowTextW(m_hWnd, m_strText);
    return 0;
}
// Until an alignment is set, the answer is the default in the object's own table, "Center" for the
// button. The row is used without a null check, so a class whose table uses this getter needs a
// row named Align.
int WindowComp::get_Align(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strAlign.IsEmpty() ? FindObjPropInfo(L"Align")->defText : m_strAlign.GetString());
    return 0;
}
int WindowComp::set_Align(Qz_VariantList*, const Qz_Variant& v)
{
    Qz_WString t = v.ToString();
    // Refuses before storing, so a bad value leaves the earlier alignment in place.
    if (!QzIsChoice(t, L"Left,Center,Right")) return (int)QZ_ERR_INDEX;
    m_strAlign = t;
    return 0;
}
// Generates a getter and setter pair over one int field. The reader is handed the field itself and
// its failure becomes QZ_ERR_INDEX; the getter answers in capitals, whatever case was written.
#define FLAG_ACCESSORS(Name, field)                                              \
  int WindowComp::get_##Name(Qz_VariantList*, Qz_Variant& out)                   \
  {                                                                              \
      out.SetStr(field ? L"TRUE" : L"FALSE");                                    \
      return 0;                                                                  \
  }                                                                              \
  int WindowComp::set_##Name(Qz_VariantList*, const Qz_Variant& v)               \
  {                                                                              \
      return QzReadBoolValue(v, field) ? 0 : (int)QZ_ERR_INDEX;                         \
  }
FLAG_ACCESSORS(Flag1, m_bFlag1)
FLAG_ACCESSORS(Flag2, m_bFlag2)
int WindowComp::get_Number(Qz_VariantList*, Qz_Variant& out)
{
    out.SetInt(m_nNumber);
    return 0;
}
int WindowComp::set_Number(Qz_VariantList*, const Qz_Variant& v)
{
    return QzReadIntValue(v, m_nNumber) ? 0 : (int)QZ_ERR_INDEX;
}
int WindowComp::get_Bind(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strBind);
    return 0;
}
// Takes the text as it comes, without checking it against anything.
int WindowComp::set_Bind(Qz_VariantList*, const Qz_Variant& v)
{
    m_strBind = v.ToString();
    return 0;
}
// Fires OnClick as a script call would, with nX and nY both 0; the obj of the usage text is not
// put in the list here. The event's result goes to the caller through r, while the return value 0
// just says that the method ran.
int WindowComp::m_Click(Qz_VariantList*, Qz_Variant& r)
{
    Qz_VariantList args;
    args.Add(Qz_Variant(0));
    args.Add(Qz_Variant(0));
    r.SetInt(FireEvent(QZ_EV_ONCLICK, &args, nullptr));
    return 0;
}

TestButton::TestButton() : WindowComp(L"BUTTON", BS_PUSHBUTTON) {}

// --- shape -----------------------------------------------------------------------

TestShape::TestShape() : m_strType(L"Rectangle") { SetComponentStyle(QZ_STYLE_TWO); }
int TestShape::get_Type(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strType);
    return 0;
}
int TestShape::set_Type(Qz_VariantList*, const Qz_Variant& v)
{
    Qz_WString t = v.ToString();
    // This list repeats the one in the Type row; a new choice has to be added in both places, or
    // the property offers a value that is refused here.
    if (!QzIsChoice(t, L"Rectangle,RoundRect,Ellipse,Line")) return (int)QZ_ERR_INDEX;
    m_strType = t;
    return 0;
}
// The line colour has no field in this class. It is kept in the component's QZ_CLR_SELECT colour,
// so getter and setter must name the same slot.
int TestShape::get_LineColor(Qz_VariantList*, Qz_Variant& out) { return GetColorText(QZ_CLR_SELECT, out); }
int TestShape::set_LineColor(Qz_VariantList*, const Qz_Variant& v) { return SetColorText(QZ_CLR_SELECT, v); }

// --- division, tab and pages --------------------------------------------------------

TestDiv::TestDiv() {}

TestTabPage::TestTabPage() {}

// Gives the page its rectangle first, then creates its window, then its children, which need the
// page to exist. If the page cannot be created, its error is returned and no child is tried.
int TestTabPage::Build(Qz_DOMElement* page)
{
    Qz_Container* tab = GetContainer();
    RECT r = {0, 0, 0, 0};
    // With FALSE, TabCtrl_AdjustRect turns the tab's client area into the part below or beside the
    // tab strip. Without a tab window the rectangle stays empty.
    if (tab && tab->GetHandle()) {
        GetClientRect(tab->GetHandle(), &r);
        TabCtrl_AdjustRect(tab->GetHandle(), FALSE, &r);
    }
    SetRect(r);
    // The last argument is the reverse of the tab's IsRealMode, so a page follows its tab's mode;
    // a page without a container gets 1.
    int rc = CreateComponent(page->GetAttrStr(L"Id"), nullptr, page, 0, tab ? !tab->IsRealMode() : 1);
    if (rc != 0) return rc;
    return CreateChildrenFromXml(page);
}

// The tab places its pages: their geometry is not written.
int TestTabPage::SaveXML(Qz_DOMElement* parent, const wchar_t*)
{
    // The tag is fixed, because SetContents accepts no other element name; the caller's tag is
    // ignored.
    int rc = Qz_Component::SaveXML(parent, L"TabPage");
    // The base class has just appended the page's element to parent, so it is the last child.
    Qz_DOMElemList* list = parent->GetChildList();
    if (Qz_DOMElement* e = list ? list->GetItem(list->Count() - 1) : nullptr)
        for (const wchar_t* name : {L"Left", L"Top", L"Width", L"Height"}) e->RemoveAttr(name);
    return rc;
}

// Writes without a "Contents" level in between, which is the shape Build reads back.
void TestTabPage::SaveContentsXML(Qz_DOMElement* e) { SaveChildrenXML(e); }

TestTab::TestTab() : m_pWnd(nullptr), m_nTabIndex(0) {}
// Pages go before the wrapper of the tab window that holds them. After OnDestroyComponent both
// steps find nothing left to do.
TestTab::~TestTab()
{
    ClearPages();
    delete m_pWnd;
}

HWND TestTab::OnCreateComponent(Qz_VariableList*, Qz_DOMElement*, int ctlId)
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_TAB_CLASSES};
    // Registers the tab window class; without it CreateCompWindow could fail for WC_TABCONTROLW.
    InitCommonControlsEx(&icc);
    delete m_pWnd;
    m_pWnd = new Qz_CompWin32(this);
    // WS_CLIPCHILDREN keeps the tab from painting over its pages, which are placed inside its
    // client area.
    if (!m_pWnd->CreateCompWindow(WC_TABCONTROLW, L"", WS_VISIBLE | WS_CLIPCHILDREN, 0, GetRect(), GetParentWnd(),
                                  (UINT)ctlId))
        return nullptr;
    if (HFONT f = MakeFont(1)) SendMessageW(m_pWnd->GetSafeHwnd(), WM_SETFONT, (WPARAM)f, FALSE);
    return m_pWnd->GetSafeHwnd();
}

void TestTab::OnDestroyComponent()
{
    // Must come first: it still uses m_hWnd to remove the tab items.
    ClearPages();
    delete m_pWnd;
    m_pWnd = nullptr;
    m_hWnd = nullptr;
}

void TestTab::ClearPages()
{
    for (int i = 0; i < m_pages.Count(); ++i) {
        TestTabPage* p = GetPage(i);
        // Each page is taken off the container's list before it is deleted, so the container is
        // not left holding a dead pointer. The page list is emptied after the loop, because
        // removing entries inside it would shift the indexes.
        UnRegisterChildContainer(p);
        p->DestroyComponent();
        delete p;
    }
    m_pages.Clear();
    if (m_hWnd) TabCtrl_DeleteAllItems(m_hWnd);
}

// Replaces all pages rather than adding to them; a null element therefore leaves the tab empty.
// Children with a tag other than "TabPage" are passed over.
int TestTab::SetContents(Qz_DOMElement* element)
{
    ClearPages();
    for (int i = 0; element && i < element->GetChildElementCount(); ++i) {
        Qz_DOMElement* e = element->GetChildElement(i);
        if (e->GetTag().CompareNoCase(L"TabPage") != 0) continue;
        TestTabPage* page = new TestTabPage;
        page->InitObject(this, L"QzTabPage");
        page->SetTagID(L"TabPage");
        m_pages.Add(page);
        // The page is initialised and registered before Build runs, since Build finds the tab
        // through GetContainer.
        RegisterChildContainer(page);
        if (m_hWnd) {
            TCITEMW item = {};
            item.mask = TCIF_TEXT;
            // The item points into this string, so it must live until the insert call has copied
            // it.
            Qz_WString text = e->GetAttrStr(L"Text");
            item.pszText = const_cast<wchar_t*>(text.GetString());
            TabCtrl_InsertItem(m_hWnd, i, &item);
        }
        page->Build(e);
    }
    // Applies the stored index to the new pages, so the chosen one is shown and the rest hidden.
    // It may have been set before there were any pages.
    set_TabIndex(nullptr, Qz_Variant(m_nTabIndex));
    return 0;
}

void TestTab::SaveContentsXML(Qz_DOMElement* e)
{
    // A tab without pages writes no "Contents" element at all.
    if (m_pages.Count() == 0) return;
    Qz_DOMElement* c = e->AddChildElement(QZ_NODE_ELEMENT, L"Contents");
    for (int i = 0; i < m_pages.Count(); ++i) GetPage(i)->SaveXML(c, L"TabPage");
}

int TestTab::get_TabIndex(Qz_VariantList*, Qz_Variant& out)
{
    out.SetInt(m_nTabIndex);
    return 0;
}
int TestTab::set_TabIndex(Qz_VariantList*, const Qz_Variant& v)
{
    int n = v.ToInteger();
    // The upper limit applies just when there are pages, so an index read before the contents can
    // be kept. An empty tab takes 17; with 3 pages, 2 is accepted and 3 refused, leaving the old
    // index.
    if (n < 0 || (m_pages.Count() > 0 && n >= m_pages.Count())) return (int)QZ_ERR_INDEX;
    m_nTabIndex = n;
    if (m_hWnd) TabCtrl_SetCurSel(m_hWnd, n);
    // TabCtrl_SetCurSel sends no change notification, so the pages are switched by hand. SW_SHOWNA
    // shows a page without activating it.
    for (int i = 0; i < m_pages.Count(); ++i)
        if (HWND h = GetPage(i)->GetHandle()) ShowWindow(h, i == n ? SW_SHOWNA : SW_HIDE);
    return 0;
}
int TestTab::get_TabCount(Qz_VariantList*, Qz_Variant& out)
{
    out.SetInt(m_pages.Count());
    return 0;
}

// Answers a single name per build, in any letter case. The class need not resemble the name:
// qzGrid is served by the shape and qzExtra by the button.
Qz_Object* MakeTestComponent(const wchar_t* name)
{
    if (!name) return nullptr;
#if defined(QZTEST_DIV)
    if (!qz_stricmp2W(name, L"qzDiv")) return new TestDiv;
#elif defined(QZTEST_TAB)
    if (!qz_stricmp2W(name, L"qzTab")) return new TestTab;
#elif defined(QZTEST_GRID)
    if (!qz_stricmp2W(name, L"qzGrid")) return new TestShape;
#elif defined(QZTEST_EXTRA)
    if (!qz_stricmp2W(name, L"qzExtra")) return new TestButton;
#elif defined(QZTEST_HOST)
    if (!qz_stricmp2W(name, L"qzMultiLineTab")) return new TestTab;
#endif
    return nullptr;
}

}  // namespace qztest

// --- the frame-object interface -------------------------------------------------------

#define QZTEST_EXPORT extern "C" __declspec(dllexport)

QZTEST_EXPORT void* CreateFrameObject(const wchar_t* objectName)
{
    // The argument names an interface, not a class; the build's one class is returned for it.
    // CreateComponentObject is the way in by class name.
    if (!objectName || qz_stricmp2W(objectName, QZ_FRAME_PLATFORMCOMPONENT) != 0) return nullptr;
#if defined(QZTEST_DIV)
    return qztest::MakeTestComponent(L"qzDiv");
#elif defined(QZTEST_TAB)
    return qztest::MakeTestComponent(L"qzTab");
#elif defined(QZTEST_GRID)
    return qztest::MakeTestComponent(L"qzGrid");
#elif defined(QZTEST_EXTRA)
    return qztest::MakeTestComponent(L"qzExtra");
#else
    return qztest::MakeTestComponent(L"qzMultiLineTab");
#endif
}
// The cast back is valid because MakeTestComponent returns a Qz_Object pointer before it becomes
// void*. Deleting here keeps allocation and release in the same module.
QZTEST_EXPORT void FreeFrameObject(void* obj) { delete static_cast<Qz_Object*>(obj); }
QZTEST_EXPORT int GetFrameObjectVersion(void) { return QZ_FRAME_OBJECT_VERSION; }
QZTEST_EXPORT void* CreateComponentObject(const wchar_t* className) { return qztest::MakeTestComponent(className); }
