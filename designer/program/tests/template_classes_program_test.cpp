// The running designer opens a form that names every component of the
// template of new projects: each is made by a module of the program folder,
// so the Output pane reports none of them; a tag no module knows is still
// reported.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <commctrl.h>
#include <mfclayer_res.h>
#include <shlobj.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_options_test_util.h"
#include "program_test_util.h"

namespace {

using namespace nxdprogram;
namespace fs = std::filesystem;

// The command number behind Open in the designer. The test posts it from another process, so it
// has to equal the designer's own value; with a different number no form opens and the test fails
// only after the 30 second wait below.
const UINT ID_NXD_OPEN_ITEM = 32095;
const int kMessagePaneEditor = 1004;

// Every tag of the template, in the template's order, then one that no
// module makes. The classes beyond the simple set and the containers lie
// at the top, where the screenshot shows them.
const char kEveryClass[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Window>\r\n"
    "\t<Form Id=\"every\" Title=\"Every class\" Width=\"760\" Height=\"680\">\r\n"
    "\t\t<Spin Id=\"Spin0\" Left=\"8\" Top=\"250\" Width=\"121\" Height=\"21\"/>\r\n"
    "\t\t<MaskEdit Id=\"MaskEdit0\" Left=\"136\" Top=\"250\" Width=\"121\" Height=\"21\"/>\r\n"
    "\t\t<Button Id=\"Button0\" Left=\"264\" Top=\"250\" Width=\"104\" Height=\"21\" Text=\"Button\"/>\r\n"
    "\t\t<Static Id=\"Static0\" Left=\"376\" Top=\"254\" Width=\"60\" Height=\"13\" Text=\"Static\"/>\r\n"
    "\t\t<Edit Id=\"Edit0\" Left=\"440\" Top=\"250\" Width=\"121\" Height=\"21\"/>\r\n"
    "\t\t<Shape Id=\"Shape0\" Left=\"480\" Top=\"128\" Width=\"65\" Height=\"65\"/>\r\n"
    "\t\t<Pie Id=\"Pie0\" Left=\"552\" Top=\"128\" Width=\"65\" Height=\"65\" EndAngle=\"270\"/>\r\n"
    "\t\t<Checkbox Id=\"Checkbox0\" Left=\"8\" Top=\"280\" Width=\"97\" Height=\"21\" Text=\"Check\"/>\r\n"
    "\t\t<FileDialog Id=\"FileDialog0\" Left=\"112\" Top=\"280\" Width=\"24\" Height=\"24\"/>\r\n"
    "\t\t<File Id=\"File0\" Left=\"144\" Top=\"280\" Width=\"24\" Height=\"24\"/>\r\n"
    "\t\t<List Id=\"List0\" Left=\"8\" Top=\"312\" Width=\"145\" Height=\"97\"/>\r\n"
    "\t\t<Combo Id=\"Combo0\" Left=\"176\" Top=\"280\" Width=\"145\" Height=\"21\"/>\r\n"
    "\t\t<Radio Id=\"Radio0\" Left=\"328\" Top=\"280\" Width=\"113\" Height=\"21\"/>\r\n"
    "\t\t<TextArea Id=\"TextArea0\" Left=\"160\" Top=\"312\" Width=\"185\" Height=\"72\"/>\r\n"
    "\t\t<Progressbar Id=\"Progressbar0\" Left=\"448\" Top=\"284\" Width=\"110\" Height=\"17\"/>\r\n"
    "\t\t<TreeView Id=\"TreeView0\" Left=\"160\" Top=\"8\" Width=\"121\" Height=\"97\"/>\r\n"
    "\t\t<Grid Id=\"Grid0\" Left=\"8\" Top=\"416\" Width=\"320\" Height=\"120\"/>\r\n"
    "\t\t<Image Id=\"Image0\" Left=\"352\" Top=\"312\" Width=\"105\" Height=\"105\"/>\r\n"
    "\t\t<Calendar Id=\"Calendar0\" Left=\"8\" Top=\"8\" Width=\"145\" Height=\"21\" Value=\"20260101\"/>\r\n"
    "\t\t<Div Id=\"Div0\" Left=\"336\" Top=\"424\" Width=\"200\" Height=\"120\"/>\r\n"
    "\t\t<PopupDiv Id=\"PopupDiv0\" Left=\"544\" Top=\"424\" Width=\"120\" Height=\"80\"/>\r\n"
    "\t\t<Tab Id=\"Tab0\" Left=\"8\" Top=\"544\" Width=\"289\" Height=\"120\"/>\r\n"
    "\t\t<WebBrowser Id=\"WebBrowser0\" Left=\"288\" Top=\"8\" Width=\"320\" Height=\"110\" Url=\"http://127.0.0.1/start.htm\"/>\r\n"
    "\t\t<swFlash Id=\"swFlash0\" Left=\"268\" Top=\"128\" Width=\"200\" Height=\"110\"/>\r\n"
    "\t\t<MenuBar Id=\"MenuBar0\" Left=\"8\" Top=\"40\" Width=\"145\" Height=\"24\"/>\r\n"
    "\t\t<Split Id=\"Split0\" Left=\"8\" Top=\"80\" Width=\"8\" Height=\"50\"/>\r\n"
    "\t\t<SplitJoint Id=\"SplitJoint0\" Left=\"24\" Top=\"80\" Width=\"8\" Height=\"8\"/>\r\n"
    "\t\t<Sign Id=\"Sign0\" Left=\"208\" Top=\"128\" Width=\"50\" Height=\"50\"/>\r\n"
    "\t\t<Gauge Id=\"Gauge0\" Left=\"40\" Top=\"80\" Width=\"50\" Height=\"50\"/>\r\n"
    "\t</Form>\r\n</Window>\r\n";

// Cuts each wide character to a char, so only ASCII text comes through unchanged.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// The lines of a text that hold a given text.
std::vector<std::wstring> LinesWith(const std::wstring& text, const std::wstring& what) {
  // CR and LF each end a line, so a CRLF pair yields an empty piece in between, which matches no
  // non-empty text. For "a\r\nb" the pieces are "a", "" and "b".
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(L"\r\n", start);
    // A last line without a line end runs to the end of the text; start then becomes size + 1 and
    // the loop stops.
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (line.find(what) != std::wstring::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// A rectangle a control of the designer writes, through its memory.
RECT RemoteItemRect(HWND tree, HANDLE process, HTREEITEM item) {
  RECT r{};
  // The tree belongs to the designer's process and TVM_GETITEMRECT works through a pointer, so the
  // buffer has to lie in that process. The message reads the item handle from the start of the
  // buffer and writes the RECT over it, which is why the handle is stored there first.
  void* mem = ::VirtualAllocEx(process, nullptr, 256, MEM_COMMIT, PAGE_READWRITE);
  SIZE_T done = 0;
  ::WriteProcessMemory(process, mem, &item, sizeof item, &done);
  // Stays 0 when the call times out or the tree has no rectangle for the item, as for one that is
  // not visible. The function then returns the all-zero RECT set above.
  DWORD_PTR ok = 0;
  ::SendMessageTimeoutW(tree, TVM_GETITEMRECT, TRUE, (LPARAM)mem, SMTO_ABORTIFHUNG, 5000, &ok);
  if (ok) ::ReadProcessMemory(process, mem, &r, sizeof r, &done);
  ::VirtualFreeEx(process, mem, 0, MEM_RELEASE);
  return r;
}

// A window below the frame with this text, or null.
HWND ChildWithText(HWND frame, const wchar_t* text) {
  // Carries the wanted text in and the window out through the LPARAM, because a lambda used as a
  // Win32 callback cannot capture.
  struct Find {
    const wchar_t* text;
    HWND found;
  } find{text, nullptr};
  ::EnumChildWindows(
      frame,
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = (Find*)p;
        if (vqtest::WindowText(w) == f->text) {
          f->found = w;
          // FALSE ends the enumeration, so the first match is the one returned.
          return FALSE;
        }
        return TRUE;
      },
      (LPARAM)&find);
  return find.found;
}

class TemplateClassesProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    // The process id keeps test programs that run at the same time out of one another's folders.
    m_folder = std::wstring(temp) + L"nxd_template_classes_" + std::to_wstring(::GetCurrentProcessId());
    ::SHCreateDirectoryExW(nullptr, m_folder.c_str(), nullptr);
    // The designer and the common-controls module in the program folder
    // (the default component folder).
    for (const wchar_t* file : {L"Nxd320U.exe", L"DaDorIde320D.dll"})
      ASSERT_TRUE(::CopyFileW((ProgramFolderOfTests() + L"\\" + file).c_str(), (m_folder + L"\\" + file).c_str(), FALSE))
          << Narrow(file);
  }
  void TearDown() override {
    // With an error_code, remove_all does not report a failure by throwing, so a file still in use
    // leaves the folder behind without failing the test.
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }
  std::wstring File(const wchar_t* name) const { return m_folder + L"\\" + name; }
  std::wstring m_folder;
};

TEST_F(TemplateClassesProgramTest, AFormOfEveryTemplateClassOpensWithoutAnUnknownClass) {
  fs::path project = fs::path(m_folder) / L"Fixture";
  fs::copy(fs::path(ProgramFolderOfTests()) / L"tests" / L"fixture" / L"project", project, fs::copy_options::recursive);
  // The extra form, the project list and the options are all written before the designer is
  // started, so that it finds them when it reads the project.
  WriteBytes((project / L"forms" / L"every.xml").wstring(), kEveryClass);
  WriteFixtureProjectList(m_folder, "classes", Narrow((project / L"start.xml").wstring()));
  ASSERT_NO_FATAL_FAILURE(WriteBuiltInOptions(m_folder));

  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  OpenFixtureProject(nxd);
  // A fatal assertion inside a helper returns only from that helper, so the test has to check for
  // it and leave by itself.
  if (HasFatalFailure()) return;
  std::vector<HWND> trees = ExplorerTrees(nxd);
  ASSERT_EQ(trees.size(), 4u);
  RemoteTree apps(trees[0], nxd.Process());
  HTREEITEM group = apps.Find(nullptr, L"Main");
  ASSERT_NE(group, nullptr) << Narrow(apps.Dump(nullptr, 2));
  apps.Send(TVM_EXPAND, TVE_EXPAND, (LPARAM)group);
  HTREEITEM form = apps.Find(group, L"every");
  ASSERT_NE(form, nullptr) << Narrow(apps.Dump(group, 2));

  // The form item selected, then Open.
  apps.Send(TVM_ENSUREVISIBLE, 0, (LPARAM)form);
  // The item was scrolled into view just before, since the tree gives no rectangle for an item
  // that is out of view.
  RECT r = RemoteItemRect(trees[0], nxd.Process(), form);
  vqtest::PostClick(trees[0], POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  // The click and the command are both posted. The pause lets the designer handle the selection
  // before the command arrives.
  vqtest::PumpFor(300);
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_NXD_OPEN_ITEM, 0);
  HWND child = nullptr;
  // The window text has to be exactly "every", the form's id; its title "Every class" would not
  // match.
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (child = ChildWithText(nxd.Frame(), L"every")) != nullptr; }, 30000))
      << Narrow(nxd.PaneText(kMessagePaneEditor));
  // The window can exist before the last messages are written, so the pane is read a second later.
  vqtest::PumpFor(1000);

  // Only the tag no module makes is reported.
  std::wstring pane = nxd.PaneText(kMessagePaneEditor);
  std::vector<std::wstring> unknown = LinesWith(pane, L"83B03011"), unloaded = LinesWith(pane, L"83B03010");
  EXPECT_TRUE(unloaded.empty()) << Narrow(pane);
  // Fatal on purpose: unknown[0] is read next and would not exist for an empty list.
  ASSERT_EQ(unknown.size(), 1u) << Narrow(pane);
  EXPECT_NE(unknown[0].find(L"Gauge0"), std::wstring::npos) << Narrow(unknown[0]);
  vqtest::CaptureWindowPng(nxd.Frame(), ProgramFolderOfTests() + L"\\tests\\nxd_template_classes.png");
  EXPECT_TRUE(nxd.Close());
}

}  // namespace
