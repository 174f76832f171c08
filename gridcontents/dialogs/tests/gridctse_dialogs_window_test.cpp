// The editor's dialogs as windows: the small dialogs run modally and driven
// by their controls, the property pane in a host window with the control
// library's property grid, and the source view on the script editor
// control, styled from the designer's options file.
#include "QzGridCtseChoiceDlg.h"
#include "QzGridCtseContents.h"
#include "QzGridCtseDlgRes.h"
#include <mossglen/SciDialogs.h>
#include "QzGridCtsePaneView.h"
#include "QzGridCtseSource.h"
#include "gridctse_pane_target.h"

#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <mossglen/SciTE.h>
#include <qz/QzProject.h>
#include <qz/QzValue.h>

#include <memory>
#include <string>

namespace {

// MFC finds the application through the object whose constructor registers it. The modal dialogs
// and windows below depend on that, so one global instance is built before any test runs.
class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"GridCtseDialogsTests") {}
};
CTestApp theApp;

std::wstring W(const Qz_WString& s) { return s.GetString(); }

// "#32770" is the window class that Windows gives to dialog boxes. Together with the caption it
// lets a driver pick out the dialog it is meant for and ignore other windows.
vqtest::WindowQuery Dialog(const wchar_t* caption)
{
    vqtest::WindowQuery q;
    q.className = L"#32770";
    q.caption = caption;
    return q;
}

