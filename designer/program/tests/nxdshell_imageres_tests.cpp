// The image resource dialog in the real designer on a copy of the fixture
// project: the project's images edited from the explorer's Global tree
// (files added through the system's file dialog, the .res written, the
// runtime's images and the tree following), Cancel and a refused file name
// that write nothing, a group's new resource made through "Add / Create
// Image Resource", and editing refused while a form window is open.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <commctrl.h>
#include <dlgs.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include <filesystem>

#include "file_new_test_util.h"
#include "CDlgNewImageRes.h"
#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdExplorerItems.h"
#include "NxdImageResource.h"
#include "NxdNewFormWizardRes.h"
#include "NxdProject.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "image_fixtures.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

using shelltest::ReadBytes;
using shelltest::WriteBytes;

// The drivers look the editor up by this title. The ampersand is part of the text compared, so a
// changed dialog title has to be changed here as well.
const wchar_t kCaption[] = L"Edit & Make Image Resource (.Res)";

// The files HookOpenFiles hands out. The list keeps its content between tests, so a test that
// installs the hook assigns it before clicking Add.
std::vector<CString> g_hookFiles;
// Passed as the first argument of SetChoosers, it answers Add without a system dialog. The window
// and the text argument are ignored, and an empty list gives FALSE, so the hook reports that
// nothing was chosen.
BOOL HookOpenFiles(HWND, LPCWSTR, std::vector<CString>& files) {
  files = g_hookFiles;
  return !files.empty();
}

std::wstring Text(HWND dialog, int id) {
  wchar_t text[MAX_PATH] = {};
  ::GetDlgItemTextW(dialog, id, text, MAX_PATH);
  return text;
}

// Copies the first column of the rows in display order. The copies let a test check the rows after
// the dialog and its list are gone. Texts are cut at 259 characters.
std::vector<std::wstring> ListTexts(HWND dialog) {
  HWND list = ::GetDlgItem(dialog, IDC_IMAGERES_LIST);
  std::vector<std::wstring> out;
  for (int i = 0; i < ListView_GetItemCount(list); ++i) {
    wchar_t text[260] = {};
    ListView_GetItemText(list, i, 0, text, 260);
    out.push_back(text);
  }
  return out;
}

// Gives the first selected row's text, or an empty string when no row is selected, because the
// buffer starts zeroed.
std::wstring SelectedText(HWND dialog) {
  HWND list = ::GetDlgItem(dialog, IDC_IMAGERES_LIST);
  int at = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  wchar_t text[260] = {};
  if (at >= 0) ListView_GetItemText(list, at, 0, text, 260);
  return text;
}

// The command is sent, not posted, so the dialog's handler has finished when the call returns,
// including any box it opened on the way. Whatever answers such a box must therefore exist before
// the click. The pumping afterwards lets messages posted by the handler take effect.
void Click(HWND dialog, int id) {
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, id));
  vqtest::PumpFor(50);
}

// The system's file dialog of the caption answered with a path.
struct FileDialogAnswer {
  vqtest::DialogDriver driver;
  // The path is captured by value because the callback runs later, once the box has appeared. It
  // fills in the name and posts OK, so the callback has returned before the box starts to close.
  FileDialogAnswer(const wchar_t* caption, const fs::path& path)
      : driver(Query(caption), [path](HWND box) {
          // Depending on its style, the system's file dialog keeps the name field in the combo box
          // cmb13 or in the edit control edt1, so both are tried.
          HWND name = ::GetDlgItem(box, cmb13);
          if (!name) name = ::GetDlgItem(box, edt1);
          ::SetWindowTextW(name, path.wstring().c_str());
          ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(box, IDOK));
        }, 15000) {}
  // #32770 is the window class Windows gives to dialogs. Asking for it together with the caption
  // keeps other windows of the same title out. It is static because the constructor needs it while
  // the driver is still being initialised.
  static vqtest::WindowQuery Query(const wchar_t* caption) {
    vqtest::WindowQuery q;
    q.className = L"#32770";
    q.caption = caption;
    return q;
  }
};

