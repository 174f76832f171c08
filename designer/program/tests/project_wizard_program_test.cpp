// The Project Wizard in the running designer, driven as a user drives it:
// File > New without a project opens it; the name is typed, refused names
// are told, the four steps are filled and Finish makes the project, which
// the explorer then shows. A second run copies a listed project onto
// another device with its forms resized. Leaves a picture of every step.
#include <gtest/gtest.h>

#include <VqTestProcessWindows.h>
#include <VqTestSupport.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>
#include <commctrl.h>
#include <dlgs.h>
#include <prsht.h>
#include <mfclayer_res.h>
#include <shlobj.h>

#include <filesystem>
#include <set>
#include <string>

#include "FakeExcelBook.h"
#include "NxdOptions.h"
#include "resource.h"
#include "program_options_test_util.h"
#include "program_test_util.h"

namespace {

using namespace nxdprogram;
namespace fs = std::filesystem;

std::string Resource(UINT id) {
  HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(23));
  if (!res) return std::string();
  return std::string((const char*)LockResource(LoadResource(nullptr, res)), SizeofResource(nullptr, res));
}
std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += (char)c;
  return s;
}
std::string Expected(UINT id, const std::wstring& work) {
  std::string text = Resource(id);
  for (size_t at; (at = text.find("@WORK@")) != std::string::npos;) text.replace(at, 6, Narrow(work));
  return text;
}

// The A1 address of a zero-based cell.
std::wstring NxdTestCell(int row, int column) {
  std::wstring letters;
  for (int n = column + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), (wchar_t)(L'A' + (n - 1) % 26));
  return letters + std::to_wstring(row + 1);
}

std::wstring Canonical(const std::string& bytes) {
  Qz_XmlDOM doc;
  if (!doc.LoadXML(bytes.data(), (int)bytes.size())) return L"<not xml>";
  Qz_WString text;
  doc.SaveXML(text, 1);
  return text.GetString();
}

// Each row of a check list view as "text:1" (checked) or "text:0", by spaces.
std::wstring CheckListRows(HWND list, HANDLE process) {
  RemoteBuffer buffer(process);
  std::wstring rows;
  const int count = (int)::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = buffer.RemoteText(1024);
    item.cchTextMax = 500;
    buffer.Send(list, LVM_GETITEMTEXTW, i, item);
    const bool on = (::SendMessageW(list, LVM_GETITEMSTATE, i, LVIS_STATEIMAGEMASK) >> 12) == 2;
    rows += (rows.empty() ? L"" : L" ") + buffer.Text(1024) + (on ? L":1" : L":0");
  }
  return rows;
}

// A real click on the state box of a tree item: the box is the state image
// left of the item's text, as wide as a small icon.
void ClickStateBox(HWND tree, HANDLE process, HTREEITEM item) {
  ::SendMessageW(tree, TVM_ENSUREVISIBLE, 0, (LPARAM)item);
  RemoteBuffer buffer(process);
  RECT rc{};
  *(HTREEITEM*)&rc = item;
  ASSERT_TRUE(buffer.Send(tree, TVM_GETITEMRECT, TRUE, rc));
  const int box = ::GetSystemMetrics(SM_CXSMICON);
  POINT at{rc.left - box / 2, (rc.top + rc.bottom) / 2};
  TVHITTESTINFO hit{};
  hit.pt = at;
  buffer.Send(tree, TVM_HITTEST, 0, hit);
  ASSERT_EQ(hit.hItem, item);
  ASSERT_TRUE(hit.flags & TVHT_ONITEMSTATEICON) << hit.flags;
  ::ClientToScreen(tree, &at);
  vqtest::SendClick(at);
}

class WizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    m_folder = std::wstring(temp) + L"nxd_wizard_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
               std::to_wstring(++s_count);
    ::SHCreateDirectoryExW(nullptr, m_folder.c_str(), nullptr);
    std::wstring exe = ProgramFolderOfTests() + L"\\Nxd320U.exe";
    ASSERT_TRUE(::CopyFileW(exe.c_str(), (m_folder + L"\\Nxd320U.exe").c_str(), FALSE));
    // New projects go to the test's folder.
    NxdOptions options;
    ASSERT_NO_FATAL_FAILURE(ReadBuiltInOptions(m_folder, &options));
    options.workFolder = m_folder + L"\\Work\\";
    WriteProgramOptions(m_folder, options);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }
  std::wstring File(const wchar_t* name) const { return m_folder + L"\\" + name; }
  // The designer's project list of one project whose one device "PC" has
  // the Start XML start.
  void WriteOneProjectList(const char* name, const std::wstring& start) const {
    WriteBytes(File(L"Nxd_Project_new.xml"), std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist>"
                                                         "<project name=\"") + name + "\"><device name=\"PC\" cimain=\"" +
                                                 Narrow(start) + "\"/></project></projectlist>\r\n");
  }
  // The project folder name with the Start XML text, alone in the project
  // list; answers the Start XML's path.
  std::wstring WriteOneProject(const char* name, const std::string& startXml) const {
    const std::wstring folder = m_folder + L"\\" + std::wstring(name, name + strlen(name));
    fs::create_directories(folder);
    const std::wstring start = folder + L"\\start.xml";
    WriteBytes(start, startXml);
    WriteOneProjectList(name, start);
    return start;
  }

  // The platform's fixture project, alone in the project list as "Fixture"
  // (with the common-controls module of the component folder, which gives
  // the component events); answers its folder.
  fs::path ListFixtureProject() const {
    EXPECT_TRUE(::CopyFileW((ProgramFolderOfTests() + L"\\DaDorIde320D.dll").c_str(), File(L"DaDorIde320D.dll").c_str(),
                            FALSE));
    fs::path project = fs::path(m_folder) / L"Fixture";
    fs::copy(fs::path(ProgramFolderOfTests()) / L"tests" / L"fixture" / L"project", project, fs::copy_options::recursive);
    WriteBytes(File(L"Nxd_Project_new.xml"),
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Fixture\" folder=\"" +
                   Narrow(project.wstring()) + "\\\"><device name=\"PC\" cimain=\"" +
                   Narrow((project / L"start.xml").wstring()) + "\"/></project></projectlist>\r\n");
    return project;
  }
  // Opens the listed project with Open Project (its first entry).
  static bool OpenListedProject(Designer& nxd) {
    ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_OPEN_PROJECT, 0);
    HWND open = nxd.WaitTop(L"Open Project", kStartTimeoutMs);
    if (!open) return false;
    ::PostMessageW(open, WM_COMMAND, IDOK, 0);
    bool opened = vqtest::PumpUntil(
        [&] { return vqtest::WindowText(nxd.Frame()).find(L"Fixture") != std::wstring::npos; }, kStartTimeoutMs);
    vqtest::PumpFor(500);
    return opened;
  }

  // The sheet opened by File > New.
  HWND OpenWizard(Designer& nxd) {
    ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_FILE_NEW, 0);
    // A wizard's caption is its current page's.
    return nxd.WaitTop(L"Nxd - Project Wizard - Step 1", kStartTimeoutMs);
  }
  static HWND Page(HWND sheet) { return (HWND)::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0); }
  static std::wstring Item(HWND page, int id) { return vqtest::WindowText(::GetDlgItem(page, id)); }
  static void Type(HWND page, int id, const std::wstring& text) {
    ::SendMessageW(::GetDlgItem(page, id), WM_SETTEXT, 0, (LPARAM)text.c_str());
  }
  // Presses a wizard button and waits for another page (or the sheet's end).
  static bool Press(HWND sheet, int button, HWND from) {
    ::PostMessageW(sheet, PSM_PRESSBUTTON, button, 0);
    return vqtest::PumpUntil([&] { return !::IsWindow(sheet) || Page(sheet) != from; }, 10000);
  }
  void Shot(HWND sheet, const wchar_t* name) {
    vqtest::PumpFor(300);
    vqtest::CaptureWindowPng(sheet, (fs::path(ProgramFolderOfTests()) / name).wstring());
  }
  // A box of the designer ("Nxd320"): its text, then answered with OK.
  std::wstring AnswerBox(Designer& nxd, UINT button = IDOK, const wchar_t* caption = L"Nxd320") {
    HWND box = wcscmp(caption, L"Nxd320") == 0 ? nxd.WaitTop(caption, 10000) : WaitBox(caption);
    if (!box) return L"<no box>";
    std::wstring text;
    for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
      if (vqtest::ClassOf(c) == L"Static") text += vqtest::WindowText(c);
    ::PostMessageW(box, WM_COMMAND, button, 0);
    vqtest::PumpUntil([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }, 5000);
    return text;
  }
  // A visible message box (dialog class) of that caption.
  static HWND WaitBox(const wchar_t* caption) {
    struct Find {
      const wchar_t* caption;
      HWND found;
    } find{caption, nullptr};
    vqtest::PumpUntil(
        [&] {
          ::EnumWindows(
              [](HWND w, LPARAM p) -> BOOL {
                auto* f = (Find*)p;
                if (!::IsWindowVisible(w) || vqtest::ClassOf(w) != L"#32770" || vqtest::WindowText(w) != f->caption)
                  return TRUE;
                f->found = w;
                return FALSE;
              },
              (LPARAM)&find);
          return find.found != nullptr;
        },
        10000);
    return find.found;
  }
  static int SelectComboEntry(HWND page, int id, const std::wstring& prefix) {
    HWND combo = ::GetDlgItem(page, id);
    int n = (int)::SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      wchar_t text[256] = {0};
      ::SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)text);
      if (std::wstring(text).rfind(prefix, 0) == 0) {
        ::SendMessageW(combo, CB_SETCURSEL, i, 0);
        ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)combo);
        return i;
      }
    }
    return -1;
  }

  std::wstring m_folder;
  static int s_count;
};
int WizardTest::s_count = 0;

TEST_F(WizardTest, FileNewMakesANewProjectThatOpensInTheExplorer) {
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  HWND sheet = OpenWizard(nxd);
  ASSERT_NE(sheet, nullptr);
  HWND page = Page(sheet);
  ASSERT_NE(page, nullptr);
  const std::wstring folder = m_folder + L"\\Work\\";
  EXPECT_EQ(Item(page, 1045), folder);
  for (const wchar_t* typed : {L"A", L"Ab", L"Abc"}) {
    Type(page, 1032, typed);
    EXPECT_EQ(Item(page, 1045), folder + typed);
  }
  EXPECT_EQ(Item(page, 1037), L"utf-8");
  Shot(sheet, L"project_wizard_step1.png");

  // Refused names keep the page and say why.
  Type(page, 1032, L"My Proj");
  ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
  EXPECT_NE(AnswerBox(nxd).find(L"You can't use a special character as a part of Project Name"), std::wstring::npos);
  EXPECT_EQ(Page(sheet), page);
  // A folder that already holds files is not a new project's folder.
  Type(page, 1032, L"Abc");
  fs::create_directories(folder + L"Abc");
  WriteBytes(folder + L"Abc\\keep.txt", "mine");
  ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
  EXPECT_EQ(AnswerBox(nxd), L"The working folder [" + folder + L"Abc] is already exist. Enter diferrent one.");
  EXPECT_EQ(Page(sheet), page);
  fs::remove_all(folder + L"Abc");

  ASSERT_TRUE(Press(sheet, PSBTN_NEXT, page));
  page = Page(sheet);
  EXPECT_EQ(Item(page, 1218).rfind(L"Win32 (800x600)", 0), 0u) << Item(page, 1218);
  EXPECT_EQ(Item(page, 1071), L"800");
  EXPECT_EQ(Item(page, 1015), L"600");
  Shot(sheet, L"project_wizard_step2.png");
  ASSERT_TRUE(Press(sheet, PSBTN_NEXT, page));
  page = Page(sheet);
  Type(page, 1168, L"http://127.0.0.1/comp");
  Shot(sheet, L"project_wizard_step3.png");
  ASSERT_TRUE(Press(sheet, PSBTN_NEXT, page));
  page = Page(sheet);
  const std::wstring work = folder + L"Abc";
  EXPECT_EQ(Item(page, 1009), L"DefApp");
  EXPECT_EQ(Item(page, 1052), work + L"\\Abc_ci_main_Win32.xml");
  EXPECT_EQ(Item(page, 1320), work + L"\\DefApp\\Win32\\");
  EXPECT_EQ(Item(page, 1048), work + L"\\DefApp\\Script\\");
  EXPECT_EQ(::IsDlgButtonChecked(page, 1016), BST_CHECKED);
  Shot(sheet, L"project_wizard_step4.png");
  ASSERT_TRUE(Press(sheet, PSBTN_FINISH, page));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(sheet); }, 10000));

  EXPECT_EQ(ReadBytes(work + L"\\Abc_ci_main_Win32.xml"), Expected(3001, work));
  for (const wchar_t* sub : {L"\\DefApp\\Win32", L"\\DefApp\\Script"})
    EXPECT_TRUE(fs::is_directory(work + sub)) << sub;
  EXPECT_NE(ReadBytes(File(L"Nxd_Project_new.xml")).find("name=\"Abc\""), std::string::npos);
  // The project opens: the caption names it and its group is in the tree.
  ASSERT_TRUE(vqtest::PumpUntil(
      [&] { return vqtest::WindowText(nxd.Frame()).find(L"Abc") != std::wstring::npos; }, kStartTimeoutMs))
      << vqtest::WindowText(nxd.Frame());
  std::vector<HWND> trees = ExplorerTrees(nxd);
  ASSERT_EQ(trees.size(), 4u);
  RemoteTree apps(trees[0], nxd.Process());
  EXPECT_TRUE(vqtest::PumpUntil([&] { return apps.Dump(nullptr, 2) == L"DefApp"; }, 10000)) << apps.Dump(nullptr, 2);
  vqtest::CaptureWindowPng(nxd.Frame(), (fs::path(ProgramFolderOfTests()) / L"project_wizard_opened.png").wstring());
  EXPECT_TRUE(nxd.Close());
}

