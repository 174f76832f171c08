// The runtime controls hosted in a window of this process, created by their
// class ids through the framework's control container: the members called by
// their dispatch ids and types, the definition elements and image objects,
// a form started and run in the X control, every event of both fired through
// the test channel with its tabled signature (out arguments written back by
// the sink), and the call log of it all.
#include <gtest/gtest.h>
#include <mfclayer.h>
#include <VqTestFiles.h>
#include <VqTestSupport.h>
#include <qz/QzProject.h>
#include <qz/QzRuntimeControl.h>
#include <qz/QzRuntimeDispids.h>
#include <qz/QzRuntimeIds.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace QzRuntime;

namespace {

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"VelquinXTests") {}
};
CTestApp theApp;

std::wstring ProgramFolder() { return vqtest::TestProgramFolder(); }

std::wstring StartXml() { return ProgramFolder() + L"fixture\\project\\start.xml"; }

std::wstring LogPath() {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  return std::wstring(tmp) + L"velquinx_calls_" + std::to_wstring(GetCurrentProcessId()) + L".log";
}

std::string ReadLog() { return vqtest::ReadFileBytes(LogPath()); }

std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += c < 0x80 ? (char)c : '?';
  return s;
}

// The signature letters of what a sink received.
char LetterOf(VARTYPE vt) {
  bool out = (vt & VT_BYREF) != 0;
  char c = '?';
  switch (vt & VT_TYPEMASK) {
    case VT_DISPATCH: c = 'o'; break;
    case VT_BSTR: c = 's'; break;
    case VT_I4: c = 'i'; break;
    case VT_BOOL: c = 'b'; break;
    case VT_I2: c = 'h'; break;
    case VT_VARIANT: c = 'v'; break;
  }
  return out ? (char)(c - 32) : c;
}

// A plain event sink: records each event's arguments as signature letters
// and writes the out arguments (TRUE, 42, "back", the text "v").
class RecordingSink : public IDispatch {
 public:
  struct Call {
    DISPID dispid;
    std::string letters;
    std::wstring firstText;  // the first text argument in
  };
  explicit RecordingSink(REFIID iid) : m_iid(iid) {}
  std::vector<Call> calls;
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == m_iid) {
      *out = static_cast<IDispatch*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override {
    Call c{id, "", L""};
    for (int i = (int)p->cArgs - 1; i >= 0; --i) {  // natural order
      VARIANT& a = p->rgvarg[i];
      c.letters += LetterOf(a.vt);
      if (a.vt == VT_BSTR && c.firstText.empty() && a.bstrVal) c.firstText = a.bstrVal;
      switch (a.vt) {
        case VT_BOOL | VT_BYREF: *a.pboolVal = VARIANT_TRUE; break;
        case VT_I4 | VT_BYREF: *a.plVal = 42; break;
        case VT_BSTR | VT_BYREF:
          SysFreeString(*a.pbstrVal);
          *a.pbstrVal = SysAllocString(L"back");
          break;
        case VT_VARIANT | VT_BYREF:
          VariantClear(a.pvarVal);
          a.pvarVal->vt = VT_BSTR;
          a.pvarVal->bstrVal = SysAllocString(L"v");
          break;
      }
    }
    calls.push_back(c);
    return S_OK;
  }
  bool Got(DISPID id) const {
    for (const Call& c : calls)
      if (c.dispid == id) return true;
    return false;
  }

 private:
  IID m_iid;
};

// Connects a sink to a control's outgoing dispinterface; answers the cookie.
DWORD Connect(IUnknown* control, REFIID iid, IDispatch* sink) {
  IConnectionPointContainer* cpc = nullptr;
  IConnectionPoint* cp = nullptr;
  DWORD cookie = 0;
  if (SUCCEEDED(control->QueryInterface(IID_IConnectionPointContainer, (void**)&cpc))) {
    if (SUCCEEDED(cpc->FindConnectionPoint(iid, &cp))) {
      cp->Advise(sink, &cookie);
      cp->Release();
    }
    cpc->Release();
  }
  return cookie;
}

// A host window whose event sink map declares X events 5 and 7 of its
// control 1000 with their tabled signatures, as a form window does.
class CFormHost : public CWnd {
 public:
  std::wstring id, url;
  long width = 0;
  void OnNewWindow(IDispatch* form, LPCWSTR a, LPCWSTR b, LPCWSTR c, LPCWSTR d, long x, long y, long w, long h,
                   BOOL* handled, long* result) {
    id = a;
    url = b;
    width = w;
    *handled = TRUE;
    *result = 77;
  }
  void OnModal(IDispatch*, LPCWSTR, LPCWSTR, LPCWSTR, long, long, long, long, VARIANT* answer, BOOL* handled) {
    VariantClear(answer);
    answer->vt = VT_I4;
    answer->lVal = 5;
    *handled = TRUE;
  }
  DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CFormHost, CWnd)
  ON_EVENT(CFormHost, 1000, 5, &CFormHost::OnNewWindow)
  ON_EVENT(CFormHost, 1000, 7, &CFormHost::OnModal)
END_EVENTSINK_MAP()

