// The adaptor scan over a folder of our fake plug-ins: only named or
// pattern-matching DLLs are asked, the browser plug-in never.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "NxdAdaptorScan.h"

namespace {

std::wstring FakeFolder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return (std::filesystem::path(path).parent_path() / L"fake_adaptors").wstring();
}

}  // namespace

TEST(AdaptorScan, CandidateNames) {
  const NxdNameModuleList named = {{L"SVN", L"ListedTool"}, {L"CVS", L"NxdSCMAdpCVS"}};
  struct {
    const wchar_t* file;
    bool candidate;
  } rows[] = {
      {L"NxdSCMAdpCVS320U.dll", true}, {L"nxdscmadpx.DLL", true},     {L"ListedTool320U.dll", true},
      {L"ListedTool.dll", true},       {L"listedtoolu.dll", true},    {L"ListedToolX.dll", false},
      {L"Stray.dll", false},           {L"npVelquin320U.dll", false}, {L"NxdSCMAdp.dll", false},
      {L"NxdSCMAdpCVS320U.exe", false}, {L"..\\NxdSCMAdpCVS.dll", false},
  };
  for (auto& row : rows) EXPECT_EQ(row.candidate, IsScmAdaptorCandidate(row.file, named)) << row.file;
}

TEST(AdaptorScan, ScansTheFolder) {
  NxdOptions opt;
  opt.scmAdaptors = {{L"SVN", L"ListedTool"}};
  opt.scmType = L"svn";
  opt.useScm = 1;
  NxdAdaptorScanResult result;
  ASSERT_EQ(1, ScanScmAdaptors(FakeFolder(), opt, result));
  ASSERT_TRUE(result.found);
  std::map<std::wstring, std::wstring> found;
  for (auto& a : result.adaptors) found[a.first] = a.second;
  EXPECT_EQ(2u, found.size());
  EXPECT_EQ(L"NxdSCMAdpFake320U.dll", found[L"CVS"]);
  EXPECT_EQ(L"ListedTool320U.dll", found[L"SVN"]);
  EXPECT_EQ(0u, found.count(L"Harvest"));  // Stray.dll answers, but is never asked
  EXPECT_EQ(0u, found.count(L"MaxPlus"));  // the browser plug-in
  EXPECT_EQ(L"ListedTool320U.dll", result.configuredModule);
  EXPECT_EQ(result.adaptors, opt.scmAdaptors);
  EXPECT_EQ(1, opt.useScm);
  // A folder without adaptors turns source control off; one that cannot be listed changes nothing.
  NxdAdaptorScanResult none;
  none.configuredModule = L"kept";
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::filesystem::path empty = std::filesystem::path(temp) / L"nxd_no_adaptors";
  std::filesystem::create_directories(empty);
  ASSERT_EQ(1, ScanScmAdaptors(empty.wstring(), opt, none));
  EXPECT_FALSE(none.found);
  EXPECT_EQ(0, opt.useScm);
  EXPECT_EQ(L"kept", none.configuredModule);
  std::filesystem::remove_all(empty);
  opt.scmAdaptors = {{L"X", L"Y"}};
  EXPECT_EQ(0, ScanScmAdaptors((empty / L"missing").wstring(), opt, none));
  EXPECT_EQ(1u, opt.scmAdaptors.size());
}
