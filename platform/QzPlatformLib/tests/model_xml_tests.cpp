// Form XML through MakeInfo and SaveXML: the fixture forms against their
// golden files, the hooks in document order, the windows where the XML puts
// them, and the read errors.
#include "model_test_support.h"

#include "VqTestSupport.h"

#include <gtest/gtest.h>

using namespace qztest;

namespace {
class FormXml : public ::testing::Test {
 protected:
  void SetUp() override
  {
      GetPlatformGlobalMng()->Init(TestComponentFolder().c_str());
      form.Init(&global, nullptr);
      form.SetDesign(1);
      RECT r = {0, 0, 640, 400};
      ASSERT_EQ(form.Create(host.Get(), r, 100, 0), 0);
  }
  int Load(const wchar_t* file)
  {
      std::wstring text = ReadTextFile(FixturePath(file));
      EXPECT_FALSE(text.empty()) << "fixture missing";
      Qz_WString cache;
      int rc = form.LoadFormText(text.c_str(), cache);
      cacheType = cache.GetString();
      return rc;
  }
  // Compares with the golden file; writes the text beside the test program
  // when they differ, for a person to look at.
  void ExpectGolden(const wchar_t* name)
  {
      std::wstring saved = SaveFormText(form);
      std::wstring golden = ReadTextFile(std::wstring(L"tests\\qzplat_golden\\") + name);
      if (saved != golden) {
          CreateDirectoryW(L"tests\\qzplat_golden_out", nullptr);
          Qz_File::WriteFile((std::wstring(L"tests\\qzplat_golden_out\\") + name).c_str(), saved.c_str(), -1, 65001);
      }
      EXPECT_TRUE(saved == golden) << "see tests\\qzplat_golden_out\\" << std::string(name, name + wcslen(name));
  }
  static RECT ChildRect(HWND child)
  {
      RECT r;
      GetWindowRect(child, &r);
      MapWindowPoints(nullptr, GetParent(child), (POINT*)&r, 2);
      return r;
  }

  HostWindow host{660, 420};
  FixtureGlobal global;
  RecordingForm form;
  std::wstring cacheType;
};
}  // namespace

TEST_F(FormXml, MainFormRoundTripsWithHooksInDocumentOrder)
{
    // The Calendar tag, which the project does not register, is made
    // through the component template.
    EXPECT_EQ(Load(L"forms\\main.xml"), 0);
    EXPECT_EQ(cacheType, L"session");
    EXPECT_EQ(form.hooks, (std::vector<std::wstring>{L"ds:dsOrders", L"ds:dsPivot", L"comp:Button0", L"comp:Static0",
                                                     L"comp:Edit0", L"comp:Shape0", L"comp:Calendar0", L"comp:Div0",
                                                     L"comp:Tab0"}));
    EXPECT_EQ(global.errors, std::vector<UINT>{});
    EXPECT_EQ(form.GetWrapperList()->Count(), 7);
    EXPECT_EQ(form.GetOpaqueCount(), 0);
    ExpectGolden(L"main.xml");
    // A second round gives the same text.
    Qz_WString again(SaveFormText(form).c_str());
    Qz_WString cache;
    global.errors.clear();
    RecordingForm second;
    second.Init(&global, nullptr);
    second.SetDesign(1);
    RECT r = {0, 0, 640, 400};
    ASSERT_EQ(second.Create(host.Get(), r, 101, 0), 0);
    std::wstring doc = L"<Window>" + std::wstring(again.GetString()) + L"</Window>";
    second.LoadFormText(doc.c_str(), cache);
    EXPECT_EQ(SaveFormText(second), std::wstring(again.GetString()));
}

TEST_F(FormXml, NestedContainersRoundTrip)
{
    EXPECT_EQ(Load(L"forms\\orders.xml"), 0);
    EXPECT_EQ(form.hooks, (std::vector<std::wstring>{L"comp:DivOuter"}));
    EXPECT_TRUE(global.errors.empty());
    ExpectGolden(L"orders.xml");
    EXPECT_EQ(Load(L"forms\\popup.xml"), 0);
    ExpectGolden(L"popup.xml");
    form.InitScriptService();
    EXPECT_EQ(form.GetScriptLoaderState(), 3);
}

