// Qz_AxComponent on the form: the control's window through the framework
// layer's control site, its drawing without a window, its saved state as
// Base64, its property pages, verbs and events.
#include <qz/QzAxComponent.h>
#include <qz/QzFormWin32.h>

#include "QzAxPropertyFrame.h"

#include <mfclayer.h>

// --- events ------------------------------------------------------------------------

// The sink of the control's default source interface: each call becomes
// the component's event of the same DISPID.
class Qz_AxEventSink : public IDispatch {
 public:
  // The owner is a plain pointer without a reference, so Disconnect has to be called before the
  // component goes. Events that arrive after it are dropped in Invoke.
  Qz_AxEventSink(Qz_AxComponent* owner, REFIID iid) : m_owner(owner), m_iid(iid) {}
  void Disconnect() { m_owner = nullptr; }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // A control may ask for its own source interface rather than IDispatch when it is advised, so
    // m_iid gets the same pointer.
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
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    if (m_owner) m_owner->OnControlEvent(dispid, params);
    return S_OK;
  }

 private:
  ~Qz_AxEventSink() = default;
  // Starts at the creator's own reference, which ConnectEvents keeps in m_pSink and
  // DisconnectEvents releases. The private destructor leaves Release as the way to delete the
  // sink.
  LONG m_refs = 1;
  Qz_AxComponent* m_owner;
  IID m_iid;
};

void Qz_AxComponent::ConnectEvents()
{
    // Drops an earlier connection first, so repeated calls do not leave two sinks on one control.
    DisconnectEvents();
    const IID& iid = m_typeInfo.GetEventsIid();
    IConnectionPointContainer* points = nullptr;
    if (!m_pObject || iid == IID_NULL ||
        FAILED(m_pObject->QueryInterface(IID_IConnectionPointContainer, (void**)&points)))
        return;
    if (SUCCEEDED(points->FindConnectionPoint(iid, &m_pPoint))) {
        auto* sink = new Qz_AxEventSink(this, iid);
        if (SUCCEEDED(m_pPoint->Advise(sink, &m_dwCookie))) {
            m_pSink = sink;
        } else {
            // After a failed Advise neither the sink nor the connection point is kept, so
            // DisconnectEvents has nothing to undo.
            sink->Disconnect();
            sink->Release();
            m_pPoint->Release();
            m_pPoint = nullptr;
        }
    }
    points->Release();
}

void Qz_AxComponent::DisconnectEvents()
{
    if (m_pPoint) {
        // Unadvise normally makes the control let go of the sink; the Disconnect below covers a
        // control that holds it longer. The fields are reset at the end, so a second call does
        // nothing.
        m_pPoint->Unadvise(m_dwCookie);
        m_pPoint->Release();
    }
    if (m_pSink) {
        static_cast<Qz_AxEventSink*>(m_pSink)->Disconnect();
        m_pSink->Release();
    }
    m_pPoint = nullptr;
    m_pSink = nullptr;
    m_dwCookie = 0;
}

void Qz_AxComponent::OnControlEvent(DISPID dispid, DISPPARAMS* params)
{
    Qz_VariantList args;
    // Dispatch arguments arrive last first, so the loop runs downwards: with cArgs 2 it takes
    // rgvarg[1], then rgvarg[0]. Testing before the decrement ends the loop at 0 although i is
    // unsigned.
    for (UINT i = params ? params->cArgs : 0; i-- > 0;) {
        Qz_Variant v;
        ComVariantToQzVariant(GetContainer(), &m_enums, &params->rgvarg[i], v);
        args.Add(v);
    }
    FireEvent(dispid + QZ_AX_EVENT_BASE, &args, nullptr);
}

// --- saved state -----------------------------------------------------------------------

