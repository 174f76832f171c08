// The editors of the global variables, MDI information and frames, the
// domain, the external APIs and the user colours in the real designer on
// a copy of the fixture project, each opened by the explorer's Edit on its
// Global tree item: the edits reach the Start XML file (or the domain
// file), the runtime and the explorer; a duplicate variable at OK and a
// Start XML that cannot be written keep the dialog open and the file whole.
#include <VqTestSupport.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <propgrid/PropertyGrid.h>
#include <qz/QzProject.h>
#include <qz/QzValue.h>
#include <qz/QzXml.h>

#include <filesystem>
#include <functional>

#include "CDlgEditDomain.h"
#include "CDlgEditExtapis.h"
#include "CDlgEditMdi.h"
#include "CDlgEditUserColor.h"
#include "CDlgNewGlobalVar.h"
#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdProject.h"
#include "NxdTreeView.h"
#include "file_new_test_util.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

void Click(HWND dialog, int id) {
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, id));
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class SectionEditorsDesigner : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    // the program folder's sibling, taken before a file dialog moves the current folder
    screens = fs::current_path().parent_path() / L"screens";
    fixture = modeltest::FixtureFolder();
    folder = new shelltest::TempFolder(L"nxd_sections");
    modeltest::CopyFixture(folder->path() / L"project");
    fwtest::OpenProject(StartXml(), L"SectionsFixture", &record);
  }
  static void TearDownTestSuite() {
    if (g_pMainFrame) g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  static fs::path StartXml() { return folder->path() / L"project" / L"start.xml"; }
  static CNxdTreeView* Global() { return g_pMainFrame->GetProjectBar().GetGlobalTree(); }
  static HTREEITEM Branch(LPCWSTR text) { return fwtest::FindChild(Global(), Global()->GetChildItem(TVI_ROOT), text); }
  static std::vector<std::wstring> Children(HTREEITEM item) {
    std::vector<std::wstring> texts;
    for (HTREEITEM c = item ? Global()->GetChildItem(item) : nullptr; c; c = Global()->GetSiblingItem(c, FALSE))
      texts.push_back((LPCWSTR)Global()->GetItemText(c));
    return texts;
  }
  static bool Has(const std::vector<std::wstring>& texts, const wchar_t* text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  // The explorer's Edit on an item of the Global tree, the dialog of that
  // caption driven by step.
  static bool Edit(HTREEITEM item, const wchar_t* caption, const std::function<void(HWND)>& step) {
    CBarProject& bar = g_pMainFrame->GetProjectBar();
    bar.TabControl().SetCurSel(kTreeGlobal);
    EXPECT_NE(nullptr, item) << CStringA(caption).GetString();
    if (!item) return false;
    Global()->GetTreeCtrl().SelectItem(item);
    return fwtest::EditSelectedItem(fwtest::DialogBoxQuery(caption), step, 40000);
  }

  static void Screenshot(HWND dialog, const wchar_t* name) {
    ::SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ::SetForegroundWindow(dialog);
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
    vqtest::PumpFor(300);
    fs::create_directories(screens);
    EXPECT_TRUE(vqtest::CaptureWindowPng(dialog, (screens / name).wstring())) << CStringA(name).GetString();
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
  static fs::path screens;
  static fs::path fixture;
};
fs::path SectionEditorsDesigner::screens;
fs::path SectionEditorsDesigner::fixture;
shelltest::TempFolder* SectionEditorsDesigner::folder = nullptr;
ProjectRecord* SectionEditorsDesigner::record = nullptr;

template <class T>
T* DialogOf(HWND dialog) {
  return static_cast<T*>(CWnd::FromHandlePermanent(dialog));
}

// ----- global variables -----

TEST_F(SectionEditorsDesigner, GlobalVariablesReachTheFileTheRuntimeAndTheExplorer) {
  int rows = 0;
  ASSERT_TRUE(Edit(Branch(L"Global Variables"), L"Edit Variable", [&](HWND dialog) {
    CDlgNewGlobalVar* editor = DialogOf<CDlgNewGlobalVar>(dialog);
    QzGridWnd& grid = editor->m_grid;
    rows = grid.GetRowCount() - grid.GetFixedRowCount();
    Click(dialog, IDC_GLOBALVAR_ADD);
    grid.EndEditing(TRUE);
    const int row = grid.GetRowCount() - 1;
    EXPECT_EQ(CString(L"Global0"), grid.GetCellText(row, 0));
    EXPECT_EQ(CString(L"Global"), grid.GetCellText(row, 1));
    grid.SetCellText(row, 1, L"Share");
    grid.SetCellText(row, 2, L"7");
    grid.SetCellText(row, 3, L"new one");
    // gUser becomes shared too, its type written as typed
    grid.SetCellText(grid.GetFixedRowCount(), 1, L"SHARE");
    Screenshot(dialog, L"global_variables.png");
    Click(dialog, IDOK);
  }));
  EXPECT_EQ(2, rows);
  const std::string saved = shelltest::ReadBytes(StartXml());
  EXPECT_TRUE(Contains(saved, "<Var Id=\"gUser\" Type=\"SHARE\" Value=\"guest\" Comment=\"the signed-in user\"/>"))
      << saved;
  EXPECT_TRUE(Contains(saved, "<Var Id=\"Global0\" Type=\"Share\" Value=\"7\" Comment=\"new one\"/>")) << saved;
  Qz_PlatformGlobal* global = record->m_pGlobal;
  ASSERT_NE(nullptr, global);
  EXPECT_EQ(0, global->GetGlobalVarList()->GetCount());
  EXPECT_GE(global->GetShareVarList()->FindId(L"Global0"), 0);
  EXPECT_GE(global->GetShareVarList()->FindId(L"gUser"), 0);
  EXPECT_TRUE(Has(Children(Branch(L"Global Variables")), L"Global0"));
}

TEST_F(SectionEditorsDesigner, ADuplicateVariableAtOkKeepsTheDialogOpen) {
  vqtest::MessageBoxAnswerer answerer(IDOK);
  const std::string before = shelltest::ReadBytes(StartXml());
  bool stayed = false;
  ASSERT_TRUE(Edit(Branch(L"Global Variables"), L"Edit Variable", [&](HWND dialog) {
    QzGridWnd& grid = DialogOf<CDlgNewGlobalVar>(dialog)->m_grid;
    Click(dialog, IDC_GLOBALVAR_ADD);
    grid.EndEditing(TRUE);
    grid.SetCellText(grid.GetRowCount() - 1, 0, L"GUSER");
    Click(dialog, IDOK);
    stayed = ::IsWindowVisible(dialog) != FALSE;
    grid.EndEditing(FALSE);
    Click(dialog, IDCANCEL);
  }));
  EXPECT_TRUE(stayed);
  ASSERT_LE(1, answerer.Count());
  EXPECT_NE(std::wstring::npos, answerer.LastText().find(L"Variable \"gUser\" is already exist at"))
      << answerer.LastText();
  EXPECT_EQ(before, shelltest::ReadBytes(StartXml()));
}

TEST_F(SectionEditorsDesigner, AStartXmlThatCannotBeWrittenStaysWholeAndTheDialogOpen) {
  vqtest::MessageBoxAnswerer answerer(IDOK);
  const std::string before = shelltest::ReadBytes(StartXml());
  Qz_DOMElement* connect = record->GetStartXml()->GetRootList().GetSafeItem(L"ConnectGroup");
  ASSERT_NE(nullptr, connect);
  ASSERT_NE(nullptr, connect->GetChildElement(L"Variables"));
  const int count = connect->GetChildElement(L"Variables")->GetChildElementCount();
  bool stayed = false;
  ASSERT_TRUE(Edit(Branch(L"Global Variables"), L"Edit Variable", [&](HWND dialog) {
    QzGridWnd& grid = DialogOf<CDlgNewGlobalVar>(dialog)->m_grid;
    const int first = grid.GetFixedRowCount();
    grid.SetSelectedRange(first, 0, first, 0);
    Click(dialog, IDC_GLOBALVAR_DELETE);
    {
      // another program's view of the file: the shorter document cannot be written
      shelltest::MappedView view(StartXml());
      EXPECT_TRUE(view.ok());
      Click(dialog, IDOK);
    }
    stayed = ::IsWindowVisible(dialog) != FALSE;
    Click(dialog, IDCANCEL);
  }));
  EXPECT_TRUE(stayed);
  ASSERT_LE(1, answerer.Count());
  EXPECT_NE(std::wstring::npos, answerer.LastText().find(L"The Start XML cannot be saved")) << answerer.LastText();
  EXPECT_EQ(before, shelltest::ReadBytes(StartXml()));
  // the document in memory keeps the section as it was, and so does the runtime
  Qz_DOMElement* variables = connect->GetChildElement(L"Variables");
  ASSERT_NE(nullptr, variables);
  EXPECT_EQ(count, variables->GetChildElementCount());
  EXPECT_GE(record->m_pGlobal->GetShareVarList()->FindId(L"gUser"), 0);
}

// File > New's entries of the Global page open the editors: the variables
// with the project's rows, the MDI and frames editors with nothing selected.
TEST_F(SectionEditorsDesigner, FileNewOpensTheVariableMdiAndFramesEditors) {
  struct Case {
    const wchar_t* entry;
    const wchar_t* caption;
  } const cases[] = {{L"Global Variable", L"Edit Variable"}, {L"MDI Info.", L"MDI"}, {L"Frame", L"Frames"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.entry).GetString());
    vqtest::WindowQuery chooserQuery;
    chooserQuery.className = L"#32770";
    chooserQuery.caption = L"Make New ...";
    const wchar_t* entry = c.entry;
    vqtest::DialogDriver chooser(
        chooserQuery, [entry](HWND dialog) { shelltest::ChooseNewEntry(dialog, 2, entry); }, 20000);
    vqtest::WindowQuery q;
    q.className = L"#32770";
    q.caption = c.caption;
    int rows = -1;
    bool selected = true;
    vqtest::DialogDriver editor(
        q,
        [&](HWND dialog) {
          if (CDlgNewGlobalVar* vars = dynamic_cast<CDlgNewGlobalVar*>(CWnd::FromHandlePermanent(dialog)))
            rows = vars->m_grid.GetRowCount() - vars->m_grid.GetFixedRowCount();
          else
            selected = TreeView_GetSelection(::GetDlgItem(dialog, IDC_MDI_TREE)) != nullptr;
          Click(dialog, IDCANCEL);
        },
        20000);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_NEW);
    vqtest::PumpFor(100);
    EXPECT_TRUE(chooser.Driven());
    EXPECT_TRUE(editor.Driven());
    EXPECT_FALSE(editor.TimedOut());
    if (wcscmp(c.caption, L"Edit Variable") == 0)
      EXPECT_LE(2, rows);
    else
      EXPECT_FALSE(selected);
  }
}

