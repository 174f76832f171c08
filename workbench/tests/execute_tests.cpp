// Execution, compile, batch compile and the server logs of a request on the
// business-service test server through the HTTP adaptor module; the input
// datasets and parameter rows an execution starts from.
#include <gtest/gtest.h>

#include <qz/QzFile.h>

#include <algorithm>

#include "BizSvcTestPeer.h"
#include "QzWqAdaptor.h"
#include "ServiceSource.h"
#include "WqbBatch.h"
#include "WqbExecute.h"
#include "WqbHelpers.h"
#include "WqbSampleModel.h"
#include "WqbSettings.h"
#include "WqbTestUtil.h"

using namespace wqbtest;

namespace {

// Executes and compiles services on the test server and checks the result pages, the request
// records kept on the entry and the lines printed. The fixture fills the entry that its tests
// share, and Save has to store a source before a compile can find it. Executions may add records
// to that entry, which TearDown frees. The plain tests need no server: they work on models and
// answers built in memory, or on a prepared answer file given out by a fake adaptor.
const int kAllLogs[6] = {1, 1, 1, 1, 1, 1};

class WqbExecuteServer : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_NE(0, bizsvc::Port()) << "the test server did not start";
    std::wstring tests = ExeFolder();
    // The adaptor module lies one folder above the tests: C:\out\tests gives C:\out.
    QzWqAdaptor::SetModuleFolder(tests.substr(0, tests.rfind(L'\\')).c_str());
    entry.name = L"Ent";
    entry.grpname = L"Grp";
    entry.ip = L"127.0.0.1";
    entry.port = std::to_wstring(bizsvc::Port()).c_str();
    entry.remote = 1;
    entry.PrgmType = L"C++";
    // Set so that a test can search the printed lines for it.
    entry.DBPass = L"Pw-9d2f";
    entry.baseurl = bizsvc::Base(L"/cpp/").c_str();
    EntryModulePath(entry) = L"WqAdaptHttp320U.dll";
  }
  void TearDown() override
  {
    // The records hang on the entry and are not released with it. The module folder is static
    // state that would otherwise carry over to later tests.
    FreeRequestRecords(entry);
    QzWqAdaptor::SetModuleFolder(nullptr);
  }

  int Save(ServiceModel& m, const wchar_t* code)
  {
    Qz_WString stored;
    // The value -100 tells a text that could not be built from a failure of the call itself.
    if (BuildStoredText(m, code, &entry, 65001, stored) < 0) return -100;
    Qz_VariableList vars;
    Qz_DatasetList dss;
    BuildNameValueRequest(&entry, m.serviceName, stored, &dss);
    Qz_WString stream(L"BIN");
    return CallService(&entry, 65001, Qz_WString(L"dbm_svc_save_svc"), &vars, &dss, &stream);
  }

  std::vector<std::wstring> PageIds(const ServiceExecution& run)
  {
    std::vector<std::wstring> ids;
    for (const auto& p : run.pages) ids.push_back(W(p->GetId()));
    return ids;
  }

  bool AnyLineHolds(const RecordingSink& sink, const wchar_t* text)
  {
    for (const std::wstring& l : sink.lines)
      if (l.find(text) != std::wstring::npos) return true;
    return false;
  }

  SERVER_INFO entry;
  WqbCallOptions call;
};

// Looks the column up by name; the tests check the row count before they read a row.
Qz_WString Cell(const Qz_Dataset& ds, int row, const wchar_t* column)
{
  Qz_Variant v;
  ds.GetColumn(row, column, v);
  return v.ToString();
}

}  // namespace

