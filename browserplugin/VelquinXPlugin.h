// The plug-in instance: one Velquin application in one page element, the
// platform's event handler of its global and main form, and the object the
// page's script drives through the scriptable peer.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <map>
#include <string>
#include <vector>

#include <qz/QzPlatform.h>
#include <qz/QzPlatformEventHandler.h>
#include <qz/QzProject.h>

#include "VqpConfiguration.h"
#include "include/vqnpapi.h"

class CVelquinXPlugin;
class Qz_PlatformDialog;
class nsScriptablePeer;

// The module's browser services (the table NP_Initialize kept).
NPBrowserFuncs* VqBrowser();
HMODULE VqPluginModule();

// The application's form inside the plug-in window.
class Qz_VelquinForm : public Qz_MainForm {
 public:
  explicit Qz_VelquinForm(CVelquinXPlugin* plugin);
  void SetStatus(const wchar_t* text) override;
  void SetTitle(const wchar_t* text) override;
  void SetPoint(int x, int y) override;
  int Alert(const wchar_t* text) override;
  int Confirm(const wchar_t* text) override;
  int Close(const Qz_Variant& result) override;
  void FireRButtonDown(int x, int y) override;
  void FireRButtonUp(int x, int y) override;
  void OnSetVisible(int show) override;
  void OnSetFocus() override;
  int ExecProcess(const wchar_t* cmd) override;
  // Starts a program of the runtime's folder with its arguments quoted;
  // 0, or 0x83B01201 when it is refused or cannot start.
  int ExecProcess(const wchar_t* program, const wchar_t* arguments);
  int IsClosing() const { return m_closing; }
  const Qz_Variant& GetCloseResult() const { return m_closeResult; }
  const Qz_WString& GetStatusText() const { return m_status; }
  CVelquinXPlugin* GetPlugin() const { return m_plugin; }
  HWND GetFormWindow() const;
  const Qz_WString& GetTitleText() const { return m_strTitle; }
  // The modeless windows opened from this form (not owned: each deletes
  // itself with its window).
  void AddPopup(Qz_PlatformDialog* popup) { m_popups.push_back(popup); }
  void ForgetPopup(Qz_PlatformDialog* popup);
  size_t PopupCount() const { return m_popups.size(); }
  void OnDestroyComponent() override;
  // The form's window is the plug-in's own form window.
  int OnCreateComponent(int n, HWND* out) override;
  // The context the page's context operations act on: from the current
  // context object (none yet: the form itself) up to the first container
  // with a key (its Id) or the last one below the top.
  Qz_Container* PageContext();
  // Reloads that context from where it came from, then forgets the
  // current context; 0, or the failure's code.
  int ReloadPageContext(const wchar_t* arguments);
  using Qz_MainForm::OnCreateComponent;

 private:
  std::vector<Qz_PlatformDialog*> m_popups;
  Qz_Container* m_context;  // the current context object (not owned)
  CVelquinXPlugin* m_plugin;
  Qz_Variant m_closeResult;
  Qz_WString m_status;
  int m_closing;
};

class CVelquinXPlugin : public Qz_PlatformEventHandler {
 public:
  explicit CVelquinXPlugin(NPP instance);
  ~CVelquinXPlugin() override;

  // Life (the plug-in's table entries).
  bool Init(NPWindow* window);
  void Shut();
  int IsInitialized() const { return m_initialised; }
  nsScriptablePeer* GetScriptablePeer();
  HWND GetPluginWindow() const { return m_window; }
  NPP GetInstance() const { return m_instance; }
  // Runs the pending start of a page that asked before the window came.
  void RunPendingStart();

  // Start-up.
  void StartPlatform(int recreate);
  std::wstring GetCacheFolder();
  std::wstring Identity() const;
  Qz_PlatformGlobal* GetGlobal() const { return m_global; }
  // Whether the platform runs the application at run time: the global this
  // instance started (started in run mode, so its forms run their scripts),
  // before the first start the mode that start gives it. Outside run time
  // the platform is in development mode.
  int IsRealMode() const;
  Qz_VelquinForm* GetMainForm() const { return m_form; }

  // Page events: the arguments in the order the page receives them.
  void FirePageEvent(const wchar_t* name, std::vector<VARIANT>& pageArgs);
  // Asks the page with a by-reference true; 1 when both the boolean and
  // EventResult are still non-zero afterwards.
  int AskPage(const wchar_t* name);

  // The page moved the plug-in window: the form window and the platform
  // global hear of its screen place. 0 without a main form.
  int NotifyMove();

