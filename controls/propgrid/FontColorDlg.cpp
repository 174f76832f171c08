// The font dialog with a Default button, and the colour dialog with an
// initial colour.
#include "PropertyGrid.h"

// Runs the Windows font dialog with an added Default button, and the colour dialog with an
// optional starting colour. DoModal records the running font dialog in g_shown, and HookProc uses
// that pointer to pass messages to the object. OnInit creates the button and rearranges the
// controls, and OnButtonDefault copies m_lfDefault into them. Set the default font before DoModal;
// afterwards m_bDefault tells the caller whether Default was the choice in force.
IMPLEMENT_DYNAMIC(CNxdFontDlg, CFontDialog)
IMPLEMENT_DYNAMIC(CColorDialogEx, CColorDialog)

namespace {

// The font dialog whose DoModal is running, or null. HookProc finds its object through this
// pointer, not through lCustData.
CNxdFontDlg* g_shown = nullptr;

const int kFaceCombo = 1136, kStyleCombo = 1137, kSizeCombo = 1138, kColorCombo = 1139, kScriptCombo = 1140;
const int kStrikeout = 1040, kUnderline = 1041, kColorLabel = 1091, kScriptLabel = 1094;
// The last id belongs to the button that OnInit creates; the others are looked up in the dialog
// itself.
const int kEffects = 1072, kSample = 1073, kDefaultButton = 1456;

// Gives a child's rectangle in the dialog's client coordinates. A missing child gives an empty
// rectangle, so callers test IsRectEmpty instead of a handle.
CRect ChildRectIn(HWND dlg, int id) {
  CRect r(0, 0, 0, 0);
  HWND c = ::GetDlgItem(dlg, id);
  if (!c) return r;
  ::GetWindowRect(c, &r);
  ::MapWindowPoints(nullptr, dlg, (POINT*)&r, 2);
  return r;
}

// Setting a selection or a check mark from code sends no notification, so this sends the
// WM_COMMAND a user's action would have caused. The dialog has processed it by the time the call
// returns.
void Tell(HWND dlg, int id, int code) {
  ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)::GetDlgItem(dlg, id));
}

}  // namespace

int ScreenDpiY() {
  HDC h = ::GetDC(nullptr);
  int dpi = ::GetDeviceCaps(h, LOGPIXELSY);
  ::ReleaseDC(nullptr, h);
  return dpi > 0 ? dpi : 96;
}

// Positive sizes are points and become negative heights: 9 at 96 dpi gives -12. Sizes 0 and -1
// also give -12 at any dpi, and other negative sizes are taken as heights already, so -15 stays
// -15.
void FontInfoToLogFont(const Qz_FontInfo& font, LOGFONTW* lf) {
  ZeroMemory(lf, sizeof(*lf));
  const wchar_t* face = font.GetFace();
  // A null face becomes an empty name, and a long one is cut to 31 characters plus the terminator.
  lstrcpynW(lf->lfFaceName, face ? face : L"", LF_FACESIZE);
  int size = font.GetSize();
  if (size > 0) lf->lfHeight = -MulDiv(size, ScreenDpiY(), 72);
  else if (size == 0 || size == -1) lf->lfHeight = -12;
  else lf->lfHeight = size;
  lf->lfCharSet = DEFAULT_CHARSET;
  lf->lfWeight = font.GetBold() ? FW_BOLD : 0;
  lf->lfItalic = font.GetItalic() ? 1 : 0;
  lf->lfUnderline = font.GetUnderline() ? 1 : 0;
  lf->lfStrikeOut = font.GetStrikeout() ? 1 : 0;
}

CNxdFontDlg::CNxdFontDlg(LOGFONTW* initial, DWORD flags, CDC* printer, CWnd* parent)
    : CFontDialog(initial, flags, printer, parent), m_bDefault(FALSE) {
  // The initial font doubles as the default until a SetDefaultFont call replaces it.
  if (initial) m_lfDefault = *initial;
  else ZeroMemory(&m_lfDefault, sizeof(m_lfDefault));
}

// The height goes in as a LOGFONT height, not in points. OnButtonDefault looks for negative
// heights, so a positive one matches no entry of the size list.
void CNxdFontDlg::SetDefaultFont(CString face, long height) {
  ZeroMemory(&m_lfDefault, sizeof(m_lfDefault));
  lstrcpynW(m_lfDefault.lfFaceName, face, LF_FACESIZE);
  m_lfDefault.lfHeight = height;
}