// ----- MDI information and frames -----

TEST_F(SectionEditorsDesigner, MdiFormsAndAFrameReachTheFileAndTheExplorer) {
  ASSERT_TRUE(Edit(Branch(L"MDI info."), L"MDI", [&](HWND dialog) {
    HWND tree = ::GetDlgItem(dialog, IDC_MDI_TREE);
    HTREEITEM root = TreeView_GetRoot(tree);
    HTREEITEM forms = TreeView_GetChild(tree, root);
    TreeView_SelectItem(tree, forms);
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(dialog, IDC_MDI_CHILD));
    Click(dialog, IDC_MDI_ADD);
    // on a form, Add makes a sibling
    Click(dialog, IDC_MDI_ADD);
    Click(dialog, IDC_MDI_ADD);
    Screenshot(dialog, L"mdi_editor.png");
    Click(dialog, IDOK);
  }));
  std::string saved = shelltest::ReadBytes(StartXml());
  for (const char* id : {"MDIForm0", "MDIForm1", "MDIForm2"})
    EXPECT_TRUE(Contains(saved, std::string("<Form ID=\"") + id + "\"/>")) << id << "\n" << saved;
  EXPECT_TRUE(Contains(saved, "<Form Id=\"main\" Url=\"Main::main\"/>"))
      << "a node never selected keeps its attributes";
  HTREEITEM formsItem = fwtest::FindChild(Global(), Branch(L"MDI info."), L"Forms");
  const std::vector<std::wstring> forms = Children(formsItem);
  EXPECT_TRUE(Has(forms, L"main") && Has(forms, L"MDIForm0") && Has(forms, L"MDIForm1") && Has(forms, L"MDIForm2"));

  ASSERT_TRUE(Edit(Branch(L"Frames"), L"Frames", [&](HWND dialog) {
    HWND tree = ::GetDlgItem(dialog, IDC_MDI_TREE);
    TreeView_SelectItem(tree, TreeView_GetRoot(tree));
    Click(dialog, IDC_MDI_ADD);
    Click(dialog, IDOK);
  }));
  saved = shelltest::ReadBytes(StartXml());
  // a node that was shown is written from its table, which spells ID so
  EXPECT_TRUE(Contains(saved, "<DockBar ID=\"dockBar0\"/>")) << saved;
  EXPECT_TRUE(Has(Children(Branch(L"Frames")), L"dockBar0"));
  EXPECT_TRUE(Has(Children(Branch(L"Frames")), L"left"));
}

