// New forms: the name and Form ID checks, the names the wizard proposes,
// whole writes that leave nothing behind when they fail, and the Form
// Wizard in the designer's main frame making forms from the empty form, a
// built-in and a custom template that open in their form window.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include <commctrl.h>

#include <filesystem>
#include <fstream>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdChildFrm.h"
#include "NxdNewForm.h"
#include "NxdNewFormWizardRes.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdTreeView.h"
#include "model_test_util.h"
#include "formwindow_test_support.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an empty
// string, so a later search for a text in it fails instead of the read.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Replaces a file that exists. It makes no folders and reports no failure, so the tests create the
// folder first.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Counts files and folders alike, in this folder alone and not below it. A leftover temporary copy
// therefore shows as one entry too many, whatever its name.
size_t EntriesIn(const fs::path& folder) {
  size_t n = 0;
  for (auto& e : fs::directory_iterator(folder)) (void)e, ++n;
  return n;
}

TEST(NewFormNames, ChecksInTheirOrder) {
  // The two messages differ just in "form name" and "form ID", so a case also shows which of the
  // two texts was refused.
  const wchar_t* nameSpecial =
      L"No special characters as a part of a form name ex) \\t\\n\\r' !\\#$%&'()*+,-./:;<=>?@[\\]^`{|}~ ";
  const wchar_t* idSpecial =
      L"No special characters as a part of a form ID ex) \\t\\n\\r' !\\#$%&'()*+,-./:;<=>?@[\\]^`{|}~ ";
  // Several rows have faults in both texts, which fixes the order: the name is checked through
  // before the ID. For "a b" with "a.b" the blank in the name is reported, not the dot in the ID.
  // An empty name is refused but an empty ID is accepted, and a hyphen passes in both.
  struct Case {
    const wchar_t* name;
    const wchar_t* id;
    const wchar_t* message;  // null: accepted
  } const cases[] = {
      {L"", L"x.y", L"The Form name is empty."},
      {L"a.b", L"a#", L"Could not use a dot ('.') as a part of a form name."},
      {L"a b", L"a.b", nameSpecial},
      {L"a#b", L"", nameSpecial},
      {L"a\tb", L"", nameSpecial},
      {L"a~", L"", nameSpecial},
      {L"a-b", L"x.y", L"Could not use a dot ('.') as a part of a form ID."},
      {L"ok", L"x y", idSpecial},
      {L"ok", L"x@", idSpecial},
      {L"ok", L"", nullptr},
      {L"form-1", L"form-1", nullptr},
  };
  for (const Case& c : cases) {
    LPCWSTR caption = nullptr;
    LPCWSTR message = NxdCheckFormNames(c.name, c.id, &caption);
    if (!c.message) {
      EXPECT_EQ(nullptr, message) << c.name;
      continue;
    }
    ASSERT_NE(nullptr, message) << c.name;
    EXPECT_STREQ(c.message, message) << c.name;
    EXPECT_STREQ(L"Form Properties.", caption);
  }
  // The blank and the plus sign each become one underscore, which makes a title into a name the
  // checks above accept.
  EXPECT_STREQ(L"Grid3_Row_Form", NxdFormNameFromTitle(L"Grid3 Row Form"));
  EXPECT_STREQ(L"Report_Input", NxdFormNameFromTitle(L"Report+Input"));
}

TEST(NewFormNames, FreeNameSkipsExistingFiles) {
  shelltest::TempFolder folder(L"nxd_newform_names");
  // The folder is passed with its closing backslash, and the name comes back without folder or
  // ".xml".
  CString base = (folder.path().wstring() + L"\\").c_str();
  EXPECT_STREQ(L"form", NxdFreeFormName(base, L"form"));
  // The plain name is tried first, then two-digit numbers from _00. With form, form_00, form_01
  // and form_02 taken, the next free one is form_03.
  for (const wchar_t* name : {L"form.xml", L"form_00.xml", L"form_01.xml", L"form_02.xml"})
    WriteBytes(folder.path() / name, "<Window/>");
  EXPECT_STREQ(L"form_03", NxdFreeFormName(base, L"form"));
}

