// Component modules: the process's module cache, the resolver that finds
// the module of a component class and the built-in component template.
#include "qz/QzPlatform.h"

#include <initializer_list>

namespace {
// The registry entries every new project starts with: Id, class, module
// (empty: the class names the module).
struct TemplateRow {
    const wchar_t* id;
    const wchar_t* name;
    const wchar_t* module;
};
const TemplateRow kTemplate[] = {
    {L"Spin", L"qzSpin", L""},           {L"MaskEdit", L"qzMaskedit", L""},
    {L"Button", L"qzButton", L""},       {L"Static", L"qzStatic", L""},
    {L"Edit", L"qzEdit", L""},           {L"Shape", L"qzShape", L""},
    {L"Pie", L"qzPie", L""},             {L"Checkbox", L"qzCheckBox", L""},
    {L"FileDialog", L"qzFileDialog", L""}, {L"File", L"qzFile", L""},
    {L"List", L"qzListBox", L""},        {L"Combo", L"qzComboEx", L""},
    {L"Radio", L"qzRadio", L""},         {L"TextArea", L"qzTextArea", L""},
    {L"Progressbar", L"qzProgressbar", L""}, {L"TreeView", L"qzTreeView", L"QzTreeView"},
    {L"Grid", L"qzGrid", L"QzGrid"},     {L"Image", L"qzImage", L""},
    {L"Calendar", L"qzCalendarEx", L"QzCalendarEx"}, {L"Div", L"qzDiv", L""},
    {L"PopupDiv", L"QzPopupDiv", L""},   {L"Tab", L"qzTab", L""},
    {L"WebBrowser", L"qzWebBrowser", L"QzWebBrowser"}, {L"swFlash", L"qzSWFlash", L"QzSWFlash"},
    {L"MenuBar", L"qzMenuBar", L"QzMenuBar"}, {L"Split", L"qzSplit", L"QzSplit"},
    {L"SplitJoint", L"qzSplitJoint", L"QzSplitU"}, {L"Sign", L"qzSign", L"QzSign"},
};

const wchar_t kCommonModule[] = L"DaDorIde320D";
const wchar_t kMultiLineTab[] = L"QzMultiLineTab";
const wchar_t kActiveXClass[] = L"QzAxCommon320";

bool EndsWithNoCase(const Qz_WString& s, const wchar_t* tail)
{
    int n = (int)wcslen(tail);
    return s.GetLength() >= n && s.Right(n).CompareNoCase(tail) == 0;
}

bool FileExists(const Qz_WString& path)
{
    DWORD a = GetFileAttributesW(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

Qz_WString JoinPath(const Qz_WString& folder, const wchar_t* file)
{
    Qz_WString p = folder;
    if (!p.IsEmpty() && p.GetAt(p.GetLength() - 1) != L'\\') p += L'\\';
    p += file;
    return p;
}

// The file name of the running program.
Qz_WString ProgramFileName()
{
    wchar_t path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, path, (DWORD)(sizeof(path) / sizeof(path[0])));
    Qz_WString p(path, (int)n);
    int slash = p.ReverseFind(L'\\');
    return slash >= 0 ? p.Mid(slash + 1) : p;
}

bool ProgramExportsFrameObject()
{
    return GetProcAddress(GetModuleHandleW(nullptr), "CreateFrameObject") != nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// Qz_ComponentModuleCache
// ---------------------------------------------------------------------------

struct Qz_ComponentModuleCache::Entry {
    Qz_WString base;     // the normalized name it is found by
    Qz_Module* module;
    int owned;           // the first entry of a module owns it; aliases do not
};

Qz_ComponentModuleCache::Qz_ComponentModuleCache() {}
Qz_ComponentModuleCache::~Qz_ComponentModuleCache() { Clear(); }

Qz_Module* Qz_ComponentModuleCache::Find(const wchar_t* base) const
{
    for (int i = 0; i < m_items.Count(); ++i) {
        Entry* e = (Entry*)m_items.GetItem(i);
        if (e->base.CompareNoCase(base) == 0) return e->module;
    }
    return nullptr;
}

Qz_Module* Qz_ComponentModuleCache::Load(const wchar_t* folder, const wchar_t* file, const wchar_t* base)
{
    if (Qz_Module* m = Find(base)) return m;
    Qz_WString full = Qz_Module::GetFullFolder(folder);
    // The same file may be known under another base already.
    for (int i = 0; i < m_items.Count(); ++i) {
        Entry* e = (Entry*)m_items.GetItem(i);
        Qz_WString path = JoinPath(full, file);
        if (e->module->GetFilePath().CompareNoCase(path) == 0 ||
            (e->module->IsProcessImage() && qz_stricmp2W(file, ProgramFileName()) == 0)) {
            m_items.Add(new Entry{base, e->module, 0});
            return e->module;
        }
    }
    Qz_Module* m = new Qz_Module;
    if (m->LoadFrameModule(full, file, QZ_FRAME_OBJECT_VERSION) != QZ_MODULE_LOADED) {
        delete m;
        return nullptr;
    }
    m_items.Add(new Entry{base, m, 1});
    return m;
}

void Qz_ComponentModuleCache::Alias(const wchar_t* base, Qz_Module* module)
{
    if (module && !Find(base)) m_items.Add(new Entry{base, module, 0});
}

void Qz_ComponentModuleCache::Clear()
{
    for (int i = 0; i < m_items.Count(); ++i) {
        Entry* e = (Entry*)m_items.GetItem(i);
        if (e->owned) delete e->module;
        delete e;
    }
    m_items.Clear();
}

Qz_WString Qz_ComponentModuleCache::NormalizeModule(const wchar_t* module)
{
    Qz_WString s(module ? module : L"");
    s.Trim();
    static const wchar_t* const kTails[] = {L"Lu.dll", L"L.dll", L"u.dll", L".dll", L"311", L"310", L"320", L"330"};
    for (const wchar_t* t : kTails)
        if (EndsWithNoCase(s, t)) s = s.Left(s.GetLength() - (int)wcslen(t));
    return s;
}

// ---------------------------------------------------------------------------
// The resolver
// ---------------------------------------------------------------------------

// Steps, for a module text and a class:
//   0. a module loaded before under the normalized name (LoadComponent, or
//      an earlier resolution);
//   1. "<component folder>\<base>320U.dll" when that file exists;
//   2. the running program, for the multi-line tab, when it exports the
//      frame-object interface;
//   3. the common-controls module of the component folder, when it makes
//      the class;
//   4. otherwise the module is not loaded.
int QzResolveComponentModule(const wchar_t* module, const wchar_t* className, Qz_ModuleResolution& out)
{
    out.module = nullptr;
    out.file.Empty();
    out.fromProgram = 0;
    Qz_PlatformGlobalMng* mng = GetPlatformGlobalMng();
    Qz_ComponentModuleCache* cache = mng->GetModuleCache();
    Qz_WString base = Qz_ComponentModuleCache::NormalizeModule(module);
    if (base.IsEmpty()) base = Qz_ComponentModuleCache::NormalizeModule(className);
    Qz_WString folder = mng->GetComponentPath();
    Qz_Module* m = cache->Find(base);
    if (!m && !base.IsEmpty()) {
        Qz_WString file = base + L"320U.dll";
        if (FileExists(JoinPath(folder, file))) m = cache->Load(folder, file, base);
    }
    if (!m && base.CompareNoCase(kMultiLineTab) == 0 && ProgramExportsFrameObject())
        m = cache->Load(Qz_Module::GetProgramFolder(), ProgramFileName(), base);
    if (!m) {
        Qz_Module* common = cache->Find(kCommonModule);
        Qz_WString file = Qz_WString(kCommonModule) + L".dll";
        if (!common && FileExists(JoinPath(folder, file))) common = cache->Load(folder, file, kCommonModule);
        if (common) {
            if (Qz_Component* probe = QzCreateComponentObject(common, className)) {
                QzFreeComponentObject(probe);
                m = common;
                cache->Alias(base, common);
            }
        }
    }
    if (!m) return (int)QZ_ERR_MODULE_NOT_LOADED;
    out.module = m;
    out.fromProgram = m->IsProcessImage();
    out.file = m->GetFilePath();
    return 0;
}

Qz_Component* QzCreateComponentObject(Qz_Module* module, const wchar_t* className)
{
    if (!module || !module->IsLoaded()) return nullptr;
    HMODULE h = module->GetModuleHandle();
    void* p = nullptr;
    if (auto create = (QzCreateComponentObjectFn)GetProcAddress(h, "CreateComponentObject")) {
        p = create(className);
    } else if (auto frame = (QzCreateFrameObjectFn)GetProcAddress(h, "CreateFrameObject")) {
        p = frame(QZ_FRAME_PLATFORMCOMPONENT);
    }
    if (!p) return nullptr;
    Qz_Object* obj = static_cast<Qz_Object*>(p);
    Qz_Component* c = obj->IsComponentObject() ? dynamic_cast<Qz_Component*>(obj) : nullptr;
    if (!c) delete obj;
    return c;
}

void QzFreeComponentObject(Qz_Component* component)
{
    // Every module of the suite shares one run-time and heap: the deleting
    // destructor is the object's own, from the module that made it.
    delete component;
}

int QzFindTemplateComponent(const wchar_t* regId, Qz_WString& className, Qz_WString& module)
{
    for (const TemplateRow& r : kTemplate) {
        if (qz_stricmp2W(r.id, regId) != 0) continue;
        className = r.name;
        module = *r.module ? r.module : r.name;
        return 1;
    }
    return 0;
}

// The ActiveX class name the registry gives ActiveX entries.
const wchar_t* QzActiveXClassName() { return kActiveXClass; }
