// Property grid item kinds: true/false, enumeration, numbers, colour, file
// and folder.
#include <tk/propgrid.h>
#include <shlobj.h>
#include <cwchar>
#include <cstdlib>

// Gives property grid items typed values on top of the base item's text: yes/no, named numbers,
// integers, doubles, colours and paths. The text stays the master copy for most kinds, and getters
// parse it on demand, while the enumeration and the colour also hold their number. SetValue
// overrides store the text through the base and then refresh the bound variable. Typed text passes
// through OnAfterEdit, which brings it to standard form or puts the old text back. The dialog
// buttons end in CommitText, so a picked value takes the same path as a typed one.
IMPLEMENT_DYNAMIC(CXTPPropertyGridItemBool, CXTPPropertyGridItem)
IMPLEMENT_DYNAMIC(CXTPPropertyGridItemEnum, CXTPPropertyGridItem)
IMPLEMENT_DYNAMIC(CXTPPropertyGridItemNumber, CXTPPropertyGridItem)
IMPLEMENT_DYNAMIC(CXTPPropertyGridItemDouble, CXTPPropertyGridItem)
IMPLEMENT_DYNAMIC(CXTPPropertyGridItemColor, CXTPPropertyGridItem)
IMPLEMENT_DYNAMIC(CXTPPropertyGridItemFileBox, CXTPPropertyGridItem)
IMPLEMENT_DYNAMIC(CXTPPropertyGridItemFolder, CXTPPropertyGridItem)

namespace {

// The whole trimmed text is an integer (empty counts as 0).
BOOL ReadLong(const CString& text, long* out) {
  CString t = text;
  t.Trim();
  if (t.IsEmpty()) {
    *out = 0;
    return TRUE;
  }
  wchar_t* end = nullptr;
  // wcstol stops at the first character it can't use, so "12a" leaves end on the "a" and is
  // refused, while "-5" is read whole. A number too large for a long is clamped to the limit and
  // not refused.
  long v = wcstol(t, &end, 10);
  if (!end || *end) return FALSE;
  *out = v;
  return TRUE;
}

}  // namespace

// ---------------------------------------------------------------------------
// Bool
// ---------------------------------------------------------------------------

CXTPPropertyGridItemBool::CXTPPropertyGridItemBool(const CString& caption, BOOL value, BOOL* bind)
    : CXTPPropertyGridItem(caption) {
  InitBool(value, bind);
}
CXTPPropertyGridItemBool::CXTPPropertyGridItemBool(UINT id, BOOL value, BOOL* bind) : CXTPPropertyGridItem(id) {
  InitBool(value, bind);
}

// The entries must exist before SetBool, so that the matching one can be marked as current. A
// bound variable wins over the value argument. The default is taken last, once the text is known.
void CXTPPropertyGridItemBool::InitBool(BOOL value, BOOL* bind) {
  m_nFlags = TK_PGI_EDIT | TK_PGI_COMBOBUTTON;
  m_bConstraintEdit = TRUE;
  m_pBindBool = bind;
  m_constraints.AddConstraint(m_strTrue);
  m_constraints.AddConstraint(m_strFalse);
  SetBool(bind ? *bind : value);
  m_strDefaultValue = m_strValue;
}

void CXTPPropertyGridItemBool::SetTrueFalseText(LPCWSTR trueText, LPCWSTR falseText) {
  // The state is read before the texts change, because GetBool compares with m_strFalse. Read
  // after a change from "False" to "No", the old text "False" would match neither and count as
  // true.
  int b = GetBool();
  m_strTrue = trueText;
  m_strFalse = falseText;
  m_constraints.RemoveAll();
  m_constraints.AddConstraint(m_strTrue);
  m_constraints.AddConstraint(m_strFalse);
  SetBool(b);
}

// Three states: empty text is -1 (undecided), the false text in any case or "0" is 0, and all
// other text, even unknown words, is 1.
int CXTPPropertyGridItemBool::GetBool() const {
  if (m_strValue.IsEmpty()) return -1;
  if (m_strValue.CompareNoCase(m_strFalse) == 0 || m_strValue == L"0") return 0;
  return 1;
}

