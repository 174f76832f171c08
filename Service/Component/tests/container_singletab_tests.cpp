// The single-line tab: the designer's operations over a real tab control
// and on the component itself, its pages from Contents, its selection with
// the events, and its contents written back.
#include "container_test_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <VqTestSupport.h>

#include "Qz_TabWin32.h"

using ctest::HostForm;

namespace {
// A single-line tab as the operations see it: a component and a tab
// control whose selection is the window's.
class FakeTab : public QzSingleLineTab {
 public:
  class Comp : public Qz_Component {
   public:
    // Writes m_nDesign directly, so a test can switch designing on without creating the component.
    void SetDesign(int d) { m_nDesign = d; }
  };
  Comp comp;
  // Null stands for a tab that isn't created yet. The tests set it from MakeControl and destroy it
  // themselves.
  HWND control = nullptr;
  int stored = 0;
  Qz_Component* GetTabComponent() override { return &comp; }
  HWND GetTabWindow() override { return control; }
  int GetStoredIndex() override { return stored; }
  void SetStoredIndex(int i) override { stored = i; }
  // Without a control the count is 0 and no message is sent to a null window.
  int GetTabCount() override { return control ? (int)SendMessageW(control, TCM_GETITEMCOUNT, 0, 0) : 0; }
  // Asks get_TabIndex, so the fake follows the rule of the operation under test instead of having
  // one of its own.
  int GetCurrentIndex() override
  {
    Qz_Variant v;
    Qz_Tab::get_TabIndex(*this, v);
    return v.ToInteger();
  }
  // An index at or past the count is refused: with three pages, 3 gives 0 and the selection stays.
  // TCM_SETCURSEL sends no selection notifications, so no events come from here.
  int Select(int i)
  {
    if (i >= GetTabCount()) return 0;
    SendMessageW(control, TCM_SETCURSEL, i, 0);
    return 1;
  }
  int WindowSelectPage(int i) override { return Select(i); }
  // Outside design mode the request fails before the control is touched, even for a valid index.
  int WindowSelectDesignPage(int i) override { return comp.IsDesignMode() ? Select(i) : 0; }
  int WindowCurrentIndex() override { return (int)SendMessageW(control, TCM_GETCURSEL, 0, 0); }
};

// Makes a plain tab control with n buttons. The width decides whether they fit in the row: 380 is
// used for three pages, while 160 for twelve forces scrolling. The caller destroys the window.
HWND MakeControl(HWND parent, int n, DWORD style, int width)
{
  HWND h = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, width, 80, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  for (int i = 0; i < n; ++i) {
    wchar_t text[16];
    swprintf(text, 16, L"Page %d", i);
    // The buffer lives for one pass only; the control keeps its own copy of the text.
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    SendMessageW(h, TCM_INSERTITEMW, i, (LPARAM)&item);
  }
  return h;
}
}  // namespace

TEST(SingleLineTab, IndexWritesBeforeAndAfterCreation)
{
  HostForm form(400, 200);
  FakeTab tab;
  tab.comp.InitObject(&form, L"qzTab");
  tab.comp.SetID(L"Tab1");
  // With no control there is no page count to check against, so the index is accepted and stored.
  EXPECT_EQ(Qz_Tab::set_TabIndex(tab, Qz_Variant(2)), 0);
  Qz_Variant v;
  Qz_Tab::get_TabIndex(tab, v);
  EXPECT_EQ(v.ToInteger(), 2) << "stored while the tab is not created";
  tab.control = MakeControl(form.GetHandle(), 3, 0, 380);
  tab.comp.Redraw(1);
  // Cleared so that the single report expected below can only come from the next write.
  form.reports.clear();
  // Three pages allow 0 to 2. The refused 3 has to show up twice, as the return value and as a
  // report to the form.
  EXPECT_EQ(Qz_Tab::set_TabIndex(tab, Qz_Variant(3)), (int)QZ_ERR_INDEX);
  ASSERT_EQ(form.reports.size(), 1u);
  EXPECT_EQ(form.reports[0][0], (UINT)QZ_ERR_INDEX);
  EXPECT_EQ(Qz_Tab::set_TabIndex(tab, Qz_Variant(1)), 0);
  EXPECT_EQ(SendMessageW(tab.control, TCM_GETCURSEL, 0, 0), 1);
  // Index 0 exists, so the error can only come from the missing design mode.
  EXPECT_EQ(Qz_Tab::set_DesignIndex(tab, Qz_Variant(0)), (int)QZ_ERR_INDEX) << "not designing";
  DestroyWindow(tab.control);
}

