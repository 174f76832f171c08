// CWinThread and CWinApp: start-up, the message loop, idle processing,
// message boxes, wait cursors and OLE start-up.
#include "wndint.h"
#include "mfclayer/doc.h"
#include <ole2.h>
#include <stdlib.h>

using namespace afxwnd;

namespace {

// Carries a program from start-up to exit. AfxWinMain passes the start-up values to the
// application object, calls InitInstance and then Run, and at the end drops temporaries and ends
// OLE. Run alternates between OnIdle, while the queue is empty, and AfxPumpMessage, which lets
// AfxPreTranslateMessage take a message before it is dispatched. Pump, idle test and exit code
// share the thread state's m_msgCur, so the exit code must be read before another message
// overwrites it. The module state points to the application object from its constructor to its
// destructor; message boxes and wait cursors use that object when there is one.
thread_local bool t_oleInitialized = false;
bool g_controlContainer = false;

// The copy comes from the C heap, so it must go back through Free below and not through delete.
LPWSTR Duplicate(LPCWSTR text) { return text ? _wcsdup(text) : nullptr; }
void Free(LPCWSTR& text) {
  free((void*)text);
  text = nullptr;
}

// The application layer's part of a regular DLL's start and end.
BOOL AFXAPI DllInitInstance(AFX_MODULE_STATE* state) {
  CWinApp* app = state->m_pCurrentWinApp;
  // A module without an application object has nothing to start and counts as a success.
  if (!app) return TRUE;
  app->SetCurrentHandles(state->m_hCurrentInstanceHandle, nullptr, SW_SHOWNORMAL);
  return app->InitInstance();
}
void AFXAPI DllExitInstance(AFX_MODULE_STATE* state) {
  if (CWinApp* app = state->m_pCurrentWinApp) app->ExitInstance();
}
void AFXAPI ModuleUnloading(AFX_MODULE_STATE*) {}
int AFXAPI MessageBoxCallback(LPCWSTR text, UINT type, UINT helpId) { return AfxMessageBox(text, type, helpId); }
// A thread's temporaries and maps go with the thread (permanent objects belong to their owners).
void AFXAPI ThreadEnding(_AFX_THREAD_STATE* state) {
  auto* maps = static_cast<ThreadMaps*>(state->m_pWindowLayer);
  if (!maps) return;
  // Temporary wrappers only borrow their handles. The callbacks blank the handle, so that deleting
  // a wrapper leaves the system object alone.
  maps->wnd.DeleteTemporaries([](CWnd* w) { w->m_hWnd = nullptr; });
  maps->dc.DeleteTemporaries([](CDC* dc) { dc->m_hDC = dc->m_hAttribDC = nullptr; });
  maps->gdi.DeleteTemporaries([](CGdiObject* o) { o->m_hObject = nullptr; });
  maps->menu.DeleteTemporaries([](CMenu* m) { m->m_hMenu = nullptr; });
  maps->imageList.DeleteTemporaries([](CImageList* l) { l->m_hImageList = nullptr; });
  delete maps;
  // A second call for the same thread then stops at the null test above.
  state->m_pWindowLayer = nullptr;
}

// The initialisers are positional and must keep the member order of AFX_APP_CALLBACKS.
const AFX_APP_CALLBACKS kCallbacks = {&DllInitInstance, &DllExitInstance, &ModuleUnloading, &MessageBoxCallback,
                                      &ThreadEnding};
// The constructor of the global object registers the table during static initialisation, before
// the program's entry function runs.
struct InstallCallbacks {
  InstallCallbacks() { AfxSetAppCallbacks(&kCallbacks); }
} g_installCallbacks;

// The system message box; the owner's root owner is disabled meanwhile too,
// so a box over a floating pane or a modeless dialog leaves no way to the
// main window.
int OwnedMessageBox(CWnd* owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  HWND hOwner = owner ? owner->m_hWnd : nullptr;
  // Lives until the function returns, so it spans the whole time the box is open.
  ModalOwners owners(hOwner, hOwner);
  return ::MessageBoxW(hOwner, text, caption ? caption : L"", type);
}

// Gathers the handles first, so that OnIdle walks a finished list while update handlers create or
// destroy windows.
BOOL CALLBACK CollectThreadWindow(HWND hWnd, LPARAM lParam) {
  reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
  return TRUE;
}

void SendIdleUpdate(CWnd* wnd) {
  ::SendMessageW(wnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
  wnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
}

}  // namespace

// ---------------------------------------------------------------------------
// Threads

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread() = default;
CWinThread::CWinThread(AFX_THREADPROC fn, LPVOID param) : m_pfnThreadProc(fn), m_pThreadParams(param) {}
CWinThread::~CWinThread() {
  // An object without a thread procedure keeps its handle unclosed: AfxWinInit stores the
  // pseudo-handle from GetCurrentThread, which needs no CloseHandle.
  if (m_hThread && m_pfnThreadProc) ::CloseHandle(m_hThread);
}

CWnd* CWinThread::GetMainWnd() { return m_pMainWnd; }
BOOL CWinThread::InitInstance() { return FALSE; }
// When the pump has taken WM_QUIT, m_msgCur still holds it, and its wParam is the code given to
// PostQuitMessage. AfxPostQuitMessage(3) thus makes Run return 3.
int CWinThread::ExitInstance() { return (int)AfxGetThreadState()->m_msgCur.wParam; }
BOOL CWinThread::PreTranslateMessage(MSG*) { return FALSE; }
BOOL CWinThread::PumpMessage() { return AfxPumpMessage(); }
BOOL CWinThread::IsIdleMessage(MSG* pMsg) { return AfxIsIdleMessage(pMsg); }
void CWinThread::Delete() {
  // The object may be gone after this call, so a caller must not touch it again.
  if (m_bAutoDelete) delete this;
}

int CWinThread::Run() {
  _AFX_THREAD_STATE* ts = AfxGetThreadState();
  // Starts as TRUE so that commands get their first update before any message arrives.
  BOOL idle = TRUE;
  LONG idleCount = 0;
  for (;;) {
    // With an empty queue OnIdle(0) returns TRUE and OnIdle(1) returns FALSE, which ends the idle
    // round. PumpMessage then blocks in GetMessageW until something arrives. An override that
    // keeps returning TRUE keeps this loop running.
    while (idle && !::PeekMessageW(&ts->m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(idleCount++)) idle = FALSE;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      // Only a message that may have changed something starts a new idle round from count 0.
      if (IsIdleMessage(&ts->m_msgCur)) {
        idle = TRUE;
        idleCount = 0;
      }
    } while (::PeekMessageW(&ts->m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinThread::OnIdle(LONG count) {
  if (count <= 0) {
    // Command update of the main window, its permanent descendants and every
    // other visible permanent top-level frame of this thread.
    CWnd* main = GetMainWnd();
    if (main && main->m_hWnd) SendIdleUpdate(main);
    std::vector<HWND> windows;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CollectThreadWindow, (LPARAM)&windows);
    for (HWND hWnd : windows) {
      if (main && hWnd == main->m_hWnd) continue;
      // Looked up again for each handle: a window without a permanent object, or one destroyed by
      // an earlier update handler, yields null and is skipped.
      CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
      if (wnd && wnd->IsFrameWnd() && ::IsWindowVisible(hWnd)) SendIdleUpdate(wnd);
    }
    // Asks for one more pass, in which the temporaries are deleted.
    return TRUE;
  }
  // Pointers to temporary wrappers do not outlive this pass, so code must not keep them from one
  // message to the next.
  if (count == 1) AfxDeleteTempMaps();
  return FALSE;
}

BOOL AFXAPI AfxIsIdleMessage(MSG* pMsg) {
  _AFX_THREAD_STATE* ts = AfxGetThreadState();
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
    // A mouse move that did not move is no reason for idle work.
    if (ts->m_ptCursorLast.x == pMsg->pt.x && ts->m_ptCursorLast.y == pMsg->pt.y && pMsg->message == ts->m_nMsgLast)
      return FALSE;
    // Remembers position and kind of the move. A second WM_MOUSEMOVE at the same point is then
    // ignored, while a change to WM_NCMOUSEMOVE at that point still counts.
    ts->m_ptCursorLast = pMsg->pt;
    ts->m_nMsgLast = pMsg->message;
    return TRUE;
  }
  // Painting and caret blinking change no command state. If they counted, a blinking caret alone
  // would bring a full command update with each blink.
  return pMsg->message != WM_PAINT && pMsg->message != 0x0118;  // 0x0118: the caret blink
}

BOOL AFXAPI AfxPumpMessage() {
  _AFX_THREAD_STATE* ts = AfxGetThreadState();
  if (!::GetMessageW(&ts->m_msgCur, nullptr, 0, 0)) return FALSE;  // WM_QUIT is consumed
  // WM_KICKIDLE just wakes the loop and is not dispatched. A TRUE from the pre-translation means
  // the message is used up, so neither a character message nor a window procedure call follows.
  if (ts->m_msgCur.message != WM_KICKIDLE && !AfxPreTranslateMessage(&ts->m_msgCur)) {
    ::TranslateMessage(&ts->m_msgCur);
    ::DispatchMessageW(&ts->m_msgCur);
  }
  return TRUE;
}

BOOL afxwnd::OfferKeyToMainWindow(HWND self, MSG* pMsg) {
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
  CWnd* main = AfxGetMainWnd();
  HWND hMain = main ? main->m_hWnd : nullptr;
  // Nothing is offered when the caller is the main window itself, or when a modal window has
  // disabled the main window.
  if (!hMain || hMain == self || !::IsWindowEnabled(hMain)) return FALSE;
  return main->PreTranslateMessage(pMsg);
}

BOOL AFXAPI AfxPreTranslateMessage(MSG* pMsg) {
  // Messages posted to the thread have no window and go straight to the thread object.
  if (pMsg->hwnd) {
    CWnd* main = AfxGetMainWnd();
    HWND hMain = main ? main->m_hWnd : nullptr;
    if (CWnd::WalkPreTranslateTree(hMain, pMsg)) return TRUE;
    // The main window gets a last chance at messages of other top-level
    // windows, unless a modal window has disabled it. (A dialog on the way
    // offered it its keys before the dialog manager took them.)
    if (hMain && TopLevelOf(pMsg->hwnd) != hMain && ::IsWindowEnabled(hMain) && main->PreTranslateMessage(pMsg))
      return TRUE;
  }
  CWinThread* thread = AfxGetThread();
  return thread ? thread->PreTranslateMessage(pMsg) : FALSE;
}

void AFXAPI AfxPostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

void AFXAPI AfxDeleteTempMaps() {
  // Empties the maps but keeps them for further use, unlike ThreadEnding, which deletes the maps
  // as well.
  CWnd::DeleteTempMap();
  CDC::DeleteTempMap();
  CGdiObject::DeleteTempMap();
  CMenu::DeleteTempMap();
  CImageList::DeleteTempMap();
}

CWinThread* AFXAPI AfxGetThread() {
  AFX_MODULE_THREAD_STATE* mts = AfxGetModuleThreadState();
  if (mts && mts->m_pCurrentWinThread) return mts->m_pCurrentWinThread;
  // A thread without an object of its own is served by the application object.
  return AfxGetApp();
}

CWnd* AFXAPI AfxGetMainWnd() {
  // Tries the current thread, then the current module's application, then the program's own
  // application. The last step serves a DLL whose application object has no main window.
  CWinThread* thread = AfxGetThread();
  if (thread && thread->m_pMainWnd) return thread->m_pMainWnd;
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd) return app->m_pMainWnd;
  AFX_MODULE_STATE* program = AfxGetAppModuleState();
  if (program && program->m_pCurrentWinApp) return program->m_pCurrentWinApp->m_pMainWnd;
  return nullptr;
}

// ---------------------------------------------------------------------------
// The application

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
  ON_COMMAND_EX_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, &CWinApp::OnOpenRecentFile)
  ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, &CWinApp::OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCWSTR appName) {
  m_pszAppName = Duplicate(appName);
  m_nThreadID = ::GetCurrentThreadId();
  // The application object belongs to the module its address lies in.
  if (AFX_MODULE_STATE* state = AfxModuleStateFromAddress(this)) {
    state->m_pCurrentWinApp = this;
    // The state shares this pointer and holds no copy, so it must be reset before the string is
    // freed.
    if (m_pszAppName) state->m_lpszCurrentAppName = m_pszAppName;
  }
}

