// The "Ftp Upload" dialog against loopback FTP servers of Debian's pyftpdlib
// (upload_peer.py), checked on the servers' own folders and in the dialog's
// result cells: the last used profile is ticked; ticked rows are tried in
// order, a server that refuses a file says "Fail" and the run goes on, a
// wrong password stops the run with the server's answer in the row; after a
// run every file on both servers equals the local one, the folders were
// made, no temporary name is left, and the settings are in the registry.
#include "NxdFtpDeployDlg.h"
#include "NxdStartXmlCopy.h"

#include <gtest/gtest.h>

#include <qz/QzFile.h>

#include <VqTestSupport.h>

#include <algorithm>
#include <string>
#include <vector>

#include "upload_peer_test_util.h"

namespace {

// MFC expects one application object per program before a window is created; the static instance
// below is built before main runs, and it only gives the program a name.
class CUploadDialogTestApp : public CWinApp {
 public:
  CUploadDialogTestApp() : CWinApp(L"NxdUploadDialogTests") {}
};
CUploadDialogTestApp theApp;

using uploadpeer::Bytes;
using uploadpeer::Env;

// The length comes from the string and not from a terminator, so zero bytes inside a file, as in
// logo.png, are passed on too.
void Write(const std::wstring& path, const std::string& bytes) {
  Qz_File::WriteFile(path.c_str(), Qz_Buffer(bytes.data(), (int)bytes.size()));
}

// Walks the tree depth first and appends each file as prefix plus name, with "/" between the
// parts: forms\images\logo.png is reached with the prefixes "", "forms/" and "forms/images/" and
// becomes "forms/images/logo.png". Folders themselves are not added, so an empty one leaves no
// trace in the list. A folder that does not exist adds nothing, which lets the tests list places
// where nothing may have been written.
void ListFiles(const std::wstring& folder, const std::wstring& prefix, std::vector<std::wstring>& out) {
  WIN32_FIND_DATAW f;
  HANDLE h = ::FindFirstFileW((folder + L"\\*").c_str(), &f);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = f.cFileName;
    // Without this the walk would enter the same folder again and again through ".", and climb out
    // of it through "..".
    if (name == L"." || name == L"..") continue;
    if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ListFiles(folder + L"\\" + name, prefix + name + L"/", out);
    else out.push_back(prefix + name);
  } while (::FindNextFileW(h, &f));
  ::FindClose(h);
  // Inner calls sort as well, but the outermost call sorts last and over the whole vector, so the
  // caller can compare it with another sorted list.
  std::sort(out.begin(), out.end());
}

// The folder of the test program (screenshots go there).
std::wstring ExeFolder() {
  wchar_t exe[MAX_PATH];
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring path(exe);
  // The + 1 keeps the trailing backslash, so callers append a bare file name.
  return path.substr(0, path.rfind(L'\\') + 1);
}

// Reads a string value below the settings key. A missing value, one of another type and one too
// long for the buffer all give an empty string, the same as a value stored empty.
std::wstring Registry(LPCWSTR name) {
  wchar_t value[1024] = {};
  // RegGetValueW takes the size in bytes, terminator included: 2048 - 2 = 2046 bytes, or 1023 wide
  // characters.
  DWORD size = sizeof(value) - 2;
  if (::RegGetValueW(HKEY_CURRENT_USER, kNxdDeploySettingsKey, name, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS)
    return L"";
  return value;
}

// Creates the key if it is not there yet. The size written is in bytes with the terminator:
// "Server1" has 7 characters, so (7 + 1) * 2 = 16. A failed ASSERT leaves this helper only, not
// the test that called it.
void SetRegistry(LPCWSTR name, LPCWSTR value) {
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, kNxdDeploySettingsKey, 0, nullptr, 0, KEY_WRITE,
                                             nullptr, &key, nullptr));
  ::RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)value, (DWORD)(wcslen(value) + 1) * 2);
  ::RegCloseKey(key);
}

