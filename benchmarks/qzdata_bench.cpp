// Throughput of the streams of variable and dataset lists: the XML stream and
// the binary stream of one dataset of about 10 MB (as XML), both ways, and
// the binary stream through compression.
//
//   qzdata_bench [megabytes] [rounds] [xmlload|binload]
//
// With xmlload or binload only that load runs, rounds times one after
// another in each code page (each round's lists freed after the next is
// read, as a program replaces its last answer): the median and best wall
// time and the mean CPU time of the loading thread, for comparing two builds
// run in turn and for the sampler (VQ_BENCH_PROFILE), whose samples then
// come from one load repeated. Otherwise the rounds go on, past `rounds`,
// until they span some seconds (BenchRounds).
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include <qz/QzClassLib.h>

#include "BenchClock.h"
#include "BenchSampler.h"

namespace {

const wchar_t* const kNames[] = {L"\xAE40\xCCA0\xC218", L"Park Younghee", L"\xC774\xC21C\xC2E0 & Co.",
                                 L"\xC8FC\xBB38 \xB0B4\xC5ED <\xC870\xD68C>", L"Choi"};

// A server answer's dataset: ids, names, amounts, prices, dates, a code and
// a note; every sixteenth note empty.
void Fill(Qz_Dataset& ds, int rows)
{
    ds.SetId(L"output");
    ds.AddColumn(L"ID", QZ_COL_INT, 10);
    ds.AddColumn(L"NAME", QZ_COL_STRING, 50);
    ds.AddColumn(L"AMOUNT", QZ_COL_DECIMAL, 12);
    ds.AddColumn(L"PRICE", QZ_COL_CURRENCY, 12);
    ds.AddColumn(L"ORDERED", QZ_COL_DATE, 0);
    ds.AddColumn(L"CODE", QZ_COL_STRING, 8);
    ds.AddColumn(L"NOTE", QZ_COL_STRING, 200);
    ds.AddConstColumn(L"Total", Qz_Variant(rows));
    Qz_DateTime t;
    t.Set(2026, 1, 1, 9, 0, 0);
    Qz_Variant v;
    wchar_t text[64];
    for (int r = 0; r < rows; ++r) {
        int row = ds.AppendRow();
        ds.SetColumn(row, 0, Qz_Variant(r));
        ds.SetColumn(row, 1, kNames[r % 5]);
        ds.SetColumn(row, 2, Qz_Variant(r * 0.25));
        v.SetCurrencyUnits(r * 1234LL);
        ds.SetColumn(row, 3, v);
        t.SetVariantTime(t.GetVariantTime() + 1.0 / 1440);
        v.SetDate(t);
        ds.SetColumn(row, 4, v);
        swprintf(text, 64, L"C%05d", r % 99991);
        ds.SetColumn(row, 5, text);
        if (r % 16) ds.SetColumn(row, 6, L"\xBC30\xC1A1 \xC644\xB8CC, delivered on time");
    }
}

struct Result {
    double best = 1e30;
    void Add(double s) { best = s < best ? s : best; }
};

void Line(const wchar_t* what, double seconds, double mb)
{
    wprintf(L"  %-34ls %8.3f s  %8.1f MB/s\n", what, seconds, mb / seconds);
}

// One load (xml: the XML stream, else the binary one) repeated rounds times.
int RepeatLoad(bool xml, int rounds, const Qz_VariableList& vars, const Qz_DatasetList& dss)
{
    BenchSampler sampler;
    for (UINT cp : {65001u, 949u}) {
        Qz_Buffer stream;
        bool ok = xml ? QzXmlStreamSave(stream, &vars, &dss, cp) > 0 : QzBinStreamSave(stream, &vars, &dss, cp) > 0;
        Qz_Buffer xmlBytes;
        QzXmlStreamSave(xmlBytes, &vars, &dss, cp);
        std::vector<double> walls;
        double cpu = 0;
        Qz_DatasetList* last = nullptr;
        for (int i = 0; i < rounds; ++i) {
            Qz_VariableList v;
            Qz_DatasetList* d = new Qz_DatasetList;
            UINT readCp = 0;
            const double c0 = ThreadSeconds(), t0 = Now();
            sampler.StartHere();
            ok &= (xml ? QzXmlStreamLoad(stream, &v, d, &readCp) : QzBinStreamLoad(stream, &v, d, cp)) == 3;
            sampler.Stop(xml ? (cp == 65001 ? "xmlload_utf8" : "xmlload_949")
                             : (cp == 65001 ? "binload_utf8" : "binload_949"));
            walls.push_back(Now() - t0);
            cpu += ThreadSeconds() - c0;
            ok &= *d == dss;
            delete last;
            last = d;
        }
        delete last;
        std::sort(walls.begin(), walls.end());
        const double mb = xmlBytes.GetLength() / 1048576.0;
        wprintf(L"%ls %u, %d rounds: median %.2f ms (%.1f MB/s), best %.2f ms, thread CPU mean %.2f ms%ls\n",
                xml ? L"QzXmlStreamLoad" : L"QzBinStreamLoad", cp, rounds, walls[walls.size() / 2] * 1e3,
                mb / walls[walls.size() / 2], walls[0] * 1e3, cpu / rounds * 1e3,
                ok ? L"" : L"  (A ROUND TRIP FAILED)");
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    double megabytes = argc > 1 ? _wtof(argv[1]) : 10.0;
    int rounds = argc > 2 ? _wtoi(argv[2]) : 3;
    if (megabytes <= 0) megabytes = 10;
    if (rounds <= 0) rounds = 3;

    // About 248 bytes of indented UTF-8 XML per row.
    int rows = (int)(megabytes * 1048576.0 / 248.0);
    Qz_DatasetList dss;
    {
        Qz_Dataset ds(65001);
        Fill(ds, rows);
        dss.AddDataset(ds);
    }
    Qz_VariableList vars;
    vars.AddInt(L"ErrorCode", 0);
    vars.AddStr(L"ErrorMsg", L"");
    if (argc > 3 && (wcscmp(argv[3], L"xmlload") == 0 || wcscmp(argv[3], L"binload") == 0))
        return RepeatLoad(wcscmp(argv[3], L"xmlload") == 0, rounds, vars, dss);

    // Samples the XML and binary streams' saves and loads, when VQ_BENCH_PROFILE names a file.
    BenchSampler sampler;
    for (UINT cp : {65001u, 949u}) {
        Result xmlSave, xmlLoad, binSave, binLoad, zipSave, zipLoad, plainLoad;
        Qz_Buffer xml, bin, zip, unzip;
        bool ok = true;
        BenchRounds round(rounds);
        while (round.Next()) {
            double t0 = Now();
            sampler.StartHere();
            ok &= QzXmlStreamSave(xml, &vars, &dss, cp) > 0;
            sampler.Stop(cp == 65001 ? "xmlsave_utf8" : "xmlsave_949");
            double t1 = Now();
            Qz_VariableList v;
            Qz_DatasetList d;
            UINT readCp = 0;
            sampler.StartHere();
            ok &= QzXmlStreamLoad(xml, &v, &d, &readCp) == 3;
            sampler.Stop(cp == 65001 ? "xmlload_utf8" : "xmlload_949");
            double t2 = Now();
            ok &= d == dss;
            xmlSave.Add(t1 - t0);
            xmlLoad.Add(t2 - t1);
            {
                // The baseline: a plain parse of the same bytes.
                Qz_XmlDOM dom;
                t0 = Now();
                ok &= dom.LoadXML(xml) == 1;
                plainLoad.Add(Now() - t0);
            }

            t0 = Now();
            sampler.StartHere();
            ok &= QzBinStreamSave(bin, &vars, &dss, cp) > 0;
            sampler.Stop(cp == 65001 ? "binsave_utf8" : "binsave_949");
            t1 = Now();
            Qz_VariableList bv;
            Qz_DatasetList bd;
            sampler.StartHere();
            ok &= QzBinStreamLoad(bin, &bv, &bd, cp) == 3;
            sampler.Stop(cp == 65001 ? "binload_utf8" : "binload_949");
            t2 = Now();
            ok &= bd == dss;
            binSave.Add(t1 - t0);
            binLoad.Add(t2 - t1);

            t0 = Now();
            ok &= QzBinStreamSave(bin, &vars, &dss, cp) > 0 && Qz_Compress::Encode(bin, zip, 1, -1) == 0;
            t1 = Now();
            Qz_DatasetList zd;
            ok &= Qz_Compress::Decode(zip, unzip) == 0 && QzBinStreamLoad(unzip, nullptr, &zd, cp) == 3;
            t2 = Now();
            ok &= zd == dss;
            zipSave.Add(t1 - t0);
            zipLoad.Add(t2 - t1);
        }
        double mb = xml.GetLength() / 1048576.0;
        wprintf(L"\n%d rows, code page %u: XML stream %.2f MB, binary stream %.2f MB, compressed %.2f MB%ls\n",
                rows, cp, mb, bin.GetLength() / 1048576.0, zip.GetLength() / 1048576.0,
                ok ? L"" : L"  (A ROUND TRIP FAILED)");
        wprintf(L"  (MB/s counts the XML stream's size for every row, best of %d rounds over %.0f s)\n", round.Done(),
                BenchRounds::kSpreadSeconds);
        Line(L"QzXmlStreamSave", xmlSave.best, mb);
        Line(L"QzXmlStreamLoad", xmlLoad.best, mb);
        Line(L"QzBinStreamSave", binSave.best, mb);
        Line(L"QzBinStreamLoad", binLoad.best, mb);
        Line(L"QzBinStreamSave + Encode(1, -1)", zipSave.best, mb);
        Line(L"Decode + QzBinStreamLoad", zipLoad.best, mb);
        Line(L"Qz_XmlDOM::LoadXML (same XML bytes)", plainLoad.best, mb);
        // The summary: "name: figure baseline ratio", MB/s against the plain parse.
        const double base = mb / plainLoad.best;
        const struct {
            const wchar_t* name;
            double seconds;
        } rows2[] = {{L"QzXmlStreamSave", xmlSave.best}, {L"QzXmlStreamLoad", xmlLoad.best},
                     {L"QzBinStreamSave", binSave.best}, {L"QzBinStreamLoad", binLoad.best}};
        for (const auto& r : rows2)
            wprintf(L"%ls %u vs LoadXML: %.1f %.1f %.2f\n", r.name, cp, mb / r.seconds, base, mb / r.seconds / base);
    }
    return 0;
}
