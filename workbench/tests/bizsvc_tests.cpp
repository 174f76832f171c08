// A service generated, saved, compiled, listed and loaded again on the
// business-service test server through the HTTP adaptor module, by the
// application-server route the workbench takes for "C++" entries. The
// server's compile service runs the host's compiler on the stored text.
#include <gtest/gtest.h>

#include "BizSvcTestPeer.h"
#include <qz/QzHttpLib.h>
#include "QzWqAdaptor.h"
#include "ServiceSource.h"
#include "ServiceXml.h"
#include "WqbRoutes.h"
#include "WqbServiceDoc.h"
#include "WqbSampleModel.h"
#include "WqbServiceList.h"
#include "WqbSettings.h"
#include "WqbTestUtil.h"

using namespace wqbtest;

namespace {

class WqbBizServer : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_NE(0, bizsvc::Port()) << "the test server did not start";
    std::wstring tests = ExeFolder();
    QzWqAdaptor::SetModuleFolder(tests.substr(0, tests.rfind(L'\\')).c_str());
    entry.name = L"Ent";
    entry.grpname = L"Grp";
    entry.ip = L"127.0.0.1";
    entry.port = std::to_wstring(bizsvc::Port()).c_str();
    entry.remote = 1;
    entry.PrgmType = L"C++";
    entry.baseurl = bizsvc::Base(L"/cpp/").c_str();
    EntryModulePath(entry) = L"WqAdaptHttp320U.dll";
  }
  void TearDown() override { QzWqAdaptor::SetModuleFolder(nullptr); }

  int Call(const wchar_t* id)
  {
    Qz_WString stream(L"BIN");
    return CallService(&entry, 65001, Qz_WString(id), &vars, &dss, &stream);
  }

  int Save(ServiceModel& m, const wchar_t* code)
  {
    Qz_WString stored;
    if (BuildStoredText(m, code, &entry, 65001, stored) < 0) return -100;
    vars.RemoveAll();
    BuildNameValueRequest(&entry, m.serviceName, stored, &dss);
    return Call(L"dbm_svc_save_svc");
  }

  int Compile(ServiceModel& m, Qz_WString& message)
  {
    vars.RemoveAll();
    BuildServiceNameRequest(&entry, &m, m.serviceName, &dss);
    int r = Call(L"dbm_svc_compile");
    message = vars.GetSafeItem(L"COMPILE_MSG").ToString();
    return r;
  }

  SERVER_INFO entry;
  Qz_VariableList vars;
  Qz_DatasetList dss;
};

}  // namespace

TEST_F(WqbBizServer, GeneratedServiceSavesCompilesListsAndLoads)
{
  ServiceModel m;
  FillSampleModel(m, L"SvcOrderE2E");
  const wchar_t code[] =
      L"int SvcOrderE2E::Execute()\r\n{\r\n\tm_count = 2;\r\n\tm_sql = \"SELECT 2\";\r\n\treturn QZ_SUCCESS;\r\n}\r\n";
  ASSERT_EQ(0, Save(m, code));
  int errorCode = 1;
  Qz_WString errorMsg;
  GetErrorInfo(&vars, errorCode, errorMsg);
  EXPECT_EQ(0, errorCode) << Narrow(W(errorMsg));

  Qz_WString message;
  EXPECT_EQ(0, Compile(m, message));
  GetErrorInfo(&vars, errorCode, errorMsg);
  EXPECT_EQ(0, errorCode) << Narrow(W(message));
  EXPECT_EQ(L"Compiled SvcOrderE2E: 0 error(s).", W(message));

  vars.RemoveAll();
  BuildGroupRequest(entry.grpname, &dss);
  ASSERT_EQ(0, Call(L"dbm_svc_get_svclist"));
  ASSERT_LE(1, dss.Count());
  const Qz_Dataset& list = *dss.GetItem(0);
  bool listed = false;
  for (int r = 0; r < list.GetRowCount(); ++r) {
    Qz_Variant v;
    list.GetColumn(r, 0, v);
    listed = listed || v.ToString() == L"SvcOrderE2E";
  }
  EXPECT_TRUE(listed);

  vars.RemoveAll();
  BuildNameRequest(&entry, m.serviceName, &dss);
  ASSERT_EQ(0, Call(L"dbm_svc_load_svc"));
  Qz_WString stored = vars.GetSafeItem(L"source").ToString();
  ASSERT_EQ(0, stored.Find(WQB_XML_BEGIN L"\n"));
  Qz_WString xml, back;
  SplitServiceSource(stored, xml, back);
  std::wstring expect = code;
  for (size_t at; (at = expect.find(L"\r\n")) != std::wstring::npos;) expect.erase(at, 1);
  EXPECT_EQ(expect, W(back));
  ServiceModel read;
  Qz_WString src;
  int hasSource = 0;
  ASSERT_EQ(0, ReadServiceXml(read, xml, 65001, src, hasSource));
  EXPECT_EQ(W(m.description), W(read.description));
  EXPECT_EQ(W(m.variables[0]->value), W(read.variables[0]->value));
  ASSERT_EQ(3u, read.datasets.size());
}

