// Qz_Component: the base services of every component: creation from
// properties and XML, the common property rows, colours and fonts through
// the container chain, contents, verbs, and writing the component's XML.
#include "qz/QzPlatform.h"

#include "QzModelText.h"

namespace {
// The rows of these tables tie names to accessors. CreateComponent and ApplyAttributes look names
// up in the tables, and SavePropAttrs walks the rows, so a property with both a getter and a
// setter is loaded and saved without further code.
_EXPR_OBJPROP_INFO kProps[] = {QZ_COMMON_PROPS(Qz_Component)};
_EXPR_OBJMETHOD_INFO kMethods[] = {QZ_COMMON_METHODS(Qz_Component)};
_EXPR_OBJEVENT_INFO kEvents[] = {
    QZ_EVENT(QZ_EV_ONFOCUS, OnFocus, L"OnFocus(obj)", 1),
    QZ_EVENT(QZ_EV_ONKILLFOCUS, OnKillFocus, L"OnKillFocus(obj)", 1),
};

// The system colour a setting falls back on.
const int kSysColorOf[QZ_CLR_COUNT] = {
    COLOR_WINDOWTEXT, COLOR_BTNFACE,   COLOR_WINDOWFRAME,  COLOR_GRAYTEXT,  COLOR_BTNFACE, COLOR_WINDOW,
    COLOR_BTNFACE,    COLOR_WINDOW,    COLOR_3DDKSHADOW,   COLOR_BTNHIGHLIGHT, COLOR_HIGHLIGHTTEXT,
    COLOR_HIGHLIGHT,  COLOR_BTNSHADOW, COLOR_BTNFACE,      COLOR_3DLIGHT,   COLOR_BTNTEXT, COLOR_SCROLLBAR,
    COLOR_HIGHLIGHT,
};
}  // namespace

QZ_IMPLEMENT_EXPR_TABLES(Qz_Component, kProps, kMethods, kEvents)

Qz_Component::Qz_Component()
    : m_nStyle(QZ_STYLE_WINDOW), m_nInit(0), m_nRedraw(0), m_nDesign(0), m_nCtlID(0), m_hWnd(nullptr),
      m_hNxdBitmap(nullptr), m_nLeft(0), m_nTop(0), m_nWidth(0), m_nHeight(0), m_nTabOrder(0), m_bTabStop(1),
      m_bVisible(1), m_bEnable(1), m_strBorder(L"Flat"), m_hFont(nullptr), m_pContentsElem(nullptr)
{
    m_nComponentMark = 1;
    // Every colour starts unset, which makes GetRealColorOf look further up. The saved copy starts
    // the same way, so a restore without a save yields defaults.
    for (int i = 0; i < QZ_CLR_COUNT; ++i) m_clr[i] = m_clrSaved[i] = QZ_COLOR_DEFAULT;
}

Qz_Component::~Qz_Component()
{
    if (m_hNxdBitmap) DeleteObject(m_hNxdBitmap);
    // The font is given back through the container, which must therefore outlive its components.
    if (m_hFont && m_pContainer) m_pContainer->DestroyFont(m_hFont);
    delete m_pContentsElem;
}

// Must run before CreateComponent: colour texts, style templates, fonts and the parent window are
// all reached through m_pContainer.
int Qz_Component::InitObject(Qz_Container* container, const wchar_t* typeText)
{
    m_pContainer = container;
    m_strType.Set(typeText);
    return 0;
}

// Sets the component up in a fixed order: id, property list, XML attributes, window, contents. The
// attributes come after the list and so override it where both name a property. Returns 0 or
// QZ_ERR_WINDOW.
int Qz_Component::CreateComponent(const wchar_t* id, Qz_VariableList* props, Qz_DOMElement* element, int ctlId,
                                  int design)
{
    // While m_nInit is set, the setters store values without moving, redrawing or changing the
    // window's font. The window does not exist yet, so OnCreateComponent has to start from the
    // stored fields.
    m_nInit = 1;
    m_nDesign = design;
    m_nCtlID = ctlId;
    SetID(id);
    for (int i = 0; props && i < props->Count(); ++i) {
        const Qz_WString& name = props->Id(i);
        // Names the property table does not know are skipped here; unknown XML attributes, by
        // contrast, are kept by ApplyAttributes.
        if (FindObjPropInfo(name)) SetProperty(name, nullptr, props->GetSafeItem(i));
    }
    if (element) ApplyAttributes(element);
    if (m_nStyle != QZ_STYLE_TWO) {
        m_hWnd = OnCreateComponent(props, element, ctlId);
        // Only QZ_STYLE_WINDOW demands a window handle; with another style null is a normal
        // result, and OnRedraw then goes through the parent window.
        if (!m_hWnd && m_nStyle == QZ_STYLE_WINDOW) {
            m_nInit = 0;
            return (int)QZ_ERR_WINDOW;
        }
    }
    // Children a container cannot make are kept and reported by it; the
    // container itself stands.
    if (Qz_DOMElement* contents = element ? element->GetChildElement(L"Contents") : nullptr) SetContents(contents);
    m_nInit = 0;
    return 0;
}

