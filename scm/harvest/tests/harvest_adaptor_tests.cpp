// The Harvest adaptor loaded by the host and run against the stand-in
// client tools: where the client is found, the runner's log options, exit
// codes and queries, map files and signatures, and the operations, each
// judged by the command lines and SQL texts that the tools recorded.
#include "HarvestResource.h"
#include "ScmPaths.h"
#include "ScmRegistry.h"
#include "ScmTestFiles.h"
#include "harvest_test_support.h"

#include <commctrl.h>

using namespace hvtest;

namespace {

// Rules print this as the words of a completed checkout. The words alone do not settle the
// outcome: one comparison case prints them with exit code 0, leaves no file behind and still
// expects SCM_FAILED.
const char kCheckedOut[] = "Checkout has been executed successfully.\n";
const char kCheckedIn[] = "Checkin has been executed successfully.\n";
// The provider lookup takes two steps: the value kProviderValue under this key holds the path of a
// second machine key, here kProviderTarget, and that key's CA_SCM_HOME value holds the client
// home. A test that sets this up writes both, and TearDown removes both.
const wchar_t kProviderKey[] = L"SOFTWARE\\SourceCodeControlProvider\\InstalledSCCProviders";
const wchar_t kProviderValue[] = L"AllFusion Harvest";
const wchar_t kProviderTarget[] = L"SOFTWARE\\VelquinTests\\HarvestProvider";

// The stand-in's arguments of an IsInSourceControl and its relatives: the
// signature of a folder with the entries given.
Rule SignatureRule(const std::string& name, const std::string& repo, const std::string& versionId,
                   const std::string& status) {
  // The trailing * lets the rule match with or without a log option after the name. The signature
  // goes into the printed output, the fourth field; the fifth, the text of the tool's log file,
  // stays empty.
  return Rule{"hsigget", "-t \"" + name + "\"*", 0, Signature(repo, versionId, {{name, status}}), ""};
}

// Answers a question about the folder itself: no file name stands between -t and -o, so the
// arguments do not tell which folder is meant. The cwd= condition does, which lets one rule list
// give \Env\src and \Env\forms to different folders.
Rule FolderSignatureRule(const std::string& cwdPattern, const std::string& repo) {
  return Rule{"hsigget", "-t -o *", 0, Signature(repo, "0"), "", "cwd=" + cwdPattern};
}

// Every login carries the password, right after the user, and each tool
// read it whole (the stand-in's own record of what followed -pw).
testing::AssertionResult EveryLoginCarriesThePassword(const std::vector<Call>& calls,
                                                      const std::vector<std::string>& passwords) {
  // Counts the runs that log in, so that runs without -usr, such as hsigget, are passed over. Both
  // lists must cover the same span of runs, because the counts are compared at the end.
  size_t logins = 0;
  for (const Call& call : calls) {
    if (!Contains(call.args, "-usr ")) continue;
    ++logins;
    if (!Contains(call.args, " -pw \"********\"")) return testing::AssertionFailure() << call.args;
  }
  // A tool that received no readable password would leave no entry, so three passwords for four
  // logins fail here even if those three are right.
  if (passwords.size() != logins)
    return testing::AssertionFailure() << passwords.size() << " passwords read for " << logins << " logins";
  for (const std::string& password : passwords)
    if (password != "s3cret-pw") return testing::AssertionFailure() << "read as " << password;
  return testing::AssertionSuccess();
}

class HarvestAdaptorTest : public HarvestTest {
 protected:
  // The registry values outlive the process, so they are removed whether or not the test wrote
  // them; deleting a value that is not there merely returns an error, which is ignored. Of the two
  // process variables only CA_SCM_HOME is cleared here.
  void TearDown() override {
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kProviderKey, kProviderValue);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kProviderTarget);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Environment", L"HARVESTHOME");
    SetEnvironmentVariableW(L"CA_SCM_HOME", nullptr);
    HarvestTest::TearDown();
  }
  // Scans with a host of its own, one folder above the test folder, so the answer does not depend
  // on what the fixture's host has loaded. An empty module path means that the scan accepted no
  // Harvest adaptor.
  bool Installed() {
    CScmHost probe;
    probe.Scan(ScmWithoutBackslash(TestFolder() + L".."), L"Harvest");
    return !probe.ConfiguredModule().IsEmpty();
  }
  // Whether a tool of the client home was started by IsInSourceControl.
  bool ToolRuns(const CString& file) {
    // The adaptor is loaded afresh for each question, so the registry and environment as they
    // stand now decide where the tools come from. Call it with the adaptor unloaded; it leaves it
    // unloaded again. The answer of IsInSourceControl is ignored, since only the recorded hsigget
    // run matters.
    ClearCalls();
    Load(true);
    CString message;
    adaptor->IsInSourceControl(file, &message);
    bool ran = !CallsOf(Calls(), "hsigget").empty();
    Unload();
    return ran;
  }
  // Answers the file-list dialog with OK once it is up; its rows go to rows.
  std::unique_ptr<vqtest::DialogDriver> Confirm(const std::wstring& caption, std::wstring* rows = nullptr,
                                                std::function<void(HWND)> more = nullptr) {
    // The rows are read before the extra step acts, so they show the list as it was offered. The
    // lambda keeps the bare pointer, so the string must live until the dialog has been answered.
    // OK comes last and lets the operation go on.
    return Drive(caption, [rows, more](HWND dialog) {
      if (rows) *rows = ListRows(GetDlgItem(dialog, IDC_HV_LIST));
      if (more) more(dialog);
      Click(dialog, IDOK);
    });
  }
  // Has no trailing backslash, so callers add one before a file name. The settings test checks
  // that the adaptor arrives at the same path and that the folder exists after a load.
  CString WorkFolder() const { return TestFolder() + L"Harvest"; }
};

}  // namespace

