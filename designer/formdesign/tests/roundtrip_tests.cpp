// The fixture forms through the designer's live form with the real
// containers of the common-controls module (its Div, PopupDiv, single-line
// Tab, split bars and grid, loaded from the program folder): the objects
// registered down into the tab pages, the form XML written against the
// golden files, a second round that gives the same text, and the designer's
// page operations on the tab.
#include "Qz_Tab.h"

#include "NxdMainForm.h"
#include "formdesign_test_support.h"

#include <commctrl.h>

#include <qz/QzFile.h>
#include <qz/QzFormWin32.h>
#include <qz/QzProject.h>

#include <VqTestSupport.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using fdtest::Fixture;
using fdtest::FixtureGlobal;
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }
// Shown by its own flag (the host window itself stays hidden).
bool Shown(HWND h) { return (GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) != 0; }

// One live form in its host window.
struct LiveForm {
  LiveForm(FixtureGlobal& global, HWND host)
  {
    form.Init(&global, nullptr);
    form.SetCompList(&list);
    created = form.Create(host, RECT{0, 0, 640, 400}, 100, 0) == 0;
  }
  ~LiveForm()
  {
    list.RemoveAll();
    form.Destroy();
  }
  Qz_Result Load(const std::wstring& origin, const Qz_Buffer& bytes) { return form.LoadFormXml(origin.c_str(), bytes); }
  std::wstring Save(Qz_Buffer* bytes = nullptr)
  {
    Qz_Buffer out;
    Qz_Result r = form.SaveFormXml(out, L"function f() {}\r\n", 65001, 1, nullptr, nullptr);
    EXPECT_EQ(0u, r.GetCode());
    if (bytes) *bytes = out;
    return Qz_WString(out.GetData(), out.GetLength(), 65001).GetString();
  }
  Qz_Component* Component(const wchar_t* path)
  {
    Qz_NxdCompItem* e = list.FindByPath(path);
    return e ? e->GetComponent() : nullptr;
  }
  bool created = false;
  Qz_NxdCompList list;
  Qz_NxdMainForm form;
};

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // The program folder: the common-controls module alone makes the
    // containers there.
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    GetPlatformGlobalMng()->Init(cwd);
    host = fdtest::MakeHostWindow(L"Round trip", 680, 460);
  }
  void TearDown() override { DestroyWindow(host); }
  static Qz_Buffer Read(const std::wstring& path)
  {
    Qz_Buffer bytes;
    EXPECT_LT(0, Qz_File::ReadFile(path.c_str(), bytes)) << Narrow(path);
    return bytes;
  }
  static std::wstring Text(const Qz_Buffer& b) { return Qz_WString(b.GetData(), b.GetLength(), 65001).GetString(); }

  HWND host = nullptr;
  FixtureGlobal global;
};