TEST_F(FormXml, ComponentWindowsStandWhereTheXmlPutsThem)
{
    ASSERT_EQ(Load(L"forms\\main.xml"), 0);
    struct Where {
        Qz_Container* in;
        const wchar_t* id;
        RECT rect;
    };
    Qz_ComponentWrapper* div0 = form.FindComponent(L"div0");
    ASSERT_NE(div0, nullptr);
    auto* div0c = dynamic_cast<Qz_Container*>(div0->GetComponent());
    ASSERT_NE(div0c, nullptr);
    auto* div1 = dynamic_cast<Qz_Container*>(div0c->FindComponent(L"Div1")->GetComponent());
    ASSERT_NE(div1, nullptr);
    const Where table[] = {
        {&form, L"Button0", {8, 8, 112, 32}},    {&form, L"Edit0", {290, 8, 450, 30}},
        {&form, L"Div0", {8, 56, 308, 256}},     {div0c, L"Edit1", {8, 30, 148, 52}},
        {div0c, L"Div1", {8, 64, 288, 184}},     {div1, L"Button0", {8, 8, 108, 32}},
    };
    for (const Where& w : table) {
        Qz_ComponentWrapper* wr = w.in->FindComponent(w.id);
        ASSERT_NE(wr, nullptr) << w.id;
        HWND h = wr->GetComponent()->GetHandle();
        ASSERT_TRUE(IsWindow(h)) << w.id;
        EXPECT_EQ(GetParent(h), w.in->GetHandle()) << w.id;
        RECT r = ChildRect(h);
        EXPECT_TRUE(EqualRect(&r, &w.rect)) << w.id << " at " << r.left << "," << r.top << "," << r.right << ","
                                            << r.bottom;
        EXPECT_EQ(GetDlgCtrlID(h) >= QZ_COMPONENT_CTLID_BASE, true) << w.id;
    }
    // A window takes its component's font.
    HWND label = form.FindComponent(L"Static0")->GetComponent()->GetHandle();
    LOGFONTW lf = {};
    ASSERT_TRUE(GetObjectW((HFONT)SendMessageW(label, WM_GETFONT, 0, 0), sizeof(lf), &lf));
    EXPECT_EQ(std::wstring(lf.lfFaceName), L"Tahoma");
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    // The wrapper list is the z-order: the last window made is on top.
    EXPECT_EQ(GetTopWindow(form.GetHandle()), form.FindComponent(L"Tab0")->GetComponent()->GetHandle());
    // The designer-drawn shape has no window; in design, windows let the
    // input through to the canvas.
    EXPECT_EQ(form.FindComponent(L"Shape0")->GetComponent()->GetHandle(), nullptr);
    HWND button = form.FindComponent(L"Button0")->GetComponent()->GetHandle();
    EXPECT_EQ(SendMessageW(button, WM_NCHITTEST, 0, MAKELPARAM(20, 20)), (LRESULT)HTTRANSPARENT);
    EXPECT_EQ(SendMessageW(button, WM_MOUSEACTIVATE, (WPARAM)host.Get(), 0), (LRESULT)MA_NOACTIVATE);
    // Hosted controls learn that they are in design.
    VARIANT user;
    ASSERT_TRUE(form.GetFormWnd()->OnAmbientProperty(nullptr, -709, &user));
    EXPECT_EQ(user.vt, VT_BOOL);
    EXPECT_EQ(user.boolVal, VARIANT_FALSE);
    EXPECT_FALSE(form.GetFormWnd()->OnAmbientProperty(nullptr, -701, &user));
}