CWinApp::~CWinApp() {
  delete m_pRecentFileList;
  m_pRecentFileList = nullptr;
  delete m_pDocManager;  // and its templates
  m_pDocManager = nullptr;
  if (AFX_MODULE_STATE* state = AfxModuleStateFromAddress(this)) {
    // Clears the entry only while it still names this object; another application object may have
    // registered since.
    if (state->m_pCurrentWinApp == this) state->m_pCurrentWinApp = nullptr;
    if (state->m_lpszCurrentAppName == m_pszAppName) state->m_lpszCurrentAppName = nullptr;
  }
  // Must follow the reset above, or the module state would point to freed text.
  Free(m_pszAppName);
  Free(m_pszExeName);
  Free(m_pszHelpFilePath);
  Free(m_pszRegistryKey);
  Free(m_pszProfileName);
  if (m_hDevMode) ::GlobalFree(m_hDevMode);
  if (m_hDevNames) ::GlobalFree(m_hDevNames);
}

void CWinApp::SetCurrentHandles(HINSTANCE instance, LPWSTR cmdLine, int cmdShow) {
  m_hInstance = instance;
  m_lpCmdLine = cmdLine ? cmdLine : const_cast<LPWSTR>(L"");
  m_nCmdShow = cmdShow;
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(instance, path, MAX_PATH);
  // The names below are filled in only where they are still null, so a name given to the
  // constructor or set earlier stays.
  if (!m_pszExeName) {
    LPCWSTR name = wcsrchr(path, L'\\');
    name = name ? name + 1 : path;
    CString title(name);
    int dot = title.ReverseFind(L'.');
    // C:\Bin\Tool.exe gives the title Tool. The test for a position above 0 keeps a name that
    // merely starts with a dot from becoming empty.
    if (dot > 0) title = title.Left(dot);
    m_pszExeName = Duplicate(title);
  }
  if (!m_pszAppName) {
    // String 57344 of the module itself, else the file title.
    const wchar_t* text = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself. That text
    // need not end in a null character, so the copy is made with the returned length.
    int length = ::LoadStringW(instance, AFX_IDS_APP_TITLE, (LPWSTR)&text, 0);
    m_pszAppName = length > 0 ? Duplicate(CString(text, length)) : Duplicate(m_pszExeName);
  }
  if (!m_pszHelpFilePath) {
    CString help(path);
    int dot = help.ReverseFind(L'.');
    if (dot > 0) help = help.Left(dot);
    // The help file is expected beside the module: C:\Bin\Tool.exe gives C:\Bin\Tool.HLP.
    help += L".HLP";
    m_pszHelpFilePath = Duplicate(help);
  }
  if (AFX_MODULE_STATE* state = AfxModuleStateFromAddress(this)) state->m_lpszCurrentAppName = m_pszAppName;
}

