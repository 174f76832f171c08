// Project All Upload in the running designer against a loopback FTP server
// of Debian's pyftpdlib (upload_peer.py): a copy of the fixture project
// open, a profile file with the server and an upload list that moves the
// forms, "Upload" pressed in "Ftp Upload" and the Start XML URL editor
// answered: its Cancel sends nothing; after its OK the server holds the
// project's files byte for byte in their folders, the forms in the
// corrected one, and the Start XML copy names it.
#include <gtest/gtest.h>

#include <NxdDeployFiles.h>
#include <NxdFtpDeployDlg.h>
#include <shlobj.h>

#include <filesystem>
#include <set>
#include <string>

#include "program_test_util.h"

#include <vector>

using namespace nxdprogram;
namespace fs = std::filesystem;

namespace {

class CDesignerUploadApp : public CWinApp {
 public:
  CDesignerUploadApp() : CWinApp(L"NxdUploadDesignerTests") {}
};
CDesignerUploadApp theApp;

const UINT kProjectAllUpload = 32124, kUploadButton = 1341, kExitButton = 1342,
           kPrescribedButton = 1334, kDeploy = 32122;

std::wstring Env(const wchar_t* name) {
  const wchar_t* v = _wgetenv(name);
  return v ? v : L"";
}

std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += (char)c;
  return s;
}

std::wstring RegistryText(LPCWSTR name) {
  wchar_t value[1024] = {};
  DWORD size = sizeof(value) - 2;
  if (::RegGetValueW(HKEY_CURRENT_USER, kNxdDeploySettingsKey, name, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS)
    return L"";
  return value;
}

// Every file below a folder, relative, with "/".
std::set<std::wstring> FilesBelow(const fs::path& root) {
  std::set<std::wstring> out;
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) {
      std::wstring rel = fs::relative(e.path(), root).wstring();
      for (wchar_t& c : rel)
        if (c == L'\\') c = L'/';
      out.insert(rel);
    }
  return out;
}

// A program folder with the designer, a copy of the fixture project in the
// project list, a profile file naming the server with setDir, an upload
// list entry of the Main group (corrections kept from an earlier upload),
// the profile ticked as the last used one.
void PrepareStand(const fs::path& folder, LPCWSTR setDir, const char* mainGroupEntry) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::wstring bin = ProgramFolderOfTests();
  ASSERT_TRUE(::CopyFileW((bin + L"\\Nxd320U.exe").c_str(), (folder / L"Nxd320U.exe").c_str(), FALSE));
  const fs::path project = folder / L"project";
  fs::copy(fs::path(bin) / L"tests" / L"fixture" / L"project", project, fs::copy_options::recursive);
  WriteBytes((folder / L"Nxd_Project_new.xml").wstring(),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Fixture\" desc=\"upload\">"
             "<device name=\"PC\" cimain=\"" + Narrow((project / L"start.xml").wstring()) +
                 "\"/></project></projectlist>\r\n");
  NxdDeployProfileFile profiles;
  NxdDeployProfile p;
  p.profile = L"Local";
  p.host = L"127.0.0.1";
  p.port = Env(L"VQ_FTP_PORT").c_str();
  p.id = L"velquin";
  p.password = Env(L"VQ_FTP_PASSWORD").c_str();
  p.setDir = setDir;
  profiles.Profiles().push_back(p);
  ASSERT_TRUE(profiles.Save((folder / L"Nxd_Deploy.xml").c_str()));
  WriteBytes((folder / L"Nxd_Deploy_Upload.xml").wstring(),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Projects><Project Name=\"Fixture\"><AppGroups>"
             "<AppGroup prefix=\"Main\" Type=\"Form\">" + std::string(mainGroupEntry) + "</AppGroup></AppGroups>"
             "</Project></Projects>\r\n");
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kNxdDeploySettingsKey);
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, kNxdDeploySettingsKey, 0, nullptr, 0, KEY_WRITE,
                                             nullptr, &key, nullptr));
  ::RegSetValueExW(key, L"Profile", 0, REG_SZ, (const BYTE*)L"Local", 12);
  ::RegCloseKey(key);
}

// File > Open Project with the list's only project.
void OpenFixture(Designer& nxd) {
  OpenFixtureProject(nxd);
  if (::testing::Test::HasFatalFailure()) return;
  vqtest::PumpFor(300);
}

