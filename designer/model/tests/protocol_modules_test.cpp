// Protocol-module loading over the test frame modules.
#include <gtest/gtest.h>

#include <qz/QzFrameLib.h>
#include <qz/QzXml.h>

#include <filesystem>
#include <string>

#include "NxdProtocolModules.h"
#include "shell_test_util.h"

namespace {

std::wstring ModulesFolder() { return (shelltest::TestProgramFolder() / L"frame_modules").wstring(); }

// GetModuleHandleW adds no reference, so asking does not itself keep a DLL in the process. With
// the full path, a module of the same name from another folder does not count.
bool Loaded(const wchar_t* file) {
  return GetModuleHandleW((ModulesFolder() + L"\\" + file).c_str()) != nullptr;
}

}  // namespace

// The endings do not come off evenly: ABC310u.DLL loses both the digits and the u, while
// ABC320U.dll loses only the U. 311.dll and .dll pin the names that would otherwise be reduced to
// nothing.
TEST(ProtocolModules, NameReduction) {
  struct Case {
    const wchar_t* file;
    const wchar_t* name;
  } cases[] = {
      {L"QzHttpAdp320U.dll", L"QzHttpAdp"}, {L"ABC320U.dll", L"ABC320"},   {L"ABC311.dll", L"ABC"},
      {L"ABC310u.DLL", L"ABC"},             {L"NetLu.dll", L"Net"},        {L"NetL.dll", L"Net"},
      {L"Net.dll", L"Net"},                 {L"311.dll", L"311"},          {L".dll", L".dll"},
      {L"QzHttpAdp.dll", L"QzHttpAdp"}, {L"QzHttpAdpX320.dll", L"QzHttpAdpX"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.name, ReduceProtocolModuleName(c.file)) << c.file;
}

// The modules a project's Protocols name: the HTTP adaptor from the
// program folder, the entries (lower-cased) from the component folder.
TEST(ProtocolModules, FilesOfAProject) {
  const char xml[] =
      "<ConnectGroup><Protocols><Protocol Id=\"1\" Name=\"abc\"/><Protocol Name=\"VazadoDudiz\"/>"
      "<Protocol Name=\"Abc320\"/><Protocol Name=\"abc320U\"/><Protocol Name=\"x.dll\"/>"
      "<Protocol Name=\"QZHTTPADP320U\"/><Protocol Id=\"noname\"/></Protocols></ConnectGroup>";
  Qz_XmlDOM doc;
  ASSERT_TRUE(doc.LoadXML(xml, (int)strlen(xml)));
  std::wstring got;
  for (const NxdProtocolModuleFile& m : ProjectProtocolModules(&doc, L"P", L"C")) got += m.folder + L"\\" + m.file + L" ";
  // The list follows the order of the Protocol entries, and repeats are not merged: abc and Abc320
  // both give abc320U.dll. A bare name can gain 320U (abc) or only U (VazadoDudiz), and x.dll
  // stays as it is. The entry that names the adaptor again and the one with no Name add nothing.
  EXPECT_EQ(got, L"P\\QzHttpAdp320U.dll C\\abc320U.dll C\\vazadodudizU.dll C\\abc320U.dll C\\abc320u.dll C\\x.dll ");
  // No Protocols, or no Start XML: the HTTP adaptor alone.
  Qz_XmlDOM empty;
  ASSERT_TRUE(empty.LoadXML("<ConnectGroup/>", 15));
  EXPECT_EQ(ProjectProtocolModules(&empty, L"P", L"C").size(), 1u);
  EXPECT_EQ(ProjectProtocolModules(nullptr, L"P", L"C").size(), 1u);
}

TEST(ProtocolModules, LoadsFrameModulesOnly) {
  const std::wstring folder = ModulesFolder();
  NxdProtocolModules modules;
  // Refused before anything is loaded: the loader would add ".dll" itself.
  EXPECT_EQ(nullptr, modules.LoadProtocolModule(folder, L"AlphaNet320U"));
  EXPECT_FALSE(Loaded(L"AlphaNet320U.dll"));
  // A null result alone is not enough: a refused file must also be out of the process and must not
  // stay behind as the last loader.
  for (const wchar_t* refused : {L"BetaView320U.dll", L"GammaLib.dll", L"DeltaPlain.dll", L"Missing.dll"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(nullptr, modules.LoadProtocolModule(folder, refused));
    EXPECT_FALSE(Loaded(refused));
    EXPECT_EQ(nullptr, NxdProtocolModules::LastLoader());
  }
  EXPECT_EQ(0u, modules.Count());

  CAdaptorModule* alpha = modules.LoadProtocolModule(folder, L"AlphaNet320U.dll");
  ASSERT_NE(nullptr, alpha);
  EXPECT_EQ(L"AlphaNet320", alpha->Name());
  EXPECT_EQ(L"module00", alpha->ObjectName());
  EXPECT_EQ(alpha->Loader(), NxdProtocolModules::LastLoader());
  EXPECT_NE(nullptr, alpha->FrameObject());
  CAdaptorModule* epsilon = modules.LoadProtocolModule(folder, L"EpsilonNet311.dll");
  ASSERT_NE(nullptr, epsilon);
  EXPECT_EQ(L"EpsilonNet", epsilon->Name());
  EXPECT_EQ(L"module01", epsilon->ObjectName());
  // The same file in other letter case gives a further module object with the next number, not
  // alpha again.
  CAdaptorModule* third = modules.LoadProtocolModule(folder, L"alphanet320u.DLL");
  ASSERT_NE(nullptr, third);
  EXPECT_EQ(L"module02", third->ObjectName());
  EXPECT_EQ(1, third->Loader()->GetObjectCount());
  EXPECT_TRUE(Loaded(L"EpsilonNet311.dll"));

  // Windows unloads a DLL only when its last reference goes, so one load of AlphaNet320U.dll left
  // unreleased here would keep Loaded true below.
  modules.Clear();
  EXPECT_EQ(nullptr, NxdProtocolModules::LastLoader());
  EXPECT_FALSE(Loaded(L"AlphaNet320U.dll"));
  EXPECT_FALSE(Loaded(L"EpsilonNet311.dll"));
}
