// The Global document: the project-wide datasets, script, web-service
// objects and data objects of the open project in one window of the
// designer's Global template. The document holds nothing (the objects live
// in the project's runtime global, the saved form in the Start XML); the
// frame keeps the caption "Global" / "Global *" and asks before it closes;
// the view holds the four pages and writes the Global section back into
// the Start XML.
#pragma once
#include <mfclayer.h>
#include <mossglen/SciTE.h>
#include <qz/QzScriptLib.h>
#include <tk/tabs.h>

#include <vector>

#include "NxdCompList.h"
#include "NxdDatasetFormDlg.h"
#include "NxdDocTargets.h"
#include "NxdEditorView.h"
#include "NxdFormViewServices.h"
#include "NxdObjectPage.h"

class CBarProperty;
class CGlobalView;
class CNxdTreeView;
class ProjectRecord;
class Qz_PlatformGlobal;

// The pages, in the order of their tabs.
enum NxdGlobalPage {
  kGlobalPageDataset = 0,
  kGlobalPageScript = 1,
  kGlobalPageService = 2,
  kGlobalPageDataObject = 3,
  kGlobalPageCount = 4
};

const UINT NXD_IDC_GLOBAL_TABS = 1005;
const UINT NXD_IDC_GLOBAL_SCRIPT = 12003;

class CGlobalDoc : public CDocument {
  DECLARE_DYNCREATE(CGlobalDoc)
 public:
  CGlobalDoc();
  ~CGlobalDoc() override;
  // The view answers; the document's own flag is never set.
  BOOL IsModified() override { return FALSE; }
  void SetModifiedFlag(BOOL) override {}
};

class CGlobalFrame : public CMDIChildWnd, public INxdDocFrame {
  DECLARE_DYNCREATE(CGlobalFrame)
 public:
  CGlobalFrame();
  ~CGlobalFrame() override;

  void AttachView(CGlobalView* view) { m_pView = view; }
  CGlobalView* GetGlobalView() const;
  // "Global", with " *" while the view is modified.
  CString BuildCaption() const;
  void UpdateTitle();
  // 1 when the window may close: nothing unsaved, saved (Yes) or the
  // changes dropped (No: the explorer's Global tree is filled again from
  // the runtime global); 0 on Cancel or a failed save.
  int ConfirmClose();

  // INxdDocFrame
  INxdDocView* GetView() override;
  HWND GetHwnd() const override { return m_hWnd; }
  int QueryClose() override { return ConfirmClose(); }
  void Activate() override;
  void Destroy() override { DestroyWindow(); }

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  void ActivateFrame(int showCommand = -1) override;

 protected:
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnTabText(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  CGlobalView* m_pView = nullptr;  // not owned
  BOOL m_bAddedToList = FALSE;
  CString m_strTabText;
};

// The dataset page's owner: the runtime global's datasets.
class NxdGlobalDatasetOwner : public INxdDatasetOwner {
 public:
  explicit NxdGlobalDatasetOwner(CGlobalView* view) : m_view(view) {}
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
  // the Global document takes no check-out on edit
  int CheckOutForEdit() override { return 0; }
  int IsCheckOutOnEdit() override { return 0; }
  // The property bar's selector follows the page's entries.
  void OnEntryAdded(Qz_NxdCompItem* entry) override;
  void OnEntryRemoving(Qz_NxdCompItem* entry) override;
  void OnEntryRenaming(Qz_NxdCompItem* entry, const wchar_t* newId) override;

 private:
  CGlobalView* m_view;
};

// The object pages' owner: the runtime global's data objects and
// web-service objects.
class NxdGlobalObjectOwner : public INxdObjectOwner {
 public:
  explicit NxdGlobalObjectOwner(CGlobalView* view) : m_view(view) {}
  Qz_PtrList* GetObjectList(int kind) override;
  Qz_ExprObject* CreateObject(int kind, const wchar_t* name) override;
  int RemoveObject(int kind, Qz_ExprObject* object) override;
  int IsNameTaken(const wchar_t* name, const Qz_ExprObject* except) override;
  int CheckObjectId(const wchar_t* id) override;
  void PrintMessage(const wchar_t* text) override;
  void NotifyModified() override;
  UINT GetDefaultCodePage() override;
  int GetUndoLimit() override;
  // The property bar's selector follows the pages' entries.
  void OnEntryAdded(Qz_NxdCompItem* entry) override;
  void OnEntryRenaming(Qz_NxdCompItem* entry, const wchar_t* newId) override;
  void OnEntryRemoving(Qz_NxdCompItem* entry) override;

 private:
  CGlobalView* m_view;
};

// The page tab control: a user's selection tells the view.
class CNxdGlobalTabs : public CXTTabCtrl {
 public:
  CGlobalView* m_pView = nullptr;

 protected:
  void OnSelChange() override;
};

// The view is an editor view: the base's script pane is the Script page
// (its markers, completion and typed triggers); the base's XML pane is not
// made.
class CGlobalView : public CNxdFormView, public INxdDocView, public INxdPropertyBarHost {
  DECLARE_DYNCREATE(CGlobalView)
 public:
  CGlobalView();
  ~CGlobalView() override;

