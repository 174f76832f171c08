// The main frame's Design commands and project commands.
#include "NxdFrameCommands.h"

#include "CDlgEditCompTemplate.h"
#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdDlgContentsEdit.h"
#include "NxdDlgEditTemplate.h"
#include "NxdMakeShortcutDlg.h"
#include "NxdUpdateHtmlDlg.h"
#include "NxdUpdateCompoDlg.h"
#include "NxdUpdateXmlDlg.h"
#include "NxdModuleDaemon.h"
#include "QzRegCompList.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdProjectCommandsRes.h"
#include "NxdShellServices.h"
#include "NxdWebRefDlg.h"
#include "resource.h"

// ---------------------------------------------------------------------------
// Dialogs

int NxdProjectDialogs::FtpUpload(BOOL wholeProject, LPCWSTR text) {
  // The owner is kept as a plain CWnd, so a dialog that needs the main frame casts it back. With
  // no owner, or one of another class, the cast gives null and the answer is IDCANCEL, which a
  // caller handles like a cancelled dialog.
  auto* frame = dynamic_cast<CMainFrame*>(m_owner);
  if (!frame) return IDCANCEL;
  return frame->GetBarHost().RunFtpUpload(nullptr, nullptr, text, wholeProject);
}

int NxdProjectDialogs::MakeShortcut(ProjectRecord* project) {
  auto* frame = dynamic_cast<CMainFrame*>(m_owner);
  if (!frame || !project) return IDCANCEL;
  // The candidates are gathered afresh for each call. Null entries are skipped, and a missing
  // project list leaves the vector empty while the dialog still opens for the given project.
  std::vector<ProjectRecord*> projects;
  if (QzProjectList* list = frame->GetBarHost().GetProjectList())
    for (int i = 0; i < list->GetCount(); ++i)
      if (ProjectRecord* p = list->GetAt(i)) projects.push_back(p);
  CDlgProjectMakeShort dialog(project, projects, frame);
  return (int)dialog.DoModal();
}

int NxdProjectDialogs::EditComponentTemplates(ProjectRecord* project) {
  auto* frame = dynamic_cast<CMainFrame*>(m_owner);
  if (!frame || !project) return IDCANCEL;
  // The dialog receives the address of the frame's own registry, not a copy, so the registry must
  // stay in place until DoModal returns.
  CDlgEditCompTemplate dialog(frame, project->m_strName, project->GetCodePage(), &frame->GetComponentRegistry());
  dialog.SetPreviewGlobal(project->m_pGlobal);
  dialog.SetButtonIcons(theApp.GetButtonIcon(0), theApp.GetButtonIcon(1));
  UINT codePage = project->GetCodePage();
  // The callback runs while the dialog is open. It holds the frame pointer and the code page by
  // value, so it doesn't depend on the project record.
  dialog.SetContentsEditor([frame, codePage](CWnd* parent, CString& text) {
    frame->CloseFindReplaceDialogs();
    CDlgContentsEdit editor(parent);
    editor.m_strTitle = NXD_CONTENTS_EDIT_TITLE;
    editor.m_strText = text;
    // A project code page of 0 counts as not set and becomes 65001, which is UTF-8. A project with
    // 1252 keeps 1252.
    editor.m_nCodePage = codePage ? codePage : 65001;
    int answer = (int)editor.DoModal();
    // The caller's text is replaced on IDOK alone, so cancelling the editor leaves the template
    // text as it was.
    if (answer == IDOK) text = editor.m_strText;
    return answer;
  });
  return (int)dialog.DoModal();
}

CDlgAddTemplate::CDlgAddTemplate(CWnd* parent) : CDialog(IDD_ADD_TEMPLATE, parent) {}

// MFC runs this in both directions: on opening it fills the two fields from the members, and on OK
// it reads them back. That is why AddTemplate can set the members before DoModal and read them
// afterwards.
void CDlgAddTemplate::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_ADD_TEMPLATE_NAME, m_strName);
  DDX_Text(dx, IDC_ADD_TEMPLATE_DESC, m_strDesc);
}

