// The Harvest adaptor's dialogs under Xvfb, driven by messages, against the
// stand-in client tools: the login and its phrases, the project context
// chain and the settings it writes, the version history with its compare
// copies, and the repository browser's fetches and map files. Screenshots
// of the login, the history and the browser go to the tests' folder.
#include "HarvestResource.h"
#include "ScmPaths.h"
#include "ScmRegistry.h"
#include "ScmTestFiles.h"
#include "harvest_test_support.h"

#include <commctrl.h>

#include <atomic>
#include <thread>

using namespace hvtest;

namespace {

// The tools' success text for a fetch; the browser test looks for it again, without the line end,
// in the browser's message pane.
const char kCheckedOut[] = "Checkout has been executed successfully.\n";

// One row of an item listing. The defaults give a normal item in version 1; the user is fixed to
// alice. Item("902", "lock.xml", "File", "R", "4") is expected back in the map file as
// 902/lock.xml/alice/4/R, so a changed default shows up in the expected map files below.
Record Item(const std::string& id, const std::string& name, const std::string& type, const std::string& status = "N",
            const std::string& version = "1") {
  return Record{{"ITEMOBJID", id},        {"ITEMNAME", name},   {"ITEMTYPE", type},
                {"MODIDATE", "2024-03-01 09:30:00"}, {"MODI_USER", "alice"}, {"VERSION", version},
                {"VER_STATUS", status}};
}

class HarvestDialogTest : public HarvestTest {
 protected:
  // Where the tests expect the adaptor's own files: the result log Result.nxd, the fetched copies
  // V_<version>_<name> and the local copy Copy_<name>.
  CString WorkFolder() const { return TestFolder() + L"Harvest"; }
};

}  // namespace

// Three attempts run in one open login dialog: a refused password, a broker slower than the quick
// time-out, and a good password. The first two each raise a message box and leave the dialog open;
// the third moves on to the project dialog, which is cancelled to show that nothing is stored.
TEST_F(HarvestDialogTest, TheLoginShowsOnlyItsTwoPhrasesAndAQuickRunEnds) {
  // The three rules share one pattern and differ in the password condition alone. The last answer
  // also holds the phrase of a missing server, so it shows that "established" decides, whatever
  // else the text says.
  SetRules({Rule{"haccess", "*-usr alice *", 0, "Incorrect login.\n", "", "password=wrong"},
            Rule{"haccess", "*-usr alice *", 0, "", "", "password=slow delay=4000"},
            Rule{"haccess", "*-usr alice *", 0, "No response from server; connection established\n", "",
                 "password=right"}});
  Load(false);
  // Long enough for a tool to start and answer on a slow machine; the limit is lowered just for
  // the attempt that has to run into it.
  adaptor->QuickWaitMs = 8000;
  std::vector<std::wstring> shown;
  bool stillRunning = true, screenshot = false;
  // Both drivers are set up before SetProject, because that call returns only after its dialogs
  // are done and the project dialog opens while it is still running.
  auto project = Drive(L"Harvest Workbench Log In", [](HWND d) { Click(d, IDCANCEL); });
  auto login = Drive(L"Harvest Log In", [&](HWND d) {
    SetText(d, IDC_HV_LOGIN_USER, L"alice");
    SetText(d, IDC_HV_LOGIN_BROKER, L"broker1");
    SetText(d, IDC_HV_LOGIN_PASSWORD, L"wrong");
    screenshot = Capture(d, L"scm_harvest_login.png");
    Click(d, IDC_HV_LOGIN_OK);
    shown.push_back(boxes->LastText());
    // A broker that does not answer within the quick time-out.
    adaptor->QuickWaitMs = 1000;
    // The tool now answers after 4000 ms against a limit of 1000 ms.
    SetText(d, IDC_HV_LOGIN_PASSWORD, L"slow");
    Click(d, IDC_HV_LOGIN_OK);
    shown.push_back(boxes->LastText());
    // Ended, not left to run its four seconds.
    for (int i = 0; i < 40 && (stillRunning = ProcessRuns(L"haccess.exe")); ++i) Sleep(50);
    adaptor->QuickWaitMs = 8000;
    SetText(d, IDC_HV_LOGIN_PASSWORD, L"right");
    Click(d, IDC_HV_LOGIN_OK);
  });
  // The result is 1 here with a cancelled project dialog and also in the next test with a
  // completed one, so it cannot tell the two apart; the empty User setting further down does.
  EXPECT_EQ(1, adaptor->SetProject(L"proj", work + L"ws", work + L"ws\\start.xml"));
  EXPECT_TRUE(login->Driven());
  EXPECT_FALSE(login->TimedOut());
  EXPECT_TRUE(project->Driven()) << "a login that answered with \"established\" goes on to the project";
  ASSERT_EQ(2u, shown.size());
  EXPECT_EQ(L"Incorrect login.", shown[0]);
  EXPECT_EQ(L"No response from server", shown[1]);
  // The polling above lasts up to 40 times 50 ms, about 2 s. With the 1 s time-out that makes
  // about 3 s, less than the tool's own 4 s, so a tool that merely finished by itself would still
  // be seen running.
  EXPECT_FALSE(stillRunning) << "the quick run's tool was ended";
  // One box for the wrong password and one for the time-out; the successful login shows none.
  EXPECT_EQ(2, boxes->Count());
  EXPECT_EQ(L"alice", adaptor->User);
  EXPECT_EQ(L"right", adaptor->Password);
  EXPECT_EQ(1, adaptor->PasswordSaved) << "the hidden box is checked";
  EXPECT_EQ(L"", ReadSetting(L"User")) << "a cancelled project dialog writes nothing";
  std::vector<Call> calls = CallsOf(Calls(), "haccess");
  // An assertion that ends the test, since the entries 0 and 2 are read below.
  ASSERT_EQ(3u, calls.size()) << Describe(Calls());
  std::string resultLog = "-o \"" + Utf8(WorkFolder()) + "\\Result.nxd\"";
  // The recorded arguments hold asterisks in place of the password, so a pattern on them could not
  // tell the attempts apart; the rules use the password condition instead.
  EXPECT_EQ("-b broker1 -usr alice -pw \"********\" " + resultLog, calls[0].args);
  EXPECT_EQ(1u, Count(calls[2].args, " -o ")) << "a command with its own -o gets no other";
  for (const Call& call : calls) EXPECT_FALSE(Contains(call.args, "wrong") || Contains(call.args, "right"));
  EXPECT_TRUE(screenshot);
}

