// Hosted ActiveX controls: the layer's host window class, the site that the
// control sees (client site, in-place site and frame, control site and the
// ambient properties), the event sink that hands the control's events to the
// container's sink map, and CWnd's control calls.
//
// Wine's own host window "AtlAxWin" creates a control from its window text,
// but its host object has no IAxWinHostWindow (no creation into an empty host)
// and no ambient dispatch (no UserMode before creation), so the layer hosts
// controls with a site of its own in every case.
#include "mfclayer/olectl.h"

namespace {

const wchar_t kHostClass[] = L"MfcLayerCtrlHost";
// The window property that leads from a host window to its site; Create sets it and Destroy
// removes it.
const wchar_t kSiteProp[] = L"MfcLayerCtrlSite";

// The ambient properties that the container is asked for, in this order.
const DISPID kAmbientIds[] = {DISPID_AMBIENT_USERMODE, DISPID_AMBIENT_BACKCOLOR, DISPID_AMBIENT_FORECOLOR,
                              DISPID_AMBIENT_FONT, DISPID_AMBIENT_LOCALEID};
const int kAmbientCount = (int)(sizeof(kAmbientIds) / sizeof(kAmbientIds[0]));

// Hands the control's events to the container's event sink map.
class EventSink : public IDispatch {
 public:
  EventSink(CWnd* container, UINT id, REFIID iid) : m_container(container), m_id(id), m_iid(iid) {}
  // The control may keep its reference to the sink after the container is gone; from then on
  // Invoke answers that there is no such member.
  void Disconnect() { m_container = nullptr; }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    // A connection point usually asks the sink for its own event interface, so that IID is
    // accepted too. IDispatch can stand in for it because a dispinterface uses the IDispatch
    // table.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == m_iid) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return (ULONG)InterlockedIncrement(&m_refs); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG n = InterlockedDecrement(&m_refs);
    if (n == 0) delete this;
    return (ULONG)n;
  }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                      UINT*) override {
    if (!m_container) return DISP_E_MEMBERNOTFOUND;
    const AFX_EVENTSINKMAP_ENTRY* entry = Find(m_container->GetEventSinkMap(), m_id, dispid);
    if (!entry) return DISP_E_MEMBERNOTFOUND;
    AFX_MODULE_STATE* scope = m_container->m_pModuleState;
    // A container from another DLL module gets its own module state while the handler runs, so
    // resource and state lookups there use the right module. The guard restores the former state
    // on return.
    if (scope && scope->m_bDLL && scope != AfxGetModuleState()) {
      AFX_MAINTAIN_STATE2 inScope(scope);
      return entry->pfnThunk(m_container, params, nullptr);
    }
    return entry->pfnThunk(m_container, params, nullptr);
  }

  // Searches the most derived map first, so a derived class's handler wins over its base's.
  // DISPID_UNKNOWN matches any event of the control, which ConnectEvents uses to ask whether there
  // is a handler at all.
  static const AFX_EVENTSINKMAP_ENTRY* Find(const AFX_EVENTSINKMAP* map, UINT id, DISPID dispid) {
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
      for (const AFX_EVENTSINKMAP_ENTRY* e = map->lpEntries; e->pfnThunk; ++e)
        if (e->nCtlID == id && (dispid == DISPID_UNKNOWN || e->dispid == dispid)) return e;
    return nullptr;
  }

 private:
  // Private, so that the sink can end only through Release.
  virtual ~EventSink() = default;
  // Starts with the creator's reference, which the site gives back in Destroy.
  LONG m_refs = 1;
  CWnd* m_container;
  UINT m_id;
  IID m_iid;
};

}  // namespace