// IDs typed into the grid: a sibling's is refused, a change of letter case
// taken; a node whose ID was emptied cannot be left and OK stays open until
// it has one. A shortcut's first variable makes its "variables".
TEST_F(SectionEditorsDesigner, MdiIdsAreCheckedAndANodeWithoutAnIdIsNotLeft) {
  std::wstring refused, renamed;
  bool stayedOnEmpty = false, okStayed = false, rootKept = false;
  int menuAdded = 0;
  ASSERT_TRUE(Edit(Branch(L"MDI info."), L"MDI", [&](HWND dialog) {
    CDlgEditMdi* editor = DialogOf<CDlgEditMdi>(dialog);
    HWND tree = ::GetDlgItem(dialog, IDC_MDI_TREE);
    HTREEITEM forms = TreeView_GetChild(tree, TreeView_GetRoot(tree));
    HTREEITEM main = TreeView_GetChild(tree, forms);
    HTREEITEM second = TreeView_GetNextSibling(tree, main);
    ASSERT_NE(nullptr, second);
    TreeView_SelectItem(tree, second);
    auto text = [&](HTREEITEM i) { return fwtest::TreeViewText(tree, i); };
    editor->RowItem(L"ID")->OnValueChanged(L"MAIN");
    refused = text(second);
    editor->RowItem(L"ID")->OnValueChanged(L"mdiform0");
    renamed = text(second);
    // emptied without the grid's notice: leaving the node is refused
    editor->RowItem(L"ID")->SetValue(L"  ");
    TreeView_SelectItem(tree, main);
    stayedOnEmpty = TreeView_GetSelection(tree) == second;
    Click(dialog, IDOK);
    okStayed = ::IsWindowVisible(dialog) != FALSE;
    editor->RowItem(L"ID")->SetValue(L"mdiform0");
    // a variable on the shortcut
    HTREEITEM shortcut = TreeView_GetChild(tree, TreeView_GetNextSibling(tree, forms));
    TreeView_SelectItem(tree, shortcut);
    ::CheckDlgButton(dialog, IDC_MDI_CHILD, BST_CHECKED);
    Click(dialog, IDC_MDI_ADD);
    // the tree's menu: "Add Item" on Forms adds a form, "Delete Item" on
    // the root does nothing
    auto count = [&](HTREEITEM parent) {
      int n = 0;
      for (HTREEITEM c = TreeView_GetChild(tree, parent); c; c = TreeView_GetNextSibling(tree, c)) ++n;
      return n;
    };
    const int before = count(forms);
    TreeView_SelectItem(tree, forms);
    ::SendMessageW(dialog, WM_COMMAND, ID_EDIT_ADD_ITEM, 0);
    menuAdded = count(forms) - before;
    TreeView_SelectItem(tree, TreeView_GetRoot(tree));
    ::SendMessageW(dialog, WM_COMMAND, ID_EDIT_DELETE_ITEM, 0);
    rootKept = TreeView_GetRoot(tree) != nullptr && count(TreeView_GetRoot(tree)) == 2;
    Click(dialog, IDOK);
  }));
  EXPECT_EQ(1, menuAdded);
  EXPECT_TRUE(rootKept);
  EXPECT_EQ(L"MDIForm0", refused);
  EXPECT_EQ(L"mdiform0", renamed);
  EXPECT_TRUE(stayedOnEmpty);
  EXPECT_TRUE(okStayed);
  const std::string saved = shelltest::ReadBytes(StartXml());
  EXPECT_TRUE(Contains(saved, "<Form ID=\"mdiform0\"/>")) << saved;
  EXPECT_TRUE(Contains(saved, "<variables>")) << saved;
  EXPECT_TRUE(Contains(saved, "<Var ID=\"Variable0\"/>")) << saved;
  // the shortcut was shown and left: only its table's attributes stay
  EXPECT_TRUE(Contains(saved, "<Shortcut ID=\"orders\">")) << saved;
}

