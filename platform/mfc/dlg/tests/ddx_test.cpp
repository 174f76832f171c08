// Data exchange and validation as one table: each row names a field kind,
// the direction, what the control holds or the field holds, and the field
// value or the failure message expected.
#include <gtest/gtest.h>
#include "dlg_test_util.h"
#include "dlg_test_ids.h"
#include <string>

namespace {

// Runs the dialog data exchange and validation routines against a real dialog window, one field at
// a time. Kind is the key that ties it together: the dialog's exchange, the helpers that read and
// write controls and fields, and each table row all switch on it, so a new kind needs a case in
// each of them. The table test sets the kind, puts the input on one side, calls UpdateData and
// compares the other side. A second dialog exchanges several fields at once, to show what a
// failure does to the fields after it.
enum Kind { kInt, kUInt, kReal, kText, kLong, kMaxUndo, kGridSize, kCheck, kRadio, kCBIndex, kCBString, kLBString, kLBIndex };

// Each exchange binds the one field of the row's kind.
class CExchangeDialog : public CDialog {
 public:
  CExchangeDialog() : CDialog(IDD_DDX) {}
  Kind kind = kInt;
  // index serves both the combo and the list box index kinds, as colour below serves both string
  // kinds.
  int intValue = 0, maxUndo = 0, gridSize = 0, check = 0, radio = 0, index = 0;
  UINT uintValue = 0;
  long longValue = 0;
  double real = 0;
  CString text, colour;

