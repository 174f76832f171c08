// CPropertySheet and CPropertyPage: the system's property sheet, made
// modeless and run in the layer's modal loop; its pages pass through the
// creation hook, so their maps and pre-translation work.
#include "mfclayer.h"
#include "mfclayer/sheet.h"
#include "../wnd/wndint.h"
#include <vector>

namespace {

// The sheet whose window the system is about to make (for its style).
thread_local CPropertySheet* t_sheetBeingMade = nullptr;

// The system is about to make a page's window: it is attached to its page
// object by the creation hook.
UINT CALLBACK PageCallback(HWND, UINT message, PROPSHEETPAGEW* psp) {
  // PreparePage put the page object into lParam. The system calls this just before it makes the
  // page's window, so the next window created on the thread is the one to attach.
  if (message == PSPCB_CREATE && psp) AfxHookWindowCreate(reinterpret_cast<CPropertyPage*>(psp->lParam));
  // For PSPCB_CREATE a zero would forbid the page; the other messages ignore the result.
  return 1;
}

// A page the system was to make but did not: the hook must not take the
// next window of the thread for it.
void DropUnmadePage() {
  _AFX_THREAD_STATE* ts = AfxGetThreadState();
  // Only a waiting property page is dropped. A hook that was set for some other kind of window is
  // still needed and stays.
  if (ts->m_pWndInit && ts->m_pWndInit->IsKindOf(RUNTIME_CLASS(CPropertyPage))) AfxUnhookWindowCreate();
}

// Id 0 gives an empty text, which PreparePage takes to mean that the page has no caption of its
// own and the template's title applies.
CString LoadText(UINT id) {
  CString text;
  if (id) text.LoadString(id);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pages

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage() : CPropertyPage((LPCWSTR)nullptr, 0) {}

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId)
    : CPropertyPage(MAKEINTRESOURCEW(templateId), captionId) {}

CPropertyPage::CPropertyPage(LPCWSTR templateName, UINT captionId)
    : CDialog(templateName), m_strCaption(LoadText(captionId)) {
  ZeroMemory(&m_psp, sizeof(m_psp));
  m_psp.dwSize = sizeof(m_psp);
}

// Gives null before the page has a window, and also when its parent window is not attached to a
// CPropertySheet. Callers must check for that.
CPropertySheet* CPropertyPage::Sheet() const {
  CWnd* parent = m_hWnd ? CWnd::FromHandlePermanent(::GetParent(m_hWnd)) : nullptr;
  return parent && parent->IsKindOf(RUNTIME_CLASS(CPropertySheet)) ? static_cast<CPropertySheet*>(parent) : nullptr;
}

void CPropertyPage::SetModified(BOOL changed) {
  if (!m_hWnd) return;
  ::SendMessageW(::GetParent(m_hWnd), changed ? PSM_CHANGED : PSM_UNCHANGED, (WPARAM)m_hWnd, 0);
}

BOOL CPropertyPage::OnSetActive() { return TRUE; }
// If the field data does not validate, UpdateData gives FALSE and OnNotify tells the sheet to keep
// this page active.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
// Deliberately does not call CDialog::OnOK, which would end the page as if it were a dialog.
// Ending is the sheet's business; OnCancel is empty for the same reason.
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

// Skips CDialog's version, since the dialog keys of a page are handled by the sheet through
// PSM_ISDIALOGMESSAGE.
BOOL CPropertyPage::PreTranslateMessage(MSG* pMsg) { return CWnd::PreTranslateMessage(pMsg); }

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* hdr = (NMHDR*)lParam;
  // The notification codes are negative and count downwards, so PSN_FIRST is the upper end of the
  // range and PSN_LAST the lower. Notifications from the page's own controls also leave here.
  if (!m_hWnd || hdr->hwndFrom != ::GetParent(m_hWnd) || hdr->code > PSN_FIRST || hdr->code < PSN_LAST)
    return CDialog::OnNotify(wParam, lParam, pResult);
  CPropertySheet* sheet = Sheet();
  LRESULT result = 0;
  switch (hdr->code) {
    case PSN_SETACTIVE:
      // -1 refuses activation, and the sheet moves on to another page.
      result = OnSetActive() ? 0 : -1;
      break;
    case PSN_KILLACTIVE:
      result = OnKillActive() ? FALSE : TRUE;
      break;
    case PSN_APPLY: {
      BOOL applied = OnApply();
      // The refusal keeps the sheet open and leaves this page in front.
      result = applied ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
      // OK (not Apply) ends the sheet.
      if (applied && sheet && ((PSHNOTIFY*)hdr)->lParam) sheet->m_nEndResult = IDOK;
      break;
    }
    case PSN_RESET:
      OnReset();
      if (sheet) sheet->m_nEndResult = IDCANCEL;
      break;
    case PSN_QUERYCANCEL:
      result = OnQueryCancel() ? FALSE : TRUE;
      break;
    case PSN_WIZBACK:
      // The value is passed on as it is: 0 moves one page, -1 stays, and a page's dialog id jumps
      // to that page.
      result = OnWizardBack();
      break;
    case PSN_WIZNEXT:
      result = OnWizardNext();
      break;
    case PSN_WIZFINISH: {
      BOOL finish = OnWizardFinish();
      result = finish ? FALSE : TRUE;
      // Only recorded here. ContinueModal hands m_nEndResult to the modal loop once the system
      // sheet has no current page.
      if (finish && sheet) sheet->m_nEndResult = ID_WIZFINISH;
      break;
    }
    default:
      return CDialog::OnNotify(wParam, lParam, pResult);
  }
  // The sheet reads the answer as the message's result; the dialog manager
  // keeps it too.
  ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
  *pResult = result;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Sheets

IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

CPropertySheet::CPropertySheet() : CPropertySheet((LPCWSTR)nullptr) {}

// The temporary CString lives until the delegated constructor has finished, and by then
// m_strCaption has its own copy.
CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : CPropertySheet((LPCWSTR)LoadText(captionId), parent, selectPage) {}

CPropertySheet::CPropertySheet(LPCWSTR caption, CWnd* parent, UINT selectPage) : m_strCaption(caption) {
  ZeroMemory(&m_psh, sizeof(m_psh));
  m_psh.dwSize = sizeof(m_psh);
  m_psh.nStartPage = selectPage;
  m_pParentWnd = parent;
}

CPropertySheet::~CPropertySheet() {
  // The window must go while the object is still a CPropertySheet. Once the base destructor runs,
  // messages would no longer reach the overrides here.
  if (m_hWnd) DestroyWindow();
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? static_cast<CPropertyPage*>(m_pages[index]) : nullptr;
}

// The -1 for an unknown page may be passed straight on: RemovePage ignores it and SetActivePage
// answers FALSE.
int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  for (int i = 0; i < GetPageCount(); i++)
    if (m_pages[i] == page) return i;
  return -1;
}

