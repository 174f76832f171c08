// The control library's property grid: typed adders, choice lists, values by
// property type, read-only rules, expansion.
#include "PropertyGrid.h"
#include "../colortext/ColorText.h"

// Builds property items under categories and moves their values between the grid and plain text,
// with a property type choosing the item class and the text format. AddChildItem creates an item
// from a type and a text, SetItemValue writes a later text into it, and GetItemValue turns its
// content back into text. Text properties pass through an escape on the way in and its reverse on
// the way out, so the two must change together. Colour lists are filled from one shared table,
// with each entry's colour kept in its data. The read-only state is applied to the items present
// at the time of the call, and unlocking depends on the type stored in the high half of each
// item's data.
IMPLEMENT_DYNCREATE(CPropertyGrid, CXTPPropertyGrid)

namespace {

bool BeginsWithDefault(const wchar_t* text) { return text && _wcsnicmp(text, L"Default", 7) == 0; }

// A font text that names the default font (nothing to apply).
bool IsDefaultFontText(const Qz_WString& text, Qz_FontInfo* info) {
  // SetStr answers zero for a text it can't read, and that counts as default too, so callers apply
  // nothing. info is filled as a side effect and is for use only when the answer is false. The
  // prefix test ignores case and looks at seven characters, so "default,-1" also counts.
  int ok = info->SetStr(text);
  return !ok || info->IsDefault() || BeginsWithDefault(text);
}

// Calls fn on each item that has children, the parent before its descendants, to any depth. Items
// without children are skipped, having nothing to expand or collapse.
void ForEachWithChildren(CTkPropertyGridItems* items, void (*fn)(CXTPPropertyGridItem*)) {
  for (int i = 0; i < items->GetCount(); ++i) {
    CXTPPropertyGridItem* item = items->GetAt(i);
    if (item->HasChildren()) {
      fn(item);
      ForEachWithChildren(item->GetChildren(), fn);
    }
  }
}

}  // namespace

// The backslash is escaped as well, so that a backslash followed by the letter n in the text stays
// distinct from a line feed: it becomes two backslashes and an n, which PropertyTextUnescape reads
// back as one backslash and an n.
CString PropertyTextEscape(const CString& text) {
  CString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    wchar_t c = text[i];
    if (c == L'\\') out += L"\\\\";
    else if (c == L'\n') out += L"\\n";
    else if (c == L'\t') out += L"\\t";
    else out += c;
  }
  return out;
}

