// The style editor in the designer on the fixture project: opened from the
// explorer's Edit on a style with that style selected; a copy, a colour set
// through the grid, a refused duplicate ID and an added template are saved
// into the Start XML, the runtime's templates and the Global tree's Style
// branch; Cancel writes nothing.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <commctrl.h>
#include <tk/propgrid.h>

#include <filesystem>

#include "file_new_test_util.h"
#include "CDlgNewStyle.h"
#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdChildView.h"
#include "propgrid/PropertyGrid.h"
#include "NxdExplorerItems.h"
#include "NxdNewFormWizardRes.h"
#include "NxdProject.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

// The command is sent, not posted, so the dialog's handler has run before the call returns; the
// short pump then lets messages it posted be handled before the test reads any state.
void Click(HWND dialog, int id) {
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, id));
  vqtest::PumpFor(30);
}

// Joins the row labels with commas in list order, "Default,Title" for two rows and an empty string
// for none. A label is cut at 79 characters by the buffer.
std::wstring Rows(HWND dialog) {
  HWND list = ::GetDlgItem(dialog, IDC_STYLE_LIST);
  std::wstring rows;
  for (int i = 0; i < ListView_GetItemCount(list); ++i) {
    wchar_t text[80] = {};
    ListView_GetItemText(list, i, 0, text, 80);
    rows += (i ? L"," : L"") + std::wstring(text);
  }
  return rows;
}

// The index of the first selected row, or -1 when none is selected.
int Selected(HWND dialog) { return ListView_GetNextItem(::GetDlgItem(dialog, IDC_STYLE_LIST), -1, LVNI_SELECTED); }

// One main frame and one project serve the whole suite, and saved changes carry over from test to
// test. CancelWritesNothing expects the fixture's two templates, while FileNewOpensTheEditor
// expects the four that EditedTemplatesAreSavedAndListed has saved, so the tests depend on running
// in the order they are declared.
class StyleEditorDesigner : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_style");
    modeltest::CopyFixture(folder->path() / L"project");
    // the main form's button takes the style "Title"
    fs::path form = folder->path() / L"project" / L"forms" / L"main.xml";
    // The attribute is inserted as raw text right behind the button's Height, before the project
    // is opened, so the project is opened on the changed form. If the button's text is not found,
    // the form is written back unchanged.
    std::string text = shelltest::ReadBytes(form);
    const std::string button = "<Button Id=\"Button0\" Left=\"8\" Top=\"8\" Width=\"104\" Height=\"24\"";
    size_t at = text.find(button);
    if (at != std::string::npos) text.insert(at + button.size(), " Style=\"Title\"");
    shelltest::WriteBytes(form, text);
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"StyleFixture", &record);
  }
  static void TearDownTestSuite() {
    // The project is closed before its folder is deleted. The frame pointer is tested because this
    // also runs when the suite's set-up stopped early; folder is then still null, which delete
    // accepts.
    if (g_pMainFrame) g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  static fs::path StartXml() { return folder->path() / L"project" / L"start.xml"; }
  static CNxdTreeView* Global() { return g_pMainFrame->GetProjectBar().GetGlobalTree(); }
  // Looked up on each call, so no tree handle is kept across a save that changes the branch.
  static HTREEITEM StyleBranch() { return Global()->FindItem(TVI_ROOT, kExpStyles, nullptr, FALSE); }
  static std::wstring Branch() {
    std::wstring names;
    for (HTREEITEM c = Global()->GetChildItem(StyleBranch()); c; c = Global()->GetSiblingItem(c, FALSE))
      names += (names.empty() ? L"" : L",") + std::wstring((LPCWSTR)Global()->GetItemText(c));
    return names;
  }

  // The explorer's Edit on the style item of that name, the dialog driven by step.
  static bool EditStyle(const wchar_t* name, const std::function<void(HWND, CDlgNewStyle*)>& step) {
    CBarProject& bar = g_pMainFrame->GetProjectBar();
    bar.TabControl().SetCurSel(kTreeGlobal);
    HTREEITEM item = Global()->FindItem(StyleBranch(), kExpStyle, name, FALSE);
    // ASSERT_NE cannot be used in a function that returns bool, so a missing item is recorded here
    // and reported to the caller as false on the next line.
    EXPECT_NE(nullptr, item) << name;
    if (!item) return false;
    Global()->GetTreeCtrl().SelectItem(item);
    return fwtest::EditSelectedItem(fwtest::DialogBoxQuery(L"Edit - Style Template"), [&](HWND dialog) {
      // FromHandlePermanent gives the dialog object already attached to the window, or null, and
      // never a temporary wrapper. The cast is unchecked and relies on the caption query having
      // found the style editor.
      step(dialog, static_cast<CDlgNewStyle*>(CWnd::FromHandlePermanent(dialog)));
    }, 30000);
  }

  static shelltest::TempFolder* folder;
  // Filled in by OpenProject and not deleted here; the tests reach the runtime's templates and the
  // Start XML document through it.
  static ProjectRecord* record;
};
shelltest::TempFolder* StyleEditorDesigner::folder = nullptr;
ProjectRecord* StyleEditorDesigner::record = nullptr;

