// The frame demo: an MDI frame "Toolkit demo" with a menu, two toolbars, a
// status bar with panes, three documents in tabs and the six panes of the
// designer's main frame (a tree, a property grid, an output bar, two debug
// lists and the component toolbox). Its layout is kept under the profile's
// "TkFrameDemo" key, in "CommandBars" and "NormalLayout".
//   /auto PREFIX   unattended: writes PREFIX-docked.png, closes the Project
//                  Explorer, writes PREFIX-closed.png, saves the layout,
//                  makes the frame anew from it and checks that the pane
//                  stayed closed (exit code 0 when it did)
#include <tk/toolkit.h>
#include <VqTestSupport.h>
#include "framedemo_res.h"
#include <windowsx.h>
#include <prsht.h>
#include <tk/toolkit_res.h>

namespace {

class CDemoDoc : public CDocument {
  DECLARE_DYNCREATE(CDemoDoc)
};
IMPLEMENT_DYNCREATE(CDemoDoc, CDocument)

class CDemoView : public CView {
  DECLARE_DYNCREATE(CDemoView)
 public:
  void OnDraw(CDC* dc) override {
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, ::GetSysColor(COLOR_WINDOW));
    HGDIOBJ old = dc->SelectObject(::GetStockObject(DEFAULT_GUI_FONT));
    dc->SetBkMode(TRANSPARENT);
    dc->TextOut(8, 8, L"Document " + GetDocument()->GetTitle());
    dc->SelectObject(old);
  }
};
IMPLEMENT_DYNCREATE(CDemoView, CView)

// A child answers its tab text: the title, with " *" while modified.
class CDemoChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(CDemoChild)
  CString m_tab;

 protected:
  afx_msg LRESULT OnTabText(WPARAM, LPARAM) {
    CDocument* doc = GetActiveDocument();
    if (!doc) return 0;
    m_tab = doc->GetTitle() + (doc->IsModified() ? L" *" : L"");
    return (LRESULT)(LPCWSTR)m_tab;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CDemoChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CDemoChild, CMDIChildWnd)
  ON_MESSAGE(TKWM_MDITABTEXT, &CDemoChild::OnTabText)
END_MESSAGE_MAP()

