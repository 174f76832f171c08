// The project explorer bar and its trees: the fixture project's four trees
// as records, the form-item texts and folder rules, the platform
// notifications, and a real bar window opening, closing (with the check-in
// question of a source-control adaptor) and reopening a copy of the fixture.
#include <gtest/gtest.h>

#include <functional>

#include <NxdScmAdp.h>
#include <VqTestSupport.h>
#include <qz/QzFile.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include <chrono>
#include <fstream>
#include <map>
#include <vector>
#include <string>

#include "NxdBarProject.h"
#include "bar_test_hosts.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdProjectTrees.h"
#include "NxdStartXml.h"
#include "NxdTreeModel.h"
#include "model_test_util.h"

using modeltest::RecordingServices;
using shelltest::TempFolder;

namespace {

// MFC's frame and control classes find their application object through AfxGetApp, so a test
// program that creates a CFrameWnd needs a CWinApp of its own.
class CBarTestApp : public CWinApp {
 public:
  CBarTestApp() : CWinApp(L"NxdBarTests") {}
};
// Built during static initialisation, before the first test runs. The CWinApp constructor
// registers the object with MFC, so nothing needs to call a method on it here.
CBarTestApp theApp;

// Limit handed to each PumpUntil wait on a project load. Loads finish after the starting call has
// returned, so the tests wait for a condition instead of checking at once.
const DWORD kLoadTimeoutMs = 15000;

// Writes the children of the item, not the item itself, as "text:kind" parted by blanks, with
// deeper levels in brackets. Depth is the number of levels written: with depth 2 a group "Main" of
// kind 0 holding a form "main" of kind 1 gives "Main:0[main:1]".
std::wstring Dump(const NxdExplorerItem& item, int depth) {
  std::wstring out;
  for (const auto& child : item.children) {
    if (!out.empty()) out += L" ";
    out += std::wstring((LPCWSTR)child->text) + L":" + std::to_wstring(child->kind);
    // Brackets appear when there are children and levels left to write. A folder without children
    // and one cut off by the depth therefore look alike; a test that must tell them apart has to
    // ask for a deeper dump.
    if (depth > 1 && !child->children.empty()) out += L"[" + Dump(*child, depth - 1) + L"]";
  }
  return out;
}

// The same dump of a tree view's items.
std::wstring DumpTree(CNxdTreeView* tree, HTREEITEM parent, int depth) {
  std::wstring out;
  // Called with TVI_ROOT this walks the top-level items. The format has to stay equal to Dump's,
  // because the same expected strings are used for the builder's model and for the filled window.
  for (HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetSiblingItem(c, FALSE)) {
    if (!out.empty()) out += L" ";
    out += std::wstring((LPCWSTR)tree->GetItemText(c)) + L":" + std::to_wstring(tree->GetItemKind(c));
    if (depth > 1 && tree->GetChildItem(c)) out += L"[" + DumpTree(tree, c, depth - 1) + L"]";
  }
  return out;
}

// Every level: text, kind, "+" when expanded, children.
std::wstring DumpAll(const NxdExplorerItem& item) {
  std::wstring out;
  for (const auto& child : item.children) {
    if (!out.empty()) out += L" ";
    // The "+" stands after the kind and before the bracket, so an expanded folder with children
    // reads "Components:5+[...". The refill tests search for just that piece.
    out += std::wstring((LPCWSTR)child->text) + L":" + std::to_wstring(child->kind) + (child->expanded ? L"+" : L"");
    if (!child->children.empty()) out += L"[" + DumpAll(*child) + L"]";
  }
  return out;
}

// The window's side of the comparison: its result is compared character by character with DumpAll
// of a model, so a change to one format must be made in both.
std::wstring DumpAllTree(CNxdTreeView* tree, HTREEITEM parent) {
  std::wstring out;
  for (HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetSiblingItem(c, FALSE)) {
    if (!out.empty()) out += L" ";
    // The state is masked with TVIS_EXPANDED before the choice, since the returned bits may hold
    // other states as well. The mask binds tighter than the conditional operator, so no further
    // parentheses are needed.
    out += std::wstring((LPCWSTR)tree->GetItemText(c)) + L":" + std::to_wstring(tree->GetItemKind(c)) +
           (tree->GetItemStateBits(c, TVIS_EXPANDED) & TVIS_EXPANDED ? L"+" : L"");
    if (tree->GetChildItem(c)) out += L"[" + DumpAllTree(tree, c) + L"]";
  }
  return out;
}

// One WSDL with one service, two methods and one complex type. "Sub" stands before "Add" here
// while the tree is expected to show "Add ()" first, so the text also checks that methods are put
// in order.
const char kWebServices[] =
    "<WebService><WSDL Name=\"Calc\" Url=\"http://127.0.0.1/calc?WSDL\">"
    "<service Name=\"CalcService\"><method Name=\"Sub\"><input/><output/></method>"
    "<method Name=\"Add\"><input><param Name=\"a\" Type=\"int\"/></input><output/></method></service>"
    "<complexes><complex Name=\"Pair\"><param Name=\"x\" Type=\"int\"/></complex></complexes>"
    "</WSDL></WebService>";

// A copy of the fixture with its project record and a loaded global.
struct ProjectCopy {
  // Declared first because services and project are initialised from it, and members are
  // initialised in declaration order. It is also destroyed last, after the destructor body has
  // given back the platform global.
  TempFolder folder{L"nxd_bar_project"};
  RecordingServices services{folder.str()};
  std::filesystem::path project = folder.path() / L"project";
  ProjectRecord record;
  Qz_PlatformGlobal* global = nullptr;
  ProjectCopy() {
    modeltest::CopyFixture(project);
    record.m_strName = L"Fixture";
    record.m_strStartXml = (project / L"start.xml").wstring().c_str();
    record.m_strDevice = L"PC";
  }
  // Runs the load in steps and stops at the first that fails: read the Start XML, get a global for
  // its path, initialise it, start the load, wait until it is ready. The builders are called after
  // it has returned true, when the record has both its Start XML and its global.
  bool Load() {
    if (!LoadProjectStartXml(&record)) return false;
    // Stored in the member before Init is tried, so that a global whose Init fails is still
    // destroyed by the destructor.
    global = GetPlatformGlobalMng()->GetPlatformGlobal(record.m_strStartXml, nullptr);
    if (!global || global->Init(L"Fixture.Fixture", L"", L"", L"", L"", 3, 10, L"PC", 0, 0, 1) != 0) return false;
    record.m_pGlobal = global;
    // Zero means the load was started; the && skips the wait when it was not, so a refused start
    // fails at once instead of after the full timeout.
    return global->GetCIMainInfo(nullptr, nullptr) == 0 &&
           vqtest::PumpUntil([&] { return global->IsReady() != 0; }, kLoadTimeoutMs);
  }
  // The pointer is still null when Load was not called or gave up before it got a global; then
  // there is nothing to give back.
  ~ProjectCopy() {
    if (global) GetPlatformGlobalMng()->DestroyPlatformGlobal(global);
  }
};

// Checks the builder without any window: the four trees are built into plain NxdExplorerItem
// records and compared as text, first with forms merely listed, then with one group's forms read.
TEST(ExplorerTrees, FixtureProjectTrees) {
  ProjectCopy p;
  ASSERT_TRUE(p.Load());
  NxdProjectTreeBuilder builder;
  NxdExplorerItem apps, data, global, web;
  ASSERT_EQ(builder.BuildApplications(&apps, &p.record), 1);
  // Forms are listed by file and read when first opened; the "file" group
  // has no form folder of its own.
  EXPECT_EQ(Dump(apps, 2), L"Main:0[Images:11 main:1 orders:1 popup:1] Web:0");
  // Both groups have kind 0 in the dump, so it cannot show which is a form group and which a file
  // group; the image index does.
  EXPECT_EQ(apps.children[0]->image, kExpGroupFormImage);
  EXPECT_EQ(apps.children[1]->image, kExpGroupFileImage);
  // Index 1 because the Images folder takes index 0 in the dump above. The cast is right for form
  // items, whose object pointer holds a ProjectFormItem.
  auto* main = static_cast<ProjectFormItem*>(apps.children[0]->children[1]->object);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(std::filesystem::exists(std::wstring((LPCWSTR)main->m_strPath))) << (LPCWSTR)main->m_strPath;

  ASSERT_EQ(builder.BuildData(&data, &p.record), 1);
  EXPECT_EQ(Dump(data, 2), L"Protocols:13[http:14] DataGroups:17[Svc:18 Local:18]");

  ASSERT_EQ(builder.BuildGlobal(&global, &p.record), 1);
  EXPECT_EQ(Dump(global, 2),
            L"Fixture:51[Global Variables:8 Global Datasets:3 script:7 Style:21 User Color:34 EXTAPIS:35 Images:11 "
            L"Menu:23 Domain:31 MDI info.:24 Frames:29 Global ServiceObjects:49 Global DataObjects:47]");
  // The project item is the one top-level item. Its children are indexed by their place in the
  // dump above: 1 is Global Datasets, 2 is script.
  const NxdExplorerItem& top = *global.children[0];
  EXPECT_EQ(Dump(*top.children[1], 2), L"gdsCodes:4[CODE:20 NAME:20]");
  EXPECT_EQ(Dump(*top.children[2], 1), L"App_OnLoad:10 App_OnClosing:10");

  Qz_XmlDOM list;
  ASSERT_TRUE(list.LoadXML(kWebServices, (int)strlen(kWebServices)));
  ASSERT_EQ(builder.BuildWebServices(&web, &list), 1);
  // Three levels are needed to reach the methods: WSDL, then service and ComplexType, then method
  // and type names. Method texts get " ()" appended.
  EXPECT_EQ(Dump(web, 3), L"Calc:37[CalcService:38[Add ():39 Sub ():39] ComplexType:44[Pair:45]]");
  // A null list answers 0, unlike the builds above that answer 1.
  EXPECT_EQ(builder.BuildWebServices(&web, nullptr), 0);

  // Read at once (the full flag): kind, datasets, components, images, script.
  NxdExplorerItem* group = apps.children[0].get();
  // Replaces the group's plain file entries by what the forms hold. The dump below shows the
  // effect: popup changes from kind 1 to kind 2, because its kind is known once its file has been
  // read, and orders disappears.
  ASSERT_EQ(builder.LoadAppGroupItems(group, TRUE), 1);
  // orders.xml is a bare Form without its Window: reported, left out.
  ASSERT_EQ(p.services.printed.size(), 1u);
  // A find result of 0 means the line begins with this text. The rest holds a path in the
  // temporary folder, which differs from run to run, so the ending is looked for separately.
  EXPECT_EQ(std::wstring(p.services.printed[0]).find(L"Fail to load form info: Main : orders, "), 0u);
  EXPECT_NE(std::wstring(p.services.printed[0]).find(L"orders.xml holds no form"), std::wstring::npos);
  ASSERT_EQ(Dump(*group, 1), L"Images:11 main:1 popup:2");
  EXPECT_EQ(Dump(*group->children[1], 1),
            L"Images:11 Datasets:3 Components:5 script:7 ServiceObjects:49 DataObjects:47");
  // Child 1 of the group is the form main, and its child 2 is the Components folder, as the two
  // dumps above show.
  std::wstring components = Dump(*group->children[1]->children[2], 1);
  // A form's datasets have a folder of their own, so they must not turn up among its components
  // too.
  EXPECT_EQ(components.find(L"Datasets"), std::wstring::npos) << components;
  EXPECT_NE(components.find(L"Button0:6"), std::wstring::npos) << components;
}

TEST(ExplorerTrees, FormTextsAndFolderRules) {
  // The text ends at the first dot, so "a.b.xml" gives "a" and not "a.b". A dot in first place
  // would leave nothing to show, so ".hidden.xml" stays whole, as does a name with no dot.
  struct Case {
    LPCWSTR file, unread;
  } cases[] = {{L"a.b.xml", L"a"}, {L".hidden.xml", L".hidden.xml"}, {L"plain", L"plain"}};
  for (const Case& c : cases) EXPECT_EQ(std::wstring(NxdProjectTreeBuilder::UnreadFormText(c.file)), c.unread) << c.file;

  ProjectFormItem record;
  record.m_strName = L"orders";
  record.m_strTitle = L"Orders";
  NxdProjectTreeBuilder builder;
  // The title is set but the default options leave it out, so the name stands alone.
  EXPECT_EQ(std::wstring(builder.FormItemText(&record)), L"orders");
  NxdTreeOptions titles;
  titles.showTreeTitle = TRUE;
  builder.SetOptions(titles);
  EXPECT_EQ(std::wstring(builder.FormItemText(&record)), L"orders - Orders");
  // With the title option still on, an empty title must not leave a dangling " - " behind the
  // name.
  record.m_strTitle.Empty();
  EXPECT_EQ(std::wstring(builder.FormItemText(&record)), L"orders");

  // A form group whose folder is missing gets it made and no items; an
  // AppGroup the platform does not know gets no item at all.
  ProjectCopy p;
  // Removed before Load, so the build below starts without the folder; the check after it shows
  // that building the tree is what creates it.
  std::filesystem::remove_all(p.project / L"forms");
  ASSERT_TRUE(p.Load());
  NxdExplorerItem apps;
  ASSERT_EQ(builder.BuildApplications(&apps, &p.record), 1);
  EXPECT_EQ(Dump(apps, 2), L"Main:0[Images:11] Web:0");
  EXPECT_TRUE(std::filesystem::is_directory(p.project / L"forms"));
  // Changes the Start XML held in memory, not the file on disk. Child 0 is the group shown as
  // Main, so with a Prefix the platform does not know, Web is all that is left.
  Qz_DOMElement* groups = p.record.GetStartXml()->FindTagRecurs(L"AppGroups");
  groups->GetChildElement(0)->AddAttrStr(L"Prefix", L"Unknown");
  // A new root, so that the items of the first build cannot mix with the second.
  NxdExplorerItem again;
  builder.BuildApplications(&again, &p.record);
  EXPECT_EQ(Dump(again, 1), L"Web:0");

  // Sorted by the lower-case names.
  std::filesystem::create_directories(p.folder.path() / L"sort");
  // "c.SXML" has to match the pattern "sxml", so extensions are compared without regard to case;
  // "d.txt" matches neither pattern. The files are created with b before A, so creation order
  // would give the wrong result.
  for (LPCWSTR n : {L"b.xml", L"A.xml", L"c.SXML", L"d.txt"}) {
    std::ofstream(p.folder.path() / L"sort" / n) << "x";
  }
  // The result holds bare file names without their folder, in contrast to the check-in list, which
  // holds full paths.
  std::vector<CString> names = NxdProjectTreeBuilder::ListFiles((p.folder.path() / L"sort").wstring().c_str(), L"xml;sxml");
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(std::wstring(names[0] + L"," + names[1] + L"," + names[2]), L"A.xml,b.xml,c.SXML");
}

TEST(ExplorerBarSupport, CheckInListDeployProfileAndRepeats) {
  TempFolder folder{L"nxd_bar_support"};
  std::filesystem::create_directories(folder.path() / L"forms");
  std::ofstream(folder.path() / L"forms" / L"a.xml") << "a";
  std::ofstream(folder.path() / L"forms" / L"b.xml") << "b";
  std::filesystem::create_directories(folder.path() / L"empty");
  // Two groups sharing one folder list its files once; an empty folder
  // gives nothing and may be listed again later.
  NxdCheckInList list;
  CString forms = (folder.path() / L"forms").wstring().c_str();
  list.AddFolder(forms);
  // The trailing backslash makes a different string for the same folder, so a plain text
  // comparison of folder names would list both files twice. A folder that does not exist adds
  // nothing and stops nothing.
  list.AddFolder(forms + L"\\");
  list.AddFolder((folder.path() / L"empty").wstring().c_str());
  list.AddFolder((folder.path() / L"missing").wstring().c_str());
  ASSERT_EQ(list.Files().size(), 2u);
  EXPECT_EQ(std::wstring((LPCWSTR)list.Files()[0]), (folder.path() / L"forms" / L"a.xml").wstring());

  CStringArray in, out;
  // "C:\A" repeats "c:\a" in other letters and "c:\b" comes twice, so five paths shrink to three:
  // a, b, c. The first spelling of each is kept and the order stays.
  for (LPCWSTR p : {L"c:\\a", L"c:\\b", L"C:\\A", L"c:\\b", L"c:\\c"}) in.Add(p);
  NxdKeepFirstOfEach(in, out);
  ASSERT_EQ(out.GetSize(), 3);
  EXPECT_STREQ(out[0], L"c:\\a");
  EXPECT_STREQ(out[2], L"c:\\c");

  // A profile is usable when a UrlList with at least one Url is found. An empty UrlList is not
  // enough, and in the last case the list sits below another element, so it is looked for at any
  // depth and not just under the root.
  struct Case {
    const char* profile;  // null: no file
    BOOL usable;
  } cases[] = {{nullptr, FALSE},
               {"not xml <<", FALSE},
               {"<Deploy><UrlList/></Deploy>", FALSE},
               {"<Deploy><Servers><UrlList><Url Id=\"a\"/></UrlList></Servers></Deploy>", TRUE}};
  CString programs = folder.path().wstring().c_str();
  for (const Case& c : cases) {
    // Clears what the case before left, so that the null case meets no file. In the first round
    // there is nothing to remove, which std::filesystem::remove answers with false and no
    // exception.
    std::filesystem::remove(folder.path() / L"Nxd_Deploy.xml");
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the profile is read.
    if (c.profile) std::ofstream(folder.path() / L"Nxd_Deploy.xml") << c.profile;
    EXPECT_EQ(NxdDeployProfileUsable(programs), c.usable) << (c.profile ? c.profile : "(none)");
  }

  // A project's own component folder is read from its key; a name with a
  // backslash would name another key and reads nothing.
  const CString base = L"Software\\AppDataLow\\Software\\Orvantek\\Velquin320U\\";
  // Both keys are really created with the same value. The empty answer for the second name
  // therefore comes from the rule about backslashes and not from a missing key.
  for (LPCWSTR name : {L"NxdBarTestProject", L"NxdBarTestProject\\Inner"}) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, base + name, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Held as an array so that sizeof counts the bytes of the text with its closing zero, which a
    // REG_SZ value's length should include.
    const wchar_t value[] = L"C:\\components";
    ::RegSetValueExW(key, L"ComponentPath", 0, REG_SZ, (const BYTE*)value, sizeof(value));
    ::RegCloseKey(key);
  }
  EXPECT_STREQ(NxdReadProjectComponentFolder(L"NxdBarTestProject"), L"C:\\components");
  EXPECT_STREQ(NxdReadProjectComponentFolder(L"NxdBarTestProject\\Inner"), L"");
  ::RegDeleteTreeW(HKEY_CURRENT_USER, base + L"NxdBarTestProject");
}

