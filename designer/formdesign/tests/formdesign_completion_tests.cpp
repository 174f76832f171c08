// Script completion and parameter tips in the designer's real main frame, in
// the test's own process: a copy of the fixture project is open in the
// explorer. A script window (its file from the explorer) and the Script page
// of the fixture's main form in its form window (its objects, datasets and
// live form) get List Members and Parameter Info through their real editor
// panes, driven by messages that go through the program's pre-translation,
// as typed keys do.
#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include <Scintilla.h>

#include <filesystem>
#include <fstream>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdCompletion.h"
#include "NxdDlgInputFuncDesc.h"
#include "NxdDocumentWindows.h"
#include "NxdEditorView.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdScriptDoc.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "resource.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;

// The program with NXD_COMPLETION_ON_TABS runs the tab cases alone (a
// process keeps the first tab module it loads).
#ifndef NXD_COMPLETION_ON_TABS

int KindOf(NxdCompletion& c, const std::wstring& text);

// The plain rules, without windows.

TEST(CompletionRules, InsertionOfAChosenRow) {
  const struct {
    const wchar_t* row;
    int kind;
    const wchar_t* context;
    const wchar_t* typed;
    long anchor;
    const wchar_t* search;
    const wchar_t* insert;
    long position, caret;
    int tip;
  } cases[] = {
      // "ab" before the caret at 12, "c" typed into the open list: abc
      // becomes abcdef() with the caret between the parentheses.
      {L"abcdef(x)", 1, L"ab", L"abc", 11, L"abc", L"abcdef()", 10, 17, 1},
      // A property after the typed prefix: the caret right after the name.
      {L"abcdX", 2, L"ab", L"ab", 11, L"ab", L"abcdX", 10, 15, 0},
      // After "." (at 11) with "Bu" typed: ".Bu" becomes ".Button0".
      {L"Button0", 0, L".", L"Bu", 10, L".Bu", L".Button0", 9, 18, 0},
      // After "." with nothing typed.
      {L"Move(x,y)", 3, L".", L"", 10, L".", L".Move()", 9, 16, 1},
      // Nothing before the caret and nothing typed: the text goes in at
      // the caret (there is nothing to replace).
      {L"alert(str)", 1, L"", L"", 11, L"", L"alert()", 12, 18, 1},
  };
  for (const auto& c : cases) {
    NxdInsertion r = NxdComputeInsertion(c.row, c.kind, c.context, c.typed, c.anchor, NxdByteLength(c.context));
    EXPECT_EQ(r.search, c.search) << c.row;
    EXPECT_EQ(r.insert, c.insert) << c.row;
    EXPECT_EQ(r.position, c.position) << c.row;
    EXPECT_EQ(r.caret, c.caret) << c.row;
    EXPECT_EQ(r.showTip, c.tip) << c.row;
  }
}

TEST(CompletionRules, CommentsStringsWordsAndPrefixes) {
  const struct {
    const char* line;
    long column;
    int inside;
  } places[] = {
      {"a = ds.", 7, 0},        {"// ds.", 6, 1},           {"a = 1; // ds.", 13, 1},
      {"s = \"ds.", 8, 1},      {"s = \"x\" + ds.", 13, 0}, {"ds. // later", 3, 0},
  };
  for (const auto& p : places) EXPECT_EQ(NxdIsInCommentOrString(p.line, p.column), p.inside) << p.line;
  EXPECT_EQ(NxdTrimWord(L" ab\t"), L"ab");
  EXPECT_EQ(NxdTrimWord(L"   "), L"   ");
  EXPECT_TRUE(NxdPrefixMatch(L"FormatAmount(n)", L"forma"));
  EXPECT_TRUE(NxdPrefixMatch(L"x", L""));
  EXPECT_FALSE(NxdPrefixMatch(L"Fo", L"For"));
}

// A protocol of the Start XML by its Id: the module its Name gives offers
// its properties (not Id, Name or hidden ones), methods and functions.
class ProtocolContext : public INxdCompletionContext {
 public:
  Qz_PlatformGlobal* m_pGlobal = nullptr;
  Qz_ExprDataset m_module;
  std::wstring m_asked;
  int GetCompletionViewKind() override { return 7; }
  Qz_PlatformGlobal* GetCompletionGlobal() override { return m_pGlobal; }
  Qz_ExprObject* FindProtocolModuleByName(const wchar_t* name, const _EXPR_FUNC_INFO** funcs, int* count) override {
    static const _EXPR_FUNC_INFO kFuncs[] = {{L"send", 0, L"send(url)"}};
    m_asked = name;
    *funcs = kFuncs;
    *count = 1;
    return &m_module;
  }
};

