// The SourceSafe adaptor loaded the way the designer loads it, against the
// stand-in automation server: the exports and options, the login rules and
// stored settings, the path mapping through ss.ini, every operation's filter,
// flags and returned list, the status records, and SSEXP.EXE as the client.
#include "vss_test_support.h"
#include "VssResource.h"
#include "VssText.h"
#include "ScmRegistry.h"

#include <mfclayer.h>

#include <algorithm>

using namespace vsstest;

namespace {

// Overrides nothing, so the base class supplies all behaviour; the derived class exists only to
// pass a name to CWinApp.
class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"ScmVssTests") {}
};
// Constructed at static initialisation, so the application object is there before the first test
// body and its dialogs.
CTestApp theApp;

// Refills the caller's list and returns its address. Clearing first matters because the adaptor's
// operations rewrite the list to what they did, so a reused list still holds the previous result.
CStringArray* Paths(CStringArray& list, std::initializer_list<CString> paths) {
  list.RemoveAll();
  for (const CString& p : paths) list.Add(p);
  return &list;
}

// Puts a bar after each entry, not between entries: no entries give "", one gives "x|". A list
// holding one empty string therefore still differs from an empty list.
std::wstring Joined(const CStringArray& list) {
  std::wstring out;
  for (INT_PTR i = 0; i < list.GetSize(); ++i) out += std::wstring(list[i].GetString()) + L"|";
  return out;
}

// Answers the named dialog with OK after putting text into its message box.
void AnswerWith(LPCWSTR caption, LPCWSTR message, std::wstring* rows = nullptr) {
  // The lambda copies the two pointers, not the text behind them, so message and rows must outlive
  // the operation that opens the dialog. The rows are read before OK is clicked, while the list
  // still exists.
  OnWindow(caption, [message, rows](HWND dialog) {
    if (rows) *rows = ListRows(GetDlgItem(dialog, IDC_VSS_LIST));
    if (message) SetText(dialog, IDC_VSS_MESSAGE, message);
    Click(dialog, IDOK);
  });
}

}  // namespace

using VssAdaptorTest = VssTest;

// First calls the DLL's exports directly, then goes through the host. The direct part frees its
// adaptor and its module before Load, so the two do not share an object.
TEST_F(VssAdaptorTest, ExportsOptionsAndCapabilities) {
  ASSERT_TRUE(host.Scan(ProgramFolder(), L"SourceSafe"));
  EXPECT_EQ(CString(L"NxdSCMAdpVSS320U.dll"), host.ConfiguredModule());
  HMODULE module = ScmLoadModule(ProgramFolder(), L"NxdSCMAdpVSS320U.dll");
  ASSERT_NE(nullptr, module);
  auto isEnvironment = (PFN_IsSCMEnvironment)GetProcAddress(module, "IsSCMEnvironment");
  auto create = (PFN_CreateAdaptor)GetProcAddress(module, "CreateAdaptor");
  auto freeAdaptor = (PFN_FreeAdaptor)GetProcAddress(module, "FreeAdaptor");
  auto version = (PFN_GetAdaptorVersion)GetProcAddress(module, "GetAdaptorVersion");
  CString name;
  EXPECT_EQ(1, isEnvironment(&name));
  EXPECT_EQ(CString(L"SourceSafe"), name);
  // A registered file that does not exist.
  CString registered = ServerPathValue();
  // Points the registration at a file that does not exist. IsSCMEnvironment then answers 0 but
  // still fills in the name, so a caller must decide by the result and not by the name. The old
  // value is kept in registered and put back, because the steps after this need it.
  SetServerPath(root + L"missing\\ssscc.dll");
  name.Empty();
  EXPECT_EQ(0, isEnvironment(&name));
  EXPECT_EQ(CString(L"SourceSafe"), name);
  SetServerPath(registered);
  EXPECT_EQ(3201, version());
  // CreateAdaptor goes by the adaptor's name without regard to case: "VSS" gives null, while
  // "sourcesafe" gives an object.
  EXPECT_EQ(nullptr, create(L"VSS"));
  CNxdScmAdp* lower = create(L"sourcesafe");
  ASSERT_NE(nullptr, lower);
  // The adaptor goes back through the module's own export, and before FreeLibrary: its code lives
  // in the DLL, so it cannot be destroyed once the module is unloaded.
  freeAdaptor(lower);
  FreeLibrary(module);

  Load();
  const int* flags = host.Capabilities();
  ASSERT_NE(nullptr, flags);
  // Only the seventh flag (index 6) is off. The order is that of the capability indexes, so a new
  // capability needs its value at the matching place here.
  const int expected[SCM_CAP_COUNT] = {1, 1, 1, 1, 1, 1, 0, 1, 1};
  for (int i = 0; i < SCM_CAP_COUNT; ++i) EXPECT_EQ(expected[i], flags[i]) << "flag " << i;
  // An option the adaptor does not know reads as 1, and setting it to 0 changes nothing.
  // "Recursive" is found in whatever case it is written, for setting as well as for reading.
  EXPECT_EQ(1, adaptor->GetOption(L"Other"));
  EXPECT_EQ(0, adaptor->GetOption(L"recursive"));
  adaptor->SetOption(L"RECURSIVE", 1);
  adaptor->SetOption(L"Other", 0);
  EXPECT_EQ(1, adaptor->GetOption(L"Recursive"));
  EXPECT_EQ(1, adaptor->GetOption(L"Other"));
  // Three answers matter to callers: -1 for a file that does not exist, 1 for a.xml as it stands
  // here, and 0 once it is checked out, as the check-out test shows.
  EXPECT_EQ(-1, adaptor->GetFileAttribute(Local(L"App\\none.xml"), 0));
  EXPECT_EQ(1, adaptor->GetFileAttribute(Local(L"App\\a.xml"), 0));
}