class RuntimeControls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DeleteFileW(LogPath().c_str());
    SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", LogPath().c_str());
    AfxEnableControlContainer();
  }
  void SetUp() override {
    CLSID clsid;
    ASSERT_EQ(S_OK, CLSIDFromProgID(QZ_PROGID_VELQUIN_X, &clsid)) << "VelquinX320U.ocx is not registered";
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"Runtime controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              40, 40, 640, 420, nullptr, nullptr));
    ASSERT_TRUE(p.CreateControl(CLSID_QzVelquinP320U, nullptr, WS_CHILD, CRect(0, 0, 0, 0), &host, 1001));
    CRect r;
    host.GetClientRect(&r);
    ASSERT_TRUE(x.CreateControl(CLSID_QzVelquinX320U, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, &host, 1000));
    pCookie = Connect(p.GetControlUnknown(), DIID_QzVelquinPEvents320U, &pSink);
    xCookie = Connect(x.GetControlUnknown(), DIID_QzVelquinXEvents320U, &xSink);
    ASSERT_NE(pCookie, 0u);
    ASSERT_NE(xCookie, 0u);
    xName = XName();
  }
  void TearDown() override {
    if (x.m_hWnd) x.DestroyWindow();
    if (p.m_hWnd) p.DestroyWindow();
    if (host.m_hWnd) host.DestroyWindow();
  }
  // The X control's name in the log: X controls are counted from 1000 in
  // the order they are made, one by each SetUp.
  std::wstring XName() {
    static int made = 999;
    return L"X#" + std::to_wstring(++made);
  }
  bool StartApplication() {
    VARIANT r;
    VariantInit(&r);
    if (p.InvokeHelper(kPStart, DISPATCH_METHOD, &r, L"Fixture", StartXml().c_str()) != S_OK) return false;
    return r.vt == VT_BOOL && r.boolVal;
  }
  IDispatch* Element(const wchar_t* name) {
    VARIANT r;
    VariantInit(&r);
    EXPECT_EQ(S_OK, p.InvokeHelper(kPElement, DISPATCH_METHOD, &r, name));
    EXPECT_EQ(VT_DISPATCH, r.vt);
    return r.vt == VT_DISPATCH ? r.pdispVal : nullptr;
  }
  static std::wstring Get(IDispatch* d, DISPID id, const wchar_t* arg = nullptr) {
    COleDispatchDriver drv(d, FALSE);
    VARIANT r;
    VariantInit(&r);
    if (arg) drv.InvokeHelper(id, DISPATCH_PROPERTYGET, &r, arg);
    else drv.InvokeHelper(id, DISPATCH_PROPERTYGET, &r);
    std::wstring s = r.vt == VT_BSTR ? r.bstrVal : (r.vt == VT_I4 ? L"i" + std::to_wstring(r.lVal) : L"?");
    VariantClear(&r);
    return s;
  }
  // Starts the form of property 3 and waits for its loaded event.
  void StartForm(const wchar_t* url) {
    VARIANT shared;
    VariantInit(&shared);
    ASSERT_EQ(S_OK, p.InvokeHelper(kPShared, DISPATCH_METHOD, &shared));
    ASSERT_EQ(VT_UNKNOWN, shared.vt);
    ASSERT_EQ(S_OK, x.SetProperty(kXShared, VT_UNKNOWN, shared.punkVal));
    VariantClear(&shared);
    ASSERT_EQ(S_OK, x.SetProperty(kXAppKey, VT_BSTR, L"Fixture"));
    ASSERT_EQ(S_OK, x.SetProperty(kXStartXml, VT_BSTR, StartXml().c_str()));
    ASSERT_EQ(S_OK, x.SetProperty(kXFormUrl, VT_BSTR, url));
    ASSERT_EQ(S_OK, x.SetProperty(kXFlag10, VT_BOOL, FALSE));
    ASSERT_EQ(S_OK, x.SetProperty(kXFlag11, VT_BOOL, TRUE));
    ASSERT_EQ(S_OK, x.InvokeHelper(kXStart, DISPATCH_METHOD, nullptr));
    ASSERT_TRUE(vqtest::PumpUntil([&] { return xSink.Got(11); }, 8000)) << "the form was not loaded";
  }

  CFormHost host;
  CWnd p;
  CWnd x;
  RecordingSink pSink{DIID_QzVelquinPEvents320U}, xSink{DIID_QzVelquinXEvents320U};
  DWORD pCookie = 0, xCookie = 0;
  std::wstring xName;
};

}  // namespace

