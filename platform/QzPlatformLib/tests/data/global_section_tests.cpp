// The Global part of the Start XML through the project global: read, then
// written back into the document (unchanged when nothing changed, changes
// in place, missing sections appended) and read again.

#include "qz/QzFormWin32.h"
#include "qz/QzProject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Copies into a std::wstring, which joins with + and compares by value in the expectations.
std::wstring S(const Qz_WString& s) { return s.GetString(); }

// A Start XML written into a folder of its own.
class StartXmlFile {
 public:
    // The name becomes the folder, so two files alive at the same time need different names, as
    // "full" and "again" have.
    StartXmlFile(const char* name, const std::string& text)
    {
        // Made absolute at once, so a later change of the working directory affects neither Path
        // nor the clean-up.
        m_folder = fs::absolute(fs::path(L"tests") / L"qzplat_global_section" / name);
        // Clears what an interrupted run may have left behind.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        // Binary mode keeps the \r\n of the text as given; text mode on Windows would write
        // \r\r\n. The stream is a temporary, so the file is flushed and closed when the statement
        // ends.
        std::ofstream(m_folder / "start.xml", std::ios::binary) << text;
    }
    ~StartXmlFile() { fs::remove_all(m_folder); }
    std::wstring Path() const { return (m_folder / "start.xml").wstring(); }

 private:
    fs::path m_folder;
};

// Takes the whole document, so comparing two results also shows changes outside the Global part.
std::wstring DocText(Qz_XmlDOM* doc)
{
    Qz_WString text;
    doc->SaveXML(text, 1);
    return text.GetString();
}

// What the global holds of the Global part, in list order.
std::wstring Lists(Qz_PlatformGlobal& g)
{
    std::wstring out = L"do:";
    // An object without contents shows as its id and a bare "=", as in "do2=".
    for (int i = 0; i < g.GetDataObjectList()->Count(); ++i) {
        Qz_DataObject* o = (Qz_DataObject*)g.GetDataObjectList()->GetItem(i);
        out += L" " + S(o->GetID()) + L"=" + S(o->GetContents());
    }
    out += L" ws:";
    for (int i = 0; i < g.GetWebSvcObjectList()->Count(); ++i) {
        Qz_WebSvcObject* o = (Qz_WebSvcObject*)g.GetWebSvcObjectList()->GetItem(i);
        out += L" " + S(o->GetID()) + L"=" + S(o->GetWSDL());
    }
    out += L" ds:";
    // Datasets show their row count and not their values, so an edited cell would not be seen
    // here.
    for (int i = 0; i < g.GetDatasetList()->Count(); ++i) {
        Qz_DatasetComp* d = (Qz_DatasetComp*)g.GetDatasetList()->GetItem(i);
        out += L" " + S(d->GetID()) + L"(" + std::to_wstring(d->GetDataset()->GetRowCount()) + L")";
    }
    out += L" fn:";
    // Probes for two fixed names; a function by another name in the script does not show.
    for (const wchar_t* fn : {L"App_OnLoad", L"Added"})
        if (g.GetScript()->HasFunction(fn)) out += std::wstring(L" ") + fn;
    return out;
}

// DataObjects sits inside Groups, not directly under ConnectGroup, so the section has to be found
// deeper down. Its Note attribute lets the test see that the section element itself survives a
// save. The ids come in both spellings, and do2 has no contents.
const char kFull[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<ConnectGroup Title=\"T\">\r\n"
    "\t<Script><![CDATA[function App_OnLoad(obj) { }\r\n]]></Script>\r\n"
    "\t<Groups>\r\n"
    "\t\t<DataObjects Note=\"nested\">\r\n"
    "\t\t\t<DataObject ID=\"do1\" OnLoadCompleted=\"do1_done\"><Contents><a k=\"1\"/></Contents></DataObject>\r\n"
    "\t\t\t<DataObject Id=\"do2\"/>\r\n"
    "\t\t</DataObjects>\r\n"
    "\t</Groups>\r\n"
    "\t<ServiceObjects>\r\n"
    "\t\t<ServiceObject ID=\"ws1\" WSDL=\"http://127.0.0.1/x.asmx?WSDL\"/>\r\n"
    "\t</ServiceObjects>\r\n"
    "\t<Datasets>\r\n"
    "\t\t<Dataset Id=\"ds1\"><Contents><colinfo id=\"A\" size=\"10\" type=\"STRING\"/>"
    "<record><A>x</A></record></Contents></Dataset>\r\n"
    "\t</Datasets>\r\n"
    "</ConnectGroup>\r\n";

}  // namespace

