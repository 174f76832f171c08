// Qz_Service and Qz_SvcWrapper: a service made by a frame module, and the
// wrapper that loads the module, creates and initialises the service, and
// undoes every step again.
#include "qz/QzFrameLib.h"

#include "QzCallGuard.h"

// ---------------------------------------------------------------------------
// Qz_Service
// ---------------------------------------------------------------------------

Qz_Service::Qz_Service() : m_pProvider(nullptr) {}
Qz_Service::~Qz_Service() {}

// The provider is kept as a plain pointer and is not owned, so it must stay alive until
// FreeObject. An override must return 0 to let the start go on: any other value keeps InitService
// from being called.
int Qz_Service::InitObject(Qz_Provider* provider, const Qz_WString& name, const Qz_WString& id)
{
    m_pProvider = provider;
    m_strName = name;
    m_strId = id;
    return 0;
}

// Leaves the stored name and id as they were; the wrapper's start uses the three-argument form.
int Qz_Service::InitObject(Qz_Provider* provider)
{
    m_pProvider = provider;
    return 0;
}

// Lets go of the provider only; the name and id stay readable.
void Qz_Service::FreeObject() { m_pProvider = nullptr; }
int Qz_Service::InitService() { return 0; }
void Qz_Service::FreeService() {}

// ---------------------------------------------------------------------------
// Qz_SvcWrapper
// ---------------------------------------------------------------------------

namespace {

// Turns null into an empty string, so that the strings and messages built from optional arguments
// get a real pointer.
const wchar_t* Text(const wchar_t* s) { return s ? s : L""; }

// The call guard passes a single void*, so the arguments of a start and its two return codes
// travel together in this struct.
struct StartCall {
    Qz_Service* service;
    Qz_Provider* provider;
    const wchar_t* name;
    const wchar_t* id;
    int initObject;
    int initService;
};

}  // namespace

// The service's protected operations are reached through these, which run
// under the call guard.
struct QzSvcCalls {
    // InitObject comes first because InitService may already ask for the provider. If InitObject
    // returns 5, InitService is skipped and initService keeps its preset -1.
    static void Start(void* arg)
    {
        StartCall* c = static_cast<StartCall*>(arg);
        c->initObject = c->service->InitObject(c->provider, Qz_WString(c->name), Qz_WString(c->id));
        if (c->initObject == 0) c->initService = c->service->InitService();
    }
    // Undoes Start in reverse: FreeService runs while the provider is still set, and FreeObject
    // then drops it.
    static void Stop(void* arg)
    {
        Qz_Service* s = static_cast<Qz_Service*>(arg);
        s->FreeService();
        s->FreeObject();
    }
    // For a service whose InitObject succeeded but whose InitService returned an error: there is
    // no started service to stop, only the object's setup to undo.
    static void FreeObjectOnly(void* arg) { static_cast<Qz_Service*>(arg)->FreeObject(); }
};

Qz_SvcWrapper::Qz_SvcWrapper()
    : m_pModule(nullptr), m_ownModule(0), m_flags(0), m_pService(nullptr), m_pProvider(nullptr)
{
}

// The service goes before the module, since its code and its virtual table live there. For a
// borrowed module FreeService has already cleared m_pModule, and m_ownModule is 0, so nothing is
// deleted.
Qz_SvcWrapper::~Qz_SvcWrapper()
{
    FreeService();
    if (m_ownModule) delete m_pModule;
    m_pModule = nullptr;
}

// Records the message and hands the code back, so a caller can return it at once. A code with its
// top bit set turns negative here, so test the result against 0, not for being positive.
int Qz_SvcWrapper::Fail(UINT code, const wchar_t* what, const wchar_t* detail, int line)
{
    m_lastResult.AddMsg(code, L"Qz_SvcWrapper", line, Text(what), Text(detail));
    return (int)code;
}

