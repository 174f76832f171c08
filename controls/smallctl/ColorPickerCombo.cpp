// The colour picker combo box, on the shared colour texts.
#include "mossglen/ColorPickerCombo.h"
#include "../colortext/ColorText.h"
#include "../propgrid/PropertyGrid.h"
#include <qz/QzXml.h>

IMPLEMENT_DYNCREATE(CColorPickerCombo, CComboBox)

BEGIN_MESSAGE_MAP(CColorPickerCombo, CComboBox)
  ON_CONTROL_REFLECT_EX(CBN_SELENDOK, OnSelEndOk)
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

static const wchar_t kCustom[] = L"Custom...";

CColorPickerCombo::CColorPickerCombo() : m_nLastSel(-1), m_bNotInDialog(TRUE), m_pUserColors(nullptr) {}
CColorPickerCombo::~CColorPickerCombo() {}

DWORD CColorPickerCombo::GetColorValue(LPCWSTR text, BOOL resolveSystem, BOOL keys) {
  return ColorTextValue(text, resolveSystem, keys);
}

CString CColorPickerCombo::GetRGBColorString(DWORD value) { return ColorTextName(value); }

// A user colour's text in the project, or null.
static bool UserColorText(Qz_DOMElement* element, DWORD value, DWORD* rgb) {
  // The low byte of the value picks the attribute: a user colour whose low byte is 3 is read from
  // "user3". The result is written on success only, so callers must test the return value before
  // using rgb.
  if (!element) return false;
  wchar_t name[16];
  swprintf(name, 16, L"user%u", (unsigned)(value & 0xFF));
  Qz_WString text = element->GetAttrStr(name);
  if (!text.GetString()[0]) return false;
  DWORD v = ColorTextValue(text, TRUE, TRUE);
  // A text that leads to the default or to another user colour counts as no colour, so a lookup
  // takes one step and cannot go round in circles.
  if (v == COLORTEXT_DEFAULT || ColorIsUser(v)) return false;
  if (rgb) *rgb = v;
  return true;
}

void CColorPickerCombo::Initialise() {
  ResetContent();
  const ColorTextRow* rows = ColorTextTable();
  for (int i = 0; i < COLORTEXT_ROWS; i++) {
    int at = AddString(rows[i].name);
    SetItemData(at, rows[i].value);
  }
  // This entry goes in after the table rows because OnSelEndOk knows it by its place at the end of
  // the list, not by its text. Its value stays the default until a colour is picked in the dialog.
  int at = AddString(kCustom);
  SetItemData(at, COLORTEXT_DEFAULT);
  SetCurSel(0);
}

// Returns the new index, or a negative value if nothing was added. A user colour needs a usable
// text in the element given to AddUserColor, so before that call user colours are refused.
int CColorPickerCombo::AddColor(LPCWSTR name, DWORD value) {
  if (ColorIsUser(value) && !UserColorText(m_pUserColors, value, nullptr)) return -1;
  int at = AddString(name);
  if (at >= 0) SetItemData(at, value);
  return at;
}

void CColorPickerCombo::AddUserColor(Qz_DOMElement* element) {
  if (!element || element->GetAttrCount() == 0) return;
  // The pointer is kept, not a copy, and the destructor does not release it. AddColor and
  // SwatchColor read through it later, so the element must outlive its use here.
  m_pUserColors = element;
  // Counting down keeps the remaining indexes valid while entries are deleted.
  for (int i = GetCount() - 1; i >= 0; i--)
    if (ColorIsUser((DWORD)GetItemData(i))) DeleteString(i);
  for (int a = 0; a < element->GetAttrCount(); a++) {
    Qz_NamedStr* attr = element->GetAttrItem(a);
    if (!attr || !attr->GetName().GetString()[0]) continue;
    // The attribute's name, not its value, is parsed here: it gives the user colour's number,
    // while the colour itself is looked up when the entry is drawn.
    DWORD v = ColorTextValue(attr->GetName(), FALSE, TRUE);
    if (!ColorIsUser(v)) continue;
    int n = (int)(v & 0xFF);
    // User colours stand after the first entry, ordered by number. With 1 and 3 at indexes 1 and
    // 2, number 2 steps past index 1, stops at index 2 and pushes 3 down.
    int at = 1;
    while (at < GetCount() && ColorIsUser((DWORD)GetItemData(at)) && (int)(GetItemData(at) & 0xFF) < n) at++;
    CString name;
    name.Format(L"User Color %d", n);
    int put = InsertString(at, name);
    if (put >= 0) SetItemData(put, v);
  }
}

// A negative start searches from the top. A user colour that is not found gives 0, the first
// entry, whereas other missing values give -1, so 0 does not prove a match.
int CColorPickerCombo::FindColor(DWORD value, int start) {
  for (int i = start < 0 ? 0 : start; i < GetCount(); i++)
    if ((DWORD)GetItemData(i) == value) return i;
  return ColorIsUser(value) ? 0 : -1;
}

DWORD CColorPickerCombo::GetCurSelColor() {
  int sel = GetCurSel();
  return sel < 0 ? COLORTEXT_DEFAULT : (DWORD)GetItemData(sel);
}

DWORD CColorPickerCombo::GetCurSelColorRGB() { return ColorTextResolveSystem(GetCurSelColor()); }

