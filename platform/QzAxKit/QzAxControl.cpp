// The control side of the ActiveX kit: embedding, in-place activation in a
// child window, drawing, persistence, ambient properties, the dispatch table
// and the one outgoing dispinterface.
#include <qz/QzAxKit.h>

#include "QzAxUnknown.h"

#include <algorithm>

namespace {

// Embeds a control in an OLE container. The container gives it a site and activates it with a
// verb; that makes a child window whose paint messages end in OnDraw, which also serves Draw.
// Script calls come in through GetIDsOfNames and Invoke, are checked against the member table and
// go on to OnInvoke. Events run the other way, from FireEvent to the sinks of the connection
// point, which shares the control's reference count. Activation fills m_window and m_inPlaceSite,
// and deactivation clears both.
const wchar_t kWindowClass[] = L"QzAxKitControl";

// A list of one connection point.
class OnePointEnum : public QzAxUnknown<IEnumConnectionPoints> {
 public:
  OnePointEnum(IConnectionPoint* point, ULONG pos)
      : QzAxUnknown<IEnumConnectionPoints>(IID_IEnumConnectionPoints), m_point(point), m_pos(pos) {
    m_point->AddRef();
  }
  STDMETHODIMP Next(ULONG count, IConnectionPoint** out, ULONG* fetched) override {
    ULONG n = 0;
    // Position 0 means the point is still to be handed out. A request for three items then stores
    // one, with a reference for the caller, and answers S_FALSE.
    if (count > 0 && m_pos == 0) {
      out[0] = m_point;
      m_point->AddRef();
      n = 1;
      m_pos = 1;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    m_pos = std::min<ULONG>(1, m_pos + count);
    return m_pos == 1 && count > 0 ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    m_pos = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumConnectionPoints** out) override {
    *out = new OnePointEnum(m_point, m_pos);
    return S_OK;
  }

 private:
  ~OnePointEnum() override { m_point->Release(); }
  IConnectionPoint* m_point;
  ULONG m_pos;
};

// Looks the class up first, because registering a name twice fails and a second control comes
// through here again. The class starts with DefWindowProcW; ActivateInPlace switches each window
// to WindowProc later.
bool RegisterWindowClass() {
  WNDCLASSW wc{};
  if (GetClassInfoW(QzAxServer::Module(), kWindowClass, &wc)) return true;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &DefWindowProcW;
  wc.hInstance = QzAxServer::Module();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kWindowClass;
  return RegisterClassW(&wc) != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The connection point: sinks of the outgoing dispinterface.

class QzAxConnectionPoint : public IConnectionPoint {
 public:
  explicit QzAxConnectionPoint(QzAxControl* owner) : m_owner(owner) {}
  virtual ~QzAxConnectionPoint() {
    for (auto& s : m_sinks) s.second->Release();
  }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
      *out = static_cast<IConnectionPoint*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Counting on the owner means that a client holding just the point keeps the whole control
  // alive. The control's destructor deletes the point.
  STDMETHODIMP_(ULONG) AddRef() override { return m_owner->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return m_owner->Release(); }
  STDMETHODIMP GetConnectionInterface(IID* iid) override {
    *iid = m_owner->m_eventsIid;
    return S_OK;
  }
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override {
    return m_owner->QueryInterface(IID_IConnectionPointContainer, (void**)out);
  }
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    IDispatch* disp = nullptr;
    // A sink may know the event interface or merely IDispatch; events go out through Invoke, so
    // either will do. The reference gained here belongs to the list until Unadvise or the
    // destructor.
    if (FAILED(sink->QueryInterface(m_owner->m_eventsIid, (void**)&disp)) &&
        FAILED(sink->QueryInterface(IID_IDispatch, (void**)&disp)))
      return CONNECT_E_CANNOTCONNECT;
    *cookie = ++m_lastCookie;
    m_sinks.emplace_back(*cookie, disp);
    return S_OK;
  }
  STDMETHODIMP Unadvise(DWORD cookie) override {
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
      if (it->first == cookie) {
        // The entry leaves the list before the release, because releasing can run the sink's code
        // and lead back into this object.
        IDispatch* disp = it->second;
        m_sinks.erase(it);
        disp->Release();
        return S_OK;
      }
    }
    return CONNECT_E_NOCONNECTION;
  }
  STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

