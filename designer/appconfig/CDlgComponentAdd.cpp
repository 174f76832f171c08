/*
 * Lets the user pick one component type on either of two tab pages and gathers the choice into
 * m_result. OnInitDialog makes both pages as children of the tab control and fills them before
 * PlacePages shows the current one; PageProc routes the pages' notifications back to the dialog
 * object. The id, tooltip and image controls belong to the dialog itself and serve both pages.
 * m_controls backs the list, whose items carry indexes into it, so sorting the view leaves the
 * data alone. m_result takes the image as soon as it is picked, the rest only when OnOK accepts
 * the input.
 */
#include "CDlgComponentAdd.h"

#include <commctrl.h>

#include <algorithm>

#include "CDlgComponentSelImage.h"
#include "NxdComponentImages.h"
#include "QzRegCompList.h"

namespace {

// Reads into a fixed buffer, so a cell text longer than 1023 characters comes back cut.
CString ItemText(HWND list, int item, int column) {
  wchar_t text[1024] = {};
  ListView_GetItemText(list, item, column, text, 1024);
  return text;
}

CString WindowTextOf(HWND w) {
  int n = ::GetWindowTextLengthW(w);
  CString text;
  ::GetWindowTextW(w, text.GetBuffer(n + 1), n + 1);
  text.ReleaseBuffer();
  return text;
}

// Travels through ListView_SortItems as an LPARAM; it can live on the caller's stack because the
// sort is done before that call returns.
struct SortContext {
  const std::vector<NxdActiveXControl>* controls;
  int column;
  int direction;
};

// a and b are the item data, that is indexes into m_controls, not row positions. Case is ignored,
// and multiplying by direction flips the order: with -1, a result of 1 becomes -1 and the larger
// text comes first.
int CALLBACK CompareControls(LPARAM a, LPARAM b, LPARAM context) {
  const SortContext* c = (const SortContext*)context;
  const NxdActiveXControl& x = (*c->controls)[(size_t)a];
  const NxdActiveXControl& y = (*c->controls)[(size_t)b];
  const CString& p = c->column == 0 ? x.name : c->column == 1 ? x.path : x.progId;
  const CString& q = c->column == 0 ? y.name : c->column == 1 ? y.path : y.progId;
  return c->direction * p.CompareNoCase(q);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgComponentAdd, CXTResizeDialog)
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_NOTIFY(TCN_SELCHANGE, IDC_COMPADD_TAB, &CDlgComponentAdd::OnTabChange)
  ON_BN_CLICKED(IDC_COMPADD_IMAGE, &CDlgComponentAdd::OnImage)
  ON_EN_CHANGE(IDC_COMPADD_ID, &CDlgComponentAdd::OnIdChange)
  ON_EN_CHANGE(IDC_COMPADD_TOOLTIP, &CDlgComponentAdd::OnTooltipChange)
END_MESSAGE_MAP()

CDlgComponentAdd::CDlgComponentAdd(CWnd* parent, LPCWSTR componentFolder, NxdComponentImages* images)
    : CXTResizeDialog(IDD, parent),
      m_componentFolder(componentFolder ? componentFolder : L""),
      m_images(images ? *images : GetComponentImages()),
      m_hActiveX(nullptr),
      m_hWrapped(nullptr),
      m_sortDirection{1, 0, 0},
      m_bProposing(FALSE),
      m_hButtonIcon(nullptr) {}

// m_hButtonIcon is an extracted user icon and owned here; standard icons come from m_images and
// are not destroyed by this class.
CDlgComponentAdd::~CDlgComponentAdd() {
  if (m_hButtonIcon) ::DestroyIcon(m_hButtonIcon);
}

HWND CDlgComponentAdd::MakePage(UINT id) {
  HWND tab = ::GetDlgItem(m_hWnd, IDC_COMPADD_TAB);
  // The dialog object goes along as the init parameter, which PageProc stores on WM_INITDIALOG.
  // With the tab control as parent, page positions count from the tab's client area.
  return ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), tab, PageProc, (LPARAM)this);
}

