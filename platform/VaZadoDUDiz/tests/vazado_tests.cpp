// The local-database protocol module, loaded as the designer and the
// platform load protocol modules: its object, its properties and the
// protection of its password.
#include <windows.h>
#include <gtest/gtest.h>
#include <qz/QzFrameLib.h>
#include <qz/QzProject.h>
#include <qz/QzResult.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Each test gets its own loaded module and a new object, so no property value passes from one test
// to the next. obj and adaptor point to the same object, which is freed through obj alone.
class VaZadoTest : public testing::Test {
 protected:
  void SetUp() override {
    // The module lies in the program folder, above the tests' folder.
    std::wstring folder = Qz_Module::GetProgramFolder().GetString();
    // The folder text ends in a backslash. Without dropping it, the next line would cut only that
    // backslash and stay in the same folder: "C:\out\tests\" has to become "C:\out".
    folder.pop_back();
    folder = folder.substr(0, folder.rfind(L'\\'));
    // A failed assertion here skips the test body, but TearDown still runs, which is why it checks
    // obj.
    ASSERT_EQ(QZ_MODULE_LOADED, module.LoadFrameModule(folder.c_str(), L"VaZadoDUDiz320U", QZ_FRAME_OBJECT_VERSION));
    obj = static_cast<Qz_Object*>(module.CreateFrameObject(QZ_FRAME_PLATFORMCOMPONENT, L"lite"));
    ASSERT_NE(nullptr, obj);
    adaptor = dynamic_cast<Qz_ProtocolAdaptor*>(obj);
    ASSERT_NE(nullptr, adaptor);
  }
  void TearDown() override {
    // The object goes before the module, because its destructor is code of that module. The name
    // matches the one it was created with.
    if (obj) module.FreeFrameObject(L"lite", obj);
    module.FreeFrameModule();
  }
  // The property name is narrowed character by character for the failure text only, which is
  // enough for these ASCII names.
  std::wstring Get(const wchar_t* name) {
    Qz_Variant v;
    EXPECT_EQ(0, adaptor->GetProperty(name, nullptr, v)) << std::string(name, name + wcslen(name));
    return v.ToString().GetString();
  }

  Qz_Module module;
  Qz_Object* obj = nullptr;
  Qz_ProtocolAdaptor* adaptor = nullptr;
};

TEST_F(VaZadoTest, IsAProtocolAdaptorWithTheConnectionProperties) {
  EXPECT_FALSE(obj->IsComponentObject());
  EXPECT_EQ(QZ_OBJ_PROTOCOL, obj->GetObjType());
  struct Row { const wchar_t* name; const wchar_t* def; const wchar_t* other; };
  const Row rows[] = {{L"ConnectionString", L"", L"lite.db"}, {L"driver_id", L"", L"mdb"},
                      {L"driver_name", L"", L"Local"},        {L"dbuser", L"", L"scott"},
                      {L"Driver_Ver", L"10000", L"20000"},    {L"ExtAPI_Ver", L"10000", L"30000"}};
  // Six of the seven are in the rows above; dbpass has a test of its own because it does not
  // answer the value it was given.
  EXPECT_EQ(7, adaptor->GetObjPropMapCount());
  for (const Row& r : rows) {
    for (const wchar_t* spelling : {r.name}) {
      ASSERT_NE(nullptr, adaptor->FindObjPropInfo(spelling));
      EXPECT_EQ(std::wstring(r.def), Get(spelling));
      EXPECT_EQ(0, adaptor->SetProperty(spelling, nullptr, Qz_Variant(r.other)));
      // The first set differs from the default and answers 0. The second finds the same value in
      // the field and must say so.
      EXPECT_EQ(QZ_PROP_UNCHANGED, adaptor->SetProperty(spelling, nullptr, Qz_Variant(r.other)));
      EXPECT_EQ(std::wstring(r.other), Get(spelling));
    }
  }
  Qz_Variant v;
  EXPECT_EQ((int)QZ_ERR_UNKNOWN_NAME, adaptor->GetProperty(L"Timeout", nullptr, v));
}

