// The XPath map editor's model: the tree of a web-service method's output
// from a WSDL entry of "nxd_web_svc.xml" and of a data object's contents,
// the root XPath, the map values and column ids of the items added, map
// values read back (unknown ones counted), and the mapped dataset.
#include <gtest/gtest.h>

#include "NxdXPathMap.h"

namespace {

// Each type covers one case: Kind is an enumeration, Detail is referred to as tns:Detail and is
// qualified, so that its child is named tns:Name, and Other lies beside Item. The method Ping
// returns a plain string, so the method has to be chosen by name.
const wchar_t kWebServices[] =
    L"<WebService><WSDL Name=\"ItemService\">"
    L"<namespaces><namespace Name=\"tns\" Value=\"urn:items\"/></namespaces>"
    L"<service Name=\"ItemService\"><method Name=\"GetItems\"><output Name=\"GetItemsResult\" Type=\"ItemList\"/></method>"
    L"<method Name=\"Ping\"><output Name=\"PingResult\" Type=\"s:string\"/></method></service>"
    L"<complexes><complex Name=\"ItemList\"><param Name=\"Items\" Type=\"Items\" complex=\"1\"/></complex>"
    L"<complex Name=\"Items\"><param Name=\"Other\" Type=\"Other\" complex=\"1\"/>"
    L"<param Name=\"Item\" Type=\"Item\" complex=\"1\"/></complex>"
    L"<complex Name=\"Item\"><param Name=\"Name\" Type=\"s:string\"/><param Name=\"Kind\" Type=\"Kind\" complex=\"1\"/>"
    L"<param Name=\"Detail\" Type=\"tns:Detail\" complex=\"1\"/></complex>"
    L"<complex Name=\"Kind\" enum=\"1\"/>"
    L"<complex Name=\"Detail\" elementFormDefault=\"qualified\"><param Name=\"Name\" Type=\"s:string\"/></complex>"
    L"<complex Name=\"Other\"><param Name=\"X\" Type=\"s:string\"/></complex></complexes></WSDL></WebService>";

// Gives each test a fresh document and a map already built from the output of GetItems, but with
// no root item chosen. Tests that add columns must set a root first, and they use the helpers to
// turn dotted paths into item indexes and rows.
class XPathMap : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, doc.LoadXML(kWebServices));
    webService = doc.GetRootList().GetItem(0);
    ASSERT_EQ(1, map.BuildServiceTree(webService, L"ItemService", L"GetItems"));
  }
  // A path that is not found is reported with its text, but the test goes on and gets the negative
  // index.
  int Item(const wchar_t* path) {
    const int item = map.FindItem(path);
    EXPECT_GE(item, 0) << path;
    return item;
  }
  // Position -1 appends at the end, and the last argument 0 adds the item itself and not its
  // children. A failed ASSERT leaves only this helper.
  void AddAt(const wchar_t* path) {
    int position = -1;
    ASSERT_EQ(1, map.AddItemAsColumn(Item(path), position, 0)) << path;
  }

  Qz_XmlDOM doc{65001};
  // Points into doc, so it is valid only while doc lives and is not loaded again.
  const Qz_DOMElement* webService = nullptr;
  NxdXPathMap map;
};

}  // namespace

TEST_F(XPathMap, TheMethodsOutputTreeAndItsRootXPath) {
  ASSERT_EQ(1u, map.TopItems().size());
  // An item's text is its name, four spaces and its type; NameOf returns only the part before the
  // gap.
  EXPECT_EQ(L"GetItemsResult    ItemList", map.Items()[map.TopItems()[0]].text);
  EXPECT_EQ(L"GetItemsResult", map.NameOf(map.TopItems()[0]));
  EXPECT_EQ(kSchemaEnum, map.Items()[Item(L"GetItemsResult.Items.Item.Kind")].image);
  // The parameter is called Detail, but its type carries the prefix tns, so the item is shown and
  // found as tns:Detail.
  EXPECT_EQ(L"tns:Detail", map.Items()[Item(L"GetItemsResult.Items.Item.tns:Detail")].text);
  map.SetRootItem(Item(L"GetItemsResult.Items.Item"));
  EXPECT_EQ(L"//*/Items/Item", map.GetXPath());
  EXPECT_EQ(map.GetRoot(), map.FindRootFromXPath(L"//*/Items/Item"));
  EXPECT_EQ(map.GetRoot(), map.FindRootFromXPath(L"//GetItemsResult/Items/Item"));
  EXPECT_EQ(-1, map.FindRootFromXPath(L"//*/Items/Nothing"));
  EXPECT_EQ(0, map.BuildServiceTree(webService, L"ItemService", L"Missing"));
}

