// The three exports, the plug-in's table entries and the module-wide
// message hook.
#include "ScriptablePeer.h"
#include "PluginApp.h"

namespace {

// Set by NP_Initialize, even when it then refuses the version, and null again after NP_Shutdown,
// so users such as NppGetValue test it first.
NPBrowserFuncs* g_browser = nullptr;
// Kept by NP_GetEntryPoints so that NP_Initialize can add the notification entry, which it does
// only if the table came first.
NPPluginFuncs* g_table = nullptr;
HHOOK g_hook = nullptr;
int g_instanceCount = 0;

CVelquinXPlugin* PluginOf(NPP instance) { return instance ? (CVelquinXPlugin*)instance->pdata : nullptr; }

// Sees each message the hooked thread takes from its queue. A hook of this kind cannot withhold a
// message, so one that RouteHookedMessage takes is blanked to WM_NULL and the browser's own loop
// then dispatches nothing. A peek with PM_NOREMOVE leaves the message queued and it comes by
// again, hence the removal flag passed on.
LRESULT CALLBACK PluginMessageHook(int code, WPARAM removal, LPARAM lp) {
  MSG* msg = (MSG*)lp;
  if (code >= 0 && msg && RouteHookedMessage(msg, removal == PM_REMOVE)) {
    msg->message = 0;
    msg->wParam = 0;
    msg->lParam = 0;
  }
  return CallNextHookEx(g_hook, code, removal, lp);
}

NPError NP_CALL NppNew(NPMIMEType, NPP instance, uint16_t, int16_t, char**, char**, NPSavedData*) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  CVelquinXPlugin* plugin = new (std::nothrow) CVelquinXPlugin(instance);
  if (!plugin) return NPERR_OUT_OF_MEMORY_ERROR;
  // One hook serves all instances and covers only the thread that creates it. If setting it fails,
  // the instance is still made and the next NppNew tries again.
  if (!g_hook) g_hook = SetWindowsHookExW(WH_GETMESSAGE, PluginMessageHook, VqPluginModule(), GetCurrentThreadId());
  ++g_instanceCount;
  instance->pdata = plugin;
  return NPERR_NO_ERROR;
}

// Undoes NppNew: with two instances the first deletion leaves the count at 1 and the hook in
// place, the second brings it to 0 and removes it. The cleared pdata makes PluginOf return null,
// so a later NppDestroy cannot delete twice.
void DeletePlugin(NPP instance, CVelquinXPlugin* plugin) {
  delete plugin;
  instance->pdata = nullptr;
  if (--g_instanceCount == 0 && g_hook) {
    UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
  }
}

NPError NP_CALL NppDestroy(NPP instance, NPSavedData**) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  if (CVelquinXPlugin* plugin = PluginOf(instance)) {
    plugin->Shut();
    DeletePlugin(instance, plugin);
  }
  return NPERR_NO_ERROR;
}

NPError NP_CALL NppSetWindow(NPP instance, NPWindow* window) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  if (!window) return NPERR_GENERIC_ERROR;
  CVelquinXPlugin* plugin = PluginOf(instance);
  if (!plugin) return NPERR_GENERIC_ERROR;
  // Only the first call that brings a real window handle initialises; later ones just move the
  // plug-in, and a null handle changes nothing.
  if (!plugin->IsInitialized() && window->window) {
    if (!plugin->Init(window)) {
      DeletePlugin(instance, plugin);
      return NPERR_MODULE_LOAD_FAILED_ERROR;
    }
    plugin->OnMoveWindow(window->x, window->y, (int)window->width, (int)window->height);
    // Comes last, once Init has succeeded and the plug-in has its position and size.
    plugin->RunPendingStart();
    return NPERR_NO_ERROR;
  }
  if (plugin->IsInitialized() && window->window)
    plugin->OnMoveWindow(window->x, window->y, (int)window->width, (int)window->height);
  return NPERR_NO_ERROR;
}

NPError NP_CALL NppNewStream(NPP instance, NPMIMEType, NPStream*, NPBool, uint16_t*) {
  return instance ? NPERR_NO_ERROR : NPERR_INVALID_INSTANCE_ERROR;
}
NPError NP_CALL NppDestroyStream(NPP instance, NPStream*, NPReason) {
  return instance ? NPERR_NO_ERROR : NPERR_INVALID_INSTANCE_ERROR;
}
NPError NP_CALL NppSetValue(NPP instance, int, void*) { return instance ? NPERR_NO_ERROR : NPERR_INVALID_INSTANCE_ERROR; }
void NP_CALL NppStreamAsFile(NPP, NPStream*, const char*) {}
void NP_CALL NppPrint(NPP, NPPrint*) {}
void NP_CALL NppUrlNotify(NPP, const char*, NPReason, void*) {}
int32_t NP_CALL NppWriteReady(NPP instance, NPStream*) { return instance ? 0x0FFFFFFF : NPERR_INVALID_INSTANCE_ERROR; }
// Claims the whole block as consumed, so the browser keeps sending, though the data is dropped.
int32_t NP_CALL NppWrite(NPP instance, NPStream*, int32_t, int32_t len, void*) {
  return instance ? len : NPERR_INVALID_INSTANCE_ERROR;
}
int16_t NP_CALL NppHandleEvent(NPP, void*) { return 0; }

