// The form view's commands in the designer's real main frame, in the test's
// own process: the edit command states by page, Quick View and Debug Form
// starting a stand-in simulator (a real program that writes its command
// line beside it), saving that fails or is cancelled keeping the form
// modified, and the Tab verbs AddTab and DeleteTab with their undo.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <qz/QzPlatformUtil.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdSimulatorLaunch.h"
#include "NxdTreeView.h"
#include "model_test_util.h"
#include "resource.h"
#include "formwindow_test_support.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;

using fwtest::FindChild;
using shelltest::ReadBytes;

using fwtest::SimulatorRuns;

const char kTabsForm[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window>\n"
    "<Form Id=\"tabs\" Title=\"Tabs\" Left=\"0\" Top=\"0\" Width=\"400\" Height=\"300\">\n"
    "<MultiLineTab Id=\"MTab0\" Left=\"8\" Top=\"8\" Width=\"300\" Height=\"200\"><Contents>"
    "<TabPage Id=\"page1\" Text=\"One\"><Button Id=\"Button0\" Left=\"8\" Top=\"8\" Width=\"80\" Height=\"24\" "
    "Text=\"A\"/></TabPage>"
    "<TabPage Id=\"page2\" Text=\"Two\"><Button Id=\"Button1\" Left=\"8\" Top=\"8\" Width=\"80\" Height=\"24\" "
    "Text=\"B\"/></TabPage>"
    "</Contents></MultiLineTab>\n</Form>\n"
    "<Script><![CDATA[function tabs_OnLoad(obj) {\n}\n]]></Script>\n</Window>\n";

class ViewCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_viewcmds");
    const fs::path project = folder->path() / L"project";
    modeltest::CopyFixture(project);
    // The multi-line tab, which the test program itself makes.
    std::string start = ReadBytes(project / L"start.xml");
    const std::string anchor = "<Component Id=\"Tab\"";
    size_t at = start.find(anchor);
    ASSERT_NE(std::string::npos, at);
    start.insert(at, "<Component Id=\"MultiLineTab\" Name=\"qzMultiLineTab\" Module=\"QzMultiLineTab\" "
                     "Version=\"1000\" Image=\"12\" Title=\"MultiLine Tab\" Width=\"289\" Height=\"193\"/>\n\t\t");
    std::ofstream(project / L"start.xml", std::ios::binary) << start;
    std::ofstream(project / L"forms" / L"tabs.xml", std::ios::binary) << kTabsForm;
    fwtest::OpenProject(project / L"start.xml", L"ViewCommandsFixture", &record);
  }
  static void TearDownTestSuite() {
    g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  void SetUp() override {
    theApp.m_options.chkvent = 0;
    theApp.m_options.simulator = Stub().wstring();
    fs::remove(RunFile());
    std::ofstream(QuitFile()) << "quit";
  }
  static fs::path StubFolder() { return fs::current_path() / L"tests" / L"simulator_stub"; }
  static fs::path Stub() { return StubFolder() / L"VqSimulator320U.exe"; }
  static fs::path RunFile() { return StubFolder() / L"simulator_run.txt"; }
  static fs::path QuitFile() { return StubFolder() / L"simulator_quit.txt"; }
  static size_t RunCount() { return SimulatorRuns(RunFile()).size(); }

  static CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  static HTREEITEM FormNode(LPCWSTR name) {
    HTREEITEM group = FindChild(Tree(), TVI_ROOT, L"Main");
    return group ? FindChild(Tree(), group, name) : nullptr;
  }
  static ProjectFormItem* FormRecord(LPCWSTR name) {
    HTREEITEM item = FormNode(name);
    return item ? static_cast<ProjectFormItem*>(Tree()->GetItemObject(item)) : nullptr;
  }
  static fs::path FormFile(LPCWSTR name) {
    return folder->path() / L"project" / L"forms" / (std::wstring(name) + L".xml");
  }
  static CChildView* Open(LPCWSTR name) { return fwtest::OpenFormItem(Tree(), FormNode(name)); }
  static void Close(CChildView* view) { fwtest::CloseFormWindow(view); }
  static int SetFormTitle(CChildView* view, LPCWSTR title) {
    view->GetDesignPage_().ShowCurrentSelection();
    Qz_WString value(title);
    return view->SetObjectProperty(L"Title", value, 0, NXD_OBJ_FORM, 1);
  }
  static void Select(CChildView* view, LPCWSTR path) {
    Qz_NxdCompItem* entry = view->GetObjectList()->FindByPath(path);
    ASSERT_NE(nullptr, entry) << (const char*)CStringA(path);
    view->GetDesignPage_().SelectObject(entry);
  }
  static std::wstring MessagePane() {
    CString text;
    g_pMainFrame->GetOutputBar()->GetPane(kPaneMessage)->GetText(text);
    return std::wstring(text.GetString());
  }
  static std::wstring DebugPane() {
    CString text;
    g_pMainFrame->GetOutputBar()->GetPane(kPaneDebug)->GetText(text);
    return std::wstring(text.GetString());
  }
  static void ClearPanes() {
    CBarMessage* bar = g_pMainFrame->GetOutputBar();
    bar->ClearPane(bar->GetPane(kPaneMessage));
    bar->ClearPane(bar->GetPane(kPaneDebug));
  }
  // The run window's outer size for the fixture form (the project has a menu).
  static SIZE RunSize(int width, int height) {
    int dw = 0, dh = 0;
    GetCurrentClientAreaAdjust(1, 1, 1, &dw, &dh);
    return SIZE{width + dw, height + dh};
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
};
shelltest::TempFolder* ViewCommandsTest::folder = nullptr;
ProjectRecord* ViewCommandsTest::record = nullptr;

// Copy, Paste and Select All follow the page: the design selection and the
// component clipboard, the panes' selections, the data pages' lists.
TEST_F(ViewCommandsTest, EditCommandStatesFollowThePage) {
  CChildView* view = Open(L"main");
  ASSERT_NE(nullptr, view);
  // An empty clipboard to start with.
  ASSERT_TRUE(::OpenClipboard(g_pMainFrame->m_hWnd));
  ::EmptyClipboard();
  ::CloseClipboard();
  auto copyComponent = [&] {
    Select(view, L"Button0");
    view->GetDesignPage_().CopySelection();
    view->GetDesignPage_().ClearSelection();
  };
  auto putFormat = [&](LPCWSTR name) {
    ASSERT_TRUE(::OpenClipboard(g_pMainFrame->m_hWnd));
    ::EmptyClipboard();
    HGLOBAL data = ::GlobalAlloc(GMEM_MOVEABLE, 4);
    ::SetClipboardData(::RegisterClipboardFormatW(name), data);
    ::CloseClipboard();
  };
  auto selectText = [&](CSciTE& pane, BOOL some) { pane.SetSel(0, some ? 5 : 0); };
  struct Row {
    const char* what;
    int page;
    std::function<void()> setup;
    BOOL copy, paste, selectAll;
  } rows[] = {
      {"design, nothing selected, empty clipboard", kFormPageDesign, [] {}, FALSE, FALSE, TRUE},
      {"design, Button0 selected", kFormPageDesign, [&] { Select(view, L"Button0"); }, TRUE, FALSE, TRUE},
      {"design, a component copied", kFormPageDesign, copyComponent, FALSE, TRUE, TRUE},
      {"source, text selected", kFormPageSource, [&] { selectText(view->GetSourcePane(), TRUE); }, TRUE, FALSE, FALSE},
      {"source, no selection", kFormPageSource, [&] { selectText(view->GetSourcePane(), FALSE); }, FALSE, FALSE, FALSE},
      {"script, text selected", kFormPageScript, [&] { selectText(view->GetScriptPane(), TRUE); }, TRUE, FALSE, FALSE},
      {"dataset, dataset clipboard", kFormPageDataset, [&] { putFormat(L"_Nxd_Copy_Clip_Column_"); }, FALSE, TRUE,
       FALSE},
      {"data objects, data-object clipboard", kFormPageDataObject, [&] { putFormat(L"_Nxd_Copy_Clip_DataObject_"); },
       FALSE, TRUE, FALSE},
      {"service objects, data-object clipboard", kFormPageService, [] {}, FALSE, FALSE, FALSE},
      {"service objects, their clipboard", kFormPageService, [&] { putFormat(L"_Nxd_Copy_Clip_WebSvcObject_"); },
       FALSE, TRUE, FALSE},
  };
  for (Row& row : rows) {
    view->SetPage(row.page);
    ASSERT_EQ(row.page, view->GetCurrentPage()) << row.what;
    row.setup();
    EXPECT_EQ(row.copy, view->CanCopy()) << row.what;
    EXPECT_EQ(row.paste, view->CanPaste()) << row.what;
    EXPECT_EQ(row.selectAll, view->CanSelectAll()) << row.what;
  }
  // A list control with the focus on a data page: its selection and items.
  view->SetPage(kFormPageDataset);
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 100, 100), view, 4711));
  list.InsertColumn(0, L"Name");
  list.SetFocus();
  EXPECT_FALSE(view->CanSelectAll());
  list.InsertItem(0, L"one");
  EXPECT_TRUE(view->CanSelectAll());
  EXPECT_FALSE(view->CanCopy());
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_TRUE(view->CanCopy());
  list.DestroyWindow();
  view->SetPage(kFormPageDesign);
  Close(view);
}

