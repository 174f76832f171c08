// Module records, module scope, the resource chain, extension modules and
// the per-module window-class bookkeeping.
#pragma once
#include "object.h"
#include "cstring.h"

class CDynLinkLibrary;
class CException;

// One record per module that uses the layer (the program, each regular DLL,
// the layer itself). Records live in the layer DLL; extension modules run in
// their host's record.
struct AFX_API AFX_MODULE_STATE {
  HINSTANCE m_hCurrentInstanceHandle;  // the module itself
  HINSTANCE m_hCurrentResourceHandle;  // starts as the module; AfxSetResourceHandle changes it
  LPCWSTR m_lpszCurrentAppName;        // set by the application object
  CWinApp* m_pCurrentWinApp;           // the application object whose address lies in this module
  BOOL m_bDLL;                         // a regular DLL
  BOOL m_bInitialized;                 // its start-up ran
  void* m_pWindowLayer;                // per-module data of the window layer, owned by it
};

// Per module scope and thread.
struct AFX_API AFX_MODULE_THREAD_STATE {
  AFX_MODULE_STATE* m_pModuleState;
  CWinThread* m_pCurrentWinThread;
  void* m_pWindowLayer;                // per-thread, per-module data of the window layer
};

// Per thread.
struct AFX_API _AFX_THREAD_STATE {
  AFX_MODULE_STATE* m_pModuleState;     // current module scope; null: the program's
  AFX_MODULE_STATE* m_pPrevModuleState;
  MSG m_lastSentMsg;                    // the message being processed by the window procedure
  MSG m_msgCur;                         // the message last taken from the queue
  POINT m_ptCursorLast;
  UINT m_nMsgLast;
  CWnd* m_pWndInit;                     // creation state: the object being created
  HHOOK m_hHookOldCbtFilter;
  HHOOK m_hHookOldMsgFilter;
  HMENU m_hTrackingMenu;                // the popup being tracked (owner-drawn menus)
  HWND m_hTrackingWindow;
  int m_nModalDepth;
  void* m_pWindowLayer;                 // per-thread data of the window layer, owned by it
  void* m_pGdiLayer;                    // per-thread data of the GDI wrappers, owned by them
  CException* m_pLastException;         // the last recorded error (AfxGetLastException)
};

// The current module scope of the calling thread (the program's when none was set).
AFX_API AFX_MODULE_STATE* AFXAPI AfxGetModuleState();
// The program's record (the process's .exe).
AFX_API AFX_MODULE_STATE* AFXAPI AfxGetAppModuleState();
// The record of the module that holds address p, made on first use.
AFX_API AFX_MODULE_STATE* AFXAPI AfxModuleStateFromAddress(const void* p);
// The record of a module instance, made on first use.
AFX_API AFX_MODULE_STATE* AFXAPI AfxModuleStateFromInstance(HINSTANCE module);
// Replaces the calling thread's module scope; answers the previous one.
AFX_API AFX_MODULE_STATE* AFXAPI AfxSetModuleState(AFX_MODULE_STATE* state);
AFX_API AFX_MODULE_THREAD_STATE* AFXAPI AfxGetModuleThreadState();
AFX_API _AFX_THREAD_STATE* AFXAPI AfxGetThreadState();

// The calling module's own record. Defined in the entry libraries (mfclayer_exe,
// mfclayer_dll), so each module that links one answers its own.
AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState();

// Scope guard: switches the thread's module scope for the rest of the block.
struct AFX_API AFX_MAINTAIN_STATE2 {
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state);
  ~AFX_MAINTAIN_STATE2();
  AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
  AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

 private:
  AFX_MODULE_STATE* m_pPrevModuleState;
};
typedef AFX_MAINTAIN_STATE2 AFX_MAINTAIN_STATE;
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p)

inline CWinApp* AFXAPI AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }
inline LPCWSTR AFXAPI AfxGetAppName() { return AfxGetModuleState()->m_lpszCurrentAppName; }
inline HINSTANCE AFXAPI AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }
AFX_API HINSTANCE AFXAPI AfxGetResourceHandle();
AFX_API void AFXAPI AfxSetResourceHandle(HINSTANCE resource);
// The layer's own module (its resources come last in the chain).
AFX_API HINSTANCE AFXAPI AfxGetLayerInstance();

// The module that holds resource name of type, searched in this order: the
// current resource handle, the extension modules (newest first), the current
// module itself, the program, the layer. Null when none has it.
AFX_API HINSTANCE AFXAPI AfxFindResourceHandle(LPCWSTR name, LPCWSTR type);
// The same for one string of a string table (a table block may exist in a
// module that lacks the string).
AFX_API HINSTANCE AFXAPI AfxFindStringResourceHandle(UINT id);
// Loads string id through the chain; answers its length (0 when missing).
AFX_API int AFXAPI AfxLoadString(UINT id, LPWSTR buffer, UINT maxChars);

