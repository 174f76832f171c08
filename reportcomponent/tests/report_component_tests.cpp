// The report component as the platform loads it, on a form of the fixture
// project with the stand-in of the report viewer control: the module's
// exports and registrar scripts, the tables, the properties passed through
// and the file references resolved, the record set walked by the viewer
// (its log matches the dataset), the picture of a project image, and a
// screenshot of the viewer on a form.
#include "model_test_support.h"

#include <VqTestSupport.h>
#include <gtest/gtest.h>
#include <qz/QzFrameObject.h>
#include <qz/QzProject.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QzAxUbiReport.h"
#include "QzUbiRecordSet.h"

using namespace qztest;

namespace {

// The file name as it lies on disk, needed where a test loads the module itself. CreateComponent
// takes the bare name QzAxUbiReport instead.
const wchar_t kModule[] = L"QzAxUbiReport320U.dll";

// Each wide character is cut to one char, so the result matches the viewer's log for ASCII text
// only.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// The stand-in's log, one entry a line.
class ViewerLog {
 public:
  // The process id in the folder's name keeps test programs that run at the same time out of each
  // other's log. The viewer learns the folder from the environment variable, so this object has to
  // exist before a viewer writes its first line. Clear removes a log that an earlier process with
  // the same id may have left.
  ViewerLog()
  {
      wchar_t temp[MAX_PATH];
      GetTempPathW(MAX_PATH, temp);
      m_folder = std::wstring(temp) + L"ubiviewer_" + std::to_wstring(GetCurrentProcessId());
      CreateDirectoryW(m_folder.c_str(), nullptr);
      SetEnvironmentVariableW(L"QZ_STANDIN_DIR", m_folder.c_str());
      Clear();
  }
  // The file goes first because RemoveDirectoryW refuses a folder that is not empty.
  ~ViewerLog()
  {
      Clear();
      RemoveDirectoryW(m_folder.c_str());
  }
  // Deletes the whole file, so that Lines and Text afterwards show just the calls made since. When
  // there is no file the call fails and the result is ignored, which makes clearing twice
  // harmless.
  void Clear() { DeleteFileW(Path().c_str()); }
  std::vector<std::string> Lines() const
  {
      // A log that does not exist gives a stream that fails on the first getline, hence no lines
      // and an empty Text. The tests rely on this when they expect that the viewer was sent
      // nothing.
      std::ifstream in(std::filesystem::path(Path()), std::ios::binary);
      std::vector<std::string> lines;
      std::string line;
      while (std::getline(in, line)) {
          // The stream is binary, so the carriage return of a CR LF ending is still there and
          // would spoil the comparisons.
          if (!line.empty() && line.back() == '\r') line.pop_back();
          lines.push_back(line);
      }
      return lines;
  }
  // Puts a line feed after every entry, the last one too. Expected texts therefore have to end
  // with one.
  std::string Text() const
  {
      std::string all;
      for (const std::string& l : Lines()) all += l + "\n";
      return all;
  }