// One main frame and one copy of the project serve the whole suite, so a test sees what earlier
// ones saved. The first test adds "mark" to images.res, for example, and it is still there in the
// later ones. Tests therefore take their counts and file contents at their own start and compare
// with those, not with fixed numbers.
class ImageResourceDesigner : public ::testing::Test {
 protected:
  // The pictures and the project copy must be on disk before the project is opened. OpenProject
  // fills in record, through which the tests reach the images and the Start XML the designer holds
  // in memory.
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_imageres");
    modeltest::CopyFixture(Project());
    // The first two arguments are width and height: this file is the one expected to show as
    // "Size: 4 x 3". Its name is new to the project, so adding it succeeds.
    WriteBytes(Pictures() / L"mark.bmp", imagetest::BmpFile(4, 3, 0x20));
    WriteBytes(Pictures() / L"logo.bmp", imagetest::BmpFile(2, 2, 0x20));  // the fixture has an image "logo"
    WriteBytes(Pictures() / L"broken.gif", "GIF89a-not-really");
    // The first test leaves this picture alone, so its name is still free when the Cancel test
    // adds it and no "already exist" box upsets the box count there.
    WriteBytes(Pictures() / L"wide.bmp", imagetest::BmpFile(9, 2, 0xC0));
    fwtest::OpenProject(Project() / L"start.xml", L"ImageResFixture", &record);
  }
  // The project is closed before the folder object is deleted, so the designer is no longer
  // working on files in it. The main frame is tested for null because starting it may have failed.
  static void TearDownTestSuite() {
    CDlgNewImageRes::SetChoosers(nullptr, nullptr, nullptr);
    if (g_pMainFrame) g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  // The system's file dialogs change the current folder, which the
  // fixture's paths are relative to.
  void SetUp() override { cwd = fs::current_path(); }
  // The choosers belong to the dialog class, not to one dialog, so a hook left in place would also
  // answer the next test's Add or Export.
  void TearDown() override {
    CDlgNewImageRes::SetChoosers(nullptr, nullptr, nullptr);
    fs::current_path(cwd);
  }
  fs::path cwd;

  static fs::path Project() { return folder->path() / L"project"; }
  static fs::path Pictures() { return folder->path() / L"pictures"; }
  static CBarProject& Bar() { return g_pMainFrame->GetProjectBar(); }
  static CNxdTreeView* Global() { return Bar().GetGlobalTree(); }
  static CNxdTreeView* Apps() { return Bar().GetApplicationsTree(); }

  // Searches depth first: an item is tested, then everything below it, then its next sibling. The
  // result is the first match from the top of the tree, at any depth, or null. Passing TVI_ROOT
  // searches the whole tree, passing an item limits the search to its branch.
  static HTREEITEM ChildOfKind(CNxdTreeView* tree, HTREEITEM parent, int kind) {
    for (HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetSiblingItem(c, FALSE)) {
      if (tree->GetItemKind(c) == kind) return c;
      if (HTREEITEM deeper = ChildOfKind(tree, c, kind)) return deeper;
    }
    return nullptr;
  }
  static std::vector<std::wstring> Children(CNxdTreeView* tree, HTREEITEM parent) {
    std::vector<std::wstring> out;
    for (HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetSiblingItem(c, FALSE))
      out.push_back((LPCWSTR)tree->GetItemText(c));
    return out;
  }

  // The explorer's Edit on the first image of the Global tree's Images,
  // with the dialog driven by step; whether it ran.
  static bool EditGlobalImages(const std::function<void(HWND)>& step) {
    // The explorer has to be on the Global page before the item is selected; the check further
    // down confirms that the current tree is the Global one.
    Bar().TabControl().SetCurSel(kTreeGlobal);
    HTREEITEM images = ChildOfKind(Global(), TVI_ROOT, kExpImages);
    HTREEITEM first = images ? Global()->GetChildItem(images) : nullptr;
    // These are EXPECTs because gtest's ASSERT macros return without a value and cannot be used in
    // a function returning bool. The test of first covers a missing Images item too, since first
    // is null in that case.
    EXPECT_NE(nullptr, images);
    EXPECT_NE(nullptr, first);
    if (!first) return false;
    EXPECT_EQ(Global(), Bar().GetCurrentTree());
    Global()->GetTreeCtrl().SelectItem(first);
    // The step runs while the dialog is open and has to end it itself, which is why the steps in
    // these tests finish with a click on OK or Cancel.
    return fwtest::EditSelectedItem(FileDialogAnswer::Query(kCaption), step, 30000);
  }

  static shelltest::TempFolder* folder;
  // Filled in by OpenProject and not deleted here, unlike folder, which the suite owns.
  static ProjectRecord* record;
};
shelltest::TempFolder* ImageResourceDesigner::folder = nullptr;
ProjectRecord* ImageResourceDesigner::record = nullptr;

