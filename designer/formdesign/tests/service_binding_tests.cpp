// A service dataset of the explorer's Data tree on a form's Dataset page,
// in the designer's real main frame (in the test's own process): the Data
// tree lists and lays out the fixture's gateway group against the
// business-service test server on 127.0.0.1 through the HTTP adaptor; the
// layout's "out1" dropped on the form's dataset "dsOrders" opens "Bind
// Business Service", whose ">>" and OK bind ServiceID, ServiceDSetID and
// the Contents of the chosen columns as one undo step; dropped on no
// dataset it makes a new one.
#include <gtest/gtest.h>
#include <VqTestSupport.h>

#include <BizSvcTestPeer.h>
#include <qz/QzHttpLib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdBindServiceDlg.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdGlobalDoc.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdSvcParamDlg.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "resource.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;
using fwtest::FindChild;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A control URL of the test server; answers its body.
std::string Control(LPCWSTR path, LPCWSTR method) {
  Qz_HttpSet http;
  http.GetSend().SetDefault();
  http.GetSend().ParseUrl(bizsvc::Base(path).c_str());
  if (http.HttpCall(method, 10) != QZ_HTTP_OK) return "";
  const Qz_Buffer& body = http.GetRecv().GetContents();
  return std::string(body.GetData(), body.GetLength());
}