// Ctrl+F6 through the main frame starts the simulator with the form's
// switches; a modified form is asked about first (Cancel starts nothing); a
// blank option runs the default program and a program that cannot start is
// reported.
TEST_F(ViewCommandsTest, QuickViewStartsTheSimulatorWithTheFormsSwitches) {
  CChildView* view = Open(L"main");
  ASSERT_NE(nullptr, view);
  g_pMainFrame->SendMessage(WM_COMMAND, 32032);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return RunCount() == 1; }, 10000));
  const SIZE run = RunSize(640, 400);
  CString expected;
  expected.Format(L"\"%s\" -k \"ViewCommandsFixture\" -x \"%s\" -Wd %d -Ht %d -i \"Main::main\" -Wd %d -Ht %d -Q %d",
                  Stub().wstring().c_str(), (LPCWSTR)record->m_strStartXml, record->m_nWorkWidth,
                  record->m_nWorkHeight, (int)run.cx, (int)run.cy, (int)(INT_PTR)g_pMainFrame->m_hWnd);
  if (!theApp.m_projectComponentFolder.empty())
    expected += (L" -C \"" + theApp.m_projectComponentFolder + L"\"").c_str();
  EXPECT_EQ(std::wstring(expected), SimulatorRuns(RunFile())[0]);

  // A blank option: the default program of the program folder.
  const std::wstring programFolder = theApp.m_programFolder;
  theApp.m_programFolder = StubFolder().wstring();
  theApp.m_options.simulator = L"  ";
  view->QuickView(nullptr);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return RunCount() == 2; }, 10000));
  EXPECT_EQ(0u, SimulatorRuns(RunFile())[1].find(L"\"" + StubFolder().wstring() + L"\\VqSimulator320U.EXE\" -k "));
  theApp.m_programFolder = programFolder;
  EXPECT_EQ(StubFolder().wstring() + L"\\VqSimulator320U.EXE", NxdSimulatorProgram(L" \t", StubFolder().wstring() + L"\\"));

  // A program that is not there: reported, nothing runs.
  ClearPanes();
  theApp.m_options.simulator = (StubFolder() / L"missing.exe").wstring();
  view->QuickView(nullptr);
  vqtest::PumpFor(300);
  EXPECT_EQ(2u, RunCount());
  EXPECT_EQ(0u, MessagePane().find(L"Execute Simulator: Fail - ")) << MessagePane();
  theApp.m_options.simulator = Stub().wstring();

  // Modified: the save question comes first; Cancel starts nothing.
  ASSERT_EQ(1, SetFormTitle(view, L"Unsaved"));
  {
    vqtest::MessageBoxAnswerer boxes(IDCANCEL);
    view->QuickView(L"other");
    EXPECT_EQ(1, boxes.Count());
  }
  vqtest::PumpFor(300);
  EXPECT_EQ(2u, RunCount());
  // No: the form is read again and the given form name runs.
  {
    vqtest::MessageBoxAnswerer boxes(IDNO);
    view->QuickView(L"other");
  }
  ASSERT_TRUE(vqtest::PumpUntil([&] { return RunCount() == 3; }, 10000));
  EXPECT_NE(std::wstring::npos, SimulatorRuns(RunFile())[2].find(L"-i \"Main::other\""));

  Close(view);
}