TEST_F(StyleEditorDesigner, CancelWritesNothing) {
  const std::string before = shelltest::ReadBytes(StartXml());
  std::wstring rows;
  ASSERT_TRUE(EditStyle(L"Title", [&](HWND dialog, CDlgNewStyle*) {
    Click(dialog, IDC_STYLE_ADD);
    // Ends the label edit of the new row without taking any text, so the row keeps the ID that Add
    // generated.
    ListView_CancelEditLabel(::GetDlgItem(dialog, IDC_STYLE_LIST));
    rows = Rows(dialog);
    Click(dialog, IDCANCEL);
  }));
  // The new row stands between the two others, not at the end: the order is alphabetical with case
  // ignored. By character code "Title" would come before "style0".
  EXPECT_EQ(L"Default,style0,Title", rows);
  EXPECT_EQ(before, shelltest::ReadBytes(StartXml()));
  EXPECT_EQ(L"Default,Title", Branch());
}

TEST_F(StyleEditorDesigner, EditedTemplatesAreSavedAndListed) {
  int selectedAtStart = -1;
  std::wstring afterCopy, idShown, rows;
  ASSERT_TRUE(EditStyle(L"Title", [&](HWND dialog, CDlgNewStyle* styles) {
    // A failed ASSERT inside the lambda leaves only the lambda; the test goes on after it, and
    // EditStyle's result is checked separately.
    ASSERT_NE(nullptr, styles);
    selectedAtStart = Selected(dialog);
    Click(dialog, IDC_STYLE_COPY);
    // Names and selection go into one string: "Default,Title,Title0 @2" says that the copy is
    // called Title0, is the third row and is now the selected one.
    afterCopy = Rows(dialog) + L" @" + std::to_wstring(Selected(dialog));
    // The grid edits the selected template. As the copy is selected, the colour goes to Title0 and
    // Title keeps its own.
    styles->GridItem(L"TextColor")->OnValueChanged(L"#01FF00");
    // Differs from "Title" in case only, so the refusal also shows that IDs are compared without
    // regard to case.
    styles->GridItem(L"ID")->OnValueChanged(L"title");  // another template's ID
    vqtest::PumpFor(30);
    // Read after the pump and from the item fetched anew: the refused text must have given way to
    // the ID the copy had.
    idShown = (LPCWSTR)styles->GridItem(L"ID")->GetValue();
    Click(dialog, IDC_STYLE_ADD);
    ListView_CancelEditLabel(::GetDlgItem(dialog, IDC_STYLE_LIST));
    rows = Rows(dialog);
    vqtest::PumpFor(200);
    fs::create_directories(fs::current_path().parent_path() / L"screens");
    vqtest::CaptureWindowPng(dialog, (fs::current_path().parent_path() / L"screens" / L"style_editor.png").wstring());
    Click(dialog, IDOK);
  }));
  EXPECT_EQ(1, selectedAtStart) << "the edited style is selected";
  EXPECT_EQ(L"Default,Title,Title0 @2", afterCopy);
  EXPECT_EQ(L"Title0", idShown);
  EXPECT_EQ(L"Default,style0,Title,Title0", rows);
  const std::string start = shelltest::ReadBytes(StartXml());
  // A template with nothing set is written with its ID alone; attributes that were never given a
  // value do not appear.
  EXPECT_NE(std::string::npos, start.find("<style ID=\"style0\"/>")) << start;
  // The font was never touched in the grid, so it shows that the copy took over Title's values,
  // while the colour is the one set above.
  EXPECT_NE(std::string::npos, start.find("<style ID=\"Title0\" Font=\"Tahoma,12,Bold\" TextColor=\"#01FF00\"/>"))
      << start;
  // The closing quote in the pattern keeps "Title0" from being taken for "Title". The file has the
  // same order as the list.
  EXPECT_LT(start.find("ID=\"style0\""), start.find("ID=\"Title\""));
  Qz_StyleTemplateList* runtime = record->m_pGlobal->GetStyleTemplateList();
  ASSERT_EQ(4, runtime->Count());
  EXPECT_NE(nullptr, runtime->GetSafeItem(L"Title0"));
  EXPECT_EQ(L"Default,style0,Title,Title0", Branch());
}

