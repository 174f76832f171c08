// The project explorer bar: the docking dialog of the designer's project
// explorer pane. It holds the open project, shows it as four trees on four
// tabs (Applications, Data, Global, Web Service) below a find box, and is the
// platform's event handler of the project while its Start XML loads.
//
// The bar stays thin: the readers (NxdExplorerItems.h) and the plain classes
// of each module do the work; the bar turns their answers into tree items
// and asks the running designer for the rest through INxdBarHost.
//
// The bar's operations come in sections, one per module; each section's
// bodies live in its own source file:
//   bar, notifications, source-control state, trees, open and close
//                                              NxdBarProject.cpp
//   service calls and service lists            NxdBarProjectServices.cpp
//   tree commands, deleting, renaming, finding NxdBarProjectCommands.cpp
//   image resources, refresh, source control, deploy, moving files
//                                              NxdBarProjectFiles.cpp
#pragma once
#include <functional>
#include <mfclayer.h>
#include <qz/QzPlatformEventHandler.h>
#include <qz/QzXml.h>
#include <tk/controls.h>
#include <tk/resize.h>
#include <tk/tabs.h>

#include "NxdTreeView.h"
#include "NxdBarSupport.h"
#include "NxdShellUtil.h"
#include "NxdProjectTrees.h"
#include "NxdTreeCommands.h"

class CNxdScmAdp;
class ProjectRecord;
class ProjectGroupItem;
class ProjectFormItem;
class ProjectScriptItem;
class QzProjectList;
class Qz_AppGroup;
class NxdGlobalReader;
class Qz_DOMElement;
class Qz_Dataset;
class Qz_DatasetList;
class Qz_ExprObject;
class Qz_ImageItemList;
class Qz_PlatformGlobal;
class Qz_Script;
class Qz_VariableList;
class CCmdUI;

// Controls and resources of the bar.
enum {
  IDD_NXD_BAR_PROJECT = 135,       // the bar's dialog template and its tab images (bitmap)
  IDC_NXD_BAR_FINDBOX = 1006,      // the find box
  IDC_NXD_BAR_TABS = 11000,        // the tab control
  IDR_NXD_BAR_ACCEL = 128,         // the main frame's accelerators, used by the bar
  IDR_NXD_BAR_POPUP = 134,         // the trees' context menu
};

// The explorer's command ids (the designer's menu commands).
enum : UINT {
  ID_NXD_EXECUTE_SERVICE = 32018,
  ID_NXD_DELETE_ITEM = 32052,
  ID_NXD_ITEM_PROPERTIES = 32072,
  ID_NXD_REFRESH = 32073,
  ID_NXD_EDIT_ITEM = 32078,
  ID_NXD_ADD_IMAGE = 32081,
  ID_NXD_COLLAPSE_ALL = 32082,
  ID_NXD_EXPAND_ALL = 32083,
  ID_NXD_SAVE_ITEM_AS = 32091,
  ID_NXD_RENAME_ITEM = 32092,
  ID_NXD_SAVE_ITEM = 32093,
  ID_NXD_CLOSE_ITEM = 32094,
  ID_NXD_OPEN_ITEM = 32095,
  ID_NXD_REFRESH_FILTERED = 32121,
  ID_NXD_DEPLOY = 32122,
  ID_NXD_SCM_GET_LATEST = 32139,
  ID_NXD_SCM_CHECKIN = 32140,
  ID_NXD_SCM_CHECKOUT = 32141,
  ID_NXD_SCM_UNDO_CHECKOUT = 32142,
  ID_NXD_SCM_HISTORY = 32143,
  ID_NXD_SCM_DIFF = 32144,
  ID_NXD_SCM_ADD = 32146,
  ID_NXD_SCM_REMOVE = 32147,
  ID_NXD_SCM_DELETE = 32155,
  ID_NXD_SCM_VERSION_TREE = 32158,
  ID_NXD_EXPORT_ITEM_LIST = 32159,
  ID_NXD_COPY_ITEM_TEXT = 32164,
  ID_NXD_VIEW_PROJECT_EXPLORER = 4000,
};

// The bar's own message: an image resource item to remove (wParam: kind in
// the high word, lParam: the item). The trees' messages are NxdTreeMessage.
enum : UINT { WM_NXDBAR_REMOVE_IMAGE_RESOURCE = WM_USER + 0x22 };

// What the bar needs of the running designer: the main frame implements it;
// tests give their own. Questions have harmless defaults; an operation with
// an effect that a host does not implement tells the user it is not
// available (NotAvailable) and answers failure, never success.
class INxdBarHost {
 public:
  virtual ~INxdBarHost() = default;