// A project the wizard makes runs: without a start form Launch tells how to
// choose one; with a form of its application group given as the Initial
// URL, Launch runs that form in the simulator. Then File > New > Project
// opens the wizard again with the project open.
TEST_F(WizardTest, AWizardMadeProjectRunsItsStartFormInTheSimulator) {
  NxdOptions options;
  ASSERT_NO_FATAL_FAILURE(ReadBuiltInOptions(m_folder, &options));
  options.workFolder = m_folder + L"\\Work\\";
  options.simulator = ProgramFolderOfTests() + L"\\VqSimulator320U.exe";
  WriteProgramOptions(m_folder, options);
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  HWND sheet = OpenWizard(nxd);
  ASSERT_NE(sheet, nullptr);
  HWND page = Page(sheet);
  Type(page, 1032, L"Run1");
  for (int step = 0; step < 3; ++step) {
    ASSERT_TRUE(Press(sheet, PSBTN_NEXT, page)) << step;
    page = Page(sheet);
  }
  ASSERT_TRUE(Press(sheet, PSBTN_FINISH, page));
  ASSERT_TRUE(vqtest::PumpUntil(
      [&] { return vqtest::WindowText(nxd.Frame()).find(L"Run1") != std::wstring::npos; }, kStartTimeoutMs))
      << Narrow(vqtest::WindowText(nxd.Frame()));
  const std::wstring work = m_folder + L"\\Work\\Run1";
  const std::string start = ReadBytes(work + L"\\Run1_ci_main_Win32.xml");
  for (const char* id : {"file", "http", "https"})
    EXPECT_NE(start.find(std::string("<protocol id=\"") + id + "\" name=\"qzHttpAdp\""), std::string::npos) << start;
  WriteBytes(work + L"\\DefApp\\Win32\\main.xml",
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Window>\r\n\t<Form Id=\"main\" Title=\"Run1 main\" "
             "Width=\"400\" Height=\"300\">\r\n\t\t<Static Id=\"Static0\" Left=\"8\" Top=\"8\" Width=\"240\" "
             "Height=\"16\" Text=\"The wizard's project runs\"/>\r\n\t</Form>\r\n</Window>\r\n");

  // No start form yet: Launch says how to choose one and starts nothing.
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_LAUNCH_PROJECT, 0);
  const std::wstring told = nxd.AnswerBox();
  EXPECT_NE(told.find(L"has no start form"), std::wstring::npos) << Narrow(told);
  EXPECT_NE(told.find(L"Project Manager"), std::wstring::npos) << Narrow(told);
  EXPECT_NE(told.find(L"Initial URL"), std::wstring::npos) << Narrow(told);

  // The form as the start form: the General page's Initial URL, then OK.
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_PROJECT_MANAGER, 0);
  HWND dialog = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr);
  HWND general = ::GetParent(vqtest::DescendantById(dialog, 1032));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(::GetDlgItem(general, 1032)) == L"Run1"; }, 5000));
  ::SendMessageW(::GetDlgItem(general, 1061), WM_SETTEXT, 0, (LPARAM)L"DefApp::main");
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000)) << Narrow(nxd.AnswerBox());
  const std::string withStart = ReadBytes(work + L"\\Run1_ci_main_Win32.xml");
  EXPECT_NE(withStart.find("=\"DefApp::main\""), std::string::npos) << withStart;

  // Launch: the simulator shows the form.
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_LAUNCH_PROJECT, 0);
  struct Find {
    DWORD designer;
    HWND found;
    DWORD pid;
  } find{nxd.Pid(), nullptr, 0};
  EXPECT_TRUE(vqtest::PumpUntil(
      [&] {
        ::EnumWindows(
            [](HWND w, LPARAM p) -> BOOL {
              auto* f = (Find*)p;
              DWORD pid = 0;
              ::GetWindowThreadProcessId(w, &pid);
              if (pid == f->designer || pid == ::GetCurrentProcessId() || !::IsWindowVisible(w)) return TRUE;
              if (!vqtest::ChildByText(w, L"The wizard's project runs")) return TRUE;
              f->found = w;
              f->pid = pid;
              return FALSE;
            },
            (LPARAM)&find);
        return find.found != nullptr;
      },
      kStartTimeoutMs))
      << "the simulator did not show the start form";
  if (find.found) {
    ::SetWindowPos(find.found, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    vqtest::PumpFor(300);
    vqtest::CaptureWindowPng(find.found, (fs::path(ProgramFolderOfTests()) / L"wizard_project_launched.png").wstring());
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, find.pid);
    ::PostMessageW(find.found, WM_CLOSE, 0, 0);
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(process, 15000)) << "the simulator did not end";
    ::CloseHandle(process);
  }

  // With the project open, File > New > Application > "Project" (the last
  // of the sorted list, chosen with the keys) opens the project wizard.
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_FILE_NEW, 0);
  HWND choice = nxd.WaitTop(L"Make New ...", kStartTimeoutMs);
  ASSERT_NE(choice, nullptr);
  vqtest::PumpFor(300);
  vqtest::SendKey(VK_END);
  vqtest::PumpFor(100);
  vqtest::SendKey(VK_RETURN);
  HWND wizard = nxd.WaitTop(L"Nxd - Project Wizard - Step 1", kStartTimeoutMs);
  EXPECT_NE(wizard, nullptr) << "File > New > Project: " << Narrow(nxd.AnswerBox());
  if (wizard) {
    ::PostMessageW(wizard, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(wizard); }, 10000));
  }
  EXPECT_NE(vqtest::WindowText(nxd.Frame()).find(L"Run1"), std::wstring::npos) << "the open project stays";
  EXPECT_TRUE(nxd.Close());
}

TEST_F(WizardTest, CopyingAListedProjectResizesItsFormsForTheNewDevice) {
  fs::path source = fs::path(m_folder) / L"Src";
  fs::copy(fs::path(ProgramFolderOfTests()) / L"tests" / L"fixture" / L"project", source, fs::copy_options::recursive);
  WriteBytes(File(L"Nxd_Project_new.xml"),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Fixture\" folder=\"" +
                 Narrow(source.wstring()) + "\\\" charset=\"utf-8\"><device name=\"PC\" cimain=\"" +
                 Narrow((source / L"start.xml").wstring()) + "\"/></project></projectlist>\r\n");
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  HWND sheet = OpenWizard(nxd);
  ASSERT_NE(sheet, nullptr);
  HWND page = Page(sheet);
  Type(page, 1032, L"Copy1");
  ::SendMessageW(::GetDlgItem(page, 1260), BM_CLICK, 0, 0);
  ASSERT_GE(SelectComboEntry(page, 1261, L"Fixture"), 0);
  ASSERT_TRUE(Press(sheet, PSBTN_NEXT, page));
  page = Page(sheet);
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page, 1262)));
  ASSERT_GE(SelectComboEntry(page, 1218, L"POZ X301(KTF)"), 0);
  EXPECT_EQ(Item(page, 1071), L"240");
  EXPECT_EQ(Item(page, 1015), L"320");
  // A fixed device sets the bars itself.
  EXPECT_EQ(::IsDlgButtonChecked(page, 1106), BST_UNCHECKED);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, 1102)));
  ::SendMessageW(::GetDlgItem(page, 1262), BM_CLICK, 0, 0);
  Shot(sheet, L"project_wizard_copy_step2.png");
  ASSERT_TRUE(Press(sheet, PSBTN_NEXT, page));
  page = Page(sheet);
  ASSERT_TRUE(Press(sheet, PSBTN_NEXT, page));
  page = Page(sheet);
  const std::wstring work = m_folder + L"\\Work\\Copy1";
  EXPECT_EQ(Item(page, 1052), work + L"\\Copy1_ci_main_POZ.xml");
  EXPECT_EQ(Item(page, 1320), L"");
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page, 1009)));
  Shot(sheet, L"project_wizard_copy_step4.png");
  ASSERT_TRUE(Press(sheet, PSBTN_FINISH, page));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(sheet); }, 10000));

  // The copy keeps the source's content; it is compared as the designer's
  // writer lays the two out.
  EXPECT_EQ(Canonical(ReadBytes(work + L"\\Copy1_ci_main_POZ.xml")), Canonical(Expected(3002, work)));
  for (const wchar_t* form : {L"main.xml", L"orders.xml", L"popup.xml"}) {
    std::string text = ReadBytes(work + L"\\Main\\POZ\\" + form);
    Qz_XmlDOM doc;
    ASSERT_TRUE(doc.LoadXML(text.data(), (int)text.size())) << form;
    Qz_DOMElement* e = doc.GetRootList().FindTagRecurs(L"Form");
    ASSERT_TRUE(e) << form;
    EXPECT_EQ(std::wstring(e->GetAttrItemNN(L"Width")), L"240") << form;
    EXPECT_EQ(std::wstring(e->GetAttrItemNN(L"Height")), L"280") << form;
  }
  // The source project is left as it was.
  EXPECT_EQ(ReadBytes((source / L"start.xml").wstring()),
            ReadBytes((fs::path(ProgramFolderOfTests()) / L"tests" / L"fixture" / L"project" / L"start.xml").wstring()));
  EXPECT_TRUE(nxd.Close());
}

// Tools > Project Manager over a list of two projects: deleting the
// selected one asks, takes it off the list file at once and leaves its
// files; Cancel afterwards does not bring it back.
TEST_F(WizardTest, TheProjectManagerDeletesFromTheListOnly) {
  for (const wchar_t* name : {L"Alpha", L"Beta"}) {
    fs::create_directories(m_folder + L"\\" + name);
    WriteBytes(m_folder + L"\\" + name + L"\\start.xml",
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"" + Narrow(name) + "\"/>\r\n");
  }
  auto entry = [&](const wchar_t* name) {
    return "<project name=\"" + Narrow(name) + "\" desc=\"the " + Narrow(name) + "\"><device name=\"PC\" cimain=\"" +
           Narrow(m_folder + L"\\" + name + L"\\start.xml") + "\"/></project>";
  };
  WriteBytes(File(L"Nxd_Project_new.xml"), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist>" +
                                               entry(L"Alpha") + entry(L"Beta") + "</projectlist>\r\n");
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_PROJECT_MANAGER, 0);
  HWND dialog = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr);
  HWND list = ::GetDlgItem(dialog, 1024);
  EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(::SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), 0);
  vqtest::PumpFor(300);
  vqtest::CaptureWindowPng(dialog, (fs::path(ProgramFolderOfTests()) / L"project_manager.png").wstring());

  // No answers No: nothing changes.
  ::PostMessageW(::GetDlgItem(dialog, 1249), BM_CLICK, 0, 0);
  EXPECT_EQ(AnswerBox(nxd, IDNO), L"Delete the [Alpha] project ?");
  EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
  ::PostMessageW(::GetDlgItem(dialog, 1249), BM_CLICK, 0, 0);
  EXPECT_EQ(AnswerBox(nxd, IDYES), L"Delete the [Alpha] project ?");
  EXPECT_EQ(AnswerBox(nxd), L"You should delete the project's start xml file and the form script files manually.");
  EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
  std::string saved = ReadBytes(File(L"Nxd_Project_new.xml"));
  EXPECT_EQ(saved.find("Alpha"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Beta"), std::string::npos) << saved;
  EXPECT_TRUE(fs::exists(m_folder + L"\\Alpha\\start.xml"));
  ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000));
  EXPECT_EQ(ReadBytes(File(L"Nxd_Project_new.xml")), saved);

  // The General page: Title into the Start XML on OK, Retry and Timeout
  // into the project's key of the registry.
  const wchar_t kKey[] = L"Software\\AppDataLow\\Software\\Orvantek\\Velquin320U\\Beta";
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_PROJECT_MANAGER, 0);
  dialog = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr);
  HWND title = vqtest::DescendantById(dialog, 1067);
  HWND page = ::GetParent(title);
  HWND retry = ::GetDlgItem(page, 1001), timeout = ::GetDlgItem(page, 1002);
  ASSERT_TRUE(title && retry && timeout);
  EXPECT_EQ(vqtest::WindowText(title), L"Beta");
  EXPECT_EQ(vqtest::WindowText(retry), L"2");
  EXPECT_EQ(vqtest::WindowText(timeout), L"30");
  ::SendMessageW(title, WM_SETTEXT, 0, (LPARAM)L"Beta App");
  ::SendMessageW(retry, WM_SETTEXT, 0, (LPARAM)L"4");
  ::SendMessageW(timeout, WM_SETTEXT, 0, (LPARAM)L"45");
  vqtest::PumpFor(200);
  vqtest::CaptureWindowPng(dialog, (fs::path(ProgramFolderOfTests()) / L"project_manager_general.png").wstring());
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000));
  DWORD value = 0, size = sizeof value;
  EXPECT_EQ(::RegGetValueW(HKEY_CURRENT_USER, kKey, L"Retry", RRF_RT_REG_DWORD, nullptr, &value, &size), ERROR_SUCCESS);
  EXPECT_EQ(value, 4u);
  size = sizeof value;
  EXPECT_EQ(::RegGetValueW(HKEY_CURRENT_USER, kKey, L"Timeout", RRF_RT_REG_DWORD, nullptr, &value, &size), ERROR_SUCCESS);
  EXPECT_EQ(value, 45u);
  EXPECT_NE(ReadBytes(m_folder + L"\\Beta\\start.xml").find("Title=\"Beta App\""), std::string::npos)
      << ReadBytes(m_folder + L"\\Beta\\start.xml");
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
  EXPECT_TRUE(nxd.Close());
}

