// The start shared by the benchmarks that run the designer's main frame in
// their own process: the program folder as working folder, the frame with the
// test components, and a fresh copy of the fixture project.
#pragma once
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <VqTestSupport.h>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdProject.h"

namespace benchframe {

// The line of one figure next to its baseline and their ratio.
inline void Line(const char* name, double figure, double baseline, double ratio)
{
  std::printf("%s: %.4f %.4f %.2f\n", name, figure, baseline, ratio);
}

inline void Line(const char* name, double figure, double baseline)
{
  Line(name, figure, baseline, baseline > 0 ? figure / baseline : 0.0);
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

// Opens the project of a Start XML in the explorer under name and waits
// (at most a minute) until it is open; its record, or null.
inline ProjectRecord* OpenProject(const std::filesystem::path& startXml, const wchar_t* name)
{
  ProjectRecord* record = new ProjectRecord;
  record->m_strName = name;
  record->m_strStartXml = startXml.wstring().c_str();
  record->m_strDevice = L"PC";
  const int index = g_pMainFrame->GetBarHost().GetProjectList()->Add(record);
  if (!g_pMainFrame->GetProjectBar().m_hWnd) g_pMainFrame->SendMessage(WM_COMMAND, ID_PANE_PROJECT);
  CBarProject& projects = g_pMainFrame->GetProjectBar();
  if (index < 0 || projects.OpenProject(index) != 1 ||
      !vqtest::PumpUntil([&] { return projects.GetCurrentProject() == record && projects.GetLoadingProject() == -1; },
                         60000))
    return nullptr;
  return record;
}

}  // namespace benchframe