class ServiceBinding : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_GT(bizsvc::Port(), 0) << "the test server did not start";
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    // The adaptor modules load from the designer's program folder, which is
    // the test program's.
    const fs::path programs = fs::path((LPCWSTR)theApp.m_programFolder.c_str());
    std::error_code ec;
    fs::copy_file(programs.parent_path() / L"WqAdaptHttp320U.dll", programs / L"WqAdaptHttp320U.dll",
                  fs::copy_options::overwrite_existing, ec);
    ASSERT_TRUE(fs::exists(programs / L"WqAdaptHttp320U.dll")) << ec.message();
    folder = new shelltest::TempFolder(L"nxd_servicebinding");
    const fs::path project = folder->path() / L"project";
    modeltest::CopyFixture(project);
    // The gateway group on the test server, in the code page the server reads.
    std::string start = ReadText(project / L"start.xml");
    const std::string jsp = "http://127.0.0.1:18080/svc/";
    start.replace(start.find(jsp), jsp.size(), "http://127.0.0.1:" + std::to_string(bizsvc::Port()) + "/jsp/");
    const std::string korean = "CodePage=\"949\" Language=\"ko\" Type=\"JSP\"";
    start.replace(start.find(korean), korean.size(), "CodePage=\"65001\" Language=\"ko\" Type=\"JSP\"");
    std::ofstream(project / L"start.xml", std::ios::binary | std::ios::trunc) << start;
    // The group's service list of an earlier session; its layout comes from the server.
    std::ofstream(programs / L"ServiceBindingFixture_Svc.xml", std::ios::binary | std::ios::trunc)
        << "<?xml version=\"1.0\"?>\n<DataGroups ProjectName=\"ServiceBindingFixture\">"
           "<DataGroup Id=\"Svc\" Type=\"JSP\"><Service Id=\"orders\"/><Service Id=\"echo\"/></DataGroup>"
           "</DataGroups>";
    fwtest::OpenProject(project / L"start.xml", L"ServiceBindingFixture", nullptr);
  }
  static void TearDownTestSuite() {
    if (g_pMainFrame) g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  void TearDown() override {
    vqtest::MessageBoxAnswerer boxes(IDNO);
    g_pMainFrame->GetEditing().Windows().CloseAllDocuments();
    vqtest::PumpFor(100);
  }
  static CBarProject& Bar() { return g_pMainFrame->GetProjectBar(); }
  static CNxdTreeView* Data() { return Bar().GetDataTree(); }
  // In the Execute Business Service dialog: the variables' names read (the
  // value "typed" put in the variable target), the input datasets' names
  // read (each followed by a space), then Execute clicked.
  static void ReadParamsAndExecute(HWND dialog, std::vector<std::wstring>& names, std::wstring& datasetsShown) {
    vqtest::PumpFor(100);
    auto* dlg = static_cast<CDlgSvcParam*>(CWnd::FromHandlePermanent(dialog));
    if (dlg) {
      QzGridWnd& grid = dlg->GetVariableGrid();
      for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount(); ++r) {
        names.push_back((LPCWSTR)grid.GetCellText(r, 0));
        if (grid.GetCellText(r, 0) == L"target") grid.SetCellText(r, 1, L"typed");
      }
      HWND combo = ::GetDlgItem(dialog, kSvcParamDatasets);
      for (int i = 0; i < (int)::SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
        wchar_t item[64] = L"";
        ::SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)item);
        datasetsShown += item;
        datasetsShown += L" ";
      }
    }
    ::SendMessageW(::GetDlgItem(dialog, kSvcParamExecute), BM_CLICK, 0, 0);
  }

  // A dataset item of the service's layout, which the server answers.
  static HTREEITEM LaidOutDataset(const wchar_t* id) {
    HTREEITEM group = Data()->FindItem(TVI_ROOT, 18, L"Svc", FALSE);
    EXPECT_NE(nullptr, group);
    if (!group) return nullptr;
    HTREEITEM service = Data()->FindItem(group, 19, L"orders", FALSE);
    EXPECT_NE(nullptr, service);
    if (!service) return nullptr;
    if (!Data()->FindItem(service, 4, id, FALSE)) EXPECT_EQ(1, Bar().LoadServiceLayout(service));
    return Data()->FindItem(service, 4, id, FALSE);
  }
  CChildView* OpenMain() {
    CNxdTreeView* apps = Bar().GetApplicationsTree();
    HTREEITEM group = FindChild(apps, TVI_ROOT, L"Main");
    vqtest::MessageBoxAnswerer boxes(IDOK);
    CChildView* view = fwtest::OpenFormItem(apps, group ? FindChild(apps, group, L"main") : nullptr);
    if (view) view->SetPage(kFormPageDataset);
    vqtest::PumpFor(100);
    return view;
  }
  // The dialog answered: ">>" (all columns) and OK, with the dataset id typed.
  static std::function<void(HWND)> AllColumnsAndOk(std::wstring* target, const wchar_t* id = nullptr) {
    return [target, id](HWND dialog) {
      vqtest::PumpFor(100);
      *target = vqtest::WindowText(::GetDlgItem(dialog, kBindSvcTarget));
      ::SendMessageW(::GetDlgItem(dialog, kBindSvcAddAll), BM_CLICK, 0, 0);
      if (id) ::SetWindowTextW(::GetDlgItem(dialog, kBindSvcDatasetId), id);
      vqtest::PumpFor(50);
      ::SendMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    };
  }
  static std::wstring Property(CChildView* view, const wchar_t* dataset, const wchar_t* name) {
    NxdDatasetModel* m = view->GetDatasetPage().GetModel();
    const int i = m->FindDatasetIndex(dataset);
    if (i < 0) return L"(no dataset)";
    Qz_Variant v;
    m->GetDataset(i)->GetProperty(name, nullptr, v);
    return v.ToString().GetString();
  }

  static shelltest::TempFolder* folder;
};
shelltest::TempFolder* ServiceBinding::folder = nullptr;

