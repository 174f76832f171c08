// The designer's main frame in the test's own process: the start-up runs
// once (program folder: the test programs' folder), then the tests drive
// the frame, its panes and the application's services by messages and
// synthetic input.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <qz/QzFile.h>

#include <set>

#include "MainFrm.h"
#include "frame_command_probe.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "resource.h"

namespace {

// All tests here share one running frame, so panes, toolbars, options and the current project
// carry over from one test to the next. A test therefore clears the panes it reads and puts back
// what it changed.
class FrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The start-up may run only once in the process; a suite that finds the frame already made
    // uses it as it is.
    if (!g_pMainFrame) {
      ASSERT_TRUE(theApp.InitInstance());
    }
    ASSERT_NE(g_pMainFrame, nullptr);
    ASSERT_NE(g_pMainFrame->GetOutputBar()->m_hWnd, nullptr);
  }
  static CBarMessage* Bar() { return g_pMainFrame->GetOutputBar(); }
  static std::wstring PaneText(int index) {
    CString text;
    Bar()->GetPane(index)->GetText(text);
    return std::wstring(text.GetString());
  }
  static void Clear(int index) { Bar()->ClearPane(Bar()->GetPane(index)); }
  // Sending messages straight to the frame does not pass through the application's own loop, so
  // the idle work is called by hand and the messages it leaves are then handled for 50 ms.
  static void Idle() {
    theApp.OnIdle(0);
    vqtest::PumpFor(50);
  }
};

BOOL CommandEnabled(UINT id) { return FrameCommandEnabled(g_pMainFrame, id); }

TEST_F(FrameTest, ServicesAppendToTheirPanesWithOneLineBreak) {
  // The four panes may still hold the output of earlier tests, and the texts below are compared
  // whole.
  for (int pane = 0; pane < 4; ++pane) Clear(pane);
  theApp.PrintMessage(L"first %d", 1);
  theApp.PrintMessage(L"second\n");
  theApp.PrintDebug(L"trace %s", L"text");
  // The flag picks the pane: FALSE writes to the first find pane, TRUE to the second.
  theApp.PrintFindResult(FALSE, L"hit one");
  EXPECT_EQ(theApp.PrintFindResult(TRUE, L"hit two\r\n"), 2);
  // A break is added only where the text has none: "first 1" gains "\n", while "second\n" stays as
  // it is. The "\r\n" of "hit two" is likewise kept and not doubled.
  EXPECT_EQ(PaneText(kPaneMessage), L"first 1\nsecond\n");
  EXPECT_EQ(PaneText(kPaneDebug), L"trace text\n");
  EXPECT_EQ(PaneText(kPaneFind1), L"hit one\n");
  EXPECT_EQ(PaneText(kPaneFind2), L"hit two\r\n");
  // The tab of the last pane written is the current one.
  EXPECT_EQ(Bar()->GetCurrentPane(), Bar()->GetPane(kPaneFind2));
  // Empty formats print nothing.
  EXPECT_EQ(theApp.PrintMessage(L""), 0);
  // The pane is read again to show that the empty call did not add even a line break.
  EXPECT_EQ(PaneText(kPaneMessage), L"first 1\nsecond\n");
}

TEST_F(FrameTest, AppendFollowsTheCaretOnlyWhenItWasAtTheEnd) {
  Clear(kPaneMessage);
  for (int i = 0; i < 5; ++i) theApp.PrintMessage(L"line %d", i);
  CSciTE* pane = Bar()->GetPane(kPaneMessage);
  // Each append found the caret at the end and took it along, so after five lines it is at the end
  // again.
  EXPECT_EQ(pane->GetCurrentPosition(), pane->GetTextLength());
  pane->SetSel(3, 3);
  theApp.PrintMessage(L"more");
  EXPECT_EQ(pane->GetCurrentPosition(), 3);
}

TEST_F(FrameTest, OutputShowsTheClosedOutputPane) {
  CXTPDockingPaneManager* panes = g_pMainFrame->GetPaneManager();
  panes->ClosePane(ID_PANE_OUTPUT);
  // Checked first, since the test would prove nothing if the pane had been open all along.
  ASSERT_TRUE(panes->IsPaneClosed(ID_PANE_OUTPUT));
  theApp.PrintMessage(L"shown again");
  EXPECT_FALSE(panes->IsPaneClosed(ID_PANE_OUTPUT));
  EXPECT_TRUE(panes->IsPaneVisible(ID_PANE_OUTPUT));
}

