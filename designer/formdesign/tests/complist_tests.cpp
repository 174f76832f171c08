// The designer's object list over live components: a form with a Div that
// holds a multi-line tab whose second page holds a button.
#include "Qz_MultiLineTab.h"

#include "NxdCompList.h"
#include "NxdUndo.h"
#include "formdesign_test_support.h"

#include <qz/QzFormWin32.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A form in a top-level window.
class HostForm : public Qz_MainForm {
 public:
  // The common control classes are registered first because the tab tests later send tab control
  // messages to a real window. The form is then created inside the host window, so that window has
  // to exist before Create runs.
  HostForm()
  {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&icc);
    m_top = fdtest::MakeHostWindow(L"Object list", 600, 400);
    Create(m_top, RECT{0, 0, 560, 360}, 100, 0);
  }
  ~HostForm() override
  {
    // The form goes before its host window: DestroyWindow also destroys child windows, so the
    // other order would pull the form's window away before Destroy ran.
    Destroy();
    DestroyWindow(m_top);
  }
  int IsSystemLogMode() override { return 1; }
  void OnSystemError(Qz_Result&) override {}

 private:
  HWND m_top;
};

// A component of the form with its wrapper, owned by the fixture.
struct Placed {
  std::unique_ptr<Qz_Component> comp;
  Qz_ComponentWrapper wrapper;
};

// Each test starts with three nested entries: Div0 on the form, Tab0 in the Div and Button0 on the
// tab's page 1. The form is declared first and so is destroyed last, after the list and the
// components that were initialised with it.
class ObjectList : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // No parent and page -1 mean that the entry lies directly on the form.
    div = Place(new Qz_Form, L"qzDiv", L"Div0", RECT{10, 20, 410, 320}, nullptr, -1);
    Qz_XmlDOM doc;
    ASSERT_TRUE(doc.LoadXML(L"<MultiLineTab Id='Tab0'><Contents><TabPage Id='tab1' Text='One'/>"
                            L"<TabPage Id='tab2' Text='Two'/></Contents></MultiLineTab>"));
    auto* tabComp = new Qz_MultiLineTab;
    tabComp->InitObject(&form, L"qzMultiLineTab");
    tabComp->SetRect(RECT{5, 6, 385, 286});
    // The pages come from the XML here, before the tab enters the list, so that page indexes and
    // page ids can be resolved for whatever is placed on it.
    ASSERT_EQ(0, tabComp->CreateComponent(L"Tab0", nullptr, doc.GetRootList().FindTagRecurs(L"MultiLineTab"),
                                          1000, 1));
    tab = Place(tabComp, L"qzMultiLineTab", L"Tab0", tabComp->GetRect(), div, -1);
    // Page indexes count from 0, so 1 is the page with the id tab2.
    button = Place(new Qz_Component, L"qzButton", L"Button0", RECT{8, 9, 108, 33}, tab, 1);
  }
  void TearDown() override
  {
    // The entries were added with pointers to wrappers that the fixture owns, so the list is
    // emptied while those wrappers and their components still exist.
    list.RemoveAll();
    for (auto& p : placed) p->comp->DestroyComponent();
  }
  // Takes ownership of the component and returns its list entry, which belongs to the list. Each
  // Placed is allocated on its own, so the wrapper address given to the list stays valid when the
  // vector grows.
  Qz_NxdCompItem* Place(Qz_Component* c, const wchar_t* type, const wchar_t* id, RECT r, Qz_NxdCompItem* parent,
                        int page)
  {
    placed.emplace_back(new Placed);
    Placed& p = *placed.back();
    p.comp.reset(c);
    // The tab was already initialised and created in SetUp, so it is left out here. The
    // std::wstring makes this a comparison of text instead of pointers.
    if (!c->IsInit() && type != std::wstring(L"qzMultiLineTab")) c->InitObject(&form, type);
    c->SetID(id);
    c->SetRect(r);
    p.wrapper.Set(type, id, L"", L"");
    p.wrapper.SetComponent(c);
    Qz_NxdCompItem* e = list.Add(&p.wrapper, NXD_OBJ_COMPONENT, false);
    e->Parent = parent;
    e->PageIndex = page;
    return e;
  }
  Qz_NxdCompItem* Sibling(const wchar_t* id, int tabIndex, Qz_NxdCompItem* parent = nullptr, int page = -1)
  {
    Qz_NxdCompItem* e = Place(new Qz_Component, L"qzButton", id, RECT{0, 0, 10, 10}, parent, page);
    e->GetWrapper()->SetTabIndex(tabIndex);
    return e;
  }

  HostForm form;
  Qz_NxdCompList list;
  std::vector<std::unique_ptr<Placed>> placed;
  Qz_NxdCompItem* div = nullptr;
  Qz_NxdCompItem* tab = nullptr;
  Qz_NxdCompItem* button = nullptr;
};

