// The designer's tree view: every item carries a record (object, image,
// value, kind), the searches and walks the designer uses to find nodes, the
// freeing of the objects that nodes own, the reports to the owner window,
// and dragging items out (and forms and scripts onto other groups).
#pragma once
#include <mfclayer.h>
#include <tk/controls.h>

#include <map>
#include <string>

class CNxdTreeView;

// The kinds of item the tree view itself interprets (they are also the
// default images).
enum TreeItemKind {
  kTreeKindGroup = 0,
  kTreeKindForm = 1,
  kTreeKindForm2 = 2,
  kTreeKindDataset = 4,
  kTreeKindScript = 7,
  kTreeKindVariable = 9,
  kTreeKindDataGroup = 18,
  kTreeKindColumn = 20,
  kTreeKindWebService = 37,
  kTreeKindWebMethod = 45,
  kTreeKindDataObject = 48,
  kTreeKindServiceObject = 50,
  kTreeKindProject = 51,
  kTreeKindFile = 55,
};

// The tree types: which bar the tree serves.
enum NxdTreeType { kTreeApplications = 0, kTreeData = 1, kTreeGlobal = 2, kTreeWebService = 3 };

// The messages a tree posts to its owner, and to itself to start a drag.
enum NxdTreeMessage : UINT {
  WM_NXDTREE_BEGINDRAG = WM_USER + 0x10,
  WM_NXDTREE_ACTIVATE = WM_USER + 0x20,   // wParam: kind << 16 | tree type; lParam: item
  WM_NXDTREE_SELCHANGED = WM_USER + 0x21, // wParam: tree type; lParam: the tree view
  WM_NXDTREE_EXPANDED = WM_USER + 0x23,   // wParam: item; lParam: the tree view
};

// The record of an item inserted with InsertItem; owned by the tree view.
struct TreeItemData {
  void* object = nullptr;  // what the item stands for (owned for the kinds DeleteItemTree frees)
  int image = 0;
  int value = -1;
  int kind = -1;
  int spare = 0;
  // What a refill last put below the item (its items' texts, kinds,
  // images, values and objects) and the tree's change count right after;
  // filledBranchKnown is false when nothing was kept.
  std::wstring filledBranch;
  UINT filledAt = 0;
  bool filledBranchKnown = false;
};

// The drag image that a drag out of a tree shows, held for the drag by the
// main frame and moved by the drop source.
struct NxdDragImageState {
  CImageList* image = nullptr;
  BOOL hidden = FALSE;
};

// What the trees need of the project model: the type of an application
// group's record ("form", "js", "file") and the freeing of the records and
// objects that items own.
class INxdTreeModel {
 public:
  virtual ~INxdTreeModel() = default;
  virtual CString GetGroupType(void* groupObject) = 0;
  // Frees (for 48 and 50: clears, then frees) the object of an item of this
  // kind; called only for the kinds that own their object.
  virtual void FreeItemObject(int kind, void* object) = 0;
};

// What the trees need of the main frame.
class INxdTreeFrame {
 public:
  virtual ~INxdTreeFrame() = default;
  virtual void SetActiveTree(CNxdTreeView* tree) = 0;
  // Whether the active document takes a dataset (a service item) drop.
  virtual BOOL CanDropDataset() = 0;
  virtual BOOL CanDropServiceItem() = 0;
  // Whether the form record's window is open and is the active child window.
  virtual BOOL IsFormActive(void* formObject) = 0;
  // A form or script dropped onto a group of the same tree (the explorer's DropItem).
  virtual void DropItem(CNxdTreeView* tree, HTREEITEM dragged, HTREEITEM target, int kind, BOOL move) = 0;
  virtual NxdDragImageState& DragImage() = 0;
  // The application's tree image list, and how many images of further
  // lists follow the item images in it (the component images begin before them).
  virtual CImageList* TreeImageList(int* trailingImages) = 0;
};

// The identity of a dragged item: the process, the source view's id in the
// registry of live tree views, the item handle and its kind. It travels as
// text under the component clipboard format and is resolved only against
// views of this process.
struct TreeItemDragText {
  DWORD processId = 0;
  DWORD viewId = 0;
  ULONGLONG item = 0;
  int kind = -1;

  enum { kLength = 10 + 10 + 20 + 2 };
  CString Format() const;
  // 1 when the text has the layout (exactly kLength digits), else 0.
  int Parse(LPCWSTR text);
};

// A drag text resolved against the live views of this process.
struct TreeDragSource {
  CNxdTreeView* view = nullptr;
  HTREEITEM item = nullptr;
  int kind = -1;
};

class CNxdTreeView : public CXTTreeView {
  DECLARE_DYNCREATE(CNxdTreeView)
 public:
  CNxdTreeView();
  ~CNxdTreeView() override;

  static void SetModel(INxdTreeModel* model);
  static void SetFrame(INxdTreeFrame* frame);
  static INxdTreeModel* Model();
  static INxdTreeFrame* Frame();
  // "_Nxd_Copy_Clip_Comp_".
  static CLIPFORMAT DragFormat();

  void SetTreeType(int type) { m_treeType = type; }
  int GetTreeType() const { return m_treeType; }
  void SetOwner(HWND owner) { m_owner = owner; }
  HWND GetOwnerWnd() const { return m_owner; }
  int GetComponentImageBase() const { return m_componentImageBase; }
  DWORD GetDragId() const { return m_dragId; }
  // The live view with this id, or null.
  static CNxdTreeView* FromDragId(DWORD id);

