// The design page in a host window: the fixture project's main form loads
// into it; components are created by click and by drag; property changes
// and their undo and redo; the modified flag; the canvas extent and
// scrolling.
#include "NxdFormDlg.h"

#include "../demo/NxdPageHost.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "QzRegCompList.h"
#include "formdesign_test_support.h"

#include <qz/QzFile.h>
#include <qz/QzProject.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::wstring Fixture(const wchar_t* rel) { return std::wstring(L"tests\\fixture\\project\\") + rel; }

// The fixture project's component registry as the platform global.
class FixtureGlobal : public Qz_PlatformGlobal {
 public:
  FixtureGlobal()
  {
    Qz_Buffer bytes;
    if (Qz_File::ReadFile(Fixture(L"start.xml").c_str(), bytes) > 0 && doc.LoadXML(bytes)) {
      if (Qz_DOMElement* root = doc.GetRootList().FindTagRecurs(L"ConnectGroup")) {
        SetContainer(root->GetChildElement(L"Container"));
        SetActiveX(root->GetChildElement(L"ActiveX"));
      }
    }
  }
  void OnSystemError(Qz_Result&) override {}
  Qz_XmlDOM doc;
};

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
    host.page = page.get();
    page->SetOwnerView(&host);
    page->SetFormItem(&item);
    ASSERT_TRUE(page->Create(CWnd::FromHandle(window)));
    RECT rc;
    GetClientRect(window, &rc);
    page->MoveWindow(0, 0, rc.right, rc.bottom);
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
}

}  // namespace