// Every query pattern below carries a value from an earlier answer, so a list fills only if the
// choice before it was passed on correctly: project Bob's Env gives 1, its state Development gives
// 31 and view 21, and those three select the packages.
TEST_F(HarvestDialogTest, TheProjectDialogChainsItsListsAndConnectWritesTheSettings) {
  std::string env = "*FROM HARENVIRONMENT WHERE ENVISACTIVE = 'Y' AND BASELINEVIEWID > 0 ORDER BY ENVIRONMENTNAME;*";
  // The apostrophe in Bob's Env has to arrive doubled in the SQL, or the patterns with 'Bob''s
  // Env' do not match and the states stay empty. An haccess that answers nothing lets the login
  // through, unlike the phrases of the test above.
  SetRules({Rule{"haccess", "*", 0, "", ""},
            Rule{"hsql", env, 0, "",
                 Rows({{{"ENVOBJID", "1"}, {"ENVIRONMENTNAME", "Bob's Env"}, {"BASELINEVIEWID", "10"}},
                       {{"ENVOBJID", "2"}, {"ENVIRONMENTNAME", "Alpha"}, {"BASELINEVIEWID", "11"}}})},
            Rule{"hsql", "*AND HARENVIRONMENT.ENVIRONMENTNAME = 'Bob''s Env';*", 0, "",
                 Rows({{{"STATEOBJID", "31"}, {"STATENAME", "Development"}, {"VIEWOBJID", "21"},
                        {"VIEWNAME", "Dev View"}, {"BASELINEVIEWID", "10"}, {"VIEWTYPE", "Working"}},
                       {{"STATEOBJID", "32"}, {"STATENAME", "Release"}, {"VIEWOBJID", "10"},
                        {"VIEWNAME", "Base View"}, {"BASELINEVIEWID", "10"}, {"VIEWTYPE", "Baseline"}}})},
            Rule{"hsql", "*FROM HARPACKAGE WHERE ENVOBJID = 1 AND STATEOBJID = 31 AND VIEWOBJID = 21;*", 0, "",
                 Rows({{{"PACKAGEOBJID", "501"}, {"PACKAGENAME", "PKG-1"}, {"VIEWOBJID", "21"}},
                       {{"PACKAGEOBJID", "502"}, {"PACKAGENAME", "PKG-2"}, {"VIEWOBJID", "21"}}})},
            Rule{"hsql", "*processtype = 'CheckInProcess' AND harstateprocess.stateobjid = 31*username = 'alice'*", 0,
                 "", Rows({{{"PROCESSOBJID", "71"}, {"PROCESSNAME", "Check In Items"}, {"PROCESSORDER", "4"}}})},
            Rule{"hsql", "*processtype = 'CheckOutProcess' AND harstateprocess.stateobjid = 31*", 0, "",
                 Rows({{{"PROCESSOBJID", "72"}, {"PROCESSNAME", "Check Out for Update"}, {"PROCESSORDER", "3"}},
                       {{"PROCESSOBJID", "73"}, {"PROCESSNAME", "Check Out for Browse"}, {"PROCESSORDER", "6"}}})},
            Rule{"hsql", "*WHERE PARENTOBJID = 0 AND ITEMNAME = 'Bob''s Env' AND ITEMTYPE = 0*", 0, "",
                 Rows({{{"MAX(TO_NUMBER(ITEMOBJID))", "100"}}})}});
  Load(false);
  adaptor->QuickWaitMs = 8000;
  std::wstring projects, states, views, checkOuts, checkIns;
  bool refused = false;
  auto login = Drive(L"Harvest Log In", [](HWND d) {
    SetText(d, IDC_HV_LOGIN_USER, L"alice");
    SetText(d, IDC_HV_LOGIN_PASSWORD, L"pw-1");
    SetText(d, IDC_HV_LOGIN_BROKER, L"broker1");
    Click(d, IDC_HV_LOGIN_OK);
  });
  // The order matters: each list is read after the choice it depends on. The package is left for
  // later on purpose, so that the first OK can be refused.
  auto project = Drive(L"Harvest Workbench Log In", [&](HWND d) {
    projects = ComboEntries(d, IDC_HV_PROJECT);
    ChooseCombo(d, IDC_HV_PROJECT, L"Bob's Env");
    states = ComboEntries(d, IDC_HV_STATE);
    ChooseCombo(d, IDC_HV_STATE, L"Development");
    views = ComboEntries(d, IDC_HV_VIEW);
    checkOuts = ComboEntries(d, IDC_HV_CHECKOUT_PROCESS);
    checkIns = ComboEntries(d, IDC_HV_CHECKIN_PROCESS);
    SetText(d, IDC_HV_CLIENT_FOLDER, (work + L"ws").GetString());
    // No package yet: OK keeps the dialog open.
    Click(d, IDC_HV_PROJECT_OK);
    // A dialog that is still visible after OK has refused the input; the same dialog is then
    // completed.
    refused = IsWindowVisible(d) != FALSE;
    ChooseCombo(d, IDC_HV_PACKAGE, L"PKG-2");
    ChooseCombo(d, IDC_HV_CHECKOUT_PROCESS, L"Check Out for Update");
    ChooseCombo(d, IDC_HV_CHECKIN_PROCESS, L"Check In Items");
    Click(d, IDC_HV_PROJECT_OK);
  });
  EXPECT_EQ(1, adaptor->SetProject(L"proj", work + L"ws", work + L"ws\\start.xml"));
  EXPECT_TRUE(project->Driven());
  EXPECT_FALSE(project->TimedOut());
  EXPECT_EQ(L"Alpha|Bob's Env|", projects) << "sorted";
  // Release comes back in the same answer, but its view is of type Baseline, so it is not offered.
  EXPECT_EQ(L"Development|", states) << "only working states";
  EXPECT_EQ(L"Dev View|", views);
  EXPECT_EQ(L"Check Out for Browse|Check Out for Update|", checkOuts);
  EXPECT_EQ(L"Check In Items|", checkIns);
  EXPECT_TRUE(refused);

  // The baseline view 10 followed by the working view 21. The blanks belong to the value: the
  // browser's query holds it as IN ( 10 , 21 ), and the pattern in the browser test expects
  // exactly that spacing.
  EXPECT_EQ(L" 10 , 21 ", adaptor->ViewIds);
  // Taken from PROCESSORDER, not from the user's choice: the dialog chose Check Out for Update, of
  // order 3, and the browse process is kept beside it in a setting of its own.
  EXPECT_EQ(L"Check Out for Browse", adaptor->BrowseProcess) << "the check-out process of order 6";
  EXPECT_EQ(L"alice", ReadSetting(L"User"));
  EXPECT_EQ(L"broker1", ReadSetting(L"Broker Name"));
  EXPECT_EQ(L"TRUE", ReadSetting(L"Pw Saved"));
  EXPECT_EQ(work + L"ws", ReadSetting(L"Working Dir"));
  EXPECT_EQ(L"Bob's Env", ReadSetting(L"Project"));
  EXPECT_EQ(L"Development", ReadSetting(L"State"));
  EXPECT_EQ(L"PKG-2", ReadSetting(L"Package"));
  EXPECT_EQ(L"Dev View", ReadSetting(L"View"));
  EXPECT_EQ(L" 10 , 21 ", ReadSetting(L"View ID"));
  // The id of the repository folder that has the project's name and no parent, from the last rule.
  EXPECT_EQ(L"100", ReadSetting(L"REP_ID"));
  EXPECT_EQ(L"Check In Items", ReadSetting(L"CheckinProc"));
  EXPECT_EQ(L"Check Out for Update", ReadSetting(L"CheckoutProc"));
  EXPECT_EQ(L"Check Out for Browse", ReadSetting(L"CheckoutProc4Browse"));
  CScmRegKey setting(HKEY_CURRENT_USER, SettingsKey(), FALSE);
  DWORD type = 0, size = 0;
  // The first query fetches just type and size, and the second fills a buffer of that size. If the
  // value is absent the test ends here, before the buffer is used.
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(setting, L"Password", nullptr, &type, nullptr, &size));
  EXPECT_EQ((DWORD)REG_BINARY, type) << "the password is kept protected";
  std::string bytes(size, '\0');
  RegQueryValueExW(setting, L"Password", nullptr, &type, (BYTE*)&bytes[0], &size);
  // Looks for the password both as plain bytes and as UTF-16, four characters of two bytes each.
  // The length 8 is given because the text holds zero bytes, and the literal is split before the 1
  // because "\01" would be read as a single octal escape.
  EXPECT_FALSE(Contains(bytes, "pw-1") || Contains(bytes, std::string("p\0w\0-\0" "1\0", 8))) << "not in the clear";
  EXPECT_EQ(L"pw-1", ReadProtectedRegBinary(setting, L"Password"));

  // The next start reads them back and preselects the lists.
  Unload();
  Load(false);
  // No dialog is driven after this load, so both values have to come from the stored settings.
  EXPECT_EQ(L"pw-1", adaptor->Password);
  EXPECT_EQ(L"Bob's Env", adaptor->Environment);
}