 private:
  std::wstring Path() const { return m_folder + L"\\ubiviewer.log"; }
  std::wstring m_folder;
};

// Three rows whose cells differ on purpose: the second record has no LABEL, so the walk must
// report an empty value there, while the first and third arrive as byte arrays of three bytes and
// one byte. WalkOfOrders holds the matching expectations, so a change of the rows or columns here
// needs the same change there.
const char kForm[] =
    "<Form Id=\"F\" Width=\"420\" Height=\"300\"><Datasets>"
    "<Dataset Id=\"dsOrders\"><Contents><colinfo id=\"ID\" size=\"10\" type=\"INT\"/>"
    "<colinfo id=\"ITEM\" size=\"40\" type=\"STRING\"/><colinfo id=\"LABEL\" size=\"20\" type=\"BLOB\"/>"
    "<record><ID>1</ID><ITEM>Pen</ITEM><LABEL>QUJD</LABEL></record>"
    "<record><ID>2</ID><ITEM>Ink</ITEM></record>"
    "<record><ID>3</ID><ITEM>Pad</ITEM><LABEL>/w==</LABEL></record></Contents></Dataset>"
    "</Datasets></Form>";

// Every test gets its own project, host window, form and log, built by SetUp and torn down with
// the fixture. Place, Get and Call then drive the component as a form script or the designer
// would, by names and variants, while the log tells what reached the viewer.
class ReportForm : public ::testing::Test {
 protected:
  // The order matters: the project is loaded before the form is initialised with it, and the form
  // has its window before MakeInfo fills it with the datasets. A fatal failure here keeps the test
  // body from running on a half-made form.
  void SetUp() override
  {
      GetPlatformGlobalMng()->Init(TestFolder(L"").c_str());
      ASSERT_EQ(global.LoadStartXml(), 0);
      // The project's image resource, as the designer reads it when it opens the project.
      Qz_Buffer res;
      // ReadFile is expected to give a count above 0. An empty image list would otherwise show up
      // much later, as a failed lookup in the SetCommonImage tests.
      ASSERT_GT(Qz_File::ReadFile(FixturePath(L"res\\images.res").c_str(), res), 0);
      global.GetImageList()->SetStream(res);
      form.Init(&global, nullptr);
      form.SetDesign(0);
      RECT r = {0, 0, 420, 300};
      ASSERT_EQ(form.Create(host.Get(), r, 100, 0), 0);
      Qz_XmlDOM doc;
      // strlen leaves out the closing zero, so the parser gets the XML text alone.
      ASSERT_TRUE(doc.LoadXML(Qz_Buffer(kForm, (int)strlen(kForm))));
      Qz_WString cache;
      ASSERT_EQ(form.MakeInfo(doc, cache), 0);
  }
  // A report component placed on the form through the component module.
  Qz_Component* Place(const wchar_t* id = L"Report0")
  {
      // The place and size lie inside the form of 420 x 300: the right edge is 10 + 390 = 400 and
      // the bottom edge 10 + 270 = 280. Other tests calculate with these numbers.
      Qz_VariableList props;
      props.AddStr(L"Left", L"10");
      props.AddStr(L"Top", L"10");
      props.AddStr(L"Width", L"390");
      props.AddStr(L"Height", L"270");
      // A new component takes its values from the property list and has no element. The tests that
      // read a saved form do the reverse: no list, but an element.
      int rc = form.CreateComponent(L"UbiReport", id, L"QzAxUbiReport", L"QzAxUbiReport", L"", &props, nullptr,
                                    form.IncCreationCounter());
      // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
      // Callers therefore check the returned pointer for null themselves.
      EXPECT_EQ(rc, 0);
      Qz_ComponentWrapper* w = form.FindComponent(id);
      return w ? w->GetComponent() : nullptr;
  }
  static std::wstring Get(Qz_Component* c, const wchar_t* name)
  {
      Qz_Variant v;
      EXPECT_EQ(c->GetProperty(name, nullptr, v), 0) << Narrow(name);
      // The text is copied into the returned wstring before the temporary string and the variant
      // go.
      return v.ToString().GetString();
  }
  // Passes every argument as a string. No texts give an empty argument list, which is not the same
  // as the null list that the SetDataset test passes by calling CallMethod itself.
  static int Call(Qz_Component* c, const wchar_t* name, std::vector<const wchar_t*> texts, Qz_Variant& result)
  {
      Qz_VariantList args;
      for (const wchar_t* t : texts) args.Add(Qz_Variant(t));
      return c->CallMethod(name, &args, result);
  }
  // The path the viewer gets for a file of the group "Main" (forms/).
  std::wstring MainFile(const wchar_t* name)
  {
      // Asks the project for the path instead of spelling it out, since it depends on where the
      // fixture lies. The form is passed as the one that makes the reference.
      Qz_WString url;
      global.GetAppGroup(L"Main")->MakeURL(url, name, QZ_FILE_FORM, &form);
      return url.GetString();
  }

  // The order of these members counts. The log is made first, so the environment variable is set
  // before any viewer exists, and it is destroyed last, after the form has gone. The form comes
  // after the host window and the project that it uses, so it is destroyed before them.
  ViewerLog log;
  HostWindow host{440, 320, L"Report host"};
  Qz_PlatformGlobal global{FixturePath(L"start.xml").c_str()};
  EventRecordingForm form;
};

TEST(ReportModule, FrameObjectInterfaceAndNothingElse)
{
    Qz_Module m;
    ASSERT_EQ(m.LoadFrameModule(TestFolder(L"").c_str(), kModule, QZ_FRAME_OBJECT_VERSION), 0);
    HMODULE h = m.GetModuleHandle();
    auto version = (QzGetFrameObjectVersionFn)GetProcAddress(h, "GetFrameObjectVersion");
    auto create = (QzCreateFrameObjectFn)GetProcAddress(h, "CreateFrameObject");
    auto release = (QzFreeFrameObjectFn)GetProcAddress(h, "FreeFrameObject");
    ASSERT_TRUE(version && create && release);
    EXPECT_EQ(version(), 1000);
    // The record set has a class id, but the module offers no class factory and no
    // self-registration, so COM cannot create one from this module by that id.
    for (const char* none : {"CreateComponentObject", "DllGetClassObject", "DllRegisterServer", "DllCanUnloadNow"})
        EXPECT_EQ(GetProcAddress(h, none), nullptr) << none;
    void* made = create(L"platformcomponent");
    ASSERT_NE(made, nullptr);
    // A void pointer carries no type, so it is first taken back to Qz_Object, the base that the
    // export hands out. The dynamic_cast from there then checks what was really made.
    auto* c = dynamic_cast<Qz_AxComponent*>(static_cast<Qz_Object*>(made));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::wstring(c->GetProgID()), L"UBIVIEWERX.UbiViewerXCtrl.1");
    EXPECT_TRUE(c->IsAxLoaded()) << "the stand-in viewer is registered";
    // Objects go back through the module's own release function, and before the module is
    // unloaded, because their code lives in it.
    release(made);
    // An unknown name and a null name both give null, and releasing null must do no harm.
    EXPECT_EQ(create(L"ContentsEditor"), nullptr);
    EXPECT_EQ(create(nullptr), nullptr);
    release(nullptr);
    m.FreeFrameModule();
}

