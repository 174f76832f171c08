// The colour property item over the extended colour value.
#include "PropertyGrid.h"
#include "../colortext/ColorText.h"

// A property grid item whose value is colour text: an RGB text, the name of a list entry, a user
// colour or an expression. List entries carry extended colour values as data, and 0xFFFFFFFF
// stands for the default. Reading turns the text into such a value, and drawing reduces that to an
// RGB swatch, asking m_pPlatformGlobal for user colours. Typed text goes through OnAfterEdit,
// which either leaves a text for the grid to apply or deals with the change itself. Custom... has
// to stay the last entry, since the edit code searches all but the last.
IMPLEMENT_DYNAMIC(CPropertyGridItemColorCombo, CXTPPropertyGridItem)

namespace {

void DrawSwatch(HDC h, const CRect& rect, COLORREF colour) {
  CRect sw(rect.left + 2, rect.top + 2, rect.left + 15, rect.bottom - 2);
  // The mask drops the top byte of the value, leaving the 24 RGB bits for the brush.
  HBRUSH b = ::CreateSolidBrush(colour & 0xFFFFFF);
  ::FillRect(h, &sw, b);
  ::DeleteObject(b);
  ::FrameRect(h, &sw, (HBRUSH)::GetStockObject(BLACK_BRUSH));
}

void DrawLabel(HDC h, const CRect& rect, const CString& text) {
  // The text starts 20 pixels in, clear of the swatch that ends at 15; OnSelect moves the edit box
  // by the same 20.
  CRect t(rect.left + 20, rect.top, rect.right - 2, rect.bottom);
  ::DrawTextW(h, text, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

}  // namespace

CPropertyGridItemColorCombo::CPropertyGridItemColorCombo(const CString& caption, LPCWSTR value, CString* bind)
    : CXTPPropertyGridItem(caption, value, bind) {
  InitColor();
}
CPropertyGridItemColorCombo::CPropertyGridItemColorCombo(UINT id, LPCWSTR value, CString* bind)
    : CXTPPropertyGridItem(id, value, bind) {
  InitColor();
}

void CPropertyGridItemColorCombo::InitColor() {
  m_strFallback = L"Default";
  m_pPlatformGlobal = nullptr;
  m_clrDefault = 0xFFFFFFFF;
  GetConstraints()->AddConstraint(L"Custom...", 0);
}

void CPropertyGridItemColorCombo::OnConstraintsChanged() {
  // "Custom..." stays last: each new entry moves in front of it.
  CXTPPropertyGridItemConstraints* c = GetConstraints();
  int n = c->GetCount();
  if (n < 2) return;
  // Swaps the last two entries, so A, Custom..., B becomes A, B, Custom... again. This works only
  // when it runs after each single addition.
  CXTPPropertyGridItemConstraint *a = c->GetAt(n - 2), *b = c->GetAt(n - 1);
  CString name = a->GetName();
  DWORD data = a->GetData();
  a->SetName(b->GetName());
  a->SetData(b->GetData());
  b->SetName(name);
  b->SetData(data);
}

int CPropertyGridItemColorCombo::GetColorIdx(COLORREF value) {
  CXTPPropertyGridItemConstraints* c = GetConstraints();
  for (int i = 0; i < c->GetCount(); ++i)
    if (c->GetAt(i)->GetData() == (DWORD)value) return i;
  return -1;
}

int CPropertyGridItemColorCombo::GetColorIdx(CString text) { return GetConstraints()->FindConstraint(text, TRUE); }

void CPropertyGridItemColorCombo::SetDefaultColor(COLORREF value, BOOL select) {
  m_clrDefault = value;
  CXTPPropertyGridItemConstraints* c = GetConstraints();
  if (select && c->GetCount() > 0) {
    SetValue(c->GetAt(0)->GetName());
    // The first entry now means the default: GetCurrentColor gives 0xFFFFFFFF for it, and Resolve
    // turns that into m_clrDefault.
    c->GetAt(0)->SetData(0xFFFFFFFF);
  }
}

// A value some entry holds is shown by that entry's name; otherwise the text is made from the
// value, a user colour taking its number from the low byte.
BOOL CPropertyGridItemColorCombo::SetCurrentColor(COLORREF value, CString) {
  int i = GetColorIdx(value);
  if (i >= 0) {
    SetValue(GetConstraints()->GetAt(i)->GetName());
    GetConstraints()->SetCurrent(i);
    return TRUE;
  }
  CString text;
  if (ColorIsUser(value)) text.Format(L"User Color %d", (int)(value & 0xFF));
  else text = ColorTextRGB(value & 0xFFFFFF);
  SetValue(text);
  // With no entry current, MatchingEntry goes by the text from here on.
  GetConstraints()->SetCurrent(-1);
  return TRUE;
}

int CPropertyGridItemColorCombo::MatchingEntry() {
  CXTPPropertyGridItemConstraints* c = GetConstraints();
  int cur = c->GetCurrent();
  if (cur >= 0) return cur;
  return c->FindConstraint(GetValue(), TRUE);
}

COLORREF CPropertyGridItemColorCombo::GetCurrentColor() {
  COLORREF rgb;
  // Read first, so that an RGB text wins even if an entry is still marked current.
  if (ColorTextReadRGB(GetValue(), &rgb)) return rgb;
  int i = MatchingEntry();
  if (i >= 0) return GetConstraints()->GetAt(i)->GetData();
  DWORD user;
  if (ColorTextReadUserColor(GetValue(), &user)) return user;
  return 0xFFFFFFFF;
}

// Answers Default for 0xFFFFFFFF, where Resolve would put in m_clrDefault.
Qz_WString CPropertyGridItemColorCombo::GetCurrentREALColor() {
  DWORD c = GetCurrentColor();
  if (c == 0xFFFFFFFF) return Qz_WString(L"Default");
  DWORD rgb;
  if (ColorIsSystem(c)) {
    rgb = ::GetSysColor((int)(c & 0xFFFFFF));
  } else if (ColorIsUser(c)) {
    if (!m_pPlatformGlobal) return GetRGBColorValue(c);
    DWORD u = m_pPlatformGlobal->GetUserColor((int)(c & 0xFF));
    rgb = u == 0xFFFFFFFF ? (m_clrDefault & 0xFFFFFF) : u;
  } else {
    rgb = c & 0xFFFFFF;
  }
  return GetRGBColorValue(rgb);
}

// Reduces an extended value to plain RGB. The low 24 bits of a system colour are its GetSysColor
// index, the low byte of a user colour its number. A user colour that comes back as 0xFFFFFFFF, or
// has no m_pPlatformGlobal to ask, falls back on m_clrDefault.
COLORREF CPropertyGridItemColorCombo::Resolve(DWORD value, BOOL forEntry) {
  if (value == 0xFFFFFFFF) {
    if (ColorIsSystem(m_clrDefault)) return ::GetSysColor((int)(m_clrDefault & 0xFFFFFF));
    if (!forEntry && ColorIsUser(m_clrDefault) && m_pPlatformGlobal)
      return m_pPlatformGlobal->GetUserColor((int)(m_clrDefault & 0xFF)) & 0xFFFFFF;
    return m_clrDefault & 0xFFFFFF;
  }
  if (ColorIsSystem(value)) return ::GetSysColor((int)(value & 0xFFFFFF));
  if (ColorIsUser(value)) {
    DWORD u = m_pPlatformGlobal ? m_pPlatformGlobal->GetUserColor((int)(value & 0xFF)) : 0xFFFFFFFF;
    return u == 0xFFFFFFFF ? (m_clrDefault & 0xFFFFFF) : (u & 0xFFFFFF);
  }
  return value & 0xFFFFFF;
}

BOOL CPropertyGridItemColorCombo::OnDrawItemValue(CDC& dc, CRect rect) {
  HDC h = dc.m_hDC;
  const CString& value = GetValue();
  if (ColorTextIsExpression(value)) {
    CRect t(rect.left + 2, rect.top, rect.right - 2, rect.bottom);
    ::DrawTextW(h, value, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    return TRUE;
  }
  DWORD colour = 0xFFFFFFFF;
  CString text = value;
  COLORREF rgb;
  int i;
  if (ColorTextReadRGB(value, &rgb)) {
    colour = rgb;
  } else if ((i = MatchingEntry()) >= 0) {
    colour = GetConstraints()->GetAt(i)->GetData();
    text = GetConstraints()->GetAt(i)->GetName();
  }
  DrawSwatch(h, rect, Resolve(colour, FALSE));
  // A default entry shows its swatch alone. A user colour text that matches no entry also leaves
  // colour at 0xFFFFFFFF, so the second test is what keeps its label.
  if (colour != 0xFFFFFFFF || ColorTextReadUserColor(text, nullptr)) DrawLabel(h, rect, text);
  return TRUE;
}

void CPropertyGridItemColorCombo::OnDrawItemConstraint(CDC* dc, CXTPPropertyGridItemConstraint* c, CRect rect,
                                                       BOOL selected) {
  HDC h = dc->m_hDC;
  ::SetBkMode(h, TRANSPARENT);
  HBRUSH b = ::CreateSolidBrush(selected ? TkColors().GetColor(COLOR_HIGHLIGHT) : ::GetSysColor(COLOR_WINDOW));
  ::FillRect(h, &rect, b);
  ::DeleteObject(b);
  ::SetTextColor(h, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  DWORD data = c->GetData();
  COLORREF swatch = data == 0xFFFFFFFF ? Resolve(data, TRUE) : Resolve(data, FALSE);
  DrawSwatch(h, rect, swatch);
  DrawLabel(h, rect, c->GetName());
}

BOOL CPropertyGridItemColorCombo::OnRequestEdit() {
  int i = MatchingEntry();
  if (i >= 0) {
    const CString& name = GetConstraints()->GetAt(i)->GetName();
    // Default is offered as an empty text, and OnAfterEdit takes an empty text as the first entry.
    SetEditText(name.CompareNoCase(L"Default") == 0 ? CString() : name);
  } else {
    SetEditText(GetValue());
  }
  return TRUE;
}

void CPropertyGridItemColorCombo::OnSelect() {
  CTkPropertyGridView* v = GetGridView();
  if (!v || !v->GetSafeHwnd()) return;
  CXTPPropertyGridItem::OnSelect();
  if (!(GetFlags() & TK_PGI_EDIT) || !OnRequestEdit()) return;
  CXTPPropertyGridInplaceEdit& edit = GetInplaceEdit();
  CRect rc = GetValueRect();
  // Leaves room for the button: the height of the value, but at most 18 pixels.
  if (!GetReadOnly() && (GetFlags() & (TK_PGI_EXPANDBUTTON | TK_PGI_COMBOBUTTON))) rc.right -= std::min(rc.Height(), 18);
  int i = MatchingEntry();
  if (i >= 0) {
    const CString& name = GetConstraints()->GetAt(i)->GetName();
    rc.left += 20;
    edit.SetValue(name.CompareNoCase(L"Default") == 0 ? CString() : name);
    edit.Create(this, rc);
    edit.SetWindowText(name);
  } else {
    edit.SetValue(GetValue());
    edit.Create(this, rc);
  }
  edit.SetReadOnly(GetReadOnly() || GetConstraintEdit());
}

// The TRUE becomes OnAfterEdit's own answer: text now holds the entry's name, ready for the grid
// to apply.
BOOL CPropertyGridItemColorCombo::TakeEntry(int index, CString& text) {
  GetConstraints()->SetCurrent(index);
  text = GetConstraints()->GetAt(index)->GetName();
  GetInplaceEdit().HideWindow();
  return TRUE;
}

void CPropertyGridItemColorCombo::ShowColourText(const CString& colourText) {
  // Applied first: the owner may rebuild the grid when it hears of the change.
  bool changed = colourText != GetValue();
  // The comparison has to come before this line, since afterwards the two texts are equal and no
  // change would be reported.
  SetValue(colourText);
  GetConstraints()->SetCurrent(-1);
  if (changed) OnValueChanged(colourText);
}

INT_PTR CPropertyGridItemColorCombo::RunColorDialog(COLORREF* colour) {
  // Owned by the grid, so the grid stays disabled behind it.
  CXTColorDialog dlg(0, 0, 0, GetGridView());
  INT_PTR r = dlg.DoModal();
  if (r == IDOK) *colour = dlg.GetColor();
  return r;
}

// Tries the readings in a fixed order: entry name, empty, number, RGB text, user colour,
// Custom..., expression. The earlier ones win, and text that fits none is replaced by
// m_strFallback.
BOOL CPropertyGridItemColorCombo::OnAfterEdit(CString& text) {
  CString t = text;
  t.Trim();
  CXTPPropertyGridItemConstraints* list = GetConstraints();
  // Custom... carries 0, which is also black; counted in, it would catch a typed black in the
  // searches by value below.
  int entries = list->GetCount() - 1;  // without "Custom..."
  for (int i = 0; i < entries; ++i)
    if (list->GetAt(i)->GetName().CompareNoCase(t) == 0) return TakeEntry(i, text);
  if (t.IsEmpty()) {
    if (list->GetCount() > 0) {
      text = list->GetAt(0)->GetName();
      list->SetCurrent(0);
    }
    return TRUE;
  }
  // A typed number is an extended value (a COLORREF for RGB colours), the
  // same reading the colour texts use everywhere.
  DWORD number;
  if (ColorTextReadNumber(t, &number)) {
    for (int i = 0; i < entries; ++i)
      if (list->GetAt(i)->GetData() == number) return TakeEntry(i, text);
    // No entry holds the number, so its low 24 bits are the colour: 255 is 0x0000FF, which is red
    // in a COLORREF.
    ShowColourText(ColorTextRGB(number & 0xFFFFFF));
    return FALSE;
  }
  COLORREF rgb;
  if (ColorTextReadRGB(t, &rgb)) {
    for (int i = 0; i < entries; ++i)
      if (list->GetAt(i)->GetData() == rgb) return TakeEntry(i, text);
    ShowColourText(ColorTextRGB(rgb));
    return FALSE;
  }
  if (ColorTextReadUserColor(t, nullptr)) {
    list->SetCurrent(-1);
    if (t != GetValue()) OnValueChanged(t);
    return FALSE;
  }
  if (text == L"Custom...") {
    COLORREF chosen = 0;
    if (RunColorDialog(&chosen) == IDOK) {
      for (int i = 0; i < entries; ++i)
        if (list->GetAt(i)->GetData() == chosen) {
          // The name goes into a string of its own, since this branch reports the change itself
          // and answers FALSE.
          CString entry;
          TakeEntry(i, entry);
          if (entry != GetValue()) OnValueChanged(entry);
          return FALSE;
        }
      ShowColourText(ColorTextRGB(chosen));
    }
    return FALSE;
  }
  if (ColorTextIsExpression(text)) {
    list->SetCurrent(-1);
    if (text.CompareNoCase(GetValue()) == 0) return TRUE;
    // Kept for the end of this method: later text that cannot be read goes back to this
    // expression, or to Default when none has been accepted yet.
    m_strFallback = text;
    SetValue(text);
    OnValueChanged(text);
    return FALSE;  // applied and notified: nothing is left for the grid to do
  }
  text = m_strFallback;
  return TRUE;
}
