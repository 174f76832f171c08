// The Project Wizard as the application runs it: the designer's project
// list, start files and options, then the new project opened in the
// explorer. The Project Manager and the Device Manager (the explorer's
// dialogs) run over the same list and start files.
#include "NxdApp.h"

#include "MainFrm.h"
#include "NxdDlgDeviceManager.h"
#include "NxdDlgProjectManager.h"
#include "NxdProjectWizard.h"
#include "NxdProjectItems.h"
#include "NxdProtocolEditor.h"
#include "NxdGroupEditors.h"
#include "NxdShellServices.h"
#include "NxdTreeView.h"

namespace {

// Gives the wizard the designer's state, read at each call rather than copied. The members that
// need the main frame check for it, so this host also works before there is one.
class AppProjectWizardHost : public INxdProjectWizardHost {
 public:
  QzProjectList* GetProjectList() override {
    return g_pMainFrame ? g_pMainFrame->GetBarHost().GetProjectList() : nullptr;
  }
  CString GetProjectListPath() override { return NxdProgramFile(NXD_PROJECT_LIST_FILE); }
  CString GetProgramFolder() override { return theApp.m_programFolder.c_str(); }
  // The work folder of the options comes first; when it is not set, projects start in the program
  // folder.
  CString GetDefaultFolder() override {
    const std::wstring& folder = theApp.m_options.workFolder;
    return folder.empty() ? CString(theApp.m_programFolder.c_str()) : CString(folder.c_str());
  }
  UINT GetLocaleCodePage() override {
    return theApp.m_place.localeCodePage ? theApp.m_place.localeCodePage : ::GetACP();
  }
  std::string GetDeviceListXml() override { return theApp.m_deviceXml; }
  int GetStatusBarHeight() override {
    CXTPStatusBar* bar = g_pMainFrame ? g_pMainFrame->GetStatusBar() : nullptr;
    // The rectangle starts as zeros, so a missing bar or one without a window gives height 0.
    RECT r = {};
    if (bar && bar->m_hWnd) ::GetWindowRect(bar->m_hWnd, &r);
    return r.bottom - r.top;
  }
  // The text goes in as an argument, not as the format, so a percent sign in it is printed as it
  // stands.
  void PrintMessage(LPCWSTR text) override { theApp.PrintMessage(L"%s", text); }
  BOOL RunDeviceManager(CWnd* parent, LPCWSTR requested) override {
    CDlgDeviceManager dialog(theApp.m_deviceXml, NxdProgramFile(L"nxd_device.xml"), parent);
    // The requested device must be set before DoModal, since the dialog runs to its end inside
    // that call.
    dialog.m_strRequested = requested;
    return dialog.DoModal() == IDOK;
  }
};

// Most members use g_pMainFrame without a check, so this host may be made only while the main
// frame exists. RunDataGroupWizard ensures that by returning early when there is no frame or no
// current project.
class AppDataGroupHost : public INxdDataGroupHost {
 public:
  ProjectRecord* GetProject() override { return g_pMainFrame->GetProjectBar().GetCurrentProject(); }
  // The Applications tree's top-level groups that have a type, in tree order
  // (the designer's shell services list no groups).
  std::vector<CString> GetApplicationGroups() override {
    std::vector<CString> names;
    CNxdTreeView* tree = g_pMainFrame->GetProjectBar().GetApplicationsTree();
    // Only siblings of the root item are visited, so nested groups are left out. Without a tree
    // the loop does not start and the list is empty.
    for (HTREEITEM i = tree ? tree->GetRootItem() : nullptr; i; i = tree->GetSiblingItem(i, FALSE)) {
      // The item's object is cast only when its kind is 0; another kind yields nullptr and is
      // skipped, because its object is not a ProjectGroupItem.
      auto* g = tree->GetItemKind(i) == 0 ? static_cast<ProjectGroupItem*>(tree->GetItemObject(i)) : nullptr;
      if (g && !g->m_strType.IsEmpty()) names.push_back(tree->GetItemText(i));
    }
    return names;
  }
  void AddDataGroupItem(Qz_AppGroup* group, LPCWSTR type) override {
    g_pMainFrame->GetProjectBar().AddDataGroupItem(nullptr, group, type);
  }
  int RunProtocolEditor(CWnd* parent) override {
    CBarProject& bar = g_pMainFrame->GetProjectBar();
    int answer = NxdRunProtocolEditor(parent, bar.GetCurrentProject(), L"");
    // Runs for whatever answer the editor gave, so the explorer's protocol items follow the file.
    bar.FillProtocolItems();  // a Cancel may follow a saved Start XML
    return answer;
  }
  int RunAppGroupEditor(CWnd* parent) override {
    return NxdRunAppGroupEditor(parent, g_pMainFrame->GetProjectBar().GetCurrentProject(), L"");
  }
  void NotAvailable(LPCWSTR what) override {
    if (INxdBarHost* host = g_pMainFrame->GetProjectBar().Host()) host->NotAvailable(what);
  }
};

// The Project Manager's side of the running designer.
class AppProjectManagerHost : public INxdProjectManagerHost {
 public:
  // Returned by reference: what the dialog changes in this text is changed in the application's
  // own device list.
  std::string& DeviceListXml() override { return theApp.m_deviceXml; }
  const std::string& StartXmlTemplateText() override { return theApp.m_ciMainXml; }
  CString GetComponentFolder() override { return theApp.m_componentFolder.c_str(); }
  ProjectRecord* GetCurrentProject() override {
    return g_pMainFrame ? g_pMainFrame->GetProjectBar().GetCurrentProject() : nullptr;
  }
  ProjectRecord* RunProjectWizard(CWnd* parent) override {
    // FALSE leaves an open project open. The wizard gives back a position in the project list,
    // negative when no project was made, which becomes nullptr here.
    int index = theApp.RunProjectWizard(FALSE, parent);
    QzProjectList* app = g_pMainFrame ? g_pMainFrame->GetBarHost().GetProjectList() : nullptr;
    return app && index >= 0 ? app->GetAt(index) : nullptr;
  }
  void ApplyFormFonts() override {
    if (g_pMainFrame) g_pMainFrame->ApplyFormFonts();
  }
  void ReloadProjectComponents(const Qz_XmlDOM* startXml, LPCWSTR oldStartXml) override {
    if (g_pMainFrame) g_pMainFrame->ReloadProjectComponents(startXml, oldStartXml);
  }
  void RefreshProjectImages() override {
    if (g_pMainFrame) g_pMainFrame->GetProjectBar().FillImages();
  }
  void SetCurrentProject(LPCWSTR name, LPCWSTR startXml) override {
    if (g_pMainFrame) g_pMainFrame->SetCurrentProject(name, startXml);
  }
  CString GetLastProject() override { return theApp.m_options.lastproject.c_str(); }
  void SetLastProject(LPCWSTR name) override {
    theApp.m_options.lastproject = name;
    // Saved at once, so the last project is remembered even if the designer does not end normally.
    theApp.SaveOptions();
  }
};

}  // namespace

