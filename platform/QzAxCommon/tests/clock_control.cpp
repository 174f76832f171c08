// The fixture project's test control "FixtureClock.Ctrl.1" on the platform's
// ActiveX kit, with what a host of real controls meets: type information
// (a dispinterface with text, boolean, colour and number properties, a
// method and an outgoing event, built in memory), state saved in a stream,
// a property page and verbs beside the standard ones.
#include <qz/QzAxKit.h>

#include <cwchar>

#include "../../QzAxKit/QzAxUnknown.h"
#include "clock_ids.h"

namespace {

// The names and ids must agree with those BuildTypes puts into the type information and with the
// cases of OnInvoke.
const QzAxMember kMembers[] = {
    {L"Caption", CLOCK_CAPTION}, {L"ShowSeconds", CLOCK_SHOWSECONDS}, {L"FaceColor", CLOCK_FACECOLOR},
    {L"Hours", CLOCK_HOURS},     {L"AddHours", CLOCK_ADDHOURS},
};

const GUID kLibStdOle = {0x00020430, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID kOleColor = {0x66504301, 0xBE0F, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};
const DWORD kStreamMagic = 0x4B435A51;  // "QZCK"

// --- type information, built once per process -------------------------------

struct ClockTypes {
  // Both references are held until the process ends. Either both are set or BuildTypes reports a
  // failure.
  ITypeInfo* dispatch = nullptr;
  ITypeInfo* coclass = nullptr;
};

// Adds one dispatch function with at most one parameter, which is an input. The index must be the
// next free one in the type.
HRESULT AddFunc(ICreateTypeInfo* ti, UINT index, const wchar_t* name, MEMBERID id, INVOKEKIND kind, TYPEDESC type,
                TYPEDESC* param) {
  FUNCDESC fd{};
  ELEMDESC arg{};
  fd.memid = id;
  fd.funckind = FUNC_DISPATCH;
  fd.invkind = kind;
  fd.callconv = CC_STDCALL;
  fd.elemdescFunc.tdesc = type;
  if (param) {
    arg.tdesc = *param;
    arg.paramdesc.wParamFlags = PARAMFLAG_FIN;
    fd.cParams = 1;
    fd.lprgelemdescParam = &arg;
  }
  HRESULT hr = ti->AddFuncDesc(index, &fd);
  if (FAILED(hr)) return hr;
  LPOLESTR names[2] = {const_cast<LPOLESTR>(name), const_cast<LPOLESTR>(L"n")};
  // The value parameter of a property put must stay unnamed, so only a method gives a name to its
  // parameter. AddHours passes two names, the put of Caption one.
  UINT count = (param && kind == INVOKE_FUNC) ? 2 : 1;
  return ti->SetFuncAndParamNames(index, names, count);
}

// Uses two function indexes under one member id: Caption takes 0 and 1, ShowSeconds 2 and 3, and
// so on, which leaves 8 for AddHours. The put returns nothing and takes the property's type as its
// argument.
HRESULT AddProperty(ICreateTypeInfo* ti, UINT& index, const wchar_t* name, MEMBERID id, TYPEDESC type) {
  TYPEDESC none{};
  none.vt = VT_VOID;
  HRESULT hr = AddFunc(ti, index++, name, id, INVOKE_PROPERTYGET, type, nullptr);
  if (SUCCEEDED(hr)) hr = AddFunc(ti, index++, name, id, INVOKE_PROPERTYPUT, none, &type);
  return hr;
}

// The caller owns the reference it gets. A null pointer or an interface that is not supported
// gives null.
template <class I>
I* As(IUnknown* p, REFIID iid) {
  I* out = nullptr;
  if (p) p->QueryInterface(iid, (void**)&out);
  return out;
}

// Describes two dispinterfaces, one for members and one for events, and a class that joins them.
// The library is never saved, so its file name leads to no file. On failure the fields of types
// that were not reached stay null, which GetTypeInfoCount and GetClassInfo check.
HRESULT BuildTypes(ClockTypes& types) {
  ICreateTypeLib2* lib = nullptr;
  HRESULT hr = CreateTypeLib2(SYS_WIN64, L"FixtureClock.tlb", &lib);
  if (FAILED(hr)) return hr;
  lib->SetGuid(LIBID_FixtureClock);
  lib->SetName(const_cast<LPOLESTR>(L"FixtureClockLib"));
  lib->SetVersion(1, 0);
  ITypeLib* stdole = nullptr;
  ITypeInfo* dispatchBase = nullptr;
  ITypeInfo* oleColor = nullptr;
  // The standard OLE library is optional. Without it the dispinterfaces get no IDispatch base and
  // FaceColor is described as a plain VT_UI4.
  if (SUCCEEDED(LoadRegTypeLib(kLibStdOle, 2, 0, 0, &stdole))) {
    stdole->GetTypeInfoOfGuid(IID_IDispatch, &dispatchBase);
    stdole->GetTypeInfoOfGuid(kOleColor, &oleColor);
  }
  ICreateTypeInfo* disp = nullptr;
  ICreateTypeInfo* events = nullptr;
  ICreateTypeInfo* co = nullptr;
  hr = lib->CreateTypeInfo(const_cast<LPOLESTR>(L"DFixtureClock"), TKIND_DISPATCH, &disp);
  if (SUCCEEDED(hr)) hr = lib->CreateTypeInfo(const_cast<LPOLESTR>(L"DFixtureClockEvents"), TKIND_DISPATCH, &events);
  if (SUCCEEDED(hr)) hr = lib->CreateTypeInfo(const_cast<LPOLESTR>(L"FixtureClock"), TKIND_COCLASS, &co);
  if (SUCCEEDED(hr)) {
    disp->SetGuid(DIID_FixtureClock);
    events->SetGuid(DIID_FixtureClockEvents);
    co->SetGuid(CLSID_FixtureClock);
    co->SetTypeFlags(TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL);
    HREFTYPE base = 0;
    if (dispatchBase && SUCCEEDED(disp->AddRefTypeInfo(dispatchBase, &base))) {
      disp->AddImplType(0, base);
      // A reference handle is valid only in the type information that made it, so the events
      // interface needs one of its own.
      events->AddRefTypeInfo(dispatchBase, &base);
      events->AddImplType(0, base);
    }
    TYPEDESC text{}, flag{}, number{}, colour{};
    text.vt = VT_BSTR;
    flag.vt = VT_BOOL;
    number.vt = VT_I4;
    colour.vt = VT_UI4;
    HREFTYPE colourRef = 0;
    // With the reference, FaceColor's type has a name that a reader of the type information can
    // look up, which is how a host can tell a colour from a number.
    if (oleColor && SUCCEEDED(disp->AddRefTypeInfo(oleColor, &colourRef))) {
      colour.vt = VT_USERDEFINED;
      colour.hreftype = colourRef;
    }
    UINT i = 0;
    hr = AddProperty(disp, i, L"Caption", CLOCK_CAPTION, text);
    if (SUCCEEDED(hr)) hr = AddProperty(disp, i, L"ShowSeconds", CLOCK_SHOWSECONDS, flag);
    if (SUCCEEDED(hr)) hr = AddProperty(disp, i, L"FaceColor", CLOCK_FACECOLOR, colour);
    if (SUCCEEDED(hr)) hr = AddProperty(disp, i, L"Hours", CLOCK_HOURS, number);
    if (SUCCEEDED(hr)) hr = AddFunc(disp, i++, L"AddHours", CLOCK_ADDHOURS, INVOKE_FUNC, number, &number);
    TYPEDESC none{};
    none.vt = VT_VOID;
    if (SUCCEEDED(hr)) hr = AddFunc(events, 0, L"Tick", CLOCK_EVT_TICK, INVOKE_FUNC, none, &number);
    // Both dispinterfaces are laid out before the class refers to them.
    if (SUCCEEDED(hr)) hr = disp->LayOut();
    if (SUCCEEDED(hr)) hr = events->LayOut();
    ITypeInfo* dispInfo = As<ITypeInfo>(disp, IID_ITypeInfo);
    ITypeInfo* eventsInfo = As<ITypeInfo>(events, IID_ITypeInfo);
    HREFTYPE ref = 0;
    if (SUCCEEDED(hr) && dispInfo && eventsInfo) {
      co->AddRefTypeInfo(dispInfo, &ref);
      co->AddImplType(0, ref);
      co->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT);
      co->AddRefTypeInfo(eventsInfo, &ref);
      co->AddImplType(1, ref);
      // Default and source together mark the interface whose events a host should connect to.
      co->SetImplTypeFlags(1, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
      hr = co->LayOut();
    } else if (SUCCEEDED(hr)) {
      hr = E_NOINTERFACE;
    }
    if (SUCCEEDED(hr)) {
      // The reference moves to types. Clearing dispInfo keeps the release below from giving it up.
      types.dispatch = dispInfo;
      types.coclass = As<ITypeInfo>(co, IID_ITypeInfo);
      dispInfo = nullptr;
    }
    if (dispInfo) dispInfo->Release();
    if (eventsInfo) eventsInfo->Release();
  }
  for (IUnknown* p : {(IUnknown*)disp, (IUnknown*)events, (IUnknown*)co, (IUnknown*)oleColor,
                      (IUnknown*)dispatchBase, (IUnknown*)stdole, (IUnknown*)lib})
    if (p) p->Release();
  return types.dispatch && types.coclass ? S_OK : (FAILED(hr) ? hr : E_FAIL);
}

ClockTypes& Types() {
  static ClockTypes types;
  static bool built = false;
  if (!built) {
    // Set before the attempt, so a failed build is not tried again and the control goes on without
    // type information.
    built = true;
    BuildTypes(types);
  }
  return types;
}

// --- verbs ------------------------------------------------------------------

const OLEVERB kVerbs[] = {
    {OLEIVERB_PRIMARY, const_cast<LPOLESTR>(L"&Edit"), 0, OLEVERBATTRIB_ONCONTAINERMENU},
    {OLEIVERB_PROPERTIES, const_cast<LPOLESTR>(L"&Properties..."), 0, OLEVERBATTRIB_ONCONTAINERMENU},
    {CLOCK_VERB_RESET, const_cast<LPOLESTR>(L"&Reset"), 0, OLEVERBATTRIB_ONCONTAINERMENU},
};

class VerbList : public QzAxUnknown<IEnumOLEVERB> {
 public:
  VerbList() : QzAxUnknown<IEnumOLEVERB>(IID_IEnumOLEVERB) {}
  // Copies up to count verbs from the current position. Asking for 5 at the start gives 3 and
  // S_FALSE, the sign that the list has ended.
  STDMETHODIMP Next(ULONG count, OLEVERB* out, ULONG* fetched) override {
    ULONG n = 0;
    const ULONG total = (ULONG)(sizeof(kVerbs) / sizeof(kVerbs[0]));
    while (n < count && m_next < total) {
      out[n] = kVerbs[m_next++];
      // The struct copy still points at the table's literal. The caller frees each name with
      // CoTaskMemFree, so it must get a task-memory copy, terminator included.
      size_t len = (wcslen(out[n].lpszVerbName) + 1) * sizeof(wchar_t);
      LPOLESTR copy = (LPOLESTR)CoTaskMemAlloc(len);
      memcpy(copy, out[n].lpszVerbName, len);
      out[n].lpszVerbName = copy;
      ++n;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    m_next += count;
    return S_OK;
  }
  STDMETHODIMP Reset() override {
    m_next = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumOLEVERB** out) override {
    auto* copy = new VerbList;
    copy->m_next = m_next;
    *out = copy;
    return S_OK;
  }

 private:
  ULONG m_next = 0;
};

// Like SetLong, it overwrites the variant without clearing it, so v must hold nothing that needs
// freeing. Whoever receives the variant frees the string with VariantClear.
void SetText(VARIANT* v, const std::wstring& s) {
  v->vt = VT_BSTR;
  v->bstrVal = SysAllocString(s.c_str());
}
void SetLong(VARIANT* v, long x) {
  v->vt = VT_I4;
  v->lVal = x;
}

// --- the control --------------------------------------------------------------

class Clock : public QzAxControl, public ISpecifyPropertyPages {
 public:
  // Defaults is called without Changed, so a new control does not count as modified.
  Clock()
      : QzAxControl(CLSID_FixtureClock, DIID_FixtureClockEvents, kMembers,
                    (int)(sizeof(kMembers) / sizeof(kMembers[0]))) {
    Defaults();
  }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out && iid == IID_ISpecifyPropertyPages) {
      *out = static_cast<ISpecifyPropertyPages*>(this);
      AddRef();
      return S_OK;
    }
    return QzAxControl::QueryInterface(iid, out);
  }
  // Both base classes bring an AddRef and a Release. Sending them to QzAxControl gives the object
  // a single count, whichever interface is used.
  STDMETHODIMP_(ULONG) AddRef() override { return QzAxControl::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return QzAxControl::Release(); }

  // The array is task memory that the caller frees.
  STDMETHODIMP GetPages(CAUUID* pages) override {
    if (!pages) return E_POINTER;
    pages->cElems = 1;
    pages->pElems = (GUID*)CoTaskMemAlloc(sizeof(GUID));
    pages->pElems[0] = CLSID_FixtureClockPage;
    return S_OK;
  }

  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = Types().dispatch ? 1 : 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
    if (!out) return E_POINTER;
    *out = index == 0 ? Types().dispatch : nullptr;
    if (!*out) return DISP_E_BADINDEX;
    (*out)->AddRef();
    return S_OK;
  }
  STDMETHODIMP GetClassInfo(ITypeInfo** out) override {
    if (!out) return E_POINTER;
    *out = Types().coclass;
    if (!*out) return E_NOTIMPL;
    (*out)->AddRef();
    return S_OK;
  }