// The output bar: a list of lines over four tabs at the bottom.
class COutputBar : public CWnd {
 public:
  CTabCtrl tabs;
  CListBox lines;
  BOOL Make(CWnd* parent) {
    if (!CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), nullptr,
                  WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 10, 10), parent, 0))
      return FALSE;
    tabs.Create(WS_CHILD | WS_VISIBLE | TCS_BOTTOM, CRect(0, 0, 10, 10), this, 1);
    tabs.SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
    const wchar_t* names[] = {L"Build", L"Debug", L"Find", L"Messages"};
    for (int i = 0; i < 4; ++i) tabs.InsertItem(i, names[i]);
    lines.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, CRect(0, 0, 10, 10), this, 2);
    lines.SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
    lines.AddString(L"Build started: project Demo");
    lines.AddString(L"Form1.xml compiled");
    lines.AddString(L"0 error(s), 0 warning(s)");
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SIZE && tabs.m_hWnd) {
      int cx = LOWORD(lParam), cy = HIWORD(lParam), th = 24;
      tabs.MoveWindow(0, cy - th, cx, th);
      lines.MoveWindow(0, 0, cx, cy - th);
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

const UINT kPanes[] = {4000, 4001, 4002, 4004, 4003, 4005};

class CDemoFrame : public CXTPMDIFrameWnd {
  DECLARE_DYNCREATE(CDemoFrame)
 public:
  CXTPStatusBar status;
  CXTPTabClientWnd tabs;
  CXTPDockingPaneManager panes;
  CXTTreeCtrl tree;
  CXTPPropertyGrid grid;
  COutputBar output;
  CListBox watch, vars;
  CXTPTaskPanel toolbox;

  void ShowMainBars() {
    for (UINT id : {4000u, 4001u, 4002u}) {
      BOOL closed = panes.IsPaneClosed(id), hidden = panes.IsPaneHidden(id);
      panes.ShowPane(id);
      if (closed) panes.ClosePane(id);
      else if (hidden) panes.HidePane(id);
    }
  }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    if (CXTPMDIFrameWnd::OnCreate(cs) == -1) return -1;
    static const UINT indicators[] = {0, ID_INDICATOR_POS, ID_INDICATOR_SIZE, 59140, 59137, 59138, 59139};
    if (!status.Create(this) || !status.SetIndicators(indicators, 7)) return -1;
    status.SetPaneText(1, L"12 x 34");
    status.SetPaneText(2, L"...");
    if (!InitCommandBars()) return -1;
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars->SetMenu(L"Menu Bar", IDR_DEMOFRAME)) return -1;
    CTkToolBar* main = bars->Add(L"Main");
    CTkToolBar* edit = bars->Add(L"Edit");
    if (!main || !main->LoadToolBar(IDR_DEMOFRAME) || !edit || !edit->LoadToolBar(IDR_DEMOEDIT)) return -1;
    static const UINT hidden[] = {ID_DEMO_PRINT};
    bars->HideCommands(hidden, 1);
    bars->GetCommandBarsOptions()->bAlwaysShowFullMenus = FALSE;
    bars->GetCommandBarsOptions()->bShowFullAfterDelay = FALSE;
    bars->GetShortcutManager()->SetAccelerators(IDR_DEMOFRAME);
    for (UINT id : {4000u, 4001u, 4002u, 4005u, 0u, 4004u, 4003u}) {
      if (id) bars->AddContextCommand(id);
      else bars->AddContextSeparator();
    }
    LoadCommandBars(L"CommandBars");
    tabs.Attach(this);
    tabs.SetFlags(TK_TABCLIENT_ICONS | TK_TABCLIENT_CLOSEBUTTON);
    panes.InstallDockingPanes(this);
    TkPaneOptions paneOptions;  // guides and a see-through preview while a caption is dragged
    paneOptions.bStickers = TRUE;
    paneOptions.bTranslucentPreview = TRUE;
    panes.Configure(paneOptions);
    CTkDockingPane* vars4004 = panes.CreatePane(4004, CRect(0, 0, 200, 120), TK_DOCK_BOTTOM);
    panes.CreatePane(4003, CRect(0, 0, 200, 120), TK_DOCK_RIGHT, vars4004);
    panes.CreatePane(4005, CRect(0, 0, 200, 120), TK_DOCK_RIGHT);
    CTkDockingPane* project = panes.CreatePane(4000, CRect(0, 0, 300, 120), TK_DOCK_LEFT);
    panes.CreatePane(4001, CRect(0, 0, 300, 120), TK_DOCK_BOTTOM, project);
    panes.CreatePane(4002, CRect(0, 0, 200, 120), TK_DOCK_BOTTOM);
    panes.SetIcons(IDB_DEMOPANES, kPanes, 6, RGB(0, 255, 0));
    panes.ClosePane(4003);
    panes.ClosePane(4004);
    panes.LoadState(L"NormalLayout");
    return 0;
  }
  afx_msg void OnClose() {
    GetCommandBars()->SaveState(L"CommandBars");
    panes.SaveState(L"NormalLayout");
    CXTPMDIFrameWnd::OnClose();
  }
  afx_msg LRESULT OnCreateControl(WPARAM, LPARAM lParam) {
    auto* cc = (TkCreateControl*)lParam;
    if (cc->bTopLevel && cc->bPopup && CString(cc->lpszCaption) == L"&Window") {
      cc->nKind = 1;
      cc->nExcludeTemplateId = 128;
      return 1;
    }
    if (CString(cc->lpszCaption) == L"What's New ?" && ::GetACP() != 949) {
      cc->bHidden = TRUE;
      return 1;
    }
    return 0;
  }
  void MakeBar(CTkDockingPane* pane) {
    switch (pane->GetID()) {
      case 4000: {
        tree.Create(WS_CHILD | WS_BORDER | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(0, 0, 10, 10), this, 1);
        tree.SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
        HTREEITEM root = tree.InsertItem(L"Project Demo");
        tree.SetItemBold(root);
        for (const wchar_t* name : {L"Form1", L"Form2", L"Global", L"Scripts"}) tree.InsertItem(name, root);
        tree.Expand(root, TVE_EXPAND);
        pane->Attach(&tree);
        break;
      }
      case 4001: {
        grid.Create(CRect(0, 0, 300, 240), this, 2);
        grid.ShowHelp(FALSE);
        CXTPPropertyGridItem* look = grid.AddCategory(L"Appearance");
        look->AddChildItem(new CXTPPropertyGridItem(CString(L"Caption"), L"Form1"));
        look->AddChildItem(new CXTPPropertyGridItemColor(CString(L"Back colour"), RGB(0x33, 0x66, 0xCC)));
        look->AddChildItem(new CXTPPropertyGridItemBool(CString(L"Visible"), TRUE));
        auto* align = (CXTPPropertyGridItemEnum*)look->AddChildItem(new CXTPPropertyGridItemEnum(CString(L"Align"), 1));
        align->GetConstraints()->AddConstraint(L"Left", 0);
        align->GetConstraints()->AddConstraint(L"Centre", 1);
        align->GetConstraints()->AddConstraint(L"Right", 2);
        align->SetEnum(1);
        CXTPPropertyGridItem* font = grid.AddCategory(L"Font");
        font->AddChildItem(new CXTPPropertyGridItemNumber(CString(L"Size"), 9));
        font->AddChildItem(new CXTPPropertyGridItem(CString(L"Face"), L"Tahoma"));
        CXTPPropertyGridItem* misc = grid.AddCategory(L"Misc.");
        misc->AddChildItem(new CXTPPropertyGridItemFileBox(CString(L"Image"), L"C:\\img\\logo.bmp"));
        misc->AddChildItem(new CXTPPropertyGridItem(CString(L"Id"), L"form1"))->SetReadOnly(TRUE);
        pane->Attach(&grid);
        look->GetChildren()->GetAt(0)->Select();
        break;
      }
      case 4002:
        output.Make(this);
        pane->Attach(&output);
        break;
      case 4003:
      case 4004: {
        CListBox& list = pane->GetID() == 4003 ? watch : vars;
        list.Create(WS_CHILD | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, CRect(0, 0, 10, 10), this, pane->GetID());
        list.SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
        list.AddString(pane->GetID() == 4003 ? L"count = 3" : L"form = Form1");
        pane->Attach(&list);
        break;
      }
      case 4005:
        MakeToolbox();
        pane->Attach(&toolbox);
        break;
    }
  }
  void MakeToolbox() {
    toolbox.Create(WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), this, 106);
    toolbox.SetOwner(this);
    toolbox.Configure(TkTaskPanelOptions());
    HIMAGELIST images = ImageList_LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_DEMOTOOLBOX), 16, 0,
                                             RGB(0, 255, 0), IMAGE_BITMAP, LR_CREATEDIBSECTION);
    toolbox.SetImageList(images);
    if (images) ImageList_Destroy(images);
    CTkTaskPanelGroup* basic = toolbox.AddGroup(1);
    basic->SetCaption(L"Basic");
    for (UINT id = 55000; id <= 55003; ++id) basic->AddLinkItem(id, (int)(id - 55000));
    CTkTaskPanelGroup* templ = toolbox.AddGroup(2);
    templ->SetCaption(L"Templates");
    templ->AddLinkItem(55000, 0);
    templ->AddLinkItem(55004, 4);
    templ->AddLinkItem(55005, 5);
    basic->GetItem(0)->Select();
  }
  afx_msg LRESULT OnPaneNotify(WPARAM code, LPARAM lParam) {
    if (code != TKDPN_SHOWWINDOW) return 0;
    auto* pane = (CTkDockingPane*)lParam;
    if (!pane->GetChild()) MakeBar(pane);
    return 1;
  }
  afx_msg LRESULT OnTabMouse(WPARAM message, LPARAM lParam) {
    if (message != WM_RBUTTONUP) return 0;
    CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    tabs.ClientToScreen(&pt);
    CXTPPopupBar* bar = CXTPPopupBar::CreatePopupBar(GetCommandBars());
    bar->GetControls()->Add(TK_CONTROL_BUTTON, ID_WINDOW_CASCADE, L"&Cascade");
    bar->GetControls()->Add(TK_CONTROL_BUTTON, ID_WINDOW_TILE_HORZ, L"&Tile");
    bar->GetControls()->Add(TK_CONTROL_WINDOWLIST, TK_ID_WINDOWLIST)->SetBeginGroup(TRUE);
    bar->Popup(pt.x, pt.y, this, TPM_RIGHTBUTTON);
    bar->InternalRelease();
    return 1;
  }
  afx_msg void OnViewPane(UINT id) { panes.ShowPane(id); }
  afx_msg void OnUpdateViewPane(CCmdUI* ui) { ui->SetCheck(panes.IsPaneVisible(ui->m_nID)); }
  afx_msg void OnNothing() {}
  afx_msg void OnUpdateOff(CCmdUI* ui) { ui->Enable(FALSE); }
  // The status panes of the demo: a position, a size and every key indicator lit.
  afx_msg void OnUpdatePos(CCmdUI* ui) {
    ui->Enable(TRUE);
    ui->SetText(L"12 x 34");
  }
  afx_msg void OnUpdateSize(CCmdUI* ui) {
    ui->Enable(TRUE);
    ui->SetText(L"...");
  }
  afx_msg void OnUpdateIndicator(CCmdUI* ui) { ui->Enable(TRUE); }
  afx_msg void OnCustomize() {
    CTkCustomizeSheet sheet(GetCommandBars());
    sheet.GetKeyboardPage()->AddCategories(IDR_DEMOFRAME);
    sheet.DoModal();
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CDemoFrame, CXTPMDIFrameWnd)
BEGIN_MESSAGE_MAP(CDemoFrame, CXTPMDIFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_MESSAGE(TKWM_CREATECONTROL, &CDemoFrame::OnCreateControl)
  ON_MESSAGE(TKWM_DOCKINGPANE_NOTIFY, &CDemoFrame::OnPaneNotify)
  ON_MESSAGE(TKWM_TABCLIENT_MOUSE, &CDemoFrame::OnTabMouse)
  ON_COMMAND_RANGE(4000, 4005, &CDemoFrame::OnViewPane)
  ON_UPDATE_COMMAND_UI_RANGE(4000, 4005, &CDemoFrame::OnUpdateViewPane)
  ON_COMMAND(ID_DEMO_NEW, &CDemoFrame::OnNothing)
  ON_COMMAND(ID_DEMO_OPEN, &CDemoFrame::OnNothing)
  ON_COMMAND(ID_DEMO_SAVE, &CDemoFrame::OnNothing)
  ON_COMMAND(ID_DEMO_PRINT, &CDemoFrame::OnNothing)
  ON_COMMAND(ID_DEMO_COPY, &CDemoFrame::OnNothing)
  ON_COMMAND(ID_DEMO_CUT, &CDemoFrame::OnNothing)
  ON_COMMAND(ID_DEMO_PASTE, &CDemoFrame::OnNothing)
  ON_COMMAND(ID_DEMO_ABOUT, &CDemoFrame::OnNothing)
  ON_UPDATE_COMMAND_UI(ID_DEMO_CUT, &CDemoFrame::OnUpdateOff)
  ON_UPDATE_COMMAND_UI(ID_DEMO_PASTE, &CDemoFrame::OnUpdateOff)
  ON_COMMAND(TK_ID_CUSTOMIZE, &CDemoFrame::OnCustomize)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_POS, &CDemoFrame::OnUpdatePos)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_SIZE, &CDemoFrame::OnUpdateSize)
  ON_UPDATE_COMMAND_UI_RANGE(59137, 59140, &CDemoFrame::OnUpdateIndicator)
