// The configuration readers against files in a scratch working folder.
#include <mfclayer.h>
#include <gtest/gtest.h>
#include <VqTestSupport.h>
#include <qz/QzFile.h>
#include <qz/QzResult.h>
#include <qzwqinfo/Registry.h>
#include <qzwqinfo/WQConfig.h>
#include <qzwqinfo/WQFile.h>
#include <string>
#include <vector>
#include "wqinfo_test_util.h"

namespace {

// Runs the configuration readers on XML files that the tests write into a scratch folder, then
// checks the records, the results and the stored error text. SetUp makes that folder the working
// folder, so a file written by Put is the one a reader opens by its name. The reads append to the
// two lists, so a test that reads again either clears the list or counts the earlier entries too.
// TearDown empties the lists, removes the folder and resets the working folder. The two tests at
// the end stand outside the fixture because they need no files.
class ConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    // The test's name becomes the folder name, so tests do not meet each other's files. Widening
    // char by char is enough because the test names are plain ASCII.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = ScratchFolder(std::wstring(name.begin(), name.end()).c_str());
    qz_SetWorkingDir(dir.c_str());
  }
  void TearDown() override {
    // Qz_PtrList hands out plain pointers, so each list has to be emptied by the function for the
    // record type it holds.
    qz_ClearAdapterInfoList(adapters);
    qz_ClearServerInformation(servers);
    qz_DeleteFile(dir.c_str(), 0);
    // The working folder is set for the whole process; left as it was, it would point a later test
    // at a folder that has just been deleted.
    qz_SetWorkingDir(L"");
  }
  void Put(const wchar_t* file, const std::string& xml) { WriteBytes(dir + L"\\" + file, xml); }
  // The cast holds only for a list filled by the server, local or AspJsp reader.
  // EnvironmentModules puts EnvironmentEntry records into the same list and casts them itself.
  SERVER_INFO* Server(int i) { return (SERVER_INFO*)servers.GetItem(i); }
  ADAPTER_INFO* Adapter(int i) { return (ADAPTER_INFO*)adapters.GetItem(i); }

  std::wstring dir;
  Qz_PtrList adapters;
  Qz_PtrList servers;
};

// The two entries differ in their element names, adaptor and item, to show that the reader takes
// both. The bytes are plain ASCII, so the declared euc-kr encoding does not change how they read.
const char kAdaptors[] =
    "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\n"
    "<adaptors>\n"
    "  <adaptor adaptor=\"TCP\" moudle=\"QzLinkwire320U\" name=\"Tcp adaptor\" id=\"tcp\" type=\"Qz_TcpAdaptor\" ver=\"1000\"/>\n"
    "  <item adaptor=\"ADO\" moudle=\"QzAdoAdp\" name=\"Ado\" id=\"ado\" type=\"Ado\" ver=\"3\"/>\n"
    "</adaptors>\n";

TEST_F(ConfigTest, AdaptorListAndLookup) {
  SettingsGuard guard;
  Put(L"wqb_adaptor.xml", kAdaptors);
  ASSERT_EQ(0, qz_ReadAdapterInformation(adapters));
  ASSERT_EQ(2, adapters.Count());
  EXPECT_EQ(L"TCP", W(Adapter(0)->adaptor));
  EXPECT_EQ(L"QzLinkwire320U", W(Adapter(0)->moudle));
  EXPECT_EQ(L"Qz_TcpAdaptor", W(Adapter(0)->type));
  EXPECT_EQ(L"1000", W(Adapter(0)->ver));
  EXPECT_EQ(dir, W(Adapter(0)->folder));
  EXPECT_EQ(L"ADO", W(Adapter(1)->adaptor));  // any element name is an entry
  // Reading again appends.
  ASSERT_EQ(0, qz_ReadAdapterInformation(adapters));
  EXPECT_EQ(4, adapters.Count());

  // A record read from the list carries the working folder, while a looked-up record carries the
  // ComponentPath setting, or "." when there is none. A failed lookup leaves the folder empty.
  struct Case { const wchar_t* componentPath; const wchar_t* key; int result; const wchar_t* folder; };
  const Case cases[] = {
      {nullptr, L"TCP", 0, L"."},
      {L"C:\\Velquin\\Components", L"ADO", 0, L"C:\\Velquin\\Components"},
      {nullptr, L"tcp", -1, L""},  // keys are compared with case
      {nullptr, L"HTTP", -1, L""},
  };
  for (const Case& c : cases) {
    SettingsGuard::Set(L"ComponentPath", c.componentPath);
    // A new record for each case: the empty folder expected after a failed lookup could otherwise
    // be hidden by the folder of the case before.
    ADAPTER_INFO info;
    EXPECT_EQ(c.result, qz_GetAdapterInfo(c.key, info)) << c.key;
    EXPECT_EQ(c.folder, W(info.folder)) << c.key;
    if (c.result == 0) {
      EXPECT_EQ(c.key, W(info.adaptor));
    }
  }
}