void Qz_Component::DestroyComponent()
{
    // The hook runs first, while the window may still be there. A child window can already have
    // gone with its parent, hence the IsWindow test. Clearing the handle makes a second call skip
    // the window.
    OnDestroyComponent();
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

void Qz_Component::Redraw(int n)
{
    m_nRedraw = n ? 1 : 0;
    OnRedraw(n);
}

// Zero asks for nothing here. Otherwise a component with a window invalidates it whole; one
// without invalidates its rectangle in the container's window, so its coordinates count from that
// window's client area.
void Qz_Component::OnRedraw(int n)
{
    if (!n) return;
    if (m_hWnd) {
        InvalidateRect(m_hWnd, nullptr, TRUE);
    } else if (HWND parent = GetParentWnd()) {
        RECT r = GetRect();
        InvalidateRect(parent, &r, TRUE);
    }
}

HWND Qz_Component::OnCreateComponent(Qz_VariableList*, Qz_DOMElement*, int) { return nullptr; }
void Qz_Component::OnDestroyComponent() {}

// The fields change first, then the window, then the hook runs, so OnMoveWindow finds the new
// place already in force.
void Qz_Component::_MoveWindow(const RECT& rect)
{
    m_nLeft = rect.left;
    m_nTop = rect.top;
    m_nWidth = rect.right - rect.left;
    m_nHeight = rect.bottom - rect.top;
    SyncWindowRect();
    OnMoveWindow();
}

void Qz_Component::OnMoveWindow() {}

void Qz_Component::OnSetVisible(int visible)
{
    // In design every component stays visible.
    if (m_hWnd && !m_nDesign) ShowWindow(m_hWnd, visible ? SW_SHOWNA : SW_HIDE);
}

void Qz_Component::OnSetEnable(int enable)
{
    if (m_hWnd && !m_nDesign) EnableWindow(m_hWnd, enable ? TRUE : FALSE);
}

RECT Qz_Component::GetRect() const
{
    RECT r = {m_nLeft, m_nTop, m_nLeft + m_nWidth, m_nTop + m_nHeight};
    return r;
}

void Qz_Component::SetRect(const RECT& r)
{
    m_nLeft = r.left;
    m_nTop = r.top;
    m_nWidth = r.right - r.left;
    m_nHeight = r.bottom - r.top;
}

void Qz_Component::MoveWindow(const RECT& r) { _MoveWindow(r); }

RECT Qz_Component::GetWindowPlace() { return GetRect(); }

// Puts the window where GetWindowPlace says, or repaints a component that has no window. During
// creation neither happens, so loading Left, Top, Width and Height one by one causes no moves.
void Qz_Component::SyncWindowRect()
{
    RECT w = GetWindowPlace();
    if (m_hWnd && !m_nInit)
        SetWindowPos(m_hWnd, nullptr, w.left, w.top, w.right - w.left, w.bottom - w.top, SWP_NOZORDER | SWP_NOACTIVATE);
    else if (!m_hWnd && !m_nInit)
        OnRedraw(1);
}

HWND Qz_Component::GetParentWnd()
{
    Qz_Container* c = m_pContainer;
    return c ? c->GetHandle() : nullptr;
}

// The component takes over the bitmap and deletes it when another replaces it or in the
// destructor. Passing the current handle again must not delete it, hence the comparison.
void Qz_Component::SetNxdBitmap(HBITMAP bmp)
{
    if (m_hNxdBitmap && m_hNxdBitmap != bmp) DeleteObject(m_hNxdBitmap);
    m_hNxdBitmap = bmp;
    OnRedraw(1);
}

// --- colours ----------------------------------------------------------------

void Qz_Component::SetColorSetting(int kind, DWORD ext)
{
    if (kind < 0 || kind >= QZ_CLR_COUNT) return;
    m_clr[kind] = ext;
    m_clrText[kind].Empty();
    if (!m_nInit) OnRedraw(1);
}

Qz_StyleTemplate* Qz_Component::GetStyleTemplate()
{
    if (m_strStyle.IsEmpty()) return nullptr;
    Qz_PlatformGlobal* g = GetPlatformGlobal();
    return g ? g->GetStyleTemplateList()->GetSafeItem(m_strStyle) : nullptr;
}

// The component's own setting comes first, then its style template's. QZ_COLOR_DEFAULT means
// nothing is set, and it is returned when neither gives a colour.
DWORD Qz_Component::GetOwnOrStyleColor(int kind)
{
    Qz_PlatformGlobal* g = GetPlatformGlobal();
    DWORD rgb = m_clr[kind] != QZ_COLOR_DEFAULT ? GetRGBColor(m_clr[kind], g) : QZ_COLOR_DEFAULT;
    if (rgb != QZ_COLOR_DEFAULT) return rgb;
    if (Qz_StyleTemplate* t = GetStyleTemplate()) {
        DWORD v = t->GetComponentColor(kind);
        if (v != QZ_COLOR_DEFAULT) rgb = GetRGBColor(v, g);
    }
    return rgb;
}

COLORREF Qz_Component::GetRealColorOf(int kind)
{
    if (kind < 0 || kind >= QZ_CLR_COUNT) return 0;
    DWORD rgb = GetOwnOrStyleColor(kind);
    if (rgb != QZ_COLOR_DEFAULT) return rgb;
    // The container repeats the same search with its own setting and style, so the nearest one set
    // wins. Only at the outermost level does the system colour apply.
    if (m_pContainer) return m_pContainer->GetRealColorOf(kind);
    return GetSysColor(kSysColorOf[kind]);
}

// One slot holds the saved colours: a second save before the restore overwrites the first. The
// order is save, zero, restore, and none of the three repaints.
void Qz_Component::SaveColorSettings()
{
    for (int i = 0; i < QZ_CLR_COUNT; ++i) m_clrSaved[i] = m_clr[i];
}
void Qz_Component::ZeroColorSettings()
{
    for (int i = 0; i < QZ_CLR_COUNT; ++i) m_clr[i] = QZ_COLOR_DEFAULT;
}
void Qz_Component::RestoreColorSettings()
{
    for (int i = 0; i < QZ_CLR_COUNT; ++i) m_clr[i] = m_clrSaved[i];
}

// --- fonts ------------------------------------------------------------------

int Qz_Component::IsSettedFont(int kind) const { return GetOwnFont(kind).IsSetted(); }

// Combines the component's own font, its style template's and the one resolved by the container,
// in that order. Without a container a fixed base comes last: Courier New 9 for kind 0, Tahoma 9
// for the others.
void Qz_Component::GetFont(Qz_FontInfo& out, int kind)
{
    out = GetOwnFont(kind);
    if (Qz_StyleTemplate* t = GetStyleTemplate()) out.ChangeSettedValue(t->GetFont(kind));
    Qz_FontInfo base;
    if (m_pContainer) m_pContainer->GetFont(base, kind);
    else base.SetStr(kind == 0 ? L"Courier New,9" : L"Tahoma,9");
    out.ChangeSettedValue(base);
}

HFONT Qz_Component::MakeFont(int kind)
{
    // The outermost container has no container of its own and makes the font itself. Another
    // component without a container gets no font.
    Qz_Container* c = m_pContainer ? m_pContainer : dynamic_cast<Qz_Container*>(this);
    if (!c) return nullptr;
    Qz_FontInfo f;
    GetFont(f, kind);
    HFONT font = c->CreateFont(f);
    if (kind == 1) {
        if (m_hFont) c->DestroyFont(m_hFont);
        m_hFont = font;
    }
    return font;
}

void Qz_Component::ChangeFont()
{
    if (!m_hWnd) return;
    HFONT f = MakeFont(1);
    if (f) SendMessageW(m_hWnd, WM_SETFONT, (WPARAM)f, TRUE);
}

// --- contents, verbs, persist data ------------------------------------------

int Qz_Component::SetContents(const wchar_t* text)
{
    // Contents are held either as text or as an element, never as both: each SetContents clears
    // the other form. GetContents and SaveContentsXML test the element first and rely on this.
    delete m_pContentsElem;
    m_pContentsElem = nullptr;
    m_strContents.Set(text);
    return 0;
}

int Qz_Component::SetContents(Qz_DOMElement* element)
{
    delete m_pContentsElem;
    m_pContentsElem = element ? new Qz_DOMElement(*element) : nullptr;
    m_strContents.Empty();
    return 0;
}

// For an element the result is what stands inside it, without its own tag: the children as XML, or
// its text if it has no child list.
int Qz_Component::GetContents(Qz_WString& text)
{
    if (m_pContentsElem) {
        text.Empty();
        if (m_pContentsElem->GetChildList()) m_pContentsElem->GetChildList()->Save(text, 0, 1);
        else text = m_pContentsElem->GetText();
        return 0;
    }
    text = m_strContents;
    return 0;
}

int Qz_Component::GetContents(Qz_XmlDOM& doc)
{
    Qz_WString text;
    GetContents(text);
    doc.Clear();
    // Having no contents is not an error: doc stays empty and 0 is returned. Text that does not
    // load as XML yields QZ_ERR_CONTENTS.
    if (text.IsEmpty()) return 0;
    return doc.LoadXML(text.GetString(), text.GetLength()) ? 0 : (int)QZ_ERR_CONTENTS;
}

int Qz_Component::HasContents() { return m_pContentsElem != nullptr || !m_strContents.IsEmpty(); }

int Qz_Component::GetCommandList(Qz_NamedStrList& verbs)
{
    verbs.RemoveAll();
    return 0;
}

int Qz_Component::SetCommand(int) { return -2; }

int Qz_Component::GetPersistData(Qz_WString& text)
{
    text.Empty();
    return -1;
}
int Qz_Component::SetPersistData(const wchar_t*) { return -1; }
int Qz_Component::EditPersistData(HWND) { return 0; }

// --- script hooks -------------------------------------------------------------

Qz_PlatformGlobal* Qz_Component::GetPlatformGlobal() { return m_pContainer ? m_pContainer->GetPlatformGlobal() : nullptr; }

// Climbs from the container to the nearest main form, or to the outermost container if there is
// none. Null for a component without a container.
Qz_Container* Qz_Component::GetWindowContext()
{
    Qz_Container* c = m_pContainer;
    while (c && c->GetContainer() && !dynamic_cast<Qz_MainForm*>(c)) c = c->GetContainer();
    return c;
}

int Qz_Component::IsRealMode() { return m_nDesign ? 0 : 1; }

int Qz_Component::RunEventFunction(const Qz_WString& function, Qz_VariantList& args, Qz_Variant* result)
{
    // A container runs its own events; another component hands them to its container. Returns 1
    // when there is neither.
    Qz_Container* c = dynamic_cast<Qz_Container*>(this);
    if (!c) c = m_pContainer;
    return c ? c->RunComponentEvent(this, function, args, result) : 1;
}

// --- reading and writing XML ----------------------------------------------------

int Qz_Component::ApplyAttributes(Qz_DOMElement* element)
{
    const Qz_NamedStrList* attrs = element->GetAttrList();
    int applied = 0;
    for (int i = 0; attrs && i < attrs->Count(); ++i) {
        const Qz_NamedStr* a = attrs->GetItem(i);
        if (a->name.CompareNoCase(L"Id") == 0) continue;  // the Id given to CreateComponent
        // Event names are tested before property names, so a name found in both tables is taken as
        // an event.
        if (FindObjEventInfo(a->name)) {
            if (SetEventFunction(a->name, a->value) == 0) ++applied;
            continue;
        }
        const _EXPR_OBJPROP_INFO* row = FindObjPropInfo(a->name);
        if (row && !row->set) continue;  // derived values (Right, Bottom ...) are not kept
        if (row) {
            // The name is passed in the table's spelling. QZ_PROP_UNCHANGED counts as applied,
            // since the value already stands; taken as a refusal it would put the attribute among
            // the unknown ones, which SaveXML writes out besides the properties.
            int rc = SetProperty(row->name, nullptr, Qz_Variant(a->value.GetString()));
            if (rc == 0 || rc == QZ_PROP_UNCHANGED) {
                ++applied;
                continue;
            }
        }
        // Unknown to the table, or refused by it: kept and written back.
        m_unknownAttrs.AddStr(a->name, a->value);
    }
    return applied;
}

void Qz_Component::SavePropAttrs(Qz_DOMElement* e)
{
    int n = GetObjPropMapCount();
    for (int k = 0; k < n; ++k) {
        const _EXPR_OBJPROP_INFO* row = GetDeclaredProp(k);
        if (!row || !row->set || !row->get) continue;
        if (QzCompareTableNames(row->name, L"ID") == 0) continue;
        if (row->type == QZ_VT_CONTENTS || row->type == QZ_VT_HIDDENCONTENTS) continue;
        Qz_Variant v;
        if (row->get(this, nullptr, v) != 0) continue;
        // A text value is compared and written as it is held.
        Qz_WString converted;
        if (v.GetType() != QZ_VT_STRING) converted = v.ToString();
        const Qz_WString& text = v.GetType() == QZ_VT_STRING ? v.GetStr() : converted;
        // Values equal to the table's default are left out, so that default must match what a new
        // component starts with; otherwise an omitted value would come back as a different one.
        if (QzIsDefaultValue(row->type, text, row->defText)) continue;
        e->AddAttrShared(row->name, text);
    }
}

void Qz_Component::SaveEventAttrs(Qz_DOMElement* e)
{
    int n = GetObjEventMapCount();
    for (int k = 0; k < n; ++k) {
        const _EXPR_OBJEVENT_INFO* row = GetDeclaredEvent(k);
        if (!row) continue;
        Qz_WString fn = GetEventFunction(row->name);
        if (!fn.IsEmpty()) e->AddAttrStr(row->name, fn);
    }
}

void Qz_Component::SaveContentsXML(Qz_DOMElement* e)
{
    if (m_pContentsElem) {
        e->AddChildElement(*m_pContentsElem);
        return;
    }
    if (m_strContents.IsEmpty()) return;
    Qz_DOMElement* c = e->AddChildElement(QZ_NODE_ELEMENT, L"Contents");
    Qz_XmlDOM doc;
    if (doc.LoadXML(m_strContents.GetString(), m_strContents.GetLength()) && doc.GetRootList().Count() > 0) {
        for (int i = 0; i < doc.GetRootList().Count(); ++i) {
            Qz_DOMElement* node = doc.GetRootList().GetItem(i);
            // Processing instructions are dropped, since an XML declaration at the head of the
            // text is not allowed inside an element.
            if (node->GetType() != QZ_NODE_PI) c->AddChildElement(*node);
        }
    } else {
        c->SetText(m_strContents);
    }
}

// Writes the component under tag, or under m_strTagID when tag is null or empty. Attributes come
// out as Id, properties, unknown ones, events; the contents follow as a child.
int Qz_Component::SaveXML(Qz_DOMElement* parent, const wchar_t* tag)
{
    if (!parent) return (int)QZ_ERR_SERIALIZE;
    Qz_DOMElement* e = parent->AddChildElement(QZ_NODE_ELEMENT, tag && *tag ? tag : m_strTagID.GetString());
    if (!e) return (int)QZ_ERR_SERIALIZE;
    e->AddAttrStr(L"Id", m_strID);
    SavePropAttrs(e);
    for (int i = 0; i < m_unknownAttrs.Count(); ++i) {
        const Qz_NamedStr* a = m_unknownAttrs.GetItem(i);
        e->AddAttrStr(a->name, a->value);
    }
    SaveEventAttrs(e);
    SaveContentsXML(e);
    if (!e->IsHaveChild() && e->GetType() == QZ_NODE_ELEMENT) e->SetType(QZ_NODE_EMPTY);
    return 0;
}

// --- accessors of the common rows -----------------------------------------------

int Qz_Component::get_ID(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strID);
    return 0;
}
int Qz_Component::set_ID(Qz_VariantList*, const Qz_Variant& v)
{
    SetID(v.ToString());
    return 0;
}

