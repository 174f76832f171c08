// The component template editor in the designer on a copy of the fixture
// project, opened by the frame's "Edit Component Template" command and
// driven by messages: templates listed by category, a property edit, a
// rename, a new template with its proposed IDs, a deleted category; OK
// writes the project's template file and the toolbox takes the templates
// again. Cancel writes nothing, OK without changes keeps the file byte for
// byte, and a file that does not read whole is refused and left as it is.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <qz/QzValue.h>
#include <tk/propgrid.h>

#include <algorithm>
#include <filesystem>

#include "CDlgEditCompTemplate.h"
#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdCompTemplateList.h"
#include "NxdProject.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "propgrid/PropertyGrid.h"
#include "resource.h"
#include "designer_dialog_test_util.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

// The name under which the project is opened and from which the template file's path is made; both
// must use the same one for the editor to find the file.
const wchar_t kProject[] = L"CtEditFixture";

// Two categories with one template each: Common is edited and added to, while Edits can be deleted
// whole without touching the other. The tests compare these titles, sizes and texts literally, so
// a change here has to be carried into their expectations.
const char kTemplates[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<UserComponentTemplateList>\r\n"
    "\t<template category=\"Common\" Title=\"BigButton\" Component=\"Button\" Image=\"\" ImageID=\"2\">\r\n"
    "\t\t<props Width=\"200\" Height=\"40\" Text=\"Go\"/>\r\n"
    "\t</template>\r\n"
    "\t<template category=\"Edits\" Title=\"NameEdit\" Component=\"Edit\" Image=\"\" ImageID=\"3\">\r\n"
    "\t\t<props Text=\"name\"/>\r\n"
    "\t</template>\r\n"
    "</UserComponentTemplateList>\r\n";

// "#32770" is the window class of standard Windows dialogs; together with the caption it keeps a
// driver from taking some other window with the same title.
vqtest::WindowQuery Query(LPCWSTR caption) {
  vqtest::WindowQuery q;
  q.className = L"#32770";
  q.caption = caption;
  return q;
}

// The buffer starts zeroed, so a missing control or an empty field both give an empty string. Text
// beyond 259 characters is cut.
std::wstring Text(HWND w, int id) {
  wchar_t text[260] = {};
  ::GetDlgItemTextW(w, id, text, 260);
  return text;
}

// Sent, not posted: the dialog's handler has returned before the pump starts. A button that opens
// a modal dialog therefore holds this call until that dialog closes, and whatever answers it must
// be set up beforehand.
void Click(HWND dialog, int id) {
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, id));
  vqtest::PumpFor(30);
}

// The categories and their templates as "Category:title,title;...".
std::wstring Listed(CDlgEditCompTemplate* editor) {
  // A semicolon goes before each category but the first and a comma before each template but the
  // first, so kTemplates reads "Common:BigButton;Edits:NameEdit". One string compare thus checks
  // the order and the grouping as well as the titles.
  std::wstring text;
  CTkPropertyGridItems* categories = editor->GetListGrid()->GetCategories();
  for (int i = 0; i < categories->GetCount(); ++i) {
    CXTPPropertyGridItem* c = categories->GetAt(i);
    text += (i ? L";" : L"") + std::wstring((LPCWSTR)c->GetCaption()) + L":";
    for (int k = 0; k < c->GetChildren()->GetCount(); ++k)
      text += (k ? L"," : L"") + std::wstring((LPCWSTR)c->GetChildren()->GetAt(k)->GetCaption());
  }
  return text;
}

// The item captions of a grid that its name column cuts short.
std::wstring CutCaptions(CPropertyGrid* grid) {
  // The captions are measured with the view's own item font selected into its device context; the
  // default font of a fresh context would give other widths. The old font is put back before the
  // context is released.
  CTkPropertyGridView& view = grid->GetGridView();
  HDC dc = ::GetDC(view.GetSafeHwnd());
  HGDIOBJ old = ::SelectObject(dc, view.GetItemFont()->GetSafeHandle());
  std::wstring cut;
  for (int i = 0; i < view.GetRowCount(); ++i) {
    CXTPPropertyGridItem* item = view.GetRow(i);
    if (item->IsCategory()) continue;
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, item->GetCaption(), item->GetCaption().GetLength(), &size);
    // The caption starts after at least one indent step, each as wide as a row is high, plus 3
    // pixels. With a row height of 17 and an indent of 1 it starts at 20; a caption 60 wide ends
    // at 80, which is cut when the divider stands at 81 (80 > 79) and fits when it stands at 82.
    const int left = std::max(1, item->GetIndent()) * view.GetRowHeight() + 3;
    if (left + size.cx > view.GetDividerPos() - 2) cut += std::wstring((LPCWSTR)item->GetCaption()) + L" ";
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(view.GetSafeHwnd(), dc);
  return cut;
}

