// The server environments file as the preferences write it, read back by
// the information library's readers; the checks of typed entry values, the
// names of new entries, the sortable lists' comparison and the batch
// compressed save.
#include <gtest/gtest.h>

#include <qz/QzNet.h>
#include <memory>
#include <qzwqinfo/WQConfig.h>

#include "WqbBatch.h"
#include "WqbHelpers.h"
#include "WqbServerEnv.h"
#include "WqbTestUtil.h"

using namespace wqbtest;

namespace {

// Gives each test a folder of its own and makes it the library's working directory, so that the
// qz_Read functions find the file WriteServerEnvironments put there. The three lists stand for the
// preference pages and own their entries until TearDown.
class WqbServerEnvFile : public ::testing::Test {
 protected:
  WqbServerEnvFile() : dir(L"wqb_serverenv") {}
  void SetUp() override { qz_SetWorkingDir(dir.Path().c_str()); }
  void TearDown() override
  {
    // The lists hold plain pointers to entries made by NewEnvironmentEntry, so the entries must be
    // freed here. A test that frees a list earlier may fill it again.
    for (Qz_PtrList* l : {&servers, &locals, &gateways}) FreeServerList(*l);
    qz_SetWorkingDir(L"");
  }
  // Sets all three slots in the order server, local, gateway, which is also the order of the
  // sections in the file. Each call fills them anew, so a slot set to null by a test is lost if
  // this is called again.
  const Qz_PtrList* const* Pages()
  {
    pages[0] = &servers;
    pages[1] = &locals;
    pages[2] = &gateways;
    return pages;
  }
  // The list owns the new entry; the pointer returned is for filling in its fields and must not be
  // deleted.
  SERVER_INFO* Add(Qz_PtrList& list, int kind, const wchar_t* name)
  {
    SERVER_INFO* e = NewEnvironmentEntry(kind, name);
    list.Add(e);
    return e;
  }
  std::string FileText() { return dir.Read(L"wqb_serverenv.xml"); }

  ScratchFolder dir;
  Qz_PtrList servers, locals, gateways;
  const Qz_PtrList* pages[3] = {nullptr, nullptr, nullptr};
};

// The list stores untyped pointers, hence the cast. Check the count first, as the tests do.
const SERVER_INFO* At(const Qz_PtrList& l, int i) { return (const SERVER_INFO*)l.GetItem(i); }

}  // namespace