// A tag that neither the project nor the component template names is kept
// in its place, written back as it was read, and reported; the components
// around it are built.
TEST_F(FormXml, AnUnknownTagIsKeptInItsPlaceAndReported)
{
    Qz_WString cache;
    const wchar_t text[] =
        L"<Form Id=\"f\" Width=\"640\" Height=\"400\">\r\n"
        L"\t<Button Id=\"Button0\" Text=\"1\"/>\r\n"
        L"\t<Gauge Id=\"Gauge0\" Left=\"4\" Needle=\"red\">\r\n\t\t<Scale From=\"0\"/>\r\n\t</Gauge>\r\n"
        L"\t<Static Id=\"Static0\" Text=\"2\"/>\r\n"
        L"</Form>\r\n";
    EXPECT_EQ(form.LoadFormText(text, cache), 0);
    EXPECT_EQ(global.errors, std::vector<UINT>{QZ_ERR_CLASS_UNKNOWN});
    EXPECT_EQ(form.GetWrapperList()->Count(), 2);
    EXPECT_EQ(form.GetOpaqueCount(), 1);
    EXPECT_EQ(SaveFormText(form), std::wstring(text));
}

TEST_F(FormXml, TextThatIsNotXmlAndFormsThatCannotBeBuilt)
{
    Qz_WString cache;
    EXPECT_EQ(form.LoadFormText(L"this is < not xml", cache), (int)QZ_ERR_NOT_XML);
    EXPECT_EQ(global.errors, (std::vector<UINT>{QZ_ERR_NOT_XML, QZ_ERR_FORM_NOT_BUILT}));
    EXPECT_EQ(form.GetWrapperList()->Count(), 0);
    global.errors.clear();
    EXPECT_EQ(form.LoadFormText(L"<Window><Script/></Window>", cache), (int)QZ_ERR_FORM_NOT_BUILT);
    EXPECT_EQ(global.errors, (std::vector<UINT>{QZ_ERR_FORM_NOT_BUILT}));
    global.errors.clear();
    // A duplicate Id among the direct children is kept as written, not lost.
    EXPECT_EQ(form.LoadFormText(L"<form id=\"f\"><BUTTON id=\"b\" text=\"1\"/><button Id=\"B\" Text=\"2\"/></form>", cache),
              0);
    EXPECT_EQ(global.errors, (std::vector<UINT>{QZ_ERR_CLASS_UNKNOWN, QZ_ERR_DUPLICATE_ID}));
    EXPECT_EQ(form.GetWrapperList()->Count(), 1);
    EXPECT_EQ(SaveFormText(form), L"<Form Id=\"f\" Width=\"640\" Height=\"400\">\r\n\t<BUTTON Id=\"b\" Text=\"1\"/>\r\n\t<button Id=\"B\" Text=\"2\"/>\r\n</Form>\r\n");
}

TEST_F(FormXml, HostWindowShowsTheFormAtRunTime)
{
    // At run time the components are live and shown as the XML says.
    form.Destroy();
    form.SetDesign(0);
    RECT r = {0, 0, 640, 400};
    ASSERT_EQ(form.Create(host.Get(), r, 100, 0), 0);
    ASSERT_EQ(Load(L"forms\\main.xml"), 0);
    ShowWindow(host.Get(), SW_SHOW);
    UpdateWindow(host.Get());
    vqtest::PumpFor(300);
    EXPECT_TRUE(IsWindowVisible(form.FindComponent(L"Tab0")->GetComponent()->GetHandle()));
    // At run time the windows are hit as usual.
    HWND button = form.FindComponent(L"Button0")->GetComponent()->GetHandle();
    EXPECT_NE(SendMessageW(button, WM_NCHITTEST, 0, MAKELPARAM(30, 30)), (LRESULT)HTTRANSPARENT);
    VARIANT user;
    ASSERT_TRUE(form.GetFormWnd()->OnAmbientProperty(nullptr, -709, &user));
    EXPECT_EQ(user.boolVal, VARIANT_TRUE);
    EXPECT_TRUE(vqtest::CaptureWindowPng(host.Get(), L"tests\\qzplat_form_host.png"));
}

