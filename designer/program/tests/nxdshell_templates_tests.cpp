// The custom form templates: the list as the Custom Form Templates dialog
// edits it (names made safe for the template folder, copies, pictures,
// removal, whole writes), and the dialog run from the main frame's command:
// OK writes the list, Cancel writes nothing, and the Form Wizard then makes a
// form from the new template that opens in its window.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <commctrl.h>
#include <dlgs.h>

#include <filesystem>
#include <fstream>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdChildFrm.h"
#include "NxdFormTemplateList.h"
#include "NxdNewFormWizardRes.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdTemplateDialogsRes.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

using shelltest::ReadBytes;
using shelltest::WriteBytes;

std::string Narrow(const CString& text) {
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) out += (char)text[i];
  return out;
}

// What the list tells and prints.
struct RecordingUi : INxdTemplateListUi {
  int Ask(LPCWSTR, UINT) override { return IDYES; }
  void Tell(LPCWSTR text, UINT) override { told.push_back(text); }
  void PrintMessage(LPCWSTR text) override { printed.push_back(text); }
  std::vector<CString> told, printed;
};

const int kBuiltIn = 14;

TEST(TemplateNames, TitlesBecomeFileTitlesOfTheTemplateFolder) {
  struct Case {
    const wchar_t* title;
    const wchar_t* file;
  } const cases[] = {
      {L"My Form", L"My Form"},     {L"a/b\\c", L"a_b_c"},      {L"..\\..\\evil", L"____evil"},
      {L"c:x*y?", L"c_x_y_"},       {L"a\"<b>|", L"a__b__"},    {L"tab\there", L"tab_here"},
      {L"v1.2", L"v1.2"},           {L"name. ", L"name"},       {L"..", L"_"},
      {L"con", L"_con"},            {L"COM1.x", L"_COM1.x"},    {L"console", L"console"},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.file, NxdTemplateFileTitle(c.title)) << Narrow(c.title);
}

class TemplateListEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.reset(new shelltest::TempFolder(L"nxd_tpl_edit"));
    program = folder->path() / L"program";
    fs::create_directories(program);
    source = folder->path() / L"forms" / L"orders.xml";
    WriteBytes(source, "<Window><Form Id=\"orders\"/></Window>");
  }
  fs::path ListFile() const { return program / L"Nxd_TemplateList.xml"; }
  fs::path TemplateFolder() const { return program / L"template"; }
  CString Source() const { return source.wstring().c_str(); }

  std::unique_ptr<shelltest::TempFolder> folder;
  fs::path program, source;
  RecordingUi ui;
};

// Duplicate Ids are listed under a free name, entries without an Id are not
// listed, and each picture file is taken once.
TEST_F(TemplateListEdit, LoadListsDuplicatesUnderFreeNames) {
  WriteBytes(ListFile(),
             "<?xml version=\"1.0\"?>\r\n<TemplateList>"
             "<Template Id=\"Report\" Path=\"a.xml\" Image_Item=\"3\"/>"
             "<Template Id=\"report\" Path=\"b.xml\" Image_Item=\"-1\" Image_Path=\"c:\\p\\one.bmp\"/>"
             "<Template Path=\"nameless.xml\"/>"
             "<Template Id=\"Template0\" Path=\"c.xml\" Image_Item=\"-1\" Image_Path=\"C:\\P\\ONE.bmp\"/>"
             "</TemplateList>");
  NxdTemplateListEditor list(program.wstring().c_str(), 65001, kBuiltIn);
  ASSERT_EQ(3, list.Load(ui));
  EXPECT_STREQ(L"Report", list.GetText(0));
  EXPECT_STREQ(L"Template1", list.GetText(1));  // Template0 is an Id of the list
  EXPECT_STREQ(L"Template0", list.GetText(2));
  EXPECT_STREQ(L"b.xml", list.GetAttr(1, L"Path"));
  ASSERT_EQ(1u, list.GetPictureFiles().size());
  EXPECT_EQ(3, list.GetPicture(0));
  EXPECT_EQ(kBuiltIn, list.GetPicture(1));
  EXPECT_EQ(kBuiltIn, list.GetPicture(2));
  EXPECT_STREQ(L"Template2", list.FreeName());
}

