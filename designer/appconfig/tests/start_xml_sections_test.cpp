// The Start XML sections of the global variable, external API, user colour
// and MDI editors and the domain file's edits: each section read, edited
// as the dialogs do and written back, compared with the XML it must give.
#include <gtest/gtest.h>
#include <qz/QzProject.h>
#include <qz/QzValue.h>
#include <qz/QzXml.h>

#include <cstring>
#include <filesystem>

#include "NxdDomainFile.h"
#include "NxdExtapiEdit.h"
#include "NxdGlobalVarEdit.h"
#include "NxdMdiEdit.h"
#include "NxdUserColorEdit.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;

// Returns the document even when the text fails to load, since an ASSERT can't be used in a
// function with a return value. The document owns the elements, so it must outlive every pointer
// taken from it.
std::unique_ptr<Qz_XmlDOM> Doc(const char* text) {
  std::unique_ptr<Qz_XmlDOM> doc(new Qz_XmlDOM(65001));
  EXPECT_TRUE(doc->LoadXML(Qz_Buffer(text, (int)strlen(text))));
  return doc;
}

// A null element gives "(none)", so a missing section shows up as a text difference and doesn't
// crash the test.
std::wstring Xml(const Qz_DOMElement* e) {
  if (!e) return L"(none)";
  Qz_DOMElemList one;
  one.Insert(0, *e);
  Qz_WString text;
  one.Save(text, 0, 1);
  return text.GetString();
}

// The element returned belongs to the document, so edits through it change the document directly.
Qz_DOMElement* Connect(Qz_XmlDOM& doc) { return doc.GetRootList().GetSafeItem(L"ConnectGroup"); }

// ----- global variables -----

TEST(GlobalVariables, RowsReadFromTheSection) {
  auto doc =
      Doc("<ConnectGroup><Variables><Var Id=\"a\" Type=\"Global\" Value=\"1\" Comment=\"first\"/>"
          "<Other Id=\"b\" Type=\"share\" Value=\"2\"/><Var Id=\"a\" Type=\"Share\" Value=\"9\" Comment=\"again\"/>"
          "</Variables></ConnectGroup>");
  std::vector<NxdGlobalVarRow> rows = NxdGlobalVarEdit::ReadRows(doc.get());
  // Three children give two rows. The child named "Other" counts as well, so it is not the tag
  // that decides, and rows stand in the order in which their Id first appears.
  ASSERT_EQ(2u, rows.size());
  // a repeated Id is one row: the later type, the first value and comment
  EXPECT_EQ(CString(L"a"), rows[0].id);
  EXPECT_EQ(CString(L"Share"), rows[0].type);
  EXPECT_EQ(CString(L"1"), rows[0].value);
  EXPECT_EQ(CString(L"first"), rows[0].comment);
  EXPECT_EQ(CString(L"b"), rows[1].id);
  EXPECT_EQ(CString(L"share"), rows[1].type);
  // The temporary document lives to the end of this statement only. That is enough here, because
  // the rows come back as a vector of their own.
  EXPECT_TRUE(NxdGlobalVarEdit::ReadRows(Doc("<ConnectGroup/>").get()).empty());
}

TEST(GlobalVariables, NamesAndDuplicates) {
  EXPECT_EQ(CString(L"Global0"), NxdGlobalVarEdit::DefaultName({}, L"Global"));
  // The lowest free number is taken and letter case is ignored, so "global0" and "Global1" leave
  // 2.
  EXPECT_EQ(CString(L"Global2"), NxdGlobalVarEdit::DefaultName({L"global0", L"Global1"}, L"Global"));
  int row = -1, other = -1;
  // Rows without a name yet are no duplicates of each other. Otherwise two fresh rows would
  // already count as a clash.
  EXPECT_FALSE(NxdGlobalVarEdit::FindDuplicate({L"a", L"", L"", L"b"}, &row, &other));
  // row gets the first of the two positions and other the later one: "Abc" at 1 and "aBC" at 3,
  // equal apart from letter case.
  ASSERT_TRUE(NxdGlobalVarEdit::FindDuplicate({L"x", L"Abc", L"y", L"aBC"}, &row, &other));
  EXPECT_EQ(1, row);
  EXPECT_EQ(3, other);
}