// The COM side of a site.
struct COleControlSite::Impl : public IOleClientSite,
                               public IOleInPlaceSite,
                               public IOleInPlaceFrame,
                               public IOleControlSite,
                               public IDispatch {
  // Becomes null when the site is deleted. The control may still hold references to this object,
  // so whatever needs the site has to check it.
  COleControlSite* owner;
  // The first reference belongs to the site and is released in its destructor.
  LONG refs = 1;
  IOleObject* object = nullptr;
  // Set together with sink, and only once Advise has succeeded; both stay null for a control
  // without connected events.
  IConnectionPoint* point = nullptr;
  EventSink* sink = nullptr;
  // Runs parallel to kAmbientIds: index i holds the value of the ID at index i.
  VARIANT ambient[kAmbientCount];

  explicit Impl(COleControlSite* site) : owner(site) {
    // VariantClear in the destructor reads the type field, so each value needs a valid one from
    // the start.
    for (VARIANT& v : ambient) ::VariantInit(&v);
  }
  virtual ~Impl() {
    for (VARIANT& v : ambient) ::VariantClear(&v);
  }
  HWND Host() const { return owner ? owner->m_hWnd : nullptr; }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    // Several bases derive from IUnknown, so each interface needs its own cast, and IUnknown is
    // always answered through the same base, as COM's identity rule demands.
    void* p = nullptr;
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) p = static_cast<IOleClientSite*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) p = static_cast<IOleInPlaceSite*>(this);
    else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) p = static_cast<IOleInPlaceFrame*>(this);
    else if (iid == IID_IOleControlSite) p = static_cast<IOleControlSite*>(this);
    else if (iid == IID_IDispatch) p = static_cast<IDispatch*>(this);
    *out = p;
    if (!p) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return (ULONG)InterlockedIncrement(&refs); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG n = InterlockedDecrement(&refs);
    if (n == 0) delete this;
    return (ULONG)n;
  }

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return S_OK; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP GetContainer(IOleContainer** out) override {
    *out = nullptr;
    // The site offers no container, so a control cannot reach its siblings through it. The out
    // pointer is still set to null.
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (the in-place site and the frame answer the host window)
  STDMETHODIMP GetWindow(HWND* window) override {
    *window = Host();
    // One override serves both the site and the frame. After the site has gone there is no host,
    // and the call fails instead of giving out a stale handle.
    return *window ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return Host() ? S_OK : S_FALSE; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  // This object acts as the frame too, so it hands out itself with a reference added for the
  // caller. Position and clip are both the host's client area, which the control fills completely.
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                LPOLEINPLACEFRAMEINFO info) override {
    *frame = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    *doc = nullptr;
    RECT r{0, 0, 0, 0};
    if (Host()) ::GetClientRect(Host(), &r);
    *pos = r;
    *clip = r;
    if (info) {
      info->fMDIApp = FALSE;
      // The top-level window above the host is named as the frame window, and the control is given
      // no accelerators of the container.
      info->hwndFrame = Host() ? ::GetAncestor(Host(), GA_ROOT) : nullptr;
      info->haccel = nullptr;
      info->cAccelEntries = 0;
    }
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return S_OK; }
  STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow, IOleInPlaceFrame: no menus, no tool space.
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  // The frame grants no room for toolbars, so controls have to manage without docking their own.
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IOleControlSite
  STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
  STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
  STDMETHODIMP GetExtendedControl(IDispatch** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  // HIMETRIC counts 2540 units to the inch. At 96 dpi, 1270 units become 1270 * 96 / 2540 = 48
  // pixels, and the other branch turns 48 back into 1270. Positions and sizes are scaled alike.
  STDMETHODIMP TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) override {
    HDC dc = ::GetDC(nullptr);
    int dx = ::GetDeviceCaps(dc, LOGPIXELSX), dy = ::GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(nullptr, dc);
    if (flags & XFORMCOORDS_HIMETRICTOCONTAINER) {
      container->x = (float)::MulDiv(himetric->x, dx, 2540);
      container->y = (float)::MulDiv(himetric->y, dy, 2540);
    } else {
      // The fraction of the float is cut off before scaling, so 48.9 pixels count as 48.
      himetric->x = ::MulDiv((int)container->x, 2540, dx);
      himetric->y = ::MulDiv((int)container->y, 2540, dy);
    }
    return S_OK;
  }
  // S_FALSE says that the site did not use the key, which leaves it to the control.
  STDMETHODIMP TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
  STDMETHODIMP OnFocus(BOOL) override { return S_OK; }
  STDMETHODIMP ShowPropertyFrame() override { return E_NOTIMPL; }

  // IDispatch: the ambient properties.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                      UINT*) override {
    // Ambient properties are read-only to the control, so anything but a read is turned away.
    if (!(flags & DISPATCH_PROPERTYGET) || !result) return DISP_E_MEMBERNOTFOUND;
    for (int i = 0; i < kAmbientCount; ++i) {
      // An empty value means that neither the container nor the defaults supplied one; the control
      // then hears that the property does not exist and uses its own.
      if (kAmbientIds[i] == dispid && ambient[i].vt != VT_EMPTY) {
        ::VariantInit(result);
        // The control gets its own copy to clear, and the stored value stays for the next request.
        return ::VariantCopy(result, &ambient[i]);
      }
    }
    return DISP_E_MEMBERNOTFOUND;
  }
};

