// The design page's editing commands on the fixture form in a host window:
// the alignment table, even spacing, copy and paste with their offsets, cut
// and delete with undo, keyboard moves and sizes, z-order, tab-order mode
// and the tab order dialog.
#include "NxdFormDlg.h"

#include "../demo/NxdPageHost.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdTabOrderDlg.h"
#include "QzRegCompList.h"
#include "formdesign_test_support.h"

#include <VqTestSupport.h>

#include <qz/QzFile.h>
#include <qz/QzProject.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class CArrangeTestApp : public CWinApp {
 public:
  CArrangeTestApp() : CWinApp(L"NxdFormArrangeTests") {}
};
CArrangeTestApp theApp;

using fdtest::Fixture;
using fdtest::FixtureGlobal;

class ReadOnlyHost : public NxdPageHost {
 public:
  int checkOut = 0;
  int CheckOutForEdit() override { return checkOut; }
};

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

std::wstring ClipboardText()
{
  const UINT format = RegisterClipboardFormatW(L"_Nxd_Copy_Clip_Comp_");
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(format)) {
    if (const wchar_t* p = (const wchar_t*)GlobalLock(h)) {
      text = p;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

void PutClipboardText(const std::wstring& text)
{
  const UINT format = RegisterClipboardFormatW(L"_Nxd_Copy_Clip_Comp_");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  memcpy(GlobalLock(h), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(h);
  SetClipboardData(format, h);
  CloseClipboard();
}

// Holds Ctrl and Shift as asked for the thread's key state.
void HoldKeys(bool ctrl, bool shift)
{
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = ctrl ? 0x80 : 0;
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(keys);
}

class ArrangePage : public ::testing::Test {
 protected:
  // The platform tests' components (their stand-in tab registers no pages).
  virtual const wchar_t* ComponentFolder() const { return L"\\tests\\testcomp"; }
  void SetUp() override
  {
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    GetPlatformGlobalMng()->Init((std::wstring(cwd) + ComponentFolder()).c_str());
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
    window = fdtest::MakeHostWindow(L"Arrange", 820, 620);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    page.reset(new Qz_NxdFormDlg);
    ASSERT_TRUE(host.OpenPage(*page, &item, window));
    page->LoadDesign(1);
    vqtest::PumpFor(50);
    HoldKeys(false, false);
  }
  void TearDown() override
  {
    HoldKeys(false, false);
    if (page->GetSafeHwnd()) page->DestroyWindow();
    page.reset();
    host.objects.RemoveAll();
    DestroyWindow(window);
  }

  Qz_NxdCompItem* At(const wchar_t* path) { return host.objects.FindByPath(path); }
  // Selects the components in order; the last one is the canvas's primary.
  void Select(std::initializer_list<const wchar_t*> paths)
  {
    page->ClearSelection();
    page->GetTrackerCanvas().RemoveAllTrackers(TRUE);
    for (const wchar_t* p : paths) {
      Qz_NxdCompItem* e = At(p);
      ASSERT_NE(nullptr, e) << std::string(p, p + wcslen(p));
      page->SetComponentSelected(e, TRUE);
      page->GetTrackerCanvas().AddTracker(e);
    }
  }
  int UndoCount() const { return page->m_pUndoList ? page->m_pUndoList->Count() : 0; }
  BOOL Key(WPARAM key, bool ctrl = false, bool shift = false)
  {
    HoldKeys(ctrl, shift);
    MSG msg = {page->GetTrackerCanvas().GetSafeHwnd(), WM_KEYDOWN, key, 0};
    const BOOL consumed = page->PreTranslateMessage(&msg);
    HoldKeys(false, false);
    return consumed;
  }
  void Place(const wchar_t* path, RECT r)
  {
    ASSERT_NE(nullptr, At(path));
    At(path)->GetWrapper()->MoveWindow(r);
  }
  // Top-level tab indexes in the object list's order.
  void NumberTopLevel(std::vector<int> indexes)
  {
    size_t k = 0;
    for (int i = 0; i < host.objects.Count() && k < indexes.size(); ++i) {
      Qz_NxdCompItem* e = host.objects.GetAt(i);
      if (e->Kind == NXD_OBJ_COMPONENT && !e->Parent && !e->StyleTwo && e->GetWrapper())
        e->GetWrapper()->SetTabIndex(indexes[k++]);
    }
  }

  FixtureGlobal global;
  ProjectRecord project;
  ProjectGroupItem group;
  ProjectFormItem item{&group};
  Qz_RegCompList registry;
  ReadOnlyHost host;
  HWND window = nullptr;
  std::unique_ptr<Qz_NxdFormDlg> page;
};

// The list's rows as "name/type/checked".
std::vector<std::wstring> Rows(HWND list)
{
  std::vector<std::wstring> rows;
  const int n = ListView_GetItemCount(list);
  for (int i = 0; i < n; ++i) {
    wchar_t name[64] = {}, type[64] = {};
    ListView_GetItemText(list, i, 0, name, 64);
    ListView_GetItemText(list, i, 1, type, 64);
    rows.push_back(std::wstring(name) + L"/" + type + (ListView_GetCheckState(list, i) ? L"/x" : L"/-"));
  }
  return rows;
}

void ClickButton(HWND dlg, int id)
{
  PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dlg, id));
}

// The program with NXD_ARRANGE_ON_TABS loads the common-controls module's
// containers instead (a process keeps the first tab module it loads).
#ifndef NXD_ARRANGE_ON_TABS

TEST(AlignTable, ModesGiveTheirPositionsAndSizes)
{
  // Reference 100..200 x 50..90; the component 30 x 10 at (10, 20); the form
  // 640 x 400. In a container 300 x 200 at (8, 56) the component's design
  // rectangle lies 10 right and 60 below its own.
  const RECT ref = {100, 50, 200, 90}, own = {10, 20, 40, 30};
  const RECT inside = {20, 80, 50, 90}, parent = {8, 56, 308, 256};
  struct {
    int mode, onForm, inContainer;
  } rows[] = {
      {0, 100, 90},  {1, 170, 160}, {2, 50, -10}, {3, 80, 20},   {4, 135, 125}, {5, 65, 5},    {6, 100, 100},
      {7, 40, 40},   {8, 0, 0},     {9, 610, 270}, {10, 0, 0},   {11, 390, 190}, {12, 305, 135}, {13, 195, 95},
  };
  for (auto& r : rows) {
    EXPECT_EQ(r.onForm, NxdAlignValue(r.mode, ref, own, own, nullptr, 640, 400)) << r.mode;
    EXPECT_EQ(r.inContainer, NxdAlignValue(r.mode, ref, own, inside, &parent, 640, 400)) << r.mode;
  }
}

TEST_F(ArrangePage, AlignmentMovesTheOthersAsOneUndoStep)
{
  // Static0 (120, 12) to the top of Button0 (8, 8), the reference.
  Select({L"Static0", L"Button0"});
  const int undos = UndoCount();
  page->AlignSelection(2);
  EXPECT_EQ(8, RectOf(At(L"Static0")).top);
  EXPECT_EQ(8, RectOf(At(L"Button0")).top);
  EXPECT_EQ(undos + 1, UndoCount());
  // Already in place: nothing recorded.
  page->AlignSelection(2);
  EXPECT_EQ(undos + 1, UndoCount());
  page->AlignSelection(6);
  EXPECT_EQ(104, RectOf(At(L"Static0")).right - RectOf(At(L"Static0")).left);
  ASSERT_EQ(1, page->Undo());
  ASSERT_EQ(1, page->Undo());
  EXPECT_EQ(12, RectOf(At(L"Static0")).top);
  EXPECT_EQ(160, RectOf(At(L"Static0")).right - RectOf(At(L"Static0")).left);
  // One component: left alignment changes nothing, the centre modes centre
  // it on the form (640 wide) or in its container (Div0, 300 wide).
  Select({L"Button0"});
  page->AlignSelection(0);
  EXPECT_EQ(8, RectOf(At(L"Button0")).left);
  page->AlignSelection(12);
  EXPECT_EQ(320 - 52, RectOf(At(L"Button0")).left);
  Select({L"Div0::Static1"});
  page->AlignSelection(12);
  EXPECT_EQ(150 - 60, RectOf(At(L"Div0::Static1")).left);
  page->AlignSelection(10);
  EXPECT_EQ(0, RectOf(At(L"Div0::Static1")).top);
}

TEST_F(ArrangePage, SpaceEvenlySpreadsThreeOrMore)
{
  // Widths 10, 20 and 30 over 0 to 100: gaps of (100 - 60) / 2 = 20.
  Place(L"Button0", {0, 300, 10, 320});
  Place(L"Static0", {15, 300, 35, 320});
  Place(L"Edit0", {70, 300, 100, 320});
  Select({L"Static0", L"Edit0"});
  page->SpaceEvenly(0);
  EXPECT_EQ(15, RectOf(At(L"Static0")).left);
  Select({L"Edit0", L"Button0", L"Static0"});
  const int undos = UndoCount();
  page->SpaceEvenly(0);
  EXPECT_EQ(0, RectOf(At(L"Button0")).left);
  EXPECT_EQ(30, RectOf(At(L"Static0")).left);
  EXPECT_EQ(50, RectOf(At(L"Static0")).right);
  EXPECT_EQ(70, RectOf(At(L"Edit0")).left);
  EXPECT_EQ(undos + 1, UndoCount());
  ASSERT_EQ(1, page->Undo());
  EXPECT_EQ(15, RectOf(At(L"Static0")).left);
  // Vertically, one component enclosing the others: equal margins inside.
  Place(L"Button0", {0, 0, 10, 100});
  Place(L"Static0", {20, 10, 30, 20});
  Place(L"Edit0", {40, 30, 50, 60});
  Select({L"Static0", L"Button0", L"Edit0"});
  page->SpaceEvenly(1);
  // (100 - 40) / 3 = 20: Static0 at 20..30, Edit0 at 50..80.
  EXPECT_EQ(0, RectOf(At(L"Button0")).top);
  EXPECT_EQ(20, RectOf(At(L"Static0")).top);
  EXPECT_EQ(50, RectOf(At(L"Edit0")).top);
}

TEST_F(ArrangePage, PasteOffsetsEachPasteByOneGridStepMore)
{
  Select({L"Button0"});
  ASSERT_EQ(1, page->CopySelection());
  std::vector<int> lefts;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(1, page->PasteComponents(0));
    ASSERT_EQ(1, page->GetSelectedCount());
    lefts.push_back(RectOf(host.objects.FindByObject(page->GetSelected(0))).left);
  }
  EXPECT_EQ((std::vector<int>{16, 24, 32}), lefts);
  EXPECT_NE(nullptr, At(L"Button1"));
  EXPECT_NE(nullptr, At(L"Button3"));
  EXPECT_EQ(L"OK", Prop(At(L"Button3"), L"Text"));
  // The clipboard keeps the copied place and counts the pastes.
  const std::wstring text = ClipboardText();
  EXPECT_NE(std::wstring::npos, text.find(L"Left=\"8\"")) << text;
  EXPECT_NE(std::wstring::npos, text.find(L"_nxdtag_paste_=\"3\"")) << text;
  // At the copied position, every time.
  ASSERT_EQ(1, page->PasteComponents(1));
  EXPECT_EQ(8, RectOf(host.objects.FindByObject(page->GetSelected(0))).left);
  ASSERT_EQ(1, page->PasteComponents(1));
  EXPECT_EQ(8, RectOf(host.objects.FindByObject(page->GetSelected(0))).left);
  // Each paste is one undo step.
  ASSERT_EQ(1, page->Undo());
  EXPECT_EQ(nullptr, At(L"Button5"));

  // A copy from another designer: one step off, the clipboard unchanged.
  std::wstring foreign = ClipboardText();
  const size_t at = foreign.find(L"_nxdtag_instance_=\"");
  ASSERT_NE(std::wstring::npos, at);
  const size_t end = foreign.find(L'"', at + 19);
  foreign.replace(at + 19, end - at - 19, L"4242.1");
  PutClipboardText(foreign);
  Select({L"Button0"});
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(1, page->PasteComponents(0));
    EXPECT_EQ(16, RectOf(host.objects.FindByObject(page->GetSelected(0))).left);
  }
  EXPECT_EQ(foreign, ClipboardText());
}