TEST_F(XPathMap, ColumnsGetMapValuesAndUniqueIds) {
  int position = -1;
  // Map values are relative to the root item, so without one nothing is added and the answer is 0.
  EXPECT_EQ(0, map.AddItemAsColumn(Item(L"GetItemsResult.Items.Item.Name"), position, 0)) << "no root item yet";
  map.SetRootItem(Item(L"GetItemsResult.Items.Item"));
  AddAt(L"GetItemsResult.Items.Item");
  AddAt(L"GetItemsResult.Items.Item.Name");
  AddAt(L"GetItemsResult.Items.Item.tns:Detail.tns:Name");
  AddAt(L"GetItemsResult.Items.Other.X");
  std::vector<std::wstring> ids, values;
  for (const NxdMapRow& row : map.Rows()) {
    ids.push_back(row.id);
    values.push_back(row.mapValue);
  }
  // The second Name collides with the first, so its parent's name goes in front, without the tns
  // prefix. X is free and stays as it is.
  EXPECT_EQ((std::vector<std::wstring>{L"Item", L"Name", L"Detail_Name", L"X"}), ids);
  // The root itself is a bare <this>, items below it continue with dots, and X climbs one level to
  // Items first. Unlike the ids, the values keep the tns prefixes.
  EXPECT_EQ((std::vector<std::wstring>{L"<this>", L"<this>.Name", L"<this>.tns:Detail.tns:Name", L"<parent>.Other.X"}),
            values);
  // The prefix used by the added items is looked up in the WSDL entry's namespaces and written as
  // an xmlns declaration.
  EXPECT_EQ(L"xmlns:tns='urn:items'", map.NameSpaceInfo());
  // Every value reads back to its item.
  for (const NxdMapRow& row : map.Rows()) EXPECT_EQ(row.link, map.ResolveMapValue(map.GetRoot(), row.mapValue)) << row.mapValue;
  // A new root rebases the values.
  map.SetRootItem(Item(L"GetItemsResult.Items"));
  EXPECT_EQ(L"//*/Items", map.GetXPath());
  // With the root one level higher, Name needs the extra step Item, while X is now below the root
  // and loses its <parent>.
  EXPECT_EQ(L"<this>.Item.Name", map.Rows()[1].mapValue);
  EXPECT_EQ(L"<this>.Other.X", map.Rows()[3].mapValue);
  // The prefix of a qualified type names the items built after it.
  EXPECT_GE(map.FindItem(L"GetItemsResult.Items.Item.tns:Detail.tns:Name"), 0);
}

TEST_F(XPathMap, AllChildrenAreAddedInsteadOfTheirParent) {
  map.SetRootItem(Item(L"GetItemsResult.Items.Item"));
  int position = -1;
  // The last argument 1 adds the children in place of the item: Name, Kind and Detail, three rows
  // and none for Item.
  EXPECT_EQ(3, map.AddItemAsColumn(Item(L"GetItemsResult.Items.Item"), position, 1));
  ASSERT_EQ(3u, map.Rows().size());
  EXPECT_EQ(L"Kind", map.Rows()[1].id);
  // Inserted at a position, the rows stand together there.
  position = 1;
  ASSERT_EQ(1, map.AddItemAsColumn(Item(L"GetItemsResult.Items.Other.X"), position, 0));
  // The position is moved past the inserted row, from 1 to 2, so a further insertion would follow
  // it.
  EXPECT_EQ(2, position);
  EXPECT_EQ(L"X", map.Rows()[1].id);
}

