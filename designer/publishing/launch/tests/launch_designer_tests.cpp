// Make Shortcut in the running designer on a copy of the fixture project:
// OK without a path says so and stays open; with a path and the three kinds
// ticked it writes the shortcut, the .mpl2 file and the registry script of
// the project, which the prefix's regedit imports and IShellLinkW reads back.
// Make Update Config Xml writes a configuration; Make Update Html opens the
// update page dialog, whose OK asks first for the class id.
#include <mfclayer.h>

#include <gtest/gtest.h>

#include <qz/QzXml.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <vector>
#include <string>

#include "NxdLaunchFiles.h"
#include "program_test_util.h"

using namespace nxdprogram;
namespace fs = std::filesystem;

namespace {

// Drives the designer as a separate process, through window messages and simulated input, and
// checks the files its dialogs leave on disk. Both tests build a temp folder holding the program,
// the fixture project and a project list, start Designer on it, and wait for a dialog by its
// caption before touching its controls. Results are read after the dialog's window is gone,
// because a posted OK returns at once and says nothing about the files. The helpers below answer
// message boxes, reach into the designer's memory and read the registry. The CWinApp itself does
// no work beyond existing.
class CLaunchDesignerApp : public CWinApp {
 public:
  CLaunchDesignerApp() : CWinApp(L"NxdLaunchDesignerTests") {}
};
// A global, so it is constructed before main runs the first test.
CLaunchDesignerApp theApp;

const UINT kMakeShortcut = 32077;
// Both tests wait for this caption: the Project Manager's Shortcut button and the frame's Make
// Shortcut command each open a dialog that bears it. The caption therefore does not tell which one
// came up; the control ids checked afterwards do.
const wchar_t kCaption[] = L"Make Shortcut / .mpl / .Reg";

// Keeps the low byte of each character, which is right for ASCII alone: L"C:\\a" gives the same
// four characters, while 0xD55C would shrink to 0x5C, a backslash. The callers put the result into
// XML declared as UTF-8, so the paths passed in must be ASCII.
std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += (char)c;
  return s;
}

// A dialog box of the process other than except (a message box): its text,
// then answered with OK.
std::wstring AnswerOtherBox(DWORD pid, HWND except, UINT button = IDOK) {
  // Carries the search into EnumWindows and the hit back out. The callback has to be a plain
  // function pointer, so its lambda cannot capture anything and gets this struct through the
  // LPARAM.
  struct Find {
    DWORD pid;
    HWND except, found;
  } find{pid, except, nullptr};
  vqtest::PumpUntil([&] {
    // Reset before each poll, so the handle used after the wait comes from the latest enumeration.
    find.found = nullptr;
    ::EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          auto* f = (Find*)p;
          DWORD owner = 0;
          ::GetWindowThreadProcessId(w, &owner);
          // "#32770" is the window class of dialogs and message boxes alike, so the process id and
          // the except handle are what single out the new box. The visibility test passes over
          // boxes that exist but are not shown yet.
          if (owner == f->pid && w != f->except && ::IsWindowVisible(w) && vqtest::ClassOf(w) == L"#32770") {
            f->found = w;
            // FALSE ends the enumeration at the first match; going on could replace it with
            // another window.
            return FALSE;
          }
          return TRUE;
        },
        (LPARAM)&find);
    return find.found != nullptr;
  }, kStartTimeoutMs);
  // A timeout yields a marker text instead of a failure here, so the caller's comparison fails and
  // prints it beside the expected message.
  if (!find.found) return L"<no box>";
  std::wstring text;
  // The text is collected before the button command is posted, since answering destroys the box
  // and its children. Texts of several statics are joined in sibling order without a separator.
  // The command is posted, not sent, so this thread does not wait for whatever the designer does
  // after the answer.
  for (HWND c = ::GetWindow(find.found, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    if (vqtest::ClassOf(c) == L"Static") text += vqtest::WindowText(c);
  ::PostMessageW(find.found, WM_COMMAND, button, 0);
  return text;
}

// A double click on a cell of a report list of the designer, as the mouse
// gives it: the cell's place read through a buffer in the designer's memory.
bool DoubleClickCell(HANDLE process, HWND list, int row, int column) {
  // LVM_GETSUBITEMRECT passes a pointer that Windows does not translate between processes, so it
  // must be an address valid in the designer. A local RECT would be written through as if it lay
  // there.
  void* mem = ::VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE);
  if (!mem) return false;
  // The message reads its request from the rectangle it fills: left holds the part wanted and top
  // the column index, while the row travels in wParam. For row 0, column 3 the rectangle goes in
  // as {LVIR_BOUNDS, 3, 0, 0}.
  RECT cell = {LVIR_BOUNDS, column, 0, 0};
  SIZE_T done = 0;
  ::WriteProcessMemory(process, mem, &cell, sizeof cell, &done);
  // SendMessageW returns after the list has handled the message, so the rectangle is complete when
  // it is read back below.
  const bool found = ::SendMessageW(list, LVM_GETSUBITEMRECT, row, (LPARAM)mem) != 0;
  ::ReadProcessMemory(process, mem, &cell, sizeof cell, &done);
  ::VirtualFreeEx(process, mem, 0, MEM_RELEASE);
  // Tested after the remote buffer has been released, so a failed query leaves nothing allocated
  // in the designer.
  if (!found) return false;
  // The centre of the cell in the list's client coordinates, as mouse messages expect. A cell from
  // 100 to 180 across and 20 to 38 down gives (140, 29). The four messages follow the order of a
  // real double click: down, up, double click, up.
  const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  ::PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageW(list, WM_LBUTTONUP, 0, at);
  ::PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  ::PostMessageW(list, WM_LBUTTONUP, 0, at);
  // True says that the messages were posted, not that the list has acted on them; the caller waits
  // for the dialog they should open.
  return true;
}

