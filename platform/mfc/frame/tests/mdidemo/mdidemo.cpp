// A small MDI program on the framework layer with the designer's three
// document templates (forms, Global, scripts). It opens two forms and a
// script window, tiles them, and then:
//   /auto [screenshot.png]  runs unattended: Copy through the whole route
//   (view, child frame, main frame, application), the Edit menu opened from
//   the keyboard with its prompt in the status bar (the screenshot is taken
//   then), and closing while one document refuses, then closing for good.
//   The exit code is 0 when every step did what it should.
#include <mfclayer.h>
#include <VqTestSupport.h>
#include "mdidemo_res.h"
#include <string>
#include <vector>

namespace {

enum Failure { kOk = 0, kOpen = 2, kRoute = 4, kPrompt = 8, kRefuse = 16, kClose = 32, kTimeOut = 64 };

int g_failures = 0;
std::vector<std::wstring> g_route;  // who saw the last Copy
std::wstring g_screenshot;

void Route(const wchar_t* who) { g_route.push_back(who); }

class CFormDoc : public CDocument {
  DECLARE_DYNCREATE(CFormDoc)
 public:
  BOOL m_refuseOnce = FALSE;
  int m_refusals = 0;
  BOOL SaveModified() override {
    if (m_refuseOnce) {
      m_refuseOnce = FALSE;
      m_refusals++;
      return FALSE;  // as if the user cancelled the close
    }
    return TRUE;
  }
};
IMPLEMENT_DYNCREATE(CFormDoc, CDocument)

class CGlobalDoc : public CDocument {
  DECLARE_DYNCREATE(CGlobalDoc)
};
IMPLEMENT_DYNCREATE(CGlobalDoc, CDocument)

class CScriptDoc : public CDocument {
  DECLARE_DYNCREATE(CScriptDoc)
};
IMPLEMENT_DYNCREATE(CScriptDoc, CDocument)

class CFormPageView : public CFormView {
  DECLARE_DYNCREATE(CFormPageView)
 public:
  CFormPageView() : CFormView(IDD_FORMPAGE) {}
  CString m_name;
  int m_visible = 1;
  CComboBox m_kind;
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, IDC_FORM_KIND, m_kind);
    DDX_Text(pDX, IDC_FORM_NAME, m_name);
    DDX_Check(pDX, IDC_FORM_VISIBLE, m_visible);
  }
  void OnInitialUpdate() override {
    m_name = GetDocument()->GetTitle();
    CFormView::OnInitialUpdate();
    if (m_kind.GetCount() == 0) {
      m_kind.AddString(L"Form");
      m_kind.AddString(L"Dialog");
      m_kind.SetCurSel(0);
    }
  }

 protected:
  afx_msg BOOL OnCopy(UINT) {
    Route(L"view");
    return FALSE;  // on along the route
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CFormPageView, CFormView)
BEGIN_MESSAGE_MAP(CFormPageView, CFormView)
  ON_COMMAND_EX(ID_EDIT_COPY, &CFormPageView::OnCopy)
END_MESSAGE_MAP()

class CGlobalView : public CView {
  DECLARE_DYNCREATE(CGlobalView)
};
IMPLEMENT_DYNCREATE(CGlobalView, CView)

// The script window: a multi-line edit as the view.
class CScriptView : public CCtrlView {
  DECLARE_DYNCREATE(CScriptView)
 public:
  CScriptView() : CCtrlView(L"Edit", AFX_WS_DEFAULT_VIEW | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL) {}
  void OnInitialUpdate() override {
    SetFont(CFont::FromHandle((HFONT)::GetStockObject(ANSI_FIXED_FONT)));
    SetWindowText(L"function Form_OnLoad(obj)\r\n{\r\n    Edit0.Text = \"Velquin\";\r\n}\r\n");
  }
  void AddLine(LPCWSTR line) {
    int end = GetWindowTextLength();
    SendMessage(EM_SETSEL, end, end);
    SendMessage(EM_REPLACESEL, FALSE, (LPARAM)line);
  }
};
IMPLEMENT_DYNCREATE(CScriptView, CCtrlView)

class CFormChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(CFormChild)
 protected:
  afx_msg BOOL OnCopy(UINT) {
    Route(L"child frame");
    return FALSE;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CFormChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CFormChild, CMDIChildWnd)
  ON_COMMAND_EX(ID_EDIT_COPY, &CFormChild::OnCopy)
END_MESSAGE_MAP()

class CGlobalChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(CGlobalChild)
};
IMPLEMENT_DYNCREATE(CGlobalChild, CMDIChildWnd)

class CScriptChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(CScriptChild)
};
IMPLEMENT_DYNCREATE(CScriptChild, CMDIChildWnd)

const UINT_PTR kStepTimer = 1;
const UINT_PTR kMenuTimer = 2;
const UINT_PTR kGiveUpTimer = 3;

class CMainFrame : public CMDIFrameWnd {
 public:
  CStatusBar m_statusBar;
  CFormDoc* m_forms[2] = {};
  CScriptView* m_script = nullptr;
  int m_step = 0;
  int m_menuTicks = 0;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
    if (!m_statusBar.Create(this)) return -1;
    m_statusBar.SetIndicators(indicators, 3);  // the key indicators have no texts here
    return 0;
  }
  afx_msg BOOL OnCopy(UINT) {
    Route(L"main frame");
    return FALSE;
  }
  afx_msg void OnTimer(UINT_PTR id);
  void Step();
  void CheckMenuPrompt();
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_COMMAND_EX(ID_EDIT_COPY, &CMainFrame::OnCopy)
END_MESSAGE_MAP()

