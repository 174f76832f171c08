// The designer program Nxd320U.exe as a user starts it: a copy in a fresh
// program folder (the modules are found through the program folder on the
// path), driven from this test program by messages and real mouse input.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <qz/QzDataset.h>
#include <qz/QzFile.h>
#include <qz/QzVariant.h>
#include <commctrl.h>
#include <cstddef>
#include <mfclayer_res.h>
#include <shlobj.h>

#include <filesystem>
#include <string>
#include <vector>

#include "NxdCopyData.h"
#include "NxdOptions.h"
#include "NxdUpdateIds.h"
#include "resource.h"
#include "program_options_test_util.h"
#include "program_test_util.h"

namespace {

// A cell of a list view of the designer, read through memory in its process.
std::wstring RemoteListText(HANDLE process, HWND list, int row, int column) {
  struct Block {
    LVITEMW item;
    wchar_t text[256];
  } block = {};
  void* remote = ::VirtualAllocEx(process, nullptr, sizeof block, MEM_COMMIT, PAGE_READWRITE);
  if (!remote) return L"<no memory>";
  block.item.iSubItem = column;
  block.item.cchTextMax = 256;
  block.item.pszText = reinterpret_cast<LPWSTR>(static_cast<char*>(remote) + offsetof(Block, text));
  ::WriteProcessMemory(process, remote, &block, sizeof block, nullptr);
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutW(list, LVM_GETITEMTEXTW, row, (LPARAM)remote, SMTO_ABORTIFHUNG, 5000, &ignored);
  ::ReadProcessMemory(process, remote, &block, sizeof block, nullptr);
  ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return block.text;
}

using namespace nxdprogram;

const wchar_t kProfileKey[] = L"Software\\AppDataLow\\Software\\Orvantek\\Nxd320U\\BarSetting";
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    m_folder = std::wstring(temp) + L"nxd_program_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
               std::to_wstring(++s_count);
    ::SHCreateDirectoryExW(nullptr, m_folder.c_str(), nullptr);
    std::wstring exe = ProgramFolderOfTests() + L"\\Nxd320U.exe";
    ASSERT_TRUE(::CopyFileW(exe.c_str(), (m_folder + L"\\Nxd320U.exe").c_str(), FALSE));
    // Each test starts from the built-in layout.
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kProfileKey);
  }
  void TearDown() override {
    SHFILEOPSTRUCTW op{};
    std::wstring from = m_folder + L'\0';
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    ::SHFileOperationW(&op);
  }
  std::wstring File(const wchar_t* name) const { return m_folder + L"\\" + name; }
  std::wstring m_folder;
  static int s_count;
};
int ProgramTest::s_count = 0;

TEST_F(ProgramTest, FirstStartExtractsTheStartFilesAndTheNextKeepsEditsButRenewsTheTemplate) {
  {
    Designer nxd(m_folder);
    ASSERT_TRUE(nxd.Start());
    EXPECT_EQ(ReadBytes(File(L"nxd_options.xml")), NxdBuiltInOptions());
    for (const wchar_t* name : {L"nxd_ci_main.xml", L"nxd_device.xml", L"nxd_form.xml"})
      EXPECT_FALSE(ReadBytes(File(name)).empty()) << name;
    ASSERT_TRUE(nxd.Close());
  }
  WriteBytes(File(L"nxd_ci_main.xml"), "<ConnectGroup edited=\"1\"/>");
  WriteBytes(File(L"nxd_device.xml"), "<devicelist edited=\"1\"/>");
  std::string ciMain;
  {
    Designer nxd(m_folder);
    ASSERT_TRUE(nxd.Start());
    ASSERT_TRUE(nxd.Close());
  }
  EXPECT_EQ(ReadBytes(File(L"nxd_ci_main.xml")).find("edited"), std::string::npos);
  EXPECT_EQ(ReadBytes(File(L"nxd_device.xml")), "<devicelist edited=\"1\"/>");
}

TEST_F(ProgramTest, UnparsableOptionsFallBackToTheBuiltInCopyWithAWarning) {
  const std::string broken = "<options><general_info autoopen=\"1\"></options>";
  WriteBytes(File(L"nxd_options.xml"), broken);
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  const std::wstring warning = L"[83BF0534] Invalid XML. [" + File(L"nxd_options.xml") + L"]";
  EXPECT_TRUE(vqtest::PumpUntil([&] { return nxd.PaneText(1004).find(warning) != std::wstring::npos; }, 5000))
      << nxd.PaneText(1004);
  EXPECT_EQ(ReadBytes(File(L"nxd_options.xml")), broken);
  EXPECT_TRUE(nxd.Close());
}

TEST_F(ProgramTest, AStartFileThatCannotBeReadStopsTheStartWithAMessage) {
  struct Case {
    const wchar_t* name;
    bool folder;  // a folder of that name: the file cannot be read
    const wchar_t* message;
  } cases[] = {{L"nxd_device.xml", true, L"Fail to read file "},
               {L"nxd_form.xml", true, L"Fail to read file "},
               {L"nxd_device.xml", false, L"[83BF0534] Invalid XML. ["}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring path = File(c.name);
    if (c.folder) ASSERT_TRUE(::CreateDirectoryW(path.c_str(), nullptr));
    else WriteBytes(path, "<devicelist><device></devicelist>");
    Designer nxd(m_folder);
    ASSERT_TRUE(nxd.Launch());
    std::wstring text = nxd.AnswerBox();
    EXPECT_NE(text.find(c.message + path), std::wstring::npos) << text;
    EXPECT_EQ(nxd.ExitCode(kCloseTimeoutMs), 1);
    if (c.folder) ::RemoveDirectoryW(path.c_str());
    else ::DeleteFileW(path.c_str());
  }
}

