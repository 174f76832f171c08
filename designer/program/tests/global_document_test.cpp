// The Global document on the designer's real main frame (in the test's own
// process) and a copy of the fixture project: it opens from the explorer's
// Global tree with the project's datasets, script, service objects and data
// objects; objects are added, renamed and deleted with the pages' buttons
// and the list's label edit, the script is typed into; the caption shows
// " *" until File > Save writes Script, DataObjects, ServiceObjects and
// Datasets into the Start XML in their places; a second save changes no
// byte; reopening shows what was saved; closing asks, and No drops the
// changes. Screenshot: global_document.png in the tests folder.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <mossglen/SciTE.h>
#include <qz/QzXml.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdBarProperty.h"
#include "NxdChildView.h"
#include "NxdDlgContentsEditRes.h"
#include "NxdEditorView.h"
#include "NxdGlobalDoc.h"
#include "NxdProject.h"
#include "NxdTreeView.h"
#include "NxdXPathMapDlg.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "resource.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;

using shelltest::ReadBytes;

std::wstring Caption(HWND w) { return vqtest::WindowText(w); }
// The text the MDI tab row asks the frame for.
std::wstring TabText(HWND w) {
  auto text = (LPCWSTR)::SendMessageW(w, 0x2869, 0, 0);
  return text ? text : L"<window text>";
}

std::vector<std::wstring> ListTexts(CListCtrl& list) {
  std::vector<std::wstring> out;
  for (int i = 0; i < list.GetItemCount(); ++i) out.push_back((LPCWSTR)list.GetItemText(i, 0));
  return out;
}
using Texts = std::vector<std::wstring>;

// The ids of the children of a Start XML section, in their order.
Texts SectionIds(const Qz_DOMElement* connect, const wchar_t* section) {
  Texts out;
  const Qz_DOMElement* s = connect ? connect->GetChildElement(section) : nullptr;
  for (int i = 0; s && i < s->GetChildElementCount(); ++i) {
    Qz_WString id = s->GetChildElement(i)->GetAttrStr(L"ID");
    if (id.IsEmpty()) id = s->GetChildElement(i)->GetAttrStr(L"Id");
    out.push_back(id.GetString());
  }
  return out;
}

// The names of the children of a tree item.
Texts TreeChildren(CNxdTreeView* tree, HTREEITEM parent) {
  Texts out;
  for (HTREEITEM c = parent ? tree->GetChildItem(parent) : nullptr; c; c = tree->GetSiblingItem(c, FALSE))
    out.push_back((LPCWSTR)tree->GetItemText(c));
  return out;
}

class GlobalDocumentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_globaldoc");
    modeltest::CopyFixture(folder->path() / L"project");
    fwtest::OpenProject(StartXml(), L"GlobalDocFixture", &record);
    if (HasFatalFailure()) return;
    // The project list's entry of the fixture: its device size.
    record->m_nWidth = 800;
    record->m_nHeight = 600;
    record->m_nWorkWidth = 800;
    record->m_nWorkHeight = 543;
  }
  static void TearDownTestSuite() {
    if (g_pMainFrame) {
      vqtest::MessageBoxAnswerer boxes(IDNO);
      g_pMainFrame->GetEditing().Windows().CloseAllDocuments();
      g_pMainFrame->GetProjectBar().CloseProject();
    }
    delete folder;
    folder = nullptr;
  }
  void TearDown() override {
    vqtest::MessageBoxAnswerer boxes(IDNO);
    if (CGlobalFrame* frame = NxdGetGlobalFrame()) frame->SendMessage(WM_CLOSE);
    vqtest::PumpFor(100);
  }

  static fs::path StartXml() { return folder->path() / L"project" / L"start.xml"; }
  static CBarProject& Bar() { return g_pMainFrame->GetProjectBar(); }
  static CNxdTreeView* GlobalTree() { return Bar().GetGlobalTree(); }
  static HTREEITEM GlobalItem(int kind) { return GlobalTree()->FindItem(TVI_ROOT, kind, nullptr, FALSE); }

  // Enter on an item of the Global tree (what a double click does too).
  static CGlobalView* OpenFromTree(int kind) {
    Bar().TabControl().SetCurSel(kTreeGlobal);
    HTREEITEM item = GlobalItem(kind);
    EXPECT_NE(nullptr, item) << kind;
    if (!item) return nullptr;
    GlobalTree()->GetTreeCtrl().SelectItem(item);
    GlobalTree()->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    vqtest::PumpFor(300);
    CGlobalFrame* frame = NxdGetGlobalFrame();
    EXPECT_NE(nullptr, frame);
    return frame ? frame->GetGlobalView() : nullptr;
  }
  static HWND FrameWnd() { return NxdGetGlobalFrame() ? NxdGetGlobalFrame()->m_hWnd : nullptr; }
  static void Click(CWnd& page, UINT id) {
    CWnd* button = page.GetDlgItem(id);
    ASSERT_NE(nullptr, button) << id;
    button->SendMessage(BM_CLICK);
    vqtest::PumpFor(50);
  }
  static void TypeIntoScript(CSciTE& pane, const wchar_t* text) {
    pane.SetFocus();
    pane.Send(2318 /*SCI_DOCUMENTEND*/, 0);
    for (const wchar_t* p = text; *p; ++p) pane.SendMessage(WM_CHAR, *p, 0);
    vqtest::PumpFor(50);
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
};
shelltest::TempFolder* GlobalDocumentTest::folder = nullptr;
ProjectRecord* GlobalDocumentTest::record = nullptr;

TEST_F(GlobalDocumentTest, OpensFromTheGlobalTreeWithTheProjectsObjects) {
  CGlobalView* view = OpenFromTree(47);  // "Global DataObjects"
  ASSERT_NE(nullptr, view);
  EXPECT_EQ(L"Global", Caption(FrameWnd()));
  EXPECT_EQ(L"Global", TabText(FrameWnd()));
  EXPECT_EQ(kGlobalPageDataObject, view->GetPage());
  EXPECT_EQ(Texts({L"gdo1"}), ListTexts(view->GetDataObjectPage().GetList()));
  EXPECT_EQ(Texts({L"gws1"}), ListTexts(view->GetServicePage().GetList()));
  ASSERT_EQ(1, view->GetDatasetPage().GetModel()->GetDatasetCount());
  EXPECT_EQ(std::wstring(L"gdsCodes"), view->GetDatasetPage().GetModel()->GetEntry(0)->Name.GetString());
  CString script;
  view->GetScriptPane().GetText(script);
  EXPECT_NE(-1, script.Find(L"function App_OnLoad(obj)"));
  EXPECT_FALSE(view->IsModified());
  // A second Edit activates the open window; there is one Global window.
  CGlobalFrame* first = NxdGetGlobalFrame();
  EXPECT_EQ(view, OpenFromTree(7));  // the script item
  EXPECT_EQ(first, NxdGetGlobalFrame());
  EXPECT_EQ(kGlobalPageScript, view->GetPage());
}

