// The Subversion adaptor loaded the way the designer loads it, against the
// fixture repository behind a real svnserve, with svn's messages in Korean
// and code page 949 through the relay: finding svn.exe, the stored
// credentials and the Authentication dialog, svn info and status read from
// the live output, check-out as a lock, check-in, undo, add with the
// folders above, the import at the first add, and removal.
#include "SvnAdaptor.h"
#include "SvnCommand.h"
#include "SvnResource.h"
#include "ScmHost.h"
#include "ScmCommandLine.h"
#include "ScmPipeRunner.h"
#include "ScmRegistry.h"
#include "svn_test_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

using namespace svntest;

namespace {

using SvnAdaptorTest = SvnTest;

TEST_F(SvnAdaptorTest, TheDesignersScanFindsTheAdaptorAndSvnExeThroughAppPaths) {
  ASSERT_TRUE(host.Scan(ProgramFolder(), L"svn"));
  EXPECT_STREQ(L"NxdSCMAdpSVN320U.dll", host.ConfiguredModule());
  ASSERT_TRUE(host.Load(L"svn"));
  EXPECT_EQ(1, host.InitializeResult());
  const int expected[SCM_CAP_COUNT] = {1, 1, 1, 1, 1, 1, 0, 1, 1};
  for (int i = 0; i < SCM_CAP_COUNT; ++i) EXPECT_EQ(expected[i], host.Capabilities()[i]) << "flag " << i;
  PFN_GetAdaptorVersion version = (PFN_GetAdaptorVersion)GetProcAddress(host.Module(), "GetAdaptorVersion");
  PFN_CreateAdaptor create = (PFN_CreateAdaptor)GetProcAddress(host.Module(), "CreateAdaptor");
  PFN_FreeAdaptor free = (PFN_FreeAdaptor)GetProcAddress(host.Module(), "FreeAdaptor");
  ASSERT_TRUE(version && create && free);
  EXPECT_EQ(3201, version());
  EXPECT_EQ(nullptr, create(L"CVS"));
  host.Unload();

  struct Case {
    CString appPath;     // the App Paths value
    CString exePath;     // SvnExePath after Initialize ("" when it fails)
    int environment;     // IsSCMEnvironment
  } cases[] = {
      {SvnExePath(), SvnExePath(), 1},
      {ScmWithoutBackslash(ProgramFolder()), SvnExePath(), 1},
      {ProgramFolder(), SvnExePath(), 1},
      {L"C:\\nowhere\\svn.EXE", L"C:\\nowhere\\svn.exe", 0},
      {L"", L"", 0},
  };
  for (const Case& c : cases) {
    AppPath::Set(c.appPath);
    HMODULE module = ScmLoadModule(ProgramFolder(), L"NxdSCMAdpSVN320U.dll");
    ASSERT_NE(nullptr, module);
    PFN_IsSCMEnvironment probe = (PFN_IsSCMEnvironment)GetProcAddress(module, "IsSCMEnvironment");
    CString name;
    EXPECT_EQ(c.environment, probe(&name)) << c.appPath.GetString();
    EXPECT_STREQ(L"SVN", name);
    PFN_CreateAdaptor make = (PFN_CreateAdaptor)GetProcAddress(module, "CreateAdaptor");
    PFN_FreeAdaptor unmake = (PFN_FreeAdaptor)GetProcAddress(module, "FreeAdaptor");
    CNxdSCMAdpSVN* a = static_cast<CNxdSCMAdpSVN*>(make(L"sVn"));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(c.exePath.IsEmpty() ? 0 : 1, a->Initialize()) << c.appPath.GetString();
    EXPECT_STREQ(c.exePath, a->SvnExePath) << c.appPath.GetString();
    unmake(a);
    FreeLibrary(module);
  }
}

TEST_F(SvnAdaptorTest, InitializeOffersTheStoredCredentials) {
  StoreCredentials(Root(), scmpeers::kAlice, scmpeers::kAlicePassword);
  // One stored in the clear by an older version, one without a user name.
  StoreCredentials(Root(L"other"), scmpeers::kBob, scmpeers::kBobPassword, FALSE);
  StoreCredentials(L"svn://127.0.0.1:1/nouser", L"", L"orphan-pw", FALSE);
  CNxdSCMAdpSVN* a = Load();
  ASSERT_EQ(2, a->StoredRepositories.GetSize());
  for (INT_PTR i = 0; i < 2; ++i) {
    BOOL isRepo = a->StoredRepositories[i] == Root();
    EXPECT_STREQ(isRepo ? Root() : Root(L"other"), a->StoredRepositories[i]);
    EXPECT_STREQ(isRepo ? scmpeers::kAlice : scmpeers::kBob, a->StoredUserNames[i]);
    EXPECT_STREQ(isRepo ? scmpeers::kAlicePassword : scmpeers::kBobPassword, a->StoredPasswords[i]);
  }
  CScmRegKey key(HKEY_CURRENT_USER, CString(kSvnSettingsKey) + L"\\" + Root(), FALSE);
  EXPECT_EQ(-1, ReadRegString(key, L"PassWord").Find(scmpeers::kAlicePassword)) << "stored in the clear";
}

TEST_F(SvnAdaptorTest, InfoAndStatusAreReadFromTheLiveKoreanOutput) {
  CNxdSCMAdpSVN* a = LoadWithProject();
  CString main = project + L"\\forms\\main.xml";
  HostSvn(L"lock -m \"for the table\" " + ScmQuoteArg(main));
  SvnTool svn;
  svn.exe = SvnExePath();
  CString output;
  ASSERT_EQ(1, RunSvn(svn, svncmd::Info(svn, main), &output));
  HostSvn(L"unlock " + ScmQuoteArg(main));
  SvnInfoRecord r;
  ASSERT_EQ(1, SvnParseInfo(output, &r)) << output.GetString();
  // svn names a path below the current folder relative to it.
  wchar_t current[MAX_PATH * 2] = {};
  GetCurrentDirectoryW((DWORD)std::size(current), current);
  CString shownPath = ScmIsUnderFolder(main, current) ? ScmRelativePath(main, current) : main;
  struct Field {
    const wchar_t* label;
    CString value;
    CString expected;
  } fields[] = {
      {L"경로", r.Path, shownPath},
      {L"이름", r.Name, L"main.xml"},
      {L"URL", r.Url, Root() + L"/proj/forms/main.xml"},
      {L"저장소 루트", r.RepositoryRoot, Root()},
      {L"스케쥴", r.Schedule, L"일반"},
      {L"마지막 수정 작업자", r.LastModifiedBy, L"alice"},
      {L"잠금 생성자", r.LockOwner, L"alice"},
  };
  for (const Field& f : fields) EXPECT_STREQ(f.expected, f.value) << f.label << "\n" << output.GetString();
  EXPECT_EQ(4, r.ContentModifiedDate.Find(L'-')) << r.ContentModifiedDate.GetString();
  EXPECT_EQ(19, r.ContentModifiedDate.Left(19).GetLength());
  EXPECT_NE(-1, r.LockCreated.Find(L"20")) << r.LockCreated.GetString();

  // The state letters of svn status, and what the adaptor makes of a path.
  CString added = project + L"\\added.xml", stray = project + L"\\stray.txt", readme = project + L"\\readme.txt";
  WriteFileText(added, "<Form/>\n");
  HostSvn(L"add " + ScmQuoteArg(added));
  WriteFileText(stray, "stray\n");
  WriteFileText(readme, "changed\n");
  DeleteFileW(project + L"\\app\\start.xml");
  struct State {
    CString path;
    int code;
    int attribute;  // GetFileAttribute: -1 not under source control, 0 checked out, 1 read-only
  } states[] = {
      {main, -1, 1}, {readme, 2, 1}, {added, 0, 0}, {stray, 7, -1}, {project + L"\\app\\start.xml", 8, 1},
  };
  for (const State& s : states) {
    CString status;
    RunSvn(svn, svncmd::Status(svn, s.path), &status);
    EXPECT_EQ(s.code, SvnStatusCodeOfOutput(status)) << s.path.GetString() << "\n" << status.GetString();
    EXPECT_EQ(s.attribute, a->GetFileAttribute(s.path, 0)) << s.path.GetString();
    CString message;
    EXPECT_EQ(s.attribute == -1 ? 0 : 1, a->IsInSourceControl(s.path, &message)) << s.path.GetString();
  }

  // No password ever reached a command line the relay saw.
  std::string log = FileBytes(scmpeers::StateDir().c_str() + CString(L"\\relay\\relay.log"));
  EXPECT_NE(std::string::npos, log.find("--password-from-stdin"));
  EXPECT_EQ(std::string::npos, log.find("alice-pw"));
}

TEST_F(SvnAdaptorTest, WhoHasAFileCheckedOutAndWhatAnotherLanguageGives) {
  CNxdSCMAdpSVN* a = LoadWithProject();
  CString mine = CommittedFile(L"mine.txt", "mine\n");
  CString theirs = CommittedFile(L"theirs.txt", "theirs\n");
  CString added = project + L"\\added.txt";
  WriteFileText(added, "added\n");
  HostSvn(L"add " + ScmQuoteArg(added));
  HostSvn(L"lock " + ScmQuoteArg(mine));
  HostSvn(L"lock " + ScmQuoteArg(Root() + L"/proj/theirs.txt"), scmpeers::kBob, scmpeers::kBobPassword);
  CString readme = project + L"\\readme.txt";
  EXPECT_EQ(1, a->IsCheckedOut(mine, 1));
  EXPECT_EQ(0, a->IsCheckedOut(theirs, 1));
  EXPECT_EQ(1, a->IsCheckedOut(added, 1));
  EXPECT_EQ(0, a->IsCheckedOut(readme, 1));
  // While no user is known, an unlocked file is nobody's.
  a->CurrentUser.Empty();
  EXPECT_EQ(0, a->IsCheckedOut(readme, 1));
  EXPECT_EQ(1, a->GetFileAttribute(readme, 0));
  EXPECT_EQ(1, a->IsCheckedOut(added, 1));
  a->CurrentUser = scmpeers::kAlice;

  // svn in English: the labels are not found, so the lock is not seen.
  SetEnvironmentVariableW(L"QZ_RELAY_LC_MESSAGES", L"C.UTF-8");
  SvnTool svn;
  svn.exe = SvnExePath();
  CString output;
  RunSvn(svn, svncmd::Info(svn, mine), &output);
  int english = a->IsCheckedOut(mine, 1);
  SetEnvironmentVariableW(L"QZ_RELAY_LC_MESSAGES", nullptr);
  SvnInfoRecord r;
  SvnParseInfo(output, &r);
  EXPECT_NE(-1, output.Find(L"Lock Owner: alice")) << output.GetString();
  EXPECT_STREQ(Root() + L"/proj/mine.txt", r.Url);
  EXPECT_STREQ(L"", r.LockOwner);
  EXPECT_STREQ(L"", r.RepositoryRoot);
  EXPECT_EQ(0, english) << "a lock reported in English is not read";
  EXPECT_EQ(1, a->IsCheckedOut(mine, 1)) << "in Korean again";
  HostSvn(L"unlock " + ScmQuoteArg(mine));
  HostSvn(L"unlock " + ScmQuoteArg(Root() + L"/proj/theirs.txt"), scmpeers::kBob, scmpeers::kBobPassword);
}

// A run of svn that gives no answer (here the relay finds no daemon) tells
// nothing of the path: neither under source control nor outside it, and the
// caller learns why.
TEST_F(SvnAdaptorTest, ARunWithoutAnAnswerIsNeitherVersionedNorUnversioned) {
  CNxdSCMAdpSVN* a = LoadWithProject();
  CString readme = project + L"\\readme.txt", stray = project + L"\\stray.txt";
  WriteFileText(stray, "stray\n");
  CString message;
  EXPECT_EQ(1, a->IsInSourceControl(readme, &message));
  EXPECT_EQ(0, a->IsInSourceControl(stray, &message));
  wchar_t port[16] = {};
  GetEnvironmentVariableW(L"QZ_RELAY_PORT", port, (DWORD)std::size(port));
  SetEnvironmentVariableW(L"QZ_RELAY_PORT", L"1");
  const int readmeState = a->IsInSourceControl(readme, &message);
  CString strayMessage;
  const int strayState = a->IsInSourceControl(stray, &strayMessage);
  // The list operations leave such a path out and say why, instead of
  // taking it for one that is not checked out or not versioned: with no
  // path left, no list is shown and nothing is done.
  a->ImportOffered = 1;
  DialogWatchdog watchdog;
  CStringArray paths;
  paths.Add(readme);
  CString checkIn, add;
  const int checkInState = a->CheckIn(&paths, &checkIn, 0, 1);
  paths.RemoveAll();
  paths.Add(stray);
  const int addState = a->AddToSourceControl(&paths, &add, nullptr, 0);
  SetEnvironmentVariableW(L"QZ_RELAY_PORT", port);
  EXPECT_EQ(kSvnNoAnswer, readmeState);
  EXPECT_EQ(kSvnNoAnswer, strayState);
  EXPECT_NE(-1, message.Find(readme)) << message.GetString();
  EXPECT_NE(-1, message.Find(L"does not answer")) << message.GetString();
  EXPECT_NE(-1, strayMessage.Find(L"does not answer")) << strayMessage.GetString();
  EXPECT_EQ(SCM_NOT_SUPPORTED, checkInState);
  EXPECT_NE(-1, checkIn.Find(L"unlock error")) << checkIn.GetString();
  EXPECT_NE(-1, checkIn.Find(L"does not answer")) << checkIn.GetString();
  EXPECT_EQ(SCM_NOT_SUPPORTED, addState);
  EXPECT_NE(-1, add.Find(L"Add to Sourcecontrol error")) << add.GetString();
  EXPECT_NE(-1, add.Find(L"does not answer")) << add.GetString();
  EXPECT_EQ(1, a->IsInSourceControl(readme, &message)) << "with the relay again";
}

TEST_F(SvnAdaptorTest, CheckOutLocksCheckInCommitsOrUnlocksAndUndoBringsTheLatestBack) {
  CNxdSCMAdpSVN* a = LoadWithProject();
  CString file = CommittedFile(L"road.txt", "first\n");
  CString other = CommittedFile(L"other.txt", "other\n");
  DialogWatchdog watchdog;
  CStringArray paths;
  CString message;
  std::wstring rows;

  // Check out: the latest version, locked for alice.
  AnswerFileList(L"Check Out", &rows, L"taking it");
  EXPECT_EQ(1, a->CheckOut(&One(paths, file), &message, 0, 1)) << CStringA(message).GetString() << RelayLogTail(6);
  EXPECT_EQ(std::wstring(file) + L"|", rows);
  EXPECT_STREQ(L"alice", InfoField(file, L"잠금 생성자: "));
  EXPECT_EQ(1, paths.GetSize()) << "the given list is not changed";

  // Check in with changes and a two-line Korean comment: committed, the lock released.
  WriteFileText(file, "second\n");
  paths.RemoveAll();
  paths.Add(other);  // not checked out: not offered
  paths.Add(file);
  AnswerFileList(L"Check In", &rows, L"two lines\r\n한글 둘째 줄");
  message.Empty();
  EXPECT_EQ(1, a->CheckIn(&paths, &message, 0, 1)) << message.GetString();
  EXPECT_EQ(std::wstring(file) + L"|", rows);
  EXPECT_STREQ(L"", InfoField(file, L"잠금 생성자: "));
  CString log = HostSvn(L"log -l 1 " + ScmQuoteArg(file));
  EXPECT_NE(-1, log.Find(L"\r\ntwo lines\r\n한글 둘째 줄\r\n")) << log.GetString();
  // The file's bytes are those of SvnMessageFileBytes (the text tests); it is gone once svn read it.
  EXPECT_FALSE(ScmFileExists(GetTempFilesFolder(1) + L"MessageFile")) << "the comment's file is gone after the commit";

  // Check out and in without a change: nothing to commit, so the lock is given back.
  CString revision = InfoField(file, L"리비전: ");
  AnswerFileList(L"Check Out", nullptr);
  EXPECT_EQ(1, a->CheckOut(&One(paths, file), &message, 0, 1)) << message.GetString();
  AnswerFileList(L"Check In", nullptr);
  EXPECT_EQ(1, a->CheckIn(&One(paths, file), &message, 0, 1)) << message.GetString();
  EXPECT_STREQ(L"", InfoField(file, L"잠금 생성자: "));
  EXPECT_STREQ(revision, InfoField(file, L"리비전: "));

  // Undo: the change is given up for the latest version and the lock released.
  AnswerFileList(L"Check Out", nullptr);
  EXPECT_EQ(1, a->CheckOut(&One(paths, file), &message, 0, 1)) << message.GetString();
  WriteFileText(file, "abandoned\n");
  AnswerFileList(L"Undo CheckOut", &rows);
  EXPECT_EQ(1, a->UndoCheckOut(&One(paths, file), &message, 0, 1)) << message.GetString();
  EXPECT_EQ("second\n", FileBytes(file));
  EXPECT_STREQ(L"", InfoField(file, L"잠금 생성자: "));
  EXPECT_FALSE(ScmFileExists(file + L"_0")) << "no aside copy is left";

  // Nothing ticked: Undo is done, Check In is not.
  AnswerFileList(L"Check Out", nullptr);
  EXPECT_EQ(1, a->CheckOut(&One(paths, file), &message, 0, 1)) << message.GetString();
  AnswerFileList(L"Undo CheckOut", nullptr, L"", true);
  EXPECT_EQ(1, a->UndoCheckOut(&One(paths, file), &message, 0, 1)) << message.GetString();
  AnswerFileList(L"Check In", nullptr, L"", true);
  EXPECT_EQ(2, a->CheckIn(&One(paths, file), &message, 0, 1));
  EXPECT_STREQ(L"alice", InfoField(file, L"잠금 생성자: "));
  HostSvn(L"unlock " + ScmQuoteArg(file));
  CStringArray none;
  EXPECT_EQ(2, a->CheckOut(&none, &message, 0, 1));
  EXPECT_FALSE(watchdog.Fired());
}

TEST_F(SvnAdaptorTest, CheckOutLeavesAnotherUsersLockAndNeverThrowsLocalChangesAway) {
  CNxdSCMAdpSVN* a = LoadWithProject();
  CString shared = CommittedFile(L"shared.txt", "shared\n");
  CString locked = CommittedFile(L"bobs.txt", "bob's\n");
  CString changed = CommittedFile(L"changed.txt", "repository\n");
  CString behind = CommittedFile(L"behind.txt", "old\n");
  // Bob locks one file from alice's working copy (its info shows his lock)
  // and one from elsewhere (only the repository knows it); he commits a
  // newer behind.txt, so that alice's copy only lags behind.
  HostSvn(L"lock " + ScmQuoteArg(shared), scmpeers::kBob, scmpeers::kBobPassword);
  HostSvn(L"lock " + ScmQuoteArg(Root() + L"/proj/bobs.txt"), scmpeers::kBob, scmpeers::kBobPassword);
  CString bobs = CheckOutProject(work + L"bob", scmpeers::kBob);
  WriteFileText(bobs + L"\\behind.txt", "new\n");
  HostSvn(L"commit -m newer " + ScmQuoteArg(bobs + L"\\behind.txt"), scmpeers::kBob, scmpeers::kBobPassword);

  vqtest::MessageBoxAnswerer boxes(IDNO);
  DialogWatchdog watchdog;
  CStringArray paths;
  CString message;
  AnswerFileList(L"Check Out", nullptr);
  EXPECT_EQ(1, a->CheckOut(&One(paths, shared), &message, 0, 1));
  EXPECT_STREQ(L" CheckOut Warning: <" + shared + L"> is already Checkout by another user(bob)", message);
  EXPECT_STREQ(L"bob", InfoField(shared, L"잠금 생성자: "));
  // A lock that the working copy does not know: svn itself refuses to lock.
  AnswerFileList(L"Check Out", nullptr);
  message.Empty();
  EXPECT_EQ(2, a->CheckOut(&One(paths, locked), &message, 0, 1));
  EXPECT_EQ(0, message.Find(L"lock error : ")) << message.GetString();
  EXPECT_NE(-1, message.Find(L"'bob'")) << message.GetString();
  EXPECT_EQ("bob's\n", FileBytes(locked));

  // Local changes: the user is asked; No keeps everything as it is.
  WriteFileText(changed, "my work\n");
  WriteFileText(changed + L"_0", "an older aside copy\n");
  AnswerFileList(L"Check Out", nullptr);
  message.Empty();
  EXPECT_EQ(1, a->CheckOut(&One(paths, changed), &message, 0, 1));
  ASSERT_EQ(1, boxes.Count());
  EXPECT_NE(std::wstring::npos, boxes.LastText().find(std::wstring(changed))) << boxes.LastText();
  EXPECT_EQ("my work\n", FileBytes(changed));
  EXPECT_STREQ(L"", InfoField(changed, L"잠금 생성자: "));
  // Yes: the latest version comes and the user's file is kept beside it, under the next free name.
  boxes.SetButton(IDYES);
  AnswerFileList(L"Check Out", nullptr);
  message.Empty();
  EXPECT_EQ(1, a->CheckOut(&One(paths, changed), &message, 0, 1));
  EXPECT_EQ("repository\n", FileBytes(changed));
  EXPECT_EQ("my work\n", FileBytes(changed + L"_1"));
  EXPECT_EQ("an older aside copy\n", FileBytes(changed + L"_0"));
  EXPECT_NE(-1, message.Find(changed + L"_1")) << message.GetString();
  EXPECT_STREQ(L"alice", InfoField(changed, L"잠금 생성자: "));

  // A file that only lags behind is brought up to date without a question.
  AnswerFileList(L"Check Out", nullptr);
  EXPECT_EQ(1, a->CheckOut(&One(paths, behind), &message, 0, 1));
  EXPECT_EQ(2, boxes.Count()) << "no question for it";
  EXPECT_EQ("new\n", FileBytes(behind));
  EXPECT_FALSE(ScmFileExists(behind + L"_0"));
  EXPECT_STREQ(L"alice", InfoField(behind, L"잠금 생성자: "));
  EXPECT_FALSE(watchdog.Fired());
  for (const CString& f : {changed, behind}) HostSvn(L"unlock " + ScmQuoteArg(f));
  HostSvn(L"unlock " + ScmQuoteArg(shared), scmpeers::kBob, scmpeers::kBobPassword);
  HostSvn(L"unlock " + ScmQuoteArg(Root() + L"/proj/bobs.txt"), scmpeers::kBob, scmpeers::kBobPassword);
}

// svn status puts a file of a changelist below the list's heading: the
// user's changes there are asked about and kept like any others.
TEST_F(SvnAdaptorTest, CheckOutKeepsTheChangesOfAFileInAChangelist) {
  CNxdSCMAdpSVN* a = LoadWithProject();
  CString listed = CommittedFile(L"listed.txt", "repository\n");
  WriteFileText(listed, "my work in a changelist\n");
  HostSvn(L"changelist mine " + ScmQuoteArg(listed));
  ASSERT_NE(-1, HostSvn(L"status " + ScmQuoteArg(listed)).Find(L"'mine'")) << "the file is in the changelist";

  vqtest::MessageBoxAnswerer boxes(IDNO);
  DialogWatchdog watchdog;
  CStringArray paths;
  CString message;
  AnswerFileList(L"Check Out", nullptr);
  EXPECT_EQ(1, a->CheckOut(&One(paths, listed), &message, 0, 1));
  EXPECT_EQ(1, boxes.Count()) << "the user is asked";
  EXPECT_EQ("my work in a changelist\n", FileBytes(listed));
  EXPECT_FALSE(ScmFileExists(listed + L"_0")) << "No leaves the file where it is";
  EXPECT_STREQ(L"", InfoField(listed, L"잠금 생성자: "));
  EXPECT_FALSE(watchdog.Fired());
}

// A file the user deleted while it lags behind holds nothing to keep: nobody
// is asked, and svn's words on the file it cannot read are the answer.
TEST_F(SvnAdaptorTest, CheckOutOfAMissingFileThatLagsBehindAsksNothing) {
  CNxdSCMAdpSVN* a = LoadWithProject();
  CString gone = CommittedFile(L"gone.txt", "old\n");
  CString bobs = CheckOutProject(work + L"bob", scmpeers::kBob);
  WriteFileText(bobs + L"\\gone.txt", "new\n");
  HostSvn(L"commit -m newer " + ScmQuoteArg(bobs + L"\\gone.txt"), scmpeers::kBob, scmpeers::kBobPassword);
  DeleteFileW(gone);
  ASSERT_EQ(0, HostSvn(L"status " + ScmQuoteArg(gone)).Find(L'!')) << "svn sees the file missing";

  vqtest::MessageBoxAnswerer boxes(IDNO);
  DialogWatchdog watchdog;
  CStringArray paths;
  CString message;
  AnswerFileList(L"Check Out", nullptr);
  EXPECT_EQ(2, a->CheckOut(&One(paths, gone), &message, 0, 1));
  EXPECT_EQ(0, boxes.Count()) << "no question";
  EXPECT_EQ(0, message.Find(L"lock error : ")) << message.GetString();
  EXPECT_FALSE(ScmFileExists(gone + L"_0"));
  EXPECT_STREQ(L"", InfoField(gone, L"잠금 생성자: "));
  EXPECT_FALSE(watchdog.Fired());
}

TEST_F(SvnAdaptorTest, AddPutsTheUnversionedFoldersAboveFirstOutermostFirst) {
  CNxdSCMAdpSVN* a = LoadWithProject();
  CString top = Unique(L"a");
  CString folder = project + L"\\" + top + L"\\b";
  CreateDirectoryW(project + L"\\" + top, nullptr);
  CreateDirectoryW(folder, nullptr);
  CString file = folder + L"\\f.xml";
  WriteFileText(file, "<Form id=\"f\"/>\n");
  DialogWatchdog watchdog;
  std::wstring rows;
  AnswerFileList(L"Add To Source Control", &rows);
  CStringArray paths;
  paths.Add(project + L"\\readme.txt");  // under source control already: not offered
  paths.Add(file);
  CString message;
  int state = 7;
  EXPECT_EQ(1, a->AddToSourceControl(&paths, &message, &state, 0));
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(std::wstring(file) + L"|", rows);
  EXPECT_EQ(0, state);
  // Three commits, newest first in the log: the file, then b, then a.
  CString log = HostSvn(L"log -v -l 3 " + ScmQuoteArg(Root() + L"/proj/" + top));
  CString a1 = L"A /proj/" + top + L"\r\n", b1 = L"A /proj/" + top + L"/b\r\n", f1 = L"A /proj/" + top + L"/b/f.xml";
  int atFile = log.Find(f1), atB = log.Find(b1), atA = log.Find(a1);
  EXPECT_TRUE(atFile >= 0 && atB > atFile && atA > atB) << log.GetString();
  EXPECT_EQ(1, a->IsInSourceControl(file, &message));
  // Nothing unversioned: no dialog, nothing to do.
  EXPECT_EQ(2, a->AddToSourceControl(&paths, &message, &state, 0));
}

TEST_F(SvnAdaptorTest, TheFirstAddImportsTheProjectAndOnlyTheFirstAsks) {
  StoreCredentials(Root(), scmpeers::kAlice, scmpeers::kAlicePassword);
  {
    CScmRegKey last(HKEY_CURRENT_USER, kSvnSettingsKey, TRUE);
    WriteRegString(last, REG_SZ, L"LastUserName", scmpeers::kAlice);
    WriteProtectedRegString(last, L"LastPassWord", scmpeers::kAlicePassword);
    WriteRegString(last, REG_SZ, L"LastRepository", Root());
  }
  CString name = Unique(L"newproj");
  CString folder = work + name;
  CreateDirectoryW(folder, nullptr);
  CreateDirectoryW(folder + L"\\forms", nullptr);
  CString start = folder + L"\\start.xml", form = folder + L"\\forms\\f.xml";
  WriteFileText(start, "<Application/>\n");
  WriteFileText(form, "<Form/>\n");
  CNxdSCMAdpSVN* a = Load();
  host.SetProject(name, folder, start);
  EXPECT_STREQ(L"", a->CurrentRepository) << "the project is no working copy yet";

  vqtest::MessageBoxAnswerer boxes(IDYES);
  DialogWatchdog watchdog(90000);
  std::wstring shownUser, shownUrl;
  // No credentials yet: the Authentication dialog offers the last ones.
  OnWindow(L"Authentication", [&shownUser](HWND dialog) {
    shownUser = Text(dialog, IDC_SVN_CONNECT_USER) + L"|" + Text(dialog, IDC_SVN_CONNECT_REPOSITORY);
    Click(dialog, IDOK);
  });
  OnWindow(L"Import to repository", [&shownUrl](HWND dialog) {
    shownUrl = Text(dialog, IDC_SVN_IMPORT_URL);
    SetText(dialog, IDC_SVN_IMPORT_COMMENT, L"the new project");
    Click(dialog, IDOK);
  });
  std::wstring rows;
  AnswerFileList(L"Add To Source Control", &rows);
  CStringArray paths;
  paths.Add(start);
  paths.Add(form);
  CString message;
  int state = 0;
  EXPECT_EQ(1, a->AddToSourceControl(&paths, &message, &state, 0));
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(L"alice|" + std::wstring(Root()), shownUser);
  EXPECT_EQ(std::wstring(Root()), shownUrl);
  ASSERT_EQ(1, boxes.Count());
  EXPECT_NE(std::wstring::npos, boxes.LastText().find(L"Do you want import this project")) << boxes.LastText();
  EXPECT_EQ(std::wstring(form) + L"|", rows) << "the Start XML went in with the import";
  CString listing = HostSvn(L"list -R " + ScmQuoteArg(Root() + L"/" + name));
  EXPECT_NE(-1, listing.Find(L"start.xml")) << listing.GetString();
  EXPECT_NE(-1, listing.Find(L"forms/f.xml")) << listing.GetString();
  CString log = HostSvn(L"log " + ScmQuoteArg(Root() + L"/" + name));
  EXPECT_NE(-1, log.Find(L"the new project")) << log.GetString();
  EXPECT_FALSE(ScmFileExists(GetTempFilesFolder(1) + L"MessageFile")) << "the comment's file is gone after the commit";
  EXPECT_STREQ(folder, MappedFolder(Root(), Root() + L"/" + name));
  host.Unload();

  // Another project whose user declines: 2 and no other box; later adds do not ask.
  CString second;
  CNxdSCMAdpSVN* b = LoadNewProject(Unique(L"declined"), &second);
  boxes.SetButton(IDNO);
  paths.RemoveAll();
  paths.Add(second + L"\\start.xml");
  EXPECT_EQ(2, b->AddToSourceControl(&paths, &message, &state, 0));
  EXPECT_EQ(2, boxes.Count());
  EXPECT_EQ(1, b->ImportOffered);
  OnWindow(L"Add To Source Control", [](HWND dialog) { Click(dialog, IDCANCEL); });
  EXPECT_EQ(2, b->AddToSourceControl(&paths, &message, &state, 0));
  EXPECT_EQ(2, boxes.Count()) << "asked only once";
}

TEST_F(SvnAdaptorTest, AnImportWhoseCommentCannotBeWrittenIsRefused) {
  StoreCredentials(Root(), scmpeers::kAlice, scmpeers::kAlicePassword);
  CString name = Unique(L"nocomment"), folder;
  CNxdSCMAdpSVN* a = LoadNewProject(name, &folder);
  // A folder stands where the comment's file would be written.
  CString blocker = GetTempFilesFolder(1) + L"MessageFile";
  DeleteFileW(blocker);
  ASSERT_TRUE(CreateDirectoryW(blocker, nullptr));
  vqtest::MessageBoxAnswerer boxes(IDYES);
  DialogWatchdog watchdog(60000);
  OnWindow(L"Import to repository", [](HWND dialog) {
    SetText(dialog, IDC_SVN_IMPORT_COMMENT, L"a comment that must not be lost");
    Click(dialog, IDOK);
  });
  CStringArray paths;
  paths.Add(folder + L"\\start.xml");
  CString message;
  int state = 0;
  EXPECT_NE(1, a->AddToSourceControl(&paths, &message, &state, 0));
  RemoveDirectoryW(blocker);
  EXPECT_FALSE(watchdog.Fired());
  ASSERT_EQ(2, boxes.Count());
  EXPECT_NE(std::wstring::npos, boxes.LastText().find(L"could not be written")) << boxes.LastText();
  CString listing = HostSvn(L"list " + ScmQuoteArg(Root()));
  EXPECT_EQ(-1, listing.Find(name)) << "nothing was imported: " << listing.GetString();
}

TEST_F(SvnAdaptorTest, AHistorySvnCannotGiveShowsNoDialogAndCarriesSvnsWords) {
  CNxdSCMAdpSVN* a = LoadWithProject();
  CString fresh = project + L"\\never committed.txt";
  WriteFileText(fresh, "new\n");
  HostSvn(L"add " + ScmQuoteArg(fresh));
  DialogWatchdog watchdog(20000);
  CString message;
  EXPECT_EQ(2, a->ShowHistory(fresh, &message));
  EXPECT_FALSE(watchdog.Fired()) << "no empty history dialog";
  EXPECT_NE(-1, message.Find(kSvnErrorMark)) << message.GetString();
}

TEST_F(SvnAdaptorTest, RemoveCommitsTheDeletionAndKeepsAFileSvnRefuses) {
  CNxdSCMAdpSVN* a = LoadWithProject();
  CString stray = project + L"\\stray.txt";
  WriteFileText(stray, "never added\n");
  CString message;
  EXPECT_EQ(2, a->RemoveFromSourceControl(stray, &message, 0, 1));
  EXPECT_EQ("never added\n", FileBytes(stray)) << "svn refused: the file stays";
  EXPECT_NE(-1, message.Find(kSvnErrorMark)) << message.GetString();

  CString doomed = CommittedFile(L"doomed.txt", "soon gone\n");
  message.Empty();
  EXPECT_EQ(1, a->RemoveFromSourceControl(doomed, &message, 0, 1));
  EXPECT_FALSE(ScmFileExists(doomed));
  CString listing = HostSvn(L"list " + ScmQuoteArg(Root() + L"/proj"));
  EXPECT_EQ(-1, listing.Find(L"doomed.txt")) << listing.GetString();
}

TEST_F(SvnAdaptorTest, TheAuthenticationDialogFindsStoredCredentialsByPrefixAndTestsThem) {
  // Stored under the repository's URL with a slash: the preset URL is its prefix.
  StoreCredentials(Root(L"other"), scmpeers::kBob, scmpeers::kBobPassword);
  StoreCredentials(Root() + L"/", scmpeers::kAlice, scmpeers::kAlicePassword);
  project = CheckOutProject(work + L"wc");
  CNxdSCMAdpSVN* a = Load();
  host.SetProject(L"proj", project, project + L"\\app\\start.xml");
  EXPECT_STREQ(L"", a->CurrentUser) << "no credentials under the repository's own URL";

  vqtest::MessageBoxAnswerer boxes(IDOK);
  DialogWatchdog watchdog(90000);
  std::wstring preset, shown, stayed, stayedForPassword;
  BOOL masked = FALSE;
  OnWindow(L"Authentication", [&](HWND dialog) {
    preset = Text(dialog, IDC_SVN_CONNECT_PRESET);
    shown = Text(dialog, IDC_SVN_CONNECT_USER) + L"|" + Text(dialog, IDC_SVN_CONNECT_REPOSITORY);
    masked = (GetWindowLongW(GetDlgItem(dialog, IDC_SVN_CONNECT_PASSWORD), GWL_STYLE) & ES_PASSWORD) != 0;
    // A required field empty: the dialog stays, without a message.
    SetText(dialog, IDC_SVN_CONNECT_USER, L"");
    Click(dialog, IDOK);
    // A password svn cannot be given in its code page: svn is not run, the user is told, the dialog stays.
    SetText(dialog, IDC_SVN_CONNECT_USER, scmpeers::kAlice);
    SetText(dialog, IDC_SVN_CONNECT_PASSWORD, L"caf\x00E9");
    SetText(dialog, IDC_SVN_CONNECT_REPOSITORY, std::wstring(Root()));
    Click(dialog, IDOK);
    stayedForPassword = IsWindow(dialog) && IsWindowVisible(dialog) ? L"open" : L"closed";
    // A wrong password, a URL with two slashes: one slash goes, svn refuses, the dialog stays.
    SetText(dialog, IDC_SVN_CONNECT_PASSWORD, L"wrong-pw");
    SetText(dialog, IDC_SVN_CONNECT_REPOSITORY, std::wstring(Root()) + L"//");
    Click(dialog, IDOK);
    stayed = IsWindow(dialog) && IsWindowVisible(dialog) ? L"open" : L"closed";
    SetText(dialog, IDC_SVN_CONNECT_PASSWORD, scmpeers::kAlicePassword);
    SetText(dialog, IDC_SVN_CONNECT_REPOSITORY, std::wstring(Root()) + L"/");
    Click(dialog, IDOK);
  });
  OnWindow(L"Check Out", [](HWND dialog) { Click(dialog, IDCANCEL); });
  CStringArray paths;
  paths.Add(project + L"\\readme.txt");
  CString message;
  EXPECT_EQ(2, a->CheckOut(&paths, &message, 0, 1)) << "the file list was cancelled";
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(std::wstring(Root()), preset);
  EXPECT_EQ(L"alice|" + std::wstring(Root()) + L"/", shown);
  EXPECT_TRUE(masked);
  EXPECT_EQ(L"open", stayed);
  EXPECT_EQ(L"open", stayedForPassword);
  ASSERT_EQ(2, boxes.Count()) << "only the password svn cannot be given and the refused test";
  EXPECT_EQ(std::wstring(kSvnPasswordNotSent), boxes.Answered()[0].text);
  EXPECT_EQ(L"The information entered in the [" + std::wstring(Root()) + L"/] repository was invalid.",
            boxes.LastText());
  EXPECT_EQ(std::wstring::npos, boxes.LastText().find(L"wrong-pw"));
  EXPECT_STREQ(Root(), a->CurrentRepository) << "the trailing slash removed";
  EXPECT_STREQ(L"alice", a->CurrentUser);
  // Stored for the repository, the password protected, and as the last ones.
  CScmRegKey key(HKEY_CURRENT_USER, CString(kSvnSettingsKey) + L"\\" + Root(), FALSE);
  EXPECT_STREQ(L"alice", ReadRegString(key, L"UserName"));
  EXPECT_EQ(-1, ReadRegString(key, L"PassWord").Find(scmpeers::kAlicePassword));
  EXPECT_STREQ(scmpeers::kAlicePassword, ReadProtectedRegString(key, L"PassWord"));
  CScmRegKey last(HKEY_CURRENT_USER, kSvnSettingsKey, FALSE);
  EXPECT_STREQ(Root(), ReadRegString(last, L"LastRepository"));
  // The next operation does not ask again.
  OnWindow(L"Check Out", [](HWND dialog) { Click(dialog, IDCANCEL); });
  EXPECT_EQ(2, a->CheckOut(&paths, &message, 0, 1));
  EXPECT_EQ(2, boxes.Count());
}

}  // namespace