// ----- domain -----

TEST_F(SectionEditorsDesigner, ANewDomainPathIsPickedAsABC) {
  vqtest::MessageBoxAnswerer answerer(IDOK);
  ASSERT_TRUE(Edit(Branch(L"Domain"), L"Domain", [&](HWND dialog) {
    CDlgEditDomain* editor = DialogOf<CDlgEditDomain>(dialog);
    HWND tree = ::GetDlgItem(dialog, IDC_DOMAIN_TREE);
    TreeView_SelectItem(tree, TreeView_GetRoot(tree));
    for (const wchar_t* id : {L"A", L"B", L"C"}) {
      ::CheckDlgButton(dialog, IDC_DOMAIN_CHILD, BST_CHECKED);
      Click(dialog, IDC_DOMAIN_ADD);
      editor->RowItem(0)->OnValueChanged(id);
    }
    editor->RowItem(1)->OnValueChanged(L"the C");
    Screenshot(dialog, L"domain_editor.png");
    Click(dialog, IDOK);
  }));
  const std::string domain = shelltest::ReadBytes(folder->path() / L"project" / L"domain.xml");
  EXPECT_TRUE(Contains(domain, "<item id=\"A\">")) << domain;
  EXPECT_TRUE(Contains(domain, "<item id=\"C\" text=\"the C\"/>")) << domain;
  EXPECT_TRUE(Contains(domain, "<item id=\"Amount\"")) << "the items there were stay";
  ASSERT_LE(1, answerer.Count());
  EXPECT_NE(std::wstring::npos, answerer.LastText().find(L"Please close and re-open form")) << answerer.LastText();
  EXPECT_NE(nullptr, record->m_pGlobal->GetDomainElement(L"A.B.C")) << "the runtime has the new domain";

  // the property bar's picker on the project's domain
  CDlgEditDomain picker(nullptr, StartXml().wstring().c_str(), record->GetCodePage());
  picker.m_bPicker = TRUE;
  vqtest::WindowQuery q;
  q.caption = L"Domain";
  vqtest::DialogDriver driver(q, [&](HWND w) {
    HWND tree = ::GetDlgItem(w, IDC_DOMAIN_TREE);
    HTREEITEM item = TreeView_GetRoot(tree);
    for (const wchar_t* id : {L"A", L"B", L"C"}) {
      item = fwtest::TreeViewChild(tree, item, id);
      if (!item) break;
    }
    TreeView_SelectItem(tree, item);
    NMHDR nm{tree, (UINT_PTR)IDC_DOMAIN_TREE, (UINT)NM_DBLCLK};
    ::SendMessageW(w, WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
    if (::IsWindow(w) && ::IsWindowVisible(w)) ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDOK, picker.DoModal());
  EXPECT_EQ(CString(L"A.B.C"), picker.m_strPicked);
}

// Find Next and Find Previous walk the tree from the selected item (ids,
// letter case counting, no wrap); the show-text box labels items with
// their text. Cancel writes nothing.
TEST_F(SectionEditorsDesigner, DomainSearchAndLabels) {
  vqtest::MessageBoxAnswerer answerer(IDOK);
  const fs::path file = folder->path() / L"project" / L"domain.xml";
  const std::string before = shelltest::ReadBytes(file);
  std::vector<std::wstring> found;
  std::wstring labelA, labelAmount;
  ASSERT_TRUE(Edit(Branch(L"Domain"), L"Domain", [&](HWND dialog) {
    HWND tree = ::GetDlgItem(dialog, IDC_DOMAIN_TREE);
    auto text = [&](HTREEITEM i) { return fwtest::TreeViewText(tree, i); };
    TreeView_SelectItem(tree, TreeView_GetRoot(tree));
    ::SetDlgItemTextW(dialog, IDC_DOMAIN_FIND_TEXT, L"C");
    for (int i = 0; i < 3; ++i) {
      Click(dialog, IDC_DOMAIN_FIND_NEXT);
      found.push_back(text(TreeView_GetSelection(tree)));
    }
    Click(dialog, IDC_DOMAIN_FIND_PREVIOUS);
    found.push_back(text(TreeView_GetSelection(tree)));
    ::SetDlgItemTextW(dialog, IDC_DOMAIN_FIND_TEXT, L"zzz");
    Click(dialog, IDC_DOMAIN_FIND_NEXT);
    ::CheckDlgButton(dialog, IDC_DOMAIN_SHOW_TEXT, BST_CHECKED);
    Click(dialog, IDC_DOMAIN_SHOW_TEXT);
    for (HTREEITEM c = TreeView_GetChild(tree, TreeView_GetRoot(tree)); c; c = TreeView_GetNextSibling(tree, c)) {
      if (text(c).rfind(L"A(", 0) == 0) labelA = text(c);
      if (text(c).rfind(L"Amount", 0) == 0) labelAmount = text(c);
    }
    Click(dialog, IDCANCEL);
  }));
  EXPECT_EQ((std::vector<std::wstring>{L"Code", L"ShortCode", L"C", L"ShortCode"}), found);
  ASSERT_LE(1, answerer.Count());
  EXPECT_EQ(L"not found.", answerer.LastText());
  EXPECT_EQ(L"A()", labelA);
  EXPECT_EQ(L"Amount(Amount)", labelAmount);
  EXPECT_EQ(before, shelltest::ReadBytes(file));
}

// A project that names no domain file: OK asks for one, writes it with the
// new item and names it in a new "Domaininfo" of the Start XML.
TEST_F(SectionEditorsDesigner, AProjectWithoutADomainGetsItsFileAndDomaininfo) {
  Qz_DOMElement* connect = record->GetStartXml()->GetRootList().GetSafeItem(L"ConnectGroup");
  ASSERT_NE(nullptr, connect);
  ASSERT_EQ(1, connect->RemoveChild(connect->GetChildElement(L"Domaininfo")));
  vqtest::MessageBoxAnswerer answerer(IDOK);
  const fs::path chosen = folder->path() / L"project" / L"NewDomain";
  int items = -1;
  ASSERT_TRUE(Edit(Branch(L"Domain"), L"Domain", [&](HWND dialog) {
    HWND tree = ::GetDlgItem(dialog, IDC_DOMAIN_TREE);
    TreeView_SelectItem(tree, TreeView_GetRoot(tree));
    items = TreeView_GetCount(tree) - 1;
    Click(dialog, IDC_DOMAIN_ADD);
    vqtest::WindowQuery q;
    q.className = L"#32770";
    q.caption = L"Domain xml";
    vqtest::DialogDriver save(
        q,
        [&](HWND box) {
          HWND name = ::GetDlgItem(box, cmb13);
          if (!name) name = ::GetDlgItem(box, edt1);
          ::SetWindowTextW(name, chosen.wstring().c_str());
          ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(box, IDOK));
        },
        15000);
    Click(dialog, IDOK);
    EXPECT_TRUE(save.Driven());
  }));
  EXPECT_EQ(0, items) << "no domain file: an empty domain";
  const fs::path file = folder->path() / L"project" / L"NewDomain.xml";
  ASSERT_TRUE(fs::exists(file));
  const std::string domain = shelltest::ReadBytes(file);
  EXPECT_TRUE(Contains(domain, "<?xml version=\"1.0\"")) << domain;
  EXPECT_TRUE(Contains(domain, "<item id=\"Domain0\"/>")) << domain;
  const std::string saved = shelltest::ReadBytes(StartXml());
  const std::string info =
      "<Domaininfo Url=\"" + std::string(CStringA(file.wstring().c_str())) + "\" Ext=\"xml\" Version=\"1000\"/>";
  EXPECT_TRUE(Contains(saved, info)) << info << "\n" << saved;
}

// ----- external APIs -----

TEST_F(SectionEditorsDesigner, AnExternalApiIsAddedAndAnotherDeleted) {
  bool editsAgain = false;
  CString typedName;
  ASSERT_TRUE(Edit(Branch(L"EXTAPIS"), L"EXTAPIS", [&](HWND dialog) {
    QzGridWnd& grid = DialogOf<CDlgEditExtapis>(dialog)->m_grid;
    Click(dialog, IDC_EXTAPIS_ADD);
    // another row's name, in another case: the cell opens again
    ASSERT_NE(nullptr, grid.GetEditWnd());
    ::SetWindowTextW(grid.GetEditWnd()->m_hWnd, L"qzfixtureapi");
    grid.EndEditing(TRUE);
    vqtest::CallLater(200, [&, dialog] {
      QzGridWnd& g = DialogOf<CDlgEditExtapis>(dialog)->m_grid;
      editsAgain = g.IsEditing() != FALSE && g.GetFocusCell().row == g.GetRowCount() - 1;
      if (g.GetEditWnd()) ::SetWindowTextW(g.GetEditWnd()->m_hWnd, L"Extapi0");
      g.EndEditing(TRUE);
      typedName = g.GetCellText(g.GetRowCount() - 1, 0);
      Screenshot(dialog, L"extapis_editor.png");
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
  }));
  EXPECT_TRUE(editsAgain);
  EXPECT_EQ(CString(L"Extapi0"), typedName);
  std::string saved = shelltest::ReadBytes(StartXml());
  EXPECT_TRUE(Contains(saved, "<EXTAPI Name=\"Extapi0\" Version=\"1000\"/>")) << saved;
  EXPECT_TRUE(Has(Children(Branch(L"EXTAPIS")), L"Extapi0"));
  EXPECT_TRUE(Has(Children(Branch(L"EXTAPIS")), L"QzFixtureApi"));

  ASSERT_TRUE(Edit(Branch(L"EXTAPIS"), L"EXTAPIS", [&](HWND dialog) {
    QzGridWnd& grid = DialogOf<CDlgEditExtapis>(dialog)->m_grid;
    const int first = grid.GetFixedRowCount();
    EXPECT_EQ(CString(L"QzFixtureApi"), grid.GetCellText(first, 0));
    grid.SetSelectedRange(first, 1, first, 1);
    Click(dialog, IDC_EXTAPIS_DELETE);
    Click(dialog, IDOK);
  }));
  saved = shelltest::ReadBytes(StartXml());
  EXPECT_FALSE(Contains(saved, "QzFixtureApi")) << saved;
  EXPECT_TRUE(Contains(saved, "<EXTAPI Name=\"Extapi0\" Version=\"1000\"/>")) << saved;
  EXPECT_FALSE(Has(Children(Branch(L"EXTAPIS")), L"QzFixtureApi"));
}

// ----- user colours -----

TEST_F(SectionEditorsDesigner, OnlyTheUserColoursSetAreWritten) {
  ASSERT_TRUE(Edit(Branch(L"User Color"), L"Edit - User Colors", [&](HWND dialog) {
    CDlgEditUserColor* editor = DialogOf<CDlgEditUserColor>(dialog);
    EXPECT_EQ(GetColorValue(L"#FF8000"), editor->SlotItem(0)->GetCurrentColor());
    Click(dialog, IDC_USERCOLOR_DEFAULT);
    editor->SlotItem(0)->SetCurrentColor(RGB(1, 2, 3));
    editor->SlotItem(5)->SetCurrentColor(RGB(0, 0x80, 0x40));
    Screenshot(dialog, L"user_colors.png");
    Click(dialog, IDOK);
  }));
  const std::string saved = shelltest::ReadBytes(StartXml());
  const std::string expected = "<UserColor User0=\"" +
                               std::string(CStringA(GetRGBColorValue(RGB(1, 2, 3)).GetString())) + "\" User5=\"" +
                               std::string(CStringA(GetRGBColorValue(RGB(0, 0x80, 0x40)).GetString())) + "\"/>";
  EXPECT_TRUE(Contains(saved, expected)) << expected << "\n" << saved;
  EXPECT_EQ(RGB(0, 0x80, 0x40), record->m_pGlobal->GetUserColor(5));
  EXPECT_EQ(QZ_COLOR_DEFAULT, record->m_pGlobal->GetUserColor(1));
}

// Opening writes nothing into the document (a project without "UserColor"
// keeps none after Cancel), and Cancel after Set Default changes nothing.
TEST_F(SectionEditorsDesigner, CancelLeavesTheUserColoursAsTheyWere) {
  Qz_DOMElement* connect = record->GetStartXml()->GetRootList().GetSafeItem(L"ConnectGroup");
  ASSERT_NE(nullptr, connect);
  Qz_DOMElement kept(*connect->GetChildElement(L"UserColor"));
  ASSERT_EQ(1, connect->RemoveChild(connect->GetChildElement(L"UserColor")));
  const DWORD slot5 = record->m_pGlobal->GetUserColor(5);
  ASSERT_TRUE(Edit(Branch(L"User Color"), L"Edit - User Colors", [&](HWND dialog) {
    EXPECT_EQ(QZ_COLOR_DEFAULT, DialogOf<CDlgEditUserColor>(dialog)->SlotItem(0)->GetCurrentColor());
    Click(dialog, IDC_USERCOLOR_DEFAULT);
    Click(dialog, IDCANCEL);
  }));
  EXPECT_EQ(nullptr, connect->GetChildElement(L"UserColor"));
  EXPECT_EQ(slot5, record->m_pGlobal->GetUserColor(5));
  connect->AddChildElement(kept);
}

// The project opened again from its files shows what the editors wrote
// (the suite's earlier tests made these changes).
TEST_F(SectionEditorsDesigner, TheChangesSurviveAReopen) {
  g_pMainFrame->GetProjectBar().CloseProject();
  fwtest::OpenProject(StartXml(), L"SectionsFixtureAgain", &record);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(Has(Children(Branch(L"Global Variables")), L"Global0"));
  EXPECT_GE(record->m_pGlobal->GetShareVarList()->FindId(L"Global0"), 0);
  const std::vector<std::wstring> forms = Children(fwtest::FindChild(Global(), Branch(L"MDI info."), L"Forms"));
  EXPECT_TRUE(Has(forms, L"MDIForm1") && Has(forms, L"MDIForm2") && Has(forms, L"mdiform0"));
  EXPECT_TRUE(Has(Children(Branch(L"Frames")), L"dockBar0"));
  EXPECT_TRUE(Has(Children(Branch(L"EXTAPIS")), L"Extapi0"));
  EXPECT_FALSE(Has(Children(Branch(L"EXTAPIS")), L"QzFixtureApi"));
  EXPECT_EQ(RGB(0, 0x80, 0x40), record->m_pGlobal->GetUserColor(5));
  EXPECT_EQ(QZ_COLOR_DEFAULT, record->m_pGlobal->GetUserColor(1));
  EXPECT_NE(nullptr, record->m_pGlobal->GetDomainElement(L"Domain0")) << "the domain file the project now names";
}

// A domain file that is not XML: the tree shows the root alone, nothing
// can be added, and OK neither writes the file nor takes the domain away
// from the runtime.
TEST_F(SectionEditorsDesigner, ADomainFileThatIsNotXmlIsLeftAlone) {
  const fs::path file = folder->path() / L"project" / L"NewDomain.xml";
  ASSERT_TRUE(fs::exists(file));
  const std::string broken = "<domain><item id=\"Domain0\"></domain>";
  shelltest::WriteBytes(file, broken);
  ASSERT_NE(nullptr, record->m_pGlobal->GetDomainElement(L"Domain0"));
  vqtest::MessageBoxAnswerer answerer(IDOK);
  int items = -1;
  bool addOn = true;
  ASSERT_TRUE(Edit(Branch(L"Domain"), L"Domain", [&](HWND dialog) {
    HWND tree = ::GetDlgItem(dialog, IDC_DOMAIN_TREE);
    items = TreeView_GetCount(tree);
    addOn = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_DOMAIN_ADD)) != FALSE;
    Click(dialog, IDC_DOMAIN_ADD);
    Click(dialog, IDOK);
  }));
  EXPECT_EQ(1, items);
  EXPECT_FALSE(addOn);
  EXPECT_EQ(broken, shelltest::ReadBytes(file));
  EXPECT_NE(nullptr, record->m_pGlobal->GetDomainElement(L"Domain0")) << "the runtime keeps its domain";
}


// ----- on a fresh copy of the project -----

// The suite's earlier tests changed the first copy: the project is opened
// again from a new copy of the fixture.
void OpenFreshCopy(const fs::path& fixture, const fs::path& copy, ProjectRecord** opened) {
  g_pMainFrame->GetProjectBar().CloseProject();
  fs::copy(fixture, copy, fs::copy_options::recursive);
  fwtest::OpenProject(copy / L"start.xml", L"SectionsFresh", opened);
  // the sizes the project list would hold for it, as its Start XML has them
  if (ProjectRecord* r = *opened) {
    r->m_nWidth = r->m_nWorkWidth = 800;
    r->m_nHeight = 600;
    r->m_nWorkHeight = 543;
  }
}

// The lines of after that are not in before (empty when none).
std::string NewLines(const std::string& before, const std::string& after) {
  std::string added;
  size_t at = 0;
  while (at < after.size()) {
    size_t end = after.find('\n', at);
    if (end == std::string::npos) end = after.size();
    const std::string line = after.substr(at, end - at);
    if (before.find(line) == std::string::npos) added += line + "\n";
    at = end + 1;
  }
  return added;
}

// Each editor opened and left with OK, nothing changed: the Start XML and
// the domain file stay byte for byte.
TEST_F(SectionEditorsDesigner, OkWithoutChangesLeavesTheFilesAsTheyWere) {
  const fs::path copy = folder->path() / L"fresh";
  OpenFreshCopy(fixture, copy, &record);
  ASSERT_FALSE(HasFatalFailure());
  vqtest::MessageBoxAnswerer answerer(IDOK);
  const std::string start = shelltest::ReadBytes(copy / L"start.xml");
  const std::string domain = shelltest::ReadBytes(copy / L"domain.xml");
  const struct {
    const wchar_t* branch;
    const wchar_t* caption;
  } editors[] = {
      {L"Global Variables", L"Edit Variable"}, {L"MDI info.", L"MDI"},    {L"Frames", L"Frames"},
      {L"EXTAPIS", L"EXTAPIS"},                {L"User Color", L"Edit - User Colors"}, {L"Domain", L"Domain"},
  };
  for (const auto& e : editors) {
    EXPECT_TRUE(Edit(Branch(e.branch), e.caption, [&](HWND dialog) { Click(dialog, IDOK); }))
        << CStringA(e.branch).GetString();
    const std::string now = shelltest::ReadBytes(copy / L"start.xml");
    EXPECT_EQ("", NewLines(start, now)) << CStringA(e.branch).GetString();
    EXPECT_EQ(start.size(), now.size()) << CStringA(e.branch).GetString();
  }
  EXPECT_EQ(domain, shelltest::ReadBytes(copy / L"domain.xml"));
}

// A form renamed in the grid and then deleted is gone from the file, under
// neither its old nor its new name.
TEST_F(SectionEditorsDesigner, AFormRenamedAndDeletedIsGone) {
  const fs::path copy = folder->path() / L"fresh_mdi";
  OpenFreshCopy(fixture, copy, &record);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Edit(Branch(L"MDI info."), L"MDI", [&](HWND dialog) {
    CDlgEditMdi* editor = DialogOf<CDlgEditMdi>(dialog);
    HWND tree = ::GetDlgItem(dialog, IDC_MDI_TREE);
    HTREEITEM forms = TreeView_GetChild(tree, TreeView_GetRoot(tree));
    HTREEITEM main = TreeView_GetChild(tree, forms);
    ASSERT_NE(nullptr, main);
    TreeView_SelectItem(tree, main);
    editor->RowItem(L"ID")->OnValueChanged(L"renamed");
    Click(dialog, IDC_MDI_DELETE);
    Click(dialog, IDOK);
  }));
  const std::string saved = shelltest::ReadBytes(copy / L"start.xml");
  EXPECT_FALSE(Contains(saved, "Main::main\"/>")) << saved;
  EXPECT_FALSE(Contains(saved, "renamed")) << saved;
  EXPECT_FALSE(Has(Children(fwtest::FindChild(Global(), Branch(L"MDI info."), L"Forms")), L"main"));
}