TEST_F(RuntimeControls, PStartsTheApplicationAndHandsOutElementsAndImages) {
  ASSERT_TRUE(StartApplication());
  // Events 8 and 11 came while method 11 ran, each with an element.
  ASSERT_GE(pSink.calls.size(), 2u);
  EXPECT_EQ(8, pSink.calls[0].dispid);
  EXPECT_EQ("o", pSink.calls[0].letters);
  EXPECT_EQ(11, pSink.calls[1].dispid);

  VARIANT r;
  VariantInit(&r);
  ASSERT_EQ(S_OK, p.InvokeHelper(kPFrameName, DISPATCH_METHOD, &r, L"Fixture"));
  ASSERT_EQ(VT_BSTR, r.vt);
  EXPECT_EQ(std::wstring(L"Fixture"), r.bstrVal);
  VariantClear(&r);

  IDispatch* frame = Element(L"Fixture");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(L"ConnectGroup", Get(frame, kElemName));
  EXPECT_EQ(L"App_OnClosing", Get(frame, kElemAttribute, L"onclosing"));
  EXPECT_EQ(L"", Get(frame, kElemAttribute, L"NoSuchAttribute"));
  frame->Release();

  IDispatch* mdi = Element(L"MDIInfo");
  ASSERT_NE(mdi, nullptr);
  EXPECT_EQ(L"i2", Get(mdi, kElemChildCount));
  {
    COleDispatchDriver drv(mdi, FALSE);
    VARIANT c;
    VariantInit(&c);
    ASSERT_EQ(S_OK, drv.InvokeHelper(kElemChild, DISPATCH_PROPERTYGET, &c, 0L));
    ASSERT_EQ(VT_DISPATCH, c.vt);
    ASSERT_NE(c.pdispVal, nullptr);
    EXPECT_EQ(L"Forms", Get(c.pdispVal, kElemName));
    VariantClear(&c);
    ASSERT_EQ(S_OK, drv.InvokeHelper(kElemChild, DISPATCH_PROPERTYGET, &c, 9L));
    EXPECT_EQ(VT_DISPATCH, c.vt);
    EXPECT_EQ(nullptr, c.pdispVal);
  }
  mdi->Release();
  // An absent element is null.
  IDispatch* none = Element(L"NoSuchSection");
  EXPECT_EQ(nullptr, none);

  // An image object: its value is the bitmap of the project's "logo" (24 by 24).
  VariantInit(&r);
  ASSERT_EQ(S_OK, p.InvokeHelper(kPImage, DISPATCH_METHOD, &r, L"Fixture", L"logo"));
  ASSERT_EQ(VT_DISPATCH, r.vt);
  ASSERT_NE(r.pdispVal, nullptr);
  IDispatch* image = r.pdispVal;
  VARIANT h;
  VariantInit(&h);
  {
    COleDispatchDriver drv(image, FALSE);
    ASSERT_EQ(S_OK, drv.InvokeHelper(kImageHandle, DISPATCH_PROPERTYGET, &h));
  }
  ASSERT_EQ(VT_I4, h.vt);
  BITMAP bm{};
  ASSERT_NE(0, GetObjectW(QzRuntimeBitmap(h.lVal), sizeof(bm), &bm));
  EXPECT_EQ(24, bm.bmWidth);
  EXPECT_EQ(24, bm.bmHeight);
  VARIANT back;
  VariantInit(&back);
  ASSERT_EQ(S_OK, p.InvokeHelper(kPGiveImageBack, DISPATCH_METHOD, &back, L"Fixture", image));
  EXPECT_EQ(VT_BOOL, back.vt);
  EXPECT_EQ(VARIANT_TRUE, back.boolVal);
  EXPECT_EQ(0, GetObjectW(QzRuntimeBitmap(h.lVal), sizeof(bm), &bm)) << "the bitmap given back is deleted";
  image->Release();
  VariantInit(&r);
  ASSERT_EQ(S_OK, p.InvokeHelper(kPImage, DISPATCH_METHOD, &r, L"Fixture", L"NoSuchImage"));
  EXPECT_EQ(nullptr, r.pdispVal);

  // The close checks: the fixture's OnClosing handler answers 1 (no refusal).
  VariantInit(&r);
  ASSERT_EQ(S_OK, p.InvokeHelper(kPCanClose, DISPATCH_METHOD, &r, L"Fixture"));
  EXPECT_EQ(VARIANT_TRUE, r.boolVal);
  ASSERT_EQ(S_OK, p.InvokeHelper(kPCanExit, DISPATCH_METHOD, &r, L"Fixture"));
  EXPECT_EQ(VARIANT_TRUE, r.boolVal);
  // A script in the application's context, and its trace as event 3.
  ASSERT_EQ(S_OK, p.InvokeHelper(kPRunScript, DISPATCH_METHOD, &r, L"Fixture", L"trace('from P5 ' + gUser);"));
  EXPECT_EQ(VARIANT_TRUE, r.boolVal);
  bool traced = false;
  for (const auto& c : pSink.calls) traced |= c.dispid == 3 && c.firstText == L"from P5 guest";
  EXPECT_TRUE(traced);
  ASSERT_EQ(S_OK, p.InvokeHelper(kPRunScript, DISPATCH_METHOD, &r, L"Fixture", L"this is not a script ((("));
  EXPECT_EQ(VARIANT_FALSE, r.boolVal);
  // An application event raised by its name runs the handler the
  // ConnectGroup binds (App_OnLoad traces "loaded"), with the arguments given.
  {
    SAFEARRAY* sa = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    LONG i = 0;
    VARIANT item;
    VariantInit(&item);
    item.vt = VT_I4;
    item.lVal = 5;
    SafeArrayPutElement(sa, &i, &item);
    VARIANT args;
    VariantInit(&args);
    args.vt = VT_ARRAY | VT_VARIANT;
    args.parray = sa;
    pSink.calls.clear();
    ASSERT_EQ(S_OK, p.InvokeHelper(kPRaiseEvent, DISPATCH_METHOD, nullptr, L"Fixture", L"OnLoad", args));
    VariantClear(&args);
    ASSERT_EQ(1u, pSink.calls.size());
    EXPECT_EQ(3, pSink.calls[0].dispid);
    EXPECT_EQ(L"loaded", pSink.calls[0].firstText);
    // An event the application binds no handler to runs nothing.
    pSink.calls.clear();
    VariantInit(&args);
    ASSERT_EQ(S_OK, p.InvokeHelper(kPRaiseEvent, DISPATCH_METHOD, nullptr, L"Fixture", L"OnNothingBound", args));
    EXPECT_TRUE(pSink.calls.empty());
  }
  // The notifications are taken and logged.
  EXPECT_EQ(S_OK, p.InvokeHelper(kPNotify6, DISPATCH_METHOD, nullptr, L"text", 6L));
  EXPECT_EQ(S_OK, p.InvokeHelper(kPNotify8, DISPATCH_METHOD, nullptr, L"Fixture", 1L));

  std::string log = ReadLog();
  for (const char* line : {"P M11(s:Fixture,s:", "P E8(o:elem:MDIInfo)", "P E11(o:elem:DockBars)",
                           "P M12(s:Fixture) -> s:Fixture", "P M1(s:MDIInfo) -> o:elem:MDIInfo",
                           "P M2(s:Fixture,s:logo) -> o:image:logo", "P M3(s:Fixture,o:image:logo) -> b:1",
                           "P M1(s:NoSuchSection) -> o:", "P M6(s:text,i:6)", "P M8(s:Fixture,i:1)",
                           "P M15(s:Fixture) -> b:1", "P M9(s:Fixture) -> b:1",
                           "P M16(s:Fixture,s:OnLoad,a:[i:5])", "P E3(o:elem:ConnectGroup,s:loaded)"})
    EXPECT_NE(std::string::npos, log.find(line)) << line << "\n" << log;
}