void CNxdFontDlg::SetDefaultFont(LOGFONTW lf) { m_lfDefault = lf; }

void CNxdFontDlg::SetDefaultFont(const Qz_FontInfo& font) {
  FontInfoToLogFont(font, &m_lfDefault);
  m_lfDefault.lfWeight = font.GetBold() ? FW_BOLD : 0;
}

CNxdFontDlg* CNxdFontDlg::GetShown() { return g_shown; }

INT_PTR CNxdFontDlg::DoModal() {
  m_cf.Flags |= CF_ENABLEHOOK;
  m_cf.lpfnHook = HookProc;
  m_cf.lCustData = (LPARAM)this;
  // Kept so that a font dialog opened while another is up hands the hook back to the outer one
  // when it closes.
  CNxdFontDlg* previous = g_shown;
  // Must come before the base call, because WM_INITDIALOG reaches HookProc inside it.
  g_shown = this;
  INT_PTR r = CFontDialog::DoModal();
  g_shown = previous;
  // With the handle cleared, a later OnButtonDefault returns at once.
  m_hDlg = nullptr;
  return r;
}

void CNxdFontDlg::OnInit(HWND wnd) {
  m_hDlg = wnd;
  // The position is provisional: WM_PAINT moves the button below Cancel once that rectangle is
  // known.
  HWND b = ::CreateWindowExW(0, L"BUTTON", L"Default", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 403, 75,
                             80, 25, wnd, (HMENU)(INT_PTR)kDefaultButton, nullptr, nullptr);
  m_btnDefault.Attach(b);
  for (int id : {kColorCombo, kScriptCombo, kColorLabel, kScriptLabel})
    if (HWND c = ::GetDlgItem(wnd, id)) ::ShowWindow(c, SW_HIDE);
  // The effects group is stretched down to the sample's lower edge. With its top at 150 and the
  // sample's bottom at 300 it becomes 150 high.
  CRect effects = ChildRectIn(wnd, kEffects), sample = ChildRectIn(wnd, kSample);
  if (!effects.IsRectEmpty() && !sample.IsRectEmpty())
    ::SetWindowPos(::GetDlgItem(wnd, kEffects), nullptr, 0, 0, effects.Width(), sample.bottom - effects.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!sample.IsRectEmpty()) {
    CRect win, client;
    ::GetWindowRect(wnd, &win);
    ::GetClientRect(wnd, &client);
    // Height of caption and borders, needed because SetWindowPos takes the outer size while
    // sample.bottom is a client coordinate. A 420 high window with a 390 high client adds 30.
    int extra = win.Height() - client.Height();
    ::SetWindowPos(wnd, nullptr, 0, 0, win.Width(), sample.bottom + 20 + extra, SWP_NOMOVE | SWP_NOZORDER);
  }
  HFONT f = (HFONT)::SendMessageW(::GetDlgItem(wnd, kEffects), WM_GETFONT, 0, 0);
  if (!f) f = (HFONT)::SendMessageW(wnd, WM_GETFONT, 0, 0);
  ::SendMessageW(b, WM_SETFONT, (WPARAM)f, TRUE);
}

// Returning 0 lets the dialog go on with its own handling of the message; 1 means it is dealt
// with.
UINT_PTR CALLBACK CNxdFontDlg::HookProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CNxdFontDlg* self = g_shown;
  if (!self) return 0;
  switch (msg) {
    case WM_INITDIALOG:
      self->OnInit(wnd);
      break;
    case WM_PAINT: {
      CRect cancel = ChildRectIn(wnd, IDCANCEL);
      HWND b = self->m_btnDefault.GetSafeHwnd();
      if (b && !cancel.IsRectEmpty())
        ::SetWindowPos(b, nullptr, cancel.left, cancel.bottom + 2, cancel.Width(), cancel.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    case WM_USER + 1:
      self->OnButtonDefault(wParam, lParam);
      return 1;
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      if (code == BN_CLICKED) {
        // OK and Cancel leave the flag alone, so Default followed by OK still counts as the
        // default. A click on another control withdraws it.
        if (id == kDefaultButton) self->OnButtonDefault();
        else if (id != IDOK && id != IDCANCEL) self->m_bDefault = FALSE;
      } else if (code == CBN_SELCHANGE) {
        self->m_bDefault = FALSE;
      }
      break;
    }
    case WM_DESTROY:
      // The dialog destroys the button window itself; the wrapper only lets go of the handle.
      if (self->m_btnDefault.GetSafeHwnd()) self->m_btnDefault.Detach();
      break;
  }
  return 0;
}

