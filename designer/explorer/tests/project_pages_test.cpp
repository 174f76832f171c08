// The Project Manager's Components and Attributes pages over real Start XML
// files: the General, Components and Attributes pages applied into a
// working project give the expected file on OK and leave it alone on
// Cancel, and the pages' edge cases.
#include <gtest/gtest.h>
#include <qz/QzXml.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "NxdAttributesPage.h"
#include "NxdComponentAdd.h"
#include "NxdComponentsPage.h"
#include "NxdGeneralPage.h"
#include "NxdProject.h"
#include "NxdProjectManager.h"
#include "model_test_util.h"

using modeltest::RecordingServices;
using shelltest::TempFolder;
namespace fs = std::filesystem;

namespace {

// The expected grid image in ProjectRowsTicksImagesAndSections rests on this value: a file Image
// of 10002 is shown as 40 + 2 = 42, so a new count needs a new literal there.
const int kImageCount = 40;  // the component images of these tests

// Reads from the test executable itself, as the module handle is null. The length comes from
// SizeofResource, so the bytes need no terminator. A missing id gives an empty string and no
// failure here; it shows up later as a text mismatch.
std::string Resource(UINT id) {
  HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(23));
  if (!res) return std::string();
  return std::string((const char*)LockResource(LoadResource(nullptr, res)), SizeofResource(nullptr, res));
}
// Binary mode keeps the CRLF line ends, which the byte-for-byte comparisons with a resource need.
// A file that cannot be opened reads as an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// The folder is made first because ofstream does not create directories. Binary mode stops the
// "\r\n" in the text from becoming "\r\r\n".
void WriteText(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}
// Keeps the low byte of each character, so the result equals the path when the path is ASCII.
std::string Narrow(const fs::path& p) {
  std::string s;
  for (wchar_t c : p.wstring()) s += (char)c;
  return s;
}
// Serialises the document in memory and touches no file, so a test can look at a working copy
// before or without a commit.
std::wstring Saved(const Qz_XmlDOM* doc) {
  Qz_WString text;
  doc->SaveXML(text, 1);
  return text.GetString();
}

// The result is given to FillTemplate, which makes the built-in component rows from it. The byte
// count is passed along, so parsing does not depend on a terminator.
Qz_XmlDOM Template() {
  Qz_XmlDOM doc(CP_UTF8);
  std::string bytes = Resource(151);
  doc.LoadXML(bytes.data(), (int)bytes.size());
  return doc;
}

// The rows and event names the Attributes page shows.
int RowOf(const wchar_t* category, const wchar_t* name) {
  int n = 0;
  const NxdAttributeRow* rows = NxdAttributeRows(&n);
  for (int i = 0; i < n; ++i)
    if (wcscmp(kNxdAttributeCategories[rows[i].category], category) == 0 && wcscmp(rows[i].name, name) == 0) return i;
  // ADD_FAILURE marks the test as failed but does not stop it, so an index is still returned; 0
  // lets the caller go on with the first row.
  ADD_FAILURE() << "no row " << (const char*)CStringA(name);
  return 0;
}
std::vector<CString> BuiltInEventNames() {
  int n = 0;
  const NxdAppEvent* events = NxdBuiltInEvents(&n);
  std::vector<CString> names;
  // The names are indented by three spaces, which is why EventOf trims before it compares.
  for (int i = 0; i < n; ++i) names.push_back(CString(L"   ") + events[i].name);
  return names;
}
// eventNames and events run in parallel: the index found by name here is used by the callers on
// v.events. Trimming works on a copy, so the values passed in stay as they are. An unknown name
// fails the test and gives 0.
int EventOf(const NxdAttributeValues& v, const wchar_t* name) {
  for (size_t i = 0; i < v.eventNames.size(); ++i)
    if (CString(v.eventNames[i]).Trim() == name) return (int)i;
  ADD_FAILURE() << "no event";
  return 0;
}
// Ids are compared without regard to case, so L"Button" also finds a row whose project wrote
// "button". The first match wins. A result of -1 must not be used as an index; the delete test
// uses it to show that a row is gone.
int ComponentRow(const NxdComponentsModel& model, const wchar_t* id) {
  for (size_t i = 0; i < model.Rows().size(); ++i)
    if (model.Rows()[i].id.CompareNoCase(id) == 0) return (int)i;
  return -1;
}