// Each compare runs as its own step in the open dialog, with the recorded calls cleared before it
// and copied after it. The steps go from one version against the local file, through two versions
// against each other, to fetches that bring nothing.
TEST_F(HarvestDialogTest, TheHistoryListsNewestFirstAndComparesCopies) {
  CString a = WriteFile(L"ws\\src\\a.xml", "local a\n");
  CString src = Folder(L"ws\\src");
  // Map file lines for items read id/name/user/version/status, below a line with the folder's id
  // and repository path.
  scmtest::WriteBytes(src + L"\\Harvest.nxd", "D/812=\\Env\\src\r\nC=\r\n901/a.xml/alice/3/N\r\n");
  // The way to the versions is a chain: the signature of a.xml gives version id 4711, that gives
  // item 901, and that gives the five version rows. A fetch of version 1 fits both hco patterns;
  // the specific one, which reports success but brings no file, stands first.
  SetRules({Rule{"hsigget", "-t \"a.xml\"*", 0, Signature("\\Env\\src", "4711", {{"a.xml", "N"}}), ""},
            Rule{"hsigget", "-t -o *", 0, Signature("\\Env\\src", "0"), ""},
            Rule{"hsql", "*WHERE VERSIONOBJID = 4711*", 0, "", Rows({{{"ITEMOBJID", "901"}}})},
            Rule{"hsql", "*FROM HARVERSIONS WHERE ITEMOBJID = 901 ORDER BY TO_NUMBER(MAPPEDVERSION) ;*", 0, "",
                 Rows({{{"VERSIONOBJID", "7001"}, {"ITEMOBJID", "901"}, {"MAPPEDVERSION", "1"}, {"VERSIONSTATUS", "N"},
                        {"CRE_USER", "alice"}, {"CRE_DATE", "2024-01-01 10:00:00"}, {"MODI_USER", "alice"},
                        {"MODI_DATE", "2024-01-01 10:00:00"}, {"DESCRIPTION", "first"}},
                       {{"VERSIONOBJID", "7002"}, {"ITEMOBJID", "901"}, {"MAPPEDVERSION", "2"}, {"VERSIONSTATUS", "N"},
                        {"CRE_USER", "bob"}, {"CRE_DATE", "2024-01-02 10:00:00"}, {"MODI_USER", "bob"},
                        {"MODI_DATE", "2024-01-02 10:00:00"}, {"DESCRIPTION", "second, line one\nline two"}},
                       {{"VERSIONOBJID", "7009"}, {"ITEMOBJID", "901"}, {"MAPPEDVERSION", ""}, {"VERSIONSTATUS", "N"}},
                       {{"VERSIONOBJID", "7003"}, {"ITEMOBJID", "901"}, {"MAPPEDVERSION", "3"}, {"VERSIONSTATUS", "N"},
                        {"CRE_USER", "carol"}, {"CRE_DATE", "2024-01-03 10:00:00"}, {"MODI_USER", "carol"},
                        {"MODI_DATE", "2024-01-03 10:00:00"}, {"DESCRIPTION", "third"}},
                       {{"VERSIONOBJID", "7004"}, {"ITEMOBJID", "901"}, {"MAPPEDVERSION", "4"}, {"VERSIONSTATUS", "R"},
                        {"CRE_USER", "dave"}, {"CRE_DATE", "2024-01-04 10:00:00"}, {"MODI_USER", "dave"},
                        {"MODI_DATE", "2024-01-04 10:00:00"}, {"DESCRIPTION", "reserved"}}})},
            Rule{"hco", "\"a.xml\"*-vn 1 *", 0, "", "", "nofiles"},
            Rule{"hco", "\"a.xml\"*-vp \"\\Env\\src\"*-br  -pn \"Check Out for Browse\"*", 0, kCheckedOut, ""}});
  Load(true);
  std::wstring caption, versions, count, creator, description, warning;
  std::vector<Call> afterOne, afterTwo, afterMissing, afterStale;
  bool v2Left = true, v3Kept = false, screenshot = false;
  auto history = Drive(L"History of $\\Env\\src\\a.xml", [&](HWND d) {
    caption = vqtest::WindowText(d);
    // The row numbers used below count from the newest version: row 0 is version 4 (reserved), row
    // 1 version 3, row 2 version 2 and row 3 version 1.
    HWND list = GetDlgItem(d, IDC_HV_VERSIONS);
    versions = ListRows(list);
    count = Text(d, IDC_HV_COUNT);
    // Read before any row is clicked: the dialog opens with the details of the newest version,
    // here dave's.
    creator = Text(d, IDC_HV_CREATOR);
    // A click shows the whole description of the version.
    scmtest::NotifyRow(d, IDC_HV_VERSIONS, NM_CLICK, 2);
    description = Text(d, IDC_HV_DESCRIPTION);
    SelectRows(list, {2});
    screenshot = Capture(d, L"scm_harvest_history.png");
    // A reserved version cannot be compared.
    SelectRows(list, {0});
    Click(d, IDC_HV_DIFF);
    warning = boxes->LastText();
    ClearCalls();
    // A single selected row is compared with the local file.
    SelectRows(list, {1});
    Click(d, IDC_HV_DIFF);
    afterOne = Calls();
    ClearCalls();
    SelectRows(list, {1, 2});
    Click(d, IDC_HV_DIFF);
    afterTwo = Calls();
    // Both files are looked up here and not after the dialog has closed, because the next step
    // fetches version 2 again and could change what is found.
    v2Left = ScmFileExists(WorkFolder() + L"\\V_2_a.xml") != FALSE;
    v3Kept = ScmFileExists(WorkFolder() + L"\\V_3_a.xml") != FALSE;
    // Version 1 does not come: nothing is compared.
    ClearCalls();
    SelectRows(list, {2, 3});
    Click(d, IDC_HV_DIFF);
    afterMissing = Calls();
    // A fetch that brings nothing never compares a copy left from before.
    scmtest::WriteBytes(WorkFolder() + L"\\a.xml", "stale\n");
    ClearCalls();
    SelectRows(list, {3});
    // The file a.xml just written has the name under which a fetched version arrives in the work
    // folder. The fetch of version 1 brings nothing, so whatever is found there would be the old
    // content.
    Click(d, IDC_HV_DIFF);
    afterStale = Calls();
    Click(d, IDOK);
  });
  CString message;
  EXPECT_EQ(SCM_DONE, adaptor->ShowHistory(a, &message));
  EXPECT_TRUE(history->Driven());
  EXPECT_FALSE(history->TimedOut());
  EXPECT_EQ(L"4|3|2|1|", versions) << "newest first, the row without version left out";
  EXPECT_EQ(L"History : 5 items", count) << "counted with the row left out";
  EXPECT_EQ(L"Creator : dave / Created on : 2024-01-04 10:00:00 ", creator);
  // The description is stored with a bare line feed; the edit control needs a carriage return with
  // it to show two lines.
  EXPECT_EQ(L"second, line one\r\nline two", description);
  EXPECT_EQ(L"Warning: No version found for filename or pattern : a.xml", warning);

  std::vector<Call> hco = CallsOf(afterOne, "hco");
  ASSERT_EQ(1u, hco.size()) << Describe(afterOne);
  EXPECT_TRUE(Contains(hco[0].args, "-vn 3 -nt -br ")) << hco[0].args;
  EXPECT_TRUE(Contains(hco[0].args, "-cp \"" + Utf8(WorkFolder()) + "\"")) << hco[0].args;
  std::vector<Call> diff = CallsOf(afterOne, "vdiff2");
  ASSERT_EQ(1u, diff.size()) << Describe(afterOne);
  std::string wf = Utf8(WorkFolder());
  // A find result of 0 means the arguments start with this text: the repository version comes
  // first, the local side second.
  EXPECT_EQ(0u, diff[0].args.find("\"" + wf + "\\V_3_a.xml\" \"" + wf + "\\Copy_a.xml\" ")) << diff[0].args;
  // The compare tool is given a copy of the local file from the work folder, not the file in the
  // work area itself.
  EXPECT_EQ("local a\n", scmtest::ReadBytes(WorkFolder() + L"\\Copy_a.xml"));

  hco = CallsOf(afterTwo, "hco");
  ASSERT_EQ(2u, hco.size()) << Describe(afterTwo);
  EXPECT_TRUE(Contains(hco[0].args, "-vn 3 ")) << "the upper (newer) version first";
  EXPECT_TRUE(Contains(hco[1].args, "-vn 2 "));
  diff = CallsOf(afterTwo, "vdiff2");
  ASSERT_EQ(1u, diff.size());
  EXPECT_EQ(0u, diff[0].args.find("\"" + wf + "\\V_3_a.xml\" \"" + wf + "\\V_2_a.xml\" ")) << diff[0].args;
  EXPECT_FALSE(v2Left) << "the lower version's copy is deleted";
  // Version 2 arrives and version 1 does not; both fetches are tried, and one missing side is
  // enough to drop the compare.
  EXPECT_EQ(2u, CallsOf(afterMissing, "hco").size());
  EXPECT_TRUE(CallsOf(afterMissing, "vdiff2").empty()) << Describe(afterMissing);
  EXPECT_TRUE(v3Kept);
  EXPECT_EQ(1u, CallsOf(afterStale, "hco").size()) << Describe(afterStale);
  EXPECT_TRUE(CallsOf(afterStale, "vdiff2").empty()) << Describe(afterStale);
  // Had the old a.xml been taken for the fetched version, it would have been renamed to this.
  EXPECT_FALSE(ScmFileExists(WorkFolder() + L"\\V_1_a.xml"));
  EXPECT_TRUE(screenshot);
}

