// The design page in a host window: the fixture project's main form loads
// into it; components are created by click and by drag; property changes
// and their undo and redo; the modified flag; the canvas extent and
// scrolling.
#include "NxdFormDlg.h"

#include "../demo/NxdPageHost.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdCompTemplateList.h"
#include "QzRegCompList.h"
#include "formdesign_test_support.h"

#include <VqTestSupport.h>
#include "views_test_util.h"

#include <qz/QzFile.h>
#include <qz/QzProject.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

class CPageTestApp : public CWinApp {
 public:
  CPageTestApp() : CWinApp(L"NxdFormPageTests") {}
};
CPageTestApp theApp;

using fdtest::Fixture;
using fdtest::FixtureGlobal;

// Pumps the thread's messages for a while.
void Pump(DWORD ms)
{
  const DWORD end = GetTickCount() + ms;
  MSG msg;
  do {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  } while ((int)(end - GetTickCount()) > 0);
}

class DesignPage : public ::testing::Test {
 protected:
  void SetUp() override
  {
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    GetPlatformGlobalMng()->Init((std::wstring(cwd) + L"\\tests\\testcomp").c_str());
    project.m_pGlobal = &global;
    group.m_pProject = &project;
    item.m_strName = L"main";
    item.m_pDoc = new Qz_XmlDOM(65001);
    Qz_Buffer bytes;
    ASSERT_LT(0, Qz_File::ReadFile(Fixture(L"forms\\main.xml").c_str(), bytes));
    ASSERT_TRUE(item.m_pDoc->LoadXML(bytes));
    registry.LoadFromStartXml(global.doc, Fixture(L"start.xml").c_str());
    host.project = &project;
    host.registry = &registry;
    window = fdtest::MakeHostWindow(L"Design page", 820, 620);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    page.reset(new Qz_NxdFormDlg);
    ASSERT_TRUE(host.OpenPage(*page, &item, window));
  }
  void TearDown() override
  {
    if (page->GetSafeHwnd()) page->DestroyWindow();
    page.reset();
    host.objects.RemoveAll();
    DestroyWindow(window);
  }
  void Load()
  {
    page->LoadDesign(1);
    Pump(50);
  }

  FixtureGlobal global;
  ProjectRecord project;
  ProjectGroupItem group;
  ProjectFormItem item{&group};
  Qz_RegCompList registry;
  NxdPageHost host;
  HWND window = nullptr;
  std::unique_ptr<Qz_NxdFormDlg> page;
};

TEST_F(DesignPage, FixtureFormLoadsIntoThePage)
{
  Load();
  Qz_NxdCompList& list = host.objects;
  Qz_NxdCompItem* form = list.FindForm();
  ASSERT_NE(nullptr, form);
  EXPECT_STREQ(L"Form", form->TypeName);
  for (const wchar_t* p : {L"Button0", L"Div0", L"Div0::Div1::Button0", L"Tab0"})
    EXPECT_NE(nullptr, list.FindByPath(p)) << std::string(p, p + wcslen(p));
  // The form's size from the XML, the large extent 1.5 times it at least.
  EXPECT_EQ(640, host.extent.formWidth);
  EXPECT_EQ(400, host.extent.formHeight);
  // The live form's window 8 pixels in, the canvases from the corner.
  HWND formWnd = page->GetMainForm().GetHandle();
  ASSERT_TRUE(IsWindow(formWnd));
  RECT fr;
  GetWindowRect(formWnd, &fr);
  MapWindowPoints(nullptr, page->GetSafeHwnd(), (POINT*)&fr, 2);
  EXPECT_EQ(8, fr.left);
  EXPECT_EQ(8, fr.top);
  EXPECT_EQ(host.extent.width, fr.right - fr.left);
  HWND fore = GetDlgItem(page->GetSafeHwnd(), NXD_ID_FORECANVAS);
  HWND back = GetDlgItem(page->GetSafeHwnd(), NXD_ID_BACKCANVAS);
  ASSERT_TRUE(IsWindow(fore));
  ASSERT_TRUE(IsWindow(back));
  RECT cr;
  GetClientRect(fore, &cr);
  EXPECT_EQ(host.extent.width + 16, cr.right);
  EXPECT_EQ(host.extent.height + 16, cr.bottom);
  // The selection canvas in front of everything, the drawing canvas behind.
  EXPECT_EQ(fore, GetWindow(page->GetSafeHwnd(), GW_CHILD));
  EXPECT_EQ(back, GetWindow(fore, GW_HWNDLAST));
  EXPECT_FALSE(host.status.empty());
  EXPECT_EQ(L"Open Form main ...", host.status.front());
  EXPECT_FALSE(page->IsLoading());
  EXPECT_FALSE(page->IsModified());
  EXPECT_FALSE(page->CanUndo());
  // The surface's size is not the form's: the form writes its own.
  Qz_Buffer out;
  ASSERT_EQ(0u, page->GetMainForm().SaveFormXml(out, L"", 65001, 1).GetCode());
  std::wstring text = Qz_WString(out.GetData(), out.GetLength(), 65001).GetString();
  EXPECT_NE(std::wstring::npos, text.find(L"Width=\"640\" Height=\"400\"")) << text.substr(0, 400);
  // Nor is its place on the surface its position (the fixture's 0, 0 is
  // written as no position at all).
  const size_t formAt = text.find(L"<Form ");
  ASSERT_NE(std::wstring::npos, formAt);
  const std::wstring formTag = text.substr(formAt, text.find(L'>', formAt) - formAt);
  EXPECT_EQ(std::wstring::npos, formTag.find(L" Left=")) << formTag;
  EXPECT_EQ(std::wstring::npos, formTag.find(L" Top=")) << formTag;
}

// The rectangle of a component in its form.
RECT RectOf(Qz_NxdCompItem* e)
{
  Qz_Component* c = e ? e->GetComponent() : nullptr;
  return c ? c->GetRect() : RECT{};
}

std::wstring Prop(Qz_NxdCompItem* e, const wchar_t* name)
{
  Qz_Variant v;
  if (!e || e->GetProperty(name, nullptr, v, 0) != 0) return L"?";
  return v.ToString().GetString();
}