// File > New, "Style" on the Global page, opens the editor on the project's templates.
TEST_F(StyleEditorDesigner, FileNewOpensTheEditor) {
  // Both drivers are set up before the command is sent, because the modal dialogs run inside that
  // SendMessage and the test cannot act again until it returns.
  vqtest::WindowQuery chooserQuery;
  chooserQuery.className = L"#32770";
  chooserQuery.caption = L"Make New ...";
  vqtest::DialogDriver chooser(chooserQuery, [](HWND dialog) { shelltest::ChooseNewEntry(dialog, 2, L"Style"); }, 20000);
  vqtest::WindowQuery q;
  q.className = L"#32770";
  q.caption = L"Edit - Style Template";
  std::wstring rows;
  int selected = -1;
  vqtest::DialogDriver editor(q, [&](HWND dialog) {
    rows = Rows(dialog);
    selected = Selected(dialog);
    Click(dialog, IDCANCEL);
  }, 20000);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_NEW);
  vqtest::PumpFor(100);
  EXPECT_TRUE(chooser.Driven());
  ASSERT_TRUE(editor.Driven());
  EXPECT_FALSE(editor.TimedOut());
  EXPECT_EQ(L"Default,style0,Title,Title0", rows);
  // No style was chosen beforehand on this path, so the first row is selected, unlike the
  // explorer's Edit, which selects the edited style.
  EXPECT_EQ(0, selected);
}

// A form open in the designer follows the templates saved with OK: its
// button of the style "Title" takes the template's new font and colour.
TEST_F(StyleEditorDesigner, AnOpenFormShowsTheSavedStyle) {
  CNxdTreeView* apps = g_pMainFrame->GetProjectBar().GetApplicationsTree();
  HTREEITEM group = fwtest::FindChild(apps, TVI_ROOT, L"Main");
  ASSERT_NE(nullptr, group);
  HTREEITEM item = nullptr;
  for (HTREEITEM c = apps->GetChildItem(group); c && !item; c = apps->GetSiblingItem(c, FALSE))
    if (apps->GetItemText(c).CompareNoCase(L"main") == 0) item = c;
  CChildView* view = fwtest::OpenFormItem(apps, item);
  ASSERT_NE(nullptr, view);
  Qz_ComponentWrapper* wrapper = view->GetDesignPage_().GetMainForm().FindComponent(L"Button0");
  ASSERT_NE(nullptr, wrapper);
  Qz_Component* button = wrapper->GetComponent();
  ASSERT_NE(nullptr, button);
  ASSERT_NE(nullptr, button->GetHandle());
  // Asks the button's window for its font, not the component, so the test sees what is really
  // shown. The result is empty when the window has no font set.
  auto face = [&]() {
    LOGFONTW font = {};
    HFONT shown = (HFONT)::SendMessageW(button->GetHandle(), WM_GETFONT, 0, 0);
    if (shown) ::GetObjectW(shown, sizeof font, &font);
    return std::wstring(font.lfFaceName);
  };
  // The state before the edit, from the template's "Tahoma,12,Bold"; without it the later check
  // would not prove a change.
  EXPECT_EQ(L"Tahoma", face());
  std::wstring font, fixedFont;
  bool fontItems = false;
  ASSERT_TRUE(EditStyle(L"Title", [&](HWND dialog, CDlgNewStyle* styles) {
    // the fonts are font items: a described font as its text, a default one
    // as the item's face at 9 points
    fontItems = dynamic_cast<CPropertyGridItemFont*>(styles->GridItem(L"Font")) &&
                dynamic_cast<CPropertyGridItemFont*>(styles->GridItem(L"FixedFont"));
    // Both values are read before the edits below, so they show how the dialog presents the stored
    // template.
    font = (LPCWSTR)styles->GridItem(L"Font")->GetValue();
    fixedFont = (LPCWSTR)styles->GridItem(L"FixedFont")->GetValue();
    styles->GridItem(L"Font")->OnValueChanged(L"Courier New,14,Bold");
    styles->GridItem(L"TextColor")->OnValueChanged(L"#FF0000");
    vqtest::PumpFor(30);
    Click(dialog, IDOK);
  }));
  vqtest::PumpFor(200);
  EXPECT_TRUE(fontItems);
  EXPECT_EQ(L"Tahoma,12,Bold", font);
  EXPECT_EQ(L"Terminal,9", fixedFont);
  EXPECT_EQ(L"Courier New", face()) << "the open form took the template's font";
  // "#FF0000" is read as red, green, blue: FF gives red 255 and the other two are 0.
  EXPECT_EQ(RGB(255, 0, 0), button->GetRealColor());
  fs::create_directories(fs::current_path().parent_path() / L"screens");
  vqtest::CaptureWindowPng(view->GetChildFrame()->m_hWnd,
                           (fs::current_path().parent_path() / L"screens" / L"style_open_form.png").wstring());
  fwtest::CloseFormWindow(view);
}