TEST_F(RuntimeControls, XRunsTheFormItIsGivenAndAnswersAboutIt) {
  ASSERT_TRUE(StartApplication());
  StartForm(L"Main::main");
  // The form's window with its components sits in the control's window.
  HWND control = ::GetWindow(x.m_hWnd, GW_CHILD);
  ASSERT_NE(control, nullptr);
  vqtest::PumpFor(200);
  HWND edit = vqtest::FindWindowBy({L"", L"loaded", -1, x.m_hWnd, true});
  EXPECT_NE(edit, nullptr) << "the form's OnLoad handler set Edit0's text";

  VARIANT r;
  VariantInit(&r);
  ASSERT_EQ(S_OK, x.InvokeHelper(kXFormId, DISPATCH_METHOD, &r));
  EXPECT_EQ(std::wstring(L"main"), r.bstrVal);
  VariantClear(&r);
  ASSERT_EQ(S_OK, x.InvokeHelper(kXSource, DISPATCH_METHOD, &r));
  ASSERT_EQ(VT_BSTR, r.vt);
  EXPECT_NE(nullptr, wcsstr(r.bstrVal, L"Button0_OnClick"));
  VariantClear(&r);
  ASSERT_EQ(S_OK, x.InvokeHelper(kXFormPath, DISPATCH_METHOD, &r));
  EXPECT_NE(nullptr, wcsstr(r.bstrVal, L"main.xml"));
  VariantClear(&r);
  ASSERT_EQ(S_OK, x.InvokeHelper(kXTitle, DISPATCH_METHOD, &r));
  EXPECT_EQ(VT_BSTR, r.vt);
  VariantClear(&r);

  // P method 4: the form's object by the form's Id.
  VARIANT f;
  VariantInit(&f);
  ASSERT_EQ(S_OK, p.InvokeHelper(kPFormObject, DISPATCH_METHOD, &f, L"main"));
  ASSERT_EQ(VT_DISPATCH, f.vt);
  ASSERT_NE(nullptr, f.pdispVal);
  EXPECT_EQ(L"main", Get(f.pdispVal, 1));
  VariantClear(&f);
  ASSERT_EQ(S_OK, p.InvokeHelper(kPFormObject, DISPATCH_METHOD, &f, L"nosuchform"));
  EXPECT_EQ(nullptr, f.pdispVal);
  // The form asked its host for a window (event 16) when it started.
  EXPECT_TRUE(xSink.Got(16));

  // A script run in the form changes a component on screen.
  ASSERT_EQ(S_OK, x.InvokeHelper(kXRunScript, DISPATCH_METHOD, &r, L"Edit0.Text = 'by X44';"));
  EXPECT_EQ(VARIANT_TRUE, r.boolVal);
  EXPECT_EQ(L"by X44", vqtest::WindowText(edit));
  ASSERT_EQ(S_OK, x.InvokeHelper(kXRunScript, DISPATCH_METHOD, &r, L"Nothing.Here = 1;"));
  EXPECT_EQ(VARIANT_FALSE, r.boolVal);
  EXPECT_TRUE(xSink.Got(25)) << "the failed script was reported as an error event";

  // The window state is a value of the form's context, which 38 reads.
  ASSERT_EQ(S_OK, x.InvokeHelper(kXWindowState, DISPATCH_METHOD, nullptr, L"3"));
  ASSERT_EQ(S_OK, x.InvokeHelper(kXQueryValue, DISPATCH_METHOD, &r, L"WindowState"));
  EXPECT_EQ(VT_I4, r.vt);
  EXPECT_EQ(3, r.lVal);
  ASSERT_EQ(S_OK, x.InvokeHelper(kXQueryValue, DISPATCH_METHOD, &r, L"NoValue"));
  EXPECT_EQ(0, r.lVal);
  ASSERT_EQ(S_OK, x.InvokeHelper(kXQuery39, DISPATCH_METHOD, &r));
  EXPECT_EQ(VT_I4, r.vt);

  // An event of the form's script with an argument and a result.
  VARIANT arg, result;
  VariantInit(&arg);
  VariantInit(&result);
  arg.vt = VT_BSTR;
  arg.bstrVal = SysAllocString(L"typed");
  ASSERT_EQ(S_OK, x.InvokeHelper(kXRaiseEvent, DISPATCH_METHOD, nullptr, L"Edit0_OnChanged", arg, &result));
  VariantClear(&arg);
  // The result pointer may be null.
  ASSERT_EQ(S_OK, x.InvokeHelper(kXRaiseEvent, DISPATCH_METHOD, nullptr, L"Edit0_OnChanged", arg, (VARIANT*)nullptr));

  ASSERT_EQ(S_OK, x.InvokeHelper(kXCanClose, DISPATCH_METHOD, &r));
  EXPECT_EQ(VARIANT_TRUE, r.boolVal);
  EXPECT_EQ(S_OK, x.InvokeHelper(kXMoved, DISPATCH_METHOD, nullptr));
  EXPECT_EQ(S_OK, x.InvokeHelper(kXActivate, DISPATCH_METHOD, nullptr, true));
  EXPECT_EQ(S_OK, x.InvokeHelper(kXSetLong41, DISPATCH_METHOD, nullptr, 41L));
  EXPECT_EQ(S_OK, x.InvokeHelper(kXHostKind, DISPATCH_METHOD, nullptr, L"dialog"));

  // Stored properties answer what was put, in their types.
  EXPECT_EQ(S_OK, x.SetProperty(kXSessionText, VT_BSTR, L"-S text"));
  EXPECT_EQ(S_OK, x.SetProperty(kXSingleForm, VT_BOOL, TRUE));
  EXPECT_EQ(S_OK, x.SetProperty(kXEnvText, VT_BSTR, L"ev"));
  CString start;
  EXPECT_EQ(S_OK, x.GetProperty(kXStartXml, VT_BSTR, &start));
  EXPECT_EQ(CString(StartXml().c_str()), start);
  VARIANT dialog;
  VariantInit(&dialog);
  EXPECT_EQ(S_OK, x.InvokeHelper(kXDialogResult, DISPATCH_PROPERTYGET, &dialog));
  // A shared object that is not the P control's is refused.
  EXPECT_NE(S_OK, x.SetProperty(kXShared, VT_UNKNOWN, (IUnknown*)x.GetControlUnknown()));

  // Reload builds the form again.
  xSink.calls.clear();
  ASSERT_EQ(S_OK, x.InvokeHelper(kXReload, DISPATCH_METHOD, nullptr));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return xSink.Got(11); }, 8000));

  std::string log = ReadLog();
  std::string n = Narrow(xName);
  for (std::string line : {n + " PUT25(o:object)", n + " PUT3(s:Main::main)", n + " M31()",
                           n + " E11(o:form:main,s:OrvanForm,s:main,s:", n + " M51() -> s:main",
                           n + " M44(s:Edit0.Text = 'by X44';) -> b:1", n + " M57(s:3)",
                           n + " M38(s:WindowState) -> i:3", n + " M58(s:Edit0_OnChanged,s:typed,v:",
                           n + " M45() -> b:1", n + " M47()", n + " M52(b:1)", n + " M41(i:41)",
                           n + " M61(s:dialog)", n + " PUT24(b:1)", n + " GET2() -> s:", n + " M37()"})
    EXPECT_NE(std::string::npos, log.find(line)) << line << "\n" << log;
  EXPECT_TRUE(vqtest::CaptureWindowPng(host.m_hWnd, ProgramFolder() + L"velquinx_form.png"));
}