struct PagesFixture {
  // Must stay the first member: services, listPath and startXml are initialised from it, and
  // members are built in declaration order. It is also destroyed last, after the objects that were
  // given its path.
  TempFolder temp{L"nxd_project_pages"};
  RecordingServices services{temp.str()};
  QzProjectList app;
  fs::path listPath = temp.path() / L"Nxd_Project_new.xml";
  fs::path startXml = temp.path() / L"Pages" / L"start.xml";
  // Parallel to pages: the code page of names[i] is pages[i], so "utf-8" gives 65001. The last
  // pair plays a charset that is not installed. Add or remove entries in both vectors together.
  std::vector<CString> names{L"euc-kr", L"utf-8", L"x-not-installed"};
  std::vector<UINT> pages{949, 65001, 1};
  // Settings left in the registry by an earlier run are cleared first, so that each test starts
  // alike. The start file is written before the list is loaded, since the list refers to it by its
  // full path.
  PagesFixture() {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, NxdProjectSettingsKey(L"Pages"));
    WriteText(startXml, Resource(3002));
    WriteText(listPath, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Pages\"><device "
                        "name=\"PC\" cimain=\"" + Narrow(startXml) + "\"/></project></projectlist>\r\n");
    app.Load(listPath.wstring().c_str(), FALSE);
  }
  ~PagesFixture() { ::RegDeleteTreeW(HKEY_CURRENT_USER, NxdProjectSettingsKey(L"Pages")); }
};

// What a user does on the three pages of the fixture project.
void EditPages(ProjectRecord& project, const PagesFixture& f) {
  CString message;
  NxdGeneralFields general = NxdShowGeneral(project, message);
  general.title = L"Pages App";
  int focus = 0;
  // ASSERT macros return from the function they stand in, so this helper has to be void. A failure
  // here ends the helper, not the calling test, which goes on with its own checks.
  ASSERT_EQ(NxdApplyGeneral(project, general, f.names, f.pages, message, &focus), 1) << (LPCWSTR)message;

  NxdComponentsModel components(kImageCount);
  // The template comes before ShowProject, so that the built-in rows exist when the project's
  // entries are matched against them.
  components.FillTemplate(Template());
  CString url;
  ASSERT_TRUE(components.ShowProject(project.GetStartXml(), url));
  EXPECT_EQ(url, L"http://127.0.0.1/old");
  components.Rows()[ComponentRow(components, L"Button")].use = FALSE;
  components.Rows()[ComponentRow(components, L"Edit")].use = TRUE;
  NxdComponentAddResult chart;
  chart.id = L"Chart";
  chart.activeX = FALSE;
  chart.name = L"qzChart";
  chart.module = L"qzchart";
  chart.image = 3;
  chart.title = L"Chart";
  chart.width = L"200";
  chart.height = L"100";
  components.AddNew(chart);
  std::vector<CString> printed;
  // The ticks, the new row and the new Url reach the working document here; until then they live
  // in the model alone. Messages about rows that could not be saved are collected in printed.
  ASSERT_EQ(components.Apply(project.GetStartXml(), L"http://127.0.0.1/new", printed), 1);
  EXPECT_TRUE(printed.empty());

  NxdAttributeValues v = NxdShowAttributes(project.GetStartXml(), BuiltInEventNames());
  EXPECT_EQ(v.rows[RowOf(L"Attribute", L"Language")], L"Korean");
  EXPECT_EQ(v.rows[RowOf(L"SessionOpenStyle", L"Width")], L"320");
  EXPECT_EQ(v.rows[RowOf(L"SessionOpenStyle", L"TitleBar")], L"true");
  EXPECT_EQ(v.events[EventOf(v, L"OnInit")], L"AppInit");
  v.rows[RowOf(L"Attribute", L"OkButton")] = L"true";
  v.rows[RowOf(L"Attribute", L"TraceMode")] = L"none";
  v.rows[RowOf(L"Attribute", L"CodePage")] = L"utf-8";
  v.rows[RowOf(L"SessionOpenStyle", L"TitleBar")] = L"false";
  v.rows[RowOf(L"SessionOpenStyle", L"Width")] = L"400";
  v.rows[RowOf(L"Resource", L"Url")] = L"";
  v.events[EventOf(v, L"OnExit")] = L"AppExit";
  // Starts as TRUE so that the FALSE expected below can come only from the call, not from a value
  // left untouched.
  BOOL resourceChanged = TRUE;
  ASSERT_EQ(NxdApplyAttributes(project, v, f.names, f.pages, message, &resourceChanged), 1) << (LPCWSTR)message;
  EXPECT_FALSE(resourceChanged);
  // The charset name chosen above is looked up in f.names, and its partner in f.pages is stored in
  // the record: "utf-8" is at index 1, which gives 65001.
  EXPECT_EQ(project.m_nCodePage, 65001u);
}

}  // namespace

