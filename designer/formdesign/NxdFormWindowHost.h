// What a form window (document, frame and view) asks of the designer's
// main frame: the document-window bookkeeping and the edit targets, the
// Component Toolbox, the component registry and templates, the open project
// and its explorer, the output and status texts, the options, the
// questions put to the user and the property bar. The main frame sets its
// host once; without one a form window still opens, with plain defaults.
#pragma once
#include <mfclayer.h>

#include "NxdFormViewServices.h"

class CBarProperty;
class NxdEditTargets;
class NxdDocumentWindows;
class ProjectFormItem;
class ProjectGroupItem;
class ProjectScriptItem;
class Qz_Script;

class INxdFormWindowHost {
 public:
  virtual ~INxdFormWindowHost() = default;
  // What a host without an operation with an effect answers: the user is
  // told it is not available (a line and a box), and the answer is 0.
  int NotAvailable(LPCWSTR operation) {
    CString text;
    text.Format(L"%s is not available.", operation);
    PrintMessage(text);
    AskUser(text, L"Nxd320", MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  virtual NxdEditTargets* GetEditTargets() = 0;
  virtual NxdDocumentWindows* GetDocumentWindows() = 0;
  virtual int GetToolboxCommand() = 0;
  virtual void ResetToolboxPointer() = 0;
  virtual void SetDesignActive(BOOL active) = 0;
  virtual Qz_RegCompList* GetComponentRegistry() = 0;
  virtual Qz_NxdCompTemplateList* GetComponentTemplates() = 0;
  virtual ProjectRecord* GetCurrentProject() = 0;
  // The explorer's Applications tree, null when the explorer has none.
  virtual CNxdTreeView* GetAppTree() = 0;
  // The explorer reads the form item from its file again (the user chose
  // not to save its changes).
  virtual void RevertFormItem(ProjectFormItem* item) = 0;
  virtual void PrintMessage(LPCWSTR text) = 0;
  virtual void SetStatusText(LPCWSTR text) = 0;
  virtual NxdPageOptions GetPageOptions() = 0;
  // The option showtabtitle: captions show the form's title after its name.
  virtual int IsShowTabTitle() = 0;
  // A message box over the main window: IDYES, IDNO, IDOK, IDCANCEL, ...
  virtual int AskUser(LPCWSTR text, LPCWSTR caption, UINT type) = 0;
  // The property bar of the Properties pane; null without one.
  virtual CBarProperty* GetPropertyBar() { return nullptr; }
  // Event handlers: the global script (the first script item of the
  // explorer's Global tree; null without one), the Global document opened
  // at one of its functions (1 when shown) and the option eventprefix.
  virtual Qz_Script* GetGlobalScript() { return nullptr; }
  virtual int ShowGlobalFunction(const wchar_t* name) { return NotAvailable(L"The Global document"); }
  virtual Qz_WString GetEventPrefix() { return Qz_WString(); }
  // The explorer's Global tree follows the runtime global and the Start
  // XML again: its datasets, data objects, service objects and script.
  virtual void RefillGlobalTree() {}
  // The designer's list of registered web services: its "WebService"
  // element with the WSDL entries (null without one).
  virtual const Qz_DOMElement* GetWebServiceList() { return nullptr; }

  // Running and saving forms (the view's commands): the simulator program
  // with a command line of switches (1 started; a failed start is reported
  // by the host), the run window's outer size for a form's client size, the
  // main window, the project's component folder, the debug run's state (0
  // idle, 100 preparing, 500 started) and panes, the Debug pane, the option
  // chkvent, and the toolbox tool the view chose.
  virtual int LaunchSimulator(LPCWSTR commandLine) { return NotAvailable(L"Running the simulator"); }
  // The same for a debug run of the form shown in view: when the program
  // ends the host returns the debug state to 0 and the view to writable.
  virtual int StartDebugRun(LPCWSTR commandLine, HWND view) { return NotAvailable(L"Debugging"); }
  // The program both start.
  virtual CString GetSimulatorProgram() { return CString(); }
  virtual SIZE GetRunWindowSize(int width, int height, int caption, int menu, int status) { return SIZE{width, height}; }
  virtual HWND GetMainWindow() { return nullptr; }
  virtual CString GetProjectComponentFolder() { return CString(); }
  virtual int GetDebugRunState() { return 0; }
  virtual void SetDebugRunState(int state) {}
  virtual void ShowDebugBars(BOOL show) {}
  virtual void PrintDebug(LPCWSTR text) {}
  virtual int IsCheckEventHandlers() { return 0; }
  virtual void SelectToolboxTool(UINT id) {}
  // The explorer lists the functions of the form item's script again.
  virtual void RefreshFormFunctions(ProjectFormItem* item) {}
  // Script windows: the explorer lists the functions of a saved script item again.
  virtual void RefreshScriptFunctions(ProjectScriptItem* item) {}
  // Source control: 1 when an edit of the read-only form may check it out
  // (the option CheckOutEdit with an adaptor in use, and the form's item
  // controlled and not checked out).
  virtual int IsCheckOutOnEdit(ProjectFormItem* item) = 0;
  // Checks the read-only form out for an edit: 1 when it was (the window is
  // then writable); 0 leaves everything as it was (the user is told why
  // when a check-out was tried).
  virtual int CheckOutFormForEdit(ProjectFormItem* item) = 0;
};

void NxdSetFormWindowHost(INxdFormWindowHost* host);
INxdFormWindowHost* NxdGetFormWindowHost();