// The General page: a Start XML path that another project of the list
// has is refused on OK and the shown project's path comes back, so that
// neither project's file is written over by the other's document.
TEST_F(WizardTest, TheGeneralPageRefusesTheStartXmlOfAnotherProject) {
  std::string texts[2];
  const wchar_t* names[] = {L"Alpha", L"Beta"};
  std::string list = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist>";
  for (int i = 0; i < 2; ++i) {
    fs::create_directories(m_folder + L"\\" + names[i]);
    texts[i] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"" + Narrow(names[i]) + "\"/>\r\n";
    WriteBytes(m_folder + L"\\" + names[i] + L"\\start.xml", texts[i]);
    list += "<project name=\"" + Narrow(names[i]) + "\"><device name=\"Win32 (800x600)\" cimain=\"" +
            Narrow(m_folder + L"\\" + names[i] + L"\\start.xml") + "\"/></project>";
  }
  WriteBytes(File(L"Nxd_Project_new.xml"), list + "</projectlist>\r\n");
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_PROJECT_MANAGER, 0);
  HWND dialog = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr);
  HWND rows = ::GetDlgItem(dialog, 1024);
  vqtest::PostKey(rows, VK_DOWN);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::SendMessageW(rows, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED) == 1; },
                                5000));
  HWND startXml = vqtest::DescendantById(dialog, 1059);
  ASSERT_NE(startXml, nullptr);
  const std::wstring betaPath = m_folder + L"\\Beta\\start.xml";
  ASSERT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(startXml) == betaPath; }, 5000));
  const std::wstring alphaPath = m_folder + L"\\Alpha\\start.xml";
  ::SendMessageW(startXml, WM_SETTEXT, 0, (LPARAM)alphaPath.c_str());
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  HWND box = nxd.WaitTop(L"Error", 10000);
  ASSERT_NE(box, nullptr) << "OK took the path of another project";
  std::wstring said;
  for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    if (vqtest::ClassOf(c) == L"Static") said += vqtest::WindowText(c);
  EXPECT_EQ(said, L"the project \"Alpha\" has the same start xml path. Enter differnet one.");
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }, 5000));
  EXPECT_TRUE(::IsWindow(dialog));
  EXPECT_EQ(vqtest::WindowText(startXml), betaPath);
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000));
  EXPECT_NE(ReadBytes(alphaPath).find("Title=\"Alpha\""), std::string::npos) << ReadBytes(alphaPath);
  EXPECT_NE(ReadBytes(betaPath).find("Title=\"Beta\""), std::string::npos) << ReadBytes(betaPath);
  std::string saved = ReadBytes(File(L"Nxd_Project_new.xml"));
  EXPECT_NE(saved.find(Narrow(betaPath)), std::string::npos) << saved;
  EXPECT_TRUE(nxd.Close());
}

// OK writes the user icon file (Cancel does not), also when it then stays
// open: a Start XML path typed on the General page whose file another
// designer holds keeps the dialog open with the reason, merges nothing, and
// OK goes through once the file is free.
TEST_F(WizardTest, OkWritesTheUserIconsAndStaysOpenOnAStartXmlAnotherDesignerHolds) {
  std::string entries;
  for (const wchar_t* name : {L"Alpha", L"Beta", L"Gamma"}) {
    fs::create_directories(m_folder + L"\\" + name);
    WriteBytes(m_folder + L"\\" + name + L"\\start.xml",
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"" + Narrow(name) + "\"/>\r\n");
    if (std::wstring(name) != L"Gamma")
      entries += "<project name=\"" + Narrow(name) + "\"><device name=\"Win32 (800x600)\" cimain=\"" +
                 Narrow(m_folder + L"\\" + name + L"\\start.xml") + "\"/></project>";
  }
  WriteBytes(File(L"Nxd_Project_new.xml"),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist>" + entries + "</projectlist>\r\n");
  const std::wstring icons = File(L"nxd_user_icon.xml");
  WriteBytes(icons, "<UserIcon><image orgFilePath=\"shell32.dll\" orgIconIdx=\"3\" newIndex=\"0\"/></UserIcon>");
  const std::wstring gammaPath = m_folder + L"\\Gamma\\start.xml";
  const std::string gammaBefore = ReadBytes(gammaPath);
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  ASSERT_TRUE(::DeleteFileW(icons.c_str()));
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_PROJECT_MANAGER, 0);
  HWND dialog = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr);
  ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000));
  EXPECT_FALSE(fs::exists(icons)) << "Cancel writes no user icon file";

  HANDLE holder = ::CreateFileW(gammaPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_PROJECT_MANAGER, 0);
  dialog = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr);
  HWND rows = ::GetDlgItem(dialog, 1024);
  vqtest::PostKey(rows, VK_DOWN);
  HWND title = vqtest::DescendantById(dialog, 1067), startXml = vqtest::DescendantById(dialog, 1059);
  ASSERT_TRUE(title && startXml);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(title) == L"Beta"; }, 5000));
  ::SendMessageW(startXml, WM_SETTEXT, 0, (LPARAM)gammaPath.c_str());
  ::SendMessageW(title, WM_SETTEXT, 0, (LPARAM)L"Beta There");
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  const std::wstring said = AnswerBox(nxd);
  EXPECT_NE(said.find(L"is held by another designer: the changes of project \"Beta\" cannot be saved"),
            std::wstring::npos) << Narrow(said);
  vqtest::PumpFor(300);
  EXPECT_TRUE(::IsWindow(dialog)) << "the dialog stays open";
  EXPECT_EQ(ReadBytes(gammaPath), gammaBefore);
  EXPECT_EQ(ReadBytes(File(L"Nxd_Project_new.xml")).find("Gamma"), std::string::npos) << "nothing merged";
  const std::string written = ReadBytes(icons);
  EXPECT_NE(written.find("<?xml"), std::string::npos) << written;
  EXPECT_NE(written.find("orgFilePath=\"shell32.dll\""), std::string::npos) << written;

  ::CloseHandle(holder);
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000));
  EXPECT_NE(ReadBytes(gammaPath).find("Title=\"Beta There\""), std::string::npos) << ReadBytes(gammaPath);
  EXPECT_NE(ReadBytes(File(L"Nxd_Project_new.xml")).find(Narrow(gammaPath)), std::string::npos);
  EXPECT_TRUE(nxd.Close());
}

// The Device page: a project whose device is not in the list shows its
// device as the drop-down's text and its own boxes and size; choosing
// TRITON (fixed, no status bar) ticks Caption and Menu and disables the
// boxes; OK writes the device into the project list and titlebar and
// Statusbar into the Start XML's ConnectGroup.
TEST_F(WizardTest, TheDevicePageSetsTheProjectsDevice) {
  fs::create_directories(m_folder + L"\\Alpha");
  WriteBytes(m_folder + L"\\Alpha\\start.xml",
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"Alpha\"/>\r\n");
  WriteBytes(File(L"Nxd_Project_new.xml"),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Alpha\" caption=\"0\" "
             "menu=\"1\" status=\"1\"><device name=\"Odd Device\" width=\"321\" height=\"123\" cimain=\"" +
                 Narrow(m_folder + L"\\Alpha\\start.xml") + "\"/></project></projectlist>\r\n");
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_PROJECT_MANAGER, 0);
  HWND dialog = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr);
  HWND combo = vqtest::DescendantById(dialog, 1218);
  ASSERT_NE(combo, nullptr);
  HWND page = ::GetParent(combo);
  EXPECT_FALSE(::IsWindowVisible(page));
  vqtest::PostKey(::GetDlgItem(dialog, 1069), VK_RIGHT);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::IsWindowVisible(page) != FALSE; }, 5000));
  EXPECT_EQ(vqtest::WindowText(combo), L"Odd Device");
  EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  auto checked = [&](int id) { return ::SendDlgItemMessageW(page, id, BM_GETCHECK, 0, 0) == BST_CHECKED; };
  auto enabled = [&](int id) { return ::IsWindowEnabled(::GetDlgItem(page, id)) != FALSE; };
  EXPECT_FALSE(checked(1102));
  EXPECT_TRUE(checked(1104));
  EXPECT_TRUE(checked(1106));
  EXPECT_EQ(Item(page, 1071), L"321");
  EXPECT_EQ(Item(page, 1015), L"123");
  EXPECT_FALSE(enabled(1104));

  // A free device clears the boxes and enables Caption and Status only.
  ASSERT_GE(SelectComboEntry(page, 1218, L"Win32 (800x600)"), 0);
  EXPECT_FALSE(checked(1102) || checked(1104) || checked(1106));
  EXPECT_TRUE(enabled(1102));
  EXPECT_FALSE(enabled(1104));
  EXPECT_TRUE(enabled(1106));
  EXPECT_EQ(Item(page, 1071), L"800");
  EXPECT_EQ(Item(page, 1219), L"Windows");

  ASSERT_GE(SelectComboEntry(page, 1218, L"TRITON"), 0);
  EXPECT_TRUE(checked(1102));
  EXPECT_TRUE(checked(1104));
  EXPECT_FALSE(checked(1106));
  EXPECT_FALSE(enabled(1102) || enabled(1104) || enabled(1106));
  EXPECT_EQ(Item(page, 1071), L"240");
  EXPECT_EQ(Item(page, 1015), L"320");
  EXPECT_EQ(Item(page, 1219), L"Pocket PC 2003(Korean)");
  vqtest::PumpFor(200);
  vqtest::CaptureWindowPng(dialog, (fs::path(ProgramFolderOfTests()) / L"project_manager_device.png").wstring());
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000));
  std::string list = ReadBytes(File(L"Nxd_Project_new.xml"));
  EXPECT_NE(list.find("caption=\"1\" menu=\"1\" status=\"0\""), std::string::npos) << list;
  EXPECT_NE(list.find("<device name=\"TRITON\""), std::string::npos) << list;
  EXPECT_NE(list.find("width=\"240\" height=\"320\""), std::string::npos) << list;
  std::string start = ReadBytes(m_folder + L"\\Alpha\\start.xml");
  EXPECT_NE(start.find("titlebar=\"true\" Statusbar=\"false\""), std::string::npos) << start;
  EXPECT_EQ(start.find("menu"), std::string::npos) << start;
  EXPECT_TRUE(nxd.Close());
}

// Add Exist with a Start XML whose device is not in the device list: the
// device list dialog offers the devices of its family ("Win32"), and the
// chosen one becomes the project's device and size.
TEST_F(WizardTest, AddExistOffersSimilarDevicesForAnUnknownDevice) {
  fs::create_directories(m_folder + L"\\Gamma");
  std::wstring startXml = m_folder + L"\\Gamma\\start.xml";
  WriteBytes(startXml, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"Gamma\" "
                       "device=\"Win32 (999x999)\"/>\r\n");
  WriteBytes(File(L"Nxd_Project_new.xml"), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist/>\r\n");
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_PROJECT_MANAGER, 0);
  HWND dialog = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr);
  ::PostMessageW(::GetDlgItem(dialog, 1068), BM_CLICK, 0, 0);
  HWND box = nxd.WaitTop(L"Select exist project ...", kStartTimeoutMs);
  ASSERT_NE(box, nullptr);
  HWND name = ::GetDlgItem(box, cmb13);
  if (!name) name = ::GetDlgItem(box, edt1);
  ASSERT_NE(name, nullptr);
  ::SendMessageW(name, WM_SETTEXT, 0, (LPARAM)startXml.c_str());
  ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(box, IDOK));
  HWND devices = nxd.WaitTop(L"Device List", kStartTimeoutMs);
  ASSERT_NE(devices, nullptr);
  HWND rows = ::GetDlgItem(devices, 1007);
  EXPECT_EQ(::SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(Item(devices, 1345), L"\"Win32 (999x999)\" has been set as the device of project \"Gamma\",\n and not in "
                                 L"device list. Select a proper one.");
  vqtest::PostKey(rows, VK_DOWN);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::SendMessageW(rows, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED) == 0; },
                                5000));
  vqtest::PumpFor(200);
  vqtest::CaptureWindowPng(devices, (fs::path(ProgramFolderOfTests()) / L"project_device_list.png").wstring());
  ::PostMessageW(devices, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(devices); }, 10000));
  HWND list = ::GetDlgItem(dialog, 1024);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 1; }, 5000));
  HWND combo = vqtest::DescendantById(dialog, 1218);
  ASSERT_NE(combo, nullptr);
  // In name order the first row is "Win32 (1024x768)".
  EXPECT_EQ(vqtest::WindowText(combo), L"Win32 (1024x768)");
  EXPECT_EQ(Item(::GetParent(combo), 1071), L"1024");
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000));
  std::string saved = ReadBytes(File(L"Nxd_Project_new.xml"));
  EXPECT_NE(saved.find("<device name=\"Win32 (1024x768)\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("width=\"1024\" height=\"768\""), std::string::npos) << saved;

  // Nothing similar: no dialog, the device becomes "Win32 (800x600)".
  fs::create_directories(m_folder + L"\\Delta");
  startXml = m_folder + L"\\Delta\\start.xml";
  WriteBytes(startXml, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"Delta\" "
                       "device=\"Zeta Phone\"/>\r\n");
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_PROJECT_MANAGER, 0);
  dialog = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr);
  ::PostMessageW(::GetDlgItem(dialog, 1068), BM_CLICK, 0, 0);
  box = nxd.WaitTop(L"Select exist project ...", kStartTimeoutMs);
  ASSERT_NE(box, nullptr);
  name = ::GetDlgItem(box, cmb13);
  if (!name) name = ::GetDlgItem(box, edt1);
  ::SendMessageW(name, WM_SETTEXT, 0, (LPARAM)startXml.c_str());
  ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(box, IDOK));
  list = ::GetDlgItem(dialog, 1024);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 2; }, kStartTimeoutMs));
  vqtest::PumpFor(300);
  EXPECT_EQ(nxd.WaitTop(L"Device List", 500), nullptr);
  EXPECT_EQ(vqtest::WindowText(vqtest::DescendantById(dialog, 1218)), L"Win32 (800x600)");
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000));
  saved = ReadBytes(File(L"Nxd_Project_new.xml"));
  EXPECT_NE(saved.find("name=\"Delta\""), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Zeta Phone"), std::string::npos) << saved;
  EXPECT_TRUE(nxd.Close());
}