// Each case starts from a complete login and spoils at most one text. The indexes into AdaptorText
// are 1 database, 2 user, 3 password and 4 working folder. Incomplete data or "ShowDlg" must bring
// up the dialog; cancelling it makes SetProject answer 0, while a complete login connects with 1
// and no dialog.
TEST_F(VssAdaptorTest, LoginDialogOnlyWhenDataIncompleteOrAsked) {
  struct Case {
    LPCWSTR what;
    int field;  // the login text emptied or shortened, 0 none
    LPCWSTR value;
    bool showDlg;
    bool dialog;
  } cases[] = {
      {L"complete", 0, nullptr, false, false},
      {L"empty password", 3, L"", false, true},
      {L"four-character database", 1, L"a.in", false, true},
      {L"no user", 2, L"", false, true},
      {L"missing working folder", 4, L"C:\\no\\such\\folder", false, true},
      {L"ShowDlg", 0, nullptr, true, true},
  };
  for (const Case& c : cases) {
    Load();
    // Field 0 leaves the login as Load set it. The value "a.in" is not empty, yet its four
    // characters still count as no usable database.
    if (c.field) adaptor->AdaptorText[c.field] = c.value;
    SetOption(L"ShowDlg", c.showDlg ? 1 : 0);
    bool shown = false;
    DialogWatchdog watchdog;
    // A handler is registered only where a dialog is expected, so shown stays false in the other
    // cases unless something is wrong with the expectation.
    if (c.dialog)
      OnWindow(L"Login", [&shown](HWND dialog) {
        shown = true;
        Click(dialog, IDCANCEL);
      });
    int connected = adaptor->SetProject(L"p", L"f", L"s");
    EXPECT_EQ(c.dialog, shown) << c.what;
    EXPECT_EQ(c.dialog ? 0 : 1, connected) << c.what;
    EXPECT_FALSE(watchdog.Fired()) << c.what;
    // Unloading ends this case's adaptor, so neither the spoiled text nor the connection reaches
    // the next round's Load.
    host.Unload();
  }
  // Complete data with a wrong password: the server's text in a box, no dialog.
  Load();
  // A wrong password is still complete data, so no login dialog comes. SetProject is not called
  // here: the query itself tries to open the database, fails, shows the server's text and answers
  // 0.
  adaptor->AdaptorText[3] = L"wrong";
  vqtest::MessageBoxAnswerer boxes;
  EXPECT_EQ(0, adaptor->IsInSourceControl(Local(L"App\\a.xml"), nullptr));
  EXPECT_EQ(L"Invalid password for alice", boxes.LastText());
  EXPECT_EQ(std::wstring::npos, Log(L"Open").find(L"wrong")) << "the log masks passwords";
}