// Where double-clicked lines went.
struct RecordingJump : INxdOutputJump {
  // The hits are kept as copies, so they can be checked after the clicks are over.
  std::vector<NxdFindHit> finds;
  std::vector<NxdMigrationHit> migrations;
  int JumpToFindHit(const NxdFindHit& hit) override {
    finds.push_back(hit);
    return 1;
  }
  int JumpToMigration(const NxdMigrationHit& hit) override {
    migrations.push_back(hit);
    return 1;
  }
};

// A real double click on a line of the current pane.
void DoubleClickLine(CSciTE* pane, long line) {
  // Lines count from 1 here and from 0 in Scintilla, hence line - 1. Scrolling the line to the top
  // makes sure that it has a place on the screen to click.
  pane->Send(2613 /*SCI_SETFIRSTVISIBLELINE*/, line - 1);
  // Apart from the clicks before, so that they do not count as a triple click.
  vqtest::PumpFor(::GetDoubleClickTime() + 100);
  // Two positions into the line, so the click falls on its text and not on the margin.
  long pos = (long)pane->Send(2167 /*SCI_POSITIONFROMLINE*/, line - 1) + 2;
  // Both messages ignore wParam and take the position in lParam. The y they give is the top of the
  // line; 4 pixels more lands inside it.
  POINT at = {(LONG)pane->Send(2164 /*SCI_POINTXFROMPOSITION*/, 0, pos),
              (LONG)pane->Send(2165 /*SCI_POINTYFROMPOSITION*/, 0, pos) + 4};
  POINT screen = vqtest::ClientToScreenPt(pane->m_hWnd, at);
  // Two single clicks at one point with no wait between them make the system itself report a
  // double click.
  vqtest::SendClick(screen);
  vqtest::SendClick(screen);
  vqtest::PumpFor(100);
}

TEST_F(FrameTest, DoubleClickOnFindAndMigrationLinesReachesTheirTargets) {
  RecordingJump jump;
  Bar()->SetJumpTarget(&jump);
  Clear(kPaneFind2);
  // One line of each kind: a search hit, a migration line and plain text. The last must reach
  // neither list, which the sizes of 1 below show.
  theApp.PrintFindResult(TRUE, L"'Find C:\\proj\\Base\\Main.xml(3,12):  var a = 1;'");
  theApp.PrintFindResult(TRUE, L"Migration C:\\proj\\Base\\Main.xml( ):[Dataset-ds1] Column type changed");
  theApp.PrintFindResult(TRUE, L"plain text");
  // Synthetic clicks go to whatever window lies under the pointer, so the frame has to be in
  // front.
  g_pMainFrame->SetForegroundWindow();
  CSciTE* pane = Bar()->GetPane(kPaneFind2);
  DoubleClickLine(pane, 1);
  // The search hit's line is selected.
  EXPECT_EQ(pane->GetCurrentLine(), 1);
  // Line mode means that the whole line is selected and not just the word a double click usually
  // takes.
  EXPECT_EQ(pane->Send(2423 /*SCI_GETSELECTIONMODE*/), 2 /*SC_SEL_LINES*/);
  DoubleClickLine(pane, 2);
  DoubleClickLine(pane, 3);
  // The target is a local object, so it is taken out before the first ASSERT that could leave the
  // test early and leave the bar with a dangling pointer.
  Bar()->SetJumpTarget(nullptr);
  ASSERT_EQ(jump.finds.size(), 1u);
  EXPECT_EQ(jump.finds[0].path, L"C:\\proj\\Base\\Main.xml");
  EXPECT_EQ(jump.finds[0].line, 3);
  EXPECT_EQ(jump.finds[0].fileLine, 12);
  EXPECT_TRUE(jump.finds[0].inScript);
  ASSERT_EQ(jump.migrations.size(), 1u);
  EXPECT_EQ(jump.migrations[0].componentType, L"Dataset");
  EXPECT_EQ(jump.migrations[0].componentId, L"ds1");
}

