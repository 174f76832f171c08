// Contents editing on a design page in a host window, the property bar
// bound to the host: a split component's Contents button runs the split
// contents editor (QzSplitCtse320U of the program folder) and its saved
// contents come back as one undo step; a component whose type has no editor
// gets the Contents Edit dialog; a type that is not a plain name loads
// nothing. The split and board classes are made by this program, which the
// component resolver finds as the module "QzSplit".
#include "NxdBarProperty.h"
#include "propbar_test_support.h"
#include "NxdDlgContentsEdit.h"
#include "NxdDlgContentsEditRes.h"
#include "NxdFormDlg.h"
#include "NxdTrackerCanvas.h"

#include "../demo/NxdPageHost.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "QzRegCompList.h"
#include "formdesign_test_support.h"

#include <VqTestSupport.h>
#include <gtest/gtest.h>

#include <qz/QzFrameObject.h>
#include <qz/QzGridWnd.h>
#include <qz/QzProject.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class CContentsTestApp : public CWinApp {
 public:
  CContentsTestApp() : CWinApp(L"NxdContentsTests") {}
};
CContentsTestApp theApp;

std::wstring W(const Qz_WString& s) { return std::wstring((const wchar_t*)s); }
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// A designer-drawn component that keeps its layout in a Contents row of the
// contents type (the bar shows it as a button).
class TestSplit : public Qz_Component {
  QZ_DECLARE_EXPR_TABLES()
 public:
  TestSplit() { SetComponentStyle(QZ_STYLE_TWO); }
};

_EXPR_OBJPROP_INFO kSplitProps[] = {
    QZ_COMMON_PROPS(TestSplit),
    QZ_PROP(TestSplit, Contents, &Qz_Component::get_Contents, &Qz_Component::set_Contents, QZ_VT_CONTENTS, L"",
            L"", L"Contents Property", QZ_CAT_MISC),
    QZ_PROP(TestSplit, Notes, &Qz_Component::get_UserData, &Qz_Component::set_UserData, QZ_VT_TEXT3, L"", L"",
            L"Notes Property", QZ_CAT_MISC),
};
_EXPR_OBJMETHOD_INFO kSplitMethods[] = {QZ_COMMON_METHODS(TestSplit)};
_EXPR_OBJEVENT_INFO kSplitEvents[] = {QZ_EVENT(QZ_EV_ONCLICK, OnClick, L"OnClick(obj,nX,nY)", 1)};
QZ_IMPLEMENT_EXPR_TABLES(TestSplit, kSplitProps, kSplitMethods, kSplitEvents)

void* MakeTestComponent(const wchar_t* className)
{
  if (!className) return nullptr;
  if (_wcsicmp(className, L"qzSplit") != 0 && _wcsicmp(className, L"qzBoard") != 0 &&
      _wcsicmp(className, L"qzProbe") != 0)
    return nullptr;
  return static_cast<Qz_Object*>(new TestSplit);
}

}  // namespace

// This program as the component module of the split and the board.
extern "C" __declspec(dllexport) void* CreateFrameObject(const wchar_t* name)
{
  return name && _wcsicmp(name, QZ_FRAME_PLATFORMCOMPONENT) == 0 ? MakeTestComponent(L"qzSplit") : nullptr;
}
extern "C" __declspec(dllexport) void FreeFrameObject(void* object) { delete static_cast<Qz_Object*>(object); }
extern "C" __declspec(dllexport) int GetFrameObjectVersion(void) { return QZ_FRAME_OBJECT_VERSION; }
extern "C" __declspec(dllexport) void* CreateComponentObject(const wchar_t* className)
{
  return MakeTestComponent(className);
}