// Fills in the page's system structure and may be run again for the same page. The structure
// points to the page's own template name and caption, so the page must stay alive and unchanged
// until the system has taken the data.
BOOL CPropertySheet::PreparePage(CPropertyPage* page) {
  PROPSHEETPAGEW& psp = page->m_psp;
  psp.dwSize = sizeof(psp);
  // Both flags are cleared first, so a title flag from an earlier run does not outlive a caption
  // that has since been emptied.
  psp.dwFlags &= ~(PSP_DLGINDIRECT | PSP_USETITLE);
  psp.dwFlags |= PSP_USECALLBACK;
  psp.hInstance = AfxFindResourceHandle(page->m_lpszTemplateName, RT_DIALOG);
  psp.pszTemplate = page->m_lpszTemplateName;
  psp.pfnDlgProc = &AfxDlgProc;
  psp.lParam = (LPARAM)page;
  psp.pfnCallback = &PageCallback;
  if (!page->m_strCaption.IsEmpty()) {
    psp.dwFlags |= PSP_USETITLE;
    psp.pszTitle = page->m_strCaption;
  }
  if (!page->m_lpszTemplateName || !psp.hInstance) {
    AfxTrace(L"a property page's template %p was not found\n", (const void*)page->m_lpszTemplateName);
    AfxThrowResourceException();
    // Both callers stop on FALSE, so a page without a template is never passed to the system.
    return FALSE;
  }
  return TRUE;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (!page) return;
  // Only the pointer is kept, and the destructor does not delete pages, so the page must outlive
  // its use here. Before the sheet has a window, CreateSheet picks the page up from this list
  // later.
  m_pages.Add(page);
  if (!m_hWnd) return;
  // Added to a sheet that exists: the system makes it at once.
  HPROPSHEETPAGE handle = PreparePage(page) ? ::CreatePropertySheetPageW(&page->m_psp) : nullptr;
  if (!handle || !::SendMessageW(m_hWnd, PSM_ADDPAGE, 0, (LPARAM)handle)) {
    // The sheet owns the handle only after PSM_ADDPAGE has succeeded. On failure it is still ours
    // to destroy, and the page just added is taken off the end of the list again.
    if (handle) ::DestroyPropertySheetPage(handle);
    m_pages.RemoveAt(m_pages.GetSize() - 1);
  }
}

void CPropertySheet::RemovePage(CPropertyPage* page) { RemovePage(GetPageIndex(page)); }

void CPropertySheet::RemovePage(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  if (m_hWnd) ::SendMessageW(m_hWnd, PSM_REMOVEPAGE, (WPARAM)index, 0);
  // The list must keep the system's order, because indexes are used for both.
  m_pages.RemoveAt(index);
}