// Edit XPath in the Global document: the map editor offers the project's
// global data objects (and the designer's web services) as sources.
TEST_F(GlobalDocumentTest, TheMapEditorOffersTheGlobalDataObjects) {
  CGlobalView* view = OpenFromTree(3);  // "Global Datasets"
  ASSERT_NE(nullptr, view);
  CDatasetFormDlg& page = view->GetDatasetPage();
  ASSERT_EQ(1, page.GetModel()->GetDatasetCount());
  page.GetModel()->SelectOnly(0);
  page.ShowAll();
  std::vector<std::wstring> dataObjects;
  int services = -1;
  vqtest::MessageBoxAnswerer boxes(IDOK);
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"Edit XPathMap"}, [&](HWND hwnd) {
    HWND combo = ::GetDlgItem(hwnd, kXmDataObjects);
    for (int i = 0; i < (int)::SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
      wchar_t text[256] = L"";
      ::SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)text);
      dataObjects.push_back(text);
    }
    services = (int)::SendMessageW(::GetDlgItem(hwnd, kXmServices), CB_GETCOUNT, 0, 0);
    ::PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  });
  ::SetFocus(page.GetList().m_hWnd);
  vqtest::PumpFor(20);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_XPATH);
  vqtest::PumpUntil([&] { return driver.Driven(); }, 10000);
  ASSERT_TRUE(driver.Driven());
  EXPECT_EQ(Texts({L"gdo1"}), dataObjects);
  int entries = 0;
  if (const Qz_DOMElement* list = theApp.m_webServices.m_document.FindTagRecurs(L"WebService"))
    for (int i = 0; i < list->GetChildElementCount(); ++i)
      entries += list->GetChildElement(i)->GetTag().CompareNoCase(L"WSDL") == 0;
  EXPECT_EQ(entries, services) << "the designer's web services";
  EXPECT_FALSE(view->IsModified());
}

// A save writes only what the user changed: one data object added gives
// the file its element and nothing else (the untouched objects and the
// other sections keep their bytes, one line each); deleted again, the
// next save gives the file back byte for byte.
TEST_F(GlobalDocumentTest, ASaveWritesOnlyTheChangedSectionsPart) {
  const std::string original = ReadBytes(StartXml());
  ASSERT_NE(std::string::npos, original.find("\t\t<DataObject ID=\"gdo1\"><Contents><items>"));
  CGlobalView* view = OpenFromTree(47);
  ASSERT_NE(nullptr, view);
  CNxdObjectPage& dataObjects = view->GetDataObjectPage();
  Click(dataObjects, kObjAdd);
  ASSERT_EQ(Texts({L"gdo1", L"DataObject0"}), ListTexts(dataObjects.GetList()));
  g_pMainFrame->SendMessage(WM_COMMAND, ID_SAVE);
  vqtest::PumpFor(100);
  ASSERT_FALSE(view->IsModified());
  const std::string saved = ReadBytes(StartXml());
  // The added object is one element (with the section's line end and
  // indentation) after gdo1; the rest is the file as it was.
  const size_t added = saved.find("<DataObject ID=\"DataObject0\"");
  ASSERT_NE(std::string::npos, added) << saved;
  const size_t lineStart = saved.rfind('\n', added) + 1;
  size_t end = saved.find("</DataObject>", added);
  const size_t selfClose = saved.find("/>", added);
  end = end == std::string::npos || (selfClose != std::string::npos && selfClose < saved.find('>', added) + 1)
            ? selfClose + 2
            : end + strlen("</DataObject>");
  const size_t lineEnd = saved.find('\n', end) + 1;
  EXPECT_EQ(original, saved.substr(0, lineStart) + saved.substr(lineEnd)) << saved;
  // Deleted and saved again: the file as it was.
  fwtest::SelectListItem(dataObjects.GetList(), L"DataObject0");
  Click(dataObjects, kObjDelete);
  ASSERT_EQ(Texts({L"gdo1"}), ListTexts(dataObjects.GetList()));
  g_pMainFrame->SendMessage(WM_COMMAND, ID_SAVE);
  vqtest::PumpFor(100);
  EXPECT_EQ(original, ReadBytes(StartXml()));
}

TEST_F(GlobalDocumentTest, SaveWritesTheSectionsInPlaceOnceAndReopenShowsThem) {
  const std::string original = ReadBytes(StartXml());
  ASSERT_FALSE(original.empty());
  CGlobalView* view = OpenFromTree(47);
  ASSERT_NE(nullptr, view);

  // Data objects: one added and renamed.
  CNxdObjectPage& dataObjects = view->GetDataObjectPage();
  Click(dataObjects, kObjAdd);
  EXPECT_EQ(Texts({L"gdo1", L"DataObject0"}), ListTexts(dataObjects.GetList()));
  EXPECT_EQ(L"Global *", Caption(FrameWnd()));
  EXPECT_EQ(L"Global *", TabText(FrameWnd()));
  fwtest::RenameListItem(dataObjects.GetList(), L"DataObject0", L"doOrders");
  EXPECT_EQ(Texts({L"gdo1", L"doOrders"}), ListTexts(dataObjects.GetList()));
  // A name another global object bears is refused and put back.
  fwtest::RenameListItem(dataObjects.GetList(), L"doOrders", L"GWS1");
  EXPECT_EQ(Texts({L"gdo1", L"doOrders"}), ListTexts(dataObjects.GetList()));

  // Service objects: one added, the fixture's deleted.
  view->SetPage(kGlobalPageService);
  CNxdObjectPage& services = view->GetServicePage();
  Click(services, kObjAdd);
  fwtest::SelectListItem(services.GetList(), L"gws1");
  Click(services, kObjDelete);
  EXPECT_EQ(Texts({L"ServiceObject0"}), ListTexts(services.GetList()));

  // A global dataset added on the Dataset page.
  view->SetPage(kGlobalPageDataset);
  Click(view->GetDatasetPage(), kDsAdd);
  ASSERT_EQ(2, view->GetDatasetPage().GetModel()->GetDatasetCount());

  // The script typed into.
  view->SetPage(kGlobalPageScript);
  TypeIntoScript(view->GetScriptPane(), L"// typed <here> ]]\r");
  EXPECT_TRUE(view->IsModified());
  EXPECT_EQ(L"Global *", Caption(FrameWnd()));

  // File > Save.
  g_pMainFrame->SendMessage(WM_COMMAND, ID_SAVE);
  vqtest::PumpFor(100);
  EXPECT_EQ(L"Global", Caption(FrameWnd()));
  EXPECT_FALSE(view->IsModified());
  const std::string saved = ReadBytes(StartXml());
  ASSERT_NE(original, saved);
  Qz_XmlDOM doc(65001);
  ASSERT_TRUE(doc.LoadXML(saved.data(), (int)saved.size()));
  Qz_DOMElement* connect = doc.GetRootList().GetSafeItem(L"ConnectGroup");
  ASSERT_NE(nullptr, connect);
  EXPECT_EQ(Texts({L"gdo1", L"doOrders"}), SectionIds(connect, L"DataObjects"));
  EXPECT_EQ(Texts({L"ServiceObject0"}), SectionIds(connect, L"ServiceObjects"));
  EXPECT_EQ(Texts({L"gdsCodes", L"Dataset0"}), SectionIds(connect, L"Datasets"));
  Qz_DOMElement* script = connect->GetChildElement(L"Script");
  ASSERT_NE(nullptr, script);
  const std::wstring scriptText = script->GetCDataText().GetString();
  EXPECT_NE(std::wstring::npos, scriptText.find(L"function App_OnLoad(obj)"));
  EXPECT_NE(std::wstring::npos, scriptText.find(L"// typed <here> ]]"));
  EXPECT_NE(std::string::npos, saved.find("<Script><![CDATA["));
  // In place: everything before the Script element is byte for byte as it was.
  const size_t scriptAt = original.find("<Script><![CDATA[");
  ASSERT_NE(std::string::npos, scriptAt);
  EXPECT_EQ(original.substr(0, scriptAt), saved.substr(0, scriptAt));
  // The gdo1 object the user did not touch keeps its contents.
  const Qz_DOMElement* gdo1 = connect->GetChildElement(L"DataObjects")->GetChildElement(0);
  const Qz_DOMElement* item = gdo1 && gdo1->GetChildList() ? gdo1->GetChildList()->FindTagRecurs(L"item") : nullptr;
  ASSERT_NE(nullptr, item);
  EXPECT_EQ(std::wstring(L"1"), item->GetAttrStr(L"code").GetString());
  // The explorer's Global tree follows the save.
  EXPECT_EQ(Texts({L"gdo1", L"doOrders"}), TreeChildren(GlobalTree(), GlobalItem(47)));
  EXPECT_EQ(Texts({L"ServiceObject0"}), TreeChildren(GlobalTree(), GlobalItem(49)));

  // A second save changes nothing.
  ASSERT_EQ(1, view->SaveGlobal());
  EXPECT_EQ(saved, ReadBytes(StartXml()));

  // Closed without a question, and opened again.
  {
    vqtest::MessageBoxAnswerer boxes(IDCANCEL);
    NxdGetGlobalFrame()->SendMessage(WM_CLOSE);
    vqtest::PumpFor(100);
    EXPECT_EQ(0, boxes.Count());
  }
  EXPECT_EQ(nullptr, NxdGetGlobalFrame());
  view = OpenFromTree(3);  // "Global Datasets"
  ASSERT_NE(nullptr, view);
  EXPECT_EQ(kGlobalPageDataset, view->GetPage());
  EXPECT_EQ(Texts({L"gdo1", L"doOrders"}), ListTexts(view->GetDataObjectPage().GetList()));
  EXPECT_EQ(Texts({L"ServiceObject0"}), ListTexts(view->GetServicePage().GetList()));
  EXPECT_EQ(2, view->GetDatasetPage().GetModel()->GetDatasetCount());
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (fs::current_path() / L"global_document.png").wstring()));
}