  // The sinks at this moment, each with a reference (a sink may leave while it is called).
  std::vector<IDispatch*> Snapshot() const {
    std::vector<IDispatch*> out;
    for (auto& s : m_sinks) {
      s.second->AddRef();
      out.push_back(s.second);
    }
    return out;
  }

 private:
  QzAxControl* m_owner;
  std::vector<std::pair<DWORD, IDispatch*>> m_sinks;
  // Incremented before use, so the first cookie is 1 and differs from the 0 that a failed Advise
  // stores.
  DWORD m_lastCookie = 0;
};

// ---------------------------------------------------------------------------
// Arguments

QzAxArgs::QzAxArgs(const DISPPARAMS* params) {
  if (!params) return;
  // Automation passes arguments last first, so the walk runs backwards: with three arguments
  // rgvarg[2] becomes m_args[0]. The pointers refer to the caller's array and are valid as long as
  // it is.
  for (UINT i = params->cArgs; i > 0; --i) m_args.push_back(&params->rgvarg[i - 1]);
}

VARIANT* QzAxArgs::At(int i) const { return (i >= 0 && i < Count()) ? m_args[i] : nullptr; }

// Converts into a local, so the caller's argument keeps its type. The text "12" gives 12; a
// missing or unconvertible argument gives def. A VT_I4 owns no memory and needs no VariantClear.
long QzAxArgs::Long(int i, long def) const {
  VARIANT* v = At(i);
  if (!v) return def;
  VARIANT c;
  VariantInit(&c);
  if (FAILED(VariantChangeType(&c, v, 0, VT_I4))) return def;
  return c.lVal;
}

bool QzAxArgs::Bool(int i, bool def) const {
  VARIANT* v = At(i);
  if (!v) return def;
  VARIANT c;
  VariantInit(&c);
  if (FAILED(VariantChangeType(&c, v, 0, VT_BOOL))) return def;
  return c.boolVal != VARIANT_FALSE;
}

std::wstring QzAxArgs::Text(int i, const wchar_t* def) const {
  VARIANT* v = At(i);
  if (!v) return def;
  VARIANT c;
  VariantInit(&c);
  if (FAILED(VariantChangeType(&c, v, 0, VT_BSTR))) return def;
  // SysStringLen gives the length, so zeros inside the text survive. A null BSTR counts as empty
  // text.
  std::wstring s(c.bstrVal ? c.bstrVal : L"", c.bstrVal ? SysStringLen(c.bstrVal) : 0);
  VariantClear(&c);
  return s;
}

// ---------------------------------------------------------------------------
// The control

QzAxControl::QzAxControl(REFCLSID clsid, REFIID eventsIid, const QzAxMember* members, int count)
    : m_refs(1),
      m_clsid(clsid),
      m_eventsIid(eventsIid),
      m_members(members),
      m_memberCount(count),
      m_site(nullptr),
      m_inPlaceSite(nullptr),
      m_window(nullptr),
      m_extent{2540, 2540},
      m_initialised(false),
      m_freeze(0),
      m_point(new QzAxConnectionPoint(this)) {
  QzAxServer::ObjectCreated();
}

QzAxControl::~QzAxControl() {
  if (m_window) DestroyWindow(m_window);
  if (m_inPlaceSite) m_inPlaceSite->Release();
  if (m_site) m_site->Release();
  delete m_point;
  QzAxServer::ObjectDestroyed();
}

STDMETHODIMP QzAxControl::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  void* p = nullptr;
  // The bases lie at different addresses in the object, so each interface needs its own cast.
  // IUnknown has to give the same pointer every time, since COM compares it to identify an object.
  if (iid == IID_IUnknown || iid == IID_IOleObject) p = static_cast<IOleObject*>(this);
  else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject) p = static_cast<IOleInPlaceObject*>(this);
  else if (iid == IID_IOleInPlaceActiveObject) p = static_cast<IOleInPlaceActiveObject*>(this);
  else if (iid == IID_IViewObject || iid == IID_IViewObject2) p = static_cast<IViewObject2*>(this);
  else if (iid == IID_IPersist || iid == IID_IPersistStreamInit) p = static_cast<IPersistStreamInit*>(this);
  else if (iid == IID_IOleControl) p = static_cast<IOleControl*>(this);
  else if (iid == IID_IDispatch) p = static_cast<IDispatch*>(this);
  else if (iid == IID_IProvideClassInfo || iid == IID_IProvideClassInfo2) p = static_cast<IProvideClassInfo2*>(this);
  else if (iid == IID_IConnectionPointContainer) p = static_cast<IConnectionPointContainer*>(this);
  *out = p;
  if (!p) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) QzAxControl::AddRef() { return (ULONG)InterlockedIncrement(&m_refs); }