// Collects the dialog's output lines in the order they were printed, each with its line end. The
// dialog gets a pointer to the sink, so the tests declare the sink first and it outlives the
// dialog.
class Sink : public INxdUploadSink {
 public:
  std::vector<std::wstring> lines;
  void PrintUploadMessage(LPCWSTR text) override { lines.push_back(text); }
};

// A small project: its Start XML, a form with its script in a folder, an
// image below that; text with line ends and bytes a text transfer changes.
struct Project {
  // Ends with a backslash, so a relative name is appended directly.
  std::wstring folder;
  struct File {
    std::wstring relative;
    std::string bytes;
  };
  // The order matters: PrepareUploadList gives out roles by index, and the prescribed path test
  // refers to the files by number. The image is built with an explicit length of 14, because a
  // plain literal would end at its first zero byte, after 8 bytes.
  std::vector<File> files{
      {L"start.xml", "<?xml version=\"1.0\"?>\r\n<Start>\r\n</Start>\r\n"},
      {L"forms\\main.xml", "<?xml version=\"1.0\"?>\n<Window id=\"w\">\r\n</Window>\n"},
      {L"forms\\main.js", "function f() {\n  return 1;\r\n}\n"},
      {L"forms\\images\\logo.png", std::string("\x89PNG\r\n\x1a\n\0\0\r\n\n\r", 14)},
  };
  // The process id keeps parallel runs apart, but tests within one process share the folder; that
  // is why each dialog test takes its own program folder name. The files are written again for
  // every Project.
  Project() {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    folder = std::wstring(temp) + L"uploaddlg" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    // Parents come before children, since CreateDirectoryW makes one level at a time. A folder
    // left by an earlier test makes the call fail, which does no harm here.
    for (const wchar_t* sub : {L"", L"forms", L"forms\\images"}) ::CreateDirectoryW((folder + sub).c_str(), nullptr);
    for (const File& f : files) Write(folder + f.relative, f.bytes);
  }
  // Gives one entry per file in the order of files. The Start XML gets an empty group, so its
  // display name has no "Main :: " in front.
  std::vector<NxdUploadEntry> Entries() const {
    std::vector<NxdUploadEntry> out;
    for (const File& f : files)
      out.push_back(NxdUploadEntryFor(folder.c_str(), (folder + f.relative).c_str(), f.relative == L"start.xml" ? L"" : L"Main"));
    return out;
  }
};

// A program folder whose one profile "Server1" sends to setDir, with an
// upload list naming the Fixture project's group "Main" and its script's
// folders; entries are the project's files with their roles in that group.
void PrepareUploadList(const Project& project, const std::wstring& programFolder, LPCWSTR setDir, const char* baseUrl,
                       const char* scriptUrl, std::vector<NxdUploadEntry>& entries) {
  ::CreateDirectoryW(programFolder.c_str(), nullptr);
  // The program folder lies below the project folder, so a Project has to exist first. Because the
  // ASSERTs here only end the helper, callers check HasFatalFailure before they go on.
  NxdDeployProfileFile file;
  NxdDeployProfile p;
  p.profile = L"Server1";
  p.host = L"127.0.0.1";
  p.port = Env(L"VQ_FTP_PORT").c_str();
  p.id = L"velquin";
  p.password = Env(L"VQ_FTP_PASSWORD").c_str();
  p.setDir = setDir;
  file.Profiles().push_back(p);
  ASSERT_TRUE(file.Save((programFolder + L"\\Nxd_Deploy.xml").c_str()));
  // The form's folder and the script's folder come from the caller, while the resource is always
  // named with its full file name, art/logo.png.
  Write(programFolder + L"\\Nxd_Deploy_Upload.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Projects><Project Name=\"Fixture\"><AppGroups>"
        "<AppGroup prefix=\"Main\" Type=\"Form\"><Script Baseurl=\"" + std::string(baseUrl) + "\" ScriptUrl=\"" +
            scriptUrl + "\"/><Resource Url=\"art/logo.png\"/></AppGroup></AppGroups></Project></Projects>\r\n");
  // Makes Server1 the last used profile, so the dialog ticks its row by itself; the tests that use
  // this helper never call TickRow.
  SetRegistry(L"Profile", L"Server1");
  entries = project.Entries();
  // Matched by index with the project's files: start.xml, main.xml, main.js, logo.png. A file
  // added to Project needs a role here, or the loop below reads past the end of the array.
  const int roles[] = {kUploadRoleStartXml, kUploadRoleBase, kUploadRoleScript, kUploadRoleResource};
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].role = roles[i];
    // Entry 0 is the Start XML, which belongs to no group.
    if (i) entries[i].group = L"Main";
  }
}

}  // namespace

