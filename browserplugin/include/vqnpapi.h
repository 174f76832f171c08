// The browser plug-in interface as the plug-in and our test host speak it:
// the public layout of its records, tables and calls (only what is used
// here), the reference-counted interfaces of the browser's object model by
// role, and the scriptable interface the plug-in offers the page.
#pragma once

#include <stdint.h>
#include <windows.h>
#include <oaidl.h>

#define NP_CALL __stdcall

typedef int16_t NPError;
typedef int16_t NPReason;
typedef uint8_t NPBool;
typedef char* NPMIMEType;

enum {
  NPERR_NO_ERROR = 0,
  NPERR_GENERIC_ERROR = 1,
  NPERR_INVALID_INSTANCE_ERROR = 2,
  NPERR_INVALID_FUNCTABLE_ERROR = 3,
  NPERR_MODULE_LOAD_FAILED_ERROR = 4,
  NPERR_OUT_OF_MEMORY_ERROR = 5,
  NPERR_INCOMPATIBLE_VERSION_ERROR = 8
};

// Version of the tables: major in the high byte, minor in the low byte.
enum { NP_VERSION_MAJOR = 0, NP_VERSION_MINOR = 14, NPVERS_HAS_NOTIFICATION = 9 };

typedef struct _NPP {
  void* pdata;  // the plug-in's
  void* ndata;  // the browser's
} NPP_t, *NPP;

typedef struct _NPRect {
  uint16_t top, left, bottom, right;
} NPRect;

typedef enum { NPWindowTypeWindow = 1, NPWindowTypeDrawable = 2 } NPWindowType;

typedef struct _NPWindow {
  void* window;  // HWND on Windows
  int32_t x, y;
  uint32_t width, height;
  NPRect clipRect;
  NPWindowType type;
} NPWindow;

typedef struct _NPSavedData {
  int32_t len;
  void* buf;
} NPSavedData;

typedef struct _NPStream {
  void* pdata;
  void* ndata;
  const char* url;
  uint32_t end;
  uint32_t lastmodified;
  void* notifyData;
  const char* headers;
} NPStream;

typedef struct _NPPrint NPPrint;

// Variables of the plug-in's get-value entry and of the browser's.
enum { NPPVpluginScriptableInstance = 10, NPPVpluginScriptableIID = 11 };
enum { NPNVDOMElement = 11, NPNVDOMWindow = 12 };

typedef NPError(NP_CALL* NPP_NewProcPtr)(NPMIMEType, NPP, uint16_t, int16_t, char**, char**, NPSavedData*);
typedef NPError(NP_CALL* NPP_DestroyProcPtr)(NPP, NPSavedData**);
typedef NPError(NP_CALL* NPP_SetWindowProcPtr)(NPP, NPWindow*);
typedef NPError(NP_CALL* NPP_NewStreamProcPtr)(NPP, NPMIMEType, NPStream*, NPBool, uint16_t*);
typedef NPError(NP_CALL* NPP_DestroyStreamProcPtr)(NPP, NPStream*, NPReason);
typedef void(NP_CALL* NPP_StreamAsFileProcPtr)(NPP, NPStream*, const char*);
typedef int32_t(NP_CALL* NPP_WriteReadyProcPtr)(NPP, NPStream*);
typedef int32_t(NP_CALL* NPP_WriteProcPtr)(NPP, NPStream*, int32_t, int32_t, void*);
typedef void(NP_CALL* NPP_PrintProcPtr)(NPP, NPPrint*);
typedef int16_t(NP_CALL* NPP_HandleEventProcPtr)(NPP, void*);
typedef void(NP_CALL* NPP_URLNotifyProcPtr)(NPP, const char*, NPReason, void*);
typedef NPError(NP_CALL* NPP_GetValueProcPtr)(NPP, int, void*);
typedef NPError(NP_CALL* NPP_SetValueProcPtr)(NPP, int, void*);

