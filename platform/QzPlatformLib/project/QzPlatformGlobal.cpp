// Qz_PlatformGlobal: Init, the load of the Start XML with its posted
// callbacks, the settings, lists and error reports of the global.
#include "../util/QzPathText.h"
#include "qz/QzPlatform.h"
#include "qz/QzPlatformUtil.h"

#include "QzProjectRead.h"

#include <initializer_list>

namespace {
const wchar_t kSource[] = L"Qz_PlatformGlobal";
const wchar_t kPostClass[] = L"QzPlatformGlobalPost";
// From the WM_APP range, which Windows leaves to applications.
const UINT kPostMessage = WM_APP + 0x51;

_EXPR_OBJPROP_INFO kProps[] = {
    QZ_PROP(Qz_PlatformGlobal, ID, &Qz_Component::get_ID, nullptr, QZ_VT_READONLY, L"", L"", L"ID Property",
            QZ_CAT_MISC),
};
_EXPR_OBJMETHOD_INFO kMethods[] = {};
// The application events a Start XML binds on its ConnectGroup.
_EXPR_OBJEVENT_INFO kEvents[] = {
    QZ_EVENT(QZ_EV_APP_ONACTIVATE, OnActivate, L"OnActivate(obj)", 1),
    QZ_EVENT(QZ_EV_APP_ONBEFOREEXIT, OnBeforeExit, L"OnBeforeExit(obj)", 1),
    QZ_EVENT(QZ_EV_APP_ONCOMMUNICATION, OnCommunication, L"OnCommunication(obj,strStatus)", 1),
    QZ_EVENT(QZ_EV_APP_ONCONNECTMSG, OnConnectMsg, L"OnConnectMsg(obj, Code, strData)", 1),
    QZ_EVENT(QZ_EV_APP_ONCOPYDATA, OnCopyData, L"OnCopyData(obj, strData, nLen)", 1),
    QZ_EVENT(QZ_EV_APP_ONDEACTIVATE, OnDeactivate, L"OnDeactivate(obj)", 1),
    QZ_EVENT(QZ_EV_APP_ONDETECTLAUNCHINGBROWSER, OnDetectLaunchingBrowser, L"OnDetectLaunchingBrowser(obj)", 1),
    QZ_EVENT(QZ_EV_APP_ONERROR, OnError, L"OnError(obj, nErrorCode, strErrorMsg)", 1),
    QZ_EVENT(QZ_EV_APP_ONEXIT, OnExit, L"OnExit(obj)", 1),
    QZ_EVENT(QZ_EV_APP_ONINIT, OnInit, L"OnInit(obj)", 1),
    QZ_EVENT(QZ_EV_APP_ONKEYDOWN, OnKeyDown, L"OnKeyDown(obj,senderobj,nChar,bShift,bControl,bAlt,llparam,hlparam)",
             1),
    QZ_EVENT(QZ_EV_APP_ONLOADCOMPLETED, OnLoadCompleted, L"OnLoadCompleted(obj, url)", 1),
    QZ_EVENT(QZ_EV_APP_ONMOVE, OnMove, L"OnMove(obj, x, y)", 1),
    QZ_EVENT(QZ_EV_APP_ONSIZE, OnSize, L"OnSize(obj,strType,nCx,nCy)", 1),
};

// A callback waiting for its turn.
enum { CB_ITEM_LOADED, CB_JOB_COMPLETE, CB_LOAD_ERROR, CB_ADD_LOG };
// The texts and the result are held by value, since delivery may come after the caller's strings
// are gone. For CB_ADD_LOG the type field carries the log text.
struct Callback {
    int kind;
    Qz_WString type, id, url;
    Qz_Result result;
};

// A direct child wins; otherwise the first element with this tag at any depth below root is taken,
// so a section is also found when it is nested in another element.
Qz_DOMElement* ChildOrFirst(const Qz_DOMElement* root, const wchar_t* tag)
{
    if (!root) return nullptr;
    if (Qz_DOMElement* e = root->GetChildElement(tag)) return e;
    return root->GetChildList() ? root->GetChildList()->FindTagRecurs(tag) : nullptr;
}

bool IsUrlScheme(const Qz_WString& u)
{
    return u.Left(7).CompareNoCase(L"http://") == 0 || u.Left(8).CompareNoCase(L"https://") == 0 ||
           u.Left(7).CompareNoCase(L"lite://") == 0;
}

Qz_WString FullPath(const wchar_t* path) { return qzplat::FullPathOf(path); }
}  // namespace

QZ_IMPLEMENT_EXPR_TABLES(Qz_PlatformGlobal, kProps, kMethods, kEvents)

Qz_WindowRequest::Qz_WindowRequest() : x(0), y(0), width(0), height(0), caller(nullptr) {}
Qz_DialogRequest::Qz_DialogRequest() : x(0), y(0), width(0), height(0), modal(1), caller(nullptr) {}
Qz_PlatformEventHandler::~Qz_PlatformEventHandler() {}