// Apply writes exactly Id, Path, Image_Item (and Image_Path) in this order,
// copies the form and the picture into the template folder under the
// title, replaces an earlier copy, and refuses an empty file, an empty title
// and a title another entry shows without changing anything.
TEST_F(TemplateListEdit, ApplyRewritesTheEntryAndCopiesItsFiles) {
  WriteBytes(folder->path() / L"pics" / L"mine.bmp", "BMpicture");
  NxdTemplateListEditor list(program.wstring().c_str(), 65001, kBuiltIn);
  ASSERT_EQ(0, list.Load(ui));
  int first = list.Add(), second = list.Add();
  EXPECT_STREQ(L"Template0", list.GetText(first));
  EXPECT_STREQ(L"Template1", list.GetText(second));

  struct Refusal {
    const wchar_t* title;
    const wchar_t* file;
    int field;
    const wchar_t* told;
  } const refusals[] = {
      {L"Orders", L"", 2, L"File path is empty!"},
      {L"", L"x.xml", 1, L"Template name is empty!"},
      {L" . ", L"x.xml", 1, L"Template name is empty!"},
      {L"template1", L"x.xml", 1, L"The template name \"template1\" is already in the list."},
  };
  for (const Refusal& r : refusals) {
    NxdTemplateEdit edit;
    edit.title = r.title;
    edit.file = r.file;
    int field = 0;
    ui.told.clear();
    EXPECT_EQ(0, list.Apply(first, edit, ui, &field)) << Narrow(r.title);
    EXPECT_EQ(r.field, field);
    ASSERT_EQ(1u, ui.told.size());
    EXPECT_STREQ(r.told, ui.told[0]);
    EXPECT_STREQ(L"Template0", list.GetText(first));
    EXPECT_STREQ(L"", list.GetAttr(first, L"Path"));
  }

  NxdTemplateEdit edit;
  edit.title = L"..\\Orders";
  edit.file = Source();
  edit.builtInPicture = -1;
  edit.picturePath = (folder->path() / L"pics" / L"mine.bmp").wstring().c_str();
  ASSERT_EQ(1, list.Apply(first, edit, ui));
  EXPECT_STREQ(L"__Orders", list.GetText(first));
  EXPECT_EQ(ReadBytes(source), ReadBytes(TemplateFolder() / L"__Orders.xml"));
  EXPECT_EQ("BMpicture", ReadBytes(TemplateFolder() / L"__Orders.bmp"));
  EXPECT_FALSE(fs::exists(program / L"Orders.xml"));
  EXPECT_EQ(kBuiltIn, list.GetPicture(first));

  // An earlier copy is replaced by the form as it is now, also when the entry
  // is applied again after the form changed; a missing form is said and the
  // apply goes on.
  WriteBytes(TemplateFolder() / L"Second.xml", "<earlier/>");
  NxdTemplateEdit other;
  other.title = L"Second";
  other.file = Source();
  other.builtInPicture = 4;
  ASSERT_EQ(1, list.Apply(second, other, ui));
  EXPECT_EQ(ReadBytes(source), ReadBytes(TemplateFolder() / L"Second.xml"));
  WriteBytes(source, "<Window><Form Id=\"orders\" Width=\"300\"/></Window>");
  ASSERT_EQ(1, list.Apply(second, other, ui));
  EXPECT_EQ(ReadBytes(source), ReadBytes(TemplateFolder() / L"Second.xml"));
  other.file = (folder->path() / L"gone.xml").wstring().c_str();
  ui.printed.clear();
  ASSERT_EQ(1, list.Apply(second, other, ui));
  ASSERT_EQ(1u, ui.printed.size());
  EXPECT_EQ(0, ui.printed[0].Find(L"Original form file path is invalid: "));

  // A copy that cannot be written is said and leaves no part of itself; the
  // entry is applied all the same.
  fs::create_directories(TemplateFolder() / L"Blocked.xml");
  other.title = L"Blocked";
  other.file = Source();
  ui.printed.clear();
  ASSERT_EQ(1, list.Apply(second, other, ui));
  ASSERT_EQ(1u, ui.printed.size());
  EXPECT_EQ(0, ui.printed[0].Find(L"File save error : "));
  size_t copies = 0;
  for (auto& e : fs::directory_iterator(TemplateFolder())) (void)e, ++copies;
  EXPECT_EQ(4u, copies);  // __Orders.xml, __Orders.bmp, Second.xml, Blocked.xml
  other.title = L"Second";
  other.file = (folder->path() / L"gone.xml").wstring().c_str();
  ASSERT_EQ(1, list.Apply(second, other, ui));

  // Nothing reaches the list file before Save; Save writes the whole list.
  EXPECT_FALSE(fs::exists(ListFile()));
  ASSERT_EQ(1, list.Save(ui));
  std::string written = ReadBytes(ListFile());
  EXPECT_NE(std::string::npos,
            written.find("<Template Id=\"__Orders\" Path=\"" + Narrow(Source()) +
                         "\" Image_Item=\"-1\" Image_Path=\"" + Narrow(edit.picturePath) + "\"/>"))
      << written;
  EXPECT_NE(std::string::npos,
            written.find("<Template Id=\"Second\" Path=\"" + Narrow(other.file) + "\" Image_Item=\"4\"/>"))
      << written;
}

