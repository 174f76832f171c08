// Data exchange between dialog controls and fields, and validation. A
// failing routine shows its message, puts the focus on the control and marks
// the exchange failed; the routines after it do nothing.
#include "mfclayer/dlg.h"
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cwchar>
#include <cwctype>

// Moves values between a window's controls and its fields, and checks them on the way back.
// UpdateData builds a CDataExchange and passes it to DoDataExchange, which calls the DDX and DDV
// routines in turn; FALSE loads the controls, TRUE saves from them. The exchange object carries
// the direction, the last control prepared and the failure flag, so a DDV call must directly
// follow the DDX call for its control. Fields saved before a failure keep their new values, since
// nothing is rolled back. The result is FALSE if there is no window or a routine failed.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  if (!m_hWnd) return FALSE;
  CDataExchange dx(this, bSaveAndValidate);
  DoDataExchange(&dx);
  return !dx.m_bFailed;
}

CDataExchange::CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlgWnd) {}

// Records the control for a later Fail or DDV call. An id with no control is traced and leaves
// null there, but does not mark the exchange as failed; the DDX routines then leave the field as
// it was.
HWND CDataExchange::PrepareCtrl(int id) {
  HWND hWnd = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), id);
  if (!hWnd) AfxTrace(L"data exchange: no control %d in the dialog\n", id);
  m_idLastControl = hWnd;
  m_bEditLastControl = FALSE;
  return hWnd;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND hWnd = PrepareCtrl(id);
  // Set after PrepareCtrl, which clears it. The flag lets Fail select the text and DDV_MaxChars
  // limit it.
  m_bEditLastControl = TRUE;
  return hWnd;
}

void CDataExchange::Fail() {
  m_bFailed = TRUE;
  // Focus moves only when saving, since on loading there is no user entry to correct.
  if (!m_bSaveAndValidate || !m_idLastControl) return;
  ::SetFocus(m_idLastControl);
  // The range 0 to -1 selects the whole text, so that typing replaces the rejected entry.
  if (m_bEditLastControl) ::SendMessageW(m_idLastControl, EM_SETSEL, 0, -1);
}