TEST(UploadEntries, ProjectFilesKeepTheirFoldersAndNeverGoAboveTheServersFolder) {
  struct Case {
    const wchar_t* project;
    const wchar_t* local;
    const wchar_t* group;
    const wchar_t* folder;
    const wchar_t* display;
  } cases[] = {
      {L"C:\\p", L"C:\\p\\start.xml", L"", L"", L"start.xml"},
      {L"C:\\p\\", L"C:\\P\\Forms\\main.xml", L"Main", L"Forms/", L"Main :: main.xml"},
      {L"C:\\p", L"C:\\p\\forms\\images\\logo.png", L"Main", L"forms/images/", L"Main :: logo.png"},
      {L"C:\\p", L"C:\\other\\lib.js", L"Main", L"other/", L"Main :: lib.js"},
      {L"C:\\p", L"C:\\p\\..\\q\\x.js", nullptr, L"q/", L"x.js"},
      {L"C:\\w\\p", L"C:\\w\\pages\\x.js", nullptr, L"pages/", L"x.js"},
      {L"C:\\p", L"D:\\site\\x.js", nullptr, L"site/", L"x.js"},
      {L"C:\\", L"C:\\x.js", nullptr, L"", L"x.js"},
  };
  for (const Case& c : cases) {
    NxdUploadEntry e = NxdUploadEntryFor(c.project, c.local, c.group);
    // The local path stays as it was passed, even with ".." in it; only the remote folder is
    // worked out.
    EXPECT_STREQ(c.local, e.local);
    EXPECT_STREQ(c.folder, e.remoteFolder) << CStringA(c.local).GetString();
    EXPECT_STREQ(c.display, e.displayName);
  }
}

