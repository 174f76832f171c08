// Hosting ActiveX controls (a registered in-process test control in dialog
// templates and by CreateControl), the event sink maps with by-reference
// write-back, the map thunks, dispatch drivers, automation objects and the
// picture holder.
#include <gtest/gtest.h>
#include <mfclayer.h>
#include <VqTestSupport.h>

#include "olectl_test_ids.h"
#include "testctl_ids.h"

#include <string>

namespace {

class COleTestApp : public CWinApp {
 public:
  COleTestApp() : CWinApp(L"OleTests") {}
};
// The object is constructed during static initialisation, so the process has its CWinApp before
// gtest runs a test.
COleTestApp theApp;

class OleTest : public ::testing::Test {
 protected:
  // Runs before each OleTest case, so no case relies on another one having enabled control
  // hosting.
  void SetUp() override {
    AfxEnableControlContainer();
    CLSID clsid;
    // A fatal failure in SetUp makes gtest skip the test body, so a missing registration shows as
    // this message and not as a row of hosting failures.
    ASSERT_EQ(S_OK, ::CLSIDFromProgID(TESTCTL_PROGID, &clsid))
        << "the test control is not registered in this Wine prefix (tools/register-controls.sh)";
    // Several tests read AfxGetLastException() to see how a call failed. An exception left by an
    // earlier test could otherwise meet those checks.
    AfxClearLastException();
  }
};

// ---------------------------------------------------------------------------
// A dialog whose template holds the test control, with an event sink map.

class CHostDialog : public CDialog {
 public:
  // With designMode false the user mode question falls through to CDialog; with true the dialog
  // answers it with VARIANT_FALSE.
  explicit CHostDialog(UINT id, bool designMode) : CDialog(id), m_designMode(designMode) {}
  // The event handlers copy what they receive into these fields, and the test compares them after
  // the control has fired.
  std::wstring askText;
  long askNumber = 0;
  int moves = 0;
  short moveButton = 0;
  long moveY = 0;

 protected:
  // TRUE means that value has been filled in. Every other ambient property goes to the base class,
  // whose answer is returned unchanged.
  BOOL OnAmbientProperty(COleControlSite* site, DISPID dispid, VARIANT* value) override {
    if (dispid == DISPID_AMBIENT_USERMODE && m_designMode) {
      value->vt = VT_BOOL;
      value->boolVal = VARIANT_FALSE;
      return TRUE;
    }
    if (dispid == DISPID_AMBIENT_BACKCOLOR) {
      // The colour is 1 + 2 * 256 + 3 * 65536 = 197121, which equals neither the control's start
      // value of -1 nor the button face default seen without an answering container.
      value->vt = VT_I4;
      value->lVal = RGB(1, 2, 3);
      return TRUE;
    }
    return CDialog::OnAmbientProperty(site, dispid, value);
  }
  // The control passes a VARIANT_BOOL by reference while this handler takes a BOOL*. The map's
  // thunk stands between them and turns TRUE into VARIANT_TRUE on the way back.
  void OnAsk(LPCWSTR text, long number, BOOL* answer) {
    askText = text;
    askNumber = number;
    *answer = TRUE;
  }
  // The control sends 1 and "before", so it gets back 1 + 98 = 99 and "back". A by-reference BSTR
  // must be freed before it is replaced; the new one is then the firing side's to free.
  void OnChange(long* value, BSTR* text) {
    *value += 98;
    ::SysFreeString(*text);
    *text = ::SysAllocString(L"back");
  }
  // The control fires 1, 4, 30, 40. Keeping the first and the last value is enough to show a
  // reversed argument list, since moveButton must be 1 and moveY must be 40.
  BOOL OnMove(short button, short, long, long y) {
    moves++;
    moveButton = button;
    moveY = y;
    return TRUE;
  }
  DECLARE_EVENTSINK_MAP()