// The main frame and the open project are shared by the whole suite, while the template file is
// written anew before each test, so a test may leave the file edited or broken.
class ComponentTemplateEditorDesigner : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    // A fatal failure in StartMainFrame ends only that function, so it is asked for here.
    // Returning early leaves record null, and the check in SetUp then stops each test before it
    // touches the frame.
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_ctedit");
    // a registered component whose class no module of the program makes
    designertest::OpenFixtureWithComponent(folder->path(), kProject,
                                           "<Component Id=\"Ghost\" Name=\"qzGhost\" Version=\"1000\" "
                                           "Image=\"4\" Title=\"Ghost\" Width=\"80\" Height=\"20\"/>",
                                           &record);
  }
  // The project is closed before the folder that holds its files is deleted. A null folder, left
  // by a setup that stopped early, is harmless to delete.
  static void TearDownTestSuite() {
    ::DeleteFileW(TemplateFile().c_str());
    if (g_pMainFrame) g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(nullptr, record);
    shelltest::WriteBytes(TemplateFile(), kTemplates);
    // The last chosen type is static and outlives the dialog. Emptied here, it makes the New
    // Component Template dialog start with the first type in each test, whatever type an earlier
    // test picked.
    CDlgEditCompTemplateNew::s_strLastType.Empty();
  }
  // The path is made from the project name alone, not from the temporary folder, which is why the
  // suite's teardown deletes this file by itself.
  static fs::path TemplateFile() { return Qz_NxdCompTemplateList::GetTemplatePath(kProject).GetString(); }

  // The frame's command with the editor driven by step; whether it was driven.
  static bool Edit(const std::function<void(HWND, CDlgEditCompTemplate*)>& step) {
    return designertest::EditComponentTemplates(step);
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
};
shelltest::TempFolder* ComponentTemplateEditorDesigner::folder = nullptr;
ProjectRecord* ComponentTemplateEditorDesigner::record = nullptr;