TEST_F(RuntimeControls, AStartWithoutAFormSaysSoAndDoesNotPretend) {
  ASSERT_TRUE(StartApplication());
  ASSERT_EQ(S_OK, x.SetProperty(kXFormUrl, VT_BSTR, L"Main::no_such_form"));
  ASSERT_EQ(S_OK, x.SetProperty(kXStartXml, VT_BSTR, StartXml().c_str()));
  EXPECT_EQ(DISP_E_EXCEPTION, x.InvokeHelper(kXStart, DISPATCH_METHOD, nullptr));
  EXPECT_TRUE(xSink.Got(25));
  std::string log = ReadLog();
  EXPECT_NE(std::string::npos, log.find(Narrow(xName) + " M31() failed")) << log;
}

// What the form's script asks of its window reaches the host as X events,
// and the host's answers in the out arguments come back to the script.
TEST_F(RuntimeControls, TheFormsContainerFunctionsReachTheHostAsEvents) {
  ASSERT_TRUE(StartApplication());
  StartForm(L"Main::main");
  HWND edit = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (edit = vqtest::FindWindowBy({L"", L"loaded", -1, x.m_hWnd, true})); }));
  xSink.calls.clear();
  VARIANT r;
  VariantInit(&r);
  // Two sinks answer: the host's sink map first, then the recording sink,
  // whose answers (42, "v") are the last word.
  struct Case {
    const wchar_t* script;
    std::vector<DISPID> events;
    const wchar_t* editText;  // what the script put into Edit0, null: unchanged
  } cases[] = {
      {L"Edit0.Text = NewWindow('w1', 'Main::orders', 'a=1', '', 0, 0, 300, 200);", {5}, L"42"},
      {L"Edit0.Text = Dialog('Main::orders', 'q', '', 0, 0, 200, 100);", {7}, L"v"},
      {L"SetTitle('Orders');", {3, 39}, nullptr},
      {L"trace('a line');", {13}, nullptr},
      {L"form.Visible = false;", {32}, nullptr},
      {L"form.Visible = true;", {32}, nullptr},
  };
  for (const Case& c : cases) {
    xSink.calls.clear();
    SetWindowTextW(edit, L"before");
    ASSERT_EQ(S_OK, x.InvokeHelper(kXRunScript, DISPATCH_METHOD, &r, c.script));
    EXPECT_EQ(VARIANT_TRUE, r.boolVal) << Narrow(c.script);
    std::vector<DISPID> got;
    for (const auto& call : xSink.calls) got.push_back(call.dispid);
    EXPECT_EQ(c.events, got) << Narrow(c.script);
    EXPECT_EQ(c.editText ? c.editText : L"before", vqtest::WindowText(edit)) << Narrow(c.script);
  }
  std::string log = ReadLog();
  for (std::string line : {Narrow(xName) + " E32(b:0)", Narrow(xName) + " E32(b:1)",
                           Narrow(xName) + " E13(o:form:main,s:a line)"})
    EXPECT_NE(std::string::npos, log.find(line)) << line;
  // The host's sink map had the new window's request with its texts and numbers.
  EXPECT_EQ(L"w1", host.id);
  EXPECT_EQ(L"Main::orders", host.url);
  EXPECT_EQ(300, host.width);
}