 private:
  bool m_designMode;
};

// An entry is found by control id and event DISPID together. TESTEVT_UNMAPPED has no entry here,
// and the template test relies on that to see an event refused while the sink is connected.
BEGIN_EVENTSINK_MAP(CHostDialog, CDialog)
  ON_EVENT(CHostDialog, IDC_TEST_CONTROL, TESTEVT_ASK, &CHostDialog::OnAsk)
  ON_EVENT(CHostDialog, IDC_TEST_CONTROL, TESTEVT_CHANGE, &CHostDialog::OnChange)
  ON_EVENT(CHostDialog, IDC_TEST_CONTROL, DISPID_MOUSEMOVE, &CHostDialog::OnMove)
END_EVENTSINK_MAP()

long GetLong(CWnd* host, DISPID id) {
  // No test expects -99, so a get that fails and leaves v untouched cannot pass the caller's
  // comparison. The EXPECT only records the failure, and the value is still returned.
  long v = -99;
  EXPECT_EQ(S_OK, host->GetProperty(id, VT_I4, &v));
  return v;
}

TEST_F(OleTest, WineAtlHostOffersNoEmptyHostAndNoAmbientDispatch) {
  // The probe that decided for the layer's own site: Wine's "AtlAxWin" host
  // exists only once a control is named, and it has neither IAxWinHostWindow
  // nor an ambient IDispatch.
  HMODULE atl = ::LoadLibraryW(L"atl.dll");
  ASSERT_NE(atl, nullptr);
  auto init = (BOOL(WINAPI*)())::GetProcAddress(atl, "AtlAxWinInit");
  auto getHost = (HRESULT(WINAPI*)(HWND, IUnknown**))::GetProcAddress(atl, "AtlAxGetHost");
  ASSERT_TRUE(init && getHost && init());
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, L"probe", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  HWND empty = ::CreateWindowExW(0, L"AtlAxWin", L"", WS_CHILD, 0, 0, 50, 50, owner.m_hWnd, nullptr, nullptr, nullptr);
  ASSERT_NE(empty, nullptr);
  IUnknown* host = nullptr;
  EXPECT_TRUE(FAILED(getHost(empty, &host)));
  // The window text names the control to create. The L"" in front joins with the narrow CLSID
  // macro and makes the whole literal wide.
  HWND named = ::CreateWindowExW(0, L"AtlAxWin", L"" TESTCTL_CLSID_TEXT, WS_CHILD, 0, 0, 50, 50, owner.m_hWnd, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(named, nullptr);
  ASSERT_EQ(S_OK, getHost(named, &host));
  const IID hostWindow = {0xB6EA2050, 0x048A, 0x11D1, {0x82, 0xB9, 0x00, 0xC0, 0x4F, 0xB9, 0x94, 0x2E}};
  const IID ambient = {0xB6EA2051, 0x048A, 0x11D1, {0x82, 0xB9, 0x00, 0xC0, 0x4F, 0xB9, 0x94, 0x2E}};
  void* p = nullptr;
  EXPECT_EQ(E_NOINTERFACE, host->QueryInterface(hostWindow, &p));
  EXPECT_EQ(E_NOINTERFACE, host->QueryInterface(ambient, &p));
  EXPECT_EQ(E_NOINTERFACE, host->QueryInterface(IID_IDispatch, &p));
  // AtlAxGetHost handed out a reference, which has to be given back before the windows go.
  host->Release();
  owner.DestroyWindow();
}

// Both template forms: the control item between two ordinary items.
class TemplateHosting : public OleTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(TemplateHosting, ControlItemIsHostedWithPropertiesMethodsAndEvents) {
  // Design mode is asked for because it gives 0, the opposite of the default 1 that the
  // CreateControl test sees. The 0 can therefore only come from this dialog's own answer.
  CHostDialog dlg(GetParam(), true);
  // The control is sited while the dialog is being created, so it asks for its ambient properties
  // during this call and keeps the answers for later.
  ASSERT_TRUE(dlg.Create(GetParam(), nullptr));
  // The items around the control came through the rewrite whole.
  EXPECT_EQ(L"Before", vqtest::WindowText(::GetDlgItem(dlg.m_hWnd, IDC_TEST_BEFORE)));
  EXPECT_EQ(L"After", vqtest::WindowText(::GetDlgItem(dlg.m_hWnd, IDC_TEST_AFTER)));
  CWnd* host = dlg.GetDlgItem(IDC_TEST_CONTROL);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(AfxGetControlHostClass(), vqtest::ClassOf(host->m_hWnd));
  COleControlSite* site = host->GetControlSite();
  ASSERT_NE(site, nullptr);
  ASSERT_NE(site->m_pDispatch, nullptr);
  EXPECT_EQ((UINT)IDC_TEST_CONTROL, site->m_nID);
  // The site connects the event sink only when the container has map entries. Here the cookie is
  // nonzero; the plain parent window in the CreateControl test leaves it 0.
  EXPECT_NE(0u, site->m_dwEventSink);
  EXPECT_TRUE(::IsEqualIID(site->m_iidEvents, DIID_MfcTestControlEvents));
  EXPECT_EQ(host->GetControlUnknown(), site->m_pObject);
  // The control window sits in the host.
  EXPECT_NE(::GetWindow(host->m_hWnd, GW_CHILD), nullptr);

  // Ambient properties as the container answered them.
  EXPECT_EQ(0, GetLong(host, TESTCTL_USERMODE));
  // The colour has gone from the dialog through the site into the control, which stored it when it
  // was sited, and comes back here as an ordinary property.
  EXPECT_EQ((long)RGB(1, 2, 3), GetLong(host, TESTCTL_BACKCOLOR));

  // Properties by DISPID, and by name.
  EXPECT_EQ(S_OK, host->SetProperty(TESTCTL_CAPTION, VT_BSTR, L"abc"));
  CString caption;
  EXPECT_EQ(S_OK, host->GetProperty(TESTCTL_CAPTION, VT_BSTR, &caption));
  EXPECT_EQ(CString(L"abc"), caption);
  // Automation names are matched without regard to case, so this spelling must still find "Count".
  // The cast is needed because GetIDsOfNames takes a non-const pointer, although it only reads the
  // name.
  LPOLESTR name = const_cast<LPOLESTR>(L"cOUNT");
  DISPID id = 0;
  ASSERT_EQ(S_OK, site->m_pDispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
  EXPECT_EQ(TESTCTL_COUNT, id);
  // The put goes through the looked-up id and the get below through the constant, so the two
  // routes must reach the same member.
  EXPECT_EQ(S_OK, host->SetProperty(id, VT_I4, 17));
  EXPECT_EQ(17, GetLong(host, TESTCTL_COUNT));

  // A method with two arguments, in order.
  VARIANT r;
  ::VariantInit(&r);
  // The C++ types of 40L and 2 decide how they are packed, so no parameter type list is given. The
  // control adds them to 42.
  EXPECT_EQ(S_OK, host->InvokeHelper(TESTCTL_ADD, DISPATCH_METHOD, &r, 40L, 2));
  EXPECT_EQ(VT_I4, r.vt);
  EXPECT_EQ(42, r.lVal);

  // Events: arguments in, by-reference answers back in the caller's types.
  EXPECT_EQ(S_OK, host->InvokeHelper(TESTCTL_ASK, DISPATCH_METHOD, &r, L"question?"));
  EXPECT_EQ(VT_BOOL, r.vt);
  EXPECT_EQ(VARIANT_TRUE, r.boolVal);
  EXPECT_EQ(L"question?", dlg.askText);
  EXPECT_EQ(7, dlg.askNumber);
  EXPECT_EQ(99, GetLong(host, TESTCTL_LASTLONG));
  CString last;
  EXPECT_EQ(S_OK, host->GetProperty(TESTCTL_LASTTEXT, VT_BSTR, &last));
  EXPECT_EQ(CString(L"back"), last);

  // A stock event is an ordinary DISPID; an event without an entry is refused.
  EXPECT_EQ(1, GetLong(host, TESTCTL_MOVE));
  EXPECT_EQ(1, dlg.moves);
  EXPECT_EQ(1, dlg.moveButton);
  EXPECT_EQ(40, dlg.moveY);
  // The sink is still connected at this point. The 0 comes from the missing map entry, not from a
  // missing connection.
  EXPECT_EQ(0, GetLong(host, TESTCTL_UNMAPPED));
  dlg.DestroyWindow();
}

// Each template id becomes a test of its own, and GetParam() passes it to both the constructor and
// Create.
INSTANTIATE_TEST_SUITE_P(BothForms, TemplateHosting, ::testing::Values((UINT)IDD_CONTROL_EX, (UINT)IDD_CONTROL_OLD));

TEST_F(OleTest, CreateControlHostsByClassAndProgIdWithDefaultAmbients) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, L"container", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
  CWnd byClass, byName;
  // The first control is named by class id and made visible; the second is named by ProgID with
  // style 0 and so must stay hidden.
  ASSERT_TRUE(byClass.CreateControl(CLSID_MfcTestControl, L"first", WS_VISIBLE, CRect(0, 0, 120, 80), &parent, 501));
  ASSERT_TRUE(byName.CreateControl(TESTCTL_PROGID, nullptr, 0, CRect(0, 0, 20, 20), &parent, 502));
  EXPECT_EQ(L"first", vqtest::WindowText(byClass.m_hWnd));
  EXPECT_FALSE(byName.IsWindowVisible());
  // No answer from the container: the site's defaults (user mode on).
  EXPECT_EQ(1, GetLong(&byClass, TESTCTL_USERMODE));
  // An OLE colour with the high bit set holds a system colour index in its low byte. COLOR_BTNFACE
  // is 15, so the expected value is 0x8000000F.
  EXPECT_EQ((long)(0x80000000 | COLOR_BTNFACE), GetLong(&byName, TESTCTL_BACKCOLOR));
  // No sink map entries: nothing connected.
  EXPECT_EQ(0u, byClass.GetControlSite()->m_dwEventSink);
  // The control fires the same event as in the template test, but with no sink connected it
  // reaches nobody and the answer is 0.
  EXPECT_EQ(0, GetLong(&byClass, TESTCTL_MOVE));
  // The control follows its host's size.
  byClass.MoveWindow(0, 0, 90, 30);
  // The control's window is the host's first child. MoveWindow sends its size messages before it
  // returns, so the new size can be read at once.
  RECT inner;
  ::GetClientRect(::GetWindow(byClass.m_hWnd, GW_CHILD), &inner);
  EXPECT_EQ(90, inner.right);
  EXPECT_EQ(30, inner.bottom);

  CWnd missing;
  // A class id that cannot be created must give FALSE and leave no half-made host window behind.
  EXPECT_FALSE(missing.CreateControl(L"{00000000-1111-2222-3333-444444444444}", nullptr, 0, CRect(0, 0, 5, 5), &parent, 503));
  EXPECT_EQ(nullptr, missing.m_hWnd);
  // An unknown ProgID already fails at the lookup of its class id. The caller gets FALSE and finds
  // a COleException as the last exception; nothing is thrown past the call.
  EXPECT_FALSE(missing.CreateControl(L"No.Such.Control", nullptr, 0, CRect(0, 0, 5, 5), &parent, 504));
  ASSERT_NE(AfxGetLastException(), nullptr);
  EXPECT_TRUE(AfxGetLastException()->IsKindOf(RUNTIME_CLASS(COleException)));

  // DestroyWindow clears m_hWnd, so the handle is saved first. Afterwards it serves only as a key,
  // to show that the site has left the lookup table.
  HWND hostWnd = byClass.m_hWnd;
  byClass.DestroyWindow();
  EXPECT_EQ(nullptr, AfxGetControlSite(hostWnd));
  parent.DestroyWindow();
}

TEST_F(OleTest, FailedCallsAnswerTheirResultAndRecordTheError) {
  CWnd parent, host;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, L"container", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  ASSERT_TRUE(host.CreateControl(CLSID_MfcTestControl, nullptr, 0, CRect(0, 0, 20, 20), &parent, 7));
  long v = 0;
  // The control's DISPIDs run from 1 to 11, so 77 falls out of its switch. The same code must come
  // back as the result and in the recorded exception.
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, host.GetProperty(77, VT_I4, &v));
  ASSERT_NE(AfxGetLastException(), nullptr);
  ASSERT_TRUE(AfxGetLastException()->IsKindOf(RUNTIME_CLASS(COleException)));
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, static_cast<COleException*>(AfxGetLastException())->m_sc);