// The message is sent, not posted, so the dialog has handled the click when this returns. After a
// click on OK the dialog may be closing, which is why the drivers read the controls before it.
void Click(HWND dlg, int id) { SendMessageW(GetDlgItem(dlg, id), BM_CLICK, 0, 0); }
// Reduces the button's state to 1 or 0, so that it can be compared directly with the numbers in
// the case tables.
int Checked(HWND dlg, int id) { return (int)SendMessageW(GetDlgItem(dlg, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// ---------------------------------------------------------------------------
// Small dialogs
// ---------------------------------------------------------------------------

TEST(GridCtseChoiceWindows, AnUnknownCommandEndsWithCancelUnshown)
{
    QzSelectModeDlg dlg;
    // 32780 is an id for which CommandWord gives null. Without a word the dialog has no caption to
    // show, so DoModal is expected to end by itself; nothing here would press a button for it.
    dlg.m_nMode = 32780;
    bool shown = false;
    vqtest::DialogDriver driver(Dialog(L""), [&](HWND) { shown = true; }, 1500);
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    // Messages are pumped a little longer after DoModal, so a dialog that showed up late would
    // still reach the driver and set the flag before it is tested.
    vqtest::PumpFor(200);
    EXPECT_FALSE(shown);
}

TEST(GridCtseChoiceWindows, ColumnsOrRows)
{
    // The checked columns describe the dialog as it opens, before the click. Delete opens with
    // Columns checked, the click moves the choice to Rows, and m_nMode ends as
    // IDC_QZGRID_MODE_ROWS. A clicked value of 0 means that OK confirms the preselected button.
    // The answer is IDOK unless a row says otherwise.
    const struct {
      int command, columns, rows;
      const wchar_t* caption;
      int clicked;
      int columnsChecked, rowsChecked, choice;
      int answer = IDOK;
    } cases[] = {
        {ID_QZGRID_ADD, 1, 1, L"Add", 0, 1, 0, IDC_QZGRID_MODE_COLUMNS},
        {ID_QZGRID_DELETE, 1, 1, L"Delete", IDC_QZGRID_MODE_ROWS, 1, 0, IDC_QZGRID_MODE_ROWS},
        {ID_QZGRID_INSERT, 0, 1, L"Insert", 0, 0, 1, IDC_QZGRID_MODE_ROWS},
        {ID_QZGRID_CUT, 1, 0, L"Cut", 0, 1, 0, IDC_QZGRID_MODE_COLUMNS},
        // Neither can be chosen: OK chooses nothing and answers Cancel.
        {ID_QZGRID_ADD, 0, 0, L"Add", 0, 0, 0, 0, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        QzSelectModeDlg dlg;
        dlg.m_nMode = c.command;
        dlg.EnableModes(c.columns, c.rows);
        std::wstring group;
        // They start at -1, which no control state gives, so the comparisons fail if the driver
        // never ran.
        int columnsChecked = -1, rowsChecked = -1, columnsEnabled = -1;
        // The driver has to exist before DoModal, which does not return until the dialog closes;
        // the callback runs inside the dialog's own message loop. Its last act is the click on OK,
        // without which the test would wait there.
        vqtest::DialogDriver driver(Dialog(c.caption), [&](HWND d) {
            group = vqtest::WindowText(GetDlgItem(d, IDC_QZGRID_MODE_GROUP));
            columnsChecked = Checked(d, IDC_QZGRID_MODE_COLUMNS);
            rowsChecked = Checked(d, IDC_QZGRID_MODE_ROWS);
            columnsEnabled = IsWindowEnabled(GetDlgItem(d, IDC_QZGRID_MODE_COLUMNS)) ? 1 : 0;
            if (c.clicked) Click(d, c.clicked);
            Click(d, IDOK);
        });
        EXPECT_EQ(c.answer, dlg.DoModal());
        EXPECT_TRUE(driver.Driven());
        EXPECT_EQ(c.caption, group);
        EXPECT_EQ(c.columnsChecked, columnsChecked);
        EXPECT_EQ(c.rowsChecked, rowsChecked);
        EXPECT_EQ(c.columns, columnsEnabled);
        // m_nMode works in both directions: the command goes in before DoModal and the chosen
        // button's id comes out. With both modes disabled it ends as 0, together with the answer
        // Cancel.
        EXPECT_EQ(c.choice, dlg.m_nMode);
    }
}

TEST(GridCtseChoiceWindows, PasteModes)
{
    // Append is checked when the dialog opens, so OK without another click already gives a usable
    // mode.
    const struct {
      int clicked, choice, answer;
    } cases[] = {{0, IDC_QZGRID_PASTE_APPEND, IDOK}, {IDC_QZGRID_PASTE_INSERT, IDC_QZGRID_PASTE_INSERT, IDOK},
                 {IDC_QZGRID_PASTE_PROPERTIES, IDC_QZGRID_PASTE_PROPERTIES, IDOK}};
    for (const auto& c : cases) {
        QzSelectPasteModeDlg dlg;
        // Before it is shown the dialog has no mode, and -1 is no button's id, so a caller can
        // tell an unset mode from a chosen one.
        EXPECT_EQ(-1, dlg.m_nMode);
        int appendChecked = -1;
        vqtest::DialogDriver driver(Dialog(L"Paste From Clibboard"), [&](HWND d) {
            appendChecked = Checked(d, IDC_QZGRID_PASTE_APPEND);
            if (c.clicked) Click(d, c.clicked);
            Click(d, IDOK);
        });
        EXPECT_EQ(c.answer, dlg.DoModal());
        EXPECT_EQ(1, appendChecked);
        EXPECT_EQ(c.choice, dlg.m_nMode);
    }
}

TEST(GridCtseChoiceWindows, TheTextEditor)
{
    // The flag matters just for unchanged text: with it clear, OK on "Format0" counts as Cancel,
    // and with it set the same text is confirmed. Renaming has no use for an unchanged name, while
    // an expression may be confirmed as it is.
    const struct {
      const wchar_t* what;
      int acceptUnchanged;
      const wchar_t* caption;
      const wchar_t* typed;  // null: OK without typing
      int answer;
      const wchar_t* text;
    } cases[] = {
        {L"unchanged with the flag clear", 0, L"Rename Format", nullptr, IDCANCEL, L"Format0"},
        {L"changed with the flag clear", 0, L"Rename Format", L"Orders", IDOK, L"Orders"},
        {L"unchanged with the flag set", 1, L"", nullptr, IDOK, L"Format0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QzStringEditDlg dlg;
        dlg.m_strText = L"Format0";
        dlg.m_strCaption = c.caption;
        dlg.m_bAcceptUnchanged = c.acceptUnchanged;
        std::wstring shown;
        // The start values 1 and 0 are the opposite of what is expected, so the checks for 0 and 7
        // cannot pass unless EM_GETSEL filled them. "Format0" has seven characters: the whole text
        // is selected and typing replaces it.
        DWORD selStart = 1, selEnd = 0;
        // An empty caption leaves the dialog with its own, "Edit Expression String", so the driver
        // has to look for that one.
        vqtest::DialogDriver driver(Dialog(*c.caption ? c.caption : L"Edit Expression String"), [&](HWND d) {
            HWND edit = GetDlgItem(d, IDC_QZGRID_STRING_EDIT);
            shown = vqtest::WindowText(edit);
            SendMessageW(edit, EM_GETSEL, (WPARAM)&selStart, (LPARAM)&selEnd);
            if (c.typed) SetWindowTextW(edit, c.typed);
            if (c.typed) {
                // The new text has to be painted before the picture is taken, and painting happens
                // while messages are pumped.
                vqtest::PumpFor(100);
                EXPECT_TRUE(vqtest::CaptureWindowPng(d, L"tests\\gridctse_string_edit.png"));
            }
            Click(d, IDOK);
        });
        EXPECT_EQ(c.answer, dlg.DoModal());
        EXPECT_TRUE(driver.Driven());
        EXPECT_EQ(L"Format0", shown);
        EXPECT_EQ(0u, selStart);
        EXPECT_EQ(7u, selEnd);
        EXPECT_EQ(c.text, std::wstring((LPCWSTR)dlg.m_strText));
    }
}

// ---------------------------------------------------------------------------
// Property pane
// ---------------------------------------------------------------------------

const wchar_t* const kFormat =
    L"<format id=\"A\"><columns><col width=\"60\"/><col width=\"40\"/></columns>"
    L"<head><cell col=\"0\" colspan=\"2\" text=\"Code\"/></head>"
    L"<body><cell col=\"0\" text=\"expr:col1+1\" align=\"expr:iif(a,1,2)\" bkcolor=\"#FFFF00\" font=\"Arial,9,Bold\"/>"
    L"<cell col=\"1\" colid=\"NAME\" align=\"right\" bkcolor=\"blue\"/></body></format>";

// A host window that hands the grid's notifications to the pane.
class CPaneHost : public CWnd {
 public:
  // The host owns neither of them. Both are null until the fixture has built the pane, and the
  // handler allows for that.
  QzGridCtsePaneView* view = nullptr;
  QzGridPaneTarget* target = nullptr;
  // Counts each notification, also those that arrive before the pane exists; the tests use it to
  // see that a change really came through the window message.
  int notifications = 0;

 protected:
  afx_msg LRESULT OnGridNotify(WPARAM code, LPARAM item)
  {
      ++notifications;
      // While view or target is null the notification is answered with 0. The grid is created
      // before the view, so a message in between finds nobody to pass it on to.
      return view && target ? view->OnPropertyGridNotify(*target, code, (CXTPPropertyGridItem*)item) : 0;
  }
  DECLARE_MESSAGE_MAP()
};

// Without the map the grid's message would fall through to the default handling and typed values
// would never reach the target.
BEGIN_MESSAGE_MAP(CPaneHost, CWnd)
  ON_MESSAGE(XTPWM_PROPERTYGRID_NOTIFY, OnGridNotify)
END_MESSAGE_MAP()

std::wstring ProgramFolder()
{
    // The working directory serves as the program folder, so the fixture project is found only
    // when the tests are started from the folder that contains "tests".
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    return cwd;
}

// Waits for the project load's last callback.
class DoneHandler : public Qz_PlatformEventHandler {
 public:
  void OnJobComplete(const Qz_WString&, const Qz_WString&, const Qz_WString&) override { done = true; }
  void OnLoadError(const Qz_WString&, const Qz_WString&, const Qz_Result&) override { failed = true; }
  // The two flags are polled while messages are pumped. Both are needed: waiting for done alone
  // would run into the time limit whenever the load fails.
  bool done = false, failed = false;
};

// The fixture project, a form of it with a grid component, and the pane of
// a format of that grid beside it.
class PaneWindow : public ::testing::Test {
 protected:
  // The order matters. The form comes first, then the platform is initialised and the project
  // loaded, because the application group is asked for after the load. The host window precedes
  // the main form and the grid, which are its children, and the view comes last because it needs
  // the grid, the component, the group and the platform.
  void SetUp() override
  {
      Qz_XmlDOM doc;
      ASSERT_GT(doc.LoadXML(kFormat), 0);
      ASSERT_EQ(1, form.ReadXml(nullptr, doc.FindTagRecurs(L"format"), 1));
      GetPlatformGlobalMng()->Init(ProgramFolder().c_str());
      const std::wstring start = ProgramFolder() + L"\\tests\\fixture\\project\\start.xml";
      global = GetPlatformGlobalMng()->GetPlatformGlobal(start.c_str(), nullptr);
      ASSERT_NE(global, nullptr);
      ASSERT_EQ(global->Init(L"Fixture.Fixture", L"", L"", ProgramFolder().c_str(), L"", 3, 10, L"PC", 0, 0, 1, L""), 0);
      ASSERT_EQ(global->GetCIMainInfo(&handler, nullptr), 0);
      // GetCIMainInfo only starts the load; its end is reported to the handler. Pumping lets those
      // callbacks arrive, and the limit keeps a load that never answers from holding up the run.
      ASSERT_TRUE(vqtest::PumpUntil([&] { return handler.done || handler.failed; }, 5000));
      ASSERT_FALSE(handler.failed);
      group = global->GetAppGroup(L"Main");
      ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), L"Grid property pane",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 30, 30, 360, 640, nullptr, nullptr));
      mainForm.Init(global, nullptr);
      // Design mode is set before the window is created, so that the component below is created in
      // a form that is already being designed.
      mainForm.SetDesign(1);
      RECT r = {0, 0, 10, 10};
      ASSERT_EQ(mainForm.Create(host.GetSafeHwnd(), r, 100, 0), 0);
      Qz_VariableList props;
      // The same "4" for all four is enough: the component is needed for the pane to refer to, not
      // for its place on the form.
      for (const wchar_t* p : {L"Left", L"Top", L"Width", L"Height"}) props.AddStr(p, L"4");
      ASSERT_EQ(mainForm.CreateComponent(L"Grid", L"Grid0", L"qzGrid", L"", L"", &props, nullptr, 0), 0);
      Qz_ComponentWrapper* wrapper = mainForm.FindComponent(L"Grid0");
      ASSERT_TRUE(wrapper && wrapper->GetComponent());
      ASSERT_TRUE(grid.Create(CRect(4, 4, 340, 596), &host, 1105));
      grid.ShowHelp(FALSE);
      view = std::make_unique<QzGridCtsePaneView>(grid, wrapper->GetComponent(), group, global);
      // From here on the grid's notifications reach the pane, which by now has everything it was
      // built from.
      host.view = view.get();
      host.target = &target;
  }
  // GoogleTest calls this even when an ASSERT in SetUp stopped halfway, hence the test of global.
  // The windows go first, while the platform that their components belong to still exists. The
  // temporary window maps are cleared by hand because no idle loop of MFC does it between tests.
  void TearDown() override
  {
      host.DestroyWindow();
      AfxDeleteTempMaps();
      if (global) GetPlatformGlobalMng()->DestroyPlatformGlobal(global);
  }
  // EXPECT is used because ASSERT cannot stand in a function that returns a value. The name goes
  // into the message, since a line number here would not tell which row was asked for.
  CXTPPropertyGridItem* Item(const wchar_t* name)
  {
      CXTPPropertyGridItem* item = view->FindItem(name);
      EXPECT_TRUE(item) << std::string(name, name + wcslen(name));
      return item;
  }
  std::wstring Caption(const wchar_t* name) { return std::wstring((LPCWSTR)Item(name)->GetCaption()); }

  // The form is declared before the target that refers to it, and the grid before the view built
  // on it. Members are destroyed in reverse order, so each goes before what it uses.
  QzGridCtseForm form;
  FormTarget target{form};
  DoneHandler handler;
  Qz_PlatformGlobal* global = nullptr;
  Qz_AppGroup* group = nullptr;
  Qz_MainForm mainForm;
  CPaneHost host;
  CPropertyGrid grid;
  std::unique_ptr<QzGridCtsePaneView> view;
};

TEST_F(PaneWindow, ABodyCellShowsItsRowsAndTakesChanges)
{
    view->ShowProperties(target, GB_BODY);
    CTkPropertyGridItems* categories = grid.GetCategories();
    // ASSERT instead of EXPECT, because the following lines take the category at index 0.
    ASSERT_EQ(1, categories->GetCount());
    EXPECT_EQ(L"Body", std::wstring((LPCWSTR)categories->GetAt(0)->GetCaption()));
    // The window has to show as many items as the pane model has rows for the same band, 58 for a
    // body cell.
    EXPECT_EQ(58, categories->GetAt(0)->GetChildren()->GetCount());
    EXPECT_EQ(L"Align (E)", Caption(L"Align"));
    EXPECT_EQ(L"expr:iif(a,1,2)", std::wstring((LPCWSTR)Item(L"Align")->GetValue()));
    EXPECT_EQ(L"Col", Caption(L"Col"));
    EXPECT_EQ(L"Display (e)", Caption(L"Display"));
    vqtest::PumpFor(200);
    EXPECT_TRUE(vqtest::CaptureWindowPng(host.GetSafeHwnd(), L"tests\\gridctse_property_pane.png"));

    // A word typed over the expression: the cell takes it, the caption follows.
    Item(L"Align")->CommitText(CString(L"center"));
    vqtest::PumpFor(50);
    // Shows that the value went the whole way from the grid through the host's message handler to
    // the pane, and was not written to the cell by some shorter route.
    EXPECT_GT(host.notifications, 0);
    EXPECT_EQ(L"center", W(target.GetSelectionProperty(GB_BODY, L"align")));
    EXPECT_EQ(L"Align (e)", Caption(L"Align"));

    // A negative width is refused and the pane shows the width again.
    const int undoBefore = target.undo.GetCount();
    Item(L"Width")->CommitText(CString(L"-5"));
    vqtest::PumpFor(50);
    EXPECT_EQ(60, form.GetColumn(0)->width);
    // The item had already taken "-5" as its text, so refusing the value is not enough: the pane
    // has to write the old 60 back.
    EXPECT_EQ(L"60", std::wstring((LPCWSTR)Item(L"Width")->GetValue()));
    EXPECT_EQ(undoBefore, target.undo.GetCount());

    // The second cell of the band: the same items with its values.
    target.selected = {1};
    view->ShowProperties(target, GB_BODY);
    EXPECT_EQ(58, grid.GetCategories()->GetAt(0)->GetChildren()->GetCount());
    EXPECT_EQ(L"right", std::wstring((LPCWSTR)Item(L"Align")->GetValue()));
    EXPECT_EQ(L"NAME", std::wstring((LPCWSTR)Item(L"ColId")->GetValue()));
    // A colour held as an expression shows the expression, on a refresh too.
    form.SetCellProperty(nullptr, GB_BODY, 1, L"bkcolor", L"expr:c1", 1);
    // The property was set on the form directly, behind the pane's back, so the pane has to be
    // shown again before its item can have the new value.
    view->ShowProperties(target, GB_BODY);
    EXPECT_EQ(L"expr:c1", std::wstring((LPCWSTR)Item(L"BkColor")->GetValue()));
    EXPECT_EQ(L"BkColor (E)", Caption(L"BkColor"));
    // An empty value of a list shows its "default" or "none" entry.
    EXPECT_EQ(L"default", std::wstring((LPCWSTR)Item(L"layoutrtl")->GetValue()));
    EXPECT_EQ(L"none", std::wstring((LPCWSTR)Item(L"imemode")->GetValue()));
}

TEST_F(PaneWindow, AColumnIdItemOffersTheBoundDatasetsColumns)
{
    // The view is given the address, so the source has to stay alive for as long as notifications
    // are sent to the view.
    Columns source;
    view->SetColumnSource(&source);
    view->ShowProperties(target, GB_BODY);
    target.selected = {1};
    view->ShowProperties(target, GB_BODY);
    CXTPPropertyGridItem* colId = Item(L"ColId");
    // The list is filled by this notification and not by ShowProperties, so the choices come from
    // the datasets as they are when the user turns to the item.
    EXPECT_EQ(0, view->OnPropertyGridNotify(target, 2, colId));
    CXTPPropertyGridItemConstraints* list = colId->GetConstraints();
    ASSERT_EQ(2, list->GetCount());
    EXPECT_EQ(L"a", std::wstring((LPCWSTR)list->GetAt(0)->GetName()));
    EXPECT_EQ(L"b", std::wstring((LPCWSTR)list->GetAt(1)->GetName()));
    // NAME is not among the offered columns a and b, and yet it stays: filling the list must not
    // replace the cell's value with one of its entries.
    EXPECT_EQ(L"NAME", std::wstring((LPCWSTR)colId->GetValue()));
}

TEST_F(PaneWindow, ColumnsAndNoSelection)
{
    // Band 0 is the columns. The selected index stays at its default, so the width typed below
    // goes to column 0 and changes 60 to 75.
    target.band = 0;
    view->ShowProperties(target, 0);
    ASSERT_EQ(1, grid.GetCategories()->GetCount());
    EXPECT_EQ(L"Column", std::wstring((LPCWSTR)grid.GetCategories()->GetAt(0)->GetCaption()));
    EXPECT_EQ(2, grid.GetCategories()->GetAt(0)->GetChildren()->GetCount());
    EXPECT_EQ(L"Fix (e)", Caption(L"Fix"));
    Item(L"Width")->CommitText(CString(L"75"));
    vqtest::PumpFor(50);
    EXPECT_EQ(75, form.GetColumn(0)->width);
    // Without a selection the whole category goes, not just its items, so no value of the former
    // selection stays open for editing.
    view->ShowProperties(target, -1);
    EXPECT_EQ(0, grid.GetCategories()->GetCount());
}

TEST_F(PaneWindow, TheExpressionEditorOnADoubleClick)
{
    view->ShowProperties(target, GB_BODY);
    // The notification below opens a modal dialog and returns when it has closed, so the driver
    // has to be waiting before it is sent.
    vqtest::DialogDriver driver(Dialog(L"Edit Expression String"), [&](HWND d) {
        HWND edit = GetDlgItem(d, IDC_QZGRID_STRING_EDIT);
        // The editor shows the expression without its "expr:" prefix, and the prefix is put back
        // when the text is applied: "b+1" ends in the cell as "expr:b+1".
        EXPECT_EQ(L"iif(a,1,2)", vqtest::WindowText(edit));
        SetWindowTextW(edit, L"b+1");
        Click(d, IDOK);
    });
    EXPECT_EQ(0, view->OnPropertyGridNotify(target, 15, Item(L"Align")));
    EXPECT_TRUE(driver.Driven());
    EXPECT_EQ(L"expr:b+1", W(target.GetSelectionProperty(GB_BODY, L"align")));
    EXPECT_EQ(L"Align (E)", Caption(L"Align"));
    // Cancelled, nothing changes; confirmed unchanged, it still counts.
    for (int button : {IDCANCEL, IDOK}) {
        // Taken anew in each round: Cancel must not add an undo element, and neither may OK,
        // because the confirmed text equals the one in the cell.
        const int undoBefore = target.undo.GetCount();
        vqtest::DialogDriver again(Dialog(L"Edit Expression String"), [&](HWND d) { Click(d, button); });
        // The answer follows the button and not the change: OK gives 1 although neither the value
        // nor the undo count moves.
        EXPECT_EQ(button == IDOK ? 1 : 0, view->EditExpression(target, Item(L"Align"), 1));
        EXPECT_TRUE(again.Driven());
        EXPECT_EQ(L"expr:b+1", W(target.GetSelectionProperty(GB_BODY, L"align")));
        EXPECT_EQ(undoBefore, target.undo.GetCount());
    }
}

// ---------------------------------------------------------------------------
// Source view
// ---------------------------------------------------------------------------

TEST(GridCtseSourceWindow, TheContentsAsStyledXml)
{
    // The control's window class has to be registered before a view can be created from it.
    ASSERT_TRUE(CSciTE::RegisterClasses());
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), L"Design Source",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 720, 420, nullptr, nullptr));
    CSciTE view;
    CRect rc;
    host.GetClientRect(&rc);
    // 65001 is the code page number of UTF-8 in Windows. The view is created hidden, and the
    // caller shows it once the text is in.
    ASSERT_EQ(1, CreateSourceView(view, &host, rc, 65001));
    EXPECT_FALSE(view.IsWindowVisible());
    EXPECT_EQ(1006, view.GetDlgCtrlID());
    SourceStyleTable styles;
    ASSERT_EQ(1, styles.ReadOptionsFile(L"tests\\gridctse_dialogs\\nxd_options.xml"));
    ApplySourceStyles(view, styles);

    QzGridCtseContents contents;
    ASSERT_EQ(1, contents.LoadContentsXml((std::wstring(L"<contents>") + kFormat + L"</contents>").c_str()));
    // Filling the view must leave it unmodified and with nothing to undo. Otherwise going back to
    // the layout would ask about changes that the user never made.
    ASSERT_EQ(1, ShowModelAsSource(view, contents));
    view.ShowWindow(SW_SHOW);
    vqtest::PumpFor(300);
    Qz_WString expected;
    contents.GetContentsXml(expected);
    CString text;
    view.GetText(text);
    EXPECT_EQ(W(expected), std::wstring((LPCWSTR)text));
    EXPECT_FALSE(view.IsModified());
    EXPECT_FALSE(view.CanUndo());
    // Tags blue, comments italic, attributes and values in their colours.
    const UINT kStyleGetFore = 2481, kStyleGetItalic = 2484, kStyleGetSize = 2485, kGetTabWidth = 2121;
    // The colours are read back from the control by message, so what is checked is that the style
    // table really arrived there, not just what the table contains.
    EXPECT_EQ(GetColorValue(L"blue", 1), (DWORD)view.SendMessage(kStyleGetFore, 1));
    EXPECT_EQ(GetColorValue(L"mediumslateblue", 1), (DWORD)view.SendMessage(kStyleGetFore, 3));
    EXPECT_EQ(GetColorValue(L"darkred", 1), (DWORD)view.SendMessage(kStyleGetFore, 6));
    EXPECT_EQ(1, (int)view.SendMessage(kStyleGetItalic, 9));
    EXPECT_EQ(12, (int)view.SendMessage(kStyleGetSize, 0));
    EXPECT_EQ(4, (int)view.SendMessage(kGetTabWidth));
    EXPECT_TRUE(vqtest::CaptureWindowPng(host.GetSafeHwnd(), L"tests\\gridctse_source_view.png"));

    // Typing marks the text modified with something to undo: the switch asks.
    view.GotoPosition(0);
    view.SendMessage(2001 /* SCI_ADDTEXT */, 1, (LPARAM)" ");
    // One typed character sets both conditions of the question, modified and undoable. The text is
    // added by message because it has to count as an edit, unlike the text that fills the view.
    EXPECT_EQ(1, SourceBackAsks(view.IsModified(), view.CanUndo()));
    // Written anew from the formats, nothing is asked.
    ASSERT_EQ(1, ShowModelAsSource(view, contents));
    EXPECT_EQ(0, SourceBackAsks(view.IsModified(), view.CanUndo()));
    view.DestroyWindow();
    host.DestroyWindow();
}