// The copy that an upload sends: URLs relative to the Start XML's folder,
// never above it, addresses and data groups as they were.
TEST(StartXmlCopy, UrlsBecomeRelativeToTheStartXmlsFolder) {
  struct Case {
    const wchar_t* url;
    BOOL file;
    const wchar_t* expected;
  } cases[] = {
      {L"forms/", FALSE, L"forms/"},
      {L"C:\\w\\p\\forms\\", FALSE, L"forms/"},
      {L"..\\other\\forms\\", FALSE, L"other/forms/"},
      {L"C:\\w\\p\\..\\..\\top\\", FALSE, L"top/"},
      {L"D:\\site\\forms\\", FALSE, L"site/forms/"},
      {L"http://host/app/forms/", FALSE, L"http://host/app/forms/"},
      {L"HTTPS://host/x.res", TRUE, L"HTTPS://host/x.res"},
      {L"res\\main.res", TRUE, L"res/main.res"},
      {L"C:\\w\\p\\domain.xml", TRUE, L"domain.xml"},
      {L"a\\", FALSE, L"a/"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(c.expected, NxdRelativeUrl(L"C:\\w\\p\\", c.url, c.file)) << CStringA(c.url).GetString();

  // Mixes the kinds of URL in one document: absolute below the Start XML, absolute above it,
  // relative with "..", a web address, and a data group whose "..\data\" must survive unchanged.
  Qz_XmlDOM doc;
  ASSERT_TRUE(doc.LoadXML(
      L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup><AppGroups>"
      L"<AppGroup Prefix=\"Main\"><Script Baseurl=\"C:\\w\\p\\forms\\\" ScriptUrl=\"..\\lib\\\"/>"
      L"<Resource Url=\"C:\\w\\p\\res\\main.res\"/></AppGroup>"
      L"<AppGroup Prefix=\"Web\"><Script Baseurl=\"http://host/web/\"/></AppGroup>"
      L"<DataGroup Prefix=\"Svc\" Baseurl=\"..\\data\\\"/></AppGroups>"
      L"<Resource Url=\"res\\images.res\"/><Domaininfo Url=\"C:\\w\\domain.xml\"/></ConnectGroup>"));
  CString error;
  // Writes the changed document to a file of its own and returns the path, or an empty string with
  // the reason in error. The caller has to delete that file, so it is read first and removed
  // before the checks, which may fail.
  CString path = NxdWriteStartXmlCopy(doc, L"C:\\w\\p\\start.xml", &error);
  ASSERT_FALSE(path.IsEmpty()) << CStringA(error).GetString();
  std::string text = Bytes((LPCWSTR)path);
  ::DeleteFileW(path);
  for (const char* expected : {"Baseurl=\"forms/\"", "ScriptUrl=\"lib/\"", "Url=\"res/main.res\"",
                               "Baseurl=\"http://host/web/\"", "<DataGroup Prefix=\"Svc\" Baseurl=\"..\\data",
                               "Url=\"res/images.res\"", "Url=\"domain.xml\""})
    EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\n" << text;
  std::string rest = text;
  size_t data = rest.find("<DataGroup");
  ASSERT_NE(std::string::npos, data);
  // Cuts out the whole data group element, since its kept backslashes and ".." would fail the two
  // checks below. The + 2 takes in the "/>" itself: an element starting at 400 with "/>" at 450
  // loses 52 characters.
  rest.erase(data, rest.find("/>", data) + 2 - data);
  EXPECT_EQ(std::string::npos, rest.find('\\')) << "outside the data group no backslash is left: " << text;
  EXPECT_EQ(std::string::npos, rest.find("..")) << text;
}

// Two runs on one dialog. The first ticks all four rows and has to stop at the third; the second
// leaves out the two failing rows and has to reach the end. The second run's checks build on the
// cells and files that the first one left.
TEST(UploadDialog, RowsAreTriedInOrderAndSayHowTheyEnded) {
  if (Env(L"VQ_FTP_PORT").empty()) GTEST_SKIP() << "run by upload_peer.py";
  const std::wstring home1 = Env(L"VQ_FTP_HOME"), home2 = Env(L"VQ_FTP_HOME2");
  Project project;
  // The program folder with its profile file, passwords written protected.
  std::wstring programFolder = project.folder + L"program";
  ::CreateDirectoryW(programFolder.c_str(), nullptr);
  {
    NxdDeployProfileFile file;
    // The port argument is the name of an environment variable, not a port number.
    auto add = [&](LPCWSTR name, LPCWSTR port, LPCWSTR user, LPCWSTR password, LPCWSTR folder) {
      NxdDeployProfile p;
      p.profile = name;
      p.host = L"127.0.0.1";
      p.port = Env(port).c_str();
      p.id = user;
      p.password = password;
      p.setDir = folder;
      file.Profiles().push_back(p);
    };
    const std::wstring pw = Env(L"VQ_FTP_PASSWORD");
    // Rows appear in this order, and the order carries the test: a success, a refusal that lets
    // the run go on, a login failure that stops it, and a row that must stay untouched.
    add(L"Server1", L"VQ_FTP_PORT", L"velquin", pw.c_str(), L"/site");
    add(L"ReadOnly", L"VQ_FTP_PORT", L"reader", pw.c_str(), L"/");
    add(L"WrongPassword", L"VQ_FTP_PORT", L"velquin", L"wrong-pw-123", L"/");
    add(L"Server2", L"VQ_FTP_PORT2", L"velquin", pw.c_str(), L"");
    ASSERT_TRUE(file.Save((programFolder + L"\\Nxd_Deploy.xml").c_str()));
  }
  // It lies in the server's root, where the ReadOnly profile sends, and not in /site, so Server1's
  // successful upload cannot replace it.
  Write(home1 + L"\\start.xml", "the old file\n");  // what the read-only login may not replace
  // The upper case serves twice: it shows that the profile is found without regard to case, and as
  // it differs from "Server1" it later reveals whether the stopped run wrote the setting.
  SetRegistry(L"Profile", L"SERVER1");

  Sink sink;
  CDlgFtpDeploy dialog(programFolder.c_str(), L"Project", project.Entries(), &sink);
  EXPECT_EQ(30000u, dialog.Timeouts()) << "no connection waits without a time-out";
  dialog.SetTimeouts(5000);
  // Modeless, so the test keeps control and runs the message loop itself through PumpFor.
  ASSERT_TRUE(dialog.CreateModeless(nullptr));
  dialog.ShowWindow(SW_SHOW);
  vqtest::PumpFor(100);
  CString caption;
  dialog.GetWindowText(caption);
  EXPECT_STREQ(L"Ftp Upload - [Project]", caption);
  ASSERT_EQ(4, dialog.RowCount());
  const wchar_t* names[] = {L"Server1", L"ReadOnly", L"WrongPassword", L"Server2"};
  for (int row = 0; row < 4; ++row) {
    EXPECT_STREQ(names[row], dialog.CellText(row, CDlgFtpDeploy::kColumnProfile));
    EXPECT_EQ(row == 0, !!dialog.IsRowTicked(row)) << "the last used profile, in any case, is ticked";
  }
  EXPECT_STREQ(L"/site", dialog.CellText(0, CDlgFtpDeploy::kColumnSetDirectory));
  // SendMessage returns only after the dialog's handler has returned, so the results can be read
  // after a short pump without waiting for a condition.
  auto clickUpload = [&] {
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1341, BN_CLICKED), (LPARAM)dialog.GetDlgItem(1341)->m_hWnd);
    vqtest::PumpFor(100);
  };

  // Every row ticked: the refused one fails, the wrong password stops the run.
  for (int row = 0; row < 4; ++row) dialog.TickRow(row, TRUE);
  clickUpload();
  // The refusal in row 1 alone would not have ended the run; the failed login in row 2 did.
  EXPECT_FALSE(dialog.RanToTheEnd());
  EXPECT_STREQ(L"Success", dialog.CellText(0, CDlgFtpDeploy::kColumnResult));
  EXPECT_STREQ(L"Fail", dialog.CellText(1, CDlgFtpDeploy::kColumnResult));
  CString answer = dialog.CellText(2, CDlgFtpDeploy::kColumnResult);
  EXPECT_EQ(0, answer.Find(L"Fail: ")) << CStringA(answer).GetString();
  // 530 is the FTP reply for a login that was not accepted. A refused file leaves the bare word
  // "Fail", while a failed login adds the reply after "Fail: ".
  EXPECT_NE(-1, answer.Find(L"530")) << "the server's answer: " << CStringA(answer).GetString();
  EXPECT_STREQ(L"", dialog.CellText(3, CDlgFtpDeploy::kColumnResult)) << "not tried after the stop";
  EXPECT_EQ("the old file\n", Bytes(home1 + L"\\start.xml")) << "the refused upload left the served file";
  std::vector<std::wstring> listed2;
  // Lists the second server's root, because Server2 has an empty folder in its profile and its
  // files would land there.
  ListFiles(home2, L"", listed2);
  EXPECT_TRUE(listed2.empty());
  // The password must not show up in any output line, not even in those about the failed login.
  for (const std::wstring& line : sink.lines) EXPECT_EQ(std::wstring::npos, line.find(L"wrong-pw-123"));
  EXPECT_EQ(L"SERVER1", Registry(L"Profile")) << "a stopped run writes no settings";
  vqtest::CaptureWindowPng(dialog.m_hWnd, ExeFolder() + L"upload_dialog_stopped.png");

  // Without the failing rows, and a folder typed for this upload only.
  dialog.TickRow(1, FALSE);
  dialog.TickRow(2, FALSE);
  // Replaces the empty folder of the profile for this row, so the files are expected in
  // home2\typed.
  dialog.SetRowDirectory(3, L"/typed");
  clickUpload();
  EXPECT_TRUE(dialog.RanToTheEnd());
  // Counts the rows of this run only, Server1 and Server2; the old "Fail" still shown in row 1
  // plays no part.
  EXPECT_EQ(2, dialog.SucceededRows());
  EXPECT_STREQ(L"Success", dialog.CellText(0, CDlgFtpDeploy::kColumnResult));
  EXPECT_STREQ(L"Fail", dialog.CellText(1, CDlgFtpDeploy::kColumnResult)) << "an unticked row keeps its last answer";
  EXPECT_STREQ(L"Success", dialog.CellText(3, CDlgFtpDeploy::kColumnResult));
  vqtest::PumpFor(100);
  vqtest::CaptureWindowPng(dialog.m_hWnd, ExeFolder() + L"upload_dialog_results.png");

  struct Server {
    std::wstring home, folder;
  } servers[] = {{home1, L"site"}, {home2, L"typed"}};
  for (const Server& s : servers) {
    std::vector<std::wstring> listed, expected;
    // Starts at the profile's folder, so the old start.xml in the first server's root is not in
    // the list.
    ListFiles(s.home + L"\\" + s.folder, L"", listed);
    for (const Project::File& f : project.files) {
      std::wstring remote = f.relative;
      std::replace(remote.begin(), remote.end(), L'\\', L'/');
      expected.push_back(remote);
      EXPECT_EQ(f.bytes, Bytes(s.home + L"\\" + s.folder + L"\\" + f.relative)) << CStringA(f.relative.c_str()).GetString();
    }
    std::sort(expected.begin(), expected.end());
    // Comparing the whole lists also catches files too many, which the byte comparison above would
    // miss.
    EXPECT_EQ(expected, listed) << "the folders were made, no temporary name is left";
  }
  // After a complete run the last row that was sent, not the first, is the last used profile.
  EXPECT_EQ(L"Server2", Registry(L"Profile"));
  EXPECT_EQ(programFolder + L"\\Nxd_Deploy.xml", Registry(L"Deploy_Path"));
  size_t uploads = std::count_if(sink.lines.begin(), sink.lines.end(),
                                 [](const std::wstring& l) { return l.rfind(L"Upload : ", 0) == 0; });
  // 3 * 4 files = 12 lines. The refused file of the ReadOnly row and the failed login add none
  // with this beginning.
  EXPECT_EQ(3 * project.files.size(), uploads) << "Server1 twice, Server2 once";
  EXPECT_NE(sink.lines.end(), std::find(sink.lines.begin(), sink.lines.end(), L"Upload : Main :: main.js\n"));
  dialog.DestroyWindow();
}

