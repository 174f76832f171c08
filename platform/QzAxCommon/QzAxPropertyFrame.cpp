// The property frame of a hosted control: its property pages on tabs in a
// modal dialog with OK, Cancel and Apply. OK and Apply give every page that
// holds changes its Apply; Cancel gives none, so the control keeps its state.
// (The system's frame of this Wine gives its pages no Apply on OK, so what a
// page holds would be lost.)
#include "QzAxPropertyFrame.h"

#include <commctrl.h>

#include <vector>

namespace {

enum { kTabId = 100, kApplyId = 12321 };
const int kMargin = 7, kButtonW = 75, kButtonH = 23;

// Copies of a Page carry the raw pointer without an AddRef, so the one reference AddPage gets from
// CoCreateInstance is the one ~Frame releases. Once set, active stays true while another tab is in
// front: such a page is hidden, not deactivated.
struct Page {
  IPropertyPage* page = nullptr;
  Qz_WString title;
  SIZE size{0, 0};
  bool active = false;
};

class Frame : public IPropertyPageSite {
 public:
  Frame(IUnknown* object, const CAUUID& ids, const wchar_t* caption) : m_object(object), m_caption(caption)
  {
      for (ULONG i = 0; i < ids.cElems; ++i) AddPage(ids.pElems[i]);
  }
  // The site must be taken back from each page before the frame goes. A page's AddRef does not
  // keep the frame alive, so a page that outlived it would hold a dangling site.
  ~Frame()
  {
      for (Page& p : m_pages) {
          if (p.active) p.page->Deactivate();
          p.page->SetObjects(0, nullptr);
          p.page->SetPageSite(nullptr);
          p.page->Release();
      }
  }
  bool HasPages() const { return !m_pages.empty(); }
  bool Applied() const { return m_applied; }
  INT_PTR Run(HWND parent)
  {
      // An in-memory template with no controls and no size; Layout adds both. The three zero words
      // mean no menu, the standard dialog class and an empty title, and DS_SETFONT makes the point
      // size and face name follow them. Dialog templates must start on a 4-byte boundary. The face
      // name takes 12 characters and a terminator, which fits in 14.
      struct alignas(4) {
        DLGTEMPLATE t;
        WORD menu, cls, title;
        WORD pointSize;
        wchar_t face[14];
      } tpl{};
      tpl.t.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER;
      tpl.pointSize = 8;
      wcscpy(tpl.face, L"MS Shell Dlg");
      return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &tpl.t, parent, &Frame::Proc, (LPARAM)this);
  }