// The hidden window the callbacks are posted to.
class QzGlobalPoster {
 public:
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        if (m == kPostMessage) {
            // The user data is still 0 while the window is being created, hence the check. Each
            // message delivers one callback.
            if (auto* g = (Qz_PlatformGlobal*)GetWindowLongPtrW(w, GWLP_USERDATA)) g->Deliver();
            return 0;
        }
        return DefWindowProcW(w, m, wp, lp);
    }
    static HWND Make(Qz_PlatformGlobal* g)
    {
        static ATOM atom = 0;
        HINSTANCE inst = GetModuleHandleW(nullptr);
        // The class is registered once per process. If that fails, atom stays 0 and the next call
        // tries again.
        if (!atom) {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = Proc;
            wc.hInstance = inst;
            wc.lpszClassName = kPostClass;
            atom = RegisterClassW(&wc);
        }
        // A message-only window: it is not shown and gets no broadcasts. It belongs to the thread
        // that creates it, so that thread must run a message loop for the callbacks to arrive.
        HWND w = CreateWindowExW(0, kPostClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr);
        if (w) SetWindowLongPtrW(w, GWLP_USERDATA, (LONG_PTR)g);
        return w;
    }
};

// The global is used in steps: Init stores the settings, GetCIMainInfo loads the Start XML and
// queues callbacks, and Deliver hands these to the handler one at a time. Only the delivery of the
// final job-complete callback makes the global ready, not the end of the load itself.
Qz_PlatformGlobal::Qz_PlatformGlobal(const wchar_t* startXmlPath)
    : m_strStartXml(startXmlPath ? startXmlPath : L""), m_nRetry(0), m_nTimeout(0), m_nScreenW(0), m_nScreenH(0),
      m_nMode(1), m_bInit(0), m_bReady(0), m_pHandler(nullptr), m_pLoadFor(nullptr), m_pDoc(nullptr),
      m_hPostWnd(nullptr), m_nCodePage(0), m_nLCID(-1), m_dwState(0), m_pContainerElem(nullptr),
      m_pActiveXElem(nullptr), m_pMenu(nullptr), m_pMDIInfo(nullptr), m_pDockBars(nullptr), m_env(),
      m_provider(&m_env)
{
    for (DWORD& c : m_userColors) c = QZ_COLOR_DEFAULT;
    SetComponentStyle(QZ_STYLE_FORM);
    m_strID = L"global";
}

Qz_PlatformGlobal::~Qz_PlatformGlobal()
{
    // The window goes first, so no message can call Deliver while the rest is torn down. Callbacks
    // still waiting are dropped without reaching the handler.
    if (m_hPostWnd) DestroyWindow(m_hPostWnd);
    for (int i = 0; i < m_posted.Count(); ++i) delete (Callback*)m_posted.GetItem(i);
    m_posted.Clear();
    ClearSections();
    delete m_pDoc;
}

// Stores the settings and checks that the Start XML exists as a file, without reading it. Returns
// 0 on success, and GetCIMainInfo refuses to work until then.
int Qz_PlatformGlobal::Init(const wchar_t* appKey, const wchar_t* cacheFolder, const wchar_t* scriptFolder,
                            const wchar_t* componentFolder, const wchar_t* startUrl, int retry, int timeout,
                            const wchar_t* layoutOrDevice, int screenWidth, int screenHeight, int mode,
                            const wchar_t* extra)
{
    m_strAppKey.Set(appKey);
    m_strCacheFolder.Set(cacheFolder);
    m_strScriptFolder.Set(scriptFolder);
    m_strComponentFolder.Set(componentFolder);
    m_strStartUrl.Set(startUrl);
    m_strLayout.Set(layoutOrDevice);
    m_strExtra.Set(extra);
    m_nRetry = retry;
    m_nTimeout = timeout;
    m_nScreenW = screenWidth;
    m_nScreenH = screenHeight;
    m_nMode = mode;
    m_cache.SetCacheFolder(cacheFolder);
    // An empty path is treated like a missing file, and a folder of that name does not count
    // either.
    DWORD a = m_strStartXml.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(m_strStartXml);
    m_bInit = a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
    return m_bInit ? 0 : (int)QZ_ERR_PLATFORM_START;
}

