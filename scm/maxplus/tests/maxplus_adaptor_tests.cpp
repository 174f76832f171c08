// The MaxPlus plug-in loaded by the host against the stand-in server: its
// exports and plain answers, check out, check in, undo, add and get latest
// with their file-choice dialogs and map files, the files it reports as
// checked out, and a server that stays silent.
#include "maxplus_adaptor_fixture.h"

const wchar_t* ScmTempFilesFolderName() { return L"MaxPlusTests"; }

namespace {

using maxplustest::MaxPlusPluginTest;
using maxplustest::Settings;

const char kFormsMap[] = "D/14/Sub\r\nD/15/Other\r\nF/12/345/main.xml/3/0\r\nF/12/346/list.xml/1/0\r\n";

class MaxPlusAdaptorTest : public MaxPlusPluginTest {
 protected:
  // The adaptor with complete settings and the Forms folder mapped.
  CNxdScmAdpMaxPlus* LoadWithForms() {
    WriteSettings(Settings());
    Write(MapFile(L"Forms"), kFormsMap);
    return Load();
  }
  CString main() const { return Local(L"Forms\\main.xml"); }
  // main.xml checked out through the operation and its dialog.
  void CheckOutMain(CNxdScmAdpMaxPlus* a) {
    auto checkout = Answer(L"Check out", nullptr);
    CStringArray paths;
    paths.Add(main());
    CString message;
    ASSERT_EQ(1, a->CheckOut(&paths, &message, 0, 1)) << message.GetString();
    ASSERT_EQ(1, a->IsCheckedOut(main(), 1));
  }
  CString list() const { return Local(L"Forms\\list.xml"); }

  // Answers the file-choice dialog with the caption: the rows it offered,
  // then OK (with a comment when given).
  std::unique_ptr<vqtest::DialogDriver> Answer(const wchar_t* caption, std::wstring* rows,
                                               const wchar_t* comment = nullptr) {
    return std::make_unique<vqtest::DialogDriver>(
        Caption(caption),
        [rows, comment](HWND dialog) {
          if (rows) *rows = Rows(GetDlgItem(dialog, IDC_MAXPLUS_LIST));
          if (comment) SetText(dialog, IDC_MAXPLUS_MESSAGE, comment);
          Click(dialog, IDOK);
        },
        30000);
  }
};

TEST_F(MaxPlusAdaptorTest, ExportsAndThePlainAnswers) {
  CNxdScmAdpMaxPlus* a = LoadWithForms();
  ASSERT_NE(nullptr, a);
  auto version = (PFN_GetAdaptorVersion)GetProcAddress(host.Module(), "GetAdaptorVersion");
  auto create = (PFN_CreateAdaptor)GetProcAddress(host.Module(), "CreateAdaptor");
  auto release = (PFN_FreeAdaptor)GetProcAddress(host.Module(), "FreeAdaptor");
  ASSERT_TRUE(version && create && release);
  EXPECT_EQ(3101, version());
  EXPECT_EQ(nullptr, create(L"MaxPlus "));
  CNxdScmAdp* second = create(L"maxplus");
  EXPECT_NE(nullptr, second);
  release(second);
  release(nullptr);

  const int* caps = host.Capabilities();
  ASSERT_NE(nullptr, caps);
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 1, 0, 0, 0, 0}), std::vector<int>(caps, caps + SCM_CAP_COUNT));
  EXPECT_EQ(1, a->GetFileAttribute(L"any", 0));
  EXPECT_EQ(0, a->GetFileAttribute(L"any", 1));
  EXPECT_EQ(0, a->GetFileAttribute(L"any", -1));
  CString message;
  EXPECT_EQ(1, a->IsInSourceControl(main(), &message));
  EXPECT_EQ(0, a->IsInSourceControl(Local(L"Forms\\ain.xml"), &message));
  EXPECT_EQ(0, a->IsInSourceControl(Local(L"Reports\\main.xml"), &message)) << "no map file";
  // Initialize fetched the locks: bob's lock is not the current user's.
  ASSERT_EQ(1, a->LockedList.GetSize());
  EXPECT_STREQ(L"Forms/list.xml[bob/Bob Lee]", a->LockedList[0].GetString());
  EXPECT_EQ(0, a->IsCheckedOut(list(), 1));
  EXPECT_EQ(1, a->GetFileState(list(), &message));
}