TEST_F(ServiceBinding, AServiceDatasetDroppedOnADatasetBindsItAsOneUndoStep) {
  HTREEITEM out1 = LaidOutDataset(L"out1");
  ASSERT_NE(nullptr, out1);
  CChildView* view = OpenMain();
  ASSERT_NE(nullptr, view);
  const std::wstring before = Property(view, L"dsOrders", L"Contents");
  Qz_Dataset layout;
  Qz_WString serviceId, serviceName;
  ASSERT_TRUE(CChildView::ServiceOfItem(Data(), out1, layout, serviceId, serviceName));
  EXPECT_EQ(std::wstring(L"Svc::orders.jsp"), serviceId.GetString());
  EXPECT_EQ(2, layout.GetColCount());
  std::wstring target;
  {
    vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"Bind Business Service"}, AllColumnsAndOk(&target),
                                20000);
    const int bound = view->BindServiceDataset(Data(), out1, L"dsOrders");
    EXPECT_TRUE(driver.Driven());
    ASSERT_EQ(1, bound);
  }
  EXPECT_EQ(L"Target: Svc::orders.jsp - out1", target);
  EXPECT_EQ(L"Svc::orders.jsp", Property(view, L"dsOrders", L"ServiceID"));
  EXPECT_EQ(L"out1", Property(view, L"dsOrders", L"ServiceDSetID"));
  // The columns of the server's layout: id (INT 10) and total (DECIMAL 18).
  const std::wstring contents = Property(view, L"dsOrders", L"Contents");
  EXPECT_NE(std::wstring::npos, contents.find(L"id=\"id\"")) << contents;
  EXPECT_NE(std::wstring::npos, contents.find(L"id=\"total\"")) << contents;
  EXPECT_EQ(std::wstring::npos, contents.find(L"PRICE")) << contents;
  EXPECT_TRUE(view->IsModified());
  // One step: Undo gives back the Contents and no service.
  view->GetDatasetPage().GetList().SetFocus();
  vqtest::PumpFor(20);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
  vqtest::PumpFor(100);
  EXPECT_EQ(before, Property(view, L"dsOrders", L"Contents"));
  EXPECT_EQ(L"", Property(view, L"dsOrders", L"ServiceID"));
  EXPECT_EQ(L"", Property(view, L"dsOrders", L"ServiceDSetID"));
}

// A service dataset of the Data tree dropped on the Global document's
// Dataset page, over a global dataset: "Bind Business Service" opens and
// OK binds the global dataset to the server's layout as one undo step.
TEST_F(ServiceBinding, DroppedOnTheGlobalDocumentsDatasetItBindsTheGlobalDataset) {
  HTREEITEM out1 = LaidOutDataset(L"out1");
  ASSERT_NE(nullptr, out1);
  CGlobalFrame* frame = NxdOpenGlobalWindow(Bar().GetCurrentProject());
  ASSERT_NE(nullptr, frame);
  CGlobalView* view = frame->GetGlobalView();
  ASSERT_NE(nullptr, view);
  view->SetPage(kGlobalPageDataset);
  vqtest::PumpFor(100);
  CListCtrl& list = view->GetDatasetPage().GetList();
  int at = -1;
  for (int i = 0; i < list.GetItemCount(); ++i)
    if (list.GetItemText(i, 0) == L"gdsCodes") at = i;
  ASSERT_GE(at, 0);
  CRect item;
  ASSERT_TRUE(list.GetItemRect(at, &item, LVIR_BOUNDS));
  CPoint point = item.CenterPoint();
  list.ClientToScreen(&point);
  view->ScreenToClient(&point);
  // The drag's data: the item's text under the component format.
  const CString text = Data()->MakeDragText(out1);
  const size_t bytes = (text.GetLength() + 1) * sizeof(wchar_t);
  HGLOBAL global = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  memcpy(::GlobalLock(global), text.GetString(), bytes);
  ::GlobalUnlock(global);
  COleDataSource source;
  source.CacheGlobalData(CNxdTreeView::DragFormat(), global);
  COleDataObject data;
  data.Attach(source.GetDataObject(), TRUE);
  EXPECT_EQ(DROPEFFECT_MOVE, view->OnDragOver(&data, 0, point));
  std::wstring target;
  {
    vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"Bind Business Service"}, AllColumnsAndOk(&target),
                                20000);
    view->OnDrop(&data, DROPEFFECT_MOVE, point);
    EXPECT_TRUE(driver.Driven());
  }
  EXPECT_EQ(L"Target: Svc::orders.jsp - out1", target);
  NxdDatasetModel* m = view->GetDatasetPage().GetModel();
  auto property = [&](const wchar_t* name) {
    const int i = m->FindDatasetIndex(L"gdsCodes");
    Qz_Variant v;
    if (i >= 0) m->GetDataset(i)->GetProperty(name, nullptr, v);
    return std::wstring(i < 0 ? L"(no dataset)" : v.ToString().GetString());
  };
  EXPECT_EQ(1, m->GetDatasetCount()) << "no new dataset: the one under the drop point is bound";
  EXPECT_EQ(L"Svc::orders.jsp", property(L"ServiceID"));
  EXPECT_EQ(L"out1", property(L"ServiceDSetID"));
  EXPECT_NE(std::wstring::npos, property(L"Contents").find(L"id=\"total\""));
  EXPECT_TRUE(view->IsModified());
  ASSERT_TRUE(m->Undo());
  EXPECT_EQ(L"", property(L"ServiceID"));
  EXPECT_FALSE(view->IsModified());
  vqtest::MessageBoxAnswerer boxes(IDNO);
  frame->SendMessage(WM_CLOSE);
  vqtest::PumpFor(100);
}