TEST_F(RoundTrip, FixtureFormsSaveAsTheirGoldenFilesAndReloadUnchanged)
{
  struct Case {
    const wchar_t* form;
    const wchar_t* golden;
    std::vector<const wchar_t*> paths;
  } cases[] = {
      {L"forms\\main.xml", L"main.xml",
       {L"Div0::Div1::Button0", L"Tab0", L"Tab0::tab1::Static2", L"Tab0::tab2::Edit2", L"Tab0::tab2::Button1"}},
      {L"forms\\orders.xml", L"roundtrip_orders.xml",
       {L"DivOuter", L"DivOuter::TabInner", L"DivOuter::TabInner::page1::DivDeep",
        L"DivOuter::TabInner::page1::DivDeep::EditDeep"}},
      {L"forms\\popup.xml", L"roundtrip_popup.xml", {L"Static0", L"Close"}},
      {L"..\\..\\formdesign_golden\\containers_in.xml", L"roundtrip_containers.xml",
       {L"Div0::Split0", L"Div0::Joint0", L"Div0::Grid0", L"Div0::Tab0::page1::Pop0",
        L"Div0::Tab0::page1::Pop0::Button0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.form));
    std::wstring saved;
    Qz_Buffer bytes;
    {
      LiveForm live(global, host);
      ASSERT_TRUE(live.created);
      EXPECT_EQ(0u, live.Load(c.form, Read(Fixture(c.form))).GetCode());
      for (const wchar_t* p : c.paths) EXPECT_NE(nullptr, live.list.FindByPath(p)) << Narrow(p);
      saved = live.Save(&bytes);
    }
    std::wstring golden = Text(Read(std::wstring(L"tests\\formdesign_golden\\") + c.golden));
    if (saved != golden)
      Qz_File::WriteFile((std::wstring(L"tests\\roundtrip_out_") + c.golden).c_str(), saved.c_str(), -1, 65001);
    EXPECT_TRUE(saved == golden) << "see tests\\roundtrip_out_" << Narrow(c.golden);
    // The saved text read again gives the same objects and the same text.
    LiveForm again(global, host);
    EXPECT_EQ(0u, again.Load(c.form, bytes).GetCode());
    for (const wchar_t* p : c.paths) EXPECT_NE(nullptr, again.list.FindByPath(p)) << Narrow(p);
    EXPECT_TRUE(again.Save() == saved);
  }
}

// The containers fixture on the design surface: every container and bar
// stands in its window, the PopupDiv open as in design.
TEST_F(RoundTrip, TheContainersFixtureShowsOnTheDesignSurface)
{
  const wchar_t* const form = L"..\\..\\formdesign_golden\\containers_in.xml";
  LiveForm live(global, host);
  ASSERT_TRUE(live.created);
  ASSERT_EQ(0u, live.Load(form, Read(Fixture(form))).GetCode());
  for (const wchar_t* p : {L"Div0", L"Div0::Split0", L"Div0::Joint0", L"Div0::Grid0", L"Div0::Tab0",
                           L"Div0::Tab0::page1::Pop0", L"Div0::Tab0::page1::Pop0::Button0"}) {
    Qz_Component* c = live.Component(p);
    ASSERT_NE(nullptr, c) << Narrow(p);
    EXPECT_TRUE(IsWindow(c->GetHandle()) && Shown(c->GetHandle())) << Narrow(p);
  }
  ShowWindow(host, SW_SHOW);
  RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  vqtest::PumpFor(200);
  EXPECT_TRUE(vqtest::CaptureWindowPng(host, L"tests\\formdesign_containers.png"));
}

TEST_F(RoundTrip, TheModulesTabAnswersTheDesignersPageOperations)
{
  LiveForm live(global, host);
  ASSERT_TRUE(live.created);
  ASSERT_EQ(0u, live.Load(L"forms\\main.xml", Read(Fixture(L"forms\\main.xml"))).GetCode());
  Qz_NxdCompItem* item = live.list.FindByPath(L"Tab0");
  ASSERT_NE(nullptr, item);
  EXPECT_STREQ(L"qzTab", item->GetWrapper()->GetType());
  QzSingleLineTab* tab = dynamic_cast<QzSingleLineTab*>(item->GetComponent());
  ASSERT_NE(nullptr, tab) << "the module's tab answers the designer's operations";
  HWND control = tab->GetTabWindow();
  ASSERT_TRUE(IsWindow(control));
  EXPECT_EQ(2, tab->GetTabCount());
  Qz_Component* page1 = NxdGetContainerPage(item->GetComponent(), 0);
  Qz_Component* page2 = NxdGetContainerPage(item->GetComponent(), 1);
  ASSERT_TRUE(page1 && page2);
  QzTabForm* pages = dynamic_cast<QzTabForm*>(item->GetComponent());
  ASSERT_NE(nullptr, pages);
  EXPECT_STREQ(L"tab1", page1->GetID());
  EXPECT_EQ(page2, pages->GetCurrentPage()) << "TabIndex 1 of the form shows the second page";

  // Shift+Page Down on the last page while designing shows the first.
  EXPECT_EQ(0, Qz_Tab::SelectNextPage(*tab));
  EXPECT_EQ(0, (int)SendMessageW(control, TCM_GETCURSEL, 0, 0));
  EXPECT_EQ(page1, pages->GetCurrentPage());
  EXPECT_TRUE(Shown(page1->GetHandle()));
  EXPECT_FALSE(Shown(page2->GetHandle()));
  // Shift+Page Up on the first shows the last.
  EXPECT_EQ(0, Qz_Tab::SelectPrevPage(*tab));
  EXPECT_EQ(1, (int)SendMessageW(control, TCM_GETCURSEL, 0, 0));
  EXPECT_TRUE(Shown(page2->GetHandle()));
  EXPECT_FALSE(Shown(page1->GetHandle()));

  // A design index beyond the pages is refused and the page stays.
  EXPECT_EQ((int)QZ_ERR_INDEX, Qz_Tab::set_DesignIndex(*tab, Qz_Variant(2)));
  Qz_Variant v;
  Qz_Tab::get_TabIndex(*tab, v);
  EXPECT_EQ(1, v.ToInteger());
  EXPECT_EQ(page2, pages->GetCurrentPage());

  // The children of a page lie on the page, where the designer puts them.
  Qz_Component* button = live.Component(L"Tab0::tab2::Button1");
  ASSERT_NE(nullptr, button);
  EXPECT_EQ(page2->GetHandle(), GetParent(button->GetHandle()));
  RECT onForm = live.list.FindByPath(L"Tab0::tab2::Button1")->GetDesignRect(), screen;
  GetWindowRect(button->GetHandle(), &screen);
  POINT origin = {0, 0};
  ClientToScreen(live.form.GetHandle(), &origin);
  EXPECT_EQ(onForm.left, screen.left - origin.x);
  EXPECT_EQ(onForm.top, screen.top - origin.y);
}

}  // namespace
