// A small program on the window layer: the application object, a main
// window with a menu, a bar laid out by RepositionBars, system controls, and
// a client area drawn through the GDI wrappers.
// "/close <ms>" closes the window after that time (for unattended runs);
// "/menu" opens the File menu as a popup after a moment.
#include <mfclayer.h>
#include <mfclayer/wnd.h>
#include "demo_res.h"
#include <initializer_list>

namespace {

// Both timers fire once. InitInstance starts them from the command line, and OnTimer kills the id
// that arrived before it acts on it.
const UINT_PTR kCloseTimer = 1;
const UINT_PTR kMenuTimer = 2;

// A strip along the top that takes its height from the layout.
class CDemoBar : public CWnd {
 protected:
  afx_msg LRESULT OnSizeParent(WPARAM, LPARAM lp) {
    auto* layout = (AFX_SIZEPARENTPARAMS*)lp;
    // The strip is computed from the old top before the top moves down 28 pixels. In the other
    // order the bar would land below its own space.
    CRect r(layout->rect.left, layout->rect.top, layout->rect.right, layout->rect.top + 28);
    layout->rect.top += 28;
    AfxRepositionWindow(layout, m_hWnd, &r);
    return 0;
  }
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(230, 236, 245));
    dc.Draw3dRect(&r, RGB(255, 255, 255), RGB(120, 130, 150));
    dc.SetBkMode(TRANSPARENT);
    // Only the text is indented. The fill and the frame above have already used the full
    // rectangle.
    r.left += 8;
    dc.DrawText(CString(L"Bar laid out by RepositionBars"), &r, DT_SINGLELINE | DT_VCENTER);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDemoBar, CWnd)
  ON_MESSAGE(WM_SIZEPARENT, &CDemoBar::OnSizeParent)
  ON_WM_PAINT()
END_MESSAGE_MAP()