namespace {

// A null exchange is skipped just like a failed one. Stopping after the first failure means one
// message per UpdateData and leaves the focus on the control at fault.
bool Skip(CDataExchange* pDX) { return !pDX || pDX->m_bFailed; }

CString WindowText(HWND hWnd) {
  CString text;
  int length = ::GetWindowTextLengthW(hWnd);
  // The extra character is for the terminating null, which GetWindowTextW counts in its limit.
  // ReleaseBuffer then measures the text actually copied, as the reported length may be larger
  // than that.
  LPWSTR buffer = text.GetBuffer(length + 1);
  ::GetWindowTextW(hWnd, buffer, length + 1);
  text.ReleaseBuffer();
  return text;
}

void ShowAndFail(CDataExchange* pDX, UINT messageId) {
  // The message comes first: closing the box gives the focus back to the dialog, and Fail then
  // moves it to the control.
  AfxMessageBox(messageId, MB_ICONEXCLAMATION);
  pDX->Fail();
}

// Whole-text integer parse with optional sign and surrounding blanks.
bool ParseSigned(const CString& text, long long minVal, long long maxVal, long long* out) {
  const wchar_t* p = text.GetString();
  while (iswspace(*p)) p++;
  if (!*p) return false;
  wchar_t* end = nullptr;
  // wcstoll sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  long long v = wcstoll(p, &end, 10);
  if (end == p || errno == ERANGE) return false;
  while (iswspace(*end)) end++;
  // Anything left after the digits and blanks fails the parse: " -12 " gives -12, while "12a" and
  // "1 2" are refused. The limits are those of the field's type, so the caller's cast loses
  // nothing.
  if (*end || v < minVal || v > maxVal) return false;
  *out = v;
  return true;
}

bool ParseUnsigned(const CString& text, unsigned long long maxVal, unsigned long long* out) {
  const wchar_t* p = text.GetString();
  while (iswspace(*p)) p++;
  if (*p == L'+') p++;
  // The digit is checked here because wcstoull accepts a minus sign and wraps the value: "-1"
  // would become the largest 64-bit number. After a plus sign a digit must follow at once, so "+
  // 5" is refused too.
  if (*p < L'0' || *p > L'9') return false;  // no sign, no blank text
  wchar_t* end = nullptr;
  errno = 0;
  unsigned long long v = wcstoull(p, &end, 10);
  // No test for end == p is needed here, as at least one digit is known to be present.
  if (errno == ERANGE) return false;
  while (iswspace(*end)) end++;
  if (*end || v > maxVal) return false;
  *out = v;
  return true;
}

bool ParseReal(const CString& text, double* out) {
  const wchar_t* p = text.GetString();
  while (iswspace(*p)) p++;
  if (!*p) return false;
  wchar_t* end = nullptr;
  errno = 0;
  double v = wcstod(p, &end);
  // ERANGE covers values beyond what a double can hold, and text with no number at its start
  // leaves end equal to p.
  if (end == p || errno == ERANGE) return false;
  while (iswspace(*end)) end++;
  if (*end) return false;
  *out = v;
  return true;
}

// Shared body of the int and long versions. All work is done in 64 bits and narrowed only after
// the range test; on a parse failure the field keeps its old value.
template <class T>
void TextSigned(CDataExchange* pDX, int id, T& value, long long minVal, long long maxVal) {
  if (Skip(pDX)) return;
  HWND hWnd = pDX->PrepareEditCtrl(id);
  if (!hWnd) return;
  if (pDX->m_bSaveAndValidate) {
    long long v = 0;
    if (!ParseSigned(WindowText(hWnd), minVal, maxVal, &v)) return ShowAndFail(pDX, AFX_IDP_PARSE_INT);
    value = (T)v;
  } else {
    CString text;
    text.Format(L"%I64d", (long long)value);
    ::SetWindowTextW(hWnd, text);
  }
}

// Unsigned counterpart of TextSigned, with its own message. It needs no lower limit because
// ParseUnsigned refuses a minus sign.
template <class T>
void TextUnsigned(CDataExchange* pDX, int id, T& value, unsigned long long maxVal) {
  if (Skip(pDX)) return;
  HWND hWnd = pDX->PrepareEditCtrl(id);
  if (!hWnd) return;
  if (pDX->m_bSaveAndValidate) {
    unsigned long long v = 0;
    if (!ParseUnsigned(WindowText(hWnd), maxVal, &v)) return ShowAndFail(pDX, AFX_IDP_PARSE_UINT);
    value = (T)v;
  } else {
    CString text;
    text.Format(L"%I64u", (unsigned long long)value);
    ::SetWindowTextW(hWnd, text);
  }
}

// The digits argument is the decimal precision that the type holds reliably. A float of 0.1 widens
// to about 0.100000001, and with FLT_DIG, which is 6, it is still shown as "0.1".
template <class T>
void TextReal(CDataExchange* pDX, int id, T& value, int digits) {
  if (Skip(pDX)) return;
  HWND hWnd = pDX->PrepareEditCtrl(id);
  if (!hWnd) return;
  if (pDX->m_bSaveAndValidate) {
    double v = 0;
    if (!ParseReal(WindowText(hWnd), &v)) return ShowAndFail(pDX, AFX_IDP_PARSE_REAL);
    value = (T)v;
  } else {
    CString text;
    text.Format(L"%.*g", digits, (double)value);
    ::SetWindowTextW(hWnd, text);
  }
}

}  // namespace

void AFXAPI DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  // Later exchanges return before PrepareCtrl, so they leave the last control unchanged.
  if (Skip(pDX) || control.m_hWnd) return;  // subclassed on the first exchange only
  HWND hWnd = pDX->PrepareCtrl(id);
  if (hWnd && !control.SubclassWindow(hWnd)) AfxTrace(L"DDX_Control: control %d could not be subclassed\n", id);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int id, CString& value) {
  if (Skip(pDX)) return;
  HWND hWnd = pDX->PrepareEditCtrl(id);
  if (!hWnd) return;
  // Any text is accepted, so this step cannot fail; a length limit comes from DDV_MaxChars after
  // it.
  if (pDX->m_bSaveAndValidate) value = WindowText(hWnd);
  else ::SetWindowTextW(hWnd, value);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int id, int& value) { TextSigned(pDX, id, value, INT_MIN, INT_MAX); }
void AFXAPI DDX_Text(CDataExchange* pDX, int id, long& value) { TextSigned(pDX, id, value, LONG_MIN, LONG_MAX); }
void AFXAPI DDX_Text(CDataExchange* pDX, int id, UINT& value) { TextUnsigned(pDX, id, value, UINT_MAX); }
void AFXAPI DDX_Text(CDataExchange* pDX, int id, DWORD& value) { TextUnsigned(pDX, id, value, ULONG_MAX); }
void AFXAPI DDX_Text(CDataExchange* pDX, int id, double& value) { TextReal(pDX, id, value, DBL_DIG); }
void AFXAPI DDX_Text(CDataExchange* pDX, int id, float& value) { TextReal(pDX, id, value, FLT_DIG); }