STDMETHODIMP_(ULONG) QzAxControl::Release() {
  // Kept in a local because m_refs is gone after the delete.
  LONG n = InterlockedDecrement(&m_refs);
  if (n == 0) delete this;
  return (ULONG)n;
}

// --- IOleObject

STDMETHODIMP QzAxControl::SetClientSite(IOleClientSite* site) {
  // The new site is referenced before the old one is released, so setting the same site again
  // can't destroy it in between.
  if (site) site->AddRef();
  if (m_site) m_site->Release();
  m_site = site;
  if (site) OnSiteSet();
  return S_OK;
}

STDMETHODIMP QzAxControl::GetClientSite(IOleClientSite** site) {
  if (!site) return E_POINTER;
  *site = m_site;
  if (m_site) m_site->AddRef();
  return S_OK;
}

STDMETHODIMP QzAxControl::Close(DWORD) {
  InPlaceDeactivate();
  return S_OK;
}

STDMETHODIMP QzAxControl::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT pos) {
  switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
      return ActivateInPlace(site ? site : m_site, parent, pos);
    case OLEIVERB_HIDE:
      if (m_window) ShowWindow(m_window, SW_HIDE);
      return S_OK;
    default:
      return OLEOBJ_S_INVALIDVERB;
  }
}

// Does nothing while a window exists. Once OnInPlaceActivate has been called, a failing path must
// call OnInPlaceDeactivate and release ips, or the container would believe the control active. On
// success m_inPlaceSite takes over the reference in ips.
HRESULT QzAxControl::ActivateInPlace(IOleClientSite* site, HWND parent, LPCRECT pos) {
  if (m_window) return S_OK;
  if (!site) return E_UNEXPECTED;
  IOleInPlaceSite* ips = nullptr;
  if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, (void**)&ips))) return E_NOINTERFACE;
  if (ips->CanInPlaceActivate() != S_OK) {
    ips->Release();
    return E_FAIL;
  }
  ips->OnInPlaceActivate();
  HWND host = nullptr;
  ips->GetWindow(&host);
  if (!host) host = parent;
  RECT where{0, 0, 0, 0}, clip{0, 0, 0, 0};
  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* doc = nullptr;
  OLEINPLACEFRAMEINFO info{};
  info.cb = sizeof(info);
  // Called for the position rectangle. The frame and document pointers come back with references
  // of their own, so they are released at once.
  if (SUCCEEDED(ips->GetWindowContext(&frame, &doc, &where, &clip, &info))) {
    if (frame) frame->Release();
    if (doc) doc->Release();
  }
  // The site's rectangle wins, and the verb's is the fallback when that is empty. A rectangle of
  // 10, 20, 110, 70 makes a window at 10, 20 that is 100 wide and 50 high.
  if (pos && IsRectEmpty(&where)) where = *pos;
  if (!RegisterWindowClass()) {
    ips->OnInPlaceDeactivate();
    ips->Release();
    return E_FAIL;
  }
  m_window = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, where.left, where.top,
                             where.right - where.left, where.bottom - where.top, host, nullptr,
                             QzAxServer::Module(), nullptr);
  if (!m_window) {
    ips->OnInPlaceDeactivate();
    ips->Release();
    return E_FAIL;
  }
  // The object pointer goes in before the procedure is switched, so WindowProc finds it from its
  // first message on.
  SetWindowLongPtrW(m_window, GWLP_USERDATA, (LONG_PTR)this);
  SetWindowLongPtrW(m_window, GWLP_WNDPROC, (LONG_PTR)&QzAxControl::WindowProc);
  m_inPlaceSite = ips;
  return S_OK;
}

STDMETHODIMP QzAxControl::GetUserClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = m_clsid;
  return S_OK;
}

STDMETHODIMP QzAxControl::SetExtent(DWORD aspect, SIZEL* size) {
  if (aspect != DVASPECT_CONTENT || !size) return E_INVALIDARG;
  m_extent = *size;
  return S_OK;
}

STDMETHODIMP QzAxControl::GetExtent(DWORD aspect, SIZEL* size) {
  if (aspect != DVASPECT_CONTENT || !size) return E_INVALIDARG;
  *size = m_extent;
  return S_OK;
}