// The preview: the sample form of the temporary project shows the selected
// template and follows its edits before OK; Cancel leaves the project's
// templates as they were.
TEST_F(StyleEditorDesigner, ThePreviewShowsTheEditedTemplate) {
  const std::string before = shelltest::ReadBytes(StartXml());
  bool shown = false;
  std::wstring formFont, styleOfForm;
  COLORREF formText = 0;
  Qz_StyleTemplate* title = record->m_pGlobal->GetStyleTemplateList()->GetSafeItem(L"Title");
  ASSERT_NE(nullptr, title);
  // Taken from the runtime and not written as a constant, because AnOpenFormShowsTheSavedStyle has
  // by then saved another font for Title.
  const std::wstring titleFont = title->GetFont(QZ_STYLEFONT_NORMAL).GetStr().GetString();
  ASSERT_TRUE(EditStyle(L"Title", [&](HWND dialog, CDlgNewStyle* styles) {
    // The preview form is not there at once when the dialog opens, so messages are pumped until it
    // exists, for at most 20 seconds, which stays below the 30 seconds EditStyle allows.
    shown = vqtest::PumpUntil([&] { return styles->GetPreviewForm() != nullptr; }, 20000);
    if (!shown) {
      // The dialog has to be closed on this path too, since EditStyle cannot return while it is
      // open.
      Click(dialog, IDCANCEL);
      return;
    }
    Qz_MainForm* form = styles->GetPreviewForm();
    // After the previous test Title is saved as "Courier New,14,Bold"; the missing Bold tells the
    // edited template from the saved one.
    styles->GridItem(L"Font")->OnValueChanged(L"Courier New,14");
    styles->GridItem(L"TextColor")->OnValueChanged(L"#FF0000");
    vqtest::PumpFor(100);
    // Everything is copied into locals while the dialog is open, since the preview form belongs to
    // it and is not used after Cancel.
    Qz_Variant style;
    form->GetProperty(L"Style", nullptr, style);
    styleOfForm = style.ToString().GetString();
    formText = form->GetRealColor();
    Qz_FontInfo font;
    form->GetFont(font, 1);
    formFont = font.GetStr().GetString();
    fs::create_directories(fs::current_path().parent_path() / L"screens");
    vqtest::CaptureWindowPng(dialog, (fs::current_path().parent_path() / L"screens" / L"style_preview.png").wstring());
    Click(dialog, IDCANCEL);
  }));
  ASSERT_TRUE(shown) << "the temporary project loaded and the sample form was made";
  EXPECT_EQ(L"Title", styleOfForm);
  EXPECT_EQ(RGB(255, 0, 0), formText);
  EXPECT_EQ(L"Courier New,14", formFont);
  EXPECT_EQ(before, shelltest::ReadBytes(StartXml()));
  // Looked up again, not taken from the earlier pointer, which would not survive a rebuilt list.
  title = record->m_pGlobal->GetStyleTemplateList()->GetSafeItem(L"Title");
  ASSERT_NE(nullptr, title);
  EXPECT_EQ(titleFont, title->GetFont(QZ_STYLEFONT_NORMAL).GetStr().GetString()) << "Cancel keeps the project's";
}

