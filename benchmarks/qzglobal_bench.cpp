// Loading a project through the project global: a generated Start XML of
// 200 application groups with an image resource of 5,000 images, from Init
// to the job-complete callback, next to a plain parse of the same Start XML
// and a plain read of the resource file.
//
//   qzglobal_bench [groups] [images] [rounds]
//
// The project is written into a temporary folder and removed afterwards.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <qz/QzFile.h>
#include <qz/QzPlatform.h>
#include <qz/QzProject.h>

#include "BenchClock.h"

namespace {

// The text names its parts by relative paths, so wmain has to put the image resource beside
// start.xml under the same name that the Resource element gives.
Qz_WString MakeStartXml(int groups)
{
    Qz_WString x = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"Bench\" Version=\"1\" "
                   L"Initurl=\"G0::main\" CodePage=\"65001\" Font=\"Tahoma,9\">\r\n<AppGroups>\r\n";
    wchar_t line[1024];
    for (int g = 0; g < groups; ++g) {
        // All six %d take g, so group 7 gets Prefix G7, the folders forms/g7/ and scripts/g7/, and
        // the variables v7a and v7b. Distinct prefixes and ids keep the entries separate, which
        // the count check at the end of wmain relies on.
        swprintf(line, 1024,
                 L"<AppGroup Prefix=\"G%d\" Title=\"Group %d\" Type=\"Form\" CacheLevel=\"session\" Ext=\"xml\" "
                 L"Version=\"1000\" CodePage=\"949\">\r\n<Script Baseurl=\"forms/g%d/\" ScriptUrl=\"scripts/g%d/\" "
                 L"Ext=\"js\"/>\r\n<Variables><Var Id=\"v%da\" Value=\"1\"/><Var Id=\"v%db\" Value=\"two\"/>"
                 L"</Variables>\r\n</AppGroup>\r\n",
                 g, g, g, g, g, g);
        x += line;
    }
    x += L"</AppGroups>\r\n<GlobalStyle><style ID=\"Default\" Font=\"Tahoma,9\" TextColor=\"black\"/></GlobalStyle>\r\n"
         L"<Variables><Var Id=\"gUser\" Type=\"Global\" Value=\"guest\"/></Variables>\r\n"
         L"<Resource Url=\"images.res\" Ext=\"res\" Version=\"1000\"/>\r\n</ConnectGroup>\r\n";
    return x;
}

// An image block of small bitmaps.
Qz_Buffer MakeImages(int count)
{
    // Zeroed headers leave biCompression at 0 (BI_RGB), for which a biSizeImage of 0 is also
    // valid.
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    DWORD pixels[4 * 4];
    ih.biSize = sizeof(ih);
    ih.biWidth = 4;
    ih.biHeight = 4;
    ih.biPlanes = 1;
    ih.biBitCount = 32;
    fh.bfType = 0x4D42;
    // The pixels follow the two headers directly: 14 + 40 = 54 bytes of offset, and with 4 * 4 * 4
    // = 64 bytes of pixels a file of 118 bytes. Rows of 32-bit pixels need no padding.
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + sizeof(pixels);
    Qz_ImageItemList list;
    for (int i = 0; i < count; ++i) {
        // The product wraps modulo 2^32. Because the multiplier is odd, different values of i give
        // different colours, so no two images have the same bytes.
        for (DWORD& p : pixels) p = (DWORD)i * 2654435761u;
        Qz_Buffer bytes;
        bytes.Append(&fh, sizeof(fh));
        bytes.Append(&ih, sizeof(ih));
        bytes.Append(pixels, sizeof(pixels));
        wchar_t id[32], name[32];
        swprintf(id, 32, L"img%05d", i);
        swprintf(name, 32, L"img%05d.bmp", i);
        list.Add(Qz_ImageItem(id, name, bytes));
    }
    return list.GetSaveBuffer();
}

class DoneHandler : public Qz_PlatformEventHandler {
 public:
  void OnJobComplete(const Qz_WString&, const Qz_WString&, const Qz_WString&) override { done = true; }
  void OnLoadError(const Qz_WString&, const Qz_WString&, const Qz_Result&) override { failed = true; }
  bool done = false, failed = false;
};

// Runs the thread's messages until the handler has its answer (at most 60 s).
bool Pump(DoneHandler& h)
{
    // The unsigned subtraction in the loop condition stays right when the tick count wraps past
    // zero during the wait.
    DWORD start = GetTickCount();
    MSG msg;
    while (!h.done && !h.failed && GetTickCount() - start < 60000) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        // The flags are tested again because a message just dispatched may have set one. The queue
        // is drained first, since this wait wakes only for input that has not been seen yet; the
        // 50 ms limit brings the loop back to its time check when no message comes.
        if (!h.done && !h.failed) MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    // A load error and a timeout both come back as false.
    return h.done;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    int groups = argc > 1 ? _wtoi(argv[1]) : 200;
    int images = argc > 2 ? _wtoi(argv[2]) : 5000;
    int rounds = argc > 3 ? _wtoi(argv[3]) : 3;
    // _wtoi gives 0 for text that is not a number, so such an argument ends up as 1 and not as the
    // default.
    if (groups < 1) groups = 1;
    if (images < 1) images = 1;
    if (rounds < 1) rounds = 1;

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    wchar_t folder[MAX_PATH];
    // GetTempPathW ends its path with a backslash, so none is added here. The process id keeps
    // runs at the same time in separate folders.
    swprintf(folder, MAX_PATH, L"%lsqzglobal_bench_%lu", temp, GetCurrentProcessId());
    CreateDirectoryW(folder, nullptr);
    Qz_WString start = Qz_WString(folder) + L"\\start.xml", res = Qz_WString(folder) + L"\\images.res";
    Qz_WString xml = MakeStartXml(groups);
    Qz_AString utf8;
    // Code page 65001 is UTF-8, matching the encoding declared in the XML.
    xml.ToAString(utf8, 65001);
    Qz_Buffer xmlBytes(utf8.GetString(), utf8.GetLength());
    if (!Qz_File::WriteFile(start, xmlBytes) || !Qz_File::WriteFile(res, MakeImages(images))) {
        fprintf(stderr, "cannot write the project into %ls\n", folder);
        return 1;
    }

    BenchBest plainXml, plainRes, global;
    int readGroups = 0, readImages = 0;
    bool ok = true;
    for (int r = 0; r < rounds && ok; ++r) {
        double t0 = Now();
        Qz_Buffer bytes;
        // The read is inside the timed span, so the XML baseline covers file access as well as
        // parsing.
        Qz_File::ReadFile(start, bytes);
        Qz_XmlDOM doc;
        ok = doc.LoadXML(bytes) != 0;
        double t1 = Now();
        Qz_Buffer resBytes;
        Qz_File::ReadFile(res, resBytes);
        double t2 = Now();
        plainXml.Take(t1 - t0);
        plainRes.Take(t2 - t1);

        DoneHandler h;
        double g0 = Now();
        Qz_PlatformGlobal* g = GetPlatformGlobalMng()->GetPlatformGlobal(start, nullptr);
        // The order matters: Init comes before GetCIMainInfo, which is given the handler that Pump
        // then waits on. The first step that fails skips the rest and ends the rounds through ok.
        ok = ok && g && g->Init(L"Bench.Bench", L"", L"", L"", L"", 3, 10, L"PC", 0, 0, 1, L"") == 0 &&
             g->GetCIMainInfo(&h, nullptr) == 0 && Pump(h);
        double g1 = Now();
        global.Take(g1 - g0);
        // The counts are taken before the global is destroyed. The handler h is local to the round
        // and so outlives the global that was given its address.
        if (g) {
            readGroups = g->GetAppGroupList()->Count();
            readImages = g->GetImageList()->Count();
            GetPlatformGlobalMng()->DestroyPlatformGlobal(g);
        }
    }
    // RemoveDirectoryW removes only an empty folder, so both files go first. This runs before the
    // check of ok, so a failed load is cleaned up too.
    DeleteFileW(start);
    DeleteFileW(res);
    RemoveDirectoryW(folder);
    if (!ok) {
        fprintf(stderr, "the project did not load\n");
        return 2;
    }

    printf("Start XML of %d application groups (%.2f MB), resource of %d images; best of %d rounds\n", groups,
           xmlBytes.GetLength() / 1e6, images, rounds);
    printf("%-52s %9s\n", "", "ms");
    printf("%-52s %9.1f\n", "Qz_XmlDOM::LoadXML of the Start XML (baseline)", plainXml.t * 1000);
    printf("%-52s %9.1f\n", "plain read of the resource file (baseline)", plainRes.t * 1000);
    printf("%-52s %9.1f\n", "Init .. OnJobComplete through the project global", global.t * 1000);
    printf("global / plain XML load: %.1fx; global / (XML load + resource read): %.1fx; read %d groups, %d images\n",
           global.t / plainXml.t, global.t / (plainXml.t + plainRes.t), readGroups, readImages);
    // Exit code 3 means the load reported completion but the last round's counts differ from what
    // was generated; 1 is a failed write and 2 a failed load.
    return readGroups == groups && readImages == images ? 0 : 3;
}