CPropertyPage* CPropertySheet::GetActivePage() const {
  if (!m_hWnd) return GetPage((int)m_psh.nStartPage);
  HWND current = (HWND)::SendMessageW(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0);
  for (int i = 0; i < GetPageCount(); i++)
    if (GetPage(i)->m_hWnd && GetPage(i)->m_hWnd == current) return GetPage(i);
  return nullptr;
}

int CPropertySheet::GetActiveIndex() const {
  if (!m_hWnd) return (int)m_psh.nStartPage;
  return GetPageIndex(GetActivePage());
}

BOOL CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return FALSE;
  if (!m_hWnd) {
    // Without a window the choice is only stored, and CreateSheet uses it as the start page.
    m_psh.nStartPage = (UINT)index;
    return TRUE;
  }
  BOOL ok = (BOOL)::SendMessageW(m_hWnd, PSM_SETCURSEL, (WPARAM)index, 0);
  // The switch may have announced a page whose window was then not made, which would leave its
  // hook waiting.
  DropUnmadePage();
  return ok;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

void CPropertySheet::SetTitle(LPCWSTR text, UINT style) {
  m_strCaption = text;
  // Only the PSH_PROPTITLE bit is taken from style, so the other header flags keep their values.
  m_psh.dwFlags = (m_psh.dwFlags & ~PSH_PROPTITLE) | (style & PSH_PROPTITLE);
  if (m_hWnd) ::SendMessageW(m_hWnd, PSM_SETTITLEW, style, (LPARAM)text);
}

void CPropertySheet::SetWizardButtons(DWORD flags) {
  if (m_hWnd) ::SendMessageW(m_hWnd, PSM_SETWIZBUTTONS, 0, (LPARAM)flags);
}

void CPropertySheet::SetFinishText(LPCWSTR text) {
  if (m_hWnd) ::SendMessageW(m_hWnd, PSM_SETFINISHTEXTW, 0, (LPARAM)text);
}

BOOL CPropertySheet::PressButton(int button) {
  if (!m_hWnd) return FALSE;
  ::SendMessageW(m_hWnd, PSM_PRESSBUTTON, (WPARAM)button, 0);
  DropUnmadePage();
  return TRUE;
}

CTabCtrl* CPropertySheet::GetTabControl() const {
  HWND tab = m_hWnd ? (HWND)::SendMessageW(m_hWnd, PSM_GETTABCONTROL, 0, 0) : nullptr;
  return static_cast<CTabCtrl*>(CWnd::FromHandle(tab));
}

// PSCB_PRECREATE comes before there is a window and carries only the template, so the sheet object
// has to be found through the thread variable.
int CALLBACK CPropertySheet::SheetCallback(HWND, UINT message, LPARAM lParam) {
  if (message == PSCB_PRECREATE && t_sheetBeingMade && lParam)
    t_sheetBeingMade->PreCreateSheet(reinterpret_cast<DLGTEMPLATE*>(lParam));
  return 0;
}

void CPropertySheet::PreCreateSheet(DLGTEMPLATE* sheetTemplate) {
  // An extended template starts with its version 1 and the mark 0xFFFF;
  // its extended style and style follow a help id.
  auto* words = reinterpret_cast<WORD*>(sheetTemplate);
  // In the extended layout, version and mark take words 0 and 1 and the help id words 2 and 3. The
  // extended style therefore starts at word 4 and the style at word 6.
  bool extended = words[0] == 1 && words[1] == 0xFFFF;
  auto* exStyle = extended ? reinterpret_cast<DWORD*>(words + 4) : &sheetTemplate->dwExtendedStyle;
  auto* style = extended ? reinterpret_cast<DWORD*>(words + 6) : &sheetTemplate->style;
  CREATESTRUCTW cs{};
  // -1 means that no style was asked for, as in DoModal, and the template's own style is offered
  // to PreCreateWindow.
  cs.style = m_dwCreateStyle != (DWORD)-1 ? m_dwCreateStyle : *style;
  cs.dwExStyle = *exStyle | m_dwCreateExStyle;
  cs.lpszName = m_strCaption;
  cs.hwndParent = m_psh.hwndParent;
  cs.hInstance = m_psh.hInstance;
  // If PreCreateWindow answers FALSE the template stays as it was; the sheet is still made.
  if (PreCreateWindow(cs)) {
    // The font bits tell how the template itself is laid out: they stay.
    const DWORD layout = DS_SETFONT | DS_FIXEDSYS;
    *style = (cs.style & ~layout) | (*style & layout);
    *exStyle = cs.dwExStyle;
  }
}