  // The user is told that the operation is not available here (a line on
  // the Message pane and a box); the defaults of effectful operations.
  void NotAvailable(LPCWSTR operation);

  // --- bar, notifications, source-control state, open and close ---
  // The application's project list.
  virtual QzProjectList* GetProjectList() { return nullptr; }
  // A line for the output pane's Message page (printed as it stands).
  virtual void PrintMessage(LPCWSTR text);
  // The status bar's first pane.
  virtual void SetStatusText(LPCWSTR text) {}
  // The bar renamed a file (its old file is gone): what the designer keeps
  // by the old path, the recent-file list, follows it.
  virtual void FileRenamed(LPCWSTR oldPath, LPCWSTR newPath) {}
  // A question or warning box (MB_* type); answers IDYES, IDNO, IDOK, IDCANCEL.
  virtual int AskUser(LPCWSTR text, UINT type);
  // The form designer reads component properties for itself: log lines are kept out.
  virtual BOOL IsLogSuppressed() { return FALSE; }
  // The design surface of the active form view gets the focus back (not
  // while all documents are being closed).
  virtual void FocusDesignSurface() {}
  // Options of the designer.
  virtual BOOL IsUseScm() { return FALSE; }
  virtual BOOL IsCheckInOnClose() { return FALSE; }
  virtual BOOL IsCheckStatus() { return FALSE; }
  virtual BOOL IsCheckExpand() { return FALSE; }
  virtual CString GetScmType() { return CString(); }
  // The source-control adaptor object the main frame loaded, or null.
  virtual CNxdScmAdp* GetScmAdaptor() { return nullptr; }
  // The main frame's source-control operations on tree items.
  // (Only the trees' images and cached states follow it.)
  virtual void RefreshItemScmStatus(CNxdTreeView* tree, HTREEITEM item, int flag) {}
  virtual void RemoveItemFromScm(int deleteToo) { NotAvailable(L"Remove From Source Control"); }
  // The runtime folders and the per-project component folder.
  virtual CString GetCacheFolder() { return CString(); }
  virtual CString GetScriptFolder() { return CString(); }
  virtual CString GetComponentFolder() { return CString(); }
  virtual void SetProjectComponentFolder(LPCWSTR folder) = 0;
  virtual void SetLastProject(LPCWSTR name, LPCWSTR folder) {}
  // A debug run is in progress / end it.
  virtual BOOL IsDebugging() { return FALSE; }
  virtual void EndDebug() = 0;
  // Closes every editor window, each asking about its unsaved changes;
  // FALSE when one refused.
  virtual BOOL CloseAllDocuments() {
    NotAvailable(L"Close All");
    return FALSE;
  }
  virtual void ClearActiveFormFrame() = 0;
  virtual void ClearEditingLock() {}
  // Re-reads the record's Start XML; FALSE when that failed.
  virtual BOOL ReloadProject(ProjectRecord* record) {
    NotAvailable(L"Reload");
    return FALSE;
  }
  // The project's components (registry, toolbox, templates) and protocol modules.
  virtual void ReloadProjectComponents(ProjectRecord* record) = 0;
  virtual void ClearProjectComponents() = 0;
  // The bar goes: the component registry is emptied (nothing else is shown any more).
  virtual void ClearComponentRegistry() {}
  virtual void LoadProtocolModules(ProjectRecord* record) { NotAvailable(L"Loading the protocol modules"); }
  // The project became current or was closed (title, options, panes).
  virtual void ProjectOpened(ProjectRecord* record) {}
  virtual void ProjectClosed() {}
  // The explorer's trees are filled (after an open or a reload).
  virtual void TreesFilled() {}
  // The options the trees follow, the component registry's images, the
  // designer's web-service list ("nxd_web_svc.xml").
  virtual NxdTreeOptions GetTreeOptions() { return NxdTreeOptions(); }
  virtual INxdComponentImages* GetComponentImages() { return nullptr; }
  virtual const Qz_XmlDOM* GetWebServiceList() { return nullptr; }

  // --- service calls and service lists ---
  // The module base name the options' adaptor list registers under name
  // ("Http", "Local"); the built-in list's module by default.
  virtual CString GetServiceAdaptorModule(LPCWSTR name);
  // The folder adaptor modules are loaded from (by full path): the running
  // program's folder by default.
  virtual CString GetServiceAdaptorFolder();
  // The folder of the direct HTTP calls' log; "" (no log) by default.
  virtual CString GetHttpLogFolder() { return CString(); }
  // The project's protocol adaptor object whose id is the scheme (any case),
  // or null; by default the one the project's platform global loaded.
  virtual Qz_ExprObject* FindProtocolAdaptor(ProjectRecord* record, LPCWSTR scheme);
  // The service execution dialog with the parameter description (a layout,
  // or with isLayout 0 a local database's statement text): IDOK with the
  // variables and datasets to send, else IDCANCEL (the default).
  virtual int RunServiceParamDialog(CWnd* parent, LPCWSTR description, BOOL isLayout, Qz_VariableList& vars,
                                    Qz_DatasetList& datasets) {
    NotAvailable(L"Execute Business Service");
    return IDCANCEL;
  }
  // The name-filter dialog: IDOK with the filter text, else IDCANCEL (the default).
  virtual int RunServiceFilterDialog(CWnd* parent, CString& filter) {
    NotAvailable(L"Enter Name Filter");
    return IDCANCEL;
  }

