// Module records, module scope, thread records and the resource chain.
#include "layer_internal.h"

#include <stdlib.h>
#include <vector>

namespace afxcore {
namespace {

// The section is built inside a static initializer, so C++ runs InitializeCriticalSection once, on
// the first call, even when that call comes from another module's start-up code.
CRITICAL_SECTION* TableLock() {
  static CRITICAL_SECTION* cs = [] {
    static CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    return &section;
  }();
  return cs;
}

// Null until DllMain stores it at process attach; SearchChain skips a null value and FindStringIn
// answers FALSE for one.
HINSTANCE g_layerInstance;
// Starts zeroed, and each pointer is tested before its call, so the core also runs with no
// callbacks set.
AFX_APP_CALLBACKS g_callbacks;

// Ties a module handle to its state. Records are added by AfxModuleStateFromInstance and stay
// after a detach, so a state pointer held elsewhere does not dangle.
struct ModuleRecord {
  HMODULE module;
  AFX_MODULE_STATE* state;
};
// A function-local static, so the table exists as soon as the first caller needs it. Hold Lock
// while reading or changing it.
std::vector<ModuleRecord>& Modules() {
  static std::vector<ModuleRecord> modules;
  return modules;
}

// The front of the resource chain: the newest extension module.
CDynLinkLibrary* g_chainHead;

// pub must stay the first member: ThreadState hands out its address, and AfxGetModuleThreadState
// casts that address back to the whole ThreadData.
struct ThreadData {
  _AFX_THREAD_STATE pub;
  std::vector<AFX_MODULE_THREAD_STATE*> moduleThreadStates;
};

// One slot index serves the whole process; the value in the slot differs per thread and is null
// until ThreadState fills it.
DWORD TlsIndex() {
  static DWORD index = TlsAlloc();
  return index;
}

// Default texts of standard ids that a program may define itself.
struct DefaultText {
  // The id the caller asks for. FindString tries it through the whole chain first, so a program's
  // own text wins over the default.
  UINT standardId;
  // The id under which the layer's own module holds the replacement text.
  UINT layerId;
};
const DefaultText kDefaultTexts[] = {
    {AFX_IDS_IDLEMESSAGE, AFX_IDS_LAYER_READY},
};

}  // namespace

// A critical section may be entered again by the thread that owns it. ForgetModule depends on
// this, since it deletes chain entries under the lock and their destructor locks again.
Lock::Lock() { EnterCriticalSection(TableLock()); }
Lock::~Lock() { LeaveCriticalSection(TableLock()); }

HINSTANCE LayerInstance() { return g_layerInstance; }
void SetLayerInstance(HINSTANCE instance) { g_layerInstance = instance; }
const AFX_APP_CALLBACKS& AppCallbacks() { return g_callbacks; }

_AFX_THREAD_STATE* ThreadState() {
  DWORD index = TlsIndex();
  auto* data = static_cast<ThreadData*>(TlsGetValue(index));
  if (!data) {
    data = new (std::nothrow) ThreadData();
    if (!data) return nullptr;
    TlsSetValue(index, data);
  }
  return &data->pub;
}

// Runs both from FinishThread and from DllMain at thread detach; whichever comes second finds an
// empty slot and returns.
void FreeThreadState() {
  DWORD index = TlsIndex();
  auto* data = static_cast<ThreadData*>(TlsGetValue(index));
  if (!data) return;
  // The callback runs while the record is still in the slot, so AfxGetThreadState called from
  // inside it finds this same record.
  if (g_callbacks.pfnThreadEnding) g_callbacks.pfnThreadEnding(&data->pub);
  // Emptied before the deletes so that no later lookup on this thread can reach freed memory.
  TlsSetValue(index, nullptr);
  delete data->pub.m_pLastException;
  for (AFX_MODULE_THREAD_STATE* s : data->moduleThreadStates) delete s;
  delete data;
}

// String tables come in blocks of 16: the upper bits of the id choose the block and the low four
// bits the entry. Id 61453 gives block 3840 + 1 = 3841 and entry 13. The text handed back points
// into the module's image and is valid only while the module stays loaded.
BOOL FindStringIn(HINSTANCE module, UINT id, const WCHAR** text, int* length) {
  if (!module) return FALSE;
  HRSRC res = FindResourceW(module, MAKEINTRESOURCEW((id >> 4) + 1), MAKEINTRESOURCEW(6));
  if (!res) return FALSE;
  HGLOBAL mem = LoadResource(module, res);
  const WCHAR* p = mem ? static_cast<const WCHAR*>(LockResource(mem)) : nullptr;
  if (!p) return FALSE;
  // The resource size is in bytes, so it is divided down to characters before it serves as the end
  // mark.
  const WCHAR* end = p + SizeofResource(module, res) / sizeof(WCHAR);
  for (UINT i = 0; i < (id & 15); ++i) {
    // Checked before each length is read, because a block may end before the wanted entry.
    if (p >= end) return FALSE;
    // An entry is a length followed by that many characters, so a text of 5 moves p by 6; an empty
    // entry moves it by 1.
    p += 1 + *p;
  }
  // A zero length counts as missing, which lets the search go on to the next module. The last test
  // keeps the whole text inside the block.
  if (p >= end || *p == 0 || p + 1 + *p > end) return FALSE;
  *length = *p;
  *text = p + 1;
  return TRUE;
}

namespace {

// Walks the lookup order and answers the first module for which found() holds.
template <typename Pred>
HINSTANCE SearchChain(Pred found) {
  // The order is the current resource module, the extension modules from newest to oldest, the
  // scope's own module, the program, and last the layer. The comparisons with current and own keep
  // a module from being asked twice on the way.
  AFX_MODULE_STATE* state = AfxGetModuleState();
  HINSTANCE current = state->m_hCurrentResourceHandle;
  if (current && found(current)) return current;
  {
    // Held while found() runs, so no entry can be unlinked under the walk. It also means that
    // found() must stay short.
    Lock lock;
    for (CDynLinkLibrary* dll = g_chainHead; dll; dll = dll->m_pNextDLL)
      if (dll->m_hResource != current && found(dll->m_hResource)) return dll->m_hResource;
  }
  HINSTANCE own = state->m_hCurrentInstanceHandle;
  if (own && own != current && found(own)) return own;
  HINSTANCE program = GetModuleHandleW(nullptr);
  if (program != current && program != own && found(program)) return program;
  if (g_layerInstance && found(g_layerInstance)) return g_layerInstance;
  return nullptr;
}

}  // namespace

// The predicate writes text and length through the caller's pointers only on success, so they
// describe the module that SearchChain stopped at.
BOOL FindString(UINT id, const WCHAR** text, int* length) {
  HINSTANCE h = SearchChain([&](HINSTANCE m) { return FindStringIn(m, id, text, length); });
  if (h) return TRUE;
  for (const DefaultText& d : kDefaultTexts)
    if (d.standardId == id) return FindStringIn(g_layerInstance, d.layerId, text, length);
  return FALSE;
}

// Called when a module goes: its chain entries and its classes.
void ForgetModule(HMODULE module) {
  {
    Lock lock;
    // Each delete frees the entry the walk stands on, so the search starts again at the head until
    // no entry of the module is left.
    for (;;) {
      CDynLinkLibrary* dll = g_chainHead;
      while (dll && dll->m_hModule != module) dll = dll->m_pNextDLL;
      if (!dll) break;
      delete dll;  // unlinks itself
    }
    // A module scope left pointing at the module's resources falls back to its own.
    for (ModuleRecord& r : Modules())
      if (r.state->m_hCurrentResourceHandle == module && r.module != module)
        r.state->m_hCurrentResourceHandle = r.state->m_hCurrentInstanceHandle;
  }
  // Called after the block above has released the table lock.
  AfxUnregisterModuleClasses(module);
}

}  // namespace afxcore