TEST_F(ProgramTest, CloseWritesTheOptionsAndTheLayoutThatTheNextStartShows) {
  int movedLeft = 0;
  {
    Designer nxd(m_folder);
    ASSERT_TRUE(nxd.Start());
    ::SetForegroundWindow(nxd.Frame());
    std::vector<RECT> bars = nxd.VerticalSplitters();
    ASSERT_FALSE(bars.empty());
    RECT left = bars[0];
    for (const RECT& r : bars)
      if (r.left < left.left) left = r;
    POINT from = {left.left + 2, (left.top + left.bottom) / 2}, to = {from.x + 150, from.y};
    vqtest::SendDrag(from, to);
    ASSERT_TRUE(vqtest::PumpUntil(
        [&] {
          for (const RECT& r : nxd.VerticalSplitters())
            if (r.left == left.left + 150) return true;
          return false;
        },
        5000));
    movedLeft = left.left + 150;
    // Closing rewrites the options from what the designer holds.
    std::string options = ReadBytes(File(L"nxd_options.xml"));
    WriteBytes(File(L"nxd_options.xml"), options + "<!-- hand edit -->");
    ASSERT_TRUE(nxd.Close());
  }
  std::string written = ReadBytes(File(L"nxd_options.xml"));
  EXPECT_EQ(written.find("hand edit"), std::string::npos);
  EXPECT_NE(written.find("<options>"), std::string::npos);
  for (const wchar_t* section : {L"\\CommandBars", L"\\NormalLayout"}) {
    HKEY key = nullptr;
    EXPECT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, (std::wstring(kProfileKey) + section).c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS)
        << section;
    if (key) ::RegCloseKey(key);
  }
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  bool found = vqtest::PumpUntil(
      [&] {
        for (const RECT& r : nxd.VerticalSplitters())
          if (r.left == movedLeft) return true;
        return false;
      },
      5000);
  EXPECT_TRUE(found) << "the splitter is not where it was left";
  EXPECT_TRUE(nxd.Close());
}

// A visible child window of the frame with the control id (any class), or
// with the text when the id is 0; null when there is none.
HWND VisibleChild(HWND frame, int id, const wchar_t* text = nullptr) {
  vqtest::WindowQuery query;
  query.parent = frame;
  if (id) query.controlId = id;
  else if (text) query.caption = text;
  else return nullptr;
  return vqtest::FindWindowBy(query);
}

// The Component Toolbox pane comes back at start when the layout saved at
// close showed it; the Properties pane starts tall enough for its rows.
TEST_F(ProgramTest, TheToolboxPaneComesBackWithTheLayoutAndThePropertiesPaneIsTall) {
  const int kToolboxId = 106;
  {
    Designer nxd(m_folder);
    ASSERT_TRUE(nxd.Start());
    vqtest::PumpFor(500);
    EXPECT_EQ(nullptr, VisibleChild(nxd.Frame(), kToolboxId)) << "the built-in layout has no toolbox";
    HWND properties = VisibleChild(nxd.Frame(), 0, L"Properties");
    ASSERT_NE(nullptr, properties);
    RECT r;
    ::GetWindowRect(properties, &r);
    EXPECT_GE(r.bottom - r.top, 250) << "room for about ten rows";
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(nxd.Frame(), WM_COMMAND, ID_PANE_TOOLBOX, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return VisibleChild(nxd.Frame(), kToolboxId) != nullptr; }, 5000));
    ASSERT_TRUE(nxd.Close());
  }
  {
    Designer nxd(m_folder);
    ASSERT_TRUE(nxd.Start());
    EXPECT_TRUE(vqtest::PumpUntil([&] { return VisibleChild(nxd.Frame(), kToolboxId) != nullptr; }, 5000));
    vqtest::PumpFor(300);
    EXPECT_TRUE(vqtest::CaptureWindowPng(nxd.Frame(), (std::filesystem::current_path() / L"layout_toolbox.png").wstring()));
    ASSERT_TRUE(nxd.Close());
  }
}

// Points of a docking pane's caption as a user aims at them (screen): a
// spot of the title, and the pin left of the close button. The caption's
// height is where the pane's bar begins.
struct PaneCaption {
  POINT title, pin;
};
PaneCaption CaptionOf(HWND pane) {
  RECT r, bar;
  ::GetWindowRect(pane, &r);
  HWND child = ::GetWindow(pane, GW_CHILD);
  ::GetWindowRect(child, &bar);
  int height = child ? bar.top - r.top : 20, s = height - 4;
  int closeLeft = r.right - 2 - s;
  return PaneCaption{{r.left + 40, r.top + height / 2}, {closeLeft - 2 - s / 2, r.top + 2 + s / 2}};
}

RECT ScreenRect(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  return r;
}

