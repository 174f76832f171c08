// The workbench's application object.
#include "WqbApp.h"

#include <commctrl.h>
#include <commdlg.h>
#include <winspool.h>

#include <functional>
#include <vector>

#include "WqbBars.h"
#include "WqbExecDlgs.h"
#include "WqbMainFrm.h"
#include "WqbMessages.h"
#include "WqbPrint.h"
#include "WqbResource.h"
#include "WqbServiceView.h"

namespace {

// Boxes go to the user, lines to the message bar.
class ProgramSink : public WqbMessageSink {
 public:
  void ShowBox(const wchar_t* text) override {
    // Without a main window, as early in the start, the box has no owner.
    CWnd* main = AfxGetMainWnd();
    ::MessageBoxW(main ? main->m_hWnd : nullptr, text, WQB_PROFILE_NAME, MB_OK);
  }
  void PrintLine(const wchar_t* text) override {
    // Lines that come while there is no main frame are dropped.
    if (g_pMainFrame) g_pMainFrame->AddMessage(text);
  }
};
// InitInstance registers this sink before the settings are read, and ExitInstance takes it out
// after they are saved, so messages from both steps reach the user.
ProgramSink g_sink;

// The raw command line after the program's name.
CString CommandLineArguments() {
  // Skips the program's name, quoted or not: from "C:\a b\w.exe" srv1 the rest is srv1. Only a
  // quoted name may hold blanks, as an unquoted one ends at the first blank or tab.
  LPCWSTR p = ::GetCommandLineW();
  if (*p == L'"') {
    ++p;
    while (*p && *p != L'"') ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t') ++p;
  }
  CString rest(p);
  rest.Trim();
  return rest;
}

CString ProgramFileVersion() {
  wchar_t path[1024];
  ::GetModuleFileNameW(nullptr, path, 1024);
  DWORD ignored = 0, size = ::GetFileVersionInfoSizeW(path, &ignored);
  // A program without a version resource gives an empty string, and the About box then shows just
  // the word Build.
  if (!size) return CString();
  CByteArray block;
  block.SetSize(size);
  // VerQueryValueW hands out a pointer into block, not a copy, so info is valid only as long as
  // block lives.
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!::GetFileVersionInfoW(path, 0, size, block.GetData()) ||
      !::VerQueryValueW(block.GetData(), L"\\", (void**)&info, &length) || !info)
    return CString();
  CString v;
  // Each 32-bit half holds two parts: 0x00030002 and 0x0001000A give 3.2.1.10.
  v.Format(L"%u.%u.%u.%u", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
           HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
  return v;
}

class CAboutDlg : public CDialog {
 public:
  CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CString product;
    product.LoadString(IDR_MAINFRAME);
    SetDlgItemText(IDC_ABOUT_PRODUCT, product + L" Unicode");
    SetDlgItemText(IDC_ABOUT_BUILD, L"Build " + ProgramFileVersion());
    return TRUE;
  }
};

}  // namespace

BEGIN_MESSAGE_MAP(CWQBApp, CWinApp)
  ON_COMMAND(57664, &CWQBApp::OnAppAbout)
  ON_COMMAND(57670, &CWQBApp::OnHelp)
  ON_COMMAND(57665, &CWinApp::OnAppExit)
  ON_COMMAND(57606, &CWQBApp::PrintSetup)
  ON_COMMAND(ID_FILE_PAGESETUP, &CWQBApp::PageSetup)
  ON_COMMAND(ID_OPT_PREFERENCES, &CWQBApp::OnPreferences)
  ON_COMMAND(ID_SVC_BATCHCOMPILE, &CWQBApp::OnBatchCompile)
  ON_UPDATE_COMMAND_UI(ID_SVC_BATCHCOMPILE, &CWQBApp::OnUpdateBatchCompile)
  ON_COMMAND(ID_VIEW_LOGVIEWER, &CWQBApp::OnLogViewer)
  ON_UPDATE_COMMAND_UI(ID_VIEW_LOGVIEWER, &CWQBApp::OnUpdateLogViewer)
  ON_COMMAND(ID_SVC_SAVEALLCOMPRESS, &CWQBApp::OnSaveAllCompress)
  ON_UPDATE_COMMAND_UI(ID_SVC_SAVEALLCOMPRESS, &CWQBApp::OnUpdateSaveAllCompress)
END_MESSAGE_MAP()

CWQBApp::CWQBApp() : CWinApp(L"WQB320U") {}