// F6 starts a debug run through the debugger link: the Debug pane names
// program and switches, the form is read only while the program runs, F6
// meanwhile starts nothing, and its end makes the form editable again.
TEST_F(ViewCommandsTest, DebugFormRunsTheFormReadOnlyUntilTheProgramEnds) {
  CChildView* view = Open(L"main");
  ASSERT_NE(nullptr, view);
  fs::remove(QuitFile());
  ClearPanes();
  vqtest::MessageBoxAnswerer noQuestion(IDCANCEL);
  g_pMainFrame->SendMessage(WM_COMMAND, 32098);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return RunCount() == 1; }, 10000));
  const SIZE run = RunSize(640, 400);
  CString args;
  args.Format(L"-K \"ViewCommandsFixture\" -X \"%s\" -I Main::main.xml -Wd %d -Ht %d",
              (LPCWSTR)record->m_strStartXml, (int)run.cx, (int)run.cy);
  // The debugger link starts it, its own switch in front.
  ASSERT_NE(nullptr, g_pMainFrame->GetDebug().GetControl());
  const std::wstring params = g_pMainFrame->GetDebug().GetControl()->GetStartParams().GetString();
  EXPECT_EQ(L"\"" + Stub().wstring() + L"\" " + params, SimulatorRuns(RunFile())[0]);
  EXPECT_EQ(0u, params.find(L"-D "));
  EXPECT_EQ(params.size() - args.GetLength(), params.rfind(std::wstring(args)));
  EXPECT_EQ(L"CreateDebugProcess: [" + Stub().wstring() + L", " + std::wstring(args) + L"]\n", DebugPane());
  EXPECT_EQ(500, g_pMainFrame->GetDebugRunState());
  EXPECT_TRUE(view->IsReadOnly());
  EXPECT_EQ(0, view->SaveForm());
  g_pMainFrame->SendMessage(WM_COMMAND, 32098);
  vqtest::PumpFor(500);
  EXPECT_EQ(1u, RunCount()) << "one run at a time";

  std::ofstream(QuitFile()) << "quit";
  ASSERT_TRUE(vqtest::PumpUntil([&] { return g_pMainFrame->GetDebugRunState() == 0; }, 10000));
  EXPECT_FALSE(view->IsReadOnly());

  // A program that cannot start leaves no run behind.
  theApp.m_options.simulator = (StubFolder() / L"missing.exe").wstring();
  g_pMainFrame->SendMessage(WM_COMMAND, 32098);
  EXPECT_EQ(0, g_pMainFrame->GetDebugRunState());
  EXPECT_FALSE(view->IsReadOnly());
  EXPECT_NE(std::wstring::npos, MessagePane().find(L"Execute Simulator: Fail - "));
  EXPECT_EQ(0, noQuestion.Count()) << "nothing was modified";
  Close(view);
}

