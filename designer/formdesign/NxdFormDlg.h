// The Design page of a form view: a child dialog on which the live form of
// the edited form file runs, with the selection canvas over its components
// and the drawing canvas under them. The page owns the live form, keeps the
// selection and the undo history, creates, changes and deletes components,
// scrolls the design surface and hears the platform's notifications.
#pragma once

#include "NxdFormViewServices.h"
#include "NxdMainForm.h"
#include "NxdTrackerCanvas.h"
#include "NxdUndo.h"

#include <qz/QzPlatformEventHandler.h>
#include <tk/resize.h>

class ProjectFormItem;
class Qz_RegComp;
class CNxdTreeView;
class INxdBindChooser;

// The page's dialog template (no caption, no controls).
const UINT NXD_IDD_FORMDLG = 101;
// The project-tree drop: wParam is the entry under the drop point.
const UINT NXD_WM_TREEITEMDROP = WM_USER + 0x30;
// A click rather than a drag: both sides below this many pixels.
const int NXD_CLICK_SIZE = 7;

// The result of an edit that a read-only form refused (no check-out).
const int NXD_EDIT_REFUSED = -1;

// The new Left, Top, Width or Height that alignment mode (0 to 13) gives a
// component: ref is the reference's design rectangle, own the component's
// rectangle in its container, design its design rectangle, parent the
// design rectangle of its container (null on the form itself).
int NxdAlignValue(int mode, const RECT& ref, const RECT& own, const RECT& design, const RECT* parent, int formWidth,
                  int formHeight);

// A service's identifier for its form datasets: "group::service", then "."
// and the extension the data group's type (ASP, JSP, SAP) and its own
// extension value give, when they give one.
Qz_WString NxdServiceIdentifier(const wchar_t* group, const wchar_t* service, const wchar_t* type, const wchar_t* ext);

// Set to 1 by the selection canvas around its own reads of a component's
// Contents: the page then prints no system errors.
extern int g_nxdSuppressSystemErrors;

class Qz_NxdFormDlg : public CXTResizeDialog, public Qz_PlatformEventHandler {
  DECLARE_DYNAMIC(Qz_NxdFormDlg)
 public:
  explicit Qz_NxdFormDlg(CWnd* parent = nullptr);
  ~Qz_NxdFormDlg() override;

  // Set by the view before Create.
  void SetOwnerView(INxdFormViewServices* view) { m_pView = view; }
  void SetFormItem(ProjectFormItem* item) { m_pFormItem = item; }
  // Creates the page as a child dialog of parent (from its own template).
  BOOL Create(CWnd* parent);
  void SetReadOnly(int readOnly) { m_nReadOnly = readOnly; }

  // The live form.
  void CreateDesignForm();
  void DestroyDesignForm();
  void LoadDesign(int registerForm);
  void ApplyFormSizeFromXml();
  void RegisterFormObject();

  // Selection.
  Qz_ComponentWrapper* GetFirstSelected() const;
  void InvalidateComponent(Qz_ComponentWrapper* wrapper);
  Qz_ComponentWrapper* GetReferenceComponent() const;
  void SetComponentSelected(Qz_NxdCompItem* entry, BOOL select);
  void ShowCurrentSelection();
  int SelectObject(Qz_NxdCompItem* entry);
  void ResetTracker();
  void ShowPageOfComponent(Qz_NxdCompItem* entry);
  void ShowSelectionInPropertyBar();
  void SelectAll();
  int SelectInRectangle(Qz_Container* container, const RECT& rect, int depth, BOOL clear);
  int IsSelected(Qz_ComponentWrapper* wrapper) const;
  int GetSelectedCount() const { return m_selection.Count(); }
  Qz_ComponentWrapper* GetSelected(int i) const { return (Qz_ComponentWrapper*)m_selection.GetItem(i); }
  void ClearSelection() { m_selection.RemoveAll(); }

  // Undo and redo. A commit outside undo and redo is a new edit: it makes a
  // new document state and clears the redo list.
  int CommitUndoStep();
  void ClearUndoHistory();
  int IsModified() const;
  int MarkSaved();
  int CanUndo() const;
  int CanRedo() const;
  int Undo();
  int Redo();
  int UndoRedo(nxdUndoList* from, nxdUndoList* to);
  void ApplyUndoRecord(nxdUndoItem* record);
  void ApplyUndoSteps(nxdUndoItem* record, Qz_NxdCompList* list);
  nxdUndoItem& GetPendingUndo() { return m_pendingUndo; }

