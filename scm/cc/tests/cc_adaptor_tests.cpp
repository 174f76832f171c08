// The ClearCase adaptor through the host program against the stand-in
// automation server and programs: finding ClearCase, the queries, the
// ownership rules, both routes of every editing operation (asserted on the
// programs' recorded arguments and on the fake VOB), and the launches.
#include "cc_test_support.h"
#include "CcResource.h"

#include <initializer_list>

using namespace cctest;

namespace {

// A recorded call: each argument in brackets, then a line feed.
std::wstring Args(std::initializer_list<std::wstring> args) {
  // Brackets show where an argument begins and ends, so a path split at its blank gives another
  // line. Args({L"a b", L""}) gives "[a b] []" and a line feed. An empty argument still shows as
  // "[]", whereas a run without arguments is just the line feed.
  std::wstring line;
  for (const std::wstring& a : args) line += (line.empty() ? L"[" : L" [") + a + L"]";
  return line + L"\n";
}

std::wstring W(const CString& text) { return std::wstring((LPCWSTR)text); }

// The rows of a file list, "*" after the ticked ones.
std::wstring TickedRows(HWND list) {
  // Reads the first column, cut at 511 characters. Two rows with the first ticked give "x*|y|",
  // and an empty list gives an empty string, so one comparison covers order, count and ticks.
  std::wstring rows;
  int count = ListView_GetItemCount(list);
  for (int i = 0; i < count; ++i) {
    wchar_t text[512] = {};
    ListView_GetItemText(list, i, 0, text, 512);
    rows += std::wstring(text) + (ListView_GetCheckState(list, i) ? L"*|" : L"|");
  }
  return rows;
}

// Ticks or unticks the box with a click, as a user does, when it is not so yet.
void Tick(HWND dialog, int id, bool on) {
  // Callers name the state they want, whatever the dialog opened with. The click is left out when
  // the box is right already, since it would turn the box over.
  if ((IsDlgButtonChecked(dialog, id) == BST_CHECKED) != on) Click(dialog, id);
}

// Every path is followed by a bar, so the text shows the order as well, and an empty list gives an
// empty string.
std::wstring Paths(const CStringArray& list) {
  std::wstring text;
  for (INT_PTR i = 0; i < list.GetSize(); ++i) text += W(list[i]) + L"|";
  return text;
}

// Fixture for the tests below. A test first calls Answer, then the adaptor method that opens the
// dialog, and afterwards compares the return value, the list, the message, the fake VOB's state
// and the programs' logs. The sample paths lie in a folder with a blank in its name, so quoting is
// exercised all along.
class CcAdaptorTest : public CcTest {
 protected:
  // Answers the dialog: records its rows, runs set, clicks OK (or Cancel).
  void Answer(LPCWSTR caption, std::wstring* rows, std::function<void(HWND)> set = nullptr, int button = IDOK) {
    // The lambda copies set and button, since it runs after Answer has returned. The rows pointer
    // is copied too, but not the string it points to, so the caller's string must live until the
    // dialog has been answered. Rows are read before set runs and therefore show the ticks the
    // dialog opened with.
    OnWindow(caption, [=](HWND dialog) {
      if (rows) *rows = TickedRows(GetDlgItem(dialog, IDC_CC_LIST));
      if (set) set(dialog);
      Click(dialog, button);
    });
  }
  CString a() const { return View(L"app dir\\a.xml"); }
  CString b() const { return View(L"app dir\\b.xml"); }
  CString folder() const { return View(L"app dir"); }
};

}  // namespace

// Works on two adaptors: the fixture's, which Load made ready, and a second one taken from the
// module's exports and left without Initialize.
TEST_F(CcAdaptorTest, FindsClearCaseAndAnswersTheQueries) {
  ASSERT_TRUE(Load());
  const int* caps = host.Capabilities();
  ASSERT_TRUE(caps);
  for (int i = 0; i < SCM_CAP_COUNT; ++i) EXPECT_EQ(1, caps[i]) << i;
  auto version = (PFN_GetAdaptorVersion)GetProcAddress(host.Module(), "GetAdaptorVersion");
  auto create = (PFN_CreateAdaptor)GetProcAddress(host.Module(), "CreateAdaptor");
  auto freeAdaptor = (PFN_FreeAdaptor)GetProcAddress(host.Module(), "FreeAdaptor");
  ASSERT_TRUE(version && create && freeAdaptor);
  EXPECT_EQ(3101, version());
  // The system name is matched without regard to case, but in full: "clearcase" gives an adaptor
  // and "ClearCase " with its trailing blank gives null.
  CNxdScmAdp* lower = create(L"clearcase");
  EXPECT_TRUE(lower);
  EXPECT_FALSE(create(L"ClearCase "));
  // Without Initialize every query answers 0.
  CString message;
  EXPECT_EQ(0, lower->IsInSourceControl(a(), &message));
  EXPECT_EQ(0, lower->IsCheckedOut(a(), 0));
  EXPECT_EQ(0, lower->GetFileState(a(), &message));
  // An adaptor goes back through the export of the module that created it, not through delete in
  // the test program.
  freeAdaptor(lower);

  // GetFileState tells whether the path lies in a snapshot view, not whether it is an element: the
  // private file gives 0 for control but 1 for snapshot. Outside every view both queries give 0
  // and a message, while the empty path gives 0 without that message.
  struct Case {
    LPCWSTR what;
    CString path;
    int inControl, snapshot;
    bool error;
  } cases[] = {
      {L"element of the snapshot view", a(), 1, 1, false},
      {L"private file", View(L"app dir\\new1.xml"), 0, 1, false},
      {L"element of the dynamic view", dyn + L"d.xml", 1, 0, false},
      {L"outside every view", root + L"elsewhere.xml", 0, 0, true},
      {L"empty path", L"", 0, 0, false},
  };
  for (const Case& c : cases) {
    // Two fresh strings per case, so that text from one query or an earlier case can't pass for
    // the message of the other.
    CString inMessage, stateMessage;
    EXPECT_EQ(c.inControl, adaptor->IsInSourceControl(c.path, &inMessage)) << c.what;
    EXPECT_EQ(c.snapshot, adaptor->GetFileState(c.path, &stateMessage)) << c.what;
    EXPECT_EQ(c.error, inMessage.Find(L"not in a view") >= 0) << c.what << ": " << (LPCWSTR)inMessage;
    EXPECT_EQ(c.error, stateMessage.Find(L"not in a view") >= 0) << c.what;
  }
  // A failed lookup is no check-out of this user's.
  EXPECT_EQ(0, adaptor->IsCheckedOut(root + L"elsewhere.xml", 0));
  // Of these three values 0 alone is answered with 1; both 1 and -1 give 0.
  int values[] = {0, 1, -1};
  int expected[] = {1, 0, 0};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(expected[i], adaptor->GetFileAttribute(L"C:\\nothing", values[i]));
}

