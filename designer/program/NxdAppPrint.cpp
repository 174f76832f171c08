// Printing a script, the Page Setup state and the help file of the
// application object.
#include <mossglen/SciTE.h>

#include <algorithm>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdPrintLayout.h"
#include "NxdScriptCommands.h"
#include "resource.h"

namespace {

const UINT kHelpFileNameString = 61462;
const UINT kHelpDisplayToc = 0x0001;  // HH_DISPLAY_TOC
// Signature of HtmlHelpW, which ShowHelp looks up at run time; the calling convention and argument
// types must match the control's export, since the cast from GetProcAddress checks nothing.
typedef HWND(WINAPI* HtmlHelpProc)(HWND, LPCWSTR, UINT, DWORD_PTR);

// FormatMessageW allocates the text itself, so it is given back with LocalFree. System messages
// end in a line break, which TrimRight removes; a code without a message gives, for example,
// "Error 1234".
CString SystemErrorText(DWORD code) {
  wchar_t* text = nullptr;
  ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, (LPWSTR)&text, 0, nullptr);
  CString result = text ? text : L"";
  if (text) ::LocalFree(text);
  result.TrimRight();
  if (result.IsEmpty()) result.Format(L"Error %lu", code);
  return result;
}

// LOCALE_IMEASURE is "0" for metric and "1" for U.S. units. If the call fails the buffer stays
// empty and the answer is FALSE.
BOOL UserMeasuresMetric() {
  wchar_t measure[4] = {};
  ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4);
  return wcscmp(measure, L"0") == 0;
}

// Arial bold, a cell 9 points high at the printer's vertical resolution.
HFONT CreatePageFont(HDC dc) {
  // A point is 1/72 inch, so at 600 dpi the height is 9 * 600 / 72 = 75 pixels. The positive value
  // asks for the cell height; a negative one would mean the character height.
  return ::CreateFontW(::MulDiv(9, ::GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, L"Arial");
}

// The font's height plus its external leading.
int LineHeight(HDC dc, HFONT font) {
  HGDIOBJ old = ::SelectObject(dc, font);
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  ::SelectObject(dc, old);
  return tm.tmHeight + tm.tmExternalLeading;
}

// Converts the rectangle in place, both corners in one call, with the mapping the device context
// has at that moment.
void ToLogical(HDC dc, RECT& r) {
  POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
  ::DPtoLP(dc, p, 2);
  r = {p[0].x, p[0].y, p[1].x, p[1].y};
}

}  // namespace

// Asks for the printer and the range, then leaves the drawing to PrintScriptOn. Returns 1 when
// something was printed, and 0 for a missing editor, a cancelled dialog or a failed job.
int CNxd320App::PrintScript(CSciTE* editor, LPCWSTR header) {
  if (!editor || !::IsWindow(editor->GetSafeHwnd())) return 0;
  const BOOL hasSelection = editor->GetSelectionStart() != editor->GetSelectionEnd();
  PRINTDLGW pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
  pd.hDevMode = m_hDevMode;
  pd.hDevNames = m_hDevNames;
  // Without a selection the dialog's Selection choice is disabled, so PD_SELECTION cannot come
  // back for an empty range.
  pd.Flags = PD_RETURNDC | (hasSelection ? PD_SELECTION : PD_NOSELECTION);
  pd.nFromPage = 1;
  pd.nToPage = 1;
  pd.nMinPage = 1;
  // The page count is not known before the printer is, so the dialog accepts page numbers up to
  // the largest WORD.
  pd.nMaxPage = 65535;
  pd.nCopies = 1;
  const BOOL chosen = ::PrintDlgW(&pd);
  // The system may have replaced the handles it was given.
  m_hDevMode = pd.hDevMode;
  m_hDevNames = pd.hDevNames;
  // The handles are stored before this return because the dialog may have changed them even when
  // no printing follows.
  if (!chosen || !pd.hDC) {
    if (pd.hDC) ::DeleteDC(pd.hDC);
    return 0;
  }
  NxdPageRange range;
  // The page fields count only when the user chose Pages; otherwise the range keeps its initial
  // state.
  if (pd.Flags & PD_PAGENUMS) {
    range.ranged = TRUE;
    range.from = pd.nFromPage;
    range.to = pd.nToPage;
  }
  const int printed = PrintScriptOn(pd.hDC, editor, (pd.Flags & PD_SELECTION) != 0, range, header);
  ::DeleteDC(pd.hDC);
  return printed;
}

