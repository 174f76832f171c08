// The designer's main frame: menu bar, the five toolbars, the status bar,
// the document tabs, the six docking panes (their bars made when a pane is
// first shown), the caption and the close sequence.
#pragma once
#include <tk/toolkit.h>

#include "NxdCopyData.h"
#include "NxdFrameBarHost.h"
#include "NxdFrameEditing.h"
#include "NxdPaneBars.h"

class CBarMessage;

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
  CXTPTaskPanel* CreateComponentToolbox();
  void UpdateTitle();
  void CloseFindReplaceDialogs() {}

  CXTPDockingPaneManager* GetPaneManager() { return &m_paneManager; }
  CXTPStatusBar* GetStatusBar() { return &m_wndStatusBar; }
  CXTPTabClientWnd* GetDocumentTabs() { return &m_wndTabs; }
  CBarMessage* GetOutputBar() { return m_pBarMessage; }
  CTkToolBar* GetToolBar(UINT barId) const;
  // The document windows, the edit targets and the Edit commands.
  NxdFrameEditing& GetEditing() { return m_editing; }
  // The project explorer bar and what it asks of the frame.
  CBarProject& GetProjectBar() { return m_barProject; }
  NxdFrameBarHost& GetBarHost() { return m_barHost; }
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

  // The open project as the project explorer sets it (empty: none); the
  // caption and the copy-data receiver follow it.
  void SetCurrentProject(const std::wstring& name, const std::wstring& startXml);
  const std::wstring& GetCurrentProjectName() const { return m_project.name; }
  // The document windows in the order they were opened.
  int GetOpenFrames(CArray<CMDIChildWnd*, CMDIChildWnd*>& frames);
  // Recomputes the toolbar and toolbox visibility word (WM_USER).
  void RecordToolbarStatus();
  // Lists a migration report in the Find in Files 2 pane; 0 when the file
  // could not be read, parsed or holds no Dataset.
  int ListMigrationReport(const std::wstring& path);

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
  afx_msg void OnDestroy();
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
  DECLARE_MESSAGE_MAP()

  CXTPStatusBar m_wndStatusBar;
  CXTPTabClientWnd m_wndTabs;
  CXTPDockingPaneManager m_paneManager;
  CBarProject m_barProject;
  CBarProperty m_barProperty;
  CBarMessage* m_pBarMessage = nullptr;
  CBarDebugWatch m_barDebugWatch;
  CBarDebugVar m_barDebugVar;
  CXTPTaskPanel m_wndToolbox;
  CToolTipCtrl m_toolTip;
  NxdCopyDataReceiver m_copyData;
  BOOL m_bClosing = FALSE;
  struct Project {
    std::wstring name, startXml;
  } m_project;
  NxdFrameEditing m_editing{this};
  NxdFrameBarHost m_barHost{this};
};
