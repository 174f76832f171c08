// A service saved, compiled, listed and loaded again through the
// application-server adaptor module WqAdaptVqServer320U, by the route the
// workbench takes for "C++" server entries, against the business-service
// test server's TCP face, in the binary stream the workbench sends and in
// XML.
#include <gtest/gtest.h>

#include "BizSvcTestPeer.h"
#include "QzWqAdaptor.h"
#include "ServiceSource.h"
#include "ServiceXml.h"
#include "WqbRoutes.h"
#include "WqbSampleModel.h"
#include "WqbSettings.h"
#include "WqbTestUtil.h"

using namespace wqbtest;

namespace {

class WqbVqServer : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_NE(0, bizsvc::TcpPort()) << "the test server did not start";
    std::wstring tests = ExeFolder();
    QzWqAdaptor::SetModuleFolder(tests.substr(0, tests.rfind(L'\\')).c_str());
    entry.name = L"App";
    entry.grpname = L"Grp";
    entry.ip = L"127.0.0.1";
    entry.port = std::to_wstring(bizsvc::TcpPort()).c_str();
    entry.adaptor = L"TCP";
    entry.TimeOut = L"30";
    entry.remote = 1;
    entry.PrgmType = L"C++";
    EntryModulePath(entry) = L"WqAdaptVqServer320U.dll";
  }
  void TearDown() override { QzWqAdaptor::SetModuleFolder(nullptr); }

  int Call(const wchar_t* id, const wchar_t* stream = L"XML")
  {
    Qz_WString type(stream);
    return CallService(&entry, 65001, Qz_WString(id), &vars, &dss, &type);
  }

  // The stored text of the service's load answer, as the workbench reads it
  // on this route: the bytes of "value" in the system's ANSI code page.
  Qz_WString LoadedText()
  {
    const Qz_Dataset* out = dss.GetSafeItem(L"output");
    Qz_Variant value;
    if (!out || out->GetColumn(0, L"value", value) != 0 || value.GetType() != QZ_VT_BINARY) return Qz_WString();
    Qz_WString text;
    text.Set(value.ToBuffer().GetData(), value.ToBuffer().GetLength(), CP_ACP);
    return text;
  }

  void SaveCompileListAndLoad(const wchar_t* stream);

  SERVER_INFO entry;
  Qz_VariableList vars;
  Qz_DatasetList dss;
};

}  // namespace

TEST_F(WqbVqServer, AServiceSavesCompilesListsAndLoadsThroughTheServerAdaptor)
{
  for (const wchar_t* stream : {L"BIN", L"XML"}) {
    SCOPED_TRACE(Narrow(stream));
    vars.RemoveAll();
    SaveCompileListAndLoad(stream);
  }
}

void WqbVqServer::SaveCompileListAndLoad(const wchar_t* stream)
{
  RecordingSink sink;
  ServiceModel m;
  FillSampleModel(m, L"SvcOrderTcp");
  const wchar_t code[] = L"int SvcOrderTcp::Execute()\r\n{\r\n\treturn QZ_SUCCESS;\r\n}\r\n";
  Qz_WString stored;
  ASSERT_LE(0, BuildStoredText(m, code, &entry, 65001, stored));
  BuildNameValueRequest(&entry, m.serviceName, stored, &dss);
  ASSERT_EQ(0, Call(L"dbm_svc_save_svc", stream));
  int errorCode = 1;
  Qz_WString errorMsg;
  GetErrorInfo(&vars, errorCode, errorMsg);
  EXPECT_EQ(0, errorCode) << Narrow(W(errorMsg));

  vars.RemoveAll();
  BuildServiceNameRequest(&entry, &m, m.serviceName, &dss);
  ASSERT_EQ(0, Call(L"dbm_svc_compile", stream));
  EXPECT_EQ(L"Compiled SvcOrderTcp: 0 error(s).", W(vars.GetSafeItem(L"COMPILE_MSG").ToString()));

  vars.RemoveAll();
  BuildGroupRequest(entry.grpname, &dss);
  ASSERT_EQ(0, Call(L"DBM_SVC_GET_SVCLIST", stream));
  const Qz_Dataset* list = dss.GetSafeItem(L"output");
  ASSERT_NE(nullptr, list);
  bool listed = false;
  for (int r = 0; r < list->GetRowCount(); ++r) {
    Qz_Variant v;
    list->GetColumn(r, L"name", v);
    listed = listed || v.ToString() == L"SvcOrderTcp.cpp";
  }
  EXPECT_TRUE(listed);

  vars.RemoveAll();
  BuildNameRequest(&entry, m.serviceName, &dss);
  ASSERT_EQ(0, Call(L"dbm_svc_load_svc", stream));
  const Qz_WString loaded = LoadedText();
  ASSERT_EQ(0, loaded.Find(WQB_XML_BEGIN L"\n")) << Narrow(W(loaded));
  Qz_WString xml, back;
  SplitServiceSource(loaded, xml, back);
  ServiceModel read;
  Qz_WString src;
  int hasSource = 0;
  ASSERT_EQ(0, ReadServiceXml(read, xml, 65001, src, hasSource));
  EXPECT_EQ(W(m.description), W(read.description));
  EXPECT_EQ(W(m.variables[0]->value), W(read.variables[0]->value));
  EXPECT_TRUE(sink.boxes.empty());
}

// What the server does not serve comes back as the route's failure with the
// server's message, never as an empty answer.
TEST_F(WqbVqServer, ARefusedRequestIsAFailureWithTheServersMessage)
{
  RecordingSink sink;
  BuildNameRequest(&entry, L"svc_orders", &dss);
  EXPECT_EQ(-1, Call(L"fx_refuse", L"BIN"));
  int errorCode = 0;
  Qz_WString errorMsg;
  GetErrorInfo(&vars, errorCode, errorMsg);
  EXPECT_NE(0, errorCode);
  EXPECT_NE(-1, errorMsg.Find(L"refused by the stand-in")) << Narrow(W(errorMsg));

  // An entry without a port is refused by the route before the adaptor.
  entry.port = L"";
  vars.RemoveAll();
  EXPECT_EQ(-1, Call(L"dbm_svc_get_svclist"));
  ASSERT_EQ(1u, sink.boxes.size());
  EXPECT_EQ(L"Server IP or Port No. is not specified.", sink.boxes[0]);
}