STDMETHODIMP QzAxControl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
  return GetExtent(aspect, size);
}

STDMETHODIMP QzAxControl::Advise(IAdviseSink*, DWORD* cookie) {
  if (cookie) *cookie = 0;
  return E_NOTIMPL;
}

// Containers can also read these flags from the registry without creating the control, so
// RegisterCoClass has to write the same value.
STDMETHODIMP QzAxControl::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
            OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE;
  return S_OK;
}

// --- in-place object

STDMETHODIMP QzAxControl::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = m_window;
  return m_window ? S_OK : E_FAIL;
}

STDMETHODIMP QzAxControl::InPlaceDeactivate() {
  if (m_window) {
    // With the pointer cleared, a paint message that arrives during destruction no longer reaches
    // OnDraw.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
    m_window = nullptr;
  }
  if (m_inPlaceSite) {
    IOleInPlaceSite* ips = m_inPlaceSite;
    // Cleared before the callback, so a container that calls InPlaceDeactivate again from inside
    // it finds nothing left to do.
    m_inPlaceSite = nullptr;
    ips->OnInPlaceDeactivate();
    ips->Release();
  }
  return S_OK;
}

STDMETHODIMP QzAxControl::SetObjectRects(LPCRECT pos, LPCRECT) {
  if (pos && m_window) MoveWindow(m_window, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
  return S_OK;
}

LRESULT CALLBACK QzAxControl::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = (QzAxControl*)GetWindowLongPtrW(hWnd, GWLP_USERDATA);
  if (self && message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hWnd, &ps);
    RECT r;
    GetClientRect(hWnd, &r);
    self->OnDraw(dc, r);
    EndPaint(hWnd, &ps);
    return 0;
  }
  // Reports the background as erased, since OnDraw below fills the whole rectangle; erasing first
  // would flicker.
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcW(hWnd, message, wParam, lParam);
}

void QzAxControl::OnDraw(HDC dc, const RECT& r) {
  COLORREF back = GetSysColor(COLOR_WINDOW);
  VARIANT v;
  VariantInit(&v);
  // The ambient colour may be a system colour index instead of an RGB value, and OleTranslateColor
  // handles both. Without a usable ambient value the system's window colour stays.
  if (GetAmbient(DISPID_AMBIENT_BACKCOLOR, &v) && SUCCEEDED(VariantChangeType(&v, &v, 0, VT_I4))) {
    OleTranslateColor((OLE_COLOR)v.lVal, nullptr, &back);
  }
  VariantClear(&v);
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// --- IViewObject2

STDMETHODIMP QzAxControl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                               BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!dc || !bounds) return E_INVALIDARG;
  RECT r{bounds->left, bounds->top, bounds->right, bounds->bottom};
  OnDraw(dc, r);
  return S_OK;
}

// --- IPersistStreamInit

STDMETHODIMP QzAxControl::GetClassID(CLSID* clsid) { return GetUserClassID(clsid); }

// Nothing is read from the stream, in line with the size of 0 from GetSizeMax, so loading equals
// InitNew.
STDMETHODIMP QzAxControl::Load(LPSTREAM) {
  m_initialised = true;
  return S_OK;
}

STDMETHODIMP QzAxControl::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  size->QuadPart = 0;
  return S_OK;
}

STDMETHODIMP QzAxControl::InitNew() {
  m_initialised = true;
  return S_OK;
}

// --- IOleControl

STDMETHODIMP QzAxControl::GetControlInfo(CONTROLINFO* info) {
  if (!info) return E_POINTER;
  info->hAccel = nullptr;
  info->cAccel = 0;
  info->dwFlags = 0;
  return S_OK;
}

STDMETHODIMP QzAxControl::OnAmbientPropertyChange(DISPID dispid) {
  OnAmbientChanged(dispid);
  return S_OK;
}

STDMETHODIMP QzAxControl::FreezeEvents(BOOL freeze) {
  // Freezes nest: after two freezes and one thaw the count is 1, and FireEvent still drops events
  // without queueing them. A surplus thaw stops at 0, so it can't cancel a later freeze.
  m_freeze += freeze ? 1 : -1;
  if (m_freeze < 0) m_freeze = 0;
  return S_OK;
}