// Loads the Start XML and reports through callbacks. The return value is 0 even if the load fails,
// because the failure arrives as OnLoadError; an error code comes back only when Init has not
// succeeded.
int Qz_PlatformGlobal::GetCIMainInfo(Qz_PlatformEventHandler* handler, Qz_Container* container)
{
    if (!m_bInit) return (int)QZ_ERR_PLATFORM_START;
    // A null handler keeps the one set earlier.
    if (handler) m_pHandler = handler;
    m_pLoadFor = container;
    m_bReady = 0;
    Qz_Result r;
    if (LoadStartXml(&r) != 0) {
        // No job-complete is queued on this path, so the global stays not ready.
        Queue(CB_LOAD_ERROR, L"OrvanMain", nullptr, m_strStartXml, &r);
        return 0;
    }
    Queue(CB_ITEM_LOADED, L"OrvanMain", m_strAppKey, m_strStartXml, nullptr);
    LoadGroupImages();
    // Queued after the images, so the handler hears of each image before the job is complete.
    Queue(CB_JOB_COMPLETE, L"OrvanMain", m_strAppKey, m_strStartXml, nullptr);
    return 0;
}

// Replaces all that was read before. The old sections and document go first, so after a failure
// the global is empty rather than half old and half new.
int Qz_PlatformGlobal::LoadStartXml(Qz_Result* result)
{
    Qz_Result local;
    Qz_Result& r = result ? *result : local;
    ClearSections();
    delete m_pDoc;
    m_pDoc = new Qz_XmlDOM;
    Qz_Buffer bytes;
    // An empty file counts as unreadable too.
    if (Qz_File::ReadFile(m_strStartXml, bytes) <= 0) {
        r.AddMsg(QZ_ERR_PLATFORM_START, kSource, __LINE__, m_strStartXml, L"the Start XML cannot be read");
        return (int)QZ_ERR_PLATFORM_START;
    }
    Qz_DOMElement* root = nullptr;
    // Well-formed XML with a root other than ConnectGroup fails in the same way as a parse error.
    if (m_pDoc->LoadXML(bytes)) root = GetConnectGroup();
    if (!root) {
        // The parser's text has to be fetched before Clear is called on the document below.
        r.AddMsg(QZ_ERR_PLATFORM_START, kSource, __LINE__, m_strStartXml, m_pDoc->GetErrorText());
        r.AddMsg(QZ_ERR_NOT_XML, kSource, __LINE__, m_strStartXml);
        m_pDoc->Clear();
        return (int)QZ_ERR_PLATFORM_START;
    }
    ReadSections(root);
    return 0;
}

Qz_DOMElement* Qz_PlatformGlobal::GetConnectGroup() const
{
    if (!m_pDoc) return nullptr;
    const Qz_DOMElement* root = QzRootElement(*m_pDoc);
    return QzIsTag(root, L"ConnectGroup") ? const_cast<Qz_DOMElement*>(root) : nullptr;
}

// --- posting ------------------------------------------------------------------

void Qz_PlatformGlobal::Queue(int kind, const wchar_t* type, const wchar_t* id, const wchar_t* url,
                              const Qz_Result* result)
{
    // Made at the first callback and kept for later ones. If creation fails, the next callback
    // tries again.
    if (!m_hPostWnd) m_hPostWnd = QzGlobalPoster::Make(this);
    Callback* c = new Callback{kind, type ? type : L"", id ? id : L"", url ? url : L"", result ? *result : Qz_Result()};
    // The entry must be in the list before the message is posted, because Deliver takes its work
    // from there. If posting fails, Deliver runs the oldest waiting entry, which keeps the order
    // but need not be this one.
    m_posted.Add(c);
    // Without a window (no message queue) the callback runs at once.
    if (!m_hPostWnd || !PostMessageW(m_hPostWnd, kPostMessage, 0, 0)) Deliver();
}

void Qz_PlatformGlobal::PostItemLoaded(const wchar_t* type, const wchar_t* id, const wchar_t* url)
{
    Queue(CB_ITEM_LOADED, type, id, url, nullptr);
}

int Qz_PlatformGlobal::GetPendingCallbackCount() const { return m_posted.Count(); }

// Hands the oldest waiting callback to the handler. Messages carry no data; they only say that one
// more entry is due.
void Qz_PlatformGlobal::Deliver()
{
    if (m_posted.Count() == 0) return;
    Callback* c = (Callback*)m_posted.GetItem(0);
    // Removed before the handler runs. A handler that pumps messages, for instance in a dialog,
    // then gets the next entry instead of the same one again.
    m_posted.Delete(0);
    // Set before the handler is called, so OnJobComplete already finds the global ready. It is set
    // without a handler as well.
    if (c->kind == CB_JOB_COMPLETE && c->type.CompareNoCase(L"OrvanMain") == 0) m_bReady = 1;
    if (Qz_PlatformEventHandler* h = m_pHandler) {
        switch (c->kind) {
        case CB_ITEM_LOADED: h->OnItemLoaded(c->type, c->id, c->url); break;
        case CB_JOB_COMPLETE: h->OnJobComplete(c->type, c->id, c->url); break;
        case CB_LOAD_ERROR: h->OnLoadError(c->type, c->url, c->result); break;
        default: h->OnAddLog(c->type, 0); break;
        }
    }
    delete c;
}