int RecordSave(void* texts, const Qz_WString& text)
{
    ((std::vector<std::wstring>*)texts)->push_back(W(text));
    return 1;
}

// Records the text before it reports failure, so the test can see that a save was tried, and with
// which text, although the switch then stays in the source.
int FailingSave(void* texts, const Qz_WString& text)
{
    RecordSave(texts, text);
    return 0;
}

TEST(GridCtseSourceWindow, TheSwitchBackToTheLayout)
{
    ASSERT_TRUE(CSciTE::RegisterClasses());
    // The two broken texts show the order of the steps: the text is loaded before it is saved, so
    // a second box reports the failure and no save is made. The last text closes the format after
    // a head and opens another with the id C, which leaves the first without columns. When the
    // save itself fails, it was called once, but the formats still begin with A.
    const struct {
      const wchar_t* what;
      const char* replace;  // replaces the id "A"; null: no typing
      int savedOnce, answer, boxes, step;
      const wchar_t* firstId;  // the first format afterwards
      int saves, visible;
      int saveFails = 0;
    } cases[] = {
        {L"no typing", nullptr, 0, IDYES, 0, SBS_SHOW_LAYOUT, L"A", 0, 0},
        {L"no typing after a save", nullptr, 1, IDYES, 0, SBS_RELOAD, L"A", 0, 0},
        {L"typing, then Cancel", "B", 0, IDCANCEL, 1, SBS_STAY, L"A", 0, 1},
        {L"typing, then No", "B", 0, IDNO, 1, SBS_REBUILD_SOURCE, L"A", 0, 0},
        {L"typing, then Yes", "B", 0, IDYES, 1, SBS_SAVE_AND_RELOAD, L"B", 1, 0},
        {L"typing, then Yes, the save fails", "B", 0, IDYES, 1, SBS_STAY, L"A", 1, 1, 1},
        {L"a broken text, then Yes", "A\"<", 0, IDYES, 2, SBS_STAY, L"A", 0, 1},
        {L"a format without columns, then Yes", "A\"><head/></format><format id=\"C", 0, IDYES, 2, SBS_STAY, L"A", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CWnd host;
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), L"Design Source",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 600, 300, nullptr, nullptr));
        CSciTE view;
        ASSERT_EQ(1, CreateSourceView(view, &host, CRect(0, 0, 580, 260), 65001));
        QzGridCtseContents contents;
        ASSERT_EQ(1, contents.LoadContentsXml((std::wstring(L"<contents>") + kFormat + L"</contents>").c_str()));
        ASSERT_EQ(1, SwitchToSource(view, contents));
        EXPECT_TRUE(view.IsWindowVisible());
        CString shown;
        view.GetText(shown);
        const std::wstring before((LPCWSTR)shown);
        if (c.replace) {
            // The searched text starts with four characters before the A, so adding 4 gives the
            // position of the id itself, and selecting one character lets the replacement take its
            // place.
            const long at = (long)before.find(L"id=\"A\"") + 4;
            view.SetSel(at, at + 1);
            view.SendMessage(2170 /* SCI_REPLACESEL */, 0, (LPARAM)c.replace);
        }
        // The text and the caret are noted after typing and before the switch, for comparison when
        // the view stays.
        CString typed;
        view.GetText(typed);
        const long caret = view.GetCurrentPosition();
        // The boxes are modal, so the object that answers them has to exist before the switch. It
        // gives the same answer to each, also to the one that reports a text that does not load.
        vqtest::MessageBoxAnswerer answerer(c.answer);
        std::vector<std::wstring> saves;
        EXPECT_EQ(c.step, SwitchToLayout(view, contents, c.savedOnce, c.saveFails ? FailingSave : RecordSave, &saves));
        EXPECT_EQ(c.boxes, answerer.Count());
        if (c.boxes) EXPECT_EQ(L"Apply changes ?", answerer.Answered()[0].text);
        if (c.boxes > 1) EXPECT_NE(std::wstring::npos, answerer.LastText().find(L"does not load"));
        // ASSERT, since the next line reads the first entry.
        ASSERT_EQ((size_t)c.saves, saves.size());
        if (c.saves) EXPECT_EQ(std::wstring((LPCWSTR)typed), saves[0]);
        ASSERT_GE(contents.GetFormatCount(), 1);
        EXPECT_EQ(c.firstId, W(contents.GetFormat(0)->GetId()));
        EXPECT_EQ(c.visible, view.IsWindowVisible() ? 1 : 0);
        CString after;
        view.GetText(after);
        // Staying means that nothing of the user's work is lost: the typed text, the caret and the
        // undo steps are all as they were, even after a failed load or save.
        if (c.step == SBS_STAY) {
            EXPECT_EQ(std::wstring((LPCWSTR)typed), std::wstring((LPCWSTR)after));
            EXPECT_EQ(caret, view.GetCurrentPosition());
            EXPECT_TRUE(view.CanUndo());
        }
        // After No the source is written anew from the formats, so it is the text from before the
        // typing and not the edited one.
        if (c.step == SBS_REBUILD_SOURCE) EXPECT_EQ(before, std::wstring((LPCWSTR)after));
        view.DestroyWindow();
        host.DestroyWindow();
    }
}

