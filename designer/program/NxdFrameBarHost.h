// The main frame's side of the project explorer bar: the project list, the
// options and folders the bar follows, the status and output texts, the
// project's protocol modules and the web-service list, and the File
// commands Open Project and Close Project.
#pragma once
#include <mfclayer.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include "NxdBarProject.h"
#include "NxdProject.h"
#include "NxdProtocolModules.h"
#include "NxdShellDialogsRes.h"

class CMainFrame;
class INxdDocFrame;
class CNxdScmAdapter;

class NxdFrameBarHost : public CCmdTarget, public INxdBarHost {
 public:
  explicit NxdFrameBarHost(CMainFrame* frame);
  ~NxdFrameBarHost() override;

  // INxdBarHost
  QzProjectList* GetProjectList() override;
  void PrintMessage(LPCWSTR text) override;
  void FileRenamed(LPCWSTR oldPath, LPCWSTR newPath) override;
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
  // The project's protocol adaptor of the scheme: the platform global's
  // (loaded at run time only), else the one this host made from the Start
  // XML's Protocols entries when the project's modules were loaded.
  Qz_ExprObject* FindProtocolAdaptor(ProjectRecord* record, LPCWSTR scheme) override;
  void ProjectOpened(ProjectRecord* record) override;
  void ProjectClosed() override;
  NxdTreeOptions GetTreeOptions() override;
  // A debug run in progress, ended when the project closes.
  BOOL IsDebugging() override;
  void EndDebug() override;
  // The frame's Close All: every document window asks about its unsaved
  // changes; FALSE when one refused (it stays active).
  BOOL CloseAllDocuments() override;
  void ClearActiveFormFrame() override;
  const Qz_XmlDOM* GetWebServiceList() override;
  // --- service calls: the options' adaptor list, the program folder, the
  // name-filter and service execution dialogs ---
  CString GetServiceAdaptorModule(LPCWSTR name) override;
  CString GetServiceAdaptorFolder() override;
  int RunServiceParamDialog(CWnd* parent, LPCWSTR description, BOOL isLayout, Qz_VariableList& vars,
                            Qz_DatasetList& datasets) override;
  int RunServiceFilterDialog(CWnd* parent, CString& filter) override;