TEST(CompletionSources, ProtocolMembersByTheStartXmlsId) {
  Qz_PlatformGlobal global((modeltest::FixtureFolder() / L"start.xml").wstring().c_str());
  ASSERT_EQ(0, global.LoadStartXml());
  ProtocolContext context;
  context.m_pGlobal = &global;
  NxdCompletion completion(&context);
  ASSERT_EQ(completion.AddProtocolMembers(L"HTTP", L""), 1);
  EXPECT_EQ(context.m_asked, L"QzHttpAdp320U");
  EXPECT_EQ(KindOf(completion, L"RowCount"), NXD_CAND_PROTOCOL_PROPERTY);
  EXPECT_LT(completion.Candidates().Find(L"Id"), 0);
  EXPECT_EQ(KindOf(completion, L"AddRow()"), NXD_CAND_PROTOCOL_METHOD);
  EXPECT_EQ(KindOf(completion, L"send(url)"), NXD_CAND_PROTOCOL_METHOD);
  completion.Candidates().Clear();
  EXPECT_EQ(completion.AddProtocolMembers(L"http", L"se"), 1);
  EXPECT_EQ(completion.Candidates().Count(), 3);  // SetColumn, SetRowPos and send
  EXPECT_EQ(completion.AddProtocolMembers(L"ftp", L""), 0);
  EXPECT_EQ(completion.GetProtocolFunctionTip(L"http", L"addrow"), L"AddRow()");
  EXPECT_EQ(completion.GetProtocolFunctionTip(L"http", L"SEND"), L"send(url)");
  EXPECT_EQ(completion.GetProtocolFunctionTip(L"ftp", L"send"), L"");
}

#endif  // NXD_COMPLETION_ON_TABS

// ---------------------------------------------------------------------------
// The real windows

// Pumps this thread's messages the way the program's loop does (each one
// offered to the windows' pre-translation first) until cond holds.
bool PumpApp(const std::function<bool()>& cond, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        ::PostQuitMessage((int)msg.wParam);
        return cond();
      }
      if (!AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
    }
    if (cond()) return true;
    if (::GetTickCount() - start >= timeoutMs) return cond();
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void Settle() { PumpApp([] { return false; }, 150); }

// A key as typed: its key-down to the window that has the focus (the
// translation makes the character).
[[maybe_unused]] void Type(WPARAM key) {
  HWND focus = ::GetFocus();
  ::PostMessageW(focus, WM_KEYDOWN, key, 1);
  ::PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
  Settle();
}

[[maybe_unused]] void TypeText(const std::wstring& text) {
  for (wchar_t c : text) {
    ::PostMessageW(::GetFocus(), WM_CHAR, c, 1);
    Settle();
  }
}

[[maybe_unused]] std::string PaneBytes(CSciTE& pane) { return NxdPaneBytes(pane, 0, pane.GetLength()); }

void PutText(CSciTE& pane, const std::wstring& text, bool modified) {
  pane.SetText(text.c_str());
  if (!modified) pane.SetSavePoint();
  pane.GotoPosition(pane.GetLength());
  pane.SetFocus();
}

[[maybe_unused]] std::vector<std::wstring> RowTexts(CListIntelligent& list) {
  std::vector<std::wstring> rows;
  for (int i = 0; list.m_hWnd && i < list.GetItemCount(); ++i) rows.push_back((LPCWSTR)list.GetItemText(i, 0));
  return rows;
}

int KindOf(NxdCompletion& c, const std::wstring& text) {
  int i = c.Candidates().Find(text);
  return i < 0 ? -1 : c.Candidates().At(i).kind;
}

class CompletionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
#ifdef NXD_COMPLETION_ON_TABS
    // The common-controls module's containers from the program folder (its
    // Tab registers the components of its pages).
    theApp.m_componentFolder = fs::current_path().wstring();
    GetPlatformGlobalMng()->Init(theApp.m_componentFolder.c_str());