// "Use the prescribed path": offered only when the upload list has the
// project; checked, each file goes to its group's folder of the list, and a
// file whose group the list does not know is not sent.
TEST(UploadDialog, ThePrescribedPathSendsToTheUploadListsFolders) {
  if (Env(L"VQ_FTP_PORT").empty()) GTEST_SKIP() << "run by upload_peer.py";
  const std::wstring home = Env(L"VQ_FTP_HOME");
  Project project;
  const std::wstring programFolder = project.folder + L"program2";
  std::vector<NxdUploadEntry> entries;
  // The script folder is given with a backslash on purpose: the file still has to arrive in code/.
  PrepareUploadList(project, programFolder, L"/prescribed", "pages/", "code\\", entries);
  if (::testing::Test::HasFatalFailure()) return;
  const std::wstring startXml = project.folder + L"start.xml";
  auto prescribedButton = [](CDlgFtpDeploy& d) { return ::GetDlgItem(d.m_hWnd, 1334); };
  {
    Sink sink;
    CDlgFtpDeploy other(programFolder.c_str(), L"Main", entries, &sink);
    // The project is set before the window is created, as in all the dialogs here; the state of
    // the button is checked right after creation.
    other.SetProject(L"Another", startXml.c_str(), FALSE);
    ASSERT_TRUE(other.CreateModeless(nullptr));
    EXPECT_FALSE(::IsWindowEnabled(prescribedButton(other))) << "the list has no entry for the project";
    other.DestroyWindow();
  }
  Sink sink;
  CDlgFtpDeploy dialog(programFolder.c_str(), L"Main", entries, &sink);
  // Lower case, while the list says "Fixture": the project's name is matched without regard to
  // case.
  dialog.SetProject(L"fixture", startXml.c_str(), FALSE);
  dialog.SetTimeouts(5000);
  ASSERT_TRUE(dialog.CreateModeless(nullptr));
  dialog.ShowWindow(SW_SHOW);
  vqtest::PumpFor(100);
  HWND prescribed = prescribedButton(dialog);
  ASSERT_TRUE(::IsWindowEnabled(prescribed));
  EXPECT_EQ(BST_UNCHECKED, (int)::SendMessageW(prescribed, BM_GETCHECK, 0, 0));
  ::SendMessageW(prescribed, BM_CLICK, 0, 0);
  // The click toggles the box, so its state is confirmed before the upload starts; unchecked, the
  // files would go to their own folders.
  ASSERT_EQ(BST_CHECKED, (int)::SendMessageW(prescribed, BM_GETCHECK, 0, 0));
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1341, BN_CLICKED), (LPARAM)dialog.GetDlgItem(1341)->m_hWnd);
  vqtest::PumpFor(100);
  EXPECT_TRUE(dialog.RanToTheEnd());
  EXPECT_STREQ(L"Success", dialog.CellText(0, CDlgFtpDeploy::kColumnResult));
  // Pairs a file's index in Project with its place on the server. The role picks the part of the
  // group's entry: the form goes to Baseurl, the script to ScriptUrl, the resource to its Url. The
  // Start XML has no group and stays in the profile's folder.
  struct Sent {
    size_t file;
    const wchar_t* remote;
  } sent[] = {{0, L"start.xml"}, {1, L"pages/main.xml"}, {2, L"code/main.js"}, {3, L"art/logo.png"}};
  std::vector<std::wstring> listed, expected;
  ListFiles(home + L"\\prescribed", L"", listed);
  for (const Sent& s : sent) {
    expected.push_back(s.remote);
    // Despite its name this is the server side path, turned to backslashes so that it can be
    // opened in the server's home folder.
    std::wstring local = s.remote;
    std::replace(local.begin(), local.end(), L'/', L'\\');
    EXPECT_EQ(project.files[s.file].bytes, Bytes(home + L"\\prescribed\\" + local)) << CStringA(s.remote).GetString();
  }
  std::sort(expected.begin(), expected.end());
  // Equal lists also mean that nothing went to forms/, the files' own folder.
  EXPECT_EQ(expected, listed);

  // A group that the list does not know: its file is not sent, the row says so.
  dialog.DestroyWindow();
  // Entry 1 is the form main.xml. The other entries keep the known group, so a single file without
  // a folder is enough to make the row fail.
  entries[1].group = L"Unlisted";
  Sink sink2;
  CDlgFtpDeploy unlisted(programFolder.c_str(), L"Main", entries, &sink2);
  unlisted.SetProject(L"Fixture", startXml.c_str(), FALSE);
  ASSERT_TRUE(unlisted.CreateModeless(nullptr));
  ::SendMessageW(prescribedButton(unlisted), BM_CLICK, 0, 0);
  unlisted.SendMessage(WM_COMMAND, MAKEWPARAM(1341, BN_CLICKED), (LPARAM)unlisted.GetDlgItem(1341)->m_hWnd);
  vqtest::PumpFor(100);
  EXPECT_STREQ(L"Fail", unlisted.CellText(0, CDlgFtpDeploy::kColumnResult));
  EXPECT_NE(sink2.lines.end(), std::find(sink2.lines.begin(), sink2.lines.end(),
                                         L"Fail to upload file: Main :: main.xml - the upload list names no folder for it\n"));
  unlisted.DestroyWindow();
}

