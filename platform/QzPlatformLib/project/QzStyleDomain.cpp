// Style templates and the domain.
#include "qz/QzPlatform.h"

#include "QzProjectRead.h"

namespace {
// Holds style templates and the domain tree, both filled from XML. A name's position in
// kStyleColors is also its index in m_colors and the number used in kColorOfKind, so these must
// change together. Both list classes own heap copies of what is added to them, and delete them in
// Clear. The domain is built recursively from item elements, and FindPath walks it level by level.
const wchar_t* const kStyleColors[Qz_StyleTemplate::COLOR_COUNT] = {
    L"TextColor",     L"WindowColor",    L"ButtonColor",      L"Formcolor",    L"EditColor",
    L"DisableColor",  L"DisablebkColor", L"BorderColor",      L"DkshadowColor", L"Hilight3dColor",
    L"HilightTextColor", L"HilightColor", L"ShadowColor",     L"Face3dColor",  L"Light3dColor",
};

// The template colour each component colour setting takes (-1: none).
const int kColorOfKind[QZ_CLR_COUNT] = {
    0,   // QZ_CLR_COLOR: TextColor
    3,   // QZ_CLR_BK: Formcolor
    7,   // QZ_CLR_BORDER
    5,   // QZ_CLR_DISABLE
    6,   // QZ_CLR_DISABLEBK
    1,   // QZ_CLR_WINDOW
    2,   // QZ_CLR_BUTTON
    4,   // QZ_CLR_EDIT
    8,   // QZ_CLR_DARKSHADOW
    9,   // QZ_CLR_3DHILIGHT
    10,  // QZ_CLR_HILIGHTTEXT
    11,  // QZ_CLR_HILIGHT
    12,  // QZ_CLR_SHADOW
    13,  // QZ_CLR_3DFACE
    14,  // QZ_CLR_3DLIGHT
    -1,  // QZ_CLR_ARROW
    -1,  // QZ_CLR_SCROLLBAR
    -1,  // QZ_CLR_SELECT
};

// Here -1 stands for "not set": an absent, blank or non-numeric attribute gives -1, while " 12 "
// gives 12.
int ReadOptionalInt(const Qz_DOMElement* e, const wchar_t* name)
{
    Qz_WString t = QzAttr(e, name);
    t.Trim();
    return t.IsEmpty() || !t.IsNumber() ? -1 : t.ToInteger();
}

// Three states: -1 when absent or blank, 1 for "true" in any case or "1", and 0 for any other
// text, so "yes" gives 0.
int ReadOptionalBool(const Qz_DOMElement* e, const wchar_t* name)
{
    Qz_WString t = QzAttr(e, name);
    t.Trim();
    if (t.IsEmpty()) return -1;
    return t.CompareNoCase(L"true") == 0 || t == L"1" ? 1 : 0;
}
}  // namespace

// ---------------------------------------------------------------------------
// Qz_StyleTemplate
// ---------------------------------------------------------------------------

Qz_StyleTemplate::Qz_StyleTemplate() { SetDefault(); }

// Without an ID it answers 0 and the template keeps its earlier content; with one, fonts and
// colours are reset and read afresh.
int Qz_StyleTemplate::Set(const Qz_DOMElement* element, Qz_PlatformGlobal* global)
{
    Qz_WString id = QzAttr(element, L"ID");
    if (id.IsEmpty()) return 0;
    SetDefault();
    m_strID = id;
    m_font.SetStr(QzAttr(element, L"Font"));
    m_fixedFont.SetStr(QzAttr(element, L"FixedFont"));
    for (int i = 0; i < COLOR_COUNT; ++i) m_colors[i] = GetColorValue(QzAttr(element, kStyleColors[i]), 0, global);
    return 1;
}

// Any kind other than QZ_STYLEFONT_FIXED sets the normal font.
void Qz_StyleTemplate::SetFont(int kind, const Qz_FontInfo& font)
{
    (kind == QZ_STYLEFONT_FIXED ? m_fixedFont : m_font) = font;
}

void Qz_StyleTemplate::SetColor(int i, DWORD value)
{
    if (i >= 0 && i < COLOR_COUNT) m_colors[i] = value;
}