// ---------------------------------------------------------------------------
// The bar in a window

class FakeScm : public CNxdScmAdp {
 public:
  // The answer GetCheckedOutFiles gives. A test may put a path in twice to see that the bar
  // removes repeats.
  CStringArray checkedOut;
  // Gathers the paths of every CheckIn call until a test clears it.
  std::vector<CString> checkedIn;
  int asked = 0;
  bool queryFails = false;  // the query fails and leaves the list as given
  // Replaces the caller's list in place by the files that are checked out. An empty answer is
  // reported as SCM_NOT_SUPPORTED, and a failing query returns before the list is touched, so the
  // caller's own candidates are still in it and must not be taken for an answer.
  int GetCheckedOutFiles(CStringArray* paths) override {
    ++asked;
    if (queryFails) return SCM_FAILED;
    paths->RemoveAll();
    for (INT_PTR i = 0; i < checkedOut.GetSize(); ++i) paths->Add(checkedOut[i]);
    return checkedOut.GetSize() ? SCM_DONE : SCM_NOT_SUPPORTED;
  }
  // Stores the paths exactly as they come, without removing repeats, so the tests can count what
  // the bar really handed over.
  int CheckIn(CStringArray* paths, CString* message, int, int) override {
    for (INT_PTR i = 0; i < paths->GetSize(); ++i) checkedIn.push_back((*paths)[i]);
    *message = L"checked in";
    return SCM_DONE;
  }
};