  STDMETHODIMP EnumVerbs(IEnumOLEVERB** out) override {
    if (!out) return E_POINTER;
    *out = new VerbList;
    return S_OK;
  }
  // Only the control's own verb is handled here; the standard ones, properties among them, go to
  // the kit.
  STDMETHODIMP DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent, LPCRECT pos) override {
    if (verb == CLOCK_VERB_RESET) {
      Defaults();
      Changed();
      return S_OK;
    }
    return QzAxControl::DoVerb(verb, msg, site, index, parent, pos);
  }

  // The state: a mark, a version, the members, the caption last.
  STDMETHODIMP IsDirty() override { return m_dirty ? S_OK : S_FALSE; }
  STDMETHODIMP InitNew() override {
    Defaults();
    return QzAxControl::InitNew();
  }
  // Writes six DWORDs and then the caption without a terminator, its length in characters being
  // the sixth. The default state takes 24 bytes and 10 more for "Clock", 34 in all. The dirty mark
  // goes only when everything was written.
  STDMETHODIMP Save(LPSTREAM stream, BOOL clearDirty) override {
    if (!stream) return E_POINTER;
    DWORD head[6] = {kStreamMagic, 1, (DWORD)m_seconds, (DWORD)m_face, (DWORD)m_hours, (DWORD)m_caption.size()};
    HRESULT hr = stream->Write(head, sizeof head, nullptr);
    if (SUCCEEDED(hr) && !m_caption.empty())
      hr = stream->Write(m_caption.data(), (ULONG)(m_caption.size() * sizeof(wchar_t)), nullptr);
    if (SUCCEEDED(hr) && clearDirty) m_dirty = false;
    return hr;
  }
  STDMETHODIMP Load(LPSTREAM stream) override {
    if (!stream) return E_POINTER;
    DWORD head[6] = {};
    ULONG got = 0;
    // The mark, the version and the caption's length are checked before the length is used to
    // allocate.
    if (FAILED(stream->Read(head, sizeof head, &got)) || got != sizeof head || head[0] != kStreamMagic ||
        head[1] != 1 || head[5] > 4096)
      return STG_E_READFAULT;
    // The caption is read into a local string and the members are set only afterwards, so a stream
    // that ends early leaves the control as it was.
    std::wstring caption(head[5], L'\0');
    if (head[5]) {
      ULONG bytes = head[5] * sizeof(wchar_t);
      if (FAILED(stream->Read(&caption[0], bytes, &got)) || got != bytes) return STG_E_READFAULT;
    }
    m_seconds = head[2] != 0;
    m_face = head[3];
    m_hours = (long)head[4];
    m_caption = caption;
    m_dirty = false;
    QzAxControl::Load(stream);
    Changed();
    return S_OK;
  }
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override {
    if (!size) return E_POINTER;
    // Must match what Save writes: 24 bytes and two for each character of the caption.
    size->QuadPart = 6 * sizeof(DWORD) + m_caption.size() * sizeof(wchar_t);
    return S_OK;
  }

 protected:
  HRESULT OnInvoke(DISPID dispid, WORD flags, const QzAxArgs& args, VARIANT* result, std::wstring*) override {
    // Reading a property returns from inside its case. A put or AddHours leaves the switch by
    // break and reaches Changed, which marks the state as modified and repaints.
    const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
    const int last = args.Count() - 1;
    switch (dispid) {
      case CLOCK_CAPTION:
        if (!put) return SetText(result, m_caption), S_OK;
        m_caption = args.Text(last);
        break;
      case CLOCK_SHOWSECONDS:
        if (!put) return result->vt = VT_BOOL, result->boolVal = m_seconds ? VARIANT_TRUE : VARIANT_FALSE, S_OK;
        m_seconds = args.Bool(last);
        break;
      case CLOCK_FACECOLOR:
        if (!put) return result->vt = VT_UI4, result->ulVal = m_face, S_OK;
        // A system colour such as 0x80000005 is negative as a long; the cast brings back the same
        // 32 bits.
        m_face = (DWORD)args.Long(last);
        break;
      case CLOCK_HOURS:
        if (!put) return SetLong(result, m_hours), S_OK;
        m_hours = args.Long(last);
        break;
      case CLOCK_ADDHOURS: {
        if (args.Count() != 1) return DISP_E_BADPARAMCOUNT;
        // The remainder of a negative number is negative in C++, so 24 is added and the remainder
        // taken again. From 12, adding -15 gives -3, then 21; adding 15 gives 27, then 3.
        m_hours = ((m_hours + args.Long(0)) % 24 + 24) % 24;
        VARIANT tick;
        SetLong(&tick, m_hours);
        // The new hour is stored before the event goes out, so a handler that reads Hours sees the
        // value it was sent.
        FireEvent(CLOCK_EVT_TICK, &tick, 1);
        SetLong(result, m_hours);
        break;
      }
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
    Changed();
    return S_OK;
  }

  void OnDraw(HDC dc, const RECT& r) override {
    COLORREF face = m_face;
    // A set high bit marks a system colour, with its index in the low byte: 0x80000005 asks for
    // system colour 5. Other values are used as RGB as they are.
    if (m_face & 0x80000000) face = GetSysColor((int)(m_face & 0xFF));
    HBRUSH brush = CreateSolidBrush(face);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    FrameRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    wchar_t time[32];
    // The hour is the only moving part: 9 shows as "09:00:00" with seconds and "09:00" without.
    swprintf(time, 32, m_seconds ? L"%02ld:00:00" : L"%02ld:00", m_hours);
    std::wstring text = m_caption + L"\n" + time;
    RECT inner = r;
    InflateRect(&inner, -3, -3);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), -1, &inner, DT_CENTER | DT_WORDBREAK);
  }

 private:
  // Sets the members alone. A caller that must also mark the change and repaint, such as the reset
  // verb, calls Changed after it.
  void Defaults() {
    m_caption = L"Clock";
    m_seconds = true;
    m_face = 0x00FFFFFF;
    m_hours = 12;
  }
  void Changed() {
    m_dirty = true;
    // Without a window there is nothing to repaint, as when members are set before the control is
    // activated.
    if (ControlWindow()) InvalidateRect(ControlWindow(), nullptr, TRUE);
  }

  std::wstring m_caption;
  bool m_seconds = true;
  DWORD m_face = 0;
  long m_hours = 0;
  bool m_dirty = false;
};