class CMdiDemoApp : public CWinApp {
 public:
  CMultiDocTemplate* m_formTemplate = nullptr;
  CMultiDocTemplate* m_globalTemplate = nullptr;
  CMultiDocTemplate* m_scriptTemplate = nullptr;

  BOOL InitInstance() override {
    m_formTemplate = new CMultiDocTemplate(IDR_FORMDOC, RUNTIME_CLASS(CFormDoc), RUNTIME_CLASS(CFormChild),
                                           RUNTIME_CLASS(CFormPageView));
    m_globalTemplate = new CMultiDocTemplate(IDR_GLOBALDOC, RUNTIME_CLASS(CGlobalDoc), RUNTIME_CLASS(CGlobalChild),
                                             RUNTIME_CLASS(CGlobalView));
    m_scriptTemplate = new CMultiDocTemplate(IDR_SCRIPTDOC, RUNTIME_CLASS(CScriptDoc), RUNTIME_CLASS(CScriptChild),
                                             RUNTIME_CLASS(CScriptView));
    AddDocTemplate(m_formTemplate);
    AddDocTemplate(m_globalTemplate);
    AddDocTemplate(m_scriptTemplate);
    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME)) return FALSE;
    m_pMainWnd = frame;
    frame->SetWindowPos(nullptr, 0, 0, 900, 640, SWP_NOZORDER);
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();

    // Two forms and a script window.
    frame->m_forms[0] = static_cast<CFormDoc*>(m_formTemplate->OpenDocumentFile(nullptr));
    CDocument* script = m_scriptTemplate->OpenDocumentFile(nullptr);
    frame->m_forms[1] = static_cast<CFormDoc*>(m_formTemplate->OpenDocumentFile(nullptr));
    if (!frame->m_forms[0] || !frame->m_forms[1] || !script) {
      g_failures |= kOpen;
    } else {
      POSITION pos = script->GetFirstViewPosition();
      frame->m_script = static_cast<CScriptView*>(script->GetNextView(pos));
    }
    frame->MDITile(MDITILE_VERTICAL);

    CString args(m_lpCmdLine);
    int at = args.Find(L"/auto");
    if (at >= 0) {
      CString shot = args.Mid(at + 5).Trim();
      g_screenshot = (LPCWSTR)shot;
      frame->SetTimer(kStepTimer, 400, nullptr);
      frame->SetTimer(kGiveUpTimer, 30000, nullptr);
    }
    return TRUE;
  }
  int ExitInstance() override {
    CWinApp::ExitInstance();
    return g_failures;
  }

 protected:
  afx_msg BOOL OnCopy(UINT) {
    Route(L"application");
    return TRUE;  // the end of the route
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMdiDemoApp, CWinApp)
  ON_COMMAND_EX(ID_EDIT_COPY, &CMdiDemoApp::OnCopy)
  ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
END_MESSAGE_MAP()

CMdiDemoApp theApp;

void CMainFrame::OnTimer(UINT_PTR id) {
  if (id == kGiveUpTimer) {
    g_failures |= kTimeOut;
    ::EndMenu();
    for (CFormDoc* doc : m_forms)
      if (doc) doc->m_refuseOnce = FALSE;
    PostMessage(WM_CLOSE);
    return;
  }
  if (id == kMenuTimer) {
    CheckMenuPrompt();
    return;
  }
  Step();
}

void CMainFrame::Step() {
  switch (m_step++) {
    case 0: {
      // Copy with the second form active: it travels the whole route.
      g_route.clear();
      SendMessage(WM_COMMAND, MAKEWPARAM(ID_EDIT_COPY, 0), 0);
      const std::vector<std::wstring> expected{L"view", L"child frame", L"main frame", L"application"};
      if (g_route != expected) g_failures |= kRoute;
      if (m_script) {
        std::wstring line = L"\r\n// Copy: ";
        for (size_t i = 0; i < g_route.size(); i++) line += (i ? L" -> " : L"") + g_route[i];
        line += L"\r\n";
        m_script->AddLine(line.c_str());
      }
      break;
    }
    case 1:
      // The Edit menu from the keyboard; its first item's prompt shows in the status bar.
      KillTimer(kStepTimer);
      m_menuTicks = 0;
      SetTimer(kMenuTimer, 300, nullptr);
      PostMessage(WM_SYSCOMMAND, SC_KEYMENU, L'e');
      break;
    case 2:
      // The first form refuses to close: the program stays.
      m_forms[0]->m_refuseOnce = TRUE;
      SendMessage(WM_CLOSE);
      if (!::IsWindow(m_hWnd)) {
        g_failures |= kRefuse;
        return;
      }
      if (m_forms[0]->m_refusals != 1 || theApp.GetOpenDocumentCount() != 3) g_failures |= kRefuse;
      break;
    case 3:
      // Now it agrees: everything closes and the program ends.
      KillTimer(kStepTimer);
      PostMessage(WM_CLOSE);
      break;
  }
}

void CMainFrame::CheckMenuPrompt() {
  const CString prompt = L"Copy the selection and put it on the Clipboard";
  m_menuTicks++;
  if (m_statusBar.GetPaneText(0) != prompt && m_menuTicks < 4) {
    vqtest::SendKey(VK_DOWN);  // no item selected yet: move to the first
    return;
  }
  KillTimer(kMenuTimer);
  if (m_statusBar.GetPaneText(0) != prompt) g_failures |= kPrompt;
  if (!g_screenshot.empty()) vqtest::CaptureWindowPng(::GetDesktopWindow(), g_screenshot);
  ::EndMenu();
  SetTimer(kStepTimer, 400, nullptr);
}

}  // namespace