void AFXAPI DDX_Check(CDataExchange* pDX, int id, int& value) {
  if (Skip(pDX)) return;
  HWND hWnd = pDX->PrepareCtrl(id);
  if (!hWnd) return;
  if (pDX->m_bSaveAndValidate) {
    // The states are 0 for unchecked, 1 for checked and 2 for indeterminate.
    value = (int)::SendMessageW(hWnd, BM_GETCHECK, 0, 0);
  } else {
    // The correction is written to the caller's field as well as to the control.
    if (value < 0 || value > 2) value = 0;  // an unknown state shows unchecked
    ::SendMessageW(hWnd, BM_SETCHECK, (WPARAM)value, 0);
  }
}

// The group of radio buttons starting at id: index of the checked one, -1 for none.
void AFXAPI DDX_Radio(CDataExchange* pDX, int id, int& value) {
  if (Skip(pDX)) return;
  HWND first = pDX->PrepareCtrl(id);
  if (!first) return;
  // Stays -1 if no button in the group is checked.
  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  // Walks the siblings in z-order, which for dialog controls is the order in the template, up to
  // the next control with WS_GROUP. The first control is exempt from that test because it normally
  // carries the style itself.
  for (HWND hWnd = first; hWnd; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT)) {
    if (hWnd != first && (::GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_GROUP)) break;
    UINT code = (UINT)::SendMessageW(hWnd, WM_GETDLGCODE, 0, 0);
    // Other controls inside the group are passed over without using up an index: with a label
    // between two radio buttons, the buttons are still 0 and 1.
    if (!(code & DLGC_RADIOBUTTON)) continue;
    if (pDX->m_bSaveAndValidate) {
      if (::SendMessageW(hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessageW(hWnd, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    index++;
  }
}

namespace {

// Combo and list strings: read the selection or the edit text; write by
// selecting the matching item (or the edit text when there is none).
void ListString(CDataExchange* pDX, int id, CString& value, bool combo, bool exact) {
  // The control is prepared as a plain one even for a combo with an edit part, so Fail selects no
  // text and DDV_MaxChars sets no limit on loading.
  if (Skip(pDX)) return;
  HWND hWnd = pDX->PrepareCtrl(id);
  if (!hWnd) return;
  const UINT getCurSel = combo ? CB_GETCURSEL : LB_GETCURSEL;
  const UINT getLen = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
  const UINT getText = combo ? CB_GETLBTEXT : LB_GETTEXT;
  // The inexact messages match by prefix and ignore case, so a value of "Re" can select "Red".
  const UINT find = combo ? (exact ? CB_FINDSTRINGEXACT : CB_FINDSTRING) : (exact ? LB_FINDSTRINGEXACT : LB_FINDSTRING);
  const UINT setCurSel = combo ? CB_SETCURSEL : LB_SETCURSEL;
  // The low two style bits hold the combo type. Simple and drop-down combos have an edit part,
  // while the drop-down list has none and must be read through its selection.
  bool hasEdit = combo && (::GetWindowLongPtrW(hWnd, GWL_STYLE) & 3) != CBS_DROPDOWNLIST;
  if (pDX->m_bSaveAndValidate) {
    if (hasEdit) {
      value = WindowText(hWnd);
      return;
    }
    int sel = (int)::SendMessageW(hWnd, getCurSel, 0, 0);
    if (sel < 0) {
      value.Empty();
      return;
    }
    int length = (int)::SendMessageW(hWnd, getLen, sel, 0);
    // A negative length is an error reply; one character still leaves room for the null written
    // next.
    LPWSTR buffer = value.GetBuffer(length < 0 ? 1 : length + 1);
    buffer[0] = 0;
    ::SendMessageW(hWnd, getText, sel, (LPARAM)buffer);
    value.ReleaseBuffer();
  } else {
    // A start index of -1 searches the list from its beginning.
    int index = (int)::SendMessageW(hWnd, find, (WPARAM)-1, (LPARAM)value.GetString());
    if (index >= 0) {
      ::SendMessageW(hWnd, setCurSel, index, 0);
    } else {
      // With no match, an edit part shows the value as free text; a list box or drop-down list has
      // its selection cleared instead of keeping an unrelated one.
      if (!combo) ::SendMessageW(hWnd, setCurSel, (WPARAM)-1, 0);
      else if (hasEdit) ::SetWindowTextW(hWnd, value);
      else ::SendMessageW(hWnd, setCurSel, (WPARAM)-1, 0);
    }
  }
}

// With nothing selected the control reports -1, and loading -1 clears the selection, so "none"
// survives a round trip.
void ListIndex(CDataExchange* pDX, int id, int& index, bool combo) {
  if (Skip(pDX)) return;
  HWND hWnd = pDX->PrepareCtrl(id);
  if (!hWnd) return;
  if (pDX->m_bSaveAndValidate) index = (int)::SendMessageW(hWnd, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
  else ::SendMessageW(hWnd, combo ? CB_SETCURSEL : LB_SETCURSEL, (WPARAM)index, 0);
}

}  // namespace

void AFXAPI DDX_CBString(CDataExchange* pDX, int id, CString& value) { ListString(pDX, id, value, true, false); }
void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int id, CString& value) { ListString(pDX, id, value, true, true); }
void AFXAPI DDX_CBIndex(CDataExchange* pDX, int id, int& index) { ListIndex(pDX, id, index, true); }
void AFXAPI DDX_LBString(CDataExchange* pDX, int id, CString& value) { ListString(pDX, id, value, false, false); }
void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int id, CString& value) { ListString(pDX, id, value, false, true); }
void AFXAPI DDX_LBIndex(CDataExchange* pDX, int id, int& index) { ListIndex(pDX, id, index, false); }

// ---------------------------------------------------------------------------
// Validation: only when saving; the control is the one last exchanged.

void AFXAPI AfxFailMinMaxText(CDataExchange* pDX, LPCWSTR minText, LPCWSTR maxText) {
  CString message;
  AfxFormatString2(message, AFX_IDP_PARSE_RANGE, minText, maxText);
  AfxMessageBox(message, MB_ICONEXCLAMATION);
  pDX->Fail();
}

namespace {

bool Validating(CDataExchange* pDX) { return pDX && !pDX->m_bFailed && pDX->m_bSaveAndValidate; }

// The format must suit T, because the limits go through a variable argument list. The test is
// skipped on loading, so a field already out of range is still shown; both limits themselves are
// allowed.
template <class T>
void MinMax(CDataExchange* pDX, T value, T minVal, T maxVal, LPCWSTR format) {
  if (!Validating(pDX) || (value >= minVal && value <= maxVal)) return;
  CString low, high;
  low.Format(format, minVal);
  high.Format(format, maxVal);
  AfxFailMinMaxText(pDX, low, high);
}

}  // namespace

void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  MinMax(pDX, value, minVal, maxVal, L"%d");
}
void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
  MinMax(pDX, value, minVal, maxVal, L"%u");
}
void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) {
  MinMax(pDX, value, minVal, maxVal, L"%ld");
}
void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
  MinMax(pDX, value, minVal, maxVal, L"%lu");
}
// Kept apart from MinMax because "%.*g" takes the precision as an extra argument. A NaN fails both
// comparisons and is reported as out of range.
void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal) {
  if (!Validating(pDX) || (value >= minVal && value <= maxVal)) return;
  CString low, high;
  low.Format(L"%.*g", DBL_DIG, minVal);
  high.Format(L"%.*g", DBL_DIG, maxVal);
  AfxFailMinMaxText(pDX, low, high);
}
// The limits are shown with FLT_DIG digits, matching what DDX_Text displays for a float.
void AFXAPI DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal) {
  if (!Validating(pDX) || (value >= minVal && value <= maxVal)) return;
  CString low, high;
  low.Format(L"%.*g", FLT_DIG, (double)minVal);
  high.Format(L"%.*g", FLT_DIG, (double)maxVal);
  AfxFailMinMaxText(pDX, low, high);
}

void AFXAPI DDV_MaxChars(CDataExchange* pDX, const CString& value, int count) {
  if (!pDX || pDX->m_bFailed) return;
  if (!pDX->m_bSaveAndValidate) {
    // On loading, the edit is limited to the count.
    if (pDX->m_idLastControl && pDX->m_bEditLastControl) ::SendMessageW(pDX->m_idLastControl, EM_LIMITTEXT, count, 0);
    return;
  }
  // A text of exactly count characters passes. This check is still needed after the limit set on
  // loading, because EM_LIMITTEXT restrains typing but not text set by the program.
  if (value.GetLength() <= count) return;
  CString number, message;
  number.Format(L"%d", count);
  AfxFormatString1(message, AFX_IDP_PARSE_STRING_SIZE, number);
  AfxMessageBox(message, MB_ICONEXCLAMATION);
  pDX->Fail();
}