// A write that fails (here its rename, the place being taken by a folder)
// leaves neither the file nor its temporary copy; an existing file is not
// replaced, and its bytes stay.
TEST(NewFormWrite, FailedWritesLeaveNothingBehind) {
  shelltest::TempFolder folder(L"nxd_newform_write");
  fs::create_directories(folder.path() / L"taken.xml");
  // 9 is the length of the text in bytes, without its closing zero.
  Qz_Buffer bytes("<Window/>", 9);
  EXPECT_FALSE(QzWriteFileWhole((folder.path() / L"taken.xml").wstring().c_str(), bytes, TRUE));
  // The one entry is the folder taken.xml itself; a temporary copy left by the failed rename would
  // make it two.
  EXPECT_EQ(1u, EntriesIn(folder.path()));
  // Here the target's folder does not exist. The write has to fail without making that folder, so
  // the count stays at one.
  EXPECT_FALSE(QzWriteFileWhole((folder.path() / L"missing" / L"a.xml").wstring().c_str(), bytes, FALSE));
  EXPECT_EQ(1u, EntriesIn(folder.path()));

  WriteBytes(folder.path() / L"old.xml", "kept");
  Qz_XmlDOM doc(65001);
  NxdBuildEmptyForm(doc, 65001, L"utf-8", L"old", L"Old", FALSE, 100, 50);
  NxdNewFormTarget target;
  target.formPath = (folder.path() / L"old.xml").wstring().c_str();
  target.codePage = 65001;
  CString error;
  // 0 means nothing was written, 1 that the form was. The document is a complete empty form, so
  // the refusal comes from old.xml being there already.
  EXPECT_EQ(0, NxdWriteNewForm(doc, target, &error));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_EQ("kept", ReadBytes(folder.path() / L"old.xml"));
  EXPECT_EQ(2u, EntriesIn(folder.path()));

  EXPECT_TRUE(QzWriteFileWhole((folder.path() / L"new.xml").wstring().c_str(), bytes, FALSE));
  EXPECT_EQ("<Window/>", ReadBytes(folder.path() / L"new.xml"));
  EXPECT_EQ(3u, EntriesIn(folder.path()));
}

// A separate script: the form names it in "tml" and keeps no Script; an
// existing script file is not overwritten.
TEST(NewFormWrite, SeparateScriptIsWrittenOnlyWhenMissing) {
  shelltest::TempFolder folder(L"nxd_newform_script");
  fs::create_directories(folder.path() / L"js");
  WriteBytes(folder.path() / L"js" / L"old.js", "//mine");
  // One script name is free and the other is taken, while the form is the same. Both writes must
  // succeed; the difference shows in the script files checked after the loop.
  for (const wchar_t* script : {L"new.js", L"old.js"}) {
    Qz_XmlDOM doc(65001);
    doc.LoadXML(L"<Window><Form Id=\"f\"/><Script><![CDATA[function a(){}]]></Script></Window>");
    NxdNewFormTarget target;
    // Each round gets a form file of its own, new.js.xml and old.js.xml, because a form file that
    // exists would be refused.
    target.formPath = (folder.path() / (std::wstring(script) + L".xml")).wstring().c_str();
    target.embedScript = FALSE;
    target.scriptFolder = (folder.path().wstring() + L"\\js\\").c_str();
    target.scriptName = script;
    target.codePage = 65001;
    target.charset = L"utf-8";
    ASSERT_EQ(1, NxdWriteNewForm(doc, target, nullptr));
    std::string form = ReadBytes(target.formPath.GetString());
    // The wide name is narrowed character by character, which is right for ASCII names like these
    // two.
    EXPECT_NE(std::string::npos, form.find("tml=\"" + std::string(script, script + wcslen(script)) + "\"")) << form;
    // The search minds case, so it finds a Script tag but not a lower-case "script" in some other
    // text.
    EXPECT_EQ(std::string::npos, form.find("Script")) << form;
  }
  // The file holds exactly the text of the CDATA section, with nothing added before or after it.
  EXPECT_EQ("function a(){}", ReadBytes(folder.path() / L"js" / L"new.js"));
  EXPECT_EQ("//mine", ReadBytes(folder.path() / L"js" / L"old.js"));
}