TEST_F(MaxPlusAdaptorTest, CheckOutFetchesTheContentAndNamesOtherUsersLocks) {
  CNxdScmAdpMaxPlus* a = LoadWithForms();
  ASSERT_NE(nullptr, a);
  Write(main(), "local edits");
  std::wstring offered;
  auto dialog = Answer(L"Check out", &offered);
  CStringArray paths;
  paths.Add(main());
  paths.Add(list());
  CString message;
  ASSERT_EQ(1, a->CheckOut(&paths, &message, 0, 1));
  EXPECT_TRUE(dialog->Driven());
  EXPECT_EQ(std::wstring(main()) + L"|" + std::wstring(list()) + L"|", offered);
  ASSERT_EQ(1, paths.GetSize());
  EXPECT_STREQ(main().GetString(), paths[0].GetString());
  EXPECT_EQ(maxplustest::kMainXml, Bytes(main()));
  EXPECT_EQ(1, a->IsCheckedOut(main(), 1));
  EXPECT_EQ(0u, maxpluspeer::Store::ContentRow(folders.forms, 345).find("345\tmain.xml\t3\talice\t"));
  EXPECT_NE(-1, message.Find(L"Element " + list() + L" has checked out by [bob/Bob Lee] \r\n")) << message.GetString();
  EXPECT_NE(-1, message.Find(L"Check out of " + list() + L" failed: The MaxPlus server answered: ERROR : LOCKED_BY bob"))
      << message.GetString();
  // The drive and the rest of the path, as the request names them.
  CString rest = main().Mid(2);
  std::string dataPath = maxpluspeer::Escaped(std::string(CStringA(rest)));
  EXPECT_EQ(1, Logged("CONTENT_ID : 345 \\nVERSION : 3\\nDRIVER : " + std::string(CStringA(main().Left(1))) +
                      " \\n DATA_PATH: " + dataPath + " \\nIS_MODIFIED : Y\\n\\n"));

  // The designer's close-time question: its paths that are checked out.
  CStringArray open;
  open.Add(list());
  open.Add(main());
  open.Add(Local(L"Reports\\r1.rpt"));
  EXPECT_EQ(1, a->GetCheckedOutFiles(&open));
  ASSERT_EQ(1, open.GetSize());
  EXPECT_STREQ(main().GetString(), open[0].GetString());

  // Nothing left to offer: every path is checked out already.
  paths.RemoveAll();
  paths.Add(main());
  EXPECT_EQ(2, a->CheckOut(&paths, &message, 0, 1));
}

TEST_F(MaxPlusAdaptorTest, CheckInUploadsTheFileAndRefreshesTheMap) {
  CNxdScmAdpMaxPlus* a = LoadWithForms();
  ASSERT_NE(nullptr, a);
  CheckOutMain(a);
  CStringArray paths;
  paths.Add(main());
  CString message;

  // A comment with a line break would add lines to the request.
  auto refused = Answer(L"Check In", nullptr, L"first line\r\nCLASSIFIER : OTHER");
  message.Empty();
  EXPECT_EQ(1, a->CheckIn(&paths, &message, 0, 1));
  EXPECT_EQ(0, paths.GetSize());
  EXPECT_NE(-1, message.Find(L"line break")) << message.GetString();
  EXPECT_EQ(0, Logged("VIVUDAV_CHECK_IN"));
  EXPECT_EQ(1, a->IsCheckedOut(main(), 1));
  refused.reset();

  std::string data(2500, 'x');
  Write(main(), data);
  std::wstring offered;
  auto checkin = Answer(L"Check In", &offered, L"Second version");
  paths.RemoveAll();
  paths.Add(list());
  paths.Add(main());
  message.Empty();
  ASSERT_EQ(1, a->CheckIn(&paths, &message, 0, 1));
  EXPECT_EQ(std::wstring(main()) + L"|", offered) << "only the current user's check-outs are offered";
  ASSERT_EQ(1, paths.GetSize()) << message.GetString();
  EXPECT_EQ(data, Bytes(StoreFile(folders.forms, L"main.xml")));
  EXPECT_EQ(0u, maxpluspeer::Store::ContentRow(folders.forms, 345).find("345\tmain.xml\t4\t\t"));
  EXPECT_EQ(1, Logged("COMMENTS : Second version \\n"));
  EXPECT_EQ(1, Logged("FILE_NAME : main.xml \\nLENGTH : 2500 \\n\\n"));
  EXPECT_EQ("D/14/Sub\r\nD/15/Other\r\nF/12/345/main.xml/4/0\r\nF/12/346/list.xml/1/0\r\n", Bytes(MapFile(L"Forms")));
  EXPECT_EQ(0, a->IsCheckedOut(main(), 1));
  EXPECT_EQ(2, a->CheckIn(&paths, &message, 0, 1)) << "nothing is checked out now";
}