// Removing an entry removes its own element, also when it was listed under a
// free name for a duplicate Id; the entry to select next is the one that
// followed, else the last.
TEST_F(TemplateListEdit, RemoveTakesTheEntrysOwnElement) {
  WriteBytes(ListFile(),
             "<?xml version=\"1.0\"?>\r\n<TemplateList>"
             "<Template Id=\"Report\" Path=\"first.xml\"/><Template Id=\"Report\" Path=\"second.xml\"/>"
             "<Template Id=\"Last\" Path=\"last.xml\"/></TemplateList>");
  NxdTemplateListEditor list(program.wstring().c_str(), 65001, kBuiltIn);
  ASSERT_EQ(3, list.Load(ui));
  EXPECT_EQ(1, list.Remove(1));  // "Template0", the second Report: "Last" follows
  EXPECT_EQ(0, list.Remove(1));  // "Last": the last entry then
  EXPECT_EQ(-1, list.Remove(0));
  EXPECT_EQ(0, list.GetCount());
  ASSERT_EQ(1, list.Save(ui));
  std::string written = ReadBytes(ListFile());
  EXPECT_EQ(std::string::npos, written.find("<Template ")) << written;

  ASSERT_EQ(0, list.Load(ui));
  WriteBytes(ListFile(), "<TemplateList><Template Id=\"Report\" Path=\"first.xml\"/>"
                         "<Template Id=\"Report\" Path=\"second.xml\"/></TemplateList>");
  ASSERT_EQ(2, list.Load(ui));
  list.Remove(1);
  ASSERT_EQ(1, list.Save(ui));
  written = ReadBytes(ListFile());
  EXPECT_NE(std::string::npos, written.find("first.xml")) << written;
  EXPECT_EQ(std::string::npos, written.find("second.xml")) << written;
}