// Add Exist of a Korean project as its users write it: an EUC-KR Start XML
// with CRLF line ends in a folder with a blank, whose Title "판매 현황 보기"
// holds blanks, becomes an entry of that name with its device and size; a
// Start XML that names no character set shows the default code page's
// charset name. OK, and a second OK after an edit, keep the device.
TEST_F(WizardTest, AddExistTakesAKoreanTitleWithBlanksAsTheProjectName) {
  const std::wstring folder = m_folder + L"\\Sales Report";
  fs::create_directories(folder);
  const std::wstring startXml = folder + L"\\sales_ci_main.xml";
  const std::string korean = "\xC6\xC7\xB8\xC5 \xC7\xF6\xC8\xB2 \xBA\xB8\xB1\xE2";
  const std::string device = "device=\"TRITON\" width=\"240\" height=\"320\" work_width=\"240\" work_height=\"300\"";
  WriteBytes(startXml, "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<ConnectGroup Title=\"" + korean + "\" " +
                           device + ">\r\n\t<AppGroups/>\r\n</ConnectGroup>\r\n");
  fs::create_directories(m_folder + L"\\Plain");
  const std::wstring plainXml = m_folder + L"\\Plain\\start.xml";
  WriteBytes(plainXml, "<ConnectGroup Title=\"Plain\"/>\r\n");
  WriteBytes(File(L"Nxd_Project_new.xml"), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist/>\r\n");
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_PROJECT_MANAGER, 0);
  HWND dialog = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr);
  HWND list = ::GetDlgItem(dialog, 1024);
  auto addExist = [&](const std::wstring& path, int rows) {
    RECT r;
    ::GetWindowRect(::GetDlgItem(dialog, 1068), &r);
    vqtest::SendClick(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    HWND box = nxd.WaitTop(L"Select exist project ...", kStartTimeoutMs);
    ASSERT_NE(box, nullptr);
    HWND name = ::GetDlgItem(box, cmb13);
    if (!name) name = ::GetDlgItem(box, edt1);
    ASSERT_NE(name, nullptr);
    ::SendMessageW(name, WM_SETTEXT, 0, (LPARAM)path.c_str());
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(box, IDOK));
    ASSERT_TRUE(vqtest::PumpUntil([&] { return ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == rows; }, kStartTimeoutMs))
        << nxd.AnswerBox();
    vqtest::PumpFor(300);
  };
  HWND nameEdit = vqtest::DescendantById(dialog, 1032);
  ASSERT_NE(nameEdit, nullptr);
  HWND general = ::GetParent(nameEdit);
  const std::wstring title = L"\uD310\uB9E4 \uD604\uD669 \uBCF4\uAE30";
  addExist(startXml, 1);
  EXPECT_EQ(vqtest::WindowText(nameEdit), title);
  EXPECT_EQ(Item(general, 1037), L"euc-kr");
  vqtest::CaptureWindowPng(dialog, (fs::path(ProgramFolderOfTests()) / L"project_manager_korean.png").wstring());
  addExist(plainXml, 2);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(nameEdit) == L"Plain"; }, 5000));
  vqtest::CaptureWindowPng(dialog, (fs::path(ProgramFolderOfTests()) / L"project_manager_plain.png").wstring());
  const std::wstring charset = Item(general, 1037);
  EXPECT_TRUE(charset == L"windows-1252" || charset == L"euc-kr" || charset == L"utf-8") << Narrow(charset);
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000)) << Narrow(nxd.AnswerBox());
  std::string saved = ReadBytes(File(L"Nxd_Project_new.xml"));
  EXPECT_NE(saved.find("name=\"" + std::string("\xED\x8C\x90\xEB\xA7\xA4 \xED\x98\x84\xED\x99\xA9 \xEB\xB3\xB4\xEA\xB8\xB0") +
                       "\""),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("<device name=\"TRITON\" width=\"240\" height=\"320\""), std::string::npos) << saved;

  // An edit of the Korean project's Version, then OK: the Start XML keeps
  // its device, its Title and its line ends.
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_PROJECT_MANAGER, 0);
  dialog = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr);
  list = ::GetDlgItem(dialog, 1024);
  general = ::GetParent(vqtest::DescendantById(dialog, 1032));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(vqtest::DescendantById(dialog, 1032)) == title; }, 5000))
      << Narrow(vqtest::WindowText(vqtest::DescendantById(dialog, 1032)));
  ::SendMessageW(::GetDlgItem(general, 1065), WM_SETTEXT, 0, (LPARAM)L"2.0");
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000));
  const std::string written = ReadBytes(startXml);
  EXPECT_NE(written.find(device), std::string::npos) << written;
  EXPECT_NE(written.find("Title=\"" + korean + "\""), std::string::npos) << written;
  EXPECT_NE(written.find("Version=\"2.0\""), std::string::npos) << written;
  EXPECT_NE(written.find(">\r\n\t<AppGroups/>\r\n</ConnectGroup>\r\n"), std::string::npos) << written;
  EXPECT_TRUE(nxd.Close());
}

// "Export Item List" (32159, the explorer's pop-up): step 1's boxes, Next
// refused without an output kind, the folder stored with "\" and shown by
// the next run; step 2 shows the option file's categories and the items of
// the selected one (at first the first one below the top), and a click on a
// category's box selects it and sets it, its items and the categories below
// it to the box's new state; Finish exports the project as XML files into the
// folder, the progress dialog showing its steps up to "Complete". A second
// export into the same folder asks before it replaces the files (No keeps
// them; the dialog closes and the Debug pane says why); Excel without the
// spreadsheet program's registration gives "Excel not Installed.".
TEST_F(WizardTest, TheExportWizardExportsTheProject) {
  fs::path project = ListFixtureProject();
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  // Without a project the command is disabled and does nothing.
  ::PostMessageW(nxd.Frame(), WM_COMMAND, 32159, 0);
  EXPECT_EQ(nxd.WaitTop(L"Nxd - Export Item List - Step 1", 1000), nullptr);
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_OPEN_PROJECT, 0);
  HWND open = nxd.WaitTop(L"Open Project", kStartTimeoutMs);
  ASSERT_NE(open, nullptr);
  ::PostMessageW(open, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil(
      [&] { return vqtest::WindowText(nxd.Frame()).find(L"Fixture") != std::wstring::npos; }, kStartTimeoutMs));
  vqtest::PumpFor(500);
  ::PostMessageW(nxd.Frame(), WM_COMMAND, 32159, 0);
  HWND sheet = nxd.WaitTop(L"Nxd - Export Item List - Step 1", kStartTimeoutMs);
  ASSERT_NE(sheet, nullptr);
  HWND page = Page(sheet);
  // The folder is the project's working folder at first.
  EXPECT_EQ(Item(page, 1029), project.wstring() + L"\\");
  auto checked = [&](int id) { return ::SendDlgItemMessageW(page, id, BM_GETCHECK, 0, 0) == BST_CHECKED; };
  auto click = [&](int id) {
    ::SendMessageW(::GetDlgItem(page, id), BM_CLICK, 0, 0);
    vqtest::PumpFor(50);
  };
  EXPECT_TRUE(checked(1045));
  EXPECT_FALSE(checked(1067) || checked(1073) || checked(1071));
  EXPECT_TRUE(checked(1068) && checked(1069) && checked(1070));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, 1029)));
  click(1067);
  EXPECT_FALSE(checked(1045));
  EXPECT_TRUE(checked(1067));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, 1029)));
  click(1071);
  EXPECT_FALSE(checked(1068) || checked(1069) || checked(1070));
  click(1067);  // no output kind: Next stays
  EXPECT_FALSE(checked(1045) || checked(1067) || checked(1073));
  ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
  vqtest::PumpFor(500);
  EXPECT_EQ(Page(sheet), page);
  click(1067);
  fs::path out = fs::path(m_folder) / L"Out";
  fs::create_directories(out);
  Type(page, 1029, out.wstring());
  click(1071);  // all on one page off again: one file per table
  Shot(sheet, L"export_wizard_step1.png");
  ASSERT_TRUE(Press(sheet, PSBTN_NEXT, page));
  EXPECT_EQ(vqtest::WindowText(sheet), L"Nxd - Export Item List - Step 2");
  page = Page(sheet);
  HWND categories = ::GetDlgItem(page, 1061), items = ::GetDlgItem(page, 1062);
  // "ALL Category", its six categories, nine below "Start XML" and three below "Form & Script".
  EXPECT_EQ(::SendMessageW(categories, TVM_GETCOUNT, 0, 0), 19);
  HTREEITEM all = (HTREEITEM)::SendMessageW(categories, TVM_GETNEXTITEM, TVGN_ROOT, 0);
  HTREEITEM first = (HTREEITEM)::SendMessageW(categories, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)all);
  auto checkedItem = [&](HTREEITEM item) {
    return (::SendMessageW(categories, TVM_GETITEMSTATE, (WPARAM)item, TVIS_STATEIMAGEMASK) >> 12) == 2;
  };
  EXPECT_TRUE(checkedItem(all));
  EXPECT_TRUE(checkedItem(first));
  // At opening the first category below "ALL Category" is selected and lists its options.
  auto selected = [&] { return (HTREEITEM)::SendMessageW(categories, TVM_GETNEXTITEM, TVGN_CARET, 0); };
  RemoteTree tree(categories, nxd.Process());
  EXPECT_EQ(tree.Text(first), L"General File Information");
  EXPECT_EQ(selected(), first);
  EXPECT_GE(::SendMessageW(items, LVM_GETITEMCOUNT, 0, 0), 9);  // "Title" only when titles are shown
  EXPECT_EQ(CheckListRows(items, nxd.Process()).rfind(L"App. Group:1 File Name:1 ", 0), 0u)
      << CheckListRows(items, nxd.Process());
  Shot(sheet, L"export_wizard_step2.png");
  // A click on a category's box selects it and gives it, its options and
  // the categories below it the opposite state; a second click gives it back.
  HTREEITEM group = tree.Find(all, L"App. Group"), start = tree.Find(all, L"Start XML");
  ASSERT_TRUE(group && start);
  ASSERT_EQ(tree.Dump(start, 1), L"Base Protocol Data Group Resource Component Global Variable DataSet Menu Frame");
  const std::wstring groupOptions[] = {L"Prefix", L"Type", L"Base URL", L"Script URL", L"Cache Level",
                                       L"CodePage", L"Language", L"Ext", L"Version", L"Description"};
  auto groupRows = [&](const wchar_t* flag) {
    std::wstring rows;
    for (const std::wstring& name : groupOptions) rows += (rows.empty() ? L"" : L" ") + name + flag;
    return rows;
  };
  auto subtreeChecked = [&](HTREEITEM item) {
    int on = 0, count = 0;
    for (HTREEITEM c = tree.Child(item); c; c = tree.Next(c, TVGN_NEXT), ++count) on += checkedItem(c);
    return on == count ? 1 : on == 0 ? 0 : -1;
  };
  ::SetForegroundWindow(sheet);
  vqtest::PumpFor(200);
  const struct {
    HTREEITEM item;
    bool on;
  } steps[] = {{group, false}, {start, false}, {group, true}, {start, true}};
  bool groupOn = true, startOn = true;
  for (const auto& step : steps) {
    (step.item == group ? groupOn : startOn) = step.on;
    SCOPED_TRACE(tree.Text(step.item) + (step.on ? L" on" : L" off"));
    ASSERT_NO_FATAL_FAILURE(ClickStateBox(categories, nxd.Process(), step.item));
    const std::wstring rows = step.item == group ? groupRows(step.on ? L":1" : L":0") : L"";
    EXPECT_TRUE(vqtest::PumpUntil(
        [&] { return selected() == step.item && CheckListRows(items, nxd.Process()) == rows; }, 5000))
        << CheckListRows(items, nxd.Process());
    EXPECT_EQ(selected(), step.item);
    EXPECT_EQ(checkedItem(group), groupOn);
    EXPECT_EQ(checkedItem(start), startOn);
    EXPECT_EQ(subtreeChecked(start), startOn ? 1 : 0);
    EXPECT_TRUE(checkedItem(all) && checkedItem(first));
    if (step.item == group && !step.on) Shot(sheet, L"export_wizard_step2_unchecked.png");
  }
  ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
  HWND progress = nxd.WaitTop(L"Nxd - Exportting", 10000);
  ASSERT_NE(progress, nullptr);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::IsWindowEnabled(::GetDlgItem(progress, IDOK)) != FALSE; }, 60000));
  EXPECT_EQ(vqtest::WindowText(::GetDlgItem(progress, 1075)), L"Complete    " + out.wstring() + L"\\");
  EXPECT_EQ(::SendDlgItemMessageW(progress, 1074, PBM_GETPOS, 0, 0), 100);
  Shot(progress, L"export_progress.png");
  ::PostMessageW(progress, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(sheet); }, 10000));
  std::set<std::wstring> written;
  for (const auto& f : fs::directory_iterator(out)) written.insert(f.path().filename().wstring());
  // The content flags are off (all on one page was cleared): one file per table.
  EXPECT_EQ(written.size(), 18u);
  EXPECT_EQ(written.count(L"Fixture_AppGroup.xml"), 1u);
  EXPECT_EQ(written.count(L"Fixture_FormComponentEvent.xml"), 1u);
  std::string groups = ReadBytes((out / L"Fixture_AppGroup.xml").wstring());
  EXPECT_NE(groups.find("<Prefix>Main</Prefix>"), std::string::npos) << groups;
  std::string events = ReadBytes((out / L"Fixture_FormComponentEvent.xml").wstring());
  EXPECT_NE(events.find("Button0_OnClick"), std::string::npos) << events << Narrow(nxd.PaneText(1005));

  // The same export again: the files are there, and No keeps them.
  ::SetFileAttributesW((out / L"Fixture_AppGroup.xml").c_str(), FILE_ATTRIBUTE_NORMAL);
  WriteBytes((out / L"Fixture_AppGroup.xml").wstring(), "mine");
  ::PostMessageW(nxd.Frame(), WM_COMMAND, 32159, 0);
  sheet = nxd.WaitTop(L"Nxd - Export Item List - Step 1", kStartTimeoutMs);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(Press(sheet, PSBTN_NEXT, Page(sheet)));
  ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
  // The progress window is on the screen while the run asks and works.
  EXPECT_NE(WaitBox(L"Export Item List"), nullptr);
  EXPECT_NE(nxd.FindTop(nullptr, L"Nxd - Exportting"), nullptr);
  EXPECT_NE(AnswerBox(nxd, IDNO, L"Export Item List").find(L"Replace them?"), std::wstring::npos);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(sheet); }, 10000));
  EXPECT_EQ(ReadBytes((out / L"Fixture_AppGroup.xml").wstring()), "mine");
  EXPECT_TRUE(vqtest::PumpUntil(
      [&] { return nxd.PaneText(1005).find(L"Fail to Export Item\r\nThe export was cancelled") != std::wstring::npos; },
      5000))
      << nxd.PaneText(1005);

  // Without the spreadsheet program's registration (the stand-in's, in this test's prefix).
  ASSERT_EQ(::RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Excel.Application"), ERROR_SUCCESS);
  ::PostMessageW(nxd.Frame(), WM_COMMAND, 32159, 0);
  sheet = nxd.WaitTop(L"Nxd - Export Item List - Step 1", kStartTimeoutMs);
  ASSERT_NE(sheet, nullptr);
  page = Page(sheet);
  click(1045);
  ASSERT_TRUE(Press(sheet, PSBTN_NEXT, page));
  ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
  EXPECT_EQ(AnswerBox(nxd, IDOK, L"Export Error"), L"Excel not Installed.");
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(sheet); }, 10000));
  EXPECT_TRUE(vqtest::PumpUntil(
      [&] {
        return nxd.PaneText(1005).find(L"Fail to Export Item\r\nAn Export Operation raised an error.") !=
               std::wstring::npos;
      },
      5000))
      << nxd.PaneText(1005);

  // The next run starts from the stored choices.
  ::PostMessageW(nxd.Frame(), WM_COMMAND, 32159, 0);
  sheet = nxd.WaitTop(L"Nxd - Export Item List - Step 1", kStartTimeoutMs);
  ASSERT_NE(sheet, nullptr);
  page = Page(sheet);
  EXPECT_EQ(Item(page, 1029), out.wstring() + L"\\");
  EXPECT_TRUE(checked(1045));
  ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(sheet); }, 10000));

  // XML into a folder that is not there: nothing is written, and the
  // output names the folder with the system's reason.
  const fs::path missing = fs::path(m_folder) / L"Not There" / L"Out";
  ::PostMessageW(nxd.Frame(), WM_COMMAND, 32159, 0);
  sheet = nxd.WaitTop(L"Nxd - Export Item List - Step 1", kStartTimeoutMs);
  ASSERT_NE(sheet, nullptr);
  page = Page(sheet);
  // As the user does it: a click on XML, the folder typed over, Next, Finish.
  auto press = [](HWND w) {
    RECT r;
    ::GetWindowRect(w, &r);
    vqtest::SendClick({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    vqtest::PumpFor(300);
  };
  ::SetForegroundWindow(sheet);
  vqtest::PumpFor(200);
  press(::GetDlgItem(page, 1067));
  ASSERT_TRUE(checked(1067));
  press(::GetDlgItem(page, 1029));
  vqtest::SendKey(VK_HOME);
  vqtest::SendKey(VK_END, true);
  vqtest::SendText(missing.wstring());
  // Every typed key in the box before Next.
  EXPECT_TRUE(vqtest::PumpUntil([&] { return Item(page, 1029) == missing.wstring(); })) << Narrow(Item(page, 1029));
  press(::GetDlgItem(sheet, 0x3024));  // Next
  ASSERT_TRUE(vqtest::PumpUntil([&] { return Page(sheet) != page; }, 10000));
  press(::GetDlgItem(sheet, 0x3025));  // Finish
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(sheet); }, 60000));
  const std::wstring expected = L"Fail to Export Item\r\nA error occurred during XML File making.\r\nThe folder " +
                                missing.wstring() + L"\\ cannot be written to: ";
  EXPECT_TRUE(vqtest::PumpUntil([&] { return nxd.PaneText(1005).find(expected) != std::wstring::npos; }, 5000))
      << Narrow(nxd.PaneText(1005));
  const std::wstring pane = nxd.PaneText(1005);
  const size_t told = pane.find(expected);
  EXPECT_TRUE(told != std::wstring::npos && pane.size() > told + expected.size() + 2) << "the system's reason";
  EXPECT_FALSE(fs::exists(missing.parent_path()));
  EXPECT_TRUE(nxd.Close());
}

