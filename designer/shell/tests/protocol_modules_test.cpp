// Protocol-module loading over the test frame modules.
#include <gtest/gtest.h>

#include <qz/QzFrameLib.h>

#include <filesystem>
#include <string>

#include "NxdProtocolModules.h"
#include "shell_test_util.h"

namespace {

// Checks how protocol modules are named, loaded and released, using real DLLs from the
// frame_modules folder beside the test program. Refused files come first, so that the object
// numbers of the accepted ones show that a refusal uses none up. Every load goes through one
// NxdProtocolModules object, and clearing it must unload the DLLs again.
std::wstring ModulesFolder() { return (shelltest::TestProgramFolder() / L"frame_modules").wstring(); }

// GetModuleHandleW adds no reference, so asking does not keep a DLL loaded. The full path keeps a
// module of the same name from another folder out of the answer.
bool Loaded(const wchar_t* file) {
  return GetModuleHandleW((ModulesFolder() + L"\\" + file).c_str()) != nullptr;
}

}  // namespace

TEST(ProtocolModules, NameReduction) {
  // The version ending is not cut alike for all names: QzHttpAdp320U loses "320U", ABC320U only
  // the "U". Where cutting would leave nothing, as in 311.dll, the name stays.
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

TEST(ProtocolModules, LoadsFrameModulesOnly) {
  const std::wstring folder = ModulesFolder();
  NxdProtocolModules modules;
  // Refused before anything is loaded: the loader would add ".dll" itself.
  EXPECT_EQ(nullptr, modules.LoadProtocolModule(folder, L"AlphaNet320U"));
  EXPECT_FALSE(Loaded(L"AlphaNet320U.dll"));
  for (const wchar_t* refused : {L"BetaView320U.dll", L"GammaLib.dll", L"DeltaPlain.dll", L"Missing.dll"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(nullptr, modules.LoadProtocolModule(folder, refused));
    // A refused file must not stay loaded, even if it had to be loaded to be examined.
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
  // The same file in other letters is not merged with the first load: it gets a module of its own
  // with the next number, and its loader has one object.
  CAdaptorModule* third = modules.LoadProtocolModule(folder, L"alphanet320u.DLL");
  ASSERT_NE(nullptr, third);
  EXPECT_EQ(L"module02", third->ObjectName());
  EXPECT_EQ(1, third->Loader()->GetObjectCount());
  EXPECT_TRUE(Loaded(L"EpsilonNet311.dll"));

  modules.Clear();
  EXPECT_EQ(nullptr, NxdProtocolModules::LastLoader());
  // This file was loaded twice, so it is gone only if Clear gives back both loads.
  EXPECT_FALSE(Loaded(L"AlphaNet320U.dll"));
  EXPECT_FALSE(Loaded(L"EpsilonNet311.dll"));
}
