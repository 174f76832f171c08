#include "WqbDialogs.h"

#include "WqbApp.h"
#include "WqbMessages.h"
#include "WqbResource.h"
#include "WqbServiceList.h"

BEGIN_MESSAGE_MAP(CNewSvcDlg, CXTResizeDialog)
  ON_CBN_SELCHANGE(IDC_SVC_TEMPLATE_LIST, &CNewSvcDlg::OnTemplateChange)
END_MESSAGE_MAP()

CNewSvcDlg::CNewSvcDlg(CWnd* parent, SERVER_INFO* group, const WqbServiceList& list)
    : CXTResizeDialog(IDD_NEWSERVICE, parent), m_group(group), m_list(list) {}

BOOL CNewSvcDlg::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  SendDlgItemMessage(IDC_SVC_NAME, EM_LIMITTEXT, 64, 0);
  SendDlgItemMessage(IDC_SVC_COMMENT, EM_LIMITTEXT, 128, 0);
  if (!m_group) {
    PrintMessage(L"Err : Not loaded Service. Open Service first.");
    EndDialog(IDCANCEL);
    return TRUE;
  }
  Qz_WString path;
  int read = ReadTemplateList(theApp.m_settings.programFolder, *m_group, m_templates, path);
  if (read == -1) {
    ShowMessageBox(529, path);
    EndDialog(IDCANCEL);
    return TRUE;
  }
  if (read == -2) ShowMessageBox(534, nullptr);
  for (const TemplateEntry& t : m_templates) SendDlgItemMessage(IDC_SVC_TEMPLATE_LIST, CB_ADDSTRING, 0, (LPARAM)t.name.GetString());
  SendDlgItemMessage(IDC_SVC_TEMPLATE_LIST, CB_SETCURSEL, 0, 0);
  ShowChosen();
  return TRUE;
}

void CNewSvcDlg::ShowChosen() {
  int i = (int)SendDlgItemMessage(IDC_SVC_TEMPLATE_LIST, CB_GETCURSEL, 0, 0);
  m_chosen = i >= 0 && i < (int)m_templates.size() ? m_templates[i] : TemplateEntry();
  SetDlgItemText(IDC_SVC_COMMENT, m_chosen.text);
}

void CNewSvcDlg::OnTemplateChange() { ShowChosen(); }

void CNewSvcDlg::OnOK() {
  GetDlgItemText(IDC_SVC_NAME, m_name);
  GetDlgItemText(IDC_SVC_DESCRIPTION, m_description);
  if (int refused = RefuseServiceName(m_list, m_name, 505)) {
    ShowMessageBox(refused, m_name);
    return;
  }
  ShowChosen();
  EndDialog(IDOK);
}

CSvcMngDlg::CSvcMngDlg(CWnd* parent, const WqbServiceList& list)
    : CXTResizeDialog(IDD_SVCMNG, parent), m_list(list) {}

BOOL CSvcMngDlg::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  SendDlgItemMessage(IDC_SVC_NAME, EM_LIMITTEXT, 64, 0);
  SendDlgItemMessage(IDC_SVC_DESCRIPTION, EM_LIMITTEXT, 128, 0);
  SetDlgItemText(IDC_SVC_NAME, m_name);
  SetDlgItemText(IDC_SVC_TEMPLATE, m_template);
  SetDlgItemText(IDC_SVC_DESCRIPTION, m_description);
  return TRUE;
}

void CSvcMngDlg::OnOK() {
  GetDlgItemText(IDC_SVC_NAME, m_name);
  GetDlgItemText(IDC_SVC_DESCRIPTION, m_description);
  if (int refused = RefuseServiceName(m_list, m_name, 507)) {
    ShowMessageBox(refused, m_name);
    return;
  }
  EndDialog(IDOK);
}