CString PropertyTextUnescape(const CString& shown) {
  CString out;
  for (int i = 0; i < shown.GetLength(); ++i) {
    wchar_t c = shown[i];
    // Only the three pairs that PropertyTextEscape writes are decoded. A backslash before another
    // character, as in "\d", or at the very end is kept as it stands. The extra ++i consumes the
    // second character, so the second half of a doubled backslash can't start a new pair.
    if (c == L'\\' && i + 1 < shown.GetLength()) {
      wchar_t n = shown[i + 1];
      if (n == L'\\' || n == L'n' || n == L't') {
        out += n == L'n' ? L'\n' : n == L't' ? L'\t' : L'\\';
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

CPropertyGrid::CPropertyGrid() : m_bReadOnly(0) {}
CPropertyGrid::~CPropertyGrid() = default;

CXTPPropertyGridItem* CPropertyGrid::AddCategory(CString caption, int expand) {
  // The class name in the call matters: a plain AddCategory would pick this class's own virtual
  // overload instead of the toolkit's.
  CXTPPropertyGridItem* cat = CXTPPropertyGrid::AddCategory((LPCWSTR)caption);
  if (expand) cat->Expand();
  else cat->Collapse();
  return cat;
}

CXTPPropertyGridItem* CPropertyGrid::AddCategory(CString caption) {
  // Without the class name this would call itself for ever, since the pointer converts back to a
  // CString.
  return CXTPPropertyGrid::AddCategory((LPCWSTR)caption);
}

void CPropertyGrid::SetReadOnly(int readOnly) {
  // What was typed goes in before the items lock (and before the loop below,
  // which an owner rebuilding the grid on the change would leave).
  if (readOnly) GetGridView().CommitEdit();
  m_bReadOnly = readOnly;
  CTkPropertyGridItems* cats = GetCategories();
  for (int c = 0; c < cats->GetCount(); ++c) {
    CTkPropertyGridItems* ch = cats->GetAt(c)->GetChildren();
    for (int i = 0; i < ch->GetCount(); ++i) {
      CXTPPropertyGridItem* item = ch->GetAt(i);
      // Locking covers every direct child of a category, but unlocking spares those whose type is
      // QZ_VT_READONLY. The type is the high 16 bits of the item data, the property index the low
      // 16, so code that sets item data must keep this layout. Items nested deeper than a
      // category's children are not visited.
      if (readOnly) item->SetReadOnly(TRUE);
      else item->SetReadOnly(((DWORD)item->GetItemData() >> 16) == QZ_VT_READONLY);
    }
  }
}

void CPropertyGrid::RemoveAllItems() { ResetContent(); }

// Empties the direct children of each category; the items themselves, their choice lists and
// deeper levels are left alone.
void CPropertyGrid::ClearAllValues() {
  CTkPropertyGridItems* cats = GetCategories();
  for (int c = 0; c < cats->GetCount(); ++c) {
    CTkPropertyGridItems* ch = cats->GetAt(c)->GetChildren();
    for (int i = 0; i < ch->GetCount(); ++i) ch->GetAt(i)->SetValue(CString());
  }
}

void CPropertyGrid::Expand(int index) {
  // The index counts categories only. An index for which GetAt answers null does nothing.
  if (CXTPPropertyGridItem* cat = GetCategories()->GetAt(index)) cat->Expand();
}

void CPropertyGrid::Collapse(int index) {
  if (CXTPPropertyGridItem* cat = GetCategories()->GetAt(index)) cat->Collapse();
}

void CPropertyGrid::ExpandAll() {
  ForEachWithChildren(GetCategories(), [](CXTPPropertyGridItem* i) { i->Expand(); });
}

void CPropertyGrid::CollapseAll() {
  ForEachWithChildren(GetCategories(), [](CXTPPropertyGridItem* i) { i->Collapse(); });
}

void CPropertyGrid::AutoFitColumnSize(int flag) {
  CXTPPropertyGrid::AutoFitColumnSize(flag);
  // The colour item's edit keeps its place right of the swatch whatever the
  // flag (placed again with what was typed in it).
  if (!flag && DYNAMIC_DOWNCAST(CPropertyGridItemColorCombo, GetSelectedItem())) GetGridView().ReopenEditor();
}

// ---------------------------------------------------------------------------
// Adders
// ---------------------------------------------------------------------------

CXTPPropertyGridItemBool* CPropertyGrid::AddChildItemBool(CXTPPropertyGridItem* parent, CString caption,
                                                          CString description) {
  if (!parent) return nullptr;
  auto* item = (CXTPPropertyGridItemBool*)parent->AddChildItem(new CXTPPropertyGridItemBool(caption, FALSE));
  // An empty value stands for "not set", which is different from the FALSE given to the
  // constructor; GetItemValue reports it as an empty text.
  item->SetValue(CString());
  item->SetDescription(description);
  return item;
}

CXTPPropertyGridItem* CPropertyGrid::AddChildItemString(CXTPPropertyGridItem* parent, CString caption,
                                                        CString description, CString value) {
  if (!parent) return nullptr;
  CXTPPropertyGridItem* item = parent->AddChildItem(new CXTPPropertyGridItem(caption));
  item->SetValue(value);
  item->SetDescription(description);
  return item;
}

CXTPPropertyGridItemEnum* CPropertyGrid::AddChildItemCombo(CXTPPropertyGridItem* parent, CString caption,
                                                           CString description) {
  if (!parent) return nullptr;
  auto* item = (CXTPPropertyGridItemEnum*)parent->AddChildItem(new CXTPPropertyGridItemEnum(caption, 0));
  item->SetDescription(description);
  return item;
}

CXTPPropertyGridItemNumber* CPropertyGrid::AddChildItemNumber(CXTPPropertyGridItem* parent, CString caption,
                                                              CString description, long value) {
  if (!parent) return nullptr;
  auto* item = (CXTPPropertyGridItemNumber*)parent->AddChildItem(new CXTPPropertyGridItemNumber(caption, value));
  item->SetDescription(description);
  return item;
}

CXTPPropertyGridItemColor* CPropertyGrid::AddChildItemColor(CXTPPropertyGridItem* parent, CString caption,
                                                            CString description, COLORREF value) {
  if (!parent) return nullptr;
  auto* item = (CXTPPropertyGridItemColor*)parent->AddChildItem(new CXTPPropertyGridItemColor(caption, value));
  item->SetDescription(description);
  return item;
}

CXTPPropertyGridItemFileBox* CPropertyGrid::AddChildItemFileBox(CXTPPropertyGridItem* parent, CString caption,
                                                                CString description, CString value, CString filter,
                                                                CString filter2) {
  if (!parent) return nullptr;
  auto* item = (CXTPPropertyGridItemFileBox*)parent->AddChildItem(new CXTPPropertyGridItemFileBox(caption, value));
  item->SetFilter(filter, filter2);
  item->SetDescription(description);
  return item;
}

CXTPPropertyGridItemFolder* CPropertyGrid::AddChildItemFolder(CXTPPropertyGridItem* parent, CString caption,
                                                              CString description, CString value) {
  if (!parent) return nullptr;
  auto* item = (CXTPPropertyGridItemFolder*)parent->AddChildItem(new CXTPPropertyGridItemFolder(caption, value));
  item->SetDescription(description);
  return item;
}

CPropertyGridItemFont* CPropertyGrid::AddChildItemFont(CXTPPropertyGridItem* parent, CString caption,
                                                       CString description, CString face, long height) {
  LOGFONTW lf = {};
  // Copies at most LF_FACESIZE - 1 characters, 31, and a terminator, so a longer face name is cut.
  // The height goes into lfHeight unchanged: it is in LOGFONT units, not points, and a negative
  // number means character height.
  lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  lf.lfHeight = height;
  return AddChildItemFont(parent, caption, description, lf);
}

CPropertyGridItemFont* CPropertyGrid::AddChildItemFont(CXTPPropertyGridItem* parent, CString caption,
                                                       CString description, LOGFONTW font) {
  if (!parent) return nullptr;
  auto* item = (CPropertyGridItemFont*)parent->AddChildItem(new CPropertyGridItemFont(caption, font));
  item->SetDescription(description);
  return item;
}

CPropertyGridItemFont* CPropertyGrid::AddChildItemFont(CXTPPropertyGridItem* parent, CString caption,
                                                       CString description, LOGFONTW font, LOGFONTW defaultFont) {
  if (!parent) return nullptr;
  auto* item = (CPropertyGridItemFont*)parent->AddChildItem(new CPropertyGridItemFont(caption, font, defaultFont));
  item->SetDescription(description);
  return item;
}

CPropertyGridItemColorCombo* CPropertyGrid::AddChildItemColorCombo(CXTPPropertyGridItem* parent, CString caption,
                                                                   CString description) {
  if (!parent) return nullptr;
  auto* item = (CPropertyGridItemColorCombo*)parent->AddChildItem(new CPropertyGridItemColorCombo(caption));
  item->SetFlags(TK_PGI_EDIT | TK_PGI_COMBOBUTTON);
  item->SetDescription(description);
  return item;
}

CPropertyGridItemColorCombo* CPropertyGrid::AddChildItemColorComboDefault(CXTPPropertyGridItem* parent,
                                                                          CString caption, CString description) {
  // The parent is checked in the call, so its null answer has to be tested before the list is
  // filled.
  CPropertyGridItemColorCombo* item = AddChildItemColorCombo(parent, caption, description);
  if (!item) return nullptr;
  // User colour rows are left out, because no global is given here to look them up in.
  const ColorTextRow* rows = ColorTextTable();
  for (int i = 0; i < COLORTEXT_ROWS; ++i)
    if (!ColorIsUser(rows[i].value)) AddConstraintColorCombo(item, rows[i].value, rows[i].name, i);
  return item;
}

CPropertyGridItemColorCombo* CPropertyGrid::AddChildItemColorComboUserColor(CXTPPropertyGridItem* parent,
                                                                            CString caption, CString description,
                                                                            Qz_PlatformGlobal* global) {
  CPropertyGridItemColorCombo* item = AddChildItemColorCombo(parent, caption, description);
  if (!item) return nullptr;
  const ColorTextRow* rows = ColorTextTable();
  for (int i = 0; i < COLORTEXT_ROWS; ++i) {
    // The low byte of a user row's value is the number of the user colour. With a global, a slot
    // holding 0xFFFFFFFF is unset and its row is dropped; without one, nothing can be looked up
    // and all rows stay.
    if (ColorIsUser(rows[i].value) && global && global->GetUserColor((int)(rows[i].value & 0xFF)) == 0xFFFFFFFF)
      continue;
    AddConstraintColorCombo(item, rows[i].value, rows[i].name, i);
  }
  item->m_pPlatformGlobal = global;
  return item;
}

CXTPPropertyGridItemConstraint* CPropertyGrid::AddConstraint(CXTPPropertyGridItem* item, CString text, DWORD data) {
  if (!item) return nullptr;
  CXTPPropertyGridItemConstraint* c = item->GetConstraints()->AddConstraint(text, data);
  // The entry may have moved (an item keeping "Custom..." last): find it by text.
  int i = item->GetConstraints()->FindConstraint(text, FALSE);
  // The pointer from the add serves only as a fallback for when the text isn't found.
  return i >= 0 ? item->GetConstraints()->GetAt(i) : c;
}

// The entry's data is the colour value itself, not the table row number that callers pass last. As
// in AddConstraint, the entry is looked up by text after the add, because its position may have
// changed.
CXTPPropertyGridItemConstraint* CPropertyGrid::AddConstraintColorCombo(CXTPPropertyGridItem* item, COLORREF value,
                                                                       CString text, DWORD) {
  if (!item) return nullptr;
  CXTPPropertyGridItemConstraints* list = item->GetConstraints();
  list->AddConstraint(text, value);
  int i = list->FindConstraint(text, FALSE);
  return list->GetAt(i);
}

BOOL CPropertyGrid::MakeColorCombo(CXTPPropertyGridItemConstraints* list, Qz_PlatformGlobal* global) {
  if (!list || !list->GetItem()) return FALSE;
  CXTPPropertyGridItem* item = list->GetItem();
  auto* colour = DYNAMIC_DOWNCAST(CPropertyGridItemColorCombo, item);
  // The value is kept as text across the rebuild, and set again only once the new entries exist,
  // so that it meets the new list and not the old one.
  CString saved = item->GetValue();
  item->ResetValue();
  list->RemoveAll();
  list->AddConstraint(L"Custom...", 0);
  const ColorTextRow* rows = ColorTextTable();
  for (int i = 0; i < COLORTEXT_ROWS; ++i) {
    if (ColorIsUser(rows[i].value)) {
      if (global && global->GetUserColor((int)(rows[i].value & 0xFF)) == 0xFFFFFFFF) continue;
      // Set only when a user colour row is really added; if a global has no user colours defined,
      // the item keeps the pointer it had.
      if (colour) colour->m_pPlatformGlobal = global;
    }
    AddConstraintColorCombo(item, rows[i].value, rows[i].name, i);
  }
  item->SetValue(saved);
  return TRUE;
}

int CPropertyGrid::GetItemConstraintCount(CXTPPropertyGridItem* item) {
  return item ? item->GetConstraints()->GetCount() : 0;
}

// out is written only when the entry exists. For a null item or a missing entry it keeps the
// caller's old content, so give it a known value first; the three getters below work the same way.
void CPropertyGrid::GetItemConstraintValue(CXTPPropertyGridItem* item, int index, Qz_WString& out) {
  if (item && item->GetConstraints()->GetAt(index)) out = (LPCWSTR)item->GetConstraints()->GetAt(index)->GetName();
}

void CPropertyGrid::GetItemConstraintData(CXTPPropertyGridItem* item, int index, DWORD& out) {
  if (item && item->GetConstraints()->GetAt(index)) out = item->GetConstraints()->GetAt(index)->GetData();
}

void CPropertyGrid::GetItemConstraintCurrentValue(CXTPPropertyGridItem* item, Qz_WString& out) {
  if (!item) return;
  // The current index isn't checked here; having no current entry is handled by the null test on
  // what GetAt answers.
  CXTPPropertyGridItemConstraint* c = item->GetConstraints()->GetAt(item->GetConstraints()->GetCurrent());
  if (c) out = (LPCWSTR)c->GetName();
}

void CPropertyGrid::GetItemConstraintCurrentData(CXTPPropertyGridItem* item, DWORD& out) {
  if (!item) return;
  CXTPPropertyGridItemConstraint* c = item->GetConstraints()->GetAt(item->GetConstraints()->GetCurrent());
  if (c) out = c->GetData();
}

// Creates the item that fits the type and gives it its first value. Null means no parent, a type
// without a case here, or a font text that names the default font, so callers must test the
// result. The item data isn't set here, although SetReadOnly reads the type from it.
CXTPPropertyGridItem* CPropertyGrid::AddChildItem(CXTPPropertyGridItem* parent, QZ_VARTYPE type, CString caption,
                                                  CString description, Qz_WString value) {
  if (!parent) return nullptr;
  const wchar_t* v = value;
  switch (type) {
    case QZ_VT_NUMBER: {
      CXTPPropertyGridItemNumber* item = AddChildItemNumber(parent, caption, description, _wtol(v));
      // _wtol gives 0 for an empty text, so the value is cleared again to tell "not set" from a
      // real 0.
      if (!*v) item->SetValue(CString());
      return item;
    }
    case QZ_VT_TEXT:
      return AddChildItemString(parent, caption, description, PropertyTextEscape(v));
    case QZ_VT_BOOL: {
      CXTPPropertyGridItemBool* item = AddChildItemBool(parent, caption, description);
      // "false" and "0" show false: the value is read, not only its presence.
      if (*v) item->SetValue((_wcsicmp(v, L"false") == 0 || wcscmp(v, L"0") == 0) ? L"false" : L"true");
      return item;
    }
    case QZ_VT_FONT: {
      Qz_FontInfo info;
      if (IsDefaultFontText(value, &info)) return nullptr;
      LOGFONTW lf;
      FontInfoToLogFont(info, &lf);
      return AddChildItemFont(parent, caption, description, lf);
    }
    case QZ_VT_COLOR: {
      // The parent was checked at the top, so the adder's null answer can't occur here.
      CPropertyGridItemColorCombo* item = AddChildItemColorComboDefault(parent, caption, description);
      item->SetCurrentColor(GetColorValue(v, 0, nullptr));
      return item;
    }
    case QZ_VT_FILE:
      // QZ_VT_FILE gets the folder item, while QZ_VT_FILE2 gets the file box, here without a
      // filter.
      return AddChildItemFolder(parent, caption, description, v);
    case QZ_VT_FILE2:
      return AddChildItemFileBox(parent, caption, description, v, CString(), CString());
    case QZ_VT_CHOICE:
    case QZ_VT_STYLE: {
      CXTPPropertyGridItemEnum* item = AddChildItemCombo(parent, caption, description);
      item->SetValue(CString());
      if (*v) item->SetValue(v);
      return item;
    }
    default:
      return nullptr;
  }
}

// ---------------------------------------------------------------------------
// Values by type
// ---------------------------------------------------------------------------

BOOL CPropertyGrid::SetItemValue(CXTPPropertyGridItem* item, QZ_VARTYPE type, Qz_WString text) {
  if (!item) return FALSE;
  const wchar_t* t = text;
  switch (type) {
    case QZ_VT_NUMBER:
      if (auto* n = DYNAMIC_DOWNCAST(CXTPPropertyGridItemNumber, item)) n->SetNumber(_wtol(t));
      else item->SetValue(t);
      return TRUE;
    case QZ_VT_TEXT:
      item->SetValue(PropertyTextEscape(t));
      return TRUE;
    case QZ_VT_FILE:
    case QZ_VT_FILE2:
    case QZ_VT_STYLE:
    case QZ_VT_CHOICE:
      item->SetValue(t);
      return TRUE;
    case QZ_VT_BOOL:
      if (!*t) item->SetValue(CString());
      else if (auto* b = DYNAMIC_DOWNCAST(CXTPPropertyGridItemBool, item)) b->SetBool(_wtoi(t));
      return TRUE;
    case QZ_VT_FONT: {
      Qz_FontInfo info;
      // A default or unreadable font text leaves the item's present font in place.
      if (IsDefaultFontText(text, &info)) return TRUE;
      LOGFONTW lf;
      FontInfoToLogFont(info, &lf);
      if (auto* f = DYNAMIC_DOWNCAST(CPropertyGridItemFont, item)) f->SetFont(lf);
      return TRUE;
    }
    case QZ_VT_COLOR:
      // An empty colour text leaves the present colour alone.
      if (*t)
        if (auto* c = DYNAMIC_DOWNCAST(CPropertyGridItemColorCombo, item)) c->SetCurrentColor(GetColorValue(t, 0, nullptr));
      return TRUE;
    default:
      return FALSE;
  }
}

// Unlike SetItemValue, this answers FALSE when a font or colour is asked of an item of another
// class, and out then stays untouched.
BOOL CPropertyGrid::GetItemValue(CXTPPropertyGridItem* item, QZ_VARTYPE type, Qz_WString& out) {
  if (!item) return FALSE;
  switch (type) {
    case QZ_VT_NUMBER: {
      long n = 0;
      if (auto* num = DYNAMIC_DOWNCAST(CXTPPropertyGridItemNumber, item)) n = num->GetNumber();
      else n = _wtol(item->GetValue());
      CString s;
      s.Format(L"%ld", n);
      out = (LPCWSTR)s;
      return TRUE;
    }
    case QZ_VT_TEXT:
      out = (LPCWSTR)PropertyTextUnescape(item->GetValue());
      return TRUE;
    case QZ_VT_FILE:
    case QZ_VT_FILE2:
    case QZ_VT_CHOICE:
    case QZ_VT_STYLE:
      out = (LPCWSTR)item->GetValue();
      return TRUE;
    case QZ_VT_BOOL: {
      auto* b = DYNAMIC_DOWNCAST(CXTPPropertyGridItemBool, item);
      // -1 stands for "not set" and becomes an empty text. An item that isn't a bool item counts
      // as true as soon as it has any text, whatever that text says.
      int v = b ? b->GetBool() : (item->GetValue().IsEmpty() ? -1 : 1);
      out = v == -1 ? L"" : v == 0 ? L"false" : L"true";
      return TRUE;
    }
    case QZ_VT_FONT: {
      auto* f = DYNAMIC_DOWNCAST(CPropertyGridItemFont, item);
      if (!f) return FALSE;
      LOGFONTW lf;
      f->GetFont(&lf);
      CString s;
      // Turns the height into points, rounded, with the sign dropped: at 96 dpi a height of -16
      // gives -12 and is written as 12, while -13 gives -9.75 and is written as 10. The styles
      // follow in a fixed order, so a bold italic Arial reads "Arial,12,Bold,Italic".
      s.Format(L"%s,%d", lf.lfFaceName, abs(MulDiv(lf.lfHeight, 72, ScreenDpiY())));
      // Weights from 600 up are all written as Bold, so the exact weight is lost in the text.
      if (lf.lfWeight >= FW_SEMIBOLD) s += L",Bold";
      if (lf.lfUnderline) s += L",UnderLine";
      if (lf.lfStrikeOut) s += L",StrikeOut";
      if (lf.lfItalic) s += L",Italic";
      out = (LPCWSTR)s;
      return TRUE;
    }
    case QZ_VT_COLOR: {
      auto* c = DYNAMIC_DOWNCAST(CPropertyGridItemColorCombo, item);
      if (!c) return FALSE;
      DWORD v = c->GetCurrentColor();
      // 0xFFFFFFFF means no colour: out keeps its old content although the answer is TRUE, so
      // callers should clear it beforehand.
      if (v != 0xFFFFFFFF) out = GetRGBColorValue(v);
      return TRUE;
    }
    default:
      return FALSE;
  }
}
