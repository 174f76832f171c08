/*
 * Keeps the style editor's own copies of the project's templates as rows, applies the grid's edits
 * to them and writes them back. List fills the rows, the editing methods change only these copies,
 * and Write carries them to the document and, if given, to the runtime's list. Rows are addressed
 * by index, and adding or deleting shifts the rows behind, so callers must go on with the row
 * number answered.
 */
#include "NxdStyleEdit.h"

#include <qz/QzValue.h>
#include <qz/QzXml.h>

#include "NxdShellUtil.h"

Qz_StyleTemplate* NxdStyleWorkList::At(int row) const {
  return row >= 0 && row < Count() ? m_rows[row].get() : nullptr;
}

int NxdStyleWorkList::Find(LPCWSTR id) const {
  for (int i = 0; i < Count(); ++i)
    if (lstrcmpiW(m_rows[i]->GetID().GetString(), id) == 0) return i;
  return -1;
}

// The new row goes behind rows with an equal ID, so equals keep the order in which they came: "b",
// "a", "B" becomes "a", "b", "B". The scan stops at the first greater ID.
int NxdStyleWorkList::SortIn(std::unique_ptr<Qz_StyleTemplate> t) {
  int row = 0;
  while (row < Count() && lstrcmpiW(m_rows[row]->GetID().GetString(), t->GetID().GetString()) <= 0) ++row;
  m_rows.insert(m_rows.begin() + row, std::move(t));
  return row;
}

// The number is appended to the whole base, digits included, so a copy of "Blue0" is named
// "Blue00" when that is free.
CString NxdStyleWorkList::FreeId(LPCWSTR base) const {
  for (int n = 0;; ++n) {
    CString id;
    id.Format(L"%s%d", base, n);
    if (Find(id) < 0) return id;
  }
}

void NxdStyleWorkList::List(const Qz_StyleTemplateList& project) {
  // This destroys the old templates, so pointers taken from At before are no longer valid.
  m_rows.clear();
  for (int i = 0; i < project.Count(); ++i)
    if (const Qz_StyleTemplate* t = project.GetSafeItem(i)) SortIn(std::make_unique<Qz_StyleTemplate>(*t));
}

int NxdStyleWorkList::Add() {
  auto t = std::make_unique<Qz_StyleTemplate>();
  t->SetID(FreeId(L"style"));
  return SortIn(std::move(t));
}

int NxdStyleWorkList::Copy(int row) {
  const Qz_StyleTemplate* from = At(row);
  if (!from) return -1;
  auto t = std::make_unique<Qz_StyleTemplate>(*from);
  // The ID must be set before SortIn, which places the row by it.
  t->SetID(FreeId(from->GetID().GetString()));
  return SortIn(std::move(t));
}

int NxdStyleWorkList::Delete(int row) {
  if (!At(row)) return -1;
  m_rows.erase(m_rows.begin() + row);
  if (m_rows.empty()) return -1;
  // The following row moves up into the freed index and is selected. Of three rows, deleting row 1
  // answers 1, and deleting row 2 answers 1 as well, now the last.
  return row < Count() ? row : Count() - 1;
}

BOOL NxdStyleWorkList::SetDefault(int row) {
  Qz_StyleTemplate* t = At(row);
  if (!t) return FALSE;
  t->SetDefault();
  return TRUE;
}

BOOL NxdStyleWorkList::Rename(int row, LPCWSTR id) {
  Qz_StyleTemplate* t = At(row);
  if (!t || !id || !*id) return FALSE;
  int other = Find(id);
  // A match with the row itself is allowed, so "blue" can be renamed to "Blue".
  if (other >= 0 && other != row) return FALSE;
  t->SetID(id);
  return TRUE;
}