TEST(OutputLine, FormsTheDoubleClickUnderstands) {
  struct Case {
    const wchar_t* text;
    // The return values expected from the two parsers; where both are 0 the remaining columns are
    // not looked at and stay null.
    int find, migration;
    const wchar_t* path;
    long line, fileLine;
    const wchar_t *type, *id, *component;
  } cases[] = {
      {L"'Find C:\\a\\Form1.xml(12):x = f(1):y'", 1, 0, L"C:\\a\\Form1.xml", 12, 0, L"", L"", L""},
      {L"'find C:\\a (b)\\s.js( 3 , 40 ):t'", 1, 0, L"C:\\a (b)\\s.js", 3, 40, L"", L"", L""},
      {L"Migration C:\\f\\Main.xml(27):[Button1] Event renamed", 0, 1, L"C:\\f\\Main.xml", 27, 0, L"", L"",
       L"Button1"},
      {L"MIGRATION C:\\f\\Main.xml( ):[Button-Div0.Button1] Moved", 0, 1, L"C:\\f\\Main.xml", 0, 0, L"Button",
       L"Div0.Button1", L"Button-Div0.Button1"},
      {L"Migration C:\\f\\Main.xml( ):[-x] dash first", 0, 1, L"C:\\f\\Main.xml", 0, 0, L"", L"", L"-x"},
      {L"Find C:\\no\\quote.xml(1):t", 0, 0, nullptr, 0, 0, nullptr, nullptr, nullptr},
      {L"'Find no marker", 0, 0, nullptr, 0, 0, nullptr, nullptr, nullptr},
      {L"Migration for 'Demo'...", 0, 0, nullptr, 0, 0, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    NxdFindHit f;
    NxdMigrationHit m;
    SCOPED_TRACE(c.text);
    // Each text goes through both parsers, so a line that one accepts is also shown to be refused
    // by the other.
    EXPECT_EQ(ParseFindLine(c.text, f), c.find);
    EXPECT_EQ(ParseMigrationLine(c.text, m), c.migration);
    if (c.find) {
      EXPECT_EQ(f.path, c.path);
      EXPECT_EQ(f.line, c.line);
      EXPECT_EQ(f.fileLine, c.fileLine);
    }
    if (c.migration) {
      EXPECT_EQ(m.path, c.path);
      EXPECT_EQ(m.line, c.line);
      // "[Button-Div0.Button1]" splits at the dash into type "Button" and id "Div0.Button1".
      // "[Button1]" has no dash and "[-x]" has nothing before it, so both leave type and id empty
      // and only the whole component is set.
      EXPECT_EQ(m.componentType, c.type);
      EXPECT_EQ(m.componentId, c.id);
      EXPECT_EQ(m.component, c.component);
    }
  }
}

std::wstring WriteTestFile(const wchar_t* name, const char* text) {
  wchar_t folder[MAX_PATH];
  ::GetTempPathW(MAX_PATH, folder);
  std::wstring path = std::wstring(folder) + name;
  // The length leaves out the closing null, so the file holds just the characters of the text.
  Qz_File::WriteFile(path.c_str(), Qz_Buffer(text, (int)strlen(text)));
  return path;
}

// The three records cover the shapes of a row: with a line number but no ComponentID, and with a
// ComponentID but no line number, twice over two forms.
TEST_F(FrameTest, MigrationReportListsEveryRowWithABookmark) {
  const char* report =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><Report><Dataset Id=\"mig\"><Contents>"
      "<colinfo id=\"FormPath\" type=\"STRING\" size=\"256\"/><colinfo id=\"Component\" type=\"STRING\" size=\"64\"/>"
      "<colinfo id=\"ComponentID\" type=\"STRING\" size=\"64\"/><colinfo id=\"LineNumber\" type=\"STRING\" size=\"8\"/>"
      "<colinfo id=\"CheckPoint\" type=\"STRING\" size=\"256\"/>"
      "<record><FormPath>C:\\p\\A.xml</FormPath><Component>Button1</Component><LineNumber>7</LineNumber>"
      "<CheckPoint>onclick renamed</CheckPoint></record>"
      "<record><FormPath>C:\\p\\A.xml</FormPath><Component>Dataset</Component><ComponentID>ds1</ComponentID>"
      "<CheckPoint>type changed</CheckPoint></record>"
      "<record><FormPath>C:\\p\\B.xml</FormPath><Component>Form</Component><ComponentID>B</ComponentID>"
      "<CheckPoint>size</CheckPoint></record>"
      "</Contents></Dataset></Report>";
  std::wstring path = WriteTestFile(L"nxd_migration_report.xml", report);
  // The project's name goes into the heading line of the list.
  g_pMainFrame->SetCurrentProject(L"Demo", L"C:\\p\\Demo.xml");
  Clear(kPaneFind2);
  ASSERT_EQ(g_pMainFrame->ListMigrationReport(path), 1);
  EXPECT_EQ(PaneText(kPaneFind2),
            L"Migration for 'Demo'...\n"
            L"Migration C:\\p\\A.xml(7):[Button1] onclick renamed\r\n"
            L"Migration C:\\p\\A.xml( ):[Dataset-ds1] type changed\r\n"
            L"Migration C:\\p\\B.xml( ):[Form-B] size\r\n"
            L"3 occurrence(s) have been migration found.\n");
  CSciTE* pane = Bar()->GetPane(kPaneFind2);
  for (long line = 1; line <= 5; ++line)
    EXPECT_EQ(pane->HasBookmark(line, MARKER_BOOKMARK) != 0, line >= 2 && line <= 4) << "line " << line;
  // Unreadable, not XML, no dataset: nothing listed.
  Clear(kPaneFind2);
  EXPECT_EQ(g_pMainFrame->ListMigrationReport(L"C:\\no\\such\\report.xml"), 0);
  EXPECT_EQ(g_pMainFrame->ListMigrationReport(WriteTestFile(L"nxd_not_xml.xml", "<a><b>")), 0);
  EXPECT_EQ(g_pMainFrame->ListMigrationReport(WriteTestFile(L"nxd_no_ds.xml", "<a><b/></a>")), 0);
  // Not even the heading is written when the report cannot be used.
  EXPECT_EQ(PaneText(kPaneFind2), L"");
  // Back to no project, because the caption test expects the bare program name when it begins.
  g_pMainFrame->SetCurrentProject(L"", L"");
}

TEST_F(FrameTest, CaptionFollowsTheProject) {
  CString caption;
  g_pMainFrame->GetWindowText(caption);
  EXPECT_EQ(caption, L"Nxd320 Unicode");
  g_pMainFrame->SetCurrentProject(L"Demo", L"C:\\p\\Demo.xml");
  g_pMainFrame->GetWindowText(caption);
  // The project's name is put in front of the program's caption; the path does not show.
  EXPECT_EQ(caption, L"Demo - Nxd320 Unicode");
  g_pMainFrame->SetCurrentProject(L"", L"");
}

TEST_F(FrameTest, PaneBarsAreMadeOnceAndKeptAcrossShowing) {
  CXTPDockingPaneManager* panes = g_pMainFrame->GetPaneManager();
  CTkDockingPane* watch = panes->FindPane(ID_PANE_WATCH);
  ASSERT_NE(watch, nullptr);
  // The pane has to start closed, so that the command is what opens it.
  EXPECT_TRUE(panes->IsPaneClosed(ID_PANE_WATCH));
  g_pMainFrame->SendMessage(WM_COMMAND, ID_PANE_WATCH);
  ASSERT_NE(watch->GetChild(), nullptr);
  HWND first = watch->GetChild()->m_hWnd;
  panes->ClosePane(ID_PANE_WATCH);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_PANE_WATCH);
  // The same window handle after closing and showing again proves that the bar was kept; one made
  // anew would lose its content.
  EXPECT_EQ(watch->GetChild()->m_hWnd, first);
  panes->ClosePane(ID_PANE_WATCH);
  // The toolbox pane gets the task panel.
  g_pMainFrame->SendMessage(WM_COMMAND, ID_PANE_TOOLBOX);
  CTkDockingPane* toolbox = panes->FindPane(ID_PANE_TOOLBOX);
  ASSERT_NE(toolbox->GetChild(), nullptr);
  EXPECT_NE(dynamic_cast<CXTPTaskPanel*>(toolbox->GetChild()), nullptr);
  panes->ClosePane(ID_PANE_TOOLBOX);
}