TEST_F(WqbExecuteServer, AnExecutionShowsTheRowsChoosesOutputRecordsTheRequestAndFetchesItsLogsInOrder)
{
  RecordingSink sink;
  Qz_PtrList rows;
  rows.Add(new ExecVarItem{L"min_id", L"INT", L"2"});
  Qz_VariableList vars;
  MakeVariableList(rows, vars);
  // The rows are freed before the run, so vars must hold its own copies of their texts.
  FreeExecVarItems(rows);
  Qz_DatasetList inputs;
  ServiceExecution run;
  ASSERT_EQ(1, run.Execute(&entry, L"order_list", inputs, vars, kAllLogs, call));

  // Results come first, then the parameters, then one page for each chosen log: 3 + 6 = 9 pages.
  // The indexes used below, such as 4 for Access_log, rest on this order.
  EXPECT_EQ((std::vector<std::wstring>{L"count", L"OUTPUT", L"Parameters", L"Service_log", L"Access_log",
                                       L"General_log", L"Send Packet_log", L"Recv Packet_log", L"Error_log"}),
            PageIds(run));
  ASSERT_EQ(1, run.selectedPage) << "the output page is chosen whatever its case";
  const Qz_Dataset& out = *run.pages[1];
  // A min_id of 2 leaves one row, id 2; the gateway test below passes 1 and gets two rows.
  ASSERT_EQ(1, out.GetRowCount());
  EXPECT_EQ(L"2", W(Cell(out, 0, L"id")));
  EXPECT_EQ(L"second", W(Cell(out, 0, L"name")));

  ASSERT_EQ(1, entry.list.Count());
  const ServiceRequestRecord& rec = *GetRequestRecord(entry, 0);
  EXPECT_EQ(L"order_list", W(rec.service));
  EXPECT_EQ(L"7", W(rec.listener));
  EXPECT_FALSE(rec.request.IsEmpty());
  const Qz_Dataset& access = *run.pages[4];
  ASSERT_EQ(1, access.GetRowCount());
  // The number stored with the record must be the one the log was fetched for, which shows that
  // the log belongs to this run.
  EXPECT_EQ(W(rec.request), W(Cell(access, 0, L"Req No"))) << "the log of this very request";
  EXPECT_EQ(L"order_list", W(Cell(access, 0, L"Service ID")));
  EXPECT_EQ(2, run.pages[6]->GetRowCount()) << "packet logs are lines";

  // The heading is the first line and the outcome the last, with the log messages between them.
  EXPECT_EQ(L"------------------ Execute service - order_list -------------------", sink.lines.front());
  EXPECT_TRUE(AnyLineHolds(sink, L"Request Service log message."));
  EXPECT_TRUE(AnyLineHolds(sink, L"Received Error log message."));
  EXPECT_EQ(L"Success!!", sink.lines.back());
  EXPECT_FALSE(AnyLineHolds(sink, L"Pw-9d2f")) << "the entry's password is never printed";
}

TEST_F(WqbExecuteServer, RequestsAreListedByTheirTextsAndEachLogAsksForItsOwnRequest)
{
  Qz_VariableList vars;
  Qz_DatasetList inputs;
  const int none[6] = {0, 0, 0, 0, 0, 0};
  // Each round uses a new ServiceExecution, but both records stay on the shared entry, so with the
  // one added below there are three.
  for (int i = 0; i < 2; ++i) {
    ServiceExecution run;
    ASSERT_EQ(1, run.Execute(&entry, L"order_list", inputs, vars, none, call));
    EXPECT_EQ((std::vector<std::wstring>{L"count", L"OUTPUT", L"Parameters"}), PageIds(run))
        << "no log pages when none is chosen";
  }
  // A request recorded later whose text sorts first.
  AddRequestRecord(entry, L"a_first", L"1", L"7");
  // Recorded last yet sorted first, since "a_first" comes before "order_list". The two runs share
  // a service name, so their request numbers decide between them.
  std::vector<const ServiceRequestRecord*> sorted = SortedRequestRecords(entry);
  ASSERT_EQ(3u, sorted.size());
  // The text is the service, then the request and the listener in brackets.
  EXPECT_EQ(L"a_first [1_7]", W(RequestRecordText(*sorted[0])));
  EXPECT_EQ(W(GetRequestRecord(entry, 0)->request), W(sorted[1]->request));

  RecordingSink sink;
  Qz_Dataset display(65001);
  Qz_VariableList answer;
  int hasData = 0;
  // Log number 5 is the service log, although its page comes first among the logs of an execution:
  // the number is not the page's position.
  ASSERT_EQ(0, FetchServerLog(&entry, 5, sorted[2]->listener, sorted[2]->request, call, display, hasData, answer));
  ASSERT_EQ(1, hasData);
  EXPECT_EQ(L"Service_log", W(display.GetId()));
  ASSERT_EQ(1, display.GetRowCount());
  EXPECT_NE(std::wstring::npos, W(Cell(display, 0, L"Message")).find(W(sorted[2]->request)));
  // A request the server never numbered: no dataset, the server's error.
  EXPECT_EQ(0, FetchServerLog(&entry, 0, L"7", L"no-such", call, display, hasData, answer));
  // The 0 returned above only says that the call went through; hasData tells whether a log came.
  // It was 1 from the fetch before, so the call must reset it.
  EXPECT_EQ(0, hasData);
  EXPECT_EQ(L"Request no-such is unknown.", W(answer.GetSafeItem(L"ErrorMsg").ToString()));
}

