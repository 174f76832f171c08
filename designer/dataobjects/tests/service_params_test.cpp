// The request the "Execute Business Service" dialog starts from (a
// service's layout read into variables and input datasets) and its
// variable files.
#include <gtest/gtest.h>
#include <qz/QzFile.h>

#include <filesystem>
#include <string>
#include <vector>

#include "NxdBindServiceChoice.h"
#include "NxdServiceParams.h"

namespace {

namespace fs = std::filesystem;

// The ids come out in list order, so a comparison with this result checks the order of the
// variables as well as which ones are there.
std::vector<std::wstring> VarNames(const Qz_VariableList& vars) {
  std::vector<std::wstring> out;
  for (int i = 0; i < vars.Count(); ++i) out.push_back(vars.Id(i).GetString());
  return out;
}
std::vector<std::wstring> DatasetIds(const Qz_DatasetList& dss) {
  std::vector<std::wstring> out;
  for (int i = 0; i < dss.Count(); ++i) out.push_back(dss.GetItem(i)->GetId().GetString());
  return out;
}
using Names = std::vector<std::wstring>;

// The layouts as the business-service gateway answers them.
TEST(ServiceLayout, OnlyInputVariablesAndInputDatasetsMakeTheRequest) {
  // A row gives one layout text and the ids that must come out of it. The rows vary the case of
  // attribute names and values (type/Type/TYPE, input/INPUT) and of the dataset tag, so a reader
  // that compares exactly would fail here.
  struct Case {
    const char* name;
    const wchar_t* layout;
    Names vars, datasets;
  } cases[] = {
      {"gateway layout",
       L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><class2><member_var><var id=\"target\">svc</var>"
       L"<var id=\"q\" type=\"Sql\">SELECT 1</var><var id=\"mode\" Type=\"STRING\">a</var></member_var>"
       L"<dataset id=\"in1\" io=\"input\"><colinfo id=\"id\" type=\"INT\" size=\"10\"/></dataset>"
       L"<dataset id=\"out1\" io=\"output\"><colinfo id=\"id\" type=\"INT\" size=\"10\"/></dataset>"
       L"<dataset id=\"in2\" io=\"INPUT\"><colinfo id=\"name\" type=\"STRING\" size=\"50\"/></dataset></class2>",
       {L"target", L"mode"},
       {L"in1", L"in2"}},
      {"only Sql members",
       L"<class2><member_var><var id=\"q\" type=\"sql\">x</var><var id=\"r\" TYPE=\"SQL\">y</var></member_var></class2>",
       {},
       {}},
      {"no member_var", L"<class2><Dataset id=\"d\" io=\"input\"><colinfo id=\"a\" type=\"STRING\" size=\"5\"/></Dataset></class2>",
       {},
       {L"d"}},
      {"empty", L"", {}, {}},
      {"not XML", L"<class2><member_var>", {}, {}},
  };
  // Both lists are new in each round, so ids left by one layout cannot hide a miss in the next.
  // For the first row, q (type Sql) and out1 (io output) must be absent, while target, mode, in1
  // and in2 stay in document order.
  for (const Case& c : cases) {
    Qz_VariableList vars;
    Qz_DatasetList dss;
    NxdReadServiceLayout(c.layout, 65001, vars, dss);
    EXPECT_EQ(c.vars, VarNames(vars)) << c.name;
    EXPECT_EQ(c.datasets, DatasetIds(dss)) << c.name;
  }
  // The loop compared ids only. This second read of the first layout checks that the text of a var
  // element becomes the variable's value and that an input dataset keeps its columns.
  Qz_VariableList vars;
  Qz_DatasetList dss;
  NxdReadServiceLayout(cases[0].layout, 65001, vars, dss);
  EXPECT_EQ(std::wstring(L"svc"), vars.GetSafeItem(L"target").ToString().GetString());
  ASSERT_EQ(2, dss.Count());
  EXPECT_EQ(0, dss.GetItem(0)->GetColIndex(L"id"));
}

TEST(VariableFile, SavedVariablesLoadBackWithTheirNamesAndValues) {
  const fs::path folder = fs::temp_directory_path() / L"nxd_var_files";
  // A run that broke off may have left the folder behind. Removing it first makes sure that the
  // file loaded below is the one saved by this run.
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::wstring path = (folder / L"request.var").wstring();
  Qz_VariableList vars;
  vars.AddStr(L"target", L"orders");
  // Letters outside ASCII together with markup characters and quotes: the value survives only if
  // it is both encoded and escaped on saving and turned back on loading.
  vars.AddStr(L"name", L"\xD55C\xAE00 <&> \"q\"");
  vars.AddInt(L"limit", 20);
  ASSERT_EQ(1, NxdSaveVariableFile(path.c_str(), vars, 65001));

  Qz_VariableList back;
  // Loading must replace the list and not add to it: "old" is in it before the call and must be
  // missing from the names afterwards.
  back.AddStr(L"old", L"gone");
  ASSERT_EQ(1, NxdLoadVariableFile(path.c_str(), back));
  EXPECT_EQ(Names({L"target", L"name", L"limit"}), VarNames(back));
  EXPECT_EQ(std::wstring(L"\xD55C\xAE00 <&> \"q\""), back.GetSafeItem(L"name").ToString().GetString());
  // The number is compared through its text, so this holds whether the loaded variable is an
  // integer or a string.
  EXPECT_EQ(std::wstring(L"20"), back.GetSafeItem(L"limit").ToString().GetString());

  // Files that are not variable files change nothing.
  struct Bad {
    const char* name;
    const char* bytes;
  } bad[] = {
      {"no Type column", "<dataset><colinfo id=\"Name\" type=\"STRING\" size=\"9\"/><colinfo id=\"Value\" type=\"STRING\" "
                         "size=\"9\"/><record><Name>a</Name><Value>b</Value></record></dataset>"},
      {"no rows", "<dataset><colinfo id=\"name\" type=\"STRING\" size=\"9\"/><colinfo id=\"value\" type=\"STRING\" "
                  "size=\"9\"/><colinfo id=\"type\" type=\"STRING\" size=\"9\"/></dataset>"},
      {"not XML", "<dataset"},
      {"empty", ""},
  };
  // Each round overwrites the same bad.var and starts with a list of one variable. A loader that
  // clears the list before it has checked the file would return 0 but lose "kept".
  for (const Bad& b : bad) {
    const std::wstring badPath = (folder / L"bad.var").wstring();
    // The length is taken without the terminating zero, so the file has exactly the bytes of the
    // row. The "empty" row writes 0 bytes, which is why a result of 0 has to pass.
    ASSERT_GE(Qz_File::WriteFile(badPath.c_str(), Qz_Buffer(b.bytes, (int)strlen(b.bytes))), 0) << b.name;
    Qz_VariableList kept;
    kept.AddStr(L"kept", L"1");
    EXPECT_EQ(0, NxdLoadVariableFile(badPath.c_str(), kept)) << b.name;
    EXPECT_EQ(Names({L"kept"}), VarNames(kept)) << b.name;
  }
  Qz_VariableList none;
  EXPECT_EQ(0, NxdLoadVariableFile((folder / L"missing.var").wstring().c_str(), none));
  fs::remove_all(folder);
}

// "Bind Business Service": ">" adds each column once, ">>" replaces the
// chosen list, "<" takes chosen ones away, and the layout holds the chosen
// columns (a constant as a constant with its value) and no rows.
TEST(BindServiceChoice, ChosenColumnsMakeTheLayout) {
  Qz_Dataset service;
  service.SetId(L"out1");
  service.AddColumn(L"id", 2, 10);
  service.AddColumn(L"total", 4, 18);
  service.AddColumn(L"name", 1, 40);
  service.AddConstColumn(L"region", Qz_Variant(L"North"));
  // One row of data in the source, so that the row count of 0 checked on the layout below shows
  // that rows are left out.
  service.SetColumn(service.AppendRow(), L"id", L"7");
  NxdBindServiceChoice c;
  c.SetServiceDataset(service);
  auto texts = [](const std::vector<Qz_WString>& v) {
    Names out;
    for (const Qz_WString& t : v) out.push_back(t.GetString());
    return out;
  };
  EXPECT_EQ(Names({L"id", L"total", L"name", L"region (const)"}), texts(c.Available()));
  // Add takes positions in the Available list. {2, 0} chooses name and then id; {0, 3} then finds
  // id chosen already and adds only region, which gives name, id, region.
  c.Add({2, 0});
  c.Add({0, 3});
  EXPECT_EQ(Names({L"name", L"id", L"region (const)"}), texts(c.Chosen()));
  Qz_Dataset layout = c.BuildLayout();
  EXPECT_EQ(std::wstring(L"out1"), layout.GetId().GetString());
  ASSERT_EQ(2, layout.GetNormalColCount());
  EXPECT_EQ(std::wstring(L"id"), layout.GetColID(0).GetString());  // the service dataset's order
  EXPECT_EQ(std::wstring(L"name"), layout.GetColID(1).GetString());
  EXPECT_EQ(40, layout.GetColInfo(1)->GetSize());
  ASSERT_EQ(1, layout.GetConstCount());
  // Constants are numbered after the normal columns: with two normal columns (0 and 1) the first
  // constant has column index 2, but index 0 for GetConstValue.
  EXPECT_EQ(std::wstring(L"region"), layout.GetColID(2).GetString());
  ASSERT_NE(nullptr, layout.GetConstValue(0));
  EXPECT_EQ(std::wstring(L"North"), layout.GetConstValue(0)->ToString().GetString());
  EXPECT_EQ(0, layout.GetRowCount());
  // Remove takes positions in the Chosen list as it was before the call. From name, id, region the
  // positions 0 and 2 go and id stays; counting again after the first removal would miss region.
  c.Remove({0, 2});
  EXPECT_EQ(Names({L"id"}), texts(c.Chosen()));
  c.AddAll();
  EXPECT_EQ(texts(c.Available()), texts(c.Chosen()));
  c.Remove({0, 1, 2, 3});
  EXPECT_EQ(0, c.BuildLayout().GetColCount());
}

}  // namespace
