// The notification interface of QzPlatformLib320U: what a project global
// and the forms it runs report to their host (the designer's project
// explorer, the browser plug-in, the runtime's controls).
//
// The 41 operations keep one slot order, which every host overrides in
// place; the destructor comes after them. Every default does nothing and
// answers the neutral value noted beside it. Texts come as constant
// references the callee only reads.
#pragma once

#include <qz/QzBaseLib.h>
#include <qz/QzClassLib.h>
#include <qz/QzPlatExport.h>

class Qz_Container;
class Qz_DOMElement;
class Qz_ExprObject;
class Qz_Result;
// The message record of a call-back event (run-time side).
struct Qz_CallbackRecord;

// A new-window or frame request of a script (NewWindow, NewWindowEx,
// AddFrame): the window's id, its URL, its variables, the option text and
// the window's place; the script object that asked and the answer it gets.
struct QZPLAT_API Qz_WindowRequest {
  Qz_WindowRequest();
  Qz_WString id;
  Qz_WString url;
  Qz_WString args;
  Qz_WString options;
  int x, y, width, height;
  Qz_ExprObject* caller;
  Qz_Variant result;
};

// A dialog request of a script (Dialog): the form's URL, the argument and
// option texts and the place, modal or modeless; the script object that
// asked and the dialog's result.
struct QZPLAT_API Qz_DialogRequest {
  Qz_DialogRequest();
  Qz_WString url;
  Qz_WString args;
  Qz_WString options;
  int x, y, width, height;
  int modal;
  Qz_ExprObject* caller;
  Qz_Variant result;
};

class QZPLAT_API Qz_PlatformEventHandler {
 public:
  // 1 to 10: navigation, loading and the application's state.
  virtual void OnBeforeNavigate(const Qz_WString& t1, const Qz_WString& t2, const Qz_WString& t3) {}
  // One part was read: "OrvanMain" (the Start XML), "OrvanForm", "OrvanImage".
  virtual void OnItemLoaded(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) {}
  // A requested load finished.
  virtual void OnJobComplete(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) {}
  virtual void OnLoadError(const Qz_WString& type, const Qz_WString& url, const Qz_Result& result) {}
  virtual void OnCommunication(int state, int restoreArrow) {}
  virtual void OnLock(int flag) {}
  virtual void OnClose() {}
  virtual void OnClosing(Qz_Variant* answer) {}
  virtual void OnExitApplication() {}
  virtual void OnError(int code, const Qz_WString& text) {}
  // 11 to 20: log, window and menu state.
  // A line for the host's log; a non-zero flag asks the host to keep it out.
  virtual void OnAddLog(const Qz_WString& text, int flag) {}
  virtual void OnSetCapture(int flag) {}
  virtual void OnShowStatusBar(int flag) {}
  virtual void OnShowTitleBar(int flag) {}
  virtual void OnMoveWindow(int x, int y, int width, int height) {}
  virtual void OnLoadMenu(Qz_DOMElement* menu, const Qz_WString& t1, const Qz_WString& t2, const Qz_WString& t3) {}
  virtual void OnFormMenu(Qz_DOMElement* menu) {}
  virtual void OnMDIInfo(Qz_DOMElement* mdiInfo) {}
  virtual void OnDockInfo(Qz_DOMElement* dockBars) {}
  virtual void OnUnloadMenu() {}
  // 21 to 30: windows and dialogs a script asks for.
  virtual void OnModalDialog(Qz_DialogRequest* request) {}
  virtual int OnModelessDialog(Qz_DialogRequest* request) { return 0; }
  virtual int OnNewWindow(Qz_WindowRequest* request) { return -1; }
  virtual int OnNewWindowEx(Qz_WindowRequest* request) { return -1; }
  virtual int OnArrangeWindow(int kind) { return 0; }
  virtual void OnEnableMenuItem(const Qz_WString& id, int flag) {}
  virtual int OnGetPosition(const Qz_WString& name) { return 0; }
  virtual void OnSetPosition(const Qz_WString& name, int value) {}
  virtual void OnGetTitle(Qz_Variant* result) {}
  virtual void OnSetTitle(const Qz_WString& text) {}
  // 31 to 41.
  virtual int OnSetWindowPosition(int x, int y, int width, int height) { return 1; }
  virtual int OnGetPlatformInfo(Qz_Variant* name, Qz_Variant* value, Qz_Variant* result) { return 0; }
  virtual void OnUserNotify(int code, const Qz_WString& text) {}
  virtual int OnCallbackEvent(const Qz_CallbackRecord* record, Qz_Container* container) { return 0; }
  virtual void OnAlert(const Qz_WString& text) {}
  virtual void OnConfirm(const Qz_WString& text, Qz_Variant* result) {}
  virtual void OnChangedGlobalInfo(const Qz_WString& t1, const Qz_WString& t2) {}
  virtual void OnBeforeClose(Qz_Variant* answer) {}
  virtual void OnBeforeExitApplication(Qz_Variant* answer) {}
  virtual int OnAddFrame(Qz_WindowRequest* request, Qz_Variant* result) { return -1; }
  virtual int OnAddFrameEx(Qz_WindowRequest* request, Qz_Variant* result) { return -1; }

  // A script of the form failed: the interpreter's message and the source
  // (file or form) and line it stopped at. Unless a handler shows it in its
  // own way, it goes on as OnError with the text "source(line): message".
  virtual void OnScriptError(int code, const Qz_WString& message, const Qz_WString& source, int line)
  {
      Qz_WString text;
      text.Format(L"%s(%d): %s", source.GetString(), line, message.GetString());
      OnError(code, text);
  }

  virtual ~Qz_PlatformEventHandler();
};