TEST_F(FrameTest, CommandsOfLaterPartsAreDisabled) {
  // These commands are usable with no project or document open. The UINT casts give the braced
  // list one element type, which the loop needs.
  for (UINT id : {UINT(ID_PANE_PROJECT), UINT(ID_PANE_TOOLBOX), UINT(ID_CUSTOMIZE), UINT(ID_EDIT_TEMPLATE),
                  UINT(ID_APP_EXIT), UINT(ID_OPEN_PROJECT), UINT(ID_OPTIONS), UINT(ID_FIND_IN_FILES),
                  UINT(ID_WHATS_NEW)})
    EXPECT_TRUE(CommandEnabled(id)) << id;
  // Close Project: no project is open.
  for (UINT id : {UINT(ID_START_DEBUG), UINT(ID_SAVE_ALL), UINT(ID_RENAME), UINT(ID_SAVE_AS),
                  UINT(ID_ALIGN_LEFT), UINT(ID_SCM_CHECKIN), UINT(ID_CLOSE_DOC),
                  UINT(ID_WINDOW_NEXT_DOC), UINT(ID_CLOSE_PROJECT)})
    EXPECT_FALSE(CommandEnabled(id)) << id;
}

TEST_F(FrameTest, RegisteredMessagesAnswerTheirOwnIds) {
  EXPECT_EQ((UINT)g_pMainFrame->SendMessage(UWM_NXD), UWM_NXD);
  EXPECT_EQ((UINT)g_pMainFrame->SendMessage(UWM_NXD_END), UWM_NXD_END);
  // The output bar is a window too but must not answer this message, so a sender can tell the
  // frame from others by the reply.
  EXPECT_NE((UINT)Bar()->SendMessage(UWM_NXD), UWM_NXD);
}

}  // namespace