 protected:
  // The base class is not called, so creating the dialog loads no fields. The rows rely on the
  // order of insertion: Red is 0, Green 1 and Blue 2, while a sorting list would put Blue first.
  BOOL OnInitDialog() override {
    for (int id : {IDC_COLOUR, IDC_COLOUR_LIST})
      for (const wchar_t* c : {L"Red", L"Green", L"Blue"})
        SendDlgItemMessage(id, id == IDC_COLOUR ? CB_ADDSTRING : LB_ADDSTRING, 0, (LPARAM)c);
    return TRUE;  // no exchange yet
  }
  // The same code runs in both directions; pDX carries which one. A range or length check gets no
  // control id, so it must directly follow the exchange of its own control for a failure to put
  // the focus there.
  void DoDataExchange(CDataExchange* pDX) override {
    switch (kind) {
      case kInt: DDX_Text(pDX, IDC_INT, intValue); break;
      case kUInt: DDX_Text(pDX, IDC_UINT, uintValue); break;
      case kReal: DDX_Text(pDX, IDC_REAL, real); break;
      case kLong: DDX_Text(pDX, IDC_LONG, longValue); break;
      case kText:
        DDX_Text(pDX, IDC_TEXT, text);
        DDV_MaxChars(pDX, text, 5);
        break;
      case kMaxUndo:
        DDX_Text(pDX, IDC_MAX_UNDO, maxUndo);
        DDV_MinMaxInt(pDX, maxUndo, 0, 1048576);
        break;
      case kGridSize:
        DDX_Text(pDX, IDC_GRID_SIZE, gridSize);
        DDV_MinMaxInt(pDX, gridSize, 1, 128);
        break;
      case kCheck: DDX_Check(pDX, IDC_CHECK, check); break;
      // The group is bound through its first button, and the field holds a zero-based index into
      // the group, not a control id.
      case kRadio: DDX_Radio(pDX, IDC_RADIO1, radio); break;
      case kCBIndex: DDX_CBIndex(pDX, IDC_COLOUR, index); break;
      case kCBString: DDX_CBString(pDX, IDC_COLOUR, colour); break;
      case kLBString: DDX_LBString(pDX, IDC_COLOUR_LIST, colour); break;
      case kLBIndex: DDX_LBIndex(pDX, IDC_COLOUR_LIST, index); break;
    }
  }
};

// The default covers the two list box kinds, so a kind added without a case here would silently be
// tested against the list box. For the radio group this is the first button.
int ControlOf(Kind k) {
  switch (k) {
    case kInt: return IDC_INT;
    case kUInt: return IDC_UINT;
    case kReal: return IDC_REAL;
    case kText: return IDC_TEXT;
    case kLong: return IDC_LONG;
    case kMaxUndo: return IDC_MAX_UNDO;
    case kGridSize: return IDC_GRID_SIZE;
    case kCheck: return IDC_CHECK;
    case kRadio: return IDC_RADIO1;
    case kCBIndex: case kCBString: return IDC_COLOUR;
    default: return IDC_COLOUR_LIST;
  }
}

// The control's state as text: edits their text, buttons their check, the
// radio group the checked index, lists their selection.
std::wstring ReadControl(HWND dlg, Kind k) {
  HWND c = ::GetDlgItem(dlg, ControlOf(k));
  switch (k) {
    case kCheck: return std::to_wstring(::SendMessageW(c, BM_GETCHECK, 0, 0));
    case kRadio:
      // Relies on the three radio ids being consecutive; -1 stands for no button checked.
      for (int i = 0; i < 3; i++)
        if (::IsDlgButtonChecked(dlg, IDC_RADIO1 + i)) return std::to_wstring(i);
      return L"-1";
    case kCBIndex: case kCBString: return std::to_wstring(::SendMessageW(c, CB_GETCURSEL, 0, 0));
    case kLBIndex: case kLBString: return std::to_wstring(::SendMessageW(c, LB_GETCURSEL, 0, 0));
    default: return vqtest::WindowText(c);
  }
}

// Everything but the edits takes a number, and std::stoi throws on other text. Setting an edit's
// text from code is not held to its typing limit, so "abcdef" reaches the validation even where
// the limit is 5.
void WriteControl(HWND dlg, Kind k, const std::wstring& v) {
  HWND c = ::GetDlgItem(dlg, ControlOf(k));
  switch (k) {
    case kCheck: ::SendMessageW(c, BM_SETCHECK, std::stoi(v), 0); break;
    case kRadio: ::CheckRadioButton(dlg, IDC_RADIO1, IDC_RADIO3, IDC_RADIO1 + std::stoi(v)); break;
    case kCBIndex: case kCBString: ::SendMessageW(c, CB_SETCURSEL, std::stoi(v), 0); break;
    case kLBIndex: case kLBString: ::SendMessageW(c, LB_SETCURSEL, std::stoi(v), 0); break;
    default: ::SetWindowTextW(c, v.c_str());
  }
}

std::wstring ReadField(const CExchangeDialog& d) {
  switch (d.kind) {
    case kInt: return std::to_wstring(d.intValue);
    case kUInt: return std::to_wstring(d.uintValue);
    // The temporary CString lives until the returned wstring has copied its text. %g drops
    // trailing zeros, so 1e3 reads back as "1000" and 2.5 as "2.5".
    case kReal: return (LPCWSTR)[&] { CString s; s.Format(L"%g", d.real); return s; }();
    case kLong: return std::to_wstring(d.longValue);
    case kText: return (LPCWSTR)d.text;
    case kMaxUndo: return std::to_wstring(d.maxUndo);
    case kGridSize: return std::to_wstring(d.gridSize);
    case kCheck: return std::to_wstring(d.check);
    case kRadio: return std::to_wstring(d.radio);
    case kCBIndex: case kLBIndex: return std::to_wstring(d.index);
    default: return (LPCWSTR)d.colour;
  }
}

// Picks the field by d.kind, so the kind must be set before the call.
void WriteField(CExchangeDialog& d, const std::wstring& v) {
  switch (d.kind) {
    case kInt: d.intValue = std::stoi(v); break;
    case kUInt: d.uintValue = (UINT)std::stoul(v); break;
    case kReal: d.real = std::stod(v); break;
    case kLong: d.longValue = std::stol(v); break;
    case kText: d.text = v.c_str(); break;
    case kMaxUndo: d.maxUndo = std::stoi(v); break;
    case kGridSize: d.gridSize = std::stoi(v); break;
    case kCheck: d.check = std::stoi(v); break;
    case kRadio: d.radio = std::stoi(v); break;
    case kCBIndex: case kLBIndex: d.index = std::stoi(v); break;
    default: d.colour = v.c_str();
  }
}

// A row with a message leaves expect null, since the field is not compared after a failure. The
// message is looked at in save rows only.
struct Row {
  Kind kind;
  bool save;              // controls to fields (with validation), else fields to controls
  const wchar_t* input;   // the control's state (save) or the field's value (load)
  const wchar_t* expect;  // the field's value (save) or the control's state (load)
  const wchar_t* message; // the failure message; null for success
};

const wchar_t kIntMsg[] = L"Please enter an integer.";
const wchar_t kUIntMsg[] = L"Please enter a positive integer.";
const wchar_t kRealMsg[] = L"Type a number here.";  // the program overrides the layer's text

// Rows share one dialog, so each starts from what the earlier ones left: the check box is loaded
// with 0 just after a save row checked it. The numeric rows sit on the edges: 2147483648 is one
// past the largest int and 4294967296 one past the largest UINT. "-1" fails as a UINT while being
// parsed, but for kMaxUndo it parses as an int and fails the range check, hence the different
// message.
const Row kRows[] = {
    {kInt, true, L"42", L"42", nullptr},
    {kInt, true, L"  -17 ", L"-17", nullptr},
    {kInt, true, L"12abc", nullptr, kIntMsg},
    {kInt, true, L"", nullptr, kIntMsg},
    {kInt, true, L"2147483648", nullptr, kIntMsg},
    {kInt, false, L"-5", L"-5", nullptr},
    {kLong, true, L"-2147483648", L"-2147483648", nullptr},
    {kUInt, true, L"4000000000", L"4000000000", nullptr},
    {kUInt, true, L"-1", nullptr, kUIntMsg},
    {kUInt, true, L"4294967296", nullptr, kUIntMsg},
    {kUInt, false, L"4000000000", L"4000000000", nullptr},
    {kReal, true, L"2.5", L"2.5", nullptr},
    {kReal, true, L"1e3", L"1000", nullptr},
    {kReal, true, L"1.2.3", nullptr, kRealMsg},
    {kReal, false, L"0.1", L"0.1", nullptr},
    {kText, true, L"abcde", L"abcde", nullptr},
    {kText, true, L"abcdef", nullptr, L"Enter no more than 5 characters."},
    {kText, false, L"hello", L"hello", nullptr},
    {kMaxUndo, true, L"0", L"0", nullptr},
    {kMaxUndo, true, L"1048576", L"1048576", nullptr},
    {kMaxUndo, true, L"1048577", nullptr, L"Please enter a value between 0 and 1048576."},
    {kMaxUndo, true, L"-1", nullptr, L"Please enter a value between 0 and 1048576."},
    {kGridSize, true, L"0", nullptr, L"Please enter a value between 1 and 128."},
    {kGridSize, true, L"128", L"128", nullptr},
    {kGridSize, true, L"129", nullptr, L"Please enter a value between 1 and 128."},
    {kCheck, true, L"1", L"1", nullptr},
    {kCheck, false, L"0", L"0", nullptr},
    {kCheck, false, L"1", L"1", nullptr},
    {kRadio, true, L"1", L"1", nullptr},
    {kRadio, false, L"2", L"2", nullptr},
    {kCBIndex, true, L"2", L"2", nullptr},
    {kCBIndex, false, L"1", L"1", nullptr},
    {kCBString, true, L"1", L"Green", nullptr},
    {kCBString, false, L"Blue", L"2", nullptr},
    {kCBString, false, L"Bl", L"2", nullptr},  // a prefix selects the first match
    {kLBString, true, L"0", L"Red", nullptr},
    {kLBString, false, L"Green", L"1", nullptr},
    {kLBIndex, true, L"2", L"2", nullptr},
};

TEST(DataExchange, Table) {
  dlgtest::OwnerWindow owner;
  CExchangeDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_DDX, &owner));
  dlg.ShowWindow(SW_SHOW);
  ::SetForegroundWindow(dlg.m_hWnd);
  vqtest::MessageBoxAnswerer answerer(IDOK);
  // The answerer's count runs over the whole table, so this running total shows both that a
  // failure raised exactly one box and that a success raised none.
  int boxes = 0;
  for (const Row& row : kRows) {
    // The kind is printed as its position in the enum, so kInt is 0 and kRadio is 8.
    SCOPED_TRACE(std::wstring(row.save ? L"save " : L"load ") + row.input + L" kind " + std::to_wstring(row.kind));
    dlg.kind = row.kind;
    // The focus is first parked on the OK button, so finding it on the control afterwards proves
    // that the failed exchange moved it.
    HWND control = ::GetDlgItem(dlg.m_hWnd, ControlOf(row.kind));
    ::SetFocus(::GetDlgItem(dlg.m_hWnd, IDOK));
    if (row.save) {
      WriteControl(dlg.m_hWnd, row.kind, row.input);
      BOOL ok = dlg.UpdateData(TRUE);
      if (row.message) {
        EXPECT_FALSE(ok);
        // Asserted rather than expected, because the next lines read the last answered box and
        // need one to be there.
        ASSERT_EQ(++boxes, answerer.Count());
        EXPECT_EQ(row.message, answerer.LastText());
        EXPECT_EQ(L"DlgTests", answerer.Answered().back().caption);
        EXPECT_EQ(control, ::GetFocus());
        // A failure selects the whole text, ready to be typed over: 0 to 5 for "12abc", 0 to 0 for
        // the empty edit. EM_GETSEL suits edits only, and every row with a message uses one.
        DWORD start = 0, end = 0;
        ::SendMessageW(control, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
        EXPECT_EQ(0u, start);
        EXPECT_EQ((DWORD)::GetWindowTextLengthW(control), end);
      } else {
        EXPECT_TRUE(ok);
        EXPECT_EQ(row.expect, ReadField(dlg));
        EXPECT_EQ(boxes, answerer.Count());
      }
    } else {
      WriteField(dlg, row.input);
      EXPECT_TRUE(dlg.UpdateData(FALSE));
      EXPECT_EQ(row.expect, ReadControl(dlg.m_hWnd, row.kind));
    }
  }
  dlg.DestroyWindow();
}

