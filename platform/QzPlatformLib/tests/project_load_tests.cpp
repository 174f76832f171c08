// Loading the fixture project: the posted callbacks and their order, one
// global per Start XML whatever the path's spelling, every section the load
// reads, and a Start XML that does not parse.

#include "model_test_support.h"

#include <VqTestSupport.h>
#include <gtest/gtest.h>

using namespace qztest;

namespace {
// Records the load callbacks as "item:<type>:<id>:<url>", "done:<type>" and
// "error:<type>:<code>".
class RecordingHandler : public Qz_PlatformEventHandler {
 public:
  // Keeps one ready flag per item, taken inside the callback, because IsReady() asked after the
  // pumping would no longer show its state at that moment.
  void OnItemLoaded(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) override {
    seen.push_back(L"item:" + W(type) + L":" + W(id) + L":" + W(url));
    readyAtItem.push_back(global && global->IsReady());
  }
  void OnJobComplete(const Qz_WString& type, const Qz_WString&, const Qz_WString&) override {
    seen.push_back(L"done:" + W(type));
    readyAtDone = global && global->IsReady();
  }
  // The code is written as eight upper-case hex digits, so 0x83B03027 becomes "83B03027". The
  // expected strings must be spelled the same way.
  void OnLoadError(const Qz_WString& type, const Qz_WString&, const Qz_Result& r) override {
    wchar_t code[16];
    swprintf(code, 16, L"%08X", r.GetCode());
    seen.push_back(L"error:" + W(type) + L":" + code);
  }
  // Log lines go to a list of their own, so that they cannot disturb the exact order compared in
  // seen.
  void OnAddLog(const Qz_WString& text, int) override { logs.push_back(W(text)); }
  static std::wstring W(const Qz_WString& s) { return s.GetString(); }
  // Not owned. LoadFixture sets it before it starts the load; while it is null the ready flags are
  // recorded as false.
  Qz_PlatformGlobal* global = nullptr;
  std::vector<std::wstring> seen, logs;
  std::vector<bool> readyAtItem;
  bool readyAtDone = false;
};

std::wstring StartXml() { return TestFolder(FixturePath(L"start.xml").c_str()); }

// A fresh global of the fixture project, loaded with the handler.
Qz_PlatformGlobal* LoadFixture(RecordingHandler& h, const std::wstring& path = StartXml())
{
    // The manager gives back the global it already holds for a path, so this one is fresh only if
    // earlier tests destroyed theirs.
    Qz_PlatformGlobal* g = GetPlatformGlobalMng()->GetPlatformGlobal(path.c_str(), nullptr);
    h.global = g;
    // EXPECT and not ASSERT, because a GoogleTest ASSERT cannot be used in a function that returns
    // a value. A failure here is recorded and the load still goes on.
    EXPECT_EQ(g->Init(L"Fixture.Fixture", L"", L"", TestComponentFolder().c_str(), L"", 3, 10, L"PC", 0, 0, 1, L""),
              0);
    // A return of 0 means only that the load was started: the test with the malformed Start XML
    // gets 0 here too and learns of the error through OnLoadError.
    EXPECT_EQ(g->GetCIMainInfo(&h, nullptr), 0);
    return g;
}

// Ends each load test, so that the next request for the same path makes a new global instead of
// finding this one. It checks the result but does not stop the test.
void Destroy(Qz_PlatformGlobal* g) { EXPECT_EQ(GetPlatformGlobalMng()->DestroyPlatformGlobal(g).GetCode(), 0u); }
}  // namespace