// Turns an entry's value into a colour that can be painted. A system colour keeps its GetSysColor
// index in the low byte, and a user colour without a usable text falls back to the window
// background.
COLORREF CColorPickerCombo::SwatchColor(DWORD value) const {
  if (value == COLORTEXT_DEFAULT || value == 0xFF000000u) return ::GetSysColor(COLOR_WINDOW);
  if (ColorIsSystem(value)) return ::GetSysColor((int)(value & 0xFF));
  if (ColorIsUser(value)) {
    DWORD rgb;
    return UserColorText(m_pUserColors, value, &rgb) ? (COLORREF)rgb : ::GetSysColor(COLOR_WINDOW);
  }
  return (COLORREF)value;
}

void CColorPickerCombo::MeasureItem(LPMEASUREITEMSTRUCT mis) { mis->itemHeight = 16; }

void CColorPickerCombo::DrawItem(LPDRAWITEMSTRUCT dis) {
  // An item number of -1 means there is no entry to draw, as in an empty combo box.
  if ((int)dis->itemID < 0) return;
  HDC dc = dis->hDC;
  CRect r = dis->rcItem;
  bool selected = (dis->itemState & ODS_SELECTED) != 0;
  bool disabled = (dis->itemState & ODS_DISABLED) != 0;
  // Inverting also sets the top byte, which the mask clears again: black text, 0x000000, becomes
  // white, 0xFFFFFF.
  COLORREF text = selected ? (~::GetSysColor(COLOR_WINDOWTEXT) & 0xFFFFFF) : ::GetSysColor(COLOR_WINDOWTEXT);
  HBRUSH bg = ::CreateSolidBrush(::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  ::FillRect(dc, &r, bg);
  ::DeleteObject(bg);
  if (dis->itemState & ODS_FOCUS) ::DrawFocusRect(dc, &r);
  DWORD value = (DWORD)dis->itemData;
  COLORREF swatch = disabled ? ::GetSysColor(COLOR_INACTIVECAPTIONTEXT) : SwatchColor(value);
  if (disabled) text = swatch;
  // The swatch takes the left quarter. In an item 120 wide that starts at 0, it runs from 2 to 30
  // and the text starts at 32.
  int quarter = r.left + r.Width() / 4;
  CRect s(r.left + 2, r.top + 2, quarter, r.bottom - 2);
  HBRUSH sb = ::CreateSolidBrush(swatch);
  ::FillRect(dc, &s, sb);
  ::DeleteObject(sb);
  ::FrameRect(dc, &s, (HBRUSH)::GetStockObject(BLACK_BRUSH));
  // The entry's text at its own length (AddColor takes a name of any length).
  CString name;
  const int length = (int)::SendMessageW(m_hWnd, CB_GETLBTEXTLEN, dis->itemID, 0);
  if (length > 0) {
    ::SendMessageW(m_hWnd, CB_GETLBTEXT, dis->itemID, (LPARAM)name.GetBuffer(length + 1));
    name.ReleaseBuffer(length);
  }
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, text);
  ::TextOutW(dc, quarter + 2, r.top + 2, name, name.GetLength());
}

// Returning FALSE lets the reflected notification go on to the parent as well.
BOOL CColorPickerCombo::OnSelEndOk() {
  int sel = GetCurSel();
  int custom = GetCount() - 1;
  if (sel != custom) {
    m_nLastSel = sel;
    return FALSE;
  }
  // The dialog opens on the entry's colour; the default colour is no RGB
  // value, so the dialog opens on black then.
  DWORD initial = (DWORD)GetItemData(sel);
  m_bNotInDialog = FALSE;
  CColorDialogEx dlg(ColorIsDefault(initial) ? RGB(0, 0, 0) : (COLORREF)(initial & 0xFFFFFF), CC_FULLOPEN, this);
  INT_PTR answer = dlg.DoModal();
  m_bNotInDialog = TRUE;
  // SetCurSel sends no notification of its own, so the parent is sent CBN_SELCHANGE by hand, after
  // the selection and its value are in place.
  if (answer == IDOK) {
    COLORREF rgb = dlg.GetColor() & 0xFFFFFF;
    int at = FindColor(rgb, 0);
    // A picked colour that is already listed selects that entry. Otherwise the last entry takes
    // the colour as its value, so GetCurSelColor returns it and the dialog opens on it next time.
    if (at >= 0 && at != custom) {
      SetCurSel(at);
    } else {
      SetItemData(custom, rgb);
      SetCurSel(custom);
    }
    // What OK selected is the choice a later Cancel goes back to.
    m_nLastSel = GetCurSel();
    ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), CBN_SELCHANGE), (LPARAM)m_hWnd);
  } else {
    // If no choice was recorded yet, this is -1, which clears the selection.
    SetCurSel(m_nLastSel);
  }
  return FALSE;
}

void CColorPickerCombo::OnKillFocus(CWnd*) { Default(); }

// Copies from the control to the variable only; the loading direction does nothing. Without a
// selection the variable keeps its old value.
void AFXAPI DDX_ColorPickerCB(CDataExchange* dx, int id, DWORD& value) {
  HWND ctrl = dx->PrepareCtrl(id);
  if (!dx->m_bSaveAndValidate || !ctrl) return;
  int sel = (int)::SendMessageW(ctrl, CB_GETCURSEL, 0, 0);
  if (sel >= 0) value = (DWORD)::SendMessageW(ctrl, CB_GETITEMDATA, sel, 0);
}