TEST_F(GlobalDocumentTest, ClosingAsksAndNoDropsTheChanges) {
  CGlobalView* view = OpenFromTree(49);  // "Global ServiceObjects"
  ASSERT_NE(nullptr, view);
  const std::string before = ReadBytes(StartXml());
  const Texts listed = ListTexts(view->GetServicePage().GetList());
  Click(view->GetServicePage(), kObjAdd);
  ASSERT_EQ(listed.size() + 1, ListTexts(view->GetServicePage().GetList()).size());
  {
    vqtest::MessageBoxAnswerer boxes(IDCANCEL);
    NxdGetGlobalFrame()->SendMessage(WM_CLOSE);
    vqtest::PumpFor(100);
    ASSERT_EQ(1, boxes.Count());
    EXPECT_NE(std::wstring::npos, boxes.LastText().find(L"Save changed contents of the form [Global] ?"));
  }
  ASSERT_NE(nullptr, NxdGetGlobalFrame());
  EXPECT_EQ(L"Global *", Caption(FrameWnd()));
  {
    vqtest::MessageBoxAnswerer boxes(IDNO);
    NxdGetGlobalFrame()->SendMessage(WM_CLOSE);
    vqtest::PumpFor(100);
    EXPECT_EQ(1, boxes.Count());
  }
  EXPECT_EQ(nullptr, NxdGetGlobalFrame());
  EXPECT_EQ(before, ReadBytes(StartXml()));
  // The runtime global and the explorer hold what the file holds.
  EXPECT_EQ(listed, TreeChildren(GlobalTree(), GlobalItem(49)));
  view = OpenFromTree(49);
  ASSERT_NE(nullptr, view);
  EXPECT_EQ(listed, ListTexts(view->GetServicePage().GetList()));
  EXPECT_FALSE(view->IsModified());
}

// A column id that begins with a digit stops the save: nothing is written
// and the window stays modified; Yes on closing then keeps the window.
TEST_F(GlobalDocumentTest, ARefusedSaveWritesNothingAndKeepsTheWindow) {
  CGlobalView* view = OpenFromTree(3);
  ASSERT_NE(nullptr, view);
  const std::string before = ReadBytes(StartXml());
  NxdDatasetModel* model = view->GetDatasetPage().GetModel();
  model->SelectDataset(L"gdsCodes");
  model->LoadSelected();
  ASSERT_EQ(1, model->AddColumn());
  ASSERT_EQ(1, model->EditColumnCell((int)model->Columns().size() - 1, 0, L"col9"));
  // The editor refuses "1col" itself; a stored one comes from a file.
  Qz_DatasetComp* ds = model->GetCurrent();
  ASSERT_NE(nullptr, ds);
  Qz_Variant contents;
  ds->get_Contents(nullptr, contents);
  std::wstring text = contents.ToString().GetString();
  const size_t at = text.find(L"col9");
  ASSERT_NE(std::wstring::npos, at);
  text.replace(at, 4, L"9col");
  ds->set_Contents(nullptr, Qz_Variant(text.c_str()));
  view->GetDatasetPage().ReloadDatasets();
  model->AddNewDataset();
  {
    vqtest::MessageBoxAnswerer boxes(IDOK);
    EXPECT_EQ(0, view->SaveGlobal());
    ASSERT_EQ(1, boxes.Count());
    EXPECT_EQ(L"Invalid Column name [gdsCodes :: 9col] - no numeric characters are allowed as the first character "
              L"of Column ID",
              boxes.LastText());
    EXPECT_EQ(::LoadIconW(nullptr, IDI_ERROR), boxes.Answered().back().icon) << "the error icon";
  }
  EXPECT_EQ(before, ReadBytes(StartXml()));
  EXPECT_EQ(L"Global *", Caption(FrameWnd()));
  {
    vqtest::MessageBoxAnswerer boxes(IDYES);
    NxdGetGlobalFrame()->SendMessage(WM_CLOSE);
    vqtest::PumpFor(100);
  }
  EXPECT_NE(nullptr, NxdGetGlobalFrame());
  EXPECT_EQ(before, ReadBytes(StartXml()));
}

// A write that fails (another editor holds the Start XML) is said, leaves
// the file and the held document as they were (the elements outside the
// Global sections are the same objects: the groups and the explorer point
// at them) and the window modified; Yes on closing keeps it. Once the file
// is free the save goes through.
TEST_F(GlobalDocumentTest, AFailedWriteKeepsTheFileTheDocumentAndTheWindow) {
  CGlobalView* view = OpenFromTree(49);
  ASSERT_NE(nullptr, view);
  const std::string before = ReadBytes(StartXml());
  Qz_DOMElement* connect = record->GetStartXml()->GetRootList().GetSafeItem(L"ConnectGroup");
  ASSERT_NE(nullptr, connect);
  Qz_DOMElement* appGroups = connect->GetChildElement(L"AppGroups");
  ASSERT_NE(nullptr, appGroups);
  Qz_DOMElement* firstGroup = appGroups->GetChildElement(0);
  const Texts services = SectionIds(connect, L"ServiceObjects");
  Click(view->GetServicePage(), kObjAdd);
  ASSERT_EQ(services.size() + 1, ListTexts(view->GetServicePage().GetList()).size());
  // Two other holds: the view's own give-back leaves the file held.
  record->LockStartXml();
  record->LockStartXml();
  {
    vqtest::MessageBoxAnswerer boxes(IDOK);
    EXPECT_EQ(0, view->SaveGlobal());
    ASSERT_EQ(1, boxes.Count());
    EXPECT_NE(std::wstring::npos, boxes.LastText().find(L"could not be written"));
  }
  EXPECT_EQ(before, ReadBytes(StartXml()));
  EXPECT_EQ(appGroups, connect->GetChildElement(L"AppGroups"));
  EXPECT_EQ(firstGroup, appGroups->GetChildElement(0));
  EXPECT_EQ(services, SectionIds(connect, L"ServiceObjects"));
  EXPECT_TRUE(view->IsModified());
  EXPECT_EQ(L"Global *", Caption(FrameWnd()));
  {
    vqtest::MessageBoxAnswerer boxes(IDYES);
    NxdGetGlobalFrame()->SendMessage(WM_CLOSE);
    vqtest::PumpFor(100);
    EXPECT_EQ(2, boxes.Count());  // the question, then the failed write
  }
  ASSERT_NE(nullptr, NxdGetGlobalFrame());
  record->UnlockStartXml();
  record->UnlockStartXml();
  EXPECT_EQ(1, view->SaveGlobal());
  EXPECT_EQ(services.size() + 1, SectionIds(connect, L"ServiceObjects").size());
  EXPECT_NE(before, ReadBytes(StartXml()));
  EXPECT_EQ(L"Global", Caption(FrameWnd()));
}

