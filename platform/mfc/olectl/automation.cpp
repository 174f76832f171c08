// Automation objects: CCmdTarget's IDispatch over its dispatch map, the base
// maps, module locks, the object factory and the control module class.
#include "mfclayer/olectl.h"

#include <map>
#include <mutex>
#include <vector>

// The IDispatch of an automation-enabled command target; its references are
// the target's.
struct AfxDispatchObject : public IDispatch {
  // A plain back pointer without a reference: the target owns this object and deletes it in its
  // own destructor.
  CCmdTarget* owner;
  explicit AfxDispatchObject(CCmdTarget* target) : owner(target) {}
  virtual ~AfxDispatchObject() = default;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Counting on the owner keeps the whole target alive for as long as a client holds just this
  // interface.
  STDMETHODIMP_(ULONG) AddRef() override { return owner->ExternalAddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return owner->ExternalRelease(); }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  // Together with the count of 0 above, this tells clients to work through GetIDsOfNames and
  // Invoke alone.
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* excep, UINT* argErr) override;

  // The entries of the map chain, base maps first, with their DISPIDs.
  struct Member {
    const AFX_DISPMAP_ENTRY* entry;
    DISPID dispid;
  };
  // Builds the list anew for each lookup. The chain is walked from the most derived map, and
  // inserting at the front turns it round so that base entries come first.
  std::vector<Member> Members() const {
    std::vector<const AFX_DISPMAP*> chain;
    for (const AFX_DISPMAP* map = owner->GetDispatchMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
      chain.insert(chain.begin(), map);
    std::vector<Member> out;
    DISPID position = 0;
    for (const AFX_DISPMAP* map : chain)
      for (const AFX_DISPMAP_ENTRY* e = map->lpEntries; e->lpszName; ++e) {
        // The position counts every entry, also those with an ID of their own. IDs 0, 10, 0
        // therefore become 1, 10, 3. Inserting an entry shifts the automatic IDs of the ones after
        // it.
        ++position;
        out.push_back({e, e->lDispID ? e->lDispID : position});
      }
    return out;
  }
};

namespace {

// Exists only so that FromIDispatch can compare virtual tables. It has no owner, so its AddRef,
// Release or Invoke must not be called.
const AfxDispatchObject g_prototype(nullptr);

// With DISP_E_EXCEPTION the details travel in excep, and its strings become the caller's to free.
// A caller that passes no excep gets just the code.
HRESULT SetNotSupported(EXCEPINFO* excep) {
  if (excep) {
    memset(excep, 0, sizeof(*excep));
    excep->scode = CTL_E_SETNOTSUPPORTED;
    excep->bstrSource = ::SysAllocString(AfxGetAppName() ? AfxGetAppName() : L"");
    excep->bstrDescription = ::SysAllocString(L"The property is read-only.");
  }
  return DISP_E_EXCEPTION;
}

}  // namespace

STDMETHODIMP AfxDispatchObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  // Every slot is filled first, so names that are not found already carry the value that IDispatch
  // prescribes.
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  for (const Member& m : Members()) {
    // The whole name is compared by ordinal and without case, independent of the user's language.
    if (::CompareStringOrdinal(names[0], -1, m.entry->lpszName, -1, TRUE) == CSTR_EQUAL) {
      ids[0] = m.dispid;
      break;
    }
  }
  // names[0] is the member and the rest are argument names, which the maps do not hold. Asking for
  // more than one name therefore fails, though ids[0] still carries the member's ID if it was
  // found.
  return (ids[0] == DISPID_UNKNOWN || count > 1) ? DISP_E_UNKNOWNNAME : S_OK;
}

STDMETHODIMP AfxDispatchObject::Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                       VARIANT* result, EXCEPINFO* excep, UINT*) {
  const AFX_DISPMAP_ENTRY* entry = nullptr;
  for (const Member& m : Members())
    if (m.dispid == dispid) {
      entry = m.entry;
      break;
    }
  if (!entry) return DISP_E_MEMBERNOTFOUND;
  // Takes the return value when the caller wants none, so the entry's function always has a place
  // to write. It is cleared at the end to free a string or object left there.
  VARIANT ignored;
  ::VariantInit(&ignored);
  if (result) ::VariantInit(result);
  HRESULT hr;
  bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  if (entry->nKind == afxDispMethod) {
    // pfnGet doubles as the call of a method. Assigning to a method is answered as if the member
    // did not exist.
    hr = put ? DISP_E_MEMBERNOTFOUND : entry->pfnGet(owner, params, result ? result : &ignored);
  } else if (put) {
    // A property without a setter counts as read-only even when its flag is not set.
    hr = (entry->bReadOnly || !entry->pfnSet) ? SetNotSupported(excep) : entry->pfnSet(owner, params, nullptr);
  } else {
    hr = entry->pfnGet(owner, params, result ? result : &ignored);
  }
  ::VariantClear(&ignored);
  return hr;
}

// ---------------------------------------------------------------------------
// CCmdTarget's automation

CCmdTarget::~CCmdTarget() { delete m_pDispatch; }

void CCmdTarget::EnableAutomation() {
  // Repeated calls keep the first object, so interface pointers already handed out stay valid.
  if (!m_pDispatch) m_pDispatch = new AfxDispatchObject(this);
}