  // --- image resources, refresh, source control, deploy, moving files ---
  BOOL ChooseOpenFile(LPCWSTR title, LPCWSTR filter, LPCWSTR folder, CString& path) override;
  // The image resource dialog: a new resource of a group (path), or a
  // form's images (images).
  BOOL RunImageResourceDialog(CNxdTreeView* tree, HTREEITEM item, ProjectGroupItem* group, LPCWSTR path,
                              Qz_ImageItemList* images, CString* writtenPath) override;
  // The Start XML editors of the explorer's items that the designer has.
  int RunItemEditor(int editor, CNxdTreeView* tree, HTREEITEM item, LPCWSTR text, int value) override;
  // The images of an Images item (the project's or a group's) in the image
  // resource dialog; IDOK when they were written.
  int EditImageResource(CNxdTreeView* tree, HTREEITEM item);
  // Whether a form or script window is open.
  BOOL HasOpenFormOrScript();
  void DeployItem(CNxdTreeView* tree, HTREEITEM item, LPCWSTR text, BOOL singleItem) override;
  // "Ftp Upload" for one tree item or the whole project (title text text);
  // the dialog's answer, IDCANCEL when there is nothing to send.
  int RunFtpUpload(CNxdTreeView* tree, HTREEITEM item, LPCWSTR text, BOOL wholeProject);
  // Launch VqDeploy: the registry hand-off, then the deployment tool.
  void LaunchDeployTool();
  // Save the Project as Compiled XML: the target folder, the targets
  // confirmed in "Compile xml path", then the compiled copy.
  void SaveCompiledProject();
  void RemoveItemFromScm(int deleteToo) override;
  BOOL IsAddFileInsert() override;
  int GetScmUseCq() override;
  int GetScmOnlyUser() override;
  BOOL QuerySaveForm(ProjectFormItem* record) override;
  void CloseForm(ProjectFormItem* record) override;
  BOOL IsScriptOpen(ProjectScriptItem* record) override;
  BOOL QuerySaveScript(ProjectScriptItem* record) override;
  void CloseScript(ProjectScriptItem* record) override;
  BOOL SaveScript(ProjectScriptItem* record) override;
  // Before a check-in, a comparison or an add: the open documents below
  // the item ask about their unsaved changes; FALSE when one was cancelled.
  BOOL SaveTreeItemDocuments(CNxdTreeView* tree, HTREEITEM item) override;
  // After a source-control step: re-reads the item's files when they
  // changed (asking first when a window shows them) and sets the open
  // window's read-only state (0 checked out, 1 not, 2 re-read always).
  void ReloadTreeItem(CNxdTreeView* tree, HTREEITEM item, int mode) override;
  // The designer's source-control client, on the adaptor of the options.
  CNxdScmAdapter& ScmClient();
  // Check-out on edit: 1 when an edit of a read-only form may check it out
  // (an adaptor loaded, UseSCM and CheckOutEdit on).
  BOOL IsCheckOutOnEdit();
  // The state cached on the form's tree item: -1 not controlled, 0
  // controlled and not checked out, 1 checked out; -2 without its item.
  int GetCachedScmStatus(ProjectFormItem* form);
  // Checks the form's file out through the client and refreshes its item;
  // 1 when it is checked out now, else 0.
  int CheckOutFormItem(ProjectFormItem* form);
  // An edit of the read-only form asks to check it out: 1 when it was and
  // the open window may edit; otherwise nothing changed and, when a
  // check-out was tried, the user is told so.
  int CheckOutFormForEdit(ProjectFormItem* form);

  // --- tree commands, deleting, renaming, finding (the explorer's tree commands) ---
  HWND FindOpenDocument(LPCWSTR path) override;
  void ActivateDocument(HWND frame) override;
  BOOL IsDocumentModified(HWND frame) override;
  BOOL SaveDocument(HWND frame) override;
  void ActivateActiveEditor() override;
  void SetLastAppGroup(LPCWSTR groupId) override;
  int FindWebService(LPCWSTR name) override;
  void RemoveWebService(int index, LPCWSTR name) override;
  BOOL SaveWebServiceList() override;
  const Qz_DOMElement* AddWebService(LPCWSTR name, LPCWSTR url) override;
  BOOL RouteFrameCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  // The bar's tree commands are reached from the main frame's command route.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  // --- end of the tree commands ---

  // --- form windows: a form item opens in a window of the designer's form template ---
  HWND OpenFormDocument(ProjectFormItem* record, HTREEITEM item) override;
  void ShowFormItem(HWND frame, CNxdTreeView* tree, HTREEITEM item) override;
  // A form the session lists as locked opens with its controls locked.
  void SetFormLocked(HWND frame) override;
  // --- end of the form windows ---

  // --- the Global document: one window of the Global template per project ---
  HWND OpenGlobalDocument(HTREEITEM item, int mode) override;
  HWND GetGlobalFrame() override;
  void ShowGlobalItem(HWND frame, HTREEITEM item, int mode) override;
  // --- end of the Global document ---

  // --- script windows: a script item opens in a window of the script template ---
  HWND OpenScriptDocument(ProjectScriptItem* record, HTREEITEM item) override;
  void GotoScriptFunction(HWND frame, LPCWSTR function) override;
  // Save As and Rename of forms and scripts go to the frame's document save.
  HTREEITEM SaveFormFileAs(ProjectFormItem* record, HTREEITEM item, LPCWSTR caption) override;
  HTREEITEM SaveScriptFileAs(ProjectScriptItem* record, HTREEITEM item, LPCWSTR caption) override;
  // --- end of the script windows ---

