// The CVS adaptor loaded the way the designer loads it, against the fixture
// repository behind a real cvs password server: finding cvs.exe, Connect and
// its login, the project's working folder, file states, check-out, commit
// with a conflict, a commit the server refuses, update, add, remove,
// differences, a new project, and names with blanks, Korean letters and a
// leading "-" through all of them.
#include "CvsAdaptor.h"
#include "CvsResource.h"
#include "ScmCommandLine.h"
#include "ScmHost.h"
#include "ScmRegistry.h"
#include "ScmTestWindows.h"
#include "cvs_test_support.h"

#include <gtest/gtest.h>
#include <tk/toolkit.h>

#include <string>

using namespace cvstest;

namespace {

// Drives the adaptor DLL through CScmHost and checks return codes, messages, the returned path
// lists and what really reached the repository. SetUp gives each test an empty registry key and a
// new work folder, but it does not reset the repository. The adaptor's dialogs are modal, so a
// test registers its answers with OnWindow or AnswerFileList before the call that opens them, and
// a DialogWatchdog tells whether a dialog was left hanging. Changes by a second user are made with
// cvs directly in another checkout. TearDown unloads the adaptor, cleans up and reports answers
// that were never used.
class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"ScmCvsTests") {}
};
// MFC expects one application object, constructed before the tests start.
CTestApp theApp;

// The whole key is deleted before and after each test, so nothing worth keeping may live below it.
const wchar_t kKey[] = L"Software\\VelquinTests\\CvsAdaptor";

// The registry key of the designer's ExePath, kept and restored around the tests.
class DesignerExePath {
 public:
  DesignerExePath() {
    CScmRegKey key(HKEY_CURRENT_USER, kCvsDesignerSettingKey, TRUE);
    m_saved = ReadRegString(key, L"ExePath");
  }
  ~DesignerExePath() { Set(m_saved); }
  static void Set(const CString& value) {
    CScmRegKey key(HKEY_CURRENT_USER, kCvsDesignerSettingKey, TRUE);
    // An empty value stands for no value at all, so a setting that did not exist before the tests
    // is removed again instead of being left empty.
    if (value.IsEmpty())
      RegDeleteValueW(key, L"ExePath");
    else
      WriteRegString(key, REG_SZ, L"ExePath", value);
  }

 private:
  CString m_saved;
};

class CvsAdaptorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scmpeers::Use();
    // Created once for the suite, because the value to keep is the one from before the first SetUp
    // overwrites it.
    exePath = new DesignerExePath();
  }
  static void TearDownTestSuite() {
    delete exePath;
    exePath = nullptr;
  }
  void SetUp() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    DesignerExePath::Set(CvsExePath());
    work = FreshFolder(L"work-");
  }
  void TearDown() override {
    // The adaptor goes first, so that it no longer runs when its folder and its registry key are
    // removed.
    host.Unload();
    RemoveTree(work);
    RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    EXPECT_EQ(L"", Missed()) << "dialogs that never came";
  }
  // Loads the adaptor from the program folder as the designer does.
  CNxdScmAdpCVS* Load() {
    EXPECT_TRUE(host.Scan(ProgramFolder(), L"CVS"));
    EXPECT_TRUE(host.Load(L"CVS", kKey));
    return static_cast<CNxdScmAdpCVS*>(host.Adaptor());
  }
  // The stored address (protected, as Connect writes it) and the project
  // checked out into the work folder.
  CNxdScmAdpCVS* LoadWithProject() {
    {
      // The address has to be in the registry before Load, so that the adaptor starts as it would
      // after an earlier Connect.
      CScmRegKey setting(HKEY_CURRENT_USER, CString(kKey) + L"\\" + kCvsSettingKey, TRUE);
      WriteProtectedRegString(setting, L"CVSROOT", AliceRoot());
    }
    project = CheckOutModule(L"proj", work + L"wc");
    CNxdScmAdpCVS* a = Load();
    host.SetProject(L"proj", project, project + L"\\app\\start.xml");
    return a;
  }
  // Clicks OK in the file-list dialog with the caption, after noting its rows and setting the comment.
  void AnswerFileList(const std::wstring& caption, std::wstring* rows, const std::wstring& comment = L"") {
    OnWindow(caption, [rows, comment](HWND dialog) {
      if (rows) *rows = ListRows(GetDlgItem(dialog, IDC_CVS_LIST));
      if (!comment.empty()) SetText(dialog, IDC_CVS_MESSAGE, comment);
      Click(dialog, IDOK);
    });
  }

  static DesignerExePath* exePath;
  CScmHost host;
  // Ends with a backslash; names are appended to it directly.
  CString work;
  // The checked-out module's own folder, without a backslash at the end. The adaptor's working
  // folder is its parent.
  CString project;
};
DesignerExePath* CvsAdaptorTest::exePath = nullptr;