// Closing the project and closing the designer ask about the unsaved
// Global document too; Cancel keeps the window, its changes and the project.
TEST_F(GlobalDocumentTest, ClosingTheProjectOrTheDesignerAsks) {
  CGlobalView* view = OpenFromTree(47);
  ASSERT_NE(nullptr, view);
  Click(view->GetDataObjectPage(), kObjAdd);
  ASSERT_TRUE(view->IsModified());
  {
    vqtest::MessageBoxAnswerer boxes(IDCANCEL);
    EXPECT_EQ(0, Bar().CloseProject());
    EXPECT_EQ(1, boxes.Count());
    EXPECT_NE(std::wstring::npos, boxes.LastText().find(L"Save changed contents of the form [Global] ?"));
  }
  EXPECT_EQ(record, Bar().GetCurrentProject());
  {
    vqtest::MessageBoxAnswerer boxes(IDCANCEL);
    g_pMainFrame->SendMessage(WM_CLOSE);
    vqtest::PumpFor(100);
    EXPECT_EQ(1, boxes.Count());
  }
  ASSERT_TRUE(::IsWindow(g_pMainFrame->m_hWnd));
  ASSERT_NE(nullptr, NxdGetGlobalFrame());
  EXPECT_EQ(view, NxdGetGlobalFrame()->GetGlobalView());
  EXPECT_TRUE(view->IsModified());
  EXPECT_EQ(L"Global *", Caption(FrameWnd()));
}

// The tests of the property bar on a fresh copy of the fixture (the
// suite above changes its Global sections).
class GlobalDocumentBarTest : public GlobalDocumentTest {};

// The property bar in the Global document: bound while the window is
// active, it shows the selected object of the page in front (the first one
// when none is selected) and its edits are the page's undo steps: the
// caption follows, Undo and Redo of the page take them back and forth, and
// the save writes them. A service object's WSDL is typed, a data object's
// contents go through the Contents Edit dialog, an Id the name check
// refuses stays as it was, and a dataset's ServiceID is typed. Screenshot:
// global_document_propbar.png in the tests folder.
TEST_F(GlobalDocumentBarTest, ThePropertyBarShowsAndEditsTheSelectedObjectOfEachPage) {
  CBarProperty& bar = g_pMainFrame->GetPropertyBar();
  CGlobalView* view = OpenFromTree(49);  // "Global ServiceObjects"
  ASSERT_NE(nullptr, view);
  vqtest::PumpFor(100);
  ASSERT_EQ(static_cast<INxdPropertyBarHost*>(view), bar.GetBoundView());
  auto shownName = [&] {
    Qz_NxdCompItem* e = bar.GetCurrentObject();
    return std::wstring(e ? e->Name.GetString() : L"<nothing>");
  };
  auto value = [&](const wchar_t* caption) {
    CXTPPropertyGridItem* item = bar.FindItemByCaption(caption);
    return item ? std::wstring((LPCWSTR)item->GetValue()) : std::wstring(L"<no row>");
  };
  auto edit = [&](const wchar_t* caption, const wchar_t* text) {
    CXTPPropertyGridItem* item = bar.FindItemByCaption(caption);
    ASSERT_NE(nullptr, item) << caption;
    item->SetValue(text);
    bar.SendMessage(XTPWM_PROPERTYGRID_NOTIFY, (WPARAM)XTP_PGN_ITEMVALUE_CHANGED, (LPARAM)item);
    vqtest::PumpFor(50);
  };
  auto pageCommand = [&](CNxdObjectPage& page, UINT command) {
    page.GetList().SetFocus();
    g_pMainFrame->SendMessage(WM_COMMAND, command);
    vqtest::PumpFor(50);
  };

  // The service page: gws1's WSDL typed, undone and redone.
  EXPECT_EQ(L"gws1", shownName());
  EXPECT_EQ(L"http://127.0.0.1:18080/calc.asmx?WSDL", value(L"WSDL"));
  EXPECT_EQ(L"Global", Caption(FrameWnd()));
  edit(L"WSDL", L"http://127.0.0.1:18080/orders.asmx?WSDL");
  auto* gws1 = (Qz_WebSvcObject*)view->GetServicePage().GetModel()->GetObject(0);
  ASSERT_NE(nullptr, gws1);
  EXPECT_EQ(std::wstring(L"http://127.0.0.1:18080/orders.asmx?WSDL"), gws1->GetWSDL().GetString());
  EXPECT_EQ(L"Global *", Caption(FrameWnd()));
  pageCommand(view->GetServicePage(), ID_EDIT_UNDO);
  EXPECT_EQ(std::wstring(L"http://127.0.0.1:18080/calc.asmx?WSDL"), gws1->GetWSDL().GetString());
  EXPECT_EQ(L"Global", Caption(FrameWnd()));
  pageCommand(view->GetServicePage(), ID_EDIT_REDO);
  EXPECT_EQ(std::wstring(L"http://127.0.0.1:18080/orders.asmx?WSDL"), gws1->GetWSDL().GetString());
  EXPECT_EQ(L"Global *", Caption(FrameWnd()));

  // The data-object page: the bar follows the page; an Id the name check
  // refuses is said and put back; a good one renames the list's item.
  view->SetPage(kGlobalPageDataObject);
  vqtest::PumpFor(50);
  EXPECT_EQ(L"gdo1", shownName());
  {
    vqtest::MessageBoxAnswerer boxes(IDOK);
    edit(L"Id", L"9bad");
  }
  EXPECT_EQ(Texts({L"gdo1"}), ListTexts(view->GetDataObjectPage().GetList()));
  EXPECT_EQ(L"gdo1", value(L"Id"));
  edit(L"Id", L"gdoItems");
  EXPECT_EQ(Texts({L"gdoItems"}), ListTexts(view->GetDataObjectPage().GetList()));
  EXPECT_EQ(L"gdoItems", shownName());
  // Its contents through the contents editor's path: the plain dialog.
  std::wstring shown;
  vqtest::DialogDriver driver({L"#32770", L"Contents Edit"}, [&](HWND dlg) {
    auto* editor = dynamic_cast<CSciTE*>(CWnd::FromHandlePermanent(::GetDlgItem(dlg, IDC_CONTENTS_EDITOR)));
    if (editor) {
      CString text;
      editor->GetText(text);
      shown = (LPCWSTR)text;
      editor->SetText(L"<items><item code=\"1\"/><item code=\"2\"/></items>");
    }
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(dlg, IDOK));
  });
  CXTPPropertyGridItem* contents = bar.FindItemByCaption(L"Contents");
  ASSERT_NE(nullptr, contents);
  bar.SendMessage(XTPWM_PROPERTYGRID_NOTIFY, (WPARAM)TKPGN_INPLACEBUTTON, (LPARAM)contents);
  vqtest::PumpFor(100);
  ASSERT_TRUE(driver.Driven()) << "the Contents Edit dialog did not appear";
  EXPECT_NE(std::wstring::npos, shown.find(L"code=\"1\""));
  auto* gdo = (Qz_DataObject*)view->GetDataObjectPage().GetModel()->GetObject(0);
  ASSERT_NE(nullptr, gdo);
  EXPECT_NE(-1, gdo->GetContents().Find(L"code=\"2\""));
  // The contents edit is one step of its own: Undo leaves the rename.
  pageCommand(view->GetDataObjectPage(), ID_EDIT_UNDO);
  EXPECT_EQ(-1, gdo->GetContents().Find(L"code=\"2\""));
  EXPECT_EQ(Texts({L"gdoItems"}), ListTexts(view->GetDataObjectPage().GetList()));
  pageCommand(view->GetDataObjectPage(), ID_EDIT_REDO);
  EXPECT_NE(-1, gdo->GetContents().Find(L"code=\"2\""));
  // The bar shows the data object again once it is selected (screenshot).
  view->GetDataObjectPage().SelectObjectByName(L"gdoItems");
  vqtest::PumpFor(300);
  EXPECT_EQ(L"gdoItems", shownName());
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (fs::current_path() / L"global_document_propbar.png").wstring()));

  // The dataset page: the first dataset shown, its ServiceID typed.
  view->SetPage(kGlobalPageDataset);
  vqtest::PumpFor(50);
  EXPECT_EQ(L"gdsCodes", shownName());
  edit(L"ServiceID", L"Orders::list.asp");
  EXPECT_EQ(L"Orders::list.asp", value(L"ServiceID"));
  // The script page shows nothing in the bar.
  view->SetPage(kGlobalPageScript);
  vqtest::PumpFor(50);
  EXPECT_EQ(L"<nothing>", shownName());

  // Saved: the sections hold the bar's edits.
  g_pMainFrame->SendMessage(WM_COMMAND, ID_SAVE);
  vqtest::PumpFor(100);
  EXPECT_EQ(L"Global", Caption(FrameWnd()));
  const std::string saved = ReadBytes(StartXml());
  EXPECT_NE(std::string::npos, saved.find("<ServiceObject ID=\"gws1\" WSDL=\"http://127.0.0.1:18080/orders.asmx?WSDL\"/>"))
      << saved;
  Qz_XmlDOM doc(65001);
  ASSERT_TRUE(doc.LoadXML(saved.data(), (int)saved.size()));
  Qz_DOMElement* connect = doc.GetRootList().GetSafeItem(L"ConnectGroup");
  ASSERT_NE(nullptr, connect);
  EXPECT_EQ(Texts({L"gdoItems"}), SectionIds(connect, L"DataObjects"));
  const Qz_DOMElement* items = connect->GetChildElement(L"DataObjects")->GetChildElement(0);
  ASSERT_NE(nullptr, items);
  ASSERT_NE(nullptr, items->GetChildList());
  const Qz_DOMElement* item = items->GetChildList()->FindTagRecurs(L"items");
  ASSERT_NE(nullptr, item);
  EXPECT_EQ(2, item->GetChildElementCount());
  EXPECT_NE(std::string::npos, saved.find("ServiceID=\"Orders::list.asp\"")) << saved;
  // Closing the window leaves the bar bound to nothing.
  NxdGetGlobalFrame()->SendMessage(WM_CLOSE);
  vqtest::PumpFor(100);
  EXPECT_EQ(nullptr, bar.GetBoundView());
  EXPECT_EQ(nullptr, bar.GetCurrentObject());
}