TEST_F(VaZadoTest, ThePasswordIsKeptProtected) {
  // A clear password is kept protected and unprotects to itself.
  ASSERT_EQ(0, adaptor->SetProperty(L"dbpass", nullptr, Qz_Variant(L"s3cret")));
  // Read back through the property, so this is the stored form that any caller would get.
  const std::wstring stored = Get(L"dbpass");
  EXPECT_EQ(0u, stored.find(L"{DPAPI}")) << "clear text answered";
  EXPECT_EQ(std::wstring::npos, stored.find(L"s3cret"));
  Qz_WString plain;
  // The answer 1 says that the text was protected; the clear text comes back in plain.
  ASSERT_EQ(1, QzUnprotectText(stored.c_str(), plain));
  EXPECT_EQ(L"s3cret", std::wstring(plain.GetString()));
  // A protected value (as the Start XML keeps it) stays as it is.
  Qz_WString other;
  ASSERT_EQ(1, QzProtectText(L"other", other));
  EXPECT_EQ(0, adaptor->SetProperty(L"dbpass", nullptr, Qz_Variant(other.GetString())));
  EXPECT_EQ(std::wstring(other.GetString()), Get(L"dbpass"));
  // QZ_PROP_UNCHANGED needs a protected value here. Clear text would be protected anew and answer
  // 0.
  EXPECT_EQ(QZ_PROP_UNCHANGED, adaptor->SetProperty(L"dbpass", nullptr, Qz_Variant(other.GetString())));
  // An empty password stays empty.
  EXPECT_EQ(0, adaptor->SetProperty(L"dbpass", nullptr, Qz_Variant(L"")));
  // Empty text skips the protection, so "no password" can still be told from a protected one.
  EXPECT_EQ(L"", Get(L"dbpass"));
}

// The fixture puts the adaptor in no project. The first address lacks "://" and fails on its form;
// the second is well formed and gets as far as looking for the group Local.
TEST_F(VaZadoTest, ARequestOutsideAProjectFailsWithAMessage) {
  struct Case { const wchar_t* url; const wchar_t* detail; };
  const Case cases[] = {{L"lite:/Local::svc", L"scheme://Prefix::service"}, {L"lite://Local::svc", L"no application group Local"}};
  for (const Case& c : cases) {
    Qz_VariableList vars;
    Qz_DatasetList dss;
    Qz_Result result;
    EXPECT_EQ(-1, adaptor->Request(c.url, L"POST", vars, dss, result));
    EXPECT_NE(0u, result.GetCode());
    ASSERT_GE(result.GetCount(), 1);
    bool found = false;
    // Fail passes the detail as an argument of the message, so the arguments are searched and not
    // a finished text.
    for (int i = 0; i < result.GetMsg(0)->argc; ++i)
      found = found || std::wstring(result.GetMsg(0)->args[i].GetString()).find(c.detail) != std::wstring::npos;
    EXPECT_TRUE(found);
  }
}