// The "Make New ..." choice: Form asks for an application group only when
// the project has no "form" group; Yes makes one (code 0), No nothing.
TEST(NewFormNames, FormWithoutFormGroupAsks) {
  struct Case {
    // The table pairs the chosen page and code with the result and the number of questions
    // expected. Just page 0 with code 1 can ask; codes 7 and 18 come back unchanged even without a
    // form group.
    int page, code;
    BOOL hasFormGroup;
    int answer, expected, asked;
  } const cases[] = {
      {0, 1, TRUE, IDYES, 1, 0},  {0, 1, FALSE, IDYES, 0, 1}, {0, 1, FALSE, IDNO, -1, 1},
      {0, 7, FALSE, IDYES, 7, 0}, {1, 18, FALSE, IDNO, 18, 0},
  };
  for (const Case& c : cases) {
    // The question goes through a plain callback with a context pointer, so the lambda captures
    // nothing and reaches its answer and its records through this struct. No message box is
    // needed.
    struct Asked {
      int answer, count = 0;
      std::wstring text;
    } asked{c.answer};
    int code = NxdFileNewCode(c.page, c.code, c.hasFormGroup, L"Sales",
                              [](void* self, LPCWSTR question) {
                                auto* a = static_cast<Asked*>(self);
                                ++a->count;
                                a->text = question;
                                return a->answer;
                              },
                              &asked);
    EXPECT_EQ(c.expected, code) << c.page << "/" << c.code;
    EXPECT_EQ(c.asked, asked.count);
    if (asked.count)
      EXPECT_EQ(L"Project - \"Sales\" does not have a proper AppGroup that can add Form\n"
                L"Would you like to Create a new AppGroup? ",
                asked.text);
  }
}

// Looks at direct children only and returns the first whose text is exactly equal, or null. Deeper
// nodes are reached by calling it again with the node found.
HTREEITEM FindChild(CNxdTreeView* tree, HTREEITEM parent, LPCWSTR text) {
  for (HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetSiblingItem(c, FALSE))
    if (tree->GetItemText(c) == text) return c;
  return nullptr;
}