// --- sections -----------------------------------------------------------------

Qz_DOMElement* Qz_PlatformGlobal::CopyOf(const Qz_DOMElement* e) { return e ? new Qz_DOMElement(*e) : nullptr; }

// Empties whatever ReadSections fills, before a new load and in the destructor. The document, the
// waiting callbacks and the list of loaded forms are left alone.
void Qz_PlatformGlobal::ClearSections()
{
    Clear();  // the container's datasets, data objects and children
    m_script.Clear();
    m_appGroups.Clear();
    m_dataGroups.Clear();
    m_resource.Clear();
    m_images.Clear();
    m_globalVars.RemoveAll();
    m_shareVars.RemoveAll();
    m_styles.Clear();
    m_domain.Clear();
    m_protocols.Clear();
    for (int i = 0; i < m_extModules.Count(); ++i) delete GetExtModule(i);
    m_extModules.Clear();
    // Walks the addresses of the members so that each one can be set to null. The setters delete
    // the old copy first and rely on that.
    for (Qz_DOMElement** e : {&m_pContainerElem, &m_pActiveXElem, &m_pMenu, &m_pMDIInfo, &m_pDockBars}) {
        delete *e;
        *e = nullptr;
    }
    for (DWORD& c : m_userColors) c = QZ_COLOR_DEFAULT;
    m_events.RemoveAll();
}

// Spreads the root's attributes and children over the members. The code page and language come
// before SetAppGroups because the groups inherit them. A missing child reaches its setter as null,
// which leaves that section empty.
void Qz_PlatformGlobal::ReadSections(Qz_DOMElement* root)
{
    m_strTitle = QzAttr(root, L"Title");
    m_strFont = QzAttr(root, L"Font");
    m_strStyle = QzAttr(root, L"style");
    m_nCodePage = QzCodePageOfText(QzAttr(root, L"CodePage"));
    m_nLCID = QzReadLanguage(QzAttr(root, L"Language"));
    // Without an Id attribute the present id stays, which is "global" from the constructor at
    // first.
    if (!QzAttr(root, L"Id").IsEmpty()) m_strID = QzAttr(root, L"Id");
    // The application events bound on the root.
    for (int i = 0; i < GetObjEventMapCount(); ++i) {
        // The event table supplies the attribute names, so an event added there is also read here.
        const wchar_t* name = GetObjEventMap()[i].name;
        Qz_WString fn = QzAttr(root, name);
        if (!fn.IsEmpty()) SetEventFunction(name, fn);
    }
    SetAppGroups(root->GetChildElement(L"AppGroups"));
    SetContainer(root->GetChildElement(L"Container"));
    SetActiveX(root->GetChildElement(L"ActiveX"));
    SetProtocols(root->GetChildElement(L"Protocols"));
    SetGlobalStyle(root->GetChildElement(L"GlobalStyle"));
    SetVariables(root->GetChildElement(L"Variables"));
    SetUserColors(root->GetChildElement(L"UserColor"));
    SetMenu(root->GetChildElement(L"Menu"));
    SetMDIInfo(root->GetChildElement(L"MDIInfo"));
    SetDockBars(root->GetChildElement(L"DockBars"));
    SetDomainInfo(root->GetChildElement(L"Domaininfo"));
    SetExtApis(root->GetChildElement(L"EXTAPIS"));
    SetResource(root->GetChildElement(L"Resource"));
    SetGlobalSection(root);
}

// Called once per group type over the same element; children of the other type are skipped.
void Qz_PlatformGlobal::ReadGroups(Qz_AppGroupList& list, const Qz_DOMElement* appGroups, int dataGroups)
{
    list.Clear();
    // Default language for the groups: the root's own, or else one derived from its code page.
    int lcid = m_nLCID != -1 ? m_nLCID : (int)QzCPtoLCID(m_nCodePage);
    for (int i = 0; appGroups && i < appGroups->GetChildElementCount(); ++i) {
        const Qz_DOMElement* e = appGroups->GetChildElement(i);
        if (!QzIsTag(e, dataGroups ? L"DataGroup" : L"AppGroup")) continue;
        Qz_AppGroup* g = dataGroups ? new Qz_DataGroup : new Qz_AppGroup;
        int ok = dataGroups ? g->SetDataGroup(m_nCodePage, lcid, e, this) : g->SetAppGroup(m_nCodePage, lcid, e, this);
        // A group without a Prefix, or with a name already in this list, is dropped. For
        // duplicates the first one therefore wins.
        if (!ok || list.Add(g) < 0) delete g;
    }
}

void Qz_PlatformGlobal::SetAppGroups(const Qz_DOMElement* appGroups)
{
    ReadGroups(m_appGroups, appGroups, 0);
    ReadGroups(m_dataGroups, appGroups, 1);
}