TEST_F(WqbServerEnvFile, TheWrittenFileIsReadBackWithThePasswordProtected)
{
  SERVER_INFO* s = Add(servers, kEnvServer, L"Server0");
  s->grpname = L"Grp";
  s->ip = L"127.0.0.1";
  s->port = L"8080";
  s->adaptor = L"TCP";
  s->bindmethod = L"Named";
  s->PrgmType = L"C++";
  s->TimeOut = L"30";
  s->DBUser = L"scott";
  s->DBPass = L"T1ger-pass";
  SERVER_INFO* l = Add(locals, kEnvLocal, L"Local0");
  l->svc_forder = L"C:\\svc folder";
  l->connection_str = L"DSN=x";
  // An empty password must be written as DBPass="" and not as a protected value; the check of the
  // Local0 line below looks for exactly that.
  l->DBPass = L"";
  SERVER_INFO* g = Add(gateways, kEnvAspJsp, L"AspJsp0");
  g->baseurl = L"http://127.0.0.1/jsp/";
  g->PrgmType = L"JSP";
  g->DbType = L"Default";
  ASSERT_EQ(0, WriteServerEnvironments(dir.Path().c_str(), Pages(), 65001));
  EXPECT_EQ(0, s->number) << "the changed marks are cleared after the write";

  std::string text = FileText();
  EXPECT_EQ(std::string::npos, text.find("T1ger-pass")) << "the password never stands in the file in clear";
  EXPECT_NE(std::string::npos, text.find("DBPass=\"{DPAPI}"));
  size_t server = text.find("<server>"), local = text.find("<local>"), asp = text.find("<AspJsp>");
  ASSERT_NE(std::string::npos, server);
  EXPECT_LT(server, local);
  EXPECT_LT(local, asp);
  // The attributes have a fixed order. The comparison ends at the {DPAPI} mark because Windows
  // produces a different protected text each time, even for the same password.
  EXPECT_NE(std::string::npos,
            text.find("<info name=\"Server0\" grpname=\"Grp\" ip=\"127.0.0.1\" port=\"8080\" adaptor=\"TCP\" "
                      "bindmethod=\"Named\" PrgmType=\"C++\" TimeOut=\"30\" DBUser=\"scott\" DBPass=\"{DPAPI}"))
      << text;
  // A local entry writes a shorter set of attributes than a server entry, in an order of its own,
  // and fields without a value are written as empty attributes.
  EXPECT_NE(std::string::npos, text.find("<info name=\"Local0\" connection_str=\"DSN=x\" svc_forder=\"C:\\svc folder\" "
                                         "adaptor=\"\" bindmethod=\"\" DBUser=\"\" DBPass=\"\">"))
      << text;

  Qz_PtrList back;
  ASSERT_TRUE(qz_ReadServerList(back));
  ASSERT_EQ(1, back.Count());
  // The reader has removed the protection again: callers get the password in clear, while the file
  // holds the protected form.
  EXPECT_EQ(L"T1ger-pass", W(At(back, 0)->DBPass));
  EXPECT_EQ(L"8080", W(At(back, 0)->port));
  // Freed and emptied before the next reader uses the same list, so that the count of 1 speaks for
  // one section alone.
  FreeServerList(back);
  ASSERT_TRUE(qz_ReadLocalList(back));
  ASSERT_EQ(1, back.Count());
  EXPECT_EQ(L"C:\\svc folder", W(At(back, 0)->svc_forder));
  FreeServerList(back);
  ASSERT_TRUE(qz_ReadAspJspList(back));
  ASSERT_EQ(1, back.Count());
  EXPECT_EQ(L"JSP", W(At(back, 0)->PrgmType));
  FreeServerList(back);
}

TEST_F(WqbServerEnvFile, EmptyPagesWriteNoSectionAndAnUnreadPageKeepsItsStoredEntries)
{
  ASSERT_EQ(0, WriteServerEnvironments(dir.Path().c_str(), Pages(), 65001));
  std::string empty = FileText();
  // Searched without the closing bracket, so that an empty element such as <server/> would be
  // noticed too.
  EXPECT_EQ(std::string::npos, empty.find("<server")) << empty;
  EXPECT_NE(std::string::npos, empty.find("environments")) << empty;

  Add(servers, kEnvServer, L"Kept")->DBPass = L"kept-pw";
  Add(locals, kEnvLocal, L"Local0");
  ASSERT_EQ(0, WriteServerEnvironments(dir.Path().c_str(), Pages(), 65001));
  std::string before = FileText();
  // The Server page's adaptor did not load: it holds no list, its section
  // stays as stored; the Local page's edit is written.
  FreeServerList(locals);
  Add(locals, kEnvLocal, L"Local1");
  // Null means that the page was never read and keeps the stored section. An empty list is
  // something else: it stands for a page without entries and writes no section.
  pages[0] = nullptr;
  // Passes the array itself; Pages() would put the server list back into the first slot.
  ASSERT_EQ(0, WriteServerEnvironments(dir.Path().c_str(), pages, 65001));
  std::string after = FileText();
  size_t a = before.find("<server>"), b = before.find("</server>");
  ASSERT_NE(std::string::npos, b);
  // The section is compared as text, from its opening tag up to its closing tag. Protecting the
  // password again would have changed it, so equality shows that the stored text was carried over
  // and not written anew.
  EXPECT_NE(std::string::npos, after.find(before.substr(a, b - a))) << after;
  EXPECT_NE(std::string::npos, after.find("Local1"));
  EXPECT_EQ(std::string::npos, after.find("Local0"));
  Qz_PtrList back;
  ASSERT_TRUE(qz_ReadServerList(back));
  ASSERT_EQ(1, back.Count());
  EXPECT_EQ(L"kept-pw", W(At(back, 0)->DBPass));
  FreeServerList(back);
}