  // --- tree commands, deleting, renaming, finding ---
  // The document windows (frames). Opening answers the new frame, or null
  // when the document did not open.
  virtual HWND OpenFormDocument(ProjectFormItem* record, HTREEITEM item) {
    NotAvailable(L"Opening a form");
    return nullptr;
  }
  virtual HWND OpenScriptDocument(ProjectScriptItem* record, HTREEITEM item) {
    NotAvailable(L"Opening a script");
    return nullptr;
  }
  virtual HWND OpenGlobalDocument(HTREEITEM item, int mode) {
    NotAvailable(L"The Global document");
    return nullptr;
  }
  // The open Global document's frame, or null.
  virtual HWND GetGlobalFrame() { return nullptr; }
  // The open editor of a file (a script or plain file), or null.
  virtual HWND FindOpenDocument(LPCWSTR path) { return nullptr; }
  // Selects the frame's tab in the MDI tab row, else activates the frame.
  virtual void ActivateDocument(HWND frame) = 0;
  // An open form: the property bar is bound to its view, its tab selected
  // (else its frame activated), and the view shows the item.
  virtual void ShowFormItem(HWND frame, CNxdTreeView* tree, HTREEITEM item) = 0;
  // The form view's script page (kind 7) or XML source page (kind 5) at the
  // line, the caret kept visible and the text found forwards from there.
  virtual void ShowFormLine(HWND frame, int kind, int line, LPCWSTR findText) {
    NotAvailable(L"Showing the line in the form");
  }
  // The form view is locked (its file is in the group's lock-file list).
  virtual void SetFormLocked(HWND frame) = 0;
  // A script view goes to the function's definition.
  virtual void GotoScriptFunction(HWND frame, LPCWSTR function) = 0;
  // The open Global document: property bar bound; its tab selected and the
  // item shown (1), or only the frame activated when it has no tab (0).
  virtual void ShowGlobalItem(HWND frame, HTREEITEM item, int mode) { NotAvailable(L"The Global document"); }
  // Whether the frame's document has unsaved changes (TRUE without a view).
  virtual BOOL IsDocumentModified(HWND frame) { return TRUE; }
  // The frame's view writes its document.
  virtual BOOL SaveDocument(HWND frame) {
    NotAvailable(L"Save");
    return FALSE;
  }
  // Save As and Rename of forms and scripts (caption empty or "Rename"):
  // the item of the written copy, or null when cancelled or failed.
  virtual HTREEITEM SaveFormFileAs(ProjectFormItem* record, HTREEITEM item, LPCWSTR caption) {
    NotAvailable(caption && *caption ? caption : L"Save As");
    return nullptr;
  }
  virtual HTREEITEM SaveScriptFileAs(ProjectScriptItem* record, HTREEITEM item, LPCWSTR caption) {
    NotAvailable(caption && *caption ? caption : L"Save As");
    return nullptr;
  }
  // The save form of the file dialog (title, filter pairs as the common
  // dialog takes them, path in and out); FALSE when cancelled.
  virtual BOOL AskFilePath(LPCWSTR title, LPCWSTR filter, CString& path);
  // A modal editor of the Start XML on the item (null without one); IDOK
  // when it changed the project.
  virtual int RunItemEditor(int editor, CNxdTreeView* tree, HTREEITEM item, LPCWSTR text, int value) {
    NotAvailable(L"This editor");
    return IDCANCEL;
  }
  // The modeless Properties dialog, made with the bar as parent (null: none),
  // and what it shows: mode 0 a form (record and group), 1 a web service.
  virtual CDialog* CreatePropertyDialog(CWnd* parent) {
    NotAvailable(L"Properties");
    return nullptr;
  }
  virtual void ShowPropertyInfo(CDialog* dialog, int mode, ProjectFormItem* form, Qz_AppGroup* group,
                                Qz_DOMElement* webService) {}
  // Escape in the bar: the active editor window gets the focus.
  virtual void ActivateActiveEditor() {}
  // The main frame's current search text.
  virtual CString GetSearchText() { return CString(); }
  // The option lastappgroup is set and the options written.
  virtual void SetLastAppGroup(LPCWSTR groupId) {}
  // Whether source control reports the item checked out.
  virtual BOOL IsItemCheckedOut(CNxdTreeView* tree, HTREEITEM item) { return FALSE; }
  // The registered web services: the index of a name (exact), -1 when not
  // registered; removing one (from the names and the list document); writing
  // the list file. FALSE when the file could not be written.
  virtual int FindWebService(LPCWSTR name) { return -1; }
  virtual void RemoveWebService(int index, LPCWSTR name) { NotAvailable(L"Removing a web service"); }
  virtual BOOL SaveWebServiceList() {
    NotAvailable(L"Saving the web-service list");
    return FALSE;
  }
  // A command the bar does not handle goes on through the main frame's
  // command route (FALSE: nobody handled it).
  virtual BOOL RouteFrameCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) { return FALSE; }

  // --- image resources, refresh, source control, deploy, moving files ---
  // The file dialog that opens a file: TRUE with the chosen path.
  virtual BOOL ChooseOpenFile(LPCWSTR title, LPCWSTR filter, LPCWSTR folder, CString& path) {
    NotAvailable(title && *title ? title : L"Open");
    return FALSE;
  }
  // The image resource dialog, for a group (group and the resource file to
  // make) or for a form (its new image list); TRUE when it ended with OK,
  // with the path the group's resource was written to in writtenPath.
  virtual BOOL RunImageResourceDialog(CNxdTreeView* tree, HTREEITEM item, ProjectGroupItem* group, LPCWSTR path,
                                      Qz_ImageItemList* images, CString* writtenPath) {
    NotAvailable(L"Image resources");
    return FALSE;
  }
  // A form's open editor: asked to save its changes (FALSE: the user
  // cancelled; TRUE also when it is not open), and closed.
  virtual BOOL QuerySaveForm(ProjectFormItem* record) {
    NotAvailable(L"Saving a form");
    return FALSE;
  }
  virtual void CloseForm(ProjectFormItem* record) { NotAvailable(L"Closing a form"); }
  // A script's open editor: whether there is one, asked to save, closed, saved.
  virtual BOOL IsScriptOpen(ProjectScriptItem* record) { return FALSE; }
  virtual BOOL QuerySaveScript(ProjectScriptItem* record) {
    NotAvailable(L"Saving a script");
    return FALSE;
  }
  virtual void CloseScript(ProjectScriptItem* record) { NotAvailable(L"Closing a script"); }
  // The script's open editor writes its text; FALSE when that failed (TRUE
  // when it is not open).
  virtual BOOL SaveScript(ProjectScriptItem* record) {
    NotAvailable(L"Saving a script");
    return FALSE;
  }
  // Reloads a web service's description into the designer's list: its
  // element there, or null.
  virtual const Qz_DOMElement* AddWebService(LPCWSTR name, LPCWSTR url) {
    NotAvailable(L"Reloading a web service");
    return nullptr;
  }
  // Uploads the files of a tree item (singleItem 0 for a whole group).
  virtual void DeployItem(CNxdTreeView* tree, HTREEITEM item, LPCWSTR text, BOOL singleItem) {
    NotAvailable(L"Deploy");
  }
  // Source control of tree items. The defaults hand the item's files to
  // GetScmAdaptor() (NxdScmItems.h) and print its text; they answer the
  // adaptor's result (2 without an adaptor).
  virtual int RunScmItemCommand(UINT command, CNxdTreeView* tree, HTREEITEM item, ProjectRecord* project);
  // The options handed to the adaptor: UseCQ and OnlyUser.
  virtual int GetScmUseCq() { return 0; }
  virtual int GetScmOnlyUser() { return 1; }
  virtual int IsScmItemCheckedOut(CNxdTreeView* tree, HTREEITEM item, ProjectRecord* project);
  // Re-reads the files of an item after a source-control step (0 checked
  // out, 1 not, 2 always) and refreshes their open windows.
  virtual void ReloadTreeItem(CNxdTreeView* tree, HTREEITEM item, int mode) { NotAvailable(L"Reloading the item"); }
  // Saves the open documents of an item (a folder: of every item below);
  // FALSE when the user cancelled.
  virtual BOOL SaveTreeItemDocuments(CNxdTreeView* tree, HTREEITEM item) {
    NotAvailable(L"Saving the item's documents");
    return FALSE;
  }
  // Saves and offers the item's files to source control (new files).
  virtual BOOL SaveAndOfferScmAdd(CNxdTreeView* tree, HTREEITEM item, ProjectRecord* project);
  // The option that offers files to source control when they are made.
  virtual BOOL IsAddFileInsert() { return FALSE; }
};