// The fixture is in the form the designer writes: applying pages that
// change nothing and pressing OK leaves it byte for byte.
TEST(ProjectPages, UnchangedPagesWriteTheFileUnchanged) {
  PagesFixture f;
  NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
  // Fills Working(), so it has to run before GetAt(0) below. The pages then edit this copy and not
  // the records in f.app.
  model.CopyProjectList();
  ProjectRecord& project = *model.Working().GetAt(0);
  ASSERT_NE(project.GetStartXml(), nullptr);
  CString url, message;
  NxdGeneralFields general = NxdShowGeneral(project, message);
  int focus = 0;
  ASSERT_EQ(NxdApplyGeneral(project, general, f.names, f.pages, message, &focus), 1) << (LPCWSTR)message;
  NxdComponentsModel components(kImageCount);
  components.FillTemplate(Template());
  // The url read here is handed back to Apply unchanged, because Apply takes the Url as an
  // argument and not from the document.
  components.ShowProject(project.GetStartXml(), url);
  std::vector<CString> printed;
  ASSERT_EQ(components.Apply(project.GetStartXml(), url, printed), 1);
  NxdAttributeValues v = NxdShowAttributes(project.GetStartXml(), BuiltInEventNames());
  BOOL changed = FALSE;
  ASSERT_EQ(NxdApplyAttributes(project, v, f.names, f.pages, message, &changed), 1) << (LPCWSTR)message;
  model.MarkChanged(0);
  // Commit plays the OK button in these tests; it writes the working document to the start file.
  ASSERT_TRUE(model.Commit(message)) << (LPCWSTR)message;
  // Comparing with the very resource the fixture wrote catches a reordered attribute, a changed
  // indent or a default value that a page adds or drops.
  EXPECT_EQ(ReadText(f.startXml), Resource(3002));
}

// Resource 3003 is the fixture after exactly the edits in EditPages, so a change to those edits or
// to resource 3002 needs a matching change to 3003.
TEST(ProjectPages, GeneralComponentsAndAttributesAppliedGiveTheExpectedFileOnOk) {
  PagesFixture f;
  NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
  model.CopyProjectList();
  ProjectRecord& project = *model.Working().GetAt(0);
  ASSERT_NE(project.GetStartXml(), nullptr);
  EditPages(project, f);
  // Nothing reaches the file before OK.
  EXPECT_EQ(ReadText(f.startXml), Resource(3002));
  model.MarkChanged(0);
  CString message;
  ASSERT_TRUE(model.Commit(message)) << (LPCWSTR)message;
  EXPECT_EQ(ReadText(f.startXml), Resource(3003));
}