// Both arguments go in and come out: they give the initial field contents and are overwritten on
// IDOK alone. After a cancel the caller still has its own values.
int NxdProjectDialogs::AddTemplate(CString& name, CString& description) {
  CDlgAddTemplate dialog(m_owner);
  dialog.m_strName = name;
  dialog.m_strDesc = description;
  int answer = (int)dialog.DoModal();
  if (answer == IDOK) {
    name = dialog.m_strName;
    description = dialog.m_strDesc;
  }
  return answer;
}

namespace {

// The designer's side of "Insert Web Reference".
class NxdFrameWebRefHost : public INxdWebRefHost {
 public:
  // Holds a reference to the frame, so the frame must outlive the host. InsertWebReference keeps
  // the host on its stack for the length of one dialog.
  explicit NxdFrameWebRefHost(CMainFrame& frame) : m_frame(frame) {}
  // FindName gives an index, so 0 is a hit on the first service and a negative number means that
  // the name is unknown.
  BOOL IsWebServiceRegistered(LPCWSTR name) override { return theApp.m_webServices.FindName(name) >= 0; }
  // Adds the service to the application's list first and then to the explorer's tree. The tree
  // item is built from the stored entry, so the order can't be turned round.
  BOOL RegisterWebService(LPCWSTR name, LPCWSTR url) override {
    // A document without a root is reset before the entry is added, so that AddWebService has a
    // list to work on.
    if (theApp.m_webServices.m_document.GetRootList().Count() == 0) theApp.ResetWebServiceList();
    const Qz_DOMElement* entry = theApp.AddWebService(name, url);
    // When the list takes no entry, the tree is left alone and both stay in step.
    if (!entry) return FALSE;
    CBarProject& bar = m_frame.GetProjectBar();
    CNxdTreeView* tree = bar.GetWebServiceTree();
    HTREEITEM item = bar.AddWebServiceItem(entry);
    // Selecting and expanding merely bring the new item into view. Without a tree or an item the
    // service is still registered, and the result is TRUE.
    if (tree && item) {
      tree->SelectSingleItem(item, TRUE, TRUE);
      tree->ExpandItem(item, TRUE);
    }
    return TRUE;
  }
  // The setting "LocalWebServer" of the designer's key.
  std::wstring LocalWebServerAddress() override { return Setting(L"LocalWebServer", L"http://localhost"); }
  // The settings "UddiBusinessRegistry" and "UddiTestRegistry" of the designer's key.
  std::wstring UddiInquiryAddress(int kind) override {
    // A kind of 1 picks the business registry; any other value picks the test registry.
    return Setting(kind == 1 ? L"UddiBusinessRegistry" : L"UddiTestRegistry", L"");
  }
  // An image list object exists even before its images are created, so the handle is tested and
  // null is returned until there is something to draw.
  CImageList* TreeImages() override { return theApp.m_treeImages.GetSafeHandle() ? &theApp.m_treeImages : nullptr; }

 private:
  // Reads one string of the current user's settings. The fallback is returned when the value is
  // missing, is not a string, is empty or doesn't fit the buffer, so callers need no error
  // handling.
  static std::wstring Setting(LPCWSTR name, LPCWSTR fallback) {
    wchar_t text[1024] = {};
    // The size is in bytes, not characters, and leaves one character unused: 1024 characters are
    // 2048 bytes, and 2046 are offered. As the array starts zeroed, the text is terminated in any
    // case.
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Orvantek\\Nxd320U", name, RRF_RT_REG_SZ, nullptr, text,
                       &size) == ERROR_SUCCESS && text[0])
      return text;
    return fallback;
  }
  CMainFrame& m_frame;
};

}  // namespace

int NxdProjectDialogs::InsertWebReference() {
  auto* frame = dynamic_cast<CMainFrame*>(m_owner);
  if (!frame) return IDCANCEL;
  // The host is declared before the dialog because the dialog works through it; locals are
  // destroyed in reverse order, so the host outlasts the dialog.
  NxdFrameWebRefHost host(*frame);
  CDlgInsertWebRef dialog(host, frame);
  return (int)dialog.DoModal();
}

int NxdProjectDialogs::NotAvailable(LPCWSTR command) {
  CString text;
  text.Format(L"%s is not available.", command);
  theApp.PrintMessage(L"%s", (LPCWSTR)text);
  ::MessageBoxW(m_owner ? m_owner->GetSafeHwnd() : nullptr, text, theApp.ProductText(), MB_OK | MB_ICONINFORMATION);
  return IDCANCEL;
}

