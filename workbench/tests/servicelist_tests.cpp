// The services of a group without windows: the list answer per route, the
// searches of the service list bar and its status line.
#include <gtest/gtest.h>

#include "WqbHelpers.h"
#include "WqbServerSelect.h"
#include "WqbServiceList.h"
#include "WqbSettings.h"
#include "WqbTestUtil.h"

using namespace wqbtest;

namespace {

// Builds the answer a service list call would return. Rows may be shorter than the five columns;
// the tests that care only for names fill just the first.
Qz_Dataset Answer(const std::vector<std::vector<const wchar_t*>>& rows) {
  Qz_Dataset ds;
  ds.SetId(L"output");
  for (const wchar_t* c : {L"name", L"class_name", L"size", L"date", L"time"}) ds.AddColumn(c, 1, 255);
  for (const auto& row : rows) {
    int r = ds.AppendRow();
    // Cells are set by position, so the values of a row must follow the order of the columns added
    // above.
    for (int c = 0; c < (int)row.size(); ++c) ds.SetColumn(r, c, row[c]);
  }
  return ds;
}

// Fills the fields of every route at once, whatever the kind. A test can then see that only the
// fields of the chosen route are used, such as the connection text for a local entry.
SERVER_INFO Entry(int remote, const wchar_t* type) {
  SERVER_INFO e;
  e.name = L"Ent";
  e.grpname = L"Grp";
  e.remote = remote;
  e.PrgmType = type;
  e.adaptor = L"HTTP";
  e.ip = L"127.0.0.1";
  e.port = L"7001";
  e.connection_str = L"DSN=x";
  e.baseurl = L"http://127.0.0.1/jsp/";
  return e;
}

}  // namespace

// A C++ server loses ".cpp" and keeps class and group. JSP and local entries lose ".xml" and leave
// both empty, although the answer holds a class. The suffix is removed wherever it occurs:
// "a.cppb.cpp" becomes "ab".
TEST(WqbServiceList, EachRouteReadsItsColumnsAndDropsItsSuffix) {
  struct Case {
    int remote;
    const wchar_t* type;
    const wchar_t* name;
    const wchar_t* service;
    const wchar_t* className;
    const wchar_t* group;
  } cases[] = {
      {1, L"C++", L"Orders.cpp", L"Orders", L"COrders", L"Grp"},
      {1, L"C++", L"a.cppb.cpp", L"ab", L"COrders", L"Grp"},  // every ".cpp"
      {1, L"C++", L"Orders.xml", L"Orders.xml", L"COrders", L"Grp"},
      {1, L"JSP", L"Orders.xml", L"Orders", L"", L""},
      {1, L"jsp", L"Orders.cpp", L"Orders", L"COrders", L"Grp"},  // not exactly "JSP": a server
      {0, L"", L"Orders.xml.xml", L"Orders", L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(std::wstring(c.type) + L" " + c.name));
    WqbServiceList list;
    list.ReadAnswer(Entry(c.remote, c.type), Answer({{c.name, L"COrders", L"12", L"2026/01/02", L"03:04"}}));
    ASSERT_EQ(1u, list.Count());
    const ServiceModel* m = list.At(0);
    EXPECT_EQ(c.service, W(m->serviceName));
    EXPECT_EQ(c.className, W(m->className));
    EXPECT_EQ(c.group, W(m->groupName));
    EXPECT_EQ(L"Ent", W(m->serverName));
    EXPECT_EQ(c.remote, m->remote);
    // One sum covers the three flags: a service read from an answer is neither shown, modified nor
    // new.
    EXPECT_EQ(0, m->shown + m->modified + m->isNew);
  }
}

// The prefix search serves typing into the bar and takes the first match in list order. Find wants
// the whole name, so "ord" finds nothing. An empty prefix matches no entry rather than the first
// one.
TEST(WqbServiceList, PrefixSearchGoesByListOrderAndNameSearchIgnoresCase) {
  WqbServiceList list;
  list.ReadAnswer(Entry(0, L""), Answer({{L"custB.xml"}, {L"CustA.xml"}, {L"order.xml"}}));
  ASSERT_EQ(3u, list.Count());
  // Pointers are compared, so the search must return the list's own entry and not a copy.
  EXPECT_EQ(list.At(0), list.FindByPrefix(L"cu"));  // custB comes first in the list, though CustA sorts first
  EXPECT_EQ(list.At(1), list.FindByPrefix(L"CUSTa"));
  EXPECT_EQ(nullptr, list.FindByPrefix(L"custC"));
  EXPECT_EQ(nullptr, list.FindByPrefix(L""));
  EXPECT_EQ(list.At(2), list.Find(L"ORDER"));
  EXPECT_EQ(nullptr, list.Find(L"ord"));
}