  // The control returns E_FAIL with a text. The caller sees DISP_E_EXCEPTION, while the text and
  // the original E_FAIL travel in the recorded exception.
  EXPECT_EQ(DISP_E_EXCEPTION, host.InvokeHelper(TESTCTL_FAIL, DISPATCH_METHOD, nullptr));
  // COleDispatchException is a class beside COleException, not below it, so the type must be
  // confirmed before the cast.
  ASSERT_TRUE(AfxGetLastException()->IsKindOf(RUNTIME_CLASS(COleDispatchException)));
  auto* e = static_cast<COleDispatchException*>(AfxGetLastException());
  EXPECT_EQ(CString(L"broken on purpose"), e->m_strDescription);
  EXPECT_EQ(E_FAIL, e->m_scError);

  // A driver over the same control: one reference per copy.
  COleDispatchDriver driver;
  COleControlSite* site = host.GetControlSite();
  // AttachDispatch takes over a reference without adding one. Without this AddRef, ReleaseDispatch
  // below would give up the reference that belongs to the site.
  site->m_pDispatch->AddRef();
  driver.AttachDispatch(site->m_pDispatch);
  {
    // The copy holds its own reference and drops it at the end of the block. The get that follows
    // shows that the original driver can still be used.
    COleDispatchDriver copy(driver);
    EXPECT_EQ(S_OK, copy.SetProperty(TESTCTL_COUNT, VT_I4, 5));
  }
  EXPECT_EQ(S_OK, driver.GetProperty(TESTCTL_COUNT, VT_I4, &v));
  EXPECT_EQ(5, v);
  // The control answers 5 as a long. Asked for as VT_BOOL it is converted, and any nonzero number
  // becomes true.
  BOOL big = FALSE;
  EXPECT_EQ(S_OK, driver.GetProperty(TESTCTL_COUNT, VT_BOOL, &big));
  EXPECT_TRUE(big);
  driver.ReleaseDispatch();
  // A driver without an object answers with an error code, so callers need not test for one before
  // each call.
  EXPECT_EQ(E_POINTER, driver.InvokeHelper(TESTCTL_ADD, DISPATCH_METHOD, nullptr, 1, 2));
  // A control made by ProgID without a host answers calls too.
  ASSERT_TRUE(driver.CreateDispatch(TESTCTL_PROGID));
  VARIANT sum;
  ::VariantInit(&sum);
  // An int and a short are packed differently, but the control reads both as long: 1 + 2 = 3.
  EXPECT_EQ(S_OK, driver.InvokeHelper(TESTCTL_ADD, DISPATCH_METHOD, &sum, 1, (short)2));
  EXPECT_EQ(3, sum.lVal);
  // A failed CreateDispatch must leave the driver's present object in place. The Add call after
  // these two failures only succeeds if the control created above is still attached.
  EXPECT_FALSE(driver.CreateDispatch(L"No.Such.Object"));
  EXPECT_FALSE(driver.CreateDispatch(CLSID_NULL));
  EXPECT_EQ(S_OK, driver.InvokeHelper(TESTCTL_ADD, DISPATCH_METHOD, &sum, 2, 2));
  host.DestroyWindow();
  parent.DestroyWindow();
}