int NxdProjectDialogs::CustomFormTemplates() {
  CDlgEditTemplate dialog(m_owner);
  return (int)dialog.DoModal();
}

// ---------------------------------------------------------------------------
// Commands

BEGIN_MESSAGE_MAP(NxdFrameCommands, CCmdTarget)
  ON_COMMAND_RANGE(kCmdAlignFirst, kCmdAlignLast, &NxdFrameCommands::OnDesignCommand)
  ON_UPDATE_COMMAND_UI_RANGE(kCmdAlignFirst, kCmdAlignLast, &NxdFrameCommands::OnUpdateDesignCommand)
  ON_COMMAND_RANGE(kCmdTabOrder, kCmdTabOrder, &NxdFrameCommands::OnDesignCommand)
  ON_UPDATE_COMMAND_UI_RANGE(kCmdTabOrder, kCmdTabOrder, &NxdFrameCommands::OnUpdateDesignCommand)
  ON_COMMAND_RANGE(kCmdBringToFront, kCmdSendToBack, &NxdFrameCommands::OnDesignCommand)
  ON_UPDATE_COMMAND_UI_RANGE(kCmdBringToFront, kCmdSendToBack, &NxdFrameCommands::OnUpdateDesignCommand)
  ON_COMMAND_RANGE(kCmdLockControls, kCmdLockControls, &NxdFrameCommands::OnDesignCommand)
  ON_UPDATE_COMMAND_UI_RANGE(kCmdLockControls, kCmdLockControls, &NxdFrameCommands::OnUpdateDesignCommand)
  // No rule of their own: enabled whenever the frame routes them.
  ON_COMMAND_RANGE(kCmdTabOrderEditor, kCmdTabOrderEditor, &NxdFrameCommands::OnDesignCommand)
  ON_COMMAND_RANGE(kCmdSelectAllInContainer, kCmdSelectAllInContainer, &NxdFrameCommands::OnDesignCommand)
  ON_COMMAND_RANGE(kCmdContainerTabOrder, kCmdContainerTabOrder, &NxdFrameCommands::OnDesignCommand)
  ON_COMMAND(ID_RELOAD, &NxdFrameCommands::OnReload)
  ON_UPDATE_COMMAND_UI(ID_RELOAD, &NxdFrameCommands::OnUpdateProjectOpen)
  ON_COMMAND(ID_ADD_TO_TEMPLATES, &NxdFrameCommands::OnAddToTemplateList)
  ON_UPDATE_COMMAND_UI(ID_ADD_TO_TEMPLATES, &NxdFrameCommands::OnUpdateAddToTemplateList)
  ON_COMMAND(ID_MAKE_SHORTCUT, &NxdFrameCommands::OnMakeShortcut)
  ON_UPDATE_COMMAND_UI(ID_MAKE_SHORTCUT, &NxdFrameCommands::OnUpdateProjectOpen)
  ON_COMMAND(ID_EDIT_COMPONENT_TEMPLATE, &NxdFrameCommands::OnEditComponentTemplates)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COMPONENT_TEMPLATE, &NxdFrameCommands::OnUpdateProjectOpen)
  ON_COMMAND(ID_CUSTOM_FORM_TEMPLATES, &NxdFrameCommands::OnCustomFormTemplates)
  ON_COMMAND(ID_PROJECT_UPLOAD, &NxdFrameCommands::OnProjectAllUpload)
  ON_UPDATE_COMMAND_UI(ID_PROJECT_UPLOAD, &NxdFrameCommands::OnUpdateProjectAllUpload)
  ON_COMMAND(ID_INSERT_WEB_REFERENCE, &NxdFrameCommands::OnInsertWebReference)
  ON_UPDATE_COMMAND_UI(ID_INSERT_WEB_REFERENCE, &NxdFrameCommands::OnUpdateProjectOpen)
  ON_COMMAND(ID_UPDATE_PACKAGE_MAKE, &NxdFrameCommands::OnMakeUpdateHtml)
  ON_COMMAND(ID_UPDATE_PACKAGE, &NxdFrameCommands::OnMakeUpdateConfig)
  ON_UPDATE_COMMAND_UI(ID_UPDATE_PACKAGE, &NxdFrameCommands::OnUpdateProjectOpen)
