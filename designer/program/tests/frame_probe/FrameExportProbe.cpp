// A helper the designer loads at start as a source-control plug-in. Inside
// the running program it asks the program's own frame-object exports, and
// the component resolver, for the multi-line tab, writes what it found to
// "frame_probe.txt" beside itself and declines to be an adaptor.

#include <mfclayer/cstring.h>
#include <qz/QzFrameObject.h>
#include <qz/QzPlatform.h>

#include <string>

namespace {

HMODULE ThisModule()
{
    HMODULE h = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &h);
    return h;
}

// "made" for a multi-line container the name gives, "refused" for none,
// "other" for an object that is not one.
std::string Make(QzCreateFrameObjectFn create, QzFreeFrameObjectFn release, const wchar_t* name)
{
    void* p = create(name);
    if (!p) return "refused";
    Qz_Object* obj = static_cast<Qz_Object*>(p);
    std::string what = obj->IsComponentObject() && dynamic_cast<Qz_Container*>(obj) ? "made" : "other";
    release(p);
    return what;
}

std::string ProbeExports()
{
    HMODULE program = GetModuleHandleW(nullptr);
    auto create = reinterpret_cast<QzCreateFrameObjectFn>(GetProcAddress(program, "CreateFrameObject"));
    auto release = reinterpret_cast<QzFreeFrameObjectFn>(GetProcAddress(program, "FreeFrameObject"));
    auto version = reinterpret_cast<QzGetFrameObjectVersionFn>(GetProcAddress(program, "GetFrameObjectVersion"));
    if (!create || !release || !version) return "exports=missing\n";
    release(nullptr);
    return "exports=3\nversion=" + std::to_string(version()) + "\nupper=" + Make(create, release, L"PLATFORMCOMPONENT") +
           "\nlower=" + Make(create, release, L"platformcomponent") +
           "\ntrailing=" + Make(create, release, L"PLATFORMCOMPONENT ") + "\n";
}

std::string ProbeResolver()
{
    Qz_ModuleResolution found;
    int rc = QzResolveComponentModule(L"QzMultiLineTabu.dll", L"qzMultiLineTab", found);
    std::string text = "resolve=" + std::to_string(rc) + "\nfromProgram=" + std::to_string(found.fromProgram) + "\n";
    Qz_Component* tab = rc == 0 ? QzCreateComponentObject(found.module, L"qzMultiLineTab") : nullptr;
    text += std::string("component=") + (tab && dynamic_cast<Qz_Container*>(tab) ? "made" : "none") + "\n";
    if (tab) QzFreeComponentObject(tab);
    return text;
}

void WriteBeside(const std::string& text)
{
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(ThisModule(), path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    std::wstring file(path, n);
    file = file.substr(0, file.find_last_of(L'\\') + 1) + L"frame_probe.txt";
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(h, text.data(), (DWORD)text.size(), &written, nullptr);
    CloseHandle(h);
}

}  // namespace

extern "C" __declspec(dllexport) int IsSCMEnvironment(CString* name)
{
    WriteBeside(ProbeExports() + ProbeResolver());
    if (name) name->Empty();
    return 0;
}
