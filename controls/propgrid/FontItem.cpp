// The font property item: description text, LOGFONT and the font dialog.
#include "PropertyGrid.h"

// Keeps a font property both as text for the grid and as a LOGFONTW, with an optional colour drawn
// as a swatch. Typed text is parsed and applied in OnAfterEdit, while the button opens the font
// dialog and hands its result to the same method through m_lfChosen, m_clrChosen and
// m_bDialogChoice. An empty value stands for the default font, whose text is kept as the item's
// default value. Owners are notified during a commit and may remove the item, so code after one
// has to check that it is still alive.
IMPLEMENT_DYNAMIC(CPropertyGridItemFont, CXTPPropertyGridItem)

namespace {

// The prefix counts in any case, but must be followed by at least one character.
bool IsExpression(const CString& text) { return text.GetLength() > 5 && _wcsnicmp(text, L"expr:", 5) == 0; }

// Works on its own copy, so "default, -1" is recognised while the caller's text keeps its spaces.
bool IsDefaultMarker(CString text) {
  text.Remove(L' ');
  text.Remove(L'\t');
  return text.CompareNoCase(L"Default,-1") == 0;
}

int DesktopDpiY() {
  HWND desk = ::GetDesktopWindow();
  HDC h = ::GetDC(desk);
  int dpi = ::GetDeviceCaps(h, LOGPIXELSY);
  ::ReleaseDC(desk, h);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

CPropertyGridItemFont::CPropertyGridItemFont(const CString& caption, LOGFONTW& font) : CXTPPropertyGridItem(caption) {
  InitFont(font, nullptr);
}
CPropertyGridItemFont::CPropertyGridItemFont(UINT id, LOGFONTW& font) : CXTPPropertyGridItem(id) {
  InitFont(font, nullptr);
}
CPropertyGridItemFont::CPropertyGridItemFont(const CString& caption, LOGFONTW& font, LOGFONTW& defaultFont)
    : CXTPPropertyGridItem(caption) {
  InitFont(font, &defaultFont);
}
CPropertyGridItemFont::CPropertyGridItemFont(UINT id, LOGFONTW& font, LOGFONTW& defaultFont)
    : CXTPPropertyGridItem(id) {
  InitFont(font, &defaultFont);
}

// Both forms set the font first. Without a default font, the text of that first font becomes the
// default value; with one, the text is blanked when IsDefaultFont answers TRUE, while m_lfFont
// keeps the font.
void CPropertyGridItemFont::InitFont(LOGFONTW& font, LOGFONTW* defaultFont) {
  EnableAutomation();
  ZeroMemory(&m_lfFont, sizeof(m_lfFont));
  ZeroMemory(&m_lfChosen, sizeof(m_lfChosen));
  // 0xFFFFFFFF means no colour: no swatch is drawn and the value rectangle is not shifted.
  m_clrFont = m_clrChosen = 0xFFFFFFFF;
  SetFont(font);
  SetFlags(TK_PGI_EDIT | TK_PGI_EXPANDBUTTON);
  if (!defaultFont) {
    SetDefaultValue(GetValue());
    m_strFontText = GetValue();
    return;
  }
  SetDefaultValue(FontToString(*defaultFont));
  m_strFontText.Empty();
  if (IsDefaultFont(GetValue())) SetValue(CString());
}

// Turns negative heights back into points: -12 at 96 dpi gives 9. Positive heights are used as the
// size unchanged, and 0 becomes 9.
CString CPropertyGridItemFont::FontToString(const LOGFONTW& font) {
  Qz_FontInfo info;
  info.SetFace(font.lfFaceName);
  int size;
  if (font.lfHeight < 0) size = -MulDiv(font.lfHeight, 72, DesktopDpiY());
  else if (font.lfHeight > 0) size = font.lfHeight;
  else size = 9;
  info.SetSize(size);
  // Weights from 600 up count as bold, so 700 does and 500 does not.
  info.SetBold(font.lfWeight >= FW_SEMIBOLD);
  info.SetItalic(font.lfItalic != 0);
  info.SetUnderline(font.lfUnderline != 0);
  info.SetStrikeout(font.lfStrikeOut != 0);
  return CString((const wchar_t*)info.GetStr());
}

void CPropertyGridItemFont::SetFont(LOGFONTW& font) {
  // The whole structure is kept because the text has no place for fields such as the character
  // set.
  m_lfFont = font;
  SetValue(FontToString(font));
}

// An empty value is answered with a zeroed structure whose face is "Default", not with m_lfFont. A
// null pointer is ignored.
void CPropertyGridItemFont::GetFont(LOGFONTW* out) {
  if (!out) return;
  if (!GetValue().IsEmpty()) {
    *out = m_lfFont;
    return;
  }
  ZeroMemory(out, sizeof(*out));
  lstrcpyW(out->lfFaceName, L"Default");
}

void CPropertyGridItemFont::SetColor(COLORREF colour) {
  m_clrFont = colour;
  if (CTkPropertyGridView* v = GetGridView())
    if (v->GetSafeHwnd()) v->Invalidate(FALSE);
}

COLORREF CPropertyGridItemFont::GetColor() { return m_clrFont; }

// The text of the last applied edit wins; while there is none, the grid value is used.
CString CPropertyGridItemFont::GetFontString() { return m_strFontText.IsEmpty() ? GetValue() : m_strFontText; }

void CPropertyGridItemFont::GetDefaultFont(LOGFONTW* out) {
  // Cleared first, so a missing or unreadable default leaves all zeros. The pointer must be valid.
  ZeroMemory(out, sizeof(*out));
  Qz_FontInfo info;
  if (!GetDefaultValue().IsEmpty() && info.SetStr(GetDefaultValue())) FontInfoToLogFont(info, out);
}

// The text is not compared with the default font. Once a default value exists, every text except
// "Default,-1" answers TRUE, an empty one included; without a default value the answer is FALSE.
BOOL CPropertyGridItemFont::IsDefaultFont(CString text) {
  return !GetDefaultValue().IsEmpty() && !IsDefaultMarker(text);
}

CRect CPropertyGridItemFont::GetValueRect() {
  CRect rc = CXTPPropertyGridItem::GetValueRect();
  // Makes room for the swatch that OnDrawItemValue paints.
  if (m_clrFont != 0xFFFFFFFF && !rc.IsRectEmpty()) rc.left += 25;
  return rc;
}

// FALSE means nothing was painted here. With a colour, a rect starting at 100 gets its swatch from
// 102 to 122 and its text from 128.
BOOL CPropertyGridItemFont::OnDrawItemValue(CDC& dc, CRect rect) {
  if (m_clrFont == 0xFFFFFFFF) return FALSE;
  HDC h = dc.m_hDC;
  HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetTextColor(h));
  HBRUSH brush = ::CreateSolidBrush(m_clrFont & 0xFFFFFF);
  // The old pen and brush are kept to be selected again before deletion, since GDI objects must
  // not be deleted while a device context holds them.
  HGDIOBJ op = ::SelectObject(h, pen), ob = ::SelectObject(h, brush);
  ::Rectangle(h, rect.left - 2 + 4, rect.top + 1, rect.left + 18 + 4, rect.bottom - 1);
  ::SelectObject(h, op);
  ::SelectObject(h, ob);
  ::DeleteObject(pen);
  ::DeleteObject(brush);
  CRect t(rect.left + 25 + 3, rect.top, rect.right, rect.bottom);
  ::DrawTextW(h, GetValue(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  return TRUE;
}

BOOL CPropertyGridItemFont::OnRequestEdit() {
  CString value = GetValue();
  if (IsExpression(value)) return TRUE;
  if (!value.IsEmpty() && !IsDefaultFont(value)) return TRUE;
  Qz_FontInfo info;
  // Only the edit text is rewritten in the form Qz_FontInfo gives; the stored value stays.
  // Expressions never get here.
  if (info.SetStr(value)) SetEditText(CString((const wchar_t*)info.GetStr()));
  return TRUE;
}

// TRUE leaves storing the text to the caller; FALSE means this method has already called
// OnValueChanged. Expressions, empty texts and dialog results take the first way, parsed or
// unreadable texts the second.
BOOL CPropertyGridItemFont::OnAfterEdit(CString& text) {
  if (m_bDialogChoice) {
    // The font dialog's answer: taken as chosen, not read back from its text.
    m_bDialogChoice = FALSE;
    m_lfFont = m_lfChosen;
    m_clrFont = m_clrChosen;
    m_strFontText = text;
    if (CTkPropertyGridView* view = GetGridView())
      if (view->GetSafeHwnd()) view->Invalidate(FALSE);
    return TRUE;
  }
  if (IsExpression(text)) {
    SetValue(text);
    return TRUE;
  }
  if (text.IsEmpty()) {
    m_strFontText.Empty();
    return TRUE;
  }
  Qz_FontInfo info;
  if (!info.SetStr(text)) {
    // Unreadable text is applied as an empty value, which stands for the default font.
    text.Empty();
    m_strFontText.Empty();
    OnValueChanged(text);
    return FALSE;  // applied and notified (the owner may have rebuilt the grid)
  }
  LOGFONTW lf = {};
  lstrcpynW(lf.lfFaceName, info.GetFace(), LF_FACESIZE);
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfItalic = info.GetItalic() ? 1 : 0;
  lf.lfUnderline = info.GetUnderline() ? 1 : 0;
  lf.lfStrikeOut = info.GetStrikeout() ? 1 : 0;
  lf.lfWeight = info.GetBold() ? FW_BOLD : 0;
  BOOL sizeless = info.GetSize() < 1;
  // Sizes survive the round trip through rounding: 10 points at 96 dpi gives -13, and FontToString
  // turns 13 back into 10.
  if (!sizeless) lf.lfHeight = -MulDiv(info.GetSize(), ScreenDpiY(), 72);
  m_lfFont = lf;
  // Saved because FontToString reads a height of 0 as size 9, which would add a size nobody typed.
  CString typed = text;
  if (IsDefaultMarker(text)) text.Empty();
  else text = FontToString(m_lfFont);
  // A text without a size stays as typed.
  if (sizeless && !text.IsEmpty()) text = typed;
  m_strFontText = text;
  // Comes after all member updates, since the item may no longer exist when it returns.
  OnValueChanged(text);
  return FALSE;  // applied and notified (the owner may have rebuilt the grid)
}

INT_PTR CPropertyGridItemFont::RunFontDialog(CNxdFontDlg& dlg) { return dlg.DoModal(); }

void CPropertyGridItemFont::OnInplaceButtonDown() {
  // A read-only font has no dialog.
  if (GetReadOnly() || !OnRequestEdit()) return;
  Qz_FontInfo defaultInfo;
  defaultInfo.SetStr(GetDefaultValue());
  // The dialog gets a copy, so m_lfFont is unaffected while it is open.
  LOGFONTW copy = m_lfFont;
  // "Default" is a placeholder, not an installed face, so the dialog is given the default font's
  // face to select.
  if (!GetDefaultValue().IsEmpty() && wcscmp(copy.lfFaceName, L"Default") == 0)
    lstrcpynW(copy.lfFaceName, defaultInfo.GetFace(), LF_FACESIZE);
  CNxdFontDlg dlg(&copy, CF_SCREENFONTS | CF_EFFECTS, nullptr, GetGridView());
  dlg.SetDefaultFont(defaultInfo);
  if (m_clrFont != 0xFFFFFFFF) dlg.m_cf.rgbColors = m_clrFont & 0xFFFFFF;
  // The value stays as it is until the user confirms: a cancelled dialog
  // leaves the font property untouched.
  CTkItemWatch watch(this);
  INT_PTR answer = RunFontDialog(dlg);
  if (!watch.Alive()) return;  // removed while the dialog was up
  if (answer != IDOK) {
    OnCancelEdit();
    return;
  }
  LOGFONTW chosen;
  dlg.GetCurrentFont(&chosen);
  CString text = FontToString(chosen);
  BOOL byDefault = dlg.m_bDefault;
  // An item without a colour stays without one, whatever the dialog's colour field holds.
  COLORREF colour = m_clrFont != 0xFFFFFFFF ? dlg.m_cf.rgbColors : m_clrFont;
  if (byDefault) {
    // Choosing Default commits an empty text, not the font's description.
    text.Empty();
    m_strFontText.Empty();
  }
  if (text == GetValue()) {
    // Nothing the property shows changes: no notification, the font is kept.
    m_lfFont = chosen;
    m_clrFont = colour;
    if (!byDefault) m_strFontText = text;
    return;
  }
  // The grid's commit sends 12, applies the choice (OnAfterEdit) and sends 3,
  // and leaves the item alone when the owner removed it on 12.
  m_bDialogChoice = TRUE;
  // Has to be set before CommitText, because OnAfterEdit reads the flag and the two chosen values
  // during that call.
  m_lfChosen = chosen;
  m_clrChosen = colour;
  CommitText(text);
  // If the commit ended before OnAfterEdit used the flag, it must not remain set, or the next
  // typed text would be taken for a dialog result. A removed item is not touched.
  if (watch.Alive()) m_bDialogChoice = FALSE;
}