// Reads a property of the container through the site's IDispatch. out is initialised without being
// cleared, so it must own nothing on entry, and the caller clears it afterwards. With no site it
// stays untouched, which is why OnDraw initialises its own variant first.
bool QzAxControl::GetAmbient(DISPID dispid, VARIANT* out) const {
  if (!m_site || !out) return false;
  IDispatch* ambient = nullptr;
  if (FAILED(m_site->QueryInterface(IID_IDispatch, (void**)&ambient))) return false;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VariantInit(out);
  HRESULT hr = ambient->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, out, nullptr, nullptr);
  ambient->Release();
  return SUCCEEDED(hr);
}

// --- IDispatch

STDMETHODIMP QzAxControl::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

STDMETHODIMP QzAxControl::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  HRESULT hr = S_OK;
  // names[0] is the member, and further names would be its arguments. The member's id is filled in
  // even when such arguments turn the answer into DISP_E_UNKNOWNNAME. Letter case is ignored.
  for (UINT n = 0; n < count; ++n) ids[n] = DISPID_UNKNOWN;
  for (int i = 0; i < m_memberCount; ++i) {
    if (CompareStringOrdinal(names[0], -1, m_members[i].name, -1, TRUE) == CSTR_EQUAL) {
      ids[0] = m_members[i].dispid;
      break;
    }
  }
  // Argument names are not known.
  if (ids[0] == DISPID_UNKNOWN || count > 1) hr = DISP_E_UNKNOWNNAME;
  return hr;
}

STDMETHODIMP QzAxControl::Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                 EXCEPINFO* excep, UINT*) {
  bool known = false;
  for (int i = 0; i < m_memberCount && !known; ++i) known = m_members[i].dispid == dispid;
  if (!known) return DISP_E_MEMBERNOTFOUND;
  QzAxArgs args(params);
  VARIANT ignored;
  VariantInit(&ignored);
  // Gives OnInvoke a place to write even if the caller wants no result; the local is cleared
  // afterwards.
  if (!result) result = &ignored;
  VariantInit(result);
  std::wstring error;
  // A script's call of a property reads it; of a method calls it.
  if ((flags & DISPATCH_METHOD) && (flags & DISPATCH_PROPERTYGET)) flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
  HRESULT hr = OnInvoke(dispid, flags, args, result, &error);
  VariantClear(&ignored);
  // A failure with a text becomes DISP_E_EXCEPTION and carries the real code in scode. A failure
  // without one is returned as it is. The caller frees the strings in excep.
  if (FAILED(hr) && !error.empty()) {
    if (excep) {
      memset(excep, 0, sizeof(*excep));
      excep->scode = hr;
      excep->bstrSource = SysAllocString(L"QzAxKit");
      excep->bstrDescription = SysAllocString(error.c_str());
    }
    return DISP_E_EXCEPTION;
  }
  return hr;
}

// --- class information and the connection point

STDMETHODIMP QzAxControl::GetGUID(DWORD kind, GUID* guid) {
  if (!guid) return E_POINTER;
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
  *guid = m_eventsIid;
  return S_OK;
}

STDMETHODIMP QzAxControl::EnumConnectionPoints(IEnumConnectionPoints** out) {
  if (!out) return E_POINTER;
  *out = new OnePointEnum(m_point, 0);
  return S_OK;
}

STDMETHODIMP QzAxControl::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != m_eventsIid && iid != IID_IDispatch) return CONNECT_E_NOCONNECTION;
  *out = m_point;
  m_point->AddRef();
  return S_OK;
}

// Answers how many sinks accepted the event. args is in call order and is reversed for Automation:
// a, b, c go out as c, b, a. The copies are shallow, so the caller still owns the values.
int QzAxControl::FireEvent(DISPID dispid, VARIANT* args, int count) {
  if (m_freeze > 0) return 0;
  std::vector<VARIANT> reversed(count > 0 ? count : 0);
  for (int i = 0; i < count; ++i) reversed[i] = args[count - 1 - i];
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, (UINT)reversed.size(), 0};
  AddRef();  // a sink may release the control while it is called
  int reached = 0;
  // The list is fixed before the first call. A sink that connects during the event waits for the
  // next one, and one that leaves is kept alive by its snapshot reference.
  for (IDispatch* sink : m_point->Snapshot()) {
    VARIANT answer;
    VariantInit(&answer);
    if (SUCCEEDED(sink->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &answer, nullptr,
                               nullptr)))
      ++reached;
    VariantClear(&answer);
    sink->Release();
  }
  // This may delete the control, so no member is touched after it.
  Release();
  return reached;
}