// Walks one open login dialog through five refusals and then a login that works, then follows the
// stored settings into a second adaptor. "DesignFlag" is set before SetProject because the next
// test shows that nothing is written without it.
TEST_F(VssAdaptorTest, LoginDialogChecksFieldsOpensAndStoresProtected) {
  Load(false);
  SetOption(L"DesignFlag", 1);
  std::vector<std::wstring> refusals;
  DialogWatchdog watchdog;
  OnWindow(L"Login", [&](HWND dialog) {
    // Each refusal comes in a box owned by the dialog; the dialog stays.
    auto* boxes = new vqtest::MessageBoxAnswerer();
    // Sets all four fields each time, so nothing from a refused attempt carries over and each
    // attempt fails for exactly one reason.
    auto attempt = [dialog](LPCWSTR user, LPCWSTR pw, LPCWSTR database, LPCWSTR folder) {
      SetText(dialog, IDC_VSS_USER, user);
      SetText(dialog, IDC_VSS_PASSWORD, pw);
      SetText(dialog, IDC_VSS_DATABASE, database);
      SetText(dialog, IDC_VSS_WORKING_FOLDER, folder);
      // The refusal's box is shown and answered inside the click.
      Click(dialog, IDOK);
    };
    // The dialog gets the working folder without its closing backslash, the same form for every
    // attempt.
    CString folder = ScmWithoutBackslash(work);
    // The attempts follow the order of the expected list: empty user, empty database, empty
    // folder, missing folder, and last a wrong password, which only the server can refuse. The
    // first four are caught by the checks on the fields.
    attempt(L"", L"x", ini, folder);
    attempt(L"alice", L"x", L"", folder);
    attempt(L"alice", L"x", ini, L"");
    attempt(L"alice", L"x", ini, L"C:\\no\\such\\folder");
    attempt(L"alice", L"wrong", ini, folder);
    // The texts are copied out before the answerer is deleted. It is gone before the last attempt,
    // which must succeed without a box.
    for (const vqtest::AnsweredBox& box : boxes->Answered()) refusals.push_back(box.text);
    delete boxes;
    attempt(L"alice", kAlicePassword, ini, folder);
  });
  // The whole exchange above runs inside this call, which returns only when the dialog has closed.
  EXPECT_EQ(1, adaptor->SetProject(L"p", L"f", L"s"));
  EXPECT_FALSE(watchdog.Fired());
  std::vector<std::wstring> expected = {L"User Name is empty!", L"Database is empty!", L"Working Folder is empty!",
                                        L"The specified working folder does not exist!",
                                        L"Invalid password for alice"};
  EXPECT_EQ(expected, refusals);
  EXPECT_EQ(1, adaptor->IsInSourceControl(Local(L"App\\a.xml"), nullptr));

  // Stored protected, never in the clear; read back by the next adaptor.
  {
    CScmRegKey key(HKEY_CURRENT_USER, CString(kKey) + L"\\SourceSafe\\Setting", FALSE);
    DWORD type = 0;
    // With no data buffer the call reports only the value's type, which must be binary and not a
    // string.
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"Password", nullptr, &type, nullptr, nullptr));
    EXPECT_EQ((DWORD)REG_BINARY, type);
    std::string raw(4096, '\0');
    // The size goes in as the buffer's capacity and comes back as the bytes stored. Resizing to it
    // keeps the search below off the unused zeros.
    DWORD size = (DWORD)raw.size();
    RegQueryValueExW(key, L"Password", nullptr, nullptr, (BYTE*)raw.data(), &size);
    raw.resize(size);
    // The pattern is the password as two-byte characters without the final zero byte: 8 characters
    // x 2 - 1 = 15 bytes. The length has to be given, since the pattern would otherwise end at its
    // first zero, after one letter.
    EXPECT_EQ(std::string::npos, raw.find("a\0l\0i\0c\0e\0-\0p\0w", 0, 15));
    EXPECT_EQ(CString(L"alice"), ReadRegString(key, L"UserName"));
    EXPECT_EQ(ini, ReadRegString(key, L"DataBase"));
  }
  host.Unload();
  // A password that an older version kept in the clear is read too.
  {
    // Written after Unload, so the value is in place before the next adaptor starts and the old
    // one can no longer replace it.
    CScmRegKey key(HKEY_CURRENT_USER, CString(kKey) + L"\\SourceSafe\\Setting", TRUE);
    WriteRegString(key, REG_SZ, L"Password", kAlicePassword);
  }
  // The loading steps are spelled out instead of calling Load, so the test itself supplies no
  // login text and AdaptorText[3] has to come from the registry.
  ASSERT_TRUE(host.Scan(ProgramFolder(), L"SourceSafe"));
  ASSERT_TRUE(host.Load(L"SourceSafe", kKey));
  adaptor = host.Adaptor();
  // Set before Initialize, so the option is already in force while the stored settings are read.
  adaptor->SetOption(L"DesignFlag", 1);
  adaptor->Initialize();
  EXPECT_EQ(CString(kAlicePassword), adaptor->AdaptorText[3]);
  EXPECT_EQ(1, adaptor->SetProject(L"p", L"f", L"s")) << "connects without the dialog";
}

// The counterpart of the stored login: the same dialog is filled in, but "DesignFlag" is left
// unset. What was entered must serve a second SetProject on the same object and leave no trace in
// the registry.
TEST_F(VssAdaptorTest, WithoutDesignFlagTheLoginLivesOnlyInTheObject) {
  Load(false);
  int dialogs = 0;
  DialogWatchdog watchdog;
  OnWindow(L"Login", [&](HWND dialog) {
    ++dialogs;
    SetText(dialog, IDC_VSS_USER, L"alice");
    SetText(dialog, IDC_VSS_PASSWORD, kAlicePassword);
    SetText(dialog, IDC_VSS_DATABASE, (LPCWSTR)ini);
    // The converted folder is a temporary that lives until the end of this statement, long enough
    // for the call that reads its pointer.
    SetText(dialog, IDC_VSS_WORKING_FOLDER, (LPCWSTR)ScmWithoutBackslash(work));
    Click(dialog, IDOK);
  });
  EXPECT_EQ(1, adaptor->SetProject(L"p", L"f", L"s"));
  // The next project connects with what was entered, without the dialog.
  EXPECT_EQ(1, adaptor->SetProject(L"p", L"f", L"s"));
  EXPECT_EQ(1, dialogs);
  std::wstring opens = Log(L"Open");
  // Two lines, one for each SetProject: the second call opens the database again with the
  // remembered login and does not reuse the first result.
  EXPECT_EQ(2, std::count(opens.begin(), opens.end(), L'\n')) << opens;
  host.Unload();
  // The key itself must be absent, so even an empty "Setting" key would fail this check.
  CScmRegKey key(HKEY_CURRENT_USER, CString(kKey) + L"\\SourceSafe\\Setting", FALSE);
  EXPECT_FALSE(key.IsOpen()) << "nothing written without \"DesignFlag\"";
  EXPECT_FALSE(watchdog.Fired());
}