typedef struct _NPPluginFuncs {
  uint16_t size;
  uint16_t version;
  NPP_NewProcPtr newp;
  NPP_DestroyProcPtr destroy;
  NPP_SetWindowProcPtr setwindow;
  NPP_NewStreamProcPtr newstream;
  NPP_DestroyStreamProcPtr destroystream;
  NPP_StreamAsFileProcPtr asfile;
  NPP_WriteReadyProcPtr writeready;
  NPP_WriteProcPtr write;
  NPP_PrintProcPtr print;
  NPP_HandleEventProcPtr event;
  NPP_URLNotifyProcPtr urlnotify;
  void* javaClass;
  NPP_GetValueProcPtr getvalue;
  NPP_SetValueProcPtr setvalue;
} NPPluginFuncs;

typedef NPError(NP_CALL* NPN_GetValueProcPtr)(NPP, int, void*);
typedef void*(NP_CALL* NPN_MemAllocProcPtr)(uint32_t);
typedef void(NP_CALL* NPN_MemFreeProcPtr)(void*);
typedef void* NPN_UnusedProcPtr;

// The browser's table; only get-value and the memory services are called.
typedef struct _NPBrowserFuncs {
  uint16_t size;
  uint16_t version;
  NPN_UnusedProcPtr geturl, posturl, requestread, newstream, write, destroystream, status, uagent;
  NPN_MemAllocProcPtr memalloc;
  NPN_MemFreeProcPtr memfree;
  NPN_UnusedProcPtr memflush, reloadplugins, getJavaEnv, getJavaPeer, geturlnotify, posturlnotify;
  NPN_GetValueProcPtr getvalue;
  NPN_UnusedProcPtr setvalue, invalidaterect, invalidateregion, forceredraw;
} NPBrowserFuncs;

typedef NPError(NP_CALL* NP_GetEntryPointsFunc)(NPPluginFuncs*);
typedef NPError(NP_CALL* NP_InitializeFunc)(NPBrowserFuncs*);
typedef NPError(NP_CALL* NP_ShutdownFunc)(void);

// ---------------------------------------------------------------------------
// Reference-counted interfaces
// ---------------------------------------------------------------------------

typedef uint32_t nsresult;
struct nsID {
  uint32_t m0;
  uint16_t m1, m2;
  uint8_t m3[8];
};
typedef nsID nsIID;
typedef nsID nsCID;
inline bool VqSameId(const nsID& a, const nsID& b) { return memcmp(&a, &b, sizeof(nsID)) == 0; }

#define VQ_NS_OK 0u
#define VQ_NS_ERROR_NOT_IMPLEMENTED 0x80004001u
#define VQ_NS_ERROR_NO_INTERFACE 0x80004002u
#define VQ_NS_ERROR_NULL_POINTER 0x80004003u
#define VQ_NS_ERROR_FAILURE 0x80004005u
#define VQ_NS_ERROR_INVALID_ARG 0x80070057u
#define VQ_NS_ERROR_NOT_AVAILABLE 0x80040111u
#define NS_IMETHOD_(t) virtual t __stdcall
#define NS_IMETHOD NS_IMETHOD_(nsresult)

// The published ids of the base and class-information interfaces.
static const nsIID kNsISupportsIID = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const nsIID kNsIClassInfoIID = {0x986c11d0, 0xf340, 0x11d4, {0x90, 0x75, 0x00, 0x10, 0xa4, 0xe7, 0x3d, 0x9a}};
// Ours: the scriptable interface and the browser's object-model roles.
static const nsIID kVelquinXPluginIID = {0x5e0b7c31, 0x6a2d, 0x4f1e, {0x9b, 0x43, 0x2c, 0x71, 0x0d, 0x8e, 0x3a, 0x20}};
static const nsIID kVqDomElementIID = {0x5e0b7c32, 0x6a2d, 0x4f1e, {0x9b, 0x43, 0x2c, 0x71, 0x0d, 0x8e, 0x3a, 0x21}};
static const nsIID kVqDomWindowIID = {0x5e0b7c33, 0x6a2d, 0x4f1e, {0x9b, 0x43, 0x2c, 0x71, 0x0d, 0x8e, 0x3a, 0x22}};
static const nsIID kVqScriptEventManagerIID = {0x5e0b7c34, 0x6a2d, 0x4f1e, {0x9b, 0x43, 0x2c, 0x71, 0x0d, 0x8e, 0x3a, 0x23}};