// Keeps a copy of its own, as do the setters for ActiveX, Menu, MDIInfo and DockBars. The copies
// therefore do not depend on the life of m_pDoc.
void Qz_PlatformGlobal::SetContainer(const Qz_DOMElement* container)
{
    delete m_pContainerElem;
    m_pContainerElem = CopyOf(container);
}

void Qz_PlatformGlobal::SetActiveX(const Qz_DOMElement* activeX)
{
    delete m_pActiveXElem;
    m_pActiveXElem = CopyOf(activeX);
}

void Qz_PlatformGlobal::SetProtocols(const Qz_DOMElement* protocols)
{
    m_protocols.Clear();
    // Protocol modules are loaded only in real mode; otherwise the list stays empty.
    if (!IsRealMode() || !protocols) return;
    // The global's own component folder goes before the one of the manager.
    Qz_WString folder = m_strComponentFolder.IsEmpty() ? GetPlatformGlobalMng()->GetComponentPath()
                                                         : Qz_Module::GetFullFolder(m_strComponentFolder);
    m_protocols.Load(protocols, folder, this);
}

void Qz_PlatformGlobal::SetMenu(const Qz_DOMElement* menu)
{
    delete m_pMenu;
    m_pMenu = CopyOf(menu);
}

void Qz_PlatformGlobal::SetMDIInfo(const Qz_DOMElement* mdiInfo)
{
    delete m_pMDIInfo;
    m_pMDIInfo = CopyOf(mdiInfo);
}

void Qz_PlatformGlobal::SetDockBars(const Qz_DOMElement* dockBars)
{
    delete m_pDockBars;
    m_pDockBars = CopyOf(dockBars);
}

// Keeps the style children that Qz_StyleTemplate accepts and passes over the rest silently.
void Qz_PlatformGlobal::SetGlobalStyle(const Qz_DOMElement* globalStyle)
{
    m_styles.Clear();
    for (int i = 0; globalStyle && i < globalStyle->GetChildElementCount(); ++i) {
        const Qz_DOMElement* e = globalStyle->GetChildElement(i);
        Qz_StyleTemplate t;
        if (QzIsTag(e, L"style") && t.Set(e, this)) m_styles.Add(t);
    }
}

void Qz_PlatformGlobal::SetVariables(const Qz_DOMElement* variables)
{
    m_globalVars.RemoveAll();
    m_shareVars.RemoveAll();
    // One section fills both lists; QzReadVars sorts each variable into the global or the shared
    // one.
    QzReadVars(variables, m_globalVars, &m_shareVars);
}

int Qz_PlatformGlobal::AddVariable(const wchar_t* name, const wchar_t* value, int global)
{
    return (global ? m_globalVars : m_shareVars).AddStr(name, value);
}

void Qz_PlatformGlobal::SetDomainInfo(const Qz_DOMElement* domainInfo)
{
    m_domain.Clear();
    Qz_WString url = QzAttr(domainInfo, L"Url");
    // No Url simply means no domain and is not an error.
    if (url.IsEmpty()) return;
    Qz_Buffer bytes;
    Qz_XmlDOM doc;
    Qz_WString path = MakeAbsoluteURL(url);
    // Reading, parsing and taking over the data must all succeed. Otherwise the error is reported
    // through OnSystemError, but the load of the Start XML goes on.
    if (Qz_File::ReadFile(path, bytes) > 0 && doc.LoadXML(bytes) && m_domain.LoadXMLData(m_strStartXml, doc) >= 0) return;
    Qz_Result r;
    r.AddMsg(QZ_ERR_NOT_XML, kSource, __LINE__, path, L"domain");
    OnSystemError(r);
}

// Lists the EXTAPI children that have a name and, in real mode, creates a service for each from
// the component folder.
void Qz_PlatformGlobal::SetExtApis(const Qz_DOMElement* extApis)
{
    for (int i = 0; i < m_extModules.Count(); ++i) delete GetExtModule(i);
    m_extModules.Clear();
    for (int i = 0; extApis && i < extApis->GetChildElementCount(); ++i) {
        const Qz_DOMElement* e = extApis->GetChildElement(i);
        if (!QzIsTag(e, L"EXTAPI") || QzAttr(e, L"Name").IsEmpty()) continue;
        Qz_ExtModule* m = new Qz_ExtModule;
        m->name = QzAttr(e, L"Name");
        m->version = QzAttr(e, L"Version");
        // Listed before its service is created, so a module that fails to start stays in the list
        // with a null wrapper.
        m_extModules.Add(m);
        // The modules run only at run time; in design they are listed.
        if (!IsRealMode()) continue;
        // The name "Abc" gives the file "Abc320U.dll".
        Qz_WString file = m->name + L"320U.dll";
        Qz_WString folder = m_strComponentFolder.IsEmpty() ? GetPlatformGlobalMng()->GetComponentPath()
                                                             : Qz_Module::GetFullFolder(m_strComponentFolder);
        m->wrapper = new Qz_SvcWrapper;
        if (m->wrapper->CreateSvc(&m_provider, folder.GetString(), m->name.GetString(), file.GetString(), L"EXTAPI",
                                  (int)QZ_FRAME_OBJECT_VERSION, m->name.GetString(), 0) != 0) {
            // The result is copied out first, because the wrapper that holds it is deleted on the
            // next line.
            Qz_Result r = m->wrapper->GetLastResult();
            delete m->wrapper;
            m->wrapper = nullptr;
            OnSystemError(r);
        }
    }
}

