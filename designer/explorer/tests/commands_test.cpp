// The project explorer's tree commands: the enabling rules, the context menu
// per kind and the Edit actions as tables, the find box's match and renaming
// a file; and a real bar on temporary copies of the fixture project:
// deleting, renaming, finding and opening items, checked on disk and in the
// trees.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "NxdBarProject.h"
#include "bar_test_hosts.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdTreeCommands.h"
#include "NxdTreeModel.h"
#include "model_test_util.h"

using modeltest::RecordingServices;
using shelltest::TempFolder;
namespace fs = std::filesystem;

namespace {

class CCommandsTestApp : public CWinApp {
 public:
  CCommandsTestApp() : CWinApp(L"NxdCommandsTests") {}
};
CCommandsTestApp theApp;

const DWORD kLoadTimeoutMs = 15000;

std::wstring MenuText(const NxdMenu& menu, size_t from = 0) {
  std::wstring out;
  for (size_t i = from; i < menu.size(); ++i) {
    if (!out.empty()) out += L"|";
    out += menu[i].IsSeparator() ? std::wstring(L"-") : std::wstring((LPCWSTR)menu[i].text);
  }
  return out;
}

// ---------------------------------------------------------------------------
// The rules as tables

// A state of the selected item: tree type and kind, then the facts the case sets.
NxdItemState Item(int tree, int kind) {
  NxdItemState s;
  s.hasTree = TRUE;
  s.treeType = tree;
  s.hasItem = kind >= 0;
  s.kind = kind;
  return s;
}

TEST(TreeCommandRules, EnablingTable) {
  enum { kOpen = 1, kModified = 2, kRecord = 4, kCheckedOut = 8, kClearCase = 16, kEdit = 32, kEmpty = 64, kNoTree = 128 };
  struct Case {
    UINT command;
    int tree, kind, facts;
    BOOL enabled;
  } cases[] = {
      // Edit: kinds up to 36 but 14, 19, 20, 32; 8 and 9 not in the Data tree;
      // without an item only in an empty Applications tree.
      {ID_NXD_EDIT_ITEM, 0, 1, 0, TRUE},
      {ID_NXD_EDIT_ITEM, 2, 36, 0, TRUE},
      {ID_NXD_EDIT_ITEM, 3, 37, 0, FALSE},
      {ID_NXD_EDIT_ITEM, 1, 14, 0, FALSE},
      {ID_NXD_EDIT_ITEM, 1, 19, 0, FALSE},
      {ID_NXD_EDIT_ITEM, 1, 20, 0, FALSE},
      {ID_NXD_EDIT_ITEM, 1, 32, 0, FALSE},
      {ID_NXD_EDIT_ITEM, 1, 8, 0, FALSE},
      {ID_NXD_EDIT_ITEM, 2, 9, 0, TRUE},
      {ID_NXD_EDIT_ITEM, 0, -1, kEmpty, TRUE},
      {ID_NXD_EDIT_ITEM, 0, -1, 0, FALSE},
      {ID_NXD_EDIT_ITEM, 1, -1, kEmpty, FALSE},
      {ID_NXD_EDIT_ITEM, 0, -1, kEmpty | kNoTree, FALSE},
      // Properties and Copy Item text: any selected item.
      {ID_NXD_ITEM_PROPERTIES, 3, 40, 0, TRUE},
      {ID_NXD_COPY_ITEM_TEXT, 1, -1, 0, FALSE},
      // Save: a changed open form or script, an open plain file.
      {ID_NXD_SAVE_ITEM, 0, 1, kOpen | kModified, TRUE},
      {ID_NXD_SAVE_ITEM, 0, 2, kOpen, FALSE},
      {ID_NXD_SAVE_ITEM, 0, 7, kOpen | kModified, TRUE},
      {ID_NXD_SAVE_ITEM, 0, 7, kModified, FALSE},
      {ID_NXD_SAVE_ITEM, 0, 55, kOpen, TRUE},
      {ID_NXD_SAVE_ITEM, 2, 7, kOpen | kModified, FALSE},
      // Save As, Rename, Open: forms and scripts of the Applications tree.
      {ID_NXD_SAVE_ITEM_AS, 0, 2, 0, TRUE},
      {ID_NXD_RENAME_ITEM, 0, 7, 0, TRUE},
      {ID_NXD_RENAME_ITEM, 0, 55, 0, FALSE},
      {ID_NXD_OPEN_ITEM, 2, 7, 0, FALSE},
      // Close: an open form, script or plain file.
      {ID_NXD_CLOSE_ITEM, 0, 55, kOpen, TRUE},
      {ID_NXD_CLOSE_ITEM, 0, 1, 0, FALSE},
      {ID_NXD_CLOSE_ITEM, 0, 0, kOpen, FALSE},
      // Refresh and Refresh (filtered): by kind.
      {ID_NXD_REFRESH, 1, 18, 0, TRUE},
      {ID_NXD_REFRESH, 3, 37, 0, TRUE},
      {ID_NXD_REFRESH_FILTERED, 1, 20, 0, FALSE},
      {ID_NXD_REFRESH, 2, 49, 0, TRUE},
      {ID_NXD_REFRESH, 2, 50, 0, FALSE},
      // Delete: an edit control with the focus; a form not open (not checked
      // out with ClearCase); a script or file not open or without record; a
      // web service.
      {ID_NXD_DELETE_ITEM, 2, 40, kEdit, TRUE},
      {ID_NXD_DELETE_ITEM, 0, 1, kRecord, TRUE},
      {ID_NXD_DELETE_ITEM, 0, 2, kRecord | kOpen, FALSE},
      {ID_NXD_DELETE_ITEM, 0, 1, kRecord | kCheckedOut | kClearCase, FALSE},
      {ID_NXD_DELETE_ITEM, 0, 1, kRecord | kCheckedOut, TRUE},
      {ID_NXD_DELETE_ITEM, 0, 7, kRecord | kOpen, FALSE},
      {ID_NXD_DELETE_ITEM, 0, 7, kOpen, TRUE},
      {ID_NXD_DELETE_ITEM, 0, 55, kRecord, TRUE},
      {ID_NXD_DELETE_ITEM, 3, 37, 0, TRUE},
      {ID_NXD_DELETE_ITEM, 0, 0, 0, FALSE},
      // Not a tree command.
      {ID_NXD_DEPLOY, 0, 0, 0, FALSE},
  };
  for (const Case& c : cases) {
    NxdItemState s = Item(c.tree, c.kind);
    s.isOpen = (c.facts & kOpen) != 0;
    s.isModified = (c.facts & kModified) != 0;
    s.hasRecord = (c.facts & kRecord) != 0;
    s.isCheckedOut = (c.facts & kCheckedOut) != 0;
    s.focusInEdit = (c.facts & kEdit) != 0;
    s.treeEmpty = (c.facts & kEmpty) != 0;
    s.hasTree = (c.facts & kNoTree) == 0;
    if (c.facts & kClearCase) {
      s.useScm = TRUE;
      s.scmType = L"clearcase";
    }
    EXPECT_EQ(NxdTreeCommandRules::IsEnabled(c.command, s), c.enabled)
        << "command " << c.command << " tree " << c.tree << " kind " << c.kind << " facts " << c.facts;
  }
}

TEST(TreeCommandRules, MenuEntriesPerKind) {
  enum { kRecord = 1, kImages = 2, kLoaded = 4, kScm = 8 };
  struct Case {
    int kind;
    LPCWSTR groupType;
    int facts;
    LPCWSTR scmType;
    LPCWSTR appended;
  } cases[] = {
      {0, L"Form", 0, L"", L"-|Add Image|-|Deploy"},
      {0, L"Form", kImages, L"", L"-|Deploy"},
      {1, L"Form", kRecord | kLoaded, L"", L"-|Properties|-|&Delete\tDel|-|Deploy|-|Add Image"},
      {2, L"Form", kRecord | kLoaded | kImages, L"", L"-|Properties|-|&Delete\tDel|-|Deploy"},
      {1, L"Form", 0, L"", L"-|&Delete\tDel|-|Deploy"},
      {7, L"JS", kRecord, L"", L"-|&Delete\tDel|-|Deploy"},
      {7, L"file", kRecord, L"", L""},
      {7, L"Form", 0, L"", L""},
      {11, L"Form", 0, L"", L"-|Deploy"},
      {31, L"", 0, L"", L"-|Deploy"},
      {18, L"", 0, L"", L"Refresh (&filtered)"},
      {19, L"", 0, L"", L"Execute Service\tCtrl+F8"},
      {40, L"", 0, L"", L""},
      {0, L"Form", kImages | kScm, L"ClearCase", L"-|Deploy|-|Check In|Check Out|Undo Check Out|-|Add To Source Control"},
      {11, L"Form", kScm, L"clearcase",
       L"-|Deploy|-|Check In|Check Out|Undo Check Out|-|Add To Source Control|Remove From Source Control|-|"
       L"Show Version Tree|Show Histroy|Show Differences"},
      {11, L"Form", kScm, L"cvs",
       L"-|Deploy|-|Check In|Check Out|Undo Check Out|-|Add To Source Control|Remove From Source Control|-|"
       L"Show Histroy|Show Differences"},
  };
  NxdMenu base;
  base.push_back(NxdMenuEntry(ID_NXD_EDIT_ITEM, L"Edit"));
  for (const Case& c : cases) {
    NxdMenu menu = base;
    NxdItemState s = Item(kTreeApplications, c.kind);
    s.groupType = c.groupType;
    s.hasRecord = (c.facts & kRecord) != 0;
    s.hasImagesItem = (c.facts & kImages) != 0;
    s.formInfoLoaded = (c.facts & kLoaded) != 0;
    s.useScm = (c.facts & kScm) != 0;
    s.scmType = c.scmType;
    NxdTreeCommandRules::AddItemEntries(menu, s);
    EXPECT_EQ(MenuText(menu, 1), c.appended) << "kind " << c.kind << " facts " << c.facts;
  }
  // A web service's Delete goes right after Close, a separator before Close.
  struct WebCase {
    std::vector<NxdMenuEntry> base;
    LPCWSTR menu;
  } webCases[] = {
      {{{ID_NXD_EDIT_ITEM, L"Edit"}, {0, L""}, {ID_NXD_CLOSE_ITEM, L"Cl&ose"}, {0, L""}, {ID_NXD_SAVE_ITEM, L"Save"}},
       L"Edit|-|Cl&ose|&Delete\tDel|-|Save|-|Properties"},
      {{{ID_NXD_EDIT_ITEM, L"Edit"}, {ID_NXD_CLOSE_ITEM, L"Cl&ose"}}, L"Edit|-|Cl&ose|&Delete\tDel|-|Properties"},
      {{{ID_NXD_EDIT_ITEM, L"Edit"}}, L"Edit|-|&Delete\tDel|-|Properties"},
  };
  for (const WebCase& c : webCases) {
    NxdMenu menu = c.base;
    NxdTreeCommandRules::AddItemEntries(menu, Item(kTreeWebService, 37));
    EXPECT_EQ(MenuText(menu), c.menu);
  }
}

TEST(TreeCommandRules, EditActions) {
  enum { kForm = 1, kShortcut = 2, kComponent = 4, kImages = 8 };
  struct Case {
    int kind, tree, place, action, editor;
  } cases[] = {
      {0, 0, 0, kEditRunEditor, kEditorAppGroup},   {1, 0, 0, kEditOpenForm, 0},
      {6, 0, kForm, kEditOpenForm, 0},              {3, 0, kForm, kEditOpenForm, 0},
      {3, 2, 0, kEditShowGlobal, 0},                {3, 1, 0, kEditNothing, 0},
      {4, 0, kForm | kComponent, kEditOpenForm, 0}, {7, 0, kForm, kEditOpenForm, 0},
      {7, 0, 0, kEditOpenScript, 0},                {10, 0, 0, kEditOpenScript, 0},
      {10, 2, 0, kEditShowGlobal, 0},               {8, 0, kForm, kEditOpenForm, 0},
      {9, 2, kShortcut, kEditRunEditor, kEditorMdi}, {9, 2, 0, kEditRunEditor, kEditorGlobalVar},
      {9, 1, 0, kEditNothing, 0},                   {12, 2, kImages, kEditRunEditor, kEditorImageRes},
      {12, 2, 0, kEditNothing, 0},                  {15, 1, 0, kEditRunEditor, kEditorProtocol},
      {18, 1, 0, kEditRunEditor, kEditorDataGroup}, {22, 2, 0, kEditRunEditor, kEditorStyle},
      {23, 2, 0, kEditRunEditor, kEditorMenu},      {27, 2, 0, kEditRunEditor, kEditorMdi},
      {31, 2, 0, kEditRunEditor, kEditorDomain},    {34, 2, 0, kEditRunEditor, kEditorUserColor},
      {35, 2, 0, kEditRunEditor, kEditorExtapis},   {48, 2, 0, kEditShowGlobal, 0},
      {48, 0, kForm, kEditOpenForm, 0},             {19, 1, 0, kEditNothing, 0},
      {37, 3, 0, kEditNothing, 0},                  {51, 2, 0, kEditNothing, 0},
  };
  for (const Case& c : cases) {
    NxdEditPlace place;
    place.belowForm = (c.place & kForm) != 0;
    place.belowShortcut = (c.place & kShortcut) != 0;
    place.belowComponent = (c.place & kComponent) != 0;
    place.belowImages = (c.place & kImages) != 0;
    NxdEditAction a = NxdTreeCommandRules::EditAction(c.kind, c.tree, place);
    EXPECT_EQ(a.action, c.action) << "kind " << c.kind << " tree " << c.tree;
    EXPECT_EQ(a.editor, c.editor) << "kind " << c.kind << " tree " << c.tree;
  }
  EXPECT_EQ(NxdTreeCommandRules::EditActionWithoutItem(0).editor, kEditorNewAppGroup);
  EXPECT_EQ(NxdTreeCommandRules::EditActionWithoutItem(1).editor, kEditorNewDataGroup);
  EXPECT_EQ(NxdTreeCommandRules::EditActionWithoutItem(2).action, kEditNothing);
}

TEST(TreeCommandRules, TextMatchAndMovingFiles) {
  struct Case {
    LPCWSTR text, searched;
    BOOL match;
  } cases[] = {{L"Orders", L"ORD", TRUE}, {L"main", L"main", TRUE}, {L"ma", L"main", FALSE},
               {L"main", L"", FALSE},     {L"a.b", L"x", FALSE}};
  for (const Case& c : cases)
    EXPECT_EQ(NxdTreeCommandRules::TextContains(c.text, c.searched), c.match) << c.text << " / " << c.searched;

  TempFolder folder(L"nxd_cmd_move");
  fs::path from = folder.path() / L"a.txt", to = folder.path() / L"b.txt";
  std::ofstream(from) << "content";
  CString error;
  // Into a folder that does not exist: refused, the file stays whole.
  EXPECT_EQ(NxdMoveFile(from.c_str(), (folder.path() / L"missing" / L"b.txt").c_str(), error), 0);
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_TRUE(fs::exists(from));
  // Over an existing file (the dialog asked): the content moves.
  std::ofstream(to) << "old";
  ASSERT_EQ(NxdMoveFile(from.c_str(), to.c_str(), error), 1) << (LPCWSTR)error;
  EXPECT_FALSE(fs::exists(from));
  std::ifstream in(to);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "content");
  EXPECT_EQ(NxdMoveFile(to.c_str(), to.c_str(), error), 1) << "the same path changes nothing";
  EXPECT_TRUE(fs::exists(to));
  EXPECT_EQ(NxdMoveFile(from.c_str(), to.c_str(), error), 0) << "a missing file";
  EXPECT_TRUE(NxdSamePath(L"C:/a/B.txt", L"c:\\A\\b.TXT"));
}