// The model lives in its own block and is destroyed without Commit, even though the project was
// marked as changed. Both the file and the record in f.app must then be as before.
TEST(ProjectPages, CancelAfterApplyingWritesNothing) {
  PagesFixture f;
  {
    NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
    model.CopyProjectList();
    ProjectRecord& project = *model.Working().GetAt(0);
    ASSERT_NE(project.GetStartXml(), nullptr);
    EditPages(project, f);
    model.MarkChanged(0);
  }  // the dialog goes without OK
  EXPECT_EQ(ReadText(f.startXml), Resource(3002));
  // A record in f.app without a loaded document passes as well, since the expression then yields
  // npos. Otherwise its text must not hold the title that EditPages set.
  EXPECT_EQ(f.app.GetAt(0)->GetStartXml() ? Saved(f.app.GetAt(0)->GetStartXml()).find(L"Pages App")
                                          : std::wstring::npos,
            std::wstring::npos);
}

namespace {

// Makes a record from XML text, with no file behind it. The caller owns the pointer, and the tests
// put it in a unique_ptr. The name "Edge" turns up again in the refusal message that the
// Attributes page test expects.
ProjectRecord* Record(const std::wstring& connectGroup) {
  ProjectRecord* r = new ProjectRecord;
  r->m_strName = L"Edge";
  EXPECT_TRUE(r->SetStartXmlText((L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + connectGroup + L"\r\n").c_str()));
  return r;
}
// Cuts out the opening tag alone, since the saver puts the children on lines of their own. The
// document must contain a ConnectGroup: substr throws when find gives npos.
std::wstring ConnectLine(const Qz_XmlDOM* doc) {
  std::wstring text = Saved(doc);
  size_t at = text.find(L"<ConnectGroup");
  return text.substr(at, text.find(L"\r\n", at) - at);
}

}  // namespace