END_MESSAGE_MAP()

NxdFrameCommands::NxdFrameCommands(CMainFrame* frame)
    : m_frame(frame),
      m_builtInDialogs(frame),
      m_design(frame->GetEditing().Targets(), *this),
      m_projects(*this, &m_builtInDialogs) {}

// Null brings back the frame's own dialogs, so m_projects is given a usable pointer in either
// case.
void NxdFrameCommands::SetProjectDialogs(INxdProjectDialogs* dialogs) {
  m_projects.SetDialogs(dialogs ? dialogs : &m_builtInDialogs);
}

// One handler serves several ranges of the message map. The id is passed on unchanged, and
// m_design decides what it means.
void NxdFrameCommands::OnDesignCommand(UINT id) { m_design.Run(id); }

void NxdFrameCommands::OnUpdateDesignCommand(CCmdUI* ui) {
  NxdCommandState state = m_design.GetState(ui->m_nID);
  ui->Enable(state.enabled);
  // Lock Controls is the one command here with an on and off state to show. The others are just
  // enabled or disabled, so their check mark is not touched.
  if (ui->m_nID == kCmdLockControls) ui->SetCheck(state.checked);
}

void NxdFrameCommands::OnReload() { m_projects.ReloadProject(nullptr); }

void NxdFrameCommands::OnAddToTemplateList() {
  // The list object is made for this one command, from the program folder and the default code
  // page. This object is passed along as the list's user interface, so questions and messages come
  // back through Ask, Tell and PrintMessage.
  NxdFormTemplateList list(theApp.m_programFolder.c_str(), GetShellServices()->GetDefaultCodePage());
  m_projects.AddToTemplateList(GetActiveChild(), list, *this);
}

// As Quick View: the active form view is usable.
void NxdFrameCommands::OnUpdateAddToTemplateList(CCmdUI* ui) {
  // The closing test comes first, so that a frame being torn down is not asked for its editing
  // targets.
  ui->Enable(!IsClosing() && NxdEditTargets::IsUsable(m_frame->GetEditing().Targets().m_formView));
}

// These handlers hold no rules of their own. The constructor gave m_projects this object as its
// host and a set of dialogs, so the frame's state and the dialogs are reached through those two
// interfaces.
void NxdFrameCommands::OnMakeShortcut() { m_projects.MakeShortcut(); }
void NxdFrameCommands::OnEditComponentTemplates() { m_projects.EditComponentTemplates(); }
void NxdFrameCommands::OnCustomFormTemplates() { m_projects.CustomFormTemplates(); }
void NxdFrameCommands::OnProjectAllUpload() { m_projects.ProjectAllUpload(); }
void NxdFrameCommands::OnInsertWebReference() { m_projects.InsertWebReference(); }

namespace {
// The designer's component folder and the project's component registry,
// as the basic component update list reads them.
class DesignerComponentFolder : public INxdComponentFolder {
 public:
  explicit DesignerComponentFolder(CMainFrame* frame) : m_frame(frame) {}
  CString GetFolder() override { return theApp.m_componentFolder.c_str(); }
  // Appends to the caller's vector without clearing it. FALSE means that the folder could not be
  // listed; a listing without component modules gives TRUE and adds nothing.
  BOOL ListComponentModules(std::vector<CString>& names) override {
    std::vector<std::wstring> all;
    if (!ListDllNames(theApp.m_componentFolder, all)) return FALSE;
    UINT32 index = 0;
    // The index advances for each DLL name, including those turned down. For three DLLs of which
    // the second is no component, the calls get 0, 1 and 2, and the first and third names are
    // added.
    for (const std::wstring& name : all)
      if (NxdIsComponentModule(theApp.m_componentFolder, name, index++)) names.push_back(name.c_str());
    return TRUE;
  }
  // Without a frame there is no registry to ask, so the type counts as not registered.
  BOOL IsRegistered(LPCWSTR type) override {
    return m_frame && m_frame->GetComponentRegistry().FindById(type) != nullptr;
  }

 private:
  CMainFrame* m_frame;
};
}  // namespace

