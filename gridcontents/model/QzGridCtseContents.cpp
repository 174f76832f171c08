/*
 * Owns the formats of one grid and carries them between memory and XML. LoadContentsXml empties
 * the object and parses the text; ReadContents then checks the numbers of the whole element before
 * AddFormat reads the formats out of it. Writing runs the other way, formats first and then the
 * elements set aside in m_unread. Methods that return int give 1 for success and 0 for failure.
 */
#include "QzGridCtseContents.h"

#include <cwctype>

QzGridCtseForm* QzGridCtseContents::FindFormat(const wchar_t* id) const
{
    for (QzGridCtseForm* f : m_formats)
        if (f->GetId().CompareNoCase(id) == 0) return f;
    return nullptr;
}

void QzGridCtseContents::DeleteAllFormats()
{
    while (!m_formats.empty()) {
        delete m_formats.front();
        m_formats.erase(m_formats.begin());
    }
}

int QzGridCtseContents::AppendFormat(QzGridCtseForm* format)
{
    if (!format) return 0;
    m_formats.push_back(format);
    return 1;
}

int QzGridCtseContents::RemoveFormat(int i)
{
    QzGridCtseForm* f = GetFormat(i);
    if (!f) return 0;
    m_formats.erase(m_formats.begin() + i);
    delete f;
    return 1;
}

int QzGridCtseContents::AddFormat(const wchar_t* id, const Qz_DOMElement& format)
{
    // Two elements with the same id, whatever their case, end up in one format. If this read fails
    // the format stays in the list, while a new format below is appended after a successful read.
    if (QzGridCtseForm* existing = FindFormat(id)) return existing->ReadXml(nullptr, &format, 1);
    QzGridCtseForm* f = new QzGridCtseForm(m_component);
    f->SetId(id);
    if (!f->ReadXml(nullptr, &format, 1)) {
        delete f;
        return 0;
    }
    m_formats.push_back(f);
    return 1;
}

int QzGridCtseContents::IsUsableFormatId(const wchar_t* id)
{
    for (const wchar_t* c = id; c && *c; ++c)
        if (!iswspace(*c)) return 1;
    return 0;
}

int QzGridCtseContents::LoadContentsXml(const wchar_t* text)
{
    DeleteAllFormats();
    m_unread.clear();
    Qz_XmlDOM doc;
    if (!text || doc.LoadXML(text) <= 0) return 0;
    const Qz_DOMElement* contents = doc.FindTagRecurs(L"contents");
    return contents ? ReadContents(*contents) : 0;
}

// The formats already held are not cleared here, so a direct call merges into them by id; a format
// that fails to read still drops them all.
int QzGridCtseContents::ReadContents(const Qz_DOMElement& contents)
{
    if (contents.GetTag().CompareNoCase(L"contents") != 0) return 0;
    m_unread.clear();
    // A position, span or width beyond the grid's bounds refuses the whole
    // text rather than leaving it out.
    if (!QzGridCtseForm::NumbersInBounds(contents)) return 0;
    bool anyFormat = false;
    for (int i = 0; i < contents.GetChildElementCount(); ++i) {
        const Qz_DOMElement* e = contents.GetChildElement(i);
        if (e->GetTag().CompareNoCase(L"format") != 0) {
            m_unread.push_back(*e);
            continue;
        }
        anyFormat = true;
        // A format that cannot be read refuses the text: a save would
        // write it back without that format.
        if (!AddFormat(e->GetAttrStr(L"id"), *e)) {
            DeleteAllFormats();
            m_unread.clear();
            return 0;
        }
    }
    if (!anyFormat) m_unread.clear();  // the format "Default" holds them
    // Contents without a "format" child are read as one format themselves.
    return anyFormat ? 1 : AddFormat(L"Default", contents);
}

int QzGridCtseContents::WriteContents(Qz_DOMElement& element) const
{
    Qz_DOMElement* contents = element.GetChildElement(L"contents");
    // An existing "contents" element is reused with the children it has, so the formats are added
    // behind them.
    if (!contents) contents = element.AddChildElement(QZ_NODE_ELEMENT, L"contents");
    if (!contents) return 0;
    for (const QzGridCtseForm* f : m_formats) {
        Qz_DOMElement* format = contents->AddChildElement(QZ_NODE_ELEMENT, L"format");
        if (!format) return 0;
        format->AddAttrStr(L"id", f->GetId());
        f->WriteXml(*format);
        if (format->GetChildElementCount() == 0) format->SetType(QZ_NODE_EMPTY);
    }
    for (const Qz_DOMElement& e : m_unread) contents->AddChildElement(e);
    return 1;
}

int QzGridCtseContents::GetContentsXml(Qz_WString& text) const
{
    Qz_DOMElement root;
    // Just the child list of the root is saved, so the root itself does not show up in the text.
    if (!WriteContents(root) || !root.GetChildList()) return 0;
    Qz_WString out;
    root.GetChildList()->Save(out, 1, 1, 0);
    if (out.IsEmpty()) return 0;
    text = out.Trim();
    return 1;
}