TEST(ComponentsPage, ProjectRowsTicksImagesAndSections) {
  NxdComponentsModel model(kImageCount);
  model.FillTemplate(Template());
  // Taken before a project is shown, because the row counts and the message number further down
  // are offsets from it.
  size_t builtIn = model.Rows().size();
  ASSERT_GT(builtIn, 5u);
  for (const NxdComponentRow& r : model.Rows()) {
    EXPECT_TRUE(r.builtIn);
    EXPECT_FALSE(r.use);
  }
  std::unique_ptr<ProjectRecord> p(Record(
      L"<ConnectGroup><Container Url=\"u\" Legacy=\"x\"><Component Id=\"button\" Name=\"QZBUTTON\" Version=\"9\" Title=\"B\" "
      L"Width=\"1\" Height=\"2\" Style=\"S\"/><Component Id=\"X\" Progid=\"X.Ctl\" Nowindow=\"true\" Image=\"\"/>"
      L"<Component Id=\"U\" Name=\"qzU\" Image=\"10002\"/><Component Id=\"\" Name=\"qzNoId\"/></Container>"
      L"<ActiveX Version=\"1000\" Kept=\"1\"><Component Id=\"Old\" Progid=\"Old.Ctl\"/></ActiveX></ConnectGroup>"));
  CString url;
  ASSERT_TRUE(model.ShowProject(p->GetStartXml(), url));
  EXPECT_EQ(url, L"u");
  // A built-in component the project lists is ticked, with the project's values.
  const NxdComponentRow& button = model.Rows()[ComponentRow(model, L"Button")];
  EXPECT_TRUE(button.use);
  EXPECT_EQ(button.version, L"9");
  EXPECT_EQ(button.title, L"B");
  EXPECT_EQ(button.width + button.height + button.style, L"12S");
  // "button" matches the built-in Button despite its case and adds no row. X, U, the entry without
  // an Id and Old are not in the template, so each adds one.
  EXPECT_EQ(model.Rows().size(), builtIn + 4);
  // A Container entry without Name is an ActiveX control.
  const NxdComponentRow& x = model.Rows()[ComponentRow(model, L"X")];
  EXPECT_TRUE(x.activeX);
  EXPECT_TRUE(x.nowindow);
  // A user icon (10000 + 2) is the image count plus 2 in the grid.
  EXPECT_EQ(model.Rows()[ComponentRow(model, L"U")].image, L"42");

  model.Rows()[ComponentRow(model, L"Old")].use = FALSE;
  // An empty cell does not stay empty in the file: the expected text below has Image="23" for X. U
  // goes the other way through the icon rule, from 42 in the grid back to 10000 + 2 = 10002.
  model.Rows()[ComponentRow(model, L"X")].image = L"";  // an emptied Image cell
  std::vector<CString> printed;
  ASSERT_EQ(model.Apply(p->GetStartXml(), L"", printed), 1);
  ASSERT_EQ(printed.size(), 1u);
  CString noId;
  // With the project's rows appended in file order, X is at index builtIn, U at builtIn + 1 and
  // the entry without an Id at builtIn + 2. The number in the message is thus the zero-based row
  // index.
  noId.Format(L"%d'th Component ID is empty, and will be not saved.", (int)builtIn + 2);
  EXPECT_EQ(printed[0], noId);
  // X moves from Container to ActiveX because it has no Name, and the unticked Old is gone.
  // Container is written anew and loses Legacy, while ActiveX keeps its extra attribute Kept.
  // Version, Image and Title are written even when empty, as U shows; empty Width, Height and
  // Style are left out.
  EXPECT_EQ(Saved(p->GetStartXml()),
            L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup>\r\n\t<Container Version=\"1000\" Url=\"\">\r\n"
            L"\t\t<Component Id=\"button\" Name=\"QZBUTTON\" Version=\"9\" Image=\"2\" Title=\"B\" Width=\"1\" "
            L"Height=\"2\" Style=\"S\"/>\r\n"
            L"\t\t<Component Id=\"U\" Name=\"qzU\" Version=\"\" Image=\"10002\" Title=\"\"/>\r\n\t</Container>\r\n"
            L"\t<ActiveX Version=\"1000\" Kept=\"1\">\r\n"
            L"\t\t<Component Id=\"X\" Progid=\"X.Ctl\" Nowindow=\"true\" Version=\"\" Image=\"23\" Title=\"\"/>\r\n"
            L"\t</ActiveX>\r\n</ConnectGroup>\r\n");
  // Another project shown: the rows stay, unticked.
  std::unique_ptr<ProjectRecord> q(Record(L"<ConnectGroup/>"));
  // An empty ConnectGroup is still a project that can be shown. The rows learned from the first
  // project stay on offer, so that the user can tick them for this one.
  ASSERT_TRUE(model.ShowProject(q->GetStartXml(), url));
  EXPECT_EQ(model.Rows().size(), builtIn + 4);
  for (const NxdComponentRow& r : model.Rows()) EXPECT_FALSE(r.use);
  // An ActiveX section left without ticked rows stays, empty.
  model.ShowProject(p->GetStartXml(), url);
  // X is the last component in the section, as Old was dropped by the earlier Apply, so unticking
  // it empties the section.
  model.Rows()[ComponentRow(model, L"X")].use = FALSE;
  ASSERT_EQ(model.Apply(p->GetStartXml(), L"u2", printed), 1);
  EXPECT_NE(Saved(p->GetStartXml()).find(L"<ActiveX Version=\"1000\" Kept=\"1\""), std::wstring::npos);
  EXPECT_EQ(Saved(p->GetStartXml()).find(L"Progid"), std::wstring::npos);
  // No document: nothing shown ticked, the apply refused.
  ProjectRecord none;
  EXPECT_FALSE(model.ShowProject(none.GetStartXml(), url));
  EXPECT_EQ(model.Apply(none.GetStartXml(), url, printed), 0);
}