// Covers the order in which a local path gets its SourceSafe path: the user's ss.ini first, with
// only this computer's entries, and then the adaptor's working folder.
TEST_F(VssAdaptorTest, UserIniWorkingFoldersComeBeforeTheAdaptorsOwn) {
  Load();
  // alice keeps $/App/Forms in another folder on this computer; another
  // computer's entry for $/App is ignored.
  CStringA host;
  // From here on host is this computer's name and hides the fixture's host object, so the rest of
  // the test uses only adaptor.
  ASSERT_TRUE(VssHostName(&host));
  CString elsewhere = root + L"Forms Elsewhere";
  CreateDirectoryW(elsewhere, nullptr);
  // CreateDirectoryW makes one level at a time, so the parent folder has to come before the user's
  // own.
  CreateDirectoryW(root + L"db\\users", nullptr);
  CreateDirectoryW(root + L"db\\users\\alice", nullptr);
  CString text;
  // %hs takes the narrow host name inside a wide format. The first section's key names this
  // computer and the second's names another, so only $/App/Forms has a usable folder here.
  text.Format(L"[$/App/Forms]\r\nDir (%hs)=%s\r\n[$/App]\r\nDir (not-this-host)=%s\r\n", (LPCSTR)host,
              (LPCWSTR)elsewhere, (LPCWSTR)(root + L"Other"));
  WriteFileText(root + L"db\\users\\alice\\ss.ini", std::string(CStringA(text)));
  WriteFileText(elsewhere + L"\\f.xml", "<f/>\r\n");
  // This file lies outside the working folder and is found only through the ini entry, which maps
  // it to $/App/Forms/f.xml.
  EXPECT_EQ(1, adaptor->IsInSourceControl(elsewhere + L"\\f.xml", nullptr));
  // No ini section fits this path, so it falls back to the working folder and becomes $/App/a.xml.
  EXPECT_EQ(1, adaptor->IsInSourceControl(Local(L"App\\a.xml"), nullptr));
  // If the other computer's entry counted, this path would map to $/App/a.xml, which is under
  // source control.
  EXPECT_EQ(0, adaptor->IsInSourceControl(root + L"Other\\a.xml", nullptr));
  // A folder that only begins like the working folder is not below it.
  CString work2 = ScmWithoutBackslash(work) + L"2";
  CreateDirectoryW(work2, nullptr);
  CreateDirectoryW(work2 + L"\\App", nullptr);
  WriteFileText(work2 + L"\\App\\a.xml", "<a/>\r\n");
  EXPECT_EQ(0, adaptor->IsInSourceControl(work2 + L"\\App\\a.xml", nullptr));
}

// Shows the contract shared by the list operations: the list is filtered on the way in and comes
// back holding only what was done, failures go into the message, and the result is 1 when
// something was done and 2 when nothing was left to do.
TEST_F(VssAdaptorTest, CheckOutFiltersPassesFlagsAndReturnsWhatWasDone) {
  Load();
  CheckOutAsBob(L"$/App/b.xml");
  CStringArray list;
  CString message;
  // Not under source control: dropped; bob's file stays and fails.
  Paths(list, {Local(L"App\\a.xml"), Local(L"App\\new.xml"), Local(L"App\\b.xml")});
  // Three paths go in and one comes out: new.xml is dropped by the filter, b.xml is tried and
  // refused by the server. One success is enough for the answer 1.
  EXPECT_EQ(1, adaptor->CheckOut(&list, &message, 0, 0));
  EXPECT_EQ(std::wstring(Local(L"App\\a.xml")) + L"|", Joined(list));
  EXPECT_EQ(CString(L"File $/App/b.xml is checked out by bob"), message);
  std::wstring log = Log(L"CheckOut");
  // The log line holds the spec, the comment in quotes, the local path and the flags. Without
  // "Checking" the comment is empty, and the flags are kVssFlagGetYes alone.
  EXPECT_NE(std::wstring::npos, log.find(L"CheckOut $/App/a.xml \"\" " + std::wstring(Local(L"App\\a.xml")) +
                                         L" 0x4000000"))
      << log;
  EXPECT_NE(std::wstring::npos, log.find(L"CheckOut $/App/b.xml")) << log;
  EXPECT_EQ(1, adaptor->IsCheckedOut(Local(L"App\\a.xml"), 0));
  EXPECT_EQ(0, adaptor->IsCheckedOut(Local(L"App\\b.xml"), 0)) << "checked out by another user";
  EXPECT_EQ(0, adaptor->GetFileAttribute(Local(L"App\\a.xml"), 0));
  // Already mine: filtered; nothing left answers 2.
  Paths(list, {Local(L"App\\a.xml")});
  EXPECT_EQ(2, adaptor->CheckOut(&list, &message, 0, 0));

  // "Recursive" without "Checking" passes the recursive flag.
  SetOption(L"Recursive", 1);
  Paths(list, {Local(L"App\\Forms\\f.xml")});
  EXPECT_EQ(1, adaptor->CheckOut(&list, &message, 0, 0));
  // The line break in the pattern pins the whole value: the recursive flag replaces
  // kVssFlagGetYes. Both together would read 0x4002000.
  EXPECT_NE(std::wstring::npos, Log(L"CheckOut $/App/Forms/f.xml").find(L" 0x2000\n"));
}