#endif
    folder = new shelltest::TempFolder(L"nxd_completion");
    fs::path project = folder->path() / L"project";
    modeltest::CopyFixture(project);
    ASSERT_TRUE(fwtest::AddScriptGroup(project));
    std::string params;
    for (int i = 0; i < 30; ++i) params += (i ? ",parameter" : "parameter") + std::to_string(100 + i);
    Write(project / L"libs" / L"work.js",
          "function work(a, b)\r\n{\r\n}\r\nfunction abcdef(x)\r\n{\r\n}\r\nfunction longfn(" + params +
              ")\r\n{\r\n}\r\n");
    fwtest::OpenProject(project / L"start.xml", L"CompletionFixture", &record);
  }
  static void TearDownTestSuite() {
    CloseWindows();
    g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }

  static void Write(const fs::path& p, const std::string& bytes) { shelltest::WriteBytes(p, bytes); }
  static CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  static HTREEITEM Node(LPCWSTR group, LPCWSTR name) {
    HTREEITEM g = fwtest::FindChild(Tree(), TVI_ROOT, group);
    return g ? fwtest::FindChild(Tree(), g, name) : nullptr;
  }
  static void OpenNode(HTREEITEM node) {
    Tree()->GetTreeCtrl().SelectItem(node);
    vqtest::MessageBoxAnswerer boxes(IDNO);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_NXD_OPEN_ITEM);
    vqtest::PumpFor(200);
  }
  static const std::vector<INxdDocFrame*>& Frames() { return g_pMainFrame->GetEditing().Windows().OpenFrames(); }
  static CScriptView* ScriptView() {
    if (!scriptView) {
      HTREEITEM node = Node(L"Lib", L"work.js");
      if (!node) return nullptr;
      OpenNode(node);
      for (INxdDocFrame* f : Frames())
        if (auto* s = dynamic_cast<CScriptFrame*>(f)) scriptView = s->GetScriptView();
    }
    return scriptView;
  }
  // The main form's window from the explorer, on its Script page.
  static CChildView* FormView() {
    if (!formView) {
      HTREEITEM node = Node(L"Main", L"main");
      if (!node) return nullptr;
      OpenNode(node);
      ProjectFormItem* item = static_cast<ProjectFormItem*>(Tree()->GetItemObject(node));
      if (!item || !item->m_hOpenFrame) return nullptr;
      auto* frame = DYNAMIC_DOWNCAST(CChildFrame, CWnd::FromHandlePermanent(item->m_hOpenFrame));
      formView = frame ? frame->FindFormView() : nullptr;
    }
    if (formView) {
      if (auto* frame = formView->GetChildFrame()) frame->Activate();
      formView->SetPage(kFormPageScript);
      Settle();
    }
    return formView;
  }
  static void CloseWindows() {
    for (INxdDocFrame* f : std::vector<INxdDocFrame*>(Frames())) {
      vqtest::MessageBoxAnswerer boxes(IDNO);
      HWND hwnd = f->GetHwnd();
      ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
      vqtest::PumpUntil([&] { return !::IsWindow(hwnd); }, 3000);
    }
    scriptView = nullptr;
    formView = nullptr;
  }
  void TearDown() override {
    for (CNxdFormView* v : {(CNxdFormView*)scriptView, (CNxdFormView*)formView})
      if (v) v->HideCompletionList();
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
  static CScriptView* scriptView;
  static CChildView* formView;
};

shelltest::TempFolder* CompletionTest::folder = nullptr;
ProjectRecord* CompletionTest::record = nullptr;
CScriptView* CompletionTest::scriptView = nullptr;
CChildView* CompletionTest::formView = nullptr;

#ifdef NXD_COMPLETION_ON_TABS