// A value that cannot be read as a number leaves the field alone and returns QZ_ERR_INDEX. The
// after step runs once the field holds the new value, so SyncWindowRect works with it.
#define QZ_INT_ACCESSORS(Name, field, after)                                 \
  int Qz_Component::get_##Name(Qz_VariantList*, Qz_Variant& out)             \
  {                                                                          \
      out.SetInt(field);                                                     \
      return 0;                                                              \
  }                                                                          \
  int Qz_Component::set_##Name(Qz_VariantList*, const Qz_Variant& v)         \
  {                                                                          \
      int n;                                                                 \
      if (!QzReadIntValue(v, n)) return (int)QZ_ERR_INDEX;                   \
      field = n;                                                             \
      after;                                                                 \
      return 0;                                                              \
  }
QZ_INT_ACCESSORS(Left, m_nLeft, SyncWindowRect())
QZ_INT_ACCESSORS(Top, m_nTop, SyncWindowRect())
QZ_INT_ACCESSORS(Width, m_nWidth, SyncWindowRect())
QZ_INT_ACCESSORS(Height, m_nHeight, SyncWindowRect())
QZ_INT_ACCESSORS(TabOrder, m_nTabOrder, (void)0)

int Qz_Component::get_Right(Qz_VariantList*, Qz_Variant& out)
{
    out.SetInt(m_nLeft + m_nWidth);
    return 0;
}
int Qz_Component::get_Bottom(Qz_VariantList*, Qz_Variant& out)
{
    out.SetInt(m_nTop + m_nHeight);
    return 0;
}