// One session of the editor does the edit, the rename, the addition and the deletion in turn, and
// each step works on what the one before left. The lambda stores what it sees, and most checks
// follow once the dialog has closed and the file is written.
TEST_F(ComponentTemplateEditorDesigner, EditsAreWrittenAndTheToolboxTakesThem) {
  std::wstring listed, idShown, typeShown, width, proposed, reproposed, afterAdd, afterDelete, question;
  // The expected result is an empty string, so these start as "?"; a session that never reached
  // the measurement would otherwise pass.
  std::wstring cutAfterRename = L"?", cutAfterAdd = L"?";
  BOOL typeEnabled = TRUE;
  bool previewed = false, tableItem = false;
  RECT before = {}, after = {}, area = {};
  ASSERT_TRUE(Edit([&](HWND dialog, CDlgEditCompTemplate* editor) {
    ASSERT_NE(nullptr, editor);
    listed = Listed(editor);
    // Selecting the row is what loads the template into the fields, the property grid and the
    // preview. All that is read below belongs to this selection, and the short pump lets pending
    // messages run first.
    editor->GetListGrid()->GetGridView().SelectItem(editor->ListItem(L"Common", L"BigButton"), TRUE);
    vqtest::PumpFor(30);
    idShown = Text(dialog, IDC_CT_ID);
    typeShown = Text(dialog, IDC_CT_TYPE);
    typeEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_CT_TYPE));
    ASSERT_NE(nullptr, editor->PropertyItem(L"Width"));
    width = (LPCWSTR)editor->PropertyItem(L"Width")->GetValue();
    // the preview: the template's component, 200 x 40, centred; its whole
    // property table in the grid
    previewed = editor->GetPreviewComponent() != nullptr;
    tableItem = editor->PropertyItem(L"Align") != nullptr;
    // The rectangle is copied before the width is changed, because the edit resizes and moves this
    // same component.
    if (previewed) before = editor->GetPreviewComponent()->GetComponent()->GetRect();
    editor->PropertyItem(L"Width")->OnValueChanged(L"50");
    if (previewed) {
      after = editor->GetPreviewComponent()->GetComponent()->GetRect();
      // The component's parent window is the preview form, and its client area is what the
      // component is centred in.
      HWND form = ::GetParent(editor->GetPreviewComponent()->GetComponent()->GetHandle());
      ::GetClientRect(form, &area);
    }
    // the rename happens when the ID field loses the focus
    ::SetDlgItemTextW(dialog, IDC_CT_ID, L"WideButton");
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_CT_ID, EN_KILLFOCUS), (LPARAM)::GetDlgItem(dialog, IDC_CT_ID));
    // Measured right after the rename and again after the addition, since each brings a new title
    // that the name column has to be fitted to.
    cutAfterRename = CutCaptions(editor->GetListGrid());

    // The driver has to stand before the Add button is clicked: Click returns only when the new
    // dialog is closed, so the steps below run while it is still waiting.
    vqtest::DialogDriver ask(Query(L"New Component Template"), [&](HWND add) {
      proposed = Text(add, IDC_CT_ID);
      // CB_SELECTSTRING changes the selection without telling the parent, so the CBN_SELCHANGE
      // that a user's choice would cause is sent by hand; the dialog proposes a new ID in answer
      // to it.
      HWND types = ::GetDlgItem(add, IDC_CT_TYPE);
      ::SendMessageW(types, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)L"Static");
      ::SendMessageW(add, WM_COMMAND, MAKEWPARAM(IDC_CT_TYPE, CBN_SELCHANGE), (LPARAM)types);
      reproposed = Text(add, IDC_CT_ID);
      // The pictures go to a "screens" folder beside the current directory. Creating it again is
      // no error when it exists already, so each capture can ask for it on its own.
      fs::create_directories(fs::current_path().parent_path() / L"screens");
      ::RedrawWindow(add, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      vqtest::PumpFor(150);
      vqtest::CaptureWindowPng(add, (fs::current_path().parent_path() / L"screens" / L"new_component_template.png").wstring());
      ::PostMessageW(add, WM_COMMAND, IDOK, 0);
    }, 20000);
    Click(dialog, IDC_CT_ADD);
    EXPECT_TRUE(ask.Driven());
    afterAdd = Listed(editor);
    cutAfterAdd = CutCaptions(editor->GetListGrid());

    // ListItem with a category and no title gives the category's own row, so Delete takes the
    // whole category with its templates and not a single template.
    editor->GetListGrid()->GetGridView().SelectItem(editor->ListItem(L"Edits"), TRUE);
    vqtest::PumpFor(30);
    {
      // The answerer lives only in this block and says Yes to the question that Delete asks. Its
      // text is fetched before the block ends, while the answerer still exists.
      vqtest::MessageBoxAnswerer yes(IDYES);
      Click(dialog, IDC_CT_DELETE);
      question = yes.LastText();
    }
    afterDelete = Listed(editor);
    vqtest::PumpFor(200);
    fs::create_directories(fs::current_path().parent_path() / L"screens");
    editor->GetListGrid()->GetGridView().SelectItem(editor->ListItem(L"Common", L"WideButton"), TRUE);
    vqtest::PumpFor(100);
    vqtest::CaptureWindowPng(dialog, (fs::current_path().parent_path() / L"screens" / L"component_template.png").wstring());
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_EQ(L"Common:BigButton;Edits:NameEdit", listed);
  EXPECT_EQ(L"BigButton", idShown);
  EXPECT_EQ(L"Button", typeShown);
  EXPECT_FALSE(typeEnabled);
  EXPECT_EQ(L"200", width);
  ASSERT_TRUE(previewed);
  EXPECT_TRUE(tableItem) << "a property the template does not hold";
  EXPECT_EQ(200, before.right - before.left);
  EXPECT_EQ(40, before.bottom - before.top);
  EXPECT_EQ(50, after.right - after.left) << "the edit reached the component";
  // The preview must use the new width: in a client area 300 wide, 50 gives a left edge of 125,
  // whereas the old 200 would give 50. The height was not edited, so the next line still reckons
  // with 40.
  EXPECT_EQ((area.right - 50) / 2, after.left) << "centred again";
  EXPECT_EQ((area.bottom - 40) / 2, after.top);
  EXPECT_EQ(L"ct_Button2", proposed) << "the first type and the template count";
  EXPECT_EQ(L"ct_Static0", reproposed);
  EXPECT_EQ(L"Common:WideButton,ct_Static0;Edits:NameEdit", afterAdd);
  EXPECT_EQ(L"", cutAfterRename) << "the name column is fitted to a new title";
  EXPECT_EQ(L"", cutAfterAdd) << "the name column is fitted to a new template";
  EXPECT_EQ(L"Delete the selected category and all of its child ?", question);
  EXPECT_EQ(L"Common:WideButton,ct_Static0", afterDelete);

  const std::string file = shelltest::ReadBytes(TemplateFile());
  EXPECT_NE(std::string::npos, file.find("<template category=\"Common\" Title=\"WideButton\" Component=\"Button\" "
                                         "Image=\"\" ImageID=\"2\">"))
      << file;
  // Only Width differs from the text in kTemplates. The grid also offered Align and the rest of
  // the component's property table, yet exactly the three properties the template held are
  // written, in their old order.
  EXPECT_NE(std::string::npos, file.find("<props Width=\"50\" Height=\"40\" Text=\"Go\"/>")) << file;
  EXPECT_NE(std::string::npos, file.find("Title=\"ct_Static0\" Component=\"Static\" Image=\"\" ImageID=\"8\""))
      << file;
  EXPECT_EQ(std::string::npos, file.find("NameEdit")) << file;
  // the frame's list (and with it the toolbox) was read again from the file
  Qz_NxdCompTemplateList& frameList = g_pMainFrame->GetComponentTemplates();
  // Two templates, not three: the renamed one and the new one, with NameEdit gone along with its
  // category.
  ASSERT_EQ(2, frameList.GetCount());
  EXPECT_NE(nullptr, frameList.Find(L"WideButton", L"Common"));
  EXPECT_NE(nullptr, frameList.Find(L"ct_Static0", L"Common"));
  EXPECT_EQ(L"Static", CDlgEditCompTemplateNew::s_strLastType) << "the next new template starts with it";
}