int Qz_AxComponent::SaveState(Qz_Buffer& bytes)
{
    bytes.Empty();
    IPersistStreamInit* persist = nullptr;
    if (!m_pObject || FAILED(m_pObject->QueryInterface(IID_IPersistStreamInit, (void**)&persist))) return 0;
    IStream* stream = nullptr;
    // TRUE ties the memory to the stream: the last Release frees it, so the bytes have to be
    // copied out before that.
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (SUCCEEDED(hr)) hr = persist->Save(stream, FALSE);
    persist->Release();
    if (SUCCEEDED(hr)) {
        HGLOBAL memory = nullptr;
        STATSTG stat{};
        // The length comes from the stream, as the memory block can be larger than the data
        // written.
        hr = stream->Stat(&stat, STATFLAG_NONAME);
        if (SUCCEEDED(hr)) hr = GetHGlobalFromStream(stream, &memory);
        if (SUCCEEDED(hr)) {
            const void* p = GlobalLock(memory);
            bytes = Qz_Buffer(p, (int)stat.cbSize.QuadPart);
            GlobalUnlock(memory);
        }
    }
    if (stream) stream->Release();
    return SUCCEEDED(hr) ? 1 : 0;
}

int Qz_AxComponent::LoadState(const Qz_Buffer& bytes)
{
    IPersistStreamInit* persist = nullptr;
    if (!m_pObject || FAILED(m_pObject->QueryInterface(IID_IPersistStreamInit, (void**)&persist))) return 0;
    IStream* stream = nullptr;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (SUCCEEDED(hr)) hr = stream->Write(bytes.GetData(), (ULONG)bytes.GetLength(), nullptr);
    LARGE_INTEGER start{};
    // Write leaves the position at the end, where Load would find nothing to read.
    if (SUCCEEDED(hr)) hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(hr)) hr = persist->Load(stream);
    persist->Release();
    if (stream) stream->Release();
    return SUCCEEDED(hr) ? 1 : 0;
}

int Qz_AxComponent::GetPersistData(Qz_WString& text)
{
    text.Empty();
    if (!m_bUsePersist) return -1;
    Qz_Buffer bytes;
    if (!SaveState(bytes)) return -1;
    // The text last given, as it was spelt, while the state is still the one
    // it gave: a form read and written without an edit keeps its bytes.
    if (!m_strGivenPersist.IsEmpty() && bytes == m_givenState) {
        text = m_strGivenPersist;
        return 0;
    }
    Qz_AString base64;
    bytes.EncodeBase64(base64);
    text = Qz_WString(base64.GetString(), base64.GetLength(), CP_ACP);
    return 0;
}

// A text that is not Base64, or state the control refuses, changes nothing.
int Qz_AxComponent::SetPersistData(const wchar_t* text)
{
    if (!m_bUsePersist || !m_pObject) return -1;
    Qz_AString narrow(text ? text : L"", -1, CP_ACP);
    Qz_Buffer bytes;
    if (bytes.DecodeBase64(narrow.GetString(), narrow.GetLength()) <= 0) return -1;
    Qz_Buffer before;
    SaveState(before);
    if (!LoadState(bytes)) {
        // A control may take part of the state before it refuses the rest.
        if (before.GetLength()) LoadState(before);
        return -1;
    }
    ForgetRefusedPersistData();
    m_strGivenPersist.Empty();
    // The state is saved again and not taken from the decoded bytes, because GetPersistData
    // compares with what SaveState gives, and a control may write its state differently from how
    // it read it. If saving fails, the given text stays empty.
    if (SaveState(m_givenState)) m_strGivenPersist = text ? text : L"";
    if (!m_nInit) OnRedraw(1);
    return 0;
}

void Qz_AxComponent::ForgetRefusedPersistData()
{
    // While this entry exists get_PersistData answers -1; without it the control's present state
    // is reported again.
    int i = m_unknownAttrs.FindId(L"PersistData");
    if (i >= 0) m_unknownAttrs.Delete(i);
}

