/*
 * Plays the browser's side of the plug-in interface for a test process. Load fills the plug-in's
 * function table and hands over the browser's, whose callbacks reach the host through the static
 * current pointer. An event travels from GetValue's page window to a Manager, which issues a
 * HandlerRef for a known event name and, when that is invoked, records a PageCall and runs the
 * test's handler. Load must succeed before NewEmbed, because the instance calls go through the
 * table it fills.
 */
#include "NpTestHost.h"

#include <cstdlib>

// The browser callbacks carry no host argument, so they find their host here. The last one
// constructed wins, and the destructor of any host sets this to null.
NpTestHost* NpTestHost::current = nullptr;

namespace {

std::wstring Describe(const VARIANT& v) {
  VARTYPE t = v.vt;
  bool ref = (t & VT_BYREF) != 0;
  const VARIANT* val = &v;
  VARIANT tmp;
  // The pointed-to value is copied into a local VARIANT so that one switch serves both forms; a
  // BOOL by reference holding VARIANT_FALSE gives "&B:0". A BSTR is only borrowed, hence no
  // VariantClear.
  if (ref) {
    VariantInit(&tmp);
    tmp.vt = t & ~VT_BYREF;
    if (tmp.vt == VT_BOOL) tmp.boolVal = *v.pboolVal;
    if (tmp.vt == VT_I4) tmp.lVal = *v.plVal;
    if (tmp.vt == VT_BSTR) tmp.bstrVal = *v.pbstrVal;
    val = &tmp;
  }
  std::wstring prefix = ref ? L"&" : L"";
  switch (val->vt) {
    case VT_I4: return prefix + L"I:" + std::to_wstring(val->lVal);
    case VT_BOOL: return prefix + L"B:" + std::to_wstring((int)val->boolVal);
    case VT_BSTR: return prefix + L"S:" + (val->bstrVal ? val->bstrVal : L"");
    case VT_DISPATCH: return prefix + (val->pdispVal ? L"O:object" : L"O:");
    case VT_EMPTY: return prefix + L"0:";
    default: return prefix + L"?:" + std::to_wstring(val->vt);
  }
}

template <class T>
struct Counted : T {
  // The count starts at 1 for the creator, so a new object is handed out without an AddRef and the
  // receiver's Release deletes it.
  uint32_t refs = 1;
  // Release deletes through this class: the objects' own members must go too.
  virtual ~Counted() = default;
  NS_IMETHOD_(uint32_t) AddRef() override { return ++refs; }
  NS_IMETHOD_(uint32_t) Release() override {
    uint32_t n = --refs;
    if (!n) delete this;
    return n;
  }
};

struct Element : Counted<vqIDomElement> {
  std::wstring id;
  NS_IMETHOD QueryInterface(const nsIID& iid, void** out) override {
    if (VqSameId(iid, kVqDomElementIID) || VqSameId(iid, kNsISupportsIID)) {
      *out = this;
      AddRef();
      return VQ_NS_OK;
    }
    *out = nullptr;
    return VQ_NS_ERROR_NO_INTERFACE;
  }
  NS_IMETHOD GetAttribute(const wchar_t* name, wchar_t** value) override {
    if (wcscmp(name, L"id") != 0 || id.empty()) return VQ_NS_ERROR_FAILURE;
    // Room for the terminator is included: "vq" takes (2 + 1) * 2 = 6 bytes. The block comes from
    // the browser's allocator, so the receiver must return it through memfree to keep the
    // allocations count level.
    size_t bytes = (id.size() + 1) * sizeof(wchar_t);
    *value = (wchar_t*)NpTestHost::current->browser.memalloc((uint32_t)bytes);
    memcpy(*value, id.c_str(), bytes);
    return VQ_NS_OK;
  }
};

struct HandlerRef : Counted<nsISupports> {
  std::wstring event;
  NS_IMETHOD QueryInterface(const nsIID&, void** out) override {
    *out = this;
    AddRef();
    return VQ_NS_OK;
  }
};

struct Manager : Counted<vqIScriptEventManager> {
  NS_IMETHOD QueryInterface(const nsIID& iid, void** out) override {
    *out = this;
    AddRef();
    return VQ_NS_OK;
  }
  NS_IMETHOD FindEventHandler(const wchar_t* id, const wchar_t* event, uint32_t, nsISupports** handler) override {
    NpTestHost* host = NpTestHost::current;
    auto it = host->m_handlers.find(event);
    if (it == host->m_handlers.end()) return VQ_NS_ERROR_FAILURE;
    HandlerRef* h = new HandlerRef;
    // The id and event name travel together in the reference, for example "vq|FormSize", and
    // InvokeEventHandler splits them at the first bar.
    h->event = std::wstring(id) + L"|" + event;
    *handler = h;
    return VQ_NS_OK;
  }
  NS_IMETHOD InvokeEventHandler(nsISupports* handler, nsISupports*, VARIANT* args, uint32_t count) override {
    NpTestHost* host = NpTestHost::current;
    // The cast holds only for objects that FindEventHandler made.
    std::wstring key = static_cast<HandlerRef*>(handler)->event;
    PageCall call;
    call.element = key.substr(0, key.find(L'|'));
    call.event = key.substr(key.find(L'|') + 1);
    // Arguments are described before the handler runs, so the record shows what the page was
    // given, not what the handler wrote back through a reference. Recording first also puts an
    // outer call ahead of those its handler causes.
    for (uint32_t i = 0; i < count; ++i) call.args.push_back(Describe(args[i]));
    host->calls.push_back(call);
    auto it = host->m_handlers.find(call.event);
    // An event registered without a function holds an empty Handler: it is recorded and nothing
    // runs.
    if (it != host->m_handlers.end() && it->second) it->second(args, count);
    return VQ_NS_OK;
  }
};

struct PageWindow : Counted<vqIDomWindow> {
  NS_IMETHOD QueryInterface(const nsIID& iid, void** out) override {
    *out = this;
    AddRef();
    return VQ_NS_OK;
  }
  NS_IMETHOD GetScriptEventManager(vqIScriptEventManager** m) override {
    *m = new Manager;
    return VQ_NS_OK;
  }
};

void* NP_CALL MemAlloc(uint32_t n) {
  ++NpTestHost::current->allocations;
  return malloc(n);
}
void NP_CALL MemFree(void* p) {
  // Null is not counted, so allocations stays the number of blocks still out.
  if (p) --NpTestHost::current->allocations;
  free(p);
}

NPError NP_CALL GetValue(NPP npp, int variable, void* out) {
  NpTestHost* host = NpTestHost::current;
  if (variable == NPNVDOMElement) {
    // Instances are matched by the address of their NPP, which stays fixed because each Embed is a
    // heap object of its own.
    for (auto& e : host->m_embeds)
      if (&e->npp == npp) {
        if (e->id == L"<none>") return NPERR_GENERIC_ERROR;
        Element* el = new Element;
        el->id = e->id;
        *(nsISupports**)out = el;
        return NPERR_NO_ERROR;
      }
    return NPERR_GENERIC_ERROR;
  }
  if (variable == NPNVDOMWindow) {
    *(nsISupports**)out = new PageWindow;
    return NPERR_NO_ERROR;
  }
  return NPERR_GENERIC_ERROR;
}

LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

void RegisterClasses() {
  // Window classes last for the process while each test makes a new host, so they are registered
  // once.
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"VqNpHostFrame";
  RegisterClassW(&wc);
  wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
  wc.lpszClassName = L"VqNpHostPage";
  RegisterClassW(&wc);
  // Without a background brush, default processing erases nothing in an embed's window.
  wc.hbrBackground = nullptr;
  wc.lpszClassName = L"VqNpHostEmbed";
  RegisterClassW(&wc);
}

}  // namespace

