// Form files through the designer's real main frame, in the test's own
// process: every form of the fixture project and of a project the test
// writes (CRLF and LF files, euc-kr and UTF-8 declarations, a byte-order
// mark, colours in each form the platform reads, attributes in an unusual
// order, two-blank indentation) is opened from the explorer and saved by its
// form window: unchanged, the file keeps every byte; one property changed,
// only that attribute's text differs. A cut-short form, a form that is not
// XML and a missing form are refused with their place in the Message pane
// and in a box, and no window opens on a shorter form.
#include <gtest/gtest.h>

#include <VqTestProcessWindows.h>
#include <VqTestSupport.h>

#include <filesystem>
#include <string>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdCompList.h"
#include "NxdExplorerItems.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;
using shelltest::ReadBytes;
using shelltest::WriteBytes;

// A text in a code page, its "\n" as the line ending.
std::string Encode(const std::wstring& text, UINT cp, const char* lineEnd) {
  std::wstring lines;
  for (wchar_t c : text) {
    if (c == L'\n') lines += std::wstring(lineEnd, lineEnd + strlen(lineEnd));
    else lines += c;
  }
  int n = ::WideCharToMultiByte(cp, 0, lines.c_str(), (int)lines.size(), nullptr, 0, nullptr, nullptr);
  std::string bytes(n, '\0');
  ::WideCharToMultiByte(cp, 0, lines.c_str(), (int)lines.size(), &bytes[0], n, nullptr, nullptr);
  return bytes;
}

// The forms of the written project: name, bytes, and the one change made
// to it (component path, property, new value, the old and the new
// attribute text as the file holds them).
struct WrittenForm {
  const wchar_t* name;
  std::string bytes;
  const wchar_t* path;
  const wchar_t* value;
  std::string oldText, newText;
};