TEST_F(ArrangePage, ContainerCopiedWithItsChildCopiesTheContainerOnly)
{
  Select({L"Div0", L"Div0::Static1"});
  ASSERT_EQ(1, page->CopySelection());
  Qz_XmlDOM doc;
  const std::wstring text = ClipboardText();
  ASSERT_TRUE(doc.LoadXML(text.c_str(), (int)text.size()));
  Qz_DOMElement* form = doc.GetRootList().FindTagRecurs(L"Form");
  ASSERT_NE(nullptr, form);
  ASSERT_EQ(1, form->GetChildElementCount()) << text;
  EXPECT_STREQ(L"Div", form->GetChildElement(0)->GetTag());
  // Pasted onto the form: a new Div with the copied children registered.
  page->ClearSelection();
  ASSERT_EQ(1, page->PasteComponents(0));
  EXPECT_NE(nullptr, At(L"Div1::Div1::Button0"));
  // A component pasted with a Div selected goes into that Div; with a
  // component inside a Div selected, into the same Div.
  Select({L"Button0"});
  ASSERT_EQ(1, page->CopySelection());
  Select({L"Div0"});
  ASSERT_EQ(1, page->PasteComponents(0));
  EXPECT_NE(nullptr, At(L"Div0::Button0"));
  Select({L"Div0::Edit1"});
  ASSERT_EQ(1, page->PasteComponents(0));
  EXPECT_NE(nullptr, At(L"Div0::Button1"));
}