using namespace afxcore;

// ---------------------------------------------------------------- records and scope

AFX_MODULE_STATE* AFXAPI AfxModuleStateFromInstance(HINSTANCE module) {
  // Finds the record or makes it, so callers need no separate registration. Null comes back only
  // for a null module or when memory runs out.
  if (!module) return nullptr;
  // Covers both the search and the insertion; otherwise two threads could each add a record for
  // the same module.
  Lock lock;
  for (const ModuleRecord& r : Modules())
    if (r.module == module) return r.state;
  auto* state = new (std::nothrow) AFX_MODULE_STATE();
  if (!state) return nullptr;
  state->m_hCurrentInstanceHandle = module;
  state->m_hCurrentResourceHandle = module;
  Modules().push_back({module, state});
  return state;
}

AFX_MODULE_STATE* AFXAPI AfxModuleStateFromAddress(const void* p) {
  HMODULE module = nullptr;
  // The address may lie anywhere in the module. The reference count is left alone, so no
  // FreeLibrary is owed for the handle.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(p), &module))
    return nullptr;
  return AfxModuleStateFromInstance(module);
}

AFX_MODULE_STATE* AFXAPI AfxGetAppModuleState() {
  static AFX_MODULE_STATE* state = AfxModuleStateFromInstance(GetModuleHandleW(nullptr));
  return state;
}