class CDemoWnd : public CWnd {
 public:
  CMenu m_menu;
  CDemoBar m_bar;
  CEdit m_edit;
  CButton m_button;
  CImageList m_images;
  CFont m_font;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    // The size is in tenths of a point, so 140 gives 14 point.
    m_font.CreatePointFont(140, L"Tahoma");
    m_images.Create(32, 32, ILC_COLOR24 | ILC_MASK, 3, 1);
    for (LPCWSTR icon : {IDI_INFORMATION, IDI_WARNING, IDI_ERROR}) m_images.Add(::LoadIconW(nullptr, icon));
    // The 1 by 1 rectangle is a placeholder, since the layout in OnSize gives the bar its real
    // place. The id must lie in the control bar range passed there, or the bar stays this small.
    m_bar.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), this, IDW_DEMO_BAR);
    m_edit.CreateEx(WS_EX_CLIENTEDGE, L"Edit", L"typed temporary: CEdit", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                    CRect(20, 300, 260, 324), this, IDC_DEMO_EDIT);
    m_button.Create(L"Redraw", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(280, 298, 380, 326), this, IDC_DEMO_BUTTON);
    m_edit.SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
    m_button.SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
    return 0;
  }
  afx_msg void OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // Sends WM_SIZEPARENT to the bar, which CDemoBar::OnSizeParent answers. WM_SIZE also comes
    // after creation, so the bar gets its strip without a resize by the user.
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
  }
  afx_msg BOOL OnEraseBkgnd(CDC* dc) {
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, RGB(250, 250, 252));
    // TRUE tells the system that the background is done. The window class has no background brush,
    // so the fill above is the whole erase.
    return TRUE;
  }
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    // Bands of colour.
    for (int i = 0; i < 8; i++) dc.FillSolidRect(20 + i * 45, 50, 40, 30, RGB(30 * i, 120, 255 - 30 * i));
    // Shapes with pens and brushes.
    CPen pen(PS_SOLID, 3, RGB(200, 40, 40));
    CBrush brush(RGB(255, 220, 120));
    CBrush hatch(HS_DIAGCROSS, RGB(40, 120, 40));
    // The previous pen and brush are kept so that they can go back before the local ones are
    // destroyed. GDI does not delete a pen or brush while it is selected into a device context.
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    dc.Ellipse(20, 100, 140, 180);
    dc.SelectObject(&hatch);
    dc.Rectangle(160, 100, 280, 180);
    POINT tri[] = {{300, 180}, {360, 100}, {420, 180}};
    dc.SelectObject(&brush);
    dc.Polygon(tri, 3);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    dc.Draw3dRect(CRect(20, 195, 420, 230), RGB(255, 255, 255), RGB(90, 90, 90));
    // Text with a point font.
    CFont* oldFont = dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(20, 40, 120));
    dc.TextOut(30, 200, CString(L"CDC::TextOut through the wrappers"));
    dc.SelectObject(oldFont);
    // Icons from an image list.
    for (int i = 0; i < m_images.GetImageCount(); i++) m_images.Draw(&dc, i, CPoint(450 + i * 40, 100), ILD_NORMAL);
    CRgn rgn;
    rgn.CreateRoundRectRgn(450, 150, 570, 230, 20, 20);
    CBrush green(RGB(60, 170, 90));
    dc.FillRgn(&rgn, &green);
  }
  void PostNcDestroy() override { delete this; }
  afx_msg void OnTimer(UINT_PTR id) {
    // TrackPopupMenu below runs a message loop of its own, in which a timer still alive would fire
    // again and try to open a second menu.
    KillTimer(id);
    // The close timer can arrive while the popup menu is open, so the menu is ended before its
    // owner window goes. DestroyWindow leads to PostNcDestroy, which deletes this object, so no
    // member may be used after it.
    if (id == kCloseTimer) {
      ::EndMenu();
      DestroyWindow();
    } else if (id == kMenuTimer) {
      // Opens the File menu over the client area; its items follow command update.
      CPoint p(420, 260);
      // TrackPopupMenu expects screen coordinates, while the point was chosen in the client area.
      ClientToScreen(&p);
      m_menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN, p.x, p.y, this);
    }
  }
  afx_msg void OnRedraw() { Invalidate(); }
  afx_msg void OnInitMenuPopup(CMenu* popup, UINT, BOOL sys) {
    // The system menu is left out because its commands have no entries in these maps, and TRUE
    // grays every item without a handler.
    if (!sys) AfxUpdateMenuCmdUI(this, popup, TRUE);
  }
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    // The window's map is asked first, then the application's. Without the second step
    // ID_APP_EXIT, which is mapped in CDemoApp, would do nothing and show gray.
    return CWnd::OnCmdMsg(id, code, extra, info) || AfxGetApp()->OnCmdMsg(id, code, extra, info);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDemoWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_WM_INITMENUPOPUP()
  ON_COMMAND(ID_DEMO_REDRAW, &CDemoWnd::OnRedraw)
  ON_BN_CLICKED(IDC_DEMO_BUTTON, &CDemoWnd::OnRedraw)
END_MESSAGE_MAP()

class CDemoApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    auto* wnd = new CDemoWnd;
    LPCWSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW), nullptr,
                                      ::LoadIconW(nullptr, IDI_APPLICATION));
    if (!wnd->m_menu.LoadMenu(IDR_DEMO_MENU) ||
        !wnd->CreateEx(0, cls, m_pszAppName, WS_OVERLAPPEDWINDOW, 40, 40, 640, 420, nullptr, wnd->m_menu.m_hMenu)) {
      delete wnd;
      return FALSE;
    }
    m_pMainWnd = wnd;
    wnd->ShowWindow(m_nCmdShow);
    wnd->UpdateWindow();
    CString args(m_lpCmdLine);
    int at = args.Find(L"/close ");
    // For "/close 3000 /menu" the search answers 0, the text from position 7 is "3000 /menu", and
    // _wtoi stops at the space and gives 3000 milliseconds.
    if (at >= 0) wnd->SetTimer(kCloseTimer, (UINT)_wtoi(args.Mid(at + 7)), nullptr);
    if (args.Find(L"/menu") >= 0) wnd->SetTimer(kMenuTimer, 800, nullptr);
    return TRUE;
  }
 protected:
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDemoApp, CWinApp)
  ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
END_MESSAGE_MAP()

CDemoApp theApp;

}  // namespace