namespace {

const wchar_t kStartXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?><Project><ConnectGroup><Container Version=\"1000\" Url=\"\">"
    L"<Component Id=\"Button\" Name=\"qzButton\" Version=\"1000\" Image=\"2\" Title=\"Button\" Width=\"104\" "
    L"Height=\"21\"/>"
    L"<Component Id=\"Split\" Name=\"qzSplit\" Module=\"QzSplit\" Version=\"1000\" Image=\"55\" Title=\"Split\" "
    L"Width=\"8\" Height=\"50\"/>"
    L"<Component Id=\"Board\" Name=\"qzBoard\" Module=\"QzSplit\" Version=\"1000\" Image=\"1\" Title=\"Board\" "
    L"Width=\"120\" Height=\"80\"/>"
    L"<Component Id=\"Probe\" Name=\"qzProbe\" Module=\"QzSplit\" Version=\"1000\" Image=\"1\" Title=\"Probe\" "
    L"Width=\"40\" Height=\"40\"/>"
    L"<Component Id=\"Grid\" Name=\"qzGrid\" Module=\"QzGrid\" Version=\"1000\" Image=\"1\" Title=\"Grid\" "
    L"Width=\"320\" Height=\"120\"/>"
    L"</Container></ConnectGroup></Project>";

const wchar_t kFormXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?><Window><Form Id=\"split\" Title=\"Split\" Width=\"480\" "
    L"Height=\"320\">"
    L"<Button Id=\"Button0\" Left=\"200\" Top=\"8\" Width=\"104\" Height=\"24\" Text=\"OK\"/>"
    L"<Split Id=\"Split0\" Left=\"100\" Top=\"8\" Width=\"8\" Height=\"200\"/>"
    L"<Board Id=\"Board0\" Left=\"200\" Top=\"100\" Width=\"120\" Height=\"80\"/>"
    L"<Probe Id=\"Probe0\" Left=\"20\" Top=\"240\" Width=\"40\" Height=\"40\"/>"
    L"</Form></Window>";

// A form with a grid of one format, drawn by the platform's grid component.
const wchar_t kGridFormXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?><Window><Form Id=\"grid\" Title=\"Grid\" Width=\"480\" "
    L"Height=\"320\">"
    L"<Grid Id=\"Grid0\" Left=\"20\" Top=\"20\" Width=\"300\" Height=\"100\"><Contents><format id=\"Default\">"
    L"<columns><col width=\"80\"/></columns><head><cell col=\"0\" text=\"Code\"/></head>"
    L"<body><cell col=\"0\" colid=\"CODE\"/></body></format></Contents></Grid>"
    L"</Form></Window>";

const wchar_t kOneLeft[] =
    L"<Contents><LeftOrTop><Bind CompID=\"Button0\" Offset=\"4\" BindType=\"Move\"/></LeftOrTop>"
    L"<RightOrBottom/></Contents>";

// The runtime global over the Start XML's component registry.
class ContentsGlobal : public Qz_PlatformGlobal {
 public:
  ContentsGlobal()
  {
    if (doc.LoadXML(kStartXml))
      if (Qz_DOMElement* root = doc.GetRootList().FindTagRecurs(L"ConnectGroup"))
        SetContainer(root->GetChildElement(L"Container"));
  }
  void OnSystemError(Qz_Result&) override {}
  Qz_XmlDOM doc;
};

// The page's host, which is also the view the bar is bound to and the
// canvas's host (its contents editor is the bar's).
class ContentsHost : public NxdPageHost, public INxdPropertyBarHost, public INxdCanvasHost {
 public:
  // These tests edit no script.
  void ReparseScript() override {}
  void ForgetScriptFunction(const wchar_t*) override {}
  void AppendHandler(const wchar_t*) override {}
  Qz_NxdCompList* GetObjectList() override { return &objects; }
  int SetObjectProperty(const wchar_t* name, Qz_WString& value, int onPage, int kind, int commit) override
  {
    changes.push_back(std::wstring(name) + L"=" + W(value));
    return NxdPageHost::SetObjectProperty(name, value, onPage, kind, commit);
  }
  HWND GetViewHwnd() override { return NxdPageHost::GetViewHwnd(); }
  int RecordPersistDataChange(const wchar_t*, const Qz_WString&) override { return 0; }
  Qz_Component* GetLiveForm() override { return page ? &page->GetMainForm() : nullptr; }
  Qz_AppGroup* GetAppGroup() override { return nullptr; }
  Qz_PlatformGlobal* GetRuntimeGlobal() override { return global; }
  void GetSelectedComponents(Qz_PtrList&) override {}
  void GetSelectedDatasets(Qz_PtrList&) override {}
  void ShowObjectInPage(Qz_NxdCompItem*) override {}
  Qz_WString GetObjectDescription(Qz_NxdCompItem*) override { return Qz_WString(); }
  void SetObjectDescription(Qz_NxdCompItem*, const wchar_t*) override {}
  int HasDescriptionStore() override { return 0; }
  BOOL GetDomainProject(Qz_WString&, UINT&) override { return FALSE; }
  void GetScriptFunctions(Qz_WStrList&) override {}
  int FindInSourcePage(const wchar_t*, int) override { return -1; }
  void ReloadDataset(int) override {}
  Qz_WString GetProjectCharset() override { return Qz_WString(L"utf-8"); }
  UINT GetFormCodePage() override { return 65001; }
  void CloseFindReplaceDialogs() override { ++findDialogsClosed; }
  int EditContents(Qz_NxdCompItem* entry, Qz_WString& text) override { return bar ? bar->EditContents(entry, text) : 0; }

  Qz_PlatformGlobal* global = nullptr;
  CBarProperty* bar = nullptr;
  std::vector<std::wstring> changes;
  int findDialogsClosed = 0;
};

std::wstring ProgramFolder() { return W(Qz_Module::GetProgramFolder()); }

std::wstring ProgramFile()
{
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  return p.substr(p.find_last_of(L"\\/") + 1);
}

// A copy of the split editor under another name or folder, removed again.
class Decoy {
 public:
  Decoy(const std::wstring& folder, const std::wstring& file) : folder_(folder), path_(folder + L"\\" + file)
  {
    made_ = CreateDirectoryW(folder.c_str(), nullptr) != 0;
    copied_ = CopyFileW((ProgramFolder() + L"QzSplitCtse320U.dll").c_str(), path_.c_str(), FALSE) != 0;
  }
  ~Decoy()
  {
    DeleteFileW(path_.c_str());
    if (made_) RemoveDirectoryW(folder_.c_str());
  }
  bool Copied() const { return copied_; }
  bool Mapped() const { return GetModuleHandleW(path_.c_str()) != nullptr; }