AFX_MODULE_STATE* AFXAPI AfxGetModuleState() {
  // A scope set on this thread wins; a null scope stands for the program itself.
  _AFX_THREAD_STATE* ts = ThreadState();
  if (ts && ts->m_pModuleState) return ts->m_pModuleState;
  return AfxGetAppModuleState();
}

// Returns the scope it replaces so that the caller can put it back. Passing null returns the
// thread to the program's scope.
AFX_MODULE_STATE* AFXAPI AfxSetModuleState(AFX_MODULE_STATE* state) {
  _AFX_THREAD_STATE* ts = ThreadState();
  if (!ts) return nullptr;
  AFX_MODULE_STATE* prev = ts->m_pModuleState;
  ts->m_pPrevModuleState = prev;
  ts->m_pModuleState = state;
  return prev;
}

_AFX_THREAD_STATE* AFXAPI AfxGetThreadState() { return ThreadState(); }

// Keeps one record for each pair of thread and module scope, made on first request. The list
// belongs to the calling thread, so it needs no lock; FreeThreadState deletes the entries.
AFX_MODULE_THREAD_STATE* AFXAPI AfxGetModuleThreadState() {
  AFX_MODULE_STATE* state = AfxGetModuleState();
  auto* data = reinterpret_cast<ThreadData*>(ThreadState());
  if (!data) return nullptr;
  for (AFX_MODULE_THREAD_STATE* s : data->moduleThreadStates)
    if (s->m_pModuleState == state) return s;
  auto* s = new (std::nothrow) AFX_MODULE_THREAD_STATE();
  if (!s) return nullptr;
  s->m_pModuleState = state;
  data->moduleThreadStates.push_back(s);
  return s;
}

// Saves the thread's scope in the object itself, so nested scopes each restore their own
// predecessor when they are destroyed in reverse order. Construct and destroy it on the same
// thread.
AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) {
  _AFX_THREAD_STATE* ts = ThreadState();
  m_pPrevModuleState = ts ? ts->m_pModuleState : nullptr;
  if (ts) ts->m_pModuleState = state;
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() {
  _AFX_THREAD_STATE* ts = ThreadState();
  if (ts) ts->m_pModuleState = m_pPrevModuleState;
}

HINSTANCE AFXAPI AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }
// Changes the record of the current module scope, which all threads in that scope share. Null is
// ignored, so the handle cannot be cleared this way.
void AFXAPI AfxSetResourceHandle(HINSTANCE resource) {
  if (resource) AfxGetModuleState()->m_hCurrentResourceHandle = resource;
}
HINSTANCE AFXAPI AfxGetLayerInstance() { return g_layerInstance; }

// The structure is copied, so the caller's may go afterwards; null removes all callbacks.
void AFXAPI AfxSetAppCallbacks(const AFX_APP_CALLBACKS* callbacks) {
  if (callbacks) g_callbacks = *callbacks;
  else g_callbacks = AFX_APP_CALLBACKS();
}

// ---------------------------------------------------------------- the chain

HINSTANCE AFXAPI AfxFindResourceHandle(LPCWSTR name, LPCWSTR type) {
  return SearchChain([&](HINSTANCE m) { return FindResourceW(m, name, type) != nullptr; });
}

// Looks for the string itself and not for its block, since a module can hold the block of 16 while
// this entry is empty. The layer's default texts are not considered.
HINSTANCE AFXAPI AfxFindStringResourceHandle(UINT id) {
  const WCHAR* text;
  int length;
  return SearchChain([&](HINSTANCE m) { return FindStringIn(m, id, &text, &length); });
}