// Starts in a fixed order: window classes and message sink, settings, start server or splash,
// templates, main frame. Returning FALSE ends the program; the return after a failed LoadSettings
// comes before m_settingsLoaded is set, so ExitInstance does not save.
BOOL CWQBApp::InitInstance() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  // The editor's window classes have to exist before a bar creates its editor, as the message bar
  // does in OnInitDialog.
  CSciTE::RegisterClasses();
  AfxEnableControlContainer();
  WqbSetMessageSink(&g_sink);
  SetRegistryKey(L"AppDataLow\\Software\\Orvantek");
  // The name is freed here, so its replacement must come from the same heap; a string literal
  // could not be freed later.
  free((void*)m_pszProfileName);
  m_pszProfileName = _wcsdup(L"WQB320U");
  LoadStdProfileSettings(4);

  if (m_settings.LoadSettings() < 0) return FALSE;
  m_settingsLoaded = true;
  // With a start server on the command line the splash is skipped and the last service group is
  // not looked up.
  if (!m_settings.ReadStartServer(CommandLineArguments())) {
    CSplashDlg splash;
    // Modal, so nothing below runs until the splash closes by its timer, a key or a mouse button.
    splash.DoModal();
    if (m_settings.autoopen) m_settings.FindLastServiceGroup();
  }

  RegisterServiceTemplate(this);
  RegisterResultTemplate(this);
  auto* frame = new CMainFrame;
  // A frame whose window was made and destroyed again has deleted itself.
  if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) return FALSE;
  m_pMainWnd = frame;
  m_clipboardFormat = ::RegisterClipboardFormatW(L"WQB320");
  // Zero means that the format could not be registered, and the program does not start without it.
  if (!m_clipboardFormat) return FALSE;
  frame->ShowWithSavedPlacement();
  // The service list refuses to open a group while it has no window, so the bars are made before
  // the start server is opened.
  frame->CreateBarWindows();
  frame->OpenStartServer();
  frame->UpdateFrameTitle();
  return TRUE;
}

int CWQBApp::ExitInstance() {
  int code = CWinApp::ExitInstance();
  // The options are saved before the printer handles and the sink go.
  if (m_settingsLoaded) m_settings.SaveOptionsAtExit();
  for (HGLOBAL& printer : {std::ref(m_printDevMode), std::ref(m_printDevNames)})
    if (printer) printer = ::GlobalFree(printer);
  WqbSetMessageSink(nullptr);
  return code;
}

void CWQBApp::OnAppAbout() {
  CAboutDlg about;
  about.DoModal();
}

void* CWQBApp::HtmlHelpEntry() {
  // The module is loaded on first use and kept. A failed load leaves the member null, so the next
  // call tries again. The full path makes the loader take the copy in the system folder.
  if (!m_helpModule) {
    wchar_t system[MAX_PATH];
    ::GetSystemDirectoryW(system, MAX_PATH);
    m_helpModule = ::LoadLibraryW((CString(system) + L"\\hhctrl.ocx"));
  }
  return m_helpModule ? (void*)::GetProcAddress(m_helpModule, "HtmlHelpW") : nullptr;
}

void CWQBApp::ShowHelp() {
  // A help window that is still open is restored and raised instead of opening a second one. The
  // user may have closed it, which leaves a stale handle, hence IsWindow.
  if (m_helpWindow && ::IsWindow(m_helpWindow)) {
    ::ShowWindow(m_helpWindow, SW_RESTORE);
    ::SetWindowPos(m_helpWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  // The system locale's country code arrives as digits, for example "49", which becomes the number
  // 49. When the call fails the text stays empty and the code is 0.
  wchar_t country[8] = L"";
  ::GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_ICOUNTRY, country, 8);
  Qz_WString path = m_settings.HelpFilePath(_wtoi(country));
  if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
    ShowPlainMessage(Qz_WString(L"The help file is not found. [") + path + L"]");
    return;
  }
  typedef HWND(WINAPI * HtmlHelpFn)(HWND, LPCWSTR, UINT, DWORD_PTR);
  auto help = (HtmlHelpFn)HtmlHelpEntry();
  if (!help) {
    ShowPlainMessage(L"The help viewer is not available.");
    return;
  }
  // The help file's folder becomes the current directory of the whole process, and nothing here
  // sets it back.
  CString folder(path);
  folder = folder.Left(folder.ReverseFind(L'\\'));
  ::SetCurrentDirectoryW(folder);
  m_helpWindow = help(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, path, 0x0001 /* HH_DISPLAY_TOC */, 0);
}