// Values read back as the texts TRUE and FALSE. The local b is in scope where after is expanded,
// which is why Visible and Enable can pass b to their hooks; renaming it here breaks them.
#define QZ_BOOL_ACCESSORS(Name, field, after)                                \
  int Qz_Component::get_##Name(Qz_VariantList*, Qz_Variant& out)             \
  {                                                                          \
      out.SetStr(field ? L"TRUE" : L"FALSE");                                \
      return 0;                                                              \
  }                                                                          \
  int Qz_Component::set_##Name(Qz_VariantList*, const Qz_Variant& v)         \
  {                                                                          \
      int b;                                                                 \
      if (!QzReadBoolValue(v, b)) return (int)QZ_ERR_INDEX;                  \
      field = b;                                                             \
      after;                                                                 \
      return 0;                                                              \
  }
QZ_BOOL_ACCESSORS(TabStop, m_bTabStop, (void)0)
QZ_BOOL_ACCESSORS(Visible, m_bVisible, OnSetVisible(b))
QZ_BOOL_ACCESSORS(Enable, m_bEnable, OnSetEnable(b))

int Qz_Component::get_Border(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strBorder);
    return 0;
}
int Qz_Component::set_Border(Qz_VariantList*, const Qz_Variant& v)
{
    Qz_WString t = v.ToString();
    if (!QzIsChoice(t, QZ_BORDER_CHOICES)) return (int)QZ_ERR_INDEX;
    m_strBorder = t;
    if (!m_nInit) OnRedraw(1);
    return 0;
}