// Answers the bar's questions from public fields and records what the bar reports, so a test sets
// a field, calls the bar and reads the counters or texts afterwards.
class TestHost : public StandInBarHost {
 public:
  NxdTreeOptions options;
  NxdTreeOptions GetTreeOptions() override { return options; }
  // These tests open no document windows and load no protocol modules.
  BOOL CloseAllDocuments() override { return TRUE; }
  void LoadProtocolModules(ProjectRecord*) override {}
  int scmRefreshes = 0;
  BOOL checkStatus = TRUE;
  BOOL IsCheckStatus() override { return checkStatus; }
  // Counts the call and writes a state to the group's record. The item must be a group item,
  // because its object is cast to ProjectGroupItem without a check.
  void RefreshItemScmStatus(CNxdTreeView* tree, HTREEITEM item, int) override {
    ++scmRefreshes;
    static_cast<ProjectGroupItem*>(tree->GetItemObject(item))->m_nScmState = 0;
  }
  QzProjectList list;
  std::vector<CString> printed, questions;
  // Given to every question until a test changes it; the question itself is recorded first, so
  // tests can check both the text and the number asked.
  int answer = IDYES;
  // Counts up over the whole life of the host and is not reset by a close. A test waiting for its
  // second open must therefore wait for filled to reach 2, for its third 3.
  int filled = 0, closed = 0;
  BOOL useScm = FALSE;
  FakeScm scm;
  Qz_XmlDOM webServices;
  QzProjectList* GetProjectList() override { return &list; }
  void PrintMessage(LPCWSTR text) override { printed.push_back(text); }
  int AskUser(LPCWSTR text, UINT) override {
    questions.push_back(text);
    return answer;
  }
  BOOL IsUseScm() override { return useScm; }
  // Always on, so in these tests the question at a close depends on useScm and on what the adaptor
  // answers.
  BOOL IsCheckInOnClose() override { return TRUE; }
  // Null stands for a project without source control, in step with IsUseScm; both follow the one
  // field so they cannot disagree.
  CNxdScmAdp* GetScmAdaptor() override { return useScm ? &scm : nullptr; }
  void TreesFilled() override { ++filled; }
  void ProjectClosed() override { ++closed; }
  const Qz_XmlDOM* GetWebServiceList() override { return &webServices; }
};

