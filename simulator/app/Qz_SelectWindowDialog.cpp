/*
 * Fills a list box with the captions of the open windows and keeps each window's id as its line's
 * item data. OK and a double click share one path, which ends the dialog with the chosen id.
 */
#include "Qz_SelectWindowDialog.h"

#include "SimulatorRes.h"

BEGIN_MESSAGE_MAP(Qz_SelectWindowDialog, CDialog)
  ON_LBN_DBLCLK(IDC_WINDOW_LIST, &Qz_SelectWindowDialog::OnListDoubleClick)
END_MESSAGE_MAP()

Qz_SelectWindowDialog::Qz_SelectWindowDialog(CWnd* parent, QzWindowListSource* windows)
    : CDialog(IDD_SELECT_WINDOW, parent), m_windows(windows) {}

void Qz_SelectWindowDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_WINDOW_LIST, m_list);
}

BOOL Qz_SelectWindowDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CWnd* main = AfxGetMainWnd();
  if (main && (main->GetExStyle() & WS_EX_LAYOUTRTL)) ModifyStyleEx(WS_EX_NOINHERITLAYOUT, WS_EX_LAYOUTRTL);
  int selected = -1;
  for (const QzWindowListLine& line : QzWindowListLines(m_windows, &selected)) {
    // AddString answers the place the line took, or a negative error value. The id is tied to that
    // place, so OnOK reads the right one back.
    int at = m_list.AddString(line.caption.c_str());
    if (at >= 0) m_list.SetItemData(at, line.id);
  }
  if (selected >= 0) m_list.SetCurSel(selected);
  return TRUE;
}

// A line must be chosen and its window still be there; else the dialog stays.
void Qz_SelectWindowDialog::OnOK() {
  const int at = m_list.GetCurSel();
  if (at < 0) return;
  const UINT id = (UINT)m_list.GetItemData(at);
  if (!QzWindowListCanChoose(m_windows, id)) return;
  EndDialog((int)id);
}

void Qz_SelectWindowDialog::OnListDoubleClick() { OnOK(); }