// An expression is returned as it was written, another setting as the text of its stored value.
// The kind is not checked here, so callers must pass a valid QZ_CLR_ index.
int Qz_Component::GetColorText(int kind, Qz_Variant& out)
{
    out.SetStr(m_clrText[kind].IsEmpty() ? GetRGBColorValue(m_clr[kind]) : m_clrText[kind]);
    return 0;
}
int Qz_Component::SetColorText(int kind, const Qz_Variant& v)
{
    Qz_WString t = v.ToString();
    DWORD ext = GetColorValue(t, 0, GetPlatformGlobal());
    Qz_WString expr;
    // GetColorValue gives QZ_COLOR_DEFAULT both for a default text and for one it cannot read, so
    // QzIsDefaultColorText tells the two apart.
    if (ext == QZ_COLOR_DEFAULT && !QzIsDefaultColorText(t)) {
        // A script expression is kept as written; other texts are refused.
        if (!QzIsColorExpression(t)) return (int)QZ_ERR_INDEX;
        // For an expression the stored colour stays QZ_COLOR_DEFAULT, so GetRealColorOf falls back
        // on style and container, while the text is kept for saving.
        expr = t;
    }
    // SetColorSetting empties m_clrText[kind], so the expression must be assigned after it.
    SetColorSetting(kind, ext);
    m_clrText[kind] = expr;
    return 0;
}