POINT Middle(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
bool Contains(const RECT& r, POINT p) { return ::PtInRect(&r, p) != FALSE; }
bool SameRect(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; }

// A visible descendant of the frame of this window class.
HWND ChildOfClass(HWND frame, const wchar_t* cls) {
  vqtest::WindowQuery query;
  query.parent = frame;
  query.className = cls;
  return vqtest::FindWindowBy(query);
}

// The pointer on its way with the button held, as a hand moves it.
void MoveInSteps(POINT from, POINT to) {
  for (int i = 1; i <= 6; ++i) {
    vqtest::SendMouseMove({from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6});
    vqtest::PumpFor(60);
  }
}

// The user moves the panes with the mouse: Properties dragged out by its
// caption floats; dropped on the explorer's centre guide the two become
// tabs of one cell; Output pinned hides at the bottom edge, slides out while
// its tab is hovered and back when the pointer leaves; Esc cancels a drag.
// The next start shows the layout as it was left.
TEST_F(ProgramTest, PanesDraggedTabbedAndPinnedAreAsLeftAfterARestart) {
  const std::wstring shots = std::filesystem::current_path().wstring() + L"\\";
  auto shot = [&](HWND frame, const wchar_t* name) {
    vqtest::PumpFor(300);
    EXPECT_TRUE(vqtest::CaptureWindowPng(frame, shots + name)) << name;
  };
  RECT tabbed{}, strip{};
  {
    Designer nxd(m_folder);
    ASSERT_TRUE(nxd.Start());
    HWND frame = nxd.Frame();
    ::SetForegroundWindow(frame);
    vqtest::PumpFor(500);
    HWND properties = VisibleChild(frame, 0, L"Properties"), project = VisibleChild(frame, 0, L"Project Explorer");
    HWND output = VisibleChild(frame, 0, L"Output");
    ASSERT_TRUE(properties && project && output);
    const RECT column = {ScreenRect(project).left, ScreenRect(project).top, ScreenRect(properties).right,
                         ScreenRect(properties).bottom};
    RECT frameRect = ScreenRect(frame);
    const POINT centre = {(frameRect.left + frameRect.right) / 2 + 80, (frameRect.top + frameRect.bottom) / 2};

    // Dragged out over the centre: the guides show, the drop floats it.
    POINT from = CaptionOf(properties).title;
    vqtest::SendMouseButton(from, true);
    MoveInSteps(from, centre);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return nxd.FindTop(L"TkDockingSticker", L"Frame Left") != nullptr; }, 3000));
    shot(frame, L"dock_drag_guides.png");
    vqtest::SendMouseButton(centre, false);
    HWND mini = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil([&] { return (mini = nxd.FindTop(L"CXTPDockingPaneMiniWnd", nullptr)) != nullptr; }, 3000));
    EXPECT_EQ(mini, ::GetParent(properties));
    EXPECT_TRUE(Contains(ScreenRect(mini), centre));
    EXPECT_EQ(nullptr, nxd.FindTop(L"TkDockingSticker", nullptr)) << "the guides go with the drag";
    EXPECT_TRUE(vqtest::PumpUntil([&] { return ScreenRect(project).bottom == column.bottom; }, 3000))
        << "the explorer takes the whole column";
    shot(frame, L"dock_floating.png");

    // Dropped on the explorer's centre guide: one cell with two tabs.
    from = CaptionOf(properties).title;
    POINT explorer = Middle(ScreenRect(project));
    vqtest::SendMouseButton(from, true);
    MoveInSteps(from, {explorer.x + 40, explorer.y + 40});
    HWND guide = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil([&] { return (guide = nxd.FindTop(L"TkDockingSticker", L"Pane Centre")) != nullptr; }, 3000));
    POINT onGuide = Middle(ScreenRect(guide));
    MoveInSteps({explorer.x + 40, explorer.y + 40}, onGuide);
    shot(frame, L"dock_tab_guide.png");
    vqtest::SendMouseButton(onGuide, false);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return ::GetParent(properties) == frame && ::IsWindowVisible(properties); }, 3000));
    EXPECT_FALSE(::IsWindowVisible(mini));
    EXPECT_FALSE(::IsWindowVisible(project)) << "the explorer is the tab behind";
    HWND tabs = ChildOfClass(frame, L"TkPaneTabBar");
    ASSERT_TRUE(tabs);
    tabbed = ScreenRect(properties);
    EXPECT_EQ(column.left, tabbed.left);
    EXPECT_EQ(column.top, tabbed.top);
    EXPECT_EQ(column.right, tabbed.right);
    EXPECT_EQ(column.bottom, ScreenRect(tabs).bottom);
    EXPECT_EQ(tabbed.bottom, ScreenRect(tabs).top);
    shot(frame, L"dock_tabs.png");

    // Output pinned: it hides at the bottom; hovering its tab slides it out.
    vqtest::SendClick(CaptionOf(output).pin);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindowVisible(output); }, 3000));
    HWND bar = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil([&] { return (bar = ChildOfClass(frame, L"TkAutoHideBar")) != nullptr; }, 3000));
    strip = ScreenRect(bar);
    shot(frame, L"dock_autohide.png");
    vqtest::SendMouseMove({strip.left + 30, (strip.top + strip.bottom) / 2});
    ASSERT_TRUE(vqtest::PumpUntil([&] { return ::IsWindowVisible(output) != FALSE; }, 3000));
    vqtest::PumpFor(200);
    EXPECT_EQ(strip.top, ScreenRect(output).bottom) << "it slides out above its strip";
    shot(frame, L"dock_slideout.png");
    vqtest::SendMouseMove(centre);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindowVisible(output); }, 4000)) << "it slides back";

    // Esc in the middle of a drag: the pane stays where it was.
    tabbed = ScreenRect(properties);
    from = CaptionOf(properties).title;
    vqtest::SendMouseButton(from, true);
    MoveInSteps(from, centre);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return nxd.FindTop(L"TkDockingSticker", nullptr) != nullptr; }, 3000));
    shot(frame, L"dock_before_esc.png");
    vqtest::SendKey(VK_ESCAPE);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return nxd.FindTop(L"TkDockingSticker", nullptr) == nullptr; }, 3000));
    vqtest::SendMouseButton(centre, false);
    vqtest::PumpFor(400);
    EXPECT_EQ(frame, ::GetParent(properties));
    EXPECT_TRUE(SameRect(tabbed, ScreenRect(properties)));
    EXPECT_EQ(nullptr, nxd.FindTop(L"CXTPDockingPaneMiniWnd", nullptr));
    shot(frame, L"dock_after_esc.png");
    ASSERT_TRUE(nxd.Close());
  }
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  HWND frame = nxd.Frame();
  HWND properties = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (properties = VisibleChild(frame, 0, L"Properties")) != nullptr; }, 5000));
  vqtest::PumpFor(500);
  EXPECT_TRUE(SameRect(tabbed, ScreenRect(properties)));
  EXPECT_EQ(nullptr, VisibleChild(frame, 0, L"Project Explorer")) << "still the tab behind";
  EXPECT_TRUE(ChildOfClass(frame, L"TkPaneTabBar"));
  EXPECT_EQ(nullptr, VisibleChild(frame, 0, L"Output")) << "still hidden";
  HWND bar = ChildOfClass(frame, L"TkAutoHideBar");
  ASSERT_TRUE(bar);
  EXPECT_TRUE(SameRect(strip, ScreenRect(bar)));
  shot(frame, L"dock_restart.png");
  EXPECT_TRUE(nxd.Close());
}

// A trace record as the simulator sends it.
// The floating frame shows above the main frame: it is before the frame in
// the z-order and its centre is its own.
void ExpectAbove(HWND mini, HWND frame, const char* when) {
  bool before = false;
  for (HWND w = ::GetWindow(frame, GW_HWNDPREV); w && !before; w = ::GetWindow(w, GW_HWNDPREV)) before = w == mini;
  EXPECT_TRUE(before) << when;
  EXPECT_EQ(mini, ::GetAncestor(::WindowFromPoint(Middle(ScreenRect(mini))), GA_ROOT)) << when;
}