TEST_F(ConfigTest, BadAdaptorFilesAreReportedAndLeftAsTheyAre) {
  // "boxes" is the number of message boxes, "boxText" the start of the last one, "kept" the
  // entries left in the list and "reason" a part of the stored error text. A missing adaptors
  // element fails with a stored reason but without a box.
  struct Case { const char* name; std::string xml; int boxes; const wchar_t* boxText; int kept; const wchar_t* reason; };
  const std::string good = "<adaptor adaptor=\"TCP\" moudle=\"m\" name=\"n\" id=\"i\" type=\"t\" ver=\"1\"/>";
  // The first 120 characters end inside the first adaptor tag, just after its name attribute. In
  // the missing attribute case a good entry stands before and after the bad one, and 1 is kept:
  // reading stops at the bad entry and does not go on to the next.
  const Case cases[] = {
      {"missing file", "", 1, L"XML load failed", 0, L"cannot be read"},
      {"truncated", std::string(kAdaptors).substr(0, 120), 1, L"Invalid XML", 0, L"not valid XML"},
      {"no adaptors element", "<other/>", 0, nullptr, 0, L"no \"adaptors\""},
      {"missing attribute", "<adaptors>" + good + "<adaptor adaptor=\"B\" moudle=\"m\" name=\"n\" id=\"i\" ver=\"1\"/>" + good + "</adaptors>",
       1, L"Invalid XML", 1, L"\"type\""},
      {"version not a number", "<adaptors>" + good + "<adaptor adaptor=\"B\" moudle=\"m\" name=\"n\" id=\"i\" type=\"t\" ver=\"one\"/></adaptors>",
       1, L"Invalid XML", 1, L"not a number"},
  };
  for (const Case& c : cases) {
    std::wstring path = dir + L"\\wqb_adaptor.xml";
    // The file of the case before must go first, or the missing file case would read it. An empty
    // xml means that no file is written at all.
    DeleteFileW(path.c_str());
    if (c.xml.size()) Put(L"wqb_adaptor.xml", c.xml);
    // Has to exist before the read, since a box would otherwise wait for a user. One per case, so
    // that Count starts at 0.
    vqtest::MessageBoxAnswerer answer(IDOK);
    EXPECT_EQ(-1, qz_ReadAdapterInformation(adapters)) << c.name;
    EXPECT_EQ(c.kept, adapters.Count()) << c.name;
    EXPECT_EQ(c.boxes, answer.Count()) << c.name;
    if (c.boxText) {
      EXPECT_EQ(0u, answer.LastText().find(c.boxText)) << c.name;
    }
    CString why;
    qz_GetConfigErrorStr(why);
    EXPECT_NE(-1, why.Find(c.reason)) << c.name;
    EXPECT_NE(-1, why.Find(L"wqb_adaptor.xml")) << c.name;
    EXPECT_EQ(c.xml, ReadBytes(path)) << c.name << ": the file must stay as it was";
    // The reader appends, so an entry kept by this case would be counted in the next one.
    qz_ClearAdapterInfoList(adapters);
  }
}

