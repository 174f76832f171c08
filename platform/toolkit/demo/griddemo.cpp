// The property grid demo: a grid of every item kind in three categories, a
// button that switches between categorized and alphabetical order, and a
// log of the notifications the grid sends as the user edits.
//   /close MS      closes the window after MS milliseconds
//   /shot FILE     writes a PNG of the window to FILE just before closing
#include <tk/toolkit.h>
#include <VqTestSupport.h>

namespace {

// WM_COMMAND tests kSortId alone; the grid and the log are reached through their member objects,
// not by id.
const UINT kGridId = 100, kLogId = 101, kSortId = 102;
const UINT_PTR kCloseTimer = 1;

// InitInstance fills both before the window is made. With g_closeMs 0 no timer starts and the
// window stays until the user closes it; g_shot is used in the timer branch alone, so /shot has an
// effect only together with /close.
UINT g_closeMs = 0;
CString g_shot;

class CGridDemoWnd : public CWnd {
 public:
  BOOL Make() {
    if (!CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1)),
                  L"Property grid demo", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 60, 60, 720, 520,
                  nullptr, nullptr))
      return FALSE;
    m_grid.Create(CRect(8, 40, 380, 470), this, kGridId);
    m_sort.Create(L"Alphabetical", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(8, 8, 140, 32), this, kSortId);
    m_log.CreateEx(WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT,
                   CRect(390, 40, 700, 470), this, kLogId);
    HFONT gui = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
    // A new control draws in the old system font until it is told otherwise. The stock font
    // belongs to the system, so nobody deletes it.
    m_sort.SendMessage(WM_SETFONT, (WPARAM)gui);
    m_log.SendMessage(WM_SETFONT, (WPARAM)gui);
    Fill();
    // Started last, so the wait counts from a grid that is already filled.
    if (g_closeMs) SetTimer(kCloseTimer, g_closeMs, nullptr);
    return TRUE;
  }

 protected:
  void Fill() {
    CXTPPropertyGridItem* look = m_grid.AddCategory(L"Appearance");
    look->AddChildItem(new CXTPPropertyGridItem(CString(L"Caption"), L"Hello"))->SetDescription(L"The window text.");
    look->AddChildItem(new CXTPPropertyGridItemColor(CString(L"Back colour"), RGB(0x33, 0x66, 0xCC)));
    look->AddChildItem(new CXTPPropertyGridItemBool(CString(L"Visible"), TRUE));
    // The initial value 1 is the number paired with "center" below; the cast is there to reach the
    // constraints through the derived type.
    auto* align = (CXTPPropertyGridItemEnum*)look->AddChildItem(new CXTPPropertyGridItemEnum(CString(L"Align"), 1));
    align->GetConstraints()->AddConstraint(L"left", 0);
    align->GetConstraints()->AddConstraint(L"center", 1);
    align->GetConstraints()->AddConstraint(L"right", 2);
    CXTPPropertyGridItem* layout = m_grid.AddCategory(L"Layout");
    layout->AddChildItem(new CXTPPropertyGridItemNumber(CString(L"Width"), 120));
    layout->AddChildItem(new CXTPPropertyGridItemDouble(CString(L"Opacity"), 0.75));
    // An item can be a parent too: Left and Top nest under Margins, which still shows a text of
    // its own.
    CXTPPropertyGridItem* margins = layout->AddChildItem(new CXTPPropertyGridItem(CString(L"Margins"), L"4,4,4,4"));
    margins->AddChildItem(new CXTPPropertyGridItemNumber(CString(L"Left"), 4));
    margins->AddChildItem(new CXTPPropertyGridItemNumber(CString(L"Top"), 4));
    CXTPPropertyGridItem* misc = m_grid.AddCategory(L"Misc.");
    auto* file = (CXTPPropertyGridItemFileBox*)misc->AddChildItem(new CXTPPropertyGridItemFileBox(CString(L"Image"), L"C:\\img\\a.png"));
    file->SetFilter(L"png", L"Images (*.png)|*.png||");
    misc->AddChildItem(new CXTPPropertyGridItemFolder(CString(L"Folder"), L"C:\\proj"));
    CXTPPropertyGridItem* notes =
        misc->AddChildItem(new CXTPPropertyGridItem(CString(L"Notes"), L"first line\nsecond line"));
    notes->SetMultiLinesCount(3);
    CXTPPropertyGridItem* list = misc->AddChildItem(new CXTPPropertyGridItem(CString(L"Event"), L"OnLoad"));
    // Edit field plus combo button: the user may pick one of the constraints or type.
    list->SetFlags(TK_PGI_EDIT | TK_PGI_COMBOBUTTON);
    list->GetConstraints()->AddConstraint(L"OnLoad");
    list->GetConstraints()->AddConstraint(L"OnClick");
    // A list longer than the drop-down shows: it scrolls.
    CXTPPropertyGridItem* size = misc->AddChildItem(new CXTPPropertyGridItem(CString(L"Font size"), L"9"));
    size->SetFlags(TK_PGI_EDIT | TK_PGI_COMBOBUTTON);
    // Gives the 25 entries "6" to "30"; the initial "9" is one of them.
    for (int points = 6; points <= 30; ++points) {
      CString entry;
      entry.Format(L"%d", points);
      size->GetConstraints()->AddConstraint(entry);
    }
    misc->AddChildItem(new CXTPPropertyGridItem(CString(L"Id"), L"form1"))->SetReadOnly(TRUE);
    m_grid.AutoFitColumnSize(1);
    look->GetChildren()->GetAt(0)->Select();
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case XTPWM_PROPERTYGRID_NOTIFY: {
        auto* item = (CXTPPropertyGridItem*)lParam;
        CString line;
        // item may be null, which logs two empty strings. The casts pass plain pointers through
        // the variable arguments; the temporaries behind them live until Format returns.
        line.Format(L"%d  %s  %s", (int)wParam, item ? (LPCWSTR)item->GetCaption() : L"",
                    item ? (LPCWSTR)item->GetValue() : L"");
        // The list is unsorted, so the returned index is that of the last line, and making it the
        // top line keeps the newest one in view.
        int i = (int)m_log.SendMessage(LB_ADDSTRING, 0, (LPARAM)(LPCWSTR)line);
        m_log.SendMessage(LB_SETTOPINDEX, i);
        return 0;
      }
      case WM_COMMAND:
        if (LOWORD(wParam) == kSortId) {
          // alpha is the order being switched to, while the button names the one the next click
          // brings: from categorized the grid turns alphabetical and the button reads
          // "Categorized".
          BOOL alpha = m_grid.GetPropertySort() == TK_SORT_CATEGORIZED;
          m_grid.SetPropertySort(alpha ? TK_SORT_ALPHABETICAL : TK_SORT_CATEGORIZED);
          m_sort.SetWindowText(alpha ? L"Categorized" : L"Alphabetical");
          return 0;
        }
        break;
      case WM_TIMER:
        if (wParam == kCloseTimer) {
          // Stopped first, so a slow capture is not followed by another tick. The picture needs
          // the window, hence it comes before DestroyWindow.
          KillTimer(kCloseTimer);
          if (!g_shot.IsEmpty()) vqtest::CaptureWindowPng(m_hWnd, (LPCWSTR)g_shot);
          DestroyWindow();
          return 0;
        }
        break;
      case WM_DESTROY:
        ::PostQuitMessage(0);
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

  CXTPPropertyGrid m_grid;
  CButton m_sort;
  CWnd m_log;
};

class CGridDemoApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    // Arguments go in name and value pairs: "/close 500 /shot a.png" gives argc 5 and i = 1, 3. A
    // last name without a value is ignored, an unknown name is skipped with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
      CString name = argv[i];
      if (name == L"/close") g_closeMs = (UINT)_wtoi(argv[i + 1]);
      else if (name == L"/shot") g_shot = argv[i + 1];
    }
    ::LocalFree(argv);
    auto* wnd = new CGridDemoWnd;
    if (!wnd->Make()) return FALSE;
    m_pMainWnd = wnd;
    return TRUE;
  }
};
// MFC finds the application through this global object, so it has to exist before WinMain runs.
CGridDemoApp theApp;

}  // namespace