// The application's requests (the global's handler slots) reach the host as
// P events, and the host's out answers come back.
TEST_F(RuntimeControls, TheApplicationsRequestsReachTheHostAsPEvents) {
  ASSERT_TRUE(StartApplication());
  Qz_PlatformGlobal* g = GetPlatformGlobalMng()->FindPlatformGlobal(StartXml().c_str());
  ASSERT_NE(g, nullptr);
  Qz_PlatformEventHandler* h = g->GetEventHandler();
  ASSERT_NE(h, nullptr);
  Qz_WindowRequest w;
  w.id = L"w2";
  w.url = L"Main::orders";
  w.width = 320;
  pSink.calls.clear();
  EXPECT_EQ(0, h->OnNewWindow(&w));
  EXPECT_EQ(42, w.result.ToInteger()) << "the sink's out I4";
  EXPECT_EQ(0, h->OnNewWindowEx(&w));
  Qz_DialogRequest d;
  d.url = L"Main::orders";
  h->OnModalDialog(&d);
  EXPECT_EQ(L"v", std::wstring(d.result.ToString()));
  EXPECT_EQ(42, h->OnModelessDialog(&d));
  EXPECT_EQ(42, h->OnGetPosition(L"Left"));
  h->OnSetPosition(L"Left", 5);
  EXPECT_EQ(1, h->OnSetWindowPosition(1, 2, 3, 4));
  Qz_Variant title;
  h->OnGetTitle(&title);
  EXPECT_EQ(L"back", std::wstring(title.ToString()));
  h->OnSetTitle(L"New title");
  h->OnEnableMenuItem(L"Open", 0);
  h->OnChangedGlobalInfo(L"FONT", L"Tahoma,9");
  Qz_Variant result;
  EXPECT_EQ(0, h->OnAddFrame(&w, &result));
  EXPECT_EQ(42, result.ToInteger());
  EXPECT_EQ(0, h->OnAddFrameEx(&w, &result));
  h->OnExitApplication();
  std::vector<DISPID> got;
  for (const auto& c : pSink.calls) got.push_back(c.dispid);
  EXPECT_EQ((std::vector<DISPID>{12, 13, 16, 15, 20, 21, 22, 24, 25, 26, 27, 30, 31, 17}), got);
}

// An application whose closing handler refuses keeps P method 15 at FALSE
// (the handler gets the application object, as every application event's);
// a form whose OnClosing handler refuses keeps X method 45 at FALSE.
TEST_F(RuntimeControls, HandlersThatRefuseKeepTheApplicationAndTheFormOpen) {
  std::wstring folder = ProgramFolder() + L"fixture\\project\\";
  using Edits = std::vector<std::pair<std::string, std::string>>;
  auto rewrite = [&](const std::wstring& from, const std::wstring& to, const Edits& edits) {
    std::string text;
    FILE* in = _wfopen((folder + from).c_str(), L"rb");
    ASSERT_NE(in, nullptr);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), in)) > 0) text.append(buf, n);
    fclose(in);
    for (const auto& e : edits) {
      size_t at = text.find(e.first);
      ASSERT_NE(std::string::npos, at) << e.first;
      text.replace(at, e.first.size(), e.second);
    }
    FILE* out = _wfopen((folder + to).c_str(), L"wb");
    ASSERT_NE(out, nullptr);
    fwrite(text.data(), 1, text.size(), out);
    fclose(out);
  };
  rewrite(L"start.xml", L"start_refusing.xml",
          {{"function App_OnClosing(obj) { return 1; }", "function App_OnClosing(obj) { if (obj.ID != \"\") return -1; return 1; }"}});
  rewrite(L"forms\\main.xml", L"forms\\refusing.xml",
          {{"OnLoad=\"main_OnLoad\">", "OnLoad=\"main_OnLoad\" OnClosing=\"main_OnClosing\">"},
           {"function main_OnLoad(obj) {", "function main_OnClosing(obj) { return -1; }\nfunction main_OnLoad(obj) {"}});
  VARIANT r;
  VariantInit(&r);
  std::wstring start = folder + L"start_refusing.xml";
  ASSERT_EQ(S_OK, p.InvokeHelper(kPStart, DISPATCH_METHOD, &r, L"Refusing", start.c_str()));
  ASSERT_EQ(VARIANT_TRUE, r.boolVal);
  ASSERT_EQ(S_OK, p.InvokeHelper(kPCanClose, DISPATCH_METHOD, &r, L"Fixture"));
  EXPECT_EQ(VARIANT_FALSE, r.boolVal);
  // No OnBeforeExit handler: the last step agrees.
  ASSERT_EQ(S_OK, p.InvokeHelper(kPCanExit, DISPATCH_METHOD, &r, L"Fixture"));
  EXPECT_EQ(VARIANT_TRUE, r.boolVal);

  StartForm(L"Main::refusing");
  ASSERT_EQ(S_OK, x.InvokeHelper(kXCanClose, DISPATCH_METHOD, &r));
  EXPECT_EQ(VT_BOOL, r.vt);
  EXPECT_EQ(VARIANT_FALSE, r.boolVal);
  DeleteFileW((folder + L"forms\\refusing.xml").c_str());
  DeleteFileW(start.c_str());
}

