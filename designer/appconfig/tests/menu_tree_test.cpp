// The application's menu section: tree texts and separators, new items
// and their places, fields stored into items (the Id's name check), removal
// of the bound item, and the section written back into the document.
#include <gtest/gtest.h>
#include <qz/QzXml.h>

#include <cstring>

#include "NxdMenuTree.h"
#include "NxdShellUtil.h"
#include "model_test_util.h"

namespace {

// The menu stands between two other elements so that a write can be checked for keeping its place.
// "Gap" and "Empty" have an empty text, and "Sep1" has none at all.
const char kStart[] =
    "<ConnectGroup><Variables/><Menu Version=\"1\">"
    "<Item Id=\"File\" Text=\"&amp;File\"><Item Id=\"Open\" Text=\"Open\" url=\"Main::orders\" Enable=\"true\"/>"
    "<Item Text=\"-\"/><Item Id=\"Gap\" Text=\"\"/><Item Id=\"Sep1\" Separator=\"true\"/></Item>"
    "<Item Id=\"Help\" Text=\"Help\" url=\"Web::help\"/><Item Id=\"Empty\" Text=\"\"/></Menu><After/></ConnectGroup>";

std::unique_ptr<Qz_XmlDOM> Doc(const char* text) {
  std::unique_ptr<Qz_XmlDOM> doc(new Qz_XmlDOM(65001));
  EXPECT_TRUE(doc->LoadXML(Qz_Buffer(text, (int)strlen(text))));
  return doc;
}

// The element is saved through a list holding just it. The result is compared as text, so the
// order of the attributes counts.
std::wstring Xml(const Qz_DOMElement* e) {
  Qz_DOMElemList one;
  one.Insert(0, *e);
  Qz_WString text;
  one.Save(text, 0, 1);
  return text.GetString();
}

TEST(MenuTree, TreeTextsAndSeparators) {
  // A text of "-" makes a separator unless the Separator attribute says "false"; a missing or
  // empty attribute does not prevent it. The dashes alone prove nothing: an item without a Text
  // attribute shows them too, and so does an empty text, but that only at the top level.
  struct Case {
    const char* item;
    BOOL top;
    const wchar_t* text;
    BOOL separator;
  } cases[] = {
      {"<Item Text=\"Open\"/>", FALSE, L"Open", FALSE},
      {"<Item Text=\"-\"/>", FALSE, L"--------", TRUE},
      {"<Item Text=\"-\" Separator=\"TRUE\"/>", FALSE, L"--------", TRUE},
      {"<Item Text=\"-\" Separator=\"\"/>", FALSE, L"--------", TRUE},
      {"<Item Text=\"-\" Separator=\"false\"/>", FALSE, L"-", FALSE},
      {"<Item Id=\"x\"/>", FALSE, L"--------", FALSE},
      {"<Item Text=\"\"/>", FALSE, L"", FALSE},
      {"<Item Text=\"\"/>", TRUE, L"--------", FALSE},
      {"<Item Id=\"x\"/>", TRUE, L"--------", FALSE},
  };
  for (const Case& c : cases) {
    auto doc = Doc(c.item);
    Qz_DOMElement* item = doc->GetRootList().GetItem(0);
    EXPECT_STREQ(c.text, NxdMenuTree::TreeText(item, c.top)) << c.item;
    EXPECT_EQ(c.separator, NxdMenuTree::IsSeparator(item)) << c.item;
  }
}

TEST(MenuTree, NewItemsTheirNamesAndPlaces) {
  NxdMenuTree menu;
  auto doc = Doc("<ConnectGroup/>");
  ASSERT_TRUE(menu.Load(doc.get()));
  // A null parent means the top level, and a null second argument puts the item at the end.
  Qz_DOMElement* first = menu.Add(nullptr, nullptr);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(L"<Item Id=\"999\" Text=\"NewMenu0\" url=\"\" Enable=\"true\"/>", Xml(first));
  Qz_DOMElement* child = menu.Add(first, nullptr);
  EXPECT_STREQ(L"NewMenu1", child->GetAttrStr(L"Text").GetString());
  // The item had an empty url when it was created; adding its first child takes the attribute
  // away.
  EXPECT_EQ(nullptr, first->GetAttrItem(L"url")) << "a parent has no url";
  Qz_DOMElement* second = menu.Add(nullptr, nullptr);
  Qz_DOMElement* between = menu.Add(nullptr, first);  // after the first item
  // The number follows the names in use, not the position: 0, 1 and 2 are taken by then, so the
  // item placed second is called NewMenu3.
  EXPECT_STREQ(L"NewMenu3", between->GetAttrStr(L"Text").GetString());
  ASSERT_EQ(3, NxdMenuTree::ChildCount(menu.GetRoot()));
  EXPECT_EQ(first, NxdMenuTree::ChildAt(menu.GetRoot(), 0));
  EXPECT_EQ(between, NxdMenuTree::ChildAt(menu.GetRoot(), 1));
  EXPECT_EQ(second, NxdMenuTree::ChildAt(menu.GetRoot(), 2));
  // a name taken anywhere (letter case aside) is skipped
  child->AddAttrStr(L"Text", L"newmenu1");
  EXPECT_STREQ(L"NewMenu4", menu.Add(child, nullptr)->GetAttrStr(L"Text").GetString());
  child->AddAttrStr(L"Text", L"Renamed");
  // The lowest free number is used: 0, 2, 3 and 4 are taken, and the renaming has just freed 1.
  EXPECT_STREQ(L"NewMenu1", menu.Add(nullptr, nullptr)->GetAttrStr(L"Text").GetString());
}

TEST(MenuTree, FieldsStoredIntoItems) {
  modeltest::RecordingServices services(L"C:\\");
  auto doc = Doc(kStart);
  NxdMenuTree menu;
  ASSERT_TRUE(menu.Load(doc.get()));
  Qz_DOMElement* file = NxdMenuTree::ChildAt(menu.GetRoot(), 0);
  Qz_DOMElement* open = NxdMenuTree::ChildAt(file, 0);
  NxdMenuFields f = NxdMenuTree::FieldsOf(open);
  EXPECT_STREQ(L"Main::orders", f.url);
  EXPECT_TRUE(f.enable);
  // The rows change the same item one after another. After a refused Id the item must still read
  // as the first row left it, so a refusal stores none of the fields. A leading digit is accepted.
  struct Case {
    const wchar_t* id;
    BOOL separator;
    int stored;
    const wchar_t* xml;
  } cases[] = {
      {L"1File", FALSE, 1, L"<Item Id=\"1File\" Text=\"Open\" url=\"Main::orders\" Enable=\"false\" Separator=\"false\"/>"},
      {L"my id", FALSE, 0, L"<Item Id=\"1File\" Text=\"Open\" url=\"Main::orders\" Enable=\"false\" Separator=\"false\"/>"},
      {L"a#b", FALSE, 0, L"<Item Id=\"1File\" Text=\"Open\" url=\"Main::orders\" Enable=\"false\" Separator=\"false\"/>"},
      {L"Open", TRUE, 1, L"<Item Text=\"-\" Separator=\"true\"/>"},
  };
  for (const Case& c : cases) {
    // Starts from the fields read before the first row, so the text and url stay the original ones
    // throughout.
    NxdMenuFields g = f;
    g.id = c.id;
    g.enable = FALSE;
    g.separator = c.separator;
    EXPECT_EQ(c.stored, menu.Apply(open, g, 65001, kNameNoSpecial | kNameNoDoubleByte)) << c.id;
    // In the last row the item turns into a separator: Id, url and Enable are dropped, although an
    // Id was given, and the text becomes "-".
    EXPECT_EQ(c.xml, Xml(open)) << c.id;
  }
  EXPECT_TRUE(services.Printed(L"No special characters as a part of Id"));
  // a parent's url is never written
  NxdMenuFields parent = NxdMenuTree::FieldsOf(file);
  // The item has children, so the url given here must be left out without making the call fail.
  parent.url = L"ignored";
  ASSERT_EQ(1, menu.Apply(file, parent, 65001, kNameNoSpecial));
  EXPECT_EQ(nullptr, file->GetAttrItem(L"url"));
}

// Two siblings of one text are removed each by its own element; OK writes
// every item, also those without text, and leaves the rest of the document.
TEST(MenuTree, WrittenBackIntoTheDocument) {
  auto doc = Doc(kStart);
  NxdMenuTree menu;
  ASSERT_TRUE(menu.Load(doc.get()));
  Qz_DOMElement* a = menu.Add(nullptr, nullptr);
  Qz_DOMElement* b = menu.Add(nullptr, nullptr);
  a->AddAttrStr(L"Text", L"Same");
  b->AddAttrStr(L"Text", L"Same");
  // Setting an attribute that exists replaces its value, here the default Id 999. It also tells
  // the remaining item from the removed one, as both have the same text.
  b->AddAttrStr(L"Id", L"second");
  // Frees the item from the menu by its element; a is not used after this.
  ASSERT_TRUE(menu.Remove(a));
  EXPECT_FALSE(menu.Remove(nullptr));
  ASSERT_TRUE(menu.Write(doc.get()));
  // Looked up after the write, so the check reads what the document now holds.
  Qz_DOMElement* connect = doc->FindTagRecurs(L"ConnectGroup");
  EXPECT_EQ(
      L"<Menu Version=\"1\"><Item Id=\"File\" Text=\"&amp;File\"><Item Id=\"Open\" Text=\"Open\" url=\"Main::orders\" "
      L"Enable=\"true\"/><Item Text=\"-\"/><Item Id=\"Gap\" Text=\"\"/><Item Id=\"Sep1\" Separator=\"true\"/></Item>"
      L"<Item Id=\"Help\" Text=\"Help\" url=\"Web::help\"/><Item Id=\"Empty\" Text=\"\"/>"
      L"<Item Id=\"second\" Text=\"Same\" url=\"\" Enable=\"true\"/></Menu>",
      Xml(connect->GetChildElement(L"Menu")));
  EXPECT_EQ(3, connect->GetChildElementCount()) << "Variables, Menu, After";
  EXPECT_STREQ(L"After", connect->GetChildElement(2)->GetTag().GetString());

  // a document without a menu gets one; one without ConnectGroup takes none
  auto bare = Doc("<ConnectGroup/>");
  // The items loaded from the first document can be written into another one; its ConnectGroup
  // gets a new Menu element.
  ASSERT_TRUE(menu.Write(bare.get()));
  EXPECT_NE(nullptr, bare->FindTagRecurs(L"Menu"));
  auto foreign = Doc("<Other/>");
  // Both directions need a ConnectGroup element and report failure without one.
  EXPECT_FALSE(menu.Write(foreign.get()));
  EXPECT_FALSE(menu.Load(foreign.get()));
}

}  // namespace