END_MESSAGE_MAP()

class CFrameDemoApp : public CWinApp {
 public:
  CFrameDemoApp() : CWinApp(L"TkFrameDemo") {}
  CMultiDocTemplate* docs = nullptr;
  int exitCode = 0;

  CDemoFrame* MakeFrame() {
    auto* frame = new CDemoFrame;
    if (!frame->LoadFrame(IDR_DEMOFRAME)) return nullptr;
    m_pMainWnd = frame;
    frame->SetWindowPos(nullptr, 0, 0, 1100, 760, SWP_NOZORDER);
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    frame->ShowMainBars();
    return frame;
  }

  void OpenDocuments() {
    for (const wchar_t* title : {L"Doc1", L"Doc2", L"Doc3"}) {
      CDocument* doc = docs->OpenDocumentFile(nullptr);
      if (!doc) continue;
      doc->SetTitle(title);
      if (CString(title) == L"Doc2") doc->SetModifiedFlag(TRUE);
    }
    auto* frame = static_cast<CDemoFrame*>(m_pMainWnd);
    frame->tabs.Refresh();
    if (CTkTabClientItem* second = frame->tabs.GetItem(1)) second->Select();
  }

  static void Settle(DWORD ms) {
    DWORD start = ::GetTickCount();
    MSG msg;
    while (::GetTickCount() - start < ms) {
      if (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) AfxPumpMessage();
      else ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }

  // The customise sheet on its keyboard page, a command selected.
  static BOOL ShootCustomize(CDemoFrame* frame, const CString& path) {
    BOOL shot = FALSE;
    vqtest::DialogDriver driver({L"#32770", L"Customize"}, [&](HWND h) {
      ::SendMessageW(h, PSM_SETCURSEL, 1, 0);
      HWND page = (HWND)::SendMessageW(h, PSM_GETCURRENTPAGEHWND, 0, 0);
      HWND commands = ::GetDlgItem(page, TK_IDC_COMMANDS);
      ::SendMessageW(commands, LB_SETCURSEL, 2, 0);
      ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(TK_IDC_COMMANDS, LBN_SELCHANGE), (LPARAM)commands);
      ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
      shot = vqtest::CaptureWindowPng(h, (LPCWSTR)path);
      ::SendMessageW(h, PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    frame->SendMessage(WM_COMMAND, TK_ID_CUSTOMIZE);
    return shot && driver.Driven() && !driver.TimedOut();
  }

  BOOL RunAuto(const CString& prefix) {
    // Start from the built-in layout.
    CTkStateStore(L"NormalLayout").WriteText(L"Layout", L"");
    CTkStateStore(L"CommandBars").WriteText(L"State", L"");
    CDemoFrame* frame = MakeFrame();
    if (!frame) return FALSE;
    frame->panes.ShowPane(4005, FALSE);
    OpenDocuments();
    frame->panes.ShowPane(4001);
    frame->grid.AutoFitColumnSize(1);
    CRect status;
    frame->status.GetWindowRect(&status);
    vqtest::SendMouseMove(status.CenterPoint());  // no tool tip in the shots
    Settle(300);
    OnIdle(0);
    OnIdle(0);
    Settle(300);
    BOOL ok = vqtest::CaptureWindowPng(frame->m_hWnd, (LPCWSTR)(prefix + L"-docked.png"));
    frame->panes.ClosePane(4000);
    Settle(300);
    OnIdle(0);
    ok &= vqtest::CaptureWindowPng(frame->m_hWnd, (LPCWSTR)(prefix + L"-closed.png"));
    ok &= ShootCustomize(frame, prefix + L"-keyboard.png");
    for (POSITION pos = docs->GetFirstDocPosition(); pos;) docs->GetNextDoc(pos)->SetModifiedFlag(FALSE);
    frame->SendMessage(WM_CLOSE);  // saves "CommandBars" and "NormalLayout"
    Settle(100);
    // The next start keeps the layout.
    frame = MakeFrame();
    if (!frame) return FALSE;
    ok &= frame->panes.IsPaneClosed(4000) && frame->panes.IsPaneVisible(4005) && frame->panes.IsPaneVisible(4001);
    frame->SendMessage(WM_CLOSE);
    Settle(100);
    return ok;
  }

  BOOL InitInstance() override {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    SetRegistryKey(L"VelquinDemo");
    docs = new CMultiDocTemplate(IDR_DEMODOC, RUNTIME_CLASS(CDemoDoc), RUNTIME_CLASS(CDemoChild),
                                 RUNTIME_CLASS(CDemoView));
    AddDocTemplate(docs);
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    CString prefix;
    for (int i = 1; i + 1 < argc; ++i)
      if (CString(argv[i]) == L"/auto") prefix = argv[i + 1];
    ::LocalFree(argv);
    if (!prefix.IsEmpty()) {
      exitCode = RunAuto(prefix) ? 0 : 1;
      m_pMainWnd = nullptr;
      return FALSE;
    }
    if (!MakeFrame()) return FALSE;
    OpenDocuments();
    return TRUE;
  }
  int ExitInstance() override {
    CWinApp::ExitInstance();
    return exitCode;
  }
};
CFrameDemoApp theApp;

}  // namespace