// Only records where the images are. They are read later by LoadGroupImages, once the whole Start
// XML is in.
void Qz_PlatformGlobal::SetResource(const Qz_DOMElement* resource)
{
    m_resource.Clear();
    m_images.Clear();
    m_resource.SetURL(QzAttr(resource, L"Url"));
    m_resource.SetExt(QzAttr(resource, L"Ext"));
    m_resource.SetVersion(QzAttr(resource, L"Version"));
    m_resource.SetCacheLevel(QzCacheTextToLevel(QzAttr(resource, L"CacheLevel")));
}

Qz_DOMElement* Qz_PlatformGlobal::FindGlobalSection(const Qz_DOMElement* connectGroup, const wchar_t* tag)
{
    return ChildOrFirst(connectGroup, tag);
}

// Builds the script, data objects, service objects and datasets from the element. Clear comes
// first, so a second call replaces the objects instead of adding to them. SaveGlobalSection is the
// way back.
void Qz_PlatformGlobal::SetGlobalSection(const Qz_DOMElement* connectGroup)
{
    Clear();
    // The script must be a direct child, while the three object sections may also lie deeper.
    const Qz_DOMElement* script = connectGroup ? connectGroup->GetChildElement(L"Script") : nullptr;
    m_script.Parse(script ? script->GetCDataText().GetString() : L"", m_strStartXml, this);
    const Qz_DOMElement* objects = ChildOrFirst(connectGroup, L"DataObjects");
    for (int i = 0; objects && i < objects->GetChildElementCount(); ++i) {
        if (!QzIsTag(objects->GetChildElement(i), L"DataObject")) continue;
        Qz_DataObject* o = new Qz_DataObject;
        o->InitObject(this);
        o->LoadXML(objects->GetChildElement(i));
        m_dataObjects.Add(o);
    }
    const Qz_DOMElement* services = ChildOrFirst(connectGroup, L"ServiceObjects");
    for (int i = 0; services && i < services->GetChildElementCount(); ++i) {
        if (!QzIsTag(services->GetChildElement(i), L"ServiceObject")) continue;
        Qz_WebSvcObject* o = new Qz_WebSvcObject;
        o->InitObject(this);
        o->LoadXML(services->GetChildElement(i));
        m_webSvcObjects.Add(o);
    }
    const Qz_DOMElement* datasets = ChildOrFirst(connectGroup, L"Datasets");
    for (int i = 0; datasets && i < datasets->GetChildElementCount(); ++i) {
        if (!QzIsTag(datasets->GetChildElement(i), L"Dataset")) continue;
        Qz_DatasetComp* ds = new Qz_DatasetComp;
        ds->InitObject(this);
        ds->LoadXML(datasets->GetChildElement(i));
        m_datasets.Add(ds);
    }
}

namespace {
// The section element of a tag: the first found in connectGroup, else a
// new empty one at its end; emptied either way.
Qz_DOMElement* EmptiedSection(Qz_DOMElement* connectGroup, const wchar_t* tag)
{
    Qz_DOMElement* e = ChildOrFirst(connectGroup, tag);
    if (!e) e = connectGroup->AddChildElement(QZ_NODE_EMPTY, tag);
    if (e) {
        // Both children and text go, so that saving the objects again does not double them.
        e->ClearChildList();
        e->SetValue(L"");
    }
    return e;
}

// A section that got children is written with an end tag; one that stays
// empty keeps the form it was read in.
void SetSectionKind(Qz_DOMElement* section)
{
    if (section && section->GetChildElementCount() > 0 && section->GetType() != QZ_NODE_ELEMENT)
        section->SetType(QZ_NODE_ELEMENT);
}
}  // namespace