TEST(ObjectListEntry, NewEntryAndIdRenamesWhateverTheWriteAnswers)
{
  Qz_NxdCompItem e;
  EXPECT_EQ(NXD_OBJ_COMPONENT, e.Kind);
  EXPECT_EQ(23, e.ImageIndex);
  EXPECT_EQ(-1, e.PageIndex);
  EXPECT_EQ(nullptr, e.Parent);
  EXPECT_TRUE(e.Name.IsEmpty() && e.TypeName.IsEmpty());
  // A component entry without wrapper: every property call answers -1.
  Qz_Variant v;
  EXPECT_EQ(-1, e.GetProperty(L"Text", nullptr, v, 0));
  // Each spelling is also the value written, and the comparison is case-sensitive, so every round
  // shows a fresh change of Name although SetProperty answers -1.
  for (const wchar_t* name : {L"ID", L"Id", L"id"}) {
    v.SetStr(name);
    EXPECT_EQ(-1, e.SetProperty(name, nullptr, v, 0));
    EXPECT_STREQ(name, e.Name.GetString());
  }
  // Both outputs start with values other than null and 0, so the checks below prove that the
  // failing call resets them.
  _EXPR_OBJEVENT_INFO* rows = (_EXPR_OBJEVENT_INFO*)&e;
  int count = 7;
  EXPECT_FALSE(e.GetEventTable(&rows, &count));
  EXPECT_EQ(nullptr, rows);
  EXPECT_EQ(0, count);
  RECT zero = e.GetDesignRect();
  EXPECT_TRUE(IsRectEmpty(&zero) && zero.left == 0 && zero.top == 0);
}

TEST_F(ObjectList, PathsRunThroughTabPages)
{
  EXPECT_STREQ(L"Div0::Tab0::tab2::Button0", button->GetPath().GetString());
  EXPECT_EQ(button, list.FindByPath(L"DIV0::TAB0::TAB2::BUTTON0"));
  // The page id is a required part of the path while the page can be found.
  EXPECT_EQ(nullptr, list.FindByPath(L"Div0::Tab0::Button0"));
  EXPECT_EQ(tab, list.FindByObject(tab->Object));
  EXPECT_EQ(nullptr, list.FindByObject(tab->Object, 2));
  // With 1 as the last argument the pointer to match is the entry itself, not its Object.
  EXPECT_EQ(tab, list.FindByObject(tab, 0, 1));
  // The form the button lies in is the tab's second page.
  Qz_Component* page = button->GetParentForm();
  ASSERT_NE(nullptr, page);
  EXPECT_STREQ(L"tab2", page->GetID().GetString());
  EXPECT_EQ(div->GetComponent(), tab->GetParentForm());
  // A page that cannot be found leaves it out of the path.
  button->PageIndex = 5;
  EXPECT_STREQ(L"Div0::Tab0::Button0", button->GetPath().GetString());
  EXPECT_EQ(nullptr, button->GetParentForm());
  // The first argument is the object to leave out of the search, so an object may keep its own
  // name; null leaves nothing out.
  EXPECT_TRUE(list.IsNameUsedByOther(nullptr, L"div0::tab0"));
  EXPECT_FALSE(list.IsNameUsedByOther(tab->Object, L"div0::tab0"));
}

TEST_F(ObjectList, UniqueNamesTestFullPathsBeforeBlanksGo)
{
  Sibling(L"Button0", 0);
  Sibling(L"Button1", 0, div);
  Qz_WString name;
  // Button0 on the form blocks the first candidate. The other button's full path is Div0::Button1,
  // which does not equal the bare Button1, so that name counts as free.
  list.MakeUniqueName(name, L"Button");
  EXPECT_STREQ(L"Button1", name.GetString());
  list.MakeUniqueName(name, L"My Button");
  EXPECT_STREQ(L"MyButton0", name.GetString());
  list.MakeUniqueName(name, L"Div");
  EXPECT_STREQ(L"Div1", name.GetString());
}