// Null means that EnableAutomation was not called. With addRef FALSE the pointer is borrowed and
// must not be released.
LPDISPATCH CCmdTarget::GetIDispatch(BOOL addRef) {
  if (!m_pDispatch) return nullptr;
  if (addRef) ExternalAddRef();
  return static_cast<IDispatch*>(m_pDispatch);
}

// A COM object starts with its table pointer, so foreign objects can be compared too. The target
// comes back without an added reference.
CCmdTarget* PASCAL CCmdTarget::FromIDispatch(LPDISPATCH dispatch) {
  // Only the layer's own dispatch objects have the prototype's table.
  if (!dispatch || *(void* const*)dispatch != *(void* const*)&g_prototype) return nullptr;
  return static_cast<AfxDispatchObject*>(dispatch)->owner;
}

DWORD CCmdTarget::ExternalAddRef() { return (DWORD)::InterlockedIncrement(&m_dwRef); }

DWORD CCmdTarget::ExternalRelease() {
  // A count already at zero stays there, so OnFinalRelease is not run a second time by a surplus
  // release.
  if (m_dwRef <= 0) return 0;
  LONG n = ::InterlockedDecrement(&m_dwRef);
  if (n == 0) OnFinalRelease();
  // Returns the local copy, since OnFinalRelease may have deleted the object and m_dwRef with it.
  return (DWORD)n;
}

// The default suits targets made with new; a target that lives elsewhere has to override this.
void CCmdTarget::OnFinalRelease() { delete this; }

// The end of the chain: the null name stops the walk over entries and the null base function stops
// the walk over maps.
const AFX_DISPMAP* PASCAL CCmdTarget::GetThisDispatchMap() {
  static const AFX_DISPMAP_ENTRY entries[] = {{nullptr, 0, 0, nullptr, nullptr, FALSE}};
  static const AFX_DISPMAP map = {nullptr, &entries[0]};
  return &map;
}
const AFX_DISPMAP* CCmdTarget::GetDispatchMap() const { return GetThisDispatchMap(); }

const AFX_EVENTSINKMAP* PASCAL CCmdTarget::GetThisEventSinkMap() {
  // Here the null thunk is the terminator, as the sink map search tests pfnThunk.
  static const AFX_EVENTSINKMAP_ENTRY entries[] = {{0, 0, nullptr}};
  static const AFX_EVENTSINKMAP map = {nullptr, &entries[0]};
  return &map;
}
const AFX_EVENTSINKMAP* CCmdTarget::GetEventSinkMap() const { return GetThisEventSinkMap(); }

// ---------------------------------------------------------------------------
// Module locks

namespace {
std::mutex g_lockMutex;
// A static inside the function is built on first use, so locks taken during static initialisation
// find the map ready. Callers must hold g_lockMutex.
std::map<AFX_MODULE_STATE*, long>& Locks() {
  static std::map<AFX_MODULE_STATE*, long> locks;
  return locks;
}
}  // namespace

void AFXAPI AfxOleLockApp() {
  std::lock_guard<std::mutex> guard(g_lockMutex);
  // A module's first lock creates its entry, which starts at 0. The count belongs to the module
  // state current at the call, so lock and unlock have to run under the same one.
  ++Locks()[AfxGetModuleState()];
}

void AFXAPI AfxOleUnlockApp() {
  std::lock_guard<std::mutex> guard(g_lockMutex);
  long& n = Locks()[AfxGetModuleState()];
  // Surplus unlocks stop at 0 and cannot eat up a later lock.
  if (n > 0) --n;
}

BOOL AFXAPI AfxOleCanExitApp() {
  std::lock_guard<std::mutex> guard(g_lockMutex);
  auto it = Locks().find(AfxGetModuleState());
  // A module that was never locked has no entry and may exit as well.
  return it == Locks().end() || it->second == 0;
}

// ---------------------------------------------------------------------------
// COleObjectFactory and COleControlModule

IMPLEMENT_DYNAMIC(COleObjectFactory, CCmdTarget)

COleObjectFactory::COleObjectFactory(REFCLSID clsid, CRuntimeClass* runtimeClass, BOOL multiInstance, LPCWSTR progId)
    : m_clsid(clsid), m_pRuntimeClass(runtimeClass), m_bMultiInstance(multiInstance), m_lpszProgID(progId) {}

HRESULT COleObjectFactory::CreateInstance(LPUNKNOWN outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  CObject* made = m_pRuntimeClass ? m_pRuntimeClass->CreateObject() : nullptr;
  // Only a command target can offer automation. An object of another class is deleted here, and
  // deleting null is harmless when nothing was made.
  if (!made || !made->IsKindOf(RUNTIME_CLASS(CCmdTarget))) {
    delete made;
    AfxTrace(L"the factory of %s cannot make its object\n", m_lpszProgID ? m_lpszProgID : L"(no name)");
    return E_FAIL;
  }
  auto* target = static_cast<CCmdTarget*>(made);
  target->EnableAutomation();
  // Succeeds for IUnknown and IDispatch only. Success adds the caller's reference; failure adds
  // none, so the release below then destroys the new object.
  HRESULT hr = target->GetIDispatch(FALSE)->QueryInterface(iid, out);
  target->ExternalRelease();  // the object now lives by the caller's reference
  return hr;
}

IMPLEMENT_DYNAMIC(COleControlModule, CWinApp)

BOOL COleControlModule::InitInstance() { return CWinApp::InitInstance(); }
int COleControlModule::ExitInstance() { return CWinApp::ExitInstance(); }
