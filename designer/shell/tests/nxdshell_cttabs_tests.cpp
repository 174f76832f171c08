// The component template editor on a tab template, in the designer on a
// copy of the fixture project (opened by the frame's "Edit Component
// Template"): the tab's current page shows its properties in the read-only
// group "TabPage", a page property edited there reaches the page and not
// the tab, and the in-place button of the page's Contents opens the
// designer's "Contents Edit" on the page's contents; what it gives becomes
// the page's components, and OK writes both into the template file.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <qz/QzValue.h>
#include <tk/propgrid.h>

#include <filesystem>

#include "CDlgEditCompTemplate.h"
#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdCompTemplateList.h"
#include "NxdDlgContentsEdit.h"
#include "NxdProject.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "propgrid/PropertyGrid.h"
#include "resource.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

// Used both for opening the project and for finding its template file. The two have to agree, or
// the editor would read another file than the one written here.
const wchar_t kProject[] = L"CtTabsFixture";

// A tab with two pages; "PageTab" is the common-controls module's tab.
const char kTemplates[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<UserComponentTemplateList>\r\n"
    "\t<template category=\"Common\" Title=\"TwoPages\" Component=\"PageTab\" Image=\"\" ImageID=\"12\">\r\n"
    "\t\t<props Width=\"300\" Height=\"200\"/>\r\n"
    "\t\t<Contents><TabPage Id=\"first\" Text=\"First\"/><TabPage Id=\"second\" Text=\"Second\"/></Contents>\r\n"
    "\t</template>\r\n"
    "\t<template category=\"Common\" Title=\"NoPages\" Component=\"PageTab\" Image=\"\" ImageID=\"12\">\r\n"
    "\t\t<props Width=\"300\" Height=\"200\"/>\r\n"
    "\t</template>\r\n"
    "</UserComponentTemplateList>\r\n";

// #32770 is the window class Windows gives to its dialogs, so the caption is what tells one dialog
// from another.
vqtest::WindowQuery Query(LPCWSTR caption) {
  vqtest::WindowQuery q;
  q.className = L"#32770";
  q.caption = caption;
  return q;
}

// The item of that caption inside the "TabPage" group, null when none.
CXTPPropertyGridItem* PageItem(CDlgEditCompTemplate* editor, LPCWSTR caption) {
  // Looks inside the group and not in the whole grid, because the tab has properties with the same
  // captions as its page, Contents for one. A tab without pages has no such group; the loop then
  // does not start and the result is null.
  CXTPPropertyGridItem* group = editor->PropertyItem(L"TabPage");
  for (int i = 0; group && i < group->GetChildren()->GetCount(); ++i)
    if (group->GetChildren()->GetAt(i)->GetCaption() == caption) return group->GetChildren()->GetAt(i);
  return nullptr;
}

std::wstring PageText(Qz_Component* page) {
  Qz_Variant v;
  if (!page || page->GetProperty(L"Text", nullptr, v) != 0) return L"<none>";
  return v.ToString().GetString();
}

// The project is opened once for the suite, while the template file is written afresh for each
// test. What one test saves therefore does not reach the next.
class ComponentTemplateTabPages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_cttabs");
    modeltest::CopyFixture(folder->path() / L"project");
    // the tab of the common-controls module (no module of its own)
    const fs::path start = folder->path() / L"project" / L"start.xml";
    // The Start XML is changed before the project is opened, so that the component is known when
    // the templates are previewed.
    std::string xml = shelltest::ReadBytes(start);
    const size_t end = xml.find("</Container>");
    // Leaves the setup with record still null, and the check in SetUp then stops each test before
    // its body.
    ASSERT_NE(std::string::npos, end);
    // The text goes in right before the closing tag, and its trailing tab indents that tag again
    // on its new line.
    xml.insert(end, "\t<Component Id=\"PageTab\" Name=\"qzTab\" Module=\"DaDorIde\" Version=\"1000\" Image=\"12\" "
                    "Title=\"Tab\" Width=\"289\" Height=\"193\"/>\r\n\t");
    shelltest::WriteBytes(start, xml);
    fwtest::OpenProject(start, kProject, &record);
  }
  // The template file is found by the project's name and not by its folder, so it is deleted
  // separately from the temporary folder.
  static void TearDownTestSuite() {
    ::DeleteFileW(TemplateFile().c_str());
    if (g_pMainFrame) g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(nullptr, record);
    shelltest::WriteBytes(TemplateFile(), kTemplates);
  }
  static fs::path TemplateFile() { return Qz_NxdCompTemplateList::GetTemplatePath(kProject).GetString(); }

  // The command opens a modal dialog and returns when that is closed, so the driver is made first
  // and step has to end the dialog. A false result means the dialog was not reached or ran out of
  // its 30000 ms.
  static bool Edit(const std::function<void(HWND, CDlgEditCompTemplate*)>& step) {
    vqtest::DialogDriver driver(Query(L"Component Template"), [&](HWND dialog) {
      step(dialog, static_cast<CDlgEditCompTemplate*>(CWnd::FromHandlePermanent(dialog)));
    }, 30000);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_COMPONENT_TEMPLATE);
    vqtest::PumpFor(100);
    return driver.Driven() && !driver.TimedOut();
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
};
shelltest::TempFolder* ComponentTemplateTabPages::folder = nullptr;
ProjectRecord* ComponentTemplateTabPages::record = nullptr;