// Images added to the project's list go into res/images.res, the runtime's
// images (which the image properties of forms list) and the Global tree.
TEST_F(ImageResourceDesigner, ProjectImagesAreWrittenAndFollowed) {
  // The same list object is looked at again after OK, so the test shows that the list the designer
  // already uses gets the image, and not merely that a new list was built.
  Qz_ImageItemList* runtime = record->m_pGlobal->GetImageList();
  const int before = runtime->Count();
  ASSERT_GT(before, 0);
  // The name is copied, so the later check does not depend on the list still holding the same item
  // after the save.
  const CString firstId = runtime->GetAt(0)->GetID().GetString();
  vqtest::MessageBoxAnswerer answerer(IDOK);
  std::wstring path, counter, size, selected;
  std::vector<std::wstring> rows;
  ASSERT_TRUE(EditGlobalImages([&](HWND dialog) {
    path = Text(dialog, IDC_IMAGERES_PATH);
    {
      // The first add goes through the real system dialog. Its driver must exist before the click,
      // because the click does not return until that dialog is closed. The inner scope ends the
      // driver before the next add.
      FileDialogAnswer files(L"Import image from ...", Pictures() / L"mark.bmp");
      Click(dialog, IDC_IMAGERES_ADD);
      EXPECT_TRUE(files.driver.Driven());
    }
    selected = SelectedText(dialog);
    size = Text(dialog, IDC_IMAGERES_SIZE);
    // a damaged file is set aside; a name the list holds is refused
    g_hookFiles = {(Pictures() / L"broken.gif").c_str(), (Pictures() / L"logo.bmp").c_str()};
    // From here Add takes both files from the hook at once, with no system dialog. Neither may end
    // up in the list: the rows grow by "mark" alone.
    CDlgNewImageRes::SetChoosers(HookOpenFiles, nullptr, nullptr);
    Click(dialog, IDC_IMAGERES_ADD);
    rows = ListTexts(dialog);
    counter = Text(dialog, IDC_IMAGERES_COUNTER);
    // Gives the dialog time to repaint, so the picture taken next shows the final list.
    vqtest::PumpFor(200);
    fs::create_directories(fs::current_path().parent_path() / L"screens");
    vqtest::CaptureWindowPng(dialog, (fs::current_path().parent_path() / L"screens" / L"image_resource.png").wstring());
    Click(dialog, IDOK);
  }));
  EXPECT_EQ(L"res/images.res", path);
  EXPECT_EQ(L"mark", selected);
  EXPECT_EQ(L"Size: 4 x 3", size);
  ASSERT_EQ((size_t)before + 1, rows.size());
  // The list is in order of name without regard to case, and the added row has to be in its place
  // in that order, not at the end.
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const std::wstring& a, const std::wstring& b) {
    return _wcsicmp(a.c_str(), b.c_str()) < 0;
  }));
  // The number after the slash is the total: with 3 images before, the text would be "0/4".
  EXPECT_EQ(L"0/" + std::to_wstring(before + 1), counter);
  // The order of the boxes differs from the order of the files. The duplicate "logo" is reported
  // at once, while the damaged broken.gif, though first in the list, is named in a closing message
  // after the files were gone through.
  ASSERT_EQ(2, answerer.Count());
  EXPECT_EQ(L"Image \"logo\" is already exist in list.", answerer.Answered()[0].text);
  EXPECT_EQ(L"Insert new images", answerer.Answered()[1].caption);
  EXPECT_NE(std::wstring::npos, answerer.Answered()[1].text.find(L"broken.gif"));

  Qz_ImageItemList file;
  CString error;
  // Reads the file from disk into a new list, so the checks below do not rely on anything the
  // dialog or the designer holds in memory. Read gives 1 on success.
  ASSERT_EQ(1, NxdImageResource::Read((Project() / L"res" / L"images.res").c_str(), file, &error)) << (LPCWSTR)error;
  EXPECT_EQ(before + 1, file.Count());
  ASSERT_NE(nullptr, file.GetItem(L"mark"));
  // The resource holds the picture file byte for byte, not a re-encoded image. The length is
  // passed explicitly because a BMP contains zero bytes.
  EXPECT_EQ(imagetest::BmpFile(4, 3, 0x20), std::string(file.GetItem(L"mark")->GetBytes().GetData(),
                                                        file.GetItem(L"mark")->GetBytes().GetLength()));
  EXPECT_NE(nullptr, file.GetItem(firstId)) << "the images there before are kept";
  EXPECT_NE(nullptr, runtime->GetItem(L"mark"));
  HTREEITEM images = ChildOfKind(Global(), TVI_ROOT, kExpImages);
  std::vector<std::wstring> listed = Children(Global(), images);
  EXPECT_NE(listed.end(), std::find(listed.begin(), listed.end(), L"mark"));
  std::string start = ReadBytes(Project() / L"start.xml");
  // The raw text is compared, so the order of the attributes counts as well as their values.
  EXPECT_NE(std::string::npos, start.find("Url=\"res/images.res\" Ext=\"res\" Version=\"1000\""));
}