// ---------------------------------------------------------------------------
// Making and ending a site

struct AfxControlHost {
  // Fills in what the container did not answer. The value must come in empty, since it is
  // overwritten without being cleared.
  static void DefaultAmbient(HWND host, DISPID dispid, VARIANT* v) {
    switch (dispid) {
      case DISPID_AMBIENT_USERMODE:
        v->vt = VT_BOOL;
        // True tells the control that it is running in a program and not being laid out in a
        // designer.
        v->boolVal = VARIANT_TRUE;
        break;
      case DISPID_AMBIENT_BACKCOLOR:
        v->vt = VT_I4;
        // The high bit marks an OLE colour as a system colour index. COLOR_BTNFACE is 15, so the
        // value is 0x8000000F and follows the user's colour scheme.
        v->lVal = (LONG)(0x80000000 | COLOR_BTNFACE);
        break;
      case DISPID_AMBIENT_FORECOLOR:
        v->vt = VT_I4;
        v->lVal = (LONG)(0x80000000 | COLOR_BTNTEXT);
        break;
      case DISPID_AMBIENT_LOCALEID:
        v->vt = VT_I4;
        v->lVal = (LONG)::GetUserDefaultLCID();
        break;
      case DISPID_AMBIENT_FONT: {
        HWND parent = ::GetParent(host);
        // Takes over the parent's font so that the control matches its neighbours; a parent that
        // reports none leads to the stock font below.
        HFONT font = parent ? (HFONT)::SendMessageW(parent, WM_GETFONT, 0, 0) : nullptr;
        if (!font) font = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
        LOGFONTW lf{};
        ::GetObjectW(font, sizeof(lf), &lf);
        HDC dc = ::GetDC(nullptr);
        int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
        ::ReleaseDC(nullptr, dc);
        FONTDESC fd{};
        fd.cbSizeofstruct = sizeof(fd);
        // Points into lf, which therefore has to live until the font object is made.
        fd.lpstrName = lf.lfFaceName;
        // The size is in points times 10000. A height of -12 at 96 dpi gives 12 * 720000 / 96 =
        // 90000, which is 9 points. The sign of lfHeight only tells character height from cell
        // height, so it is dropped.
        fd.cySize.int64 = (LONGLONG)::MulDiv(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight, 72 * 10000, dpi);
        fd.sWeight = (SHORT)lf.lfWeight;
        fd.sCharset = lf.lfCharSet;
        fd.fItalic = lf.lfItalic;
        fd.fUnderline = lf.lfUnderline;
        fd.fStrikethrough = lf.lfStrikeOut;
        IFontDisp* disp = nullptr;
        // If this fails the value stays empty and the control is told that there is no ambient
        // font.
        if (SUCCEEDED(::OleCreateFontIndirect(&fd, IID_IFontDisp, (void**)&disp))) {
          v->vt = VT_DISPATCH;
          // The new object's reference moves into the variant, and clearing the variant releases
          // it.
          v->pdispVal = disp;
        }
        break;
      }
    }
  }