// With "Checking" on, the dialog decides: rows the user unchecks are left out and its message
// becomes the comment. The last part shows that cancelling counts as nothing done.
TEST_F(VssAdaptorTest, CheckOutWithCheckingShowsTheDialogAndUsesItsComment) {
  Load();
  SetOption(L"Checking", 1);
  SetOption(L"Recursive", 1);
  CStringArray list;
  CString message;
  std::wstring rows;
  DialogWatchdog watchdog;
  OnWindow(L"Check Out", [&rows](HWND dialog) {
    HWND files = GetDlgItem(dialog, IDC_VSS_LIST);
    rows = ListRows(files);
    // Unchecks a.xml after the rows were read, so rows holds both files while only b.xml goes to
    // the server.
    ListView_SetCheckState(files, 0, FALSE);
    SetText(dialog, IDC_VSS_MESSAGE, L"say \"why\"");
    Click(dialog, IDOK);
  });
  Paths(list, {Local(L"App\\a.xml"), Local(L"App\\b.xml")});
  EXPECT_EQ(1, adaptor->CheckOut(&list, &message, 0, 0));
  EXPECT_EQ(std::wstring(Local(L"App\\a.xml")) + L"|" + std::wstring(Local(L"App\\b.xml")) + L"|", rows);
  EXPECT_EQ(std::wstring(Local(L"App\\b.xml")) + L"|", Joined(list));
  // Compares the complete log, which also proves that a.xml was never sent. The quotes in the
  // comment pass through unchanged, and although "Recursive" is on, the flags stay 0x4000000 when
  // the dialog is used.
  EXPECT_EQ(L"CheckOut $/App/b.xml \"say \"why\"\" " + std::wstring(Local(L"App\\b.xml")) + L" 0x4000000\n",
            Log(L"CheckOut"));
  // Cancel: 2, and nothing is checked out.
  OnWindow(L"Check Out", [](HWND dialog) { Click(dialog, IDCANCEL); });
  Paths(list, {Local(L"App\\a.xml")});
  EXPECT_EQ(2, adaptor->CheckOut(&list, &message, 0, 0));
  EXPECT_EQ(0, adaptor->IsCheckedOut(Local(L"App\\a.xml"), 0));
  EXPECT_FALSE(watchdog.Fired());
}

// An unknown path is dropped from the list, and the message gets one "- spec" line for each file
// fetched, in list order.
TEST_F(VssAdaptorTest, GetLatestVersionWritesTheListedSpecsAndTheFiles) {
  Load();
  WriteFileText(Local(L"App\\a.xml"), "local edit");
  CStringArray list;
  CString message;
  Paths(list, {Local(L"App\\a.xml"), Local(L"App\\none.xml"), Local(L"App\\Forms\\f.xml")});
  EXPECT_EQ(1, adaptor->GetLatestVersion(&list, &message));
  EXPECT_EQ(std::wstring(Local(L"App\\a.xml")) + L"|" + std::wstring(Local(L"App\\Forms\\f.xml")) + L"|",
            Joined(list));
  EXPECT_EQ(CString(L"- $/App/a.xml\n- $/App/Forms/f.xml\n"), message);
  // The text written at the start is gone: fetching replaces a local file even when it was
  // changed.
  EXPECT_EQ("<a/>\r\n", FileBytes(Local(L"App\\a.xml")));
  EXPECT_NE(std::wstring::npos, Log(L"Get $/App/a.xml").find(L" 0x4000000"));
  Paths(list, {Local(L"App\\none.xml")});
  // The filter leaves nothing, so the answer is 2, as for a check-out.
  EXPECT_EQ(2, adaptor->GetLatestVersion(&list, &message));
}

