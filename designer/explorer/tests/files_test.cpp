// Moving and copying files between groups (the file mover on real files,
// and drops through a real bar and tree, by the mouse too), image resources
// of groups and forms, Refresh, the source-control commands on tree items,
// and Deploy's hand-off to the deployment tool.
#include <gtest/gtest.h>

#include <NxdScmAdp.h>
#include <ScmHost.h>
#include <VqTestSupport.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "NxdBarProject.h"
#include "bar_test_hosts.h"
#include "NxdDeployLaunch.h"
#include "NxdFileMover.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdScmItems.h"
#include "NxdTreeModel.h"
#include "model_test_util.h"
#include "views_test_util.h"

using modeltest::RecordingServices;
using shelltest::TempFolder;
namespace fs = std::filesystem;

namespace {

class CFilesTestApp : public CWinApp {
 public:
  CFilesTestApp() : CWinApp(L"NxdFilesTests") {}
};
CFilesTestApp theApp;

const DWORD kLoadTimeoutMs = 15000;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::wstring DumpTree(CNxdTreeView* tree, HTREEITEM parent, int depth) {
  std::wstring out;
  for (HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetSiblingItem(c, FALSE)) {
    if (!out.empty()) out += L" ";
    out += std::wstring((LPCWSTR)tree->GetItemText(c)) + L":" + std::to_wstring(tree->GetItemKind(c));
    if (depth > 1 && tree->GetChildItem(c)) out += L"[" + DumpTree(tree, c, depth - 1) + L"]";
  }
  return out;
}

// ---------------------------------------------------------------------------
// The file mover on real files

class RecordingDropHost : public INxdFileDropHost {
 public:
  int takeOver = kSourceNotTaken;  // what TakeOverSource answers
  CString failedSource;            // a source whose take-over fails all the same
  int TakeOverSource(LPCWSTR source) override {
    return !failedSource.IsEmpty() && failedSource.CompareNoCase(source) == 0 ? kSourceFailed : takeOver;
  }
  BOOL answer = TRUE;
  std::vector<CString> questions, printed, replacedSources;
  BOOL ConfirmReplace(LPCWSTR destination) override {
    questions.push_back(destination);
    return answer;
  }
  void BeforeReplace(LPCWSTR source) override { replacedSources.push_back(source); }
  void PrintLine(LPCWSTR line) override { printed.push_back(line); }
};

struct MoverFolders {
  TempFolder folder{L"nxd_file_mover"};
  fs::path from = folder.path() / L"from", to = folder.path() / L"to";
  MoverFolders() {
    fs::create_directories(from);
    fs::create_directories(to);
  }
  CString Source(LPCWSTR name) const { return (from / name).wstring().c_str(); }
  CString To() const { return to.wstring().c_str(); }
  // Nothing but the named files is left in the target folder.
  std::set<std::wstring> TargetFiles() const {
    std::set<std::wstring> names;
    for (auto& e : fs::directory_iterator(to)) names.insert(e.path().filename().wstring());
    return names;
  }
  // A form a.xml with its script s/a.js in the source folder, and the drops
  // that move the pair to the target folder.
  void MakeFormAndScript(NxdFileDrop& form, NxdFileDrop& script) const {
    fs::create_directories(from / L"s");
    fs::create_directories(to / L"s");
    WriteAll(from / L"a.xml", "form");
    WriteAll(from / L"s" / L"a.js", "script");
    form.source = Source(L"a.xml");
    form.folder = To();
    form.move = TRUE;
    script.source = (from / L"s" / L"a.js").wstring().c_str();
    script.folder = (to / L"s").wstring().c_str();
    script.move = TRUE;
  }
};

TEST(NxdFileMover, CopyAndMoveANewFile) {
  struct Case {
    BOOL move;
    bool sourceLeft;
  } cases[] = {{FALSE, true}, {TRUE, false}};
  for (const Case& c : cases) {
    MoverFolders f;
    WriteAll(f.from / L"a.xml", "<Window>form</Window>");
    RecordingDropHost host;
    NxdFileMover mover(&host);
    NxdFileDrop drop;
    drop.source = f.Source(L"a.xml");
    drop.folder = f.To();
    drop.move = c.move;
    ASSERT_EQ(mover.Drop(drop), kDropDone) << c.move;
    EXPECT_FALSE(mover.Replaced());
    EXPECT_EQ(std::wstring(mover.LastDestination()), (f.to / L"a.xml").wstring());
    EXPECT_EQ(ReadAll(f.to / L"a.xml"), "<Window>form</Window>");
    EXPECT_EQ(fs::exists(f.from / L"a.xml"), c.sourceLeft) << c.move;
    EXPECT_TRUE(host.questions.empty());
    EXPECT_EQ(f.TargetFiles(), std::set<std::wstring>{L"a.xml"}) << "no temporary file is left";
  }
}

TEST(NxdFileMover, ReplaceAskedAndAReadOnlyTargetLosesNothing) {
  MoverFolders f;
  WriteAll(f.from / L"a.xml", "new");
  WriteAll(f.to / L"a.xml", "old");
  RecordingDropHost host;
  NxdFileMover mover(&host);
  NxdFileDrop drop;
  drop.source = f.Source(L"a.xml");
  drop.folder = f.To() + L"\\";
  drop.move = TRUE;

  // No: nothing happens.
  host.answer = FALSE;
  EXPECT_EQ(mover.Drop(drop), kDropRefused);
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(std::wstring(host.questions[0]), (f.to / L"a.xml").wstring());
  EXPECT_EQ(ReadAll(f.to / L"a.xml"), "old");
  EXPECT_TRUE(fs::exists(f.from / L"a.xml"));
  EXPECT_TRUE(host.replacedSources.empty());

  // A read-only target: Yes, but the copy fails; the move stops and the
  // source stays, the target keeps its bytes.
  host.answer = TRUE;
  ::SetFileAttributesW((f.to / L"a.xml").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(mover.Drop(drop), kDropFailed);
  ASSERT_EQ(host.printed.size(), 1u);
  EXPECT_EQ(std::wstring(host.printed[0]).find(L"Fail to copy file:"), 0u) << (LPCWSTR)host.printed[0];
  EXPECT_NE(host.printed[0].Find(L", src=" + drop.source + L", dest="), -1) << (LPCWSTR)host.printed[0];
  EXPECT_EQ(ReadAll(f.from / L"a.xml"), "new");
  EXPECT_EQ(ReadAll(f.to / L"a.xml"), "old");
  EXPECT_EQ(f.TargetFiles(), std::set<std::wstring>{L"a.xml"});
  ::SetFileAttributesW((f.to / L"a.xml").c_str(), FILE_ATTRIBUTE_NORMAL);

  // Yes on a writable target: replaced, the source gone.
  host.printed.clear();
  EXPECT_EQ(mover.Drop(drop), kDropDone);
  EXPECT_TRUE(mover.Replaced());
  EXPECT_EQ(ReadAll(f.to / L"a.xml"), "new");
  EXPECT_FALSE(fs::exists(f.from / L"a.xml"));
  EXPECT_EQ(host.replacedSources.size(), 2u) << "asked before each replace attempt";
  EXPECT_TRUE(host.printed.empty());
}

// Every free name for the copy taken by files of others: the copy fails,
// and none of those files is touched.
TEST(NxdFileMover, TheCopyNeverDeletesAFileItDidNotMake) {
  MoverFolders f;
  WriteAll(f.from / L"a.xml", "new");
  WriteAll(f.to / L"a.xml.nxdcopy", "someone's");
  for (int i = 1; i < 1000; ++i) WriteAll(f.to / (L"a.xml.nxdcopy" + std::to_wstring(i)), "someone's");
  RecordingDropHost host;
  NxdFileMover mover(&host);
  EXPECT_EQ(mover.CopyVerified(f.Source(L"a.xml"), (f.to / L"a.xml").wstring().c_str(), FALSE), 0);
  EXPECT_FALSE(host.printed.empty());
  EXPECT_EQ(f.TargetFiles().size(), 1000u);
  EXPECT_FALSE(fs::exists(f.to / L"a.xml"));
  EXPECT_EQ(ReadAll(f.to / L"a.xml.nxdcopy999"), "someone's");
  EXPECT_EQ(ReadAll(f.to / L"a.xml.nxdcopy"), "someone's");
}

// A move whose source the caller could not take over (its removal from
// source control failed) keeps the file.
TEST(NxdFileMover, AFailedTakeOverKeepsTheSource) {
  const struct {
    int takeOver;
    bool sourceLeft, kept;
  } cases[] = {{INxdFileDropHost::kSourceNotTaken, false, false},
               {INxdFileDropHost::kSourceTaken, true, false},  // the caller's to remove
               {INxdFileDropHost::kSourceFailed, true, true}};
  for (auto& c : cases) {
    MoverFolders f;
    WriteAll(f.from / L"a.js", "script");
    RecordingDropHost host;
    host.takeOver = c.takeOver;
    NxdFileMover mover(&host);
    NxdFileDrop drop;
    drop.source = f.Source(L"a.js");
    drop.folder = f.To();
    drop.move = TRUE;
    ASSERT_EQ(mover.Drop(drop), kDropDone) << c.takeOver;
    EXPECT_EQ(fs::exists(f.from / L"a.js"), c.sourceLeft) << c.takeOver;
    EXPECT_EQ(mover.SourceKept() != FALSE, c.kept) << c.takeOver;
    EXPECT_EQ(ReadAll(f.to / L"a.js"), "script");
  }
}

// A form and its script: both copied before either source goes.
TEST(NxdFileMover, AFileAndItsCompanionMoveTogetherOrNotAtAll) {
  const struct {
    const char* scriptThere;  // null: none
    BOOL answer;
    bool formTargetReadOnly;
    int result;
    bool moved;
    int questions;
  } cases[] = {
      {nullptr, TRUE, false, kDropDone, true, 0},
      {"script", TRUE, false, kDropDone, true, 0},       // the same bytes there: no question
      {"another", FALSE, false, kDropRefused, false, 1},  // a different script: No
      {"another", TRUE, false, kDropDone, true, 1},
      {nullptr, TRUE, true, kDropFailed, false, 1},       // the form's copy fails
  };
  for (auto& c : cases) {
    MoverFolders f;
    NxdFileDrop form, script;
    f.MakeFormAndScript(form, script);
    if (c.scriptThere) WriteAll(f.to / L"s" / L"a.js", c.scriptThere);
    if (c.formTargetReadOnly) {
      WriteAll(f.to / L"a.xml", "old form");
      ::SetFileAttributesW((f.to / L"a.xml").c_str(), FILE_ATTRIBUTE_READONLY);
    }
    RecordingDropHost host;
    host.answer = c.answer;
    NxdFileMover mover(&host);
    const std::string where = std::to_string(&c - cases);
    EXPECT_EQ(mover.DropPair(form, script), c.result) << where;
    EXPECT_EQ((int)host.questions.size(), c.questions) << where;
    EXPECT_EQ(fs::exists(f.from / L"a.xml"), !c.moved) << where;
    EXPECT_EQ(fs::exists(f.from / L"s" / L"a.js"), !c.moved) << where;
    if (c.moved) {
      EXPECT_EQ(ReadAll(f.to / L"a.xml"), "form") << where;
      EXPECT_EQ(ReadAll(f.to / L"s" / L"a.js"), "script") << where;
    } else {
      EXPECT_EQ(fs::exists(f.to / L"s" / L"a.js"), c.scriptThere != nullptr) << where;
      if (c.scriptThere) EXPECT_EQ(ReadAll(f.to / L"s" / L"a.js"), c.scriptThere) << where;
    }
    ::SetFileAttributesW((f.to / L"a.xml").c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// A moved form whose source stays (its take-over failed) keeps its script
// beside it: the form left behind still names a script that is there.
TEST(NxdFileMover, AFormLeftBehindKeepsItsScript) {
  MoverFolders f;
  NxdFileDrop form, script;
  f.MakeFormAndScript(form, script);
  RecordingDropHost host;
  host.failedSource = f.Source(L"a.xml");
  NxdFileMover mover(&host);
  ASSERT_EQ(mover.DropPair(form, script), kDropDone);
  EXPECT_TRUE(mover.SourceKept());
  EXPECT_EQ(ReadAll(f.from / L"a.xml"), "form");
  EXPECT_EQ(ReadAll(f.from / L"s" / L"a.js"), "script");
  EXPECT_EQ(ReadAll(f.to / L"s" / L"a.js"), "script");
}

TEST(NxdFileMover, NoReplaceTheSameFileAndAMissingSource) {
  MoverFolders f;
  WriteAll(f.from / L"s.js", "script");
  WriteAll(f.to / L"s.js", "theirs");
  RecordingDropHost host;
  NxdFileMover mover(&host);
  NxdFileDrop drop;
  drop.source = f.Source(L"s.js");
  drop.folder = f.To();
  drop.move = TRUE;
  drop.replace = FALSE;  // never over a file there, and not asked
  EXPECT_EQ(mover.Drop(drop), kDropFailed);
  EXPECT_TRUE(host.questions.empty());
  EXPECT_EQ(ReadAll(f.to / L"s.js"), "theirs");
  EXPECT_TRUE(fs::exists(f.from / L"s.js"));
  ASSERT_EQ(host.printed.size(), 1u);

  // Two groups on one folder: the move would delete the only copy.
  drop.folder = CString(f.from.wstring().c_str()) + L"\\.\\";
  drop.replace = TRUE;
  EXPECT_EQ(mover.Drop(drop), kDropRefused);
  EXPECT_EQ(ReadAll(f.from / L"s.js"), "script");

  drop.source = f.Source(L"none.js");
  drop.folder = f.To();
  EXPECT_EQ(mover.Drop(drop), kDropFailed);
  EXPECT_EQ(host.printed.size(), 2u);
}

// ---------------------------------------------------------------------------
// The bar in a window, on a copy of the fixture with more groups

class FakeScm : public CNxdScmAdp {
 public:
  std::set<std::wstring> checkedOut;
  std::vector<std::wstring> calls;  // "op path|path"
  int answer = SCM_DONE;
  static std::wstring Join(CStringArray* paths) {
    std::wstring all;
    for (INT_PTR i = 0; i < paths->GetSize(); ++i) all += (i ? L"|" : L"") + std::wstring((LPCWSTR)(*paths)[i]);
    return all;
  }
  int CheckOut(CStringArray* paths, CString* message, int, int) override {
    calls.push_back(L"out " + Join(paths));
    for (INT_PTR i = 0; i < paths->GetSize(); ++i) checkedOut.insert(std::wstring((LPCWSTR)(*paths)[i]));
    *message = L"checked out";
    return answer;
  }
  int CheckIn(CStringArray* paths, CString*, int, int) override {
    calls.push_back(L"in " + Join(paths));
    if (answer == SCM_DONE)
      for (INT_PTR i = 0; i < paths->GetSize(); ++i) checkedOut.erase(std::wstring((LPCWSTR)(*paths)[i]));
    return answer;
  }
  int UndoCheckOut(CStringArray* paths, CString*, int, int) override {
    calls.push_back(L"undo " + Join(paths));
    return answer;
  }
  int AddToSourceControl(CStringArray* paths, CString*, int*, int) override {
    calls.push_back(L"add " + Join(paths));
    return answer;
  }
  int RemoveFromSourceControl(CString path, CString*, int, int) override {
    calls.push_back(L"remove " + std::wstring((LPCWSTR)path));
    return answer;
  }
  int ShowHistory(CString path, CString*) override {
    calls.push_back(L"history " + std::wstring((LPCWSTR)path));
    return answer;
  }
  int ShowDifferences(CString path, CString*) override {
    calls.push_back(L"diff " + std::wstring((LPCWSTR)path));
    return answer;
  }
  int IsCheckedOut(CString path, int) override { return checkedOut.count(std::wstring((LPCWSTR)path)) ? 1 : 0; }
};

class FilesHost : public StandInBarHost {
 public:
  // These tests open no document windows and load no protocol modules.
  BOOL CloseAllDocuments() override { return TRUE; }
  void LoadProtocolModules(ProjectRecord*) override {}
  BOOL IsScriptOpen(ProjectScriptItem*) override { return FALSE; }
  BOOL QuerySaveScript(ProjectScriptItem*) override { return TRUE; }
  void CloseScript(ProjectScriptItem*) override {}
  void CloseForm(ProjectFormItem*) override {}
  QzProjectList list;
  std::vector<CString> printed, questions;
  std::vector<int> answers;  // the next answers, then IDYES
  int filled = 0;
  BOOL useScm = FALSE, saveAnswer = TRUE, addFileInsert = FALSE;
  FakeScm scm;
  CString chosenFile;
  std::vector<CString> imageDialogs, deploys, saved;
  CString imageDialogSource;
  CString imageDialogTarget;    // where the dialog writes, when the user changed its path
  int formImagesReceived = -1;  // the count of the form list the dialog was given
  std::vector<int> reloads;
  int reloadedProject = 0;
  QzProjectList* GetProjectList() override { return &list; }
  void PrintMessage(LPCWSTR text) override { printed.push_back(text); }
  int AskUser(LPCWSTR text, UINT) override {
    questions.push_back(text);
    if (answers.empty()) return IDYES;
    int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  BOOL IsUseScm() override { return useScm; }
  CNxdScmAdp* GetScmAdaptor() override { return useScm ? &scm : nullptr; }
  void TreesFilled() override { ++filled; }
  BOOL ReloadProject(ProjectRecord*) override {
    ++reloadedProject;
    return TRUE;
  }
  BOOL ChooseOpenFile(LPCWSTR, LPCWSTR, LPCWSTR, CString& path) override {
    path = chosenFile;
    return !chosenFile.IsEmpty();
  }
  BOOL RunImageResourceDialog(CNxdTreeView*, HTREEITEM, ProjectGroupItem* group, LPCWSTR path,
                              Qz_ImageItemList* images, CString* writtenPath) override {
    imageDialogs.push_back(group ? CString(path) : CString(images ? L"(form list)" : L"(none)"));
    // OK on a group's new resource: the dialog has written the file (here
    // the images of imageDialogSource)
    if (group && path && !imageDialogSource.IsEmpty()) {
      CString target = imageDialogTarget.IsEmpty() ? CString(path) : imageDialogTarget;
      ::CopyFileW(imageDialogSource, target, FALSE);
      if (writtenPath) *writtenPath = target;
    }
    // OK on a form's list: one image added
    if (images) {
      formImagesReceived = images->Count();
      images->Add(Qz_ImageItem(L"added", L"added.bmp", Qz_Buffer("BM", 2)));
    }
    return TRUE;
  }
  BOOL QuerySaveForm(ProjectFormItem* record) override {
    saved.push_back(record->m_strName);
    return saveAnswer;
  }
  void DeployItem(CNxdTreeView*, HTREEITEM, LPCWSTR text, BOOL singleItem) override {
    deploys.push_back(CString(text) + (singleItem ? L":item" : L":group"));
  }
  void ReloadTreeItem(CNxdTreeView*, HTREEITEM, int mode) override { reloads.push_back(mode); }
  BOOL SaveTreeItemDocuments(CNxdTreeView*, HTREEITEM) override { return saveAnswer; }
  BOOL IsAddFileInsert() override { return addFileInsert; }
  void RemoveItemFromScm(int deleteToo) override;
  CBarProject* bar = nullptr;
};

void FilesHost::RemoveItemFromScm(int deleteToo) {
  if (bar) bar->RemoveSelectedFromScm(deleteToo);
}

// The trees hand their drops to the bar, as the main frame does.
class BarTreeFrame : public viewtest::FakeFrame {
 public:
  CBarProject* bar = nullptr;
  void DropItem(CNxdTreeView* tree, HTREEITEM dragged, HTREEITEM target, int kind, BOOL move) override {
    viewtest::FakeFrame::DropItem(tree, dragged, target, kind, move);
    if (bar) bar->DropItem(dragged, target, kind, move);
  }
};

// The groups the tests add to the fixture's Start XML: a second form group
// on its own folders and two script groups.
const char kMoreGroups[] =
    "<AppGroup Prefix=\"Second\" Title=\"Second forms\" Type=\"Form\" CacheLevel=\"none\" Ext=\"xml\" "
    "Version=\"1000\" CodePage=\"949\"><Script Baseurl=\"forms2/\" ScriptUrl=\"scripts2/\" Ext=\"js\"/></AppGroup>"
    "<AppGroup Prefix=\"JsOne\" Type=\"js\" CacheLevel=\"none\" Ext=\"js\" Version=\"1000\" CodePage=\"949\">"
    "<Script Baseurl=\"scripts/\" ScriptUrl=\"scripts/\" Ext=\"js\"/></AppGroup>"
    "<AppGroup Prefix=\"JsTwo\" Type=\"js\" CacheLevel=\"none\" Ext=\"js\" Version=\"1000\" CodePage=\"949\">"
    "<Script Baseurl=\"scripts2/\" ScriptUrl=\"scripts2/\" Ext=\"js\"/></AppGroup>";

// Services whose source control can make the Start XML read only.
class LockServices : public RecordingServices {
 public:
  using RecordingServices::RecordingServices;
  int readOnly = -1;  // -1: no source control
  int IsUseScm() override { return readOnly >= 0; }
  int HasScmAdaptor() override { return readOnly >= 0; }
  int GetScmFileAttribute(LPCWSTR, int) override { return readOnly; }
};

struct FilesStand {
  TempFolder folder{L"nxd_files_window"};
  LockServices services{folder.str()};
  NxdProjectTreeModel model;
  BarTreeFrame treeFrame;
  FilesHost host;
  CFrameWnd* frame = nullptr;
  HWND hFrame = nullptr;
  CBarProject bar;
  fs::path project = folder.path() / L"Files";
  FilesStand() {
    CNxdTreeView::SetModel(&model);
    CNxdTreeView::SetFrame(&treeFrame);
    treeFrame.bar = &bar;
    host.bar = &bar;
    frame = new CFrameWnd;
    frame->Create(nullptr, L"Files", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 420, 640));
    hFrame = frame->m_hWnd;
    bar.SetHost(&host);
  }
  // Makes the bar, and opens a copy of the fixture with the added groups.
  bool Open() {
    if (!bar.CreateBar(frame)) return false;
    bar.MoveWindow(0, 0, 360, 560);
    bar.ShowWindow(SW_SHOW);
    modeltest::CopyFixture(project);
    std::string start = ReadAll(project / L"start.xml");
    size_t at = start.find("<DataGroup");
    if (at == std::string::npos) return false;
    start.insert(at, kMoreGroups);
    WriteAll(project / L"start.xml", start);
    fs::create_directories(project / L"forms2");
    fs::create_directories(project / L"scripts2");
    auto* record = new ProjectRecord;
    record->m_strName = L"Files";
    record->m_strStartXml = (project / L"start.xml").wstring().c_str();
    record->m_strDevice = L"PC";
    host.list.Add(record);
    if (bar.OpenProject(0) != 1) return false;
    return vqtest::PumpUntil([&] { return host.filled == 1; }, kLoadTimeoutMs);
  }
  CNxdTreeView* Apps() { return bar.GetApplicationsTree(); }
  HTREEITEM Group(LPCWSTR name) { return Apps()->FindItem(TVI_ROOT, kExpGroup, name, FALSE); }
  HTREEITEM Child(HTREEITEM parent, LPCWSTR text) {
    for (HTREEITEM c = Apps()->GetChildItem(parent); c; c = Apps()->GetSiblingItem(c, FALSE))
      if (Apps()->GetItemText(c) == text) return c;
    return nullptr;
  }
  std::wstring Children(LPCWSTR group) { return DumpTree(Apps(), Group(group), 1); }
  ~FilesStand() {
    bar.CloseProject();
    if (::IsWindow(hFrame)) ::DestroyWindow(hFrame);
    CNxdTreeView::SetModel(nullptr);
    CNxdTreeView::SetFrame(nullptr);
    AfxDeleteTempMaps();
  }
};

TEST(ExplorerFiles, DragAndDropMovesAndCopiesFormsBetweenGroups) {
  FilesStand s;
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(DumpTree(s.Apps(), TVI_ROOT, 1), L"JsOne:0 JsTwo:0 Main:0 Second:0 Web:0");
  EXPECT_EQ(s.Children(L"Main"), L"Images:11 main:1 orders:1 popup:1");
  EXPECT_EQ(s.Children(L"Second"), L"");
  std::string mainBytes = ReadAll(s.project / L"forms" / L"main.xml");

  // Onto a form of its own group: nothing.
  HTREEITEM main = s.Child(s.Group(L"Main"), L"main");
  EXPECT_EQ(s.bar.DropItem(main, s.Child(s.Group(L"Main"), L"orders"), kExpForm, TRUE), 0);
  EXPECT_TRUE(fs::exists(s.project / L"forms" / L"main.xml"));

  // A move by the mouse: the form leaves its folder and its group.
  CNxdTreeView* apps = s.Apps();
  apps->ExpandItem(s.Group(L"Main"), TRUE);
  apps->EnsureVisible(main);
  vqtest::PumpFor(300);
  std::thread input = viewtest::DragWithRealInput(viewtest::LabelPoint(apps->GetTreeCtrl(), main),
                                                  viewtest::LabelPoint(apps->GetTreeCtrl(), s.Group(L"Second")));
  bool dropped = vqtest::PumpUntil([&] { return !s.treeFrame.drops.empty(); }, 8000);
  input.join();
  vqtest::PumpFor(300);
  ASSERT_TRUE(dropped) << "the drop did not reach the bar";
  EXPECT_TRUE(s.treeFrame.drops[0].move);
  EXPECT_FALSE(fs::exists(s.project / L"forms" / L"main.xml"));
  EXPECT_EQ(ReadAll(s.project / L"forms2" / L"main.xml"), mainBytes);
  EXPECT_EQ(s.Children(L"Main"), L"Images:11 orders:1 popup:1");
  EXPECT_EQ(s.Children(L"Second"), L"main:1");

  // A copy of a form with its own script file: the form and the script are
  // copied, the source and its item stay.
  HTREEITEM popup = s.Child(s.Group(L"Main"), L"popup");
  ASSERT_EQ(s.bar.DropItem(popup, s.Child(s.Group(L"Second"), L"main"), kExpForm, FALSE), 1);
  EXPECT_TRUE(fs::exists(s.project / L"forms" / L"popup.xml"));
  EXPECT_TRUE(fs::exists(s.project / L"scripts" / L"popup.js"));
  EXPECT_EQ(ReadAll(s.project / L"forms2" / L"popup.xml"), ReadAll(s.project / L"forms" / L"popup.xml"));
  EXPECT_EQ(ReadAll(s.project / L"scripts2" / L"popup.js"), ReadAll(s.project / L"scripts" / L"popup.js"));
  EXPECT_EQ(s.Children(L"Main"), L"Images:11 orders:1 popup:1");
  EXPECT_EQ(s.Children(L"Second"), L"main:1 popup:2");
  EXPECT_TRUE(s.host.questions.empty());

  // Again: the replace question; No changes nothing, Yes replaces and reads
  // the whole target group again.
  WriteAll(s.project / L"forms2" / L"popup.xml", "changed there");
  popup = s.Child(s.Group(L"Main"), L"popup");
  s.host.answers = {IDNO};
  EXPECT_EQ(s.bar.DropItem(popup, s.Group(L"Second"), kExpForm2, TRUE), 0);
  ASSERT_EQ(s.host.questions.size(), 1u);
  EXPECT_EQ(std::wstring(s.host.questions[0]),
            L"The file " + (s.project / L"forms2" / L"popup.xml").wstring() +
                L" already exists. Do you want to replace the existing file?");
  EXPECT_EQ(ReadAll(s.project / L"forms2" / L"popup.xml"), "changed there");
  EXPECT_TRUE(fs::exists(s.project / L"forms" / L"popup.xml"));

  // A read-only target: Yes, the copy fails, and nothing is lost.
  ::SetFileAttributesW((s.project / L"forms2" / L"popup.xml").c_str(), FILE_ATTRIBUTE_READONLY);
  s.host.printed.clear();
  EXPECT_EQ(s.bar.DropItem(popup, s.Group(L"Second"), kExpForm2, TRUE), 0);
  EXPECT_EQ(s.host.questions.size(), 2u);
  ASSERT_FALSE(s.host.printed.empty());
  EXPECT_EQ(std::wstring(s.host.printed[0]).find(L"Fail to copy file:"), 0u) << (LPCWSTR)s.host.printed[0];
  EXPECT_TRUE(fs::exists(s.project / L"forms" / L"popup.xml"));
  EXPECT_TRUE(fs::exists(s.project / L"scripts" / L"popup.js"));
  EXPECT_EQ(ReadAll(s.project / L"forms2" / L"popup.xml"), "changed there");
  EXPECT_EQ(s.Children(L"Main"), L"Images:11 orders:1 popup:1");
  ::SetFileAttributesW((s.project / L"forms2" / L"popup.xml").c_str(), FILE_ATTRIBUTE_NORMAL);

  // Yes on a writable target: moved over it; the group is read again.
  ASSERT_EQ(s.bar.DropItem(popup, s.Group(L"Second"), kExpForm2, TRUE), 1);
  EXPECT_FALSE(fs::exists(s.project / L"forms" / L"popup.xml"));
  EXPECT_EQ(s.Children(L"Main"), L"Images:11 orders:1");
  EXPECT_EQ(s.Children(L"Second"), L"main:1 popup:1");
  // Its script, with the same bytes in the target's script folder already,
  // goes with it: none is left behind, and the script groups show where it is.
  EXPECT_FALSE(fs::exists(s.project / L"scripts" / L"popup.js"));
  EXPECT_TRUE(fs::exists(s.project / L"scripts2" / L"popup.js"));
  EXPECT_EQ(s.Children(L"JsOne"), L"common.js:7");
  EXPECT_EQ(s.Children(L"JsTwo"), L"popup.js:7");
}

// A form with its own script moved onto a group whose script folder holds a
// different script of that name: asked; No moves nothing, Yes moves both.
TEST(ExplorerFiles, AFormMovedWithItsScriptAsksOnAScriptNameClash) {
  FilesStand s;
  ASSERT_TRUE(s.Open());
  const std::string form = ReadAll(s.project / L"forms" / L"popup.xml");
  const std::string script = ReadAll(s.project / L"scripts" / L"popup.js");
  WriteAll(s.project / L"scripts2" / L"popup.js", "another script");
  HTREEITEM popup = s.Child(s.Group(L"Main"), L"popup");
  s.host.answers = {IDNO};
  EXPECT_EQ(s.bar.DropItem(popup, s.Group(L"Second"), kExpForm2, TRUE), 0);
  ASSERT_EQ(s.host.questions.size(), 1u);
  EXPECT_NE(std::wstring(s.host.questions[0]).find((s.project / L"scripts2" / L"popup.js").wstring()), std::wstring::npos)
      << (LPCWSTR)s.host.questions[0];
  EXPECT_EQ(ReadAll(s.project / L"forms" / L"popup.xml"), form);
  EXPECT_EQ(ReadAll(s.project / L"scripts" / L"popup.js"), script);
  EXPECT_FALSE(fs::exists(s.project / L"forms2" / L"popup.xml"));
  EXPECT_EQ(ReadAll(s.project / L"scripts2" / L"popup.js"), "another script");
  EXPECT_EQ(s.Children(L"Main"), L"Images:11 main:1 orders:1 popup:1");

  s.host.answers = {IDYES};
  ASSERT_EQ(s.bar.DropItem(s.Child(s.Group(L"Main"), L"popup"), s.Group(L"Second"), kExpForm2, TRUE), 1);
  EXPECT_FALSE(fs::exists(s.project / L"forms" / L"popup.xml"));
  EXPECT_FALSE(fs::exists(s.project / L"scripts" / L"popup.js"));
  EXPECT_EQ(ReadAll(s.project / L"forms2" / L"popup.xml"), form);
  EXPECT_EQ(ReadAll(s.project / L"scripts2" / L"popup.js"), script);
  EXPECT_EQ(s.Children(L"Second"), L"popup:2");
}

TEST(ExplorerFiles, ScriptDropsAndSourceControlOfAMove) {
  FilesStand s;
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.Children(L"JsOne"), L"common.js:7 popup.js:7");
  std::string common = ReadAll(s.project / L"scripts" / L"common.js");
  // A script onto a form group: refused.
  HTREEITEM script = s.Child(s.Group(L"JsOne"), L"common.js");
  EXPECT_EQ(s.bar.DropItem(script, s.Group(L"Second"), kExpScript, TRUE), 0);

  // A copy keeps the source; with source control and the option on, the
  // new item is offered for adding.
  s.host.useScm = TRUE;
  s.host.addFileInsert = TRUE;
  ASSERT_EQ(s.bar.DropItem(script, s.Group(L"JsTwo"), kExpScript, FALSE), 1);
  EXPECT_EQ(ReadAll(s.project / L"scripts2" / L"common.js"), common);
  EXPECT_EQ(s.Children(L"JsTwo"), L"common.js:7");
  EXPECT_EQ(s.Children(L"JsOne"), L"common.js:7 popup.js:7");
  ASSERT_EQ(s.host.scm.calls.size(), 1u);
  EXPECT_EQ(s.host.scm.calls[0], L"add " + (s.project / L"scripts2" / L"common.js").wstring());

  // A move over it with source control: checked out first, copied, and the
  // source removed from source control instead of deleted.
  s.host.scm.calls.clear();
  ASSERT_EQ(s.bar.DropItem(s.Child(s.Group(L"JsOne"), L"common.js"), s.Group(L"JsTwo"), kExpScript, TRUE), 1);
  std::wstring source = (s.project / L"scripts" / L"common.js").wstring();
  ASSERT_EQ(s.host.scm.calls.size(), 2u);
  EXPECT_EQ(s.host.scm.calls[0], L"out " + source);
  EXPECT_EQ(s.host.scm.calls[1], L"remove " + source);
  EXPECT_EQ(s.Children(L"JsOne"), L"popup.js:7");
  EXPECT_EQ(s.Children(L"JsTwo"), L"common.js:7") << "read again, not added twice";

  // The removal from source control fails: the source and its item stay,
  // and the failure is printed.
  s.host.scm.calls.clear();
  s.host.scm.answer = SCM_FAILED;
  s.host.printed.clear();
  ASSERT_EQ(s.bar.DropItem(s.Child(s.Group(L"JsOne"), L"popup.js"), s.Group(L"JsTwo"), kExpScript, TRUE), 1);
  const std::wstring removal = L"remove " + (s.project / L"scripts" / L"popup.js").wstring();
  EXPECT_NE(std::find(s.host.scm.calls.begin(), s.host.scm.calls.end(), removal), s.host.scm.calls.end());
  EXPECT_TRUE(fs::exists(s.project / L"scripts" / L"popup.js"));
  EXPECT_TRUE(fs::exists(s.project / L"scripts2" / L"popup.js"));
  EXPECT_EQ(s.Children(L"JsOne"), L"popup.js:7");
  bool reported = false;
  for (const CString& line : s.host.printed) reported = reported || line.Find(L"Fail to remove file:") == 0;
  EXPECT_TRUE(reported);
}

TEST(ExplorerFiles, ImageResourcesTakeTheStartXmlLockFirst) {
  FilesStand s;
  ASSERT_TRUE(s.Open());
  fs::path start = s.project / L"start.xml";
  std::string before = ReadAll(start);
  HTREEITEM main = s.Group(L"Main");
  EXPECT_EQ(DumpTree(s.Apps(), s.Child(main, L"Images"), 1), L"Arrow:12 logo:12");

  // Cancelled, or the file the group already uses: no change.
  s.host.chosenFile.Empty();
  EXPECT_EQ(s.bar.AddImageResource(s.Apps(), main), 0);
  s.host.chosenFile = (s.project / L"res" / L"main.res").wstring().c_str();
  EXPECT_EQ(s.bar.AddImageResource(s.Apps(), main), 1);
  EXPECT_EQ(ReadAll(start), before);
  // A new file name: the image resource dialog makes it (and registers it);
  // the group's images follow the new file.
  s.host.chosenFile = (s.project / L"res" / L"new.res").wstring().c_str();
  s.host.imageDialogSource = (s.project / L"res" / L"main.res").wstring().c_str();
  EXPECT_EQ(s.bar.AddImageResource(s.Apps(), main), 1);
  ASSERT_EQ(s.host.imageDialogs.size(), 1u);
  EXPECT_EQ(std::wstring((LPCWSTR)s.host.imageDialogs[0]), std::wstring((LPCWSTR)s.host.chosenFile));
  EXPECT_EQ(ReadAll(start), before);
  EXPECT_EQ(DumpTree(s.Apps(), s.Child(main, L"Images"), 1), L"Arrow:12 logo:12");
  // Source control says the Start XML is read only: refused and reported,
  // nothing changes (memory, model, tree, file).
  s.host.chosenFile = (s.project / L"res" / L"images.res").wstring().c_str();
  s.services.readOnly = 1;
  s.host.questions.clear();
  EXPECT_EQ(s.bar.AddImageResource(s.Apps(), main), 0);
  ASSERT_EQ(s.host.questions.size(), 1u);
  EXPECT_NE(s.host.questions[0].Find(L"Start XML"), -1);
  EXPECT_EQ(ReadAll(start), before);
  Qz_DOMElement* connect = s.bar.GetCurrentProject()->GetStartXml()->FindTagRecurs(L"ConnectGroup");
  Qz_DOMElement* mainElement = connect->GetChildElement(L"AppGroups")->GetChildElement(0);
  EXPECT_EQ(std::wstring(mainElement->GetChildElement(L"Resource")->GetAttrStr(L"Url").GetString()), L"res/main.res");
  EXPECT_EQ(DumpTree(s.Apps(), s.Child(main, L"Images"), 1), L"Arrow:12 logo:12");
  // The remove of an image resource is refused the same way.
  HTREEITEM images = s.Child(main, L"Images");
  EXPECT_EQ(s.bar.SendMessage(WM_NXDBAR_REMOVE_IMAGE_RESOURCE, MAKEWPARAM(0, kExpImages), (LPARAM)images), 0);
  EXPECT_EQ(DumpTree(s.Apps(), images, 1), L"Arrow:12 logo:12");
  EXPECT_EQ(ReadAll(start), before);

  // Writable: the group's Resource takes the file, the images branch shows its images.
  s.services.readOnly = -1;
  ASSERT_EQ(s.bar.AddImageResource(s.Apps(), main), 1);
  std::string after = ReadAll(start);
  EXPECT_NE(after.find("Url=\"" + (s.project / L"res" / L"images.res").string() + "\""), std::string::npos) << after;
  EXPECT_EQ(DumpTree(s.Apps(), s.Child(main, L"Images"), 1), L"Dot:12 logo:12");
  EXPECT_EQ(s.bar.GetCurrentProject()->GetHoldCount(), 1) << "the holds are balanced";
  // The user changed the dialog's save path: the group follows the file written.
  s.host.chosenFile = (s.project / L"res" / L"picked.res").wstring().c_str();
  s.host.imageDialogSource = (s.project / L"res" / L"main.res").wstring().c_str();
  s.host.imageDialogTarget = (s.project / L"res" / L"typed.res").wstring().c_str();
  EXPECT_EQ(s.bar.AddImageResource(s.Apps(), main), 1);
  s.host.imageDialogTarget.Empty();
  EXPECT_EQ(DumpTree(s.Apps(), s.Child(main, L"Images"), 1), L"Arrow:12 logo:12");
  Qz_AppGroup* mainGroup = static_cast<ProjectGroupItem*>(s.Apps()->GetItemObject(main))->m_pAppGroup;
  Qz_AppGroup* mainSub = mainGroup->GetAppGroup(Qz_AppGroup::SUBGROUP_RESOURCE, L"Main");
  ASSERT_NE(mainSub, nullptr);
  EXPECT_EQ(std::wstring(mainSub->GetURL().GetString()), (s.project / L"res" / L"typed.res").wstring());
  s.host.chosenFile = (s.project / L"res" / L"images.res").wstring().c_str();

  // A group without a Resource child gets one with the three attributes.
  HTREEITEM second = s.Group(L"Second");
  ASSERT_EQ(s.bar.AddImageResource(s.Apps(), second), 1);
  Qz_XmlDOM saved(0);
  after = ReadAll(start);
  ASSERT_TRUE(saved.LoadXML(after.c_str(), (int)after.size()));
  Qz_DOMElement* groups = saved.FindTagRecurs(L"AppGroups");
  Qz_DOMElement* resource = nullptr;
  for (int i = 0; i < groups->GetChildElementCount(); ++i)
    if (groups->GetChildElement(i)->GetAttrStr(L"Prefix") == L"Second")
      resource = groups->GetChildElement(i)->GetChildElement(L"Resource");
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(std::wstring(resource->GetAttrStr(L"Ext").GetString()), L"res");
  EXPECT_EQ(std::wstring(resource->GetAttrStr(L"Version").GetString()), L"1000");
  EXPECT_EQ(DumpTree(s.Apps(), second, 2), L"Images:11[Dot:12 logo:12]");

  // Removing the Main group's resource: the element and the Images item go.
  images = s.Child(main, L"Images");
  ASSERT_EQ(s.bar.SendMessage(WM_NXDBAR_REMOVE_IMAGE_RESOURCE, MAKEWPARAM(0, kExpImages), (LPARAM)images), 1);
  EXPECT_EQ(s.Child(main, L"Images"), nullptr);
  after = ReadAll(start);
  Qz_XmlDOM removed(0);
  ASSERT_TRUE(removed.LoadXML(after.c_str(), (int)after.size()));
  EXPECT_EQ(removed.FindTagRecurs(L"AppGroups")->GetChildElement(0)->GetChildElement(L"Resource"), nullptr);
  EXPECT_EQ(s.bar.GetCurrentProject()->GetHoldCount(), 1);

  // A form's new image list: the dialog gets it; Reset of a group's images
  // re-reads its resource.
  HTREEITEM orders = s.Child(main, L"orders");
  EXPECT_EQ(s.bar.NewImageResource(s.Apps(), orders), 0) << "a form not read has no document";
  HTREEITEM popupForm = s.Child(main, L"popup");
  auto* record = static_cast<ProjectFormItem*>(s.Apps()->GetItemObject(popupForm));
  ASSERT_TRUE(s.bar.LoadFormItem(record, popupForm, TRUE));
  // A form with images: the dialog starts from them and OK keeps them with the added one.
  if (!record->m_pImages) record->m_pImages = new Qz_ImageItemList;
  record->m_pImages->Add(Qz_ImageItem(L"kept", L"kept.bmp", Qz_Buffer("BM", 2)));
  const int had = record->m_pImages->Count();
  EXPECT_EQ(s.bar.NewImageResource(s.Apps(), popupForm), 1);
  EXPECT_EQ(std::wstring((LPCWSTR)s.host.imageDialogs.back()), L"(form list)");
  EXPECT_EQ(s.host.formImagesReceived, had);
  ASSERT_NE(record->m_pImages, nullptr);
  EXPECT_EQ(record->m_pImages->Count(), had + 1);
  EXPECT_NE(record->m_pImages->GetItem(L"kept"), nullptr);
  EXPECT_NE(record->m_pImages->GetItem(L"added"), nullptr);
  EXPECT_EQ(s.bar.ResetImageResources(s.Apps(), s.Child(second, L"Images")), 1);
}

// The remove of an image resource whose Start XML write fails: the items
// stay in the tree, the element in its place, the file as it was.
TEST(ExplorerFiles, ImageItemsStayWhenTheStartXmlWriteFails) {
  FilesStand s;
  ASSERT_TRUE(s.Open());
  fs::path start = s.project / L"start.xml";
  // The file as the designer writes it: without the element it is shorter.
  ASSERT_EQ(s.bar.GetCurrentProject()->SaveStartXml(), 1);
  const std::string before = ReadAll(start);
  HTREEITEM main = s.Group(L"Main");
  HTREEITEM images = s.Child(main, L"Images");
  ASSERT_EQ(DumpTree(s.Apps(), images, 1), L"Arrow:12 logo:12");
  Qz_DOMElement* connect = s.bar.GetCurrentProject()->GetStartXml()->FindTagRecurs(L"ConnectGroup");
  Qz_DOMElement* mainElement = connect->GetChildElement(L"AppGroups")->GetChildElement(0);
  auto tags = [&] {
    std::wstring out;
    for (int i = 0; i < mainElement->GetChildElementCount(); ++i) out += mainElement->GetChildElement(i)->GetTag().GetString() + std::wstring(L" ");
    return out;
  };
  const std::wstring tagsBefore = tags();
  {
    // Another program's view of the file: the shorter document cannot be written.
    shelltest::MappedView view(start);
    ASSERT_TRUE(view.ok());
    EXPECT_EQ(s.bar.SendMessage(WM_NXDBAR_REMOVE_IMAGE_RESOURCE, MAKEWPARAM(0, kExpImages), (LPARAM)images), 0);
  }
  EXPECT_EQ(s.Child(main, L"Images"), images);
  EXPECT_EQ(DumpTree(s.Apps(), images, 1), L"Arrow:12 logo:12");
  EXPECT_EQ(tags(), tagsBefore);
  EXPECT_EQ(ReadAll(start), before);
  EXPECT_TRUE(s.host.printed.size() > 0 && s.host.printed.back().Find(L"Fail to write the Start XML") == 0);
  // Afterwards the remove goes through.
  ASSERT_EQ(s.bar.SendMessage(WM_NXDBAR_REMOVE_IMAGE_RESOURCE, MAKEWPARAM(0, kExpImages), (LPARAM)images), 1);
  EXPECT_EQ(s.Child(main, L"Images"), nullptr);
  EXPECT_EQ(s.bar.GetCurrentProject()->GetHoldCount(), 1);
}

TEST(ExplorerFiles, RefreshAndDeploy) {
  FilesStand s;
  ASSERT_TRUE(s.Open());
  CNxdTreeView* apps = s.Apps();
  HTREEITEM main = s.Group(L"Main");
  fs::copy_file(s.project / L"forms" / L"main.xml", s.project / L"forms" / L"extra.xml");
  apps->SelectSingleItem(main, TRUE, TRUE);

  // While the find box has the focus, Refresh does nothing.
  s.frame->SetForegroundWindow();
  s.bar.FindBox().SetFocus();
  s.bar.SendMessage(WM_COMMAND, ID_NXD_REFRESH, 0);
  EXPECT_EQ(s.Children(L"Main"), L"Images:11 main:1 orders:1 popup:1");
  // In the tree: the group is read again.
  apps->SetFocus();
  ASSERT_EQ(::GetFocus(), apps->m_hWnd);
  s.bar.SendMessage(WM_COMMAND, ID_NXD_REFRESH, 0);
  EXPECT_EQ(s.Children(L"Main").substr(0, 18), L"Images:11 extra:1 ") << s.Children(L"Main");
  EXPECT_EQ(::GetFocus(), apps->m_hWnd);

  // Global tree: the reload questions by kind; Yes reloads the project.
  struct Case {
    int kind;
    LPCWSTR question;
  } cases[] = {{kExpVariable, L"You must reload the project in order to refresh Global Dataset"},
               {kExpDatasets, L"You must reload the project in order to refresh Global Dataset"},
               {kExpScript, L"You must reload the project in order to refresh Global Script"},
               {kExpStyles, L"You must reload the project in order to refresh the selected item."}};
  s.bar.SelectTab(2);
  CNxdTreeView* global = s.bar.GetGlobalTree();
  for (const Case& c : cases) {
    HTREEITEM item = global->FindItem(TVI_ROOT, c.kind, nullptr, FALSE);
    ASSERT_NE(item, nullptr) << c.kind;
    global->SelectSingleItem(item, TRUE, TRUE);
    global->SetFocus();
    s.host.questions.clear();
    s.bar.OnRefresh();
    ASSERT_EQ(s.host.questions.size(), 1u) << c.kind;
    EXPECT_EQ(std::wstring(s.host.questions[0]), c.question);
  }
  EXPECT_EQ(s.host.reloadedProject, 4);
  s.host.answers = {IDNO};
  s.bar.OnRefresh();
  EXPECT_EQ(s.host.reloadedProject, 4);

  // Deploy: a form group is refreshed and its open forms asked to save;
  // the upload gets the item with the group flag; a refusal stops it.
  s.bar.SelectTab(0);
  apps->SelectSingleItem(main, TRUE, TRUE);
  s.bar.OnDeploy();
  ASSERT_EQ(s.host.deploys.size(), 1u);
  EXPECT_EQ(std::wstring(s.host.deploys[0]), L"Main:group");
  HTREEITEM form = s.Child(main, L"main");
  apps->SelectSingleItem(form, TRUE, TRUE);
  auto* record = static_cast<ProjectFormItem*>(apps->GetItemObject(form));
  record->m_hOpenFrame = s.hFrame;
  s.host.saveAnswer = FALSE;
  s.bar.OnDeploy();
  EXPECT_EQ(s.host.deploys.size(), 1u) << "the form's save was cancelled";
  s.host.saveAnswer = TRUE;
  s.bar.OnDeploy();
  ASSERT_EQ(s.host.deploys.size(), 2u);
  EXPECT_EQ(std::wstring(s.host.deploys[1]), L"main:item");
  EXPECT_EQ(std::wstring((LPCWSTR)s.host.saved.back()), L"main");
  record->m_hOpenFrame = nullptr;
}

TEST(ExplorerFiles, SourceControlCommandsAndItemStates) {
  FilesStand s;
  ASSERT_TRUE(s.Open());
  s.host.useScm = TRUE;
  CNxdTreeView* apps = s.Apps();
  HTREEITEM main = s.Group(L"Main");
  HTREEITEM form = s.Child(main, L"main");
  std::wstring mainPath = (s.project / L"forms" / L"main.xml").wstring();
  apps->SelectSingleItem(form, TRUE, TRUE);
  auto image = [&](HTREEITEM item) { return apps->GetItemRecord(item)->image; };

  // Check Out: the form's file; the item shows it checked out, then the
  // main frame re-reads it as checked out.
  s.bar.SendMessage(WM_COMMAND, ID_NXD_SCM_CHECKOUT, 0);
  ASSERT_EQ(s.host.scm.calls.size(), 1u);
  EXPECT_EQ(s.host.scm.calls[0], L"out " + mainPath);
  EXPECT_EQ(image(form), kScmFormCheckedOut);
  EXPECT_EQ(static_cast<ProjectFormItem*>(apps->GetItemObject(form))->m_nScmState, 1);
  EXPECT_EQ(s.host.reloads, std::vector<int>{0});
  EXPECT_EQ(std::wstring(s.host.printed.back()), L"checked out");

  // Check In: saved first; no longer checked out, so re-read with 1.
  s.bar.SendMessage(WM_COMMAND, ID_NXD_SCM_CHECKIN, 0);
  EXPECT_EQ(s.host.scm.calls.back(), L"in " + mainPath);
  EXPECT_EQ(image(form), kExpForm);
  EXPECT_EQ(s.host.reloads, (std::vector<int>{0, 1}));
  // Not supported: nothing is re-read.
  s.host.scm.answer = SCM_NOT_SUPPORTED;
  s.bar.SendMessage(WM_COMMAND, ID_NXD_SCM_CHECKIN, 0);
  EXPECT_EQ(s.host.reloads.size(), 2u);
  s.host.scm.answer = SCM_DONE;
  // A cancelled save stops Check In, Show Differences and Add.
  s.host.saveAnswer = FALSE;
  size_t calls = s.host.scm.calls.size();
  for (UINT id : {ID_NXD_SCM_CHECKIN, ID_NXD_SCM_DIFF, ID_NXD_SCM_ADD}) s.bar.SendMessage(WM_COMMAND, id, 0);
  EXPECT_EQ(s.host.scm.calls.size(), calls);
  s.host.saveAnswer = TRUE;
  s.bar.SendMessage(WM_COMMAND, ID_NXD_SCM_DIFF, 0);
  s.bar.SendMessage(WM_COMMAND, ID_NXD_SCM_HISTORY, 0);
  s.bar.SendMessage(WM_COMMAND, ID_NXD_SCM_UNDO_CHECKOUT, 0);
  ASSERT_GE(s.host.scm.calls.size(), 3u);
  EXPECT_EQ(s.host.scm.calls[s.host.scm.calls.size() - 3], L"diff " + mainPath);
  EXPECT_EQ(s.host.scm.calls[s.host.scm.calls.size() - 2], L"history " + mainPath);
  EXPECT_EQ(s.host.scm.calls.back(), L"undo " + mainPath);

  // A group: the files of its direct children; each item gets its state.
  apps->SelectSingleItem(main, TRUE, TRUE);
  s.bar.SendMessage(WM_COMMAND, ID_NXD_SCM_CHECKOUT, 0);
  std::wstring forms = (s.project / L"forms").wstring();
  EXPECT_EQ(s.host.scm.calls.back(),
            L"out " + forms + L"\\main.xml|" + forms + L"\\orders.xml|" + forms + L"\\popup.xml");
  EXPECT_EQ(image(s.Child(main, L"orders")), kScmFormCheckedOut);
  // Another tree: the Start XML.
  s.bar.SelectTab(2);
  CNxdTreeView* global = s.bar.GetGlobalTree();
  global->SelectSingleItem(global->FindItem(TVI_ROOT, kExpDatasets, nullptr, FALSE), TRUE, TRUE);
  s.bar.SendMessage(WM_COMMAND, ID_NXD_SCM_CHECKOUT, 0);
  EXPECT_EQ(s.host.scm.calls.back(), L"out " + std::wstring((LPCWSTR)s.bar.GetCurrentProject()->m_strStartXml));
  EXPECT_EQ(image(global->GetRootItem()), kScmProjectCheckedOut) << "the Start XML's item is the Global tree's root";
  EXPECT_EQ(s.bar.GetCurrentProject()->m_nScmState, 1);

  // Remove From Source Control: the item leaves the tree; an open form is refused.
  s.bar.SelectTab(0);
  HTREEITEM orders = s.Child(main, L"orders");
  auto* record = static_cast<ProjectFormItem*>(apps->GetItemObject(orders));
  apps->SelectSingleItem(orders, TRUE, TRUE);
  record->m_hOpenFrame = s.hFrame;
  s.bar.SendMessage(WM_COMMAND, ID_NXD_SCM_REMOVE, 0);
  EXPECT_NE(s.Child(main, L"orders"), nullptr);
  record->m_hOpenFrame = nullptr;
  // A removal the adaptor answers with a failure keeps the item.
  s.host.scm.answer = SCM_FAILED;
  s.bar.SendMessage(WM_COMMAND, ID_NXD_SCM_REMOVE, 0);
  EXPECT_EQ(s.host.scm.calls.back(), L"remove " + forms + L"\\orders.xml");
  EXPECT_NE(s.Child(main, L"orders"), nullptr) << "a failed removal keeps the item";
  s.host.scm.answer = SCM_DONE;
  s.bar.SendMessage(WM_COMMAND, ID_NXD_SCM_REMOVE, 0);
  EXPECT_EQ(s.host.scm.calls.back(), L"remove " + forms + L"\\orders.xml");
  EXPECT_EQ(s.Child(main, L"orders"), nullptr);
  EXPECT_TRUE(fs::exists(s.project / L"forms" / L"orders.xml"));

  // Without an adaptor nothing is asked.
  s.host.useScm = FALSE;
  calls = s.host.scm.calls.size();
  apps->SelectSingleItem(form, TRUE, TRUE);
  s.bar.SendMessage(WM_COMMAND, ID_NXD_SCM_CHECKOUT, 0);
  EXPECT_EQ(s.host.scm.calls.size(), calls);
}

// Check In of a form through the test adaptor plug-in, loaded the way the
// designer loads it: the plug-in records the files it checked in.
TEST(ExplorerFiles, CheckInThroughTheTestAdaptorModule) {
  FilesStand s;
  ASSERT_TRUE(s.Open());
  fs::path plugins = s.folder.path() / L"plugins";
  fs::create_directories(plugins);
  fs::copy_file(fs::path(viewtest::TestFolder()) / L"ScmTestAdp320U.dll", plugins / L"NxdSCMAdpTest320U.dll");
  std::wstring form = (s.project / L"forms" / L"main.xml").wstring() + L"\r\n";
  WriteAll(plugins / L"checked_out.txt", std::string((const char*)form.data(), form.size() * sizeof(wchar_t)));
  CScmHost scm;
  scm.UseModule(plugins.wstring().c_str(), L"NxdSCMAdpTest320U.dll");
  ASSERT_TRUE(scm.Load(L"TestSCM"));
  struct ModuleHost : FilesHost {
    CNxdScmAdp* adaptor = nullptr;
    CNxdScmAdp* GetScmAdaptor() override { return adaptor; }
  };
  ModuleHost host;
  host.adaptor = scm.Adaptor();
  s.bar.SetHost(&host);
  CNxdTreeView* apps = s.Apps();
  HTREEITEM main = s.Child(s.Group(L"Main"), L"main");
  apps->SelectSingleItem(main, TRUE, TRUE);
  s.bar.SendMessage(WM_COMMAND, ID_NXD_SCM_CHECKIN, 0);
  EXPECT_EQ(ReadAll(plugins / L"checked_in.txt"), std::string((const char*)form.data(), form.size() * sizeof(wchar_t)));
  ASSERT_FALSE(host.printed.empty());
  EXPECT_EQ(std::wstring((LPCWSTR)host.printed.back()), L"Checked in.");
  // The plug-in does not say whether a file is checked out (it answers 2),
  // which counts as yes: the form stays editable.
  EXPECT_EQ(host.reloads, std::vector<int>{0});
  EXPECT_EQ(apps->GetItemRecord(main)->image, kScmFormCheckedOut);
  s.bar.SetHost(&s.host);
}

// ---------------------------------------------------------------------------
// The hand-off to the deployment tool, with a stand-in program that writes
// what it got.

TEST(NxdDeployLaunch, WritesTheHandOffAndStartsTheTool) {
  std::wstring stub = viewtest::TestFolder() + L"deploy_stub";
  fs::path run = fs::path(stub) / L"deploy_run.txt";
  fs::remove(run);
  const wchar_t kKey[] = L"Software\\VelquinTests\\ExplorerFiles\\Deploy";
  std::wstring key(kKey);
  std::ofstream(fs::path(stub) / L"deploy_key.txt", std::ios::binary)
      .write(reinterpret_cast<const char*>(key.c_str()), key.size() * sizeof(wchar_t));
  NxdDeployLaunch launch;
  launch.programFolder = stub.c_str();
  launch.startXml = L"C:\\work\\p\\start.xml";
  launch.registryKey = kKey;
  CString error;
  ASSERT_EQ(NxdLaunchDeployTool(launch, &error), 1) << (LPCWSTR)error;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return fs::exists(run); }, 15000)) << "the tool was not started";
  std::string bytes = ReadAll(run);
  std::wstring text((const wchar_t*)bytes.data(), bytes.size() / sizeof(wchar_t));
  std::vector<std::wstring> lines;
  for (size_t at = 0, nl; (nl = text.find(L'\n', at)) != std::wstring::npos; at = nl + 1) lines.push_back(text.substr(at, nl - at));
  ASSERT_EQ(lines.size(), 3u) << bytes;
  // Started without arguments: the command line names the program alone.
  std::wstring command = lines[0];
  while (!command.empty() && command.back() == L' ') command.pop_back();
  if (command.size() > 1 && command.front() == L'"' && command.back() == L'"') command = command.substr(1, command.size() - 2);
  EXPECT_EQ(_wcsicmp(command.c_str(), (stub + L"\\VqDeploy320U.exe").c_str()), 0) << command;
  EXPECT_EQ(lines[1], stub + L"\\Nxd_Deploy.xml");
  EXPECT_EQ(lines[2], L"C:\\work\\p\\start.xml");

  // A missing program: the values are written, the error given.
  TempFolder empty{L"nxd_deploy_missing"};
  launch.programFolder = empty.str().c_str();
  launch.startXml = L"C:\\other\\start.xml";
  EXPECT_EQ(NxdLaunchDeployTool(launch, &error), 0);
  EXPECT_FALSE(error.IsEmpty());
  HKEY k = nullptr;
  ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k), ERROR_SUCCESS);
  wchar_t value[512] = {0};
  DWORD size = sizeof(value) - sizeof(wchar_t);
  ASSERT_EQ(::RegQueryValueExW(k, L"StartXml_Path", nullptr, nullptr, (BYTE*)value, &size), ERROR_SUCCESS);
  ::RegCloseKey(k);
  EXPECT_STREQ(value, L"C:\\other\\start.xml");

  // A key that cannot be made (a lasting key below one that does not last):
  // nothing is started, and the message names the key with the reason.
  HKEY passing = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\VelquinTests\\ExplorerFiles\\Passing", 0, nullptr,
                              REG_OPTION_VOLATILE, KEY_WRITE, nullptr, &passing, nullptr),
            ERROR_SUCCESS);
  ::RegCloseKey(passing);
  fs::remove(run);
  launch.programFolder = stub.c_str();
  launch.registryKey = L"Software\\VelquinTests\\ExplorerFiles\\Passing\\Deploy";
  EXPECT_EQ(NxdLaunchDeployTool(launch, &error), 0);
  EXPECT_EQ(error.Find(L"The deploy settings cannot be written to HKEY_CURRENT_USER\\" + launch.registryKey + L": "), 0)
      << (LPCWSTR)error;
  EXPECT_GT(error.GetLength(), error.Find(L"Deploy: ") + 8) << "the system's reason follows";
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VelquinTests\\ExplorerFiles");
}

}  // namespace
