// The application object: command update of menus, idle processing and the
// message loop, the registry profile and recent files, message boxes, wait
// cursors, bar layout.
#include <gtest/gtest.h>
#include <mfclayer.h>
#include <mfclayer/wnd.h>
#include <VqTestSupport.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

// The class uses the system's default procedure. The layer puts its own procedure on the window at
// creation, so the message maps still see the messages.
const wchar_t kClass[] = L"VqMfcWndAppTests";

// The names tell which map entries a command has: ID_NO_HANDLER has none, ID_HANDLER_ONLY a
// command entry but no update entry, and ID_APP_ONLY an entry in the application's map alone.
enum : UINT {
  ID_HANDLER_ONLY = 1000,
  ID_UPDATE_ON = 1001,
  ID_UPDATE_OFF = 1002,
  ID_NO_HANDLER = 1003,
  ID_RANGE_FIRST = 1010,
  ID_RANGE_LAST = 1012,
  ID_APP_ONLY = 1020,
  ID_CHECKED = 1030,
  ID_SUB_FIRST = 1040,
};

// The application object of the test program, which logs its start and its end. One static
// instance serves all tests, so a test that changes initResult, exitCode or another member has to
// set it back.
class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"MfcWndTests") {}
  std::vector<std::wstring> log;
  BOOL initResult = TRUE;
  int exitCode = -1;  // -1: the default ExitInstance
  BOOL InitInstance() override {
    log.push_back(L"init");
    return initResult;
  }
  int ExitInstance() override {
    log.push_back(L"exit");
    // The base class runs even when its code is replaced, so its own closing work is done in both
    // cases.
    int code = CWinApp::ExitInstance();
    return exitCode == -1 ? code : exitCode;
  }

 protected:
  afx_msg void OnAppOnly() { log.push_back(L"app"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
  ON_COMMAND(ID_APP_ONLY, &CTestApp::OnAppOnly)
END_MESSAGE_MAP()

CTestApp theApp;

// A frame-less window whose route ends at the application, as a frame's does.
class CRouteWnd : public CWnd {
 public:
  std::vector<std::wstring> log;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    // A command the window handles stops here. Just the ones it leaves go on to the application,
    // so no command runs twice.
    if (CWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
    return AfxGetApp()->OnCmdMsg(id, code, extra, info);
  }

 protected:
  afx_msg void OnCommandAny() { log.push_back(L"wnd"); }
  // Empty on purpose: the entry in the map gives the range a command handler, while OnUpdateRange
  // decides what is enabled.
  afx_msg void OnRangeCmd(UINT) {}
  afx_msg void OnUpdateOn(CCmdUI* ui) { ui->Enable(TRUE); }
  afx_msg void OnUpdateOff(CCmdUI* ui) { ui->Enable(FALSE); }
  // One handler serves the ids 1010 to 1012 and disables the last, which shows that it sees the id
  // of the item being updated.
  afx_msg void OnUpdateRange(CCmdUI* ui) { ui->Enable(ui->m_nID != ID_RANGE_LAST); }
  // Sets the check mark and says nothing about enabling. The menu test expects the item enabled
  // all the same, because its command has a handler.
  afx_msg void OnUpdateChecked(CCmdUI* ui) { ui->SetCheck(1); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRouteWnd, CWnd)
  ON_COMMAND(ID_HANDLER_ONLY, &CRouteWnd::OnCommandAny)
  ON_COMMAND(ID_UPDATE_ON, &CRouteWnd::OnCommandAny)
  ON_COMMAND(ID_UPDATE_OFF, &CRouteWnd::OnCommandAny)
  ON_COMMAND(ID_CHECKED, &CRouteWnd::OnCommandAny)
  ON_COMMAND(ID_SUB_FIRST, &CRouteWnd::OnCommandAny)
  ON_COMMAND_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, &CRouteWnd::OnRangeCmd)
  ON_UPDATE_COMMAND_UI(ID_UPDATE_ON, &CRouteWnd::OnUpdateOn)
  ON_UPDATE_COMMAND_UI(ID_UPDATE_OFF, &CRouteWnd::OnUpdateOff)
  ON_UPDATE_COMMAND_UI(ID_CHECKED, &CRouteWnd::OnUpdateChecked)
  ON_UPDATE_COMMAND_UI_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, &CRouteWnd::OnUpdateRange)
END_MESSAGE_MAP()

void RegisterClassOnce() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  AfxRegisterClass(&wc);
}