BOOL CDlgComponentAdd::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  SetResize(IDC_COMPADD_TAB, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDC_COMPADD_ID, TkAnchor(0, 1), TkAnchor(0.15, 1));
  SetResize(IDC_COMPADD_TOOLTIP, TkAnchor(0.15, 1), TkAnchor(0.30, 1));
  SetResize(IDC_COMPADD_IMAGE, TkAnchor(0.30, 1), TkAnchor(0.30, 1));
  for (UINT id : {UINT(IDOK), UINT(IDCANCEL)}) SetResize(id, TkAnchor::BottomRight, TkAnchor::BottomRight);
  AutoPlacement(L"ComponentAdd");

  HWND tab = ::GetDlgItem(m_hWnd, IDC_COMPADD_TAB);
  ::SetWindowLongPtrW(tab, GWL_STYLE, ::GetWindowLongPtrW(tab, GWL_STYLE) | WS_CLIPCHILDREN);
  m_hActiveX = MakePage(IDD_COMPONENT_ADD_ACTIVEX);
  m_hWrapped = MakePage(IDD_COMPONENT_ADD_ORVAN);
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<LPWSTR>(L"Active X Controls");
  TabCtrl_InsertItem(tab, 0, &item);
  item.pszText = const_cast<LPWSTR>(L"Wrapped Component");
  TabCtrl_InsertItem(tab, 1, &item);
  TabCtrl_SetCurSel(tab, 0);
  // The pages have to exist by now, since both fill methods look up their controls inside them.
  FillControls();
  FillModules();
  PlacePages();
  SetImageButton(m_images.GetStandardIcon(m_result.image));
  return TRUE;
}

void CDlgComponentAdd::PlacePages() {
  HWND tab = ::GetDlgItem(m_hWnd, IDC_COMPADD_TAB);
  // WM_SIZE can arrive before OnInitDialog has made the pages; nothing is placed until both exist.
  if (!tab || !m_hActiveX || !m_hWrapped) return;
  RECT r;
  ::GetClientRect(tab, &r);
  // FALSE turns the tab's client rectangle into the display area that the tabs leave free.
  TabCtrl_AdjustRect(tab, FALSE, &r);
  int current = TabCtrl_GetCurSel(tab);
  for (HWND page : {m_hActiveX, m_hWrapped}) {
    ::MoveWindow(page, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    // the page's own controls follow its size
    RECT pr;
    ::GetClientRect(page, &pr);
    if (page == m_hActiveX) {
      HWND list = ::GetDlgItem(page, IDC_COMPADD_CONTROLS);
      RECT check;
      ::GetWindowRect(::GetDlgItem(page, IDC_COMPADD_PERSIST), &check);
      // The check box height fixes the bottom strip: with a page 200 high and h = 16, the list
      // gets 200 - 16 - 18 = 166 and the boxes start at 178, leaving gaps of 6 pixels.
      int h = check.bottom - check.top;
      ::MoveWindow(list, 6, 6, pr.right - 12, pr.bottom - h - 18, TRUE);
      ::SetWindowPos(::GetDlgItem(page, IDC_COMPADD_PERSIST), nullptr, 6, pr.bottom - h - 6, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
      ::SetWindowPos(::GetDlgItem(page, IDC_COMPADD_NOWINDOW), nullptr, 140, pr.bottom - h - 6, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
    }
  }
  ::ShowWindow(m_hActiveX, current == 0 ? SW_SHOW : SW_HIDE);
  ::ShowWindow(m_hWrapped, current == 1 ? SW_SHOW : SW_HIDE);
}

void CDlgComponentAdd::OnSize(UINT type, int cx, int cy) {
  CXTResizeDialog::OnSize(type, cx, cy);
  PlacePages();
}

void CDlgComponentAdd::OnTabChange(NMHDR*, LRESULT* result) {
  *result = 0;
  PlacePages();
}

void CDlgComponentAdd::OnDestroy() {
  // ControlOfItem checks its index against this vector, so it returns null from here on.
  // GetControls is empty as well once the dialog has closed.
  m_controls.clear();
  CXTResizeDialog::OnDestroy();
}

void CDlgComponentAdd::FillControls() {
  HWND list = ::GetDlgItem(m_hActiveX, IDC_COMPADD_CONTROLS);
  ListView_DeleteAllItems(list);
  m_controls.clear();
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  HWND header = ListView_GetHeader(list);
  ::SetWindowLongPtrW(header, GWL_STYLE, ::GetWindowLongPtrW(header, GWL_STYLE) | HDS_HOTTRACK);
  const struct {
    LPCWSTR text;
    int width;
  } columns[] = {{L"Control", 100}, {L"Path", 200}, {L"ProgID", 200}};
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNW c = {};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = const_cast<LPWSTR>(columns[i].text);
    c.cx = columns[i].width;
    ListView_InsertColumn(list, i, &c);
  }
  if (!NxdComponentAdd::ListControls(m_controls)) {
    // no categories manager: no control can be chosen; the wrapped tab still works
    m_controls.clear();
    ::EnableWindow(list, FALSE);
    return;
  }
  for (size_t i = 0; i < m_controls.size(); ++i) {
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = (int)i;
    item.pszText = const_cast<LPWSTR>((LPCWSTR)m_controls[i].name);
    // The index stays with the item when the list is sorted, so ControlOfItem can still find the
    // control behind a row.
    item.lParam = (LPARAM)i;
    int at = ListView_InsertItem(list, &item);
    ListView_SetItemText(list, at, 1, const_cast<LPWSTR>((LPCWSTR)m_controls[i].path));
    ListView_SetItemText(list, at, 2, const_cast<LPWSTR>((LPCWSTR)m_controls[i].progId));
  }
  ::SetFocus(list);
}

const NxdActiveXControl* CDlgComponentAdd::ControlOfItem(int item) const {
  HWND list = ::GetDlgItem(m_hActiveX, IDC_COMPADD_CONTROLS);
  LVITEMW it = {};
  it.mask = LVIF_PARAM;
  it.iItem = item;
  if (item < 0 || !ListView_GetItem(list, &it)) return nullptr;
  size_t index = (size_t)it.lParam;
  return index < m_controls.size() ? &m_controls[index] : nullptr;
}

void CDlgComponentAdd::SortControls(int column) {
  if (column < 0 || column > 2) return;
  // Only a column sorted ascending last turns descending; otherwise it starts ascending. From the
  // initial {1, 0, 0}, a click on column 0 gives {-1, 0, 0}, then one on column 1 gives {0, 1, 0}.
  int direction = m_sortDirection[column] == 1 ? -1 : 1;
  for (int& d : m_sortDirection) d = 0;
  m_sortDirection[column] = direction;
  SortContext context = {&m_controls, column, direction};
  ListView_SortItems(::GetDlgItem(m_hActiveX, IDC_COMPADD_CONTROLS), CompareControls, (LPARAM)&context);
}

void CDlgComponentAdd::ControlSelected(int item) {
  const NxdActiveXControl* control = ControlOfItem(item);
  // A proposal replaces the id and tooltip only while the user has typed in neither. Clearing both
  // fields by hand empties the stored texts, so proposals start again.
  if (!control || !m_typedId.IsEmpty() || !m_typedTitle.IsEmpty()) return;
  CString proposal = NxdComponentAdd::ProposeId(control->name);
  // Setting the edit texts raises EN_CHANGE at once; the flag keeps OnIdChange and OnTooltipChange
  // from recording the proposal as typed text.
  m_bProposing = TRUE;
  ::SetDlgItemTextW(m_hWnd, IDC_COMPADD_ID, proposal);
  ::SetDlgItemTextW(m_hWnd, IDC_COMPADD_TOOLTIP, proposal);
  m_bProposing = FALSE;
  m_typedId.Empty();
  m_typedTitle.Empty();
}

void CDlgComponentAdd::OnIdChange() {
  if (!m_bProposing) m_typedId = WindowTextOf(::GetDlgItem(m_hWnd, IDC_COMPADD_ID));
}

void CDlgComponentAdd::OnTooltipChange() {
  if (!m_bProposing) m_typedTitle = WindowTextOf(::GetDlgItem(m_hWnd, IDC_COMPADD_TOOLTIP));
}

void CDlgComponentAdd::FillModules() {
  HWND combo = ::GetDlgItem(m_hWrapped, IDC_COMPADD_MODULE);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const CString& file : NxdComponentAdd::ListModules(m_componentFolder))
    ::SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)(LPCWSTR)file);
  ::SetDlgItemTextW(m_hWrapped, IDC_COMPADD_WIDTH, L"100");
  ::SetDlgItemTextW(m_hWrapped, IDC_COMPADD_HEIGHT, L"100");
  ::SetDlgItemTextW(m_hWrapped, IDC_COMPADD_VERSION, L"1000");
}