TEST_F(DesignPage, ClickTakesTheRegistrySizeAndDragTheDraggedSize)
{
  Load();
  Qz_RegComp* button = registry.FindById(L"Button");
  ASSERT_NE(nullptr, button);
  host.toolboxCommand = NXD_COMPONENT_CMD_FIRST + registry.Find(button);
  // A click (under 7 pixels both ways) at (100, 300): the registry's 104 x 21.
  Qz_NxdCompItem* clicked = page->CreateComponentAt(100, 300, 103, 304, nullptr);
  ASSERT_NE(nullptr, clicked);
  RECT r = RectOf(clicked);
  EXPECT_EQ(100, r.left);
  EXPECT_EQ(300, r.top);
  EXPECT_EQ(104, r.right - r.left);
  EXPECT_EQ(21, r.bottom - r.top);
  // Button0 stands on the form already.
  EXPECT_STREQ(L"Button1", clicked->GetPath());
  EXPECT_EQ(host.shown, clicked);
  // A drag of 3 x 50, drawn from bottom right to top left.
  Qz_NxdCompItem* dragged = page->CreateComponentAt(53, 350, 50, 300, nullptr);
  ASSERT_NE(nullptr, dragged);
  r = RectOf(dragged);
  EXPECT_EQ(50, r.left);
  EXPECT_EQ(300, r.top);
  EXPECT_EQ(3, r.right - r.left);
  EXPECT_EQ(50, r.bottom - r.top);
  EXPECT_STREQ(L"Button2", dragged->GetPath());
  // Dropped on Div0: inside its client area, named after its own children.
  Qz_NxdCompItem* div = host.objects.FindByPath(L"Div0");
  RECT inner = div->GetContainerClientRect();
  Qz_NxdCompItem* inDiv = page->CreateComponentAt(inner.left + 150, inner.top + 10, inner.left + 150, inner.top + 10, div);
  ASSERT_NE(nullptr, inDiv);
  EXPECT_STREQ(L"Div0::Button0", inDiv->GetPath());
  EXPECT_EQ(150, RectOf(inDiv).left);
  // Each creation is one undo step; the pointer tool creates nothing.
  EXPECT_EQ(3, page->m_pUndoList->Count());
  host.toolboxCommand = NXD_TOOL_POINTER;
  EXPECT_EQ(nullptr, page->CreateComponentAt(10, 10, 40, 40, nullptr));
  EXPECT_EQ(3, page->m_pUndoList->Count());
}

// A component that cannot be made (its class is in no module) is reported
// and leaves nothing behind: no entry, no undo step, and the form shown as
// before, so that the next creation is made and painted.
TEST_F(DesignPage, AFailedCreationLeavesTheFormAsItWas)
{
  Load();
  Qz_RegComp* button = registry.FindById(L"Button");
  ASSERT_NE(nullptr, button);
  host.toolboxCommand = NXD_COMPONENT_CMD_FIRST + registry.Find(button);
  HWND form = page->GetMainForm().GetHandle();
  const LONG_PTR style = GetWindowLongPtrW(form, GWL_STYLE);
  ASSERT_TRUE(style & WS_VISIBLE);
  const int before = host.objects.Count();
  const Qz_WString name = button->name;
  button->name = L"qzNoSuchClass";
  EXPECT_EQ(nullptr, page->CreateComponentAt(20, 330, 80, 350, nullptr));
  button->name = name;
  EXPECT_TRUE(host.HasMessage(L"Fail to create a component"));
  EXPECT_EQ(before, host.objects.Count());
  EXPECT_FALSE(page->CanUndo());
  EXPECT_EQ(style, GetWindowLongPtrW(form, GWL_STYLE));
  Qz_NxdCompItem* made = page->CreateComponentAt(20, 330, 80, 350, nullptr);
  ASSERT_NE(nullptr, made);
  HWND own = made->GetComponent()->GetHandle();
  ASSERT_TRUE(IsWindowVisible(own));
  RECT update;
  EXPECT_TRUE(GetUpdateRect(own, &update, FALSE)) << "the new component waits to be painted";
}

// A form whose window is hidden (not shown yet, or hidden by its owner) stays
// hidden through a creation, made or failed; the component is made in it.
TEST_F(DesignPage, ACreationLeavesAHiddenFormHidden)
{
  Load();
  Qz_RegComp* button = registry.FindById(L"Button");
  ASSERT_NE(nullptr, button);
  host.toolboxCommand = NXD_COMPONENT_CMD_FIRST + registry.Find(button);
  HWND form = page->GetMainForm().GetHandle();
  ShowWindow(form, SW_HIDE);
  ASSERT_FALSE(GetWindowLongPtrW(form, GWL_STYLE) & WS_VISIBLE);
  const Qz_WString name = button->name;
  button->name = L"qzNoSuchClass";
  EXPECT_EQ(nullptr, page->CreateComponentAt(20, 330, 80, 350, nullptr));
  button->name = name;
  EXPECT_FALSE(GetWindowLongPtrW(form, GWL_STYLE) & WS_VISIBLE) << "after a failed creation";
  Qz_NxdCompItem* made = page->CreateComponentAt(20, 330, 80, 350, nullptr);
  ASSERT_NE(nullptr, made);
  EXPECT_FALSE(GetWindowLongPtrW(form, GWL_STYLE) & WS_VISIBLE) << "after a creation";
  EXPECT_EQ(form, GetParent(made->GetComponent()->GetHandle()));
  ShowWindow(form, SW_SHOW);
}

TEST_F(DesignPage, ACreationPutsTheCanvasesBackInOrderWhicheverIsOutOfPlace)
{
  Load();
  host.toolboxCommand = NXD_COMPONENT_CMD_FIRST + registry.Find(registry.FindById(L"Button"));
  HWND fore = GetDlgItem(page->GetSafeHwnd(), NXD_ID_FORECANVAS);
  HWND back = GetDlgItem(page->GetSafeHwnd(), NXD_ID_BACKCANVAS);
  HWND formWnd = page->GetMainForm().GetHandle();
  // The selection canvas sent down, the drawing canvas brought up, the
  // selection canvas hidden: each is put back by the next creation.
  const struct {
    HWND wnd, after;
    UINT flags;
  } disorders[] = {{fore, HWND_BOTTOM, 0}, {back, HWND_TOP, 0}, {fore, nullptr, SWP_NOZORDER | SWP_HIDEWINDOW}};
  int y = 300;
  for (const auto& d : disorders) {
    ::SetWindowPos(d.wnd, d.after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | d.flags);
    ASSERT_NE(nullptr, page->CreateComponentAt(20, y, 60, y + 20, nullptr)) << y;
    EXPECT_EQ(fore, GetWindow(page->GetSafeHwnd(), GW_CHILD)) << y;
    EXPECT_EQ(back, GetWindow(fore, GW_HWNDLAST)) << y;
    EXPECT_TRUE(IsWindowVisible(fore)) << y;
    EXPECT_EQ(formWnd, GetWindow(fore, GW_HWNDNEXT)) << y;
    y += 30;
  }
}