std::vector<WrittenForm> WrittenForms() {
  const std::wstring crlfEucKr =
      L"<?xml version=\"1.0\" encoding=\"euc-kr\"?>\n"
      L"<Window>\n"
      L"\t<Form Title=\"\xC8FC\xBB38 \xBAA9\xB85D\" Id=\"crlf_euckr\" Height=\"300\" Width=\"400\" BKColor=\"#FFFFF0\">\n"
      L"\t\t<Button Text=\"\xD655\xC778\" Height=\"24\" Id=\"Button0\" Width=\"100\" Top=\"8\" Left=\"8\" Color=\"WINDOWTEXT\"/>\n"
      L"\t\t<Static Color=\"User Color 0\" Text=\"\xC774\xB984\" Id=\"Static0\" Left=\"8\" Top=\"40\" Width=\"120\" Height=\"16\"/>\n"
      L"\t\t<Edit Id=\"Edit0\" BKColor=\"#ddeeff\" Left=\"8\" Top=\"64\" Width=\"160\" Height=\"22\" Text=\"x\"/>\n"
      L"\t\t<Shape LineColor=\"16711680\" Id=\"Shape0\" Left=\"200\" Top=\"8\" Width=\"60\" Height=\"40\"/>\n"
      L"\t</Form>\n"
      L"\t<Script><![CDATA[function Button0_OnClick(obj) {\n\talert(\"\xD655\xC778\");\n}\n]]></Script>\n"
      L"</Window>\n";
  const std::wstring lfUtf8 =
      L"<?xml version='1.0' encoding='utf-8'?>\n"
      L"<Window>\n"
      L"  <Form Id=\"lf_utf8\" Width=\"500\" Height=\"320\" Title=\"\xD55C\xAE00 \xD3FC\" BKColor=\"ivory\">\n"
      L"    <Datasets>\n"
      L"      <Dataset Id=\"ds0\"><Contents><colinfo id=\"A\" size=\"10\" type=\"STRING\"/><record><A>\xAC00</A></record></Contents></Dataset>\n"
      L"    </Datasets>\n"
      L"    <Div Id=\"Div0\" Border=\"Sunken\" BKColor=\"user1\" Left=\"8\" Top=\"8\" Width=\"200\" Height=\"120\">\n"
      L"      <Contents>\n"
      L"        <Button Id=\"Button0\" Left=\"4\" Top=\"4\" Width=\"80\" Height=\"24\" Text=\"OK\" Color=\"default\"/>\n"
      L"      </Contents>\n"
      L"    </Div>\n"
      L"    <Tab Id=\"Tab0\" Left=\"220\" Top=\"8\" Width=\"260\" Height=\"200\" TabIndex=\"0\">\n"
      L"      <Contents>\n"
      L"        <TabPage Id=\"tab1\" Text=\"\xCCAB\xC9F8\">\n"
      L"          <Static Id=\"Static1\" Left=\"4\" Top=\"4\" Width=\"100\" Height=\"16\" Text=\"one\" Color=\"Navy\"/>\n"
      L"        </TabPage>\n"
      L"      </Contents>\n"
      L"    </Tab>\n"
      L"    <Static Id=\"Static0\" Left=\"8\" Top=\"140\" Width=\"100\" Height=\"16\" Text=\"plain\" Color=\"-1\"/>\n"
      L"    <Edit Id=\"Edit0\" Left=\"8\" Top=\"160\" Width=\"100\" Height=\"22\" BKColor=\"BTNFACE\" Text=\"edit\"/>\n"
      L"  </Form>\n"
      L"  <Script><![CDATA[function f() {\n  return 1;\n}\n]]></Script>\n"
      L"</Window>\n";
  const std::wstring bomCrlf =
      L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      L"<Window>\n"
      L"\t<Form Height=\"200\" Width=\"300\" Id=\"bom_crlf\" BKColor=\"#f0f0f0\">\n"
      L"\t\t<Calendar Height=\"21\" Width=\"90\" Top=\"8\" Left=\"8\" Id=\"Calendar0\" Value=\"20260101\" BKColor=\"window\"/>\n"
      L"\t\t<Button Id=\"Button0\" Text=\"Go\" Left=\"8\" Top=\"40\" Width=\"80\" Height=\"24\" Color=\"User Color 1\" TabOrder=\"1\"/>\n"
      L"\t</Form>\n"
      L"</Window>";
  // The template's classes beyond the simple set and the containers, with
  // attributes in the writer's order and not, a Value that is no date and an
  // attribute no class knows.
  const std::wstring everyClass =
      L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      L"<Window>\n"
      L"\t<Form Id=\"every_class\" Width=\"700\" Height=\"500\">\n"
      L"\t\t<Calendar Value=\"next week\" Id=\"Calendar0\" Left=\"8\" Top=\"8\" Width=\"145\" Height=\"21\" OnChanged=\"Calendar0_OnChanged\"/>\n"
      L"\t\t<Calendar Id=\"Calendar1\" Left=\"8\" Top=\"36\" Width=\"145\" Height=\"21\" Value=\"20260101\"/>\n"
      L"\t\t<TreeView Id=\"TreeView0\" Left=\"8\" Top=\"64\" Width=\"121\" Height=\"97\" Border=\"sunken\" OnClick=\"TreeView0_OnClick\"/>\n"
      L"\t\t<WebBrowser Id=\"WebBrowser0\" Url=\"http://127.0.0.1/a.htm\" Left=\"160\" Top=\"8\" Width=\"364\" Height=\"160\"/>\n"
      L"\t\t<swFlash Id=\"swFlash0\" Movie=\"intro.swf\" Left=\"8\" Top=\"180\" Width=\"248\" Height=\"168\"/>\n"
      L"\t\t<MenuBar Id=\"MenuBar0\" Left=\"270\" Top=\"180\" Width=\"192\" Height=\"24\" BKColor=\"menu\"/>\n"
      L"\t\t<Sign Id=\"Sign0\" Left=\"270\" Top=\"210\" Width=\"50\" Height=\"50\"/>\n"
      L"\t\t<Button Id=\"Button0\" Left=\"270\" Top=\"270\" Width=\"80\" Height=\"24\" Text=\"Sign\"/>\n"
      L"\t</Form>\n"
      L"</Window>\n";
  std::vector<WrittenForm> forms;
  forms.push_back({L"crlf_euckr", Encode(crlfEucKr, 949, "\r\n"), L"Button0", L"\xCDE8\xC18C",
                   Encode(L"Text=\"\xD655\xC778\" Height", 949, ""), Encode(L"Text=\"\xCDE8\xC18C\" Height", 949, "")});
  forms.push_back({L"lf_utf8", Encode(lfUtf8, 65001, "\n"), L"Div0::Button0", L"Go", "Text=\"OK\"", "Text=\"Go\""});
  forms.push_back({L"every_class", Encode(everyClass, 65001, "\r\n"), L"Button0", L"Signed", "Text=\"Sign\"",
                   "Text=\"Signed\""});
  forms.push_back({L"bom_crlf", "\xEF\xBB\xBF" + Encode(bomCrlf, 65001, "\r\n"), L"Button0", L"Stop", "Text=\"Go\"",
                   "Text=\"Stop\""});
  return forms;
}