// The order matters: an unchanged save is compared first, then the changes are made and saved,
// then saved again, and last the result is read by a second global.
TEST(GlobalSection, ReadWrittenBackUnchangedAndChangedInPlace)
{
    // Declared before the global, so it is destroyed after it and the file exists for as long as
    // the global does.
    StartXmlFile file("full", kFull);
    Qz_PlatformGlobal g(file.Path().c_str());
    // Success is 0 here, but 1 for SaveGlobalSection below.
    ASSERT_EQ(g.LoadStartXml(), 0);
    EXPECT_EQ(Lists(g), L"do: do1=<a k=\"1\"/> do2= ws: ws1=http://127.0.0.1/x.asmx?WSDL ds: ds1(1) fn: App_OnLoad");
    EXPECT_EQ(S(g.GetGlobalScript()), L"function App_OnLoad(obj) { }\r\n");

    // Nothing changed: the same document.
    std::wstring before = DocText(g.GetStartXmlDoc());
    ASSERT_EQ(g.SaveGlobalSection(g.GetConnectGroup()), 1);
    EXPECT_EQ(DocText(g.GetStartXmlDoc()), before);

    // Changes: a renamed data object, a new web-service object, a dataset
    // gone, a function added to the script.
    ((Qz_DataObject*)g.GetDataObjectList()->GetItem(1))->SetID(L"renamed");
    // The pointer goes on the global's list below, and the test does not delete it.
    Qz_WebSvcObject* ws = new Qz_WebSvcObject;
    ws->InitObject(&g);
    ws->SetID(L"ServiceObject0");
    Qz_Variant address;
    address.SetStr(L"file://c:/svc.wsdl");
    EXPECT_EQ(ws->SetProperty(L"WSDL", nullptr, address), 0);
    g.GetWebSvcObjectList()->Add(ws);
    // The list holds plain pointers. The object is deleted first and its entry taken out at once,
    // before anything walks the list again and meets the stale pointer.
    delete (Qz_DatasetComp*)g.GetDatasetList()->GetItem(0);
    g.GetDatasetList()->Delete(0);
    // Added behind the existing script, so both functions must be found after reading again.
    g.SetGlobalScript(S(g.GetGlobalScript() + L"function Added() { }\r\n").c_str());
    ASSERT_EQ(g.SaveGlobalSection(g.GetConnectGroup()), 1);
    std::wstring saved = DocText(g.GetStartXmlDoc());
    // The sections keep their places and attributes.
    EXPECT_NE(saved.find(L"<Groups>\r\n\t\t<DataObjects Note=\"nested\">"), std::wstring::npos) << saved;
    // The data object was read with the Id spelling and without children, and keeps both under its
    // new name.
    EXPECT_NE(saved.find(L"<DataObject Id=\"renamed\"/>"), std::wstring::npos) << saved;
    // An object made in code has no spelling to keep and is written with ID.
    EXPECT_NE(saved.find(L"<ServiceObject ID=\"ServiceObject0\" WSDL=\"file://c:/svc.wsdl\"/>"), std::wstring::npos)
        << saved;
    // The id occurs nowhere else in the document, so its absence shows that the element went.
    EXPECT_EQ(saved.find(L"ds1"), std::wstring::npos) << saved;
    // Saving twice gives the same document.
    ASSERT_EQ(g.SaveGlobalSection(g.GetConnectGroup()), 1);
    EXPECT_EQ(DocText(g.GetStartXmlDoc()), saved);

    // Read again from the written file: what was changed.
    Qz_Buffer bytes;
    ASSERT_GT(g.GetStartXmlDoc()->SaveXML(bytes, 1, 65001), 0);
    // The length is passed along, so the copy does not depend on a terminating zero. The folder
    // differs from the first one, which is still in use.
    StartXmlFile again("again", std::string(bytes.GetData(), bytes.GetLength()));
    Qz_PlatformGlobal g2(again.Path().c_str());
    ASSERT_EQ(g2.LoadStartXml(), 0);
    EXPECT_EQ(Lists(g2),
              L"do: do1=<a k=\"1\"/> renamed= ws: ws1=http://127.0.0.1/x.asmx?WSDL ServiceObject0=file://c:/svc.wsdl "
              L"ds: fn: App_OnLoad Added");
    // Lists does not show events, so the binding is checked separately.
    EXPECT_EQ(std::wstring(((Qz_DataObject*)g2.GetDataObjectList()->GetItem(0))->GetEventFunction(L"OnLoadCompleted")),
              L"do1_done");
}

