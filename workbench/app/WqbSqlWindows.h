// The SQL helper bar's windows: the SQL tab with the SQL page (editor,
// Result grid, Plan tree) and the Tables page (table, column and index
// grids), the "Execute SQL" dialog, and the BW explorer pane shown instead
// for SAP servers. Their work is done by SqlHelper and BwExplorer.
#pragma once
#include <memory>

#include <mossglen/SciTE.h>
#include <mossglen/SplitterBar.h>
#include <mossglen/TreeListCtrl.h>
#include <qz/QzGridWnd.h>
#include <tk/toolkit.h>

#include "WqbSapExplorer.h"
#include "WqbSqlHelper.h"

struct SERVER_INFO;

#define IDD_SQLARGS 172
#define IDC_SQLARGS_PLACE 1072
#define IDC_SQL_EDITOR 120
#define IDC_SQL_PAGETABS 123
#define IDC_SQL_RESULT 115
#define IDC_SQL_PLAN 114
#define IDC_SQL_TAB 1016
#define IDC_TABLE_LIST 1011
#define IDC_TABLE_TABS 1012
#define IDC_TABLE_COLUMNS 116
#define IDC_TABLE_INDEXES 117
#define IDC_BEX_CATALOG 1253
#define IDC_BEX_TREE 1240
#define IDC_BEX_MEMBERS 1241
#define ID_SAP_GETCATALOG 32911
#define ID_SAP_REFRESHITEM 32912
#define ID_SAP_COPYCOLUMNS 32913
#define ID_SAP_GETCUBES 32914
#define ID_SAP_GETPARAMS 32785
#define ID_SAP_GETFUNCTIONS 32786
#define ID_SAP_COPYCAPTION 32925

// "Execute SQL": the arguments' names, values and types.
class CSqlArgs : public CDialog, public SqlArgumentPrompt {
 public:
  explicit CSqlArgs(CWnd* parent) : CDialog(IDD_SQLARGS, parent) {}
  int AskArguments(Qz_PtrList& current, Qz_PtrList& remembered) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  // After OK the run's wait cursor starts there.
  void SetWaitAfterOk(std::unique_ptr<CWaitCursor>* wait) { m_wait = wait; }

 protected:
  afx_msg void OnLoad();
  afx_msg void OnSave();
  DECLARE_MESSAGE_MAP()

 private:
  void FillGrid();
  void ReadGrid();
  QzGridWnd m_grid;
  std::vector<ExecVarItem> m_rows;
  std::unique_ptr<CWaitCursor>* m_wait = nullptr;
};

// The filter of the schema list (DB2 entries), also asked for a function
// name: OK only with a text.
class CDlgSchemaFilter : public CDialog {
 public:
  explicit CDlgSchemaFilter(CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;
  CString m_text;
  int m_functionMode = 0;
};

// The table list: a double click on a table row is told to its owner.
class CTableListGrid : public QzGridWnd {
 protected:
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// The SQL page and the Tables page in one tab control.
class CSQLTab : public CWnd {
 public:
  CSQLTab();
  BOOL CreateTab(CWnd* parent, const CRect& rect, UINT id);
  // The group's entry; a "DB2" entry lists and picks schemas.
  void SetEntry(SERVER_INFO* entry);
  BOOL IsDb2Mode() const { return m_db2; }
  void FetchSchemaList();

  void RunSql();
  void PlanSql();
  void RefreshTableList();
  void ShowTableInformation();
  void MakeText(UINT id);
  BOOL HasColumnSelection() const;
  void ImportSqlFile();
  // 1 when the editor's text was written, 0 when the user cancelled or the
  // write failed.
  int ExportSqlFile();
  // The editor's text was changed since it was last imported, exported or
  // emptied (an empty text holds nothing to keep).
  BOOL IsTextChanged() const;

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnTabChange(NMHDR* hdr, LRESULT* result);
  afx_msg void OnPageTabChange(NMHDR* hdr, LRESULT* result);
  afx_msg void OnTableTabChange(NMHDR* hdr, LRESULT* result);
  afx_msg void OnSchemaChange();
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  afx_msg LRESULT OnSplitterMoved(WPARAM, LPARAM);
  afx_msg LRESULT OnTableDoubleClick(WPARAM, LPARAM);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  DECLARE_MESSAGE_MAP()