struct nsISupports {
  NS_IMETHOD QueryInterface(const nsIID& iid, void** out) = 0;
  NS_IMETHOD_(uint32_t) AddRef() = 0;
  NS_IMETHOD_(uint32_t) Release() = 0;
};

struct nsIClassInfo : nsISupports {
  NS_IMETHOD GetInterfaces(uint32_t* count, nsIID*** array) = 0;
  NS_IMETHOD GetHelperForLanguage(uint32_t language, nsISupports** helper) = 0;
  NS_IMETHOD GetContractID(char** id) = 0;
  NS_IMETHOD GetClassDescription(char** text) = 0;
  NS_IMETHOD GetClassID(nsCID** id) = 0;
  NS_IMETHOD GetImplementationLanguage(uint32_t* language) = 0;
  NS_IMETHOD GetFlags(uint32_t* flags) = 0;
  NS_IMETHOD GetClassIDNoAlloc(nsCID* id) = 0;
};

// The plug-in's element of the page (get-value 11): its attributes.
struct vqIDomElement : nsISupports {
  // The attribute's value as a copy made with the browser's memory service
  // (the caller frees it); a failure when the element has no such attribute.
  NS_IMETHOD GetAttribute(const wchar_t* name, wchar_t** value) = 0;
};

// The page's script-event manager: the script the page bound to an element
// id and an event name, and its call. The arguments come as automation
// values in the order the page's handler receives them; by-reference values
// are written back through their pointers.
struct vqIScriptEventManager : nsISupports {
  NS_IMETHOD FindEventHandler(const wchar_t* id, const wchar_t* event, uint32_t argCount, nsISupports** handler) = 0;
  NS_IMETHOD InvokeEventHandler(nsISupports* handler, nsISupports* target, VARIANT* args, uint32_t count) = 0;
};

// The page's window (get-value 12).
struct vqIDomWindow : nsISupports {
  NS_IMETHOD GetScriptEventManager(vqIScriptEventManager** manager) = 0;
};

// ---------------------------------------------------------------------------
// The plug-in's scriptable interface (69 operations after nsISupports)
// ---------------------------------------------------------------------------