void CDlgComponentAdd::ModuleChosen() {
  HWND combo = ::GetDlgItem(m_hWrapped, IDC_COMPADD_MODULE);
  int at = (int)::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  // With no selection CB_GETCURSEL gives -1, the file stays empty and the name field is cleared.
  CString file;
  if (at >= 0) {
    int n = (int)::SendMessageW(combo, CB_GETLBTEXTLEN, at, 0);
    ::SendMessageW(combo, CB_GETLBTEXT, at, (LPARAM)file.GetBuffer(n + 1));
    file.ReleaseBuffer();
  }
  ::SetDlgItemTextW(m_hWrapped, IDC_COMPADD_NAME, at >= 0 ? (LPCWSTR)NxdComponentAdd::ComponentNameOfModule(file) : L"");
}

// Serves both pages. Messages that arrive before WM_INITDIALOG has stored the object find a null
// pointer and get default handling.
INT_PTR CALLBACK CDlgComponentAdd::PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(page, GWLP_USERDATA, lParam);
    // FALSE keeps the dialog manager from moving the focus into the page.
    return FALSE;
  }
  auto* self = (CDlgComponentAdd*)::GetWindowLongPtrW(page, GWLP_USERDATA);
  if (!self) return FALSE;
  if (message == WM_NOTIFY) {
    NMHDR* header = (NMHDR*)lParam;
    if (header->idFrom != IDC_COMPADD_CONTROLS) return FALSE;
    if (header->code == LVN_COLUMNCLICK) {
      self->SortControls(((NMLISTVIEW*)lParam)->iSubItem);
      return TRUE;
    }
    if (header->code == LVN_ITEMCHANGED) {
      NMLISTVIEW* change = (NMLISTVIEW*)lParam;
      if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
          !(change->uOldState & LVIS_SELECTED))
        self->ControlSelected(change->iItem);
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_COMPADD_MODULE && HIWORD(wParam) == CBN_SELCHANGE) {
    self->ModuleChosen();
    return TRUE;
  }
  return FALSE;
}

