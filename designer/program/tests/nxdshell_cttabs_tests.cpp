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
#include "designer_dialog_test_util.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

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

vqtest::WindowQuery Query(LPCWSTR caption) {
  vqtest::WindowQuery q;
  q.className = L"#32770";
  q.caption = caption;
  return q;
}

// The item of that caption inside the "TabPage" group, null when none.
CXTPPropertyGridItem* PageItem(CDlgEditCompTemplate* editor, LPCWSTR caption) {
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

class ComponentTemplateTabPages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_cttabs");
    // the tab of the common-controls module (no module of its own)
    designertest::OpenFixtureWithComponent(folder->path(), kProject,
                                           "<Component Id=\"PageTab\" Name=\"qzTab\" Module=\"DaDorIde\" "
                                           "Version=\"1000\" Image=\"12\" Title=\"Tab\" Width=\"289\" "
                                           "Height=\"193\"/>",
                                           &record);
  }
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
  // The written element of the template with that Title, empty when none.
  static std::string SavedTemplate(const std::string& title) {
    const std::string file = shelltest::ReadBytes(TemplateFile());
    const size_t at = file.find("Title=\"" + title + "\"");
    return at == std::string::npos ? std::string() : file.substr(at, file.find("</template>", at) - at);
  }

  static bool Edit(const std::function<void(HWND, CDlgEditCompTemplate*)>& step) {
    return designertest::EditComponentTemplates(step);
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
    editor->GetListGrid()->GetGridView().SelectItem(editor->ListItem(L"Common", L"TwoPages"), TRUE);
    vqtest::PumpFor(50);
    previewed = editor->GetPreviewComponent() != nullptr;
    ASSERT_TRUE(previewed);
    ASSERT_NE(nullptr, editor->GetPreviewPage()) << "the tab's current page";
    gridEnabled = ::IsWindowEnabled(editor->GetPropertyGrid()->GetSafeHwnd()) != FALSE;
    CXTPPropertyGridItem* group = editor->PropertyItem(L"TabPage");
    ASSERT_NE(nullptr, group);
    groupReadOnly = group->GetReadOnly() != FALSE;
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
    pageAfter = PageText(editor->GetPreviewPage());

    // the page's Contents: its in-place button opens the contents editor
    CXTPPropertyGridItem* contents = PageItem(editor, L"Contents");
    ASSERT_NE(nullptr, contents);
    vqtest::DialogDriver edit(Query(NXD_CONTENTS_EDIT_TITLE), [&](HWND box) {
      auto* contentsEditor = static_cast<CDlgContentsEdit*>(CWnd::FromHandlePermanent(box));
      if (!contentsEditor) return;
      contentsDriven = true;
      CString shown;
      contentsEditor->GetEditor().GetText(shown);
      contentsShown = (LPCWSTR)shown;
      editorTitle = vqtest::WindowText(box);
      contentsEditor->GetEditor().SetText(
          L"<Contents><Button Id=\"go\" Left=\"10\" Top=\"10\" Width=\"80\" Height=\"24\" Text=\"Go\"/></Contents>");
      ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    }, 20000);
    ::SendMessageW(dialog, XTPWM_PROPERTYGRID_NOTIFY, TKPGN_INPLACEBUTTON, (LPARAM)contents);
    vqtest::PumpFor(50);
    EXPECT_TRUE(edit.Driven());
    // the page's properties under "TabPage", the preview with its pages
    fs::create_directories(fs::current_path().parent_path() / L"screens");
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
  EXPECT_EQ(std::wstring::npos, contentsShown.find(L"Second")) << "the page's contents, not the tab's: " << contentsShown;

  const std::string saved = SavedTemplate("TwoPages");
  ASSERT_FALSE(saved.empty()) << shelltest::ReadBytes(TemplateFile());
  EXPECT_NE(std::string::npos, saved.find("Text=\"Erste\"")) << saved;
  EXPECT_NE(std::string::npos, saved.find("Text=\"Second\"")) << saved;
  EXPECT_NE(std::string::npos, saved.find("Id=\"go\"")) << "the page's new component: " << saved;
  EXPECT_EQ(std::string::npos, saved.find("Text=\"First\"")) << saved;
}

// A tab without pages has no "TabPage" group; its own properties stay
// editable. Cancel writes nothing.
TEST_F(ComponentTemplateTabPages, ATabWithoutPagesKeepsItsOwnPropertiesEditable) {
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
  EXPECT_EQ(std::string(kTemplates), shelltest::ReadBytes(TemplateFile()));
}