// A list file that cannot be replaced is said and stays whole; no
// temporary file is left in the program folder.
TEST_F(TemplateListEdit, FailedSaveLeavesTheListAsItWas) {
  const std::string old = "<TemplateList><Template Id=\"Old\" Path=\"old.xml\"/></TemplateList>";
  WriteBytes(ListFile(), old);
  NxdTemplateListEditor list(program.wstring().c_str(), 65001, kBuiltIn);
  ASSERT_EQ(1, list.Load(ui));
  list.Add();
  HANDLE held = ::CreateFileW(ListFile().wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  EXPECT_EQ(0, list.Save(ui));
  ::CloseHandle(held);
  ASSERT_EQ(1u, ui.told.size());
  EXPECT_EQ(0, ui.told[0].Find(L"File save error : "));
  EXPECT_EQ(old, ReadBytes(ListFile()));
  size_t files = 0;
  for (auto& e : fs::directory_iterator(program)) (void)e, ++files;
  EXPECT_EQ(1u, files);
}

// ---------------------------------------------------------------------------
// The dialog and the wizard in the main frame

HTREEITEM FindChild(CNxdTreeView* tree, HTREEITEM parent, LPCWSTR text) {
  for (HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetSiblingItem(c, FALSE))
    if (tree->GetItemText(c) == text) return c;
  return nullptr;
}

std::wstring ItemText(HWND dialog, int id) {
  wchar_t text[512] = {};
  ::GetDlgItemTextW(dialog, id, text, 511);
  return text;
}

class CustomTemplatesDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_custom_templates");
    modeltest::CopyFixture(folder->path() / L"project");
    fs::create_directories(folder->path() / L"program");
    savedProgramFolder = theApp.m_programFolder;
    theApp.m_programFolder = (folder->path() / L"program").wstring();
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"TemplatesFixture", &record);
  }
  static void TearDownTestSuite() {
    if (g_pMainFrame) g_pMainFrame->GetProjectBar().CloseProject();
    theApp.m_programFolder = savedProgramFolder;
    delete folder;
    folder = nullptr;
  }
  static fs::path ProgramFolder() { return folder->path() / L"program"; }
  static fs::path ListFile() { return ProgramFolder() / L"Nxd_TemplateList.xml"; }
  static fs::path ProjectForm(const wchar_t* name) { return folder->path() / L"project" / L"forms" / name; }
  static CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }

  // Runs Custom Form Templates, step driving the dialog; answers whether it
  // was driven.
  static bool RunDialog(const std::function<void(HWND)>& step) {
    vqtest::WindowQuery query;
    query.className = L"#32770";
    query.caption = L"Custom Form Templates";
    vqtest::DialogDriver driver(query, step, 20000);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_CUSTOM_FORM_TEMPLATES);
    return driver.Driven() && !driver.TimedOut();
  }
  static void Click(HWND dialog, int id) {
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, id));
    vqtest::PumpFor(50);
  }
  static void ChoosePicture(HWND dialog, int row) {
    HWND combo = ::GetDlgItem(dialog, IDC_TPL_PICTURE);
    ::SendMessageW(combo, CB_SETCURSEL, row, 0);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_TPL_PICTURE, CBN_SELCHANGE), (LPARAM)combo);
  }
  static int Rows(HWND dialog) { return ListView_GetItemCount(::GetDlgItem(dialog, IDC_TPL_LIST)); }
  static std::wstring Row(HWND dialog, int row) {
    wchar_t text[260] = {};
    ListView_GetItemText(::GetDlgItem(dialog, IDC_TPL_LIST), row, 0, text, 259);
    return text;
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
  static std::wstring savedProgramFolder;
};
shelltest::TempFolder* CustomTemplatesDialog::folder = nullptr;
ProjectRecord* CustomTemplatesDialog::record = nullptr;
std::wstring CustomTemplatesDialog::savedProgramFolder;

