/*
 * Puts a live editor in a visible host window for each test and removes both afterwards.
 * Notifications from the editor arrive in the host's OnNotify, which records them and then offers
 * them to the editor through its back pointer. SetUp sets that pointer before creating the editor,
 * so notifications sent during creation take the same path. The text helpers talk to the component
 * directly in UTF-8, going round the control's own conversions.
 */
#include "scite_host.h"
#include <VqTestSupport.h>

namespace {

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"SciTETests") {}
};
// A global, so the application object exists before the first test runs.
CTestApp theApp;

}  // namespace

namespace scitetest {

std::string ToUtf8(const std::wstring& w) {
  // WideCharToMultiByte fails for a length of 0, so empty text is answered here.
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), &out[0], n, nullptr, nullptr);
  return out;
}

BOOL CHostWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const SCNotification* n = (const SCNotification*)lParam;
  notifications.push_back(n->nmhdr.code);
  // The text is copied, as the pointer belongs to the notification.
  if (n->nmhdr.code == SCN_USERLISTSELECTION && n->text) chosen.push_back(n->text);
  if (editor && editor->NotifyProc((UINT)wParam, lParam, result)) return TRUE;
  return CWnd::OnNotify(wParam, lParam, result);
}

void SciTETest::SetUp() {
  ASSERT_TRUE(CSciTE::RegisterClasses());
  ASSERT_TRUE(host.CreateEx(0, CWnd::GetDefaultClassName(), L"Script editor host",
                            WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 640, 420, nullptr, nullptr));
  host.editor = &sci;
  CRect rc;
  host.GetClientRect(&rc);
  ASSERT_TRUE(sci.Create(L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, rc, &host, 100));
  sci.Init(0);
  sci.SetCodePage(65001);
  Pump();
}

void SciTETest::TearDown() {
  // A test may already have destroyed the editor itself.
  if (sci.GetSafeHwnd()) sci.DestroyWindow();
  if (host.GetSafeHwnd()) host.DestroyWindow();
}

std::string SciTETest::Utf8Text() const {
  const int n = (int)sci.Send(SCI_GETLENGTH);
  // SCI_GETTEXT also writes a terminating zero; the extra byte holds it and is cut off below.
  std::string s(n + 1, '\0');
  sci.Send(SCI_GETTEXT, n + 1, (LPARAM)&s[0]);
  s.resize(n);
  return s;
}

void SciTETest::SetUtf8(const std::string& text) { sci.Send(SCI_SETTEXT, 0, (LPARAM)text.c_str()); }

void SciTETest::Pump(DWORD ms) { vqtest::PumpFor(ms); }

std::vector<COLORREF> SciTETest::Capture() const {
  HWND w = sci.GetSafeHwnd();
  RECT rc;
  GetClientRect(w, &rc);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen DC, because a new memory DC is monochrome and would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, rc.right, rc.bottom);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageW(w, WM_PRINTCLIENT, (WPARAM)dc, PRF_CLIENT);
  std::vector<COLORREF> pixels;
  // Row by row: the pixel at x, y has index y * rc.right + x.
  for (int y = 0; y < rc.bottom; y++)
    for (int x = 0; x < rc.right; x++) pixels.push_back(GetPixel(dc, x, y));
  // A bitmap cannot be deleted while it is selected into a DC.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixels;
}

}  // namespace scitetest
