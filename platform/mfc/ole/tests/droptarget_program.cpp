// The second process of the drag-and-drop tests: a window at the given place
// whose drop target writes the dropped text and effect into a result file.
//   mfcole_droptarget.exe <result file> <x> <y>
// It ends on WM_CLOSE, or by itself after 30 seconds.
#include "ole_test_util.h"
#include <stdio.h>

namespace {

const UINT_PTR kGiveUpTimer = 1;

class CResultTarget : public COleDropTarget {
 public:
  CString m_resultFile;
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint) override {
    // COPY is offered only for the tests' registered format, so a drag that carries nothing but
    // plain text gets NONE.
    return data->IsDataAvailable(oletest::DragFormat()) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override {
    return OnDragEnter(wnd, data, keyState, point);
  }
  BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point) override {
    CString line;
    // The line reads text|effect|x,y. A copied "across processes" starts with "across
    // processes|1|", since DROPEFFECT_COPY is 1, and the test compares exactly that beginning.
    line.Format(L"%s|%lu|%ld,%ld", (LPCWSTR)oletest::DroppedText(data), (unsigned long)effect, point.x, point.y);
    CStdioFile out;
    if (!out.Open(m_resultFile, CFile::modeCreate | CFile::modeWrite | CFile::typeText)) return FALSE;
    out.WriteString(line);
    out.Close();
    return TRUE;
  }
};

class CTargetWnd : public CWnd {
 protected:
  // The timer takes the same way out as the test's own WM_CLOSE, so a test that dies early leaves
  // no window behind for long.
  afx_msg void OnTimer(UINT_PTR) { PostMessage(WM_CLOSE); }
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(220, 240, 220));
    dc.DrawText(CString(L"drop here"), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTargetWnd, CWnd)
  ON_WM_TIMER()
  ON_WM_PAINT()
END_MESSAGE_MAP()

class CDropTargetApp : public CWinApp {
 public:
  CTargetWnd m_wnd;
  CResultTarget m_target;
  BOOL InitInstance() override {
    int count = 0;
    LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!args || count < 4) return FALSE;
    m_target.m_resultFile = args[1];
    int x = _wtoi(args[2]), y = _wtoi(args[3]);
    ::LocalFree(args);
    // Topmost keeps other windows from covering the drop point. At 600,150 the window spans
    // 600..900 by 150..350, so its centre is 750,250.
    if (!m_wnd.CreateEx(WS_EX_TOPMOST, nullptr, oletest::TargetTitle(), WS_POPUP | WS_VISIBLE | WS_BORDER, x, y, 300,
                        200, nullptr, nullptr))
      return FALSE;
    // Returning FALSE ends the program before its message loop runs, so a window that cannot take
    // drops does not stay open.
    if (!m_target.Register(&m_wnd)) return FALSE;
    m_wnd.SetTimer(kGiveUpTimer, 30000);
    // MFC leaves the message loop when the main window is destroyed, which turns WM_CLOSE into the
    // end of the process.
    m_pMainWnd = &m_wnd;
    return TRUE;
  }
};

CDropTargetApp theApp;

}  // namespace
