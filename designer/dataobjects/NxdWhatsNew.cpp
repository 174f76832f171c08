/*
 * Shows a set of pages one at a time in an embedded web browser control and lets the user turn the
 * window off for later starts. DoModal loads the pages, builds the dialog template in memory and
 * runs the dialog; OnInitDialog then puts the browser over a placeholder and shows page 0. Next
 * goes through OnCommand to ShowPage, which keeps the current page, the browser and the counter in
 * step. The check box is looked at when the window is cancelled, and a failed write keeps the
 * window open.
 */
#include "NxdWhatsNew.h"

#include <exdisp.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include <filesystem>

#include "NxdDialogTemplate.h"

namespace {

enum : UINT { kWnPlace = 1029, kWnBrowser = 1028, kWnCounter = 1026, kWnDontShow = 1027, kWnNext = 3 };
enum : WORD { kButtonClass = 0x0080, kStaticClass = 0x0082 };

// Searches depth first in document order, so a match inside an earlier element wins over a later
// sibling. A null list ends the recursion at elements without children.
Qz_DOMElement* FindContents(const Qz_DOMElemList* list) {
  for (int i = 0; list && i < list->Count(); ++i) {
    Qz_DOMElement* e = list->GetItem(i);
    if (!e || e->GetType() == QZ_NODE_COMMENT) continue;
    if (e->GetTag().CompareNoCase(L"Contents") == 0) return e;
    if (Qz_DOMElement* inner = FindContents(e->GetChildList())) return inner;
  }
  return nullptr;
}

std::vector<WORD> BuildTemplate() {
  std::vector<WORD> t;
  nxddlg::Begin(t, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_CENTER, 360, 260, L"What's New ?", 5);
  // Passed without WS_VISIBLE, unlike the other controls: it only marks the rectangle that
  // BrowserPlace reads.
  nxddlg::AddControl(t, WS_BORDER | SS_LEFT, 7, 7, 346, 220, kWnPlace, kStaticClass, L"");
  nxddlg::AddControl(t, WS_VISIBLE | SS_RIGHT, 150, 236, 80, 10, kWnCounter, kStaticClass, L"9999 of 9999");
  nxddlg::AddControl(t, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 236, 140, 10, kWnDontShow, kButtonClass,
                     L"Do &not show this again at loading time");
  nxddlg::AddControl(t, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 240, 233, 54, 14, kWnNext, kButtonClass, L"&Next");
  // With IDCANCEL the button, Esc and the title bar's close box all end in OnCancel, where the
  // setting is written.
  nxddlg::AddControl(t, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 299, 233, 54, 14, IDCANCEL, kButtonClass, L"&Close");
  return t;
}

}  // namespace

int NxdWhatsNewPages::Load(const wchar_t* pageFile, const wchar_t* programFolder) {
  // Reset before any check, so a failed load leaves no pages of an earlier one behind.
  m_pages = Qz_Dataset();
  m_folder = programFolder ? programFolder : L"";
  if (!pageFile || !*pageFile) return 0;
  std::filesystem::path path(pageFile);
  if (path.is_relative()) path = std::filesystem::path(m_folder) / path;
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(path.wstring().c_str(), bytes) < 0 || bytes.IsEmpty()) return 0;
  Qz_XmlDOM doc(65001);
  if (!doc.LoadXML(bytes)) return 0;
  Qz_DOMElement* contents = FindContents(&doc.GetRootList());
  if (!contents) return 0;
  contents->AddAttrStr(L"Id", L"whatsnew");
  m_pages.LoadDataXml(contents);
  // The answer is 1 or 0, not the number of pages.
  return GetCount() > 0;
}

std::wstring NxdWhatsNewPages::Address(int page) const {
  if (page < 0 || page >= GetCount()) return L"";
  Qz_Variant v;
  if (m_pages.GetColumn(page, L"url", v) != 0) return L"";
  std::wstring url = v.ToString().GetString();
  if (url.empty() || url.find(L"http") != std::wstring::npos) return url;
  std::filesystem::path path(url);
  if (path.is_relative()) path = std::filesystem::path(m_folder) / path;
  // Removes "." and ".." by text alone, without asking the disk: folder C:\App and url
  // docs\..\new.htm give C:\App\new.htm.
  return path.lexically_normal().wstring();
}

std::wstring NxdWhatsNewPages::Counter(int page) const {
  wchar_t text[64];
  // Pages count from 0 inside and from 1 for the reader: page 0 of three reads "1 of 3".
  swprintf(text, 64, L"%d of %d", page + 1, GetCount());
  return text;
}