TEST_F(DesignPage, ReloadRebuildsTheLiveFormAndItsCanvases)
{
  Load();
  host.toolboxCommand = NXD_COMPONENT_CMD_FIRST + registry.Find(registry.FindById(L"Button"));
  ASSERT_NE(nullptr, page->CreateComponentAt(20, 330, 20, 330, nullptr));
  EXPECT_TRUE(page->IsModified());
  // The view's reload: the object list emptied, the history cleared, the
  // live form made again from the item.
  page->ResetTracker();
  host.objects.RemoveAll();
  page->ClearUndoHistory();
  page->DestroyDesignForm();
  EXPECT_EQ(nullptr, GetDlgItem(page->GetSafeHwnd(), NXD_ID_FORECANVAS));
  page->CreateDesignForm();
  page->LoadDesign(1);
  page->MarkSaved();
  EXPECT_FALSE(page->IsModified());
  EXPECT_FALSE(page->CanUndo());
  EXPECT_NE(nullptr, host.objects.FindForm());
  EXPECT_NE(nullptr, host.objects.FindByPath(L"Div0::Div1::Button0"));
  EXPECT_EQ(nullptr, host.objects.FindByPath(L"Button1"));
  EXPECT_TRUE(IsWindow(GetDlgItem(page->GetSafeHwnd(), NXD_ID_FORECANVAS)));
  EXPECT_TRUE(IsWindow(page->GetMainForm().GetHandle()));
}

TEST_F(DesignPage, TemplatesCreateTheirComponentWithTheirProperties)
{
  Load();
  Qz_NxdCompTemplateList templates;
  NxdPropertyList props = {{L"Id", L"Special"}, {L"Text", L"From template"}};
  ASSERT_EQ(0, templates.AddTemplate(L"common", L"Special button", L"Button", L"", L"", props, nullptr));
  host.templates = &templates;
  host.toolboxCommand = NXD_COMPONENT_CMD_FIRST + registry.Count();  // the first template
  Qz_NxdCompItem* made = page->CreateComponentAt(20, 330, 20, 330, nullptr);
  host.templates = nullptr;
  ASSERT_NE(nullptr, made);
  EXPECT_STREQ(L"Special0", made->GetPath());
  EXPECT_EQ(L"From template", Prop(made, L"Text"));
  EXPECT_EQ(104, RectOf(made).right - RectOf(made).left);
  // A command past the templates creates nothing.
  host.toolboxCommand = NXD_COMPONENT_CMD_FIRST + registry.Count() + 1;
  EXPECT_EQ(nullptr, page->CreateComponentAt(20, 330, 20, 330, nullptr));
}

TEST_F(DesignPage, EventHandlersChangeWithUndo)
{
  Load();
  Qz_NxdCompItem* button = host.objects.FindByPath(L"Button0");
  page->SetComponentSelected(button, TRUE);
  Qz_WString fn(L"Other_OnClick(obj,nX,nY)");
  ASSERT_EQ(1, page->SetComponentEvent(L"OnClick", fn, 0, 0, 1));
  EXPECT_STREQ(L"Other_OnClick", fn);
  EXPECT_STREQ(L"Other_OnClick", button->GetEventFunction(L"OnClick"));
  EXPECT_TRUE(page->IsModified());
  ASSERT_EQ(1, page->Undo());
  EXPECT_STREQ(L"Button0_OnClick", button->GetEventFunction(L"OnClick"));
  EXPECT_FALSE(page->IsModified());
  ASSERT_EQ(1, page->Redo());
  EXPECT_STREQ(L"Other_OnClick", button->GetEventFunction(L"OnClick"));
}