// A value typed into the bar's open edit and not yet applied when the
// window is closed, or the project with it (Close All of its windows), is
// applied first: the close asks about it, and Cancel keeps the project and
// the window with the typed value.
TEST_F(GlobalDocumentBarTest, ClosingWithAnOpenEditInTheBarAsksAboutIt) {
  struct Case {
    const char* name;
    bool project;  // the project's close, else the window's own
    const wchar_t* typed;
  };
  const Case cases[] = {
      {"the window's close", false, L"http://127.0.0.1:18080/typed.asmx?WSDL"},
      {"the project's close", true, L"http://127.0.0.1:18080/project.asmx?WSDL"},
  };
  CBarProperty& bar = g_pMainFrame->GetPropertyBar();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGlobalView* view = OpenFromTree(49);  // "Global ServiceObjects"
    ASSERT_NE(nullptr, view);
    vqtest::PumpFor(100);
    ASSERT_NE(nullptr, bar.GetCurrentObject());
    CXTPPropertyGridItem* item = bar.FindItemByCaption(L"WSDL");
    ASSERT_NE(nullptr, item);
    bar.GetGrid().GetGridView().SelectItem(item, FALSE);
    CXTPPropertyGridInplaceEdit& edit = item->GetInplaceEdit();
    ASSERT_TRUE(edit.IsOpen());
    edit.SetFocus();
    edit.SetWindowText(c.typed);
    EXPECT_EQ(L"Global", Caption(FrameWnd()));
    ASSERT_FALSE(view->IsModified());
    {
      vqtest::MessageBoxAnswerer boxes(IDCANCEL);
      if (c.project) {
        EXPECT_EQ(0, Bar().CloseProject());
      } else {
        NxdGetGlobalFrame()->SendMessage(WM_CLOSE);
      }
      vqtest::PumpFor(100);
      EXPECT_EQ(1, boxes.Count());
    }
    EXPECT_EQ(record, Bar().GetCurrentProject());
    ASSERT_NE(nullptr, NxdGetGlobalFrame());
    EXPECT_EQ(L"Global *", Caption(FrameWnd()));
    auto* gws1 = (Qz_WebSvcObject*)view->GetServicePage().GetModel()->GetObject(0);
    ASSERT_NE(nullptr, gws1);
    EXPECT_EQ(std::wstring(c.typed), gws1->GetWSDL().GetString());
    TearDown();
  }
}

// An Id the Global window refuses (a digit first), typed into the bar and
// not yet applied, stops the window's close and the project's: nothing is
// asked (the refusal goes to the output window), and the window stays
// unmodified with the Id the object keeps.
TEST_F(GlobalDocumentBarTest, ClosingWithARefusedEditInTheBarStops) {
  CBarProperty& bar = g_pMainFrame->GetPropertyBar();
  for (bool project : {false, true}) {
    SCOPED_TRACE(project ? "the project's close" : "the window's close");
    CGlobalView* view = OpenFromTree(49);  // "Global ServiceObjects"
    ASSERT_NE(nullptr, view);
    vqtest::PumpFor(100);
    ASSERT_NE(nullptr, bar.GetCurrentObject());
    const std::wstring kept = bar.GetCurrentObject()->Name.GetString();
    CXTPPropertyGridItem* item = bar.FindItemByCaption(L"Id");
    ASSERT_NE(nullptr, item);
    bar.GetGrid().GetGridView().SelectItem(item, FALSE);
    CXTPPropertyGridInplaceEdit& edit = item->GetInplaceEdit();
    ASSERT_TRUE(edit.IsOpen());
    edit.SetFocus();
    edit.SetWindowText(L"1service");
    ASSERT_FALSE(view->IsModified());
    std::vector<vqtest::AnsweredBox> answered;
    {
      vqtest::MessageBoxAnswerer boxes(IDCANCEL);
      if (project) EXPECT_EQ(0, Bar().CloseProject());
      else NxdGetGlobalFrame()->SendMessage(WM_CLOSE);
      vqtest::PumpFor(100);
      answered = boxes.Answered();
    }
    EXPECT_TRUE(answered.empty()) << "nothing is asked";
    EXPECT_EQ(record, Bar().GetCurrentProject());
    ASSERT_NE(nullptr, NxdGetGlobalFrame()) << "the close went on past the refusal";
    EXPECT_EQ(L"Global", Caption(FrameWnd()));
    EXPECT_EQ(kept, std::wstring(bar.GetCurrentObject()->Name.GetString()));
    CXTPPropertyGridItem* shown = bar.FindItemByCaption(L"Id");
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ(kept, std::wstring((LPCWSTR)shown->GetValue()));
    TearDown();
  }
}