TEST_F(FormXml, ContentsAndDatasetsOfTheLiveForm)
{
    ASSERT_EQ(Load(L"forms\\main.xml"), 0);
    // A division gives and takes its children as contents text.
    Qz_Component* div0 = form.FindComponent(L"Div0")->GetComponent();
    Qz_WString text;
    div0->GetContents(text);
    EXPECT_NE(std::wstring(text).find(L"<Static Id=\"Static1\""), std::wstring::npos);
    EXPECT_NE(std::wstring(text).find(L"<Div Id=\"Div1\""), std::wstring::npos);
    ASSERT_EQ(div0->SetContents(L"<Contents><Edit Id=\"EditNew\" Left=\"2\" Top=\"3\" Width=\"50\" Height=\"20\"/></Contents>"), 0);
    auto* div0c = dynamic_cast<Qz_Container*>(div0);
    EXPECT_EQ(div0c->GetWrapperList()->Count(), 1);
    ASSERT_NE(div0c->FindComponent(L"EditNew"), nullptr);
    EXPECT_TRUE(IsWindow(div0c->FindComponent(L"EditNew")->GetComponent()->GetHandle()));
    // The tab's pages and its properties.
    Qz_Variant v;
    Qz_Component* tab = form.FindComponent(L"Tab0")->GetComponent();
    ASSERT_EQ(tab->GetProperty(L"TabCount", nullptr, v), 0);
    EXPECT_EQ(v.ToInteger(), 2);
    EXPECT_EQ(tab->SetProperty(L"TabIndex", nullptr, Qz_Variant(L"5")), (int)QZ_ERR_INDEX);
    // The datasets of the form, by Id, with their data and kinds.
    Qz_ExprDataset* orders = form.GetDataset(L"DSORDERS");
    ASSERT_NE(orders, nullptr);
    Qz_VariantList args;
    args.Add(Qz_Variant(L"PRICE"));
    ASSERT_EQ(orders->CallMethod(L"Sum", &args, v), 0);
    EXPECT_DOUBLE_EQ(v.ToDouble(), 8.75);
    auto* pivot = dynamic_cast<Qz_DatasetComp*>(form.GetDataset(L"dsPivot"));
    ASSERT_NE(pivot, nullptr);
    EXPECT_EQ(pivot->GetKindCode(), 33);
    // Contents moves a dataset's data as text.
    ASSERT_EQ(orders->GetProperty(L"Contents", nullptr, v), 0);
    Qz_DatasetComp copy;
    copy.SetProperty(L"Id", nullptr, Qz_Variant(L"copy"));
    ASSERT_EQ(copy.SetProperty(L"Contents", nullptr, v), 0);
    EXPECT_EQ(copy.GetDataset()->GetRowCount(), 2);
    EXPECT_EQ(std::wstring(copy.GetID()), L"copy");
    EXPECT_EQ(copy.SetProperty(L"Contents", nullptr, Qz_Variant(L"<broken")), (int)QZ_ERR_CONTENTS);
    EXPECT_EQ(copy.GetDataset()->GetRowCount(), 2);
}

TEST(FormXmlWithoutHost, AFormWithoutAWindowGetsAHiddenOne)
{
    GetPlatformGlobalMng()->Init(TestComponentFolder().c_str());
    FixtureGlobal global;
    RecordingForm form;
    form.Init(&global, nullptr);
    form.SetDesign(1);
    Qz_WString cache;
    ASSERT_EQ(form.LoadFormText(ReadTextFile(FixturePath(L"forms\\popup.xml")).c_str(), cache), 0);
    ASSERT_TRUE(IsWindow(form.GetHandle()));
    EXPECT_FALSE(IsWindowVisible(form.GetHandle()));
    EXPECT_EQ(form.hooks, (std::vector<std::wstring>{L"comp:Static0", L"comp:Close"}));
    HWND close = form.FindComponent(L"Close")->GetComponent()->GetHandle();
    EXPECT_EQ(GetParent(close), form.GetHandle());
    // Destroying the form takes its windows.
    HWND formWnd = form.GetHandle();
    form.Destroy();
    EXPECT_FALSE(IsWindow(close));
    EXPECT_FALSE(IsWindow(formWnd));
    EXPECT_EQ(form.GetWrapperList()->Count(), 0);
}