// Add, edit and delete in the dialog: Cancel writes nothing; a refused
// entry keeps the dialog open on it; OK writes the list with the one
// template kept, and the template's form is copied into the template folder.
TEST_F(CustomTemplatesDialog, EditsReachTheListOnlyThroughOk) {
  ASSERT_TRUE(RunDialog([](HWND dialog) {
    Click(dialog, IDC_TPL_ADD);
    ::SetDlgItemTextW(dialog, IDC_TPL_FILE, ProjectForm(L"popup.xml").wstring().c_str());
    Click(dialog, IDCANCEL);
  }));
  EXPECT_FALSE(fs::exists(ListFile()));

  vqtest::MessageBoxAnswerer answerer(IDOK);
  std::wstring afterRefusal;
  ASSERT_TRUE(RunDialog([&](HWND dialog) {
    EXPECT_EQ(0, Rows(dialog));
    Click(dialog, IDC_TPL_ADD);
    EXPECT_EQ(L"Template0", ItemText(dialog, IDC_TPL_TITLE));
    Click(dialog, IDC_TPL_ADD);  // the new entry has no file yet: refused, it stays
    afterRefusal = Row(dialog, 0) + L"|" + std::to_wstring(Rows(dialog));
    ::SetDlgItemTextW(dialog, IDC_TPL_TITLE, L"Popup Copy");
    ::SetDlgItemTextW(dialog, IDC_TPL_FILE, ProjectForm(L"popup.xml").wstring().c_str());
    ChoosePicture(dialog, 3);
    Click(dialog, IDC_TPL_ADD);
    ::SetDlgItemTextW(dialog, IDC_TPL_FILE, ProjectForm(L"orders.xml").wstring().c_str());
    Click(dialog, IDC_TPL_ADD);
    EXPECT_EQ(3, Rows(dialog));
    EXPECT_EQ(L"Template1", ItemText(dialog, IDC_TPL_TITLE));
    Click(dialog, IDC_TPL_DELETE);  // Template1: Template0 (the orders copy) is selected then
    EXPECT_EQ(2, Rows(dialog));
    EXPECT_EQ(L"Template0", ItemText(dialog, IDC_TPL_TITLE));
    Click(dialog, IDC_TPL_DELETE);
    EXPECT_EQ(L"Popup Copy", ItemText(dialog, IDC_TPL_TITLE));
    vqtest::PumpFor(200);
    fs::create_directories(fs::current_path().parent_path() / L"screens");
    vqtest::CaptureWindowPng(dialog, (fs::current_path().parent_path() / L"screens" / L"custom_templates.png").wstring());
    Click(dialog, IDOK);
  }));
  EXPECT_EQ(L"Template0|1", afterRefusal);
  ASSERT_GE(answerer.Count(), 1);
  EXPECT_EQ(L"File path is empty!", answerer.Answered()[0].text);
  std::string list = ReadBytes(ListFile());
  EXPECT_NE(std::string::npos, list.find("<Template Id=\"Popup Copy\" Path=\"" +
                                         ProjectForm(L"popup.xml").string() + "\" Image_Item=\"3\"/>"))
      << list;
  EXPECT_EQ(std::string::npos, list.find("Template0")) << list;
  EXPECT_FALSE(fs::exists(ProgramFolder() / L"template" / L"Template1.xml"));
  EXPECT_EQ(ReadBytes(ProjectForm(L"popup.xml")), ReadBytes(ProgramFolder() / L"template" / L"Popup Copy.xml"));

  // Opened again, the dialog shows the entry as written.
  ASSERT_TRUE(RunDialog([](HWND dialog) {
    EXPECT_EQ(1, Rows(dialog));
    EXPECT_EQ(L"Popup Copy", ItemText(dialog, IDC_TPL_TITLE));
    EXPECT_EQ(ProjectForm(L"popup.xml").wstring(), ItemText(dialog, IDC_TPL_FILE));
    EXPECT_EQ(3, (int)::SendDlgItemMessageW(dialog, IDC_TPL_PICTURE, CB_GETCURSEL, 0, 0));
    Click(dialog, IDCANCEL);
  }));
}

// Choosing another entry applies the current one first: a refusal keeps the
// current entry chosen; once it is complete, the other entry is shown.
// Cancel then leaves the list file as it was.
TEST_F(CustomTemplatesDialog, ChoosingAnotherEntryAppliesTheCurrentOne) {
  ASSERT_TRUE(fs::exists(ListFile())) << "runs after EditsReachTheListOnlyThroughOk";
  const std::string before = ReadBytes(ListFile());
  vqtest::MessageBoxAnswerer answerer(IDOK);
  ASSERT_TRUE(RunDialog([](HWND dialog) {
    HWND list = ::GetDlgItem(dialog, IDC_TPL_LIST);
    Click(dialog, IDC_TPL_ADD);
    ASSERT_EQ(2, Rows(dialog));
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    vqtest::PumpFor(50);
    EXPECT_EQ(1, ListView_GetNextItem(list, -1, LVNI_SELECTED));
    EXPECT_EQ(L"Template0", ItemText(dialog, IDC_TPL_TITLE));
    ::SetDlgItemTextW(dialog, IDC_TPL_TITLE, L"Orders/Copy");
    ::SetDlgItemTextW(dialog, IDC_TPL_FILE, ProjectForm(L"orders.xml").wstring().c_str());
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    vqtest::PumpFor(50);
    EXPECT_EQ(0, ListView_GetNextItem(list, -1, LVNI_SELECTED));
    EXPECT_EQ(L"Popup Copy", ItemText(dialog, IDC_TPL_TITLE));
    EXPECT_EQ(L"Orders_Copy", Row(dialog, 1));
    Click(dialog, IDCANCEL);
  }));
  ASSERT_EQ(1, answerer.Count());
  EXPECT_EQ(L"File path is empty!", answerer.LastText());
  EXPECT_EQ(before, ReadBytes(ListFile()));
  EXPECT_TRUE(fs::exists(ProgramFolder() / L"template" / L"Orders_Copy.xml"));
}