// One session of the browser over a small repository: Env (100) holds src (812) and forms (813),
// src holds deep (814), and Lib (200) stands beside Env. The later steps rely on the state left by
// the earlier ones, above all on which folders the tree has already listed.
TEST_F(HarvestDialogTest, TheBrowserFetchesSubtreesAndDownloadsMapFiles) {
  CString ws = work + L"ws";
  CString mapped = Folder(L"elsewhere\\source", false);
  // The ids 666, 667 and 668 carry names that must not become local paths: one that climbs out of
  // the work area, the parent folder, and one of blanks. No rule lists anything below them.
  SetRules({Rule{"hsql", "*AND HARREPINVIEW.VIEWOBJID IN ( 10 , 21 ) ) AND ITEMTYPE = 0 AND PARENTOBJID = 0*", 0, "",
                 Rows({{{"ITEMOBJID", "100"}, {"ITEMNAME", "Env"}},
                       {{"ITEMOBJID", "666"}, {"ITEMNAME", "..\\outside"}},
                       {{"ITEMOBJID", "200"}, {"ITEMNAME", "Lib"}}})},
            Rule{"hsql", "*AND HARITEMS.PARENTOBJID = 100 *", 0, "",
                 Rows({Item("812", "src", "Folder"), Item("901", "start.xml", "File"),
                       Item("902", "lock.xml", "File", "R", "4"), Item("667", "..", "Folder"),
                       Item("668", "   ", "File"), Item("813", "forms", "Folder")})},
            Rule{"hsql", "*AND HARITEMS.PARENTOBJID = 812 *", 0, "",
                 Rows({Item("903", "a.xml", "File"), Item("814", "deep", "Folder")})},
            Rule{"hsql", "*AND HARITEMS.PARENTOBJID = 813 *", 0, "", Rows({Item("904", "f.xml", "File")})},
            Rule{"hsql", "*AND HARITEMS.PARENTOBJID = 814 *", 0, "", Rows({Item("905", "d.xml", "File")})},
            Rule{"hsql", "*AND HARITEMS.PARENTOBJID = 200 *", 0, "", Rows({Item("906", "lib.js", "File")})},
            Rule{"hco", "*", 0, kCheckedOut, ""}});
  Load(true);
  {
    CScmRegKey workDir(HKEY_CURRENT_USER, SettingsKey() + L"\\WorkDir", TRUE);
    // The value's name is the repository path and its data the local folder. Env\src thereby
    // leaves the work area, which the map files at the end depend on.
    WriteRegString(workDir, REG_SZ, L"Env\\src", mapped + L"\\");
  }
  std::wstring roots, afterSelect, files, images, label, labelAtStart, afterFetch, messages, fetchCaption;
  std::vector<Call> fetchCalls;
  bool recursiveShown = false, screenshot = false, emptyRefused = false;
  std::vector<Call> reselect, fileCheckOut;
  std::wstring afterReselect;
  auto browser = Drive(L"Harvest", [&](HWND d) {
    HWND tree = GetDlgItem(d, IDC_HV_TREE);
    HWND list = GetDlgItem(d, IDC_HV_FILES);
    roots = TreePaths(tree);
    TreeView_SelectItem(tree, FindTreeItem(tree, L"Env"));
    afterSelect = TreePaths(tree);
    files = ListRows(list);
    // Collects the icon index of each row into one string, in list order: lock.xml gives 1 and
    // start.xml 0, hence "10".
    for (int row = 0; row < ListView_GetItemCount(list); ++row) {
      LVITEMW item = {};
      item.mask = LVIF_IMAGE;
      item.iItem = row;
      ListView_GetItem(list, &item);
      images += std::to_wstring(item.iImage);
    }
    labelAtStart = Text(d, IDC_HV_PATH_LABEL);
    // Get Last Version of the whole folder, recursively.
    ClearCalls();
    // The driver for the inner dialog has to exist before the button is clicked, since the click
    // comes back only when that dialog has closed.
    auto option = Drive(L"Get Last Version", [&](HWND o) {
      fetchCaption = vqtest::WindowText(o);
      recursiveShown = IsWindowVisible(GetDlgItem(o, IDC_HV_RECURSIVE)) != FALSE;
      // The proposed folder is kept and put back after the refused OK, so the fetch goes to the
      // folder the dialog itself offered.
      std::wstring folder = Text(o, IDC_HV_FOLDER);
      SetText(o, IDC_HV_FOLDER, L"");
      Click(o, IDOK);
      emptyRefused = IsWindowVisible(o) != FALSE;
      SetText(o, IDC_HV_FOLDER, folder);
      Click(o, IDC_HV_RECURSIVE);
      Click(o, IDOK);
    });
    // The button is meant to take the folder selected in the tree; further down, with a row of the
    // list selected, the check-out takes just that file.
    SetFocus(tree);
    Click(d, IDC_HV_GET);
    fetchCalls = Calls();
    // The recursive fetch had to list the sub-folders, so Env\src\deep is now in the tree although
    // it was never opened.
    afterFetch = TreePaths(tree);
    messages = Text(d, IDC_HV_MESSAGES);
    TreeView_Expand(tree, FindTreeItem(tree, L"Env"), TVE_EXPAND);
    TreeView_Expand(tree, FindTreeItem(tree, L"Env\\src"), TVE_EXPAND);
    SelectRows(list, {0});
    screenshot = Capture(d, L"scm_harvest_browser.png");
    // Check out of the file selected in the list, into the path label's folder.
    ClearCalls();
    Click(d, IDC_HV_CHECKOUT);
    fileCheckOut = Calls();
    SetFocus(tree);
    // A folder listed before gets only its files listed again.
    TreeView_SelectItem(tree, FindTreeItem(tree, L"Lib"));
    ClearCalls();
    // Env is left for Lib and selected again, because selecting the folder that is already current
    // would not bring a new listing. The calls are cleared in between, so the listing of Lib is
    // not counted.
    TreeView_SelectItem(tree, FindTreeItem(tree, L"Env"));
    reselect = Calls();
    afterReselect = TreePaths(tree);
    // Download Nxd File with the first root selected: every folder of every root.
    Click(d, IDC_HV_DOWNLOAD);
    // The working folder of the first root is the work area's.
    auto choose = Drive(L"Set Working Directory", [&](HWND o) {
      // Changed only after the download, whose map files are expected below the old working
      // folder.
      SetText(o, IDC_HV_FOLDER, (work + L"other").GetString());
      Click(o, IDOK);
    });
    // Sent, not posted: the call returns after the command and its dialog are done, so the label
    // read next shows the new folder.
    SendMessageW(d, WM_COMMAND, ID_HV_SET_WORKING_DIR, 0);
    label = Text(d, IDC_HV_PATH_LABEL);
    Click(d, IDOK);
  }, 60000);
  CString message;
  EXPECT_EQ(1, adaptor->RunClient(L"", &message));
  EXPECT_TRUE(browser->Driven());
  EXPECT_FALSE(browser->TimedOut());
  // Opening the browser gives the tree the focus, which selects the first root.
  EXPECT_EQ(L"Env|Env\\forms|Env\\src|Lib|", roots) << "a root whose name leaves the work area is left out";
  EXPECT_EQ(L"Env|Env\\forms|Env\\src|Lib|", afterSelect) << "sorted sub-folders, unsafe and blank names left out";
  EXPECT_EQ(L"lock.xml|start.xml|", files);
  EXPECT_EQ(L"10", images) << "reserved 1, normal 0";
  EXPECT_EQ(std::wstring(ws.GetString()), labelAtStart);
  EXPECT_EQ(L"Get Last Version", fetchCaption);
  EXPECT_TRUE(recursiveShown);
  EXPECT_TRUE(emptyRefused) << "an empty folder keeps the dialog open";
  std::vector<Call> single = CallsOf(fileCheckOut, "hco");
  ASSERT_EQ(1u, single.size()) << Describe(fileCheckOut);
  EXPECT_EQ(0u, single[0].args.find("\"lock.xml\"  -b ")) << single[0].args;
  // A check-out for update uses -up and the update process, where the fetches below use -br and
  // the browse process.
  EXPECT_TRUE(Contains(single[0].args, "-vp \"Env\" ") && Contains(single[0].args, "-up  -pn \"Check Out for Update\"") &&
              Contains(single[0].args, "-cp \"" + Utf8(ws) + "\" "))
      << single[0].args;
  std::vector<Call> listing = CallsOf(reselect, "hsql");
  ASSERT_EQ(1u, listing.size()) << Describe(reselect);
  // ITEMTYPE = 1 restricts the query to files, as the roots' query asks for folders with 0.
  EXPECT_TRUE(Contains(listing[0].sql, "AND HARITEMS.PARENTOBJID = 100 ") &&
              Contains(listing[0].sql, "AND HARITEMS.ITEMTYPE = 1 ;"))
      << listing[0].sql;
  // The canned answer for Env ignores the ITEMTYPE condition and returns src and forms again, so
  // this also shows that folder rows in a files-only listing are not added to the tree.
  EXPECT_EQ(L"Env|Env\\forms|Env\\src|Env\\src\\deep|Lib|", afterReselect) << "no folder twice";
  EXPECT_EQ(std::wstring((work + L"other").GetString()), label);
  EXPECT_STREQ((work + L"other").GetString(), ReadSetting(L"Working Dir").GetString());
  {
    CScmRegKey workDir(HKEY_CURRENT_USER, SettingsKey() + L"\\WorkDir", FALSE);
    // For a root, the chosen folder is stored twice: as the general working folder and under the
    // root's own name.
    EXPECT_STREQ((work + L"other").GetString(), ReadRegString(workDir, L"Env").GetString());
  }

  std::vector<Call> hco = CallsOf(fetchCalls, "hco");
  // One fetch per folder, a parent before its sub-folders and siblings in sorted order: Env,
  // forms, src, deep.
  ASSERT_EQ(4u, hco.size()) << Describe(fetchCalls);
  std::string w = Utf8(ws);
  // The files are named in the order of the answer, not in the sorted order of the list, where
  // lock.xml comes first.
  EXPECT_EQ(0u, hco[0].args.find("\"start.xml\" \"lock.xml\" ")) << hco[0].args;
  EXPECT_TRUE(Contains(hco[0].args, "-vp \"Env\" ") && Contains(hco[0].args, "-cp \"" + w + "\" ")) << hco[0].args;
  // The fetch puts sub-folders below the chosen folder without the root's name, so Env\forms goes
  // to ws\forms. The map file of the same folder is expected in ws\Env\forms.
  EXPECT_TRUE(Contains(hco[1].args, "-vp \"Env\\forms\" ") && Contains(hco[1].args, "-cp \"" + w + "\\forms\" "))
      << hco[1].args;
  EXPECT_TRUE(Contains(hco[2].args, "-vp \"Env\\src\" ") && Contains(hco[2].args, "-cp \"" + w + "\\src\" "))
      << hco[2].args;
  EXPECT_TRUE(Contains(hco[3].args, "-vp \"Env\\src\\deep\" ") && Contains(hco[3].args, "-cp \"" + w + "\\src\\deep\" "))
      << hco[3].args;
  for (const Call& call : hco) EXPECT_TRUE(Contains(call.args, "-br  -pn \"Check Out for Browse\""));
  EXPECT_TRUE(ScmFileExists(ws + L"\\src\\deep\\d.xml"));
  EXPECT_EQ(L"Env|Env\\forms|Env\\src|Env\\src\\deep|Lib|", afterFetch);
  EXPECT_NE(std::wstring::npos, messages.find(L"Checkout has been executed successfully."));

  // The map files: the root's folder is the working folder, Env\src is
  // mapped elsewhere (and its sub-folder with it), the rest lies below the
  // working folder by its repository path.
  EXPECT_EQ("D/100=Env\r\nC=\r\n901/start.xml/alice/1/N\r\n902/lock.xml/alice/4/R\r\n",
            scmtest::ReadBytes(ws + L"\\Harvest.nxd"));
  // Sub-folders get no line in a map file, just the files; each folder has its own Harvest.nxd.
  EXPECT_EQ("D/813=Env\\forms\r\nC=\r\n904/f.xml/alice/1/N\r\n", scmtest::ReadBytes(ws + L"\\Env\\forms\\Harvest.nxd"));
  EXPECT_EQ("D/812=Env\\src\r\nC=\r\n903/a.xml/alice/1/N\r\n", scmtest::ReadBytes(mapped + L"\\Harvest.nxd"));
  EXPECT_EQ("D/814=Env\\src\\deep\r\nC=\r\n905/d.xml/alice/1/N\r\n",
            scmtest::ReadBytes(mapped + L"\\deep\\Harvest.nxd"));
  EXPECT_EQ("D/200=Lib\r\nC=\r\n906/lib.js/alice/1/N\r\n", scmtest::ReadBytes(ws + L"\\Lib\\Harvest.nxd"));
  EXPECT_TRUE(screenshot);
}