// The path is returned for exactly one match, and none or several give an empty string. Comparing
// the result with a path thus also checks that no second file of the kind was written. The whole
// extension is compared, so ".mpl" does not match a ".mpl2" file.
std::wstring OneFile(const fs::path& folder, const wchar_t* extension) {
  std::wstring found;
  int count = 0;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == extension) {
      found = e.path().wstring();
      ++count;
    }
  return count == 1 ? found : std::wstring();
}

// An absent value, one that is not REG_SZ and one too long for the buffer all read as "<missing>",
// while a value that is present but empty reads as "". The size passed is in bytes, 2048 for these
// 1024 characters.
std::wstring RegValue(const std::wstring& key, LPCWSTR name) {
  wchar_t data[1024] = L"";
  DWORD size = sizeof(data);
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
    return L"<missing>";
  return data;
}

bool RunRegedit(const std::wstring& file) {
  STARTUPINFOW si = {sizeof(si)};
  PROCESS_INFORMATION pi = {};
  // The quotes keep a path with a blank, such as one below "out dir", in one argument. /S keeps
  // regedit from asking for confirmation, which would leave the wait below hanging until its
  // limit. The string is a local copy because CreateProcessW may write into the command line.
  std::wstring cmd = L"regedit.exe /S \"" + file + L"\"";
  if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  // The wait result is kept apart from the exit code: a process still running after 30 seconds has
  // no final code yet, so both must be good for success.
  bool ended = WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0;
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return ended && code == 0;
}