// Properties floated stays above the frame when the user clicks a docked
// pane's caption; after a restart it floats again.
TEST_F(ProgramTest, AFloatingPaneStaysAboveTheFrameAfterAClickAndFloatsAfterARestart) {
  const std::wstring shots = std::filesystem::current_path().wstring() + L"\\";
  {
    Designer nxd(m_folder);
    ASSERT_TRUE(nxd.Start());
    HWND frame = nxd.Frame();
    ::SetForegroundWindow(frame);
    vqtest::PumpFor(500);
    HWND properties = VisibleChild(frame, 0, L"Properties"), project = VisibleChild(frame, 0, L"Project Explorer");
    ASSERT_TRUE(properties && project);
    RECT frameRect = ScreenRect(frame);
    const POINT centre = {(frameRect.left + frameRect.right) / 2 + 80, (frameRect.top + frameRect.bottom) / 2};
    POINT from = CaptionOf(properties).title;
    vqtest::SendMouseButton(from, true);
    MoveInSteps(from, centre);
    vqtest::SendMouseButton(centre, false);
    HWND mini = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil([&] { return (mini = nxd.FindTop(L"CXTPDockingPaneMiniWnd", nullptr)) != nullptr; }, 3000));
    vqtest::PumpFor(300);
    ExpectAbove(mini, frame, "floated");
    vqtest::SendClick(CaptionOf(properties).title);
    vqtest::PumpFor(300);
    vqtest::SendClick(CaptionOf(project).title);
    vqtest::PumpFor(500);
    ExpectAbove(mini, frame, "after a click on the explorer's caption");
    vqtest::PumpFor(300);
    EXPECT_TRUE(vqtest::CaptureWindowPng(frame, shots + L"dock_float_click.png"));
    ASSERT_TRUE(nxd.Close());
  }
  // The project list holds the fixture project, which F5 runs.
  const std::filesystem::path project = std::filesystem::path(m_folder) / L"project";
  std::filesystem::copy(std::filesystem::path(ProgramFolderOfTests()) / L"tests" / L"fixture" / L"project", project,
                        std::filesystem::copy_options::recursive);
  const std::wstring startXml = (project / L"start.xml").wstring();
  WriteBytes(File(L"Nxd_Project_new.xml"),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Fixture\"><device name=\"PC\" "
             "cimain=\"" + std::string(startXml.begin(), startXml.end()) + "\"/></project></projectlist>\r\n");
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  HWND frame = nxd.Frame(), mini = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    mini = nxd.FindTop(L"CXTPDockingPaneMiniWnd", nullptr);
    return mini && ::IsWindowVisible(mini) && ::IsWindowVisible(frame);
  }, 5000));
  vqtest::PumpFor(500);
  ExpectAbove(mini, frame, "after a restart");
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, shots + L"dock_float_restart.png"));
  // The frame's keys while the floating pane has the focus: Ctrl+O opens the
  // project list, F5 runs the project opened from it (the simulator is not
  // in the program folder: the run says it could not start it).
  HWND properties = nullptr;
  for (HWND w = ::GetWindow(mini, GW_CHILD); w && !properties; w = ::GetWindow(w, GW_HWNDNEXT))
    if (vqtest::WindowText(w) == L"Properties") properties = w;
  ASSERT_NE(properties, nullptr);
  // One click in the pane's rows (on its caption a click may start a drag),
  // sent once the pane shows at the point above the frame and no window of
  // the program holds the mouse (a held mouse takes the click wherever it
  // is); then the focus is awaited in the pane. The second time the program
  // has just moved the focus into the explorer, in the frame: the click
  // still goes to the pane. Answers what did not come, with the program's
  // window state then, empty when all did.
  const auto state = [&](POINT at) {
    GUITHREADINFO gui{sizeof gui};
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(frame, nullptr), &gui);
    const std::wstring where = vqtest::DescribeWindowAt(at);
    char text[200];
    snprintf(text, sizeof text, " (active %p, focus %p in %p, capture %p, flags %lx; ", (void*)gui.hwndActive,
             (void*)gui.hwndFocus, (void*)::GetAncestor(gui.hwndFocus, GA_ROOT), (void*)gui.hwndCapture, gui.flags);
    return text + std::string(where.begin(), where.end()) + ")";
  };
  auto focusPane = [&]() -> std::string {
    const POINT at = Middle(ScreenRect(::GetWindow(properties, GW_CHILD)));
    if (!vqtest::WaitUntilShownWithin(mini, at, 10000)) return "the pane is not shown at the point" + state(at);
    if (!vqtest::PumpUntil([&] {
          GUITHREADINFO gui{sizeof gui};
          return ::GetGUIThreadInfo(::GetWindowThreadProcessId(frame, nullptr), &gui) && !gui.hwndCapture &&
                 !(gui.flags & (GUI_INMENUMODE | GUI_INMOVESIZE | GUI_POPUPMENUMODE));
        }, 10000))
      return "a window of the program holds the mouse" + state(at);
    vqtest::SendClick(at);
    if (!vqtest::PumpUntil([&] {
          GUITHREADINFO gui{sizeof gui};
          return ::GetGUIThreadInfo(::GetWindowThreadProcessId(frame, nullptr), &gui) && gui.hwndFocus &&
                 ::GetAncestor(gui.hwndFocus, GA_ROOT) == mini;
        }, 10000))
      return "the click did not bring the focus into the pane" + state(at);
    return "";
  };
  const std::string focused = focusPane();
  ASSERT_EQ("", focused) << "the floating pane takes the focus";
  vqtest::SendKey('O', false, true);
  HWND open = nxd.WaitTop(L"Open Project", 8000);
  ASSERT_NE(open, nullptr) << "Ctrl+O in the floating pane";
  HWND ok = ::GetDlgItem(open, IDOK);
  ASSERT_NE(ok, nullptr);
  vqtest::SendClick(Middle(ScreenRect(ok)));
  ASSERT_TRUE(vqtest::PumpUntil(
      [&] { return vqtest::WindowText(frame).find(L"Fixture") != std::wstring::npos; }, kStartTimeoutMs));
  // The open project's trees are filled before the pane is clicked again.
  std::vector<HWND> trees = ExplorerTrees(nxd);
  ASSERT_FALSE(trees.empty());
  RemoteTree apps(trees[0], nxd.Process());
  ASSERT_TRUE(vqtest::PumpUntil([&] { return apps.Find(nullptr, L"Main") != nullptr; }, kStartTimeoutMs));
  const std::string refocused = focusPane();
  if (!refocused.empty()) vqtest::CaptureWindowPng(::GetDesktopWindow(), shots + L"dock_float_refocus_failed.png");
  ASSERT_EQ("", refocused) << "the floating pane takes the focus again";
  vqtest::SendKey(VK_F5);
  EXPECT_TRUE(vqtest::PumpUntil(
      [&] { return nxd.PaneText(1004).find(L"Execute Simulator: Fail") != std::wstring::npos; }, 8000))
      << "F5 in the floating pane";
  EXPECT_TRUE(nxd.Close());
}

std::vector<BYTE> TraceRecord(DWORD pid, const std::wstring& title, const std::wstring& part) {
  std::vector<BYTE> rec(kTraceRecordBytes, 0);
  DWORD titleBytes = (DWORD)(title.size() * 2), partBytes = (DWORD)(part.size() * 2);
  memcpy(&rec[0], &pid, 4);
  memcpy(&rec[4], &titleBytes, 4);
  memcpy(&rec[8], title.data(), titleBytes);
  memcpy(&rec[528], &partBytes, 4);
  memcpy(&rec[532], part.data(), partBytes);
  return rec;
}

LRESULT SendCopyData(HWND to, ULONG_PTR code, const void* data, DWORD bytes) {
  COPYDATASTRUCT cds{code, bytes, const_cast<void*>(data)};
  DWORD_PTR answer = 0xDEAD;
  if (!::SendMessageTimeoutW(to, WM_COPYDATA, 0, (LPARAM)&cds, SMTO_ABORTIFHUNG, 5000, &answer)) return -1;
  return (LRESULT)answer;
}