// ---------------------------------------------------------------------------
// The thunks alone

class CThunkTarget : public CCmdTarget {
 public:
  // Counts the handlers that ran, except Flag, so a test can tell a refused call from one that
  // reached its target.
  int calls = 0;
  long a = 0;
  std::wstring b;
  // The text is copied because y may point to a string that was converted for this call only.
  void Pair(long x, LPCWSTR y) {
    calls++;
    a = x;
    b = y;
  }
  // The start value is neither TRUE (1) nor VARIANT_TRUE (-1), so a handler that was not reached,
  // or a value passed on unconverted, shows up.
  BOOL flag = -5;
  void Flag(BOOL f) { flag = f; }
  void SetBool(BOOL* out) { *out = TRUE; calls++; }
  void SetLong(long* out) { *out = 1234; calls++; }
  void SetShort(short* out) { *out = -1; calls++; }
  // Follows the rule for by-reference strings: the old one is freed here, and the caller owns the
  // new one.
  void SetText(BSTR* out) {
    ::SysFreeString(*out);
    *out = ::SysAllocString(L"new");
    calls++;
  }
  // VariantClear releases whatever the caller's variant held before its type tag is overwritten; a
  // string would leak otherwise.
  void Variant(VARIANT* v) {
    ::VariantClear(v);
    v->vt = VT_I4;
    v->lVal = 5;
    calls++;
  }
};