TEST_F(ArrangePage, CutAndDeleteWithUndo)
{
  page->ClearSelection();
  EXPECT_EQ(0, page->DeleteSelection());
  EXPECT_EQ(0, page->CutSelection());
  Select({L"Button0"});
  ASSERT_EQ(1, page->CutSelection());
  EXPECT_EQ(nullptr, At(L"Button0"));
  EXPECT_EQ(0, page->GetSelectedCount());
  ASSERT_EQ(1, page->PasteComponents(1));
  EXPECT_NE(nullptr, At(L"Button0"));
  ASSERT_EQ(1, page->Undo());  // the paste
  ASSERT_EQ(1, page->Undo());  // the cut
  ASSERT_NE(nullptr, At(L"Button0"));
  EXPECT_EQ(8, RectOf(At(L"Button0")).left);
  // A container with a child inside it selected: one deletion, one step.
  const int count = host.objects.Count(), undos = UndoCount();
  Select({L"Div0::Div1::Button0", L"Div0"});
  ASSERT_EQ(1, page->DeleteSelection());
  EXPECT_EQ(nullptr, At(L"Div0"));
  EXPECT_EQ(undos + 1, UndoCount());
  ASSERT_EQ(1, page->Undo());
  EXPECT_NE(nullptr, At(L"Div0::Div1::Button0"));
  EXPECT_EQ(count, host.objects.Count());
}