TEST_F(WqbExecuteServer, AGatewayExecutionGoesToTheGroupsFolderAndRecordsNothing)
{
  entry.PrgmType = L"JSP";
  entry.baseurl = bizsvc::Base(L"/jsp/").c_str();
  SERVER_INFO sent;
  ExecutionEntry(entry, sent);
  // The folder added is the entry's name, Ent, not its grpname, Grp. A base address that ends in a
  // slash gets no second one, and the case below gets the missing one.
  EXPECT_EQ(W(entry.baseurl) + L"Ent/", W(sent.baseurl)) << "no second slash";
  entry.baseurl = bizsvc::Base(L"/jsp").c_str();
  ExecutionEntry(entry, sent);
  EXPECT_EQ(W(entry.baseurl) + L"/Ent/", W(sent.baseurl));

  Qz_VariableList vars;
  vars.AddStr(L"min_id", L"1");
  Qz_DatasetList inputs;
  ServiceExecution run;
  ASSERT_EQ(1, run.Execute(&entry, L"order_list", inputs, vars, kAllLogs, call));
  // All six logs were asked for, yet no log page appears for this entry type and no request is
  // recorded.
  EXPECT_EQ((std::vector<std::wstring>{L"count", L"OUTPUT", L"Parameters"}), PageIds(run));
  EXPECT_EQ(2, run.pages[1]->GetRowCount());
  EXPECT_EQ(0, entry.list.Count());
}

TEST_F(WqbExecuteServer, AFailedExecutionShowsNoPagesAndPrintsTheServersError)
{
  RecordingSink sink;
  Qz_VariableList vars;
  Qz_DatasetList inputs;
  ServiceExecution run;
  run.Execute(&entry, L"no_such_service", inputs, vars, kAllLogs, call);
  EXPECT_TRUE(AnyLineHolds(sink, L"Unknown service no_such_service"));
  // Without a record there is no request whose logs could be asked for later.
  EXPECT_EQ(0, entry.list.Count());
}

TEST(WqbExecute, TheOutcomeLineNamesEveryFailure)
{
  // Only code 0 without a message is a success. Otherwise the line is the last line of the message
  // and the code in brackets: "first\nlast" with -1 gives "last [-1]", and even code 0 shows its
  // message.
  struct Case {
    const wchar_t* code;
    const wchar_t* message;
    const wchar_t* line;
  } cases[] = {
      {L"0", nullptr, L"Success!!"},
      {L"-3", nullptr, L"Error [-3]"},  // a code without a message is never silent
      {L"-1", L"first\nlast", L"last [-1]"},
      {L"0", L"done", L"done [0]"},
  };
  for (const Case& c : cases) {
    Qz_VariableList answer;
    answer.AddStr(L"ErrorCode", c.code);
    // A null message leaves ErrorMsg out of the answer altogether, which is not the same as an
    // empty one.
    if (c.message) answer.AddStr(L"ErrorMsg", c.message);
    EXPECT_EQ(c.line, W(ExecutionOutcomeLine(answer))) << Narrow(c.code);
  }
  SERVER_INFO local;
  local.remote = 0;
  // A local entry (remote 0) names the service by its file, with .xml added; a remote one uses the
  // plain name.
  EXPECT_EQ(L"Svc.xml", W(ExecutionServiceId(local, L"Svc")));
  local.remote = 1;
  EXPECT_EQ(L"Svc", W(ExecutionServiceId(local, L"Svc")));
}

