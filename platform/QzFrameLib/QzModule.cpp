// Qz_Module: loads one frame module by absolute path and makes and frees its
// objects. Every call into the module runs under the call guard.
#include "qz/QzFrameLib.h"

#include "QzCallGuard.h"

namespace {

struct Remembered {
    Qz_WString instance;
    void* obj;
};

const wchar_t* NameOf(const wchar_t* path)
{
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/' || *p == L':') name = p + 1;
    return name;
}

// A dot counts only with text on both sides, so "a.dll" has an extension while ".dll" and "a."
// have none. "plug.v2" counts too, and ModulePath then adds no ".dll".
int HasExtension(const wchar_t* name)
{
    const wchar_t* dot = wcsrchr(name, L'.');
    return dot && dot != name && dot[1] != 0;
}

Qz_WString RunningProgramPath()
{
    wchar_t buf[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(nullptr, buf, sizeof(buf) / sizeof(buf[0]));
    // GetModuleFileNameW answers the buffer size when the path was cut short, so a full buffer is
    // treated like a failure and gives an empty string.
    if (n == 0 || n >= sizeof(buf) / sizeof(buf[0])) return Qz_WString();
    return Qz_WString(buf, (int)n);
}

// 1 when file names the running program, with or without ".exe".
int NamesRunningProgram(const wchar_t* file)
{
    Qz_WString exe = RunningProgramPath();
    const wchar_t* exeName = NameOf(exe);
    if (qz_stricmp2W(exeName, file) == 0) return 1;
    Qz_WString withExe(file);
    withExe += L".exe";
    return qz_stricmp2W(exeName, withExe) == 0;
}

// "C:mods" and "\mods" are not absolute here. The tests stop at the first mismatch, so a short
// string is not read past its terminator.
int IsAbsoluteFolder(const wchar_t* folder)
{
    if (folder[0] == L'\\' && folder[1] == L'\\') return 1;
    return ((folder[0] >= L'A' && folder[0] <= L'Z') || (folder[0] >= L'a' && folder[0] <= L'z')) &&
           folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/');
}

// The absolute path of folder\file; a relative folder counts from the
// program folder. Empty when the path cannot be made.
Qz_WString ModulePath(const wchar_t* folder, const wchar_t* file)
{
    Qz_WString joined = Qz_Module::GetFullFolder(folder);
    if (joined.IsEmpty()) return joined;
    if (joined.GetAt(joined.GetLength() - 1) != L'\\') joined += L'\\';
    joined += file;
    if (!HasExtension(file)) joined += L".dll";
    return joined;
}

// RunGuarded passes a single pointer, so this struct and the ones below carry the function, its
// arguments and any result through it. A result keeps its starting value when the call faults
// before storing one.
struct VersionCall {
    QzGetFrameObjectVersionFn fn;
    int version;
};
void CallVersion(void* arg)
{
    VersionCall* c = static_cast<VersionCall*>(arg);
    c->version = c->fn();
}

struct CreateCall {
    QzCreateFrameObjectFn fn;
    const wchar_t* name;
    void* obj;
};
void CallCreate(void* arg)
{
    CreateCall* c = static_cast<CreateCall*>(arg);
    c->obj = c->fn(c->name);
}

struct FreeCall {
    QzFreeFrameObjectFn fn;
    void* obj;
};
void CallFree(void* arg)
{
    FreeCall* c = static_cast<FreeCall*>(arg);
    c->fn(c->obj);
}

struct FuncMapCall {
    QzGetFrameFuncMapFn fn;
    const _EXPR_FUNC_INFO* rows;
    int count;
};
void CallFuncMap(void* arg)
{
    FuncMapCall* c = static_cast<FuncMapCall*>(arg);
    c->count = c->fn(&c->rows);
}

}  // namespace

struct Qz_Module::Impl {
    HMODULE module = nullptr;
    // Nonzero when module is the running program itself. That handle comes from GetModuleHandleW,
    // which takes no reference, so Unbind must not pass it to FreeLibrary.
    int processImage = 0;
    Qz_WString path;
    QzCreateFrameObjectFn create = nullptr;
    QzFreeFrameObjectFn free = nullptr;
    QzGetFrameObjectVersionFn version = nullptr;
    QzCreateComponentObjectFn createComponent = nullptr;
    QzGetFrameFuncMapFn funcMap = nullptr;
    Qz_PtrList objects;  // Remembered*, under lock
    CRITICAL_SECTION lock;
    DWORD lastFault = 0;

    Impl() { InitializeCriticalSection(&lock); }
    ~Impl() { DeleteCriticalSection(&lock); }