// Ghost is registered by the suite's setup, but no component can be made for it. The editor must
// then leave out the preview, still list the properties the template holds, and write an edited
// one back to the file.
TEST_F(ComponentTemplateEditorDesigner, AComponentThePreviewCannotMakeIsEditedOnItsSavedTexts) {
  shelltest::WriteBytes(TemplateFile(),
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                        "<UserComponentTemplateList>\r\n"
                        "\t<template category=\"Common\" Title=\"Spooky\" Component=\"Ghost\" Image=\"\" ImageID=\"4\">\r\n"
                        "\t\t<props Text=\"Boo\" Width=\"90\"/>\r\n"
                        "\t</template>\r\n"
                        "</UserComponentTemplateList>\r\n");
  std::wstring typeShown, text;
  // Each flag starts as the opposite of what is expected, so a lambda that never ran cannot
  // satisfy the checks.
  bool previewed = true, idEnabled = false, gridEnabled = false, imageEnabled = false;
  ASSERT_TRUE(Edit([&](HWND dialog, CDlgEditCompTemplate* editor) {
    editor->GetListGrid()->GetGridView().SelectItem(editor->ListItem(L"Common", L"Spooky"), TRUE);
    vqtest::PumpFor(30);
    previewed = editor->GetPreviewComponent() != nullptr;
    typeShown = Text(dialog, IDC_CT_TYPE);
    idEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_CT_ID)) != FALSE;
    imageEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_CT_IMAGE)) != FALSE;
    gridEnabled = ::IsWindowEnabled(editor->GetPropertyGrid()->GetSafeHwnd()) != FALSE;
    ASSERT_NE(nullptr, editor->PropertyItem(L"Text"));
    ASSERT_NE(nullptr, editor->PropertyItem(L"Width"));
    text = (LPCWSTR)editor->PropertyItem(L"Text")->GetValue();
    // With no component to take the value, the edit goes to the template's saved text alone. The
    // file check below wants Width still at 90 and the attributes in their old order.
    editor->PropertyItem(L"Text")->OnValueChanged(L"Hush");
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_FALSE(previewed) << "no module makes the class";
  EXPECT_EQ(L"Ghost", typeShown);
  EXPECT_TRUE(idEnabled);
  EXPECT_TRUE(imageEnabled);
  EXPECT_TRUE(gridEnabled);
  EXPECT_EQ(L"Boo", text);
  const std::string file = shelltest::ReadBytes(TemplateFile());
  EXPECT_NE(std::string::npos, file.find("<props Text=\"Hush\" Width=\"90\"/>")) << file;
}