BOOL CPropertySheet::CreateSheet(HWND owner) {
  // The system expects the page structures side by side, so they are copied out of the page
  // objects. The array must live until PropertySheetW returns.
  std::vector<PROPSHEETPAGEW> pages;
  for (int i = 0; i < GetPageCount(); i++) {
    if (!PreparePage(GetPage(i))) return FALSE;
    pages.push_back(GetPage(i)->m_psp);
  }
  if (pages.empty()) {
    AfxTrace(L"a property sheet without pages\n");
    AfxThrowInvalidArgException();
    return FALSE;
  }
  // The changes are made in a copy, so m_psh keeps the flags its owner set for the next time the
  // sheet is shown.
  PROPSHEETHEADERW psh = m_psh;
  psh.dwSize = sizeof(psh);
  // PSH_MODELESS makes PropertySheetW return as soon as the window exists, which leaves the
  // message loop to DoModal's caller-side loop in RunModal.
  psh.dwFlags |= PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_USECALLBACK;
  psh.dwFlags &= ~PSH_USEHICON;
  if (m_psh.hIcon) psh.dwFlags |= PSH_USEHICON;
  psh.hwndParent = owner;
  psh.hInstance = AfxGetResourceHandle();
  psh.pszCaption = m_strCaption;
  psh.nPages = (UINT)pages.size();
  psh.ppsp = pages.data();
  // A start page beyond the end, for example 3 with three pages, falls back to the first page.
  if (psh.nStartPage >= psh.nPages) psh.nStartPage = 0;
  psh.pfnCallback = &SheetCallback;
  // PreCreateSheet reads the owner from m_psh during the call below, so it has to be set before.
  m_psh.hwndParent = owner;

  // Cancel is the result unless a page's OnNotify records OK or Finish.
  m_nEndResult = IDCANCEL;
  // The previous value is put back afterwards, so making one sheet while another is being made on
  // this thread does not lose the outer one.
  CPropertySheet* outer = t_sheetBeingMade;
  t_sheetBeingMade = this;
  AfxHookWindowCreate(this);
  INT_PTR made = ::PropertySheetW(&psh);
  // False means that no window was attached to this object, in which case the sheet counts as
  // failed even if the system made one.
  BOOL attached = AfxUnhookWindowCreate();
  t_sheetBeingMade = outer;
  DropUnmadePage();
  if (made == 0 || made == -1 || !attached || !m_hWnd) {
    AfxTrace(L"a property sheet could not be made\n");
    if (m_hWnd) DestroyWindow();
    return FALSE;
  }
  return TRUE;
}

INT_PTR CPropertySheet::DoModal() {
  if (m_hWnd) return -1;  // already shown
  m_dwCreateStyle = (DWORD)-1;
  m_dwCreateExStyle = 0;
  return RunModal([&](CWnd* owner) { return CreateSheet(AfxHwndOf(owner)); });
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle) {
  if (m_hWnd) return FALSE;
  if (parent) m_pParentWnd = parent;
  // Marks the sheet as not run by DoModal. A style of -1 is replaced by a full default here, so
  // PreCreateSheet does not fall back to the template's style.
  m_bModal = FALSE;
  m_dwCreateStyle = style != (DWORD)-1
                        ? style
                        : (DWORD)(WS_SYSMENU | WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CONTEXTHELP | WS_VISIBLE);
  m_dwCreateExStyle = exStyle;
  return CreateSheet(AfxHwndOf(m_pParentWnd));
}

// The window belongs to the system's property sheet, whose own procedure must do the
// initialisation.
BOOL CPropertySheet::OnInitDialog() { return (BOOL)Default(); }

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
  // Only keyboard messages for the sheet or its children go further. The main window is offered
  // the key before the sheet treats it as a dialog key.
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST || !m_hWnd) return FALSE;
  if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
  if (afxwnd::OfferKeyToMainWindow(m_hWnd, pMsg)) return TRUE;
  BOOL handled = (BOOL)::SendMessageW(m_hWnd, PSM_ISDIALOGMESSAGE, 0, (LPARAM)pMsg);
  DropUnmadePage();
  return handled;
}

BOOL CPropertySheet::ContinueModal() {
  if (!CDialog::ContinueModal()) return FALSE;
  // The system sheet has no current page once OK, Finish or Cancel ended it.
  if (m_hWnd && !::SendMessageW(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0)) {
    EndModalLoop(m_nEndResult);
    return FALSE;
  }
  return TRUE;
}

// The system's sheet handles its own buttons. CDialog's version would end the dialog without
// asking the pages.
void CPropertySheet::OnOK() { Default(); }
void CPropertySheet::OnCancel() { Default(); }

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The result is saved because the clean-up has to come after the message has been handled in
  // full.
  LRESULT result = CDialog::WindowProc(message, wParam, lParam);
  // Any of the sheet's messages may make a page (Next, a tab, ...).
  DropUnmadePage();
  return result;
}