void CXTPPropertyGridItemBool::SetBool(int value) {
  SetValue(value == -1 ? CString() : value == 0 ? m_strFalse : m_strTrue);
}

void CXTPPropertyGridItemBool::SetValue(CString value) {
  CXTPPropertyGridItem::SetValue(value);
  // The undecided state reaches the bound variable as FALSE, since -1 is not 1.
  if (m_pBindBool) *m_pBindBool = GetBool() == 1;
}

// ---------------------------------------------------------------------------
// Enum
// ---------------------------------------------------------------------------

CXTPPropertyGridItemEnum::CXTPPropertyGridItemEnum(const CString& caption, long value, long* bind)
    : CXTPPropertyGridItem(caption), m_nValue(bind ? *bind : value), m_pBindEnum(bind) {
  // There are no entries yet, so the number has no name to show. OnConstraintsChanged fills in the
  // text when the matching entry is added while m_bEnumPending is set.
  m_nFlags = TK_PGI_EDIT | TK_PGI_COMBOBUTTON;
  m_bConstraintEdit = TRUE;
}
CXTPPropertyGridItemEnum::CXTPPropertyGridItemEnum(UINT id, long value, long* bind)
    : CXTPPropertyGridItem(id), m_nValue(bind ? *bind : value), m_pBindEnum(bind) {
  m_nFlags = TK_PGI_EDIT | TK_PGI_COMBOBUTTON;
  m_bConstraintEdit = TRUE;
}

long CXTPPropertyGridItemEnum::GetEnum() const { return m_nValue; }

// The number is kept and written to the bound variable even when no entry carries it. The text is
// then blank, and the pending flag lets a later entry supply it.
void CXTPPropertyGridItemEnum::SetEnum(long value) {
  m_nValue = value;
  if (m_pBindEnum) *m_pBindEnum = value;
  for (int i = 0; i < m_constraints.GetCount(); ++i)
    if ((long)m_constraints.GetAt(i)->GetData() == value) {
      // The base version is called by name, because this class's own SetValue would look the
      // number up again from the text and could pick another entry of the same name.
      CXTPPropertyGridItem::SetValue(m_constraints.GetAt(i)->GetName());
      // The base marks the first entry with this name; this sets the one whose number matched.
      m_constraints.SetCurrent(i);
      m_bEnumPending = FALSE;
      return;
    }
  CXTPPropertyGridItem::SetValue(CString());
  m_bEnumPending = TRUE;
}

// Finds the number from the name, ignoring case. Text without an entry is still stored, but the
// number and the bound variable keep their last values.
void CXTPPropertyGridItemEnum::SetValue(CString value) {
  CXTPPropertyGridItem::SetValue(value);
  m_bEnumPending = FALSE;
  int i = m_constraints.FindConstraint(value, TRUE);
  if (i >= 0) {
    m_nValue = (long)m_constraints.GetAt(i)->GetData();
    if (m_pBindEnum) *m_pBindEnum = m_nValue;
  }
}

void CXTPPropertyGridItemEnum::OnConstraintsChanged() {
  // The entry of the current number shows once it exists.
  CXTPPropertyGridItemConstraint* last = m_constraints.GetAt(m_constraints.GetCount() - 1);
  if (last && m_bEnumPending && (long)last->GetData() == m_nValue) SetEnum(m_nValue);
}

// ---------------------------------------------------------------------------
// Number
// ---------------------------------------------------------------------------

CXTPPropertyGridItemNumber::CXTPPropertyGridItemNumber(const CString& caption, long value, long* bind)
    : CXTPPropertyGridItem(caption), m_pBindNumber(bind) {
  SetNumber(bind ? *bind : value);
  m_strDefaultValue = m_strValue;
}
CXTPPropertyGridItemNumber::CXTPPropertyGridItemNumber(UINT id, long value, long* bind)
    : CXTPPropertyGridItem(id), m_pBindNumber(bind) {
  SetNumber(bind ? *bind : value);
  m_strDefaultValue = m_strValue;
}