  // The control's default source: IProvideClassInfo2, else the coclass's
  // type information, else the first connection point.
  static BOOL FindSourceIid(IUnknown* control, IID* iid) {
    IProvideClassInfo2* info2 = nullptr;
    if (SUCCEEDED(control->QueryInterface(IID_IProvideClassInfo2, (void**)&info2))) {
      // The quickest way: the control names its default event interface itself. A refusal falls
      // through to the type information.
      HRESULT hr = info2->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, iid);
      info2->Release();
      if (SUCCEEDED(hr)) return TRUE;
    }
    IProvideClassInfo* info = nullptr;
    if (SUCCEEDED(control->QueryInterface(IID_IProvideClassInfo, (void**)&info))) {
      ITypeInfo* coclass = nullptr;
      BOOL found = FALSE;
      // Success with a null pointer is treated as no class information, and the search goes on.
      if (SUCCEEDED(info->GetClassInfo(&coclass)) && coclass) {
        found = FindSourceInCoclass(coclass, iid);
        coclass->Release();
      }
      info->Release();
      if (found) return TRUE;
    }
    IConnectionPointContainer* cpc = nullptr;
    if (FAILED(control->QueryInterface(IID_IConnectionPointContainer, (void**)&cpc))) return FALSE;
    IEnumConnectionPoints* points = nullptr;
    BOOL found = FALSE;
    if (SUCCEEDED(cpc->EnumConnectionPoints(&points)) && points) {
      IConnectionPoint* first = nullptr;
      ULONG got = 0;
      // The last resort trusts the order of enumeration: the first point counts as the default
      // one, as nothing here marks it as such.
      if (points->Next(1, &first, &got) == S_OK && got == 1) {
        found = SUCCEEDED(first->GetConnectionInterface(iid));
        first->Release();
      }
      points->Release();
    }
    cpc->Release();
    return found;
  }

  static BOOL FindSourceInCoclass(ITypeInfo* coclass, IID* iid) {
    TYPEATTR* attr = nullptr;
    if (FAILED(coclass->GetTypeAttr(&attr))) return FALSE;
    BOOL found = FALSE;
    // Stops at the first match, since found is part of the loop's condition.
    for (UINT i = 0; i < attr->cImplTypes && !found; ++i) {
      INT flags = 0;
      HREFTYPE ref = 0;
      ITypeInfo* source = nullptr;
      // Both flags are required. A default interface without the source flag is the one the
      // control implements, not the one it calls.
      if (FAILED(coclass->GetImplTypeFlags(i, &flags)) ||
          (flags & (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE)) != (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE))
        continue;
      if (SUCCEEDED(coclass->GetRefTypeOfImplType(i, &ref)) && SUCCEEDED(coclass->GetRefTypeInfo(ref, &source))) {
        TYPEATTR* sourceAttr = nullptr;
        if (SUCCEEDED(source->GetTypeAttr(&sourceAttr))) {
          *iid = sourceAttr->guid;
          // The IID was copied out just above because releasing the attributes frees the structure
          // that holds it.
          found = TRUE;
          source->ReleaseTypeAttr(sourceAttr);
        }
        source->Release();
      }
    }
    coclass->ReleaseTypeAttr(attr);
    return found;
  }

  // Every way out before the end leaves point and sink null, so Destroy has nothing to disconnect.
  // The control itself keeps working without events.
  static void ConnectEvents(COleControlSite* site) {
    CWnd* container = site->m_pContainer;
    // A container with no handler for this control ID skips the whole connection, and with it the
    // cost of looking up the interface.
    if (!container || !EventSink::Find(container->GetEventSinkMap(), site->m_nID, DISPID_UNKNOWN)) return;
    IID iid;
    if (!FindSourceIid(site->m_pObject, &iid)) {
      AfxTrace(L"control %u: no outgoing interface found; its events are not connected\n", site->m_nID);
      return;
    }
    IConnectionPointContainer* cpc = nullptr;
    if (FAILED(site->m_pObject->QueryInterface(IID_IConnectionPointContainer, (void**)&cpc))) return;
    IConnectionPoint* point = nullptr;
    HRESULT hr = cpc->FindConnectionPoint(iid, &point);
    cpc->Release();
    if (FAILED(hr)) {
      AfxTrace(L"control %u: its connection point is missing (0x%08lX)\n", site->m_nID, (unsigned long)hr);
      return;
    }
    // The sink starts with one reference for the site; a successful Advise normally adds the
    // control's own.
    EventSink* sink = new EventSink(container, site->m_nID, iid);
    DWORD cookie = 0;
    hr = point->Advise(static_cast<IDispatch*>(sink), &cookie);
    if (FAILED(hr)) {
      AfxTrace(L"control %u: the event sink was refused (0x%08lX)\n", site->m_nID, (unsigned long)hr);
      // Gives up the only reference left on this side, which deletes the sink unless the control
      // kept one.
      sink->Release();
      point->Release();
      return;
    }
    site->m_iidEvents = iid;
    // The cookie is the key to this connection; Destroy needs it for Unadvise.
    site->m_dwEventSink = cookie;
    // The reference from FindConnectionPoint is kept here and released by Destroy.
    site->m_pImpl->point = point;
    site->m_pImpl->sink = sink;
  }

  static COleControlSite* Create(HWND host, REFCLSID clsid) {
    auto* site = new COleControlSite;
    site->m_hWnd = host;
    site->m_nID = (UINT)::GetDlgCtrlID(host);
    // Finds only a parent that has a lasting CWnd object. Any other parent gives null, and then
    // there are no events and just the default ambients.
    site->m_pContainer = CWnd::FromHandlePermanent(::GetParent(host));
    site->m_pImpl = new COleControlSite::Impl(site);
    COleControlSite::Impl* impl = site->m_pImpl;
    // The values are collected before the control exists, because a control may ask for them as
    // soon as it gets its client site.
    for (int i = 0; i < kAmbientCount; ++i) {
      VARIANT& v = impl->ambient[i];
      // A container that answers FALSE may still have written something, so the value is cleared
      // before the default goes in.
      if (!(site->m_pContainer && site->m_pContainer->OnAmbientProperty(site, kAmbientIds[i], &v))) {
        ::VariantClear(&v);
        DefaultAmbient(host, kAmbientIds[i], &v);
      }
    }
    ::SetPropW(host, kSiteProp, site);

    HRESULT hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IOleObject,
                                    (void**)&impl->object);
    if (FAILED(hr)) {
      wchar_t text[64] = {};
      ::StringFromGUID2(clsid, text, 64);
      AfxTrace(L"the control %s could not be created (0x%08lX)\n", text, (unsigned long)hr);
      AfxThrowOleException(hr);
      Destroy(site);
      return nullptr;
    }
    IOleObject* object = impl->object;
    IOleClientSite* client = static_cast<IOleClientSite*>(impl);
    DWORD misc = 0;
    object->GetMiscStatus(DVASPECT_CONTENT, &misc);
    // Some controls demand their site before they are initialised, for instance to read ambient
    // properties in InitNew. The rest get it afterwards; the two tests exclude each other, so it
    // is set once.
    if (misc & OLEMISC_SETCLIENTSITEFIRST) object->SetClientSite(client);
    // Created new, without saved state.
    IPersistStreamInit* persist = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IPersistStreamInit, (void**)&persist))) {
      // Tells the control to start from its defaults. Controls without this interface are used as
      // they were created.
      persist->InitNew();
      persist->Release();
    }
    if (!(misc & OLEMISC_SETCLIENTSITEFIRST)) object->SetClientSite(client);
    RECT r{0, 0, 0, 0};
    ::GetClientRect(host, &r);
    HDC dc = ::GetDC(nullptr);
    // Extents are in HIMETRIC: a host 192 pixels wide at 96 dpi gives 192 * 2540 / 96 = 5080.
    SIZEL extent{::MulDiv(r.right, 2540, ::GetDeviceCaps(dc, LOGPIXELSX)),
                 ::MulDiv(r.bottom, 2540, ::GetDeviceCaps(dc, LOGPIXELSY))};
    ::ReleaseDC(nullptr, dc);
    object->SetExtent(DVASPECT_CONTENT, &extent);
    hr = object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, client, 0, host, &r);
    // A failed activation is only traced. The site stays, so the control can still be reached
    // through its interfaces.
    if (FAILED(hr)) AfxTrace(L"control %u: in-place activation failed (0x%08lX)\n", site->m_nID, (unsigned long)hr);
    // A reference of its own beside impl->object, and Destroy releases both. While it is null,
    // Resize and Focus do nothing, so messages that arrive during creation are ignored.
    object->QueryInterface(IID_IUnknown, (void**)&site->m_pObject);
    // A control without IDispatch is allowed; its site then has a null dispatch pointer.
    if (FAILED(object->QueryInterface(IID_IDispatch, (void**)&site->m_pDispatch))) site->m_pDispatch = nullptr;
    // Connected last, so events fired during creation and activation do not reach the container.
    ConnectEvents(site);
    return site;
  }

  // Undoes Create in reverse: events first, then the control, then the remaining interfaces and
  // the window property. It also copes with a site that was only partly built.
  static void Destroy(COleControlSite* site) {
    if (!site) return;
    COleControlSite::Impl* impl = site->m_pImpl;
    if (impl) {
      if (impl->point) {
        // Ends the connection before the control is closed, so that closing does not fire events
        // into a container that may be half destroyed.
        impl->point->Unadvise(site->m_dwEventSink);
        impl->point->Release();
        impl->point = nullptr;
      }
      if (impl->sink) {
        // Needed besides Unadvise because the control could still hold the sink and call it later.
        impl->sink->Disconnect();
        impl->sink->Release();
        impl->sink = nullptr;
      }
      if (impl->object) {
        // Closed while it still has its client site, then detached from it. NOSAVE drops changes,
        // as the site keeps no state for the control.
        impl->object->Close(OLECLOSE_NOSAVE);
        impl->object->SetClientSite(nullptr);
        impl->object->Release();
        impl->object = nullptr;
      }
    }
    if (site->m_pDispatch) site->m_pDispatch->Release();
    if (site->m_pObject) site->m_pObject->Release();
    site->m_pDispatch = nullptr;
    site->m_pObject = nullptr;
    site->m_dwEventSink = 0;
    // Must happen before the delete, or a later message would find a pointer to freed memory
    // through the property.
    if (site->m_hWnd) ::RemovePropW(site->m_hWnd, kSiteProp);
    delete site;
  }

  static void Resize(COleControlSite* site) {
    // Null while Create is still running; Create passes the current client area to DoVerb itself.
    if (!site->m_pObject) return;
    IOleInPlaceObject* inplace = nullptr;
    if (FAILED(site->m_pObject->QueryInterface(IID_IOleInPlaceObject, (void**)&inplace))) return;
    RECT r;
    ::GetClientRect(site->m_hWnd, &r);
    // Position and clip are the same rectangle in host coordinates, so the control always covers
    // its host completely.
    inplace->SetObjectRects(&r, &r);
    inplace->Release();
  }

  static void Focus(COleControlSite* site) {
    if (!site->m_pObject) return;
    IOleInPlaceObject* inplace = nullptr;
    if (FAILED(site->m_pObject->QueryInterface(IID_IOleInPlaceObject, (void**)&inplace))) return;
    HWND w = nullptr;
    // The host passes the focus on to the control's window. When the control reports no window,
    // the focus stays on the host.
    if (SUCCEEDED(inplace->GetWindow(&w)) && w) ::SetFocus(w);
    inplace->Release();
  }

  static BOOL ClassFromText(LPCWSTR text, CLSID* clsid) {
    if (!text || !text[0]) return FALSE;
    // A leading brace marks a class ID in text form; anything else is looked up as a ProgID in the
    // registry. COM should be initialised by then.
    if (text[0] == L'{') return SUCCEEDED(::CLSIDFromString(const_cast<LPWSTR>(text), clsid));
    return SUCCEEDED(::CLSIDFromProgID(text, clsid));
  }

  // Ties the site's life to the host window: made in WM_CREATE or by CreateControl, ended in
  // WM_DESTROY.
  static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_CREATE: {
        // A template item names its control in its text.
        wchar_t text[260] = {};
        ::GetWindowTextW(hWnd, text, 260);
        CLSID clsid;
        // Empty text is the sign that CreateControl made the window and will add the control
        // itself; creating one here too would give two.
        if (text[0]) {
          if (ClassFromText(text, &clsid)) Create(hWnd, clsid);
          else AfxTrace(L"the control \"%s\" of a host window is not known\n", text);
        }
        // The window is kept even when the class is unknown, so one missing control leaves an
        // empty host instead of stopping the dialog's creation.
        return 0;
      }
      case WM_SIZE:
        // The first WM_SIZE can arrive before there is a site, so a missing one is normal.
        if (COleControlSite* site = AfxGetControlSite(hWnd)) Resize(site);
        return 0;
      case WM_SETFOCUS:
        if (COleControlSite* site = AfxGetControlSite(hWnd)) Focus(site);
        return 0;
      case WM_DESTROY:
        // An empty host has no site, and Destroy accepts null.
        Destroy(AfxGetControlSite(hWnd));
        return 0;
    }
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
  }
};