class CBarProject : public CXTResizeDialog, public Qz_PlatformEventHandler {
  DECLARE_DYNAMIC(CBarProject)
 public:
  explicit CBarProject(CWnd* parent = nullptr);
  ~CBarProject() override;

  // Makes the bar's window as a child of the frame from its template.
  BOOL CreateBar(CWnd* frame);
  void SetHost(INxdBarHost* host) { m_pHost = host; }
  INxdBarHost* Host();

  // ===== The bar (NxdBarProject.cpp) =====
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  // The four tabs and their trees: 0, or -1 when a tab cannot be added.
  int InitTabs();
  // The tree of the selected tab, or null.
  CNxdTreeView* GetCurrentTree() const;
  HTREEITEM GetSelectedItem() const;
  // The tree of a tab index (0 Applications, 1 Data, 2 Global, 3 Web Service), or null.
  CNxdTreeView* GetTree(int index) const;
  CNxdTreeView* GetApplicationsTree() const { return m_pTrees[kTreeApplications]; }
  CNxdTreeView* GetDataTree() const { return m_pTrees[kTreeData]; }
  CNxdTreeView* GetGlobalTree() const { return m_pTrees[kTreeGlobal]; }
  CNxdTreeView* GetWebServiceTree() const { return m_pTrees[kTreeWebService]; }
  // Selects a tab (and its tree).
  void SelectTab(int index);
  // "Export Item List" is enabled: the Applications tab is shown and its
  // tree holds a form, script or images item (kinds 1, 7, 11) anywhere.
  BOOL CanExportItemList() const;
  ProjectRecord* GetCurrentProject() const { return m_pProject; }
  int GetLoadingProject() const { return m_nLoadingProject; }
  CXTFlatComboBox& FindBox() { return m_findBox; }
  CXTTabCtrl& TabControl() { return m_tabCtrl; }
  // The modeless Properties dialog (owned by the bar from then on).
  CDialog* GetPropertyDialog() const { return m_pPropertyDlg; }
  void SetPropertyDialog(CDialog* dialog) { m_pPropertyDlg = dialog; }