// A save that does not happen keeps the form modified and says so: the
// event check cancelled (the file untouched), a read-only form; Yes in the
// check unbinds the unknown handler and saves. The Unicode warning does not
// stop the save.
TEST_F(ViewCommandsTest, FailedSaveStaysModifiedAndSaysSo) {
  CChildView* view = Open(L"main");
  ASSERT_NE(nullptr, view);
  const std::string onDisk = ReadBytes(FormFile(L"main"));
  Qz_NxdCompItem* button = view->GetObjectList()->FindByPath(L"Button0");
  ASSERT_NE(nullptr, button);
  ASSERT_EQ(0, button->SetEventFunction(L"OnClick", L"NoSuchHandler"));
  ASSERT_EQ(1, SetFormTitle(view, L"Checked"));
  theApp.m_options.chkvent = 1;
  ClearPanes();
  {
    vqtest::MessageBoxAnswerer boxes(IDCANCEL);
    EXPECT_EQ(0, view->SaveForm());
    ASSERT_EQ(1, boxes.Count());
    const std::wstring text = boxes.LastText();
    EXPECT_EQ(0u, text.find(L"Some of component's event attribute values are invalid or has errors.\nClear all "
                            L"the specified events ?\n\n"));
    EXPECT_NE(std::wstring::npos, text.find(L"Button0.OnClick  -  NoSuchHandler\n")) << text;
    EXPECT_EQ(std::wstring::npos, text.find(L"Edit0_OnChanged")) << "handlers in the script are fine";
  }
  EXPECT_EQ(onDisk, ReadBytes(FormFile(L"main")));
  EXPECT_TRUE(view->IsModified());
  EXPECT_EQ(CString(L"main *"), CString(view->GetChildFrame()->BuildCaption()));
  EXPECT_NE(std::wstring::npos, MessagePane().find(L"was not saved")) << MessagePane();

  // Read only: nothing written either.
  view->SetReadOnly(TRUE);
  EXPECT_EQ(0, view->SaveForm());
  view->SetReadOnly(FALSE);
  EXPECT_EQ(onDisk, ReadBytes(FormFile(L"main")));

  // A character the form's code page cannot hold: one warning, still saved;
  // Yes in the check unbinds the unknown handler.
  view->GetScriptPane().AppendText(0, L"\n// \x0E01\n");
  ClearPanes();
  {
    vqtest::MessageBoxAnswerer boxes(IDYES);
    EXPECT_EQ(1, view->SaveForm());
    EXPECT_EQ(1, boxes.Count());
  }
  EXPECT_FALSE(view->IsModified());
  const std::wstring messages = MessagePane();
  const std::wstring warning = L"Event script of this form contains characters in Unicode format.";
  ASSERT_NE(std::wstring::npos, messages.find(warning)) << messages;
  EXPECT_EQ(messages.find(warning), messages.rfind(warning));
  const std::string saved = ReadBytes(FormFile(L"main"));
  EXPECT_EQ(std::string::npos, saved.find("NoSuchHandler"));
  EXPECT_NE(std::string::npos, saved.find("Title=\"Checked\""));
  EXPECT_TRUE(button->GetEventFunction(L"OnClick").IsEmpty());
  Close(view);
}