void CDlgComponentAdd::SetImageButton(HICON icon) {
  ::SendDlgItemMessageW(m_hWnd, IDC_COMPADD_IMAGE, BM_SETIMAGE, IMAGE_ICON, (LPARAM)icon);
}

void CDlgComponentAdd::OnImage() {
  CDlgComponentSelImage dialog(this, &m_images);
  // IDOK can come back without an image, with m_nImage still -1; the current image then stays.
  if (dialog.DoModal() != IDOK || dialog.m_nImage < 0) return;
  int number = dialog.m_nImage;
  if (number < NXD_COMPONENT_USER_IMAGE_BASE) {
    m_result.image = number;
    SetImageButton(m_images.GetStandardIcon(number));
    return;
  }
  // User images are renumbered to follow the standard ones: with 40 standard images, 10002 gives k
  // = 2 and a stored image number of 42.
  int k = number - NXD_COMPONENT_USER_IMAGE_BASE;
  HICON icon = m_images.ExtractUserIcon(k);
  SetImageButton(icon);
  // the button keeps its own copy of the icon it shows until it is replaced
  if (m_hButtonIcon) ::DestroyIcon(m_hButtonIcon);
  m_hButtonIcon = icon;
  m_result.image = m_images.GetStandardCount() + k;
}

// Checks the id, then the tooltip, then the list selection on the ActiveX page. The first one
// missing gets the focus, and the dialog stays open with m_result untouched. The wrapped page's
// fields are taken as entered.
void CDlgComponentAdd::OnOK() {
  CString id = WindowTextOf(::GetDlgItem(m_hWnd, IDC_COMPADD_ID));
  CString title = WindowTextOf(::GetDlgItem(m_hWnd, IDC_COMPADD_TOOLTIP));
  if (id.IsEmpty()) {
    ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, (WPARAM)::GetDlgItem(m_hWnd, IDC_COMPADD_ID), TRUE);
    return;
  }
  if (title.IsEmpty()) {
    ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, (WPARAM)::GetDlgItem(m_hWnd, IDC_COMPADD_TOOLTIP), TRUE);
    return;
  }
  HWND tab = ::GetDlgItem(m_hWnd, IDC_COMPADD_TAB);
  // Starting from m_result keeps the image number that OnImage stored there.
  NxdComponentAddResult r = m_result;
  r.id = id;
  r.title = title;
  if (TabCtrl_GetCurSel(tab) == 0) {
    HWND list = ::GetDlgItem(m_hActiveX, IDC_COMPADD_CONTROLS);
    int selected = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    if (selected < 0) {
      ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, (WPARAM)list, TRUE);
      return;
    }
    r.activeX = TRUE;
    r.usePersistdata = ::IsDlgButtonChecked(m_hActiveX, IDC_COMPADD_PERSIST) == BST_CHECKED ? 1 : 0;
    r.nowindow = ::IsDlgButtonChecked(m_hActiveX, IDC_COMPADD_NOWINDOW) == BST_CHECKED ? 1 : 0;
    r.name = ItemText(list, selected, 0);
    r.serverPath = ItemText(list, selected, 1);
    r.progId = ItemText(list, selected, 2);
  } else {
    r.activeX = FALSE;
    r.name = WindowTextOf(::GetDlgItem(m_hWrapped, IDC_COMPADD_NAME));
    r.module = NxdComponentAdd::ModuleResultOf(WindowTextOf(::GetDlgItem(m_hWrapped, IDC_COMPADD_MODULE)));
    r.width = WindowTextOf(::GetDlgItem(m_hWrapped, IDC_COMPADD_WIDTH));
    r.height = WindowTextOf(::GetDlgItem(m_hWrapped, IDC_COMPADD_HEIGHT));
    r.version = WindowTextOf(::GetDlgItem(m_hWrapped, IDC_COMPADD_VERSION));
  }
  m_result = r;
  EndDialog(IDOK);
}