// Positions count separators and popups too. For a position that does not exist GetMenuState
// answers -1, which has all bits set, so the result is false.
bool Enabled(HMENU menu, UINT pos) { return !(::GetMenuState(menu, pos, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)); }

class WndApp : public ::testing::Test {
 protected:
  void SetUp() override { RegisterClassOnce(); }
  // Temporary window objects otherwise last until idle time, which most of these tests do not
  // reach.
  void TearDown() override { AfxDeleteTempMaps(); }
};

TEST_F(WndApp, ApplicationIsFoundByItsModule) {
  EXPECT_EQ(&theApp, AfxGetApp());
  // The application object is also the main thread's object, since CWinApp derives from
  // CWinThread.
  EXPECT_EQ(&theApp, AfxGetThread());
  EXPECT_STREQ(L"MfcWndTests", AfxGetApp()->m_pszAppName);
}

TEST_F(WndApp, WinMainRunsInitInstanceThenRunOrExitInstance) {
  // In the first row InitInstance fails, so Run is skipped and the result is the 5 from
  // ExitInstance. In the second Run is entered and -1 lets the base class choose the code, which
  // is 0.
  struct Case {
    BOOL init;
    int exitCode;
    int expected;
  } cases[] = {{FALSE, 5, 5}, {TRUE, -1, 0}};  // without a main window Run ends at once
  for (const Case& c : cases) {
    theApp.log.clear();
    theApp.initResult = c.init;
    theApp.exitCode = c.exitCode;
    EXPECT_EQ(c.expected, AfxWinMain(::GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L"-x"), SW_SHOW));
    EXPECT_EQ((std::vector<std::wstring>{L"init", L"exit"}), theApp.log);
  }
  // The application object is shared, so the defaults go back before other tests use it.
  theApp.initResult = TRUE;
  theApp.exitCode = -1;
  EXPECT_STREQ(L"-x", theApp.m_lpCmdLine);
  EXPECT_STREQ(L"mfcwnd_tests", theApp.m_pszExeName);
  EXPECT_STREQ(L"MfcWndTests", theApp.m_pszAppName);  // given by the constructor
}

TEST_F(WndApp, RegularDllWindowsRunInTheDllsScope) {
  HMODULE dll = ::LoadLibraryW(L"tests\\mfcwnd_test_regular.dll");
  ASSERT_NE(nullptr, dll);
  // The exports are declared extern "C", so they are found by their plain names. The cast has to
  // match the signature in the DLL, because nothing checks it.
  auto create = (HWND(*)())::GetProcAddress(dll, "CreateDllWindow");
  auto dllApp = (CWinApp * (*)())::GetProcAddress(dll, "DllApp");
  ASSERT_TRUE(create && dllApp);
  HWND h = create();
  ASSERT_NE(nullptr, h);
  // The message is sent from the program, yet the handler's AfxGetApp must find the DLL's
  // application. Its address comes back as the message result.
  EXPECT_EQ((LRESULT)dllApp(), ::SendMessageW(h, WM_USER + 10, 0, 0));
  EXPECT_EQ(&theApp, AfxGetApp());  // the program's scope is back afterwards
  // Read before FreeLibrary, since the application object lies in the DLL's memory.
  EXPECT_STREQ(L"DllWindowApp", dllApp()->m_pszAppName);
  ::DestroyWindow(h);
  ::FreeLibrary(dll);
}

// Notes the scope its handler runs in.
class CScopeProbe : public CWnd {
 public:
  struct Seen {
    CWinApp* app;
    HINSTANCE resources;
  };
  std::vector<Seen> seen;

