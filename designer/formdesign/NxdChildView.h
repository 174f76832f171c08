// The form view of a form window: the page tab control over the design
// page, the dataset page, the XML source page, the script page and the
// service-object and data-object pages. The view keeps the pages in step
// with each other and with the form item, routes property changes to the
// page that owns the object, and answers for unsaved changes.
#pragma once
#include <mfclayer.h>
#include <mossglen/SciTE.h>
#include <tk/tabs.h>

#include "NxdCompList.h"
#include "NxdDatasetFormDlg.h"
#include "NxdDesignCommands.h"
#include "NxdEditorView.h"
#include "NxdDocTargets.h"
#include "NxdFormDlg.h"
#include "NxdFormDlgSurface.h"
#include "NxdFormViewServices.h"
#include "NxdObjectPage.h"
#include "NxdTrackerCanvas.h"

class CBarProperty;
class CChildFrame;
class CChildView;
class ProjectFormItem;
class ProjectGroupItem;

// The pages, in the order of their tabs.
enum NxdFormPage {
  kFormPageDesign = 0,
  kFormPageDataset = 1,
  kFormPageSource = 2,
  kFormPageScript = 3,
  kFormPageService = 4,
  kFormPageDataObject = 5,
  kFormPageCount = 6
};

const UINT NXD_IDC_PAGE_TABS = 1004;
const UINT NXD_IDC_SOURCE_PANE = 12001;
const UINT NXD_IDC_SCRIPT_PANE = 12002;

// The view's commands: 1 when a Start XML has a menu ("ConnectGroup" /
// "Menu" with an "Item"), and the editor popup (with "Input Function
// Description" when asked, for a caret on a line that begins with
// "function").
int ProjectHasMenu(Qz_XmlDOM* startXml);
HMENU NxdMakeEditorPopup(BOOL withFunctionDescription);
BOOL NxdCaretOnFunctionLine(CSciTE& pane);

// The Dataset page's owner: the live form's datasets, the form's other
// object names and the view's messages and caption.
class NxdFormDatasetOwner : public INxdDatasetOwner {
 public:
  explicit NxdFormDatasetOwner(CChildView* view) : m_view(view) {}
  Qz_PtrList* GetDatasetList() override;
  Qz_DatasetComp* CreateDataset(const wchar_t* name) override;
  int RemoveDataset(Qz_DatasetComp* dataset) override;
  int IsNameTaken(const wchar_t* name, const Qz_DatasetComp* except) override;
  int CheckDatasetId(const wchar_t* id) override;
  int IsDatasetIdAllowed(const wchar_t* id) override;
  int CheckColumnId(const wchar_t* id) override;
  void PrintMessage(const wchar_t* text) override;
  void Beep() override { ::MessageBeep(MB_ICONWARNING); }
  void NotifyModified() override;
  UINT GetCodePage() override;
  UINT GetDefaultCodePage() override;
  int GetUndoLimit() override;
  LCID GetLocale() override { return QzGetLCID(); }
  void GetExportPlace(Qz_WString& folder, Qz_WString& name) override;
  int CheckOutForEdit() override;
  int IsCheckOutOnEdit() override;
  void OnEntryAdded(Qz_NxdCompItem* entry) override;
  void OnEntryRemoving(Qz_NxdCompItem* entry) override;
  void OnEntryRenaming(Qz_NxdCompItem* entry, const wchar_t* newId) override;

 private:
  CChildView* m_view;
};

// The DataObject and ServiceObject pages' owner: the live form's data
// objects and web-service objects.
class NxdFormObjectOwner : public INxdObjectOwner {
 public:
  explicit NxdFormObjectOwner(CChildView* view) : m_view(view) {}
  Qz_PtrList* GetObjectList(int kind) override;
  Qz_ExprObject* CreateObject(int kind, const wchar_t* name) override;
  int RemoveObject(int kind, Qz_ExprObject* object) override;
  int IsNameTaken(const wchar_t* name, const Qz_ExprObject* except) override;
  int CheckObjectId(const wchar_t* id) override;
  void PrintMessage(const wchar_t* text) override;
  void NotifyModified() override;
  UINT GetDefaultCodePage() override { return m_datasets.GetDefaultCodePage(); }
  int GetUndoLimit() override { return m_datasets.GetUndoLimit(); }

