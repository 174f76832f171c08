// The Dataset page's context menu in the designer program Nxd320U.exe as a
// user starts it, on a copy of the fixture project: a right click (and
// Shift+F10) on a dataset of the list opens the menu; each of its entries,
// chosen with the keys, runs (an editor it opens is shown and cancelled) and
// the designer lives on.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <mfclayer_res.h>

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "program_test_util.h"

using namespace nxdprogram;
namespace fs = std::filesystem;

namespace {

const UINT kOpenItem = 32095;
const int kDatasetList = 1100;

std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += (char)c;
  return s;
}

// A rectangle of a control of the designer, asked through a buffer in the
// designer's memory (the message fills the rectangle it is given).
RECT RemoteRect(HANDLE process, HWND control, UINT message, WPARAM w, LONG left) {
  RECT r{left, 0, 0, 0};
  void* mem = ::VirtualAllocEx(process, nullptr, sizeof r, MEM_COMMIT, PAGE_READWRITE);
  SIZE_T done = 0;
  ::WriteProcessMemory(process, mem, &r, sizeof r, &done);
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(control, message, w, (LPARAM)mem, SMTO_ABORTIFHUNG, 5000, &result);
  ::ReadProcessMemory(process, mem, &r, sizeof r, &done);
  ::VirtualFreeEx(process, mem, 0, MEM_RELEASE);
  return r;
}

POINT Centre(HWND w, const RECT& r) { return vqtest::ClientToScreenPt(w, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}); }

// The visible top-level windows of the process of a class.
std::vector<HWND> TopWindows(DWORD pid, const wchar_t* cls) {
  struct Find {
    DWORD pid;
    const wchar_t* cls;
    std::vector<HWND> found;
  } find{pid, cls, {}};
  ::EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = (Find*)p;
        DWORD owner = 0;
        ::GetWindowThreadProcessId(w, &owner);
        if (owner == f->pid && ::IsWindowVisible(w) && vqtest::ClassOf(w) == f->cls) f->found.push_back(w);
        return TRUE;
      },
      (LPARAM)&find);
  return find.found;
}

HWND ChildOfClass(HWND parent, int id, const wchar_t* cls) {
  struct Find {
    int id;
    const wchar_t* cls;
    HWND found;
  } find{id, cls, nullptr};
  ::EnumChildWindows(
      parent,
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = (Find*)p;
        if ((f->id < 0 || ::GetDlgCtrlID(w) == f->id) && vqtest::ClassOf(w) == f->cls && ::IsWindowVisible(w)) {
          f->found = w;
          return FALSE;
        }
        return TRUE;
      },
      (LPARAM)&find);
  return find.found;
}

// The menu's entries as the user moves through them with Down (the grayed
// Undo and Redo count, separators do not): the number of Down presses, and
// for an entry of a submenu the Down presses within it after Right.
struct MenuEntry {
  const char* name;
  int downs, subDowns;  // subDowns -1: an entry of the menu itself
  bool opensEditor;     // the entry shows a dialog (cancelled here)
};
const MenuEntry kEntries[] = {
    {"Edit XPath", 10, -1, true},      {"Contents Editor", 11, -1, true}, {"Sort > By Name", 8, 1, false},
    {"Sort > By Order", 8, 0, false},  {"View > Big Icon", 9, 0, false},  {"View > Small Icon", 9, 1, false},
    {"Select All", 7, -1, false},      {"Copy", 4, -1, false},            {"Paste", 5, -1, false},
    {"Undo", 1, -1, false},            {"Redo", 2, -1, false},            {"Undo", 1, -1, false},
    {"Cut", 3, -1, false},             {"Undo", 1, -1, false},            {"Delete", 6, -1, false},
    {"Undo", 1, -1, false},            {"Add Pivot Dataset", 12, -1, true},
};
}  // namespace

