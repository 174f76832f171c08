// The project commands: Reload on a copy of the fixture project, the form
// template list on real files, Add To Template List through a stand-in of
// the form window, the component template editor's answer and the deploy
// profiles of Project All Upload.
#include <gtest/gtest.h>

#include <functional>

#include <NxdProjectCommands.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include <filesystem>
#include <fstream>

#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "design_fakes.h"
#include "model_test_util.h"

using namespace designfakes;
using shelltest::TempFolder;

namespace {

// Binary mode keeps line ends and code page bytes as they are on disk, so two results can be
// compared byte for byte. A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// Replaces the whole file. The stream is a temporary that closes at the end of the statement, so
// the text is on disk before the next line of a test reads it.
void WriteAll(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Stands in for the explorer: it counts closes and template reloads and keeps the names asked to
// open, so a test can also prove that a call was not made.
class FakeProjectHost : public INxdProjectCommandHost {
 public:
  ProjectRecord* current = nullptr;
  int closeAnswer = 1, closes = 0, templateReloads = 0;
  std::vector<CString> opened;
  std::function<void()> whileClosing;  // what happens to the files meanwhile
  ProjectRecord* GetCurrentProject() override { return current; }
  int CloseProject() override {
    closes++;
    // Runs before the answer is given, so a test can damage the files at the moment between the
    // command's call to close and its next step.
    if (whileClosing) whileClosing();
    // A refused close (answer 0) leaves the project current.
    if (closeAnswer) current = nullptr;
    return closeAnswer;
  }
  int OpenProjectByName(LPCWSTR name) override {
    opened.push_back(name);
    return 1;
  }
  void ReloadComponentTemplates(ProjectRecord*) override { templateReloads++; }
};

// Every dialog adds its name to one shared list and returns the same answer, so a test can check
// both which dialogs came up and their order.
class FakeDialogs : public INxdProjectDialogs {
 public:
  int answer = IDOK;
  CString typedName;  // empty: the prefilled name is kept
  CString shownName, shownDesc;
  std::vector<std::string> shown;
  int AddTemplate(CString& name, CString& desc) override {
    shown.push_back("add-template");
    // The prefilled texts are kept before typedName overwrites the name; otherwise a test would
    // see the typed name instead of what the command proposed.
    shownName = name;
    shownDesc = desc;
    if (!typedName.IsEmpty()) name = typedName;
    return answer;
  }
  int MakeShortcut(ProjectRecord*) override { return Show("shortcut"); }
  int EditComponentTemplates(ProjectRecord*) override { return Show("component-templates"); }
  int CustomFormTemplates() override { return Show("form-templates"); }
  // Both arguments go into the logged name: TRUE with "Project" becomes "upload:1:Project".
  int FtpUpload(BOOL whole, LPCWSTR text) override { return Show(std::string("upload:") + (whole ? "1:" : "0:") + CStringA(text).GetString()); }
  int InsertWebReference() override { return Show("web-reference"); }
  int Show(const std::string& what) {
    shown.push_back(what);
    return answer;
  }
};

class FakeUi : public INxdTemplateListUi {
 public:
  std::vector<int> answers;  // given in turn; IDNO when they run out
  std::vector<CString> asked, told, printed;
  int Ask(LPCWSTR text, UINT) override {
    asked.push_back(text);
    // A question a test did not plan for is answered No, but it still shows up in asked.
    if (answers.empty()) return IDNO;
    int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  void Tell(LPCWSTR text, UINT) override { told.push_back(text); }
  void PrintMessage(LPCWSTR text) override { printed.push_back(text); }
};

// A copy of the fixture project and its record.
struct FixtureCopy {
  // Declared first because the members below build their paths from it. Members are destroyed in
  // reverse order, so the folder also outlives the record and the services.
  TempFolder folder{L"nxd_reload"};
  modeltest::RecordingServices services{folder.str()};
  std::filesystem::path startXml = folder.path() / L"project" / L"start.xml";
  ProjectRecord record;
  FakeProjectHost host;
  FakeDialogs dialogs;
  // Holds on to the host and the dialogs above, so it has to come after them.
  NxdProjectCommands commands{host, &dialogs};
  FixtureCopy() {
    modeltest::CopyFixture(folder.path() / L"project");
    record.m_strName = L"Fixture";
    // Only the name and the path are set here; the document itself arrives when a test calls
    // LoadProjectStartXml.
    record.m_strStartXml = startXml.wstring().c_str();
  }
  // The Start XML changed on disk after the record read it.
  void ChangeOnDisk() {
    std::string text = ReadAll(startXml);
    size_t at = text.find("<ConnectGroup ");
    // The searched text is 14 characters long with its closing space, so the new attribute lands
    // right before the first existing one. The fixture must keep a space after that tag name.
    text.insert(at + 14, "Reloaded=\"1\" ");
    WriteAll(startXml, text);
  }
  // Has three outcomes: "1" when the record holds the changed file, an empty text when it still
  // holds the document from before the change, and "(none)" when there is no document or no
  // ConnectGroup in it.
  CString Reloaded() {
    Qz_DOMElement* connect = record.GetStartXml() ? record.GetStartXml()->FindTagRecurs(L"ConnectGroup") : nullptr;
    return connect ? CString(connect->GetAttrStr(L"Reloaded").GetString()) : CString(L"(none)");
  }
};

// Having nothing to reload counts as success, so the answer is 1 rather than 0.
TEST(ReloadProject, WithoutAProjectGoesOn) {
  FixtureCopy f;
  EXPECT_EQ(1, f.commands.ReloadProject(nullptr));
  EXPECT_EQ(0, f.host.closes);
  EXPECT_TRUE(f.host.opened.empty());
}

TEST(ReloadProject, ClosesReadsAgainAndReopensByName) {
  FixtureCopy f;
  ASSERT_TRUE(LoadProjectStartXml(&f.record));
  f.host.current = &f.record;
  f.ChangeOnDisk();
  // A value no real file time can equal, so the check further down proves that the reload
  // refreshed it.
  f.record.m_strStartXmlTime = L"old";

  // The user refuses to close: nothing is read.
  f.host.closeAnswer = 0;
  EXPECT_EQ(0, f.commands.ReloadProject(nullptr));
  // Empty means the record kept its old document although the file on disk already has the new
  // attribute.
  EXPECT_EQ(CString(L""), f.Reloaded());
  EXPECT_TRUE(f.host.opened.empty());

  f.host.closeAnswer = 1;
  EXPECT_EQ(1, f.commands.ReloadProject(nullptr));
  // The refused close was counted too, so the second reload brings the count to 2.
  EXPECT_EQ(2, f.host.closes);
  EXPECT_EQ(CString(L"1"), f.Reloaded());
  EXPECT_EQ(NxdFileTimeText(f.record.m_strStartXml), f.record.m_strStartXmlTime);
  EXPECT_EQ((std::vector<CString>{L"Fixture"}), f.host.opened);
}

// The Start XML read before the close is the one opened: a file broken or
// removed while the project closes does not leave it closed.
TEST(ReloadProject, OpensTheStartXmlReadBeforeTheClose) {
  // Two ways to spoil the file: tags that do not match, and a null pointer that stands for
  // removing it.
  for (const char* broken : {"<ConnectGroup><AppGroups></ConnectGroup>", (const char*)nullptr}) {
    SCOPED_TRACE(broken ? broken : "(missing)");
    FixtureCopy f;
    ASSERT_TRUE(LoadProjectStartXml(&f.record));
    f.host.current = &f.record;
    f.ChangeOnDisk();
    // CloseProject calls this, so the file is still good when the command starts and useless once
    // the close returns.
    f.host.whileClosing = [&] {
      if (broken) WriteAll(f.startXml, broken);
      else std::filesystem::remove(f.startXml);
    };
    EXPECT_EQ(1, f.commands.ReloadProject(nullptr));
    EXPECT_EQ(1, f.host.closes);
    EXPECT_EQ((std::vector<CString>{L"Fixture"}), f.host.opened);
    // The value can only come from a read made before the close, since by now the disk has no
    // usable Start XML.
    EXPECT_EQ(CString(L"1"), f.Reloaded());
  }
}

// A Start XML that is cut short or missing is reported and the project
// stays open with the document it had: nothing is closed or reopened.
TEST(ReloadProject, AStartXmlThatCannotBeReadLeavesTheProjectAsItWas) {
  for (const char* broken : {"<ConnectGroup><AppGroups></ConnectGroup>", (const char*)nullptr}) {
    SCOPED_TRACE(broken ? broken : "(missing)");
    FixtureCopy f;
    ASSERT_TRUE(LoadProjectStartXml(&f.record));
    // The address is kept, not a copy, to show later that the record still has the very same
    // document object.
    Qz_XmlDOM* before = f.record.GetStartXml();
    f.host.current = &f.record;
    if (broken) WriteAll(f.startXml, broken);
    else std::filesystem::remove(f.startXml);
    // The answer is 1 even though the read failed, unlike the 0 that a record passed in by the
    // caller gets for the same failure.
    EXPECT_EQ(1, f.commands.ReloadProject(nullptr));
    EXPECT_EQ(0, f.host.closes);
    EXPECT_TRUE(f.host.opened.empty());
    EXPECT_EQ(&f.record, f.host.current);
    // An ASSERT, because the next line uses the old pointer, which is only known to be valid while
    // the record still holds it.
    ASSERT_EQ(before, f.record.GetStartXml());
    EXPECT_NE(nullptr, before->FindTagRecurs(L"AppGroup"));
    EXPECT_TRUE(f.services.Printed(L"Fail to load project: Fixture"));
  }
}

// The explorer asks while it opens the record (already its current one):
// the Start XML is read again, nothing is closed or opened, and a failure
// stops the opening.
TEST(ReloadProject, ARecordBeingOpenedIsOnlyReadAgain) {
  FixtureCopy f;
  ASSERT_TRUE(LoadProjectStartXml(&f.record));
  f.host.current = &f.record;
  f.ChangeOnDisk();
  // Passing the record itself, instead of nullptr, selects the path that reads without closing or
  // opening, even though the host has the same record as current.
  EXPECT_EQ(1, f.commands.ReloadProject(&f.record));
  EXPECT_EQ(CString(L"1"), f.Reloaded());
  EXPECT_EQ(NxdFileTimeText(f.record.m_strStartXml), f.record.m_strStartXmlTime);
  EXPECT_EQ(0, f.host.closes);
  EXPECT_TRUE(f.host.opened.empty());
  WriteAll(f.startXml, "not xml <");
  // Here 0 tells the caller to give up opening the project.
  EXPECT_EQ(0, f.commands.ReloadProject(&f.record));
}

// ---------------------------------------------------------------------------
// The form template list

struct TemplateFolder {
  TempFolder folder{L"nxd_templates"};
  // 65001 is the Windows number of the UTF-8 code page.
  NxdFormTemplateList list{folder.str().c_str(), 65001};
  FakeUi ui;
  std::filesystem::path listPath = folder.path() / L"Nxd_TemplateList.xml";
  Qz_Buffer Form(const char* text = "<Window><Form Id=\"Main\" Width=\"200\" Height=\"100\"/></Window>") {
    // The length leaves out the terminating zero, which would otherwise become part of the XML
    // bytes.
    return Qz_Buffer(text, (int)strlen(text));
  }
  // The form is the same in each call, so tests tell one write from another by the script text.
  int Add(LPCWSTR name, const char* script = "function a() {}") {
    return list.AddTemplate(name, Form(), CString(script), 65001, ui);
  }
  // (Id, Path) of every Template element of the list file.
  std::vector<std::pair<CString, CString>> Entries() {
    Qz_Buffer bytes;
    Qz_XmlDOM doc;
    std::vector<std::pair<CString, CString>> out;
    // A list that is missing, empty or does not parse gives no entries, so a test that needs to
    // tell these apart has to look at the file itself.
    if (Qz_File::ReadFile(listPath.wstring().c_str(), bytes) <= 0 || !doc.LoadXML(bytes)) return out;
    Qz_DOMElement* root = doc.FindTagRecurs(L"TemplateList");
    for (int i = 0; root && i < root->GetChildElementCount(); ++i)
      out.emplace_back(root->GetChildElement(i)->GetAttrStr(L"Id").GetString(),
                       root->GetChildElement(i)->GetAttrStr(L"Path").GetString());
    return out;
  }
};

TEST(FormTemplateList, AddCreatesTheFolderAndWritesTemplateAndList) {
  TemplateFolder t;
  ASSERT_FALSE(std::filesystem::exists(t.folder.path() / L"template"));
  // The script holds a "<", which would break the XML if it were written as plain text; the check
  // below reads it back from a CDATA section unchanged.
  ASSERT_EQ(1, t.Add(L"Main", "function btn_OnClick(obj) { return 1 < 2; }"));
  std::filesystem::path file = t.folder.path() / L"template" / L"Main.xml";
  ASSERT_TRUE(std::filesystem::exists(file));
  Qz_XmlDOM form;
  Qz_Buffer bytes;
  ASSERT_GT(Qz_File::ReadFile(file.wstring().c_str(), bytes), 0);
  ASSERT_TRUE(form.LoadXML(bytes));
  Qz_DOMElement* script = form.FindTagRecurs(L"Window")->GetChildElement(L"Script");
  ASSERT_NE(nullptr, script);
  EXPECT_EQ(CString(L"function btn_OnClick(obj) { return 1 < 2; }"), CString(script->GetCDataText().GetString()));
  EXPECT_NE(nullptr, form.FindTagRecurs(L"Form"));
  auto entries = t.Entries();
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ(CString(L"Main"), entries[0].first);
  // Windows paths ignore case, so the stored path may differ from the expected one in case only.
  EXPECT_EQ(0, entries[0].second.CompareNoCase(file.wstring().c_str()));
  ASSERT_EQ(1u, t.ui.told.size());
  EXPECT_EQ(CString(L"\"Main\" has been added to Template list successfully."), t.ui.told[0]);
  EXPECT_TRUE(t.ui.asked.empty());
}

TEST(FormTemplateList, SameNameAndPathAsksToReplace) {
  TemplateFolder t;
  ASSERT_EQ(1, t.Add(L"Main", "first"));
  std::filesystem::path file = t.folder.path() / L"template" / L"Main.xml";
  std::string first = ReadAll(file);

  // No: nothing is written.
  EXPECT_EQ(0, t.Add(L"main", "second"));
  ASSERT_EQ(1u, t.ui.asked.size());
  // The question repeats the name as it was typed, not as the list has it.
  EXPECT_EQ(CString(L"The file main already exists. Do you want to replace the existing file?"), t.ui.asked[0]);
  EXPECT_EQ(first, ReadAll(file));
  EXPECT_EQ(1u, t.Entries().size());

  // Yes: one element stays, and the file holds the new form.
  t.ui.answers = {IDYES};
  EXPECT_EQ(1, t.Add(L"Main", "third"));
  EXPECT_EQ(1u, t.Entries().size());
  EXPECT_NE(std::string::npos, ReadAll(file).find("third"));
}

TEST(FormTemplateList, SameNameInAnotherPathIsAddedBeside) {
  TemplateFolder t;
  // The entry has the same Id but a path outside the test folder, so only the Id collides and no
  // file would be overwritten.
  WriteAll(t.listPath,
           "<?xml version=\"1.0\" encoding=\"utf-8\"?><TemplateList><Template Id=\"Main\" Path=\"D:\\other\\Main.xml\"/>"
           "</TemplateList>");
  EXPECT_EQ(1, t.Add(L"Main"));
  EXPECT_TRUE(t.ui.asked.empty());
  auto entries = t.Entries();
  ASSERT_EQ(2u, entries.size());
  // The old entry keeps its place and the new one goes to the end.
  EXPECT_EQ(CString(L"D:\\other\\Main.xml"), entries[0].second);
  EXPECT_EQ(CString(L"Main"), entries[1].first);
}

TEST(FormTemplateList, NamesFollowTheFileNameRule) {
  TemplateFolder t;
  // Covers the empty name, dots, both slashes, a space, a drive colon, a wildcard and a quote.
  for (LPCWSTR bad : {L"", L"a.b", L"..\\escape", L"sub\\Main", L"a b", L"x/y", L"C:Main", L"a?b", L"q\"uote"}) {
    EXPECT_EQ(0, t.Add(bad)) << CStringA(bad).GetString();
  }
  // One message for each of the nine refused names; none is dropped silently.
  EXPECT_EQ(9u, t.ui.told.size());
  EXPECT_EQ(0, t.ui.told[0].Find(L"Special characters are not allowed as a part of a Form-File name."));
  EXPECT_FALSE(std::filesystem::exists(t.listPath));
  EXPECT_FALSE(std::filesystem::exists(t.folder.path() / L"template"));
  EXPECT_FALSE(std::filesystem::exists(t.folder.path().parent_path() / L"escape.xml"));
  // A hyphen, an underscore and a digit are allowed, so the rule is wider than letters alone.
  EXPECT_EQ(1, t.Add(L"my-form_2"));
}

// A list that does not parse is left as it is; a template file that cannot
// be replaced keeps the old one and the list is not written.
TEST(FormTemplateList, FailuresLoseNothing) {
  TemplateFolder t;
  // The end tag does not match its start tag, so the parser has to refuse the text.
  const char broken[] = "<TemplateList><Template Id=\"a\"></Other></TemplateList>";
  WriteAll(t.listPath, broken);
  EXPECT_EQ(0, t.Add(L"Main"));
  EXPECT_EQ(broken, ReadAll(t.listPath));
  ASSERT_FALSE(t.ui.printed.empty());
  EXPECT_GE(t.ui.printed.back().Find(L"Invalid XML"), 0);

  // Removing the broken list lets the second half start from a fresh one.
  std::filesystem::remove(t.listPath);
  ASSERT_EQ(1, t.Add(L"Main", "kept"));
  std::filesystem::path file = t.folder.path() / L"template" / L"Main.xml";
  std::string before = ReadAll(file), listBefore = ReadAll(t.listPath);
  // The read-only attribute makes replacing the template fail, while the list file stays writable.
  // An unchanged list therefore shows that the command stopped after the failed template.
  ASSERT_TRUE(::SetFileAttributesW(file.wstring().c_str(), FILE_ATTRIBUTE_READONLY));
  // Without the Yes the command would stop at the question and never reach the failing write.
  t.ui.answers = {IDYES};
  EXPECT_EQ(0, t.Add(L"Main", "lost?"));
  ::SetFileAttributesW(file.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(before, ReadAll(file));
  EXPECT_EQ(listBefore, ReadAll(t.listPath));
  ASSERT_FALSE(t.ui.printed.empty());
  EXPECT_EQ(0, t.ui.printed.back().Find(L"File save error : "));
}

// ---------------------------------------------------------------------------
// The commands through the stand-ins

struct Window {
  HWND hwnd = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ~Window() { ::DestroyWindow(hwnd); }
};

TEST(ProjectCommands, AddToTemplateListFromTheFormWindow) {
  TemplateFolder t;
  FakeProjectHost host;
  FakeDialogs dialogs;
  NxdProjectCommands commands(host, &dialogs);
  Window window;
  docfakes::FakeShell shell;
  FormView view(window.hwnd, L"C:\\proj\\base\\Order.xml");
  docfakes::FakeDocFrame frame(&shell, &view);
  ProjectRecord project;
  // Code page 949 is the Korean one; it differs from the list's 65001, so the written bytes show
  // which of the two was used.
  project.m_nCodePage = 949;
  ProjectGroupItem group;
  group.m_pProject = &project;
  ProjectFormItem record(&group);
  record.m_strName = L"Order";
  record.m_strTitle = L"Orders of the day";
  view.record = &record;
  // The Hangul syllable U+D55C is C7 D1 in code page 949 but ED 95 9C in UTF-8.
  view.script = L"var s = \"\xD55C\";";

  // The form's save question is cancelled: no dialog.
  frame.answer = 0;
  EXPECT_EQ(0, commands.AddToTemplateList(&frame, t.list, t.ui));
  EXPECT_TRUE(dialogs.shown.empty());
  // The dialog is cancelled: nothing written.
  frame.answer = 1;
  dialogs.answer = IDCANCEL;
  EXPECT_EQ(0, commands.AddToTemplateList(&frame, t.list, t.ui));
  EXPECT_EQ(1u, dialogs.shown.size());
  // The dialog opens with the record's name and title as the proposed name and description.
  EXPECT_EQ(CString(L"Order"), dialogs.shownName);
  EXPECT_EQ(CString(L"Orders of the day"), dialogs.shownDesc);
  EXPECT_FALSE(std::filesystem::exists(t.listPath));

  // OK with another name: the template is written in the form's code page.
  dialogs.answer = IDOK;
  dialogs.typedName = L"OrderTemplate";
  EXPECT_EQ(1, commands.AddToTemplateList(&frame, t.list, t.ui));
  std::string written = ReadAll(t.folder.path() / L"template" / L"OrderTemplate.xml");
  // Finding C7 D1 proves that the form's code page was used and not UTF-8.
  EXPECT_NE(std::string::npos, written.find("\xC7\xD1")) << written;
  EXPECT_EQ(std::string::npos, written.find(">old<")) << "the script replaces the old Script text";
  ASSERT_EQ(1u, t.Entries().size());
  EXPECT_EQ(CString(L"OrderTemplate"), t.Entries()[0].first);

  // A script window is no form window.
  docfakes::FakeView scriptView(kDocScript, window.hwnd);
  docfakes::FakeDocFrame scriptFrame(&shell, &scriptView);
  dialogs.shown.clear();
  EXPECT_EQ(0, commands.AddToTemplateList(&scriptFrame, t.list, t.ui));
  // A null frame is refused in the same way as a script window: 0 and no dialog.
  EXPECT_EQ(0, commands.AddToTemplateList(nullptr, t.list, t.ui));
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST(ProjectCommands, ToolDialogsAndTheirAnswers) {
  FakeProjectHost host;
  FakeDialogs dialogs;
  NxdProjectCommands commands(host, &dialogs);
  // Without a project the project's dialogs stay closed.
  commands.MakeShortcut();
  commands.EditComponentTemplates();
  commands.InsertWebReference();
  EXPECT_TRUE(dialogs.shown.empty());
  ProjectRecord project;
  host.current = &project;
  // A cancelled dialog must not cause a reload; the same call with OK further down must cause
  // exactly one.
  dialogs.answer = IDCANCEL;
  commands.EditComponentTemplates();
  EXPECT_EQ(0, host.templateReloads);
  dialogs.answer = IDOK;
  commands.EditComponentTemplates();
  EXPECT_EQ(1, host.templateReloads) << "OK rebuilds the templates and the toolbox";
  commands.MakeShortcut();
  commands.InsertWebReference();
  commands.ProjectAllUpload();
  commands.CustomFormTemplates();
  // The list holds the cancelled call as well, hence "component-templates" twice, and nothing from
  // the calls made without a project.
  EXPECT_EQ((std::vector<std::string>{"component-templates", "component-templates", "shortcut", "web-reference",
                                      "upload:1:Project", "form-templates"}),
            dialogs.shown);
}

TEST(ProjectCommands, DeployProfilesOfProjectAllUpload) {
  TempFolder folder(L"nxd_deploy_profiles");
  std::wstring path = (folder.path() / L"Nxd_Deploy.xml").wstring();
  // One object serves all the cases below, so an answer kept from an earlier state of the file
  // would show up as a failure.
  NxdDeployProfileCheck check;
  EXPECT_FALSE(check.HasProfiles(path.c_str())) << "no file";
  WriteAll(path, "<Deploy><UrlList></UrlList></Deploy>");
  EXPECT_FALSE(check.HasProfiles(path.c_str())) << "an empty UrlList";
  // The UrlList sits one level deeper here than in the other cases and must still be found.
  WriteAll(path, "<Deploy><Profiles><UrlList><Ftp Name=\"a\"/></UrlList></Profiles></Deploy>");
  EXPECT_TRUE(check.HasProfiles(path.c_str()));
  EXPECT_TRUE(check.HasProfiles(path.c_str()));
  // The end tags are crossed. The answer has to fall back to FALSE although the same object said
  // TRUE just before.
  WriteAll(path, "<Deploy><UrlList><Ftp Name=\"a\"/></Deploy></UrlList>");
  EXPECT_FALSE(check.HasProfiles(path.c_str())) << "a file that does not parse";
}

}  // namespace