// A tab whose pages are all gone writes no contents: the template's
// contents go with them and are not kept from before.
TEST_F(ComponentTemplateTabPages, ContentsEmptiedOnThePreviewLeaveTheTemplate) {
  bool emptied = false;
  ASSERT_TRUE(Edit([&](HWND dialog, CDlgEditCompTemplate* editor) {
    editor->GetListGrid()->GetGridView().SelectItem(editor->ListItem(L"Common", L"TwoPages"), TRUE);
    vqtest::PumpFor(50);
    Qz_ComponentWrapper* preview = editor->GetPreviewComponent();
    ASSERT_NE(nullptr, preview);
    Qz_Variant none;
    none.SetStr(L"<Contents></Contents>");
    emptied = preview->GetComponent()->SetProperty(L"Contents", nullptr, none) == 0;
    vqtest::PumpFor(30);
    // a property change captures the template
    CXTPPropertyGridItem* width = editor->PropertyItem(L"Width");
    ASSERT_NE(nullptr, width);
    width->OnValueChanged(L"250");
    vqtest::PumpFor(30);
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_TRUE(emptied);
  const std::string saved = SavedTemplate("TwoPages");
  ASSERT_FALSE(saved.empty()) << shelltest::ReadBytes(TemplateFile());
  EXPECT_NE(std::string::npos, saved.find("Width=\"250\"")) << saved;
  EXPECT_EQ(std::string::npos, saved.find("TabPage")) << saved;
  EXPECT_EQ(std::string::npos, saved.find("Contents")) << saved;
}

// Contents that are no XML are not set (they would empty the page): a
// warning, and the contents editor opens again on what was typed; its
// Cancel leaves the page and the template as they were.
TEST_F(ComponentTemplateTabPages, ContentsThatAreNoXmlAreNotTaken) {
  std::vector<std::wstring> given;
  std::wstring pageContents;
  vqtest::MessageBoxAnswerer ok(IDOK);
  ASSERT_TRUE(Edit([&](HWND dialog, CDlgEditCompTemplate* editor) {
    editor->GetListGrid()->GetGridView().SelectItem(editor->ListItem(L"Common", L"TwoPages"), TRUE);
    vqtest::PumpFor(50);
    ASSERT_NE(nullptr, editor->GetPreviewPage());
    // first a button of the page's own, then text that is no XML
    editor->SetContentsEditor([&](CWnd*, CString& text) {
      given.push_back((LPCWSTR)text);
      if (given.size() == 1)
        text = L"<Contents><Button Id=\"keep\" Left=\"5\" Top=\"5\" Width=\"60\" Height=\"20\"/></Contents>";
      else if (given.size() == 2)
        text = L"<Contents><Button Id=\"broken\"</Contents>";
      else
        return (int)IDCANCEL;
      return (int)IDOK;
    });
    CXTPPropertyGridItem* contents = PageItem(editor, L"Contents");
    ASSERT_NE(nullptr, contents);
    ::SendMessageW(dialog, XTPWM_PROPERTYGRID_NOTIFY, TKPGN_INPLACEBUTTON, (LPARAM)contents);
    vqtest::PumpFor(30);
    ::SendMessageW(dialog, XTPWM_PROPERTYGRID_NOTIFY, TKPGN_INPLACEBUTTON, (LPARAM)contents);
    vqtest::PumpFor(30);
    Qz_Variant now;
    editor->GetPreviewPage()->GetProperty(L"Contents", nullptr, now);
    pageContents = now.ToString().GetString();
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }));
  ASSERT_EQ(3u, given.size());
  EXPECT_EQ(L"<Contents><Button Id=\"broken\"</Contents>", given[2]) << "the editor again on the typed text";
  EXPECT_EQ(L"The contents are not well-formed XML. Correct them or cancel.", ok.LastText());
  EXPECT_NE(std::wstring::npos, pageContents.find(L"keep")) << pageContents;
  const std::string file = shelltest::ReadBytes(TemplateFile());
  EXPECT_NE(std::string::npos, file.find("Id=\"keep\"")) << file;
  EXPECT_EQ(std::string::npos, file.find("broken")) << file;
}

// Another current page (the tab's TabIndex edited) fills the "TabPage"
// group again with that page's properties; a page item of the group shown
// before sets nothing.
TEST_F(ComponentTemplateTabPages, AnotherCurrentPageFillsTheGroupAgain) {
  std::wstring shownAfter, firstAfter, secondAfter;
  ASSERT_TRUE(Edit([&](HWND dialog, CDlgEditCompTemplate* editor) {
    editor->GetListGrid()->GetGridView().SelectItem(editor->ListItem(L"Common", L"TwoPages"), TRUE);
    vqtest::PumpFor(50);
    Qz_ComponentWrapper* preview = editor->GetPreviewComponent();
    ASSERT_NE(nullptr, preview);
    Qz_Component* first = editor->GetPreviewPage();
    ASSERT_NE(nullptr, first);
    CXTPPropertyGridItem* index = editor->PropertyItem(L"TabIndex");
    ASSERT_NE(nullptr, index);
    index->OnValueChanged(L"1");
    vqtest::PumpFor(50);
    Qz_Component* second = editor->GetPreviewPage();
    ASSERT_NE(first, second) << "TabIndex 1 shows the second page";
    CXTPPropertyGridItem* text = PageItem(editor, L"Text");
    ASSERT_NE(nullptr, text);
    shownAfter = (LPCWSTR)text->GetValue();
    text->OnValueChanged(L"Zweite");
    vqtest::PumpFor(30);
    firstAfter = PageText(first);
    secondAfter = PageText(second);
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_EQ(L"Second", shownAfter);
  EXPECT_EQ(L"First", firstAfter);
  EXPECT_EQ(L"Zweite", secondAfter);
}

}  // namespace