// A Start XML that cannot be saved: the message, the dialog stays, the
// document keeps its GlobalStyle section and the runtime its templates, and
// the explorer's group records still point into the document.
TEST_F(StyleEditorDesigner, AFailedSaveKeepsTheSectionAndTheDocument) {
  // The precondition for the same check after the failed save: an empty string means that no group
  // record points outside the document.
  ASSERT_EQ(L"", fwtest::GroupsOutsideTheDocument(record));
  const int templates = record->m_pGlobal->GetStyleTemplateList()->Count();
  // Answers the error message, which would otherwise hold up the click on OK below.
  vqtest::MessageBoxAnswerer answerer(IDOK);
  std::wstring rows;
  bool stayed = false;
  ASSERT_TRUE(EditStyle(L"Title", [&](HWND dialog, CDlgNewStyle*) {
    // Deleting the selected Title makes the document shorter. Windows refuses to truncate a file
    // while a view of it is mapped, so the save fails for certain.
    Click(dialog, IDC_STYLE_DELETE);
    rows = Rows(dialog);
    {
      // another program's view of the file: the shorter document cannot be written
      shelltest::MappedView view(StartXml());
      EXPECT_TRUE(view.ok());
      Click(dialog, IDOK);
    }
    // The view is released by now, but OK has already failed; a dialog that had accepted it would
    // no longer be visible.
    stayed = ::IsWindowVisible(dialog) != FALSE;
    Click(dialog, IDCANCEL);
  }));
  // With commas around both the list and the name only a whole entry matches: ",Title0," does not
  // contain ",Title,".
  EXPECT_EQ(std::wstring::npos, (L"," + rows + L",").find(L",Title,")) << rows;
  EXPECT_TRUE(stayed);
  ASSERT_LE(1, answerer.Count());
  EXPECT_NE(std::wstring::npos, answerer.LastText().find(L"The Start XML cannot be saved")) << answerer.LastText();
  EXPECT_EQ(L"", fwtest::GroupsOutsideTheDocument(record));
  // Delete changed only the dialog's own templates; the runtime's list would follow after a
  // successful save.
  EXPECT_EQ(templates, record->m_pGlobal->GetStyleTemplateList()->Count());
  Qz_DOMElement* section = record->GetStartXml()->GetRootList().FindTagRecurs(L"GlobalStyle");
  ASSERT_NE(nullptr, section);
  bool title = false;
  for (int i = 0; i < section->GetChildElementCount(); ++i)
    title = title || section->GetChildElement(i)->GetAttrStr(L"ID").CompareNoCase(L"Title") == 0;
  EXPECT_TRUE(title) << "the section as it was";
}

// The window and the rows show the style items' icon (an icon view with
// one image of 32 and one of 16 pixels), the Add, Delete and Copy buttons
// the designer's icons, each with its tool tip.
TEST_F(StyleEditorDesigner, IconsAndButtonTips) {
  bool windowIcon = false, add = false, remove = false, copy = false, iconView = false;
  int normal = -1, small = -1, rowImage = -1;
  std::vector<std::wstring> tips;
  ASSERT_TRUE(EditStyle(L"Title", [&](HWND dialog, CDlgNewStyle*) {
    windowIcon = ::SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0) != 0;
    add = shelltest::ShowsIcon(dialog, IDC_STYLE_ADD);
    remove = shelltest::ShowsIcon(dialog, IDC_STYLE_DELETE);
    copy = shelltest::ShowsIcon(dialog, IDC_STYLE_COPY);
    tips = shelltest::ButtonTips(dialog);
    HWND list = ::GetDlgItem(dialog, IDC_STYLE_LIST);
    // LVS_ICON is zero, so it cannot be tested as a bit; the type bits are masked out and
    // compared.
    iconView = (::GetWindowLongPtrW(list, GWL_STYLE) & LVS_TYPEMASK) == LVS_ICON;
    HIMAGELIST big = ListView_GetImageList(list, LVSIL_NORMAL), little = ListView_GetImageList(list, LVSIL_SMALL);
    int cx = 0, cy = 0;
    // The image count is recorded only if the images have the expected width; otherwise the value
    // stays -1 and the check below fails.
    if (big && ImageList_GetIconSize(big, &cx, &cy) && cx == 32) normal = ImageList_GetImageCount(big);
    if (little && ImageList_GetIconSize(little, &cx, &cy) && cx == 16) small = ImageList_GetImageCount(little);
    LVITEMW item = {LVIF_IMAGE};
    item.iItem = 0;
    // Starts at -1 so that an image index left unfilled cannot pass for image 0.
    item.iImage = -1;
    if (ListView_GetItem(list, &item)) rowImage = item.iImage;
    fs::create_directories(fs::current_path().parent_path() / L"screens");
    vqtest::CaptureWindowPng(dialog, (fs::current_path().parent_path() / L"screens" / L"style_icons.png").wstring());
    Click(dialog, IDCANCEL);
  }));
  EXPECT_TRUE(windowIcon);
  EXPECT_TRUE(add);
  EXPECT_TRUE(remove);
  EXPECT_TRUE(copy);
  EXPECT_EQ((std::vector<std::wstring>{L"Add New", L"Delete", L"Copy selected"}), tips);
  EXPECT_TRUE(iconView);
  EXPECT_EQ(1, normal);
  EXPECT_EQ(1, small);
  EXPECT_EQ(0, rowImage);
}

}  // namespace

