// The protocol editor in the designer on a copy of the fixture project,
// opened by the explorer's Edit on the Data tree's Protocols branch: the
// component folder's modules are tried only after the user agreed (the
// module-reading daemon is not beside this test program), the fake
// adaptors "QzHttpAdp320u.dll" (from the program folder) and
// "VaZadoDUDiz320u.dll" are found, a component module is not; a protocol
// named with its version finds its adaptor by prefix; the driver pair is
// kept in step; a taken ID is refused; showing a protocol writes nothing,
// so the saved Start XML changes only where the user edited it.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <commctrl.h>
#include <tk/propgrid.h>

#include <algorithm>
#include <filesystem>

#include "CDlgNewProtocol.h"
#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdExplorerItems.h"
#include "NxdProject.h"
#include "NxdProtocolEditor.h"
#include "NxdTreeView.h"
#include "designer_dialog_test_util.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

const char kHttpLine[] =
    "<Protocol Id=\"http\" Name=\"QzHttpAdp320U\" Version=\"1000\" Timeout=\"30\" Retry=\"2\" OnError=\"Http_OnError\"/>";

void Click(HWND dialog, int id) {
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, id));
  vqtest::PumpFor(30);
}

std::wstring Rows(HWND dialog) {
  HWND list = ::GetDlgItem(dialog, IDC_PROTOCOL_LIST);
  std::wstring rows;
  for (int i = 0; i < ListView_GetItemCount(list); ++i) {
    wchar_t id[80] = {}, name[80] = {};
    ListView_GetItemText(list, i, 0, id, 80);
    ListView_GetItemText(list, i, 1, name, 80);
    rows += (i ? L"," : L"") + std::wstring(id) + L"=" + name;
  }
  return rows;
}

std::wstring Value(CDlgNewProtocol* dialog, LPCWSTR caption) {
  CXTPPropertyGridItem* item = dialog->GridItem(caption);
  return item ? std::wstring((LPCWSTR)item->GetValue()) : L"<none>";
}

class ProtocolEditorDesigner : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_protocols");
    modeltest::CopyFixture(folder->path() / L"project");
    designertest::CopyProtocolAdaptors(folder->path());
    fs::copy_file(fs::current_path() / L"tests" / L"frame_modules" / L"BetaView320U.dll",
                  folder->path() / L"components" / L"BetaView320U.dll");
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"ProtocolFixture", &record);
    // the project's description file goes into this suite's folder
    if (record) record->m_strFolder = (folder->path() / L"project").wstring().c_str();
  }
  static void TearDownTestSuite() {
    if (g_pMainFrame) g_pMainFrame->GetProjectBar().CloseProject();
    NxdProtocolModuleCache().clear();
    delete folder;
    folder = nullptr;
  }
  static fs::path StartXml() { return folder->path() / L"project" / L"start.xml"; }
  static CNxdTreeView* Data() { return g_pMainFrame->GetProjectBar().GetDataTree(); }
  static std::wstring Branch() { return designertest::ProtocolBranch(); }

  // The explorer's Edit on the Protocols branch, the dialog driven by step,
  // with the program and component folders of this suite.
  static bool Edit(const std::function<void(HWND, CDlgNewProtocol*)>& step) {
    CBarProject& bar = g_pMainFrame->GetProjectBar();
    bar.TabControl().SetCurSel(kTreeData);
    HTREEITEM protocols = Data()->FindItem(TVI_ROOT, kExpProtocols, nullptr, FALSE);
    EXPECT_NE(nullptr, protocols);
    if (!protocols) return false;
    Data()->GetTreeCtrl().SelectItem(protocols);
    std::wstring program = theApp.m_programFolder, components = theApp.m_componentFolder;
    theApp.m_programFolder = (folder->path() / L"program").wstring();
    theApp.m_componentFolder = (folder->path() / L"components").wstring();
    vqtest::WindowQuery q;
    q.className = L"#32770";
    q.caption = L"Protocols";
    vqtest::DialogDriver driver(q, [&](HWND dialog) {
      step(dialog, static_cast<CDlgNewProtocol*>(CWnd::FromHandlePermanent(dialog)));
    }, 40000);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_NXD_EDIT_ITEM);
    vqtest::PumpFor(100);
    theApp.m_programFolder = program;
    theApp.m_componentFolder = components;
    bar.TabControl().SetCurSel(kTreeApplications);
    return driver.Driven() && !driver.TimedOut();
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
};
shelltest::TempFolder* ProtocolEditorDesigner::folder = nullptr;
ProjectRecord* ProtocolEditorDesigner::record = nullptr;