std::wstring MessagePane() {
  CString text;
  g_pMainFrame->GetOutputBar()->GetPane(kPaneMessage)->GetText(text);
  return std::wstring(text.GetString());
}

void ClearMessagePane() {
  CBarMessage* bar = g_pMainFrame->GetOutputBar();
  bar->ClearPane(bar->GetPane(kPaneMessage));
}

// A visible message box of this process (a dialog with the box's text
// control), or null.
HWND OwnBox() {
  for (HWND w = ::FindWindowW(L"#32770", nullptr); w; w = ::FindWindowExW(nullptr, w, L"#32770", nullptr)) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    if (pid == ::GetCurrentProcessId() && ::IsWindowVisible(w) && ::GetDlgItem(w, 0xFFFF)) return w;
  }
  return nullptr;
}

// The one occurrence of what replaced by with; empty when it is not there once.
std::string ReplacedOnce(const std::string& text, const std::string& what, const std::string& with) {
  size_t at = text.find(what);
  if (at == std::string::npos || text.find(what, at + 1) != std::string::npos) return std::string();
  return text.substr(0, at) + with + text.substr(at + what.size());
}

class FormFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_formfile");
    modeltest::CopyFixture(folder->path() / L"fixture");
    modeltest::CopyFixture(folder->path() / L"written");
    fs::path forms = folder->path() / L"written" / L"forms";
    for (const fs::directory_entry& e : fs::directory_iterator(forms)) fs::remove(e.path());
    for (const WrittenForm& f : WrittenForms()) WriteBytes(forms / (std::wstring(f.name) + L".xml"), f.bytes);
    fs::copy(fs::current_path() / L"tests" / L"fixture" / L"korean", folder->path() / L"korean",
             fs::copy_options::recursive);
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  void TearDown() override {
    if (g_pMainFrame->GetProjectBar().GetCurrentProject()) g_pMainFrame->GetProjectBar().CloseProject();
  }

  static CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  static HTREEITEM Group() { return fwtest::FindChild(Tree(), TVI_ROOT, L"Main"); }
  static fs::path FormFile(const wchar_t* project, const std::wstring& name) {
    return folder->path() / project / L"forms" / (name + L".xml");
  }
  static void Open(const wchar_t* project) {
    fwtest::OpenProject(folder->path() / project / L"start.xml", project, nullptr);
  }
  // The names of the form items of the group Main.
  static std::vector<std::wstring> FormNames() {
    std::vector<std::wstring> names;
    for (HTREEITEM c = Tree()->GetChildItem(Group()); c; c = Tree()->GetSiblingItem(c, FALSE))
      if (Tree()->GetItemKind(c) == kExpForm || Tree()->GetItemKind(c) == kExpForm2)
        names.push_back(std::wstring(static_cast<ProjectFormItem*>(Tree()->GetItemObject(c))->m_strName.GetString()));
    return names;
  }
  static CChildView* OpenForm(const std::wstring& name) {
    return fwtest::OpenFormItem(Tree(), fwtest::FindChild(Tree(), Group(), name.c_str()));
  }
  static ProjectFormItem* Record(const std::wstring& name) {
    HTREEITEM item = fwtest::FindChild(Tree(), Group(), name.c_str());
    return item ? static_cast<ProjectFormItem*>(Tree()->GetItemObject(item)) : nullptr;
  }
  static int SetText(CChildView* view, const wchar_t* path, const wchar_t* text) {
    Qz_NxdCompItem* entry = view->GetObjectList()->FindByPath(path);
    if (!entry) return 0;
    view->GetDesignPage_().SelectObject(entry);
    Qz_WString value(text);
    return view->SetObjectProperty(L"Text", value, 0, NXD_OBJ_COMPONENT, 1);
  }


 public:
  static shelltest::TempFolder* folder;
};
shelltest::TempFolder* FormFileTest::folder = nullptr;