TEST(DesignerDatasetMenu, EachEntryOfTheListsMenuRunsInTheDesigner) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const fs::path folder = fs::path(temp) / (L"nxd_dsmenu_" + std::to_wstring(::GetCurrentProcessId()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::wstring bin = ProgramFolderOfTests();
  for (const wchar_t* file : {L"Nxd320U.exe", L"DaDorIde320D.dll"})
    ASSERT_TRUE(::CopyFileW((bin + L"\\" + file).c_str(), (folder / file).c_str(), FALSE)) << Narrow(file);
  const fs::path project = folder / L"project";
  fs::copy(fs::path(bin) / L"tests" / L"fixture" / L"project", project, fs::copy_options::recursive);
  WriteBytes((folder / L"Nxd_Project_new.xml").wstring(),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Fixture\">"
             "<device name=\"PC\" cimain=\"" + Narrow((project / L"start.xml").wstring()) +
                 "\"/></project></projectlist>\r\n");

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
  // The form window's page tabs (Design, Dataset, Design Source, Script,
  // ServiceObject, DataObject): a click on "Dataset", the second.
  HWND tabs = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil(
      [&] {
        struct Find {
          HWND found;
        } find{nullptr};
        ::EnumChildWindows(
            nxd.Frame(),
            [](HWND w, LPARAM p) -> BOOL {
              if (vqtest::ClassOf(w) != L"SysTabControl32" || !::IsWindowVisible(w)) return TRUE;
              DWORD_PTR n = 0;
              ::SendMessageTimeoutW(w, TCM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &n);
              if (n >= 6) ((Find*)p)->found = w;
              return n < 6;
            },
            (LPARAM)&find);
        return (tabs = find.found) != nullptr;
      },
      kStartTimeoutMs));
  vqtest::PumpFor(500);
  vqtest::SendClick(Centre(tabs, RemoteRect(nxd.Process(), tabs, TCM_GETITEMRECT, 1, 0)));
  HWND list = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (list = ChildOfClass(nxd.Frame(), kDatasetList, L"SysListView32")); },
                                10000));
  vqtest::PumpFor(300);
  auto send = [&](UINT message, WPARAM w = 0, LPARAM l = 0) {
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(list, message, w, l, SMTO_ABORTIFHUNG, 5000, &result);
    return (int)result;
  };
  const int count = send(LVM_GETITEMCOUNT);
  ASSERT_EQ(2, count) << "dsOrders and dsPivot";
  auto itemAt = [&](int i) { return Centre(list, RemoteRect(nxd.Process(), list, LVM_GETITEMRECT, i, LVIR_LABEL)); };
  auto menuShown = [&] { return !TopWindows(nxd.Pid(), L"#32768").empty(); };
  // Opens the menu on item i (a right click, or a click and Shift+F10) and
  // answers whether it was shown; the menu stays open.
  auto openMenu = [&](int i, bool keyboard) {
    vqtest::SendClick(itemAt(i), !keyboard);
    if (keyboard) {
      vqtest::PumpFor(200);
      vqtest::SendKey(VK_F10, true);
    }
    const bool shown = vqtest::PumpUntil(menuShown, 8000);
    vqtest::PumpFor(300);  // the menu's own loop takes the keys from now on
    if (!shown) vqtest::CaptureWindowPng(::GetDesktopWindow(), (fs::path(bin) / L"dataset_list_menu_missing.png").wstring());
    return shown;
  };
  // A key pressed and let go, and a moment for the designer to take it.
  auto press = [](UINT key) {
    vqtest::SendKey((WORD)key);
    vqtest::PumpFor(60);
  };
  // Every dialog or box of the designer is ended with a click on its Cancel
  // (a box asking to close without saving: Yes; a box without either: OK);
  // answers how many dialogs there were, the boxes they asked not counted.
  auto cancelDialogs = [&] {
    int dialogs = 0;
    std::vector<HWND> ended;
    vqtest::PumpUntil(
        [&] {
          std::vector<HWND> open = TopWindows(nxd.Pid(), L"#32770");
          for (HWND d : open) {
            if (std::find(ended.begin(), ended.end(), d) != ended.end()) continue;
            HWND button = ::GetDlgItem(d, IDCANCEL);
            if (!button) button = ::GetDlgItem(d, IDYES);
            if (!button) button = ::GetDlgItem(d, IDOK);
            if (!button) continue;
            if (::GetDlgItem(d, IDCANCEL)) ++dialogs;
            ended.push_back(d);
            RECT r;
            ::GetWindowRect(button, &r);
            vqtest::SendClick(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            vqtest::PumpFor(300);
          }
          return TopWindows(nxd.Pid(), L"#32770").empty();
        },
        8000);
    return dialogs;
  };

  ASSERT_TRUE(openMenu(0, false)) << "right click";
  vqtest::PumpFor(300);
  vqtest::CaptureWindowPng(nxd.Frame(), (fs::path(bin) / L"dataset_list_menu_program.png").wstring());
  vqtest::SendKey(VK_ESCAPE);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !menuShown(); }, 5000));

  for (const MenuEntry& e : kEntries) {
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(openMenu(0, e.downs == 4 /* Copy through the keyboard */));
    for (int i = 0; i < e.downs; ++i) press(VK_DOWN);
    if (e.subDowns >= 0) {
      press(VK_RIGHT);
      for (int i = 0; i < e.subDowns; ++i) press(VK_DOWN);
    }
    press(VK_RETURN);
    if (!vqtest::PumpUntil([&] { return !menuShown(); }, 5000))
      vqtest::CaptureWindowPng(::GetDesktopWindow(), (fs::path(bin) / L"dataset_list_menu_left_open.png").wstring());
    ASSERT_FALSE(menuShown());
    if (e.opensEditor) {
      EXPECT_TRUE(vqtest::PumpUntil([&] { return !TopWindows(nxd.Pid(), L"#32770").empty(); }, 8000));
      vqtest::PumpFor(300);
    } else {
      vqtest::PumpFor(500);
    }
    EXPECT_EQ(e.opensEditor ? 1 : 0, cancelDialogs());
    ASSERT_EQ(-1, nxd.ExitCode(0)) << "the designer ended";
    const std::string name = e.name;
    const int style = (int)(::GetWindowLongW(list, GWL_STYLE) & LVS_TYPEMASK);
    if (name == "View > Big Icon") EXPECT_EQ(LVS_ICON, style);
    if (name == "View > Small Icon") EXPECT_EQ(LVS_SMALLICON, style);
    if (name == "Select All") EXPECT_EQ(count, send(LVM_GETSELECTEDCOUNT));
    if (name == "Paste") EXPECT_EQ(count + 1, send(LVM_GETITEMCOUNT));
    if (name == "Cut" || name == "Delete") EXPECT_EQ(count - 1, send(LVM_GETITEMCOUNT));
  }
  EXPECT_EQ(count, send(LVM_GETITEMCOUNT));

  // The pivot dataset (the second) offers Edit Pivot Dataset in the last place.
  ASSERT_TRUE(openMenu(1, false));
  for (int i = 0; i < 12; ++i) press(VK_DOWN);
  press(VK_RETURN);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !menuShown(); }, 5000));
  std::wstring caption;
  EXPECT_TRUE(vqtest::PumpUntil(
      [&] {
        std::vector<HWND> d = TopWindows(nxd.Pid(), L"#32770");
        caption = d.empty() ? L"" : vqtest::WindowText(d[0]);
        return !d.empty();
      },
      8000));
  EXPECT_EQ(L"Edit Pivot Dataset", caption);
  cancelDialogs();
  ASSERT_EQ(-1, nxd.ExitCode(0)) << "the designer ended";
  // The form is left unsaved: the close asks, and No ends the designer.
  ::PostMessageW(nxd.Frame(), WM_CLOSE, 0, 0);
  vqtest::PumpUntil([&] { return !TopWindows(nxd.Pid(), L"#32770").empty() || nxd.ExitCode(0) != -1; }, 10000);
  for (HWND d : TopWindows(nxd.Pid(), L"#32770"))
    ::PostMessageW(d, WM_COMMAND, ::GetDlgItem(d, IDNO) ? IDNO : IDCANCEL, 0);
  EXPECT_EQ(0, nxd.ExitCode(kCloseTimeoutMs));
  std::error_code ec;
  fs::remove_all(folder, ec);
}
