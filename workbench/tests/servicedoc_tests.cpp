// A service window's work without windows: fetching and reading a service,
// a new service from its template, the local save, the name checks, the
// tips of the source tab and the rows of a dataset page.
#include <gtest/gtest.h>

#include <qz/QzNet.h>
#include <qz/QzXml.h>

#include <fstream>

#include "ServiceXml.h"
#include "WqbHelpers.h"
#include "WqbMemberRules.h"
#include "WqbServerSelect.h"
#include "WqbSettings.h"
#include "WqbSampleModel.h"
#include "WqbServiceDoc.h"
#include "WqbServiceList.h"
#include "WqbTabLogic.h"
#include "WqbTestUtil.h"

using namespace wqbtest;

namespace {

// Binary mode keeps "\n" and compressed bytes as they are, so a file can later be compared byte
// for byte. The temporary stream closes at the end of the statement, so the file is complete
// before the next call reads it.
void WriteBytes(const std::wstring& path, const std::string& bytes) {
  std::ofstream(path.c_str(), std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty text, since the stream iterator starts at its end. A
// missing file therefore shows up as a failed comparison in the test.
std::string ReadBytes(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Leaves remote at its default, which the functions under test take as a local entry. Services of
// this entry are files in the given folder.
SERVER_INFO LocalEntry(const std::wstring& folder) {
  SERVER_INFO e;
  e.name = L"Local";
  e.grpname = L"LocalGrp";
  e.svc_forder = folder.c_str();  // without a trailing "\"
  return e;
}

// "Basic" is listed under both local and server with different file names, so the file name tells
// which section was read. The SAP templates sit in the same sections as the plain ones and can
// only be told apart by their names.
const char kTemplateList[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><templates>"
    "<local><t name=\"Basic\" filename=\"basic_local.xml\">A plain service</t>"
    "<t name=\"SapQuery\" filename=\"sap.xml\">SAP</t></local>"
    "<server><t name=\"Basic\" filename=\"basic_server.xml\">server</t></server>"
    "<Asp><t name=\"AspPage\" filename=\"asp.xml\">asp</t></Asp>"
    "<Jsp><t name=\"JspPage\" filename=\"jsp.xml\">jsp</t><t name=\"sapJsp\" filename=\"s.xml\">s</t></Jsp>"
    "</templates>";

// Its class name and description differ from what the tests pass in for a new service, so an
// assertion can tell which source a value came from. The compression tests also use it as a
// complete, valid service file.
const char kLocalTemplate[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<class2 template=\"basic_local.xml\" classname=\"TemplateClass\" update=\"NO\">"
    "<svcdesc>template text</svcdesc><header></header>"
    "<dataset id=\"IN1\" io=\"INPUT\" reserved=\"NO\"><colinfo id=\"id\" type=\"INT\" size=\"10\"></colinfo></dataset>"
    "<member_func><function id=\"Execute()\" needs=\"YES\" visible=\"YES\" returntype=\"int\" reserved=\"YES\" "
    "state=\"RES_IMP_FUNC\"></function></member_func></class2>";

}  // namespace

// The entry's remote flag and exact PrgmType choose the section; DbType then chooses between the
// SAP templates and the others. The SAP match ignores case on both sides: "sap-r3" finds "sapJsp"
// and "SAP-BW" finds "SapQuery".
TEST(WqbServiceDoc, TheTemplateListOffersTheSectionOfTheEntrysKind) {
  ScratchFolder folder(L"wqb_templates");
  ::CreateDirectoryW((folder.Path() + L"\\template").c_str(), nullptr);
  // ReadTemplateList gets only the program folder and builds this path below it, so folder and
  // file name must match exactly.
  WriteBytes(folder.Path() + L"\\template\\orvan_template.xml", kTemplateList);
  struct Case {
    int remote;
    const wchar_t* type;
    const wchar_t* db;
    std::vector<std::wstring> names;
  } cases[] = {
      {0, L"", L"", {L"Basic"}},
      {1, L"Script", L"", {L"Basic"}},
      {1, L"C++", L"", {L"Basic"}},
      {1, L"ASP", L"", {L"AspPage"}},
      {1, L"asp", L"", {L"Basic"}},  // not exactly "ASP": the server section
      {1, L"JSP", L"", {L"JspPage"}},
      {1, L"JSP", L"sap-r3", {L"sapJsp"}},
      {0, L"", L"SAP-BW", {L"SapQuery"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(std::wstring(c.type) + L"/" + c.db));
    // A fresh entry for each row, so no field of the row before can influence the choice.
    SERVER_INFO e;
    e.remote = c.remote;
    e.PrgmType = c.type;
    e.DbType = c.db;
    std::vector<TemplateEntry> list;
    Qz_WString path;
    ASSERT_EQ(0, ReadTemplateList(folder.Path().c_str(), e, list, path));
    std::vector<std::wstring> names;
    for (const TemplateEntry& t : list) names.push_back(W(t.name));
    // Comparing the whole list also catches a template that should be hidden: without a DbType
    // "SapQuery" must be missing, and with "SAP-BW" the plain "Basic" must be.
    EXPECT_EQ(c.names, names);
  }
  // An entry with nothing set counts as local, so the first template is the local "Basic" and not
  // the server one.
  SERVER_INFO local;
  std::vector<TemplateEntry> list;
  Qz_WString path;
  ASSERT_EQ(0, ReadTemplateList(folder.Path().c_str(), local, list, path));
  EXPECT_EQ(L"A plain service", W(list[0].text));
  EXPECT_EQ(L"basic_local.xml", W(list[0].fileName));
  // A missing list and one that is not XML.
  EXPECT_EQ(-1, ReadTemplateList((folder.Path() + L"\\none").c_str(), local, list, path));
  // The path is filled in although the read failed, so a caller can name the file that is missing.
  EXPECT_EQ(folder.Path() + L"\\none\\template\\orvan_template.xml", W(path));
  WriteBytes(folder.Path() + L"\\template\\orvan_template.xml", "not xml <");
  // A file that is there but does not parse gives -2, apart from the -1 of a missing file.
  EXPECT_EQ(-2, ReadTemplateList(folder.Path().c_str(), local, list, path));
}

// Follows one service through its whole life: filled from the dialog's values, completed from the
// template, saved, then opened again through a second model that knows just its name. The code
// text must survive the round trip unchanged.
TEST(WqbServiceDoc, ANewServiceComesFromItsTemplateAndSavesIntoTheLocalFolder) {
  RecordingSink sink;
  ScratchFolder program(L"wqb_newsvc");
  ::CreateDirectoryW((program.Path() + L"\\template").c_str(), nullptr);
  WriteBytes(program.Path() + L"\\template\\basic_local.xml", kLocalTemplate);
  // The service folder does not exist yet: the save makes it.
  SERVER_INFO entry = LocalEntry(program.Path() + L"\\services\\grp");
  ServiceModel m;
  // SYSTEMTIME puts the day of the week before the day: year 2024, month 2, weekday 6, day 3, hour
  // 9, minute 5. That gives "2024/02/03" and "09/05", with the single digits padded.
  SYSTEMTIME at{2024, 2, 6, 3, 9, 5, 0, 0};
  // Takes the name, description and time but reads no file. LoadNewServiceModel below gets no
  // template name of its own, so the model must carry the one given here; the two calls have to
  // come in this order.
  FillNewServiceModel(m, entry, L"SvcNew", L"my own", {L"Basic", L"A plain service", L"basic_local.xml"}, at);
  EXPECT_EQ(L"2024/02/03", W(m.createDate));
  EXPECT_EQ(L"09/05", W(m.createTime));
  EXPECT_EQ(L"Local", W(m.serverName));
  EXPECT_EQ(L"LocalGrp", W(m.groupName));
  EXPECT_EQ(1, m.isNew);
  // A new service counts as modified before any edit, which is where the "*" in the window title
  // comes from.
  EXPECT_EQ(1, m.modified);
  EXPECT_EQ(L"Local - SvcNew*", W(ServiceWindowTitle(m)));

  Qz_WString code;
  // Reads the template into the model and hands the source text for the editor out through code.
  // What the dialog has set wins over the template's values.
  ASSERT_EQ(0, LoadNewServiceModel(program.Path().c_str(), &entry, m, 65001, code));
  EXPECT_TRUE(m.header.IsEmpty());
  EXPECT_EQ(L"SvcNew", W(m.serviceName));
  EXPECT_EQ(L"my own", W(m.description));  // the dialog's, not the template's
  EXPECT_EQ(L"TemplateClass", W(m.className)) << "the template's class, not the name it is listed under";
  ASSERT_EQ(1u, m.datasets.size());
  EXPECT_EQ(L"IN1", W(m.datasets[0]->id));
  EXPECT_FALSE(code.IsEmpty());

  // Drops whatever the earlier steps logged, so the count of two lines below belongs to the save
  // alone.
  sink.lines.clear();
  Qz_WString stream(L"BIN");
  // The code comes in as a separate argument because the editor holds it, not the model. Success
  // clears both isNew and modified, and with them the "*" of the title.
  ASSERT_EQ(0, SaveServiceModel(&entry, m, code, 65001, &stream));
  EXPECT_EQ(0, m.isNew);
  EXPECT_EQ(0, m.modified);
  EXPECT_EQ(L"Local - SvcNew", W(ServiceWindowTitle(m)));
  ASSERT_EQ(2u, sink.lines.size());
  EXPECT_EQ(L"------------------ Save service - SvcNew ------------------", sink.lines[0]);
  EXPECT_EQ(L"ResultCode: 0\nResultMsg: SUCCESS", sink.lines[1]);
  // The file name is the service name plus ".xml", below the entry's folder.
  std::string stored = ReadBytes(program.Path() + L"\\services\\grp\\SvcNew.xml");
  EXPECT_NE(std::string::npos, stored.find("<svcdesc>my own</svcdesc>")) << stored;

  // Open: fetched into the model's source text, then read with the editor's code.
  ServiceModel listed;
  // As in a list of services, only the name is known; everything else has to come from the stored
  // file.
  listed.serviceName = L"SvcNew";
  ASSERT_EQ(0, OpenServiceSource(&entry, listed, 65001, &stream));
  EXPECT_FALSE(listed.sourceText.IsEmpty());
  Qz_WString back;
  // Uses up the source text that OpenServiceSource fetched and leaves it empty.
  ASSERT_EQ(0, LoadServiceModel(&entry, listed, 65001, &stream, back));
  EXPECT_EQ(W(code), W(back));
  EXPECT_EQ(L"my own", W(listed.description));
  EXPECT_TRUE(listed.sourceText.IsEmpty());  // a later open fetches again
}

// Fetching tells three cases apart: 0 for text that was read, 1 for a compressed file and -1 for
// none. Opening answers -1 to all three and leaves the difference to the logged lines.
TEST(WqbServiceDoc, OpenRefusesWhatIsNotAServiceModelWithItsLine) {
  RecordingSink sink;
  ScratchFolder folder(L"wqb_open");
  SERVER_INFO entry = LocalEntry(folder.Path());
  Qz_WString stream(L"BIN");
  // This is well-formed XML with another root, so the refusal comes from the root element and not
  // from the parser.
  WriteBytes(folder.Path() + L"\\Plain.xml", "<?xml version=\"1.0\"?><other/>");
  // The packed content is a valid service, which leaves the compression as the one reason to
  // refuse it. strlen keeps the terminating zero out of the buffer.
  Qz_Buffer packed, plain(kLocalTemplate, (int)strlen(kLocalTemplate));
  ASSERT_EQ(0, Qz_Compress::Encode(plain, packed, 1, -1));
  // The length is passed along because compressed data can hold zero bytes, where a plain C string
  // would end.
  WriteBytes(folder.Path() + L"\\Packed.xml", std::string(packed.GetData(), packed.GetLength()));
  struct Case {
    const wchar_t* name;
    int fetch;
    std::vector<std::wstring> lines;
  } cases[] = {
      {L"Plain", 0, {L"------------------ Load service - Plain ------------------", L"Load Failure : Not WQB XML"}},
      {L"Packed", 1,
       {L"------------------ Load service - Packed ------------------",
        L"Load Failure : Compressed XML can't be opened in WQB"}},
      {L"Missing", -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    Qz_WString text;
    EXPECT_EQ(c.fetch, FetchServiceSource(&entry, c.name, 65001, &stream, text));
    // Cleared after the fetch, so the lines compared below are those of the open alone.
    sink.lines.clear();
    ServiceModel m;
    m.serviceName = c.name;
    EXPECT_EQ(-1, OpenServiceSource(&entry, m, 65001, &stream));
    EXPECT_EQ(c.lines, sink.lines);
    // A refused open leaves no source text behind that a later load could take for a fetched one.
    EXPECT_TRUE(m.sourceText.IsEmpty());
  }
  // A listed service whose file went: the header line, nothing after it.
  sink.lines.clear();
  // The missing file behaves differently here: OpenServiceSource logged nothing for it, while
  // LoadServiceModel writes its header line before it finds out that there is nothing to read.
  ServiceModel gone;
  gone.serviceName = L"Missing";
  Qz_WString code;
  EXPECT_EQ(-1, LoadServiceModel(&entry, gone, 65001, &stream, code));
  EXPECT_EQ(std::vector<std::wstring>{L"------------------ Load service - Missing ------------------"}, sink.lines);
}

// The modified flag is what keeps unsaved work visible, so it may be cleared only once the file is
// written.
TEST(WqbServiceDoc, ALocalSaveThatCannotWriteKeepsTheServiceModifiedAndSaysWhy) {
  RecordingSink sink;
  ScratchFolder folder(L"wqb_savefail");
  // The service folder's place is taken by a file.
  WriteBytes(folder.Path() + L"\\taken", "x");
  SERVER_INFO entry = LocalEntry(folder.Path() + L"\\taken");
  ServiceModel m;
  FillSampleModel(m, L"SvcKept");
  // Set by hand, because the check below is about a flag that a successful save would reset to 0.
  m.modified = 1;
  Qz_WString stream(L"BIN");
  EXPECT_EQ(-1, SaveServiceModel(&entry, m, L"", 65001, &stream));
  EXPECT_EQ(1, m.modified);
  ASSERT_FALSE(sink.lines.empty());
  // The reason is the last line logged. Only its start is compared, since the path follows it.
  EXPECT_NE(std::wstring::npos, sink.lines.back().find(L"Fail to write file - ")) << sink.lines.back();
}

// A malformed name returns the number the caller passed in, here 507 or 505, so each dialog can
// show its own message. A name that is already listed returns 510 whatever was passed.
TEST(WqbServiceDoc, ServiceNamesAreNamesTheGroupDoesNotListYet) {
  WqbServiceList list;
  auto m = std::make_unique<ServiceModel>();
  m->serviceName = L"SvcOrder";
  // The list takes over the model, and m is null from here on.
  list.Add(std::move(m));
  struct Case {
    const wchar_t* name;
    int message;
  } cases[] = {{L"SvcNew_2", 0}, {L"svcorder", 510}, {L"2Svc", 507}, {L"Svc Order", 507}, {L"", 507}};
  // "svcorder" is refused although the list holds "SvcOrder", so the comparison ignores case. A
  // leading digit, a blank inside and an empty name count as malformed.
  for (const Case& c : cases) EXPECT_EQ(c.message, RefuseServiceName(list, c.name, 507)) << Narrow(c.name);
  EXPECT_EQ(505, RefuseServiceName(list, L"a-b", 505));
}

// Tips and member lists are built from the function declarations found in the source text. The tip
// is put together anew: "Func(a, b)" in the source becomes "Func(a,b)", without the blank.
TEST(WqbTabLogic, TipsComeFromTheSourcesOwnFunctions) {
  ServiceModel m;
  auto v = std::make_unique<ServiceVariable>();
  // Two variables with different types: the member list answers for the first one's type and gives
  // nothing for the second's.
  v->id = L"api";
  v->type = L"QzApi";
  m.variables.push_back(std::move(v));
  auto o = std::make_unique<ServiceVariable>();
  o->id = L"obj";
  o->type = L"Unknown";
  m.variables.push_back(std::move(o));
  const wchar_t source[] = L"function Func(a, b)\n{\n}\nfunction Other()\n{\n}\n";
  struct Case {
    // The text in front of the name. Any non-empty text will do for a tip; it need not name a
    // known variable.
    const wchar_t* qualifier;
    const wchar_t* name;
    const wchar_t* tip;
  } cases[] = {
      {L"", L"Func", L""},           // at the start of the text: no qualifier, no tip
      {L"obj", L"Func", L"Func(a,b)"},  // a type the member list does not hold
      {L"= ", L"func", L"Func(a,b)"},   // any case
      {L"x", L"Other", L"Other()"},
      {L"x", L"Nothing", L""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.tip, W(ParameterTipText(&m, source, c.qualifier, c.name))) << Narrow(c.name);
  // Each name is followed by a blank, the last one too, so the expected text ends in one.
  EXPECT_EQ(L"Func Other ", W(MemberListText(&m, source, L"api")));
  EXPECT_EQ(L"", W(MemberListText(&m, source, L"obj")));
  EXPECT_EQ(L"", W(MemberListText(&m, source, L"API")));  // variable names are case-sensitive
  // 0 and 4 lie directly on both sides of the run from 1 to 3, so a bound that is off by one fails
  // in one of the two loops.
  for (int style : {1, 2, 3, 15}) EXPECT_TRUE(IsCommentStyle(style));
  for (int style : {0, 4, 5, 11}) EXPECT_FALSE(IsCommentStyle(style));
}

TEST(WqbTabLogic, ADatasetPageRefusesBadCellsAndSavesNamesWithoutBlanks) {
  // The names of the other rows. "ID" collides with "Id" because names are compared without regard
  // to case.
  const std::vector<Qz_WString> others = {L"Id", L"name"};
  struct Case {
    int column;
    const wchar_t* text;
    int refused;
  } cases[] = {
      {kCellName, L"total", 0}, {kCellName, L"ID", 1},  {kCellName, L"  ", 1}, {kCellName, L"na me", 1},
      {kCellType, L"INT", 0},   {kCellType, L" ", 1},   {kCellLength, L"20", 0}, {kCellLength, L"abc", 1},
      {kCellLength, L"", 1},    {4, L"", 0},  // the comment takes anything
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.refused, RefuseDatasetCell(c.column, c.text, others)) << c.column << " " << Narrow(c.text);

  ServiceDataset ds;
  ds.id = L"IN1";
  // A row whose name is blank is dropped whatever its other cells hold, and blanks inside a kept
  // name are removed: "k 1" becomes "k1" and "a b" becomes "ab". Two rows go in on each side and
  // one comes out.
  SaveDatasetRows(ds, {{L"  ", L"x", L""}, {L"k 1", L"[null]", L"first"}},
                  {{L"a b", L"STRING", L"255", L"c"}, {L" ", L"INT", L"10", L""}});
  ASSERT_EQ(1, ds.constants.Count());
  EXPECT_EQ(L"k1", W(ds.constants.Id(0)));
  // Comments are kept in a list beside the constants, so the dropped first row must not leave a
  // gap: "first" belonged to the second row and now stands at index 0.
  EXPECT_EQ(L"first", W(ds.constantComments[0]));
  ASSERT_EQ(1, ds.table.GetRowCount());
  std::vector<ConstantRow> constants;
  std::vector<ColumnRow> columns;
  LoadDatasetRows(ds, constants, columns);
  ASSERT_EQ(1u, columns.size());
  EXPECT_EQ(L"ab", W(columns[0].name));
  EXPECT_EQ(L"255", W(columns[0].size));
  // The table takes over the dataset's id, which the test itself sets only on ds.
  EXPECT_EQ(L"IN1", W(ds.table.GetId()));

  // "ID" is already there as "Id", "NEW" repeats the "new" before it in the same paste, and the
  // empty name is skipped, so one name is left.
  EXPECT_EQ((std::vector<Qz_WString>{L"new"}), NamesToPaste({L"Id"}, {L"ID", L"new", L"NEW", L""}));
}

// The tab and the name together pick the entry. It is then checked for what its kind needs, an
// address, a base URL or a folder, and only an accepted one is handed out with the module path
// filled in.
TEST(WqbServerSelect, TheChosenEntryIsCheckedAndCarriesItsTabsModule) {
  RecordingSink sink;
  ScratchFolder folder(L"wqb_select");
  std::string services = Narrow(folder.Path());
  // "App" stands under both server and local, so the name alone cannot identify an entry. The
  // other entries each lack one thing or point to a folder that is not there.
  WriteBytes(folder.Path() + L"\\wqb_serverenv.xml",
             "<environments><server>"
             "<s name=\"App\" grpname=\"G\" ip=\"127.0.0.1\" port=\"7001\" adaptor=\"TCP\"/>"
             "<s name=\"NoIp\" grpname=\"G\" port=\"7001\"/>"
             "<s name=\"NoType\" grpname=\"G\" ip=\"127.0.0.1\" PrgmType=\"\"/>"
             "</server><local>"
             "<s name=\"Here\" svc_forder=\"" + services + "\"/>"
             "<s name=\"Gone\" svc_forder=\"" + services + "\\gone\"/>"
             "<s name=\"NoFolder\"/><s name=\"App\" svc_forder=\"" + services + "\"/>"
             "</local><AspJsp><s name=\"Web\" baseurl=\"http://127.0.0.1/jsp/\" PrgmType=\"JSP\"/></AspJsp>"
             "</environments>");
  // AcceptSelectedServer gets no folder, so the environment file is found through this setting. It
  // outlives the test unless it is reset, which the last line does.
  qz_SetWorkingDir(folder.Path().c_str());
  // The group that is open already. Its remote flag counts as much as its name: the local "App" is
  // still accepted.
  SERVER_INFO open;
  open.name = L"App";
  open.remote = 1;
  struct Case {
    const wchar_t* tab;
    const wchar_t* name;
    int result;
    const wchar_t* line;
  } cases[] = {
      {L"Server Environment", L"App", -1, L""},  // open already: message 528
      {L"Local Environment", L"App", 0, L""},    // the same name as a local group is another group
      {L"Server Environment", L"NoIp", -1, L"The Address or Base URL does not exist."},
      {L"Server Environment", L"NoType", -1, L"The Address or Base URL does not exist."},  // checked by its base URL
      {L"Asp/Jsp Environment", L"Web", 0, L""},
      {L"Local Environment", L"Here", 0, L""},
      {L"Local Environment", L"NoFolder", -1, L"The service path does not exist."},
      {L"Server Environment", L"Missing", -1, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    sink.lines.clear();
    sink.boxes.clear();
    SERVER_INFO* result = nullptr;
    EXPECT_EQ(c.result, AcceptSelectedServer(&open, c.tab, c.name, L"WqAdaptHttp320U.DLL", result));
    // An entry is handed out exactly when the result is 0.
    EXPECT_EQ(c.result == 0, result != nullptr);
    // Rows with an empty text are not compared, since "App" on the server tab reports through a
    // message box, checked further down.
    if (*c.line) EXPECT_EQ(std::vector<std::wstring>{c.line}, sink.lines);
    if (result) EXPECT_EQ(L"WqAdaptHttp320U.DLL", W(EntryModulePath(*result)));
    // The accepted entry belongs to the caller. After a refusal the pointer is null and the delete
    // does nothing.
    delete result;
  }
  // "Gone" stands outside the table because its message contains the scratch folder, which is
  // known only at run time.
  SERVER_INFO* result = nullptr;
  sink.lines.clear();
  AcceptSelectedServer(&open, L"Local Environment", L"Gone", L"x", result);
  EXPECT_EQ(std::vector<std::wstring>{L"Invalid service path [ " + folder.Path() + L"\\gone ]"}, sink.lines);
  sink.boxes.clear();
  AcceptSelectedServer(&open, L"Server Environment", L"App", L"x", result);
  EXPECT_EQ(std::vector<std::wstring>{L"[WQB320-0528] This server is using already. [App]"}, sink.boxes);
  // The list rows by environment.
  Qz_PtrList entries;
  // The environment is found in lower case as well, though the tabs write it "Asp/Jsp".
  ASSERT_TRUE(ReadEnvironmentEntries(L"asp/jsp", entries));
  ASSERT_EQ(1, entries.Count());
  std::vector<Qz_WString> texts = EntryListTexts(L"Asp/Jsp", *(SERVER_INFO*)entries.GetItem(0));
  EXPECT_EQ((std::vector<Qz_WString>{L"Web", L"http://127.0.0.1/jsp/", L"JSP", L""}), texts);
  // The list holds plain pointers, so the entries are freed by this call, after their texts have
  // been compared.
  FreeServerList(entries);
  qz_SetWorkingDir(nullptr);
}

// Checks the copy by undoing each step in reverse: decompress, load as binary XML, write as text.
// The failing cases then run against the same target to show that they do not touch it.
TEST(WqbServiceDoc, SaveAsCompressWritesTheModelFileAsCompressedBinaryXml) {
  RecordingSink sink;
  ScratchFolder folder(L"wqb_compress");
  SERVER_INFO entry = LocalEntry(folder.Path());
  WriteBytes(folder.Path() + L"\\SvcPlain.xml", kLocalTemplate);
  WriteBytes(folder.Path() + L"\\SvcBroken.xml", "<class2><unclosed>");
  const std::wstring target = folder.Path() + L"\\copy.xml";
  ASSERT_EQ(0, SaveServiceCompressed(entry, L"SvcPlain", target.c_str(), 65001));
  EXPECT_EQ((std::vector<std::wstring>{L"------------------ Save service to compress - SvcPlain ------------------",
                                       L"ResultCode: 0\nResultMsg: SUCCESS"}),
            sink.lines);
  std::string packed = ReadBytes(target);
  Qz_Buffer in(packed.data(), (int)packed.size()), binary;
  ASSERT_TRUE(Qz_Compress::IsCompressBuffer(in));
  ASSERT_EQ(0, Qz_Compress::Decode(in, binary));
  Qz_XmlDOM back(65001);
  ASSERT_TRUE(back.LoadBin(binary));
  Qz_WString text;
  back.SaveXML(text, 0);
  // Only one attribute is looked for, because text written from the binary form need not have the
  // template's exact layout.
  EXPECT_NE(std::wstring::npos, W(text).find(L"classname=\"TemplateClass\"")) << Narrow(W(text));
  EXPECT_EQ(kLocalTemplate, ReadBytes(folder.Path() + L"\\SvcPlain.xml"));  // the model file stays plain

  // The three rows fail at successive stages: reading the source, parsing it and writing the
  // target. The first two aim at the good copy, so the comparison at the end would notice a target
  // opened too early.
  struct Case {
    const wchar_t* name;
    std::wstring target;
    std::wstring line;
  } cases[] = {
      {L"SvcNone", target, L"Fail to read file - " + folder.Path() + L"\\SvcNone.xml"},
      {L"SvcBroken", target, L"Fail to load xml - " + folder.Path() + L"\\SvcBroken.xml"},
      {L"SvcPlain", folder.Path() + L"\\no\\copy.xml", L"Fail to write file - " + folder.Path() + L"\\no\\copy.xml"},
  };
  for (const Case& c : cases) {
    sink.lines.clear();
    EXPECT_EQ(-1, SaveServiceCompressed(entry, c.name, c.target.c_str(), 65001));
    ASSERT_FALSE(sink.lines.empty());
    // The reason comes last in the log, after the header line of the attempt.
    EXPECT_EQ(c.line, sink.lines.back());
  }
  EXPECT_EQ(packed, ReadBytes(target));  // a failed pass leaves the copy as it was
}

// Each check returns 0 or the number of the message to show. An edit passes the index of the
// member being changed, so that the member does not collide with itself.
TEST(WqbMemberRules, TheMemberDialogsRefuseWhatTheyMust) {
  ServiceModel m;
  FillSampleModel(m, L"SvcRules");  // functions InitIOData(), Execute(), Helper(int a); m_sql, m_count, m_base
  SERVER_INFO cpp, script, local;
  cpp.remote = script.remote = 1;
  cpp.PrgmType = L"C++";
  script.PrgmType = L"Script";
  // Functions are looked up by their whole declaration, parameters included. The rows for an
  // edited function depend on this index, so the test stops if it is not found.
  int helper = FindModelFunctionIndex(m, L"Helper(int a)");
  ASSERT_GE(helper, 0);
  struct FunctionCase {
    const SERVER_INFO* entry;
    // Rows with mode 0 add a function and pass -1 as index; rows with mode 1 change the one at
    // index. "Execute()" gives 516 in both, as it belongs to another function.
    int mode;
    const wchar_t *declaration, *returnType;
    int index;
    int message;
  } functions[] = {
      {&cpp, 0, L"Calc(int a, int b)", L"int", -1, 0},    // blanks and commas pass
      {&cpp, 0, L"Calc-1()", L"int", -1, 519},
      {&cpp, 0, L"Calc()", L"", -1, 537},
      {&cpp, 0, L"Calc()", L"int-x", -1, 538},
      {&cpp, 0, L"Execute()", L"int", -1, 516},
      {&cpp, 0, L"execute()", L"int", -1, 0},             // another case is another function
      {&cpp, 1, L"Helper(int a)", L"int", helper, 0},     // unchanged: its own index
      {&cpp, 1, L"Execute()", L"int", helper, 516},
      {&script, 0, L"Calc()", L"", -1, 0},                // no return type on a script server
      {&local, 2, L"Execute()", L"", 0, 0},
  };
  for (const FunctionCase& c : functions) {
    Qz_WString arg;
    EXPECT_EQ(c.message, RefuseFunctionInput(m, c.entry, c.mode, c.declaration, c.returnType, c.index, arg))
        << Narrow(c.declaration) << " " << Narrow(c.returnType);
  }
  // Only the C++ entry has return types. That is why an empty one gives 537 there and passes on
  // the script server.
  EXPECT_TRUE(FunctionHasReturnType(&cpp));
  EXPECT_FALSE(FunctionHasReturnType(&script));
  EXPECT_FALSE(FunctionHasReturnType(&local));

  struct VariableCase {
    int mode;
    const wchar_t *type, *name;
    // "m_count" stands at index 1: keeping that name in an edit passes, while changing it to
    // "m_sql", held by another variable, gives 518.
    int index;
    int message;
  } variables[] = {
      {0, L"int", L"m_new", -1, 0}, {0, L"", L"m_new", -1, 536},    {0, L"int", L"m new", -1, 514},
      {0, L"int", L"", -1, 514},    {0, L"int", L"m_count", -1, 518}, {1, L"int", L"m_count", 1, 0},
      {1, L"int", L"m_sql", 1, 518},
  };
  for (const VariableCase& c : variables) {
    Qz_WString arg;
    EXPECT_EQ(c.message, RefuseVariableInput(m, c.mode, c.type, c.name, c.index, arg)) << Narrow(c.name);
  }
  // The stored and the shown spelling of this one type differ, "Sql" against "SQL", and are
  // converted in both directions. Other types such as "int" pass through as they are.
  EXPECT_EQ(L"Sql", W(StoredVariableType(L"sql")));
  EXPECT_EQ(L"SQL", W(ShownVariableType(L"Sql")));
  EXPECT_EQ(L"int", W(StoredVariableType(L"int")));
  EXPECT_EQ(L"Qz_String", std::wstring(OfferedVariableTypes(0, 0).front()));
  EXPECT_EQ(L"Query", std::wstring(OfferedVariableTypes(1, 1).front()));
  EXPECT_EQ(L"SQL", std::wstring(OfferedVariableTypes(1, 0).front()));

  Qz_WString arg;
  EXPECT_EQ(0, RefuseDatasetInput(m, 0, L"NEW1", -1, arg));
  // The form of the name has its own message, 515, apart from 517 for one that is taken. In the
  // edit rows index 0 is "IN1" itself, so only "IN2" collides.
  EXPECT_EQ(515, RefuseDatasetInput(m, 0, L"1NEW", -1, arg));
  EXPECT_EQ(517, RefuseDatasetInput(m, 0, L"IN1", -1, arg));
  EXPECT_EQ(0, RefuseDatasetInput(m, 1, L"IN1", 0, arg));
  EXPECT_EQ(517, RefuseDatasetInput(m, 1, L"IN2", 0, arg));
  struct IoCase {
    const wchar_t* io;
    int radio;
  } ios[] = {{L"OUTPUT", 1}, {L"list", 1}, {L"INPUT", 0}, {L"TABLE", 2}, {L"NORMAL", 2}, {L"", 2}};
  // "OUTPUT" and "LIST" share button 1, "INPUT" has 0, and everything else falls to 2, an empty
  // text included. Case does not matter, as "list" shows.
  for (const IoCase& c : ios) EXPECT_EQ(c.radio, DatasetIoRadio(c.io)) << Narrow(c.io);
  // The way back needs a second flag, because one button stands for two texts: 1 with the flag
  // gives "LIST", 2 gives "TABLE" with it and "NORMAL" without. For "INPUT" it changes nothing.
  EXPECT_EQ(L"LIST", std::wstring(DatasetIoText(1, 1)));
  EXPECT_EQ(L"TABLE", std::wstring(DatasetIoText(2, 1)));
  EXPECT_EQ(L"NORMAL", std::wstring(DatasetIoText(2, 0)));
  EXPECT_EQ(L"INPUT", std::wstring(DatasetIoText(0, 1)));
}