// Drives the module by hand, because the scan is expected not to list it. Answers are gathered in
// locals and compared at the end, after the server path has been put back.
TEST_F(CcAdaptorTest, AServerPathWithoutBackslashFindsNoClearCase) {
  CString saved = ServerPathValue();
  ASSERT_FALSE(saved.IsEmpty());
  // Without a backslash there is no folder part to take from the value.
  SetServerPath(L"ccscc.dll");
  host.Scan(ProgramFolder(), L"ClearCase");
  bool listed = false;
  for (const ScmAdaptorEntry& entry : host.Adaptors()) listed |= entry.systemName == L"ClearCase";
  HMODULE module = ScmLoadModule(ProgramFolder(), L"NxdSCMAdpCC320U.dll");
  ASSERT_TRUE(module);
  auto environment = (PFN_IsSCMEnvironment)GetProcAddress(module, "IsSCMEnvironment");
  auto create = (PFN_CreateAdaptor)GetProcAddress(module, "CreateAdaptor");
  auto freeAdaptor = (PFN_FreeAdaptor)GetProcAddress(module, "FreeAdaptor");
  CString name;
  // The name is filled in although the answer is 0, so a caller has to go by the return value and
  // not by the name.
  int answer = environment(&name);
  CNxdScmAdp* cc = create(L"ClearCase");
  int initialized = cc->Initialize();
  CString message;
  // Called in spite of the failed Initialize: the launch must end in 0 and a message.
  int shown = cc->ShowHistory(a(), &message);
  // The adaptor goes before its module, since its code is unloaded with FreeLibrary.
  freeAdaptor(cc);
  FreeLibrary(module);
  SetServerPath(saved);
  EXPECT_FALSE(listed);
  EXPECT_EQ(0, answer);
  EXPECT_EQ(CString(L"ClearCase"), name);
  EXPECT_EQ(0, initialized);
  // The programs are then looked for in no folder and do not start.
  EXPECT_EQ(0, shown);
  EXPECT_EQ(0, message.Find(L"Show History Error : ")) << (LPCWSTR)message;
}