TEST_F(DesignPage, ClickWithoutARegistrySizeAsksTheComponentSize)
{
  Load();
  Qz_RegComp* button = registry.FindById(L"Button");
  button->width = 5;  // too small to be taken
  host.toolboxCommand = NXD_COMPONENT_CMD_FIRST + registry.Find(button);
  const int before = host.objects.Count();
  vqtest::WindowQuery q;
  q.caption = L"Component Size";
  {
    vqtest::DialogDriver cancel(q, [](HWND dlg) { PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(nullptr, page->CreateComponentAt(30, 330, 31, 331, nullptr));
    EXPECT_TRUE(cancel.Driven());
  }
  EXPECT_EQ(before, host.objects.Count());
  EXPECT_FALSE(page->CanUndo());
  {
    vqtest::DialogDriver ok(q, [](HWND dlg) {
      SetDlgItemTextW(dlg, 1015, L"30");  // height
      SetDlgItemTextW(dlg, 1071, L"70");  // width
      CheckDlgButton(dlg, 1334, BST_UNCHECKED);
      PostMessageW(dlg, WM_COMMAND, IDOK, 0);
    });
    Qz_NxdCompItem* made = page->CreateComponentAt(30, 330, 31, 331, nullptr);
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(ok.Driven());
    RECT r = RectOf(made);
    EXPECT_EQ(70, r.right - r.left);
    EXPECT_EQ(30, r.bottom - r.top);
  }
  // The entered size becomes the entry's default.
  EXPECT_EQ(70, button->width);
  EXPECT_EQ(30, button->height);
}

TEST_F(DesignPage, PropertyChangesUndoAndRedoBackToTheSavedState)
{
  Load();
  Qz_NxdCompItem* button = host.objects.FindByPath(L"Button0");
  ASSERT_NE(nullptr, button);
  page->MarkSaved();
  EXPECT_FALSE(page->CanUndo());
  EXPECT_EQ(0, page->Undo());
  page->SetComponentSelected(button, TRUE);
  Qz_WString value(L"Hello");
  ASSERT_EQ(1, host.SetObjectProperty(L"Text", value, 0, NXD_OBJ_COMPONENT, 1));
  EXPECT_EQ(L"Hello", Prop(button, L"Text"));
  EXPECT_TRUE(page->IsModified());
  EXPECT_TRUE(page->CanUndo());
  // An unchanged value records nothing.
  value = L"Hello";
  host.SetObjectProperty(L"Text", value, 0, NXD_OBJ_COMPONENT, 1);
  EXPECT_EQ(1, page->m_pUndoList->Count());

  ASSERT_EQ(1, page->Undo());
  EXPECT_EQ(L"OK", Prop(button, L"Text"));
  EXPECT_FALSE(page->IsModified());
  EXPECT_TRUE(page->CanRedo());
  EXPECT_FALSE(page->CanUndo());
  ASSERT_EQ(1, page->Redo());
  EXPECT_EQ(L"Hello", Prop(button, L"Text"));
  EXPECT_TRUE(page->IsModified());
  EXPECT_TRUE(page->CanUndo());
  // Save, edit, save: unmodified.
  page->MarkSaved();
  EXPECT_FALSE(page->IsModified());
  value = L"Bye";
  host.SetObjectProperty(L"Text", value, 0, NXD_OBJ_COMPONENT, 1);
  EXPECT_TRUE(page->IsModified());
  page->MarkSaved();
  EXPECT_FALSE(page->IsModified());
  // A character the form's code page cannot hold is warned about, and kept.
  host.messages.clear();
  value = L"\x4e00\x4e8c";
  EXPECT_EQ(1, host.SetObjectProperty(L"Text", value, 0, NXD_OBJ_COMPONENT, 1));
  EXPECT_TRUE(host.HasMessage(L"contains characters in Unicode format")) << item.GetCodePage();
  EXPECT_EQ(L"\x4e00\x4e8c", Prop(button, L"Text"));
  // Blanks for a font: the default font.
  value = L"   ";
  EXPECT_EQ(1, host.SetObjectProperty(L"Font", value, 0, NXD_OBJ_COMPONENT, 1));
  EXPECT_STREQ(L"Default,-1", value);
  value = L"Bye";
  host.SetObjectProperty(L"Text", value, 0, NXD_OBJ_COMPONENT, 1);
  page->MarkSaved();
  // Read only: undo is refused.
  page->SetReadOnly(1);
  EXPECT_EQ(0, page->Undo());
  EXPECT_EQ(L"Bye", Prop(button, L"Text"));
}

// Modified means changed since the last save, whatever the steps' count:
// e an edit (a new text each time), s a save, u undo, r redo.
TEST_F(DesignPage, ModifiedStateFollowsTheSavedDocumentNotTheStepCount)
{
  Load();
  Qz_NxdCompItem* button = host.objects.FindByPath(L"Button0");
  ASSERT_NE(nullptr, button);
  struct {
    const char* steps;
    bool modified;
    bool canRedo;
  } cases[] = {
      {"", false, false},       {"e", true, false},       {"es", false, false},
      {"esu", true, true},      {"esur", false, false},   {"esue", true, false},
      {"eu", false, true},      {"eur", true, false},     {"eue", true, false},
      {"eeus", false, true},    {"eeusr", true, false},   {"eeusu", true, true},
      {"eesuue", true, false},  {"eesuuee", true, false}, {"eesuueuu", true, true},
      {"eseu", false, true},
      {"esueu", true, true},    {"esueus", false, true},  {"eusrr", true, false},
  };
  int edits = 0;
  for (auto& c : cases) {
    page->ClearUndoHistory();
    page->MarkSaved();
    page->ClearSelection();
    page->SetComponentSelected(button, TRUE);
    for (const char* p = c.steps; *p; ++p) {
      switch (*p) {
      case 'e': {
        Qz_WString value;
        value.Format(L"Edit%d", ++edits);
        ASSERT_EQ(1, host.SetObjectProperty(L"Text", value, 0, NXD_OBJ_COMPONENT, 1)) << c.steps;
        break;
      }
      case 's': page->MarkSaved(); break;
      case 'u': page->Undo(); break;
      case 'r': page->Redo(); break;
      }
    }
    EXPECT_EQ(c.modified, page->IsModified() != 0) << c.steps;
    EXPECT_EQ(c.canRedo, page->CanRedo() != 0) << c.steps;
  }
}

TEST_F(DesignPage, UndoOfACreationDeletesAndRedoRecreatesWithTheSameId)
{
  Load();
  host.toolboxCommand = NXD_COMPONENT_CMD_FIRST + registry.Find(registry.FindById(L"Edit"));
  page->MarkSaved();
  Qz_NxdCompItem* made = page->CreateComponentAt(20, 320, 20, 320, nullptr);
  ASSERT_NE(nullptr, made);
  EXPECT_STREQ(L"Edit1", made->GetPath());
  const int count = host.objects.Count();
  EXPECT_TRUE(page->IsModified());
  ASSERT_EQ(1, page->Undo());
  EXPECT_EQ(nullptr, host.objects.FindByPath(L"Edit1"));
  EXPECT_EQ(nullptr, page->GetMainForm().FindComponent(L"Edit1"));
  EXPECT_EQ(count - 1, host.objects.Count());
  EXPECT_FALSE(page->IsModified());
  // The redo record holds the deleted component's XML (action 2).
  ASSERT_TRUE(page->CanRedo());
  nxdUndoItem* redo = page->m_pRedoList->GetRecord(0);
  ASSERT_NE(nullptr, redo);
  EXPECT_EQ(2, redo->GetElement(0)->GetAttrItemNN(L"action").ToInteger());
  ASSERT_EQ(1, page->Redo());
  Qz_NxdCompItem* again = host.objects.FindByPath(L"Edit1");
  ASSERT_NE(nullptr, again);
  RECT r = RectOf(again);
  EXPECT_EQ(20, r.left);
  EXPECT_EQ(121, r.right - r.left);
  EXPECT_TRUE(page->IsModified());
  // And undone again: gone.
  ASSERT_EQ(1, page->Undo());
  EXPECT_EQ(nullptr, host.objects.FindByPath(L"Edit1"));
}

TEST_F(DesignPage, DeletingAContainerRemovesItsChildrenEverywhere)
{
  Load();
  Qz_NxdCompItem* div = host.objects.FindByPath(L"Div0");
  ASSERT_NE(nullptr, div);
  const int before = host.objects.Count();
  ASSERT_EQ(1, page->DeleteComponent(div));
  ASSERT_EQ(1, page->CommitUndoStep());
  for (const wchar_t* p : {L"Div0", L"Div0::Static1", L"Div0::Div1", L"Div0::Div1::Button0"})
    EXPECT_EQ(nullptr, host.objects.FindByPath(p)) << std::string(p, p + wcslen(p));
  EXPECT_EQ(before - 5, host.objects.Count());
  EXPECT_EQ(nullptr, page->GetMainForm().FindComponent(L"Div0"));
  EXPECT_EQ(0, page->DeleteComponent(host.objects.FindForm()));
  // Undo brings the Div back with its children registered.
  ASSERT_EQ(1, page->Undo());
  EXPECT_NE(nullptr, host.objects.FindByPath(L"Div0::Div1::Button0"));
  EXPECT_EQ(before, host.objects.Count());
}

// A new component's Id: the lowest number after the base (spaces left out)
// that no component of the container has, Ids compared without case and
// numbers written without leading zeros. The components are read from a
// form's XML into a live form.
TEST(NewComponentId, TakesTheLowestFreeNumberWithoutCase)
{
  wchar_t cwd[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, cwd);
  GetPlatformGlobalMng()->Init((std::wstring(cwd) + L"\\tests\\testcomp").c_str());
  FixtureGlobal global;
  HWND window = fdtest::MakeHostWindow(L"New Ids", 680, 460);
  Qz_NxdMainForm form;
  form.Init(&global, nullptr);
  ASSERT_EQ(0, form.Create(window, RECT{0, 0, 640, 400}, 100, 0));
  const struct {
    const char* ids;  // the form's components, by Id, separated by spaces
    const wchar_t* base;
    const wchar_t* expected;
  } cases[] = {
      {"", L"Button", L"Button0"},
      {"Button0 Button1", L"Button", L"Button2"},
      {"Button0 Button2", L"Button", L"Button1"},
      {"button0 BUTTON1 bUtToN2", L"Button", L"Button3"},
      {"Button0 Button1", L"button", L"button2"},
      {"Button00 Button01 Button1", L"Button", L"Button0"},
      {"Button0 Buttonx Button Butto1", L"Button", L"Button1"},
      {"Edit0 Static0 Button_0", L"Button", L"Button0"},
      {"Button0 Button1", L"But ton", L"Button2"},
      {"Bu@0 Bu`1", L"Bu`", L"Bu`0"},
      {"Button0 Button1 Button2 Button3", L"Button", L"Button4"},
      // Beyond ASCII the prefix is matched with the runtime's compare (only
      // A to Z fold), the candidate Id with the platform's lookup.
      {"\xC3\x89" "dit0 \xC3\x89" "dit1", L"\u00e9dit", L"\u00e9dit2"},
      {"\xEA\xB0\x80" "0 \xEA\xB0\x80" "1 \xEA\xB0\x80" "3", L"\uac00", L"\uac002"},
      {"\xE2\x84\xAA" "0 k1", L"k", L"k0"},
      {"\xC4\xB0" "0 I1", L"i", L"i0"},
      {"\xC5\xBF" "0 s1", L"s", L"s0"},
      {"Button\xEF\xBC\x90 Button\xEF\xBC\x91", L"Button", L"Button0"},
  };
  for (const auto& c : cases) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Window><Form Id=\"f\" Width=\"600\" Height=\"400\">";
    const std::string ids = c.ids;
    for (size_t at = 0; at < ids.size();) {
      size_t end = ids.find(' ', at);
      if (end == std::string::npos) end = ids.size();
      xml += "<Button Id=\"" + ids.substr(at, end - at) + "\" Left=\"8\" Top=\"8\" Width=\"40\" Height=\"20\"/>";
      at = end + 1;
    }
    xml += "</Form></Window>";
    Qz_Buffer bytes;
    bytes.Set(xml.data(), (int)xml.size());
    ASSERT_EQ(0u, form.LoadFormXml(L"ids.xml", bytes).GetCode()) << c.ids;
    EXPECT_STREQ(c.expected, Qz_NxdMainForm::FreeComponentId(&form, c.base)) << c.ids;
  }
  form.Destroy();
  DestroyWindow(window);
}

TEST_F(DesignPage, IdChecks)
{
  Load();
  host.toolboxCommand = NXD_COMPONENT_CMD_FIRST + registry.Find(registry.FindById(L"Button"));
  Qz_NxdCompItem* b = page->CreateComponentAt(20, 320, 20, 320, nullptr);
  ASSERT_NE(nullptr, b);
  page->ClearSelection();
  page->SetComponentSelected(b, TRUE);
  struct {
    const wchar_t* id;
    int accepted;
    const wchar_t* message;  // part of the output line, or null for none
  } cases[] = {
      {L"Button0", 0, L"The component name \"Button0\" is already exist."},
      {L"a b", 0, nullptr},
      {L"  ", 0, nullptr},
      {L"B\x4e00", 0, L"No double-byte characters are allowed as a part of ID."},
      {L"Static1", 1, nullptr},  // an Id of another container
  };
  for (auto& c : cases) {
    host.messages.clear();
    const std::wstring before = b->GetPath().GetString();
    Qz_WString value(c.id);
    EXPECT_EQ(c.accepted, host.SetObjectProperty(L"Id", value, 0, NXD_OBJ_COMPONENT, 1)) << (int)c.id[0];
    if (c.accepted) {
      EXPECT_STREQ(c.id, b->GetPath());
    } else {
      EXPECT_EQ(before, b->GetPath().GetString());
      EXPECT_EQ(before, value.GetString());
    }
    if (c.message) EXPECT_TRUE(host.HasMessage(c.message));
    else EXPECT_TRUE(host.messages.empty());
  }
  // The form's Id may not be any object's name of the form.
  page->ShowCurrentSelection();
  Qz_WString formId(L"Edit0");
  EXPECT_EQ(0, host.SetObjectProperty(L"Id", formId, 0, NXD_OBJ_FORM, 1));
  EXPECT_TRUE(host.HasMessage(L"The component name \"Edit0\"is already exist."));
  EXPECT_STREQ(L"main", formId);
}

// Components made one after another take the lowest free number, also when
// a component was renamed or deleted between two creations; each new one is
// on top of the others.
TEST_F(DesignPage, NewIdsFollowRenamesAndDeletionsBetweenCreations)
{
  Load();
  const int buttonTool = NXD_COMPONENT_CMD_FIRST + registry.Find(registry.FindById(L"Button"));
  const struct {
    const wchar_t* action;  // "make", "rename" (from, to) or "undo"
    const wchar_t* from;
    const wchar_t* to;      // the new component's Id, or the new name
  } steps[] = {
      {L"make", nullptr, L"Button1"},     {L"make", nullptr, L"Button2"},
      {L"make", nullptr, L"Button3"},     {L"rename", L"Button2", L"Renamed"},
      {L"make", nullptr, L"Button2"},     {L"undo", nullptr, nullptr},
      {L"make", nullptr, L"Button2"},     {L"rename", L"Button0", L"Zero"},
      {L"make", nullptr, L"Button0"},     {L"rename", L"Zero", L"Button4"},
      {L"make", nullptr, L"Button5"},     {L"rename", L"Button1", L"BUTTON7"},
      {L"make", nullptr, L"Button1"},     {L"make", nullptr, L"Button6"},
      {L"make", nullptr, L"Button8"},
  };
  int y = 300, step = 0;
  for (const auto& s : steps) {
    ++step;
    const std::wstring action = s.action;
    if (action == L"make") {
      host.toolboxCommand = buttonTool;
      Qz_NxdCompItem* made = page->CreateComponentAt(20, y, 60, y + 20, nullptr);
      ASSERT_NE(nullptr, made) << step;
      EXPECT_STREQ(s.to, made->GetPath()) << step;
      // On top of the components made before it, clipped by its siblings.
      HWND own = made->GetComponent()->GetHandle();
      EXPECT_EQ(own, GetWindow(page->GetMainForm().GetHandle(), GW_CHILD)) << step;
      EXPECT_TRUE(GetWindowLongPtrW(own, GWL_STYLE) & WS_CLIPSIBLINGS) << step;
      y += 4;
    } else if (action == L"rename") {
      Qz_NxdCompItem* e = host.objects.FindByPath(s.from);
      ASSERT_NE(nullptr, e) << step;
      page->ClearSelection();
      page->SetComponentSelected(e, TRUE);
      Qz_WString value(s.to);
      ASSERT_EQ(1, host.SetObjectProperty(L"Id", value, 0, NXD_OBJ_COMPONENT, 1)) << step;
      ASSERT_NE(nullptr, page->GetMainForm().FindComponent(s.to)) << step;
    } else {
      ASSERT_EQ(1, page->Undo()) << step;
    }
  }
}

// The free number is looked for in the container the component goes into:
// creations on the form and in a Div taken in turn, with deletions, undo,
// a cut and a paste of two between them.
TEST_F(DesignPage, NewIdsAreFreeInTheirOwnContainerAcrossCutPasteAndUndo)
{
  Load();
  const int buttonTool = NXD_COMPONENT_CMD_FIRST + registry.Find(registry.FindById(L"Button"));
  const struct {
    const wchar_t* action;  // "make" (in), "delete", "cut" (paths), "undo", "paste"
    const wchar_t* in;      // the Div made into, or the paths, "|" between
    const wchar_t* made;    // the new components' paths, "|" between
  } steps[] = {
      {L"make", nullptr, L"Button1"},
      {L"make", L"Div0", L"Div0::Button0"},
      {L"make", nullptr, L"Button2"},
      {L"make", L"Div0", L"Div0::Button1"},
      {L"delete", L"Div0::Button0", nullptr},
      {L"make", L"Div0", L"Div0::Button0"},
      {L"make", nullptr, L"Button3"},
      {L"undo", nullptr, nullptr},
      {L"undo", nullptr, nullptr},
      {L"undo", nullptr, nullptr},
      {L"make", L"Div0", L"Div0::Button2"},
      {L"cut", L"Button1|Button2", nullptr},
      {L"make", nullptr, L"Button1"},
      {L"paste", nullptr, L"Button2|Button3"},
      {L"make", nullptr, L"Button4"},
  };
  auto split = [](const wchar_t* text) {
    std::vector<std::wstring> parts;
    for (std::wstring rest = text ? text : L""; !rest.empty();) {
      const size_t bar = rest.find(L'|');
      parts.push_back(rest.substr(0, bar));
      rest = bar == std::wstring::npos ? L"" : rest.substr(bar + 1);
    }
    return parts;
  };
  int y = 300, step = 0;
  for (const auto& s : steps) {
    ++step;
    const std::wstring action = s.action;
    std::vector<std::wstring> made;
    if (action == L"make") {
      host.toolboxCommand = buttonTool;
      Qz_NxdCompItem* div = s.in ? host.objects.FindByPath(s.in) : nullptr;
      const RECT inner = div ? div->GetContainerClientRect() : RECT{0, 0, 0, 0};
      const int top = div ? inner.top + 10 : y;
      Qz_NxdCompItem* e = page->CreateComponentAt(inner.left + 20, top, inner.left + 60, top + 20, div);
      ASSERT_NE(nullptr, e) << step;
      made.push_back(e->GetPath().GetString());
      y += 4;
    } else if (action == L"delete") {
      ASSERT_EQ(1, page->DeleteComponent(host.objects.FindByPath(s.in))) << step;
      page->CommitUndoStep();
    } else if (action == L"cut") {
      page->ClearSelection();
      for (const std::wstring& path : split(s.in))
        page->SetComponentSelected(host.objects.FindByPath(path.c_str()), TRUE);
      ASSERT_EQ(1, page->CutSelection()) << step;
    } else if (action == L"paste") {
      ASSERT_EQ(1, page->PasteComponents(1)) << step;
      for (int i = 0; i < page->GetSelectedCount(); ++i)
        made.push_back(host.objects.FindByObject(page->GetSelected(i))->GetPath().GetString());
      std::sort(made.begin(), made.end());
    } else {
      ASSERT_EQ(1, page->Undo()) << step;
    }
    EXPECT_EQ(split(s.made), made) << step;
  }
}

TEST_F(DesignPage, RefusedNegativeFormWidthLeavesNoUndoStep)
{
  Load();
  page->ShowCurrentSelection();
  const int undos = page->m_pUndoList ? page->m_pUndoList->Count() : 0;
  Qz_WString width(L"-5");
  EXPECT_EQ(0, host.SetObjectProperty(L"Width", width, 0, NXD_OBJ_FORM, 1));
  EXPECT_STREQ(L"640", width);
  EXPECT_EQ(0, page->GetPendingUndo().GetCount());
  EXPECT_EQ(undos, page->m_pUndoList ? page->m_pUndoList->Count() : 0);
  EXPECT_FALSE(page->IsModified());
  // A larger width grows the large extent to 1.5 times it.
  host.extent.largeWidth = 700;
  Qz_WString wide(L"1200");
  EXPECT_EQ(1, host.SetObjectProperty(L"Width", wide, 0, NXD_OBJ_FORM, 1));
  EXPECT_EQ(1200, host.extent.formWidth);
  EXPECT_EQ(1800, host.extent.largeWidth);
  EXPECT_EQ(1800, host.extent.width);
  EXPECT_TRUE(page->IsModified());
}

TEST_F(DesignPage, UndoLimitZeroCountsButKeepsNothing)
{
  host.options.undoMax = 0;
  Load();
  Qz_NxdCompItem* button = host.objects.FindByPath(L"Button0");
  page->SetComponentSelected(button, TRUE);
  Qz_WString value(L"Zero");
  ASSERT_EQ(1, host.SetObjectProperty(L"Text", value, 0, NXD_OBJ_COMPONENT, 1));
  EXPECT_TRUE(page->IsModified());
  EXPECT_FALSE(page->CanUndo());
  EXPECT_EQ(0, page->Undo());
}

TEST_F(DesignPage, ExplorerNodesFollowCreationRenamingAndDeletion)
{
  viewtest::Stand stand;
  viewtest::TreeFrame<> trees(CRect(840, 10, 1100, 400));
  ASSERT_NE(nullptr, trees.tree);
  CNxdTreeView& tree = *trees.tree;
  HTREEITEM formNode = tree.InsertItem(L"main", kTreeKindForm, -1, nullptr, nullptr, nullptr);
  HTREEITEM folder = tree.InsertItem(L"Components", 5, -1, formNode, nullptr, nullptr);
  ASSERT_EQ(5, tree.GetItemKind(folder));
  host.appTree = &tree;
  host.formTreeItem = formNode;
  Load();
  // Loading adds no nodes (the explorer makes those of an opened form).
  EXPECT_EQ(nullptr, tree.GetChildItem(folder));
  host.toolboxCommand = NXD_COMPONENT_CMD_FIRST + registry.Find(registry.FindById(L"Button"));
  Qz_NxdCompItem* onForm = page->CreateComponentAt(20, 320, 20, 320, nullptr);
  ASSERT_NE(nullptr, onForm);
  HTREEITEM node = tree.GetChildItem(folder);
  ASSERT_NE(nullptr, node);
  EXPECT_EQ(CString(L"Button1"), tree.GetItemText(node));
  EXPECT_EQ(6, tree.GetItemKind(node));
  // Into Div0: the missing node of the Div comes first.
  Qz_NxdCompItem* div = host.objects.FindByPath(L"Div0");
  RECT inner = div->GetContainerClientRect();
  Qz_NxdCompItem* inDiv = page->CreateComponentAt(inner.left + 150, inner.top + 10, inner.left + 150, inner.top + 10, div);
  ASSERT_NE(nullptr, inDiv);
  HTREEITEM divNode = tree.FindItem(folder, 6, L"Div0", FALSE);
  ASSERT_NE(nullptr, divNode);
  HTREEITEM inner0 = tree.GetChildItem(divNode);
  ASSERT_NE(nullptr, inner0);
  EXPECT_EQ(CString(L"Button0"), tree.GetItemText(inner0));
  // A bound dataset shows below the component's node.
  host.toolboxCommand = NXD_COMPONENT_CMD_FIRST + registry.Find(registry.FindById(L"Edit"));
  Qz_NxdCompItem* edit = page->CreateComponentAt(20, 360, 20, 360, nullptr);
  ASSERT_NE(nullptr, edit);
  HTREEITEM editNode = tree.FindItem(folder, 6, L"Edit1", FALSE);
  ASSERT_NE(nullptr, editNode);
  page->ClearSelection();
  page->SetComponentSelected(edit, TRUE);
  Qz_WString ds(L"dsOrders");
  ASSERT_EQ(1, host.SetObjectProperty(L"BindDataset", ds, 0, NXD_OBJ_COMPONENT, 1));
  HTREEITEM dsNode = tree.GetChildItem(editNode);
  ASSERT_NE(nullptr, dsNode);
  EXPECT_EQ(4, tree.GetItemKind(dsNode));
  EXPECT_EQ(CString(L"dsOrders"), tree.GetItemText(dsNode));
  ds = L"dsPivot";
  host.SetObjectProperty(L"BindDataset", ds, 0, NXD_OBJ_COMPONENT, 1);
  EXPECT_EQ(CString(L"dsPivot"), tree.GetItemText(tree.GetChildItem(editNode)));
  ds = L"";
  host.SetObjectProperty(L"BindDataset", ds, 0, NXD_OBJ_COMPONENT, 1);
  EXPECT_EQ(nullptr, tree.GetChildItem(editNode));
  ASSERT_EQ(1, page->DeleteComponent(edit));
  page->CommitUndoStep();
  host.toolboxCommand = NXD_COMPONENT_CMD_FIRST + registry.Find(registry.FindById(L"Button"));
  // Renaming renames the node.
  page->ClearSelection();
  page->SetComponentSelected(inDiv, TRUE);
  Qz_WString id(L"Go");
  ASSERT_EQ(1, host.SetObjectProperty(L"Id", id, 0, NXD_OBJ_COMPONENT, 1));
  EXPECT_EQ(CString(L"Go"), tree.GetItemText(tree.GetChildItem(divNode)));
  // Deleting, and undoing a creation, remove the nodes.
  ASSERT_EQ(1, page->DeleteComponent(host.objects.FindByPath(L"Div0::Go")));
  page->CommitUndoStep();
  EXPECT_EQ(nullptr, tree.GetChildItem(divNode));
  page->ClearSelection();
  page->MarkSaved();
  ASSERT_EQ(1, page->Undo());  // the deletion
  ASSERT_EQ(1, page->Undo());  // the rename
  for (int i = 0; i < 5; ++i) ASSERT_EQ(1, page->Undo());  // the Edit's steps
  ASSERT_EQ(1, page->Undo());  // the creation in the Div
  EXPECT_EQ(nullptr, host.objects.FindByPath(L"Div0::Button0"));
  ASSERT_EQ(1, page->Undo());  // the creation on the form
  EXPECT_EQ(nullptr, tree.FindItem(folder, 6, L"Button1", FALSE));
  host.appTree = nullptr;
  host.formTreeItem = nullptr;
}

TEST_F(DesignPage, PlatformNotificationsGoToTheStatusBarAndTheOutput)
{
  Load();
  host.status.clear();
  host.messages.clear();
  page->OnItemLoaded(L"OrvanForm", L"main", L"forms/main.xml");
  page->OnJobComplete(L"OrvanForm", L"main", L"x");
  ASSERT_EQ(2u, host.status.size());
  EXPECT_EQ(L"Load completed: OrvanForm, main, forms/main.xml ...", host.status[0]);
  EXPECT_EQ(L"Job complete: OrvanForm, main, x ...", host.status[1]);
  Qz_Result r;
  r.AddMsg(0x83b03001, L"orders.xml", 295);
  page->OnLoadError(L"OrvanForm", L"orders.xml", r);
  ASSERT_EQ(1u, host.messages.size());
  EXPECT_EQ(0u, host.messages[0].find(L"Load Error: OrvanForm, orders.xml, "));
  EXPECT_EQ(L'\n', host.messages[0].back());
  page->OnError(7, L"broken");
  EXPECT_EQ(L"Error: broken\n", host.messages.back());
  // System errors: printed as they are, unless silent or suppressed.
  page->OnAddLog(L"system text", 0);
  EXPECT_EQ(L"system text", host.messages.back());
  const size_t n = host.messages.size();
  page->OnAddLog(L"silent", 1);
  g_nxdSuppressSystemErrors = 1;
  page->OnAddLog(L"suppressed", 0);
  g_nxdSuppressSystemErrors = 0;
  EXPECT_EQ(n, host.messages.size());
  // The focus goes back to the selection canvas.
  EXPECT_EQ(GetDlgItem(page->GetSafeHwnd(), NXD_ID_FORECANVAS), GetFocus());
}

TEST_F(DesignPage, ToolCursorIsBuiltFromTheToolsIcon)
{
  Load();
  HWND h = page->GetSafeHwnd();
  HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  // A tool whose icon cannot be had (no component images here) leaves the
  // cursor as it is.
  host.toolboxCommand = NXD_COMPONENT_CMD_FIRST + registry.Find(registry.FindById(L"Button"));
  SetCursor(wait);
  EXPECT_EQ(TRUE, (BOOL)SendMessageW(h, WM_SETCURSOR, (WPARAM)h, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  EXPECT_EQ(wait, GetCursor());
  // The pointer: the page's class cursor.
  host.toolboxCommand = NXD_TOOL_POINTER;
  SendMessageW(h, WM_SETCURSOR, (WPARAM)h, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ((HCURSOR)GetClassLongPtrW(h, GCLP_HCURSOR), GetCursor());
  // An icon: a 36 x 36 cursor with its hot spot on the cross at (17, 17).
  HICON icon = CopyIcon(LoadIconW(nullptr, IDI_INFORMATION));
  page->MakeToolCursor(icon);
  DestroyIcon(icon);
  HCURSOR made = GetCursor();
  ASSERT_NE(wait, made);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(made, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(17u, info.xHotspot);
  EXPECT_EQ(17u, info.yHotspot);
  BITMAP bm = {};
  GetObjectW(info.hbmMask, sizeof(bm), &bm);
  EXPECT_EQ(36, bm.bmWidth);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
}

TEST_F(DesignPage, SurfacePaintsTheFormAreaApart)
{
  Load();
  SetForegroundWindow(window);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump(200);
  HWND formWnd = page->GetMainForm().GetHandle();
  RECT r, visible;
  GetWindowRect(formWnd, &r);
  GetWindowRect(page->GetSafeHwnd(), &visible);
  r.right = std::min(r.right, visible.right - GetSystemMetrics(SM_CXVSCROLL));
  r.bottom = std::min(r.bottom, visible.bottom - GetSystemMetrics(SM_CYHSCROLL));
  vqtest::ScreenImage img = vqtest::GrabScreen(r);
  ASSERT_GT(img.width, 700);
  ASSERT_GT(img.height, 400);
  auto rgb = [](COLORREF c) { return (unsigned)((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c)); };
  // Inside the 640 x 400 form: its colour (#FFFFF0), with a grid dot at
  // (8, 296) where nothing stands; outside: the design area's colour.
  EXPECT_EQ(0xFFFFF0u, img.At(9, 297));
  EXPECT_EQ(rgb(GetSysColor(COLOR_BTNTEXT)), img.At(8, 296));
  EXPECT_EQ(rgb(GetSysColor(COLOR_MENU)), img.At(700, 200));
  // The raised frame's dark shadow just right of the form.
  EXPECT_EQ(rgb(GetSysColor(COLOR_3DDKSHADOW)), img.At(639, 200));
}

TEST_F(DesignPage, ExtentFollowsTheScreenAndTheComponents)
{
  Load();
  RECT desk;
  GetWindowRect(GetDesktopWindow(), &desk);
  const int sw = desk.right - desk.left, sh = desk.bottom - desk.top;
  const int x = sw >= 1022 ? sw + 2 : 1024, y = sh >= 766 ? sh + 2 : 768;
  // The form (640 x 400) reaches further than its components.
  EXPECT_EQ(x + 640, host.extent.width);
  EXPECT_EQ(y + 400, host.extent.height);
  // A component beyond the form's edge widens the surface.
  host.toolboxCommand = NXD_COMPONENT_CMD_FIRST + registry.Find(registry.FindById(L"Button"));
  ASSERT_NE(nullptr, page->CreateComponentAt(900, 20, 1000, 40, nullptr));
  page->FitCanvasToComponents();
  EXPECT_EQ(x + 1000, host.extent.width);
  HWND fore = GetDlgItem(page->GetSafeHwnd(), NXD_ID_FORECANVAS);
  RECT cr;
  GetClientRect(fore, &cr);
  EXPECT_EQ(host.extent.width + 16, cr.right);
  SCROLLINFO si = {sizeof(si), SIF_ALL};
  GetScrollInfo(page->GetSafeHwnd(), SB_HORZ, &si);
  EXPECT_EQ(host.extent.width + 16, si.nMax);
}

// The live form window's place in the page.
POINT FormOrigin(Qz_NxdFormDlg& page)
{
  RECT fr;
  GetWindowRect(page.GetMainForm().GetHandle(), &fr);
  MapWindowPoints(nullptr, page.GetSafeHwnd(), (POINT*)&fr, 2);
  return POINT{fr.left, fr.top};
}

TEST_F(DesignPage, ScrollingMovesTheSurfaceWithinItsRange)
{
  Load();
  HWND h = page->GetSafeHwnd();
  host.options.gridSize = 1;
  page->ScrollPage(SB_VERT, SB_LINEDOWN, 0);
  EXPECT_EQ(1, GetScrollPos(h, SB_VERT));
  EXPECT_EQ(7, FormOrigin(*page).y);
  host.options.gridSize = 8;
  page->ScrollPage(SB_VERT, SB_LINEDOWN, 0);
  EXPECT_EQ(9, GetScrollPos(h, SB_VERT));
  page->ScrollPage(SB_VERT, SB_LINEUP, 0);
  page->ScrollPage(SB_VERT, SB_LINEUP, 0);
  EXPECT_EQ(0, GetScrollPos(h, SB_VERT));  // clamped at 0
  // The bottom: range maximum less the page.
  SCROLLINFO si = {sizeof(si), SIF_ALL};
  page->ScrollPage(SB_VERT, SB_BOTTOM, 0);
  GetScrollInfo(h, SB_VERT, &si);
  const int bottom = si.nMax - (int)si.nPage;
  EXPECT_EQ(bottom, si.nPos);
  EXPECT_EQ(8 - bottom, FormOrigin(*page).y);
  // Enlarging the window then scrolls back: nothing shows past the extent.
  RECT pr;
  GetClientRect(h, &pr);
  page->MoveWindow(0, 0, pr.right, pr.bottom + 100);
  GetScrollInfo(h, SB_VERT, &si);
  EXPECT_LE(si.nPos + (int)si.nPage, si.nMax + 1);
  EXPECT_EQ(8 - si.nPos, FormOrigin(*page).y);
  page->MoveWindow(0, 0, pr.right, pr.bottom);
  // A rectangle wider than the view shows its left edge at the view's left.
  page->ScrollPage(SB_HORZ, SB_TOP, 0);
  page->EnsureRectVisible(800, 10, 800 + pr.right + 200, 30);
  EXPECT_EQ(808, GetScrollPos(h, SB_HORZ));
  EXPECT_EQ(8 - 808, FormOrigin(*page).x);
  // A small one out of view is centred (the page is the client width).
  page->ScrollPage(SB_HORZ, SB_TOP, 0);
  page->EnsureRectVisible(1000, 100, 1040, 120);
  GetScrollInfo(h, SB_HORZ, &si);
  EXPECT_EQ((1008 + 1048) / 2 - (int)si.nPage / 2, GetScrollPos(h, SB_HORZ));
  // The wheel scrolls a line.
  const int y = GetScrollPos(h, SB_VERT);
  SendMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(-WHEEL_DELTA)), 0);
  EXPECT_EQ(std::min(y + 8, bottom), GetScrollPos(h, SB_VERT));
}

}  // namespace