TEST(GridCtseSourceWindow, TheSourceViewsCommands)
{
    ASSERT_TRUE(CSciTE::RegisterClasses());
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), L"Design Source",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 600, 300, nullptr, nullptr));
    CSciTE view;
    ASSERT_EQ(1, CreateSourceView(view, &host, CRect(0, 0, 580, 260), 65001));
    view.ShowWindow(SW_SHOW);
    view.SetText(L"<contents>\r\n\t<format id=\"A\"/>\r\n\t<format id=\"format\"/>\r\n</contents>");
    QzGridSourceCommands commands(view);

    // Find Next without a find text opens the find dialog seeded with the
    // word at the caret.
    view.GotoPosition(16);  // in "format"
    // With no find text yet there is nothing to search for, so the command opens the dialog.
    // Offset 16 lies in the first "format", whose letters take 14 to 19 after the 10 characters of
    // the first tag, the line end and the tab.
    EXPECT_EQ(1, commands.OnCommand(ID_QZGRID_SRC_FINDNEXT));
    EXPECT_EQ(L"format", std::wstring((LPCWSTR)commands.GetFindText()));
    ASSERT_TRUE(view.GetFindDialog());
    EXPECT_TRUE(view.GetFindDialog()->IsWindowVisible());
    EXPECT_EQ(L"format", std::wstring((LPCWSTR)view.GetFindDialog()->m_strFind));
    // The dialog is modeless and remains after the command, so it is hidden by hand before
    // searching goes on.
    view.GetFindDialog()->ShowWindow(SW_HIDE);
    // Then Find Next searches on from the caret, wrapping.
    const long before = view.GetCurrentPosition();
    // The find text is set by now, so the same command searches directly instead of opening the
    // dialog.
    EXPECT_EQ(1, commands.OnCommand(ID_QZGRID_SRC_FINDNEXT));
    EXPECT_NE(before, view.GetSelectionStart());
    EXPECT_EQ(L"format", std::wstring((LPCWSTR)view.GetSelectedText()));

    // Find word takes the word at the caret and searches it.
    view.SetSel(4, 4);  // in "contents"
    EXPECT_EQ(1, commands.OnCommand(ID_QZGRID_SRC_FINDWORD));
    EXPECT_EQ(L"contents", std::wstring((LPCWSTR)commands.GetFindText()));
    EXPECT_EQ(L"contents", std::wstring((LPCWSTR)view.GetSelectedText()));

    // Bookmarks enable their commands.
    EXPECT_EQ(0, commands.IsEnabled(ID_QZGRID_SRC_NEXTBOOKMARK));
    // The first toggle sets a bookmark on the caret's line. The commands that move between
    // bookmarks or clear them are enabled only while there is one.
    EXPECT_EQ(1, commands.OnCommand(ID_QZGRID_SRC_TOGGLEBOOKMARK));
    EXPECT_EQ(1, commands.IsEnabled(ID_QZGRID_SRC_NEXTBOOKMARK));
    EXPECT_EQ(1, commands.IsEnabled(ID_QZGRID_SRC_CLEARBOOKMARKS));
    EXPECT_EQ(1, commands.OnCommand(ID_QZGRID_SRC_CLEARBOOKMARKS));
    EXPECT_EQ(0, commands.IsEnabled(ID_QZGRID_SRC_PREVBOOKMARK));
    // Nothing to undo after the text was set anew; typing gives one.
    view.ClearUndoBuffer();
    EXPECT_EQ(0, commands.IsEnabled(ID_QZGRID_SRC_UNDO));
    // Added by message like typed text, so it leaves an undo step. Undoing it is in turn what
    // makes Redo available.
    view.SendMessage(2001 /* SCI_ADDTEXT */, 1, (LPARAM)"x");
    EXPECT_EQ(1, commands.IsEnabled(ID_QZGRID_SRC_UNDO));
    EXPECT_EQ(1, commands.OnCommand(ID_QZGRID_SRC_UNDO));
    EXPECT_EQ(1, commands.IsEnabled(ID_QZGRID_SRC_REDO));
    // Hidden, the view offers no finding.
    view.ShowWindow(SW_HIDE);
    EXPECT_EQ(0, commands.IsEnabled(ID_QZGRID_SRC_FIND));

    // Ctrl+D is in the accelerators, and no command answers it.
    HACCEL accel = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_QZGRID_SOURCE_ACCEL));
    ASSERT_TRUE(accel);
    ACCEL entries[32];
    const int n = CopyAcceleratorTableW(accel, entries, 32);
    // CopyAcceleratorTable copies no more than the 32 entries there is room for, so a count of 20
    // also shows that the table was not cut off.
    EXPECT_EQ(20, n);
    int ctrlD = 0;
    for (int i = 0; i < n; ++i)
        if (entries[i].key == 'D' && (entries[i].fVirt & FCONTROL)) ctrlD = entries[i].cmd;
    EXPECT_EQ(ID_QZGRID_SRC_UNUSED, ctrlD);
    // The command answers 0, which tells the caller that it was not carried out. The key still has
    // an entry in the table, so it arrives as a command and not as a typed character.
    EXPECT_EQ(0, commands.OnCommand(ID_QZGRID_SRC_UNUSED));
    DestroyAcceleratorTable(accel);

    // The context menu: every item a command of the view, in its order.
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_QZGRID_SOURCE_MENU));
    ASSERT_TRUE(menu);
    // A menu resource loads as a menu bar, and the context menu is its first popup.
    HMENU popup = GetSubMenu(menu, 0);
    // A 0 stands for a separator. The order is part of what is compared, so moving an item in the
    // resource means moving it here too.
    const UINT expected[] = {57643, 57644, 0, 57635, 57634, 57637, 0, 57642, 0, 32880, 0, 57636, 32811, 32812, 57641, 0,
                             32813, 0, 32814, 32815, 32816, 32817};
    ASSERT_EQ((int)(sizeof(expected) / sizeof(expected[0])), GetMenuItemCount(popup));
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
        const UINT id = GetMenuItemID(popup, i);
        // GetMenuItemID answers -1 for an entry without a command id, which is brought to the 0
        // that the list uses for separators.
        EXPECT_EQ(expected[i], id == (UINT)-1 ? 0u : id) << i;
    }
    DestroyMenu(menu);

    // The context menu shows the items' states and carries out the choice.
    view.ShowWindow(SW_SHOW);
    view.SetText(L"<contents/>");
    // Clearing the undo steps after the text was set leaves the typed x as the only one, so a
    // single Undo has to give "<contents/>" again.
    view.ClearUndoBuffer();
    view.GotoPosition(0);
    view.SendMessage(2001 /* SCI_ADDTEXT */, 1, (LPARAM)"x");
    int undoGrayed = -1, nextBookmarkGrayed = -1;
    // The menu runs a message loop of its own and TrackSourceContextMenu returns only when it
    // closes, so the keys have to be arranged beforehand. "#32768" is the window class of menus in
    // Windows; the menu's handle is asked from that window to read the items' states while it is
    // open.
    vqtest::CallLater(200, [&] {
        HWND shown = vqtest::FindWindowBy({L"#32768"});
        HMENU items = (HMENU)SendMessageW(shown, 0x01E1 /* MN_GETHMENU */, 0, 0);
        undoGrayed = (GetMenuState(items, ID_QZGRID_SRC_UNDO, MF_BYCOMMAND) & MF_GRAYED) ? 1 : 0;
        nextBookmarkGrayed = (GetMenuState(items, ID_QZGRID_SRC_NEXTBOOKMARK, MF_BYCOMMAND) & MF_GRAYED) ? 1 : 0;
        // The keys are posted, not sent, so the menu's loop takes them from the queue like real
        // ones. Down selects the first item, which is Undo, and Return carries it out.
        PostMessageW(shown, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(shown, WM_KEYUP, VK_DOWN, 0xC0000000);
        PostMessageW(shown, WM_KEYDOWN, VK_RETURN, 0);
        PostMessageW(shown, WM_KEYUP, VK_RETURN, 0xC0000000);
    });
    // The position -1, -1 is what Windows passes when a context menu is opened from the keyboard.
    // The returned id is the chosen command, and it has already been carried out, as the text
    // below shows.
    EXPECT_EQ((UINT)ID_QZGRID_SRC_UNDO,
              TrackSourceContextMenu(commands, &host, CPoint(-1, -1), GetModuleHandleW(nullptr)));
    EXPECT_EQ(0, undoGrayed);
    EXPECT_EQ(1, nextBookmarkGrayed);
    CString undone;
    view.GetText(undone);
    EXPECT_EQ(L"<contents/>", std::wstring((LPCWSTR)undone));
    view.DestroyWindow();
    host.DestroyWindow();
}

}  // namespace
