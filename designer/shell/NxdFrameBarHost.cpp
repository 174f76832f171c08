// The main frame's side of the project explorer bar.
#include "NxdFrameBarHost.h"

#include <ScmHost.h>
#include <qz/QzFile.h>

#include "MainFrm.h"
#include "NxdAdaptorScan.h"
#include "NxdApp.h"
#include "NxdProjectItems.h"
#include "NxdShellDialogsRes.h"
#include "resource.h"

// Answers the explorer bar's questions from the application's options and folders, and passes
// project events on to the main frame. The project list, the web-service list and the
// source-control adaptor are fetched when first asked for and then kept; the flag of each is set
// before the attempt, so a failure is not tried again. Open Project takes an index from the dialog
// and hands it to the explorer bar, which does the opening. Work that needs the frame is skipped
// when there is none.
BEGIN_MESSAGE_MAP(NxdFrameBarHost, CCmdTarget)
  ON_COMMAND(ID_OPEN_PROJECT, &NxdFrameBarHost::OnOpenProject)
  ON_UPDATE_COMMAND_UI(ID_OPEN_PROJECT, &NxdFrameBarHost::OnUpdateAlways)
  ON_COMMAND(ID_CLOSE_PROJECT, &NxdFrameBarHost::OnCloseProject)
  ON_UPDATE_COMMAND_UI(ID_CLOSE_PROJECT, &NxdFrameBarHost::OnUpdateCloseProject)
END_MESSAGE_MAP()

NxdFrameBarHost::NxdFrameBarHost(CMainFrame* frame) : m_pFrame(frame) {}

// The host owns m_pScm, which is null when no adaptor was loaded; delete accepts that.
NxdFrameBarHost::~NxdFrameBarHost() {
  m_protocols.Clear();
  delete m_pScm;
}

QzProjectList* NxdFrameBarHost::GetProjectList() {
  if (!m_bProjectsRead) {
    // Set before the load, so a request that comes in while the list is being read gets the list
    // as far as it is, not a second load.
    m_bProjectsRead = TRUE;
    m_projects.LoadFromProgramFolder();
  }
  return &m_projects;
}

// The text is passed as an argument and not as the format, so a percent sign in it, as in "50%
// done", is printed as it stands.
void NxdFrameBarHost::PrintMessage(LPCWSTR text) { theApp.PrintMessage(L"%s", text); }

void NxdFrameBarHost::SetStatusText(LPCWSTR text) { theApp.SetStatusText(0, L"%s", text); }

int NxdFrameBarHost::AskUser(LPCWSTR text, UINT type) {
  HWND owner = m_pFrame && m_pFrame->m_hWnd ? m_pFrame->m_hWnd : nullptr;
  return ::MessageBoxW(owner, text, L"Nxd320", type);
}

BOOL NxdFrameBarHost::IsUseScm() { return theApp.m_options.useScm != 0; }
BOOL NxdFrameBarHost::IsCheckInOnClose() { return theApp.m_options.checkInClose != 0; }
BOOL NxdFrameBarHost::IsCheckStatus() { return theApp.m_options.checkStatus != 0; }
BOOL NxdFrameBarHost::IsCheckExpand() { return theApp.m_options.checkExpand != 0; }
CString NxdFrameBarHost::GetScmType() { return theApp.m_options.scmType.c_str(); }

// The adaptor of the configured source-control type that the start-up scan
// found, loaded by full path from the program folder when first asked for.
CNxdScmAdp* NxdFrameBarHost::GetScmAdaptor() {
  // Asked before the kept adaptor is looked at: switching source control off gives null at once,
  // and switching it on again gives the adaptor loaded earlier.
  if (!IsUseScm()) return nullptr;
  if (!m_bScmTried) {
    // There is one try in the host's life, so a source-control type changed afterwards does not
    // load another adaptor.
    m_bScmTried = TRUE;
    const NxdAdaptorScanResult& scan = ScmAdaptorsAtStart();
    m_pScm = new CScmHost;
    m_pScm->UseModule(theApp.m_programFolder.c_str(), scan.configuredModule.c_str());
    // Without a configured module Load is not called. Either way the host is deleted and the
    // pointer reset, so later calls answer null.
    if (scan.configuredModule.empty() || !m_pScm->Load(GetScmType())) {
      delete m_pScm;
      m_pScm = nullptr;
    }
  }
  return m_pScm ? m_pScm->Adaptor() : nullptr;
}

CString NxdFrameBarHost::GetCacheFolder() { return theApp.m_cacheFolder.c_str(); }
CString NxdFrameBarHost::GetScriptFolder() { return theApp.m_scriptFolder.c_str(); }
CString NxdFrameBarHost::GetComponentFolder() { return theApp.m_componentFolder.c_str(); }
void NxdFrameBarHost::SetProjectComponentFolder(LPCWSTR folder) { theApp.m_projectComponentFolder = folder; }

// Changes the option in memory only; ProjectOpened is where the options are saved. The folder is
// not used.
void NxdFrameBarHost::SetLastProject(LPCWSTR name, LPCWSTR) { theApp.m_options.lastproject = name; }

// The project's registered components, the Components toolbar, the
// Component Toolbox and the component templates.
void NxdFrameBarHost::ReloadProjectComponents(ProjectRecord* record) {
  if (m_pFrame) m_pFrame->ReloadProjectComponents(record);
}

void NxdFrameBarHost::ClearProjectComponents() {
  if (m_pFrame) {
    m_pFrame->ClearProjectComponents();
    m_pFrame->GetComponentTemplates().RemoveAll();
  }
}