#define QZ_COLOR_ACCESSORS(Name, kind)                                                                       \
  int Qz_Component::get_##Name(Qz_VariantList*, Qz_Variant& out) { return GetColorText(kind, out); }         \
  int Qz_Component::set_##Name(Qz_VariantList*, const Qz_Variant& v) { return SetColorText(kind, v); }
QZ_COLOR_ACCESSORS(Color, QZ_CLR_COLOR)
QZ_COLOR_ACCESSORS(BKColor, QZ_CLR_BK)
QZ_COLOR_ACCESSORS(BorderColor, QZ_CLR_BORDER)
QZ_COLOR_ACCESSORS(DisableColor, QZ_CLR_DISABLE)
QZ_COLOR_ACCESSORS(DisablebkColor, QZ_CLR_DISABLEBK)

int Qz_Component::get_Font(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_font.GetStr());
    return 0;
}
int Qz_Component::set_Font(Qz_VariantList*, const Qz_Variant& v)
{
    Qz_FontInfo f;
    if (!f.SetStr(v.ToString())) return (int)QZ_ERR_INDEX;
    m_font = f;
    if (!m_nInit) ChangeFont();
    return 0;
}
int Qz_Component::get_DisplayFontName(Qz_VariantList*, Qz_Variant& out)
{
    Qz_FontInfo f;
    // This is the font as resolved through style and containers, whereas get_Font gives only the
    // component's own setting.
    GetFont(f, 1);
    out.SetStr(f.GetFace());
    return 0;
}
int Qz_Component::get_DisplayFontSize(Qz_VariantList*, Qz_Variant& out)
{
    Qz_FontInfo f;
    GetFont(f, 1);
    out.SetInt(f.GetSize());
    return 0;
}