void CWQBApp::CloseHelpWindows() {
  // Without a help window of its own there is nothing to close, and the help library is not loaded
  // just for this call.
  if (!m_helpWindow || !::IsWindow(m_helpWindow)) return;
  typedef HWND(WINAPI * HtmlHelpFn)(HWND, LPCWSTR, UINT, DWORD_PTR);
  if (auto help = (HtmlHelpFn)HtmlHelpEntry()) help(nullptr, nullptr, 0x0012 /* HH_CLOSE_ALL */, 0);
}

// ---------------------------------------------------------------------------
// Printing

void CWQBApp::ReportPrintDialogFailure() {
  // CommDlgExtendedError tells about the latest common dialog call only, so this must run straight
  // after the PrintDlgW that failed. Zero means that the user cancelled.
  DWORD error = ::CommDlgExtendedError();
  if (!error) return;  // cancelled
  CString text;
  text.Format(error == PDERR_NODEFAULTPRN || error == PDERR_NODEVICES ? L"No printer is installed. [%lu]"
                                                                        : L"The printer could not be opened. [%lu]",
              error);
  ::MessageBoxW(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, text, L"Could not start print", MB_OK | MB_ICONERROR);
}

namespace {

// A printer is installed (the dialogs of some systems close as if cancelled
// when there is none).
bool AnyPrinter() {
  // No buffer is given, so the call only reports the bytes it would need. No printers need no
  // bytes, which makes needed the answer and leaves count unused.
  DWORD needed = 0, count = 0;
  ::EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
  return needed > 0;
}

}  // namespace

BOOL CWQBApp::CheckPrinter() {
  if (AnyPrinter()) return TRUE;
  ::MessageBoxW(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, L"No printer is installed.", L"Could not start print",
                MB_OK | MB_ICONERROR);
  return FALSE;
}

void CWQBApp::PrintSetup() {
  if (!CheckPrinter()) return;
  PRINTDLGW pd{sizeof pd};
  pd.hwndOwner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  // The handles carry the last choice into the dialog; null stands for the default printer.
  pd.hDevMode = m_printDevMode;
  pd.hDevNames = m_printDevNames;
  pd.Flags = PD_PRINTSETUP;
  if (!::PrintDlgW(&pd)) {
    ReportPrintDialogFailure();
    return;
  }
  // The dialog may have replaced the handles, so the returned ones are kept and the old values
  // must not be used again. A cancelled dialog does not get here.
  m_printDevMode = pd.hDevMode;
  m_printDevNames = pd.hDevNames;
}

namespace {

// The page set-up: the four print margins in the user's measurement unit.
class CPageSetupDlg : public CDialog {
 public:
  CPageSetupDlg(CWnd* parent, const PrintMargins& margins, int unitsPerInch)
      : CDialog(IDD_PAGESETUP, parent), m_margins(margins), m_units(unitsPerInch) {}
  const PrintMargins& Margins() const { return m_margins; }

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_PAGE_UNIT, L"Margins (" + MarginUnitName(m_units) + L")");
    for (const Field& f : Fields()) {
      SetDlgItemText(f.id, MarginText(m_margins.*f.member, m_units));
      if (CEdit* edit = (CEdit*)GetDlgItem(f.id)) edit->LimitText(12);
    }
    return TRUE;
  }
  void OnOK() override {
    // The fields are read into a copy, so one bad margin leaves all four as they were. The first
    // bad field gets the focus with its text selected, and the dialog stays open.
    PrintMargins typed = m_margins;
    for (const Field& f : Fields()) {
      CString text;
      GetDlgItemText(f.id, text);
      int value = 0;
      if (!ParseMarginText(text, m_units, value)) {
        CString message;
        message.Format(L"A margin is a number from 0 to %s %s. [%s]", (LPCWSTR)MarginText(MarginLimit(m_units), m_units),
                       (LPCWSTR)MarginUnitName(m_units), (LPCWSTR)text);
        ::MessageBoxW(m_hWnd, message, WQB_PROFILE_NAME, MB_OK | MB_ICONWARNING);
        if (CEdit* edit = (CEdit*)GetDlgItem(f.id)) {
          edit->SetFocus();
          edit->SetSel(0, -1);
        }
        return;
      }
      typed.*f.member = value;
    }
    m_margins = typed;
    CDialog::OnOK();
  }

 private:
  // Pairs each edit field with its margin through a member pointer, so that filling and reading
  // the dialog run over the same list. A further margin needs one more entry in Fields.
  struct Field {
    int id;
    int PrintMargins::*member;
  };
  static std::vector<Field> Fields() {
    return {{IDC_PAGE_LEFT, &PrintMargins::left},
            {IDC_PAGE_TOP, &PrintMargins::top},
            {IDC_PAGE_RIGHT, &PrintMargins::right},
            {IDC_PAGE_BOTTOM, &PrintMargins::bottom}};
  }
  PrintMargins m_margins;
  int m_units;
};

}  // namespace