std::wstring PageText(char* text) {
  if (!text) return L"(null)";
  std::wstring w;
  // Going through unsigned char keeps a byte such as 0xE9 at U+00E9; a signed char would be
  // extended to 0xFFE9.
  for (char* c = text; *c; ++c) w += (wchar_t)(unsigned char)*c;
  NpTestHost::current->browser.memfree(text);
  return w;
}

NpTestHost::NpTestHost()
    : getEntryPoints(nullptr), initialize(nullptr), shutdown(nullptr), allocations(0), m_module(nullptr) {
  current = this;
  memset(&plugin, 0, sizeof(plugin));
  plugin.size = sizeof(plugin);
  // Browser entries not set below stay null.
  memset(&browser, 0, sizeof(browser));
  browser.size = sizeof(browser);
  browser.version = 27;
  browser.memalloc = MemAlloc;
  browser.memfree = MemFree;
  browser.getvalue = GetValue;
  RegisterClasses();
  m_frame = CreateWindowW(L"VqNpHostFrame", L"Velquin plug-in host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 660, 480,
                          nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  m_page = CreateWindowW(L"VqNpHostPage", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640, 440, m_frame,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

NpTestHost::~NpTestHost() {
  // Instances go before shutdown, while their windows still exist; one whose pdata is null is
  // skipped. The frame then takes the child windows with it, and current is cleared last because
  // the callbacks need it until then.
  for (auto& e : m_embeds)
    if (e->npp.pdata && plugin.destroy) plugin.destroy(&e->npp, nullptr);
  m_embeds.clear();
  Unload();
  DestroyWindow(m_frame);
  current = nullptr;
}

bool NpTestHost::Load(const wchar_t* path) {
  m_module = LoadLibraryW(path);
  // After a later failure m_module stays set, so Unload still calls shutdown if that entry was
  // found.
  if (!m_module) return false;
  getEntryPoints = (NP_GetEntryPointsFunc)GetProcAddress(m_module, "NP_GetEntryPoints");
  initialize = (NP_InitializeFunc)GetProcAddress(m_module, "NP_Initialize");
  shutdown = (NP_ShutdownFunc)GetProcAddress(m_module, "NP_Shutdown");
  if (!getEntryPoints || !initialize || !shutdown) return false;
  return getEntryPoints(&plugin) == NPERR_NO_ERROR && initialize(&browser) == NPERR_NO_ERROR;
}

void NpTestHost::Unload() {
  if (!m_module) return;
  if (shutdown) shutdown();
  m_module = nullptr;  // the platform's libraries stay loaded for the process
}

NpTestHost::Embed* NpTestHost::NewEmbed(const std::wstring& id, bool withWindow, RECT place) {
  auto e = std::make_unique<Embed>();
  memset(&e->npp, 0, sizeof(e->npp));
  memset(&e->window, 0, sizeof(e->window));
  e->id = id;
  e->hwnd = CreateWindowW(L"VqNpHostEmbed", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, place.left, place.top,
                          place.right - place.left, place.bottom - place.top, m_page, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  Embed* raw = e.get();
  // The embed is listed before newp so that GetValue can already find it if asked during creation.
  // If newp fails it stays listed, though the caller gets null.
  m_embeds.push_back(std::move(e));
  char mime[] = VQ_PLUGIN_MIME_TYPE;
  if (plugin.newp(mime, &raw->npp, 1, 0, nullptr, nullptr, nullptr) != NPERR_NO_ERROR) return nullptr;
  if (withWindow) SetWindow(raw, place);
  return raw;
}

// Only reports the place to the plug-in and does not move the window itself: {10, 10, 410, 310} is
// passed as 400 by 300 at (10, 10).
NPError NpTestHost::SetWindow(Embed* e, RECT place) {
  e->window.window = e->hwnd;
  e->window.x = place.left;
  e->window.y = place.top;
  e->window.width = place.right - place.left;
  e->window.height = place.bottom - place.top;
  e->window.type = NPWindowTypeWindow;
  return plugin.setwindow(&e->npp, &e->window);
}

NPError NpTestHost::Destroy(Embed* e) {
  // The plug-in lets go of the instance while its window is still valid. The Embed stays in
  // m_embeds, so the pointer lives until the host goes.
  NPError rc = plugin.destroy(&e->npp, nullptr);
  DestroyWindow(e->hwnd);
  return rc;
}

nsIVelquinXPlugin* NpTestHost::Scriptable(Embed* e) {
  nsISupports* peer = nullptr;
  if (plugin.getvalue(&e->npp, NPPVpluginScriptableInstance, &peer) != NPERR_NO_ERROR || !peer) return nullptr;
  nsIVelquinXPlugin* s = nullptr;
  peer->QueryInterface(kVelquinXPluginIID, (void**)&s);
  // Drops the reference getvalue gave; the one from QueryInterface passes to the caller, who must
  // release it.
  peer->Release();
  return s;
}

// Returns copies in call order, which survive a later clearing of calls.
std::vector<PageCall> NpTestHost::CallsOf(const std::wstring& event) const {
  std::vector<PageCall> out;
  for (const PageCall& c : calls)
    if (c.event == event) out.push_back(c);
  return out;
}
