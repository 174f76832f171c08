// XML load and save throughput: Qz_XmlDOM against MSXML on the same
// generated form-like document, in UTF-8 and in euc-kr.
//
//   qzxml_bench [megabytes] [rounds] [saves]
// "saves" runs the two saves alone, "loads" the loads of the bytes alone.
// Our loads of the bytes and indented saves, pugixml's load and MSXML's
// load of the bytes run at least `rounds` rounds and go on until their
// rounds span some seconds (BenchRounds). In UTF-8 our load and pugixml's
// run in turn, and their ratio is the median of the pairs' ratios.
#include <initguid.h>
#include <windows.h>
#include <ole2.h>
#include <msxml2.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <pugixml.hpp>

#include <qz/QzClassLib.h>

#include "BenchClock.h"
#include "BenchSampler.h"

// MinGW's import libraries lack MSXML's class ids.
DEFINE_GUID(kClsidDOMDocument30, 0xF5078F32, 0xC551, 0x11D3, 0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21);
DEFINE_GUID(kClsidDOMDocument, 0x2933BF90, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);

namespace {

const wchar_t* const kKorean[] = {
    L"\xD655\xC778",                                  // confirm
    L"\xCDE8\xC18C",                                  // cancel
    L"\xACE0\xAC1D \xC774\xB984",                     // customer name
    L"\xC8FC\xC18C\xC640 \xC804\xD654\xBC88\xD638",   // address and phone
    L"\xC8FC\xBB38 \xB0B4\xC5ED \xC870\xD68C",        // order history lookup
    L"\xAD6C\xB9BC,9",                                // a font
};

std::wstring Num(int n) { return std::to_wstring(n); }

void Attr(std::wstring& s, const wchar_t* name, const std::wstring& value)
{
    s += L' ';
    s += name;
    s += L"=\"";
    s += value;
    s += L'"';
}

// One component of a form: many attributes, Korean and ASCII texts.
void Component(std::wstring& s, const wchar_t* kind, int id, int depth)
{
    s.append(static_cast<size_t>(depth), L'\t');
    s += L'<';
    s += kind;
    Attr(s, L"Id", std::wstring(kind) + Num(id));
    Attr(s, L"Left", Num(8 + id % 700));
    Attr(s, L"Top", Num(16 + id % 500));
    Attr(s, L"Width", Num(80 + id % 50));
    Attr(s, L"Height", L"21");
    Attr(s, L"TabOrder", Num(id));
    Attr(s, L"Font", kKorean[5]);
    Attr(s, L"Color", L"#1E2A3B");
    Attr(s, L"BKColor", L"WINDOW");
    Attr(s, L"Text", std::wstring(kKorean[id % 5]) + L" " + Num(id));
    Attr(s, L"ToolTip", L"Tip &amp; help " + Num(id));
    Attr(s, L"OnClick", std::wstring(kind) + Num(id) + L"_OnClick");
    Attr(s, L"Enable", id % 7 ? L"true" : L"false");
    s += L"/>\r\n";
}

void Grid(std::wstring& s, int id, int depth)
{
    std::wstring ind(static_cast<size_t>(depth), L'\t');
    s += ind + L"<Grid Id=\"grd" + Num(id) + L"\" BindDataset=\"ds" + Num(id) +
         L"\" Left=\"8\" Top=\"200\" Width=\"600\" Height=\"240\" AutoFit=\"true\">\r\n";
    s += ind + L"\t<Columns>";
    for (int c = 0; c < 6; ++c) s += L"<Col Width=\"" + Num(60 + c * 10) + L"\"/>";
    s += L"</Columns>\r\n" + ind + L"\t<Head>";
    for (int c = 0; c < 6; ++c)
        s += L"<Cell Col=\"" + Num(c) + L"\" Display=\"text\" Text=\"" + kKorean[(id + c) % 5] + L"\"/>";
    s += L"</Head>\r\n" + ind + L"\t<Body>";
    for (int c = 0; c < 6; ++c) s += L"<Cell Col=\"" + Num(c) + L"\" Text=\"bind:COL" + Num(c) + L"\"/>";
    s += L"</Body>\r\n" + ind + L"</Grid>\r\n";
}

void Dataset(std::wstring& s, int id)
{
    s += L"\t\t<Dataset Id=\"ds" + Num(id) + L"\">\r\n\t\t\t<Contents>\r\n";
    for (int c = 0; c < 6; ++c)
        s += L"\t\t\t\t<colinfo id=\"COL" + Num(c) + L"\" size=\"255\" type=\"STRING\"/>\r\n";
    for (int r = 0; r < 8; ++r) {
        s += L"\t\t\t\t<record>";
        for (int c = 0; c < 6; ++c)
            s += L"<COL" + Num(c) + L">" + kKorean[(r + c) % 5] + L" " + Num(id * 100 + r) + L" &lt;" +
                 Num(c) + L"&gt;</COL" + Num(c) + L">";
        s += L"</record>\r\n";
    }
    s += L"\t\t\t</Contents>\r\n\t\t</Dataset>\r\n";
}

// A form document of about `bytes` bytes in UTF-8.
std::wstring MakeForm(const wchar_t* encoding, size_t bytes)
{
    std::wstring s = L"<?xml version=\"1.0\" encoding=\"";
    s += encoding;
    s += L"\"?>\r\n<Form Id=\"frmBench\" Title=\"";
    s += kKorean[4];
    s += L"\" Width=\"1024\" Height=\"768\" Font=\"";
    s += kKorean[5];
    s += L"\">\r\n";
    size_t target = bytes * 100 / 112;  // Korean text takes 3 bytes per character in UTF-8
    int id = 0;
    while (s.size() < target) {
        s += L"\t<Datasets>\r\n";
        for (int d = 0; d < 4; ++d) Dataset(s, id + d);
        s += L"\t</Datasets>\r\n\t<Div Id=\"div" + Num(id) + L"\" Text=\"" + kKorean[id % 5] +
             L"\">\r\n\t\t<Contents>\r\n";
        for (int k = 0; k < 10; ++k) {
            Component(s, L"Button", id * 10 + k, 3);
            Component(s, L"Edit", id * 10 + k, 3);
            Component(s, L"Static", id * 10 + k, 3);
        }
        s += L"\t\t\t<Tab Id=\"tab" + Num(id) + L"\">\r\n\t\t\t\t<Contents>\r\n";
        Grid(s, id, 5);
        for (int k = 0; k < 4; ++k) Component(s, L"Combo", id * 4 + k, 5);
        s += L"\t\t\t\t</Contents>\r\n\t\t\t</Tab>\r\n\t\t</Contents>\r\n\t</Div>\r\n";
        s += L"\t<Script><![CDATA[function div" + Num(id) + L"_OnLoad(obj) {\r\n\t// " + kKorean[3] +
             L"\r\n\tif (a < b && c > d) alert(\"" + kKorean[0] + L"\");\r\n}]]></Script>\r\n";
        id += 4;
    }
    s += L"</Form>\r\n";
    return s;
}

// Code page 1200 is UTF-16LE with its byte-order mark, which the system's
// conversion does not write.
std::string Encode(const std::wstring& w, UINT cp)
{
    if (cp == 1200) {
        std::string s("\xFF\xFE");
        for (wchar_t c : w) {
            s += static_cast<char>(c & 0xFF);
            s += static_cast<char>((c >> 8) & 0xFF);
        }
        return s;
    }
    int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

std::wstring Decode(const std::string& s, UINT cp)
{
    if (cp == 1200) {
        std::wstring w;
        for (size_t i = 2; i + 1 < s.size(); i += 2)
            w += static_cast<wchar_t>(static_cast<unsigned char>(s[i]) | (static_cast<unsigned char>(s[i + 1]) << 8));
        return w;
    }
    int n = MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
    return w;
}

struct Result {
    double seconds = 0;  // best of the rounds
    int ok = 0;
    int nodes = 0;
    double cpu = 0;  // the mean CPU time of the thread over the rounds (our loads)
    double first = 0;  // the first round's time (our saves: into memory not written before)
    int rounds = 0;  // the rounds run (ours and pugixml's: spread over some seconds)
};

int CountNodes(const Qz_DOMElemList& list)
{
    int n = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const Qz_DOMElement* e = list.GetItem(i);
        ++n;
        if (e && e->GetChildList()) n += CountNodes(*e->GetChildList());
    }
    return n;
}

// Samples the parts named, when VQ_BENCH_PROFILE names a file.
BenchSampler* g_sampler = nullptr;
void SampleStart()
{
    if (g_sampler) g_sampler->StartHere();
}
void SampleStop(const char* part)
{
    if (g_sampler) g_sampler->Stop(part);
}

// One round of our load of the bytes into r (its best, its nodes from the
// first round, the CPU time summed): the round's seconds.
double OursLoadRound(const std::string& bytes, const char* part, Result& r)
{
    Qz_XmlDOM doc;
    double c = ThreadSeconds();
    double t = Now();
    SampleStart();
    r.ok = doc.LoadXML(bytes.data(), static_cast<int>(bytes.size()));
    SampleStop(part);
    t = Now() - t;
    r.cpu += ThreadSeconds() - c;
    if (r.rounds == 0 || t < r.seconds) r.seconds = t;
    if (r.rounds == 0) r.nodes = CountNodes(doc.GetRootList());
    ++r.rounds;
    return t;
}

Result OursLoad(const std::string& bytes, int least, const char* part)
{
    Result r;
    for (BenchRounds rounds(least); rounds.Next();) OursLoadRound(bytes, part, r);
    r.cpu /= r.rounds;
    return r;
}

// The baseline: pugixml (built here with the same compiler and options)
// in its UTF-16 mode, so that its tree holds the same UTF-16 texts as ours;
// it reads the same bytes (encoding detected from them). One round into r.
double PugiLoadRound(const std::string& bytes, Result& r)
{
    pugi::xml_document doc;
    double t = Now();
    pugi::xml_parse_result res = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    t = Now() - t;
    r.ok = static_cast<bool>(res);
    if (r.rounds == 0 || t < r.seconds) r.seconds = t;
    ++r.rounds;
    return t;
}

// Our load and pugixml's of the same bytes in turn, a round of each at a
// time, so that both run in the same spell of the processor's speed: the
// median of the rounds' ratios of our speed to pugixml's. Which of the two
// goes first changes every round, so that neither is always the one that
// meets the end of a spell or the heap the other has just given back.
double LoadsInTurn(const std::string& bytes, const char* part, int least, Result& ours, Result& pugi)
{
    BenchRatios ratios;
    for (BenchRounds rounds(least); rounds.Next();) {
        double a, b;
        if (rounds.Index() % 2 == 0) {
            a = OursLoadRound(bytes, part, ours);
            b = PugiLoadRound(bytes, pugi);
        } else {
            b = PugiLoadRound(bytes, pugi);
            a = OursLoadRound(bytes, part, ours);
        }
        ratios.Take(b, a);
    }
    ours.cpu /= ours.rounds;
    return ratios.Median();
}

// Whether pugixml's load runs beside ours: in UTF-8, and in UTF-16, where
// its tree's texts are the document's own units.
int WithPugi(UINT cp) { return cp == 65001 || cp == 1200; }

// Our loads of the bytes, in UTF-8 and UTF-16 in turn with pugixml's: the
// median ratio of the rounds in turn, or 0 in another code page (pugixml
// not run).
double LoadBytes(const std::string& bytes, UINT cp, int least, Result& ours, Result& pugi)
{
    if (cp == 65001) return LoadsInTurn(bytes, "load_utf8", least, ours, pugi);
    if (cp == 1200) return LoadsInTurn(bytes, "load_utf16", least, ours, pugi);
    ours = OursLoad(bytes, least, "load_949");
    return 0;
}

Result OursLoadText(const std::wstring& text, int rounds)
{
    Result r;
    for (int i = 0; i < rounds; ++i) {
        Qz_XmlDOM doc;
        double t = Now();
        r.ok = doc.LoadXML(text.data(), static_cast<int>(text.size()));
        t = Now() - t;
        if (i == 0 || t < r.seconds) r.seconds = t;
    }
    return r;
}

Result OursSave(const std::string& bytes, UINT cp, int least, size_t* outBytes, const char* part, double* cpu)
{
    Result r;
    *cpu = 0;
    Qz_XmlDOM doc;
    doc.LoadXML(bytes.data(), static_cast<int>(bytes.size()));
    BenchRounds rounds(least);
    while (rounds.Next()) {
        const int i = rounds.Index();
        Qz_Buffer out;
        double c = ThreadSeconds();
        double t = Now();
        SampleStart();
        int n = doc.SaveXML(out, 1, cp);
        SampleStop(part);
        t = Now() - t;
        *cpu += ThreadSeconds() - c;
        r.ok = n > 0;
        *outBytes = static_cast<size_t>(n);
        if (i == 0) r.first = t;
        if (i == 0 || t < r.seconds) r.seconds = t;
    }
    r.rounds = rounds.Done();
    *cpu /= r.rounds;
    return r;
}

IXMLDOMDocument* NewMsxml()
{
    IXMLDOMDocument* doc = nullptr;
    if (FAILED(CoCreateInstance(kClsidDOMDocument30, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                reinterpret_cast<void**>(&doc))) &&
        FAILED(CoCreateInstance(kClsidDOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                reinterpret_cast<void**>(&doc))))
        return nullptr;
    doc->put_async(VARIANT_FALSE);
    doc->put_validateOnParse(VARIANT_FALSE);
    doc->put_resolveExternals(VARIANT_FALSE);
    return doc;
}

void PrintParseError(IXMLDOMDocument* doc)
{
    IXMLDOMParseError* err = nullptr;
    if (FAILED(doc->get_parseError(&err)) || !err) return;
    BSTR reason = nullptr;
    long code = 0, line = 0;
    err->get_errorCode(&code);
    err->get_line(&line);
    err->get_reason(&reason);
    wprintf(L"    MSXML parse error 0x%08lX at line %ld: %ls\n", static_cast<unsigned long>(code), line,
            reason ? reason : L"");
    SysFreeString(reason);
    err->Release();
}

Result MsxmlLoad(const std::wstring& text, int rounds, double* saveSeconds)
{
    Result r;
    BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    for (int i = 0; i < rounds; ++i) {
        IXMLDOMDocument* doc = NewMsxml();
        if (!doc) break;
        VARIANT_BOOL ok = VARIANT_FALSE;
        double t = Now();
        HRESULT hr = doc->loadXML(b, &ok);
        t = Now() - t;
        r.ok = SUCCEEDED(hr) && ok == VARIANT_TRUE;
        if (!r.ok && i == 0) PrintParseError(doc);
        if (i == 0 || t < r.seconds) r.seconds = t;
        if (r.ok) {
            BSTR xml = nullptr;
            double s = Now();
            doc->get_xml(&xml);
            s = Now() - s;
            if (i == 0 || s < *saveSeconds) *saveSeconds = s;
            SysFreeString(xml);
        }
        doc->Release();
        if (!r.ok) break;
    }
    SysFreeString(b);
    return r;
}

// MSXML's load of the bytes themselves (a byte array), which reads the
// declared encoding: the baseline of our loads of the bytes, so its rounds
// span as many seconds as theirs.
Result MsxmlLoadBytes(const std::string& bytes, int least)
{
    Result r;
    SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (!sa) return r;
    void* data = nullptr;
    SafeArrayAccessData(sa, &data);
    memcpy(data, bytes.data(), bytes.size());
    SafeArrayUnaccessData(sa);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = sa;
    for (BenchRounds rounds(least); rounds.Next();) {
        const int i = rounds.Index();
        IXMLDOMDocument* doc = NewMsxml();
        if (!doc) break;
        VARIANT_BOOL ok = VARIANT_FALSE;
        double t = Now();
        HRESULT hr = doc->load(v, &ok);
        t = Now() - t;
        r.ok = SUCCEEDED(hr) && ok == VARIANT_TRUE;
        if (!r.ok && i == 0) PrintParseError(doc);
        if (i == 0 || t < r.seconds) r.seconds = t;
        doc->Release();
        if (!r.ok) break;
    }
    VariantClear(&v);
    return r;
}

// The binary form of the same tree: SaveBin, then LoadBin of its bytes
// (the form compiled files and session files hold).
void OursBin(const std::string& bytes, int rounds, Result& save, Result& load, size_t* binBytes)
{
    Qz_XmlDOM doc;
    doc.LoadXML(bytes.data(), static_cast<int>(bytes.size()));
    Qz_Buffer bin;
    for (int i = 0; i < rounds; ++i) {
        double t = Now();
        int n = doc.SaveBin(bin);
        t = Now() - t;
        save.ok = n > 0;
        *binBytes = static_cast<size_t>(n);
        if (i == 0 || t < save.seconds) save.seconds = t;
    }
    for (int i = 0; i < rounds; ++i) {
        Qz_XmlDOM back;
        double t = Now();
        load.ok = back.LoadBin(bin);
        t = Now() - t;
        if (i == 0 || t < load.seconds) load.seconds = t;
        if (i == 0) load.nodes = CountNodes(back.GetRootList());
    }
}

double Mbps(size_t bytes, double seconds) { return seconds > 0 ? bytes / 1048576.0 / seconds : 0; }

// The sampler's title of a save in code page cp.
const char* SavePart(UINT cp) { return cp == 65001 ? "save_utf8" : cp == 1200 ? "save_utf16" : "save_949"; }

// The saves alone, for comparing two builds in turn: the wall time and the
// saving thread's CPU time.
void RunSaves(const wchar_t* label, const wchar_t* encoding, UINT cp, size_t size, int rounds)
{
    std::string bytes = Encode(MakeForm(encoding, size), cp);
    size_t outBytes = 0;
    double cpu = 0;
    Result save = OursSave(bytes, cp, rounds, &outBytes, SavePart(cp), &cpu);
    wprintf(L"%ls SaveXML: %.4f s wall, %.4f s thread CPU, %zu bytes %ls; first round %.4f s wall\n", label,
            save.seconds, cpu, outBytes, save.ok ? L"ok" : L"FAILED", save.first);
}

// The loads of the bytes alone, for comparing two builds in turn: ours
// and, for UTF-8, pugixml's on the same bytes in the same minutes.
void RunLoads(const wchar_t* label, const wchar_t* encoding, UINT cp, size_t size, int rounds)
{
    std::string bytes = Encode(MakeForm(encoding, size), cp);
    Result ours, pugi;
    const double ratio = LoadBytes(bytes, cp, rounds, ours, pugi);
    wprintf(L"%ls LoadXML: %.4f s wall, %.4f s thread CPU, %d nodes %ls", label, ours.seconds, ours.cpu, ours.nodes,
            ours.ok ? L"ok" : L"FAILED");
    if (WithPugi(cp))
        wprintf(L", pugixml %.4f s %ls, median ratio of the rounds in turn %.3f", pugi.seconds,
                pugi.ok ? L"ok" : L"FAILED", ratio);
    wprintf(L"\n");
}

void Run(const wchar_t* label, const wchar_t* encoding, UINT cp, size_t size, int rounds)
{
    std::string bytes = Encode(MakeForm(encoding, size), cp);
    std::wstring text = Decode(bytes, cp);
    wprintf(L"\n%ls: %.2f MB (%zu bytes), %zu characters\n", label, bytes.size() / 1048576.0, bytes.size(),
            text.size());

    Result ours, pugi;
    const double pugiRatio = LoadBytes(bytes, cp, rounds, ours, pugi);
    wprintf(L"  Qz_XmlDOM::LoadXML (bytes)  %8.3f s  %8.1f MB/s  %ls, %d nodes\n", ours.seconds,
            Mbps(bytes.size(), ours.seconds), ours.ok ? L"ok" : L"FAILED", ours.nodes);
    if (WithPugi(cp))
        wprintf(L"  pugixml load_buffer (same bytes) %6.3f s  %8.1f MB/s  %ls\n", pugi.seconds,
                Mbps(bytes.size(), pugi.seconds), pugi.ok ? L"ok" : L"FAILED");

    Result oursText = OursLoadText(text, rounds);
    wprintf(L"  Qz_XmlDOM::LoadXML (text)   %8.3f s  %8.1f MB/s  %ls\n", oursText.seconds,
            Mbps(bytes.size(), oursText.seconds), oursText.ok ? L"ok" : L"FAILED");

    double msSave = 0;
    Result ms = MsxmlLoad(text, rounds, &msSave);
    if (ms.ok)
        wprintf(L"  MSXML loadXML (same text)   %8.3f s  %8.1f MB/s  ok\n", ms.seconds, Mbps(bytes.size(), ms.seconds));
    else
        wprintf(L"  MSXML loadXML (same text)   %8.3f s  FAILED\n", ms.seconds);
    Result msBytes = MsxmlLoadBytes(bytes, rounds);
    if (msBytes.ok)
        wprintf(L"  MSXML load (same bytes)     %8.3f s  %8.1f MB/s  ok\n", msBytes.seconds,
                Mbps(bytes.size(), msBytes.seconds));
    else
        wprintf(L"  MSXML load (same bytes)     %8.3f s  FAILED\n", msBytes.seconds);
    if (!ms.ok) {
        // The same text with the declaration naming no encoding (a BSTR is UTF-16 anyway).
        std::wstring plain = text;
        std::wstring enc = std::wstring(L" encoding=\"") + encoding + L"\"";
        size_t at = plain.find(enc);
        if (at != std::wstring::npos) plain.erase(at, enc.size());
        ms = MsxmlLoad(plain, rounds, &msSave);
        if (ms.ok)
            wprintf(L"  MSXML loadXML (text, no encoding declared) %6.3f s  %6.1f MB/s  ok\n", ms.seconds,
                    Mbps(bytes.size(), ms.seconds));
    }
    if (ms.ok && oursText.ok)
        wprintf(L"  ratio loadXML text, MSXML / Qz  %6.2f (above 1: Qz_XmlDOM is faster)\n",
                ms.seconds / oursText.seconds);
    if (msBytes.ok && ours.ok)
        wprintf(L"  ratio load bytes, MSXML / Qz    %6.2f\n", msBytes.seconds / ours.seconds);

    size_t outBytes = 0;
    double saveCpu = 0;
    Result save = OursSave(bytes, cp, rounds, &outBytes, SavePart(cp), &saveCpu);
    wprintf(L"  Qz_XmlDOM::SaveXML (%5u)   %8.3f s  %8.1f MB/s  %ls, %zu bytes\n", cp, save.seconds,
            Mbps(outBytes, save.seconds), save.ok ? L"ok" : L"FAILED", outBytes);
    wprintf(L"  SaveXML thread CPU time     %8.3f s  (mean of %d)\n", saveCpu, save.rounds);
    if (ms.ok) wprintf(L"  MSXML xml property          %8.3f s\n", msSave);
    Result saveUnindented;
    {
        Qz_XmlDOM doc;
        doc.LoadXML(bytes.data(), static_cast<int>(bytes.size()));
        for (int i = 0; i < rounds; ++i) {
            Qz_Buffer out;
            double t = Now();
            saveUnindented.ok = doc.SaveXML(out, 0, cp) > 0;
            t = Now() - t;
            if (i == 0 || t < saveUnindented.seconds) saveUnindented.seconds = t;
        }
    }
    wprintf(L"  Qz_XmlDOM::SaveXML indent 0 %8.3f s  %8.1f MB/s  %ls\n", saveUnindented.seconds,
            Mbps(outBytes, saveUnindented.seconds), saveUnindented.ok ? L"ok" : L"FAILED");

    Result binSave, binLoad;
    size_t binBytes = 0;
    OursBin(bytes, rounds, binSave, binLoad, &binBytes);
    wprintf(L"  Qz_XmlDOM::SaveBin          %8.3f s  %8.1f MB/s  %ls, %zu bytes\n", binSave.seconds,
            Mbps(binBytes, binSave.seconds), binSave.ok ? L"ok" : L"FAILED", binBytes);
    wprintf(L"  Qz_XmlDOM::LoadBin          %8.3f s  %8.1f MB/s  %ls, %d nodes\n", binLoad.seconds,
            Mbps(binBytes, binLoad.seconds), binLoad.ok ? L"ok" : L"FAILED", binLoad.nodes);
    // The summary: "name: figure baseline ratio" (the best MB/s of each; the
    // ratio is the median of the rounds run in turn, ours against pugixml's).
    if (pugi.ok && ours.ok) {
        double a = Mbps(bytes.size(), ours.seconds), b = Mbps(bytes.size(), pugi.seconds);
        wprintf(L"LoadXML %ls vs pugixml: %.1f %.1f %.2f\n", label, a, b, pugiRatio);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    size_t mb = argc > 1 ? static_cast<size_t>(_wtoi(argv[1])) : 10;
    int rounds = argc > 2 ? _wtoi(argv[2]) : 3;
    if (mb < 1) mb = 1;
    if (rounds < 1) rounds = 1;
    CoInitialize(nullptr);
    BenchSampler sampler;
    g_sampler = &sampler;
    wprintf(L"XML load/save benchmark: form-like document of about %zu MB, best of %d rounds (of the loads of bytes "
            L"and the indented saves: at least %d, over %.0f s)\n",
            mb, rounds, rounds, BenchRounds::kSpreadSeconds);
    if (argc > 3 && wcscmp(argv[3], L"saves") == 0) {
        RunSaves(L"UTF-8", L"utf-8", 65001, mb << 20, rounds);
        RunSaves(L"euc-kr", L"euc-kr", 949, mb << 20, rounds);
    } else if (argc > 3 && wcscmp(argv[3], L"loads") == 0) {
        RunLoads(L"UTF-8", L"utf-8", 65001, mb << 20, rounds);
        RunLoads(L"euc-kr", L"euc-kr", 949, mb << 20, rounds);
        RunLoads(L"UTF-16", L"utf-16", 1200, mb << 20, rounds);
    } else {
        Run(L"UTF-8", L"utf-8", 65001, mb << 20, rounds);
        Run(L"euc-kr", L"euc-kr", 949, mb << 20, rounds);
        Run(L"UTF-16", L"utf-16", 1200, mb << 20, rounds);
    }
    CoUninitialize();
    return 0;
}