TEST_F(ConfigTest, ServerEnvironmentSectionsWithDefaults) {
  Qz_WString protectedPass;
  ASSERT_EQ(1, QzProtectText(L"s3cret", protectedPass));
  std::string prot;
  // The protected text is made during the run and goes into a narrow XML string, so its characters
  // are cut to one byte each; this holds for ASCII text.
  for (int i = 0; i < protectedPass.GetLength(); ++i) prot += (char)protectedPass.GetString()[i];
  Put(L"wqb_serverenv.xml",
      "<environments>\n"
      " <server>\n"
      "  <svr name=\"Dev\" grpname=\"G1\" ip=\"127.0.0.1\" port=\"7001\" adaptor=\"TCP\" TimeOut=\"30\" DBUser=\"u\" DBPass=\"" + prot + "\"/>\n"
      "  <svr name=\"Old\" grpname=\"G2\" ip=\"10.0.0.1\" port=\"7002\" adaptor=\"TCP\" bindmethod=\"Bind\" PrgmType=\"Java\" DBUser=\"u\" DBPass=\"clearpw\"/>\n"
      " </server>\n"
      " <local><l name=\"Here\" connection_str=\"DSN=x\" svc_forder=\"C:\\svc\" DBPass=\"" + prot + "\"/></local>\n"
      " <AspJsp><g name=\"Web\" connection_str=\"c\" baseurl=\"http://127.0.0.1/\" DbType=\"MSSQL\"/></AspJsp>\n"
      "</environments>\n");
  ASSERT_TRUE(qz_ReadServerList(servers));
  ASSERT_EQ(2, servers.Count());
  struct Expect { const wchar_t* name; const wchar_t* bind; const wchar_t* prgm; const wchar_t* pass; int remote; };
  // Dev leaves out bindmethod and PrgmType and gets the defaults; Old names both and they are
  // taken over. Dev's password is stored protected and Old's in clear, and both come back as clear
  // text.
  const Expect server[] = {{L"Dev", L"Replace", L"C++", L"s3cret", 1}, {L"Old", L"Bind", L"Java", L"clearpw", 1}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(server[i].name, W(Server(i)->name));
    EXPECT_EQ(server[i].bind, W(Server(i)->bindmethod));
    EXPECT_EQ(server[i].prgm, W(Server(i)->PrgmType));
    EXPECT_EQ(server[i].pass, W(Server(i)->DBPass));
    EXPECT_EQ(server[i].remote, Server(i)->remote);
    EXPECT_EQ(0, Server(i)->number);
    EXPECT_EQ(0, Server(i)->list.Count());
  }
  EXPECT_EQ(L"7001", W(Server(0)->port));
  EXPECT_EQ(L"30", W(Server(0)->TimeOut));
  EXPECT_EQ(L"G1", W(Server(0)->grpname));

  // Goes into the same list, so the local entry lands at index 2 behind the two servers, and the
  // AspJsp entry read afterwards at index 3.
  ASSERT_TRUE(qz_ReadLocalList(servers));
  ASSERT_EQ(3, servers.Count());
  EXPECT_EQ(L"ADO", W(Server(2)->adaptor));
  EXPECT_EQ(L"Replace", W(Server(2)->bindmethod));
  EXPECT_EQ(L"C:\\svc", W(Server(2)->svc_forder));
  EXPECT_EQ(L"s3cret", W(Server(2)->DBPass));
  EXPECT_EQ(0, Server(2)->remote);

  ASSERT_TRUE(qz_ReadAspJspList(servers));
  ASSERT_EQ(4, servers.Count());
  EXPECT_EQ(L"ASP", W(Server(3)->PrgmType));
  EXPECT_EQ(L"http://127.0.0.1/", W(Server(3)->baseurl));
  EXPECT_EQ(L"MSSQL", W(Server(3)->DbType));
  EXPECT_EQ(1, Server(3)->remote);

  // Twice into the same list holds every entry twice.
  ASSERT_TRUE(qz_ReadServerList(servers));
  EXPECT_EQ(6, servers.Count());
}

TEST_F(ConfigTest, BadServerEnvironmentFiles) {
  const std::string good = "<s name=\"A\" ip=\"1.2.3.4\" port=\"7001\"/>";
  // Truncated keeps 0 although a whole entry stands before the cut, so nothing is taken from a
  // file that does not parse. A missing name stops the reading after the first entry, while a
  // password that cannot be unprotected fails the call but keeps both entries.
  struct Case { const char* name; std::string xml; bool result; int kept; const wchar_t* reason; };
  const Case cases[] = {
      {"missing file", "", false, 0, L"cannot be read"},
      {"truncated", "<environments><server>" + good + "<s name=\"B\" ip=", false, 0, L"not valid XML"},
      {"no environments", "<adaptors/>", false, 0, L"no \"environments\""},
      {"no server section", "<environments><local/></environments>", true, 0, nullptr},
      {"entry without name", "<environments><server>" + good + "<s ip=\"x\"/>" + good + "</server></environments>", false, 1, L"\"name\""},
      {"port not a number", "<environments><server>" + good + "<s name=\"B\" port=\"seven\"/></server></environments>", false, 1, L"not a number"},
      {"password that does not unprotect",
       "<environments><server><s name=\"B\" DBPass=\"{DPAPI}AAAA\"/>" + good + "</server></environments>", false, 2,
       L"cannot be unprotected"},
  };
  for (const Case& c : cases) {
    std::wstring path = dir + L"\\wqb_serverenv.xml";
    DeleteFileW(path.c_str());
    if (c.xml.size()) Put(L"wqb_serverenv.xml", c.xml);
    EXPECT_EQ(c.result, qz_ReadServerList(servers)) << c.name;
    EXPECT_EQ(c.kept, servers.Count()) << c.name;
    CString why;
    qz_GetConfigErrorStr(why);
    if (c.reason) {
      EXPECT_NE(-1, why.Find(c.reason)) << c.name;
    } else {
      // The case before this one failed, so an empty text also shows that a successful read drops
      // the earlier reason.
      EXPECT_TRUE(why.IsEmpty()) << c.name;
    }
    EXPECT_EQ(c.xml, ReadBytes(path)) << c.name << ": the file must stay as it was";
    qz_ClearServerInformation(servers);
  }
  // The entry whose password failed keeps an empty password, never a guess.
  Put(L"wqb_serverenv.xml", "<environments><server><s name=\"B\" DBPass=\"{DPAPI}AAAA\"/></server></environments>");
  EXPECT_FALSE(qz_ReadServerList(servers));
  ASSERT_EQ(1, servers.Count());
  EXPECT_TRUE(Server(0)->DBPass.IsEmpty());
}