namespace {

// Looks at the state the start-up leaves, so it holds only as long as the other tests hide the
// toolbars and close the panes they open.
TEST_F(FrameTest, StartsWithTheMainToolbarAndTheThreeMainPanes) {
  EXPECT_TRUE(g_pMainFrame->GetToolBar(IDR_MAINFRAME)->IsVisible());
  for (UINT id : {UINT(IDR_TOOLBAR_DEBUG), UINT(IDR_TOOLBAR_ALIGN), UINT(IDR_TOOLBAR_SCM),
                  UINT(IDR_TOOLBAR_COMPONENTS)})
    EXPECT_FALSE(g_pMainFrame->GetToolBar(id)->IsVisible()) << id;
  // Only the row of the Main toolbar is taken.
  CRect dock = g_pMainFrame->GetCommandBars()->GetDockRect(), main;
  g_pMainFrame->GetToolBar(IDR_MAINFRAME)->GetWindowRect(&main);
  // Equal heights mean that the docked area is one row high; a second toolbar row would make it
  // taller.
  EXPECT_EQ(dock.Height(), main.Height());
  CXTPDockingPaneManager* panes = g_pMainFrame->GetPaneManager();
  for (UINT id : {UINT(ID_PANE_PROJECT), UINT(ID_PANE_PROPERTY), UINT(ID_PANE_OUTPUT)})
    EXPECT_NE(panes->FindPane(id)->GetChild(), nullptr) << id;
}

// The number of colours an icon shows drawn over white, and whether any of
// it shows at all.
int IconColours(CTkImageManager* images, UINT id, CSize size) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // Made to match the screen and not dc: a new memory DC holds a monochrome bitmap, and a bitmap
  // matched to that would have only two colours.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, size.cx, size.cy);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT all = {0, 0, size.cx, size.cy};
  ::FillRect(dc, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  CDC wrapper;
  wrapper.Attach(dc);
  BOOL drawn = images->Draw(&wrapper, id, CPoint(0, 0));
  // Detached so that the wrapper's destructor does not delete dc, which is still read and then
  // released below.
  wrapper.Detach();
  std::set<COLORREF> colours;
  for (int y = 0; drawn && y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x) colours.insert(::GetPixel(dc, x, y));
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  // Gives 0 when the icon could not be drawn, because the loop over the pixels is then skipped.
  // The white ground counts as a colour where it shows.
  return (int)colours.size();
}

// Every button of the four toolbars, and so its menu command, and every pane
// has a drawn icon: many colours, not a plain square of a few. The
// screenshot toolbar_icons.png shows the toolbars.
TEST_F(FrameTest, ToolbarsAndPanesShowDrawnIcons) {
  const UINT bars[] = {IDR_MAINFRAME, IDR_TOOLBAR_DEBUG, IDR_TOOLBAR_ALIGN, IDR_TOOLBAR_SCM};
  for (UINT barId : bars) {
    CTkToolBar* bar = g_pMainFrame->GetToolBar(barId);
    ASSERT_NE(nullptr, bar) << barId;
    CTkImageManager* images = bar->GetImageManager();
    CTkControls* controls = bar->GetControls();
    ASSERT_GT(controls->GetCount(), 0) << barId;
    for (int i = 0; i < controls->GetCount(); ++i) {
      UINT id = controls->GetAt(i)->GetID();
      // Fatal, since the size and colours of an icon that is not there would say nothing.
      ASSERT_TRUE(images->HasIcon(id)) << barId << " " << id;
      EXPECT_GE(IconColours(images, id, images->GetIconSize(id)), 8) << barId << " " << id;
    }
  }
  CTkImageManager* paneImages = g_pMainFrame->GetPaneManager()->GetImageManager();
  for (UINT id : {UINT(ID_PANE_PROJECT), UINT(ID_PANE_PROPERTY), UINT(ID_PANE_OUTPUT), UINT(ID_PANE_VARIABLES),
                  UINT(ID_PANE_WATCH), UINT(ID_PANE_TOOLBOX)}) {
    ASSERT_TRUE(paneImages->HasIcon(id)) << id;
    EXPECT_GE(IconColours(paneImages, id, paneImages->GetIconSize(id)), 8) << id;
  }

  for (UINT barId : bars) g_pMainFrame->GetToolBar(barId)->SetVisible(TRUE);
  g_pMainFrame->RecalcLayout();
  // Gives the toolbars time to paint before the picture is taken.
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, L"toolbar_icons.png"));
  // The main toolbar is left showing, as it was at the start; the other three are hidden again.
  for (UINT barId : {UINT(IDR_TOOLBAR_DEBUG), UINT(IDR_TOOLBAR_ALIGN), UINT(IDR_TOOLBAR_SCM)})
    g_pMainFrame->GetToolBar(barId)->SetVisible(FALSE);
  g_pMainFrame->RecalcLayout();
}