// An argument list of up to two variants. params points into this object's own v, so an Args must
// not be copied: the copy would still refer to the first object's array. cArgs starts at 0 and
// each test sets it.
struct Args {
  VARIANT v[2];
  DISPPARAMS params{v, nullptr, 0, 0};
  Args() {
    ::VariantInit(&v[0]);
    ::VariantInit(&v[1]);
  }
  ~Args() {
    ::VariantClear(&v[0]);
    ::VariantClear(&v[1]);
  }
};

TEST(OleThunks, ArgumentsConvertLastFirstAndCountsMustMatch) {
  CThunkTarget t;
  Args args;
  // rgvarg holds the last argument first.
  args.v[1].vt = VT_BSTR;
  // The types are crossed on purpose of the check below: a string goes to the long parameter and a
  // short to the text parameter.
  args.v[1].bstrVal = ::SysAllocString(L"12");
  args.v[0].vt = VT_I2;
  args.v[0].iVal = 3;
  args.params.cArgs = 2;
  // v[1] holds the first argument, so "12" becomes x = 12, and v[0] holds the second, so 3 becomes
  // the text "3".
  EXPECT_EQ(S_OK, (AfxDispCall<CThunkTarget, &CThunkTarget::Pair>::Call(&t, &args.params, nullptr)));
  EXPECT_EQ(12, t.a);
  EXPECT_EQ(L"3", t.b);
  args.params.cArgs = 1;
  // The count is compared before the handler runs, so a short list never reaches Pair.
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, (AfxDispCall<CThunkTarget, &CThunkTarget::Pair>::Call(&t, &args.params, nullptr)));
  ::VariantClear(&args.v[1]);
  args.v[1].vt = VT_BSTR;
  args.v[1].bstrVal = ::SysAllocString(L"twelve");
  args.params.cArgs = 2;
  // "twelve" cannot become a long. The call fails as a whole, and Pair does not run with only some
  // of its arguments converted.
  EXPECT_EQ(DISP_E_TYPEMISMATCH, (AfxDispCall<CThunkTarget, &CThunkTarget::Pair>::Call(&t, &args.params, nullptr)));
  // Three calls were made and only the first one reached the handler.
  EXPECT_EQ(1, t.calls);
  // A boolean argument reaches a BOOL parameter as TRUE, not as VARIANT_TRUE.
  Args flag;
  flag.v[0].vt = VT_BOOL;
  flag.v[0].boolVal = VARIANT_TRUE;
  flag.params.cArgs = 1;
  EXPECT_EQ(S_OK, (AfxDispCall<CThunkTarget, &CThunkTarget::Flag>::Call(&t, &flag.params, nullptr)));
  EXPECT_EQ(TRUE, t.flag);
}