// The text of a cell of a report list of the designer, read through a
// buffer in the designer's memory.
std::wstring ListCell(HANDLE process, HWND list, int row, int column) {
  struct Remote {
    LVITEMW item;
    wchar_t text[512];
  };
  auto* mem = static_cast<Remote*>(::VirtualAllocEx(process, nullptr, sizeof(Remote), MEM_COMMIT, PAGE_READWRITE));
  if (!mem) return L"<no memory>";
  Remote local = {};
  local.item.iSubItem = column;
  local.item.pszText = mem->text;
  local.item.cchTextMax = 512;
  SIZE_T done = 0;
  ::WriteProcessMemory(process, mem, &local, sizeof local, &done);
  ::SendMessageW(list, LVM_GETITEMTEXTW, row, (LPARAM)&mem->item);
  ::ReadProcessMemory(process, mem, &local, sizeof local, &done);
  ::VirtualFreeEx(process, mem, 0, MEM_RELEASE);
  local.text[511] = 0;
  return local.text;
}

fs::path StandFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  return fs::path(temp) / (name + std::to_wstring(::GetCurrentProcessId()));
}

}  // namespace

TEST(DesignerUpload, ProjectAllUploadSendsTheProjectsFiles) {
  if (Env(L"VQ_FTP_PORT").empty()) GTEST_SKIP() << "run by upload_peer.py";
  const fs::path folder = StandFolder(L"nxd_upload_");
  PrepareStand(folder, L"/site", "<Script Baseurl=\"pages/\"/>");  // the forms to "pages/"
  if (HasFatalFailure()) return;
  const std::wstring bin = ProgramFolderOfTests();
  const fs::path project = folder / L"project";
  Designer nxd(folder.wstring());
  ASSERT_TRUE(nxd.Start());
  OpenFixture(nxd);
  if (HasFatalFailure()) return;

  ::PostMessageW(nxd.Frame(), WM_COMMAND, kProjectAllUpload, 0);
  HWND dialog = nxd.WaitTop(L"Ftp Upload - [Project]", kStartTimeoutMs);
  if (!dialog) vqtest::CaptureWindowPng(nxd.Frame(), bin + L"\\tests\\nxd_upload_no_dialog.png");
  ASSERT_NE(dialog, nullptr) << "Project All Upload opens the dialog";
  HWND upload = ::GetDlgItem(dialog, kUploadButton);
  ASSERT_TRUE(::IsWindowEnabled(upload));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, kPrescribedButton))) << "the upload list has the project";
  const fs::path site = fs::path(Env(L"VQ_FTP_HOME")) / L"site";
  // The editor comes first; its Cancel sends nothing and keeps "Ftp Upload" open.
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kUploadButton, BN_CLICKED), (LPARAM)upload);
  HWND editor = nxd.WaitTop(L"STARTXML", kStartTimeoutMs);
  ASSERT_NE(editor, nullptr) << "the Start XML URL editor";
  ::PostMessageW(editor, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(editor); }, 10000));
  vqtest::PumpFor(300);
  EXPECT_TRUE(FilesBelow(site).empty());
  EXPECT_TRUE(::IsWindowVisible(dialog));
  // Its OK: the upload runs with the corrections.
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kUploadButton, BN_CLICKED), (LPARAM)upload);
  editor = nxd.WaitTop(L"STARTXML", kStartTimeoutMs);
  ASSERT_NE(editor, nullptr);
  vqtest::PumpFor(300);
  vqtest::CaptureWindowPng(editor, bin + L"\\tests\\nxd_upload_start_xml_editor.png");
  ::PostMessageW(editor, WM_COMMAND, IDOK, 0);
  // The end of the run: the settings are written.
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !RegistryText(L"Deploy_Path").empty(); }, 60000));
  vqtest::PumpFor(300);
  vqtest::CaptureWindowPng(dialog, bin + L"\\tests\\nxd_upload_project.png");
  vqtest::CaptureWindowPng(nxd.Frame(), bin + L"\\tests\\nxd_upload_project_output.png");
  EXPECT_EQ((folder / L"Nxd_Deploy.xml").wstring(), RegistryText(L"Deploy_Path"));
  EXPECT_EQ(L"Local", RegistryText(L"Profile"));

  // On the server: the project's files, each as it is here, nothing else.
  std::set<std::wstring> sent = FilesBelow(site), local = FilesBelow(project);
  for (const wchar_t* needed : {L"start.xml", L"pages/main.xml", L"pages/orders.xml", L"pages/popup.xml",
                                L"scripts/popup.js", L"res/main.res", L"domain.xml"})
    EXPECT_TRUE(sent.count(needed)) << Narrow(needed);
  for (const std::wstring& file : sent) {
    std::wstring own = file.rfind(L"pages/", 0) == 0 ? L"forms/" + file.substr(6) : file;
    ASSERT_TRUE(local.count(own)) << "not a file of the project: " << Narrow(file);
    if (file != L"start.xml")
      EXPECT_EQ(ReadBytes((project / own).wstring()), ReadBytes((site / file).wstring())) << Narrow(file);
  }
  // The Start XML goes as its copy with the project's folders relative to it.
  std::string startXml = ReadBytes((site / L"start.xml").wstring());
  for (const char* part : {"<ConnectGroup Title=\"Fixture\"", "Baseurl=\"pages/\" ScriptUrl=\"scripts/\"",
                           "<Resource Url=\"res/main.res\"", "<Domaininfo Url=\"domain.xml\"",
                           "<DataGroup Prefix=\"Svc\" Baseurl=\"http://127.0.0.1:18080/svc/\""})
    EXPECT_NE(std::string::npos, startXml.find(part)) << part;
  EXPECT_EQ(std::string::npos, startXml.find("..\\"));
  // The editor kept what it sent in the upload list.
  EXPECT_NE(std::string::npos, ReadBytes((folder / L"Nxd_Deploy_Upload.xml").wstring()).find("ScriptUrl=\"scripts/\""));

  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kExitButton, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, kExitButton));
  vqtest::PumpFor(300);
  EXPECT_TRUE(nxd.Close());
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kNxdDeploySettingsKey);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// Deploy on one form and on its group from the explorer: "Ftp Upload -
// [main]" sends the form alone to its own folder; "Ftp Upload - [Main]"
// with "Use the prescribed path" ticked sends the group's forms, the forms'
// scripts and the group's resource to the upload list's folders.
TEST(DesignerUpload, DeployOnAFormOrAGroupSendsItsFiles) {
  if (Env(L"VQ_FTP_PORT").empty()) GTEST_SKIP() << "run by upload_peer.py";
  const fs::path folder = StandFolder(L"nxd_deploy_");
  PrepareStand(folder, L"/items", "<Script Baseurl=\"pages/\" ScriptUrl=\"code/\"/><Resource Url=\"art/main.res\"/>");
  if (HasFatalFailure()) return;
  const std::wstring bin = ProgramFolderOfTests();
  const fs::path project = folder / L"project";
  Designer nxd(folder.wstring());
  ASSERT_TRUE(nxd.Start());
  OpenFixture(nxd);
  if (HasFatalFailure()) return;
  std::vector<HWND> trees = ExplorerTrees(nxd);
  ASSERT_EQ(trees.size(), 4u);
  HWND bar = ::GetParent(::GetParent(trees[0]));
  RemoteTree apps(trees[0], nxd.Process());
  HTREEITEM group = apps.Find(nullptr, L"Main");
  ASSERT_NE(group, nullptr);
  apps.Send(TVM_EXPAND, TVE_EXPAND, (LPARAM)group);
  vqtest::PumpFor(300);
  HTREEITEM form = apps.Find(group, L"main");
  ASSERT_NE(form, nullptr) << Narrow(apps.Dump(group, 1));

  std::vector<std::wstring> boxes;
  std::wstring result;  // the first row's Result after a run
  auto deploy = [&](HTREEITEM item, const wchar_t* caption, bool prescribed, const wchar_t* shot) {
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kNxdDeploySettingsKey, L"Deploy_Path");
    apps.Send(TVM_SELECTITEM, TVGN_CARET, (LPARAM)item);
    ::SetFocus(trees[0]);
    ::PostMessageW(bar, WM_COMMAND, kDeploy, 0);
    // Reading the group's forms again may say that one of them is no form
    // (the fixture's orders.xml): such a box is answered and noted.
    HWND dialog = nullptr;
    vqtest::PumpUntil([&] {
      if ((dialog = nxd.FindTop(nullptr, caption)) != nullptr) return true;
      if (HWND box = nxd.FindTop(L"#32770", L"Nxd320 Unicode")) {
        for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
          if (vqtest::ClassOf(c) == L"Static" && !vqtest::WindowText(c).empty()) boxes.push_back(vqtest::WindowText(c));
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        vqtest::PumpFor(200);
      }
      return false;
    }, kStartTimeoutMs);
    if (!dialog) {
      vqtest::CaptureWindowPng(nxd.Frame(), bin + L"\\tests\\nxd_deploy_no_dialog.png");
      if (HWND other = nxd.FindTop(L"#32770", nullptr)) ADD_FAILURE() << "a window: " << Narrow(vqtest::WindowText(other));
      return false;
    }
    HWND prescribedButton = ::GetDlgItem(dialog, kPrescribedButton);
    EXPECT_TRUE(::IsWindowEnabled(prescribedButton)) << "the upload list has the project";
    if (prescribed) ::SendMessageW(prescribedButton, BM_CLICK, 0, 0);
    HWND upload = ::GetDlgItem(dialog, kUploadButton);
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kUploadButton, BN_CLICKED), (LPARAM)upload);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return !RegistryText(L"Deploy_Path").empty(); }, 60000)) << "the run's end";
    vqtest::PumpFor(300);
    vqtest::CaptureWindowPng(dialog, bin + L"\\tests\\" + shot);
    if (HWND rows = ::FindWindowExW(dialog, nullptr, L"SysListView32", nullptr))
      result = ListCell(nxd.Process(), rows, 0, 3);
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kExitButton, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, kExitButton));
    return vqtest::PumpUntil([&] { return !::IsWindow(dialog); }, 10000);
  };
  const fs::path items = fs::path(Env(L"VQ_FTP_HOME")) / L"items";
  auto sameAsLocal = [&](const wchar_t* remote, const wchar_t* local) {
    EXPECT_EQ(ReadBytes((project / local).wstring()), ReadBytes((items / remote).wstring())) << Narrow(remote);
  };

  ASSERT_TRUE(deploy(form, L"Ftp Upload - [main]", false, L"nxd_deploy_form.png"));
  EXPECT_EQ(std::set<std::wstring>{L"forms/main.xml"}, FilesBelow(items)) << "the form alone, in its own folder";
  sameAsLocal(L"forms/main.xml", L"forms/main.xml");

  ASSERT_TRUE(deploy(group, L"Ftp Upload - [Main]", true, L"nxd_deploy_group.png"));
  for (const std::wstring& text : boxes) EXPECT_NE(std::wstring::npos, text.find(L"orders.xml")) << Narrow(text);
  // The group's forms as the explorer reads them again: the fixture's
  // orders.xml, which holds no form, is said in a box and not sent.
  EXPECT_EQ((std::set<std::wstring>{L"forms/main.xml", L"pages/main.xml", L"pages/popup.xml", L"code/popup.js",
                                    L"art/main.res"}),
            FilesBelow(items));
  for (const wchar_t* name : {L"main.xml", L"popup.xml"})
    sameAsLocal((std::wstring(L"pages/") + name).c_str(), (std::wstring(L"forms/") + name).c_str());
  sameAsLocal(L"code/popup.js", L"scripts/popup.js");
  sameAsLocal(L"art/main.res", L"res/main.res");
  EXPECT_EQ(L"Success", result);

  // A form whose file is gone since the tree listed it: its row fails and
  // the output names the file.
  HTREEITEM popup = apps.Find(group, L"popup");
  ASSERT_NE(popup, nullptr) << Narrow(apps.Dump(group, 1));
  const std::wstring gone = (project / L"forms" / L"popup.xml").wstring();
  ASSERT_TRUE(::DeleteFileW(gone.c_str()));
  boxes.clear();
  ASSERT_TRUE(deploy(popup, L"Ftp Upload - [popup]", false, L"nxd_deploy_missing.png"));
  EXPECT_EQ(L"Fail", result);
  const std::wstring output = nxd.PaneText(1004);  // the Message pane
  const size_t line = output.rfind(L"Fail to upload file: ");
  ASSERT_NE(std::wstring::npos, line) << Narrow(output);
  EXPECT_NE(std::wstring::npos, output.find(gone, line)) << Narrow(output.substr(line));

  EXPECT_TRUE(nxd.Close());
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kNxdDeploySettingsKey);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}