BOOL CWinApp::InitApplication() { return TRUE; }
BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() {
  // An override that does not call this base version leaves the recent-file list unsaved.
  SaveStdProfileSettings();
  return CWinThread::ExitInstance();
}

int CWinApp::Run() {
  if (!m_pMainWnd) AfxPostQuitMessage(0);  // nothing to run for
  return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG count) { return CWinThread::OnIdle(count); }

void CWinApp::OnAppExit() {
  // Posted, not sent, so the running command handler finishes before the window starts to close.
  if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->PostMessage(WM_CLOSE);
}

void CWinApp::OnHelp() {
  // The active frame's own help first (WM_COMMANDHELP), else the contents.
  CWnd* main = AfxGetMainWnd();
  if (main && main->m_hWnd && main->SendMessage(WM_COMMANDHELP, 0, 0)) return;
  WinHelp(0, HELP_FINDER);
}

void CWinApp::WinHelp(DWORD_PTR data, UINT command) {
  CWnd* main = AfxGetMainWnd();
  ::WinHelpW(main ? main->m_hWnd : nullptr, m_pszHelpFilePath, command, data);
}

BOOL AFXAPI AfxWinInit(HINSTANCE instance, HINSTANCE, LPWSTR cmdLine, int cmdShow) {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&icc);
  CWinApp* app = AfxGetApp();
  if (app) app->SetCurrentHandles(instance, cmdLine, cmdShow);
  if (CWinThread* thread = AfxGetThread()) {
    // This pseudo-handle means the calling thread wherever it is used, so it cannot identify this
    // thread from another one.
    thread->m_hThread = ::GetCurrentThread();
    thread->m_nThreadID = ::GetCurrentThreadId();
  }
  return TRUE;
}