TEST(GlobalVariables, TheSectionWrittenAfterEdits) {
  struct Case {
    const char* start;
    const wchar_t* variables;
  } const cases[] = {
      {"<ConnectGroup><Variables><Var Id=\"old\"/></Variables><Menu/></ConnectGroup>",
       L"<Variables><Var Id=\"gUser\" Type=\"Global\" Value=\"guest\" Comment=\"\"/>"
       L"<Var Id=\"sCount\" Type=\"SHARE\" Value=\"\" Comment=\"c\"/></Variables>"},
      // a section that is not there yet is appended
      {"<ConnectGroup><Menu/></ConnectGroup>",
       L"<Variables><Var Id=\"gUser\" Type=\"Global\" Value=\"guest\" Comment=\"\"/>"
       L"<Var Id=\"sCount\" Type=\"SHARE\" Value=\"\" Comment=\"c\"/></Variables>"},
  };
  // The middle row has no Id and must be left out of the XML. The type "SHARE" is written just as
  // it stands, not brought to one spelling.
  const std::vector<NxdGlobalVarRow> rows = {
      {L"gUser", L"Global", L"guest", L""}, {L"", L"Global", L"dropped", L""}, {L"sCount", L"SHARE", L"", L"c"}};
  for (const Case& c : cases) {
    auto doc = Doc(c.start);
    // The old content is replaced and not merged: the "old" variable of the first case is gone
    // afterwards. A return of 1 means written, and 0, as for the null element below, means there
    // was nowhere to write.
    ASSERT_EQ(1, NxdGlobalVarEdit::WriteSection(Connect(*doc), rows));
    EXPECT_EQ(std::wstring(c.variables), Xml(Connect(*doc)->GetChildElement(L"Variables"))) << c.start;
  }
  // an empty grid still leaves an empty section
  auto doc = Doc("<ConnectGroup/>");
  ASSERT_EQ(1, NxdGlobalVarEdit::WriteSection(Connect(*doc), {}));
  EXPECT_NE(nullptr, Connect(*doc)->GetChildElement(L"Variables"));
  EXPECT_EQ(0, NxdGlobalVarEdit::WriteSection(nullptr, rows));
}

TEST(GlobalVariables, ShareInAnyCaseMakesASharedVariable) {
  Qz_PlatformGlobal global(L"");
  // Put in beforehand to show that applying the rows replaces the runtime's variables. If the old
  // ones stayed, the global count below would be 3 instead of 2.
  global.AddVariable(L"stale", L"1", 1);
  NxdGlobalVarEdit::ApplyToRuntime(
      &global,
      {{L"g", L"Global", L"1", L""}, {L"s", L"sHaRe", L"2", L""}, {L"", L"Share", L"x", L""}, {L"t", L"", L"3", L""}});
  // g and t are the two globals: a type that isn't "share" in some letter case counts as global, a
  // blank one included. The row without an Id goes into neither list.
  ASSERT_EQ(2, global.GetGlobalVarList()->GetCount());
  EXPECT_STREQ(L"g", global.GetGlobalVarList()->Id(0).GetString());
  EXPECT_STREQ(L"t", global.GetGlobalVarList()->Id(1).GetString());
  ASSERT_EQ(1, global.GetShareVarList()->GetCount());
  EXPECT_STREQ(L"s", global.GetShareVarList()->Id(0).GetString());
  EXPECT_STREQ(L"2", global.GetShareVarList()->GetSafeItem(0).ToString().GetString());
}

// ----- external APIs -----