TEST_F(WqbBizServer, CompilerMessagesComeBack)
{
  ServiceModel m;
  FillSampleModel(m, L"SvcBroken");
  ASSERT_EQ(0, Save(m, L"int SvcBroken::Execute()\n{\n\treturn no_such_name;\n}\n"));
  Qz_WString message;
  Compile(m, message);
  int errorCode = 0;
  Qz_WString errorMsg;
  GetErrorInfo(&vars, errorCode, errorMsg);
  EXPECT_GT(0, errorCode);
  EXPECT_NE(-1, message.Find(L"no_such_name")) << Narrow(W(message));
  EXPECT_NE(-1, message.Find(L"error")) << Narrow(W(message));
}

TEST_F(WqbBizServer, ModelTextsCannotBreakTheSource)
{
  // Texts that would end the XML comment or a string literal if they were
  // copied as they are.
  ServiceModel m;
  FillSampleModel(m, L"SvcHostile");
  m.description = L"*/ int injected; /*\n*\\\n/ int spliced; /*";
  m.datasets[0]->constants.AddStr(L"k\"); int x(\"", L"\"); break(); (\"");
  m.datasets[0]->constantComments.push_back(L"*/");
  m.variables[0]->value = L"SELECT '\\' \"q\" */ FROM t\nWHERE a = \"b\" -- */";
  ASSERT_EQ(0, Save(m, L"int SvcHostile::Execute()\n{\n\treturn QZ_SUCCESS;\n}\n"));
  Qz_WString message;
  EXPECT_EQ(0, Compile(m, message));
  EXPECT_EQ(L"Compiled SvcHostile: 0 error(s).", W(message));
}

TEST_F(WqbBizServer, TheGroupsServiceListBecomesItsServices)
{
  for (const wchar_t* name : {L"SvcListB", L"SvcListA"}) {
    ServiceModel m;
    FillSampleModel(m, name);
    ASSERT_EQ(0, Save(m, L"int Run()\n{\n\treturn 0;\n}\n")) << Narrow(name);
  }
  RecordingSink sink;
  WqbServiceList list;
  Qz_WString stream(L"BIN");
  ASSERT_EQ(0, list.Fetch(&entry, 65001, &stream));
  ASSERT_FALSE(sink.lines.empty());
  EXPECT_EQ(L"------------------ Get service list -------------------", sink.lines.front());
  ServiceModel* a = list.Find(L"svclista");
  ASSERT_TRUE(a);
  EXPECT_EQ(L"SvcListA", W(a->serviceName));  // the server's "SvcListA.cpp"
  EXPECT_EQ(L"SvcListA", W(a->className));
  EXPECT_EQ(L"2026/01/02", W(a->createDate));
  EXPECT_EQ(L"03:04", W(a->createTime));
  EXPECT_EQ(L"Grp", W(a->groupName));
  EXPECT_EQ(L"Ent", W(a->serverName));
  EXPECT_EQ(1, a->remote);
  EXPECT_EQ(a, list.FindByPrefix(L"SVCLIST"));  // the first in list order

  // A server that cannot be reached: -1 and no services.
  entry.port = L"1";
  entry.baseurl = L"http://127.0.0.1:1/cpp/";
  EXPECT_EQ(-1, list.Fetch(&entry, 65001, &stream));
  EXPECT_EQ(0u, list.Count());
}