// Writes the script and the objects into the given element tree; no file is written here. Sections
// are looked up as in SetGlobalSection, so each is saved where it was read. Returns 1 only if all
// three object sections could be found or made.
int Qz_PlatformGlobal::SaveGlobalSection(Qz_DOMElement* connectGroup)
{
    if (!connectGroup) return 0;
    Qz_DOMElement* script = connectGroup->GetChildElement(L"Script");
    if (!script) script = connectGroup->AddChildElement(QZ_NODE_ELEMENT, L"Script");
    if (!script) return 0;
    // The old content is removed before SetCData, so only the current source remains in the
    // element.
    script->ClearChildList();
    script->SetType(QZ_NODE_ELEMENT);
    script->SetValue(L"");
    script->SetCData(m_script.GetSource());
    Qz_DOMElement* objects = EmptiedSection(connectGroup, L"DataObjects");
    for (int i = 0; objects && i < m_dataObjects.Count(); ++i)
        ((Qz_DataObject*)m_dataObjects.GetItem(i))->SaveXML(objects);
    SetSectionKind(objects);
    Qz_DOMElement* services = EmptiedSection(connectGroup, L"ServiceObjects");
    for (int i = 0; services && i < m_webSvcObjects.Count(); ++i)
        ((Qz_WebSvcObject*)m_webSvcObjects.GetItem(i))->SaveXML(services);
    SetSectionKind(services);
    Qz_DOMElement* datasets = EmptiedSection(connectGroup, L"Datasets");
    for (int i = 0; datasets && i < m_datasets.Count(); ++i) ((Qz_DatasetComp*)m_datasets.GetItem(i))->SaveXML(datasets);
    SetSectionKind(datasets);
    return objects && services && datasets ? 1 : 0;
}

// Replaces the script alone; the data objects, services and datasets stay.
void Qz_PlatformGlobal::SetGlobalScript(const wchar_t* text) { m_script.Parse(text ? text : L"", m_strStartXml, this); }

void Qz_PlatformGlobal::SetUserColor(int n, const wchar_t* text)
{
    if (n < 0 || n >= 64) return;
    // A value with any bit set in its top byte is no plain RGB colour and is stored as the
    // default. 0x00FF8000 is kept, while 0x80000005 becomes QZ_COLOR_DEFAULT.
    DWORD v = GetColorValue(text);
    // A user colour is an RGB value of its own.
    m_userColors[n] = (v & 0xFF000000) ? QZ_COLOR_DEFAULT : v;
}

DWORD Qz_PlatformGlobal::GetUserColor(int n) const { return n >= 0 && n < 64 ? m_userColors[n] : QZ_COLOR_DEFAULT; }

// Reads User0 to User63. Each slot is written, so no colour from an earlier call survives.
void Qz_PlatformGlobal::SetUserColors(const Qz_DOMElement* userColor)
{
    for (int n = 0; n < 64; ++n) {
        Qz_WString name;
        name.Format(L"User%d", n);
        SetUserColor(n, QzAttr(userColor, name));
    }
}

// --- groups, resources and lookups ---------------------------------------------

Qz_AppGroup* Qz_PlatformGlobal::GetAppGroup(const wchar_t* prefix) const
{
    // Application groups go first, so a data group with the same prefix is hidden here.
    if (Qz_AppGroup* g = m_appGroups.GetItem(prefix)) return g;
    return m_dataGroups.GetItem(prefix);
}

// Reads the images of the global's own resource, then those of each application group. Groups
// without a resource URL are skipped and post no callback.
void Qz_PlatformGlobal::LoadGroupImages()
{
    if (!m_resource.GetURL().IsEmpty())
        ResetResourceInfo(L"", m_resource.GetVersion(), m_resource.GetURL(), m_resource.GetCacheLevel(),
                          m_resource.GetExt());
    for (int i = 0; i < m_appGroups.Count(); ++i) {
        Qz_AppGroup* g = m_appGroups.GetItem(i);
        Qz_AppGroup* res = g->GetAppGroup(Qz_AppGroup::SUBGROUP_RESOURCE, g->GetName());
        if (!res || res->GetURL().IsEmpty()) continue;
        m_cache.SetAppGroup(g);
        // Copies are passed because ResetResourceInfo writes to the strings of this same
        // sub-group.
        Qz_WString url = res->GetURL(), version = res->GetVersion(), ext = res->GetExt();
        g->ResetResourceInfo(this, g->GetName(), version, url, res->GetCacheLevel(), ext);
    }
}

// With a group name the call goes to that group, and an unknown name returns 0. Without one it
// sets and reads the global's own resource.
int Qz_PlatformGlobal::ResetResourceInfo(const wchar_t* group, const wchar_t* version, const wchar_t* url,
                                         int cacheLevel, const wchar_t* ext)
{
    if (group && *group) {
        Qz_AppGroup* g = m_appGroups.GetItem(group);
        return g ? g->ResetResourceInfo(this, group, version, url, cacheLevel, ext) : 0;
    }
    // LoadGroupImages passes the URL of m_resource itself, which SetURL overwrites. The copy keeps
    // the text for the lines after it.
    Qz_WString u(url);
    m_resource.SetURL(u);
    m_resource.SetVersion(version);
    m_resource.SetExt(ext);
    m_resource.SetCacheLevel(cacheLevel);
    int n = QzReadImageResource(MakeAbsoluteURL(u), m_images);
    PostItemLoaded(L"OrvanImage", L"", u);
    return n > 0 ? 1 : 0;
}