TEST_F(WqbServerEnvFile, APasswordThatCannotBeUnprotectedHereIsKeptAsStored)
{
  const char stored[] = "{DPAPI}AQAAANCMnd8BFdERjHoAwE/Cl+sBAAAA";
  // The file is written by hand because the writer protects passwords for the current user and
  // could not produce one that fails to open here.
  std::string text = std::string("<environments><server><info name=\"Other\" ip=\"1.2.3.4\" port=\"1\" DBPass=\"") +
                     stored + "\"/><info name=\"Mine\" DBPass=\"\"/></server></environments>";
  ASSERT_GE(Qz_File::WriteFile((dir.Path() + L"\\wqb_serverenv.xml").c_str(), Qz_Buffer(text.data(), (int)text.size())), 0);
  // Read into the fixture's own list, so the entries are saved again below as an edited page and
  // are freed in TearDown.
  qz_ReadServerList(servers);
  ASSERT_EQ(2, servers.Count());
  EXPECT_EQ(L"", W(At(servers, 0)->DBPass)) << "the reader gives no password it cannot unprotect";
  // An ordinary edit of the same page, so its section is really written again. In memory the first
  // entry has an empty password; writing that would lose the stored one.
  Add(servers, kEnvServer, L"Server0");
  ASSERT_EQ(0, WriteServerEnvironments(dir.Path().c_str(), Pages(), 65001));
  std::string after = FileText();
  EXPECT_NE(std::string::npos, after.find(std::string("DBPass=\"") + stored + "\"")) << after;
}

TEST_F(WqbServerEnvFile, AFailedWriteIsSaidAndKeepsTheChangedMarks)
{
  RecordingSink sink;
  SERVER_INFO* s = Add(servers, kEnvServer, L"Server0");
  // Two folder levels that do not exist, so the file cannot be created there.
  std::wstring missing = dir.Path() + L"\\no\\such";
  EXPECT_EQ(-1, WriteServerEnvironments(missing.c_str(), Pages(), 65001));
  // The mark stays at 1, so the entry still counts as changed after the failure; a successful
  // write sets it to 0.
  EXPECT_EQ(1, s->number);
  ASSERT_EQ(1u, sink.boxes.size());
  EXPECT_NE(std::wstring::npos, sink.boxes[0].find(L"[WQB320-0544]"));
}

TEST(WqbServerEnv, TypedAddressesPortsAndNamesAreChecked)
{
  // Blanks around an address are trimmed. It needs exactly four decimal parts from 0 to 255, so an
  // empty part, a missing or fifth part, a letter or 256 is refused.
  struct IpCase {
    const wchar_t* text;
    int ok;
  } ips[] = {{L"192.168.0.1", 1}, {L" 10.0.0.255 ", 1}, {L"192.168.0", 0}, {L"192.168.0.256", 0},
             {L".1.2.3", 0},      {L"1.2.3.", 0},       {L"1.2.3.a", 0},   {L"", 0},
             {L"1..2.3", 0},      {L"1.2.3.4.5", 0}};
  for (const IpCase& c : ips) {
    Qz_WString trimmed;
    EXPECT_EQ(c.ok, CheckEntryIp(c.text, trimmed)) << Narrow(c.text);
  }
  // An empty port is allowed, and 65535 is the highest. Unlike the address, the port is not
  // trimmed, so " 80" is refused.
  struct PortCase {
    const wchar_t* text;
    int ok;
  } ports[] = {{L"65535", 1}, {L"", 1}, {L"80", 1}, {L"65536", 0}, {L"80a", 0}, {L" 80", 0}, {L"999999", 0}};
  for (const PortCase& c : ports) EXPECT_EQ(c.ok, CheckEntryPort(c.text)) << Narrow(c.text);
  // A name takes letters, digits and underscores and may not start with a digit. The slash is
  // refused too, which is why new gateway entries are called AspJsp0 and not Asp/Jsp0.
  struct NameCase {
    const wchar_t* text;
    int ok;
  } names[] = {{L"Server0", 1}, {L"my_srv", 1}, {L"0srv", 0}, {L"a b", 0}, {L"a-b", 0}, {L"", 0}, {L"Asp/Jsp0", 0}};
  for (const NameCase& c : names) EXPECT_EQ(c.ok, IsValidEntryName(c.text)) << Narrow(c.text);
}

