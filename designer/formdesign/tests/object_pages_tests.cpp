// The DataObject and ServiceObject pages of a form window in the designer's
// real main frame (in the test's own process): the fixture form's objects
// are listed; Add, a label edit and Delete change them; the caption shows
// " *"; the save writes them into the form file and a reopened window
// lists them; Undo of a deletion brings the object back.
#include <gtest/gtest.h>
#include <VqTestSupport.h>
#include <qz/QzXml.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarProperty.h"
#include "NxdBarPropertyRes.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdProject.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "resource.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;
using fwtest::FindChild;
using shelltest::ReadBytes;
using Texts = std::vector<std::wstring>;
const UINT kSaveCommand = 32069;

Texts ListTexts(CListCtrl& list) {
  Texts out;
  for (int i = 0; i < list.GetItemCount(); ++i) out.push_back((LPCWSTR)list.GetItemText(i, 0));
  return out;
}

class ObjectPages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_objectpages");
    modeltest::CopyFixture(folder->path() / L"project");
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"ObjectPagesFixture", nullptr);
  }
  static void TearDownTestSuite() {
    g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  void TearDown() override {
    vqtest::MessageBoxAnswerer boxes(IDNO);
    g_pMainFrame->GetEditing().Windows().CloseAllDocuments();
    vqtest::PumpFor(100);
  }
  static CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  static fs::path FormFile() { return folder->path() / L"project" / L"forms" / L"main.xml"; }
  CChildView* Open() {
    HTREEITEM group = FindChild(Tree(), TVI_ROOT, L"Main");
    vqtest::MessageBoxAnswerer boxes(IDOK);
    return fwtest::OpenFormItem(Tree(), group ? FindChild(Tree(), group, L"main") : nullptr);
  }
  static void Click(CWnd& page, UINT id) {
    HWND b = ::GetDlgItem(page.m_hWnd, id);
    ASSERT_TRUE(b && ::IsWindowEnabled(b)) << id;
    ::SendMessageW(b, BM_CLICK, 0, 0);
    vqtest::PumpFor(50);
  }
  static std::wstring Caption(CChildView* view) { return vqtest::WindowText(view->GetChildFrame()->m_hWnd); }

  static shelltest::TempFolder* folder;
};
shelltest::TempFolder* ObjectPages::folder = nullptr;

TEST_F(ObjectPages, AddedRenamedAndDeletedObjectsAreSavedWithTheForm) {
  CChildView* view = Open();
  ASSERT_NE(nullptr, view);
  view->SetPage(kFormPageDataObject);
  CNxdObjectPage& data = view->GetDataObjectPage();
  ASSERT_TRUE(::IsWindowVisible(data.m_hWnd));
  EXPECT_EQ(Texts({L"do1"}), ListTexts(data.GetList()));
  EXPECT_EQ(Texts({L"ws1"}), ListTexts(view->GetServicePage().GetList()));
  EXPECT_FALSE(view->IsModified());

  Click(data, kObjAdd);
  EXPECT_EQ(Texts({L"do1", L"DataObject0"}), ListTexts(data.GetList()));
  EXPECT_TRUE(view->IsModified());
  EXPECT_NE(std::wstring::npos, Caption(view).find(L" *"));
  // A name of a component or dataset of the form is refused.
  fwtest::RenameListItem(data.GetList(), L"DataObject0", L"dsOrders");
  EXPECT_EQ(Texts({L"do1", L"DataObject0"}), ListTexts(data.GetList()));
  fwtest::RenameListItem(data.GetList(), L"DataObject0", L"doLines");
  EXPECT_EQ(Texts({L"do1", L"doLines"}), ListTexts(data.GetList()));

  view->SetPage(kFormPageService);
  CNxdObjectPage& services = view->GetServicePage();
  fwtest::SelectListItem(services.GetList(), L"ws1");
  Click(services, kObjDelete);
  EXPECT_EQ(Texts(), ListTexts(services.GetList()));
  // Undo through the main frame's Edit command brings it back; Redo takes it again.
  services.GetList().SetFocus();
  g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
  vqtest::PumpFor(100);
  EXPECT_EQ(Texts({L"ws1"}), ListTexts(services.GetList()));
  g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_REDO);
  vqtest::PumpFor(100);
  EXPECT_EQ(Texts(), ListTexts(services.GetList()));

  g_pMainFrame->SendMessage(WM_COMMAND, kSaveCommand);
  vqtest::PumpFor(100);
  EXPECT_FALSE(view->IsModified());
  const std::string saved = ReadBytes(FormFile());
  Qz_XmlDOM doc(65001);
  ASSERT_TRUE(doc.LoadXML(saved.data(), (int)saved.size()));
  Qz_DOMElement* objects = doc.FindTagRecurs(L"DataObjects");
  ASSERT_NE(nullptr, objects);
  ASSERT_EQ(2, objects->GetChildElementCount());
  EXPECT_EQ(std::wstring(L"doLines"), objects->GetChildElement(1)->GetAttrStr(L"ID").GetString());
  EXPECT_EQ(std::string::npos, saved.find("ws1"));
  EXPECT_NE(std::string::npos, saved.find("<orders><order id=\"1\"/></orders>"));

  {
    vqtest::MessageBoxAnswerer boxes(IDNO);
    g_pMainFrame->GetEditing().Windows().CloseAllDocuments();
    vqtest::PumpFor(100);
    EXPECT_EQ(0, boxes.Count());
  }
  view = Open();
  ASSERT_NE(nullptr, view);
  EXPECT_EQ(Texts({L"do1", L"doLines"}), ListTexts(view->GetDataObjectPage().GetList()));
  EXPECT_EQ(Texts(), ListTexts(view->GetServicePage().GetList()));
}

