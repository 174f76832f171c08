// The add-component dialog: controls of the component category "Control"
// as the registry of the Wine prefix holds them (the project's own test
// control and classes registered by the test), server paths and ProgIDs,
// ID proposals, component modules of a folder, the entry written for a
// result, and the dialog driven from inside its modal loop.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <commctrl.h>
#include <qz/QzXml.h>

#include <filesystem>

#include "CDlgComponentAdd.h"
#include "CIconDialog.h"
#include "NxdComponentAdd.h"
#include "NxdComponentImages.h"
#include "shell_test_util.h"
#include "testctl_ids.h"

namespace fs = std::filesystem;
namespace add = NxdComponentAdd;

namespace {

// A class counts as a control when this subkey exists beneath its CLSID key. The key's presence is
// the mark, so FakeClasses creates it without a value.
const wchar_t kControlCat[] = L"Implemented Categories\\{40FC6ED4-2438-11CF-A3DB-080036F12502}";

// Creates the key below HKEY_CLASSES_ROOT together with missing parents, then writes one string
// value. A null value leaves just the key, and a null name addresses the key's default value. When
// the key can't be created, ASSERT_EQ marks the test failed and returns from this helper alone, so
// the caller goes on with its next value.
void SetValue(const std::wstring& key, LPCWSTR name, LPCWSTR value, DWORD type = REG_SZ) {
  HKEY h = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr));
  // The registry wants the size in bytes with the terminating zero included: "ab" is (2 + 1) * 2 =
  // 6 bytes.
  if (value) ::RegSetValueExW(h, name, 0, type, (const BYTE*)value, (DWORD)((wcslen(value) + 1) * sizeof(wchar_t)));
  ::RegCloseKey(h);
}

CLSID Clsid(LPCWSTR text) {
  CLSID c = {};
  ::CLSIDFromString(text, &c);
  return c;
}

// Classes of the test, registered while it runs.
struct FakeClasses {
  // One row describes one shape of registration, so the tests can tell apart a missing name, a
  // missing server and the different kinds of ProgID. The expected results in the tests below are
  // tied to these rows by their CLSID text; changing a row means changing those too.
  struct Class {
    const wchar_t* clsid;
    const wchar_t* name;  // null: no user type name
    const wchar_t* server;
    const wchar_t* value;
    DWORD type;
    const wchar_t* versionIndependent;  // null: no key
    const wchar_t* progId;              // null: no key
  };
  // Constructor and destructor both walk this one table, so what is registered is also what gets
  // removed. The row count comes back through n and follows the table when rows are added.
  static const Class* All(int* n) {
    static const Class classes[] = {
        {L"{5A1F0001-0000-4000-8000-00000000A001}", L"Fake Local Control", L"LocalServer32", L"C:\\fake\\local.exe",
         REG_SZ, nullptr, nullptr},
        {L"{5A1F0001-0000-4000-8000-00000000A002}", L"Acme-Grid.Control 2.0", L"InprocServer32",
         L"%SystemRoot%\\fake_grid.dll", REG_EXPAND_SZ, L"", nullptr},
        {L"{5A1F0001-0000-4000-8000-00000000A003}", L"Calendar Control 8.0", L"InprocHandler32", L"C:\\fake\\cal.dll",
         REG_SZ, nullptr, L"Fake.Calendar.8"},
        {L"{5A1F0001-0000-4000-8000-00000000A004}", L"No Server Control", nullptr, nullptr, REG_SZ, L"Fake.NoServer",
         nullptr},
        {L"{5A1F0001-0000-4000-8000-00000000A005}", nullptr, L"InprocServer32", L"C:\\fake\\nameless.dll", REG_SZ,
         nullptr, nullptr},
        {L"{5A1F0001-0000-4000-8000-00000000A006}", L"Versioned Control", L"InprocServer32", L"C:\\fake\\v.dll",
         REG_SZ, L"Fake.Versioned", L"Fake.Versioned.3"},
    };
    *n = (int)(sizeof classes / sizeof classes[0]);
    return classes;
  }
  FakeClasses() {
    int n = 0;
    // n-- is tested before it is lowered, so the body runs n times while c moves along the rows.
    for (const Class* c = All(&n); n--; ++c) {
      std::wstring key = std::wstring(L"CLSID\\") + c->clsid;
      // With a null name this still creates the CLSID key but writes no default value, which is
      // the nameless class that ListControls has to leave out.
      SetValue(key, nullptr, c->name);
      SetValue(key + L"\\" + kControlCat, nullptr, nullptr);
      // The type matters here: the grid's path holds %SystemRoot% and is stored as REG_EXPAND_SZ,
      // so a reader gets the unexpanded text and has to expand it.
      if (c->server) SetValue(key + L"\\" + c->server, nullptr, c->value, c->type);
      if (c->versionIndependent) SetValue(key + L"\\VersionIndependentProgID", nullptr, c->versionIndependent);
      if (c->progId) SetValue(key + L"\\ProgID", nullptr, c->progId);
    }
  }
  // Deletes whole trees, because each CLSID key has subkeys. As a destructor it also runs when an
  // ASSERT leaves the test early, so the fake classes don't stay in the prefix.
  ~FakeClasses() {
    int n = 0;
    for (const Class* c = All(&n); n--; ++c)
      ::RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + c->clsid).c_str());
  }
};