// Neither "Checking" nor any other option is set, yet both operations show their dialog. The
// dialog comes even for an empty list, so a caller must expect it whatever it passes.
TEST_F(VssAdaptorTest, CheckInAndUndoAlwaysShowTheirDialog) {
  Load();
  CStringArray list;
  CString message;
  DialogWatchdog watchdog;
  // Nothing checked out: the dialog with an empty list, then 2.
  std::wstring rows = L"<not shown>";
  AnswerWith(L"Check In", nullptr, &rows);
  Paths(list, {Local(L"App\\a.xml")});
  EXPECT_EQ(2, adaptor->CheckIn(&list, &message, 0, 0));
  EXPECT_EQ(L"", rows);

  Paths(list, {Local(L"App\\a.xml"), Local(L"App\\b.xml")});
  // The rest of the test depends on both files being checked out, hence the assertion that stops
  // it here.
  ASSERT_EQ(1, adaptor->CheckOut(&list, &message, 0, 0));
  WriteFileText(Local(L"App\\a.xml"), "<a>2</a>\r\n");
  WriteFileText(Local(L"App\\b.xml"), "<b>lost</b>\r\n");
  AnswerWith(L"Check In", L"second");
  Paths(list, {Local(L"App\\a.xml")});
  EXPECT_EQ(1, adaptor->CheckIn(&list, &message, 0, 0));
  EXPECT_EQ(std::wstring(Local(L"App\\a.xml")) + L"|", Joined(list));
  EXPECT_EQ(L"CheckIn $/App/a.xml \"second\" " + std::wstring(Local(L"App\\a.xml")) + L" 0x0\n", Log(L"CheckIn"));
  EXPECT_EQ(0, adaptor->IsCheckedOut(Local(L"App\\a.xml"), 0));
  EXPECT_EQ(1, adaptor->GetFileAttribute(Local(L"App\\a.xml"), 0));

  // The message is typed in but does not appear in the expected log line below: UndoCheckout gets
  // no comment.
  AnswerWith(L"Undo Check Out", L"ignored");
  // a.xml was checked in above, so the filter drops it and only b.xml is undone.
  Paths(list, {Local(L"App\\a.xml"), Local(L"App\\b.xml")});
  EXPECT_EQ(1, adaptor->UndoCheckOut(&list, &message, 0, 0));
  EXPECT_EQ(std::wstring(Local(L"App\\b.xml")) + L"|", Joined(list)) << "only what was undone";
  // Undoing brings back the database's content and discards the local text written above.
  EXPECT_EQ("<b/>\r\n", FileBytes(Local(L"App\\b.xml")));
  EXPECT_EQ(L"UndoCheckout $/App/b.xml " + std::wstring(Local(L"App\\b.xml")) + L" 0x0\n", Log(L"UndoCheckout"));
  EXPECT_FALSE(watchdog.Fired());
}

// The new files lie in a folder two levels deep that has no project yet, so adding has to create
// the projects first. It also covers the wish to check out after adding, which goes back through
// checkedOut.
TEST_F(VssAdaptorTest, AddCreatesTheProjectChainAndChecksOutWhenAsked) {
  Load();
  CString sub = Local(L"New\\Sub");
  CreateDirectoryW(Local(L"New"), nullptr);
  CreateDirectoryW(sub, nullptr);
  WriteFileText(sub + L"\\a.xml", "<a/>");
  WriteFileText(sub + L"\\b.xml", "<b/>");
  CStringArray list;
  CString message;
  int checkedOut = -1;
  DialogWatchdog watchdog;
  OnWindow(L"Add To Source Control", [](HWND dialog) {
    // The click switches the box on, as the answer 1 in checkedOut and the check-out of b.xml
    // show.
    Click(dialog, IDC_VSS_CHECKOUT_AFTER_ADD);
    SetText(dialog, IDC_VSS_MESSAGE, L"added");
    Click(dialog, IDOK);
  });
  // Already under source control: dropped.
  Paths(list, {sub + L"\\a.xml", Local(L"App\\a.xml"), sub + L"\\b.xml"});
  EXPECT_EQ(1, adaptor->AddToSourceControl(&list, &message, &checkedOut, 0));
  EXPECT_EQ(1, checkedOut);
  EXPECT_EQ(std::wstring(sub + L"\\a.xml|") + std::wstring(sub + L"\\b.xml|"), Joined(list));
  // Parents come first, $/New and then $/New/Sub, and each project is created once although two
  // files need it.
  EXPECT_EQ(L"NewSubproject $/ New \"Add Project New\"\nNewSubproject $/New Sub \"Add Project Sub\"\n",
            Log(L"NewSubproject"));
  // Log has to pick lines by how they begin: the NewSubproject lines contain "Add " too, in their
  // comments, and must not show up here.
  EXPECT_EQ(L"Add $/New/Sub " + std::wstring(sub + L"\\a.xml") + L" \"added\" 0x0\nAdd $/New/Sub " +
                std::wstring(sub + L"\\b.xml") + L" \"added\" 0x0\n",
            Log(L"Add "));
  EXPECT_EQ(1, adaptor->IsCheckedOut(sub + L"\\b.xml", 0));
  // Cancel: 2 and the flag untouched.
  checkedOut = -1;
  WriteFileText(sub + L"\\c.xml", "<c/>");
  OnWindow(L"Add To Source Control", [](HWND dialog) { Click(dialog, IDCANCEL); });
  Paths(list, {sub + L"\\c.xml"});
  EXPECT_EQ(2, adaptor->AddToSourceControl(&list, &message, &checkedOut, 0));
  EXPECT_EQ(-1, checkedOut);
  EXPECT_FALSE(watchdog.Fired());
}