// Every event of both controls, fired through the test channel with its in
// arguments, reaches a sink with the tabled signature; the out arguments the
// sink writes come back and are logged.
TEST_F(RuntimeControls, EveryEventArrivesWithItsSignatureThroughTheChannel) {
  ASSERT_TRUE(StartApplication());
  auto command = [](const std::wstring& target, const EventSignature& e) {
    std::wstring c = L"fire " + target + L" " + std::to_wstring(e.dispid);
    for (const char* a = e.args; *a; ++a) {
      switch (*a) {
        case 'o': c += target == L"P" ? L" o:elem:MDIInfo" : L" o:form"; break;
        case 's': c += L" s:\"a text\""; break;
        case 'i': c += L" i:7"; break;
        case 'h': c += L" i:3"; break;
        case 'b': c += L" b:1"; break;
        case 'v': c += L" i:1"; break;
        default: break;  // out arguments are made by the control
      }
    }
    return c;
  };
  struct Set {
    std::wstring target;
    RecordingSink* sink;
    const EventSignature* begin;
    size_t count;
  } sets[] = {{L"P", &pSink, kPEvents, sizeof(kPEvents) / sizeof(kPEvents[0])},
              {xName, &xSink, kXEvents, sizeof(kXEvents) / sizeof(kXEvents[0])}};
  for (const Set& s : sets) {
    for (size_t i = 0; i < s.count; ++i) {
      const EventSignature& e = s.begin[i];
      s.sink->calls.clear();
      std::wstring c = command(s.target, e);
      ASSERT_EQ(1, QzRuntimeSendCommand(GetCurrentProcessId(), c.c_str())) << Narrow(c);
      ASSERT_EQ(1u, s.sink->calls.size()) << Narrow(c);
      EXPECT_EQ(e.dispid, s.sink->calls[0].dispid);
      EXPECT_EQ(std::string(e.args), s.sink->calls[0].letters) << Narrow(c);
    }
  }
  // The out arguments written by the sink are the event's final values in the log.
  std::string log = ReadLog();
  std::string n = Narrow(xName);
  for (std::string line : {n + " E5(o:form:,s:a text,s:a text,s:a text,s:a text,i:7,i:7,i:7,i:7,out,out) => b:1 i:42",
                           n + " E7(o:form:,s:a text,s:a text,s:a text,i:7,i:7,i:7,i:7,out,out) => s:v b:1",
                           n + " E37(s:a text,s:a text,out) => s:back", n + " E-606(i:3,i:3,i:7,i:7)",
                           std::string("P E20(s:a text,out) => i:42"), std::string("P E17()")})
    EXPECT_NE(std::string::npos, log.find(line)) << line;

  // The framework's sink map got the same events with its typed handlers.
  EXPECT_EQ(L"a text", host.id);
  EXPECT_EQ(7, host.width);
  EXPECT_NE(std::string::npos, log.find(n + " E5(") );

  // Commands that do not fit are refused.
  for (const wchar_t* bad : {L"fire P 19", L"fire P 3 o:elem:MDIInfo", L"fire P 3 o:elem:MDIInfo s:x s:y",
                             L"fire X#1 3 o:form s:x", L"fire P 22 i:1 i:2 i:3 s:four", L"launch P 17",
                             L"fire P 41"}) {
    EXPECT_EQ(0, QzRuntimeSendCommand(GetCurrentProcessId(), bad)) << Narrow(bad);
  }
}

// The channel's window belongs to the module: it goes with the last control.
TEST_F(RuntimeControls, TheChannelGoesWithTheLastControl) {
  wchar_t title[64];
  wsprintfW(title, L"%s%lu", QZ_RUNTIME_CHANNEL_TITLE, GetCurrentProcessId());
  EXPECT_NE(nullptr, FindWindowW(nullptr, title));
  x.DestroyWindow();
  EXPECT_NE(nullptr, FindWindowW(nullptr, title)) << "P still holds it";
  p.DestroyWindow();
  vqtest::PumpFor(50);
  EXPECT_EQ(nullptr, FindWindowW(nullptr, title));
  EXPECT_EQ(0, QzRuntimeSendCommand(GetCurrentProcessId(), L"fire P 17"));
}

// The channel lets any local process fire events into the host: it is made
// only while the call log (the tests' setting) is on.
TEST_F(RuntimeControls, TheChannelIsMadeOnlyWhileTheCallLogIsOn) {
  wchar_t title[64];
  wsprintfW(title, L"%s%lu", QZ_RUNTIME_CHANNEL_TITLE, GetCurrentProcessId());
  x.DestroyWindow();
  p.DestroyWindow();
  vqtest::PumpFor(50);
  ASSERT_EQ(nullptr, FindWindowW(nullptr, title));
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
  CWnd plain;
  bool made = plain.CreateControl(CLSID_QzVelquinP320U, nullptr, WS_CHILD, CRect(0, 0, 0, 0), &host, 1001) != FALSE;
  HWND channel = FindWindowW(nullptr, title);
  LRESULT fired = QzRuntimeSendCommand(GetCurrentProcessId(), L"fire P 17");
  if (plain.m_hWnd) plain.DestroyWindow();
  SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", LogPath().c_str());
  ASSERT_TRUE(made);
  EXPECT_EQ(nullptr, channel) << "a control made without the call log opened the channel";
  EXPECT_EQ(0, fired);
}

// Callbacks of the global still queued when the P control goes are not
// delivered to it.
TEST_F(RuntimeControls, TheGlobalsPendingCallbacksDoNotReachAPThatIsGone) {
  ASSERT_TRUE(StartApplication());
  Qz_PlatformGlobal* g = GetPlatformGlobalMng()->FindPlatformGlobal(StartXml().c_str());
  ASSERT_NE(g, nullptr);
  ASSERT_GT(g->GetPendingCallbackCount(), 0) << "the load's callbacks are still queued";
  ASSERT_NE(nullptr, g->GetEventHandler());
  size_t before = ReadLog().size();
  x.DestroyWindow();
  p.DestroyWindow();
  EXPECT_EQ(nullptr, g->GetEventHandler()) << "the global still names the P control that went";
  vqtest::PumpFor(300);
  EXPECT_EQ(0, g->GetPendingCallbackCount());
  std::string after = ReadLog().substr(before);
  EXPECT_EQ(std::string::npos, after.find("P E6(")) << after;
  EXPECT_EQ(std::string::npos, after.find("P E14(")) << after;
}