// Cancel after an add, and OK on a refused file name, leave every file as it was.
TEST_F(ImageResourceDesigner, CancelAndARefusedNameWriteNothing) {
  // Whole files are compared afterwards, so a save that changed just the layout of the XML would
  // also fail the test.
  const std::string res = ReadBytes(Project() / L"res" / L"images.res");
  const std::string start = ReadBytes(Project() / L"start.xml");
  const int count = record->m_pGlobal->GetImageList()->Count();
  g_hookFiles = {(Pictures() / L"wide.bmp").c_str()};
  vqtest::MessageBoxAnswerer answerer(IDOK);
  bool stayed = false;
  ASSERT_TRUE(EditGlobalImages([&](HWND dialog) {
    CDlgNewImageRes::SetChoosers(HookOpenFiles, nullptr, nullptr);
    Click(dialog, IDC_IMAGERES_ADD);
    ::SetDlgItemTextW(dialog, IDC_IMAGERES_PATH, L"res\\my images.res");
    // The name typed above has a space in it. OK answers with a box and leaves the dialog open, so
    // Cancel is needed to end it. The add before it must pass without a box, as exactly one is
    // expected.
    Click(dialog, IDOK);
    stayed = ::IsWindowVisible(dialog) != FALSE;
    Click(dialog, IDCANCEL);
  }));
  EXPECT_TRUE(stayed);
  ASSERT_EQ(1, answerer.Count());
  // The doubled "a" is part of the message as the dialog shows it, so the two texts have to be
  // changed together.
  EXPECT_NE(std::wstring::npos, answerer.LastText().find(L"No special characters as a a resource file name"));
  EXPECT_FALSE(fs::exists(Project() / L"res" / L"my images.res"));
  EXPECT_EQ(res, ReadBytes(Project() / L"res" / L"images.res"));
  EXPECT_EQ(start, ReadBytes(Project() / L"start.xml"));
  EXPECT_EQ(count, record->m_pGlobal->GetImageList()->Count());
}