class FormWizardTest : public ::testing::Test {
 protected:
  // Main frame, project and folders are set up once and shared by the tests, so forms made by one
  // test are still there for the next. Each test therefore uses form names of its own; another
  // test that left a form.xml would change the names proposed in the empty form test.
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    // A fatal assertion inside StartMainFrame leaves just that function, so the failure has to be
    // asked for here before going on.
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_formwizard");
    modeltest::CopyFixture(folder->path() / L"project");
    fs::create_directories(folder->path() / L"program");
    savedProgramFolder = theApp.m_programFolder;
    // The wizard extracts templates into the program folder and reads the template list there.
    // Pointing it at the temporary folder keeps the tests' files out of the real one.
    theApp.m_programFolder = (folder->path() / L"program").wstring();
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"WizardFixture", &record);
  }
  static void TearDownTestSuite() {
    // The project is closed while its folder object still exists, and the program folder is set
    // back because theApp outlives this suite.
    g_pMainFrame->GetProjectBar().CloseProject();
    theApp.m_programFolder = savedProgramFolder;
    delete folder;
    folder = nullptr;
  }
  static CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  static fs::path FormsFolder() { return folder->path() / L"project" / L"forms"; }
  static fs::path ProgramFolder() { return folder->path() / L"program"; }

  // The wizard opened by File > New: on the template page the row is
  // chosen and Next pressed, on the properties page the name set (when
  // given) and Finish pressed. Answers the boxes shown.
  struct Run {
    std::wstring chooser, firstPage, secondPage;  // screenshots, when given
    // True when no message box had come up by the time Finish was handled.
    bool finished = false;
  };
  // The row counts from 0, with the empty form first; a null name keeps the one the wizard
  // proposes. Both dialog drivers are set up before the command is sent, since its dialogs appear
  // as a result of it. The driver for the wizard is made first although the "Make New ..." dialog
  // comes before it.
  static void RunWizard(int row, const wchar_t* name, Run& run, std::vector<vqtest::AnsweredBox>* boxes = nullptr) {
    // The group is selected before the command, as OpenInItsWindow looks for the new form below
    // it.
    Tree()->GetTreeCtrl().SelectItem(FindChild(Tree(), TVI_ROOT, L"Main"));
    vqtest::MessageBoxAnswerer answerer(IDOK);
    vqtest::WindowQuery query;
    // The chooser and the wizard share the standard dialog class, so the caption is what tells
    // them apart.
    query.className = L"#32770";
    query.caption = L"Select Template";  // the wizard shows its page's caption
    vqtest::DialogDriver driver(query, [&](HWND sheet) {
      HWND page = PropSheet_GetCurrentPageHwnd(sheet);
      HWND list = ::GetDlgItem(page, IDC_NFW_TEMPLATES);
      ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      vqtest::PumpFor(100);
      if (!run.firstPage.empty()) vqtest::CaptureWindowPng(sheet, run.firstPage);
      ::SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
      vqtest::PumpFor(100);
      // Next has changed the current page, and the name field is on the new one, so the old page
      // handle is of no use here.
      page = PropSheet_GetCurrentPageHwnd(sheet);
      if (name) ::SetDlgItemTextW(page, IDC_NFW_NAME, name);
      vqtest::PumpFor(100);
      if (!run.secondPage.empty()) vqtest::CaptureWindowPng(sheet, run.secondPage);
      ::SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
      vqtest::PumpFor(100);
      // A refused Finish shows a box and keeps the page: the run is cancelled.
      run.finished = answerer.Count() == 0;
      // Without this a refused Finish would leave the wizard open.
      if (!run.finished) ::SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    }, 20000);
    vqtest::WindowQuery chooser;
    chooser.className = L"#32770";
    chooser.caption = L"Make New ...";
    // The OK command is posted, not sent, so the callback returns before the dialog handles it and
    // closes.
    vqtest::DialogDriver choose(chooser, [&](HWND dialog) {
      if (!run.chooser.empty()) vqtest::CaptureWindowPng(dialog, run.chooser);
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);  // "Form" is chosen at first
    }, 20000);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_NEW);
    EXPECT_TRUE(choose.Driven());
    vqtest::PumpFor(200);
    EXPECT_TRUE(driver.Driven());
    EXPECT_FALSE(driver.TimedOut());
    // Copied out here because the answerer ends with this function.
    if (boxes) *boxes = answerer.Answered();
  }
  // The form item of that name under Main, open in its window.
  static bool OpenInItsWindow(LPCWSTR name) {
    HTREEITEM item = FindChild(Tree(), FindChild(Tree(), TVI_ROOT, L"Main"), name);
    if (!item) return false;
    auto* form = static_cast<ProjectFormItem*>(Tree()->GetItemObject(item));
    // The node must hold a window handle, and that handle must belong to a CChildFrame.
    // FromHandlePermanent makes no temporary object, so a window without an MFC object of its own
    // gives null, and the result is false.
    return form && form->m_hOpenFrame && DYNAMIC_DOWNCAST(CChildFrame, CWnd::FromHandlePermanent(form->m_hOpenFrame));
  }
  static std::string Form(const wchar_t* file) { return ReadBytes(FormsFolder() / file); }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
  static std::wstring savedProgramFolder;
};
shelltest::TempFolder* FormWizardTest::folder = nullptr;
ProjectRecord* FormWizardTest::record = nullptr;
std::wstring FormWizardTest::savedProgramFolder;

TEST_F(FormWizardTest, EmptyFormIsWrittenAndOpened) {
  Run run;
  run.chooser = (fs::current_path() / L"formwizard_makenew.png").wstring();
  run.firstPage = (fs::current_path() / L"formwizard_template.png").wstring();
  run.secondPage = (fs::current_path() / L"formwizard_properties.png").wstring();
  RunWizard(0, nullptr, run);
  EXPECT_TRUE(run.finished);
  std::string form = Form(L"form.xml");
  EXPECT_NE(std::string::npos, form.find("<Form Id=\"form\" Title=\"New Form\" WorkArea=")) << form;
  EXPECT_NE(std::string::npos, form.find("<Datasets")) << form;
  EXPECT_TRUE(OpenInItsWindow(L"form"));
  // The next empty form is form_00, its Form ID still form.
  Run again;
  // No screenshot paths are set in this run, so the pictures of the first are kept. form.xml
  // exists by now, which moves the file name on to form_00 while the Form ID stays.
  RunWizard(0, nullptr, again);
  EXPECT_NE(std::string::npos, Form(L"form_00.xml").find("<Form Id=\"form\"")) << Form(L"form_00.xml");
  EXPECT_TRUE(OpenInItsWindow(L"form_00"));
}

