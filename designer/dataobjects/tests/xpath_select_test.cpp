// The XPath tester's selection on the system's XML parser: XPath (not the
// parser's older pattern language) selects the nodes of a service answer,
// and a sample's DTD, external entities and external references are not
// followed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "NxdXPathSelect.h"

namespace {

const wchar_t kAnswer[] =
    L"<?xml version=\"1.0\"?><Envelope><Body><Response><Items>"
    L"<Item id=\"1\"><Name>Pen</Name></Item><Item id=\"2\"><Name>Ink</Name></Item>"
    L"</Items></Response></Body></Envelope>";

}  // namespace

TEST(NxdXPathSelect, SelectsTheNodesOfAnAnswer) {
  const struct {
    const wchar_t* xpath;
    std::vector<std::wstring> nodes;
  } cases[] = {
      {L"//*/Items/Item/Name", {L"<Name>Pen</Name>", L"<Name>Ink</Name>"}},
      {L"//Item[last()]/Name", {L"<Name>Ink</Name>"}},  // an XPath function
      {L"//Item[@id='1']/@id", {L"id=\"1\""}},
      {L"//Missing", {}},
  };
  for (const auto& c : cases) {
    const NxdXPathResult r = NxdSelectXPath(kAnswer, c.xpath);
    EXPECT_EQ(1, r.ok) << c.xpath;
    EXPECT_EQ(c.nodes, r.nodes) << c.xpath;
  }
  EXPECT_EQ(L"<Name>Pen</Name>\n<Name>Ink</Name>\n", NxdJoinNodes(NxdSelectXPath(kAnswer, L"//Name")));
  EXPECT_EQ(0, NxdSelectXPath(kAnswer, L"").ok);
  EXPECT_EQ(0, NxdSelectXPath(L"", L"//Name").ok);
  EXPECT_EQ(0, NxdSelectXPath(kAnswer, L"//Item[").ok);
}

TEST(NxdXPathSelect, ReadsNoDtdAndNoExternalEntity) {
  const std::filesystem::path secret = std::filesystem::temp_directory_path() / L"nxd_xpath_secret.txt";
  std::ofstream(secret) << "SECRET";
  const std::wstring url = L"file:///" + secret.generic_wstring();
  const std::wstring withEntity = L"<!DOCTYPE r [<!ENTITY x SYSTEM \"" + url + L"\">]><r><v>&x;</v></r>";
  NxdXPathResult r = NxdSelectXPath(withEntity, L"//v");
  EXPECT_EQ(0, r.ok);
  EXPECT_FALSE(r.error.empty());
  for (const std::wstring& node : r.nodes) EXPECT_EQ(std::wstring::npos, node.find(L"SECRET"));
  // An external schema or stylesheet reference inside the document is not fetched either: the
  // document is read as it stands.
  r = NxdSelectXPath(L"<r xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"" + url + L"\"/></r>",
                     L"//*[local-name()='include']");
  EXPECT_EQ(1, r.ok);
  ASSERT_EQ(1u, r.nodes.size());
  EXPECT_EQ(std::wstring::npos, r.nodes[0].find(L"SECRET"));
  std::filesystem::remove(secret);
}

TEST(NxdXPathSelect, RefusesASourceThatDoesNotParseWhole) {
  for (const wchar_t* broken : {L"<Items><Item><Name>Pen</Name></Item>", L"<Items><Name>Pen</Items>", L"not xml"}) {
    const NxdXPathResult r = NxdSelectXPath(broken, L"//Name");
    EXPECT_EQ(0, r.ok) << broken;
    EXPECT_TRUE(r.nodes.empty()) << broken;
    EXPECT_FALSE(r.error.empty()) << broken;
  }
}
