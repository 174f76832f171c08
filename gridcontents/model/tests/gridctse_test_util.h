// Shared helpers of the model's tests: formats made from XML text, texts of
// undo elements and of columns.
#pragma once

#include "QzGridCtseContents.h"
#include "QzGridCtseForm.h"

#include <memory>
#include <string>
#include <vector>

inline std::wstring W(const Qz_WString& s) { return std::wstring(s.GetString()); }

// A format read from the text of a "format" element.
inline std::unique_ptr<QzGridCtseForm> FormatFromXml(const wchar_t* xml)
{
    auto f = std::make_unique<QzGridCtseForm>();
    Qz_XmlDOM doc;
    if (!doc.LoadXML(xml)) return nullptr;
    if (!f->ReadXml(nullptr, doc.FindTagRecurs(L"format"), 1)) return nullptr;
    return f;
}

// Every undo element as "action:attr=value,...", children as "+tag".
inline std::vector<std::wstring> UndoTexts(const qgcUndoItem& undo)
{
    std::vector<std::wstring> out;
    for (int i = 0; i < undo.GetCount(); ++i) {
        Qz_DOMElement* e = undo.GetElement(i);
        std::wstring s;
        for (int a = 0; a < e->GetAttrCount(); ++a) {
            const Qz_NamedStr* attr = e->GetAttrItem(a);
            if (a) s += L",";
            s += W(attr->GetName()) + L"=" + W(attr->GetValue());
        }
        for (int c = 0; c < e->GetChildElementCount(); ++c) s += L",+" + W(e->GetChildElement(c)->GetTag());
        out.push_back(s);
    }
    return out;
}

// The fixed sides of the columns as letters: N, L, R.
inline std::wstring Sides(const QzGridCtseForm& f)
{
    std::wstring s;
    for (int i = 0; i < f.GetColumnCount(); ++i) s += L"NLR"[f.GetColumn(i)->fix];
    return s;
}

inline std::wstring CellProp(const QzGridCtseForm& f, int band, int index, const wchar_t* name)
{
    Qz_WString text;
    if (!f.GetCellProperty(band, index, name, text)) return L"<none>";
    return W(text);
}