// Holds all that a bar needs in a window. The bar is declared last and so is destroyed first,
// while the host and the model it was given still exist.
struct BarStand {
  TempFolder folder{L"nxd_bar_window"};
  RecordingServices services{folder.str()};
  NxdProjectTreeModel model;
  TestHost host;
  // A plain pointer without a delete, since an MFC frame window deletes its own object when its
  // window is destroyed.
  CFrameWnd* frame = nullptr;
  // Kept beside the frame so that the destructor can ask whether the window still exists without
  // touching a frame object that may already have deleted itself.
  HWND hFrame = nullptr;
  CBarProject bar;
  BarStand() {
    // Set for the whole CNxdTreeView class before the bar creates its trees. The destructor sets
    // it back to null, because the model dies with this object while the static pointer would
    // stay.
    CNxdTreeView::SetModel(&model);
    frame = new CFrameWnd;
    frame->Create(nullptr, L"Bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 400, 560));
    hFrame = frame->m_hWnd;
    bar.SetHost(&host);
    host.webServices.LoadXML(kWebServices, (int)strlen(kWebServices));
  }
  // Kept out of the constructor so that a test can assert that it worked. The bar is given a size
  // and shown, as its frame does no layout for it here.
  bool Create() {
    if (!bar.CreateBar(frame)) return false;
    bar.MoveWindow(0, 0, 340, 480);
    bar.ShowWindow(SW_SHOW);
    return true;
  }
  // A copy of the fixture as the list's first project.
  std::filesystem::path AddFixture(LPCWSTR name) {
    // The name serves both as folder below the temporary folder and as project name, so it also
    // turns up in the messages the tests compare.
    std::filesystem::path project = folder.path() / name;
    modeltest::CopyFixture(project);
    ProjectRecord* record = new ProjectRecord;
    record->m_strName = name;
    record->m_strStartXml = (project / L"start.xml").wstring().c_str();
    record->m_strDevice = L"PC";
    host.list.Add(record);
    return project;
  }
  // The fixture opened with every form read at the open, its trees filled.
  bool OpenFixtureWithFormInfo() {
    AddFixture(L"Fixture");
    // Must be set before OpenProject: the trees are filled when the load ends and read their
    // options from the host then.
    host.options.showFormInfo = TRUE;
    // OpenProject answering 1 means the load has begun; the trees are filled later, while messages
    // are pumped. The condition filled == 1 fits the first open of a stand.
    return bar.OpenProject(0) == 1 && vqtest::PumpUntil([&] { return host.filled == 1; }, kLoadTimeoutMs);
  }
  ~BarStand() {
    // Called while window, host and model are all alive. It may be called with nothing open, in
    // which case it answers 1 without a question, so tests need not close their project
    // themselves.
    bar.CloseProject();
    if (::IsWindow(hFrame)) ::DestroyWindow(hFrame);
    CNxdTreeView::SetModel(nullptr);
    AfxDeleteTempMaps();
  }
};

TEST(ExplorerBar, TabsAndNotifications) {
  BarStand s;
  ASSERT_TRUE(s.Create());
  CXTTabCtrl& tabs = s.bar.TabControl();
  ASSERT_EQ(tabs.GetItemCount(), 4);
  const wchar_t* labels[] = {L"Applications", L"Data", L"Global", L"Web Service"};
  for (int i = 0; i < 4; ++i) {
    wchar_t text[64] = {0};
    TCITEMW item{};
    // Asks for text and image in one call; the control writes the text into the buffer given, up
    // to cchTextMax characters.
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = text;
    item.cchTextMax = 64;
    ASSERT_TRUE(tabs.SendMessage(TCM_GETITEMW, i, (LPARAM)&item));
    EXPECT_STREQ(text, labels[i]);
    // Tab, image and tree type share one numbering from 0 to 3, so inserting or moving a tab means
    // changing all three together.
    EXPECT_EQ(item.iImage, i);
    ASSERT_NE(s.bar.GetTree(i), nullptr);
    EXPECT_EQ(s.bar.GetTree(i)->GetTreeType(), i);
  }
  EXPECT_TRUE(tabs.GetStyle() & TCS_BOTTOM);
  EXPECT_EQ(s.bar.GetCurrentTree(), s.bar.GetApplicationsTree());
  // Index -1 takes the selection off the tabs. The bar must then answer null for the tree and the
  // item instead of using -1 as an index.
  tabs.SetCurSel(-1);
  EXPECT_EQ(s.bar.GetCurrentTree(), nullptr);
  EXPECT_EQ(s.bar.GetSelectedItem(), nullptr);

  // With an empty address the line ends after the type; with one, a comma and the address follow.
  struct Case {
    LPCWSTR type, url;
    int code;
    LPCWSTR printed;
  } cases[] = {
      {L"OrvanMain", L"", 0, L"Load Error(Project): OrvanMain"},
      {L"OrvanMain", L"c:\\p\\start.xml", 0, L"Load Error(Project): OrvanMain, c:\\p\\start.xml"},
  };
  for (const Case& c : cases) {
    s.host.printed.clear();
    s.bar.OnLoadError(Qz_WString(c.type), Qz_WString(c.url), Qz_Result());
    ASSERT_EQ(s.host.printed.size(), 1u);
    EXPECT_EQ(std::wstring(s.host.printed[0]), c.printed);
  }
  EXPECT_EQ(s.bar.GetLoadingProject(), -1) << "no project was loading: only printed";
  s.host.printed.clear();
  // The text holds % signs and must come out unchanged, so it may not be used as a format string
  // on its way to the host.
  s.bar.OnAddLog(Qz_WString(L"50%d done %s"), 0);
  // The second argument decides: 0 is printed and 1 is not, which is why the three calls here
  // leave two lines. The error code is written as eight lower-case hex digits.
  s.bar.OnAddLog(Qz_WString(L"kept out"), 1);
  s.bar.OnError(0x83B01043, Qz_WString(L"bad"));
  ASSERT_EQ(s.host.printed.size(), 2u);
  EXPECT_EQ(std::wstring(s.host.printed[0]), L"50%d done %s");
  EXPECT_EQ(std::wstring(s.host.printed[1]), L"Error(Project): 0x83b01043, bad");
}

// Takes one project through three opens and closes on one stand, so counters and recorded texts
// carry over from one part to the next unless they are cleared.
TEST(ExplorerBar, OpenCloseWithCheckInAndReopen) {
  BarStand s;
  ASSERT_TRUE(s.Create());
  std::filesystem::path project = s.AddFixture(L"Fixture");
  // The list holds one project, so index 5 lies outside it: refused with a line for the user, and
  // no load is begun.
  EXPECT_EQ(s.bar.OpenProject(5), 0);
  EXPECT_EQ(std::wstring(s.host.printed.back()), L"No profer project exist.");

  ASSERT_EQ(s.bar.OpenProject(0), 1);
  EXPECT_EQ(s.bar.GetLoadingProject(), 0) << "the pending project is known while the platform loads";
  ASSERT_TRUE(vqtest::PumpUntil([&] { return s.host.filled == 1; }, kLoadTimeoutMs));
  EXPECT_EQ(s.bar.GetLoadingProject(), -1);
  ProjectRecord* record = s.host.list.GetAt(0);
  EXPECT_EQ(s.bar.GetCurrentProject(), record);
  EXPECT_EQ(s.bar.OpenProject(0), 1) << "the open project again: nothing changes";
  EXPECT_EQ(s.host.filled, 1);

  EXPECT_EQ(DumpTree(s.bar.GetApplicationsTree(), TVI_ROOT, 2), L"Main:0[Images:11 main:1 orders:1 popup:1] Web:0");
  EXPECT_EQ(DumpTree(s.bar.GetDataTree(), TVI_ROOT, 2), L"Protocols:13[http:14] DataGroups:17[Svc:18 Local:18]");
  // Four levels are needed to reach dataset columns: project, folder, dataset, column.
  std::wstring global = DumpTree(s.bar.GetGlobalTree(), TVI_ROOT, 4);
  // Compares just the part before the script folder, so that changes to later folders do not upset
  // this check; one of those is looked at separately below.
  EXPECT_EQ(global.substr(0, global.find(L" script")),
            L"Fixture:51[Global Variables:8[gUser:9 sCount:9] Global Datasets:3[gdsCodes:4[CODE:20 NAME:20]]");
  EXPECT_NE(global.find(L"Images:11[Dot:12 logo:12]"), std::wstring::npos) << global;
  EXPECT_EQ(DumpTree(s.bar.GetWebServiceTree(), TVI_ROOT, 2), L"Calc:37[CalcService:38 ComplexType:44]");
  // The records: the tree owns them and knows their items.
  CNxdTreeView* apps = s.bar.GetApplicationsTree();
  HTREEITEM main = apps->FindItem(TVI_ROOT, kExpForm, L"main", FALSE);
  ASSERT_NE(main, nullptr);
  auto* form = static_cast<ProjectFormItem*>(apps->GetItemObject(main));
  ASSERT_NE(form, nullptr);
  // The link goes both ways: the item leads to its record and the record back to its item. Code
  // that makes the item anew has to renew this handle too.
  EXPECT_EQ(form->m_hTreeItem, (HANDLE)main);
  EXPECT_EQ(s.bar.GetSelectedItem(), apps->GetRootItem());
  EXPECT_EQ(s.bar.GetDataTree()->GetSelectedItem(), s.bar.GetDataTree()->GetRootItem());

  // Opening a group folder asks its source-control state once; collapsing
  // never asks.
  s.host.useScm = TRUE;
  // Source control was off during the open, so no state has been asked yet and the count below
  // starts from 0.
  HTREEITEM group = apps->GetRootItem();
  // Each row gives the total after its step, not the number of calls in it: the collapse leaves 0,
  // the first expand makes it 1, and the second expand still leaves 1.
  struct Step {
    UINT action;
    int refreshes;
  } steps[] = {{TVE_COLLAPSE, 0}, {TVE_EXPAND, 1}, {TVE_COLLAPSE, 1}, {TVE_EXPAND, 1}};
  for (const Step& step : steps) {
    apps->GetTreeCtrl().Expand(group, step.action);
    // Sent by hand with the item in WPARAM and its tree in LPARAM, so the handler runs once more
    // for certain after each step; the Expand call before it has already put the item in the state
    // the step stands for.
    s.bar.SendMessage(WM_NXDTREE_EXPANDED, (WPARAM)group, (LPARAM)apps);
    EXPECT_EQ(s.host.scmRefreshes, step.refreshes) << step.action;
  }
  // Deploy needs a usable profile and an open project.
  std::ofstream(s.folder.path() / L"Nxd_Deploy.xml") << "<Deploy><UrlList><Url Id=\"a\"/></UrlList></Deploy>";
  // Starts at -1, which is neither TRUE nor FALSE, so a handler that does not call Enable at all
  // makes the check fail instead of passing by chance.
  struct DeployProbe : CCmdUI {
    BOOL enabled = -1;
    void Enable(BOOL on) override { enabled = on; }
  } probe;
  s.bar.OnUpdateDeploy(&probe);
  EXPECT_EQ(probe.enabled, TRUE);

  // Closing with source control: the adaptor names two checked-out files
  // (one twice); Yes checks each in once.
  CString start = record->m_strStartXml;
  s.host.scm.checkedOut.Add(start);
  s.host.scm.checkedOut.Add(CString((project / L"forms" / L"main.xml").wstring().c_str()));
  s.host.scm.checkedOut.Add(start);
  // The adaptor names start, main, start; with the repeat dropped two files reach CheckIn, the
  // Start XML first.
  ASSERT_EQ(s.bar.CloseProject(), 1);
  ASSERT_EQ(s.host.questions.size(), 1u);
  EXPECT_EQ(std::wstring(s.host.questions[0]), L"Some files in are not checked in. Do you want to check them in now?");
  ASSERT_EQ(s.host.scm.checkedIn.size(), 2u);
  EXPECT_EQ(std::wstring(s.host.scm.checkedIn[0]), std::wstring((LPCWSTR)start));
  EXPECT_EQ(s.bar.GetCurrentProject(), nullptr);
  // After the close the record stays in the list but holds no global and no hold count, which is
  // what lets the same record be opened again further down.
  EXPECT_EQ(record->m_pGlobal, nullptr);
  EXPECT_EQ(record->GetHoldCount(), 0);
  EXPECT_EQ(s.bar.GetApplicationsTree()->GetRootItem(), nullptr);
  EXPECT_EQ(s.bar.CloseProject(), 1) << "nothing open: no question";
  EXPECT_EQ(s.host.questions.size(), 1u);
  // Back to the value that means "not called"; otherwise the TRUE of the first probe would remain
  // if the handler did nothing.
  probe.enabled = -1;
  s.bar.OnUpdateDeploy(&probe);
  EXPECT_EQ(probe.enabled, FALSE) << "no project open";

  // No: nothing checked in; and the project opens again.
  s.host.answer = IDNO;
  s.host.scm.checkedIn.clear();
  ASSERT_EQ(s.bar.OpenProject(0), 1);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return s.host.filled == 2; }, kLoadTimeoutMs));
  EXPECT_EQ(DumpTree(s.bar.GetApplicationsTree(), TVI_ROOT, 1), L"Main:0 Web:0");
  EXPECT_EQ(s.host.scmRefreshes, 2) << "CheckExpand off: the non-empty folder is asked as it is listed";
  ASSERT_EQ(s.bar.CloseProject(), 1);
  // The total is now 2: the question was asked again, and the answer No kept the adaptor from
  // being given any file.
  EXPECT_EQ(s.host.questions.size(), 2u);
  EXPECT_TRUE(s.host.scm.checkedIn.empty());

  // A query that fails leaves the folders' files in the list: none of them is
  // offered for check-in, and the failure is printed.
  s.host.answer = IDYES;
  s.host.scm.queryFails = true;
  ASSERT_EQ(s.bar.OpenProject(0), 1);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return s.host.filled == 3; }, kLoadTimeoutMs));
  ASSERT_EQ(s.bar.CloseProject(), 1);
  // Still 2, although the host would now answer Yes: after a failed query the user is not asked at
  // all.
  EXPECT_EQ(s.host.questions.size(), 2u);
  EXPECT_TRUE(s.host.scm.checkedIn.empty());
  ASSERT_FALSE(s.host.printed.empty());
  EXPECT_NE(std::wstring(s.host.printed.back()).find(L"could not be read"), std::wstring::npos);
}