TEST_F(MaxPlusAdaptorTest, UndoReleasesTheLockAndGetLatestRestoresTheFile) {
  CNxdScmAdpMaxPlus* a = LoadWithForms();
  ASSERT_NE(nullptr, a);
  CheckOutMain(a);
  CStringArray paths;
  paths.Add(main());
  CString message;
  std::wstring offered;
  auto undo = Answer(L"Undo Checkout", &offered);
  ASSERT_EQ(1, a->UndoCheckOut(&paths, &message, 0, 1));
  EXPECT_EQ(std::wstring(main()) + L"|", offered);
  ASSERT_EQ(1, paths.GetSize());
  EXPECT_EQ(0, a->IsCheckedOut(main(), 1));
  EXPECT_EQ(0u, maxpluspeer::Store::ContentRow(folders.forms, 345).find("345\tmain.xml\t3\t\t"));
  undo.reset();

  Write(main(), "changed here");
  auto latest = Answer(L"Get Last version", &offered);
  paths.RemoveAll();
  paths.Add(main());
  paths.Add(Local(L"Forms\\unknown.xml"));
  ASSERT_EQ(1, a->GetLatestVersion(&paths, &message));
  EXPECT_EQ(std::wstring(main()) + L"|", offered) << "only files under source control";
  ASSERT_EQ(1, paths.GetSize());
  EXPECT_EQ(maxplustest::kMainXml, Bytes(main()));
  // The answer needs no reply, so the server may log it after the call has
  // returned.
  vqtest::PumpUntil([] { return Logged("RESULT : 1 \\n\\n") >= 1; }, 5000);
  EXPECT_EQ(1, Logged("RESULT : 1 \\n\\n")) << "the header was answered before the data";
}

TEST_F(MaxPlusAdaptorTest, AddInsertsTheFileBelowItsFolderAndMapsIt) {
  Settings noFolder;
  noFolder.withWorkDir = false;
  WriteSettings(noFolder);
  Write(MapFile(L"Forms"), kFormsMap);
  CNxdScmAdpMaxPlus* a = Load();
  ASSERT_NE(nullptr, a);
  // Without a working folder, the browser comes first to set one.
  vqtest::DialogDriver browser(Caption(L"Max Plus"), [this](HWND dialog) {
    SetText(dialog, IDC_MAXPLUS_WORKDIR, work);
    Click(dialog, IDOK);
  }, 30000);
  Write(Local(L"Forms\\new.xml"), "<New/>\r\n");
  Write(ScmWithBackslash(GetTempFilesFolder(1)) + L"outside.xml", "x");
  std::wstring offered;
  auto add = Answer(L"Add To Source Control", &offered);
  CStringArray paths;
  paths.Add(Local(L"Forms\\new.xml"));
  paths.Add(main());
  paths.Add(ScmWithBackslash(GetTempFilesFolder(1)) + L"outside.xml");
  CString message;
  int checkedOut = 7;
  ASSERT_EQ(1, a->AddToSourceControl(&paths, &message, &checkedOut, 0));
  EXPECT_EQ(std::wstring(Local(L"Forms\\new.xml")) + L"|" + std::wstring(ScmWithBackslash(GetTempFilesFolder(1))) +
                L"outside.xml|",
            offered)
      << "main.xml is under source control already";
  EXPECT_TRUE(browser.Driven());
  EXPECT_STREQ(work.GetString(), a->WorkingFolder().GetString());
  EXPECT_EQ(0, paths.GetSize());
  EXPECT_EQ(7, checkedOut);
  EXPECT_EQ("<New/>\r\n", Bytes(StoreFile(folders.forms, L"new.xml")));
  EXPECT_EQ(1, Logged("FILE_NAME  : new.xml \\n PATH: Forms \\n SITE_ID : 3 \\n\\n"));
  EXPECT_NE(-1, message.Find(L"outside.xml failed: The file is not below the working folder")) << message.GetString();
  EXPECT_EQ(1, a->IsInSourceControl(Local(L"Forms\\new.xml"), &message));
  EXPECT_NE(std::string::npos, Bytes(MapFile(L"Forms")).find("\r\nF/12/351/new.xml/1/0\r\n"));
  EXPECT_EQ(0u, Bytes(MapFile(L"Forms")).find("D/14/Sub\r\nD/15/Other\r\n")) << "the category lines are kept";
}