TEST_F(ComponentTemplateTabPages, PagePropertiesAndContentsEditedInPlace) {
  bool previewed = false, groupReadOnly = false, pageFlags = true, gridEnabled = false;
  std::wstring pageTextShown, pageAfter, tabFirstAfter, contentsShown, editorTitle;
  int groupType = -1;
  size_t pageRows = 0;
  bool contentsDriven = false;
  ASSERT_TRUE(Edit([&](HWND dialog, CDlgEditCompTemplate* editor) {
    ASSERT_NE(nullptr, editor);
    // Selecting the template in the list is what builds the preview and fills the property grid;
    // the checks that follow depend on both.
    editor->GetListGrid()->GetGridView().SelectItem(editor->ListItem(L"Common", L"TwoPages"), TRUE);
    vqtest::PumpFor(50);
    previewed = editor->GetPreviewComponent() != nullptr;
    ASSERT_TRUE(previewed);
    ASSERT_NE(nullptr, editor->GetPreviewPage()) << "the tab's current page";
    gridEnabled = ::IsWindowEnabled(editor->GetPropertyGrid()->GetSafeHwnd()) != FALSE;
    CXTPPropertyGridItem* group = editor->PropertyItem(L"TabPage");
    ASSERT_NE(nullptr, group);
    groupReadOnly = group->GetReadOnly() != FALSE;
    // An item's data packs two numbers: the type in the upper 16 bits and a flag in the lower 16.
    // For example 0x00050001 would give type 5 and flag 1. The group is checked for its type here,
    // its children for a flag of 1 below.
    groupType = (int)((group->GetItemData() >> 16) & 0xFFFF);
    pageRows = (size_t)group->GetChildren()->GetCount();
    for (int i = 0; i < group->GetChildren()->GetCount(); ++i)
      if ((group->GetChildren()->GetAt(i)->GetItemData() & 0xFFFF) != 1) pageFlags = false;
    CXTPPropertyGridItem* text = PageItem(editor, L"Text");
    ASSERT_NE(nullptr, text);
    pageTextShown = (LPCWSTR)text->GetValue();
    // a page property goes to the page
    text->OnValueChanged(L"Erste");
    vqtest::PumpFor(30);
    // Read from the page component after the grid edit, so a value that changed in the grid alone
    // would show here as the old "First".
    pageAfter = PageText(editor->GetPreviewPage());

    // the page's Contents: its in-place button opens the contents editor
    CXTPPropertyGridItem* contents = PageItem(editor, L"Contents");
    ASSERT_NE(nullptr, contents);
    // The driver waits before the button's notification is sent to the dialog, because that call
    // does not return until the contents editor is closed.
    vqtest::DialogDriver edit(Query(NXD_CONTENTS_EDIT_TITLE), [&](HWND box) {
      auto* contentsEditor = static_cast<CDlgContentsEdit*>(CWnd::FromHandlePermanent(box));
      if (!contentsEditor) return;
      contentsDriven = true;
      CString shown;
      // The text is taken before it is replaced, as it has to show what the editor was opened
      // with.
      contentsEditor->GetEditor().GetText(shown);
      contentsShown = (LPCWSTR)shown;
      editorTitle = vqtest::WindowText(box);
      // Replaces the whole text, so the page ends up with this one button. OK is posted and not
      // sent, which lets this step finish before the box closes.
      contentsEditor->GetEditor().SetText(
          L"<Contents><Button Id=\"go\" Left=\"10\" Top=\"10\" Width=\"80\" Height=\"24\" Text=\"Go\"/></Contents>");
      ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    }, 20000);
    ::SendMessageW(dialog, XTPWM_PROPERTYGRID_NOTIFY, TKPGN_INPLACEBUTTON, (LPARAM)contents);
    vqtest::PumpFor(50);
    EXPECT_TRUE(edit.Driven());
    // the page's properties under "TabPage", the preview with its pages
    fs::create_directories(fs::current_path().parent_path() / L"screens");
    // The item is looked up once more, since the new contents may have refilled the grid and the
    // pointers from above may no longer be good.
    if (CXTPPropertyGridItem* shown = PageItem(editor, L"Text"))
      editor->GetPropertyGrid()->GetGridView().SelectItem(shown, FALSE);
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    vqtest::PumpFor(150);
    vqtest::CaptureWindowPng(dialog,
                             (fs::current_path().parent_path() / L"screens" / L"component_template_tabpage.png").wstring());
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_TRUE(gridEnabled);
  EXPECT_TRUE(groupReadOnly);
  EXPECT_EQ(QZ_VT_CONTENTS, groupType);
  EXPECT_GT(pageRows, 1u);
  EXPECT_TRUE(pageFlags) << "every page item carries the page flag";
  EXPECT_EQ(L"First", pageTextShown);
  EXPECT_EQ(L"Erste", pageAfter);
  EXPECT_TRUE(contentsDriven);
  EXPECT_EQ(std::wstring(NXD_CONTENTS_EDIT_TITLE), editorTitle);
  // The tab's own contents name both pages, so "Second" in the text would mean that the editor was
  // opened on the tab.
  EXPECT_EQ(std::wstring::npos, contentsShown.find(L"Second")) << "the page's contents, not the tab's: " << contentsShown;

  const std::string file = shelltest::ReadBytes(TemplateFile());
  const size_t two = file.find("Title=\"TwoPages\"");
  ASSERT_NE(std::string::npos, two) << file;
  // Cuts out the one template, from its title up to the first closing tag after it. Text from the
  // other template in the file can then neither satisfy nor spoil the checks below.
  const std::string saved = file.substr(two, file.find("</template>", two) - two);
  EXPECT_NE(std::string::npos, saved.find("Text=\"Erste\"")) << saved;
  // The page that was not current has to come through the save unchanged, beside the edited one.
  EXPECT_NE(std::string::npos, saved.find("Text=\"Second\"")) << saved;
  EXPECT_NE(std::string::npos, saved.find("Id=\"go\"")) << "the page's new component: " << saved;
  EXPECT_EQ(std::string::npos, saved.find("Text=\"First\"")) << saved;
}

// A tab without pages has no "TabPage" group; its own properties stay
// editable. Cancel writes nothing.
TEST_F(ComponentTemplateTabPages, ATabWithoutPagesKeepsItsOwnPropertiesEditable) {
  // group starts as true and the others as false, each against its expected result, so a step that
  // did not run fails.
  bool previewed = false, gridEnabled = false, group = true, width = false;
  ASSERT_TRUE(Edit([&](HWND dialog, CDlgEditCompTemplate* editor) {
    editor->GetListGrid()->GetGridView().SelectItem(editor->ListItem(L"Common", L"NoPages"), TRUE);
    vqtest::PumpFor(50);
    previewed = editor->GetPreviewComponent() != nullptr;
    gridEnabled = ::IsWindowEnabled(editor->GetPropertyGrid()->GetSafeHwnd()) != FALSE;
    group = editor->PropertyItem(L"TabPage") != nullptr;
    width = editor->PropertyItem(L"Width") != nullptr;
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_TRUE(previewed);
  EXPECT_TRUE(gridEnabled);
  EXPECT_FALSE(group);
  EXPECT_TRUE(width);
  // Compares the whole file byte for byte, so even a rewrite with the same content but another
  // layout would count as written.
  EXPECT_EQ(std::string(kTemplates), shelltest::ReadBytes(TemplateFile()));
}

}  // namespace