BEGIN_MESSAGE_MAP(CDlgWhatsNew, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CDlgWhatsNew::CDlgWhatsNew(const NxdWhatsNewSettings& settings) : CDialog(), m_settings(settings) {}

CDlgWhatsNew::~CDlgWhatsNew() {
  // Gives back the reference that QueryInterface added in CreateBrowser.
  if (m_pWebBrowser) m_pWebBrowser->Release();
}

INT_PTR CDlgWhatsNew::DoModal() {
  if (!m_pages.Load(m_settings.pageFile.c_str(), m_settings.programFolder.c_str())) return -1;
  m_template = BuildTemplate();
  // MFC keeps only the pointer to the template until the dialog is created, so the words live in a
  // member and must not change before then.
  InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(m_template.data()), nullptr);
  return CDialog::DoModal();
}

CRect CDlgWhatsNew::BrowserPlace() {
  CRect r;
  GetDlgItem(kWnPlace)->GetWindowRect(&r);
  // GetWindowRect answers in screen coordinates, while a child window is placed in client
  // coordinates of its parent.
  ScreenToClient(&r);
  return r;
}

// The system's web browser control over the placeholder; without it the
// window shows no page.
void CDlgWhatsNew::CreateBrowser() {
  if (!m_browser.CreateControl(L"Shell.Explorer", L"WebBrowser", WS_CHILD | WS_VISIBLE, BrowserPlace(), this,
                               kWnBrowser)) {
    if (m_browser.m_hWnd) m_browser.DestroyWindow();
    return;
  }
  LPUNKNOWN unknown = m_browser.GetControlUnknown();
  if (!unknown || FAILED(unknown->QueryInterface(IID_IWebBrowser2, (void**)&m_pWebBrowser))) {
    // A null pointer is how ShowPage and HasBrowser know that there is no browser.
    m_pWebBrowser = nullptr;
    m_browser.DestroyWindow();
  }
}

BOOL CDlgWhatsNew::OnInitDialog() {
  CDialog::OnInitDialog();
  CreateBrowser();
  ShowPage(0);
  if (m_pages.GetCount() < 2) {
    GetDlgItem(kWnCounter)->ShowWindow(SW_HIDE);
    GetDlgItem(kWnNext)->ShowWindow(SW_HIDE);
  }
  // The box says "do not show", so it is the reverse of the setting: 0 checks it.
  CheckDlgButton(kWnDontShow, m_settings.showAtStart == 0 ? BST_CHECKED : BST_UNCHECKED);
  GetDlgItem(IDCANCEL)->SetFocus();
  // FALSE tells the dialog manager that the focus was set here; TRUE would move it to the first
  // tab stop.
  return FALSE;
}

void CDlgWhatsNew::ShowPage(int page) {
  // Without a browser the current page stays -1 and the counter text is left alone.
  if (page < 0 || page >= m_pages.GetCount() || !m_pWebBrowser) return;
  const std::wstring address = m_pages.Address(page);
  if (!address.empty()) {
    BSTR url = ::SysAllocString(address.c_str());
    // One empty variant stands for all four optional arguments: flags, target frame, post data and
    // headers.
    VARIANT none;
    ::VariantInit(&none);
    m_pWebBrowser->Navigate(url, &none, &none, &none, &none);
    ::SysFreeString(url);
    m_navigated = address;
  }
  m_nCurPage = page;
  SetDlgItemText(kWnCounter, m_pages.Counter(page).c_str());
}

BOOL CDlgWhatsNew::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kWnNext && HIWORD(wParam) == BN_CLICKED) {
    // Next wraps round: after page 2 of three comes page 0.
    ShowPage(m_pages.Next(m_nCurPage));
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDlgWhatsNew::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  CWnd* place = GetDlgItem(kWnPlace);
  // WM_SIZE can arrive while the dialog is still being created, before the placeholder or the
  // browser exists.
  if (!place || !m_browser.m_hWnd || !m_browser.IsWindowVisible()) return;
  m_browser.MoveWindow(BrowserPlace());
}

// The setting is written only when the check box changed it; a failed
// write is said and the window stays.
void CDlgWhatsNew::OnCancel() {
  const int show = IsDlgButtonChecked(kWnDontShow) == BST_CHECKED ? 0 : 1;
  // The order of the tests matters: an empty function must not be called, and an unchanged setting
  // must not be written.
  if (show != m_settings.showAtStart && m_settings.saveShowAtStart && !m_settings.saveShowAtStart(show)) {
    MessageBox(L"The options file could not be written.", L"What's New ?", MB_OK | MB_ICONWARNING);
    return;
  }
  CDialog::OnCancel();
}