// A picture file chosen through the browse button joins the pictures after
// the built-in ones, is chosen and shown.
TEST_F(CustomTemplatesDialog, BrowsedPictureIsListedAndShown) {
  // A 2 by 1 bitmap, 24 bits.
  const unsigned char bmp[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                               1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0};
  fs::path picture = folder->path() / L"pics" / L"pick.bmp";
  WriteBytes(picture, std::string((const char*)bmp, sizeof(bmp)));
  int rows = 0;
  std::wstring chosen;
  bool shown = false;
  ASSERT_TRUE(RunDialog([&](HWND dialog) {
    vqtest::WindowQuery query;
    query.className = L"#32770";
    query.caption = L"Add Image File";
    vqtest::DialogDriver files(query, [&](HWND box) {
      HWND name = ::GetDlgItem(box, cmb13);
      if (!name) name = ::GetDlgItem(box, edt1);
      ::SetWindowTextW(name, picture.wstring().c_str());
      ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(box, IDOK));
    }, 15000);
    Click(dialog, IDC_TPL_PICTURE_BROWSE);
    EXPECT_TRUE(files.Driven());
    rows = (int)::SendDlgItemMessageW(dialog, IDC_TPL_PICTURE, CB_GETCOUNT, 0, 0);
    HWND combo = ::GetDlgItem(dialog, IDC_TPL_PICTURE);
    wchar_t text[260] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, ::SendMessageW(combo, CB_GETCURSEL, 0, 0), (LPARAM)text);
    chosen = text;
    shown = ::SendDlgItemMessageW(dialog, IDC_TPL_PREVIEW, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
    Click(dialog, IDCANCEL);
  }));
  EXPECT_EQ(15, rows);
  EXPECT_EQ(picture.wstring(), chosen);
  EXPECT_TRUE(shown);
}

// The wizard offers the template written by the dialog, and the form made
// from it opens in its window.
TEST_F(CustomTemplatesDialog, WizardMakesAFormFromTheNewTemplate) {
  ASSERT_TRUE(fs::exists(ListFile())) << "runs after EditsReachTheListOnlyThroughOk";
  Tree()->GetTreeCtrl().SelectItem(FindChild(Tree(), TVI_ROOT, L"Main"));
  vqtest::MessageBoxAnswerer answerer(IDOK);
  std::wstring offered;
  vqtest::WindowQuery sheetQuery;
  sheetQuery.className = L"#32770";
  sheetQuery.caption = L"Select Template";
  vqtest::DialogDriver sheetDriver(sheetQuery, [&](HWND sheet) {
    HWND list = ::GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), IDC_NFW_TEMPLATES);
    wchar_t text[260] = {};
    ListView_GetItemText(list, 5, 0, text, 259);  // after the five built-in rows
    offered = text;
    ListView_SetItemState(list, 5, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ::SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
    vqtest::PumpFor(100);
    ::SetDlgItemTextW(PropSheet_GetCurrentPageHwnd(sheet), IDC_NFW_NAME, L"from_custom");
    vqtest::PumpFor(100);
    ::SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
  }, 20000);
  vqtest::WindowQuery chooserQuery;
  chooserQuery.className = L"#32770";
  chooserQuery.caption = L"Make New ...";
  vqtest::DialogDriver chooser(chooserQuery, [](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, IDOK, 0); }, 20000);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_NEW);
  vqtest::PumpFor(200);
  EXPECT_TRUE(chooser.Driven());
  EXPECT_TRUE(sheetDriver.Driven());
  EXPECT_FALSE(sheetDriver.TimedOut());
  EXPECT_EQ(0, answerer.Count()) << (answerer.Count() ? answerer.LastText() : L"");
  EXPECT_EQ(L"Popup Copy", offered);
  std::string form = ReadBytes(ProjectForm(L"from_custom.xml"));
  EXPECT_NE(std::string::npos, form.find("Id=\"Close\"")) << form;
  EXPECT_NE(std::string::npos, form.find("Title=\"Popup Copy\"")) << form;
  HTREEITEM item = FindChild(Tree(), FindChild(Tree(), TVI_ROOT, L"Main"), L"from_custom");
  ASSERT_NE(nullptr, item);
  auto* made = static_cast<ProjectFormItem*>(Tree()->GetItemObject(item));
  ASSERT_NE(nullptr, made);
  EXPECT_TRUE(made->m_hOpenFrame && DYNAMIC_DOWNCAST(CChildFrame, CWnd::FromHandlePermanent(made->m_hOpenFrame)));
}

}  // namespace