long CXTPPropertyGridItemNumber::GetNumber() const {
  long v = 0;
  // Text that is not wholly a number falls back to its leading digits: "12 px" gives 12 and "abc"
  // gives 0.
  return ReadLong(m_strValue, &v) ? v : _wtol(m_strValue);
}

void CXTPPropertyGridItemNumber::SetNumber(long value) {
  CString s;
  s.Format(L"%ld", value);
  SetValue(s);
}

void CXTPPropertyGridItemNumber::SetValue(CString value) {
  CXTPPropertyGridItem::SetValue(value);
  if (m_pBindNumber) *m_pBindNumber = GetNumber();
}

// Typed "007" becomes "7", and "abc" turns back into the old text, which CommitText then sees as
// no change. Empty text stays empty and reads as 0.
BOOL CXTPPropertyGridItemNumber::OnAfterEdit(CString& text) {
  long v = 0;
  CString t = text;
  t.Trim();
  if (!ReadLong(t, &v)) {
    text = m_strValue;  // not a number: the old value stays
    return TRUE;
  }
  if (!t.IsEmpty()) text.Format(L"%ld", v);
  else text.Empty();
  return TRUE;
}

// ---------------------------------------------------------------------------
// Double
// ---------------------------------------------------------------------------

CXTPPropertyGridItemDouble::CXTPPropertyGridItemDouble(const CString& caption, double value, LPCWSTR format,
                                                       double* bind)
    : CXTPPropertyGridItem(caption), m_strFormat(format ? format : L""), m_pBindDouble(bind) {
  SetDouble(bind ? *bind : value);
  m_strDefaultValue = m_strValue;
}
CXTPPropertyGridItemDouble::CXTPPropertyGridItemDouble(UINT id, double value, LPCWSTR format, double* bind)
    : CXTPPropertyGridItem(id), m_strFormat(format ? format : L""), m_pBindDouble(bind) {
  SetDouble(bind ? *bind : value);
  m_strDefaultValue = m_strValue;
}

CString CXTPPropertyGridItemDouble::Format(double value) const {
  wchar_t buf[64];
  if (!m_strFormat.IsEmpty()) {
    // A caller's format must hold exactly one conversion for a double, as the value is passed
    // without a check.
    swprintf(buf, 64, m_strFormat.GetString(), value);
    return buf;
  }
  // Looks for the fewest digits that read back as the same double. For 0.25 one digit gives 0.2,
  // which differs, and two give 0.25, which ends the loop. Seventeen digits are enough for any
  // finite double.
  for (int digits = 1; digits <= 17; ++digits) {
    swprintf(buf, 64, L"%.*g", digits, value);
    if (wcstod(buf, nullptr) == value) break;
  }
  return buf;
}

double CXTPPropertyGridItemDouble::GetDouble() const { return wcstod(m_strValue, nullptr); }
void CXTPPropertyGridItemDouble::SetDouble(double value) { SetValue(Format(value)); }

void CXTPPropertyGridItemDouble::SetValue(CString value) {
  CXTPPropertyGridItem::SetValue(value);
  if (m_pBindDouble) *m_pBindDouble = GetDouble();
}