// An image that cannot be exported: the user is told in a box.
BOOL SaveIntoMissingFolder(HWND, LPCWSTR, LPCWSTR, LPCWSTR, CString& path) {
  // Returning TRUE with this path means the user did choose a file. The export then fails while
  // writing and not while choosing. It relies on the folder not existing on the machine running
  // the tests.
  path = L"Z:\\no\\such\\folder\\out.bmp";
  return TRUE;
}

TEST_F(ImageResourceDesigner, AFailedExportIsShown) {
  vqtest::MessageBoxAnswerer answerer(IDOK);
  ASSERT_TRUE(EditGlobalImages([&](HWND dialog) {
    // The second chooser is the one Export asks for its path; null for the others installs no hook
    // for them.
    CDlgNewImageRes::SetChoosers(nullptr, SaveIntoMissingFolder, nullptr);
    Click(dialog, IDC_IMAGERES_EXPORT);
    Click(dialog, IDCANCEL);
  }));
  ASSERT_EQ(1, answerer.Count());
  EXPECT_EQ(L"Save As Image", answerer.Answered()[0].caption);
  EXPECT_NE(std::wstring::npos, answerer.LastText().find(L"File save error"));
}

// A Start XML that cannot be saved: the message, the dialog stays, and the
// document in memory keeps the Resource it had.
TEST_F(ImageResourceDesigner, AFailedStartXmlSaveKeepsTheResourceElement) {
  Qz_DOMElement* owner = NxdImageResource::ResourceOwner(record->GetStartXml(), L"");
  ASSERT_NE(nullptr, owner);
  ASSERT_NE(nullptr, owner->GetChildElement(L"Resource"));
  // Copied into a string, since the element may be replaced while the dialog saves.
  const std::wstring url = owner->GetChildElement(L"Resource")->GetAttrStr(L"Url").GetString();
  vqtest::MessageBoxAnswerer answerer(IDOK);
  bool stayed = false;
  ASSERT_TRUE(EditGlobalImages([&](HWND dialog) {
    ::SetDlgItemTextW(dialog, IDC_IMAGERES_PATH, L"r.res");
    {
      // another program's view of the file: the shorter document cannot be written
      shelltest::MappedView view(Project() / L"start.xml");
      // Without the mapped view the save could succeed, and the test would prove nothing about a
      // failed one.
      EXPECT_TRUE(view.ok());
      // Windows does not let a file be cut shorter while a view of it is mapped. The new Url
      // "r.res" has 5 characters where "res/images.res" has 14, so the document shrinks and the
      // save runs into that rule.
      Click(dialog, IDOK);
    }
    stayed = ::IsWindowVisible(dialog) != FALSE;
    Click(dialog, IDCANCEL);
  }));
  EXPECT_TRUE(stayed);
  ASSERT_EQ(1, answerer.Count());
  EXPECT_NE(std::wstring::npos, answerer.LastText().find(L"The Start XML cannot be saved"));
  // Looked up again instead of using the earlier pointer, so the check sees the document as it is
  // after the failed save.
  owner = NxdImageResource::ResourceOwner(record->GetStartXml(), L"");
  ASSERT_NE(nullptr, owner);
  ASSERT_NE(nullptr, owner->GetChildElement(L"Resource"));
  EXPECT_EQ(url, owner->GetChildElement(L"Resource")->GetAttrStr(L"Url").GetString());
  // The .res may have been written before the Start XML failed. Removing a file that is not there
  // is no error, so this holds either way.
  fs::remove(Project() / L"r.res");
}