  // Platform notifications.
  void OnItemLoaded(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) override;
  void OnJobComplete(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) override;
  void OnLoadError(const Qz_WString& type, const Qz_WString& url, const Qz_Result& result) override;
  void OnError(int code, const Qz_WString& text) override;
  void OnAddLog(const Qz_WString& text, int flag) override;
  void OnBeforeNavigate(const Qz_WString&, const Qz_WString&, const Qz_WString&) override {}
  void OnLoadMenu(Qz_DOMElement*, const Qz_WString&, const Qz_WString&, const Qz_WString&) override {}
  void OnChangedGlobalInfo(const Qz_WString&, const Qz_WString&) override {}

  // ===== Source-control state and deploy (NxdBarProject.cpp) =====
  // Offers to check in the project's checked-out files (UseSCM and CheckInClose on).
  void CheckInOnClose();
  LRESULT OnItemExpanded(WPARAM item, LPARAM tree);
  void OnUpdateDeploy(CCmdUI* ui);
  void OnRemoveFromScm();
  void OnDeleteFromScm();

  // ===== Building the trees (NxdBarProject.cpp) =====
  int BuildApplicationsTree();
  int BuildDataTree();
  int BuildGlobalTree();
  int BuildWebServiceTree();
  HTREEITEM AddAppGroupItem(ProjectGroupItem* group, HTREEITEM after);
  int LoadAppGroupItems(HTREEITEM groupItem, BOOL reload, BOOL full);
  HTREEITEM AddFormItem(CNxdTreeView* tree, HTREEITEM groupItem, ProjectGroupItem* group, LPCWSTR fileName);
  int UpdateFormItem(ProjectGroupItem* group, HTREEITEM item, ProjectFormItem* record, BOOL reload);
  int FillFormItem(HTREEITEM item, ProjectFormItem* record, BOOL clear);
  int FillFormComponents(HTREEITEM formItem, ProjectFormItem* record);
  int FillFormScript(HTREEITEM formItem, ProjectFormItem* record);
  int LoadScriptGroupItems(HTREEITEM groupItem);
  HTREEITEM AddScriptItem(HTREEITEM groupItem, ProjectGroupItem* group, LPCWSTR fileName);
  int ReloadScript(HTREEITEM item, ProjectScriptItem* record);
  int LoadFileGroupItems(HTREEITEM groupItem);
  int FillDataGroups();
  HTREEITEM AddDataGroupItem(HTREEITEM parent, Qz_AppGroup* group, LPCWSTR type);
  HTREEITEM AddWebServiceItem(const Qz_DOMElement* element);
  int FillWebServiceItem(HTREEITEM item, const Qz_DOMElement* element);
  // A form item's record read from its file (1 when read).
  int LoadFormItem(ProjectFormItem* record, HTREEITEM item, BOOL fill);
  // Branches the readers fill.
  int FillFormImages(HTREEITEM formItem);
  int FillImages();
  int FillImageItems(CNxdTreeView* tree, HTREEITEM folder);
  int FillFormScriptFunctions(ProjectFormItem* record);
  void FillScriptFunctions(HTREEITEM item, ProjectScriptItem* record);
  int FillGlobalVariables();
  // The Global tree's "Global Datasets", "Global DataObjects" and "Global
  // ServiceObjects" refilled from the open project's runtime global; a
  // folder keeps its place. 0 without an open project.
  int FillGlobalDatasets();
  int FillDataObjects();
  int FillServiceObjects();
  // The Global tree's script item again from the Start XML's Script (after
  // a save of the Global document); 1 when refilled.
  int FillGlobalScript();
  // The Style branch of the Global tree again from the runtime's templates.
  int FillStyleItems();
  // The Data tree's Protocols branch rebuilt from the Start XML.
  int FillProtocolItems();
  // The Global tree's "MDI info.", "Frames" and "EXTAPIS" branches rebuilt
  // from the Start XML in their places (NxdBarProjectSections.cpp).
  int FillMdiInfo();
  int FillFrames();
  int FillExtapis();
  HTREEITEM AddFileItem(ProjectGroupItem* group, LPCWSTR fileName, HTREEITEM parent);

