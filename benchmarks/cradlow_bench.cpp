// The database worker against Python's sqlite3: inserting 100,000 rows from
// an input dataset (one bound statement per row, one transaction) and
// selecting them into a dataset, through a service run of the worker, next
// to the same statements through Python's sqlite3 on the same file
// (cradlow_baseline.py, run first by tools/bench.sh).
//
//   cradlow_bench DBFILE [rows] [BASELINE]
//
// Prints "name: worker-seconds python-seconds ratio" rows (ratio = worker /
// python, above 1 means the worker is slower).
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <qz/QzDataset.h>
#include <qz/QzFile.h>

#include "BenchClock.h"
#include "QzLocalRun.h"

namespace {

const char kInsert[] =
    "<?xml version=\"1.0\"?>\n<class2 template=\"\" classname=\"Qz_Service\" update=\"NO\">\n"
    "<dataset id=\"ins\" io=\"INPUT\"/>\n<member_var>\n"
    "<var id=\"clear\" type=\"Sql\">DELETE FROM t</var>\n"
    "<var id=\"ins\" type=\"Sql\">INSERT INTO t(n, s, d) VALUES (:n, :s, :d)</var>\n"
    "</member_var></class2>\n";
const char kSelect[] =
    "<?xml version=\"1.0\"?>\n<class2 template=\"\" classname=\"Qz_Service\" update=\"NO\">\n"
    "<dataset id=\"sel\" io=\"OUTPUT\"/>\n<member_var>\n"
    "<var id=\"sel\" type=\"Sql\">SELECT n, s, d FROM t</var>\n"
    "</member_var></class2>\n";

void Put(const std::wstring& path, const char* text)
{
  Qz_File::WriteFile(path.c_str(), Qz_Buffer(text, (int)strlen(text)));
}

// The Python figures: "insert SECONDS" and "select SECONDS".
bool ReadBaseline(const wchar_t* path, double& insert, double& select)
{
  FILE* f = _wfopen(path, L"r");
  if (!f) return false;
  char name[32];
  double v;
  int found = 0;
  while (fscanf(f, "%31s %lf", name, &v) == 2) {
    if (strcmp(name, "insert") == 0) insert = v, ++found;
    if (strcmp(name, "select") == 0) select = v, ++found;
  }
  fclose(f);
  return found == 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
  if (argc < 2) {
    fwprintf(stderr, L"usage: cradlow_bench DBFILE [rows] [BASELINE]\n");
    return 2;
  }
  const std::wstring db = argv[1];
  const int rows = argc > 2 ? _wtoi(argv[2]) : 100000;
  double pyInsert = 0, pySelect = 0;
  const bool baseline = argc > 3 && ReadBaseline(argv[3], pyInsert, pySelect);
  const std::wstring folder = db.substr(0, db.find_last_of(L"\\/") + 1);
  Put(folder + L"bench_insert.xml", kInsert);
  Put(folder + L"bench_select.xml", kSelect);

  Qz_Dataset input;
  input.AddColumn(L"n", QZ_COL_INT, 10);
  input.AddColumn(L"s", QZ_COL_STRING, 40);
  input.AddColumn(L"d", QZ_COL_DECIMAL, 20);
  for (int i = 0; i < rows; ++i) {
    const int r = input.AppendRow();
    input.SetColumn(r, 0, Qz_Variant(i));
    input.SetColumn(r, 1, Qz_Variant((L"name " + std::to_wstring(i)).c_str()));
    input.SetColumn(r, 2, Qz_Variant(i * 0.25));
  }

  QzLocalRun run;
  run.folder = folder.c_str();
  run.connection = db.c_str();
  if (!baseline) {
    // Without Python's run the table is made here.
    Put(folder + L"bench_create.xml",
        "<?xml version=\"1.0\"?><class2><member_var><var id=\"mk\" type=\"Sql\">"
        "CREATE TABLE IF NOT EXISTS t(n INTEGER, s VARCHAR(40), d REAL)</var></member_var></class2>");
    run.service = L"bench_create";
    Qz_VariableList v;
    Qz_DatasetList d;
    Qz_WString error;
    if (QzRunLocalService(run, v, d, error) != 0) {
      fwprintf(stderr, L"create: %ls\n", error.GetString());
      return 1;
    }
  }
  BenchBest insert, select;
  int selected = 0;
  for (int round = 0; round < 3; ++round) {
    Qz_VariableList vars;
    Qz_DatasetList dss;
    dss.AddDataset(input, L"ins");
    Qz_WString error;
    run.service = L"bench_insert";
    double start = Now();
    if (QzRunLocalService(run, vars, dss, error) != 0) {
      fwprintf(stderr, L"insert: %ls\n", error.GetString());
      return 1;
    }
    insert.Take(Now() - start);
    vars.RemoveAll();
    dss.RemoveAll();
    run.service = L"bench_select";
    start = Now();
    if (QzRunLocalService(run, vars, dss, error) != 0) {
      fwprintf(stderr, L"select: %ls\n", error.GetString());
      return 1;
    }
    select.Take(Now() - start);
    selected = dss.GetSafeItem(L"sel") ? dss.GetSafeItem(L"sel")->GetRowCount() : -1;
  }
  printf("rows inserted and selected: %d (selected %d), best of 3\n", rows, selected);
  if (baseline) {
    printf("worker insert %d rows (s) vs python sqlite3: %.4f %.4f %.2f\n", rows, insert.t, pyInsert, insert.t / pyInsert);
    printf("worker select %d rows (s) vs python sqlite3: %.4f %.4f %.2f\n", rows, select.t, pySelect, select.t / pySelect);
  } else {
    printf("worker insert %d rows (s): %.4f\n", rows, insert.t);
    printf("worker select %d rows (s): %.4f\n", rows, select.t);
  }
  return selected == rows ? 0 : 1;
}