// Texts are 8-bit; out texts are allocated with the browser's memory
// service and owned by the caller. The form and the containers are named by
// small handle numbers the plug-in hands out (0: none).
struct nsIVelquinXPlugin : nsISupports {
  NS_IMETHOD GetKey(char** out) = 0;
  NS_IMETHOD SetKey(const char* v) = 0;
  NS_IMETHOD GetStartXML(char** out) = 0;
  NS_IMETHOD SetStartXML(const char* v) = 0;
  NS_IMETHOD GetInitURL(char** out) = 0;
  NS_IMETHOD SetInitURL(const char* v) = 0;
  NS_IMETHOD GetScriptPath(char** out) = 0;
  NS_IMETHOD SetScriptPath(const char* v) = 0;
  NS_IMETHOD GetWindowHandle(int32_t* out) = 0;
  NS_IMETHOD SetWindowHandle(int32_t v) = 0;
  NS_IMETHOD GetComponentPath(char** out) = 0;
  NS_IMETHOD SetComponentPath(const char* v) = 0;
  NS_IMETHOD GetRunFlag(int32_t* out) = 0;
  NS_IMETHOD SetRunFlag(int32_t v) = 0;
  NS_IMETHOD GetRetry(int16_t* out) = 0;
  NS_IMETHOD SetRetry(int16_t v) = 0;
  NS_IMETHOD GetTimeOut(int16_t* out) = 0;
  NS_IMETHOD SetTimeOut(int16_t v) = 0;
  NS_IMETHOD GetRealModeFlag(int32_t* out) = 0;
  NS_IMETHOD SetRealModeFlag(int32_t v) = 0;
  NS_IMETHOD GetManagerFlag(int32_t* out) = 0;
  NS_IMETHOD SetManagerFlag(int32_t v) = 0;
  NS_IMETHOD GetInitArgument(char** out) = 0;
  NS_IMETHOD SetInitArgument(const char* v) = 0;
  NS_IMETHOD GetKeepFormSize(int32_t* out) = 0;
  NS_IMETHOD SetKeepFormSize(int32_t v) = 0;
  NS_IMETHOD GetFormFlag(int32_t* out) = 0;
  NS_IMETHOD SetFormFlag(int32_t v) = 0;
  NS_IMETHOD GetScroll(int32_t* out) = 0;
  NS_IMETHOD SetScroll(int32_t v) = 0;
  NS_IMETHOD GetFixID(char** out) = 0;
  NS_IMETHOD SetFixID(const char* v) = 0;
  NS_IMETHOD GetSubKey(char** out) = 0;
  NS_IMETHOD SetSubKey(const char* v) = 0;
  NS_IMETHOD GetCtrlKeyTranslate(int32_t* out) = 0;
  NS_IMETHOD SetCtrlKeyTranslate(int32_t v) = 0;
  NS_IMETHOD GetDialogHandled(int32_t* out) = 0;
  NS_IMETHOD SetDialogHandled(int32_t v) = 0;
  NS_IMETHOD GetStatusText(char** out) = 0;
  NS_IMETHOD SetStatusText(const char* v) = 0;
  NS_IMETHOD GetEventResult(int32_t* out) = 0;
  NS_IMETHOD SetEventResult(int32_t v) = 0;
  NS_IMETHOD GetUserFlag(int32_t* out) = 0;
  NS_IMETHOD SetUserFlag(int32_t v) = 0;
  NS_IMETHOD Start() = 0;
  NS_IMETHOD SetGlobalVariable(const char* name, const char* value, int32_t unused) = 0;
  NS_IMETHOD GetGlobalVariable(const char* name, char** out) = 0;
  NS_IMETHOD GetContextWideText(char** out) = 0;
  NS_IMETHOD GetContextByteText(char** out) = 0;
  NS_IMETHOD StopTransfer() = 0;
  NS_IMETHOD ReloadContext() = 0;
  NS_IMETHOD SetVariables(const char* text, int32_t* out) = 0;
  NS_IMETHOD GetForm(int32_t* out) = 0;
  NS_IMETHOD SetParentContext(int32_t object) = 0;
  NS_IMETHOD AttachContainer(int32_t object) = 0;
  NS_IMETHOD GetFormWidth(int32_t* out) = 0;
  NS_IMETHOD GetFormHeight(int32_t* out) = 0;
  NS_IMETHOD CallScript(const char* text, int32_t* out) = 0;
  NS_IMETHOD CanClose(int32_t* out) = 0;
  NS_IMETHOD CloseForm(int32_t* out) = 0;
  NS_IMETHOD NotifyMove() = 0;
  NS_IMETHOD GetGlobalState(int32_t* out) = 0;
  NS_IMETHOD GetIcon(char** out) = 0;
  NS_IMETHOD ActivateForm(int32_t flag) = 0;
  NS_IMETHOD GetColorValue(const char* text, int32_t n, int32_t* out) = 0;
  NS_IMETHOD ExitApplication(int32_t* out) = 0;
  NS_IMETHOD GetClientAdjustWidth(int32_t a, int32_t b, int32_t c, int32_t* out) = 0;
  NS_IMETHOD GetClientAdjustHeight(int32_t a, int32_t b, int32_t c, int32_t* out) = 0;
  NS_IMETHOD SetFormText(const char* text) = 0;
};

// The plug-in's MIME type.
#define VQ_PLUGIN_MIME_TYPE "application/mozilla-VelquinX320-plugin"