TEST(ExternalApis, NamesAddsAndExactDeletes) {
  EXPECT_EQ(CString(L"Extapi2"), NxdExtapiEdit::DefaultName({L"Extapi0", L"EXTAPI1"}));
  auto doc =
      Doc("<ConnectGroup><EXTAPIS Kind=\"own\"><EXTAPI Name=\"A\" Version=\"1\" Extra=\"x\"/>"
          "<EXTAPI Name=\"a\" Version=\"1\"/><EXTAPI Version=\"2\"/></EXTAPIS><Menu/></ConnectGroup>");
  NxdExtapiEdit edit;
  edit.Load(doc.get());
  ASSERT_EQ(3, edit.GetCopy()->GetChildElementCount());
  Qz_DOMElement* lower = edit.GetCopy()->GetChildElement(1);
  // the entry of exactly that name goes, not the first of the name in
  // another case
  Qz_DOMElement probe(*lower);
  // The entry is handed over as a copy, so Remove has to find it by what it holds and not by its
  // address. The pointer lower must not be used after this, since its entry has been removed.
  EXPECT_EQ(1, edit.Remove(&probe));
  Qz_DOMElement* added = edit.Add(L"Extapi0");
  // The positions have moved up after the removal: 0 is still "A", 1 is now the entry that had no
  // name, and 2 is the added one. Apply sets Name and Version and leaves other attributes such as
  // Extra alone.
  NxdExtapiEdit::Apply(edit.GetCopy()->GetChildElement(0), L"Renamed", L"1");
  NxdExtapiEdit::Apply(edit.GetCopy()->GetChildElement(1), L"", L"2");
  ASSERT_NE(nullptr, added);
  // nothing reaches the document before Write
  EXPECT_EQ(3, Connect(*doc)->GetChildElement(L"EXTAPIS")->GetChildElementCount());
  ASSERT_EQ(1, edit.Write(doc.get()));
  // The section keeps its Kind attribute and its place before Menu. In the second entry Name comes
  // after Version, because it was missing and is added behind the attributes already there.
  EXPECT_EQ(std::wstring(L"<ConnectGroup><EXTAPIS Kind=\"own\"><EXTAPI Name=\"Renamed\" Version=\"1\" Extra=\"x\"/>"
                         L"<EXTAPI Version=\"2\" Name=\"\"/><EXTAPI Name=\"Extapi0\" Version=\"1000\"/></EXTAPIS>"
                         L"<Menu/></ConnectGroup>"),
            Xml(Connect(*doc)));
}

TEST(ExternalApis, ASectionThatIsNotThereIsAppendedLast) {
  auto doc = Doc("<ConnectGroup><Menu/></ConnectGroup>");
  NxdExtapiEdit edit;
  edit.Load(doc.get());
  // Adding works although the document has no such section, so Load must leave a usable copy
  // behind in that case too.
  edit.Add(NxdExtapiEdit::DefaultName({}));
  ASSERT_EQ(1, edit.Write(doc.get()));
  EXPECT_EQ(std::wstring(L"<ConnectGroup><Menu/><EXTAPIS><EXTAPI Name=\"Extapi0\" Version=\"1000\"/></EXTAPIS>"
                         L"</ConnectGroup>"),
            Xml(Connect(*doc)));
  // Without a ConnectGroup there is no place for the section, and the write is refused.
  EXPECT_EQ(0, edit.Write(Doc("<Other/>").get()));
}

// ----- user colours -----

TEST(UserColors, OnlyTheSetSlotsAreWrittenInSlotOrder) {
  auto doc = Doc("<ConnectGroup><UserColor User3=\"#FF0000\" Other=\"x\"/><Menu/></ConnectGroup>");
  // The array starts uninitialised, so Read has to fill each slot, with the default colour where
  // the XML sets none.
  DWORD colors[kNxdUserColorCount];
  NxdUserColorEdit::Read(doc.get(), nullptr, colors);
  EXPECT_EQ(GetColorValue(L"#FF0000"), colors[3]);
  EXPECT_EQ(QZ_COLOR_DEFAULT, colors[0]);
  // Setting a slot back to the default is how a colour is removed: User3 must be missing from the
  // XML. Slot 5 is set before slot 0 to show that the order written is that of the slots and not
  // that of the edits.
  colors[3] = QZ_COLOR_DEFAULT;
  colors[5] = RGB(0, 0x80, 0x40);
  colors[0] = RGB(1, 2, 3);
  ASSERT_EQ(1, NxdUserColorEdit::Write(doc.get(), colors));
  // The expected text is built with the library's own colour formatter, so this test checks slots
  // and order and doesn't fix how a colour is spelled. The section is written anew, which is why
  // the attribute Other is gone.
  const std::wstring expected = L"<UserColor User0=\"" + std::wstring(GetRGBColorValue(RGB(1, 2, 3)).GetString()) +
                                L"\" User5=\"" + GetRGBColorValue(RGB(0, 0x80, 0x40)).GetString() + L"\"/>";
  EXPECT_EQ(expected, Xml(Connect(*doc)->GetChildElement(L"UserColor")));
  for (DWORD& c : colors) c = QZ_COLOR_DEFAULT;
  // With each slot at the default the section stays in the document, only without attributes.
  ASSERT_EQ(1, NxdUserColorEdit::Write(doc.get(), colors));
  EXPECT_EQ(0, Connect(*doc)->GetChildElement(L"UserColor")->GetAttrCount());
}