TEST_F(FrameTest, ToolbarRecordKeepsItsBitsWhileNoDocumentIsOpen) {
  // A reference to the live option, so what the frame records on WM_USER is seen here directly.
  int& status = theApp.m_options.toolbarstatus;
  CTkToolBar* align = g_pMainFrame->GetToolBar(IDR_TOOLBAR_ALIGN);
  status = 3;
  align->SetVisible(FALSE);
  EXPECT_EQ(g_pMainFrame->SendMessage(WM_USER), 0);
  // The align toolbar is hidden, yet its bit stays: with no document window open, recording does
  // not clear bits.
  EXPECT_EQ(status & 3, 3);  // no document window: the bits stay
  align->SetVisible(TRUE);
  g_pMainFrame->SendMessage(WM_USER);
  // A visible align toolbar is recorded as bit 1.
  EXPECT_EQ(status & 1, 1);
  align->SetVisible(FALSE);
}

}  // namespace

namespace {

// Plain document windows stand in for the form, Global and script windows.
TEST_F(FrameTest, WindowCommandsStepThroughTheDocumentWindowsInOpeningOrder) {
  std::vector<CMDIChildWnd*> docs;
  for (const wchar_t* title : {L"Doc1", L"Doc2", L"Doc3"}) {
    auto* child = new CMDIChildWnd;
    ASSERT_TRUE(child->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                              g_pMainFrame));
    docs.push_back(child);
  }
  // Lets the frame take notice of the new windows before the command states are asked for.
  Idle();
  EXPECT_TRUE(CommandEnabled(ID_CLOSE_DOC));
  EXPECT_TRUE(CommandEnabled(ID_WINDOW_NEXT_DOC));
  // The numbers are places in docs, in opening order. Both ends wrap round: next from 2 goes to 0,
  // and previous from 0 goes to 2.
  struct Step {
    int from;
    UINT command;
    int to;
  } steps[] = {{0, ID_WINDOW_NEXT_DOC, 1}, {2, ID_WINDOW_NEXT_DOC, 0}, {0, ID_WINDOW_PREV_DOC, 2},
               {1, ID_WINDOW_PREV_DOC, 0}};
  for (const Step& s : steps) {
    // Activated anew for each step, so that a step does not depend on where the one before it
    // ended.
    g_pMainFrame->MDIActivate(docs[s.from]);
    g_pMainFrame->SendMessage(WM_COMMAND, s.command);
    EXPECT_EQ(g_pMainFrame->MDIGetActive(), docs[s.to]) << s.from << " " << s.command;
  }
  // With a document window open the toolbar record starts from nothing.
  theApp.m_options.toolbarstatus = 3;
  g_pMainFrame->SendMessage(WM_USER);
  // Both toolbars are hidden, so their bits go from 3 to 0; without a document window the same
  // message would have left them.
  EXPECT_EQ(theApp.m_options.toolbarstatus & 3, 0);