// The question comes before anything is changed: "No" answers 2 and leaves the server alone, "Yes"
// marks the item deleted, and from then on the item counts as not under source control.
TEST_F(VssAdaptorTest, RemoveAsksAndMarksTheItemDeleted) {
  Load();
  CString message;
  {
    // Kept in its own block so that the answerer for "No" is gone before the one for "Yes" is
    // made.
    vqtest::MessageBoxAnswerer boxes(IDNO);
    EXPECT_EQ(2, adaptor->RemoveFromSourceControl(Local(L"App\\a.xml"), &message, 0, 0));
    EXPECT_EQ(L"Delete all specified item[" + std::wstring(Local(L"App\\a.xml")) + L"] ?", boxes.LastText());
  }
  EXPECT_EQ(L"", Log(L"Deleted"));
  vqtest::MessageBoxAnswerer boxes(IDYES);
  EXPECT_EQ(1, adaptor->RemoveFromSourceControl(Local(L"App\\a.xml"), &message, 0, 0));
  EXPECT_EQ(L"Deleted $/App/a.xml true\n", Log(L"Deleted"));
  EXPECT_EQ(0, adaptor->IsInSourceControl(Local(L"App\\a.xml"), nullptr));
  // The second removal finds no item, so it answers 2 and passes on the server's text.
  EXPECT_EQ(2, adaptor->RemoveFromSourceControl(Local(L"App\\a.xml"), &message, 0, 0));
  EXPECT_EQ(CString(L"$/App/a.xml is not an existing file or project"), message);
  // b.xml is still under source control, but this operation answers 2 for it all the same.
  EXPECT_EQ(2, adaptor->DeleteFromSourceControl(Local(L"App\\b.xml"), &message, 0, 0));
}

// Builds a history for a.xml of creation (1), check-in (2) and label (3), then reads it back
// through the two list calls. What a project path yields depends on "Checking" and "Recursive".
TEST_F(VssAdaptorTest, StatusRecordsOfItemsAndOfProjects) {
  Load();
  // Gives the versions made from here on a fixed date, so whole records can be compared. It is
  // cleared again once the label is set.
  SetEnvironmentVariableW(L"QZ_FAKEVSS_DATE", L"2024/01/15");
  CStringArray list;
  CString message;
  Paths(list, {Local(L"App\\a.xml")});
  ASSERT_EQ(1, adaptor->CheckOut(&list, &message, 0, 0));
  WriteFileText(Local(L"App\\a.xml"), "<a>2</a>");
  CScmDispatch item;
  // Checks in and labels through the automation object itself, which needs no dialog and takes the
  // comments directly.
  ASSERT_HRESULT_SUCCEEDED(db.Fetch(L"VSSItem", CScmVariant(L"$/App/a.xml"), CScmVariant(false), &item));
  ASSERT_HRESULT_SUCCEEDED(item.Call(L"CheckIn", CScmVariant(L"fixed"), CScmVariant((LPCWSTR)Local(L"App\\a.xml")),
                                     CScmVariant(0L)));
  ASSERT_HRESULT_SUCCEEDED(item.Call(L"Label", CScmVariant(L"REL1"), CScmVariant(L"release")));
  SetEnvironmentVariableW(L"QZ_FAKEVSS_DATE", nullptr);
  CString a = Local(L"App\\a.xml");

  // With "Checking": each path's own record, the project's too.
  SetOption(L"Checking", 1);
  // Three paths give two records, because none.xml is not under source control.
  Paths(list, {a, Local(L"App\\none.xml"), Local(L"App\\Forms")});
  EXPECT_EQ(1, adaptor->GetItemStatusList(nullptr, &list));
  ASSERT_EQ(2, list.GetSize());
  // Eleven fields: the two paths, type, the "False" field, action, comment, date, label, label
  // comment, user and version. A label has no check-in comment, so the sixth field is empty and
  // two "#" meet.
  EXPECT_EQ(a + L"#$/App/a.xml#File#False#Labeled##2024/01/15 12:00:00#REL1#release#alice#3", list[0]);
  // Only the beginning is compared, since f.xml was created before the fixed date was set and its
  // date varies.
  EXPECT_EQ(0, list[1].Find(Local(L"App\\Forms") + L"#$/App/Forms#Project#False#Added f.xml#first#"));
  EXPECT_NE(std::wstring::npos, Log(L"Versions $/App/a.xml").find(L"0x1000"));
  // The version list passes over the label to the newest check-in.
  Paths(list, {a});
  EXPECT_EQ(1, adaptor->GetItemVersionList(nullptr, &list));
  ASSERT_EQ(1, list.GetSize());
  // Here the label and its comment are the empty fields, which gives three "#" in a row before the
  // user. The version is 2, although the newest entry is 3.
  EXPECT_EQ(a + L"#$/App/a.xml#File#False#Checked in $/App#fixed#2024/01/15 12:00:00###alice#2", list[0]);

  // One project without "Checking": its items; with "Recursive" the
  // sub-project's items come before the project's own.
  SetOption(L"Checking", 0);
  SetOption(L"Recursive", 1);
  Paths(list, {Local(L"App")});
  EXPECT_EQ(1, adaptor->GetItemStatusList(nullptr, &list));
  // Four records from one path: f.xml of the sub-project, then a.xml, b.xml and the sub-project
  // itself.
  ASSERT_EQ(4, list.GetSize()) << Joined(list);
  EXPECT_EQ(0, list[0].Find(Local(L"App\\Forms\\f.xml") + L"#$/App/Forms/f.xml#File#False#Created#first#"));
  EXPECT_EQ(0, list[1].Find(a + L"#$/App/a.xml#File#False#Labeled#"));
  EXPECT_EQ(0, list[2].Find(Local(L"App\\b.xml") + L"#$/App/b.xml#File#False#Created#first#"));
  // The sub-project has no local folder of its own: no paths.
  EXPECT_EQ(0, list[3].Find(L"##Project#False#Added f.xml#")) << list[3].GetString();
  Paths(list, {Local(L"App\\none.xml")});
  EXPECT_EQ(2, adaptor->GetItemVersionList(nullptr, &list));
}