const wchar_t* Qz_StyleTemplate::GetColorName(int i) { return i >= 0 && i < COLOR_COUNT ? kStyleColors[i] : nullptr; }

// Maps the setting to a template colour and reads that: QZ_CLR_BORDER gives 7, which is
// BorderColor. A kind out of range or mapped to -1 answers QZ_COLOR_DEFAULT.
DWORD Qz_StyleTemplate::GetComponentColor(int kind) const
{
    if (kind < 0 || kind >= QZ_CLR_COUNT || kColorOfKind[kind] < 0) return QZ_COLOR_DEFAULT;
    return m_colors[kColorOfKind[kind]];
}

// Looks at fonts and colours only; a template with just an ID still counts as default.
int Qz_StyleTemplate::IsDefault() const
{
    if (m_font.IsSetted() || m_fixedFont.IsSetted()) return 0;
    for (DWORD c : m_colors)
        if (c != QZ_COLOR_DEFAULT) return 0;
    return 1;
}

// Leaves m_strID alone, so Set has to assign it separately.
void Qz_StyleTemplate::SetDefault()
{
    m_font.Clear();
    m_fixedFont.Clear();
    for (DWORD& c : m_colors) c = QZ_COLOR_DEFAULT;
}

// ---------------------------------------------------------------------------
// Qz_StyleTemplateList
// ---------------------------------------------------------------------------

Qz_StyleTemplateList::Qz_StyleTemplateList() {}
Qz_StyleTemplateList::Qz_StyleTemplateList(const Qz_StyleTemplateList& other) { *this = other; }

Qz_StyleTemplateList& Qz_StyleTemplateList::operator=(const Qz_StyleTemplateList& other)
{
    // Without this check, Clear would delete the very templates about to be copied.
    if (this == &other) return *this;
    Clear();
    for (int i = 0; i < other.Count(); ++i) m_items.Add(new Qz_StyleTemplate(*other.GetSafeItem(i)));
    return *this;
}

Qz_StyleTemplateList::~Qz_StyleTemplateList() { Clear(); }

Qz_StyleTemplate* Qz_StyleTemplateList::GetSafeItem(int i) const { return (Qz_StyleTemplate*)m_items.GetItem(i); }

Qz_StyleTemplate* Qz_StyleTemplateList::GetSafeItem(const wchar_t* id) const
{
    if (!id || !*id) return nullptr;
    for (int i = 0; i < m_items.Count(); ++i)
        if (GetSafeItem(i)->GetID().CompareNoCase(id) == 0) return GetSafeItem(i);
    return nullptr;
}

// A template whose ID is already present, ignoring case, is overwritten in place, so its index and
// pointers to it stay good. Otherwise a copy is appended.
int Qz_StyleTemplateList::Add(const Qz_StyleTemplate& t)
{
    for (int i = 0; i < m_items.Count(); ++i) {
        if (GetSafeItem(i)->GetID().CompareNoCase(t.GetID()) == 0) {
            *GetSafeItem(i) = t;
            return i;
        }
    }
    return m_items.Add(new Qz_StyleTemplate(t));
}

int Qz_StyleTemplateList::Remove(int i)
{
    Qz_StyleTemplate* t = GetSafeItem(i);
    if (!t) return 0;
    delete t;
    m_items.Delete(i);
    return 1;
}

void Qz_StyleTemplateList::Clear()
{
    // The list holds plain pointers, so the templates are deleted before it is emptied.
    for (int i = 0; i < m_items.Count(); ++i) delete GetSafeItem(i);
    m_items.Clear();
}

// ---------------------------------------------------------------------------
// The domain
// ---------------------------------------------------------------------------

Qz_DomainElemList::Qz_DomainElemList() {}
Qz_DomainElemList::Qz_DomainElemList(const Qz_DomainElemList& other) { *this = other; }

Qz_DomainElemList& Qz_DomainElemList::operator=(const Qz_DomainElemList& other)
{
    if (this == &other) return *this;
    Clear();
    // Add makes a new element for each one, so the two lists share no pointers.
    for (int i = 0; i < other.Count(); ++i) Add(*other.GetAt(i));
    return *this;
}

Qz_DomainElemList::~Qz_DomainElemList() { Clear(); }