// Sets up the four pairings of user and host once and asks about them with onlyUser 0 and 1. The
// steps share the same check-outs, so each step before the last one has to leave them in place.
TEST_F(CcAdaptorTest, OwnershipFollowsUserHostAndOnlyUser) {
  ASSERT_TRUE(Load());
  // One check-out each: by me here, me elsewhere, another user here, another elsewhere.
  CString files[] = {a(), b(), View(L"app dir\\c.xml"), View(L"app dir\\e.xml")};
  std::wstring me = Me(), here = Here();
  // With an empty user or host name the four pairings would no longer differ as intended.
  ASSERT_FALSE(me.empty());
  ASSERT_FALSE(here.empty());
  std::wstring users[] = {me, me, L"zoe", L"zoe"};
  std::wstring hosts[] = {here, L"FARHOST", here, L"FARHOST"};
  for (int i = 0; i < 4; ++i) {
    // The first two files are elements already; c.xml and e.xml get a file on disk and a record at
    // version 1 before they can be checked out.
    if (i >= 2) {
      WriteFileText(files[i], "<x/>\r\n");
      fakecc::Element e;
      e.exists = true;
      e.version = 1;
      fakecc::Write((LPCWSTR)files[i], e);
    }
    CheckOutAs(files[i], users[i].c_str(), hosts[i].c_str());
  }
  // With onlyUser 0 a check-out counts for IsCheckedOut when the user or the host matches, which
  // leaves out just zoe on FARHOST; with 1 the user alone decides. The undo dialog is stricter
  // with 0: user and host must both match, so a.xml is offered alone. With 1 it offers b.xml as
  // well, although that was checked out on FARHOST.
  struct Case {
    int onlyUser;
    int checkedOut[4];
    LPCWSTR offered;  // CollectCheckedOutHere, as the undo dialog lists it
  } cases[] = {{0, {1, 1, 1, 0}, L"a.xml*|"}, {1, {1, 1, 0, 0}, L"a.xml*|b.xml*|"}};
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.checkedOut[i], adaptor->IsCheckedOut(files[i], c.onlyUser)) << i << " " << c.onlyUser;
    std::wstring rows;
    // Cancel keeps the four check-outs for the second pass, and UndoCheckOut answers 2 for it.
    Answer(L"Undo Check Out", &rows, nullptr, IDCANCEL);
    CStringArray list;
    for (const CString& f : files) list.Add(f);
    CString message;
    EXPECT_EQ(2, adaptor->UndoCheckOut(&list, &message, 0, c.onlyUser));
    std::wstring prefix = W(folder()) + L"\\";
    // Cuts the folder from every row, so that "...app dir\a.xml*|" becomes "a.xml*|" and can be
    // compared with the table.
    for (size_t at; (at = rows.find(prefix)) != std::wstring::npos;) rows.erase(at, prefix.size());
    EXPECT_EQ(c.offered, rows) << c.onlyUser;
  }
  // The other user's check-out is named in CheckOut's message, and not taken.
  CStringArray list;
  list.Add(files[3]);
  // Ticks the row whatever state it opened in, so that the check-out is really tried. CheckOut
  // then answers 1 although nothing was checked out; the emptied list is what tells the caller.
  Answer(L"Check Out", nullptr, [](HWND dialog) { ListView_SetCheckState(GetDlgItem(dialog, IDC_CC_LIST), 0, TRUE); });
  CString message;
  EXPECT_EQ(1, adaptor->CheckOut(&list, &message, 0, 0));
  EXPECT_EQ(0, list.GetSize());
  EXPECT_EQ(0, message.Find(CString(L"Element ") + files[3] + L" has checked out by [FARHOST]zoe \r\n")) << (LPCWSTR)message;
  // Through the dialogs program, whose refusal (exit code 1) is reported.
  list.Add(files[3]);
  Answer(L"Check Out", nullptr, [](HWND dialog) { ListView_SetCheckState(GetDlgItem(dialog, IDC_CC_LIST), 0, TRUE); });
  EXPECT_EQ(1, adaptor->CheckOut(&list, &message, 1, 0));
  EXPECT_EQ(0, list.GetSize());
  EXPECT_NE(-1, message.Find(L"\r\ncleardlg.exe /checkout failed with exit code 1: cleardlg: Error: ")) << (LPCWSTR)message;
  EXPECT_EQ(L"v1 co zoe@FARHOST reserved", State(files[3]));
  // My check-out made elsewhere needs a Yes before it is checked in (onlyUser set).
  for (int button : {IDNO, IDYES}) {
    vqtest::MessageBoxAnswerer boxes(button);
    Answer(L"Check In", nullptr);
    CStringArray mine;
    mine.Add(b());
    EXPECT_EQ(1, adaptor->CheckIn(&mine, &message, 0, 1));
    EXPECT_EQ(L"File [b.xml] was checked out to [FARHOST - " + me + L"]\r\nProceed anyway? ", boxes.LastText());
    EXPECT_EQ(button == IDYES ? 1 : 0, (int)mine.GetSize());
  }
  EXPECT_EQ(L"v1", State(b()));  // unchanged: undone, no new version
}