#define QZ_TEXT_ACCESSORS(Name, field)                                                                \
  int Qz_Component::get_##Name(Qz_VariantList*, Qz_Variant& out)                                      \
  {                                                                                                   \
      out.SetStr(field);                                                                              \
      return 0;                                                                                       \
  }                                                                                                   \
  int Qz_Component::set_##Name(Qz_VariantList*, const Qz_Variant& v)                                  \
  {                                                                                                   \
      field = v.ToString();                                                                           \
      return 0;                                                                                       \
  }
int Qz_Component::get_Style(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(m_strStyle);
    return 0;
}
// Another style template changes the inherited font and colours at once.
int Qz_Component::set_Style(Qz_VariantList*, const Qz_Variant& v)
{
    m_strStyle = v.ToString();
    if (!m_nInit) {
        ChangeFont();
        OnRedraw(1);
    }
    return 0;
}
QZ_TEXT_ACCESSORS(ToolTipText, m_strToolTip)
QZ_TEXT_ACCESSORS(UserData, m_strUserData)
QZ_TEXT_ACCESSORS(DragImageID, m_strDragImageID)
QZ_TEXT_ACCESSORS(DomainID, m_strDomainID)

int Qz_Component::get_Contents(Qz_VariantList*, Qz_Variant& out)
{
    Qz_WString t;
    GetContents(t);
    out.SetStr(t);
    return 0;
}
int Qz_Component::set_Contents(Qz_VariantList*, const Qz_Variant& v) { return SetContents(v.ToString().GetString()); }

// --- common methods -----------------------------------------------------------

int Qz_Component::m_SetFocus(Qz_VariantList*, Qz_Variant& r)
{
    r.SetInt(0);
    // The 0 in r says the focus was not moved, for want of a window or because of design; the
    // return code is 0 as well, since the call itself did not fail.
    if (!m_hWnd || m_nDesign) return 0;
    ::SetFocus(m_hWnd);
    r.SetInt(1);
    return 0;
}

int Qz_Component::m_MoveWindow(Qz_VariantList* args, Qz_Variant& r)
{
    int v[4];
    for (int i = 0; i < 4; ++i) {
        const Qz_Variant* a = args ? args->GetItem(i) : nullptr;
        // All four arguments are read before anything moves; a missing or unreadable one ends the
        // call with QZ_ERR_INDEX.
        if (!a || !QzReadIntValue(*a, v[i])) return (int)QZ_ERR_INDEX;
    }
    // The arguments are left, top, width and height, but a RECT holds edges: 10, 20, 100, 50
    // becomes {10, 20, 110, 70}.
    RECT rc = {v[0], v[1], v[0] + v[2], v[1] + v[3]};
    _MoveWindow(rc);
    r.SetInt(1);
    return 0;
}