void CWQBApp::PageSetup() {
  // The unit is asked for once per dialog, so the shown text and the parsed text use the same one.
  CPageSetupDlg dlg(m_pMainWnd, m_printMargins, MarginUnitsPerInch());
  if (dlg.DoModal() == IDOK) m_printMargins = dlg.Margins();
}

void CWQBApp::PrintSource(CSciTE* editor, BOOL showDialog) {
  // CheckPrinter comes last, so its box appears only when there is an editor to print.
  if (!editor || !editor->m_hWnd || !CheckPrinter()) return;
  // The selection decides whether the dialog offers to print a selection; with equal ends there is
  // none and the choice is greyed.
  long selStart = editor->GetSelectionStart(), selEnd = editor->GetSelectionEnd();
  PRINTDLGW pd{sizeof pd};
  pd.hwndOwner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  pd.hDevMode = m_printDevMode;
  pd.hDevNames = m_printDevNames;
  pd.nCopies = 1;
  pd.nFromPage = 1;
  pd.nToPage = 1;
  pd.nMinPage = 1;
  pd.nMaxPage = 0xFFFF;
  pd.Flags = PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE |
             (selStart != selEnd ? PD_SELECTION : PD_NOSELECTION) | (showDialog ? 0 : PD_RETURNDEFAULT);
  if (!::PrintDlgW(&pd)) {
    ReportPrintDialogFailure();
    return;
  }
  // As in PrintSetup, the handles returned here replace the old ones and serve the next job.
  m_printDevMode = pd.hDevMode;
  m_printDevNames = pd.hDevNames;
  // From here on this method owns the device context, and each way out has to delete it.
  HDC dc = pd.hDC;
  if (!dc) return;
  // The sizes are in device pixels. The physical page is larger than the printable area, and the
  // offsets tell where the printable area begins on it.
  PrintGeometry g{::GetDeviceCaps(dc, LOGPIXELSX),      ::GetDeviceCaps(dc, LOGPIXELSY),
                  ::GetDeviceCaps(dc, PHYSICALWIDTH),   ::GetDeviceCaps(dc, PHYSICALHEIGHT),
                  ::GetDeviceCaps(dc, PHYSICALOFFSETX), ::GetDeviceCaps(dc, PHYSICALOFFSETY),
                  ::GetDeviceCaps(dc, HORZRES),         ::GetDeviceCaps(dc, VERTRES)};
  RECT page{0, 0, g.pageWidth, g.pageHeight};
  RECT body = PrintBodyRect(g, m_printMargins, MarginUnitsPerInch(), DcPrintTarget::FooterBand(dc));
  long start = 0, end = editor->GetLength();
  // The end is cut to the text's length. Selection ends of 120 and 40 give the range 40 to 120.
  if (pd.Flags & PD_SELECTION) {
    start = std::min(selStart, selEnd);
    end = std::min<long>(std::max(selStart, selEnd), end);
  }
  SciRangeFormatter formatter(editor->m_hWnd, dc, dc, body, page);
  // Margins wider or taller than the paper would give blank pages.
  if (!BodyTakesText(formatter, start, end)) {
    formatter.Release();
    ::MessageBoxW(pd.hwndOwner, L"The page margins leave no room for the text on this paper; make them smaller in Page Setup.",
                  L"Could not start print", MB_OK | MB_ICONERROR);
    ::DeleteDC(dc);
    return;
  }
  DOCINFOW doc{sizeof doc};
  doc.lpszDocName = L"Doc";
  // StartDocW returns a job number above zero, so zero or less means that no job was opened and
  // neither EndDoc nor AbortDoc may follow.
  if (::StartDocW(dc, &doc) <= 0) {
    wchar_t reason[512] = L"";
    ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ::GetLastError(), 0, reason,
                     511, nullptr);
    ::MessageBoxW(pd.hwndOwner, reason, L"Could not start print", MB_OK | MB_ICONERROR);
    ::DeleteDC(dc);
    return;
  }
  // 0 and 0 stand for no page range; the dialog's page numbers count only when the user chose
  // pages.
  int first = (pd.Flags & PD_PAGENUMS) ? pd.nFromPage : 0, last = (pd.Flags & PD_PAGENUMS) ? pd.nToPage : 0;
  DcPrintTarget target(dc, body.bottom, body.left, body.right);
  // A negative result drops the job instead of closing it as a finished one.
  if (PrintPages(formatter, target, start, end, first, last) < 0) ::AbortDoc(dc);
  else ::EndDoc(dc);
  ::DeleteDC(dc);
}