// The file b.xml is checked out once, ahead of the loop, and stays so through all four cases
// because its row is never ticked. The file a.xml is released and checked out anew in each.
TEST_F(CcAdaptorTest, CheckOutByBothRoutes) {
  ASSERT_TRUE(Load());
  CheckOutAs(b());
  struct Case {
    int useCQ;
    bool reserved, unreservedIfReserved;
    LPCWSTR switchText;
    LPCWSTR state;
  } cases[] = {
      {1, true, true, L"/reserved", L" reserved"},  // "Unreserved if already reserved" is disabled with useCQ
      {1, false, false, L"/unreserved", L""},
      {0, true, true, L"/reserved", L" reserved"},
      {0, false, false, L"/unreserved", L""},
  };
  for (const Case& c : cases) {
    // Lifts the check-out of the case before. The logs go too, since they are compared as a whole
    // with what this case alone should write.
    fakecc::UnCheckOut((LPCWSTR)a(), false);
    DeleteFileW(standinDir + L"\\cleardlg.log");
    DeleteFileW(standinDir + L"\\ccauto.log");
    std::wstring rows;
    bool unreservedEnabled = true;
    Answer(L"Check Out", &rows, [&](HWND dialog) {
      // Taken before any box is changed, so it is the state the dialog opened with.
      unreservedEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_CC_UNRESERVED_IF_RESERVED)) != FALSE;
      Tick(dialog, IDC_CC_RESERVED, c.reserved);
      if (!c.useCQ) Tick(dialog, IDC_CC_UNRESERVED_IF_RESERVED, c.unreservedIfReserved);
      SetText(dialog, IDC_CC_COMMENT, L"say \"hi\"");
    });
    CStringArray list;
    // Added out of order on purpose: the rows must come back sorted, and the list must shrink to
    // the one file that this call checked out.
    list.Add(b());
    list.Add(a());
    list.Add(View(L"app dir\\new1.xml"));
    CString message;
    ASSERT_EQ(1, adaptor->CheckOut(&list, &message, c.useCQ, 0));
    // Sorted; a file checked out already and a private file are not ticked.
    EXPECT_EQ(W(a()) + L"*|" + W(b()) + L"|" + W(View(L"app dir\\new1.xml")) + L"|", rows);
    EXPECT_EQ(!c.useCQ, unreservedEnabled);
    EXPECT_EQ(W(a()) + L"|", Paths(list)) << (LPCWSTR)message;
    EXPECT_EQ(L"v1 co " + Me() + L"@" + Here() + c.state, State(a()));
    if (c.useCQ) {
      // The quotes in the comment must survive the command line. On this route the comment arrives
      // with a blank added at its end; the automation route records it without one.
      EXPECT_EQ(Args({L"/checkout", L"/comment", L"say \"hi\" ", c.switchText, L"/ptime", W(a())}), Log(L"cleardlg"));
    } else {
      // Unreserved is 1, reserved with the fallback to unreserved is 2, and strictly reserved is
      // 0. The table's row {0, true, true} gives 2 and {0, false, false} gives 1.
      long state = !c.reserved ? 1 : c.unreservedIfReserved ? 2 : 0;
      EXPECT_EQ(L"CheckOut " + W(a()) + L" state=" + std::to_wstring(state) + L" comment=say \"hi\" ptime=1\n",
                Log(L"ccauto"));
    }
  }
  // Already this user's: 1 with an empty list; Cancel: 2 with the list kept.
  CStringArray list;
  list.Add(a());
  CString message;
  Answer(L"Check Out", nullptr, [](HWND dialog) { ListView_SetCheckState(GetDlgItem(dialog, IDC_CC_LIST), 0, TRUE); });
  EXPECT_EQ(1, adaptor->CheckOut(&list, &message, 0, 0));
  EXPECT_EQ(0, list.GetSize());
  list.Add(a());
  Answer(L"Check Out", nullptr, nullptr, IDCANCEL);
  EXPECT_EQ(2, adaptor->CheckOut(&list, &message, 0, 0));
  EXPECT_EQ(1, list.GetSize());
}

// In every case a.xml is changed and b.xml is not, so a.xml gains one version per case, from v1 up
// to v5, while b.xml stays at v1.
TEST_F(CcAdaptorTest, CheckInChangedAndUnchangedFilesByBothRoutes) {
  ASSERT_TRUE(Load());
  struct Case {
    int useCQ;
    bool keepTime;
    LPCWSTR changedLine;  // the program that checked in the changed file
  } cases[] = {{1, false, L"cleardlg"}, {1, true, L"cleardlg"}, {0, false, L""}, {0, true, L"cleartool"}};
  long version = 1;
  for (const Case& c : cases) {
    const wchar_t* logs[] = {L"cleardlg", L"cleartool", L"ccauto"};
    for (const wchar_t* log : logs) DeleteFileW(standinDir + L"\\" + log + L".log");
    CheckOutAs(a());
    CheckOutAs(b());
    // The version number makes the text differ from what the case before checked in; the same text
    // twice would count as unchanged and be undone.
    WriteFileText(a(), "<changed v=\"" + std::to_string(version) + "\"/>\r\n");
    std::wstring rows;
    bool preserveShown = false;
    Answer(L"Check In", &rows, [&](HWND dialog) {
      // The control id IDC_CC_KEEP is shared with the undo dialog, where it has another label and
      // opens ticked. Here it must be about the file time and open unticked.
      preserveShown = Text(dialog, IDC_CC_KEEP) == L"&Preserve file modification time" &&
                      IsDlgButtonChecked(dialog, IDC_CC_KEEP) == BST_UNCHECKED;
      Tick(dialog, IDC_CC_KEEP, c.keepTime);
      SetText(dialog, IDC_CC_COMMENT, L"fixed");
    });
    CStringArray list;
    list.Add(b());
    list.Add(a());
    list.Add(dyn + L"d.xml");  // not checked out: not offered
    CString message;
    ASSERT_EQ(1, adaptor->CheckIn(&list, &message, c.useCQ, 0)) << (LPCWSTR)message;
    EXPECT_TRUE(preserveShown);
    EXPECT_EQ(W(a()) + L"*|" + W(b()) + L"*|", rows);
    // The unchanged file stays in the list too: its check-out has ended, even though no version
    // was made.
    EXPECT_EQ(W(a()) + L"|" + W(b()) + L"|", Paths(list)) << (LPCWSTR)message;
    ++version;
    EXPECT_EQ(L"v" + std::to_wstring(version), State(a()));
    EXPECT_EQ(L"v1", State(b())) << "an unchanged file's check-out is undone";
    // What the changed file should leave in a program's log. With useCQ it is a cleardlg line,
    // with /ptime if the time is kept. Without useCQ keeping the time goes through cleartool, and
    // otherwise automation does the work, so the cleartool log must stay empty.
    std::wstring aLine = c.useCQ ? (c.keepTime ? Args({L"/checkin", L"/ptime", L"/comment", L"fixed ", W(a())})
                                               : Args({L"/checkin", L"/comment", L"fixed ", W(a())}))
                                 : c.keepTime ? Args({L"checkin", L"-ptime", L"-rm", L"-comment", L"fixed ", W(a())})
                                              : L"";
    if (c.useCQ) {
      EXPECT_EQ(aLine + Args({L"/uncheckout", L"/remove", W(b())}), Log(L"cleardlg"));
    } else {
      EXPECT_EQ(aLine, Log(L"cleartool"));
      // For the unchanged file the routes differ: automation undoes the check-out with keep=1, the
      // dialogs program with /remove.
      EXPECT_EQ((c.keepTime ? L"" : L"CheckIn " + W(a()) + L" comment=fixed\n") + L"UnCheckOut " + W(b()) + L" keep=1\n",
                Log(L"ccauto"));
    }
  }
  // Nothing checked out by this user: 2 without a dialog.
  CStringArray list;
  list.Add(a());
  CString message;
  EXPECT_EQ(2, adaptor->CheckIn(&list, &message, 0, 0));
}