int AFXAPI AfxWinMain(HINSTANCE instance, HINSTANCE prevInstance, LPWSTR cmdLine, int cmdShow) {
  // Remains the exit code when AfxWinInit or InitApplication fails.
  int result = -1;
  CWinApp* app = AfxGetApp();
  CWinThread* thread = AfxGetThread();
  if (!thread) {
    AfxTrace(L"the program has no application object\n");
    return -1;
  }
  if (AfxWinInit(instance, prevInstance, cmdLine, cmdShow) && (!app || app->InitApplication())) {
    if (!thread->InitInstance()) {
      // A failed InitInstance may already have created the main window. It is destroyed first, and
      // ExitInstance still runs and supplies the exit code.
      if (thread->m_pMainWnd && thread->m_pMainWnd->m_hWnd) thread->m_pMainWnd->DestroyWindow();
      result = thread->ExitInstance();
    } else {
      result = thread->Run();
    }
  }
  AfxDeleteTempMaps();
  AfxOleTerm();
  return result;
}

// ---------------------------------------------------------------------------
// Message boxes and wait cursors

int CWinApp::DoMessageBox(LPCWSTR text, UINT type, UINT) {
  CWnd* owner = CWnd::GetSafeOwner();
  // An icon chosen by the caller stays. Otherwise the button set picks one: MB_YESNO (0x04)
  // becomes 0x24 with the question mark, while the retry sets get none.
  if ((type & MB_ICONMASK) == 0) {
    switch (type & MB_TYPEMASK) {
      case MB_OK: case MB_OKCANCEL: type |= MB_ICONEXCLAMATION; break;
      case MB_YESNO: case MB_YESNOCANCEL: type |= MB_ICONQUESTION; break;
      case MB_ABORTRETRYIGNORE: case MB_RETRYCANCEL: break;
    }
  }
  return OwnedMessageBox(owner, text, m_pszAppName, type);
}