TEST(WqbServerEnv, NewEntriesAreNumberedPerPageAndNamesAreUniqueAcrossPages)
{
  Qz_PtrList servers, gateways;
  // The name is worked out from the list before the entry is added: an empty list gives Server0, a
  // list with Server0 gives Server1, and so on.
  for (int i = 0; i < 3; ++i) servers.Add(NewEnvironmentEntry(kEnvServer, NextEntryName(L"Server", servers)));
  EXPECT_EQ(L"Server0", W(At(servers, 0)->name));
  EXPECT_EQ(L"Server1", W(At(servers, 1)->name));
  EXPECT_EQ(L"Server2", W(At(servers, 2)->name));
  EXPECT_EQ(1, At(servers, 2)->remote);
  gateways.Add(NewEnvironmentEntry(kEnvAspJsp, L"AspJsp0"));
  // The slash of the page name is dropped, and since AspJsp0 is in the list the next number is 1.
  EXPECT_EQ(L"AspJsp1", W(NextEntryName(L"Asp/Jsp", gateways)));
  // This entry goes into no list, so the pointer has to delete it.
  std::unique_ptr<SERVER_INFO> local(NewEnvironmentEntry(kEnvLocal, L"x"));
  EXPECT_EQ(0, local->remote);
  EXPECT_EQ(1, local->number) << "a new entry is marked changed";
  // The middle page is null, as when its list was never read; the search must pass over it and
  // still reach the gateways.
  const Qz_PtrList* pages[3] = {&servers, nullptr, &gateways};
  EXPECT_EQ(1, IsEntryNameTaken(L"server0", pages)) << "the comparison ignores case";
  EXPECT_EQ(1, IsEntryNameTaken(L"ASPJSP0", pages));
  EXPECT_EQ(0, IsEntryNameTaken(L"Server3", pages));
  FreeServerList(servers);
  FreeServerList(gateways);
}

TEST(WqbServerEnv, EachKindShowsItsRowsAndAnEntryShowsByItsType)
{
  EXPECT_EQ(10u, EntryRowNames(kEnvServer).size());
  EXPECT_EQ(7u, EntryRowNames(kEnvLocal).size());
  EXPECT_EQ(4u, EntryRowNames(kEnvAspJsp).size());
  EXPECT_EQ(kEnvAspJsp, EnvironmentKindOfName(L"asp/jsp"));
  EXPECT_EQ(-1, EnvironmentKindOfName(L"Other"));
  // Rows with a fixed set of values return their choices; a row for free text, such as ip, returns
  // none.
  EXPECT_EQ(3u, EntryRowChoices(kEnvServer, L"bindmethod").size());
  EXPECT_EQ(4u, EntryRowChoices(kEnvAspJsp, L"DbType").size());
  EXPECT_TRUE(EntryRowChoices(kEnvServer, L"ip").empty());
  SERVER_INFO e;
  e.remote = 1;
  EXPECT_EQ(kEnvServer, EntryShowKind(e)) << "an empty programming type shows the Server rows";
  // Compare the page name above, which is found as "asp/jsp" in lower case: case is ignored there
  // but counts for the programming type.
  e.PrgmType = L"jsp";
  EXPECT_EQ(kEnvServer, EntryShowKind(e)) << "the gateway types are compared with case";
  e.PrgmType = L"ASP";
  EXPECT_EQ(kEnvAspJsp, EntryShowKind(e));
  e.remote = 0;
  // The type is still ASP here, so remote 0 decides before the type is looked at.
  EXPECT_EQ(kEnvLocal, EntryShowKind(e));
  *EntryField(e, L"TimeOut") = L"45";
  // EntryField gives a pointer to the field of that name inside the entry, so the value written
  // through it is found in TimeOut itself.
  EXPECT_EQ(L"45", W(e.TimeOut));
}