// Builds the expected path from the running system's own variables, so the tests don't fix where
// the Windows folder is.
std::wstring Expanded(LPCWSTR text) {
  wchar_t out[MAX_PATH] = {};
  ::ExpandEnvironmentStringsW(text, out, MAX_PATH);
  return out;
}

TEST(ComponentAdd, ServerPathsAndProgIdsFromTheRegistry) {
  FakeClasses fakes;
  // The rows pin the order in which a ProgID is chosen. The version-independent one wins
  // (Fake.Versioned over Fake.Versioned.3), then the plain ProgID (Fake.Calendar.8), and without
  // either the CLSID text itself stands in. A class with no server key, or one not registered at
  // all, gives the path "not found".
  struct Case {
    const wchar_t* clsid;
    std::wstring path;
    std::wstring progId;
  } cases[] = {
      {L"{5A1F0001-0000-4000-8000-00000000A001}", L"C:\\fake\\local.exe", L"{5A1F0001-0000-4000-8000-00000000A001}"},
      {L"{5A1F0001-0000-4000-8000-00000000A002}", Expanded(L"%SystemRoot%\\fake_grid.dll"),
       L"{5A1F0001-0000-4000-8000-00000000A002}"},
      {L"{5A1F0001-0000-4000-8000-00000000A003}", L"C:\\fake\\cal.dll", L"Fake.Calendar.8"},
      {L"{5A1F0001-0000-4000-8000-00000000A004}", L"not found", L"Fake.NoServer"},
      {L"{5A1F0001-0000-4000-8000-00000000A006}", L"C:\\fake\\v.dll", L"Fake.Versioned"},
      {L"{5A1F0001-0000-4000-8000-00000000A0FF}", L"not found", L"{5A1F0001-0000-4000-8000-00000000A0FF}"},
  };
  for (const Case& c : cases) {
    // The cast makes gtest compare the characters with the std::wstring.
    EXPECT_EQ(c.path, (LPCWSTR)add::ServerPath(Clsid(c.clsid))) << c.clsid;
    EXPECT_EQ(c.progId, (LPCWSTR)add::ProgIdOf(Clsid(c.clsid))) << c.clsid;
  }
}