TEST_F(CvsAdaptorTest, TheDesignersScanFindsTheAdaptorWithItsCapabilities) {
  ASSERT_TRUE(host.Scan(ProgramFolder(), L"cvs"));
  EXPECT_STREQ(L"NxdSCMAdpCVS320U.dll", host.ConfiguredModule().GetString());
  ASSERT_TRUE(host.Load(L"cvs", kKey));
  EXPECT_EQ(1, host.InitializeResult());
  // The flags go by position. If SCM_CAP_COUNT grows, the flags not listed here are expected to be
  // 0.
  const int expected[SCM_CAP_COUNT] = {1, 1, 1, 0, 1, 1, 0, 1, 1};
  for (int i = 0; i < SCM_CAP_COUNT; ++i) EXPECT_EQ(expected[i], host.Capabilities()[i]) << "flag " << i;
  PFN_GetAdaptorVersion version = (PFN_GetAdaptorVersion)GetProcAddress(host.Module(), "GetAdaptorVersion");
  PFN_CreateAdaptor create = (PFN_CreateAdaptor)GetProcAddress(host.Module(), "CreateAdaptor");
  ASSERT_TRUE(version && create);
  EXPECT_EQ(3201, version());
  // The factory refuses any adaptor name that is not its own.
  EXPECT_EQ(nullptr, create(L"SVN"));
  host.Unload();

  // Without cvs.exe the plug-in still names itself but is not offered.
  DesignerExePath::Set(L"");
  // Loaded past the host on purpose: the host would not offer the adaptor now, and the probe has
  // to be called directly.
  HMODULE module = ScmLoadModule(ProgramFolder(), L"NxdSCMAdpCVS320U.dll");
  ASSERT_NE(nullptr, module);
  PFN_IsSCMEnvironment probe = (PFN_IsSCMEnvironment)GetProcAddress(module, "IsSCMEnvironment");
  CString name;
  // The probe answers 0 for "not usable here" and still fills in the name.
  EXPECT_EQ(0, probe(&name));
  EXPECT_STREQ(L"CVS", name.GetString());
  // The host knows nothing of this module, so the test releases it itself.
  FreeLibrary(module);
}

TEST_F(CvsAdaptorTest, CvsExeIsFoundInTheOrderOfItsSources) {
  // Each case sets all three sources. The expected order is CVSNT, then TortoiseCVS, then ExePath,
  // and an empty text must fall through to the next source just as a missing key does. ExePath may
  // also name only the folder of cvs.exe, and a folder that already ends with a backslash must not
  // get a second one.
  struct Case {
    const wchar_t* cvsnt;     // InstallPath of HKLM SOFTWARE\CVS\PServer (null: no key)
    const wchar_t* tortoise;  // RootDir of HKLM SOFTWARE\TortoiseCVS
    CString exePath;          // the designer's ExePath
    CString expected;         // CvsExePath after Initialize
  } cases[] = {
      {nullptr, nullptr, CvsExePath(), CvsExePath()},
      {nullptr, nullptr, ScmWithoutBackslash(ProgramFolder()), CvsExePath()},
      {L"C:\\CVSNT", L"C:\\Tortoise", CvsExePath(), L"C:\\CVSNT\\cvs.exe"},
      {L"", L"C:\\Tortoise\\", CvsExePath(), L"C:\\Tortoise\\cvs.exe"},
      {L"", L"", CvsExePath(), CvsExePath()},
  };
  for (const Case& c : cases) {
    for (auto [key, value, text] : {std::tuple{L"SOFTWARE\\CVS\\PServer", L"InstallPath", c.cvsnt},
                                    std::tuple{L"SOFTWARE\\TortoiseCVS", L"RootDir", c.tortoise}}) {
      // Removed even when the case writes it again, so that nothing of the case before is left.
      RegDeleteTreeW(HKEY_LOCAL_MACHINE, key);
      if (text) {
        CScmRegKey k(HKEY_LOCAL_MACHINE, key, TRUE);
        WriteRegString(k, REG_SZ, value, text);
      }
    }
    DesignerExePath::Set(c.exePath);
    CNxdScmAdpCVS* a = Load();
    ASSERT_NE(nullptr, a);
    EXPECT_STREQ(c.expected.GetString(), a->CvsExePath.GetString()) << (c.cvsnt ? c.cvsnt : L"-");
    // The path is looked up when the adaptor initializes, so every case needs a fresh load.
    host.Unload();
  }
  // TearDown cleans only the user's test key; these two have to go here, or later tests would find
  // another cvs.exe.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\CVS\\PServer");
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\TortoiseCVS");
}