TEST(SingleLineTab, ShiftPageKeysWrapWhileDesigning)
{
  HostForm form(400, 200);
  FakeTab tab;
  tab.comp.InitObject(&form, L"qzTab");
  tab.comp.SetDesign(1);
  tab.control = MakeControl(form.GetHandle(), 3, 0, 380);
  tab.comp.Redraw(1);
  // Starts on the last page, so the next step has to wrap at once: 2 goes to 0, and the step back
  // from 0 goes to 2.
  Qz_Tab::set_DesignIndex(tab, Qz_Variant(2));
  EXPECT_EQ(Qz_Tab::SelectNextPage(tab), 0);
  EXPECT_EQ(SendMessageW(tab.control, TCM_GETCURSEL, 0, 0), 0) << "the last page goes to the first";
  EXPECT_EQ(Qz_Tab::SelectPrevPage(tab), 0);
  EXPECT_EQ(SendMessageW(tab.control, TCM_GETCURSEL, 0, 0), 2) << "the first page goes to the last";
  // The stored index has to follow the selection when pages are changed by key.
  EXPECT_EQ(tab.stored, 2);
  DestroyWindow(tab.control);
}

TEST(SingleLineTab, FirstVisibleButtonOfAScrolledRow)
{
  HostForm form(400, 200);
  HWND h = MakeControl(form.GetHandle(), 12, 0, 160);
  EXPECT_EQ(QzFindFirstVisibleItem(h), 0);
  // Twelve buttons don't fit into 160 pixels, so selecting the last one makes the control scroll
  // its row.
  SendMessageW(h, TCM_SETCURSEL, 11, 0);
  int first = QzFindFirstVisibleItem(h);
  RECT r, before;
  SendMessageW(h, TCM_GETITEMRECT, first, (LPARAM)&r);
  // Button rectangles move with the scrolled row, so those scrolled out on the left have a left
  // edge at or below 0. The first visible one is the first with a positive edge.
  EXPECT_GT(r.left, 0);
  // Button 0 has no neighbour on its left to check.
  if (first > 0) {
    SendMessageW(h, TCM_GETITEMRECT, first - 1, (LPARAM)&before);
    EXPECT_LE(before.left, 0) << "the one before is scrolled away";
  }
  DestroyWindow(h);
}

// --- the component --------------------------------------------------------------------

namespace {
// Tags and attributes are written in mixed case on purpose of the test: tabpage, ID and TEXT must
// be read like TabPage, Id and Text. The Other element must not become a page, and index 2 is
// Gamma.
const wchar_t kTabXml[] =
    L"<Tab Id='T1' Left='10' Top='10' Width='300' Height='160' TabIndex='2'><Contents>"
    L"<tabpage id='a' text='Alpha'/><Other Id='skip'/><TabPage Id='b' Text='Beta'>"
    L"<Static Id='s1' Left='4' Top='4' Width='80' Height='16' Text='on b'/></TabPage>"
    L"<TabPage ID='c' TEXT='Gamma'/></Contents></Tab>";

// A tab that records the events it fires and answers OnChanging as told.
class EventTab : public Qz_Tab {
 public:
  // Stores each event as its id followed by the arguments, joined by commas. A change from page 2
  // to page 0 gives "99903,2,0", old index first.
  int FireEvent(int id, Qz_VariantList* args, Qz_Variant* result) override
  {
    std::wstring e = std::to_wstring(id);
    for (int i = 0; args && i < args->Count(); ++i) e += L"," + std::wstring(args->GetItem(i)->ToString().GetString());
    fired.push_back(e);
    // The refusal is an integer 0 in the result, while the return value stays 0 as for a handler
    // that ran well.
    if (id == QZ_EV_ONCHANGING && refuse && result) result->SetInt(0);
    return 0;
  }
  std::vector<std::wstring> fired;
  int refuse = 0;
};

// Builds a tab from the first Tab element of the text. Gives null when the text can't be parsed or
// creation fails; otherwise the caller owns the tab and hands it to FreeSingleTab.
EventTab* MakeSingleTab(HostForm& form, const wchar_t* xml, int design)
{
  Qz_XmlDOM doc;
  if (!doc.LoadXML(xml)) return nullptr;
  Qz_DOMElement* e = doc.GetRootList().FindTagRecurs(L"Tab");
  EventTab* tab = new EventTab;
  // The form has to be attached before CreateComponent, which builds the windows and pages.
  tab->InitObject(&form, L"qzTab");
  if (tab->CreateComponent(e->GetAttrItemNN(L"Id"), nullptr, e, 1000, design) != 0) {
    delete tab;
    return nullptr;
  }
  return tab;
}

void FreeSingleTab(Qz_Tab* tab)
{
  // Runs while the object is still whole, so events fired during the teardown still reach its
  // FireEvent.
  tab->DestroyComponent();
  delete tab;
}

int CurSel(HWND h) { return (int)SendMessageW(h, TCM_GETCURSEL, 0, 0); }
// IsWindowVisible also looks at the parents, so a page counts only while the tab and the form are
// shown too.
std::vector<int> VisiblePages(Qz_Tab& tab)
{
  std::vector<int> v;
  for (int i = 0; i < tab.GetTabCount(); ++i)
    if (IsWindowVisible(tab.GetPageAt(i)->GetHandle())) v.push_back(i);
  return v;
}
}  // namespace