TEST_F(ProtocolEditorDesigner, AdaptorsFoundAndOnlyEditsSaved) {
  const std::string before = shelltest::ReadBytes(StartXml());
  ASSERT_NE(std::string::npos, before.find(kHttpLine));
  ASSERT_TRUE(NxdProtocolModuleCache().empty());
  std::wstring rows, httpTimeout, httpSecret, names, added, dbVersion, driverName, idAfterTaken, refusal;
  BOOL idReadOnly = FALSE, deleteEnabled = TRUE;
  vqtest::MessageBoxAnswerer yes(IDYES);
  ASSERT_TRUE(Edit([&](HWND dialog, CDlgNewProtocol* editor) {
    ASSERT_NE(nullptr, editor);
    rows = Rows(dialog);
    httpTimeout = Value(editor, L"Timeout");
    httpSecret = Value(editor, L"Secret");
    idReadOnly = editor->GridItem(L"Id")->GetReadOnly();
    deleteEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_PROTOCOL_DELETE));
    for (int i = 0; i < editor->GetAdaptors().Count(); ++i)
      names += (i ? L"," : L"") + editor->GetAdaptors().NameAt(i);
    Click(dialog, IDC_PROTOCOL_ADD);
    added = Rows(dialog) + L" @" + std::to_wstring(editor->GetSelectedRow());
    editor->GridItem(L"Name")->OnValueChanged(L"VaZadoDUDiz320");
    vqtest::PumpFor(30);
    dbVersion = Value(editor, L"Driver_Ver");
    editor->GridItem(L"Driver_ID")->OnValueChanged(L"ODBC");
    driverName = Value(editor, L"Driver_Name");
    int answered = yes.Count();
    editor->GridItem(L"Id")->OnValueChanged(L"HTTP");
    yes.WaitForCount(answered + 1);
    refusal = yes.LastText();
    idAfterTaken = Value(editor, L"Id");
    vqtest::PumpFor(200);
    fs::create_directories(fs::current_path().parent_path() / L"screens");
    vqtest::CaptureWindowPng(dialog, (fs::current_path().parent_path() / L"screens" / L"protocol_editor.png").wstring());
    Click(dialog, IDOK);
  }));
  ASSERT_GE(yes.Count(), 2);
  EXPECT_NE(std::wstring::npos, yes.Answered()[0].text.find(L"could not be read in a process of their own"))
      << yes.Answered()[0].text;
  EXPECT_EQ(L"http=QzHttpAdp", rows) << "a row names its module as the module list does";
  EXPECT_EQ(L"30", httpTimeout);
  EXPECT_EQ(L"<none>", httpSecret) << "hidden properties are not listed";
  EXPECT_TRUE(idReadOnly);
  EXPECT_FALSE(deleteEnabled) << "a built-in protocol";
  EXPECT_EQ(L"QzHttpAdp,VaZadoDUDiz", names) << "the component module is not an adaptor";
  EXPECT_EQ(L"http=QzHttpAdp,HttpAdp0=QzHttpAdp @1", added);
  EXPECT_EQ(L"10000", dbVersion);
  EXPECT_EQ(L"KestruneOdbc", driverName);
  EXPECT_EQ(L"The protocol ID \"HTTP\" is already used.", refusal);
  EXPECT_EQ(L"HttpAdp0", idAfterTaken);

  const std::string after = shelltest::ReadBytes(StartXml());
  const std::string added_line =
      "<Protocol Id=\"HttpAdp0\" Name=\"VaZadoDUDiz320\" Version=\"1000\" Driver_ID=\"ODBC\" Driver_Name=\"KestruneOdbc\"/>";
  ASSERT_NE(std::string::npos, after.find(added_line)) << after;
  // the section as it was, with the new protocol after it and nothing else
  // (the Start XML's writer ends lines in CR LF)
  auto section = [](std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    size_t from = text.find("<Protocols>"), to = text.find("</Protocols>");
    return from == std::string::npos || to == std::string::npos ? std::string() : text.substr(from, to - from);
  };
  EXPECT_EQ(section(before) + "\t" + added_line + "\n\t", section(after));
  EXPECT_EQ(std::string::npos, after.find("Driver_Ver")) << "shown defaults are not written";
  EXPECT_EQ(L"http,HttpAdp0", Branch());
  EXPECT_EQ((std::vector<std::wstring>{L"QzHttpAdp320u.dll", L"VaZadoDUDiz320u.dll"}), NxdProtocolModuleCache());
  EXPECT_TRUE(fs::exists(folder->path() / L"program" / L"nxd_dbadaptor.xml"));
}