// --- the property page ---------------------------------------------------------

const wchar_t kPageClass[] = L"FixtureClockPage";

class ClockPage : public QzAxUnknown<IPropertyPage> {
 public:
  ClockPage() : QzAxUnknown<IPropertyPage>(IID_IPropertyPage) {}

  STDMETHODIMP SetPageSite(IPropertyPageSite* site) override {
    if (m_site) m_site->Release();
    m_site = site;
    if (m_site) m_site->AddRef();
    return S_OK;
  }
  // The window is made without WS_VISIBLE and stays hidden until Show. It carries the page's
  // pointer to PageProc, and WS_EX_CONTROLPARENT lets the Tab key reach the fields inside. Fill
  // comes last because it needs the fields to exist.
  STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL) override {
    RegisterPageClass();
    m_window = CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD, rect->left, rect->top,
                               rect->right - rect->left, rect->bottom - rect->top, parent, nullptr,
                               QzAxServer::Module(), this);
    if (!m_window) return E_FAIL;
    // The label is created just before the edit field, so its access key moves the focus to that
    // field.
    CreateWindowExW(0, L"STATIC", L"&Caption:", WS_CHILD | WS_VISIBLE, 8, 10, 60, 18, m_window, nullptr, nullptr,
                    nullptr);
    CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 72, 8, 160,
                    22, m_window, (HMENU)(INT_PTR)CLOCK_PAGE_CAPTION, nullptr, nullptr);
    CreateWindowExW(0, L"BUTTON", L"Show &seconds", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 8, 40,
                    160, 20, m_window, (HMENU)(INT_PTR)CLOCK_PAGE_SECONDS, nullptr, nullptr);
    Fill();
    return S_OK;
  }
  // May be called again without harm to the page's state, since the handle is cleared; the
  // destructor calls it too.
  STDMETHODIMP Deactivate() override {
    if (m_window) DestroyWindow(m_window);
    m_window = nullptr;
    return S_OK;
  }
  // The title is task memory that the frame frees. The size encloses the fields made in Activate:
  // the edit field ends at 72 + 160 = 232 across and the check box at 40 + 20 = 60 down.
  STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override {
    if (!info) return E_POINTER;
    static const wchar_t title[] = L"Clock";
    info->cb = sizeof *info;
    info->pszTitle = (LPOLESTR)CoTaskMemAlloc(sizeof title);
    memcpy(info->pszTitle, title, sizeof title);
    info->size.cx = 240;
    info->size.cy = 72;
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
  }
  // Keeps the IDispatch of the first object only. A count of 0 just gives up the old one, after
  // which Fill and Apply do nothing.
  STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override {
    if (m_object) m_object->Release();
    m_object = nullptr;
    if (count && objects && objects[0]) objects[0]->QueryInterface(IID_IDispatch, (void**)&m_object);
    return S_OK;
  }
  STDMETHODIMP Show(UINT cmd) override {
    if (m_window) ShowWindow(m_window, cmd);
    return S_OK;
  }
  STDMETHODIMP Move(LPCRECT r) override {
    if (m_window) MoveWindow(m_window, r->left, r->top, r->right - r->left, r->bottom - r->top, TRUE);
    return S_OK;
  }
  STDMETHODIMP IsPageDirty() override { return m_dirty ? S_OK : S_FALSE; }
  // The page's values go to the control.
  STDMETHODIMP Apply() override {
    if (!m_dirty || !m_object || !m_window) return S_OK;
    wchar_t text[512] = {};
    GetDlgItemTextW(m_window, CLOCK_PAGE_CAPTION, text, 512);
    VARIANT caption;
    SetText(&caption, text);
    // The caption's string stays the page's to free after the call, whether or not the put
    // succeeded.
    HRESULT hr = Put(CLOCK_CAPTION, caption);
    VariantClear(&caption);
    VARIANT seconds;
    seconds.vt = VT_BOOL;
    seconds.boolVal = IsDlgButtonChecked(m_window, CLOCK_PAGE_SECONDS) == BST_CHECKED ? VARIANT_TRUE : VARIANT_FALSE;
    if (SUCCEEDED(hr)) hr = Put(CLOCK_SHOWSECONDS, seconds);
    // The page stays dirty when either put fails, so the frame keeps its dialog open and a later
    // Apply sends both values again.
    if (FAILED(hr)) return hr;
    m_dirty = false;
    if (m_site) m_site->OnStatusChange(PROPPAGESTATUS_CLEAN);
    return S_OK;
  }
  STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }

 protected:
  ~ClockPage() override {
    Deactivate();
    if (m_object) m_object->Release();
    if (m_site) m_site->Release();
  }

 private:
  static void RegisterPageClass() {
    WNDCLASSW wc{};
    // The class is registered once for the module; later pages find it and return here.
    if (GetClassInfoW(QzAxServer::Module(), kPageClass, &wc)) return;
    wc.lpfnWndProc = &PageProc;
    wc.hInstance = QzAxServer::Module();
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kPageClass;
    RegisterClassW(&wc);
  }
  static LRESULT CALLBACK PageProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE brings the pointer given to CreateWindowExW. Messages sent before it find null,
    // hence the check of page below.
    if (message == WM_NCCREATE)
      SetWindowLongPtrW(w, GWLP_USERDATA, (LONG_PTR)((CREATESTRUCTW*)lParam)->lpCreateParams);
    auto* page = (ClockPage*)GetWindowLongPtrW(w, GWLP_USERDATA);
    // Setting the edit field's text from code also sends EN_CHANGE. m_filling shuts that out, so
    // loading the values does not report a change to the frame.
    if (message == WM_COMMAND && page && !page->m_filling &&
        ((LOWORD(wParam) == CLOCK_PAGE_CAPTION && HIWORD(wParam) == EN_CHANGE) ||
         (LOWORD(wParam) == CLOCK_PAGE_SECONDS && HIWORD(wParam) == BN_CLICKED))) {
      page->m_dirty = true;
      if (page->m_site) page->m_site->OnStatusChange(PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE);
      // As pages of some controls do, the box goes to the control at once.
      if (LOWORD(wParam) == CLOCK_PAGE_SECONDS && page->m_object) {
        VARIANT seconds;
        seconds.vt = VT_BOOL;
        seconds.boolVal = IsDlgButtonChecked(w, CLOCK_PAGE_SECONDS) == BST_CHECKED ? VARIANT_TRUE : VARIANT_FALSE;
        // The page stays dirty after this put, so Apply is still offered and sends the value once
        // more.
        page->Put(CLOCK_SHOWSECONDS, seconds);
      }
    }
    return DefWindowProcW(w, message, wParam, lParam);
  }
  HRESULT Put(DISPID id, VARIANT& value) {
    // Automation requires the new value of a property put to be a named argument with this id.
    // Callers check m_object first.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS p{&value, &named, 1, 1};
    return m_object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, nullptr);
  }
  void Fill() {
    if (!m_object) return;
    m_filling = true;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT v;
    VariantInit(&v);
    if (SUCCEEDED(m_object->Invoke(CLOCK_CAPTION, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr)) &&
        v.vt == VT_BSTR)
      SetDlgItemTextW(m_window, CLOCK_PAGE_CAPTION, v.bstrVal);
    VariantClear(&v);
    if (SUCCEEDED(m_object->Invoke(CLOCK_SHOWSECONDS, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr)))
      CheckDlgButton(m_window, CLOCK_PAGE_SECONDS, v.vt == VT_BOOL && v.boolVal ? BST_CHECKED : BST_UNCHECKED);
    // Empties v after use, as the clear above does between the two reads. A read that fails leaves
    // its field as it was.
    VariantClear(&v);
    m_filling = false;
    m_dirty = false;
  }

  IPropertyPageSite* m_site = nullptr;
  IDispatch* m_object = nullptr;
  HWND m_window = nullptr;
  bool m_dirty = false;
  bool m_filling = false;
};