TEST(WqbSortList, HeadingsAndComparisonsFollowTheFirstText)
{
  // Headings are separated by semicolons, and each is a title and a width separated by a comma. A
  // blank before the width and a semicolon at the end are accepted, as the last check shows.
  auto h = ParseListHeadings(L"Name,150;Size,80");
  ASSERT_EQ(2u, h.size());
  EXPECT_EQ(L"Name", W(h[0].first));
  EXPECT_EQ(150, h[0].second);
  EXPECT_EQ(80, h[1].second);
  EXPECT_TRUE(ParseListHeadings(L"").empty());
  EXPECT_EQ(250, ParseListHeadings(L"Service ID, 250;")[0].second);
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int sign;
  } cases[] = {
      {L"9", L"10", -1},                   // numbers, not texts
      {L"", L"abc", 0},                    // an empty first text compares numerically: both 0
      {L"02/01/2026", L"01/02/2026", -1},  // the month decides before the day
      {L"31/12/2025", L"01/01/2026", -1},  // the year first
      {L"beta", L"alpha", 1},
  };
  for (const Case& c : cases) {
    // The last argument is 1 for ascending and 0 for descending. Only the sign of the result
    // counts, so it is reduced to -1, 0 or 1; descending reverses it, and equal texts stay at 0.
    int r = CompareListTexts(c.a, c.b, 1);
    EXPECT_EQ(c.sign, r < 0 ? -1 : r > 0 ? 1 : 0) << Narrow(c.a) << " " << Narrow(c.b);
    int d = CompareListTexts(c.a, c.b, 0);
    EXPECT_EQ(-c.sign, d < 0 ? -1 : d > 0 ? 1 : 0) << "descending " << Narrow(c.a);
  }
}

TEST(WqbBatchSave, EachServiceGetsOneLineAndAFailureDoesNotStopTheOthers)
{
  ScratchFolder dir(L"wqb_batchsave");
  SERVER_INFO entry;
  entry.svc_forder = dir.Path().c_str();
  EXPECT_EQ(W(entry.svc_forder) + L"\\Compress", W(DefaultCompressFolder(entry)));
  // A folder that already ends in a backslash must give the same target, without a second
  // backslash.
  entry.svc_forder += L"\\";
  EXPECT_EQ(dir.Path() + L"\\Compress", W(DefaultCompressFolder(entry)));
  {
    Qz_Buffer xml("<class2 classname=\"S\"><svcdesc>d</svcdesc></class2>", 52);
    ASSERT_GE(Qz_File::WriteFile((dir.Path() + L"\\SvcTwo.xml").c_str(), xml), 0);
  }
  RecordingSink sink;
  // The test does not create this folder, so the packed file read from it below shows that the
  // target is made along the way.
  std::wstring target = dir.Path() + L"\\Compress";
  // SvcOne has no file and stands first on purpose: SvcTwo can be reported only if the run goes on
  // after the failure. The result is 1 although one of the two services failed.
  EXPECT_EQ(1, BatchCompressServices(entry, {L"SvcOne", L"SvcTwo"}, target.c_str(), 65001));
  EXPECT_EQ((std::vector<std::wstring>{L"------------------ Save services ------------------",
                                       L"Fail to read file - " + dir.Path() + L"\\SvcOne.xml",
                                       L"Complete to compress - [SvcTwo]"}),
            sink.lines);
  Qz_Buffer packed;
  ASSERT_GT(Qz_File::ReadFile((target + L"\\SvcTwo.xml").c_str(), packed), 0);
  EXPECT_TRUE(Qz_Compress::IsCompressBuffer(packed)) << "compressed although it keeps the .xml name";
  EXPECT_EQ(-1, BatchCompressServices(entry, {}, target.c_str(), 65001)) << "nothing selected";
  EXPECT_EQ(-1, BatchCompressServices(entry, {L"SvcTwo"}, L"", 65001)) << "no target";
}
