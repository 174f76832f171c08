// The add-component dialog in the real designer on a copy of the fixture
// project: a wrapped module of the component folder ("AcmeChartU.dll") and
// the project's own test control registered in the Wine prefix are added,
// their entries written into the Start XML as the project manager writes
// its rows, and the rebuilt component toolbar shows both with their icons;
// the Project Manager's OK on the open project reads its components again.
#include <gtest/gtest.h>

#include <VqTestProcessWindows.h>
#include <VqTestSupport.h>
#include <commctrl.h>
#include <qz/QzXml.h>
#include <tk/commandbars.h>

#include <filesystem>

#include "CDlgComponentAdd.h"
#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdComponentImages.h"
#include "NxdProject.h"
#include "QzRegCompList.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "resource.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

vqtest::WindowQuery AddDialog() {
  vqtest::WindowQuery q;
  q.caption = L"Add new component";
  return q;
}

std::wstring Text(HWND w, int id) {
  wchar_t text[260] = {};
  ::GetDlgItemTextW(w, id, text, 260);
  return text;
}

class AddComponentDesigner : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_compadd");
    modeltest::CopyFixture(folder->path() / L"project");
    fs::create_directories(folder->path() / L"components");
    fs::copy_file(fs::path(theApp.m_componentFolder) / L"qzDiv320U.dll", folder->path() / L"components" / L"AcmeChartU.dll");
    fs::copy_file(fs::path(theApp.m_componentFolder) / L"qzDiv320U.dll",
                  folder->path() / L"components" / L"QzPlatformLib320U.dll");
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"AddComponentFixture", &record);
  }
  static void TearDownTestSuite() {
    if (g_pMainFrame) g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
};
shelltest::TempFolder* AddComponentDesigner::folder = nullptr;
ProjectRecord* AddComponentDesigner::record = nullptr;

TEST_F(AddComponentDesigner, AddedComponentsShowOnTheToolbar) {
  const std::wstring components = (folder->path() / L"components").wstring();
  // the wrapped module
  CDlgComponentAdd wrapped(g_pMainFrame, components.c_str());
  int modules = 0;
  {
    vqtest::DialogDriver driver(AddDialog(), [&](HWND w) {
      HWND tab = ::GetDlgItem(w, IDC_COMPADD_TAB);
      TabCtrl_SetCurSel(tab, 1);
      NMHDR change = {tab, IDC_COMPADD_TAB, (UINT)TCN_SELCHANGE};
      ::SendMessageW(w, WM_NOTIFY, IDC_COMPADD_TAB, (LPARAM)&change);
      HWND page = wrapped.GetWrappedPage();
      HWND combo = ::GetDlgItem(page, IDC_COMPADD_MODULE);
      modules = (int)::SendMessageW(combo, CB_GETCOUNT, 0, 0);
      ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
      ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_COMPADD_MODULE, CBN_SELCHANGE), (LPARAM)combo);
      ::SetDlgItemTextW(w, IDC_COMPADD_ID, Text(page, IDC_COMPADD_NAME).c_str());
      ::SetDlgItemTextW(w, IDC_COMPADD_TOOLTIP, L"Acme chart");
      ::PostMessageW(w, WM_COMMAND, IDOK, 0);
    }, 20000);
    ASSERT_EQ(IDOK, wrapped.DoModal());
  }
  EXPECT_EQ(1, modules) << "the platform's own library is not offered";
  EXPECT_STREQ(L"AcmeChart", wrapped.m_result.name);
  EXPECT_STREQ(L"AcmeChart", wrapped.m_result.module);

  // the test control of the prefix
  CDlgComponentAdd control(g_pMainFrame, components.c_str());
  {
    vqtest::DialogDriver driver(AddDialog(), [&](HWND w) {
      HWND list = ::GetDlgItem(control.GetActiveXPage(), IDC_COMPADD_CONTROLS);
      for (int i = 0; i < ListView_GetItemCount(list); ++i) {
        wchar_t progId[260] = {};
        ListView_GetItemText(list, i, 2, progId, 260);
        if (wcscmp(progId, L"MfcLayerTest.Control") == 0)
          ListView_SetItemState(list, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      }
      ::PostMessageW(w, WM_COMMAND, IDOK, 0);
    }, 20000);
    ASSERT_EQ(IDOK, control.DoModal());
  }
  EXPECT_STREQ(L"MfcLayerTest.Control", control.m_result.progId);
  EXPECT_STREQ(L"Framework", control.m_result.id) << "proposed from the control's type name";

  // the project manager's rows: the Start XML sections, saved, and the rebuild
  const int standard = GetComponentImages().GetStandardCount();
  ASSERT_NE(nullptr, NxdComponentAdd::WriteEntry(record->GetStartXml(), wrapped.m_result, standard));
  ASSERT_NE(nullptr, NxdComponentAdd::WriteEntry(record->GetStartXml(), control.m_result, standard));
  ASSERT_EQ(1, record->SaveStartXml());
  g_pMainFrame->ReloadProjectComponents(record);

  Qz_RegCompList& registry = g_pMainFrame->GetComponentRegistry();
  Qz_RegComp* chart = registry.FindById(L"AcmeChart");
  Qz_RegComp* framework = registry.FindById(L"Framework");
  ASSERT_NE(nullptr, chart);
  ASSERT_NE(nullptr, framework);
  EXPECT_STREQ(L"AcmeChart", chart->module.GetString());
  EXPECT_TRUE(framework->activeX);
  EXPECT_STREQ(L"MfcLayerTest.Control", framework->name.GetString());

  CTkToolBar* bar = g_pMainFrame->GetToolBar(IDR_TOOLBAR_COMPONENTS);
  ASSERT_NE(nullptr, bar);
  CTkControls* controls = bar->GetControls();
  int shown = 0;
  for (int i = 0; i < controls->GetCount(); ++i) {
    CTkControl* c = controls->GetAt(i);
    CString caption = c->GetCaption();
    if (caption == L"Acme chart" || caption == control.m_result.title) {
      ++shown;
      EXPECT_TRUE(bar->GetImageManager()->HasIcon(c->GetID())) << (LPCWSTR)caption;
    }
  }
  EXPECT_EQ(2, shown);

  // the file holds both entries after a fresh read
  std::string start = shelltest::ReadBytes(folder->path() / L"project" / L"start.xml");
  EXPECT_NE(std::string::npos, start.find("<Component Id=\"AcmeChart\" Name=\"AcmeChart\" Module=\"AcmeChart\""));
  EXPECT_NE(std::string::npos, start.find("Progid=\"MfcLayerTest.Control\""));
}