// The caption chooses which argument counts: text for the ID and the fonts, color for a colour
// name. Captions are compared with case, unlike IDs.
BOOL NxdStyleWorkList::SetValue(int row, LPCWSTR caption, LPCWSTR text, DWORD color, UINT codePage) {
  Qz_StyleTemplate* t = At(row);
  if (!t || !caption) return FALSE;
  if (!text) text = L"";
  if (lstrcmpW(caption, L"ID") == 0) {
    if (!ValidateNameText(text, codePage, L"part of ID", kNameNoDigitFirst | kNameNoSpecial | kNameNoDoubleByte))
      return FALSE;
    return Rename(row, text);
  }
  BOOL fixed = lstrcmpW(caption, L"FixedFont") == 0;
  if (fixed || lstrcmpW(caption, L"Font") == 0) {
    Qz_FontInfo font;
    // Only "Font" replaces an empty text by the default font's text; "FixedFont" passes the empty
    // text on.
    font.SetStr(*text || fixed ? text : L"Default,-1");
    t->SetFont(fixed ? QZ_STYLEFONT_FIXED : QZ_STYLEFONT_NORMAL, font);
    return TRUE;
  }
  for (int i = 0; i < Qz_StyleTemplate::COLOR_COUNT; ++i) {
    if (lstrcmpW(caption, Qz_StyleTemplate::GetColorName(i)) == 0) {
      t->SetColor(i, color);
      return TRUE;
    }
  }
  return FALSE;
}

void NxdStyleWorkList::WriteStyle(const Qz_StyleTemplate& t, Qz_DOMElement* style) {
  style->AddAttrItem(L"ID", t.GetID().GetString(), 0);
  const Qz_FontInfo& font = t.GetFont(QZ_STYLEFONT_NORMAL);
  // Default fonts and colours are left out, so a template with nothing set is written with its ID
  // alone.
  if (!font.IsDefault()) style->AddAttrItem(L"Font", font.GetStr().GetString(), 0);
  const Qz_FontInfo& fixed = t.GetFont(QZ_STYLEFONT_FIXED);
  if (!fixed.IsDefault()) style->AddAttrItem(L"FixedFont", fixed.GetStr().GetString(), 0);
  for (int i = 0; i < Qz_StyleTemplate::COLOR_COUNT; ++i)
    if (t.GetColor(i) != QZ_COLOR_DEFAULT)
      style->AddAttrItem(Qz_StyleTemplate::GetColorName(i), GetRGBColorValue(t.GetColor(i)).GetString(), 0);
}

BOOL NxdStyleWorkList::Write(Qz_XmlDOM* startXml, Qz_StyleTemplateList* runtime, CString* error) const {
  const wchar_t* const kNoPlace = L"The Start XML has no ConnectGroup: the styles cannot be written.";
  const wchar_t* const kNotMade = L"The styles could not be written to the Start XML.";
  if (error) error->Empty();
  if (!startXml) {
    if (error) *error = kNoPlace;
    return FALSE;
  }
  Qz_DOMElement* section = startXml->GetRootList().FindTagRecurs(L"GlobalStyle");
  if (!section) {
    Qz_DOMElement* connect = startXml->GetRootList().FindTagRecurs(L"ConnectGroup");
    if (!connect) {
      if (error) *error = kNoPlace;
      return FALSE;
    }
    if (connect->GetType() == QZ_NODE_EMPTY) connect->SetType(QZ_NODE_ELEMENT);
    section = connect->AddChildElement(QZ_NODE_ELEMENT, L"GlobalStyle");
    if (!section) {
      if (error) *error = kNotMade;
      return FALSE;
    }
  }
  // Clearing waits until there is a section to write to, so the failures above leave the runtime's
  // list untouched.
  section->ClearChildList();
  if (runtime) runtime->Clear();
  if (!m_rows.empty()) section->SetType(QZ_NODE_ELEMENT);
  for (const auto& t : m_rows) {
    // The runtime's list is filled one step ahead of the section: if the third element cannot be
    // made, it has been given three templates while the section has two.
    if (runtime) runtime->Add(*t);
    Qz_DOMElement* style = section->AddChildElement(QZ_NODE_EMPTY, L"style");
    if (!style) {
      if (error) *error = kNotMade;
      return FALSE;
    }
    WriteStyle(*t, style);
  }
  return TRUE;
}
