// The main frame's side of the project explorer bar.
#include "NxdFrameBarHost.h"

#include <NxdScmAdapter.h>
#include <ScmHost.h>
#include <qz/QzDataset.h>
#include <mossglen/Helpers.h>
#include <qz/QzFile.h>
#include <qz/QzPlatformUtil.h>

#include "MainFrm.h"
#include "NxdAdaptorScan.h"
#include "NxdApp.h"
#include "NxdDeployLaunch.h"
#include "NxdCompileXmlPathDlg.h"
#include "NxdDlgProjectOpen.h"
#include "NxdFtpDeployDlg.h"
#include "NxdStartXmlCopy.h"
#include "NxdProjectItems.h"
#include "NxdShellDialogsRes.h"
#include "NxdShellServices.h"
#include "NxdSimulatorLaunch.h"
#include "resource.h"
// Form windows.
#include <NxdChildFrm.h>
#include <NxdChildView.h>
#include <NxdFormDoc.h>
#include <NxdGlobalDoc.h>
#include <NxdFormWindowHost.h>
#include <NxdScriptDoc.h>  // script windows
#include <NxdSvcParamDlg.h>

// Links the project explorer bar to the main frame and the application: questions from the bar are
// answered from theApp's options and folders, and its requests go on to the frame's document
// windows, debug control and project bar. Menu commands come in through this map, and OnCmdMsg
// hands tree commands without an entry here to the bar. The project list and the source-control
// client are made on first use and then kept. Document windows call back through g_formHost, which
// is set before a window opens. A check-out on edit and ReloadTreeItem share m_pEditCheckOut and
// m_bEditReloadWanted, which hold a meaning just while that command runs.
BEGIN_MESSAGE_MAP(NxdFrameBarHost, CCmdTarget)
  ON_COMMAND(ID_OPEN_PROJECT, &NxdFrameBarHost::OnOpenProject)
  ON_UPDATE_COMMAND_UI(ID_OPEN_PROJECT, &NxdFrameBarHost::OnUpdateAlways)
  ON_COMMAND(ID_CLOSE_PROJECT, &NxdFrameBarHost::OnCloseProject)
  ON_UPDATE_COMMAND_UI(ID_CLOSE_PROJECT, &NxdFrameBarHost::OnUpdateCloseProject)
  // Image resources, refresh, source control, deploy, moving files.
  ON_COMMAND(ID_NXD_REFRESH, &NxdFrameBarHost::OnRefresh)
  ON_COMMAND(ID_NXD_DEPLOY, &NxdFrameBarHost::OnDeploy)
  ON_COMMAND(ID_LAUNCH_DEPLOY, &NxdFrameBarHost::OnLaunchDeploy)
  ON_COMMAND(ID_SAVE_COMPILED_XML, &NxdFrameBarHost::OnSaveCompiledXml)
  ON_UPDATE_COMMAND_UI(ID_SAVE_COMPILED_XML, &NxdFrameBarHost::OnUpdateLaunchDeploy)
  ON_UPDATE_COMMAND_UI(ID_LAUNCH_DEPLOY, &NxdFrameBarHost::OnUpdateLaunchDeploy)
  ON_UPDATE_COMMAND_UI(ID_NXD_DEPLOY, &NxdFrameBarHost::OnUpdateDeploy)
  // The explorer's tree commands (the others reach the bar through OnCmdMsg).
  ON_COMMAND(ID_NXD_COLLAPSE_ALL, &NxdFrameBarHost::OnCollapseAll)
  ON_COMMAND(ID_NXD_EXPAND_ALL, &NxdFrameBarHost::OnExpandAll)
  ON_UPDATE_COMMAND_UI(ID_NXD_COLLAPSE_ALL, &NxdFrameBarHost::OnUpdateTreeExpand)
  ON_UPDATE_COMMAND_UI(ID_NXD_EXPAND_ALL, &NxdFrameBarHost::OnUpdateTreeExpand)
END_MESSAGE_MAP()

NxdFrameBarHost::NxdFrameBarHost(CMainFrame* frame) : m_pFrame(frame) {}

// The project's own protocol objects are released before the general ones. The source-control
// client exists only if ScmClient was called, and deleting a null pointer does nothing.
NxdFrameBarHost::~NxdFrameBarHost() {
  m_projectProtocols.Clear();
  m_protocols.Clear();
  delete m_pScm;
}

QzProjectList* NxdFrameBarHost::GetProjectList() {
  // The flag is set before the read, so a folder that yields nothing is not searched again at the
  // next call. The returned pointer is to a member, so the caller must not delete it and it lasts
  // as long as this host.
  if (!m_bProjectsRead) {
    m_bProjectsRead = TRUE;
    m_projects.LoadFromProgramFolder();
  }
  return &m_projects;
}

// The text goes in as the argument of a "%s" format. Passed as the format itself, a percent sign
// in a file name or a server's answer would be taken for a placeholder.
void NxdFrameBarHost::PrintMessage(LPCWSTR text) { theApp.PrintMessage(L"%s", text); }

void NxdFrameBarHost::FileRenamed(LPCWSTR oldPath, LPCWSTR newPath) { theApp.RenameRecentFile(oldPath, newPath); }

void NxdFrameBarHost::SetStatusText(LPCWSTR text) { theApp.SetStatusText(0, L"%s", text); }

int NxdFrameBarHost::AskUser(LPCWSTR text, UINT type) {
  // Before the frame has a window its handle is null, and the message box is then shown without an
  // owner instead of failing.
  HWND owner = m_pFrame && m_pFrame->m_hWnd ? m_pFrame->m_hWnd : nullptr;
  return ::MessageBoxW(owner, text, L"Nxd320", type);
}

BOOL NxdFrameBarHost::IsUseScm() { return theApp.m_options.useScm != 0; }
BOOL NxdFrameBarHost::IsCheckInOnClose() { return theApp.m_options.checkInClose != 0; }
BOOL NxdFrameBarHost::IsCheckStatus() { return theApp.m_options.checkStatus != 0; }
BOOL NxdFrameBarHost::IsCheckExpand() { return theApp.m_options.checkExpand != 0; }
CString NxdFrameBarHost::GetScmType() { return theApp.m_options.scmType.c_str(); }

// The client of the configured source-control type's adaptor, which the
// start-up scan found; it is loaded by full path from the program folder
// when first needed.
CNxdScmAdapter& NxdFrameBarHost::ScmClient() {
  // The settings are taken from the options once, when the client is made. A later call returns
  // the same client without reading the options again, so a changed source-control type does not
  // reach it from here.
  if (!m_pScm) {
    m_pScm = new CNxdScmAdapter(nullptr);
    NxdScmSettings settings;
    settings.type = GetScmType();
    settings.useCq = theApp.m_options.useCq;
    settings.onlyUser = theApp.m_options.onlyUser;
    settings.moduleFolder = theApp.m_programFolder.c_str();
    settings.moduleFile = ScmAdaptorsAtStart().configuredModule.c_str();
    m_pScm->SetSettings(settings);
  }
  return *m_pScm;
}

CNxdScmAdp* NxdFrameBarHost::GetScmAdaptor() {
  if (!IsUseScm()) return nullptr;
  CNxdScmAdapter& client = ScmClient();
  // Loading is tried once for the life of the host: after a failure later calls just return what
  // Adaptor gives, without another attempt. The useScm option is tested before that at each call,
  // so switching it off hides an adaptor that is already loaded.
  if (!m_bScmTried) {
    m_bScmTried = TRUE;
    if (!client.Settings().moduleFile.IsEmpty()) client.Load();
  }
  return client.Adaptor();
}

CString NxdFrameBarHost::GetCacheFolder() { return theApp.m_cacheFolder.c_str(); }
CString NxdFrameBarHost::GetScriptFolder() { return theApp.m_scriptFolder.c_str(); }
CString NxdFrameBarHost::GetComponentFolder() { return theApp.m_componentFolder.c_str(); }
void NxdFrameBarHost::SetProjectComponentFolder(LPCWSTR folder) { theApp.m_projectComponentFolder = folder; }

// Changes the option in memory only and ignores the path. ProjectOpened sets the same option and
// also writes the options out.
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
  // Both protocol sets are rebuilt from nothing, so entries of the project opened before do not
  // survive. A null record is allowed: the general modules are then looked up without a Start XML,
  // and the project's own set stays empty.
  m_protocols.Clear();
  // A component folder set by the project takes the place of the application's one; the two are
  // not searched together. SetProjectComponentFolder must therefore have run before this method.
  std::wstring components = theApp.m_projectComponentFolder.empty() ? theApp.m_componentFolder
                                                                    : theApp.m_projectComponentFolder;
  for (const NxdProtocolModuleFile& m :
       ProjectProtocolModules(record ? record->GetStartXml() : nullptr, theApp.m_programFolder, components))
    m_protocols.LoadProtocolModule(m.folder, m.file);
  m_projectProtocols.Clear();
  const Qz_XmlDOM* start = record ? record->GetStartXml() : nullptr;
  // The project's own protocols are read from the "Protocols" element below "ConnectGroup". If
  // either element is absent, or ConnectGroup has no children, nothing is loaded and
  // FindProtocolAdaptor has just the general modules to look in.
  const Qz_DOMElement* connect = start ? start->FindTagRecurs(L"ConnectGroup") : nullptr;
  const Qz_DOMElement* protocols =
      connect && connect->GetChildElementCount() > 0 ? connect->GetChildElement(L"Protocols") : nullptr;
  if (protocols) m_projectProtocols.Load(protocols, components.c_str(), nullptr);
}