// Every form of a project opened and saved unchanged: the same bytes.
void ExpectUnchangedSavesKeepEveryByte(const wchar_t* project, const std::vector<std::wstring>& names) {
  for (const std::wstring& name : names) {
    SCOPED_TRACE(CStringA(name.c_str()).GetString());
    const fs::path file = FormFileTest::folder->path() / project / L"forms" / (name + L".xml");
    const std::string before = ReadBytes(file);
    CChildView* view = fwtest::OpenFormItem(
        g_pMainFrame->GetProjectBar().GetApplicationsTree(),
        fwtest::FindChild(g_pMainFrame->GetProjectBar().GetApplicationsTree(),
                          fwtest::FindChild(g_pMainFrame->GetProjectBar().GetApplicationsTree(), TVI_ROOT, L"Main"),
                          name.c_str()));
    ASSERT_NE(nullptr, view);
    EXPECT_FALSE(view->IsModified());
    ASSERT_EQ(1, view->SaveForm());
    EXPECT_EQ(before, ReadBytes(file));
    fwtest::CloseFormWindow(view);
  }
}

TEST_F(FormFileTest, EveryFormSavedUnchangedKeepsEveryByte) {
  Open(L"fixture");
  std::vector<std::wstring> names = FormNames();
  // The fixture's forms that the designer opens (orders.xml holds a Form
  // without a Window: the explorer does not open it).
  std::vector<std::wstring> opened;
  for (const std::wstring& n : names)
    if (n != L"orders") opened.push_back(n);
  EXPECT_EQ((std::vector<std::wstring>{L"main", L"popup"}), opened);
  ExpectUnchangedSavesKeepEveryByte(L"fixture", opened);
  g_pMainFrame->GetProjectBar().CloseProject();

  Open(L"written");
  EXPECT_EQ((std::vector<std::wstring>{L"bom_crlf", L"crlf_euckr", L"every_class", L"lf_utf8"}), FormNames());
  ExpectUnchangedSavesKeepEveryByte(L"written", FormNames());
}

TEST_F(FormFileTest, OnePropertyChangedChangesOnlyThatAttributesText) {
  struct Case {
    const wchar_t* project;
    WrittenForm form;
  };
  std::vector<Case> cases = {{L"fixture", {L"main", "", L"Button0", L"Go", "Text=\"OK\"", "Text=\"Go\""}}};
  for (const WrittenForm& f : WrittenForms()) cases.push_back({L"written", f});
  const wchar_t* openProject = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.form.name).GetString());
    if (!openProject || wcscmp(openProject, c.project) != 0) {
      if (openProject) g_pMainFrame->GetProjectBar().CloseProject();
      Open(c.project);
      openProject = c.project;
    }
    const fs::path file = FormFile(c.project, c.form.name);
    const std::string before = ReadBytes(file);
    const std::string expected = ReplacedOnce(before, c.form.oldText, c.form.newText);
    ASSERT_FALSE(expected.empty()) << "the old text is in the file once";
    CChildView* view = OpenForm(c.form.name);
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(1, SetText(view, c.form.path, c.form.value));
    EXPECT_TRUE(view->IsModified());
    ASSERT_EQ(1, view->SaveForm());
    EXPECT_EQ(expected, ReadBytes(file));
    // Saved again without a change: still the same bytes.
    ASSERT_EQ(1, view->SaveForm());
    EXPECT_EQ(expected, ReadBytes(file));
    fwtest::CloseFormWindow(view);
  }
}