// However the window goes (its own close, or Close All), it leaves nothing
// behind: no Global frame, the bar and the edit slots bound to nothing,
// out of the open windows, and its hold on the Start XML released.
TEST_F(GlobalDocumentBarTest, ClosingTheWindowLeavesNoStateBehind) {
  struct Case {
    const char* name;
    bool closeAll;
  };
  for (const Case& c : {Case{"the window's close", false}, Case{"Close All", true}}) {
    SCOPED_TRACE(c.name);
    const int holds = record->GetHoldCount();
    CGlobalView* view = OpenFromTree(49);
    ASSERT_NE(nullptr, view);
    vqtest::PumpFor(100);
    CGlobalFrame* frame = NxdGetGlobalFrame();
    ASSERT_NE(nullptr, frame);
    ASSERT_EQ(static_cast<INxdPropertyBarHost*>(view), g_pMainFrame->GetPropertyBar().GetBoundView());
    EXPECT_EQ(holds + 1, record->GetHoldCount());
    if (c.closeAll) {
      EXPECT_EQ(1, g_pMainFrame->GetEditing().Windows().CloseAllDocuments());
    } else {
      frame->SendMessage(WM_CLOSE);
    }
    vqtest::PumpFor(100);
    EXPECT_EQ(nullptr, NxdGetGlobalFrame());
    EXPECT_EQ(nullptr, g_pMainFrame->GetPropertyBar().GetBoundView());
    EXPECT_EQ(nullptr, g_pMainFrame->GetEditing().Targets().m_globalFrame);
    const auto& open = g_pMainFrame->GetEditing().Windows().OpenFrames();
    EXPECT_EQ(open.end(), std::find(open.begin(), open.end(), static_cast<INxdDocFrame*>(frame)));
    EXPECT_EQ(holds, record->GetHoldCount());
  }
}

// A handler typed into a data object's event row in the bar is created in
// the Script page and bound. With the option to check event handlers, a
// save clears a binding whose function the script no longer has (and says
// so on the Message pane); without it the binding is saved as it is.
TEST_F(GlobalDocumentBarTest, TheEventCheckAtSaveClearsBindingsToMissingFunctions) {
  CBarProperty& bar = g_pMainFrame->GetPropertyBar();
  const int option = theApp.m_options.chkvent;
  struct Case {
    int check;
    bool kept;
  } cases[] = {{0, true}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    CGlobalView* view = OpenFromTree(47);  // "Global DataObjects"
    ASSERT_NE(nullptr, view);
    vqtest::PumpFor(100);
    ASSERT_EQ(static_cast<INxdPropertyBarHost*>(view), bar.GetBoundView());
    CString original;
    view->GetScriptPane().GetText(original);
    bar.SendMessage(WM_COMMAND, 32773);  // the events mode button
    vqtest::PumpFor(50);
    CXTPPropertyGridItem* loaded = bar.FindItemByCaption(L"OnLoadCompleted");
    ASSERT_NE(nullptr, loaded);
    loaded->SetValue(L"Items_Loaded");
    bar.SendMessage(XTPWM_PROPERTYGRID_NOTIFY, (WPARAM)XTP_PGN_ITEMVALUE_CHANGED, (LPARAM)loaded);
    vqtest::PumpFor(50);
    Qz_NxdCompItem* entry = view->GetDataObjectPage().GetModel()->GetEntry(0);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(std::wstring(L"Items_Loaded"), entry->GetEventFunction(L"OnLoadCompleted").GetString());
    EXPECT_EQ(kGlobalPageScript, view->GetPage());
    CString script;
    view->GetScriptPane().GetText(script);
    EXPECT_NE(-1, script.Find(L"function Items_Loaded(obj,nErrCode,strErrMsg)")) << (LPCWSTR)script;
    // The function goes again; the binding stays.
    view->GetScriptPane().SetText(original);
    theApp.m_options.chkvent = c.check;
    EXPECT_EQ(1, view->SaveGlobal());
    theApp.m_options.chkvent = option;
    const std::string saved = ReadBytes(StartXml());
    EXPECT_EQ(c.kept, saved.find("OnLoadCompleted=\"Items_Loaded\"") != std::string::npos) << saved;
    EXPECT_EQ(c.kept, !entry->GetEventFunction(L"OnLoadCompleted").IsEmpty());
    // Unbound again for the next case.
    if (c.kept) {
      view->SetPage(kGlobalPageDataObject);
      Qz_WString none;
      view->GetDataObjectPage().GetModel()->SelectOnly(0);
      view->GetDataObjectPage().GetModel()->SetSelectedEventFunction(L"OnLoadCompleted", none);
      ASSERT_EQ(1, view->SaveGlobal());
    }
    bar.SendMessage(WM_COMMAND, 32772);  // back to the sorted properties
    NxdGetGlobalFrame()->SendMessage(WM_CLOSE);
    vqtest::PumpFor(100);
  }
  EXPECT_EQ(std::string::npos, ReadBytes(StartXml()).find("Items_Loaded"));
}

// With the option to check event handlers, a save whose write fails keeps
// the bindings it would have cleared (and says nothing of them); once the
// file is free the save clears them and says so on the Message pane.
TEST_F(GlobalDocumentBarTest, AFailedSaveKeepsTheBindingsTheEventCheckWouldClear) {
  CGlobalView* view = OpenFromTree(47);  // "Global DataObjects"
  ASSERT_NE(nullptr, view);
  vqtest::PumpFor(100);
  NxdObjectPageModel* model = view->GetDataObjectPage().GetModel();
  ASSERT_GT(model->GetCount(), 0);
  model->SelectOnly(0);
  Qz_WString missing(L"No_Such_Handler");
  ASSERT_EQ(1, model->SetSelectedEventFunction(L"OnLoadCompleted", missing));
  Qz_NxdCompItem* entry = model->GetEntry(0);
  CBarMessage* output = g_pMainFrame->GetOutputBar();
  auto messages = [&] {
    CString text;
    output->GetPane(kPaneMessage)->GetText(text);
    return std::wstring(text.GetString());
  };
  output->ClearPane(output->GetPane(kPaneMessage));
  const int option = theApp.m_options.chkvent;
  theApp.m_options.chkvent = 1;
  record->LockStartXml();
  record->LockStartXml();
  {
    vqtest::MessageBoxAnswerer boxes(IDOK);
    EXPECT_EQ(0, view->SaveGlobal());
    EXPECT_EQ(1, boxes.Count());
  }
  EXPECT_EQ(std::wstring(L"No_Such_Handler"), entry->GetEventFunction(L"OnLoadCompleted").GetString());
  EXPECT_EQ(std::wstring::npos, messages().find(L"No_Such_Handler")) << messages();
  EXPECT_EQ(L"Global *", Caption(FrameWnd()));
  record->UnlockStartXml();
  record->UnlockStartXml();
  EXPECT_EQ(1, view->SaveGlobal());
  theApp.m_options.chkvent = option;
  EXPECT_TRUE(entry->GetEventFunction(L"OnLoadCompleted").IsEmpty());
  EXPECT_NE(std::wstring::npos, messages().find(L"No_Such_Handler")) << messages();
  EXPECT_EQ(std::string::npos, ReadBytes(StartXml()).find("No_Such_Handler"));
}

// The drag data a tree's drag carries: its text under the component format.
struct DragData {
  explicit DragData(const CString& text) {
    const size_t bytes = (text.GetLength() + 1) * sizeof(wchar_t);
    HGLOBAL global = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(::GlobalLock(global), text.GetString(), bytes);
    ::GlobalUnlock(global);
    source.CacheGlobalData(CNxdTreeView::DragFormat(), global);
    object.Attach(source.GetDataObject(), TRUE);
  }
  COleDataSource source;
  COleDataObject object;
};

