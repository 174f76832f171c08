// Loading and saving a form of 2,000 components through the component model
// (MakeInfo, SaveXML), next to a plain load and save of the same document.
//
//   qzform_bench [components] [rounds]
//
// The components come from the test component module of the platform
// library's tests (tests\testcomp below the program folder).
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <qz/QzPlatform.h>

#include "BenchClock.h"

namespace {

// A form with the given number of components: rows of buttons, statics,
// edits and shapes, and divisions of 50 components each; or shapes only
// (designer-drawn, no windows).
Qz_WString MakeForm(int components, bool shapesOnly)
{
    Qz_WString x;
    x += L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Window>\r\n<Form Id=\"bench\" Title=\"Bench\" Width=\"1200\" "
         L"Height=\"900\">\r\n";
    static const wchar_t* const kTags[] = {L"Button", L"Static", L"Edit", L"Shape"};
    int made = 0, div = 0;
    wchar_t line[512];
    while (made < components) {
        // Every 500th component opens a division, provided more than 50 are still to come. With
        // 2,000 components that happens at 0, 500, 1000 and 1500.
        if (!shapesOnly && made % 500 == 0 && components - made > 50) {
            swprintf(line, 512, L"<Div Id=\"Div%d\" Left=\"%d\" Top=\"%d\" Width=\"400\" Height=\"300\" BKColor=\"#E0E8F0\">\r\n<Contents>\r\n",
                     div, 10 + div * 5, 10 + div * 5);
            x += line;
            ++made;
            // The division itself counts as one, so 49 children bring made from 500 to 550. The
            // second condition keeps the total from passing components.
            for (int k = 0; k < 49 && made < components; ++k, ++made) {
                // k % 3 never reaches the fourth tag, so divisions hold no shapes. Positions are
                // relative to five columns: k = 7 gives Left 164 and Top 22.
                swprintf(line, 512, L"<%ls Id=\"C%d\" Left=\"%d\" Top=\"%d\" Width=\"80\" Height=\"20\" Text=\"In %d\"/>\r\n",
                         kTags[k % 3], made, (k % 5) * 82, (k / 5) * 22, made);
                x += line;
            }
            x += L"</Contents>\r\n</Div>\r\n";
            ++div;
            continue;
        }
        const wchar_t* tag = shapesOnly ? L"Shape" : kTags[made % 4];
        // Twelve columns and forty rows, after which the places repeat: made = 500 gives Left 8 *
        // 95 = 760 and Top (41 % 40) * 22 = 22. The number made in the Id keeps it unique even
        // where components overlap.
        swprintf(line, 512,
                 L"<%ls Id=\"C%d\" Left=\"%d\" Top=\"%d\" Width=\"90\" Height=\"21\" Text=\"Item %d\" Color=\"navy\" "
                 L"Font=\"Tahoma,9,Bold\" ToolTipText=\"tip %d\" UserData=\"u%d\" Memo=\"kept\" OnClick=\"C%d_OnClick\"/>\r\n",
                 tag, made, (made % 12) * 95, (made / 12 % 40) * 22, made, made, made, made);
        x += line;
        ++made;
    }
    x += L"</Form>\r\n</Window>\r\n";
    return x;
}

// Counts the components, nested ones included.
int CountComponents(Qz_Container* c)
{
    // Counts each wrapper in the list, then calls itself for the components that are containers,
    // so a division adds one for itself plus its contents.
    int n = 0;
    Qz_ComponentWrapperList* list = c->GetWrapperList();
    for (int i = 0; i < list->Count(); ++i) {
        ++n;
        // dynamic_cast gives null for a component that is no container, which ends the descent
        // there.
        if (auto* inner = dynamic_cast<Qz_Container*>(list->GetAt(i)->GetComponent())) n += CountComponents(inner);
    }
    return n;
}

LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    int components = argc > 1 ? _wtoi(argv[1]) : 2000;
    int rounds = argc > 2 ? _wtoi(argv[2]) : 3;
    // At least 60, so that MakeForm's test for more than 50 remaining holds at the start and even
    // the smallest mixed form has a division.
    if (components < 60) components = 60;
    if (rounds < 1) rounds = 1;

    Qz_WString folder = Qz_Module::GetProgramFolder() + L"tests\\testcomp";
    // Points the platform at the component module's folder before any form is built from its tags.
    GetPlatformGlobalMng()->Init(folder);

    Qz_WString text = MakeForm(components, false);
    // The conversion to UTF-8 is done once, outside the timed parts; every round parses these same
    // bytes.
    Qz_AString utf8;
    text.ToAString(utf8, 65001);
    Qz_Buffer bytes(utf8.GetString(), utf8.GetLength());

    WNDCLASSW wc = {};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QzFormBenchHost";
    RegisterClassW(&wc);
    // A parent for the forms under test. It is created without WS_VISIBLE and not shown
    // afterwards, so painting on screen stays out of the figures.
    HWND host = CreateWindowExW(0, wc.lpszClassName, L"bench", WS_OVERLAPPEDWINDOW, 0, 0, 1220, 940, nullptr, nullptr,
                                wc.hInstance, nullptr);

