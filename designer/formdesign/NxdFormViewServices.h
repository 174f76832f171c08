// What the design page asks of the form view that embeds it: the view's
// object list and extents, its property changes, its pages and caption, the
// property bar bound to it, the explorer's nodes of the form, the Component
// Toolbox and the designer's services (output, status bar, options, the open
// project). The form view implements it; the tests and the demo use a host
// of their own.
#pragma once

#include <qz/QzBaseLib.h>

#include <windows.h>
#include <commctrl.h>

class Qz_NxdCompItem;
class Qz_NxdCompList;
class ProjectRecord;
class Qz_RegCompList;
class Qz_NxdCompTemplateList;
class CNxdTreeView;

// The sizes the view keeps per form: the form's own size, the large extent
// (grown to 1.5 times the form) and the current extent (the size of the live
// form's window).
struct NxdFormExtent {
  int formWidth = 0, formHeight = 0;
  int largeWidth = 0, largeHeight = 0;
  int width = 0, height = 0;
};

// The designer options the page reads.
struct NxdPageOptions {
  int gridSize = 8;       // move step, paste offset, scroll line
  int undoMax = 1024;     // depth of a new undo list
  int viewLinked = 0;     // handed to the live form
  int showTreeTitle = 0;  // the form's tree node shows its title
  int gridDots = 1;       // the form window draws grid dots
  int viewDatasetBig = 1;      // the Dataset page's list in Big Icon view (else Small Icon)
  int sortDatasetByOrder = 1;  // ... sorted by order of insertion (else by name)
  // The same for the ServiceObject and DataObject pages' lists.
  int viewServiceBig = 1, sortServiceByOrder = 1;
  int viewDataObjectBig = 1, sortDataObjectByOrder = 1;
};

// The Component Toolbox's pointer tool.
const int NXD_TOOL_POINTER = 55000;

class INxdFormViewServices {
 public:
  virtual ~INxdFormViewServices() = default;

  // The view.
  virtual Qz_NxdCompList* GetObjectList() = 0;
  virtual NxdFormExtent& GetExtent() = 0;
  // A property of an object through the view (its checks, then the page's
  // SetComponentProperty for components and the form); 1 applied, 0 refused
  // (value then holds what the object has).
  virtual int SetObjectProperty(const wchar_t* name, Qz_WString& value, int onPage, int kind, int commit) = 0;
  // 1 when id may name a component of this form (the view shows its own
  // message when not).
  virtual int IsValidComponentId(const wchar_t* id) = 0;
  // The XML source page and the script page follow the live form.
  virtual void RefreshSourcePages() = 0;
  // The frame caption (" *" while modified).
  virtual void UpdateFrameTitle() = 0;
  virtual HWND GetViewHwnd() = 0;
  // The view's tab control shows its previous (-1) or next (1) page.
  virtual void ShowNeighbourPage(int step) = 0;

  // The property bar.
  virtual int IsPropertyBarAttached() = 0;  // bound to this view
  virtual void AttachPropertyBar() = 0;
  virtual void SelectObject(Qz_NxdCompItem* entry, int flag) = 0;
  // The common properties of the page's selection (kind 6).
  virtual void ShowMultiSelection(int kind) = 0;
  // Shows nothing and forgets its current object.
  virtual void ShowNothing() = 0;
  virtual void RefreshPositionValues() = 0;
  virtual void RefreshEventValues() = 0;
  virtual void RefreshPropertyBar() = 0;
  // The object shown in the bar's object selector, or null.
  virtual Qz_NxdCompItem* GetSelectorObject() = 0;
  // Renames the object in the bar; 1 accepted.
  virtual int RenameObject(Qz_NxdCompItem* entry, const wchar_t* newId) = 0;
  virtual void RenameChildEntries(Qz_NxdCompItem* container) = 0;
  // Adds or drops an object selector entry ("path type").
  virtual void AddSelectorEntry(Qz_NxdCompItem* entry) = 0;
  virtual void RemoveSelectorEntry(const wchar_t* text) = 0;

  // The explorer: its Applications tree (null when it does not exist) and
  // the form's node in it; the form's node shows text.
  virtual CNxdTreeView* GetAppTree() = 0;
  virtual HTREEITEM GetFormTreeItem() = 0;
  virtual void SetFormTreeText(const wchar_t* text) = 0;

  // The Component Toolbox and the component registry.
  virtual int GetToolboxCommand() = 0;
  virtual void ResetToolboxPointer() = 0;
  virtual Qz_RegCompList* GetComponentRegistry() = 0;
  virtual Qz_NxdCompTemplateList* GetComponentTemplates() = 0;

  // The designer's services.
  virtual void PrintMessage(const wchar_t* text) = 0;
  virtual void PrintDebug(const wchar_t* text) = 0;
  virtual void SetStatusText(const wchar_t* text) = 0;
  // The output bar's tab control activates its current tab again.
  virtual void ActivateOutputTab() = 0;
  // 1 when the application accepts id (shows its own warning when not).
  virtual int CheckComponentId(const wchar_t* id) = 0;
  virtual const NxdPageOptions& GetOptions() = 0;
  // The open project (its platform object is the runtime global), null
  // without one.
  virtual ProjectRecord* GetCurrentProject() = 0;
  // Source control: 1 when the read-only form was checked out for an edit.
  virtual int CheckOutForEdit() = 0;