  void BindProject(CGlobalFrame* frame, ProjectRecord* project);
  ProjectRecord* GetProject() const { return m_pProject; }
  Qz_PlatformGlobal* GetRuntimeGlobal() const;
  Qz_PlatformGlobal* GetRuntimeGlobal() override { return static_cast<const CGlobalView*>(this)->GetRuntimeGlobal(); }
  CGlobalFrame* GetGlobalFrame() const { return m_pFrame; }

  // The pages.
  CDatasetFormDlg& GetDatasetPage() { return m_datasetPage; }
  CNxdObjectPage& GetServicePage() { return m_servicePage; }
  CNxdObjectPage& GetDataObjectPage() { return m_dataObjectPage; }
  CNxdGlobalTabs& GetPageTabs() { return m_tabs; }
  void OnPageChanged(int page);

  // Saving: the column ids checked, the script, "DataObjects",
  // "ServiceObjects" and "Datasets" written into the Start XML's
  // ConnectGroup and the file saved. 1 saved; 0 not (nothing is marked
  // saved, so the window stays modified).
  int SaveGlobal();
  // The pages' changes are dropped: the runtime global reads the Global
  // section of the Start XML again.
  void RevertToSaved();
  // The script pane's caret on "function name" (a whole word); 1 when found.
  // Appends an empty function of that name and goes to it.
  void AddFunction(const wchar_t* name);
  // Shows the explorer item of a Global tree kind (datasets, script,
  // function, data objects, service objects) on its page.
  void ShowTreeItem(int kind, const wchar_t* text);
  void NotifyModified();
  // The object names of the Global document (datasets, data objects,
  // service objects), compared without case.
  int IsObjectNameTaken(const wchar_t* name, const void* except);

  // The property bar (NxdGlobalDocBar.cpp): bound to the view while it is
  // active; it shows the selection of the current page, and its edits go
  // to that page as the page's undo steps.
  void ShowCurrentPage();
  void BindPropertyBar();
  // The bar forgets the view when it is bound to it.
  void DetachPropertyBar();
  // The bar bound to this view (null while the view closes).
  CBarProperty* BoundBar();
  // The selector's entry of a page's object: added, dropped (also while the
  // view closes), renamed (before the entry takes the new Id).
  void AddSelectorEntry(Qz_NxdCompItem* entry);
  void RemoveSelectorEntry(Qz_NxdCompItem* entry);
  void RenameSelectorEntry(Qz_NxdCompItem* entry, const wchar_t* newId);
  // The entries of the three pages: datasets, data objects, service objects.
  void GetAllEntries(std::vector<Qz_NxdCompItem*>& entries);
  // With the option to check event handlers: bindings of the pages'
  // objects to functions the script does not define are cleared; the
  // number cleared. Each cleared binding is kept in `cleared` so that a
  // save that fails can put it back (RestoreHandlers); the save says them
  // on the Message pane once it went through (ReportClearedHandlers).
  struct ClearedBinding {
    Qz_NxdCompItem* entry;
    Qz_WString event, function;
  };
  int ClearUnknownHandlers(const Qz_WString& script, std::vector<ClearedBinding>& cleared);
  void RestoreHandlers(const std::vector<ClearedBinding>& cleared);
  void ReportClearedHandlers(const std::vector<ClearedBinding>& cleared);

  // A registered web service of the Web Service tree dropped over the
  // ServiceObject page's item hit (-1: none): its object made or updated
  // with the WSDL address; 1 when one was.
  int DropWebService(CNxdTreeView* tree, HTREEITEM item, int hit);
  // A service dataset of the Data tree bound to the global dataset target
  // (empty: a new one) through "Bind Business Service"; 1 when bound.
  int BindServiceDataset(CNxdTreeView* tree, HTREEITEM item, const wchar_t* target);

  // INxdPropertyBarHost
  Qz_NxdCompList* GetObjectList() override { return &m_barEntries; }
  int SetObjectProperty(const wchar_t* name, Qz_WString& value, int onPage, int kind, int commit) override;
  Qz_Component* GetLiveForm() override { return nullptr; }
  Qz_AppGroup* GetAppGroup() override { return nullptr; }
  void GetSelectedComponents(Qz_PtrList&) override {}
  void GetSelectedDatasets(Qz_PtrList& entries) override;
  void ShowObjectInPage(Qz_NxdCompItem* entry) override;
  Qz_WString GetObjectDescription(Qz_NxdCompItem*) override { return Qz_WString(); }
  void SetObjectDescription(Qz_NxdCompItem*, const wchar_t*) override {}
  int HasDescriptionStore() override { return 0; }
  BOOL GetDomainProject(Qz_WString& startXml, UINT& codePage) override;
  void GetScriptFunctions(Qz_WStrList& names) override;
  int FindInSourcePage(const wchar_t*, int) override { return -1; }
  void ReloadDataset(int whole) override;
  HWND GetViewHwnd() override { return m_hWnd; }
  int RecordPersistDataChange(const wchar_t*, const Qz_WString&) override { return 0; }
  int SetObjectEvent(int kind, const wchar_t* eventName, const wchar_t* handler, const wchar_t* function) override;
  void* GetSelectedObject() override;
  void ReparseScript() override;
  int HasGlobalFunction(const wchar_t* name) override;
  void ForgetScriptFunction(const wchar_t* name) override;
  int GotoFunction(const wchar_t* name) override;
  void AppendHandler(const wchar_t* function) override;
  void ShowScriptPage() override { SetPage(kGlobalPageScript); }
  void ActivateViewFrame() override;
  int ShowGlobalFunction(const wchar_t* name) override { return GotoFunction(name); }
  Qz_WString GetEventPrefix() override;
  void PrintMessage(const wchar_t* text) override;
  Qz_WString GetProjectCharset() override;
  UINT GetFormCodePage() override;