  // Items. InsertItem makes the item's record (handed back in made) and
  // inserts the item with it.
  HTREEITEM InsertItem(LPCWSTR text, int image, int value, HTREEITEM parent, HTREEITEM after, void* object,
                       TreeItemData** made = nullptr);
  HTREEITEM InsertTextItem(LPCWSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after);
  TreeItemData* GetItemRecord(HTREEITEM item) const;
  int GetItemKind(HTREEITEM item) const;
  void* GetItemObject(HTREEITEM item) const;
  int GetItemValue(HTREEITEM item) const;
  CString GetItemText(HTREEITEM item) const;
  BOOL SetItemTextOnly(HTREEITEM item, LPCWSTR text);
  BOOL SetItemTextIfAny(HTREEITEM item, LPCWSTR text);
  BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
  BOOL SetItemObject(HTREEITEM item, void* object);
  BOOL SetItemStateBits(HTREEITEM item, UINT bits, UINT mask);
  UINT GetItemStateBits(HTREEITEM item, UINT mask) const;
  HTREEITEM GetRootItem() const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetSelectedItem() const;
  HTREEITEM GetSiblingItem(HTREEITEM item, BOOL previous) const;
  BOOL EnsureVisible(HTREEITEM item);
  // Whether the item is an item of this tree (reachable from the root).
  BOOL IsItemOfTree(HTREEITEM item) const;

  // Walks and searches; TVI_ROOT stands for the whole tree.
  HTREEITEM GetLastDescendant(HTREEITEM item) const;
  HTREEITEM GetNextItemInOrder(HTREEITEM item, BOOL wrap) const;
  HTREEITEM GetPrevItemInOrder(HTREEITEM item, BOOL wrap) const;
  HTREEITEM FindItem(HTREEITEM start, int kind, LPCWSTR name, BOOL partial) const;
  HTREEITEM FindAncestorOfKind(HTREEITEM item, int kind) const;
  HTREEITEM FindItemByKindAndValue(int kind, int value) const;

  // Changes. Every change of an item's text, image or object, every
  // insertion, deletion and sort made through the view (and every deletion
  // the control reports) counts.
  UINT GetChangeCount() const { return m_changes; }
  void DeleteItemTree(HTREEITEM item);
  void DeleteAllItems();
  void DeleteChildItems(HTREEITEM item);
  BOOL ExpandItem(HTREEITEM item, BOOL expand);
  void ExpandSubtree(HTREEITEM item, BOOL expand);
  BOOL SortChildren(HTREEITEM item);
  void SelectSingleItem(HTREEITEM item, BOOL makeCaret, BOOL clearAll);

  // The type text of the item's nearest group (kind 0), empty when none.
  CString GetGroupTypeOf(HTREEITEM item) const;
  // The drag text of an item of this view.
  CString MakeDragText(HTREEITEM item) const;
  // Resolves a drag text: 1 when it names this process, a live tree view
  // and an item of that view whose kind is the one carried, else 0.
  static int ResolveDragText(LPCWSTR text, TreeDragSource& out);
  static int ResolveDragData(COleDataObject* data, TreeDragSource& out);
  // Whether a drag of the item may start (the kind and place rules).
  BOOL CanDragItem(HTREEITEM item) const;

  HTREEITEM GetDragItem() const { return m_dragItem; }
  int GetDragKind() const { return m_dragKind; }
  BOOL IsDropTargetRegistered() const { return m_dropRegistered; }

  void OnInitialUpdate() override;
  DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
  void OnDragLeave() override;
  BOOL OnDrop(COleDataObject* data, DROPEFFECT dropEffect, CPoint point) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // The effect a drop of src on target gets: move or copy (Ctrl) for a form
  // on a "form" group or a script on a "js" group dragged from this view.
  virtual DROPEFFECT DropEffectFor(const TreeDragSource& src, HTREEITEM target, DWORD keyState);
  // A drop that DropEffectFor accepted: hands forms and scripts to the explorer.
  virtual void OnTreeItemDrop(const TreeDragSource& src, HTREEITEM target, BOOL move);
  // Runs the OLE drag of the item (between the drag start and its end).
  virtual void RunDrag(HTREEITEM item);

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDblClk(NMHDR* nm, LRESULT* result);
  afx_msg void OnRClick(NMHDR* nm, LRESULT* result);
  afx_msg void OnSelChanged(NMHDR* nm, LRESULT* result);
  afx_msg void OnItemExpanded(NMHDR* nm, LRESULT* result);
  afx_msg void OnBeginDrag(NMHDR* nm, LRESULT* result);
  afx_msg void OnDeleteItem(NMHDR* nm, LRESULT* result);
  afx_msg LRESULT OnStartDrag(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void PostToOwner(UINT message, WPARAM wParam, LPARAM lParam);
  BOOL IsOnItemPart(HTREEITEM item, CPoint client) const;
  HTREEITEM ItemAtOnPart(CPoint client) const;
  BOOL MatchesItem(HTREEITEM item, int kind, LPCWSTR name, BOOL partial) const;
  HTREEITEM FindInLevel(HTREEITEM first, int kind, LPCWSTR name, BOOL partial) const;
  // Frees the objects the item and its descendants own.
  void FreeBranchObjects(HTREEITEM item);
  void RegisterDropTarget();
  void AutoScrollStep();

  int m_treeType = kTreeApplications;
  HWND m_owner = nullptr;
  int m_componentImageBase = 0;
  HTREEITEM m_dragItem = nullptr;
  int m_dragKind = -1;
  BOOL m_dropRegistered = FALSE;
  COleDropTarget m_dropTarget;
  DWORD m_dragId = 0;
  UINT m_changes = 0;
};
