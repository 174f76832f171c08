// The designer's main frame: menu bar, the five toolbars, the status bar,
// the document tabs, the six docking panes (their bars made when a pane is
// first shown), the caption and the close sequence.
#pragma once
#include <tk/toolkit.h>

#include "NxdCompTemplateList.h"
#include "NxdComponentToolbox.h"
#include "NxdCopyData.h"
#include "NxdFrameBarHost.h"
#include "NxdFrameCommands.h"
#include "NxdFrameDebug.h"
#include "NxdFrameDescriptions.h"
#include "NxdFrameEditing.h"
#include "NxdFrameFiles.h"
#include "NxdFrameLaunch.h"
#include "NxdFrameScript.h"
#include "NxdPaneBars.h"
#include "QzRegCompList.h"

class CBarMessage;
class ProjectRecord;

class CMainFrame : public CXTPMDIFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  CMainFrame();
  virtual ~CMainFrame();
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  virtual BOOL DestroyWindow() override;

  // Shows the frame with the saved placement and show command.
  void ShowMainWindow(int showCommand);
  // Makes the bars of panes 4000, 4001 and 4002 and leaves the panes as they were.
  void CreateMainBars();
  // Closes the panes whose bar was never made (start-up).
  void CloseUncreatedPanes();
  // Shows the Component Toolbox pane when the saved layout showed it (start-up).
  void ShowLayoutToolbox();
  enum { kPropertyPaneHeight = 280 };
  CXTPTaskPanel* CreateComponentToolbox();
  void UpdateTitle();
  void CloseFindReplaceDialogs() { m_script.CloseFindReplaceDialogs(); }

  CXTPDockingPaneManager* GetPaneManager() { return &m_paneManager; }
  CXTPStatusBar* GetStatusBar() { return &m_wndStatusBar; }
  CXTPTabClientWnd* GetDocumentTabs() { return &m_wndTabs; }
  CBarMessage* GetOutputBar() { return m_pBarMessage; }
  CBarProperty& GetPropertyBar() { return m_barProperty; }
  CTkToolBar* GetToolBar(UINT barId) const;
  // The document windows, the edit targets and the Edit commands.
  NxdFrameEditing& GetEditing() { return m_editing; }
  // The project explorer bar and what it asks of the frame.
  CBarProject& GetProjectBar() { return m_barProject; }
  NxdFrameBarHost& GetBarHost() { return m_barHost; }
  // The one store of the open project's descriptions.
  CProjectDescriptions& GetDescriptions() { return m_descriptions; }
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

  // The open project as the project explorer sets it (empty: none); the
  // caption and the copy-data receiver follow it.
  void SetCurrentProject(const std::wstring& name, const std::wstring& startXml);
  const std::wstring& GetCurrentProjectName() const { return m_project.name; }
  // A simulator the designer started: its windows may send trace text
  // (the frame owns the process handle from now on).
  void AddSimulatorProcess(HANDLE process) { m_copyData.AddSenderProcess(process); }
  // The document windows in the order they were opened.
  int GetOpenFrames(CArray<CMDIChildWnd*, CMDIChildWnd*>& frames);
  // Recomputes the toolbar and toolbox visibility word (WM_USER).
  void RecordToolbarStatus();
  // Lists a migration report in the Find in Files 2 pane; 0 when the file
  // could not be read, parsed or holds no Dataset.
  int ListMigrationReport(const std::wstring& path);

  // Components (NxdFrameComponents.cpp). The registry, the template list
  // and the toolbox command (55000 the pointer) the design surface reads.
  Qz_RegCompList& GetComponentRegistry() { return m_registry; }
  Qz_NxdCompTemplateList& GetComponentTemplates() { return m_templates; }
  UINT GetToolboxCommand() const { return m_toolbox.GetCommand(); }
  CXTPTaskPanel* GetComponentToolbox() { return &m_wndToolbox; }
  // The project open sequence calls this with the project's Start XML
  // document (null: none): the registry is read anew, the "Components"
  // toolbar refilled and the toolbox rebuilt.
  void ReloadProjectComponents(const Qz_XmlDOM* startXml, LPCWSTR startXmlPath);
  // The same for a project record whose Start XML is loaded, with the
  // project's component templates ("<project>_ct.xml") read anew first.
  void ReloadProjectComponents(ProjectRecord* record);
  // After the style templates changed: every open form and its components
  // take their fonts again and are repainted with the templates' colours,
  // and the property bar's style choices are rebuilt. The number of forms.
  int ApplyFormFonts();
  // Project close: toolbar, registry and toolbox emptied.
  void ClearProjectComponents();
  // Rebuilds the toolbox from the registry and the template list (also
  // after the templates change).
  void BuildComponentToolbox();
  void ClearComponentToolbox();
  void SelectToolboxFirstItem();
  // A form's Design page became (or stopped being) the active view;
  // leaving it resets the toolbox command to the pointer.
  void SetDesignActive(BOOL active);
  BOOL IsDesignActive() const { return m_toolbox.IsDesignActive(); }
  void ResetToolboxPointer();
  // A tool chosen on a form view: the toolbox command, and its item selected
  // when the active group is "Basic".
  void SelectToolboxTool(UINT id);
  // The debug run's state (0: none, 100 starting, 500 running, 200
  // stopped); the toolbox is disabled otherwise and the caption marks it.
  void SetDebugRunState(int state) { m_nDebugRunState = state; }
  int GetDebugRunState() const { return m_nDebugRunState; }
  // The debug bars of the Variables and Watch panes, and the panes shown or closed.
  CBarDebugVar& GetDebugVarBar() { return m_barDebugVar; }
  CBarDebugWatch& GetDebugWatchBar() { return m_barDebugWatch; }
  void ShowDebugBars(BOOL show) { m_debug.ShowDebugBars(show); }
  void EndDebug() { m_debug.EndDebug(); }
  // The close sequence has passed the document check.
  BOOL IsClosing() const { return m_bClosing; }

  // The Design and project commands (NxdFrameCommands.cpp).
  NxdFrameCommands& GetCommands() { return m_commands; }
  // The script editor commands (NxdFrameScript.cpp), the debug commands and
  // debug run (NxdFrameDebug.cpp), the launches (NxdFrameLaunch.cpp).
  NxdFrameScript& GetScriptCommands() { return m_script; }
  NxdFrameDebug& GetDebug() { return m_debug; }
  NxdFrameLaunch& GetLaunch() { return m_launch; }
  // Save As, Rename and Find in Files (NxdFrameFiles.cpp).
  NxdFrameFiles& GetFiles() { return m_files; }
  // Save As and Rename of a form or script item of the Applications tree:
  // the new item (the old one for a compiled copy), null when nothing was
  // written as a new item.
  HTREEITEM SaveFormFileAs(HWND window, HTREEITEM item, LPCWSTR title, BOOL windowRequired) {
    return m_files.SaveFormFileAs(window, item, title, windowRequired);
  }
  HTREEITEM SaveScriptFileAs(HWND window, HTREEITEM item, LPCWSTR title, BOOL windowRequired) {
    return m_files.SaveScriptFileAs(window, item, title, windowRequired);
  }
  // Reloads a project from its Start XML (null: the current one); 0 when
  // the user refused to close it.
  int ReloadProject(ProjectRecord* record = nullptr) { return m_commands.Projects().ReloadProject(record); }
  // The event functions of the active form ("name(parameters)", each once)
  // for the design surface's pop-up menu; 0 without an active form window.
  int GetFormEventFunctions(CStringArray& list, Qz_NxdCompItem*& entry) {
    return m_commands.Design().GetFormEventFunctions(list, entry);
  }

 protected:
  // CALL POINT (adaptor scan): the source-control adaptors of the program
  // folder replace the options' list (NxdAppHooks.cpp).
  void ScanScmAdaptors();
  BOOL CreateStatusBar();
  BOOL CreateCommandBars();
  void CreateDockingPanes();
  BOOL MakePaneBar(CTkDockingPane* pane);

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnClose();
  afx_msg LRESULT OnQueryEndSession(WPARAM, LPARAM);
  afx_msg LRESULT OnEndSession(WPARAM ending, LPARAM);
  afx_msg void OnDestroy();
  // File > New (NxdNewFormWizard).
  afx_msg void OnFileNewForm();
  afx_msg void OnWhatsNew();
  afx_msg LRESULT OnCreateControl(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDockingPaneNotify(WPARAM code, LPARAM lParam);
  afx_msg void OnViewPane(UINT id);
  afx_msg void OnUpdateViewPane(CCmdUI* ui);
  afx_msg void OnCustomize();
  afx_msg void OnUpdateDisabled(CCmdUI* ui);
  afx_msg void OnUpdateIndicator(CCmdUI* ui);
  afx_msg void OnUpdateCommandEnabled(CCmdUI* ui);
  afx_msg void OnNoEffect();
  afx_msg void OnWindowClose();
  afx_msg void OnWindowNext();
  afx_msg void OnWindowPrevious();
  afx_msg void OnUpdateDocumentOpen(CCmdUI* ui);
  afx_msg void OnUpdateProjectOpen(CCmdUI* ui);
  afx_msg LRESULT OnTabClientMouse(WPARAM message, LPARAM lParam);
  afx_msg LRESULT OnRegisteredNxd(WPARAM, LPARAM);
  afx_msg LRESULT OnRegisteredNxdEnd(WPARAM, LPARAM);
  afx_msg LRESULT OnRecordToolbarStatus(WPARAM, LPARAM);
  afx_msg BOOL OnCopyData(CWnd* sender, COPYDATASTRUCT* data);
  void ActivateNeighbour(int step);
  void InitComponents();
  void LoadToolboxImages();
  int AddTemplateImage(const ComponentTemplate& t);
  afx_msg void OnToolboxCommand(UINT id);
  afx_msg void OnUpdateToolboxItem(CCmdUI* ui);
  afx_msg LRESULT OnTaskPanelNotify(WPARAM code, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CXTPStatusBar m_wndStatusBar;
  CXTPTabClientWnd m_wndTabs;
  CXTPDockingPaneManager m_paneManager;
  CBarProject m_barProject;
  NxdFrameDescriptionHost m_descriptionHost{m_barProject};
  CProjectDescriptions m_descriptions{&m_descriptionHost};
  CBarProperty m_barProperty;
  CBarMessage* m_pBarMessage = nullptr;
  CBarDebugWatch m_barDebugWatch;
  CBarDebugVar m_barDebugVar;
  CXTPTaskPanel m_wndToolbox;
  CToolTipCtrl m_toolTip;
  NxdCopyDataReceiver m_copyData;
  BOOL m_bClosing = FALSE;
  BOOL m_bToolboxInLayout = FALSE;
  struct Project {
    std::wstring name, startXml;
  } m_project;
  NxdFrameEditing m_editing{this};
  Qz_RegCompList m_registry;
  Qz_NxdCompTemplateList m_templates;
  NxdToolboxState m_toolbox;
  int m_nDebugRunState = 0;
  NxdFrameBarHost m_barHost{this};
  NxdFrameCommands m_commands{this};
  NxdFrameScript m_script{this};
  NxdFrameDebug m_debug{this};
  NxdFrameLaunch m_launch{this};
  NxdFrameFiles m_files{this};
};