// With every form read at the open, each tree holds its model as the
// builder makes it without windows: every item at every level in its order
// among its siblings (runs of items without children before, between and
// after items with children), and the expanded ones expanded.
TEST(ExplorerBar, TreesHoldTheirModelsAtEveryLevel) {
  BarStand s;
  ASSERT_TRUE(s.Create());
  ASSERT_TRUE(s.OpenFixtureWithFormInfo());
  ProjectRecord* record = s.host.list.GetAt(0);
  // A second builder with the host's options works on the same open record, so both sides start
  // from the same data and a difference comes from how the window was filled.
  NxdProjectTreeBuilder builder;
  builder.SetOptions(s.host.options);
  NxdExplorerItem apps, global, web;
  ASSERT_EQ(builder.BuildApplications(&apps, record), 1);
  ASSERT_EQ(builder.BuildGlobal(&global, record), 1);
  ASSERT_EQ(builder.BuildWebServices(&web, &s.host.webServices), 1);
  std::wstring model = DumpAll(apps);
  // The model has what the order must keep: a form's components with
  // plain items before, between and after containers, nested containers.
  for (const wchar_t* part : {L"Components:5[Button0:", L"Div0:", L"[Static1:", L"Div1:", L"Tab0:"})
    ASSERT_NE(model.find(part), std::wstring::npos) << part << " in " << model;
  EXPECT_EQ(DumpAllTree(s.bar.GetApplicationsTree(), TVI_ROOT), model);
  EXPECT_EQ(DumpAllTree(s.bar.GetGlobalTree(), TVI_ROOT), DumpAll(global));
  EXPECT_NE(DumpAll(global).find(L"Fixture:51+["), std::wstring::npos) << "the project item is expanded";
  EXPECT_EQ(DumpAllTree(s.bar.GetWebServiceTree(), TVI_ROOT), DumpAll(web));

  // A form refilled (as after a save) holds its model again.
  CNxdTreeView* tree = s.bar.GetApplicationsTree();
  HTREEITEM main = tree->FindItem(TVI_ROOT, kExpForm, L"main", FALSE);
  ASSERT_NE(main, nullptr);
  auto* form = static_cast<ProjectFormItem*>(tree->GetItemObject(main));
  ASSERT_NE(form, nullptr);
  std::wstring before = DumpAllTree(tree, main);
  // Refills one form's branch in the window; the builder's function of the same name below fills a
  // plain record instead, giving the text to compare with.
  ASSERT_EQ(s.bar.FillFormItem(main, form, TRUE), 1);
  EXPECT_EQ(DumpAllTree(tree, main), before);
  NxdExplorerItem fresh;
  ASSERT_EQ(builder.FillFormItem(&fresh, form, FALSE), 1);
  EXPECT_EQ(DumpAllTree(tree, main), DumpAll(fresh));
}