  // IPropertyPageSite (the frame lives on its caller's stack).
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override
  {
      if (!out) return E_POINTER;
      *out = (iid == IID_IUnknown || iid == IID_IPropertyPageSite) ? static_cast<IPropertyPageSite*>(this) : nullptr;
      return *out ? S_OK : E_NOINTERFACE;
  }
  // The counts are constants because the frame is a local variable of QzAxShowPropertyFrame, so a
  // page's Release must never delete it.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP OnStatusChange(DWORD flags) override
  {
      // m_dialog is null until WM_INITDIALOG, so a page that reports a change while it is being
      // set up has no button to enable yet.
      if ((flags & PROPPAGESTATUS_DIRTY) && m_dialog) EnableWindow(GetDlgItem(m_dialog, kApplyId), TRUE);
      return S_OK;
  }
  STDMETHODIMP GetLocaleID(LCID* lcid) override
  {
      if (!lcid) return E_POINTER;
      *lcid = LOCALE_USER_DEFAULT;
      return S_OK;
  }
  STDMETHODIMP GetPageContainer(IUnknown** out) override
  {
      if (out) *out = nullptr;
      return E_NOTIMPL;
  }
  STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }

 private:
  // A page that cannot be made, or that refuses the site, the object or the request for its
  // description, is left out and the other pages still show. The frame fails only when no page is
  // left.
  void AddPage(REFCLSID id)
  {
      Page p;
      if (FAILED(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, (void**)&p.page))) return;
      PROPPAGEINFO info{};
      info.cb = sizeof info;
      if (FAILED(p.page->SetPageSite(this)) || FAILED(p.page->SetObjects(1, &m_object)) ||
          FAILED(p.page->GetPageInfo(&info))) {
          p.page->SetPageSite(nullptr);
          p.page->Release();
          return;
      }
      p.title = info.pszTitle ? info.pszTitle : L"";
      p.size = info.size;
      // The strings of GetPageInfo are task memory that belongs to the caller. CoTaskMemFree
      // accepts null, so strings the page left out need no check.
      CoTaskMemFree(info.pszTitle);
      CoTaskMemFree(info.pszDocString);
      CoTaskMemFree(info.pszHelpFile);
      m_pages.push_back(p);
  }

  static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
  {
      // Run passes the frame as the dialog's parameter, and it is kept in DWLP_USER for later
      // messages. Messages that come before WM_INITDIALOG find null there and get the default
      // handling.
      if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      auto* f = (Frame*)GetWindowLongPtrW(dialog, DWLP_USER);
      if (!f) return FALSE;
      switch (message) {
      case WM_INITDIALOG:
          f->m_dialog = dialog;
          f->Layout();
          f->ShowPage(0);
          return TRUE;
      case WM_NOTIFY:
          if (((NMHDR*)lParam)->idFrom == kTabId && ((NMHDR*)lParam)->code == TCN_SELCHANGE)
              f->ShowPage(TabCtrl_GetCurSel(GetDlgItem(dialog, kTabId)));
          return TRUE;
      case WM_COMMAND:
          switch (LOWORD(wParam)) {
          case IDOK:
              // When a page refuses its changes the dialog stays open, so the user can correct
              // them or cancel.
              if (f->ApplyAll()) EndDialog(dialog, IDOK);
              return TRUE;
          case IDCANCEL:
              EndDialog(dialog, IDCANCEL);
              return TRUE;
          case kApplyId:
              if (f->ApplyAll()) {
                  EnableWindow(GetDlgItem(dialog, kApplyId), FALSE);
                  f->m_applied = true;
              }
              return TRUE;
          }
          return FALSE;
      default:
          return FALSE;
      }
  }

  HWND Button(int id, const wchar_t* text, int x, int y, DWORD style)
  {
      HWND b = CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, kButtonW,
                               kButtonH, m_dialog, (HMENU)(INT_PTR)id, nullptr, nullptr);
      SendMessageW(b, WM_SETFONT, SendMessageW(m_dialog, WM_GETFONT, 0, 0), FALSE);
      return b;
  }

  // The sizes are worked out from the inside out: largest page, tab control around it, button row
  // below, then the dialog window around them all. The tab control gets its font and tabs before
  // it is measured, because the height of the tab row depends on them.
  void Layout()
  {
      SetWindowTextW(m_dialog, (m_caption + L" Properties").GetString());
      // The least width holds the row of three buttons with two gaps: 3 * 75 + 2 * 7 = 239.
      SIZE page{3 * kButtonW + 2 * kMargin, 60};
      for (const Page& p : m_pages) {
          page.cx = p.size.cx > page.cx ? p.size.cx : page.cx;
          page.cy = p.size.cy > page.cy ? p.size.cy : page.cy;
      }
      HWND tabs = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP,
                                  kMargin, kMargin, 10, 10, m_dialog, (HMENU)(INT_PTR)kTabId, nullptr, nullptr);
      SendMessageW(tabs, WM_SETFONT, SendMessageW(m_dialog, WM_GETFONT, 0, 0), FALSE);
      for (size_t i = 0; i < m_pages.size(); ++i) {
          TCITEMW item{};
          item.mask = TCIF_TEXT;
          item.pszText = const_cast<wchar_t*>(m_pages[i].title.GetString());
          TabCtrl_InsertItem(tabs, (int)i, &item);
      }
      // The tab control's size for a display area of the pages' size.
      RECT r{0, 0, page.cx, page.cy};
      TabCtrl_AdjustRect(tabs, TRUE, &r);
      const int tabW = r.right - r.left, tabH = r.bottom - r.top;
      MoveWindow(tabs, kMargin, kMargin, tabW, tabH, FALSE);
      // The opposite conversion, from the tab control's window to its display area. The offset
      // then moves the result into the dialog's client coordinates, because the pages are children
      // of the dialog and not of the tab control.
      m_area = RECT{0, 0, tabW, tabH};
      TabCtrl_AdjustRect(tabs, FALSE, &m_area);
      OffsetRect(&m_area, kMargin, kMargin);
      const int buttonsY = kMargin + tabH + kMargin;
      const int right = kMargin + tabW;
      // The buttons are placed from the right edge. With right = 260, OK starts at 260 - 225 - 14
      // = 21, Cancel at 103 and Apply at 185, each 7 after the end of the one before.
      Button(IDOK, L"OK", right - 3 * kButtonW - 2 * kMargin, buttonsY, BS_DEFPUSHBUTTON);
      Button(IDCANCEL, L"Cancel", right - 2 * kButtonW - kMargin, buttonsY, BS_PUSHBUTTON);
      EnableWindow(Button(kApplyId, L"&Apply", right - kButtonW, buttonsY, BS_PUSHBUTTON), FALSE);
      RECT client{0, 0, right + kMargin, buttonsY + kButtonH + kMargin};
      AdjustWindowRectEx(&client, (DWORD)GetWindowLongW(m_dialog, GWL_STYLE), FALSE,
                         (DWORD)GetWindowLongW(m_dialog, GWL_EXSTYLE));
      SetWindowPos(m_dialog, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                   SWP_NOMOVE | SWP_NOZORDER);
      // The tab control goes below its siblings, so the page windows lie over its display area.
      // WS_CLIPSIBLINGS keeps it from painting over them.
      SetWindowPos(tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }

  // A page is activated the first time its tab is shown, and an activation that failed is tried
  // again the next time. The index is also the tab's, since Layout inserts the tabs in the order
  // of m_pages.
  void ShowPage(int index)
  {
      for (size_t i = 0; i < m_pages.size(); ++i) {
          Page& p = m_pages[i];
          if ((int)i != index) {
              if (p.active) p.page->Show(SW_HIDE);
              continue;
          }
          if (!p.active) p.active = SUCCEEDED(p.page->Activate(m_dialog, &m_area, TRUE));
          if (p.active) p.page->Show(SW_SHOW);
      }
  }

  // Every page with changes applies them; false when one refuses.
  bool ApplyAll()
  {
      // Pages whose tab was never opened are skipped, as they were never activated. IsPageDirty
      // answers S_FALSE for a clean page, which is a success code too, hence the comparison with
      // S_OK.
      for (Page& p : m_pages)
          if (p.active && p.page->IsPageDirty() == S_OK && FAILED(p.page->Apply())) return false;
      return true;
  }

  // Borrowed without a reference: the caller keeps the object alive until QzAxShowPropertyFrame
  // returns.
  IUnknown* m_object;
  Qz_WString m_caption;
  std::vector<Page> m_pages;
  HWND m_dialog = nullptr;
  RECT m_area{0, 0, 0, 0};
  bool m_applied = false;
};

}  // namespace

int QzAxShowPropertyFrame(HWND parent, const wchar_t* caption, IUnknown* object, const CAUUID& pages)
{
    // The tab control's window class must be registered before Layout creates one.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES};
    InitCommonControlsEx(&icc);
    Frame frame(object, pages, caption ? caption : L"");
    if (!frame.HasPages()) return -1;
    if (frame.Run(parent) == IDOK) return 1;
    return frame.Applied() ? 2 : 0;
}