TEST_F(ArrangePage, ReadOnlyPageRefusesWithoutACheckOut)
{
  Select({L"Button0"});
  ASSERT_EQ(1, page->CopySelection());
  page->SetReadOnly(1);
  host.status.clear();
  EXPECT_EQ(NXD_EDIT_REFUSED, page->CutSelection());
  EXPECT_EQ(NXD_EDIT_REFUSED, page->PasteComponents(0));
  EXPECT_EQ(NXD_EDIT_REFUSED, page->MoveSelectionBy(8, 1));
  EXPECT_EQ(L"Read only", host.status.back());
  EXPECT_NE(nullptr, At(L"Button0"));
  EXPECT_EQ(nullptr, At(L"Button1"));
  EXPECT_EQ(8, RectOf(At(L"Button0")).left);
  // A check-out lets the edit through.
  host.checkOut = 1;
  EXPECT_EQ(1, page->MoveSelectionBy(8, 1));
  EXPECT_EQ(16, RectOf(At(L"Button0")).left);
  EXPECT_FALSE(page->IsReadOnly());
}

TEST_F(ArrangePage, ArrowKeysMoveAndSizeByTheGridStepOrOnePixel)
{
  Select({L"Button0"});
  const RECT start = RectOf(At(L"Button0"));  // 8, 8, 112, 32
  struct {
    WPARAM key;
    bool ctrl, shift;
    RECT expected;
  } steps[] = {
      {VK_RIGHT, false, false, {16, 8, 120, 32}}, {VK_LEFT, true, false, {15, 8, 119, 32}},
      {VK_DOWN, false, false, {15, 16, 119, 40}}, {VK_RIGHT, false, true, {15, 16, 127, 40}},
      {VK_UP, true, true, {15, 16, 127, 39}},
  };
  for (auto& s : steps) {
    EXPECT_TRUE(Key(s.key, s.ctrl, s.shift));
    const RECT r = RectOf(At(L"Button0"));
    EXPECT_TRUE(EqualRect(&r, &s.expected)) << s.key << " " << r.left << "," << r.top << "," << r.right << ","
                                            << r.bottom;
  }
  EXPECT_EQ(5, UndoCount());
  for (int i = 0; i < 5; ++i) ASSERT_EQ(1, page->Undo());
  const RECT back = RectOf(At(L"Button0"));
  EXPECT_TRUE(EqualRect(&back, &start)) << back.left << "," << back.top << "," << back.right << "," << back.bottom;
  // A component inside a selected Div does not move by itself.
  Select({L"Div0", L"Div0::Static1"});
  const RECT inner = RectOf(At(L"Div0::Static1"));
  EXPECT_TRUE(Key(VK_DOWN));
  EXPECT_EQ(56 + 8, RectOf(At(L"Div0")).top);
  EXPECT_EQ(inner.top, RectOf(At(L"Div0::Static1")).top);
  // Enter is swallowed.
  EXPECT_TRUE(Key(VK_RETURN));
}