  // INxdDocView
  int GetDocKind() const override { return kDocGlobal; }
  HWND GetHwnd() const override { return m_hWnd; }
  int GetPage() const override { return m_nCurrentPage; }
  void SetPage(int page) override;
  BOOL IsClosing() const override { return m_bClosing; }
  void SetClosing(BOOL closing) override { m_bClosing = closing; }
  BOOL IsReadOnly() const override { return m_bReadOnly; }
  void SetReadOnly(BOOL readOnly) override;
  BOOL IsModified() override;
  BOOL Save() override { return SaveGlobal(); }
  CString GetFilePath() override;
  CString GetSecondPath() override { return GetFilePath(); }
  BOOL CanCopy() override;
  BOOL CanPaste() override;
  BOOL CanSelectAll() override;
  void RefreshTitle() override;
  INxdDatasetEditor* GetDatasetEditor() override {
    return m_nCurrentPage == kGlobalPageDataset && m_datasetPage.m_hWnd ? &m_datasetPage : nullptr;
  }
  INxdDataList* GetDataObjectList() override {
    return m_nCurrentPage == kGlobalPageDataObject ? &m_dataObjectPage : nullptr;
  }
  INxdDataList* GetServiceObjectList() override {
    return m_nCurrentPage == kGlobalPageService ? &m_servicePage : nullptr;
  }
  INxdDesignPage* GetDesignPage() override { return nullptr; }
  CSciTE* GetScriptEditor() override { return &m_scriptPane; }
  void MarkDebugLine(int line) override;
  void SetObjectListDisplay(BOOL bigIcons, BOOL byOrder) override;

  void OnInitialUpdate() override;
  void OnDraw(CDC*) override {}
  // The completion list's keys and the typed triggers of the Script page.
  BOOL PreTranslateMessage(MSG* msg) override;
  // Completion knows the global script as the page holds it.
  void GetCompletionScripts(std::vector<const Qz_Script*>& scripts) override;
  const Qz_Script* GetDocumentScript() override;
  // Drops from the explorer (NxdGlobalDocDrop.cpp).
  DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
  BOOL OnDrop(COleDataObject* data, DROPEFFECT dropEffect, CPoint point) override;
  // The hold on the Start XML is given back (closing).
  void ReleaseHold();

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSetFocus(CWnd* oldWnd);
  // The script editor's popup on every page but Dataset.
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void CreatePages();
  void LoadScript();
  Qz_WString ScriptText();
  void MarkAllSaved();
  BOOL RegisterDropTarget();
  void ShowDatasetSelection();
  void ShowObjectSelection(CNxdObjectPage& page);
  CNxdObjectPage* ObjectPageOfKind(int kind);

  friend class NxdGlobalDatasetOwner;
  friend class NxdGlobalObjectOwner;
  CNxdGlobalTabs m_tabs;
  NxdGlobalDatasetOwner m_datasetOwner{this};
  NxdGlobalObjectOwner m_objectOwner{this};
  CDatasetFormDlg m_datasetPage;
  CNxdObjectPage m_servicePage, m_dataObjectPage;
  // The bar's object list: the entries live in the pages' models.
  Qz_NxdCompList m_barEntries;
  // The global script as the pane holds it, parsed for the bar's lists.
  Qz_Script m_parsedScript;
  Qz_WStrList m_forgottenFunctions;
  COleDropTarget m_dropTarget;
  CGlobalFrame* m_pFrame = nullptr;
  ProjectRecord* m_pProject = nullptr;
  int m_nCurrentPage = -1;
  BOOL m_bReadOnly = FALSE;
  BOOL m_bClosing = FALSE;
  BOOL m_bInitialising = TRUE;
  BOOL m_bPagesMade = FALSE;
  BOOL m_bHeld = FALSE;
};

// Registers the Global template (resource resId) with the application.
CDocTemplate* NxdRegisterGlobalTemplate(CWinApp* app, UINT resId);
// Opens the project's Global document (at most one: an open one is
// activated). The frame, or null when it could not be made.
CGlobalFrame* NxdOpenGlobalWindow(ProjectRecord* project);
// The open Global window, or null.
CGlobalFrame* NxdGetGlobalFrame();