// The local case is decided by remote, before the type is looked at; among remote entries "JSP"
// shows its base URL and the C++ server its address and port.
TEST(WqbServiceList, StatusLineByKindOfEntry) {
  EXPECT_EQ(L"Adaptor: [HTTP], Connection String: [DSN=x]", W(GroupStatusLine(Entry(0, L""))));
  EXPECT_EQ(L"Base Url: [http://127.0.0.1/jsp/], Programming Type: [JSP]", W(GroupStatusLine(Entry(1, L"JSP"))));
  EXPECT_EQ(L"Adaptor: [HTTP], Group Name: [Grp], IP: [127.0.0.1], Port: [7001]", W(GroupStatusLine(Entry(1, L"C++"))));
}

// A connection text is shown without its password, in the status line and
// the entry lists; the rest stays as typed.
TEST(WqbServiceList, ConnectionTextsAreShownWithoutTheirPassword) {
  // The key is matched whole, in any case and with blanks around it, so "NoPWD" stays. A value in
  // braces runs to its closing brace, with "}}" standing for one brace inside: "{p;w}}d}" is
  // replaced as a whole despite its ";". An empty password is masked too, which hides that it is
  // empty.
  const struct {
    const wchar_t* typed;
    const wchar_t* shown;
  } cases[] = {
      {L"DSN=x", L"DSN=x"},
      {L"data.db", L"data.db"},
      {L"Driver={PostgreSQL Unicode};Server=h;UID=wb;PWD=Pw-71x", L"Driver={PostgreSQL Unicode};Server=h;UID=wb;PWD=****"},
      {L"DSN=s;pwd=a b;Port=5432", L"DSN=s;pwd=****;Port=5432"},
      {L"DSN=s; Password = {p;w}}d};UID=u;", L"DSN=s; Password =****;UID=u;"},
      {L"PWD=;DSN=s", L"PWD=****;DSN=s"},
      {L"DSN=s;NoPWD=kept", L"DSN=s;NoPWD=kept"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown, W(ShownConnectionText(c.typed))) << Narrow(c.typed);
  SERVER_INFO e = Entry(0, L"");
  e.connection_str = L"DSN=s;UID=wb;PWD=Pw-71x";
  EXPECT_EQ(L"Adaptor: [HTTP], Connection String: [DSN=s;UID=wb;PWD=****]", W(GroupStatusLine(e)));
  const std::vector<Qz_WString> texts = EntryListTexts(L"Local", e);
  // Find gives a negative number when the text does not occur, so no column may contain the
  // password.
  for (const Qz_WString& t : texts) EXPECT_LT(t.Find(L"Pw-71x"), 0) << Narrow(W(t));
}

// Both spellings of the folder must give the same path, with exactly one backslash before the file
// name.
TEST(WqbServiceList, LocalServicePathAddsTheBackslashOnlyWhenMissing) {
  SERVER_INFO e = Entry(0, L"");
  e.svc_forder = L"C:\\svc";
  EXPECT_EQ(L"C:\\svc\\Orders.xml", W(LocalServicePath(e, L"Orders")));
  e.svc_forder = L"C:\\svc\\";
  EXPECT_EQ(L"C:\\svc\\Orders.xml", W(LocalServicePath(e, L"Orders")));
}

// The file goes first and the list entry follows only if that worked, so the list does not lose a
// service that is still stored.
TEST(WqbServiceList, ALocalFileThatIsNotDeletedKeepsItsServiceAndSaysSo) {
  RecordingSink sink;
  ScratchFolder folder(L"wqb_svcdelete");
  SERVER_INFO e = Entry(0, L"");
  e.svc_forder = folder.Path().c_str();
  WqbServiceList list;
  list.ReadAnswer(e, Answer({{L"Gone.xml"}, {L"Fresh.xml"}}));
  Qz_WString stream(L"BIN");
  // No file "Gone.xml" in the folder: the deletion fails, the entry stays.
  EXPECT_EQ(-1, DeleteService(&e, list, list.Find(L"Gone"), 65001, &stream));
  ASSERT_EQ(1u, sink.boxes.size());
  EXPECT_EQ(L"[WQB320-0543] The service file could not be deleted. [" + folder.Path() + L"\\Gone.xml]", sink.boxes[0]);
  EXPECT_TRUE(list.Find(L"Gone"));
  // A new service was never stored: it leaves the list without a call or a file operation.
  list.Find(L"Fresh")->isNew = 1;
  EXPECT_EQ(0, DeleteService(&e, list, list.Find(L"Fresh"), 65001, &stream));
  // Looked up again by name, because the entry handed to DeleteService is no longer in the list.
  EXPECT_FALSE(list.Find(L"Fresh"));
  ASSERT_FALSE(sink.lines.empty());
  EXPECT_EQ(L"Deleted service. [Fresh]", sink.lines.back());
  EXPECT_EQ(1u, list.Count());
}

TEST(WqbServiceList, ALocalServiceFileThatGoesTakesItsEntryWithIt) {
  RecordingSink sink;
  ScratchFolder folder(L"wqb_svcdelete_ok");
  // The content is no usable service, which does not matter: deleting goes by the file name alone.
  folder.Write(L"Orders.xml", "<class2/>");
  SERVER_INFO e = Entry(0, L"");
  e.svc_forder = folder.Path().c_str();
  WqbServiceList list;
  list.ReadAnswer(e, Answer({{L"Orders.xml"}, {L"Other.xml"}}));
  Qz_WString stream(L"BIN");
  EXPECT_EQ(0, DeleteService(&e, list, list.Find(L"Orders"), 65001, &stream));
  // GetFileAttributesW returns this value for a path that does not exist, so the file is really
  // gone.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(folder.File(L"Orders.xml").c_str()));
  EXPECT_FALSE(list.Find(L"Orders"));
  EXPECT_TRUE(list.Find(L"Other"));
  EXPECT_TRUE(sink.boxes.empty());
  std::vector<std::wstring> expect = {L"------------------ Delete service - Orders ------------------",
                                      L"ResultMsg: Success to delete file [Orders]"};
  // The whole log is compared, so a successful deletion writes these two lines and nothing more.
  EXPECT_EQ(expect, sink.lines);
}

// The server's answer through the recording adaptor module: a refusal (the
// call's result, or the answer's ErrorCode when the call went through) keeps
// the entry and its error lines reach the message bar.
TEST(WqbServiceList, AServerThatRefusesTheDeleteKeepsTheEntryAndSaysWhy) {
  ScratchFolder folder(L"wqb_svcdelete_remote");
  ::SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_LOG", folder.File(L"calls.log").c_str());
  // A null errorCode removes the environment variable, and the module then answers with the result
  // itself. Both refusals, "-3" from the call and "-5" from the answer, come back from
  // DeleteService as -1.
  struct Case {
    const wchar_t* result;
    const wchar_t* errorCode;  // the answer's ErrorCode, else the result
    int answer;
    bool stays;
  } cases[] = {{L"-3", nullptr, -1, true}, {L"0", L"-5", -1, true}, {L"0", nullptr, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(std::wstring(c.result)));
    ::SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_RESULT", c.result);
    ::SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_ERRCODE", c.errorCode);
    ::SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_ERRMSG", L"service is locked");
    RecordingSink sink;
    SERVER_INFO e = Entry(1, L"C++");
    // EntryModulePath gives access to the stored path itself, so this assignment sends the entry's
    // calls to the recording module.
    EntryModulePath(e) = L"FakeWqAdapt320U.dll";
    WqbServiceList list;
    list.ReadAnswer(e, Answer({{L"Orders.cpp"}}));
    Qz_WString stream(L"BIN");
    EXPECT_EQ(c.answer, DeleteService(&e, list, list.Find(L"Orders"), 65001, &stream));
    EXPECT_EQ(c.stays, list.Find(L"Orders") != nullptr);
    std::wstring lines;
    for (const auto& l : sink.lines) lines += l + L"\n";
    // The error text is set for the accepted row as well, but is looked for only where the delete
    // was refused.
    if (c.stays) {
      EXPECT_NE(std::wstring::npos, lines.find(L"ErrorMsg: service is locked")) << Narrow(lines);
    }
  }
  ::SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_RESULT", nullptr);
  ::SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_ERRCODE", nullptr);
  ::SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_ERRMSG", nullptr);
  ::SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_LOG", nullptr);
  // Proves that the deletion went through the module and was not just taken from the list.
  EXPECT_NE(std::string::npos, folder.Read(L"calls.log").find("GetSvcDelete"));
}