class PageFactory : public QzAxUnknown<IClassFactory> {
 public:
  PageFactory() : QzAxUnknown<IClassFactory>(IID_IClassFactory) {}
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* page = new ClockPage;
    HRESULT hr = page->QueryInterface(iid, out);
    // Gives up the reference from creation. After a successful query the caller holds the only
    // one; after a failed one the page is destroyed here.
    page->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

QzAxControl* Make() { return new Clock; }

// Only the control is listed, since the kit's table takes a function that makes a QzAxControl. The
// page has its own factory in DllGetClassObject and its own key in RegisterPage.
const QzAxClass kClasses[] = {{&CLSID_FixtureClock, CLOCK_PROGID, L"Fixture clock control", &Make}};

std::wstring GuidText(REFGUID id) {
  wchar_t text[64] = {};
  StringFromGUID2(id, text, 64);
  return text;
}

// The page's class key beside the control's (the kit registers controls only).
HRESULT RegisterPage(bool unregister) {
  std::wstring key = L"CLSID\\" + GuidText(CLSID_FixtureClockPage);
  if (unregister) {
    // Removes the key with everything below it. The result is ignored, so unregistering a page
    // that was never registered still succeeds.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    return S_OK;
  }
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(QzAxServer::Module(), path, MAX_PATH);
  HKEY h = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, (key + L"\\InprocServer32").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                      nullptr) != ERROR_SUCCESS)
    return SELFREG_E_CLASS;
  // Registry string sizes are in bytes and include the terminator, hence the + 1 and the factor.
  RegSetValueExW(h, nullptr, 0, REG_SZ, (const BYTE*)path, (DWORD)((wcslen(path) + 1) * sizeof(wchar_t)));
  static const wchar_t model[] = L"Apartment";
  RegSetValueExW(h, L"ThreadingModel", 0, REG_SZ, (const BYTE*)model, sizeof model);
  RegCloseKey(h);
  return S_OK;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    QzAxServer::Init(instance, kClasses, 1);
  } else if (reason == DLL_PROCESS_DETACH) {
    QzAxServer::Term();
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  // The page's class is unknown to the kit, so it must be caught before the call is passed on.
  if (clsid == CLSID_FixtureClockPage) {
    auto* factory = new PageFactory;
    HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
  }
  return QzAxServer::GetClassObject(clsid, iid, out);
}
STDAPI DllCanUnloadNow() { return QzAxServer::CanUnloadNow(); }
STDAPI DllRegisterServer() {
  HRESULT hr = QzAxServer::Register(false);
  // The page's key is written only after the control's registration has succeeded.
  return SUCCEEDED(hr) ? RegisterPage(false) : hr;
}
STDAPI DllUnregisterServer() {
  RegisterPage(true);
  return QzAxServer::Register(true);
}