    // Leaves lastFault alone, so the fault behind a refused load can still be read afterwards. The
    // objects must be gone already, since without the free pointer Free could only drop their
    // entries.
    void Unbind()
    {
        if (module && !processImage) FreeLibrary(module);
        module = nullptr;
        processImage = 0;
        path.Empty();
        create = nullptr;
        free = nullptr;
        version = nullptr;
        createComponent = nullptr;
        funcMap = nullptr;
    }

    // Call with the lock held.
    int FindObject(const void* obj) const
    {
        for (int i = 0; i < objects.Count(); ++i)
            if (static_cast<Remembered*>(objects.GetItem(i))->obj == obj) return i;
        return -1;
    }

    void Remember(const wchar_t* instance, void* obj)
    {
        Remembered* r = new Remembered;
        r->instance = instance ? instance : L"";
        r->obj = obj;
        EnterCriticalSection(&lock);
        objects.Add(r);
        LeaveCriticalSection(&lock);
    }

    // Takes the object out of the list and frees it; false when it is not
    // one of ours (or another thread took it first).
    bool Free(const void* obj, bool last)
    {
        EnterCriticalSection(&lock);
        // With last set, obj is ignored: three entries give index 2, and an empty list gives -1
        // and so the false that ends the loop in FreeFrameModule.
        int i = last ? objects.Count() - 1 : FindObject(obj);
        Remembered* r = i >= 0 ? static_cast<Remembered*>(objects.GetItem(i)) : nullptr;
        if (r) objects.Delete(i);
        LeaveCriticalSection(&lock);
        if (!r) return false;
        // The module is called with the lock released, so slow module code does not hold up other
        // threads that need the list. The entry is already out, so an object whose release faults
        // is not tried again.
        FreeCall call{free, r->obj};
        if (free) lastFault = qzframe::RunGuarded(CallFree, &call);
        delete r;
        return true;
    }

    // Shared end of both create calls. The fault is stored even when it is 0, which clears an
    // older one, and only a non-null object from a call without a fault enters the list.
    void* Made(void* obj, DWORD fault, const wchar_t* instance)
    {
        lastFault = fault;
        if (fault || !obj) return nullptr;
        Remember(instance, obj);
        return obj;
    }
};

Qz_Module::Qz_Module() : m_p(new Impl) {}

Qz_Module::~Qz_Module()
{
    FreeFrameModule();
    delete m_p;
}

// Keeps the separator at the end, so GetFullFolder can append a relative folder directly:
// "C:\App\host.exe" is cut at 7 and gives "C:\App\".
Qz_WString Qz_Module::GetProgramFolder()
{
    Qz_WString exe = RunningProgramPath();
    int cut = (int)(NameOf(exe) - exe.GetString());
    return exe.Left(cut);
}

Qz_WString Qz_Module::GetFullFolder(const wchar_t* folder)
{
    Qz_WString joined;
    if (!folder || !*folder) {
        joined = GetProgramFolder();
    } else if (IsAbsoluteFolder(folder)) {
        joined = folder;
    } else {
        joined = GetProgramFolder();
        joined += folder;
    }
    wchar_t buf[MAX_PATH * 2];
    // Resolves "." and ".." and turns slashes into backslashes. For a buffer too small it answers
    // the size needed, hence the upper check. The trim below stops at length 3, so "C:\" keeps its
    // backslash.
    DWORD len = GetFullPathNameW(joined, sizeof(buf) / sizeof(buf[0]), buf, nullptr);
    if (len == 0 || len >= sizeof(buf) / sizeof(buf[0])) return Qz_WString();
    while (len > 3 && (buf[len - 1] == L'\\' || buf[len - 1] == L'/')) --len;
    return Qz_WString(buf, (int)len);
}

// Keeps file from leading out of the chosen folder: separators and the drive colon are refused, as
// are control characters.
int Qz_Module::IsPlainModuleName(const wchar_t* file)
{
    if (!file || !*file) return 0;
    for (const wchar_t* p = file; *p; ++p)
        if (*p == L'\\' || *p == L'/' || *p == L':' || *p < 0x20) return 0;
    if (wcscmp(file, L".") == 0 || wcscmp(file, L"..") == 0) return 0;
    // Blanks and dots at the end are dropped by the file system, which would
    // make two spellings of one name.
    wchar_t last = file[wcslen(file) - 1];
    return last != L' ' && last != L'.';
}

int Qz_Module::LoadFrameModule(const wchar_t* folder, const wchar_t* file, int version)
{
    FreeFrameModule();
    if (!IsPlainModuleName(file)) return QZ_MODULE_NOT_FOUND;
    if (NamesRunningProgram(file)) {
        m_p->module = ::GetModuleHandleW(nullptr);
        m_p->processImage = 1;
        m_p->path = RunningProgramPath();
    } else {
        Qz_WString path = ModulePath(folder, file);
        if (path.IsEmpty()) return QZ_MODULE_NOT_FOUND;
        DWORD attrs = GetFileAttributesW(path);
        if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY))
            return QZ_MODULE_NOT_FOUND;
        // Keeps Windows from showing a message box when the load fails. The mode belongs to the
        // whole process, so it is put back right after.
        UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        // The altered search path makes Windows look for the module's own dependencies in its
        // folder instead of the program's. It needs an absolute path, which ModulePath gives.
        HMODULE h = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        SetErrorMode(oldMode);
        if (!h) return QZ_MODULE_NOT_FOUND;
        m_p->module = h;
        m_p->path = path;
    }
    HMODULE h = m_p->module;
    m_p->create = reinterpret_cast<QzCreateFrameObjectFn>(GetProcAddress(h, "CreateFrameObject"));
    m_p->free = reinterpret_cast<QzFreeFrameObjectFn>(GetProcAddress(h, "FreeFrameObject"));
    m_p->version =
        reinterpret_cast<QzGetFrameObjectVersionFn>(GetProcAddress(h, "GetFrameObjectVersion"));
    if (!m_p->create || !m_p->free || !m_p->version) {
        m_p->Unbind();
        return QZ_MODULE_NO_EXPORT;
    }
    VersionCall call{m_p->version, 0};
    m_p->lastFault = qzframe::RunGuarded(CallVersion, &call);
    // A fault in the version call counts as a wrong version. GetLastFault tells the two apart,
    // being 0 for a plain mismatch.
    if (m_p->lastFault || call.version != version) {
        m_p->Unbind();
        return QZ_MODULE_BAD_VERSION;
    }
    // These two exports are optional: when absent they stay null, and CreateComponentObject and
    // GetFuncMap then answer null and 0.
    m_p->createComponent =
        reinterpret_cast<QzCreateComponentObjectFn>(GetProcAddress(h, "CreateComponentObject"));
    m_p->funcMap = reinterpret_cast<QzGetFrameFuncMapFn>(GetProcAddress(h, "GetFrameFuncMap"));
    return QZ_MODULE_LOADED;
}