// The record set's registrar scripts ride along as data (Korean), never run.
TEST(ReportModule, CarriesTheRecordSetsRegistrarScripts)
{
    // With this flag Windows looks for the module's own dependencies in the module's folder first.
    // It needs a full path to do so.
    HMODULE h = LoadLibraryExW((TestFolder(L"") + L"\\" + kModule).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(h, nullptr);
    // Looks for the exact language, so a script stored under another one counts as absent and
    // gives an empty string, on which the searches below fail. The resource has no closing zero to
    // rely on, hence the length from SizeofResource, and the text is copied because the data goes
    // with the module.
    auto script = [&](int id) {
        HRSRC r = FindResourceExW(h, L"REGISTRY", MAKEINTRESOURCEW(id), MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN));
        if (!r) return std::string();
        HGLOBAL g = LoadResource(h, r);
        return std::string((const char*)LockResource(g), SizeofResource(h, r));
    };
    const std::string app = script(5000), cls = script(5001);
    EXPECT_NE(app.find("'Qz_RecordSet'"), std::string::npos) << app;
    EXPECT_NE(app.find("'Qz_RecordSet.EXE'"), std::string::npos) << app;
    // The two identifiers in these parts are CLSID_Qz_UbiRecordSet and LIBID_Qz_RecordSetLib in
    // text form. A change in the interface header has to be made in the script and here as well.
    for (const char* part : {"Qz_RecordSet.Qz_UbiRecordSet.1 = s 'Qz_UbiRecordSet Class'", "CurVer",
                             "{C69DCA12-FA77-4F49-BAD6-F6A018785C64}", "InprocServer32 = s '%MODULE%'",
                             "'TypeLib' = s '{B174BC63-5AB6-4E57-8B3A-D4F0028587F0}'", "ForceRemove 'Programmable'"})
        EXPECT_NE(cls.find(part), std::string::npos) << part;
    HKEY key = nullptr;
    // Loading the module must not have registered the class. The check reads the machine's real
    // registry, so it also fails where something else has registered that name.
    EXPECT_NE(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Qz_RecordSet.Qz_UbiRecordSet", 0, KEY_READ, &key), ERROR_SUCCESS);
    FreeLibrary(h);
}

// The 18 rows and 3 methods, sorted by name once for the process.
TEST(ReportTables, RowsOfTheTables)
{
    Qz_AxUbiReport a, b;
    ASSERT_EQ(a.GetObjPropMapCount(), 18);
    ASSERT_EQ(a.GetObjMethodMapCount(), 3);
    _EXPR_OBJPROP_INFO* rows = a.GetObjPropertyMap();
    // Two objects give the same address: the table belongs to the class, not to the object.
    EXPECT_EQ(b.GetObjPropertyMap(), rows);
    // Strictly less, so the 17 pairs of neighbours prove the order and also that no name stands
    // twice.
    for (int i = 1; i < 18; ++i) EXPECT_LT(QzCompareTableNames(rows[i - 1].name, rows[i].name), 0) << i;
    struct Row {
      const wchar_t* name;
      int type;
      const wchar_t* def;
      const wchar_t* desc;
      int category;
    } const expected[] = {
        {L"ID", 1, L"", L"ID Property", 5},           {L"Visible", 2, L"TRUE", L"VISIBLEProperty", 1},
        {L"Enable", 2, L"TRUE", L"ENABLEProperty", 1}, {L"Left", 0, L"0", L"LEFT Property", 3},
        {L"Top", 0, L"0", L"TOP Property", 3},         {L"Right", 0, L"0", L"RIGHT Property", 3},
        {L"Bottom", 0, L"0", L"BOTTOM Property", 3},   {L"Width", 0, L"0", L"WIDTH Property", 3},
        {L"Height", 0, L"0", L"HEIGHT Property", 3},   {L"resource", 1, L"fixed", L"resource", 5},
        {L"ServletURL1", 1, L"", L"ServletURL1", 5},   {L"ServletURL2", 1, L"", L"ServletURL2", 5},
        {L"fileURL", 8, L"", L"fileURL", 1},           {L"jrfFileDir", 8, L"", L"jrfFileDir", 1},
        {L"execType", 5, L"", L"execType", 5},         {L"backgroundtoolbar", 5, L"", L"backgroundtoolbar", 5},
        {L"copyfonts", 5, L"", L"copyfonts", 5},       {L"exportDS", 5, L"", L"exportDS", 5},
    };
    for (const Row& r : expected) {
        SCOPED_TRACE(Narrow(r.name));
        const _EXPR_OBJPROP_INFO* row = a.FindObjPropInfo(r.name);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->name, r.name);
        EXPECT_EQ(row->type, r.type);
        EXPECT_STREQ(row->defText, r.def);
        EXPECT_STREQ(row->desc, r.desc);
        EXPECT_EQ(row->category, r.category);
        EXPECT_STREQ(row->enumText, L"");
        // Every row has a setter, the reserved rows and the edges Right and Bottom included.
        EXPECT_NE(row->set, nullptr);
    }
    struct Method {
      const wchar_t* name;
      const wchar_t* usage;
    } const methods[] = {{L"SetDataset", L"SetDataset(str_SQLID,pDataset)"},
                         {L"SetCommonImage", L"SetCommonImage(ID,ImageID)"},
                         {L"SetDatasetFromApp", L"SetDatasetFromApp(str_SQLID,pDataset)"}};
    for (const Method& m : methods) {
        const _EXPR_OBJMETHOD_INFO* row = a.FindObjMethodInfo(m.name);
        ASSERT_NE(row, nullptr) << Narrow(m.name);
        EXPECT_EQ(row->argc, 2);
        EXPECT_STREQ(row->usage, m.usage);
    }
    // The reserved rows do nothing.
    Qz_Variant v;
    // The answer -2 comes with the out value untouched, so a caller can tell a reserved row from a
    // property that is merely empty.
    EXPECT_EQ(a.GetProperty(L"execType", nullptr, v), -2);
    EXPECT_TRUE(v.IsEmpty());
    // Two arguments are what the table asks for, so the -2 below comes from the reserved method
    // itself and not from a wrong count.
    Qz_VariantList two;
    two.Add(Qz_Variant(L"a"));
    two.Add(Qz_Variant(L"b"));
    EXPECT_EQ(a.CallMethod(L"SetDatasetFromApp", &two, v), -2);
}

