// Export Item List as the application runs it: the export-item wizard of
// the publishing subsystem on the explorer's open project, the frame's
// descriptions, the options and the Debug pane.
#include "NxdApp.h"

#include "MainFrm.h"
#include "NxdExportRun.h"
#include "NxdExportWizard.h"
#include "NxdProjectItems.h"

namespace {

class AppExportHost : public INxdExportHost {
 public:
  explicit AppExportHost(CMainFrame& frame) : m_frame(frame) {}
  ProjectRecord* GetCurrentProject() override { return m_frame.GetProjectBar().GetCurrentProject(); }
  CNxdTreeView* GetApplicationsTree() override { return m_frame.GetProjectBar().GetApplicationsTree(); }
  void LoadAppGroupItems(HTREEITEM group) override { m_frame.GetProjectBar().LoadAppGroupItems(group, FALSE, FALSE); }
  void LoadFormTitle(ProjectGroupItem* group, HTREEITEM item, ProjectFormItem* form) override {
    CBarProject& bar = m_frame.GetProjectBar();
    if (bar.LoadFormItem(form, item, FALSE)) bar.UpdateFormItem(group, item, form, FALSE);
  }
  CProjectDescriptions& GetDescriptions() override { return m_frame.GetDescriptions(); }
  BOOL ShowsFormTitles() override { return theApp.m_options.showtreetitle != 0; }
  CString GetProgramFolder() override { return theApp.m_programFolder.c_str(); }
  void PrintDebug(LPCWSTR text) override { theApp.PrintDebug(L"%s", text); }
  HWND GetMainWindow() override { return m_frame.GetSafeHwnd(); }

 private:
  CMainFrame& m_frame;
};

}  // namespace

void CNxd320App::OnExportItemList() {
  // The choices stay while the designer runs: the next export starts from them.
  static NxdExportChoices choices;
  if (!g_pMainFrame) return;
  ProjectRecord* project = g_pMainFrame->GetProjectBar().GetCurrentProject();
  AppExportHost host(*g_pMainFrame);
  NxdRunExportWizard(choices, project ? (LPCWSTR)project->m_strFolder : L"", host, g_pMainFrame);
}

void CNxd320App::OnUpdateExportItemList(CCmdUI* cmd) {
  cmd->Enable(g_pMainFrame && g_pMainFrame->GetProjectBar().CanExportItemList());
}