 protected:
  afx_msg LRESULT OnProbe(WPARAM, LPARAM) {
    // Both values are taken inside the handler, because the scope may be another one as soon as it
    // returns.
    seen.push_back({AfxGetApp(), AfxGetResourceHandle()});
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CScopeProbe, CWnd)
  ON_MESSAGE(WM_USER + 11, &CScopeProbe::OnProbe)
END_MESSAGE_MAP()

// While a regular DLL's modal dialog pumps messages in the DLL's scope, the
// program's windows still run with the program's application and resources,
// whether a message is sent, dispatched from the queue or sent to descendants.
TEST_F(WndApp, ProgramWindowsKeepTheirScopeWhileARegularDllPumps) {
  HMODULE dll = ::LoadLibraryW(L"tests\\mfcwnd_test_regular.dll");
  ASSERT_NE(nullptr, dll);
  auto runModal = (INT_PTR(*)())::GetProcAddress(dll, "RunDllModalDialog");
  auto dllState = (AFX_MODULE_STATE * (*)())::GetProcAddress(dll, "DllModuleState");
  ASSERT_TRUE(runModal && dllState);
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, kClass, L"scope parent", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  CScopeProbe probe;
  ASSERT_TRUE(probe.Create(kClass, L"", WS_CHILD, CRect(0, 0, 10, 10), &parent, 3));

  // Filled in by the callback while the dialog runs and checked after it has closed, so that a
  // failed check does not leave the dialog open.
  AFX_MODULE_STATE* scopeDuringDialog = nullptr;
  AFX_MODULE_STATE* scopeAfterSends = nullptr;
  vqtest::WindowQuery dialog{L"#32770", L"Dll modal dialog"};
  // The dialog template has no WS_VISIBLE style, so the search must not depend on the window being
  // visible already.
  dialog.visibleOnly = false;
  // The callback reaches the probe in three ways: a direct send, a send to the parent's
  // descendants, and a post that the dialog's own loop dispatches later.
  vqtest::CallWhenShown([&] { return vqtest::FindWindowBy(dialog); }, [&](HWND box) {
    scopeDuringDialog = AfxGetModuleState();
    ::SendMessageW(probe.m_hWnd, WM_USER + 11, 0, 0);
    parent.SendMessageToDescendants(WM_USER + 11, 0, 0, TRUE, TRUE);
    ::PostMessageW(probe.m_hWnd, WM_USER + 11, 0, 0);
    // Taken after the two sends, while the posted message still waits in the queue.
    scopeAfterSends = AfxGetModuleState();
    ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);  // after the posted message
  });
  // Blocks until the dialog ends. If the cancel does not arrive, the dialog's own timer ends it
  // after 5 seconds with -2, and a template failure gives -3, so either shows up here as a wrong
  // answer.
  EXPECT_EQ(IDCANCEL, runModal());
  EXPECT_EQ(dllState(), scopeDuringDialog) << "the dialog runs in the DLL's scope";
  EXPECT_EQ(dllState(), scopeAfterSends) << "each handler restores the scope it found";
  // One entry for each way of delivery: sent, sent to descendants, posted.
  ASSERT_EQ(3u, probe.seen.size());
  for (const CScopeProbe::Seen& s : probe.seen) {
    EXPECT_EQ(&theApp, s.app);
    EXPECT_EQ(::GetModuleHandleW(nullptr), s.resources);
  }
  EXPECT_EQ(&theApp, AfxGetApp());
  // Destroys the probe's window as well, since it is a child, while both C++ objects still exist.
  parent.DestroyWindow();
  ::FreeLibrary(dll);
}

TEST_F(WndApp, CommandsRouteFromTheWindowToTheApplication) {
  CRouteWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, kClass, L"route", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  // Other tests write to the same log of the shared application object.
  theApp.log.clear();
  ::SendMessageW(wnd.m_hWnd, WM_COMMAND, ID_HANDLER_ONLY, 0);
  ::SendMessageW(wnd.m_hWnd, WM_COMMAND, ID_APP_ONLY, 0);
  EXPECT_EQ(std::vector<std::wstring>{L"wnd"}, wnd.log);
  EXPECT_EQ(std::vector<std::wstring>{L"app"}, theApp.log);
  // A command that its update handler disables does not run, from a menu or an accelerator.
  wnd.log.clear();
  ::SendMessageW(wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(ID_UPDATE_OFF, 1), 0);
  ::SendMessageW(wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(ID_UPDATE_OFF, 0), 0);
  ::SendMessageW(wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(ID_UPDATE_ON, 1), 0);
  // Three commands were sent and one ran. ID_UPDATE_OFF is refused with code 1, as from an
  // accelerator, and with code 0, as from a menu, while ID_UPDATE_ON passes.
  EXPECT_EQ(std::vector<std::wstring>{L"wnd"}, wnd.log);
  wnd.DestroyWindow();
}

