// Helpers of the project model's tests: services that record what the model
// prints and shows, with a program folder of the test's own.
#pragma once
#include <mfclayer.h>
#include <qz/QzXml.h>

#include <string>
#include <vector>

#include "NxdShellServices.h"
#include "shell_test_util.h"

namespace modeltest {

class RecordingServices : public NxdShellServices {
 public:
  explicit RecordingServices(const std::wstring& programFolder) : folder_(programFolder.c_str()) {
    if (folder_.Right(1) != L"\\") folder_ += L"\\";
    SetShellServices(this);
  }
  ~RecordingServices() override { SetShellServices(nullptr); }

  CString GetProgramFolder() override { return folder_; }
  UINT GetDefaultCodePage() override { return defaultCodePage; }
  int IsMakeBak() override { return makeBak; }
  void PrintMessage(LPCWSTR text) override { printed.push_back(text); }
  void ShowWarning(LPCWSTR text) override { warnings.push_back(text); }
  const Qz_XmlDOM* GetStartXmlTemplate() override { return startTemplate; }
  void AddSplitProject(LPCWSTR name) override { split.push_back(name); }
  BOOL GetApplicationGroups(std::vector<ProjectGroupItem*>& roots) override {
    if (!hasTree) return FALSE;
    roots = groups;
    return TRUE;
  }

  // Whether a printed line or a warning holds the text.
  bool Printed(LPCWSTR part) const { return Holds(printed, part); }
  bool Warned(LPCWSTR part) const { return Holds(warnings, part); }

  UINT defaultCodePage = 949;
  int makeBak = 0;
  const Qz_XmlDOM* startTemplate = nullptr;
  bool hasTree = false;
  std::vector<ProjectGroupItem*> groups;
  std::vector<CString> printed, warnings, split;

 private:
  static bool Holds(const std::vector<CString>& lines, LPCWSTR part) {
    for (const CString& l : lines)
      if (l.Find(part) >= 0) return true;
    return false;
  }
  CString folder_;
};

// The shared fixture project beside the test programs.
inline std::filesystem::path FixtureFolder() {
  return std::filesystem::current_path() / L"tests" / L"fixture" / L"project";
}

// A copy of the fixture project in folder.
inline void CopyFixture(const std::filesystem::path& folder) {
  std::filesystem::copy(FixtureFolder(), folder, std::filesystem::copy_options::recursive);
}

// The probe program of these tests, beside them.
inline std::wstring ProbePath() { return (std::filesystem::current_path() / L"tests" / L"nxd_model_probe.exe").wstring(); }

}  // namespace modeltest