void NxdFrameBarHost::ClearComponentRegistry() {
  if (m_pFrame) m_pFrame->GetComponentRegistry().RemoveAll();
}

void NxdFrameBarHost::LoadProtocolModules(ProjectRecord* record) {
  // The modules of the project before are dropped first. The project's component folder replaces
  // the general one only when it is set, so SetProjectComponentFolder has to come before this
  // call.
  m_protocols.Clear();
  std::wstring components = theApp.m_projectComponentFolder.empty() ? theApp.m_componentFolder
                                                                    : theApp.m_projectComponentFolder;
  for (const NxdProtocolModuleFile& m :
       ProjectProtocolModules(record ? record->GetStartXml() : nullptr, theApp.m_programFolder, components))
    m_protocols.LoadProtocolModule(m.folder, m.file);
}

// The record must not be null. The name is saved as the last project before the frame is told of
// it.
void NxdFrameBarHost::ProjectOpened(ProjectRecord* record) {
  theApp.m_options.lastproject = (LPCWSTR)record->m_strName;
  theApp.SaveOptions();
  if (m_pFrame) {
    m_pFrame->SetCurrentProject((LPCWSTR)record->m_strName, (LPCWSTR)record->m_strStartXml);
    m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_PANE_PROJECT, 1), 0);
  }
}

void NxdFrameBarHost::ProjectClosed() {
  if (m_pFrame) m_pFrame->SetCurrentProject(L"", L"");
}

NxdTreeOptions NxdFrameBarHost::GetTreeOptions() {
  NxdTreeOptions options;
  options.showFormInfo = theApp.m_options.showforminfo;
  options.showTreeTitle = theApp.m_options.showtreetitle;
  options.checkExpand = theApp.m_options.checkExpand;
  options.lastProject = theApp.m_options.lastproject.c_str();
  options.lastAppGroup = theApp.m_options.lastappgroup.c_str();
  return options;
}

// "nxd_web_svc.xml" of the program folder, read once.
const Qz_XmlDOM* NxdFrameBarHost::GetWebServiceList() {
  if (!m_bWebServicesRead) {
    m_bWebServicesRead = TRUE;
    Qz_Buffer bytes;
    CString path = NxdWithBackslash(theApp.m_programFolder.c_str()) + L"nxd_web_svc.xml";
    // A missing or empty file gives no message and leaves the list empty; only content that does
    // not parse is reported. The caller gets a document in each case, never null.
    if (Qz_File::ReadFile(path, bytes) > 0 && !m_webServices.LoadXML(bytes))
      theApp.PrintMessage(L"[83BF0534] Invalid XML. [%s]", (LPCWSTR)path);
  }
  return &m_webServices;
}

// --- project commands ---
BOOL NxdFrameBarHost::ReloadProject(ProjectRecord* record) { return m_pFrame && m_pFrame->ReloadProject(record); }

void NxdFrameBarHost::OnOpenProject() {
  CDlgProjectOpen dialog(*GetProjectList(), m_pFrame);
  // OK with nothing selected leaves the chosen index at -1, which ends the command here like
  // Cancel.
  if (dialog.DoModal() != IDOK || dialog.GetChosen() < 0 || !m_pFrame) return;
  // The trees live in the explorer's pane: it is shown (and its bar made) first.
  if (!m_pFrame->GetProjectBar().m_hWnd) m_pFrame->SendMessage(WM_COMMAND, ID_PANE_PROJECT, 0);
  m_pFrame->GetProjectBar().OpenProject(dialog.GetChosen());
}

void NxdFrameBarHost::OnCloseProject() {
  if (m_pFrame) m_pFrame->GetProjectBar().CloseProject();
}

void NxdFrameBarHost::OnUpdateCloseProject(CCmdUI* ui) {
  // Enabled only while the explorer bar has a current project, so the command is grey before the
  // first one is opened.
  ui->Enable(m_pFrame && m_pFrame->GetProjectBar().GetCurrentProject() != nullptr);
}

void NxdFrameBarHost::OnUpdateAlways(CCmdUI* ui) { ui->Enable(TRUE); }

// ---------------------------------------------------------------------------

CDlgProjectOpen::CDlgProjectOpen(const QzProjectList& list, CWnd* parent)
    : CDialog(IDD_PROJECT_OPEN, parent), m_list(list) {}

BOOL CDlgProjectOpen::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, IDC_PROJECT_OPEN_LIST);
  // The selected row is later used as the index into the project list, so row i must stay project
  // i. A list box with the LBS_SORT style would break this, as LB_ADDSTRING then places rows by
  // their text.
  for (int i = 0; i < m_list.GetCount(); ++i) {
    ProjectRecord* record = m_list.GetAt(i);
    CString text = record->m_strName;
    if (!record->m_strDesc.IsEmpty()) text += L" - " + record->m_strDesc;
    ::SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)(LPCWSTR)text);
  }
  if (m_list.GetCount() > 0) ::SendMessageW(list, LB_SETCURSEL, 0, 0);
  return TRUE;
}

void CDlgProjectOpen::OnOK() {
  // Read while the list box still exists: its window is gone once DoModal returns. LB_GETCURSEL
  // gives LB_ERR, which is -1, when no row is selected.
  m_nChosen = (int)::SendDlgItemMessageW(m_hWnd, IDC_PROJECT_OPEN_LIST, LB_GETCURSEL, 0, 0);
  CDialog::OnOK();
}