bool Qz_AxComponent::ShowPropertyPages(HWND parent)
{
    ISpecifyPropertyPages* specify = nullptr;
    if (!m_pObject || FAILED(m_pObject->QueryInterface(IID_ISpecifyPropertyPages, (void**)&specify))) return false;
    CAUUID pages{0, nullptr};
    HRESULT hr = specify->GetPages(&pages);
    specify->Release();
    if (FAILED(hr) || pages.cElems == 0) {
        // The caller owns the page list, so it is freed on this path as well as after the frame
        // has closed.
        CoTaskMemFree(pages.pElems);
        return false;
    }
    Qz_Buffer before, now;
    const int saved = SaveState(before);
    const int shown = QzAxShowPropertyFrame(parent, m_strID, m_pObject, pages);
    CoTaskMemFree(pages.pElems);
    // Cancel without Apply leaves the control as it was, also when a page
    // gave it a value while it was open.
    if (shown == 0 && saved && SaveState(now) && now != before) LoadState(before);
    OnRedraw(1);
    // A cancelled frame gives 0 and still counts as shown; a negative result makes EditPersistData
    // tell the user that there are no pages.
    return shown >= 0;
}

int Qz_AxComponent::EditPersistData(HWND parent)
{
    Qz_WString before, after;
    if (GetPersistData(before) < 0) return 0;
    if (!ShowPropertyPages(parent)) {
        MessageBoxW(parent, L"The control has no property pages.", m_strID, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    GetPersistData(after);
    // An unchanged state gives the same text twice, so closing the pages without an edit returns 0
    // and leaves a refused PersistData entry in place.
    if (after.Compare(before) == 0) return 0;
    ForgetRefusedPersistData();
    return 1;
}

// --- verbs ------------------------------------------------------------------------------

int Qz_AxComponent::GetCommandList(Qz_NamedStrList& verbs)
{
    verbs.Delete(0, verbs.Count());
    m_verbs.clear();
    IOleObject* object = nullptr;
    if (!m_pObject || FAILED(m_pObject->QueryInterface(IID_IOleObject, (void**)&object))) return 0;
    // The number in verbs is the index into m_verbs that SetCommand takes. A control listing verbs
    // 0, 5 and 7 gives m_verbs {0, 5, 7} under the numbers 0, 1 and 2; its own entry for the
    // primary verb is skipped.
    m_verbs.push_back(OLEIVERB_PRIMARY);
    verbs.AddStr(L"0", L"&Edit");
    IEnumOLEVERB* list = nullptr;
    if (SUCCEEDED(object->EnumVerbs(&list)) && list) {
        OLEVERB verb;
        ULONG got = 0;
        while (m_verbs.size() < 20 && list->Next(1, &verb, &got) == S_OK && got == 1) {
            if (verb.lVerb != OLEIVERB_PRIMARY && verb.lpszVerbName && verb.lpszVerbName[0]) {
                wchar_t number[8];
                swprintf(number, 8, L"%d", (int)m_verbs.size());
                verbs.AddStr(number, verb.lpszVerbName);
                m_verbs.push_back(verb.lVerb);
            }
            // Freed for skipped verbs too, since each name returned by Next belongs to the caller.
            CoTaskMemFree(verb.lpszVerbName);
        }
        list->Release();
    }
    object->Release();
    return verbs.Count();
}

int Qz_AxComponent::SetCommand(int n)
{
    // Lets a command run without an earlier GetCommandList. Below, -2 means there is no such
    // command and -1 that it failed.
    if (m_verbs.empty()) {
        Qz_NamedStrList verbs;
        GetCommandList(verbs);
    }
    if (n < 0 || n >= (int)m_verbs.size()) return -2;
    const LONG verb = m_verbs[(size_t)n];
    // Goes through the component's own frame, so that a cancel restores the state, which DoVerb
    // would not do.
    if (verb == OLEIVERB_PROPERTIES) return ShowPropertyPages(GetParentWnd()) ? 0 : -1;
    IOleObject* object = nullptr;
    if (!m_pObject || FAILED(m_pObject->QueryInterface(IID_IOleObject, (void**)&object))) return -1;
    IOleClientSite* site = nullptr;
    object->GetClientSite(&site);
    RECT r{0, 0, 0, 0};
    if (m_hWnd) GetClientRect(m_hWnd, &r);
    HRESULT hr = object->DoVerb(verb, nullptr, site, 0, m_hWnd ? m_hWnd : GetParentWnd(), &r);
    if (site) site->Release();
    object->Release();
    OnRedraw(1);
    return SUCCEEDED(hr) ? 0 : -1;
}

// --- window and drawing ------------------------------------------------------------------

HWND Qz_AxComponent::OnCreateComponent(Qz_VariableList*, Qz_DOMElement*, int ctlId)
{
    // Without a window the control is drawn by OnDrawComponent instead.
    if (m_bNoWindow || !m_pObject) return nullptr;
    CWnd* parent = CWnd::FromHandlePermanent(GetParentWnd());
    CLSID clsid;
    if (!parent || FAILED(CLSIDFromProgID(m_strProgID, &clsid))) return nullptr;
    auto* host = new Qz_CompWin32(this);
    RECT r = GetWindowPlace();
    // This creates a second instance of the class; the one held in m_pObject hands over its state
    // in TakeOverHostedControl.
    if (!host->CreateControl(clsid, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, r, parent, (UINT)ctlId) ||
        !host->GetControlUnknown()) {
        delete host;
        return nullptr;
    }
    m_pHost = host;
    TakeOverHostedControl(host->GetControlUnknown());
    return host->m_hWnd;
}

// The hosted control takes the state that the component's own instance was
// given, then replaces it.
int Qz_AxComponent::TakeOverHostedControl(IUnknown* hosted)
{
    Qz_Buffer state;
    const int saved = SaveState(state);
    std::vector<std::pair<int, Qz_Variant>> values;
    // A control whose state cannot be saved is carried over by its writable properties; those that
    // cannot be read are left out.
    if (!saved) {
        for (int k = 0; k < (int)m_typeInfo.Properties().size(); ++k) {
            Qz_Variant v;
            if (m_typeInfo.Properties()[(size_t)k].writable && GetAxPropertyAt(k, nullptr, v) == 0)
                values.emplace_back(k, v);
        }
    }
    // State and values must be gathered before this. The indexes in values stay good, as
    // m_typeInfo is kept and the hosted control is of the same class.
    ReleaseControl();
    hosted->QueryInterface(IID_IUnknown, (void**)&m_pObject);
    if (FAILED(m_pObject->QueryInterface(IID_IDispatch, (void**)&m_pDispatch))) m_pDispatch = nullptr;
    int ok = saved ? LoadState(state) : 1;
    for (auto& v : values) SetAxPropertyAt(v.first, nullptr, v.second);
    // Connected last, so events raised while the state is put back do not reach the component.
    ConnectEvents();
    return ok;
}

void Qz_AxComponent::OnDestroyComponent()
{
    if (!m_pHost) return;
    // The control goes with its window.
    ReleaseControl();
    CWnd* host = m_pHost;
    // Cleared before the delete, so a call that arrives while the window is being destroyed
    // returns at the test above.
    m_pHost = nullptr;
    delete host;
    m_hWnd = nullptr;
}

void Qz_AxComponent::OnRedraw(int n)
{
    if (!m_hWnd) {
        Qz_Component::OnRedraw(1);
        return;
    }
    // n only decides whether the background is erased as well; the control's child windows are
    // redrawn either way.
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | (n ? RDW_ERASE : 0));
}

int Qz_AxComponent::OnDrawComponent(HDC dc, const RECT& rect)
{
    IViewObject* view = nullptr;
    if (!m_pObject || FAILED(m_pObject->QueryInterface(IID_IViewObject, (void**)&view))) return 0;
    RECTL bounds{rect.left, rect.top, rect.right, rect.bottom};
    // The index -1 asks for the whole object, and the null target device leaves the control to
    // draw for dc itself.
    HRESULT hr = view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
    view->Release();
    return SUCCEEDED(hr) ? 1 : 0;
}