TEST_F(XPathMap, UnknownMapValuesAreCountedAndTypesKept) {
  // Called for its effect: finding the item also makes it the root, as the next line checks.
  map.FindRootFromXPath(L"//*/Items/Item");
  ASSERT_GE(map.GetRoot(), 0);
  Qz_Dataset ds;
  ds.SetId(L"items");
  // An integer on purpose, although the schema says s:string, so that the check below can tell a
  // kept type from a derived one.
  Qz_ColInfo name(L"Name", QZ_COL_INT, 4);
  name.SetMapValue(L"<this>.Name");
  Qz_ColInfo lost(L"Lost", QZ_COL_STRING, 10);
  lost.SetMapValue(L"<this>.Missing");
  Qz_ColInfo up(L"Up", QZ_COL_STRING, 10);
  up.SetMapValue(L"<parent>");
  ds.AddColumn(name);
  ds.AddColumn(lost);
  ds.AddColumn(up);
  // Lost and Up count as unknown. All three rows are loaded all the same.
  EXPECT_EQ(2, map.LoadColumns(ds));
  EXPECT_EQ(0, map.Rows()[0].unknown);
  EXPECT_EQ(1, map.Rows()[1].unknown);
  EXPECT_EQ(1, map.Rows()[2].unknown) << "a value ending with <parent> reaches nothing";
  // Index 2 is the column Up; Name and Lost remain.
  map.DeleteRows({2});
  const Qz_Dataset out = map.BuildDataset(ds);
  ASSERT_EQ(2, out.GetNormalColCount());
  EXPECT_EQ(QZ_COL_INT, out.GetColInfo(L"Name")->GetType()) << "a mapped column keeps its type";
  EXPECT_EQ(Qz_WString(L"<this>.Missing"), out.GetColInfo(L"Lost")->GetMapValue()) << "kept as text";
  int position = -1;
  ASSERT_EQ(1, map.AddItemAsColumn(map.FindItem(L"GetItemsResult.Items.Other.X"), position, 0));
  // X is not in ds, so it has no type to keep and gets the default for new columns, a string of
  // 256.
  const Qz_Dataset again = map.BuildDataset(ds);
  EXPECT_EQ(QZ_COL_STRING, again.GetColInfo(L"X")->GetType());
  EXPECT_EQ(256, again.GetColInfo(L"X")->GetSize());
}

TEST(XPathMapDataObject, RepeatedLeavesAreMarkedAndAttributesMapWithAt) {
  NxdXPathMap map;
  ASSERT_EQ(1, map.BuildDataObjectTree(
                   L"<data><Row id=\"1\"><A>1</A></Row><Row id=\"2\"><A>2</A></Row><Leaf>x</Leaf><Leaf>y</Leaf></data>"));
  // The document element data is not an item; its children are the top items. The two Row elements
  // merge into one, and only the repeated Leaf, which has no children, gets the mark [].
  ASSERT_EQ(2u, map.TopItems().size());
  EXPECT_EQ(L"Row", map.Items()[map.TopItems()[0]].text);
  EXPECT_EQ(L"Leaf[]", map.Items()[map.TopItems()[1]].text);
  const int row = map.TopItems()[0];
  EXPECT_EQ(2u, map.Items()[row].children.size()) << "the attribute id and A, once";
  map.SetRootItem(row);
  EXPECT_EQ(L"//Row", map.GetXPath());
  int position = -1;
  ASSERT_EQ(1, map.AddItemAsColumn(map.FindItem(L"Row.id"), position, 0));
  // An attribute is joined with @ where an element would have a dot, but FindItem still takes the
  // dotted path Row.id.
  EXPECT_EQ(L"<this>@id", map.Rows()[0].mapValue);
  EXPECT_EQ(map.FindItem(L"Row.id"), map.ResolveMapValue(map.GetRoot(), L"<this>@id"));
  EXPECT_EQ(0, map.BuildDataObjectTree(L"<broken>"));
}