TEST(GlobalSection, MissingSectionsAreAppendedInOrder)
{
    // Existing sections stay where they are; missing ones go behind the last child in the order
    // Script, DataObjects, ServiceObjects, Datasets. In the row "some", Datasets and Script are
    // there already, so DataObjects and ServiceObjects follow them.
    const struct {
        const char* name;
        const char* xml;
        const wchar_t* expected;  // the ConnectGroup's element children after the save
    } cases[] = {
        {"none", "<ConnectGroup Title=\"T\"><Menu/></ConnectGroup>", L"Menu Script DataObjects ServiceObjects Datasets"},
        {"some", "<ConnectGroup><Datasets/><Script><![CDATA[x]]></Script></ConnectGroup>",
         L"Datasets Script DataObjects ServiceObjects"},
        {"all", "<ConnectGroup><ServiceObjects/><Script/><Datasets/><DataObjects/></ConnectGroup>",
         L"ServiceObjects Script Datasets DataObjects"},
    };
    for (const auto& c : cases) {
        // The row's name serves as the folder name too, so it has to be valid as one.
        StartXmlFile file(c.name, c.xml);
        Qz_PlatformGlobal g(file.Path().c_str());
        ASSERT_EQ(g.LoadStartXml(), 0) << c.name;
        ASSERT_EQ(g.SaveGlobalSection(g.GetConnectGroup()), 1) << c.name;
        std::wstring tags;
        Qz_DOMElement* root = g.GetConnectGroup();
        for (int i = 0; i < root->GetChildElementCount(); ++i)
            tags += (i ? L" " : L"") + S(root->GetChildElement(i)->GetTag());
        EXPECT_EQ(tags, c.expected) << c.name;
        // A section is written even when its list is empty, and then has no children.
        EXPECT_EQ(root->GetChildElement(L"DataObjects")->GetChildElementCount(), 0) << c.name;
    }
    // Without a target element the save answers 0 instead of 1.
    Qz_PlatformGlobal none(L"");
    EXPECT_EQ(none.SaveGlobalSection(nullptr), 0);
}

TEST(GlobalSection, TheFixtureProjectIsWrittenBackUnchanged)
{
    // The path starts at the working directory, so the tests have to run from the folder that
    // holds "tests".
    Qz_PlatformGlobal g(fs::absolute(L"tests\\fixture\\project\\start.xml").wstring().c_str());
    ASSERT_EQ(g.LoadStartXml(), 0);
    std::wstring before = DocText(g.GetStartXmlDoc());
    std::wstring lists = Lists(g);
    ASSERT_EQ(g.SaveGlobalSection(g.GetConnectGroup()), 1);
    EXPECT_EQ(DocText(g.GetStartXmlDoc()), before);
    // Reads the same element into a global that is already filled. Equal lists show that the items
    // were replaced and not added a second time.
    g.SetGlobalSection(g.GetConnectGroup());
    EXPECT_EQ(Lists(g), lists);
}