TEST(ComponentAdd, ControlsOfTheCategoryAreListed) {
  FakeClasses fakes;
  std::vector<NxdActiveXControl> controls;
  ASSERT_TRUE(add::ListControls(controls));
  // Looks up by CLSID rather than position, as the prefix may hold other controls too. The pointer
  // leads into the vector and holds only while that isn't changed.
  auto find = [&](LPCWSTR clsid) -> const NxdActiveXControl* {
    for (const NxdActiveXControl& c : controls)
      if (::IsEqualCLSID(c.clsid, Clsid(clsid))) return &c;
    return nullptr;
  };
  // the project's own test control, as its module registered it
  const NxdActiveXControl* own = find(L"" TESTCTL_CLSID_TEXT);
  // Must be an ASSERT: the next lines dereference own.
  ASSERT_NE(nullptr, own) << "the test control is not registered in this prefix";
  // Lower-cased first, since the registered path may be spelled in another case; Find gives -1
  // when the text isn't there.
  EXPECT_NE(-1, CString(own->path).MakeLower().Find(L"mfcolectl_testctl.ocx"));
  EXPECT_STREQ(TESTCTL_PROGID, own->progId);
  EXPECT_NE(nullptr, find(L"{5A1F0001-0000-4000-8000-00000000A001}"));
  EXPECT_NE(nullptr, find(L"{5A1F0001-0000-4000-8000-00000000A003}"));
  // This class does carry the category key and a name, so the missing server alone keeps it off
  // the list.
  EXPECT_EQ(nullptr, find(L"{5A1F0001-0000-4000-8000-00000000A004}")) << "no server";
  EXPECT_EQ(nullptr, find(L"{5A1F0001-0000-4000-8000-00000000A005}")) << "no user type name";
}