int AFXAPI AfxMessageBox(LPCWSTR text, UINT type, UINT helpId) {
  if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(text, type, helpId);
  return OwnedMessageBox(CWnd::GetSafeOwner(), text, AfxGetAppName(), type);
}

int AFXAPI AfxMessageBox(UINT idPrompt, UINT type, UINT helpId) {
  CString text;
  text.LoadString(idPrompt);
  // The value -1 means that the prompt's string number serves as the help number too.
  if (helpId == (UINT)-1) helpId = idPrompt;
  return AfxMessageBox((LPCWSTR)text, type, helpId);
}

void CWinApp::DoWaitCursor(int code) {
  // The code is +1 to begin, -1 to end and 0 to show the cursor again. Two nested begins count 1,
  // 2 and two ends count 1, 0; just the first begin saves the old cursor and just the last end
  // restores it.
  m_nWaitCursorCount += code;
  if (m_nWaitCursorCount > 0) {
    HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    if (code > 0 && m_nWaitCursorCount == 1) m_hcurWaitCursorRestore = previous;
  } else {
    // An end without a begin would leave -1, and the next begin would then not show the wait
    // cursor.
    m_nWaitCursorCount = 0;
    ::SetCursor(m_hcurWaitCursorRestore ? m_hcurWaitCursorRestore : ::LoadCursorW(nullptr, IDC_ARROW));
  }
}

CWaitCursor::CWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(1) : (void)::SetCursor(::LoadCursorW(nullptr, IDC_WAIT)); }
CWaitCursor::~CWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(-1) : (void)::SetCursor(::LoadCursorW(nullptr, IDC_ARROW)); }
void CWaitCursor::Restore() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(0);
}

// ---------------------------------------------------------------------------
// OLE start-up

BOOL AFXAPI AfxOleInit() {
  // The flag is per thread, as OleInitialize is, so repeated calls on one thread add up to a
  // single OleInitialize.
  if (t_oleInitialized) return TRUE;
  HRESULT hr = ::OleInitialize(nullptr);
  // S_FALSE passes as a success here, and it too must be balanced by OleUninitialize.
  if (FAILED(hr)) {
    AfxTrace(L"OleInitialize failed (0x%08lX)\n", (unsigned long)hr);
    return FALSE;
  }
  t_oleInitialized = true;
  return TRUE;
}

void AFXAPI AfxOleTerm(BOOL) {
  // Does nothing on a thread that did not start OLE through AfxOleInit, so AfxWinMain can call it
  // for any program.
  if (!t_oleInitialized) return;
  ::OleUninitialize();
  t_oleInitialized = false;
}

void AFXAPI AfxEnableControlContainer() {
  AfxOleInit();
  g_controlContainer = true;
}

BOOL AFXAPI AfxIsControlContainerEnabled() { return g_controlContainer; }

BOOL AFXAPI AfxInitRichEdit2() {
  // Loaded on the first call and kept for the life of the process. A failed load is remembered as
  // well and not tried again.
  static HMODULE library = ::LoadLibraryW(L"riched20.dll");
  return library != nullptr;
}

BOOL AFXAPI AfxInitRichEdit() { return AfxInitRichEdit2(); }
