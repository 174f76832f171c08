/*
 * Runs the column choice as a modal dialog built in memory and collects the answer in m_binding.
 * The caller uses Prepare, then DoModal, then GetBinding. Button clicks go through OnCommand to
 * m_choice, and ShowChosen then refills the right list from it, so the list boxes only display
 * what m_choice holds. The check boxes, the layout and the new id reach m_binding in OnOK alone;
 * after Cancel it still has the values from Prepare.
 */
#include "NxdBindServiceDlg.h"

#include "NxdDialogTemplate.h"

namespace {

// These are the predefined class atoms that Windows accepts in a dialog template in place of a
// class name.
enum : WORD { kButtonClass = 0x0080, kEditClass = 0x0081, kStaticClass = 0x0082, kListClass = 0x0083 };

// The template items of the dialogs built in memory.
using nxddlg::AddItem;

// The dialog's layout in dialog units.
std::vector<WORD> BuildTemplate() {
  std::vector<WORD> t;
  // Must equal the number of AddItem calls below, because Windows reads exactly this many items
  // from the template.
  const WORD count = 14;
  nxddlg::Begin(t, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 300, 214,
                L"Bind Business Service", count);
  // LBS_SORT is left out on purpose of the indexes: a list box row has to have the same index as
  // its text in m_choice. LBS_NOTIFY is what makes the selection changes arrive in OnCommand.
  const DWORD list = WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT;
  const DWORD check = WS_TABSTOP | BS_AUTOCHECKBOX;
  AddItem(t, SS_LEFT, 7, 7, 286, 10, kBindSvcTarget, kStaticClass, L"");
  AddItem(t, list, 7, 20, 120, 100, kBindSvcLeft, kListClass, L"");
  AddItem(t, WS_TABSTOP | BS_PUSHBUTTON, 133, 40, 34, 14, kBindSvcAdd, kButtonClass, L">");
  AddItem(t, WS_TABSTOP | BS_PUSHBUTTON, 133, 60, 34, 14, kBindSvcAddAll, kButtonClass, L">>");
  AddItem(t, WS_TABSTOP | BS_PUSHBUTTON, 133, 80, 34, 14, kBindSvcRemove, kButtonClass, L"<");
  AddItem(t, list, 173, 20, 120, 100, kBindSvcRight, kListClass, L"");
  AddItem(t, check, 7, 126, 140, 10, kBindSvcCreateNew, kButtonClass, L"Create a New Dataset");
  AddItem(t, check, 7, 140, 140, 10, kBindSvcBind, kButtonClass, L"Binding Service");
  AddItem(t, check, 7, 154, 140, 10, kBindSvcCopyLayout, kButtonClass, L"Copy Dataset Layout");
  AddItem(t, SS_LEFT, 153, 126, 140, 40, kBindSvcMessage, kStaticClass, L"");
  AddItem(t, SS_LEFT, 7, 172, 50, 10, 0xFFFF, kStaticClass, L"Dataset ID :");
  AddItem(t, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 60, 170, 120, 13, kBindSvcDatasetId, kEditClass, L"");
  AddItem(t, WS_TABSTOP | BS_DEFPUSHBUTTON, 189, 193, 50, 14, IDOK, kButtonClass, L"OK");
  AddItem(t, WS_TABSTOP | BS_PUSHBUTTON, 243, 193, 50, 14, IDCANCEL, kButtonClass, L"Cancel");
  return t;
}

}  // namespace

CDlgBindService::CDlgBindService(CWnd* parent) : CDialog() { m_pParentWnd = parent; }

void CDlgBindService::Prepare(const Qz_Dataset& serviceDataset, const wchar_t* serviceId, const wchar_t* target,
                              const wchar_t* proposedId) {
  m_choice.SetServiceDataset(serviceDataset);
  // Starts from a fresh binding, so a second Prepare carries nothing over from an earlier answer.
  m_binding = NxdServiceBinding();
  m_binding.serviceId = serviceId ? serviceId : L"";
  m_binding.serviceDatasetId = serviceDataset.GetId();
  m_binding.target = target ? target : L"";
  m_binding.createNew = m_binding.target.IsEmpty();
  m_proposedId = proposedId ? proposedId : L"";
}

