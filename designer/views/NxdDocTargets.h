// What the main frame's document bookkeeping and Edit routing need of the
// document windows and their pages: the form, Global and script frames and
// views, the dataset editor, the data-object and service-object lists, the
// design page and the dataset grid. The form designer and the data-object
// modules implement these; the tests use stand-ins.
#pragma once
#include <mfclayer.h>

class CSciTE;

// The Edit operations of a data page or of the design page.
class INxdEditable {
 public:
  virtual ~INxdEditable() = default;
  virtual void Copy() = 0;
  virtual void Cut() = 0;
  virtual void Delete() = 0;
  virtual void Paste() = 0;
  virtual void SelectAll() = 0;
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  virtual BOOL CanUndo() = 0;
  virtual BOOL CanRedo() = 0;
};

// The view and sort choices a data list offers.
class INxdDataList : public INxdEditable {
 public:
  virtual void ViewBigIcon() = 0;
  virtual void ViewSmallIcon() = 0;
  virtual void SortByOrder() = 0;
  virtual void SortByName() = 0;
};

// The dataset editor of a form or of the Global document.
class INxdDatasetEditor : public INxdDataList {
 public:
  virtual void EditXPathMap() = 0;
  virtual void EditPivotDataset(int add) = 0;
  virtual void EditGroupDataset() = 0;
  virtual void EditContents() = 0;
  // Exactly one dataset is selected in its list.
  virtual BOOL HasCurrentDataset() = 0;
};

// The design page of a form: Paste puts the components offset (flag 0) or
// where they were when copied (flag 1).
class INxdDesignPage : public INxdEditable {
 public:
  virtual void PasteComponents(int inPlace) = 0;
  void Paste() override { PasteComponents(0); }
};

// The dataset editor's grid while it has the focus.
class INxdDataGrid {
 public:
  virtual ~INxdDataGrid() = default;
  virtual HWND GetHwnd() const = 0;
  virtual int GetSelectedCount() = 0;
  virtual int GetRowCount() = 0;
};

enum NxdDocKind { kDocForm = 0, kDocGlobal = 1, kDocScript = 2 };

// A document view: the form view (pages 0 Design, 1 Dataset, 2 Design
// Source, 3 Script, 4 ServiceObject, 5 DataObject), the Global view (0
// Dataset, 1 Global Source, 2 ServiceObject, 3 DataObject) or a script view.
class INxdDocView {
 public:
  virtual ~INxdDocView() = default;
  virtual int GetDocKind() const = 0;
  virtual HWND GetHwnd() const = 0;
  virtual int GetPage() const = 0;
  virtual void SetPage(int page) = 0;
  virtual BOOL IsClosing() const = 0;
  virtual void SetClosing(BOOL closing) = 0;
  virtual BOOL IsReadOnly() const = 0;
  virtual void SetReadOnly(BOOL readOnly) = 0;
  virtual BOOL IsModified() = 0;
  // SaveForm, SaveGlobal or SaveScript.
  virtual BOOL Save() = 0;
  // The file path, and the second path (a separate script, the Global file).
  virtual CString GetFilePath() = 0;
  virtual CString GetSecondPath() = 0;
  virtual BOOL CanCopy() = 0;
  virtual BOOL CanPaste() = 0;
  virtual BOOL CanSelectAll() = 0;
  // The frame caption with " *" while modified.
  virtual void RefreshTitle() = 0;
  virtual INxdDatasetEditor* GetDatasetEditor() = 0;
  virtual INxdDataList* GetDataObjectList() = 0;
  virtual INxdDataList* GetServiceObjectList() = 0;
  virtual INxdDesignPage* GetDesignPage() = 0;
  // The editor of the script (script views; the Script page of the others).
  virtual CSciTE* GetScriptEditor() = 0;
  // The view shows the given debug line in its editor (marks it; -1 unmarks).
  virtual void MarkDebugLine(int line) = 0;
  // The two object lists' display (big icons, sort by order), set when opened.
  virtual void SetObjectListDisplay(BOOL bigIcons, BOOL byOrder) = 0;
};

// An MDI child frame of a document.
class INxdDocFrame {
 public:
  virtual ~INxdDocFrame() = default;
  virtual INxdDocView* GetView() = 0;
  virtual HWND GetHwnd() const = 0;
  // CChildFrame::QuerySave, CGlobalFrame::ConfirmClose or the script
  // view's QuerySave: 1 may close, 0 refused.
  virtual int QueryClose() = 0;
  virtual void Activate() = 0;
  // Destroys the frame; it removes itself from the open frames.
  virtual void Destroy() = 0;
};

// What the bookkeeping needs of the main frame around it.
class INxdShellFrame {
 public:
  virtual ~INxdShellFrame() = default;
  virtual INxdDocFrame* GetActiveChild() = 0;
  // The frame's active view (its window), and clearing it.
  virtual HWND GetActiveViewHwnd() = 0;
  virtual void ClearActiveView() = 0;
  // The property bar bound to a form view, the Global view, or nothing.
  virtual void AttachPropertyBar(INxdDocView* view) = 0;
  // A value typed into the property bar and not yet applied goes to its
  // view; 0 when the view refused it.
  virtual int ApplyPendingPropertyEdit() = 0;
  virtual void ResetToolboxPointer() = 0;
  virtual void SetDesignActive(BOOL active) = 0;
  virtual void UpdateInsertIndicator(HWND editor) = 0;
  // The visible Find or Replace dialog of the script editor is retargeted
  // (1 when one was visible).
  virtual int RetargetFindReplace(CSciTE* editor) = 0;
  virtual BOOL HasClipboardText() = 0;
  // The explorer deletes its selected item (forms, scripts, web-service items).
  virtual void DeleteSelectedTreeItem() = 0;
  // The selected item's kind of the explorer's current tree; -1 without one.
  virtual int GetSelectedTreeItemKind(HWND tree) = 0;
  virtual BOOL HasCurrentProject() = 0;
  virtual BOOL IsDesignActive() = 0;
  // The options were changed and are written at once.
  virtual void SaveOptions() = 0;
};