TEST(OleThunks, ByReferenceValuesGoBackInTheCallersType) {
  CThunkTarget t;
  // vt is the type of the caller's variable, and the thunk fixes the type of the handler's
  // parameter. TRUE from SetBool must arrive as -1 in a VT_BOOL but as 1 in a VT_I4; -1 from
  // SetShort keeps its sign in a VT_I4 and counts as true in a VT_BOOL.
  struct Case {
    VARTYPE vt;
    AFX_PDISPTHUNK thunk;
    long expected;  // the caller's variable afterwards, read in its own type
  } cases[] = {
      {VT_BOOL, &AfxDispCall<CThunkTarget, &CThunkTarget::SetBool>::Call, VARIANT_TRUE},
      {VT_I4, &AfxDispCall<CThunkTarget, &CThunkTarget::SetBool>::Call, 1},
      {VT_I2, &AfxDispCall<CThunkTarget, &CThunkTarget::SetLong>::Call, 1234},
      {VT_I4, &AfxDispCall<CThunkTarget, &CThunkTarget::SetShort>::Call, -1},
      {VT_BOOL, &AfxDispCall<CThunkTarget, &CThunkTarget::SetShort>::Call, VARIANT_TRUE},
  };
  for (const Case& c : cases) {
    // One piece of storage plays the caller's variable for all three types. It is read back
    // through the member that fits vt, because the other members would show a different width.
    union {
      VARIANT_BOOL b;
      short s;
      long l;
    } slot{};
    Args args;
    args.v[0].vt = (VARTYPE)(c.vt | VT_BYREF);
    args.v[0].byref = &slot;
    args.params.cArgs = 1;
    ASSERT_EQ(S_OK, c.thunk(&t, &args.params, nullptr)) << c.vt;
    long got = c.vt == VT_I4 ? slot.l : c.vt == VT_I2 ? slot.s : slot.b;
    EXPECT_EQ(c.expected, got) << "type " << c.vt;
    args.v[0].vt = VT_EMPTY;  // the slot is not the variant's to clear
  }

  // The handler frees "old" and stores "new" in this variable, which the test then frees itself.
  BSTR text = ::SysAllocString(L"old");
  Args args;
  args.v[0].vt = VT_BSTR | VT_BYREF;
  args.v[0].pbstrVal = &text;
  args.params.cArgs = 1;
  ASSERT_EQ(S_OK, (AfxDispCall<CThunkTarget, &CThunkTarget::SetText>::Call(&t, &args.params, nullptr)));
  EXPECT_STREQ(L"new", text);
  ::SysFreeString(text);

  // A long into a variant passed by reference; a VARIANT* parameter is the caller's variant.
  VARIANT inner;
  ::VariantInit(&inner);
  // The variant starts as a string to show that its type may change: a long written back makes it
  // VT_I4 with 1234, not the text "1234".
  inner.vt = VT_BSTR;
  inner.bstrVal = ::SysAllocString(L"7");
  args.v[0].vt = VT_VARIANT | VT_BYREF;
  args.v[0].pvarVal = &inner;
  ASSERT_EQ(S_OK, (AfxDispCall<CThunkTarget, &CThunkTarget::SetLong>::Call(&t, &args.params, nullptr)));
  EXPECT_EQ(VT_I4, inner.vt);
  EXPECT_EQ(1234, inner.lVal);
  // The same reference now leads to a variant holding 1234. The handler clears that variant and
  // sets it to 5 directly, with no conversion in between.
  ASSERT_EQ(S_OK, (AfxDispCall<CThunkTarget, &CThunkTarget::Variant>::Call(&t, &args.params, nullptr)));
  EXPECT_EQ(5, inner.lVal);
  // inner is declared after args and goes out of scope first, so the argument must stop pointing
  // to it before the Args destructor runs.
  args.v[0].vt = VT_EMPTY;
  ::VariantClear(&inner);
}

// ---------------------------------------------------------------------------
// Automation objects

class CAutoThing : public CCmdTarget {
  // Gives the class a creation function in its runtime class, which COleObjectFactory needs to
  // make objects from RUNTIME_CLASS.
  DECLARE_DYNCREATE(CAutoThing)
 public:
  // Automation must be enabled before GetIDispatch is called. The application lock is held for the
  // object's whole life, so AfxOleCanExitApp() answers FALSE until the destructor takes it back.
  CAutoThing() {
    EnableAutomation();
    AfxOleLockApp();
    ++s_live;
  }
  ~CAutoThing() override {
    AfxOleUnlockApp();
    --s_live;
  }
  // The number of objects alive. The tests use it to see that the last Release really deletes an
  // object.
  static int s_live;
  long m_count = 3;

 protected:
  CString GetName() { return L"thing"; }
  long GetCount() { return m_count; }
  void SetCount(long v) { m_count = v; }
  CString GetItem(long i) {
    CString s;
    s.Format(L"item %ld", i);
    return s;
  }
  // FALSE means that no reference is added, so the one from construction passes to the caller.
  // With TRUE the caller's release would leave one over and the child would never be deleted.
  LPDISPATCH Child() { return (new CAutoThing)->GetIDispatch(FALSE); }
  long Sum(long a, long b) { return a + b; }
  DECLARE_DISPATCH_MAP()
};
int CAutoThing::s_live = 0;
IMPLEMENT_DYNCREATE(CAutoThing, CCmdTarget)

BEGIN_DISPATCH_MAP(CAutoThing, CCmdTarget)
  DISP_PROPERTY_RO(CAutoThing, "Name", &CAutoThing::GetName)
  DISP_PROPERTY_EX(CAutoThing, "Count", &CAutoThing::GetCount, &CAutoThing::SetCount)
  DISP_PROPERTY_PARAM_RO(CAutoThing, "Item", &CAutoThing::GetItem)
  DISP_FUNCTION(CAutoThing, "Child", &CAutoThing::Child)
  DISP_FUNCTION_ID(CAutoThing, "Sum", 42, &CAutoThing::Sum)
END_DISPATCH_MAP()