// A domain file that may not be written (read-only, as one not checked out
// is) or that cannot be read when the editor opens is never written over.
TEST_F(SectionEditorsDesigner, ADomainFileThatIsReadOnlyOrUnreadableIsNotWrittenOver) {
  const fs::path copy = folder->path() / L"fresh_domain";
  OpenFreshCopy(fixture, copy, &record);
  ASSERT_FALSE(HasFatalFailure());
  const fs::path file = copy / L"domain.xml";
  const std::string before = shelltest::ReadBytes(file);
  vqtest::MessageBoxAnswerer answerer(IDOK);
  auto addAndOk = [&](bool* stayed) {
    return Edit(Branch(L"Domain"), L"Domain", [&](HWND dialog) {
      HWND tree = ::GetDlgItem(dialog, IDC_DOMAIN_TREE);
      TreeView_SelectItem(tree, TreeView_GetRoot(tree));
      Click(dialog, IDC_DOMAIN_ADD);
      Click(dialog, IDOK);
      *stayed = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
      if (*stayed) Click(dialog, IDCANCEL);
    });
  };
  ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  bool stayed = false;
  EXPECT_TRUE(addAndOk(&stayed));
  ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(stayed) << "a failed write keeps the dialog open";
  ASSERT_LE(1, answerer.Count());
  EXPECT_NE(std::wstring::npos, answerer.LastText().find(L"cannot be written")) << answerer.LastText();
  EXPECT_EQ(before, shelltest::ReadBytes(file));

  // held by another program while the editor reads it, free again at OK
  HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  bool added = true;
  EXPECT_TRUE(Edit(Branch(L"Domain"), L"Domain", [&](HWND dialog) {
    ::CloseHandle(held);
    HWND tree = ::GetDlgItem(dialog, IDC_DOMAIN_TREE);
    TreeView_SelectItem(tree, TreeView_GetRoot(tree));
    added = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_DOMAIN_ADD)) != FALSE;
    Click(dialog, IDC_DOMAIN_ADD);
    Click(dialog, IDOK);
    if (::IsWindow(dialog) && ::IsWindowVisible(dialog)) Click(dialog, IDCANCEL);
  }));
  EXPECT_FALSE(added);
  EXPECT_NE(std::wstring::npos, answerer.LastText().find(L"The domain file cannot be read")) << answerer.LastText();
  EXPECT_EQ(before, shelltest::ReadBytes(file));
}