// The Project Manager's OK on the open project: a component ticked on the
// Components page is written into its Start XML, and the frame's component
// registry (behind the toolbar and the Toolbox) is read again from it.
TEST_F(AddComponentDesigner, TheProjectManagersOkReloadsTheOpenProjectsComponents) {
  ASSERT_EQ(g_pMainFrame->GetProjectBar().GetCurrentProject(), record);
  ASSERT_EQ(nullptr, g_pMainFrame->GetComponentRegistry().FindById(L"Spin"));
  bool shown = false;
  {
    vqtest::WindowQuery manager;
    manager.caption = L"Project Manager";
    vqtest::DialogDriver driver(manager, [&](HWND w) {
      HWND tabs = ::GetDlgItem(w, 1069), grid = vqtest::DescendantById(w, 1028);
      if (!tabs || !grid) {
        ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      // The Components page, the third tab; the template's first row is
      // Spin, which the fixture project does not use.
      RECT tab = {};
      TabCtrl_GetItemRect(tabs, 2, &tab);
      vqtest::PostClick(tabs, POINT{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
      shown = vqtest::PumpUntil([&] { return ::IsWindowVisible(grid) != FALSE; }, 5000);
      ::SetFocus(grid);
      for (int i = 0; i < 40; ++i) vqtest::PostKey(grid, VK_UP);
      for (UINT key : {VK_HOME, VK_SPACE}) vqtest::PostKey(grid, key);
      vqtest::PumpFor(300);
      HWND ok = ::GetDlgItem(w, IDOK);
      RECT r = {};
      ::GetClientRect(ok, &r);
      vqtest::PostClick(ok, POINT{r.right / 2, r.bottom / 2});
    }, 30000);
    theApp.OnProjectManager();
    EXPECT_TRUE(driver.Driven());
    EXPECT_FALSE(driver.TimedOut());
  }
  EXPECT_TRUE(shown);
  const std::string start = shelltest::ReadBytes(folder->path() / L"project" / L"start.xml");
  const size_t container = start.find("<Container");
  ASSERT_NE(std::string::npos, container);
  ASSERT_NE(std::string::npos, start.find("<Component Id=\"Spin\"", container)) << start.substr(container, 900);
  EXPECT_NE(nullptr, g_pMainFrame->GetComponentRegistry().FindById(L"Spin"));
  EXPECT_EQ(g_pMainFrame->GetProjectBar().GetCurrentProject(), record);
}

}  // namespace