// Two downloads in one session: the first has no working folder and is cancelled when it asks for
// one, the second has a folder and is stopped during the listing of the first root.
TEST_F(HarvestDialogTest, WithoutAWorkingFolderTheBrowserWritesNothingAndStopEndsADownload) {
  // The first root's listing answers at once, and for the download that is
  // stopped once Stop was clicked.
  auto rules = [&](const char* listing) {
    // The parameter is the condition on the listing of Env alone. Empty, it answers at once; with
    // "until=stop.pressed" the tool holds its answer until a file of that name exists.
    SetRules({Rule{"hsql", "*PARENTOBJID = 0*", 0, "",
                   Rows({{{"ITEMOBJID", "100"}, {"ITEMNAME", "Env"}}, {{"ITEMOBJID", "200"}, {"ITEMNAME", "Lib"}}})},
              Rule{"hsql", "*AND HARITEMS.PARENTOBJID = 100 *", 0, "", Rows({Item("901", "start.xml", "File")}),
                   listing},
              Rule{"hsql", "*AND HARITEMS.PARENTOBJID = 200 *", 0, "", Rows({Item("906", "lib.js", "File")})}});
  };
  rules("");
  Load(true);
  std::wstring libLabel = L"?", envLabel = L"?";
  int asked = 0;
  std::atomic<bool> stopSent{false};
  auto browser = Drive(L"Harvest", [&](HWND d) {
    HWND tree = GetDlgItem(d, IDC_HV_TREE);
    // Empties the adaptor's value in memory; the stored setting stays, which is why the old folder
    // is still expected there at the end.
    adaptor->WorkingDir().Empty();
    TreeView_SelectItem(tree, FindTreeItem(tree, L"Lib"));
    // Selecting Lib shows an empty label and asks nothing; the two questions counted later belong
    // to Env and to the download.
    libLabel = Text(d, IDC_HV_PATH_LABEL);
    // The environment's root asks for the working folder; a cancel leaves it empty.
    auto cancelAsk = [&asked](HWND o) {
      ++asked;
      Click(o, IDCANCEL);
    };
    auto ask = Drive(L"Set Working Directory", cancelAsk);
    TreeView_SelectItem(tree, FindTreeItem(tree, L"Env"));
    envLabel = Text(d, IDC_HV_PATH_LABEL);
    // A second driver, because the download asks again after the first question was cancelled.
    auto askAgain = Drive(L"Set Working Directory", cancelAsk);
    Click(d, IDC_HV_DOWNLOAD);

    // Stop, asked for while the first root is listed, ends the walk there:
    // the progress window shows no button for it, and a user presses Enter
    // in it; the listing answers once the key is sent. The window is found
    // without messages: the dialog's thread answers none while a tool runs,
    // and takes the key when the tool is done.
    adaptor->WorkingDir() = work + L"ws";
    // Tells the thread that the download is over, so that it does not go on searching for the full
    // 60 s if the progress window was not found.
    std::atomic<bool> walked{false};
    const std::wstring clicked = std::wstring(standinDir.GetString()) + L"\\harvest\\stop.pressed";
    // A file left from an earlier run would let the listing answer at once, before Enter could be
    // pressed.
    DeleteFileW(clicked.c_str());
    rules("until=stop.pressed");
    // A separate thread is needed because the click on Download holds this one until the walk
    // ends. It uses locals by reference, so it has to be joined before they go out of scope.
    std::thread stopper([&stopSent, &walked, &clicked, d] {
      const DWORD thread = GetWindowThreadProcessId(d, nullptr);
      vqtest::WaitClock clock;
      while (!stopSent && !walked && clock.Tick() < 60000) {
        HWND progress = nullptr;
        EnumThreadWindows(thread, [](HWND w, LPARAM p) {
          wchar_t text[256] = {}, caption[8] = {};
          InternalGetWindowText(GetDlgItem(w, IDC_HV_PROGRESS_TEXT), text, 256);
          // The window is recognised by its text together with the lack of a caption. Windows
          // without that control leave the text empty and are passed over.
          if (IsWindowVisible(w) && wcsstr(text, L"Download Nxd File process in progress. Please wait.....") &&
              !InternalGetWindowText(w, caption, 8))
            *reinterpret_cast<HWND*>(p) = w;
          return TRUE;
        }, (LPARAM)&progress);
        // The structure's size has to be filled in before the call, or GetGUIThreadInfo fails.
        GUITHREADINFO gui = {sizeof(gui)};
        // A key goes to whichever window has the input, so Enter is held back until the progress
        // window is both active in its thread and in the foreground; otherwise the loop tries
        // again after 50 ms.
        if (progress && GetGUIThreadInfo(thread, &gui) && gui.hwndActive == progress &&
            GetForegroundWindow() == progress) {
          vqtest::SendKey(VK_RETURN);
          stopSent = true;
        } else {
          Sleep(50);
        }
      }
      // Written after the key, so Enter is already waiting when the listing answers. It is also
      // written when no window was found, since the held listing would otherwise keep the download
      // from ending.
      scmtest::WriteBytes(clicked.c_str(), "");
    });
    Click(d, IDC_HV_DOWNLOAD);
    walked = true;
    stopper.join();
    Click(d, IDOK);
  }, 60000);
  CString message;
  adaptor->RunClient(L"", &message);
  EXPECT_TRUE(browser->Driven());
  EXPECT_FALSE(browser->TimedOut());
  EXPECT_EQ(L"", libLabel);
  EXPECT_EQ(L"", envLabel);
  EXPECT_EQ(2, asked) << "on selecting the root and on the download";
  EXPECT_STREQ(ScmWithoutBackslash(work + L"ws").GetString(), ReadSetting(L"Working Dir").GetString())
      << "a cancelled choice writes nothing";
  // With an empty working folder, a path built as folder plus \Env would point to the root of the
  // current drive.
  EXPECT_FALSE(ScmFileExists(L"\\Env\\Harvest.nxd")) << "nothing at the root of the current drive";
  EXPECT_FALSE(ScmFileExists(L"\\Lib\\Harvest.nxd"));
  EXPECT_TRUE(stopSent) << "the progress window, without caption, was found";
  // The first download wrote nothing, so this file comes from the stopped one: the listing under
  // way is finished and its map file written before Stop takes effect.
  EXPECT_TRUE(ScmFileExists(work + L"ws\\Harvest.nxd")) << "the first root was written";
  EXPECT_FALSE(ScmFileExists(work + L"ws\\Lib\\Harvest.nxd")) << "Stop ended the walk before the next root";
}