// Properties changed and saved in turn, each save starting from the text
// the one before wrote: a value after the first change (its place moved by
// the first value's new length), then the first value set back to the one
// read. Each save changes only that attribute's text.
TEST_F(FormFileTest, ChangesSavedInTurnChangeOnlyTheirAttributesText) {
  struct Change {
    const wchar_t* path;
    const wchar_t* was;  // the value read
    const wchar_t* value;
    std::string oldText, newText;
  };
  struct Case {
    const wchar_t* name;
    Change first, second;
  } cases[] = {
      {L"crlf_euckr",
       {L"Button0", L"\xD655\xC778", L"\xCDE8\xC18C \xD655\xC778\xD568", Encode(L"Text=\"\xD655\xC778\" Height", 949, ""),
        Encode(L"Text=\"\xCDE8\xC18C \xD655\xC778\xD568\" Height", 949, "")},
       {L"Edit0", L"x", L"a & \"b\" <c>", "Text=\"x\"", "Text=\"a &amp; &quot;b&quot; &lt;c&gt;\""}},
      {L"lf_utf8", {L"Div0::Button0", L"OK", L"A", "Text=\"OK\"", "Text=\"A\""},
       {L"Static0", L"plain", L"\xD55C\xAE00 \x20AC", "Text=\"plain\"", Encode(L"Text=\"\xD55C\xAE00 \x20AC\"", 65001, "")}},
  };
  // The forms as written at the start (another test changes them).
  const fs::path forms = folder->path() / L"written" / L"forms";
  for (const WrittenForm& f : WrittenForms()) WriteBytes(forms / (std::wstring(f.name) + L".xml"), f.bytes);
  Open(L"written");
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.name).GetString());
    const fs::path file = FormFile(L"written", c.name);
    const std::string first = ReplacedOnce(ReadBytes(file), c.first.oldText, c.first.newText);
    const std::string second = ReplacedOnce(first, c.second.oldText, c.second.newText);
    const std::string back = ReplacedOnce(second, c.first.newText, c.first.oldText);
    ASSERT_FALSE(second.empty() || back.empty()) << "each old text is in the file once";
    const struct {
      const wchar_t* path;
      const wchar_t* value;
      const std::string& expected;
    } steps[] = {{c.first.path, c.first.value, first}, {c.second.path, c.second.value, second},
                 {c.first.path, c.first.was, back}};
    CChildView* view = OpenForm(c.name);
    ASSERT_NE(nullptr, view);
    for (const auto& step : steps) {
      ASSERT_EQ(1, SetText(view, step.path, step.value));
      ASSERT_EQ(1, view->SaveForm());
      EXPECT_EQ(step.expected, ReadBytes(file));
    }
    fwtest::CloseFormWindow(view);
  }
}

