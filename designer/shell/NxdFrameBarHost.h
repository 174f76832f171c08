// The main frame's side of the project explorer bar: the project list, the
// options and folders the bar follows, the status and output texts, the
// project's protocol modules and the web-service list, and the File
// commands Open Project and Close Project.
#pragma once
#include <mfclayer.h>
#include <qz/QzXml.h>

#include "NxdBarProject.h"
#include "NxdProject.h"
#include "NxdProtocolModules.h"

class CMainFrame;
class CScmHost;

class NxdFrameBarHost : public CCmdTarget, public INxdBarHost {
 public:
  explicit NxdFrameBarHost(CMainFrame* frame);
  ~NxdFrameBarHost() override;

  // INxdBarHost
  QzProjectList* GetProjectList() override;
  void PrintMessage(LPCWSTR text) override;
  void SetStatusText(LPCWSTR text) override;
  int AskUser(LPCWSTR text, UINT type) override;
  BOOL IsUseScm() override;
  BOOL IsCheckInOnClose() override;
  BOOL IsCheckStatus() override;
  BOOL IsCheckExpand() override;
  CString GetScmType() override;
  CNxdScmAdp* GetScmAdaptor() override;
  CString GetCacheFolder() override;
  CString GetScriptFolder() override;
  CString GetComponentFolder() override;
  void SetProjectComponentFolder(LPCWSTR folder) override;
  void SetLastProject(LPCWSTR name, LPCWSTR folder) override;
  void ReloadProjectComponents(ProjectRecord* record) override;
  void ClearProjectComponents() override;
  void ClearComponentRegistry() override;
  void LoadProtocolModules(ProjectRecord* record) override;
  void ProjectOpened(ProjectRecord* record) override;
  void ProjectClosed() override;
  NxdTreeOptions GetTreeOptions() override;
  const Qz_XmlDOM* GetWebServiceList() override;
  // --- project commands: a modified Start XML is read again (CMainFrame::ReloadProject) ---
  BOOL ReloadProject(ProjectRecord* record) override;

  const NxdProtocolModules& ProtocolModules() const { return m_protocols; }

 protected:
  afx_msg void OnOpenProject();
  afx_msg void OnCloseProject();
  afx_msg void OnUpdateCloseProject(CCmdUI* ui);
  afx_msg void OnUpdateAlways(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  CMainFrame* m_pFrame;
  QzProjectList m_projects;
  BOOL m_bProjectsRead = FALSE;
  Qz_XmlDOM m_webServices;
  BOOL m_bWebServicesRead = FALSE;
  NxdProtocolModules m_protocols;
  CScmHost* m_pScm = nullptr;
  BOOL m_bScmTried = FALSE;
};

// The Open Project dialog: the projects of the list by name; OK gives the
// chosen index (-1 when none is chosen).
class CDlgProjectOpen : public CDialog {
 public:
  CDlgProjectOpen(const QzProjectList& list, CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;
  int GetChosen() const { return m_nChosen; }

 private:
  const QzProjectList& m_list;
  int m_nChosen = -1;
};