// The user's click at the middle of a window of the designer.
void ClickAt(HWND w) {
  // Screen coordinates, so the click lands on whatever is topmost at that point; the window must
  // be visible and uncovered. The pause afterwards gives the designer time to react before the
  // next input.
  RECT r;
  ::GetWindowRect(w, &r);
  vqtest::SendClick(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  vqtest::PumpFor(200);
}

// The Project Manager's Shortcut button opens the shortcut dialog for the
// selected project; its OK writes the kinds the user ticked into the folder
// typed, made when missing, and nothing else.
TEST(DesignerShortcutDialog, TheProjectManagerOpensItAndOkWritesWhatWasChosen) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  // The process id keeps runs at the same time apart. Ids are reused, so a folder left by an
  // earlier run is removed first.
  const fs::path folder = fs::path(temp) / (L"nxd_pm_shortcut_" + std::to_wstring(::GetCurrentProcessId()));
  fs::remove_all(folder);
  const std::wstring bin = ProgramFolderOfTests();
  fs::create_directories(folder);
  ASSERT_TRUE(::CopyFileW((bin + L"\\Nxd320U.exe").c_str(), (folder / L"Nxd320U.exe").c_str(), FALSE));
  const fs::path project = folder / L"project";
  fs::copy(fs::path(bin) / L"tests" / L"fixture" / L"project", project, fs::copy_options::recursive);
  const std::wstring startXml = (project / L"start.xml").wstring();
  // The dialog's start values are derived from this entry: folder, with its closing backslash, is
  // expected in the path field, and cimain in Start XML.
  WriteBytes((folder / L"Nxd_Project_new.xml").wstring(),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Fixture\" desc=\"launch\" folder=\"" +
                 Narrow(project.wstring()) + "\\\">"
             "<device name=\"PC\" cimain=\"" + Narrow(startXml) + "\"/></project></projectlist>\r\n");
  // Two levels that the test does not create. Files found there later prove that OK made the whole
  // path.
  const fs::path out = folder / L"made here" / L"launch files";

  Designer nxd(folder.wstring());
  ASSERT_TRUE(nxd.Start());
  ::PostMessageW(nxd.Frame(), WM_COMMAND, 32024, 0);  // Tools > Project Manager
  HWND manager = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
  ASSERT_NE(manager, nullptr);
  vqtest::PumpFor(300);
  ::SetForegroundWindow(manager);
  vqtest::CaptureWindowPng(manager, bin + L"\\tests\\nxd_project_manager_shortcut.png");
  HWND button = ::GetDlgItem(manager, 1250);
  ASSERT_NE(button, nullptr) << "the Shortcut button";
  EXPECT_EQ(L"S&hortcut...", vqtest::WindowText(button));
  // A simulated click goes to a place on the screen, which is why the manager was brought to the
  // foreground beforehand.
  ClickAt(button);
  HWND dialog = nxd.WaitTop(kCaption, kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr) << "the shortcut dialog";
  vqtest::PumpFor(500);
  vqtest::CaptureWindowPng(dialog, bin + L"\\tests\\nxd_project_shortcut.png");
  EXPECT_EQ(project.wstring() + L"\\", vqtest::WindowText(::GetDlgItem(dialog, 1010))) << "the project's folder";
  EXPECT_EQ(startXml, vqtest::WindowText(::GetDlgItem(dialog, 1137)));
  EXPECT_EQ(L"Deploy", vqtest::WindowText(::GetDlgItem(dialog, 1139)));

  // The user types the folder and ticks .Reg and .Mpl.
  ClickAt(::GetDlgItem(dialog, 1010));
  // The field already holds the project's folder. Home and the extended End select it, so the
  // typed text replaces it instead of joining it.
  vqtest::SendKey(VK_HOME);
  vqtest::SendKey(VK_END, true);
  vqtest::SendText(out.wstring());
  ClickAt(::GetDlgItem(dialog, 1127));
  ClickAt(::GetDlgItem(dialog, 1125));
  // Checked before OK, so that input which went astray is reported here and not as missing files
  // later.
  EXPECT_EQ(out.wstring(), vqtest::WindowText(::GetDlgItem(dialog, 1010)));
  ClickAt(::GetDlgItem(dialog, IDOK));
  // An assertion, because the directory iterator below throws when the folder was not made.
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000)) << "OK closes the dialog";
  std::vector<std::wstring> files;
  for (const auto& e : fs::directory_iterator(out)) files.push_back(e.path().filename().wstring());
  // The order of a directory iteration is unspecified, so the names are sorted before the
  // comparison. Comparing the whole list also shows that no .lnk was written, as the shortcut was
  // not ticked.
  std::sort(files.begin(), files.end());
  EXPECT_EQ((std::vector<std::wstring>{L"Fixture.mpl", L"Fixture.reg"}), files);
  const std::string reg = ReadBytes((out / L"Fixture.reg").wstring());
  // This dialog's script goes straight below Software, whereas the other test's script uses a key
  // below AppDataLow. The type "Deploy" seen above arrives in it as WIN32.
  EXPECT_NE(std::string::npos, reg.find("[HKEY_CURRENT_USER\\Software\\Orvantek\\Velquin320U\\Fixture]")) << reg;
  EXPECT_NE(std::string::npos, reg.find("\"DEVICE\"=\"WIN32\"")) << reg;
  EXPECT_NE(std::string::npos, ReadBytes((out / L"Fixture.mpl").wstring()).find("WIN32"));
  ::PostMessageW(manager, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(manager); }, 10000));
  EXPECT_TRUE(nxd.Close());
}