// A dataset left alone is written as it was read, whatever the dataset
// itself would write (the id spelling, attributes it does not know or
// leaves out at their default, other children, the spelling of values and
// types, cells a record leaves out); one that changed is written anew.
TEST(GlobalSection, UntouchedDatasetsAreWrittenAsRead)
{
    // All four sections are present, three of them without items, so the save has none to append
    // and the texts can be compared exactly. dsKept collects spellings a fresh write could alter:
    // lower-case types, type before id, 1.50, 007, and a record without a cell for S.
    const char kDatasets[] =
        "<ConnectGroup>\r\n"
        "\t<Datasets>\r\n"
        "\t\t<Dataset ID=\"dsKept\" UseClientLayout=\"FALSE\" DatasetType=\"normal\">"
        "<Layout/><Contents><colinfo type=\"decimal\" id=\"N\" size=\"5\"/><colinfo id=\"C\" size=\"3\" type=\"int\"/>"
        "<colinfo id=\"D\" size=\"8\" type=\"DATE\"/><colinfo id=\"S\" size=\"4\" type=\"STRING\"/>"
        "<record><N>1.50</N><C>007</C><D>20261218</D></record></Contents></Dataset>\r\n"
        "\t\t<Dataset Id=\"dsChanged\"><Contents><colinfo id=\"N\" size=\"5\" type=\"DECIMAL\"/>"
        "<record><N>1.50</N></record></Contents><Layout/></Dataset>\r\n"
        "\t</Datasets>\r\n"
        "\t<DataObjects/>\r\n"
        "\t<Script><![CDATA[]]></Script>\r\n"
        "\t<ServiceObjects/>\r\n"
        "</ConnectGroup>\r\n";
    StartXmlFile file("datasets", kDatasets);
    Qz_PlatformGlobal g(file.Path().c_str());
    ASSERT_EQ(g.LoadStartXml(), 0);
    ASSERT_EQ(g.GetDatasetList()->Count(), 2);
    std::wstring before = DocText(g.GetStartXmlDoc());
    ASSERT_EQ(g.SaveGlobalSection(g.GetConnectGroup()), 1);
    EXPECT_EQ(DocText(g.GetStartXmlDoc()), before);
    // An empty section keeps its form.
    EXPECT_NE(before.find(L"<DataObjects/>"), std::wstring::npos) << before;

    Qz_DatasetComp* changed = (Qz_DatasetComp*)g.GetDatasetList()->GetItem(1);
    Qz_Variant key;
    key.SetStr(L"N");
    // Setting one property, with no row touched, is enough for the dataset to count as changed.
    ASSERT_EQ(changed->SetProperty(L"GroupKey", nullptr, key), 0);
    ASSERT_EQ(g.SaveGlobalSection(g.GetConnectGroup()), 1);
    std::wstring saved = DocText(g.GetStartXmlDoc());
    // The slice runs from the opening tag up to the end tag, which it leaves out. The end tag is
    // searched for from the start of dsKept, so it is that dataset's own.
    size_t kept = before.find(L"<Dataset ID=\"dsKept\"");
    size_t keptEnd = before.find(L"</Dataset>", kept);
    // Covers both searches: had the opening tag not been found, the second search would start at
    // npos and find nothing either.
    ASSERT_NE(keptEnd, std::wstring::npos);
    std::wstring keptText = before.substr(kept, keptEnd - kept);
    EXPECT_NE(saved.find(keptText), std::wstring::npos) << saved;
    // The rewritten element still uses the Id spelling it was read with.
    EXPECT_NE(saved.find(L"<Dataset Id=\"dsChanged\" GroupKey=\"N\">"), std::wstring::npos) << saved;
    // The old element must not remain beside the new one.
    EXPECT_EQ(saved.find(L"<Dataset Id=\"dsChanged\"><Contents>"), std::wstring::npos) << saved;
}