Qz_DomainElement* Qz_PlatformGlobal::GetDomainElement(const wchar_t* id) { return m_domain.GetList()->FindPath(id); }

// Despite the parameter's name, the match is on the Id attribute, ignoring case. Container entries
// go before ActiveX entries with the same Id.
const Qz_DOMElement* Qz_PlatformGlobal::FindComponentElement(const wchar_t* tag) const
{
    for (const Qz_DOMElement* section : {m_pContainerElem, m_pActiveXElem}) {
        for (int i = 0; section && i < section->GetChildElementCount(); ++i) {
            const Qz_DOMElement* e = section->GetChildElement(i);
            if (e->GetAttrItemNN(L"Id").CompareNoCase(tag) == 0) return e;
        }
    }
    return nullptr;
}

int Qz_PlatformGlobal::IsActiveXEntry(const Qz_DOMElement* e) const
{
    // Compares the parent by address with the global's own copy. It therefore holds for elements
    // from FindComponentElement, not for the same entry in the Start XML document.
    return e && m_pActiveXElem && e->GetParentElement() == m_pActiveXElem;
}

void Qz_PlatformGlobal::AddLoadContainer(Qz_Container* form)
{
    // The list only refers to the forms and does not delete them. A form is entered once, so one
    // DeleteLoadContainer is enough to take it out.
    if (form && m_loaded.Find(form) < 0) m_loaded.Add(form);
}

int Qz_PlatformGlobal::DeleteLoadContainer(Qz_Container* form)
{
    int i = m_loaded.Find(form);
    if (i < 0) return 0;
    m_loaded.Delete(i);
    return 1;
}

// --- paths, settings and errors ---------------------------------------------------

Qz_WString Qz_PlatformGlobal::GetProjectFolder() const
{
    int slash = m_strStartXml.ReverseFind(L'\\');
    int fwd = m_strStartXml.ReverseFind(L'/');
    if (fwd > slash) slash = fwd;
    // The last slash of either kind is kept, so relative names can be appended directly:
    // "C:\app\start.xml" gives "C:\app\".
    return slash >= 0 ? m_strStartXml.Left(slash + 1) : Qz_WString();
}

// Turns a url from the project into a full path. With the project in "C:\app\", "img/a.png"
// becomes "C:\app\img\a.png". Empty text and http, https or lite URLs come back merely trimmed.
Qz_WString Qz_PlatformGlobal::MakeAbsoluteURL(const wchar_t* url) const
{
    Qz_WString u(url ? url : L"");
    u.Trim();
    if (u.IsEmpty() || IsUrlScheme(u)) return u;
    if (u.Left(7).CompareNoCase(L"file://") == 0) {
        u = u.Mid(7);
        if (u.GetLength() > 2 && u.GetAt(0) == L'/' && u.GetAt(2) == L':') u = u.Mid(1);  // file:///C:/...
    }
    u.Replace(L'/', L'\\');
    // A drive letter or a leading double backslash makes a path full. One that starts with a
    // single backslash is still taken from the project folder.
    bool full = (u.GetLength() > 1 && u.GetAt(1) == L':') || u.Left(2) == L"\\\\";
    // Noted before the path is rebuilt, so that a url ending in a slash still ends in one
    // afterwards and can serve as a folder.
    bool folder = u.GetAt(u.GetLength() - 1) == L'\\';
    Qz_WString path = FullPath(full ? u : GetProjectFolder() + u);
    if (folder && path.GetLength() > 0 && path.GetAt(path.GetLength() - 1) != L'\\') path += L'\\';
    return path;
}

// With no language set the layout is left to right.
int Qz_PlatformGlobal::IsRTL() const { return m_nLCID != -1 && qz_isrtllang((LCID)m_nLCID); }

int Qz_PlatformGlobal::IsSystemLogMode() { return m_provider.IsSystemLogMode(); }

// Reports an error in three ways: at once to the provider's error handlers if there are some, to
// the debugger output, and later to the event handler as a log entry.
void Qz_PlatformGlobal::OnSystemError(Qz_Result& result)
{
    if (m_provider.GetErrorHandlerCount() > 0) m_provider.OnSystemError(result);
    Qz_WString text;
    Qz_MsgView::GetMsgStr(result, text, 0, 1, L",");
    OutputDebugStringW(text);
    // The text travels in the type field, which Deliver passes to OnAddLog.
    Queue(CB_ADD_LOG, text, nullptr, nullptr, nullptr);
}
