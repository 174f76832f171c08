// Helpers of the designer's tests that open the component template editor
// or the protocol editor in the running main frame.
#pragma once
#include <VqTestSupport.h>

#include <filesystem>
#include <functional>
#include <string>

#include "CDlgEditCompTemplate.h"
#include "MainFrm.h"
#include "NxdExplorerItems.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "resource.h"
#include "shell_test_util.h"

namespace designertest {

// A copy of the fixture project in folder's "project", the component entry
// (a Start XML line) added to its Container, opened as name. Fatal
// failures when it cannot be made.
inline void OpenFixtureWithComponent(const std::filesystem::path& folder, const wchar_t* name, const char* entry,
                                     ProjectRecord** opened) {
  modeltest::CopyFixture(folder / L"project");
  const std::filesystem::path start = folder / L"project" / L"start.xml";
  std::string xml = shelltest::ReadBytes(start);
  const size_t end = xml.find("</Container>");
  ASSERT_NE(std::string::npos, end);
  xml.insert(end, std::string("\t") + entry + "\r\n\t");
  shelltest::WriteBytes(start, xml);
  fwtest::OpenProject(start, name, opened);
}

// The frame's "Edit Component Template" with the editor driven by step;
// whether it was driven (and not ended by the time-out).
inline bool EditComponentTemplates(const std::function<void(HWND, CDlgEditCompTemplate*)>& step) {
  vqtest::WindowQuery q;
  q.className = L"#32770";
  q.caption = L"Component Template";
  vqtest::DialogDriver driver(q, [&](HWND dialog) {
    step(dialog, static_cast<CDlgEditCompTemplate*>(CWnd::FromHandlePermanent(dialog)));
  }, 30000);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_COMPONENT_TEMPLATE);
  vqtest::PumpFor(100);
  return driver.Driven() && !driver.TimedOut();
}

// The test protocol adaptors in root's "program" (the HTTP one) and
// "components" (the local-database one) folders.
inline void CopyProtocolAdaptors(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  fs::path adaptors = fs::current_path() / L"tests" / L"protocol_adaptors";
  fs::create_directories(root / L"program");
  fs::create_directories(root / L"components");
  fs::copy_file(adaptors / L"QzHttpAdp320u.dll", root / L"program" / L"QzHttpAdp320u.dll");
  fs::copy_file(adaptors / L"VaZadoDUDiz320u.dll", root / L"components" / L"VaZadoDUDiz320u.dll");
}

// The names under the explorer's Protocols branch, joined by commas.
inline std::wstring ProtocolBranch() {
  CNxdTreeView* data = g_pMainFrame->GetProjectBar().GetDataTree();
  HTREEITEM protocols = data ? data->FindItem(TVI_ROOT, kExpProtocols, nullptr, FALSE) : nullptr;
  std::wstring names;
  for (HTREEITEM c = protocols ? data->GetChildItem(protocols) : nullptr; c; c = data->GetSiblingItem(c, FALSE))
    names += (names.empty() ? L"" : L",") + std::wstring((LPCWSTR)data->GetItemText(c));
  return names;
}

}  // namespace designertest