  // --- the Properties window of a form item or a web service ---
  CDialog* CreatePropertyDialog(CWnd* parent) override;
  void ShowPropertyInfo(CDialog* dialog, int mode, ProjectFormItem* form, Qz_AppGroup* group,
                        Qz_DOMElement* webService) override;

  // --- project commands: a modified Start XML is read again (CMainFrame::ReloadProject) ---
  BOOL ReloadProject(ProjectRecord* record) override;

  // --- component images of the trees: the registered component's image
  // among the application's tree images ---
  INxdComponentImages* GetComponentImages() override { return &m_componentImages; }
  // --- end of the component images ---

  const NxdProtocolModules& ProtocolModules() const { return m_protocols; }
  // The close sequence frees the project's protocol modules.
  void UnloadProtocolModules() {
    m_projectProtocols.Clear();
    m_protocols.Clear();
  }

 protected:
  afx_msg void OnOpenProject();
  afx_msg void OnCloseProject();
  afx_msg void OnUpdateCloseProject(CCmdUI* ui);
  afx_msg void OnUpdateAlways(CCmdUI* ui);
  // Refresh and Deploy go to the project explorer.
  afx_msg void OnRefresh();
  afx_msg void OnDeploy();
  afx_msg void OnUpdateDeploy(CCmdUI* ui);
  afx_msg void OnLaunchDeploy();
  afx_msg void OnSaveCompiledXml();
  afx_msg void OnUpdateLaunchDeploy(CCmdUI* ui);
  // Collapse All and Expand All on the explorer's current tree.
  afx_msg void OnCollapseAll();
  afx_msg void OnExpandAll();
  afx_msg void OnUpdateTreeExpand(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  CMainFrame* m_pFrame;
  QzProjectList m_projects;
  BOOL m_bProjectsRead = FALSE;
  NxdProtocolModules m_protocols;
  // The adaptor objects of the project's Protocols entries, their
  // attributes set as their properties (the local-database route asks them
  // for the connection).
  Qz_ProtocolAdpWrapMng m_projectProtocols;
  CNxdScmAdapter* m_pScm = nullptr;
  // --- image resources, refresh, source control, deploy, moving files ---
  // The open editor of a form (by its window) or of a file (by its path), or null.
  INxdDocFrame* FindEditor(HWND window, LPCWSTR path);
  BOOL m_bScmTried = FALSE;
  // The form being checked out for an edit: its window is not read again
  // meanwhile (the edit runs inside it); a read it needed is remembered.
  ProjectFormItem* m_pEditCheckOut = nullptr;
  BOOL m_bEditReloadWanted = FALSE;
  // --- component images of the trees ---
  // The image a tag's registered component has in the frame's registry
  // (-1 when not registered; 23, the image of a component without icon,
  // when the registry's number lies outside the component images).
  class TreeComponentImages : public INxdComponentImages {
   public:
    explicit TreeComponentImages(CMainFrame* frame) : m_pFrame(frame) {}
    int FindComponentImage(LPCWSTR tag) override;
    int GetFirstComponentImage() override;
    int GetBaseImageCount() override;

   private:
    CMainFrame* m_pFrame;
  };
  TreeComponentImages m_componentImages{m_pFrame};
  // --- end of the component images ---
};

// The explorer's modeless Properties window: a form item's file name, its
// path and its separate script file (when the script is not embedded), or a
// web service's name and address. Closing it only hides it.
class CDlgProperty : public CDialog {
 public:
  CDlgProperty() : CDialog(IDD_ITEM_PROPERTIES) {}
  BOOL Make(CWnd* parent) { return Create(IDD_ITEM_PROPERTIES, parent); }
  void ShowFormInfo(const ProjectFormItem* form);
  void ShowWebServiceInfo(const Qz_DOMElement* service);
  void OnOK() override { ShowWindow(SW_HIDE); }
  void OnCancel() override { ShowWindow(SW_HIDE); }

 private:
  void Fill(LPCWSTR title, LPCWSTR pathLabel, LPCWSTR name, LPCWSTR path, LPCWSTR script, BOOL showScript);
};