COleControlSite::~COleControlSite() {
  if (m_pImpl) {
    // References held by the control can keep the COM object alive past this point. Cutting the
    // back pointer first makes its Host() answer null.
    m_pImpl->owner = nullptr;
    m_pImpl->Release();
  }
}

// The program's counterpart to the ambient Invoke: the same stored values, copied for the caller
// to clear. An old content of value is overwritten, not freed.
BOOL COleControlSite::GetAmbient(DISPID dispid, VARIANT* value) const {
  if (!m_pImpl || !value) return FALSE;
  for (int i = 0; i < kAmbientCount; ++i) {
    if (kAmbientIds[i] == dispid && m_pImpl->ambient[i].vt != VT_EMPTY) {
      ::VariantInit(value);
      return SUCCEEDED(::VariantCopy(value, &m_pImpl->ambient[i]));
    }
  }
  return FALSE;
}

LPCWSTR AFXAPI AfxGetControlHostClass() {
  // The static's initialiser runs once, even when several threads ask for the name at the same
  // time.
  static const bool registered = [] {
    WNDCLASSW wc{};
    // A global class can be found by windows created from other modules, such as dialog templates
    // in the program or its DLLs.
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = &AfxControlHost::WindowProc;
    wc.hInstance = AfxGetLayerInstance();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kHostClass;
    // A class that is already registered under this name counts as success.
    return ::RegisterClassW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  (void)registered;
  return kHostClass;
}

// Any window may be asked about; one without the property, or a null handle, answers null. The
// site stays owned by its window.
COleControlSite* AFXAPI AfxGetControlSite(HWND host) {
  return host ? (COleControlSite*)::GetPropW(host, kSiteProp) : nullptr;
}

// ---------------------------------------------------------------------------
// CWnd's control calls

BOOL CWnd::CreateControl(REFCLSID clsid, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!AfxOleInit()) return FALSE;
  // The host starts with empty text on purpose, since WM_CREATE would take a text as the name of a
  // control to make.
  if (!CreateEx(0, AfxGetControlHostClass(), L"", style | WS_CHILD, rect, parent, id)) return FALSE;
  if (!AfxControlHost::Create(m_hWnd, clsid)) {
    // An empty host is of no use to the caller, so the window goes together with the failed
    // control.
    DestroyWindow();
    return FALSE;
  }
  // The caption can be set only now, after WM_CREATE has passed and the text no longer names a
  // class.
  if (windowName && windowName[0]) ::SetWindowTextW(m_hWnd, windowName);
  return TRUE;
}