// Runs both routes with and without the kept copy, then the case in which the program can't start.
TEST_F(CcAdaptorTest, UndoReportsOnlyWhatWasUndone) {
  ASSERT_TRUE(Load());
  for (int useCQ : {1, 0}) {
    for (bool keep : {true, false}) {
      DeleteFileW(standinDir + L"\\cleardlg.log");
      // A copy left by an earlier pass would hide that this one made none.
      DeleteFileW(a() + L".keep");
      CheckOutAs(a());
      bool keepAtOpen = false;
      Answer(L"Undo Check Out", nullptr, [&](HWND dialog) {
        keepAtOpen = IsDlgButtonChecked(dialog, IDC_CC_KEEP) == BST_CHECKED &&
                     Text(dialog, IDC_CC_KEEP) == L"Save copy of the file with a '.keep' extension.";
        Tick(dialog, IDC_CC_KEEP, keep);
      });
      CStringArray list;
      list.Add(a());
      CString message;
      EXPECT_EQ(1, adaptor->UndoCheckOut(&list, &message, useCQ, 0));
      EXPECT_TRUE(keepAtOpen);
      EXPECT_EQ(W(a()) + L"|", Paths(list));
      EXPECT_EQ(L"v1", State(a()));
      EXPECT_EQ(keep, ScmFileExists(a() + L".keep") != FALSE) << useCQ;
      if (useCQ) {
        EXPECT_EQ(Args({L"/uncheckout", keep ? L"/keep" : L"/remove", W(a())}), Log(L"cleardlg"));
      }
    }
  }
  // cleardlg.exe that does not start undoes nothing, and says so.
  CString program = ClearCaseFolder() + L"\\cleardlg.exe";
  // Renaming the program makes its start fail. The name is put back straight after the call,
  // before the results are compared.
  ASSERT_TRUE(MoveFileW(program, program + L".off"));
  CheckOutAs(a());
  Answer(L"Undo Check Out", nullptr);
  CStringArray list;
  list.Add(a());
  CString message;
  int answer = adaptor->UndoCheckOut(&list, &message, 1, 0);
  MoveFileW(program + L".off", program);
  // The answer is 1 here as well, so the caller learns of the failure from the empty list and the
  // message.
  EXPECT_EQ(1, answer);
  EXPECT_EQ(0, list.GetSize());
  EXPECT_EQ(0, message.Find(L"cleardlg.exe could not be started")) << (LPCWSTR)message;
  EXPECT_EQ(L"v1 co " + Me() + L"@" + Here() + L" reserved", State(a()));
}

// An empty list answers 2 without more ado. Otherwise the answer is 1 and the list is cut down to
// this user's check-outs, which may leave it empty.
TEST_F(CcAdaptorTest, GetCheckedOutFilesAsksTheQueryPathByPath) {
  ASSERT_TRUE(Load());
  CStringArray list;
  EXPECT_EQ(2, adaptor->GetCheckedOutFiles(&list));
  list.Add(a());
  list.Add(b());
  EXPECT_EQ(1, adaptor->GetCheckedOutFiles(&list));
  EXPECT_EQ(0, list.GetSize());
  CheckOutAs(b());
  // Another user's check-out, which must drop out of the list.
  CheckOutAs(a(), L"zoe", L"");
  list.Add(a());
  list.Add(b());
  EXPECT_EQ(1, adaptor->GetCheckedOutFiles(&list));
  EXPECT_EQ(W(b()) + L"|", Paths(list));
  // Looks for two query lines in direct succession, one per path in the order of the list, both
  // limited to this user.
  std::wstring query = L"Query user=" + Me() + L" pathselect=0 owneronly=1 ";
  EXPECT_NE(std::wstring::npos, Log(L"ccauto").find(query + W(a()) + L"\n" + query + W(b()) + L"\n"));
}