// Deleting takes two steps. DeleteRow takes the row off the page, and RemoveFromProject, a static
// function that works on one document, has to be called for each project.
TEST(ComponentsPage, DeleteTakesTheComponentOutOfEveryProject) {
  NxdComponentsModel model(kImageCount);
  model.FillTemplate(Template());
  std::unique_ptr<ProjectRecord> a(Record(
      L"<ConnectGroup><Container><Component Id=\"Pdf\" Progid=\"Pdf.Ctl\"/><Component Id=\"Keep\" Name=\"k\"/>"
      L"</Container><ActiveX><Component Id=\"PDF\" Progid=\"Pdf.Ctl\"/></ActiveX></ConnectGroup>"));
  std::unique_ptr<ProjectRecord> b(Record(
      L"<ConnectGroup><Container/><ActiveX><Component Id=\"pdf\" Progid=\"Pdf.Ctl\"/><Component Id=\"Other\" "
      L"Progid=\"O\"/></ActiveX></ConnectGroup>"));
  CString url;
  model.ShowProject(a->GetStartXml(), url);
  // This index is still right after the refused deletion of Button, since a refusal leaves the
  // rows alone.
  int row = ComponentRow(model, L"Pdf");
  ASSERT_GE(row, 0);
  EXPECT_FALSE(model.DeleteRow(ComponentRow(model, L"Button")));  // built-in rows stay
  EXPECT_TRUE(model.DeleteRow(row));
  // Project a lists the component twice, as "Pdf" and "PDF", but both share one row, so a single
  // DeleteRow is enough.
  EXPECT_EQ(ComponentRow(model, L"Pdf"), -1);
  for (ProjectRecord* p : {a.get(), b.get()}) NxdComponentsModel::RemoveFromProject(p->GetStartXml(), L"Pdf");
  EXPECT_EQ(ConnectLine(a->GetStartXml()), L"<ConnectGroup>");
  // Both spellings are removed, from Container and from ActiveX. The ActiveX section held nothing
  // else and disappears with its component, unlike in Apply, which keeps an emptied section. In
  // project b the section stays because of Other.
  EXPECT_EQ(Saved(a->GetStartXml()), L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup>\r\n\t<Container>\r\n"
                                     L"\t\t<Component Id=\"Keep\" Name=\"k\"/>\r\n\t</Container>\r\n</ConnectGroup>\r\n");
  EXPECT_NE(Saved(b->GetStartXml()).find(L"<ActiveX>\r\n\t\t<Component Id=\"Other\""), std::wstring::npos);
  EXPECT_EQ(Saved(b->GetStartXml()).find(L"pdf"), std::wstring::npos);
}

TEST(ComponentsPage, StyleChoicesComeFromTheGlobalStyle) {
  std::unique_ptr<ProjectRecord> p(Record(
      L"<ConnectGroup><x><GlobalStyle><Style Id=\"A\"/><other Id=\"N\"/><style/><style Id=\"B\"/></GlobalStyle>"
      L"</x></ConnectGroup>"));
  // The GlobalStyle is found although it is nested in another element. "Style" and "style" both
  // count, while an element of another name and a style without an Id are skipped. A null document
  // gives an empty list.
  EXPECT_EQ(NxdStyleIds(p->GetStartXml()), (std::vector<CString>{L"A", L"B"}));
  EXPECT_TRUE(NxdStyleIds(nullptr).empty());
}