namespace {

// A control request to the test server (its failure switch).
bool Control(const wchar_t* path) {
  Qz_HttpSet http;
  http.GetSend().SetDefault();
  http.GetSend().ParseUrl(bizsvc::Base(path).c_str());
  return http.HttpCall(L"POST", 10) == QZ_HTTP_OK;
}

}  // namespace

// What the service window does on an application server: a service saved,
// opened (the stored text fetched in "BIN" whatever the stream type), read
// back into the model and the editor's code, and saves the server refused.
TEST_F(WqbBizServer, AServiceWindowSavesOpensAndKeepsWhatTheServerRefused)
{
  RecordingSink sink;
  Qz_WString stream(L"XML");
  ServiceModel m;
  FillSampleModel(m, L"SvcWindow");
  m.modified = 1;
  const Qz_WString code = L"int SvcWindow::Execute()\n{\n\treturn QZ_SUCCESS; // \u00e4\u4e2d\n}\n";
  ASSERT_EQ(0, SaveServiceModel(&entry, m, code, 65001, &stream));
  EXPECT_EQ(0, m.modified);
  EXPECT_EQ(L"XML", W(stream));

  ServiceModel listed;
  listed.serviceName = L"SvcWindow";
  ASSERT_EQ(0, OpenServiceSource(&entry, listed, 65001, &stream)) << Narrow(sink.lines.empty() ? L"" : sink.lines.back());
  Qz_WString back;
  ASSERT_EQ(0, LoadServiceModel(&entry, listed, 65001, &stream, back));
  EXPECT_EQ(W(code), W(back));  // characters beyond one code page come back as they went
  EXPECT_EQ(W(m.description), W(listed.description));
  ASSERT_EQ(3u, listed.datasets.size());

  // The server answers the save with a negative error code: not stored, the
  // service stays modified and the server's reason is in the message bar.
  ServiceModel locked;
  FillSampleModel(locked, L"LockedSvc");
  locked.modified = 1;
  locked.isNew = 1;
  sink.lines.clear();
  EXPECT_EQ(-1, SaveServiceModel(&entry, locked, code, 65001, &stream));
  EXPECT_EQ(1, locked.modified);
  EXPECT_EQ(1, locked.isNew);
  bool reason = false;
  for (const std::wstring& line : sink.lines) reason = reason || line.find(L"Service LockedSvc is locked.") != std::wstring::npos;
  EXPECT_TRUE(reason);

  // The gateway fails the call itself: not stored either.
  ASSERT_TRUE(Control(L"/__failnext?n=1"));
  m.modified = 1;
  EXPECT_EQ(-1, SaveServiceModel(&entry, m, code + L"// later\n", 65001, &stream));
  EXPECT_EQ(1, m.modified);
  ServiceModel again;
  again.serviceName = L"SvcWindow";
  ASSERT_EQ(0, LoadServiceModel(&entry, again, 65001, &stream, back));
  EXPECT_EQ(W(code), W(back));  // the stored text is the one saved before

  // A service the server does not hold: the answer is printed, nothing opens.
  ServiceModel none;
  none.serviceName = L"SvcNever";
  sink.lines.clear();
  EXPECT_EQ(-1, LoadServiceModel(&entry, none, 65001, &stream, back));
}