TEST_F(CcAdaptorTest, AddThroughTheDialogsProgram) {
  ASSERT_TRUE(Load());
  CString n1 = View(L"app dir\\new1.xml"), n2 = View(L"app dir\\new2.xml");
  // Files under control already leave the list, and without others no dialog opens.
  CStringArray list;
  list.Add(a());
  CString message;
  // Starts at 0 to show that the call sets it to 1 even when nothing is left to add.
  int checkedOut = 0;
  EXPECT_EQ(2, adaptor->AddToSourceControl(&list, &message, &checkedOut, 1));
  EXPECT_EQ(0, list.GetSize());
  EXPECT_EQ(1, checkedOut);
  for (bool onePerFile : {true, false}) {
    DeleteFileW(standinDir + L"\\cleardlg.log");
    // Without their records both files count as private again, so the second pass can add them
    // once more.
    fakecc::Erase((LPCWSTR)n1);
    fakecc::Erase((LPCWSTR)n2);
    Answer(L"Add To Source Control", nullptr, [&](HWND dialog) {
      Tick(dialog, IDC_CC_ONE_PER_FILE, onePerFile);
      Tick(dialog, IDC_CC_CHECKOUT_AFTER_ADD, false);
    });
    list.RemoveAll();
    list.Add(n2);
    list.Add(a());
    list.Add(n1);
    ASSERT_EQ(1, adaptor->AddToSourceControl(&list, &message, &checkedOut, 1)) << (LPCWSTR)message;
    EXPECT_EQ(0, checkedOut);
    EXPECT_EQ(W(n1) + L"|" + W(n2) + L"|", Paths(list)) << (LPCWSTR)message;
    EXPECT_EQ(L"v1", State(n1));
    EXPECT_EQ(L"v1", State(n2));
    // One run per file carries a plain comment. A single run for all joins the comments, each
    // closed by a backslash, r, backslash, n as four ordinary characters, not by a real line end.
    std::wstring expected =
        onePerFile ? Args({L"/addtosrc", L"/comment", L"Add to Src - new1.xml", W(n1)}) +
                         Args({L"/addtosrc", L"/comment", L"Add to Src - new2.xml", W(n2)})
                   : Args({L"/addtosrc", L"/comment", L"Add to Src - new1.xml \\r\\nAdd to Src - new2.xml \\r\\n", W(n1), W(n2)});
    EXPECT_EQ(expected, Log(L"cleardlg"));
  }
  // No row ticked: the program still runs once, with an empty comment and no paths.
  DeleteFileW(standinDir + L"\\cleardlg.log");
  fakecc::Erase((LPCWSTR)n1);
  // Index -1 addresses all rows of a list view at once.
  Answer(L"Add To Source Control", nullptr,
         [](HWND dialog) { ListView_SetCheckState(GetDlgItem(dialog, IDC_CC_LIST), -1, FALSE); });
  list.RemoveAll();
  list.Add(n1);
  EXPECT_EQ(1, adaptor->AddToSourceControl(&list, &message, &checkedOut, 1));
  EXPECT_EQ(0, list.GetSize());
  EXPECT_EQ(Args({L"/addtosrc", L"/comment", L""}), Log(L"cleardlg"));
  // Checked out after adding.
  DeleteFileW(standinDir + L"\\cleardlg.log");
  fakecc::Erase((LPCWSTR)n1);
  // No box is touched, so this shows the defaults: one run for all files, seen from the closing
  // characters in the comment, followed by a reserved check-out with an empty comment.
  Answer(L"Add To Source Control", nullptr);
  list.RemoveAll();
  list.Add(n1);
  ASSERT_EQ(1, adaptor->AddToSourceControl(&list, &message, &checkedOut, 1));
  EXPECT_EQ(1, checkedOut);
  EXPECT_EQ(Args({L"/addtosrc", L"/comment", L"Add to Src - new1.xml \\r\\n", W(n1)}) +
                Args({L"/checkout", L"/comment", L"", L"/reserved", L"/ptime", W(n1)}),
            Log(L"cleardlg"));
  EXPECT_EQ(L"v1 co " + Me() + L"@" + Here() + L" reserved", State(n1));
}

// The folder must be checked out before elements can be created in it. Its version shows how often
// it was checked in: v2 after two files means once.
TEST_F(CcAdaptorTest, AddThroughAutomationChecksTheFolderInOnceAfterAllFiles) {
  ASSERT_TRUE(Load());
  CString n1 = View(L"app dir\\new1.xml"), n2 = View(L"app dir\\new2.xml");
  Answer(L"Add To Source Control", nullptr, [](HWND dialog) { Tick(dialog, IDC_CC_CHECKOUT_AFTER_ADD, false); });
  CStringArray list;
  list.Add(n1);
  list.Add(n2);
  CString message;
  int checkedOut = 1;
  ASSERT_EQ(1, adaptor->AddToSourceControl(&list, &message, &checkedOut, 0)) << (LPCWSTR)message;
  EXPECT_EQ(W(n1) + L"|" + W(n2) + L"|", Paths(list));
  EXPECT_EQ(L"v1", State(n1));
  EXPECT_EQ(L"v1", State(n2));
  EXPECT_EQ(L"v2", State(folder())) << "one check-out of the folder, one check-in";
  std::wstring log = Log(L"ccauto");
  // The comment texts are matched letter by letter, "Contorls" for the folder and "Contorl" for
  // the element. State 1 is an unreserved check-out.
  EXPECT_NE(std::wstring::npos, log.find(L"CheckOut " + W(folder()) + L" state=1 comment=NXD Add To Source Contorls ptime=0\n"));
  EXPECT_NE(std::wstring::npos,
            log.find(L"CreateElement " + W(n1) + L" comment=NXD Add To Source Contorl mkpath=0 type=missing\n"));
  // The folder's check-in names the last file, n2, which fits one check-in after both were added.
  EXPECT_NE(std::wstring::npos, log.rfind(L"CheckIn " + W(folder()) + L" comment=Add To Sourcecontrol - " + W(n2) + L"\n"));
}