TEST_F(CvsAdaptorTest, ConnectLogsInAndKeepsTheAddressProtected) {
  CNxdScmAdpCVS* a = Load();
  ASSERT_NE(nullptr, a);
  // An address known before, in other letters: not listed twice.
  CString good = AliceRoot();
  CString upper = good;
  upper.MakeUpper();
  a->KnownRoots.Add(upper);

  // The refused login shows a message box in the middle of the handler below; without an answer
  // the second attempt would never be reached.
  vqtest::MessageBoxAnswerer boxes(IDOK);
  DialogWatchdog watchdog;
  std::wstring shown, enabled;
  // Runs while Connect waits in its dialog. All checks happen at the end, on the collected texts,
  // after the dialog has closed.
  OnWindow(L"Connect", [&shown, &enabled](HWND dialog) {
    // The given address shows in its parts.
    shown = Text(dialog, IDC_CVS_USER) + L"|" + Text(dialog, IDC_CVS_HOST) + L"|" + Text(dialog, IDC_CVS_PORT) + L"|" +
            Text(dialog, IDC_CVS_PROTOCOL);
    // Each protocol enables the fields it uses: value, host, user, password, port.
    for (int protocol : {1, 2, 5, 6, 8}) {
      // The numbers are positions in kCvsProtocolTexts, so a change of that order changes what is
      // tested here.
      SelectCombo(dialog, IDC_CVS_PROTOCOL, protocol);
      // One digit per field in this order: ext gives "01110", that is host, user and password
      // enabled, value and port not.
      for (int id : {IDC_CVS_PROTOCOL_VALUE, IDC_CVS_HOST, IDC_CVS_USER, IDC_CVS_PASSWORD, IDC_CVS_PORT})
        enabled += IsWindowEnabled(GetDlgItem(dialog, id)) ? L"1" : L"0";
      enabled += L" ";
    }
    // Back to pserver before the login, since the loop ended on ntserver.
    SelectCombo(dialog, IDC_CVS_PROTOCOL, 0);
    // First bob with a wrong password: refused, the dialog stays.
    SetText(dialog, IDC_CVS_USER, scmpeers::kBob);
    SetText(dialog, IDC_CVS_PASSWORD, L"wrong-pw");
    Click(dialog, IDOK);
    // Then alice; the protocol is chosen anew from the combo box.
    SelectCombo(dialog, IDC_CVS_PROTOCOL, 0);
    SetText(dialog, IDC_CVS_USER, scmpeers::kAlice);
    SetText(dialog, IDC_CVS_PASSWORD, scmpeers::kAlicePassword);
    Click(dialog, IDOK);
  });
  // Both are read and written by Connect: the address goes in as the proposal and comes back as
  // accepted.
  CString root = good, folder = work;
  EXPECT_EQ(1, a->Connect(&root, &folder));
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(L"alice|127.0.0.1|" + std::to_wstring(scmpeers::PserverPort()) + L"|Password server (pserver)", shown);
  // sspi, ext, local, gserver, ntserver.
  EXPECT_EQ(L"11111 01110 00000 01011 01000 ", enabled);
  ASSERT_EQ(1, boxes.Count()) << "one refused login";
  EXPECT_NE(std::wstring::npos, boxes.LastText().find(L"failed")) << boxes.LastText();
  // The message may repeat what cvs said, but never the password typed.
  EXPECT_EQ(std::wstring::npos, boxes.LastText().find(L"wrong-pw"));
  EXPECT_STREQ(good.GetString(), root.GetString());
  EXPECT_STREQ(good.GetString(), a->CvsRoot().GetString());
  EXPECT_STREQ(L"alice", a->CvsUser().GetString());
  // The address in capitals and the accepted one count as the same, so the list does not grow.
  EXPECT_EQ(1, a->KnownRoots.GetSize());

  CScmRegKey setting(HKEY_CURRENT_USER, CString(kKey) + L"\\" + kCvsSettingKey, FALSE);
  CString stored = ReadRegString(setting, L"CVSROOT");
  // -1 is the result of a search that found nothing: the raw value must not show the password.
  EXPECT_EQ(-1, stored.Find(scmpeers::kAlicePassword)) << "stored in the clear";
  EXPECT_STREQ(good.GetString(), ReadProtectedRegString(setting, L"CVSROOT").GetString());
  CScmRegKey protocols(HKEY_CURRENT_USER, CString(kKey) + L"\\" + kCvsProtocolKey, FALSE);
  EXPECT_EQ(-1, ReadRegString(protocols, L"Protocol0").Find(scmpeers::kAlicePassword));
  // The entry known first keeps its spelling; the accepted address does not replace it.
  EXPECT_STREQ(upper.GetString(), ReadProtectedRegString(protocols, L"Protocol0").GetString());
}

TEST_F(CvsAdaptorTest, TheProjectGivesTheModuleAndTheWorkingFolder) {
  // An address that an older version stored in the clear is still read.
  {
    CScmRegKey setting(HKEY_CURRENT_USER, CString(kKey) + L"\\" + kCvsSettingKey, TRUE);
    WriteRegString(setting, REG_SZ, L"CVSROOT", AliceRoot());
  }
  project = CheckOutModule(L"proj", work + L"wc");
  CNxdScmAdpCVS* a = Load();
  host.SetProject(L"proj", project, project + L"\\app\\start.xml");
  EXPECT_STREQ(AliceRoot().GetString(), a->CvsRoot().GetString());
  EXPECT_STREQ(L"alice", a->CvsUser().GetString());
  // The working folder is the one that holds the module's folder, not the module's folder itself.
  EXPECT_STREQ((work + L"wc\\").GetString(), a->WorkingFolder().GetString());
  // A working folder stored for the module wins.
  {
    CScmRegKey workDir(HKEY_CURRENT_USER, CString(kKey) + L"\\" + kCvsWorkDirKey, TRUE);
    WriteRegString(workDir, REG_SZ, L"proj", L"D:\\elsewhere\\");
  }
  // The project is set again so that the newly stored folder is taken up.
  host.SetProject(L"proj", project, project + L"\\app\\start.xml");
  EXPECT_STREQ(L"D:\\elsewhere\\", a->WorkingFolder().GetString());
}