// A form refilled with nothing changed (a save that changed no component,
// dataset or function) keeps its branch as the user left it: the folder
// expanded and the item selected below the form stay. Whatever changed the
// form, or the tree since the last refill, gives the whole branch anew.
TEST(ExplorerBar, ARefillOfAnUnchangedFormKeepsItsBranch) {
  BarStand s;
  ASSERT_TRUE(s.Create());
  ASSERT_TRUE(s.OpenFixtureWithFormInfo());
  CNxdTreeView* tree = s.bar.GetApplicationsTree();
  HTREEITEM main = tree->FindItem(TVI_ROOT, kExpForm, L"main", FALSE);
  ASSERT_NE(main, nullptr);
  auto* form = static_cast<ProjectFormItem*>(tree->GetItemObject(main));
  // The document is needed as well, because the cases below change the form through its XML.
  ASSERT_TRUE(form && form->m_pDoc);
  NxdProjectTreeBuilder builder;
  builder.SetOptions(s.host.options);
  // Builds the expected text anew at each call, so after a change to the form's XML it already
  // holds the change.
  auto model = [&] {
    NxdExplorerItem fresh;
    builder.FillFormItem(&fresh, form, FALSE);
    return DumpAll(fresh);
  };
  // What the user does below the form: a folder opened, an item selected.
  auto touch = [&] {
    HTREEITEM components = tree->FindItem(main, kExpComponents, L"Components", FALSE);
    if (!components) return std::wstring();
    tree->ExpandItem(main, TRUE);
    tree->ExpandItem(components, TRUE);
    tree->GetTreeCtrl().SelectItem(tree->GetChildItem(components));
    return DumpAllTree(tree, main);
  };
  ASSERT_EQ(s.bar.FillFormItem(main, form, TRUE), 1);
  ASSERT_EQ(DumpAllTree(tree, main), model());
  // Taken after a first refill, so the bar has a known state of the form and the tree to compare
  // the next refill with.
  const std::wstring touched = touch();
  ASSERT_NE(touched.find(L"Components:5+["), std::wstring::npos) << touched;
  HTREEITEM selected = tree->GetSelectedItem();
  ASSERT_NE(selected, nullptr);

  ASSERT_EQ(s.bar.FillFormItem(main, form, TRUE), 1);
  EXPECT_EQ(DumpAllTree(tree, main), touched);
  // An equal handle alone could belong to a new item that got the old one's value, so the text is
  // checked as well.
  EXPECT_EQ(tree->GetSelectedItem(), selected);
  EXPECT_EQ(tree->GetItemText(selected), tree->GetItemText(tree->GetChildItem(tree->FindItem(main, kExpComponents, L"Components", FALSE))));

  Qz_DOMElement* formElement = form->m_pDoc->FindTagRecurs(L"Form");
  ASSERT_NE(formElement, nullptr);
  // The cases run in this order on one form. Changes to the XML stay for all later cases, while
  // changes to the tree are undone by the refill that follows them.
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"a component added to the form",
       [&] { formElement->AddChildElement(QZ_NODE_EMPTY, L"Button")->AddAttrStr(L"Id", L"Added0"); }},
      {"a component's Id changed",
       [&] { formElement->GetChildElement(L"Button")->AddAttrStr(L"Id", L"Renamed0"); }},
      {"an item of the branch renamed in the tree",
       [&] {
         HTREEITEM components = tree->FindItem(main, kExpComponents, L"Components", FALSE);
         tree->SetItemTextOnly(tree->GetChildItem(components), L"Other");
       }},
      {"an item of the branch deleted from the tree",
       [&] { tree->DeleteItemTree(tree->FindItem(main, kExpComponents, L"Components", FALSE)); }},
      {"another item of the tree changed",
       [&] {
         HTREEITEM popup = tree->FindItem(TVI_ROOT, kExpForm, L"popup", FALSE);
         // Writes the text the item already has. It still counts as a change of the tree, and it
         // lies outside the form's branch, yet main's branch is made anew.
         tree->SetItemTextOnly(popup, tree->GetItemText(popup));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sets the marks again in each round, because the refill of the round before has removed them;
    // without them the last check would prove nothing.
    ASSERT_NE(touch(), L"");
    c.change();
    ASSERT_EQ(s.bar.FillFormItem(main, form, TRUE), 1);
    const std::wstring shown = DumpAllTree(tree, main);
    EXPECT_EQ(shown, model());
    EXPECT_EQ(shown.find(L"Components:5+"), std::wstring::npos) << "the branch came anew";
  }
  EXPECT_NE(DumpAllTree(tree, main).find(L"Renamed0:"), std::wstring::npos);
  EXPECT_NE(DumpAllTree(tree, main).find(L"Added0:"), std::wstring::npos);
}