// A registered web service dragged from the Web Service tree onto the
// Global document: accepted as a move on every page (refused while the
// window is read-only); dropped, it makes a service object of its name with
// the service's address as WSDL, in one undo step, shown in the property
// bar and saved; a global dataset dragged over a page other than Dataset
// is refused.
TEST_F(GlobalDocumentBarTest, ADroppedWebServiceMakesItsServiceObjectWithTheWsdl) {
  static Qz_DOMElement entry(QZ_NODE_EMPTY, L"WSDL");
  entry.AddAttrStr(L"Name", L"CalcService");
  entry.AddAttrStr(L"Url", L"http://127.0.0.1:18080/calc.asmx?WSDL");
  HTREEITEM registered = Bar().AddWebServiceItem(&entry);
  ASSERT_NE(nullptr, registered);
  CNxdTreeView* webTree = Bar().GetWebServiceTree();
  DragData service(webTree->MakeDragText(registered));
  DragData dataset(GlobalTree()->MakeDragText(GlobalTree()->FindItem(TVI_ROOT, 4, L"gdsCodes", FALSE)));

  CGlobalView* view = OpenFromTree(7);  // the script
  ASSERT_NE(nullptr, view);
  vqtest::PumpFor(100);
  const CPoint anywhere(40, 60);
  EXPECT_EQ(DROPEFFECT_MOVE, view->OnDragOver(&service.object, 0, anywhere));
  EXPECT_EQ(DROPEFFECT_NONE, view->OnDragOver(&dataset.object, 0, anywhere));
  view->SetPage(kGlobalPageDataset);
  EXPECT_EQ(DROPEFFECT_COPY, view->OnDragOver(&dataset.object, MK_CONTROL, anywhere));
  view->SetReadOnly(TRUE);
  EXPECT_EQ(DROPEFFECT_NONE, view->OnDragOver(&service.object, 0, anywhere));
  view->OnDrop(&service.object, DROPEFFECT_MOVE, anywhere);
  EXPECT_EQ(Texts({L"gws1"}), ListTexts(view->GetServicePage().GetList()));
  view->SetReadOnly(FALSE);

  view->OnDrop(&service.object, DROPEFFECT_MOVE, anywhere);
  vqtest::PumpFor(50);
  EXPECT_EQ(kGlobalPageService, view->GetPage());
  EXPECT_EQ(Texts({L"gws1", L"CalcService"}), ListTexts(view->GetServicePage().GetList()));
  NxdObjectPageModel* model = view->GetServicePage().GetModel();
  const int at = model->FindIndex(L"CalcService");
  ASSERT_GE(at, 0);
  EXPECT_EQ(std::wstring(L"http://127.0.0.1:18080/calc.asmx?WSDL"),
            ((Qz_WebSvcObject*)model->GetObject(at))->GetWSDL().GetString());
  EXPECT_EQ(L"Global *", Caption(FrameWnd()));
  CBarProperty& bar = g_pMainFrame->GetPropertyBar();
  ASSERT_NE(nullptr, bar.GetCurrentObject());
  EXPECT_EQ(std::wstring(L"CalcService"), bar.GetCurrentObject()->Name.GetString());
  // One step: Undo takes the object away with its address.
  ASSERT_TRUE(model->CanUndo());
  view->GetServicePage().Undo();
  EXPECT_EQ(Texts({L"gws1"}), ListTexts(view->GetServicePage().GetList()));
  view->GetServicePage().Redo();
  EXPECT_EQ(Texts({L"gws1", L"CalcService"}), ListTexts(view->GetServicePage().GetList()));
  ASSERT_EQ(1, view->SaveGlobal());
  EXPECT_NE(std::string::npos,
            ReadBytes(StartXml()).find("<ServiceObject ID=\"CalcService\" WSDL=\"http://127.0.0.1:18080/calc.asmx?WSDL\"/>"));
  NxdGetGlobalFrame()->SendMessage(WM_CLOSE);
  vqtest::PumpFor(100);
}

// The view and order chosen for one kind of list are that kind's: they
// reach the Global document's pages when it opens, Sort By Name stays
// while a page shows its list again (after an Add), and View > Small Icon
// on the data-object list leaves the service list and the settings of the
// other kinds as they were.
TEST_F(GlobalDocumentBarTest, EachKindOfListKeepsItsOwnViewAndOrder) {
  NxdDataListSettings& lists = g_pMainFrame->GetEditing().ListSettings();
  const NxdDataListSettings before = lists;
  lists.serviceBig = 0;
  lists.serviceByOrder = 0;
  auto style = [](CNxdObjectPage& page) { return page.GetList().GetStyle() & LVS_TYPEMASK; };
  CGlobalView* view = OpenFromTree(49);
  ASSERT_NE(nullptr, view);
  CNxdObjectPage& services = view->GetServicePage();
  CNxdObjectPage& dataObjects = view->GetDataObjectPage();
  EXPECT_EQ((DWORD)LVS_SMALLICON, style(services));
  EXPECT_EQ((DWORD)LVS_ICON, style(dataObjects));
  // The names in the page's order (of insertion), and sorted as By Name
  // sorts them (letter case counts: "S" before "g").
  auto inserted = [](CNxdObjectPage& page) {
    Texts out;
    for (int i = 0; i < page.GetModel()->GetCount(); ++i) out.push_back(page.GetModel()->GetEntry(i)->Name.GetString());
    return out;
  };
  auto sorted = [](Texts t) {
    std::sort(t.begin(), t.end());
    return t;
  };
  Click(services, kObjAdd);
  ASSERT_NE(inserted(services), sorted(inserted(services)));
  EXPECT_EQ(sorted(inserted(services)), ListTexts(services.GetList()));
  view->SetPage(kGlobalPageDataObject);
  Click(dataObjects, kObjAdd);
  ASSERT_NE(inserted(dataObjects), sorted(inserted(dataObjects)));
  EXPECT_EQ(inserted(dataObjects), ListTexts(dataObjects.GetList()));
  dataObjects.GetList().SetFocus();
  g_pMainFrame->SendMessage(WM_COMMAND, ID_SMALL_ICON);
  vqtest::PumpFor(50);
  EXPECT_EQ((DWORD)LVS_SMALLICON, style(dataObjects));
  EXPECT_EQ((DWORD)LVS_SMALLICON, style(services));
  EXPECT_EQ(0, lists.dataObjectBig);
  EXPECT_EQ(0, lists.serviceBig);
  EXPECT_EQ(before.datasetBig, lists.datasetBig);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_BY_NAME);
  vqtest::PumpFor(50);
  EXPECT_EQ(sorted(inserted(dataObjects)), ListTexts(dataObjects.GetList()));
  EXPECT_EQ(0, lists.dataObjectByOrder);
  EXPECT_EQ(before.datasetByOrder, lists.datasetByOrder);
  {
    vqtest::MessageBoxAnswerer boxes(IDNO);
    NxdGetGlobalFrame()->SendMessage(WM_CLOSE);
    vqtest::PumpFor(100);
  }
  lists = before;
}