  // Creating, changing and deleting components.
  Qz_NxdCompItem* CreateComponentAt(int x1, int y1, int x2, int y2, Qz_NxdCompItem* container);
  Qz_NxdCompItem* CreateComponentFromXml(Qz_DOMElement* element, const wchar_t* typeName);
  int MakeUniqueId(Qz_Container* container, const wchar_t* typeName, Qz_WString& id);
  int SetComponentProperty(const wchar_t* name, Qz_WString& value, int idFlag, int onPage, int commit);
  int SetComponentEvent(const wchar_t* eventName, Qz_WString& function, int reserved1, int reserved2, int commit);
  int DeleteComponent(Qz_NxdCompItem* entry);
  int RemoveContainerChildren(Qz_NxdCompItem* container, int page);
  int RemoveTreeItemByPath(const wchar_t* path);
  void UpdateBindTreeItem(const wchar_t* path, const wchar_t* oldDataset, const wchar_t* newDataset);

  // Clipboard, arranging, keyboard and tab order.
  int CopySelection();
  int CutSelection();
  int PasteComponents(int atCopiedPosition);
  int DeleteSelection();
  void AlignSelection(int mode);
  void SpaceEvenly(int vertical);
  void BringToFront();
  void SendToBack();
  void ToggleTabOrderMode();
  void ToggleContainerTabOrder();
  void SelectAllInContainer();
  void EditTabOrder();
  int MoveSelectionBy(int step, int direction);
  int ResizeSelectionBy(int step, int direction);
  void SelectNextInTabOrder(BOOL backward);
  void ShowObjectByPath(const wchar_t* path);
  BOOL ContainerHasTabOrder();
  BOOL HasTabOrderProperty(Qz_NxdCompItem* entry);
  void SetPasteParent(Qz_DOMElement* element, Qz_ComponentWrapper* target);
  BOOL PreTranslateMessage(MSG* msg) override;

  // Tree drops and dataset binding (NxdFormDlgBind.cpp): the drop text is
  // set by the view before it posts NXD_WM_TREEITEMDROP; the chooser answers
  // the binding dialogs (null: the dialogs themselves).
  BOOL BindDatasetFromTree(Qz_NxdCompItem* entry, CNxdTreeView* tree, HTREEITEM item, int kind);
  BOOL BindDatasetColumn(Qz_NxdCompItem* entry, CNxdTreeView* tree, HTREEITEM item, int kind);
  BOOL BindDatasetToComponent(Qz_NxdCompItem* entry, CNxdTreeView* tree, HTREEITEM item, int kind);
  BOOL BindServiceLayout(Qz_NxdCompItem* entry, CNxdTreeView* tree, HTREEITEM item, int kind);
  BOOL BindTreeViewColumns(Qz_NxdCompItem* entry, CNxdTreeView* tree, HTREEITEM dataset, const Qz_WString& name);
  BOOL BindGridDataset(Qz_NxdCompItem* entry, const Qz_WString& dataset);
  void SetDropText(const wchar_t* text) { m_strDropText = text ? text : L""; }
  const Qz_WString& GetDropText() const { return m_strDropText; }
  void SetBindChooser(INxdBindChooser* chooser) { m_pBindChooser = chooser; }
  INxdBindChooser* BindChooser();
  INxdBindChooser* m_pBindChooser = nullptr;  // not owned

  // The design surface.
  void UpdateScrollBars();
  void ScrollPage(int bar, int code, int position);
  void ScrollBy(int dx, int dy, int limit);
  void GrowCanvas(int dx, int dy, int limit);
  void EnsureRectVisible(int left, int top, int right, int bottom);
  void FitCanvasToComponents();
  void SetFormFrameRect(const RECT& rect);
  void MakeToolCursor(HICON icon);
  // Many components changing at once (a group move, the undo or redo of
  // one): the live form's window draws nothing and no component is
  // invalidated by itself until the batch ends; then the canvas fits the
  // components, the last one changed is scrolled into view and the whole
  // surface paints once (when changed).
  void BeginSurfaceBatch();
  void EndSurfaceBatch(BOOL changed);
  BOOL IsSurfaceBatch() const { return m_nSurfaceBatch > 0; }

  // Platform notifications.
  void OnBeforeNavigate(const Qz_WString& t1, const Qz_WString& t2, const Qz_WString& t3) override {}
  void OnItemLoaded(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) override;
  void OnJobComplete(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) override;
  void OnLoadError(const Qz_WString& type, const Qz_WString& url, const Qz_Result& result) override;
  void OnError(int code, const Qz_WString& text) override;
  void OnAddLog(const Qz_WString& text, int silent) override;

  INxdFormViewServices* GetOwnerView() const { return m_pView; }
  ProjectFormItem* GetFormItem() const { return m_pFormItem; }
  Qz_NxdMainForm& GetMainForm() { return m_mainForm; }
  Qz_TrackerCanvas& GetTrackerCanvas() { return m_foreCanvas; }
  Qz_DrawCanvas& GetDrawCanvas() { return m_backCanvas; }
  int IsReadOnly() const { return m_nReadOnly; }
  BOOL IsLoading() const { return m_bLoading; }
  BOOL IsUndoInProgress() const { return m_bUndoInProgress; }
  const RECT& GetFormFrameRect() const { return m_rectFormFrame; }