DISPID IdOf(IDispatch* d, const wchar_t* name) {
  LPOLESTR n = const_cast<LPOLESTR>(name);
  DISPID id = -1;
  // A name that is not found becomes -1, which is also the value of DISPID_UNKNOWN.
  return SUCCEEDED(d->GetIDsOfNames(IID_NULL, &n, 1, 0, &id)) ? id : -1;
}

TEST(OleAutomation, DispatchMapAnswersByNameAndDispid) {
  auto* thing = new CAutoThing;
  // d stands for the object's first reference, not an added one, so the single Release near the
  // end of the test deletes the object.
  IDispatch* d = thing->GetIDispatch(FALSE);
  EXPECT_EQ(thing, CCmdTarget::FromIDispatch(d));
  EXPECT_FALSE(AfxOleCanExitApp());
  // Entries without an explicit id are numbered by their place in the map, from 1: Name, Count,
  // Item and Child get 1 to 4. Sum would be 5 but states 42. Moving a map entry changes these
  // numbers.
  struct Name {
    const wchar_t* name;
    DISPID id;
  } names[] = {{L"name", 1}, {L"COUNT", 2}, {L"Item", 3}, {L"child", 4}, {L"Sum", 42}, {L"Nope", -1}};
  for (const Name& n : names) EXPECT_EQ(n.id, IdOf(d, n.name)) << n.name;

  // FALSE keeps the driver from releasing d in its destructor. The test releases d by hand while
  // the driver is still in scope, so a second release would touch a deleted object.
  COleDispatchDriver driver(d, FALSE);
  CString text;
  EXPECT_EQ(S_OK, driver.GetProperty(1, VT_BSTR, &text));
  EXPECT_EQ(CString(L"thing"), text);
  EXPECT_EQ(S_OK, driver.SetProperty(2, VT_I4, 9));
  EXPECT_EQ(9, thing->m_count);
  VARIANT r;
  ::VariantInit(&r);
  // A property with a parameter is read like a method call: the index 2 goes along with the get
  // and comes back as "item 2".
  EXPECT_EQ(S_OK, driver.InvokeHelper(3, DISPATCH_PROPERTYGET, &r, 2));
  EXPECT_STREQ(L"item 2", r.bstrVal);
  ::VariantClear(&r);
  EXPECT_EQ(S_OK, driver.InvokeHelper(42, DISPATCH_METHOD, &r, 20, 22L));
  EXPECT_EQ(42, r.lVal);
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, driver.InvokeHelper(42, DISPATCH_METHOD, &r, 20));

  // A read-only property refuses a put with the automation "set not supported" error.
  EXPECT_EQ(DISP_E_EXCEPTION, driver.SetProperty(1, VT_BSTR, L"other"));
  ASSERT_TRUE(AfxGetLastException()->IsKindOf(RUNTIME_CLASS(COleDispatchException)));
  EXPECT_EQ(CTL_E_SETNOTSUPPORTED, static_cast<COleDispatchException*>(AfxGetLastException())->m_scError);

  // A method answering a new object: it lives by its reference.
  EXPECT_EQ(S_OK, driver.InvokeHelper(4, DISPATCH_METHOD, &r));
  // r holds the child's only reference, so clearing the variant brings the count from 2 back to 1.
  ASSERT_EQ(VT_DISPATCH, r.vt);
  EXPECT_EQ(2, CAutoThing::s_live);
  ::VariantClear(&r);
  EXPECT_EQ(1, CAutoThing::s_live);
  d->Release();  // the first reference: the object deletes itself
  EXPECT_EQ(0, CAutoThing::s_live);
  EXPECT_TRUE(AfxOleCanExitApp());
}

TEST(OleAutomation, FactoryMakesObjectsOfItsClass) {
  const CLSID clsid = {0xDE14FC77, 0x21EB, 0x4722, {0x9F, 0xDC, 0x6D, 0x0A, 0x04, 0xBA, 0x83, 0xD5}};
  COleObjectFactory factory(clsid, RUNTIME_CLASS(CAutoThing), FALSE, L"OleTests.Thing");
  EXPECT_STREQ(L"OleTests.Thing", factory.GetProgID());
  IDispatch* d = nullptr;
  // CreateInstance is called on the factory object itself, so the class does not have to be
  // registered for this test.
  ASSERT_EQ(S_OK, factory.CreateInstance(nullptr, IID_IDispatch, (void**)&d));
  EXPECT_EQ(1, CAutoThing::s_live);
  EXPECT_EQ(42, IdOf(d, L"SUM"));
  void* p = nullptr;
  EXPECT_EQ(E_NOINTERFACE, d->QueryInterface(IID_IOleObject, &p));
  // d has to be the only reference. Had the factory kept the one from construction, s_live would
  // stay at 1.
  d->Release();
  EXPECT_EQ(0, CAutoThing::s_live);
  // CCmdTarget has runtime type information but no creation function, so the factory has nothing
  // to call and answers E_FAIL.
  COleObjectFactory noClass(clsid, RUNTIME_CLASS(CCmdTarget), FALSE, L"OleTests.None");
  EXPECT_EQ(E_FAIL, noClass.CreateInstance(nullptr, IID_IDispatch, (void**)&d));
}