// A Tab's pages whatever the prefix; a page's children and properties.
TEST_F(CompletionTest, TabPagesAndTheirChildren) {
  CChildView* view = FormView();
  ASSERT_NE(view, nullptr);
  const struct {
    const wchar_t* text;
    std::vector<std::wstring> present, absent;
  } cases[] = {
      {L"Tab0.", {L"tab1", L"tab2"}, {L"Static2", L"Edit2"}},
      {L"x = Tab0.zz", {L"tab1", L"tab2"}, {}},
      {L"Tab0.tab2.", {L"Edit2"}, {L"Static2", L"tab1"}},
      {L"Tab0.tab1.", {L"Static2"}, {L"Edit2"}},
  };
  for (const auto& c : cases) {
    PutText(view->GetScriptPane(), c.text, false);
    EXPECT_EQ(view->ShowMemberList(), 1) << c.text;
    for (const auto& p : c.present) EXPECT_EQ(KindOf(view->GetCompletion(), p), 0) << c.text << ": " << p;
    for (const auto& a : c.absent) EXPECT_LT(view->GetCompletion().Candidates().Find(a), 0) << c.text << ": " << a;
    view->HideCompletionList();
  }
  // The page's own properties come with its children.
  PutText(view->GetScriptPane(), L"Tab0.tab2.", false);
  ASSERT_EQ(view->ShowMemberList(), 1);
  int properties = 0;
  for (int i = 0; i < view->GetCompletion().Candidates().Count(); ++i)
    properties += view->GetCompletion().Candidates().At(i).kind == NXD_CAND_PROPERTY;
  EXPECT_GT(properties, 0);
}

#else

struct ContextCase {
  const wchar_t* name;
  bool formView;
  const wchar_t* text;  // the caret at its end
  bool modified;
  int shown;            // List Members showed the list
  std::vector<std::pair<std::wstring, int>> present;  // text and kind
  std::vector<std::wstring> absent;
};

// List Members in each context, on the real panes.
TEST_F(CompletionTest, CandidatesOfEachContext) {
  const std::vector<ContextCase> cases = {
      {L"form, nothing typed", true, L"", false, 1,
       {{L"alert(str)", 1}, {L"this", 0}, {L"Button0", 0}, {L"dsOrders", 0}, {L"Div0", 0},
        {L"Title", 6}, {L"Open(url)", 7}, {L"main_OnLoad(obj)", 1}},
       {L"Static1", L"Edit2"}},
      {L"script, nothing typed", false, L"", false, 1,
       {{L"alert(str)", 1}, {L"work(a,b)", 1}, {L"abcdef(x)", 1}},
       {L"this", L"Button0", L"dsOrders", L"Title", L"Open(url)"}},
      {L"a dataset's members", true, L"dsOrders.", false, 1,
       {{L"RowPosition", 4}, {L"RowCount", 4}}, {L"alert(str)", L"Button0"}},
      {L"a container's children", true, L"Div0.", false, 1,
       {{L"Static1", 0}, {L"Edit1", 0}, {L"Div1", 0}}, {L"Button0", L"Edit2"}},
      {L"a nested container through this", true, L"this.Div0.Div1.", false, 1,
       {{L"Button0", 0}}, {L"Static1"}},
      {L"this lists the form", true, L"this.", false, 1, {{L"Button0", 0}, {L"dsOrders", 0}}, {L"Static1"}},
      {L"a comment", true, L"// dsOrders.", false, 0, {}, {}},
      {L"a text", true, L"x = \"dsOrders.", false, 0, {}, {}},
      {L"a dataset member by prefix", true, L"dsOrders.Row", false, 1,
       {{L"RowPosition", 4}, {L"RowCount", 4}}, {L"ColCount"}},
      {L"a script function by prefix", true, L"x = Button0_On", false, 1,
       {{L"Button0_OnClick(obj,nX,nY)", 1}}, {L"alert(str)"}},
      {L"a built-in by prefix", false, L"x = to", false, 1,
       {{L"toString(v)", 1}, {L"toNumber(v)", 1}, {L"today()", 1}}, {L"trim(str)"}},
      {L"a global dataset", false, L"gdsCodes.", false, 1, {{L"RowCount", 4}}, {L"alert(str)"}},
      {L"an include of the modified text", false, L"#include \"Main::common\"\r\nx = Form", true, 1,
       {{L"FormatAmount(n)", 1}}, {}},
      {L"no include while unmodified", false, L"#include \"Main::common\"\r\nx = Form", false, 1,
       {{L"formatDate(date,fmt)", 1}}, {L"FormatAmount(n)"}},
  };
  ASSERT_NE(ScriptView(), nullptr);
  ASSERT_NE(FormView(), nullptr);
  for (const ContextCase& c : cases) {
    CNxdFormView* view = c.formView ? (CNxdFormView*)FormView() : (CNxdFormView*)ScriptView();
    PutText(view->GetScriptPane(), c.text, c.modified);
    EXPECT_EQ(view->ShowMemberList(), c.shown) << c.name;
    EXPECT_EQ((int)view->IsCompletionListVisible(), c.shown) << c.name;
    NxdCompletion& completion = view->GetCompletion();
    for (const auto& p : c.present) EXPECT_EQ(KindOf(completion, p.first), p.second) << c.name << ": " << p.first;
    for (const auto& a : c.absent) EXPECT_LT(completion.Candidates().Find(a), 0) << c.name << ": " << a;
    if (c.shown) {
      std::vector<std::wstring> rows = RowTexts(view->GetCompletionList());
      EXPECT_EQ((int)rows.size(), completion.Candidates().Count()) << c.name;
    }
    view->HideCompletionList();
  }
}