// The Global tree's object folders follow the runtime global's lists when
// they are refilled, each folder in its place.
TEST(ExplorerBar, GlobalObjectFoldersRefillFromTheRuntimeGlobal) {
  BarStand s;
  ASSERT_TRUE(s.Create());
  s.AddFixture(L"Fixture");
  ASSERT_EQ(s.bar.OpenProject(0), 1);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return s.host.filled == 1; }, kLoadTimeoutMs));
  // Belongs to the open project, so it may be used up to the CloseProject call at the end and not
  // after it.
  Qz_PlatformGlobal* g = s.host.list.GetAt(0)->m_pGlobal;
  ASSERT_NE(g, nullptr);
  // Gives just the folder names in their order, so it stays equal when the contents change and
  // differs when a folder moves.
  auto folders = [&] {
    std::wstring out;
    HTREEITEM top = s.bar.GetGlobalTree()->GetRootItem();
    for (HTREEITEM c = s.bar.GetGlobalTree()->GetChildItem(top); c; c = s.bar.GetGlobalTree()->GetSiblingItem(c, FALSE))
      out += std::wstring(out.empty() ? L"" : L" ") + (LPCWSTR)s.bar.GetGlobalTree()->GetItemText(c);
    return out;
  };
  std::wstring before = folders();
  const int kinds[] = {kExpDatasets, kExpDataObjects, kExpServiceObjects};
  auto handles = [&] {
    std::vector<HTREEITEM> out;
    // With a null text the item is found by its kind alone; each of these three folders has a kind
    // of its own.
    for (int kind : kinds) out.push_back(s.bar.GetGlobalTree()->FindItem(TVI_ROOT, kind, nullptr, FALSE));
    return out;
  };
  std::vector<HTREEITEM> items = handles();
  for (HTREEITEM item : items) ASSERT_NE(item, nullptr);
  std::wstring global = DumpTree(s.bar.GetGlobalTree(), TVI_ROOT, 4);
  for (const wchar_t* branch : {L"Global Datasets:3[gdsCodes:4[CODE:20 NAME:20]]", L"Global ServiceObjects:49[gws1:50]",
                                L"Global DataObjects:47[gdo1:48]"})
    EXPECT_NE(global.find(branch), std::wstring::npos) << branch << " in " << global;

  // New objects in the global's lists, one dataset gone.
  Qz_DataObject* o = new Qz_DataObject;
  o->InitObject(g);
  o->SetID(L"DataObject0");
  g->GetDataObjectList()->Add(o);
  Qz_WebSvcObject* w = new Qz_WebSvcObject;
  w->InitObject(g);
  w->SetID(L"ServiceObject0");
  // Inserted in front, so gws1 moves from index 0 to 1. The value check at the end depends on
  // this.
  g->GetWebSvcObjectList()->Insert(0, w);
  Qz_XmlDOM doc;
  ASSERT_EQ(doc.LoadXML(L"<Dataset Id=\"gdsNew\"><Contents><colinfo id=\"K\" size=\"4\" type=\"STRING\"/></Contents>"
                        L"</Dataset>"),
            1);
  Qz_DatasetComp* ds = new Qz_DatasetComp;
  ds->InitObject(g);
  ds->LoadXML(doc.GetRootList().GetItem(0));
  // The list is left with a pointer to a deleted dataset until the next line overwrites the slot,
  // so no refill may come between the two. The cast names the real type for the delete.
  delete (Qz_DatasetComp*)g->GetDatasetList()->GetItem(0);
  g->GetDatasetList()->SetAt(0, ds);

  EXPECT_EQ(s.bar.FillGlobalDatasets(), 1);
  EXPECT_EQ(s.bar.FillDataObjects(), 1);
  EXPECT_EQ(s.bar.FillServiceObjects(), 1);
  EXPECT_EQ(folders(), before) << "every folder in its place";
  // Equal handles show that the folder items themselves survived and only their children were
  // replaced, so handles kept elsewhere stay valid.
  EXPECT_EQ(handles(), items) << "the folders are refilled, not made again";
  global = DumpTree(s.bar.GetGlobalTree(), TVI_ROOT, 4);
  for (const wchar_t* branch : {L"Global Datasets:3[gdsNew:4[K:20]]", L"Global ServiceObjects:49[ServiceObject0:50 gws1:50]",
                                L"Global DataObjects:47[gdo1:48 DataObject0:48]"})
    EXPECT_NE(global.find(branch), std::wstring::npos) << branch << " in " << global;
  // Valued by their index in the global's list.
  CNxdTreeView* tree = s.bar.GetGlobalTree();
  HTREEITEM gws1 = tree->FindItem(TVI_ROOT, kExpServiceObject, L"gws1", FALSE);
  ASSERT_NE(gws1, nullptr);
  // ServiceObject0 has index 0 and gws1 now has 1; a value left from before the refill would still
  // be 0 and point to the wrong object.
  EXPECT_EQ(tree->GetItemValue(gws1), 1);

  ASSERT_TRUE(s.bar.CloseProject());
  EXPECT_EQ(s.bar.FillDataObjects(), 0) << "no open project";
}