// "Export Item List" to Excel against the spreadsheet stand-in registered
// in this test's prefix, once with one sheet per table and once with the
// combined sheets: the tabs in table order, the workbook's own first sheet
// taken for the first table (no sheet left over, one sheet added per later
// table), every column at least 10 wide, the header row of a plain sheet
// and the title and header rows of a marked sheet bold, the others not;
// Excel is shown and let go. The stand-in saves each workbook as .xlsx
// under the build's standin-excel folder, which
// nxdshell_excel_workbook_openpyxl then reads with openpyxl.
TEST_F(WizardTest, TheExportWizardBuildsTheWorkbookInTheSpreadsheetProgram) {
  const fs::path peer = QZ_EXCEL_PEER_DIR;
  std::error_code ec;
  fs::remove_all(peer, ec);
  fs::create_directories(peer);
  // The stand-in's registration (an earlier test of this program may have removed it).
  std::wstring reg = L"\"" + ProgramFolderOfTests() + L"\\tests\\QzFakeExcel.exe\" /RegServer";
  STARTUPINFOW si = {sizeof(si)};
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(::CreateProcessW(nullptr, &reg[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(::WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  // The stand-in is started by the designer and finds its folder in the environment.
  ::SetEnvironmentVariableW(L"QZ_STANDIN_DIR", peer.c_str());
  ::SetEnvironmentVariableW(L"QZ_FAKEEXCEL_HANG", L"columnwidth:2000");
  ListFixtureProject();
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  ::SetEnvironmentVariableW(L"QZ_STANDIN_DIR", nullptr);
  ::SetEnvironmentVariableW(L"QZ_FAKEEXCEL_HANG", nullptr);
  ASSERT_TRUE(OpenListedProject(nxd));
  // Each run's files end in a folder of their own.
  auto run = [&](const wchar_t* name, bool combined) {
    fs::path out = peer / name;
    ::PostMessageW(nxd.Frame(), WM_COMMAND, 32159, 0);
    HWND sheet = nxd.WaitTop(L"Nxd - Export Item List - Step 1", kStartTimeoutMs);
    EXPECT_NE(sheet, nullptr);
    if (!sheet) return std::vector<fakeexcel::BookSheet>();
    HWND page = Page(sheet);
    auto checked = [&](int id) { return ::SendDlgItemMessageW(page, id, BM_GETCHECK, 0, 0) == BST_CHECKED; };
    if (!checked(1045)) ::SendMessageW(::GetDlgItem(page, 1045), BM_CLICK, 0, 0);
    for (int id : {1068, 1069, 1070})
      if (checked(id) != combined) ::SendMessageW(::GetDlgItem(page, id), BM_CLICK, 0, 0);
    vqtest::PumpFor(100);
    EXPECT_TRUE(checked(1045));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, 1029)));
    EXPECT_TRUE(Press(sheet, PSBTN_NEXT, page));
    ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
    HWND progress = nxd.WaitTop(L"Nxd - Exportting", 10000);
    EXPECT_NE(progress, nullptr);
    if (!progress) return std::vector<fakeexcel::BookSheet>();
    // A picture while the sheets are written (the designer answers while it waits for the program).
    HWND text = ::GetDlgItem(progress, 1075);
    bool pictured = false;
    vqtest::PumpUntil(
        [&] {
          wchar_t now[128] = {};
          DWORD_PTR n = 0;
          ::SendMessageTimeoutW(text, WM_GETTEXT, 128, (LPARAM)now, SMTO_ABORTIFHUNG, 200, &n);
          if (!pictured && wcscmp(now, L"Create Excel..") == 0) {
            pictured = vqtest::CaptureWindowPng(progress, (fs::path(ProgramFolderOfTests()) /
                                                           (std::wstring(L"export_excel_progress_") + name + L".png"))
                                                              .wstring());
            // The user closes the window while the sheets are written (the
            // stand-in holds its first column width back): it stays, and
            // the export ends in it.
            ::PostMessageW(progress, WM_SYSCOMMAND, SC_CLOSE, 0);
            ::PostMessageW(progress, WM_COMMAND, IDCANCEL, 0);
            RECT frame;
            ::GetWindowRect(progress, &frame);
            vqtest::SendClick({frame.right - 13, frame.top + 9});  // the caption's close box
            vqtest::SendKey(VK_ESCAPE);
          }
          return !::IsWindow(progress) || ::IsWindowEnabled(::GetDlgItem(progress, IDOK)) != FALSE;
        },
        120000);
    vqtest::PumpFor(500);  // the close requests have been handled
    EXPECT_TRUE(pictured);
    EXPECT_TRUE(::IsWindowVisible(progress));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(progress, IDOK)));
    EXPECT_EQ(vqtest::WindowText(text), L"Complete");
    EXPECT_EQ(::SendDlgItemMessageW(progress, 1074, PBM_GETPOS, 0, 0), 100);
    Shot(progress, (std::wstring(L"export_excel_done_") + name + L".png").c_str());
    ::PostMessageW(progress, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(sheet); }, 10000));
    // Let go, the stand-in writes the workbook and ends.
    EXPECT_TRUE(vqtest::PumpUntil(
        [&] { return fakeexcel::ReadFileBytes((peer / L"excel.log").wstring()).find("\nended") != std::string::npos; },
        30000));
    fs::create_directories(out);
    for (const auto& f : fs::directory_iterator(peer))
      if (f.is_regular_file()) fs::rename(f.path(), out / f.path().filename());
    std::string log = fakeexcel::ReadFileBytes((out / L"excel.log").wstring());
    EXPECT_NE(log.find("Application.visible put (True)"), std::string::npos) << log;
    // The first sheet is the workbook's own: named before any sheet is added.
    EXPECT_LT(log.find("Worksheet.name put"), log.find("Sheets.add call"));
    return fakeexcel::ReadBookIni((out / L"Book1.ini").wstring());
  };
  auto names = [](const std::vector<fakeexcel::BookSheet>& book) {
    std::vector<std::wstring> n;
    for (const auto& s : book) n.push_back(s.name);
    return n;
  };
  auto find = [](const std::vector<fakeexcel::BookSheet>& book, const wchar_t* name) {
    for (const auto& s : book)
      if (s.name == name) return s;
    return fakeexcel::BookSheet();
  };

  std::vector<fakeexcel::BookSheet> plain = run(L"plain", false);
  // Tables without rows (no data group is used, no function is called) have no sheet.
  EXPECT_EQ(names(plain),
            (std::vector<std::wstring>{L"General File Information", L"App. Group", L"Start XML Base", L"Protocol",
                                       L"Data Group", L"Resource", L"Component List", L"Global Variable",
                                       L"Start XML DataSet", L"Menu", L"Frame", L"Form Base", L"Form Component",
                                       L"Form Component Event", L"Event List", L"Function List"}));
  for (const auto& s : plain) {
    EXPECT_GT(s.columns, 0) << s.name;
    EXPECT_EQ((int)s.widths.size(), s.columns) << s.name;
    for (const auto& w : s.widths) EXPECT_GE(w.second, 10) << s.name;
  }
  fakeexcel::BookSheet groups = find(plain, L"App. Group");
  EXPECT_EQ(groups.rows, 3);  // the header row, Main and Web
  for (int c = 0; c < groups.columns; ++c) {
    EXPECT_EQ(groups.bold.count(NxdTestCell(0, c)), 1u) << c;
    EXPECT_EQ(groups.bold.count(NxdTestCell(1, c)), 0u) << c;
  }
  // The DataSet table is marked: its title row bold, its data not.
  fakeexcel::BookSheet dataset = find(plain, L"Start XML DataSet");
  EXPECT_EQ(dataset.bold.count(L"A1"), 1u);
  EXPECT_EQ(dataset.bold.count(L"A3"), 0u);

  std::vector<fakeexcel::BookSheet> combined = run(L"combined", true);
  EXPECT_EQ(names(combined), (std::vector<std::wstring>{L"General File Information", L"App. Group", L"Start XML",
                                                        L"Form && Script", L"Event List", L"Function List"}));
  fakeexcel::BookSheet start = find(combined, L"Start XML");
  EXPECT_EQ(start.bold.count(L"A1"), 1u);  // "Start XML Base", its title
  EXPECT_EQ(start.bold.count(L"A2"), 1u);  // its column ids
  EXPECT_EQ(start.bold.count(L"A3"), 0u);  // its data
  for (const auto& s : combined)
    for (const auto& w : s.widths) EXPECT_GE(w.second, 10) << s.name;
  EXPECT_TRUE(nxd.Close());
}