BOOL CXTPPropertyGridItemDouble::OnAfterEdit(CString& text) {
  CString t = text;
  t.Trim();
  wchar_t* end = nullptr;
  double v = wcstod(t, &end);
  // Empty text is refused here, unlike in the integer item.
  if (t.IsEmpty() || !end || *end) {
    text = m_strValue;
    return TRUE;
  }
  // The text is rebuilt with the item's format, so under "%.2f" a typed 3.14159 is stored as 3.14
  // and the remaining digits are lost.
  text = Format(v);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Colour
// ---------------------------------------------------------------------------

CXTPPropertyGridItemColor::CXTPPropertyGridItemColor(const CString& caption, COLORREF value, COLORREF* bind)
    : CXTPPropertyGridItem(caption), m_clrValue(0), m_pBindColor(bind) {
  m_nFlags = TK_PGI_EDIT | TK_PGI_EXPANDBUTTON;
  SetColor(bind ? *bind : value);
  m_strDefaultValue = m_strValue;
}
CXTPPropertyGridItemColor::CXTPPropertyGridItemColor(UINT id, COLORREF value, COLORREF* bind)
    : CXTPPropertyGridItem(id), m_clrValue(0), m_pBindColor(bind) {
  m_nFlags = TK_PGI_EDIT | TK_PGI_EXPANDBUTTON;
  SetColor(bind ? *bind : value);
  m_strDefaultValue = m_strValue;
}

// Writes red first, although a COLORREF keeps red in its low byte: RGB(255, 128, 0) is 0x0080FF as
// a number and "#FF8000" as text.
CString CXTPPropertyGridItemColor::ColorToString(COLORREF c) {
  CString s;
  s.Format(L"#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return s;
}

// Reads "#RRGGBB" or three decimal parts from 0 to 255, such as "255, 128, 0". The output is
// written on success alone, so a caller must test the result.
BOOL CXTPPropertyGridItemColor::StringToColor(const CString& text, COLORREF* colour) {
  CString t = text;
  t.Trim();
  if (t.GetLength() == 7 && t[0] == L'#') {
    wchar_t* end = nullptr;
    unsigned long v = wcstoul(t.Mid(1), &end, 16);
    if (!end || *end) return FALSE;
    *colour = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    return TRUE;
  }
  int r, g, b;
  wchar_t extra;
  // The fourth field catches anything after the blue part: "1,2,3x" fills four fields instead of
  // three and is refused.
  if (swscanf(t, L"%d , %d , %d %lc", &r, &g, &b, &extra) == 3 && r >= 0 && r < 256 && g >= 0 && g < 256 && b >= 0 &&
      b < 256) {
    *colour = RGB(r, g, b);
    return TRUE;
  }
  return FALSE;
}

void CXTPPropertyGridItemColor::SetColor(COLORREF value) {
  // Drops the top byte, which has no place in the six-digit text.
  m_clrValue = value & 0xFFFFFF;
  // Must be the base version: this class's SetValue parses the text and calls SetColor, so the two
  // would call each other without end.
  CXTPPropertyGridItem::SetValue(ColorToString(m_clrValue));
  if (m_pBindColor) *m_pBindColor = m_clrValue;
}

// Text that can't be read as a colour is stored as it is, while m_clrValue and the bound variable
// keep the last colour.
void CXTPPropertyGridItemColor::SetValue(CString value) {
  COLORREF c;
  if (StringToColor(value, &c)) SetColor(c);
  else CXTPPropertyGridItem::SetValue(value);
}

CRect CXTPPropertyGridItemColor::GetValueRect() {
  CRect rc = CXTPPropertyGridItem::GetValueRect();
  // Leaves room for the colour patch, which OnDrawItemValue paints from 3 to 17 pixels in, so the
  // edit box does not cover it.
  if (!rc.IsRectEmpty()) rc.left += 20;
  return rc;
}

BOOL CXTPPropertyGridItemColor::OnDrawItemValue(CDC& dc, CRect rect) {
  HDC h = dc.m_hDC;
  CRect sw(rect.left + 3, rect.top + 2, rect.left + 17, rect.bottom - 2);
  HBRUSH b = ::CreateSolidBrush(m_clrValue);
  ::FillRect(h, &sw, b);
  ::DeleteObject(b);
  ::FrameRect(h, &sw, (HBRUSH)::GetStockObject(BLACK_BRUSH));
  CRect t(rect.left + 23, rect.top, rect.right - 2, rect.bottom);
  ::DrawTextW(h, m_strValue, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  return TRUE;
}

BOOL CXTPPropertyGridItemColor::OnAfterEdit(CString& text) {
  COLORREF c;
  text = StringToColor(text, &c) ? ColorToString(c) : m_strValue;
  return TRUE;
}

void CXTPPropertyGridItemColor::OnInplaceButtonDown() {
  if (m_bReadOnly) return;
  CTkPropertyGridView* view = GetGridView();
  CXTColorDialog dlg(m_clrValue, m_clrValue, 0, view);
  // The dialog runs its own message loop, in which the item may be deleted or moved, so the watch
  // is taken before it opens.
  CTkItemWatch watch(this);
  if (dlg.DoModal() == IDOK && watch.Alive()) CommitText(ColorToString(dlg.GetColor()));
}

// ---------------------------------------------------------------------------
// File and folder
// ---------------------------------------------------------------------------

CXTPPropertyGridItemFileBox::CXTPPropertyGridItemFileBox(const CString& caption, LPCWSTR value, CString* bind)
    : CXTPPropertyGridItem(caption, value, bind) {
  m_nFlags = TK_PGI_EDIT | TK_PGI_EXPANDBUTTON;
}
CXTPPropertyGridItemFileBox::CXTPPropertyGridItemFileBox(UINT id, LPCWSTR value, CString* bind)
    : CXTPPropertyGridItem(id, value, bind) {
  m_nFlags = TK_PGI_EDIT | TK_PGI_EXPANDBUTTON;
}

void CXTPPropertyGridItemFileBox::SetFilter(LPCWSTR defaultExt, LPCWSTR filter) {
  m_strDefExt = defaultExt ? defaultExt : L"";
  m_strFilter = filter ? filter : L"";
}

void CXTPPropertyGridItemFileBox::OnInplaceButtonDown() {
  if (m_bReadOnly) return;
  // Filters from SetFilter need this same form: name and pattern pairs split by "|", with "||" at
  // the end.
  CString filter = m_strFilter.IsEmpty() ? CString(L"All Files (*.*)|*.*||") : m_strFilter;
  // Browsing leaves the program's current folder alone.
  CFileDialog dlg(TRUE, m_strDefExt.IsEmpty() ? nullptr : (LPCWSTR)m_strDefExt, m_strValue,
                  OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR, filter, GetGridView());
  CTkItemWatch watch(this);
  if (dlg.DoModal() == IDOK && watch.Alive()) CommitText(dlg.m_ofn.lpstrFile);
}

CXTPPropertyGridItemFolder::CXTPPropertyGridItemFolder(const CString& caption, LPCWSTR value, CString* bind)
    : CXTPPropertyGridItem(caption, value, bind) {
  m_nFlags = TK_PGI_EDIT | TK_PGI_EXPANDBUTTON;
}
CXTPPropertyGridItemFolder::CXTPPropertyGridItemFolder(UINT id, LPCWSTR value, CString* bind)
    : CXTPPropertyGridItem(id, value, bind) {
  m_nFlags = TK_PGI_EDIT | TK_PGI_EXPANDBUTTON;
}

namespace {
int CALLBACK BrowseStart(HWND wnd, UINT msg, LPARAM, LPARAM data) {
  // The start folder can be set once the dialog's window exists. TRUE says that data is a path
  // string and not an item list.
  if (msg == BFFM_INITIALIZED && data) ::SendMessageW(wnd, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}
}  // namespace

void CXTPPropertyGridItemFolder::OnInplaceButtonDown() {
  if (m_bReadOnly) return;
  CTkPropertyGridView* view = GetGridView();
  wchar_t path[MAX_PATH] = {};
  BROWSEINFOW bi = {};
  bi.hwndOwner = view ? view->GetSafeHwnd() : nullptr;
  bi.pszDisplayName = path;
  bi.lpszTitle = m_strCaption;
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  bi.lpfn = BrowseStart;
  // Lends the item's own text to BrowseStart, which uses it as the dialog starts, before the user
  // can pick anything.
  bi.lParam = (LPARAM)(LPCWSTR)m_strValue;
  CTkItemWatch watch(this);
  LPITEMIDLIST pidl = ::SHBrowseForFolderW(&bi);
  if (!pidl) return;
  // The buffer that took the display name is reused for the full path. The call fails for places
  // that have no path in the file system.
  BOOL ok = ::SHGetPathFromIDListW(pidl, path);
  ::CoTaskMemFree(pidl);
  if (ok && watch.Alive()) CommitText(path);
}
