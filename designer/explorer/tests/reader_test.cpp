// The explorer's readers: the fixture project's form and Start XML read into
// item records, and the edge cases of columns, components, protocols,
// service layouts, MDI information, frames and web-service operations.
#include <gtest/gtest.h>
#include <qz/QzFile.h>
#include <qz/QzImage.h>
#include <qz/QzProject.h>
#include <qz/QzVariant.h>
#include <qz/QzScriptLib.h>
#include <qz/QzXml.h>

#include <string>

#include "NxdExplorerItems.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "model_test_util.h"

using modeltest::RecordingServices;
using shelltest::TempFolder;

namespace {

// "text:kind" of each item in depth-first order, nested in brackets.
std::wstring Dump(const NxdExplorerItem& item) {
  // The item passed in adds nothing of its own; the text covers its children and everything below
  // them. A space goes between siblings, so a node "a" of kind 3 holding x and y of kind 4 gives
  // "a:3[x:4 y:4]". An item without children gets no brackets.
  std::wstring out;
  for (const auto& child : item.children) {
    if (!out.empty()) out += L" ";
    out += std::wstring((LPCWSTR)child->text) + L":" + std::to_wstring(child->kind);
    if (!child->children.empty()) out += L"[" + Dump(*child) + L"]";
  }
  return out;
}

// Owns the parsed document. Find returns pointers into dom, so a Doc has to outlive each use of an
// element taken from it, including the element pointers that items keep. The constructors use
// EXPECT because gtest's ASSERT macros cannot be used in a constructor; after a failed load the
// test therefore still runs on.
struct Doc {
  Qz_XmlDOM dom;
  explicit Doc(const char* xml) { EXPECT_TRUE(dom.LoadXML(xml, (int)strlen(xml))) << xml; }
  explicit Doc(const std::filesystem::path& path) {
    Qz_Buffer bytes;
    EXPECT_GT(Qz_File::ReadFile(path.wstring().c_str(), bytes), 0);
    EXPECT_TRUE(dom.LoadXML(bytes));
  }
  // n counts the matching tags from zero: Find(L"Operation", 1) is the second Operation of the
  // document.
  const Qz_DOMElement* Find(LPCWSTR tag, int n = 0) const { return dom.FindTagRecurs(tag, n); }
};

// Gives each known tag its own index, so an expected image can be traced back: an Edit becomes 100
// + 2 = 102, and a Grid with datasets 100 + 5 + 60 = 165. Other tags, such as Static and Shape,
// answer -1 and stand for components without a registered image.
class FakeImages : public INxdComponentImages {
 public:
  int FindComponentImage(LPCWSTR tag) override {
    if (!_wcsicmp(tag, L"Edit")) return 2;
    if (!_wcsicmp(tag, L"Button")) return 1;
    if (!_wcsicmp(tag, L"Grid")) return 5;
    return -1;
  }
  int GetFirstComponentImage() override { return 100; }
  int GetBaseImageCount() override { return 60; }
};

// The order of the members matters, since they are built in the order declared: services needs the
// path of folder, and reader takes the address of images.
struct ReaderFixture {
  TempFolder folder{L"nxd_explorer_readers"};
  RecordingServices services{folder.str()};
  FakeImages images;
  NxdFormReader reader{&images};
};

TEST(ExplorerFormReader, FixtureFormItems) {
  ReaderFixture f;
  Doc form(modeltest::FixtureFolder() / L"forms" / L"main.xml");
  NxdExplorerItem root;
  NxdExplorerItem* group = root.Add(L"Main", kExpGroup);
  NxdExplorerItem* item = group->Add(L"main", kExpForm);
  ASSERT_EQ(f.reader.FillFormDatasets(item, form.Find(L"Datasets")), 1);
  ASSERT_EQ(f.reader.FillFormDataObjects(item, form.Find(L"DataObjects")), 1);
  ASSERT_EQ(f.reader.FillFormServiceObjects(item, form.Find(L"ServiceObjects")), 1);
  // Each fill makes its own folder below the form item, in the order of the calls. dsPivot has no
  // brackets because no columns are listed for it, yet the dataset itself still gets an item.
  EXPECT_EQ(Dump(*item), L"Datasets:3[dsOrders:4[ID:20 ITEM:20 PRICE:20] dsPivot:4] DataObjects:47[do1:48] "
                         L"ServiceObjects:49[ws1:50]");
  // A second fill empties the folder first; no element only finds it.
  ASSERT_EQ(f.reader.FillFormDatasets(item, form.Find(L"Datasets")), 1);
  ASSERT_EQ(f.reader.FillFormDataObjects(item, nullptr), 1);
  EXPECT_EQ(item->children.size(), 3u);
  // Two datasets and not four: the second fill did not append to the first one's items.
  EXPECT_EQ(item->children[0]->children.size(), 2u);
  EXPECT_EQ(f.reader.FillFormDatasets(nullptr, form.Find(L"Datasets")), 0);
  // The columns ID, ITEM and PRICE start with letters, so the column name warning tested below
  // must stay silent here.
  EXPECT_TRUE(f.services.printed.empty());

  NxdExplorerItem comps;
  // The element passed in is the container: the components below it are listed, not the element
  // itself. Nested containers such as Div1 become items with children of their own.
  ASSERT_EQ(f.reader.FillComponents(&comps, form.Find(L"Div")), 1);
  EXPECT_EQ(Dump(comps), L"Static1:6 Edit1:6 Div1:6[Button0:6]");
  NxdExplorerItem tab;
  ASSERT_EQ(f.reader.FillComponents(&tab, form.Find(L"Tab")), 1);
  EXPECT_EQ(Dump(tab), L"tab1:6[Static2:6] tab2:6[Edit2:6 Button1:6]");
  // Edit2 gets 100 + 2 = 102. Static2 below has no registered image; it is still listed and its
  // image stays -1.
  EXPECT_EQ(tab.children[1]->children[0]->image, 102);
  EXPECT_EQ(tab.children[0]->children[0]->image, -1);

  Doc orders(modeltest::FixtureFolder() / L"forms" / L"orders.xml");
  NxdExplorerItem nested;
  ASSERT_EQ(f.reader.FillComponents(&nested, orders.Find(L"Form")), 1);
  EXPECT_EQ(Dump(nested), L"DivOuter:6[TabInner:6[page1:6[DivDeep:6[EditDeep:6]]]]");
}

TEST(ExplorerFormReader, ColumnNameWarning) {
  ReaderFixture f;
  // The column "ok" sits one level deeper, inside <x>, to show that the search for colinfo goes
  // below the direct children. "1abc" and "9" both start with a digit, so two warnings are due.
  Doc ds("<Dataset Id=\"ds\"><Contents><colinfo id=\"1abc\"/><x><colinfo id=\"ok\"/></x><colinfo id=\"9\"/></Contents></Dataset>");
  NxdExplorerItem root;
  // The warning builds its path from these parents, so the whole chain is needed. The result is
  // Base::Main::ds: the group, the form and the dataset, with the "Datasets" folder left out.
  NxdExplorerItem* item = root.Add(L"Base", kExpGroup)->Add(L"Main", kExpForm2)->Add(L"Datasets", kExpDatasets)->Add(L"ds", kExpDataset);
  ASSERT_EQ(f.reader.FillDatasetColumns(item, ds.Find(L"Dataset")), 1);
  // A bad name causes a warning but no rejection; all three columns are listed.
  EXPECT_EQ(Dump(*item), L"1abc:20 ok:20 9:20");
  ASSERT_EQ(f.services.printed.size(), 2u);
  EXPECT_EQ(f.services.printed[0], L"Invalid Column name [Base::Main::ds : 1abc] - no numeric characters are allowed "
                                   L"as the first character of Column ID\n");
  // A global dataset: no form, no group.
  NxdExplorerItem global;
  // With no form above the folder, the path in the warning starts with "Global" instead of a group
  // and a form.
  NxdExplorerItem* gds = global.Add(L"Global Datasets", kExpDatasets, -1)->Add(L"ds", kExpDataset);
  ASSERT_EQ(f.reader.FillDatasetColumns(gds, ds.Find(L"Dataset")), 1);
  EXPECT_TRUE(f.services.Printed(L"[Global::ds : 1abc]"));
  EXPECT_EQ(f.reader.FillDatasetColumns(gds, nullptr), 0);
}

TEST(ExplorerFormReader, ComponentDatasetsAndContainers) {
  ReaderFixture f;
  Doc form(
      "<Form>"
      "<Grid Id=\"g1\" BindDataset=\"a\" InnerDataset=\"a\"/>"
      "<Grid Id=\"g2\" InnerDataset=\"b\" MenuDataset=\"b\"/>"
      "<Shape Id=\"s1\" BindDataset=\"c\"/>"
      "<Div Id=\"empty\"><Contents/></Div>"
      "</Form>");
  NxdExplorerItem root;
  ASSERT_EQ(f.reader.FillComponents(&root, form.Find(L"Form")), 1);
  // On g1, BindDataset and InnerDataset name the same dataset and give two items; duplicates are
  // not merged. On g2, the MenuDataset that repeats InnerDataset adds no second item.
  EXPECT_EQ(Dump(root), L"g1:6[a:4 a:4] g2:6[b:4] s1:6 empty:6");
  EXPECT_EQ(root.children[0]->image, 100 + 5 + 60);
  EXPECT_EQ(root.children[2]->image, -1);  // not registered: no datasets read
  NxdExplorerItem div;
  // An empty container is a success with nothing to list (1), while a missing element below is a
  // failure (0).
  EXPECT_EQ(f.reader.FillComponents(&div, form.Find(L"Div")), 1);
  EXPECT_TRUE(div.children.empty());
  EXPECT_EQ(f.reader.FillComponents(&div, nullptr), 0);
}

TEST(ExplorerFormReader, Protocols) {
  ReaderFixture f;
  Doc start(modeltest::FixtureFolder() / L"start.xml");
  NxdExplorerItem data;
  ASSERT_EQ(f.reader.FillProtocols(&data, &start.dom), 1);
  EXPECT_EQ(Dump(data), L"Protocols:13[http:14]");  // a module name with its ending is another kind

  Doc table(
      "<ConnectGroup><Protocols>"
      "<Protocol Id=\"h\" Name=\"qzhttpadp\"/><Protocol Id=\"skipped\"/><Protocol Id=\"d\" Name=\"VAZADODUDIZ320\"/>"
      "<Protocol Name=\"Other\"/><Protocol Id=\"h2\" Name=\"QzHttpAdp320\"/>"
      "</Protocols></ConnectGroup>");
  // data still holds the folder of the fixture, so this also checks that a refill replaces the old
  // entries. The protocol without a Name is left out; the one without an Id stays, with an empty
  // text. "qzhttpadp" and "QzHttpAdp320" both give kind 15, in spite of the different case and the
  // ending.
  ASSERT_EQ(f.reader.FillProtocols(&data, &table.dom), 1);
  EXPECT_EQ(Dump(data), L"Protocols:13[h:15 d:16 :14 h2:15]");
  // The value counts the listed entries and not the XML elements: h2 is the fifth Protocol element
  // but gets 3, because the skipped one takes no number.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(data.children[0]->children[i]->value, i);

  Doc none("<ConnectGroup><Protocols/></ConnectGroup>");
  // With no protocols to list the result is 0, but the folder is still emptied and kept, so no
  // entries of the former document remain.
  EXPECT_EQ(f.reader.FillProtocols(&data, &none.dom), 0);
  EXPECT_EQ(Dump(data), L"Protocols:13");
  EXPECT_EQ(f.reader.FillProtocols(&data, nullptr), 0);
}

TEST(ExplorerFormReader, ServiceLayout) {
  ReaderFixture f;
  Doc layout(
      "<Service Id=\"svc\"><Variables><Variable Id=\"v1\"/><Variable Id=\"v2\"/></Variables>"
      "<Dataset Id=\"in1\" io=\"INPUT\"><colinfo id=\"a\" type=\"STRING\" size=\"10\"/><colinfo id=\"b\" type=\"INT\" size=\"4\"/></Dataset>"
      "<Dataset io=\"input\"/>"
      "<Dataset Id=\"in2\" io=\"input\"/>"
      "</Service>");
  NxdExplorerItem svc;
  ASSERT_EQ(f.reader.FillServiceVariables(layout.Find(L"Service"), &svc), 1);
  // "INPUT" and "input" end up in the same folder, so the case of io does not matter. The dataset
  // without an Id is left out.
  ASSERT_EQ(f.reader.FillServiceDatasets(layout.Find(L"Service"), &svc), 1);
  EXPECT_EQ(Dump(svc), L"variables:8[v1:9 v2:9] input:3[in1:4[a:20 b:20] in2:4]");
  const NxdExplorerItem* in1 = svc.children[1]->children[0].get();
  // The item carries a dataset object besides its child items; its two columns come from the
  // colinfo elements a and b.
  ASSERT_TRUE(in1->dataset);
  EXPECT_EQ(in1->dataset->GetColCount(), 2);

  // An empty Variables element still gives the result 1 but makes no folder. Dataset x has no io
  // and is put under "output", and with no input dataset there is no "input" folder.
  Doc both("<Service><Variables/><Dataset Id=\"o\" io=\"output\"/><Dataset Id=\"x\"/></Service>");
  NxdExplorerItem svc2;
  ASSERT_EQ(f.reader.FillServiceVariables(both.Find(L"Service"), &svc2), 1);
  ASSERT_EQ(f.reader.FillServiceDatasets(both.Find(L"Service"), &svc2), 1);
  EXPECT_EQ(Dump(svc2), L"output:3[o:4 x:4]");
}

TEST(ExplorerFormReader, ScriptFunctions) {
  ReaderFixture f;
  Qz_Script script;
  script.Parse(L"function beta() {}\nfunction Alpha() {}\nfunction gamma() {}\n");
  NxdExplorerItem root;
  NxdExplorerItem* item = root.Add(L"common.js", kExpScript);
  // This leftover child must be gone after the fill, as the list is rebuilt and not extended.
  item->Add(L"stale", kExpFunction);
  // FALSE keeps the order of the source text; TRUE further down sorts by name, which moves Alpha
  // to the front.
  f.reader.FillScriptFunctions(item, script, FALSE);
  EXPECT_EQ(Dump(*item), L"beta:10 Alpha:10 gamma:10");
  NxdExplorerItem* child = item->children[0].get();
  // The call starts from a function item, and the list it belongs to is rebuilt. The test reads
  // the result through item afterwards and does not touch child again.
  f.reader.FillScriptFunctions(child, script, TRUE);  // reaches its script item
  EXPECT_EQ(Dump(*item), L"Alpha:10 beta:10 gamma:10");
}

TEST(ExplorerFormReader, PlainFileItems) {
  ReaderFixture f;
  modeltest::CopyFixture(f.folder.path() / L"p");
  std::filesystem::path root = f.folder.path() / L"p";
  shelltest::WriteBytes(root / L"forms" / L"notes.txt", "plain text");
  ProjectRecord project;
  project.m_strStartXml = (root / L"start.xml").wstring().c_str();
  Doc start(root / L"start.xml");
  Qz_AppGroup appGroup;
  // The file item's path is made from the start XML's folder and this group: notes.txt has to
  // resolve to forms/notes.txt under the project, as checked below.
  appGroup.SetAppGroup(949, 0x412, start.Find(L"AppGroup"));
  ProjectGroupItem group;
  group.m_strName = L"Main";
  group.m_strType = L"file";
  group.m_pProject = &project;
  group.m_pAppGroup = &appGroup;

  NxdExplorerItem parent;
  NxdExplorerItem* item = f.reader.AddFileItem(&group, L"notes.txt", &parent);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(Dump(parent), L"notes.txt:7");
  ASSERT_TRUE(item->file);
  EXPECT_EQ(item->file->m_pOwner, &group);
  // The tree text keeps the extension, "notes.txt", while the file record's name drops it.
  EXPECT_EQ(item->file->m_strName, L"notes");
  EXPECT_EQ(std::filesystem::path((LPCWSTR)item->file->m_strPath), root / L"forms" / L"notes.txt");
  EXPECT_FALSE(item->file->m_strFileTime.IsEmpty());

  // A file that cannot be read gives no item, just a message with the name cut before its
  // extension. The parent keeps its one child.
  EXPECT_EQ(f.reader.AddFileItem(&group, L"gone.htm", &parent), nullptr);
  ASSERT_EQ(f.services.printed.size(), 1u);
  EXPECT_EQ(f.services.printed[0], L"gone: file read error\n");
  EXPECT_EQ(parent.children.size(), 1u);
  // Without an application group the same readable file gives no item either, so callers must be
  // ready for null.
  group.m_pAppGroup = nullptr;
  EXPECT_EQ(f.reader.AddFileItem(&group, L"notes.txt", &parent), nullptr);
}

TEST(ExplorerGlobalReader, FixtureStartXml) {
  ReaderFixture f;
  Doc start(modeltest::FixtureFolder() / L"start.xml");
  NxdGlobalReader reader;
  NxdExplorerItem global;
  ASSERT_EQ(reader.FillMdiInfo(&global, &start.dom), 1);
  ASSERT_EQ(reader.FillFrames(&global, &start.dom), 1);
  ASSERT_EQ(reader.FillExtapis(&global, &start.dom), 1);
  EXPECT_EQ(Dump(global), L"MDI info.:24[Forms:25[main:26] Shortcuts:27[orders:28]] Frames:29[left:30] "
                          L"EXTAPIS:35[QzFixtureApi:36]");
  // Folders point to their elements inside start's document, which must therefore stay loaded
  // while the tree is in use.
  EXPECT_EQ(global.children[0]->element, start.Find(L"MDIInfo"));
  EXPECT_EQ(global.children[0]->children[1]->element, start.Find(L"Shortcuts"));
  // The global script after "Global Datasets", replacing an older one.
  EXPECT_EQ(reader.FillGlobalScript(&global, &start.dom, L"start.xml"), 0);  // no datasets folder yet
  global.InsertAt(0, L"Global Datasets", kExpDatasets, -1);
  // The old script is placed last on purpose: the fill must remove it and put the new one straight
  // after the datasets folder, at index 1.
  global.Add(L"script", kExpScript)->Add(L"stale", kExpFunction);
  ASSERT_EQ(reader.FillGlobalScript(&global, &start.dom, L"start.xml"), 1);
  EXPECT_EQ(Dump(global), L"Global Datasets:3 script:7[App_OnLoad:10 App_OnClosing:10] MDI info.:24[Forms:25[main:26] "
                          L"Shortcuts:27[orders:28]] Frames:29[left:30] EXTAPIS:35[QzFixtureApi:36]");
  ASSERT_TRUE(global.children[1]->script);
  EXPECT_TRUE(global.children[1]->script->HasFunction(L"App_OnClosing"));
  // The later index goes first. Removing index 0 first would move the script to 0, and index 1
  // would then be the MDI branch.
  global.Remove(global.children[1].get());
  global.Remove(global.children[0].get());
  // Filling again replaces the branches in place.
  ASSERT_EQ(reader.FillMdiInfo(&global, &start.dom), 1);
  EXPECT_EQ(global.children.size(), 3u);
}

// The Global object folders come from the runtime global's lists; their
// sections are found where the global finds them, and a Start XML without
// a section gives an empty folder and the result 0.
TEST(ExplorerGlobalReader, GlobalObjectFolders) {
  // DataObjects stands first in the XML, yet the expected tree starts with the datasets: the order
  // of the folders follows the fill calls.
  const char kSections[] =
      "<DataObjects><DataObject ID=\"do1\"/></DataObjects><ServiceObjects><ServiceObject ID=\"ws1\"/>"
      "</ServiceObjects><Datasets><Dataset Id=\"ds1\"><Contents><colinfo id=\"A\"/></Contents></Dataset></Datasets>";
  const struct {
    const char* name;
    std::string xml;
    int result;
    const wchar_t* dump;
  } cases[] = {
      {"children", std::string("<ConnectGroup>") + kSections + "</ConnectGroup>", 1,
       L"Global Datasets:3[ds1:4[A:20]] Global DataObjects:47[do1:48] Global ServiceObjects:49[ws1:50]"},
      {"nested", std::string("<ConnectGroup><Groups>") + kSections + "</Groups></ConnectGroup>", 1,
       L"Global Datasets:3[ds1:4[A:20]] Global DataObjects:47[do1:48] Global ServiceObjects:49[ws1:50]"},
      {"none", "<ConnectGroup><Menu/></ConnectGroup>", 0,
       L"Global Datasets:3 Global DataObjects:47 Global ServiceObjects:49"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Doc start(c.xml.c_str());
    Qz_PlatformGlobal g(L"");
    // This has to come before the fills, since they list what the global has read from the
    // section.
    g.SetGlobalSection(start.Find(L"ConnectGroup"));
    NxdGlobalReader reader;
    NxdExplorerItem root;
    const Qz_DOMElement* datasets = NxdGlobalReader::GlobalSection(&start.dom, L"Datasets");
    EXPECT_EQ(datasets, start.Find(L"Datasets"));
    EXPECT_EQ(reader.FillGlobalDatasets(&root, &g, datasets), c.result);
    EXPECT_EQ(reader.FillDataObjects(&root, &g, NxdGlobalReader::GlobalSection(&start.dom, L"DataObjects")), c.result);
    EXPECT_EQ(reader.FillServiceObjects(&root, &g, NxdGlobalReader::GlobalSection(&start.dom, L"ServiceObjects")),
              c.result);
    EXPECT_EQ(Dump(root), c.dump);
    // In the "none" case both sides are null: the folder exists but has no element behind it.
    EXPECT_EQ(root.children[1]->element, start.Find(L"DataObjects"));
  }
}

TEST(ExplorerGlobalReader, MdiFramesEdgeCases) {
  ReaderFixture f;
  NxdGlobalReader reader;
  Doc none("<ConnectGroup><AppGroups/></ConnectGroup>");
  NxdExplorerItem global;
  EXPECT_EQ(reader.FillMdiInfo(&global, &none.dom), 0);
  EXPECT_EQ(Dump(global), L"MDI info.:24");

  // Shortcuts stands before Forms here, yet the tree shows Forms first. Entries without an Id and
  // entries with a foreign tag (Other, Menu, Bar) are left out.
  Doc doc(
      "<ConnectGroup><MDIInfo><Shortcuts>"
      "<Shortcut Id=\"s1\"><Keys><Key Id=\"k1\"/><Key Id=\"k2\"/></Keys></Shortcut><Shortcut/><Other Id=\"o\"/>"
      "</Shortcuts><Forms><Form Id=\"f1\"/><Form/><Menu Id=\"m\"/></Forms></MDIInfo>"
      "<DockBars><DockBar/><DockBar Id=\"b\"/><Bar Id=\"c\"/></DockBars></ConnectGroup>");
  ASSERT_EQ(reader.FillMdiInfo(&global, &doc.dom), 1);
  ASSERT_EQ(reader.FillFrames(&global, &doc.dom), 1);
  EXPECT_EQ(Dump(global), L"MDI info.:24[Forms:25[f1:26] Shortcuts:27[s1:28[k1:9 k2:9]]] Frames:29[b:30]");
  // Shortcut entries share kind 9 with variables, so the marker is what tells them apart.
  EXPECT_EQ(global.children[0]->children[1]->children[0]->children[0]->marker, kExpShortcutEntryMark);

  Doc shortcutsOnly("<ConnectGroup><MDIInfo><Other/><Shortcuts><Shortcut Id=\"s\"/></Shortcuts></MDIInfo></ConnectGroup>");
  NxdExplorerItem g2;
  NxdExplorerItem* mdi = g2.Add(L"MDI info.", kExpMdiInfo, -1);
  // A branch from an earlier fill: the new document has no Forms element, so this folder must
  // disappear and not merely be emptied.
  mdi->Add(L"left over", kExpMdiForms, -1);
  ASSERT_EQ(reader.FillMdiInfo(&g2, &shortcutsOnly.dom), 1);
  EXPECT_EQ(Dump(g2), L"MDI info.:24[Shortcuts:27[s:28]]");
  EXPECT_EQ(reader.FillFrames(nullptr, &doc.dom), 0);
}

TEST(ExplorerGlobalReader, WebServiceOperations) {
  NxdGlobalReader reader;
  Doc doc(
      "<Service>"
      "<Operation Name=\"Login\"><input Name=\"user\" Type=\"string\"/><output Name=\"token\" Type=\"Ticket\" complex=\"1\"/>"
      "<param Name=\"flag\" Type=\"int\" iotype=\"1\"/></Operation>"
      "<Operation Name=\"Ping\"/>"
      "<Type Name=\"Color\" enum=\"1\"><member Name=\"red\" Type=\"int\"/></Type>"
      "<Type Name=\"Pair\"><member Name=\"left\" Type=\"Pair\" complex=\"2\"/></Type>"
      "</Service>");
  NxdExplorerItem root;
  ASSERT_NE(reader.AddWebServiceOperationItem(&root, kExpOperation, doc.Find(L"Operation", 0)), nullptr);
  ASSERT_NE(reader.AddWebServiceOperationItem(&root, kExpOperation, doc.Find(L"Operation", 1)), nullptr);
  NxdExplorerItem* color = reader.AddWebServiceOperationItem(&root, kExpComplex, doc.Find(L"Type", 0));
  NxdExplorerItem* pair = reader.AddWebServiceOperationItem(&root, kExpComplex, doc.Find(L"Type", 1));
  // A param with iotype 1 is listed under "input" and marked "(i/o)". A complex value such as
  // token gets kind 45 instead of 40. Ping shows that both folders are made even without
  // parameters. Pair's member has Pair itself as its type and stays a leaf, so a type that
  // contains itself does not recurse.
  EXPECT_EQ(Dump(root),
            L"Login ():39[input:42[user    string:40 flag    int (i/o):40] output:43[token    Ticket:45]] "
            L"Ping ():39[input:42 output:43] Color:45[red    int:40] Pair:45[left    Pair:45]");
  // An enumeration has the same kind as other types, 45; the image is what sets it apart.
  EXPECT_EQ(color->image, kExpEnumImage);
  EXPECT_EQ(pair->image, -1);
  EXPECT_EQ(reader.AddWebServiceOperationItem(&root, kExpOperation, nullptr), nullptr);
}

TEST(ExplorerGlobalReader, VariablesImagesAndStyles) {
  NxdGlobalReader reader;
  NxdExplorerItem global;
  Qz_VariableList globals, shared;
  globals.AddStr(L"gUser", L"a");
  globals.AddStr(L"gMode", L"b");
  shared.AddStr(L"sCount", L"1");
  ASSERT_EQ(reader.FillGlobalVariables(&global, &globals, &shared), 1);
  ASSERT_EQ(reader.FillGlobalVariables(&global, &globals, &shared), 1);  // refilled in place
  EXPECT_EQ(Dump(global), L"Global Variables:8[gUser:9 gMode:9 sCount:9]");
  const NxdExplorerItem* vars = global.children[0].get();
  // The value is the position within the variable's own list, so it starts again at 0 for sCount.
  // Marker and value are needed together to find a variable: gMode is entry 1 of the globals,
  // sCount entry 0 of the shared ones.
  EXPECT_EQ(vars->children[1]->value, 1);
  EXPECT_EQ(vars->children[1]->marker, kExpGlobalVariableMark);
  EXPECT_EQ(vars->children[2]->value, 0);
  EXPECT_EQ(vars->children[2]->marker, kExpSharedVariableMark);

  // The fixture's image resource, then IDs b, a, C in that order.
  Qz_Buffer block;
  ASSERT_GT(Qz_File::ReadFile((modeltest::FixtureFolder() / L"res" / L"images.res").wstring().c_str(), block), 0);
  Qz_ImageItemList images;
  ASSERT_EQ(images.SetStream(block), 2);
  ASSERT_EQ(reader.FillImages(&global, &images), 1);
  EXPECT_EQ(Dump(*global.children[1]), L"Dot:12 logo:12");
  Qz_ImageItemList abc;
  for (const wchar_t* id : {L"b", L"a", L"C"}) abc.Add(Qz_ImageItem(id, id, Qz_Buffer()));
  ASSERT_EQ(reader.FillImages(&global, &abc), 1);
  const NxdExplorerItem* folder = global.children[1].get();
  // The refill also switched the folder from images to abc. Folder and items hold plain pointers
  // into the list, so the list must outlive the tree's use of them.
  EXPECT_EQ(folder->object, &abc);
  // Sorted without regard to case, although b was added first; an order by character code would
  // put C in front.
  EXPECT_EQ(Dump(*folder), L"a:12 b:12 C:12");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(folder->children[i]->value, i);
    EXPECT_EQ(folder->children[i]->object, abc.GetItem(folder->children[i]->text));
  }
  EXPECT_EQ(reader.FillImages(&global, nullptr), 0);

  Doc styleDoc("<Styles><Style ID=\"Default\" Font=\"Tahoma,9\"/><Style ID=\"Dark\"/></Styles>");
  Qz_StyleTemplateList styles;
  for (int i = 0; i < 2; ++i) {
    Qz_StyleTemplate t;
    ASSERT_EQ(t.Set(styleDoc.Find(L"Style", i)), 1);
    styles.Add(t);
  }
  ASSERT_EQ(reader.FillStyleTemplates(&global, &styles), 1);
  // Unlike the images, styles keep the order of their list; sorted by name, Dark would come before
  // Default.
  EXPECT_EQ(Dump(*global.children[2]), L"Default:22 Dark:22");
  EXPECT_EQ(global.children[2]->children[1]->object, styles.GetSafeItem(1));
}

}  // namespace