void NxdFrameCommands::OnMakeUpdateConfig() {
  // The dialog needs the project's code page, so the project is checked here again and does not
  // rest on the menu item having been disabled.
  ProjectRecord* project = GetCurrentProject();
  if (!project) return;
  // The dialog is given a pointer to this local object, so it is declared first and lives until
  // after the dialog is gone.
  DesignerComponentFolder components(m_frame);
  CDlgUpdateXml dialog(project->GetCodePage(), m_frame);
  dialog.SetComponentFolder(&components);
  dialog.DoModal();
}

void NxdFrameCommands::OnMakeUpdateHtml() {
  CDlgUpdateHtml dialog(m_frame);
  dialog.DoModal();
}

void NxdFrameCommands::OnUpdateProjectAllUpload(CCmdUI* ui) {
  // Uploading needs deployment profiles as well as a project. The file is looked for in the
  // program folder, so the profiles belong to the installation and not to a single project. A
  // closing frame skips the profile check, because the closing test is evaluated first.
  CString path = NxdWithBackslash(theApp.m_programFolder.c_str()) + L"Nxd_Deploy.xml";
  ui->Enable(!IsClosing() && m_deployProfiles.HasProfiles(path) && GetCurrentProject() != nullptr);
}

// Shared by the commands whose one condition is a current project: reload, shortcut, component
// templates, web reference and update configuration.
void NxdFrameCommands::OnUpdateProjectOpen(CCmdUI* ui) { ui->Enable(!IsClosing() && GetCurrentProject()); }

// ---------------------------------------------------------------------------
// The frame as the commands see it

BOOL NxdFrameCommands::IsClosing() { return m_frame->IsClosing(); }
BOOL NxdFrameCommands::IsDesignActive() { return m_frame->IsDesignActive(); }
int NxdFrameCommands::GetDebugState() { return m_frame->GetDebugRunState(); }
INxdDocFrame* NxdFrameCommands::GetActiveChild() { return m_frame->GetEditing().GetActiveChild(); }
// The project is asked of the project bar at each call and not remembered here, so a switch of
// project takes effect at once. Callers must allow for null.
ProjectRecord* NxdFrameCommands::GetCurrentProject() { return m_frame->GetProjectBar().GetCurrentProject(); }

int NxdFrameCommands::CloseProject() { return m_frame->GetProjectBar().CloseProject(); }

// Returns 0 when the frame has no window, when there is no project list or when the name is not in
// it. Otherwise the result is that of the project bar's OpenProject.
int NxdFrameCommands::OpenProjectByName(LPCWSTR name) {
  if (!m_frame->m_hWnd) return 0;
  QzProjectList* list = m_frame->GetBarHost().GetProjectList();
  // A missing list is treated like an unknown name. Index 0 is the first project, so the test
  // below is for a negative number and not for zero.
  int index = list ? list->FindByName(name) : -1;
  if (index < 0) return 0;
  // The trees live in the explorer's pane: its bar is made first.
  if (!m_frame->GetProjectBar().m_hWnd) m_frame->SendMessage(WM_COMMAND, ID_PANE_PROJECT, 0);
  // SendMessage returns after the frame has handled the pane command, so the bar has had its
  // chance to be created before the project is opened in it.
  return m_frame->GetProjectBar().OpenProject(index);
}

// Empties the toolbox before the templates its items were built from are removed, loads the
// project's templates, then builds the toolbox again. The component registry is not reloaded. The
// project must not be null.
void NxdFrameCommands::ReloadComponentTemplates(ProjectRecord* project) {
  m_frame->ClearComponentToolbox();
  m_frame->GetComponentTemplates().RemoveAll();
  m_frame->GetComponentTemplates().LoadProjectTemplates(project->m_strName);
  m_frame->BuildComponentToolbox();
}

// Ask returns the button the user chose; Tell shows the same box and drops the answer.
int NxdFrameCommands::Ask(LPCWSTR text, UINT type) { return m_frame->MessageBox(text, L"Nxd320", type); }
void NxdFrameCommands::Tell(LPCWSTR text, UINT type) { m_frame->MessageBox(text, L"Nxd320", type); }
// The text is passed as an argument and not as the format, so a percent sign in it, as in "50%
// done", is printed as it stands.
void NxdFrameCommands::PrintMessage(LPCWSTR text) { theApp.PrintMessage(L"%s", text); }
