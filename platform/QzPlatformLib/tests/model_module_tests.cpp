// Component module resolution, creation errors, LoadComponent and the retry.

#include "model_test_support.h"

#include <gtest/gtest.h>

using namespace qztest;

namespace {
// Cuts after the last backslash; a path without one is returned whole.
std::wstring FileName(const Qz_WString& path)
{
    std::wstring p = path.GetString();
    size_t slash = p.rfind(L'\\');
    return slash == std::wstring::npos ? p : p.substr(slash + 1);
}
}  // namespace

// The name is reduced in steps: " QzA311.dll " loses its spaces, the extension in any case and the
// digits, leaving QzA. A closing U or L goes too, as in QzSplitLu. DaDorIde320D loses only its
// extension, so its number and D stay part of the name.
TEST(ModuleResolution, NormalizedNames)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* base;
    } cases[] = {
        {L"QzGrid320U.dll", L"QzGrid"}, {L"QzMultiLineTabu.dll", L"QzMultiLineTab"}, {L"QzSplitLu.dll", L"QzSplit"},
        {L"QzSplitL.DLL", L"QzSplit"},  {L"qzButton", L"qzButton"},                   {L"QzTree330", L"QzTree"},
        {L" QzA311.dll ", L"QzA"},      {L"DaDorIde320D.dll", L"DaDorIde320D"},       {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(Qz_ComponentModuleCache::NormalizeModule(c.text)), c.base) << c.text;
}

TEST(ModuleResolution, ModuleTextsGiveTheirFiles)
{
    GetPlatformGlobalMng()->Init(TestComponentFolder().c_str());
    struct Case {
        const wchar_t* module;
        const wchar_t* cls;
        int rc;
        // Three outcomes share this field: a file name for a loaded DLL, an empty text for the
        // running program, and null for a module that must not be found.
        const wchar_t* file;  // "" for the running program
    } cases[] = {
        {L"qzButton", L"qzButton", 0, L"DaDorIde320D.dll"},
        {L"QzGrid320U.dll", L"qzGrid", 0, L"QzGrid320U.dll"},
        {L"QzMultiLineTabu.dll", L"qzMultiLineTab", 0, L""},
        {L"Unknown", L"qzUnknown", (int)QZ_ERR_MODULE_NOT_LOADED, nullptr},
    };
    for (const Case& c : cases) {
        Qz_ModuleResolution res;
        EXPECT_EQ(QzResolveComponentModule(c.module, c.cls, res), c.rc) << c.module;
        if (!c.file) {
            EXPECT_EQ(res.module, nullptr);
            continue;
        }
        ASSERT_NE(res.module, nullptr) << c.module;
        if (*c.file) {
            EXPECT_EQ(FileName(res.file), c.file) << c.module;
            // Makes sure the DLL came from the test component folder and not from another place
            // that holds a file of the same name.
            EXPECT_NE(std::wstring(res.file.GetString()).find(L"\\tests\\testcomp\\"), std::wstring::npos);
            EXPECT_FALSE(res.fromProgram);
        } else {
            EXPECT_TRUE(res.fromProgram) << c.module;
        }
    }
}

// Takes one form through each refusal and then through the retry. The steps build on each other:
// the module must still be unloaded at the first attempt for Extra0.
TEST(ModuleResolution, CreationErrorsAndTheRetryAfterLoadComponent)
{
    GetPlatformGlobalMng()->Init(TestComponentFolder().c_str());
    HostWindow host(200, 100);
    FixtureGlobal global;
    RecordingForm c;
    c.Init(&global, nullptr);
    c.SetDesign(1);
    RECT r = {0, 0, 200, 100};
    ASSERT_EQ(c.Create(host.Get(), r, 100, 0), 0);
    EXPECT_EQ(c.CreateComponent(L"Shape", L"Shape0", L"qzShape", L"", L"", nullptr, nullptr, 0), 0);
    // Differs from Shape0 only in case and is still a duplicate, so Ids must be unique without
    // regard to case.
    EXPECT_EQ(c.CreateComponent(L"Shape", L"shape0", L"qzShape", L"", L"", nullptr, nullptr, 1),
              (int)QZ_ERR_DUPLICATE_ID);
    // Here the module is found but has no such class, which is reported apart from a module that
    // cannot be loaded.
    EXPECT_EQ(c.CreateComponent(L"Grid", L"Grid0", L"qzNoSuch", L"QzGrid", L"", nullptr, nullptr, 2),
              (int)QZ_ERR_CLASS_UNKNOWN);
    // The extra module lies outside the component folder: not loaded until
    // LoadComponent names its folder, then found by the retry.
    Qz_VariableList props;
    props.AddStr(L"Left", L"4");
    props.AddStr(L"Width", L"60");
    props.AddStr(L"Height", L"20");
    EXPECT_EQ(c.CreateComponent(L"Extra", L"Extra0", L"qzExtra", L"QzExtra", L"", &props, nullptr, 3),
              (int)QZ_ERR_MODULE_NOT_LOADED);
    Qz_VariableList params;
    params.AddStr(L"Path", TestFolder(L"tests\\testcomp-none").c_str());
    params.AddStr(L"Version", L"1000");
    params.AddStr(L"URL", L"");
    // A folder without the module gives the same error and must not spoil the next attempt.
    EXPECT_EQ(c.LoadComponent(L"QzExtra", &params), (int)QZ_ERR_MODULE_NOT_LOADED);
    // Path is given a second time and the new value has to win, or the load below would look in
    // the first folder again.
    params.AddStr(L"Path", TestFolder(L"tests\\testcomp2").c_str());
    // The file name with its version and letter stands for the same module as the plain QzExtra
    // used when the component is created.
    EXPECT_EQ(c.LoadComponent(L"QzExtra320U.dll", &params), 0);
    EXPECT_EQ(c.CreateComponent(L"Extra", L"Extra0", L"qzExtra", L"QzExtra", L"", &props, nullptr, 3), 0);
    HWND h = c.FindComponent(L"Extra0")->GetComponent()->GetHandle();
    ASSERT_TRUE(IsWindow(h));
    EXPECT_EQ(GetParent(h), c.GetHandle());
    // Only Shape0 and Extra0 are counted: the three refused creations left no wrapper behind.
    EXPECT_EQ(c.GetWrapperList()->Count(), 2);
    // The wrapper carries what the component was created from.
    Qz_ComponentWrapper* w = c.FindComponent(L"SHAPE0");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::wstring(w->GetType()), L"qzShape");
    EXPECT_EQ(std::wstring(w->GetComponent()->GetTagID()), L"Shape");
    // The 0 is the last argument Shape0 was created with; the control id is counted from the base
    // by it.
    EXPECT_EQ(w->GetComponent()->GetCtlID(), QZ_COMPONENT_CTLID_BASE + 0);
    EXPECT_EQ(w->GetComponent()->GetContainer(), &c);
    EXPECT_EQ(c.DestroyComponent(L"shape0"), 1);
    EXPECT_EQ(c.FindComponent(L"Shape0"), nullptr);
    EXPECT_EQ(c.DestroyComponent(L"shape0"), 0);
    // The operands run from left to right, so the window is asked for again only after its
    // component was destroyed, and by then it must be gone.
    EXPECT_FALSE(IsWindow(h) && c.DestroyComponent(L"Extra0") && IsWindow(h));
}