TEST_F(ProgramTest, AnswersTheMessagesOtherProgramsSend) {
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  HWND frame = nxd.Frame();
  const UINT nxdMessage = ::RegisterWindowMessageW(NXD_UWM_NXD_NAME);
  const UINT nxdEnd = ::RegisterWindowMessageW(NXD_UWM_NXD_END_NAME);
  DWORD_PTR answer = 0;
  ASSERT_TRUE(::SendMessageTimeoutW(frame, nxdMessage, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer));
  EXPECT_EQ(answer, nxdMessage);
  ASSERT_TRUE(::SendMessageTimeoutW(frame, nxdEnd, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer));
  EXPECT_EQ(answer, nxdEnd);
  ASSERT_TRUE(::SendMessageTimeoutW(frame, WM_USER, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer));
  EXPECT_EQ(answer, 0u);

  // Trace text from a program the designer did not start (this test, with
  // or without a window of its own) is answered 0 and not printed; the
  // simulator's own trace is taken (nxdshell_launch_frame_tests).
  const DWORD pid = ::GetCurrentProcessId();
  HWND own = ::CreateWindowExW(0, L"Static", L"outside", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  std::vector<BYTE> alone = TraceRecord(pid, L"Form2", L"done");
  for (WPARAM from : {(WPARAM)0, (WPARAM)own}) {
    COPYDATASTRUCT cds{kTraceCopyDataEnd, (DWORD)alone.size(), alone.data()};
    DWORD_PTR answer = 0xDEAD;
    ASSERT_TRUE(::SendMessageTimeoutW(frame, WM_COPYDATA, from, (LPARAM)&cds, SMTO_ABORTIFHUNG, 5000, &answer));
    EXPECT_EQ(answer, 0u);
  }
  EXPECT_EQ(SendCopyData(frame, 999, alone.data(), (DWORD)alone.size()), 0);
  EXPECT_EQ(SendCopyData(frame, kTraceCopyDataPart, nullptr, 0), 0);
  EXPECT_EQ(nxd.PaneText(1005), L"");
  ::DestroyWindow(own);

  // A migration report request while no project is open lists nothing.
  std::string report = "<Report><Dataset Id=\"m\"/></Report>";
  WriteBytes(File(L"report.xml"), report);
  std::vector<BYTE> request(kOpenProjectHeadBytes + MAX_PATH, 0);
  std::string project = "C:\\p\\Demo.xml", reportPath;
  for (wchar_t c : File(L"report.xml")) reportPath += (char)c;
  DWORD projectBytes = (DWORD)project.size(), reportBytes = (DWORD)reportPath.size();
  memcpy(&request[0], &projectBytes, 4);
  memcpy(&request[4], project.data(), projectBytes);
  memcpy(&request[264], &reportBytes, 4);
  memcpy(&request[268], reportPath.data(), reportBytes);
  EXPECT_EQ(SendCopyData(frame, kCopyDataOpenProjectFile, request.data(), (DWORD)request.size()), 0);
  EXPECT_EQ(nxd.PaneText(1007), L"");
  EXPECT_TRUE(nxd.Close());
}

// --- the frame-object exports ---------------------------------------------------------------

// The designer carries the multi-line tab and exports its frame-object
// interface. A helper it loads at start as a source-control plug-in asks
// the running program through GetProcAddress and the component resolver.
TEST_F(ProgramTest, TheRunningProgramAnswersCreateFrameObject) {
  std::wstring probe = ProgramFolderOfTests() + L"\\tests\\frame_probe\\NxdSCMAdpFrameProbe.dll";
  ASSERT_TRUE(::CopyFileW(probe.c_str(), File(L"NxdSCMAdpFrameProbe.dll").c_str(), FALSE));
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  std::string found;
  vqtest::PumpUntil([&] { return !(found = ReadBytes(File(L"frame_probe.txt"))).empty(); }, kStartTimeoutMs);
  EXPECT_EQ(found,
            "exports=3\nversion=1000\nupper=made\nlower=made\ntrailing=refused\n"
            "resolve=0\nfromProgram=1\ncomponent=made\n");
  EXPECT_TRUE(nxd.Close());
}

// --- opening and closing a project -----------------------------------------------------------

// File > Open Project on a project list holding a copy of the fixture
// project: the explorer's four trees fill; Close Project asks to check in
// the files a test source-control adaptor reports checked out, empties the
// trees, and the project opens again. Leaves a picture of the designer with
// the project open and a folder expanded beside the test programs.
TEST_F(ProgramTest, OpensAndClosesAProjectFromTheProjectList) {
  std::filesystem::path project = std::filesystem::path(m_folder) / L"Fixture";
  std::filesystem::copy(std::filesystem::path(ProgramFolderOfTests()) / L"tests" / L"fixture" / L"project", project,
                        std::filesystem::copy_options::recursive);
  std::string start;
  for (wchar_t c : (project / L"start.xml").wstring()) start += (char)c;
  WriteBytes(File(L"Nxd_Project_new.xml"),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Fixture\" desc=\"the fixture\">"
             "<device name=\"PC\" cimain=\"" + start + "\"/></project></projectlist>\r\n");
  WriteBytes(File(L"nxd_web_svc.xml"),
             "<WebService><WSDL Name=\"Calc\" Url=\"http://127.0.0.1/calc?WSDL\"><service Name=\"CalcService\">"
             "<method Name=\"Add\"><input/><output/></method></service></WSDL></WebService>");
  // Source control through the test adaptor, which reads the checked-out
  // files from a file beside it.
  ASSERT_TRUE(::CopyFileW((ProgramFolderOfTests() + L"\\tests\\ScmTestAdp320U.dll").c_str(),
                          File(L"NxdSCMAdpTest320U.dll").c_str(), FALSE));
  std::wstring form = (project / L"forms" / L"main.xml").wstring(), startXml = (project / L"start.xml").wstring();
  std::wstring checkedOut = startXml + L"\r\n" + form + L"\r\n" + startXml + L"\r\n";
  WriteBytes(File(L"checked_out.txt"), std::string((const char*)checkedOut.data(), checkedOut.size() * 2));
  NxdOptions options;
  ASSERT_NO_FATAL_FAILURE(ReadBuiltInOptions(m_folder, &options));
  options.useScm = 1;
  options.scmType = L"TestSCM";
  options.checkInClose = 1;
  WriteProgramOptions(m_folder, options);

  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  auto openProject = [&] {
    ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_OPEN_PROJECT, 0);
    HWND dialog = nxd.WaitTop(L"Open Project", kStartTimeoutMs);
    ASSERT_NE(dialog, nullptr);
    HWND list = ::GetDlgItem(dialog, 1024);
    ASSERT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ(RemoteListText(nxd.Process(), list, 0, 0), L"Fixture");
    EXPECT_EQ(RemoteListText(nxd.Process(), list, 0, 2), L"the fixture");
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    // The caption names the project once its trees are filled.
    ASSERT_TRUE(vqtest::PumpUntil(
        [&] { return vqtest::WindowText(nxd.Frame()).find(L"Fixture") != std::wstring::npos; }, kStartTimeoutMs))
        << vqtest::WindowText(nxd.Frame());
  };
  openProject();
  std::vector<HWND> trees = ExplorerTrees(nxd);
  ASSERT_EQ(trees.size(), 4u);
  for (HWND t : trees) ASSERT_NE(t, nullptr);
  RemoteTree apps(trees[0], nxd.Process()), data(trees[1], nxd.Process()), global(trees[2], nxd.Process()),
      web(trees[3], nxd.Process());
  EXPECT_EQ(apps.Dump(nullptr, 3), L"Main[Images[Arrow logo] main orders popup] Web");
  EXPECT_EQ(data.Dump(nullptr, 2), L"Protocols[http] DataGroups[Svc Local]");
  std::wstring globals = global.Dump(nullptr, 3);
  EXPECT_EQ(globals.substr(0, globals.find(L" Style")),
            L"Fixture[Global Variables[gUser sCount] Global Datasets[gdsCodes] script[App_OnLoad App_OnClosing]")
      << globals;
  EXPECT_NE(globals.find(L"Global DataObjects[gdo1]"), std::wstring::npos) << globals;
  EXPECT_EQ(web.Dump(nullptr, 3), L"Calc[CalcService[Add ()]]");

  // A folder opened for the picture.
  HTREEITEM mainGroup = apps.Child(nullptr);
  apps.Send(TVM_EXPAND, TVE_EXPAND, (LPARAM)mainGroup);
  vqtest::PumpFor(300);
  vqtest::CaptureWindowPng(nxd.Frame(), ProgramFolderOfTests() + L"\\tests\\nxd_explorer_open.png");

  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_CLOSE_PROJECT, 0);
  EXPECT_EQ(nxd.AnswerBox(IDYES), L"Some files in are not checked in. Do you want to check them in now?");
  ASSERT_TRUE(vqtest::PumpUntil([&] { return apps.Count() == 0 && global.Count() == 0; }, kCloseTimeoutMs));
  std::wstring checkedIn = startXml + L"\r\n" + form + L"\r\n";
  EXPECT_EQ(ReadBytes(File(L"checked_in.txt")), std::string((const char*)checkedIn.data(), checkedIn.size() * 2))
      << "each checked-out file checked in once";
  ::DeleteFileW(File(L"checked_out.txt").c_str());
  EXPECT_EQ(vqtest::WindowText(nxd.Frame()).find(L"Fixture"), std::wstring::npos);
  openProject();
  EXPECT_EQ(apps.Dump(nullptr, 1), L"Main Web");
  EXPECT_TRUE(nxd.Close());
}

