// The report component in the designer program Nxd320U.exe as a user starts
// it, on a copy of the fixture project whose registry has the component: the
// component placed from its toolbox command with a click on the main form
// shows the stand-in viewer, its rows stand in the property bar (the
// screenshot), and the saved form holds it.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <mfclayer_res.h>
#include <qz/QzXml.h>

#include <filesystem>
#include <string>

#include "program_test_util.h"

using namespace nxdprogram;
namespace fs = std::filesystem;

namespace {

const UINT kOpenItem = 32095;
const UINT kComponentCommandFirst = 55001;
const int kCanvasMargin = 8;
const char kEntry[] =
    "\t\t<Component Id=\"Report\" Name=\"QzAxUbiReport\" Module=\"QzAxUbiReport\" Version=\"1000\" Image=\"14\" "
    "Title=\"Report\" Width=\"300\" Height=\"180\"/>\n";

std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += (char)c;
  return s;
}

// The toolbox command of a Container entry: 55001 + its place.
UINT ToolCommand(const fs::path& startXml, const wchar_t* id) {
  Qz_XmlDOM doc;
  std::string bytes = ReadBytes(startXml.wstring());
  if (!doc.LoadXML(bytes.data(), (int)bytes.size())) return 0;
  Qz_DOMElement* e = doc.FindTagRecurs(L"Container");
  for (int i = 0; e && i < e->GetChildElementCount(); ++i)
    if (e->GetChildElement(i)->GetAttrStr(L"Id").CompareNoCase(id) == 0) return kComponentCommandFirst + i;
  return 0;
}

HWND ChildByText(HWND parent, const wchar_t* text) {
  struct Find {
    const wchar_t* text;
    HWND found;
  } find{text, nullptr};
  ::EnumChildWindows(
      parent,
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = (Find*)p;
        if (vqtest::WindowText(w) != f->text || !::IsWindowVisible(w)) return TRUE;
        f->found = w;
        return FALSE;
      },
      (LPARAM)&find);
  return find.found;
}

// The window of the stand-in viewer inside the canvas, found by its class.
HWND ViewerWindow(HWND canvas) {
  HWND found = nullptr;
  ::EnumChildWindows(
      ::GetParent(canvas),
      [](HWND w, LPARAM p) -> BOOL {
        if (vqtest::ClassOf(w).find(L"QzAx") == std::wstring::npos || !::IsWindowVisible(w)) return TRUE;
        *(HWND*)p = w;
        return FALSE;
      },
      (LPARAM)&found);
  return found;
}

std::string ReportLine(const std::string& text) {
  size_t at = text.find("<Report Id=\"Report0\"");
  if (at == std::string::npos) return std::string();
  return text.substr(at, text.find('\n', at) - at);
}

TEST(DesignerReport, PlacedFromTheToolboxShowsTheViewerAndIsSaved) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const fs::path folder = fs::path(temp) / (L"nxd_report_" + std::to_wstring(::GetCurrentProcessId()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::wstring bin = ProgramFolderOfTests();
  for (const wchar_t* file : {L"Nxd320U.exe", L"DaDorIde320D.dll", L"QzAxCommon320U.dll", L"QzAxUbiReport320U.dll"})
    ASSERT_TRUE(::CopyFileW((bin + L"\\" + file).c_str(), (folder / file).c_str(), FALSE)) << Narrow(file);
  const fs::path project = folder / L"project";
  fs::copy(fs::path(bin) / L"tests" / L"fixture" / L"project", project, fs::copy_options::recursive);
  const fs::path startXml = project / L"start.xml", formFile = project / L"forms" / L"main.xml";
  // The project registers the component as the add-component dialog writes it.
  std::string start = ReadBytes(startXml.wstring());
  const size_t end = start.find("\t</Container>");
  ASSERT_NE(end, std::string::npos);
  start.insert(end, kEntry);
  WriteBytes(startXml.wstring(), start);
  WriteBytes((folder / L"Nxd_Project_new.xml").wstring(),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Fixture\" desc=\"report\">"
             "<device name=\"PC\" cimain=\"" + Narrow(startXml.wstring()) + "\"/></project></projectlist>\r\n");
  const UINT reportTool = ToolCommand(startXml, L"Report");
  ASSERT_NE(0u, reportTool);
  const std::string original = ReadBytes(formFile.wstring());

  Designer nxd(folder.wstring());
  ASSERT_TRUE(nxd.Start());
  OpenFixtureProject(nxd);
  if (HasFatalFailure()) return;
  std::vector<HWND> trees = ExplorerTrees(nxd);
  ASSERT_EQ(trees.size(), 4u);
  RemoteTree apps(trees[0], nxd.Process());
  HTREEITEM form = FixtureMainForm(apps);
  ASSERT_NE(form, nullptr);
  apps.Send(TVM_SELECTITEM, TVGN_CARET, (LPARAM)form);
  ::PostMessageW(nxd.Frame(), WM_COMMAND, kOpenItem, 0);
  HWND canvas = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (canvas = ChildByText(nxd.Frame(), L"ForeCanvas")) != nullptr; },
                                kStartTimeoutMs));
  vqtest::PumpFor(500);

  // Placed: the component's tool, a click on the form's empty place.
  ::PostMessageW(nxd.Frame(), WM_COMMAND, reportTool, 0);
  vqtest::PumpFor(200);
  const POINT at{380 + kCanvasMargin, 270 + kCanvasMargin};
  POINT screen = vqtest::ClientToScreenPt(canvas, at);
  ::SetCursorPos(screen.x, screen.y);
  vqtest::PostMouse(canvas, WM_LBUTTONDOWN, at, MK_LBUTTON);
  vqtest::PostMouse(canvas, WM_LBUTTONUP, at, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ViewerWindow(canvas) != nullptr; }, 10000))
      << "the stand-in viewer's window on the form; " << Narrow(nxd.PaneText(1004));
  vqtest::PumpFor(800);
  vqtest::CaptureWindowPng(nxd.Frame(), bin + L"\\reportcomponent_designer.png");

  // Saved: the old file with the component's line.
  EXPECT_TRUE(nxd.SaveWhenChanged(kStartTimeoutMs));
  const std::string placed = ReadBytes(formFile.wstring());
  const std::string line = ReportLine(placed);
  ASSERT_FALSE(line.empty()) << "the component in the saved form; " << Narrow(nxd.PaneText(1004));
  for (const char* attr : {"Width=\"300\"", "Height=\"180\""}) EXPECT_NE(line.find(attr), std::string::npos) << line;
  // Reserved rows, values equal to their defaults and the edges that follow
  // from the place and size (as for every other component) are not written.
  for (const char* attr : {"execType", "resource", "fileURL", "Right=", "Bottom="})
    EXPECT_EQ(line.find(attr), std::string::npos) << line;
  std::string without = placed;
  const size_t lineStart = without.rfind('\n', without.find("<Report Id=\"Report0\"")) + 1;
  without.erase(lineStart, without.find('\n', lineStart) + 1 - lineStart);
  EXPECT_EQ(original, without);

  EXPECT_TRUE(nxd.Close());
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
