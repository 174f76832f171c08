// Start XML loading into the project record (the code page taken from the
// document, the failures printed) and the address rewrite of the compiled save.
#include <gtest/gtest.h>
#include <qz/QzXml.h>

#include "NxdProject.h"
#include "NxdStartXml.h"
#include "model_test_util.h"

using modeltest::RecordingServices;
using shelltest::TempFolder;
using shelltest::WriteBytes;

namespace {

// The members are built in the order written and destroyed in reverse. services is given the
// folder's path, so folder has to come first.
struct StartXmlFixture {
  TempFolder folder{L"nxd_start_xml"};
  RecordingServices services{folder.str()};
  ProjectRecord record;

  StartXmlFixture() {
    record.m_strName = L"Orders";
    // A starting code page that the test files do not name, so a value taken from a document can
    // be told from one left alone.
    record.m_nCodePage = 1252;
    record.m_strCharset = L"windows-1252";
  }
  // Replaces start.xml in the folder and points the record at it, without loading. A second call
  // in a test therefore gives the record a changed file under the same path.
  void Write(const std::string& bytes) {
    WriteBytes(folder.path() / L"start.xml", bytes);
    record.m_strStartXml = (folder.path() / L"start.xml").wstring().c_str();
  }
};

TEST(StartXmlLoad, FixtureProjectTakesItsCodePage) {
  StartXmlFixture f;
  f.record.m_strStartXml = modeltest::FixtureFolder().wstring().c_str();
  f.record.m_strStartXml += L"\\start.xml";
  ASSERT_TRUE(LoadProjectStartXml(&f.record));
  ASSERT_NE(f.record.GetStartXml(), nullptr);
  EXPECT_NE(f.record.GetStartXml()->FindTagRecurs(L"AppGroups"), nullptr);
  EXPECT_EQ(f.record.m_nCodePage, 949u);
  // Kept as the name the project list reads back.
  EXPECT_EQ(f.record.m_strCharset, CString(qz_findcharset(949)));
  EXPECT_EQ(qz_findcodepageW(f.record.m_strCharset), 949u);
  EXPECT_TRUE(f.services.printed.empty());
  // A second load reuses the document and reads the file again.
  Qz_XmlDOM* first = f.record.GetStartXml();
  ASSERT_TRUE(LoadProjectStartXml(&f.record));
  EXPECT_EQ(f.record.GetStartXml(), first);
  // Index 1 asks for a second ConnectGroup. Finding none shows that the reload replaced the old
  // content instead of adding to it.
  EXPECT_EQ(f.record.GetStartXml()->GetRootList().FindTagRecurs(L"ConnectGroup", 1), nullptr);
}

// A document without CodePage, or with an unknown charset name, still loads and leaves both code
// page fields as they were. The Outer case shows that ConnectGroup is also found below the root.
TEST(StartXmlLoad, CodePageOfTheDocument) {
  struct Case {
    const char* xml;
    UINT cp;
    const wchar_t* charset;
  } cases[] = {
      {"<ConnectGroup Title=\"A\"><AppGroups/></ConnectGroup>", 1252, L"windows-1252"},
      {"<ConnectGroup CodePage=\"utf-8\"/>", 65001, L"utf-8"},
      {"<Outer><ConnectGroup CodePage=\"euc-kr\"/></Outer>", 949, L"euc-kr"},
      {"<ConnectGroup CodePage=\"no-such-charset\"/>", 1252, L"windows-1252"},
  };
  for (const Case& c : cases) {
    StartXmlFixture f;
    f.Write(c.xml);
    EXPECT_TRUE(LoadProjectStartXml(&f.record)) << c.xml;
    EXPECT_NE(f.record.GetStartXml(), nullptr) << c.xml;
    EXPECT_EQ(f.record.m_nCodePage, c.cp) << c.xml;
    EXPECT_EQ(f.record.m_strCharset, c.charset) << c.xml;
  }
}

TEST(StartXmlLoad, FailuresArePrintedAndKeepTheCodePage) {
  EXPECT_FALSE(LoadProjectStartXml(nullptr));
  {
    StartXmlFixture f;
    f.record.m_strStartXml = (f.folder.path() / L"missing.xml").wstring().c_str();
    EXPECT_FALSE(LoadProjectStartXml(&f.record));
    ASSERT_EQ(f.services.printed.size(), 1u);
    EXPECT_EQ(f.services.printed[0], L"Fail to load project: Orders, " + f.record.m_strStartXml + L" is not exist \n");
    EXPECT_EQ(f.record.m_nCodePage, 1252u);
  }
  {
    // A document held from before is dropped with the file that no longer
    // parses, and the failure is not answered as a loaded project.
    StartXmlFixture f;
    f.Write("<ConnectGroup CodePage=\"utf-8\"/>");
    ASSERT_TRUE(LoadProjectStartXml(&f.record));
    // The first load has set 65001 and utf-8. Going back to 1252 gives a value that neither file
    // names, so the checks below show whether the failed load touched it.
    f.record.m_nCodePage = 1252;
    f.record.m_strCharset = L"windows-1252";
    // AppGroups is left open, which makes the file malformed although its CodePage comes before
    // the break. A 949 in the record would mean the code page was taken from a document that did
    // not parse.
    f.Write("<ConnectGroup CodePage=\"euc-kr\"><AppGroups></ConnectGroup>");
    EXPECT_FALSE(LoadProjectStartXml(&f.record));
    EXPECT_EQ(f.record.GetStartXml(), nullptr);
    EXPECT_EQ(f.record.m_nCodePage, 1252u);
    EXPECT_EQ(f.record.m_strCharset, L"windows-1252");
    ASSERT_EQ(f.services.printed.size(), 1u);
    EXPECT_EQ(f.services.printed[0].Find(L"Fail to load project: Orders, "), 0);
    EXPECT_GT(f.services.printed[0].GetLength(), (int)wcslen(L"Fail to load project: Orders, \n"));
  }
}

// A Start XML cut short or not XML is refused with its place, in the
// Message pane and in a box, and leaves no document.
TEST(StartXmlLoad, FilesThatAreNotWholeAreRefusedWithTheirPlace) {
  // The first two cases are cut from the fixture, so the lines and columns expected below depend
  // on its layout: a line added near the top of start.xml moves them. In the second case the + 5
  // keeps five characters of the end tag, up to App, which is why the message calls it App.
  const std::string whole = shelltest::ReadBytes(modeltest::FixtureFolder() / L"start.xml");
  struct Case {
    std::string bytes;
    const wchar_t* place;
  } cases[] = {
      {whole.substr(0, whole.find("<Protocols>")), L"line 28, column 2: the element \"ConnectGroup\" is not closed"},
      {whole.substr(0, whole.find("</AppGroups>") + 5), L"line 15, column 2: the end tag \"App\" does not close \"AppGroups\""},
      {"Not a Start XML", L"line 1, column 1: the file is not XML"},
  };
  for (const Case& c : cases) {
    StartXmlFixture f;
    f.Write(c.bytes);
    EXPECT_FALSE(LoadProjectStartXml(&f.record)) << CStringA(c.place).GetString();
    EXPECT_EQ(nullptr, f.record.GetStartXml());
    EXPECT_EQ(1252u, f.record.m_nCodePage);
    ASSERT_EQ(1u, f.services.printed.size());
    ASSERT_EQ(1u, f.services.warnings.size());
    for (const CString& line : {f.services.printed[0], f.services.warnings[0]}) {
      EXPECT_EQ(0, line.Find(L"Fail to load project: Orders, " + f.record.m_strStartXml)) << CStringA(line).GetString();
      EXPECT_NE(-1, line.Find(c.place)) << CStringA(line).GetString();
    }
  }
}

// A resource the Start XML names and that is missing is reported with its
// path; the project still loads.
TEST(StartXmlLoad, MissingResourcesAreReportedWithTheirPath) {
  StartXmlFixture f;
  // A copy, because this test removes one of the files and other tests read the fixture itself.
  modeltest::CopyFixture(f.folder.path() / L"p");
  f.record.m_strStartXml = (f.folder.path() / L"p" / L"start.xml").wstring().c_str();
  ASSERT_TRUE(LoadProjectStartXml(&f.record));
  // This load is the baseline: with no warning here, the one expected later comes from the
  // removal.
  EXPECT_TRUE(f.services.warnings.empty()) << "every resource is there";
  std::filesystem::remove(f.folder.path() / L"p" / L"res" / L"main.res");
  ASSERT_TRUE(LoadProjectStartXml(&f.record));
  EXPECT_NE(nullptr, f.record.GetStartXml());
  const CString path((f.folder.path() / L"p" / L"res" / L"main.res").wstring().c_str());
  ASSERT_EQ(1u, f.services.printed.size());
  EXPECT_NE(-1, f.services.printed[0].Find(L"the resource " + path + L" that the Start XML names is missing"))
      << CStringA(f.services.printed[0]).GetString();
  ASSERT_EQ(1u, f.services.warnings.size());
  EXPECT_NE(-1, f.services.warnings[0].Find(path));
  EXPECT_EQ(-1, f.services.warnings[0].Find(L"images.res"));
}

// The groups set up different conditions: all addresses present, a lower-case tag with an empty
// ScriptUrl, no Script element, a DataGroup that shares the prefix Main, and a prefix whose letter
// case differs from the list.
const char kRewriteXml[] =
    "<ConnectGroup>"
    "<AppGroups>"
    "<AppGroup Prefix=\"Main\"><Script Baseurl=\"old/main\" ScriptUrl=\"old/main/js\"/><Resource Url=\"old/main.res\"/></AppGroup>"
    "<appgroup Prefix=\"Web\"><Script Baseurl=\"old/web\" ScriptUrl=\"\"/></appgroup>"
    "<AppGroup Prefix=\"Bare\"><Resource Url=\"old/bare.res\"/></AppGroup>"
    "<DataGroup Prefix=\"Main\"><Script Baseurl=\"old/data\"/></DataGroup>"
    "<AppGroup Prefix=\"Kept\"><Script Baseurl=\"old/kept\" ScriptUrl=\"old/kept/js\"/></AppGroup>"
    "</AppGroups>"
    "<Domaininfo Url=\"old/domain.xml\"/><Resource Url=\"old/images.res\"/>"
    "</ConnectGroup>"
    "<ConnectGroup><Domaininfo Url=\"second\"/></ConnectGroup>";

TEST(StartXmlRewrite, AddressesOfTheList) {
  Qz_XmlDOM doc;
  ASSERT_TRUE(doc.LoadXML(kRewriteXml, (int)strlen(kRewriteXml)));
  Qz_NamedStrList list;
  // A key is the group's Prefix, a slash and the name of the address; Global stands for the
  // elements directly under ConnectGroup. Kept/Script Url has no entry, and kept/Base Url differs
  // from the group's prefix only in case.
  const wchar_t* entries[][2] = {
      {L"Main/Base Url", L"new/main"},         {L"Main/Script Url", L"new/main/js"},
      {L"Main/Resource Url", L"new/main.res"}, {L"Web/Base Url", L"new/web"},
      {L"Web/Script Url", L"new/web/js"},      {L"Bare/Resource Url", L"new/bare.res"},
      {L"kept/Base Url", L"wrong case"},       {L"Global/Domain", L"new/domain.xml"},
      {L"Global/Resource", L"new/images.res"},
  };
  for (auto& e : entries) list.AddStr(e[0], e[1]);
  RewriteStartXmlAddresses(list, &doc);
  // Nothing is checked after this call; a null document only has to be survived.
  RewriteStartXmlAddresses(list, nullptr);

  struct Expect {
    // path is just the label printed with a failure; the element is found through group, child and
    // attr. group counts the DataGroup too, so Kept is 4 and not 3.
    const wchar_t* path;  // group index under AppGroups, child tag, attribute
    int group;
    const wchar_t* child;
    const wchar_t* attr;
    const wchar_t* value;
  } expects[] = {
      {L"main base", 0, L"Script", L"Baseurl", L"new/main"},
      {L"main script", 0, L"Script", L"ScriptUrl", L"new/main/js"},
      {L"main resource", 0, L"Resource", L"Url", L"new/main.res"},
      {L"web base (lower-case tag)", 1, L"Script", L"Baseurl", L"new/web"},
      {L"web empty script url", 1, L"Script", L"ScriptUrl", L""},
      {L"bare group keeps its resource", 2, L"Resource", L"Url", L"old/bare.res"},
      {L"data group untouched", 3, L"Script", L"Baseurl", L"old/data"},
      {L"keys compared exactly", 4, L"Script", L"Baseurl", L"old/kept"},
      {L"absent key keeps the value", 4, L"Script", L"ScriptUrl", L"old/kept/js"},
  };
  Qz_DOMElement* connect = doc.GetRootList().GetSafeItem(L"ConnectGroup");
  Qz_DOMElement* groups = connect->GetChildElement(L"AppGroups");
  // Two entries of the list must have no effect although their prefixes match: Web/Script Url,
  // where the attribute is present but empty, and Bare/Resource Url, where the group has no
  // Script.
  for (const Expect& e : expects) {
    Qz_DOMElement* child = groups->GetChildElement(e.group)->GetChildElement(e.child);
    ASSERT_NE(child, nullptr) << e.path;
    EXPECT_STREQ(child->GetAttrStr(e.attr).GetString(), e.value) << e.path;
  }
  EXPECT_STREQ(connect->GetChildElement(L"Domaininfo")->GetAttrStr(L"Url").GetString(), L"new/domain.xml");
  EXPECT_STREQ(connect->GetChildElement(L"Resource")->GetAttrStr(L"Url").GetString(), L"new/images.res");
  // Index 1 is the second ConnectGroup at the root. Its Domaininfo keeps its address, so the
  // Global entries apply to the first one only.
  EXPECT_STREQ(doc.GetRootList().GetSafeItem(L"ConnectGroup", 1)->GetChildElement(L"Domaininfo")->GetAttrStr(L"Url").GetString(),
               L"second");
}

TEST(StartXmlRewrite, MissingAttributeIsAdded) {
  const char xml[] = "<ConnectGroup><Domaininfo/></ConnectGroup>";
  Qz_XmlDOM doc;
  ASSERT_TRUE(doc.LoadXML(xml, (int)strlen(xml)));
  Qz_NamedStrList list;
  list.AddStr(L"Global/Domain", L"d.xml");
  // The missing Url is created here, unlike the empty ScriptUrl in the test above, which stays
  // empty.
  RewriteStartXmlAddresses(list, &doc);
  EXPECT_STREQ(doc.FindTagRecurs(L"Domaininfo")->GetAttrStr(L"Url").GetString(), L"d.xml");
}

}  // namespace