TEST_F(WqbExecuteServer, ACompileErrorShowsTheCompilersMessageWithItsLine)
{
  ServiceModel m;
  FillSampleModel(m, L"SvcCompileBad");
  ASSERT_EQ(0, Save(m, L"int SvcCompileBad::Execute()\n{\n\treturn no_such_name;\n}\n"));
  RecordingSink sink;
  CompileServiceOnServer(&entry, &m, L"SvcCompileBad", call);
  // Stops here when there are fewer than two lines, since lines[1] is read next.
  ASSERT_LE(2u, sink.lines.size());
  EXPECT_EQ(L"------------------ Service Compiling - SvcCompileBad ------------------", sink.lines[0]);
  const std::wstring& message = sink.lines[1];
  EXPECT_NE(std::wstring::npos, message.find(L"no_such_name")) << Narrow(message);
  // "service.cpp:<line>:<column>: error: ..." with the line in the editor's code.
  size_t at = message.find(L": error:");
  ASSERT_NE(std::wstring::npos, at) << Narrow(message);
  // Searches backwards from the error mark, so the file name nearest before it is taken and not an
  // earlier mention.
  size_t file = message.rfind(L"service.cpp:", at);
  ASSERT_NE(std::wstring::npos, file) << Narrow(message);
  // "service.cpp:" has 12 characters and "3:" two, hence 14. The return is the third line of the
  // code passed to Save, so the generated text stored with it must not shift the number.
  EXPECT_EQ(L"service.cpp:3:", message.substr(file, 14)) << "the line of the error: " << Narrow(message);
  EXPECT_TRUE(AnyLineHolds(sink, L"ErrorCode: -1"));
}

TEST_F(WqbExecuteServer, BatchCompileCompilesEverySelectedServiceAndGoesOnAfterAFailure)
{
  std::vector<std::unique_ptr<ServiceModel>> models;
  const wchar_t* names[] = {L"SvcBatchA", L"SvcBatchB", L"SvcBatchC"};
  for (const wchar_t* name : names) {
    models.emplace_back(new ServiceModel);
    FillSampleModel(*models.back(), name);
    Qz_WString code;
    // The broken service is the middle one, so a compiled SvcBatchC proves that the batch went on
    // after the failure.
    bool broken = lstrcmpW(name, L"SvcBatchB") == 0;
    code.Format(L"int %s::Execute()\n{\n\treturn %s;\n}\n", name, broken ? L"undeclared_b" : L"QZ_SUCCESS");
    ASSERT_EQ(0, Save(*models.back(), code));
  }
  // Plain pointers into models, which keeps ownership and must live until the batch is done.
  std::vector<ServiceModel*> services;
  for (auto& m : models) services.push_back(m.get());
  RecordingSink sink;
  // The result counts the services compiled, the failed one included: 3 and not 2.
  EXPECT_EQ(3, BatchCompileServices(&entry, services, {L"SvcBatchA", L"SvcBatchB", L"SvcBatchC"}, call));
  std::vector<std::wstring> headers, messages;
  for (size_t i = 0; i < sink.lines.size(); ++i) {
    // Each compile prints a heading followed by its message, so the line after a heading belongs
    // to that service. A heading at the very end gets an empty message instead of a read past the
    // list.
    if (sink.lines[i].find(L"Service Compiling") == std::wstring::npos) continue;
    headers.push_back(sink.lines[i]);
    messages.push_back(i + 1 < sink.lines.size() ? sink.lines[i + 1] : L"");
  }
  ASSERT_EQ(3u, headers.size());
  EXPECT_EQ(L"Compiled SvcBatchA: 0 error(s).", messages[0]);
  EXPECT_NE(std::wstring::npos, messages[1].find(L"undeclared_b")) << Narrow(messages[1]);
  EXPECT_EQ(L"Compiled SvcBatchC: 0 error(s).", messages[2]);
  // The differing case matches no service, so nothing is compiled and the count is 0.
  EXPECT_EQ(0, BatchCompileServices(&entry, services, {L"svcbatcha"}, call)) << "names are found exactly";
}