// Typing "." after a dataset's name lists its members (the "." is in the
// text by then); typing on filters the list, and Enter puts the row in.
TEST_F(CompletionTest, TypedDotListsTheObjectsMembers) {
  CChildView* view = FormView();
  ASSERT_NE(view, nullptr);
  PutText(view->GetScriptPane(), L"x = dsOrders", true);
  TypeText(L".");
  ASSERT_TRUE(view->IsCompletionListVisible());
  EXPECT_EQ(PaneBytes(view->GetScriptPane()), "x = dsOrders.");
  EXPECT_EQ(KindOf(view->GetCompletion(), L"RowCount"), 4);
  TypeText(L"RowC");
  EXPECT_EQ(view->GetTypedFilter(), L"RowC");
  ASSERT_TRUE(view->IsCompletionListVisible());
  fs::path screens = fs::current_path().parent_path() / L"screens";
  fs::create_directories(screens);
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (screens / L"completion_form_script.png").wstring()));
  Type(VK_RETURN);
  EXPECT_FALSE(view->IsCompletionListVisible());
  EXPECT_EQ(PaneBytes(view->GetScriptPane()), "x = dsOrders.RowCount");
  EXPECT_EQ(view->GetScriptPane().GetCurrentPosition(), view->GetScriptPane().GetLength());
  EXPECT_FALSE(view->GetScriptPane().Send(SCI_CALLTIPACTIVE));
}

// The completion belongs to the Script page: leaving it closes the list,
// and a "." typed into the script pane on another page opens none.
TEST_F(CompletionTest, ListOnlyOnTheScriptPage) {
  CChildView* view = FormView();
  ASSERT_NE(view, nullptr);
  PutText(view->GetScriptPane(), L"x = dsOrders", true);
  TypeText(L".");
  ASSERT_TRUE(view->IsCompletionListVisible());
  // Closed, not just out of sight: coming back shows no list.
  view->SetPage(kFormPageDesign);
  view->SetPage(kFormPageScript);
  EXPECT_FALSE(view->IsCompletionListVisible());
  view->SetPage(kFormPageDesign);
  ASSERT_EQ(view->GetCurrentPage(), kFormPageDesign);
  PutText(view->GetScriptPane(), L"x = dsOrders", true);
  ::PostMessageW(view->GetScriptPane().m_hWnd, WM_CHAR, L'.', 1);
  Settle();
  // Not even shown inside the hidden page.
  EXPECT_EQ(::GetWindowLongW(view->GetCompletionList().m_hWnd, GWL_STYLE) & WS_VISIBLE, 0);
  EXPECT_EQ(PaneBytes(view->GetScriptPane()), "x = dsOrders.");
  view->GetScriptPane().SetSavePoint();
}