LRESULT CNxdFontDlg::OnButtonDefault(WPARAM, LPARAM) {
  HWND dlg = m_hDlg;
  if (!dlg) return 0;
  HWND face = ::GetDlgItem(dlg, kFaceCombo);
  if (face) {
    // The search ignores case, so the entry's text is read back and must match exactly before it
    // is selected.
    int i = (int)::SendMessageW(face, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)m_lfDefault.lfFaceName);
    if (i >= 0 && _wcsicmp(m_lfDefault.lfFaceName, L"") != 0) {
      wchar_t buf[LF_FACESIZE + 8] = {};
      if (::SendMessageW(face, CB_GETLBTEXTLEN, i, 0) < (LRESULT)_countof(buf)) ::SendMessageW(face, CB_GETLBTEXT, i, (LPARAM)buf);
      if (wcscmp(buf, m_lfDefault.lfFaceName) == 0) {
        ::SendMessageW(face, CB_SETCURSEL, i, 0);
        Tell(dlg, kFaceCombo, CBN_SELCHANGE);
      }
    }
  }
  if (HWND style = ::GetDlgItem(dlg, kStyleCombo)) {
    // Index in the style list: a weight above 400 counts 2 and italic counts 1, so 700 with italic
    // selects entry 3.
    int s = (m_lfDefault.lfWeight > 400 ? 2 : 0) + (m_lfDefault.lfItalic ? 1 : 0);
    ::SendMessageW(style, CB_SETCURSEL, s, 0);
    Tell(dlg, kStyleCombo, CBN_SELCHANGE);
  }
  if (HWND size = ::GetDlgItem(dlg, kSizeCombo)) {
    int dpi = ScreenDpiY();
    int count = (int)::SendMessageW(size, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
      wchar_t buf[32] = {};
      if (::SendMessageW(size, CB_GETLBTEXTLEN, i, 0) >= 32) continue;
      ::SendMessageW(size, CB_GETLBTEXT, i, (LPARAM)buf);
      int n = _wtoi(buf);
      // Converts each listed point size the way FontInfoToLogFont does: entry 9 at 96 dpi gives
      // -12. Without a match the selection stays as it was.
      if (n > 0 && -MulDiv(n, dpi, 72) == m_lfDefault.lfHeight) {
        ::SendMessageW(size, CB_SETCURSEL, i, 0);
        break;
      }
    }
    Tell(dlg, kSizeCombo, CBN_SELCHANGE);
  }
  ::CheckDlgButton(dlg, kStrikeout, m_lfDefault.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
  Tell(dlg, kStrikeout, BN_CLICKED);
  ::CheckDlgButton(dlg, kUnderline, m_lfDefault.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
  Tell(dlg, kUnderline, BN_CLICKED);
  for (int id : {kColorCombo, kScriptCombo})
    if (HWND c = ::GetDlgItem(dlg, id)) {
      ::SendMessageW(c, CB_SETCURSEL, 0, 0);
      Tell(dlg, id, CBN_SELCHANGE);
    }
  // Must come last: the notifications sent above pass through HookProc, which clears the flag.
  m_bDefault = TRUE;
  return 0;
}

// 0xFFFFFFFF marks m_clrInit as unset; the constructor's own colour goes to the base class only.
CColorDialogEx::CColorDialogEx(COLORREF initial, DWORD flags, CWnd* parent)
    : CColorDialog(initial, flags, parent), m_clrInit(0xFFFFFFFF) {}

INT_PTR CColorDialogEx::DoModal() {
  // The dialog opens on m_clrInit when it is set.
  if (m_clrInit != 0xFFFFFFFF) {
    // The high byte is dropped, leaving the three colour bytes; CC_RGBINIT makes the dialog start
    // from them.
    m_cc.rgbResult = m_clrInit & 0xFFFFFF;
    m_cc.Flags |= CC_RGBINIT;
  }
  return CColorDialog::DoModal();
}