TEST_F(ObjectList, TabIndexShiftsOnlyTheRangeOfSiblings)
{
  // The expected values are listed by original position. Moving 5 to 2 gives item 5 the index 2
  // and pushes items 2, 3 and 4 to 3, 4 and 5; items 0, 1 and 6 lie outside the range and stay.
  struct Case {
    int from, to;
    int expected[7];
  } cases[] = {
      {5, 2, {0, 1, 3, 4, 5, 2, 6}},
      {2, 5, {0, 1, 5, 2, 3, 4, 6}},
      {3, 3, {0, 1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    list.RemoveAll();
    std::vector<Qz_NxdCompItem*> sib;
    for (int i = 0; i < 7; ++i) sib.push_back(Sibling(L"B", i, div));
    // This entry and the next two also have index 3, inside both moved ranges, but each differs
    // from the siblings in one respect: StyleTwo, the parent or the page. None of them may shift.
    Qz_NxdCompItem* drawn = Sibling(L"Shape", 3, div);
    drawn->StyleTwo = true;
    Qz_NxdCompItem* onForm = Sibling(L"Other", 3);
    Qz_NxdCompItem* otherPage = Sibling(L"Paged", 3, div, 0);
    list.MoveTabIndex(sib[c.from], c.to, div, -1);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(c.expected[i], sib[i]->GetWrapper()->GetTabIndex()) << c.from << c.to << i;
    EXPECT_EQ(3, drawn->GetWrapper()->GetTabIndex());
    EXPECT_EQ(3, onForm->GetWrapper()->GetTabIndex());
    EXPECT_EQ(3, otherPage->GetWrapper()->GetTabIndex());
  }
}

TEST_F(ObjectList, OrderCountsAndRemoval)
{
  Qz_NxdCompItem* a = Sibling(L"A", 0);
  Qz_NxdCompItem* b = Sibling(L"B", 1);
  EXPECT_EQ(3, list.CountTopLevelComponents());  // Div0, A, B
  EXPECT_EQ(1, list.CountChildren(tab, 1));
  list.MoveToFront(b);
  EXPECT_EQ(b, list.GetAt(2));
  // The back is the start of the list, index 0.
  list.MoveToBack(a);
  EXPECT_EQ(a, list.GetAt(0));
  list.MoveToBack(nullptr);
  list.MoveToFront(nullptr);
  EXPECT_EQ(5, list.Count());
  // Without the free flag the entry stays the caller's.
  int i = list.Find(b);
  EXPECT_TRUE(list.RemoveAt(i, 0));
  EXPECT_EQ(4, list.Count());
  EXPECT_STREQ(L"B", b->GetName().GetString());
  // The list no longer knows this entry, so RemoveAll in TearDown will not free it. Its wrapper
  // and component remain with the fixture.
  delete b;
  EXPECT_FALSE(list.RemoveAt(99, 1));
  list.RemoveByObject(a->Object);
  // The entry is looked up by path because a should not be used once it has been removed.
  EXPECT_EQ(nullptr, list.FindByPath(L"A"));
  EXPECT_EQ(3, list.Count());
}

TEST_F(ObjectList, DesignRectanglesAddBordersAndTabButtons)
{
  const int ew = GetSystemMetrics(SM_CXEDGE), eh = GetSystemMetrics(SM_CYEDGE);
  Qz_Variant v;
  v.SetStr(L"None");
  ASSERT_EQ(0, div->SetProperty(L"Border", nullptr, v, 0));
  // Design rectangles are in the form's coordinates, adding up the offsets of the containers: 10 +
  // 5 and 20 + 6 without a border. A sunken border adds one edge, so with edges of 2 the corner
  // moves from 15, 26 to 17, 28.
  RECT r = tab->GetDesignRect();
  EXPECT_EQ(10 + 5, r.left);
  EXPECT_EQ(20 + 6, r.top);
  v.SetStr(L"Sunken");
  ASSERT_EQ(0, div->SetProperty(L"Border", nullptr, v, 0));
  r = tab->GetDesignRect();
  EXPECT_EQ(10 + 5 + ew, r.left);
  EXPECT_EQ(20 + 6 + eh, r.top);
  // The button on page 2 lies below the tab's buttons (location Default).
  RECT b = {};
  ASSERT_TRUE(SendMessageW(tab->GetComponent()->GetHandle(), TCM_GETITEMRECT, 1, (LPARAM)&b));
  // With edges of 2 and tab buttons ending at 20, the top is 28 + 2 + 20 + 9 = 59 and the left is
  // 17 + 2 + 8 = 27.
  RECT br = button->GetDesignRect();
  EXPECT_EQ(r.left + ew + 8, br.left);
  EXPECT_EQ(r.top + eh + b.bottom + 9, br.top);
  EXPECT_EQ(100, br.right - br.left);
  // The client area of the tab: below its buttons, inside its edges.
  RECT b0 = {};
  SendMessageW(tab->GetComponent()->GetHandle(), TCM_GETITEMRECT, 0, (LPARAM)&b0);
  RECT cr = button->GetContainerClientRect();
  EXPECT_EQ(r.top + b0.bottom, cr.top);
  EXPECT_EQ(r.left + ew, cr.left);
  EXPECT_EQ(r.bottom - eh, cr.bottom);
  // The Div answers with its own inside, whereas the button above answered with that of the tab
  // holding it.
  RECT dr = div->GetContainerClientRect();
  EXPECT_EQ(10 + ew, dr.left);
  EXPECT_EQ(320 - ew, dr.bottom);
}

TEST_F(ObjectList, HandlerHeadsCarryThePathAndTableRows)
{
  Qz_WString head;
  // The event is found whatever its case and is written as its table row spells it. The last
  // argument 1 puts the path in front, with underscores between the ids; 0 leaves it out.
  ASSERT_TRUE(tab->MakeHandlerName(L"onclick", head, 1));
  EXPECT_STREQ(L"Div0_Tab0_OnClick(obj,nButton,nX,nY)", head.GetString());
  ASSERT_TRUE(tab->MakeHandlerName(L"OnClick", head, 0));
  EXPECT_STREQ(L"OnClick(obj,nButton,nX,nY)", head.GetString());
  EXPECT_FALSE(tab->MakeHandlerName(L"NoSuchEvent", head, 1));
  Qz_WString usage;
  EXPECT_TRUE(tab->GetMethodUsage(L"movewindow", usage));
  EXPECT_NE(-1, usage.Find(L"MoveWindow("));
  EXPECT_FALSE(tab->GetMethodUsage(L"NoSuchMethod", usage));
  // Renaming goes to the component, its wrapper and the entry.
  tab->SetID(L"TabX", 0);
  EXPECT_STREQ(L"TabX", tab->GetWrapper()->GetID().GetString());
  EXPECT_STREQ(L"TabX", tab->GetComponent()->GetID().GetString());
  // The button's path follows at once, since it is built from the parent's current name.
  EXPECT_STREQ(L"Div0::TabX::tab2::Button0", button->GetPath().GetString());
  // On the page: the current page is renamed, the entry keeps its name.
  Qz_Component* current = dynamic_cast<QzTabForm*>(tab->GetComponent())->GetCurrentPage();
  ASSERT_NE(nullptr, current);
  tab->SetID(L"pageX", 1);
  EXPECT_STREQ(L"pageX", current->GetID().GetString());
  EXPECT_STREQ(L"TabX", tab->GetName().GetString());
}

TEST_F(ObjectList, DeletionRecordCarriesTheObjectWithItsPlace)
{
  nxdUndoItem r;
  // The 4 is simply stored as the index attribute; it need not match the button's real place in
  // the list.
  ASSERT_EQ(0, r.AddObjectXml(NXD_AREA_DESIGN, NXD_UNDO_DELETED, button->GetPath(), button, 4));
  Qz_DOMElement* e = r.GetElement(0);
  EXPECT_STREQ(L"2", e->GetAttrItemNN(L"action"));
  EXPECT_STREQ(L"4", e->GetAttrItemNN(L"_nxdcompindex_"));
  ASSERT_EQ(1, e->GetChildElementCount());
  Qz_DOMElement* saved = e->GetChildElement(0);
  EXPECT_STREQ(L"qzButton", saved->GetTag().GetString());
  EXPECT_STREQ(L"Button0", saved->GetAttrItemNN(L"Id"));
  // The parent path stops at the tab without naming the page; the page is kept separately as its
  // index, 1.
  EXPECT_STREQ(L"Div0::Tab0", saved->GetAttrItemNN(L"_nxdcompparent_"));
  EXPECT_STREQ(L"1", saved->GetAttrItemNN(L"_nxdcomptabindex_"));
  // On the form itself: no container attributes.
  r.AddObjectXml(NXD_AREA_DESIGN, NXD_UNDO_DELETED, div->GetPath(), div, 0);
  // A second call appends to the same record, so the Div's element is number 1.
  Qz_DOMElement* top = r.GetElement(1)->GetChildElement(0);
  ASSERT_NE(nullptr, top);
  EXPECT_STREQ(L"", top->GetAttrItemNN(L"_nxdcompparent_"));
}

}  // namespace