// ---------------------------------------------------------------------------
// The bar on a copy of the fixture

class CommandHost : public StandInBarHost {
 public:
  // These tests open no document windows and load no protocol modules.
  BOOL CloseAllDocuments() override { return TRUE; }
  void LoadProtocolModules(ProjectRecord*) override {}
  BOOL QuerySaveForm(ProjectFormItem*) override { return TRUE; }
  void CloseForm(ProjectFormItem*) override {}
  BOOL IsScriptOpen(ProjectScriptItem*) override { return FALSE; }
  BOOL QuerySaveScript(ProjectScriptItem*) override { return TRUE; }
  void CloseScript(ProjectScriptItem*) override {}
  QzProjectList list;
  std::vector<CString> printed, questions;
  std::vector<int> answers;  // answered in turn; then IDYES
  NxdTreeOptions options;
  int filled = 0;
  HWND documentFrame = nullptr;  // what opening a document answers
  int formsOpened = 0, scriptsOpened = 0, globalsOpened = 0, formsShown = 0;
  std::vector<HWND> activated;
  std::map<std::wstring, HWND> openFiles;
  CString lastAppGroup;
  CString chosenPath;  // the file dialog's answer (empty: cancelled)
  std::function<HTREEITEM(ProjectFormItem*, HTREEITEM)> saveFormAs;
  std::vector<std::wstring> webServices;
  int webListSaves = 0;
  std::vector<int> editors;