TEST(UserColors, ReadingLeavesTheDocumentAloneAndTheRuntimeHearsEverySlot) {
  auto doc = Doc("<ConnectGroup><Menu/></ConnectGroup>");
  DWORD colors[kNxdUserColorCount];
  NxdUserColorEdit::Read(doc.get(), nullptr, colors);
  // Merely opening the editor must not add a section to a project that has none.
  EXPECT_EQ(nullptr, Connect(*doc)->GetChildElement(L"UserColor"));
  Qz_PlatformGlobal global(L"");
  // Slot 7 has a colour in the runtime but stands at the default in the array. It must be reset by
  // the apply. Passing on only the slots that are set would leave the old green in place.
  global.SetUserColor(7, L"#00FF00");
  colors[5] = RGB(10, 20, 30);
  NxdUserColorEdit::ApplyToRuntime(&global, colors);
  EXPECT_EQ(RGB(10, 20, 30), global.GetUserColor(5));
  EXPECT_EQ(QZ_COLOR_DEFAULT, global.GetUserColor(7));
  ASSERT_EQ(1, NxdUserColorEdit::Write(doc.get(), colors));
  EXPECT_EQ(std::wstring(L"<ConnectGroup><Menu/><UserColor User5=\"") + GetRGBColorValue(RGB(10, 20, 30)).GetString() +
                L"\"/></ConnectGroup>",
            Xml(Connect(*doc)));
}

// ----- MDI information and frames -----

const char kMdiStart[] =
    "<ConnectGroup><MDIInfo Title=\"true\"><Forms><Form Id=\"main\" Caption=\"x\" Left=\"1\"/><Form/>"
    "<Form Left=\"5\"/></Forms><Shortcuts><Shortcut Id=\"orders\" Key=\"F2\"/></Shortcuts></MDIInfo>"
    "<Menu/></ConnectGroup>";

// The Ids are in the form NewId takes to find a free number. They have to be collected anew after
// each change, as the list doesn't follow the tree.
std::vector<CString> Ids(const std::vector<Qz_DOMElement*>& nodes) {
  std::vector<CString> ids;
  for (Qz_DOMElement* n : nodes) ids.push_back(NxdMdiEdit::IdOf(n));
  return ids;
}