// Each case: the ConnectGroup before, the rows changed, the ConnectGroup
// element and children after (as saved, without the declaration).
TEST(AttributesPage, ApplyCases) {
  // A row needs its category as well as its name, since Url is a row of both Resource and Domain.
  struct Change {
    const wchar_t *category, *name, *value;
  };
  // In the session case Scroll goes back to its default, so its pair is dropped. Zoom=2 and Odd
  // have no row and stay in front. TitleBar=false is written before Width=400, although Width was
  // changed first, because the order is that of the table and not of the edits.
  struct Case {
    const char* what;
    const wchar_t* before;
    std::vector<Change> changes;
    const wchar_t* after;
  } cases[] = {
      {"defaults remove their attributes", L"<ConnectGroup OkButton=\"false\" TraceMode=\"new\" Border=\"true\"/>",
       {{L"Attribute", L"OkButton", L"TRUE"}, {L"Attribute", L"TraceMode", L"none"}, {L"Attribute", L"Border", L""}},
       L"<ConnectGroup/>"},
      {"session pairs in table order, unknown pairs kept", L"<ConnectGroup SessionOpenStyle=\"Zoom=2 Odd Scroll=true\"/>",
       {{L"SessionOpenStyle", L"Width", L"400"}, {L"SessionOpenStyle", L"TitleBar", L"false"},
        {L"SessionOpenStyle", L"Scroll", L"false"}},
       L"<ConnectGroup SessionOpenStyle=\"Zoom=2 Odd TitleBar=false Width=400\"/>"},
      {"all pairs at their defaults remove the attribute", L"<ConnectGroup SessionOpenStyle=\"Width=5\"/>",
       {{L"SessionOpenStyle", L"Width", L""}},
       L"<ConnectGroup/>"},
      {"an empty Resource Url removes the element", L"<ConnectGroup><Resource Url=\"r\" Ext=\"res\"/></ConnectGroup>",
       {{L"Resource", L"Url", L""}},
       L"<ConnectGroup></ConnectGroup>"},
      {"a Domain Ext without Url is made and removed again", L"<ConnectGroup/>",
       {{L"Domain", L"Ext", L"xml"}},
       L"<ConnectGroup/>"},
      {"a Domain with its Url is made", L"<ConnectGroup/>",
       {{L"Domain", L"Ext", L"xml"}, {L"Domain", L"Url", L"d.xml"}, {L"Domain", L"CacheLevel", L"static"}},
       L"<ConnectGroup>\r\n\t<Domaininfo CacheLevel=\"static\" Ext=\"xml\" Url=\"d.xml\"/>\r\n</ConnectGroup>"},
      {"a language name is written as its identifier", L"<ConnectGroup Language=\"japanese\"/>",
       {},
       L"<ConnectGroup Language=\"1041\"/>"},
      {"a language the page cannot show stays as it is", L"<ConnectGroup Language=\"ko\"/>",
       {},
       L"<ConnectGroup Language=\"ko\"/>"},
      {"a known language cleared is removed", L"<ConnectGroup Language=\"1042\"/>",
       {{L"Attribute", L"Language", L""}},
       L"<ConnectGroup/>"},
      {"mdi rows and codepage", L"<ConnectGroup CtrlTabKeyType=\"order\"/>",
       {{L"Mdi Info", L"CtrlTabKeyType", L"swap"}, {L"Mdi Info", L"BkColor", L"255"}, {L"Attribute", L"CodePage", L"EUC-KR"}},
       L"<ConnectGroup CodePage=\"euc-kr\" BkColor=\"255\"/>"},
  };
  // Charset names match without regard to case and are written as spelled here: the row value
  // "EUC-KR" is saved as "euc-kr".
  std::vector<CString> names{L"euc-kr", L"utf-8"};
  std::vector<UINT> pages{949, 65001};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<ProjectRecord> p(Record(c.before));
    // Show and apply also run for the cases without changes. An empty Language row removes the
    // attribute only when the page could show the old value: 1042 cleared is removed, while "ko",
    // shown as empty, is kept.
    NxdAttributeValues v = NxdShowAttributes(p->GetStartXml(), BuiltInEventNames());
    for (const Change& ch : c.changes) v.rows[RowOf(ch.category, ch.name)] = ch.value;
    CString message;
    BOOL changed = FALSE;
    ASSERT_EQ(NxdApplyAttributes(*p, v, names, pages, message, &changed), 1) << (LPCWSTR)message;
    std::wstring text = Saved(p->GetStartXml());
    size_t at = text.find(L"<ConnectGroup");
    // The 2 takes off the "\r\n" that ends the saved text, so the expected strings stop at the
    // last tag.
    EXPECT_EQ(text.substr(at, text.size() - 2 - at), c.after);
  }
}