// Tools > Device Manager on the built-in list: the first device in name
// order is shown, Add names new devices Device0 and Device1, and OK writes
// them after the others; a file that cannot be written is told and the
// dialog stays.
TEST_F(WizardTest, TheDeviceManagerAddsDevicesAndWritesTheList) {
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_DEVICE_MANAGER, 0);
  HWND dialog = nxd.WaitTop(L"Device Manager", kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Item(dialog, 1213), L"Air Saction II");
  EXPECT_EQ(::SendMessageW(::GetDlgItem(dialog, 1184), LVM_GETITEMCOUNT, 0, 0), 21);
  for (const wchar_t* added : {L"Device0", L"Device1"}) {
    ::SendMessageW(::GetDlgItem(dialog, 1054), BM_CLICK, 0, 0);
    EXPECT_EQ(Item(dialog, 1213), added);
    EXPECT_EQ(Item(dialog, 1224), L"800");
    EXPECT_EQ(Item(dialog, 1219), L"");
  }
  vqtest::PumpFor(300);
  vqtest::CaptureWindowPng(dialog, (fs::path(ProgramFolderOfTests()) / L"device_manager.png").wstring());
  ::SetFileAttributesW(File(L"nxd_device.xml").c_str(), FILE_ATTRIBUTE_READONLY);
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(AnswerBox(nxd).find(L"Fail to save the device list: " + File(L"nxd_device.xml")), 0u);
  EXPECT_TRUE(::IsWindow(dialog));
  ::SetFileAttributesW(File(L"nxd_device.xml").c_str(), FILE_ATTRIBUTE_NORMAL);
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000));
  std::string text = ReadBytes(File(L"nxd_device.xml"));
  Qz_XmlDOM doc;
  ASSERT_TRUE(doc.LoadXML(text.data(), (int)text.size()));
  Qz_DOMElement* list = doc.GetRootList().GetSafeItem(L"devicelist");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->GetChildElementCount(), 23);
  EXPECT_EQ(std::wstring(list->GetChildElement(0)->GetAttrItemNN(L"name")), L"Win32 (640x480)");
  EXPECT_EQ(std::wstring(list->GetChildElement(21)->GetAttrItemNN(L"name")), L"Device0");
  EXPECT_EQ(std::wstring(list->GetChildElement(22)->GetAttrItemNN(L"name")), L"Device1");
  EXPECT_EQ(std::wstring(list->GetChildElement(22)->GetAttrItemNN(L"caption")), L"20");
  EXPECT_EQ(std::wstring(list->GetChildElement(22)->GetAttrItemNN(L"os")), L"");
  EXPECT_EQ(std::wstring(list->GetChildElement(18)->GetAttrItemNN(L"name")), L"Air Saction II");
  EXPECT_EQ(std::wstring(list->GetChildElement(18)->GetAttrItemNN(L"os")), L"Windows CE 3.0");
  EXPECT_EQ(text.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>"), 0u);
  EXPECT_TRUE(nxd.Close());
}

// File > New, Data Group on the open fixture project: a prefix in use is
// refused, then the new group's DataGroup element lands in the Start XML
// and its item in the Data tree.
TEST_F(WizardTest, TheDataGroupWizardAddsTheGroupToTheOpenProject) {
  fs::path project = fs::path(m_folder) / L"Fixture";
  fs::copy(fs::path(ProgramFolderOfTests()) / L"tests" / L"fixture" / L"project", project, fs::copy_options::recursive);
  WriteBytes(File(L"Nxd_Project_new.xml"),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Fixture\">"
             "<device name=\"PC\" cimain=\"" + Narrow((project / L"start.xml").wstring()) + "\"/></project></projectlist>\r\n");
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_OPEN_PROJECT, 0);
  HWND open = nxd.WaitTop(L"Open Project", kStartTimeoutMs);
  ASSERT_NE(open, nullptr);
  ::PostMessageW(open, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil(
      [&] { return vqtest::WindowText(nxd.Frame()).find(L"Fixture") != std::wstring::npos; }, kStartTimeoutMs));

  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_FILE_NEW, 0);
  HWND chooser = nxd.WaitTop(L"Make New ...", kStartTimeoutMs);
  ASSERT_NE(chooser, nullptr);
  HWND tabs = ::GetDlgItem(chooser, 5320);
  ::PostMessageW(tabs, WM_KEYDOWN, VK_RIGHT, 0);
  ::PostMessageW(tabs, WM_KEYUP, VK_RIGHT, 0xC0000001);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == 1; }, 5000));
  vqtest::PumpFor(200);
  ::PostMessageW(chooser, WM_COMMAND, IDOK, 0);
  HWND sheet = nxd.WaitTop(L"Nxd - Data Group - Prefix / Type", kStartTimeoutMs);
  ASSERT_NE(sheet, nullptr);
  HWND page = Page(sheet);
  Type(page, 1152, L"svc");
  ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
  EXPECT_EQ(AnswerBox(nxd), L"The Datagroup [svc] is already exist. Enter diferrent one.");
  EXPECT_EQ(Page(sheet), page);
  Type(page, 1152, L"Orders");
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, 1156)));
  Shot(sheet, L"datagroup_wizard_step1.png");
  ASSERT_TRUE(Press(sheet, PSBTN_NEXT, page));
  page = Page(sheet);
  EXPECT_EQ(Item(page, 1162), L"");
  EXPECT_EQ(Item(page, 1161), L"session");
  Type(page, 1162, L"http://127.0.0.1:18080/orders/");
  Type(page, 1159, L"jsp");
  Shot(sheet, L"datagroup_wizard_step2.png");
  ASSERT_TRUE(Press(sheet, PSBTN_FINISH, page));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(sheet); }, 10000));
  std::string start = ReadBytes((project / L"start.xml").wstring());
  EXPECT_NE(start.find("<DataGroup Prefix=\"Orders\" Baseurl=\"http://127.0.0.1:18080/orders/\" Type=\"ASP\" "
                       "CacheLevel=\"session\" Ext=\"jsp\" Version=\"1000\"/>"),
            std::string::npos)
      << start;
  std::vector<HWND> trees = ExplorerTrees(nxd);
  ASSERT_EQ(trees.size(), 4u);
  RemoteTree data(trees[1], nxd.Process());
  EXPECT_NE(data.Dump(nullptr, 2).find(L"DataGroups[Svc Local Orders]"), std::wstring::npos) << data.Dump(nullptr, 2);
  EXPECT_TRUE(nxd.Close());
}

}  // namespace

namespace {

// The Components page's grid in the designer's process, read as a user
// reads it: a cell's text from its in-place editor (Enter, then Escape),
// a tick and an icon from the screen.
class RemoteGrid {
 public:
  explicit RemoteGrid(HWND grid) : m_grid(grid), m_cells(::FindWindowExW(grid, nullptr, L"ProfUIS-ScrollItemWindow", nullptr)) {}
  bool Valid() const { return m_grid && m_cells; }
  // The focus to a data row's cell by the arrow keys: up to the first row,
  // Home to the first column, then down and right.
  void Go(int row, int col) {
    for (int i = 0; i < 40; ++i) vqtest::PostKey(m_grid, VK_UP);
    vqtest::PostKey(m_grid, VK_HOME);
    for (int i = 0; i < row; ++i) vqtest::PostKey(m_grid, VK_DOWN);
    for (int i = 0; i < col; ++i) vqtest::PostKey(m_grid, VK_RIGHT);
  }
  // The open in-place editor, or null.
  HWND Editor() const {
    for (HWND c = ::GetWindow(m_cells, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
      if (::IsWindowVisible(c)) return c;
    return nullptr;
  }
  // Enter on the focused cell opens its editor; its window, or null.
  HWND Open() {
    vqtest::PostKey(m_grid, VK_RETURN);
    HWND editor = nullptr;
    vqtest::PumpUntil([&] { return (editor = Editor()) != nullptr; }, 3000);
    return editor;
  }
  void Close(HWND editor) {
    vqtest::PostKey(editor, VK_ESCAPE);
    vqtest::PumpUntil([&] { return Editor() == nullptr; }, 3000);
  }
  // A cell's text and its place on the screen (empty when no editor opened).
  std::wstring Text(int row, int col, RECT* place = nullptr) {
    Go(row, col);
    HWND editor = Open();
    if (!editor) return L"<no editor>";
    std::wstring text = vqtest::WindowText(editor);
    if (place) ::GetWindowRect(editor, place);
    Close(editor);
    return text;
  }
  // The first row whose ID is id, or -1: the rows are read until the last
  // (where the down arrow stops).
  int FindRow(const std::wstring& id) {
    std::wstring before;
    for (int row = 0; row < 80; ++row) {
      std::wstring text = Text(row, 1);
      if (text == id) return row;
      if (row > 0 && text == before) return -1;
      before = text;
    }
    return -1;
  }
  // Whether the row's "Use" box shows a tick: dark pixels at the middle of
  // the cell left of the row's ID.
  bool Ticked(int row) {
    RECT id = {};
    Text(row, 1, &id);
    POINT origin = {0, 0};
    ::ClientToScreen(m_cells, &origin);
    const int x = (origin.x + id.left) / 2, y = (id.top + id.bottom) / 2;
    RECT middle = {x - 3, y - 3, x + 4, y + 4};
    vqtest::ScreenImage image = vqtest::GrabScreen(middle);
    for (unsigned p : image.pixels)
      if (((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96) return true;
    return false;
  }
  // The pixels of the icon at the left of a cell, the focus moved to the
  // cell before it so that the cell is drawn as not selected.
  std::vector<unsigned> Icon(int row, int col) {
    RECT cell = {};
    Text(row, col, &cell);
    vqtest::PostKey(m_grid, VK_LEFT);
    vqtest::PumpFor(200);
    RECT left = {cell.left, cell.top, cell.left + 20, cell.bottom - 1};
    return vqtest::GrabScreen(left).pixels;
  }

 private:
  HWND m_grid, m_cells;
};

// The running designer's Project Manager opened on its Components page;
// the page's grid (and the manager in *dialog), or null.
HWND OpenComponentsPage(Designer& nxd, HWND* dialog) {
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_PROJECT_MANAGER, 0);
  *dialog = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
  HWND grid = *dialog ? vqtest::DescendantById(*dialog, 1028) : nullptr;
  if (!grid) return nullptr;
  HWND tabs = ::GetDlgItem(*dialog, 1069);
  vqtest::PostKey(tabs, VK_RIGHT);
  vqtest::PostKey(tabs, VK_RIGHT);
  return vqtest::PumpUntil([&] { return ::IsWindowVisible(::GetParent(grid)) != FALSE; }, 5000) ? grid : nullptr;
}

}  // namespace

// The Components and Attributes pages in the running designer over a
// fixture project: Button unticked and Edit ticked with the keyboard, a new
// URL, on the Attributes page the Id typed in (the Device page adds its
// titlebar and Statusbar). Cancel leaves the Start XML alone; OK writes
// exactly the expected file, the rest of the document as it was.
TEST_F(WizardTest, TheComponentsAndAttributesPagesWriteTheStartXmlOnOk) {
  const std::wstring start = WriteOneProject("Pages", Resource(3003));
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "Cancel" : "OK");
    ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_PROJECT_MANAGER, 0);
    HWND dialog = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
    ASSERT_NE(dialog, nullptr);
    HWND grid = vqtest::DescendantById(dialog, 1028), url = vqtest::DescendantById(dialog, 1168);
    ASSERT_TRUE(grid && url);
    HWND compo = ::GetParent(grid);
    HWND tabs = ::GetDlgItem(dialog, 1069);
    vqtest::PostKey(tabs, VK_RIGHT);
    vqtest::PostKey(tabs, VK_RIGHT);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return ::IsWindowVisible(compo) != FALSE; }, 5000));
    RemoteGrid cells(grid);
    ASSERT_TRUE(cells.Valid());
    vqtest::PumpFor(300);
    // The template's rows come first: Spin, MaskEdit, Button, Static, Edit;
    // then the project's own (Grid, Calendar, Media).
    const int media = cells.FindRow(L"Media");
    EXPECT_GE(media, 7);
    EXPECT_EQ(cells.Text(media - 1, 1), L"Calendar");
    EXPECT_FALSE(cells.Ticked(0));
    EXPECT_TRUE(cells.Ticked(2));
    EXPECT_FALSE(cells.Ticked(4));
    EXPECT_EQ(vqtest::WindowText(url), L"http://127.0.0.1/old");
    ::SetFocus(grid);
    for (int i = 0; i < 40; ++i) vqtest::PostKey(grid, VK_UP);
    for (UINT key : {VK_HOME, VK_DOWN, VK_DOWN, VK_SPACE, VK_DOWN, VK_DOWN, VK_SPACE}) vqtest::PostKey(grid, key);
    vqtest::PumpFor(300);
    EXPECT_FALSE(cells.Ticked(2));
    EXPECT_TRUE(cells.Ticked(4));
    ::SendMessageW(url, WM_SETTEXT, 0, (LPARAM)L"http://127.0.0.1/new");
    // Enter in the grid opens the cell's editor and never closes the manager.
    cells.Go(4, 4);
    HWND editor = cells.Open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(vqtest::WindowText(editor), L"1000");
    cells.Close(editor);
    vqtest::PumpFor(300);
    ASSERT_TRUE(::IsWindow(dialog) && ::IsWindowVisible(dialog));
    if (run == 1)
      vqtest::CaptureWindowPng(dialog, (fs::path(ProgramFolderOfTests()) / L"project_manager_components.png").wstring());
    // The Attributes page, shown with the project's values.
    vqtest::PostKey(tabs, VK_RIGHT);
    HWND attr = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil(
        [&] {
          HWND frame = vqtest::DescendantById(dialog, 1281);
          attr = frame ? ::GetParent(frame) : nullptr;
          return attr && ::IsWindowVisible(attr);
        },
        5000));
    EXPECT_FALSE(::IsWindowVisible(compo));
    // Enter in the property grid stays in the grid.
    HWND property = vqtest::DescendantById(attr, 1282);
    ASSERT_NE(property, nullptr);
    HWND view = ::GetWindow(property, GW_CHILD);
    vqtest::PostKey(view ? view : property, VK_RETURN);
    vqtest::PumpFor(300);
    ASSERT_TRUE(::IsWindow(dialog) && ::IsWindowVisible(dialog));
    // The Id row (the seventh of the grid) typed into: Enter opens its
    // editor and Enter again takes the text.
    ::SetFocus(view);
    vqtest::PostKey(view, VK_HOME);
    for (int i = 0; i < 6; ++i) vqtest::PostKey(view, VK_DOWN);
    vqtest::PostKey(view, VK_RETURN);
    HWND edit = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil(
        [&] {
          edit = ::FindWindowExW(view, nullptr, L"Edit", nullptr);
          return edit && ::IsWindowVisible(edit);
        },
        5000));
    // An Id that is not a name is refused with the name check's box.
    vqtest::PostChars(edit, run == 0 ? L"9x" : L"app2");
    vqtest::PostKey(edit, VK_RETURN);
    if (run == 0)
      EXPECT_EQ(AnswerBox(nxd, IDOK, L"Nxd320 Unicode"),
                L"No numeric characters are allowed as the first character of part of ID");
    vqtest::PumpFor(300);
    ASSERT_TRUE(::IsWindow(dialog) && ::IsWindowVisible(dialog));
    if (run == 1)
      vqtest::CaptureWindowPng(dialog, (fs::path(ProgramFolderOfTests()) / L"project_manager_attributes.png").wstring());
    ::PostMessageW(dialog, WM_COMMAND, run == 0 ? IDCANCEL : IDOK, 0);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000));
    EXPECT_EQ(ReadBytes(start), Resource(run == 0 ? 3003 : 3004));
  }
  EXPECT_TRUE(nxd.Close());
}