Qz_DomainElement* Qz_DomainElemList::GetAt(int i) const { return (Qz_DomainElement*)m_items.GetItem(i); }

// Searches this level only; FindPath is the one that goes down into children.
Qz_DomainElement* Qz_DomainElemList::Find(const wchar_t* id) const
{
    if (!id) return nullptr;
    for (int i = 0; i < m_items.Count(); ++i)
        if (GetAt(i)->GetID().CompareNoCase(id) == 0) return GetAt(i);
    return nullptr;
}

// For "a.b" the first pass finds "a" here and leaves "b" as the rest; the second finds "b" among
// the children of "a" and, with no dot left, answers it. An id that itself contains a dot cannot
// be reached this way.
Qz_DomainElement* Qz_DomainElemList::FindPath(const wchar_t* path) const
{
    Qz_WString rest(path ? path : L"");
    rest.Trim();
    if (rest.IsEmpty()) return nullptr;
    const Qz_DomainElemList* level = this;
    Qz_DomainElement* found = nullptr;
    while (level) {
        int dot = rest.Find(L'.');
        Qz_WString part = dot < 0 ? rest : rest.Left(dot);
        found = level->Find(part);
        if (!found || dot < 0) return found;
        rest = rest.Mid(dot + 1);
        level = found->GetChildList();
    }
    return nullptr;
}

// The list stores its own copy, so later changes to e do not reach it.
int Qz_DomainElemList::Add(const Qz_DomainElement& e) { return m_items.Add(new Qz_DomainElement(e)); }

void Qz_DomainElemList::Clear()
{
    for (int i = 0; i < m_items.Count(); ++i) delete GetAt(i);
    m_items.Clear();
}

// -1 marks all four settings as not given, matching what the optional readers answer.
Qz_DomainElement::Qz_DomainElement() : m_nVisible(-1), m_nEnable(-1), m_nLimit(-1), m_nDecimal(-1) {}

int Qz_DomainElement::Set(const Qz_DOMElement* element)
{
    // Cleared first so that a second Set replaces the children instead of adding to them.
    m_children.Clear();
    m_strId = QzAttr(element, L"id");
    m_strText = QzAttr(element, L"text");
    m_strFormat = QzAttr(element, L"format");
    m_strType = QzAttr(element, L"type");
    m_nVisible = ReadOptionalBool(element, L"visible");
    m_nEnable = ReadOptionalBool(element, L"enable");
    m_nLimit = ReadOptionalInt(element, L"limit");
    m_nDecimal = ReadOptionalInt(element, L"Decimal");
    for (int i = 0; element && i < element->GetChildElementCount(); ++i) {
        const Qz_DOMElement* c = element->GetChildElement(i);
        if (!QzIsTag(c, L"item")) continue;
        Qz_DomainElement child;
        // Fills the child, nested items included, before Add copies it; changes made to it
        // afterwards would be lost.
        child.Set(c);
        m_children.Add(child);
    }
    return 1;
}

Qz_ExprDomain::Qz_ExprDomain() {}

// Answers the number of top-level items, or -1 when the document has no root element; 0 means a
// root without items.
int Qz_ExprDomain::LoadXMLData(const wchar_t* startXmlPath, const Qz_XmlDOM& doc)
{
    m_strStartXml.Set(startXmlPath);
    m_items.Clear();
    const Qz_DOMElement* root = QzRootElement(doc);
    if (!root) return -1;
    for (int i = 0; i < root->GetChildElementCount(); ++i) {
        const Qz_DOMElement* c = root->GetChildElement(i);
        if (!QzIsTag(c, L"item")) continue;
        Qz_DomainElement e;
        e.Set(c);
        m_items.Add(e);
    }
    return m_items.Count();
}

int Qz_ExprDomain::LoadFile(const wchar_t* path)
{
    // Emptied before reading, so a failed load leaves no earlier items.
    m_items.Clear();
    Qz_Buffer bytes;
    if (!path || Qz_File::ReadFile(path, bytes) <= 0) return -1;
    Qz_XmlDOM doc;
    if (!doc.LoadXML(bytes)) return -1;
    // Passes the stored start XML path on, so path serves only to read the file.
    return LoadXMLData(m_strStartXml, doc);
}