TEST_F(FormWizardTest, BuiltInTemplateIsExtractedAndUsed) {
  Run run;
  RunWizard(2, nullptr, run);  // Grid3 Row Form
  EXPECT_TRUE(run.finished);
  // The extracted file has a name of its own, while the new form's name and Form ID come from the
  // title, with underscores for the blanks.
  EXPECT_TRUE(fs::exists(ProgramFolder() / L"template" / L"GridRowForm.xml"));
  std::string form = Form(L"Grid3_Row_Form.xml");
  EXPECT_NE(std::string::npos, form.find("Id=\"Grid3_Row_Form\"")) << form;
  EXPECT_NE(std::string::npos, form.find("Title=\"Grid3 Row Form\"")) << form;
  // A component of the template, which shows that its content was taken over and not just its
  // title.
  EXPECT_NE(std::string::npos, form.find("Id=\"edMemo\"")) << form;
  EXPECT_TRUE(OpenInItsWindow(L"Grid3_Row_Form"));
}

TEST_F(FormWizardTest, CustomTemplateFromTheListIsUsed) {
  // Does nothing if the folder is already there from the built-in template's test, so the tests
  // can run in either order.
  fs::create_directories(ProgramFolder() / L"template");
  WriteBytes(ProgramFolder() / L"template" / L"Mine.xml",
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Window><Form Id=\"x\" Title=\"x\" Width=\"321\" "
             "Height=\"123\"><Datasets/><Button Id=\"btnMine\" Left=\"8\" Top=\"8\" Width=\"80\" Height=\"24\"/>"
             "</Form><Script><![CDATA[function btnMine_OnClick(obj)\r\n{\r\n}\r\n]]></Script></Window>");
  // The list has to be written before the wizard opens. Its path names a folder this test does not
  // make; the form is expected to get the content of the Mine.xml in the program folder's template
  // folder.
  WriteBytes(ProgramFolder() / L"Nxd_TemplateList.xml",
             "<?xml version=\"1.0\"?>\r\n<TemplateList><Template Id=\"Mine\" Path=\"c:\\forms\\Mine.xml\"/>"
             "</TemplateList>");
  Run run;
  // Rows 0 to 4 are the built-in ones, so the first entry of the list is row 5.
  RunWizard(5, L"mine_form", run);  // after the five built-in rows
  EXPECT_TRUE(run.finished);
  std::string form = Form(L"mine_form.xml");
  // The typed name goes to the file, mine_form.xml, while the Form ID is the template's Id from
  // the list and replaces the "x" of the template file.
  EXPECT_NE(std::string::npos, form.find("Id=\"Mine\"")) << form;
  EXPECT_NE(std::string::npos, form.find("Width=\"321\"")) << form;
  EXPECT_NE(std::string::npos, form.find("btnMine_OnClick")) << form;
  EXPECT_TRUE(OpenInItsWindow(L"mine_form"));
}

TEST_F(FormWizardTest, RefusedNameKeepsThePageAndWritesNothing) {
  Run run;
  std::vector<vqtest::AnsweredBox> boxes;
  // The blank makes the name check fail, so Finish shows its box and RunWizard cancels the wizard.
  RunWizard(0, L"bad name", run, &boxes);
  EXPECT_FALSE(run.finished);
  // Stops the test here if no box came up, as the next line reads the first one.
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(L"Form Properties.", boxes[0].caption);
  EXPECT_FALSE(fs::exists(FormsFolder() / L"bad name.xml"));
}

}  // namespace

namespace {

// Characters a file name cannot hold are dropped from the name as they come.
TEST_F(FormWizardTest, ForbiddenCharactersAreDroppedFromTheName) {
  Run run;
  // The colon and the asterisk are gone before Finish checks the name, so "typedname" is accepted
  // without a box. A blank is not dropped in this way and is refused, as in the test before.
  RunWizard(0, L"typed:na*me", run);
  EXPECT_TRUE(run.finished);
  EXPECT_TRUE(fs::exists(FormsFolder() / L"typedname.xml"));
  EXPECT_TRUE(OpenInItsWindow(L"typedname"));
}

}  // namespace