TEST_F(ArrangePage, TabWalksTheFormsComponentsByTabIndex)
{
  const int n = host.objects.CountTopLevelComponents();
  ASSERT_GE(n, 3);
  std::vector<int> order;
  for (int i = 1; i <= n; ++i) order.push_back(i);
  NumberTopLevel(order);
  page->ClearSelection();
  page->GetTrackerCanvas().RemoveAllTrackers(TRUE);
  // Shift+Tab with nothing selected: the highest index.
  EXPECT_TRUE(Key(VK_TAB, false, true));
  ASSERT_EQ(1, page->GetSelectedCount());
  EXPECT_EQ(n, page->GetSelected(0)->GetTabIndex());
  // Tab after the highest: the form.
  EXPECT_TRUE(Key(VK_TAB));
  EXPECT_EQ(0, page->GetSelectedCount());
  EXPECT_EQ(host.objects.FindForm(), host.shown);
  EXPECT_TRUE(Key(VK_TAB));
  ASSERT_EQ(1, page->GetSelectedCount());
  EXPECT_EQ(1, page->GetSelected(0)->GetTabIndex());
  EXPECT_TRUE(Key(VK_TAB));
  EXPECT_EQ(2, page->GetSelected(0)->GetTabIndex());
  // Ctrl+Tab is not the walk.
  Key(VK_TAB, true, false);
  ASSERT_EQ(1, page->GetSelectedCount());
  EXPECT_EQ(2, page->GetSelected(0)->GetTabIndex());
}

TEST_F(ArrangePage, ZOrderMovesTheComponentInItsContainer)
{
  Qz_ComponentWrapperList* wrappers = page->GetMainForm().GetWrapperList();
  Qz_ComponentWrapper* button = At(L"Button0")->GetWrapper();
  ASSERT_EQ(0, wrappers->IndexOf(button));
  Select({L"Button0"});
  page->BringToFront();
  EXPECT_EQ(wrappers->Count() - 1, wrappers->IndexOf(button));
  EXPECT_EQ(1, UndoCount());
  page->SendToBack();
  EXPECT_EQ(0, wrappers->IndexOf(button));
  EXPECT_EQ(0, host.objects.Find(At(L"Button0")));
  // The canvases stay in front of and behind everything.
  HWND fore = GetDlgItem(page->GetSafeHwnd(), NXD_ID_FORECANVAS);
  EXPECT_EQ(fore, GetWindow(page->GetSafeHwnd(), GW_CHILD));
}