TEST(SingleLineTabComponent, ContentsBuildPagesAndIndexWritesAreChecked)
{
  HostForm form(340, 200);
  EventTab* tab = MakeSingleTab(form, kTabXml, 0);
  ASSERT_NE(tab, nullptr);
  HWND h = tab->GetHandle();
  ASSERT_TRUE(IsWindow(h));
  EXPECT_EQ(ctest::ItemTexts(h), (std::vector<std::wstring>{L"Alpha", L"Beta", L"Gamma"}));
  Qz_Variant v;
  tab->GetProperty(L"TabCount", nullptr, v);
  EXPECT_EQ(v.ToInteger(), 3);
  EXPECT_EQ(CurSel(h), 2) << "the index given before creation is shown";
  EXPECT_EQ(VisiblePages(*tab), std::vector<int>{2});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GetParent(tab->GetPageAt(i)->GetHandle()), h);
  Qz_Container* pageB = tab->GetPageAt(1);
  // The child may be held in either of the two lists, so the counts are added.
  EXPECT_EQ(pageB->GetWrapperList()->Count() + pageB->GetOpaqueCount(), 1) << "the page's child";
  // Below the buttons, inside the edges.
  RECT page = tab->GetPageAt(0)->GetRect(), button;
  SendMessageW(h, TCM_GETITEMRECT, 0, (LPARAM)&button);
  EXPECT_EQ(page.left, GetSystemMetrics(SM_CXEDGE));
  // One edge above the button and one below it: with edges of 2 and a button 20 high, the page
  // starts at 24.
  EXPECT_EQ(page.top, 2 * GetSystemMetrics(SM_CYEDGE) + button.bottom - button.top);

  form.reports.clear();
  form.texts.clear();
  EXPECT_EQ(tab->SetProperty(L"TabIndex", nullptr, Qz_Variant(3)), (int)QZ_ERR_INDEX);
  ASSERT_EQ(form.reports.size(), 1u);
  EXPECT_EQ(form.reports[0], std::vector<UINT>{QZ_ERR_INDEX});
  // The report's texts come in a fixed order: the component's source name, its ID, the property
  // and the refused value.
  EXPECT_EQ(form.texts[0], (std::vector<std::wstring>{L"..\\..\\Service\\Component\\QzComCtl\\Qz_Tab", L"T1",
                                                      L"Index", L"3"}));
  EXPECT_EQ(CurSel(h), 2) << "the refused index keeps the page";
  EXPECT_EQ(tab->set_DesignIndex(nullptr, Qz_Variant(0)), (int)QZ_ERR_INDEX) << "not designing";
  EXPECT_EQ(form.texts.back()[2], L"DesignIndex");

  tab->fired.clear();
  EXPECT_EQ(tab->SetProperty(L"TabIndex", nullptr, Qz_Variant(0)), 0);
  EXPECT_EQ(CurSel(h), 0);
  EXPECT_EQ(VisiblePages(*tab), std::vector<int>{0});
  // The move from 2 to 0 fires exactly two events, both with the old and the new index, and the
  // one that can be refused comes first.
  EXPECT_EQ(tab->fired, (std::vector<std::wstring>{L"99912,2,0", L"99903,2,0"}));
  tab->GetProperty(L"TabIndex", nullptr, v);
  EXPECT_EQ(v.ToInteger(), 0);

  // Written back: the pages in order, their children inside.
  Qz_WString text;
  ASSERT_EQ(tab->GetContents(text), 0);
  std::wstring t = text.GetString();
  // Position 0 shows that the text starts with the pages' list and not with the Tab element around
  // it.
  EXPECT_EQ(t.find(L"<Contents>"), 0u) << std::string(t.begin(), t.end());
  // The positions are compared to prove the order: s1 has to come after the start of page b and
  // before page c, so it lies inside b. Page c was read from ID and is written as Id.
  size_t a = t.find(L"<TabPage Id=\"a\" Text=\"Alpha\""), b = t.find(L"<TabPage Id=\"b\""),
         s1 = t.find(L"<Static Id=\"s1\""), c = t.find(L"<TabPage Id=\"c\"");
  EXPECT_TRUE(a != std::wstring::npos && a < b && b < s1 && s1 < c) << std::string(t.begin(), t.end());
  EXPECT_EQ(t.find(L"skip"), std::wstring::npos);
  FreeSingleTab(tab);

  // Not created: the index is only stored.
  Qz_Tab lone;
  // A tab that was never created has no pages, so even 5 is accepted and read back unchanged.
  EXPECT_EQ(lone.SetProperty(L"TabIndex", nullptr, Qz_Variant(5)), 0);
  lone.GetProperty(L"TabIndex", nullptr, v);
  EXPECT_EQ(v.ToInteger(), 5);
}