// A template renamed by its label (typed into the list's label editor)
// goes through the same name check as the grid's ID: a name with a blank
// and "#", or one that begins with a digit, is refused with the check's
// message and the row keeps its ID; a plain name is taken.
TEST_F(StyleEditorDesigner, ALabelEditRunsTheNameCheck) {
  CBarMessage* output = g_pMainFrame->GetOutputBar();
  auto messages = [&] {
    CString text;
    output->GetPane(kPaneMessage)->GetText(text);
    return std::wstring(text.GetString());
  };
  const std::string before = shelltest::ReadBytes(StartXml());
  // The refused names come first because their rows are compared with the list as it was after
  // Add; the accepted name changes that list and so has to be last.
  struct Case {
    const wchar_t* typed;
    bool taken;
    const wchar_t* said;
  } const cases[] = {
      {L"a b#c", false, L"No special characters as a part of ID"},
      {L"9lives", false, L"No numeric characters are allowed as the first character of part of ID"},
      {L"Navy_2", true, nullptr},
  };
  std::vector<std::wstring> rowsAfter;
  std::wstring added;
  ASSERT_TRUE(EditStyle(L"Title", [&](HWND dialog, CDlgNewStyle*) {
    HWND list = ::GetDlgItem(dialog, IDC_STYLE_LIST);
    Click(dialog, IDC_STYLE_ADD);
    ListView_CancelEditLabel(list);
    added = Rows(dialog);
    for (const Case& c : cases) {
      // Emptied for each case, so a message found afterwards was printed for this name and not for
      // an earlier one.
      output->ClearPane(output->GetPane(kPaneMessage));
      ::SetFocus(list);
      vqtest::SendKey(VK_F2);
      // The keys go to whichever window has the focus, so typing waits until the label editor
      // exists.
      vqtest::PumpUntil([&] { return ListView_GetEditControl(list) != nullptr; }, 3000);
      vqtest::SendText(c.typed);
      vqtest::SendKey(VK_RETURN);
      // The editor closes for a refused name as well as for an accepted one; the result is read
      // only after that.
      vqtest::PumpUntil([&] { return ListView_GetEditControl(list) == nullptr; }, 3000);
      vqtest::PumpFor(50);
      // Rows and messages are kept as one string, "rows | messages", and judged after the dialog
      // has closed.
      rowsAfter.push_back(Rows(dialog) + L" | " + messages());
    }
    Click(dialog, IDCANCEL);
  }));
  // Guards the indexing below in case the dialog's step did not get through all the names.
  ASSERT_EQ(3u, rowsAfter.size());
  for (size_t i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.typed);
    const std::wstring& seen = rowsAfter[i];
    const std::wstring rows = seen.substr(0, seen.find(L" | "));
    // For "Navy_2" the search is for ",Navy_2," and must succeed; for "9lives" it must find
    // nothing.
    EXPECT_EQ(c.taken, (L"," + rows + L",").find(L"," + std::wstring(c.typed) + L",") != std::wstring::npos) << seen;
    if (!c.taken) EXPECT_EQ(added, rows);
    if (c.said) EXPECT_NE(std::wstring::npos, seen.find(c.said)) << seen;
  }
  EXPECT_EQ(before, shelltest::ReadBytes(StartXml())) << "Cancel writes nothing";
}
