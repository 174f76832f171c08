// The start shared by the benchmarks that run the designer's main frame in
// their own process: the program folder as working folder, the frame with the
// test components, and a fresh copy of the fixture project.
#pragma once
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "MainFrm.h"
#include "NxdApp.h"

namespace benchframe {

// The line of one figure next to its baseline and their ratio.
inline void Line(const char* name, double figure, double baseline)
{
  std::printf("%s: %.4f %.4f %.2f\n", name, figure, baseline, baseline > 0 ? figure / baseline : 0.0);
}

// Starts the frame and copies the fixture project to a temporary folder
// named after tag; the copy's folder, or empty with the reason on stderr.
inline std::filesystem::path Start(const wchar_t* tag)
{
  namespace fs = std::filesystem;
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  const fs::path programFolder = fs::path(exe).parent_path();
  SetCurrentDirectoryW(programFolder.c_str());
  const fs::path fixture = programFolder / L"tests" / L"fixture" / L"project";
  if (!fs::exists(fixture / L"start.xml")) {
    std::fprintf(stderr, "%ls: the fixture project is not beside the program\n", tag);
    return fs::path();
  }
  if (!theApp.InitInstance() || !g_pMainFrame) {
    std::fprintf(stderr, "%ls: the main frame could not be made\n", tag);
    return fs::path();
  }
  theApp.m_componentFolder = (programFolder / L"tests" / L"testcomp").wstring();
  GetPlatformGlobalMng()->Init(theApp.m_componentFolder.c_str());
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const fs::path folder = fs::path(tmp) / (std::wstring(tag) + L"_" + std::to_wstring(GetCurrentProcessId()));
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  fs::copy(fixture, folder / L"project", fs::copy_options::recursive);
  return folder;
}

}  // namespace benchframe