  // Pre-translation of a key or mouse message for the main form window.
  int PreTranslateInput(MSG* msg);
  int IsBusy() const;

  // The platform's notifications.
  void OnBeforeNavigate(const Qz_WString& t1, const Qz_WString& t2, const Qz_WString& t3) override;
  void OnItemLoaded(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) override;
  void OnJobComplete(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) override;
  void OnLoadError(const Qz_WString& type, const Qz_WString& url, const Qz_Result& result) override;
  void OnCommunication(int state, int restoreArrow) override;
  void OnLock(int flag) override;
  void OnClose() override;
  void OnClosing(Qz_Variant* answer) override;
  void OnExitApplication() override;
  void OnError(int code, const Qz_WString& text) override;
  void OnAddLog(const Qz_WString& text, int flag) override;
  void OnSetCapture(int flag) override;
  void OnShowStatusBar(int flag) override;
  void OnShowTitleBar(int flag) override;
  void OnMoveWindow(int x, int y, int width, int height) override;
  void OnUnloadMenu() override;
  void OnLoadMenu(Qz_DOMElement* menu, const Qz_WString& t1, const Qz_WString& t2, const Qz_WString& t3) override;
  void OnFormMenu(Qz_DOMElement* menu) override;
  void OnMDIInfo(Qz_DOMElement* mdiInfo) override;
  void OnDockInfo(Qz_DOMElement* dockBars) override;
  void OnModalDialog(Qz_DialogRequest* request) override;
  int OnModelessDialog(Qz_DialogRequest* request) override;
  int OnNewWindow(Qz_WindowRequest* request) override;
  int OnNewWindowEx(Qz_WindowRequest* request) override;
  int OnArrangeWindow(int kind) override;
  void OnEnableMenuItem(const Qz_WString& id, int flag) override;
  int OnGetPosition(const Qz_WString& name) override;
  void OnSetPosition(const Qz_WString& name, int value) override;
  void OnGetTitle(Qz_Variant* result) override;
  void OnSetTitle(const Qz_WString& text) override;
  int OnSetWindowPosition(int x, int y, int width, int height) override;
  void OnUserNotify(int code, const Qz_WString& text) override;
  void OnAlert(const Qz_WString& text) override;
  void OnConfirm(const Qz_WString& text, Qz_Variant* result) override;
  void OnChangedGlobalInfo(const Qz_WString& t1, const Qz_WString& t2) override;
  void OnBeforeClose(Qz_Variant* answer) override;
  void OnBeforeExitApplication(Qz_Variant* answer) override;

  // The page's parameters and switches (the scriptable attributes).
  std::string Key, ComponentPath, InitURL, ScriptPath, StartXML, InitArgument, StatusText, CacheFolder, FixID, SubKey;
  std::wstring DecodedSubKey;
  int16_t Retry, TimeOut;
  int RunFlag, ManagerFlag, RealMode, KeepFormSize, FormFlag, Scroll, PendingStart, DialogHandled, MoveGuard;
  int CtrlKeyTranslate, EventResult, UserFlag, CommBusy, MouseCapture;
  HWND WindowHandle;
  // The handle number the page knows the main form by (0 before the start).
  int32_t FormHandle() const { return m_form ? 1 : 0; }

 private:
  static LRESULT CALLBACK PluginWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
  void Paint(HWND w);
  void DropForm();
  int ReadSetting(const wchar_t* subKey, const wchar_t* name, Qz_Variant& value);
  std::wstring SettingText(const wchar_t* subKey, const wchar_t* name);
  int FireRequest(const wchar_t* name, std::vector<VARIANT>& args, Qz_WindowRequest* request);
  // A path of the settings or the page as the full path it is used as:
  // placeholders expanded, a relative one from the installation folder.
  std::wstring AbsolutePath(const std::wstring& path);
  std::wstring InsideFolder(const std::wstring& path, const std::wstring& folder);

  NPP m_instance;
  NPWindow* m_record;
  int m_initialised;
  nsScriptablePeer* m_peer;
  HWND m_window;
  WNDPROC m_oldWindowProc = nullptr;  // the window's own procedure, put back at Shut
  Qz_PlatformGlobal* m_global;
  Qz_VelquinForm* m_form;
  // The runtime locator: the platform kind "WIN32", the version "3.2".
  Qz_VqpConfiguration m_locator;
};

// The module's list of started instances (oldest first).
std::vector<CVelquinXPlugin*>& VqStartedInstances();

#include "PluginText.h"