// The main frame's script commands reach the form's Script page through
// the editor view base: Input Function Description stores the text that a
// click on the line then shows, Block Comment comments the line, List
// Members opens the list; on the Design page List Members does nothing.
TEST_F(CompletionTest, MainFrameScriptCommandsOnTheScriptPage) {
  CChildView* view = FormView();
  ASSERT_NE(view, nullptr);
  CSciTE& pane = view->GetScriptPane();
  PutText(pane, L"function shown(a, b)\r\n{\r\n}\r\n", false);
  pane.GotoPosition(3);
  {
    vqtest::DialogDriver driver({L"#32770", L"Input Function Description"}, [&](HWND dialog) {
      ::SetDlgItemTextW(dialog, 1064, L"Shows it.");
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    g_pMainFrame->SendMessage(WM_COMMAND, ID_FUNCTION_DESCRIPTION);
    EXPECT_TRUE(driver.Driven());
  }
  CString stored;
  EXPECT_TRUE(NxdFunctionDescriptions::Session().Get(view->GetFilePath(), L"shown(a, b)", stored));
  EXPECT_EQ(stored, CString(L"Shows it."));
  pane.Send(SCI_CALLTIPCANCEL);
  MSG up{pane.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5)};
  AfxPreTranslateMessage(&up);
  EXPECT_TRUE(pane.Send(SCI_CALLTIPACTIVE));
  pane.Send(SCI_CALLTIPCANCEL);

  g_pMainFrame->SendMessage(WM_COMMAND, ID_BLOCK_COMMENT);
  EXPECT_EQ(PaneBytes(pane).substr(0, 12), "// function ");

  PutText(pane, L"x = ", false);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_LIST_MEMBERS);
  EXPECT_TRUE(view->IsCompletionListVisible());
  view->SetPage(kFormPageDesign);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_LIST_MEMBERS);
  EXPECT_FALSE(view->IsCompletionListVisible());
}

// The example of choosing a callable: "ab" before the caret, "c" typed into
// the open list, the row abcdef(x) chosen.
TEST_F(CompletionTest, ChosenFunctionGetsParenthesesAndItsTip) {
  CScriptView* view = ScriptView();
  ASSERT_NE(view, nullptr);
  CSciTE& pane = view->GetScriptPane();
  PutText(pane, L"x = ab", false);
  ASSERT_EQ(view->ShowMemberList(), 1);
  TypeText(L"c");
  EXPECT_EQ(PaneBytes(pane), "x = abc");
  ASSERT_TRUE(view->IsCompletionListVisible());
  CListIntelligent& list = view->GetCompletionList();
  EXPECT_EQ(std::wstring((LPCWSTR)list.GetItemText(list.GetNextItem(-1, LVNI_SELECTED), 0)), L"abcdef(x)");
  Type(VK_RETURN);
  EXPECT_EQ(PaneBytes(pane), "x = abcdef()");
  EXPECT_EQ(pane.GetCurrentPosition(), 11);
  EXPECT_TRUE(pane.Send(SCI_CALLTIPACTIVE));
  // A typed ")" closes the tip.
  TypeText(L")");
  EXPECT_FALSE(pane.Send(SCI_CALLTIPACTIVE));
}

// Closing the list by typing: a character no row begins with, and
// Backspace with nothing typed.
TEST_F(CompletionTest, TypingClosesTheList) {
  CScriptView* view = ScriptView();
  ASSERT_NE(view, nullptr);
  CSciTE& pane = view->GetScriptPane();
  PutText(pane, L"x = ", false);
  ASSERT_EQ(view->ShowMemberList(), 1);
  TypeText(L"q");
  EXPECT_FALSE(view->IsCompletionListVisible());
  EXPECT_EQ(PaneBytes(pane), "x = q");
  PutText(pane, L"x = ", false);
  ASSERT_EQ(view->ShowMemberList(), 1);
  TypeText(L"\b");
  EXPECT_FALSE(view->IsCompletionListVisible());
  // Nothing before the caret and nothing typed: Enter puts the first row in
  // at the caret.
  PutText(pane, L"x = ", false);
  ASSERT_EQ(view->ShowMemberList(), 1);
  Type(VK_RETURN);
  EXPECT_EQ(PaneBytes(pane), "x = alert()");
  EXPECT_EQ(pane.GetCurrentPosition(), 10);
}

// The mouse: a double click on a row puts it in, a click outside the list
// closes it.
TEST_F(CompletionTest, MouseChoosesOrCloses) {
  CScriptView* view = ScriptView();
  ASSERT_NE(view, nullptr);
  CSciTE& pane = view->GetScriptPane();
  PutText(pane, L"x = wo", false);
  ASSERT_EQ(view->ShowMemberList(), 1);
  CListIntelligent& list = view->GetCompletionList();
  ASSERT_EQ(std::wstring((LPCWSTR)list.GetItemText(0, 0)), L"work(a,b)");
  CRect row;
  list.GetItemRect(0, &row, LVIR_BOUNDS);
  vqtest::PostMouse(list.m_hWnd, WM_LBUTTONDBLCLK, row.CenterPoint(), MK_LBUTTON);
  Settle();
  EXPECT_FALSE(view->IsCompletionListVisible());
  EXPECT_EQ(PaneBytes(pane), "x = work()");

  PutText(pane, L"x = wo", false);
  ASSERT_EQ(view->ShowMemberList(), 1);
  CRect paneRect;
  pane.GetClientRect(&paneRect);
  POINT corner = {paneRect.right - 5, paneRect.bottom - 5};
  MSG down{pane.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(corner.x, corner.y)};
  down.pt = vqtest::ClientToScreenPt(pane.m_hWnd, corner);
  AfxPreTranslateMessage(&down);
  EXPECT_FALSE(view->IsCompletionListVisible());
  EXPECT_EQ(PaneBytes(pane), "x = wo");
}