TEST(WqbExecute, TheInputDatasetsOfAnUpdateServiceGrowWithTheModelAndKeepTheirValues)
{
  ServiceModel m;
  // Lower case here and in "input" below shows that neither value depends on case.
  m.update = L"yes";
  ServiceDataset* in = AddDatasetTo(m, L"IN1", L"input", L"NO");
  AddColumnRow(*in, L"A", L"INT", L"10", L"");
  AddColumnRow(*in, L"B", L"STRING", L"20", L"");
  AddDatasetTo(m, L"OUT1", L"OUTPUT", L"NO");
  AddDatasetTo(m, L"Q1", L"QUERY", L"");
  Qz_DatasetList list;
  BuildInputDatasets(m, list);
  ASSERT_EQ(1, list.Count());
  // This reference is used again after the second build, so that build must extend the same
  // dataset and not replace it.
  Qz_Dataset& ds = *list.GetItem(0);
  std::vector<std::wstring> cols;
  for (int c = 0; c < ds.GetNormalColCount(); ++c) cols.push_back(W(ds.GetColID(c)));
  // The update service gets a status column and an _old partner for each column: 1 + 2 * 2 = 5.
  // Adding C below makes 7, with the new pair at the end.
  EXPECT_EQ((std::vector<std::wstring>{L"_RowStatus_", L"A", L"A_old", L"B", L"B_old"}), cols);
  ds.SetColumn(ds.AppendRow(), L"A", L"5");
  AddColumnRow(*in, L"C", L"STRING", L"5", L"");
  BuildInputDatasets(m, list);
  cols.clear();
  for (int c = 0; c < ds.GetNormalColCount(); ++c) cols.push_back(W(ds.GetColID(c)));
  EXPECT_EQ((std::vector<std::wstring>{L"_RowStatus_", L"A", L"A_old", L"B", L"B_old", L"C", L"C_old"}), cols);
  // The row entered before the second build is still there.
  EXPECT_EQ(L"5", W(Cell(ds, 0, L"A")));

  AddVariableTo(m, L"m_n", L"int", L"NO", L"4");
  AddVariableTo(m, L"m_d", L"DATE", L"NO", L"");
  AddVariableTo(m, L"m_q", L"Sql", L"NO", L"SELECT 1");
  Qz_PtrList rows;
  BuildInputVariables(m, rows);
  // Called twice on purpose: rows already present must not be added again. Three variables less
  // the Sql one leave two rows.
  BuildInputVariables(m, rows);
  ASSERT_EQ(2, rows.Count()) << "an Sql member gives no row; rows are added once";
  EXPECT_EQ(L"INT", W(((ExecVarItem*)rows.GetItem(0))->type));
  // Only the type int shows as INT here; DATE is entered as STRING.
  EXPECT_EQ(L"STRING", W(((ExecVarItem*)rows.GetItem(1))->type));
  FreeExecVarItems(rows);
}

TEST(WqbExecute, ACompileAnswerWhoseOutputHasNoRowIsNoSuccess)
{
  ScratchFolder fixtures(L"wqb_compile_fixtures");
  // The answer has the message column but no row, so there is no compiler message to read.
  Qz_Dataset canned(65001);
  canned.SetId(L"output");
  canned.AddColumn(L"COMPILE_MSG", 1, 4000);
  Qz_Buffer bytes;
  ASSERT_LT(0, canned.SaveDataXml(bytes, 1, 1, 1, 0));
  ASSERT_LT(0, Qz_File::WriteFile(fixtures.File(L"SvcCompile.xml").c_str(), bytes));
  // The fake adaptor takes its answers from this folder, so the variable has to be set before the
  // compile call.
  SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_FIXTURES", fixtures.Path().c_str());
  // The fake module lies beside the test program itself, not one folder above like the real one.
  QzWqAdaptor::SetModuleFolder(ExeFolder().c_str());
  SERVER_INFO entry;
  entry.name = L"Ent";
  entry.grpname = L"Grp";
  entry.ip = L"127.0.0.1";
  entry.port = L"7001";
  entry.remote = 1;
  entry.PrgmType = L"C++";
  EntryModulePath(entry) = L"FakeWqAdapt320U.dll";
  ServiceModel m;
  FillSampleModel(m, L"SvcNoRow");
  RecordingSink sink;
  EXPECT_EQ(0, CompileServiceOnServer(&entry, &m, L"SvcNoRow", WqbCallOptions()));
  // Environment variables and the module folder hold for the whole process, so both are reset
  // before the checks that could end the test early.
  SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_FIXTURES", nullptr);
  QzWqAdaptor::SetModuleFolder(nullptr);
  ASSERT_LE(1u, sink.lines.size());
  EXPECT_EQ(L"------------------ Service Compiling - SvcNoRow ------------------", sink.lines[0]);
  // The call returned 0, yet an answer without a row must not be reported as a successful compile
  // in any line.
  for (const std::wstring& line : sink.lines) EXPECT_EQ(std::wstring::npos, line.find(L"COMPILE OK")) << Narrow(line);
}