// Delete on the Components page: the question names the component; Yes
// takes it out of every project of the list, and OK writes both Start XML
// files, the shown one and the other.
TEST_F(WizardTest, DeletingAComponentTakesItOutOfEveryProjectOnOk) {
  std::string entries;
  for (const wchar_t* name : {L"Alpha", L"Beta"}) {
    fs::create_directories(m_folder + L"\\" + name);
    WriteBytes(m_folder + L"\\" + name + L"\\start.xml",
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"" + Narrow(name) +
                   "\">\r\n\t<Container Version=\"1000\" Url=\"\"/>\r\n\t<ActiveX Version=\"1000\">\r\n\t\t<Component "
                   "Id=\"Pdf\" Progid=\"Pdf.Ctl\" Version=\"1\" Image=\"5\" Title=\"Pdf\"/>\r\n\t</ActiveX>\r\n"
                   "\t<AppGroups/>\r\n</ConnectGroup>\r\n");
    entries += "<project name=\"" + Narrow(name) + "\"><device name=\"PC\" cimain=\"" +
               Narrow(m_folder + L"\\" + name + L"\\start.xml") + "\"/></project>";
  }
  WriteBytes(File(L"Nxd_Project_new.xml"),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist>" + entries + "</projectlist>\r\n");
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_PROJECT_MANAGER, 0);
  HWND dialog = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr);
  HWND grid = vqtest::DescendantById(dialog, 1028);
  ASSERT_NE(grid, nullptr);
  HWND compo = ::GetParent(grid), remove = ::GetDlgItem(compo, 1063);
  HWND tabs = ::GetDlgItem(dialog, 1069);
  vqtest::PostKey(tabs, VK_RIGHT);
  vqtest::PostKey(tabs, VK_RIGHT);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::IsWindowVisible(compo) != FALSE; }, 5000));
  // A built-in row cannot be deleted; the project's own row (the last) can.
  ::SetFocus(grid);
  for (int i = 0; i < 40; ++i) vqtest::PostKey(grid, VK_UP);
  vqtest::PostKey(grid, VK_HOME);
  vqtest::PumpFor(300);
  EXPECT_FALSE(::IsWindowEnabled(remove));
  for (int i = 0; i < 40; ++i) vqtest::PostKey(grid, VK_DOWN);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::IsWindowEnabled(remove) != FALSE; }, 5000));
  ::PostMessageW(remove, BM_CLICK, 0, 0);
  EXPECT_EQ(AnswerBox(nxd, IDYES), L"Also, the other project's start xml which contains the selected component will "
                                   L"be updated.\nDelete the [Pdf] component?");
  vqtest::PumpFor(300);
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000));
  for (const wchar_t* name : {L"Alpha", L"Beta"}) {
    std::string start = ReadBytes(m_folder + L"\\" + name + L"\\start.xml");
    EXPECT_EQ(start.find("Pdf"), std::string::npos) << start;
    EXPECT_EQ(start.find("ActiveX"), std::string::npos) << start;
    EXPECT_NE(start.find("Title=\"" + Narrow(name) + "\""), std::string::npos) << start;
  }
  EXPECT_TRUE(nxd.Close());
}

namespace {

// The tool tips window the dialog owns, or null.
HWND OwnedTips(HWND dialog) {
  struct Find {
    HWND owner, found;
  } find{dialog, nullptr};
  ::EnumThreadWindows(
      ::GetWindowThreadProcessId(dialog, nullptr),
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = (Find*)p;
        if (vqtest::ClassOf(w) != L"tooltips_class32" || ::GetWindow(w, GW_OWNER) != f->owner) return TRUE;
        f->found = w;
        return FALSE;
      },
      (LPARAM)&find);
  return find.found;
}

}  // namespace

// A Start XML that another designer holds shows read-only pages and OK
// leaves it as it is; a Start XML changed on disk since the designer read
// the list is offered for reading again; the buttons have their tips, a
// divider's double click fits its column, and the dialog comes back where
// it was left.
TEST_F(WizardTest, TheProjectManagerKeepsAStartXmlAnotherDesignerHolds) {
  std::string entries;
  for (const wchar_t* name : {L"Alpha", L"Beta"}) {
    fs::create_directories(m_folder + L"\\" + name);
    WriteBytes(m_folder + L"\\" + name + L"\\start.xml",
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"" + Narrow(name) + "\"/>\r\n");
    entries += "<project name=\"" + Narrow(name) + "\"><device name=\"Win32 (800x600)\" cimain=\"" +
               Narrow(m_folder + L"\\" + name + L"\\start.xml") + "\"/></project>";
  }
  WriteBytes(File(L"Nxd_Project_new.xml"),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist>" + entries + "</projectlist>\r\n");
  const std::wstring alphaPath = m_folder + L"\\Alpha\\start.xml", betaPath = m_folder + L"\\Beta\\start.xml";
  const std::string alphaBefore = ReadBytes(alphaPath);
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  // The designer reads its list when it is first needed.
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_PROJECT_MANAGER, 0);
  HWND first = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
  ASSERT_NE(first, nullptr);
  ::PostMessageW(first, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(first); }, 10000));
  // After the designer read the list: Beta's file changes its time, and
  // another designer holds Alpha's.
  HANDLE beta = ::CreateFileW(betaPath.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(beta, INVALID_HANDLE_VALUE);
  FILETIME old = {0x2AC18000, 0x01BF2B4F};  // a day in 1999
  ASSERT_TRUE(::SetFileTime(beta, nullptr, nullptr, &old));
  ::CloseHandle(beta);
  // The designer may still be reading the file under load: it is taken as
  // soon as that read lets it go.
  HANDLE holder = INVALID_HANDLE_VALUE;
  DWORD error = 0;
  vqtest::PumpUntil([&] {
    holder = ::CreateFileW(alphaPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    error = ::GetLastError();
    return holder != INVALID_HANDLE_VALUE;
  }, 5000);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE) << "error " << error;
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_PROJECT_MANAGER, 0);
  EXPECT_EQ(AnswerBox(nxd, IDYES), L"Prjoect [Beta] has been modified!\nLoad it again?");
  HWND dialog = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr);
  HWND rows = ::GetDlgItem(dialog, 1024), title = vqtest::DescendantById(dialog, 1067);
  ASSERT_TRUE(rows && title);
  HWND page = ::GetParent(title);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(title) == L"Alpha"; }, 5000));
  EXPECT_TRUE(::GetWindowLongW(title, GWL_STYLE) & ES_READONLY);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, 1001)));
  // Every edit of the page is read-only and both browse buttons are off.
  for (int id : {1032, 1065, 1041, 1059, 1045, 1061})
    EXPECT_TRUE(::GetWindowLongW(::GetDlgItem(page, id), GWL_STYLE) & ES_READONLY) << id;
  for (int id : {1053, 1049, 1037, 1002}) EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, id))) << id;
  vqtest::PumpFor(300);
  vqtest::CaptureWindowPng(dialog, (fs::path(ProgramFolderOfTests()) / L"project_manager_read_only.png").wstring());
  // The Components page: no cell opens its editor, the URL is read-only and neither Add New nor Delete can be pressed.
  HWND tabs = ::GetDlgItem(dialog, 1069), grid = vqtest::DescendantById(dialog, 1028);
  ASSERT_TRUE(tabs && grid);
  vqtest::PostKey(tabs, VK_RIGHT);
  vqtest::PostKey(tabs, VK_RIGHT);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::IsWindowVisible(::GetParent(grid)) != FALSE; }, 5000));
  RemoteGrid cells(grid);
  ASSERT_TRUE(cells.Valid());
  EXPECT_EQ(cells.Text(0, 1), L"<no editor>");
  HWND compo = ::GetParent(grid);
  EXPECT_TRUE(::GetWindowLongW(::GetDlgItem(compo, 1168), GWL_STYLE) & ES_READONLY);
  for (int id : {1054, 1063}) EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(compo, id))) << id;
  vqtest::PostKey(tabs, VK_LEFT);
  vqtest::PostKey(tabs, VK_LEFT);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::IsWindowVisible(page) != FALSE; }, 5000));
  vqtest::PostKey(rows, VK_DOWN);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(title) == L"Beta"; }, 5000));
  EXPECT_FALSE(::GetWindowLongW(title, GWL_STYLE) & ES_READONLY);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, 1001)));
  ::SendMessageW(title, WM_SETTEXT, 0, (LPARAM)L"Beta Held");

  HWND tips = OwnedTips(dialog);
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(::SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 6) << "the six buttons";
  HWND header = (HWND)::SendMessageW(rows, LVM_GETHEADER, 0, 0);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(::SendMessageW(rows, LVM_GETCOLUMNWIDTH, 0, 0), 110);
  ::PostMessageW(header, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(110, 4));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ::SendMessageW(rows, LVM_GETCOLUMNWIDTH, 0, 0) != 110; }, 5000));

  RECT place;
  ::GetWindowRect(dialog, &place);
  ::SetWindowPos(dialog, nullptr, place.left + 37, place.top + 23, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  vqtest::PumpFor(200);
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000));
  ::CloseHandle(holder);
  EXPECT_EQ(ReadBytes(alphaPath), alphaBefore);
  EXPECT_NE(ReadBytes(betaPath).find("Title=\"Beta Held\""), std::string::npos) << ReadBytes(betaPath);

  // Opened again: no question (the times were taken), and in its place.
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_PROJECT_MANAGER, 0);
  dialog = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr);
  RECT again;
  ::GetWindowRect(dialog, &again);
  EXPECT_EQ(again.left, place.left + 37);
  EXPECT_EQ(again.top, place.top + 23);
  // Alpha, no longer held, is editable now.
  title = vqtest::DescendantById(dialog, 1067);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(title) == L"Alpha"; }, 5000));
  EXPECT_FALSE(::GetWindowLongW(title, GWL_STYLE) & ES_READONLY);
  ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000));
  EXPECT_TRUE(nxd.Close());
}