// The Global tree lists the project's global datasets, data objects and
// service objects as the runtime global read them: every object of each
// section, also of a section that does not stand directly in the
// ConnectGroup.
TEST_F(ProgramTest, TheGlobalTreeShowsTheGlobalObjectsOfTheOpenProject) {
  std::filesystem::path project = std::filesystem::path(m_folder) / L"Fixture";
  std::filesystem::copy(std::filesystem::path(ProgramFolderOfTests()) / L"tests" / L"fixture" / L"project", project,
                        std::filesystem::copy_options::recursive);
  std::string xml = ReadBytes((project / L"start.xml").wstring());
  auto replace = [&](const std::string& from, const std::string& to) {
    size_t at = xml.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    xml.replace(at, from.size(), to);
  };
  replace("\t<DataObjects>", "\t<Shared><DataObjects>");
  replace("</DataObjects>", "<DataObject ID=\"gdo2\"/></DataObjects></Shared>");
  replace("</ServiceObjects>", "<ServiceObject Id=\"gws2\" WSDL=\"file://shop.wsdl\"/></ServiceObjects>");
  replace("</Datasets>",
          "<Dataset Id=\"gdsTeams\"><Contents><colinfo id=\"TEAM\" size=\"10\" type=\"STRING\"/></Contents></Dataset>"
          "</Datasets>");
  WriteBytes((project / L"start.xml").wstring(), xml);
  std::string start;
  for (wchar_t c : (project / L"start.xml").wstring()) start += (char)c;
  WriteBytes(File(L"Nxd_Project_new.xml"),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Fixture\" desc=\"the fixture\">"
             "<device name=\"PC\" cimain=\"" + start + "\"/></project></projectlist>\r\n");

  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_OPEN_PROJECT, 0);
  HWND dialog = nxd.WaitTop(L"Open Project", kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr);
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil(
      [&] { return vqtest::WindowText(nxd.Frame()).find(L"Fixture") != std::wstring::npos; }, kStartTimeoutMs))
      << vqtest::WindowText(nxd.Frame());
  std::vector<HWND> trees = ExplorerTrees(nxd);
  ASSERT_EQ(trees.size(), 4u);
  RemoteTree global(trees[2], nxd.Process());
  std::wstring globals = global.Dump(nullptr, 4);
  for (const wchar_t* branch : {L"Global Datasets[gdsCodes[CODE NAME] gdsTeams[TEAM]]",
                                L"Global ServiceObjects[gws1 gws2]", L"Global DataObjects[gdo1 gdo2]"})
    EXPECT_NE(globals.find(branch), std::wstring::npos) << branch << " in " << globals;
  // The Global tab in front (the tab control moves on with the arrow key)
  // with the object folders open, for the picture.
  HWND tabs = nxd.Child(11000, L"SysTabControl32");
  for (int i = 0; i < 2; ++i) {
    ::PostMessageW(tabs, WM_KEYDOWN, VK_RIGHT, 0);
    ::PostMessageW(tabs, WM_KEYUP, VK_RIGHT, 0xC0000001);
  }
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ::IsWindowVisible(trees[2]) != FALSE; }, kStartTimeoutMs));
  // Two pictures: the datasets with their columns scrolled to the top, then
  // the service objects and data objects (the tree scrolls as far as it can).
  HTREEITEM datasets = nullptr, services = nullptr;
  for (HTREEITEM c = global.Child(global.Child(nullptr)); c; c = global.Next(c, TVGN_NEXT)) {
    std::wstring text = global.Text(c);
    if (text == L"Global Datasets") datasets = c;
    if (text == L"Global ServiceObjects") services = c;
    bool objects = text == L"Global Datasets" || text == L"Global ServiceObjects" || text == L"Global DataObjects";
    global.Send(TVM_EXPAND, objects ? TVE_EXPAND : TVE_COLLAPSE, (LPARAM)c);
  }
  ASSERT_NE(datasets, nullptr);
  for (HTREEITEM ds = global.Child(datasets); ds; ds = global.Next(ds, TVGN_NEXT))
    global.Send(TVM_EXPAND, TVE_EXPAND, (LPARAM)ds);
  ASSERT_NE(services, nullptr);
  const struct {
    HTREEITEM first;
    const wchar_t* file;
  } pictures[] = {{datasets, L"nxd_explorer_global.png"}, {services, L"nxd_explorer_global_objects.png"}};
  for (const auto& p : pictures) {
    global.Send(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, (LPARAM)p.first);
    vqtest::PumpFor(300);
    if (p.first == datasets) {
      EXPECT_EQ(global.Send(TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0), (LRESULT)datasets);
    }
    vqtest::CaptureWindowPng(nxd.Frame(), ProgramFolderOfTests() + L"\\tests\\" + p.file);
  }
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_CLOSE_PROJECT, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return global.Count() == 0; }, kCloseTimeoutMs));
  EXPECT_TRUE(nxd.Close());
}

