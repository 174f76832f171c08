// The Design commands over stand-ins of the form view and its design page:
// the enable rules as tables, the align codes, the lock list and the
// session file, and the event functions of a form.
#include <gtest/gtest.h>

#include <NxdCompList.h>
#include <qz/QzScriptLib.h>

#include <filesystem>

#include "NxdFormDlgSurface.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "design_fakes.h"
#include "model_test_util.h"

using namespace designfakes;
using docfakes::FakeDocFrame;
using docfakes::FakeShell;
using docfakes::FakeView;

namespace {

// The form view's adaptor over the design page builds against the page's
// declared operations.
[[maybe_unused]] INxdDesignSurface* MakeDesignSurface(Qz_NxdFormDlg* page) { return new NxdFormDlgSurface(page); }

// A real window for the views (the rules ask whether it exists).
struct Window {
  HWND hwnd = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ~Window() { ::DestroyWindow(hwnd); }
};

// One form window active: its frame is the active child and its view the
// active form view.
struct ActiveForm {
  Window window;
  FakeShell shell;
  FormView view{window.hwnd};
  FakeDocFrame frame{&shell, &view};
  NxdEditTargets targets{nullptr};
  DesignHost host;
  NxdDesignCommands commands{targets, host};
  Qz_NxdCompList objects;
  int component = 0, styleTwo = 0, unlisted = 0;  // the objects the entries stand for
  ActiveForm() {
    targets.m_formFrame = &frame;
    targets.m_formView = &view;
    host.activeChild = &frame;
    view.objects = &objects;
    AddEntry(&component, false);
    AddEntry(&styleTwo, true);
  }
  ~ActiveForm() { objects.RemoveAll(); }
  void AddEntry(void* object, bool two) {
    auto* e = new Qz_NxdCompItem;
    e->Object = object;
    e->StyleTwo = two;
    objects.Qz_PtrList::Add(e);
  }
  void Select(std::vector<void*> objectsSelected) { view.surface.selection = std::move(objectsSelected); }
};

TEST(DesignCommands, AlignRuleTable) {
  struct Row {
    int selected, page, debugState;
    BOOL designActive, closing;
    UINT id;
    BOOL enabled;
  } const rows[] = {
      {2, 0, 0, TRUE, FALSE, 32036, TRUE},   // Align Left with two components
      {2, 0, 0, TRUE, FALSE, 32043, TRUE},   // Same space Horizontally
      {2, 0, 0, TRUE, FALSE, 32050, TRUE},   // Position > Bottom Edge
      {1, 0, 0, TRUE, FALSE, 32036, FALSE},  // one component: no Align Left
      {1, 0, 0, TRUE, FALSE, 32044, FALSE},  // ... nor spacing
      {1, 0, 0, TRUE, FALSE, 32041, FALSE},  // ... nor sizing
      {1, 0, 0, TRUE, FALSE, 32047, TRUE},   // ... but Position > Left Edge
      {1, 0, 0, TRUE, FALSE, 32045, TRUE},
      {1, 0, 0, TRUE, FALSE, 32050, TRUE},
      {0, 0, 0, TRUE, FALSE, 32047, FALSE},  // nothing selected
      {2, 1, 0, TRUE, FALSE, 32036, FALSE},  // the Dataset page
      {2, 3, 0, TRUE, FALSE, 32047, FALSE},  // the Script page
      {2, 0, 100, TRUE, FALSE, 32036, FALSE},  // a debug run
      {2, 0, 200, TRUE, FALSE, 32047, FALSE},  // stopped at a break
      {2, 0, 0, FALSE, FALSE, 32036, FALSE},   // Design is not the active view
      {2, 0, 0, TRUE, TRUE, 32036, FALSE},     // the frame is closing
  };
  for (const Row& r : rows) {
    ActiveForm f;
    std::vector<void*> selection;
    for (int i = 0; i < r.selected; ++i) selection.push_back(&f.component);
    f.Select(selection);
    f.view.page = r.page;
    f.host.debugState = r.debugState;
    f.host.designActive = r.designActive;
    f.host.closing = r.closing;
    EXPECT_EQ(r.enabled, f.commands.GetState(r.id).enabled)
        << "id " << r.id << " selected " << r.selected << " page " << r.page << " debug " << r.debugState;
  }
}

TEST(DesignCommands, DesignZOrderAndLockRules) {
  {  // Tab Order: the design rule alone.
    ActiveForm f;
    EXPECT_TRUE(f.commands.GetState(kCmdTabOrder).enabled);
    f.host.debugState = 500;
    EXPECT_FALSE(f.commands.GetState(kCmdTabOrder).enabled);
  }
  struct Row {
    int first;  // 0 the plain component, 1 one of style 2, 2 an object the list does not hold, -1 none
    BOOL closingView;
    BOOL enabled;
  } const zRows[] = {{0, FALSE, TRUE}, {1, FALSE, FALSE}, {2, FALSE, FALSE}, {-1, FALSE, FALSE}, {0, TRUE, FALSE}};
  for (const Row& r : zRows) {
    ActiveForm f;
    void* objects[] = {&f.component, &f.styleTwo, &f.unlisted};
    if (r.first >= 0) f.Select({objects[r.first], &f.component});
    f.view.closing = r.closingView;
    EXPECT_EQ(r.enabled, f.commands.GetState(kCmdBringToFront).enabled) << "first " << r.first;
    EXPECT_EQ(r.enabled, f.commands.GetState(kCmdSendToBack).enabled) << "first " << r.first;
  }
  {  // Lock Controls: enabled on a form window, checked with its flag.
    ActiveForm f;
    NxdCommandState state = f.commands.GetState(kCmdLockControls);
    EXPECT_TRUE(state.enabled);
    EXPECT_FALSE(state.checked);
    f.view.locked = TRUE;
    EXPECT_TRUE(f.commands.GetState(kCmdLockControls).checked);
    FakeView script(kDocScript, f.window.hwnd);
    FakeDocFrame scriptFrame(&f.shell, &script);
    f.host.activeChild = &scriptFrame;
    state = f.commands.GetState(kCmdLockControls);
    EXPECT_FALSE(state.enabled);
    EXPECT_FALSE(state.checked);
    f.host.activeChild = &f.frame;
    f.host.closing = TRUE;
    EXPECT_FALSE(f.commands.GetState(kCmdLockControls).enabled);
  }
}

TEST(DesignCommands, CommandsReachTheDesignPage) {
  ActiveForm f;
  f.Select({&f.component, &f.component});
  for (UINT id = kCmdAlignFirst; id <= kCmdAlignLast; ++id) f.commands.Run(id);
  EXPECT_EQ((std::vector<std::string>{"align:2", "align:0", "align:1", "align:3", "align:4", "align:5", "align:6",
                                      "align:7", "space:0", "space:1", "align:12", "align:13", "align:8", "align:9",
                                      "align:10", "align:11"}),
            f.view.surface.calls);

  // Align goes to the active form window whatever page it shows; Tab Order
  // and the z-order and container commands only from the Design page.
  f.view.surface.calls.clear();
  f.view.page = 2;
  for (UINT id : {32036u, UINT(kCmdTabOrder), UINT(kCmdTabOrderEditor), UINT(kCmdBringToFront), UINT(kCmdSendToBack),
                  UINT(kCmdSelectAllInContainer), UINT(kCmdContainerTabOrder)})
    f.commands.Run(id);
  EXPECT_EQ((std::vector<std::string>{"align:0"}), f.view.surface.calls);
  f.view.surface.calls.clear();
  f.view.page = 0;
  for (UINT id : {UINT(kCmdTabOrder), UINT(kCmdTabOrderEditor), UINT(kCmdBringToFront), UINT(kCmdSendToBack),
                  UINT(kCmdSelectAllInContainer), UINT(kCmdContainerTabOrder)})
    f.commands.Run(id);
  EXPECT_EQ((std::vector<std::string>{"taborder", "taborder-editor", "front", "back", "select-container",
                                      "taborder-container"}),
            f.view.surface.calls);

  // A script window active: Align and Tab Order find no form window.
  f.view.surface.calls.clear();
  FakeView script(kDocScript, f.window.hwnd);
  FakeDocFrame scriptFrame(&f.shell, &script);
  f.host.activeChild = &scriptFrame;
  f.commands.Run(32036);
  f.commands.Run(kCmdTabOrder);
  EXPECT_TRUE(f.view.surface.calls.empty());
}

TEST(DesignCommands, AlignToolbarOrder) {
  const UINT expected[] = {32036, 32039, 32037, 0, 32035, 32040, 32038, 0, 32041, 32042, 0, 32043, 32044, 0, 32156};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(expected[i], kNxdAlignToolbarButtons[i]) << i;
}

// Ctrl+L twice: the form's path goes into its group's lock list and the
// session file, then out of both.
TEST(DesignCommands, LockControlsKeepsTheSessionLockList) {
  shelltest::TempFolder folder(L"nxd_design_lock");
  modeltest::RecordingServices services(folder.str());
  ProjectGroupItem group;
  group.m_strName = L"Base";
  group.m_strType = L"Form";
  services.hasTree = true;
  services.groups = {&group};
  ProjectRecord project;
  project.m_strName = L"Lock";
  project.m_strStartXml = (folder.path() / L"start.xml").wstring().c_str();
  ProjectFormItem form(&group);
  form.m_strPath = L"C:\\proj\\base\\Main.xml";

  ActiveForm f;
  f.view.record = &form;
  f.host.project = &project;
  auto storedLocks = [&]() {
    ProjectRecord reread;
    reread.m_strStartXml = project.m_strStartXml;
    ProjectGroupItem readGroup;
    readGroup.m_strName = L"Base";
    readGroup.m_strType = L"Form";
    services.groups = {&readGroup};
    EXPECT_TRUE(reread.LoadSessionInfo());
    reread.ApplyLockFileList();
    services.groups = {&group};
    return readGroup.m_lockedFiles;
  };

  f.commands.Run(kCmdLockControls);
  EXPECT_TRUE(f.view.locked);
  ASSERT_EQ(1u, group.m_lockedFiles.size());
  EXPECT_EQ(form.m_strPath, group.m_lockedFiles[0]);
  ASSERT_TRUE(std::filesystem::exists(std::wstring(project.GetSessionPath())));
  std::vector<CString> stored = storedLocks();
  ASSERT_EQ(1u, stored.size());
  EXPECT_EQ(form.m_strPath, stored[0]);

  // The second toggle removes the path, also when the list wrote it in another case.
  group.m_lockedFiles[0].MakeUpper();
  f.commands.Run(kCmdLockControls);
  EXPECT_FALSE(f.view.locked);
  EXPECT_TRUE(group.m_lockedFiles.empty());
  EXPECT_TRUE(storedLocks().empty());
}

// A scripted object with five events: two listed ones share a function, two
// of the types the list leaves out, one declared without parameters.
class EventObject : public Qz_ExprObject {
 public:
  int GetObjEventMapCount() override { return 5; }
  _EXPR_OBJEVENT_INFO* GetObjEventMap() override {
    static _EXPR_OBJEVENT_INFO rows[] = {
        QZ_EVENT(1, OnClick, L"OnClick(obj,nX,nY)", 1), QZ_EVENT(2, OnDblClick, L"OnDblClick(obj,nX,nY)", 1),
        QZ_EVENT(3, OnFocus, L"OnFocus", 1),            QZ_EVENT(4, OnInit, L"OnInit(obj)", 5),
        QZ_EVENT(5, OnKey, L"OnKey(obj,nChar)", 25),
    };
    return rows;
  }
};

TEST(DesignCommands, FormEventFunctions) {
  ActiveForm f;
  f.objects.RemoveAll();
  EventObject button, form;
  ASSERT_EQ(0, button.SetEventFunction(L"OnClick", L"btn_OnClick"));
  ASSERT_EQ(0, button.SetEventFunction(L"OnDblClick", L"btn_OnClick"));
  ASSERT_EQ(0, button.SetEventFunction(L"OnFocus", L"btn_focus"));
  ASSERT_EQ(0, button.SetEventFunction(L"OnInit", L"btn_init"));
  ASSERT_EQ(0, button.SetEventFunction(L"OnKey", L"btn_key"));
  ASSERT_EQ(0, form.SetEventFunction(L"OnClick", L"btn_OnClick"));
  ASSERT_EQ(0, form.SetEventFunction(L"OnDblClick", L"form_dbl"));
  Qz_NxdCompItem* buttonEntry = f.objects.Add((Qz_ExprObject*)&button, NXD_OBJ_DATASET, false);
  Qz_NxdCompItem* formEntry = f.objects.Add((Qz_ExprObject*)&form, NXD_OBJ_DATASET, false);
  ASSERT_TRUE(buttonEntry && formEntry);

  CStringArray all;
  Qz_NxdCompItem* entry = nullptr;
  ASSERT_EQ(1, f.commands.GetFormEventFunctions(all, entry));
  std::vector<CString> texts(all.GetData(), all.GetData() + all.GetSize());
  EXPECT_EQ((std::vector<CString>{L"btn_OnClick(obj,nX,nY)", L"btn_focus", L"form_dbl(obj,nX,nY)"}), texts);
  EXPECT_EQ(formEntry, entry) << "the argument receives each entry in turn";

  CStringArray one;
  entry = formEntry;
  ASSERT_EQ(1, f.commands.GetFormEventFunctions(one, entry));
  ASSERT_EQ(2, one.GetSize());
  EXPECT_EQ(CString(L"btn_OnClick(obj,nX,nY)"), one[0]);
  EXPECT_EQ(CString(L"form_dbl(obj,nX,nY)"), one[1]);

  f.host.activeChild = nullptr;
  CStringArray none;
  entry = nullptr;
  EXPECT_EQ(0, f.commands.GetFormEventFunctions(none, entry));
  EXPECT_EQ(0, none.GetSize());
  f.objects.RemoveAll();
}

}  // namespace