TEST(ProjectLoad, CallbacksArePostedInOrderAfterGetCIMainInfoReturns)
{
    RecordingHandler h;
    Qz_PlatformGlobal* g = LoadFixture(h);
    // Nothing has been told yet: every callback waits in the queue.
    EXPECT_TRUE(h.seen.empty());
    EXPECT_FALSE(g->IsReady());
    EXPECT_FALSE(GetPlatformGlobalMng()->IsAllReady());
    // rfind with position 0 asks whether the last entry starts with "done:". The empty check has
    // to come first, since back() on an empty vector is undefined.
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !h.seen.empty() && h.seen.back().rfind(L"done:", 0) == 0; }, 5000));
    std::wstring path = g->GetStartXmlPath().GetString();
    // The first item carries the id given to Init and the stored path. The project's own images
    // have an empty id, hence the two colons in a row; the group's images follow under the id
    // Main.
    std::vector<std::wstring> expected = {
        L"item:OrvanMain:Fixture.Fixture:" + path,
        L"item:OrvanImage::res/images.res",
        L"item:OrvanImage:Main:res/main.res",
        L"done:OrvanMain",
    };
    EXPECT_EQ(h.seen, expected);
    // One flag for each of the three items, all false: the global turns ready after the last item
    // and no later than the completion callback.
    EXPECT_EQ(h.readyAtItem, std::vector<bool>(3, false));
    EXPECT_TRUE(h.readyAtDone);
    EXPECT_TRUE(GetPlatformGlobalMng()->IsAllReady());
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(h.logs.empty()) << h.logs.front();
    // A resource bound again later is told on its own.
    h.seen.clear();
    // The empty first argument means the project's own resource, not a group's, which is why the
    // callback below has an empty id although res/main.res was bound to Main before.
    EXPECT_EQ(g->ResetResourceInfo(L"", L"1000", L"res/main.res", QZ_CACHE_SESSION, L"res"), 1);
    EXPECT_TRUE(h.seen.empty());
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !h.seen.empty(); }, 5000));
    EXPECT_EQ(h.seen.front(), L"item:OrvanImage::res/main.res");
    // The arrow image comes from res/main.res, so finding it in the project's list shows that the
    // new file was really read, not just announced.
    EXPECT_NE(g->GetImageList()->GetItem(L"arrow"), nullptr);
    Destroy(g);
}

TEST(ProjectLoad, OneGlobalPerStartXmlWhateverThePathsSpelling)
{
    Qz_PlatformGlobalMng* mng = GetPlatformGlobalMng();
    Qz_PlatformGlobal* g = mng->GetPlatformGlobal(FixturePath(L"start.xml").c_str(), nullptr);
    ASSERT_NE(g, nullptr);
    // The spellings differ in letter case, in slash direction, in being relative or full, and in
    // "..": "scripts/../start.xml" has to fold to "start.xml" before paths are compared.
    for (const std::wstring& other :
         {StartXml(), std::wstring(L"TESTS\\Fixture\\PROJECT\\Start.XML"), FixturePath(L"forms\\..\\start.xml"),
          std::wstring(L"tests/fixture/project/scripts/../start.xml")})
        EXPECT_EQ(mng->GetPlatformGlobal(other.c_str(), nullptr), g) << other;
    EXPECT_EQ(std::wstring(g->GetStartXmlPath().GetString()), StartXml());
    // The manager goes by the path alone and does not look at the content here: any other path
    // gets its own global, and a missing file is refused only later, by Init.
    Qz_PlatformGlobal* other = mng->GetPlatformGlobal(FixturePath(L"domain.xml").c_str(), nullptr);
    EXPECT_NE(other, g);
    EXPECT_EQ(mng->GetPlatformGlobal(L"", nullptr), nullptr);
    Destroy(other);
    Destroy(g);
    // Looks up with FindPlatformGlobal because GetPlatformGlobal would make a new global for the
    // path and so could not show that the old one is gone.
    EXPECT_EQ(mng->FindPlatformGlobal(StartXml().c_str()), nullptr);
    EXPECT_NE(mng->DestroyPlatformGlobal(g).GetCode(), 0u);  // gone already
}