// The Global document in the running designer: opened from the Global tree,
// a data object, a service object and a dataset added with the pages' Add
// buttons (the caption "Global *"), File > Save, closed and opened again;
// the Start XML differs only inside its Global sections (the project
// list's device size is the one the file holds).
namespace {
// A shown descendant of the frame by control id, or by window text.
HWND ShownChild(HWND frame, int id, const wchar_t* text) {
  struct Find {
    int id;
    const wchar_t* text;
    HWND found;
  } find{id, text, nullptr};
  ::EnumChildWindows(
      frame,
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = (Find*)p;
        if (!::IsWindowVisible(w)) return TRUE;
        if ((f->text && vqtest::WindowText(w) == f->text) || (!f->text && ::GetDlgCtrlID(w) == f->id)) {
          f->found = w;
          return FALSE;
        }
        return TRUE;
      },
      (LPARAM)&find);
  return find.found;
}
}  // namespace

TEST_F(ProgramTest, TheGlobalDocumentSavesOnlyItsSections) {
  std::filesystem::path project = std::filesystem::path(m_folder) / L"Fixture";
  std::filesystem::copy(std::filesystem::path(ProgramFolderOfTests()) / L"tests" / L"fixture" / L"project", project,
                        std::filesystem::copy_options::recursive);
  const std::wstring startXml = (project / L"start.xml").wstring();
  const std::string original = ReadBytes(startXml);
  std::string start;
  for (wchar_t c : startXml) start += (char)c;
  WriteBytes(File(L"Nxd_Project_new.xml"),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Fixture\" desc=\"the fixture\">"
             "<device name=\"PC\" width=\"800\" height=\"600\" work_width=\"800\" work_height=\"543\" cimain=\"" +
                 start + "\"/></project></projectlist>\r\n");
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_OPEN_PROJECT, 0);
  HWND dialog = nxd.WaitTop(L"Open Project", kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr);
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil(
      [&] { return vqtest::WindowText(nxd.Frame()).find(L"Fixture") != std::wstring::npos; }, kStartTimeoutMs));
  std::vector<HWND> trees = ExplorerTrees(nxd);
  ASSERT_EQ(trees.size(), 4u);
  RemoteTree global(trees[2], nxd.Process());
  // The Global tab in front (the tab control moves on with the arrow key).
  HWND tabs = nxd.Child(11000, L"SysTabControl32");
  for (int i = 0; i < 2; ++i) {
    ::PostMessageW(tabs, WM_KEYDOWN, VK_RIGHT, 0);
    ::PostMessageW(tabs, WM_KEYUP, VK_RIGHT, 0xC0000001);
  }
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::IsWindowVisible(trees[2]) != FALSE; }, kStartTimeoutMs));
  // Enter on a folder of the Global tree shows its page; its Add button.
  auto addOn = [&](const wchar_t* folder) {
    HTREEITEM item = nullptr;
    for (HTREEITEM c = global.Child(global.Child(nullptr)); c; c = global.Next(c, TVGN_NEXT))
      if (global.Text(c) == folder) item = c;
    ASSERT_NE(item, nullptr) << folder;
    global.Send(TVM_ENSUREVISIBLE, 0, (LPARAM)item);
    // A click on the item's text (the tree takes the focus), then Enter.
    RECT rc{};
    void* remote = ::VirtualAllocEx(nxd.Process(), nullptr, sizeof rc, MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(remote, nullptr);
    *(HTREEITEM*)&rc = item;
    ::WriteProcessMemory(nxd.Process(), remote, &rc, sizeof rc, nullptr);
    global.Send(TVM_GETITEMRECT, TRUE, (LPARAM)remote);
    ::ReadProcessMemory(nxd.Process(), remote, &rc, sizeof rc, nullptr);
    ::VirtualFreeEx(nxd.Process(), remote, 0, MEM_RELEASE);
    const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    ::PostMessageW(trees[2], WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(trees[2], WM_LBUTTONUP, 0, at);
    vqtest::PumpFor(300);
    ::PostMessageW(trees[2], WM_KEYDOWN, VK_RETURN, 0);
    HWND frame = nullptr;
    const bool shown = vqtest::PumpUntil([&] {
      return (frame = ShownChild(nxd.Frame(), 0, L"Global")) || (frame = ShownChild(nxd.Frame(), 0, L"Global *"));
    }, 10000);
    if (!shown) vqtest::CaptureWindowPng(nxd.Frame(), ProgramFolderOfTests() + L"\\tests\\nxd_global_failed.png");
    ASSERT_TRUE(shown) << folder;
    vqtest::PumpFor(300);
    HWND add = ShownChild(frame, 1105, nullptr);
    ASSERT_NE(add, nullptr) << folder;
    ::PostMessageW(add, BM_CLICK, 0, 0);
    vqtest::PumpFor(300);
  };
  addOn(L"Global DataObjects");
  ASSERT_FALSE(HasFatalFailure());
  addOn(L"Global ServiceObjects");
  addOn(L"Global Datasets");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ShownChild(nxd.Frame(), 0, L"Global *") != nullptr; }, kStartTimeoutMs));
  // The Properties pane shows the new global dataset (its selector, 1098).
  HWND selector = ShownChild(nxd.Frame(), 1098, nullptr);
  ASSERT_NE(selector, nullptr);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(selector) == L"Dataset0 Dataset"; }, 5000))
      << vqtest::WindowText(selector);
  vqtest::CaptureWindowPng(nxd.Frame(), ProgramFolderOfTests() + L"\\tests\\nxd_global_modified.png");
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_SAVE, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ShownChild(nxd.Frame(), 0, L"Global") != nullptr; }, kStartTimeoutMs));
  const std::string saved = ReadBytes(startXml);
  const size_t from = original.find("\t<Script><![CDATA["), to = original.find("</Datasets>");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  const std::string tail = original.substr(to + 11);
  EXPECT_EQ(original.substr(0, from), saved.substr(0, from));
  ASSERT_GE(saved.size(), tail.size());
  EXPECT_EQ(tail, saved.substr(saved.size() - tail.size()));
  for (const char* added : {"DataObject0", "ServiceObject0", "Dataset0"})
    EXPECT_NE(saved.find(added), std::string::npos) << added;
  // Closed without a question (nothing unsaved), opened again: the tree and
  // the pages show what was saved.
  HWND frame = ShownChild(nxd.Frame(), 0, L"Global");
  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(frame); }, kStartTimeoutMs));
  std::wstring globals = global.Dump(nullptr, 4);
  for (const wchar_t* branch : {L"ServiceObject0", L"DataObject0", L"Dataset0"})
    EXPECT_NE(globals.find(branch), std::wstring::npos) << branch << " in " << globals;
  addOn(L"Global DataObjects");
  vqtest::PumpFor(300);
  vqtest::CaptureWindowPng(nxd.Frame(), ProgramFolderOfTests() + L"\\tests\\nxd_global_reopened.png");
  // The second Add made DataObject1: the close asks, No drops it.
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_CLOSE_PROJECT, 0);
  const std::wstring question = nxd.AnswerBox(IDNO);
  EXPECT_NE(question.find(L"Save changed contents of the form [Global] ?"), std::wstring::npos) << question;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return global.Count() == 0; }, kCloseTimeoutMs));
  EXPECT_EQ(saved, ReadBytes(startXml));
  EXPECT_TRUE(nxd.Close());
}