  // The view's state of the page (written by the view and the canvases).
  INxdFormViewServices* m_pView;   // not owned
  ProjectFormItem* m_pFormItem;    // not owned
  HACCEL m_hAccel;
  Qz_NxdMainForm m_mainForm;
  Qz_TrackerCanvas m_foreCanvas;
  Qz_DrawCanvas m_backCanvas;
  BOOL m_bTabOrderMode;
  BOOL m_bLoading;
  int m_nTabOrderNext;
  Qz_PtrList m_selection;          // Qz_ComponentWrapper*, not owned
  nxdUndoItem m_pendingUndo;
  nxdUndoList* m_pUndoList;        // owned
  nxdUndoList* m_pRedoList;        // owned
  nxdUndoList* m_pTargetList;
  // Document states by identity: the current one, the last one made and
  // the one the last save wrote (0: the loaded form).
  int m_nState;
  int m_nLastState;
  int m_nSavedState;
  Qz_WString m_strDropText;
  BOOL m_bUndoInProgress;
  RECT m_rectFormFrame;
  int m_nReadOnly;
  // The surface batch: its depth, whether it hid the live form's window,
  // and the fit and scroll it owes.
  int m_nSurfaceBatch = 0;
  BOOL m_bFormHidden = FALSE;
  BOOL m_bFitPending = FALSE;
  BOOL m_bShowPending = FALSE;
  RECT m_rectShowPending = {0, 0, 0, 0};

 protected:
  BOOL OnInitDialog() override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnSetFocus(CWnd* oldWnd);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg void OnPaint();
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg void OnCancelMode();
  afx_msg LRESULT OnTreeItemDrop(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 public:
  // Helpers of the page.
  void WireOwners();
  void FocusCanvas();
  Qz_PlatformGlobal* GetProjectGlobal() const;
  Qz_NxdCompList* GetObjectList() const;
  // The selection canvas on top, the drawing canvas at the bottom.
  void RestackCanvases();
  // Both canvases cover the current extent plus the margins.
  void MoveCanvases();
  // The TabIndex of a tab container's entry, -1 when it has none.
  int CurrentPageIndex(Qz_NxdCompItem* tab) const;
  void ApplyUndoChange(Qz_NxdCompItem* entry, int action, Qz_DOMElement* u);
  // A component made again by an undo goes back to its place in the object
  // list, among its container's components and in the tab order.
  void RestorePlace(Qz_NxdCompItem* made, Qz_DOMElement* u);
  // The container form a component of entry lies in (its parent's page or
  // component, or the live form).
  Qz_Container* GetHolderOf(Qz_NxdCompItem* entry);
  // Drops an entry's object-list entry, selector entry and tree node and
  // destroys its component in its holder.
  void DropEntry(Qz_NxdCompItem* entry);
  // Registers the children of a container that new contents created.
  void RegisterContainerChildren(Qz_NxdCompItem* entry);
  int SetFormProperty(const wchar_t* name, Qz_WString& value, int idFlag, int kindSize, int kindAppearance);
  // The form's size changed: the extent follows and the windows move.
  void ApplyFormSize();
  // Moves the live form's window and both canvases to the current extent.
  // (scrolled: at the current scroll positions, else unscrolled).
  void PlaceSurfaceWindows(BOOL scrolled);
  // The last width and height any design page saw (one pair for the
  // program).
  static int s_nLastWidth, s_nLastHeight;
  void RepaintMarginStrips();
  // A new icon of a toolbox tool (the caller destroys it), or null.
  HICON GetToolIcon(int cmd);
  HCURSOR m_hToolCursor = nullptr;
  // Component operations.
  void ApplyTemplate(struct ComponentTemplate* tpl, Qz_NxdCompItem* made, Qz_ComponentWrapper* w);
  int CheckValueCharacters(Qz_WString& value, int idFlag, bool geometryOrLook);
  int SetOneComponentProperty(Qz_NxdCompItem* e, const wchar_t* name, Qz_WString& value, int idFlag, int onPage,
                              bool geometry, int selectedCount);
  int SetComponentId(Qz_NxdCompItem* e, Qz_WString& value, int onPage, const Qz_WString& oldText);
  void RecordProperty(const wchar_t* path, const wchar_t* name, const Qz_WString& oldValue);
  // The explorer: the form's components folder, and the node of a path.
  HTREEITEM FindComponentsFolder(CNxdTreeView* tree);
  HTREEITEM WalkTreePath(CNxdTreeView* tree, const wchar_t* path);
};