  QzProjectList* GetProjectList() override { return &list; }
  void PrintMessage(LPCWSTR text) override { printed.push_back(text); }
  int AskUser(LPCWSTR text, UINT) override {
    questions.push_back(text);
    if (answers.empty()) return IDYES;
    int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  void TreesFilled() override { ++filled; }
  NxdTreeOptions GetTreeOptions() override { return options; }
  HWND OpenFormDocument(ProjectFormItem*, HTREEITEM) override {
    ++formsOpened;
    return documentFrame;
  }
  HWND OpenScriptDocument(ProjectScriptItem*, HTREEITEM) override {
    ++scriptsOpened;
    return documentFrame;
  }
  HWND OpenGlobalDocument(HTREEITEM, int) override {
    ++globalsOpened;
    return documentFrame;
  }
  void ShowFormItem(HWND, CNxdTreeView*, HTREEITEM) override { ++formsShown; }
  void ActivateDocument(HWND frame) override { activated.push_back(frame); }
  HWND FindOpenDocument(LPCWSTR path) override {
    auto it = openFiles.find(path);
    return it == openFiles.end() ? nullptr : it->second;
  }
  void SetLastAppGroup(LPCWSTR id) override { lastAppGroup = id; }
  BOOL AskFilePath(LPCWSTR, LPCWSTR, CString& path) override {
    if (chosenPath.IsEmpty()) return FALSE;
    path = chosenPath;
    return TRUE;
  }
  HTREEITEM SaveFormFileAs(ProjectFormItem* record, HTREEITEM item, LPCWSTR caption) override {
    EXPECT_STREQ(caption, L"Rename");
    return saveFormAs ? saveFormAs(record, item) : nullptr;
  }
  int RunItemEditor(int editor, CNxdTreeView*, HTREEITEM, LPCWSTR, int) override {
    editors.push_back(editor);
    return IDCANCEL;
  }
  int FindWebService(LPCWSTR name) override {
    for (size_t i = 0; i < webServices.size(); ++i)
      if (webServices[i] == name) return (int)i;
    return -1;
  }
  void RemoveWebService(int index, LPCWSTR) override { webServices.erase(webServices.begin() + index); }
  BOOL SaveWebServiceList() override {
    ++webListSaves;
    return TRUE;
  }
  const Qz_XmlDOM* GetWebServiceList() override { return &webList; }
  Qz_XmlDOM webList;
  // The main frame's route: what reaches it, and the bar's own map asked from it.
  CBarProject* routeBar = nullptr;
  std::vector<UINT> routed;
  BOOL ownMapAnswered = -1;
  BOOL RouteFrameCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    routed.push_back(id);
    if (routeBar) ownMapAnswered = routeBar->RouteOwnCommand(id, code, extra, info);
    return id == ID_NXD_COLLAPSE_ALL;
  }
  // The Properties dialog: a dialog of the bar's own template stands for it.
  CWnd* dialogParent = nullptr;
  CDialog* CreatePropertyDialog(CWnd* parent) override {
    dialogParent = parent;
    CDialog* dialog = new CDialog(IDD_NXD_BAR_PROJECT, parent);
    if (!dialog->Create(IDD_NXD_BAR_PROJECT, parent)) {
      delete dialog;
      return nullptr;
    }
    return dialog;
  }
  struct Shown {
    int mode;
    ProjectFormItem* form;
    Qz_AppGroup* group;
    Qz_DOMElement* webService;
  };
  std::vector<Shown> shownInfo;
  void ShowPropertyInfo(CDialog*, int mode, ProjectFormItem* form, Qz_AppGroup* group, Qz_DOMElement* ws) override {
    shownInfo.push_back({mode, form, group, ws});
  }
};