 private:
  std::wstring folder_, path_;
  bool made_ = false, copied_ = false;
};

class ContentsEditing : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // Dialog placements go to the tests' registry key.
    static bool keyed = false;
    if (!keyed) theApp.SetRegistryKey(L"VelquinTests");
    keyed = true;
    CSciTE::RegisterClasses();
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    GetPlatformGlobalMng()->Init((std::wstring(cwd) + L"\\tests\\testcomp").c_str());
    ASSERT_NE(nullptr, GetPlatformGlobalMng()->GetModuleCache()->Load(ProgramFolder().c_str(),
                                                                       ProgramFile().c_str(), L"QzSplit"));
    project.m_pGlobal = &global;
    group.m_pProject = &project;
    item.m_strName = L"split";
    item.m_pDoc = new Qz_XmlDOM(65001);
    ASSERT_TRUE(item.m_pDoc->LoadXML(formXml));
    registry.LoadFromStartXml(global.doc, L"start.xml");
    host.project = &project;
    host.registry = &registry;
    host.global = &global;
    window = fdtest::MakeHostWindow(L"Contents editing", 720, 480);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    page.reset(new Qz_NxdFormDlg);
    ASSERT_TRUE(host.OpenPage(*page, &item, window));
    page->LoadDesign(1);
    vqtest::PumpFor(50);

    ASSERT_TRUE(fdtest::MakeBarWindow(owner, bar, L"Properties", 740, 40, 300, 520));
    host.bar = &bar;
    ASSERT_EQ(1, bar.AttachFormView(&host, 1));
    if (formXml != kFormXml) return;
    split = host.objects.FindByPath(L"Split0");
    board = host.objects.FindByPath(L"Board0");
    ASSERT_NE(nullptr, split);
    ASSERT_NE(nullptr, board);
    ASSERT_NE(nullptr, split->GetWrapper());
    ASSERT_EQ(L"qzSplit", W(split->GetWrapper()->GetType()));
  }
  void TearDown() override
  {
    if (bar.m_hWnd) bar.DestroyWindow();
    if (owner.m_hWnd) owner.DestroyWindow();
    if (page && page->GetSafeHwnd()) page->DestroyWindow();
    page.reset();
    host.objects.RemoveAll();
    if (window) DestroyWindow(window);
    AfxDeleteTempMaps();
  }
  std::wstring Contents(Qz_NxdCompItem* e)
  {
    Qz_Variant v;
    if (!e || e->GetProperty(L"Contents", nullptr, v, 0) != 0) return L"?";
    return W(v.ToString());
  }
  void SetContents(Qz_NxdCompItem* e, const wchar_t* text)
  {
    ASSERT_EQ(0, e->SetProperty(L"Contents", nullptr, Qz_Variant(text), 0));
  }
  // The Contents button of the shown object.
  void PressContentsButton(Qz_NxdCompItem* e)
  {
    page->SelectObject(e);
    bar.SelectObject(e, 1);
    CXTPPropertyGridItem* contents = bar.FindItemByCaption(L"Contents");
    ASSERT_NE(nullptr, contents);
    ASSERT_EQ(QZ_VT_CONTENTS, NxdGridItemType(contents));
    bar.SendMessage(XTPWM_PROPERTYGRID_NOTIFY, (WPARAM)TKPGN_INPLACEBUTTON, (LPARAM)contents);
  }

  const wchar_t* formXml = kFormXml;
  ContentsGlobal global;
  ProjectRecord project;
  ProjectGroupItem group;
  ProjectFormItem item{&group};
  Qz_RegCompList registry;
  ContentsHost host;
  HWND window = nullptr;
  std::unique_ptr<Qz_NxdFormDlg> page;
  CWnd owner;
  CBarProperty bar;
  Qz_NxdCompItem* split = nullptr;
  Qz_NxdCompItem* board = nullptr;
};

// A dialog's control by id.
void Press(HWND dlg, int id)
{
  ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dlg, id));
  vqtest::PumpFor(40);
}

CSciTE* EditorOf(HWND dlg)
{
  CWnd* w = CWnd::FromHandlePermanent(::GetDlgItem(dlg, IDC_CONTENTS_EDITOR));
  return dynamic_cast<CSciTE*>(w);
}

std::wstring Trimmed(const std::wstring& s)
{
  const wchar_t* blanks = L" \t\r\n";
  size_t from = s.find_first_not_of(blanks);
  return from == std::wstring::npos ? std::wstring() : s.substr(from, s.find_last_not_of(blanks) + 1 - from);
}