TEST_F(ReportForm, PassThroughPropertiesReachTheViewer)
{
    Qz_Component* c = Place();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->GetHandle(), nullptr) << "the viewer in a window of the form";
    // Read before anything is set, so this is the default of the table.
    EXPECT_EQ(Get(c, L"resource"), L"fixed");
    log.Clear();
    struct Case {
      const wchar_t* name;
      const wchar_t* value;
    } const cases[] = {{L"resource", L"url"}, {L"ServletURL1", L"http://127.0.0.1:9/a"},
                       {L"ServletURL2", L"http://127.0.0.1:9/b"}};
    std::string expected;
    for (const Case& k : cases) {
        // The log is compared as a whole at the end, so this also shows that each value is put
        // once, in the order of the calls, and that reading a property back leaves no line.
        EXPECT_EQ(c->SetProperty(k.name, nullptr, Qz_Variant(k.value)), 0);
        EXPECT_EQ(Get(c, k.name), k.value);
        expected += "put " + Narrow(k.name) + " s:" + Narrow(k.value) + "\n";
    }
    // A number reaches the viewer as text: the log shows s:42, a string, and the property reads
    // back as 42.
    EXPECT_EQ(c->SetProperty(L"resource", nullptr, Qz_Variant(42)), 0);
    EXPECT_EQ(Get(c, L"resource"), L"42");
    expected += "put resource s:42\n";
    EXPECT_EQ(log.Text(), expected);
    // The edges the base gives read-only are set through the size.
    EXPECT_EQ(c->SetProperty(L"Right", nullptr, Qz_Variant(300)), 0);
    EXPECT_EQ(Get(c, L"Width"), L"290");
    EXPECT_EQ(c->SetProperty(L"Bottom", nullptr, Qz_Variant(200)), 0);
    EXPECT_EQ(Get(c, L"Height"), L"190");
    // An edge that is no number is refused as Left and Width refuse one; an
    // edge before the opposite one leaves no size, never a negative one.
    struct Edge {
      const wchar_t* name;
      const wchar_t* value;
      bool refused;
      const wchar_t* size;
      const wchar_t* expected;
    } const edges[] = {{L"Right", L"abc", true, L"Width", L"290"}, {L"Bottom", L"", true, L"Height", L"190"},
                       {L"Right", L"5", false, L"Width", L"0"},     {L"Bottom", L"-20", false, L"Height", L"0"}};
    // The refused values come first, while the sizes are still 290 and 190, so an unchanged size
    // can be seen. Then Right = 5 would give 5 - 10 = -5 and Bottom = -20 would give -30, and both
    // end as 0. The place stays 10, 10 throughout.
    for (const Edge& e : edges) {
        SCOPED_TRACE(Narrow(e.name) + "=" + Narrow(e.value));
        int rc = c->SetProperty(e.name, nullptr, Qz_Variant(e.value));
        if (e.refused) EXPECT_NE(rc, 0);
        else EXPECT_EQ(rc, 0);
        EXPECT_EQ(Get(c, e.size), e.expected);
        EXPECT_EQ(Get(c, L"Left"), L"10");
        EXPECT_EQ(Get(c, L"Top"), L"10");
    }
}