TEST(ComponentAdd, ProposalsAndModuleNames) {
  // The name is cut at the first space or dot, and hyphens in what is left become underscores.
  // "Acme-Grid.Control 2.0" is cut to "Acme-Grid" and becomes "Acme_Grid"; "a-b-c.d e" ends at the
  // dot and gives "a_b_c".
  struct {
    const wchar_t* type;
    const wchar_t* id;
  } ids[] = {{L"Calendar Control 8.0", L"Calendar"}, {L"Acme-Grid.Control 2.0", L"Acme_Grid"},
             {L"Plain", L"Plain"},                   {L"a-b-c.d e", L"a_b_c"}};
  for (auto& c : ids) EXPECT_STREQ(c.id, add::ProposeId(c.type)) << c.type;

  // The extension goes in either case, and so does a closing "U": "DataU.DLL" gives "Data". The
  // base name is lower-cased as well, while the component name and the module result keep the
  // file's spelling. Digits stay, as in "QzBaseLib320".
  struct {
    const wchar_t* file;
    const wchar_t* base;
    const wchar_t* name;
    const wchar_t* module;
  } modules[] = {{L"AcmeChartU.dll", L"acmechart", L"AcmeChart", L"AcmeChart"},
                 {L"acme.DLL", L"acme", L"acme", L"acme"},
                 {L"QzBaseLib320U.dll", L"qzbaselib320", L"QzBaseLib320", L"QzBaseLib320"},
                 {L"DataU.DLL", L"data", L"Data", L"Data"}};
  for (auto& c : modules) {
    EXPECT_STREQ(c.base, add::ModuleBaseName(c.file)) << c.file;
    EXPECT_STREQ(c.name, add::ComponentNameOfModule(c.file)) << c.file;
    EXPECT_STREQ(c.module, add::ModuleResultOf(c.file)) << c.file;
  }
  // Pins the size of the exclusion list, so adding or removing an excluded module has to be
  // matched here.
  EXPECT_EQ(46, add::ExcludedModuleCount());

  shelltest::TempFolder folder(L"nxd_compadd_modules");
  // Two of the five files should be offered: the Qz and Wq libraries are excluded modules and the
  // text file is no DLL. "Other.DLL" shows that the extension is matched without regard to case.
  for (const wchar_t* f : {L"AcmeChartU.dll", L"QzBaseLib320U.dll", L"WqAdaptHttp320U.dll", L"notes.txt", L"Other.DLL"})
    shelltest::WriteBytes(folder.path() / f, "x");
  std::vector<CString> listed = add::ListModules(folder.path().c_str());
  // Sorted so that the checks by index don't depend on the order in which the folder is read.
  std::sort(listed.begin(), listed.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
  // Stops here on a wrong count, as the next lines index the vector.
  ASSERT_EQ(2u, listed.size());
  EXPECT_STREQ(L"AcmeChartU.dll", listed[0]);
  EXPECT_STREQ(L"Other.DLL", listed[1]);
  // A folder that doesn't exist gives an empty list.
  EXPECT_TRUE(add::ListModules((folder.path() / L"missing").c_str()).empty());
}

TEST(ComponentAdd, TheEntryOfAResult) {
  // Starts with a Container holding "Edit" and with no ActiveX group, so the test covers an
  // existing group, a group that has to be created, and an ID already in use.
  const char kStart[] = "<ConnectGroup><Container Version=\"1000\" Url=\"\"><Component Id=\"Edit\" Name=\"qzEdit\"/>"
                        "</Container></ConnectGroup>";
  Qz_XmlDOM doc(65001);
  ASSERT_TRUE(doc.LoadXML(Qz_Buffer(kStart, (int)strlen(kStart))));
  NxdComponentAddResult wrapped;
  wrapped.id = L"Chart";
  wrapped.title = L"Acme chart";
  // Sends the entry to the Container group with Name and Module. The control result below leaves
  // this field at its default and ends up in the ActiveX group with a Progid.
  wrapped.activeX = FALSE;
  wrapped.name = L"AcmeChart";
  wrapped.module = L"AcmeChart";
  wrapped.width = L"120";
  wrapped.height = L"40";
  // Images past the standard ones are written as 10000 plus their place among the user images: 57
  // - 55 = 2 gives "10002". An image below 55, such as the control's 23, is written as it is.
  wrapped.image = 57;  // user image 2 of 55 standard images
  // Sets neither version nor image, so the expected Version 1000 and Image 23 come from the
  // defaults of the result type.
  NxdComponentAddResult control;
  control.id = L"Cal";
  control.title = L"Calendar";
  control.progId = L"Fake.Calendar";
  control.usePersistdata = 1;
  // A copy that differs only in its ID, so the refusal can come from nothing else. "EDIT" collides
  // with the "Edit" of the Container although this result is for the ActiveX group: IDs are
  // compared across the groups and without case.
  NxdComponentAddResult again = control;
  again.id = L"EDIT";
  struct Case {
    const NxdComponentAddResult* result;
    const wchar_t* text;  // null: refused
  } cases[] = {
      {&wrapped, L"<Component Id=\"Chart\" Name=\"AcmeChart\" Module=\"AcmeChart\" Version=\"1000\" Image=\"10002\" "
                 L"Title=\"Acme chart\" Width=\"120\" Height=\"40\"/>"},
      {&control, L"<Component Id=\"Cal\" Progid=\"Fake.Calendar\" UsePersistdata=\"true\" Version=\"1000\" "
                 L"Image=\"23\" Title=\"Calendar\"/>"},
      {&again, nullptr},
  };
  // The rows share one document, so the counts after the loop see what all of them left behind.
  for (const Case& c : cases) {
    Qz_DOMElement* entry = add::WriteEntry(&doc, *c.result, 55);
    ASSERT_EQ(c.text != nullptr, entry != nullptr) << (LPCWSTR)c.result->id;
    if (!entry) continue;
    // Puts the entry in a list of its own so that just this element is turned into text, not the
    // whole document.
    Qz_DOMElemList one;
    one.Insert(0, *entry);
    Qz_WString text;
    one.Save(text, 0, 1);
    EXPECT_STREQ(c.text, text.GetString());
  }
  Qz_DOMElement* connect = doc.FindTagRecurs(L"ConnectGroup");
  // "Edit" from the start plus "Chart"; the refused result added nothing here.
  EXPECT_EQ(2, connect->GetChildElement(L"Container")->GetChildElementCount());
  // The start document had no such group, so writing the control created it along with its
  // Version.
  ASSERT_NE(nullptr, connect->GetChildElement(L"ActiveX"));
  EXPECT_STREQ(L"1000", connect->GetChildElement(L"ActiveX")->GetAttrStr(L"Version").GetString());
}

vqtest::WindowQuery AddDialog() {
  vqtest::WindowQuery q;
  q.caption = L"Add new component";
  return q;
}

// Column 2 holds the ProgID, or the CLSID text for a class without one, which is why the tests can
// look for either. Letter case is ignored, and -1 means no such row.
int RowOf(HWND list, LPCWSTR progId) {
  for (int i = 0; i < ListView_GetItemCount(list); ++i) {
    wchar_t text[260] = {};
    ListView_GetItemText(list, i, 2, text, 260);
    if (_wcsicmp(text, progId) == 0) return i;
  }
  return -1;
}

// Clears the selection of all rows first, for which a list view takes the index -1. For the same
// reason row has to be a real index here: -1 would select everything.
void Select(HWND list, int row) {
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Works on the dialog as well as on a tab page, since the controls asked for are children of
// different windows. Text beyond 259 characters is cut.
std::wstring Text(HWND w, int id) {
  wchar_t text[260] = {};
  ::GetDlgItemTextW(w, id, text, 260);
  return text;
}

// Has to be declared before the dialog that is given its address, so that it is destroyed after
// it.
struct Images {
  NxdComponentImages images;
  Images() {
    // An EXPECT, because the return inside an ASSERT isn't allowed in a constructor.
    EXPECT_TRUE(images.LoadStandard(AfxGetInstanceHandle(), 173, RGB(0, 255, 0)));
    images.LoadUserIcons(L"");
  }
};

// The ActiveX tab: Insert without a selection stays open; selecting
// proposes ID and tooltip until the user types; Insert takes the row.
TEST(ComponentAddDialog, ActiveXControlsAreProposedAndTaken) {
  FakeClasses fakes;
  Images fx;
  CDlgComponentAdd dialog(nullptr, L"", &fx.images);
  // Filled inside the callback and checked after DoModal, when the dialog's windows are gone.
  std::wstring firstId, afterTyped;
  bool stayed = false, focused = false, focusedId = false;
  // Set up before DoModal, which doesn't return until the dialog ends. The trial presses of OK are
  // sent, so their effect can be read on the next line; the last one is posted, so the callback
  // returns before the dialog closes.
  vqtest::DialogDriver driver(AddDialog(), [&](HWND w) {
    HWND list = ::GetDlgItem(dialog.GetActiveXPage(), IDC_COMPADD_CONTROLS);
    ::SendMessageW(w, WM_COMMAND, IDOK, 0);  // no ID
    // The empty ID is refused before the missing selection is looked at. Once both fields hold
    // "x", the next OK gets as far as the list and puts the focus there.
    focusedId = ::GetFocus() == ::GetDlgItem(w, IDC_COMPADD_ID);
    ::SetDlgItemTextW(w, IDC_COMPADD_ID, L"x");
    ::SetDlgItemTextW(w, IDC_COMPADD_TOOLTIP, L"x");
    ::SendMessageW(w, WM_COMMAND, IDOK, 0);  // no control
    stayed = ::IsWindowVisible(w) != FALSE;
    focused = ::GetFocus() == list;
    ::SetDlgItemTextW(w, IDC_COMPADD_ID, L"");
    ::SetDlgItemTextW(w, IDC_COMPADD_TOOLTIP, L"");
    // The fields were just emptied, so selecting a row proposes again in spite of the "x" put
    // there earlier.
    Select(list, RowOf(list, L"Fake.Calendar.8"));
    firstId = Text(w, IDC_COMPADD_ID) + L"|" + Text(w, IDC_COMPADD_TOOLTIP);
    Select(list, RowOf(list, L"{5A1F0001-0000-4000-8000-00000000A002}"));
    ::SetDlgItemTextW(w, IDC_COMPADD_TOOLTIP, L"My grid");
    // Typing a tooltip alone stops both proposals: the ID stays "Acme_Grid" from the row before,
    // while the ProgID of the result comes from the row selected now.
    Select(list, RowOf(list, L"" TESTCTL_PROGID));
    afterTyped = Text(w, IDC_COMPADD_ID) + L"|" + Text(w, IDC_COMPADD_TOOLTIP);
    ::CheckDlgButton(dialog.GetActiveXPage(), IDC_COMPADD_NOWINDOW, BST_CHECKED);
    // Gives the dialog time to paint before its picture is taken.
    vqtest::PumpFor(200);
    fs::create_directories(fs::current_path().parent_path() / L"screens");
    vqtest::CaptureWindowPng(w, (fs::current_path().parent_path() / L"screens" / L"add_component.png").wstring());
    ::PostMessageW(w, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(IDOK, dialog.DoModal());
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(focused);
  EXPECT_TRUE(focusedId);
  EXPECT_EQ(L"Calendar|Calendar", firstId);
  EXPECT_EQ(L"Acme_Grid|My grid", afterTyped) << "typing stops the proposals";
  const NxdComponentAddResult& r = dialog.m_result;
  EXPECT_TRUE(r.activeX);
  EXPECT_STREQ(L"Acme_Grid", r.id);
  EXPECT_STREQ(L"My grid", r.title);
  EXPECT_STREQ(TESTCTL_PROGID, r.progId);
  EXPECT_NE(-1, CString(r.serverPath).MakeLower().Find(L"mfcolectl_testctl.ocx"));
  EXPECT_EQ(0, r.usePersistdata);
  EXPECT_EQ(1, r.nowindow);
  EXPECT_STREQ(L"1000", r.version);
  // The same default image that the entry test expects for a control that chose none.
  EXPECT_EQ(23, r.image);
  EXPECT_TRUE(r.module.IsEmpty());
}

// The wrapped tab: a module of the folder gives the component name and
// the module; the sizes typed reach the results.
TEST(ComponentAddDialog, AWrappedModuleGivesItsName) {
  shelltest::TempFolder folder(L"nxd_compadd_dialog");
  // The second file is an excluded module, so the combo offers one entry and index 0 is AcmeChart.
  for (const wchar_t* f : {L"AcmeChartU.dll", L"QzPlatformLib320U.dll"}) shelltest::WriteBytes(folder.path() / f, "x");
  Images fx;
  CDlgComponentAdd dialog(nullptr, folder.path().c_str(), &fx.images);
  int offered = 0;
  std::wstring name, defaults;
  vqtest::DialogDriver driver(AddDialog(), [&](HWND w) {
    HWND tab = ::GetDlgItem(w, IDC_COMPADD_TAB);
    TabCtrl_SetCurSel(tab, 1);
    // Setting the tab by message doesn't notify the parent, so the change is reported by hand;
    // otherwise the dialog wouldn't learn of the switch.
    NMHDR change = {tab, IDC_COMPADD_TAB, (UINT)TCN_SELCHANGE};
    ::SendMessageW(w, WM_NOTIFY, IDC_COMPADD_TAB, (LPARAM)&change);
    HWND page = dialog.GetWrappedPage();
    HWND combo = ::GetDlgItem(page, IDC_COMPADD_MODULE);
    // Selecting in a combo by message is silent too, which is why CBN_SELCHANGE is sent after
    // CB_SETCURSEL below. That notification is what fills in the component name.
    offered = (int)::SendMessageW(combo, CB_GETCOUNT, 0, 0);
    defaults = Text(page, IDC_COMPADD_WIDTH) + L"x" + Text(page, IDC_COMPADD_HEIGHT) + L" " + Text(page, IDC_COMPADD_VERSION);
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_COMPADD_MODULE, CBN_SELCHANGE), (LPARAM)combo);
    name = Text(page, IDC_COMPADD_NAME);
    ::SetDlgItemTextW(page, IDC_COMPADD_WIDTH, L"120");
    ::SetDlgItemTextW(page, IDC_COMPADD_HEIGHT, L"40");
    ::SetDlgItemTextW(w, IDC_COMPADD_ID, L"Chart");
    ::SetDlgItemTextW(w, IDC_COMPADD_TOOLTIP, L"Chart");
    ::PostMessageW(w, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(IDOK, dialog.DoModal());
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_EQ(1, offered);
  EXPECT_EQ(L"100x100 1000", defaults);
  EXPECT_EQ(L"AcmeChart", name);
  const NxdComponentAddResult& r = dialog.m_result;
  // Follows from the tab that was current at OK; no field sets it directly.
  EXPECT_FALSE(r.activeX);
  EXPECT_STREQ(L"AcmeChart", r.name);
  EXPECT_STREQ(L"AcmeChart", r.module);
  EXPECT_STREQ(L"120", r.width);
  EXPECT_STREQ(L"40", r.height);
  EXPECT_TRUE(r.progId.IsEmpty());
}

// The picker around the shell's dialog, whose choice is played here (the
// shell's own dialog does not open under this Wine: its template fails):
// a start name with an environment variable is expanded, the chosen file
// comes back expanded with its icon count and icon from the real
// shell32.dll; Cancel keeps the input even when the dialog changed it; a
// second pick frees the first icon.
class PlayedPicker : public CIconDialog {
 public:
  using CIconDialog::CIconDialog;
  // What the played dialog returns. Only 1 counts as a choice: the rounds below treat 0 and 2
  // alike as cancelled.
  int answer = 1;
  int index = 0;
  // The file name as it stood when the dialog opened, kept before PickIcon overwrites it.
  std::wstring seen;
 protected:
  // Overwrites name and index whatever the answer is, so a cancelled round passes only if DoModal
  // puts the former values back. The name is left unexpanded for DoModal to expand.
  int PickIcon(HWND) override {
    seen = m_szFileName;
    lstrcpynW(m_szFileName, L"%SystemRoot%\\system32\\shell32.dll", MAX_PATH);
    m_nIconIndex = index;
    return answer;
  }
};

TEST(IconPicker, ExpandsPicksAndKeepsOnCancel) {
  const std::wstring shell32 = Expanded(L"%SystemRoot%\\system32\\shell32.dll");
  PlayedPicker picker(L"%SystemRoot%\\system32\\shell32.dll", 2);
  EXPECT_EQ(shell32, std::wstring(picker.m_szFileName)) << "expanded at construction";
  EXPECT_EQ(2, picker.m_nIconIndex);
  EXPECT_EQ(nullptr, picker.m_hIcon);
  // The rounds build on one another. After index 3 is taken, two cancelled rounds try 7 and must
  // still show 3; then 5 replaces it. The indexes 100000 and -2 are accepted and kept, but yield
  // no icon.
  struct Round {
    int answer, index;
    INT_PTR result;
    int indexAfter;
  } rounds[] = {{1, 3, IDOK, 3}, {0, 7, IDCANCEL, 3}, {2, 7, IDCANCEL, 3}, {1, 5, IDOK, 5}, {1, 100000, IDOK, 100000},
                {1, -2, IDOK, -2}};
  HICON first = nullptr;
  for (const Round& r : rounds) {
    picker.answer = r.answer;
    picker.index = r.index;
    HICON before = picker.m_hIcon;
    EXPECT_EQ(r.result, picker.DoModal()) << r.index;
    EXPECT_EQ(shell32, picker.seen) << "the dialog starts on the expanded file";
    EXPECT_EQ(shell32, std::wstring(picker.m_szFileName)) << r.index;
    EXPECT_EQ(r.indexAfter, picker.m_nIconIndex);
    if (r.result == IDCANCEL) {
      EXPECT_EQ(before, picker.m_hIcon);
      continue;
    }
    // Index 5 is used as a valid one, so the file needs at least six icons.
    EXPECT_GT(picker.m_nIconCount, 5);
    if (r.index < 0 || r.index >= picker.m_nIconCount) {
      EXPECT_EQ(nullptr, picker.m_hIcon) << "no icon outside the file's icons: " << r.index;
      continue;
    }
    ASSERT_NE(nullptr, picker.m_hIcon);
    if (!first) {
      first = picker.m_hIcon;
    } else {
      // Reached in the round with index 5: asking for the details of the first icon has to fail,
      // because its handle was destroyed when the second icon was taken.
      ICONINFO info = {};
      EXPECT_FALSE(::GetIconInfo(first, &info)) << "the first icon is freed";
    }
  }
  CIconDialog empty(L"", 0);
  EXPECT_EQ(0, empty.m_szFileName[0]);
}

}  // namespace
