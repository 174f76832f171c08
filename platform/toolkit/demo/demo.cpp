// The toolkit demo: a resizable dialog with anchored controls, icon buttons
// with tool tips, a flat combo box, flat edits and a tab control of four
// views. Its placement is kept under "TkDemoDialog" of the profile.
//   /key NAME      the profile's registry key (default "Velquin")
//   /size WxH      gives the dialog this size after its placement was restored
//   /report FILE   writes the dialog's rectangle "left top right bottom" to FILE when it closes
//   /close MS      closes the dialog after MS milliseconds
#include <tk/toolkit.h>
#include "demo_res.h"
#include <stdio.h>
#include <initializer_list>

namespace {

const UINT_PTR kCloseTimer = 1;

struct Options {
  CString key = L"Velquin";
  CSize size{0, 0};
  CString report;
  UINT closeMs = 0;
};
Options g_options;

// A page of the tab control: its name and a line about what it shows.
class CDemoView : public CWnd {
  DECLARE_DYNCREATE(CDemoView)
 protected:
  afx_msg LRESULT OnInitialUpdate(WPARAM, LPARAM) {
    int index = GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
    if (index == 0) {
      m_tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT,
                    CRect(8, 8, 200, 120), this, 1);
      m_tree.SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
      HTREEITEM root = m_tree.InsertItem(L"Project");
      m_tree.SetItemBold(root);
      for (const wchar_t* name : {L"Form1", L"Form2", L"Globals"}) m_tree.InsertItem(name, root);
      m_tree.Expand(root, TVE_EXPAND);
    }
    return 0;
  }
  afx_msg void OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    if (m_tree.GetSafeHwnd()) m_tree.MoveWindow(8, 8, cx / 2 - 12, cy - 16);
    Invalidate();
  }
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, ::GetSysColor(COLOR_WINDOW));
    static const wchar_t* kTexts[] = {L"General: a tree with a bold root", L"Layout: the page fills the tab's area",
                                      L"Events: a user's selection notifies", L"Data: selection by program does not"};
    int index = GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
    if (index < 0 || index > 3) return;
    CRect text = r;
    if (index == 0) text.left = r.Width() / 2;
    text.DeflateRect(8, 8);
    HGDIOBJ old = dc.SelectObject(::GetStockObject(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(CString(kTexts[index]), &text, DT_WORDBREAK);
    dc.SelectObject(old);
    CRect swatch(r.right - 40, r.bottom - 30, r.right - 8, r.bottom - 8);
    static const COLORREF kColours[] = {RGB(70, 110, 200), RGB(60, 160, 90), RGB(210, 140, 40), RGB(170, 70, 160)};
    dc.FillSolidRect(&swatch, kColours[index]);
  }
  void PostNcDestroy() override { delete this; }
  CXTTreeCtrl m_tree;
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CDemoView, CWnd)
BEGIN_MESSAGE_MAP(CDemoView, CWnd)
  ON_MESSAGE(WM_INITIALUPDATE, &CDemoView::OnInitialUpdate)
  ON_WM_SIZE()
  ON_WM_PAINT()
END_MESSAGE_MAP()

class CDemoDialog : public CXTResizeDialog {
 public:
  CDemoDialog() : CXTResizeDialog(IDD_TKDEMO) {}