TEST(ExplorerBar, ImageReloadsAndAModifiedStartXml) {
  BarStand s;
  ASSERT_TRUE(s.Create());
  std::filesystem::path project = s.AddFixture(L"Fixture");
  ASSERT_EQ(s.bar.OpenProject(0), 1);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return s.host.filled == 1; }, kLoadTimeoutMs));
  EXPECT_TRUE(s.host.questions.empty()) << "first activation: the time is only recorded";

  // A reloaded image resource refills the Images branch of the Global tree
  // when it is the current tree; other types, other letter case, or another
  // tree change nothing.
  CNxdTreeView* global = s.bar.GetGlobalTree();
  HTREEITEM images = global->FindItem(TVI_ROOT, kExpImages, nullptr, FALSE);
  ASSERT_NE(images, nullptr);
  // Four cases, of which one refills: tab 2 is the Global tree, and the type must match
  // "OrvanImage" letter for letter.
  struct Case {
    int tab;
    LPCWSTR type;
    bool refilled;
  } cases[] = {{2, L"OrvanImage", true}, {2, L"orvanimage", false}, {2, L"OrvanForm", false}, {1, L"OrvanImage", false}};
  for (const Case& c : cases) {
    s.bar.SelectTab(c.tab);
    // Emptied first, so any child found after the notification must have come from a refill.
    global->DeleteChildItems(images);
    s.bar.OnItemLoaded(Qz_WString(c.type), Qz_WString(L"res"), Qz_WString(L"file://res/images.res"));
    EXPECT_EQ(global->GetChildItem(images) != nullptr, c.refilled) << c.type << " tab " << c.tab;
  }
  s.bar.SelectTab(0);

  // The Start XML changed on disk since the project was last active: asked
  // once; No records the new time.
  ASSERT_EQ(s.bar.CloseProject(), 1);
  // Moves the file's time ten seconds on and leaves its content alone, so the question can come
  // from the time alone. The step is large enough for file systems with coarse time stamps.
  auto stamp = std::filesystem::last_write_time(project / L"start.xml");
  std::filesystem::last_write_time(project / L"start.xml", stamp + std::chrono::seconds(10));
  s.host.answer = IDNO;
  ASSERT_EQ(s.bar.OpenProject(0), 1);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return s.host.filled == 2; }, kLoadTimeoutMs));
  ASSERT_EQ(s.host.questions.size(), 1u);
  EXPECT_EQ(std::wstring(s.host.questions[0]), L"Prjoect [Fixture] has been modified!\nLoad it again?");
  ASSERT_EQ(s.bar.CloseProject(), 1);
  // Nothing has touched the file since the last open, so a further question here would mean that
  // answering No did not store the new time.
  ASSERT_EQ(s.bar.OpenProject(0), 1);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return s.host.filled == 3; }, kLoadTimeoutMs));
  EXPECT_EQ(s.host.questions.size(), 1u) << "the new time was recorded";
}

TEST(ExplorerBar, StartXmlThatDoesNotParse) {
  BarStand s;
  ASSERT_TRUE(s.Create());
  std::filesystem::path project = s.AddFixture(L"Broken");
  std::ofstream(project / L"start.xml", std::ios::trunc) << "not a document <<<";
  // Refused at once, before any load is begun. This message goes through the recorded platform
  // services and not through the host's PrintMessage.
  EXPECT_EQ(s.bar.OpenProject(0), 0);
  EXPECT_TRUE(s.services.Printed(L"Fail to load project: Broken"));
  EXPECT_EQ(s.bar.GetLoadingProject(), -1);
  EXPECT_EQ(s.bar.GetCurrentProject(), nullptr);

  // The designer read the Start XML before it broke: the platform's load
  // reports the error, which discards the pending project's global.
  std::filesystem::copy_file(modeltest::FixtureFolder() / L"start.xml", project / L"start.xml",
                             std::filesystem::copy_options::overwrite_existing);
  ProjectRecord* record = s.host.list.GetAt(0);
  // Fills the record's Start XML from the good file, so OpenProject gets past its own reading step
  // and the broken text is met later by the platform.
  ASSERT_TRUE(LoadProjectStartXml(record));
  std::ofstream(project / L"start.xml", std::ios::trunc) << "not a document <<<";
  s.host.printed.clear();
  // Answers 1 because the load could be started; the failure comes later as a notification.
  ASSERT_EQ(s.bar.OpenProject(0), 1);
  EXPECT_EQ(s.bar.GetLoadingProject(), 0);
  // Waits for the pending index to go back to -1, since the trees are not filled after a failed
  // load and the filled counter would not move.
  ASSERT_TRUE(vqtest::PumpUntil([&] { return s.bar.GetLoadingProject() == -1; }, kLoadTimeoutMs));
  EXPECT_EQ(record->m_pGlobal, nullptr);
  EXPECT_EQ(s.bar.GetCurrentProject(), nullptr);
  ASSERT_FALSE(s.host.printed.empty());
  EXPECT_EQ(std::wstring(s.host.printed[0]).find(L"Load Error(Project): OrvanMain, "), 0u) << (LPCWSTR)s.host.printed[0];
}

// A host that implements none of the effectful operations: each one tells
// the user it is not available (a line and a box) and answers failure, so
// that a missing implementation never passes for a done step.
TEST(ExplorerHostDefaults, EffectfulOperationsSayNotAvailableAndFail) {
  struct BareHost : StandInBarHost {
    std::vector<CString> printed, asked;
    void PrintMessage(LPCWSTR text) override { printed.push_back(text); }
    int AskUser(LPCWSTR text, UINT) override {
      asked.push_back(text);
      return IDOK;
    }
  } host;
  struct Case {
    const char* what;
    std::function<BOOL()> run;  // the answer: FALSE (or null) expected
    LPCWSTR text;
  };
  // Operations that return a pointer are turned into a BOOL by comparing with null. Those that
  // return nothing answer FALSE from the lambda itself, so for them the printed line and the box
  // are the real check.
  const Case cases[] = {
      {"CloseAllDocuments", [&] { return host.CloseAllDocuments(); }, L"Close All is not available."},
      {"ReloadProject", [&] { return host.ReloadProject(nullptr); }, L"Reload is not available."},
      {"SaveTreeItemDocuments", [&] { return host.SaveTreeItemDocuments(nullptr, nullptr); },
       L"Saving the item's documents is not available."},
      {"QuerySaveForm", [&] { return host.QuerySaveForm(nullptr); }, L"Saving a form is not available."},
      {"QuerySaveScript", [&] { return host.QuerySaveScript(nullptr); }, L"Saving a script is not available."},
      {"SaveScript", [&] { return host.SaveScript(nullptr); }, L"Saving a script is not available."},
      {"SaveDocument", [&] { return host.SaveDocument(nullptr); }, L"Save is not available."},
      {"SaveWebServiceList", [&] { return host.SaveWebServiceList(); }, L"Saving the web-service list is not available."},
      {"SaveFormFileAs", [&] { return (BOOL)(host.SaveFormFileAs(nullptr, nullptr, L"Rename") != nullptr); },
       L"Rename is not available."},
      {"SaveScriptFileAs", [&] { return (BOOL)(host.SaveScriptFileAs(nullptr, nullptr, L"") != nullptr); },
       L"Save As is not available."},
      {"CreatePropertyDialog", [&] { return (BOOL)(host.CreatePropertyDialog(nullptr) != nullptr); },
       L"Properties is not available."},
      {"DeployItem", [&] { host.DeployItem(nullptr, nullptr, L"", TRUE); return FALSE; }, L"Deploy is not available."},
      {"ShowFormLine", [&] { host.ShowFormLine(nullptr, 7, 1, L""); return FALSE; },
       L"Showing the line in the form is not available."},
      {"ShowGlobalItem", [&] { host.ShowGlobalItem(nullptr, nullptr, 1); return FALSE; },
       L"The Global document is not available."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both lists are emptied for each case, so a count of one means that this operation reported
    // exactly once in each way.
    host.printed.clear();
    host.asked.clear();
    EXPECT_FALSE(c.run());
    ASSERT_EQ(1u, host.asked.size());
    EXPECT_EQ(CString(c.text), host.asked[0]);
    ASSERT_EQ(1u, host.printed.size());
    EXPECT_EQ(CString(c.text), host.printed[0]);
  }
}

}  // namespace