int AFXAPI AfxLoadString(UINT id, LPWSTR buffer, UINT maxChars) {
  if (!buffer || maxChars == 0) return 0;
  const WCHAR* text;
  int length;
  if (!FindString(id, &text, &length)) {
    buffer[0] = 0;
    return 0;
  }
  // Cuts the text to leave room for the terminator: a text of 10 with maxChars 5 copies 4
  // characters and returns 4.
  if ((UINT)length >= maxChars) length = (int)maxChars - 1;
  memcpy(buffer, text, length * sizeof(WCHAR));
  buffer[length] = 0;
  return length;
}

// Returns the full length of the chain even when maxCount is smaller, so a first call with null
// modules gives the size needed. Newest comes first.
int AFXAPI AfxGetResourceChain(HMODULE* modules, int maxCount) {
  Lock lock;
  int n = 0;
  for (CDynLinkLibrary* dll = g_chainHead; dll; dll = dll->m_pNextDLL, ++n)
    if (modules && n < maxCount) modules[n] = dll->m_hModule;
  return n;
}

// ---------------------------------------------------------------- extension modules

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CObject)

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(system), m_pNextDLL(nullptr) {
  // Entries join at the front, which makes the newest module the first one searched. Create them
  // with new, because ForgetModule deletes them.
  Lock lock;
  m_pNextDLL = g_chainHead;
  g_chainHead = this;
}

CDynLinkLibrary::CDynLinkLibrary(HINSTANCE module, HINSTANCE resource)
    : m_hModule(module), m_hResource(resource), m_bSystem(FALSE), m_pNextDLL(nullptr) {
  Lock lock;
  m_pNextDLL = g_chainHead;
  g_chainHead = this;
}

CDynLinkLibrary::~CDynLinkLibrary() {
  Lock lock;
  // Walks the links and not the entries, so removing the head needs no special case.
  for (CDynLinkLibrary** link = &g_chainHead; *link; link = &(*link)->m_pNextDLL) {
    if (*link == this) {
      *link = m_pNextDLL;
      break;
    }
  }
}

BOOL AFXAPI AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module) {
  if (!module) return FALSE;
  // A repeated call changes nothing and still succeeds.
  if (state.bInitialized) return TRUE;
  state.hModule = module;
  state.hResource = module;
  state.pFirstSharedClass = nullptr;
  state.pFirstSharedFactory = nullptr;
  state.bInitialized = TRUE;
  return TRUE;
}

// Deletes the module's chain entries and unregisters its classes; clearing the flag makes a second
// call do nothing.
void AFXAPI AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL) {
  if (!state.bInitialized) return;
  ForgetModule(state.hModule);
  state.bInitialized = FALSE;
}

// ---------------------------------------------------------------- regular DLLs

BOOL AFXAPI AfxDllProcessAttach(HINSTANCE module) {
  AFX_MODULE_STATE* state = AfxModuleStateFromInstance(module);
  if (!state) return FALSE;
  state->m_bDLL = TRUE;
  state->m_hCurrentResourceHandle = module;
  BOOL ok = TRUE;
  // A module without an application object has nothing to start and counts as successful.
  if (state->m_pCurrentWinApp && g_callbacks.pfnDllInitInstance) {
    AFX_MANAGE_STATE(state);
    ok = g_callbacks.pfnDllInitInstance(state);
  }
  if (!ok) {
    // Undoes the attach. On a first attach m_bInitialized is still unset, so the exit callback is
    // not run for an instance that failed to start.
    AfxDllProcessDetach(module);
    return FALSE;
  }
  state->m_bInitialized = TRUE;
  return TRUE;
}

void AFXAPI AfxDllProcessDetach(HINSTANCE module) {
  AFX_MODULE_STATE* state = AfxModuleStateFromInstance(module);
  if (!state) return;
  if (state->m_bInitialized && state->m_pCurrentWinApp && g_callbacks.pfnDllExitInstance) {
    AFX_MANAGE_STATE(state);
    g_callbacks.pfnDllExitInstance(state);
  }
  // Comes before ForgetModule, so the callback still sees the module's chain entries and classes.
  if (g_callbacks.pfnModuleUnloading) g_callbacks.pfnModuleUnloading(state);
  ForgetModule(module);
  // The record stays (keyed by the module) for a later load; it starts afresh.
  state->m_bInitialized = FALSE;
  state->m_hCurrentResourceHandle = module;
  // A thread still in the module's scope returns to the program's.
  _AFX_THREAD_STATE* ts = ThreadState();
  if (ts && ts->m_pModuleState == state) ts->m_pModuleState = nullptr;
}
