// Streams of many names: variable lists of 100,000 variables and a dataset
// of 10,000 columns, loaded from the XML stream and from the binary stream,
// each next to a stream of the same size with few names, in the same run.
//
//   qzstream_names_bench [variables] [columns] [rounds]
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <qz/QzClassLib.h>

#include "BenchClock.h"

namespace {

struct Lists {
  Qz_VariableList vars;
  Qz_DatasetList dss;
};

typedef int (*Save)(Qz_Buffer&, const Qz_VariableList*, const Qz_DatasetList*);

int SaveXml(Qz_Buffer& out, const Qz_VariableList* v, const Qz_DatasetList* d)
{
  return QzXmlStreamSave(out, v, d, 65001);
}
int SaveBin(Qz_Buffer& out, const Qz_VariableList* v, const Qz_DatasetList* d)
{
  return QzBinStreamSave(out, v, d, 65001);
}

// The best of a few loads; names gets the variables and columns read.
double BestLoad(const Qz_Buffer& bytes, bool bin, int rounds, int* names)
{
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    Qz_VariableList vars;
    Qz_DatasetList dss;
    UINT cp = 0;
    double t0 = Now();
    int got = bin ? QzBinStreamLoad(bytes, &vars, &dss, 0) : QzXmlStreamLoad(bytes, &vars, &dss, &cp);
    double t = Now() - t0;
    if (got < 0) return -1;
    if (t < best) best = t;
    *names = vars.Count() + (dss.Count() ? dss.GetItem(0)->GetColCount() : 0);
  }
  return best;
}

// The many-names lists and their few-names twin of the same stream size.
void Compare(const char* title, const Lists& many, Lists& few, const wchar_t* padName, int rounds)
{
  for (int bin = 0; bin <= 1; ++bin) {
    Save save = bin ? SaveBin : SaveXml;
    Qz_Buffer a, b;
    save(a, &many.vars, &many.dss);
    // The twin's one long value grows until its stream is as long.
    few.vars.AddStr(padName, L"");
    save(b, &few.vars, &few.dss);
    few.vars.AddStr(padName, std::wstring((size_t)(a.GetLength() - b.GetLength()) / (bin ? 2 : 1), L'x').c_str());
    save(b, &few.vars, &few.dss);
    int namesA = 0, namesB = 0;
    double ta = BestLoad(a, bin != 0, rounds, &namesA), tb = BestLoad(b, bin != 0, rounds, &namesB);
    printf("%s, %s stream (%.2f MB):\n", title, bin ? "binary" : "XML", a.GetLength() / 1e6);
    printf("  %-34s %8.3f s  (%d names)\n", "many names", ta, namesA);
    printf("  %-34s %8.3f s  (%d names, %.2f MB)\n", "few names, same size", tb, namesB, b.GetLength() / 1e6);
    if (ta > 0 && tb > 0) printf("  ratio: %.1f\n", ta / tb);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
  int nVars = argc > 1 ? _wtoi(argv[1]) : 100000;
  int nCols = argc > 2 ? _wtoi(argv[2]) : 10000;
  int rounds = argc > 3 ? _wtoi(argv[3]) : 3;
  if (nVars < 1) nVars = 100000;
  if (nCols < 1) nCols = 10000;
  if (rounds < 1) rounds = 3;

  Lists vars, fewVars;
  for (int i = 0; i < nVars; ++i) vars.vars.AddInt((L"Var" + std::to_wstring(i)).c_str(), i);
  fewVars.vars.AddInt(L"ErrorCode", 0);
  Compare("100,000-variable list", vars, fewVars, L"pad", rounds);

  Lists cols, fewCols;
  Qz_Dataset wide;
  wide.SetId(L"wide");
  for (int c = 0; c < nCols; ++c) wide.AddColumn((L"COL" + std::to_wstring(c)).c_str(), QZ_COL_STRING, 10);
  for (int r = 0; r < 2; ++r) {
    int row = wide.AppendRow();
    for (int c = 0; c < nCols; ++c) wide.SetColumn(row, c, Qz_Variant(L"v"));
  }
  cols.dss.AddDataset(wide);
  Qz_Dataset narrow;
  narrow.SetId(L"narrow");
  for (int c = 0; c < 4; ++c) narrow.AddColumn((L"COL" + std::to_wstring(c)).c_str(), QZ_COL_STRING, 10);
  fewCols.dss.AddDataset(narrow);
  Compare("dataset of 10,000 columns", cols, fewCols, L"pad", rounds);
  return 0;
}