TEST_F(HarvestAdaptorTest, TheClientHomeIsLookedForInItsOrder) {
  CString home = TestFolder() + L"harvest-home";
  // A home without the tools. Where one source names it and another names the real home, ToolRuns
  // is true only if the real one won, and that is how the steps below establish the order.
  CString empty = Folder(L"empty-home", false);
  CString file = WriteFile(L"ws\\src\\a.xml", "<Form/>\n");
  Folder(L"ws\\src");

  // The process's environment alone: found, but no key named the client.
  ASSERT_TRUE(Installed());
  Load(true);
  EXPECT_EQ(0, adaptor->RegisteredClient) << "the machine's environment key opened without the client's home";
  Unload();
  EXPECT_TRUE(ToolRuns(file));

  // The provider's key comes first: with the process's variable naming an
  // empty home the tools still come from the provider's.
  {
    CScmRegKey provider(HKEY_LOCAL_MACHINE, kProviderKey, TRUE);
    // Writing below HKEY_LOCAL_MACHINE needs rights that an ordinary account lacks, so the test
    // stops here instead of failing later with misleading results.
    ASSERT_TRUE(provider.IsOpen()) << "the machine keys can be written here";
    WriteRegString(provider, REG_SZ, kProviderValue, kProviderTarget);
    CScmRegKey target(HKEY_LOCAL_MACHINE, kProviderTarget, TRUE);
    WriteRegString(target, REG_SZ, L"CA_SCM_HOME", home);
  }
  SetEnvironmentVariableW(L"HARVESTHOME", empty);
  Load(true);
  EXPECT_EQ(1, adaptor->RegisteredClient) << "found under the provider's key";
  Unload();
  EXPECT_TRUE(ToolRuns(file));

  // The user's environment key comes before the process's variables.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kProviderTarget);
  {
    // The provider value still stands, but the key it points to has just been deleted. The search
    // therefore also has to get past a provider entry that leads nowhere before it reaches the
    // user's key.
    CScmRegKey user(HKEY_CURRENT_USER, L"Environment", TRUE);
    WriteRegString(user, REG_SZ, L"HARVESTHOME", home);
  }
  EXPECT_TRUE(ToolRuns(file));
  RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Environment", L"HARVESTHOME");
  // The counterpart of the check before: with the user's value gone the same call finds no tool,
  // so it was that value which supplied the home.
  EXPECT_FALSE(ToolRuns(file)) << "the process's variable names the empty home now";

  // CA_SCM_HOME when HARVESTHOME is missing; nothing at all: not installed.
  SetEnvironmentVariableW(L"HARVESTHOME", nullptr);
  SetEnvironmentVariableW(L"CA_SCM_HOME", home);
  EXPECT_TRUE(Installed());
  EXPECT_TRUE(ToolRuns(file));
  SetEnvironmentVariableW(L"CA_SCM_HOME", nullptr);
  EXPECT_FALSE(Installed());
  // Puts the real home back, because TearDown resets CA_SCM_HOME but leaves this variable alone.
  SetEnvironmentVariableW(L"HARVESTHOME", home);
}