  // ===== Opening and closing (NxdBarProject.cpp) =====
  // 1 when the project is open or its load started, 0 on failure.
  int OpenProject(int index);
  int ActivateProject(ProjectRecord* record);
  // 1 when no project is open afterwards, 0 when the user or an editor refused.
  int CloseProject();
  void FocusCurrentTree();

  // ===== Service calls and service lists (NxdBarProjectServices.cpp) =====
  // The routes of a data group's requests (NxdServiceCalls.h): 1, or 0 with
  // "ErrorMsg" in the variables.
  int CallGatewayService(ProjectGroupItem* group, int kind, LPCWSTR service, Qz_VariableList* variables,
                         Qz_DatasetList* datasets, int split);
  int CallLocalDbService(Qz_AppGroup* group, int kind, LPCWSTR service, Qz_VariableList* variables,
                         Qz_DatasetList* datasets);
  int CallPlatformServerService(Qz_AppGroup* group, int kind, LPCWSTR service, Qz_VariableList* variables,
                                Qz_DatasetList* datasets);
  // The open project's "<project>_Svc.xml" in the program folder.
  CString GetServiceListPath();
  void LoadServiceDocument();
  void InitServiceDocument();
  // 1 when written (whole, through a temporary file), else 0 (printed).
  int SaveServiceDocument();
  int LoadServiceList(HTREEITEM groupItem, ProjectGroupItem* group, LPCWSTR filter);
  int LoadServiceLayout(HTREEITEM serviceItem);
  int ExecuteService(HTREEITEM serviceItem);
  int LoadCachedServices(LPCWSTR groupId, HTREEITEM groupItem);
  void OnRefreshFiltered();
  void OnExecuteService();
  // The designer's small service dialog (until the business-service dialogs
  // exist): a caption, a read-only text (null: none), a prompt over an edit
  // box, the OK button's text and Cancel. IDOK with the edit's text in
  // value, else IDCANCEL.
  static int RunServiceTextDialog(CWnd* parent, LPCWSTR caption, LPCWSTR text, LPCWSTR prompt, LPCWSTR okText,
                                  CString& value);
  Qz_XmlDOM& ServiceDocument() { return m_serviceDoc; }