void* Qz_Module::CreateFrameObject(const wchar_t* objectName, const wchar_t* instanceName)
{
    if (!m_p->create) return nullptr;
    CreateCall call{m_p->create, objectName ? objectName : L"", nullptr};
    DWORD fault = qzframe::RunGuarded(CallCreate, &call);
    return m_p->Made(call.obj, fault, instanceName);
}

void* Qz_Module::CreateComponentObject(const wchar_t* className, const wchar_t* instanceName)
{
    if (!m_p->createComponent) return nullptr;
    CreateCall call{m_p->createComponent, className ? className : L"", nullptr};
    DWORD fault = qzframe::RunGuarded(CallCreate, &call);
    return m_p->Made(call.obj, fault, instanceName);
}

int Qz_Module::FreeFrameObject(const wchar_t* instanceName, void* obj)
{
    if (!obj) return 0;
    return m_p->Free(obj, false) ? 1 : 0;
}

// The free function lives in the module, so all objects must go before Unbind unloads it. Each
// round removes one entry even when the call faults, so a faulting object cannot stall the loop.
void Qz_Module::FreeFrameModule()
{
    while (m_p->Free(nullptr, true)) {
    }
    m_p->Unbind();
}

int Qz_Module::IsLoaded() const { return m_p->module != nullptr; }
int Qz_Module::IsProcessImage() const { return m_p->processImage; }
int Qz_Module::HasComponentObject() const { return m_p->createComponent != nullptr; }
HMODULE Qz_Module::GetModuleHandle() const { return m_p->module; }
const Qz_WString& Qz_Module::GetFilePath() const { return m_p->path; }
int Qz_Module::GetObjectCount() const
{
    EnterCriticalSection(&m_p->lock);
    int n = m_p->objects.Count();
    LeaveCriticalSection(&m_p->lock);
    return n;
}
DWORD Qz_Module::GetLastFault() const { return m_p->lastFault; }

// A caller that wants only the count may pass null for rows. The table comes from the module, so
// do not use it after FreeFrameModule.
int Qz_Module::GetFuncMap(const _EXPR_FUNC_INFO** rows) const
{
    if (rows) *rows = nullptr;
    if (!m_p->funcMap) return 0;
    FuncMapCall call{m_p->funcMap, nullptr, 0};
    m_p->lastFault = qzframe::RunGuarded(CallFuncMap, &call);
    if (m_p->lastFault || call.count <= 0 || !call.rows) return 0;
    if (rows) *rows = call.rows;
    return call.count;
}