TEST_F(FormFileTest, FormsThatAreNotWholeAreRefusedWithTheirPlace) {
  const std::string main = ReadBytes(FormFile(L"fixture", L"main"));
  fs::path forms = folder->path() / L"fixture" / L"forms";
  WriteBytes(forms / L"truncated.xml", main.substr(0, main.size() / 2));
  WriteBytes(forms / L"notxml.xml", "This is not a form.\r\n");
  WriteBytes(forms / L"gone.xml", main);
  {
    // Read as the project opens (the option showforminfo): each broken form
    // is reported and left out, the fixture's orders.xml (a Form without
    // its Window) among them.
    theApp.m_options.showforminfo = 1;
    vqtest::MessageBoxAnswerer boxes(IDOK);
    ClearMessagePane();
    Open(L"fixture");
    theApp.m_options.showforminfo = 0;
    EXPECT_EQ(3, boxes.Count());
    const std::wstring pane = MessagePane();
    for (const wchar_t* name : {L"truncated.xml", L"notxml.xml", L"orders.xml"})
      EXPECT_NE(std::wstring::npos, pane.find((forms / name).wstring())) << pane;
    EXPECT_EQ(nullptr, Record(L"truncated"));
    EXPECT_NE(nullptr, Record(L"main"));
    g_pMainFrame->GetProjectBar().CloseProject();
  }
  // Listed unread (the forms are read when they open).
  theApp.m_options.lastproject.clear();
  Open(L"fixture");
  fs::remove(forms / L"gone.xml");
  struct Case {
    const wchar_t* name;
    const wchar_t* place;
  } cases[] = {
      {L"truncated", L"line 23, column 54: the value of the attribute \"Width\" is not closed"},
      {L"notxml", L"line 1, column 1: the file is not XML"},
      {L"gone", L"read file error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.name).GetString());
    const fs::path file = forms / (std::wstring(c.name) + L".xml");
    const bool exists = fs::exists(file);
    const std::string before = exists ? ReadBytes(file) : std::string();
    ClearMessagePane();
    std::wstring boxText;
    if (wcscmp(c.name, L"truncated") == 0) {
      // The box over the designer, in a screenshot, then answered, once it
      // shows (the test fails with a message when it does not).
      bool finished = false;
      vqtest::CallWhenShown(OwnBox, [&](HWND box) {
        finished = true;
        if (!box) return;
        ::RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        wchar_t text[1024] = {0};
        ::GetDlgItemTextW(box, 0xFFFF, text, 1024);
        boxText = text;
        vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (fs::current_path() / L"formfile_refused.png").wstring());
        ::SendMessageW(box, WM_COMMAND, IDOK, 0);
      });
      EXPECT_EQ(nullptr, OpenForm(c.name));
      EXPECT_TRUE(vqtest::PumpUntil([&] { return finished; }, 12000));
    } else {
      vqtest::MessageBoxAnswerer boxes(IDOK);
      EXPECT_EQ(nullptr, OpenForm(c.name));
      EXPECT_EQ(1, boxes.Count());
      boxText = boxes.LastText();
    }
    // No window and no document: nothing a save could write back.
    ProjectFormItem* record = Record(c.name);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(nullptr, record->m_pDoc);
    EXPECT_EQ(nullptr, record->m_hOpenFrame);
    EXPECT_TRUE(g_pMainFrame->GetEditing().Windows().OpenFrames().empty());
    const std::wstring pane = MessagePane();
    for (const std::wstring* text : {&pane, static_cast<const std::wstring*>(&boxText)}) {
      EXPECT_NE(std::wstring::npos, text->find(file.wstring())) << *text;
      EXPECT_NE(std::wstring::npos, text->find(c.place)) << *text;
    }
    if (exists) EXPECT_EQ(before, ReadBytes(file));
    else EXPECT_FALSE(fs::exists(file));
  }
  // A form read before and gone since: named in the Message pane and the box.
  CChildView* view = OpenForm(L"main");
  ASSERT_NE(nullptr, view);
  fwtest::CloseFormWindow(view);
  fs::remove(forms / L"main.xml");
  ClearMessagePane();
  vqtest::MessageBoxAnswerer boxes(IDOK);
  EXPECT_EQ(nullptr, OpenForm(L"main"));
  EXPECT_EQ(1, boxes.Count());
  EXPECT_NE(std::wstring::npos, boxes.LastText().find((forms / L"main.xml").wstring())) << boxes.LastText();
  EXPECT_NE(std::wstring::npos, MessagePane().find(L"Can not find the specified form xml: " + (forms / L"main.xml").wstring()))
      << MessagePane();
}

}  // namespace

// The Korean fixture project (EUC-KR, CRLF, the encoding in each prolog and
// the CodePage of the ConnectGroup and its group): its form opens with the
// Korean texts as written, in the design page's windows (the static and
// the buttons) and in the form the designer keeps (the title, the grid's
// heads and summary, the dataset's values, the script's messages), and is
// saved unchanged byte for byte.
TEST_F(FormFileTest, TheKoreanProjectOpensWithItsTextsAndSavesEveryByte) {
  Open(L"korean");
  ASSERT_EQ((std::vector<std::wstring>{L"main"}), FormNames());
  CChildView* view = OpenForm(L"main");
  ASSERT_NE(nullptr, view);
  for (const wchar_t* text : {L"고객 주문", L"행 추가", L"인사", L"오류 내기"})
    EXPECT_NE(nullptr, vqtest::ChildByText(view->GetSafeHwnd(), text)) << CStringA(text).GetString();
  ProjectFormItem* record = Record(L"main");
  ASSERT_TRUE(record && record->m_pDoc);
  EXPECT_EQ(std::wstring(L"주문 목록"), std::wstring(record->m_strTitle.GetString()));
  Qz_WString kept;
  record->m_pDoc->SaveXML(kept, 1);
  const std::wstring text(kept.GetString());
  for (const wchar_t* part : {L"text=\"이름\"", L"text=\"수량\"", L"'합계 '", L"<NAME>김철수</NAME>",
                              L"<NAME>이영희</NAME>", L"alert(\"안녕하세요, \"", L"\"박민수\""})
    EXPECT_NE(std::wstring::npos, text.find(part)) << CStringA(part).GetString();
  fwtest::CloseFormWindow(view);
  ExpectUnchangedSavesKeepEveryByte(L"korean", {L"main"});
}