// Shared end of both ways to create a service. The members are set only after a complete start, so
// a non-null m_pService means a service that must be stopped.
int Qz_SvcWrapper::StartService(Qz_Provider* provider, Qz_Module* module, const wchar_t* moduleName,
                                const wchar_t* serviceName, const wchar_t* instanceName)
{
    void* obj = module->CreateFrameObject(serviceName, instanceName);
    if (!obj) return Fail(QZ_FRAME_ERR_NO_OBJECT, moduleName, serviceName, __LINE__);
    // A void* carries no type, so serviceName must name an object that the module hands out as a
    // Qz_Service pointer.
    Qz_Service* service = static_cast<Qz_Service*>(obj);
    // Both codes start at -1, so a step that was not reached counts as failed.
    StartCall call{service, provider, Text(instanceName), Text(moduleName), -1, -1};
    DWORD fault = qzframe::RunGuarded(QzSvcCalls::Start, &call);
    if (fault || call.initObject != 0 || call.initService != 0) {
        // FreeObject is called only if InitObject returned 0 and nothing faulted. With InitObject
        // 0 and InitService -1 it runs; after a fault the object goes straight back to the module.
        if (!fault && call.initObject == 0) qzframe::RunGuarded(QzSvcCalls::FreeObjectOnly, service);
        module->FreeFrameObject(instanceName, obj);
        return Fail(QZ_FRAME_ERR_INIT, moduleName, serviceName, __LINE__);
    }
    m_pService = service;
    m_pProvider = provider;
    m_strInstance = Text(instanceName);
    return 0;
}

int Qz_SvcWrapper::CreateSvc(Qz_Provider* provider, const wchar_t* folder, const wchar_t* module,
                             const wchar_t* file, const wchar_t* serviceName, int version,
                             const wchar_t* instanceName, int flags)
{
    // Must come before m_pModule and m_flags change: the old service has to go back to the module
    // that made it, under its own flags.
    FreeService();
    m_lastResult.Clear();
    // A Qz_Module of its own is reused from one call to the next; a borrowed one is never loaded
    // over.
    if (!m_pModule || !m_ownModule) {
        m_pModule = new Qz_Module;
        m_ownModule = 1;
    }
    int loaded = m_pModule->LoadFrameModule(folder, file, version);
    if (loaded != QZ_MODULE_LOADED) {
        // The loader's result becomes the message detail, 3 as "3". The longest int,
        // "-2147483648", needs 12 characters with its terminator, so 16 are enough.
        wchar_t why[16];
        wsprintfW(why, L"%d", loaded);
        return Fail(QZ_FRAME_ERR_NOT_LOADED, file, why, __LINE__);
    }
    m_flags = flags;
    int rc = StartService(provider, m_pModule, module, serviceName, instanceName);
    // StartService has already given the object back, so the module can go. This happens even with
    // QZ_SVC_KEEP_MODULE set, which matters only once a service has started.
    if (rc != 0) m_pModule->FreeFrameModule();
    return rc;
}

int Qz_SvcWrapper::CreateSvc(Qz_Provider* provider, const Qz_WString& folder,
                             const Qz_WString& module, const Qz_WString& file,
                             const Qz_WString& serviceName, int version,
                             const Qz_WString& instanceName, int flags)
{
    return CreateSvc(provider, folder.GetString(), module.GetString(), file.GetString(),
                     serviceName.GetString(), version, instanceName.GetString(), flags);
}

int Qz_SvcWrapper::CreateSvc(Qz_Provider* provider, Qz_Module* loaded, const wchar_t* serviceName,
                             const wchar_t* instanceName, int flags)
{
    FreeService();
    m_lastResult.Clear();
    // Refused before the wrapper's own Qz_Module is touched, so a later load by file can still
    // reuse it.
    if (!loaded || !loaded->IsLoaded()) return Fail(QZ_FRAME_ERR_NOT_LOADED, L"", serviceName, __LINE__);
    if (m_ownModule) delete m_pModule;
    m_pModule = loaded;
    m_ownModule = 0;
    // The flag is forced on because the caller loaded the module: FreeService must not unload it.
    m_flags = flags | QZ_SVC_KEEP_MODULE;
    const wchar_t* path = loaded->GetFilePath();
    const wchar_t* name = path;
    // The last separator wins: "C:\app\x.dll" gives "x.dll", and a path without separators is
    // taken whole. The name serves as the service's id and in error messages.
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/') name = p + 1;
    return StartService(provider, loaded, name, serviceName, instanceName);
}