TEST_F(MaxPlusAdaptorTest, TheFileChoiceGivesTheTickedRowsInTheirOrder) {
  CNxdScmAdpMaxPlus* a = LoadWithForms();
  ASSERT_NE(nullptr, a);
  CreateDirectoryW(Local(L"Forms\\Sub"), nullptr);
  Write(MapFile(L"Forms\\Sub"), "D/16/Deep\r\nF/14/347/sub.xml/1/0\r\n");
  std::wstring column;
  int ticked = -1;
  vqtest::DialogDriver choice(Caption(L"Get Last version"), [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_MAXPLUS_LIST);
    wchar_t title[64] = {};
    LVCOLUMNW c = {};
    c.mask = LVCF_TEXT;
    c.pszText = title;
    c.cchTextMax = 64;
    ListView_GetColumn(list, 0, &c);
    column = title;
    for (int row = 0; row < 3; ++row) ListView_SetCheckState(list, row, FALSE);
    Click(dialog, IDC_MAXPLUS_SELECT_ALL);
    ticked = 0;
    for (int row = 0; row < 3; ++row) ticked += ListView_GetCheckState(list, row) ? 1 : 0;
    ListView_SetCheckState(list, 1, FALSE);
    Click(dialog, IDOK);
  }, 30000);
  CStringArray paths;
  paths.Add(main());
  paths.Add(list());
  paths.Add(Local(L"Forms\\Sub\\sub.xml"));
  CString message;
  ASSERT_EQ(1, a->GetLatestVersion(&paths, &message));
  EXPECT_EQ(L"Download list", column);
  EXPECT_EQ(3, ticked) << "Select All ticks every row";
  ASSERT_EQ(2, paths.GetSize());
  EXPECT_STREQ(main().GetString(), paths[0].GetString());
  EXPECT_STREQ(Local(L"Forms\\Sub\\sub.xml").GetString(), paths[1].GetString());
  EXPECT_EQ("<Sub/>\r\n", Bytes(Local(L"Forms\\Sub\\sub.xml")));
  EXPECT_EQ("<missing>", Bytes(list())) << "the unticked row is not fetched";

  // Nothing ticked: nothing is added and no map file is refreshed.
  Write(Local(L"Forms\\new.xml"), "<New/>");
  vqtest::DialogDriver none(Caption(L"Add To Source Control"), [&](HWND dialog) {
    ListView_SetCheckState(GetDlgItem(dialog, IDC_MAXPLUS_LIST), 0, FALSE);
    Click(dialog, IDOK);
  }, 30000);
  paths.RemoveAll();
  paths.Add(Local(L"Forms\\new.xml"));
  EXPECT_EQ(1, a->AddToSourceControl(&paths, &message, nullptr, 0));
  EXPECT_EQ(0, Logged("VIVUDAV_INSERT_CONTENT"));
  EXPECT_EQ(0, Logged("VIVUDAV_CONTENT_LIST")) << "no map file was refreshed";
  EXPECT_EQ(kFormsMap, Bytes(MapFile(L"Forms")));
}

// Every exchange waits a second after its request before it reads the reply.
TEST_F(MaxPlusAdaptorTest, AnExchangePausesASecondBeforeItReadsTheReply) {
  CNxdScmAdpMaxPlus* a = LoadWithForms();
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(1, host.InitializeResult());
  a->PauseMs = kMaxPlusPauseMs;
  ULONGLONG start = GetTickCount64();
  EXPECT_TRUE(a->FetchSiteList());
  // The tick count steps in up to 16 ms.
  EXPECT_GE(GetTickCount64() - start + 16, (ULONGLONG)kMaxPlusPauseMs);
  EXPECT_LT(0, a->SiteList.GetSize());
}

TEST_F(MaxPlusAdaptorTest, ASilentServerEndsEachRequestWithAClearError) {
  maxplustest::SilentServer server;
  ASSERT_NE(0, server.Port());
  Settings silent;
  silent.port = server.Port();
  WriteSettings(silent);
  Write(MapFile(L"Forms"), kFormsMap);

  ULONGLONG start = GetTickCount64();
  CNxdScmAdpMaxPlus* a = Load();
  ASSERT_NE(nullptr, a);
  ULONGLONG took = GetTickCount64() - start;
  EXPECT_EQ(1, host.InitializeResult());
  EXPECT_LT(took, kMaxPlusReplyTimeoutMs + 5000);
  CString expected;
  expected.Format(L"127.0.0.1:%d sent no reply within 10 seconds.", silent.port);
  EXPECT_NE(-1, a->LastError.Find(expected)) << a->LastError.GetString();

  CStringArray open;
  open.Add(main());
  EXPECT_EQ(2, a->GetCheckedOutFiles(&open)) << "no locks are known";
  // An operation tells which file failed and why.
  a->ReplyTimeoutMs = 1000;
  auto latest = Answer(L"Get Last version", nullptr);
  CStringArray paths;
  paths.Add(main());
  CString message;
  EXPECT_EQ(1, a->GetLatestVersion(&paths, &message));
  EXPECT_EQ(0, paths.GetSize());
  CString line;
  line.Format(L"Get latest version of %s failed: The MaxPlus server 127.0.0.1:%d sent no reply within 1 second.",
              (LPCWSTR)main(), silent.port);
  EXPECT_NE(-1, message.Find(line)) << message.GetString();
}

}  // namespace