TEST_F(CcAdaptorTest, AddInAnUncontrolledFolderRunsMkelemAndChecksTheFoldersInUpward) {
  ASSERT_TRUE(Load());
  CString file = View(L"fresh\\sub\\n.xml"), sub = View(L"fresh\\sub"), fresh = View(L"fresh");
  // The fake VOB is asked for the root without its closing backslash, so the record is read and
  // written under that same name.
  CString viewRoot = ScmWithoutBackslash(view);
  for (bool onePerFile : {false, true}) {
    DeleteFileW(standinDir + L"\\cleartool.log");
    const CString made[] = {file, sub, fresh};
    for (const CString& m : made) fakecc::Erase((LPCWSTR)m);
    // The first pass can leave the root checked out. Just that flag is cleared; the rest of the
    // record is written back as it was read.
    fakecc::Element rootElement = fakecc::Read((LPCWSTR)viewRoot);
    rootElement.checkedOut = false;
    fakecc::Write((LPCWSTR)viewRoot, rootElement);
    Answer(L"Add To Source Control", nullptr, [&](HWND dialog) {
      Tick(dialog, IDC_CC_ONE_PER_FILE, onePerFile);
      Tick(dialog, IDC_CC_CHECKOUT_AFTER_ADD, false);
    });
    CStringArray list;
    list.Add(file);
    CString message;
    int checkedOut = 1;
    ASSERT_EQ(1, adaptor->AddToSourceControl(&list, &message, &checkedOut, 0)) << (LPCWSTR)message;
    EXPECT_EQ(W(file) + L"|", Paths(list));
    EXPECT_EQ(L"", W(message));
    EXPECT_EQ(Args({L"mkelem", L"-nc", L"-mkpath", W(file)}) +
                  Args({L"checkin", L"-c", L"Add To Sourcecontrol - " + W(file), W(file)}),
              Log(L"cleartool"));
    EXPECT_EQ(L"v1", State(file));
    // mkelem left sub, fresh and the view's root checked out; the walk checks
    // them in nearest first (with one version per file from the folder above).
    std::wstring mine = L" co " + Me() + L"@" + Here() + L" reserved";
    // With one version per file the walk starts at fresh, so sub stays at v0 and checked out.
    // Otherwise it starts at sub, which becomes v1.
    EXPECT_EQ(onePerFile ? L"v0" + mine : L"v1", State(sub)) << onePerFile;
    EXPECT_EQ(L"v1", State(fresh)) << onePerFile;
  }
}

// The steps build on one another: a.xml goes by the dialogs program and b.xml by automation, which
// takes the folder from v1 to v2 and then v3.
TEST_F(CcAdaptorTest, RemoveAndDeleteByBothRoutes) {
  ASSERT_TRUE(Load());
  // Checked out here: the box; No leaves everything.
  CheckOutAs(a());
  CString message;
  {
    vqtest::MessageBoxAnswerer boxes(IDNO);
    EXPECT_EQ(2, adaptor->RemoveFromSourceControl(a(), &message, 1, 0));
    EXPECT_EQ(2, adaptor->DeleteFromSourceControl(a(), &message, 0, 0));
    EXPECT_EQ(2, boxes.Count());
    EXPECT_EQ(L"Element " + W(a()) + L" currenttly has checked out\r\nDelete anyway?", boxes.LastText());
  }
  EXPECT_TRUE(IsElement(a()));
  EXPECT_EQ(L"", Log(L"cleartool"));
  // Yes: the check-out is undone keeping the copy, then the name goes.
  {
    vqtest::MessageBoxAnswerer boxes(IDYES);
    EXPECT_EQ(1, adaptor->RemoveFromSourceControl(a(), &message, 1, 0)) << (LPCWSTR)message;
  }
  EXPECT_FALSE(IsElement(a()));
  EXPECT_EQ(L"v2", State(folder()));
  // The programs keep separate logs, so these lines prove the order within cleardlg but not where
  // rmname falls between the folder's check-out and check-in.
  EXPECT_EQ(Args({L"/uncheckout", L"/keep", W(a())}) +
                Args({L"/checkout", L"/reserved", L"/comment", L"remove element a.xml", W(folder())}) +
                Args({L"/checkin", L"/remove", L"/comment", L"remove element a.xml", W(folder())}),
            Log(L"cleardlg"));
  EXPECT_EQ(Args({L"rmname", W(a())}), Log(L"cleartool"));
  // The automation route.
  EXPECT_EQ(1, adaptor->RemoveFromSourceControl(b(), &message, 0, 0)) << (LPCWSTR)message;
  EXPECT_FALSE(IsElement(b()));
  EXPECT_EQ(L"v3", State(folder()));
  EXPECT_NE(std::wstring::npos, Log(L"ccauto").find(L"RemoveName " + W(b()) + L" comment=Remove Form SourceControl\n"));
  // A second removal finds no element any more and answers 2, as a cancelled one does; the message
  // tells why.
  EXPECT_EQ(2, adaptor->RemoveFromSourceControl(b(), &message, 0, 0));
  EXPECT_EQ(CString(L"\"") + b() + L"\" is not a ClearCase element.", message);
  // Delete.
  CString d = dyn + L"d.xml";
  EXPECT_EQ(1, adaptor->DeleteFromSourceControl(d, &message, 1, 0)) << (LPCWSTR)message;
  EXPECT_FALSE(IsElement(d));
  EXPECT_NE(std::wstring::npos, Log(L"cleartool").find(Args({L"rmelem", L"-nco", L"-force", W(d)})));
  // A program that fails is a failed deletion, with its words.
  message.Empty();
  // On this route cleartool runs and its failure gives 0. The automation route below answers 2 for
  // the same missing element.
  EXPECT_EQ(0, adaptor->DeleteFromSourceControl(d, &message, 1, 0));
  EXPECT_EQ(0, message.Find(L"cleartool.exe rmelem failed with exit code 1: cleartool: Error: ")) << (LPCWSTR)message;
  EXPECT_EQ(2, adaptor->DeleteFromSourceControl(d, &message, 0, 0));
  EXPECT_NE(-1, message.Find(L"is not a ClearCase element"));
}