Qz_Result Qz_SvcWrapper::CreateSvc2(Qz_Provider* provider, const wchar_t* folder,
                                    const wchar_t* module, const wchar_t* file,
                                    const wchar_t* serviceName, int version,
                                    const wchar_t* instanceName, int flags)
{
    // The return code is dropped because a failure has also been added to m_lastResult, which
    // CreateSvc clears before it starts.
    CreateSvc(provider, folder, module, file, serviceName, version, instanceName, flags);
    return m_lastResult;
}

Qz_Result Qz_SvcWrapper::CreateSvc2(Qz_Provider* provider, const Qz_WString& folder,
                                    const Qz_WString& module, const Qz_WString& file,
                                    const Qz_WString& serviceName, int version,
                                    const Qz_WString& instanceName, int flags)
{
    CreateSvc(provider, folder, module, file, serviceName, version, instanceName, flags);
    return m_lastResult;
}

// Can be called at any time and more than once: without a service it only resets the remaining
// members.
void Qz_SvcWrapper::FreeService()
{
    if (m_pService) {
        // The guard's answer is ignored on purpose of order: whatever the stop did, the object is
        // freed next, and only then may its module be unloaded.
        qzframe::RunGuarded(QzSvcCalls::Stop, m_pService);
        if (m_pModule) m_pModule->FreeFrameObject(m_strInstance, m_pService);
        m_pService = nullptr;
        if (m_pModule && !(m_flags & QZ_SVC_KEEP_MODULE)) m_pModule->FreeFrameModule();
    }
    // A borrowed module may be gone by the next call, so its pointer is forgotten; an owned
    // Qz_Module is kept for reuse.
    if (!m_ownModule) m_pModule = nullptr;
    m_pProvider = nullptr;
    m_strInstance.Empty();
}

// The provider is set only while a service runs. Outside that time the mode queries answer 0, the
// loggers are null, and errors and traces passed on below are dropped.
int Qz_SvcWrapper::IsSystemLogMode() { return m_pProvider ? m_pProvider->IsSystemLogMode() : 0; }
int Qz_SvcWrapper::IsDebugTraceMode() { return m_pProvider ? m_pProvider->IsDebugTraceMode() : 0; }

void Qz_SvcWrapper::OnSystemError(Qz_Result& result)
{
    if (m_pProvider) m_pProvider->OnSystemError(result);
}

void Qz_SvcWrapper::OnRunTimeError(Qz_Result& result)
{
    if (m_pProvider) m_pProvider->OnRunTimeError(result);
}

void Qz_SvcWrapper::OnDebugTrace(const wchar_t* text)
{
    if (m_pProvider) m_pProvider->OnDebugTrace(text);
}

Qz_Logger* Qz_SvcWrapper::GetDebugLogger() { return m_pProvider ? m_pProvider->GetDebugLogger() : nullptr; }
Qz_Logger* Qz_SvcWrapper::GetErrorLogger() { return m_pProvider ? m_pProvider->GetErrorLogger() : nullptr; }
Qz_Logger* Qz_SvcWrapper::GetServiceLogger() { return m_pProvider ? m_pProvider->GetServiceLogger() : nullptr; }

int Qz_SvcWrapper::GetFuncCount() const { return m_pModule ? m_pModule->GetFuncMap(nullptr) : 0; }

const _EXPR_FUNC_INFO* Qz_SvcWrapper::GetFuncMap() const
{
    // Stays null when there is no module. The rows belong to the module, so they must not be used
    // after it is unloaded.
    const _EXPR_FUNC_INFO* rows = nullptr;
    if (m_pModule) m_pModule->GetFuncMap(&rows);
    return rows;
}