  // A new form dataset for a service layout (ServiceID, ServiceDSetID, the
  // layout as its contents and its explorer node with the columns), with its
  // own undo step; null when none can be made.
  virtual Qz_NxdCompItem* AddServiceDataset(const wchar_t*, const wchar_t*, void*) { return nullptr; }
};

class Qz_Component;
class Qz_AppGroup;
class Qz_PlatformGlobal;

// What the property bar asks of the view bound to it: a form view, or the
// Global document's view. Every change of a shown object goes through it.
class INxdPropertyBarHost {
 public:
  virtual ~INxdPropertyBarHost() = default;
  virtual Qz_NxdCompList* GetObjectList() = 0;
  // A property change of the shown object: 1 applied, 0 refused. The Global
  // document's view ignores onPage, kind and commit.
  virtual int SetObjectProperty(const wchar_t* name, Qz_WString& value, int onPage, int kind, int commit) = 0;
  // The live form (null for the Global document), the form's application
  // group (null for the Global document) and the open project's runtime
  // global (null without a project).
  virtual Qz_Component* GetLiveForm() = 0;
  virtual Qz_AppGroup* GetAppGroup() = 0;
  virtual Qz_PlatformGlobal* GetRuntimeGlobal() = 0;
  // The objects selected on the design page (the objects the list's entries
  // point at), and the entries of the selected rows of the dataset list.
  virtual void GetSelectedComponents(Qz_PtrList& objects) = 0;
  virtual void GetSelectedDatasets(Qz_PtrList& entries) = 0;
  // Selects the object in the page of its kind and shows that page; the
  // page then has the bar show it.
  virtual void ShowObjectInPage(Qz_NxdCompItem* entry) = 0;
  // The description store of the project, keyed by the view's application
  // group, form and the object's Id.
  virtual Qz_WString GetObjectDescription(Qz_NxdCompItem* entry) = 0;
  virtual void SetObjectDescription(Qz_NxdCompItem* entry, const wchar_t* text) = 0;
  // Whether the view has that store; without it the bar shows the
  // Description row read-only, so that no typed text is silently lost.
  virtual int HasDescriptionStore() = 0;
  // The Start XML path and code page of the project whose domain the
  // view's properties of the domain kind refer to; FALSE without a project.
  virtual BOOL GetDomainProject(Qz_WString& startXml, UINT& codePage) = 0;
  // The function names of the form's script, then those of the global
  // script not listed yet.
  virtual void GetScriptFunctions(Qz_WStrList& names) = 0;
  // Shows the XML source page, puts its caret at from and searches forward
  // for text; the position found, or -1.
  virtual int FindInSourcePage(const wchar_t* text, int from) = 0;
  // After a dataset property that changes its layout: reload the current
  // dataset (whole 1) or only the selected one (whole 0).
  virtual void ReloadDataset(int whole) = 0;
  virtual HWND GetViewHwnd() = 0;
  // One undo step on the design page: the component's persist data was
  // former before its editor changed it. 1 when recorded.
  virtual int RecordPersistDataChange(const wchar_t* path, const Qz_WString& former) = 0;

  // Event handlers: binding a function to an event of the selected objects
  // of a kind, the view's own script and the project's global script, the
  // script page and the Message pane; the defaults find and do nothing.
  virtual int SetObjectEvent(int kind, const wchar_t* eventName, const wchar_t* handler, const wchar_t* function)
  {
    return 0;
  }
  // The platform object selected on the view's active page, or null.
  virtual void* GetSelectedObject() { return nullptr; }
  // The script is parsed again from its editor when that holds changes.
  virtual void ReparseScript() = 0;
  // The parsed script of the view (the form's; none for the Global
  // document) and the global script have a function of that name.
  virtual int HasScriptFunction(const wchar_t* name) { return 0; }
  virtual int HasGlobalFunction(const wchar_t* name) { return 0; }
  // Leaves a function out of the parsed list until the script is parsed
  // again (the text keeps it).
  virtual void ForgetScriptFunction(const wchar_t* name) = 0;
  // Puts the script editor's caret on "function name"; 1 when found.
  virtual int GotoFunction(const wchar_t* name) { return 0; }
  // Appends "function <head>" with an empty body; the caret goes into it.
  virtual void AppendHandler(const wchar_t* function) = 0;
  virtual void ShowScriptPage() {}
  virtual void ActivateViewFrame() {}
  // Opens the Global document at a function of the global script; 1 shown.
  virtual int ShowGlobalFunction(const wchar_t* name) { return 0; }
  // The option eventprefix, put before generated handler names.
  virtual Qz_WString GetEventPrefix() { return Qz_WString(); }
  virtual void PrintMessage(const wchar_t* text) {}

  // Contents editing: the open project's character-set text, the form's
  // code page (0: not known), and the designer's Find and Replace dialogs
  // close before an editor runs.
  virtual Qz_WString GetProjectCharset() { return Qz_WString(); }
  virtual UINT GetFormCodePage() { return 0; }
  virtual void CloseFindReplaceDialogs() {}
};