// Rows: a text of 300 characters shows its first 265; three rows give a
// list three rows tall (and a row for the scroll bar when they are wider
// than the list), twenty keep the height of 200 pixels.
TEST_F(CompletionTest, RowsAndListSize) {
  CScriptView* view = ScriptView();
  ASSERT_NE(view, nullptr);
  CSciTE& pane = view->GetScriptPane();
  PutText(pane, L"x = longf", false);
  ASSERT_EQ(view->ShowMemberList(), 1);
  std::vector<std::wstring> rows = RowTexts(view->GetCompletionList());
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_GE(view->GetCompletion().Candidates().At(0).text.size(), 300u);
  EXPECT_EQ(rows[0], view->GetCompletion().Candidates().At(0).text.substr(0, 265));
  view->HideCompletionList();

  CListIntelligent& list = view->GetCompletionList();
  PutText(pane, L"x = to", false);
  ASSERT_EQ(view->ShowMemberList(), 1);
  ASSERT_EQ(list.GetItemCount(), 3);
  CRect row, client;
  list.GetItemRect(0, &row, LVIR_BOUNDS);
  list.GetClientRect(&client);
  // Rows wider than the list (widest character of its font times the
  // longest text, "toString(v)") take one more row, for the scroll bar.
  int widest = 0;
  if (HDC dc = ::GetDC(list.m_hWnd)) {
    HGDIOBJ old = ::SelectObject(dc, (HFONT)list.SendMessage(WM_GETFONT));
    TEXTMETRICW tm{};
    if (::GetTextMetricsW(dc, &tm)) widest = tm.tmMaxCharWidth;
    ::SelectObject(dc, old);
    ::ReleaseDC(list.m_hWnd, dc);
  }
  ASSERT_GT(widest, 0);
  const int rowsShown = widest * 11 + 20 < 200 ? 3 : 4;
  EXPECT_GE(client.Height(), rowsShown * row.Height());
  EXPECT_LT(client.Height(), (rowsShown + 1) * row.Height());
  EXPECT_EQ(list.GetTopIndex(), 0);
  EXPECT_GE(list.GetCountPerPage(), 3);
  view->HideCompletionList();

  PutText(pane, L"", false);
  ASSERT_EQ(view->ShowMemberList(), 1);
  ASSERT_GE(list.GetItemCount(), 20);
  CRect window;
  list.GetWindowRect(&window);
  EXPECT_EQ(window.Height(), 200);
}

// Parameter Info inside a call of a script function of the document, and a
// call without its ")" after the caret.
TEST_F(CompletionTest, ParameterInfoShowsTheCallee) {
  CScriptView* view = ScriptView();
  ASSERT_NE(view, nullptr);
  CSciTE& pane = view->GetScriptPane();
  const struct {
    const wchar_t* text;
    long caretFromEnd;
    const wchar_t* tip;
  } cases[] = {
      {L"x = work(1, 2);", 2, L"work(a,b)"},
      {L"x = trim(work(1, 2));", 3, L"work(a,b)"},
      {L"x = trim(s) + y;", 6, L"trim(str)"},
      {L"x = work(1, 2", 0, nullptr},
      {L"x = 1; // work(1, 2)", 1, nullptr},
  };
  for (const auto& c : cases) {
    PutText(pane, c.text, false);
    pane.GotoPosition(pane.GetLength() - c.caretFromEnd);
    std::wstring tip;
    EXPECT_EQ(view->GetCompletion().FindParameterInfo(pane, tip), c.tip ? 1 : 0) << c.text;
    if (c.tip) {
      EXPECT_EQ(tip, c.tip) << c.text;
    }
    pane.Send(SCI_CALLTIPCANCEL);
    EXPECT_EQ(view->ShowParameterInfo(), 1);
    EXPECT_EQ(pane.Send(SCI_CALLTIPACTIVE) != 0, c.tip != nullptr) << c.text;
    pane.Send(SCI_CALLTIPCANCEL);
  }
}

