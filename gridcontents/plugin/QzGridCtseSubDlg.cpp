// QzGridCtseSubDlg: start-up, the layout's notifications, the property
// pane, the status bar, Save and Close.
#include "QzGridCtseSubDlg.h"

#include <commctrl.h>

#include "QzCeWrapper.h"
#include "QzGridCtseDlg.h"

// Runs a modal window around one working format. Start-up creates the status bar, the pane and the
// layout, then gives the format to the layout. Selection notices from the layout fill the pane and
// the status bar, while edits in the pane go through m_target to the layout, which is then
// repainted. Save and Close pass through m_session, whose answer decides whether and with what
// result the dialog ends.
BEGIN_MESSAGE_MAP(QzGridCtseSubDlg, CXTResizeDialog)
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_BN_CLICKED(IDC_QZGRID_SAVE, &QzGridCtseSubDlg::OnSave)
  ON_NOTIFY(GNC_SELECTION, IDC_QZGRID_LAYOUT, &QzGridCtseSubDlg::OnLayoutNotify)
  ON_NOTIFY(GNC_SIZING, IDC_QZGRID_LAYOUT, &QzGridCtseSubDlg::OnLayoutNotify)
  ON_NOTIFY(GNC_EDIT_PROPERTIES, IDC_QZGRID_LAYOUT, &QzGridCtseSubDlg::OnLayoutNotify)
  ON_MESSAGE(XTPWM_PROPERTYGRID_NOTIFY, &QzGridCtseSubDlg::OnPropertyGridNotify)
END_MESSAGE_MAP()

QzGridCtseSubDlg::QzGridCtseSubDlg(CWnd* parent, QzGridCtseOwner* owner, QzGridCtseForm* work, QzCeService* service,
                                   QzGridCtseWnd& mainLayout)
    : CXTResizeDialog(IDD_QZGRID_SUBCELLS, parent),
      m_owner(owner),
      m_work(work),
      m_service(service),
      m_mainLayout(mainLayout),
      m_session(work),
      m_layout(service ? service->GetCodePage() : ::GetACP())
{
}

QzGridCtseSubDlg::~QzGridCtseSubDlg() = default;

CRect QzGridCtseSubDlg::PlaceOf(UINT id) const
{
  CRect rect;
  HWND place = ::GetDlgItem(m_hWnd, id);
  if (!place) return rect;
  ::GetWindowRect(place, &rect);
  ScreenToClient(&rect);
  return rect;
}

BOOL QzGridCtseSubDlg::OnInitDialog()
{
  CXTResizeDialog::OnInitDialog();
  m_accel = ::LoadAcceleratorsW(GridCtseInstance(), MAKEINTRESOURCEW(1005));
  m_status = ::CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd,
                               (HMENU)(UINT_PTR)IDC_QZGRID_SUB_STATUS, AfxGetInstanceHandle(), nullptr);
  // Right edges of the six parts, so the third runs from 120 to 200; -1 stretches the last to the
  // window's edge.
  const int edges[6] = {60, 120, 200, 270, 340, -1};
  if (m_status) ::SendMessageW(m_status, SB_SETPARTS, 6, (LPARAM)edges);
  m_layout.SetOwnerDialog(m_owner);
  m_layout.SetSubCellMode(1);
  m_layout.SetMainLayout(0);
  // On failure m_paneView stays null and m_bReady stays 0, which the notification handlers and the
  // message filter test.
  if (!m_status || !m_pane.Create(PlaceOf(IDC_QZGRID_PANE_PLACE), this, IDC_QZGRID_PANE) ||
      !m_layout.Create(PlaceOf(IDC_QZGRID_LAYOUT_PLACE), this, IDC_QZGRID_LAYOUT)) {
    EndDialog(QZCE_RUN_NOT_SAVED);
    return TRUE;
  }
  m_pane.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
  m_pane.ShowHelp(FALSE);
  m_pane.SetPropertySort(TK_SORT_ALPHABETICAL);
  m_paneView = std::make_unique<QzGridCtsePaneView>(m_pane, m_service ? m_service->GetComponent() : nullptr,
                                                    nullptr, nullptr);
  m_layout.Settings() = m_mainLayout.Settings();
  m_work->LayoutColumns(-1);
  m_layout.SetForm(m_work);
  SetResize(IDC_QZGRID_LAYOUT, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDC_QZGRID_PANE, TkAnchor::TopRight, TkAnchor::BottomRight);
  SetResize(IDC_QZGRID_SAVE, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  UpdateStatusBar();
  m_layout.SetFocus();
  m_bReady = 1;
  // FALSE keeps the focus just given to the layout; TRUE would let the dialog manager move it to
  // the first control.
  return FALSE;
}