TEST(MdiInfo, NewFormsShortcutsVariablesAndDockBars) {
  auto doc = Doc(kMdiStart);
  NxdMdiEdit edit;
  ASSERT_EQ(1, edit.Load(doc.get(), 65001));
  // The flag picks the section: FALSE stands for MDIInfo with its forms and shortcuts, TRUE for
  // DockBars. Write takes the same flag.
  edit.Section(FALSE);
  Qz_DOMElement* forms = edit.Forms();
  // The Ids are read again in each round, otherwise each new form would be given MDIForm0.
  for (int i = 0; i < 3; ++i) {
    CString id = NxdMdiEdit::NewId(kMdiForms, Ids(NxdMdiEdit::Children(forms, kMdiForms)));
    ASSERT_NE(nullptr, NxdMdiEdit::AddChild(forms, kMdiForms, id));
  }
  // Only four Ids are listed although the start text also has two forms without one. Children
  // leaves such nodes out, so positions in its result are not positions in the XML.
  EXPECT_EQ((std::vector<CString>{L"main", L"MDIForm0", L"MDIForm1", L"MDIForm2"}),
            Ids(NxdMdiEdit::Children(forms, kMdiForms)));
  // NewId, Children and AddChild take the kind of the parent (kMdiForms), but DeleteChild takes
  // the kind of the child (kMdiForm). Letter case of the Id doesn't matter. The freed number is
  // the next one handed out, which is why MDIForm1 comes back below although MDIForm2 exists.
  ASSERT_EQ(1, NxdMdiEdit::DeleteChild(forms, kMdiForm, L"mdiform1"));
  EXPECT_EQ(CString(L"MDIForm1"), NxdMdiEdit::NewId(kMdiForms, Ids(NxdMdiEdit::Children(forms, kMdiForms))));
  EXPECT_EQ(CString(L"dockBar0"), NxdMdiEdit::NewId(kMdiFrames, {}));
  // a shortcut's first variable makes its "variables", the last one's
  // deletion takes it away again
  Qz_DOMElement* shortcut = NxdMdiEdit::Children(edit.Shortcuts(), kMdiShortcuts)[0];
  // Below a single shortcut the children are its variables, so the kind kMdiShortcut gives Ids
  // beginning with "Variable".
  CString var = NxdMdiEdit::NewId(kMdiShortcut, Ids(NxdMdiEdit::Children(shortcut, kMdiShortcut)));
  EXPECT_EQ(CString(L"Variable0"), var);
  ASSERT_NE(nullptr, NxdMdiEdit::AddChild(shortcut, kMdiShortcut, var));
  EXPECT_EQ(
      std::wstring(L"<Shortcut Id=\"orders\" Key=\"F2\"><variables><Var Id=\"Variable0\"/></variables></Shortcut>"),
      Xml(shortcut));
  ASSERT_EQ(1, NxdMdiEdit::DeleteChild(shortcut, kMdiVariable, L"Variable0"));
  EXPECT_EQ(std::wstring(L"<Shortcut Id=\"orders\" Key=\"F2\"/>"), Xml(shortcut));
  // Up to here the edits were made in the editor's own copy. This call puts the MDIInfo section
  // back into the document.
  ASSERT_EQ(1, edit.Write(doc.get(), FALSE));
  // the bare form went, the one with Left and no Id stayed, the section
  // kept its place
  EXPECT_EQ(std::wstring(L"<ConnectGroup><MDIInfo Title=\"true\"><Forms><Form Id=\"main\" Caption=\"x\" Left=\"1\"/>"
                         L"<Form Left=\"5\"/><Form Id=\"MDIForm0\"/><Form Id=\"MDIForm2\"/></Forms><Shortcuts>"
                         L"<Shortcut Id=\"orders\" Key=\"F2\"/></Shortcuts></MDIInfo><Menu/></ConnectGroup>"),
            Xml(Connect(*doc)));
}

TEST(MdiInfo, StoringANodeKeepsOnlyItsTableRowsAndNeedsAnId) {
  auto doc = Doc(kMdiStart);
  Qz_DOMElement* form = Connect(*doc)->GetChildElement(L"MDIInfo")->GetChildElement(L"Forms")->GetChildElement(0);
  // The values are matched to the table by position only: index 0 is the ID and index 11 is
  // OpenStyle. If a row is added to the table or moved, the indexes used below have to follow.
  const std::vector<MdiPropertyDef>& rows = NxdMdiEdit::Table(kMdiForm);
  ASSERT_EQ(12u, rows.size());
  std::vector<CString> values;
  for (const MdiPropertyDef& row : rows) values.push_back(NxdMdiEdit::StoredValue(form, row));
  EXPECT_EQ(CString(L"main"), values[0]);  // ID is read as Id
  values[0] = L"  main2 ";
  values[11] = L"Max";
  // The node's attributes are built anew from the table. Caption isn't in the form table and is
  // lost, Left is kept, Id comes back spelled ID as in the table, and the spaces around "main2"
  // are trimmed.
  ASSERT_EQ(1, NxdMdiEdit::StoreNode(form, kMdiForm, values));
  EXPECT_EQ(std::wstring(L"<Form ID=\"main2\" Left=\"1\" OpenStyle=\"Max\"/>"), Xml(form));
  values[0] = L"   ";
  // Only spaces count as no ID, since the value is trimmed before it is judged, and the store is
  // refused.
  EXPECT_EQ(0, NxdMdiEdit::StoreNode(form, kMdiForm, values));
  // the table sizes the grid shows
  EXPECT_EQ(7u, NxdMdiEdit::Table(kMdiInfo).size());
  EXPECT_EQ(8u, NxdMdiEdit::Table(kMdiShortcut).size());
  EXPECT_EQ(30u, NxdMdiEdit::Table(kMdiDockBar).size());
  EXPECT_STREQ(L"Title:Description:Status", NxdMdiEdit::Table(kMdiShortcuts)[8].defaultText);
}