TEST_F(ProtocolEditorDesigner, CancelWritesNothing) {
  const std::string before = shelltest::ReadBytes(StartXml());
  std::wstring rows;
  vqtest::MessageBoxAnswerer none(IDNO);
  ASSERT_TRUE(Edit([&](HWND dialog, CDlgNewProtocol* editor) {
    Click(dialog, IDC_PROTOCOL_ADD);
    Click(dialog, IDC_PROTOCOL_DELETE);
    rows = Rows(dialog);
    Click(dialog, IDCANCEL);
  }));
  EXPECT_EQ(0, none.Count()) << "the adaptors found before are used again";
  EXPECT_EQ(L"http=QzHttpAdp,HttpAdp0=VaZadoDUDiz", rows);
  EXPECT_EQ(before, shelltest::ReadBytes(StartXml()));
}

// A Start XML that cannot be saved: the message, the dialog stays, the
// document keeps its Protocols section as it was and the explorer's group
// records still point into it.
TEST_F(ProtocolEditorDesigner, AFailedSaveKeepsTheSectionAndTheDocument) {
  ASSERT_EQ(L"", fwtest::GroupsOutsideTheDocument(record));
  vqtest::MessageBoxAnswerer answerer(IDOK);
  std::wstring onError;
  bool stayed = false;
  ASSERT_TRUE(Edit([&](HWND dialog, CDlgNewProtocol* editor) {
    onError = Value(editor, L"OnError");
    if (CXTPPropertyGridItem* item = editor->GridItem(L"OnError")) item->OnValueChanged(L"E");
    {
      // another program's view of the file: the shorter document cannot be written
      shelltest::MappedView view(StartXml());
      EXPECT_TRUE(view.ok());
      Click(dialog, IDOK);
    }
    stayed = ::IsWindowVisible(dialog) != FALSE;
    Click(dialog, IDCANCEL);
  }));
  EXPECT_EQ(L"Http_OnError", onError);
  EXPECT_TRUE(stayed);
  ASSERT_LE(1, answerer.Count());
  EXPECT_NE(std::wstring::npos, answerer.LastText().find(L"The Start XML cannot be saved")) << answerer.LastText();
  EXPECT_EQ(L"", fwtest::GroupsOutsideTheDocument(record));
  Qz_DOMElement* connect = record->GetStartXml()->GetRootList().GetSafeItem(L"ConnectGroup");
  ASSERT_NE(nullptr, connect);
  Qz_DOMElement* protocols = connect->GetChildElement(L"Protocols");
  ASSERT_NE(nullptr, protocols);
  ASSERT_NE(nullptr, protocols->GetChildElement(L"Protocol"));
  EXPECT_STREQ(L"Http_OnError", protocols->GetChildElement(L"Protocol")->GetAttrStr(L"OnError"));
}

}  // namespace