// At run time the project's global loads the module for its Protocols
// entry; a request "lite://Stock::restock" runs that service of the
// application group's folder on the protocol's database file.
TEST(VaZadoRunTime, ARequestRunsTheGroupsServiceOnTheProtocolsDatabase) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const std::filesystem::path project = std::filesystem::path(tmp) / L"vazado_project";
  // Clears what an earlier, broken-off run may have left. A database that stayed behind would keep
  // its rows, and the SELECT would then return more than the one row expected.
  std::filesystem::remove_all(project);
  std::filesystem::create_directories(project / L"services");
  std::wstring folder = Qz_Module::GetProgramFolder().GetString();
  folder.pop_back();
  folder = folder.substr(0, folder.rfind(L'\\'));
  Qz_WString pass;
  ASSERT_EQ(1, QzProtectText(L"unused by SQLite", pass));
  // The protected password as the Start XML keeps it.
  Qz_AString stored;
  // The file is written through a narrow stream and declares utf-8, so the password is converted
  // to the same encoding.
  pass.ToAString(stored, CP_UTF8);
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before it is loaded. The base address is relative, which makes Request join it to the folder
  // of start.xml.
  std::ofstream(project / L"start.xml")
      << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ConnectGroup Title=\"T\" CodePage=\"65001\">\n"
         "<AppGroups><AppGroup Prefix=\"Stock\" Type=\"Form\" Ext=\"xml\" Version=\"1000\">"
         "<Script Baseurl=\"services/\" ScriptUrl=\"services/\" Ext=\"js\"/></AppGroup></AppGroups>\n"
         "<Protocols><Protocol Id=\"lite\" Name=\"VaZadoDUDiz320U\" ConnectionString=\""
      << (project / L"services" / L"stock.db").string() << "\" dbpass=\"" << stored.GetString()
      << "\"/></Protocols>\n</ConnectGroup>\n";
  // The statements build on each other: the table is made, a row is inserted from the variables
  // name and qty, and the SELECT reads it. The output dataset has the same id as the SELECT, and
  // the test fetches it by that id.
  std::ofstream(project / L"services" / L"restock.xml")
      << "<?xml version=\"1.0\"?><class2><dataset id=\"sel\" io=\"OUTPUT\"/><member_var>"
         "<var id=\"mk\" type=\"Sql\">CREATE TABLE IF NOT EXISTS x(name TEXT, qty INTEGER)</var>"
         "<var id=\"ins\" type=\"Sql\">INSERT INTO x VALUES (:name, :qty)</var>"
         "<var id=\"sel\" type=\"Sql\">SELECT name, qty FROM x</var></member_var></class2>";

  Qz_PlatformGlobal* g = GetPlatformGlobalMng()->GetPlatformGlobal((project / L"start.xml").wstring().c_str(), nullptr);
  ASSERT_NE(nullptr, g);
  ASSERT_EQ(0, g->Init(L"T.T", L"", L"", folder.c_str(), L"", 3, 10, L"PC", 0, 0, 0, L""));
  Qz_Result loaded;
  ASSERT_EQ(0, g->LoadStartXml(&loaded));
  // The entry is found by the Protocol's Id, not by the module's name. Its object being set shows
  // that the module was loaded and has made its adaptor.
  const Qz_ProtocolAdpWrapMng::Entry* lite = g->GetProtocolAdpWrapMng()->GetItem(L"lite");
  ASSERT_NE(nullptr, lite);
  ASSERT_NE(nullptr, lite->object);
  Qz_VariableList vars;
  Qz_DatasetList dss;
  // The text holds a quote and a statement of its own. It has to arrive as a plain value: if it
  // were pasted into the INSERT, it could not come back unchanged from the SELECT below.
  vars.AddStr(L"name", L"'; DROP TABLE x; --");
  vars.AddInt(L"qty", 3);
  Qz_Result result;
  const int code = lite->object->Request(L"lite://Stock::restock", L"POST", vars, dss, result);
  // Joins the arguments of all messages, so that a failing run shows its cause in the test output.
  Qz_WString why;
  for (int i = 0; i < result.GetCount(); ++i)
    for (int k = 0; k < result.GetMsg(i)->argc; ++k) why += result.GetMsg(i)->args[k] + L" | ";
  Qz_AString whyA;
  why.ToAString(whyA, CP_UTF8);
  ASSERT_EQ(0, code) << whyA.GetString();
  const Qz_Dataset* sel = dss.GetSafeItem(L"sel");
  ASSERT_NE(nullptr, sel);
  ASSERT_EQ(1, sel->GetRowCount());
  Qz_Variant name;
  sel->GetColumn(0, L"name", name);
  EXPECT_EQ(L"'; DROP TABLE x; --", std::wstring(name.ToString().GetString()));
  // A service the folder does not hold fails with its reason.
  Qz_Result missing;
  // The group exists, so the failure comes from running the service and not from reading the
  // address.
  EXPECT_EQ(-1, lite->object->Request(L"lite://Stock::nosuch", L"POST", vars, dss, missing));
  EXPECT_NE(0u, missing.GetCode());
  // The project is closed before its folder is deleted.
  EXPECT_EQ(0u, GetPlatformGlobalMng()->DestroyPlatformGlobal(g).GetCode());
  std::error_code ec;
  // The form with an error code does not throw, so a folder that cannot be deleted does not fail
  // the test.
  std::filesystem::remove_all(project, ec);
}

}  // namespace