// The expected values mirror the fixture project's files, so a change to either side needs the
// same change on the other.
TEST(ProjectLoad, EverySectionReaderFillsItsLists)
{
    RecordingHandler h;
    Qz_PlatformGlobal* g = LoadFixture(h);
    // The global becomes ready only while messages are pumped. The assert stops the test here if
    // the load never finishes, before the lists are read.
    ASSERT_TRUE(vqtest::PumpUntil([&] { return g->IsReady() != 0; }, 5000));

    // ConnectGroup settings and the application events bound on it.
    EXPECT_EQ(std::wstring(g->GetTitle()), L"Fixture");
    EXPECT_EQ(g->GetCodePage(), 949u);
    EXPECT_EQ(g->GetLCID(), 0x412);
    EXPECT_EQ(std::wstring(g->GetFontText()), L"Tahoma,9");
    EXPECT_FALSE(g->IsRealMode());
    EXPECT_EQ(g->GetObjEventMapCount(), 14);
    EXPECT_EQ(std::wstring(g->GetEventFunction(L"ONACTIVATE")), L"App_OnActivate");
    EXPECT_EQ(std::wstring(g->GetEventFunction(L"OnSize")), L"App_OnSize");
    // An event with no function bound gives an empty string, not an error.
    EXPECT_EQ(std::wstring(g->GetEventFunction(L"OnExit")), L"");

    // Application groups.
    Qz_AppGroupList* groups = g->GetAppGroupList();
    ASSERT_EQ(groups->Count(), 2);
    Qz_AppGroup* main = groups->GetItem(L"MAIN");
    ASSERT_NE(main, nullptr);
    // The same call serves both kinds of group: here it finds an application group, and further
    // down the data group Local. Ids are matched without regard to case.
    EXPECT_EQ(g->GetAppGroup(L"main"), main);
    EXPECT_EQ(std::wstring(main->GetTitle()), L"Main forms");
    EXPECT_EQ(std::wstring(main->GetType()), L"Form");
    EXPECT_EQ(main->GetCacheLevel(), QZ_CACHE_SESSION);
    EXPECT_EQ(main->GetCodePage(), 949u);
    EXPECT_EQ(std::wstring(main->GetBaseURL(QZ_FILE_FORM)), L"forms/");
    EXPECT_EQ(std::wstring(main->GetBaseURL(QZ_FILE_SCRIPT)), L"scripts/");
    // For forms and scripts the base is a folder; for resources it is the file itself.
    EXPECT_EQ(std::wstring(main->GetBaseURL(QZ_FILE_RESOURCE)), L"res/main.res");
    EXPECT_EQ(std::wstring(main->GetScriptURL()), L"scripts/");
    EXPECT_EQ(std::wstring(main->GetVariableList()->GetSafeItem(L"gMainLimit").ToString()), L"100");
    Qz_AppGroup* res = main->GetAppGroup(Qz_AppGroup::SUBGROUP_RESOURCE, L"Main");
    ASSERT_NE(res, nullptr);
    // The subgroup has a cache level of its own: static here, while its parent Main is at session
    // level.
    EXPECT_EQ(res->GetCacheLevel(), QZ_CACHE_STATIC);
    Qz_WString url;
    // The base "forms/" and the name "orders" give "forms\orders.xml": slashes are turned and the
    // extension is added. The project folder must already end in a separator, as the expected text
    // joins it directly.
    ASSERT_TRUE(main->MakeURL(url, L"orders", QZ_FILE_FORM, g));
    EXPECT_EQ(std::wstring(url.GetString()), std::wstring(g->GetProjectFolder()) + L"forms\\orders.xml");
    EXPECT_EQ(groups->GetItem(L"Web")->GetCodePage(), 65001u);
    EXPECT_EQ(groups->GetItem(L"Web")->GetCacheLevel(), QZ_CACHE_NONE);

    // Data groups.
    Qz_AppGroupList* data = g->GetDataGroupList();
    ASSERT_EQ(data->Count(), 2);
    Qz_AppGroup* svc = data->GetItem(L"svc");
    ASSERT_NE(svc, nullptr);
    EXPECT_TRUE(svc->IsDataGroup());
    EXPECT_EQ(std::wstring(svc->GetURL(g)), L"http://127.0.0.1:18080/svc/");
    EXPECT_EQ(std::wstring(svc->GetType()), L"JSP");
    EXPECT_EQ(std::wstring(svc->GetTrMethod()), L"post");
    EXPECT_EQ(std::wstring(svc->GetStreamVer()), L"3100");
    EXPECT_EQ(g->GetAppGroup(L"Local"), data->GetItem(L"Local"));

    // The component registry.
    const Qz_DOMElement* button = g->FindComponentElement(L"button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(std::wstring(button->GetAttrStr(L"Name")), L"qzButton");
    EXPECT_FALSE(g->IsActiveXEntry(button));
    EXPECT_TRUE(g->IsActiveXEntry(g->FindComponentElement(L"Clock")));

    // Protocols are loaded at run time only; the designer loads its own.
    EXPECT_EQ(g->GetProtocolAdpWrapMng()->Count(), 0);

    // Style templates.
    Qz_StyleTemplateList* styles = g->GetStyleTemplateList();
    ASSERT_EQ(styles->Count(), 2);
    Qz_StyleTemplate* def = styles->GetSafeItem(L"default");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(std::wstring(def->GetFont(QZ_STYLEFONT_NORMAL).GetStr()), L"Tahoma,9");
    EXPECT_EQ(std::wstring(def->GetFont(QZ_STYLEFONT_FIXED).GetStr()), L"Courier New,9");
    EXPECT_EQ(def->GetComponentColor(QZ_CLR_COLOR), RGB(0, 0, 0));
    EXPECT_EQ(def->GetComponentColor(QZ_CLR_BK), RGB(0xF0, 0xF0, 0xF0));
    // No real colour can equal this value, because RGB() leaves the top byte zero. GetUserColor(3)
    // below gives the same value.
    EXPECT_EQ(def->GetComponentColor(QZ_CLR_EDIT), 0xFFFFFFFFu);
    EXPECT_EQ(std::wstring(styles->GetSafeItem(1)->GetID()), L"Title");

    // Variables.
    EXPECT_EQ(std::wstring(g->GetGlobalVarList()->GetSafeItem(L"gUser").ToString()), L"guest");
    EXPECT_EQ(g->GetGlobalVarList()->Count(), 1);
    EXPECT_EQ(std::wstring(g->GetShareVarList()->Id(0)), L"sCount");
    EXPECT_EQ(g->GetShareVarList()->Count(), 1);

    // User colours.
    EXPECT_EQ(g->GetUserColor(0), RGB(0xFF, 0x80, 0x00));
    EXPECT_EQ(g->GetUserColor(2), RGB(255, 0, 0));
    EXPECT_EQ(g->GetUserColor(3), 0xFFFFFFFFu);
    // The argument is not itself a colour value; GetRGBColor needs the global to turn it into one.
    EXPECT_EQ(GetRGBColor(0x40000001, g), RGB(0x00, 0x40, 0x80));

    // Menu, MDI information and dock bars, as written.
    ASSERT_NE(g->GetMenuElement(), nullptr);
    EXPECT_EQ(g->GetMenuElement()->GetChildElementCount(), 2);
    ASSERT_NE(g->GetMDIInfoElement(), nullptr);
    EXPECT_NE(g->GetMDIInfoElement()->GetChildElement(L"Shortcuts"), nullptr);
    ASSERT_NE(g->GetDockBarsElement(), nullptr);
    EXPECT_EQ(std::wstring(g->GetDockBarsElement()->GetChildElement(0)->GetAttrStr(L"Id")), L"left");

    // The domain file.
    Qz_DomainElemList* domain = g->GetDomainList();
    ASSERT_EQ(domain->Count(), 3);
    EXPECT_EQ(std::wstring(domain->GetAt(0)->GetText()), L"Amount");
    EXPECT_EQ(domain->GetAt(0)->GetLimit(), 10);
    // The dotted name is followed level by level, ignoring case: Code, then ShortCode, then
    // Letter. A step that does not exist gives null, as Code.Nothing shows below.
    Qz_DomainElement* letter = g->GetDomainElement(L"code.SHORTCODE.letter");
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(std::wstring(letter->GetText()), L"Letter");
    EXPECT_EQ(letter->GetEnable(), -1);
    EXPECT_EQ(g->GetDomainElement(L"Code.ShortCode")->GetEnable(), 0);
    EXPECT_EQ(g->GetDomainElement(L"Code.Nothing"), nullptr);

    // Extension modules: listed in design, loaded only at run time.
    ASSERT_EQ(g->GetExtModuleCount(), 1);
    EXPECT_EQ(std::wstring(g->GetExtModule(0)->name), L"QzFixtureApi");
    EXPECT_EQ(g->GetExtModule(0)->wrapper, nullptr);

    // The image resources of the project and of the group.
    EXPECT_EQ(std::wstring(g->GetResourceInfo()->GetURL(g)), L"res/images.res");
    Qz_ImageItemList* images = g->GetImageList();
    ASSERT_EQ(images->Count(), 2);
    EXPECT_NE(images->GetItem(L"DOT"), nullptr);
    // A group's images are fetched with the key the cache manager makes for that group. Web, which
    // has none, gives a null list below rather than an empty one.
    Qz_ImageItemList* groupImages = main->GetImageList(g->GetCacheMng()->GetImageListKey(main));
    ASSERT_NE(groupImages, nullptr);
    ASSERT_EQ(groupImages->Count(), 2);
    EXPECT_NE(groupImages->GetItem(L"arrow"), nullptr);
    EXPECT_TRUE(g->GetCacheMng()->IsServing(main));
    EXPECT_EQ(groups->GetItem(L"Web")->GetImageList(), nullptr);

    // The Global part.
    EXPECT_TRUE(g->GetScript()->HasFunction(L"App_OnLoad"));
    EXPECT_TRUE(g->GetScript()->HasFunction(L"App_OnClosing"));
    ASSERT_EQ(g->GetDataObjectList()->Count(), 1);
    // The list's items need a cast to their own type. The count is asserted first so that item 0
    // exists when it is dereferenced.
    EXPECT_EQ(std::wstring(((Qz_DataObject*)g->GetDataObjectList()->GetItem(0))->GetID()), L"gdo1");
    ASSERT_EQ(g->GetWebSvcObjectList()->Count(), 1);
    EXPECT_EQ(std::wstring(((Qz_WebSvcObject*)g->GetWebSvcObjectList()->GetItem(0))->GetWSDL()),
              L"http://127.0.0.1:18080/calc.asmx?WSDL");
    Qz_ExprDataset* codes = g->GetDataset(L"GDSCODES");
    ASSERT_NE(codes, nullptr);
    EXPECT_EQ(codes->GetDataset()->GetRowCount(), 2);
    Destroy(g);
}

TEST(ProjectLoad, AStartXmlThatDoesNotParsePostsALoadErrorAndNoJobComplete)
{
    // Missing: refused at Init.
    Qz_PlatformGlobalMng* mng = GetPlatformGlobalMng();
    // A global is made even for a file that does not exist. Init and GetCIMainInfo then both
    // refuse by return code, so no handler is needed.
    Qz_PlatformGlobal* missing = mng->GetPlatformGlobal(L"tests\\fixture\\no-such-start.xml", nullptr);
    EXPECT_EQ(missing->Init(L"x", L"", L"", L"", L"", 3, 10, L"", 0, 0, 1), (int)QZ_ERR_PLATFORM_START);
    EXPECT_EQ(missing->GetCIMainInfo(nullptr, nullptr), (int)QZ_ERR_PLATFORM_START);
    Destroy(missing);

    std::wstring bad = TestFolder(L"tests\\qzplat_bad_start.xml");
    // AppGroups is never closed, so the end tag of ConnectGroup does not match. The file does
    // exist, which lets Init succeed and moves the failure to the parse.
    ASSERT_GT(Qz_File::WriteFile(bad.c_str(), L"<ConnectGroup Title=\"x\"><AppGroups></ConnectGroup>", -1, 65001), 0);
    RecordingHandler h;
    Qz_PlatformGlobal* g = LoadFixture(h, bad);
    EXPECT_TRUE(h.seen.empty());
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !h.seen.empty(); }, 5000));
    vqtest::PumpFor(100);  // anything further would have been posted with it
    EXPECT_EQ(h.seen, std::vector<std::wstring>{L"error:OrvanMain:83B03027"});
    EXPECT_FALSE(g->IsReady());
    // The failed load leaves no groups behind.
    EXPECT_EQ(g->GetAppGroupList()->Count(), 0);

    // A handler that goes away gets nothing of what was still waiting.
    h.seen.clear();
    // Puts a good Start XML at the same path. The same global reads it anew, so a failed load does
    // not bar a later one.
    ASSERT_GT(Qz_File::WriteFile(bad.c_str(), ReadTextFile(StartXml()).c_str(), -1, 65001), 0);
    EXPECT_EQ(g->GetCIMainInfo(&h, nullptr), 0);
    // Shows that callbacks were waiting before the handler is removed; without this, the empty
    // list below would prove nothing.
    EXPECT_GT(g->GetPendingCallbackCount(), 0);
    mng->SetRemoveEventHandler(&h);
    vqtest::PumpFor(100);
    EXPECT_TRUE(h.seen.empty());
    // Removing the handler silences the callbacks but does not stop the load, which still ends
    // ready.
    EXPECT_TRUE(g->IsReady());
    Destroy(g);
    Qz_File::Delete(bad.c_str());
}

TEST(ProjectLoad, FormDatasetsStandForTheProjectsOfTheSameId)
{
    RecordingHandler h;
    Qz_PlatformGlobal* g = LoadFixture(h);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return g->IsReady(); }, 5000));
    Qz_ExprDataset* project = g->GetDataset(L"gdsCodes");
    ASSERT_NE(project, nullptr);
    {
        // The inner block ends the form's life before Destroy(g), since the form was initialised
        // with that global.
        Qz_MainForm form;
        form.Init(g, nullptr);
        // Without one of its own the form sees the project's.
        EXPECT_EQ(form.GetDataset(L"GDSCODES"), project);
        // The project already has this id, yet the form may add it: ids must be unique only within
        // the form, where the second try below gets null even in other letter case.
        Qz_DatasetComp* own = form.AddDataset(L"gdsCodes");
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(form.GetDataset(L"gdsCodes"), own);
        EXPECT_EQ(form.AddDataset(L"GDSCODES"), nullptr);
        // The form's dataset hides the project's only for lookups through the form; the global
        // still gives its own.
        EXPECT_EQ(g->GetDataset(L"gdsCodes"), project);
    }
    Destroy(g);
}