// A prescribed folder that would lead out of the profile's folder: the file
// is refused with a message naming the folder, the row says "Fail", and
// nothing is written beside or above the profile's folder.
TEST(UploadDialog, APrescribedFolderAboveTheProfilesFolderIsRefused) {
  if (Env(L"VQ_FTP_PORT").empty()) GTEST_SKIP() << "run by upload_peer.py";
  // The profile's folder is one level further down, in walled2/base, so a file that climbed out
  // with "../up/" would land in walled2/up, still inside the server's home, where the test can see
  // it.
  const std::wstring walled = Env(L"VQ_FTP_HOME") + L"\\walled2";
  Project project;
  const std::wstring programFolder = project.folder + L"program3";
  std::vector<NxdUploadEntry> entries;
  PrepareUploadList(project, programFolder, L"/walled2/base", "../up/", "code/", entries);
  if (::testing::Test::HasFatalFailure()) return;
  const std::wstring startXml = project.folder + L"start.xml";
  Sink sink;
  CDlgFtpDeploy dialog(programFolder.c_str(), L"Main", entries, &sink);
  dialog.SetProject(L"Fixture", startXml.c_str(), FALSE);
  dialog.SetTimeouts(5000);
  ASSERT_TRUE(dialog.CreateModeless(nullptr));
  ::SendMessageW(::GetDlgItem(dialog.m_hWnd, 1334), BM_CLICK, 0, 0);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1341, BN_CLICKED), (LPARAM)dialog.GetDlgItem(1341)->m_hWnd);
  vqtest::PumpFor(100);
  EXPECT_STREQ(L"Fail", dialog.CellText(0, CDlgFtpDeploy::kColumnResult));
  // Only the beginning up to " - " is compared, as the reason after it is free text; the check
  // below wants just the folder in it.
  auto refusal = std::find_if(sink.lines.begin(), sink.lines.end(), [](const std::wstring& l) {
    return l.rfind(L"Fail to upload file: Main :: main.xml - ", 0) == 0;
  });
  ASSERT_NE(sink.lines.end(), refusal);
  EXPECT_NE(std::wstring::npos, refusal->find(L"../up/")) << CStringA(refusal->c_str()).GetString();
  std::vector<std::wstring> listed;
  ListFiles(walled, L"", listed);
  // The entries go in order: start.xml is sent, then main.xml is refused. The script and the image
  // do not arrive either, though their folders are allowed, so the refusal ends the row.
  EXPECT_EQ((std::vector<std::wstring>{L"base/start.xml"}), listed) << "only the Start XML, in the profile's folder";
  // Needs its own check, because ListFiles does not show an empty folder: one that was made
  // without a file in it would go unnoticed above.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((walled + L"\\up").c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((walled + L"\\main.xml").c_str()));
  dialog.DestroyWindow();
}