    BenchBest plainLoad, plainSave, modelLoad, modelSave, shapeLoad, shapeSave;
    int built = 0, savedLen = 0, plainLen = 0;
    Qz_WString shapesText = MakeForm(components, true);
    Qz_AString shapes8;
    shapesText.ToAString(shapes8, 65001);
    Qz_Buffer shapeBytes(shapes8.GetString(), shapes8.GetLength());
    // The model: parse, build the live form, write the form's XML and
    // serialise it. Answers the components built.
    auto model = [&](const Qz_Buffer& in, BenchBest& load, BenchBest& save, int& written) {
        // Made anew on each call, so no round starts with components left from the one before.
        // global is declared ahead of form and so outlives it.
        Qz_PlatformGlobal global;
        Qz_MainForm form;
        form.Init(&global, nullptr);
        form.SetDesign(1);
        RECT rc = {0, 0, 1200, 900};
        // Creating the empty form comes before the clock starts. If it fails, -1 is answered and
        // no time is taken.
        if (form.Create(host, rc, 100, 0) != 0) return -1;
        double m0 = Now();
        Qz_XmlDOM doc;
        doc.LoadXML(in);
        Qz_WString cache;
        // The load time covers both the parse and this step, which turns the document into live
        // components; 0 means success.
        int rcMake = form.MakeInfo(doc, cache);
        double m1 = Now();
        Qz_XmlDOM out;
        // SaveXML of the form writes below a parent element, so a fresh document with a Window
        // root is made first, the same outer shape as MakeForm's text.
        Qz_DOMElement* window = out.GetRootList().AddElement(QZ_NODE_ELEMENT, L"Window");
        form.SaveXML(window, L"Form");
        Qz_Buffer saved;
        out.SaveXML(saved, 1, 65001);
        double m2 = Now();
        load.Take(m1 - m0);
        save.Take(m2 - m1);
        written = saved.GetLength();
        // Counting happens after both times are taken. A failed MakeInfo gives -1, which can never
        // equal the number asked for.
        int n = rcMake == 0 ? CountComponents(&form) : -1;
        // Destroyed while global and the host window still exist.
        form.Destroy();
        return n;
    };
    // Each round runs the plain document, the mixed form and the shapes-only form in turn, so that
    // all meet similar conditions on the machine.
    for (int r = 0; r < rounds; ++r) {
        // The plain document: parse the bytes, write them back.
        double t0 = Now();
        Qz_XmlDOM plain;
        plain.LoadXML(bytes);
        double t1 = Now();
        Qz_Buffer plainOut;
        // Same arguments as the save inside model, so both sides serialise in the same way and the
        // written sizes can be compared.
        plain.SaveXML(plainOut, 1, 65001);
        double t2 = Now();
        plainLoad.Take(t1 - t0);
        plainSave.Take(t2 - t1);
        plainLen = plainOut.GetLength();
        built = model(bytes, modelLoad, modelSave, savedLen);
        int shapeLen = 0;
        // MakeForm makes exactly the number asked for in this variant too, with no divisions, so
        // the count has to match here as well.
        if (model(shapeBytes, shapeLoad, shapeSave, shapeLen) != components) built = -1;
    }
    DestroyWindow(host);

    printf("form of %d components (%d built), %.2f MB as UTF-8; best of %d rounds\n", components, built,
           bytes.GetLength() / 1e6, rounds);
    printf("%-44s %9s %14s\n", "", "ms", "components/s");
    // Takes seconds: 0.05 s for 2,000 components prints as 50.0 ms and 40000 components/s.
    auto row = [&](const char* name, double t) { printf("%-44s %9.1f %14.0f\n", name, t * 1000, components / t); };
    row("Qz_XmlDOM::LoadXML (baseline)", plainLoad.t);
    row("Qz_XmlDOM::SaveXML (baseline)", plainSave.t);
    // Adds two separately kept times, so the load and the save may come from different rounds.
    row("load + save, plain document (baseline)", plainLoad.t + plainSave.t);
    row("LoadXML + MakeInfo (windows made)", modelLoad.t);
    row("SaveXML of the form + serialise", modelSave.t);
    row("load + save through the model", modelLoad.t + modelSave.t);
    row("LoadXML + MakeInfo, shapes only (no windows)", shapeLoad.t);
    row("SaveXML + serialise, shapes only", shapeSave.t);
    printf("model / plain time: load %.1fx, save %.1fx, both %.1fx; written %d bytes (plain %d)\n",
           modelLoad.t / plainLoad.t, modelSave.t / plainSave.t, (modelLoad.t + modelSave.t) / (plainLoad.t + plainSave.t),
           savedLen, plainLen);
    // Exit code 2 tells a calling script that the count built differs from the count asked for,
    // even though the table was printed.
    return built == components ? 0 : 2;
}
