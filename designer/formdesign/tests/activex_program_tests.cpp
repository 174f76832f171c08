// The fixture project's test ActiveX control in the designer program
// Nxd320U.exe as a user starts it, on a copy of the fixture project: the
// Clock placed with its toolbox command and a click on the form, saved; its
// property pages from its verb, a typed caption and OK, saved with the
// caption; Undo and a save give the first file back byte for byte.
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

const UINT kOpenItem = 32095, kSave = 32069, kEditUndo = 57643;
const UINT kComponentCommandFirst = 55001, kVerbCommandFirst = 56000;
const int kCanvasMargin = 8, kPageCaptionEdit = 101;

std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += (char)c;
  return s;
}

// The toolbox command of a registry entry: its place among the Start XML's
// Container entries, then its ActiveX entries.
UINT ToolCommand(const fs::path& startXml, const wchar_t* id) {
  Qz_XmlDOM doc;
  std::string bytes = ReadBytes(startXml.wstring());
  if (!doc.LoadXML(bytes.data(), (int)bytes.size())) return 0;
  int n = 0;
  for (const wchar_t* section : {L"Container", L"ActiveX"}) {
    Qz_DOMElement* e = doc.FindTagRecurs(section);
    for (int i = 0; e && i < e->GetChildElementCount(); ++i, ++n)
      if (e->GetChildElement(i)->GetAttrStr(L"Id").CompareNoCase(id) == 0) return kComponentCommandFirst + n;
  }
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

// The focus to a window of the designer's thread.
void FocusIn(HWND w) {
  const DWORD thread = ::GetWindowThreadProcessId(w, nullptr);
  ::AttachThreadInput(::GetCurrentThreadId(), thread, TRUE);
  ::SetFocus(w);
  ::AttachThreadInput(::GetCurrentThreadId(), thread, FALSE);
}

// The line of the form file that holds the placed control.
std::string ClockLine(const std::string& text) {
  size_t at = text.find("<Clock Id=\"Clock0\"");
  if (at == std::string::npos) return std::string();
  return text.substr(at, text.find('\n', at) - at);
}

TEST(DesignerActiveX, PlacedEditedThroughItsPagesUndoneAndSaved) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const fs::path folder = fs::path(temp) / (L"nxd_axprogram_" + std::to_wstring(::GetCurrentProcessId()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::wstring bin = ProgramFolderOfTests();
  // The program and the component modules of its folder (the component
  // folder of a project that names none).
  for (const wchar_t* file : {L"Nxd320U.exe", L"DaDorIde320D.dll", L"QzAxCommon320U.dll"})
    ASSERT_TRUE(::CopyFileW((bin + L"\\" + file).c_str(), (folder / file).c_str(), FALSE)) << Narrow(file);
  const fs::path project = folder / L"project";
  fs::copy(fs::path(bin) / L"tests" / L"fixture" / L"project", project, fs::copy_options::recursive);
  const fs::path startXml = project / L"start.xml", formFile = project / L"forms" / L"main.xml";
  WriteBytes((folder / L"Nxd_Project_new.xml").wstring(),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Fixture\" desc=\"ax\">"
             "<device name=\"PC\" cimain=\"" + Narrow(startXml.wstring()) + "\"/></project></projectlist>\r\n");
  const UINT clockTool = ToolCommand(startXml, L"Clock");
  ASSERT_NE(0u, clockTool);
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

  // Saves once the form's caption shows the edits before, and reads the file.
  auto save = [&](std::string& text) {
    const bool saved = nxd.SaveWhenChanged(kStartTimeoutMs);
    text = ReadBytes(formFile.wstring());
    return saved;
  };
  // Placed: the Clock's tool, a click on the form; saved, the file is the
  // old one with the control's line.
  ::PostMessageW(nxd.Frame(), WM_COMMAND, clockTool, 0);
  vqtest::PumpFor(200);
  const POINT at{400 + kCanvasMargin, 280 + kCanvasMargin};
  POINT screen = vqtest::ClientToScreenPt(canvas, at);
  ::SetCursorPos(screen.x, screen.y);
  vqtest::PostMouse(canvas, WM_LBUTTONDOWN, at, MK_LBUTTON);
  vqtest::PostMouse(canvas, WM_LBUTTONUP, at, 0);
  vqtest::PumpFor(800);
  std::string placed;
  EXPECT_TRUE(save(placed));
  vqtest::CaptureWindowPng(nxd.Frame(), bin + L"\\activex_program_placed.png");
  ASSERT_FALSE(ClockLine(placed).empty()) << "the Clock in the saved form; " << Narrow(nxd.PaneText(1004));
  EXPECT_NE(std::string::npos, ClockLine(placed).find("PersistData=\"")) << ClockLine(placed);
  std::string withoutClock = placed;
  const size_t line = withoutClock.rfind('\n', withoutClock.find("<Clock Id=\"Clock0\""));
  withoutClock.erase(line + 1, withoutClock.find('\n', line + 1) - line);
  EXPECT_EQ(original, withoutClock);

  // Its verb "&Properties...": the pages, a typed caption, then a button.
  auto throughThePages = [&](const wchar_t* caption, UINT button, const wchar_t* shot) {
    ::PostMessageW(nxd.Frame(), WM_COMMAND, kVerbCommandFirst + 1, 0);
    HWND pages = nxd.WaitTop(L"Clock0 Properties", kStartTimeoutMs);
    ASSERT_NE(pages, nullptr) << "the property frame of the Clock";
    HWND edit = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil([&] {
      ::EnumChildWindows(
          pages,
          [](HWND w, LPARAM p) -> BOOL {
            if (::GetDlgCtrlID(w) != kPageCaptionEdit || vqtest::ClassOf(w) != L"Edit") return TRUE;
            *(HWND*)p = w;
            return FALSE;
          },
          (LPARAM)&edit);
      return edit != nullptr;
    }, 5000));
    ::SendMessageW(edit, WM_SETTEXT, 0, (LPARAM)caption);
    vqtest::PumpFor(300);
    if (shot) vqtest::CaptureWindowPng(nxd.Frame(), bin + L"\\" + shot);
    ::PostMessageW(pages, WM_COMMAND, button, 0);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(pages); }, 10000));
    vqtest::PumpFor(300);
  };
  // Cancel: nothing changed, the save writes the same file.
  throughThePages(L"Porch", IDCANCEL, nullptr);
  if (HasFatalFailure()) return;
  EXPECT_FALSE(nxd.ActiveDocumentChanged()) << nxd.ActiveDocumentCaption();
  ::PostMessageW(nxd.Frame(), WM_COMMAND, kSave, 0);
  vqtest::PumpFor(800);
  EXPECT_EQ(placed, ReadBytes(formFile.wstring()));
  // OK: saved with the typed caption.
  throughThePages(L"Hall", IDOK, L"activex_program_pages.png");
  if (HasFatalFailure()) return;
  std::string edited;
  EXPECT_TRUE(save(edited));
  EXPECT_NE(std::string::npos, ClockLine(edited).find("Caption=\"Hall\"")) << ClockLine(edited);
  EXPECT_NE(ClockLine(placed), ClockLine(edited));

  // Undo gives the placed control back; saved, the file is the first one again.
  // A click on the form's empty place gives the design page the focus.
  const POINT empty{100 + kCanvasMargin, 330 + kCanvasMargin};
  FocusIn(canvas);
  vqtest::PostMouse(canvas, WM_LBUTTONDOWN, empty, MK_LBUTTON);
  vqtest::PostMouse(canvas, WM_LBUTTONUP, empty, 0);
  vqtest::PumpFor(500);
  ::PostMessageW(nxd.Frame(), WM_COMMAND, kEditUndo, 0);
  vqtest::PumpFor(500);
  std::string undone;
  EXPECT_TRUE(save(undone));
  EXPECT_EQ(placed, undone) << ClockLine(undone);

  // Closing asks nothing: everything is saved.
  EXPECT_TRUE(nxd.Close());
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