  // ===== Tree commands, deleting, renaming, finding (NxdBarProjectCommands.cpp) =====
  BOOL PreTranslateMessage(MSG* msg) override;
  // The bar's own commands first; the rest go on through the main frame.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  // Only the bar's own message map (the main frame's route uses this).
  BOOL RouteOwnCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);
  void OnContextMenu(CWnd* wnd, CPoint point);
  // The context menu for the current tree's selected item (before it is shown).
  NxdMenu BuildContextMenu();
  void OnSetFocus(CWnd* oldWnd);
  LRESULT OnTreeItemActivate(WPARAM kindAndTree, LPARAM item);
  LRESULT OnTreeSelChanged(WPARAM treeId, LPARAM tree);
  int GetDragItemKind() const;
  // What the enabling rules see of the current tree and its selected item.
  NxdItemState GetItemState();
  void OnUpdateTreeCommand(CCmdUI* ui);
  void OnEditItem();
  void OnOpenItem();
  void OnItemProperties();
  // Properties with the show flag (1 from the command, 0 after a selection change).
  void ShowItemProperties(BOOL show);
  void OnSaveItem();
  void OnSaveItemAs();
  void OnCloseItem();
  void OnCopyItemText();
  void OnDelete();
  void OnUpdateDelete(CCmdUI* ui);
  void OnRenameItem();
  // Rename of a form or script item: save writes the new copy (the item,
  // its open window or null, whether it is a form) and answers its item;
  // then the old files that the new item does not use are deleted, the new
  // item is selected and the old one removed. 1 when renamed.
  using NxdItemSaver = std::function<HTREEITEM(HTREEITEM item, HWND window, BOOL form)>;
  int RenameItem(CNxdTreeView* tree, HTREEITEM item, const NxdItemSaver& save);
  void OnAddImage();
  // Enter in the find box: the text searched in the current tree; the found
  // item selected alone (null when none).
  HTREEITEM FindNext(BOOL backward);
  int OpenForm(HTREEITEM item, int kind, ProjectFormItem* record, int line);
  int OpenScript(CNxdTreeView* tree, HTREEITEM item, int kind, ProjectScriptItem* record);
  int DeleteSelectedItem();
  int DeleteFileItem(CNxdTreeView* tree, HTREEITEM item, int kind);
  int DeleteWebServiceItem(CNxdTreeView* tree, HTREEITEM item, int kind);
  int SetItemTextByData(int treeIndex, int kind, LPCWSTR name, LPCWSTR newText, HTREEITEM start);
  void RefreshFormTitles();
  HTREEITEM FindFileItem(LPCWSTR path);
  HTREEITEM FindItemContaining(CNxdTreeView* tree, LPCWSTR text, BOOL backward);
  int IsInFileGroup(CNxdTreeView* tree, HTREEITEM item);
  void ShowGlobalDocument(HTREEITEM item, int mode);
  // The Properties dialog on a form (its record and group, either may be null).
  void ShowFormProperties(ProjectFormItem* form, Qz_AppGroup* group, BOOL create);
  void ShowWebServiceProperties(Qz_DOMElement* element, BOOL create);

  // ===== Image resources, refresh, source control, deploy, moving files (NxdBarProjectFiles.cpp) =====
  int AddImageResource(CNxdTreeView* tree, HTREEITEM groupItem);
  int NewImageResource(CNxdTreeView* tree, HTREEITEM formItem);
  int ResetImageResources(CNxdTreeView* tree, HTREEITEM item);
  void OnRefresh();
  int RefreshWebService(HTREEITEM item);
  void OnDeploy();
  void OnCheckOut();
  void OnCheckIn();
  void OnUndoCheckOut();
  void OnShowVersionTree();
  void OnShowHistory();
  void OnShowDifferences();
  void OnAddToSourceControl();
  // 1 when files were copied or moved.
  int DropItem(HTREEITEM dragged, HTREEITEM target, int kind, BOOL move);
  LRESULT OnRemoveImageResource(WPARAM kindAndTree, LPARAM item);
  // Remove (0) or Delete (1) From Source Control on the current tree's
  // selected item: 1 when the item was removed from the tree; an open form
  // or script is refused.
  int RemoveSelectedFromScm(int deleteToo);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnDestroy();
  afx_msg void OnFindBoxSetFocus();
  DECLARE_MESSAGE_MAP()

 private:
  // ===== The bar (NxdBarProject.cpp) =====
  // Inserts a model item and its children (the tree takes the records it frees).
  HTREEITEM InsertModel(CNxdTreeView* tree, HTREEITEM parent, NxdExplorerItem& item, HTREEITEM after);
  // Inserts the model items under parent, one after the other (the first
  // after after), with their branches; answers each item's tree item (null
  // where its insert failed). The tree control looks up every item a message
  // names by a walk over all its items in the order they were made, so the
  // items with children are made first, level by level, and the rest after
  // them, each in its place among its siblings: every lookup stays among the
  // few items with children, not the whole tree.
  std::vector<HTREEITEM> InsertModels(CNxdTreeView* tree, HTREEITEM parent, const std::vector<NxdExplorerItem*>& items,
                                      HTREEITEM after);
  // Inserts a model's children under parent after its last child.
  void InsertChildren(CNxdTreeView* tree, HTREEITEM parent, NxdExplorerItem& model);
  // One model item without its children.
  HTREEITEM InsertModelItem(CNxdTreeView* tree, HTREEITEM parent, NxdExplorerItem& item, HTREEITEM after);
  // Reads the Start XML's global section with fill and refills the Global
  // tree's first folder of the kind with the read folder's children (a
  // missing folder is inserted); answers what fill answered, 0 without an
  // open project or a folder to fill.
  using GlobalFill = int (NxdGlobalReader::*)(NxdExplorerItem*, Qz_Container*, const Qz_DOMElement*);
  int FillGlobalFolder(int kind, LPCWSTR section, GlobalFill fill);
  HTREEITEM InsertBranch(CNxdTreeView* tree, HTREEITEM parent, NxdExplorerItem* model);
  static void SetRecordTreeItem(int kind, void* object, HTREEITEM item);
  NxdTreeOptions TreeOptions();
  int BuildTree(int index, int (*build)(CBarProject*, NxdProjectTreeBuilder&, NxdExplorerItem&));
  int RefillGroup(HTREEITEM groupItem, int (NxdProjectTreeBuilder::*load)(NxdExplorerItem*), BOOL full);
  void RefreshGroupScmStates();
  void BeginWait();
  void EndWait();

  // ===== The bar's state (NxdBarProject.cpp) =====
  INxdBarHost* m_pHost;
  CXTTabCtrl m_tabCtrl;
  CXTFlatComboBox m_findBox;
  CImageList m_tabImages;
  BOOL m_bInitialized;
  HACCEL m_hAccel;
  int m_nLoadingProject;
  ProjectRecord* m_pProject;
  CNxdTreeView* m_pTrees[4];
  HTREEITEM m_hGlobalParent;
  CDialog* m_pPropertyDlg;  // the modeless Properties dialog, owned; made on first use
  CWnd* m_pFocusWnd;
  Qz_XmlDOM m_serviceDoc;
  HCURSOR m_hSavedCursor;
  NxdDeployProfileCheck m_deployProfile;  // Deploy's availability, read when the profile changes

  // ===== Service calls and service lists: state =====
  class ServiceEnv;
  // A request of the group's route: list (kind 0), layout (1) or call (2)
  // as the commands send them; 1 answered, 0 failed.
  int RequestServiceList(ProjectGroupItem* group, Qz_VariableList& vars, Qz_DatasetList& dss);
  int RequestServiceLayout(ProjectGroupItem* group, LPCWSTR service, Qz_VariableList& vars, Qz_DatasetList& dss);
  int CallGatewayTwice(ProjectGroupItem* group, int firstKind, int firstSplit, int secondKind, LPCWSTR service,
                       Qz_VariableList& vars, Qz_DatasetList& dss);
  int RequestServiceDescription(ProjectGroupItem* group, LPCWSTR service, Qz_VariableList& vars,
                                Qz_DatasetList& dss);
  int RequestServiceExecution(ProjectGroupItem* group, LPCWSTR service, Qz_VariableList& vars, Qz_DatasetList& dss);
  HTREEITEM FindOrAddServiceFolder(CNxdTreeView* tree, HTREEITEM groupItem, LPCWSTR name);
  HTREEITEM AddServiceItem(CNxdTreeView* tree, HTREEITEM groupItem, LPCWSTR id, BOOL shorten, Qz_DOMElement* element);
  HTREEITEM FindOrAddFolderItem(CNxdTreeView* tree, HTREEITEM parent, LPCWSTR text, int kind, HTREEITEM& folder);
  void AddDatasetItem(CNxdTreeView* tree, HTREEITEM folder, Qz_Dataset& ds, Qz_DOMElement* service, LPCWSTR io,
                      int order, BOOL keepCopy);
  void PrintServiceFailure(LPCWSTR format, const Qz_VariableList& vars);
  int PrintServerRefusal(const Qz_VariableList& vars);

  // ===== Tree commands: state =====
  HWND OpenFrameOf(CNxdTreeView* tree, HTREEITEM item);
  int RenameFile(CNxdTreeView* tree, HTREEITEM item);
  void DeleteOldFile(LPCWSTR path);
  BOOL m_bRoutingToFrame = FALSE;  // a command is on its way through the main frame

  // ===== Files: state =====
  // An edit of the open project's Start XML: Begin takes the lock first (0
  // and a message when it is refused: nothing may change); End writes the
  // document and releases what Begin took (0 when the write failed, reported).
  int BeginStartXmlEdit(BOOL* tookHold);
  int EndStartXmlEdit(BOOL tookHold);
  int DropScript(CNxdTreeView* tree, HTREEITEM dragged, HTREEITEM targetGroup, BOOL move);
  int DropForm(CNxdTreeView* tree, HTREEITEM dragged, HTREEITEM targetGroup, int kind, BOOL move);
  void OfferScmAdd(CNxdTreeView* tree, HTREEITEM added);
  int RefreshItem(CNxdTreeView* tree, HTREEITEM item, int kind);
  void AskReloadProject(LPCWSTR question);
  int RunScmStep(UINT command);
};
