// The protocol editor's adaptor modules over the test frame modules: only
// protocol adaptors kept, the HTTP adaptor taken from the program folder by
// its full path, the cache of adaptor files and its unsafe names; the module
// found for a Name, the driver pairs, new IDs and deletable rows.
#include <gtest/gtest.h>
#include <qz/QzXml.h>

#include <cstring>
#include <filesystem>

#include "NxdProtocolEdit.h"
#include "shell_test_util.h"

namespace {

std::wstring ModulesFolder() { return (shelltest::TestProgramFolder() / L"frame_modules").wstring(); }

std::wstring Names(const NxdProtocolAdaptors& a) {
  std::wstring names;
  for (int i = 0; i < a.Count(); ++i) names += (i ? L"," : L"") + a.NameAt(i);
  return names;
}

std::wstring Join(const std::vector<std::wstring>& v) {
  std::wstring s;
  for (size_t i = 0; i < v.size(); ++i) s += (i ? L"," : L"") + v[i];
  return s;
}

}  // namespace

TEST(ProtocolEdit, AdaptorModulesRead) {
  shelltest::TempFolder program(L"protocol_program");
  std::filesystem::copy_file(std::filesystem::path(ModulesFolder()) / L"AlphaNet320U.dll",
                             program.path() / L"QzHttpAdp320u.dll");
  shelltest::TempFolder empty(L"protocol_empty");
  struct Case {
    std::wstring components, program;
    std::vector<std::wstring> cache;
    int count;
    const wchar_t *names, *cacheAfter;
  } cases[] = {
      {ModulesFolder(), program.path().wstring(), {}, 3, L"QzHttpAdp,AlphaNet,EpsilonNet",
       L"QzHttpAdp320u.dll,AlphaNet320U.dll,EpsilonNet311.dll"},
      // the system's search is never used: without it in the program folder
      // the HTTP adaptor is missing
      {ModulesFolder(), empty.path().wstring(), {}, 2, L"AlphaNet,EpsilonNet", L"AlphaNet320U.dll,EpsilonNet311.dll"},
      {empty.path().wstring(), empty.path().wstring(), {}, 0, L"", L""},
      // a filled cache replaces the listing; names with a folder are skipped
      {ModulesFolder(), program.path().wstring(),
       {L"EpsilonNet311.dll", L"..\\frame_modules\\AlphaNet320U.dll", (ModulesFolder() + L"\\AlphaNet320U.dll"),
        L"BetaView320U.dll"},
       2, L"QzHttpAdp,EpsilonNet", nullptr},
      {(program.path() / L"missing").wstring(), program.path().wstring(), {}, -1, L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.components + L" " + c.program);
    NxdProtocolAdaptors adaptors;
    std::vector<std::wstring> cache = c.cache;
    EXPECT_EQ(c.count, adaptors.Read(c.components, c.program, &cache));
    EXPECT_EQ(c.names, Names(adaptors));
    EXPECT_EQ(c.cacheAfter ? c.cacheAfter : Join(c.cache), Join(cache));
    if (c.count == 0) EXPECT_EQ(L"QzHttpAdp,VaZadoDUDiz", Join(adaptors.NameChoices()));
    if (c.count > 0) {
      EXPECT_EQ(Join(adaptors.NameChoices()), Names(adaptors));
      EXPECT_EQ(adaptors.At(adaptors.Count() - 1), adaptors.Find(L"epsilonnet320"));
      ASSERT_NE(nullptr, adaptors.At(0)->FrameObject());
    }
  }
}

TEST(ProtocolEdit, NamesFoundAndMade) {
  const std::vector<std::wstring> names = {L"QzHttpAdp", L"Va", L"VaZadoDUDiz", L"Net"};
  struct Find {
    const wchar_t* name;
    int index;
  } finds[] = {{L"VaZadoDUDiz320", 2}, {L"vazadodudiz", 2}, {L"va", 1}, {L"Vax", 1}, {L"QZHTTPADP", 0},
               {L"Ne", -1},            {L"", -1},           {L"Other", -1}};
  for (const Find& f : finds) EXPECT_EQ(f.index, NxdProtocolAdaptors::FindName(names, f.name)) << f.name;
  struct Module {
    const wchar_t *file, *name;
  } modules[] = {{L"VaZadoDUDiz320U.dll", L"VaZadoDUDiz"}, {L"QzHttpAdp320u.dll", L"QzHttpAdp"},
                 {L"NetLu.dll", L"Net"},                   {L"NetL.DLL", L"Net"},
                 {L"Abc330.dll", L"Abc"},                  {L"Abc311x320.dll", L"Abc"},
                 {L"u.dll", L"u"},                         {L"320.dll", L"320"}};
  for (const Module& m : modules) EXPECT_EQ(m.name, NxdProtocolAdaptors::ModuleName(m.file)) << m.file;
}

TEST(ProtocolEdit, DriversIdsAndDeletableRows) {
  const char text[] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Adaptors><Adaptor Name=\"SQLite\" Module=\"KestruneSqlite\"/>"
      "<Adaptor Name=\"ODBC\" Module=\"KestruneOdbc\"/><Adaptor Name=\"Odbc\" Module=\"Second\"/></Adaptors>";
  Qz_XmlDOM doc(65001);
  ASSERT_TRUE(doc.LoadXML(Qz_Buffer(text, (int)strlen(text))));
  NxdDriverList drivers = ReadDriverList(&doc);
  ASSERT_EQ(3u, drivers.size());
  EXPECT_EQ(L"KestruneOdbc", DriverModuleOf(drivers, L"odbc")) << "the first driver of the name";
  EXPECT_EQ(L"", DriverModuleOf(drivers, L"Oracle"));
  EXPECT_EQ(L"SQLite", DriverNameOf(drivers, L"kestrunesqlite"));
  EXPECT_EQ(L"", DriverNameOf(drivers, L"SQLite"));
  EXPECT_TRUE(ReadDriverList(nullptr).empty());

  std::vector<std::wstring> ids = {L"file", L"httpadp0", L"HttpAdp2"};
  for (const wchar_t* expected : {L"HttpAdp1", L"HttpAdp3", L"HttpAdp4"}) {
    ids.push_back(NewProtocolId(ids));
    EXPECT_EQ(expected, ids.back());
  }
  struct Row {
    int row;
    const wchar_t* id;
    bool deletable;
  } rows[] = {{0, L"abc", false}, {1, L"file", false}, {2, L"HTTP", false}, {3, L"https", false},
              {1, L"abc", true},  {4, L"httpsx", true}};
  for (const Row& r : rows) EXPECT_EQ(r.deletable, CanDeleteProtocolRow(r.row, r.id)) << r.row << r.id;
}