// After a failure the later routines leave their fields alone, and loading
// limits an edit to DDV_MaxChars' count.
class CPairDialog : public CDialog {
 public:
  CPairDialog() : CDialog(IDD_DDX) {}
  int number = 1;
  CString text = L"kept";
  CComboBox face;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    // The order matters to the test: number is exchanged before text, so a bad number must leave
    // text untouched.
    DDX_Control(pDX, IDC_FACE, face);
    DDX_Text(pDX, IDC_INT, number);
    DDX_Text(pDX, IDC_TEXT, text);
    DDV_MaxChars(pDX, text, 5);
  }
};

TEST(DataExchange, FailureStopsTheRestAndLoadLimitsText) {
  dlgtest::OwnerWindow owner;
  CPairDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_DDX, &owner));  // OnInitDialog loads the fields
  EXPECT_EQ(L"1", vqtest::WindowText(::GetDlgItem(dlg.m_hWnd, IDC_INT)));
  // The limit comes from DDV_MaxChars during the load made by Create.
  EXPECT_EQ(5u, (UINT)::SendDlgItemMessageW(dlg.m_hWnd, IDC_TEXT, EM_GETLIMITTEXT, 0, 0));
  // DDX_Control subclassed the combo on the first exchange; later ones leave it be.
  EXPECT_EQ(&dlg.face, CWnd::FromHandlePermanent(::GetDlgItem(dlg.m_hWnd, IDC_FACE)));
  EXPECT_TRUE(dlg.UpdateData(FALSE));
  EXPECT_EQ(&dlg.face, CWnd::FromHandlePermanent(::GetDlgItem(dlg.m_hWnd, IDC_FACE)));
  vqtest::MessageBoxAnswerer answerer;
  ::SetDlgItemTextW(dlg.m_hWnd, IDC_INT, L"x");
  ::SetDlgItemTextW(dlg.m_hWnd, IDC_TEXT, L"new");
  EXPECT_FALSE(dlg.UpdateData(TRUE));
  // One box only: the first failure is reported and the rest of the exchange stays silent.
  EXPECT_EQ(1, answerer.Count());
  // The edit already holds "new", which would pass the length check, so the old value shows that
  // the text exchange was skipped.
  EXPECT_EQ(L"kept", CStringW(dlg.text));
  // OnOK keeps a dialog whose data does not validate.
  dlg.ShowWindow(SW_SHOW);
  ::SendMessageW(dlg.m_hWnd, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
  // OnOK ran the exchange again on the same bad number, which raised the second box.
  EXPECT_EQ(2, answerer.Count());
  ::SetDlgItemTextW(dlg.m_hWnd, IDC_INT, L"9");
  ::SendMessageW(dlg.m_hWnd, WM_COMMAND, IDOK, 0);
  // With a valid number OnOK saves both fields and hides the modeless dialog without destroying
  // it, so the test destroys the window itself.
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
  EXPECT_EQ(9, dlg.number);
  EXPECT_EQ(L"new", CStringW(dlg.text));
  dlg.DestroyWindow();
}

}  // namespace