TEST_F(CvsAdaptorTest, FileStatesComeFromEntriesAndStatus) {
  CNxdScmAdpCVS* a = LoadWithProject();
  CString readme = project + L"\\readme.txt";
  CString fresh = project + L"\\fresh.txt";
  WriteFileText(fresh, "new\n");
  CString message;
  EXPECT_EQ(1, a->IsInSourceControl(readme, &message));
  EXPECT_EQ(0, a->IsInSourceControl(fresh, &message));
  // A folder counts by its own CVS\Entries, which the checkout created here. The work folder above
  // it has none, hence the 0 that follows.
  EXPECT_EQ(1, a->IsInSourceControl(project + L"\\forms", &message));
  EXPECT_EQ(0, a->IsInSourceControl(work, &message));
  EXPECT_EQ(1, a->GetFileState(readme, &message));
  // The three answers: -1 for a missing file, 0 for a writable one and 1 for a read-only one.
  // Source control plays no part, since fresh.txt was never added.
  EXPECT_EQ(-1, a->GetFileAttribute(project + L"\\missing.txt", 0));
  EXPECT_EQ(0, a->GetFileAttribute(readme, 0));
  SetFileAttributesW(fresh, FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(1, a->GetFileAttribute(fresh, 0));
  EXPECT_EQ(0, a->IsCheckedOut(readme, 1));
  WriteFileText(readme, "changed\n");
  // Without watches, checked out means changed: the same call gave 0 before the file was written.
  EXPECT_EQ(1, a->IsCheckedOut(readme, 1));
  // Entries far past the first 4096 bytes still count.
  CString entries = project + L"\\CVS\\Entries";
  std::string text = FileBytes(entries);
  // Each line takes 45 to 47 bytes, so the 200 lines put about 9290 bytes in front of the entry
  // looked for.
  for (int i = 0; i < 200; ++i) text += "/padding" + std::to_string(i) + ".xml/1.1/Thu Dec 17 03:37:21 2026//\n";
  text += "/late.xml/1.1/Thu Dec 17 03:37:21 2026//\n";
  WriteFileText(entries, text);
  WriteFileText(project + L"\\late.xml", "late\n");
  EXPECT_EQ(1, a->IsInSourceControl(project + L"\\late.xml", &message));
}

TEST_F(CvsAdaptorTest, CheckOutGivesBackTheFilesItFetched) {
  CNxdScmAdpCVS* a = LoadWithProject();
  CString start = project + L"\\app\\start.xml";
  CString readme = project + L"\\readme.txt";
  // The attribute alone keeps the file out of the check-out; its content is unchanged.
  SetFileAttributesW(readme, FILE_ATTRIBUTE_READONLY);
  DialogWatchdog watchdog;
  std::wstring rows;
  AnswerFileList(L"Check Out", &rows);
  CStringArray paths;
  paths.Add(start);
  paths.Add(readme);
  CString message;
  EXPECT_EQ(1, a->CheckOut(&paths, &message, 0, 1));
  EXPECT_EQ(L"proj\\app\\start.xml|", rows) << "a read-only file is left out without watches";
  // The list passed in is also the result: afterwards it holds only the files that were fetched.
  ASSERT_EQ(1, paths.GetSize());
  EXPECT_STREQ(start.GetString(), paths[0].GetString());
  // Only read-only files: nothing to do.
  paths.RemoveAll();
  paths.Add(readme);
  message.Empty();
  // 2 means that there was nothing to do. No answer is registered, so a dialog opening here would
  // make the watchdog fire.
  EXPECT_EQ(2, a->CheckOut(&paths, &message, 0, 1));
  EXPECT_STREQ(L"File(s) is(are) readolny.", message.GetString());
  EXPECT_FALSE(watchdog.Fired());
}

TEST_F(CvsAdaptorTest, CommitGoesOnPastAConflictAndListsIt) {
  CNxdScmAdpCVS* a = LoadWithProject();
  // Someone else commits the Start XML first.
  CString other = CheckOutModule(L"proj", work + L"other");
  WriteFileText(other + L"\\app\\start.xml", "<Application id=\"theirs\"/>\n");
  // From here on the repository is one revision ahead of the project's start.xml, which makes the
  // local change below a conflict.
  RunHostCvs(L"-q commit -m theirs app/start.xml", other);
  CString start = project + L"\\app\\start.xml";
  CString readme = project + L"\\readme.txt";
  WriteFileText(start, "<Application id=\"mine\"/>\n");
  WriteFileText(readme, "my readme\n");
  DialogWatchdog watchdog;
  std::wstring rows, conflicts;
  // The quotes and the "-m" would break the command line, or be read as an option, if the comment
  // were not passed on as one text.
  const std::wstring comment = L"My change: say \"hi\" -m x";
  AnswerFileList(L"Commit", &rows, comment);
  // Both dialogs appear within the one CheckIn call, so both answers have to be waiting before it.
  AnswerFileList(L"Conflict List", &conflicts);
  CStringArray paths;
  paths.Add(start);
  paths.Add(project + L"\\forms\\main.xml");  // not modified: not offered
  paths.Add(readme);
  CString message;
  EXPECT_EQ(0, a->CheckIn(&paths, &message, 0, 1)) << "a file the server refused is a failure";
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(L"proj\\app\\start.xml|proj\\readme.txt|", rows);
  EXPECT_EQ(L"proj\\app\\start.xml|", conflicts);
  // The message and the return value report the failure, while the file that could be committed is
  // committed all the same.
  EXPECT_NE(-1, message.Find(L"correct above errors first!")) << message.GetString();
  // Only files that really went in are handed back, so the conflicting one is missing.
  ASSERT_EQ(1, paths.GetSize());
  EXPECT_STREQ(readme.GetString(), paths[0].GetString());
  // The comment reached the repository as it was typed.
  CString log = RunHostCvs(L"-q log readme.txt", project);
  EXPECT_NE(-1, log.Find(L"My change: say \"hi\" -m x")) << log.GetString();
  // After the commit the file matches the repository again.
  EXPECT_EQ(0, a->IsCheckedOut(readme, 1));
}

TEST_F(CvsAdaptorTest, GetLatestVersionUpdatesAndReportsWhatFailed) {
  CNxdScmAdpCVS* a = LoadWithProject();
  CString other = CheckOutModule(L"proj", work + L"other");
  WriteFileText(other + L"\\readme.txt", "newer readme\n");
  WriteFileText(other + L"\\app\\start.xml", "<Application id=\"newer\"/>\n");
  RunHostCvs(L"-q commit -m newer readme.txt app/start.xml", other);
  // Changes the same single line as the other user's commit, so cvs cannot merge the two.
  WriteFileText(project + L"\\app\\start.xml", "<Application id=\"clashing\"/>\n");
  DialogWatchdog watchdog;
  std::wstring rows;
  AnswerFileList(L"Update", &rows);
  CStringArray paths;
  paths.Add(project + L"\\readme.txt");
  CString message;
  EXPECT_EQ(1, a->GetLatestVersion(&paths, &message));
  EXPECT_EQ(L"proj\\readme.txt|", rows);
  // readme.txt has no local change, so the update simply replaces its content.
  ASSERT_EQ(1, paths.GetSize()) << "the processed file is handed back";
  EXPECT_EQ("newer readme\n", FileBytes(project + L"\\readme.txt"));
  // An update that ends in a conflict is a failure, not a success.
  AnswerFileList(L"Update", nullptr);
  // The list was altered by the first call and has to be filled anew.
  paths.RemoveAll();
  paths.Add(project + L"\\app\\start.xml");
  message.Empty();
  EXPECT_EQ(0, a->GetLatestVersion(&paths, &message));
  EXPECT_NE(-1, message.Find(L"update error")) << message.GetString();
  // The failed file is taken out of the list, so the caller does not treat it as updated.
  EXPECT_EQ(0, paths.GetSize());
  EXPECT_FALSE(watchdog.Fired());
}

TEST_F(CvsAdaptorTest, AddPutsTheNewFolderFirstThenTheFile) {
  CNxdScmAdpCVS* a = LoadWithProject();
  CString folder = project + L"\\newforms";
  // The folder is unknown to cvs as well, and a file can be added only inside a folder that is
  // known.
  CreateDirectoryW(folder, nullptr);
  CString file = folder + L"\\added.xml";
  WriteFileText(file, "<Form id=\"added\"/>\n");
  DialogWatchdog watchdog;
  std::wstring rows;
  AnswerFileList(L"Add To Source Control", &rows, L"first form");
  CStringArray paths;
  paths.Add(file);
  paths.Add(project + L"\\readme.txt");  // already under source control
  CString message;
  int state = 0;
  EXPECT_EQ(1, a->AddToSourceControl(&paths, &message, &state, 0));
  EXPECT_FALSE(watchdog.Fired());
  // readme.txt is left out of the dialog, because it is already in Entries.
  EXPECT_EQ(L"proj\\newforms\\added.xml|", rows);
  // The folder was not in the list passed in; the adaptor added it by itself and reports it like a
  // file.
  EXPECT_NE(-1, message.Find(L"Success Add To Src : newforms")) << message.GetString();
  EXPECT_NE(-1, message.Find(L"Success Add To Src : added.xml")) << message.GetString();
  ASSERT_EQ(1, paths.GetSize());
  EXPECT_STREQ(file.GetString(), paths[0].GetString());
  EXPECT_EQ(1, a->IsInSourceControl(file, &message));
  // Asks the repository itself, because the local Entries would also name a file that was added
  // but never committed.
  CString listing = RunHostCvs(L"rls -e proj/newforms", work);
  EXPECT_NE(-1, listing.Find(L"/added.xml/1.1/")) << listing.GetString();
  CString log = RunHostCvs(L"-q log added.xml", folder);
  // The adaptor puts a line of its own in front of the comment typed.
  EXPECT_NE(-1, log.Find(L"Added by NXD (added.xml)")) << log.GetString();
}

TEST_F(CvsAdaptorTest, RemoveCommitsTheRemovalAndKeepsAFileThatCvsRefuses) {
  CNxdScmAdpCVS* a = LoadWithProject();
  CString stray = project + L"\\stray.txt";
  WriteFileText(stray, "never added\n");
  CString message;
  // 2 is the answer when cvs does not know the file. The file is moved aside before cvs runs, so
  // this path also has to bring it back.
  EXPECT_EQ(2, a->RemoveFromSourceControl(stray, &message, 0, 1));
  EXPECT_EQ("never added\n", FileBytes(stray)) << "the local file came back";

  // A file of its own, so that the other tests keep theirs.
  CString name = L"doomed" + CString(std::to_wstring(GetTickCount64() % 100000).c_str()) + L".txt";
  CString doomed = project + L"\\" + name;
  WriteFileText(doomed, "soon gone\n");
  RunHostCvs(L"-q add " + name, project);
  // The commit matters: only a file with a revision in the repository has a removal that can be
  // committed.
  RunHostCvs(L"-q commit -m doomed " + name, project);
  message.Empty();
  EXPECT_EQ(1, a->RemoveFromSourceControl(doomed, &message, 0, 1));
  EXPECT_FALSE(ScmFileExists(doomed));
  CString listing = RunHostCvs(L"rls -e proj", work);
  EXPECT_EQ(-1, listing.Find(L"/" + name + L"/")) << listing.GetString();
  EXPECT_FALSE(ScmFileExists(GetTempFilesFolder(1) + L"Removed_" + name)) << "the copy kept aside is gone";
}

TEST_F(CvsAdaptorTest, DifferencesShowTheRepositoryRevisionBesideTheWorkingFile) {
  CNxdScmAdpCVS* a = LoadWithProject();
  CString main = project + L"\\forms\\main.xml";
  // Read before the file is overwritten: this is the text the fetched revision must have.
  std::string repository = FileBytes(main);
  WriteFileText(main, "<Form id=\"edited\"/>\n");
  CString log = scmpeers::StandinDir().c_str() + CString(L"\\winmerge.log");
  // A log left by an earlier run would otherwise be compared instead.
  DeleteFileW(log);
  CString message;
  EXPECT_EQ(1, a->ShowDifferences(main, &message));
  EXPECT_STREQ(L"", message.GetString());
  // The fetched copy is named after its revision and the file, so this line depends on main.xml
  // standing at 1.3.
  CString old = GetTempFilesFolder(1) + L"Diff_1.3_main.xml";
  // The working file comes first and the repository's revision second, each in quotes.
  std::string line = "\"" + std::string(CStringA(ProgramFolder() + L"tests\\WinMerge320U.exe")) + "\" \"" +
                     std::string(CStringA(main)) + "\" \"" + std::string(CStringA(old)) + "\" \n";
  EXPECT_EQ(line, FileBytes(log));
  // The fetched copy is deleted by the time ShowDifferences returns, so its content is checked
  // through this file.
  EXPECT_EQ(repository, FileBytes(scmpeers::StandinDir().c_str() + CString(L"\\winmerge-1-2.txt")));
  EXPECT_FALSE(ScmFileExists(old)) << "the fetched revision is deleted after the comparison";
}

TEST_F(CvsAdaptorTest, ANewProjectIsImportedBeforeItsFilesAreAdded) {
  // LoadWithProject does not fit here: it checks out "proj", while this module must still be
  // unknown to the repository.
  LoginAlice();
  {
    CScmRegKey setting(HKEY_CURRENT_USER, CString(kKey) + L"\\" + kCvsSettingKey, TRUE);
    WriteProtectedRegString(setting, L"CVSROOT", AliceRoot());
  }
  // A module once imported stays in the repository, so every run takes a new name.
  CString name = L"newproj" + CString(std::to_wstring(GetTickCount64() % 100000).c_str());
  CString folder = work + name;
  CreateDirectoryW(folder, nullptr);
  CreateDirectoryW(folder + L"\\app", nullptr);
  CString start = folder + L"\\app\\start.xml";
  WriteFileText(start, "<Application/>\n");
  CNxdScmAdpCVS* a = Load();
  host.SetProject(name, folder, start);
  // Nothing is checked out yet, so the working folder follows from the project's folder alone.
  EXPECT_STREQ(work.GetString(), a->WorkingFolder().GetString());
  DialogWatchdog watchdog;
  std::wstring question;
  OnWindow(L"No Proper Repository !!!", [&question](HWND dialog) {
    question = Text(dialog, IDC_CVS_CREATE_TEXT);
    // The box must be ticked before OK closes the dialog; the check of ImportAsk at the end
    // depends on it.
    SendMessageW(GetDlgItem(dialog, IDC_CVS_DONT_ASK), BM_SETCHECK, BST_CHECKED, 0);
    Click(dialog, IDOK);
  });
  std::wstring rows;
  AnswerFileList(L"Add To Source Control", &rows, L"the start");
  CStringArray paths;
  paths.Add(start);
  CString message;
  int state = 0;
  EXPECT_EQ(1, a->AddToSourceControl(&paths, &message, &state, 0));
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(L"Want to create the project [" + std::wstring(name) + L"]?", question);
  EXPECT_EQ(std::wstring(name) + L"\\app\\start.xml|", rows);
  EXPECT_NE(-1, message.Find(L"Success Add To Src : start.xml")) << message.GetString();
  CString listing = RunHostCvs(L"rls -e " + name + L"/app", work);
  EXPECT_NE(-1, listing.Find(L"/start.xml/1.1/")) << listing.GetString();
  CScmRegKey setting(HKEY_CURRENT_USER, CString(kKey) + L"\\" + kCvsSettingKey, FALSE);
  // The ticked box was stored, so the question will not be asked again.
  EXPECT_STREQ(L"TRUE", ReadRegString(setting, L"ImportAsk").GetString());
  EXPECT_FALSE(ScmFolderExists(folder + L"\\CVSTempFolder0"));
}

TEST_F(CvsAdaptorTest, ACommitTheServerRefusesFailsWithItsWordsAndTheFileStaysCheckedOut) {
  CNxdScmAdpCVS* a = LoadWithProject();
  CString readme = project + L"\\readme.txt";
  CString start = project + L"\\app\\start.xml";
  // Gives the "head: ..." text of a file's log header, or an empty string when the log has none.
  auto head = [this](LPCWSTR name) {
    CString log = RunHostCvs(CString(L"-q log -h ") + name, project);
    int at = log.Find(L"head: ");
    return at < 0 ? CString() : log.Mid(at, log.Find(L'\n', at) - at);
  };
  const CString readmeHead = head(L"readme.txt"), startHead = head(L"app/start.xml");
  // Guards the comparison at the end, where two empty strings would be equal and prove nothing.
  ASSERT_NE(L"", readmeHead);
  WriteFileText(readme, "refused change\n");
  WriteFileText(start, "<Application id=\"refused\"/>\n");
  DialogWatchdog watchdog;
  // The wording matters: the server refuses a commit whose message asks for it.
  AnswerFileList(L"Commit", nullptr, L"please refuse this");
  CStringArray paths;
  paths.Add(readme);
  paths.Add(start);
  CString message;
  EXPECT_EQ(0, a->CheckIn(&paths, &message, 0, 1));
  EXPECT_EQ(0, paths.GetSize()) << "nothing was checked in";
  EXPECT_NE(-1, message.Find(L"Refused by the repository: the message asks to be refused.")) << message.GetString();
  EXPECT_NE(-1, message.Find(L"proj\\app\\start.xml")) << "every refused file is named";
  // Both files still differ from the repository, so the user's changes are neither lost nor taken
  // for committed.
  EXPECT_EQ(1, a->IsCheckedOut(readme, 1));
  EXPECT_EQ(1, a->IsCheckedOut(start, 1));
  CString log = RunHostCvs(L"-q log readme.txt", project);
  EXPECT_EQ(-1, log.Find(L"please refuse")) << log.GetString();
  // The head revision shows that nothing arrived, whatever the adaptor reported.
  EXPECT_STREQ(readmeHead.GetString(), head(L"readme.txt").GetString());
  EXPECT_STREQ(startHead.GetString(), head(L"app/start.xml").GetString());

  // A comment that cannot be written whole is refused before cvs runs.
  vqtest::MessageBoxAnswerer boxes(IDOK);
  // Half of a surrogate pair has no UTF-8 form, so the comment cannot be written out without
  // changing it.
  AnswerFileList(L"Commit", nullptr, L"half \xD800 pair");
  paths.RemoveAll();
  paths.Add(readme);
  message.Empty();
  EXPECT_EQ(0, a->CheckIn(&paths, &message, 0, 1));
  EXPECT_FALSE(watchdog.Fired());
  ASSERT_EQ(1, boxes.Count());
  // This refusal comes as a message box, unlike the server's refusal above, which came back in
  // message.
  EXPECT_NE(std::wstring::npos, boxes.LastText().find(L"cannot be written")) << boxes.LastText();
  EXPECT_EQ(0, paths.GetSize());
  EXPECT_EQ(1, a->IsCheckedOut(readme, 1));
  EXPECT_STREQ(readmeHead.GetString(), head(L"readme.txt").GetString());
}

TEST_F(CvsAdaptorTest, CheckOutReportsAConflictWithTheFilesOwnChanges) {
  CNxdScmAdpCVS* a = LoadWithProject();
  CString other = CheckOutModule(L"proj", work + L"other");
  WriteFileText(other + L"\\readme.txt", "their readme\n");
  RunHostCvs(L"-q commit -m theirs readme.txt", other);
  CString readme = project + L"\\readme.txt";
  // A local change to the text that the other checkout has just committed differently, so fetching
  // the file ends in a conflict.
  WriteFileText(readme, "my readme\n");
  DialogWatchdog watchdog;
  AnswerFileList(L"Check Out", nullptr);
  CStringArray paths;
  paths.Add(readme);
  CString message;
  EXPECT_EQ(0, a->CheckOut(&paths, &message, 0, 1));
  EXPECT_FALSE(watchdog.Fired());
  // The adaptor's own words and those of cvs must both be in the message.
  EXPECT_NE(-1, message.Find(L"Checkout error")) << message.GetString();
  EXPECT_NE(-1, message.Find(L"conflicts")) << message.GetString();
  EXPECT_EQ(0, paths.GetSize()) << "a conflicted file is not handed back as checked out";
}

TEST_F(CvsAdaptorTest, AHistoryCvsCannotGiveFailsWithItsWordsAndNoDialog) {
  CNxdScmAdpCVS* a = LoadWithProject();
  CString unknown = project + L"\\app\\never added.xml";
  // The file exists on disk but was never added, so cvs has no log to give.
  WriteFileText(unknown, "<Form/>\n");
  // No answer is registered, so a history dialog would stay open until this shorter limit closes
  // the wait.
  DialogWatchdog watchdog(15000);
  CString message;
  EXPECT_EQ(0, a->ShowHistory(unknown, &message));
  EXPECT_NE(-1, message.Find(L"nothing known about")) << message.GetString();
  EXPECT_FALSE(watchdog.Fired()) << "no empty history dialog";
}

TEST_F(CvsAdaptorTest, NamesWithBlanksKoreanLettersAndALeadingDashGoThroughEveryOperation) {
  CNxdScmAdpCVS* a = LoadWithProject();
  // The first name tests quoting and the character set; the second would be read as an option if
  // it stood bare on a command line.
  const CString names[] = {L"새 양식 & x.xml", L"-dash.xml"};
  const CString comment = L"검토 완료 review";
  CString forms = project + L"\\forms\\";
  CStringArray files;
  for (const CString& name : names) {
    WriteFileText(forms + name, "<Form id=\"first\"/>\n");
    files.Add(forms + name);
  }
  // The fixture's own odd name (a blank, "&", quotes, Korean letters) is known from its Entries.
  CString odd = forms + L"주문 & 'quote' 양식.xml";
  CString message;
  EXPECT_EQ(1, a->IsInSourceControl(odd, &message));
  EXPECT_EQ(1, a->IsInSourceControl(forms + L"주문 & 'QUOTE' 양식.XML", &message)) << "letter case as Windows ignores it";
  EXPECT_EQ(0, a->IsCheckedOut(odd, 1));
  WriteFileText(odd, "<Form id=\"odd changed\"/>\n");
  EXPECT_EQ(1, a->IsCheckedOut(odd, 1));
  // A longer limit than elsewhere, since one watchdog covers all the operations of this test.
  DialogWatchdog watchdog(120000);

  // Compares by position, so the files must come back in the order given. The assertion leaves
  // only this lambda, and the test itself goes on to the next step. message is captured by
  // reference and shows the text of the latest call.
  auto expectAll = [&](const CStringArray& back, const char* step) {
    ASSERT_EQ(2, back.GetSize()) << step << ": " << CStringA(message).GetString();
    for (int i = 0; i < 2; ++i) EXPECT_STREQ((forms + names[i]).GetString(), back[i].GetString()) << step;
  };
  // The "--" ends the options, so that "-dash.xml" is taken as a file name.
  auto hostLog = [&](const CString& name) { return RunHostCvs(L"-q log -- " + ScmQuoteArg(name), forms); };

  std::wstring rows;
  AnswerFileList(L"Add To Source Control", &rows, std::wstring(comment));
  CStringArray paths;
  paths.Append(files);
  int state = 0;
  EXPECT_EQ(1, a->AddToSourceControl(&paths, &message, &state, 0)) << CStringA(message).GetString();
  EXPECT_EQ(L"proj\\forms\\새 양식 & x.xml|proj\\forms\\-dash.xml|", rows);
  expectAll(paths, "add");
  for (const CString& name : names) {
    EXPECT_NE(-1, message.Find(L"Success Add To Src : " + name)) << CStringA(message).GetString();
    EXPECT_EQ(1, a->IsInSourceControl(forms + name, &message));
    CString log = hostLog(name);
    EXPECT_NE(-1, log.Find(L"revision 1.1")) << log.GetString();
    // The comment must follow on the line directly after the adaptor's own.
    EXPECT_NE(-1, log.Find(L"Added by NXD (" + name + L")\n" + comment)) << log.GetString();
  }

  AnswerFileList(L"Check Out", nullptr);
  paths.RemoveAll();
  paths.Append(files);
  message.Empty();
  EXPECT_EQ(1, a->CheckOut(&paths, &message, 0, 1)) << CStringA(message).GetString();
  expectAll(paths, "check out");

  // Without a change the commit dialog would not offer the files.
  for (const CString& name : names) WriteFileText(forms + name, "<Form id=\"second\"/>\n");
  AnswerFileList(L"Commit", &rows, std::wstring(comment));
  paths.RemoveAll();
  paths.Append(files);
  message.Empty();
  EXPECT_EQ(1, a->CheckIn(&paths, &message, 0, 1)) << CStringA(message).GetString();
  EXPECT_EQ(L"proj\\forms\\새 양식 & x.xml|proj\\forms\\-dash.xml|", rows);
  expectAll(paths, "check in");
  // The comment travels in a file rather than on the command line, and that file may not stay
  // behind.
  EXPECT_FALSE(ScmFileExists(GetTempFilesFolder(1) + L"comment.txt")) << "the comment's file is gone after the commit";
  for (const CString& name : names) {
    EXPECT_EQ(0, a->IsCheckedOut(forms + name, 1));
    CString log = hostLog(name);
    int second = log.Find(L"revision 1.2");
    ASSERT_NE(-1, second) << log.GetString();
    // The log lists the newest revision first, so the first match of the comment belongs to 1.2.
    // It has to start right after the line feed of that revision's date line, with nothing in
    // front of it.
    EXPECT_EQ(log.Find(comment), log.Find(L"\n", log.Find(L"date:", second)) + 1) << log.GetString();
  }
  // The repository's own files hold the comment's bytes as typed (UTF-8).
  for (const CString& name : names) {
    // Reads the stored history directly, so that no conversion by cvs or by the test hides a wrong
    // encoding.
    std::string rcs = cvstest::RepositoryHistory(L"proj\\forms\\" + name);
    EXPECT_NE(std::string::npos, rcs.find("\xEA\xB2\x80\xED\x86\xA0 \xEC\x99\x84\xEB\xA3\x8C review"))
        << CStringA(name).GetString() << ": " << rcs;
  }

  // Someone else's third revision arrives with Get Latest Version.
  CString other = CheckOutModule(L"proj", work + L"other");
  // This checkout was made after the commit above and starts at 1.2, so its commit becomes 1.3.
  for (const CString& name : names) WriteFileText(other + L"\\forms\\" + name, "<Form id=\"third\"/>\n");
  RunHostCvs(L"-q commit -m third -- " + ScmQuoteArg(L"forms/" + names[0]) + L" " + ScmQuoteArg(L"forms/" + names[1]),
             other);
  AnswerFileList(L"Update", nullptr);
  paths.RemoveAll();
  paths.Append(files);
  message.Empty();
  EXPECT_EQ(1, a->GetLatestVersion(&paths, &message)) << CStringA(message).GetString();
  expectAll(paths, "update");
  // The local files were unchanged, so the update has nothing to merge and leaves exactly the
  // other user's text.
  for (const CString& name : names) EXPECT_EQ("<Form id=\"third\"/>\n", FileBytes(forms + name));

  // History: every revision, the comment in its own letters.
  for (const CString& name : names) {
    std::wstring all, shown;
    // One picture is enough, so only the first name's dialog is captured.
    bool first = name == names[0];
    OnWindow(L"history of  $proj\\forms\\" + std::wstring(name), [&all, &shown, first](HWND dialog) {
      HWND list = GetDlgItem(dialog, IDC_CVS_LIST);
      // The first row is HEAD, the root of the tree. With it selected, "*" opens every level
      // below, and only then do the rows read next include all revisions.
      scmtest::SelectListRows(list, {0});
      SendMessageW(list, WM_CHAR, L'*', 0);
      all = ListRows(list);
      // The row is found by its label, not by a fixed position. Selecting it puts that revision's
      // comment into the message field.
      scmtest::SelectListRows(list, {scmtest::ListRowOf(list, L"1.2")});
      shown = Text(dialog, IDC_CVS_MESSAGE);
      if (first) {
        vqtest::PumpFor(200);
        vqtest::CaptureWindowPng(dialog, (ScmHostProgramFolder() + L"scm_cvs_history_names.png").GetString());
      }
      Click(dialog, IDOK);
    });
    message.Empty();
    EXPECT_EQ(1, a->ShowHistory(forms + name, &message));
    EXPECT_EQ(L"HEAD|1.3|1.2|1.1|", all) << std::wstring(name);
    // The edit field separates lines with a carriage return and a line feed, hence the ending.
    EXPECT_EQ(std::wstring(comment) + L"\r\n", shown) << std::wstring(name);
  }

  // Differences: the repository's revision beside the working file.
  CString winmerge = scmpeers::StandinDir().c_str() + CString(L"\\winmerge.log");
  for (const CString& name : names) {
    // Deleted for each name, so that the line read below comes from this comparison.
    DeleteFileW(winmerge);
    WriteFileText(forms + name, "<Form id=\"mine\"/>\n");
    message.Empty();
    EXPECT_EQ(1, a->ShowDifferences(forms + name, &message)) << CStringA(message).GetString();
    std::wstring line = scmtest::ReadUtf8Text(winmerge);
    // Both names stand at 1.3 after the other user's commit. The closing quote right after the
    // name shows that it was passed whole, blanks included.
    EXPECT_NE(std::wstring::npos, line.find(L"Diff_1.3_" + std::wstring(name) + L"\" ")) << line;
    // Not the local text "mine": the second file compared has to be the repository's revision.
    EXPECT_EQ("<Form id=\"third\"/>\n", FileBytes(scmpeers::StandinDir().c_str() + CString(L"\\winmerge-1-2.txt")));
  }
  EXPECT_FALSE(watchdog.Fired());
}

}  // namespace