// The verbs of a tab from the canvas popup's range: AddTab adds a page and
// its explorer node as one undo step; DeleteTab asks, Cancel keeps all, OK
// removes the page with its components, and undo brings both back.
TEST_F(ViewCommandsTest, TabVerbsAddAndDeletePagesWithUndo) {
  CChildView* view = Open(L"tabs");
  ASSERT_NE(nullptr, view);
  Qz_NxdFormDlg& page = view->GetDesignPage_();
  Qz_NxdCompItem* tab = view->GetObjectList()->FindByPath(L"MTab0");
  ASSERT_NE(nullptr, tab);
  ASSERT_STREQ(L"qzMultiLineTab", tab->GetWrapper()->GetType());
  ASSERT_NE(nullptr, view->GetObjectList()->FindByPath(L"MTab0::page2::Button1"));
  auto pages = [&] {
    Qz_Variant v;
    tab->GetProperty(L"TabCount", nullptr, v, 0);
    return v.ToString().ToInteger();
  };
  auto verbId = [&](LPCWSTR text) {
    Qz_NamedStrList verbs;
    tab->GetComponent()->GetCommandList(verbs);
    for (int i = 0; i < verbs.Count(); ++i)
      if (verbs.GetItem(i)->GetValue().CompareNoCase(text) == 0) return 56000 + verbs.GetItem(i)->GetName().ToInteger();
    return -1;
  };
  ASSERT_EQ(2, pages());
  page.SelectObject(tab);
  ASSERT_EQ(tab, view->GetObjectList()->FindByObject(page.GetFirstSelected()));

  view->SendMessage(WM_COMMAND, verbId(L"AddTab"));
  ASSERT_EQ(3, pages());
  EXPECT_TRUE(view->IsModified());
  Qz_Variant newId;
  NxdGetContainerPage(tab->GetComponent(), 2)->GetProperty(L"Id", nullptr, newId);
  HTREEITEM folder = Tree()->FindItem(FormNode(L"tabs"), 5, nullptr, FALSE);
  ASSERT_NE(nullptr, folder);
  HTREEITEM tabNode = FindChild(Tree(), folder, L"MTab0");
  ASSERT_NE(nullptr, tabNode);
  EXPECT_NE(nullptr, FindChild(Tree(), tabNode, newId.ToString()));
  ASSERT_TRUE(page.Undo());
  EXPECT_EQ(2, pages());
  EXPECT_FALSE(view->IsModified());

  // DeleteTab on the second page: Cancel keeps it and its button.
  Qz_WString two(L"1");
  ASSERT_EQ(0, tab->SetProperty(L"TabIndex", nullptr, Qz_Variant(two.GetString()), 0));
  tab = view->GetObjectList()->FindByPath(L"MTab0");
  page.SelectObject(tab);
  {
    vqtest::MessageBoxAnswerer boxes(IDCANCEL);
    view->SendMessage(WM_COMMAND, verbId(L"DeleteTab"));
    ASSERT_EQ(1, boxes.Count());
    EXPECT_EQ(L"Delete the selected tabpage [page2] ?", boxes.LastText());
  }
  EXPECT_EQ(2, pages());
  EXPECT_NE(nullptr, view->GetObjectList()->FindByPath(L"MTab0::page2::Button1"));
  {
    vqtest::MessageBoxAnswerer boxes(IDOK);
    view->SendMessage(WM_COMMAND, verbId(L"DeleteTab"));
    EXPECT_EQ(1, boxes.Count());
  }
  EXPECT_EQ(1, pages());
  EXPECT_EQ(nullptr, view->GetObjectList()->FindByPath(L"MTab0::page2::Button1"));
  EXPECT_NE(nullptr, view->GetObjectList()->FindByPath(L"MTab0::page1::Button0"));
  ASSERT_TRUE(page.Undo());
  EXPECT_EQ(2, pages());
  EXPECT_NE(nullptr, view->GetObjectList()->FindByPath(L"MTab0::page2::Button1"));
  Close(view);
}