 private:
  void Layout();
  // The grids and the tree within their tab controls' pages.
  void PlaceLowerWindows();
  BOOL IsIn(const CWnd& w, HWND hwnd) const;
  void ShowPage(int page);
  void FillPlanTree(const Qz_Dataset& plan);
  void SelectedColumns(std::vector<int>& rows, std::vector<Qz_WString>& names) const;
  SERVER_INFO* m_entry = nullptr;
  BOOL m_db2 = FALSE;
  SqlHelper m_helper;
  CTabCtrl m_tabs;
  CSplitterBar m_sqlSplit, m_tableSplit;
  CComboBox m_schemas;
  CImageList m_tabImages, m_pageImages, m_tableImages;
  // The SQL page.
  CSciTE m_editor;
  CTabCtrl m_pageTabs;
  QzGridWnd m_result;
  CTreeCtrl m_plan;
  // The Tables page.
  CTableListGrid m_tables;
  CTabCtrl m_tableTabs;
  QzGridWnd m_columns;
  QzGridWnd m_indexes;
  Qz_Dataset m_columnData;
};

// The metadata tree: a double click is told to its owner; its items are
// dragged out under the private format of the query pane.
class CMDDataTree : public CTreeListCtrl {
 public:
  afx_msg void OnLButtonDblClk(UINT flags, CPoint pt);
  // Ctrl+C copies the item's caption.
  BOOL PreTranslateMessage(MSG* msg) override;
  // The press that may start a drag (screen coordinates).
  void SetDragStart(CPoint screen) { m_dragStart = screen; }

 protected:
  afx_msg LRESULT OnStartDrag(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  CPoint m_dragStart;
};

// The BW explorer: catalogs, the metadata tree and the member list.
class CDlgBexWnd : public CWnd {
 public:
  CDlgBexWnd();
  BOOL CreatePane(CWnd* parent, const CRect& rect, SERVER_INFO* entry);
  void GetCatalogList();
  void GetCubes();
  void RefreshItem();
  void CopyColumnsToClipboard();
  afx_msg void CopyCaption();
  // For a drop into the query pane: the tree's selection may be dropped (a
  // selected item below the top level, neither "PROPERTIES" nor
  // "VARIABLES"); its rows (-1 when an item lacks its cube); the member
  // list's selected rows.
  BOOL TreeSelectionDroppable();
  int TreeDropRows(Qz_Dataset& rows);
  void MemberDropRows(Qz_Dataset& rows);

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnCatalogChange();
  afx_msg LRESULT OnTreeDoubleClick(WPARAM, LPARAM);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  DECLARE_MESSAGE_MAP()

 private:
  void Layout();
  std::vector<int> SelectedMemberRows() const;
  void ShowNodes(CTreeListItem* parent, std::vector<std::unique_ptr<BwNode>>& nodes);
  void ShowMembers();
  BwNode* SelectedNode();
  void Run(int kind);
  BwExplorer m_explorer;
  CComboBox m_catalogs;
  CMDDataTree m_tree;
  QzGridWnd m_members;
  CSplitterBar m_split;
  CImageList m_images;
};

// The SQL helper bar: the SQL tab for a database server group, the BW
// explorer for SAP servers, nothing without a group.
class CDlgSqlBar : public CXTResizeDialog {
 public:
  CDlgSqlBar();
  BOOL CreateBar(CWnd* frame);
  void OnOK() override {}
  void OnCancel() override {}
  // The content for the group (none: emptied).
  void ShowGroup(SERVER_INFO* entry);
  // Before the SQL page goes (the program closes, the group closes or
  // another one is shown): a changed SQL text asks whether to save it. Yes
  // exports it; TRUE to go on, FALSE to keep the text (Cancel, or an export
  // that was cancelled or failed).
  BOOL AskSaveSqlText();
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  // The BW explorer of an open SAP group, or null.
  CDlgBexWnd* BexPane() const { return m_bex && m_bex->m_hWnd ? m_bex.get() : nullptr; }

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL Command(UINT id);
  int Enabled(UINT id, BOOL& enabled);
  std::unique_ptr<CSQLTab> m_sqlTab;
  std::unique_ptr<CDlgBexWnd> m_bex;
};