TEST_F(ReportForm, FileReferencesAreResolvedAgainstTheProject)
{
    Qz_Component* c = Place();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Get(c, L"fileURL"), L"");
    EXPECT_EQ(Get(c, L"jrfFileDir"), L"");
    // The log has not been cleared since the fixture made it, so this covers the creation of the
    // component too.
    EXPECT_EQ(log.Text(), "") << "a new component sends nothing for its file references";
    const std::wstring sales = MainFile(L"sales"), jrf = MainFile(L"reports");
    ASSERT_FALSE(sales.empty());
    EXPECT_NE(sales.find(L"fixture\\project\\forms\\sales.xml"), std::wstring::npos) << Narrow(sales);
    struct Case {
      const wchar_t* name;
      const wchar_t* text;
      const char* viewerGets;  // null: the viewer keeps its value
    } const cases[] = {
        {L"fileURL", L"Main::sales", nullptr},   // filled in below
        {L"jrfFileDir", L"Main::reports", nullptr},
        {L"fileURL", L"Nope::sales", nullptr},   // no such group
        {L"fileURL", L"sales", nullptr},         // no group at all
        {L"fileURL", L"Web::help", nullptr},     // a group without a URL
        {L"fileURL", L"Svc::report", nullptr},   // a remote group: no local file
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(Narrow(k.text));
        log.Clear();
        // Setting succeeds even when the reference cannot be resolved, and the property keeps the
        // text as given. Just the viewer is left alone, which shows as an empty log for the last
        // four cases.
        EXPECT_EQ(c->SetProperty(k.name, nullptr, Qz_Variant(k.text)), 0);
        EXPECT_EQ(Get(c, k.name), k.text);
        std::string expected;
        if (i == 0) expected = "put fileURL s:" + Narrow(sales) + "\n";
        if (i == 1) expected = "put jrfFileDir s:" + Narrow(jrf) + "\n";
        EXPECT_EQ(log.Text(), expected);
    }
    // The viewer kept the last paths it was given; each property resolved its own text.
    Qz_AxComponent* ax = dynamic_cast<Qz_AxComponent*>(c);
    ASSERT_NE(ax, nullptr);
    Qz_Variant v;
    // GetAxProperty asks the viewer and not the component. The component's own fileURL now reads
    // Svc::report, while the viewer still has the path of Main::sales.
    ASSERT_EQ(ax->GetAxProperty(L"fileURL", nullptr, v), 0);
    EXPECT_EQ(std::wstring(v.ToString()), sales);
    ASSERT_EQ(ax->GetAxProperty(L"jrfFileDir", nullptr, v), 0);
    EXPECT_EQ(std::wstring(v.ToString()), jrf);
}