// Goes through the outcomes of a comparison (identical, not under source control, different, copy
// not written) and then the start of the client. Answer 1 covers both identical files and a
// started comparison.
TEST_F(VssAdaptorTest, DifferencesAndTheClient) {
  Load();
  {
    vqtest::MessageBoxAnswerer boxes;
    EXPECT_EQ(1, adaptor->ShowDifferences(Local(L"App\\a.xml"), nullptr));
    EXPECT_EQ(L"The files are identical", boxes.LastText());
  }
  EXPECT_EQ(L"", WinMergeLog());
  EXPECT_EQ(2, adaptor->ShowDifferences(Local(L"App\\none.xml"), nullptr));
  WriteFileText(Local(L"App\\a.xml"), "local");
  EXPECT_EQ(1, adaptor->ShowDifferences(Local(L"App\\a.xml"), nullptr));
  CString copy = TemplatesFolder() + L"a.xml";
  // The local file comes first and the database's copy second. The command line ends in a blank,
  // which belongs to the expected text.
  std::wstring expected = L"\"" + std::wstring(ProgramFolder() + L"WinMerge320U.exe") + L"\" \"" +
                          std::wstring(Local(L"App\\a.xml")) + L"\" \"" + std::wstring(copy) + L"\" ";
  // The comparison program runs on its own after ShowDifferences has returned, so its log has to
  // be waited for.
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !WinMergeLog().empty(); }, 10000));
  EXPECT_EQ(expected + L"\n", WinMergeLog());
  EXPECT_EQ("<a/>\r\n", FileBytes(copy));
  // A copy that cannot be written (a folder of that name in the way) is no
  // comparison: the server's words, and the program is not started.
  ASSERT_TRUE(CreateDirectoryW(TemplatesFolder() + L"b.xml", nullptr));
  WriteFileText(Local(L"App\\b.xml"), "local");
  CString failed;
  EXPECT_EQ(2, adaptor->ShowDifferences(Local(L"App\\b.xml"), &failed));
  EXPECT_NE(-1, failed.Find(L"Unable to write " + TemplatesFolder() + L"b.xml")) << failed.GetString();
  // Removes the obstacle again, so a later copy of b.xml can be written.
  RemoveDirectoryW(TemplatesFolder() + L"b.xml");

  // No client program: SSEXP.EXE of SourceSafe's folder (which has a blank), quoted.
  CString ssexp = ScmFolderPart(ServerPathValue()) + L"\\SSEXP.EXE";
  CString message;
  EXPECT_EQ(1, adaptor->RunClient(L"C:\\no\\client.exe", &message));
  // The stand-in makes its log and then writes the line: wait for the whole line.
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    std::string log = FileBytes(StandinFolder() + L"\\ssexp.log");
    // FileBytes answers "<missing>" for a file that is not there, so that text must not pass for
    // content.
    return log != "<missing>" && !log.empty() && log.back() == '\n';
  }, 10000));
  EXPECT_EQ("\"" + std::string(CStringA(ssexp)) + "\"\n", FileBytes(StandinFolder() + L"\\ssexp.log"));
  // Looks at the log again at the end: the failed comparison of b.xml must not have added a line.
  EXPECT_EQ(expected + L"\n", WinMergeLog()) << "one comparison only";
}