INT_PTR CDlgBindService::DoModal() {
  // The template is a member because InitModalIndirect keeps only the pointer; the data has to
  // live until DoModal has created the window.
  m_template = BuildTemplate();
  InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(m_template.data()), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CDlgBindService::OnInitDialog() {
  CDialog::OnInitDialog();
  CString text;
  text.Format(L"Target: %s - %s", m_binding.serviceId.GetString(), m_binding.serviceDatasetId.GetString());
  SetDlgItemText(kBindSvcTarget, text);
  for (const Qz_WString& column : m_choice.Available())
    SendDlgItemMessage(kBindSvcLeft, LB_ADDSTRING, 0, (LPARAM)column.GetString());
  CheckDlgButton(kBindSvcBind, BST_CHECKED);
  CheckDlgButton(kBindSvcCopyLayout, BST_CHECKED);
  if (m_binding.target.IsEmpty()) {
    CheckDlgButton(kBindSvcCreateNew, BST_CHECKED);
    // Without a target a new dataset is the only choice. The disabled box stays checked, so OnOK
    // still reads createNew as true.
    GetDlgItem(kBindSvcCreateNew)->EnableWindow(FALSE);
    SetDlgItemText(kBindSvcMessage, L"No Dataset selected. A new dataset will be created.");
  } else {
    text.Format(L"Selected dataset's layout will be copied on %s.\nCheck the option to create a new one.",
                m_binding.target.GetString());
    SetDlgItemText(kBindSvcMessage, text);
  }
  SetDlgItemText(kBindSvcDatasetId, m_proposedId.GetString());
  EnableMoves();
  return TRUE;
}

std::vector<int> CDlgBindService::SelectedOf(UINT list) const {
  std::vector<int> out;
  const int n = (int)::SendDlgItemMessageW(m_hWnd, list, LB_GETCOUNT, 0, 0);
  // LB_GETSEL gives a positive value for a selected row, 0 for an unselected one and LB_ERR, which
  // is negative, on failure. The result is in ascending order.
  for (int i = 0; i < n; ++i)
    if (::SendDlgItemMessageW(m_hWnd, list, LB_GETSEL, i, 0) > 0) out.push_back(i);
  return out;
}

void CDlgBindService::EnableMoves() {
  GetDlgItem(kBindSvcAdd)->EnableWindow(!SelectedOf(kBindSvcLeft).empty());
  GetDlgItem(kBindSvcRemove)->EnableWindow(!SelectedOf(kBindSvcRight).empty());
}

void CDlgBindService::ShowChosen() {
  // Emptying the list also drops its selection, so EnableMoves at the end turns "<" off until a
  // row is picked again.
  SendDlgItemMessage(kBindSvcRight, LB_RESETCONTENT, 0, 0);
  for (const Qz_WString& column : m_choice.Chosen())
    SendDlgItemMessage(kBindSvcRight, LB_ADDSTRING, 0, (LPARAM)column.GetString());
  EnableMoves();
}

BOOL CDlgBindService::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == LBN_SELCHANGE && (id == kBindSvcLeft || id == kBindSvcRight)) {
    EnableMoves();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case kBindSvcAdd: m_choice.Add(SelectedOf(kBindSvcLeft)); ShowChosen(); return TRUE;
      case kBindSvcAddAll: m_choice.AddAll(); ShowChosen(); return TRUE;
      case kBindSvcRemove: m_choice.Remove(SelectedOf(kBindSvcRight)); ShowChosen(); return TRUE;
      default: break;
    }
  }
  // OK and Cancel are not handled above and reach OnOK or OnCancel through the base class.
  return CDialog::OnCommand(wParam, lParam);
}

void CDlgBindService::OnOK() {
  m_binding.createNew = IsDlgButtonChecked(kBindSvcCreateNew) == BST_CHECKED;
  m_binding.bindService = IsDlgButtonChecked(kBindSvcBind) == BST_CHECKED;
  m_binding.copyLayout = IsDlgButtonChecked(kBindSvcCopyLayout) == BST_CHECKED;
  // With nothing chosen this is a dataset that has the service's id but no columns.
  m_binding.layout = m_choice.BuildLayout();
  CString id;
  GetDlgItemText(kBindSvcDatasetId, id);
  m_binding.newId = (LPCWSTR)id;
  // Comes last because it ends the dialog; the controls have to be read before that.
  CDialog::OnOK();
}