TEST(AttributesPage, ShownValuesEventsAndRefusals) {
  std::unique_ptr<ProjectRecord> p(Record(
      L"<ConnectGroup Language=\" 1042 \" OnInit=\"Go\" Id=\"app\" CodePage=\"utf-8\"><Resource Url=\"old.res\"/>"
      L"</ConnectGroup>"));
  NxdAttributeValues v = NxdShowAttributes(p->GetStartXml(), BuiltInEventNames());
  EXPECT_EQ(v.rows[RowOf(L"Attribute", L"Language")], L"Korean");
  // The document has neither OkButton nor CtrlTabKeyType, so the page shows their defaults. Apply
  // leaves these out again, which keeps untouched attributes from being added to the file.
  EXPECT_EQ(v.rows[RowOf(L"Attribute", L"OkButton")], L"true");
  EXPECT_EQ(v.rows[RowOf(L"Mdi Info", L"CtrlTabKeyType")], L"swap");
  EXPECT_EQ(v.rows[RowOf(L"Domain", L"Url")], L"");
  // Kept apart from the row, so the old URL is still known after the row has been edited.
  EXPECT_EQ(v.resourceUrlShown, L"old.res");
  EXPECT_EQ(v.events[EventOf(v, L"OnInit")], L"Go");
  // An unknown language is shown empty.
  std::unique_ptr<ProjectRecord> odd(Record(L"<ConnectGroup Language=\"Klingon\"/>"));
  EXPECT_EQ(NxdShowAttributes(odd->GetStartXml(), {}).rows[RowOf(L"Attribute", L"Language")], L"");

  // A handler set and one cleared; a new resource URL is reported.
  v.events[EventOf(v, L"OnInit")] = L"";
  v.events[EventOf(v, L"OnSize")] = L"Sized";
  v.rows[RowOf(L"Resource", L"Url")] = L"new.res";
  std::vector<CString> names{L"utf-8", L"x-missing"};
  std::vector<UINT> pages{65001, 1};
  CString message;
  BOOL changed = FALSE;
  ASSERT_EQ(NxdApplyAttributes(*p, v, names, pages, message, &changed), 1);
  EXPECT_TRUE(changed);
  // The spaces around 1042 are gone, since the language is written back from the name shown. The
  // cleared OnInit is removed rather than left empty, and the new OnSize goes at the end.
  EXPECT_EQ(ConnectLine(p->GetStartXml()),
            L"<ConnectGroup Language=\"1042\" Id=\"app\" CodePage=\"utf-8\" OnSize=\"Sized\">");

  // A charset whose code page is not installed refuses; Border (before it) is written, Id (after it) is not.
  v = NxdShowAttributes(p->GetStartXml(), BuiltInEventNames());
  v.rows[RowOf(L"Attribute", L"Border")] = L"true";
  v.rows[RowOf(L"Attribute", L"CodePage")] = L"x-missing";
  v.rows[RowOf(L"Attribute", L"Id")] = L"other";
  // Set to a known value, so that the check after the refusal shows the call left it alone.
  p->m_nCodePage = 65001;
  EXPECT_EQ(NxdApplyAttributes(*p, v, names, pages, message, &changed), 0);
  // The prefix is the record's name, and the number in brackets is the entry in pages that belongs
  // to the charset.
  EXPECT_EQ(message, L"[Edge] Charset \"x-missing\" (1) is not installed in this system. To use it, Open Regional and "
                     L"Language Options in Control Panel, and Select a proper Language & Codepage on the Advanced "
                     L"tab.\n");
  EXPECT_EQ(p->m_nCodePage, 65001u);
  EXPECT_EQ(ConnectLine(p->GetStartXml()),
            L"<ConnectGroup Language=\"1042\" Id=\"app\" CodePage=\"utf-8\" OnSize=\"Sized\" Border=\"true\">");
  // Without a document the apply refuses silently.
  ProjectRecord none;
  // Still holds the text of the refusal above, so it is emptied to show that this call adds
  // nothing.
  message.Empty();
  EXPECT_EQ(NxdApplyAttributes(none, v, names, pages, message, &changed), 0);
  EXPECT_TRUE(message.IsEmpty());
}

TEST(AttributesPage, Tables) {
  int n = 0;
  NxdAttributeRows(&n);
  EXPECT_EQ(n, 40);
  const NxdLanguageEntry* languages = NxdLanguageTable(&n);
  // ASSERT rather than EXPECT, because the next line reads entry 171, the last of 172, and must
  // not run on a shorter table.
  ASSERT_EQ(n, 172);
  EXPECT_EQ(CString(languages[0].name) + L"/" + CString(languages[171].name), L"Afrikaans/Zulu");
  NxdBuiltInEvents(&n);
  EXPECT_EQ(n, 14);
}