// Written into the form and made again from the element: the changed values
// come back (the file reference resolved again), reserved rows and values
// equal to their defaults are not written.
TEST_F(ReportForm, WrittenAndReadBackKeepsWhatWasSet)
{
    Qz_Component* c = Place();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->SetProperty(L"fileURL", nullptr, Qz_Variant(L"Main::sales")), 0);
    ASSERT_EQ(c->SetProperty(L"ServletURL1", nullptr, Qz_Variant(L"http://127.0.0.1:9/r")), 0);
    Qz_DOMElement holder(QZ_NODE_ELEMENT, L"Components");
    ASSERT_EQ(c->SaveXML(&holder, L"UbiReport"), 0);
    // The element belongs to holder, which therefore has to live until the second component has
    // been made from it.
    Qz_DOMElement* e = holder.GetChildElement(L"UbiReport");
    ASSERT_NE(e, nullptr);
    struct Attr {
      const wchar_t* name;
      const wchar_t* value;  // null: not written
    } const attrs[] = {{L"Id", L"Report0"},      {L"fileURL", L"Main::sales"}, {L"ServletURL1", L"http://127.0.0.1:9/r"},
                       {L"Width", L"390"},       {L"Height", L"270"},          {L"resource", nullptr},
                       {L"jrfFileDir", nullptr}, {L"execType", nullptr},       {L"ServletURL2", nullptr}};
    for (const Attr& a : attrs) {
        SCOPED_TRACE(Narrow(a.name));
        // An attribute that is not there and an empty one may read alike as text, so absence is
        // checked on the item itself.
        if (a.value) EXPECT_EQ(std::wstring(e->GetAttrStr(a.name)), a.value);
        else EXPECT_EQ(e->GetAttrItem(a.name), nullptr);
    }
    // From here on the log holds what the second component sends, so the put found below cannot be
    // the one of Report0.
    log.Clear();
    // The id given here wins over the Id attribute of the element, which still says Report0.
    ASSERT_EQ(form.CreateComponent(L"UbiReport", L"Report1", L"QzAxUbiReport", L"QzAxUbiReport", L"", nullptr, e,
                                   form.IncCreationCounter()),
              0);
    Qz_ComponentWrapper* w = form.FindComponent(L"Report1");
    ASSERT_NE(w, nullptr);
    Qz_Component* again = w->GetComponent();
    for (const wchar_t* name : {L"fileURL", L"ServletURL1", L"Left", L"Top", L"Width", L"Height", L"resource"})
        EXPECT_EQ(Get(again, name), Get(c, name)) << Narrow(name);
    EXPECT_NE(log.Text().find("put fileURL s:" + Narrow(MainFile(L"sales"))), std::string::npos) << log.Text();
    // The viewer in the form's window got what its first instance was given.
    auto* ax = dynamic_cast<Qz_AxComponent*>(again);
    ASSERT_NE(ax, nullptr);
    ASSERT_NE(ax->GetHandle(), nullptr);
    Qz_Variant v;
    ASSERT_EQ(ax->GetAxProperty(L"fileURL", nullptr, v), 0);
    EXPECT_EQ(std::wstring(v.ToString()), MainFile(L"sales"));
}

// The attributes of an element as "name=value;..." in their order.
std::string AttrText(Qz_DOMElement* e)
{
    std::string out;
    const Qz_NamedStrList* attrs = e ? e->GetAttrList() : nullptr;
    // A null element gives an empty text, which no expected text equals.
    for (int i = 0; attrs && i < attrs->Count(); ++i)
        out += Narrow(attrs->GetItem(i)->name.GetString()) + "=" + Narrow(attrs->GetItem(i)->value.GetString()) + ";";
    return out;
}

// Right and Bottom follow from the place and the size: like the other
// components' edges they are not written, so a form read and written again
// keeps its attributes, and its geometry, as they were.
TEST_F(ReportForm, ReadAndWrittenAgainTheElementComesBackAsItWas)
{
    struct Case {
      const char* element;
      const char* written;  // the attributes written back
    } const cases[] = {
        {"<UbiReport Id=\"R1\" Left=\"10\" Top=\"20\" Width=\"300\" Height=\"180\"/>",
         "Id=R1;Height=180;Left=10;Top=20;Width=300;"},
        // No height: a written Bottom read before Top would make one up.
        {"<UbiReport Id=\"R2\" Left=\"10\" Top=\"40\" Width=\"100\"/>", "Id=R2;Left=10;Top=40;Width=100;"},
        {"<UbiReport Id=\"R3\" Top=\"5\" Height=\"50\" ServletURL1=\"http://127.0.0.1:9/r\"/>",
         "Id=R3;Height=50;ServletURL1=http://127.0.0.1:9/r;Top=5;"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.element);
        Qz_XmlDOM doc;
        ASSERT_TRUE(doc.LoadXML(Qz_Buffer(k.element, (int)strlen(k.element))));
        Qz_DOMElement* given = doc.FindTagRecurs(L"UbiReport");
        ASSERT_NE(given, nullptr);
        const Qz_WString id = given->GetAttrStr(L"Id");
        // Written, read from what was written, and written again.
        Qz_DOMElement source = *given, written;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            // The components of both rounds stay on the form, so each needs an id of its own, such
            // as R1a and R1b.
            const Qz_WString made = id + (round ? L"b" : L"a");
            ASSERT_EQ(form.CreateComponent(L"UbiReport", made, L"QzAxUbiReport", L"QzAxUbiReport", L"", nullptr,
                                           &source, form.IncCreationCounter()),
                      0);
            Qz_ComponentWrapper* w = form.FindComponent(made);
            ASSERT_NE(w, nullptr);
            Qz_DOMElement holder(QZ_NODE_ELEMENT, L"Components");
            ASSERT_EQ(w->GetComponent()->SaveXML(&holder, L"UbiReport"), 0);
            Qz_DOMElement* e = holder.GetChildElement(L"UbiReport");
            ASSERT_NE(e, nullptr);
            // SaveXML wrote the id of this round. The original one is put back so that both rounds
            // compare with the same expected text.
            e->AddAttrStr(L"Id", id);
            EXPECT_EQ(AttrText(e), k.written);
            written = *e;
            source = written;
        }
    }
}