// Both sessions compare whole files byte for byte, first after a change that is cancelled, then
// after an OK with nothing changed.
TEST_F(ComponentTemplateEditorDesigner, CancelWritesNothingAndOkKeepsAnUnchangedFile) {
  // the file as this designer writes it
  Qz_NxdCompTemplateList list;
  // Loading and saving once replaces the handwritten text by the list's own output. Without this
  // step, a mere difference in formatting would look like a change made by OK.
  ASSERT_EQ(2, list.LoadProjectTemplates(kProject));
  ASSERT_EQ(2, list.SaveProjectTemplates(kProject, record->GetCodePage()));
  const std::string before = shelltest::ReadBytes(TemplateFile());
  ASSERT_TRUE(Edit([&](HWND dialog, CDlgEditCompTemplate* editor) {
    editor->GetListGrid()->GetGridView().SelectItem(editor->ListItem(L"Common", L"BigButton"), TRUE);
    vqtest::PumpFor(30);
    // A real change is made first; cancelling an untouched editor would not show that edits are
    // thrown away.
    editor->PropertyItem(L"Text")->OnValueChanged(L"Stop");
    Click(dialog, IDCANCEL);
  }));
  EXPECT_EQ(before, shelltest::ReadBytes(TemplateFile()));
  ASSERT_TRUE(Edit([&](HWND dialog, CDlgEditCompTemplate* editor) {
    // Merely selecting a template fills the property grid, and the OK that follows must not write
    // any of that into the file.
    editor->GetListGrid()->GetGridView().SelectItem(editor->ListItem(L"Edits", L"NameEdit"), TRUE);
    vqtest::PumpFor(30);
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_EQ(before, shelltest::ReadBytes(TemplateFile()));
}

TEST_F(ComponentTemplateEditorDesigner, AFileThatDoesNotReadWholeIsRefusedAndKept) {
  // Half of the literal's bytes, about 186 of 372, ends inside the first template's props tag, so
  // neither that element nor the list around it is closed.
  const std::string cut(kTemplates, sizeof(kTemplates) / 2);
  shelltest::WriteBytes(TemplateFile(), cut);
  bool opened = false;
  // This driver is not meant to run. Should the editor open after all, it notes that and closes it
  // with OK, so the test fails on its checks and does not hang in a modal dialog.
  vqtest::DialogDriver editor(Query(L"Component Template"), [&](HWND dialog) {
    opened = ::IsWindowVisible(dialog) != FALSE;
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }, 5000);
  vqtest::MessageBoxAnswerer answer(IDOK);
  // The command is sent to the frame directly, because the Edit helper reports whether the editor
  // was driven, and here no editor may appear. The answerer is already in place, since the refusal
  // comes up while this call is running.
  g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_COMPONENT_TEMPLATE);
  vqtest::PumpFor(100);
  ASSERT_EQ(1, answer.Count());
  EXPECT_NE(std::wstring::npos, answer.LastText().find(L"cannot be read whole")) << answer.LastText();
  EXPECT_NE(std::wstring::npos, answer.LastText().find(TemplateFile().wstring())) << answer.LastText();
  EXPECT_FALSE(opened);
  // The refused file keeps its cut content, so whatever can still be rescued from it is not
  // replaced by an empty or partial list.
  EXPECT_EQ(cut, shelltest::ReadBytes(TemplateFile()));
}

// The component's properties come as the items of their kinds: a font item,
// a colour drop-down, a choice list, a yes/no; what they give reaches the
// component and the template as the platform's texts (a bold italic
// 9-point Tahoma "Tahoma,9,Bold,Italic", a colour its colour text). A
// resize of the dialog centres the preview again. The preview form's events
// reach the Message pane and the status bar; + and - show icons.
TEST_F(ComponentTemplateEditorDesigner, PropertiesEditedByTheirKindsAndThePreviewCentredAfterAResize) {
  shelltest::WriteBytes(TemplateFile(),
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                        "<UserComponentTemplateList>\r\n"
                        "\t<template category=\"Common\" Title=\"Tall\" Component=\"Button\" Image=\"\" ImageID=\"2\">\r\n"
                        "\t\t<props Width=\"80\" Height=\"30\" Text=\"Go\"/>\r\n"
                        "\t</template>\r\n"
                        "</UserComponentTemplateList>\r\n");
  bool fontItem = false, colourItem = false, boolItem = false;
  int alignChoices = 0;
  std::wstring font, colour, visible, visibleBefore, visibleShown, messages, statusText;
  bool handledByTheEditor = false, buttonIcons = false, windowIcon = false;
  RECT before = {}, after = {}, area = {};
  // The expected text comes from the same conversion the program offers for colours, so the test
  // holds no format of its own.
  const std::wstring red = GetRGBColorValue(RGB(255, 0, 0)).GetString();
  ASSERT_TRUE(Edit([&](HWND dialog, CDlgEditCompTemplate* editor) {
    buttonIcons = shelltest::ShowsIcon(dialog, IDC_CT_ADD) && shelltest::ShowsIcon(dialog, IDC_CT_DELETE);
    windowIcon = ::SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0) != 0;
    editor->GetListGrid()->GetGridView().SelectItem(editor->ListItem(L"Common", L"Tall"), TRUE);
    vqtest::PumpFor(30);
    ASSERT_NE(nullptr, editor->GetPreviewComponent());
    // DYNAMIC_DOWNCAST gives null both for a missing property and for an item of another class.
    // The flags keep that result, and each edit below is skipped for a null item, so one wrong
    // kind fails its own check without a crash.
    auto* fontAt = DYNAMIC_DOWNCAST(CPropertyGridItemFont, editor->PropertyItem(L"Font"));
    auto* colourAt = DYNAMIC_DOWNCAST(CPropertyGridItemColorCombo, editor->PropertyItem(L"BKColor"));
    auto* visibleAt = DYNAMIC_DOWNCAST(CXTPPropertyGridItemBool, editor->PropertyItem(L"Visible"));
    fontItem = fontAt != nullptr;
    colourItem = colourAt != nullptr;
    boolItem = visibleAt != nullptr;
    if (CXTPPropertyGridItem* align = editor->PropertyItem(L"Align")) alignChoices = align->GetConstraints()->GetCount();
    // The setters below change the item from code, so the value-changed notification is sent to
    // the dialog by hand with the item as its LPARAM. It is sent, not posted, so the dialog's
    // handler has run when the call returns.
    auto changed = [&](CXTPPropertyGridItem* item) {
      ::SendMessageW(dialog, XTPWM_PROPERTYGRID_NOTIFY, XTP_PGN_ITEMVALUE_CHANGED, (LPARAM)item);
      vqtest::PumpFor(20);
    };
    if (fontAt) {
      HDC screen = ::GetDC(nullptr);
      int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
      ::ReleaseDC(nullptr, screen);
      LOGFONTW lf = {};
      wcscpy(lf.lfFaceName, L"Tahoma");
      // Nine points are turned into pixels at the screen's resolution: at 96 dpi, 9 * 96 / 72
      // gives 12. The minus sign asks for that character height and not for the cell height, and
      // the template must come out with 9 again.
      lf.lfHeight = -MulDiv(9, dpi, 72);
      lf.lfWeight = FW_BOLD;
      lf.lfItalic = TRUE;
      fontAt->SetFont(lf);
      changed(fontAt);
    }
    if (colourAt) {
      colourAt->SetCurrentColor(RGB(255, 0, 0));
      changed(colourAt);
    }
    if (visibleAt) {
      Qz_Variant shown;
      // The property is read from the component before and after the edit, so the test need not
      // know which text stands for yes or no; it only wants the two to differ and the template to
      // hold the later one.
      editor->GetPreviewComponent()->GetComponent()->GetProperty(L"Visible", nullptr, shown);
      visibleBefore = shown.ToString().GetString();
      visibleAt->SetBool(FALSE);
      changed(visibleAt);
      editor->GetPreviewComponent()->GetComponent()->GetProperty(L"Visible", nullptr, shown);
      visibleShown = shown.ToString().GetString();
    }
    // Read from the template while the editor is still open, which shows that each edit arrives at
    // once and does not wait for OK.
    for (const auto& p : editor->GetCurrent()->properties) {
      if (p.first == L"Font") font = (LPCWSTR)p.second;
      if (p.first == L"BKColor") colour = (LPCWSTR)p.second;
      if (p.first == L"Visible") visible = (LPCWSTR)p.second;
    }
    // Taken after the property edits and just before the resize, so a difference in position is
    // due to the resize alone.
    before = editor->GetPreviewComponent()->GetComponent()->GetRect();
    RECT window = {};
    ::GetWindowRect(dialog, &window);
    ::SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + 120, window.bottom - window.top + 80,
                   SWP_NOMOVE | SWP_NOZORDER);
    vqtest::PumpFor(50);
    after = editor->GetPreviewComponent()->GetComponent()->GetRect();
    ::GetClientRect(::GetParent(editor->GetPreviewComponent()->GetComponent()->GetHandle()), &area);
    // the preview form's events reach the Message pane and the status bar
    Qz_PlatformEventHandler* handler = editor->GetPreviewForm() ? editor->GetPreviewForm()->GetEventHandler() : nullptr;
    // The cast turns the editor into its handler base, so both sides are addresses of the same
    // type and can be compared even if that base does not lie at the start of the object.
    handledByTheEditor = handler == static_cast<Qz_PlatformEventHandler*>(editor);
    if (handler) {
      handler->OnError(0x83B03011, L"The class is unknown");
      // The two log lines differ in their second argument: the one sent with 1 must stay out of
      // the Message pane, the one sent with 0 must show up there.
      handler->OnAddLog(L"quiet line", 1);
      handler->OnAddLog(L"trace line", 0);
      handler->OnItemLoaded(L"OrvanForm", L"ctPreviewForm", L"preview");
    }
    CString pane;
    g_pMainFrame->GetOutputBar()->GetPane(kPaneMessage)->GetText(pane);
    messages = (LPCWSTR)pane;
    CString status;
    // Read after the item-loaded event above; the first pane is then expected to say "Ready" and
    // not to name the loaded item.
    g_pMainFrame->GetStatusBar()->GetPaneText(0, status);
    statusText = (LPCWSTR)status;
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_TRUE(buttonIcons) << "+ and - show the designer's icons";
  EXPECT_TRUE(windowIcon);
  EXPECT_TRUE(handledByTheEditor);
  EXPECT_NE(std::wstring::npos, messages.find(L"Error(Project): 0x83b03011, The class is unknown")) << messages;
  EXPECT_NE(std::wstring::npos, messages.find(L"trace line")) << messages;
  EXPECT_EQ(std::wstring::npos, messages.find(L"quiet line")) << messages;
  EXPECT_EQ(L"Ready", statusText);
  EXPECT_TRUE(fontItem);
  EXPECT_TRUE(colourItem);
  EXPECT_TRUE(boolItem);
  EXPECT_GE(alignChoices, 3) << "Align offers its choices";
  EXPECT_EQ(L"Tahoma,9,Bold,Italic", font);
  EXPECT_EQ(red, colour);
  EXPECT_NE(visibleBefore, visibleShown) << "the yes/no reached the component";
  EXPECT_EQ(visibleShown, visible) << "and the template";
  EXPECT_EQ(80, after.right - after.left);
  EXPECT_EQ((area.right - 80) / 2, after.left) << "centred again after the resize";
  EXPECT_EQ((area.bottom - 30) / 2, after.top);
  // Needed beside the centring checks: a preview that ignored the resize would still be centred in
  // its unchanged form and would pass them.
  EXPECT_NE(before.left, after.left);
  const std::string file = shelltest::ReadBytes(TemplateFile());
  EXPECT_NE(std::string::npos, file.find("Font=\"Tahoma,9,Bold,Italic\"")) << file;
}

}  // namespace