void QzGridCtseSubDlg::OnDestroy()
{
  // The view refers to m_pane, so it goes while the pane still exists; later pane notifications
  // then return 0.
  m_paneView.reset();
  if (m_layout.GetSafeHwnd()) m_layout.SetForm(nullptr);
  CXTResizeDialog::OnDestroy();
}

void QzGridCtseSubDlg::OnSize(UINT type, int cx, int cy)
{
  CXTResizeDialog::OnSize(type, cx, cy);
  // A status bar places itself along its parent's bottom edge on WM_SIZE, so zero sizes suffice.
  // Sizing can come before the bar is created, hence the test.
  if (type != SIZE_MINIMIZED && m_status) ::SendMessageW(m_status, WM_SIZE, 0, 0);
  Invalidate();
}

void QzGridCtseSubDlg::SetPanes(const std::array<Qz_WString, 6>& texts)
{
  for (int i = 0; i < 6; ++i) ::SendMessageW(m_status, SB_SETTEXTW, i, (LPARAM)(const wchar_t*)texts[i]);
}

void QzGridCtseSubDlg::UpdateStatusBar()
{
  SetPanes(SubCellsStatusTexts(SubCellsStatusOf(*m_work)));
}

void QzGridCtseSubDlg::OnLayoutNotify(NMHDR* hdr, LRESULT* result)
{
  *result = 0;
  const GridLayoutNotify* n = reinterpret_cast<const GridLayoutNotify*>(hdr);
  if (hdr->code == GNC_EDIT_PROPERTIES) {
    m_pane.SetFocus();
    return;
  }
  if (hdr->code == GNC_SIZING) {
    const Qz_GridUnit* column = m_work->GetColumn(n->index);
    SetPanes(SubCellsResizingTexts(n->index, column ? column->width : 0, n->value));
    return;
  }
  if (m_paneView) {
    // Filling the pane may itself raise notifications; the flag makes OnPropertyGridNotify drop
    // them instead of taking them for edits. With nothing selected, the band passed is -1.
    m_bShowing = 1;
    m_paneView->ShowProperties(m_target, m_layout.GetSelectedCount() >= 1 ? n->band : -1);
    m_bShowing = 0;
  }
  UpdateStatusBar();
}

LRESULT QzGridCtseSubDlg::OnPropertyGridNotify(WPARAM code, LPARAM item)
{
  if (!m_paneView || m_bShowing) return 0;
  const LRESULT answer = m_paneView->OnPropertyGridNotify(m_target, code, (CXTPPropertyGridItem*)item);
  m_layout.UpdateHorzScroll();
  m_layout.UpdateVertScroll();
  m_layout.Invalidate();
  UpdateStatusBar();
  return answer;
}

void QzGridCtseSubDlg::OnSave()
{
  m_layout.MarkSaved();
  m_session.Save();
}

void QzGridCtseSubDlg::OnCancel()
{
  const int modified = m_layout.IsModified();
  // Without changes no question is asked and the answer is 0. A negative result keeps the window
  // open; any other becomes the dialog's result, where 1 means the cell takes Result().
  const int answer =
      modified ? MessageBox(L"Save changes ?", L"Save Change", MB_YESNOCANCEL | MB_ICONQUESTION) : 0;
  const int result = m_session.Close(modified, answer);
  if (result < 0) return;
  EndDialog(result);
}

BOOL QzGridCtseSubDlg::PreTranslateMessage(MSG* msg)
{
  if (QzGridPaneSelectAll(m_pane.GetSafeHwnd(), *msg)) return TRUE;
  const HWND layout = m_layout.GetSafeHwnd();
  // Accelerators apply only while the layout has the focus, so keys typed into the pane's edit box
  // stay there. Their commands go to the layout window, not to this dialog.
  if (m_accel && layout && ::GetFocus() == layout && ::TranslateAcceleratorW(layout, m_accel, msg)) return TRUE;
  // The range covers Page Up, Page Down, End, Home and the four arrows. They are taken before the
  // base class, whose dialog handling would use arrows to move between controls.
  if (msg->message == WM_KEYDOWN && layout && ::GetFocus() == layout && msg->wParam >= VK_PRIOR &&
      msg->wParam <= VK_DOWN)
    return m_layout.OnNavigationKey((UINT)msg->wParam);
  // Save's state is refreshed as messages pass, and set only when it differs, which spares
  // needless repaints. A key handled above returns early, so its effect on the button shows with a
  // later message.
  if (m_bReady) {
    CWnd* save = GetDlgItem(IDC_QZGRID_SAVE);
    const BOOL enable = m_layout.IsModified() ? TRUE : FALSE;
    if (save && save->IsWindowEnabled() != enable) save->EnableWindow(enable);
  }
  return CXTResizeDialog::PreTranslateMessage(msg);
}