// A 24-bit bitmap file of width x height.
void WriteBitmap(const fs::path& path, int width, int height) {
  const int stride = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + stride * height;
  std::string pixels(stride * height, '\x7f');
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  out << pixels;
}

// An explorer item chosen for an open form shows its object: a component on
// the design page, a function on the script page. Fit To Image sizes a
// component to its image file (relative to the form file) as undo steps.
TEST_F(ViewCommandsTest, ExplorerItemsAndFitToImageReachTheirPages) {
  CChildView* view = Open(L"main");
  ASSERT_NE(nullptr, view);
  vqtest::MessageBoxAnswerer noQuestion(IDCANCEL);
  HTREEITEM folder = Tree()->FindItem(FormNode(L"main"), 5, nullptr, FALSE);
  ASSERT_NE(nullptr, folder);
  HTREEITEM div = FindChild(Tree(), folder, L"Div0");
  HTREEITEM div1 = div ? FindChild(Tree(), div, L"Div1") : nullptr;
  HTREEITEM inner = div1 ? FindChild(Tree(), div1, L"Button0") : nullptr;
  ASSERT_NE(nullptr, inner);
  EXPECT_EQ(CString(L"Div0::Div1::Button0"), view->CollectComponentPath(inner));
  view->SetPage(kFormPageScript);
  view->ShowTreeItem(inner);
  EXPECT_EQ(kFormPageDesign, view->GetCurrentPage());
  EXPECT_EQ(view->GetObjectList()->FindByPath(L"Div0::Div1::Button0"),
            view->GetObjectList()->FindByObject(view->GetDesignPage_().GetFirstSelected()));
  HTREEITEM function = Tree()->FindItem(FormNode(L"main"), 10, L"Edit0_OnChanged", TRUE);
  ASSERT_NE(nullptr, function);
  view->ShowTreeItem(function);
  EXPECT_EQ(kFormPageScript, view->GetCurrentPage());
  CSciTE& script = view->GetScriptPane();
  // The caret in the function's body.
  CString body = script.GetLine(script.GetCurrentLine());
  body.TrimLeft();
  EXPECT_EQ(0, body.Find(L"if (strText")) << (const char*)CStringA(body);

  // Fit To Image: Button0's image file beside the form, 37 x 23 pixels.
  WriteBitmap(FormFile(L"main").parent_path() / L"pics" / L"box.bmp", 37, 23);
  Select(view, L"Button0");
  Qz_WString image(L"pics\\box.bmp");
  ASSERT_EQ(1, view->SetObjectProperty(L"ImageID", image, 0, NXD_OBJ_COMPONENT, 1));
  view->SendMessage(WM_COMMAND, 32160);
  Qz_NxdCompItem* button = view->GetObjectList()->FindByPath(L"Button0");
  auto size = [&](LPCWSTR name) {
    Qz_Variant v;
    button->GetProperty(name, nullptr, v, 0);
    return v.ToString().ToInteger();
  };
  EXPECT_EQ(37, size(L"Width"));
  EXPECT_EQ(23, size(L"Height"));
  view->GetDesignPage_().Undo();
  view->GetDesignPage_().Undo();
  EXPECT_EQ(104, size(L"Width"));
  EXPECT_EQ(24, size(L"Height"));
  // An image that is not there changes nothing.
  Qz_WString missing(L"pics\\none.bmp");
  ASSERT_EQ(1, view->SetObjectProperty(L"ImageID", missing, 0, NXD_OBJ_COMPONENT, 1));
  view->SendMessage(WM_COMMAND, 32160);
  EXPECT_EQ(104, size(L"Width"));
  EXPECT_EQ(0, noQuestion.Count());
  Close(view);
}

// GoTo Event: the i-th handler of the selected component, gone to on the
// script page by its whole name (a longer name before it is passed over).
TEST_F(ViewCommandsTest, GotoEventGoesToTheSelectedComponentsHandler) {
  CChildView* view = Open(L"main");
  ASSERT_NE(nullptr, view);
  CSciTE& script = view->GetScriptPane();
  CString text;
  script.GetText(text);
  script.SetText(L"// first\r\nfunction Edit0_OnChangedLater(obj)\r\n{\r\n}\r\n" + text);
  script.GotoPosition(script.GetLength());
  Select(view, L"Edit0");
  view->SendMessage(WM_COMMAND, 54000);
  EXPECT_EQ(kFormPageScript, view->GetCurrentPage());
  CString line = script.GetLine(script.GetCurrentLine() - 1);
  EXPECT_EQ(0, line.Find(L"function Edit0_OnChanged(")) << (const char*)CStringA(line);
  // Past the last handler nothing moves.
  script.GotoPosition(0);
  view->SendMessage(WM_COMMAND, 54001);
  EXPECT_EQ(0, script.GetCurrentPosition());
  vqtest::MessageBoxAnswerer boxes(IDNO);
  Close(view);
}