TEST_F(ArrangePage, TabOrderModeOnAContainerAndOff)
{
  Select({L"Div0"});
  page->ToggleTabOrderMode();
  EXPECT_TRUE(page->m_bTabOrderMode);
  EXPECT_EQ(At(L"Div0"), page->GetDrawCanvas().m_pTabOrderContainer);
  EXPECT_EQ(-1, page->GetDrawCanvas().m_nTabOrderPage);
  EXPECT_EQ(0, page->GetSelectedCount());
  EXPECT_EQ(nullptr, host.shown);
  EXPECT_TRUE(page->ContainerHasTabOrder());
  page->ToggleTabOrderMode();
  EXPECT_FALSE(page->m_bTabOrderMode);
  EXPECT_EQ(nullptr, page->GetDrawCanvas().m_pTabOrderContainer);
  EXPECT_EQ(At(L"Div0"), host.shown);
  // Escape ends the mode.
  page->ClearSelection();
  page->ToggleTabOrderMode();
  EXPECT_TRUE(page->m_bTabOrderMode);
  EXPECT_EQ(nullptr, page->GetDrawCanvas().m_pTabOrderContainer);
  EXPECT_TRUE(Key(VK_ESCAPE));
  EXPECT_FALSE(page->m_bTabOrderMode);
  // An empty Div: no child has a TabOrder, the mode stays off.
  host.toolboxCommand = NXD_COMPONENT_CMD_FIRST + registry.Find(registry.FindById(L"Div"));
  Qz_NxdCompItem* empty = page->CreateComponentAt(20, 300, 120, 380, nullptr);
  host.toolboxCommand = NXD_TOOL_POINTER;
  ASSERT_NE(nullptr, empty);
  Select({empty->GetPath().GetString()});
  page->ToggleTabOrderMode();
  EXPECT_FALSE(page->m_bTabOrderMode);
  // The container tab order needs a container selected.
  Select({L"Button0"});
  page->ToggleContainerTabOrder();
  EXPECT_FALSE(page->m_bTabOrderMode);
  Select({L"Div0"});
  page->ToggleContainerTabOrder();
  EXPECT_TRUE(page->m_bTabOrderMode);
  page->ToggleContainerTabOrder();
  EXPECT_FALSE(page->m_bTabOrderMode);
  // The TabOrder row counts unless it is hidden.
  EXPECT_TRUE(page->HasTabOrderProperty(At(L"Button0")));
  // Select all in a container: its direct children.
  Select({L"Div0"});
  page->SelectAllInContainer();
  EXPECT_EQ(3, page->GetSelectedCount());
}