NPError NP_CALL NppGetValue(NPP instance, int variable, void* out) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  CVelquinXPlugin* plugin = PluginOf(instance);
  if (!plugin) return NPERR_GENERIC_ERROR;
  if (variable == NPPVpluginScriptableInstance) {
    nsScriptablePeer* peer = plugin->GetScriptablePeer();
    if (!peer) return NPERR_OUT_OF_MEMORY_ERROR;
    *(nsISupports**)out = peer;
    return NPERR_NO_ERROR;
  }
  if (variable == NPPVpluginScriptableIID) {
    // Taken from the browser's allocator because the browser frees it with its own.
    nsIID* iid = g_browser && g_browser->memalloc ? (nsIID*)g_browser->memalloc(sizeof(nsIID)) : nullptr;
    if (!iid) return NPERR_OUT_OF_MEMORY_ERROR;
    *iid = kVelquinXPluginIID;
    *(nsIID**)out = iid;
    return NPERR_NO_ERROR;
  }
  return NPERR_NO_ERROR;
}

}  // namespace

NPBrowserFuncs* VqBrowser() { return g_browser; }

extern "C" {

__declspec(dllexport) NPError NP_CALL NP_GetEntryPoints(NPPluginFuncs* table) {
  if (!table) return NPERR_INVALID_FUNCTABLE_ERROR;
  // Major version in the high byte, minor in the low one: 0 and 14 would give 14. NP_Initialize
  // splits the browser's number the same way.
  table->version = (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR;
  table->newp = NppNew;
  table->destroy = NppDestroy;
  table->setwindow = NppSetWindow;
  table->newstream = NppNewStream;
  table->destroystream = NppDestroyStream;
  table->asfile = NppStreamAsFile;
  table->writeready = NppWriteReady;
  table->write = NppWrite;
  table->print = NppPrint;
  table->event = NppHandleEvent;
  table->getvalue = NppGetValue;
  table->setvalue = NppSetValue;
  g_table = table;
  return NPERR_NO_ERROR;
}

__declspec(dllexport) NPError NP_CALL NP_Initialize(NPBrowserFuncs* browser) {
  if (!browser) return NPERR_INVALID_FUNCTABLE_ERROR;
  g_browser = browser;
  // Only a newer major version is refused; a differing minor one merely decides whether urlnotify
  // is filled in.
  if ((browser->version >> 8) > NP_VERSION_MAJOR) return NPERR_INCOMPATIBLE_VERSION_ERROR;
  if ((browser->version & 0xFF) >= NPVERS_HAS_NOTIFICATION && g_table) {
    g_table->urlnotify = NppUrlNotify;
    g_table->javaClass = nullptr;  // the plug-in has no Java class
  }
  return NPERR_NO_ERROR;
}

__declspec(dllexport) NPError NP_CALL NP_Shutdown(void) {
  g_browser = nullptr;
  return NPERR_NO_ERROR;
}

// For the tests of the module: whether the thread hook stands and how many
// instances live.
__declspec(dllexport) int NP_CALL VqPluginHookState(int* instances) {
  if (instances) *instances = g_instanceCount;
  return g_hook != nullptr;
}

// For the tests of the module: one staged file moved with all its checks
// (1 when it was moved), to a place of the test's own.
__declspec(dllexport) int NP_CALL VqPluginMoveStagedFile(const wchar_t* source, const wchar_t* dest) {
  return source && dest ? CVelquinXApp::MoveStagedFile(source, dest) : 0;
}

}  // extern "C"

namespace {
HMODULE g_module = nullptr;
}

// The handle DllMain stored, or else a lookup by file name, which gives null if no module of that
// name is loaded. SetWindowsHookExW needs it to locate the hook procedure.
HMODULE VqPluginModule() { return g_module ? g_module : GetModuleHandleW(L"npVelquinX320U.dll"); }

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = module;
    DisableThreadLibraryCalls(module);
  }
  return TRUE;
}