// A call tip closes as the typing passes its parentheses: ")" typed, the
// Right arrow after a ")", the Left arrow before a "(".
TEST_F(ViewCommandsTest, CallTipsCloseAtTheirParentheses) {
  CChildView* view = Open(L"main");
  ASSERT_NE(nullptr, view);
  view->SetPage(kFormPageScript);
  CSciTE& pane = view->GetScriptPane();
  pane.SetText(L"alert(a)\n");
  auto tipShown = [&] { return pane.Send(2202 /*SCI_CALLTIPACTIVE*/) != 0; };
  auto showTip = [&] {
    pane.Send(2200 /*SCI_CALLTIPSHOW*/, 0, (LPARAM) "alert(text)");
    return tipShown();
  };
  struct Row {
    const char* what;
    UINT message;
    WPARAM key;
    long caret;
    BOOL closes;
  } rows[] = {
      {"a letter", WM_CHAR, L'b', 7, FALSE},
      {"\")\" typed", WM_CHAR, L')', 7, TRUE},
      {"Right after the \")\"", WM_KEYDOWN, VK_RIGHT, 8, TRUE},
      {"Right inside", WM_KEYDOWN, VK_RIGHT, 6, FALSE},
      {"Left before the \"(\"", WM_KEYDOWN, VK_LEFT, 5, TRUE},
  };
  for (const Row& row : rows) {
    pane.SetSel(row.caret, row.caret);
    ASSERT_TRUE(showTip()) << row.what;
    MSG msg{pane.m_hWnd, row.message, row.key, 0};
    EXPECT_FALSE(view->PreTranslateMessage(&msg)) << row.what << ": the key still goes to the pane";
    EXPECT_EQ(!row.closes, tipShown()) << row.what;
    pane.Send(2201 /*SCI_CALLTIPCANCEL*/);
  }
  Close(view);
}

}  // namespace

namespace {

// The popup menu open now: the state of each command (-1 not in it, 0
// grayed, 1 enabled).
std::map<UINT, int> MenuStates(const std::vector<UINT>& ids) {
  std::map<UINT, int> states;
  HWND window = vqtest::FindWindowBy({L"#32768"});
  HMENU menu = window ? (HMENU)::SendMessageW(window, MN_GETHMENU, 0, 0) : nullptr;
  for (UINT id : ids) {
    UINT state = menu ? ::GetMenuState(menu, id, MF_BYCOMMAND) : (UINT)-1;
    states[id] = state == (UINT)-1 ? -1 : ((state & (MF_GRAYED | MF_DISABLED)) ? 0 : 1);
  }
  return states;
}

// Chooses the command of the open popup menu with the arrow keys (or closes
// the menu with Escape for 0).
void ChooseInMenu(UINT id) {
  HWND window = vqtest::FindWindowBy({L"#32768"});
  HMENU menu = window ? (HMENU)::SendMessageW(window, MN_GETHMENU, 0, 0) : nullptr;
  auto key = [&](UINT k) {
    ::PostMessageW(window, WM_KEYDOWN, k, 0);
    ::PostMessageW(window, WM_KEYUP, k, 0xC0000000);
  };
  int steps = 0;
  bool found = false;
  for (int i = 0, n = menu && id ? ::GetMenuItemCount(menu) : 0; i < n && !found; ++i) {
    if (::GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) continue;
    ++steps;
    found = ::GetMenuItemID(menu, i) == id;
  }
  if (!found) {
    key(VK_ESCAPE);
    return;
  }
  for (int i = 0; i < steps; ++i) key(VK_DOWN);
  key(VK_RETURN);
}

}  // namespace