TEST_F(ConfigTest, EnvironmentModules) {
  Put(L"wqb_environment.xml",
      "<adaptors><a name=\"VqServer\" module=\"WqAdaptVqServer\"/><b name=\"Mdb\" module=\"WqAdaptMdb\"/></adaptors>");
  ASSERT_TRUE(qz_ReadEnvironmentList(servers));
  ASSERT_EQ(2, servers.Count());
  auto* e = (EnvironmentEntry*)servers.GetItem(1);
  EXPECT_EQ(L"Mdb", W(e->name));
  // The file says "WqAdaptMdb"; the reader adds "320" to the module name.
  EXPECT_EQ(L"WqAdaptMdb320", W(e->module));
  // These records must be deleted as EnvironmentEntry and the list emptied here, because TearDown
  // clears it as a list of SERVER_INFO.
  for (int i = 0; i < servers.Count(); ++i) delete (EnvironmentEntry*)servers.GetItem(i);
  servers.Clear();

  Put(L"wqb_environment.xml", "<root/>");
  EXPECT_TRUE(qz_ReadEnvironmentList(servers));  // no adaptors element: nothing, and true
  Put(L"wqb_environment.xml", "<adaptors><a name=\"x\"/></adaptors>");
  EXPECT_FALSE(qz_ReadEnvironmentList(servers));
  EXPECT_EQ(0, servers.Count());
}

TEST_F(ConfigTest, LanguageAndTimeout) {
  SettingsGuard guard;
  // nullptr stands for no stored value; an empty value gives the same default, KOR.
  const struct { const wchar_t* value; const wchar_t* lang; } cases[] = {{nullptr, L"KOR"}, {L"ENG", L"ENG"}, {L"", L"KOR"}};
  for (const auto& c : cases) {
    SettingsGuard::Set(L"Lang", c.value);
    CString lang;
    qz_GetLangStr(lang);
    EXPECT_STREQ(c.lang, lang.GetString());
  }
  EXPECT_EQ(10, qz_GetTimeout());
  qz_SetTimeout(3);
  EXPECT_EQ(3, qz_GetTimeout());
  // The time-out outlives the test, so the default checked above is put back for whatever runs
  // next in the process.
  qz_SetTimeout(10);
}

TEST(ConfigPlaceTest, TheUnknownAdaptorMessageIsInTheLibrary) {
  wchar_t text[128] = L"";
  // LoadStringW gives the number of characters copied, and 0 when the module has no such string,
  // so this also shows that the resource is in the library's own module.
  ASSERT_GT(LoadStringW(QzWQInfoInstance(), 525, text, 128), 0);
  EXPECT_STREQ(L"[WQB-0525] Unknown adaptor. [%1]", text);
}

TEST(ConfigPlaceTest, WithoutWorkingFolderTheRootOfTheDriveIsUsed) {
  qz_SetWorkingDir(L"");
  Qz_PtrList list;
  vqtest::MessageBoxAnswerer answer(IDOK);
  EXPECT_EQ(-1, qz_ReadAdapterInformation(list));
  CString why;
  qz_GetConfigErrorStr(why);
  // An empty folder followed by "\" and the file name gives a path from the root of the current
  // drive. The test counts on no such file being there.
  EXPECT_EQ(0, why.Find(L"\\wqb_adaptor.xml:"));
}

} // namespace