// A name of another row typed into a new row and OK pressed at once: the
// dialog stays open with the cell editing again, and nothing is written.
TEST_F(SectionEditorsDesigner, AnExternalApiNameTakenAtOkKeepsTheDialogOpen) {
  const fs::path copy = folder->path() / L"fresh_extapis";
  OpenFreshCopy(fixture, copy, &record);
  ASSERT_FALSE(HasFatalFailure());
  const std::string before = shelltest::ReadBytes(copy / L"start.xml");
  bool stayed = false, editsAgain = false;
  ASSERT_TRUE(Edit(Branch(L"EXTAPIS"), L"EXTAPIS", [&](HWND dialog) {
    QzGridWnd& grid = DialogOf<CDlgEditExtapis>(dialog)->m_grid;
    Click(dialog, IDC_EXTAPIS_ADD);
    ASSERT_NE(nullptr, grid.GetEditWnd());
    ::SetWindowTextW(grid.GetEditWnd()->m_hWnd, L"QZFIXTUREAPI");
    Click(dialog, IDOK);
    stayed = ::IsWindowVisible(dialog) != FALSE;
    vqtest::CallLater(200, [&, dialog] {
      QzGridWnd& g = DialogOf<CDlgEditExtapis>(dialog)->m_grid;
      editsAgain = g.IsEditing() != FALSE && g.GetFocusCell().row == g.GetRowCount() - 1;
      ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
  }));
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(editsAgain);
  EXPECT_EQ(before, shelltest::ReadBytes(copy / L"start.xml"));
}


// The property grid shows the node just selected: what is on the screen
// after a change of node is what a full repaint draws.
TEST_F(SectionEditorsDesigner, TheGridShowsTheSelectedNode) {
  const fs::path copy = folder->path() / L"fresh_paint";
  OpenFreshCopy(fixture, copy, &record);
  ASSERT_FALSE(HasFatalFailure());
  auto shown = [](HWND grid) {
    RECT r;
    ::GetWindowRect(grid, &r);
    return vqtest::GrabScreen(r).pixels;
  };
  // each node in turn: the screen before and after a forced repaint
  auto check = [&](HWND dialog, HWND tree, int gridId, const char* what) {
    HWND grid = ::GetDlgItem(dialog, gridId);
    ::SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    std::vector<HTREEITEM> items;
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM i) {
      for (; i; i = TreeView_GetNextSibling(tree, i)) {
        items.push_back(i);
        walk(TreeView_GetChild(tree, i));
      }
    };
    walk(TreeView_GetRoot(tree));
    ASSERT_LE(2u, items.size()) << what;
    for (size_t n = 0; n < items.size(); ++n) {
      TreeView_SelectItem(tree, items[n]);
      vqtest::PumpFor(150);
      const std::vector<unsigned> before = shown(grid);
      ::RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      vqtest::PumpFor(150);
      EXPECT_TRUE(before == shown(grid)) << what << ": node " << n;
    }
  };
  ASSERT_TRUE(Edit(Branch(L"MDI info."), L"MDI", [&](HWND dialog) {
    check(dialog, ::GetDlgItem(dialog, IDC_MDI_TREE), IDC_MDI_GRID, "MDI");
    Click(dialog, IDCANCEL);
  }));
  ASSERT_TRUE(Edit(Branch(L"Frames"), L"Frames", [&](HWND dialog) {
    check(dialog, ::GetDlgItem(dialog, IDC_MDI_TREE), IDC_MDI_GRID, "Frames");
    Click(dialog, IDCANCEL);
  }));
  ASSERT_TRUE(Edit(Branch(L"Domain"), L"Domain", [&](HWND dialog) {
    check(dialog, ::GetDlgItem(dialog, IDC_DOMAIN_TREE), IDC_DOMAIN_GRID, "Domain");
    Click(dialog, IDCANCEL);
  }));
}

}  // namespace