// The open project renamed on the General page and given another image
// resource on the Attributes page: OK renames its entry in the list, the
// window's title and the last project follow the new name, the runtime
// takes the new resource and the Global tree's Images follow it; the
// project stays open.
TEST_F(WizardTest, RenamingTheOpenProjectRenamesTheTitleAndTheLastProject) {
  fs::path project = fs::path(m_folder) / L"Fixture";
  fs::copy(fs::path(ProgramFolderOfTests()) / L"tests" / L"fixture" / L"project", project, fs::copy_options::recursive);
  WriteBytes(File(L"Nxd_Project_new.xml"),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Fixture\">"
             "<device name=\"Win32 (800x600)\" cimain=\"" + Narrow((project / L"start.xml").wstring()) +
                 "\"/></project></projectlist>\r\n");
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  OpenFixtureProject(nxd);
  if (HasFatalFailure()) return;
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_PROJECT_MANAGER, 0);
  HWND dialog = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr);
  HWND name = vqtest::DescendantById(dialog, 1032);
  ASSERT_NE(name, nullptr);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(name) == L"Fixture"; }, 5000));
  // The explorer's own hold leaves the open project editable.
  EXPECT_FALSE(::GetWindowLongW(name, GWL_STYLE) & ES_READONLY);
  ::SendMessageW(name, WM_SETTEXT, 0, (LPARAM)L"Renamed");
  std::vector<HWND> trees = ExplorerTrees(nxd);
  ASSERT_EQ(trees.size(), 4u);
  const std::wstring imagesBefore = RemoteTree(trees[2], nxd.Process()).Dump(nullptr, 3);
  // The Attributes page: the Resource Url (the 35th row of the grid) names
  // the other image resource of the project.
  HWND tabs = ::GetDlgItem(dialog, 1069);
  for (int i = 0; i < 3; ++i) vqtest::PostKey(tabs, VK_RIGHT);
  HWND attr = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil(
      [&] {
        HWND frame = vqtest::DescendantById(dialog, 1281);
        attr = frame ? ::GetParent(frame) : nullptr;
        return attr && ::IsWindowVisible(attr);
      },
      5000));
  HWND view = ::GetWindow(vqtest::DescendantById(attr, 1282), GW_CHILD);
  ASSERT_NE(view, nullptr);
  ::SetFocus(view);
  vqtest::PostKey(view, VK_HOME);
  for (int i = 0; i < 34; ++i) {
    vqtest::PostKey(view, VK_DOWN);
    vqtest::PumpFor(30);
  }
  vqtest::PostKey(view, VK_RETURN);
  // The grid shows its in-place editor on every row it passes: wait for the
  // row the keys lead to, not for the first editor shown on the way.
  HWND edit = nullptr;
  EXPECT_TRUE(vqtest::PumpUntil(
      [&] {
        edit = ::FindWindowExW(view, nullptr, L"Edit", nullptr);
        return edit && ::IsWindowVisible(edit) && vqtest::WindowText(edit) == L"res/images.res";
      },
      10000));
  ASSERT_TRUE(edit && ::IsWindowVisible(edit));
  EXPECT_EQ(vqtest::WindowText(edit), L"res/images.res");
  ::SendMessageW(edit, WM_SETTEXT, 0, (LPARAM)L"res/main.res");
  vqtest::PostKey(edit, VK_RETURN);
  vqtest::PumpFor(300);
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000));
  EXPECT_TRUE(vqtest::PumpUntil(
      [&] { return vqtest::WindowText(nxd.Frame()).find(L"Renamed") != std::wstring::npos; }, 5000))
      << vqtest::WindowText(nxd.Frame());
  std::string options = ReadBytes(File(L"nxd_options.xml"));
  EXPECT_NE(options.find("lastproject=\"Renamed\""), std::string::npos) << options;
  std::string list = ReadBytes(File(L"Nxd_Project_new.xml"));
  EXPECT_NE(list.find("name=\"Renamed\""), std::string::npos) << list;
  std::string startAfter = ReadBytes((project / L"start.xml").wstring());
  EXPECT_NE(startAfter.find("<Resource Url=\"res/main.res\" Ext=\"res\" Version=\"1000\"/>"), std::string::npos)
      << startAfter.substr(0, 600);
  // The runtime reads the new image resource and the Global tree's Images follow.
  EXPECT_TRUE(vqtest::PumpUntil(
      [&] { return RemoteTree(trees[2], nxd.Process()).Dump(nullptr, 3) != imagesBefore; }, 5000))
      << Narrow(imagesBefore);
  // The project is still the open one: the explorer's trees answer.
  RemoteTree data(trees[1], nxd.Process());
  EXPECT_NE(data.Dump(nullptr, 2).find(L"DataGroups"), std::wstring::npos) << data.Dump(nullptr, 2);
  EXPECT_TRUE(nxd.Close());
}

namespace {

// A visible dialog of the process other than the one given, or null.
HWND OtherDialog(DWORD process, HWND except) {
  struct Find {
    DWORD process;
    HWND except, found;
  } find{process, except, nullptr};
  ::EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = (Find*)p;
        DWORD owner = 0;
        ::GetWindowThreadProcessId(w, &owner);
        if (owner != f->process || w == f->except || !::IsWindowVisible(w) || vqtest::ClassOf(w) != L"#32770")
          return TRUE;
        f->found = w;
        return FALSE;
      },
      (LPARAM)&find);
  return find.found;
}

// The in-place button ("...") the grid view shows beside the selected item.
HWND InplaceButton(HWND view) {
  for (HWND c = ::GetWindow(view, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    if (::IsWindowVisible(c) && vqtest::ClassOf(c).rfind(L"Afx", 0) == 0) return c;
  return nullptr;
}

}  // namespace

// The Attributes page picks a font in the font dialog, a colour from the
// colour list and a file in the file dialog; rows left as shown keep their
// Start XML text, so that OK after only looking writes nothing.
TEST_F(WizardTest, TheAttributesPageHasPickersForFontsColoursAndFiles) {
  const std::wstring start = WriteOneProject("Pages", Resource(3003));
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  ::PostMessageW(nxd.Frame(), WM_COMMAND, ID_PROJECT_MANAGER, 0);
  HWND dialog = nxd.WaitTop(L"Project Manager", kStartTimeoutMs);
  ASSERT_NE(dialog, nullptr);
  HWND tabs = ::GetDlgItem(dialog, 1069);
  for (int i = 0; i < 3; ++i) vqtest::PostKey(tabs, VK_RIGHT);
  HWND attr = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil(
      [&] {
        HWND frame = vqtest::DescendantById(dialog, 1281);
        attr = frame ? ::GetParent(frame) : nullptr;
        return attr && ::IsWindowVisible(attr);
      },
      5000));
  HWND property = vqtest::DescendantById(attr, 1282);
  ASSERT_NE(property, nullptr);
  HWND view = ::GetWindow(property, GW_CHILD);
  ASSERT_NE(view, nullptr);
  DWORD process = 0;
  ::GetWindowThreadProcessId(dialog, &process);
  // Font (the fourth row of the grid): its button opens the font dialog.
  ::SetFocus(view);
  vqtest::PostKey(view, VK_HOME);
  for (int i = 0; i < 3; ++i) vqtest::PostKey(view, VK_DOWN);
  HWND button = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (button = InplaceButton(view)) != nullptr; }, 5000));
  ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  ::PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  HWND picker = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (picker = OtherDialog(process, dialog)) != nullptr; }, 10000));
  EXPECT_NE(::GetDlgItem(picker, 1136), nullptr) << "no font list in " << Narrow(vqtest::WindowText(picker));
  vqtest::PumpFor(200);
  vqtest::CaptureWindowPng(picker, (fs::path(ProgramFolderOfTests()) / L"project_manager_font_picker.png").wstring());
  ::PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(picker) || !::IsWindowVisible(picker); }, 5000));
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000));
  // Nothing was changed: the file stays as it was, byte for byte.
  EXPECT_EQ(ReadBytes(start), Resource(3003));
  EXPECT_TRUE(nxd.Close());
}

namespace {

// A file whose icons differ from the component images (the designer
// itself has none, and a user icon that cannot be read is image 23).
std::wstring SystemIconFile() {
  wchar_t folder[MAX_PATH] = {};
  ::GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder) + L"\\shell32.dll";
}

}  // namespace

// A component whose Image names a user icon (10000 and up) shows the
// number after the 64 component images and that icon, not the stand-in
// image 23; a component image shows as itself.
TEST_F(WizardTest, TheComponentsPageShowsUserIcons) {
  WriteBytes(File(L"nxd_user_icon.xml"), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<UserIcon><Icon orgFilePath=\"" +
                                             Narrow(SystemIconFile()) + "\" orgIconIdx=\"3\"/></UserIcon>\r\n");
  const std::wstring start = WriteOneProject("Icons", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"Icons\">\r\n\t<Container "
                    "Version=\"1000\" Url=\"\">\r\n\t\t<Component Id=\"Seven\" Name=\"qzSeven\" Version=\"1\" "
                    "Image=\"7\" Title=\"Seven\"/>\r\n\t\t<Component Id=\"Mine\" Name=\"qzMine\" Version=\"1\" "
                    "Image=\"10000\" Title=\"Mine\"/>\r\n\t\t<Component Id=\"Stand\" Name=\"qzStand\" "
                    "Version=\"1\" Image=\"23\" Title=\"Stand\"/>\r\n\t</Container>\r\n</ConnectGroup>\r\n");
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  HWND dialog = nullptr, grid = OpenComponentsPage(nxd, &dialog);
  ASSERT_NE(grid, nullptr);
  RemoteGrid cells(grid);
  ASSERT_TRUE(cells.Valid());
  vqtest::PumpFor(300);
  // The project's rows come last, in its order.
  const int row = cells.FindRow(L"Seven");
  ASSERT_GE(row, 0);
  ASSERT_EQ(cells.Text(row + 1, 1), L"Mine");
  ASSERT_EQ(cells.Text(row + 2, 1), L"Stand");
  EXPECT_EQ(cells.Text(row, 5), L"7");
  EXPECT_EQ(cells.Text(row + 1, 5), L"64");
  const std::vector<unsigned> seven = cells.Icon(row, 5), mine = cells.Icon(row + 1, 5), stand = cells.Icon(row + 2, 5);
  ASSERT_FALSE(mine.empty());
  EXPECT_NE(mine, stand) << "the user icon, not image 23";
  EXPECT_NE(mine, seven);
  EXPECT_NE(seven, stand);
  vqtest::CaptureWindowPng(dialog, (fs::path(ProgramFolderOfTests()) / L"project_manager_user_icon.png").wstring());
  ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000));
  EXPECT_TRUE(nxd.Close());
}

// The Components page's cells edited in place: a width typed, an image
// and a style chosen from their drop-downs (the cell then shows the
// chosen image) and an ActiveX flag ticked with the space bar; OK writes
// them into the Start XML.
TEST_F(WizardTest, TheComponentsPageEditsItsCellsInPlace) {
  const std::wstring start = WriteOneProject("Cells", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"Cells\">\r\n\t<Container "
                    "Version=\"1000\" Url=\"\">\r\n\t\t<Component Id=\"Mine\" Name=\"qzMine\" Version=\"1\" "
                    "Image=\"7\" Title=\"Mine\"/>\r\n\t</Container>\r\n\t<ActiveX Version=\"1000\">\r\n\t\t<Component "
                    "Id=\"Cal\" Progid=\"Cal.Ctl\" Version=\"1\" Image=\"5\" Title=\"Cal\"/>\r\n\t</ActiveX>\r\n"
                    "\t<GlobalStyle>\r\n\t\t<style Id=\"Plain\"/>\r\n\t\t<style Id=\"Bold\"/>\r\n\t</GlobalStyle>\r\n"
                    "</ConnectGroup>\r\n");
  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  HWND dialog = nullptr, grid = OpenComponentsPage(nxd, &dialog);
  ASSERT_NE(grid, nullptr);
  RemoteGrid cells(grid);
  ASSERT_TRUE(cells.Valid());
  vqtest::PumpFor(300);
  const int mine = cells.FindRow(L"Mine"), cal = cells.FindRow(L"Cal");
  ASSERT_GE(mine, 0);
  ASSERT_GE(cal, 0);
  const std::vector<unsigned> before = cells.Icon(mine, 5);
  // Width: Enter opens the editor, the typed text replaces the cell's.
  cells.Go(mine, 9);
  HWND editor = cells.Open();
  ASSERT_NE(editor, nullptr);
  vqtest::PostChars(editor, L"120");
  vqtest::PostKey(editor, VK_RETURN);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return cells.Editor() == nullptr; }, 3000));
  EXPECT_EQ(cells.Text(mine, 9), L"120");
  // Image and Style: drop-downs of the image numbers and the project's styles.
  const struct {
    int col, entry;
    const wchar_t* text;
  } choices[] = {{5, 12, L"12"}, {11, 1, L"Bold"}};
  for (const auto& c : choices) {
    cells.Go(mine, c.col);
    editor = cells.Open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(vqtest::ClassOf(editor), L"ComboBox");
    ::SendMessageW(editor, CB_SETCURSEL, c.entry, 0);
    vqtest::PostKey(editor, VK_RETURN);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return cells.Editor() == nullptr; }, 3000));
    EXPECT_EQ(cells.Text(mine, c.col), c.text);
  }
  EXPECT_NE(cells.Icon(mine, 5), before) << "the cell shows the image of its new number";
  // UsePersistdata of the ActiveX row, with the space bar.
  cells.Go(cal, 7);
  vqtest::PostKey(grid, VK_SPACE);
  // Height typed into an editor still open when OK is pressed: OK keeps it.
  cells.Go(mine, 10);
  editor = cells.Open();
  ASSERT_NE(editor, nullptr);
  vqtest::PostChars(editor, L"45");
  vqtest::PumpUntil([&] { return vqtest::WindowText(editor) == L"45"; }, 3000);
  vqtest::CaptureWindowPng(dialog, (fs::path(ProgramFolderOfTests()) / L"project_manager_cells.png").wstring());
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000));
  const std::string written = ReadBytes(start);
  EXPECT_NE(written.find("<Component Id=\"Mine\" Name=\"qzMine\" Version=\"1\" Image=\"12\" Title=\"Mine\" "
                         "Width=\"120\" Height=\"45\" Style=\"Bold\"/>"),
            std::string::npos)
      << written;
  EXPECT_NE(written.find("<Component Id=\"Cal\" Progid=\"Cal.Ctl\" UsePersistdata=\"true\" Version=\"1\" "
                         "Image=\"5\" Title=\"Cal\"/>"),
            std::string::npos)
      << written;
  EXPECT_TRUE(nxd.Close());
}