int Count(const std::wstring& s, const wchar_t* part)
{
  int n = 0;
  for (size_t at = s.find(part); at != std::wstring::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

std::wstring EditorText(HWND dlg)
{
  CSciTE* editor = EditorOf(dlg);
  if (!editor) return L"<no editor>";
  CString text;
  editor->GetText(text);
  return std::wstring((LPCWSTR)text);
}

}  // namespace

// The split editor: its Save keeps a row added on the left; the contents
// come back into the component as one undo step of the page.
TEST_F(ContentsEditing, SplitContentsGoThroughTheSplitEditorAndBackAsOneUndoStep)
{
  SetContents(split, kOneLeft);
  std::vector<std::wstring> choices;
  HWND dialogOwner = nullptr;
  vqtest::DialogDriver driver({L"#32770", L"Contents Editor"}, [&](HWND dlg) {
    dialogOwner = ::GetWindow(dlg, GW_OWNER);
    Press(dlg, 1106);  // Add on the right
    // The new row offers the components of the bar's object list.
    CWnd* grid = CWnd::FromHandlePermanent(::GetDlgItem(dlg, 1003));
    if (grid && grid->IsKindOf(RUNTIME_CLASS(QzGridWnd))) {
      QzGridWnd* right = static_cast<QzGridWnd*>(grid);
      for (int i = 0; i < right->GetComboCount(1, 0); ++i) choices.push_back((LPCWSTR)right->GetComboString(1, 0, i));
    }
    Press(dlg, 3);     // Save
    Press(dlg, 2);     // Close
  });
  PressContentsButton(split);
  ASSERT_TRUE(driver.Driven()) << "the split editor did not appear";
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_EQ(owner.m_hWnd, dialogOwner);
  EXPECT_EQ((std::vector<std::wstring>{L"Board0", L"Button0", L"Probe0", L"Split0"}), choices);
  EXPECT_EQ(nullptr, ::GetModuleHandleW(L"QzSplitCtse320U.dll"));

  std::wstring saved = Contents(split);
  EXPECT_NE(std::wstring(kOneLeft), saved);
  EXPECT_EQ(2, Count(saved, L"<Bind ")) << Narrow(saved);
  EXPECT_EQ(1, Count(saved, L"BindType=\"Resize\"")) << Narrow(saved);
  EXPECT_EQ(1, Count(saved, L"CompID=\"Button0\"")) << Narrow(saved);
  ASSERT_EQ(1u, host.changes.size());
  EXPECT_EQ(L"Contents=" + saved, host.changes[0]);
  EXPECT_EQ(0, host.findDialogsClosed);

  ASSERT_TRUE(page->CanUndo());
  page->Undo();
  EXPECT_EQ(std::wstring(kOneLeft), Contents(split));
  page->Redo();
  EXPECT_EQ(saved, Contents(split));
}

// What an editor is handed: for a form view the runtime global, the live
// form, the bar's object list (as the dataset lookup too), the entry, the
// run flag 0, the bar's window, the component, the project's character set
// and the two fitting properties, the contents; for the Global document no
// form and no lookup list. Saved contents are applied each time.
TEST_F(ContentsEditing, EditorIsHandedTheRunBlockAndBasicProperties)
{
  Qz_NxdCompItem* probe = host.objects.FindByPath(L"Probe0");
  ASSERT_NE(nullptr, probe);
  SetContents(probe, L"<Contents/>");
  PressContentsButton(probe);
  EXPECT_EQ(L"<Probe Global=\"1\" Group=\"0\" Form=\"1\" Lookup=\"list\" Item=\"Probe0\" Flag=\"0\" Parent=\"1\" "
            L"Component=\"1\" Charset=\"utf-8\" Fit=\"11\" Had=\"<Contents/>\"/>",
            Contents(probe));

  host.changes.clear();
  SetContents(probe, L"");
  bar.AttachGlobalView(&host);
  PressContentsButton(probe);
  EXPECT_EQ(L"<Probe Global=\"1\" Group=\"0\" Form=\"0\" Lookup=\"0\" Item=\"Probe0\" Flag=\"0\" Parent=\"1\" "
            L"Component=\"1\" Charset=\"utf-8\" Fit=\"11\" Had=\"\"/>",
            Contents(probe));
  EXPECT_EQ(1u, host.changes.size());

  // Empty saved contents are stored as an empty Contents element.
  SetContents(probe, L"<Empty/>");
  PressContentsButton(probe);
  EXPECT_EQ(L"<Contents></Contents>", Contents(probe));
  EXPECT_EQ(nullptr, ::GetModuleHandleW(L"qzProbeCtse320U.dll"));
}

// Closing the split editor without saving changes nothing and records no step.
TEST_F(ContentsEditing, SplitEditorClosedWithoutSavingChangesNothing)
{
  SetContents(split, kOneLeft);
  vqtest::DialogDriver driver({L"#32770", L"Contents Editor"}, [&](HWND dlg) { Press(dlg, 2); });
  PressContentsButton(split);
  ASSERT_TRUE(driver.Driven());
  EXPECT_EQ(std::wstring(kOneLeft), Contents(split));
  EXPECT_TRUE(host.changes.empty());
  EXPECT_FALSE(page->CanUndo());
}

// A grid's contents go through the grid contents editor: a column added on
// its layout and saved reaches the grid and the form file as one undo step;
// Close without Save leaves both as they were.
// The form of a grid, whose class the platform's common component module
// makes.
class GridContentsEditing : public ContentsEditing {
 protected:
  void SetUp() override
  {
    formXml = kGridFormXml;
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    GetPlatformGlobalMng()->Init((std::wstring(cwd) + L"\\tests\\testcomp").c_str());
    Qz_ComponentModuleCache* cache = GetPlatformGlobalMng()->GetModuleCache();
    if (!cache->Find(L"QzGrid"))
      ASSERT_NE(nullptr, cache->Load((std::wstring(cwd) + L"\\tests\\testcomp").c_str(), L"DaDorIde320D.dll", L"QzGrid"));
    ContentsEditing::SetUp();
  }
};

TEST_F(GridContentsEditing, GridContentsGoThroughTheGridEditorAndBackAsOneUndoStep)
{
  Qz_NxdCompItem* grid = host.objects.FindByPath(L"Grid0");
  ASSERT_NE(nullptr, grid);
  ASSERT_NE(nullptr, grid->GetWrapper());
  const std::wstring before = Contents(grid);
  ASSERT_EQ(1, Count(before, L"<col ")) << Narrow(before);
  auto formXml = [&] {
    Qz_Buffer out;
    EXPECT_EQ(0u, page->GetMainForm().SaveFormXml(out, L"", 65001, 1).GetCode());
    return std::wstring(Qz_WString(out.GetData(), out.GetLength(), 65001).GetString());
  };
  const std::wstring formBefore = formXml();
  // The grid on the surface, drawn from its formats: the line below the
  // head runs under the one column (80 wide) and no further.
  auto pixel = [&](int x, int y) -> unsigned {
    HWND w = grid->GetComponent() ? grid->GetComponent()->GetHandle() : nullptr;
    if (!w || !::IsWindowVisible(w)) return 0xFFFFFFFFu;
    ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    vqtest::PumpFor(50);
    const POINT at = vqtest::ClientToScreenPt(w, POINT{x, y});
    const vqtest::ScreenImage img = vqtest::GrabScreen(RECT{at.x, at.y, at.x + 1, at.y + 1});
    return img.pixels.empty() ? 0xFFFFFFFFu : img.At(0, 0);
  };
  const unsigned line = pixel(40, 20);
  ASSERT_NE(0xFFFFFFFFu, line);
  ASSERT_NE(line, pixel(120, 20));

  vqtest::DialogDriver closeOnly({L"#32770", L"Grid Contents Editor"}, [&](HWND dlg) {
    ::SendMessageW(::GetDlgItem(dlg, 1104), WM_COMMAND, 32772, 0);  // Add Column
    vqtest::MessageBoxAnswerer no(IDNO);
    Press(dlg, 2);
    no.WaitForCount(1, 2000);
  });
  PressContentsButton(grid);
  ASSERT_TRUE(closeOnly.Driven()) << "the grid editor did not appear";
  EXPECT_EQ(before, Contents(grid));
  EXPECT_TRUE(host.changes.empty());
  EXPECT_FALSE(page->CanUndo());

  int layoutWidth = 0;
  vqtest::DialogDriver driver({L"#32770", L"Grid Contents Editor"}, [&](HWND dlg) {
    RECT r = {};
    ::GetWindowRect(::GetDlgItem(dlg, 1104), &r);
    layoutWidth = r.right - r.left;
    ::SendMessageW(::GetDlgItem(dlg, 1104), WM_COMMAND, 32772, 0);
    Press(dlg, 1008);  // Save
    Press(dlg, 2);     // Close
  });
  PressContentsButton(grid);
  ASSERT_TRUE(driver.Driven());
  EXPECT_FALSE(driver.TimedOut());
  // Fitted to the grid's width of 300 (the bar asks for fitting).
  EXPECT_GE(layoutWidth, 300 + 88 - 2);
  EXPECT_EQ(nullptr, ::GetModuleHandleW(L"QzGridCtse320U.dll"));
  const std::wstring saved = Contents(grid);
  EXPECT_EQ(2, Count(saved, L"<col ")) << Narrow(saved);
  EXPECT_EQ(1, Count(saved, L"colid=\"CODE\"")) << Narrow(saved);
  // The grid on the design surface, drawn from its new contents.
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  vqtest::PumpFor(150);
  EXPECT_TRUE(vqtest::CaptureWindowPng(window, L"tests\\formdesign_grid_contents.png"));
  const std::wstring formAfter = formXml();
  EXPECT_EQ(Count(formBefore, L"<col ") + 1, Count(formAfter, L"<col ")) << Narrow(formAfter);
  // The form keeps its formats as it kept them: alone under "Contents".
  EXPECT_EQ(0, Count(formAfter, L"<contents")) << Narrow(formAfter);
  EXPECT_EQ(0u, saved.find(L"<format")) << Narrow(saved);
  // The grid draws the added column: the line runs under it too.
  EXPECT_EQ(line, pixel(120, 20));
  ASSERT_EQ(1u, host.changes.size());

  ASSERT_TRUE(page->CanUndo());
  page->Undo();
  EXPECT_EQ(before, Contents(grid));
  EXPECT_EQ(formBefore, formXml());
}

// The board has no editor module in the program folder (a copy of an editor
// under its module name in the current folder does not count): the Contents
// Edit dialog shows the trimmed text; OK without typing keeps everything,
// typed text is applied as one step, emptied text stores empty contents.
TEST_F(ContentsEditing, MissingEditorFallsBackToTheContentsEditDialog)
{
  wchar_t cwd[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, cwd);
  Decoy nearby(cwd, L"qzBoardCtse320U.dll");
  ASSERT_TRUE(nearby.Copied());
  const std::wstring original = L"  \r\n<Contents><Item/></Contents>\r\n\t";
  SetContents(board, original.c_str());

  struct Step {
    const wchar_t* typed;  // null: OK untouched; empty: all deleted
    std::wstring stored;
  } steps[] = {
      {nullptr, original},
      {L"<!--a-->", L"<!--a--><Contents><Item/></Contents>"},
      {L"", L"<Contents></Contents>"},
  };
  size_t undoSteps = 0;
  for (const Step& step : steps) {
    std::wstring shown;
    bool decoyMapped = true;
    vqtest::DialogDriver driver({L"#32770", L"Contents Edit"}, [&](HWND dlg) {
      shown = EditorText(dlg);
      decoyMapped = nearby.Mapped();
      CSciTE* editor = EditorOf(dlg);
      if (editor && step.typed) {
        editor->SetFocus();
        if (!*step.typed) {
          editor->SelectAll();
          vqtest::PostKey(editor->m_hWnd, VK_DELETE);
        } else {
          vqtest::PostChars(editor->m_hWnd, step.typed);
        }
        vqtest::PumpFor(80);
      }
      Press(dlg, IDOK);
    });
    const std::wstring before = Contents(board);
    PressContentsButton(board);
    ASSERT_TRUE(driver.Driven()) << "the Contents Edit dialog did not appear";
    EXPECT_FALSE(decoyMapped);
    EXPECT_EQ(Trimmed(before), shown);
    EXPECT_EQ(step.stored, Contents(board));
    if (step.typed) ++undoSteps;
    EXPECT_EQ(undoSteps, host.changes.size());
  }
  EXPECT_EQ(3, host.findDialogsClosed);
  page->Undo();
  EXPECT_EQ(L"<!--a--><Contents><Item/></Contents>", Contents(board));
  page->Undo();
  EXPECT_EQ(original, Contents(board));
}

// A type taken from the form's registry that is not a plain name never
// loads a module, even where a naive name would find one: the plain dialog
// opens instead.
TEST_F(ContentsEditing, TypeThatIsNoPlainNameLoadsNothing)
{
  const std::wstring tests = ProgramFolder();
  Decoy inSub(tests + L"sub", L"qzSplitCtse320U.dll");
  ASSERT_TRUE(inSub.Copied());
  Qz_ComponentWrapper* w = split->GetWrapper();
  const Qz_WString id = w->GetID(), module = w->GetModule(), style = w->GetStyle();
  for (const wchar_t* type : {L"sub\\qzSplit", L"sub/qzSplit", L"..\\tests\\qzSplit", L"..\\..\\bin\\tests\\qzSplit",
                              L".\\qzSplit", L"qzSplit.", L"qz Split", L"C:qzSplit", L""}) {
    w->Set(type, id, module, style);
    bool splitMapped = true, decoyMapped = true;
    vqtest::DialogDriver fallback({L"#32770", L"Contents Edit"}, [&](HWND dlg) {
      splitMapped = ::GetModuleHandleW(L"QzSplitCtse320U.dll") != nullptr;
      decoyMapped = inSub.Mapped();
      Press(dlg, IDCANCEL);
    });
    vqtest::DialogDriver editor({L"#32770", L"Contents Editor"}, [&](HWND dlg) { Press(dlg, 2); }, 3000);
    PressContentsButton(split);
    EXPECT_TRUE(fallback.Driven()) << Narrow(type);
    EXPECT_FALSE(editor.Driven()) << Narrow(type);
    EXPECT_FALSE(splitMapped) << Narrow(type);
    EXPECT_FALSE(decoyMapped) << Narrow(type);
  }
  w->Set(L"qzSplit", id, module, style);
  EXPECT_TRUE(host.changes.empty());
}

// A double click on the selected board on the design surface opens the same
// editor road; the typed text becomes its contents.
TEST_F(ContentsEditing, DoubleClickOnTheSurfaceEditsTheContents)
{
  SetContents(board, L"<Contents/>");
  page->SelectObject(board);
  HWND canvas = ::GetDlgItem(page->GetSafeHwnd(), NXD_ID_FORECANVAS);
  ASSERT_TRUE(::IsWindow(canvas));
  vqtest::DialogDriver driver({L"#32770", L"Contents Edit"}, [&](HWND dlg) {
    if (CSciTE* editor = EditorOf(dlg)) {
      editor->SetFocus();
      vqtest::PostChars(editor->m_hWnd, L"<!--b-->");
      vqtest::PumpFor(80);
    }
    Press(dlg, IDOK);
  });
  RECT r = board->GetDesignRect();
  POINT centre{(r.left + r.right) / 2 + 8, (r.top + r.bottom) / 2 + 8};
  vqtest::PostMouse(canvas, WM_LBUTTONDBLCLK, centre, MK_LBUTTON);
  vqtest::PostMouse(canvas, WM_LBUTTONUP, centre, 0);
  vqtest::PumpUntil([&] { return driver.Driven(); }, 5000);
  vqtest::PumpFor(100);
  ASSERT_TRUE(driver.Driven());
  EXPECT_EQ(L"<!--b--><Contents/>", Contents(board));
  ASSERT_TRUE(page->CanUndo());
  page->Undo();
  EXPECT_EQ(L"<Contents/>", Contents(board));
}

// A multi-line text row opens Text Edit on a double click of its row: the
// text as it stands, the typed text applied as one step.
TEST_F(ContentsEditing, MultiLineTextRowEditsInTextEdit)
{
  ASSERT_EQ(0, split->SetProperty(L"Notes", nullptr, Qz_Variant(L"  first\r\nsecond"), 0));
  page->SelectObject(split);
  bar.SelectObject(split, 1);
  CXTPPropertyGridItem* notes = bar.FindItemByCaption(L"Notes");
  ASSERT_NE(nullptr, notes);
  std::wstring shown;
  vqtest::DialogDriver driver({L"#32770", NXD_TEXT_EDIT_TITLE}, [&](HWND dlg) {
    shown = EditorText(dlg);
    if (CSciTE* editor = EditorOf(dlg)) {
      editor->SetFocus();
      vqtest::PostChars(editor->m_hWnd, L">");
      vqtest::PumpFor(80);
    }
    Press(dlg, IDOK);
  });
  bar.SendMessage(XTPWM_PROPERTYGRID_NOTIFY, (WPARAM)TKPGN_ROWDBLCLICK, (LPARAM)notes);
  ASSERT_TRUE(driver.Driven());
  EXPECT_EQ(L"  first\r\nsecond", shown);
  Qz_Variant v;
  ASSERT_EQ(0, split->GetProperty(L"Notes", nullptr, v, 0));
  EXPECT_EQ(L">  first\r\nsecond", W(v.ToString()));
  ASSERT_EQ(1u, host.changes.size());
  EXPECT_EQ(1, host.findDialogsClosed);
  page->Undo();
  ASSERT_EQ(0, split->GetProperty(L"Notes", nullptr, v, 0));
  EXPECT_EQ(L"  first\r\nsecond", W(v.ToString()));
}

// "Text Edit" shows a text as it stands; "Contents Edit" trims it.
TEST_F(ContentsEditing, TextEditKeepsLeadingBlanksContentsEditTrims)
{
  struct Case {
    const wchar_t* title;
    std::wstring shown;
  } cases[] = {{NXD_TEXT_EDIT_TITLE, L"  two words \t"}, {NXD_CONTENTS_EDIT_TITLE, L"two words"}};
  for (const Case& c : cases) {
    std::wstring shown;
    vqtest::DialogDriver driver({L"#32770", c.title}, [&](HWND dlg) {
      shown = EditorText(dlg);
      Press(dlg, IDOK);
    });
    Qz_WString text = L"  two words \t";
    EXPECT_EQ(IDCANCEL, bar.RunContentsDialog(text, c.title));
    EXPECT_TRUE(driver.Driven());
    EXPECT_EQ(c.shown, shown);
    EXPECT_EQ(L"  two words \t", W(text));
  }
}

// Growing the dialog stretches the editor and keeps OK and Cancel at the
// lower right; the next dialog opens where the last one was left.
TEST_F(ContentsEditing, DialogStretchesTheEditorAndKeepsItsPlace)
{
  auto rectOf = [](HWND w) {
    RECT r;
    ::GetWindowRect(w, &r);
    return r;
  };
  RECT editorBefore{}, editorAfter{}, okBefore{}, okAfter{}, left{};
  bool shot = false;
  {
    vqtest::DialogDriver driver({L"#32770", NXD_CONTENTS_EDIT_TITLE}, [&](HWND dlg) {
      ::SetWindowPos(dlg, nullptr, 60, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      editorBefore = rectOf(::GetDlgItem(dlg, IDC_CONTENTS_EDITOR));
      okBefore = rectOf(::GetDlgItem(dlg, IDOK));
      RECT d = rectOf(dlg);
      ::SetWindowPos(dlg, nullptr, 0, 0, d.right - d.left + 100, d.bottom - d.top + 40, SWP_NOMOVE | SWP_NOZORDER);
      vqtest::PumpFor(80);
      editorAfter = rectOf(::GetDlgItem(dlg, IDC_CONTENTS_EDITOR));
      okAfter = rectOf(::GetDlgItem(dlg, IDOK));
      ::RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      shot = vqtest::CaptureWindowPng(dlg, L"contents_edit.png");
      left = rectOf(dlg);
      Press(dlg, IDCANCEL);
    });
    Qz_WString text = kOneLeft;
    EXPECT_EQ(IDCANCEL, bar.RunContentsDialog(text, NXD_CONTENTS_EDIT_TITLE));
    ASSERT_TRUE(driver.Driven());
  }
  EXPECT_TRUE(shot);
  EXPECT_EQ(editorBefore.right - editorBefore.left + 100, editorAfter.right - editorAfter.left);
  EXPECT_EQ(editorBefore.bottom - editorBefore.top + 40, editorAfter.bottom - editorAfter.top);
  EXPECT_EQ(okBefore.left + 100, okAfter.left);
  EXPECT_EQ(okBefore.top + 40, okAfter.top);

  RECT reopened{};
  vqtest::DialogDriver again({L"#32770", NXD_TEXT_EDIT_TITLE}, [&](HWND dlg) {
    reopened = rectOf(dlg);
    Press(dlg, IDCANCEL);
  });
  Qz_WString text = L"x";
  bar.EditText(nullptr, text);
  ASSERT_TRUE(again.Driven());
  EXPECT_EQ(left.left, reopened.left);
  EXPECT_EQ(left.top, reopened.top);
  EXPECT_EQ(left.right - left.left, reopened.right - reopened.left);
}

// The TabPage element of a tab page's contents reaches the editor as a bare
// Contents element; other texts stay as they are.
TEST(TabPageContents, TabPageBecomesBareContents)
{
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {
      {L"<TabPage Id=\"p1\" Text=\"List\"><Edit Id=\"E\"/></TabPage>", L"<Contents>"},
      {L"<Root><tabpage Id=\"p\"/></Root>", L"<Root>"},
      {L"<Contents><Bind/></Contents>", nullptr},
      {L"not xml", nullptr},
      {L"", nullptr},
  };
  for (const Case& c : cases) {
    std::wstring got = W(NxdTabPageAsContents(Qz_WString(c.in), 65001));
    if (!c.out) {
      EXPECT_EQ(std::wstring(c.in), got);
      continue;
    }
    EXPECT_NE(std::wstring::npos, got.find(c.out)) << Narrow(got);
    EXPECT_EQ(1, Count(got, L"<Contents")) << Narrow(got);
    EXPECT_EQ(std::wstring::npos, got.find(L"Id=\"p")) << Narrow(got);
    EXPECT_EQ(std::wstring::npos, got.find(L"TabPage")) << Narrow(got);
    EXPECT_EQ(std::wstring::npos, got.find(L"tabpage")) << Narrow(got);
  }
}

// Two body cells merged in the grid editor, saved, then Undo in the
// designer: the form is written back byte for byte as before, and Redo
// gives the merged form again, either way the merge question is answered.
TEST_F(GridContentsEditing, MergeInTheGridEditorUndoneInTheDesignerGivesBackTheFormerBytes)
{
  Qz_NxdCompItem* grid = host.objects.FindByPath(L"Grid0");
  ASSERT_NE(nullptr, grid);
  auto formXml = [&] {
    Qz_Buffer out;
    EXPECT_EQ(0u, page->GetMainForm().SaveFormXml(out, L"", 65001, 1).GetCode());
    return std::wstring(Qz_WString(out.GetData(), out.GetLength(), 65001).GetString());
  };
  const wchar_t* original =
      L"<format id=\"Default\"><columns><col width=\"80\"/><col width=\"80\"/></columns>"
      L"<head><cell col=\"0\" text=\"Code\"/><cell col=\"1\" text=\"Name\"/></head>"
      L"<body><cell text=\"a\" col=\"0\" align=\"2\"/><cell colid=\"NAME\" col=\"1\" color=\"red\"/></body>"
      L"</format>";
  SetContents(grid, original);
  const std::wstring formBefore = formXml();
  ASSERT_NE(std::wstring::npos, formBefore.find(L"<cell text=\"a\" col=\"0\" align=\"2\"/>")) << Narrow(formBefore);
  for (int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer == IDYES ? "kept as sub cells" : "dropped");
    // The editor's accelerators and its Save button's state are its own
    // message loop's: the driver clicks the two body cells (below the
    // column header and the head row, the second with Ctrl held), presses
    // Ctrl+M and leaves the rest to that loop, Save and Close clicked once
    // Save is enabled and again disabled.
    auto centre = [](HWND w) {
      RECT r = {};
      ::GetWindowRect(w, &r);
      return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    vqtest::MessageBoxAnswerer reply(answer);
    HWND editor = nullptr;
    bool clicked = false;
    int polls = 0;
    std::function<void()> finish = [&] {
      if (!::IsWindow(editor)) return;
      HWND save = ::GetDlgItem(editor, 1008);
      if (++polls > 200) return Press(editor, 2);
      if (!clicked && ::IsWindowEnabled(save) && ::IsWindowEnabled(editor)) {
        vqtest::SendClick(centre(save));
        clicked = true;
      } else if (clicked && !::IsWindowEnabled(save)) {
        return vqtest::SendClick(centre(::GetDlgItem(editor, 2)));
      }
      vqtest::CallLater(20, finish);
    };
    vqtest::DialogDriver driver({L"#32770", L"Grid Contents Editor"}, [&](HWND dlg) {
      editor = dlg;
      HWND layout = ::GetDlgItem(dlg, 1104);
      ::SetForegroundWindow(dlg);
      vqtest::SendClick(vqtest::ClientToScreenPt(layout, POINT{60 + 40, 16 + 17 + 8}));
      vqtest::PumpUntil([&] { return ::GetFocus() == layout; }, 2000);
      INPUT ctrl = {};
      ctrl.type = INPUT_KEYBOARD;
      ctrl.ki.wVk = VK_CONTROL;
      ::SendInput(1, &ctrl, sizeof(INPUT));
      vqtest::SendClick(vqtest::ClientToScreenPt(layout, POINT{60 + 120, 16 + 17 + 8}));
      vqtest::PumpFor(80);
      ctrl.ki.dwFlags = KEYEVENTF_KEYUP;
      ::SendInput(1, &ctrl, sizeof(INPUT));
      vqtest::SendKey('M', false, true);
      vqtest::CallLater(20, finish);
    });
    PressContentsButton(grid);
    ASSERT_TRUE(driver.Driven());
    EXPECT_EQ(1, reply.Count()) << "the merge question";
    EXPECT_TRUE(clicked) << "Save was never enabled";
    const std::wstring merged = formXml();
    ASSERT_NE(formBefore, merged) << "the merge did not reach the form";
    EXPECT_NE(std::wstring::npos, merged.find(L"colspan=\"2\"")) << Narrow(merged);
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(page->CanUndo());
      page->Undo();
      EXPECT_EQ(formBefore, formXml()) << "undo " << round;
      ASSERT_TRUE(page->CanRedo());
      page->Redo();
      EXPECT_EQ(merged, formXml()) << "redo " << round;
    }
    page->Undo();
    ASSERT_EQ(formBefore, formXml());
  }
}