const char kWebServices[] =
    "<WebService><WSDL Name=\"Calc\" Url=\"http://127.0.0.1/calc?WSDL\"><service Name=\"CalcService\"/></WSDL>"
    "<WSDL Name=\"Stale\" Url=\"http://127.0.0.1/stale?WSDL\"/></WebService>";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct CommandStand {
  TempFolder folder{L"nxd_cmd_window"};
  RecordingServices services{folder.str()};
  NxdProjectTreeModel model;
  CommandHost host;
  CFrameWnd* frame = nullptr;
  HWND hFrame = nullptr;
  HWND document = nullptr;  // a window standing for an open editor
  CBarProject bar;
  fs::path project;

  CommandStand() {
    CNxdTreeView::SetModel(&model);
    frame = new CFrameWnd;
    frame->Create(nullptr, L"Bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 400, 560));
    hFrame = frame->m_hWnd;
    document = ::CreateWindowExW(0, L"STATIC", L"doc", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    bar.SetHost(&host);
    host.options.showFormInfo = TRUE;  // forms read at once: kinds 1 and 2 as they are
    host.webList.LoadXML(kWebServices, (int)strlen(kWebServices));
  }
  // A copy of the fixture with a script group ("Lib") and a plain-file
  // group folder ("Web", web\help.htm), opened in the bar.
  bool Open() {
    if (!bar.CreateBar(frame)) return false;
    bar.MoveWindow(0, 0, 340, 480);
    bar.ShowWindow(SW_SHOW);
    project = folder.path() / L"project";
    modeltest::CopyFixture(project);
    std::string start = ReadText(project / L"start.xml");
    const std::string web = "Ext=\"htm\" Version=\"1000\" CodePage=\"65001\"/>";
    size_t at = start.find(web);
    if (at == std::string::npos) return false;
    start.replace(at, web.size(),
                  "Ext=\"htm\" Version=\"1000\" CodePage=\"65001\"><Script Baseurl=\"web/\"/></AppGroup>"
                  "<AppGroup Prefix=\"Lib\" Title=\"Scripts\" Type=\"js\" Ext=\"js\" Version=\"1000\" CodePage=\"65001\">"
                  "<Script Baseurl=\"scripts/\" ScriptUrl=\"scripts/\"/></AppGroup>");
    std::ofstream(project / L"start.xml", std::ios::binary) << start;
    fs::create_directories(project / L"web");
    std::ofstream(project / L"web" / L"help.htm") << "<html>help</html>";
    ProjectRecord* record = new ProjectRecord;
    record->m_strName = L"Fixture";
    record->m_strStartXml = (project / L"start.xml").wstring().c_str();
    record->m_strDevice = L"PC";
    host.list.Add(record);
    if (bar.OpenProject(0) != 1) return false;
    return vqtest::PumpUntil([&] { return host.filled == 1; }, kLoadTimeoutMs);
  }
  CNxdTreeView* Apps() { return bar.GetApplicationsTree(); }
  HTREEITEM Find(CNxdTreeView* tree, int kind, LPCWSTR name) { return tree->FindItem(TVI_ROOT, kind, name, FALSE); }
  void Select(CNxdTreeView* tree, HTREEITEM item) {
    bar.SelectTab(tree->GetTreeType());
    tree->SelectSingleItem(item, TRUE, TRUE);
  }
  ~CommandStand() {
    bar.CloseProject();
    if (::IsWindow(hFrame)) ::DestroyWindow(hFrame);
    if (document) ::DestroyWindow(document);
    CNxdTreeView::SetModel(nullptr);
    AfxDeleteTempMaps();
  }
};

std::wstring Children(CNxdTreeView* tree, HTREEITEM parent) {
  std::wstring out;
  for (HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetSiblingItem(c, FALSE)) {
    if (!out.empty()) out += L" ";
    out += std::wstring((LPCWSTR)tree->GetItemText(c)) + L":" + std::to_wstring(tree->GetItemKind(c));
  }
  return out;
}

TEST(ExplorerCommands, ContextMenuFromTheResource) {
  CommandStand s;
  ASSERT_TRUE(s.Open());
  CNxdTreeView* apps = s.Apps();
  ASSERT_EQ(Children(apps, TVI_ROOT), L"Lib:0 Main:0 Web:0");
  EXPECT_EQ(Children(apps, s.Find(apps, kExpGroup, L"Lib")), L"common.js:7 popup.js:7");
  EXPECT_EQ(Children(apps, s.Find(apps, kExpGroup, L"Web")), L"help.htm:55");
  const std::wstring base =
      L"Edit\tCtrl+E|-|Collapse All|Expand All|-|Cl&ose|-|&Save\tCtrl+S|Save &As...|&Rename|-|Refresh\tF8|-|"
      L"Export Item List|-|Copy Item text";
  s.Select(apps, s.Find(apps, kExpForm, L"main"));
  EXPECT_EQ(MenuText(s.bar.BuildContextMenu()), base + L"|-|Properties|-|&Delete\tDel|-|Deploy");
  s.Select(apps, s.Find(apps, kExpGroup, L"Main"));
  EXPECT_EQ(MenuText(s.bar.BuildContextMenu()), base + L"|-|Deploy") << "the group has its Images item";
  s.Select(apps, s.Find(apps, kExpScript, L"common.js"));
  EXPECT_EQ(MenuText(s.bar.BuildContextMenu()), base + L"|-|&Delete\tDel|-|Deploy");
  s.Select(apps, s.Find(apps, kExpFile, L"help.htm"));
  EXPECT_EQ(MenuText(s.bar.BuildContextMenu()), base) << "a file group's item has only the base entries";

  // The bar's enabling through its update handler: Close needs an open editor.
  struct Probe : CCmdUI {
    BOOL enabled = -1;
    void Enable(BOOL on) override { enabled = on; }
  } probe;
  HTREEITEM main = s.Find(apps, kExpForm, L"main");
  s.Select(apps, main);
  probe.m_nID = ID_NXD_CLOSE_ITEM;
  s.bar.OnUpdateTreeCommand(&probe);
  EXPECT_EQ(probe.enabled, FALSE);
  static_cast<ProjectFormItem*>(apps->GetItemObject(main))->m_hOpenFrame = s.document;
  s.bar.OnUpdateTreeCommand(&probe);
  EXPECT_EQ(probe.enabled, TRUE);
  probe.m_nID = ID_NXD_DELETE_ITEM;
  s.bar.OnUpdateDelete(&probe);
  EXPECT_EQ(probe.enabled, FALSE) << "an open form is not deleted";
  static_cast<ProjectFormItem*>(apps->GetItemObject(main))->m_hOpenFrame = nullptr;
}

TEST(ExplorerCommands, DeletingFormsAndScripts) {
  CommandStand s;
  ASSERT_TRUE(s.Open());
  CNxdTreeView* apps = s.Apps();
  // A form file that a script item's name could be mistaken for.
  std::ofstream(s.project / L"forms" / L"script.xml") << "<Window/>";
  HTREEITEM main = s.Find(apps, kExpForm, L"main");
  HTREEITEM popup = s.Find(apps, kExpForm2, L"popup");
  ASSERT_NE(main, nullptr);
  ASSERT_NE(popup, nullptr);

  // The "script" item of a form has no file of its own: nothing is asked or deleted.
  HTREEITEM formScript = apps->FindItem(main, kExpScript, L"script", FALSE);
  ASSERT_NE(formScript, nullptr);
  EXPECT_EQ(s.bar.DeleteFileItem(apps, formScript, kExpScript), 0);
  EXPECT_TRUE(s.host.questions.empty());
  EXPECT_TRUE(fs::exists(s.project / L"forms" / L"script.xml"));
  EXPECT_TRUE(apps->IsItemOfTree(formScript));

  // An open form is refused and its editor comes to the front.
  auto* record = static_cast<ProjectFormItem*>(apps->GetItemObject(main));
  record->m_hOpenFrame = s.document;
  EXPECT_EQ(s.bar.DeleteFileItem(apps, main, kExpForm), 0);
  ASSERT_EQ(s.host.questions.size(), 1u);
  EXPECT_EQ(std::wstring(s.host.questions[0]),
            L"The selected form \"main\" is currently open.\nClose it first and try again.");
  ASSERT_EQ(s.host.activated.size(), 1u);
  EXPECT_EQ(s.host.activated[0], s.document);
  EXPECT_TRUE(fs::exists(s.project / L"forms" / L"main.xml"));
  record->m_hOpenFrame = nullptr;

  // Kind 1 asks without the script line; No keeps everything.
  s.host.questions.clear();
  s.host.answers = {IDNO};
  EXPECT_EQ(s.bar.DeleteFileItem(apps, main, kExpForm), 0);
  ASSERT_EQ(s.host.questions.size(), 1u);
  EXPECT_EQ(std::wstring(s.host.questions[0]), L"Delete the selected item \"main\" ?");
  EXPECT_TRUE(fs::exists(s.project / L"forms" / L"main.xml"));

  // A file that cannot be deleted (held open by another writer) keeps its item.
  HANDLE held = ::CreateFileW((s.project / L"forms" / L"main.xml").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  s.host.questions.clear();
  EXPECT_EQ(s.bar.DeleteFileItem(apps, main, kExpForm), 0);
  ::CloseHandle(held);
  ASSERT_FALSE(s.host.printed.empty());
  EXPECT_EQ(std::wstring(s.host.printed.back()).find(L"Cannot delete the file \""), 0u);
  EXPECT_TRUE(apps->IsItemOfTree(main));

  // Yes deletes the file and the item.
  EXPECT_EQ(s.bar.DeleteFileItem(apps, main, kExpForm), 1);
  EXPECT_FALSE(fs::exists(s.project / L"forms" / L"main.xml"));
  EXPECT_FALSE(apps->IsItemOfTree(main));
  EXPECT_EQ(s.Find(apps, kExpForm, L"main"), nullptr);

  // Kind 2: the separate script goes with it, after the question says so.
  ASSERT_TRUE(fs::exists(s.project / L"scripts" / L"popup.js"));
  s.host.questions.clear();
  s.Select(apps, popup);
  EXPECT_EQ(s.bar.DeleteSelectedItem(), 1);
  ASSERT_EQ(s.host.questions.size(), 1u);
  EXPECT_EQ(std::wstring(s.host.questions[0]), L"Delete the selected item \"popup\" ?\n(include script file)");
  EXPECT_FALSE(fs::exists(s.project / L"forms" / L"popup.xml"));
  EXPECT_FALSE(fs::exists(s.project / L"scripts" / L"popup.js"));
  EXPECT_TRUE(fs::exists(s.project / L"forms" / L"orders.xml"));

  // A script file of a script group; open, it is refused.
  HTREEITEM common = s.Find(apps, kExpScript, L"common.js");
  ASSERT_NE(common, nullptr);
  std::wstring commonPath = (LPCWSTR) static_cast<ProjectScriptItem*>(apps->GetItemObject(common))->m_strPath;
  s.host.openFiles[commonPath] = s.document;
  s.Select(apps, common);
  EXPECT_EQ(s.bar.DeleteSelectedItem(), 0) << "the enabling rule refuses an open script";
  EXPECT_EQ(s.bar.DeleteFileItem(apps, common, kExpScript), 0);
  EXPECT_TRUE(fs::exists(commonPath));
  s.host.openFiles.clear();
  EXPECT_EQ(s.bar.DeleteSelectedItem(), 1);
  EXPECT_FALSE(fs::exists(commonPath));
  // (popup.js shares the folder with the popup form, whose deletion took the file.)
  EXPECT_EQ(Children(apps, s.Find(apps, kExpGroup, L"Lib")), L"popup.js:7");
}

TEST(ExplorerCommands, DeletingWebServices) {
  CommandStand s;
  ASSERT_TRUE(s.Open());
  CNxdTreeView* web = s.bar.GetWebServiceTree();
  ASSERT_EQ(Children(web, TVI_ROOT), L"Calc:37 Stale:37");
  s.host.webServices = {L"Calc"};
  // Not registered: removed without a question, the list written.
  EXPECT_EQ(s.bar.DeleteWebServiceItem(web, s.Find(web, kExpWebService, L"Stale"), kExpWebService), 1);
  EXPECT_TRUE(s.host.questions.empty());
  EXPECT_EQ(s.host.webListSaves, 1);
  // Registered: asked; No keeps it, Yes removes name and item.
  s.host.answers = {IDNO};
  EXPECT_EQ(s.bar.DeleteWebServiceItem(web, s.Find(web, kExpWebService, L"Calc"), kExpWebService), 0);
  ASSERT_EQ(s.host.questions.size(), 1u);
  EXPECT_EQ(std::wstring(s.host.questions[0]), L"Delete the selected Web Serivce Item \"Calc\" ?");
  EXPECT_EQ(s.host.webServices.size(), 1u);
  s.Select(web, s.Find(web, kExpWebService, L"Calc"));
  EXPECT_EQ(s.bar.DeleteSelectedItem(), 1);
  EXPECT_TRUE(s.host.webServices.empty());
  EXPECT_EQ(Children(web, TVI_ROOT), L"");
  EXPECT_EQ(s.host.webListSaves, 2);
}

TEST(ExplorerCommands, RenamingFilesAndForms) {
  CommandStand s;
  ASSERT_TRUE(s.Open());
  CNxdTreeView* apps = s.Apps();
  HTREEITEM help = s.Find(apps, kExpFile, L"help.htm");
  ASSERT_NE(help, nullptr);
  auto* file = static_cast<ProjectFileItem*>(apps->GetItemObject(help));
  s.Select(apps, help);
  // Cancelled: nothing.
  s.bar.OnRenameItem();
  EXPECT_TRUE(fs::exists(s.project / L"web" / L"help.htm"));
  // Into a missing folder: refused with a message, the file and item stay.
  s.host.chosenPath = (s.project / L"nowhere" / L"guide.htm").wstring().c_str();
  s.bar.OnRenameItem();
  EXPECT_TRUE(fs::exists(s.project / L"web" / L"help.htm"));
  EXPECT_EQ(std::wstring(apps->GetItemText(help)), L"help.htm");
  ASSERT_FALSE(s.host.printed.empty());
  EXPECT_EQ(std::wstring(s.host.printed.back()).find(L"Cannot rename the file"), 0u);
  // Renamed: the item stays with the new name and extension, the content moves.
  s.host.chosenPath = (s.project / L"web" / L"guide.html").wstring().c_str();
  s.bar.OnRenameItem();
  EXPECT_FALSE(fs::exists(s.project / L"web" / L"help.htm"));
  EXPECT_EQ(ReadText(s.project / L"web" / L"guide.html"), "<html>help</html>");
  ASSERT_TRUE(apps->IsItemOfTree(help));
  EXPECT_EQ(std::wstring(apps->GetItemText(help)), L"guide.html");
  EXPECT_EQ(std::wstring((LPCWSTR)file->m_strName), L"guide");
  EXPECT_EQ(std::wstring((LPCWSTR)file->m_strPath), (s.project / L"web" / L"guide.html").wstring());

  // A form renamed by the shell's Save As (a double here): the new item
  // replaces the old one and the old files go.
  HTREEITEM popup = s.Find(apps, kExpForm2, L"popup");
  HTREEITEM group = s.Find(apps, kExpGroup, L"Main");
  auto* groupRecord = static_cast<ProjectGroupItem*>(apps->GetItemObject(group));
  s.host.saveFormAs = [&](ProjectFormItem* record, HTREEITEM) -> HTREEITEM {
    fs::copy_file(std::wstring((LPCWSTR)record->m_strPath), s.project / L"forms" / L"dialog.xml");
    std::string form = ReadText(s.project / L"forms" / L"dialog.xml");
    size_t tml = form.find("popup.js");
    if (tml != std::string::npos) form.replace(tml, 8, "dialog.js");
    std::ofstream(s.project / L"forms" / L"dialog.xml", std::ios::binary) << form;
    fs::copy_file(std::wstring((LPCWSTR)record->m_strScriptPath), s.project / L"scripts" / L"dialog.js");
    return s.bar.AddFormItem(apps, group, groupRecord, L"dialog.xml");
  };
  s.Select(apps, popup);
  s.bar.OnRenameItem();
  EXPECT_FALSE(fs::exists(s.project / L"forms" / L"popup.xml"));
  EXPECT_FALSE(fs::exists(s.project / L"scripts" / L"popup.js"));
  EXPECT_TRUE(fs::exists(s.project / L"forms" / L"dialog.xml"));
  EXPECT_TRUE(fs::exists(s.project / L"scripts" / L"dialog.js"));
  EXPECT_EQ(s.Find(apps, kExpForm2, L"popup"), nullptr);
  HTREEITEM dialog = apps->GetSelectedItem();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(std::wstring(apps->GetItemText(dialog)), L"dialog");

  // Written in place (the same item back, or a new item on the same file):
  // nothing is deleted.
  s.host.saveFormAs = [&](ProjectFormItem*, HTREEITEM item) { return item; };
  s.Select(apps, dialog);
  s.bar.OnRenameItem();
  EXPECT_TRUE(fs::exists(s.project / L"forms" / L"dialog.xml"));
  s.host.saveFormAs = [&](ProjectFormItem*, HTREEITEM) {
    return s.bar.AddFormItem(apps, group, groupRecord, L"DIALOG.xml");
  };
  s.bar.OnRenameItem();
  EXPECT_TRUE(fs::exists(s.project / L"forms" / L"dialog.xml")) << "the new item's own file is never deleted";
  EXPECT_TRUE(fs::exists(s.project / L"scripts" / L"dialog.js"));
}

TEST(ExplorerCommands, FindingItems) {
  CommandStand s;
  ASSERT_TRUE(s.Open());
  CNxdTreeView* apps = s.Apps();
  HTREEITEM lib = s.Find(apps, kExpGroup, L"Lib");
  HTREEITEM common = s.Find(apps, kExpScript, L"common.js");
  HTREEITEM popupJs = s.Find(apps, kExpScript, L"popup.js");
  // Forward from the selection, letter case ignored.
  s.Select(apps, lib);
  EXPECT_EQ(s.bar.FindItemContaining(apps, L"COMMON", FALSE), common);
  // A text only the selected item holds finds nothing.
  s.Select(apps, common);
  EXPECT_EQ(s.bar.FindItemContaining(apps, L"common.js", FALSE), nullptr);
  // Backward without a selection starts from the deepest last item and
  // wraps from the first item to the end.
  apps->SelectSingleItem(nullptr, FALSE, TRUE);
  apps->GetTreeCtrl().SelectItem(nullptr);
  ASSERT_EQ(apps->GetSelectedItem(), nullptr);
  HTREEITEM last = apps->GetLastDescendant(TVI_ROOT);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(s.bar.FindItemContaining(apps, apps->GetItemText(last), TRUE), nullptr) << "the start is never found";
  s.Select(apps, lib);
  EXPECT_EQ(s.bar.FindItemContaining(apps, L"guide", TRUE), nullptr);
  EXPECT_EQ(s.bar.FindItemContaining(apps, L"help", TRUE), s.Find(apps, kExpFile, L"help.htm"))
      << "backward from the first root wraps to the end";
  EXPECT_EQ(s.bar.FindItemContaining(apps, L"popup", TRUE), s.Find(apps, kExpForm2, L"popup"));

  // Enter in the find box: the text goes first into its list (once), the
  // next match is selected; Shift searches backwards.
  s.Select(apps, lib);
  s.bar.FindBox().SetWindowText(L"popup");
  HWND edit = ::GetWindow(s.bar.FindBox().m_hWnd, GW_CHILD);
  ASSERT_NE(edit, nullptr);
  ::SetFocus(edit);
  MSG enter{edit, WM_KEYDOWN, VK_RETURN, 0};
  EXPECT_TRUE(s.bar.PreTranslateMessage(&enter));
  EXPECT_EQ(apps->GetSelectedItem(), popupJs);
  EXPECT_EQ(s.bar.FindBox().GetCount(), 1);
  s.bar.FindBox().SetWindowText(L"popup");
  EXPECT_TRUE(s.bar.PreTranslateMessage(&enter));
  EXPECT_EQ(s.bar.FindBox().GetCount(), 1) << "the same text is listed once";
  EXPECT_EQ(apps->GetSelectedItem(), s.Find(apps, kExpForm2, L"popup"));
  // Tab moves between the find box and the tree.
  MSG tab{edit, WM_KEYDOWN, VK_TAB, 0};
  EXPECT_TRUE(s.bar.PreTranslateMessage(&tab));
  EXPECT_EQ(::GetFocus(), apps->m_hWnd);
  MSG back{apps->m_hWnd, WM_KEYDOWN, VK_TAB, 0};
  EXPECT_TRUE(s.bar.PreTranslateMessage(&back));
  EXPECT_TRUE(::GetFocus() == s.bar.FindBox().m_hWnd || ::IsChild(s.bar.FindBox().m_hWnd, ::GetFocus()));
}

TEST(ExplorerCommands, EditOpensThroughTheHost) {
  CommandStand s;
  ASSERT_TRUE(s.Open());
  CNxdTreeView* apps = s.Apps();
  HTREEITEM main = s.Find(apps, kExpForm, L"main");
  auto* record = static_cast<ProjectFormItem*>(apps->GetItemObject(main));
  // Not opened by the host: nothing recorded.
  s.Select(apps, main);
  s.bar.OnEditItem();
  EXPECT_EQ(s.host.formsOpened, 1);
  EXPECT_EQ(record->m_hOpenFrame, nullptr);
  // Opened: the frame is kept, the item bold, the group remembered; again, it is shown.
  s.host.documentFrame = s.document;
  s.bar.SendMessage(WM_NXDTREE_ACTIVATE, MAKEWPARAM(kTreeApplications, kExpForm), (LPARAM)main);
  EXPECT_EQ(s.host.formsOpened, 2);
  EXPECT_EQ(record->m_hOpenFrame, s.document);
  EXPECT_TRUE(apps->GetItemBold(main));
  EXPECT_EQ(std::wstring((LPCWSTR)s.host.lastAppGroup), L"Main");
  s.bar.OnEditItem();
  EXPECT_EQ(s.host.formsOpened, 2);
  EXPECT_EQ(s.host.formsShown, 1);
  record->m_hOpenFrame = nullptr;
  // A form whose file went: the message, nothing opened.
  fs::remove(s.project / L"forms" / L"main.xml");
  s.host.questions.clear();
  s.bar.OnEditItem();
  EXPECT_EQ(s.host.formsOpened, 2);
  ASSERT_EQ(s.host.questions.size(), 1u);
  EXPECT_EQ(std::wstring(s.host.questions[0]),
            L"Can not find the specified form xml.\nCheck the file Path.\n\n" + (s.project / L"forms" / L"main.xml").wstring());
  // A script of a script group, a Global dataset, an application group's editor.
  s.Select(apps, s.Find(apps, kExpScript, L"common.js"));
  s.bar.OnEditItem();
  EXPECT_EQ(s.host.scriptsOpened, 1);
  CNxdTreeView* global = s.bar.GetGlobalTree();
  s.Select(global, s.Find(global, kExpDataset, L"gdsCodes"));
  s.bar.OnEditItem();
  EXPECT_EQ(s.host.globalsOpened, 1);
  s.Select(apps, s.Find(apps, kExpGroup, L"Main"));
  s.bar.OnEditItem();
  ASSERT_EQ(s.host.editors.size(), 1u);
  EXPECT_EQ(s.host.editors[0], kEditorAppGroup);
  // A missing script file.
  s.host.questions.clear();
  HTREEITEM popupJs = s.Find(apps, kExpScript, L"popup.js");
  fs::remove(s.project / L"scripts" / L"popup.js");
  s.Select(apps, popupJs);
  s.bar.OnEditItem();
  ASSERT_EQ(s.host.questions.size(), 1u);
  EXPECT_EQ(std::wstring(s.host.questions[0]).find(L"Can not find the specified script path\nCheck the file path\n\n"), 0u);
  EXPECT_EQ(s.host.scriptsOpened, 1);
}

TEST(ExplorerCommands, MaintenanceOperations) {
  CommandStand s;
  ASSERT_TRUE(s.Open());
  CNxdTreeView* apps = s.Apps();
  HTREEITEM popup = s.Find(apps, kExpForm2, L"popup");
  HTREEITEM help = s.Find(apps, kExpFile, L"help.htm");
  auto* record = static_cast<ProjectFormItem*>(apps->GetItemObject(popup));
  // The item of a file, any letter case; none for a file no group lists.
  CString path = record->m_strPath;
  path.MakeUpper();
  EXPECT_EQ(s.bar.FindFileItem(path), popup);
  EXPECT_EQ(s.bar.FindFileItem((s.project / L"web" / L"help.htm").c_str()), nullptr) << "file groups are not searched";
  EXPECT_EQ(s.bar.IsInFileGroup(apps, help), 1);
  EXPECT_EQ(s.bar.IsInFileGroup(apps, popup), 0);
  EXPECT_EQ(s.bar.IsInFileGroup(s.bar.GetGlobalTree(), help), 0);
  // A new name given elsewhere: the first item of the kind and name (a form
  // compares the text before its first blank).
  EXPECT_EQ(s.bar.SetItemTextByData(0, kExpForm2, L"popup", L"popup - renamed", nullptr), 1);
  EXPECT_EQ(std::wstring(apps->GetItemText(popup)), L"popup - renamed");
  EXPECT_EQ(s.bar.SetItemTextByData(0, kExpForm2, L"popup", L"again", s.Find(apps, kExpGroup, L"Lib")), 0);
  EXPECT_EQ(s.bar.SetItemTextByData(7, kExpForm2, L"popup", L"x", nullptr), 0);
  CNxdTreeView* global = s.bar.GetGlobalTree();
  EXPECT_EQ(s.bar.SetItemTextByData(2, kExpDataset, L"GDSCODES", L"gdsKinds", nullptr), 1);
  EXPECT_NE(s.Find(global, kExpDataset, L"gdsKinds"), nullptr);
  // Titles after the option changed: file name, then " - " and the title.
  s.host.options.showTreeTitle = TRUE;
  s.bar.RefreshFormTitles();
  EXPECT_EQ(std::wstring(apps->GetItemText(popup)), L"popup - Details");
  s.host.options.showTreeTitle = FALSE;
  s.bar.RefreshFormTitles();
  EXPECT_EQ(std::wstring(apps->GetItemText(popup)), L"popup");
}

// "Export Item List" only on the Applications tab of a tree with forms.
TEST(ExplorerCommands, ExportItemListNeedsTheApplicationsTabWithItems) {
  CommandStand s;
  EXPECT_FALSE(s.bar.CanExportItemList()) << "no bar";
  ASSERT_TRUE(s.Open());
  s.bar.SelectTab(0);
  EXPECT_TRUE(s.bar.CanExportItemList());
  s.bar.SelectTab(1);
  EXPECT_FALSE(s.bar.CanExportItemList());
  s.bar.SelectTab(0);
  EXPECT_TRUE(s.bar.CanExportItemList());
  s.bar.CloseProject();
  EXPECT_FALSE(s.bar.CanExportItemList()) << "closed: the tree is empty";
}

TEST(ExplorerCommands, PropertiesClipboardAndDeleteInTheFindBox) {
  CommandStand s;
  ASSERT_TRUE(s.Open());
  CNxdTreeView* apps = s.Apps();
  HTREEITEM popup = s.Find(apps, kExpForm2, L"popup");
  // A selection change shows nothing while no dialog exists.
  s.Select(apps, popup);
  s.bar.SendMessage(WM_NXDTREE_SELCHANGED, kTreeApplications, (LPARAM)apps);
  EXPECT_EQ(s.bar.GetPropertyDialog(), nullptr);
  // The command makes it, shows it, and it shows the form and its group.
  s.bar.OnItemProperties();
  ASSERT_NE(s.bar.GetPropertyDialog(), nullptr);
  EXPECT_EQ(s.host.dialogParent, &s.bar);
  EXPECT_TRUE(s.bar.GetPropertyDialog()->IsWindowVisible());
  ASSERT_EQ(s.host.shownInfo.size(), 1u);
  EXPECT_EQ(s.host.shownInfo[0].mode, 0);
  EXPECT_EQ(s.host.shownInfo[0].form, apps->GetItemObject(popup));
  EXPECT_NE(s.host.shownInfo[0].group, nullptr);
  // A dataset of the form: its form; an Images item of the group: hidden.
  s.Select(apps, apps->FindItem(popup, kExpDatasets, nullptr, FALSE));
  s.bar.ShowItemProperties(FALSE);
  ASSERT_EQ(s.host.shownInfo.size(), 2u);
  EXPECT_EQ(s.host.shownInfo[1].form, apps->GetItemObject(popup));
  s.Select(apps, s.Find(apps, kExpImages, L"Images"));
  s.bar.ShowItemProperties(FALSE);
  EXPECT_FALSE(s.bar.GetPropertyDialog()->IsWindowVisible());
  // A web service: mode 1 with its element, shown by the command.
  CNxdTreeView* web = s.bar.GetWebServiceTree();
  HTREEITEM calc = s.Find(web, kExpWebService, L"Calc");
  s.Select(web, calc);
  s.bar.ShowItemProperties(FALSE);
  EXPECT_EQ(s.host.shownInfo.size(), 2u) << "hidden and not asked to show: nothing shown";
  s.bar.OnItemProperties();
  ASSERT_EQ(s.host.shownInfo.size(), 3u);
  EXPECT_EQ(s.host.shownInfo[2].mode, 1);
  EXPECT_EQ(s.host.shownInfo[2].webService, web->GetItemObject(calc));

  // Copy Item text puts the text on the clipboard as Unicode text.
  s.bar.OnCopyItemText();
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
  std::wstring copied = data ? static_cast<const wchar_t*>(::GlobalLock(data)) : L"";
  if (data) ::GlobalUnlock(data);
  ::CloseClipboard();
  EXPECT_EQ(copied, L"Calc");

  // Commands the bar does not handle go on through the main frame, whose
  // route does not come back into the bar; its own commands stay with it.
  s.host.routeBar = &s.bar;
  EXPECT_TRUE(s.bar.OnCmdMsg(ID_NXD_COLLAPSE_ALL, CN_COMMAND, nullptr, nullptr));
  ASSERT_EQ(s.host.routed.size(), 1u);
  EXPECT_EQ(s.host.ownMapAnswered, FALSE);
  EXPECT_FALSE(s.bar.OnCmdMsg(ID_NXD_EXPORT_ITEM_LIST, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(s.bar.OnCmdMsg(ID_NXD_COPY_ITEM_TEXT, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(s.host.routed.size(), 2u);
  EXPECT_TRUE(s.bar.RouteOwnCommand(ID_NXD_EDIT_ITEM, CN_COMMAND, nullptr, nullptr)) << "the frame reaches Edit";
  s.host.routeBar = nullptr;

  // Delete with the focus in the find box's edit: the character after the caret.
  s.bar.FindBox().SetWindowText(L"abc");
  HWND edit = ::GetWindow(s.bar.FindBox().m_hWnd, GW_CHILD);
  ::SetFocus(edit);
  ::SendMessageW(edit, EM_SETSEL, 1, 1);
  s.bar.OnDelete();
  CString text;
  s.bar.FindBox().GetWindowText(text);
  EXPECT_EQ(std::wstring((LPCWSTR)text), L"ac");
  EXPECT_TRUE(s.bar.GetWebServiceTree()->IsItemOfTree(calc)) << "the item is not deleted";
}

}  // namespace