TEST_F(WndApp, MenuItemsFollowHandlersAndUpdateHandlers) {
  CRouteWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, kClass, L"route", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  CMenu popup, sub;
  ASSERT_TRUE(popup.CreatePopupMenu());
  ASSERT_TRUE(sub.CreatePopupMenu());
  sub.AppendMenu(MF_STRING, ID_SUB_FIRST, L"first of sub");
  struct Item {
    UINT id;
    bool enabled;
  } items[] = {
      {ID_HANDLER_ONLY, true}, {ID_UPDATE_ON, true}, {ID_UPDATE_OFF, false}, {ID_NO_HANDLER, false},
      {ID_RANGE_FIRST, true}, {ID_RANGE_LAST, false}, {ID_APP_ONLY, true}, {ID_CHECKED, true},
  };
  // Every item starts gray, so one that is enabled at the end was enabled by the update and did
  // not just keep its state.
  for (const Item& item : items) popup.AppendMenu(MF_STRING | MF_GRAYED, item.id, L"item");
  popup.AppendMenu(MF_SEPARATOR);
  // Detach hands the menu handle over to the popup, which destroys its submenus along with itself.
  // A CMenu that still held the handle would destroy it a second time.
  popup.AppendMenu(MF_POPUP | MF_GRAYED, (UINT_PTR)sub.Detach(), L"sub");
  CMenu subOff, subNone;  // first commands: disabled by its update handler; without any handler
  subOff.CreatePopupMenu();
  subOff.AppendMenu(MF_STRING, ID_UPDATE_OFF, L"off");
  subNone.CreatePopupMenu();
  subNone.AppendMenu(MF_STRING, ID_NO_HANDLER, L"none");
  subNone.AppendMenu(MF_STRING, ID_HANDLER_ONLY, L"reachable");
  popup.AppendMenu(MF_POPUP, (UINT_PTR)subOff.Detach(), L"sub off");
  popup.AppendMenu(MF_POPUP, (UINT_PTR)subNone.Detach(), L"sub none");

  // TRUE asks for items without a command handler to be grayed, which is what the ID_NO_HANDLER
  // row expects.
  AfxUpdateMenuCmdUI(&wnd, &popup, TRUE);
  for (UINT i = 0; i < sizeof(items) / sizeof(items[0]); i++)
    EXPECT_EQ(items[i].enabled, Enabled(popup.m_hMenu, i)) << "item " << items[i].id;
  // Positions 0 to 7 are the items of the table, with ID_CHECKED last. The separator is 8, and the
  // three submenus follow at 9, 10 and 11.
  EXPECT_TRUE(::GetMenuState(popup.m_hMenu, 7, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_TRUE(Enabled(popup.m_hMenu, 9));    // the popup follows its first command
  EXPECT_FALSE(Enabled(popup.m_hMenu, 10));  // ... and its update handler
  EXPECT_TRUE(Enabled(popup.m_hMenu, 11));   // but stays open without a handler
  EXPECT_TRUE(wnd.log.empty());            // updating calls no command handler
  wnd.DestroyWindow();
}

// ---------------------------------------------------------------------------
// The message loop and idle processing

class CIdleChild : public CWnd {
 public:
  int updates = 0;

 protected:
  afx_msg LRESULT OnIdleUpdate(WPARAM wp, LPARAM) {
    if (wp == TRUE) updates++;
    // Ends the loop from inside the idle update. Without it Run would wait for messages forever,
    // and the code 7 shows that the loop ended here.
    AfxPostQuitMessage(7);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CIdleChild, CWnd)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, &CIdleChild::OnIdleUpdate)
END_MESSAGE_MAP()

TEST_F(WndApp, RunUpdatesDescendantsAtIdleAndEndsAtQuit) {
  CWnd main;
  ASSERT_TRUE(main.CreateEx(0, kClass, L"main", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  CIdleChild child;
  ASSERT_TRUE(child.Create(kClass, L"", WS_CHILD, CRect(0, 0, 10, 10), &main, 5));
  // Run ends at once without a main window, and the idle update looks for the child below this
  // one. The pointer is cleared afterwards because the window object lives on the stack.
  theApp.m_pMainWnd = &main;
  int code = theApp.Run();
  theApp.m_pMainWnd = nullptr;
  EXPECT_EQ(7, code);
  // At least one and not exactly one, as the test leaves open how often idle work runs before the
  // quit is taken.
  EXPECT_GE(child.updates, 1);
  main.DestroyWindow();
}

TEST_F(WndApp, PumpMessageConsumesQuitAndAnswersFalse) {
  ::PostQuitMessage(3);
  EXPECT_FALSE(AfxPumpMessage());
  // The quit message stays in the thread state after the pump, and its wParam carries the exit
  // code.
  EXPECT_EQ(3, (int)AfxGetThreadState()->m_msgCur.wParam);
  MSG msg;
  // The quit must be gone from the queue, or it would end the message loop of a later test.
  EXPECT_FALSE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(WndApp, IdleMessagesTable) {
  // The order of the rows matters, because the last mouse position is remembered: a move to (5, 5)
  // counts, the same position again does not, and (6, 5) counts once more.
  struct Case {
    UINT message;
    POINT pt;
    BOOL idle;
  } cases[] = {
      {WM_MOUSEMOVE, {5, 5}, TRUE}, {WM_MOUSEMOVE, {5, 5}, FALSE}, {WM_MOUSEMOVE, {6, 5}, TRUE},
      {WM_PAINT, {0, 0}, FALSE},    {0x0118, {0, 0}, FALSE},       {WM_KEYDOWN, {0, 0}, TRUE},
  };
  for (const Case& c : cases) {
    MSG msg{nullptr, c.message, 0, 0, 0, c.pt};
    EXPECT_EQ(c.idle, AfxIsIdleMessage(&msg)) << c.message;
  }
}

// ---------------------------------------------------------------------------
// The profile in the registry

class ProfileTest : public ::testing::Test {
 protected:
  // The registry tree is deleted before each test as well as after it, so values left by a run
  // that broke off cannot make a test pass.
  void SetUp() override {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VelquinTests");
    // The two strings belong to the application object and come from the C heap, hence free and
    // not delete. Clearing them makes each test start without a registry key.
    free((void*)theApp.m_pszRegistryKey);
    free((void*)theApp.m_pszProfileName);
    theApp.m_pszRegistryKey = nullptr;
    theApp.m_pszProfileName = nullptr;
  }
  void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VelquinTests"); }
};

TEST_F(ProfileTest, WithoutRegistryKeyAnswersDefaultsAndWritesNothing) {
  EXPECT_EQ(5u, theApp.GetProfileInt(L"S", L"I", 5));
  EXPECT_EQ(CString(L"def"), theApp.GetProfileString(L"S", L"T", L"def"));
  EXPECT_FALSE(theApp.WriteProfileInt(L"S", L"I", 1));
  EXPECT_EQ(nullptr, theApp.GetAppRegistryKey());
}

TEST_F(ProfileTest, ValuesRoundTripThroughTheRegistry) {
  theApp.SetRegistryKey(L"VelquinTests");
  // SetUp cleared the profile name, so SetRegistryKey fills it from the application name.
  EXPECT_STREQ(L"MfcWndTests", theApp.m_pszProfileName);
  // A replaced profile name, as a program may set it.
  free((void*)theApp.m_pszProfileName);
  // Has to come from the C heap, because SetUp of a later test releases it with free. The
  // backslash puts the sections one key deeper, as the path read below shows.
  theApp.m_pszProfileName = _wcsdup(L"MfcWndTests\\BarSetting");

  ASSERT_TRUE(theApp.WriteProfileInt(L"Layout", L"Width", -17));
  ASSERT_TRUE(theApp.WriteProfileString(L"Layout", L"Name", L"pane \u00e9"));
  // The zero at the front would cut the data short if it were handled as text.
  BYTE bytes[] = {0, 1, 2, 250, 255};
  ASSERT_TRUE(theApp.WriteProfileBinary(L"Layout", L"Blob", bytes, sizeof(bytes)));

  // The registry holds an unsigned 32-bit value, so -17 comes back as 4294967279 and a caller has
  // to cast it to int.
  EXPECT_EQ((UINT)-17, theApp.GetProfileInt(L"Layout", L"Width", 0));
  EXPECT_EQ(CString(L"pane \u00e9"), theApp.GetProfileString(L"Layout", L"Name"));
  // GetProfileBinary allocates the buffer, and the caller frees it with delete[].
  LPBYTE data = nullptr;
  UINT size = 0;
  ASSERT_TRUE(theApp.GetProfileBinary(L"Layout", L"Blob", &data, &size));
  ASSERT_EQ(sizeof(bytes), size);
  EXPECT_EQ(0, memcmp(bytes, data, size));
  delete[] data;
  EXPECT_EQ(9u, theApp.GetProfileInt(L"Layout", L"Missing", 9));

  // The values lie where other programs find them.
  DWORD value = 0, cb = sizeof(value);
  EXPECT_EQ(ERROR_SUCCESS, ::RegGetValueW(HKEY_CURRENT_USER, L"Software\\VelquinTests\\MfcWndTests\\BarSetting\\Layout",
                                          L"Width", RRF_RT_REG_DWORD, nullptr, &value, &cb));
  EXPECT_EQ((DWORD)-17, value);

  // A null value removes the entry; a null entry removes the section.
  ASSERT_TRUE(theApp.WriteProfileString(L"Layout", L"Name", nullptr));
  EXPECT_EQ(CString(L"gone"), theApp.GetProfileString(L"Layout", L"Name", L"gone"));
  ASSERT_TRUE(theApp.WriteProfileString(L"Layout", nullptr, nullptr));
  // Width was written before and never removed by itself, so getting the default back shows that
  // the whole section is gone.
  EXPECT_EQ(0u, theApp.GetProfileInt(L"Layout", L"Width", 0));
}

TEST_F(ProfileTest, RecentFilesAreKeptNewestFirstAndWrittenBack) {
  theApp.SetRegistryKey(L"VelquinTests");
  theApp.LoadStdProfileSettings(3);
  ASSERT_NE(nullptr, theApp.m_pRecentFileList);
  // After three files the list is c, b, a. "C:\A.XML" equals a.xml apart from case, so it replaces
  // that entry at the front: A, c, b. Adding d pushes b out of the three places and leaves d, A,
  // c.
  for (LPCWSTR path : {L"C:\\a.xml", L"C:\\b.xml", L"C:\\c.xml", L"C:\\A.XML", L"C:\\d.xml"})
    theApp.AddToRecentFileList(path);
  CRecentFileList& list = *theApp.m_pRecentFileList;
  EXPECT_EQ(CString(L"C:\\d.xml"), list[0]);
  EXPECT_EQ(CString(L"C:\\A.XML"), list[1]);
  EXPECT_EQ(CString(L"C:\\c.xml"), list[2]);
  theApp.SaveStdProfileSettings();
  // The stored names count from 1, so File2 holds list[1].
  EXPECT_EQ(CString(L"C:\\A.XML"), theApp.GetProfileString(L"Recent File List", L"File2"));

  theApp.LoadStdProfileSettings(3);
  EXPECT_EQ(CString(L"C:\\d.xml"), (*theApp.m_pRecentFileList)[0]);
  EXPECT_EQ(CString(L"C:\\c.xml"), (*theApp.m_pRecentFileList)[2]);
  // The application object outlives the test, so the list is freed and the pointer cleared for the
  // tests that follow.
  delete theApp.m_pRecentFileList;
  theApp.m_pRecentFileList = nullptr;
}

// ---------------------------------------------------------------------------
// Message boxes, wait cursors, bar layout

TEST_F(WndApp, MessageBoxShowsTheApplicationNameAndAnswersTheButton) {
  // Must exist before the call below, which blocks until a button of the box is pressed.
  vqtest::MessageBoxAnswerer answerer(IDNO);
  EXPECT_EQ(IDNO, AfxMessageBox(L"Save the form?", MB_YESNO));
  ASSERT_EQ(1, answerer.Count());
  EXPECT_EQ(L"MfcWndTests", answerer.Answered()[0].caption);
  EXPECT_EQ(L"Save the form?", answerer.Answered()[0].text);
  // A string resource as the text.
  answerer.SetButton(IDYES);
  // This overload takes the id of a string resource. The answerer keeps counting, so the second
  // box makes the count 2.
  EXPECT_EQ(IDYES, AfxMessageBox(61000, MB_YESNO | MB_ICONQUESTION));
  ASSERT_EQ(2, answerer.Count());
  EXPECT_EQ(L"Delete the selected items?", answerer.LastText());
}

TEST_F(WndApp, WaitCursorsNest) {
  {
    CWaitCursor outer;
    EXPECT_EQ(1, theApp.m_nWaitCursorCount);
    {
      CWaitCursor inner;
      EXPECT_EQ(2, theApp.m_nWaitCursorCount);
    }
    // The inner object takes back just its own level, so the wait state lasts until the outer one
    // ends as well.
    EXPECT_EQ(1, theApp.m_nWaitCursorCount);
  }
  EXPECT_EQ(0, theApp.m_nWaitCursorCount);
}

// A bar that takes a strip of the given height from the top of the layout.
class CStripBar : public CWnd {
 public:
  int height = 20;

 protected:
  afx_msg LRESULT OnSizeParent(WPARAM, LPARAM lp) {
    auto* layout = (AFX_SIZEPARENTPARAMS*)lp;
    // The strip is computed before the top moves. With heights 20 and 30 the two bars together
    // take 50 pixels, and the next receiver starts below what has been taken.
    CRect r(layout->rect.left, layout->rect.top, layout->rect.right, layout->rect.top + height);
    layout->rect.top += height;
    layout->sizeTotal.cy += height;
    AfxRepositionWindow(layout, m_hWnd, &r);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CStripBar, CWnd)
  ON_MESSAGE(WM_SIZEPARENT, &CStripBar::OnSizeParent)
END_MESSAGE_MAP()

TEST_F(WndApp, RepositionBarsGivesTheRestToTheLeftOverChild) {
  CWnd host;  // a dialog-like window, no frame
  ASSERT_TRUE(host.CreateEx(0, kClass, L"host", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
  CRect client;
  host.GetClientRect(&client);
  CStripBar bar1, bar2;
  bar2.height = 30;
  CWnd rest;
  // The two bar ids lie in the range 0xE800 to 0xE8FF used below. The third child, 0xE900, is
  // outside it and is named as the one that gets the rest.
  ASSERT_TRUE(bar1.Create(kClass, L"", WS_CHILD, CRect(0, 0, 1, 1), &host, 0xE801));
  ASSERT_TRUE(bar2.Create(kClass, L"", WS_CHILD, CRect(0, 0, 1, 1), &host, 0xE802));
  ASSERT_TRUE(rest.Create(kClass, L"", WS_CHILD, CRect(0, 0, 1, 1), &host, 0xE900));

  CRect query;
  // The query fills in the rectangle that would be left over: the client area less 20 + 30 = 50
  // pixels at the top. The call after it does the real layout and must arrive at the same
  // rectangle.
  host.RepositionBars(0xE800, 0xE8FF, 0xE900, CWnd::reposQuery, &query);
  EXPECT_EQ(CRect(0, 50, client.right, client.bottom), query);

  host.RepositionBars(0xE800, 0xE8FF, 0xE900);
  CRect r;
  rest.GetWindowRect(&r);
  // GetWindowRect answers in screen coordinates, while the expected rectangle is in the host's
  // client area.
  host.ScreenToClient(&r);
  EXPECT_EQ(CRect(0, 50, client.right, client.bottom), r);
  bar2.GetWindowRect(&r);
  host.ScreenToClient(&r);
  EXPECT_EQ(30, r.Height());
  host.DestroyWindow();
}

}  // namespace