// The Script page is an editor of the designer's: its bookmarks and
// breakpoints are kept in the project's session by the save and come back
// when the document opens again; "(" after a function of the script shows
// its parameters and ")" closes the tip; the editor's popup opens on the
// Script page and not on the Dataset page.
TEST_F(GlobalDocumentBarTest, TheScriptPageKeepsItsMarkersShowsTipsAndItsPopup) {
  CGlobalView* view = OpenFromTree(7);
  ASSERT_NE(nullptr, view);
  CSciTE& pane = view->GetScriptPane();
  pane.ClearBookmark();
  pane.ToggleLineMarker(2, MARKER_BOOKMARK, MASK_BOOKMARK);
  pane.ToggleBreakpoint(3);
  TypeIntoScript(pane, L"\r\n// marked\r\n");
  ASSERT_EQ(1, view->SaveGlobal());
  NxdGetGlobalFrame()->SendMessage(WM_CLOSE);
  vqtest::PumpFor(100);
  ASSERT_EQ(nullptr, NxdGetGlobalFrame());
  view = OpenFromTree(7);
  ASSERT_NE(nullptr, view);
  CString lines;
  EXPECT_EQ(1, NxdGetMarkerLines(view->GetScriptPane(), lines, MARKER_BOOKMARK));
  EXPECT_EQ(CString(L"2"), lines);
  EXPECT_EQ(1, NxdGetMarkerLines(view->GetScriptPane(), lines, MARKER_BREAKPOINT));
  EXPECT_EQ(CString(L"3"), lines);

  // Parameter Info inside a call of the script's function, then ")" typed.
  CSciTE& again = view->GetScriptPane();
  CString text;
  again.GetText(text);
  again.SetText(text + L"\r\nApp_OnLoad(1)");
  again.SetFocus();
  again.GotoPosition(again.GetLength() - 1);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_PARAMETER_INFO);
  EXPECT_NE(0, again.Send(2202 /*SCI_CALLTIPACTIVE*/));
  MSG typed{again.m_hWnd, WM_CHAR, L')', 0};
  EXPECT_FALSE(view->PreTranslateMessage(&typed)) << "the key still goes to the pane";
  EXPECT_EQ(0, again.Send(2202 /*SCI_CALLTIPACTIVE*/));

  // The popup: read while it is open, then closed with Escape.
  auto popup = [&] {
    bool open = false;
    UINT copyState = (UINT)-1;
    vqtest::CallLater(300, [&] {
      HWND window = vqtest::FindWindowBy({L"#32768"});
      HMENU menu = window ? (HMENU)::SendMessageW(window, MN_GETHMENU, 0, 0) : nullptr;
      open = menu != nullptr;
      if (menu) copyState = ::GetMenuState(menu, 57634, MF_BYCOMMAND);
      if (window) {
        ::PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
        ::PostMessageW(window, WM_KEYUP, VK_ESCAPE, 0xC0000000);
      }
    });
    POINT at = vqtest::ClientToScreenPt(view->m_hWnd, POINT{60, 80});
    view->SendMessage(WM_CONTEXTMENU, (WPARAM)view->m_hWnd, MAKELPARAM(at.x, at.y));
    vqtest::PumpFor(500);
    EXPECT_TRUE(!open || copyState != (UINT)-1) << "the editor's Copy is in the popup";
    return open;
  };
  EXPECT_TRUE(popup());
  view->SetPage(kGlobalPageDataset);
  EXPECT_FALSE(popup());
  {
    vqtest::MessageBoxAnswerer boxes(IDNO);
    NxdGetGlobalFrame()->SendMessage(WM_CLOSE);
    vqtest::PumpFor(100);
  }
}

// The property bar's object selector lists the Global document's objects
// ("id type"), follows an Add, a rename and a Delete on a page, and an
// entry chosen in it shows its page with the object selected.
TEST_F(GlobalDocumentBarTest, TheSelectorListsTheObjectsAndShowsTheChosenOnesPage) {
  CBarProperty& bar = g_pMainFrame->GetPropertyBar();
  CGlobalView* view = OpenFromTree(3);  // "Global Datasets"
  ASSERT_NE(nullptr, view);
  vqtest::PumpFor(100);
  Qz_PropCombo& selector = bar.GetSelector();
  auto has = [&](const wchar_t* text) { return selector.FindEntry(text) >= 0; };
  EXPECT_TRUE(has(L"gdsCodes Dataset"));
  EXPECT_TRUE(has(L"gws1 ServiceObject"));
  ASSERT_TRUE(has(L"gdoItems DataObject") || has(L"gdo1 DataObject"));
  const std::wstring dataObject = has(L"gdo1 DataObject") ? L"gdo1" : L"gdoItems";
  // Chosen in the selector: the DataObject page shows it.
  selector.SetCurSel(selector.FindEntry((dataObject + L" DataObject").c_str()));
  bar.SendMessage(WM_COMMAND, MAKEWPARAM(selector.GetDlgCtrlID(), CBN_SELENDOK), (LPARAM)selector.m_hWnd);
  vqtest::PumpFor(50);
  EXPECT_EQ(kGlobalPageDataObject, view->GetPage());
  ASSERT_NE(nullptr, bar.GetCurrentObject());
  EXPECT_EQ(dataObject, bar.GetCurrentObject()->Name.GetString());
  // An Add, a rename in the list and a Delete.
  CNxdObjectPage& page = view->GetDataObjectPage();
  Click(page, kObjAdd);
  EXPECT_TRUE(has(L"DataObject0 DataObject"));
  fwtest::RenameListItem(page.GetList(), L"DataObject0", L"doNew");
  const Texts renamed = ListTexts(page.GetList());
  ASSERT_NE(renamed.end(), std::find(renamed.begin(), renamed.end(), L"doNew"));
  EXPECT_FALSE(has(L"DataObject0 DataObject"));
  EXPECT_TRUE(has(L"doNew DataObject"));
  fwtest::SelectListItem(page.GetList(), L"doNew");
  Click(page, kObjDelete);
  EXPECT_FALSE(has(L"doNew DataObject"));
  // Closed: the selector is empty.
  {
    vqtest::MessageBoxAnswerer boxes(IDNO);
    NxdGetGlobalFrame()->SendMessage(WM_CLOSE);
    vqtest::PumpFor(100);
  }
  EXPECT_EQ(0, selector.GetCount());
}

// A form window's event lists offer the global script's functions, and a
// global handler is shown in the Global document.
TEST_F(GlobalDocumentTest, FormWindowsOfferTheGlobalScriptsFunctions) {
  Bar().TabControl().SetCurSel(kTreeApplications);
  CNxdTreeView* apps = Bar().GetApplicationsTree();
  HTREEITEM group = fwtest::FindChild(apps, TVI_ROOT, L"Main");
  CChildView* form = nullptr;
  {
    vqtest::MessageBoxAnswerer boxes(IDOK);
    form = fwtest::OpenFormItem(apps, group ? fwtest::FindChild(apps, group, L"main") : nullptr);
  }
  ASSERT_NE(nullptr, form);
  Qz_WStrList names;
  form->GetScriptFunctions(names);
  EXPECT_GE(names.Find(L"App_OnLoad", 0), 0);
  EXPECT_GE(names.Find(L"App_OnClosing", 0), 0);
  ASSERT_EQ(1, form->ShowGlobalFunction(L"App_OnClosing"));
  vqtest::PumpFor(100);
  CGlobalFrame* frame = NxdGetGlobalFrame();
  ASSERT_NE(nullptr, frame);
  CGlobalView* view = frame->GetGlobalView();
  EXPECT_EQ(kGlobalPageScript, view->GetPage());
  // The caret is in the function's body.
  CSciTE& pane = view->GetScriptPane();
  const long caret = pane.GetCurrentPosition();
  const long line = (long)pane.Send(2166 /*SCI_LINEFROMPOSITION*/, caret);
  const int length = (int)pane.Send(2350 /*SCI_LINELENGTH*/, line);
  std::string text(length + 1, '\0');
  pane.Send(2153 /*SCI_GETLINE*/, line, (LPARAM)&text[0]);
  EXPECT_NE(std::string::npos, text.find("App_OnClosing")) << text;
  EXPECT_EQ(0, form->ShowGlobalFunction(L"App_OnClos"));  // no such function
  g_pMainFrame->GetEditing().Windows().CloseAllDocuments();
}

}  // namespace