TEST(MdiInfo, AProjectWithoutTheSectionsGetsThemAppended) {
  auto doc = Doc("<ConnectGroup><Menu/></ConnectGroup>");
  NxdMdiEdit edit;
  ASSERT_EQ(1, edit.Load(doc.get(), 65001));
  edit.Section(FALSE);
  // Nothing was added, yet the section is written with its two empty lists, Forms and Shortcuts.
  ASSERT_EQ(1, edit.Write(doc.get(), FALSE));
  Qz_DOMElement* bars = edit.Section(TRUE);
  NxdMdiEdit::AddChild(bars, kMdiFrames, L"dockBar0");
  // Each Write handles one section and appends it if it is missing, so the order of the two calls
  // gives the order in the XML: Menu, MDIInfo, DockBars.
  ASSERT_EQ(1, edit.Write(doc.get(), TRUE));
  EXPECT_EQ(std::wstring(L"<ConnectGroup><Menu/><MDIInfo><Forms></Forms><Shortcuts></Shortcuts></MDIInfo><DockBars>"
                         L"<DockBar Id=\"dockBar0\"/></DockBars></ConnectGroup>"),
            Xml(Connect(*doc)));
}

TEST(MdiInfo, FontTexts) {
  // The size is in points and becomes pixels at the given dpi: 10 * 96 / 72 = 13.3, so 13. It is
  // negative because Windows then takes it as the character height. Going back gives 13 * 72 / 96
  // = 9.75, which must be rounded to 10. Cutting it off would shrink the font by a point each time
  // it is edited.
  LOGFONTW lf = NxdMdiEdit::LogFontOf(L"Arial,10,Bold,Italic", 96);
  EXPECT_STREQ(L"Arial", lf.lfFaceName);
  EXPECT_EQ(-13, lf.lfHeight);
  EXPECT_EQ(CString(L"Arial,10,Bold,Italic"), NxdMdiEdit::FontText(lf, 96));
  // An empty text stands for the default font, tahoma at 9 points: 9 * 96 / 72 = 12 pixels.
  lf = NxdMdiEdit::LogFontOf(L"", 96);
  EXPECT_STREQ(L"tahoma", lf.lfFaceName);
  EXPECT_EQ(-12, lf.lfHeight);
  lf.lfUnderline = lf.lfStrikeOut = 1;
  EXPECT_EQ(CString(L"tahoma,9,UnderLine,StrikeOut"), NxdMdiEdit::FontText(lf, 96));
}

// ----- the domain file -----

TEST(DomainEdits, NewItemsDeletionsAndStoredRows) {
  shelltest::TempFolder folder(L"nxd_domain_edit");
  shelltest::WriteBytes(folder.path() / L"start.xml", "<ConnectGroup/>");
  NxdDomainFile domain;
  // The start file names no domain file, so Load gives 0. The root must be usable all the same, as
  // the items are added to it next.
  ASSERT_EQ(0, domain.Load((folder.path() / L"start.xml").wstring().c_str(), 65001));
  Qz_DOMElement* root = domain.GetRoot();
  Qz_DOMElement* a = NxdDomainFile::AddItem(root);
  Qz_DOMElement* b = NxdDomainFile::AddItem(root);
  EXPECT_EQ(CString(L"Domain0"), NxdDomainFile::IdOf(a));
  EXPECT_EQ(CString(L"Domain1"), NxdDomainFile::IdOf(b));
  // Ids only have to differ among siblings, so numbering starts again at 0 below each item.
  Qz_DOMElement* child = NxdDomainFile::AddItem(a);
  EXPECT_EQ(CString(L"Domain0"), NxdDomainFile::IdOf(child));
  // a sibling's id is taken, a sub-item's is not
  EXPECT_TRUE(NxdDomainFile::HasChildId(root, L"DOMAIN1", a));
  EXPECT_FALSE(NxdDomainFile::HasChildId(root, L"Domain0", a));
  // The position decides the attribute: 0 is id, 1 text, 3 visible, 5 type and 6 limit. Values
  // left empty are not written.
  CString values[8] = {L"Code", L"A code", L"", L"true", L"", L"string", L"4", L""};
  b->AddAttrStr(L"stray", L"x");
  // The stored row replaces all the attributes the item had. The stray one is gone, and the
  // earlier Id "Domain1" has given way to "Code".
  NxdDomainFile::StoreItem(b, values);
  EXPECT_EQ(std::wstring(L"<item id=\"Code\" text=\"A code\" visible=\"true\" type=\"string\" limit=\"4\"/>"), Xml(b));
  // The path joins the Ids from the top item down with dots and leaves out the root.
  EXPECT_EQ(CString(L"Domain0.Domain0"), NxdDomainFile::PathOf(child));
  // Takes a's child away, not a itself. With its last child gone, a must turn back into an empty
  // node, which is what lets it be saved as a single closed tag. The pointer child must not be
  // used after this.
  ASSERT_EQ(1, NxdDomainFile::DeleteItem(a, L"domain0"));
  EXPECT_EQ(QZ_NODE_EMPTY, a->GetType());
  const fs::path file = folder.path() / L"Domain.xml";
  ASSERT_EQ(1, domain.Save(file.wstring().c_str(), 65001));
  const std::string saved = shelltest::ReadBytes(file);
  EXPECT_NE(std::string::npos, saved.find("encoding=\"utf-8\"")) << saved;
  EXPECT_NE(std::string::npos, saved.find("<item Id=\"Domain0\"/>")) << saved;
}