TEST(SingleLineTabComponent, ClicksSelectWithTheEventsAndOnChangingRefuses)
{
  HostForm form(340, 200);
  EventTab* tab = MakeSingleTab(form, kTabXml, 0);
  ASSERT_NE(tab, nullptr);
  HWND h = tab->GetHandle();
  // The form starts on page 2. Moving to 0 first gives the clicks a known old index, and the
  // events of this move are cleared before the first click.
  tab->SetProperty(L"TabIndex", nullptr, Qz_Variant(0));
  auto clickButton = [&](int i) {
    RECT r;
    SendMessageW(h, TCM_GETITEMRECT, i, (LPARAM)&r);
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(h, WM_LBUTTONUP, 0, at);
    // Lets messages that were posted during the click run before the results are read.
    vqtest::PumpFor(50);
  };
  tab->fired.clear();
  clickButton(1);
  EXPECT_EQ(CurSel(h), 1);
  EXPECT_EQ(VisiblePages(*tab), std::vector<int>{1});
  // Captures the tab by reference, so each call searches the events recorded up to then, also
  // after a clear.
  auto has = [&](const wchar_t* e) { return std::find(tab->fired.begin(), tab->fired.end(), e) != tab->fired.end(); };
  EXPECT_TRUE(has(L"99912,0,1") && has(L"99903,0,1"));
  tab->refuse = 1;
  tab->fired.clear();
  clickButton(2);
  EXPECT_EQ(CurSel(h), 1) << "OnChanging answered 0";
  EXPECT_EQ(VisiblePages(*tab), std::vector<int>{1});
  // With the change from 1 to 2 refused, the event that reports a finished change must be missing,
  // and page 1 stays both selected and shown.
  EXPECT_FALSE(has(L"99903,1,2"));
  FreeSingleTab(tab);
}

TEST(SingleLineTabComponent, ShiftPageKeysWrapWhileDesigning)
{
  HostForm form(340, 200);
  EventTab* tab = MakeSingleTab(form, kTabXml, 1);
  ASSERT_NE(tab, nullptr);
  HWND h = tab->GetHandle();
  // The index from the text is applied while designing as well, so the walk starts on the last
  // page.
  EXPECT_EQ(CurSel(h), 2);
  EXPECT_EQ(tab->GetCurrentPage(), tab->GetPage(2));
  EXPECT_EQ(tab->SelectNextPage(), 0);
  EXPECT_EQ(CurSel(h), 0) << "the last page goes to the first";
  EXPECT_EQ(VisiblePages(*tab), std::vector<int>{0});
  EXPECT_EQ(tab->SelectPrevPage(), 0);
  EXPECT_EQ(CurSel(h), 2) << "the first page goes to the last";
  EXPECT_EQ(VisiblePages(*tab), std::vector<int>{2});
  EXPECT_EQ(tab->GetStoredIndex(), 2);
  // The first five characters are the event id, so the check holds whatever the arguments are. It
  // covers creation and both page steps, as the list is never cleared here.
  for (const std::wstring& e : tab->fired) EXPECT_NE(e.substr(0, 5), L"99903") << "no events while designing";
  vqtest::PumpFor(50);
  vqtest::CaptureWindowPng(form.Top(), L"tests\\containers_singletab.png");
  FreeSingleTab(tab);
}