// The start-up's update check against a loopback HTTP server (run through
// update_peer.py, which sets VQ_UPDATE_URL and VQ_UPDATE_HOME): an offered
// update is asked about only with "updateask"; Yes starts the updater (a
// stand-in that records its command line) and ends the start-up.
class ProgramUpdate : public ProgramTest {
 protected:
  void SetUp() override {
    wchar_t url[512] = L"", home[512] = L"";
    if (!::GetEnvironmentVariableW(L"VQ_UPDATE_URL", url, 512) || !::GetEnvironmentVariableW(L"VQ_UPDATE_HOME", home, 512))
      GTEST_SKIP() << "no update server (run through update_peer.py)";
    ProgramTest::SetUp();
    m_url = url;
    Serve(std::wstring(home) + L"\\items.xml", L"Items", L"a", L"1");
    Serve(std::wstring(home) + L"\\update.xml", L"Win32", L"Win32", (m_url + L"items.xml").c_str());
    std::wstring stub = ProgramFolderOfTests() + L"\\tests\\updater_stub\\NxdUpdater320U.exe";
    ASSERT_TRUE(::CopyFileW(stub.c_str(), File(L"NxdUpdater320U.exe").c_str(), FALSE));
  }
  static void Serve(const std::wstring& path, const wchar_t* name, const wchar_t* device, const wchar_t* source) {
    Qz_Dataset ds;
    ds.SetId(name);
    ds.AddColumn(L"DEVICE", QZ_VT_STRING, 32);
    ds.AddColumn(L"SOURCE", QZ_VT_STRING, 256);
    int row = ds.AppendRow();
    ds.SetColumn(row, L"DEVICE", device);
    ds.SetColumn(row, L"SOURCE", source);
    Qz_DatasetList dss;
    dss.AddDataset(ds);
    Qz_VariableList vars;
    vars.AddStr(L"VERSION", L"3.2.0.10");
    Qz_Buffer bytes;
    ASSERT_GT(QzXmlStreamSave(bytes, &vars, &dss, 65001), 0);
    ASSERT_GE(Qz_File::WriteFile(path.c_str(), bytes), 0);
  }
  void WriteOptions(int ask) {
    NxdOptions options;
    ASSERT_NO_FATAL_FAILURE(ReadBuiltInOptions(m_folder, &options));
    options.updatechk = 1;
    options.updateask = ask;
    options.updateurl = m_url + L"update.xml";
    WriteProgramOptions(m_folder, options);
  }
  // The updater's recorded command line (waited for up to waitMs).
  std::wstring UpdaterRun(DWORD waitMs) {
    std::string bytes;
    vqtest::PumpUntil([&] { return !(bytes = ReadBytes(File(L"updater_run.txt"))).empty(); }, waitMs);
    return std::wstring((const wchar_t*)bytes.data(), bytes.size() / 2);
  }
  std::wstring m_url;
};

TEST_F(ProgramUpdate, YesStartsTheUpdaterAndEndsTheStartUp) {
  WriteOptions(1);
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Launch());
  std::wstring question = nxd.AnswerBox(IDYES);
  EXPECT_NE(std::wstring::npos, question.find(L"There are some update items.")) << question;
  std::wstring run = UpdaterRun(kStartTimeoutMs);
  EXPECT_NE(std::wstring::npos, run.find(L"-U \"" + m_url + L"update.xml\" -L \"true\"")) << run;
  EXPECT_NE(-1, nxd.ExitCode(kCloseTimeoutMs));
  EXPECT_EQ(nullptr, nxd.WaitTop(L"Nxd320 Unicode", 0));
}

TEST_F(ProgramUpdate, AFailedUpdaterStartIsShownAndTheStartUpGoesOn) {
  WriteOptions(1);
  ASSERT_TRUE(::DeleteFileW(File(L"NxdUpdater320U.exe").c_str()));
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Launch());
  EXPECT_NE(std::wstring::npos, nxd.AnswerBox(IDYES).find(L"There are some update items."));
  // The box with the system's reason, then the designer's frame.
  ::Sleep(300);
  std::wstring reason = nxd.AnswerBox(IDOK);
  EXPECT_EQ(std::wstring::npos, reason.find(L"There are some update items.")) << reason;
  EXPECT_NE(L"<no box>", reason);
  EXPECT_FALSE(reason.empty());
  EXPECT_NE(nullptr, nxd.WaitTop(L"Nxd320 Unicode", kStartTimeoutMs));
}

TEST_F(ProgramUpdate, WithoutUpdateAskTheStartUpGoesOn) {
  WriteOptions(0);
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  EXPECT_EQ(L"", UpdaterRun(500));
  EXPECT_TRUE(nxd.Close());
}

}  // namespace
