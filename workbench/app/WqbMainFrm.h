// The workbench's main frame: menu bar, toolbar, status bar, tabbed MDI
// children and the three panes (service list, message bar, SQL helper).
#pragma once
#include <memory>

#include <mossglen/SciTE.h>
#include <tk/toolkit.h>

#include "WqbBars.h"
#include "WqbDialogs.h"
#include "WqbSqlWindows.h"

struct SERVER_INFO;

class CMainFrame : public CXTPMDIFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  CMainFrame();
  ~CMainFrame() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

  void ShowWithSavedPlacement();
  // Every bar window exists afterwards, whatever the loaded layout shows.
  void CreateBarWindows();
  void UpdateFrameTitle();
  void AddMessage(LPCWSTR text);

  SERVER_INFO* CurrentGroup() const { return m_pCurGroup; }
  // The open group (owned by the service list bar); the title follows.
  void SetCurrentGroup(SERVER_INFO* entry);
  // The group's line in the status bar.
  void SetGroupInfo(LPCWSTR text);
  // Opens the application's start server in the service list.
  void OpenStartServer();
  CDlgMsgBar& MessageBar() { return m_msgBar; }
  CDlgSvcListBar& ServiceListBar() { return m_svcListBar; }
  CDlgSqlBar& SqlBar() { return m_sqlBar; }
  // 1 when the service property window exists or was made now.
  int CreateServicePropertyDialog();
  // The group and service commands hide the property window (its service
  // may be gone).
  void HidePropertyDialog() {
    if (m_propertyDlg) m_propertyDlg->HideProperty();
  }
  // The OVR pane: the overtype state of the last service source editor
  // that updated its display.
  void SetOvertype(BOOL on) { m_overtype = on ? TRUE : FALSE; }
  CXTPDockingPaneManager* GetPaneManager() { return &m_panes; }
  CStringArray& FindList() { return m_findList; }
  CStringArray& ReplaceList() { return m_replaceList; }

  // The script editor control that has the keyboard focus, or null.
  static CSciTE* GetFocusedEditor();
  // The MDI tab bar follows the children's titles.
  void RefreshTabs();
  // The service dialog as "Save as": FALSE when cancelled.
  BOOL AskSaveAsName(CString& name, CString& description, const wchar_t* templateName);
  // Every service window is asked about unsaved changes and closed; FALSE
  // (all that were left still open) when one answered Cancel.
  BOOL CloseServiceWindows();

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnClose();
  afx_msg LRESULT OnQueryEndSession(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg LRESULT OnPaneNotify(WPARAM code, LPARAM lParam);
  afx_msg void OnShowPane(UINT id);
  afx_msg void OnUpdateShowPane(CCmdUI* ui);
  afx_msg void OnViewToolbar();
  afx_msg void OnUpdateViewToolbar(CCmdUI* ui);

  afx_msg void OnEditCommand(UINT id);
  afx_msg void OnClearText();
  afx_msg void OnPaste();
  afx_msg void OnUpdateEditCommand(CCmdUI* ui);
  afx_msg void OnFind();
  afx_msg void OnReplace();
  afx_msg void OnFindNext();
  afx_msg void OnFindPrev();
  afx_msg void OnUpdateFindNext(CCmdUI* ui);
  afx_msg void OnGotoLine();
  afx_msg void OnUpperLower(UINT id);
  afx_msg void OnUpdateUpperLower(CCmdUI* ui);
  afx_msg void OnUpdateNeedsEditor(CCmdUI* ui);
  afx_msg void OnUpdateReplace(CCmdUI* ui);
  afx_msg void OnStreamType();
  afx_msg void OnSearchFocus();
  afx_msg void OnDeleteService();
  afx_msg void OnUpdateDeleteService(CCmdUI* ui);
  afx_msg void OnRefreshServiceList();
  afx_msg void OnUpdateRefreshServiceList(CCmdUI* ui);
  afx_msg void OnCloseServiceGroup();
  afx_msg void OnOpenServiceGroup();
  afx_msg LRESULT OnTabClientMouse(WPARAM message, LPARAM point);
  afx_msg void OnCustomize();
  afx_msg void OnServiceProperty();
  afx_msg void OnUpdateServiceProperty(CCmdUI* ui);
  afx_msg void OnPrint();
  afx_msg void OnUpdatePrint(CCmdUI* ui);
  afx_msg void OnMemberCommand(UINT id);
  afx_msg void OnUpdateMemberCommand(CCmdUI* ui);
  afx_msg void OnNewService();
  afx_msg void OnOpenService();
  afx_msg void OnUpdateOpenService(CCmdUI* ui);
  afx_msg void OnSaveAll();
  afx_msg void OnUpdateSaveAll(CCmdUI* ui);
  afx_msg void OnCloseAll();
  afx_msg void OnUpdateCloseAll(CCmdUI* ui);
  afx_msg void OnUpdateNeedsGroup(CCmdUI* ui);
  afx_msg void OnNothing() {}
  afx_msg void OnUpdateIndicator(CCmdUI* ui);
  afx_msg void OnUpdateGroupInfo(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

  BOOL IsMessageEditor(CSciTE* editor);
  CWnd* BarOfPane(UINT id);
  BOOL CreateBar(UINT id);

  SERVER_INFO* m_pCurGroup = nullptr;
  CDlgSvcListBar m_svcListBar;
  // The modeless service property window, made on first use.
  std::unique_ptr<CSvcMngDlg> m_propertyDlg;
  BOOL m_overtype = FALSE;
  CDlgMsgBar m_msgBar;
  CDlgSqlBar m_sqlBar;
  CXTPStatusBar m_status;
  CXTPTabClientWnd m_tabClient;
  CStringArray m_findList;
  CStringArray m_replaceList;
  CString m_lastSearch;
  CString m_groupInfo;
  HWND m_savedFocus = nullptr;
  CXTPDockingPaneManager m_panes;
};

extern CMainFrame* g_pMainFrame;