// The expected log of the walk of dsOrders by the stand-in.
std::string WalkOfOrders()
{
    const char* names[] = {"ID", "ITEM", "LABEL"};
    // The prefixes tell the COM form: s for a string, a for a byte array with its length and
    // bytes, v:empty for no value. ID is an INT column but arrives as s:1, since the record set
    // gives out non-binary values as text.
    const char* values[3][3] = {{"s:1", "s:Pen", "a:3:414243"}, {"s:2", "s:Ink", "v:empty"}, {"s:3", "s:Pad", "a:1:FF"}};
    std::ostringstream out;
    // The first number after a method is its HRESULT. GetColumnCount 1 3 means done with three
    // columns, while GetColumnName 0 0 means that column 0 did give a name: the two groups of
    // methods use 0 and 1 in opposite senses.
    out << "SetDatasetFromApp s:ORDERS_Q\nGetColumnCount 1 3\n";
    for (int k = 0; k < 3; ++k)
        out << "GetColumnName " << k << " 0 s:" << names[k] << "\nGetColumnIndex " << names[k] << " 0 " << k << "\n";
    // Order 3 is one past the last column, so the answer is 1 and no name follows.
    out << "GetColumnName 3 1\nMoveBeforeFirst 1\n";
    for (int r = 0; r < 3; ++r) {
        out << "MoveNext 1\n";
        for (int k = 0; k < 3; ++k)
            out << "GetValueByOrder " << k << " 0 " << values[r][k] << "\nGetValueByName " << r << " " << names[k]
                << " 0 " << values[r][k] << "\n";
    }
    // The fourth MoveNext finds no row after row 2 and leaves the cursor there. MoveAfterLast sets
    // it to 3, and from there MovePrevious succeeds for rows 2, 1 and 0, three times.
    out << "MoveNext 0\nMoveAfterLast 1\nMovePrevious rows 3\n";
    // The component's own reference is the one left when the viewer lets go.
    out << "Release 1\nSetDatasetFromApp answer 1\n";
    return out.str();
}

TEST_F(ReportForm, SetDatasetHandsTheViewerARecordSetItWalks)
{
    Qz_Component* c = Place();
    ASSERT_NE(c, nullptr);
    log.Clear();
    Qz_Variant result;
    EXPECT_EQ(Call(c, L"SetDataset", {L"ORDERS_Q", L"dsOrders"}, result), 0);
    EXPECT_EQ(result.GetType(), QZ_VT_INT);
    EXPECT_EQ(result.ToInteger(), 1);
    EXPECT_EQ(log.Text(), WalkOfOrders());
    // Refused calls send the viewer nothing and leave the result unset.
    log.Clear();
    // An unknown dataset is no error, the call answers 0, so a caller sees the failure just from
    // the result left unset. A wrong number of arguments gives an error code.
    struct Refused {
      std::vector<const wchar_t*> args;
      int answer;
    } const refused[] = {{{L"Q", L"dsNone"}, 0},
                         {{L"Q", L"dsOrders", L"x"}, (int)QZ_ERR_ARGCOUNT},
                         {{L"Q"}, (int)QZ_ERR_ARGCOUNT},
                         {{}, (int)QZ_ERR_ARGCOUNT}};
    for (const Refused& r : refused) {
        Qz_Variant unset;
        EXPECT_EQ(Call(c, L"SetDataset", r.args, unset), r.answer) << r.args.size();
        EXPECT_TRUE(unset.IsEmpty());
    }
    Qz_Variant none;
    EXPECT_EQ(c->CallMethod(L"SetDataset", nullptr, none), (int)QZ_ERR_ARGCOUNT);
    EXPECT_EQ(log.Text(), "");
}

// Only a 16-bit 1 counts as taken: VARIANT_TRUE (-1) gives 0.
TEST_F(ReportForm, TheViewersTrueIsNotOne)
{
    Qz_Component* c = Place();
    ASSERT_NE(c, nullptr);
    SetEnvironmentVariableW(L"QZ_UBIVIEWER_ANSWER", L"bool");
    Qz_Variant result;
    EXPECT_EQ(Call(c, L"SetDataset", {L"ORDERS_Q", L"dsOrders"}, result), 0);
    // A null value deletes the variable, so the other tests get the viewer's usual answer again.
    SetEnvironmentVariableW(L"QZ_UBIVIEWER_ANSWER", nullptr);
    EXPECT_EQ(result.GetType(), QZ_VT_INT);
    EXPECT_EQ(result.ToInteger(), 0);
    // The viewer did take the dataset, so the 0 above comes from how the component reads the
    // answer.
    EXPECT_NE(log.Text().find("SetDatasetFromApp answer 1"), std::string::npos);
}