// Walks one running designer through Make Shortcut, Make Update Config Xml with its component
// list, and Make Update Html. The steps build on each other: the output folder of the first
// receives the files of the second, so a failed assertion ends the rest.
TEST(DesignerMakeShortcut, WritesTheLaunchFilesOfTheProject) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const fs::path folder = fs::path(temp) / (L"nxd_shortcut_" + std::to_wstring(::GetCurrentProcessId()));
  fs::remove_all(folder);
  const fs::path out = folder / L"out dir";
  fs::create_directories(out);
  const std::wstring bin = ProgramFolderOfTests();
  ASSERT_TRUE(::CopyFileW((bin + L"\\Nxd320U.exe").c_str(), (folder / L"Nxd320U.exe").c_str(), FALSE));
  const fs::path project = folder / L"project";
  fs::copy(fs::path(bin) / L"tests" / L"fixture" / L"project", project, fs::copy_options::recursive);
  const std::wstring startXml = (project / L"start.xml").wstring();
  WriteBytes((folder / L"Nxd_Project_new.xml").wstring(),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Fixture\" desc=\"launch\">"
             "<device name=\"PC\" cimain=\"" + Narrow(startXml) + "\"/></project></projectlist>\r\n");
  const std::wstring key = L"Software\\AppDataLow\\Software\\Orvantek\\Velquin320U\\Fixture";
  // A key left by an earlier run could satisfy the checks after the import, so it is removed
  // before anything is written.
  RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());

  Designer nxd(folder.wstring());
  ASSERT_TRUE(nxd.Start());
  OpenFixtureProject(nxd);
  // A fatal assertion inside the helper leaves only the helper. Without this test the code would
  // go on with no project open.
  if (HasFatalFailure()) return;
  vqtest::PumpFor(300);

  ::PostMessageW(nxd.Frame(), WM_COMMAND, kMakeShortcut, 0);
  HWND dialog = nxd.WaitTop(kCaption, kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr) << "the Make Shortcut dialog";
  vqtest::PumpFor(500);
  vqtest::CaptureWindowPng(dialog, bin + L"\\tests\\nxd_make_shortcut.png");
  EXPECT_EQ((LRESULT)BST_CHECKED, ::SendMessageW(::GetDlgItem(dialog, 1119), BM_GETCHECK, 0, 0));
  EXPECT_EQ((LRESULT)BST_CHECKED, ::SendMessageW(::GetDlgItem(dialog, 1390), BM_GETCHECK, 0, 0));

  // No path: said, and the dialog stays.
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  // IDOK was posted for a reason: the message box runs its own loop inside the handler, so a sent
  // message would not return until the box is answered, and it is this thread that answers it.
  EXPECT_EQ(L"Path is null! Enter Path Please", AnswerOtherBox(nxd.Pid(), dialog));
  vqtest::PumpFor(300);
  ASSERT_TRUE(::IsWindow(dialog));

  ::SendMessageW(::GetDlgItem(dialog, 1010), WM_SETTEXT, 0, (LPARAM)out.wstring().c_str());
  ::PostMessageW(::GetDlgItem(dialog, 1125), BM_CLICK, 0, 0);  // .Mpl
  ::PostMessageW(::GetDlgItem(dialog, 1127), BM_CLICK, 0, 0);  // .Reg
  vqtest::PumpFor(300);
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000));

  const std::wstring link = OneFile(out, L".lnk"), mpl2 = OneFile(out, L".mpl2"), reg = OneFile(out, L".reg");
  EXPECT_EQ((out / L"Fixture.lnk").wstring(), link);
  EXPECT_EQ((out / L"Fixture.mpl2").wstring(), mpl2);
  ASSERT_EQ((out / L"Fixture.reg").wstring(), reg);

  ASSERT_TRUE(RunRegedit(reg));
  EXPECT_EQ(startXml, RegValue(key, L"StartXML"));
  // The name of the registry key already says which project it is, so the script carries no Key
  // value.
  EXPECT_EQ(L"<missing>", RegValue(key, L"Key"));
  RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());

  Qz_XmlDOM doc;
  std::string bytes = ReadBytes(mpl2);
  ASSERT_TRUE(doc.LoadXML(bytes.data(), (int)bytes.size()));
  Qz_DOMElement* set = doc.FindTagRecurs(L"Dataset");
  ASSERT_TRUE(set);
  EXPECT_STREQ(L"Win32U", set->GetAttrStr(L"Id").GetString());

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* shell = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                         reinterpret_cast<void**>(&shell))));
  IPersistFile* file = nullptr;
  ASSERT_TRUE(SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
  ASSERT_TRUE(SUCCEEDED(file->Load(link.c_str(), STGM_READ)));
  wchar_t buf[2048];
  // SLGP_RAWPATH gives the path as stored in the link, without expanding environment variables.
  shell->GetPath(buf, 2048, nullptr, SLGP_RAWPATH);
  EXPECT_EQ(0, _wcsicmp((NxdSystemFolder() + L"RuVuvoduv321.exe").GetString(), buf)) << buf;
  shell->GetArguments(buf, 2048);
  std::wstring arguments = buf;
  // The blank at the end of each pattern closes the value: "-K Fixture " would not match a longer
  // key such as Fixture2.
  EXPECT_NE(std::wstring::npos, arguments.find(L"-X \"" + startXml + L"\" ")) << arguments;
  EXPECT_NE(std::wstring::npos, arguments.find(L"-K Fixture ")) << arguments;
  EXPECT_NE(std::wstring::npos, arguments.find(L"-D Win32U ")) << arguments;
  // Both interfaces are released before CoUninitialize, after which they could no longer be used.
  file->Release();
  shell->Release();
  CoUninitialize();

  // Make Update Config Xml: rows added, written where the path says.
  ::PostMessageW(nxd.Frame(), WM_COMMAND, 32726, 0);
  HWND config = nxd.WaitTop(L"Make Update Config Xml", kStartTimeoutMs);
  ASSERT_NE(config, nullptr) << "the Make Update Config Xml dialog";
  ::SendMessageW(::GetDlgItem(config, 1105), BM_CLICK, 0, 0);
  ::SendMessageW(::GetDlgItem(config, 1105), BM_CLICK, 0, 0);
  // The text goes over with WM_SETTEXT, whose string Windows copies between processes, so no
  // remote buffer is needed as in DoubleClickCell.
  const std::wstring configPath = (out / L"update.xml").wstring();
  ::SendMessageW(::GetDlgItem(config, 1041), WM_SETTEXT, 0, (LPARAM)configPath.c_str());
  ::SendMessageW(::GetDlgItem(config, 1043), WM_SETTEXT, 0, (LPARAM)L"3.2.0.1");
  vqtest::PumpFor(500);
  vqtest::CaptureWindowPng(config, bin + L"\\tests\\nxd_update_config.png");
  // The first row's button: its list (Basic not ticked) in extended mode.
  HWND rows = ::GetDlgItem(config, 1271);
  ASSERT_TRUE(DoubleClickCell(nxd.Process(), rows, 0, 3));
  HWND compo = nxd.WaitTop(L"Update Xml - Extended Component", kStartTimeoutMs);
  ASSERT_NE(compo, nullptr) << "the component update list";
  const std::wstring compoPath = (out / L"compo.xml").wstring();
  ::SendMessageW(::GetDlgItem(compo, 1041), WM_SETTEXT, 0, (LPARAM)compoPath.c_str());
  ::SendMessageW(::GetDlgItem(compo, 1030), WM_SETTEXT, 0, (LPARAM)L"http://127.0.0.1/compo/");
  ::SendMessageW(::GetDlgItem(compo, 1046), WM_SETTEXT, 0, (LPARAM)L"%SYSTEM%");
  ::SendMessageW(::GetDlgItem(compo, 1105), BM_CLICK, 0, 0);
  vqtest::PumpFor(500);
  vqtest::CaptureWindowPng(compo, bin + L"\\tests\\nxd_update_compo.png");
  ::PostMessageW(compo, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(compo); }, 10000));
  // The question belongs to the configuration dialog, which is therefore the window to leave out
  // of the search. Yes is what lets the row take the new file name, checked further down as
  // compo.xml.
  EXPECT_EQ(L"Save File path was changed! Do you want to change File Name?", AnswerOtherBox(nxd.Pid(), config, IDYES));
  const std::string compoText = ReadBytes(compoPath);
  EXPECT_NE(std::string::npos, compoText.find("<param Id=\"TARGET\" type=\"string\">%SYSTEM%</param>")) << compoText;
  EXPECT_NE(std::string::npos, compoText.find("<DEVICE>Win32</DEVICE>")) << compoText;
  ::PostMessageW(config, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(config); }, 10000));
  std::string configText = ReadBytes(configPath);
  EXPECT_NE(std::string::npos, configText.find("<param id=\"VERSION\" type=\"string\">3.2.0.1</param>")) << configText;
  // The row's Source took the list's name (it lies beside the configuration).
  EXPECT_NE(std::string::npos, configText.find("<SOURCE>compo.xml</SOURCE>")) << configText;

  // Make Update Html: the update page dialog, its first check, Cancel.
  ::PostMessageW(nxd.Frame(), WM_COMMAND, 32786, 0);
  HWND page = nxd.WaitTop(L"Update Html", kStartTimeoutMs);
  ASSERT_NE(page, nullptr) << "the Update Html dialog";
  vqtest::PumpFor(500);
  vqtest::CaptureWindowPng(page, bin + L"\\tests\\nxd_update_html.png");
  ::PostMessageW(page, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(L"Class Id is empty! Please enter Class Id.", AnswerOtherBox(nxd.Pid(), page));
  vqtest::PumpFor(300);
  ::PostMessageW(page, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(page); }, 10000));

  // The designer must have ended before the folder is removed, since Windows does not delete the
  // file of a running program. The error_code overload keeps a leftover file from throwing.
  EXPECT_TRUE(nxd.Close());
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