Qz_ExprObject* NxdFrameBarHost::FindProtocolAdaptor(ProjectRecord* record, LPCWSTR scheme) {
  // The general lookup of the base class goes first, so a project cannot replace a scheme that is
  // already known there. The object returned from the project's set belongs to that set, which
  // LoadProtocolModules clears: look the scheme up again after a reload.
  if (Qz_ExprObject* global = INxdBarHost::FindProtocolAdaptor(record, scheme)) return global;
  const Qz_ProtocolAdpWrapMng::Entry* entry = scheme ? m_projectProtocols.GetItem(scheme) : nullptr;
  return entry ? entry->object : nullptr;
}

void NxdFrameBarHost::ProjectOpened(ProjectRecord* record) {
  // The options are written at once, so the name of the last project is kept even if the program
  // does not end normally.
  theApp.m_options.lastproject = (LPCWSTR)record->m_strName;
  theApp.SaveOptions();
  if (m_pFrame) {
    // The frame learns the project's name and path before the pane command is sent. SendMessage
    // returns after the command has been handled, so the pane has had its turn when this method
    // ends.
    m_pFrame->SetCurrentProject((LPCWSTR)record->m_strName, (LPCWSTR)record->m_strStartXml);
    m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_PANE_PROJECT, 1), 0);
  }
}

void NxdFrameBarHost::ProjectClosed() {
  if (m_pFrame) m_pFrame->SetCurrentProject(L"", L"");
}

BOOL NxdFrameBarHost::CloseAllDocuments() {
  // Without a frame the answer is FALSE, which a caller must read as "not closed" and not as
  // "nothing was open".
  return m_pFrame && m_pFrame->GetEditing().Windows().CloseAllDocuments();
}

void NxdFrameBarHost::ClearActiveFormFrame() {
  if (m_pFrame) m_pFrame->GetEditing().Targets().SetActiveFormFrame(nullptr, nullptr);
}

BOOL NxdFrameBarHost::IsDebugging() { return m_pFrame && m_pFrame->GetDebug().IsDebugging(); }