TEST_F(ServiceBinding, DroppedOnNoDatasetItMakesANewOne) {
  HTREEITEM in1 = LaidOutDataset(L"in1");
  ASSERT_NE(nullptr, in1);
  CChildView* view = OpenMain();
  ASSERT_NE(nullptr, view);
  const int count = view->GetDatasetPage().GetModel()->GetDatasetCount();
  std::wstring target;
  {
    vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"Bind Business Service"},
                                [&](HWND dialog) {
                                  vqtest::PumpFor(100);
                                  // Without a target a new dataset is made: the box is checked and off.
                                  EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(dialog, kBindSvcCreateNew));
                                  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, kBindSvcCreateNew)));
                                  AllColumnsAndOk(&target, L"dsOrders")(dialog);
                                },
                                20000);
    ASSERT_EQ(1, view->BindServiceDataset(Data(), in1, L""));
  }
  NxdDatasetModel* m = view->GetDatasetPage().GetModel();
  ASSERT_EQ(count + 1, m->GetDatasetCount());
  // The typed id is taken by the form: "_0".
  EXPECT_EQ(L"in1", Property(view, L"dsOrders_0", L"ServiceDSetID"));
  EXPECT_EQ(L"Svc::orders.jsp", Property(view, L"dsOrders_0", L"ServiceID"));
  view->GetDatasetPage().GetList().SetFocus();
  vqtest::PumpFor(20);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
  vqtest::PumpFor(100);
  EXPECT_EQ(count, m->GetDatasetCount());
}