// "Add / Create Image Resource" on a group without one, with a new file
// name: the dialog makes the file, the group's Resource is written and the
// group gets an Images item listing the image.
TEST_F(ImageResourceDesigner, AGroupsNewResourceIsMadeAndRegistered) {
  HTREEITEM web = fwtest::FindChild(Apps(), TVI_ROOT, L"Web");
  ASSERT_NE(nullptr, web);
  Apps()->GetTreeCtrl().SelectItem(web);
  fs::path made = Project() / L"res" / L"web.res";
  g_hookFiles = {(Pictures() / L"wide.bmp").c_str()};
  std::wstring path;
  {
    // Two dialogs follow each other inside AddImageResource, first the file dialog and then the
    // editor. Both drivers have to be waiting before the call, which returns after the dialogs are
    // closed.
    FileDialogAnswer chooser(L"Add / Create Image Resource", made);
    vqtest::DialogDriver driver(FileDialogAnswer::Query(kCaption), [&](HWND dialog) {
      path = Text(dialog, IDC_IMAGERES_PATH);
      CDlgNewImageRes::SetChoosers(HookOpenFiles, nullptr, nullptr);
      Click(dialog, IDC_IMAGERES_ADD);
      Click(dialog, IDOK);
    }, 30000);
    EXPECT_EQ(1, Bar().AddImageResource(Apps(), web));
    EXPECT_TRUE(chooser.driver.Driven());
    EXPECT_TRUE(driver.Driven());
  }
  EXPECT_EQ(made.wstring(), path);
  Qz_ImageItemList file;
  ASSERT_EQ(1, NxdImageResource::Read(made.c_str(), file, nullptr));
  ASSERT_EQ(1, file.Count());
  EXPECT_STREQ(L"wide", file.GetAt(0)->GetID());
  // 65001 is the UTF-8 code page. The document is read from disk, not taken from record, so the
  // test shows that the group's Resource was saved.
  Qz_XmlDOM doc(65001);
  std::string start = ReadBytes(Project() / L"start.xml");
  ASSERT_TRUE(doc.LoadXML(Qz_Buffer(start.data(), (int)start.size())));
  Qz_DOMElement* groups = doc.FindTagRecurs(L"AppGroups");
  Qz_DOMElement* group = nullptr;
  // The group is found by its Prefix without regard to case. If the element is missing, group
  // stays null and the ASSERT below stops the test before it is used.
  for (int i = 0; groups && i < groups->GetChildElementCount(); ++i)
    if (groups->GetChildElement(i)->GetAttrStr(L"Prefix").CompareNoCase(L"Web") == 0) group = groups->GetChildElement(i);
  ASSERT_NE(nullptr, group);
  Qz_DOMElement* resource = group->GetChildElement(L"Resource");
  ASSERT_NE(nullptr, resource);
  // A file picked by its full path is registered with that full path, unlike the project's own
  // images, whose Url is relative.
  EXPECT_STREQ(made.wstring().c_str(), resource->GetAttrStr(L"Url").GetString());
  HTREEITEM images = ChildOfKind(Apps(), web, kExpImages);
  ASSERT_NE(nullptr, images);
  EXPECT_EQ(std::vector<std::wstring>{L"wide"}, Children(Apps(), images));
}