void NxdFrameBarHost::EndDebug() {
  if (m_pFrame) m_pFrame->EndDebug();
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

// The application's web-service list ("nxd_web_svc.xml", read at start-up).
const Qz_XmlDOM* NxdFrameBarHost::GetWebServiceList() { return &theApp.m_webServices.m_document; }

// ---------------------------------------------------------------------------
// Service calls

CString NxdFrameBarHost::GetServiceAdaptorModule(LPCWSTR name) {
  // Names are compared without regard to case and the first match is taken. A null or unknown name
  // gives an empty string, so the caller has to test for that before it loads a module.
  for (const auto& adaptor : theApp.m_options.adaptors)
    if (name && _wcsicmp(adaptor.first.c_str(), name) == 0) return adaptor.second.c_str();
  return CString();
}

CString NxdFrameBarHost::GetServiceAdaptorFolder() { return NxdWithBackslash(theApp.m_programFolder.c_str()); }

// "Execute Business Service" on the service's layout: its input variables
// and datasets, as the user left them, are added to the request. A local
// database's service has its statement for a description: it is shown, and
// the variables to send are typed as "name=value" pairs.
int NxdFrameBarHost::RunServiceParamDialog(CWnd* parent, LPCWSTR description, BOOL isLayout, Qz_VariableList& vars,
                                           Qz_DatasetList& datasets) {
  if (!isLayout) {
    // The typed pairs are parsed into vars after the dialog is accepted. On cancel, here and in
    // the layout branch below, vars and datasets are left as the caller passed them.
    CString pairs;
    if (CBarProject::RunServiceTextDialog(parent, L"Execute Business Service", description ? description : L"",
                                          L"Variables (name=value ...):", L"Execute", pairs) != IDOK)
      return IDCANCEL;
    vars.SetStr(pairs);
    return IDOK;
  }
  CDlgSvcParam dialog(parent);
  dialog.SetLayout(description, GetShellServices()->GetDefaultCodePage());
  dialog.SetStartFolder(theApp.m_programFolder.c_str());
  if (dialog.DoModal() != IDOK) return IDCANCEL;
  // The lists belong to the dialog object, so they are carried over before it goes out of scope.
  // Variables are added under their own names and keep what vars already held as the start of the
  // request.
  const Qz_VariableList& chosen = dialog.GetVariables();
  for (int i = 0; i < chosen.Count(); ++i) vars.Add(chosen.Id(i).GetString(), chosen.GetSafeItem(i));
  const Qz_DatasetList& sets = dialog.GetDatasets();
  for (int i = 0; i < sets.Count(); ++i) datasets.AddDataset(*sets.GetItem(i));
  return IDOK;
}

int NxdFrameBarHost::RunServiceFilterDialog(CWnd* parent, CString& filter) {
  return CBarProject::RunServiceTextDialog(parent, L"Enter Name Filter", nullptr, L"Name filter:", L"OK", filter);
}

// --- project commands ---
BOOL NxdFrameBarHost::ReloadProject(ProjectRecord* record) { return m_pFrame && m_pFrame->ReloadProject(record); }

void NxdFrameBarHost::OnOpenProject() {
  CDlgProjectOpen dialog(*GetProjectList(), m_pFrame);
  // OK can be pressed with no project chosen, which shows as a negative index. The frame is tested
  // here as well, because the lines below use it without a further check.
  if (dialog.DoModal() != IDOK || dialog.GetChosen() < 0 || !m_pFrame) return;
  // The trees live in the explorer's pane: it is shown (and its bar made) first.
  if (!m_pFrame->GetProjectBar().m_hWnd) m_pFrame->SendMessage(WM_COMMAND, ID_PANE_PROJECT, 0);
  m_pFrame->GetProjectBar().OpenProject(dialog.GetChosen());
}

void NxdFrameBarHost::OnCloseProject() {
  if (m_pFrame) m_pFrame->GetProjectBar().CloseProject();
}

void NxdFrameBarHost::OnUpdateCloseProject(CCmdUI* ui) {
  ui->Enable(m_pFrame && m_pFrame->GetProjectBar().GetCurrentProject() != nullptr);
}

void NxdFrameBarHost::OnUpdateAlways(CCmdUI* ui) { ui->Enable(TRUE); }

// ----- image resources, refresh, source control, deploy, moving files -----

BOOL NxdFrameBarHost::ChooseOpenFile(LPCWSTR title, LPCWSTR filter, LPCWSTR folder, CString& path) {
  // The path is used both ways: on entry it is the file the dialog starts with, and on return the
  // chosen one. It is written only after the user has accepted, so a cancelled dialog leaves the
  // caller's value alone.
  Qz_WString chosen((LPCWSTR)path);
  if (!GetFilePath(title, filter, folder, chosen, 1, 0)) return FALSE;
  path = chosen.GetString();
  return TRUE;
}

// The upload of a tree item (Deploy): the explorer has saved its open
// documents; the item's files go to the servers ticked in "Ftp Upload".
void NxdFrameBarHost::DeployItem(CNxdTreeView* tree, HTREEITEM item, LPCWSTR text, BOOL) {
  RunFtpUpload(tree, item, text, FALSE);
}

namespace {

// What the collection of an upload's files asks of the client: the project.
class UploadFilesHost : public INxdScmClientHost {
 public:
  explicit UploadFilesHost(ProjectRecord* project) : m_project(project) {}
  void PrintScmMessage(LPCWSTR) override {}
  ProjectRecord* GetScmProject() override { return m_project; }
  void ReloadTreeItem(CNxdTreeView*, HTREEITEM, int) override {}

 private:
  ProjectRecord* m_project;
};

class UploadOutput : public INxdUploadSink {
 public:
  void PrintUploadMessage(LPCWSTR text) override { theApp.PrintMessage(L"%s", text); }
};

// A folder, a missing file and an empty path all give FALSE. The empty path is sorted out first so
// that it is not handed to the system call.
BOOL IsPlainFile(const CString& path) {
  DWORD a = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// TRUE means the system says that the file or its folder does not exist. Other failures, such as
// denied access or a disk that is not ready, give FALSE, because they do not show that the file is
// gone. The error code has to be read straight after the attribute call, before another call can
// overwrite it.
BOOL IsMissing(const CString& path) {
  if (path.IsEmpty() || ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) return FALSE;
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

// The files of an upload: the whole project (its Start XML, every
// application group's forms, scripts, files and images, the Global images
// and domain information) or one tree item; each goes to the folder below
// the server's folder that it has below the project's folder.
int NxdFrameBarHost::RunFtpUpload(CNxdTreeView* tree, HTREEITEM item, LPCWSTR text, BOOL wholeProject) {
  if (!m_pFrame) return IDCANCEL;
  CBarProject& bar = m_pFrame->GetProjectBar();
  ProjectRecord* record = bar.GetCurrentProject();
  if (!record) return IDCANCEL;
  CString projectFolder = record->m_strStartXml;
  // The folder keeps its last backslash: "C:\Work\Shop\start.xml" becomes "C:\Work\Shop\". For a
  // path without a backslash ReverseFind gives -1, the length becomes 0 and the folder is empty.
  projectFolder = projectFolder.Left(projectFolder.ReverseFind(L'\\') + 1);
  UploadFilesHost host(record);
  CNxdScmAdapter collector(&host);
  std::vector<NxdUploadEntry> files;
  CString startXmlCopy;
  // The Start XML goes as its copy with relative folders (the project holds the file).
  auto addStartXmlCopy = [&]() -> BOOL {
    // A filled startXmlCopy marks the copy as made, so repeated calls add it once. A project with
    // no Start XML in memory also counts as success: the upload then goes on without that file.
    if (!startXmlCopy.IsEmpty() || !record->GetStartXml()) return TRUE;
    CString error;
    startXmlCopy = NxdWriteStartXmlCopy(*record->GetStartXml(), record->m_strStartXml, &error);
    if (startXmlCopy.IsEmpty()) {
      theApp.PrintMessage(L"Ftp Upload: %s.", (LPCWSTR)error);
      return FALSE;
    }
    NxdUploadEntry copy;
    copy.local = startXmlCopy;
    copy.role = kUploadRoleStartXml;
    // The copy on disk has a name of its own, so the server's name is taken from the project's
    // real path. Without this the file would arrive under the name of the copy.
    copy.remoteName = record->m_strStartXml.Mid(record->m_strStartXml.ReverseFind(L'\\') + 1);
    copy.displayName = copy.remoteName;
    // Inserted at the front, so the Start XML is the first row of the upload even when other files
    // were gathered before it.
    files.insert(files.begin(), copy);
    return TRUE;
  };
  // listed: the file of a tree item itself; one that is gone since the
  // tree was filled stays in the upload, whose row fails naming it.
  auto add = [&](const CString& path, LPCWSTR group, int role, bool listed = false) {
    // The original Start XML is never put in the list: wherever an item leads to it, the copy goes
    // instead. A failure has already been printed by then, and the other files are still gathered.
    if (path.CompareNoCase(record->m_strStartXml) == 0) {
      addStartXmlCopy();
      return;
    }
    if (!IsPlainFile(path) && !(listed && IsMissing(path))) return;
    // The same file can be reached twice, for example a form's script from CollectFiles and again
    // from addFormScript. The first entry stays with its group and role, and the later one is
    // dropped. Paths are compared without regard to case, as Windows does.
    for (const NxdUploadEntry& e : files)
      if (e.local.CompareNoCase(path) == 0) return;
    NxdUploadEntry entry = NxdUploadEntryFor(projectFolder, path, group);
    entry.role = role;
    entry.group = group;
    files.push_back(entry);
  };
  // What a file of an item is to the corrections: a form's script file goes
  // to its group's script folder, the other files of a group to its base
  // folder, the images to the resource folders, the domain information to its own.
  auto roleOf = [&](CNxdTreeView* t, HTREEITEM i, const CString& path) {
    // The tests run from the special kinds to the general ones, and their order matters: domain
    // and image items are settled first, then whatever is outside the applications tree gets no
    // role. The casts to int are needed because a lambda with a deduced return type must return
    // the same type everywhere.
    int kind = CNxdScmAdapter::BaseKind(t->GetItemKind(i));
    if (kind == kScmKindDomain) return (int)kUploadRoleDomain;
    if (kind == kScmKindImages) return (int)(t == bar.GetApplicationsTree() ? kUploadRoleResource : kUploadRoleGlobalResource);
    if (t != bar.GetApplicationsTree()) return (int)kUploadRoleNone;
    BOOL form = kind == kScmKindForm || kind == kScmKindForm2;
    // Just the last three characters are compared, without case, so "Order.JS" of a form gets the
    // script role while another file of the same form gets the base role.
    return (int)(form && path.Right(3).CompareNoCase(L".js") == 0 ? kUploadRoleScript : kUploadRoleBase);
  };
  // A form's script file, found without opening the form.
  auto addFormScript = [&](CNxdTreeView* t, HTREEITEM i, LPCWSTR group) {
    int kind = CNxdScmAdapter::BaseKind(t->GetItemKind(i));
    if (kind != kScmKindForm && kind != kScmKindForm2) return;
    if (auto* form = static_cast<ProjectFormItem*>(t->GetItemObject(i))) add(form->PeekScriptPath(), group, kUploadRoleScript);
  };
  auto addItem = [&](CNxdTreeView* t, HTREEITEM i, LPCWSTR group) {
    CStringArray paths;
    collector.CollectFiles(t, i, FALSE, paths);
    const int kind = CNxdScmAdapter::BaseKind(t->GetItemKind(i));
    // Only the first collected path of a form, script or file item in the applications tree is
    // treated as the item itself. That one may be missing on disk and still get a row; further
    // paths that do not exist are left out.
    const bool ownFile = t == bar.GetApplicationsTree() && (kind == kScmKindForm || kind == kScmKindForm2 ||
                                                           kind == kScmKindScript || kind == kScmKindFile);
    for (INT_PTR n = 0; n < paths.GetSize(); ++n) add(paths[n], group, roleOf(t, i, paths[n]), ownFile && n == 0);
    addFormScript(t, i, group);
  };
  CNxdTreeView* apps = bar.GetApplicationsTree();
  auto addGroup = [&](HTREEITEM group) {
    // A group not opened yet gets its items (without reading the forms).
    if (!apps->GetChildItem(group) || apps->GetItemText(apps->GetChildItem(group)).IsEmpty())
      bar.LoadAppGroupItems(group, FALSE, FALSE);
    // The name is read after the group has been filled. It is used both as the group of each entry
    // and, through NxdUploadEntryFor, to work out where the file goes.
    CString name = apps->GetItemText(group);
    for (HTREEITEM c = apps->GetChildItem(group); c; c = apps->GetSiblingItem(c, FALSE)) {
      int kind = CNxdScmAdapter::BaseKind(apps->GetItemKind(c));
      if (kind == kScmKindImages) add(collector.GetItemFolder(apps, c), name, kUploadRoleResource);
      else if (kind == kScmKindForm || kind == kScmKindForm2 || kind == kScmKindScript || kind == kScmKindFile)
        addItem(apps, c, name);
    }
  };
  if (wholeProject) {
    // The open documents are written first: the files sent are what the user sees.
    if (!m_pFrame->GetEditing().Windows().SaveAll()) {
      theApp.PrintMessage(L"Ftp Upload: a changed document could not be saved; nothing was sent.");
      return IDCANCEL;
    }
    // The copy is made before the trees are walked, because add ignores a failure to make it. Here
    // the failure ends a whole-project upload before the dialog is shown.
    if (!addStartXmlCopy()) return IDCANCEL;
    if (apps)
      for (HTREEITEM g = apps->GetRootItem(); g; g = apps->GetSiblingItem(g, FALSE))
        if (apps->GetItemKind(g) == kScmKindGroup) addGroup(g);
    if (CNxdTreeView* global = bar.GetGlobalTree())
      for (int kind : {kScmKindImages, kScmKindDomain})
        if (HTREEITEM i = global->FindItemByKindAndValue(kind, -1)) addItem(global, i, L"Global");
  } else if (tree && item) {
    if (tree == apps && tree->GetItemKind(item) == kScmKindGroup) {
      addGroup(item);
    } else {
      // In the applications tree the parent of the item is taken as its group and gives the name.
      // Items of another tree are entered under "Global", and an application item without a parent
      // gets an empty name.
      HTREEITEM group = tree == apps ? tree->GetParentItem(item) : nullptr;
      CString name = group ? tree->GetItemText(group) : CString(tree == apps ? L"" : L"Global");
      addItem(tree, item, name);
      if (CNxdScmAdapter::BaseKind(tree->GetItemKind(item)) == kScmKindImages && tree == apps)
        add(collector.GetItemFolder(tree, item), name, kUploadRoleResource);
    }
  }
  if (files.empty()) {
    if (!startXmlCopy.IsEmpty()) ::DeleteFileW(startXmlCopy);
    theApp.PrintMessage(L"Ftp Upload: \"%s\" has no file to upload.", text);
    return IDCANCEL;
  }
  UploadOutput output;
  INT_PTR answer;
  {
    // The list is moved into the dialog, so files must not be used after this line. The
    // surrounding braces end the dialog's life before the copy of the Start XML is deleted.
    CDlgFtpDeploy dialog(theApp.m_programFolder.c_str(), text, std::move(files), &output, m_pFrame);
    dialog.SetProject(record->m_strName, record->m_strStartXml, wholeProject);
    answer = dialog.DoModal();
  }
  // The copy is needed as long as the dialog can send it, so it is deleted after DoModal has
  // returned, whatever the answer was.
  if (!startXmlCopy.IsEmpty()) ::DeleteFileW(startXmlCopy);
  return (int)answer;
}

// ----- Save the Project as Compiled XML -----

void NxdFrameBarHost::OnSaveCompiledXml() { SaveCompiledProject(); }

namespace {

const wchar_t kCompiledTitle[] = L"Save all contents of the Project as Compiled XML";

// Looks at direct children only, without regard to case, and returns the first match. A null
// element gives null, and AttrOf gives an empty string for null, so the two can be nested:
// AttrOf(ChildOf(e, L"Script"), L"Baseurl") is simply empty when there is no Script element.
Qz_DOMElement* ChildOf(const Qz_DOMElement* e, LPCWSTR tag) {
  for (int i = 0; e && i < e->GetChildElementCount(); ++i) {
    Qz_DOMElement* c = e->GetChildElement(i);
    if (c && c->GetTag().CompareNoCase(tag) == 0) return c;
  }
  return nullptr;
}

CString AttrOf(const Qz_DOMElement* e, LPCWSTR name) {
  return e ? CString(e->GetAttrStr(name).GetString()) : CString();
}

}  // namespace

// Works in three stages: choose a folder and save the open documents, describe the project as
// groups and items from the tree and the Start XML, then let the user adjust the targets and
// write. Up to the writer's Save nothing goes into the target folder, so each earlier return
// leaves it as it was.
void NxdFrameBarHost::SaveCompiledProject() {
  if (!m_pFrame) return;
  CBarProject& bar = m_pFrame->GetProjectBar();
  ProjectRecord* record = bar.GetCurrentProject();
  if (!record || !record->GetStartXml()) return;
  CString projectFolder = record->m_strStartXml.Left(record->m_strStartXml.ReverseFind(L'\\') + 1);
  CString target = projectFolder;
  for (;;) {
    if (!GetFolder(m_pFrame->m_hWnd, kCompiledTitle, target)) return;
    // The backslash is added before the comparison because projectFolder ends in one.
    // "C:\Work\Shop" becomes "C:\Work\Shop\" and is recognised as the project's own folder, which
    // is refused. A folder below it is a different path and is accepted.
    if (!target.IsEmpty() && target.Right(1) != L"\\") target += L"\\";
    if (target.CompareNoCase(projectFolder) != 0) break;
    ::MessageBoxW(m_pFrame->m_hWnd, L"Select a different one from the working directory of project!",
                  theApp.m_pszAppName, MB_OK | MB_ICONWARNING);
  }
  // What is compiled is what the user sees: the open documents are written first.
  if (!m_pFrame->GetEditing().Windows().SaveAll()) {
    theApp.PrintMessage(L"%s: a changed document could not be saved; nothing was written.", kCompiledTitle);
    return;
  }
  NxdCompileProject project;
  project.startXmlPath = record->m_strStartXml;
  project.codePage = record->GetCodePage();
  // The description gets its own Start XML. The groups pointer below points into that one and not
  // into the record's, so project.startXml must not be replaced while the loop over the groups is
  // running.
  project.startXml = *record->GetStartXml();
  const Qz_DOMElement* groups = ChildOf(project.startXml.FindTagRecurs(L"ConnectGroup"), L"AppGroups");
  CNxdTreeView* apps = bar.GetApplicationsTree();
  UploadFilesHost host(record);
  CNxdScmAdapter collector(&host);
  for (HTREEITEM g = apps ? apps->GetRootItem() : nullptr; g; g = apps->GetSiblingItem(g, FALSE)) {
    if (apps->GetItemKind(g) != kScmKindGroup) continue;
    // A group that was not opened yet has no child, or one child with an empty text as a
    // placeholder. Its items are loaded first, or the group would be compiled as if it were empty.
    if (!apps->GetChildItem(g) || apps->GetItemText(apps->GetChildItem(g)).IsEmpty())
      bar.LoadAppGroupItems(g, FALSE, FALSE);
    NxdCompileGroup group;
    group.name = apps->GetItemText(g);
    // The tree's group is matched to its AppGroup element by the Prefix attribute, without regard
    // to case. The loop does not stop at a match, so with two equal prefixes the values of the
    // later one stay. With no match the type and the addresses keep their initial values.
    for (int i = 0; groups && i < groups->GetChildElementCount(); ++i) {
      const Qz_DOMElement* e = groups->GetChildElement(i);
      if (!e || e->GetTag().CompareNoCase(L"AppGroup") != 0 || AttrOf(e, L"Prefix").CompareNoCase(group.name) != 0)
        continue;
      group.type = AttrOf(e, L"Type");
      group.baseUrl = AttrOf(ChildOf(e, L"Script"), L"Baseurl");
      group.scriptUrl = AttrOf(ChildOf(e, L"Script"), L"ScriptUrl");
      group.resourceUrl = AttrOf(ChildOf(e, L"Resource"), L"Url");
    }
    for (HTREEITEM c = apps->GetChildItem(g); c; c = apps->GetSiblingItem(c, FALSE)) {
      NxdCompileItem item;
      item.kind = CNxdScmAdapter::BaseKind(apps->GetItemKind(c));
      if (item.kind == kScmKindForm || item.kind == kScmKindForm2) {
        auto* form = static_cast<ProjectFormItem*>(apps->GetItemObject(c));
        if (!form) continue;
        item.path = form->m_strPath;
        item.scriptPath = form->PeekScriptPath();
        // A form with a script file of its own is passed on as kind Form2, whatever kind the tree
        // shows. PeekScriptPath gives the path without opening the form.
        if (!item.scriptPath.IsEmpty()) item.kind = kScmKindForm2;
      } else if (item.kind == kScmKindScript) {
        CStringArray paths;
        collector.CollectFiles(apps, c, FALSE, paths);
        if (!paths.GetSize()) continue;
        // A script item stands for one file, the first that was collected, and an item without one
        // is skipped. Image items pass the test below and are added with their kind alone, without
        // a path.
        item.path = paths[0];
      } else if (item.kind != kScmKindImages) {
        continue;
      }
      group.items.push_back(item);
    }
    project.groups.push_back(group);
  }
  NxdCorrectedUrls targets, addresses;
  NxdBuildCompileTargets(project, target, targets, addresses);
  CDlgCompileXmlPath dialog(project, targets, target, m_pFrame);
  // After OK the writer is given the dialog's own targets, addresses and extra files, because the
  // user may have changed them there. The lists built above are just the starting point.
  if (dialog.DoModal() != IDOK) return;
  NxdCompiledProjectWriter writer([](LPCWSTR line) { theApp.PrintMessage(L"%s", line); });
  // The success message depends on the result of Save. When it fails the method ends here without
  // a box, and what there is to see is the lines the writer sent to the output through its
  // callback.
  if (!writer.Save(project, target, dialog.Targets(), dialog.Addresses(), dialog.AdditionalFiles())) return;
  ::MessageBoxW(m_pFrame->m_hWnd, L"The project has been saved successfully", theApp.m_pszAppName,
                MB_OK | MB_ICONINFORMATION);
}

// Launch VqDeploy: the deployment tool gets the open project.
void NxdFrameBarHost::OnLaunchDeploy() { LaunchDeployTool(); }

// Serves two commands in the message map, the deployment tool and saving as compiled XML, since
// both work on the open project.
void NxdFrameBarHost::OnUpdateLaunchDeploy(CCmdUI* ui) {
  ui->Enable(m_pFrame && m_pFrame->GetProjectBar().GetCurrentProject() != nullptr);
}

void NxdFrameBarHost::LaunchDeployTool() {
  // A null frame gives a null record, so past the next check the frame is known to exist and its
  // handle can be used as the owner of the message box.
  ProjectRecord* record = m_pFrame ? m_pFrame->GetProjectBar().GetCurrentProject() : nullptr;
  if (!record) return;
  NxdDeployLaunch launch;
  launch.programFolder = theApp.m_programFolder.c_str();
  launch.startXml = record->m_strStartXml;
  CString error;
  if (NxdLaunchDeployTool(launch, &error)) return;
  theApp.PrintMessage(L"Execute VqDeploy: Fail - %s.", (LPCWSTR)error);
  ::MessageBoxW(m_pFrame->m_hWnd, error, L"Nxd320 Unicode", MB_OK);
}

void NxdFrameBarHost::RemoveItemFromScm(int deleteToo) {
  if (m_pFrame) m_pFrame->GetProjectBar().RemoveSelectedFromScm(deleteToo);
}

BOOL NxdFrameBarHost::IsAddFileInsert() { return theApp.m_options.addFileInsert != 0; }
int NxdFrameBarHost::GetScmUseCq() { return theApp.m_options.useCq; }
int NxdFrameBarHost::GetScmOnlyUser() { return theApp.m_options.onlyUser; }

INxdDocFrame* NxdFrameBarHost::FindEditor(HWND window, LPCWSTR path) {
  if (!m_pFrame) return nullptr;
  NxdDocumentWindows& windows = m_pFrame->GetEditing().Windows();
  // The window handle is tried first and the path second. Forms are looked up by the handle stored
  // in their record and scripts by their path. A form passes no path, so a stored handle whose
  // window has been closed gives null and the form counts as not open.
  if (window)
    for (INxdDocFrame* frame : windows.OpenFrames())
      if (frame && frame->GetHwnd() == window) return frame;
  return path && *path ? windows.FindOpenFrame(path) : nullptr;
}

// TRUE means the caller may go on: the form is not open, or its window agreed to close after
// whatever QueryClose asked. Nothing is closed here; CloseForm does that.
BOOL NxdFrameBarHost::QuerySaveForm(ProjectFormItem* record) {
  INxdDocFrame* frame = record ? FindEditor(record->m_hOpenFrame, nullptr) : nullptr;
  return !frame || frame->QueryClose() != 0;
}

void NxdFrameBarHost::CloseForm(ProjectFormItem* record) {
  // Destroy is called without asking about unsaved edits. Call QuerySaveForm first and close only
  // if it returned TRUE. CloseScript and QuerySaveScript form the same pair.
  if (INxdDocFrame* frame = record ? FindEditor(record->m_hOpenFrame, nullptr) : nullptr) frame->Destroy();
}

BOOL NxdFrameBarHost::IsScriptOpen(ProjectScriptItem* record) {
  return record && FindEditor(nullptr, record->m_strPath) != nullptr;
}

BOOL NxdFrameBarHost::QuerySaveScript(ProjectScriptItem* record) {
  INxdDocFrame* frame = record ? FindEditor(nullptr, record->m_strPath) : nullptr;
  return !frame || frame->QueryClose() != 0;
}

void NxdFrameBarHost::CloseScript(ProjectScriptItem* record) {
  if (INxdDocFrame* frame = record ? FindEditor(nullptr, record->m_strPath) : nullptr) frame->Destroy();
}

BOOL NxdFrameBarHost::SaveScript(ProjectScriptItem* record) {
  INxdDocFrame* frame = record ? FindEditor(nullptr, record->m_strPath) : nullptr;
  INxdDocView* view = frame ? frame->GetView() : nullptr;
  // Saves without a question, unlike QuerySaveScript. A script that is not open or not modified
  // counts as saved, so FALSE means that a needed save failed.
  return !view || !view->IsModified() || view->Save();
}

BOOL NxdFrameBarHost::SaveTreeItemDocuments(CNxdTreeView* tree, HTREEITEM item) {
  if (!tree || !item) return TRUE;
  BOOL saved = TRUE;
  switch (tree->GetItemKind(item)) {
    case kTreeKindGroup:
      // A group asks about its items one after another and stops at the first refusal, so the user
      // is not questioned about the rest after cancelling.
      for (HTREEITEM c = tree->GetChildItem(item); c && saved; c = tree->GetSiblingItem(c, FALSE))
        saved = SaveTreeItemDocuments(tree, c);
      return saved;
    case kTreeKindForm:
    case kTreeKindForm2:
      saved = QuerySaveForm(static_cast<ProjectFormItem*>(tree->GetItemObject(item)));
      break;
    case kTreeKindScript:
      saved = QuerySaveScript(static_cast<ProjectScriptItem*>(tree->GetItemObject(item)));
      break;
    default:
      // An item of the Global tree has no document of its own: the Global windows hold the whole
      // content, so each open one is asked. Other kinds of the applications tree have nothing to
      // save and give TRUE.
      if (tree->GetTreeType() == kTreeGlobal && m_pFrame)
        for (INxdDocFrame* frame : m_pFrame->GetEditing().Windows().OpenFrames())
          if (frame && frame->GetView() && frame->GetView()->GetDocKind() == kDocGlobal && !frame->QueryClose())
            saved = FALSE;
  }
  // After a refusal drawing is switched on again, so a caller that had turned it off can simply
  // give up. A refused group returns above, but the call for its child has already come through
  // here.
  if (!saved) tree->SetRedraw(TRUE);
  return saved;
}

namespace {
const LPCWSTR kFileChanged = L"The file has been changed. Would you like to load it again?";
const LPCWSTR kReloadGlobal = L"You must reload the project in order to refresh Global Dataset";
}  // namespace

void NxdFrameBarHost::ReloadTreeItem(CNxdTreeView* tree, HTREEITEM item, int mode) {
  if (!tree || !item || !m_pFrame) return;
  CBarProject& bar = m_pFrame->GetProjectBar();
  // Under CVS files are never locked: no window becomes read-only.
  const BOOL cvs = GetScmType().CompareNoCase(L"CVS") == 0;
  // A window becomes editable only after a check-out; the other modes make it read-only, except
  // under CVS. The forms and scripts below get this state even when the user declines to load the
  // file again.
  const BOOL readOnly = mode != kScmReloadCheckedOut && !cvs;
  int kind = CNxdScmAdapter::BaseKind(tree->GetItemKind(item));
  void* object = tree->GetItemObject(item);
  if (tree->GetTreeType() == kTreeApplications && (kind == kTreeKindForm || kind == kTreeKindForm2)) {
    auto* form = static_cast<ProjectFormItem*>(object);
    if (!form) return;
    INxdDocFrame* frame = FindEditor(form->m_hOpenFrame, nullptr);
    INxdDocView* view = frame ? frame->GetView() : nullptr;
    // The file counts as changed when its time text differs from the stored one, when the mode
    // demands it, or when something was checked in while the window held unsaved edits. For a form
    // with a separate script the script's time is compared as well, but only on check-out.
    BOOL must = mode == kScmReloadAlways || NxdFileTimeText(form->m_strPath) != form->m_strFormTime ||
                (mode == kScmReloadCheckedIn && view && view->IsModified()) ||
                (kind == kTreeKindForm2 && mode == kScmReloadCheckedOut && !form->m_bScriptEmbedded &&
                 NxdFileTimeText(form->m_strScriptPath) != form->m_strScriptTime);
    if (must && frame && form == m_pEditCheckOut) {
      // The window that asked for the check-out is never destroyed under its
      // edit: the edit is refused and the user reads the file again.
      m_bEditReloadWanted = TRUE;
      return;
    }
    // Without an open window there is nothing to lose, so the form is read again without asking.
    // With one, the user decides, because Destroy discards the window and its unsaved edits.
    if (must && (!frame || AskUser(kFileChanged, MB_YESNO | MB_ICONWARNING) == IDYES)) {
      BOOL wasOpen = frame != nullptr;
      if (frame) frame->Destroy();
      if (!form->m_pOwner) return;
      bar.UpdateFormItem(form->m_pOwner, item, form, TRUE);
      // Opened again as the explorer opens it: the item knows its new window
      // (which then takes the read-only state, and is not opened twice).
      if (wasOpen) bar.OpenForm(item, tree->GetItemKind(item), form, -1);
      // Destroy made the old frame and view pointers invalid, and OpenForm may have made a new
      // window. Both are looked up again through the record's handle before the read-only state is
      // set.
      frame = FindEditor(form->m_hOpenFrame, nullptr);
      view = frame ? frame->GetView() : nullptr;
    }
    if (view) view->SetReadOnly(readOnly);
    return;
  }
  if (tree->GetTreeType() == kTreeApplications && kind == kTreeKindScript) {
    auto* script = static_cast<ProjectScriptItem*>(object);
    INxdDocFrame* frame = script ? FindEditor(nullptr, script->m_strPath) : nullptr;
    INxdDocView* view = frame ? frame->GetView() : nullptr;
    // A script that is not open is left alone here: unlike a form, it is not read again and its
    // stored time stays as it is.
    if (!view) return;
    BOOL must = mode == kScmReloadAlways || NxdFileTimeText(script->m_strPath) != script->m_strFileTime ||
                (mode == kScmReloadCheckedIn && view->IsModified());
    if (must && AskUser(kFileChanged, MB_YESNO | MB_ICONWARNING) == IDYES) {
      frame->Destroy();
      bar.ReloadScript(item, script);
      // The frame was destroyed two steps above, so the script is read again before the new window
      // opens on it. The pointers are then found anew by path.
      OpenScriptDocument(script, item);
      frame = FindEditor(nullptr, script->m_strPath);
      view = frame ? frame->GetView() : nullptr;
    }
    if (view) view->SetReadOnly(readOnly);
    return;
  }
  if (kind == kTreeKindFile) {
    auto* file = static_cast<ProjectFileItem*>(object);
    CString now = file ? NxdFileTimeText(file->m_strPath) : CString();
    // A plain file has no window to reload. The new time is stored, so the message appears once
    // for each change and not at every later call.
    if (!file || now == file->m_strFileTime) return;
    CString line;
    line.Format(L"Reload \"%s\" since the file has been changed.", (LPCWSTR)file->m_strName);
    PrintMessage(line);
    file->m_strFileTime = now;
    return;
  }
  if (tree->GetTreeType() != kTreeGlobal) return;
  // The whole project is opened again, so that the Global tree shows what the file now holds.
  if (mode != kScmReloadCheckedIn && AskUser(kReloadGlobal, MB_YESNO | MB_ICONWARNING) == IDYES) ReloadProject(nullptr);
  // The record is fetched after the question above, because opening the project again may have put
  // another record in place of the earlier one.
  ProjectRecord* record = bar.GetCurrentProject();
  for (INxdDocFrame* frame : m_pFrame->GetEditing().Windows().OpenFrames()) {
    INxdDocView* view = frame ? frame->GetView() : nullptr;
    if (!view || view->GetDocKind() != kDocGlobal) continue;
    if (mode != kScmReloadCheckedOut || !record) {
      view->SetReadOnly(readOnly);
      continue;
    }
    // Checked out: the window's hold on the Start XML is taken again, and
    // the window may edit when the new hold allows writing.
    record->UnlockStartXml();
    // The old hold is given up first, or the new one would run into it. A result of 0 is taken as
    // leave to write; another value keeps the window read-only, except under CVS.
    const int hold = record->LockStartXml();
    view->SetReadOnly(hold != 0 && !cvs);
  }
}

// ---------------------------------------------------------------------------
// Check-out on edit

namespace {
const LPCWSTR kCheckOutRefused = L"\"%s\" was not checked out; the form stays read-only.";
const LPCWSTR kCheckOutChanged =
    L"\"%s\" changed when it was checked out. Close the form and open it again before you edit it.";
}  // namespace

BOOL NxdFrameBarHost::IsCheckOutOnEdit() {
  // A debug run keeps its windows read-only whatever their files' state.
  return IsUseScm() && theApp.m_options.checkOutEdit != 0 && !IsDebugging() && GetScmAdaptor() != nullptr;
}

int NxdFrameBarHost::GetCachedScmStatus(ProjectFormItem* form) {
  // The value -2 means that no state can be given: the record has no tree item, the bar has no
  // window, or the item is no longer in the tree. The stored handle has to be checked against the
  // tree, since the tree may have been filled again since it was kept.
  if (!form || !form->m_hTreeItem || !m_pFrame || !m_pFrame->GetProjectBar().m_hWnd) return -2;
  CNxdTreeView* tree = m_pFrame->GetProjectBar().GetApplicationsTree();
  if (!tree || !tree->IsItemOfTree((HTREEITEM)form->m_hTreeItem)) return -2;
  return form->m_nScmState;
}

int NxdFrameBarHost::CheckOutFormItem(ProjectFormItem* form) {
  // Any answer other than -2 also shows that the form, the frame and the applications tree exist,
  // so the lines below use them without testing. Removing this check would remove those tests too.
  if (GetCachedScmStatus(form) == -2) return 0;
  CBarProject& bar = m_pFrame->GetProjectBar();
  const int answer =
      RunScmItemCommand(ID_NXD_SCM_CHECKOUT, bar.GetApplicationsTree(), (HTREEITEM)form->m_hTreeItem,
                        bar.GetCurrentProject());
  // A finished command is not enough: the form's state must also have become 1. Otherwise the
  // caller would let the user edit a file that is still not checked out.
  return answer == SCM_DONE && form->m_nScmState == 1 ? 1 : 0;
}

int NxdFrameBarHost::CheckOutFormForEdit(ProjectFormItem* form) {
  if (!form || !IsCheckOutOnEdit() || GetCachedScmStatus(form) != 0) return 0;
  // The form is marked before the command runs, because ReloadTreeItem may be called during it. If
  // the check-out brings a newer file, its time differs from the stored one; ReloadTreeItem then
  // sets the wish to reload and leaves the window alone. The edit is refused with the "changed"
  // text although the check-out itself succeeded.
  m_pEditCheckOut = form;
  m_bEditReloadWanted = FALSE;
  const int done = CheckOutFormItem(form);
  // The flag is copied before both members are reset. The reset has to come before the message
  // box, so that a reload started while the box is open is handled in the normal way.
  const BOOL changed = m_bEditReloadWanted;
  m_pEditCheckOut = nullptr;
  m_bEditReloadWanted = FALSE;
  if (done && !changed) return 1;
  CString text;
  text.Format(changed ? kCheckOutChanged : kCheckOutRefused, (LPCWSTR)form->m_strName);
  PrintMessage(text);
  AskUser(text, MB_OK | MB_ICONWARNING);
  return 0;
}

void NxdFrameBarHost::OnRefresh() {
  if (m_pFrame && m_pFrame->GetProjectBar().m_hWnd) m_pFrame->GetProjectBar().OnRefresh();
}

void NxdFrameBarHost::OnDeploy() {
  if (m_pFrame && m_pFrame->GetProjectBar().m_hWnd) m_pFrame->GetProjectBar().OnDeploy();
}

void NxdFrameBarHost::OnUpdateDeploy(CCmdUI* ui) {
  // Without a window the bar cannot judge its selection, so the command is disabled here.
  // Otherwise the bar decides, and this host does not repeat its rules.
  if (m_pFrame && m_pFrame->GetProjectBar().m_hWnd) m_pFrame->GetProjectBar().OnUpdateDeploy(ui);
  else ui->Enable(FALSE);
}

// ---------------------------------------------------------------------------
// Form windows: the main frame's services for the form document, frame and
// view, and opening a form item in a window of the form template.

namespace {
class NxdMainFrameFormHost : public INxdFormWindowHost {
 public:
  // The frame is read from the global pointer at each call and not stored. This object is created
  // at program start, before there is a frame, so the methods that use it have to cope with null.
  CMainFrame* Frame() { return g_pMainFrame; }
  NxdEditTargets* GetEditTargets() override { return Frame() ? &Frame()->GetEditing().Targets() : nullptr; }
  NxdDocumentWindows* GetDocumentWindows() override { return Frame() ? &Frame()->GetEditing().Windows() : nullptr; }
  int GetToolboxCommand() override { return Frame() ? (int)Frame()->GetToolboxCommand() : NXD_TOOL_POINTER; }
  void ResetToolboxPointer() override {
    if (Frame()) Frame()->ResetToolboxPointer();
  }
  void SetDesignActive(BOOL active) override {
    if (Frame()) Frame()->GetEditing().SetDesignActive(active);
  }
  Qz_RegCompList* GetComponentRegistry() override { return Frame() ? &Frame()->GetComponentRegistry() : nullptr; }
  Qz_NxdCompTemplateList* GetComponentTemplates() override {
    return Frame() ? &Frame()->GetComponentTemplates() : nullptr;
  }
  ProjectRecord* GetCurrentProject() override { return Frame() ? Frame()->GetProjectBar().GetCurrentProject() : nullptr; }
  CNxdTreeView* GetAppTree() override {
    return Frame() && Frame()->GetProjectBar().m_hWnd ? Frame()->GetProjectBar().GetApplicationsTree() : nullptr;
  }
  void RevertFormItem(ProjectFormItem* item) override {
    if (!Frame() || !item || !item->m_pOwner || !Frame()->GetProjectBar().m_hWnd) return;
    Frame()->GetProjectBar().UpdateFormItem(item->m_pOwner, (HTREEITEM)item->m_hTreeItem, item, TRUE);
  }
  void PrintMessage(LPCWSTR text) override { theApp.PrintMessage(L"%s", text); }
  void SetStatusText(LPCWSTR text) override {
    if (Frame()) Frame()->GetBarHost().SetStatusText(text);
  }
  NxdPageOptions GetPageOptions() override {
    NxdPageOptions o;
    o.gridSize = theApp.m_options.gridsize;
    o.undoMax = theApp.m_options.undomax;
    o.viewLinked = theApp.m_options.viewlinked;
    o.showTreeTitle = theApp.m_options.showtreetitle;
    o.gridDots = theApp.m_options.dots;
    o.viewDatasetBig = theApp.m_options.viewdsbig;
    o.sortDatasetByOrder = theApp.m_options.sortdsorder;
    if (Frame()) {
      // The four settings for services and data objects live with the frame and not in the
      // application's options. Without a frame they keep the values NxdPageOptions starts with.
      const NxdDataListSettings& lists = Frame()->GetEditing().ListSettings();
      o.viewServiceBig = lists.serviceBig, o.sortServiceByOrder = lists.serviceByOrder;
      o.viewDataObjectBig = lists.dataObjectBig, o.sortDataObjectByOrder = lists.dataObjectByOrder;
    }
    return o;
  }
  int IsShowTabTitle() override { return theApp.m_options.showtabtitle; }
  int AskUser(LPCWSTR text, LPCWSTR caption, UINT type) override {
    return ::MessageBoxW(Frame() ? Frame()->m_hWnd : nullptr, text, caption, type);
  }
  CBarProperty* GetPropertyBar() override { return Frame() ? &Frame()->GetPropertyBar() : nullptr; }
  const Qz_DOMElement* GetWebServiceList() override {
    // Only top-level elements are examined, and the first one tagged "WebService" is returned,
    // without regard to case. The element stays owned by the application's document.
    const Qz_DOMElemList& roots = theApp.m_webServices.m_document.GetRootList();
    for (int i = 0; i < roots.Count(); ++i)
      if (roots.GetItem(i) && roots.GetItem(i)->GetTag().CompareNoCase(L"WebService") == 0) return roots.GetItem(i);
    return nullptr;
  }
  Qz_WString GetEventPrefix() override { return Qz_WString(theApp.m_options.eventprefix.c_str()); }

  // Running forms in the simulator.
  int LaunchSimulator(LPCWSTR commandLine) override {
    std::wstring error;
    HANDLE process = nullptr;
    if (NxdStartProgram((LPCWSTR)GetSimulatorProgram(), commandLine ? commandLine : L"", &process, &error)) {
      // The process handle passes to the frame. Without a frame there is no one to keep it, so it
      // is closed here; closing the handle does not end the simulator.
      if (Frame()) Frame()->AddSimulatorProcess(process);
      else ::CloseHandle(process);
      return 1;
    }
    theApp.PrintMessage(L"Execute Simulator: Fail - %s.", error.c_str());
    return 0;
  }
  int StartDebugRun(LPCWSTR commandLine, HWND view) override;
  CString GetSimulatorProgram() override {
    return NxdSimulatorProgram(theApp.m_options.simulator, theApp.m_programFolder).c_str();
  }
  SIZE GetRunWindowSize(int width, int height, int caption, int menu, int status) override {
    // The form's size is its client area, and the window has to be larger by its frame, caption,
    // menu and status bar. If those add 8 and 60, a form of 800 by 600 gets a window of 808 by
    // 660.
    int dw = 0, dh = 0;
    GetCurrentClientAreaAdjust(caption, menu, status, &dw, &dh);
    return SIZE{width + dw, height + dh};
  }
  HWND GetMainWindow() override { return Frame() ? Frame()->m_hWnd : nullptr; }
  CString GetProjectComponentFolder() override { return theApp.m_projectComponentFolder.c_str(); }
  int GetDebugRunState() override { return Frame() ? Frame()->GetDebugRunState() : 0; }
  void SetDebugRunState(int state) override {
    if (Frame()) Frame()->SetDebugRunState(state);
  }
  void ShowDebugBars(BOOL show) override {
    if (Frame()) Frame()->ShowDebugBars(show);
  }
  void PrintDebug(LPCWSTR text) override { theApp.PrintDebug(L"%s", text); }
  int IsCheckEventHandlers() override { return theApp.m_options.chkvent; }
  void SelectToolboxTool(UINT id) override {
    if (Frame()) Frame()->SelectToolboxTool(id);
  }
  void RefreshFormFunctions(ProjectFormItem* item) override {
    if (Frame() && Frame()->GetProjectBar().m_hWnd && item) Frame()->GetProjectBar().FillFormScriptFunctions(item);
  }
  // The saved global script of the current project, as the runtime global
  // holds it (the Global document's save puts the script there).
  Qz_Script* GetGlobalScript() override {
    ProjectRecord* project = GetCurrentProject();
    return project && project->m_pGlobal ? project->m_pGlobal->GetScript() : nullptr;
  }
  // The Global document at the function.
  int ShowGlobalFunction(const wchar_t* name) override {
    // The Global window is opened even if the name turns out to be empty; the name decides only
    // whether a function is looked for. The result is 0 when there is no view or no name.
    CGlobalFrame* frame = NxdOpenGlobalWindow(GetCurrentProject());
    CGlobalView* view = frame ? frame->GetGlobalView() : nullptr;
    return view && name && *name ? view->GotoFunction(name) : 0;
  }
  void RefillGlobalTree() override {
    if (!Frame() || !Frame()->GetProjectBar().m_hWnd) return;
    CBarProject& bar = Frame()->GetProjectBar();
    bar.FillGlobalDatasets();
    bar.FillDataObjects();
    bar.FillServiceObjects();
    bar.FillGlobalScript();
  }
  void RefreshScriptFunctions(ProjectScriptItem* item) override {
    if (Frame() && Frame()->GetProjectBar().m_hWnd && item && item->m_hTreeItem)
      Frame()->GetProjectBar().FillScriptFunctions((HTREEITEM)item->m_hTreeItem, item);
  }
  int IsCheckOutOnEdit(ProjectFormItem* item) override {
    // Only a cached state of 0 counts. An item without a known state (-2) and one already checked
    // out (1) both give 0, so no check-out is offered for them.
    return Frame() && Frame()->GetBarHost().IsCheckOutOnEdit() && Frame()->GetBarHost().GetCachedScmStatus(item) == 0
               ? 1
               : 0;
  }
  int CheckOutFormForEdit(ProjectFormItem* item) override {
    return Frame() ? Frame()->GetBarHost().CheckOutFormForEdit(item) : 0;
  }
};
// One object serves the form, Global and script windows. The windows are given its address through
// NxdSetFormWindowHost, so it is static and outlives them.
NxdMainFrameFormHost g_formHost;

// The form's debug run goes through the main frame's debug control.
int NxdMainFrameFormHost::StartDebugRun(LPCWSTR commandLine, HWND) {
  return Frame() ? Frame()->GetDebug().RunForm(commandLine) : 0;
}
}  // namespace

HWND NxdFrameBarHost::OpenFormDocument(ProjectFormItem* record, HTREEITEM item) {
  // The host is set before the window is made, because the new document, frame and view get the
  // main frame's services through it. Setting it again at later openings does no harm, as it is
  // the same object.
  NxdSetFormWindowHost(&g_formHost);
  // The tree item is stored only if the record has none yet. GetCachedScmStatus and RevertFormItem
  // rely on this link, and without it a check-out on edit would find no state for the form.
  if (record && !record->m_hTreeItem) record->m_hTreeItem = item;
  CChildFrame* frame = NxdOpenFormWindow(record);
  if (frame) theApp.AddToRecentFileList(record->m_strPath);
  return frame ? frame->m_hWnd : nullptr;
}

// The Global document of the current project; an item chosen in the Global
// tree is shown on its page.
HWND NxdFrameBarHost::OpenGlobalDocument(HTREEITEM item, int mode) {
  NxdSetFormWindowHost(&g_formHost);
  ProjectRecord* project = m_pFrame ? m_pFrame->GetProjectBar().GetCurrentProject() : nullptr;
  CGlobalFrame* frame = NxdOpenGlobalWindow(project);
  if (!frame) {
    NotAvailable(L"The Global document of this project");
    return nullptr;
  }
  ShowGlobalItem(frame->m_hWnd, item, mode);
  return frame->m_hWnd;
}

HWND NxdFrameBarHost::GetGlobalFrame() {
  CGlobalFrame* frame = NxdGetGlobalFrame();
  return frame && frame->m_hWnd ? frame->m_hWnd : nullptr;
}

void NxdFrameBarHost::ShowGlobalItem(HWND frame, HTREEITEM item, int) {
  CGlobalFrame* global = NxdGetGlobalFrame();
  // The handle must be that of the present Global window; a stale handle is ignored instead of
  // bringing another window to the front. The item is then passed on by its kind and text, not by
  // its tree handle.
  if (!global || global->m_hWnd != frame) return;
  global->Activate();
  CNxdTreeView* tree = m_pFrame ? m_pFrame->GetProjectBar().GetGlobalTree() : nullptr;
  CGlobalView* view = global->GetGlobalView();
  if (view && tree && item) view->ShowTreeItem(tree->GetItemKind(item), tree->GetItemText(item));
}

// Script windows: the item's file opens locked in a window of the script
// template; a function chosen in the tree is shown in it.
HWND NxdFrameBarHost::OpenScriptDocument(ProjectScriptItem* record, HTREEITEM item) {
  NxdSetFormWindowHost(&g_formHost);
  if (record && !record->m_hTreeItem) record->m_hTreeItem = item;
  CScriptFrame* frame = NxdOpenScriptWindow(record, nullptr);
  if (frame && record) theApp.AddToRecentFileList(record->m_strPath);
  return frame ? frame->m_hWnd : nullptr;
}

void NxdFrameBarHost::GotoScriptFunction(HWND frame, LPCWSTR function) {
  // FromHandlePermanent gives null for a handle without a lasting MFC object instead of making a
  // temporary one, and the cast gives null for a window of another class. A wrong or outdated
  // handle therefore does nothing.
  auto* script = DYNAMIC_DOWNCAST(CScriptFrame, CWnd::FromHandlePermanent(frame));
  if (CScriptView* view = script ? script->GetScriptView() : nullptr) view->GotoFunction(function);
}

HTREEITEM NxdFrameBarHost::SaveFormFileAs(ProjectFormItem* record, HTREEITEM item, LPCWSTR caption) {
  if (!m_pFrame || !record) return nullptr;
  return m_pFrame->SaveFormFileAs(record->m_hOpenFrame, item, caption, FALSE);
}

HTREEITEM NxdFrameBarHost::SaveScriptFileAs(ProjectScriptItem* record, HTREEITEM item, LPCWSTR caption) {
  if (!m_pFrame || !record) return nullptr;
  // Scripts keep no window handle in their record, so the window is found by path. A script that
  // is not open is passed on with a null handle.
  INxdDocFrame* open = FindEditor(nullptr, record->m_strPath);
  return m_pFrame->SaveScriptFileAs(open ? open->GetHwnd() : nullptr, item, caption, FALSE);
}

void NxdFrameBarHost::SetFormLocked(HWND frame) {
  auto* child = DYNAMIC_DOWNCAST(CChildFrame, CWnd::FromHandlePermanent(frame));
  if (CChildView* view = child ? child->FindFormView() : nullptr) view->SetLockControls(TRUE);
}

void NxdFrameBarHost::ShowFormItem(HWND frame, CNxdTreeView*, HTREEITEM item) {
  INxdDocFrame* open = FindEditor(frame, nullptr);
  if (!open) return;
  open->Activate();
  // The view shows the chosen item of the form.
  if (auto* child = dynamic_cast<CChildFrame*>(open))
    if (CChildView* view = child->FindFormView()) view->ShowTreeItem(item);
}

// ---------------------------------------------------------------------------
// The Properties window

CDialog* NxdFrameBarHost::CreatePropertyDialog(CWnd* parent) {
  auto* dialog = new CDlgProperty;
  // If the window cannot be made, the object is deleted here and the caller gets null. Otherwise
  // the pointer passes to the caller.
  if (dialog->Make(parent)) return dialog;
  delete dialog;
  NotAvailable(L"Properties");
  return nullptr;
}

void NxdFrameBarHost::ShowPropertyInfo(CDialog* dialog, int mode, ProjectFormItem* form, Qz_AppGroup*,
                                       Qz_DOMElement* webService) {
  auto* properties = dynamic_cast<CDlgProperty*>(dialog);
  if (!properties || !properties->m_hWnd) return;
  // Mode 0 shows a form, and any other value shows a web service. The cast above turns away
  // dialogs of another class, and the handle test those whose window is gone.
  if (mode == 0) properties->ShowFormInfo(form);
  else properties->ShowWebServiceInfo(webService);
}

void CDlgProperty::Fill(LPCWSTR title, LPCWSTR pathLabel, LPCWSTR name, LPCWSTR path, LPCWSTR script,
                        BOOL showScript) {
  SetWindowText(title);
  SetDlgItemText(IDC_PROPERTY_PATH_LABEL, pathLabel);
  SetDlgItemText(IDC_PROPERTY_NAME, name);
  SetDlgItemText(IDC_PROPERTY_PATH, path);
  SetDlgItemText(IDC_PROPERTY_SCRIPT, script);
  // The label and the field are switched together, and both are set at each call. The same dialog
  // can therefore go from a web service, which has no script row, back to a form.
  for (int id : {IDC_PROPERTY_SCRIPT_LABEL, IDC_PROPERTY_SCRIPT})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(showScript ? SW_SHOW : SW_HIDE);
}

void CDlgProperty::ShowFormInfo(const ProjectFormItem* form) {
  if (!form) {
    Fill(L"Form Properties", L"&Path: ", L"", L"", L"", TRUE);
    return;
  }
  CString path = form->m_strPath;
  // The name is the part behind the last backslash: "C:\Shop\order.xml" gives "order.xml". Without
  // a backslash ReverseFind returns -1, the start becomes 0 and the whole text is the name.
  CString name = path.Mid(path.ReverseFind(L'\\') + 1);
  // An embedded script has no file of its own, so its field stays empty although the row is shown.
  // The cast gives both sides of the condition the same pointer type; the string stays owned by
  // the form during the call.
  Fill(L"Form Properties", L"&Path: ", name, path, form->m_bScriptEmbedded ? L"" : (LPCWSTR)form->m_strScriptPath, TRUE);
}

void CDlgProperty::ShowWebServiceInfo(const Qz_DOMElement* service) {
  CString name = service ? CString(service->GetAttrStr(L"Name").GetString()) : CString();
  CString url = service ? CString(service->GetAttrStr(L"Url").GetString()) : CString();
  Fill(L"Web Service Properties", L"&Url: ", name, url, L"", FALSE);
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// The explorer's tree commands: the document windows the bar asks about, the
// options and the web-service list it changes, and the command route between
// the main frame and the bar.

namespace {

INxdDocFrame* FrameOfWindow(NxdDocumentWindows& windows, HWND wnd) {
  if (!wnd) return nullptr;
  for (INxdDocFrame* frame : windows.OpenFrames())
    if (frame && frame->GetHwnd() == wnd) return frame;
  return nullptr;
}

Qz_DOMElement* WebServiceRoot(Qz_XmlDOM& list) { return list.FindTagRecurs(L"WebService"); }

// The n-th "WSDL" child named name (exactly), or -1.
int WebServiceIndex(Qz_DOMElement* root, LPCWSTR name) {
  // The index counts WSDL elements alone. With the children WSDL "a", another element and WSDL
  // "b", the name "b" gives 1 and not 2, so the result must not be passed to GetChildElement. The
  // tag is compared without case, the name with it.
  int index = 0;
  for (int i = 0; root && i < root->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = root->GetChildElement(i);
    if (!e || e->GetTag().CompareNoCase(L"WSDL") != 0) continue;
    if (wcscmp(e->GetAttrStr(L"Name").GetString(), name) == 0) return index;
    ++index;
  }
  return -1;
}

}  // namespace

HWND NxdFrameBarHost::FindOpenDocument(LPCWSTR path) {
  if (!m_pFrame || !path || !*path) return nullptr;
  INxdDocFrame* frame = m_pFrame->GetEditing().Windows().FindOpenFrame(path);
  return frame ? frame->GetHwnd() : nullptr;
}

// The tab row follows the active child window.
void NxdFrameBarHost::ActivateDocument(HWND frame) {
  // The bar may still hold a handle whose window is already gone, so it is tested first. A child
  // window that belongs to no open document is activated through the MDI frame instead.
  if (!m_pFrame || !frame || !::IsWindow(frame)) return;
  if (INxdDocFrame* doc = FrameOfWindow(m_pFrame->GetEditing().Windows(), frame)) doc->Activate();
  else m_pFrame->MDIActivate(CWnd::FromHandle(frame));
}

BOOL NxdFrameBarHost::IsDocumentModified(HWND frame) {
  INxdDocFrame* doc = m_pFrame ? FrameOfWindow(m_pFrame->GetEditing().Windows(), frame) : nullptr;
  INxdDocView* view = doc ? doc->GetView() : nullptr;
  // An unknown window counts as modified, and SaveDocument gives FALSE for it. A caller is thus
  // not told that there is nothing to lose when the state cannot be found out.
  return view ? view->IsModified() : TRUE;
}

BOOL NxdFrameBarHost::SaveDocument(HWND frame) {
  INxdDocFrame* doc = m_pFrame ? FrameOfWindow(m_pFrame->GetEditing().Windows(), frame) : nullptr;
  INxdDocView* view = doc ? doc->GetView() : nullptr;
  return view ? view->Save() : FALSE;
}

void NxdFrameBarHost::ActivateActiveEditor() {
  CMDIChildWnd* child = m_pFrame ? m_pFrame->MDIGetActive() : nullptr;
  if (!child) return;
  m_pFrame->MDIActivate(child);
  child->SetFocus();
}

void NxdFrameBarHost::SetLastAppGroup(LPCWSTR groupId) {
  // Null is stored as an empty string, which means no group. The options are written at once.
  theApp.m_options.lastappgroup = groupId ? groupId : L"";
  theApp.SaveOptions();
}

int NxdFrameBarHost::FindWebService(LPCWSTR name) {
  return name ? WebServiceIndex(WebServiceRoot(theApp.m_webServices.m_document), name) : -1;
}

void NxdFrameBarHost::RemoveWebService(int, LPCWSTR name) {
  Qz_DOMElement* root = WebServiceRoot(theApp.m_webServices.m_document);
  // The name decides and the index argument is ignored; the first WSDL element with exactly this
  // name goes. After RemoveChild the element and the positions behind it no longer hold, which is
  // why the method returns at once. The file on disk does not change until SaveWebServiceList is
  // called.
  for (int i = 0; root && name && i < root->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = root->GetChildElement(i);
    if (e && e->GetTag().CompareNoCase(L"WSDL") == 0 && wcscmp(e->GetAttrStr(L"Name").GetString(), name) == 0) {
      root->RemoveChild(e);
      // The names and addresses lists follow the document.
      int k = theApp.m_webServices.m_names.Find(name, 0);
      // Names and addresses are parallel lists in which one index means one service. They must be
      // shortened at the same place, or the names behind it would point to the wrong addresses.
      if (k >= 0) {
        theApp.m_webServices.m_names.Delete(k);
        theApp.m_webServices.m_urls.Delete(k);
      }
      return;
    }
  }
}

// The application's web-service list, replaced whole.
const Qz_DOMElement* NxdFrameBarHost::AddWebService(LPCWSTR name, LPCWSTR url) {
  return theApp.AddWebService(name, url);
}

BOOL NxdFrameBarHost::SaveWebServiceList() {
  if (theApp.SaveWebServiceList()) return TRUE;
  theApp.PrintMessage(L"File save error : %s, %s", theApp.WebServiceListPath().c_str(),
                      QzSysErrorStr(::GetLastError()).GetString());
  return FALSE;
}

BOOL NxdFrameBarHost::RouteFrameCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  return m_pFrame && m_pFrame->m_hWnd ? m_pFrame->OnCmdMsg(id, code, extra, info) : FALSE;
}

BOOL NxdFrameBarHost::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  // The map of this class goes first, and a command handled there does not reach the bar. Of the
  // rest, only commands and their update requests for the listed ids go on; other notification
  // codes end here with FALSE.
  if (CCmdTarget::OnCmdMsg(id, code, extra, info)) return TRUE;
  if (!m_pFrame || (code != CN_COMMAND && code != (int)CN_UPDATE_COMMAND_UI)) return FALSE;
  // Only the explorer's own commands go to the bar from here (source control
  // is the main frame's).
  BOOL explorerCommand = NxdTreeCommandRules::IsTreeCommand(id) || id == ID_NXD_ADD_IMAGE ||
                         id == ID_NXD_EXECUTE_SERVICE || id == ID_NXD_DEPLOY;
  if (!explorerCommand) return FALSE;
  return m_pFrame->GetProjectBar().RouteOwnCommand(id, code, extra, info);
}

void NxdFrameBarHost::OnCollapseAll() {
  CNxdTreeView* tree = m_pFrame ? m_pFrame->GetProjectBar().GetCurrentTree() : nullptr;
  // A tree can have several top-level items, so the loop walks through all of them. Without a
  // current tree it starts with null and does nothing.
  for (HTREEITEM root = tree ? tree->GetRootItem() : nullptr; root; root = tree->GetSiblingItem(root, FALSE))
    tree->ExpandSubtree(root, FALSE);
}

void NxdFrameBarHost::OnExpandAll() {
  CNxdTreeView* tree = m_pFrame ? m_pFrame->GetProjectBar().GetCurrentTree() : nullptr;
  for (HTREEITEM root = tree ? tree->GetRootItem() : nullptr; root; root = tree->GetSiblingItem(root, FALSE))
    tree->ExpandSubtree(root, TRUE);
}

void NxdFrameBarHost::OnUpdateTreeExpand(CCmdUI* ui) {
  CNxdTreeView* tree = m_pFrame && m_pFrame->GetProjectBar().m_hWnd ? m_pFrame->GetProjectBar().GetCurrentTree() : nullptr;
  // Both commands are enabled only if the tree has at least one item; an empty tree has nothing to
  // open or close.
  ui->Enable(tree && tree->GetRootItem() != nullptr);
}
// --- end of the tree commands ---

// ---------------------------------------------------------------------------
// Component images of the trees

int NxdFrameBarHost::TreeComponentImages::FindComponentImage(LPCWSTR tag) {
  const Qz_RegComp* entry = m_pFrame && tag ? m_pFrame->GetComponentRegistry().FindById(tag) : nullptr;
  if (!entry) return -1;
  // There are two kinds of miss: an unregistered component gives -1, while a registered one with
  // an image outside the list gets image 23. With 40 component images, 39 is kept, and 40 or a
  // negative number becomes 23.
  return entry->image >= 0 && entry->image < theApp.m_treeComponentCount ? entry->image : 23;
}

int NxdFrameBarHost::TreeComponentImages::GetFirstComponentImage() { return theApp.m_treeComponentBase; }

// The marked component images follow the component images.
int NxdFrameBarHost::TreeComponentImages::GetBaseImageCount() { return theApp.m_treeComponentCount; }
