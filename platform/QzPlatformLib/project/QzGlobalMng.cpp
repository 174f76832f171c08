// Qz_PlatformGlobalMng: one global per Start XML, the component folder, the
// process's switches and the module cache.
#include "qz/QzPlatform.h"

// The manager owns the globals and finds them by the full path of their Start XML.
// GetPlatformGlobal makes one on first request, and DestroyPlatformGlobal or Clear ends it.
Qz_PlatformGlobalMng::Qz_PlatformGlobalMng()
    : m_nDesign(0), m_nReal(0), m_nServer(0), m_nAboutScroll(0), m_nResize(0), m_nStatusBar(0), m_nTitleBar(0),
      m_nTraceMode(0), m_pHandler(nullptr)
{
}

Qz_PlatformGlobalMng::~Qz_PlatformGlobalMng() { Clear(); }

void Qz_PlatformGlobalMng::Init(const wchar_t* componentPath) { SetComponentPath(componentPath); }

void Qz_PlatformGlobalMng::Clear()
{
    for (int i = 0; i < m_globals.Count(); ++i) delete (Qz_PlatformGlobal*)m_globals.GetItem(i);
    m_globals.Clear();
    m_modules.Clear();
}

void Qz_PlatformGlobalMng::SetComponentPath(const wchar_t* path) { m_strComponentPath.Set(path); }
Qz_WString Qz_PlatformGlobalMng::GetComponentPath() const { return Qz_Module::GetFullFolder(m_strComponentPath); }

// Brings different spellings of a path to one key: " C:/a/../b.xml " becomes "C:\b.xml". If the
// full path cannot be had or does not fit the buffer, the trimmed text with backslashes is used.
Qz_WString Qz_PlatformGlobalMng::NormalizePath(const wchar_t* path)
{
    Qz_WString p(path ? path : L"");
    p.Trim();
    if (p.IsEmpty()) return p;
    p.Replace(L'/', L'\\');
    wchar_t buf[MAX_PATH * 4];
    DWORD n = GetFullPathNameW(p, (DWORD)(sizeof(buf) / sizeof(buf[0])), buf, nullptr);
    return n && n < sizeof(buf) / sizeof(buf[0]) ? Qz_WString(buf, (int)n) : p;
}

Qz_PlatformGlobal* Qz_PlatformGlobalMng::FindPlatformGlobal(const wchar_t* startXmlPath) const
{
    Qz_WString key = NormalizePath(startXmlPath);
    if (key.IsEmpty()) return nullptr;
    for (int i = 0; i < m_globals.Count(); ++i) {
        Qz_PlatformGlobal* g = (Qz_PlatformGlobal*)m_globals.GetItem(i);
        // This works because GetPlatformGlobal creates globals with the normalized path.
        if (g->GetStartXmlPath().CompareNoCase(key) == 0) return g;
    }
    return nullptr;
}

Qz_PlatformGlobal* Qz_PlatformGlobalMng::GetPlatformGlobal(const wchar_t* startXmlPath, Qz_Container*)
{
    if (Qz_PlatformGlobal* g = FindPlatformGlobal(startXmlPath)) return g;
    Qz_WString key = NormalizePath(startXmlPath);
    if (key.IsEmpty()) return nullptr;
    // The new global knows only its path. Its Init must succeed before GetCIMainInfo will load
    // anything.
    Qz_PlatformGlobal* g = new Qz_PlatformGlobal(key);
    g->SetEventHandler(m_pHandler);
    m_globals.Add(g);
    return g;
}

int Qz_PlatformGlobalMng::IsAllReady() const
{
    for (int i = 0; i < m_globals.Count(); ++i)
        if (!((Qz_PlatformGlobal*)m_globals.GetItem(i))->IsReady()) return 0;
    // With no globals at all the answer is also 1.
    return 1;
}

Qz_Result Qz_PlatformGlobalMng::DestroyPlatformGlobal(Qz_PlatformGlobal* global)
{
    Qz_Result r;
    int i = m_globals.Find(global);
    // The pointer is only compared with the list until it is found there, so an unknown one leads
    // to an error result and is never followed.
    if (!global || i < 0) {
        r.AddMsg(QZ_ERR_PLATFORM_START, L"Qz_PlatformGlobalMng", __LINE__, L"not a global of this manager");
        return r;
    }
    m_globals.Delete(i);
    delete global;
    return r;
}

// Must run before a handler is destroyed, because the manager and each global keep their own
// pointer to it.
void Qz_PlatformGlobalMng::SetRemoveEventHandler(Qz_PlatformEventHandler* handler)
{
    if (!handler) return;
    if (m_pHandler == handler) m_pHandler = nullptr;
    for (int i = 0; i < m_globals.Count(); ++i) {
        Qz_PlatformGlobal* g = (Qz_PlatformGlobal*)m_globals.GetItem(i);
        if (g->GetEventHandler() == handler) g->SetEventHandler(nullptr);
    }
}

Qz_PlatformGlobalMng* GetPlatformGlobalMng()
{
    static Qz_PlatformGlobalMng* mng = new Qz_PlatformGlobalMng;  // kept to the process's end
    return mng;
}
