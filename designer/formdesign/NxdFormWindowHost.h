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
class Qz_Script;

class INxdFormWindowHost {
 public:
  virtual ~INxdFormWindowHost() = default;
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
  virtual int ShowGlobalFunction(const wchar_t* name) { return 0; }
  virtual Qz_WString GetEventPrefix() { return Qz_WString(); }
};

void NxdSetFormWindowHost(INxdFormWindowHost* host);
INxdFormWindowHost* NxdGetFormWindowHost();