// ---------------------------------------------------------------- extension modules
struct AFX_EXTENSION_MODULE {
  BOOL bInitialized;
  HMODULE hModule;
  HMODULE hResource;
  CRuntimeClass* pFirstSharedClass;
  void* pFirstSharedFactory;
};

// Called from the extension module's DllMain at attach; FALSE refuses the load.
AFX_API BOOL AFXAPI AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);
// Called at detach: takes the module out of the resource chain (all = TRUE: every
// entry of it) and unregisters the window classes it registered.
AFX_API void AFXAPI AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

// One entry of the resource chain; `new CDynLinkLibrary(state)` inserts the
// extension module at the front, AfxTermExtensionModule removes and deletes it.
class AFX_API CDynLinkLibrary : public CObject {
  DECLARE_DYNAMIC(CDynLinkLibrary)
 public:
  explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system = FALSE);
  CDynLinkLibrary(HINSTANCE module, HINSTANCE resource);
  ~CDynLinkLibrary() override;

  HMODULE m_hModule;
  HMODULE m_hResource;
  BOOL m_bSystem;
  CDynLinkLibrary* m_pNextDLL;
};

// The resource chain for diagnostics and tests: the modules of the entries,
// newest first; answers the count (at most maxCount are written).
AFX_API int AFXAPI AfxGetResourceChain(HMODULE* modules, int maxCount);

// ---------------------------------------------------------------- window classes
// The module this code is linked into (the linker provides it).
extern "C" IMAGE_DOS_HEADER __ImageBase;

// Registers a class (already registered by that instance counts as success)
// and records it for its module and for the module that asks, so that the
// unload of either unregisters it.
AFX_API BOOL AFXAPI AfxRegisterClassFor(HMODULE registrar, WNDCLASSW* wndClass);
inline BOOL AFXAPI AfxRegisterClass(WNDCLASSW* wndClass) {
  return AfxRegisterClassFor(reinterpret_cast<HMODULE>(&__ImageBase), wndClass);
}
// A class of the current module scope with the default window procedure and
// these attributes; answers its generated name (valid while the module is
// loaded). A module that asks in another module's scope (an extension module
// in its host's) gets a class of its own, unregistered at its unload.
AFX_API LPCWSTR AFXAPI AfxRegisterWndClassFor(HMODULE registrar, UINT classStyle, HCURSOR cursor,
                                              HBRUSH background, HICON icon);
inline LPCWSTR AFXAPI AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                          HICON icon = nullptr) {
  return AfxRegisterWndClassFor(reinterpret_cast<HMODULE>(&__ImageBase), classStyle, cursor, background, icon);
}
// Unregisters every class recorded for module (its instance or its window
// procedures); answers how many.
AFX_API int AFXAPI AfxUnregisterModuleClasses(HMODULE module);
// Whether the layer holds a registration of name for instance.
AFX_API BOOL AFXAPI AfxIsClassRecorded(LPCWSTR name, HINSTANCE instance);

// ---------------------------------------------------------------- programs and regular DLLs
// The program's start, called by the exe entry library's wWinMain; provided
// with the application object.
AFX_API int AFXAPI AfxWinMain(HINSTANCE instance, HINSTANCE prevInstance, LPWSTR cmdLine, int cmdShow);

// The application layer's part of a regular DLL's start and end. It installs
// these once, at the layer DLL's static initialisation; until then a DLL has
// no application start-up and loads.
struct AFX_APP_CALLBACKS {
  BOOL(AFXAPI* pfnDllInitInstance)(AFX_MODULE_STATE* state);  // FALSE refuses the load
  void(AFXAPI* pfnDllExitInstance)(AFX_MODULE_STATE* state);
  void(AFXAPI* pfnModuleUnloading)(AFX_MODULE_STATE* state);  // before the record goes
  int(AFXAPI* pfnMessageBox)(LPCWSTR text, UINT type, UINT helpId);
  void(AFXAPI* pfnThreadEnding)(_AFX_THREAD_STATE* state);   // frees the window layer's per-thread data
};
AFX_API void AFXAPI AfxSetAppCallbacks(const AFX_APP_CALLBACKS* callbacks);

// Used by the entry library's DllMain of a regular DLL.
AFX_API BOOL AFXAPI AfxDllProcessAttach(HINSTANCE module);
AFX_API void AFXAPI AfxDllProcessDetach(HINSTANCE module);