// Runs the wizard while a hold on the project's Start XML is kept. Each way out after the lock
// attempt gives back a hold that this call gained, and no other.
void CNxd320App::RunDataGroupWizard() {
  ProjectRecord* project = g_pMainFrame ? g_pMainFrame->GetProjectBar().GetCurrentProject() : nullptr;
  if (!project) return;
  int holds = project->GetHoldCount();
  int lock = project->LockStartXml();
  // The hold count, not the return value, tells whether this call gained a hold: from 1 to 2 means
  // it did, while 1 before and after means there is nothing to give back.
  BOOL held = project->GetHoldCount() > holds;
  if (lock != 0) {
    ::MessageBoxW(nullptr, L"The project is locked by some reason. Check and try again.", L"", MB_OK);
    if (held) project->UnlockStartXml();  // only a hold that was counted is given back
    return;
  }
  AppProjectWizardHost sheetHost;
  AppDataGroupHost host;
  CString prefix;
  // The wizard is also told whether the hold was gained. It has returned before the unlock below,
  // so the hold covers its whole run.
  NxdRunDataGroupWizard(sheetHost, host, g_pMainFrame, prefix, held);
  if (held) project->UnlockStartXml();
}

// Returns the new project's list index, or a negative value when the wizard made none. The index
// tells nothing about whether the project was also opened.
int CNxd320App::RunProjectWizard(BOOL open, CWnd* parent) {
  AppProjectWizardHost host;
  int index = NxdRunProjectWizard(host, parent ? parent : g_pMainFrame, open);
  if (index < 0 || !g_pMainFrame) return index;
  CBarProject& bar = g_pMainFrame->GetProjectBar();
  // If the current project does not close, it stays open and the new one is merely in the list;
  // the index is still returned.
  if (open && bar.GetCurrentProject() && !bar.CloseProject()) return index;
  // Reached with no current project when none was open or it has just been closed. With open
  // FALSE, a new project is still opened if the explorer is empty.
  if (!bar.GetCurrentProject()) {
    // The trees live in the explorer's pane: its bar is made first.
    if (!bar.m_hWnd) g_pMainFrame->SendMessage(WM_COMMAND, ID_PANE_PROJECT, 0);
    // SendMessage returns only after the pane command has been handled, so the bar has had its
    // chance to be made by now.
    bar.OpenProject(index);
  }
  return index;
}

void CNxd320App::OnProjectManager() {
  QzProjectList* list = g_pMainFrame ? g_pMainFrame->GetBarHost().GetProjectList() : nullptr;
  if (!list) return;
  // The host and the list have to outlive the dialog; DoModal returns before the host goes out of
  // scope.
  AppProjectManagerHost host;
  CDlgProjectManager dialog(*list, NxdProgramFile(NXD_PROJECT_LIST_FILE), host, g_pMainFrame);
  dialog.DoModal();
}

// The same dialog as in the wizard host's RunDeviceManager, over the same text and file, but with
// no requested device and with its result ignored.
void CNxd320App::OnDeviceManager() {
  CDlgDeviceManager dialog(m_deviceXml, NxdProgramFile(L"nxd_device.xml"), g_pMainFrame);
  dialog.DoModal();
}