 protected:
  BOOL OnInitDialog() override {
    CXTResizeDialog::OnInitDialog();
    m_combo.SubclassDlgItem(IDC_TK_COMBO, this);
    m_info.SubclassDlgItem(IDC_TK_INFO, this);
    m_colour.SubclassDlgItem(IDC_TK_COLOR, this);
    m_ok.SubclassDlgItem(IDOK, this);
    m_name.SubclassDlgItem(IDC_TK_NAME, this);
    m_password.SubclassDlgItem(IDC_TK_PASSWORD, this);
    m_tabs.SubclassDlgItem(IDC_TK_TABS, this);
    for (const wchar_t* s : {L"Classic look", L"Flat look", L"Office look"}) m_combo.AddString(s);
    m_combo.SetCurSel(XTThemeManager().GetThemeStyle());
    m_info.SetIcon(CSize(16, 16), (HICON)::LoadImageW(nullptr, IDI_INFORMATION, IMAGE_ICON, 16, 16, LR_SHARED));
    m_info.SetTooltipText(L"About the toolkit demo");
    m_colour.SetIcon(CSize(16, 16), (HICON)::LoadImageW(nullptr, IDI_SHIELD, IMAGE_ICON, 16, 16, LR_SHARED));
    m_colour.SetTooltipText(L"Choose a colour");
    m_ok.SetIcon(CSize(16, 16), (HICON)::LoadImageW(nullptr, IDI_ASTERISK, IMAGE_ICON, 16, 16, LR_SHARED));
    m_name.SetWindowText(L"developer");
    m_tabs.SendInitialUpdate(TRUE);
    for (const wchar_t* label : {L"General", L"Layout", L"Events", L"Data"})
      m_tabs.AddView(label, RUNTIME_CLASS(CDemoView));
    m_tabs.SetActiveView(0);

    SetResize(IDC_TK_COMBO, TkAnchor::TopLeft, TkAnchor::TopRight);
    SetResize(IDC_TK_INFO, TkAnchor::TopRight, TkAnchor::TopRight);
    SetResize(IDC_TK_TABS, TkAnchor::TopLeft, TkAnchor::BottomRight);
    SetResize(IDC_TK_GROUP, TkAnchor::BottomLeft, TkAnchor(0.7, 1));
    SetResize(IDC_TK_NAME_LABEL, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
    SetResize(IDC_TK_PASSWORD_LABEL, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
    SetResize(IDC_TK_NAME, TkAnchor::BottomLeft, TkAnchor(0.7, 1));
    SetResize(IDC_TK_PASSWORD, TkAnchor::BottomLeft, TkAnchor(0.7, 1));
    SetResize(IDC_TK_COLOR, TkAnchor::BottomRight, TkAnchor::BottomRight);
    SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
    SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
    AutoPlacement(L"TkDemoDialog");
    if (g_options.size.cx > 0)
      SetWindowPos(nullptr, 0, 0, g_options.size.cx, g_options.size.cy, SWP_NOMOVE | SWP_NOZORDER);
    if (g_options.closeMs) SetTimer(kCloseTimer, g_options.closeMs);
    return TRUE;
  }
  afx_msg void OnTimer(UINT_PTR id) {
    if (id != kCloseTimer) return;
    KillTimer(kCloseTimer);
    EndDialog(IDCANCEL);
  }
  afx_msg void OnDestroy() {
    if (!g_options.report.IsEmpty()) {
      CRect r;
      GetWindowRect(&r);
      FILE* f = _wfopen(g_options.report, L"w");
      if (f) {
        fprintf(f, "%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
        fclose(f);
      }
    }
    CXTResizeDialog::OnDestroy();
  }
  afx_msg void OnLook() { XTThemeManager().SetThemeStyle(m_combo.GetCurSel()); }
  afx_msg void OnColour() {
    CXTColorDialog dialog(RGB(70, 110, 200), RGB(70, 110, 200), 0, this);
    dialog.DoModal();
  }
  CXTFlatComboBox m_combo;
  CXTButton m_info, m_colour, m_ok;
  CXTFlatEdit m_name, m_password;
  CXTTabCtrl m_tabs;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDemoDialog, CXTResizeDialog)
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_CBN_SELCHANGE(IDC_TK_COMBO, &CDemoDialog::OnLook)
  ON_BN_CLICKED(IDC_TK_COLOR, &CDemoDialog::OnColour)
END_MESSAGE_MAP()

class CDemoApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    ReadOptions();
    SetRegistryKey(g_options.key);
    CDemoDialog dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;  // no message loop after the dialog
  }

 private:
  void ReadOptions() {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    for (int i = 1; i + 1 < argc; ++i) {
      CString name = argv[i];
      CString value = argv[i + 1];
      if (name == L"/key") g_options.key = value;
      else if (name == L"/report") g_options.report = value;
      else if (name == L"/close") g_options.closeMs = (UINT)_wtoi(value);
      else if (name == L"/size") swscanf(value, L"%ldx%ld", &g_options.size.cx, &g_options.size.cy);
      else continue;
      ++i;
    }
    ::LocalFree(argv);
  }
};
CDemoApp theApp;

}  // namespace