TEST(DomainEdits, FindNextAndPreviousInTreeOrder) {
  auto doc =
      Doc("<domain><item id=\"A\" text=\"xaby\"><item id=\"B\" text=\"ab\"/></item><item id=\"C\" text=\"XABY\"/>"
          "<item id=\"D\" text=\"zab\"/></domain>");
  Qz_DOMElement* root = doc->GetRootList().GetItem(0);
  // The order is depth first with each parent before its children: A, B, C, D. The root itself
  // isn't in the list.
  std::vector<Qz_DOMElement*> order = NxdDomainFile::TreeOrder(root);
  ASSERT_EQ(4u, order.size());
  // Starting from the root gives the first hit of all. The text only has to contain the searched
  // part, so "xaby" matches "ab".
  EXPECT_EQ(order[0], NxdDomainFile::Find(root, root, L"text", L"ab", TRUE));
  EXPECT_EQ(order[1], NxdDomainFile::Find(root, order[0], L"text", L"ab", TRUE));
  EXPECT_EQ(order[3], NxdDomainFile::Find(root, order[1], L"text", L"ab", TRUE));  // not XABY
  EXPECT_EQ(order[1], NxdDomainFile::Find(root, order[3], L"text", L"ab", FALSE));
  // no wrap: the start itself when nothing follows
  EXPECT_EQ(order[3], NxdDomainFile::Find(root, order[3], L"text", L"ab", TRUE));
  // No item contains "q", so there is nothing to return. The call above gave back its start, which
  // does match.
  EXPECT_EQ(nullptr, NxdDomainFile::Find(root, order[2], L"text", L"q", TRUE));
}

TEST(DomainEdits, DomaininfoKeepsItsOtherAttributes) {
  auto doc = Doc("<ConnectGroup><Domaininfo Url=\"old.xml\" Own=\"1\"/></ConnectGroup>");
  // Unlike the user colours, this element is changed in place: Url is replaced where it stands,
  // Own is kept, and Ext and Version are added at the end.
  ASSERT_EQ(1, NxdDomainFile::WriteDomainInfo(doc.get(), L"C:\\p\\Domain.xml"));
  EXPECT_EQ(std::wstring(L"<Domaininfo Url=\"C:\\p\\Domain.xml\" Own=\"1\" Ext=\"xml\" Version=\"1000\"/>"),
            Xml(Connect(*doc)->GetChildElement(L"Domaininfo")));
  auto bare = Doc("<ConnectGroup><Menu/></ConnectGroup>");
  // A project without the element gets it as the last child, after Menu. The path is written as
  // given, and no file of that name is needed.
  ASSERT_EQ(1, NxdDomainFile::WriteDomainInfo(bare.get(), L"d.xml"));
  EXPECT_EQ(
      std::wstring(L"<ConnectGroup><Menu/><Domaininfo Url=\"d.xml\" Ext=\"xml\" Version=\"1000\"/></ConnectGroup>"),
      Xml(Connect(*bare)));
}

}  // namespace