// With a form window open the images cannot be edited: the warning, and
// Add, Delete and OK disabled.
TEST_F(ImageResourceDesigner, AnOpenFormWindowStopsEditing) {
  HTREEITEM main = fwtest::FindChild(Apps(), TVI_ROOT, L"Main");
  ASSERT_NE(nullptr, main);
  // A form item can be of either of two kinds, so the second is tried when the group has none of
  // the first.
  HTREEITEM form = ChildOfKind(Apps(), main, kExpForm);
  if (!form) form = ChildOfKind(Apps(), main, kExpForm2);
  ASSERT_NE(nullptr, fwtest::OpenFormItem(Apps(), form));
  vqtest::MessageBoxAnswerer answerer(IDOK);
  // They start as TRUE, so the test fails if the step never gets to read the buttons.
  BOOL add = TRUE, del = TRUE, ok = TRUE;
  ASSERT_TRUE(EditGlobalImages([&](HWND dialog) {
    add = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_IMAGERES_ADD));
    del = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_IMAGERES_DELETE));
    ok = ::IsWindowEnabled(::GetDlgItem(dialog, IDOK));
    Click(dialog, IDCANCEL);
  }));
  EXPECT_FALSE(add);
  EXPECT_FALSE(del);
  EXPECT_FALSE(ok);
  ASSERT_GE(answerer.Count(), 1);
  EXPECT_EQ(L"Edit images", answerer.Answered()[0].caption);
  EXPECT_EQ(L"If you want to edit image items, you have to close the child window associated with image items.",
            answerer.Answered()[0].text);
  // This local hides the suite's record: here it is the form's own item. Its window is closed
  // because a form left open would bring the warning and the disabled buttons into the next test.
  auto* record = static_cast<ProjectFormItem*>(Apps()->GetItemObject(form));
  if (record && record->m_hOpenFrame) ::SendMessageW(record->m_hOpenFrame, WM_CLOSE, 0, 0);
  vqtest::PumpFor(200);
}

// File > New, "Image Resource" on the Global page, opens the editor on the
// project's images.
TEST_F(ImageResourceDesigner, FileNewOpensTheProjectImages) {
  // Both drivers are made before the command is sent, since the first dialog leads straight to the
  // second. Choosing the entry closes one and opens the other.
  vqtest::DialogDriver chooser(FileDialogAnswer::Query(L"Make New ..."), [](HWND dialog) { shelltest::ChooseNewEntry(dialog, 2, L"Image Resource"); }, 20000);
  std::wstring path;
  std::vector<std::wstring> rows, tips;
  vqtest::DialogDriver editor(FileDialogAnswer::Query(kCaption), [&](HWND dialog) {
    path = Text(dialog, IDC_IMAGERES_PATH);
    rows = ListTexts(dialog);
    HWND tipWindow = nullptr;
    // A tooltip is a top-level window owned by the dialog, not its child, so GetDlgItem cannot
    // find it. The loop goes through the top-level tooltip windows and compares owners.
    for (HWND w = ::FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w;
         w = ::FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr))
      if (::GetWindow(w, GW_OWNER) == dialog) tipWindow = w;
    for (int id : {IDC_IMAGERES_BROWSE, IDC_IMAGERES_ADD, IDC_IMAGERES_DELETE, IDC_IMAGERES_EXPORT,
                   IDC_IMAGERES_EXPORT_ALL}) {
      wchar_t text[80] = {};
      // The tooltip control knows a tool by its window and id, and here the id is the button's
      // window handle. The text buffer starts empty, so a button without a tip gives an empty
      // string and fails the comparison.
      TTTOOLINFOW tool = {sizeof(tool)};
      tool.hwnd = dialog;
      tool.uId = (UINT_PTR)::GetDlgItem(dialog, id);
      tool.lpszText = text;
      if (tipWindow) ::SendMessageW(tipWindow, TTM_GETTEXTW, 80, (LPARAM)&tool);
      tips.push_back(text);
    }
    Click(dialog, IDCANCEL);
  }, 20000);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_NEW);
  vqtest::PumpFor(100);
  EXPECT_TRUE(chooser.Driven());
  ASSERT_TRUE(editor.Driven());
  EXPECT_FALSE(editor.TimedOut());
  EXPECT_EQ(L"res/images.res", path);
  // Compared with the runtime's present count, because the earlier tests may have added images.
  EXPECT_EQ((size_t)record->m_pGlobal->GetImageList()->Count(), rows.size());
  EXPECT_FALSE(rows.empty());
  EXPECT_EQ((std::vector<std::wstring>{L"File Path", L"Add New", L"Delete", L"Export Image File",
                                       L"Export Images Folder"}),
            tips);
}

}  // namespace