// A form object's method and event in a call on the form's Script page.
TEST_F(CompletionTest, ParameterInfoOfAFormObject) {
  CChildView* view = FormView();
  ASSERT_NE(view, nullptr);
  CSciTE& pane = view->GetScriptPane();
  PutText(pane, L"dsOrders.AddRow()", false);
  pane.GotoPosition(pane.GetLength() - 1);
  std::wstring tip;
  ASSERT_EQ(view->GetCompletion().FindParameterInfo(pane, tip), 1);
  EXPECT_EQ(tip.substr(0, 7), L"AddRow(");
  // A container function, and an event of a component (its handler's head).
  const struct {
    const wchar_t* text;
    const wchar_t* tip;
  } cases[] = {
      {L"Open()", L"Open(url)"},
      {L"Button0.OnClick()", L"Button0_OnClick(obj,nX,nY)"},
  };
  for (const auto& c : cases) {
    PutText(pane, c.text, false);
    pane.GotoPosition(pane.GetLength() - 1);
    EXPECT_EQ(view->GetCompletion().FindParameterInfo(pane, tip), 1) << c.text;
    EXPECT_EQ(tip, c.tip) << c.text;
  }
}

// Include files are read at each request: one by its group, one by a path
// of the project; a missing one is reported and the others still count.
TEST_F(CompletionTest, IncludeFilesAtEachRequest) {
  CScriptView* view = ScriptView();
  ASSERT_NE(view, nullptr);
  CSciTE& pane = view->GetScriptPane();
  Write(folder->path() / L"project" / L"libs" / L"extra.js", "function FormatExtra(v)\r\n{\r\n}\r\n");
  CBarMessage* bar = g_pMainFrame->GetOutputBar();
  bar->ClearPane(bar->GetPane(kPaneMessage));
  PutText(pane,
          L"#include \"Main::common\"\r\n#include \"Main::missing\"\r\n#include \"libs\\extra.js\"\r\nx = Format",
          true);
  ASSERT_EQ(view->ShowMemberList(), 1);
  EXPECT_EQ(KindOf(view->GetCompletion(), L"FormatAmount(n)"), 1);
  EXPECT_EQ(KindOf(view->GetCompletion(), L"FormatExtra(v)"), 1);
  CString text;
  bar->GetPane(kPaneMessage)->GetText(text);
  EXPECT_NE(std::wstring((LPCWSTR)text).find(L"Main::missing: file read error"), std::wstring::npos) << (LPCWSTR)text;
  view->HideCompletionList();
  // The file changed on disk: the next request reads it again.
  Write(folder->path() / L"project" / L"libs" / L"extra.js", "function FormatOther(v)\r\n{\r\n}\r\n");
  ASSERT_EQ(view->ShowMemberList(), 1);
  EXPECT_EQ(KindOf(view->GetCompletion(), L"FormatOther(v)"), 1);
  EXPECT_LT(view->GetCompletion().Candidates().Find(L"FormatExtra(v)"), 0);
}

// A screenshot of the script window with the list open.
TEST_F(CompletionTest, ScreenshotOfTheOpenList) {
  CScriptView* view = ScriptView();
  ASSERT_NE(view, nullptr);
  if (auto* frame = dynamic_cast<CScriptFrame*>(view->GetParentFrame())) frame->Activate();
  Settle();
  CSciTE& pane = view->GetScriptPane();
  PutText(pane, L"function work(a, b)\r\n{\r\n  var total = 0;\r\n  total = gdsCodes", true);
  TypeText(L".Ro");
  ASSERT_TRUE(view->IsCompletionListVisible());
  EXPECT_EQ(view->GetTypedFilter(), L"Ro");
  Settle();
  fs::path screens = fs::current_path().parent_path() / L"screens";
  fs::create_directories(screens);
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (screens / L"completion_list.png").wstring()));
}

#endif  // NXD_COMPLETION_ON_TABS

}  // namespace