 private:
  CChildView* m_view;
  NxdFormDatasetOwner m_datasets{m_view};
};

// The page tab control: a user's selection tells the view.
class CNxdPageTabs : public CXTTabCtrl {
 public:
  CChildView* m_pView = nullptr;

 protected:
  void OnSelChange() override;
};

// The design page's Edit operations for the main frame's Edit routing.
class NxdDesignPageEdit : public INxdDesignPage {
 public:
  explicit NxdDesignPageEdit(Qz_NxdFormDlg* page) : m_page(page) {}
  void Copy() override { m_page->CopySelection(); }
  void Cut() override { m_page->CutSelection(); }
  void Delete() override { m_page->DeleteSelection(); }
  void PasteComponents(int inPlace) override { m_page->PasteComponents(inPlace); }
  void SelectAll() override { m_page->SelectAll(); }
  void Undo() override { m_page->Undo(); }
  void Redo() override { m_page->Redo(); }
  BOOL CanUndo() override { return m_page->CanUndo(); }
  BOOL CanRedo() override { return m_page->CanRedo(); }

 private:
  Qz_NxdFormDlg* m_page;
};

// The view is an editor view: the base's XML pane is the Design Source
// page, its script pane the Script page; the base keeps the read-only
// state, the markers of both panes and the script completion.
class CChildView : public CNxdFormView,
                   public INxdFormViewServices,
                   public INxdPropertyBarHost,
                   public INxdDocView,
                   public INxdFormDesignView,
                   public INxdCanvasHost {
  DECLARE_DYNCREATE(CChildView)
 public:
  CChildView();
  ~CChildView() override;

  // Binding and opening (the frame binds the view before its first update).
  void BindFormItem(CChildFrame* frame, ProjectGroupItem* group, ProjectFormItem* item);
  // Loads the form into the design page and the script page.
  void OpenForm();
  ProjectFormItem* GetFormItem() override { return m_pItem; }
  CChildFrame* GetChildFrame() const { return m_pFrame; }

  // The pages.
  int GetCurrentPage() const { return m_nCurrentPage; }
  // The tab control's selection changed to page (by the user or SetPage).
  void OnPageChanged(int page);
  void ActivatePage();
  void ShowSourcePage();
  void ShowScriptPage();
  // Puts the script pane's caret on "function name" (whole word, from the
  // start); 1 when found.
  int GotoFunction(const wchar_t* name);
  Qz_NxdFormDlg& GetDesignPage_() { return m_design; }
  CSciTE& GetSourcePane() { return m_xmlPane; }
  CNxdPageTabs& GetPageTabs() { return m_tabs; }

  // The XML source page: rebuilt from the live form; checked, then applied
  // when the page is left. ValidateXmlSource answers 1 to go on;
  // ApplyXmlSource 1 when applied (or nothing to apply).
  void RefreshXmlSource(BOOL force = FALSE);
  int ValidateXmlSource(int leaving);
  int ApplyXmlSource(int reselect);
  // The script page from the item's script.
  void LoadScriptPane();
  // The pages' texts go back into the form item; 1 when written to the file.
  int SaveForm();
  BOOL IsSourceRefused() const { return m_bSourceRefused; }
  BOOL IsDirtySinceSave() const { return m_bDirtySinceSave; }

  // INxdFormViewServices
  Qz_NxdCompList* GetObjectList() override { return &m_objects; }
  NxdFormExtent& GetExtent() override { return m_extent; }
  int SetObjectProperty(const wchar_t* name, Qz_WString& value, int onPage, int kind, int commit) override;
  int IsValidComponentId(const wchar_t* id) override;
  // 1 when no property, event or method of the form bears the id; tells
  // nothing.
  int IsFreeComponentId(const wchar_t* id);
  void RefreshSourcePages() override;
  void UpdateFrameTitle() override;
  HWND GetViewHwnd() override { return m_hWnd; }
  int RecordPersistDataChange(const wchar_t* path, const Qz_WString& former) override;
  void ShowNeighbourPage(int step) override;
  // The property bar: these reach the main frame's bar while it is bound
  // to this view (nothing while the view is closing).
  int IsPropertyBarAttached() override;
  void AttachPropertyBar() override;
  void SelectObject(Qz_NxdCompItem* entry, int flag) override;
  void ShowMultiSelection(int kind) override;
  void ShowNothing() override;
  void RefreshPositionValues() override;
  void RefreshEventValues() override;
  void RefreshPropertyBar() override;
  Qz_NxdCompItem* GetSelectorObject() override;
  int RenameObject(Qz_NxdCompItem* entry, const wchar_t* newId) override;
  void RenameChildEntries(Qz_NxdCompItem* container) override;
  void AddSelectorEntry(Qz_NxdCompItem* entry) override;
  void RemoveSelectorEntry(const wchar_t* text) override;
  CNxdTreeView* GetAppTree() override;
  HTREEITEM GetFormTreeItem() override;
  void SetFormTreeText(const wchar_t* text) override;
  int GetToolboxCommand() override;
  void ResetToolboxPointer() override;
  Qz_RegCompList* GetComponentRegistry() override;
  Qz_NxdCompTemplateList* GetComponentTemplates() override;
  void PrintMessage(const wchar_t* text) override;
  void PrintDebug(const wchar_t* text) override;
  void SetStatusText(const wchar_t* text) override;
  void ActivateOutputTab() override {}
  int CheckComponentId(const wchar_t*) override { return 1; }
  const NxdPageOptions& GetOptions() override { return m_options; }
  ProjectRecord* GetCurrentProject() override;
  int CheckOutForEdit() override;
  // Whether an edit of this read-only form may check it out first.
  int IsCheckOutOnEdit();

  // INxdPropertyBarHost (the object list, the property change and the
  // view's window are the services' own).
  Qz_Component* GetLiveForm() override;
  Qz_AppGroup* GetAppGroup() override;
  Qz_PlatformGlobal* GetRuntimeGlobal() override;
  void GetSelectedComponents(Qz_PtrList& objects) override;
  void GetSelectedDatasets(Qz_PtrList& entries) override;
  void ShowObjectInPage(Qz_NxdCompItem* entry) override;
  Qz_WString GetObjectDescription(Qz_NxdCompItem*) override { return Qz_WString(); }
  void SetObjectDescription(Qz_NxdCompItem*, const wchar_t*) override {}
  // The project's description file is not kept by this build yet.
  int HasDescriptionStore() override { return 0; }
  BOOL GetDomainProject(Qz_WString& startXml, UINT& codePage) override;
  void GetScriptFunctions(Qz_WStrList& names) override;
  int FindInSourcePage(const wchar_t* text, int from) override;
  void ReloadDataset(int whole) override;
  // Event handlers and the script (NxdChildViewScript.cpp): what the
  // selection canvas and the property bar ask of the form's script side.
  int IsViewReadOnly() override { return GetReadOnlyState(); }
  int SetObjectEvent(int kind, const wchar_t* eventName, const wchar_t* handler, const wchar_t* function) override;
  void AppendHandler(const wchar_t* function) override;
  int EditContents(Qz_NxdCompItem* entry, Qz_WString& text) override;
  void ShowEventHandler(Qz_NxdCompItem* entry, const wchar_t* eventName, const wchar_t* handler) override;
  int GetEventFunction(Qz_NxdCompItem* entry, int i, Qz_WString& out) override;
  void* GetSelectedObject() override;
  void ReparseScript() override { RefreshScriptFunctions(nullptr, 1); }
  int HasScriptFunction(const wchar_t* name) override;
  int HasGlobalFunction(const wchar_t* name) override;
  void ForgetScriptFunction(const wchar_t* name) override;
  void ActivateViewFrame() override;
  int ShowGlobalFunction(const wchar_t* name) override;
  Qz_WString GetEventPrefix() override;
  // While the script pane holds changes, text (the pane's with fromPane) is
  // parsed into the form's script.
  void RefreshScriptFunctions(const wchar_t* text, int fromPane);
  // The text becomes the form item's script; with relist the explorer lists
  // its functions again.
  void TakeScript(const Qz_WString& text, BOOL relist);
  // Functions left out of the parsed list until the next parse.
  Qz_WStrList m_forgottenFunctions;

  // Contents editing: the project's character set and the form's code page.
  Qz_WString GetProjectCharset() override;
  UINT GetFormCodePage() override { return FormCodePage(); }
  // Binds the main frame's bar to this view unless it is bound already.
  void BindPropertyBar();
  // The bar forgets this view (and shows nothing) when it is bound to it.
  void DetachPropertyBar();

  // INxdDocView
  int GetDocKind() const override { return kDocForm; }
  HWND GetHwnd() const override { return m_hWnd; }
  int GetPage() const override { return m_nCurrentPage; }
  void SetPage(int page) override;
  BOOL IsClosing() const override { return m_bClosing; }
  void SetClosing(BOOL closing) override { m_bClosing = closing; }
  BOOL IsReadOnly() const override { return GetReadOnlyState(); }
  void SetReadOnly(BOOL readOnly) override;
  BOOL IsModified() override;
  BOOL Save() override { return SaveForm(); }
  CString GetFilePath() override { return m_strFilePath; }
  CString GetSecondPath() override { return m_strScriptPath; }
  BOOL CanCopy() override;
  BOOL CanPaste() override;
  BOOL CanSelectAll() override;
  void RefreshTitle() override { UpdateFrameTitle(); }
  INxdDatasetEditor* GetDatasetEditor() override {
    return m_nCurrentPage == kFormPageDataset && m_datasetPage.m_hWnd ? &m_datasetPage : nullptr;
  }
  CDatasetFormDlg& GetDatasetPage() { return m_datasetPage; }
  // The Dataset page's selection in the property bar while the page is
  // shown: one dataset, the common rows of several, or nothing.
  void ShowDatasetSelection();
  // The explorer's items of the form's datasets follow the page: one item
  // per dataset below the form's "Datasets" folder, in the page's order,
  // each with its column items.
  void SyncDatasetTreeItems();
  // The explorer's item of the form's dataset of that name, or null.
  HTREEITEM FindDatasetTreeItem(const wchar_t* name);
  // The XML source page with the dataset's Id="name" selected.
  void ShowDatasetSource(const wchar_t* name);
  // A service dataset (or one of its columns) of the explorer's Data tree
  // dropped on the Dataset page, on the dataset target (empty: none): the
  // "Bind Business Service" dialog, then the binding as one undo step of
  // the page. 1 bound; 0 cancelled or refused.
  int BindServiceDataset(CNxdTreeView* tree, HTREEITEM item, const wchar_t* target);
  // The service of a Data tree item: its service dataset (the item's own
  // copy, else the layout the explorer keeps in the service's element),
  // identifier and service name; FALSE when the item is not below a service.
  static BOOL ServiceOfItem(CNxdTreeView* tree, HTREEITEM item, Qz_Dataset& dataset, Qz_WString& serviceId,
                            Qz_WString& serviceName);
  // The design page's drop of a service layout on a component: a new dataset
  // of the whole layout bound to the service (an undo step of the Dataset page).
  Qz_NxdCompItem* AddServiceDataset(const wchar_t* serviceId, const wchar_t* layout, void* dataset) override;
  INxdDataList* GetDataObjectList() override {
    return m_nCurrentPage == kFormPageDataObject && m_dataObjectPage.m_hWnd ? &m_dataObjectPage : nullptr;
  }
  INxdDataList* GetServiceObjectList() override {
    return m_nCurrentPage == kFormPageService && m_servicePage.m_hWnd ? &m_servicePage : nullptr;
  }
  CNxdObjectPage& GetDataObjectPage() { return m_dataObjectPage; }
  CNxdObjectPage& GetServicePage() { return m_servicePage; }
  // The two object pages list the live form's objects again (a load), their
  // histories dropped.
  void ReloadObjectPages();
  // The property bar shows the current object page's selection: one
  // object, the multi-selection of its kind, or nothing.
  void ShowObjectSelection();
  // The object page of a designer kind (data objects, web-service objects), or null.
  CNxdObjectPage* ObjectPageOfKind(int kind);
  INxdDesignPage* GetDesignPage() override { return m_nCurrentPage == kFormPageDesign ? &m_designEdit : nullptr; }
  CSciTE* GetScriptEditor() override { return &m_scriptPane; }
  void MarkDebugLine(int line) override;
  void SetObjectListDisplay(BOOL, BOOL) override {}

  // INxdFormDesignView
  INxdDesignSurface* GetDesignSurface() override { return &m_surface; }
  BOOL IsLockControls() override { return m_bLockControls; }
  void SetLockControls(BOOL locked) override { m_bLockControls = locked; }
  BOOL BuildFormXml(Qz_Buffer& xml, CString& script) override;

  // INxdCompletionContext: the form's objects with the live form's
  // datasets, the live form as container, the Global script and the form's.
  Qz_NxdCompList* GetCompletionObjects() override;
  Qz_Container* GetCompletionContainer() override;
  void GetCompletionScripts(std::vector<const Qz_Script*>& scripts) override;
  const Qz_Script* GetDocumentScript() override;
  UINT GetIncludeCodePage() override { return FormCodePage(); }
  // The markers of the panes to and from the current project's session.
  void SaveViewMarkers();
  void RestoreViewMarkers();

  // Drops from the project explorer (NxdChildViewDrop.cpp): the view is a
  // drop target from its creation on; the design page binds what is dropped.
  DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
  void OnDragLeave() override;
  BOOL OnDrop(COleDataObject* data, DROPEFFECT dropEffect, CPoint point) override;
  // The component entry of the design page under a point of the view, or null.
  Qz_NxdCompItem* ComponentAtViewPoint(CPoint point);
  BOOL RegisterDropTarget();
  COleDropTarget m_dropTarget;
  // The view's commands (NxdChildViewCommands.cpp): the event-handler check
  // of saving (0 to cancel), running the form, the command ranges of the
  // toolbox (55000-55999), the verbs (56000-56999) and GoTo Event
  // (54000-54999), Fit To Image, the editor popup, the typing triggers and
  // showing an explorer item.
  BOOL BuildFormXml(Qz_Buffer& xml, CString& script, int scriptEmbedded);
  // The live form written as the form file holds it, with the script text.
  int WriteLiveForm(Qz_Buffer& xml, const Qz_WString& script, int scriptEmbedded);
  // What a save of the form as it opened would write: the item's baseline.
  void TakeSaveBaseline();
  int CheckEventHandlers(const wchar_t* scriptText);
  void QuickView(const wchar_t* formName);
  void DebugForm();
  void ShowTreeItem(HTREEITEM item);
  CString CollectComponentPath(HTREEITEM item);
  BOOL PreTranslateMessage(MSG* msg) override;
  afx_msg void OnQuickView();
  afx_msg void OnDebugForm() { DebugForm(); }
  afx_msg void OnToolboxCommand(UINT id);
  afx_msg void OnVerbCommand(UINT id);
  afx_msg void OnGotoEvent(UINT id);
  afx_msg void OnActiveScript();
  afx_msg void OnFitToImage();
  afx_msg void OnUpdateFitToImage(CCmdUI* ui);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);

  void OnInitialUpdate() override;
  void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;
  // The pages are emptied before the windows go.
  void Teardown();

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSetFocus(CWnd* oldWnd);
  DECLARE_MESSAGE_MAP()

 private:
  // The view kind and the separate script's path from the form item.
  void TakeScriptKind();
  // Entries of the completion's object list that this view made (the
  // datasets); the others are the object list's own.
  void ClearCompletionObjects();
  void InitCanvasExtent();
  void CreatePages();
  void LayoutPages();
  void ResetPaneUndo(CSciTE& pane);
  void SetPaneText(CSciTE& pane, const Qz_WString& text);
  Qz_WString PaneText(CSciTE& pane);
  // The form XML as the live form writes it, without Script and Images.
  BOOL BuildSourceText(Qz_WString& text);
  // That text made from the form's document as the file takes it.
  BOOL SourceTextOf(const Qz_XmlDOM& form, Qz_WString& text);
  // The XML source pane shows text (kept as it is when it holds it).
  void ShowXmlSource(const Qz_WString& text);
  UINT FormCodePage();
  // The main frame's property bar (null before its window exists), and the
  // bar while it is bound to this view and the view is not closing.
  CBarProperty* PropertyBar();
  CBarProperty* BoundBar();
  // Helpers of the commands.
  int ReportNotSaved();
  int UpdateModelFromPage();
  CString GroupName() const;
  void AddTabPageTreeItem(Qz_NxdCompItem* entry, Qz_Component* tab);
  Qz_WString FirstSelectedImageId(Qz_NxdCompItem** entry);
  void SetImageSize(Qz_NxdCompItem* entry, const CString& width, const CString& height);
  void FitToImageFile(Qz_NxdCompItem* entry, const Qz_WString& id);
  BOOL FocusedListState(BOOL selection);
  // The form's "Datasets" folder in the explorer (made when missing), or null.
  HTREEITEM DatasetsTreeFolder(BOOL make);
  // The bar's object selector lists the datasets while the Dataset page is shown.
  void AddDatasetSelectorEntries();
  void RemoveDatasetSelectorEntries();
  // A property or event of the Dataset page's selected datasets.
  int SetDatasetProperty(const wchar_t* name, Qz_WString& value, int isId, int commit);
  int SetDatasetEvent(const wchar_t* eventName, const wchar_t* handler);
  void ShowPageTab(int page);
  int ShowPageOfPane(int page);  // 0 when the page was refused

  CNxdPageTabs m_tabs;
  Qz_NxdFormDlg m_design;
  friend class NxdFormDatasetOwner;
  NxdFormDatasetOwner m_datasetOwner{this};
  CDatasetFormDlg m_datasetPage;
  friend class NxdFormObjectOwner;
  NxdFormObjectOwner m_objectOwner{this};
  CNxdObjectPage m_servicePage, m_dataObjectPage;
  Qz_NxdCompList m_objects;
  // The object list with an entry for each dataset of the live form, as
  // the completion sees it; rebuilt when the form's objects change.
  Qz_NxdCompList m_completionObjects;
  int m_nCompletionFormEntries = 0;
  NxdFormExtent m_extent;
  NxdPageOptions m_options;
  NxdFormDlgSurface m_surface{&m_design};
  NxdDesignPageEdit m_designEdit{&m_design};
  CChildFrame* m_pFrame = nullptr;
  ProjectGroupItem* m_pGroup = nullptr;
  ProjectFormItem* m_pItem = nullptr;
  // The item's script path (also of an embedded script, for finding the
  // window by a path); the base's script file path is the separate one.
  CString m_strScriptPath;
  int m_nCurrentPage = -1;
  BOOL m_bSourceRefused = FALSE;
  BOOL m_bLockControls = FALSE;
  BOOL m_bClosing = FALSE;
  BOOL m_bPagesMade = FALSE;
  BOOL m_bSwitching = FALSE;
  // Set by an applied XML source (not yet on disk), cleared by a save or a
  // reload: an applied source that clears the pages' histories is still unsaved.
  BOOL m_bDirtySinceSave = FALSE;
  // A check-out for an edit is running: the page that asked is inside its edit.
  BOOL m_bCheckingOut = FALSE;
  // While a save runs the frame's title is brought up to date once, at its
  // end: each change of the title is a round through the frames.
  BOOL m_bHoldTitle = FALSE;
  BOOL m_bTitlePending = FALSE;
  class TitleHold;
};