TEST_F(ArrangePage, TabOrderDialogAppliesOneUndoStep)
{
  // Button0, Static0, Edit0 have 3, 1, 2; the others 4 to 7.
  const int n = host.objects.CountTopLevelComponents();
  ASSERT_GE(n, 4);
  int next = 4;
  for (int i = 0; i < host.objects.Count(); ++i) {
    Qz_NxdCompItem* e = host.objects.GetAt(i);
    if (e->Kind != NXD_OBJ_COMPONENT || e->Parent || e->StyleTwo || !e->GetWrapper()) continue;
    const std::wstring name = e->GetName().GetString();
    const int fixed = name == L"Static0" ? 1 : name == L"Edit0" ? 2 : name == L"Button0" ? 3 : 0;
    e->GetWrapper()->SetTabIndex(fixed ? fixed : next++);
  }
  Qz_NxdCompItem* tab = nullptr;  // the one numbered last
  for (int i = 0; i < host.objects.Count(); ++i) {
    Qz_NxdCompItem* e = host.objects.GetAt(i);
    if (e->Kind == NXD_OBJ_COMPONENT && !e->Parent && e->GetWrapper() && e->GetWrapper()->GetTabIndex() == n) tab = e;
  }
  ASSERT_NE(nullptr, tab);
  page->ClearSelection();
  vqtest::WindowQuery q;
  q.caption = L"Edit Tab Order";
  std::vector<std::wstring> listed;
  std::wstring header;
  {
    vqtest::DialogDriver ok(q, [&](HWND dlg) {
      listed = Rows(GetDlgItem(dlg, IDC_TABORDER_LIST));
      header = vqtest::WindowText(GetDlgItem(dlg, IDC_TABORDER_HEADER));
      PostMessageW(dlg, WM_COMMAND, IDOK, 0);
    });
    page->EditTabOrder();
    EXPECT_TRUE(ok.Driven());
  }
  ASSERT_EQ((size_t)n, listed.size());
  EXPECT_EQ(L"Static0/static/x", listed[0]);
  EXPECT_EQ(L"Edit0/edit/x", listed[1]);
  EXPECT_EQ(L"Button0/button/x", listed[2]);
  EXPECT_EQ(L"main    (form)", header);
  // Nothing moved: no undo step.
  EXPECT_EQ(0, UndoCount());

  // The last row to the top and the first one unchecked.
  {
    vqtest::DialogDriver ok(q, [&](HWND dlg) {
      HWND list = GetDlgItem(dlg, IDC_TABORDER_LIST);
      const int last = ListView_GetItemCount(list) - 1;
      ListView_SetCheckState(list, 0, FALSE);
      ListView_SetItemState(list, last, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      for (int i = 0; i < last + 1; ++i) ClickButton(dlg, IDC_TABORDER_UP);  // one more than needed
      PostMessageW(dlg, WM_COMMAND, IDOK, 0);
    });
    page->EditTabOrder();
    EXPECT_TRUE(ok.Driven());
  }
  EXPECT_EQ(1, tab->GetWrapper()->GetTabIndex());
  EXPECT_EQ(2, At(L"Static0")->GetWrapper()->GetTabIndex());
  EXPECT_EQ(3, At(L"Edit0")->GetWrapper()->GetTabIndex());
  EXPECT_EQ(4, At(L"Button0")->GetWrapper()->GetTabIndex());
  EXPECT_EQ(L"FALSE", Prop(At(L"Static0"), L"TabStop"));
  // The row selected in the list was selected on the page too.
  EXPECT_EQ(tab, host.shown);
  ASSERT_EQ(1, UndoCount());
  ASSERT_EQ(1, page->Undo());
  EXPECT_EQ(n, tab->GetWrapper()->GetTabIndex());
  EXPECT_EQ(1, At(L"Static0")->GetWrapper()->GetTabIndex());
  EXPECT_EQ(2, At(L"Edit0")->GetWrapper()->GetTabIndex());
  EXPECT_EQ(3, At(L"Button0")->GetWrapper()->GetTabIndex());
  EXPECT_EQ(L"TRUE", Prop(At(L"Static0"), L"TabStop"));

  // A component in a Div: its Div's children; Cancel changes nothing.
  Select({L"Div0::Static1"});
  {
    vqtest::DialogDriver cancel(q, [&](HWND dlg) {
      listed = Rows(GetDlgItem(dlg, IDC_TABORDER_LIST));
      header = vqtest::WindowText(GetDlgItem(dlg, IDC_TABORDER_HEADER));
      HWND list = GetDlgItem(dlg, IDC_TABORDER_LIST);
      ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
      ClickButton(dlg, IDC_TABORDER_DOWN);
      PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    page->EditTabOrder();
    EXPECT_TRUE(cancel.Driven());
  }
  EXPECT_EQ(L"Div0    (div)", header);
  EXPECT_EQ(3u, listed.size());
  EXPECT_EQ(0, UndoCount());
}

#else

// The common-controls module's containers (the program folder): the pages
// of Tab0 are registered.
class ArrangeOnTabs : public ArrangePage {
 protected:
  const wchar_t* ComponentFolder() const override { return L""; }
};

TEST_F(ArrangeOnTabs, TabPagesTakePastesListTheirComponentsAndShowByPath)
{
  ASSERT_NE(nullptr, At(L"Tab0::tab2::Button1"));
  ASSERT_EQ(1, page->CurrentPageIndex(At(L"Tab0")));
  // The dialog with the Tab selected: the components of its current page.
  Select({L"Tab0"});
  vqtest::WindowQuery q;
  q.caption = L"Edit Tab Order";
  std::vector<std::wstring> listed;
  std::wstring header;
  {
    vqtest::DialogDriver cancel(q, [&](HWND dlg) {
      listed = Rows(GetDlgItem(dlg, IDC_TABORDER_LIST));
      header = vqtest::WindowText(GetDlgItem(dlg, IDC_TABORDER_HEADER));
      PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    page->EditTabOrder();
    EXPECT_TRUE(cancel.Driven());
  }
  EXPECT_EQ(L"Tab0    (tab)", header);
  ASSERT_EQ(2u, listed.size());
  EXPECT_EQ(0u, listed[0].find(L"Edit2/"));
  EXPECT_EQ(0u, listed[1].find(L"Button1/"));
  // A paste with the Tab selected goes onto its current page.
  Select({L"Button0"});
  ASSERT_EQ(1, page->CopySelection());
  Select({L"Tab0"});
  ASSERT_EQ(1, page->PasteComponents(0));
  EXPECT_NE(nullptr, At(L"Tab0::tab2::Button0"));
  // A page's path shows that page and selects its Tab.
  page->ShowObjectByPath(L"Tab0::tab1");
  EXPECT_EQ(0, page->CurrentPageIndex(At(L"Tab0")));
  EXPECT_EQ(At(L"Tab0"), host.shown);
  page->ShowObjectByPath(L"Tab0::tab2::Edit2");
  EXPECT_EQ(At(L"Tab0::tab2::Edit2"), host.shown);
  EXPECT_EQ(1, page->CurrentPageIndex(At(L"Tab0")));
}

#endif  // NXD_ARRANGE_ON_TABS

}  // namespace