// The property bar shows the page's selected object; its Id and its event
// handler are edited there, each an undo step of the page, and saved.
TEST_F(ObjectPages, ThePropertyBarEditsTheSelectedObjectsIdAndEvent) {
  CChildView* view = Open();
  ASSERT_NE(nullptr, view);
  view->SetPage(kFormPageDataObject);
  CNxdObjectPage& data = view->GetDataObjectPage();
  fwtest::SelectListItem(data.GetList(), L"do1");
  CBarProperty& bar = g_pMainFrame->GetPropertyBar();
  ASSERT_NE(nullptr, bar.GetCurrentObject());
  EXPECT_EQ(std::wstring(L"do1"), bar.GetCurrentObject()->Name.GetString());
  // The Id row.
  CXTPPropertyGridItem* id = bar.FindItemByCaption(L"Id");
  ASSERT_NE(nullptr, id);
  id->SetValue(L"doMain");
  bar.OnValueChanged(XTP_PGN_ITEMVALUE_CHANGED, id);
  vqtest::PumpFor(100);
  const Texts names = ListTexts(data.GetList());
  EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), L"do1"));
  ASSERT_NE(names.end(), std::find(names.begin(), names.end(), L"doMain"));
  EXPECT_TRUE(view->IsModified());
  // The event row of the events mode: the handler is bound to the object.
  bar.SendMessage(WM_COMMAND, ID_PROP_EVENTS);
  vqtest::PumpFor(50);
  ASSERT_EQ(NXD_PROPBAR_EVENTS, bar.GetMode());
  CXTPPropertyGridItem* event = bar.FindItemByCaption(L"OnLoadCompleted");
  ASSERT_NE(nullptr, event);
  event->SetValue(L"doMain_OnLoadCompleted");
  bar.OnValueChanged(XTP_PGN_ITEMVALUE_CHANGED, event);
  vqtest::PumpFor(100);
  const int at = data.GetModel()->FindIndex(L"doMain");
  ASSERT_GE(at, 0);
  EXPECT_EQ(std::wstring(L"doMain_OnLoadCompleted"),
            data.GetModel()->GetEntry(at)->GetEventFunction(L"OnLoadCompleted").GetString());
  // Its skeleton is made in the form's script.
  CString script;
  view->GetScriptEditor()->GetText(script);
  EXPECT_GE(script.Find(L"function doMain_OnLoadCompleted("), 0) << (LPCWSTR)script;
  // Undone through the page: the handler goes; Redo binds it again.
  view->SetPage(kFormPageDataObject);
  vqtest::PumpFor(50);
  data.GetList().SetFocus();
  g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
  vqtest::PumpFor(100);
  EXPECT_EQ(std::wstring(L""), data.GetModel()->GetEntry(at)->GetEventFunction(L"OnLoadCompleted").GetString());
  g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_REDO);
  vqtest::PumpFor(100);
  g_pMainFrame->SendMessage(WM_COMMAND, kSaveCommand);
  vqtest::PumpFor(100);
  const std::string saved = ReadBytes(FormFile());
  EXPECT_NE(std::string::npos, saved.find("ID=\"doMain\"")) << saved;
  EXPECT_NE(std::string::npos, saved.find("OnLoadCompleted=\"doMain_OnLoadCompleted\"")) << saved;
  bar.SendMessage(WM_COMMAND, ID_PROP_SORTED);
  vqtest::PumpFor(50);
}

}  // namespace