// A Start XML that does not read whole starts nothing: P method 11 answers
// FALSE without the frame events, and a good one starts afterwards.
TEST_F(RuntimeControls, AStartXmlThatDoesNotReadWholeIsNotStarted) {
  std::wstring broken = ProgramFolder() + L"fixture\\project\\start_broken.xml";
  {
    std::string text;
    FILE* in = _wfopen(StartXml().c_str(), L"rb");
    ASSERT_NE(in, nullptr);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), in)) > 0) text.append(buf, n);
    fclose(in);
    FILE* out = _wfopen(broken.c_str(), L"wb");
    ASSERT_NE(out, nullptr);
    fwrite(text.data(), 1, text.size() / 2, out);  // cut off in the middle
    fclose(out);
  }
  VARIANT r;
  VariantInit(&r);
  ASSERT_EQ(S_OK, p.InvokeHelper(kPStart, DISPATCH_METHOD, &r, L"Broken", broken.c_str()));
  EXPECT_EQ(VT_BOOL, r.vt);
  EXPECT_EQ(VARIANT_FALSE, r.boolVal);
  EXPECT_FALSE(pSink.Got(8));
  EXPECT_FALSE(pSink.Got(11));
  VariantInit(&r);
  ASSERT_EQ(S_OK, p.InvokeHelper(kPElement, DISPATCH_METHOD, &r, L"Broken"));
  EXPECT_EQ(nullptr, r.vt == VT_DISPATCH ? r.pdispVal : nullptr);
  VariantClear(&r);
  // The load error comes as event 9.
  EXPECT_TRUE(vqtest::PumpUntil([&] { return pSink.Got(9); }, 5000));
  DeleteFileW(broken.c_str());
  EXPECT_TRUE(StartApplication()) << "a good Start XML starts after a broken one";
  EXPECT_TRUE(pSink.Got(8));
  std::string log = ReadLog();
  EXPECT_NE(std::string::npos, log.find("start_broken.xml) -> b:0")) << log;
}

// A right click on the form's background reaches the host as event 27.
TEST_F(RuntimeControls, ARightClickOnTheFormIsEvent27) {
  ASSERT_TRUE(StartApplication());
  StartForm(L"Main::main");
  // The site's window holds the control's window, which holds the form's.
  HWND control = ::GetWindow(x.m_hWnd, GW_CHILD);
  ASSERT_NE(control, nullptr);
  HWND form = ::GetWindow(control, GW_CHILD);
  ASSERT_NE(form, nullptr);
  xSink.calls.clear();
  PostMessageW(form, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(600, 350));
  PostMessageW(form, WM_RBUTTONUP, 0, MAKELPARAM(600, 350));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return xSink.Got(27); }, 3000));
  std::string log = ReadLog();
  EXPECT_NE(std::string::npos, log.find(Narrow(xName) + " E27(o:form:main,i:600,i:350,i:0)")) << log;
}

// The application's events that the run time raises itself, in a copy of
// the fixture whose Global script traces them: OnInit and the
// ConnectGroup's OnLoad while the application starts, OnActivate,
// OnDeActivate and OnMove as its frame is activated and moved, and OnExit
// when the last close check lets it end.
TEST_F(RuntimeControls, TheApplicationsEventsRunAsTheApplicationLives) {
  std::string text;
  {
    std::ifstream in(std::filesystem::path(StartXml()), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  const size_t at = text.find("function App_OnClosing");
  ASSERT_NE(std::string::npos, at);
  text.insert(at,
              "function App_OnInit(obj) { trace(\"init\"); }\n"
              "function App_OnActivate(obj) { trace(\"activate\"); }\n"
              "function App_OnDeActivate(obj) { trace(\"deactivate\"); }\n"
              "function App_OnMove(obj, x, y) { trace(\"move \" + x + \",\" + y); }\n"
              "function App_OnExit(obj) { trace(\"exit\"); }\n");
  const size_t bind = text.find("OnLoad=\"App_OnLoad\"");
  ASSERT_NE(std::string::npos, bind);
  text.insert(bind, "OnInit=\"App_OnInit\" OnExit=\"App_OnExit\" ");
  const std::wstring copy = ProgramFolder() + L"fixture\\project\\start_events.xml";
  {
    std::ofstream out(std::filesystem::path(copy), std::ios::binary | std::ios::trunc);
    out << text;
  }
  VARIANT r;
  VariantInit(&r);
  ASSERT_EQ(S_OK, p.InvokeHelper(kPStart, DISPATCH_METHOD, &r, L"Fixture", copy.c_str()));
  ASSERT_TRUE(r.vt == VT_BOOL && r.boolVal);
  auto traces = [&] {
    std::vector<std::wstring> t;
    for (const auto& c : pSink.calls)
      if (c.dispid == 3) t.push_back(c.firstText);
    return t;
  };
  EXPECT_EQ((std::vector<std::wstring>{L"init", L"loaded"}), traces());

  HWND frame = ::GetAncestor(p.GetSafeHwnd(), GA_ROOT);
  ASSERT_NE(nullptr, frame);
  pSink.calls.clear();
  ::SendMessageW(frame, WM_ACTIVATE, WA_INACTIVE, 0);
  ::SendMessageW(frame, WM_ACTIVATE, WA_ACTIVE, 0);
  ::SetWindowPos(frame, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  std::vector<std::wstring> seen = traces();
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(L"deactivate", seen[0]);
  EXPECT_EQ(L"activate", seen[1]);
  RECT wr;
  ::GetWindowRect(frame, &wr);
  EXPECT_EQ(L"move " + std::to_wstring(wr.left) + L"," + std::to_wstring(wr.top), seen.back());

  pSink.calls.clear();
  ASSERT_EQ(S_OK, p.InvokeHelper(kPCanExit, DISPATCH_METHOD, &r, L"Fixture"));
  EXPECT_EQ(VARIANT_TRUE, r.boolVal);
  EXPECT_EQ((std::vector<std::wstring>{L"exit"}), traces());
  ::DeleteFileW(copy.c_str());
}