namespace {

void SelectProtocolRow(HWND dialog, int row) {
  HWND list = ::GetDlgItem(dialog, IDC_PROTOCOL_LIST);
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  vqtest::PumpFor(30);
}

std::wstring DescriptionColumn(HWND dialog, int row) {
  wchar_t text[200] = {};
  ListView_GetItemText(::GetDlgItem(dialog, IDC_PROTOCOL_LIST), row, 2, text, 200);
  return text;
}

// The file's last write time in the system's own steps (100 ns), 0 without it.
ULONGLONG WriteTime(const fs::path& file) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return 0;
  return ((ULONGLONG)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// An edit of a grid item as the grid reports it; false without the item.
bool EditItem(CDlgNewProtocol* editor, LPCWSTR caption, LPCWSTR value) {
  CXTPPropertyGridItem* item = editor ? editor->GridItem(caption) : nullptr;
  if (!item) return false;
  item->OnValueChanged(value);
  vqtest::PumpFor(30);
  return true;
}

}  // namespace

// A protocol's description goes into the project's description file under
// its ID, never into the Start XML; it comes back in the list and the grid;
// an emptied one is stored emptied; an OK without a description edit leaves
// the file as it is, and so does Cancel after an edit.
TEST_F(ProtocolEditorDesigner, DescriptionsKeptInTheProjectStore) {
  vqtest::MessageBoxAnswerer none(IDNO);
  std::wstring before, item;
  ASSERT_TRUE(Edit([&](HWND dialog, CDlgNewProtocol* editor) {
    SelectProtocolRow(dialog, 1);
    before = DescriptionColumn(dialog, 1);
    item = Value(editor, L"Description");
    EXPECT_TRUE(EditItem(editor, L"Description", L"Local orders database"));
    Click(dialog, IDOK);
  }));
  EXPECT_EQ(L"", before);
  EXPECT_EQ(L"", item) << "the item is there, empty";
  const fs::path file = (LPCWSTR)g_pMainFrame->GetDescriptions().GetPath();
  ASSERT_FALSE(file.empty());
  const std::string stored = shelltest::ReadBytes(file);
  EXPECT_NE(std::string::npos, stored.find("Name=\"HttpAdp0\"")) << stored;
  EXPECT_NE(std::string::npos, stored.find("Local orders database")) << stored;
  EXPECT_EQ(std::string::npos, shelltest::ReadBytes(StartXml()).find("Local orders")) << "not in the Start XML";

  // shown again; an OK without a description edit writes nothing (the file
  // is not even written again); a Cancel after an edit neither
  const ULONGLONG written = WriteTime(file);
  std::wstring column, shown;
  ASSERT_TRUE(Edit([&](HWND dialog, CDlgNewProtocol* editor) {
    column = DescriptionColumn(dialog, 1);
    SelectProtocolRow(dialog, 1);
    shown = Value(editor, L"Description");
    Click(dialog, IDOK);
  }));
  EXPECT_EQ(L"Local orders database", column);
  EXPECT_EQ(L"Local orders database", shown);
  EXPECT_EQ(stored, shelltest::ReadBytes(file));
  EXPECT_EQ(written, WriteTime(file)) << "not written again";
  ASSERT_TRUE(Edit([&](HWND dialog, CDlgNewProtocol* editor) {
    SelectProtocolRow(dialog, 1);
    EXPECT_TRUE(EditItem(editor, L"Description", L"Other"));
    Click(dialog, IDCANCEL);
  }));
  EXPECT_EQ(stored, shelltest::ReadBytes(file));
  EXPECT_EQ(written, WriteTime(file));

  // emptied: the row and the store follow
  std::wstring emptied;
  ASSERT_TRUE(Edit([&](HWND dialog, CDlgNewProtocol* editor) {
    SelectProtocolRow(dialog, 1);
    EXPECT_TRUE(EditItem(editor, L"Description", L""));
    emptied = DescriptionColumn(dialog, 1);
    Click(dialog, IDOK);
  }));
  EXPECT_EQ(L"", emptied);
  EXPECT_EQ(std::string::npos, shelltest::ReadBytes(file).find("Local orders"));
  CString text = L"?";
  g_pMainFrame->GetDescriptions().GetProtocolDescription(L"HttpAdp0", text);
  EXPECT_EQ(L"", std::wstring((LPCWSTR)text));
  EXPECT_EQ(0, none.Count());
}

// A description file that cannot be written after the Start XML was
// saved: the message says so, the dialog stays with the text, and the next
// OK writes it once the file can be written again.
TEST_F(ProtocolEditorDesigner, AFailedDescriptionWriteKeepsTheDialogForAnotherTry) {
  const std::wstring longText = L"A long description of the local orders database adaptor";
  {
    vqtest::MessageBoxAnswerer none(IDNO);
    ASSERT_TRUE(Edit([&](HWND dialog, CDlgNewProtocol* editor) {
      SelectProtocolRow(dialog, 1);
      EXPECT_TRUE(EditItem(editor, L"Description", longText.c_str()));
      Click(dialog, IDOK);
    }));
    EXPECT_EQ(0, none.Count());
  }
  const fs::path file = (LPCWSTR)g_pMainFrame->GetDescriptions().GetPath();
  ASSERT_NE(std::string::npos, shelltest::ReadBytes(file).find("orders database adaptor"));
  vqtest::MessageBoxAnswerer answerer(IDOK);
  bool stayed = false;
  std::wstring column;
  ASSERT_TRUE(Edit([&](HWND dialog, CDlgNewProtocol* editor) {
    SelectProtocolRow(dialog, 1);
    EXPECT_TRUE(EditItem(editor, L"Description", L"Short"));
    {
      // another program's view of the file: the shorter document cannot be written
      shelltest::MappedView view(file);
      EXPECT_TRUE(view.ok());
      Click(dialog, IDOK);
    }
    stayed = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
    column = DescriptionColumn(dialog, 1);
    Click(dialog, IDOK);  // the file can be written again: this one closes
  }));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(L"Short", column);
  ASSERT_EQ(1, answerer.Count());
  EXPECT_NE(std::wstring::npos, answerer.LastText().find(L"descriptions could not be written")) << answerer.LastText();
  const std::string stored = shelltest::ReadBytes(file);
  EXPECT_EQ(std::string::npos, stored.find("orders database adaptor")) << stored;
  EXPECT_NE(std::string::npos, stored.find("Short")) << stored;
}

namespace {

RECT ChildRect(HWND dialog, int id) {
  RECT r = {};
  ::GetWindowRect(::GetDlgItem(dialog, id), &r);
  ::MapWindowPoints(nullptr, dialog, (POINT*)&r, 2);
  return r;
}

}  // namespace

// The Add and Delete buttons show the designer's icons and have their tool
// tips; the splitter between list and grid moves both, and after a drag the
// dialog's resizing keeps them where the drag put them.
TEST_F(ProtocolEditorDesigner, SplitterIconsAndButtonTips) {
  vqtest::MessageBoxAnswerer none(IDNO);
  bool addIcon = false, deleteIcon = false;
  std::vector<std::wstring> tips;
  RECT list0 = {}, grid0 = {}, list1 = {}, grid1 = {}, list2 = {}, grid2 = {};
  bool splitter = false;
  ASSERT_TRUE(Edit([&](HWND dialog, CDlgNewProtocol*) {
    addIcon = shelltest::ShowsIcon(dialog, IDC_PROTOCOL_ADD);
    deleteIcon = shelltest::ShowsIcon(dialog, IDC_PROTOCOL_DELETE);
    tips = shelltest::ButtonTips(dialog);
    HWND bar = ::GetDlgItem(dialog, IDC_PROTOCOL_SPLITTER);
    splitter = bar != nullptr;
    if (!bar) {
      Click(dialog, IDCANCEL);
      return;
    }
    list0 = ChildRect(dialog, IDC_PROTOCOL_LIST);
    grid0 = ChildRect(dialog, IDC_PROTOCOL_GRID);
    ::SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 5));
    ::SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 5));
    ::SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 5));
    ::SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(40, 5));
    vqtest::PumpFor(50);
    list1 = ChildRect(dialog, IDC_PROTOCOL_LIST);
    grid1 = ChildRect(dialog, IDC_PROTOCOL_GRID);
    RECT window = {};
    ::GetWindowRect(dialog, &window);
    ::SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + 100, window.bottom - window.top,
                   SWP_NOMOVE | SWP_NOZORDER);
    vqtest::PumpFor(50);
    list2 = ChildRect(dialog, IDC_PROTOCOL_LIST);
    grid2 = ChildRect(dialog, IDC_PROTOCOL_GRID);
    Click(dialog, IDCANCEL);
  }));
  EXPECT_TRUE(addIcon);
  EXPECT_TRUE(deleteIcon);
  EXPECT_EQ((std::vector<std::wstring>{L"Add a new Protocol", L"Delete the selection"}), tips);
  ASSERT_TRUE(splitter);
  EXPECT_GE(grid0.left, list0.right) << "the grid lies right of the list";
  EXPECT_NEAR(list0.right + 40, list1.right, 4) << "the drag widened the list";
  EXPECT_NEAR(grid0.left + 40, grid1.left, 4) << "and narrowed the grid";
  EXPECT_EQ(grid0.right, grid1.right);
  EXPECT_EQ(list1.right, list2.right) << "the resize keeps the dragged width";
  EXPECT_EQ(grid1.left, grid2.left);
  EXPECT_EQ(grid1.right + 100, grid2.right);
  EXPECT_EQ(0, none.Count());
}