TEST_F(HarvestAdaptorTest, TheSettingsAreReadOnceAndThePasswordStaysProtected) {
  {
    // The values have to be in place before Load, since the adaptor's properties are compared with
    // them straight after it.
    CScmRegKey setting(HKEY_CURRENT_USER, SettingsKey(), TRUE);
    WriteRegString(setting, REG_SZ, L"User", L"bob");
    WriteRegString(setting, REG_SZ, L"Password", L"legacy-clear");
    WriteRegString(setting, REG_SZ, L"Pw Saved", L"true");
  }
  Load(false);
  EXPECT_EQ(CString(kTestKey) + L"\\Harvest\\Setting", adaptor->RegistryKey);
  EXPECT_EQ(L"bob", adaptor->User);
  EXPECT_EQ(L"legacy-clear", adaptor->Password) << "a value stored in the clear is read as it stands";
  EXPECT_EQ(1, adaptor->PasswordSaved) << "\"true\" in any case";
  EXPECT_EQ(L"Check In Items", adaptor->CheckInProcess);
  EXPECT_EQ(TestFolder() + L"Harvest", adaptor->WorkFolder);
  EXPECT_TRUE(ScmFolderExists(adaptor->WorkFolder));
  const int* flags = host.Capabilities();
  ASSERT_NE(nullptr, flags);
  // One flag per capability in index order; index 6 is the one expected to be off. Should
  // SCM_CAP_COUNT grow, the entries not listed here become 0, so a new capability that the adaptor
  // supports fails until it is added.
  const int expected[SCM_CAP_COUNT] = {1, 1, 1, 1, 1, 1, 0, 1, 1};
  for (int i = 0; i < SCM_CAP_COUNT; ++i) EXPECT_EQ(expected[i], flags[i]) << i;

  CString file = WriteFile(L"ws\\a.xml", "x", true);
  // The answers are 1 for a read-only file, 0 for a writable one and -1 for a file that does not
  // exist. The undo test relies on the 1 as well.
  EXPECT_EQ(1, adaptor->GetFileAttribute(file, 0));
  SetFileAttributesW(file, FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(0, adaptor->GetFileAttribute(file, 0));
  EXPECT_EQ(-1, adaptor->GetFileAttribute(work + L"missing.xml", 0));
  EXPECT_EQ(1, adaptor->GetFileState(file, nullptr));
  adaptor->User = L"bob";
  EXPECT_EQ(0, adaptor->SetProject(L"", L"C:\\p", L"C:\\p\\s.xml"));
  EXPECT_EQ(1, adaptor->SetProject(L"proj", L"C:\\p\\", L"C:\\p\\s.xml"));
  EXPECT_EQ(L"C:\\p", adaptor->ProjectFolder);
}

TEST_F(HarvestAdaptorTest, TheRunnerAddsOneLogOptionAndReportsBadExitCodes) {
  CString file = WriteFile(L"ws\\src\\a.xml", "<Form/>\n");
  Folder(L"ws\\src");
  SetRules({SignatureRule("a.xml", "\\Env\\src", "11", "N")});
  Load(true);
  CString message;
  EXPECT_EQ(1, adaptor->IsInSourceControl(file, &message));
  adaptor->LegacyWindows = 1;
  EXPECT_EQ(1, adaptor->IsInSourceControl(file, &message));
  std::vector<Call> calls = CallsOf(Calls(), "hsigget");
  ASSERT_EQ(2u, calls.size()) << Describe(Calls());
  // The whole argument string is compared, not a part of it, so a second log option or a stray
  // space would show. The log lies in the adaptor's work folder, not in the folder the tool runs
  // in.
  EXPECT_EQ("-t \"a.xml\" -o \"" + Utf8(WorkFolder()) + "\\Result.nxd\"", calls[0].args);
  EXPECT_EQ(Utf8(ScmWithoutBackslash(work + L"ws\\src")), calls[0].cwd) << "run in the file's folder";
  EXPECT_EQ("-t \"a.xml\"", calls[1].args) << "no log option on an older Windows";

  // hsql: with an older Windows its own log option only while the client
  // was not found under a key; none otherwise.
  std::string query = "*WHERE VERSIONOBJID = 11*";
  SetRules({SignatureRule("a.xml", "\\Env\\src", "11", "N")});
  ClearCalls();
  // Both properties are set by hand to walk through three combinations: older Windows without a
  // registered client, older Windows with one, and a current Windows with one.
  adaptor->RegisteredClient = 0;
  adaptor->ShowHistory(file, &message);
  adaptor->RegisteredClient = 1;
  adaptor->ShowHistory(file, &message);
  adaptor->LegacyWindows = 0;
  adaptor->ShowHistory(file, &message);
  // Keeps just the queries for version 11, the id given in the signature rule, so other hsql runs
  // made by ShowHistory do not upset the count.
  std::vector<Call> hsql;
  for (const Call& call : CallsOf(Calls(), "hsql"))
    if (Contains(call.sql, "WHERE VERSIONOBJID = 11")) hsql.push_back(call);
  // Without a log file and with nothing printed the query runs once more.
  ASSERT_EQ(4u, hsql.size()) << Describe(Calls());
  std::string sqlLog = "-o \"" + Utf8(WorkFolder()) + "\\Result_SQL.nxd\"";
  EXPECT_EQ(1u, Count(hsql[0].args, " -o ")) << hsql[0].args;
  EXPECT_TRUE(Contains(hsql[0].args, sqlLog)) << hsql[0].args;
  // The four runs come from three calls. The first and the third name a log file and run once
  // each. The second runs without a log option and gets nothing printed, so its query is repeated:
  // 1 + 2 + 1, which makes entries 1 and 2 the pair without -o.
  EXPECT_EQ(0u, Count(hsql[1].args, " -o ")) << hsql[1].args;
  EXPECT_EQ(0u, Count(hsql[2].args, " -o ")) << hsql[2].args;
  EXPECT_EQ(1u, Count(hsql[3].args, " -o ")) << hsql[3].args;
  EXPECT_TRUE(Contains(hsql[3].args, sqlLog)) << hsql[3].args;
  EXPECT_TRUE(EveryLoginCarriesThePassword(Calls(), LoginPasswords()));
  EXPECT_EQ(0, boxes->Count());

  // Exit codes 0, 3 and 259 pass; any other shows the command, masked.
  for (int code : {3, 259, 5}) {
    // The output is the same good signature in every round, so the exit code is the only
    // difference. No box had been shown before the loop, so the single one counted after it
    // belongs to 5, the last code.
    SetRules({Rule{"hsigget", "*", code, Signature("\\Env\\src", "11", {{"a.xml", "N"}}), ""}});
    adaptor->IsInSourceControl(file, &message);
  }
  ASSERT_EQ(1, boxes->Count());
  std::wstring box = boxes->LastText();
  EXPECT_NE(std::wstring::npos, box.find(L"hsigget -t \"a.xml\"")) << box;
  EXPECT_NE(std::wstring::npos, box.find(L"return [5: ")) << box;
  // hsigget carries no login, so masking can be checked only on a tool such as hsql. Each failing
  // ShowHistory adds one box, which takes the count from 1 to 2 and then to 3.
  SetRules({Rule{"hsql", "*", 7, "", ""}});
  adaptor->ShowHistory(file, &message);
  ASSERT_EQ(2, boxes->Count());
  box = boxes->LastText();
  EXPECT_NE(std::wstring::npos, box.find(L"-pw \"********\"")) << box;
  EXPECT_EQ(std::wstring::npos, box.find(L"s3cret-pw")) << box;
  // A password with quotes stands escaped on the command line: masked there too.
  adaptor->Password = L"q\"uote \"pw\"";
  adaptor->ShowHistory(file, &message);
  ASSERT_EQ(3, boxes->Count());
  box = boxes->LastText();
  EXPECT_NE(std::wstring::npos, box.find(L"-pw \"********\"")) << box;
  EXPECT_EQ(std::wstring::npos, box.find(L"uote")) << box;
  EXPECT_EQ(std::wstring::npos, message.Find(L"uote")) << message.GetString();
}

TEST_F(HarvestAdaptorTest, QueriesAreReadAsRecordsAndRetriedWithoutLog) {
  CString file = WriteFile(L"ws\\src\\a.xml", "local text\n");
  Folder(L"ws\\src");
  // The rules form a chain. The signature gives version id 4711, and the first query turns it into
  // item 55, which must be trimmed of its blanks to match "ITEMOBJID = 55 " in the second. That
  // one answers 3, and the later "VERSION = 9" must not replace it, since the hco rule and its -vn
  // 3 expect the first value.
  SetRules({SignatureRule("a.xml", "\\Env\\src", "4711", "N"), FolderSignatureRule("*", "\\Env\\src"),
            // No log file and nothing printed: hsql is run again without its log option.
            Rule{"hsql", "*WHERE VERSIONOBJID = 4711*", 0, "", Rows({{{"ITEMOBJID", "   55  "}}}), "nolog"},
            Rule{"hsql", "*MAX(TO_NUMBER(MAPPEDVERSION)) AS VERSION*WHERE ITEMOBJID = 55 *", 0, "",
                 Rows({{{"VERSION", "3"}}}) + "VERSION = 9\n"},
            Rule{"hco", "\"a.xml\"*-vn 3 -nt -br*", 0, kCheckedOut, ""}});
  Load(true);
  CString message;
  EXPECT_EQ(SCM_DONE, adaptor->ShowDifferences(file, &message));
  std::vector<Call> calls = Calls();
  std::vector<Call> byVersion;
  for (const Call& call : CallsOf(calls, "hsql"))
    if (Contains(call.sql, "VERSIONOBJID = 4711")) byVersion.push_back(call);
  ASSERT_EQ(2u, byVersion.size()) << Describe(calls);
  EXPECT_TRUE(Contains(byVersion[0].args, "Result_SQL.nxd"));
  // The "nolog" option leaves the first run without a log file, so the adaptor asks again without
  // -o and takes the rows from what is printed. Both runs carry the same SQL; only the log option
  // differs.
  EXPECT_FALSE(Contains(byVersion[1].args, " -o ")) << byVersion[1].args;

  std::vector<Call> hco = CallsOf(calls, "hco");
  ASSERT_EQ(1u, hco.size()) << Describe(calls);
  // The repository path comes from the signature. The fetch goes to the work folder and not to the
  // file's own folder, so a comparison does not overwrite the user's changes.
  EXPECT_TRUE(Contains(hco[0].args, "-vp \"\\Env\\src\"")) << hco[0].args;
  EXPECT_TRUE(Contains(hco[0].args, "-pn \"Check Out for Browse\" -cp \"" + Utf8(WorkFolder()) + "\"")) << hco[0].args;
  std::vector<Call> diff = CallsOf(calls, "vdiff2");
  ASSERT_EQ(1u, diff.size()) << Describe(calls);
  // The repository version stands first and the user's file second. Both lie in the work folder,
  // so the local one is copied under the prefix Copy_ to keep it apart from the fetched a.xml.
  EXPECT_EQ(0u, diff[0].args.find("\"" + Utf8(WorkFolder()) + "\\a.xml\" \"" + Utf8(WorkFolder()) + "\\Copy_a.xml\" "))
      << diff[0].args;
  EXPECT_EQ("local text\n", scmtest::ReadBytes(WorkFolder() + L"\\Copy_a.xml"));
  EXPECT_EQ(L"", message);

  // A second comparison replaces the earlier copy; a file without a normal
  // version runs no hco.
  WriteFile(L"ws\\src\\a.xml", "changed\n");
  EXPECT_EQ(SCM_DONE, adaptor->ShowDifferences(file, &message));
  EXPECT_EQ("changed\n", scmtest::ReadBytes(WorkFolder() + L"\\Copy_a.xml"));
  // In SQL an aggregate such as MAX yields one row even when nothing matches, with an empty value.
  // A record with an empty VERSION must therefore count as no version, and there is no number to
  // pass to hco after -vn.
  SetRules({SignatureRule("a.xml", "\\Env\\src", "4711", "N"),
            Rule{"hsql", "*WHERE VERSIONOBJID = 4711*", 0, "", Rows({{{"ITEMOBJID", "55"}}})},
            Rule{"hsql", "*AS VERSION*", 0, "", Rows({{{"VERSION", ""}}})}});
  ClearCalls();
  EXPECT_EQ(SCM_NOT_SUPPORTED, adaptor->ShowDifferences(file, &message));
  EXPECT_TRUE(CallsOf(Calls(), "hco").empty()) << Describe(Calls());
}

TEST_F(HarvestAdaptorTest, AComparisonWhoseFetchOrQueryFailedAnswersNoWithTheToolsWords) {
  CString file = WriteFile(L"ws\\src\\a.xml", "local text\n");
  Folder(L"ws\\src");
  Load(true);
  // The rules common to the cases: they lead from the file to item 55. Each case then adds its own
  // answer for the version query and, where a fetch is expected, for hco.
  const std::vector<Rule> found = {SignatureRule("a.xml", "\\Env\\src", "4711", "N"),
                                   Rule{"hsql", "*WHERE VERSIONOBJID = 4711*", 0, "", Rows({{{"ITEMOBJID", "55"}}})}};
  const Rule version{"hsql", "*AS VERSION*", 0, "", Rows({{{"VERSION", "3"}}})};
  struct Case {
    const char* what;
    std::vector<Rule> rules;
    int result;
    const wchar_t* words;  // in the message
    bool fetches;
  };
  // The result tells how far the comparison got. Once hco has run and left no file, the answer is
  // SCM_FAILED with the tool's output in the message. Without a usable version hco is not started
  // and the answer is SCM_NOT_SUPPORTED. In the last case exit code 2 rules out the output,
  // although it reads like a proper row.
  const Case cases[] = {
      {"hco refuses", {version, Rule{"hco", "*", 5, "E03020017: no access to the version\n", "", "nofiles"}}, SCM_FAILED,
       L"E03020017: no access to the version", true},
      {"hco ends well but fetches nothing", {version, Rule{"hco", "*", 0, kCheckedOut, "", "nofiles"}}, SCM_FAILED,
       L"Checkout has been executed successfully.", true},
      {"hsql fails with a text that looks like rows",
       {Rule{"hsql", "*AS VERSION*", 2, "", Rows({{{"VERSION", "ORA-00942"}}})}}, SCM_NOT_SUPPORTED, L"", false},
  };
  for (const Case& c : cases) {
    std::vector<Rule> rules = found;
    rules.insert(rules.end(), c.rules.begin(), c.rules.end());
    SetRules(rules);
    ClearCalls();
    // A copy from an earlier fetch is in the way.
    CString stale = WorkFolder() + L"\\a.xml";
    // If this file stayed in place, an hco that fetched nothing would seem to have worked and the
    // old text would be compared. The adaptor has to delete it before the fetch, which the last
    // check of the loop confirms.
    scmtest::WriteBytes(stale, "stale repository text\n");
    CString message;
    EXPECT_EQ(c.result, adaptor->ShowDifferences(file, &message)) << c.what;
    if (*c.words) EXPECT_NE(-1, message.Find(c.words)) << c.what << ": " << message.GetString();
    EXPECT_EQ(-1, message.Find(L"s3cret-pw")) << c.what;
    std::vector<Call> calls = Calls();
    EXPECT_EQ(c.fetches ? 1u : 0u, CallsOf(calls, "hco").size()) << c.what << Describe(calls);
    EXPECT_TRUE(CallsOf(calls, "vdiff2").empty()) << c.what << ": nothing to compare. " << Describe(calls);
    if (c.fetches) EXPECT_FALSE(ScmFileExists(stale)) << c.what << ": the stale copy is gone";
  }
}

TEST_F(HarvestAdaptorTest, SignaturesTellTheStateOfFiles) {
  CString form = WriteFile(L"ws\\src\\form.xml", "f");
  CString main = WriteFile(L"ws\\src\\main.xml", "m");
  CString loose = WriteFile(L"ws\\loose\\x.xml", "x");
  CString readme = WriteFile(L"ws\\src\\readme", "r");
  CString src = Folder(L"ws\\src");
  // The status R marks a reserved file and N one that is not. Both files get this same text, so
  // IsCheckedOut has to find the line of the file it was asked about: 1 for form.xml and 0 for
  // main.xml.
  std::string both = Signature("\\Env\\src", "5", {{"form.xml", "R"}, {"main.xml", "N"}});
  SetRules({Rule{"hsigget", "-t \"form.xml\"*", 0, both, ""}, Rule{"hsigget", "-t \"main.xml\"*", 0, both, ""},
            Rule{"hsigget", "-t \"readme.\"*", 0, "readme. is not in the signature\n", ""}});
  Load(true);
  EXPECT_EQ(1, adaptor->IsCheckedOut(form, 1));
  EXPECT_EQ(0, adaptor->IsCheckedOut(main, 1));
  EXPECT_EQ(0, adaptor->IsCheckedOut(src, 1)) << "a folder";
  CString message;
  EXPECT_EQ(0, adaptor->IsInSourceControl(readme, &message));
  EXPECT_NE(-1, message.Find(L"not in the")) << "hsigget's output stays in the message";
  EXPECT_EQ(1, adaptor->IsInSourceControl(src, &message));
  // Unlike ws\src, this folder was made only by writing a file into it, not through Folder. The
  // adaptor then finds no signature file and says so for a folder, while a file in the same place
  // gets no message.
  EXPECT_EQ(0, adaptor->IsInSourceControl(ScmFolderPart(loose), &message));
  EXPECT_NE(-1, message.Find(L"The signature file for path \"")) << message.GetString();
  message.Empty();
  EXPECT_EQ(0, adaptor->IsInSourceControl(loose, &message));
  EXPECT_EQ(L"", message) << "a file without signature gets no message";
  EXPECT_EQ(0, adaptor->IsInSourceControl(work + L"gone.xml", &message));
  EXPECT_EQ(L"the file(dir) does not exist.", message);
  // With the client found under a key the file's own line must be there.
  adaptor->RegisteredClient = 1;
  SetRules({Rule{"hsigget", "*", 0, Signature("\\Env\\src", "5", {{"other.xml", "R"}}), ""}});
  EXPECT_EQ(0, adaptor->IsInSourceControl(form, &message));
  EXPECT_TRUE(Contains(Describe(Calls()), "readme.")) << "a name without extension is asked about with a dot";
  // The tool's log file is read whole: an entry after its first 4096 bytes counts.
  adaptor->RegisteredClient = 0;
  std::string longLog = Signature("\\Env\\src", "5");
  for (int i = 0; longLog.size() < 6000; ++i) longLog += "\tfiller" + std::to_string(i) + ".xml\tN\n";
  // Nothing is printed this time, so the entry can come only from the log text. The filler lines
  // take it past 6000 bytes before the line for form.xml is added at the end.
  SetRules({Rule{"hsigget", "-t \"form.xml\"*", 0, "", longLog + "\tform.xml\tR\n"}});
  EXPECT_EQ(1, adaptor->IsCheckedOut(form, 1));

  // Checked-out files: the user's reserved items of each folder's map file.
  scmtest::WriteBytes(src + L"\\Harvest.nxd",
                      "D/812=\\Env\\src\r\nC=\r\n901/form.xml/alice/3/R\r\n902/main.xml/bob/2/R\r\n"
                      "903/util.js/alice/1/N\r\n");
  // The array serves both ways: it goes in with folders and comes back with files. An item counts
  // only if it belongs to the user and is reserved, so 901 stays, 902 belongs to bob and 903 has
  // status N. The folder without a map file adds nothing.
  CStringArray folders;
  folders.Add(src);
  folders.Add(Folder(L"ws\\nomap"));
  EXPECT_EQ(1, adaptor->GetCheckedOutFiles(&folders));
  ASSERT_EQ(1, folders.GetSize());
  EXPECT_EQ(src + L"\\form.xml", folders[0]);
}

TEST_F(HarvestAdaptorTest, ACheckOutRunsOneHcoPerFolderAndRebuildsTheirMapFiles) {
  CString a = WriteFile(L"ws\\src\\a.xml", "a");
  CString b = WriteFile(L"ws\\src\\b.xml", "b");
  CString f = WriteFile(L"ws\\forms\\f.xml", "f");
  CString src = Folder(L"ws\\src");
  CString forms = Folder(L"ws\\forms");
  std::string srcSig = Signature("\\Env\\src", "1", {{"a.xml", "N"}, {"b.xml", "N"}});
  // The pattern ?.xml would match f.xml too, so the cwd condition ties it to the src folder. The
  // later hsql rules work in pairs: a folder name gives its id, 812 or 813, and a query by that id
  // as parent lists the items from which the map file is written.
  SetRules({Rule{"hsigget", "-t \"?.xml\"*", 0, srcSig, "", "cwd=*\\src"},
            Rule{"hsigget", "-t \"f.xml\"*", 0, Signature("\\Env\\forms", "1", {{"f.xml", "N"}}), ""},
            FolderSignatureRule("*\\src", "\\Env\\src"), FolderSignatureRule("*\\forms", "\\Env\\forms"),
            Rule{"hco", "*-vp \"\\Env\\src\"*-up  -pn \"Check Out for Update\"*", 0, kCheckedOut, "",
                 "password=s3cret-pw"},
            Rule{"hco", "*-vp \"\\Env\\forms\"*", 0, kCheckedOut, "", "password=s3cret-pw"},
            Rule{"hsql", "*PARENTOBJID = 100 AND ITEMNAME = 'src' AND ITEMTYPE = 0*", 0, "",
                 Rows({{{"MAX(TO_NUMBER(ITEMOBJID))", "812"}}})},
            Rule{"hsql", "*PARENTOBJID = 100 AND ITEMNAME = 'forms' AND ITEMTYPE = 0*", 0, "",
                 Rows({{{"MAX(TO_NUMBER(ITEMOBJID))", "813"}}})},
            Rule{"hsql", "*AND PARENTOBJID = 812 *", 0, "",
                 Rows({{{"ITEMOBJID", "901"}, {"ITEMNAME", "a.xml"}, {"ITEMTYPE", "File"}, {"MODI_USER", "alice"},
                        {"VERSION", "2"}, {"VER_STATUS", "R"}},
                       {{"ITEMOBJID", "950"}, {"ITEMNAME", "sub"}, {"ITEMTYPE", "Folder"}, {"MODI_USER", "alice"},
                        {"VERSION", "1"}, {"VER_STATUS", "N"}},
                       {{"ITEMOBJID", "951"}, {"ITEMNAME", "..\\..\\evil.xml"}, {"ITEMTYPE", "File"},
                        {"MODI_USER", "mallory"}, {"VERSION", "1"}, {"VER_STATUS", "N"}},
                       {{"ITEMOBJID", "902"}, {"ITEMNAME", "b.xml"}, {"ITEMTYPE", "File"}, {"MODI_USER", "alice"},
                        {"VERSION", "1"}, {"VER_STATUS", "R"}}})},
            Rule{"hsql", "*AND PARENTOBJID = 813 *", 0, "",
                 Rows({{{"ITEMOBJID", "903"}, {"ITEMNAME", "f.xml"}, {"ITEMTYPE", "File"}, {"MODI_USER", "alice"},
                        {"VERSION", "4"}, {"VER_STATUS", "R"}}})}});
  Load(true);
  std::wstring rows;
  // The driver is set up before the operation is called, because CheckOut does not return until
  // its dialog has been answered.
  auto dialog = Confirm(L"Check out", &rows);
  CStringArray paths;
  paths.Add(a);
  paths.Add(b);
  paths.Add(f);
  CString message;
  EXPECT_EQ(SCM_DONE, adaptor->CheckOut(&paths, &message, 0, 1));
  EXPECT_FALSE(dialog->TimedOut());
  EXPECT_EQ(std::wstring(f.GetString()) + L"|" + a.GetString() + L"|" + b.GetString() + L"|", rows)
      << "the list is sorted by path";
  std::vector<Call> calls = Calls();
  std::vector<Call> hco = CallsOf(calls, "hco");
  // Three files in two folders make two runs. They follow the sorted list, so forms comes before
  // src although f.xml was passed last, and a.xml and b.xml share one command line.
  ASSERT_EQ(2u, hco.size()) << Describe(calls);
  EXPECT_TRUE(Contains(hco[0].args, "-cp \"" + Utf8(forms) + "\"")) << hco[0].args;
  EXPECT_EQ(0u, hco[0].args.find("\"f.xml\" ")) << hco[0].args;
  EXPECT_EQ(0u, hco[1].args.find("\"a.xml\" \"b.xml\" ")) << hco[1].args;
  EXPECT_TRUE(Contains(hco[1].args, "-cp \"" + Utf8(src) + "\" -op pc -r")) << hco[1].args;
  EXPECT_TRUE(Contains(hco[1].args, "-b \"broker1\" -en \"Env\" -st \"Development\" -p \"PKG-1\"")) << hco[1].args;
  EXPECT_TRUE(Contains(hco[1].args, "-usr alice -pw \"********\" ")) << hco[1].args;
  EXPECT_TRUE(EveryLoginCarriesThePassword(calls, LoginPasswords()));
  EXPECT_EQ(3, paths.GetSize());
  EXPECT_NE(-1, message.Find(L"Checkout has been executed successfully."));

  // Each item becomes one line of id, name, user, version and status, so the row for a.xml reads
  // 901/a.xml/alice/2/R. Of the four rows returned two remain: 950 is a folder, and the name of
  // 951 contains a path.
  EXPECT_EQ("D/812=\\Env\\src\r\nC=\r\n901/a.xml/alice/2/R\r\n902/b.xml/alice/1/R\r\n",
            scmtest::ReadBytes(src + L"\\Harvest.nxd"))
      << "folders and names that would leave the folder are left out";
  EXPECT_EQ("D/813=\\Env\\forms\r\nC=\r\n903/f.xml/alice/4/R\r\n", scmtest::ReadBytes(forms + L"\\Harvest.nxd"));
  EXPECT_TRUE(GetFileAttributesW(src + L"\\Harvest.nxd") & FILE_ATTRIBUTE_HIDDEN);

  // Files reserved already are not offered: nothing is left, no dialog.
  SetRules({Rule{"hsigget", "*", 0, Signature("\\Env\\src", "1", {{"a.xml", "R"}}), ""}});
  paths.RemoveAll();
  paths.Add(a);
  EXPECT_EQ(SCM_NOT_SUPPORTED, adaptor->CheckOut(&paths, &message, 0, 1));
}

TEST_F(HarvestAdaptorTest, AMapFileWithoutAnIntegerIdChangesNoQuery) {
  CString src = Folder(L"ws\\src");
  CString a = WriteFile(L"ws\\src\\a.xml", "a");
  CString other = Folder(L"ws\\other");
  WriteFile(L"ws\\other\\o.xml", "o");
  // The id is written into SQL as a bare number. Taken as it stands, this text would turn a
  // condition on one parent into "7 OR 1=1", which is true for every row. The adaptor must
  // therefore accept only an integer and otherwise leave out the query. The second map file covers
  // the other case, with no D line at all.
  scmtest::WriteBytes(src + L"\\Harvest.nxd", "D/7 OR 1=1=\\Env\\src\r\nC=\r\n901/a.xml/alice/2/N\r\n");
  scmtest::WriteBytes(other + L"\\Harvest.nxd", "C=\r\n904/o.xml/alice/1/N\r\n");
  SetRules({FolderSignatureRule("*", "\\Env\\src"), Rule{"hco", "*", 0, kCheckedOut, ""}});
  Load(true);
  std::wstring rows;
  auto dialog = Confirm(L"Get Last Version", &rows);
  // Folders are passed here instead of files; the adaptor expands them to the items named in their
  // map files. Items with status N are offered, as getting a version needs no reservation.
  CStringArray paths;
  paths.Add(src);
  paths.Add(other);
  CString message;
  EXPECT_EQ(SCM_DONE, adaptor->GetLatestVersion(&paths, &message));
  EXPECT_EQ(std::wstring((other + L"\\o.xml").GetString()) + L"|" + (src + L"\\a.xml").GetString() + L"|", rows)
      << "the map files' items are offered";
  std::vector<Call> calls = Calls();
  EXPECT_EQ(2u, CallsOf(calls, "hco").size()) << Describe(calls);
  for (const Call& call : CallsOf(calls, "hco")) EXPECT_TRUE(Contains(call.args, "-nt -br  -pn \"Check Out for Browse\""));
  EXPECT_TRUE(CallsOf(calls, "hsql").empty()) << "neither map file gave an id to query with:" << Describe(calls);
  EXPECT_EQ("D/7 OR 1=1=\\Env\\src\r\nC=\r\n901/a.xml/alice/2/N\r\n", scmtest::ReadBytes(src + L"\\Harvest.nxd"))
      << "the map file is left as it was";
}

TEST_F(HarvestAdaptorTest, UndoReleasesThenFetchesReadOnlyCopies) {
  CString a = WriteFile(L"ws\\src\\a.xml", "mine");
  CString src = Folder(L"ws\\src");
  // The release goes through hci with -ro and the check-in process, and only then does hco fetch
  // with -br. The file unknown.xml lies in the same folder but matches none of the signature rules
  // for files, so it does not count as reserved.
  SetRules({SignatureRule("a.xml", "\\Env\\src", "1", "R"),
            FolderSignatureRule("*", "\\Env\\src"),
            Rule{"hci", "\"a.xml\"  -b*-vp \"\\Env\\src\" -usr \"alice\" -pw \"********\" -pn \"Check In Items\"*-ro*", 0,
                 kCheckedIn, "", "password=s3cret-pw"},
            Rule{"hco", "\"a.xml\"*-br *", 0, kCheckedOut, ""}});
  Load(true);
  std::wstring rows, keepText, caption;
  auto dialog = Confirm(L"Undo Checkout", &rows, [&](HWND d) {
    keepText = Text(d, IDC_HV_KEEP);
    caption = vqtest::WindowText(d);
  });
  CStringArray paths;
  paths.Add(a);
  paths.Add(WriteFile(L"ws\\src\\unknown.xml", "u"));
  CString message;
  EXPECT_EQ(SCM_DONE, adaptor->UndoCheckOut(&paths, &message, 0, 1));
  EXPECT_EQ(std::wstring(a.GetString()) + L"|", rows) << "only reserved files are listed";
  EXPECT_EQ(L"Keep Change : release only, do not get previous version.", keepText);
  std::vector<Call> calls = Calls();
  ASSERT_GE(calls.size(), 2u);
  std::vector<Call> tools;
  for (const Call& call : calls)
    if (call.tool == "hci" || call.tool == "hco") tools.push_back(call);
  // Signature and query runs are filtered out so that the order of the two changing tools stands
  // alone. The release has to come first, because a refused one must not lead to a fetch that
  // replaces the user's file.
  ASSERT_EQ(2u, tools.size()) << Describe(calls);
  EXPECT_EQ("hci", tools[0].tool);
  EXPECT_EQ("hco", tools[1].tool);
  EXPECT_TRUE(Contains(tools[1].args, "-cp \"" + Utf8(src) + "\"")) << tools[1].args;
  EXPECT_EQ(1, adaptor->GetFileAttribute(a, 0)) << "fetched again read-only";

  // A release that the tool refused answers 2 and fetches nothing.
  SetRules({SignatureRule("a.xml", "\\Env\\src", "1", "R"), Rule{"hci", "*", 0, "E03020012: Not reserved.\n", ""}});
  ClearCalls();
  auto again = Confirm(L"Undo Checkout");
  paths.RemoveAll();
  paths.Add(a);
  // The tool ended with 0 here, so a good exit code is not enough: without the words of success
  // the release counts as refused.
  EXPECT_EQ(SCM_NOT_SUPPORTED, adaptor->UndoCheckOut(&paths, &message, 0, 1));
  EXPECT_TRUE(CallsOf(Calls(), "hco").empty()) << Describe(Calls());
}

TEST_F(HarvestAdaptorTest, ACheckInListsReservedFilesComparesOneAndTakesTheCommentAsOneArgument) {
  CString a = WriteFile(L"ws\\src\\a.xml", "mine a\n");
  CString b = WriteFile(L"ws\\src\\b.xml", "mine b\n");
  CString c = WriteFile(L"ws\\src\\c.xml", "mine c\n");
  Folder(L"ws\\src");
  // All three files share version id 61, which leads through item 901 to version 5. That number
  // appears both in the -vn 5 of the fetch and in the name of the fetched copy, V_5_a.xml.
  std::string reserved = Signature("\\Env\\src", "61", {{"a.xml", "R"}, {"b.xml", "R"}, {"c.xml", "R"}});
  SetRules({Rule{"hsigget", "-t \"?.xml\"*", 0, reserved, ""}, FolderSignatureRule("*", "\\Env\\src"),
            Rule{"hsql", "*WHERE VERSIONOBJID = 61*", 0, "", Rows({{{"ITEMOBJID", "901"}}})},
            Rule{"hsql", "*AS VERSION*WHERE ITEMOBJID = 901 *", 0, "", Rows({{{"VERSION", "5"}}})},
            Rule{"hco", "\"a.xml\"*-vp \"\\Env\\src\"*-vn 5 -nt -br*", 0, kCheckedOut, ""},
            Rule{"hci", "\"a.xml\" \"c.xml\"  -b*-uk*", 0, kCheckedIn, ""}});
  Load(true);
  // Each flag starts with the opposite of what is expected, so a dialog step that did not run
  // fails both checks.
  BOOL diffAtStart = TRUE, diffWithOne = FALSE;
  std::vector<Call> compare;
  auto dialog = Confirm(L"Check In", nullptr, [&](HWND d) {
    HWND list = GetDlgItem(d, IDC_HV_LIST);
    diffAtStart = IsWindowEnabled(GetDlgItem(d, IDC_HV_LIST_DIFF));
    // The files were passed as c, a, b but are listed sorted, so row 0 is a.xml. Row 1, unchecked
    // further down, is b.xml, which is why the hci rule names only a.xml and c.xml.
    SelectRows(list, {0});
    diffWithOne = IsWindowEnabled(GetDlgItem(d, IDC_HV_LIST_DIFF));
    ClearCalls();
    Click(d, IDC_HV_LIST_DIFF);
    // The calls are read while the dialog is still open, so they hold what the Diff button started
    // and not the later check-in.
    compare = Calls();
    ListView_SetCheckState(list, 1, FALSE);
    SetText(d, IDC_HV_COMMENT, L"fixed \"the\" bug -usr eve");
    Click(d, IDC_HV_KEEP);
  });
  CStringArray paths;
  paths.Add(c);
  paths.Add(a);
  paths.Add(b);
  CString message;
  EXPECT_EQ(SCM_DONE, adaptor->CheckIn(&paths, &message, 0, 1));
  EXPECT_FALSE(diffAtStart) << "three files: no comparison";
  EXPECT_TRUE(diffWithOne);
  std::vector<Call> diff = CallsOf(compare, "vdiff2");
  ASSERT_EQ(1u, diff.size()) << Describe(compare);
  std::string wf = Utf8(WorkFolder());
  EXPECT_EQ(0u, diff[0].args.find("\"" + wf + "\\V_5_a.xml\" \"" + wf + "\\Copy_a.xml\" ")) << diff[0].args;
  EXPECT_EQ("mine a\n", scmtest::ReadBytes(WorkFolder() + L"\\Copy_a.xml"));
  std::vector<Call> hci = CallsOf(Calls(), "hci");
  ASSERT_EQ(1u, hci.size()) << Describe(Calls());
  // Each quote in the comment is escaped with a backslash, so the text stays inside one argument.
  // Otherwise it would end early and "-usr eve" would reach hci as an option of its own. The -uk
  // comes from the Keep box that was clicked.
  EXPECT_TRUE(Contains(hci[0].args, "-de \"fixed \\\"the\\\" bug -usr eve\" -op pc -uk")) << hci[0].args;

  SetRules({Rule{"hsigget", "*", 0, reserved, ""}, Rule{"hci", "*", 0, "Checkin failed.\n", ""}});
  auto failing = Confirm(L"Check In");
  paths.RemoveAll();
  paths.Add(a);
  EXPECT_EQ(SCM_NOT_SUPPORTED, adaptor->CheckIn(&paths, &message, 0, 1)) << "the tool did not check in";
  EXPECT_NE(-1, message.Find(L"Checkin failed."));

  // The words of success with the exit code of a failure: not checked in.
  SetRules({Rule{"hsigget", "*", 0, reserved, ""}, Rule{"hci", "*", 14, kCheckedIn, ""}});
  auto refused = Confirm(L"Check In");
  paths.RemoveAll();
  paths.Add(a);
  message.Empty();
  // Together with the case before, this shows that both signs are needed: exit code 0 without the
  // words of success fails, and so do the words with exit code 14.
  EXPECT_EQ(SCM_NOT_SUPPORTED, adaptor->CheckIn(&paths, &message, 0, 1)) << "hci ended with 14";
}

TEST_F(HarvestAdaptorTest, AnAddAsksForTheViewPathAndRemembersTheFolder) {
  CString fresh = Folder(L"ws\\fresh", false);
  CString file = WriteFile(L"ws\\fresh\\new.xml", "n");
  CString known = WriteFile(L"ws\\src\\a.xml", "a");
  Folder(L"ws\\src");
  // The rules build the repository tree step by step: the root query gives Env with id 100, its
  // child is src with id 812, and that folder is empty. After hrepedit has created New below it, a
  // query by name finds id 990, and the check-in uses the new path.
  SetRules({SignatureRule("a.xml", "\\Env\\src", "1", "N"),
            Rule{"hsql", "*AND HARREPINVIEW.VIEWOBJID IN ( 10 , 21 ) )*", 0, "",
                 Rows({{{"ITEMOBJID", "100"}, {"ITEMNAME", "Env"}}})},
            Rule{"hsql", "*AND HARITEMS.PARENTOBJID = 100 *", 0, "",
                 Rows({{{"ITEMOBJID", "812"}, {"ITEMNAME", "src"}, {"ITEMTYPE", "Folder"}}})},
            Rule{"hsql", "*AND HARITEMS.PARENTOBJID = 812 *", 0, "", ""},
            Rule{"hrepedit", "*-rp \"Env\\src\\New\" -fo*", 0, "", ""},
            Rule{"hsql", "*WHERE PARENTOBJID = 812 AND ITEMNAME = 'New' AND ITEMTYPE = 0*", 0, "",
                 Rows({{{"ITEMOBJID", "990"}}})},
            Rule{"hci", "\"new.xml\"*-vp \"Env\\src\\New\"*-uk -dcp*-if no*", 0, kCheckedIn, ""}});
  Load(true);
  adaptor->User = L"alice";
  adaptor->SetProject(L"proj", work + L"ws", work + L"ws\\start.xml");
  std::wstring rows;
  std::wstring viewAfterRightClick, selectionAfterRightClick, roots;
  std::unique_ptr<vqtest::DialogDriver> choose;
  // Both dialogs have one caption: the second driver starts once the first dialog is answered.
  auto chooseFolder = [&](HWND d) {
    HWND tree = GetDlgItem(d, IDC_HV_ADD_TREE);
    roots = TreePaths(tree);
    // Env is selected first so that the right click on src has something to leave alone; the view
    // path should then change while the selection stays on Env.
    TreeView_SelectItem(tree, FindTreeItem(tree, L"Env"));
    // A right click shows the folder's path without selecting it.
    TreeView_Expand(tree, FindTreeItem(tree, L"Env"), TVE_EXPAND);
    HTREEITEM src = FindTreeItem(tree, L"Env\\src");
    RECT r = {};
    TreeView_GetItemRect(tree, src, &r, TRUE);
    POINT p = vqtest::ClientToScreenPt(tree, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    // The notification carries no coordinates, so the real cursor is placed at the middle of the
    // item's text for a handler that looks up the item under the pointer.
    SetCursorPos(p.x, p.y);
    // A context menu runs its own message loop and would hold up the SendMessage below. The
    // delayed call closes it, and the command is then sent directly.
    vqtest::CallLater(300, [] { EndMenu(); });
    NMHDR click = {tree, IDC_HV_ADD_TREE, (UINT)NM_RCLICK};
    SendMessageW(d, WM_NOTIFY, IDC_HV_ADD_TREE, (LPARAM)&click);
    viewAfterRightClick = Text(d, IDC_HV_VIEW_PATH);
    HTREEITEM selected = TreeView_GetSelection(tree);
    selectionAfterRightClick = selected == FindTreeItem(tree, L"Env") ? L"Env" : L"other";
    // New Item under the right-clicked folder.
    auto name = Drive(L"New Item", [](HWND n) {
      SetText(n, IDC_HV_ITEM_NAME, L"New");
      Click(n, IDOK);
    });
    // The new folder belongs below Env\src, the item clicked with the right button, and not below
    // the selected Env. The hrepedit rule with -rp "Env\src\New" matches only in that case.
    SendMessageW(d, WM_COMMAND, ID_HV_NEW_ITEM, 0);
    Click(d, IDOK);
  };
  auto list = Confirm(L"Add To Source Control", &rows, [&](HWND d) {
    Click(d, IDC_HV_CHECKOUT_AFTER_ADD);
    choose = Drive(L"Add To Source Control", chooseFolder, 30000);
  });
  CStringArray paths;
  paths.Add(file);
  paths.Add(known);
  CString message;
  int state = -1;
  EXPECT_EQ(SCM_DONE, adaptor->AddToSourceControl(&paths, &message, &state, 0)) << Describe(Calls());
  ASSERT_TRUE(choose);
  EXPECT_TRUE(choose->Driven());
  EXPECT_FALSE(choose->TimedOut());
  EXPECT_EQ(std::wstring(file.GetString()) + L"|", rows) << "a file under source control is not offered";
  EXPECT_EQ(L"Env|", roots);
  EXPECT_EQ(L"Env\\src", viewAfterRightClick);
  EXPECT_EQ(L"Env", selectionAfterRightClick);
  EXPECT_EQ(1, state) << "the files stay checked out";
  std::vector<Call> hci = CallsOf(Calls(), "hci");
  ASSERT_EQ(1u, hci.size()) << Describe(Calls());
  EXPECT_TRUE(Contains(hci[0].args, "-cp \"" + Utf8(fresh) + "\"")) << hci[0].args;
  // Two folders are passed: -cp names the one that holds the file, while -dcp names the project
  // folder given to SetProject.
  EXPECT_TRUE(Contains(hci[0].args, "-dcp \"" + Utf8(work) + "ws\"")) << hci[0].args;
  CScmRegKey workDir(HKEY_CURRENT_USER, SettingsKey() + L"\\WorkDir", FALSE);
  // The mapping is stored with the repository path as the value's name and the local folder as its
  // data.
  EXPECT_STREQ(fresh.GetString(), ReadRegString(workDir, L"Env\\src\\New").GetString());
  EXPECT_EQ(1u, CallsOf(Calls(), "hrepedit").size());
}

TEST_F(HarvestAdaptorTest, ARemovalThatHriRefusesKeepsTheFile) {
  CString a = WriteFile(L"ws\\src\\a.xml", "a");
  Folder(L"ws\\src");
  SetRules({SignatureRule("a.xml", "\\Env\\src", "1", "N"), FolderSignatureRule("*", "\\Env\\src"),
            Rule{"hri", "*", 1, "E0: not allowed\n", ""}});
  Load(true);
  CString message;
  EXPECT_EQ(SCM_NOT_SUPPORTED, adaptor->RemoveFromSourceControl(a, &message, 0, 1));
  // The local file may go only after hri has succeeded. With the refusal the user still has it,
  // while the successful run below deletes it.
  EXPECT_TRUE(ScmFileExists(a));
  EXPECT_NE(-1, message.Find(L"not allowed"));
  EXPECT_EQ(1, boxes->Count()) << "exit code 1 is shown";
  std::vector<Call> hri = CallsOf(Calls(), "hri");
  ASSERT_EQ(1u, hri.size());
  EXPECT_EQ(0u, hri[0].args.find("\"a.xml\" -b \"broker1\" -en \"Env\" -st \"Development\" -usr \"alice\" -pw \"********\" "))
      << hri[0].args;
  EXPECT_TRUE(Contains(hri[0].args, "-vp \"\\Env\\src\" -pn \"Remove Item\" -p \"PKG-1\" -de \"NXD remove this from repository.\""));

  SetRules({SignatureRule("a.xml", "\\Env\\src", "1", "N"), Rule{"hri", "*", 0, "removed\n", ""}});
  EXPECT_EQ(SCM_DONE, adaptor->RemoveFromSourceControl(a, &message, 0, 1));
  EXPECT_FALSE(ScmFileExists(a));

  // A folder beside the working folder whose name only begins like it, and
  // a project folder mapped nowhere, have no repository path: the user is
  // asked for one.
  CString beside = WriteFile(L"ws2\\b.xml", "b");
  Folder(L"ws2");
  CString inProject = WriteFile(L"proj\\sub\\p.xml", "p");
  Folder(L"proj\\sub");
  adaptor->SetProject(L"proj", work + L"proj", work + L"proj\\start.xml");
  SetRules({Rule{"hsigget", "-t \"?.xml\"*", 0, Signature("\\x", "1", {{"b.xml", "N"}, {"p.xml", "N"}}), ""},
            Rule{"hri", "*", 1, "", ""}});
  // Counts the dialogs that came up, to prove that the question was asked once for each path.
  // Cancelling leaves the path empty, and hri still runs, with -vp "".
  int asked = 0;
  for (const CString& path : {beside, inProject}) {
    auto ask = Drive(L"Add To Source Control", [&asked](HWND d) {
      ++asked;
      Click(d, IDCANCEL);
    });
    ClearCalls();
    EXPECT_EQ(SCM_NOT_SUPPORTED, adaptor->RemoveFromSourceControl(path, &message, 0, 1));
    hri = CallsOf(Calls(), "hri");
    ASSERT_EQ(1u, hri.size()) << Describe(Calls());
    EXPECT_TRUE(Contains(hri[0].args, "-vp \"\" ")) << hri[0].args;
  }
  EXPECT_EQ(2, asked);

  SetRules({Rule{"hsigget", "*", 0, "x.xml is not in the signature\n", ""}});
  CString unknown = WriteFile(L"ws\\src\\x.xml", "x");
  // The old text shows that the message is cleared. A removal of an unknown file ends before hri
  // and does not pass on hsigget's output, unlike IsInSourceControl, which keeps it in the
  // message.
  message = L"old";
  ClearCalls();
  EXPECT_EQ(SCM_NOT_SUPPORTED, adaptor->RemoveFromSourceControl(unknown, &message, 0, 1));
  EXPECT_EQ(L"", message);
  EXPECT_TRUE(CallsOf(Calls(), "hri").empty());
}