// The design surface's context menu: its Edit, z-order and tab-order
// commands follow the selection and the clipboard through the main frame,
// and a chosen command runs on the form.
TEST_F(ViewCommandsTest, DesignSurfaceMenuFollowsTheSelectionAndRunsItsCommands) {
  CChildView* view = Open(L"main");
  ASSERT_NE(nullptr, view);
  ASSERT_TRUE(::OpenClipboard(g_pMainFrame->m_hWnd));
  ::EmptyClipboard();
  ::CloseClipboard();
  Qz_NxdFormDlg& page = view->GetDesignPage_();
  Qz_TrackerCanvas& canvas = page.GetTrackerCanvas();
  const std::vector<UINT> ids = {57634, 57635, 57637, 57642, 32052, 32059, 32060, 32031};
  // Opens the menu at the canvas, looks at it and chooses (0: none).
  auto menu = [&](UINT choose, const wchar_t* shot = nullptr) {
    std::map<UINT, int> states;
    vqtest::CallLater(300, [&] {
      states = MenuStates(ids);
      if (shot) vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (fs::current_path() / shot).wstring());
      ChooseInMenu(choose);
    });
    canvas.SetFocus();
    POINT at = vqtest::ClientToScreenPt(canvas.m_hWnd, POINT{30, 30});
    canvas.SendMessage(WM_CONTEXTMENU, (WPARAM)canvas.m_hWnd, MAKELPARAM(at.x, at.y));
    vqtest::PumpFor(200);
    return states;
  };
  auto formXml = [&] {
    Qz_Buffer xml;
    CString script;
    EXPECT_TRUE(view->BuildFormXml(xml, script));
    return std::string(xml.GetData(), xml.GetLength());
  };
  auto components = [&] { return view->GetObjectList()->Count(); };

  // Nothing selected: only Select All and Tab Order.
  page.ClearSelection();
  std::map<UINT, int> states = menu(0);
  EXPECT_EQ((std::map<UINT, int>{{57634, 0}, {57635, 0}, {57637, 0}, {57642, 1}, {32052, 0}, {32059, 0}, {32060, 0},
                                 {32031, 1}}),
            states);
  // A component selected: the commands on it are there.
  Select(view, L"Edit0");
  states = menu(0, L"design_surface_menu.png");
  for (UINT id : {57634, 57635, 57642, 32052, 32059, 32060}) EXPECT_EQ(1, states[id]) << id;
  EXPECT_EQ(0, states[57637]) << "nothing to paste yet";

  // Send To Back puts the edit before the button in the form.
  ASSERT_LT(formXml().find("Id=\"Button0\""), formXml().find("Id=\"Edit0\""));
  menu(32060);
  EXPECT_GT(formXml().find("Id=\"Button0\""), formXml().find("Id=\"Edit0\""));
  EXPECT_TRUE(view->IsModified());
  // Copy, then Paste is offered and adds a copy; Delete takes it away again.
  const int before = components();
  menu(57634);
  states = menu(57637);
  EXPECT_EQ(1, states[57637]);
  EXPECT_EQ(before + 1, components());
  menu(32052);
  EXPECT_EQ(before, components());
  // Select All takes every component of the form.
  page.ClearSelection();
  menu(57642);
  EXPECT_GT(page.GetSelectedCount(), 5);
  Close(view);
}

// The verbs and GoTo Event of the menu reach the form view through the
// main frame's route.
TEST_F(ViewCommandsTest, DesignSurfaceMenuVerbsReachTheView) {
  CChildView* view = Open(L"tabs");
  ASSERT_NE(nullptr, view);
  Qz_NxdFormDlg& page = view->GetDesignPage_();
  Qz_NxdCompItem* tab = view->GetObjectList()->FindByPath(L"MTab0");
  ASSERT_NE(nullptr, tab);
  UINT addTab = 0;
  Qz_NamedStrList verbs;
  tab->GetComponent()->GetCommandList(verbs);
  for (int i = 0; i < verbs.Count(); ++i)
    if (verbs.GetItem(i)->GetValue().CompareNoCase(L"AddTab") == 0) addTab = 56000 + verbs.GetItem(i)->GetName().ToInteger();
  ASSERT_NE(0u, addTab);
  auto pages = [&] {
    Qz_Variant v;
    tab->GetProperty(L"TabCount", nullptr, v, 0);
    return v.ToString().ToInteger();
  };
  ASSERT_EQ(2, pages());
  page.SelectObject(tab);
  Qz_TrackerCanvas& canvas = page.GetTrackerCanvas();
  std::map<UINT, int> states;
  vqtest::CallLater(300, [&] {
    states = MenuStates({addTab, 32117});
    ChooseInMenu(addTab);
  });
  canvas.SetFocus();
  POINT at = vqtest::ClientToScreenPt(canvas.m_hWnd, POINT{30, 30});
  canvas.SendMessage(WM_CONTEXTMENU, (WPARAM)canvas.m_hWnd, MAKELPARAM(at.x, at.y));
  vqtest::PumpFor(200);
  EXPECT_EQ(1, states[addTab]);
  EXPECT_EQ(3, pages()) << "the verb ran on the view";
  ASSERT_TRUE(page.Undo());
  Close(view);
}