BOOL CWnd::CreateControl(LPCWSTR classText, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                         UINT id) {
  CLSID clsid;
  // COM has to be ready before the text is resolved, so it is initialised here already and not
  // just in the other overload.
  if (!AfxOleInit()) return FALSE;
  if (!AfxControlHost::ClassFromText(classText, &clsid)) {
    AfxTrace(L"no control class is registered as %s\n", classText ? classText : L"(null)");
    AfxThrowOleException(REGDB_E_CLASSNOTREG);
    return FALSE;
  }
  return CreateControl(clsid, windowName, style, rect, parent, id);
}

COleControlSite* CWnd::GetControlSite() const { return AfxGetControlSite(m_hWnd); }

LPUNKNOWN CWnd::GetControlUnknown() const {
  COleControlSite* site = GetControlSite();
  // A borrowed pointer: a caller that keeps it has to add a reference. It is valid only as long as
  // the host window exists.
  return site ? site->m_pObject : nullptr;
}

HRESULT CWnd::GetProperty(DISPID dispid, VARTYPE vt, void* value) const {
  COleControlSite* site = GetControlSite();
  // A window without a control, or a control without IDispatch, passes a null dispatch pointer on,
  // and the helper's result goes straight back to the caller.
  return AfxGetDispatchProperty(site ? site->m_pDispatch : nullptr, dispid, vt, value);
}

// FALSE means not answered, so Create uses the defaults. An override that returns TRUE must have
// filled in the value, which the site then owns and clears.
BOOL CWnd::OnAmbientProperty(COleControlSite*, DISPID, VARIANT*) { return FALSE; }