// The list is emptied by each successful update, so the second part can add its one file without
// clearing it first.
TEST_F(CcAdaptorTest, UpdateListsOnlySnapshotFilesAndRunsCleartoolForEach) {
  ASSERT_TRUE(Load());
  std::wstring rows;
  Answer(L"Snapshot view Update", &rows);
  CStringArray list;
  list.Add(b());
  list.Add(dyn + L"d.xml");
  list.Add(a());
  CString message;
  EXPECT_EQ(1, adaptor->GetLatestVersion(&list, &message)) << (LPCWSTR)message;
  EXPECT_EQ(W(a()) + L"*|" + W(b()) + L"*|", rows);
  EXPECT_EQ(0, list.GetSize());
  EXPECT_EQ(Args({L"update", L"-g", W(a())}) + Args({L"update", L"-g", W(b())}), Log(L"cleartool"));
  // No file of a snapshot view: an empty list, OK answers 2.
  Answer(L"Snapshot view Update", &rows);
  list.Add(dyn + L"d.xml");
  // The rows string still held the first dialog's rows, so finding it empty shows that this dialog
  // did open, with no file in it.
  EXPECT_EQ(2, adaptor->GetLatestVersion(&list, &message));
  EXPECT_EQ(L"", rows);
  // A failed update is reported.
  Answer(L"Snapshot view Update", nullptr);
  list.RemoveAll();
  // A private file lies in the snapshot view and is therefore offered, but cleartool refuses to
  // update it.
  list.Add(View(L"app dir\\new1.xml"));
  EXPECT_EQ(0, adaptor->GetLatestVersion(&list, &message));
  EXPECT_EQ(0, message.Find(L"cleartool.exe update failed with exit code 1")) << (LPCWSTR)message;
}

TEST_F(CcAdaptorTest, HistoryVersionTreeDifferencesAndExplorer) {
  ASSERT_TRUE(Load());
  // The old text shows that the message is cleared even when an empty path ends the call with 2.
  CString message = L"old";
  EXPECT_EQ(2, adaptor->ShowHistory(L"", &message));
  EXPECT_EQ(CString(), message);
  message = L"old";
  EXPECT_EQ(2, adaptor->ShowVersionTree(L"", &message));
  EXPECT_EQ(CString(), message);
  message = L"old";
  EXPECT_EQ(2, adaptor->ShowDifferences(L"", &message));
  EXPECT_EQ(CString(), message);
  // Paths with blanks arrive whole (the program folder has a blank too).
  EXPECT_EQ(1, adaptor->ShowHistory(a(), &message));
  // The browsers are waited for, as they may write their log after the call has returned; the
  // cleartool log for the differences is read at once.
  EXPECT_EQ(Args({W(a())}), WaitForLog(L"clearhistory"));
  EXPECT_EQ(1, adaptor->ShowVersionTree(a(), &message));
  EXPECT_EQ(Args({W(a())}), WaitForLog(L"clearvtree"));
  EXPECT_EQ(1, adaptor->ShowDifferences(a(), &message));
  EXPECT_EQ(Args({L"diff", L"-graphical", L"-pre", W(a())}), Log(L"cleartool"));
  // A configured client that exists starts instead of the explorer.
  CString client = ClearCaseFolder() + L"\\clearvtree.exe";
  // The version tree wrote to this log above. With it gone, the bare line feed below must come
  // from RunClient, which passes no arguments.
  DeleteFileW(standinDir + L"\\clearvtree.log");
  EXPECT_EQ(1, adaptor->RunClient(client, &message));
  EXPECT_EQ(L"\n", WaitForLog(L"clearvtree"));
  EXPECT_EQ(1, adaptor->RunClient(root + L"no client.exe", &message));
  EXPECT_EQ(L"\n", WaitForLog(L"clearexplorer"));
  // Still one line: the missing client led to the explorer and did not start the earlier client
  // again.
  EXPECT_EQ(L"\n", Log(L"clearvtree"));
}