// ---------------------------------------------------------------------------
// Variants and pictures

TEST(OleVariant, ConstructorsAndChanges) {
  // The type argument changes the stored value as well as the tag: 1L given as VT_BOOL is kept as
  // VARIANT_TRUE, which is -1.
  COleVariant l(5L), b(1L, VT_BOOL), t(L"text"), s((short)3), e(DISP_E_PARAMNOTFOUND, VT_ERROR);
  EXPECT_EQ(VT_I4, l.vt);
  EXPECT_EQ(VARIANT_TRUE, b.boolVal);
  EXPECT_STREQ(L"text", t.bstrVal);
  EXPECT_EQ(VT_I2, s.vt);
  EXPECT_EQ(VT_ERROR, e.vt);
  // The copy must have its own string, because both variants free theirs when they are destroyed.
  COleVariant copy(t);
  EXPECT_NE(copy.bstrVal, t.bstrVal);
  EXPECT_TRUE(copy.ChangeType(VT_I4, COleVariant(L"41")));
  EXPECT_EQ(41, copy.lVal);
  // A conversion that fails returns FALSE and leaves the target alone, so copy still holds 41 from
  // the step before.
  EXPECT_FALSE(copy.ChangeType(VT_I4, COleVariant(L"x")));
  EXPECT_EQ(41, copy.lVal);
  CBstr bstr(L"abc");
  EXPECT_EQ(3u, bstr.Length());
  // Detach hands the string to the caller and leaves the object empty, so the test has to free
  // raw.
  BSTR raw = bstr.Detach();
  EXPECT_EQ(nullptr, (BSTR)bstr);
  ::SysFreeString(raw);
}

TEST(OlePicture, BitmapPictureDispatchesRendersAndKeepsOwnership) {
  HDC screen = ::GetDC(nullptr);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 8, 8);
  HDC source = ::CreateCompatibleDC(screen);
  // A bitmap can be selected into only one device context at a time. It is put back out below,
  // before the picture has to select it for drawing.
  HGDIOBJ old = ::SelectObject(source, bitmap);
  HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 8, 8};
  ::FillRect(source, &all, red);
  ::SelectObject(source, old);
  ::DeleteObject(red);
  ::DeleteDC(source);
  {
    CPictureHolder holder;
    EXPECT_EQ(PICTYPE_UNINITIALIZED, holder.GetType());
    ASSERT_TRUE(holder.CreateFromBitmap(bitmap, nullptr, FALSE));
    EXPECT_EQ(PICTYPE_BITMAP, holder.GetType());
    // The holder returns an added reference. The driver made from it takes that over and releases
    // it at the end of the block.
    LPPICTUREDISP disp = holder.GetPictureDispatch();
    ASSERT_NE(disp, nullptr);
    COleDispatchDriver driver(disp);
    long handle = 0;
    EXPECT_EQ(S_OK, driver.GetProperty(DISPID_PICT_HANDLE, VT_I4, &handle));
    EXPECT_EQ((long)(LONG_PTR)bitmap, handle);

    CDC target;
    // CDC deletes the context it holds. At the end the context is detached first, so that it is
    // deleted once only.
    target.Attach(::CreateCompatibleDC(screen));
    HBITMAP canvas = ::CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ oldCanvas = ::SelectObject(target.GetSafeHdc(), canvas);
    ::PatBlt(target.GetSafeHdc(), 0, 0, 16, 16, WHITENESS);
    // The 8 by 8 picture is drawn into the square from 4 to 12. The pixel at (6, 6) lies inside
    // and turns red, while (1, 1) lies outside and keeps the white background.
    holder.Render(&target, CRect(4, 4, 12, 12), CRect(0, 0, 16, 16));
    EXPECT_EQ(RGB(255, 0, 0), ::GetPixel(target.GetSafeHdc(), 6, 6));
    EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(target.GetSafeHdc(), 1, 1));
    ::SelectObject(target.GetSafeHdc(), oldCanvas);
    ::DeleteObject(canvas);
    ::DeleteDC(target.Detach());
    // The holder lets go of the bitmap picture and holds an empty one, whose type differs from a
    // holder that never had a picture. The driver's reference keeps the first picture alive until
    // the block ends.
    ASSERT_TRUE(holder.CreateEmpty());
    EXPECT_EQ(PICTYPE_NONE, holder.GetType());
  }
  // GetObjectW returns 0 for a handle that no longer exists, which makes it a test of whether the
  // bitmap was deleted.
  BITMAP info;
  EXPECT_NE(0, ::GetObjectW(bitmap, sizeof(info), &info));  // not the picture's to delete
  {
    CPictureHolder owner;
    ASSERT_TRUE(owner.CreateFromBitmap(bitmap, nullptr, TRUE));
  }
  EXPECT_EQ(0, ::GetObjectW(bitmap, sizeof(info), &info));  // deleted with the picture
  ::ReleaseDC(nullptr, screen);
}

}  // namespace