  // A left press on a tab selects its window and is taken; off the tabs it is not.
  CXTPTabClientWnd* tabs = g_pMainFrame->GetDocumentTabs();
  ASSERT_EQ(tabs->GetItemCount(), 3);
  CRect second = tabs->GetItemRect(tabs->GetItem(1));
  // The tab message carries the mouse message in wParam and the point in lParam; 1 means that the
  // frame took it.
  EXPECT_EQ(g_pMainFrame->SendMessage(TKWM_TABCLIENT_MOUSE, WM_LBUTTONDOWN,
                                      MAKELPARAM(second.CenterPoint().x, second.CenterPoint().y)),
            1);
  EXPECT_EQ(g_pMainFrame->MDIGetActive(), docs[1]);
  // An x of 30000 lies beyond the three tabs, so the press is left untaken.
  EXPECT_EQ(g_pMainFrame->SendMessage(TKWM_TABCLIENT_MOUSE, WM_LBUTTONDOWN, MAKELPARAM(30000, 5)), 0);
  // A right click opens the pop-up (closed again with Escape).
  vqtest::CallLater(300, [] { vqtest::SendKey(VK_ESCAPE); });
  // The pop-up keeps this call from returning until it closes, which is why the Escape key had to
  // be scheduled beforehand.
  EXPECT_EQ(g_pMainFrame->SendMessage(TKWM_TABCLIENT_MOUSE, WM_RBUTTONUP,
                                      MAKELPARAM(second.CenterPoint().x, second.CenterPoint().y)),
            1);

  // Close closes the active window.
  g_pMainFrame->SendMessage(WM_COMMAND, ID_CLOSE_DOC);
  // Polled, so the window may also close some time after the command returns; two of the three
  // then remain.
  EXPECT_TRUE(vqtest::PumpUntil([&] {
    CArray<CMDIChildWnd*, CMDIChildWnd*> open;
    return g_pMainFrame->GetOpenFrames(open) == 2;
  }));
  for (CMDIChildWnd* child : docs)
    if (::IsWindow(child->GetSafeHwnd())) child->DestroyWindow();
  Idle();
  EXPECT_FALSE(CommandEnabled(ID_CLOSE_DOC));
}

TEST_F(FrameTest, WhatsNewIsLeftOutOfTheMenuOutsideCodePage949) {
  // In code page 949 the entry stays in the menu, so there is nothing to check.
  if (::GetACP() == 949) GTEST_SKIP() << "the entry stays on this system";
  CMenu* menu = g_pMainFrame->GetMenu();
  ASSERT_NE(menu, nullptr);
  // GetMenuState gives -1 for an entry that does not exist, so this tells removed from merely
  // greyed. The Help entry is looked up the same way to show that the menu does find what it
  // holds.
  EXPECT_EQ(menu->GetMenuState(ID_WHATS_NEW, MF_BYCOMMAND), (UINT)-1);
  EXPECT_NE(menu->GetMenuState(ID_HELP, MF_BYCOMMAND), (UINT)-1);
}

}  // namespace