// The designer's "Execute Business Service" on the layout the test server
// gives for a service: the layout's input variables (the one without an id
// left out) and its input datasets are shown, a typed value and both
// datasets come back as the request on Execute; Cancel hands back nothing.
TEST_F(ServiceBinding, TheExecutionDialogShowsTheLayoutsRequest) {
  const std::string layout = Control(L"/jsp/default_service?service_id=dbm_get_iolayout&target=orders", L"GET");
  ASSERT_NE(std::string::npos, layout.find("member_var")) << layout;
  std::wstring wide(layout.size() + 1, L'\0');
  wide.resize(::MultiByteToWideChar(CP_UTF8, 0, layout.data(), (int)layout.size(), &wide[0], (int)wide.size()));
  const CString text(wide.c_str());
  std::vector<std::wstring> names;
  std::wstring datasetsShown;
  Qz_VariableList vars;
  Qz_DatasetList datasets;
  {
    vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"Execute Business Service"},
                                [&](HWND dialog) { ReadParamsAndExecute(dialog, names, datasetsShown); },
                                20000);
    ASSERT_EQ(IDOK, g_pMainFrame->GetBarHost().RunServiceParamDialog(&Bar(), text, TRUE, vars, datasets));
    EXPECT_TRUE(driver.Driven());
  }
  EXPECT_EQ(std::vector<std::wstring>({L"target", L"gateway"}), names);
  EXPECT_EQ(L"in1 in2 ", datasetsShown);
  EXPECT_EQ(std::wstring(L"typed"), vars.GetSafeItem(L"target").ToString().GetString());
  EXPECT_EQ(std::wstring(L"JSP"), vars.GetSafeItem(L"gateway").ToString().GetString());
  EXPECT_EQ(2, datasets.Count());
  EXPECT_NE(nullptr, datasets.GetSafeItem(L"in1"));
  EXPECT_EQ(nullptr, datasets.GetSafeItem(L"out1"));
  Qz_VariableList none;
  Qz_DatasetList noSets;
  {
    vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"Execute Business Service"},
                                [](HWND dialog) { ::SendMessageW(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0); },
                                20000);
    EXPECT_EQ(IDCANCEL, g_pMainFrame->GetBarHost().RunServiceParamDialog(&Bar(), text, TRUE, none, noSets));
    EXPECT_TRUE(driver.Driven());
  }
  EXPECT_EQ(0, none.Count());
  EXPECT_EQ(0, noSets.Count());
}

// Execute Service on a gateway group's service, as the user runs it from the
// explorer: the dialog shows the variables and input datasets of the layout
// the server answers, Execute sends the typed value and the input datasets
// to the service itself, and the answer's datasets appear under "output".
TEST_F(ServiceBinding, ExecuteServiceRunsTheGatewayServiceWithTheDialogsRequest) {
  HTREEITEM group = Data()->FindItem(TVI_ROOT, 18, L"Svc", FALSE);
  ASSERT_NE(nullptr, group);
  HTREEITEM echo = Data()->FindItem(group, 19, L"echo", FALSE);
  ASSERT_NE(nullptr, echo);
  for (int i = 0; i < 8; ++i)
    if (Bar().GetTree(i) == Data()) Bar().SelectTab(i);
  ASSERT_EQ(Data(), Bar().GetCurrentTree());
  Data()->SelectSingleItem(echo, TRUE, TRUE);
  ASSERT_EQ(echo, Data()->GetSelectedItem());
  std::vector<std::wstring> names;
  std::wstring datasetsShown;
  {
    vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"Execute Business Service"},
                                [&](HWND dialog) { ReadParamsAndExecute(dialog, names, datasetsShown); },
                                20000);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_NXD_EXECUTE_SERVICE);
    EXPECT_TRUE(driver.Driven());
  }
  EXPECT_EQ(std::vector<std::wstring>({L"target", L"gateway"}), names);
  EXPECT_EQ(L"in1 in2 ", datasetsShown);
  const std::string sent = Control(L"/__last", L"GET");
  EXPECT_EQ(0u, sent.find("POST /jsp/echo.jsp")) << sent;
  EXPECT_NE(std::string::npos, sent.find(">typed<")) << sent;
  EXPECT_NE(std::string::npos, sent.find("\"in1\"")) << sent;
  EXPECT_NE(std::string::npos, sent.find("\"in2\"")) << sent;
  EXPECT_EQ(std::string::npos, sent.find("\"out1\"")) << sent;
  HTREEITEM output = Data()->FindItem(echo, 3, L"output", FALSE);
  ASSERT_NE(nullptr, output);
  EXPECT_NE(nullptr, Data()->FindItem(output, 4, L"in1", FALSE));
  EXPECT_NE(nullptr, Data()->FindItem(output, 4, L"in2", FALSE));
  EXPECT_EQ(nullptr, Data()->FindItem(output, 4, L"input", FALSE));
}

}  // namespace