// The component keeps no reference to the record set it made.
TEST_F(ReportForm, NoRecordSetOutlivesTheCall)
{
    // Made here directly and not through Place: GetLiveCount counts the record sets of the module
    // whose code made them, and those of a placed component would be counted in the component's
    // own module.
    Qz_AxUbiReport c;
    c.InitObject(&form, L"UbiReport");
    ASSERT_TRUE(c.IsAxLoaded());
    const int before = Qz_UbiRecordSet::GetLiveCount();
    Qz_Variant result;
    EXPECT_EQ(Call(&c, L"SetDataset", {L"Q", L"dsOrders"}, result), 0);
    EXPECT_EQ(result.ToInteger(), 1);
    EXPECT_EQ(Qz_UbiRecordSet::GetLiveCount(), before);
}

// A hosted control whose type information has no SetDatasetFromApp (the
// fixture's clock in the viewer's place) is not called: no record set is
// made, the result stays unset; SetCommonImage answers the unknown name.
TEST_F(ReportForm, AViewerWithoutTheMethodIsNotCalled)
{
    Qz_AxUbiReport c;
    c.InitObject(&form, L"UbiReport");
    // InitObject has already loaded the viewer, so the class has to be loaded again after the
    // other ProgID is set.
    QzAx330::SetProgID(c, "FixtureClock.Ctrl.1");
    ASSERT_EQ(QzAx330::LoadAxClass(c), 1);
    const int before = Qz_UbiRecordSet::GetLiveCount();
    Qz_Variant result;
    EXPECT_EQ(Call(&c, L"SetDataset", {L"Q", L"dsOrders"}, result), 0);
    EXPECT_TRUE(result.IsEmpty());
    EXPECT_EQ(Qz_UbiRecordSet::GetLiveCount(), before);
    // The image logo exists in the project, so the answer is about the unknown method and not the
    // -1 of an unknown image.
    EXPECT_EQ(Call(&c, L"SetCommonImage", {L"X", L"logo"}, result), (int)QZ_ERR_UNKNOWN_NAME);
}

TEST_F(ReportForm, SetCommonImageHandsTheViewerAPicture)
{
    Qz_Component* c = Place();
    ASSERT_NE(c, nullptr);
    log.Clear();
    Qz_Variant result;
    EXPECT_EQ(Call(c, L"SetCommonImage", {L"TopLogo", L"logo"}, result), 0);
    // Unlike SetDataset, this method gives no result even when it succeeds; success shows in the
    // return value 0.
    EXPECT_TRUE(result.IsEmpty());
    EXPECT_EQ(Call(c, L"SetCommonImage", {L"Mark", L"Dot"}, result), 0);
    EXPECT_EQ(log.Text(), "SetCommonImage s:TopLogo bitmap 24x24\nSetCommonImage s:Mark bitmap 8x8\n");
    log.Clear();
    EXPECT_EQ(Call(c, L"SetCommonImage", {L"X", L"noSuchImage"}, result), -1);
    EXPECT_EQ(Call(c, L"SetCommonImage", {L"X"}, result), (int)QZ_ERR_ARGCOUNT);
    EXPECT_EQ(Call(c, L"SetCommonImage", {L"X", L"logo", L"y"}, result), (int)QZ_ERR_ARGCOUNT);
    // Neither an unknown image nor a wrong number of arguments gets as far as the viewer.
    EXPECT_EQ(log.Text(), "");
}

TEST_F(ReportForm, ScreenshotOfTheViewerOnAForm)
{
    Qz_Component* c = Place();
    ASSERT_NE(c, nullptr);
    c->SetProperty(L"ServletURL1", nullptr, Qz_Variant(L"http://127.0.0.1:8080/ubi"));
    c->SetProperty(L"fileURL", nullptr, Qz_Variant(L"Main::sales"));
    Qz_Variant result;
    Call(c, L"SetDataset", {L"ORDERS_Q", L"dsOrders"}, result);
    Call(c, L"SetCommonImage", {L"TopLogo", L"logo"}, result);
    ShowWindow(host.Get(), SW_SHOW);
    // Painting happens through messages, so they are pumped for a while before the window is
    // captured. The test checks that a picture could be taken, not what it shows.
    vqtest::PumpFor(300);
    EXPECT_TRUE(vqtest::CaptureWindowPng(host.Get(), L"reportcomponent_form.png"));
}

}  // namespace