// Prints on a device context that stays the caller's: it is neither deleted here nor on failure.
// Returns 1 if at least one page was drawn, otherwise 0.
int CNxd320App::PrintScriptOn(HDC dc, CSciTE* editor, BOOL selection, const NxdPageRange& range, LPCWSTR header) {
  if (!dc || !editor || !::IsWindow(editor->GetSafeHwnd())) return 0;
  const NxdPrinterGeometry geometry = NxdReadPrinterGeometry(dc);
  const NxdMargins options{m_options.marginLeft, m_options.marginTop, m_options.marginRight, m_options.marginBottom};
  const NxdMargins margins = NxdMarginPixels(geometry, options, UserMeasuresMetric());
  HFONT headerFont = CreatePageFont(dc), footerFont = CreatePageFont(dc);
  NxdPageFrame frame = NxdPageFrameOf(geometry, margins, LineHeight(dc, headerFont), LineHeight(dc, footerFont));
  // The frame is worked out in device pixels, so its rectangles are converted to logical units
  // before the formatter and the page sink get them.
  ToLogical(dc, frame.text);
  ToLogical(dc, frame.page);

  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = L"Doc";
  if (::StartDocW(dc, &doc) <= 0) {
    // The error code is read first, before another system call can overwrite it.
    const DWORD error = ::GetLastError();
    ::MessageBoxW(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr, SystemErrorText(error), L"Could not start print",
                  MB_OK | MB_ICONWARNING);
    ::DeleteObject(headerFont);
    ::DeleteObject(footerFont);
    return 0;
  }
  const long length = editor->GetLength();
  long start = 0, end = length;
  if (selection) {
    const long a = editor->GetSelectionStart(), b = editor->GetSelectionEnd();
    // Puts the two ends in order and keeps them inside the text: ends 120 and 80 in a text of
    // length 100 give start 80 and end 100.
    start = std::clamp(std::min(a, b), 0L, length);
    end = std::clamp(std::max(a, b), 0L, length);
  }
  // A null header means the one from the options; an empty string passed by the caller is kept as
  // it is.
  const CString headerText = header ? CString(header) : CString(m_options.printHeader.c_str());
  int drawn = 0;
  {
    // The inner block destroys the formatter and the sink before the document is closed and the
    // fonts are deleted.
    NxdEditorPageFormatter formatter(editor->GetSafeHwnd(), dc, frame);
    // The pages are counted in a pass of their own, because the printing pass takes the count as
    // an argument.
    const int count = NxdCountPages(formatter, start, end, range);
    NxdGdiPageSink sink(dc, frame, headerFont, footerFont, (LPCWSTR)headerText, m_options.printFooter);
    drawn = NxdPrintPages(formatter, sink, start, end, range, count);
  }
  // A negative result drops the job; zero pages still end the document normally, though the method
  // then returns 0.
  if (drawn < 0)
    ::AbortDoc(dc);
  else
    ::EndDoc(dc);
  ::DeleteObject(headerFont);
  ::DeleteObject(footerFont);
  return drawn > 0 ? 1 : 0;
}

void CNxd320App::OnUpdatePageSetup(CCmdUI* ui) {
  BOOL enable = FALSE;
  if (g_pMainFrame) enable = NxdScriptCommandRules(g_pMainFrame->GetEditing().Targets()).PageSetupRule();
  ui->Enable(enable);
}

// The framework's print setup works on m_hDevMode and m_hDevNames, the handles PrintScript passes
// to its dialog, so a printer set here is preselected there.
void CNxd320App::OnPageSetup() { OnFilePrintSetup(); }

CString CNxd320App::HelpFilePath() const {
  CString base;
  if (!base.LoadString(kHelpFileNameString)) base = L"Velquin_Manual.chm";
  wchar_t country[16] = {};
  ::GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_ICOUNTRY, country, 16);
  CString folder = m_programFolder.c_str();
  if (!folder.IsEmpty() && folder.Right(1) != L"\\") folder += L"\\";
  return folder + L"Help\\" + NxdHelpFileName(base, country);
}

void CNxd320App::ShowHelp() {
  // A help window that is still open is restored and raised; a handle whose window is gone is
  // dropped below and a new window is opened.
  if (m_hHelpWindow && ::IsWindow(m_hHelpWindow)) {
    ::ShowWindow(m_hHelpWindow, SW_RESTORE);
    ::BringWindowToTop(m_hHelpWindow);
    return;
  }
  m_hHelpWindow = nullptr;
  const CString path = HelpFilePath();
  const int slash = path.ReverseFind(L'\\');
  // This changes the current directory of the whole process, and it is not set back afterwards.
  if (slash > 0) ::SetCurrentDirectoryW(path.Left(slash));
  // The HTML Help control is loaded the first time help is asked for.
  if (!m_hHtmlHelp) m_hHtmlHelp = ::LoadLibraryW(L"hhctrl.ocx");
  auto htmlHelp = m_hHtmlHelp ? (HtmlHelpProc)(void*)::GetProcAddress(m_hHtmlHelp, "HtmlHelpW") : nullptr;
  // Without the control or its entry point, help does nothing and shows no message. m_hHelpWindow
  // stays null, so the next request tries again.
  if (!htmlHelp) return;
  m_hHelpWindow = htmlHelp(nullptr, path, kHelpDisplayToc, 0);
}
